// CUserDriver: whether a document is buffered, and the buffering file that
// keeps its document calls until end of document replays them.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "buffer_file.h"
#include "framework/buffering_decision.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/poster_api.h"
#include "framework/printer_data_api.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "pdev_internal.h"
#include "platform/devmode.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "render/print_job.h"
#include "render/user_driver.h"

using render_detail::BlockValue;
using render_detail::FileRead;
using render_detail::FileSeek;
using render_detail::FileTell;
using render_detail::FileWrite;
using render_detail::IsOpenFile;

namespace render_detail {

BYTE* JobMainBlock(CPrintJob* pJob, DWORD* pcb) {
  CApiPrinterData* pPd = pJob ? pJob->GetPrinterData() : nullptr;
  PrivateBlockHeader* pMain = pPd ? pPd->GetMainPrivateData() : nullptr;
  *pcb = pMain ? pMain->dwSize : 0;
  return reinterpret_cast<BYTE*>(pMain);
}

CApiPoster* ActivePoster(CPrintJob* pJob) {
  DWORD cbMain = 0;
  const BYTE* pMain = JobMainBlock(pJob, &cbMain);
  if (!pMain || !(BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, dwFlags)) & (1u << 28))) return nullptr;
  CApiPoster* pPoster = pJob->GetPosterFeatureSet();
  return pPoster && pPoster->IsPoster() ? pPoster : nullptr;
}

}  // namespace render_detail

using render_detail::JobMainBlock;

namespace {

constexpr DWORD kSetupStorageBits = (1u << 1) | (1u << 2) | (1u << 21);

LONGLONG HeaderPosition(const UserJobData* p) {
  const LONG lHigh = p->plPageHeaderHigh ? *p->plPageHeaderHigh : 0;
  return render_detail::Join64(p->dwPageHeaderLow, static_cast<DWORD>(lHigh));
}

void SetHeaderPosition(UserJobData* p, LONGLONG ll) {
  p->dwPageHeaderLow = render_detail::Low32(ll);
  if (p->plPageHeaderHigh) *p->plPageHeaderHigh = static_cast<LONG>(render_detail::High32(ll));
}

bool ReadHeaderAt(HANDLE h, LONGLONG llPos, BufferPageHeader* pHeader) {
  return FileSeek(h, llPos) && FileRead(h, pHeader, sizeof(*pHeader));
}

bool WriteHeaderAt(HANDLE h, LONGLONG llPos, const BufferPageHeader& header) {
  return FileSeek(h, llPos) && FileWrite(h, &header, sizeof(header));
}

void SetNext(BufferPageHeader* p, LONGLONG ll) {
  p->dwNextLow = render_detail::Low32(ll);
  p->dwNextHigh = render_detail::High32(ll);
}

}  // namespace

// ---- the buffering decision ----------------------------------------------------

bool CUserDriver::ModelHasJobStorage(const ModelDataRecord* pModel) {
  return pModel && buffering::ModelNeedsBuffering(pModel);
}

bool CUserDriver::DeviceCollates(CPrintJob* pJob) {
  CApiPrinterData* pPd = pJob ? pJob->GetPrinterData() : nullptr;
  const PRINTER_SETUP* pSetup = pPd ? pPd->GetPrinterSetup() : nullptr;
  if (!pSetup) return false;
  const DWORD dwOptions = pSetup->dwOptionFlags;
  if (dwOptions & (1u << 1)) return true;
  if ((dwOptions & (1u << 2)) &&
      render_detail::SetupDword(*pSetup, 40) >= ReadMDField<WORD>(pPd->GetModelHeader(), 52))
    return true;
  if (dwOptions & (1u << 21)) return true;
  return ModelHasJobStorage(pPd->GetModelHeader());
}

