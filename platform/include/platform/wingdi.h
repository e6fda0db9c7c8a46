// The graphics device interface in user mode: device-independent bitmaps,
// device contexts, palettes, brushes, pens, paths, regions and fonts.
//
// Every GDI object (DC, bitmap, palette, brush, pen, region, font) lives in
// the process-wide handle table of platform/handles.h; CloseHandle does not
// close them, DeleteObject and DeleteDC do. The stock objects exist from the
// start and are never deleted.
//
// Lines and curves outside a path only move the current position; the
// drawing calls of platform/wingdi_raster.h and platform/wingdi_print.h paint
// into bitmaps. Paths, regions and the objects' descriptions behave as the
// system's do.
#pragma once

#include <cstddef>

#include "platform/types.h"

// ---------------------------------------------------------------------------
// Device-independent bitmaps.

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
using PBITMAPINFOHEADER = BITMAPINFOHEADER*;
using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

// A header followed by its colour table (or, for DIB_PAL_COLORS, by WORD
// palette indexes; for BI_BITFIELDS, by the three colour masks).
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
static_assert(sizeof(BITMAPINFO) == 44);
using PBITMAPINFO = BITMAPINFO*;
using LPBITMAPINFO = BITMAPINFO*;

inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_RLE8 = 1;
inline constexpr DWORD BI_RLE4 = 2;
inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr DWORD BI_JPEG = 4;
inline constexpr DWORD BI_PNG = 5;
inline constexpr DWORD DIB_RGB_COLORS = 0;
inline constexpr DWORD DIB_PAL_COLORS = 1;

// What GetObject reports of a bitmap (in-memory layouts, not stored).
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;  // always positive
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};
static_assert(sizeof(BITMAP) == 32 && offsetof(BITMAP, bmBits) == 24);

struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;  // biHeight keeps the sign it was made with
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};
static_assert(sizeof(DIBSECTION) == 104 && offsetof(DIBSECTION, dshSection) == 88);

// Bytes per row of a DIB: rows are padded to 32 bits.
inline constexpr DWORD DibStride(LONG width, WORD bitCount) {
  return static_cast<DWORD>(((static_cast<uint64_t>(width < 0 ? -static_cast<int64_t>(width) : width) * bitCount + 31) / 32) * 4);
}

// ---------------------------------------------------------------------------
// Palettes.

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
static_assert(sizeof(PALETTEENTRY) == 4);

struct LOGPALETTE {
  WORD palVersion;  // 0x300
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
static_assert(sizeof(LOGPALETTE) == 8);

// ---------------------------------------------------------------------------
// Brushes and pens.

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;  // the colour usage for the DIB pattern styles
  ULONG_PTR lbHatch;  // hatch style, or the packed DIB of a pattern
};
static_assert(sizeof(LOGBRUSH) == 16);

inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;
inline constexpr UINT BS_HOLLOW = BS_NULL;
inline constexpr UINT BS_HATCHED = 2;
inline constexpr UINT BS_PATTERN = 3;
inline constexpr UINT BS_DIBPATTERN = 5;
inline constexpr UINT BS_DIBPATTERNPT = 6;

inline constexpr int HS_HORIZONTAL = 0;
inline constexpr int HS_VERTICAL = 1;
inline constexpr int HS_FDIAGONAL = 2;
inline constexpr int HS_BDIAGONAL = 3;
inline constexpr int HS_CROSS = 4;
inline constexpr int HS_DIAGCROSS = 5;

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;  // x is the width
  COLORREF lopnColor;
};
static_assert(sizeof(LOGPEN) == 16);

// GetObject of a pen made by ExtCreatePen fills this with elpNumEntries
// style entries, the first in elpStyleEntry and the others behind it.
struct EXTLOGPEN {
  DWORD elpPenStyle;
  DWORD elpWidth;
  UINT elpBrushStyle;
  COLORREF elpColor;
  ULONG_PTR elpHatch;
  DWORD elpNumEntries;
  DWORD elpStyleEntry[1];
};
static_assert(sizeof(EXTLOGPEN) == 32 && offsetof(EXTLOGPEN, elpStyleEntry) == 28);

