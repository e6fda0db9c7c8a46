// The objects a print job makes from its "PDL%d" and "Render%d" module
// records: the page-description-language emitter (CApiPDL) and the render
// object (CApiRender).
//
// Both live in separately built libraries and are called by their position in
// the table of virtual operations, so the order below is a contract: never
// insert, remove, reorder or overload an entry; later operations are only
// appended. (Itanium C++ ABI: the virtual destructor takes two entries.)
//
// Every CApiPDL operation is pure virtual: a PDL module answers each one.
// CApiRender's operations after the record number answer 0, false or null
// unless the renderer overrides them.
#pragma once

#include <cstddef>

#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/page_rows.h"
#include "framework/render_records.h"
#include "platform/types.h"

class CApiPrintJob;

class CApiPDL {
 public:
  CApiPDL(const CApiPDL&) = delete;
  CApiPDL& operator=(const CApiPDL&) = delete;
  /* 0 */ virtual ~CApiPDL() = default;
  // Attaches the job (after SetPdlIndex).
  /* 1 */ virtual void SetPrintJob(CApiPrintJob* pJob) = 0;
  // The job applied a changed DEVMODE.
  /* 2 */ virtual void DevModeChanged() = 0;
  // The number n of the "PDL%d" record the object was made from.
  /* 3 */ virtual void SetPdlIndex(INT nIndex) = 0;
  /* 4 */ virtual INT GetPdlIndex() = 0;

  // Document and page flow. The phase is 0, 1 or 2 (the main feature set
  // calls in phase 1). The page descriptor carries the page number in its
  // low 32 bits and page flags in its high 32 bits.
  /*  5 */ virtual INT EmitStartDoc(INT nPhase) = 0;
  /*  6 */ virtual INT EmitStartPage(INT nPhase, ULONGLONG qwPage) = 0;
  /*  7 */ virtual INT EmitEndPage(INT nPhase, BYTE bEndOfPage) = 0;
  /*  8 */ virtual INT EmitEndDoc(INT nPhase) = 0;

  // Drawing, with the record the rendering core built for the call.
  /*  9 */ virtual INT EmitTextOut(INT nPhase, TextOutEvent* pEvent) = 0;
  /* 10 */ virtual INT EmitStretchBlt(INT nPhase, StretchBltEvent* pEvent, INT nFlag) = 0;
  /* 11 */ virtual INT EmitBitBlt(INT nPhase, BitBltEvent* pEvent) = 0;
  /* 12 */ virtual INT EmitPatBlt(INT nPhase, PatBltEvent* pEvent) = 0;
  /* 13 */ virtual INT EmitLineTo(INT nPhase, LineToEvent* pEvent) = 0;
  /* 14 */ virtual INT EmitFillRect(INT nPhase, FillRectEvent* pEvent) = 0;
  /* 15 */ virtual INT EmitFillPath(INT nPhase, FillPathEvent* pEvent) = 0;
  /* 16 */ virtual INT EmitStrokePath(INT nPhase, StrokePathEvent* pEvent) = 0;
  /* 17 */ virtual INT EmitStrokeAndFillPath(INT nPhase, StrokeAndFillPathEvent* pEvent) = 0;
  // Application data and device-font downloads (the job's pass-through and
  // download records; the latter a FontDownloadEvent, draw_events.h).
  /* 18 */ virtual INT EmitPassThrough(INT nPhase, LPVOID pRecord) = 0;
  /* 19 */ virtual INT EmitDownloadTpdlFont(INT nPhase, LPVOID pRecord) = 0;
  /* 20 */ virtual INT EmitScanLines(INT nPhase, ScanLinesEvent* pEvent) = 0;

