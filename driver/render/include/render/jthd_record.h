// The capture stream: the private records the rendering core writes for
// every document and the user driver reads back.
//
// Records are produced into a buffer of exactly kJtHdBlockSize bytes and
// handed over as byte blocks whose size is the number of bytes used. Every
// record starts with a 12-byte JtHdRecord header at an offset that is a
// multiple of 4 (the writer pads with zero bytes, the reader rounds its
// position up). A header is never split over two blocks; the rest of a record
// may continue at offset 0 of the next block or blocks, without alignment and
// without a header. Pass-through records are never split. All integers are
// little-endian; coordinates are device pixels of the page surface unless a
// field says 28.4 fixed point.
//
// Both ends of the stream are the same build; it leaves the process only
// inside the document buffering file.
#pragma once

#include <cstddef>

#include "platform/types.h"

// --- Blocks --------------------------------------------------------------

inline constexpr DWORD kJtHdBlockSize = 131072;  // 128 KB record buffer
inline constexpr DWORD kJtHdAlign = 4;           // records start at multiples of 4

// --- Header --------------------------------------------------------------

// 'JtHd' as a multi-character constant ('J' in the most significant byte);
// in memory the bytes read "dHtJ".
inline constexpr DWORD kJtHdTag = 0x4A744864;

#pragma pack(push, 1)
struct JtHdRecord {
  DWORD dwTag;      // kJtHdTag
  DWORD dwLength;   // bytes of the whole record: header, fixed part, trailing data
  WORD wType;       // bits 0-7 record type, bits 8/9 per type, bits 10/11 zero
  WORD wReserved;   // written as 0, not read
};
#pragma pack(pop)
static_assert(sizeof(JtHdRecord) == 12);
static_assert(offsetof(JtHdRecord, dwTag) == 0);
static_assert(offsetof(JtHdRecord, dwLength) == 4);
static_assert(offsetof(JtHdRecord, wType) == 8);
static_assert(offsetof(JtHdRecord, wReserved) == 10);

// Type word.
inline constexpr WORD kJtHdTypeMask = 0x00FF;
// Bit-block records (21, 22, 29): the source (0x100) / mask (0x200) bitmap
// was sent for this call only; the replay deletes it after the call.
inline constexpr WORD kJtHdTempSource = 0x0100;
inline constexpr WORD kJtHdTempMask = 0x0200;
// Glyph, TrueType font and TrueType character records carry both bits;
// readers ignore them there.
inline constexpr WORD kJtHdGlyphBits = kJtHdTempSource | kJtHdTempMask;

// Record types (the low byte of the type word). 2, 15-19 and 23 are not
// assigned; readers skip unknown types by their length.
enum JtHdType : BYTE {
  kJtHdStartDoc = 1,
  kJtHdBitmapHeader = 3,
  kJtHdBitmapBits = 4,
  kJtHdFont = 5,
  kJtHdRegion = 6,
  kJtHdBrush = 7,
  kJtHdPalette = 8,  // accepted by readers, never written
  kJtHdPassThrough = 9,
  kJtHdFontDownload = 10,
  kJtHdTaggedData = 11,
  kJtHdGlyph = 12,
  kJtHdTrueTypeFont = 13,
  kJtHdTrueTypeChar = 14,
  kJtHdTextOut = 20,
  kJtHdStretchBlt = 21,
  kJtHdBitBlt = 22,
  kJtHdLineTo = 24,
  kJtHdFillPath = 25,
  kJtHdStrokePath = 26,
  kJtHdStrokeAndFillPath = 27,
  kJtHdPaint = 28,
  kJtHdStretchBltRop = 29,
};

inline constexpr BYTE JtHdRecordType(const JtHdRecord& r) { return static_cast<BYTE>(r.wType & kJtHdTypeMask); }

// --- Object identifiers --------------------------------------------------

// Bitmap ids: -1 is the surface the job draws the page on (never set up by
// a record); 0 is no bitmap; other values name bitmaps set up by types 3/4.
inline constexpr DWORD BITMAP_MAIN = 0xFFFFFFFFu;
inline constexpr DWORD kBitmapIdNone = 0;

// Brush ids: -2 no brush; 0..0xFFFFFF a solid colour (the value itself);
// from 0x1000000 up a brush set up by a type-7 record.
inline constexpr DWORD kBrushIdNone = 0xFFFFFFFEu;
inline constexpr DWORD kBrushIdMaxSolid = 0x00FFFFFFu;
inline constexpr DWORD kBrushIdFirstRealized = 0x01000000u;

// Region ids: 0 no clipping; -1 clip to the record's bounds (bit-block
// records only); other values name a region set up by a type-6 record
// (the clip object's unique value, or a negative number of the writer's own).
inline constexpr DWORD kRegionIdNone = 0;
inline constexpr DWORD kRegionIdBounds = 0xFFFFFFFFu;

