// CPdlPclXL: the PCL XL emitter that the print job creates through the
// module's "GetClass" for every job in this language. It is the job's
// CApiPDL object, carries the PDL framework base (CPDLInit, PDL id 0) and
// owns the stream writer (CPclXLPrinter).
//
// The document writes one printer job: PJL header, command-language header,
// PCL XL stream header and session in front of the first page, the framed
// pages, and the end of the session and the PJL trailer after the last.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "framework/pdl_module_api.h"
#include "framework/strips_ahead.h"
#include "framework/worker_pool.h"
#include "pdl/pclxl/pclxl_printer.h"
#include "pdl/pdl_init.h"
#include "pdl/pen_style_adjust.h"
#include "platform/types.h"

struct PRINTER_SETUP;
struct FontDescription;
struct GlyphHeader;
class CApiCommonFeatureSet;
class CApiSecurityPkg;
class CApiObjPath;
class CApiObjPen;
class CApiObjBrush;
class CApiObjBitmap;
class CApiObjFont;
class CApiFontManager;

// Path data: records laid end to end, each a flags word, a point count and
// that many points (int32 x, y, device pixels).
inline constexpr DWORD FLAG_PATH_BEZIERS = 0x04;       // points after the start are Bezier triples
inline constexpr DWORD FLAG_PATH_ELLIPSE = 0x08;       // two points: the bounding box
inline constexpr DWORD FLAG_PATH_BEGINSUBPATH = 0x10;  // the first point starts a sub-path
inline constexpr DWORD FLAG_PATH_ENDSUBPATH = 0x20;
inline constexpr DWORD FLAG_PATH_RESETSTYLE = 0x40;
inline constexpr DWORD FLAG_PATH_CLOSEFIGURE = 0x80;   // the sub-path is closed after the record
inline constexpr DWORD FLAG_PATH_END_FIGURE = 0x100;   // the last record
inline constexpr DWORD FLAG_PATH_ARC = 0x2000;         // five points: box, start ray, end ray, unused
inline constexpr DWORD FLAG_PATH_CHORD = 0x4000;
inline constexpr DWORD FLAG_PATH_PIE = 0x8000;

// The module's names: the classes "GetClass" knows (compared without regard
// to case) and the file-name pattern of its record.
inline constexpr char kPclXlClassName[] = "CPdlPclXL";
inline constexpr char kPclXlControlSetClassName[] = "CMainControlSet";
inline constexpr char kPclXlDialogClassName[] = "PDLDLG";
inline constexpr char kPclXlFilePattern[] = "VQXL60_%s.dll";

// The security-watermark traits of the model (see CPdlPclXL's fields).
inline constexpr BYTE kModelSecurityByQuality = 0;
inline constexpr LONG kModelSecurityQuality = 0;

// The font download budget for a printer setup: installed memory M (MB)
// times a factor times 512 bytes; the budget without a setup when null.
DWORD PclXlFontBudget(const PRINTER_SETUP* pSetup);

// Device choices that neither the model header nor the setup record
// carries; the emitter holds them with the values of the models the driver
// ships.
struct PclXlDeviceChoices {
  // A given media type is fed from MediaSource 1 (automatic selection)
  // rather than 0.
  bool bMediaSourceByType = false;
  // The filler pages of the smart-duplex rule are printed (else dropped).
  bool bPrintFillerPages = false;
  // The media type "Auto" is left out of BeginPage.
  bool bOmitAutoMediaType = false;
};

class CPdlPclXL final : public CApiPDL, public CPDLInit, public CApiStripsAhead {
 public:
  // Bits of m_dwStateFlags.
  static constexpr DWORD kPageEndPending = 1u << 0;
  static constexpr DWORD kSpecialSheetDuplex = 1u << 1;
  static constexpr DWORD kJobNotStarted = 1u << 2;
  static constexpr DWORD kSpecialSheetOpen = 1u << 3;
  static constexpr DWORD kSpecialSheetBackSide = 1u << 4;
  static constexpr DWORD kInsertSheet = 1u << 5;
  static constexpr int kMediaSourceShift = 6;  // bits 6-13
  static constexpr DWORD kMediaSourceMask = 0xFFu << kMediaSourceShift;

  // Throws std::bad_alloc when the writer cannot be made.
  CPdlPclXL();
  ~CPdlPclXL() override;

  // The JPEG strips of a colour raster page encoded side by side on the
  // workers before their EmitBitBlt, and the run-length blocks of the 1-bit
  // strips of a grey one built so (strips_ahead.h).
  size_t MakeStripsAhead(const BitBltEvent* pEvents, size_t nEvents) override;
  void DropStripsAhead() override;
  bool QueuesStripsAhead() override;
  bool QueueStripAhead(const BitBltEvent& event) override;
  // The 1-bit strips of a grey page listed ahead, each built on the thread
  // that halftoned it.
  size_t PlanStripsAhead(const BitBltEvent* pEvents, size_t nEvents) override;
  bool MakeStripAhead(size_t nStrip) override;

  // Job setup.
  void SetPrintJob(CApiPrintJob* pJob) override;
  void DevModeChanged() override;
  void SetPdlIndex(INT nIndex) override { m_nPdlIndex = nIndex; }
  INT GetPdlIndex() override { return m_nPdlIndex; }

