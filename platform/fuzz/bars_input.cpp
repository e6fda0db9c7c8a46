// Arbitrary messages and input given to a tab control, a tooltip, an
// up-down with its buddy, a trackbar, a progress bar, a status bar and a
// toolbar, with the clock moving on between them: nothing crashes and every
// control keeps answering.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/commctrl_progress.h"
#include "platform/commctrl_statusbar.h"
#include "platform/commctrl_tab.h"
#include "platform/commctrl_toolbar.h"
#include "platform/commctrl_tooltip.h"
#include "platform/commctrl_trackbar.h"
#include "platform/commctrl_updown.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

namespace {

// Refuses a change now and then, as a parent may.
LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Static, so the count runs on over all notifications and from one input to the next.
  static unsigned n = 0;
  if (m == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(l);
    // Answers a tooltip whose tool was added with LPSTR_TEXTCALLBACKW; the text goes into the
    // structure's own buffer, so no pointer has to outlive the call.
    if (hdr->code == TTN_GETDISPINFOW) {
      auto* di = reinterpret_cast<NMTTDISPINFOW*>(hdr);
      di->szText[0] = u'x';
      di->szText[1] = 0;
    }
    // Every third notification returns nonzero, which notifications that ask for permission, such
    // as a tab change or an up-down step, take as a refusal.
    return (++n % 3) == 0;
  }
  return DefWindowProcW(h, m, w, l);
}

// Scalar messages of each class (no pointers in wParam or lParam).
const UINT kTabMessages[] = {TCM_GETITEMCOUNT, TCM_DELETEITEM, TCM_GETCURSEL,  TCM_SETCURSEL,   TCM_GETCURFOCUS,
                             TCM_SETCURFOCUS,  TCM_SETITEMSIZE, TCM_SETPADDING, TCM_GETROWCOUNT, TCM_DELETEALLITEMS};
// These lists are indexed by an input byte, so adding, removing or moving an entry changes what an
// existing input sends. Messages that take a pointer must stay out, because wParam and lParam are
// filled with plain numbers.
const UINT kTipMessages[] = {TTM_ACTIVATE,      TTM_SETDELAYTIME,  TTM_GETDELAYTIME, TTM_SETMAXTIPWIDTH,
                             TTM_SETTIPBKCOLOR, TTM_TRACKPOSITION, TTM_POP,          TTM_POPUP,
                             TTM_GETTOOLCOUNT};
const UINT kUpDownMessages[] = {UDM_SETRANGE, UDM_GETRANGE, UDM_SETPOS, UDM_GETPOS, UDM_SETBASE, UDM_SETRANGE32,
                                UDM_SETPOS32, UDM_GETBASE};
const UINT kTrackMessages[] = {TBM_SETRANGE, TBM_SETRANGEMIN, TBM_SETRANGEMAX,    TBM_SETPOS,   TBM_SETTICFREQ,
                               TBM_SETPAGESIZE, TBM_SETLINESIZE, TBM_SETTHUMBLENGTH, TBM_SETTIC,  TBM_GETNUMTICS};
const UINT kProgressMessages[] = {PBM_SETRANGE, PBM_SETPOS,      PBM_DELTAPOS,   PBM_SETSTEP,   PBM_STEPIT,
                                  PBM_SETRANGE32, PBM_SETBARCOLOR, PBM_SETMARQUEE, PBM_GETPOS};
const UINT kStatusMessages[] = {SB_SETMINHEIGHT, SB_SIMPLE, SB_GETTEXTLENGTHW, SB_ISSIMPLE, WM_SIZE, SB_SETBKCOLOR};
const UINT kToolbarMessages[] = {TB_ENABLEBUTTON, TB_CHECKBUTTON, TB_PRESSBUTTON,  TB_HIDEBUTTON,     TB_SETSTATE,
                                 TB_GETSTATE,     TB_DELETEBUTTON, TB_SETBUTTONSIZE, TB_SETBITMAPSIZE, TB_AUTOSIZE,
                                 TB_SETBUTTONWIDTH, TB_SETHOTITEM};