bool CUserDriver::IsBufferingRequired(CPrintJob* pJob, bool* pbPageWork) {
  bool bWork = false;
  auto answer = [&](bool bBuffer) {
    if (pbPageWork) *pbPageWork = bWork;
    return bBuffer;
  };
  CApiPrinterData* pPd = pJob ? pJob->GetPrinterData() : nullptr;
  DWORD cbMain = 0;
  BYTE* pMain = JobMainBlock(pJob, &cbMain);
  const PRINTER_SETUP* pSetup = pPd ? pPd->GetPrinterSetup() : nullptr;
  if (!pMain || !pSetup) return answer(false);
  const DEVMODEW* pDevMode = pPd->GetDevModeW();
  const ModelDataRecord* pModel = pPd->GetModelHeader();

  const DWORD dwFlags = BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, dwFlags));
  const bool bPreview = BlockValue<BYTE>(pMain, cbMain, offsetof(PDMAIN, bPreview)) != 0 || (*pJob->GetPageState() & kPageStatePreviewAsked);
  const bool bPoster = render_detail::ActivePoster(pJob) != nullptr;
  const bool bCarbon = BlockValue<BYTE>(pMain, cbMain, offsetof(PDMAIN, bCarbonCopy)) != 0;
  const bool bCollate = (dwFlags & (1u << 7)) != 0;
  bool bJobBuffered = (dwFlags & (1u << 16)) != 0;
  const bool bReverse = (dwFlags & (1u << 3)) != 0;
  const bool bFaceUp = (dwFlags & (1u << 12)) != 0;
  const bool bPlainBin = (dwFlags & (1u << 19)) != 0;
  const WORD wDuplex = BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Duplex.wFlags));
  const bool bDuplex = (wDuplex & 1) != 0;
  const bool bManual = (wDuplex & 2) != 0;
  const WORD wBooklet = BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Booklet.wFlags));
  const bool bBooklet = (wBooklet & 1) != 0;
  const WORD wMaker = (wBooklet >> 14) & 3;
  const WORD wMode = (wBooklet >> 12) & 3;
  const bool bCovers = (BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Cover.dwFlags)) & 1) != 0;
  const bool bInserts = (BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Insert.dwFlags)) & 1) != 0;
  const bool bInterleaves = (BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Interleave.dwFlags)) & 3) == 3;
  const bool bTabs = BlockValue<BYTE>(pMain, cbMain, offsetof(PDMAIN, TabPrintSettings.bTabInsert)) != 0;
  const bool bChapters = (BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, ChapterInsert.dwFlags)) & 1) != 0;
  const WORD wPps = BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Nup.wPagesPerSheet));
  const SHORT sCopies = pDevMode ? pDevMode->dmCopies : 1;
  const bool bDevCollate = pDevMode && pDevMode->dmCollate != 0;
  const BYTE bClass = pSetup->bPdlId;
  const DWORD dwSetup = pSetup->dwOptionFlags;
  const ModelHeader header(pModel);
  const bool bModelStorage = ModelHasJobStorage(pModel);
  auto setupBit = [&](int n) { return (dwSetup & (1u << n)) != 0; };

  const bool bNoStorage = !(dwSetup & kSetupStorageBits) && !bModelStorage;
  const bool bSkipEmptyDuplex = bDuplex && ((bClass == 3 && setupBit(20)) || (bClass == 0 && setupBit(19)));
  const bool bLeaveEmpty = (bClass == 3 && setupBit(24)) || (bClass == 0 && setupBit(23));
  const bool bDeviceBooklet = wMaker == 1 && wMode == 1;
  const bool bReverseNeeded = bFaceUp && (header.ReversesNupDuplex() ? !bReverse : setupBit(9) == bReverse);

  if (bPreview || bPoster || bCarbon) {
    bWork = true;
    return answer(true);
  }
  if (sCopies >= 2 && bDuplex && bNoStorage && ((setupBit(12) && bCollate) || (!setupBit(12) && bDevCollate))) {
    bWork = true;
    return answer(true);
  }
  // The reasons a document's pages need work, with and without the ones
  // that only matter for one copy.
  const bool bLayoutReason = (bBooklet && !bDeviceBooklet) || bCovers || bInserts || bInterleaves ||
                             bSkipEmptyDuplex || bManual || (bReverse && !bFaceUp && !bPlainBin) || bReverseNeeded;
  const bool bEmptyReason = (wPps > 1 || bDuplex) && bLeaveEmpty;
  if (bLayoutReason || bTabs || bChapters || (bEmptyReason && !bDeviceBooklet) ||
      (bFaceUp && !bReverse && !bJobBuffered && !setupBit(9)))
    bWork = true;

  const bool bCopyReason = bLayoutReason || bEmptyReason;
  if (!setupBit(12)) {
    if (!bCollate && bDevCollate && sCopies >= 2 && bNoStorage) return answer(true);
    if (bCollate && !bDevCollate && !bCopyReason) return answer(false);
  } else if (bCollate && sCopies == 1 && !(bCopyReason || bTabs || bChapters)) {
    return answer(false);
  }

  if (bJobBuffered && sCopies >= 2 && bDuplex && !bModelStorage &&
      !(bCollate && !(dwSetup & kSetupStorageBits))) {
    const bool bPlainBinAlone = bPlainBin && !(bCovers || bInserts || bTabs || bInterleaves || bManual ||
                                               (header.Has(model_header::kBookletLinkedDuplex) && bBooklet) || wPps > 1);
    if (header.Has(model_header::kMainTrayDelivery) || bPlainBinAlone) {
      render_detail::PutBlockValue<DWORD>(pMain, cbMain, 16, dwFlags & ~(1u << 16));
      bJobBuffered = false;
    }
  }
  if (bJobBuffered) {
    const bool bBookletExempt = !bBooklet || (wMaker == 1 && wMode != 1);
    return answer(!(bFaceUp && !bReverse && !bCovers && !bInserts && !bSkipEmptyDuplex && bBookletExempt && setupBit(9)));
  }
  if (bFaceUp && !bReverse && !setupBit(9)) return answer(true);
  return answer(bDuplex && ((bClass == 3 && (setupBit(20) || setupBit(24))) || (bClass == 0 && (setupBit(19) || setupBit(23)))));
}

