// CObjBitmap.
#include "framework/drawing/obj_bitmap.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "framework/debug.h"
#include "framework/pdl_module_api.h"
#include "framework/print_job_api.h"
#include "platform/screen.h"
#include "platform/settings.h"

namespace {

// Widens before negating, so the smallest LONG, -2147483648, gives 2147483648 instead of
// overflowing. Heights are negative for top-down bitmaps.
size_t AbsHeight(LONG h) { return static_cast<size_t>(h < 0 ? -static_cast<long long>(h) : h); }

}  // namespace

bool PageRowSkipEnabled() {
  // Every bitmap made asks (a glyph's too): the setting is read again only
  // once a setting changed. The word holds the generation read, a bit for
  // "read" and the answer.
  static std::atomic<uint64_t> cached{0};
  // Read before the setting itself: if a setting changes in between, the word is stored under the
  // old generation and the next call reads again. Generation 5 with the answer on is stored as 5 *
  // 4 + 2 + 1 = 23. The initial 0 lacks the "read" bit, so the first call always reads.
  const uint64_t now = zv::settings::Generation();
  const uint64_t seen = cached.load(std::memory_order_acquire);
  if ((seen & 2) && (seen >> 2) == now) return (seen & 1) != 0;
  const bool bOn = zv::settings::GetInt("PageRowSkip", 1) != 0;
  cached.store((now << 2) | 2 | (bOn ? 1 : 0), std::memory_order_release);
  return bOn;
}

// Tells whether the target can show the colour exactly. Without a target or header, or above 8
// bits a pixel, the answer is yes. Otherwise the colour table must hold the same red, green and
// blue; a missing table means no.
bool TargetShowsColor(CApiObjBitmap* pTarget, COLORREF color) {
  const BITMAPINFOHEADER* h = pTarget ? pTarget->GetBitmapInfo() : nullptr;
  if (!h || h->biBitCount > 8) return true;
  const RGBQUAD* table = pTarget->GetColorTable();
  // A count of 0 in the header stands for the full table, so 4 bits give 16 entries. The cap at
  // 256 keeps the loop inside the largest table an indexed format has.
  DWORD count = h->biClrUsed ? h->biClrUsed : (h->biBitCount ? 1u << h->biBitCount : 0);
  count = count > 256 ? 256 : count;
  for (DWORD i = 0; table && i < count; ++i)
    if (table[i].rgbRed == (color & 0xFF) && table[i].rgbGreen == ((color >> 8) & 0xFF) &&
        table[i].rgbBlue == ((color >> 16) & 0xFF))
      return true;
  return false;
}

// The block may be missing after a failed allocation, which is why the methods test m_pBlock. Its
// pBits can be one of three things, each released its own way: plain memory from GlobalAlloc
// (m_bPlainMemory), the memory of a DIB section (hBitmap), or a malloc buffer
// (kBitmapFlagJpegBits).
CObjBitmap::CObjBitmap() : m_pBlock(new (std::nothrow) BitmapInfoBlock{}) {
  if (!m_pBlock) return;
  m_pBlock->header.biSize = sizeof(BITMAPINFOHEADER);
  m_pBlock->dwColorUsage = DIB_RGB_COLORS;
}

CObjBitmap::~CObjBitmap() {
  // Comes first because it lets held drawing finish while the bits still exist. DeleteHandles and
  // FreeHeapBits use the block unchecked, hence the test between.
  FreeBits();
  FreeKeptBits();
  if (!m_pBlock) return;
  DeleteHandles();
  FreeHeapBits();
}

bool CObjBitmap::SetPendingDrawing(CApiPendingDrawing* pWriter) {
  // Only the page surface: its bits are asked for through this object.
  if (pWriter && !IsPageSurface()) return false;
  // Another writer's drawing goes in before the new writer's.
  CApiPendingDrawing* pOther = m_pPendingDrawing.load(std::memory_order_acquire);
  if (pWriter && pOther && pOther != pWriter) pOther->DrawPending();
  // A null writer is accepted for any bitmap and just ends the arrangement, without drawing what
  // the former writer holds.
  m_pPendingDrawing.store(pWriter, std::memory_order_release);
  return true;
}

void CObjBitmap::AttachJob(CApiPrintJob* pJob, LONG lId) {
  if (!m_pBlock) return;
  m_pBlock->pJob = pJob;
  m_pBlock->lId = lId;
}

