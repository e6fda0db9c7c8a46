// CPdlPcl5: what the PCL5c and PCL5e emitters share. The job's CApiPDL
// object with the PDL framework base (CPDLInit); the derived emitter owns
// its command writer and hands it over here.
//
// A job writes nothing until its first page: then the PJL header, the
// printer reset and the command-language block; per sheet the page format
// (only when it changed) and the HP-GL/2 set-up; the sheet eject with its
// counting comments; the trailer at the end of the document.
//
// Drawing and text output are shared too: the clipped lines and rectangle
// fills, HP-GL/2 paths, 1-bit images, render fall-backs and glyph rasters,
// and the text, soft-font, device-font and glyph-clip files of this
// library. Each module names its entries and supplies its hooks (pattern
// selection, mask paint, brush of the text, scale divisor, TrueType
// policy). The drawing slots write nothing here; the slots for hooks the
// PCL5 modules do not take answer as a module without them.
#pragma once

#include <string>
#include <vector>

#include "framework/pdl_module_api.h"
#include "pdl/pcl5/pcl5_path_records.h"
#include "pdl/pcl5/pcl5_patterns.h"
#include "pdl/pcl5/pcl5_writer.h"
#include "pdl/pdl_init.h"
#include "pdl/pen_style_adjust.h"
#include "platform/types.h"

struct PDMAIN;
struct ClipRect;
struct FontDescription;
struct TextOutEvent;
class CApiFontManager;
class CApiObjFont;
class CApiObjRegion;

class CPdlPcl5 : public CApiPDL, public CPDLInit {
 public:
  ~CPdlPcl5() override;

  void SetPrintJob(CApiPrintJob* pJob) override;
  void DevModeChanged() override;
  void SetPdlIndex(INT nIndex) override { m_nPdlIndex = nIndex; }
  INT GetPdlIndex() override { return m_nPdlIndex; }

  INT EmitStartDoc(INT nPhase) override;
  INT EmitStartPage(INT nPhase, ULONGLONG qwPage) override;
  INT EmitEndPage(INT nPhase, BYTE bEndOfPage) override;
  INT EmitEndDoc(INT nPhase) override;
  // The run (the module's entry opens its trace first).
  INT EmitTextOut(INT nPhase, TextOutEvent* pText) override;
  // The drawing entries (pcl5_draw.cpp; the transfers pcl5_transfer.cpp).
  INT EmitStretchBlt(INT nPhase, StretchBltEvent* pEvent, INT nIgnored) override;
  INT EmitBitBlt(INT nPhase, BitBltEvent* pEvent) override;
  INT EmitPatBlt(INT nPhase, PatBltEvent* pEvent) override;
  INT EmitLineTo(INT nPhase, LineToEvent* pEvent) override;
  INT EmitFillRect(INT nPhase, FillRectEvent* pEvent) override;
  INT EmitFillPath(INT nPhase, FillPathEvent* pEvent) override;
  INT EmitStrokePath(INT nPhase, StrokePathEvent* pEvent) override;
  INT EmitStrokeAndFillPath(INT nPhase, StrokeAndFillPathEvent* pEvent) override;
  INT EmitPassThrough(INT nPhase, LPVOID pRecord) override;
  INT EmitDownloadTpdlFont(INT, LPVOID) override { return 0; }
  INT EmitScanLines(INT nPhase, ScanLinesEvent* pEvent) override;
  // Parts of the bit-block transfers: a transfer without a source fills
  // its destination with the brush's pattern through the ROP; one with a
  // source selects the brush's pattern and type, then sends the bound clip
  // of the clip rectangle that cuts the destination (BitBltClip), else the
  // module's image (SendBitBltImage). A stretch's source goes the same way
  // (StretchBltClip, SendStretchBltImage) after its pattern was selected.
  // A transfer that goes by its mask sends the mask's image instead.
  INT FillTransferDestination(const BitBltEvent& e);
  INT SendTransferSource(BitBltEvent* pEvent);
  INT SendStretchSource(StretchBltEvent* pEvent);
  template <class Event>
  RECT* BoundClipRect(const Event& e);
  virtual INT BitBltClip(BitBltEvent* pEvent, RECT* pRect) = 0;
  virtual INT SendBitBltImage(BitBltEvent* pEvent) = 0;
  virtual INT StretchBltClip(StretchBltEvent* pEvent, RECT* pRect) = 0;
  virtual INT SendStretchBltImage(StretchBltEvent* pEvent) = 0;
  virtual INT SendBitBltMask(BitBltEvent* /*pEvent*/) { return 0; }
  virtual INT SendStretchBltMask(StretchBltEvent* /*pEvent*/) { return 0; }

