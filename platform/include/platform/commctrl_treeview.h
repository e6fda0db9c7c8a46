// The tree view ("SysTreeView32"): styles, items, messages, notifications
// and their records at their x64 layouts.
#pragma once

#include <cstddef>

#include "platform/commctrl_common.h"
#include "platform/commctrl_imagelist.h"
#include "platform/commctrl_listview.h"  // LPSTR_TEXTCALLBACK, I_IMAGECALLBACK, INDEXTOSTATEIMAGEMASK

// Styles
#define TVS_HASBUTTONS 0x0001u
#define TVS_HASLINES 0x0002u
#define TVS_LINESATROOT 0x0004u
#define TVS_EDITLABELS 0x0008u
#define TVS_DISABLEDRAGDROP 0x0010u
#define TVS_SHOWSELALWAYS 0x0020u
#define TVS_RTLREADING 0x0040u
#define TVS_NOTOOLTIPS 0x0080u
#define TVS_CHECKBOXES 0x0100u
#define TVS_TRACKSELECT 0x0200u
#define TVS_SINGLEEXPAND 0x0400u
#define TVS_INFOTIP 0x0800u
#define TVS_FULLROWSELECT 0x1000u
#define TVS_NOSCROLL 0x2000u
#define TVS_NONEVENHEIGHT 0x4000u
#define TVS_NOHSCROLL 0x8000u

// The struct is declared but not defined here, so code using this header can hold and compare an
// HTREEITEM but not look inside it. A type of its own also stops other kinds of handle from being
// passed by mistake.
struct _TREEITEM;
using HTREEITEM = _TREEITEM*;

// These four are marker values, not addresses, and must be compared against before an HTREEITEM is
// followed. Going through intptr_t sign-extends them: -0x10000 becomes 0xFFFFFFFFFFFF0000 on x64.
// The reinterpret_cast keeps them out of constant expressions, so they can't be case labels.
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFD)))

// The mask bits say which fields of an item record are meant; a field whose bit is clear must be
// neither trusted nor written.
#define TVIF_TEXT 0x0001u
#define TVIF_IMAGE 0x0002u
#define TVIF_PARAM 0x0004u
#define TVIF_STATE 0x0008u
#define TVIF_HANDLE 0x0010u
#define TVIF_SELECTEDIMAGE 0x0020u
#define TVIF_CHILDREN 0x0040u
#define TVIF_INTEGRAL 0x0080u
// Set by the parent in its answer to a TVN_GETDISPINFO, it asks the control to store the answer
// and not ask again.
#define TVIF_DI_SETITEM 0x1000u

#define TVIS_SELECTED 0x0002u
#define TVIS_CUT 0x0004u
#define TVIS_DROPHILITED 0x0008u
#define TVIS_BOLD 0x0010u
#define TVIS_EXPANDED 0x0020u
#define TVIS_EXPANDEDONCE 0x0040u
#define TVIS_EXPANDPARTIAL 0x0080u
// Bits 8 to 11 hold a one-based overlay image index, not separate flags: overlay 2 is stored as
// 0x0200, and 0 means no overlay.
#define TVIS_OVERLAYMASK 0x0F00u
// Bits 12 to 15 hold the state image index, so image 2 is 0x2000 and 15 is the highest. An index
// of 0 means no state image.
#define TVIS_STATEIMAGEMASK 0xF000u
#define TVIS_USERMASK 0xF000u

// Goes in cChildren, in place of a count, to have the parent asked by TVN_GETDISPINFO whether the
// item has children.
#define I_CHILDRENCALLBACK (-1)

