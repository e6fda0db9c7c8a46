// Arbitrary keys and clicks given to a dialog made from a template (with a
// child dialog and a WS_EX_CONTROLPARENT overlay inside): whatever the order,
// the dialog manager neither crashes nor loses its windows' consistency.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/winuser.h"

namespace {

// Controls that answer WM_GETDLGCODE from their style's low word.
LRESULT Control(HWND h, UINT m, WPARAM w, LPARAM l) {
  // The low word of the style doubles as the dialog code, so each control's behaviour is set by
  // its template entry. WS_TABSTOP and WS_GROUP lie in the high word and do not leak into it.
  if (m == WM_GETDLGCODE) return static_cast<LRESULT>(GetWindowLongPtrW(h, GWL_STYLE) & 0xFFFF);
  // Acts as a button would: the click becomes a BN_CLICKED command to the parent, which is how it
  // reaches Proc.
  if (m == BM_CLICK)
    SendMessageW(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), BN_CLICKED), reinterpret_cast<LPARAM>(h));
  return DefWindowProcW(h, m, w, l);
}

INT_PTR Proc(HWND h, UINT m, WPARAM w, LPARAM) {
  if (m == WM_INITDIALOG) return TRUE;
  if (m == WM_COMMAND && LOWORD(w) == 99) {
    // The run goes on after this, and the loop below expects the dialog's window to exist still.
    EndDialog(h, 99);
    return TRUE;
  }
  return FALSE;
}

// Low byte first, as templates are laid out: 0x1234 becomes 0x34, 0x12.
void Words(std::vector<uint8_t>* out, std::initializer_list<uint16_t> words) {
  for (uint16_t w : words) {
    out->push_back(static_cast<uint8_t>(w));
    out->push_back(static_cast<uint8_t>(w >> 8));
  }
}
void Text(std::vector<uint8_t>* out, const char16_t* s) {
  // Testing after writing puts the terminating zero into the template as well.
  do Words(out, {static_cast<uint16_t>(*s)});
  while (*s++);
}
// Each item of a template must start on a 4-byte boundary; 30 bytes grow to 32.
void Align(std::vector<uint8_t>* out) {
  while (out->size() % 4) out->push_back(0);
}

// A standard template: its style, then items of the probe class.
std::vector<uint8_t> Template(uint32_t style, int count) {
  std::vector<uint8_t> t;
  // In order: style, extended style, item count, position, size, then a zero word each for no
  // menu, the default class and an empty title.
  Words(&t, {static_cast<uint16_t>(style), static_cast<uint16_t>(style >> 16), 0, 0, static_cast<uint16_t>(count),
             0, 0, 160, 100, 0, 0, 0});
  // The point size and face name may be present only with DS_SETFONT; otherwise they would be read
  // as the first item.
  if (style & DS_SETFONT) {
    Words(&t, {8});
    Text(&t, u"MS Shell Dlg");
  }
  static const uint32_t kCodes[] = {0x0100, 0x0088, 0x2040, 0x2040, 0x2010, 0x2020, 0x0001, 0x0002};
  for (int i = 0; i < count; ++i) {
    Align(&t);
    // Items 0, 3 and 6 start a group, and the others are tab stops.
    uint32_t s = WS_CHILD | WS_VISIBLE | kCodes[i % 8] | (i % 3 ? WS_TABSTOP : WS_GROUP);
    // Item 5 lands at x 49, y 24 with id 15. Only an eighth item gets id 99, the one that makes
    // Proc end the dialog, so the child template with four items has none.
    Words(&t, {static_cast<uint16_t>(s), static_cast<uint16_t>(s >> 16), 0, 0, static_cast<uint16_t>(4 + i * 9),
               static_cast<uint16_t>(4 + (i % 4) * 20), 40, 12, static_cast<uint16_t>(i == 7 ? 99 : 10 + i)});
    Text(&t, u"ZvFuzzControl");
    Text(&t, i % 2 ? u"&Item" : u"O&k");
    Words(&t, {0});
  }
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = Control;
    wc.lpszClassName = u"ZvFuzzControl";
    return RegisterClassExW(&wc) != 0;
  }();
  if (!registered) std::abort();
  static const std::vector<uint8_t> kMain = Template(DS_SETFONT | WS_POPUP | WS_CAPTION | WS_VISIBLE, 8);
  static const std::vector<uint8_t> kChild = Template(DS_CONTROL | WS_CHILD | WS_VISIBLE, 4);
  HWND dlg = CreateDialogIndirectParamSizedW(nullptr, kMain.data(), kMain.size(), nullptr, Proc, 0);
  if (!dlg) std::abort();
  HWND kid = CreateDialogIndirectParamSizedW(nullptr, kChild.data(), kChild.size(), dlg, Proc, 0);
  if (!kid) std::abort();
  // Lets tab navigation descend into a window that is not a dialog; the control created next is
  // its only child.
  HWND overlay = CreateWindowExW(WS_EX_CONTROLPARENT, u"ZvFuzzControl", u"", WS_CHILD | WS_VISIBLE, 100, 0, 60, 40,
                                 dlg, nullptr, nullptr, nullptr);
  CreateWindowExW(0, u"ZvFuzzControl", u"&x", WS_CHILD | WS_VISIBLE | WS_TABSTOP | 0x0003, 0, 0, 20, 10, overlay,
                  nullptr, nullptr, nullptr);
  SetActiveWindow(dlg);
  // Three bytes make a record, and one or two left over are ignored.
  for (size_t i = 0; i + 2 < size; i += 3) {
    const uint8_t op = data[i] % 5, a = data[i + 1], b = data[i + 2];
    switch (op) {
      case 0:
        keybd_event(a, 0, 0, 0);
        break;
      case 1:
        keybd_event(a, 0, KEYEVENTF_KEYUP, 0);
        break;
      case 2: {
        POINT p{a, b};
        HWND at = ChildWindowFromPoint(dlg, p);
        if (at) {
          // The point was in the dialog's coordinates, but mouse messages carry those of the
          // window that receives them.
          MapWindowPoints(dlg, at, &p, 1);
          PostMessageW(at, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
          PostMessageW(at, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        }
        break;
      }
      case 3:
        // With lParam 0, wParam is a direction: 0 moves to the next control, 1 to the previous
        // one.
        SendMessageW(dlg, WM_NEXTDLGCTL, a & 1, 0);
        break;
      default:
        SendMessageW(dlg, DM_SETDEFID, a % 16 + 8, 0);
        break;
    }
    MSG m;
    for (int n = 0; n < 64 && IsWindow(dlg) && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
      if (m.message == WM_QUIT) break;
      // IsDialogMessageW dispatches what it handles itself; doing it again would deliver the
      // message twice.
      if (!IsDialogMessageW(dlg, &m)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
    }
    if (!IsWindow(dlg)) std::abort();
    HWND f = GetFocus();
    // The focus may be nowhere, on the dialog or on a descendant, but not on another window.
    if (f && f != dlg && !IsChild(dlg, f)) std::abort();
  }
  // Keys left down would carry over to the next input.
  for (int vk = 1; vk < 256; ++vk)
    if (GetKeyState(vk) < 0) keybd_event(static_cast<BYTE>(vk), 0, KEYEVENTF_KEYUP, 0);
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  DestroyWindow(dlg);
  return 0;
}
