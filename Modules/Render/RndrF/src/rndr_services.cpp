// The render object's image services, forwarded to the image library with
// the renderer's JPEG encoder state, halftone matrix and job settings.
#include <cstddef>
#include <functional>
#include <new>
#include <vector>

#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "rndr_image/image_utils.h"
#include "rndrf/rndr.h"

// Gives callers of the render object the image library's conversions, compression, JPEG encoding
// and halftoning. Most methods only pass their arguments on; the conversions add the job's print
// quality, and the JobTone variants also fetch brightness and contrast from the job before calling
// the plain ones. These settings are read afresh on every call and count as 0 when there is no job
// or no data. The DCT encoder and the halftone matrix are members, so what one call sets up there
// acts on later ones. Halftoning hands its parts to m_workers, whose stop condition is set along
// with the print job.
INT CRndrCommon::PrintQuality() {
  CApiPrinterData* pData = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  const DEVMODEW* pDevMode = pData ? pData->GetDevModeW() : nullptr;
  return pDevMode ? pDevMode->dmPrintQuality : 0;
}

// Both results are zeroed first, so every early return leaves them defined and callers may pass
// uninitialised variables.
void CRndrCommon::JobTone(INT* pBrightness, INT* pContrast) {
  *pBrightness = *pContrast = 0;
  CApiPrinterData* pData = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  const PrivateBlockHeader* pMain = pData ? pData->GetMainPrivateData() : nullptr;
  // The block states its own size, and the tone fields are read only if it reaches the end of
  // sMonoContrast.
  if (!pMain || pMain->dwSize < offsetof(PDMAIN, sMonoContrast) + sizeof(SHORT)) return;
  const auto* pd = reinterpret_cast<const PDMAIN*>(pMain);
  *pBrightness = pd->sMonoBrightness;
  *pContrast = pd->sMonoContrast;
}

// The matrix goes to the same m_halftone that HalftoneImage and HalftoneImages draw with, so a
// change here affects both. ConvertImage and ConvertBitmap are not handed it.
void CRndrCommon::SetDitherMatrix(const BYTE* pThresholds, INT nWidth, INT nHeight) {
  m_halftone.SetDitherMatrix(pThresholds, nWidth, nHeight);
}

RECT* CRndrCommon::ShouldClipImage(INT x, INT y, INT nWidth, INT nHeight, CApiObjRegion* pClip) {
  return rndr::ShouldClipImage(x, y, nWidth, nHeight, pClip);
}

bool CRndrCommon::CopyImageRect(INT x, INT y, INT nWidth, INT nHeight, INT nDirX, INT nDirY, CApiObjBitmap* pBitmap,
                                BYTE* pOut) {
  return rndr::CopyImageRect(x, y, nWidth, nHeight, nDirX, nDirY, pBitmap, pOut);
}

INT CRndrCommon::GetRgb16Layout(DWORD dwCompression, const DWORD* pMasks) {
  return rndr::GetRgb16Layout(dwCompression, pMasks);
}

INT CRndrCommon::GetRgb32Layout(DWORD dwCompression, const DWORD* pMasks) {
  return rndr::GetRgb32Layout(dwCompression, pMasks);
}

// The print quality is added as the last argument and cannot be chosen by the caller.
INT CRndrCommon::ConvertImage(const BYTE* pSrc, BYTE* pDst, INT nSrcX, INT nSrcY, INT nDstX, INT nDstY, INT nSrcWidth,
                              INT nSrcHeight, INT nDstWidth, INT nDstHeight, INT nSrcStride, INT nDstStride,
                              const DWORD* pColors, INT nSrcBitCount, INT nDitherX, INT nDitherY, INT nSrcRows,
                              INT nDstRows, DWORD dwCompression, DWORD dwToneCurve, INT nBrightness, INT nContrast) {
  return rndr::ConvertImage(pSrc, pDst, nSrcX, nSrcY, nDstX, nDstY, nSrcWidth, nSrcHeight, nDstWidth, nDstHeight,
                            nSrcStride, nDstStride, pColors, nSrcBitCount, nDitherX, nDitherY, nSrcRows, nDstRows,
                            dwCompression, dwToneCurve, nBrightness, nContrast, PrintQuality());
}