// ---- the buffering file ---------------------------------------------------------

HANDLE CUserDriver::CreateBufferingFile() {
  ZV_TRACE_SCOPE("CUserDriver::CreateBufferingFile()");
  WCHAR szDir[261] = {};
  if (GetTempPathW(260, szDir) == 0) return INVALID_HANDLE_VALUE;
  WCHAR szName[261] = {};
  if (GetTempFileNameW(szDir, u"buf", 0, szName) == 0) return INVALID_HANDLE_VALUE;
  return CreateFileW(szName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

bool CUserDriver::WriteFirstPageHeader(CPrintJob* pJob) {
  UserJobData* p = FindJobData(pJob);
  if (!p || !IsOpenFile(p->hBufferFile)) return false;
  BufferPageHeader first{};
  first.dwFlags = 1;
  if (!FileSeek(p->hBufferFile, 0) || !FileWrite(p->hBufferFile, &first, sizeof(first))) return false;
  SetHeaderPosition(p, 0);
  p->bContentBit = 1;
  p->headerIndex.assign(1, HeaderIndexEntry{0, 1});
  return true;
}

bool CUserDriver::WriteBufferCommand(CPrintJob* pJob, DWORD dwCommand, const void* pData, DWORD cbData) {
  UserJobData* p = FindJobData(pJob);
  if (!p || !IsOpenFile(p->hBufferFile)) return false;
  const HANDLE h = p->hBufferFile;
  auto writeFailed = [&] {
    OnBufferingError(pJob, GetLastError());
    return false;
  };
  if (!FileSeek(h, 0, FILE_END)) return writeFailed();
  if (dwCommand == kBufferStartPage) {
    const LONGLONG llP = FileTell(h);
    BufferPageHeader current{};
    if (!ReadHeaderAt(h, HeaderPosition(p), &current)) return false;
    current.dwPage = p->dwBufferedPages - 1;
    SetNext(&current, llP);
    if (!WriteHeaderAt(h, HeaderPosition(p), current)) return writeFailed();
    p->bContentBit = render_detail::HeaderEnd(current) != llP ? 1 : 0;
    BufferPageHeader next{};
    next.dwPage = p->dwBufferedPages;
    next.dwGapLow = current.dwEndLow;
    next.dwGapHigh = current.dwEndHigh;
    if (!WriteHeaderAt(h, llP, next)) return writeFailed();
    SetHeaderPosition(p, llP);
    // The index of header positions: entry k for page k.
    if (p->headerIndex.size() == p->dwBufferedPages) p->headerIndex.push_back(HeaderIndexEntry{llP, p->bContentBit});
  }
  BufferCommandRecord record{};
  record.wCommand = static_cast<WORD>(dwCommand);
  record.qwJobIdentity = static_cast<ULONGLONG>(reinterpret_cast<uintptr_t>(pJob));
  record.cbData = pData ? cbData : 0;
  if (!FileWrite(h, &record, sizeof(record))) return writeFailed();
  if (pData && cbData && !FileWrite(h, pData, cbData)) return writeFailed();
  if (dwCommand == kBufferEndPage) {
    const LONGLONG llQ = FileTell(h);
    BufferPageHeader current{};
    if (!ReadHeaderAt(h, HeaderPosition(p), &current)) return false;
    current.dwEndLow = render_detail::Low32(llQ);
    current.dwEndHigh = render_detail::High32(llQ);
    current.dwFlags = (current.dwFlags & ~1u) | (p->bContentBit & 1u);
    if (!WriteHeaderAt(h, HeaderPosition(p), current)) return writeFailed();
    if (!FileSeek(h, llQ)) return false;
  }
  return true;
}

bool CUserDriver::CloseCurrentPageHeader(CPrintJob* pJob, bool* pbWriteFailed) {
  *pbWriteFailed = false;
  UserJobData* p = FindJobData(pJob);
  if (!p || !IsOpenFile(p->hBufferFile)) return false;
  const HANDLE h = p->hBufferFile;
  if (!FileSeek(h, 0, FILE_END)) return false;
  const LONGLONG llEnd = FileTell(h);
  BufferPageHeader current{};
  if (!ReadHeaderAt(h, HeaderPosition(p), &current)) return false;
  current.dwPage = p->dwBufferedPages;
  SetNext(&current, llEnd);
  current.dwFlags = (current.dwFlags & ~1u) | (p->bContentBit & 1u);
  if (!WriteHeaderAt(h, HeaderPosition(p), current)) {
    *pbWriteFailed = true;
    return false;
  }
  return true;
}

void CUserDriver::OnBufferingError(CPrintJob* pJob, DWORD /*dwError*/) {
  UserJobData* p = FindJobData(pJob);
  if (!p) return;
  p->bFailed = 1;
  if (p->bEndSeen) {
    p->bBuffering = 0;
    ShowBufferingErrorPopup(pJob, 1114, MB_ICONHAND, 1113, 1128);
    DrvSplAbort(pJob);
    return;
  }
  // What was stored is dropped; later commands go into a fresh file, and
  // end of document gives the job up because it stays marked failed.
  if (IsOpenFile(p->hBufferFile)) CloseHandle(p->hBufferFile);
  p->hBufferFile = CreateBufferingFile();
  if (!IsOpenFile(p->hBufferFile)) {
    p->hBufferFile = nullptr;
    return;
  }
  WriteFirstPageHeader(pJob);
}

void CUserDriver::ShowBufferingErrorPopup(CPrintJob* pJob, UINT uCaption, UINT uStyle, UINT uSecond, UINT uFirst) {
  AskUser(pJob, {uFirst, uSecond}, uCaption, uStyle | MB_SETFOREGROUND | MB_TOPMOST, PopupRoute::kManagerFromVista);
}

// ---- replaying the file ---------------------------------------------------------

bool CUserDriver::JobAlive(CPrintJob* pJob, const UserJobData* pData) {
  return IsOwnJob(pJob) && FindJobData(pJob) == pData;
}

bool CUserDriver::SendBufferData(CPrintJob* pJob, const BufferCommandRecord& command) {
  DebugPrint("CUserDriver::SendBufferData(): wCommand #%d \n", static_cast<int>(command.wCommand));
  if (command.qwJobIdentity != static_cast<ULONGLONG>(reinterpret_cast<uintptr_t>(pJob))) {
    DebugPrint("CUserDriver::SendBufferData(): No Match pBufData->hHandle(0x%x) pPrintJob(0x%x)\n",
               static_cast<unsigned>(command.qwJobIdentity), static_cast<unsigned>(reinterpret_cast<uintptr_t>(pJob)));
    return false;
  }
  UserJobData* p = FindJobData(pJob);
  if (!p) return false;
  switch (command.wCommand) {
    case kBufferEndPage:
      DrvSplEndPage(pJob);
      if (IsOwnJob(pJob)) EndPagePrinter(pJob->GetPrinterHandleRef()->hPrinter);
      return true;
    case kBufferStartPage:
      if (!render_detail::ActivePoster(pJob)) {
        ++p->nReplayPage;
        ++p->nPageIndex;
      }
      DrvSplStartPage(pJob);
      return true;
    case kBufferData:
    case kBufferStartDoc: {
      std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[command.cbData ? command.cbData : 1]);
      if (!data) return false;
      if (command.cbData && !FileRead(p->hBufferFile, data.get(), command.cbData)) return false;
      if (command.wCommand == kBufferData) {
        DWORD cbWritten = 0;
        DrvSplWritePrinter(pJob, data.get(), command.cbData, &cbWritten);
      } else {
        DebugPrint("CUserDriver::SendBufferData(): DataStartDoc\n");
        DataStartDoc(pJob, data.get(), command.cbData);
      }
      return true;
    }
    default:
      return true;
  }
}

bool CUserDriver::ReplayCommandsUntil(CPrintJob* pJob, UserJobData* p, LONGLONG llEnd) {
  const HANDLE h = p->hBufferFile;
  LONGLONG llPos = FileTell(h);
  while (llPos >= 0 && llPos < llEnd) {
    BufferCommandRecord command{};
    if (!FileRead(h, &command, sizeof(command))) return false;
    const bool bDone = SendBufferData(pJob, command);
    if (!JobAlive(pJob, p)) return false;
    if (!bDone) return false;
    llPos += static_cast<LONGLONG>(sizeof(command)) + command.cbData;
    if (!FileSeek(h, llPos)) return false;
  }
  return llPos >= 0;
}

bool CUserDriver::FindPageHeader(UserJobData* p, DWORD dwPage, LONGLONG llStart, BufferPageHeader* pHeader,
                                 LONGLONG* pllAfter) {
  const HANDLE h = p->hBufferFile;
  if (!IsOpenFile(h)) return false;
  // Headers written by this record are found through their index.
  if (llStart == 0 && dwPage < p->headerIndex.size()) {
    const LONGLONG llAt = p->headerIndex[dwPage].llPosition;
    if (ReadHeaderAt(h, llAt, pHeader) && pHeader->dwPage == dwPage) {
      *pllAfter = llAt + static_cast<LONGLONG>(sizeof(BufferPageHeader));
      return true;
    }
  }
  LONGLONG llAt = llStart;
  for (;;) {
    if (!ReadHeaderAt(h, llAt, pHeader)) return false;
    if (pHeader->dwPage == dwPage) {
      *pllAfter = llAt + static_cast<LONGLONG>(sizeof(BufferPageHeader));
      return true;
    }
    const LONGLONG llNext = render_detail::HeaderNext(*pHeader);
    if (llNext <= llAt) return false;  // the chain ends or does not go forward
    llAt = llNext;
  }
}

void CUserDriver::ReplayGapBeforePage(CPrintJob* pJob, DWORD dwPage, LONGLONG llStart) {
  while (dwPage != 0) {
    UserJobData* p = FindJobData(pJob);
    if (!p) return;
    // Pages whose gap is known empty are passed over in memory.
    while (dwPage != 0 && llStart == 0 && dwPage < p->headerIndex.size() && !p->headerIndex[dwPage].bHasGap) --dwPage;
    if (dwPage == 0) return;
    BufferPageHeader header{};
    LONGLONG llAfter = 0;
    if (!FindPageHeader(p, dwPage, llStart, &header, &llAfter)) return;
    if (!(header.dwFlags & 1)) {
      --dwPage;
      llStart = 0;
      continue;
    }
    LONGLONG llFrom = render_detail::HeaderGap(header);
    if (dwPage == 1 && llFrom == 0) llFrom = sizeof(BufferPageHeader);
    if (!FileSeek(p->hBufferFile, llFrom)) return;
    if (!ReplayCommandsUntil(pJob, p, llAfter - static_cast<LONGLONG>(sizeof(BufferPageHeader))) ||
        !JobAlive(pJob, p))
      return;
    FileSeek(p->hBufferFile, llAfter);
    return;
  }
}

bool CUserDriver::IsBeforePageEnd(LONGLONG llPosition, const BufferPageHeader& header) {
  return llPosition < render_detail::HeaderEnd(header);
}

bool CUserDriver::ReplayAllBufferedPages(CPrintJob* pJob) {
  UserJobData* p = FindJobData(pJob);
  if (!p || !IsOpenFile(p->hBufferFile)) return false;
  if (!FileSeek(p->hBufferFile, 0)) return false;
  for (DWORD i = 0; i <= p->dwBufferedPages; ++i) {
    BufferPageHeader header{};
    if (!FileRead(p->hBufferFile, &header, sizeof(header))) return false;
    if (!ReplayCommandsUntil(pJob, p, render_detail::HeaderNext(header))) return JobAlive(pJob, p) ? false : true;
  }
  return true;
}

// ---- page records ---------------------------------------------------------------

void CUserDriver::AddPageMedia(UserJobData* p, const DEVMODEW* pDevMode) {
  if (!p || !pDevMode) return;
  const size_t n = p->dwBufferedPages;
  try {
    auto record = std::make_shared<UserPageRecord>(UserPageRecord{static_cast<WORD>(pDevMode->dmDefaultSource),
                                                                  static_cast<WORD>(pDevMode->dmPaperSize)});
    if (n == 0) p->pageRecords.clear();
    if (p->pageRecords.size() < n) {
      const std::shared_ptr<UserPageRecord> last = p->pageRecords.empty() ? record : p->pageRecords.back();
      p->pageRecords.resize(n, last);
    }
    while (p->pageRecords.size() > n) p->pageRecords.pop_back();
    p->pageRecords.push_back(std::move(record));
  } catch (const std::bad_alloc&) {
    DebugPrint("CUserDriver::AddPageMedia(): out of memory\n");
  }
}

void CUserDriver::GetPageSources(UserJobData* p, INT* pSources) {
  if (!p || !pSources) return;
  for (DWORD i = 0; i < p->dwBufferedPages; ++i) {
    if (i < p->pageRecords.size())
      pSources[i] = p->pageRecords[i]->wPaperSource;
    else
      pSources[i] = i > 0 ? pSources[i - 1] : 0;
  }
}

namespace {

template <class Field>
bool MarkChanges(BYTE* pMarks, UserJobData* p, Field field) {
  if (!pMarks || !p) return false;
  bool bAny = false;
  for (DWORD i = 1; i < p->dwBufferedPages; ++i) {
    if (i >= p->pageRecords.size()) {
      pMarks[i] = 0;
    } else if (field(*p->pageRecords[i]) != field(*p->pageRecords[i - 1])) {
      pMarks[i] = 1;
      bAny = true;
    }
  }
  return bAny;
}

}  // namespace

bool CUserDriver::MarkSourceChanges(BYTE* pMarks, UserJobData* p) {
  return MarkChanges(pMarks, p, [](const UserPageRecord& r) { return r.wPaperSource; });
}

bool CUserDriver::MarkSizeChanges(BYTE* pMarks, UserJobData* p) {
  return MarkChanges(pMarks, p, [](const UserPageRecord& r) { return r.wPaperSize; });
}

void CUserDriver::FillPageSources(UserJobData* p, bool bFromFirst) {
  if (!p) return;
  auto& records = p->pageRecords;
  if (bFromFirst) {
    for (size_t i = 1; i < records.size(); ++i) records[i]->wPaperSource = records[i - 1]->wPaperSource;
    return;
  }
  if (!records.empty() && records.size() < p->dwBufferedPages) records.resize(p->dwBufferedPages, records.back());
  for (size_t i = 1; i < records.size() && i < p->dwBufferedPages; ++i)
    if (p->pSourceChangeMarks && p->pSourceChangeMarks[i] == 0) records[i]->wPaperSource = records[i - 1]->wPaperSource;
}

// ---- start of document ----------------------------------------------------------

void CUserDriver::ApplyBufferedCopies(CPrintJob* pJob, UserJobData* p, SHORT sCopies) {
  CApiPrinterData* pPd = pJob->GetPrinterData();
  DEVMODEW* pDevMode = pPd->GetDevModeW();
  DWORD cbMain = 0;
  BYTE* pMain = JobMainBlock(pJob, &cbMain);
  const PRINTER_SETUP* pSetup = pPd->GetPrinterSetup();
  if (!pDevMode || !pMain) return;
  const ModelDataRecord* pBin = pPd->GetCurrentOutputBinRecord();
  const bool bBinAllows =
      (BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, wMailbox)) & (1u << 12)) || !pBin || ReadMDField<WORD>(pBin, 14) != 18;
  const bool bSetupCollation = pSetup && (pSetup->dwOptionFlags & (1u << 12));
  const bool bCarbonAllows =
      !BlockValue<BYTE>(pMain, cbMain, offsetof(PDMAIN, bCarbonCopy)) ||
      (bSetupCollation && (BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, dwFlags)) & (1u << 7))) ||
      (!bSetupCollation && pDevMode->dmCollate != 0 && (pDevMode->dmFields & DM_COLLATE));
  const bool bDeviceCollates = DeviceCollates(pJob);
  if (!bDeviceCollates && bBinAllows && bCarbonAllows) pDevMode->dmCopies = 1;
  if (p->nDeviceCopies > 1) pDevMode->dmCopies = static_cast<SHORT>(p->nDeviceCopies);
  pJob->SetCopiesByDriver(sCopies >= 2 && pDevMode->dmCopies == 1 && !p->bLastPass);
  if (pDevMode->dmCopies > 1 && !bDeviceCollates && 4u * p->wModelWord < p->dwBufferedPages)
    render_detail::PutBlockValue<WORD>(pMain, cbMain, 68, static_cast<WORD>(BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Booklet.wFlags)) & ~0x0FF0u));
}

