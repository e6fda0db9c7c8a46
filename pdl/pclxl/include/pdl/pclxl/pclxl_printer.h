// CPclXLPrinter: the binary PCL XL writer of the PCL XL module (low byte
// first) and its per-page graphics-state cache.
//
// Every operation rewinds a 256-byte staging buffer, appends its attributes
// (value, 0xF8, one-byte identifier) in the protocol's order, appends the
// operator byte and hands the bytes to the job. Arrays and embedded data go
// to the job straight from the caller's memory, after the bytes staged
// before them, so the stream stays contiguous.
//
// The state setters write an operator only when its value changes. The
// download caches of CBasePrinter call back for comparing, hashing, removing
// and sending fonts and raster patterns.
//
// One writer per module instance, used on its job's thread only.
#pragma once

#include <cstddef>

#include "pdl/download_cache.h"
#include "pdl/pclxl/pclxl_line_clip.h"
#include "platform/types.h"

class CApiPrintJob;

namespace pclxl {

// Data-type tags.
enum : BYTE {
  kUByte = 0xC0,
  kUInt16 = 0xC1,
  kSInt16 = 0xC3,
  kReal32 = 0xC5,
  kUByteArray = 0xC8,
  kUInt16Array = 0xC9,
  kSInt16Array = 0xCB,
  kUInt16XY = 0xD1,
  kUInt32XY = 0xD2,
  kSInt16XY = 0xD3,
  kReal32XY = 0xD5,
  kSInt16Box = 0xE3,
  kAttrId = 0xF8,
  kEmbedded = 0xFA,
  kEmbeddedByte = 0xFB,
};

// Operators.
enum : BYTE {
  kBeginSession = 0x41,
  kEndSession = 0x42,
  kBeginPage = 0x43,
  kEndPage = 0x44,
  kComment = 0x47,
  kOpenDataSource = 0x48,
  kCloseDataSource = 0x49,
  kBeginFontHeader = 0x4F,
  kReadFontHeader = 0x50,
  kEndFontHeader = 0x51,
  kBeginChar = 0x52,
  kReadChar = 0x53,
  kEndChar = 0x54,
  kRemoveFont = 0x55,
  kSetClipReplace = 0x62,
  kSetBrushSource = 0x63,
  kSetCharAngle = 0x64,
  kSetCharScale = 0x65,
  kSetCharShear = 0x66,
  kSetClipIntersect = 0x67,
  kSetClipRectangle = 0x68,
  kSetClipToPage = 0x69,
  kSetColorSpace = 0x6A,
  kSetCursor = 0x6B,
  kSetFillMode = 0x6E,
  kSetFont = 0x6F,
  kSetLineDash = 0x70,
  kSetLineCap = 0x71,
  kSetLineJoin = 0x72,
  kSetMiterLimit = 0x73,
  kSetPageDefaultCTM = 0x74,
  kSetPageOrigin = 0x75,
  kSetPaintTxMode = 0x78,
  kSetPenSource = 0x79,
  kSetPenWidth = 0x7A,
  kSetROP = 0x7B,
  kSetSourceTxMode = 0x7C,
  kSetCharBoldValue = 0x7D,
  kSetClipMode = 0x7F,
  kCloseSubPath = 0x84,
  kNewPath = 0x85,
  kPaintPath = 0x86,
  kArcPath = 0x91,
  kBezierPath = 0x93,
  kChordPath = 0x97,
  kEllipsePath = 0x99,
  kLinePath = 0x9B,
  kLineRelPath = 0x9D,
  kPiePath = 0x9F,
  kRectangle = 0xA0,
  kRectanglePath = 0xA1,
  kText = 0xA8,
  kBeginImage = 0xB0,
  kReadImage = 0xB1,
  kEndImage = 0xB2,
  kBeginRastPattern = 0xB3,
  kReadRastPattern = 0xB4,
  kEndRastPattern = 0xB5,
  kPassThrough = 0xBF,
};

// Attribute identifiers.
enum : BYTE {
  kAttrPaletteDepth = 0x02,
  kAttrColorSpace = 0x03,
  kAttrNullBrush = 0x04,
  kAttrNullPen = 0x05,
  kAttrPaletteData = 0x06,
  kAttrPatternSelectID = 0x08,
  kAttrGrayLevel = 0x09,
  kAttrRGBColor = 0x0B,
  kAttrPatternOrigin = 0x0C,
  kAttrNewDestinationSize = 0x0D,
  kAttrMediaSize = 0x25,
  kAttrMediaSource = 0x26,
  kAttrMediaType = 0x27,
  kAttrOrientation = 0x28,
  kAttrPageOrigin = 0x2A,
  kAttrROP3 = 0x2C,
  kAttrTxMode = 0x2D,
  kAttrCustomMediaSize = 0x2F,
  kAttrCustomMediaSizeUnits = 0x30,
  kAttrPageCopies = 0x31,
  kAttrSimplexPageMode = 0x34,
  kAttrDuplexPageMode = 0x35,
  kAttrDuplexPageSide = 0x36,
  kAttrBoundingBox = 0x42,
  kAttrDashOffset = 0x43,
  kAttrEndPoint = 0x45,
  kAttrFillMode = 0x46,
  kAttrLineCapStyle = 0x47,
  kAttrLineJoinStyle = 0x48,
  kAttrMiterLength = 0x49,
  kAttrLineDashStyle = 0x4A,
  kAttrPenWidth = 0x4B,
  kAttrPoint = 0x4C,
  kAttrNumberOfPoints = 0x4D,
  kAttrSolidLine = 0x4E,
  kAttrStartPoint = 0x4F,
  kAttrPointType = 0x50,
  kAttrControlPoint1 = 0x51,
  kAttrControlPoint2 = 0x52,
  kAttrClipRegion = 0x53,
  kAttrClipMode = 0x54,
  kAttrColorDepth = 0x62,
  kAttrBlockHeight = 0x63,
  kAttrColorMapping = 0x64,
  kAttrCompressMode = 0x65,
  kAttrDestinationSize = 0x67,
  kAttrPatternPersistence = 0x68,
  kAttrPatternDefineID = 0x69,
  kAttrSourceHeight = 0x6B,
  kAttrSourceWidth = 0x6C,
  kAttrStartLine = 0x6D,
  kAttrCommentData = 0x81,
  kAttrDataOrg = 0x82,
  kAttrMeasure = 0x86,
  kAttrSourceType = 0x88,
  kAttrUnitsPerMeasure = 0x89,
  kAttrErrorReport = 0x8F,
  kAttrCharAngle = 0xA1,
  kAttrCharCode = 0xA2,
  kAttrCharDataSize = 0xA3,
  kAttrCharScale = 0xA4,
  kAttrCharShear = 0xA5,
  kAttrCharSize = 0xA6,
  kAttrFontHeaderLength = 0xA7,
  kAttrFontName = 0xA8,
  kAttrFontFormat = 0xA9,
  kAttrSymbolSet = 0xAA,
  kAttrTextData = 0xAB,
  kAttrXSpacingData = 0xAF,
  kAttrYSpacingData = 0xB0,
  kAttrCharBoldValue = 0xB1,
};

}  // namespace pclxl