struct TVITEMW {
  UINT mask;
  HTREEITEM hItem;
  // Only the bits also set in stateMask count when state is set; the others keep their value in
  // the item.
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  // Capacity of pszText in characters, needed when text is fetched; it is ignored when text is
  // set.
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
};
struct TVITEMA {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
};
using LPTVITEMW = TVITEMW*;
using LPTVITEMA = TVITEMA*;
// Four bytes of padding follow mask so that the 8-byte hItem starts at 8. The offsets assume
// 8-byte pointers, so a 32-bit build stops here.
static_assert(sizeof(TVITEMW) == 56 && offsetof(TVITEMW, hItem) == 8 && offsetof(TVITEMW, state) == 16 &&
              offsetof(TVITEMW, stateMask) == 20 && offsetof(TVITEMW, pszText) == 24 &&
              offsetof(TVITEMW, cchTextMax) == 32 && offsetof(TVITEMW, iImage) == 36 &&
              offsetof(TVITEMW, iSelectedImage) == 40 && offsetof(TVITEMW, cChildren) == 44 &&
              offsetof(TVITEMW, lParam) == 48);
static_assert(sizeof(TVITEMA) == 56 && offsetof(TVITEMA, pszText) == 24 && offsetof(TVITEMA, lParam) == 48);

// The fields up to lParam repeat TVITEMW in the same order, so the first 56 bytes of both records
// read alike. Keep the two in step when changing either.
struct TVITEMEXW {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
  // Item height as a multiple of the basic height, valid with TVIF_INTEGRAL: 2 gives an item twice
  // as tall.
  int iIntegral;
  UINT uStateEx;
  HWND hwnd;
  int iExpandedImage;
  int iReserved;
};
struct TVITEMEXA {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
  int iIntegral;
  UINT uStateEx;
  HWND hwnd;
  int iExpandedImage;
  int iReserved;
};
static_assert(sizeof(TVITEMEXW) == 80 && offsetof(TVITEMEXW, iIntegral) == 56 && offsetof(TVITEMEXW, uStateEx) == 60 &&
              offsetof(TVITEMEXW, hwnd) == 64 && offsetof(TVITEMEXW, iExpandedImage) == 72);
static_assert(sizeof(TVITEMEXA) == 80);

struct TVINSERTSTRUCTW {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  // Both members start at offset 16, and the record takes the size of the larger: 16 + 80 = 96. A
  // caller that fills only item leaves the fields past lParam unset, so read those only when the
  // mask names them.
  union {
    TVITEMEXW itemex;
    TVITEMW item;
  };
};
struct TVINSERTSTRUCTA {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  union {
    TVITEMEXA itemex;
    TVITEMA item;
  };
};
using LPTVINSERTSTRUCTW = TVINSERTSTRUCTW*;
using LPTVINSERTSTRUCTA = TVINSERTSTRUCTA*;
static_assert(sizeof(TVINSERTSTRUCTW) == 96 && offsetof(TVINSERTSTRUCTW, hInsertAfter) == 8 &&
              offsetof(TVINSERTSTRUCTW, item) == 16);
static_assert(sizeof(TVINSERTSTRUCTA) == 96 && offsetof(TVINSERTSTRUCTA, item) == 16);

// Messages
#define TVM_INSERTITEMA (TV_FIRST + 0)
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETINDENT (TV_FIRST + 6)
#define TVM_SETINDENT (TV_FIRST + 7)
#define TVM_GETIMAGELIST (TV_FIRST + 8)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETITEMA (TV_FIRST + 12)
#define TVM_SETITEMA (TV_FIRST + 13)
#define TVM_EDITLABELA (TV_FIRST + 14)
#define TVM_GETEDITCONTROL (TV_FIRST + 15)
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_SORTCHILDREN (TV_FIRST + 19)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVM_ENDEDITLABELNOW (TV_FIRST + 22)
#define TVM_SETITEMHEIGHT (TV_FIRST + 27)
#define TVM_GETITEMHEIGHT (TV_FIRST + 28)
#define TVM_SETBKCOLOR (TV_FIRST + 29)
#define TVM_SETTEXTCOLOR (TV_FIRST + 30)
#define TVM_GETBKCOLOR (TV_FIRST + 31)
#define TVM_GETTEXTCOLOR (TV_FIRST + 32)
#define TVM_GETITEMSTATE (TV_FIRST + 39)
// The A and W records have equal sizes, so only the message number tells which kind of text
// pszText points to.
#define TVM_INSERTITEMW (TV_FIRST + 50)
#define TVM_GETITEMW (TV_FIRST + 62)
#define TVM_SETITEMW (TV_FIRST + 63)
#define TVM_EDITLABELW (TV_FIRST + 65)

