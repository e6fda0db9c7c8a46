// CPdlTpdl: the PostScript-compatible emitter that the print job creates
// through the module's "GetClass" for every job in this language. It is the
// job's CApiPDL object and carries the PDL framework base (CPDLInit, PDL id
// 3) and the font downloader (CPSFont).
//
// It writes the job header, the PostScript document with its prolog, page
// setup, drawing and trailers, answers the job's setup calls and the fixed
// capability answers, and calls the page hooks of the watermark (kind 2)
// and of a kind-11 feature set.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/pdl_module_api.h"
#include "pdl/pdl_init.h"
#include "pdl/ps/ps_font.h"
#include "pdl/ps/tpdl_printer.h"
#include "platform/types.h"

// The module's names: the classes "GetClass" knows (compared without regard
// to case) and the file-name pattern of its record.
inline constexpr char kTpdlClassName[] = "CPdlTpdl";
inline constexpr char kTpdlControlSetClassName[] = "CPdlTpdlControlSet";
inline constexpr char kTpdlDialogClassName[] = "PDLDLG";
inline constexpr char kTpdlFilePattern[] = "VQPS60_%s.dll";

// Kind of the feature set whose page hook NotifyPlugInDraw2 calls.
inline constexpr DWORD kFeatureSetKindPageHook2 = 11;

// ---- Drawing and images: types -------------------------------------------
// One PostScript image as the image writers see it.
struct ImageDescriptor {
  INT winX = 0, winY = 0;      // window inside the bitmap; winY from the top row
  INT width = 0, height = 0;   // pixels written
  INT dstX = 0, dstY = 0, dstW = 0, dstH = 0;  // placement, device pixels
  INT bitsPerComponent = 0;    // min(bit count, 8)
  INT bitCount = 0;            // 1, 4, 8, 16, 24 or 32
  INT colorCount = 0;          // colour-table entries in use
  RGBQUAD* colorTable = nullptr;
  BYTE mask = 0;               // imagemask in the current colour
  BYTE invert = 0;             // inverted decode array
};

// The image data of one image, made ready before its header is written so
// that a header never stands without its data.
struct PreparedImage;

class CPdlTpdl final : public CApiPDL, public CPDLInit, public CPSFont {
 public:
  // hModule: the module's own instance (its resources).
  explicit CPdlTpdl(HMODULE hModule);
  ~CPdlTpdl() override;

  // Job setup.
  void SetPrintJob(CApiPrintJob* pJob) override;
  void DevModeChanged() override;
  void SetPdlIndex(INT nIndex) override { m_nPdlIndex = nIndex; }
  INT GetPdlIndex() override { return m_nPdlIndex; }

  // Document, page and drawing; each answers 0.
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
  INT EmitDownloadTpdlFont(INT nPhase, LPVOID pRecord) override;
  INT EmitScanLines(INT nPhase, ScanLinesEvent* pEvent) override;

  // The page hooks: the watermark's (kind 2) and that of a kind-11 feature
  // set, called with PDL id 3 only when the job has more feature sets than
  // the main one. The watermark is not called at the end of a page that is
  // still blank. True in every case.
  bool NotifyPlugInDraw(INT nPhase, RECTL rcPage, FLOAT fScale, INT nPage, LPVOID pPageInfo) override;
  bool NotifyPlugInDraw2(INT nPhase, RECTL rcPage, FLOAT fScale, INT nPage, LPVOID pPageInfo) override;

  // Device-space sections: A to C set up the device matrix where the page
  // runs in points; D is always open since this module draws no security
  // package.
  bool EnterDeviceSpaceA() override { return EnterDeviceSection(true); }
  INT LeaveDeviceSpaceA() override { return LeaveDeviceSection(); }
  bool CapabilityA() override { return true; }
  bool CapabilityB() override { return false; }
  bool EnterDeviceSpaceB() override { return EnterDeviceSection(false); }
  INT LeaveDeviceSpaceB() override { return LeaveDeviceSection(); }
  bool EnterDeviceSpaceC() override { return EnterDeviceSection(true); }
  INT LeaveDeviceSpaceC() override { return LeaveDeviceSection(); }
  void PrepareStartDoc() override {}
  // This module carries no security package: nothing to call.
  bool NotifyPlugInDraw3(INT, RECTL, FLOAT, INT, LPVOID) override { return true; }
  bool EnterDeviceSpaceD() override { return true; }
  void LeaveDeviceSpaceD() override {}
  bool IsColorPage() override { return m_bPageHasColor != 0; }
  void SetBrightnessContrast(INT, INT) override {}

