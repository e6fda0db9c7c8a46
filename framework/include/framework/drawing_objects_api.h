// The drawing objects of a print job as the core, the feature sets, the PDL
// modules and the render module see them: bitmaps, brushes, fonts, glyphs,
// paths, pens, regions and TrueType fonts.
//
// The objects are made by the core and called by modules built separately,
// by their position in the table of virtual operations, so the order of each
// interface below is a contract: never insert, remove, reorder or overload
// an entry. (Itanium C++ ABI: the virtual destructor takes two entries, so
// the operation after it sits at entry 2.)
#pragma once

#include <cstddef>

#include "platform/types.h"
#include "platform/wingdi.h"

class CApiPrintJob;
class CApiFontManager;
class CApiObjBitmap;
class CApiObjBrush;
class CApiObjTtf;

// One horizontal span of a scan line: pixels x to x + length - 1. Further
// spans of the same line hang on `next`.
struct SpanEntry {
  INT x;
  INT length;  // 0: no span
  SpanEntry* next;
};
static_assert(sizeof(SpanEntry) == 16 && offsetof(SpanEntry, next) == 8);

// The glyph information block of a glyph record: nine 32-bit words.
#pragma pack(push, 1)
struct GlyphHeader {
  DWORD dwFontId;
  DWORD hGlyph;
  LONG lOriginX;  // of the glyph bitmap, from the character origin
  LONG lOriginY;
  DWORD dwWidth;   // pixels
  DWORD dwHeight;  // rows
  DWORD dwBitsSize;
  DWORD dwOutlineOffset;  // in the record; 0 = none
  DWORD dwOutlineSize;
};
#pragma pack(pop)
static_assert(sizeof(GlyphHeader) == 36 && offsetof(GlyphHeader, dwOutlineSize) == 32);

// What a font record says of a font (kept by the font object, written by
// the record handlers).
struct FontDescription {
  DWORD dwFontId;
  DWORD dwDeviceFace;  // face index of a device font, else 0
  XFORM xform;         // font to device
  LONG lUnitsPerEm;
  LONG lAverageWidth;
  LONG lHeight;  // passed to CreateFont; 0 = not computed yet
  LONG lWidth;
  DWORD dwReserved;
  FLOAT fPointSize;
  LONG lEscapement;   // tenths of a degree
  LONG lOrientation;  // tenths of a degree
  LONG lWeight;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  DWORD dwTtfId;  // 0 = no TrueType font object
  LPWSTR pszFaceName;
  LPWSTR pszFamilyName;
  LPWSTR pszStyleName;
  LPWSTR pszUniqueName;
  DWORD dwFlags;
};

// The transform a region is moved with once: a scale (flag bit 0) and then
// an offset.
#pragma pack(push, 1)
struct RegionTransform {
  DWORD dwFlags;
  FLOAT fScale;
  DWORD dwReserved1;
  DWORD dwReserved2;
  LONG lOffsetX;
  LONG lOffsetY;
};
#pragma pack(pop)
static_assert(sizeof(RegionTransform) == 24 && offsetof(RegionTransform, lOffsetX) == 16);

class CApiObjBitmap {
 public:
  CApiObjBitmap(const CApiObjBitmap&) = delete;
  CApiObjBitmap& operator=(const CApiObjBitmap&) = delete;
  /*  0 */ virtual ~CApiObjBitmap() = default;
  /*  1 */ virtual HBITMAP GetBitmapHandle() = 0;
  /*  2 */ virtual bool IsValid() = 0;
  /*  3 */ virtual DWORD GetStride() = 0;
  /*  4 */ virtual HPALETTE GetPalette() = 0;
  // The DIB section's handle, the marker 1 for plain memory, or null.
  /*  5 */ virtual HANDLE CreateDIB(HDC hdc) = 0;
  // The header with the colour table right behind it.
  /*  6 */ virtual BITMAPINFOHEADER* GetBitmapInfo() = 0;
  /*  7 */ virtual RGBQUAD* GetColorTable() = 0;
  /*  8 */ virtual void* GetBits() = 0;
  /*  9 */ virtual DWORD GetColorUsage() = 0;
  /* 10 */ virtual DWORD GetReserved() = 0;
  /* 11 */ virtual void SetColorUsage(DWORD dwUsage) = 0;
  /* 12 */ virtual bool SetBits(const void* pData, DWORD cbData, DWORD dwOffset) = 0;
  /* 13 */ virtual bool ResetFormat(LONG lWidth, LONG lHeight, WORD wBitCount, WORD wPlanes) = 0;
  /* 14 */ virtual bool SelectPaletteInto(HDC hdc) = 0;
  /* 15 */ virtual HBITMAP SelectInto(HDC hdc) = 0;
  /* 16 */ virtual CApiObjBitmap* CopyFormat(CApiObjBitmap* pOther) = 0;
  /* 17 */ virtual bool IsPageSurface() = 0;
  /* 18 */ virtual bool SetJPEGBits(const void* pData, DWORD cbData, DWORD dwOffset) = 0;
  /* 19 */ virtual bool SetTrueColorFormat() = 0;

