// The drawing events a print job hands to its feature sets, its PDL module
// and its render module: one block per kind of drawing call.
//
// The blocks hold 8-byte pointers to the job's drawing objects (not owned)
// and have the sizes and member offsets of the natural 64-bit layout. The
// page buffer stores them at 4-byte boundaries, so they are declared with
// 4-byte alignment and the gaps of the natural layout as explicit padding
// members (always 0).
#pragma once

#include <cstddef>

#include "framework/drawing_objects_api.h"
#include "platform/types.h"

#pragma pack(push, 4)

struct TextOutEvent {
  CApiObjBitmap* pTarget;
  CApiObjFont* pFont;
  CApiObjRegion* pClip;
  CApiObjBrush* pForeBrush;
  CApiObjBrush* pBackBrush;
  RECT rcBounds;
  const WCHAR* pText;
  DWORD dwTextLength;
  DWORD dwPad1;
  POINT* pPositions;  // one a glyph: its origin on the baseline
  DWORD dwGlyphCount;
  DWORD dwPad2;
  void* pReserved[2];  // the first: advances
  RECT* prcOpaque;     // or null
  DWORD dwTextAlign;   // TA_BASELINE with left alignment (24)
  DWORD dwForeMix;
  DWORD dwBackMix;
  DWORD dwPad3;
  WORD* pGlyphIndexes;  // TrueType glyph indexes, or null
  BYTE* pGlyphMetrics;  // 20-byte entries, or null
};

struct FillRectEvent {
  CApiObjBitmap* pTarget;
  CApiObjBrush* pBrush;
  CApiObjRegion* pClip;
  RECT rcBounds;
  RECT* pRects;
  DWORD dwRectCount;
  DWORD dwPad1;
};

struct StretchBltEvent {
  CApiObjBitmap* pSource;
  CApiObjBitmap* pTarget;
  CApiObjBitmap* pMask;  // or null
  CApiObjBrush* pBrush;  // StretchBlt with a raster operation only
  CApiObjRegion* pClip;
  LONG lSrcLeft;
  LONG lSrcTop;
  LONG lSrcWidth;
  LONG lSrcHeight;
  LONG lDstLeft;
  LONG lDstTop;
  LONG lDstWidth;
  LONG lDstHeight;
  POINT ptMask;
  POINT ptHalftoneOrigin;
  DWORD dwStretchMode;
  DWORD dwForeRop;
  DWORD dwBackRop;
  DWORD dwReserved;
  void* pColorAdjustment;  // 24 bytes, or null
  DWORD dwFlags;           // of a BitBlt record, else 0
  DWORD dwPad1;
};

struct BitBltEvent {
  CApiObjBitmap* pTarget;
  CApiObjBitmap* pSource;  // or null
  CApiObjBitmap* pMask;    // or null
  CApiObjBrush* pBrush;    // or null
  CApiObjRegion* pClip;
  LONG lDstLeft;
  LONG lDstTop;
  LONG lDstWidth;
  LONG lDstHeight;
  POINT ptSource;
  POINT ptMask;
  DWORD dwForeRop;
  DWORD dwBackRop;
  DWORD dwFlags;
  DWORD dwPad1;
};

struct PatBltEvent {
  CApiObjBitmap* pTarget;
  CApiObjRegion* pClip;
  CApiObjBrush* pBrush;
  RECT rcBounds;
  DWORD dwForeMix;
  DWORD dwBackMix;
};

struct LineToEvent {
  CApiObjBitmap* pTarget;
  CApiObjRegion* pClip;
  CApiObjBrush* pBrush;
  RECT rcBounds;
  DWORD dwPointCount;  // 2
  DWORD dwPad1;
  POINT* pPoints;  // the two points below
  DWORD dwMix;
  POINT ptStart;
  POINT ptEnd;
  DWORD dwPad2;
};

struct FillPathEvent {
  CApiObjBitmap* pTarget;
  CApiObjBrush* pBrush;
  CApiObjRegion* pClip;
  CApiObjPath* pPath;
  RECT rcBounds;
  DWORD dwForeMix;
  DWORD dwBackMix;
  DWORD dwFillOptions;
  DWORD dwPad1;
};

struct StrokePathEvent {
  CApiObjBitmap* pTarget;
  CApiObjRegion* pClip;
  CApiObjPath* pPath;
  CApiObjPen* pPen;
  RECT rcBounds;
  FLOAT fMiterLimit;
  DWORD dwForeMix;
  DWORD dwBackMix;
  DWORD dwPathOptions;
};

struct StrokeAndFillPathEvent {
  CApiObjBitmap* pTarget;
  CApiObjBrush* pFillBrush;
  CApiObjRegion* pClip;
  CApiObjPath* pPath;
  CApiObjPen* pPen;
  RECT rcBounds;
  FLOAT fMiterLimit;
  DWORD dwForeMix;
  DWORD dwBackMix;
  DWORD dwFillOptions;
};

#pragma pack(pop)

// The scan lines a band renderer hands over are laid out as a fill.
using ScanLinesEvent = FillPathEvent;