  // Document and page frame, and the drawing operations. Each answers 0.
  INT EmitStartDoc(INT nPhase) override;
  INT EmitStartPage(INT nPhase, ULONGLONG qwPage) override;
  INT EmitEndPage(INT nPhase, BYTE bEndOfPage) override;
  INT EmitEndDoc(INT nPhase) override;
  INT EmitTextOut(INT nPhase, TextOutEvent* pEvent) override;
  INT EmitStretchBlt(INT nPhase, StretchBltEvent* pEvent, INT nFlag) override;
  INT EmitBitBlt(INT nPhase, BitBltEvent* pEvent) override;
  INT EmitPatBlt(INT nPhase, PatBltEvent* pEvent) override;
  INT EmitLineTo(INT nPhase, LineToEvent* pEvent) override;
  INT EmitFillRect(INT nPhase, FillRectEvent* pEvent) override;
  INT EmitFillPath(INT nPhase, FillPathEvent* pEvent) override;
  INT EmitStrokePath(INT nPhase, StrokePathEvent* pEvent) override;
  INT EmitStrokeAndFillPath(INT nPhase, StrokeAndFillPathEvent* pEvent) override;
  INT EmitPassThrough(INT nPhase, LPVOID pRecord) override;
  // Device-font downloads of the PostScript-compatible kind: not supported.
  INT EmitDownloadTpdlFont(INT nPhase, LPVOID pRecord) override;
  INT EmitScanLines(INT nPhase, ScanLinesEvent* pEvent) override;

  // Page hooks of the watermark (kind 2), the index-tab sets (kind 11) and
  // the security package (kind 9) of the job.
  bool NotifyPlugInDraw(INT nPhase, RECTL rcPage, FLOAT fScale, INT nPage, LPVOID pPageInfo) override;
  bool NotifyPlugInDraw2(INT nPhase, RECTL rcPage, FLOAT fScale, INT nPage, LPVOID pPageInfo) override;
  void PrepareStartDoc() override;
  bool NotifyPlugInDraw3(INT nPhase, RECTL rcPage, FLOAT fScale, INT nPage, LPVOID pPageInfo) override;
  bool EnterDeviceSpaceD() override { return true; }
  void LeaveDeviceSpaceD() override {}

  bool EnterDeviceSpaceA() override { return true; }
  INT LeaveDeviceSpaceA() override { return 0; }
  bool CapabilityA() override { return true; }
  bool CapabilityB() override { return false; }
  bool EnterDeviceSpaceB() override { return true; }
  INT LeaveDeviceSpaceB() override { return 0; }
  // C stays marked once entered: the stretched images read it.
  bool EnterDeviceSpaceC() override {
    m_bDeviceSpaceC = 1;
    return true;
  }
  INT LeaveDeviceSpaceC() override { return 0; }
  bool IsColorPage() override { return m_bColorPageSeen != 0; }
  void SetBrightnessContrast(INT nBrightness, INT nContrast) override {
    m_nGrayBrightness = nBrightness;
    m_nGrayContrast = nContrast;
  }

  CPclXLPrinter* Writer() const { return m_pWriter.get(); }
  CApiPrintJob* GetJob() const { return m_pJob; }
  CApiRender* GetRender() const { return m_pRender; }

  // Attaches the writer to the job with the font budget of its setup.
  void AttachWriter();

  // --- Paths, clipping and geometry ----------------------------------------
  // Sends path data (records laid end to end, integer device coordinates)
  // as path operators: 1 when the last record was sent, 0 for no data or a
  // refused record. Never reads past cbData bytes.
  INT SendPath(const BYTE* pData, SIZE_T cbData);
  // The path data of a path object through SendPath; 0 without data.
  INT SendSubPath(CApiObjPath* pPath);
  // A polyline: a move to the first point and lines through the rest. 0.
  INT SendLinePath(const POINTL* pPoints, DWORD dwCount);
  // True when no segment of the path moves in x and y at once (Beziers,
  // ellipses and arcs never pass).
  bool IsHorzVertLineOnly(CApiObjPath* pPath);
  static bool IsHorzVertLineOnly(const POINTL* pPoints, DWORD dwCount);
  static bool IsHorzVertLineOnly(const BYTE* pData, SIZE_T cbData);

  // --- Line attributes from the pen (each answers 0) ----------------------
  // End cap and join from the pen style word.
  INT SendLineCap(DWORD dwStyle);
  INT SendLineJoin(DWORD dwStyle);
  // The dash list of the pen style (standard styles scaled to the print
  // resolution, user styles as the pen holds them); may scale the pen.
  INT SendLineDash(CApiObjPen* pPen);
  // Pen width after the thin-line setting.
  INT SendPenWidth(DWORD dwWidth);
  INT SendMiterLimit(FLOAT fLimit, DWORD dwWidth);
  // Direction of (dx, dy) in degrees, y pointing down.
  static FLOAT GetAngle(double dx, double dy);
  // Clamps a clip rectangle to the printable limits of the destination
  // paper; false when a record it needs is missing.
  bool RoundTextRegion(RECTL* pRect);

  // --- Document and job --------------------------------------------------
  // The job's opening in front of its first page: PJL and command-language
  // headers, stream header, BeginSession and OpenDataSource.
  void SendJobPreamble(ULONGLONG qwPage);
  // A pass-through block of cbReceived bytes (24-byte head, then the data);
  // never sends more than the block holds.
  INT SendPassThroughBlock(const BYTE* pBlock, size_t cbReceived);
  // The copies the page statistics are multiplied by.
  INT StatisticsCopies();

  // --- Command-language comments and page counting -----------------------
  void WritePaperSizeComment();
  // Counts the page (colour or monochrome) and writes its comment.
  void WritePageCountComment();
  // The comments of a backing sheet.
  void WriteBackingPageComments();
  void WritePrintManagementComments();
  // Sends a text as one Comment operator.
  void SendComment(const char* pszText, size_t cbText);

