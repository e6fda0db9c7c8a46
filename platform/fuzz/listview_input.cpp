// Arbitrary list-view messages, keys and clicks: items, sub-items, columns,
// states, callbacks, sorting, label editing and views in any order, with a
// parent that answers from the input and deletes items while notified.
// Nothing crashes, and every answer stays within the list.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "item_view_fuzz.h"
#include "platform/commctrl.h"
#include "platform/winuser.h"

namespace {

using zvfuzz::Input;

// Drives one list view from a single byte stream with two kinds of reader: the step loop draws an
// operation and its arguments, and the callbacks draw their answers from the same bytes while a
// message is still running. A notification therefore shifts what the next step reads, so the order
// of notifications is part of what an input means. The globals carry the current input and window
// to the callbacks; they are set once the window exists and cleared after it is destroyed. An
// index or length outside its checked range ends the process with abort.
Input* g_in = nullptr;
HWND g_lv = nullptr;
// Counts the deletions Parent has in progress. Deleting can notify Parent again, so without the
// limit of three they could nest for as long as the input asks.
int g_depth = 0;

// One byte decides the whole answer, its bits doing several jobs at once. For 0xFD, bit 0 asks for
// a display text to be stored, the high nibble deletes item 1 (0xFD & 3), and bits 2 and 3 make
// the result 1. While g_in is null, as during window creation, notifications take the default path
// and use up no input.
LRESULT Parent(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_NOTIFY || !g_in) return DefWindowProcW(h, m, w, l);
  auto* hdr = reinterpret_cast<NMHDR*>(l);
  const uint8_t b = g_in->Byte();
  if (hdr->code == LVN_GETDISPINFOW) {
    auto* di = reinterpret_cast<NMLVDISPINFOW*>(l);
    zvfuzz::AnswerText(*g_in, di->item, LVIF_TEXT);
    if (di->item.mask & LVIF_IMAGE) di->item.iImage = g_in->Small(4) - 1;
    // Asks the list to keep the answer, so that it need not ask for it again.
    if (b & 1) di->item.mask |= LVIF_DI_SETITEM;
  }
  // Now and then the parent changes the list while it is told of it.
  if ((b & 0xF0) == 0xF0 && g_depth < 3) {
    ++g_depth;
    SendMessageW(g_lv, LVM_DELETEITEM, static_cast<WPARAM>(b & 3), 0);
    --g_depth;
  }
  if (hdr->code == NM_CUSTOMDRAW) return (b & 2) ? CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYSUBITEMDRAW : 0;
  return (b & 0x0C) == 0x0C;  // refusals where a notification can refuse
}

