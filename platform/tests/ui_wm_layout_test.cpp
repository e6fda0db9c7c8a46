// x64 layouts of the window structures that code hands to the system.
#include <gtest/gtest.h>

#include <cstddef>

#include "platform/hooks.h"
#include "platform/winuser.h"

namespace {

// The numbers follow from 8-byte handles and pointers with natural alignment. MSG shows it: the
// 4-byte message at 8 is padded so that wParam starts at 16, and pt at 36 ends at 44, which is
// rounded up to 48. Other packing or a field of another width would shift what lies behind it.
TEST(WmLayout, StructuresHaveTheX64Offsets) {
  struct Field {
    const char* name;
    size_t got;
    size_t expected;
  };
  // In CREATESTRUCTW the four numbers stand in the order cy, cx, y, x, from 32 to 44. Swapping two
  // of them would leave the size at 80, so single offsets are checked as well as the total. The A
  // and W forms are equally large, since they differ just in what their string pointers point to.
  const Field fields[] = {
      {"sizeof MSG", sizeof(MSG), 48},
      {"MSG.message", offsetof(MSG, message), 8},
      {"MSG.wParam", offsetof(MSG, wParam), 16},
      {"MSG.lParam", offsetof(MSG, lParam), 24},
      {"MSG.time", offsetof(MSG, time), 32},
      {"MSG.pt", offsetof(MSG, pt), 36},
      {"sizeof NMHDR", sizeof(NMHDR), 24},
      {"NMHDR.idFrom", offsetof(NMHDR, idFrom), 8},
      {"NMHDR.code", offsetof(NMHDR, code), 16},
      {"sizeof CREATESTRUCTW", sizeof(CREATESTRUCTW), 80},
      {"CREATESTRUCTW.hInstance", offsetof(CREATESTRUCTW, hInstance), 8},
      {"CREATESTRUCTW.hwndParent", offsetof(CREATESTRUCTW, hwndParent), 24},
      {"CREATESTRUCTW.cy", offsetof(CREATESTRUCTW, cy), 32},
      {"CREATESTRUCTW.cx", offsetof(CREATESTRUCTW, cx), 36},
      {"CREATESTRUCTW.y", offsetof(CREATESTRUCTW, y), 40},
      {"CREATESTRUCTW.x", offsetof(CREATESTRUCTW, x), 44},
      {"CREATESTRUCTW.style", offsetof(CREATESTRUCTW, style), 48},
      {"CREATESTRUCTW.lpszName", offsetof(CREATESTRUCTW, lpszName), 56},
      {"CREATESTRUCTW.lpszClass", offsetof(CREATESTRUCTW, lpszClass), 64},
      {"CREATESTRUCTW.dwExStyle", offsetof(CREATESTRUCTW, dwExStyle), 72},
      {"sizeof CREATESTRUCTA", sizeof(CREATESTRUCTA), 80},
      {"sizeof WINDOWPOS", sizeof(WINDOWPOS), 40},
      {"WINDOWPOS.hwndInsertAfter", offsetof(WINDOWPOS, hwndInsertAfter), 8},
      {"WINDOWPOS.x", offsetof(WINDOWPOS, x), 16},
      {"WINDOWPOS.cy", offsetof(WINDOWPOS, cy), 28},
      {"WINDOWPOS.flags", offsetof(WINDOWPOS, flags), 32},
      {"sizeof WNDCLASSEXW", sizeof(WNDCLASSEXW), 80},
      {"WNDCLASSEXW.style", offsetof(WNDCLASSEXW, style), 4},
      {"WNDCLASSEXW.lpfnWndProc", offsetof(WNDCLASSEXW, lpfnWndProc), 8},
      {"WNDCLASSEXW.cbClsExtra", offsetof(WNDCLASSEXW, cbClsExtra), 16},
      {"WNDCLASSEXW.cbWndExtra", offsetof(WNDCLASSEXW, cbWndExtra), 20},
      {"WNDCLASSEXW.hInstance", offsetof(WNDCLASSEXW, hInstance), 24},
      {"WNDCLASSEXW.hbrBackground", offsetof(WNDCLASSEXW, hbrBackground), 48},
      {"WNDCLASSEXW.lpszClassName", offsetof(WNDCLASSEXW, lpszClassName), 64},
      {"WNDCLASSEXW.hIconSm", offsetof(WNDCLASSEXW, hIconSm), 72},
      {"sizeof WNDCLASSEXA", sizeof(WNDCLASSEXA), 80},
      {"sizeof PAINTSTRUCT", sizeof(PAINTSTRUCT), 72},
      {"PAINTSTRUCT.rcPaint", offsetof(PAINTSTRUCT, rcPaint), 12},
      {"PAINTSTRUCT.fRestore", offsetof(PAINTSTRUCT, fRestore), 28},
      {"sizeof NCCALCSIZE_PARAMS", sizeof(NCCALCSIZE_PARAMS), 56},
      {"sizeof MINMAXINFO", sizeof(MINMAXINFO), 40},
      {"sizeof TRACKMOUSEEVENT", sizeof(TRACKMOUSEEVENT), 24},
      {"sizeof CBT_CREATEWNDW", sizeof(CBT_CREATEWNDW), 16},
      {"sizeof CBTACTIVATESTRUCT", sizeof(CBTACTIVATESTRUCT), 16},
      {"CBTACTIVATESTRUCT.hWndActive", offsetof(CBTACTIVATESTRUCT, hWndActive), 8},
      {"sizeof CWPSTRUCT", sizeof(CWPSTRUCT), 32},
  };
  // EXPECT lets one run report every field that is off, and the name says which one; the two
  // numbers alone would not.
  for (const Field& f : fields) EXPECT_EQ(f.got, f.expected) << f.name;
}

TEST(WmLayout, ConstantsHaveTheirDocumentedValues) {
  struct Value {
    const char* name;
    // A signed 64-bit type keeps negative values apart from large ones: an HTTRANSPARENT defined
    // as an unsigned 32-bit value would arrive as 4294967295 and fail against -1.
    long long got;
    long long expected;
  };
  // WS_OVERLAPPEDWINDOW is a sum: 0xC00000 for the caption, with 0x80000, 0x40000, 0x20000 and
  // 0x10000 for the system menu, the sizing frame and the two boxes, makes 0xCF0000. IDC_HAND is a
  // number in the form of a pointer, so it is turned back into an integer to be compared.
  const Value values[] = {
      {"WM_NCCREATE", WM_NCCREATE, 0x81},     {"WM_SETTEXT", WM_SETTEXT, 0x0C},
      {"WM_NOTIFY", WM_NOTIFY, 0x4E},         {"WM_HELP", WM_HELP, 0x53},
      {"WM_CONTEXTMENU", WM_CONTEXTMENU, 0x7B}, {"WM_INITDIALOG", WM_INITDIALOG, 0x110},
      {"WM_HOTKEY", WM_HOTKEY, 0x312},        {"WM_MOUSELEAVE", WM_MOUSELEAVE, 0x2A3},
      {"WM_POWERBROADCAST", WM_POWERBROADCAST, 0x218}, {"WM_USER", WM_USER, 0x400},
      {"WS_EX_LAYOUTRTL", WS_EX_LAYOUTRTL, 0x400000}, {"WS_EX_CONTROLPARENT", WS_EX_CONTROLPARENT, 0x10000},
      {"WS_OVERLAPPEDWINDOW", WS_OVERLAPPEDWINDOW, 0xCF0000}, {"SW_SHOWMINNOACTIVE", SW_SHOWMINNOACTIVE, 7},
      {"SWP_FRAMECHANGED", SWP_FRAMECHANGED, 0x20}, {"GWLP_USERDATA", GWLP_USERDATA, -21},
      {"GWL_EXSTYLE", GWL_EXSTYLE, -20},      {"DWLP_DLGPROC", DWLP_DLGPROC, 8},
      {"DWLP_USER", DWLP_USER, 16},           {"HCBT_ACTIVATE", HCBT_ACTIVATE, 5},
      {"WH_CBT", WH_CBT, 5},                  {"RDW_UPDATENOW", RDW_UPDATENOW, 0x100},
      {"HTTRANSPARENT", HTTRANSPARENT, -1},   {"IDC_HAND", reinterpret_cast<uintptr_t>(IDC_HAND), 32649},
  };
  for (const Value& v : values) EXPECT_EQ(v.got, v.expected) << v.name;
}

}  // namespace
