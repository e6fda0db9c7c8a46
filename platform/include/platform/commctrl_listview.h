// The ListView control ("SysListView32"): items with sub-items in report
// view, icons in icon, small-icon and list views; selection, focus, check
// boxes and state images, label editing, callback texts, sorting, hit tests,
// insert marks and custom draw. Notifications go in the parent's form
// (WM_NOTIFYFORMAT).
#pragma once

#include <cstddef>

#include "platform/commctrl_common.h"
#include "platform/commctrl_header.h"
#include "platform/commctrl_imagelist.h"

// Styles
#define LVS_ICON 0x0000u
#define LVS_REPORT 0x0001u
#define LVS_SMALLICON 0x0002u
#define LVS_LIST 0x0003u
// The view is a two-bit number, not two flags. LVS_LIST is 3 and so contains the bit of
// LVS_REPORT, which means that style & LVS_REPORT is also true for a list view. Compare style &
// LVS_TYPEMASK with the wanted value instead.
#define LVS_TYPEMASK 0x0003u
#define LVS_SINGLESEL 0x0004u
#define LVS_SHOWSELALWAYS 0x0008u
#define LVS_SORTASCENDING 0x0010u
#define LVS_SORTDESCENDING 0x0020u
#define LVS_SHAREIMAGELISTS 0x0040u
#define LVS_NOLABELWRAP 0x0080u
#define LVS_AUTOARRANGE 0x0100u
#define LVS_EDITLABELS 0x0200u
#define LVS_OWNERDRAWFIXED 0x0400u
#define LVS_ALIGNTOP 0x0000u
#define LVS_ALIGNLEFT 0x0800u
#define LVS_OWNERDATA 0x1000u
#define LVS_NOSCROLL 0x2000u
#define LVS_NOCOLUMNHEADER 0x4000u
#define LVS_NOSORTHEADER 0x8000u

// Extended styles (LVM_SETEXTENDEDLISTVIEWSTYLE)
#define LVS_EX_GRIDLINES 0x00000001u
#define LVS_EX_SUBITEMIMAGES 0x00000002u
#define LVS_EX_CHECKBOXES 0x00000004u
#define LVS_EX_TRACKSELECT 0x00000008u
#define LVS_EX_HEADERDRAGDROP 0x00000010u
#define LVS_EX_FULLROWSELECT 0x00000020u
#define LVS_EX_ONECLICKACTIVATE 0x00000040u
#define LVS_EX_TWOCLICKACTIVATE 0x00000080u
#define LVS_EX_INFOTIP 0x00000400u
#define LVS_EX_LABELTIP 0x00004000u
#define LVS_EX_DOUBLEBUFFER 0x00010000u

// Image lists
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

// LVITEM mask and state
#define LVIF_TEXT 0x00000001u
#define LVIF_IMAGE 0x00000002u
#define LVIF_PARAM 0x00000004u
#define LVIF_STATE 0x00000008u
#define LVIF_INDENT 0x00000010u
#define LVIF_GROUPID 0x00000100u
#define LVIF_COLUMNS 0x00000200u
#define LVIF_NORECOMPUTE 0x00000800u
#define LVIF_DI_SETITEM 0x00001000u

#define LVIS_FOCUSED 0x0001u
#define LVIS_SELECTED 0x0002u
#define LVIS_CUT 0x0004u
#define LVIS_DROPHILITED 0x0008u
// The state word packs two small numbers above the single-bit flags: bits 8 to 11 hold the overlay
// index and bits 12 to 15 the state image index. Both are one-based, with 0 for no image.
#define LVIS_OVERLAYMASK 0x0F00u
#define LVIS_STATEIMAGEMASK 0xF000u
// Moves an index into the state image bits, so index 2 gives 0x2000, the checked box when
// LVS_EX_CHECKBOXES is on. The index must be 0 to 15: 16 would give 0x10000, which lies outside
// LVIS_STATEIMAGEMASK.
#define INDEXTOSTATEIMAGEMASK(i) (static_cast<UINT>(i) << 12)