// Releases plain memory only; section memory and malloc buffers are left to DeleteHandles and
// FreeHeapBits. Held drawing goes in first, as its destination is about to vanish, and a fill
// still owed is dropped along with the memory.
void CObjBitmap::FreeBits() {
  DrawPending();
  m_bAllMarked = true;
  if (m_bPlainMemory && m_pBlock && m_pBlock->pBits) {
    GlobalFree(m_pBlock->pBits);
    m_pBlock->pBits = nullptr;
  }
  m_bPlainMemory = false;
  m_dwPlainSize = 0;
  m_dwPlainCapacity = 0;
  m_bFillPending = false;
}

void CObjBitmap::FreeKeptBits() {
  if (m_pKeptBits) GlobalFree(m_pKeptBits);
  m_pKeptBits = nullptr;
  m_dwKeptBytes = 0;
}

// Serves a request from the kept block if that is large enough, else frees it and allocates anew.
// Capacity records the real block size, not the size asked for: 1000 bytes from a kept block of
// 4096 leave the capacity at 4096. The contents are undefined, so the caller has to fill them.
void* CObjBitmap::TakePlainMemory(size_t size) {
  void* bits = nullptr;
  if (m_pKeptBits && size <= m_dwKeptBytes) {
    bits = m_pKeptBits;
    m_dwPlainCapacity = m_dwKeptBytes;
    m_pKeptBits = nullptr;
    m_dwKeptBytes = 0;
    return bits;
  }
  FreeKeptBits();
  bits = GlobalAlloc(GMEM_FIXED, size);
  m_dwPlainCapacity = bits ? static_cast<DWORD>(size) : 0;
  return bits;
}

// Brings the bitmap back to its freshly built state, keeping at most one memory block for the next
// use. It refuses if a writer, a handle, a DC or bits other than plain memory are attached; the
// caller then destroys the bitmap instead.
bool CObjBitmap::Reuse() {
  if (!m_pBlock || m_pPendingDrawing.load(std::memory_order_acquire) || IsPageSurface() || m_pBlock->hBitmap ||
      m_pBlock->hPalette || m_pBlock->hSelectedDC || m_pBlock->hPrevBitmap || m_pBlock->hPrevPalette ||
      (m_pBlock->dwFlags & kBitmapFlagJpegBits) || (m_pBlock->pBits && !m_bPlainMemory))
    return false;
  // The larger of the block held and the one kept stays, if small enough.
  if (m_bPlainMemory && m_pBlock->pBits && m_dwPlainCapacity <= kKeptBitsBytes && m_dwPlainCapacity > m_dwKeptBytes) {
    FreeKeptBits();
    m_pKeptBits = m_pBlock->pBits;
    m_dwKeptBytes = m_dwPlainCapacity;
    // Ownership has passed to m_pKeptBits; clearing the pointer stops FreeBits below from
    // releasing the same block.
    m_pBlock->pBits = nullptr;
  }
  FreeBits();
  // Also wipes the job and the id, so the next user has to attach them again.
  std::memset(static_cast<void*>(m_pBlock.get()), 0, sizeof(BitmapInfoBlock));
  m_pBlock->header.biSize = sizeof(BITMAPINFOHEADER);
  m_pBlock->dwColorUsage = DIB_RGB_COLORS;
  m_rowMarks.clear();
  m_bAllMarked = true;
  m_bMarksOn = false;
  m_bMarksFill = 0xFF;
  m_lMarksWidth = 0;
  m_lMarksHeight = 0;
  m_wMarksBitCount = 0;
  m_pMarksBits = nullptr;
  m_bPendingFill = 0xFF;
  return true;
}

void CObjBitmap::FillPending() {
  if (!m_bFillPending) return;
  // A fill is owed once: later calls must not overwrite what has been drawn since.
  m_bFillPending = false;
  if (m_pBlock && m_pBlock->pBits) std::memset(m_pBlock->pBits, m_bPendingFill, m_dwPlainSize);
}

void* CObjBitmap::GetBits() {
  DrawPending();
  if (!m_pBlock) return nullptr;
  FillPending();
  // Whoever asks may write anywhere.
  m_bAllMarked = true;
  return m_pBlock->pBits;
}

// Leaves the row marks alone, so a caller that writes has to report its rows through MarkRows.
// Otherwise EraseMarkedRows would take them for untouched and leave the drawing there.
void* CObjBitmap::GetUnmarkedBits() {
  DrawPending();
  if (!m_pBlock) return nullptr;
  FillPending();
  return m_pBlock->pBits;
}

