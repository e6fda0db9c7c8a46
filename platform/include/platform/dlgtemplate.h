// Dialog templates as they lie in memory (RT_DIALOG resources and the
// templates callers build or copy for DialogBoxIndirectParam). The fixed
// headers are followed by variable parts, each 16-bit aligned:
//
//   DLGTEMPLATE       style, ex-style, item count, x, y, cx, cy; then the
//                     menu, the class, the title; with DS_SETFONT a 16-bit
//                     point size and the face name.
//   DLGITEMTEMPLATE   (each 32-bit aligned) style, ex-style, x, y, cx, cy,
//                     16-bit id; then the class, the title, a 16-bit count of
//                     creation-data bytes and those bytes.
//
// The extended form starts with the words 1 and 0xFFFF and adds help ids,
// 32-bit item ids and the font's weight, italic flag and character set:
//
//   version 1, 0xFFFF, help id, ex-style, style, item count, x, y, cx, cy,
//   menu, class, title [, points, weight, italic (byte), charset (byte),
//   face]; items: help id, ex-style, style, x, y, cx, cy, id (32 bits),
//   class, title, count, creation data.
//
// A menu, class or title field is 0x0000 (none), 0xFFFF and an ordinal, or
// a terminated UTF-16 text. Predefined classes by ordinal: 0x80 Button,
// 0x81 Edit, 0x82 Static, 0x83 ListBox, 0x84 ScrollBar, 0x85 ComboBox.
// Positions and sizes are in dialog units.
#pragma once

#include "platform/types.h"

#pragma pack(push, 2)
struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
};
struct DLGITEMTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
};
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATE) == 18);
static_assert(sizeof(DLGITEMTEMPLATE) == 18);

using LPDLGTEMPLATEW = DLGTEMPLATE*;
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;
using LPDLGTEMPLATE = DLGTEMPLATE*;
using LPCDLGTEMPLATE = const DLGTEMPLATE*;
using LPDLGITEMTEMPLATEW = DLGITEMTEMPLATE*;
using LPDLGITEMTEMPLATE = DLGITEMTEMPLATE*;