// Deduces the length from the array itself, so the index is in range for any byte: with the eight
// up-down messages, 13 picks entry 5, UDM_SETRANGE32.
template <size_t N>
UINT Pick(const UINT (&list)[N], uint8_t b) {
  return list[b % N];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The fuzzer calls this function many times in one process, and a second registration of the
  // same class name would fail, so it is done once.
  static bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = u"ZvFuzzBarsParent";
    return RegisterClassExW(&wc) != 0;
  }();
  if (!registered) std::abort();
  // From here on time moves by the Advance calls below, which makes delays and timers depend on
  // the input and not on the speed of the machine.
  zv::clock::UseManualClock();
  HWND parent = CreateWindowExW(0, u"ZvFuzzBarsParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
  if (!parent) std::abort();
  SetActiveWindow(parent);
  auto child = [&](LPCWSTR cls, DWORD style, int x, int y, int cx, int cy, int id) {
    HWND c = CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    if (!c) std::abort();
    return c;
  };
  // The first byte chooses the optional styles, one bit per choice; an empty input runs with none
  // of them.
  const DWORD extra = size ? data[0] : 0;
  HWND tab = child(WC_TABCONTROLW, (extra & 1 ? TCS_MULTILINE : 0) | (extra & 2 ? 0x3480u : 0u), 0, 0, 200, 120, 1);
  HWND edit = child(u"Edit", 0, 210, 0, 60, 20, 2);
  HWND ud = child(UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | (extra & 4 ? UDS_WRAP : 0u), 0, 0,
                  16, 20, 3);
  // The edit exists before the up-down, so it can be handed over as the buddy here.
  SendMessageW(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  HWND track = child(TRACKBAR_CLASSW, TBS_AUTOTICKS | (extra & 8 ? TBS_VERT : 0u), 210, 30, 150, 40, 4);
  HWND progress = child(PROGRESS_CLASSW, extra & 16 ? PBS_MARQUEE : 0u, 210, 80, 150, 16, 5);
  HWND status = child(STATUSCLASSNAMEW, SBARS_SIZEGRIP, 0, 0, 0, 0, 6);
  HWND toolbar = child(TOOLBARCLASSNAMEW, TBSTYLE_TOOLTIPS | (extra & 32 ? TBSTYLE_FLAT : 0u), 0, 0, 0, 0, 7);
  // A popup that belongs to the parent, not one of its children, so it does not go through the
  // child helper.
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_ALWAYSTIP | (extra & 64 ? TTS_BALLOON : 0u), 0, 0, 0, 0, parent, nullptr,
                             nullptr, nullptr);
  if (!tip) std::abort();
  // Input bytes index this array modulo 7, so its length and those divisors must change together.
  // The edit is left out and is reached as the buddy or as a focus target.
  HWND all[] = {tab, tip, ud, track, progress, status, toolbar};

  // Records of five bytes follow the style byte, and an incomplete last one is ignored: 11 bytes
  // hold two records, 10 bytes only one.
  for (size_t i = 1; i + 4 < size; i += 5) {
    const uint8_t op = data[i], a = data[i + 1], b = data[i + 2], c = data[i + 3], d = data[i + 4];
    // The byte is read as signed and widened, so negative values occur: 0xFF with an odd b gives
    // -300 as a WPARAM. The same b also picks the message.
    const WPARAM w = static_cast<WPARAM>(static_cast<int8_t>(a)) * (b & 1 ? 300 : 1);
    // Each half runs from -384 to 381 and is cut to 16 bits by MAKELPARAM.
    const LPARAM l = MAKELPARAM(static_cast<int8_t>(c) * 3, static_cast<int8_t>(d) * 3);
    switch (op % 12) {
      case 0:
        SendMessageW(tab, Pick(kTabMessages, b), w, l);
        break;
      case 1:
        SendMessageW(tip, Pick(kTipMessages, b), w, l);
        break;
      case 2:
        SendMessageW(ud, Pick(kUpDownMessages, b), w, l);
        break;
      case 3:
        SendMessageW(track, Pick(kTrackMessages, b), w, l);
        break;
      case 4:
        SendMessageW(progress, Pick(kProgressMessages, b), w, l);
        break;
      case 5:
        SendMessageW(status, Pick(kStatusMessages, b), w, l);
        break;
      case 6:
        SendMessageW(toolbar, Pick(kToolbarMessages, b), static_cast<WPARAM>(a % 8 + 1), l);
        // The range 1 to 8 is the one used for idCommand at insertion, so these messages often
        // meet a button that exists.
        break;
      case 7: {
        // Items and tools with texts and records.
        char16_t text[8] = {u'T', static_cast<char16_t>(u'a' + a % 26), 0};
        TCITEMW it{};
        it.mask = TCIF_TEXT | TCIF_PARAM;
        it.pszText = text;
        SendMessageW(tab, TCM_INSERTITEMW, a % 8, reinterpret_cast<LPARAM>(&it));
        TOOLINFOW ti{};
        // Switches between the shorter, older structure size and the full one, since the control
        // has to accept both.
        ti.cbSize = static_cast<UINT>(b & 1 ? TTTOOLINFOW_V1_SIZE : sizeof(ti));
        ti.uFlags = (c & 1 ? TTF_IDISHWND : 0u) | TTF_SUBCLASS | (c & 2 ? TTF_TRACK : 0u) | (c & 4 ? TTF_CENTERTIP : 0u);
        ti.hwnd = parent;
        // With TTF_IDISHWND the id must be a window handle, so a real one is taken; otherwise it
        // is a plain number.
        ti.uId = c & 1 ? reinterpret_cast<UINT_PTR>(all[d % 7]) : d;
        // Adding unsigned bytes keeps right and bottom at or beyond left and top, so the rectangle
        // may be empty but never inverted.
        ti.rect = RECT{a, b, a + c, b + d};
        ti.lpszText = d & 1 ? LPSTR_TEXTCALLBACKW : text;
        // The low two bits of a choose the action: 3 deletes the tool, 2 switches tracking, 0 and
        // 1 add it. Bit 2 is passed as wParam, where tracking reads it as on or off.
        SendMessageW(tip, (a & 3) == 3 ? TTM_DELTOOLW : (a & 3) == 2 ? TTM_TRACKACTIVATE : TTM_ADDTOOLW, a & 4,
                     reinterpret_cast<LPARAM>(&ti));
        TBBUTTON bt{};
        bt.iBitmap = a % 4;
        bt.idCommand = a % 8 + 1;
        bt.fsState = static_cast<BYTE>(b);
        bt.fsStyle = static_cast<BYTE>(c & 7);
        SendMessageW(toolbar, TB_INSERTBUTTONW, d % 10, reinterpret_cast<LPARAM>(&bt));
        // Edge -1 extends a part to the right border. The count sent below is at most 3, the
        // length of this array.
        const int edges[3] = {a, a + b, -1};
        SendMessageW(status, SB_SETPARTS, c % 4, reinterpret_cast<LPARAM>(edges));
        SendMessageW(status, SB_SETTEXTW, (d % 4) | (c & 0x0300), reinterpret_cast<LPARAM>(text));
        break;
      }
      case 8: {
        // Reading back into buffers.
        char16_t buf[16] = {};
        TCITEMW it{};
        it.mask = TCIF_TEXT | TCIF_STATE;
        it.pszText = buf;
        // Runs from 0 to 16, the full size of buf, to try truncation without ever promising more
        // room than there is.
        it.cchTextMax = a % 17;
        SendMessageW(tab, TCM_GETITEMW, b % 8, reinterpret_cast<LPARAM>(&it));
        RECT r{};
        SendMessageW(tab, TCM_GETITEMRECT, b % 8, reinterpret_cast<LPARAM>(&r));
        SendMessageW(tab, TCM_ADJUSTRECT, c & 1, reinterpret_cast<LPARAM>(&r));
        TCHITTESTINFO hit{{a, b}, 0};
        SendMessageW(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        TOOLINFOW ti{};
        ti.cbSize = sizeof(ti);
        ti.hwnd = parent;
        ti.uId = d;
        ti.lpszText = buf;
        SendMessageW(tip, TTM_GETTEXTW, 16, reinterpret_cast<LPARAM>(&ti));
        TBBUTTON bt{};
        SendMessageW(toolbar, TB_GETBUTTON, c % 10, reinterpret_cast<LPARAM>(&bt));
        SendMessageW(toolbar, TB_GETITEMRECT, c % 10, reinterpret_cast<LPARAM>(&r));
        SendMessageW(status, SB_GETRECT, d % 4, reinterpret_cast<LPARAM>(&r));
        // SB_GETTEXTW takes no buffer size, so the length is asked for first and one character is
        // added for the terminator.
        std::vector<char16_t> text(static_cast<size_t>(LOWORD(SendMessageW(status, SB_GETTEXTLENGTHW, d % 4, 0))) + 1);
        // The high word of the reply is the drawing type; an owner-drawn part holds a value of the
        // application instead of text, so it is not read.
        if (!(HIWORD(SendMessageW(status, SB_GETTEXTLENGTHW, d % 4, 0)) & SBT_OWNERDRAW))
          SendMessageW(status, SB_GETTEXTW, d % 4, reinterpret_cast<LPARAM>(text.data()));
        break;
      }
      case 9: {
        // Pointer input to one of the controls.
        HWND to = all[a % 7];
        const UINT kMouse[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP, WM_MOUSELEAVE};
        // Posted rather than sent, so the input passes through the message loop below.
        PostMessageW(to, kMouse[b % 5], b & 8 ? MK_LBUTTON : 0, MAKELPARAM(c, d));
        break;
      }
      case 10: {
        // The tooltip is no sensible focus target, so the edit takes its place and gets keys in
        // that way.
        HWND to = all[a % 7] == tip ? edit : all[a % 7];
        SetFocus(to);
        const UINT vk[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_PRIOR, VK_NEXT, VK_SPACE, VK_RETURN};
        keybd_event(static_cast<BYTE>(vk[b % 10]), 0, c & 1 ? KEYEVENTF_KEYUP : 0, 0);
        break;
      }
      default:
        // Reached only when op % 12 is 11; a step is between 0 and 2550.
        zv::clock::Advance(static_cast<uint64_t>(a) * 10);
        break;
    }
    MSG m;
    // The bound keeps a control that goes on producing messages from holding the run; what is left
    // waits for the next record.
    for (int n = 0; n < 256 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    // No message above may destroy a control, so a handle that has died means a broken one.
    for (HWND h : all)
      if (!IsWindow(h)) std::abort();
    UpdateWindow(parent);
  }
  // Key state outlives the windows, and a key pressed in case 10 may never have been released. A
  // negative GetKeyState means the key is down.
  for (int vk = 1; vk < 256; ++vk)
    if (GetKeyState(vk) < 0) keybd_event(static_cast<BYTE>(vk), 0, KEYEVENTF_KEYUP, 0);
  // Takes the releases off the queue while the windows still exist.
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  DestroyWindow(tip);
  DestroyWindow(parent);
  zv::clock::UseRealClock();
  return 0;
}