// The font-download event the job hands to its feature sets and its PDL
// module (never stored in the page buffer, so in its natural layout): the
// font, and a Type 1 font file in segment form when the application gave
// one.
struct FontDownloadEvent {
  CApiObjFont* pFont;
  DWORD cbFile;
  const BYTE* pFile;  // null when cbFile is 0
};
static_assert(sizeof(FontDownloadEvent) == 24 && offsetof(FontDownloadEvent, cbFile) == 8 &&
              offsetof(FontDownloadEvent, pFile) == 16);

#define ZV_EVENT_LAYOUT(T, size) static_assert(sizeof(T) == (size) && alignof(T) == 4, #T " layout")
ZV_EVENT_LAYOUT(TextOutEvent, 144);
ZV_EVENT_LAYOUT(FillRectEvent, 56);
ZV_EVENT_LAYOUT(StretchBltEvent, 120);
ZV_EVENT_LAYOUT(BitBltEvent, 88);
ZV_EVENT_LAYOUT(PatBltEvent, 48);
ZV_EVENT_LAYOUT(LineToEvent, 80);
ZV_EVENT_LAYOUT(FillPathEvent, 64);
ZV_EVENT_LAYOUT(StrokePathEvent, 64);
ZV_EVENT_LAYOUT(StrokeAndFillPathEvent, 72);
#undef ZV_EVENT_LAYOUT

static_assert(offsetof(TextOutEvent, rcBounds) == 40 && offsetof(TextOutEvent, pText) == 56 &&
              offsetof(TextOutEvent, dwTextLength) == 64 && offsetof(TextOutEvent, pPositions) == 72 &&
              offsetof(TextOutEvent, dwGlyphCount) == 80 && offsetof(TextOutEvent, pReserved) == 88 &&
              offsetof(TextOutEvent, prcOpaque) == 104 && offsetof(TextOutEvent, dwTextAlign) == 112 &&
              offsetof(TextOutEvent, dwBackMix) == 120 && offsetof(TextOutEvent, pGlyphIndexes) == 128 &&
              offsetof(TextOutEvent, pGlyphMetrics) == 136);
static_assert(offsetof(FillRectEvent, rcBounds) == 24 && offsetof(FillRectEvent, pRects) == 40 &&
              offsetof(FillRectEvent, dwRectCount) == 48);
static_assert(offsetof(StretchBltEvent, pClip) == 32 && offsetof(StretchBltEvent, lSrcLeft) == 40 &&
              offsetof(StretchBltEvent, lDstLeft) == 56 && offsetof(StretchBltEvent, ptMask) == 72 &&
              offsetof(StretchBltEvent, ptHalftoneOrigin) == 80 && offsetof(StretchBltEvent, dwStretchMode) == 88 &&
              offsetof(StretchBltEvent, dwReserved) == 100 && offsetof(StretchBltEvent, pColorAdjustment) == 104 &&
              offsetof(StretchBltEvent, dwFlags) == 112);
static_assert(offsetof(BitBltEvent, lDstLeft) == 40 && offsetof(BitBltEvent, ptSource) == 56 &&
              offsetof(BitBltEvent, ptMask) == 64 && offsetof(BitBltEvent, dwForeRop) == 72 &&
              offsetof(BitBltEvent, dwFlags) == 80);
static_assert(offsetof(PatBltEvent, rcBounds) == 24 && offsetof(PatBltEvent, dwForeMix) == 40);
static_assert(offsetof(LineToEvent, rcBounds) == 24 && offsetof(LineToEvent, dwPointCount) == 40 &&
              offsetof(LineToEvent, pPoints) == 48 && offsetof(LineToEvent, dwMix) == 56 &&
              offsetof(LineToEvent, ptStart) == 60 && offsetof(LineToEvent, ptEnd) == 68);
static_assert(offsetof(FillPathEvent, pPath) == 24 && offsetof(FillPathEvent, rcBounds) == 32 &&
              offsetof(FillPathEvent, dwForeMix) == 48 && offsetof(FillPathEvent, dwFillOptions) == 56);
static_assert(offsetof(StrokePathEvent, pPen) == 24 && offsetof(StrokePathEvent, rcBounds) == 32 &&
              offsetof(StrokePathEvent, fMiterLimit) == 48 && offsetof(StrokePathEvent, dwPathOptions) == 60);
static_assert(offsetof(StrokeAndFillPathEvent, pPen) == 32 && offsetof(StrokeAndFillPathEvent, rcBounds) == 40 &&
              offsetof(StrokeAndFillPathEvent, fMiterLimit) == 56 &&
              offsetof(StrokeAndFillPathEvent, dwFillOptions) == 68);

// The block of the pass-through event: this 24-byte header, then cbData
// bytes of data.
struct PassThroughBlock {
  DWORD dwFlags;     // bit 5: the data begin with a 16-bit length (not sent)
  DWORD dwType;
  DWORD dwReserved;  // 0
  DWORD cbTotal;     // size of the whole data set
  DWORD cbData;      // bytes of data in this block
  DWORD dwOffset;    // bytes of the data set handed over in earlier blocks
};
inline constexpr DWORD kPassThroughBlockLengthPrefix = 1u << 5;
inline constexpr size_t kPassThroughBlockHead = 24;
static_assert(sizeof(PassThroughBlock) == kPassThroughBlockHead && offsetof(PassThroughBlock, dwFlags) == 0 &&
              offsetof(PassThroughBlock, cbData) == 16);