inline constexpr DWORD PS_SOLID = 0;
inline constexpr DWORD PS_DASH = 1;
inline constexpr DWORD PS_DOT = 2;
inline constexpr DWORD PS_DASHDOT = 3;
inline constexpr DWORD PS_DASHDOTDOT = 4;
inline constexpr DWORD PS_NULL = 5;
inline constexpr DWORD PS_INSIDEFRAME = 6;
inline constexpr DWORD PS_USERSTYLE = 7;
inline constexpr DWORD PS_ALTERNATE = 8;
inline constexpr DWORD PS_STYLE_MASK = 0x0000000F;
inline constexpr DWORD PS_ENDCAP_ROUND = 0x00000000;
inline constexpr DWORD PS_ENDCAP_SQUARE = 0x00000100;
inline constexpr DWORD PS_ENDCAP_FLAT = 0x00000200;
inline constexpr DWORD PS_ENDCAP_MASK = 0x00000F00;
inline constexpr DWORD PS_JOIN_ROUND = 0x00000000;
inline constexpr DWORD PS_JOIN_BEVEL = 0x00001000;
inline constexpr DWORD PS_JOIN_MITER = 0x00002000;
inline constexpr DWORD PS_JOIN_MASK = 0x0000F000;
inline constexpr DWORD PS_COSMETIC = 0x00000000;
inline constexpr DWORD PS_GEOMETRIC = 0x00010000;
inline constexpr DWORD PS_TYPE_MASK = 0x000F0000;

// ---------------------------------------------------------------------------
// Regions.

struct RGNDATAHEADER {
  DWORD dwSize;  // 32
  DWORD iType;   // RDH_RECTANGLES
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
};
static_assert(sizeof(RGNDATAHEADER) == 32);

struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];  // nCount rectangles
};
using LPRGNDATA = RGNDATA*;

inline constexpr DWORD RDH_RECTANGLES = 1;

// Region kinds answered by GetRgnBox, OffsetRgn and SelectObject.
inline constexpr int ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

// Fill modes.
inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;

// A 2-D transform of logical points: x' = x * eM11 + y * eM21 + eDx,
// y' = x * eM12 + y * eM22 + eDy (a DC's world transform; ExtCreateRegion
// accepts the identity only).
struct XFORM {
  FLOAT eM11;
  FLOAT eM12;
  FLOAT eM21;
  FLOAT eM22;
  FLOAT eDx;
  FLOAT eDy;
};

// Point types of GetPath.
inline constexpr BYTE PT_CLOSEFIGURE = 0x01;
inline constexpr BYTE PT_LINETO = 0x02;
inline constexpr BYTE PT_BEZIERTO = 0x04;
inline constexpr BYTE PT_MOVETO = 0x06;

// ---------------------------------------------------------------------------
// Fonts.

#define LF_FACESIZE 32

struct LOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTW) == 92);

struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTA) == 60);

#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_SEMIBOLD 600
#define FW_BOLD 700

// ---------------------------------------------------------------------------
// Object types and stock objects.

inline constexpr DWORD OBJ_PEN = 1;
inline constexpr DWORD OBJ_BRUSH = 2;
inline constexpr DWORD OBJ_DC = 3;
inline constexpr DWORD OBJ_PAL = 5;
inline constexpr DWORD OBJ_FONT = 6;
inline constexpr DWORD OBJ_BITMAP = 7;
inline constexpr DWORD OBJ_REGION = 8;
inline constexpr DWORD OBJ_MEMDC = 10;
inline constexpr DWORD OBJ_EXTPEN = 11;

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_PALETTE = 15;
// "MS Shell Dlg" of 8 points at the screen's dpi ("ScreenDpi"): one stock
// font for each dpi the screen has had.
inline constexpr int DEFAULT_GUI_FONT = 17;

#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(-1)))
#define GDI_ERROR 0xFFFFFFFFu

// SetLayout: right to left (x mirrored), and bitmaps kept as they are.
#define LAYOUT_RTL 0x00000001u
#define LAYOUT_BITMAPORIENTATIONPRESERVED 0x00000008u
DWORD SetLayout(HDC hdc, DWORD l);
DWORD GetLayout(HDC hdc);
#define CLR_INVALID 0xFFFFFFFFu