  // --- Page attributes ---------------------------------------------------
  // The MediaType name of a media-type value (static text).
  LPCSTR MediaTypeName(UINT uValue);
  static SHORT DefaultMargin(INT nResolution);
  static INT FlapOffset(INT nResolution);
  static WORD FlapShift(INT nResolution, INT nMargin);
  bool AdjustPageOrigin(POINTL* pPoint);
  bool IsNewerDeviceGeneration();
  bool IsFlapRotatedModel();
  void ChooseSpecialSheetMedia(bool bSpecial, ULONGLONG qwPage);
  // The media of the back side of a two-sided special sheet.
  void ChooseBackSideMedia();
  // Orientation of BeginPage (0-3) for a page; keeps Orientation.
  BYTE PageOrientation(ULONGLONG qwPage);
  // DuplexPageMode value for BeginPage, -1 simplex.
  SHORT PageDuplex(BYTE bOrientation);
  // The custom size of the page into CustomWidth and CustomLength.
  void ComputeCustomSize();
  // The size of an index-tab page (tenths of a millimetre).
  void IndexTabSize(DWORD* pdwWidth, DWORD* pdwLength);
  // SetPageOrigin after SetPageDefaultCTM; bFlapRotated: the flap-rotated
  // models use orientation 3 in place of 1.
  void SendPageOrigin(bool bFlapRotated);
  // "Auto" is left out of BeginPage when the setup asks so.
  LPCSTR FilterAuto(LPCSTR pszName);
  // The backing MediaType of transparencies.
  LPCSTR BackingMediaTypeName();

  // --- Page start and end --------------------------------------------------
  // A whole backing page (BeginPage ... EndPage with one copy).
  void WriteBackingPage(bool bBeforeTransparency);
  // Opens a PCL XL page with the given media (custom size when the page
  // asks for it).
  void BeginPageWith(BYTE bOrientation, BYTE bSource, LPCSTR pszMediaType, SHORT nDuplex, bool bFront,
                     bool bOmitTest);
  // The set-up after every BeginPage of a content page.
  void SetUpPage();
  // The new PJL job and session of the second manual-duplex pass.
  void SendSecondPassJobHeader();
  // The manual-duplex instruction page: drawn by the job-ticket base into a
  // bitmap of the job and sent as one simplex page of its own (the page's
  // source and size, the custom size when the page has one, no media type)
  // holding that bitmap. 1.
  INT PrintManualDuplexInstructionPage();
  // True when the job's security package cancelled the output.
  bool IsSecurityOutputCancelled();
  // Entry n of the job's page list; false past its last page.
  bool PageListEntry(INT nIndex, DWORD* pdwFlags);

  // --- Clipping and the clip-path cache ------------------------------------
  // The clip of a drawing call made the printer's clip: none is the page, a
  // rectangle SetClipRectangle, a rectangle list or a path a path made the
  // clip with SetClipReplace (bMode is its ClipRegion). A path clip equal to
  // the one in force is not sent again. Each answers 0.
  INT SendClipRegion(CApiObjRegion* pRegion, BYTE bMode);
  INT SendClipRectRegion(CApiObjRegion* pRegion, BYTE bMode);
  INT SendClipPathRegion(CApiObjRegion* pRegion, BYTE bMode);
  // For an image drawn at (x, y) with the given size: a clip rectangle equal
  // to (or holding) the image is the page; rectangles are added to the
  // path the image entry has begun.
  INT SendClipRegionCheckInner(CApiObjRegion* pRegion, BYTE bMode, INT x, INT y, INT nWidth, INT nHeight);
  INT SendClipRectRegionCheckInner(CApiObjRegion* pRegion, BYTE bMode, const RECTL& rcDest);
  // Path data (records laid end to end, cbData bytes): whether it equals the
  // cached clip path, and storing it there (1, or 0 when it does not fit:
  // a record above kClipCachePoints points, more than kClipCacheEntries
  // records, or no last record within the data).
  bool IsClipPathDataInCache(const BYTE* pData, SIZE_T cbData);
  INT CacheClipPathData(const BYTE* pData, SIZE_T cbData);
  // Intersects the clip with the run's bounds (widened by the character
  // size for slanted text) when the run has a clip and an opaque
  // rectangle; empties the clip-path cache. 0.
  INT SendTextRctBoundClip(TextOutEvent* pEvent, BYTE bMode, bool bVertical);

  // Character attributes of a text run.
  // Point size x vertical resolution / 72, truncated.
  WORD GetCharSize(const FontDescription* pFont);
  // The escapement in whole degrees, 90 more for a vertical run whose first
  // code is a full-width character.
  FLOAT GetCharAngle(TextOutEvent* pEvent, bool bVertical);
  // The slant of simulated italics (0.3162), 0 without them or for an
  // upright vertical run of wide characters.
  FLOAT GetCharShearX(TextOutEvent* pEvent, bool bVertical);