// --- Shared pieces -------------------------------------------------------

#pragma pack(push, 1)
// Path data (regions, FillPath, StrokePath, StrokeAndFillPath, glyph
// outlines): subpaths of {flags, point count n, n POINTL in 28.4 fixed}.
struct JtHdSubpath {
  DWORD dwFlags;   // kSubpath...
  DWORD cPoints;   // points that follow
};
#pragma pack(pop)
static_assert(sizeof(JtHdSubpath) == 8);

inline constexpr DWORD kSubpathBezier = 0x04;
inline constexpr DWORD kSubpathBegin = 0x10;
inline constexpr DWORD kSubpathEnd = 0x20;
inline constexpr DWORD kSubpathResetStyle = 0x40;
inline constexpr DWORD kSubpathCloseFigure = 0x80;
inline constexpr DWORD kSubpathLast = 0x100;
// Read only: eight integers (bounding rectangle, start point, end point).
inline constexpr DWORD kSubpathArc = 0x2000;

// Path options of region and path records.
inline constexpr DWORD kPathOptionsBase = 512;
inline constexpr DWORD kPathOptionWinding = 1;
inline constexpr DWORD kPathOptionAlternate = 2;

// The engine's colour-adjustment block carried by StretchBlt records.
inline constexpr DWORD kJtHdColorAdjustSize = 24;

// --- Type 1: start of document (536 + dmSize + dmDriverExtra) -------------

inline constexpr size_t kJtHdDocNameChars = 262;     // 524 bytes
inline constexpr size_t kJtHdDocNameMaxChars = 259;  // NUL follows

#pragma pack(push, 1)
struct JtHdStartDoc {
  JtHdRecord hdr;
  WCHAR szDocName[kJtHdDocNameChars];  // UTF-16, NUL-terminated, zero-filled
  // The DEVMODE (public part and private blocks) follows at +536.
};
#pragma pack(pop)
static_assert(sizeof(JtHdStartDoc) == 536);
static_assert(offsetof(JtHdStartDoc, szDocName) == 12);

// --- Type 3: bitmap header (36 + colour table) ----------------------------

// Format word: bits 0-7 pixel format, 8-15 surface type, 16-23 surface flags.
inline constexpr DWORD kBitmapFormatMask = 0xFF;
inline constexpr DWORD kBitmapFormat1Bpp = 1;
inline constexpr DWORD kBitmapFormat4Bpp = 2;
inline constexpr DWORD kBitmapFormat8Bpp = 3;
inline constexpr DWORD kBitmapFormat16Bpp = 4;
inline constexpr DWORD kBitmapFormat24Bpp = 5;
inline constexpr DWORD kBitmapFormat32Bpp = 6;
inline constexpr DWORD kBitmapFormat4Rle = 7;
inline constexpr DWORD kBitmapFormat8Rle = 8;
inline constexpr DWORD kBitmapFormatJpeg = 9;
inline constexpr DWORD kBitmapTableFromSourcePalette = 0x04000000;
inline constexpr DWORD kBitmapTableBitfields = 0x08000000;

#pragma pack(push, 1)
struct JtHdBitmapHeader {
  JtHdRecord hdr;
  DWORD dwBitmapId;   // never BITMAP_MAIN
  LONG cx;
  LONG cy;
  DWORD dwFormat;     // format word above
  DWORD dwTable;      // cbTable != 0: offset of the table (36); else shared-table bitmap id or 0
  DWORD cbTable;      // entries x 4
  // Colour table follows: 4 bytes an entry, red first, then green, blue.
};
#pragma pack(pop)
static_assert(sizeof(JtHdBitmapHeader) == 36);
static_assert(offsetof(JtHdBitmapHeader, dwBitmapId) == 12);
static_assert(offsetof(JtHdBitmapHeader, cx) == 16);
static_assert(offsetof(JtHdBitmapHeader, cy) == 20);
static_assert(offsetof(JtHdBitmapHeader, dwFormat) == 24);
static_assert(offsetof(JtHdBitmapHeader, dwTable) == 28);
static_assert(offsetof(JtHdBitmapHeader, cbTable) == 32);

// --- Type 4: bitmap bits (20 + byte count) --------------------------------

#pragma pack(push, 1)
struct JtHdBitmapBits {
  JtHdRecord hdr;
  DWORD dwBitmapId;
  DWORD cbBits;
  // Rows follow, bottom row first, each padded to a multiple of 4 bytes.
};
#pragma pack(pop)
static_assert(sizeof(JtHdBitmapBits) == 20);
static_assert(offsetof(JtHdBitmapBits, dwBitmapId) == 12);
static_assert(offsetof(JtHdBitmapBits, cbBits) == 16);

// --- Type 5: font (96 + names) --------------------------------------------