// The pattern cache's record of a raster pattern (little-endian).
#pragma pack(push, 1)
struct PclXlPatternHeader {
  WORD wPatternNumber;  // the number the caller selects the pattern by
  WORD wSourceWidth;    // pixels
  WORD wSourceHeight;   // pixels
  BYTE bColorDepth;
  BYTE bColorMapping;   // 1: indexed
  WORD wDestWidth;
  WORD wDestHeight;
  BYTE bPersistence;    // always 2 (session)
  BYTE bReserved;
};
struct PclXlPatternBlockHeader {
  BYTE bCompressMode;
  BYTE bReserved1;
  WORD wStartLine;
  WORD wBlockHeight;  // lines
  WORD wReserved6;
  DWORD dwDataLength;  // bytes of data after the header
};
#pragma pack(pop)
static_assert(sizeof(PclXlPatternHeader) == 14 && offsetof(PclXlPatternHeader, wDestWidth) == 8 &&
              offsetof(PclXlPatternHeader, bPersistence) == 12);
static_assert(sizeof(PclXlPatternBlockHeader) == 12 && offsetof(PclXlPatternBlockHeader, wStartLine) == 2 &&
              offsetof(PclXlPatternBlockHeader, wBlockHeight) == 4 &&
              offsetof(PclXlPatternBlockHeader, dwDataLength) == 8);

