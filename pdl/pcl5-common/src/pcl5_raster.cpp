/*
 * Compresses image rows one at a time into PCL raster transfers, and checks that a bitmap's header
 * agrees with the size of its bits. Rows enter through Add, which codes each one against the seed,
 * a copy of the row before it, and then makes that row the new seed. Plain mode sends one transfer
 * per row; adaptive mode gathers rows in a block that goes out when the next row might not fit or
 * when the last row is in. ImageSource::Make fills its fields only after its checks have passed.
 */
#include "pdl/pcl5/pcl5_raster.h"

#include <algorithm>
#include <cstring>

#include "framework/page_rows.h"
#include "rndr_image/image_utils.h"

namespace pcl5 {

namespace {

constexpr BYTE kCmdUnencoded = 0;
constexpr BYTE kCmdPackBits = 2;
constexpr BYTE kCmdDelta = 3;
constexpr BYTE kCmdDuplicate = 5;
constexpr long kMaxDuplicates = 0xFFFF;

}  // namespace

// If a check fails here, m_bReady stays false and Add ignores all rows. The seed starts as zeros,
// so the first row is coded against a blank one.
RasterRows::RasterRows(CPcl5Writer& w, CApiRender* pRender, size_t cbRow, long nRows, bool bAdaptive)
    : m_w(w), m_pRender(pRender), m_cbRow(cbRow), m_nLeft(nRows), m_bAdaptive(bAdaptive) {
  if (!cbRow || nRows <= 0 || cbRow > 0x7FFFFFFF) return;
  if (bAdaptive && cbRow > kMaxAdaptiveRow) return;
  const auto n = static_cast<long long>(cbRow);
  // A row's transfer count is 16 bits: the longest code must fit it.
  if (!bAdaptive && (rndr::PackBitsWorstCase(n) > 0xFFFF || rndr::DeltaRowWorstCase(n) > 0xFFFF)) return;
  m_seed.assign(cbRow, 0);
  m_delta.resize(static_cast<size_t>(rndr::DeltaRowWorstCase(n)));
  m_pack.resize(static_cast<size_t>(rndr::PackBitsWorstCase(n)));
  if (bAdaptive) m_block.resize(kMaxBlock);
  m_bReady = true;
}

// Failure is reported as m_cbRow + 1, longer than the raw row, which pushes the caller past the
// delta method. A result of 0 is a valid one: no difference from the seed.
size_t RasterRows::Delta(const BYTE* pRow) {
  if (!m_pRender) return m_cbRow + 1;
  const INT d = m_pRender->CompressDeltaRow(pRow, m_seed.data(), static_cast<INT>(m_cbRow), m_delta.data());
  return d < 0 ? m_cbRow + 1 : std::min(static_cast<size_t>(d), m_delta.size());
}

size_t RasterRows::Pack(const BYTE* pRow) {
  if (!m_pRender) return m_cbRow + 1;
  const INT d = m_pRender->CompressPackBits(pRow, static_cast<INT>(m_cbRow), m_pack.data());
  return d <= 0 ? m_cbRow + 1 : std::min(static_cast<size_t>(d), m_pack.size());
}

void RasterRows::Add(const BYTE* pRow) {
  if (!m_bReady || m_nLeft <= 0 || !pRow) return;
  if (m_bAdaptive) CompressRowAdaptive(pRow, m_bStart || m_nBlockFill + m_cbRow + kRowHeaders > kMaxBlock);
  else CompressRow(pRow);
  // The seed may change only after the row has been coded, and m_nLeft may drop only after that
  // too, since CompressRowAdaptive recognizes the last row by m_nLeft being 1.
  std::memcpy(m_seed.data(), pRow, m_cbRow);
  --m_nLeft;
}

long RasterRows::CompressRow(const BYTE* pRow) {
  const size_t d = Delta(pRow);
  // Delta is kept while it takes at most a quarter of the row, which spares the PackBits pass.
  // With 100-byte rows, 25 bytes go out as delta and 26 lead to PackBits.
  if (d > m_cbRow / 4 && m_pRender) {
    const size_t p = Pack(pRow);
    m_w.SetCompressionMethod(2);
    m_w.TransferRasterData(static_cast<WORD>(p), m_pack.data());
  } else if (m_pRender) {
    m_w.SetCompressionMethod(3);
    m_w.TransferRasterData(static_cast<WORD>(d), m_delta.data());
  } else {
    m_w.SetCompressionMethod(0);
    m_w.TransferRasterData(static_cast<WORD>(m_cbRow), pRow);
  }
  return m_nPending;
}

void RasterRows::Append(BYTE bCommand, size_t cbCount, const BYTE* pData) {
  // A duplicate entry carries its repeat count in the two length bytes and has no data: 300
  // repeats are stored as 5, 1, 44.
  const size_t cbData = bCommand == kCmdDuplicate ? 0 : cbCount;
  if (m_nBlockFill + 3 + cbData > m_block.size()) return;
  m_block[m_nBlockFill] = bCommand;
  m_block[m_nBlockFill + 1] = static_cast<BYTE>(cbCount >> 8);
  m_block[m_nBlockFill + 2] = static_cast<BYTE>(cbCount & 0xFF);
  if (cbData) std::memcpy(&m_block[m_nBlockFill + 3], pData, cbData);
  m_nBlockFill += 3 + cbData;
}

void RasterRows::SendBlock() {
  if (m_nBlockFill) m_w.TransferRasterData(static_cast<WORD>(m_nBlockFill), m_block.data());
  m_nBlockFill = 0;
}

long RasterRows::CompressRowAdaptive(const BYTE* pRow, bool bStartBlock) {
  const bool bLast = m_nLeft == 1;
  // Whether the row's code may lean on the row before it.
  bool bLeans = true;
  if (bStartBlock) {
    m_w.SetCompressionMethod(5);
    if (m_nBlockFill > 0) {
      SendBlock();
      std::fill(m_seed.begin(), m_seed.end(), 0);
      // Whether a printer starts a block from the row before it or from a
      // blank one, the block's first row reads the same: it leans on
      // neither.
      bLeans = false;
    }
    m_nBlockFill = 0;
    m_bStart = false;
  }
  BYTE bCommand = kCmdDelta;
  // The length m_cbRow + 1 rules out both delta and duplicate, leaving PackBits or the raw row for
  // a row that must not refer to the seed.
  size_t cbLength = bLeans ? Delta(pRow) : m_cbRow + 1;
  const BYTE* pData = m_delta.data();
  if (cbLength <= m_cbRow / 4) {
    if (cbLength == 0) {
      bCommand = kCmdDuplicate;
      ++m_nPending;
    }
  } else {
    const size_t p = Pack(pRow);
    if (p < cbLength) {
      bCommand = kCmdPackBits;
      cbLength = p;
      pData = m_pack.data();
    }
    // This also catches a failed Pack, whose m_cbRow + 1 is never the shorter code.
    if (cbLength >= m_cbRow) {
      bCommand = kCmdUnencoded;
      cbLength = m_cbRow;
      pData = pRow;
    }
  }
  // A run of duplicates is never pending at a block's start: a block starts
  // only after a row that added to the one before.
  const size_t cbRowPart = bCommand == kCmdDuplicate ? 0 : cbLength;
  // The waiting run must enter the block before the row that ends it, to keep the rows in order.
  // The last row flushes it as well, or trailing duplicates would be lost.
  if (m_nPending && (cbRowPart > 0 || m_nPending >= kMaxDuplicates || bLast)) {
    Append(kCmdDuplicate, static_cast<size_t>(m_nPending), nullptr);
    m_nPending = 0;
  }
  if (cbRowPart > 0) Append(bCommand, cbLength, pData);
  if (bLast) SendBlock();
  return m_nPending;
}

bool ImageSource::Make(CApiObjBitmap* pBitmap) {
  if (!pBitmap) return false;
  const BITMAPINFOHEADER* h = pBitmap->GetBitmapInfo();
  const BYTE* bits = static_cast<const BYTE*>(BitsToRead(pBitmap));
  if (!h || !bits) return false;
  const INT bc = h->biBitCount;
  if (bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 24 && bc != 32) return false;
  // A negative height means top-down rows. The lowest LONG is refused because its magnitude,
  // 2147483648, does not fit the INT in nRows.
  if (h->biWidth <= 0 || h->biHeight == 0 || h->biHeight == static_cast<LONG>(0x80000000u)) return false;
  const long long w = h->biWidth;
  const long long rows = h->biHeight < 0 ? -static_cast<long long>(h->biHeight) : h->biHeight;
  const unsigned long long stride = PaddedRow(w, bc);
  const unsigned long long need = stride * static_cast<unsigned long long>(rows);
  // The object holds the header's image size when it gives one, else the
  // rows of its own width and height.
  if (h->biSizeImage != 0 && need > h->biSizeImage) return false;
  if (pBitmap->GetStride() != 0 && pBitmap->GetStride() < stride) return false;
  if (need > 0x7FFFFFFFull) return false;
  pBits = bits;
  cbStride = static_cast<size_t>(stride);
  nWidth = static_cast<INT>(w);
  nRows = static_cast<INT>(rows);
  nBitCount = bc;
  dwCompression = h->biCompression;
  bTopDown = h->biHeight < 0;
  pColors = pBitmap->GetColorTable();
  if (bc <= 8) {
    // A count of 256 masks to 0 and so takes the full palette, 1 << 8 = 256.
    const INT used = static_cast<INT>(h->biClrUsed & 0xFF);
    nColors = used ? used : (1 << bc);
    if (!pColors) nColors = 0;
  }
  return true;
}

}  // namespace pcl5