inline constexpr DWORD kFontTextFlagsNoText = 3;

inline constexpr DWORD kFontFlagDevice = 1u << 0;
inline constexpr DWORD kFontFlagRaster = 1u << 1;
inline constexpr DWORD kFontFlagPageSurface = 1u << 2;
inline constexpr DWORD kFontFlagTrueType = 1u << 3;
inline constexpr DWORD kFontFlagItalic = 1u << 4;
inline constexpr DWORD kFontFlagUnderscore = 1u << 5;
inline constexpr DWORD kFontFlagStrikeOut = 1u << 6;
inline constexpr DWORD kFontFlagSimBold = 1u << 7;
inline constexpr DWORD kFontFlagSimItalic = 1u << 8;
inline constexpr DWORD kFontFlagXformUnknown = 1u << 9;
inline constexpr DWORD kFontFlagXformOffset = 1u << 10;
inline constexpr DWORD kFontFlagXformScale = 1u << 11;
inline constexpr DWORD kFontFlagXformGeneral = 1u << 13;
inline constexpr DWORD kFontFlagGlyphIndex = 1u << 14;

#pragma pack(push, 1)
struct JtHdFont {
  JtHdRecord hdr;
  DWORD flTextAccel;      // text flags of the drawing call, kFontTextFlagsNoText without text
  DWORD dwFontId;         // the font object's unique value
  DWORD iFace;            // device fonts, else 0
  FLOAT eM11, eM12, eM21, eM22, eDx, eDy;
  LONG lUnitsPerEm;
  DWORD dwCharSet;        // low byte used
  LONG lAveCharWidth;
  DWORD dwPitchAndFamily; // low byte used
  DWORD dwWeight;
  DWORD dwZero;
  DWORD dwTrueTypeId;     // downloaded TrueType font used by this font, or 0
  DWORD dwFlags;          // kFontFlag...
  DWORD dpFamilyName;     // offsets from the record start, 0 when absent
  DWORD dpStyleName;
  DWORD dpFaceName;
  DWORD dpUniqueName;
  // NUL-terminated UTF-16 names follow (fonts that are not device fonts).
};
#pragma pack(pop)
static_assert(sizeof(JtHdFont) == 96);
static_assert(offsetof(JtHdFont, flTextAccel) == 12);
static_assert(offsetof(JtHdFont, dwFontId) == 16);
static_assert(offsetof(JtHdFont, iFace) == 20);
static_assert(offsetof(JtHdFont, eM11) == 24);
static_assert(offsetof(JtHdFont, eDy) == 44);
static_assert(offsetof(JtHdFont, lUnitsPerEm) == 48);
static_assert(offsetof(JtHdFont, dwCharSet) == 52);
static_assert(offsetof(JtHdFont, lAveCharWidth) == 56);
static_assert(offsetof(JtHdFont, dwPitchAndFamily) == 60);
static_assert(offsetof(JtHdFont, dwWeight) == 64);
static_assert(offsetof(JtHdFont, dwZero) == 68);
static_assert(offsetof(JtHdFont, dwTrueTypeId) == 72);
static_assert(offsetof(JtHdFont, dwFlags) == 76);
static_assert(offsetof(JtHdFont, dpFamilyName) == 80);
static_assert(offsetof(JtHdFont, dpStyleName) == 84);
static_assert(offsetof(JtHdFont, dpFaceName) == 88);
static_assert(offsetof(JtHdFont, dpUniqueName) == 92);

// --- Type 6: region (48 + data) -------------------------------------------

inline constexpr DWORD kRegionFormRects = 1;
inline constexpr DWORD kRegionFormPath = 2;

#pragma pack(push, 1)
struct JtHdRegion {
  JtHdRecord hdr;
  DWORD dwRegionId;
  RECTL rclBounds;
  DWORD cbData;     // rectangles: count x 16 (0 = the bounds alone); path: subpath bytes
  DWORD cCurves;    // path form, 0 for rectangles
  DWORD dwOptions;  // kPathOptionsBase
  DWORD dwForm;     // kRegionForm...
  // Data follows: RECTLs or subpaths.
};
#pragma pack(pop)
static_assert(sizeof(RECTL) == 16);
static_assert(sizeof(POINTL) == 8);
static_assert(sizeof(JtHdRegion) == 48);
static_assert(offsetof(JtHdRegion, dwRegionId) == 12);
static_assert(offsetof(JtHdRegion, rclBounds) == 16);
static_assert(offsetof(JtHdRegion, cbData) == 32);
static_assert(offsetof(JtHdRegion, cCurves) == 36);
static_assert(offsetof(JtHdRegion, dwOptions) == 40);
static_assert(offsetof(JtHdRegion, dwForm) == 44);

// --- Type 7: brush (32 hatch; 52 + palette + bits pattern) ----------------