bool CUserDriver::DecideBuffering(CPrintJob* pJob, UserJobData* p, SHORT sCopies, const std::vector<BYTE>& record) {
  {
    DWORD cb = 0;
    const BYTE* pMainNow = JobMainBlock(pJob, &cb);
    CApiPoster* pPoster = pJob->GetPosterFeatureSet();
    if (pPoster && (BlockValue<DWORD>(pMainNow, cb, 16) & (1u << 28))) pPoster->Init(pJob);
  }
  bool bPageWork = false;
  const bool bBuffer = IsBufferingRequired(pJob, &bPageWork);
  p->bBuffering = bBuffer ? 1 : 0;
  p->bBufferingChosen = p->bBuffering;
  CApiPrinterData* pPd = pJob->GetPrinterData();
  const PRINTER_SETUP* pSetup = pPd->GetPrinterSetup();
  DWORD cbMain = 0;
  const BYTE* pMain = JobMainBlock(pJob, &cbMain);
  const bool bCaptureClass =
      pSetup && ((pSetup->bPdlId == 3 && (render_detail::SetupWord(*pSetup, 232) & 4) &&
                  !(render_detail::SetupDword(*pSetup, 48) & 1)) ||
                 pSetup->bPdlId == 9);
  if (bBuffer && !bPageWork && (bCaptureClass || render_detail::ActivePoster(pJob))) {
    // Only the copies need the document again: its printer output is
    // captured and sent again for each copy.
    const HANDLE hFile = CreateBufferingFile();
    if (!IsOpenFile(hFile)) {
      const DWORD dwError = GetLastError();
      DebugPrint("CUserDriver::DataStartDoc(): Error# %d - Could not create tmp file!\n", static_cast<int>(dwError));
      OnBufferingError(pJob, dwError);
      return false;
    }
    p->bBuffering = 0;
    p->bCapturing = 1;
    p->bBufferingDecided = 1;
    p->dwSingleSheetLimit = 0;
    pJob->SetCopyFile(hFile);
    p->hCaptureFile = hFile;
  } else {
    p->bBufferingDecided = 1;
    // The switch to capture after the first sheet serves documents that
    // are buffered only for their copies; a document whose pages need work
    // stays buffered to its end.
    p->dwSingleSheetLimit = bPageWork ? 0 : BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Nup.wPagesPerSheet));
  }
  if (p->bBufferingChosen) ApplyBufferedCopies(pJob, p, sCopies);
  if (!p->bBuffering) return true;
  if (!IsOpenFile(p->hBufferFile)) p->hBufferFile = CreateBufferingFile();
  if (!IsOpenFile(p->hBufferFile) || !WriteFirstPageHeader(pJob)) {
    if (!IsOpenFile(p->hBufferFile)) p->hBufferFile = nullptr;
    OnBufferingError(pJob, GetLastError());
    return false;
  }
  if (!WriteBufferCommand(pJob, kBufferStartDoc, record.data(), static_cast<DWORD>(record.size()))) return false;
  AddPageMedia(p, pPd->GetDevModeW());
  return true;
}
