// The record writer of the PDEV: the 128 KB record buffer, its hand-over to
// the user driver, the queue of blocks written before the document starts,
// and the senders of the records that the hooks share (start of document,
// tagged data, pass-through data), with the bookkeeping of surfaces already
// sent.
#define ZV_DEBUG_PREFIX "Jt UMCore: "
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "framework/debug.h"
#include "pdev_internal.h"
#include "render/cache.h"
#include "render/jthd_record.h"
#include "render/printer.h"

// A full record buffer is handed over as one block, so the two sizes have to agree.
static_assert(kRecordBufferSize == kJtHdBlockSize);

namespace {

constexpr DWORD kScratchMinimum = 4096;
constexpr DWORD kScratchSlack = 2048;
// Below this much free room a pass-through chunk starts a new block.
constexpr DWORD kPassThroughMinRoom = 128;

// Escape numbers carried in pass-through records and their flag bits.
struct EscapeFlag {
  ULONG iEsc;
  DWORD dwFlag;
};
constexpr ULONG kEscPassthrough = 19;
constexpr ULONG kEscEpsPrinting = 33;
constexpr ULONG kEscDownloadHeader = 4111;
constexpr EscapeFlag kEscapeFlags[] = {
    {kEscPassthrough, kPassThroughPassthrough},
    {4115, kPassThroughPostScriptPassthrough},
    {37, kPassThroughPostScriptData},
    {kEscEpsPrinting, kPassThroughEpsPrinting},
    {kEscDownloadHeader, kPassThroughDownloadHeader},
    {4097, kPassThroughClipToPath},
    {4096, kPassThroughBeginPath},
    {4098, kPassThroughEndPath},
    {4568, kPassThroughSpclPassthrough2},
    {4118, kPassThroughPostScriptInjection},
};

// The first 16-bit word of escape data; a single byte is taken as the low
// byte (nothing past the data is read).
WORD FirstDataWord(const void* pData, ULONG cbData) {
  // Low byte first: the bytes 34 12 (hex) give 0x1234, and a single byte 34 gives 0x0034. Null or
  // empty data gives 0.
  if (!pData || cbData == 0) return 0;
  const BYTE* p = static_cast<const BYTE*>(pData);
  return static_cast<WORD>(p[0] | (cbData >= 2 ? p[1] << 8 : 0));
}

}  // namespace

// ---- Record buffer -----------------------------------------------------------

ULONG CPrinter::WriteRecord(const void* pData, ULONG cbData, BOOL bAlign, BOOL bFlushAfter, ULONG cbRoom) {
  // The buffer is made on first use. If that fails, 0 is returned and nothing of the record is
  // stored.
  if (!m_pRecordBuffer) {
    m_pRecordBuffer = new (std::nothrow) BYTE[kRecordBufferSize];
    m_cbRecordFill = 0;
    if (!m_pRecordBuffer) return 0;
  }
  // A null pointer is refused only with a nonzero length. An empty write may still pad, make room
  // or flush.
  if (cbData && !pData) return 0;

  if (bAlign) {
    while (m_cbRecordFill % kJtHdAlign) m_pRecordBuffer[m_cbRecordFill++] = 0;
  }
  // Callers pass the size of the record header as cbRoom, so a header is not split over two
  // blocks, while the body after it may be. With 0 the test is never true and the data goes on
  // right behind what is there.
  if (kRecordBufferSize - m_cbRecordFill < cbRoom) FlushBuffer();

  const BYTE* pSrc = static_cast<const BYTE*>(pData);
  ULONG cbLeft = cbData;
  while (cbLeft) {
    // Padding may have filled the buffer to its end.
    if (m_cbRecordFill >= kRecordBufferSize) FlushBuffer();
    // Data longer than the free room is cut at the block boundary. With 131000 bytes filled and
    // 200 to write, the first piece is 72 bytes, the full buffer is flushed, and the other 128
    // start the next block.
    const ULONG cbPiece = std::min<ULONG>(cbLeft, kRecordBufferSize - m_cbRecordFill);
    std::memcpy(m_pRecordBuffer + m_cbRecordFill, pSrc, cbPiece);
    m_cbRecordFill += cbPiece;
    pSrc += cbPiece;
    cbLeft -= cbPiece;
    // FlushBuffer empties the buffer even when the hand-over fails, so the loop goes on in every
    // case.
    if (m_cbRecordFill == kRecordBufferSize) FlushBuffer();
  }
  if (bFlushAfter) FlushBuffer();
  return cbData;
}

