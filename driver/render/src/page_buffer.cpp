// CPageBuffer.
#include "render/page_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "framework/draw_events.h"
#include "framework/feature_set_api.h"
#include "render/print_job.h"

namespace {

constexpr DWORD kRecordHeader = sizeof(PageRecordHeader);

// The kinds are tested as bits against Replay's mask, but here a value must equal one kind
// exactly. Anything else gives -1, which Replay skips.
INT EventOfKind(DWORD dwKind) {
  switch (dwKind) {
    case kPageRecordTextOut: return kFsEventTextOut;
    case kPageRecordStretchBlt: return kFsEventStretchBlt;
    case kPageRecordBitBlt: return kFsEventBitBlt;
    case kPageRecordPatBlt: return kFsEventPatBlt;
    case kPageRecordLineTo: return kFsEventLineTo;
    case kPageRecordFillRect: return kFsEventFillRect;
    case kPageRecordFillPath: return kFsEventFillPath;
    case kPageRecordStrokePath: return kFsEventStrokePath;
    case kPageRecordStrokeAndFillPath: return kFsEventStrokeAndFillPath;
    case kPageRecordScanLines: return kFsEventScanLines;
    default: return -1;
  }
}

// Coordinates stay within 32 bits, however far a band moves them.
void Move(LONG& v, LONG d) {
  v = static_cast<LONG>(std::clamp<int64_t>(int64_t{v} + d, INT32_MIN, INT32_MAX));
}

void MoveTopBottom(RECT& r, LONG d) {
  Move(r.top, d);
  Move(r.bottom, d);
}

template <class T>
void TellShift(T* pObject, LONG lShift) {
  // A record may have no clip, brush or path, so a null object is simply passed over.
  if (pObject) pObject->SetBandOffset(lShift);
}

}  // namespace

// Moves a buffered block into the band's rows: its coordinates by the delta
// d, its drawing objects to the applied shift s. Every block's bounding
// rectangle moves with what it bounds (the feature sets clip it in band
// rows), including those whose drawing is moved by their objects alone.
void ShiftPageRecord(DWORD dwKind, void* pPayload, LONG d, LONG s) {
  // The payload must have the type that belongs to dwKind, because the casts below are unchecked.
  // Coordinates are changed in place and add up from call to call, so d is the step since the last
  // shift, while s is the whole shift and can be told to an object repeatedly.
  switch (dwKind) {
    case kPageRecordTextOut: {
      auto* e = static_cast<TextOutEvent*>(pPayload);
      if (e->pPositions)
        for (DWORD i = 0; i < e->dwGlyphCount; ++i) Move(e->pPositions[i].y, d);
      if (e->prcOpaque) MoveTopBottom(*e->prcOpaque, d);
      MoveTopBottom(e->rcBounds, d);
      TellShift(e->pClip, s);
      TellShift(e->pForeBrush, s);
      TellShift(e->pBackBrush, s);
      break;
    }
    case kPageRecordStretchBlt: {
      auto* e = static_cast<StretchBltEvent*>(pPayload);
      Move(e->lDstTop, d);
      // The halftone origin moves with the destination, so the distance between the two stays the
      // same in every band.
      Move(e->ptHalftoneOrigin.y, d);
      TellShift(e->pClip, s);
      break;
    }
    case kPageRecordBitBlt: {
      auto* e = static_cast<BitBltEvent*>(pPayload);
      Move(e->lDstTop, d);
      TellShift(e->pClip, s);
      TellShift(e->pBrush, s);
      break;
    }
    case kPageRecordPatBlt: {
      auto* e = static_cast<PatBltEvent*>(pPayload);
      MoveTopBottom(e->rcBounds, d);
      TellShift(e->pClip, s);
      TellShift(e->pBrush, s);
      break;
    }
    case kPageRecordLineTo: {
      auto* e = static_cast<LineToEvent*>(pPayload);
      if (e->pPoints)
        for (DWORD i = 0; i < e->dwPointCount; ++i) Move(e->pPoints[i].y, d);
      MoveTopBottom(e->rcBounds, d);
      TellShift(e->pClip, s);
      TellShift(e->pBrush, s);
      break;
    }
    case kPageRecordFillRect: {
      auto* e = static_cast<FillRectEvent*>(pPayload);
      MoveTopBottom(e->rcBounds, d);
      if (e->pRects)
        for (DWORD i = 0; i < e->dwRectCount; ++i) MoveTopBottom(e->pRects[i], d);
      TellShift(e->pClip, s);
      TellShift(e->pBrush, s);
      break;
    }
    case kPageRecordFillPath: {
      auto* e = static_cast<FillPathEvent*>(pPayload);
      MoveTopBottom(e->rcBounds, d);
      TellShift(e->pClip, s);
      TellShift(e->pBrush, s);
      // The points of the path are not touched here; the path learns the shift as an offset, and
      // only the bounds are moved by d.
      TellShift(e->pPath, s);
      break;
    }
    case kPageRecordStrokePath: {
      auto* e = static_cast<StrokePathEvent*>(pPayload);
      MoveTopBottom(e->rcBounds, d);
      TellShift(e->pClip, s);
      TellShift(e->pPath, s);
      break;
    }
    case kPageRecordStrokeAndFillPath: {
      auto* e = static_cast<StrokeAndFillPathEvent*>(pPayload);
      MoveTopBottom(e->rcBounds, d);
      TellShift(e->pClip, s);
      TellShift(e->pFillBrush, s);
      TellShift(e->pPath, s);
      break;
    }
    case kPageRecordScanLines: {
      auto* e = static_cast<ScanLinesEvent*>(pPayload);
      MoveTopBottom(e->rcBounds, d);
      TellShift(e->pClip, s);
      TellShift(e->pBrush, s);
      TellShift(e->pPath, s);
      break;
    }
    default: break;
  }
}