  // Page hooks of other feature sets: phase 1 at the start of a page, 2 at
  // its end (NotifyPlugInDraw3: 0 and 1). The page information is null at
  // the end of a page.
  /* 21 */ virtual bool NotifyPlugInDraw(INT nPhase, RECTL rcPage, FLOAT fScale, INT nPage, LPVOID pPageInfo) = 0;
  /* 22 */ virtual bool NotifyPlugInDraw2(INT nPhase, RECTL rcPage, FLOAT fScale, INT nPage, LPVOID pPageInfo) = 0;

  // Device-space drawing sections: the caller draws only when Enter answers
  // true, and calls Leave after it. A: index-tab text; B: page borders and
  // crop marks; C: the watermark; D: the security package.
  /* 23 */ virtual bool EnterDeviceSpaceA() = 0;
  /* 24 */ virtual INT LeaveDeviceSpaceA() = 0;
  /* 25 */ virtual bool CapabilityA() = 0;
  /* 26 */ virtual bool CapabilityB() = 0;
  /* 27 */ virtual bool EnterDeviceSpaceB() = 0;
  /* 28 */ virtual INT LeaveDeviceSpaceB() = 0;
  /* 29 */ virtual bool EnterDeviceSpaceC() = 0;
  /* 30 */ virtual INT LeaveDeviceSpaceC() = 0;
  // Called just before EmitStartDoc.
  /* 31 */ virtual void PrepareStartDoc() = 0;
  /* 32 */ virtual bool NotifyPlugInDraw3(INT nPhase, RECTL rcPage, FLOAT fScale, INT nPage, LPVOID pPageInfo) = 0;
  /* 33 */ virtual bool EnterDeviceSpaceD() = 0;
  /* 34 */ virtual void LeaveDeviceSpaceD() = 0;
  // True when colour was found on the current page.
  /* 35 */ virtual bool IsColorPage() = 0;
  /* 36 */ virtual void SetBrightnessContrast(INT nBrightness, INT nContrast) = 0;

 protected:
  CApiPDL() = default;
};

class CApiRender {
 public:
  CApiRender(const CApiRender&) = delete;
  CApiRender& operator=(const CApiRender&) = delete;
  /*  0 */ virtual ~CApiRender() = default;
  /*  1 */ virtual CApiRender* SetPrintJob(CApiPrintJob* pJob) = 0;
  /*  2 */ virtual void DevModeChanged() = 0;
  // The number n of the "Render%d" record the object was made from.
  /*  3 */ virtual CApiRender* SetRenderIndex(INT nIndex) = 0;
  /*  4 */ virtual INT GetRenderIndex() = 0;

  // Drawing into the job's bitmaps.
  /*  5 */ virtual bool RenderBitBlt(BitBltEvent* /*pEvent*/, INT /*nIgnored*/) { return false; }
  /*  6 */ virtual bool RenderPatBlt(PatBltEvent* /*pEvent*/) { return false; }
  /*  7 */ virtual bool RenderStretchBlt(StretchBltEvent* /*pEvent*/, INT /*nIgnored*/) { return false; }
  /*  8 */ virtual bool RenderLineTo(LineToEvent* /*pEvent*/) { return false; }
  /*  9 */ virtual bool RenderTextOut(TextOutEvent* /*pEvent*/) { return false; }
  /* 10 */ virtual bool RenderFillRect(FillRectEvent* /*pEvent*/) { return false; }
  /* 11 */ virtual bool RenderFillPath(FillPathEvent* /*pEvent*/) { return false; }
  /* 12 */ virtual bool RenderStrokePath(StrokePathEvent* /*pEvent*/) { return false; }
  /* 13 */ virtual bool RenderStrokeAndFillPath(StrokeAndFillPathEvent* /*pEvent*/) { return false; }
  /* 14 */ virtual bool RenderScanLines(ScanLinesEvent* /*pEvent*/) { return false; }
  /* 15 */ virtual void SetDitherMatrix(const BYTE* /*pThresholds*/, INT /*nWidth*/, INT /*nHeight*/) {}
  /* 16 */ virtual void Reserved16(void* /*p*/, INT /*n1*/, INT /*n2*/) {}
  /* 17 */ virtual INT_PTR Reserved17(void* /*p1*/, void* /*p2*/) { return 0; }
  /* 18 */ virtual INT_PTR Reserved18(void* /*p1*/, void* /*p2*/) { return 0; }
  /* 19 */ virtual void Reserved19(void* /*p*/) {}
  // 768 bytes: 256 red, 256 green and 256 blue entries, or null.
  /* 20 */ virtual BYTE* GetColorTable() { return nullptr; }
  /* 21 */ virtual void Reserved21(INT /*n*/) {}
  /* 22 */ virtual INT_PTR Reserved22() { return 0; }