  // --- Raster operations, paint sources and rectangles -------------------
  // ROP3 of a raster operation (bits 16-23) / of a ROP2 mix; 0 refuses.
  INT SendROP(DWORD dwRop);
  INT SendROP2To3(DWORD dwMix);
  // The brush as the fill source / the pen source; the pen's paint.
  INT SendBrushFill(CApiObjBrush* pBrush);
  INT SendBrushPen(CApiObjBrush* pBrush);
  INT SendPenBrushStroke(CApiObjPen* pPen);
  // Rectangles painted with the current source. 0.
  INT SendRectPaint(const RECTL* pRects, DWORD dwCount);
  // The opaque rectangle of a text run. 1.
  INT SendTextRectFill(TextOutEvent* pEvent);
  // A solid colour as the pen (nPen 1) or brush (0) source: a grey level
  // after the brightness and contrast transfer in grey output, else RGB.
  void SetSolidColor(INT nPen, COLORREF color);
  // The black (or white) shortcut: a solid black (white) source painted
  // with ROP3 0xF0.
  void SendSolidShortcut(INT nPen, bool bWhite);
  // The brush as the pen or brush source: solid colour, hatch cell or
  // pattern bitmap. 0.
  INT SendBrushSource(INT nPen, CApiObjBrush* pBrush);
  // The brush's pattern bitmap as raster pattern wId (defined through the
  // writer's pattern cache) selected as the pen or brush source. 0.
  INT SendDIBPattern(INT nPen, WORD wId, BYTE bPersistence, CApiObjBrush* pBrush, const BITMAPINFOHEADER* pHeader);
  // Selects pattern wId, scaled to the print resolution when nScale is set.
  void SendPatternOBJ(INT nPen, WORD wId, LONG lOriginX, LONG lOriginY, LONG lWidth, LONG lHeight, INT nScale,
                      LONG lDestWidth, LONG lDestHeight);
  // The next id of a pattern-bitmap brush: 1 .. 65273, then 0 again.
  WORD NextPatternId();
  // The pattern number of a hatch brush of hatch index n.
  static WORD HatchPatternId(ULONG_PTR uHatch);
  // The scan-line rectangles of a path (records of four points). 1, or 0
  // without path data.
  INT SendScanLines(CApiObjPath* pPath);
  // One rectangle per run of set (nPolarity != 0) or clear pixels of a
  // 1-bit row of nWidth pixels at (x, y). 0.
  INT SendRectOnePack(INT x, INT y, INT nWidth, const BYTE* pBits, INT nPolarity);
  // The runs of a 1-bit bitmap covering (x, y, w, h) under the clip's
  // rectangles. 0; 1 without a render module.
  INT SendImageScanLine(CApiObjBitmap* pBitmap, INT x, INT y, INT nWidth, INT nHeight, CApiObjRegion* pClip,
                        DWORD dwRop, INT nPolarity);
  // A path fill rasterised by the render module and sent as runs. 0; 1
  // without a render module.
  INT FillPathByRender(FillPathEvent* pEvent);
  // A hatch over a transparent background: two raster-pattern passes. 0.
  INT EmitFillPathTransparent(INT nPhase, FillPathEvent* pEvent);
  // (paint sources and drawing entries: declarations above this line)

  // --- Images ------------------------------------------------------------
  // A bitmap's source rectangle drawn at the destination rectangle. 0.
  INT SendImage(CApiObjBitmap* pBitmap, INT xSrc, INT ySrc, INT cxSrc, INT cySrc, INT xDst, INT yDst, INT cxDst,
                INT cyDst);
  // The object-type comment before (phase 0) or after (phase 1) an image.
  void EmitMetadata(INT nPhase, INT nKind, INT nTakenAs);
  // Images cut by one clip rectangle.
  INT BitBltClip(BitBltEvent* pEvent, const RECTL& rcClip);
  INT StretchBltClip(StretchBltEvent* pEvent, const RECTL& rcClip);
  // JPEG pass-through.
  static bool IsJPEG(CApiObjBitmap* pBitmap);
  INT EmitJPEGBlt(StretchBltEvent* pEvent);
  INT EmitJPEGBlt(BitBltEvent* pEvent);

