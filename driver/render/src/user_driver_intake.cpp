// CUserDriver: the intake of the capture stream. Blocks of JtHd records are
// walked record by record; a record that continues into the next block is
// joined in the job's hold buffer (or, when nobody needs its bytes, skipped
// across the blocks); each record goes to the handler of its type. This file
// also holds the handlers of pass-through data, font downloads and tagged
// data.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "framework/private_block.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "render/jthd_record.h"
#include "render/print_job.h"
#include "render/user_driver.h"

namespace {

constexpr DWORD kHeader = sizeof(JtHdRecord);
// The largest record joined in the hold buffer. Records this large are
// never written (bitmap bits, the largest, are streamed), so a longer
// length is a damaged stream.
constexpr DWORD kMaxHeldRecord = 64u << 20;

constexpr DWORD kPageLimitBit = 1u << 7;
constexpr size_t kPolicyFlagsOffset = 1816;
constexpr size_t kPageLimitOffset = 1824;

DWORD ReadDword(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

DWORD RecordLength(const BYTE* pRecord) { return ReadDword(pRecord + offsetof(JtHdRecord, dwLength)); }

template <class T>
bool BlockValue(const PrivateBlockHeader* pBlock, size_t offset, T* pOut) {
  if (!pBlock || offset + sizeof(T) > pBlock->dwSize) return false;
  std::memcpy(pOut, reinterpret_cast<const BYTE*>(pBlock) + offset, sizeof(T));
  return true;
}

}  // namespace

// ---- the entry point ------------------------------------------------------------

bool CUserDriver::PageLimitReached(CPrintJob* pJob) {
  CApiPrinterData* pData = pJob->GetPrinterData();
  const PrivateBlockHeader* pMain = pData ? pData->GetMainPrivateData() : nullptr;
  DWORD dwPolicy = 0;
  WORD wLimit = 0;
  if (!BlockValue(pMain, kPolicyFlagsOffset, &dwPolicy) || !(dwPolicy & kPageLimitBit)) return false;
  BlockValue(pMain, kPageLimitOffset, &wLimit);
  if (pJob->GetPagesPrinted() < wLimit) return false;
  WCHAR szPath[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, szPath, MAX_PATH);
  const std::u16string path = zv::ToLower(std::u16string(szPath));
  for (const char16_t* pszHost : {u"outlook.exe", u"msimn.exe", u"spoolsv.exe"})
    if (zv::Find(path, pszHost) != std::u16string::npos) return true;
  return false;
}

bool CUserDriver::DrvSplWritePrinter(CPrintJob* pJob, const void* pBlock, DWORD cbBlock, DWORD* pcbWritten) {
  if (!IsOwnJob(pJob)) return false;
  // Output the spooler did not take leaves the job incomplete: nothing more
  // of it is drawn.
  if (OutputLost(pJob, "CUserDriver::DrvSplWritePrinter()")) {
    if (pcbWritten) *pcbWritten = 0;
    return false;
  }
  if (PageLimitReached(pJob)) return true;  // dropped; written stays as it was
  UserJobData* pData = FindJobData(pJob);
  if (!pData) return false;
  const BYTE* pBytes = static_cast<const BYTE*>(pBlock);
  if (pData->bBuffering) {
    WriteBufferCommand(pJob, 6, pBytes, cbBlock);
    ProcessStartRecords(pJob, pBytes, cbBlock, pcbWritten);
    return true;
  }
  return ProcessRecords(pJob, pBytes, cbBlock, pcbWritten, false);
}

bool CUserDriver::ProcessStartRecords(CPrintJob* pJob, const BYTE* pBlock, DWORD cbBlock, DWORD* pcbWritten) {
  return ProcessRecords(pJob, pBlock, cbBlock, pcbWritten, true);
}

// ---- the walk ---------------------------------------------------------------------

bool CUserDriver::ProcessRecords(CPrintJob* pJob, const BYTE* pBlock, DWORD cbBlock, DWORD* pcbWritten,
                                 bool bStartOnly) {
  if (pcbWritten) *pcbWritten = cbBlock;
  if (!pJob || (!pBlock && cbBlock)) return false;
  auto fail = [&](const char* pszMessage) {
    DebugPrint("%s", pszMessage);
    pJob->ReleaseRecordBuffer();
    pJob->SetSkipRemainder(0);
    return false;
  };

  // Headers are aligned in the stream, not in the block: a block that
  // continues a record may start at any point of the alignment.
  if (pJob->PendingType() == 0) pJob->SetStreamPhase(0);
  const uint64_t phase = pJob->StreamPhase();
  auto keepPhase = [&] {
    if (pJob->PendingType() != 0) pJob->SetStreamPhase(static_cast<DWORD>(phase + cbBlock));
  };

  uint64_t pos = 0;
  while (pos < cbBlock) {
    DWORD dwType = pJob->PendingType();
    if (dwType == 0) {
      pos = (phase + pos + kJtHdAlign - 1) / kJtHdAlign * kJtHdAlign - phase;
      if (pos >= cbBlock) return true;
      // A header is never split, so a block that ends inside one is damaged.
      if (cbBlock - pos < kHeader || ReadDword(pBlock + pos) != kJtHdTag)
        return fail("CUserDriver::DrvSplWritePrinter(): Error - Wrong header ID!\n");
      JtHdRecord hdr;
      std::memcpy(&hdr, pBlock + pos, kHeader);
      dwType = JtHdRecordType(hdr);
    }
    const DWORD cbAvail = static_cast<DWORD>(cbBlock - pos);
    DWORD cbUsed;
    if (bStartOnly) {
      if (dwType != kJtHdStartDoc) {
        DebugPrint("CUserDriver::DrvSplWritePrinter(): NOT HANDLING THIS Data Type: %d\n", static_cast<int>(dwType));
        keepPhase();
        return true;
      }
      cbUsed = DataStartDoc(pJob, pBlock + pos, cbAvail);
    } else {
      cbUsed = Dispatch(dwType, pJob, pBlock + pos, cbAvail);
    }
    if (cbUsed == 0 || cbUsed > cbAvail) return fail("CUserDriver::DrvSplWritePrinter(): Error! - No data processed!\n");
    pos += cbUsed;
    if (!bStartOnly && pJob->HoldBuffer() && pJob->PendingType() == 0) pJob->ReleaseRecordBuffer();
  }
  keepPhase();
  return true;
}

DWORD CUserDriver::Dispatch(DWORD dwType, CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  switch (dwType) {
    case kJtHdStartDoc: return DataStartDoc(pJob, pData, cbAvail);
    case kJtHdBitmapHeader: return DataSetupBitmapHeader(pJob, pData, cbAvail);
    case kJtHdBitmapBits: return DataSetupBitmapBits(pJob, pData, cbAvail);
    case kJtHdFont: return DataSetupFont(pJob, pData, cbAvail);
    case kJtHdRegion: return DataSetupRegion(pJob, pData, cbAvail);
    case kJtHdBrush: return DataSetupBrush(pJob, pData, cbAvail);
    case kJtHdPalette: return DataSetupPalette(pJob, pData, cbAvail);
    case kJtHdPassThrough: return DataPassThrough(pJob, pData, cbAvail);
    case kJtHdFontDownload: return DataDownloadFont(pJob, pData, cbAvail);
    case kJtHdTaggedData: return DataSetupTaggedData(pJob, pData, cbAvail);
    case kJtHdGlyph: return DataSetupGlyph(pJob, pData, cbAvail);
    case kJtHdTrueTypeFont: return DataSetupTTFont(pJob, pData, cbAvail);
    case kJtHdTrueTypeChar: return DataSetupTTChar(pJob, pData, cbAvail);
    case kJtHdTextOut: return DataTextOut(pJob, pData, cbAvail);
    case kJtHdStretchBlt: return DataStretchBlt(pJob, pData, cbAvail);
    case kJtHdBitBlt: return DataBitBlt(pJob, pData, cbAvail);
    case kJtHdLineTo: return DataLineTo(pJob, pData, cbAvail);
    case kJtHdFillPath: return DataFillPath(pJob, pData, cbAvail);
    case kJtHdStrokePath: return DataStrokePath(pJob, pData, cbAvail);
    case kJtHdStrokeAndFillPath: return DataStrokeAndFillPath(pJob, pData, cbAvail);
    case kJtHdPaint: return DataPaint(pJob, pData, cbAvail);
    case kJtHdStretchBltRop: return DataStretchBltRop(pJob, pData, cbAvail);
    default:
      DebugPrint("CUserDriver::DrvSplWritePrinter(): Error - Invalid Data Type: %d\n", static_cast<int>(dwType));
      return SkipUnknown(pJob, dwType, pData, cbAvail);
  }
}

// Consumes a record by its length without looking at it, across blocks when
// it continues: the rest to skip is kept in the job with the record's type
// as the pending type.
DWORD CUserDriver::SkipUnknown(CPrintJob* pJob, DWORD dwType, const BYTE* pData, DWORD cbAvail) {
  if (pJob->SkipRemainder() != 0) {
    const DWORD cb = std::min(pJob->SkipRemainder(), cbAvail);
    pJob->SetSkipRemainder(pJob->SkipRemainder() - cb);
    if (pJob->SkipRemainder() == 0) pJob->SetPendingType(0);
    return cb;
  }
  if (pJob->PendingType() != 0 || cbAvail < kHeader) return 0;  // nothing known to skip
  const DWORD cbRecord = RecordLength(pData);
  if (cbRecord < kHeader) return 0;  // a record cannot be shorter than its header
  if (cbRecord <= cbAvail) return cbRecord;
  pJob->SetSkipRemainder(cbRecord - cbAvail);
  pJob->SetPendingType(dwType);
  return cbAvail;
}

// ---- joining records ---------------------------------------------------------

const BYTE* CUserDriver::ManageBuffer(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail, DWORD* pcbConsumed,
                                      DWORD dwType) {
  *pcbConsumed = 0;
  if (!pJob || !pData || cbAvail == 0) return nullptr;
  if (pJob->PendingType() != 0) {
    BYTE* pHold = pJob->HoldBuffer();
    const DWORD cbFill = pJob->HoldFill();
    // The held part always holds the whole header (headers are never split).
    if (!pHold || cbFill < kHeader) return nullptr;
    const DWORD cbRecord = RecordLength(pHold);
    if (cbRecord > pJob->HoldCapacity() || cbFill >= cbRecord) return nullptr;
    const DWORD cb = std::min(cbAvail, cbRecord - cbFill);
    std::memcpy(pHold + cbFill, pData, cb);
    pJob->SetHoldFill(cbFill + cb);
    *pcbConsumed = cb;
    if (cbFill + cb == cbRecord) {
      pJob->SetPendingType(0);
      return pHold;
    }
    pJob->SetPendingType(dwType);
    return nullptr;
  }
  if (cbAvail < kHeader) return nullptr;
  const DWORD cbRecord = RecordLength(pData);
  if (cbRecord < kHeader) return nullptr;
  if (cbAvail >= cbRecord) {
    *pcbConsumed = cbRecord;
    return pData;
  }
  BYTE* pHold = cbRecord <= kMaxHeldRecord ? pJob->GetRecordBuffer(cbRecord) : nullptr;
  if (!pHold) {
    DebugPrint("CUserDriver::ManageBuffer(): Error - Failed to create buffer!\n");
    return nullptr;
  }
  std::memcpy(pHold, pData, cbAvail);
  pJob->SetHoldFill(cbAvail);
  *pcbConsumed = cbAvail;
  pJob->SetPendingType(dwType);
  return nullptr;
}

// ---- handlers -------------------------------------------------------------------

DWORD CUserDriver::DataPassThrough(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  // The writer never splits these; a damaged stream that does is joined like
  // any record rather than read past the block.
  DWORD cbUsed = 0;
  const BYTE* pRecord = ManageBuffer(pJob, pData, cbAvail, &cbUsed, kJtHdPassThrough);
  if (pRecord && !pJob->IsDryReplay())
    pJob->DispatchPassThrough(pRecord + kHeader, RecordLength(pRecord) - kHeader);
  return cbUsed;
}

DWORD CUserDriver::DataDownloadFont(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  DWORD cbUsed = 0;
  const BYTE* pRecord = ManageBuffer(pJob, pData, cbAvail, &cbUsed, kJtHdFontDownload);
  if (!pRecord || pJob->IsDryReplay()) return cbUsed;
  const DWORD cbRecord = RecordLength(pRecord);
  if (cbRecord < sizeof(JtHdFontDownload)) return cbUsed;
  const DWORD dwFontId = ReadDword(pRecord + offsetof(JtHdFontDownload, dwFontId));
  const DWORD cbFile = ReadDword(pRecord + offsetof(JtHdFontDownload, cbFile));
  if (cbFile > cbRecord - sizeof(JtHdFontDownload)) {
    DebugPrint("CUserDriver::DataDownloadFont(): font file larger than its record, dropped\n");
    return cbUsed;
  }
  CObjFont* pFont = pJob->FindFontObject(dwFontId);
  if (!pFont) return cbUsed;
  FontDownloadEvent event{};
  event.pFont = pFont;
  event.cbFile = cbFile;
  event.pFile = cbFile ? pRecord + sizeof(JtHdFontDownload) : nullptr;
  pJob->DispatchDownloadTpdlFont(&event);
  return cbUsed;
}

DWORD CUserDriver::DataSetupTaggedData(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  DWORD cbUsed = 0;
  const BYTE* pRecord = ManageBuffer(pJob, pData, cbAvail, &cbUsed, kJtHdTaggedData);
  if (!pRecord) return cbUsed;
  const DWORD cbRecord = RecordLength(pRecord);
  if (cbRecord < sizeof(JtHdTaggedData)) return cbUsed;
  if (ReadDword(pRecord + offsetof(JtHdTaggedData, dwPayloadKind)) == kTaggedDataPayloadList)
    pJob->TaggedData().Deserialize(pRecord + sizeof(JtHdTaggedData), cbRecord - sizeof(JtHdTaggedData));
  return cbUsed;
}