  bool NotifyPlugInDraw(INT nPhase, RECTL rcPage, FLOAT fScale, INT nPage, LPVOID pPageInfo) override;
  bool NotifyPlugInDraw2(INT, RECTL, FLOAT, INT, LPVOID) override { return true; }
  bool EnterDeviceSpaceA() override { return true; }
  INT LeaveDeviceSpaceA() override { return 0; }
  bool CapabilityA() override { return false; }
  bool CapabilityB() override { return false; }
  bool EnterDeviceSpaceB() override { return true; }
  INT LeaveDeviceSpaceB() override { return 0; }
  bool EnterDeviceSpaceC() override { return true; }
  INT LeaveDeviceSpaceC() override { return 0; }
  void PrepareStartDoc() override {}
  bool NotifyPlugInDraw3(INT, RECTL, FLOAT, INT, LPVOID) override { return true; }
  bool EnterDeviceSpaceD() override { return true; }
  void LeaveDeviceSpaceD() override {}
  bool IsColorPage() override { return m_bColorPage; }
  void SetBrightnessContrast(INT nBrightness, INT nContrast) override {
    m_nBrightness = nBrightness;
    m_nContrast = nContrast;
  }

  CPcl5Writer& Writer() { return m_writer; }

  // --- text output (pcl5_text_output.cpp) ---------------------------------
  // 1 graphics, 2 and 4 TrueType soft font, 3 device font, 5 graphics for a
  // run partly outside the poster clip, 255 nothing.
  INT ChooseTextMethod(TextOutEvent* pText);
  FLOAT GetTextScaleRatio(TextOutEvent* pText);
  // The point size, rounded, a run's font is selected at: for a scale-only
  // TrueType font that of its em height on the page, not of its design size.
  WORD SelectedPointSize(const FontDescription* pFont);
  INT TextOutDeviceFont(TextOutEvent* pText);
  INT TextOutAsGraphics(TextOutEvent* pText);
  INT TextOutAsRaster(FLOAT fScale, TextOutEvent* pText);
  // The text colour as the current pattern, and the transparency of the
  // run's ROP; the ROP's restore after the run.
  void SelectTextForeground(TextOutEvent* pText);
  void RestoreTextTransparency(TextOutEvent* pText);
  // One glyph image (1 bit an ink pixel, rows from the top, each padded to
  // 4 bytes; cbBits bytes held) at (x, y), cut to a one-rectangle clip or
  // to the run's box: the glyph raster of SendGlyphRaster.
  virtual INT SendLargeBitmapFont(const BYTE* pBits, size_t cbBits, INT x, INT y, INT w, INT h,
                                  CApiObjRegion* pRegion, const RECT& rcBox);

  // --- soft fonts (pcl5_softfont.cpp) --------------------------------------
  INT TextOutBitmapFont(FLOAT fScale, TextOutEvent* pText);
  INT TextOutTrueTypeFont(TextOutEvent* pText);
  DWORD GetGtSegmentSize(CApiObjFont* pFont);
  static bool IsDownloadTable(DWORD dwTag);
  DWORD GetTrueTypeHeaderSize(CApiObjFont* pFont);
  static void GetFontBoxSize(CApiFontManager* pManager, WORD* pwWidth, WORD* pwHeight);
  INT SendGcSegment();
  INT SendPaSegment(CApiFontManager* pManager);
  INT SendGtSegment(CApiObjFont* pFont);
  INT SendNullSegment();
  INT SendGlyphById(CApiFontManager* pManager, WORD wGlyph);
  // Walks a composite glyph's components (each sent with code 65535). The
  // walk keeps to the glyph's bytes, visits each glyph once and stops
  // kMaxCompositeDepth levels down.
  static constexpr int kMaxCompositeDepth = 8;
  INT SendCompositeComponents(CApiFontManager* pManager, const BYTE* pData, DWORD cbData, WORD wGlyph, bool bSkipSelf);
  // A bitmap character (format 4) in its blocks; the encoded class 2 rows
  // when they are shorter than the plain ones.
  INT SendBitmapChar(WORD wCode, LONG lLeft, LONG lTop, WORD wWidth, WORD wHeight, const BYTE* pRows);
  static bool EncodeBitmapRows(const BYTE* pRows, WORD wWidth, WORD wHeight, size_t cbLimit, std::vector<BYTE>* pOut);
  // Prints the run in its soft font.
  void PrintSoftFontRun(TextOutEvent* pText);

