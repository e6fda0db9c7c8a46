// The bitmap of an image call as the image writers read it: header, bits
// and colour table checked once against what the object holds. Private to
// pdl_pclxl.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

#include "framework/drawing_objects_api.h"
#include "framework/page_rows.h"
#include "pdl/pclxl/pdl_pclxl.h"
#include "platform/types.h"

namespace xl_image {

struct Source {
  const BYTE* pBits = nullptr;  // bottom-up row 0 (the last stored row of a top-down bitmap)
  ptrdiff_t nStride = 0;        // negative for a top-down bitmap
  INT nWidth = 0;
  INT nHeight = 0;
  INT nBitCount = 0;
  DWORD dwCompression = 0;
  INT nColorsUsed = 0;              // the low byte of the header's count
  const RGBQUAD* pColors = nullptr;  // 256 entries at most are ever read

  // False for a missing header or bits, a depth other than 1, 4, 8, 16, 24
  // or 32, an empty size, or bits fewer than the header's rows need (the
  // image size of the header when it gives one).
  bool Make(CApiObjBitmap* pBitmap);
  size_t RowBytes() const { return static_cast<size_t>(nStride < 0 ? -nStride : nStride); }
};

// A value made an INT, clamped to its range (NaN gives 0).
inline INT ClampToInt(double v) {
  if (!(v == v)) return 0;
  if (v <= -2147483648.0) return static_cast<INT>(0x80000000u);
  if (v >= 2147483647.0) return 0x7FFFFFFF;
  return static_cast<INT>(v);
}

// The bytes of a padded row of nWidth pixels at nBits bits, in 64 bits.
inline unsigned long long PaddedRow(long long nWidth, long long nBits) {
  return static_cast<unsigned long long>((nWidth * nBits + 31) / 32 * 4);
}

// Cuts the source rectangle to the bitmap and moves the destination edges
// with it, so that the part inside the bitmap lands where it would have;
// false when nothing is left of either.
bool FitSourceToBitmap(const Source& s, CPdlPclXL::ImageRect* pSrc, CPdlPclXL::ImageRect* pDst);

// Per-image choice of the form: indexed or direct, depth, reader.
struct Form {
  bool bIndexed = false;
  BYTE bDepth = 2;  // 0 one bit, 1 four bits, 2 eight bits
  CPdlPclXL::PixelReader pfnReader = nullptr;
};
Form ChooseForm(const Source& s, bool bGray, INT nSrcX, CApiRender* pRender);

// A buffer of malloc'd bytes, freed on scope exit; null when the size is 0
// or cannot be had.
struct Buffer {
  std::unique_ptr<BYTE, decltype(&std::free)> p{nullptr, &std::free};
  size_t cb = 0;
  bool Allocate(size_t n) {
    p.reset(n ? static_cast<BYTE*>(std::malloc(n)) : nullptr);
    cb = p ? n : 0;
    return p != nullptr;
  }
  bool AllocateZeroed(size_t n) {
    p.reset(n ? static_cast<BYTE*>(std::calloc(n, 1)) : nullptr);
    cb = p ? n : 0;
    return p != nullptr;
  }
  BYTE* get() const { return p.get(); }
};

// Rows per ReadImage block.
inline constexpr INT kBlockRows = 200;

// What the block loop of an image reads: the rows from nFirstRow downwards,
// nWidth pixels from nFirstCol, in the preferred compression mode (0 is used
// instead without a render module).
struct BlockPlan {
  enum Kind { kIndexed, kGray, kRgb };
  BYTE bMode = 0;
  Kind eKind = kRgb;
  const BYTE* pBits = nullptr;
  INT nFirstCol = 0;
  INT nFirstRow = 0;
  INT nWidth = 0;
  INT nHeight = 0;
  ptrdiff_t nStride = 0;
  INT nBitCount = 0;
  CPdlPclXL::PixelReader pfnReader = nullptr;
  const RGBQUAD* pColors = nullptr;
  // The row marks of a page surface the rows are read from, and the drawing
  // row (0 the top row) of the image's first row: a block of rows nothing
  // drew into is built from its first row alone (see SendImageBlocks).
  CApiPageRows* pRows = nullptr;
  LONG lFirstDrawnRow = 0;
};
// The bytes of a row as the blocks of the plan hold it.
size_t BlockRowBytes(const BlockPlan& plan);
// n rows of the plan from nFrom downwards, of bits of the stride (0: every
// row is the one at pBits), built in the block's mode (bMode: 1 run length,
// which falls back to the raw rows, mode 0, where the code would not
// shorten them) with the raw rows in raw and the sent ones in out (the
// plan's capacities); pSeed is the delta-row seed. The mode and bytes
// sent, or false when the rows could not be built. Reads only the plan's
// rows: blocks may be built side by side.
bool BuildBlock(CPdlPclXL& pdl, const BlockPlan& plan, BYTE bMode, size_t cbRow, Buffer& raw, Buffer& out,
                BYTE* pSeed, const BYTE* pBits, INT nFrom, ptrdiff_t nStride, INT n, BYTE* pbSent,
                const BYTE** ppSent, size_t* pcb);
// Every block of the image after its BeginImage, then EndImage. A block
// that cannot be built ends the compressed part: the remaining rows go out
// blank and uncompressed, so the image is always complete. A block whose
// rows the page's marks give as untouched since the erase holds one row
// over and over (the erase byte): only its first row is read, and the
// block's encoding is the one kept for that row, else made once from it.
void SendImageBlocks(CPdlPclXL& pdl, const BlockPlan& plan);

// The print quality of the job's DEVMODE (1200 selects the 32-bit cursor).
INT PrintQuality(CApiPrintJob* pJob);
// Whether the model takes JPEG images here: the JPEG flag, or the
// JPEG-option flag and the user's image-compression choice.
bool JpegAllowed(CApiPrintJob* pJob);

}  // namespace xl_image