inline constexpr DWORD kBrushStyleMaxHatch = 5;
inline constexpr DWORD kBrushStylePattern = 6;

#pragma pack(push, 1)
struct JtHdBrush {
  JtHdRecord hdr;
  DWORD dwBrushId;    // kBrushIdFirstRealized or more
  DWORD dwBitmapId;   // surface the brush is realised for
  DWORD dwStyle;      // 0-5 hatch index, kBrushStylePattern
};
struct JtHdHatchBrush {
  JtHdBrush brush;
  DWORD crFore;       // 0 without colour translation
  DWORD crBack;       // 0xFFFFFF when the translation gives none
};
struct JtHdPatternBrush {
  JtHdBrush brush;
  DWORD cBitsPerPel;  // 1, 4, 8, 16, 24 or 32
  DWORD cPlanes;      // 1
  DWORD fIndexed;     // 1: colours index the source palette (or palette fetched from it)
  LONG cx;
  LONG cy;
  DWORD cbBits;
  DWORD cbPalette;    // entries x 4, 0 = none
  // Palette, then bits (bottom row first).
};
#pragma pack(pop)
static_assert(sizeof(JtHdBrush) == 24);
static_assert(sizeof(JtHdHatchBrush) == 32);
static_assert(sizeof(JtHdPatternBrush) == 52);
static_assert(offsetof(JtHdBrush, dwBrushId) == 12);
static_assert(offsetof(JtHdBrush, dwBitmapId) == 16);
static_assert(offsetof(JtHdBrush, dwStyle) == 20);
static_assert(offsetof(JtHdHatchBrush, crFore) == 24);
static_assert(offsetof(JtHdHatchBrush, crBack) == 28);
static_assert(offsetof(JtHdPatternBrush, cBitsPerPel) == 24);
static_assert(offsetof(JtHdPatternBrush, cPlanes) == 28);
static_assert(offsetof(JtHdPatternBrush, fIndexed) == 32);
static_assert(offsetof(JtHdPatternBrush, cx) == 36);
static_assert(offsetof(JtHdPatternBrush, cy) == 40);
static_assert(offsetof(JtHdPatternBrush, cbBits) == 44);
static_assert(offsetof(JtHdPatternBrush, cbPalette) == 48);

// --- Type 8: palette (24 + entries x 4) -----------------------------------

#pragma pack(push, 1)
struct JtHdPalette {
  JtHdRecord hdr;
  DWORD dwBitmapId;   // owner of the palette
  DWORD flXlate;
  WORD cEntries;
  WORD wZero;
  // Entries follow, red first.
};
#pragma pack(pop)
static_assert(sizeof(JtHdPalette) == 24);
static_assert(offsetof(JtHdPalette, dwBitmapId) == 12);
static_assert(offsetof(JtHdPalette, flXlate) == 16);
static_assert(offsetof(JtHdPalette, cEntries) == 20);
static_assert(offsetof(JtHdPalette, wZero) == 22);

// --- Type 9: pass-through (36 + chunk) ------------------------------------

inline constexpr DWORD kPassThroughPassthrough = 1u << 0;
inline constexpr DWORD kPassThroughPostScriptPassthrough = 1u << 1;
inline constexpr DWORD kPassThroughPostScriptData = 1u << 2;
inline constexpr DWORD kPassThroughEpsPrinting = 1u << 3;
inline constexpr DWORD kPassThroughEpsOn = 1u << 4;
inline constexpr DWORD kPassThroughFirstChunk = 1u << 5;
inline constexpr DWORD kPassThroughLastChunk = 1u << 6;
inline constexpr DWORD kPassThroughDownloadHeader = 1u << 7;
inline constexpr DWORD kPassThroughClipToPath = 1u << 8;
inline constexpr DWORD kPassThroughBeginPath = 1u << 9;
inline constexpr DWORD kPassThroughEndPath = 1u << 10;
inline constexpr DWORD kPassThroughSpclPassthrough2 = 1u << 12;
inline constexpr DWORD kPassThroughPostScriptInjection = 1u << 14;

#pragma pack(push, 1)
struct JtHdPassThrough {
  JtHdRecord hdr;
  DWORD dwEscapeFlags;   // kPassThrough...
  DWORD dwValue;         // injection point of a queued injection, else the escape layer's value
  WORD wFirstWord;       // first data word for DOWNLOADHEADER, else 0
  WORD wZero;
  DWORD cbTotal;         // total size of the escape data
  DWORD cbChunk;         // size of this chunk
  DWORD dwChunkOffset;   // offset of this chunk in the escape data
  // The chunk follows.
};
#pragma pack(pop)
static_assert(sizeof(JtHdPassThrough) == 36);
static_assert(offsetof(JtHdPassThrough, dwEscapeFlags) == 12);
static_assert(offsetof(JtHdPassThrough, dwValue) == 16);
static_assert(offsetof(JtHdPassThrough, wFirstWord) == 20);
static_assert(offsetof(JtHdPassThrough, wZero) == 22);
static_assert(offsetof(JtHdPassThrough, cbTotal) == 24);
static_assert(offsetof(JtHdPassThrough, cbChunk) == 28);
static_assert(offsetof(JtHdPassThrough, dwChunkOffset) == 32);

