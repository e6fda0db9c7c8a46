// The tooltip control ("tooltips_class32"): a top-level popup with a
// surface of its own that shows the text of the tool under the mouse after
// the initial delay, hides it after the autopop delay, or shows a tracked
// tip where it is told. Delays run as timers on the platform clock.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/commctrl_common.h"
#include "platform/types.h"
#include "platform/winuser.h"

// Styles
#define TTS_ALWAYSTIP 0x01u
#define TTS_NOPREFIX 0x02u
#define TTS_NOANIMATE 0x10u
#define TTS_NOFADE 0x20u
#define TTS_BALLOON 0x40u
#define TTS_CLOSE 0x80u

// Tool flags
#define TTF_IDISHWND 0x0001u
#define TTF_CENTERTIP 0x0002u
#define TTF_RTLREADING 0x0004u
#define TTF_SUBCLASS 0x0010u
#define TTF_TRACK 0x0020u
#define TTF_ABSOLUTE 0x0080u
#define TTF_TRANSPARENT 0x0100u
#define TTF_PARSELINKS 0x1000u
#define TTF_DI_SETITEM 0x8000u

// Delays (TTM_SETDELAYTIME, TTM_GETDELAYTIME)
#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

// Title icons (TTM_SETTITLE; any other value is an HICON)
#ifndef TTI_NONE
#define TTI_NONE 0
#define TTI_INFO 1
#define TTI_WARNING 2
#define TTI_ERROR 3
#endif
#define TTI_INFO_LARGE 4
#define TTI_WARNING_LARGE 5
#define TTI_ERROR_LARGE 6

// Messages
#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_ADDTOOLA (WM_USER + 4)
#define TTM_DELTOOLA (WM_USER + 5)
#define TTM_NEWTOOLRECTA (WM_USER + 6)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLINFOA (WM_USER + 8)
#define TTM_SETTOOLINFOA (WM_USER + 9)
#define TTM_GETTEXTA (WM_USER + 11)
#define TTM_UPDATETIPTEXTA (WM_USER + 12)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_WINDOWFROMPOINT (WM_USER + 16)
#define TTM_TRACKACTIVATE (WM_USER + 17)
#define TTM_TRACKPOSITION (WM_USER + 18)
#define TTM_SETTIPBKCOLOR (WM_USER + 19)
#define TTM_SETTIPTEXTCOLOR (WM_USER + 20)
#define TTM_GETDELAYTIME (WM_USER + 21)
#define TTM_GETTIPBKCOLOR (WM_USER + 22)
#define TTM_GETTIPTEXTCOLOR (WM_USER + 23)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_GETMAXTIPWIDTH (WM_USER + 25)
#define TTM_SETMARGIN (WM_USER + 26)
#define TTM_GETMARGIN (WM_USER + 27)
#define TTM_POP (WM_USER + 28)
#define TTM_SETTITLEA (WM_USER + 32)
#define TTM_SETTITLEW (WM_USER + 33)
#define TTM_POPUP (WM_USER + 34)
#define TTM_ADDTOOLW (WM_USER + 50)
#define TTM_DELTOOLW (WM_USER + 51)
#define TTM_NEWTOOLRECTW (WM_USER + 52)
#define TTM_GETTOOLINFOW (WM_USER + 53)
#define TTM_SETTOOLINFOW (WM_USER + 54)
#define TTM_GETTEXTW (WM_USER + 56)
#define TTM_UPDATETIPTEXTW (WM_USER + 57)
#define TTM_ADDTOOL TTM_ADDTOOLW
#define TTM_DELTOOL TTM_DELTOOLW
#define TTM_NEWTOOLRECT TTM_NEWTOOLRECTW
#define TTM_GETTOOLINFO TTM_GETTOOLINFOW
#define TTM_SETTOOLINFO TTM_SETTOOLINFOW
#define TTM_GETTEXT TTM_GETTEXTW
#define TTM_UPDATETIPTEXT TTM_UPDATETIPTEXTW
#define TTM_SETTITLE TTM_SETTITLEW

// A tool's text asked of its window (TTN_GETDISPINFO)
#define LPSTR_TEXTCALLBACKW (reinterpret_cast<LPWSTR>(static_cast<intptr_t>(-1)))
#define LPSTR_TEXTCALLBACKA (reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1)))
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKW

struct TTTOOLINFOW {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPWSTR lpszText;
  LPARAM lParam;
  void* lpReserved;
};
struct TTTOOLINFOA {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPSTR lpszText;
  LPARAM lParam;
  void* lpReserved;
};
using TOOLINFOW = TTTOOLINFOW;
using TOOLINFOA = TTTOOLINFOA;
using TOOLINFO = TOOLINFOW;
using LPTOOLINFOW = TOOLINFOW*;
using LPTOOLINFOA = TOOLINFOA*;
// The older sizes a caller may give in cbSize: up to lpszText (V1), up to
// lParam (V2) and the whole record (V3).
#define TTTOOLINFOW_V1_SIZE (offsetof(TTTOOLINFOW, lpszText) + sizeof(LPWSTR))
#define TTTOOLINFOW_V2_SIZE (offsetof(TTTOOLINFOW, lParam) + sizeof(LPARAM))
#define TTTOOLINFOW_V3_SIZE (offsetof(TTTOOLINFOW, lpReserved) + sizeof(void*))
#define TTTOOLINFOA_V1_SIZE (offsetof(TTTOOLINFOA, lpszText) + sizeof(LPSTR))
#define TTTOOLINFOA_V2_SIZE (offsetof(TTTOOLINFOA, lParam) + sizeof(LPARAM))
#define TTTOOLINFOA_V3_SIZE (offsetof(TTTOOLINFOA, lpReserved) + sizeof(void*))
static_assert(sizeof(TTTOOLINFOW) == 72 && offsetof(TTTOOLINFOW, hwnd) == 8 && offsetof(TTTOOLINFOW, uId) == 16 &&
              offsetof(TTTOOLINFOW, rect) == 24 && offsetof(TTTOOLINFOW, hinst) == 40 &&
              offsetof(TTTOOLINFOW, lpszText) == 48 && offsetof(TTTOOLINFOW, lParam) == 56 &&
              offsetof(TTTOOLINFOW, lpReserved) == 64);
static_assert(sizeof(TTTOOLINFOA) == 72 && offsetof(TTTOOLINFOA, lpszText) == 48);
static_assert(TTTOOLINFOW_V1_SIZE == 56 && TTTOOLINFOW_V2_SIZE == 64 && TTTOOLINFOW_V3_SIZE == 72);

// Notifications
#define TTN_GETDISPINFOA (TTN_FIRST - 0)
#define TTN_GETDISPINFOW (TTN_FIRST - 10)
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)
#define TTN_LINKCLICK (TTN_FIRST - 3)
#define TTN_NEEDTEXTA TTN_GETDISPINFOA
#define TTN_NEEDTEXTW TTN_GETDISPINFOW
#define TTN_GETDISPINFO TTN_GETDISPINFOW
#define TTN_NEEDTEXT TTN_NEEDTEXTW

struct NMTTDISPINFOW {
  NMHDR hdr;
  LPWSTR lpszText;
  WCHAR szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
struct NMTTDISPINFOA {
  NMHDR hdr;
  LPSTR lpszText;
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
using LPNMTTDISPINFOW = NMTTDISPINFOW*;
using LPNMTTDISPINFOA = NMTTDISPINFOA*;
using NMTTDISPINFO = NMTTDISPINFOW;
using TOOLTIPTEXTW = NMTTDISPINFOW;
using TOOLTIPTEXTA = NMTTDISPINFOA;
static_assert(sizeof(NMTTDISPINFOW) == 216 && offsetof(NMTTDISPINFOW, lpszText) == 24 &&
              offsetof(NMTTDISPINFOW, szText) == 32 && offsetof(NMTTDISPINFOW, hinst) == 192 &&
              offsetof(NMTTDISPINFOW, uFlags) == 200 && offsetof(NMTTDISPINFOW, lParam) == 208);
static_assert(sizeof(NMTTDISPINFOA) == 136 && offsetof(NMTTDISPINFOA, hinst) == 112 &&
              offsetof(NMTTDISPINFOA, uFlags) == 120 && offsetof(NMTTDISPINFOA, lParam) == 128);

namespace zv::controls {
// What a tooltip shows, for tests and the test driver. False when it shows
// nothing.
struct ShownTip {
  std::u16string text;
  std::u16string title;
  int icon = TTI_NONE;  // a TTI_ value, or -1 for an icon handle
  RECT rect{};          // screen rectangle of the tip window
  bool balloon = false;
  UINT_PTR toolId = 0;
};
bool TooltipShown(HWND tooltip, ShownTip* tip);
// Every tooltip window of the process that shows a tip now.
std::vector<HWND> ShownTooltips();
}  // namespace zv::controls