 protected:
  CApiObjBitmap() = default;
};

class CApiObjBrush {
 public:
  CApiObjBrush(const CApiObjBrush&) = delete;
  CApiObjBrush& operator=(const CApiObjBrush&) = delete;
  /*  0 */ virtual ~CApiObjBrush() = default;
  /*  1 */ virtual HBRUSH GetHandle() = 0;
  /*  2 */ virtual LOGBRUSH* GetLogBrush() = 0;
  /*  3 */ virtual void SetForeColor(COLORREF color) = 0;
  /*  4 */ virtual void SetBackColor(COLORREF color) = 0;
  /*  5 */ virtual COLORREF GetForeColor() = 0;
  /*  6 */ virtual COLORREF GetBackColor() = 0;
  /*  7 */ virtual bool IsRealized() = 0;
  /*  8 */ virtual bool HasExactColor() = 0;
  /*  9 */ virtual bool IsHatched() = 0;
  /* 10 */ virtual bool IsSolid() = 0;
  /* 11 */ virtual bool HasPatternKey() = 0;
  /* 12 */ virtual bool IsScaledPattern() = 0;
  /* 13 */ virtual void SetPatternSize(LONG lWidth, LONG lHeight) = 0;
  /* 14 */ virtual void SetTarget(CApiObjBitmap* pTarget) = 0;
  /* 15 */ virtual CApiObjBitmap* GetTarget() = 0;
  /* 16 */ virtual void* GetPatternColorTable() = 0;
  /* 17 */ virtual void* GetPatternBits() = 0;
  /* 18 */ virtual void SetOrigin(LONG x, LONG y) = 0;
  /* 19 */ virtual void GetOrigin(POINT* pOrigin) = 0;
  /* 20 */ virtual void SetBandOffset(LONG lOffset) = 0;
  /* 21 */ virtual CApiObjBrush* CopyFrom(CApiObjBrush* pOther) = 0;
  /* 22 */ virtual BITMAPINFOHEADER* GetPatternDIB() = 0;
  /* 23 */ virtual BITMAPINFOHEADER* CreatePatternDIB(LONG lWidth, LONG lHeight, WORD wBitCount, WORD wPlanes,
                                                      DWORD dwUsage) = 0;
  /* 24 */ virtual bool CreateDIBHatchBrush(LONG lSizeX, LONG lSizeY, bool bConvert, LONG lTilesX, LONG lTilesY) = 0;
  /* 25 */ virtual bool CreateSolidPattern(LONG lWidth, LONG lHeight, WORD wPlanes, WORD wBitCount, DWORD dwUsage) = 0;
  /* 26 */ virtual void ScaleAndHalftonePatt(FLOAT fScaleX, FLOAT fScaleY, LONG lTilesX, LONG lTilesY) = 0;
  /* 27 */ virtual void SetRgbColors(bool bRgb) = 0;
  /* 28 */ virtual bool IsHatchPattern() = 0;
  /* 29 */ virtual void SetExactColor(bool bExact) = 0;
  /* 30 */ virtual COLORREF* GetPatternColorRefs() = 0;

 protected:
  CApiObjBrush() = default;
};

class CApiObjFont {
 public:
  CApiObjFont(const CApiObjFont&) = delete;
  CApiObjFont& operator=(const CApiObjFont&) = delete;
  /* 0 */ virtual ~CApiObjFont() = default;
  /* 1 */ virtual HFONT GetHandle() = 0;
  /* 2 */ virtual FontDescription* GetFontInfo() = 0;
  /* 3 */ virtual DWORD GetIndex() = 0;
  /* 4 */ virtual void SetIndex(DWORD dwIndex) = 0;
  // nTurnKind: the page orientation (1 portrait, 2 landscape).
  /* 5 */ virtual void CalculateXForm(LONG lDpi, FLOAT fScale, bool bTurn, INT nTurnKind) = 0;
  /* 6 */ virtual CApiFontManager* GetFontManager() = 0;
  /* 7 */ virtual CApiObjTtf* GetTtfObject() = 0;