CPageBuffer::~CPageBuffer() {
  for (Chunk& c : m_chunks) std::free(c.p);
}

// A chunk starts with two 32-bit counts, the capacity and then the used bytes, and its records
// begin at kPageChunkHeader. Both counts leave out the chunk header itself.
LONG CPageBuffer::Capacity(const Chunk& c) {
  LONG v;
  std::memcpy(&v, c.p, sizeof v);
  return v;
}

LONG CPageBuffer::Used(const Chunk& c) {
  LONG v;
  std::memcpy(&v, c.p + 4, sizeof v);
  return v;
}

void CPageBuffer::SetUsed(Chunk& c, LONG used) { std::memcpy(c.p + 4, &used, sizeof used); }

// Inserts an empty chunk at m_nCurrent, which pushes the unused chunks behind it one place up. The
// block is freed here if the vector can't grow, since nothing owns it yet.
bool CPageBuffer::NewChunkAtCurrent(DWORD cbChunk) {
  auto* p = static_cast<BYTE*>(std::malloc(cbChunk));
  if (!p) return false;
  try {
    m_chunks.insert(m_chunks.begin() + m_nCurrent, Chunk{p, cbChunk});
  } catch (const std::bad_alloc&) {
    std::free(p);
    return false;
  }
  const LONG capacity = static_cast<LONG>(cbChunk - kPageChunkHeader);
  std::memcpy(p, &capacity, sizeof capacity);
  SetUsed(m_chunks[static_cast<size_t>(m_nCurrent)], 0);
  return true;
}