namespace {

// Hands one block to the sink or the user driver. Without either the block
// is dropped (reported as not written, without a failure line).
bool HandOver(CPrinter& printer, const BYTE* pBlock, DWORD cbBlock, DWORD* pcbWritten, bool* pbFailed) {
  *pcbWritten = 0;
  // A write that succeeds but takes fewer bytes than the block counts as failed. pbFailed is set
  // only when there is a receiver, so callers start it at false.
  BOOL bOk = FALSE;
  if (printer.m_pfnBlockSink)
    bOk = printer.m_pfnBlockSink(printer.m_pBlockSinkContext, pBlock, cbBlock, pcbWritten);
  else if (printer.m_pUserDriver)
    bOk = render_detail::UserDriverWritePrinter(printer.m_pUserDriver, printer.m_pJob, pBlock, cbBlock, pcbWritten);
  else
    return false;
  *pbFailed = !bOk || *pcbWritten < cbBlock;
  return true;
}

}  // namespace

// Works in two ways. Before document mode the buffer's content is copied into the queue; in
// document mode the queued blocks go out first and then the buffer itself. The result counts only
// bytes of the current buffer, not those of queued blocks.
ULONG CPrinter::FlushBuffer() {
  if (!m_pRecordBuffer) {
    m_pRecordBuffer = new (std::nothrow) BYTE[kRecordBufferSize];
    m_cbRecordFill = 0;
    return 0;
  }

  if (!(m_dwFlags & kPrinterFlagDocumentMode)) {
    const DWORD cb = m_cbRecordFill;
    if (cb == 0) return 0;
    // The fill is reset before the queue is asked for room, so a failed insert drops this block
    // and leaves the buffer usable. The bytes are still in place for the copy below, which uses
    // cb.
    m_cbRecordFill = 0;
    // A queued block keeps the boundaries of the buffer it came from.
    BYTE* pCopy = m_preDocQueue.InsertAt(1, static_cast<INT>(cb), -1, true, false);
    if (!pCopy) {
      DebugPrint("CPrinter::FlushBuffer(): Could not queue %u bytes\n", static_cast<unsigned>(cb));
      return 0;
    }
    std::memcpy(pCopy, m_pRecordBuffer, cb);
    return cb;
  }

  for (INT i = 0; i < m_preDocQueue.GetCount(); ++i) {
    const BYTE* pBlock = m_preDocQueue.GetAt(i);
    const DWORD cbBlock = static_cast<DWORD>(m_preDocQueue.GetElementSize(i));
    DWORD cbWritten = 0;
    bool bFailed = false;
    if (pBlock && HandOver(*this, pBlock, cbBlock, &cbWritten, &bFailed) && bFailed)
      DebugPrint("CPrinter::FlushBuffer() 2: Error writing data to printer\n");
  }
  // The queue is cleared even when a block failed, so no queued block is handed over a second
  // time.
  m_preDocQueue.RemoveAll();

  if (m_cbRecordFill == 0) return 0;
  DWORD cbWritten = 0;
  bool bFailed = false;
  if (HandOver(*this, m_pRecordBuffer, m_cbRecordFill, &cbWritten, &bFailed) && bFailed)
    DebugPrint("CPrinter::FlushBuffer(): Error writing data to printer\n");
  // Cleared whatever the outcome, because WriteRecord counts on an empty buffer after a flush.
  m_cbRecordFill = 0;
  return cbWritten;
}