  // --- device fonts and substitution (pcl5_devfont.cpp) ----------------------
  // Face keys hold at most 63 units; a longer name is cut.
  static constexpr size_t kFaceKeyUnits = 64;
  INT FindFontSubstitution(TextOutEvent* pText, INT nMode);
  void GetFaceKey(FontDescription* pFont, WCHAR* pszKey);
  INT GetDeviceFontStrokeWeight(const FontDescription* pFont);
  WORD GetDeviceFontStyle(const FontDescription* pFont);
  // The driver-font file name of the model ("" without the record).
  bool GetDriverFontFile(std::string* pName);

  // --- glyph run clipping (pcl5_glyphclip.cpp) -------------------------------
  INT ClipGlyphRun(TextOutEvent* pText);
  INT GetTextClipRect(TextOutEvent* pText, RECT* pOut);
  // The rectangle limited to the printable page, in place; 0 without the
  // printer data, DEVMODE or media-size record.
  INT ClipRectToPage(RECT* pRect);

  // --- monochrome brushes and patterns (pcl5_patterns.cpp); 0 done, 1
  // refused. The brush as the current pattern; bCrossHatch: a hatch may
  // stay a printer cross-hatch (copy-pen path fills).
  INT SelectBrush(CApiObjBrush* pBrush, BYTE bCrossHatch);
  // The pattern that strokes with the pen.
  INT SelectPathBrush(CApiObjPen* pPen);
  INT BrushToPattern(CApiObjBrush* pBrush, PatternInfo* pInfo, BYTE bCrossHatch);
  // Defines a user-defined pattern (kind 2) and makes the pattern current.
  // One whose data would not fit a definition is made at a smaller scale,
  // else not at all (the pattern before stays current).
  INT RealizePattern(CApiObjBrush* pBrush, PatternInfo* pInfo);
  INT SendGrayPattern(WORD wLevel, PatternInfo* pInfo);
  INT SendDIBPattern(PatternInfo* pInfo, BYTE bFormat, const void* pBits, const void* pColors);
  static void FillGrayTile(BYTE bLevel, BYTE* pOut);
  static void DitherGrayTile(INT nPhaseX, INT nPhaseY, BYTE bLevel, BYTE* pOut);
  INT AdjustGrayLevel(INT nLevel) const;
  // The grey level of a colour: (5 R + 9 G + 2 B) >> 4.
  static INT GrayLevelOf(COLORREF color);
  void SolidToPattern(COLORREF color, PatternInfo* pInfo) const;

  // The current pattern handed to the writer: its number, its PCL pattern
  // type, the HP-GL/2 fill type and the screened vectors (each module its
  // own way).
  virtual INT SetPatternIdFromBrush() = 0;
  virtual INT SelectPatternType() = 0;
  virtual INT SelectHpglFillType(INT nFillOptions) = 0;
  virtual INT SelectHpglScreenedVectors() = 0;
  // The opaque rectangle of a text run in its background brush and mix,
  // under the run's clip; nothing without rectangle or brush.
  INT ApplyBrushPattern(TextOutEvent* pText);

  BYTE m_nPatternKind = kPatternNone;
  DWORD m_nPatternNo = 0;