  HMODULE GetModuleHandle() const { return m_hModule; }
  CApiPrintJob* GetJob() const { return m_pJob; }
  CApiRender* GetRender() const { return m_pRender; }

  // Whether nothing has been drawn on the current page. The page setup sets
  // it when blank-page detection applies and every drawing operation clears
  // it; until the page setup writes pages it stays 0 (not blank), so the
  // watermark's end-of-page hook is always called.
  BYTE m_bPageBlank = 0;
  // Colour was found on the current page (colour-page detection).
  BYTE m_bPageHasColor = 0;

  // ---- Document flow, page setup, document header and trailers, coordinate
  // spaces, application PostScript and resources ----

  // m_dwState bits.
  static constexpr DWORD kStateTurned = 1u << 0;          // pages turned by 180 degrees
  static constexpr DWORD kStateOrientationComment = 1u << 1;
  static constexpr DWORD kStateAppClip = 1u << 2;         // an application clip is in force
  static constexpr DWORD kStateSheetOpen = 1u << 3;       // a page ended without its sheet
  static constexpr DWORD kStateProcSetSent = 1u << 4;
  static constexpr DWORD kStateEps = 1u << 5;             // EPS printing switched on
  static constexpr DWORD kStateMsEps = 1u << 6;
  static constexpr DWORD kStateMsEpsCB = 1u << 7;
  static constexpr DWORD kStateSetupWritten = 1u << 8;
  static constexpr DWORD kStateAppStream = 1u << 9;       // the application writes its own PostScript
  static constexpr DWORD kStatePageStarted = 1u << 10;
  static constexpr DWORD kStateNestedClipSave = 1u << 11;
  static constexpr DWORD kStateClipSave = 1u << 12;
  static constexpr DWORD kStateJoinPath = 1u << 13;      // paths join until the application applies its clip
  static constexpr DWORD kStateSpecialSheet = 1u << 14;
  static constexpr DWORD kStateSpecialBack = 1u << 15;
  static constexpr DWORD kStateSpecialKeep = 1u << 16;
  static constexpr DWORD kStateSpecialBoth = 1u << 17;
  static constexpr DWORD kStateAppSpace = 1u << 19;       // application space entered
  static constexpr DWORD kStateDeviceSpace = 1u << 20;    // device matrix in force
  static constexpr DWORD kStateMsEpsOpen = 1u << 21;
  static constexpr DWORD kStatePageMatrix = 1u << 22;     // "PTSM" after every page setup

  // m_byPassThroughFlags bits.
  static constexpr BYTE kPassInjection = 1u << 0;
  static constexpr BYTE kPassMsp60 = 1u << 1;
  static constexpr BYTE kPassSaved = 1u << 2;
  static constexpr BYTE kPassTransformText = 1u << 3;

  // Job header: the PJL lines, the command-language lines, the binary-mode
  // switch and the decryption wrapper.
  void WriteJobHeader();
  // Job-ticket additions: the finishing PJL lines and the command-language
  // comment block of the job header, the print-management comments of the
  // document trailer, and the plug-ins' job-control lines (phase 1 in the
  // job header, 2 at the document end).
  void SendFinishingPjl();
  void SendQuillcodeComments();
  void SendPrintManagementComments();
  void SendPlugInJobControl(INT nPhase, INT nPage);
  void SetBinaryMode(bool bEncrypt);
  void WriteDecryptWrapper(bool bStart);

  // One pass-through record of cbReceived bytes (24-byte header, then the
  // block); a block longer than what arrived is refused.
  INT EmitPassThroughBlock(INT nPhase, const BYTE* pRecord, size_t cbReceived);

  // Document header, prolog and trailers.
  void EmitPSHeader();
  void EmitPageTrailer();
  void EmitPSTrailer();
  void WriteBaseProcSet();
  // Writes the module's "MACROS" resource wId between resource comments.
  void WriteResource(const char* pszName, WORD wId);