// An all-ones pointer that marks a text to be asked for through LVN_GETDISPINFO. It is not a
// readable address, so compare pszText with it before following the pointer.
#define LPSTR_TEXTCALLBACKW (reinterpret_cast<LPWSTR>(static_cast<intptr_t>(-1)))
#define LPSTR_TEXTCALLBACKA (reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1)))
// These two negative values stand in iImage where an index would be, so test for them before using
// the field to pick an image. -1 asks the parent for the image, and -2 means the item has none.
#define I_IMAGECALLBACK (-1)
#define I_IMAGENONE (-2)

// The mask selects the fields that take part, while iItem and iSubItem address the target and have
// no mask bit. Sub-item 0 is the item itself. A state change touches only the bits set in
// stateMask: state 0 with stateMask LVIS_SELECTED deselects the item and leaves its focus alone.
struct LVITEMW {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
  int iGroupId;
  UINT cColumns;
  UINT* puColumns;
  int* piColFmt;
  int iGroup;
};
// Differs from the wide form only in the type of pszText, so the two have the same size and
// offsets. A field added to one must be added to the other at the same place.
struct LVITEMA {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
  int iGroupId;
  UINT cColumns;
  UINT* puColumns;
  int* piColFmt;
  int iGroup;
};
using LPLVITEMW = LVITEMW*;
using LPLVITEMA = LVITEMA*;
// Padding appears in three places: after stateMask, which ends at 20 while pszText needs 24; after
// cColumns, which ends at 60 while puColumns needs 64; and after iGroup, where 84 is rounded up to
// 88.
static_assert(sizeof(LVITEMW) == 88 && offsetof(LVITEMW, iItem) == 4 && offsetof(LVITEMW, iSubItem) == 8 &&
              offsetof(LVITEMW, state) == 12 && offsetof(LVITEMW, stateMask) == 16 &&
              offsetof(LVITEMW, pszText) == 24 && offsetof(LVITEMW, cchTextMax) == 32 &&
              offsetof(LVITEMW, iImage) == 36 && offsetof(LVITEMW, lParam) == 40 && offsetof(LVITEMW, iIndent) == 48 &&
              offsetof(LVITEMW, iGroupId) == 52 && offsetof(LVITEMW, cColumns) == 56 &&
              offsetof(LVITEMW, puColumns) == 64 && offsetof(LVITEMW, piColFmt) == 72 && offsetof(LVITEMW, iGroup) == 80);
static_assert(sizeof(LVITEMA) == 88 && offsetof(LVITEMA, pszText) == 24 && offsetof(LVITEMA, lParam) == 40);

// Columns
#define LVCF_FMT 0x0001u
#define LVCF_WIDTH 0x0002u
#define LVCF_TEXT 0x0004u
#define LVCF_SUBITEM 0x0008u
#define LVCF_IMAGE 0x0010u
#define LVCF_ORDER 0x0020u
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVCFMT_JUSTIFYMASK 0x0003
#define LVCFMT_IMAGE 0x0800
#define LVCFMT_BITMAP_ON_RIGHT 0x1000
#define LVCFMT_COL_HAS_IMAGES 0x8000
// Both are passed to LVM_SETCOLUMNWIDTH in place of a width, so negative values have to be
// recognised before the number is treated as pixels. The first fits the column to its items, the
// second also takes the header text into account.
#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)

// iSubItem ties the column to the sub-item whose text it shows, whereas iOrder is its place from
// left to right. The two can differ once columns are rearranged, so one must not be used for the
// other.
struct LVCOLUMNW {
  UINT mask;
  int fmt;
  int cx;
  LPWSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
  int cxMin;
  int cxDefault;
  int cxIdeal;
};
struct LVCOLUMNA {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
  int cxMin;
  int cxDefault;
  int cxIdeal;
};
using LPLVCOLUMNW = LVCOLUMNW*;
using LPLVCOLUMNA = LVCOLUMNA*;
static_assert(sizeof(LVCOLUMNW) == 56 && offsetof(LVCOLUMNW, cx) == 8 && offsetof(LVCOLUMNW, pszText) == 16 &&
              offsetof(LVCOLUMNW, cchTextMax) == 24 && offsetof(LVCOLUMNW, iSubItem) == 28 &&
              offsetof(LVCOLUMNW, iImage) == 32 && offsetof(LVCOLUMNW, iOrder) == 36 &&
              offsetof(LVCOLUMNW, cxMin) == 40 && offsetof(LVCOLUMNW, cxIdeal) == 48);