  // --- clipped lines and rectangles, line attributes and raster
  // operations (pcl5_clip_lines.cpp) --------------------------------------
  // The polyline once per clip rectangle, each under its input window.
  INT DrawPolylineClipped(const pcl5::Point* pPoints, INT nCount, CApiObjRegion* pRegion);
  INT DrawPolyline(const pcl5::Point* pPoints, INT nCount);
  // The inclusive rectangle by PCL rectangle fills, one per visible part.
  INT FillRectClipped(const RECT& rc, CApiObjRegion* pRegion);
  INT FillRectArea(INT nLeft, INT nTop, INT nRight, INT nBottom, BYTE bPatternType);
  INT SetLineAttributes(DWORD dwEndCapBits, DWORD dwJoinBits, FLOAT fMiterLimit);
  INT SetLineStyle(CApiObjPen* pPen);
  INT SetLineWidth(DWORD dwWidth);
  INT SetRop3(DWORD dwRop);
  INT SetRop2(DWORD dwMix);
  INT SetHpglRop2(DWORD dwMix);
  INT SetRop3ThroughSetBits(DWORD dwRop);
  INT SetRop3ThroughClearBits(DWORD dwRop);
  // The ROP3 that applies the pen for a mix; copy pen beyond the table.
  static BYTE MixToRop3(DWORD dwMix);
  // The job resolution (DEVMODE print quality), 0 without one.
  INT Resolution() const;

  // --- HP-GL/2 paths and shapes (pcl5_hpgl_paths.cpp) ---------------------
  // The fill definition answers 1 when the polygon buffer holds the path
  // for the caller's FP (a shape without a box gives 0: nothing to fill).
  INT StrokePathHpgl(CApiObjPath* pPath, WORD wEdgeWedge, WORD wFillWedge);
  INT FillPathHpgl(CApiObjPath* pPath, WORD wEdgeWedge, WORD wFillWedge);
  // The same on path data of cbData bytes already in whole pixels.
  INT StrokePathData(const BYTE* pData, size_t cbData, WORD wEdgeWedge, WORD wFillWedge);
  INT FillPathData(const BYTE* pData, size_t cbData, WORD wEdgeWedge, WORD wFillWedge);
  // 1 when a polygon was defined (some point or figure start came).
  INT DefinePolygonHpgl(pcl5::PathReader& reader, const pcl5::PathRecord& first);
  INT DrawEllipse(const pcl5::PathRecord& rec);
  INT DrawPie(const pcl5::PathRecord& rec, WORD wEdge, WORD wFill);
  INT DrawArc(const pcl5::PathRecord& rec);
  static FLOAT AngleOfVector(double dx, double dy);

  // Number of the HP-GL/2 user line type written last (1 to 7).
  BYTE m_nLineTypeIndex = 0;

  // --- 1-bit raster images (pcl5_mono_image.cpp) --------------------------
  // The 1-bit image operations each module names in its scope traces.
  enum class MonoImageOp { kImage, kNoClip, kRectClip, kScanClip, kMaskClip, kBlock, kBoundClip };
  virtual const char* MonoImageTrace(MonoImageOp op) const = 0;

