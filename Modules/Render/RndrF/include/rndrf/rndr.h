// The render object of a print job: draws the job's drawing events into
// 8-bit grey or 24-bit colour bitmaps (band by band in raster mode) and
// keeps the clip-rectangle list and the work bitmap the PDL modules ask for.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "framework/drawing/memory_bitmap_base.h"
#include "framework/page_rows.h"
#include "framework/pdl_module_api.h"
#include "framework/render_records.h"
#include "framework/worker_pool.h"
#include "platform/types.h"
#include "rndr_image/dct_encoder.h"
#include "rndr_image/halftone.h"

class CApiFontManager;
struct FontDescription;

inline constexpr char kRenderClassName[] = "CRndrF";
inline constexpr WORD kDefaultPatternScale = 4;

// Drawing takes short paths for common raster operations while the image
// services' fast paths are on (rndr::SetFastPaths); with them off every
// pixel is evaluated by the general ROP4 rule. Both give the same pixels.

// The operations every render object shares: record number, job, the
// clip-rectangle list, the work bitmap, the image services (with the JPEG
// encoder state and the halftone matrix) and the reserved operations' fixed
// answers.
class CRndrCommon : public CApiRender {
 public:
  ~CRndrCommon() override;

  CApiRender* SetPrintJob(CApiPrintJob* pJob) override;
  CApiRender* SetRenderIndex(INT nIndex) override;
  INT GetRenderIndex() override { return m_nRenderIndex; }

  void Reserved16(void*, INT, INT) override {}
  INT_PTR Reserved17(void*, void*) override { return 0; }
  INT_PTR Reserved18(void*, void*) override { return 0; }
  void Reserved19(void*) override {}
  BYTE* GetColorTable() override { return nullptr; }
  void Reserved21(INT) override {}
  INT_PTR Reserved22() override { return 0; }
  bool NeedsRenderFallback(CApiObjRegion*, CApiObjPath*) override { return false; }
  bool BuildClipRects(CApiObjRegion* pClip, void* pIgnored) override;
  INT_PTR Reserved25() override { return 0; }
  bool FreeClipRects() override;
  INT_PTR Reserved27() override { return 0; }
  DWORD GetClipRects(CApiObjRegion* pClip, ClipRect** ppRects) override;
  INT ClassifyClip(CApiObjRegion*, RECT*) override { return 0; }
  INT_PTR Reserved32(void*, void*, void*) override { return 0; }
  CApiObjBitmap* GetRenderBitmap(CApiObjBitmap* pBitmap, INT nWidth, INT nHeight) override;
  CApiObjBitmap* ReleaseRenderBitmap(CApiObjBitmap* pBitmap) override;
  INT ClearRenderBitmap(CApiObjBitmap*, BYTE, INT, INT) override { return 0; }
  void OffsetPathPoints(BYTE*, INT, INT) override {}
  INT MixToRop(INT) override { return 0; }

  void SetDitherMatrix(const BYTE* pThresholds, INT nWidth, INT nHeight) override;
  RECT* ShouldClipImage(INT x, INT y, INT nWidth, INT nHeight, CApiObjRegion* pClip) override;
  bool CopyImageRect(INT x, INT y, INT nWidth, INT nHeight, INT nDirX, INT nDirY, CApiObjBitmap* pBitmap,
                     BYTE* pOut) override;
  INT GetRgb16Layout(DWORD dwCompression, const DWORD* pMasks) override;
  INT GetRgb32Layout(DWORD dwCompression, const DWORD* pMasks) override;
  INT ConvertImage(const BYTE* pSrc, BYTE* pDst, INT nSrcX, INT nSrcY, INT nDstX, INT nDstY, INT nSrcWidth,
                   INT nSrcHeight, INT nDstWidth, INT nDstHeight, INT nSrcStride, INT nDstStride, const DWORD* pColors,
                   INT nSrcBitCount, INT nDitherX, INT nDitherY, INT nSrcRows, INT nDstRows, DWORD dwCompression,
                   DWORD dwToneCurve, INT nBrightness, INT nContrast) override;
  INT ConvertImageJobTone(const BYTE* pSrc, BYTE* pDst, INT nSrcX, INT nSrcY, INT nDstX, INT nDstY, INT nSrcWidth,
                          INT nSrcHeight, INT nDstWidth, INT nDstHeight, INT nSrcStride, INT nDstStride,
                          const DWORD* pColors, INT nSrcBitCount, INT nDitherX, INT nDitherY, INT nSrcRows,
                          INT nDstRows, DWORD dwCompression, DWORD dwToneCurve) override;
  INT ConvertBitmap(CApiObjBitmap* pBitmap, INT nSrcX, INT nSrcY, INT nSrcWidth, INT nSrcHeight, INT nDstX, INT nDstY,
                    INT nDstWidth, INT nDstHeight, const RECT* pPart, BYTE* pLines, INT nLineStep, DWORD dwToneCurve,
                    INT nBrightness, INT nContrast) override;
  INT ConvertBitmapJobTone(CApiObjBitmap* pBitmap, INT nSrcX, INT nSrcY, INT nSrcWidth, INT nSrcHeight, INT nDstX,
                           INT nDstY, INT nDstWidth, INT nDstHeight, const RECT* pPart, BYTE* pLines,
                           INT nLineStep, DWORD dwToneCurve) override;
  INT CompressRunLength(const BYTE* pIn, INT nLength, BYTE* pOut) override;
  INT CompressPackBits(const BYTE* pIn, INT nLength, BYTE* pOut) override;
  INT CompressDeltaRow(const BYTE* pRow, const BYTE* pSeed, INT nLength, BYTE* pOut) override;
  INT ExtractPixels(BYTE bBitCount, INT nFirst, INT nLast, const BYTE* pRow, BYTE* pOut, INT nCapacity) override;
  bool RotateImage90(const BYTE* pIn, INT* pWidth, INT* pHeight, INT nBitCount, BYTE* pOut,
                     INT nOrientation) override;
  void InitDctEncoder(INT nWidth, INT nHeight, INT nComponents, const BYTE* pHSampling, const BYTE* pVSampling,
                      const BYTE* const* ppQuant, FLOAT fScale, void* pIgnored1, void* pIgnored2,
                      BYTE bColorTransform) override;
  // A stream cut short (the output full, a short input, no memory) is a
  // failure: 0, whatever was written; the encoder's status says why.
  INT DctEncode(const BYTE* pIn, INT nLength, BYTE* pOut, INT nCapacity) override;
  bool HalftoneImage(const HalftoneRequest* pRequest) override;
  // Requests of one width and tone go to the workers together; others one
  // at a time.
  bool HalftoneImages(const HalftoneRequest* pRequests, size_t nRequests) override;
  DWORD JpegEncodeRgb(INT nWidth, INT nHeight, const BYTE* pPixels, BYTE** ppOut) override;
  DWORD JpegEncodeRgbRows(INT nWidth, INT nHeight, JpegRowReader pfnRow, void* pContext, BYTE** ppOut) override;