// Goes through ConvertImage rather than straight to the library, so the print quality is added in
// one place.
INT CRndrCommon::ConvertImageJobTone(const BYTE* pSrc, BYTE* pDst, INT nSrcX, INT nSrcY, INT nDstX, INT nDstY,
                                     INT nSrcWidth, INT nSrcHeight, INT nDstWidth, INT nDstHeight, INT nSrcStride,
                                     INT nDstStride, const DWORD* pColors, INT nSrcBitCount, INT nDitherX,
                                     INT nDitherY, INT nSrcRows, INT nDstRows, DWORD dwCompression,
                                     DWORD dwToneCurve) {
  INT nBrightness, nContrast;
  JobTone(&nBrightness, &nContrast);
  return ConvertImage(pSrc, pDst, nSrcX, nSrcY, nDstX, nDstY, nSrcWidth, nSrcHeight, nDstWidth, nDstHeight,
                      nSrcStride, nDstStride, pColors, nSrcBitCount, nDitherX, nDitherY, nSrcRows, nDstRows,
                      dwCompression, dwToneCurve, nBrightness, nContrast);
}

// Works like ConvertImage but takes a bitmap object, so stride, colours and bit count need not be
// passed.
INT CRndrCommon::ConvertBitmap(CApiObjBitmap* pBitmap, INT nSrcX, INT nSrcY, INT nSrcWidth, INT nSrcHeight,
                               INT nDstX, INT nDstY, INT nDstWidth, INT nDstHeight, const RECT* pPart, BYTE* pLines,
                               INT nLineStep, DWORD dwToneCurve, INT nBrightness, INT nContrast) {
  return rndr::ConvertBitmap(pBitmap, nSrcX, nSrcY, nSrcWidth, nSrcHeight, nDstX, nDstY, nDstWidth, nDstHeight,
                             pPart, pLines, nLineStep, dwToneCurve, nBrightness, nContrast, PrintQuality());
}

INT CRndrCommon::ConvertBitmapJobTone(CApiObjBitmap* pBitmap, INT nSrcX, INT nSrcY, INT nSrcWidth, INT nSrcHeight,
                                      INT nDstX, INT nDstY, INT nDstWidth, INT nDstHeight, const RECT* pPart,
                                      BYTE* pLines, INT nLineStep, DWORD dwToneCurve) {
  INT nBrightness, nContrast;
  JobTone(&nBrightness, &nContrast);
  return ConvertBitmap(pBitmap, nSrcX, nSrcY, nSrcWidth, nSrcHeight, nDstX, nDstY, nDstWidth, nDstHeight, pPart,
                       pLines, nLineStep, dwToneCurve, nBrightness, nContrast);
}

// No output capacity is passed here, nor in the next two methods, so the caller must provide a
// pOut that also holds input which does not shrink.
INT CRndrCommon::CompressRunLength(const BYTE* pIn, INT nLength, BYTE* pOut) {
  return rndr::CompressRunLength(pIn, nLength, pOut);
}

INT CRndrCommon::CompressPackBits(const BYTE* pIn, INT nLength, BYTE* pOut) {
  return rndr::CompressPackBits(pIn, nLength, pOut);
}

INT CRndrCommon::CompressDeltaRow(const BYTE* pRow, const BYTE* pSeed, INT nLength, BYTE* pOut) {
  return rndr::CompressDeltaRow(pRow, pSeed, nLength, pOut);
}

INT CRndrCommon::ExtractPixels(BYTE bBitCount, INT nFirst, INT nLast, const BYTE* pRow, BYTE* pOut, INT nCapacity) {
  return rndr::ExtractPixels(bBitCount, nFirst, nLast, pRow, pOut, nCapacity);
}

// The library's number is reduced to success or failure: any nonzero result is true.
bool CRndrCommon::RotateImage90(const BYTE* pIn, INT* pWidth, INT* pHeight, INT nBitCount, BYTE* pOut,
                                INT nOrientation) {
  return rndr::RotateImage90(pIn, pWidth, pHeight, nBitCount, pOut, nOrientation) != 0;
}

