// The ListBox class: styles, messages, notifications and the owner-draw
// structures list boxes and combo boxes send their owners.
#pragma once

#include <cstddef>

#include "platform/types.h"
#include "platform/winuser.h"

// The sixteen LBS_ values each take a different bit of the low word, from 0x0001 up to 0x8000, so
// styles combine with OR and no bit is left there for another one.
#define LBS_NOTIFY 0x0001u
#define LBS_SORT 0x0002u
#define LBS_NOREDRAW 0x0004u
#define LBS_MULTIPLESEL 0x0008u
#define LBS_OWNERDRAWFIXED 0x0010u
#define LBS_OWNERDRAWVARIABLE 0x0020u
#define LBS_HASSTRINGS 0x0040u
#define LBS_USETABSTOPS 0x0080u
#define LBS_NOINTEGRALHEIGHT 0x0100u
#define LBS_MULTICOLUMN 0x0200u
#define LBS_WANTKEYBOARDINPUT 0x0400u
#define LBS_EXTENDEDSEL 0x0800u
#define LBS_DISABLENOSCROLL 0x1000u
#define LBS_NODATA 0x2000u
#define LBS_NOSEL 0x4000u
#define LBS_COMBOBOX 0x8000u
// The WS_ bits are window styles from the high word, so they cannot collide with the LBS_ bits;
// the two LBS_ parts alone give 0x0003.
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

#define LB_ADDSTRING 0x0180u
#define LB_INSERTSTRING 0x0181u
#define LB_DELETESTRING 0x0182u
#define LB_SELITEMRANGEEX 0x0183u
#define LB_RESETCONTENT 0x0184u
#define LB_SETSEL 0x0185u
#define LB_SETCURSEL 0x0186u
#define LB_GETSEL 0x0187u
#define LB_GETCURSEL 0x0188u
#define LB_GETTEXT 0x0189u
#define LB_GETTEXTLEN 0x018Au
#define LB_GETCOUNT 0x018Bu
#define LB_SELECTSTRING 0x018Cu
#define LB_GETTOPINDEX 0x018Eu
#define LB_FINDSTRING 0x018Fu
#define LB_GETSELCOUNT 0x0190u
#define LB_GETSELITEMS 0x0191u
#define LB_GETHORIZONTALEXTENT 0x0193u
#define LB_SETHORIZONTALEXTENT 0x0194u
#define LB_SETTOPINDEX 0x0197u
#define LB_GETITEMRECT 0x0198u
#define LB_GETITEMDATA 0x0199u
#define LB_SETITEMDATA 0x019Au
#define LB_SELITEMRANGE 0x019Bu
#define LB_SETANCHORINDEX 0x019Cu
#define LB_GETANCHORINDEX 0x019Du
#define LB_SETCARETINDEX 0x019Eu
#define LB_GETCARETINDEX 0x019Fu
#define LB_SETITEMHEIGHT 0x01A0u
#define LB_GETITEMHEIGHT 0x01A1u
#define LB_FINDSTRINGEXACT 0x01A2u
#define LB_ITEMFROMPOINT 0x01A9u

#define LB_OKAY 0
// Errors are negative because 0 is a valid index as well as LB_OKAY; compare results as signed
// numbers.
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

// WM_COMMAND carries the code in the 16-bit high word of wParam, where -2 reads as 0xFFFE (65534);
// narrow it to a signed 16-bit value before comparing.
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// WM_MEASUREITEM's structure: the owner fills in the height (and width).
struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  // The five UINTs end at byte 20; four bytes of padding bring this 8-byte value to 24.
  ULONG_PTR itemData;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;
static_assert(sizeof(MEASUREITEMSTRUCT) == 32 && offsetof(MEASUREITEMSTRUCT, itemHeight) == 16 &&
              offsetof(MEASUREITEMSTRUCT, itemData) == 24);

// WM_COMPAREITEM's structure (sorted owner-drawn lists without strings):
// the owner answers -1, 0 or 1 as item 1 sorts before, with or after item 2.
struct COMPAREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  HWND hwndItem;
  UINT itemID1;
  // Each 4-byte itemID is followed by four bytes of padding: itemID1 at 16 puts this at 24,
  // itemID2 at 32 puts itemData2 at 40.
  ULONG_PTR itemData1;
  UINT itemID2;
  ULONG_PTR itemData2;
  DWORD dwLocaleId;
};
using LPCOMPAREITEMSTRUCT = COMPAREITEMSTRUCT*;
// dwLocaleId ends at 52 and tail padding rounds the size up to 56. These offsets need 8-byte
// handles and pointers, so a 32-bit build stops here.
static_assert(sizeof(COMPAREITEMSTRUCT) == 56 && offsetof(COMPAREITEMSTRUCT, itemData1) == 24 &&
              offsetof(COMPAREITEMSTRUCT, itemData2) == 40 && offsetof(COMPAREITEMSTRUCT, dwLocaleId) == 48);