 protected:
  CApiObjFont() = default;
};

class CApiObjGlyph {
 public:
  CApiObjGlyph(const CApiObjGlyph&) = delete;
  CApiObjGlyph& operator=(const CApiObjGlyph&) = delete;
  /* 0 */ virtual ~CApiObjGlyph() = default;
  // nTurn: -1, 0 or +1 quarter turn.
  /* 1 */ virtual GlyphHeader* GetGlyphHeader(INT nTurn) = 0;
  /* 2 */ virtual BYTE* GetGlyphBits(INT nTurn) = 0;
  /* 3 */ virtual DWORD GetBitsSize(bool bTurned) = 0;
  /* 4 */ virtual BYTE* GetOutlineData() = 0;
  /* 5 */ virtual DWORD GetOutlineSize() = 0;

 protected:
  CApiObjGlyph() = default;
};

class CApiObjPath {
 public:
  CApiObjPath(const CApiObjPath&) = delete;
  CApiObjPath& operator=(const CApiObjPath&) = delete;
  /*  0 */ virtual ~CApiObjPath() = default;
  /*  1 */ virtual BYTE* GetPathData() = 0;
  /*  2 */ virtual BYTE* GetCurrentRecord() = 0;
  /*  3 */ virtual void PathDataToNonFixed() = 0;
  /*  4 */ virtual bool BuildGdiPath(HDC hdc) = 0;
  /*  5 */ virtual void Scale(FLOAT fFactor) = 0;
  /*  6 */ virtual void Offset(LONG dx, LONG dy) = 0;
  /*  7 */ virtual void Turn(INT nKind) = 0;
  /*  8 */ virtual CApiObjPath* SetBandOffset(LONG lOffset) = 0;
  /*  9 */ virtual bool SetData(DWORD cbSize, DWORD dwCurves, DWORD dwOptions, const void* pData, bool bCopy) = 0;
  /* 10 */ virtual bool ReserveRecord(DWORD cbSize, DWORD dwCurves) = 0;
  /* 11 */ virtual void SetDataPointer(BYTE* pData) = 0;
  /* 12 */ virtual SpanEntry* GetSpans(LONG y) = 0;
  /* 13 */ virtual void SetFillMode(DWORD dwMode) = 0;
  // Bytes of the path data (0 without data), so that callers walking its
  // records stay inside it.
  /* 14 */ virtual DWORD GetDataSize() = 0;

 protected:
  CApiObjPath() = default;
};

class CApiObjPen {
 public:
  CApiObjPen(const CApiObjPen&) = delete;
  CApiObjPen& operator=(const CApiObjPen&) = delete;
  /*  0 */ virtual ~CApiObjPen() = default;
  /*  1 */ virtual void Reset() = 0;
  /*  2 */ virtual HPEN GetHandle() = 0;
  /*  3 */ virtual HPEN GetBlackHandle() = 0;
  /*  4 */ virtual LOGBRUSH* GetLogBrush() = 0;
  /*  5 */ virtual DWORD GetWidth() = 0;
  /*  6 */ virtual DWORD GetStyle() = 0;
  /*  7 */ virtual DWORD GetHatch() = 0;
  /*  8 */ virtual DWORD GetStyleCount() = 0;
  /*  9 */ virtual DWORD* GetStyleArray() = 0;
  /* 10 */ virtual FLOAT* GetStyleArrayFloat() = 0;
  /* 11 */ virtual void SetWidth(DWORD dwWidth) = 0;
  /* 12 */ virtual void SetWidthExact(DWORD dwWidth) = 0;
  /* 13 */ virtual void SetStyle(DWORD dwStyle, DWORD dwUnused) = 0;
  /* 14 */ virtual void ScaleWidth(FLOAT fFactor) = 0;
  /* 15 */ virtual void ScaleStyles(FLOAT fFactor) = 0;
  /* 16 */ virtual DWORD* StylesToInt() = 0;
  /* 17 */ virtual FLOAT* StylesToFloat() = 0;
  /* 18 */ virtual void SetColor(COLORREF color, CApiObjBitmap* pTarget) = 0;
  /* 19 */ virtual COLORREF GetColor() = 0;
  /* 20 */ virtual bool HasExactColor() = 0;
  /* 21 */ virtual void SetStylesFloat(FLOAT fScale, FLOAT* pStyles, DWORD dwCount, bool bCopy) = 0;
  /* 22 */ virtual void SetStylesInt(DWORD* pStyles, DWORD dwCount, bool bCopy) = 0;
  /* 23 */ virtual void SetColorAndTarget(COLORREF color, CApiObjBitmap* pTarget) = 0;
  /* 24 */ virtual void SetJob(CApiPrintJob* pJob) = 0;
  /* 25 */ virtual void SetPenBrush(CApiObjBrush* pBrush, bool bOwned) = 0;
  /* 26 */ virtual CApiObjBrush* FindPenBrush() = 0;
  /* 27 */ virtual bool HasHandle() = 0;