  // Clips.
  /* 23 */ virtual bool NeedsRenderFallback(CApiObjRegion* /*pClip*/, CApiObjPath* /*pPath*/) { return false; }
  /* 24 */ virtual bool BuildClipRects(CApiObjRegion* /*pClip*/, void* /*pIgnored*/) { return false; }
  /* 25 */ virtual INT_PTR Reserved25() { return 0; }
  /* 26 */ virtual bool FreeClipRects() { return false; }
  /* 27 */ virtual INT_PTR Reserved27() { return 0; }
  /* 28 */ virtual DWORD GetClipRects(CApiObjRegion* /*pClip*/, ClipRect** /*ppRects*/) { return 0; }
  // Below 0: nothing visible; above 1: a complex clip.
  /* 29 */ virtual INT ClassifyClip(CApiObjRegion* /*pClip*/, RECT* /*pBounds*/) { return 0; }

  // Image services.
  /* 30 */ virtual RECT* ShouldClipImage(INT /*x*/, INT /*y*/, INT /*nWidth*/, INT /*nHeight*/,
                                         CApiObjRegion* /*pClip*/) {
    return nullptr;
  }
  /* 31 */ virtual bool CopyImageRect(INT /*x*/, INT /*y*/, INT /*nWidth*/, INT /*nHeight*/, INT /*nDirX*/,
                                      INT /*nDirY*/, CApiObjBitmap* /*pBitmap*/, BYTE* /*pOut*/) {
    return false;
  }
  /* 32 */ virtual INT_PTR Reserved32(void* /*p1*/, void* /*p2*/, void* /*p3*/) { return 0; }
  /* 33 */ virtual INT GetRgb16Layout(DWORD /*dwCompression*/, const DWORD* /*pMasks*/) { return 0; }
  /* 34 */ virtual INT GetRgb32Layout(DWORD /*dwCompression*/, const DWORD* /*pMasks*/) { return 0; }
  // To 1 bit per pixel with dithering; the colour table holds 32-bit
  // entries, or the three masks for bit fields.
  /* 35 */ virtual INT ConvertImage(const BYTE* /*pSrc*/, BYTE* /*pDst*/, INT /*nSrcX*/, INT /*nSrcY*/, INT /*nDstX*/,
                                    INT /*nDstY*/, INT /*nSrcWidth*/, INT /*nSrcHeight*/, INT /*nDstWidth*/,
                                    INT /*nDstHeight*/, INT /*nSrcStride*/, INT /*nDstStride*/,
                                    const DWORD* /*pColors*/, INT /*nSrcBitCount*/, INT /*nDitherX*/,
                                    INT /*nDitherY*/, INT /*nSrcRows*/, INT /*nDstRows*/, DWORD /*dwCompression*/,
                                    DWORD /*dwToneCurve*/, INT /*nBrightness*/, INT /*nContrast*/) {
    return 0;
  }
  // As ConvertImage, with the brightness and contrast of the job's settings.
  /* 36 */ virtual INT ConvertImageJobTone(const BYTE* /*pSrc*/, BYTE* /*pDst*/, INT /*nSrcX*/, INT /*nSrcY*/,
                                           INT /*nDstX*/, INT /*nDstY*/, INT /*nSrcWidth*/, INT /*nSrcHeight*/,
                                           INT /*nDstWidth*/, INT /*nDstHeight*/, INT /*nSrcStride*/,
                                           INT /*nDstStride*/, const DWORD* /*pColors*/, INT /*nSrcBitCount*/,
                                           INT /*nDitherX*/, INT /*nDitherY*/, INT /*nSrcRows*/, INT /*nDstRows*/,
                                           DWORD /*dwCompression*/, DWORD /*dwToneCurve*/) {
    return 0;
  }
  // To 1-bit lines; the part rectangle (right and bottom exclusive) is the
  // part of the destination to produce.
  /* 37 */ virtual INT ConvertBitmap(CApiObjBitmap* /*pBitmap*/, INT /*nSrcX*/, INT /*nSrcY*/, INT /*nSrcWidth*/,
                                     INT /*nSrcHeight*/, INT /*nDstX*/, INT /*nDstY*/, INT /*nDstWidth*/,
                                     INT /*nDstHeight*/, const RECT* /*pPart*/, BYTE* /*pLines*/, INT /*nLineStep*/,
                                     DWORD /*dwToneCurve*/, INT /*nBrightness*/, INT /*nContrast*/) {
    return 0;
  }
  // As ConvertBitmap, with the brightness and contrast of the job's settings.
  /* 38 */ virtual INT ConvertBitmapJobTone(CApiObjBitmap* /*pBitmap*/, INT /*nSrcX*/, INT /*nSrcY*/,
                                            INT /*nSrcWidth*/, INT /*nSrcHeight*/, INT /*nDstX*/, INT /*nDstY*/,
                                            INT /*nDstWidth*/, INT /*nDstHeight*/, const RECT* /*pPart*/,
                                            BYTE* /*pLines*/, INT /*nLineStep*/, DWORD /*dwToneCurve*/) {
    return 0;
  }
  /* 39 */ virtual INT CompressRunLength(const BYTE* /*pIn*/, INT /*nLength*/, BYTE* /*pOut*/) { return 0; }
  /* 40 */ virtual INT CompressPackBits(const BYTE* /*pIn*/, INT /*nLength*/, BYTE* /*pOut*/) { return 0; }
  // The row first, the seed row second.
  /* 41 */ virtual INT CompressDeltaRow(const BYTE* /*pRow*/, const BYTE* /*pSeed*/, INT /*nLength*/,
                                        BYTE* /*pOut*/) {
    return 0;
  }

