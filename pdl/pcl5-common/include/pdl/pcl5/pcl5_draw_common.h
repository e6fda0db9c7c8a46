// What the drawing entries of both PCL5 emitters share: raster-operation
// tests, the values of the line and fill commands they give, the drawing of
// a path through the renderer under its clip, and the edge and 16-bit
// conversions of coordinates.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdio>

#include "framework/drawing_objects_api.h"
#include "framework/pdl_module_api.h"
#include "platform/types.h"

namespace pcl5draw {

constexpr BYTE Rop3(DWORD dwRop) { return static_cast<BYTE>(dwRop >> 16); }
// A ROP3 reads the pattern when its two nibbles differ.
constexpr bool UsesPattern(DWORD dwRop) { return ((Rop3(dwRop) >> 4) & 0xF) != (Rop3(dwRop) & 0xF); }

inline constexpr BYTE kRopDestination = 0xAA;
inline constexpr DWORD kTransparentSource = 1;
inline constexpr DWORD kWindingFill = 1;
inline constexpr DWORD kLineToCap = 0x200;
inline constexpr DWORD kLineToJoin = 0x2000;
inline constexpr FLOAT kLineToMiter = 5.0f;
inline constexpr BYTE kSolidLineType = 9;
inline constexpr DWORD kNullPenStyle = 5;
inline constexpr COLORREF kWhite = 0xFFFFFF;
inline constexpr UINT kStyleSolid = 0;
inline constexpr BYTE kRopFillRect = 252;
inline constexpr char kDibFailed[] = " *** CreateDIBSection() failed!\n";

// The scope name of an entry under the module's class name.
struct EntryName {
  EntryName(const char* pszClass, const char* pszEntry) {
    std::snprintf(sz, sizeof sz, "%s::%s()", pszClass, pszEntry);
  }
  char sz[96];
};

// A path the printer cannot draw under its clip, drawn by the renderer: the
// clip's rectangles built around draw(), pixel placement 0 (the renderer's).
template <class Writer, class Draw>
INT DrawByRender(CApiRender* render, Writer& w, CApiObjRegion* clip, CApiObjBitmap* target, Draw draw) {
  render->BuildClipRects(clip, target);
  w.SetPixelPlacement(0);
  const INT r = draw();
  render->FreeClipRects();
  return r;
}

// The inclusive far edge a + n - 1, held within the 32-bit range.
inline LONG EdgeOf(LONG a, LONG n) {
  const long long v = static_cast<long long>(a) + n - 1;
  return static_cast<LONG>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// A 32-bit value taken as its low 16 bits, sign-extended.
inline INT Low16(LONG v) { return static_cast<SHORT>(static_cast<WORD>(v & 0xFFFF)); }

}  // namespace pcl5draw