// --- Type 10: font download (20 + file) -----------------------------------

#pragma pack(push, 1)
struct JtHdFontDownload {
  JtHdRecord hdr;
  DWORD dwFontId;
  DWORD cbFile;   // 0 when no file follows
  // The font file follows.
};
#pragma pack(pop)
static_assert(sizeof(JtHdFontDownload) == 20);
static_assert(offsetof(JtHdFontDownload, dwFontId) == 12);
static_assert(offsetof(JtHdFontDownload, cbFile) == 16);

// --- Type 11: tagged data (16 + serial form) ------------------------------

inline constexpr DWORD kTaggedDataPayloadList = 101;  // serial form of a CTaggedDataList

#pragma pack(push, 1)
struct JtHdTaggedData {
  JtHdRecord hdr;
  DWORD dwPayloadKind;  // kTaggedDataPayloadList
  // Entries {LONG id, LONG size, size bytes} follow to the record end.
};
#pragma pack(pop)
static_assert(sizeof(JtHdTaggedData) == 16);
static_assert(offsetof(JtHdTaggedData, dwPayloadKind) == 12);

// --- Type 12: glyph (48 + bits + outline) ---------------------------------

#pragma pack(push, 1)
struct JtHdGlyph {
  JtHdRecord hdr;
  // The glyph information block of the glyph object (36 bytes).
  DWORD dwFontId;
  DWORD hGlyph;       // the UTF-16 code unit the glyph draws
  POINTL ptlOrigin;   // of the glyph bitmap, relative to the character origin
  SIZEL sizlBitmap;
  DWORD cbBits;       // ((cx + 7) / 8) x cy
  DWORD dpOutline;    // from the record start, 0 when absent
  DWORD cbOutline;
  // Bits (1 bpp, rows padded to whole bytes), then the outline subpaths.
};
#pragma pack(pop)
static_assert(sizeof(SIZEL) == 8);
static_assert(sizeof(JtHdGlyph) == 48);
static_assert(offsetof(JtHdGlyph, dwFontId) == 12);
static_assert(offsetof(JtHdGlyph, hGlyph) == 16);
static_assert(offsetof(JtHdGlyph, ptlOrigin) == 20);
static_assert(offsetof(JtHdGlyph, sizlBitmap) == 28);
static_assert(offsetof(JtHdGlyph, cbBits) == 36);
static_assert(offsetof(JtHdGlyph, dpOutline) == 40);
static_assert(offsetof(JtHdGlyph, cbOutline) == 44);

// --- Type 13: TrueType font (up to the last table) ------------------------

inline constexpr DWORD kSfntVersionTrueType = 0x00010000;
inline constexpr DWORD kSfntVersionCff = 0x4F54544F;  // 'OTTO'

#pragma pack(push, 1)
struct JtHdTrueTypeFont {
  JtHdRecord hdr;
  DWORD dwTrueTypeId;
  DWORD dwSfntVersion;  // host byte order
  DWORD dpFaceName;     // 28
  DWORD dpFirstTable;
  // Face name (UTF-16, NUL-terminated), then table entries.
};
struct JtHdTrueTypeTable {
  DWORD dwTag;  // the four characters in file order
  DWORD cb;
  // cb bytes follow, unpadded.
};
#pragma pack(pop)
static_assert(sizeof(JtHdTrueTypeFont) == 28);
static_assert(offsetof(JtHdTrueTypeFont, dwTrueTypeId) == 12);
static_assert(offsetof(JtHdTrueTypeFont, dwSfntVersion) == 16);
static_assert(offsetof(JtHdTrueTypeFont, dpFaceName) == 20);
static_assert(offsetof(JtHdTrueTypeFont, dpFirstTable) == 24);
static_assert(sizeof(JtHdTrueTypeTable) == 8);

// --- Type 14: TrueType character (20 + glyph data) ------------------------

#pragma pack(push, 1)
struct JtHdTrueTypeChar {
  JtHdRecord hdr;
  DWORD dwTrueTypeId;
  DWORD dwGlyphIndex;
  // The glyph's outline data as the font's glyph table holds it.
};
#pragma pack(pop)
static_assert(sizeof(JtHdTrueTypeChar) == 20);
static_assert(offsetof(JtHdTrueTypeChar, dwTrueTypeId) == 12);
static_assert(offsetof(JtHdTrueTypeChar, dwGlyphIndex) == 16);

// --- Drawing records (types 20-29) ----------------------------------------

