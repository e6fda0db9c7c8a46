// The row compressors of the PCL5 emitters' raster images, and the checked
// view of a source bitmap.
#pragma once

#include <cstddef>
#include <vector>

#include "framework/drawing_objects_api.h"
#include "framework/pdl_module_api.h"
#include "pdl/pcl5/pcl5_writer.h"
#include "platform/types.h"

namespace pcl5 {

// The largest adaptive block, and the headers a row may add to it (its
// own and a pending duplicate run).
inline constexpr size_t kMaxBlock = 0x7FFF;
inline constexpr size_t kRowHeaders = 6;
// The longest row an adaptive block can take.
inline constexpr size_t kMaxAdaptiveRow = kMaxBlock - kRowHeaders;

// Rows of one raster image, compressed one at a time: adaptive (method 5:
// rows gathered into blocks of at most 32767 bytes) or by row (delta row,
// or PackBits when the delta exceeds a quarter of the row). Every buffer is
// sized from the compressors' documented worst cases.
class RasterRows {
 public:
  RasterRows(CPcl5Writer& w, CApiRender* pRender, size_t cbRow, long nRows, bool bAdaptive);
  // False when a buffer could not be had or an adaptive row is longer than
  // a block takes.
  bool Ready() const { return m_bReady; }
  // The next row, cbRow bytes; the last of nRows ends the transfers. An
  // adaptive image starts a block at its first row and whenever the block
  // could not take another row with its headers.
  void Add(const BYTE* pRow);

 private:
  // The two row compressors (Add keeps the seed row and the rows left);
  // both answer the duplicate rows still pending.
  // By row: the delta row (mode 3; empty for a repeated row), or PackBits
  // (mode 2) when the delta exceeds a quarter of the row.
  long CompressRow(const BYTE* pRow);
  // Adaptive: the row's command appended to the block (delta, PackBits,
  // unencoded, or one more duplicate); bStartBlock sends the block so far
  // first and starts the next one, whose first row is PackBits or
  // unencoded. The image's first row leans on a blank seed like any other
  // row on the one before it. The last row sends the block.
  long CompressRowAdaptive(const BYTE* pRow, bool bStartBlock);
  void Append(BYTE bCommand, size_t cbCount, const BYTE* pData);
  void SendBlock();
  // Delta-row and PackBits codes of the row: their lengths.
  size_t Delta(const BYTE* pRow);
  size_t Pack(const BYTE* pRow);

  CPcl5Writer& m_w;
  CApiRender* m_pRender;
  size_t m_cbRow;
  long m_nLeft;
  bool m_bAdaptive;
  bool m_bReady = false;
  bool m_bStart = true;
  // Bytes collected in the current adaptive block.
  size_t m_nBlockFill = 0;
  long m_nPending = 0;
  std::vector<BYTE> m_seed, m_delta, m_pack, m_block;
};

// A bitmap's header, bits and colour table, checked once against what it
// holds. Rows are image rows counted from the top.
struct ImageSource {
  const BYTE* pBits = nullptr;  // stored row 0
  size_t cbStride = 0;
  INT nWidth = 0;
  INT nRows = 0;
  INT nBitCount = 0;
  DWORD dwCompression = 0;
  const RGBQUAD* pColors = nullptr;
  INT nColors = 0;  // palette entries the image senders send
  bool bTopDown = false;

  // False for a missing header or bits, a depth other than 1, 4, 8, 16, 24
  // or 32, an empty size, or bits fewer than the rows need.
  bool Make(CApiObjBitmap* pBitmap);
  const BYTE* Row(long nImageRow) const {
    const long stored = bTopDown ? nImageRow : nRows - 1 - nImageRow;
    return pBits + static_cast<size_t>(stored) * cbStride;
  }
};

// Bytes of a padded row of w pixels at b bits, in 64 bits.
inline unsigned long long PaddedRow(long long w, long long b) {
  return static_cast<unsigned long long>((w * b + 31) / 32 * 4);
}

}  // namespace pcl5