  // The source window (sx, sy, sw x sh) at (dx, dy) at its size, at most
  // dw x dh, under the clip: a 1-bit source of palette class 0 as it is
  // when bDirect, any other converted by the renderer (a source without a
  // colour table too). Nothing is read
  // outside the bitmap. A bound rectangle (exclusive edges) replaces the
  // clip. The clip's rectangles choose the form: none, one rectangle,
  // several from a negative x (one-row images), several (mask clip).
  INT SendImageMono(CApiObjBitmap* pBitmap, INT sx, INT sy, INT sw, INT sh, INT dx, INT dy, INT dw, INT dh,
                    CApiObjRegion* pClip, DWORD dwRop, bool bDirect = true, const ClipRect* pBound = nullptr);
  // The clip forms of a window of nHeight top-down rows of cbStride bytes
  // (1 bits ink, pixels past nWidth clear) placed at (x, y). Parts left of
  // or above the page are not sent.
  INT SendImageMonoNoClip(INT x, INT y, INT nWidth, INT nHeight, const BYTE* pRows, size_t cbStride);
  // Cut to the rectangle (right and bottom exclusive).
  INT SendImageMonoRectClip(INT x, INT y, INT nWidth, INT nHeight, const BYTE* pRows, size_t cbStride,
                            const ClipRect& rc);
  // Every row of every rectangle's part its own one-row image.
  INT SendImageMonoScanClip(INT x, INT y, INT nWidth, INT nHeight, const BYTE* pRows, size_t cbStride,
                            const ClipRect* pRects, DWORD nRects);
  // Two passes over the rows the rectangles cover: the white source pixels
  // inside them, then the black ones, each through its raster operation;
  // every other pixel keeps the page as it was.
  INT SendImageMonoMaskClip(INT x, INT y, INT nWidth, INT nHeight, const BYTE* pRows, size_t cbStride,
                            const ClipRect* pRects, DWORD nRects, DWORD dwRop);
  // nRows rows of cbRow bytes as one image nWidth pixels wide at (x, y):
  // each row sent as it is, all cbRow bytes (the printer keeps the first
  // nWidth pixels).
  INT SendImageMonoBlock(INT x, INT y, INT nWidth, INT nRows, size_t cbRow, const BYTE* pData);
  // A one-row image of cbCount bytes, nWidth pixels, at (x, y): PackBits
  // when not longer than the row, else unencoded.
  INT SendRasterRow(INT x, INT y, INT nWidth, size_t cbCount, const BYTE* pData);
  // A row of the current raster image: PackBits when strictly shorter,
  // else unencoded.
  INT SendPackedRow(size_t cbCount, const BYTE* pData);
  // One transfer of a row of at most 65535 bytes: PackBits when shorter
  // than the row (or as long, with bPackOnTie), else the row unencoded.
  void TransferPackedRow(size_t cbCount, const BYTE* pData, bool bPackOnTie);
  // The bits of pSource from bit nBitOffset on, realigned to bit 0 of
  // pDest: cbSource bytes read from byte nBitOffset / 8, at most cbDest
  // bytes written.
  static void CopyBitsShifted(size_t nBitOffset, size_t cbSource, size_t cbDest, const BYTE* pSource, BYTE* pDest);
  // Over the bits nFirst to nLast (inclusive) of the row: the source bits
  // ORed into plane A, ANDed into plane B; every other bit left as it is.
  static void MergeMaskSpan(INT nFirst, INT nLast, const BYTE* pSource, BYTE* pPlaneA, BYTE* pPlaneB);
  // A 1-bit colour table of nColors entries by the grey of its first two:
  // 0 black then white, 1 white then black, 2 anything else (also a table
  // of fewer than two entries); 0 for no table.
  static INT GetPaletteClass(const RGBQUAD* pColors, INT nColors);
  // The bound clip: the part of the transfer inside the rectangle, which is
  // cut to the destination in place (a negative size mirrors); 1 when
  // nothing was sent. bDirect as for SendImageMono at equal sizes.
  INT SendImageBoundClip(INT sx, INT sy, INT sw, INT sh, INT dx, INT dy, INT dw, INT dh, CApiObjBitmap* pBitmap,
                         RECT* pRect, DWORD dwRop, bool bDirect);
  // A stretch's image at its destination (mirrored by a negative size):
  // directly when bDirect and the sizes are equal, else converted by the
  // renderer at the destination size.
  INT SendStretchedMono(StretchBltEvent* pEvent, CApiObjBitmap* pImage, POINT at, bool bDirect,
                        const ClipRect* pBound = nullptr);
  // The conversion fall-backs of the two transfers: the source converted
  // by the renderer into a 1-bit work bitmap at the destination size (the
  // renderer's, else the target when it is a 1-bit bitmap that large, else
  // one of the job's), which stands in for the record's target while the
  // destination point is (0, 0) and clip and brush are set aside; then sent
  // as a 1-bit image at the destination under the clip (or under pBound).
  // A negative stretch size mirrors. A bit-block window is cut to the
  // bitmap first; a stretch's is limited to it.
  INT StretchBltMonoConverted(StretchBltEvent* pEvent, const ClipRect* pBound = nullptr);
  INT BitBltMonoConverted(BitBltEvent* pEvent);
  // The renderer's conversion of the record's source into its target (the
  // work bitmap), dithered from the page point (x, y): 1 when converted, 0
  // (and nothing sent by the fall-backs) for a source without bits, with
  // top-down rows or a window outside it.
  INT ConvertStretchSource(StretchBltEvent* pEvent, INT x, INT y);
  INT ConvertBitBltSource(BitBltEvent* pEvent, INT x, INT y);
  // The top-left w x h of a converted 1-bit work bitmap (1 bits white) as
  // a 1-bit image at (x, y) under the clip or the bound rectangle.
  INT SendConvertedMono(CApiObjBitmap* pWork, INT w, INT h, INT x, INT y, CApiObjRegion* pClip, DWORD dwRop,
                        const ClipRect* pBound);
  // A 1-bit bitmap of palette class 0 with its colour table: sent as it is.
  static bool IsPlainMono(CApiObjBitmap* pBitmap);
  // Whether the model takes the adaptive compression for 1-bit images.
  virtual bool UsesAdaptiveCompression();
  // The printer setup's GDI-mode bit (+48 bit 0): transfers' sources go out
  // as 1-bit images as they are.
  bool InGdiMode();