// Raster operations: the engine's four-byte ROP value (low byte foreground
// ROP3, second byte background ROP3). Mixes: low byte foreground ROP2,
// second byte background ROP2.

#pragma pack(push, 1)
// Common start: the bounds (clip bounds, or the destination without a clip;
// the clip rectangle itself for region id -1), then the target bitmap id
// (TextOut keeps its flags here and its target at +32).
struct JtHdDrawing {
  JtHdRecord hdr;
  RECTL rclBounds;
  DWORD dwTarget;
};
#pragma pack(pop)
static_assert(sizeof(JtHdDrawing) == 32);
static_assert(offsetof(JtHdDrawing, rclBounds) == 12);
static_assert(offsetof(JtHdDrawing, dwTarget) == 28);

// Type 20, TextOut (88 + 2n + 8n + extras).
inline constexpr DWORD kTextOutPositionsFromGlyphs = 1;

#pragma pack(push, 1)
struct JtHdTextOut {
  JtHdRecord hdr;
  RECTL rclBounds;
  DWORD dwFlags;          // kTextOutPositionsFromGlyphs
  DWORD dwTarget;
  DWORD dwFontId;
  DWORD dwRegionId;
  DWORD cExtraRects;      // m underline / strike-out bars
  DWORD cGlyphs;          // n
  DWORD dwForeBrush;
  DWORD dwBackBrush;      // opaque brush
  POINTL ptlBrushOrg;
  DWORD dwMix;
  DWORD dpPositions;      // 88 + 2n
  DWORD dpExtraRects;     // 0 when m is 0
  DWORD dpOpaqueRect;     // 0 when there is none
  DWORD dpTrueType;       // 0 without a downloaded TrueType font
  // Text (n UTF-16 codes), positions (n POINTL), extra rectangles (m RECTL),
  // opaque rectangle (RECTL), TrueType data (n WORD indexes, then n
  // JtHdTrueTypeMetrics).
};
struct JtHdTrueTypeMetrics {
  LONG lWidth;     // xMax - xMin
  LONG lHeight;    // yMax - yMin
  LONG xMin;
  LONG yMax;
  DWORD dwAdvance;
};
#pragma pack(pop)
static_assert(sizeof(JtHdTextOut) == 88);
static_assert(offsetof(JtHdTextOut, rclBounds) == 12);
static_assert(offsetof(JtHdTextOut, dwFlags) == 28);
static_assert(offsetof(JtHdTextOut, dwTarget) == 32);
static_assert(offsetof(JtHdTextOut, dwFontId) == 36);
static_assert(offsetof(JtHdTextOut, dwRegionId) == 40);
static_assert(offsetof(JtHdTextOut, cExtraRects) == 44);
static_assert(offsetof(JtHdTextOut, cGlyphs) == 48);
static_assert(offsetof(JtHdTextOut, dwForeBrush) == 52);
static_assert(offsetof(JtHdTextOut, dwBackBrush) == 56);
static_assert(offsetof(JtHdTextOut, ptlBrushOrg) == 60);
static_assert(offsetof(JtHdTextOut, dwMix) == 68);
static_assert(offsetof(JtHdTextOut, dpPositions) == 72);
static_assert(offsetof(JtHdTextOut, dpExtraRects) == 76);
static_assert(offsetof(JtHdTextOut, dpOpaqueRect) == 80);
static_assert(offsetof(JtHdTextOut, dpTrueType) == 84);
static_assert(sizeof(JtHdTrueTypeMetrics) == 20);

// Type 21, StretchBlt (100, or 124 with colour adjustment); type 29 the same
// up to +96, then brush and ROP (108, or 132).
#pragma pack(push, 1)
struct JtHdStretchBlt {
  JtHdRecord hdr;
  RECTL rclBounds;
  DWORD dwTarget;
  DWORD dwSource;
  DWORD dwMask;           // 0 = none
  DWORD dwRegionId;
  RECTL rclSource;
  RECTL rclDest;
  POINTL ptlHalftoneOrg;
  POINTL ptlMask;         // (0, 0) without a mask
  DWORD iMode;            // stretch mode
  DWORD dpColorAdjust;    // sizeof(JtHdStretchBlt) when the block follows, else 0
};
struct JtHdStretchBltRop {
  JtHdStretchBlt blt;     // dpColorAdjust is sizeof(JtHdStretchBltRop) here
  DWORD dwBrushId;
  DWORD dwRop;
};
#pragma pack(pop)
static_assert(sizeof(JtHdStretchBlt) == 100);
static_assert(offsetof(JtHdStretchBlt, dwTarget) == 28);
static_assert(offsetof(JtHdStretchBlt, dwSource) == 32);
static_assert(offsetof(JtHdStretchBlt, dwMask) == 36);
static_assert(offsetof(JtHdStretchBlt, dwRegionId) == 40);
static_assert(offsetof(JtHdStretchBlt, rclSource) == 44);
static_assert(offsetof(JtHdStretchBlt, rclDest) == 60);
static_assert(offsetof(JtHdStretchBlt, ptlHalftoneOrg) == 76);
static_assert(offsetof(JtHdStretchBlt, ptlMask) == 84);
static_assert(offsetof(JtHdStretchBlt, iMode) == 92);
static_assert(offsetof(JtHdStretchBlt, dpColorAdjust) == 96);
static_assert(sizeof(JtHdStretchBltRop) == 108);
static_assert(offsetof(JtHdStretchBltRop, dwBrushId) == 100);
static_assert(offsetof(JtHdStretchBltRop, dwRop) == 104);