// The last brush or pen source sent.
struct PaintSourceState {
  enum : INT { kUnknown = 0, kGray = 1, kRGB = 2, kNull = 3, kPattern = 4 };
  INT nKind = kUnknown;
  BYTE abColor[3] = {};  // gray level, or red, green, blue
  WORD awPattern[5] = {};  // printer pattern id, origin x, y, destination width, height
};

class CPclXLPrinter : public CBasePrinter {
 public:
  static constexpr size_t kStagingSize = 256;
  static constexpr INT kUnknownPosition = static_cast<INT>(0x80000000u);
  static constexpr FLOAT kForgetReal = -3.4e38f;  // bits 0xFF7FC99E
  static constexpr WORD kDashNotCached = 255;
  static constexpr size_t kMaxCachedDash = 32;
  static constexpr size_t kFontNameSize = 32;  // text buffer of GetFontName

  explicit CPclXLPrinter(CApiPrintJob* pJob = nullptr);
  ~CPclXLPrinter() override;

  // --- Download-cache callbacks ---------------------------------------
  // Patterns: the same when hash, source size, depth and mapping, every
  // block (length, compression, start line, height, data) and, when the
  // cached one has one, the palette agree.
  bool ComparePattern(CDownloadPattern* pCached, CDownloadPattern* pPending) override;
  // Fonts: hash, device flag and number, bitmap mark, names, charset,
  // double-byte flag and TrueType id; for bitmap fonts also size, bold,
  // italic and transform.
  bool CompareFont(CDownloadFont* pEntry, DWORD dwHash, CApiObjFont* pFont) override;
  void RemoveFont(CDownloadFont* pEntry) override;
  DWORD HashFont(CApiObjFont* pFont) override;
  DWORD HashPattern(CDownloadPattern* pPending) override;
  // Sends BeginRastPattern, each block and EndRastPattern.
  bool DownloadPattern(CDownloadPattern* pPending) override;

  // --- Encoders ----------------------------------------------------------
  void Rewind() { m_pCursor = m_abStaging; }
  void PutByte(BYTE b) { *m_pCursor++ = b; }
  void PutUInt16(UINT v);
  void PutSInt16(INT v) { PutUInt16(static_cast<UINT>(v)); }
  void PutUInt32(DWORD v);
  void PutReal32(FLOAT v);
  void ValueUInt16(UINT v);
  void ValueSInt16(INT v);
  void ValueUInt16XY(UINT x, UINT y);
  void ValueSInt16XY(INT x, INT y);
  void ValueSInt16Box(INT left, INT top, INT right, INT bottom);
  void AttrId(BYTE id);
  void AttrUByte(BYTE id, UINT v);
  void AttrUInt16(BYTE id, UINT v);
  void AttrSInt16(BYTE id, INT v);
  void AttrReal32(BYTE id, FLOAT v);
  void AttrUInt16XY(BYTE id, UINT x, UINT y);
  void AttrSInt16XY(BYTE id, INT x, INT y);
  void AttrUInt32XY(BYTE id, DWORD x, DWORD y);
  void AttrReal32XY(BYTE id, FLOAT x, FLOAT y);
  void AttrSInt16Box(BYTE id, INT left, INT top, INT right, INT bottom);
  // Array headers are staged and flushed; the elements go to the job from
  // the caller's memory (count cut to 16 bits).
  void WriteUByteArray(UINT count, const BYTE* pBytes);
  void WriteUInt16Array(UINT count, const WORD* pValues);
  void WriteSInt16Array(UINT count, const WORD* pValues);
  // A byte array of the low bytes of 16-bit values; the caller's list is
  // read only.
  void WriteNarrowArray(UINT count, const WORD* pValues);
  // Byte array of count bytes followed by the identifier.
  void AttrUByteArray(BYTE id, UINT count, const BYTE* pBytes);
  // Codes: ubyte_array when all fit a byte, else uint16_array.
  void AttrTextArray(BYTE id, UINT count, const WORD* pValues);
  // Advances: nothing when all zero, ubyte_array, or sint16_array.
  void AttrSpacingArray(BYTE id, UINT count, const WORD* pValues);
  // FB and one length byte below 256, else FA and four; then the data.
  void WriteEmbeddedData(DWORD cbData, const void* pData);
  // Hands the staged bytes to the job; false once the job refused a write
  // (now or earlier), after which nothing more is handed over.
  bool Flush();
  bool OutputFailed() const { return m_bOutputFailed; }
  // 0 all zero (or empty), 2 some value above 255, else 1.
  static INT ClassifyArray(UINT count, const WORD* pValues);
  // Stages the operator byte and flushes.
  void WriteOperator(BYTE op);