// Neither asks the writer to draw nor changes the marks; drawing held back stays held.
void* CObjBitmap::GetBitsLeavingHeld() {
  if (!m_pBlock) return nullptr;
  FillPending();
  return m_pBlock->pBits;
}

// Told that rows lTop up to but not including lBottom hold the fill byte again, it clears the
// marks of the blocks they cover. With 100 rows and 16 a block, filling 10 to 100 clears blocks 1
// to 6 and leaves block 0 marked, since its rows 0 to 9 are unknown. It returns false if the marks
// cannot be relied on or the byte differs from theirs.
bool CObjBitmap::RowsFilled(LONG lTop, LONG lBottom, BYTE bFill) {
  if (m_bAllMarked || !MarksHold() || bFill != m_bMarksFill || m_bFillPending) return false;
  const long long rows = static_cast<long long>(AbsHeight(m_pBlock->header.biHeight));
  const long long top = std::max<long long>(lTop, 0);
  const long long bottom = std::min<long long>(lBottom, rows);
  if (top >= bottom) return false;
  // Only blocks wholly inside; the last block ends at the last row.
  const long long first = (top + kRowsPerMark - 1) / kRowsPerMark;
  for (long long k = first; k < static_cast<long long>(m_rowMarks.size()); ++k) {
    const long long end = std::min<long long>((k + 1) * kRowsPerMark, rows);
    if (end > bottom) break;
    m_rowMarks[static_cast<size_t>(k)] = 0;
  }
  return true;
}

// The marks describe one particular piece of memory in one format. If the size, the depth or the
// address differs from what ClearMarks noted, they no longer count and callers must assume every
// row was touched.
bool CObjBitmap::MarksHold() const {
  if (!m_pBlock || !m_bMarksOn || !(m_pBlock->dwFlags & kBitmapFlagPageSurface) || !m_bPlainMemory ||
      !m_pBlock->pBits || m_pBlock->hBitmap)
    return false;
  const BITMAPINFOHEADER& h = m_pBlock->header;
  return h.biWidth == m_lMarksWidth && h.biHeight == m_lMarksHeight && h.biBitCount == m_wMarksBitCount &&
         m_pBlock->pBits == m_pMarksBits;
}

void CObjBitmap::ClearMarks(BYTE bFill) {
  // Set first and lifted only at the end, so leaving early gives the cautious answer that
  // everything is marked.
  m_bAllMarked = true;
  if (!m_pBlock) return;
  const BITMAPINFOHEADER& h = m_pBlock->header;
  // Rounds up so that a partial last block has a mark: 100 rows need 7 blocks of 16.
  const size_t blocks = (AbsHeight(h.biHeight) + kRowsPerMark - 1) / kRowsPerMark;
  try {
    m_rowMarks.assign(blocks, 0);
  } catch (const std::bad_alloc&) {
    m_rowMarks.clear();
    return;  // everything stays marked
  }
  m_lMarksWidth = h.biWidth;
  m_lMarksHeight = h.biHeight;
  m_wMarksBitCount = h.biBitCount;
  m_pMarksBits = m_pBlock->pBits;
  m_bMarksFill = bFill;
  // The setting is read once an erase, not for every row asked about.
  m_bMarksOn = PageRowSkipEnabled();
  m_bAllMarked = false;
}

// Marks each block that the rows touch, with lBottom excluded: rows 15 to 17 mark blocks 0 and 1.
// Rows outside the surface are cut off, and nothing needs doing while everything counts as marked.
void CObjBitmap::MarkRows(LONG lTop, LONG lBottom) {
  if (m_bAllMarked || lTop >= lBottom) return;
  const long long rows = static_cast<long long>(m_rowMarks.size()) * kRowsPerMark;
  const long long top = std::max<long long>(lTop, 0);
  const long long bottom = std::min<long long>(lBottom, rows);
  for (long long k = top / kRowsPerMark; k * kRowsPerMark < bottom; ++k) m_rowMarks[static_cast<size_t>(k)] = 1;
}