static_assert(sizeof(LVCOLUMNA) == 56 && offsetof(LVCOLUMNA, pszText) == 16);

// LVM_GETNEXTITEM flags
#define LVNI_ALL 0x0000u
// The four state filters have the same values as the LVIS_ flags, from LVNI_FOCUSED and
// LVIS_FOCUSED at 1 to the drop highlight at 8, so they can be compared with an item's state
// directly. LVNI_ALL is 0 and means that no filter applies.
#define LVNI_FOCUSED 0x0001u
#define LVNI_SELECTED 0x0002u
#define LVNI_CUT 0x0004u
#define LVNI_DROPHILITED 0x0008u
#define LVNI_PREVIOUS 0x0020u
#define LVNI_ABOVE 0x0100u
#define LVNI_BELOW 0x0200u
#define LVNI_TOLEFT 0x0400u
#define LVNI_TORIGHT 0x0800u

// LVM_GETITEMRECT / LVM_GETSUBITEMRECT parts
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

// Hit tests
#define LVHT_NOWHERE 0x00000001u
#define LVHT_ONITEMICON 0x00000002u
#define LVHT_ONITEMLABEL 0x00000004u
#define LVHT_ONITEMSTATEICON 0x00000008u
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
// Has the same value as LVHT_ONITEMSTATEICON, so 0x0008 alone is ambiguous, and a point above the
// view also passes a test against LVHT_ONITEM. Check that iItem is not -1 before reading the flags
// as a hit on an item.
#define LVHT_ABOVE 0x00000008u
#define LVHT_BELOW 0x00000010u
#define LVHT_TORIGHT 0x00000020u
#define LVHT_TOLEFT 0x00000040u

// pt is filled in by the caller, in client coordinates, and the remaining fields carry the answer.
// iItem is -1 when no item was hit.
struct LVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
  int iGroup;
};
using LPLVHITTESTINFO = LVHITTESTINFO*;
static_assert(sizeof(LVHITTESTINFO) == 24 && offsetof(LVHITTESTINFO, flags) == 8 &&
              offsetof(LVHITTESTINFO, iItem) == 12 && offsetof(LVHITTESTINFO, iSubItem) == 16);

// Insert marks
#define LVIM_AFTER 0x00000001u
// cbSize must hold sizeof(LVINSERTMARK), which is 16, before the struct is sent. The mark stands
// before iItem, or after it with LVIM_AFTER, and an iItem of -1 means there is no mark.
struct LVINSERTMARK {
  UINT cbSize;
  DWORD dwFlags;
  int iItem;
  DWORD dwReserved;
};
static_assert(sizeof(LVINSERTMARK) == 16);

// LVM_FINDITEM
#define LVFI_PARAM 0x0001u
#define LVFI_STRING 0x0002u
#define LVFI_SUBSTRING 0x0004u
#define LVFI_PARTIAL 0x0008u
#define LVFI_WRAP 0x0020u
#define LVFI_NEARESTXY 0x0040u

// Which fields count depends on flags: psz for the string searches, lParam for LVFI_PARAM, and pt
// with vkDirection for LVFI_NEARESTXY. The others may be left unset.
struct LVFINDINFOW {
  UINT flags;
  LPCWSTR psz;
  LPARAM lParam;
  POINT pt;
  UINT vkDirection;
};
struct LVFINDINFOA {
  UINT flags;
  LPCSTR psz;
  LPARAM lParam;
  POINT pt;
  UINT vkDirection;
};
static_assert(sizeof(LVFINDINFOW) == 40 && offsetof(LVFINDINFOW, psz) == 8 && offsetof(LVFINDINFOW, lParam) == 16 &&
              offsetof(LVFINDINFOW, pt) == 24 && offsetof(LVFINDINFOW, vkDirection) == 32);
static_assert(sizeof(LVFINDINFOA) == 40 && offsetof(LVFINDINFOA, lParam) == 16);