// TVM_EXPAND actions
#define TVE_COLLAPSE 0x0001u
#define TVE_EXPAND 0x0002u
// Equals TVE_COLLAPSE | TVE_EXPAND, so testing a single bit would also match a toggle. Mask with
// TVE_ACTIONMASK and compare whole values: 0x8001 gives 1, a collapse.
#define TVE_TOGGLE 0x0003u
#define TVE_ACTIONMASK 0x0003u
#define TVE_EXPANDPARTIAL 0x4000u
// Used together with TVE_COLLAPSE; it also removes the child items.
#define TVE_COLLAPSERESET 0x8000u

// TVM_SETIMAGELIST / TVM_GETIMAGELIST
#define TVSIL_NORMAL 0
#define TVSIL_STATE 2

// TVM_GETNEXTITEM / TVM_SELECTITEM
#define TVGN_ROOT 0x0000u
#define TVGN_NEXT 0x0001u
#define TVGN_PREVIOUS 0x0002u
#define TVGN_PARENT 0x0003u
#define TVGN_CHILD 0x0004u
#define TVGN_FIRSTVISIBLE 0x0005u
#define TVGN_NEXTVISIBLE 0x0006u
#define TVGN_PREVIOUSVISIBLE 0x0007u
#define TVGN_DROPHILITE 0x0008u
#define TVGN_CARET 0x0009u
#define TVGN_LASTVISIBLE 0x000Au

// TVM_HITTEST
struct TVHITTESTINFO {
  // The caller fills in pt, in client coordinates; flags and hItem carry the answer.
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
};
using LPTVHITTESTINFO = TVHITTESTINFO*;
static_assert(sizeof(TVHITTESTINFO) == 24 && offsetof(TVHITTESTINFO, flags) == 8 &&
              offsetof(TVHITTESTINFO, hItem) == 16);
#define TVHT_NOWHERE 0x0001u
#define TVHT_ONITEMICON 0x0002u
#define TVHT_ONITEMLABEL 0x0004u
#define TVHT_ONITEMINDENT 0x0008u
#define TVHT_ONITEMBUTTON 0x0010u
#define TVHT_ONITEMRIGHT 0x0020u
#define TVHT_ONITEMSTATEICON 0x0040u
// Comes to 0x0046. Test it for a non-zero overlap, as a hit sets just one of its bits; the button,
// the indent and the space right of the label are left out.
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)
#define TVHT_ABOVE 0x0100u
#define TVHT_BELOW 0x0200u
#define TVHT_TORIGHT 0x0400u
#define TVHT_TOLEFT 0x0800u

// Notifications
#define TVN_SELCHANGINGA (TVN_FIRST - 1)
#define TVN_SELCHANGEDA (TVN_FIRST - 2)
#define TVN_GETDISPINFOA (TVN_FIRST - 3)
#define TVN_SETDISPINFOA (TVN_FIRST - 4)
#define TVN_ITEMEXPANDINGA (TVN_FIRST - 5)
#define TVN_ITEMEXPANDEDA (TVN_FIRST - 6)
#define TVN_BEGINDRAGA (TVN_FIRST - 7)
#define TVN_BEGINRDRAGA (TVN_FIRST - 8)
#define TVN_DELETEITEMA (TVN_FIRST - 9)
#define TVN_BEGINLABELEDITA (TVN_FIRST - 10)
#define TVN_ENDLABELEDITA (TVN_FIRST - 11)
#define TVN_KEYDOWN (TVN_FIRST - 12)
// Each wide code lies 49 below its ANSI twin, as -1 and -50 do here. TVN_KEYDOWN carries no text
// and has a single code.
#define TVN_SELCHANGINGW (TVN_FIRST - 50)
#define TVN_SELCHANGEDW (TVN_FIRST - 51)
#define TVN_GETDISPINFOW (TVN_FIRST - 52)
#define TVN_SETDISPINFOW (TVN_FIRST - 53)
#define TVN_ITEMEXPANDINGW (TVN_FIRST - 54)
#define TVN_ITEMEXPANDEDW (TVN_FIRST - 55)
#define TVN_BEGINDRAGW (TVN_FIRST - 56)
#define TVN_BEGINRDRAGW (TVN_FIRST - 57)
#define TVN_DELETEITEMW (TVN_FIRST - 58)
#define TVN_BEGINLABELEDITW (TVN_FIRST - 59)
#define TVN_ENDLABELEDITW (TVN_FIRST - 60)