 protected:
  CApiObjPen() = default;
};

class CApiObjRegion {
 public:
  CApiObjRegion(const CApiObjRegion&) = delete;
  CApiObjRegion& operator=(const CApiObjRegion&) = delete;
  /*  0 */ virtual ~CApiObjRegion() = default;
  /*  1 */ virtual HRGN GetHandle() = 0;
  // 0 without data, else the region kind (2 for a single rectangle).
  /*  2 */ virtual INT GetBounds(RECT* pBounds) = 0;
  /*  3 */ virtual void Scale(FLOAT fFactor) = 0;
  /*  4 */ virtual void Offset(LONG dx, LONG dy) = 0;
  /*  5 */ virtual CApiObjRegion* SetBandOffset(LONG lOffset) = 0;
  /*  6 */ virtual bool IsRectangle() = 0;
  /*  7 */ virtual bool IsPath() = 0;
  /*  8 */ virtual RECT* GetRectangle() = 0;
  /*  9 */ virtual RGNDATA* GetRegionData() = 0;
  /* 10 */ virtual BYTE* GetPathRegionData() = 0;
  /* 11 */ virtual DWORD GetRectCount() = 0;
  /* 12 */ virtual void PathDataToNonFixed() = 0;
  /* 13 */ virtual bool BuildGdiPath(HDC hdc) = 0;
  /* 14 */ virtual CApiObjPath* GetPath() = 0;
  /* 15 */ virtual bool SetRects(const RECT* pBounds, DWORD dwCount, const RECT* pRects) = 0;
  /* 16 */ virtual bool SetPath(DWORD cbSize, DWORD dwCurves, DWORD dwOptions, const void* pData) = 0;
  /* 17 */ virtual void ApplyTransform(const RegionTransform* pTransform) = 0;
  /* 18 */ virtual CApiObjRegion* DropHandle() = 0;
  /* 19 */ virtual void Turn(INT nKind) = 0;
  /* 20 */ virtual SpanEntry* GetSpans(LONG y) = 0;
  /* 21 */ virtual bool IsPointIn(LONG x, LONG y) = 0;
  // The region's identity number in the capture stream: the same while the
  // captured clip is the same; negative when it has none.
  /* 22 */ virtual INT GetRegionId() { return -1; }
  // Bytes of the block GetRegionData answers (0 without one), so that
  // callers reading its rectangles stay inside it.
  /* 23 */ virtual DWORD GetRegionDataSize() { return 0; }

 protected:
  CApiObjRegion() = default;
};

class CApiObjTtf {
 public:
  CApiObjTtf(const CApiObjTtf&) = delete;
  CApiObjTtf& operator=(const CApiObjTtf&) = delete;
  /* 0 */ virtual ~CApiObjTtf() = default;
  // Each out parameter may be null.
  /* 1 */ virtual const BYTE* FindTable(DWORD dwTag, DWORD* pcbLength) = 0;
  /* 2 */ virtual const BYTE* GetTableAt(DWORD dwIndex, DWORD* pdwTag, DWORD* pcbLength, DWORD* pdwChecksum) = 0;
  /* 3 */ virtual const BYTE* FindGlyph(DWORD dwGlyphId, DWORD* pcbLength) = 0;
  /* 4 */ virtual DWORD GetVersion() = 0;
  /* 5 */ virtual DWORD GetMaxGlyphSize(const WORD* pGlyphIds, DWORD dwCount) = 0;

 protected:
  CApiObjTtf() = default;
};