// Answers true whenever the marks cannot be relied on, so a false always means the rows still hold
// the fill byte.
bool CObjBitmap::AnyRowMarked(LONG lTop, LONG lBottom) {
  if (m_bAllMarked || !MarksHold()) return true;
  const long long rows = static_cast<long long>(m_rowMarks.size()) * kRowsPerMark;
  const long long top = std::max<long long>(lTop, 0);
  const long long bottom = std::min<long long>(lBottom, rows);
  for (long long k = top / kRowsPerMark; k * kRowsPerMark < bottom; ++k)
    if (m_rowMarks[static_cast<size_t>(k)]) return true;
  return false;
}

// Does not go through MarksHold, so it also works while the row skip setting is off; marks are
// recorded either way.
bool CObjBitmap::AnyRowWritten() {
  // A DIB section can be drawn through a device context unseen.
  if (m_bAllMarked || !m_pBlock || !m_bPlainMemory || m_pBlock->hBitmap) return true;
  return std::find(m_rowMarks.begin(), m_rowMarks.end(), BYTE{1}) != m_rowMarks.end();
}

bool CObjBitmap::EraseMarkedRows(BYTE bFill) { return EraseMarkedRows(bFill, PartRunner()); }

// Puts the surface back to bFill by filling only blocks that were drawn on. False means the marks
// do not apply and nothing was filled, so the caller has to erase in its own way.
bool CObjBitmap::EraseMarkedRows(BYTE bFill, const PartRunner& run) {
  DrawPending();
  if (!MarksHold()) return false;
  if (m_bFillPending) {
    // Nothing has used the memory yet: it takes the byte when first asked for.
    m_bPendingFill = bFill;
    ClearMarks(bFill);
    return true;
  }
  const BITMAPINFOHEADER& h = m_pBlock->header;
  const size_t stride = GetStride();
  // Limited by the memory actually held, so the fill cannot run past it whatever height the header
  // states.
  const size_t rows = std::min(AbsHeight(h.biHeight), stride ? m_dwPlainSize / stride : 0);
  BYTE* pBits = static_cast<BYTE*>(m_pBlock->pBits);
  // The stored rows to fill, as runs [first, end) of marked blocks.
  std::vector<std::pair<size_t, size_t>> runs;
  bool bListed = true;
  try {
    // Unmarked blocks hold the earlier fill byte, so a different byte means filling every row.
    if (m_bAllMarked || bFill != m_bMarksFill) {
      runs.emplace_back(0, rows);
    } else {
      // Block k holds drawn rows 16k to 16k + 15; a bottom-up surface stores
      // the top row last.
      const bool bBottomUp = h.biHeight > 0;
      for (size_t k = 0; k < m_rowMarks.size(); ++k) {
        if (!m_rowMarks[k]) continue;
        const size_t first = k * kRowsPerMark;
        if (first >= rows) break;
        const size_t end = std::min(first + kRowsPerMark, rows);
        // Of 100 rows stored bottom-up, block 1 (rows 16 to 31) lies at stored rows 68 to 83, and
        // the short last block at 0 to 3.
        const size_t memFirst = bBottomUp ? rows - end : first;
        const size_t memEnd = memFirst + (end - first);
        // Neighbouring blocks make one run (either way in memory).
        if (!runs.empty() && runs.back().second == memFirst)
          runs.back().second = memEnd;
        else if (!runs.empty() && runs.back().first == memEnd)
          runs.back().first = memFirst;
        else
          runs.emplace_back(memFirst, memEnd);
      }
    }
  } catch (const std::bad_alloc&) {
    bListed = false;
  }
  if (!bListed) {
    // No room for the list: the whole surface is filled.
    runs.clear();
    std::memset(pBits, bFill, stride * rows);
  } else {
    // Parts of about a megabyte, side by side where a runner is given.
    constexpr size_t kPartBytes = size_t{1} << 20;
    // A stride of 5000 bytes gives 209 rows a part. The lower limit of one row keeps the loop
    // below moving when a single row is larger than a part.
    const size_t nPartRows = std::max<size_t>(1, kPartBytes / std::max<size_t>(stride, 1));
    std::vector<std::pair<size_t, size_t>> parts;
    try {
      for (const auto& r : runs)
        for (size_t at = r.first; at < r.second; at += nPartRows)
          parts.emplace_back(at, std::min(r.second, at + nPartRows));
    } catch (const std::bad_alloc&) {
      parts.swap(runs);  // the same rows, a run a part
    }
    // Refers to the local lists, so a runner must have finished all its calls before it returns.
    // The parts do not overlap and can be filled at the same time.
    auto fill = [&](size_t i) {
      std::memset(pBits + parts[i].first * stride, bFill, (parts[i].second - parts[i].first) * stride);
      return true;
    };
    // A runner that could not run every part: the parts are filled here
    // (filling twice gives the same bytes).
    if (!run || parts.size() < 2 || !run(parts.size(), fill))
      for (size_t i = 0; i < parts.size(); ++i) fill(i);
  }
  ClearMarks(bFill);
  return true;
}