  // Coordinate spaces.
  void EnterApplicationSpace();
  void LeaveApplicationSpace();
  void EnterDeviceSpace();
  void LeaveDeviceSpace();
  void RestorePassThroughMatrix();
  void WritePassThroughData(const BYTE* pData, DWORD cbData);
  // Binary data of the job itself (the enciphered body): the whole bytes,
  // quoted in binary mode.
  void WriteBinaryJobData(const BYTE* pData, DWORD cbData);
  // The bytes in 512-byte pieces, each with the binary quoting.
  void WriteQuotedBinary(const BYTE* pData, DWORD cbData);
  // The number of points as written: n, except that 10 is 10.05.
  static double PointValue(INT nPoints);
  void EmitEnvelopeShift(INT nResolution, INT nOrientation, bool bBack);
  bool IsEnvelopeShiftExemptModel(CApiPrintJob* pJob);

  // Command-language page comments and finishing choices.
  void WriteImageRotationMark(INT nMode, INT nFrom, INT nTo);
  void WritePageCountComment();
  void WritePaperSizeComment();
  void GetStapleCorner(INT* pnPosition, const char** ppszCorner);
  void GetPunchPosition(INT* pnPosition);
  void WriteOutputBinFeature(INT nKind, WORD wBin, WORD wMailbox);

  // Device feature blocks: each writes one whole block (or nothing).
  void EmitMediaTypeFeature(WORD wCode, const char* pszName);
  void EmitInputSlotFeature(WORD wSource, const char* pszName, BYTE bWithNumber);
  void EmitDuplexFeature();
  void EmitScreenModeFeature();
  void EmitMoirePreventionFeature();
  void EmitSuperResolutionFeature();
  // The body of the halftone-screen setting (no frame) from a pdMain block
  // of cbMain bytes.
  void EmitHalftoneScreens(const BYTE* pMain, DWORD cbMain);
  // The body of the page setup: the page's coordinate system.
  void WritePageGeometry(ULONGLONG qwPage);
  // The transfer blocks shared by the document setup and the page start.
  void WriteGammaCorrectionFeature(SHORT nBrightness, SHORT nContrast);
  void WriteNegativePrintFeature();
  // The setup section's setting blocks, in their order; nOrientation is the
  // orientation the header took its geometry for. False when a block
  // stopped the header (the rest of the setup section is not written).
  bool WriteSetupBlocks(INT nOrientation);
  // Rows 17 to 19: staple (or saddle fold), punch and booklet blocks.
  void WriteFinishingBlocks();
  // The staple position and its option text by the position rules and
  // feed-edge tables, for staple code 2 or 4 (other codes: the booklet rows).
  void StaplePositionOf(BYTE byCode, INT* pnPosition, const char** ppszOption);
  // Rows 20 to 23: job management, tandem print, spool and print, document
  // management.
  void WriteJobProcessingBlocks();
  // Row 24: job retention, job storage or collate; sets m_bCollateDetails.
  // False, with the block unfinished, when no buffer could be had for a
  // stored access code: the header stops there.
  bool WriteJobHoldBlock();
  // Row 25: the barcode block (reads m_bCollateDetails).
  void WriteBarcodeBlock(INT nOrientation);
  // Row 30: rotated collation.
  void WriteRotatedCollationBlock();
  // The user-box lines of the collate block (storage mode 10).
  void WriteUserBoxLines();
  // The page-size body line for paper in device units; keeps the page width
  // in points. bNamedPaper: a paper other than the custom size.
  void WritePageSizeLine(SIZEL paper, INT nResX, INT nResY, INT nOrientationValue, bool bNamedPaper);
  // The sizes in points that a page-size line gives for paper in device
  // units, the shorter side first, and the envelope flap edge (-1 none);
  // keeps the page width in points.
  struct PageSizePoints {
    INT nFlap;
    INT nWidth;
    INT nHeight;
  };
  PageSizePoints MeasurePageSize(SIZEL paper, INT nResX, INT nResY);
  // The page-device changes of a page start (source, duplex, page size,
  // transfers); nDuplexMode is the page's effective duplex mode.
  void WritePageDeviceFeatures(ULONGLONG qwPage, INT nDuplexMode);