// Messages
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEMA (LVM_FIRST + 5)
#define LVM_SETITEMA (LVM_FIRST + 6)
#define LVM_INSERTITEMA (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETCALLBACKMASK (LVM_FIRST + 10)
#define LVM_SETCALLBACKMASK (LVM_FIRST + 11)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_FINDITEMA (LVM_FIRST + 13)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_GETITEMPOSITION (LVM_FIRST + 16)
#define LVM_GETSTRINGWIDTHA (LVM_FIRST + 17)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
// Scrolls by (wParam, lParam) pixels; icon views scroll vertically only.
#define LVM_SCROLL (LVM_FIRST + 20)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_ARRANGE (LVM_FIRST + 22)
#define LVM_EDITLABELA (LVM_FIRST + 23)
#define LVM_GETEDITCONTROL (LVM_FIRST + 24)
#define LVM_GETCOLUMNA (LVM_FIRST + 25)
#define LVM_SETCOLUMNA (LVM_FIRST + 26)
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_CREATEDRAGIMAGE (LVM_FIRST + 33)
#define LVM_GETTEXTCOLOR (LVM_FIRST + 35)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#define LVM_GETTEXTBKCOLOR (LVM_FIRST + 37)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
// The view's origin (a POINT*): how far its contents are scrolled.
#define LVM_GETORIGIN (LVM_FIRST + 41)
#define LVM_UPDATE (LVM_FIRST + 42)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXTA (LVM_FIRST + 45)
#define LVM_SETITEMTEXTA (LVM_FIRST + 46)
#define LVM_SETITEMCOUNT (LVM_FIRST + 47)
#define LVM_SORTITEMS (LVM_FIRST + 48)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETICONSPACING (LVM_FIRST + 53)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)
#define LVM_SETHOTITEM (LVM_FIRST + 60)
#define LVM_GETHOTITEM (LVM_FIRST + 61)
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66)
#define LVM_SETSELECTIONMARK (LVM_FIRST + 67)
// The wide messages from here on lie 70 above their ANSI forms, as with LVM_GETITEMA at 5 and
// LVM_GETITEMW at 75. LVM_EDITLABELW is the exception at 118, 95 above LVM_EDITLABELA, so a wide
// number cannot be computed by one fixed step.
#define LVM_GETITEMW (LVM_FIRST + 75)
#define LVM_SETITEMW (LVM_FIRST + 76)
#define LVM_INSERTITEMW (LVM_FIRST + 77)
#define LVM_SORTITEMSEX (LVM_FIRST + 81)
#define LVM_FINDITEMW (LVM_FIRST + 83)
#define LVM_GETSTRINGWIDTHW (LVM_FIRST + 87)
#define LVM_GETCOLUMNW (LVM_FIRST + 95)
#define LVM_SETCOLUMNW (LVM_FIRST + 96)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)
#define LVM_GETITEMTEXTW (LVM_FIRST + 115)
#define LVM_SETITEMTEXTW (LVM_FIRST + 116)
#define LVM_EDITLABELW (LVM_FIRST + 118)
#define LVM_SETVIEW (LVM_FIRST + 142)
#define LVM_GETVIEW (LVM_FIRST + 143)
#define LVM_SETINSERTMARK (LVM_FIRST + 166)
#define LVM_GETINSERTMARK (LVM_FIRST + 167)
#define LVM_GETINSERTMARKRECT (LVM_FIRST + 169)
#define LVM_SETINSERTMARKCOLOR (LVM_FIRST + 170)
#define LVM_GETINSERTMARKCOLOR (LVM_FIRST + 171)
#define LVM_SETUNICODEFORMAT CCM_SETUNICODEFORMAT
#define LVM_GETUNICODEFORMAT CCM_GETUNICODEFORMAT

// The numbers match the LVS_ view styles, from icon at 0 to list at 3, so a view value and style &
// LVS_TYPEMASK can be compared without a table.
#define LV_VIEW_ICON 0x0000
#define LV_VIEW_DETAILS 0x0001
#define LV_VIEW_SMALLICON 0x0002
#define LV_VIEW_LIST 0x0003

// LVM_SORTITEMS: compares two items' lParams (LVM_SORTITEMSEX: indexes).
using PFNLVCOMPARE = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

