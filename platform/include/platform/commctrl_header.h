// The Header control ("SysHeader32"): a row of column titles with sort
// marks, clicks on items and dividers dragged to resize them.
#pragma once

#include <cstddef>

#include "platform/commctrl_common.h"
#include "platform/commctrl_imagelist.h"

// Styles
#define HDS_HORZ 0x0000u
#define HDS_BUTTONS 0x0002u
#define HDS_HOTTRACK 0x0004u
#define HDS_HIDDEN 0x0008u
#define HDS_DRAGDROP 0x0040u
#define HDS_FULLDRAG 0x0080u
#define HDS_FLAT 0x0200u
#define HDS_NOSIZING 0x0800u

// HDITEM mask
#define HDI_WIDTH 0x0001u
// Width and height share one bit and one field, cxy, so the mask alone cannot tell which of the
// two a caller means.
#define HDI_HEIGHT HDI_WIDTH
#define HDI_TEXT 0x0002u
#define HDI_FORMAT 0x0004u
#define HDI_LPARAM 0x0008u
#define HDI_BITMAP 0x0010u
#define HDI_IMAGE 0x0020u
#define HDI_DI_SETITEM 0x0040u
#define HDI_ORDER 0x0080u
#define HDI_FILTER 0x0100u
#define HDI_STATE 0x0200u

// HDITEM fmt
#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
// The alignment is a two-bit number, not a set of flags. Mask fmt with this before comparing,
// since HDF_LEFT is 0 and can never be found with a plain AND.
#define HDF_JUSTIFYMASK 0x0003
#define HDF_RTLREADING 0x0004
#define HDF_CHECKBOX 0x0040
#define HDF_CHECKED 0x0080
#define HDF_FIXEDWIDTH 0x0100
#define HDF_SORTDOWN 0x0200
#define HDF_SORTUP 0x0400
#define HDF_IMAGE 0x0800
#define HDF_BITMAP_ON_RIGHT 0x1000
#define HDF_BITMAP 0x2000
#define HDF_STRING 0x4000
#define HDF_OWNERDRAW 0x8000

// The mask says which of the other fields take part in a call, so a field whose HDI bit is clear
// must not be relied on. When text is read back, pszText is the caller's buffer and cchTextMax its
// size in characters, not bytes.
struct HDITEMW {
  UINT mask;
  int cxy;
  LPWSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
  UINT type;
  void* pvFilter;
  UINT state;
};
struct HDITEMA {
  UINT mask;
  int cxy;
  LPSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
  UINT type;
  void* pvFilter;
  UINT state;
};
using LPHDITEMW = HDITEMW*;
using LPHDITEMA = HDITEMA*;
// Callers pass this struct by address, so its layout is part of the interface. The offsets assume
// 8-byte pointers: type ends at 52 and four bytes of padding bring pvFilter to 56, while state
// ends at 68 and padding rounds the size to 72.
static_assert(sizeof(HDITEMW) == 72 && offsetof(HDITEMW, cxy) == 4 && offsetof(HDITEMW, pszText) == 8 &&
              offsetof(HDITEMW, hbm) == 16 && offsetof(HDITEMW, cchTextMax) == 24 && offsetof(HDITEMW, fmt) == 28 &&
              offsetof(HDITEMW, lParam) == 32 && offsetof(HDITEMW, iImage) == 40 && offsetof(HDITEMW, iOrder) == 44 &&
              offsetof(HDITEMW, type) == 48 && offsetof(HDITEMW, pvFilter) == 56 && offsetof(HDITEMW, state) == 64);
static_assert(sizeof(HDITEMA) == sizeof(HDITEMW));

// The argument of HDM_LAYOUT. prc points to the rectangle the header may use, and pwpos receives
// the position and size it should take within it, so both pointers must be valid.
struct HDLAYOUT {
  RECT* prc;
  WINDOWPOS* pwpos;
};
static_assert(sizeof(HDLAYOUT) == 16);

struct HDHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
};
static_assert(sizeof(HDHITTESTINFO) == 16);

#define HHT_NOWHERE 0x0001u
#define HHT_ONHEADER 0x0002u
#define HHT_ONDIVIDER 0x0004u
#define HHT_ONDIVOPEN 0x0008u
#define HHT_ABOVE 0x0100u
#define HHT_BELOW 0x0200u
#define HHT_TORIGHT 0x0400u
#define HHT_TOLEFT 0x0800u

// Messages
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_INSERTITEMA (HDM_FIRST + 1)
#define HDM_DELETEITEM (HDM_FIRST + 2)
#define HDM_GETITEMA (HDM_FIRST + 3)
#define HDM_SETITEMA (HDM_FIRST + 4)
#define HDM_LAYOUT (HDM_FIRST + 5)
#define HDM_HITTEST (HDM_FIRST + 6)
#define HDM_GETITEMRECT (HDM_FIRST + 7)
#define HDM_SETIMAGELIST (HDM_FIRST + 8)
#define HDM_GETIMAGELIST (HDM_FIRST + 9)
#define HDM_INSERTITEMW (HDM_FIRST + 10)
#define HDM_GETITEMW (HDM_FIRST + 11)
#define HDM_SETITEMW (HDM_FIRST + 12)
#define HDM_ORDERTOINDEX (HDM_FIRST + 15)

// Notifications (NMHEADER)
#define HDN_ITEMCHANGINGA (HDN_FIRST - 0)
#define HDN_ITEMCHANGEDA (HDN_FIRST - 1)
#define HDN_ITEMCLICKA (HDN_FIRST - 2)
#define HDN_ITEMDBLCLICKA (HDN_FIRST - 3)
#define HDN_DIVIDERDBLCLICKA (HDN_FIRST - 5)
#define HDN_BEGINTRACKA (HDN_FIRST - 6)
#define HDN_ENDTRACKA (HDN_FIRST - 7)
#define HDN_TRACKA (HDN_FIRST - 8)
#define HDN_ITEMCHANGINGW (HDN_FIRST - 20)
#define HDN_ITEMCHANGEDW (HDN_FIRST - 21)
#define HDN_ITEMCLICKW (HDN_FIRST - 22)
#define HDN_ITEMDBLCLICKW (HDN_FIRST - 23)
#define HDN_DIVIDERDBLCLICKW (HDN_FIRST - 25)
#define HDN_BEGINTRACKW (HDN_FIRST - 26)
#define HDN_ENDTRACKW (HDN_FIRST - 27)
#define HDN_TRACKW (HDN_FIRST - 28)

// hdr must stay first, because a WM_NOTIFY handler reads the lParam as an NMHDR pointer and casts
// it to this type only after checking the code.
struct NMHEADERW {
  NMHDR hdr;
  int iItem;
  int iButton;
  HDITEMW* pitem;
};
struct NMHEADERA {
  NMHDR hdr;
  int iItem;
  int iButton;
  HDITEMA* pitem;
};
using LPNMHEADERW = NMHEADERW*;
static_assert(sizeof(NMHEADERW) == 40 && offsetof(NMHEADERW, iItem) == 24 && offsetof(NMHEADERW, iButton) == 28 &&
              offsetof(NMHEADERW, pitem) == 32);
static_assert(sizeof(NMHEADERA) == 40);