  // The document title (at most 80 bytes and a terminator; cbTitle >= 81).
  void GetDocumentTitle(char* pszTitle, size_t cbTitle, const BYTE* pMain, DWORD cbMain);
  // Window search record of FindWindowTitleProc.
  struct WindowSearch {
    char szText[256];
    DWORD dwFound;
  };
  static_assert(sizeof(WindowSearch) == 260);
  static BOOL FindWindowTitleProc(HWND hWnd, LPARAM lParam);
  // Whether a top-level window's title holds pszText.
  static bool IsWindowTitlePresent(const char* pszText);

  // Emitter state shared by the document, page and drawing operations.
  DWORD m_dwState = 0;
  DWORD m_dwSetupFlags = 0;     // bit 0 geometry again, bit 1 wrapped for decryption
  INT m_nColorMode = 1;         // 1 gray, 2 colour
  INT m_nPageNumber = 0;
  INT m_nDuplexListIndex = 0;
  INT m_nPageListIndex = 0;
  BYTE m_bPageListAdvanced = 0;
  // Rectangles are packed records: kept aligned so that their fields can be
  // read by reference.
  alignas(8) RECT m_rcDrawn = {0, 0, 0, 0};
  alignas(8) RECT m_rcDocument = {0, 0, 0, 0};
  alignas(8) RECT m_rcImageable = {0, 0, 0, 0};
  INT m_nResX = 0, m_nResY = 0;
  alignas(8) SIZEL m_sizePaper = {0, 0};
  DWORD m_dwPatternColor = 0xFFFFFFFFu;
  BYTE m_bAscii85 = 0;
  BYTE m_bSecondPass = 0;
  BYTE m_byPdfSource = 0;
  BYTE m_bAcrobatWindow = 0;    // the last title held ".pdf" and an Acrobat window is open
  BYTE m_bColorDetect = 0;
  INT m_nColorPages = 0, m_nMonoPages = 0;
  FLOAT m_fPatternScale = 4.0f;
  BYTE m_bReplayQueue = 0;
  BYTE m_bJobHeaderPending = 0;
  INT m_bSimplexForced = 0;
  INT m_bBlankLastCover = 0;
  BYTE m_bInstructionPage = 0;
  BYTE m_bInstructionPageDone = 0;
  INT m_nSheetSides = 0;
  INT m_bSingleLastSheet = 0;
  INT m_nLastOrientation = 0;
  const ModelDataRecord* m_pLastMediaSize = nullptr;
  WORD m_wLastMediaWidth = 0, m_wLastMediaLength = 0;
  SIZEL m_sizeLastPaper = {0, 0};
  // The media-size record that carries the envelope length allowance.
  const ModelDataRecord* m_pEnvelopeMedia = nullptr;
  WORD m_wEnvelopePaper = 0, m_wEnvelopeLength = 0;
  // Set by the job-storage block of the setup, read by its barcode block.
  BYTE m_bCollateDetails = 0;
  BYTE m_bMorientation = 0;
  BYTE m_byMorientationMode = 0;  // 1 portrait, 2 landscape
  WORD m_wLastSource = 7;         // paper source of the last input-slot selection
  INT m_nPageWidthPt = 0;         // width in points of the last page-size feature
  // Duplex state of the device as the duplex block left it.
  INT m_bLastDuplex = 0;
  WORD m_wLastDuplexMode = 0;
  BYTE m_bDuplexWritten = 0;
  BYTE m_bTumbleWritten = 0;
  BYTE m_bTabSizeSent = 0;
  SHORT m_nDocBrightness = 0, m_nDocContrast = 0;
  INT m_bNegativeSent = 0;
  BYTE m_bPassThroughUsed = 0;
  BYTE m_byPassThroughFlags = 0;
  BYTE m_byPageFlags = 0;       // bit 1: the page trailer writes no closing "H "
  BYTE m_bDiscardPage = 0;      // the page is erased instead of shown
  // The application transform that a pass-through block put in force.
  struct AppTransform {
    BYTE bWritten = 0;
    BYTE bScaled = 0;
    FLOAT fTx = 0, fTy = 0, fSx = 1, fSy = 1;
    INT nRotation = 0;
  } m_appTransform;
  // Application blocks that wait for the document setup (or, once a page
  // has started, for the document trailer), and those kept for the second
  // pass of a manual-duplex job. They belong to this emitter alone.
  std::vector<std::string> m_pendingPassThrough;
  std::vector<std::string> m_replayList;