// ---- Start of document and tagged data --------------------------------------

void CPrinter::SendStartDocRecord(LPCWSTR pszDocName) {
  // The tagged data is written while the document flag is still unset, so it stands ahead of the
  // start record. Without a DEVMODE the function stops after this and document mode stays off.
  SendTaggedData();
  if (!m_pDevMode) return;

  // Has to be set before the flush below, which would otherwise queue the buffer once more instead
  // of handing it over.
  m_dwFlags |= kPrinterFlagDocumentMode;
  // Forgets the surfaces of the time before, so CheckRecentSurface does not report them as already
  // sent in this document.
  std::memset(m_aRecentUniq, 0, sizeof(m_aRecentUniq));
  std::memset(m_aRecentXlate, 0, sizeof(m_aRecentXlate));
  m_iRecentNext = 0;

  // Hands over the queued blocks and the tagged-data record.
  FlushBuffer();

  std::memset(m_szDocName, 0, sizeof(m_szDocName));
  // The loop copies no terminator; it relies on the zeros written just above. A null name leaves
  // the field empty.
  for (size_t n = 0; pszDocName && n < kJtHdDocNameMaxChars && pszDocName[n]; ++n) m_szDocName[n] = pszDocName[n];

  // The private driver data follows the public part, so both sizes count: a dmSize of 220 with
  // 1000 extra bytes adds 1220 to the record length.
  const DWORD cbDevMode = static_cast<DWORD>(m_pDevMode->dmSize) + m_pDevMode->dmDriverExtra;
  JtHdStartDoc rec{};
  rec.hdr = MakeJtHdRecord(kJtHdStartDoc, static_cast<DWORD>(sizeof(JtHdStartDoc)) + cbDevMode);
  static_assert(kJtHdDocNameChars >= kDocNameChars);
  std::memcpy(rec.szDocName, m_szDocName, sizeof(m_szDocName));
  WriteRecord(&rec, sizeof(rec), TRUE, FALSE, sizeof(JtHdRecord));
  // Not aligned, since padding would move the DEVMODE away from the end of the fixed part, where
  // the length in the header expects it. The flush sends the finished record on at once.
  WriteRecord(m_pDevMode, cbDevMode, FALSE, TRUE, 0);
}

bool CPrinter::SendTaggedData() {
  // Called with null, Serialize only gives the size; the second call below fills the record. An
  // empty list sends nothing.
  const size_t cbSerial = m_taggedData.Serialize(nullptr);
  if (cbSerial == 0) return false;
  // Keeps the size of head and payload within the 32-bit length field of the header.
  if (cbSerial > 0xFFFFFFFFu - sizeof(JtHdTaggedData)) {
    DebugPrint("CPrinter::SendTaggedData(): tagged data too large\n");
    return false;
  }
  std::vector<BYTE> record;
  try {
    record.resize(sizeof(JtHdTaggedData) + cbSerial);
  } catch (const std::bad_alloc&) {
    return false;
  }
  JtHdTaggedData head{};
  head.hdr = MakeJtHdRecord(kJtHdTaggedData, static_cast<DWORD>(record.size()));
  head.dwPayloadKind = kTaggedDataPayloadList;
  std::memcpy(record.data(), &head, sizeof(head));
  m_taggedData.Serialize(record.data() + sizeof(head));
  WriteRecord(record.data(), static_cast<ULONG>(record.size()), TRUE, FALSE, sizeof(JtHdRecord));
  // True means that the record was built and passed to WriteRecord; it says nothing about its
  // delivery.
  return true;
}

// ---- Pass-through data -----------------------------------------------------------

