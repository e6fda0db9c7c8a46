#include "framework/realloc_buffer.h"

#include <cstdlib>
#include <cstring>

#include "framework/debug.h"

namespace {
// The block must stay below 4 GiB.
constexpr ULONGLONG kMaxBlock = 0x100000000ull;
}  // namespace

ReAllocBuffer::ReAllocBuffer() { Allocate(); }

ReAllocBuffer::~ReAllocBuffer() { std::free(m_pData); }

void ReAllocBuffer::Allocate() {
  m_pData = static_cast<BYTE*>(std::malloc(kChunkSize));
  m_dwUsed = 0;
  if (m_pData) {
    m_dwFree = kChunkSize;
    m_dwChunks = 1;
  } else {
    m_dwFree = 0;
    m_dwChunks = 0;
  }
}

void ReAllocBuffer::Reset() {
  std::free(m_pData);
  m_pData = nullptr;
  Allocate();
}

bool ReAllocBuffer::Grow(ULONGLONG extraChunks) {
  ULONGLONG newChunks = static_cast<ULONGLONG>(m_dwChunks) + extraChunks;
  ULONGLONG newSize = newChunks * kChunkSize;
  BYTE* grown = nullptr;
  if (newSize < kMaxBlock) grown = static_cast<BYTE*>(std::realloc(m_pData, static_cast<size_t>(newSize)));
  if (!grown) {
    DebugPrint("ReAllocBuffer::WriteToBuffer(): 'Memory reallocation failed!'\n");
    return false;
  }
  m_pData = grown;
  m_dwChunks = static_cast<DWORD>(newChunks);
  m_dwFree += static_cast<DWORD>(extraChunks * kChunkSize);
  return true;
}

DWORD ReAllocBuffer::WriteToBuffer(BYTE b) {
  if (!m_pData) return 0;
  if (m_dwFree == 0 && !Grow(1)) return 0;
  m_pData[m_dwUsed++] = b;
  --m_dwFree;
  return 1;
}

DWORD ReAllocBuffer::WriteToBuffer(const void* pSrc, DWORD cb) {
  if (!pSrc || cb == 0 || !m_pData) return 0;
  if (m_dwFree < cb) {
    ULONGLONG missing = static_cast<ULONGLONG>(cb) - m_dwFree;
    if (!Grow((missing + kChunkSize - 1) / kChunkSize)) return 0;
  }
  std::memcpy(m_pData + m_dwUsed, pSrc, cb);
  m_dwUsed += cb;
  m_dwFree -= cb;
  return cb;
}

DWORD ReAllocBuffer::CopyTo(void* pDest, DWORD cbDest) const {
  if (pDest && cbDest >= m_dwUsed && m_dwUsed > 0) std::memcpy(pDest, m_pData, m_dwUsed);
  return m_dwUsed;
}
