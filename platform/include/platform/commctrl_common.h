// What every common control shares: the initialisation call, the class
// names, the first codes of each control's messages and notifications, the
// common notifications and custom draw.
#pragma once

#include <cstddef>

#include "platform/types.h"
#include "platform/winuser.h"

// InitCommonControlsEx: the platform's common control classes are there from
// the library's start; the call checks its record and answers TRUE.
#define ICC_LISTVIEW_CLASSES 0x00000001u
#define ICC_TREEVIEW_CLASSES 0x00000002u
#define ICC_BAR_CLASSES 0x00000004u
#define ICC_TAB_CLASSES 0x00000008u
#define ICC_UPDOWN_CLASS 0x00000010u
#define ICC_PROGRESS_CLASS 0x00000020u
#define ICC_HOTKEY_CLASS 0x00000040u
#define ICC_ANIMATE_CLASS 0x00000080u
// The union of the eight single bits above, from ICC_LISTVIEW_CLASSES (0x01) to ICC_ANIMATE_CLASS
// (0x80).
#define ICC_WIN95_CLASSES 0x000000FFu
#define ICC_DATE_CLASSES 0x00000100u
#define ICC_USEREX_CLASSES 0x00000200u
#define ICC_COOL_CLASSES 0x00000400u
#define ICC_INTERNET_CLASSES 0x00000800u
#define ICC_PAGESCROLLER_CLASS 0x00001000u
#define ICC_NATIVEFNTCTL_CLASS 0x00002000u
#define ICC_STANDARD_CLASSES 0x00004000u
#define ICC_LINK_CLASS 0x00008000u

struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
using LPINITCOMMONCONTROLSEX = INITCOMMONCONTROLSEX*;
static_assert(sizeof(INITCOMMONCONTROLSEX) == 8);

// dwSize must be sizeof(INITCOMMONCONTROLSEX) (else FALSE,
// ERROR_INVALID_PARAMETER).
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);
void InitCommonControls();

// Class names
#define WC_LISTVIEWW u"SysListView32"
#define WC_HEADERW u"SysHeader32"
#define WC_TREEVIEWW u"SysTreeView32"
#define WC_TABCONTROLW u"SysTabControl32"
#define TOOLTIPS_CLASSW u"tooltips_class32"
#define UPDOWN_CLASSW u"msctls_updown32"
#define TRACKBAR_CLASSW u"msctls_trackbar32"
#define PROGRESS_CLASSW u"msctls_progress32"
#define TOOLBARCLASSNAMEW u"ToolbarWindow32"
#define STATUSCLASSNAMEW u"msctls_statusbar32"
#define WC_COMBOBOXEXW u"ComboBoxEx32"
// The narrow names must spell the same classes as the wide ones above, so a change to one needs
// the same change to the other.
#define WC_LISTVIEWA "SysListView32"
#define WC_HEADERA "SysHeader32"
#define WC_TREEVIEWA "SysTreeView32"
#define WC_TABCONTROLA "SysTabControl32"
#define TOOLTIPS_CLASSA "tooltips_class32"
#define UPDOWN_CLASSA "msctls_updown32"
#define TRACKBAR_CLASSA "msctls_trackbar32"
#define PROGRESS_CLASSA "msctls_progress32"
#define TOOLBARCLASSNAMEA "ToolbarWindow32"
#define STATUSCLASSNAMEA "msctls_statusbar32"
#define WC_COMBOBOXEXA "ComboBoxEx32"

// First message of each control
#define LVM_FIRST 0x1000u
// The bases from LVM_FIRST to TCM_FIRST lie 0x100 apart, so a message offset of 0x100 or more
// would run into the next control's numbers.
#define TV_FIRST 0x1100u
#define HDM_FIRST 0x1200u
#define TCM_FIRST 0x1300u
#define CCM_FIRST 0x2000u
// CCM_ messages have one number whichever control receives them, here 0x2001, so they stay clear
// of the per-control ranges above.
#define CCM_SETBKCOLOR (CCM_FIRST + 1)
#define CCM_SETCOLORSCHEME (CCM_FIRST + 2)
#define CCM_GETCOLORSCHEME (CCM_FIRST + 3)
#define CCM_GETDROPTARGET (CCM_FIRST + 4)
#define CCM_SETUNICODEFORMAT (CCM_FIRST + 5)
#define CCM_GETUNICODEFORMAT (CCM_FIRST + 6)
#define CCM_SETVERSION (CCM_FIRST + 7)
#define CCM_GETVERSION (CCM_FIRST + 8)
#define CCM_SETNOTIFYWINDOW (CCM_FIRST + 9)
#define CCM_SETWINDOWTHEME (CCM_FIRST + 11)
#define CCM_DPISCALE (CCM_FIRST + 12)