ULONG CNtKernel::SendPassThrough(CPrinter* pPrinter, ULONG iEsc, const void* pData, ULONG cbData, LPSTR pszOutName,
                                 ULONG ulValue) {
  if (!pPrinter) return 0;
  // Null data is treated as empty, so the loop below sends one record without a payload.
  if (!pData) cbData = 0;
  const WORD wFirst = FirstDataWord(pData, cbData);

  JtHdPassThrough rec{};
  // An escape that is not in the table keeps flags of 0 and is still sent.
  for (const EscapeFlag& f : kEscapeFlags) {
    if (f.iEsc == iEsc) rec.dwEscapeFlags = f.dwFlag;
  }
  if (iEsc == kEscEpsPrinting && wFirst != 0) rec.dwEscapeFlags |= kPassThroughEpsOn;
  rec.dwValue = ulValue;
  rec.wFirstWord = iEsc == kEscDownloadHeader ? wFirst : 0;
  rec.cbTotal = cbData;

  const BYTE* pBytes = static_cast<const BYTE*>(pData);
  const DWORD dwBaseFlags = rec.dwEscapeFlags;
  ULONG cbDone = 0;
  // The body runs at least once, so an escape without data still yields a record, marked as first
  // and last chunk together.
  do {
    // Rounded down because WriteRecord may pad before the header. Counted as free, those padding
    // bytes would push the end of the chunk into the next block.
    DWORD cbFree = (kRecordBufferSize - pPrinter->m_cbRecordFill) & ~(kJtHdAlign - 1);
    if (cbFree < kPassThroughMinRoom) {
      pPrinter->FlushBuffer();
      cbFree = (kRecordBufferSize - pPrinter->m_cbRecordFill) & ~(kJtHdAlign - 1);
    }
    // The chunk is sized so that header and data fit the current block. The minimum room tested
    // above keeps this subtraction from wrapping.
    const ULONG cbChunk = std::min<ULONG>(cbFree - sizeof(JtHdPassThrough), cbData - cbDone);
    rec.dwEscapeFlags = dwBaseFlags;
    if (cbDone == 0) rec.dwEscapeFlags |= kPassThroughFirstChunk;
    // For 200000 bytes and an empty buffer, with H the size of the fixed part, the first chunk
    // holds 131072 - H bytes and fills the block. The second starts at that offset, holds the
    // remaining 68928 + H and gets the last-chunk flag.
    if (cbDone + cbChunk == cbData) rec.dwEscapeFlags |= kPassThroughLastChunk;
    rec.cbChunk = cbChunk;
    rec.dwChunkOffset = cbDone;
    rec.hdr = MakeJtHdRecord(kJtHdPassThrough, static_cast<DWORD>(sizeof(rec)) + cbChunk);
    pPrinter->WriteRecord(&rec, sizeof(rec), TRUE, FALSE, sizeof(JtHdRecord));
    pPrinter->WriteRecord(pBytes + cbDone, cbChunk, FALSE, FALSE, 0);
    cbDone += cbChunk;
  } while (cbDone < cbData);

  if (iEsc == kEscDownloadHeader) {
    static constexpr char kBaseName[] = "TPDLBASE";
    // The caller's buffer must take nine bytes, the terminator included.
    if (pszOutName) std::memcpy(pszOutName, kBaseName, sizeof(kBaseName));
    return 1;
  }
  return cbData ? wFirst : cbData;
}

// ---- Scratch buffer, recent surfaces, saved bitmap -------------------------------

BYTE* CPrinter::GetScratchBuffer(DWORD cbNeeded) {
  // The buffer only grows, and growing does not keep its content. A pointer from an earlier call
  // is invalid once a larger size has been asked for.
  if (m_cbScratch < cbNeeded || !m_pScratch) {
    delete[] m_pScratch;
    m_pScratch = nullptr;
    m_cbScratch = 0;
    if (cbNeeded > 0xFFFFFFFFu - kScratchSlack) return nullptr;
    // A request for 100 bytes gets the minimum of 4096, one for 3000 gets 5048.
    const DWORD cb = std::max(cbNeeded + kScratchSlack, kScratchMinimum);
    m_pScratch = new (std::nothrow) BYTE[cb];
    if (m_pScratch) m_cbScratch = cb;
  }
  return m_pScratch;
}