  // --- pixel-level output (pcl5_fallbacks.cpp) ----------------------------
  // The renderer draws the path into a 1-bit mask of its bounds (black ink
  // on white) and the mask goes out as one-row rectangle fills of the
  // record's paint; nothing when the renderer draws nothing.
  INT FillPathThroughMask(FillPathEvent* pEvent);
  INT StrokePathThroughMask(StrokePathEvent* pEvent);
  // Two passes: the inside in the fill brush, then the outline band in the
  // pen. Without a pen object from the job nothing is drawn.
  INT StrokeAndFillPathThroughMask(StrokeAndFillPathEvent* pEvent);
  INT SendScanLineRects(CApiObjPath* pPath, CApiObjRegion* pClip);
  // The 1 bits (polarity 1) or 0 bits (polarity 0) of a 1-bit bottom-up
  // mask placed at (x, y) as one-row rectangle fills of the current pattern.
  INT SendImageScanLine(CApiObjBitmap* pBitmap, INT x, INT y, INT w, INT h, CApiObjRegion* pClip, DWORD dwRop,
                        BYTE bPolarity);
  INT SendScanLineRuns(INT x0, INT y, INT nCount, const BYTE* pRow, BYTE bPolarity);
  // One glyph image (1 bit an ink pixel, rows from the top, each padded to
  // 4 bytes; cbBits bytes held) at (x, y) as a 1-bit raster image, cut to
  // a one-rectangle clip or to the run's box.
  INT SendGlyphRaster(const BYTE* pBits, size_t cbBits, INT x, INT y, INT w, INT h, CApiObjRegion* pRegion,
                      const RECT& rcBox);
  // The job preamble, sent by the first page start.
  void SendJobPreamble(ULONGLONG qwPage);
  // The envelope register shift of the page block: "RGST" with the y shift
  // of an envelope on older device generations; true when written.
  bool ApplyNewEnvelopePaperSize(CApiPrintJob* pJob, BYTE bRotation);
  // Models whose envelopes are fed flap first.
  static bool IsEnvelopeFlapModel(CApiPrintJob* pJob);
  // The manual-duplex instruction page: drawn into a bitmap of the job and
  // sent through the bit-block entry after its paper block and raster
  // set-up. The bitmap object is freed on every path.
  virtual void SendManualDuplexPage();
  // The print-policy comment lines at the end of the document.
  void SendJobComments();
  // Hands a job event to the job's plug-ins.
  void NotifyPlugInEvent(INT nEvent, INT nPage);

  CApiRender* m_pRender = nullptr;
  // The PackBits code of the row SendPackedRow sends.
  std::vector<BYTE> m_packedRow;
  INT m_nPageNumber = 0;
  INT m_nPdlIndex = 0;
  WORD m_wPatternCounter = 0;
  bool m_bSheetPending = false;
  bool m_bPreamblePending = false;
  INT m_nColorClass = 2;  // 1 monochrome job, 2 colour job
  INT m_nBrightness = 0;
  INT m_nContrast = 0;
  bool m_bColorPage = false;
  bool m_bDetectColor = false;
  // The page holds nothing but blank text so far (set by the page start of
  // a single, simplex page; cleared by every drawing).
  bool m_bOnlyBlankText = false;
  INT m_nColorPageCount = 0;
  INT m_nMonoPageCount = 0;

  // The last single-record path the HP-GL/2 path output sent (valid while
  // m_nLastSubpathCount is 1), so that an outline filled and then stroked
  // is defined once. Emptied at every page start.
  static constexpr DWORD kMaxSubpathPoints = 256;
  struct LastSubpath {
    DWORD dwFlags = 0;
    DWORD dwCount = 0;
    pcl5::Point aPoints[kMaxSubpathPoints] = {};
  };
  LastSubpath m_LastSubpath;
  INT m_nLastSubpathCount = 0;
  // The path data of cbData bytes: whether it is the cached one, and
  // caching it (true when cached). A record that does not fit in the bytes
  // counts as the path's end.
  bool IsSameAsLastSubpath(const BYTE* pData, size_t cbData) const;
  bool RememberLastSubpath(const BYTE* pData, size_t cbData);