// ---------------------------------------------------------------------------
// Global memory blocks.

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A block of dwBytes (moveable blocks are fixed here: the handle is the
// memory). A block larger than the "GlobalBlockLimit" setting (bytes, default
// 48 MB) is refused with ERROR_NOT_ENOUGH_MEMORY, as on a smaller machine.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// Null on success; the block itself (and ERROR_INVALID_HANDLE) when it is not
// a block of GlobalAlloc.
HGLOBAL GlobalFree(HGLOBAL hMem);
LPVOID GlobalLock(HGLOBAL hMem);
BOOL GlobalUnlock(HGLOBAL hMem);
// The block whose memory GlobalLock answered pMem; null (ERROR_INVALID_HANDLE)
// for memory that is not the start of a block of GlobalAlloc.
HGLOBAL GlobalHandle(LPCVOID pMem);
SIZE_T GlobalSize(HGLOBAL hMem);

namespace zv::gdi {
inline constexpr const char* kGlobalBlockLimitSetting = "GlobalBlockLimit";
inline constexpr int64_t kDefaultGlobalBlockLimit = 48 * 1024 * 1024;
// The largest block GlobalAlloc hands out now.
SIZE_T GlobalBlockLimit();
// Device bitmaps (CreateBitmap, CreateCompatibleBitmap) whose bits would pass the
// "DeviceBitmapLimit" setting (bytes, default 2 GiB) are refused with
// ERROR_NOT_ENOUGH_MEMORY, as on a machine with less memory.
inline constexpr const char* kDeviceBitmapLimitSetting = "DeviceBitmapLimit";
inline constexpr int64_t kDefaultDeviceBitmapLimit = int64_t{1} << 31;
uint64_t DeviceBitmapLimit();
}  // namespace zv::gdi

// ---------------------------------------------------------------------------
// Device contexts and objects.

// A memory DC compatible with the screen (hdc null) or with hdc. It starts
// with the stock objects and a 1 x 1 monochrome bitmap selected.
HDC CreateCompatibleDC(HDC hdc);
// Deletes a DC made by CreateCompatibleDC; the objects selected into it are
// released (not deleted). Screen DCs are given back with ReleaseDC.
BOOL DeleteDC(HDC hdc);
// Selects a bitmap, brush, pen, font or region (a copy, as the clip region)
// and answers the object it replaced (for a region, its kind). A bitmap goes
// only into a memory DC and only into one DC at a time. Palettes are selected
// with SelectPalette. Null (HGDI_ERROR for regions) on failure.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
// Deletes a pen, brush, font, bitmap, region or palette. A bitmap selected
// into a DC, a DC and the stock objects are refused (the stock objects with
// TRUE, as the system does).
BOOL DeleteObject(HGDIOBJ ho);
// Copies the object's description (LOGPEN/EXTLOGPEN, LOGBRUSH, LOGFONTW/A,
// BITMAP/DIBSECTION, the palette's WORD entry count); with a null buffer
// answers the size needed. 0 on failure.
int GetObjectW(HANDLE h, int c, LPVOID pv);
int GetObjectA(HANDLE h, int c, LPVOID pv);
#define GetObject GetObjectW
DWORD GetObjectType(HGDIOBJ h);
HGDIOBJ GetStockObject(int i);

// ---------------------------------------------------------------------------
// Bitmaps and palettes.

// A DIB section of 1, 4, 8, 16, 24 or 32 bits per pixel (BI_RGB, or
// BI_BITFIELDS for 16 and 32), top-down when biHeight < 0. DIB_PAL_COLORS
// takes the colour table as indexes into the palette selected into hdc. The
// zero-filled bits are returned through ppvBits. File mappings (hSection) are
// not supported.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                         DWORD offset);
// Copies colour table entries of the DIB section selected into hdc.
UINT GetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, RGBQUAD* prgbq);
// Replaces colour table entries of the DIB section selected into hdc; the
// number of entries set (0 without a table or past its end).
UINT SetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, const RGBQUAD* prgbq);

// 1 to 1024 entries, version 0x300.
HPALETTE CreatePalette(const LOGPALETTE* plpal);
// Answers the palette it replaced.
HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
// The number of entries of the selected palette; GDI_ERROR without a DC.
UINT RealizePalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, PALETTEENTRY* pPalEntries);

// ---------------------------------------------------------------------------
// Brushes and pens.

// BS_SOLID, BS_NULL, BS_HATCHED (HS_*), BS_PATTERN (an HBITMAP),
// BS_DIBPATTERN (a GlobalAlloc block) and BS_DIBPATTERNPT (a packed DIB) with
// its colour usage in lbColor. Pattern bits are copied.
HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush);
HBRUSH CreateSolidBrush(COLORREF color);
// A pattern brush from a packed DIB (header, colour table, bits).
HBRUSH CreateDIBPatternBrushPt(const void* lpPackedDIB, UINT iUsage);
// Resets the origin of a brush (and the mapping of a palette) for its next
// selection. FALSE for other objects.
BOOL UnrealizeObject(HGDIOBJ h);

HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
// Cosmetic pens: width 1 and a solid brush. Geometric pens: any width, any
// brush CreateBrushIndirect takes, the end caps and joins. PS_USERSTYLE
// takes 1 to 16 style entries, not all zero; other styles take none. Bits
// outside the style, cap, join and type fields are refused.
HPEN ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle, const DWORD* pstyle);

// ---------------------------------------------------------------------------
// Paths, positions and fill modes.

