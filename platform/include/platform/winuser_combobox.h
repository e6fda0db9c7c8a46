// The ComboBox class: styles, messages, notifications and GetComboBoxInfo.
#pragma once

#include <cstddef>

#include "platform/types.h"
#include "platform/winuser.h"

// The low two bits hold one kind, not separate flags: CBS_DROPDOWNLIST (3) contains both
// CBS_SIMPLE (1) and CBS_DROPDOWN (2). Mask with 3 and compare, since style & CBS_DROPDOWN is
// nonzero for a drop-down list too.
#define CBS_SIMPLE 0x0001u
#define CBS_DROPDOWN 0x0002u
#define CBS_DROPDOWNLIST 0x0003u
#define CBS_OWNERDRAWFIXED 0x0010u
#define CBS_OWNERDRAWVARIABLE 0x0020u
#define CBS_AUTOHSCROLL 0x0040u
#define CBS_OEMCONVERT 0x0080u
#define CBS_SORT 0x0100u
#define CBS_HASSTRINGS 0x0200u
#define CBS_NOINTEGRALHEIGHT 0x0400u
#define CBS_DISABLENOSCROLL 0x0800u
#define CBS_UPPERCASE 0x2000u
#define CBS_LOWERCASE 0x4000u

#define CB_GETEDITSEL 0x0140u
#define CB_LIMITTEXT 0x0141u
#define CB_SETEDITSEL 0x0142u
#define CB_ADDSTRING 0x0143u
#define CB_DELETESTRING 0x0144u
#define CB_GETCOUNT 0x0146u
#define CB_GETCURSEL 0x0147u
#define CB_GETLBTEXT 0x0148u
// The length leaves out the terminating null, and CB_GETLBTEXT is given no buffer size, so the
// buffer needs room for one more character.
#define CB_GETLBTEXTLEN 0x0149u
#define CB_INSERTSTRING 0x014Au
#define CB_RESETCONTENT 0x014Bu
#define CB_FINDSTRING 0x014Cu
#define CB_SELECTSTRING 0x014Du
#define CB_SETCURSEL 0x014Eu
#define CB_SHOWDROPDOWN 0x014Fu
#define CB_GETITEMDATA 0x0150u
#define CB_SETITEMDATA 0x0151u
#define CB_GETDROPPEDCONTROLRECT 0x0152u
#define CB_SETITEMHEIGHT 0x0153u
#define CB_GETITEMHEIGHT 0x0154u
#define CB_GETDROPPEDSTATE 0x0157u
#define CB_FINDSTRINGEXACT 0x0158u
#define CB_GETTOPINDEX 0x015Bu
#define CB_SETTOPINDEX 0x015Cu
#define CB_GETHORIZONTALEXTENT 0x015Du
#define CB_SETHORIZONTALEXTENT 0x015Eu
#define CB_GETDROPPEDWIDTH 0x015Fu
#define CB_SETDROPPEDWIDTH 0x0160u
#define CB_GETCOMBOBOXINFO 0x0164u

#define CB_OKAY 0
// Negative, so that it cannot be taken for an index: 0 is both CB_OKAY and the first item. Compare
// results as signed.
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

// Travels in the high word of WM_COMMAND's wParam, where -1 reads as 0xFFFF; cast that word to a
// signed 16-bit type before comparing.
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// The selection field's item state in WM_DRAWITEM.
#define ODS_COMBOBOXEDIT 0x1000u

#define STATE_SYSTEM_PRESSED 0x00000008u
#define STATE_SYSTEM_INVISIBLE 0x00008000u

struct COMBOBOXINFO {
  DWORD cbSize;
  RECT rcItem;
  RECT rcButton;
  DWORD stateButton;
  HWND hwndCombo;
  HWND hwndItem;
  HWND hwndList;
};
using PCOMBOBOXINFO = COMBOBOXINFO*;
// With 4-byte DWORD, 16-byte RECT and 8-byte handles no padding arises: 4 + 16 = 20, 20 + 16 + 4 =
// 40, 40 + 3 * 8 = 64.
static_assert(sizeof(COMBOBOXINFO) == 64 && offsetof(COMBOBOXINFO, rcButton) == 20 &&
              offsetof(COMBOBOXINFO, hwndCombo) == 40 && offsetof(COMBOBOXINFO, hwndList) == 56);

// The selection field's and button's rectangles (client coordinates), the
// button's state and the combo box's windows.
BOOL GetComboBoxInfo(HWND hwndCombo, PCOMBOBOXINFO pcbi);
