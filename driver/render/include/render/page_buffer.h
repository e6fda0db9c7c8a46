// CPageBuffer: the drawing events of the current page of a print job whose
// page is rendered as raster bands. Each event block is kept, with
// everything it points to, as one record; the band renderer then replays,
// band after band, every record that meets the band, moved so that the
// band's top line becomes line 0.
//
// Records are bump-allocated in chunks of 4096 bytes (a record too large
// for one gets a chunk of its own); chunks survive a reset and are reused
// page after page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

class CPrintJob;

// Record kinds: one bit each; the kind says which event receives the record.
inline constexpr DWORD kPageRecordTextOut = 1;
inline constexpr DWORD kPageRecordStretchBlt = 16;
inline constexpr DWORD kPageRecordBitBlt = 32;
inline constexpr DWORD kPageRecordPatBlt = 64;
inline constexpr DWORD kPageRecordLineTo = 128;
inline constexpr DWORD kPageRecordFillRect = 256;
inline constexpr DWORD kPageRecordFillPath = 512;
inline constexpr DWORD kPageRecordStrokePath = 1024;
inline constexpr DWORD kPageRecordStrokeAndFillPath = 2048;
inline constexpr DWORD kPageRecordScanLines = 4096;
// Every kind the band renderer asks for.
inline constexpr DWORD kPageRecordAllKinds = 0x1FF1;

inline constexpr DWORD kPageChunkSize = 4096;
inline constexpr DWORD kPageChunkHeader = 8;
// The largest payload a record may have: anything beyond is dropped.
inline constexpr DWORD kPageRecordMaxPayload = 0x40000000;

struct PageRecordHeader {
  DWORD dwKind;
  LONG lTop;      // first page line the event touches (unshifted)
  LONG lBottom;   // last page line, inclusive
  LONG lShift;    // vertical offset applied to the payload now
  DWORD cbPayload;  // multiple of 4
};
static_assert(sizeof(PageRecordHeader) == 20);

class CPageBuffer {
 public:
  CPageBuffer() = default;
  virtual ~CPageBuffer();
  CPageBuffer(const CPageBuffer&) = delete;
  CPageBuffer& operator=(const CPageBuffer&) = delete;

  // The payload area (not cleared) of a new record, or null when the size
  // is too large or no chunk can be had.
  void* AddRecord(DWORD dwKind, uint64_t cbPayload, LONG lTop, LONG lBottom);
  // Rewrites the line range of the record added last (nothing after a
  // reset).
  void SetLastExtent(LONG lTop, LONG lBottom);
  PageRecordHeader* LastRecord() const { return m_pLast; }
  // The record added last is kept but never replayed (a call its writer
  // gave up after adding it).
  void DropLast() {
    if (m_pLast) m_pLast->dwKind = 0;
  }
  // Dispatches, through the job, every record of a kind in the mask whose
  // line range meets [lTop, lBottom], its coordinates at page coordinates
  // less lShift.
  void Replay(CPrintJob* pJob, LONG lTop, LONG lBottom, LONG lShift, DWORD dwKindMask);
  // Every chunk emptied and kept.
  void Reset();

  size_t ChunkCount() const { return m_chunks.size(); }
  DWORD ChunkSize(size_t i) const { return i < m_chunks.size() ? m_chunks[i].cbSize : 0; }
  INT CurrentChunk() const { return m_nCurrent; }

 private:
  struct Chunk {
    BYTE* p;       // {LONG capacity, LONG used} then records; C heap
    DWORD cbSize;  // capacity + 8
  };
  static LONG Capacity(const Chunk& c);
  static LONG Used(const Chunk& c);
  static void SetUsed(Chunk& c, LONG used);
  bool NewChunkAtCurrent(DWORD cbChunk);

  PageRecordHeader* m_pLast = nullptr;
  std::vector<Chunk> m_chunks;
  INT m_nCurrent = 0;
};

// Moves the payload of one record by delta lines and tells its objects the
// new applied shift.
void ShiftPageRecord(DWORD dwKind, void* pPayload, LONG lDelta, LONG lNewShift);