  // --- Printer state (check and set) -------------------------------------
  void ResetState();
  INT SetColorSpace(BYTE bSpace);
  // space 1 gray (2, 16 or 256 bytes) or 2 RGB (6, 48 or 768 bytes); 0 for
  // any other.
  INT SetColorSpacePalette(BYTE bSpace, WORD cbPalette, const BYTE* pPalette);
  INT SetGrayBrush(BYTE bLevel);
  INT SetGrayPen(BYTE bLevel);
  INT SetRGBBrush(BYTE r, BYTE g, BYTE b);
  INT SetRGBPen(BYTE r, BYTE g, BYTE b);
  INT SetNullBrush();
  INT SetNullPen();
  INT SetPatternBrush(WORD wPattern, WORD x, WORD y, WORD width, WORD height);
  INT SetPatternPen(WORD wPattern, WORD x, WORD y, WORD width, WORD height);
  INT SetROP(BYTE bRop);
  INT SetFillMode(BYTE bMode);
  INT SetClipMode(BYTE bMode);
  INT SetLineCap(BYTE bCap);
  INT SetLineJoin(BYTE bJoin);
  INT SetPaintTxMode(BYTE bMode);
  INT SetSourceTxMode(BYTE bMode);
  INT SetMiterLimit(WORD wLimit);
  INT SetPenWidth(WORD wWidth);
  INT SetLineDash(WORD wCount, const WORD* pValues, WORD wOffset);
  INT SetCharAngle(FLOAT fAngle);
  INT SetCharScale(FLOAT fX, FLOAT fY);
  INT SetCharShear(FLOAT fX, FLOAT fY);
  INT SetCharBoldValue(FLOAT fValue);

  // --- Session and page framing ------------------------------------------
  INT BeginSession(BYTE bMeasure, WORD wUnitsX, WORD wUnitsY, BYTE bErrorReport);
  INT EndSession();
  INT OpenDataSource(BYTE bSourceType, BYTE bDataOrg);
  INT CloseDataSource();
  // nDuplex -1: simplex. 0 (nothing written) without pdMain.
  INT BeginPage(BYTE bOrientation, BYTE bSource, BYTE bSizeCode, LPCSTR pszMediaType, SHORT nDuplex, bool bFront,
                bool bOmitTest);
  INT BeginPageCustom(BYTE bOrientation, BYTE bSource, WORD wWidth, WORD wHeight, BYTE bUnits, LPCSTR pszMediaType,
                      SHORT nDuplex, bool bFront, bool bOmitTest);
  INT BeginPageCustomNoType(BYTE bOrientation, BYTE bSource, WORD wWidth, WORD wHeight, BYTE bUnits, SHORT nDuplex,
                            bool bFront);
  // PageCopies only when nCopies is 0 or more.
  INT EndPage(INT nCopies);
  INT SetPageDefaultCTM();
  INT SetPageOrigin(SHORT x, SHORT y);
  INT Comment(WORD cbText, const BYTE* pText);
  INT PassThrough(DWORD cbData, const void* pData);
  static LPCSTR GetMediaSizeName(UINT uCode);

