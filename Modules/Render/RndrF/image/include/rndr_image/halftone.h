// One-bit conversion of the renderer: ordered dithering of grey bands with
// the renderer's halftone matrix, and scaled conversion of images of any
// usual depth to one bit per pixel with the built-in matrices.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "framework/drawing_objects_api.h"
#include "platform/types.h"

namespace rndr {

// Sides of a halftone matrix that SetDitherMatrix accepts.
inline constexpr INT kMaxDitherSide = 256;
// The print resolution that selects the 24 x 16 matrix.
inline constexpr INT kDpi1200 = 1200;

// Runs nParts parts of one piece of work, possibly side by side: true when
// every part answered true.
using PartRunner = std::function<bool(size_t nParts, const std::function<bool(size_t)>& part)>;
// Source bytes of a halftoning part at least (rounded up to whole matrix
// heights).
inline constexpr size_t kHalftonePartBytes = 512 * 1024;
// Source bytes of a step of HalftoneInSteps at most, but one matrix height
// (rows a core's cache keeps between the steps' passes).
inline constexpr size_t kHalftoneStepBytes = 160 * 1024;

// The renderer's halftone matrix: thresholds t stored as 255 - t, each row
// padded by repeating its first entries so that eight can be read from any
// column below the width.
class HalftoneMatrix {
 public:
  // Loads a width x height matrix of thresholds (row after row). False, and
  // the previous matrix kept, for a null matrix or a side below 1 or above
  // 256; false, and no matrix, when its memory cannot be had.
  bool SetDitherMatrix(const BYTE* pThresholds, INT nWidth, INT nHeight);
  bool IsLoaded() const { return m_pEntries != nullptr; }
  INT Width() const { return m_nWidth; }
  INT Height() const { return m_nHeight; }
  INT PaddedWidth() const { return m_nPadded; }
  // The stored entry (255 - threshold) of row r, column c < padded width.
  BYTE Entry(INT r, INT c) const { return m_pEntries[static_cast<size_t>(r) * m_nPadded + c]; }

  // Turns nHeight rows of nWidth 8-bit grey pixels (stride: the width
  // rounded up to 4) into 1-bit rows (stride ((width + 31) / 32) x 4) after
  // the contrast and brightness mapping (-100 to 100 each). Loads the
  // built-in 16 x 16 matrix when none is loaded; false when that fails, a
  // buffer is missing or a part run by pRunner fails. With a runner, parts
  // of the rows may be halftoned side by side: the bits are the same.
  bool HalftoneImage(const BYTE* pSrc, BYTE* pDst, INT nWidth, INT nHeight, INT nContrast, INT nBrightness,
                     const PartRunner* pRunner = nullptr);

  // Rows of one image for HalftoneImages.
  struct Rows {
    const BYTE* pSrc;
    BYTE* pDst;
    INT nHeight;
  };
  // HalftoneImage of several images of one width and tone, their parts all
  // handed to the runner together (the bits are those of one call each).
  // Images of no rows are passed over; false as HalftoneImage gives it.
  bool HalftoneImages(const Rows* pImages, size_t nImages, INT nWidth, INT nContrast, INT nBrightness,
                      const PartRunner* pRunner = nullptr);

  // Asked around each step of HalftoneInSteps: before (bDone false) and
  // after (bDone true) rows j0 to j1 (exclusive) of image nImage are
  // halftoned; false fails the image's part.
  using StepHook = std::function<bool(size_t nImage, INT j0, INT j1, bool bDone)>;
  // HalftoneImages with each image one part, its rows taken in steps of
  // whole matrix heights (about kHalftoneStepBytes of source), the hook
  // asked around each: the bits are the same. pnRows[i] rows of image i are
  // stepped over (at least its nHeight; the rows past nHeight are not
  // halftoned).
  bool HalftoneInSteps(const Rows* pImages, const INT* pnRows, size_t nImages, INT nWidth, INT nContrast,
                       INT nBrightness, const PartRunner* pRunner, const StepHook& hook);

  // The fast path's per-band lines (threshold lines, never-set lines and the
  // white bits of each matrix row), kept for the next band of the same
  // width and tone table; a new matrix drops them.
  struct FastLines {
    std::unique_ptr<BYTE[]> pLines, pWhite;
    BYTE table[256] = {};
    INT nWidth = -1, nRows = -1;
  };

 private:
  FastLines m_fast;
  std::unique_ptr<BYTE[]> m_pEntries;
  INT m_nWidth = 0;
  INT m_nHeight = 0;
  INT m_nPadded = 0;
};

// The grey mapping of HalftoneImage: table[v] for contrast and brightness.
void BuildToneTable(INT nContrast, INT nBrightness, BYTE table[256]);
// The per-pixel mapping of the conversions (contrast, then brightness).
BYTE ApplyPixelTone(BYTE v, INT nContrast, INT nBrightness);

// Scales the source rectangle of a bottom-up image (nSrcRows rows of
// nSrcStride bytes) onto the destination rectangle of a bottom-up 1-bit
// image (nDstRows rows of nDstStride bytes) with nearest samples; a negative
// destination width or height mirrors. Dithers with the 24 x 16 matrix at
// 1200 dots per inch (nPrintQuality), else with the 16 x 16 matrix after the
// tone curve when asked. Samples are taken only inside the source rectangle
// and the source image; only destination pixels inside the destination
// image are written. Returns 1.
INT ConvertImage(const BYTE* pSrc, BYTE* pDst, INT nSrcX, INT nSrcY, INT nDstX, INT nDstY, INT nSrcWidth,
                 INT nSrcHeight, INT nDstWidth, INT nDstHeight, INT nSrcStride, INT nDstStride, const DWORD* pColors,
                 INT nSrcBitCount, INT nDitherX, INT nDitherY, INT nSrcRows, INT nDstRows, DWORD dwCompression,
                 DWORD dwToneCurve, INT nBrightness, INT nContrast, INT nPrintQuality);

// The same from a bitmap object into 1-bit lines for the part rectangle of
// the destination (right and bottom exclusive; clipped to the destination
// rectangle): the first line is destination row pPart->bottom - 1, each next
// line nLineStep bytes further on, every line starting at bit 0. Returns 1.
INT ConvertBitmap(CApiObjBitmap* pBitmap, INT nSrcX, INT nSrcY, INT nSrcWidth, INT nSrcHeight, INT nDstX, INT nDstY,
                  INT nDstWidth, INT nDstHeight, const RECT* pPart, BYTE* pLines, INT nLineStep, DWORD dwToneCurve,
                  INT nBrightness, INT nContrast, INT nPrintQuality);

}  // namespace rndr