  const rndr::CRndr_DCT& DctEncoder() const { return m_dct; }

  CApiPrintJob* Job() const { return m_pJob; }
  DWORD ClipRectCount() const { return m_dwClipCount; }

 protected:
  CRndrCommon() = default;

  // The job's print resolution (its DEVMODE's print quality), 0 without one.
  INT PrintQuality();
  // The grey-scale brightness and contrast of the job's settings (0 and 0
  // without them).
  void JobTone(INT* pBrightness, INT* pContrast);

  INT m_nRenderIndex = 0;
  CApiPrintJob* m_pJob = nullptr;
  rndr::CRndr_DCT m_dct;
  rndr::HalftoneMatrix m_halftone;
  // The threads that halftone a band's parts side by side; they end with
  // the render object, that is with the job.
  CWorkerPool m_workers;
  bool m_bRenderBitmap = false;
  CApiObjBitmap* m_pReplacedBitmap = nullptr;
  std::unique_ptr<ClipRect[]> m_clipRects;
  DWORD m_dwClipCount = 0;
};

// The renderer proper: pattern scale, dirty flag and band drawing.
class CRndrF : public CRndrCommon, private CApiPendingDrawing {
 public:
  CRndrF() = default;
  // Glyphs still held go into their surface first.
  ~CRndrF() override;

  void DevModeChanged() override;

  bool RenderBitBlt(BitBltEvent* pEvent, INT nIgnored) override;
  bool RenderPatBlt(PatBltEvent* pEvent) override;
  bool RenderStretchBlt(StretchBltEvent* pEvent, INT nIgnored) override;
  bool RenderFillRect(FillRectEvent* pEvent) override;
  bool RenderFillPath(FillPathEvent* pEvent) override;
  bool RenderLineTo(LineToEvent* pEvent) override;
  bool RenderTextOut(TextOutEvent* pEvent) override;
  bool RenderStrokePath(StrokePathEvent* pEvent) override;
  bool RenderStrokeAndFillPath(StrokeAndFillPathEvent* pEvent) override;
  bool RenderScanLines(ScanLinesEvent* pEvent) override;

  CApiRender* SetDirty() override {
    m_bDirty = true;
    return this;
  }
  bool TestAndClearDirty() override {
    const bool b = m_bDirty;
    m_bDirty = false;
    return b;
  }

  WORD PatternScale() const { return m_wPatternScale; }
  void SetPatternScale(WORD w) { m_wPatternScale = w; }

  // A bit-block transfer limited to the interior spans of a path (null: the
  // whole rectangle).
  bool BitBltWithPath(BitBltEvent* pEvent, CApiObjPath* pPath);