  // ---- Text output decisions and font downloads ----------------------------
  // Font modes (the DEVMODE's TrueType options): 1 bitmap glyphs, 2 download,
  // 3 device font, 4 download as outline, 257 the driver's own download.
  // May update the run's font description (device-font index, flag bits 0,
  // 3, 6, 9 and 10).
  INT ChooseFontMode(TextOutEvent* pText);
  INT FindDeviceSubstitute(TextOutEvent* pText, INT nMode);
  // The face name the substitution table is searched with.
  std::u16string BuildFaceAndStyle(const FontDescription* pDesc);
  static bool IsSameWideString(const WCHAR* a, const WCHAR* b);
  static bool IsSimulatedBold(const FontDescription* pDesc);
  // A Shift-JIS vertical device-font run that mixes single- and double-byte
  // characters.
  bool IsMixedWidthVerticalText(const TextOutEvent* pText);
  // Shows the run in pieces of equal byte width through the operator writer.
  void EmitTextByByteWidthRuns(const TextOutEvent* pText, INT nMatrix, FLOAT* pMatrix, bool bVertical);
  static bool IsEqual(CApiObjRegion* pRegion, const RECT& rc);
  // Downloads the run's font as its mode says: 1 bitmaps, 0 a device font,
  // else DownloadFont's result. pScratch holds count + 2 units.
  INT PrepareTextFont(WCHAR* pScratch, TextOutEvent* pText);
  // EmitTextOut's character buffer for PrepareTextFont, kept between runs.
  std::vector<WCHAR> m_textScratch;
  // The printer's TrueType-to-device-font substitution table: entries of
  // 66 bytes (face name of 32 UTF-16 units, 16-bit device-font number, 0
  // none). Unset, the printer's stored table is read (tests set their own).
  static constexpr size_t kFontSubEntrySize = 66;
  std::function<std::vector<BYTE>(CApiPrintJob*)> m_fnFontSubTable;

  // ---- Cover, insert, index-tab and transparency sheets ------------------
  // The media of a special sheet at its page start (after the page-device
  // changes, before the page comment): the cover or insert tray or media
  // type, the index-tab paper, the simplex switch of a duplex job's last
  // single-sided sheet, then the transparency rules.
  void WriteSpecialSheets(ULONGLONG qwPage);
  void WriteCoverOrInsertSheet(DWORD dwPageFlags);
  void WriteIndexTabSheet(DWORD dwPageFlags);
  void WriteTransparencySheets();
  // The tray (titled pszTray, with its number) or the media type of an
  // interleave or backing sheet; bUnspecified: a tray is followed by the
  // "Unspecified" media type on models that select media at once.
  void WriteSheetMedia(const char* pszTray, bool bUnspecified);
  // The page-size feature of a special sheet (no orientation), for paper
  // (w, h) in device units at resolutions X, Y; keeps the page width in
  // points. Left out for a cover sheet when the model's settings say so.
  void WriteShortPageSizeFeature(SIZEL paper, INT nResX, INT nResY, DWORD dwPageFlags);
  // The name of media type wType (empty when it has no record or string).
  void GetMediaTypeName(WORD wType, char* pszName, size_t cbName);
  // The index-tab paper in tenths of a millimetre for a paper kind, a base
  // (1 Letter, 2 A4) and a tab extension in millimetres; a length or width
  // the rules leave unchanged is not written.
  static void GetIndexTabPaper(LONG nKind, SHORT nBase, FLOAT fExtension, SHORT* pnLength, SHORT* pnWidth);
  // The index-tab sheet of the current page and its size in device units,
  // for the page geometry.
  BYTE m_bIndexTabSheet = 0;
  alignas(8) SIZEL m_sizeTabPage = {0, 0};
  // ---- end of special sheets ----------------------------------------------

  // ---- Manual-duplex instruction page ----------------------------------------
  // Has the job make a bitmap, lets the base draw the instruction page into
  // it and sends it as a source copy of the whole bitmap at the page origin;
  // returns 1.
  INT EmitManualDuplexPage();

  // ---- Drawing, images and the operator writer ---------------------------
  // The operator writer; made with the emitter, bound to the job with it.
  CTpdlPrinter* GetPrinter() const { return m_pPrinter.get(); }

