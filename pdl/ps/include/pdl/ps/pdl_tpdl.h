// CPdlTpdl: the PostScript-compatible emitter that the print job creates
// through the module's "GetClass" for every job in this language. It is the
// job's CApiPDL object and carries the PDL framework base (CPDLInit, PDL id
// 3) and the font downloader (CPSFont).
//
// The document, page and drawing operations write nothing yet; the object
// already answers the job's setup calls, the fixed capability answers and
// the page hooks of the watermark (kind 2) and of a kind-11 feature set.
#pragma once

#include <memory>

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

  // Document, page and drawing: nothing is written yet; each answers 0.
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

  // Device-space sections: A to C are opened (nothing to set up yet), D is
  // always open since this module draws no security package.
  bool EnterDeviceSpaceA() override { return true; }
  INT LeaveDeviceSpaceA() override { return 0; }
  bool CapabilityA() override { return true; }
  bool CapabilityB() override { return false; }
  bool EnterDeviceSpaceB() override { return true; }
  INT LeaveDeviceSpaceB() override { return 0; }
  bool EnterDeviceSpaceC() override { return true; }
  INT LeaveDeviceSpaceC() override { return 0; }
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

  // Images.
  DWORD MapRop(DWORD dwRop, bool* pbMaskMode) const;
  void EmitImageHeader(ImageDescriptor* pDesc);
  INT PSBmConvert(const BITMAPINFOHEADER* pHeader, const BYTE* pBits, const RGBQUAD* pColors, bool bGrayFromPalette,
                  bool bWindow, INT winX, INT winY, INT width, INT height);
  void EmitImagePatternProc(ImageDescriptor* pDesc, const BITMAPINFOHEADER* pHeader, const BYTE* pBits,
                            POINT ptOrigin, bool bSinglePass);
  bool GetImageBoundClipCoords(ImageDescriptor* pDesc, CApiObjRegion* pClip, bool bExclusiveEdges);

  // Data first, then the header lines and the data; nothing when the data
  // cannot be made.
  void WriteImage(ImageDescriptor* pDesc, const BITMAPINFOHEADER* pHeader, const BYTE* pBits, const RGBQUAD* pColors,
                  bool bWindow);

  // State that the document flow sets and the drawing operations read.
  DWORD m_dwState = 0;          // bit 2 application clip, 6/7 "%MSEPS" with CB, 9 application stream,
                                // 12 application clip save open, 13 path joining
  INT m_nColorMode = 2;         // 1 gray output, 2 colour output
  BYTE m_bAscii85 = 0;          // image data as ASCII85 text
  BYTE m_bBinaryOutput = 0;     // raw binary; neither: quoted binary
  BYTE m_bDctImage = 0;         // the image being written is DCT-encoded
  BYTE m_bSource565 = 0;        // 16-bit source in 5-6-5
  BYTE m_bColorDetect = 0;      // colour-page detection on for the job
  DWORD m_nColorPages = 0;
  DWORD m_dwPatternColor = 0xFFFFFFFF;  // held pattern colour, or none
  RECT m_rcDrawn = {0, 0, 0, 0};
  FLOAT m_fPatternScale = 1.0f;
  INT m_nResX = 300;
  INT m_nResY = 300;
  BYTE m_bAppClipPath = 0;      // an application clip path is in force
  BYTE m_bAppSaveOpen = 0;      // an application save bracket is open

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
  void DirectImage(ImageDescriptor* pDesc, CApiObjBitmap* pSource, DWORD dwDrawn, DWORD dwRop, DWORD dwBackRop,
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
  // Calls the page hook of the first feature set of the job's list that
  // answers dwKind, when the list holds more than one entry.
  void CallPageHook(DWORD dwKind, INT nPhase, const RECTL& rcPage, FLOAT fScale, INT nPage, LPVOID pPageInfo);

  CApiPrintJob* m_pJob = nullptr;
  CApiRender* m_pRender = nullptr;
  HMODULE m_hModule = nullptr;
  INT m_nPdlIndex = 0;
};