// Asks and records in one step: the pair is stored even when it was found. The four slots form a
// ring, so after A, B, C, D and E the entry for A is gone and A counts as new again.
bool CPrinter::CheckRecentSurface(ULONG iUniq, ULONG idXlate) {
  bool bFound = false;
  for (size_t i = 0; i < 4; ++i) {
    if (m_aRecentUniq[i] == iUniq && m_aRecentXlate[i] == idXlate) bFound = true;
  }
  const ULONG slot = m_iRecentNext & 3;
  m_aRecentUniq[slot] = iUniq;
  m_aRecentXlate[slot] = idXlate;
  m_iRecentNext = (slot + 1) & 3;
  return bFound;
}

bool CPrinter::IsSameBitmapContent(SURFOBJ* pso) {
  if (!pso) return false;
  // An iUniq that differs from the noted one is only noted. Bits are copied or compared only when
  // a call finds its value already there.
  if (pso->iUniq != m_ulLastUniq) {
    m_ulLastUniq = pso->iUniq;
    return false;
  }
  // The saved block is cjBits long, so the sizes must match before the compare and the copy below
  // may use that length.
  const bool bSameShape = m_pSavedBits && pso->pvBits && m_savedSurf.iUniq == pso->iUniq &&
                          pso->iType == STYPE_BITMAP && (pso->fjBitmap & BMF_DONTCACHE) &&
                          pso->cjBits == m_savedSurf.cjBits && pso->sizlBitmap.cx == m_savedSurf.sizlBitmap.cx &&
                          pso->sizlBitmap.cy == m_savedSurf.sizlBitmap.cy &&
                          pso->iBitmapFormat == m_savedSurf.iBitmapFormat && pso->lDelta == m_savedSurf.lDelta &&
                          pso->hsurf == m_savedSurf.hsurf && pso->hdev == m_savedSurf.hdev;
  if (bSameShape) {
    if (std::memcmp(m_pSavedBits, pso->pvBits, pso->cjBits) == 0) return true;
    std::memcpy(m_pSavedBits, pso->pvBits, pso->cjBits);
    // The content changed under an unchanged iUniq, so what the cache holds for this surface no
    // longer fits and is removed.
    if (m_pCache) m_pCache->RemoveSurface(pso);
    return false;
  }

  ReleaseSavedBitmap();
  if (pso->pvBits && pso->cjBits <= kSavedBitmapMaxBytes) {
    // Asks for at least one byte, so that null means failure even for an empty bitmap.
    m_pSavedBits = static_cast<BYTE*>(std::malloc(pso->cjBits ? pso->cjBits : 1));
    if (m_pSavedBits) {
      std::memcpy(m_pSavedBits, pso->pvBits, pso->cjBits);
      // The pointers in this copy still refer to the caller's memory; the kept pixels are reached
      // through m_pSavedBits.
      m_savedSurf = *pso;
      const BYTE* pBits = static_cast<const BYTE*>(pso->pvBits);
      const BYTE* pScan0 = static_cast<const BYTE*>(pso->pvScan0);
      // Carries the position of the first scan line over to the copy. With 400 bytes and a stride
      // of -40 it lies 360 bytes in, and so does the saved pointer.
      if (pScan0 >= pBits && pScan0 < pBits + pso->cjBits) m_pvSavedScan0 = m_pSavedBits + (pScan0 - pBits);
    }
  }
  return false;
}

// The bits come from malloc and must go back through free. The noted iUniq is reset too, so the
// next call with a nonzero one only notes it.
void CPrinter::ReleaseSavedBitmap() {
  std::free(m_pSavedBits);
  m_pSavedBits = nullptr;
  m_pvSavedScan0 = nullptr;
  m_savedSurf = SURFOBJ{};
  m_ulLastUniq = 0;
}