// Type 22, BitBlt (96).
inline constexpr DWORD kBitBltSourceReadBack = 1;

#pragma pack(push, 1)
struct JtHdBitBlt {
  JtHdRecord hdr;
  RECTL rclBounds;
  DWORD dwTarget;
  DWORD dwSource;     // 0 = none
  DWORD dwMask;       // 0 = none
  DWORD dwBrushId;
  DWORD dwRegionId;
  RECTL rclDest;
  POINTL ptlSource;
  POINTL ptlMask;     // (0, 0) without a mask
  POINTL ptlBrushOrg;
  DWORD dwRop;
  DWORD dwFlags;      // kBitBltSourceReadBack
};
#pragma pack(pop)
static_assert(sizeof(JtHdBitBlt) == 96);
static_assert(offsetof(JtHdBitBlt, dwSource) == 32);
static_assert(offsetof(JtHdBitBlt, dwMask) == 36);
static_assert(offsetof(JtHdBitBlt, dwBrushId) == 40);
static_assert(offsetof(JtHdBitBlt, dwRegionId) == 44);
static_assert(offsetof(JtHdBitBlt, rclDest) == 48);
static_assert(offsetof(JtHdBitBlt, ptlSource) == 64);
static_assert(offsetof(JtHdBitBlt, ptlMask) == 72);
static_assert(offsetof(JtHdBitBlt, ptlBrushOrg) == 80);
static_assert(offsetof(JtHdBitBlt, dwRop) == 88);
static_assert(offsetof(JtHdBitBlt, dwFlags) == 92);

// Type 24, LineTo (60).
#pragma pack(push, 1)
struct JtHdLineTo {
  JtHdRecord hdr;
  RECTL rclBounds;   // box of the two end points without a clip
  DWORD dwTarget;
  DWORD dwRegionId;
  DWORD dwBrushId;
  POINTL ptlStart;
  POINTL ptlEnd;
  DWORD dwMix;
};
#pragma pack(pop)
static_assert(sizeof(JtHdLineTo) == 60);
static_assert(offsetof(JtHdLineTo, dwRegionId) == 32);
static_assert(offsetof(JtHdLineTo, dwBrushId) == 36);
static_assert(offsetof(JtHdLineTo, ptlStart) == 40);
static_assert(offsetof(JtHdLineTo, ptlEnd) == 48);
static_assert(offsetof(JtHdLineTo, dwMix) == 56);

// Type 28, Paint (52).
#pragma pack(push, 1)
struct JtHdPaint {
  JtHdRecord hdr;
  RECTL rclBounds;
  DWORD dwTarget;
  DWORD dwRegionId;  // the area to paint
  DWORD dwBrushId;
  POINTL ptlBrushOrg;
  DWORD dwMix;
};
#pragma pack(pop)
static_assert(sizeof(JtHdPaint) == 52);
static_assert(offsetof(JtHdPaint, dwRegionId) == 32);
static_assert(offsetof(JtHdPaint, dwBrushId) == 36);
static_assert(offsetof(JtHdPaint, ptlBrushOrg) == 40);
static_assert(offsetof(JtHdPaint, dwMix) == 48);

// Type 25, FillPath (60 + path data).
#pragma pack(push, 1)
struct JtHdFillPath {
  JtHdRecord hdr;
  RECTL rclBounds;
  DWORD dwTarget;
  DWORD dwRegionId;
  DWORD dwBrushId;
  POINTL ptlBrushOrg;
  DWORD cCurves;
  DWORD dwOptions;   // kPathOptionsBase + winding / alternate
  DWORD dwMix;
  // Path data to the record end.
};
#pragma pack(pop)
static_assert(sizeof(JtHdFillPath) == 60);
static_assert(offsetof(JtHdFillPath, dwRegionId) == 32);
static_assert(offsetof(JtHdFillPath, dwBrushId) == 36);
static_assert(offsetof(JtHdFillPath, ptlBrushOrg) == 40);
static_assert(offsetof(JtHdFillPath, cCurves) == 48);
static_assert(offsetof(JtHdFillPath, dwOptions) == 52);
static_assert(offsetof(JtHdFillPath, dwMix) == 56);