// The result depends on a alone, because b * 3 vanishes modulo 3. With 5 and 2 it is 41 % 3 - 1 =
// 1, and swapped it is 29 % 3 - 1 = 1 again, so the sort must cope with an order that contradicts
// itself.
int Compare(LPARAM a, LPARAM b, LPARAM) {
  if (g_in && (g_in->Byte() & 7) == 7) {
    char16_t buf[8];
    LVITEMW it{};
    it.pszText = reinterpret_cast<LPWSTR>(buf);
    it.cchTextMax = 8;
    // Calls back into the list in the middle of its sort; a callback text can bring Parent in as
    // well.
    SendMessageW(g_lv, LVM_GETITEMTEXTW, static_cast<WPARAM>(a & 15), reinterpret_cast<LPARAM>(&it));
  }
  return static_cast<int>((a * 7 + b * 3) % 3) - 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Static, because a window class can be registered under one name only once in a process, while
  // this function runs for each input.
  static const bool registered = zvfuzz::RegisterParent(u"ZvFuzzListParent", Parent);
  if (!registered) abort();
  Input in{data, size};
  HWND parent = zvfuzz::MakeParent(u"ZvFuzzListParent", 240, 160);
  const DWORD style = static_cast<DWORD>(in.Byte()) & (LVS_TYPEMASK | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                                       LVS_EDITLABELS | LVS_SORTASCENDING | LVS_NOCOLUMNHEADER);
  g_lv = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 240, 160, parent, nullptr, nullptr,
                         nullptr);
  if (!g_lv) abort();
  HIMAGELIST il = zvfuzz::ThreeImages();
  g_in = &in;
  for (int step = 0; step < 200 && in.n; ++step) {
    const uint8_t op = in.Byte();
    // Drawn for each operation, even those that ignore it. The -1 is deliberate input: some
    // messages give it a meaning of its own, others have to refuse it.
    const int i = in.Small(8) - 1;
    switch (op % 24) {
      case 0:
      case 1: {
        const std::u16string t = in.Text();
        LVITEMW it{};
        it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE | LVIF_PARAM;
        it.iItem = i;
        it.pszText = (op & 0x20) ? LPSTR_TEXTCALLBACKW : const_cast<char16_t*>(t.c_str());
        it.iImage = (op & 0x40) ? I_IMAGECALLBACK : in.Small(4);
        // The high byte reaches the overlay and state image indexes, the low byte flags such as
        // selected and focused.
        it.state = in.Byte() << 8 | in.Byte();
        it.stateMask = 0xFFFF;
        it.lParam = in.Byte();
        // Taken before the insert, as a new item can land at most one past the old last one: with
        // 3 items, 0 to 3 are valid results and -1 is failure.
        const LRESULT before = SendMessageW(g_lv, LVM_GETITEMCOUNT, 0, 0);
        const LRESULT r = SendMessageW(g_lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
        // (The parent may have deleted items while told of the new one.)
        if (r < -1 || r > before) abort();
        break;
      }
      case 2: {
        const std::u16string t = in.Text();
        LVITEMW it{};
        it.iSubItem = in.Small(5) - 1;
        it.pszText = (op & 0x20) ? LPSTR_TEXTCALLBACKW : const_cast<char16_t*>(t.c_str());
        SendMessageW(g_lv, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
        break;
      }
      case 3: {
        char16_t buf[16];
        LVITEMW it{};
        it.iSubItem = in.Small(5) - 1;
        it.pszText = reinterpret_cast<LPWSTR>(buf);
        it.cchTextMax = in.Small(20) - 2;
        const LRESULT r = SendMessageW(g_lv, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
        if (r < 0 || r > 15) abort();
        break;
      }
      case 4: {
        LVITEMW it{};
        it.state = in.Byte() << 8 | in.Byte();
        it.stateMask = in.Byte() << 8 | in.Byte();
        // An index of -1 applies the state to all items at once.
        SendMessageW(g_lv, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
        break;
      }
      case 5: SendMessageW(g_lv, LVM_DELETEITEM, static_cast<WPARAM>(i), 0); break;
      // Of the op values that lead here only 246 (0xF6) has all three top bits set, so the list is
      // rarely emptied in one go.
      case 6: if ((op & 0xE0) == 0xE0) SendMessageW(g_lv, LVM_DELETEALLITEMS, 0, 0); break;
      case 7: {
        const std::u16string t = in.Text();
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | ((op & 0x20) ? LVCF_SUBITEM : 0u);
        c.pszText = const_cast<char16_t*>(t.c_str());
        c.cx = in.Small(120) - 10;
        c.fmt = in.Small(4);
        c.iSubItem = in.Small(6);
        SendMessageW(g_lv, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i + 1), reinterpret_cast<LPARAM>(&c));
        break;
      }
      // Widths start at -3, which takes in the two special values -1 and -2 for automatic sizing.
      case 8: SendMessageW(g_lv, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i), MAKELPARAM(in.Small(200) - 3, 0)); break;
      // The two messages hand Compare different things: LVM_SORTITEMS the items' lParam values,
      // LVM_SORTITEMSEX their indexes.
      case 9: SendMessageW(g_lv, (op & 0x20) ? LVM_SORTITEMSEX : LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(Compare)); break;
      case 10: SendMessageW(g_lv, LVM_ENSUREVISIBLE, static_cast<WPARAM>(i), op & 0x20); break;
      case 11: {
        LVHITTESTINFO ht{};
        ht.pt = POINT{in.Small(255) - 5, in.Small(200) - 5};
        const LRESULT r = SendMessageW(g_lv, (op & 0x20) ? LVM_SUBITEMHITTEST : LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht));
        // An empty list leaves -1 as the only accepted answer.
        if (r < -1 || r >= SendMessageW(g_lv, LVM_GETITEMCOUNT, 0, 0)) abort();
        break;
      }
      case 12: {
        HWND e = reinterpret_cast<HWND>(SendMessageW(g_lv, LVM_EDITLABELW, static_cast<WPARAM>(i), 0));
        if (e && (op & 0x20)) SendMessageW(e, WM_KEYDOWN, (op & 0x40) ? VK_RETURN : VK_ESCAPE, 0);
        break;
      }
      case 13:
      case 14: {
        static const UINT keys[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_PRIOR, VK_NEXT,
                                    VK_SPACE, VK_F2, VK_RETURN, VK_ESCAPE, 'A', VK_TAB, VK_DELETE, VK_APPS};
        zvfuzz::SendKey(in, g_lv, keys);
        break;
      }
      case 15:
      case 16: zvfuzz::SendMouse(in, g_lv, op, 250, 170); break;
      case 17: SendMessageW(g_lv, LVM_SETVIEW, static_cast<WPARAM>(in.Small(5)), 0); break;
      case 18:
        SendMessageW(g_lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                     in.Byte() & (LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT));
        break;
      case 19: {
        LVINSERTMARK im{sizeof(im), static_cast<DWORD>(op & 1), i, 0};
        SendMessageW(g_lv, LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&im));
        break;
      }
      case 20: {
        POINT pt{};
        HIMAGELIST d = reinterpret_cast<HIMAGELIST>(SendMessageW(g_lv, LVM_CREATEDRAGIMAGE, static_cast<WPARAM>(i),
                                                                 reinterpret_cast<LPARAM>(&pt)));
        // The drag image belongs to the caller, so each one is freed here.
        if (d) ImageList_Destroy(d);
        break;
      }
      case 21: {
        RECT r{};
        // The rectangle is input as well as output: left selects which part of the item is
        // measured, and for a sub-item top holds its index.
        r.left = in.Small(6) - 1;
        r.top = in.Small(6) - 1;
        SendMessageW(g_lv, (op & 0x20) ? LVM_GETSUBITEMRECT : LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        break;
      }
      case 22: SendMessageW(g_lv, LVM_SETIMAGELIST, static_cast<WPARAM>(in.Small(3)), (op & 0x20) ? reinterpret_cast<LPARAM>(il) : 0); break;
      default:
        InvalidateRect(g_lv, nullptr, TRUE);
        UpdateWindow(parent);
        SendMessageW(g_lv, LVM_GETNEXTITEM, static_cast<WPARAM>(i), in.Byte() | (in.Byte() << 8));
        break;
    }
  }
  // The image lists are shared with nobody: the list view owns what it got,
  // so take them back before it goes.
  for (int k = 0; k < 3; ++k) SendMessageW(g_lv, LVM_SETIMAGELIST, static_cast<WPARAM>(k), 0);
  // Takes the list view down with it. The input is still connected, since notifications sent
  // meanwhile may read it; g_in must be cleared before returning because it points to a local.
  DestroyWindow(parent);
  g_in = nullptr;
  g_lv = nullptr;
  ImageList_Destroy(il);
  return 0;
}