 protected:
  CPdlPcl5(DWORD dwPdlId, const char* pszClassName, CPcl5Writer& writer);

  // What the two modules' text output does differently: the brush that
  // paints the text; the divisor of the scale ratio; whether the page's
  // blank-text flag is kept; whether the TrueType option alone chooses
  // soft fonts (else only substitution does, and Shift-JIS runs are left
  // out of it). The glyph images' colour set-up is BeforeGlyphRaster.
  virtual void SelectTextBrush(CApiObjBrush* pBrush) = 0;
  virtual FLOAT TextScaleDivisor(const FontDescription* pFont) = 0;
  virtual bool TracksBlankText() const { return false; }
  virtual bool DownloadsByTrueTypeOption() const { return false; }

  // What the two modules' drawing entries do differently: the brush (or
  // the pen) as the current fill; whether HP-GL/2 drawings set the mix
  // before the fill (else after it); the HP-GL/2 pen's colour before a line
  // or path goes out; the HP-GL/2 window of a line's clip region as a whole
  // (none: each clip rectangle its own); the paths drawn by the renderer.
  // A pattern fill sets the pixel placement before it looks at the clip's
  // bounds (else after), and its mix before the brush (else after it).
  virtual INT SelectDrawingBrush(CApiObjBrush* pBrush, BYTE bCopyMixFill) = 0;
  virtual INT SelectDrawingPen(CApiObjPen* pPen) = 0;
  virtual bool MixesBeforeHpglBrush() const = 0;
  virtual bool PlacesBeforePatBltBounds() const = 0;
  virtual bool MixesBeforePatBltBrush() const = 0;
  // What the two modules' transfers do differently (each for the job's
  // colour class): whether a bit-block transfer with a negative destination
  // size is drawn (mirrored; else nothing is); whether a bit-block source
  // without bits is refused before anything is sent; whether the brush is
  // selected before the clip is built (else only for a transfer that does
  // not go by its mask); whether the source is looked at for the bound clip
  // (one clip rectangle that cuts the destination); whether the transfer
  // goes by its mask (SendBitBltMask, SendStretchBltMask).
  virtual bool MirrorsBitBlt() const { return false; }
  virtual bool RefusesBitBltSourceWithoutBits() const { return true; }
  virtual bool SelectsTransferBrushFirst() const { return true; }
  virtual bool ClipsTransferBounds(CApiObjBitmap* pSource) { return pSource != nullptr; }
  virtual bool TakesTransferMask(CApiObjBitmap* /*pMask*/, DWORD /*dwForeRop*/, DWORD /*dwBackRop*/) { return false; }
  virtual void SelectHpglPenColor() {}
  virtual void SendLineClipWindow(CApiObjRegion* /*pClip*/) {}
  virtual INT FillPathByRender(FillPathEvent* pEvent) = 0;
  virtual INT StrokePathByRender(StrokePathEvent* pEvent) = 0;
  virtual INT StrokeAndFillPathByRender(StrokeAndFillPathEvent* pEvent) = 0;
  // How a path goes out: -1 not at all (outside its clip), 1 drawn by the
  // renderer (the printer cannot clip it), 0 in HP-GL/2.
  INT PathRoute(CApiObjRegion* pClip, CApiObjPath* pPath, const RECT& rcBounds);
  // The defined path filled in the current fill by the fill options' rule.
  void FillPathPolygon(CApiObjPath* pPath, bool bBrush, DWORD dwFillOptions);
  // A drawing clears the page's blank-text mark, where the module keeps one.
  void ClearBlankText() {
    if (TracksBlankText()) m_bOnlyBlankText = false;
  }