  // Pixel readers: rows of a bottom-up source turned into grey rows (one
  // byte a pixel, padded to 4) or RGB rows (red, green, blue; padded to 4
  // when bPad). Rows nFirstRow, nFirstRow - 1, ... while above nRowLimit;
  // columns nFirstCol up to nColLimit - 1. The stride may be negative (a
  // top-down bitmap seen bottom-up). Returns the bytes written.
  using PixelReader = size_t (*)(const BYTE* pBits, INT nFirstCol, INT nFirstRow, INT nColLimit, INT nRowLimit,
                                 INT nWidth, ptrdiff_t nStride, BYTE* pOut, const RGBQUAD* pColors, bool bPad);
  static size_t GetGray1(const BYTE*, INT, INT, INT, INT, INT, ptrdiff_t, BYTE*, const RGBQUAD*, bool);
  static size_t GetGray4(const BYTE*, INT, INT, INT, INT, INT, ptrdiff_t, BYTE*, const RGBQUAD*, bool);
  static size_t GetGray8(const BYTE*, INT, INT, INT, INT, INT, ptrdiff_t, BYTE*, const RGBQUAD*, bool);
  static size_t GetGray16Rgb555(const BYTE*, INT, INT, INT, INT, INT, ptrdiff_t, BYTE*, const RGBQUAD*, bool);
  static size_t GetGray16Rgb565(const BYTE*, INT, INT, INT, INT, INT, ptrdiff_t, BYTE*, const RGBQUAD*, bool);
  static size_t GetGray24(const BYTE*, INT, INT, INT, INT, INT, ptrdiff_t, BYTE*, const RGBQUAD*, bool);
  static size_t GetGray32Rgb888(const BYTE*, INT, INT, INT, INT, INT, ptrdiff_t, BYTE*, const RGBQUAD*, bool);
  static size_t GetGray32Bgr888(const BYTE*, INT, INT, INT, INT, INT, ptrdiff_t, BYTE*, const RGBQUAD*, bool);
  static size_t GetRGB1(const BYTE*, INT, INT, INT, INT, INT, ptrdiff_t, BYTE*, const RGBQUAD*, bool);
  static size_t GetRGB4(const BYTE*, INT, INT, INT, INT, INT, ptrdiff_t, BYTE*, const RGBQUAD*, bool);
  static size_t GetRGB8(const BYTE*, INT, INT, INT, INT, INT, ptrdiff_t, BYTE*, const RGBQUAD*, bool);
  static size_t GetRGB16Rgb555(const BYTE*, INT, INT, INT, INT, INT, ptrdiff_t, BYTE*, const RGBQUAD*, bool);
  static size_t GetRGB16Rgb565(const BYTE*, INT, INT, INT, INT, INT, ptrdiff_t, BYTE*, const RGBQUAD*, bool);
  static size_t GetRGB24(const BYTE*, INT, INT, INT, INT, INT, ptrdiff_t, BYTE*, const RGBQUAD*, bool);
  // GetRGB24 one byte at a time: the reference of its word-at-a-time loop.
  static size_t GetRGB24Plain(const BYTE*, INT, INT, INT, INT, INT, ptrdiff_t, BYTE*, const RGBQUAD*, bool);
  // GetRGB24 and the direct colour-page test of the pixels it reads in one
  // pass: *pbColour tells whether any of them has channels that differ.
  static size_t GetRGB24Tested(const BYTE* pBits, INT nFirstCol, INT nFirstRow, INT nColLimit, INT nRowLimit,
                               INT nWidth, ptrdiff_t nStride, BYTE* pOut, bool bPad, bool* pbColour);
  static size_t GetRGB32Rgb888(const BYTE*, INT, INT, INT, INT, INT, ptrdiff_t, BYTE*, const RGBQUAD*, bool);
  static size_t GetRGB32Bgr888(const BYTE*, INT, INT, INT, INT, INT, ptrdiff_t, BYTE*, const RGBQUAD*, bool);
  // Raw copy of the pixel (column, row) to the output at a bit offset;
  // returns the bits written.
  using PixelCopier = INT (*)(const BYTE* pBits, INT nCol, INT nRow, ptrdiff_t nStride, BYTE* pOut, size_t nBitOffset);
  static PixelCopier GetDrct(INT nBitCount);
  // Grey of 8-bit channels: (5 r + 9 g + 2 b) >> 4.
  static BYTE GrayOf(BYTE r, BYTE g, BYTE b) { return static_cast<BYTE>((5u * r + 9u * g + 2u * b) >> 4); }
  // The grey contrast, then brightness, of the job (m_nGrayContrast,
  // m_nGrayBrightness) applied to a grey level.
  BYTE TransferGrayBrightContrast(INT nGray);
  // The palette of an indexed image (2^bits entries, the first nColors from
  // the table, 0 or too many meaning all) with the colour space; bOrder takes
  // colour entries as red, green, blue bytes. 0.
  INT SendColorSpacePalette(BYTE bSpace, const RGBQUAD* pColors, INT nColors, INT nBitCount, bool bOrder);
  INT SendColorSpace(BYTE bSpace);
  static bool IsColorBitmapDirect(const BYTE* pRows, INT nWidth, INT nRows, size_t nRowStride);
  // IsColorBitmapDirect one pixel at a time: the reference of its
  // word-at-a-time loop.
  static bool IsColorBitmapDirectPlain(const BYTE* pRows, INT nWidth, INT nRows, size_t nRowStride);
  static bool IsColorBitmapIndexed(const BYTE* pRows, INT nWidth, INT nRows, size_t nRowStride, INT nBitCount,
                                   const RGBQUAD* pColors);
  // One 1-bit row from any pixel column: nSpan source bytes touched,
  // nByteCount bytes of the row's width.
  static void CutImageLeftSide(INT nFirstCol, INT nSpan, INT nByteCount, const BYTE* pSrc, BYTE* pDst);

  // Image data blocks: nRows rows from nFirstRow downwards in compression
  // mode 0 (none), 1 (run-length), 2 (JPEG, RGB only) or 3 (delta row, RGB
  // only) into pOut of cbOut bytes. The bytes placed, 0 when the block could
  // not be built (no encoder, no memory, or more than cbOut would be needed).
  size_t GetReverseBitmapIndexed(BYTE bMode, const BYTE* pBits, INT nFirstCol, INT nFirstRow, INT nWidth, INT nRows,
                                 ptrdiff_t nStride, BYTE* pOut, size_t cbOut, INT nBitCount, const RGBQUAD* pColors);
  size_t GetReverseBitmapDirect(BYTE bMode, const BYTE* pBits, INT nFirstCol, INT nFirstRow, INT nWidth, INT nRows,
                                ptrdiff_t nStride, BYTE* pOut, size_t cbOut, PixelReader pfnGray,
                                const RGBQUAD* pColors);
  size_t GetReverseBitmapDirectRGB(BYTE bMode, const BYTE* pBits, INT nFirstCol, INT nFirstRow, INT nWidth,
                                   INT nRows, size_t cbRow, ptrdiff_t nStride, BYTE* pOut, size_t cbOut,
                                   BYTE* pSeed, PixelReader pfnRgb, const RGBQUAD* pColors);
  // The largest block of nRows rows of cbRow bytes in a mode, framing
  // included (the encoders' documented worst cases).
  static size_t BlockCapacity(BYTE bMode, size_t cbRow, INT nRows);
  // Whether every delta-row code of a row of cbRow bytes fits the 2-byte
  // row length (rows of at most 58253 bytes); wider rows take another mode.
  static bool DeltaRowFits(size_t cbRow);
  // One JPEG-compressed block for the whole image and EndImage: 1, or 0 with
  // nothing written when the rows could not be encoded. An image whose rows
  // all repeat one row (nStride 0) reuses the encoding of the last such
  // image of the same size and row.
  INT SendJPEGData(const BYTE* pBits, INT nFirstCol, INT nFirstRow, INT nWidth, INT nHeight, size_t cbRow,
                   ptrdiff_t nStride, PixelReader pfnRgb, const RGBQUAD* pColors);