BOOL MoveToEx(HDC hdc, int x, int y, POINT* lppt);
BOOL GetCurrentPositionEx(HDC hdc, POINT* lppt);
BOOL LineTo(HDC hdc, int x, int y);
BOOL PolylineTo(HDC hdc, const POINT* apt, DWORD cpt);
// cpt must be a multiple of 3.
BOOL PolyBezierTo(HDC hdc, const POINT* apt, DWORD cpt);
// An elliptic arc in the bounding box, counter-clockwise from the radial of
// the start point to the radial of the end point (a whole ellipse when they
// coincide). In a path it starts a new figure.
BOOL Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
BOOL BeginPath(HDC hdc);
BOOL CloseFigure(HDC hdc);
// Closes the path bracket; Bézier curves and arcs are flattened to lines then
// (within half a device unit before rounding to whole units).
BOOL EndPath(HDC hdc);
BOOL AbortPath(HDC hdc);
// The points and types of the closed path; with cpt 0 the count.
int GetPath(HDC hdc, POINT* apt, BYTE* aj, int cpt);
// Turns the curves of the closed path into lines (as EndPath already does
// here); FALSE without a closed path.
BOOL FlattenPath(HDC hdc);
// The region of the closed path in the DC's fill mode; the path is used up.
HRGN PathToRegion(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
// GM_COMPATIBLE (the default) or GM_ADVANCED. SetGraphicsMode answers the
// old mode, 0 for another value and for GM_COMPATIBLE while the DC's world
// transform is not the identity (reset it first).
inline constexpr int GM_COMPATIBLE = 1;
inline constexpr int GM_ADVANCED = 2;
int SetGraphicsMode(HDC hdc, int mode);
int GetGraphicsMode(HDC hdc);

// World transforms. A DC's world transform maps logical points to device
// pixels before anything is drawn: lines, polylines, polygons, rectangles,
// ellipses, rounded rectangles, FillRect, PatBlt, SetPixel/GetPixel, text,
// BitBlt, StretchBlt and PlgBlt destinations, LPtoDP. A turned rectangle,
// fill or ellipse becomes a polygon; a turned block transfer maps each
// destination pixel back into the source; turned text is laid out
// unturned and put down turned. Pens are as wide as the transform makes
// their width in logical units (a width of 0 and cosmetic pens stay one
// pixel wide); a turned rectangle's or ellipse's pen ring lies inside its
// box. Paths, clip regions,
// DrawEdge and printer DCs take no transform. Setting and changing the
// transform needs GM_ADVANCED; a transform that cannot be inverted is
// refused (ERROR_INVALID_PARAMETER). The identity draws exactly as a DC
// without a transform.
inline constexpr DWORD MWT_IDENTITY = 1;
inline constexpr DWORD MWT_LEFTMULTIPLY = 2;   // xform applied before the DC's transform
inline constexpr DWORD MWT_RIGHTMULTIPLY = 3;  // xform applied after it
BOOL SetWorldTransform(HDC hdc, const XFORM* lpxf);
BOOL GetWorldTransform(HDC hdc, XFORM* lpxf);
BOOL ModifyWorldTransform(HDC hdc, const XFORM* lpxf, DWORD mode);
// lpxfResult := the transform that applies lpxf1, then lpxf2.
BOOL CombineTransform(XFORM* lpxfResult, const XFORM* lpxf1, const XFORM* lpxf2);
// The brush origin: the device point where the cells of pattern and hatch
// brushes start. SetBrushOrgEx answers the old origin in lppt (if given).
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* lppt);
BOOL GetBrushOrgEx(HDC hdc, POINT* lppt);

// ---------------------------------------------------------------------------
// Regions.

HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
HRGN CreateRectRgnIndirect(const RECT* lprect);
// The union of the data's rectangles. The transform must be null or the
// identity; nCount is the byte size of the data.
HRGN ExtCreateRegion(const XFORM* lpx, DWORD nCount, const RGNDATA* lpData);
// With a null buffer the size needed; with a buffer at least that large the
// region's rectangles (in bands, top to bottom, left to right) and the size
// written; a smaller buffer 0 (ERROR_INSUFFICIENT_BUFFER).
DWORD GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData);
int GetRgnBox(HRGN hrgn, LPRECT lprc);
int OffsetRgn(HRGN hrgn, int x, int y);
BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2);
BOOL PtInRegion(HRGN hrgn, int x, int y);
// Whether any part of the rectangle (logical coordinates) lies in the DC's
// visible area: for a paint DC, the update region the window shows.
BOOL RectVisible(HDC hdc, const RECT* lpRect);
// Takes the rectangle out of the DC's clip region; a DC without one starts
// from its whole surface (the selected bitmap). The new clip's kind, ERROR
// (0) for an unknown DC.
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);

// ---------------------------------------------------------------------------
// Fonts. A font is matched to the fixed installed set when it is first used
// (see "Text" below); these calls keep the description.

HFONT CreateFontIndirectW(const LOGFONTW* lplf);
HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName);
// The face name is converted from the ANSI code page.
HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName);

namespace zv::gdi {
// Number of GDI objects (DCs included, stock objects not) alive now, for
// leak checks in tests.
size_t ObjectCount();
}  // namespace zv::gdi

#include "platform/wingdi_text.h"
#include "platform/wingdi_raster.h"