// Line attributes of the stroke records.
inline constexpr DWORD kLineEndSquare = 1u << 8;
inline constexpr DWORD kLineEndButt = 1u << 9;
inline constexpr DWORD kLineJoinBevel = 1u << 12;
inline constexpr DWORD kLineJoinMiter = 1u << 13;
inline constexpr DWORD kLineGeometric = 1u << 16;
inline constexpr DWORD kLineAlternate = 1u << 20;
inline constexpr DWORD kLineStartGap = 1u << 21;
inline constexpr DWORD kStrokePathOptions = 514;

// Type 26, StrokePath (80 + path data + style array).
#pragma pack(push, 1)
struct JtHdStrokePath {
  JtHdRecord hdr;
  RECTL rclBounds;
  DWORD dwTarget;
  DWORD dwRegionId;
  DWORD dwPenBrush;
  POINTL ptlBrushOrg;
  DWORD cCurves;
  DWORD flLineAttrs;   // kLine...
  FLOAT eWidth;
  FLOAT eStyleScale;
  FLOAT eMiterLimit;
  DWORD dwOptions;     // kStrokePathOptions
  DWORD dwMix;
  DWORD dpStyle;       // 0 when the line is not styled
  // Path data, then the style array (4 bytes an entry) to the record end.
};
#pragma pack(pop)
static_assert(sizeof(JtHdStrokePath) == 80);
static_assert(offsetof(JtHdStrokePath, dwRegionId) == 32);
static_assert(offsetof(JtHdStrokePath, dwPenBrush) == 36);
static_assert(offsetof(JtHdStrokePath, ptlBrushOrg) == 40);
static_assert(offsetof(JtHdStrokePath, cCurves) == 48);
static_assert(offsetof(JtHdStrokePath, flLineAttrs) == 52);
static_assert(offsetof(JtHdStrokePath, eWidth) == 56);
static_assert(offsetof(JtHdStrokePath, eStyleScale) == 60);
static_assert(offsetof(JtHdStrokePath, eMiterLimit) == 64);
static_assert(offsetof(JtHdStrokePath, dwOptions) == 68);
static_assert(offsetof(JtHdStrokePath, dwMix) == 72);
static_assert(offsetof(JtHdStrokePath, dpStyle) == 76);

// Type 27, StrokeAndFillPath (84 + path data + style array).
#pragma pack(push, 1)
struct JtHdStrokeAndFillPath {
  JtHdRecord hdr;
  RECTL rclBounds;
  DWORD dwTarget;
  DWORD dwRegionId;
  DWORD dwPenBrush;
  DWORD dwFillBrush;
  POINTL ptlBrushOrg;  // x at +44, y at +48
  DWORD cCurves;
  DWORD flLineAttrs;
  FLOAT eWidth;
  FLOAT eStyleScale;
  FLOAT eMiterLimit;
  DWORD dwOptions;     // kPathOptionsBase + winding / alternate
  DWORD dwMix;
  DWORD dpStyle;       // 0 when not styled
  // Path data, then the style array.
};
#pragma pack(pop)
static_assert(sizeof(JtHdStrokeAndFillPath) == 84);
static_assert(offsetof(JtHdStrokeAndFillPath, dwRegionId) == 32);
static_assert(offsetof(JtHdStrokeAndFillPath, dwPenBrush) == 36);
static_assert(offsetof(JtHdStrokeAndFillPath, dwFillBrush) == 40);
static_assert(offsetof(JtHdStrokeAndFillPath, ptlBrushOrg) == 44);
static_assert(offsetof(JtHdStrokeAndFillPath, cCurves) == 52);
static_assert(offsetof(JtHdStrokeAndFillPath, flLineAttrs) == 56);
static_assert(offsetof(JtHdStrokeAndFillPath, eWidth) == 60);
static_assert(offsetof(JtHdStrokeAndFillPath, eStyleScale) == 64);
static_assert(offsetof(JtHdStrokeAndFillPath, eMiterLimit) == 68);
static_assert(offsetof(JtHdStrokeAndFillPath, dwOptions) == 72);
static_assert(offsetof(JtHdStrokeAndFillPath, dwMix) == 76);
static_assert(offsetof(JtHdStrokeAndFillPath, dpStyle) == 80);

// --- Building headers ----------------------------------------------------

inline constexpr JtHdRecord MakeJtHdRecord(BYTE type, DWORD length, WORD flags = 0) {
  return JtHdRecord{kJtHdTag, length, static_cast<WORD>(type | (flags & ~kJtHdTypeMask)), 0};
}

// Rounds a block offset up to the next record boundary.
inline constexpr size_t JtHdAlignUp(size_t offset) { return (offset + (kJtHdAlign - 1)) & ~size_t{kJtHdAlign - 1}; }
