// CObjBitmap: the description of a job's bitmap.
#include <cstring>
#include <new>

#include "render/obj_bitmap.h"

// When the allocation fails m_pBlock stays null, and the methods below test for that before they
// touch it.
CObjBitmap::CObjBitmap() : m_pBlock(new (std::nothrow) BitmapInfoBlock{}) {
  if (!m_pBlock) return;
  m_pBlock->header.biSize = sizeof(BITMAPINFOHEADER);
  m_pBlock->dwColorUsage = DIB_RGB_COLORS;
}

CObjBitmap::~CObjBitmap() = default;

void CObjBitmap::AttachJob(CApiPrintJob* pJob, LONG lId) {
  if (!m_pBlock) return;
  m_pBlock->pJob = pJob;
  m_pBlock->lId = lId;
}

bool CObjBitmap::IsValid() const {
  return m_pBlock && m_pBlock->header.biWidth != 0 && m_pBlock->header.biHeight != 0;
}

DWORD CObjBitmap::GetStride() const {
  if (!m_pBlock) return 0;
  const auto& h = m_pBlock->header;
  // Rows round up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, so 8 words or 32
  // bytes. Widening first keeps the negation of the smallest LONG from overflowing.
  const unsigned long long bits =
      static_cast<unsigned long long>(h.biWidth < 0 ? -static_cast<long long>(h.biWidth) : h.biWidth) * h.biBitCount;
  return static_cast<DWORD>(((bits + 31) / 32) * 4);
}