// Changes the byte of a fill that is still owed, at no cost in memory writes. False means no fill
// was waiting and the caller has to fill the bits itself.
bool CObjBitmap::DeferFill(BYTE bValue) {
  DrawPending();
  if (!m_bFillPending) return false;
  m_bPendingFill = bValue;
  // The marks must name the byte the memory will hold, or EraseMarkedRows would compare against
  // the wrong one.
  if (!m_bAllMarked) m_bMarksFill = bValue;
  return true;
}

// Needs a valid block. The DC gets its former objects back before anything is deleted, because GDI
// does not delete a bitmap that is still selected.
void CObjBitmap::DeleteHandles() {
  if (HDC hdc = m_pBlock->hSelectedDC) {  // put back what the DC held before
    if (m_pBlock->hPrevBitmap) SelectObject(hdc, m_pBlock->hPrevBitmap);
    if (m_pBlock->hPrevPalette) SelectPalette(hdc, m_pBlock->hPrevPalette, FALSE);
    m_pBlock->hPrevBitmap = nullptr;
    m_pBlock->hPrevPalette = nullptr;
    m_pBlock->hSelectedDC = nullptr;
  }
  if (m_pBlock->hBitmap) {
    DeleteObject(m_pBlock->hBitmap);
    m_pBlock->hBitmap = nullptr;
    m_pBlock->pBits = nullptr;  // the section's memory went with it
  }
  if (m_pBlock->hPalette) {
    DeleteObject(m_pBlock->hPalette);
    m_pBlock->hPalette = nullptr;
  }
}

void CObjBitmap::FreeHeapBits() {
  if (!(m_pBlock->dwFlags & kBitmapFlagJpegBits)) return;
  std::free(m_pBlock->pBits);
  m_pBlock->pBits = nullptr;
  // The flag goes with the buffer, so a second call does nothing and later bits are not taken for
  // malloc memory.
  m_pBlock->dwFlags &= ~kBitmapFlagJpegBits;
}

// Gives the bytes that may be written at pBits, judged by the kind of storage. For plain memory
// this is the size in use, not the possibly larger capacity of a reused block. Unknown storage
// counts as 0, which makes the copying methods refuse any data.
size_t CObjBitmap::BitsCapacity() const {
  if (!m_pBlock || !m_pBlock->pBits) return 0;
  if (m_bPlainMemory) return m_dwPlainSize;
  if (m_pBlock->dwFlags & kBitmapFlagJpegBits) return m_pBlock->header.biSizeImage;
  if (m_pBlock->hBitmap) {
    DIBSECTION ds{};
    if (GetObjectW(m_pBlock->hBitmap, sizeof(ds), &ds) == static_cast<int>(sizeof(ds)))
      return static_cast<size_t>(ds.dsBm.bmWidthBytes) * static_cast<size_t>(ds.dsBm.bmHeight);
  }
  return 0;
}

HBITMAP CObjBitmap::GetBitmapHandle() {
  DrawPending();
  if (!m_pBlock) return nullptr;
  // The handle stays null if CreateDIB chooses plain memory, so callers must be ready for null.
  if (!m_pBlock->hBitmap) CreateDIB(nullptr);
  return m_pBlock->hBitmap;
}

bool CObjBitmap::IsValid() { return m_pBlock && m_pBlock->header.biWidth != 0 && m_pBlock->header.biHeight != 0; }

// Rows are padded to 4 bytes: 10 pixels at 1 bit take 4 bytes, 101 pixels at 24 bits take 304
// instead of 303. A stride beyond 32 bits gives 0, which also makes the image size 0.
DWORD CObjBitmap::GetStride() {
  if (!m_pBlock) return 0;
  const auto& h = m_pBlock->header;
  const unsigned long long bits = static_cast<unsigned long long>(AbsHeight(h.biWidth)) * h.biBitCount;
  const unsigned long long stride = ((bits + 31) / 32) * 4;
  return stride > 0xFFFFFFFFull ? 0 : static_cast<DWORD>(stride);
}