  // Work bitmaps and paths.
  /* 42 */ virtual CApiObjBitmap* GetRenderBitmap(CApiObjBitmap* /*pBitmap*/, INT /*nWidth*/, INT /*nHeight*/) {
    return nullptr;
  }
  /* 43 */ virtual CApiObjBitmap* ReleaseRenderBitmap(CApiObjBitmap* /*pBitmap*/) { return nullptr; }
  /* 44 */ virtual INT ClearRenderBitmap(CApiObjBitmap* /*pBitmap*/, BYTE /*bValue*/, INT /*nWidth*/,
                                         INT /*nHeight*/) {
    return 0;
  }
  /* 45 */ virtual void OffsetPathPoints(BYTE* /*pPathData*/, INT /*dx*/, INT /*dy*/) {}
  /* 46 */ virtual INT MixToRop(INT /*nMix*/) { return 0; }
  /* 47 */ virtual INT ExtractPixels(BYTE /*bBitCount*/, INT /*nFirst*/, INT /*nLast*/, const BYTE* /*pRow*/,
                                     BYTE* /*pOut*/, INT /*nCapacity*/) {
    return 0;
  }
  // A quarter turn; width and height are exchanged on return.
  /* 48 */ virtual bool RotateImage90(const BYTE* /*pIn*/, INT* /*pWidth*/, INT* /*pHeight*/, INT /*nBitCount*/,
                                      BYTE* /*pOut*/, INT /*nOrientation*/) {
    return false;
  }