  // One glyph held for the page surface: its box's rows, each row's source
  // bits in one word (the box's first pixel in the highest bit), drawn
  // sixteen pixels a step from byte nLeft of each row in one value.
  struct HeldGlyph {
    BYTE* pFirstRow;      // the destination row of lTop
    std::ptrdiff_t step;  // from one row to the next below it
    size_t nLeft;
    LONG lTop, lBottom;
    int nSteps;
    BYTE bSet;
    size_t nFirstWord;  // in m_heldWords
  };
  // Takes the glyph to draw later with the others held for the same
  // surface, fill(pWords) writing its rows' words; false when it cannot (it
  // is drawn at once then).
  template <class Fill>
  bool HoldGlyph(CApiPageRows* pSurface, const HeldGlyph& glyph, const Fill& fill);
  // Draws the glyphs held, in the order they came, the surface's rows cut
  // into bands drawn side by side on the workers.
  void DrawHeld();
  // Whether glyphs are held for later: more than one raster thread and the
  // setting "TextHeld" on (unless 0; the pixels are the same either way,
  // off serves to compare). Read once by each render object.
  bool HoldsGlyphs();

  // Each strip on one worker: the glyphs held for its rows drawn, its rows
  // halftoned and (bErase) its marked rows filled with white, a few rows at
  // a time while they are in the core's cache.
  bool HalftonePageStrips(CApiObjBitmap* pPage, const PageStripRequest* pStrips, size_t nStrips, BOOL bErase,
                          BOOL* pbErased) override;

 private:
  // The held glyphs' rows from lTop to lBottom (exclusive) of each range
  // are no longer held (they were drawn); false, and nothing changed, when
  // there is no memory for the list of what is left. Called with
  // m_heldMutex held.
  bool DropHeldRows(std::vector<std::pair<LONG, LONG>> ranges);
  // Lets go of the surface once nothing is held for it (m_heldMutex held).
  void ReleaseHeldSurface();
  // Rows lTop to lBottom (exclusive) of a held glyph into its surface.
  static void DrawHeldGlyphRows(const HeldGlyph& glyph, const ULONGLONG* pWords, LONG lTop, LONG lBottom);

  // The surface asks for its held glyphs (before its bits are used).
  void DrawPending() override;

  // Text of a font without glyph objects: each glyph rendered by the font's
  // font manager and transferred as a one-bit bitmap.
  bool TextThroughFontManager(TextOutEvent* pEvent, const FontDescription* pInfo);
  DWORD FontManagerGlyphBufferSize(CApiFontManager* pManager, const FontDescription* pInfo);

  WORD m_wPatternScale = kDefaultPatternScale;
  bool m_bDirty = false;
  // Glyphs taken for the page surface and not yet drawn into it.
  std::mutex m_heldMutex;
  CApiPageRows* m_pHeldFor = nullptr;
  std::vector<HeldGlyph> m_held;
  std::vector<HeldGlyph> m_heldSpare;  // the list a drop of rows left, for the next
  // Words added for a glyph are left as they come: its fill writes each.
  template <class T>
  struct HeldWordAllocator : std::allocator<T> {
    HeldWordAllocator() = default;
    template <class U>
    HeldWordAllocator(const HeldWordAllocator<U>&) noexcept {}
    template <class U>
    struct rebind {
      using other = HeldWordAllocator<U>;
    };
    template <class U>
    void construct(U* p) noexcept {
      ::new (static_cast<void*>(p)) U;
    }
  };
  std::vector<ULONGLONG, HeldWordAllocator<ULONGLONG>> m_heldWords;
  // Set while this object asks for the surface's bits itself (to draw into
  // it): the surface's ask for the held glyphs then waits.
  std::atomic<bool> m_bOwnAccess{false};
  int m_iHoldsGlyphs = -1;  // not yet read
};

// The pattern scale a pattern-scaling setting (bits 11 to 13 of the graphics
// word of the main settings) gives: 2 for 2, 1 for 3, 4 for every other.
WORD PatternScaleOfSetting(WORD wGraphicsFlags);
// The raster-operation word a glyph is transferred with for a ROP2 mix: the
// brush combined with the destination where the glyph bit is 1, the
// destination kept elsewhere (mix 13 gives 0xE2).
DWORD GlyphRopWord(DWORD dwMix);

// A one-bit glyph image of the caller as a bitmap object, for one transfer:
// top-down rows of w bits padded to 4 bytes, colour 0 black and 1 white.
class CGlyphBitmap : public CMemoryBitmapBase {
 public:
  CGlyphBitmap(LONG lWidth, LONG lHeight, BYTE* pBits);
  bool IsValid() override { return true; }
  DWORD GetStride() override { return 0; }
  HANDLE CreateDIB(HDC) override { return nullptr; }
  BITMAPINFOHEADER* GetBitmapInfo() override { return &m_header; }
  RGBQUAD* GetColorTable() override { return m_colors; }
  void* GetBits() override { return m_pBits; }
  CApiObjBitmap* CopyFormat(CApiObjBitmap*) override { return this; }

 private:
  BITMAPINFOHEADER m_header{};
  RGBQUAD m_colors[256] = {};
  BYTE* m_pBits;
};

// A ROP2 mix (1 to 16) as a raster-operation word (ROP3 in bits 16 to 23)
// over pattern and destination (mix 1 gives 0, BLACKNESS); 0 for a mix
// outside 1 to 16 as well.
DWORD MixToRopWord(DWORD dwMix);