// Builds the palette from the colour table on first use and keeps it in the block, where
// DeleteHandles frees it; callers must not delete it. Depths outside 1 to 8 bits have none.
HPALETTE CObjBitmap::GetPalette() {
  if (!m_pBlock) return nullptr;
  if (m_pBlock->hPalette) return m_pBlock->hPalette;
  const WORD bits = m_pBlock->header.biBitCount;
  if (bits < 1 || bits > 8) return nullptr;
  DWORD count = m_pBlock->header.biClrUsed ? m_pBlock->header.biClrUsed : (1u << bits);
  if (count > 256) count = 256;
  std::vector<BYTE> buffer(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  auto* pal = reinterpret_cast<LOGPALETTE*>(buffer.data());
  pal->palVersion = 0x300;
  pal->palNumEntries = static_cast<WORD>(count);
  for (DWORD i = 0; i < count; ++i) {
    const RGBQUAD& q = m_pBlock->colors[i];
    pal->palPalEntry[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
  }
  m_pBlock->hPalette = CreatePalette(pal);
  return m_pBlock->hPalette;
}

// Makes new storage for the format in the header, either plain memory or a DIB section, as the
// render object's flag decides. Plain memory has no handle, so a marker value stands for success
// and must not be used as a GDI handle. The old contents are lost.
HANDLE CObjBitmap::CreateDIB(HDC hdc) {
  DrawPending();
  // Without a job's render object no storage is made.
  if (!m_pBlock || !m_pBlock->pJob) return nullptr;
  CApiRender* pRender = m_pBlock->pJob->GetRenderObject();
  if (!pRender) return nullptr;
  BITMAPINFOHEADER& h = m_pBlock->header;
  FreeHeapBits();  // compressed bytes held are replaced by the new storage
  if (!pRender->TestAndClearDirty()) {
    FreeBits();
    const size_t stride = GetStride();
    size_t size = stride * AbsHeight(h.biHeight);
    // Sizes are kept in DWORD fields, so anything above 0xFFFFFFFF bytes is treated like a failed
    // allocation.
    void* bits = size && size <= 0xFFFFFFFFu ? TakePlainMemory(size) : nullptr;
    if (!bits && m_pBlock->lId == kBitmapIdPageSurface) {
      // A page too large for memory falls back to a band. The header's height changes with it, so
      // callers have to read it again after this call.
      h.biHeight = kPageBandRows;
      size = stride * kPageBandRows;
      bits = size ? TakePlainMemory(size) : nullptr;
    }
    if (bits) {
      // A page surface is white when first used; other bitmaps at once.
      m_bPendingFill = 0xFF;
      if (m_pBlock->dwFlags & kBitmapFlagPageSurface)
        m_bFillPending = true;
      else
        std::memset(bits, 0xFF, size);
      h.biSizeImage = static_cast<DWORD>(size);
      m_dwPlainSize = static_cast<DWORD>(size);
      m_pBlock->pBits = bits;
      m_bPlainMemory = true;
      // New memory is white through and through.
      ClearMarks(0xFF);
    } else {
      h.biSizeImage = 0;
      m_dwPlainSize = 0;
    }
    m_pBlock->pBits = bits;
    m_bPlainMemory = true;
    // An image the memory could not be had for is a failure the caller must
    // see, not storage; an image of no bytes has nothing to allocate.
    if (!bits && size != 0) {
      DebugPrint("CObjBitmap::CreateDIB(): no memory for %zu bytes of bitmap %d\n", size,
                 static_cast<int>(m_pBlock->lId));
      return nullptr;
    }
    return PlainMemoryMarker();
  }
  if (!IsValid()) return nullptr;
  if (m_pBlock->hBitmap) {
    if (m_pBlock->hSelectedDC) SelectInto(nullptr);  // a DC must not keep a deleted bitmap
    DeleteObject(m_pBlock->hBitmap);
    m_pBlock->hBitmap = nullptr;
    m_pBlock->pBits = nullptr;
  }
  FreeBits();
  HDC hScreen = nullptr;
  // With DIB_PAL_COLORS the colour table holds indexes into a DC's palette, so a DC is needed; the
  // screen's is borrowed if none was given.
  if (!hdc && m_pBlock->dwColorUsage == DIB_PAL_COLORS) hdc = hScreen = GetDC(nullptr);
  m_pBlock->pBits = nullptr;
  m_pBlock->hBitmap = CreateDIBSection(hdc, reinterpret_cast<const BITMAPINFO*>(&h), m_pBlock->dwColorUsage,
                                       &m_pBlock->pBits, nullptr, 0);
  if (hScreen) ReleaseDC(nullptr, hScreen);
  h.biSizeImage = static_cast<DWORD>(static_cast<unsigned long long>(GetStride()) * AbsHeight(h.biHeight));
  return m_pBlock->hBitmap;
}

// Copies bytes to an offset in the bits, making the storage first if there is none. Data that does
// not fit is refused whole, never cut short.
bool CObjBitmap::SetBits(const void* pData, DWORD cbData, DWORD dwOffset) {
  DrawPending();
  if (!m_pBlock) return false;
  if (!m_pBlock->pBits && !CreateDIB(nullptr)) return false;
  FillPending();  // the bytes around the copy read as before it
  m_bAllMarked = true;
  if (!pData || !m_pBlock->pBits) {
    DebugPrint("*** SRC or DST bitmap is NULL \n");
    return false;
  }
  // Added in 64 bits: an offset of 0xFFFFFFF0 plus 0x20 bytes would wrap to 0x10 in 32 bits and
  // pass.
  if (static_cast<unsigned long long>(dwOffset) + cbData > BitsCapacity()) {
    DebugPrint("CObjBitmap::SetBits(): %u bytes at %u run past the bitmap\n", cbData, dwOffset);
    return false;
  }
  std::memcpy(static_cast<BYTE*>(m_pBlock->pBits) + dwOffset, pData, cbData);
  return true;
}

bool CObjBitmap::SetJPEGBits(const void* pData, DWORD cbData, DWORD dwOffset) {
  DrawPending();
  if (!m_pBlock) return false;
  FillPending();
  m_bAllMarked = true;
  // The buffer is made on the first call, with the size in biSizeImage, which therefore has to be
  // set beforehand. Later calls add further pieces at their offsets.
  if (!m_pBlock->pBits && m_pBlock->header.biSizeImage != 0) {
    m_pBlock->pBits = std::malloc(m_pBlock->header.biSizeImage);
    if (m_pBlock->pBits) m_pBlock->dwFlags |= kBitmapFlagJpegBits;
  }
  if (!m_pBlock->pBits) {
    DebugPrint("SetJPEGBits() buffer allocation failed!\n");
    return false;
  }
  if (!pData || static_cast<unsigned long long>(dwOffset) + cbData > BitsCapacity()) {
    DebugPrint("CObjBitmap::SetJPEGBits(): %u bytes at %u run past the bitmap\n", cbData, dwOffset);
    return false;
  }
  std::memcpy(static_cast<BYTE*>(m_pBlock->pBits) + dwOffset, pData, cbData);
  return true;
}

// Drops all storage and handles, then changes the format; a zero argument keeps the present value,
// and a field that is still zero becomes 1. Width 200 with zeros elsewhere turns 100 x 50 at 8
// bits into 200 x 50, with an image size of 10000. No new storage is made here.
bool CObjBitmap::ResetFormat(LONG lWidth, LONG lHeight, WORD wBitCount, WORD wPlanes) {
  DrawPending();
  if (!m_pBlock) return false;
  FreeBits();
  FreeHeapBits();
  DeleteHandles();
  BITMAPINFOHEADER& h = m_pBlock->header;
  if (lWidth) h.biWidth = lWidth;
  if (lHeight) h.biHeight = lHeight;
  if (wBitCount) h.biBitCount = wBitCount;
  if (wPlanes) h.biPlanes = wPlanes;
  if (!h.biWidth) h.biWidth = 1;
  if (!h.biHeight) h.biHeight = 1;
  if (!h.biBitCount) h.biBitCount = 1;
  if (!h.biPlanes) h.biPlanes = 1;
  const unsigned long long size = static_cast<unsigned long long>(GetStride()) * AbsHeight(h.biHeight);
  h.biSizeImage = size > 0xFFFFFFFFull ? 0 : static_cast<DWORD>(size);
  return true;
}

bool CObjBitmap::SelectPaletteInto(HDC hdc) {
  if (!m_pBlock) return false;
  // A null DC asks to put the former palette back; with none remembered there is nothing to do.
  if (!hdc && !m_pBlock->hPrevPalette) return true;
  if (m_pBlock->hPrevPalette && m_pBlock->hSelectedDC) {
    SelectPalette(m_pBlock->hSelectedDC, m_pBlock->hPrevPalette, FALSE);
    m_pBlock->hPrevPalette = nullptr;
    m_pBlock->hSelectedDC = nullptr;
  }
  if (!m_pBlock->hPalette && (m_pBlock->header.biBitCount & 0xF) && !GetPalette()) return false;
  if (!m_pBlock->hPalette || !hdc) return true;
  m_pBlock->hPrevPalette = SelectPalette(hdc, m_pBlock->hPalette, FALSE);
  RealizePalette(hdc);
  // A null former palette means the selection failed, so the DC is not remembered as holding this
  // one.
  if (!m_pBlock->hPrevPalette) {
    m_pBlock->hSelectedDC = nullptr;
    return false;
  }
  m_pBlock->hSelectedDC = hdc;
  return true;
}

// Selects the bitmap and its palette into a DC and remembers what was there before. It serves one
// DC at a time: an earlier one gets its objects back first. A null DC only undoes the selection.
HBITMAP CObjBitmap::SelectInto(HDC hdc) {
  DrawPending();
  if (!m_pBlock) return nullptr;
  if (!hdc && !m_pBlock->hPrevPalette && !m_pBlock->hPrevBitmap) return m_pBlock->hBitmap;
  HBITMAP hBitmap = GetBitmapHandle();
  if (!hBitmap) return nullptr;
  if (m_pBlock->hSelectedDC) {
    if (m_pBlock->hPrevBitmap) SelectObject(m_pBlock->hSelectedDC, m_pBlock->hPrevBitmap);
    if (m_pBlock->hPrevPalette) SelectPalette(m_pBlock->hSelectedDC, m_pBlock->hPrevPalette, FALSE);
    m_pBlock->hPrevBitmap = nullptr;
    m_pBlock->hPrevPalette = nullptr;
    m_pBlock->hSelectedDC = nullptr;
  }
  if (!hdc) return hBitmap;
  m_pBlock->hPrevBitmap = SelectObject(hdc, hBitmap);
  m_pBlock->hSelectedDC = hdc;
  // Skips 16 and 32 bits, whose low four bits are zero. 24 passes the mask, but GetPalette returns
  // null for it, so no palette is selected.
  if (m_pBlock->header.biBitCount & 0xF) GetPalette();
  if (m_pBlock->hPalette) {
    m_pBlock->hPrevPalette = SelectPalette(hdc, m_pBlock->hPalette, FALSE);
    RealizePalette(hdc);
  }
  return hBitmap;
}

// Takes over the format, the colour table and, from another CObjBitmap, the job, but no pixels.
// The id and the flags end up zero. A null source leaves the format and storage as they are.
CApiObjBitmap* CObjBitmap::CopyFormat(CApiObjBitmap* pOther) {
  DrawPending();
  if (!m_pBlock || !pOther) return this;
  FreeBits();
  DeleteHandles();
  FreeHeapBits();
  CApiPrintJob* pJob = nullptr;
  if (auto* pConcrete = dynamic_cast<CObjBitmap*>(pOther)) pJob = pConcrete->GetJob();
  // Only allowed once the storage and handles are released above, since it wipes the pointers and
  // the flag needed to free them.
  std::memset(static_cast<void*>(m_pBlock.get()), 0, sizeof(BitmapInfoBlock));
  m_pBlock->pJob = pJob;
  m_pBlock->dwColorUsage = pOther->GetColorUsage();
  if (const BITMAPINFOHEADER* h = pOther->GetBitmapInfo()) m_pBlock->header = *h;
  if (const RGBQUAD* colors = pOther->GetColorTable()) std::memcpy(m_pBlock->colors, colors, sizeof(m_pBlock->colors));
  return this;
}

// Changes the header only. The stride follows the new depth at once, while matching storage comes
// from a later CreateDIB; row marks taken at another depth stop counting.
bool CObjBitmap::SetTrueColorFormat() {
  DrawPending();
  if (!m_pBlock) return false;
  m_pBlock->header.biBitCount = 24;
  m_pBlock->header.biPlanes = 1;
  m_pBlock->header.biCompression = BI_RGB;
  m_pBlock->dwColorUsage = DIB_RGB_COLORS;
  return true;
}