  // Encoded blocks of rows that all repeat one row: the rows of a page
  // surface that nothing drew into since its erase hold its erase byte, so
  // their blocks come out the same on every strip and page. Each entry keys
  // the encoding by what it depends on (the form, the mode, the row count,
  // the built row, and the seed row of delta-row blocks).
  struct RepeatedRowBlock {
    std::vector<BYTE> key;
    std::vector<BYTE> bytes;
    BYTE bMode = 0;  // the mode the bytes are in
  };
  // The encoding kept for the key, or null.
  const RepeatedRowBlock* FindRepeatedRowBlock(const std::vector<BYTE>& key) const;
  // Keeps an encoding (a few at a time; the oldest goes; none over 256 KB).
  void KeepRepeatedRowBlock(std::vector<BYTE> key, const BYTE* pBytes, size_t cb, BYTE bMode);

  // A source or destination rectangle: origin and size (a negative
  // destination size mirrors).
  struct ImageRect {
    INT x, y, cx, cy;
  };
  // The clipped image writers: 1 when there is no overlap, 0 when drawn
  // (or nothing to draw). The clip rectangle (right and bottom exclusive)
  // is cut to the destination.
  static bool IsSrcStretchToDst(const StretchBltEvent* pEvent);
  INT SendSrcImageBoundClip(CApiObjBitmap* pBitmap, const ImageRect& src, const ImageRect& dst, RECTL* pClip);
  INT SendImageClip(CApiObjBitmap* pBitmap, const ImageRect& src, const ImageRect& dst, RECTL* pClip);
  INT SendImageBoundClipColor(CApiObjBitmap* pBitmap, const ImageRect& src, const ImageRect& dst, RECTL* pClip);
  // Nearest-neighbour resampling of the source rectangle into the part of
  // the destination under the clip, bottom-up rows of cbStride bytes
  // (nOutWidth x nOutHeight pixels). 0, or 1 when refused.
  static INT ScaleBitmapImageBoundClip(CApiObjBitmap* pBitmap, const ImageRect& src, const ImageRect& dst,
                                       const RECTL* pClip, BYTE* pOut, INT nOutWidth, INT nOutHeight,
                                       size_t cbStride);

  // JPEG data: the bits per pixel of the picture (8 or 24) and its frame
  // size when a frame header is found; the length cut after the last 0xD9.
  static INT GetBitsPerComponent(const BYTE* pData, size_t cbData, INT* pWidth, INT* pHeight);
  static void ValidateJPEGData(const BYTE* pData, size_t* pcbData);
  // (images: declarations above this line)

  // --- Text: TrueType download and the text sequence -----------------------
  // The kind of path a run takes through the text sequence.
  enum class XlTextPath { kTrueType, kResident, kBitmap };
  // The whole TrueType path of one run (download and text).
  INT SendTrueTypeText(TextOutEvent* pEvent);
  // The text sequence every path ends in: brush, bounding clip, raster
  // operation, character attributes, font, cursor, spacing and Text.
  INT SendTextSequence(TextOutEvent* pEvent, XlTextPath ePath, bool bVertical, WORD wSymbolSet);
  // Character attributes of a run (a zero scale is 1).
  FLOAT GetCharScaleX(TextOutEvent* pEvent, bool bVertical);
  FLOAT GetCharScaleY(TextOutEvent* pEvent, bool bVertical);
  // The horizontal stretch of the font (1 undistorted).
  FLOAT GetFontStretch(TextOutEvent* pEvent);
  FLOAT GetCharShearY(TextOutEvent* pEvent, bool bVertical);
  // 0.01 for simulated bold, else 0.
  FLOAT GetCharBoldValue(const FontDescription* pFont);
  // The cursor of the run: its first position, moved for upright vertical
  // runs of full-width characters.
  POINT GetTextOrigin(TextOutEvent* pEvent, bool bVertical);
  // The run's spacing: x advances alone (one position with advances), or x
  // and y differences of the positions (the last 0). False when the printer
  // advances by the font's widths.
  bool GetTextSpacing(TextOutEvent* pEvent, std::vector<SHORT>* pX, std::vector<SHORT>* pY);
  // The soft-font pieces of a TrueType download; nMode 1 puts the metrics
  // in every character.
  INT SendTrueTypeTables(CApiObjFont* pFont, INT nMode);
  static const BYTE* GetGalleyCharSegment();  // 18 bytes
  static bool IsHeaderTable(DWORD dwTag, INT nMode);
  DWORD GetTableDataSize(CApiObjFont* pFont, INT nMode);
  DWORD GetFontHeaderSize(CApiObjFont* pFont, INT nMode);
  INT SendComponentGlyph(CApiFontManager* pManager, WORD wGlyph);
  INT SendComponentGlyphWithMetrics(CApiFontManager* pManager, WORD wGlyph, WORD wAdvance, WORD wBearing);
  // The components of a composite glyph (and theirs), each once per top
  // glyph, to a bounded depth.
  struct ComponentWalk;
  INT SendCompositeComponents(ComponentWalk* pWalk, const BYTE* pGlyph, DWORD cbGlyph, INT nDepth);
  // BeginChar, the run's new characters and EndChar.
  void SendNewCharacters(TextOutEvent* pEvent, INT nMode, const WORD* pCodes, const INT* pPositions, INT nCount,
                         const WORD* pGlyphs);
  // Working lists of the text paths, kept between runs so that a run
  // allocates nothing once they have grown.
  std::vector<WORD> m_textCodes;
  std::vector<WORD> m_textGlyphs;
  std::vector<WORD> m_textNewCodes;
  std::vector<INT> m_textNewPositions;
  std::vector<SHORT> m_textSpacingX;
  std::vector<SHORT> m_textSpacingY;
  std::vector<WORD> m_textSequenceCodes;
  // (TrueType download and text sequence: declarations above this line)