  // --- Cursor, path construction and clipping (16-bit coordinates) ------
  // Each keeps the tracked current point as the printer will have it.
  INT SetCursor(SHORT x, SHORT y);   // nothing when already there
  INT SetCursor32(INT x, INT y);     // the Point as uint32_xy
  INT NewPath();                     // current point unknown
  INT PaintPath();
  INT CloseSubPath();                // current point unknown
  INT RectanglePath(SHORT left, SHORT top, SHORT right, SHORT bottom);
  INT EllipsePath(SHORT left, SHORT top, SHORT right, SHORT bottom);
  INT Rectangle(SHORT left, SHORT top, SHORT right, SHORT bottom);
  INT ArcPath(SHORT left, SHORT top, SHORT right, SHORT bottom, SHORT sx, SHORT sy, SHORT ex, SHORT ey);
  INT ChordPath(SHORT left, SHORT top, SHORT right, SHORT bottom, SHORT sx, SHORT sy, SHORT ex, SHORT ey);
  INT PiePath(SHORT left, SHORT top, SHORT right, SHORT bottom, SHORT sx, SHORT sy, SHORT ex, SHORT ey);
  INT BezierPath(SHORT x1, SHORT y1, SHORT x2, SHORT y2, SHORT ex, SHORT ey);
  // count x, y pairs: LineRelPath with signed-byte deltas when fewer than 96
  // points each lie within -128..127 of the one before (starting from a
  // known current point), else LinePath with the points.
  INT LinePath(WORD wCount, const SHORT* pPoints);
  // --- Paths in 32-bit device coordinates -----------------------------------
  // SetCursor to the point clamped to 16 bits; the point itself becomes the
  // sub-path start and the long current point.
  INT MoveToL(INT x, INT y);
  // A polyline from the long current point through count points, clipped
  // to the 16-bit square; more than 65535 points go out as several line
  // operators, each going on from the last point of the one before. Nothing
  // for no points.
  INT LinePathL(size_t count, const pclxl::LongPoint* pPoints);
  // BezierPath with each value clamped to 16 bits.
  INT BezierPathL(INT x1, INT y1, INT x2, INT y2, INT ex, INT ey);
  // A line back to the sub-path start (unless already there) and
  // CloseSubPath.
  INT CloseSubPathL();

  INT SetClipRectangle(BYTE bRegion, SHORT left, SHORT top, SHORT right, SHORT bottom);
  INT SetClipReplace(INT nClipId, BYTE bRegion);
  INT SetClipIntersect(INT nClipId, BYTE bRegion);
  INT SetClipToPage();
  INT IsComplicatedClip();
  // 2 when the printer's clip is the path clip nClipId (0 or more), else 1.
  INT TestComplicatedClip(INT nClipId);

  // --- Images and raster patterns (the operators only) -------------------
  // A destination width or height of 0 is sent as 1.
  INT BeginImage(BYTE bDepth, BYTE bMapping, WORD wSrcWidth, WORD wSrcHeight, WORD wDestWidth, WORD wDestHeight);
  INT ReadImage(BYTE bCompress, WORD wStartLine, WORD wBlockHeight, DWORD cbData, const void* pData);
  INT EndImage();  // the current point becomes unknown

  // --- Raster patterns (collected in the pattern cache) -------------------
  // Opens a pending pattern of the cache with session persistence, whatever
  // is passed; an indexed pattern (mapping 1) carries the palette last set.
  // Writes nothing.
  INT BeginRastPattern(BYTE bDepth, BYTE bMapping, WORD wSrcWidth, WORD wSrcHeight, WORD wDestWidth,
                       WORD wDestHeight, WORD wPattern, BYTE bPersistence, INT nIgnored);
  // Adds a block of lines to the pending pattern. Writes nothing.
  INT ReadRastPattern(BYTE bCompress, WORD wStartLine, WORD wBlockHeight, DWORD cbData, const void* pData);
  // Closes the pending pattern: an equal one already sent is reused,
  // otherwise it is sent (DownloadPattern). 1.
  INT EndRastPattern();

  // --- Fonts ---------------------------------------------------------------
  // Font download and text (fonts are looked up with FindOrAddFont).
  using CBasePrinter::SelectFont;
  INT BeginFontHeader(CApiObjFont* pFont);
  INT ReadFontHeader(DWORD cbData, const BYTE* pData);
  INT EndFontHeader();
  INT BeginChar(CApiObjFont* pFont);
  INT ReadChar(WORD wCode, WORD cbData, const BYTE* pData);
  INT EndChar();
  INT SetFont(CApiObjFont* pFont, FLOAT fSize, WORD wSymbolSet);
  INT SelectFont(CApiObjFont* pFont, WORD wSize, WORD wSymbolSet);
  INT Text(WORD wCount, const WORD* pCodes, const SHORT* pXAdvances, const SHORT* pYAdvances);
  INT EndText(CApiObjFont* pFont);
  INT CollectGlyphsToDownload(CApiObjFont* pFont, WORD* pCodes);
  INT CollectGlyphsToDownloadEx(CApiObjFont* pFont, const WORD* pCodes, INT nCount, WORD* pResult, INT* pPositions);
  bool IsGlyphInDownloadFont(WORD wCode);
  // (font download and text operations: declarations above this line)
  // RemoveFont for a downloaded font (device fonts: nothing). 1.
  INT SendRemoveFont(const CDownloadFont* pEntry);
  // The entry's PCL XL font name: a resident font's name for a device
  // number n > 0, else the entry id in upper-case hexadecimal.
  void GetFontName(const CDownloadFont* pEntry, char (&szName)[kFontNameSize]);
  static WORD GetSymbolSet(WORD wCharSet);

