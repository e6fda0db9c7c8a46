// The tab control ("SysTabControl32"): a strip of tabs over a display area,
// one selected; a property sheet subclasses and restyles it after creation
// (vertical owner-drawn strips), so every layout reads the current style.
#pragma once

#include <cstddef>

#include "platform/commctrl_common.h"
#include "platform/types.h"
#include "platform/winuser.h"

// Repeats the declaration and alias of the image list header. C++ allows both to be repeated while
// they name the same type, so either header can be included first, or alone.
struct ZvImageList;
using HIMAGELIST = ZvImageList*;

// Styles
#define TCS_SCROLLOPPOSITE 0x0001u
#define TCS_BOTTOM 0x0002u
// Shares its bit with TCS_BOTTOM. TCS_VERTICAL decides the meaning: with it 0x0002 puts the strip
// on the right, without it at the bottom.
#define TCS_RIGHT 0x0002u
#define TCS_MULTISELECT 0x0004u
#define TCS_FLATBUTTONS 0x0008u
#define TCS_FORCEICONLEFT 0x0010u
#define TCS_FORCELABELLEFT 0x0020u
#define TCS_HOTTRACK 0x0040u
#define TCS_VERTICAL 0x0080u
// The styles with value 0 are defaults and cannot be tested for. Tabs are in use when TCS_BUTTONS
// is clear, a single line when TCS_MULTILINE is clear.
#define TCS_TABS 0x0000u
#define TCS_BUTTONS 0x0100u
#define TCS_SINGLELINE 0x0000u
#define TCS_MULTILINE 0x0200u
#define TCS_RIGHTJUSTIFY 0x0000u
#define TCS_FIXEDWIDTH 0x0400u
#define TCS_RAGGEDRIGHT 0x0800u
#define TCS_FOCUSONBUTTONDOWN 0x1000u
#define TCS_OWNERDRAWFIXED 0x2000u
#define TCS_TOOLTIPS 0x4000u
#define TCS_FOCUSNEVER 0x8000u

// Messages
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMA (TCM_FIRST + 5)
#define TCM_SETITEMA (TCM_FIRST + 6)
#define TCM_INSERTITEMA (TCM_FIRST + 7)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
#define TCM_SETITEMEXTRA (TCM_FIRST + 14)
// wParam gives the direction: nonzero turns a display area into the window rectangle that
// surrounds it, zero does the reverse. The RECT at lParam is changed in place.
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_SETITEMSIZE (TCM_FIRST + 41)
#define TCM_SETPADDING (TCM_FIRST + 43)
#define TCM_GETROWCOUNT (TCM_FIRST + 44)
#define TCM_GETCURFOCUS (TCM_FIRST + 47)
#define TCM_SETCURFOCUS (TCM_FIRST + 48)
#define TCM_GETITEMW (TCM_FIRST + 60)
#define TCM_SETITEMW (TCM_FIRST + 61)
#define TCM_INSERTITEMW (TCM_FIRST + 62)
#define TCM_GETITEM TCM_GETITEMW
#define TCM_SETITEM TCM_SETITEMW
#define TCM_INSERTITEM TCM_INSERTITEMW

// Item fields
#define TCIF_TEXT 0x0001u
#define TCIF_IMAGE 0x0002u
#define TCIF_RTLREADING 0x0004u
#define TCIF_PARAM 0x0008u
#define TCIF_STATE 0x0010u
#define TCIS_BUTTONPRESSED 0x0001u
#define TCIS_HIGHLIGHTED 0x0002u

// dwState takes part only with TCIF_STATE in the mask, and then only for the bits set in
// dwStateMask. As a read buffer, pszText needs its size in characters in cchTextMax.
struct TCITEMW {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
struct TCITEMA {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
using LPTCITEMW = TCITEMW*;
using LPTCITEMA = TCITEMA*;
using TCITEM = TCITEMW;
// The three leading 4-byte fields end at 12, so four bytes of padding precede the pointer at 16.
static_assert(sizeof(TCITEMW) == 40 && offsetof(TCITEMW, pszText) == 16 && offsetof(TCITEMW, cchTextMax) == 24 &&
              offsetof(TCITEMW, iImage) == 28 && offsetof(TCITEMW, lParam) == 32);
static_assert(sizeof(TCITEMA) == 40 && offsetof(TCITEMA, pszText) == 16 && offsetof(TCITEMA, lParam) == 32);

#define TCHT_NOWHERE 0x0001u
#define TCHT_ONITEMICON 0x0002u
#define TCHT_ONITEMLABEL 0x0004u
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)

// Has no field for the tab that was hit, unlike LVHITTESTINFO: TCM_HITTEST returns its index, or
// -1, and fills only flags.
struct TCHITTESTINFO {
  POINT pt;
  UINT flags;
};
using LPTCHITTESTINFO = TCHITTESTINFO*;
static_assert(sizeof(TCHITTESTINFO) == 12 && offsetof(TCHITTESTINFO, flags) == 8);

// Notifications
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
// Sent before the selection moves, and a nonzero answer keeps the old tab. TCN_SELCHANGE follows
// once the new tab is selected.
#define TCN_SELCHANGING (TCN_FIRST - 2)

#pragma pack(push, 1)
struct NMTCKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
#pragma pack(pop)
static_assert(sizeof(NMTCKEYDOWN) == 30 && offsetof(NMTCKEYDOWN, wVKey) == 24 && offsetof(NMTCKEYDOWN, flags) == 26);

// WM_DRAWITEM of an owner-drawn tab (TCS_OWNERDRAWFIXED)
#define ODT_TAB 101
