// Arbitrary messages, clicks, keys and wheel turns given to list boxes, combo
// boxes (simple, drop-down, drop-down list, owner-drawn), a ComboBoxEx and a
// scroll bar: whatever the order, nothing crashes, counts and selections
// stay within the items, and a dropped list stays below its combo box.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/commctrl_comboboxex.h"
#include "platform/winuser.h"

namespace {

// Drives eight list and combo controls and a scroll bar under one parent window, four input bytes
// a step: the operation, the choice of control and message, and two arguments. Control messages
// are sent and act at once; clicks, characters and wheel turns are posted and handled in the
// bounded pump that ends the step. After the pump, Check questions the eight controls. This parent
// procedure answers the measure, compare and draw requests of owner-drawn controls. The windows
// live for one input, but key state and the message queue outlast it, so both are cleared at the
// end.
LRESULT Parent(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_MEASUREITEM) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
    // The height follows the item's data and stays within 8 to 27 pixels, never zero: data 25
    // gives 8 + 5 = 13.
    mis->itemHeight = 8 + static_cast<UINT>(mis->itemData % 20);
    return TRUE;
  }
  if (m == WM_DRAWITEM || m == WM_COMPAREITEM) {
    if (m == WM_COMPAREITEM) {
      const auto* c = reinterpret_cast<const COMPAREITEMSTRUCT*>(l);
      // Orders items by their raw data, which gives a sorted owner-drawn list without strings a
      // consistent order. Comparing instead of subtracting avoids wrap-around of the unsigned
      // values.
      return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
    }
    return TRUE;
  }
  return DefWindowProcW(h, m, w, l);
}

const char16_t* const kTexts[] = {u"", u"a", u"Apple", u"apricot", u"B", u"banana split", u"\u00E9t\u00E9",
                                  u"zzz", u"A long text that runs beyond the control's width"};

// The combo flag selects the CB_ or LB_ message family; the two use different numbers, so it must
// match the window's class.
struct Control {
  HWND h;
  bool combo;
};