  // What the two modules do differently at the job level.
  virtual void DecideColorClass() {}
  virtual void OnStartDoc() {}
  // Whether the preamble writes nothing without printer data and pdMain.
  virtual bool PreambleNeedsSettings() const { return false; }
  // PJL header, printer reset, command-language block.
  virtual void WriteJobHeader();
  virtual bool ColorCountCommentWanted() const { return m_bDetectColor && (m_nColorPageCount || m_nMonoPageCount); }
  virtual bool SendsRpgBlock() const;
  virtual bool LogsColorCount() const { return m_bDetectColor; }
  virtual DWORD ColorPageTotal(DWORD dwCopies) const {
    return m_nColorClass == 1 ? 0 : static_cast<DWORD>(m_nColorPageCount) * dwCopies;
  }
  virtual bool AnchorCornerEveryFormat() const { return m_nColorClass == 1; }
  // Whether the HP-GL/2 set-up stores the page-flag key again after its IN.
  virtual bool StoresPageFlagWithHpglSetUp() const { return true; }
  // Around the page start and end (the monochrome module's two-pass manual
  // duplex).
  virtual void BeforeStartPage(INT /*nPhase*/, ULONGLONG /*qwPage*/) {}
  virtual void AfterEndPage(INT /*nPhase*/) {}
  // The definition of a user pattern under its number, and what follows
  // the realisation of any pattern.
  virtual void DefineUserPattern(const PatternInfo& /*info*/, WORD /*wDpi*/) {}
  virtual void OnPatternRealized() {}
  // Whether bitmap patterns keep the bitmap's own size on this model.
  virtual bool KeepsBitmapPatternSize() const { return false; }
  // After the copies of the page format block (monochrome module: the paper
  // source of the model's command table); true when it sent the source.
  virtual bool AfterFormatCopies() { return false; }
  // The black palette entry of a page start (colour module only).
  virtual void SetBlackColorEntry(const PDMAIN* /*pMain*/) {}
  // Whether a media-type change alone is kept as the page's key.
  virtual bool KeepsMediaKeyFor(LPCWSTR /*pszDocument*/) const { return false; }
  // The writer's page end and position reset.
  virtual void WritePageEnd(bool bRasterMark, BYTE bComments, INT nFirst, INT nSecond, LPCSTR pszPaper) = 0;
  virtual void ForgetPagePosition(const PDMAIN* pMain) = 0;

  // The pattern type of a clipped rectangle fill, from the current kind.
  virtual BYTE RectFillPatternType();
  // The length in millimetres of a user line type whose entries sum to
  // fSum pixels.
  virtual FLOAT LineTypeLength(FLOAT fSum, INT nResolution) const;
  // Whether an arc's start vector is worked out in double precision.
  virtual bool ArcStartInDouble() const { return false; }
  // The page scaling of HP-GL/2 output, and a stretched one.
  void WritePageScale(FLOAT f);
  void WalkStroke(pcl5::PathReader& reader, pcl5::PathRecord rec);
  void DrawBezierTriples(const pcl5::PathRecord& rec, DWORD first);
  void PenDownThrough(const pcl5::PathRecord& rec, DWORD first);
  CPenStyleAdjuster m_penStyles;

  // The paint of a mask's runs: the record's brush or pen, then the
  // pattern's number (and type).
  virtual void SelectMaskBrush(CApiObjBrush* pBrush) { SelectBrush(pBrush, 0); }
  virtual void SelectMaskPen(CApiObjPen* pPen) { SelectPathBrush(pPen); }
  virtual void SelectMaskPattern() {}
  // Pixels the fill mask has beyond the bounds' width and height.
  virtual INT FillMaskMargin() const { return 1; }
  // Whether a mask row starting right of the image's edge is realigned by
  // the renderer.
  virtual bool RealignsMaskRowsByRenderer() const { return false; }
  // Before the raster image of a glyph.
  virtual void BeforeGlyphRaster() {}
  // A small pattern DIB of sw x sh pixels (nBits each, rows in stored
  // order, strides in bytes) enlarged to dw x dh by repeating its pixels.
  virtual void EnlargePattern(const BYTE* pSrc, size_t cbSrcStride, LONG sw, LONG sh, BYTE* pDst, size_t cbDstStride,
                              LONG dw, LONG dh, WORD nBits);
  // The paper block of the instruction page.
  void SendInstructionPaperBlock();
  // Its raster set-up and the bitmap through the bit-block entry.
  void SendInstructionBitmap(CApiObjBitmap* pBitmap);
  // Ends what the writer holds, so that bytes written to the job directly
  // follow it.
  void HandOver();
  void EjectSheet();
  bool SheetWantsRasterMark();
  const char* m_pszClassName;

 private:
  CPcl5Writer& m_writer;
};