  // JPEG.
  /* 49 */ virtual void InitDctEncoder(INT /*nWidth*/, INT /*nHeight*/, INT /*nComponents*/,
                                       const BYTE* /*pHSampling*/, const BYTE* /*pVSampling*/,
                                       const BYTE* const* /*ppQuant*/, FLOAT /*fScale*/, void* /*pIgnored1*/,
                                       void* /*pIgnored2*/, BYTE /*bColorTransform*/) {}
  // Writes the prepared image's JPEG stream into at most nCapacity bytes of
  // the output: its length, or 0 when no complete stream was made (it did
  // not fit, the input was short, the encoder failed or was not prepared).
  /* 50 */ virtual INT DctEncode(const BYTE* /*pIn*/, INT /*nLength*/, BYTE* /*pOut*/, INT /*nCapacity*/) {
    return 0;
  }

  // The one-shot request that the next bitmap becomes a DIB section.
  /* 51 */ virtual CApiRender* SetDirty() { return this; }
  /* 52 */ virtual bool TestAndClearDirty() { return false; }
  /* 53 */ virtual bool HalftoneImage(const HalftoneRequest* /*pRequest*/) { return false; }
  /* 54 */ virtual DWORD JpegEncodeRgb(INT /*nWidth*/, INT /*nHeight*/, const BYTE* /*pPixels*/, BYTE** /*ppOut*/) {
    return 0;
  }
  // The same stream as JpegEncodeRgb of the image whose rows pfnRow gives
  // one at a time, first line first: pfnRow(pContext, nLine, pRow) fills
  // the nWidth RGB pixels of line nLine into pRow and answers true (false
  // fails the stream). Only one line is held at a time, not the image.
  using JpegRowReader = bool (*)(void* pContext, INT nLine, BYTE* pRow);
  /* 55 */ virtual DWORD JpegEncodeRgbRows(INT /*nWidth*/, INT /*nHeight*/, JpegRowReader /*pfnRow*/,
                                          void* /*pContext*/, BYTE** ppOut) {
    if (ppOut) *ppOut = nullptr;
    return 0;
  }
  // Several requests as HalftoneImage does each (the same bits), possibly
  // side by side: true when every one was halftoned. Requests of no rows
  // are passed over. Here one after the other, up to the first that fails.
  /* 56 */ virtual bool HalftoneImages(const HalftoneRequest* pRequests, size_t nRequests) {
    if (!pRequests && nRequests) return false;
    for (size_t i = 0; i < nRequests; ++i)
      if (pRequests[i].nHeight > 0 && !HalftoneImage(&pRequests[i])) return false;
    return true;
  }
  // The strips of the page surface pPage (its 8-bit rows), each as
  // HalftoneImages does it, after the drawing held for their rows went into
  // them. With bErase, the rows of a strip the call drew into or halftoned
  // are filled with 0xFF once halftoned, and *pbErased answers TRUE: every
  // row of every strip then holds 0xFF (rows no one marked held it
  // already). A strip's pfnHalftoned is called once its rows are done, on
  // the thread that did them. True when every strip was halftoned (and
  // every pfnHalftoned answered true). Here all drawing held for the page
  // goes in first, the strips are halftoned one after the other and nothing
  // is filled.
  /* 57 */ virtual bool HalftonePageStrips(CApiObjBitmap* pPage, const PageStripRequest* pStrips, size_t nStrips,
                                           BOOL /*bErase*/, BOOL* pbErased) {
    if (pbErased) *pbErased = FALSE;
    if (!pStrips && nStrips) return false;
    BitsToRead(pPage);
    for (size_t i = 0; i < nStrips; ++i) {
      if (!HalftoneImages(&pStrips[i].halftone, 1)) return false;
      if (pStrips[i].pfnHalftoned && !pStrips[i].pfnHalftoned(pStrips[i].pContext, i)) return false;
    }
    return true;
  }

 protected:
  CApiRender() = default;
};

inline constexpr int kApiRenderOperationCount = 58;