  // Attaches the job and the font budget (bytes); a job attached anew has
  // refused nothing yet.
  void Attach(CApiPrintJob* pJob, DWORD dwBudget) {
    if (pJob != m_pPrintJob) m_bOutputFailed = false;
    m_pPrintJob = pJob;
    m_dwMemoryBudget = dwBudget;
  }

  // --- State cache (read by the module's Parts and its tests) -----------
  INT m_nCurX = kUnknownPosition;
  INT m_nCurY = kUnknownPosition;
  BYTE m_bColorSpace = 0;
  WORD m_cbPalette = 0;
  BYTE m_abPalette[768] = {};
  PaintSourceState m_brush;
  PaintSourceState m_pen;
  INT m_nFillMode = 0;
  INT m_nClipMode = 0;
  INT m_nLineCap = 0;
  INT m_nLineJoin = 0;
  WORD m_wMiterLimit = 10;
  WORD m_wDashCount = 0;
  WORD m_awDash[kMaxCachedDash] = {};
  WORD m_wDashOffset = 0;
  WORD m_wPenWidth = 1;
  INT m_nPaintTxMode = 0;
  INT m_nSourceTxMode = 0;
  BYTE m_bRop = 252;
  FLOAT m_fCharAngle = 0;
  FLOAT m_fCharScaleX = 1;
  FLOAT m_fCharScaleY = 1;
  FLOAT m_fCharShearX = 0;
  FLOAT m_fCharShearY = 0;
  FLOAT m_fCharBold = 0;
  INT m_nSymbolSet = kUnknownPosition;
  FLOAT m_fCharSize = kForgetReal;
  INT m_nClipKind = 0;  // 0 page, 1 rectangle, 2 path
  BYTE m_bClipRegion = 0;
  INT m_nClipId = 0;
  INT m_anClipRect[4] = {};
  INT m_nSubPathX = 0;
  INT m_nSubPathY = 0;
  INT m_nLongCurX = 0;
  INT m_nLongCurY = 0;

 private:
  // Check and set of a byte setting with its forget value (-1: none).
  INT SetByteState(INT* pnCached, UINT uValue, INT nForget, BYTE bAttr, BYTE bOp, const char* pszTrace);
  INT SetPaintSource(PaintSourceState* pState, const PaintSourceState& next, bool bPen);
  void WritePaintSource(const PaintSourceState& state, bool bPen);
  // The media of a page start: a size code, or a custom size and unit.
  struct PageMedia {
    bool bCustom = false;
    BYTE bSizeCode = 0;
    WORD wWidth = 0;
    WORD wHeight = 0;
    BYTE bUnits = 0;
  };
  INT BeginPageFramed(BYTE bOrientation, BYTE bSource, const PageMedia& media, LPCSTR pszMediaType, SHORT nDuplex,
                      bool bFront, bool bOmitTest);
  void WriteDuplexAndBeginPage(SHORT nDuplex, bool bFront);
  bool WriteJob(const void* pData, size_t cbData);
  INT BoxPath(BYTE bOp, SHORT left, SHORT top, SHORT right, SHORT bottom, const char* pszTrace);
  INT ArcKind(BYTE bOp, SHORT left, SHORT top, SHORT right, SHORT bottom, SHORT sx, SHORT sy, SHORT ex, SHORT ey);
  INT PathClip(BYTE bOp, INT nClipId, BYTE bRegion, const char* pszTrace);

  // Sends the clipped points of a long polyline; keeps the last point in
  // the list unless bFinal.
  void SendClippedPoints(pclxl::Point16List& points, size_t* pFirst, bool* pbLeading, bool bFinal);

  BYTE m_abStaging[kStagingSize] = {};
  BYTE* m_pCursor = m_abStaging;
  bool m_bOutputFailed = false;
};
