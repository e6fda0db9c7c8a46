// A growable byte buffer that collects a stream of unknown length, growing
// its block in whole chunks of 16 KB (never by doubling).
#pragma once

#include "platform/types.h"

class ReAllocBuffer {
 public:
  static constexpr DWORD kChunkSize = 0x4000;

  // Allocates one chunk. When even that fails the buffer holds no block and
  // every write fails.
  ReAllocBuffer();
  ~ReAllocBuffer();

  ReAllocBuffer(const ReAllocBuffer&) = delete;
  ReAllocBuffer& operator=(const ReAllocBuffer&) = delete;

  // Frees the block and starts again with one empty chunk.
  void Reset();

  // Appends one byte: 1 on success, 0 when the block cannot grow.
  DWORD WriteToBuffer(BYTE b);
  // Appends cb bytes: cb on success; 0 for a null source, an empty write, or
  // when the block cannot grow (then nothing changes). The content stays
  // below 4 GiB.
  DWORD WriteToBuffer(const void* pSrc, DWORD cb);

  // Copies the used bytes to pDest when it is given and holds at least the
  // used size; returns the used size in every case.
  DWORD CopyTo(void* pDest, DWORD cbDest) const;

  const BYTE* GetData() const { return m_pData; }
  DWORD GetUsed() const { return m_dwUsed; }
  DWORD GetFree() const { return m_dwFree; }
  DWORD GetChunks() const { return m_dwChunks; }

 private:
  bool Grow(ULONGLONG extraChunks);
  void Allocate();

  BYTE* m_pData = nullptr;
  DWORD m_dwUsed = 0;
  DWORD m_dwFree = 0;
  DWORD m_dwChunks = 0;
};