  // --- Text: method choice, resident fonts and bitmap fonts ----------------
  INT SelectTextMethod(TextOutEvent* pEvent);
  bool IsMixedWidthVerticalText(TextOutEvent* pEvent);
  INT SendTrueTypeTextByWidth(TextOutEvent* pEvent);
  INT SendDeviceFontText(TextOutEvent* pEvent);
  INT SendDeviceFontTextByWidth(TextOutEvent* pEvent);
  INT SendBitmapFontText(TextOutEvent* pEvent);
  // The face name the font-substitution table is searched by: a resident
  // font's device face, else the font's face; a style other than "Regular"
  // is cut from its end. Clears the italic flag of a Shift-JIS font.
  std::u16string GetSubstitutionFaceName(FontDescription* pFont);
  // The run's glyphs as a bitmap soft font (download of the glyphs the
  // printer lacks, then Text), or each glyph as a 1-bit image. fScale: the
  // page scale of the glyphs.
  INT SendBitmapFont(FLOAT fScale, TextOutEvent* pEvent);
  INT SendGlyphImages(FLOAT fScale, TextOutEvent* pEvent);
  // The glyph rotation of the page transform (-1, 0 or +1 quarter turn).
  INT GlyphRotation();
  // The 18-byte header of a bitmap soft font, big-endian fields.
  static constexpr size_t kBitmapFontHeaderSize = 18;
  static void BuildBitmapFontHeader(WORD wSymbolSet, WORD wResolution, BYTE (&abHeader)[kBitmapFontHeaderSize]);
  // A bitmap character record (10-byte head, then the glyph rows of
  // ceil(w' / 8) bytes each) of a glyph of cbBits bytes of rows from the
  // top, scaled by fScale. Empty when the glyph's bits are fewer than its
  // size needs or its rows exceed kMaxBitmapCharBytes.
  static constexpr DWORD kMaxBitmapCharBytes = 65000;
  static std::vector<BYTE> BuildBitmapChar(const GlyphHeader& glyph, const BYTE* pBits, DWORD cbBits, FLOAT fScale);
  // The codes of the last resident-font run after their conversion through
  // the font's code page; the run's record points at them.
  std::vector<WCHAR> m_awDeviceCodes;
  // (text methods and bitmap fonts: declarations above this line)

  // One entry of the clip-path cache: a path record of up to
  // kClipCachePoints points.
  static constexpr size_t kClipCacheEntries = 128;
  static constexpr DWORD kClipCachePoints = 512;
  struct ClipPathCacheEntry {
    DWORD dwFlags;
    DWORD dwCount;
    INT anPoints[2 * kClipCachePoints];
  };
  static_assert(sizeof(ClipPathCacheEntry) == 4104);

  // --- State shared by the job, page and drawing operations -------------
  WORD m_wLastPatternId = 0;
  WORD m_wTextMode = 0;
  INT m_nGrayBrightness = 0;
  INT m_nGrayContrast = 0;
  INT m_nPagesEnded = 0;
  INT m_nPageNumber = 0;
  DWORD m_dwStateFlags = 7u << kMediaSourceShift;
  WORD m_wMediaTypeIndex = 0;
  BYTE m_nColorMode = 1;  // 1 grey, 2 RGB
  DWORD m_dwCustomWidth = 0;   // tenths of a millimetre
  DWORD m_dwCustomLength = 0;  // tenths of a millimetre
  BYTE m_bFillerState = 0;
  BYTE m_bFillerEnd = 0;
  BYTE m_bFillerPrint = 0;
  BYTE m_bFillerBlank = 0;
  INT m_nFillerPageCount = 0;
  BYTE m_bColorPageSeen = 0;
  BYTE m_bCountColorPages = 0;
  INT m_nColorPageCount = 0;
  INT m_nMonoPageCount = 0;
  BYTE m_bBlankPageCandidate = 0;
  BYTE m_bIndexTabPage = 0;
  BYTE m_bDeviceSpaceC = 0;
  INT m_nClipCacheCount = 0;
  INT m_nPageListIndex = 0;
  BYTE m_bOrientation = 0;
  WORD m_wFlapShift = 0;  // device pixels
  CApiSecurityPkg* m_pSecurityPackage = nullptr;
  BYTE m_bOmitMediaType = 0;
  BYTE m_bMediaTypeUnchosen = 0;
  LPCSTR m_pszPageMediaTypeName = nullptr;
  BYTE m_bSpecialSheetSource = 0;
  BYTE m_bBackCoverDone = 0;
  BYTE m_bBackCoverByType = 0;
  BYTE m_bBackCoverBySource = 0;
  // Model traits of the security watermark that the model header does not
  // carry, as the fixture model has them: with m_bSecurityByQuality the
  // security blocks follow pdMain's quality mode (m_lSecurityQuality), else
  // they need 600 x 600 dpi.
  BYTE m_bSecurityByQuality = kModelSecurityByQuality;
  LONG m_lSecurityQuality = kModelSecurityQuality;
  PclXlDeviceChoices m_choices;
  // Set while the current page carries custom media (CustomWidth/Length).
  BYTE m_bCustomPage = 0;
  // The media size code and source of the current page.
  WORD m_wPageSizeCode = 0;
  BYTE m_bPageSource = 0;
  SHORT m_nPageDuplex = -1;