// Notifications
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_BEGINLABELEDITA (LVN_FIRST - 5)
#define LVN_ENDLABELEDITA (LVN_FIRST - 6)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_BEGINDRAG (LVN_FIRST - 9)
#define LVN_BEGINRDRAG (LVN_FIRST - 11)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)
#define LVN_GETDISPINFOA (LVN_FIRST - 50)
#define LVN_SETDISPINFOA (LVN_FIRST - 51)
#define LVN_KEYDOWN (LVN_FIRST - 55)
#define LVN_BEGINLABELEDITW (LVN_FIRST - 75)
#define LVN_ENDLABELEDITW (LVN_FIRST - 76)
#define LVN_GETDISPINFOW (LVN_FIRST - 77)
#define LVN_SETDISPINFOW (LVN_FIRST - 78)

// For LVN_ITEMCHANGED, uChanged holds LVIF_ bits, and the two states mean something only when
// LVIF_STATE is among them. An item has just become selected when LVIS_SELECTED is in uNewState
// and not in uOldState.
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;
static_assert(sizeof(NMLISTVIEW) == 64 && offsetof(NMLISTVIEW, iItem) == 24 && offsetof(NMLISTVIEW, iSubItem) == 28 &&
              offsetof(NMLISTVIEW, uNewState) == 32 && offsetof(NMLISTVIEW, uOldState) == 36 &&
              offsetof(NMLISTVIEW, uChanged) == 40 && offsetof(NMLISTVIEW, ptAction) == 44 &&
              offsetof(NMLISTVIEW, lParam) == 56);

// NM_CLICK, NM_DBLCLK, NM_RCLICK and LVN_ITEMACTIVATE
struct NMITEMACTIVATE {
  // The fields up to lParam repeat NMLISTVIEW at the same offsets, so a handler that reads the
  // notification as the shorter struct still gets the right values. New fields must therefore go
  // after lParam, as uKeyFlags does at 64.
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};
using LPNMITEMACTIVATE = NMITEMACTIVATE*;
static_assert(sizeof(NMITEMACTIVATE) == 72 && offsetof(NMITEMACTIVATE, ptAction) == 44 &&
              offsetof(NMITEMACTIVATE, uKeyFlags) == 64);
#define LVKF_ALT 0x0001u
#define LVKF_CONTROL 0x0002u
#define LVKF_SHIFT 0x0004u

// In LVN_GETDISPINFO the item travels both ways: its mask says what is wanted, and the parent
// writes the answers into the same struct. Text goes into the buffer at pszText, within cchTextMax
// characters, or pszText is pointed at the parent's own string.
struct NMLVDISPINFOW {
  NMHDR hdr;
  LVITEMW item;
};
struct NMLVDISPINFOA {
  NMHDR hdr;
  LVITEMA item;
};
static_assert(sizeof(NMLVDISPINFOW) == 112 && offsetof(NMLVDISPINFOW, item) == 24);
static_assert(sizeof(NMLVDISPINFOA) == 112 && offsetof(NMLVDISPINFOA, item) == 24);

#pragma pack(push, 1)
struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
#pragma pack(pop)
static_assert(sizeof(NMLVKEYDOWN) == 30 && offsetof(NMLVKEYDOWN, wVKey) == 24 && offsetof(NMLVKEYDOWN, flags) == 26);

// The general custom draw data comes first and fills 80 bytes, so the same pointer serves as an
// NMCUSTOMDRAW. A handler changes an item's colours by writing clrText and clrTextBk before it
// returns. iSubItem is meaningful only in the sub-item drawing stages.
struct NMLVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  int iSubItem;
  DWORD dwItemType;
  COLORREF clrFace;
  int iIconEffect;
  int iIconPhase;
  int iPartId;
  int iStateId;
  RECT rcText;
  UINT uAlign;
};
using LPNMLVCUSTOMDRAW = NMLVCUSTOMDRAW*;
static_assert(sizeof(NMLVCUSTOMDRAW) == 136 && offsetof(NMLVCUSTOMDRAW, clrText) == 80 &&
              offsetof(NMLVCUSTOMDRAW, clrTextBk) == 84 && offsetof(NMLVCUSTOMDRAW, iSubItem) == 88 &&
              offsetof(NMLVCUSTOMDRAW, dwItemType) == 92 && offsetof(NMLVCUSTOMDRAW, rcText) == 116 &&
              offsetof(NMLVCUSTOMDRAW, uAlign) == 132);