  // Byte encoders (bounds: run-length n + ceil(n / 127) + 1, ASCII85
  // 5 * ceil(n / 4) + 5 with the end marker and a zero byte, quoting 2n).
  static size_t RunLengthBound(size_t n) { return n + (n + 126) / 127 + 1; }
  static size_t Ascii85Bound(size_t n) { return 5 * ((n + 3) / 4) + 5; }
  static size_t TbcpBound(size_t n) { return 2 * n; }
  static size_t RunLengthEncode(const BYTE* pIn, size_t n, BYTE* pOut);
  // "~>" and a terminating zero byte end the text; the length excludes the zero.
  static size_t Ascii85Encode(const BYTE* pIn, size_t n, char* pOut);
  static size_t TbcpQuote(const BYTE* pIn, size_t n, BYTE* pOut);
  void WriteChunked(const BYTE* p, size_t n);
  // Lines of 80 characters while more than 81 remain, then the last 1 to 81.
  void WriteTextLines(const char* pText, size_t n);
  void WriteTextLines(const char* pszText);

  // Colour operator ("%.2f setgray" / "%.2f %.2f %.2f setrgbcolor").
  void FormatColor(char* pszOut, size_t cbOut, COLORREF color, bool bNewline);
  void WriteColor(COLORREF color, bool bNewline);
  bool IsColorPixel(BYTE b0, BYTE b1, BYTE b2) const;
  bool IsColorValue(DWORD dwColor) const;
  void MarkColorPage();

  // Clip, paths, fills, pens, patterns.
  INT EmitClip(CApiObjRegion* pClip);
  void WritePath(CApiObjPath* pPath, bool bReverse, COLORREF color, bool bFill);
  void WriteRectPath(const RECT* pRects, DWORD dwCount);
  void FillSolid(bool bEvenOdd, COLORREF color);
  void FillPattern(INT nPatternType, INT nOperation, CApiObjBrush* pBrush);
  INT PSBrushtoPattern(CApiObjBrush* pBrush, FLOAT fScale, INT nPatternFlag, INT nPenFlag);
  void StrokeWithPen(const StrokeAndFillPathEvent* pParams);
  void GSaveIf(bool bFlag);
  void GRestoreIf(bool bFlag);
  bool IsRectangle(CApiObjPath* pPath);
  static INT GetAngle(INT x, INT y);
  bool IsSameBrushPattern(CApiObjBrush* pBrush, INT nOptionA, INT nOptionB);
  void ResetPatternCache() { m_nPatternKey = 1; }
  static double Power(double base, double exponent);

  // The font matrix of a text run for the font kind of its preparation
  // (1 bitmap font, 2 outline font, 0 device font).
  void TextFontMatrix(const FontDescription* pDesc, INT nFontKind, FLOAT* pMatrix);

  // Images.
  DWORD MapRop(DWORD dwRop, bool* pbMaskMode) const;
  void EmitImageHeader(ImageDescriptor* pDesc);
  INT PSBmConvert(const BITMAPINFOHEADER* pHeader, const BYTE* pBits, const RGBQUAD* pColors, bool bGrayFromPalette,
                  bool bWindow, INT winX, INT winY, INT width, INT height);
  void EmitImagePatternProc(ImageDescriptor* pDesc, const BITMAPINFOHEADER* pHeader, const BYTE* pBits,
                            POINT ptOrigin, bool bSinglePass);
  bool GetImageBoundClipCoords(ImageDescriptor* pDesc, CApiObjRegion* pClip, bool bExclusiveEdges);

  // JPEG pass-through: a bitmap whose bits are a JPEG file (compression 4)
  // is sent as it is. The header scan answers 8 for one component, else 24,
  // with the frame's size (0 without a frame header); the trim cuts what
  // follows the last 0xD9 byte.
  static bool IsJpegBitmap(CApiObjBitmap* pBitmap);
  void EmitJPEGBlt(StretchBltEvent* pEvent);
  static INT GetBitsPerComponent(const BYTE* pData, DWORD cbData, WORD* pwWidth, WORD* pwHeight);
  static void TrimJpegAfterEndMarker(const BYTE* pData, DWORD* pcbData);

  // Data first, then the header lines and the data; nothing when the data
  // cannot be made.
  void WriteImage(ImageDescriptor* pDesc, const BITMAPINFOHEADER* pHeader, const BYTE* pBits, const RGBQUAD* pColors,
                  bool bWindow);