 private:
  // An arc, chord or pie record (five points) as its operator.
  void SendArcRecord(DWORD dwFlags, const POINTL* pPoints);
  // The thin-line setting of pdMain (0 when there is none).
  UINT GetThinLine() const;

  std::unique_ptr<CPclXLPrinter> m_pWriter;
  // The records of the path clip last sent (m_nClipCacheCount valid);
  // made with the emitter, so that no clip allocates. Left unset: an entry
  // is read only after a clip has filled it.
  std::unique_ptr<ClipPathCacheEntry[]> m_pClipPathCache;
  CApiPrintJob* m_pJob = nullptr;
  CApiRender* m_pRender = nullptr;
  INT m_nPdlIndex = 0;
  // User-styled pens already lengthened for thin lines.
  CPenStyleAdjuster m_penStyles;
  // Blocks of repeated rows already encoded (FindRepeatedRowBlock).
  std::vector<RepeatedRowBlock> m_repeatedRowBlocks;
  size_t m_nNextRepeatedRowBlock = 0;

  // 1-bit strips whose run-length blocks are built side by side ahead of
  // their transfers (MakeStripsAhead).
  size_t MakeBlockStripsAhead(const BitBltEvent* pEvents, size_t nEvents);
  // Lists the 1-bit strips of the records as MakeBlockStripsAhead takes
  // them, nMost at most, without building their blocks: how many records
  // were taken.
  size_t ListBlockStripsAhead(const BitBltEvent* pEvents, size_t nEvents, size_t nMost);

 public:
  // A strip made ahead: the rows SendJPEGData is to encode for it (its
  // arguments) and the JPEG stream made of them on a worker; or, for a
  // 1-bit strip, the rows and form SendImageBlocks is to send and the
  // blocks built of them on a worker.
  struct FreeBytes {
    void operator()(BYTE* p) const;
  };
  struct AheadBlock {
    bool bBuilt = false;  // false: SendImageBlocks sends the block itself
    BYTE bSent = 0;       // the mode of the bytes
    std::vector<BYTE> bytes;
  };
  struct StripAhead {
    const BYTE* pBits = nullptr;
    INT nFirstCol = 0, nFirstRow = 0, nWidth = 0, nHeight = 0;
    ptrdiff_t nStride = 0;
    std::unique_ptr<BYTE, FreeBytes> pJpeg;
    size_t cbJpeg = 0;      // 0: not encoded (SendJPEGData encodes the rows itself)
    bool bColour = false;   // whether its pixels pass the direct colour-page test
    // Blocks of a 1-bit strip (bBlocks), in their order, and what they
    // were built for: the colour table, the compression mode, the row marks
    // and the drawing row of the strip's first row.
    bool bBlocks = false;
    const RGBQUAD* pColors = nullptr;
    BYTE bMode = 0;
    const void* pRows = nullptr;
    LONG lFirstDrawnRow = 0;
    std::vector<AheadBlock> blocks;
    // A colour strip queued to the strip threads (QueueStripAhead): done
    // once a thread has made it (or it was dropped), under the queue's
    // lock; the cause when its making failed.
    bool bQueued = false;
    bool bDone = false;
    DWORD dwFault = 0;
  };
  // The threads that encode queued colour strips, and their queue.
  class StripQueue;
  struct EndStripQueue {
    void operator()(StripQueue* p) const;
  };
  // The strip made ahead for these rows (of JPEG or block strips), taken
  // out of those kept (the ones before it are dropped), or null.
  std::unique_ptr<StripAhead> TakeStripAhead(const BYTE* pBits, INT nFirstCol, INT nFirstRow, INT nWidth,
                                             INT nHeight, ptrdiff_t nStride, bool bBlocks = false);

 private:
  std::vector<std::unique_ptr<StripAhead>> m_stripsAhead;
  size_t m_nNextStripAhead = 0;
  // The strip's JPEG stream encoded from its rows, read one at a time
  // (false: a strip whose making must fail the page).
  static bool EncodeStripAhead(StripAhead& a, CApiRender* pRender);
  // Builds the blocks of a listed 1-bit strip from its bits (a block whose
  // buffers cannot be had is left to SendImageBlocks): any thread.
  bool BuildBlockStripAhead(StripAhead& a);
  // The colour strip of a plain page transfer, as SendJPEGData is to read
  // it (false: not such a strip).
  bool ColourStripOf(const BitBltEvent& e, StripAhead* pStrip, bool* pbUntouched);
  // Waits until a queued strip is made (none other than a queued one).
  void WaitForStrip(StripAhead& a);
  // Once a transfer was sent, however it went: a strip queued for its rows
  // and not taken is made to its end and dropped, so nothing reads the rows
  // after the caller got them back.
  void ReleaseQueuedStripsOf(const BitBltEvent& e);
  // Makes to their end and drops the queued strips of these rows.
  void DropQueuedStripsOf(const StripAhead& rows);
  // Declared after the strips: its threads are joined before they go.
  std::unique_ptr<StripQueue, EndStripQueue> m_pStripQueue;

 public:
  // The threads that build an image's blocks side by side (joined with the
  // emitter).
  CWorkerPool& Workers() { return m_workers; }

 private:
  CWorkerPool m_workers;
};