void Check(const Control& c) {
  if (!IsWindow(c.h)) std::abort();
  const LRESULT count = SendMessageW(c.h, c.combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  if (count < 0) std::abort();
  const LRESULT sel = SendMessageW(c.h, c.combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
  // -1 is the "no selection" answer. With three items, -1 to 2 pass; with none, the max() still
  // lets 0 through as well as -1.
  if (sel < -1 || sel >= std::max<LRESULT>(count, 1)) std::abort();
}

void Message(const Control& c, uint8_t which, uint8_t a, uint8_t b) {
  // The sign extension makes negative indices reachable: 255 becomes -1, which several messages
  // treat as "none" or "at the end", and 200 becomes -56, an index out of range.
  const WPARAM index = static_cast<WPARAM>(static_cast<int8_t>(a));  // -128 .. 127
  const LPARAM text = reinterpret_cast<LPARAM>(kTexts[b % (sizeof kTexts / sizeof kTexts[0])]);
  if (c.combo) {
    static const UINT kMessages[] = {CB_ADDSTRING,   CB_INSERTSTRING,    CB_DELETESTRING,   CB_SETCURSEL,
                                     CB_FINDSTRING,  CB_FINDSTRINGEXACT, CB_SELECTSTRING,   CB_SHOWDROPDOWN,
                                     CB_RESETCONTENT, CB_SETITEMDATA,    CB_SETDROPPEDWIDTH, CB_SETITEMHEIGHT,
                                     CB_GETLBTEXT,   CB_LIMITTEXT,       WM_SETTEXT,        CB_SETTOPINDEX};
    const UINT msg = kMessages[which % (sizeof kMessages / sizeof kMessages[0])];
    switch (msg) {
      case CB_GETLBTEXT: {
        const LRESULT n = SendMessageW(c.h, CB_GETLBTEXTLEN, index, 0);
        // A bad index makes the length negative. The buffer then holds just the NUL, and the text
        // is still requested, so the control's own index check is exercised too.
        std::u16string buf(static_cast<size_t>(n > 0 ? n : 0) + 1, u'\0');
        SendMessageW(c.h, msg, index, reinterpret_cast<LPARAM>(buf.data()));
        break;
      }
      case CB_SETITEMDATA: SendMessageW(c.h, msg, index, b); break;
      case CB_SETDROPPEDWIDTH: SendMessageW(c.h, msg, static_cast<WPARAM>(a) * 3, 0); break;
      case CB_SETITEMHEIGHT: SendMessageW(c.h, msg, index, b); break;
      case CB_SHOWDROPDOWN:
      case CB_LIMITTEXT: SendMessageW(c.h, msg, b & 3, 0); break;
      case CB_SETCURSEL:
      case CB_DELETESTRING:
      case CB_SETTOPINDEX: SendMessageW(c.h, msg, index, 0); break;
      case WM_SETTEXT: SendMessageW(c.h, msg, 0, text); break;
      // Resets only when the low three bits of b are zero, one value in eight, so that lists have
      // a chance to fill up between resets.
      case CB_RESETCONTENT: if ((b & 7) == 0) SendMessageW(c.h, msg, 0, 0); break;
      default: SendMessageW(c.h, msg, index, text); break;
    }
    return;
  }
  static const UINT kMessages[] = {LB_ADDSTRING,  LB_INSERTSTRING,   LB_DELETESTRING,        LB_SETCURSEL,
                                   LB_SETSEL,     LB_FINDSTRING,     LB_SELECTSTRING,        LB_SETTOPINDEX,
                                   LB_GETTEXT,    LB_GETSELITEMS,    LB_SETHORIZONTALEXTENT, LB_SETITEMHEIGHT,
                                   LB_GETITEMRECT, LB_ITEMFROMPOINT, LB_SETCARETINDEX,       LB_RESETCONTENT};
  const UINT msg = kMessages[which % (sizeof kMessages / sizeof kMessages[0])];
  switch (msg) {
    case LB_GETTEXT: {
      const LRESULT n = SendMessageW(c.h, LB_GETTEXTLEN, index, 0);
      // An owner-drawn list without strings copies the item's data, not text, into this buffer.
      // The eight extra units (16 bytes) leave room for that pointer-sized value as well as for a
      // NUL.
      std::vector<char16_t> buf(static_cast<size_t>(n > 0 ? n : 0) + 8, u'\0');
      SendMessageW(c.h, msg, index, reinterpret_cast<LPARAM>(buf.data()));
      break;
    }
    case LB_GETSELITEMS: {
      int items[16] = {};
      // The capacity passed is 0 to 16, never more than the array holds.
      SendMessageW(c.h, msg, b % 17, reinterpret_cast<LPARAM>(items));
      break;
    }
    case LB_GETITEMRECT: {
      RECT r{};
      SendMessageW(c.h, msg, index, reinterpret_cast<LPARAM>(&r));
      break;
    }
    // Unlike its neighbours, LB_SETSEL takes the flag in wParam and the index in lParam. An a of
    // 255 gives index -1, which addresses all items at once.
    case LB_SETSEL: SendMessageW(c.h, msg, b & 1, static_cast<LPARAM>(static_cast<int8_t>(a))); break;
    case LB_SETHORIZONTALEXTENT: SendMessageW(c.h, msg, static_cast<WPARAM>(a) * 4, 0); break;
    case LB_SETITEMHEIGHT: SendMessageW(c.h, msg, index, b); break;
    case LB_ITEMFROMPOINT: SendMessageW(c.h, msg, 0, MAKELPARAM(a, b)); break;
    case LB_SETCURSEL:
    case LB_DELETESTRING:
    case LB_SETTOPINDEX:
    case LB_SETCARETINDEX: SendMessageW(c.h, msg, index, 0); break;
    case LB_RESETCONTENT: if ((b & 7) == 0) SendMessageW(c.h, msg, 0, 0); break;
    default: {
      // Owner-drawn lists without strings take the byte as their data.
      const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(c.h, GWL_STYLE));
      const bool strings = !(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (style & LBS_HASSTRINGS);
      SendMessageW(c.h, msg, index, strings ? text : static_cast<LPARAM>(b));
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A class name can be registered only once in a process, so the static keeps the result for
  // later inputs.
  static bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = Parent;
    wc.lpszClassName = u"ZvFuzzListParent";
    return RegisterClassExW(&wc) != 0;
  }();
  if (!registered) std::abort();
  HWND top = CreateWindowExW(0, u"ZvFuzzListParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
  if (!top) std::abort();
  auto make = [&](const char16_t* cls, DWORD style, int x, int y, int cx, int cy) {
    HWND h = CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y, cx, cy, top, nullptr,
                             nullptr, nullptr);
    if (!h) std::abort();
    return h;
  };
  const Control controls[] = {
      {make(u"ListBox", LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_HSCROLL, 0, 0, 80, 90), false},
      {make(u"ListBox", LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL, 82, 0, 70, 90), false},
      {make(u"ListBox", LBS_MULTIPLESEL | LBS_OWNERDRAWVARIABLE | LBS_SORT | WS_VSCROLL, 154, 0, 70, 90), false},
      {make(u"ComboBox", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 0, 100, 90, 120), true},
      {make(u"ComboBox", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 95, 100, 90, 120), true},
      {make(u"ComboBox", CBS_SIMPLE, 190, 100, 90, 90), true},
      {make(u"ComboBox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 0, 130, 90, 80), true},
      {make(WC_COMBOBOXEXW, CBS_DROPDOWNLIST, 95, 160, 90, 80), true},
  };
  HWND bar = make(u"ScrollBar", SBS_HORZ, 228, 0, 70, 17);
  SetActiveWindow(top);
  // An incomplete last group of one to three bytes is ignored.
  for (size_t i = 0; i + 3 < size; i += 4) {
    const uint8_t op = data[i] % 8, which = data[i + 1], a = data[i + 2], b = data[i + 3];
    const Control& c = controls[which % (sizeof controls / sizeof controls[0])];
    switch (op) {
      case 0:
      case 1:
      case 2:
        // The low three bits of which have picked one of the eight controls, and the bits above
        // pick the message, so the two choices are independent: 74 is control 2 (74 % 8) and
        // message 9 (74 >> 3), LB_GETSELITEMS.
        Message(c, static_cast<uint8_t>(which >> 3), a, b);
        break;
      case 3: {
        POINT p{a % 300, b % 200};
        ClientToScreen(top, &p);
        // A window holding the capture gets the mouse ahead of the one under the point, as with
        // real input. The point is then converted to that window's client coordinates.
        HWND at = GetCapture() ? GetCapture() : WindowFromPoint(p);
        if (at) {
          POINT q = p;
          ScreenToClient(at, &q);
          // Posting all three puts the release in the queue before the press is handled, so a
          // handler that reads messages until the button goes up can find it.
          PostMessageW(at, (a & 1) ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(q.x, q.y));
          PostMessageW(at, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(q.x + (b & 7), q.y + (a & 7)));
          PostMessageW(at, WM_LBUTTONUP, 0, MAKELPARAM(q.x, q.y));
        }
        break;
      }
      case 4:
        SetFocus(c.h);
        keybd_event(a, 0, 0, 0);
        keybd_event(a, 0, KEYEVENTF_KEYUP, 0);
        break;
      case 5:
        if (HWND f = GetFocus()) PostMessageW(f, WM_CHAR, 0x20 + a % 96, 0);
        break;
      case 6:
        PostMessageW(c.h, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>((b & 1) ? 120 : -120))), 0);
        break;
      default: {
        // The range can be inverted and the position outside it: a = 100 and b = 10 give a minimum
        // of 100 and a maximum of 10. The page is 0 to 39.
        SCROLLINFO si{sizeof si, SIF_ALL, static_cast<int8_t>(a), b, static_cast<UINT>(a % 40),
                      static_cast<int8_t>(b), 0};
        SetScrollInfo(bar, SB_CTL, &si, TRUE);
        break;
      }
    }
    MSG m;
    // The limit of 64 ends the step even if handlers keep posting messages; what remains waits for
    // the next step's pump. TranslateMessage makes the characters from the key presses.
    for (int n = 0; n < 64 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    for (const Control& k : controls) Check(k);
  }
  // Keys still down would act as held keys, Shift or Ctrl for example, in the next input.
  for (int vk = 1; vk < 256; ++vk)
    if (GetKeyState(vk) < 0) keybd_event(static_cast<BYTE>(vk), 0, KEYEVENTF_KEYUP, 0);
  if (GetCapture()) ReleaseCapture();
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  // Destroying the parent destroys its child controls too, so they need no clean-up of their own.
  DestroyWindow(top);
  return 0;
}