  // State that the document flow sets and the drawing operations read (the
  // shared members are declared with the document flow's state below).
  BYTE m_bBinaryOutput = 0;     // raw binary; neither: quoted binary
  BYTE m_bDctImage = 0;         // the image being written is DCT-encoded
  BYTE m_bSource565 = 0;        // 16-bit source in 5-6-5

 private:
  // The drawing half's helpers.
  void WriteLine(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
  void WriteText(const char* psz);
  void AddDrawn(const RECT& rc);
  // The call's clip, or no clip when it has none.
  void SelectClip(CApiObjRegion* pClip);
  bool DrawingPrologue();
  // Ends a pending application-space transform before drawing; the
  // application-space set-up belongs to the document flow.
  void EndPendingTransform();
  void StoreBrushPattern(CApiObjBrush* pBrush, INT nOptionA, INT nOptionB);
  void EmitInlineImage(ImageDescriptor* pDesc, const BYTE* pRows, POINT ptOrigin);
  bool PrepareImage(const ImageDescriptor& desc, const BITMAPINFOHEADER* pHeader, const BYTE* pBits,
                    const RGBQUAD* pColors, bool bGrayFromPalette, bool bWindow, PreparedImage* pOut);
  void WritePreparedImage(const PreparedImage& image);
  void WriteImageHeaderLines(ImageDescriptor* pDesc);
  bool CutToClip(ImageDescriptor* pDesc, CApiObjRegion* pClip, bool bExclusive);
  bool DescribeBitmap(CApiObjBitmap* pBitmap, const StretchBltEvent* p, bool bMaskMode, ImageDescriptor* pDesc);
  void FillWhite(CApiObjBitmap* pBitmap);
  // True when it switched the object-type mark on (the caller ends it).
  bool DirectImage(ImageDescriptor* pDesc, CApiObjBitmap* pSource, DWORD dwDrawn, DWORD dwRop, DWORD dwBackRop,
                   bool bMaskMode, CApiObjBrush* pBrush);
  void BrushPath(INT nPhase, StretchBltEvent* pEvent);

  std::unique_ptr<CTpdlPrinter> m_pPrinter;
  // Last pattern defined on the device.
  DWORD m_nPatternKey = 1;      // brush style; 1 none, 0 never matches
  INT m_nPatternOptA = 0, m_nPatternOptB = 0, m_nPatternResX = 0;
  DWORD m_dwPatternHatch = 0;
  LONG m_lPatternW = 0, m_lPatternH = 0;
  WORD m_wPatternBits = 0;
  DWORD m_dwPatternColors = 0;
  LONG m_lPatternOrgX = 0, m_lPatternOrgY = 0;
  BYTE m_abPatternBits[1024] = {};
  BYTE m_abPatternPalette[256 * 4] = {};
  // ---- end of drawing block ----------------------------------------------

 private:
  // Formats one line into the line buffer and writes it; a line that does
  // not fit the buffer is cut at its end.
  void Line(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
  // Writes a fixed text as it stands.
  void Text(const char* pszText);
  void Bytes(const void* p, size_t cb);
  // The operator writer's part until it is attached: forget the cached
  // device state, return the clip to the page, show or erase the page.
  void ResetWriterState();
  void ResetWriterClip();
  void ShowWriterPage(bool bErase);
  // Whether the job or the emitter runs in EPS printing (points) mode.
  bool IsPointsMode();
  bool EnterDeviceSection(bool bEndSheetSave);
  INT LeaveDeviceSection();
  void FlushList(std::vector<std::string>* pList);
  void WriteColorProcessingFeature();
  void WritePageDeviceReset();
  size_t m_nBytesWritten = 0;   // bytes handed to the job by this emitter

  // Calls the page hook of the first feature set of the job's list that
  // answers dwKind, when the list holds more than one entry.
  void CallPageHook(DWORD dwKind, INT nPhase, const RECTL& rcPage, FLOAT fScale, INT nPage, LPVOID pPageInfo);

  CApiPrintJob* m_pJob = nullptr;
  CApiRender* m_pRender = nullptr;
  HMODULE m_hModule = nullptr;
  INT m_nPdlIndex = 0;
};