// Reserves a record behind the last one and returns its payload for the caller to fill, or null
// when it is too large or memory runs out. Payload addresses hold while chunks are inserted or
// swapped, because only the Chunk entries move and not the memory they point to.
void* CPageBuffer::AddRecord(DWORD dwKind, uint64_t cbPayload, LONG lTop, LONG lBottom) {
  if (cbPayload > kPageRecordMaxPayload) return nullptr;
  // Rounds up to a multiple of four, so 13 bytes take 16. The header stores the rounded size,
  // which is what Replay steps by to find the next record.
  const DWORD cbRounded = static_cast<DWORD>((cbPayload + 3) & ~uint64_t{3});
  const DWORD cbRecord = cbRounded + kRecordHeader;
  // A record too large for a standard chunk gets one of exactly its own size.
  const DWORD cbNewChunk = cbRecord + kPageChunkHeader >= kPageChunkSize ? cbRecord + kPageChunkHeader : kPageChunkSize;
  const auto fits = [cbRecord](const Chunk& c) { return Capacity(c) - Used(c) >= static_cast<LONG>(cbRecord); };

  bool bNeedNew = static_cast<size_t>(m_nCurrent) >= m_chunks.size();
  if (!bNeedNew && !fits(m_chunks[static_cast<size_t>(m_nCurrent)])) {
    // A chunk with records is closed and left behind. An empty one that is merely too small is not
    // passed over, so that the chunks up to m_nCurrent stay in drawing order.
    if (Used(m_chunks[static_cast<size_t>(m_nCurrent)]) > 0) ++m_nCurrent;
    bNeedNew = true;
    // Chunks from here on are empty ones left by Reset. The first that is large enough is swapped
    // into the current place instead of allocating another.
    for (size_t i = static_cast<size_t>(m_nCurrent); i < m_chunks.size(); ++i) {
      if (!fits(m_chunks[i])) continue;
      std::swap(m_chunks[i], m_chunks[static_cast<size_t>(m_nCurrent)]);
      bNeedNew = false;
      break;
    }
  }
  if (bNeedNew && !NewChunkAtCurrent(cbNewChunk)) return nullptr;

  Chunk& c = m_chunks[static_cast<size_t>(m_nCurrent)];
  const LONG used = Used(c);
  auto* pHeader = reinterpret_cast<PageRecordHeader*>(c.p + kPageChunkHeader + used);
  *pHeader = PageRecordHeader{dwKind, lTop, lBottom, 0, cbRounded};
  m_pLast = pHeader;
  SetUsed(c, used + static_cast<LONG>(cbRecord));
  return pHeader + 1;
}

// Replay compares these rows with its band, so they decide in which bands the last record is
// drawn. Before the first record and after Reset there is nothing to change.
void CPageBuffer::SetLastExtent(LONG lTop, LONG lBottom) {
  if (!m_pLast) return;
  m_pLast->lTop = lTop;
  m_pLast->lBottom = lBottom;
}

// Plays the records in the order they were added, choosing those whose kind is in the mask and
// whose rows touch the band. Both ends count: a record on rows 100 to 200 is still played for a
// band that starts at 200. The header's rows are never shifted, so the test works for every band.
void CPageBuffer::Replay(CPrintJob* pJob, LONG lTop, LONG lBottom, LONG lShift, DWORD dwKindMask) {
  if (!pJob || static_cast<size_t>(m_nCurrent) >= m_chunks.size()) return;
  for (size_t i = 0; i <= static_cast<size_t>(m_nCurrent); ++i) {
    const Chunk& c = m_chunks[i];
    const LONG used = Used(c);
    for (LONG at = 0; at < used;) {
      auto* pHeader = reinterpret_cast<PageRecordHeader*>(c.p + kPageChunkHeader + at);
      // The step is taken before the tests, so each continue below already stands on the next
      // record.
      at += static_cast<LONG>(kRecordHeader + pHeader->cbPayload);
      if (!(pHeader->dwKind & dwKindMask) || pHeader->lTop > lBottom || pHeader->lBottom < lTop) continue;
      const INT nEvent = EventOfKind(pHeader->dwKind);
      if (nEvent < 0) continue;
      // The smallest LONG has no positive counterpart, so its negation is replaced by the largest
      // value.
      const LONG lNew = lShift == INT32_MIN ? INT32_MAX : -lShift;
      // The payload still carries the shift of its last replay, so only the difference is applied.
      // With lShift 512 and then 1024, the new shifts are -512 and -1024, and the coordinates move
      // by -512 each time.
      const int64_t delta = int64_t{lNew} - pHeader->lShift;
      ShiftPageRecord(pHeader->dwKind, pHeader + 1, static_cast<LONG>(std::clamp<int64_t>(delta, INT32_MIN, INT32_MAX)),
                      lNew);
      pHeader->lShift = lNew;
      if (nEvent == kFsEventBitBlt)
        pJob->NotifyBitBltRop(static_cast<BitBltEvent*>(static_cast<void*>(pHeader + 1)));
      else
        pJob->NotifyFeatureSets(nEvent, pHeader + 1);
    }
  }
}

// Keeps the chunks for the next records and only sets their used counts to zero. Payload pointers
// handed out earlier must not be used afterwards, as new records overwrite that memory.
void CPageBuffer::Reset() {
  for (Chunk& c : m_chunks) SetUsed(c, 0);
  m_nCurrent = 0;
  m_pLast = nullptr;
}