// First notification code of each control (they count down from here)
#define NM_FIRST (0u - 0u)
// Unsigned subtraction wraps by definition: 0u - 100u is 0xFFFFFF9C, and LVN_FIRST - 1 is
// 0xFFFFFF9B. Staying unsigned lets the codes be compared with the UINT code in NMHDR without a
// sign mismatch.
#define LVN_FIRST (0u - 100u)
#define PSN_FIRST (0u - 200u)
#define HDN_FIRST (0u - 300u)
#define TVN_FIRST (0u - 400u)
// The ranges differ in width: counting down from here there is room for 30 codes, 520 to 549,
// before TCN_FIRST.
#define TTN_FIRST (0u - 520u)
#define TCN_FIRST (0u - 550u)
#define CDN_FIRST (0u - 601u)
#define TBN_FIRST (0u - 700u)
#define UDN_FIRST (0u - 721u)
#define CBEN_FIRST (0u - 800u)
#define SBN_FIRST (0u - 880u)
#define TRBN_FIRST (0u - 1501u)

// Common notifications
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)
#define NM_HOVER (NM_FIRST - 13)
#define NM_NCHITTEST (NM_FIRST - 14)
#define NM_KEYDOWN (NM_FIRST - 15)
#define NM_RELEASEDCAPTURE (NM_FIRST - 16)
#define NM_SETCURSOR (NM_FIRST - 17)
#define NM_CHAR (NM_FIRST - 18)
#define NM_TOOLTIPSCREATED (NM_FIRST - 19)
#define NM_LDOWN (NM_FIRST - 20)
#define NM_RDOWN (NM_FIRST - 21)

// Custom draw (NM_CUSTOMDRAW)
#define CDDS_PREPAINT 0x00000001u
#define CDDS_POSTPAINT 0x00000002u
// The low stages are numbers, not flags: 3 is also CDDS_PREPAINT | CDDS_POSTPAINT, so compare the
// whole value instead of testing single bits.
#define CDDS_PREERASE 0x00000003u
#define CDDS_POSTERASE 0x00000004u
#define CDDS_ITEM 0x00010000u
// An item stage is the item bit plus a low stage, here 0x00010001, so a test for plain
// CDDS_PREPAINT doesn't match it.
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
#define CDDS_ITEMPREERASE (CDDS_ITEM | CDDS_PREERASE)
#define CDDS_ITEMPOSTERASE (CDDS_ITEM | CDDS_POSTERASE)
// Combined with an item stage: CDDS_SUBITEM | CDDS_ITEMPREPAINT is 0x00030001.
#define CDDS_SUBITEM 0x00020000u

// The CDRF_ values are what the handler returns. The others are bits that can be combined; zero
// asks for nothing special.
#define CDRF_DODEFAULT 0x00000000u
#define CDRF_NEWFONT 0x00000002u
#define CDRF_SKIPDEFAULT 0x00000004u
#define CDRF_DOERASE 0x00000008u
#define CDRF_NOTIFYPOSTPAINT 0x00000010u
#define CDRF_NOTIFYITEMDRAW 0x00000020u
// Shares its bit with CDRF_NOTIFYITEMDRAW; the stage being answered tells them apart. Returned for
// CDDS_PREPAINT it asks for item notifications, for CDDS_ITEMPREPAINT for subitem ones.
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020u
#define CDRF_NOTIFYPOSTERASE 0x00000040u
#define CDRF_SKIPPOSTPAINT 0x00000100u

// The CDIS_ values are separate bits for uItemState, so an item can be both selected and focused
// (0x0011); test them with &.
#define CDIS_SELECTED 0x0001u
#define CDIS_GRAYED 0x0002u
#define CDIS_DISABLED 0x0004u
#define CDIS_CHECKED 0x0008u
#define CDIS_FOCUS 0x0010u
#define CDIS_DEFAULT 0x0020u
#define CDIS_HOT 0x0040u
#define CDIS_MARKED 0x0080u
#define CDIS_INDETERMINATE 0x0100u

struct NMCUSTOMDRAW {
  // Must stay first: the notification arrives as an NMHDR pointer, which the handler casts to this
  // record once it has seen the code.
  NMHDR hdr;
  DWORD dwDrawStage;
  HDC hdc;
  RECT rc;
  DWORD_PTR dwItemSpec;
  UINT uItemState;
  LPARAM lItemlParam;
};
using LPNMCUSTOMDRAW = NMCUSTOMDRAW*;
// NMHDR fills 24 bytes. The 4-byte dwDrawStage and uItemState are each followed by 4 bytes of
// padding, which puts hdc at 32 and lItemlParam at 72.
static_assert(sizeof(NMCUSTOMDRAW) == 80 && offsetof(NMCUSTOMDRAW, dwDrawStage) == 24 &&
              offsetof(NMCUSTOMDRAW, hdc) == 32 && offsetof(NMCUSTOMDRAW, rc) == 40 &&
              offsetof(NMCUSTOMDRAW, dwItemSpec) == 56 && offsetof(NMCUSTOMDRAW, uItemState) == 64 &&
              offsetof(NMCUSTOMDRAW, lItemlParam) == 72);

// NM_CLICK and the other mouse notifications of item controls
struct NMMOUSE {
  NMHDR hdr;
  DWORD_PTR dwItemSpec;
  DWORD_PTR dwItemData;
  POINT pt;
  LPARAM dwHitInfo;
};
// No padding here: 24 for the header, then four fields of 8 bytes each, make 56.
static_assert(sizeof(NMMOUSE) == 56 && offsetof(NMMOUSE, pt) == 40 && offsetof(NMMOUSE, dwHitInfo) == 48);