// NMTREEVIEW's action for selection changes
#define TVC_UNKNOWN 0x0000u
#define TVC_BYMOUSE 0x0001u
#define TVC_BYKEYBOARD 0x0002u

struct NMTREEVIEWW {
  NMHDR hdr;
  // A TVC_ cause for selection changes, but a TVE_ action for the expanding and expanded
  // notifications.
  UINT action;
  TVITEMW itemOld;
  TVITEMW itemNew;
  POINT ptDrag;
};
struct NMTREEVIEWA {
  NMHDR hdr;
  UINT action;
  TVITEMA itemOld;
  TVITEMA itemNew;
  POINT ptDrag;
};
using LPNMTREEVIEWW = NMTREEVIEWW*;
using LPNMTREEVIEWA = NMTREEVIEWA*;
// The header takes 24 bytes, action and its padding 8, and the two items 56 each, which puts
// ptDrag at 144.
static_assert(sizeof(NMTREEVIEWW) == 152 && offsetof(NMTREEVIEWW, action) == 24 &&
              offsetof(NMTREEVIEWW, itemOld) == 32 && offsetof(NMTREEVIEWW, itemNew) == 88 &&
              offsetof(NMTREEVIEWW, ptDrag) == 144);
static_assert(sizeof(NMTREEVIEWA) == 152 && offsetof(NMTREEVIEWA, itemNew) == 88);

// Works in both directions: for TVN_GETDISPINFO the parent fills the fields named in item.mask,
// while TVN_SETDISPINFO hands it new values to store.
struct NMTVDISPINFOW {
  NMHDR hdr;
  TVITEMW item;
};
struct NMTVDISPINFOA {
  NMHDR hdr;
  TVITEMA item;
};
using LPNMTVDISPINFOW = NMTVDISPINFOW*;
using LPNMTVDISPINFOA = NMTVDISPINFOA*;
static_assert(sizeof(NMTVDISPINFOW) == 80 && offsetof(NMTVDISPINFOW, item) == 24);
static_assert(sizeof(NMTVDISPINFOA) == 80 && offsetof(NMTVDISPINFOA, item) == 24);

#pragma pack(push, 1)
// Byte packing puts flags right after the 2-byte key, at 26; natural alignment would move it to 28
// and grow the record to 32. As flags is misaligned, read it through the struct and not through a
// plain UINT pointer.
struct NMTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
#pragma pack(pop)
static_assert(sizeof(NMTVKEYDOWN) == 30 && offsetof(NMTVKEYDOWN, wVKey) == 24 && offsetof(NMTVKEYDOWN, flags) == 26);

struct NMTVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  // The parent may change both colours while handling an item's prepaint stage, and the control
  // then draws the text with them.
  COLORREF clrText;
  COLORREF clrTextBk;
  int iLevel;
};
using LPNMTVCUSTOMDRAW = NMTVCUSTOMDRAW*;
// The fields end at 92; the 8-byte alignment of nmcd rounds the size up to 96.
static_assert(sizeof(NMTVCUSTOMDRAW) == 96 && offsetof(NMTVCUSTOMDRAW, clrText) == 80 &&
              offsetof(NMTVCUSTOMDRAW, clrTextBk) == 84 && offsetof(NMTVCUSTOMDRAW, iLevel) == 88);