// Sets up the m_dct state that DctEncode works on, so it has to run first. The two unnamed
// pointers are ignored.
void CRndrCommon::InitDctEncoder(INT nWidth, INT nHeight, INT nComponents, const BYTE* pHSampling,
                                 const BYTE* pVSampling, const BYTE* const* ppQuant, FLOAT fScale, void*, void*,
                                 BYTE bColorTransform) {
  m_dct.InitDctEncoder(nWidth, nHeight, nComponents, pHSampling, pVSampling, ppQuant, fScale, bColorTransform);
}

INT CRndrCommon::DctEncode(const BYTE* pIn, INT nLength, BYTE* pOut, INT nCapacity) {
  // Checked before the cast to size_t below, which would turn a capacity of -1 into an enormous
  // one.
  if (!pOut || nCapacity <= 0) return 0;
  const INT n = m_dct.DctEncode(pIn, nLength, pOut, static_cast<size_t>(nCapacity));
  // A length is reported only once the encoder has finished. In any other state the result is 0,
  // so output that is not complete is never taken for a whole stream.
  return m_dct.Status() == rndr::kDctFinished ? n : 0;
}

bool CRndrCommon::HalftoneImage(const HalftoneRequest* pRequest) {
  if (!pRequest) return false;
  // The runner captures this and is passed by address, so it is valid only until the call returns.
  const rndr::PartRunner runner = [this](size_t nParts, const std::function<bool(size_t)>& part) {
    return m_workers.Run(nParts, part);
  };
  // Contrast comes before brightness here, the reverse of ConvertImage and ConvertBitmap.
  return m_halftone.HalftoneImage(pRequest->pSource, pRequest->pDest, pRequest->nWidth, pRequest->nHeight,
                                  pRequest->nContrast, pRequest->nBrightness, &runner);
}

// Several images are halftoned as one batch when they share width, contrast and brightness; their
// heights may differ. Otherwise the base class gets the whole list. A null list is accepted only
// with a count of 0.
bool CRndrCommon::HalftoneImages(const HalftoneRequest* pRequests, size_t nRequests) {
  if (!pRequests && nRequests) return false;
  bool bAlike = true;
  for (size_t i = 1; i < nRequests && bAlike; ++i)
    bAlike = pRequests[i].nWidth == pRequests[0].nWidth && pRequests[i].nContrast == pRequests[0].nContrast &&
             pRequests[i].nBrightness == pRequests[0].nBrightness;
  std::vector<rndr::HalftoneMatrix::Rows> images;
  // Memory is needed only for batching. If it runs out, the list is emptied and the requests take
  // the base class path below instead of failing.
  try {
    if (bAlike && nRequests > 1) {
      images.reserve(nRequests);
      // Requests without rows are left out of the batch: heights 10, 0 and 20 give two images.
      for (size_t i = 0; i < nRequests; ++i)
        if (pRequests[i].nHeight > 0)
          images.push_back({pRequests[i].pSource, pRequests[i].pDest, pRequests[i].nHeight});
    }
  } catch (const std::bad_alloc&) {
    images.clear();
  }
  // Fewer than two images are not worth a batch. The base class receives the original requests,
  // including those left out above: heights 10 and 0 leave one image, yet both requests are passed
  // on.
  if (images.size() < 2) return CApiRender::HalftoneImages(pRequests, nRequests);
  const rndr::PartRunner runner = [this](size_t nParts, const std::function<bool(size_t)>& part) {
    return m_workers.Run(nParts, part);
  };
  // The first request can speak for all of them, because bAlike held for everything in the batch.
  return m_halftone.HalftoneImages(images.data(), images.size(), pRequests[0].nWidth, pRequests[0].nContrast,
                                   pRequests[0].nBrightness, &runner);
}

DWORD CRndrCommon::JpegEncodeRgb(INT nWidth, INT nHeight, const BYTE* pPixels, BYTE** ppOut) {
  return rndr::JpegEncodeRgb(nWidth, nHeight, pPixels, ppOut);
}

DWORD CRndrCommon::JpegEncodeRgbRows(INT nWidth, INT nHeight, JpegRowReader pfnRow, void* pContext, BYTE** ppOut) {
  return rndr::JpegEncodeRgbRows(nWidth, nHeight, pfnRow, pContext, ppOut);
}
