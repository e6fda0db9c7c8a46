// CUserDriver: the page table of a buffered document, its replay in table
// order (once per carbon-copy set and copy, or once per poster tile), the
// questions on the way, and the replay interface the print preview walks.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "buffer_file.h"
#include "framework/debug.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/poster_api.h"
#include "framework/printer_data_api.h"
#include "framework/private_block.h"
#include "pdev_internal.h"
#include "platform/devmode.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "render/page_order.h"
#include "render/print_job.h"
#include "render/user_driver.h"

using render_detail::ActivePoster;
using render_detail::BlockValue;
using render_detail::JobMainBlock;
using render_detail::PutBlockValue;

namespace {

constexpr size_t kCarbonListOffset = offsetof(PDMAIN, CarbonCopies);
constexpr DWORD kCarbonSets = 16;
constexpr size_t kCarbonSetCopiesOffset = offsetof(PDMAIN, wCarbonCopySetCount);
constexpr size_t kMainSourceIndexOffset = offsetof(PDMAIN, Paper.wSourceIdx);
constexpr size_t kMainMediaTypeIndexOffset = offsetof(PDMAIN, Paper.wMediaTypeIdx);

DWORD CarbonCopies(const BYTE* pMain, DWORD cbMain, DWORD dwSet) {
  if (dwSet == 0 || dwSet > kCarbonSets) return 0;
  return BlockValue<DWORD>(pMain, cbMain, kCarbonListOffset + (dwSet - 1) * sizeof(PDMAIN_CARBON_COPY));
}

void SetPagesPerSheet(CPrintJob* pJob, WORD wPps, bool bPosterBit) {
  DWORD cbMain = 0;
  BYTE* pMain = JobMainBlock(pJob, &cbMain);
  PutBlockValue<WORD>(pMain, cbMain, 500, wPps);
  const DWORD dw504 = BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Nup.dwFlags));
  PutBlockValue<DWORD>(pMain, cbMain, 504, bPosterBit ? (dw504 | 1u) : (dw504 & ~1u));
}

bool IsRtlLanguage(CApiPrinterData* pPd) {
  const PRINTER_SETUP* pSetup = pPd->GetPrinterSetup();
  DWORD dwLang = pPd->GetLanguageId();
  if (pSetup && render_detail::BlockValue<BYTE>(pSetup, sizeof(PRINTER_SETUP), 252))
    dwLang = render_detail::SetupDword(*pSetup, 256);
  const DWORD dwPrimary = dwLang & 0x3FF;
  return dwPrimary == 1 || dwPrimary == 13;
}

// A code value of the job ticket, read to put it back before every further
// job document.
struct CodeValue {
  const char* pszName;
  std::vector<BYTE> data;
  DWORD dwType;  // as start of document writes it
};

}  // namespace

// ---- questions --------------------------------------------------------------------

DWORD CUserDriver::AskUser(CPrintJob* pJob, std::initializer_list<UINT> lines, UINT uCaption, DWORD dwStyle,
                           PopupRoute route) {
  CApiPrinterData* pPd = pJob ? pJob->GetPrinterData() : nullptr;
  if (!pPd) return 0;
  auto text = [pPd](UINT uId) {
    WCHAR sz[260] = {};
    pPd->GetString(uId, sz, 260, nullptr, 0);
    sz[259] = 0;
    return std::u16string(sz);
  };
  std::u16string body;
  for (UINT uId : lines) {
    if (!body.empty()) body += u'\n';
    body += text(uId);
  }
  const std::u16string caption = text(uCaption);
  bool bBox = !IsVistaOrLater();
  if (route == PopupRoute::kManagerOnNt) bBox = !pPd->IsWinNT();
  if (route == PopupRoute::kBoxUnlessNtFromVista) bBox = !IsVistaOrLater() && !pPd->IsWinNT();
  if (bBox) return static_cast<DWORD>(MessageBoxW(nullptr, body.c_str(), caption.c_str(), dwStyle));
  DWORD dwAnswer = dwStyle;
  if (!SendModelessPopupMsgToVQPopupManager(pPd, 0, &dwAnswer, body.c_str(), caption.c_str())) return 0;
  return dwAnswer;
}

DWORD CUserDriver::PopupPaperSizeChange(CPrintJob* pJob) {
  CApiPrinterData* pPd = pJob ? pJob->GetPrinterData() : nullptr;
  if (!pPd) return 0;
  DWORD dwStyle = MB_OKCANCEL | MB_ICONHAND | MB_SETFOREGROUND | MB_TOPMOST;
  if (IsRtlLanguage(pPd)) dwStyle |= MB_RIGHT | MB_RTLREADING;
  return AskUser(pJob, {1131, 1132, 1133}, 1134, dwStyle, PopupRoute::kBoxUnlessNtFromVista);
}

DWORD CUserDriver::PopupRemainingCopiesQuestion(CPrintJob* pJob) {
  return AskUser(pJob, {1124, 1125, 1126}, 1109, MB_OKCANCEL | MB_ICONHAND | MB_SETFOREGROUND | MB_TOPMOST,
                 PopupRoute::kManagerFromVista);
}

bool CUserDriver::IsRemainingCopiesQuestionNeeded(CPrintJob* pJob) {
  DWORD cbMain = 0;
  const BYTE* pMain = JobMainBlock(pJob, &cbMain);
  return (BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Duplex.wFlags)) & 6) == 6;
}

DWORD CUserDriver::PopupBookletWarning(CPrintJob* pJob) {
  const DWORD dwAnswer = AskUser(pJob, {1121, 1122, 1123}, 1120,
                                 MB_OKCANCEL | MB_ICONHAND | MB_SETFOREGROUND | MB_TOPMOST, PopupRoute::kManagerOnNt);
  return dwAnswer == 0 ? 1 : dwAnswer;
}

void CUserDriver::PopupMDInstruction(CApiPrinterData* pPd) {
  ZV_TRACE_SCOPE("CUserDriver::PopupMDInstruction()");
  if (!pPd) return;
  CPrintJob* pJob = nullptr;
  for (CPrintJob* p : m_jobs)
    if (p->GetPrinterData() == pPd) pJob = p;
  if (pJob)
    AskUser(pJob, {1140, 1141}, 1109, MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND | MB_TOPMOST,
            PopupRoute::kManagerFromVista);
}

bool CUserDriver::SetupCarbonCopyPass(CPrintJob* pJob, DEVMODEW* pDevMode, LPCWSTR pszDocName) {
  CApiPrinterData* pPd = pJob ? pJob->GetPrinterData() : nullptr;
  if (!pDevMode || !pPd) return false;
  PrivateBlockHeader* pMainHeader = pPd->FindPrivateBlockIn(pDevMode, 1, 0);
  if (!pMainHeader) return false;
  auto* pMain = reinterpret_cast<BYTE*>(pMainHeader);
  const DWORD cbMain = pMainHeader->dwSize;
  const DWORD dwSet = m_dwCarbonCopyIndex;
  // The document's own copies are the copy count of the whole set; a Word
  // document (its name holds ".doc") gives its copies anew with each set.
  const bool bWordDocument = pszDocName && std::u16string_view(pszDocName).find(u".doc") != std::u16string_view::npos;
  if (dwSet == 0 || (pszDocName && !bWordDocument))
    PutBlockValue<WORD>(pMain, cbMain, kCarbonSetCopiesOffset, static_cast<WORD>(pDevMode->dmCopies));
  if (dwSet == 0 || dwSet >= kCarbonSets || CarbonCopies(pMain, cbMain, dwSet) == 0) return false;
  const size_t at = kCarbonListOffset + (dwSet - 1) * sizeof(PDMAIN_CARBON_COPY);
  const WORD wCopies = BlockValue<WORD>(pMain, cbMain, at + offsetof(PDMAIN_CARBON_COPY, dwCopies));
  const WORD wSource = BlockValue<WORD>(pMain, cbMain, at + offsetof(PDMAIN_CARBON_COPY, dwSource));
  const DWORD dwMediaType = BlockValue<DWORD>(pMain, cbMain, at + offsetof(PDMAIN_CARBON_COPY, dwMediaType));

  // One copy a pass when the driver repeats the document for the copies:
  // the device does not collate, the output bin lets the driver do it, and
  // the job collates.
  const PRINTER_SETUP* pSetup = pPd->GetPrinterSetup();
  const ModelDataRecord* pBin = pPd->GetCurrentOutputBinRecord();
  const bool bBinAllows =
      (BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, wMailbox)) & (1u << 12)) || !pBin || ReadMDField<WORD>(pBin, 14) != 18;
  bool bCollates = false;
  if (pSetup) {
    if (pSetup->dwOptionFlags & (1u << 12))
      bCollates = (BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, dwFlags)) & (1u << 7)) != 0;
    else
      bCollates = pDevMode->dmCollate != 0 && (pDevMode->dmFields & DM_COLLATE);
  }
  pDevMode->dmCopies = static_cast<SHORT>(!DeviceCollates(pJob) && bBinAllows && pSetup && bCollates ? 1 : wCopies);
  pDevMode->dmDefaultSource = static_cast<SHORT>(wSource);
  pDevMode->dmMediaType = dwMediaType;

  // The indexes of the entry's paper source and media type among the
  // model's records (0 when none has the code).
  WORD wSourceCode = wSource;
  if (pSetup && (pSetup->dwOptionFlags & (1u << 8))) wSourceCode = static_cast<WORD>(pPd->GetReassignedSource(wSource));
  auto indexOf = [pPd](WORD wSection, DWORD dwCode) -> WORD {
    for (WORD i = 0; i < 0xFFFF; ++i) {
      const ModelDataRecord* pRecord = pPd->GetMDRecord(wSection, i);
      if (!pRecord) break;
      if (ReadMDField<WORD>(pRecord, 14) == dwCode) return i;
    }
    return 0;
  };
  PutBlockValue<WORD>(pMain, cbMain, kMainSourceIndexOffset, indexOf(5, wSourceCode));
  PutBlockValue<WORD>(pMain, cbMain, kMainMediaTypeIndexOffset, indexOf(4, dwMediaType));
  DebugPrint("CUserDriver::SetupCarbonCopyPass(): set %d: copies %d, source %d, media type %d\n",
             static_cast<int>(dwSet), static_cast<int>(pDevMode->dmCopies), static_cast<int>(wSource),
             static_cast<int>(dwMediaType));
  return true;
}

// ---- the page table ---------------------------------------------------------------

bool CUserDriver::PreparePageOrder(CPrintJob* pJob) {
  UserJobData* p = FindJobData(pJob);
  DWORD cbMain = 0;
  BYTE* pMain = JobMainBlock(pJob, &cbMain);
  if (!p || !p->dwBufferedPages || !pMain) return false;
  if (p->bProofConfirmed) {
    PutBlockValue<WORD>(pMain, cbMain, 64, static_cast<WORD>(BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Duplex.wFlags)) & ~4u));
    p->bProofConfirmed = 0;
  }
  const DWORD n = p->dwBufferedPages;
  auto* pMarks = static_cast<BYTE*>(std::calloc(n, 1));
  if (!pMarks) return false;
  CPageOrder order(n, pMain, cbMain, pJob);
  DWORD dwEntries = 0;
  bool bWarning = false;
  PageOrderEntry* pOldTable = p->pPageTable;
  PageOrderEntry* pTable = nullptr;
  const bool bCarbon = BlockValue<BYTE>(pMain, cbMain, offsetof(PDMAIN, bCarbonCopy)) != 0;
  if (!bCarbon && MarkSourceChanges(pMarks, p)) {
    std::vector<INT> sources(n, 0);
    GetPageSources(p, sources.data());
    bool bChanged = false;
    order.Plan(&dwEntries, &bWarning, pMarks, &bChanged, sources.data(), nullptr);
    pTable = order.CopyTable();
    std::free(p->pSourceChangeMarks);
    p->pSourceChangeMarks = pMarks;
    if (bChanged) FillPageSources(p, false);
    const WORD wBooklet = BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Booklet.wFlags));
    if ((wBooklet & 1) && ((wBooklet >> 14) & 3) != 1) FillPageSources(p, true);
  } else {
    order.Plan(&dwEntries, &bWarning, nullptr, nullptr, nullptr, pJob);
    pTable = order.CopyTable();
    std::free(pMarks);
  }
  p->pPageTable = pTable;
  p->dwEntryCount = pTable ? dwEntries : 0;
  if (pJob->GetPageList() == pOldTable) pJob->SetPageList(pTable);
  std::free(pOldTable);
  if (bWarning && PopupBookletWarning(pJob) == 2) {
    p->bBuffering = 0;
    p->bAborted = 1;
    DrvSplAbort(pJob);
    return false;
  }
  return true;
}

// ---- replay -----------------------------------------------------------------------

bool CUserDriver::ReplayStartCommands(CPrintJob* pJob, UserJobData* p) {
  if (!render_detail::FileSeek(p->hBufferFile, 0)) return false;
  BufferPageHeader first{};
  if (!render_detail::FileRead(p->hBufferFile, &first, sizeof(first))) return false;
  return ReplayCommandsUntil(pJob, p, render_detail::HeaderNext(first)) && JobAlive(pJob, p);
}

bool CUserDriver::ReplayBufferedPage(CPrintJob* pJob, UserJobData* p, DWORD dwPage) {
  BufferPageHeader header{};
  LONGLONG llAfter = 0;
  if (!FindPageHeader(p, dwPage, 0, &header, &llAfter)) return false;
  ReplayGapBeforePage(pJob, dwPage, llAfter - static_cast<LONGLONG>(sizeof(header)));
  if (!JobAlive(pJob, p) || !render_detail::FileSeek(p->hBufferFile, llAfter)) return false;
  return ReplayCommandsUntil(pJob, p, render_detail::HeaderEnd(header));
}

void CUserDriver::SpreadsheetStep(CPrintJob* pJob, UserJobData* p) {
  std::vector<PageOrderEntry> table;
  table.reserve(static_cast<size_t>(p->dwEntryCount) * 2);
  bool bAny = false;
  constexpr DWORD kKept = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x100 | 0x400 | 0x800;
  for (DWORD i = 0; i < p->dwEntryCount; ++i) {
    const PageOrderEntry entry = p->pPageTable[i];
    BufferPageHeader header{};
    LONGLONG llAfter = 0;
    if (FindPageHeader(p, entry.dwPage, 0, &header, &llAfter))
      ReplayGapBeforePage(pJob, entry.dwPage, llAfter - static_cast<LONGLONG>(sizeof(header)));
    if (!JobAlive(pJob, p)) return;
    PageOrderEntry copy{entry.dwPage, entry.dwFlags & kKept};
    DWORD cbMain = 0;
    const BYTE* pMain = JobMainBlock(pJob, &cbMain);
    const DWORD dwTransparency = BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Interleave.dwFlags));
    if (dwTransparency & 1) {
      copy.dwFlags |= kEntryTransparency;
      bAny = true;
    }
    table.push_back(copy);
    if ((dwTransparency & 3) == 3) table.push_back(PageOrderEntry{entry.dwPage, 0});
  }
  if (!bAny) return;
  PageOrderEntry* pNew = NewPageTable(table.data(), table.size());
  if (!pNew) return;
  std::free(p->pPageTable);
  p->pPageTable = pNew;
  p->dwEntryCount = static_cast<DWORD>(table.size());
  pJob->SetPageList(pNew);
}

bool CUserDriver::EnsurePageTable(CPrintJob* pJob, UserJobData* p, bool bSpreadsheet) {
  if (!p->bPageTableBuilt) {
    if (!PreparePageOrder(pJob) || !JobAlive(pJob, p)) return false;
    const LPCWSTR pszName = pJob->GetDocumentName();
    if (bSpreadsheet && pszName && std::u16string(pszName).find(u".xls") != std::u16string::npos)
      SpreadsheetStep(pJob, p);
    if (!JobAlive(pJob, p) || p->bAborted) return false;
    if (p->nPasses == 1 && p->dwEntryCount) p->pPageTable[p->dwEntryCount - 1].dwFlags |= kEntryLastOfPass;
    p->bPageTableBuilt = 1;
    pJob->SetPageList(p->pPageTable);
  }
  if (p->bLastPass && p->dwEntryCount) p->pPageTable[p->dwEntryCount - 1].dwFlags |= kEntryLastOfPass;
  return true;
}

bool CUserDriver::ReplayTable(CPrintJob* pJob, UserJobData* p, bool bSpreadsheet, bool bAlwaysInstruct) {
  if (!EnsurePageTable(pJob, p, bSpreadsheet)) return false;
  // Every start of a job document forgets where the second manual-duplex
  // pass starts; each replay tells it again.
  for (DWORD i = 0; i < p->dwEntryCount; ++i)
    if (p->pPageTable[i].dwFlags & kEntrySecondPass) {
      pJob->SetFirstPassPageCount(i);
      break;
    }
  CApiPrinterData* pPd = pJob->GetPrinterData();
  const bool bModelInstructs = (ReadMDField<DWORD>(pPd->GetModelHeader(), 198) & (1u << 9)) != 0;
  DWORD dwRealPages = 0;
  bool bBackedUp = false;
  for (DWORD i = 0; i < p->dwEntryCount; ++i) {
    DWORD cbMain = 0;
    const BYTE* pMain = JobMainBlock(pJob, &cbMain);
    if (!pMain) return false;
    if (dwRealPages == 1 && !bBackedUp) {
      pPd->BackupDevMode();
      bBackedUp = true;
    }
    const PageOrderEntry entry = p->pPageTable[i];
    if ((entry.dwFlags & kEntrySecondPass) && (BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Duplex.wFlags)) & 2) &&
        (bAlwaysInstruct || bModelInstructs))
      PopupMDInstruction(pPd);
    p->nCurrentPage = static_cast<INT>(entry.dwPage);
    if (m_onReplayPosition) m_onReplayPosition(entry.dwPage);
    if (entry.dwPage != 0) {
      ++dwRealPages;
      if (!ReplayBufferedPage(pJob, p, entry.dwPage)) return false;
    } else {
      ++p->nReplayPage;
      p->pPageTable[i].dwFlags |= kEntryBlankDone;
      DrvSplStartPage(pJob);
      if (!JobAlive(pJob, p)) return false;
      p->bEmptyPagePending = 1;
      DrvSplEndPage(pJob);
      if (!JobAlive(pJob, p)) return false;
      EndPagePrinter(pJob->GetPrinterHandleRef()->hPrinter);
    }
    if (!JobAlive(pJob, p)) return false;
  }
  return true;
}

bool CUserDriver::ReplayBufferedDocument(CPrintJob* pJob) {
  UserJobData* p = FindJobData(pJob);
  if (!p || !render_detail::IsOpenFile(p->hBufferFile)) return false;
  DWORD cbMain = 0;
  const BYTE* pMain = JobMainBlock(pJob, &cbMain);
  if (!pMain) return false;
  if ((BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Booklet.wFlags)) & 1) && p->dwBufferedPages && !p->bBookletDropped) {
    std::vector<BYTE> marks(p->dwBufferedPages, 0);
    if (MarkSizeChanges(marks.data(), p)) {
      const DWORD dwAnswer = PopupPaperSizeChange(pJob);
      if (dwAnswer == IDCANCEL) {
        p->bBuffering = 0;
        p->bAborted = 1;
        DrvSplAbort(pJob);
        return false;
      }
      if (dwAnswer == IDOK)
        p->bBookletDropped = 1;
      else
        DebugPrint("CUserDriver::ReplayBufferedDocument(): the paper-size question was not answered; printing as set\n");
    }
  }
  p->nReplayPage = 0;
  p->nPageIndex = 0;
  pMain = JobMainBlock(pJob, &cbMain);
  if (BlockValue<BYTE>(pMain, cbMain, offsetof(PDMAIN, bCarbonCopy))) return DistributeBufferedData(pJob);
  if (!ReplayStartCommands(pJob, p)) return false;
  if (ActivePoster(pJob)) return ReplayPosterDocument(pJob);
  return ReplayTable(pJob, p, true, false);
}

namespace {

// A poster whose tiling has unequal counts across and down is shown on A3,
// landscape when fewer tiles go across than down, else portrait.
void SetPosterSheetPaper(CPrintJob* pJob, CApiPoster* pPoster) {
  const DWORD dwTiling = pPoster->GetTiling();
  const DWORD dwLow = dwTiling & 0xFFFF;
  const DWORD dwHigh = dwTiling >> 16;
  if (dwLow == dwHigh) return;
  if (DEVMODEW* pDevMode = pJob->GetPrinterData()->GetDevModeW()) {
    pDevMode->dmPaperSize = DMPAPER_A3;
    pDevMode->dmOrientation = static_cast<SHORT>(dwLow < dwHigh ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
  }
}

}  // namespace

bool CUserDriver::ReplayPosterPage(CPrintJob* pJob, UserJobData* p, DWORD dwPage, DWORD dwTile, bool bOverview,
                                   WORD wOverviewPps) {
  CApiPoster* pPoster = pJob->GetPosterFeatureSet();
  if (!pPoster) return false;
  pPoster->SetTileIndex(dwTile);
  pPoster->SetProofSheet(bOverview ? 1 : 0);
  if (bOverview) SetPagesPerSheet(pJob, wOverviewPps, true);
  BufferPageHeader header{};
  LONGLONG llAfter = 0;
  if (!FindPageHeader(p, dwPage, 0, &header, &llAfter)) return false;
  ReplayGapBeforePage(pJob, dwPage, llAfter - static_cast<LONGLONG>(sizeof(header)));
  if (!JobAlive(pJob, p)) return false;
  if (bOverview) SetPagesPerSheet(pJob, wOverviewPps, true);
  if (!render_detail::FileSeek(p->hBufferFile, llAfter)) return false;
  return ReplayCommandsUntil(pJob, p, render_detail::HeaderEnd(header));
}

bool CUserDriver::ReplayPosterDocument(CPrintJob* pJob) {
  CApiPoster* pPoster = ActivePoster(pJob);
  if (!pPoster) return true;
  pPoster->Init2(pJob);
  UserJobData* p = FindJobData(pJob);
  if (!p) return false;
  p->nReplayPage = 1;
  p->nPageIndex = 0;
  if (!ReplayStartCommands(pJob, p)) return false;
  if (!EnsurePageTable(pJob, p, false)) return false;
  CApiPrinterData* pPd = pJob->GetPrinterData();
  for (DWORD i = 0; i < p->dwEntryCount; ++i) {
    DWORD cbMain = 0;
    const BYTE* pMain = JobMainBlock(pJob, &cbMain);
    if (!pMain) return false;
    const PageOrderEntry entry = p->pPageTable[i];
    if ((entry.dwFlags & kEntrySecondPass) && (BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Duplex.wFlags)) & 2)) PopupMDInstruction(pPd);
    p->nCurrentPage = static_cast<INT>(entry.dwPage);
    if (entry.dwPage == 0) {
      ++p->nReplayPage;
      p->pPageTable[i].dwFlags |= kEntryBlankDone;
      continue;
    }
    // The commands before the page set its settings before the poster
    // answers for it.
    BufferPageHeader header{};
    LONGLONG llAfter = 0;
    if (!FindPageHeader(p, entry.dwPage, 0, &header, &llAfter)) return false;
    ReplayGapBeforePage(pJob, entry.dwPage, llAfter - static_cast<LONGLONG>(sizeof(header)));
    if (!JobAlive(pJob, p)) return false;
    pPoster->Init2(pJob);
    pMain = JobMainBlock(pJob, &cbMain);  // the replayed settings may have moved it
    if (!pMain) return false;
    const bool bOverview = pPoster->IsModeOneOrTwo();
    const bool bTiles = pPoster->IsModeZeroOrTwo();
    const bool bFaceUp = (BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, dwFlags)) & (1u << 12)) != 0;
    const DWORD dwTiling = pPoster->GetTiling();
    const DWORD dwAll = (dwTiling & 0xFFFF) * (dwTiling >> 16);
    auto overviewPass = [&] {
      for (DWORD t = 0; t < dwAll; ++t)
        if (!ReplayPosterPage(pJob, p, entry.dwPage, t, true, static_cast<WORD>(dwAll))) return false;
      SetPagesPerSheet(pJob, 1, false);
      return true;
    };
    auto tilePass = [&] {
      const DWORD dwCount = pPoster->GetSelectedTileCount();
      for (DWORD k = 0; k < dwCount; ++k)
        if (!ReplayPosterPage(pJob, p, entry.dwPage, bFaceUp ? dwCount - 1 - k : k, false, 1)) return false;
      SetPagesPerSheet(pJob, 1, false);
      return true;
    };
    if (bOverview && !bFaceUp && !overviewPass()) return false;
    if (bTiles && !tilePass()) return false;
    if (bOverview && bFaceUp && !overviewPass()) return false;
    ++p->nReplayPage;
    ++p->nPageIndex;
  }
  return true;
}

void CUserDriver::StartNextJobDocument(CPrintJob* pJob, bool bFlushSheet) {
  pJob->FlushPendingPage(bFlushSheet);
  pJob->JobEndDoc();
  pJob->DevModeChanged();
  pJob->JobStartDoc(0);
}

bool CUserDriver::DistributeBufferedData(CPrintJob* pJob) {
  UserJobData* p = FindJobData(pJob);
  DWORD cbMain = 0;
  const BYTE* pMain = JobMainBlock(pJob, &cbMain);
  if (!p || !render_detail::IsOpenFile(p->hBufferFile) || !pMain) return false;
  CApiPrinterData* pPd = pJob->GetPrinterData();
  const PRINTER_SETUP* pSetup = pPd->GetPrinterSetup();
  const DEVMODEW* pDevMode = pPd->GetDevModeW();
  const bool bCarbon = BlockValue<BYTE>(pMain, cbMain, offsetof(PDMAIN, bCarbonCopy)) != 0;
  // The set being produced: the original (set 0) first, and the original
  // again for the next document, whose start reads it before any
  // distribution of its own.
  m_dwCarbonCopyIndex = 0;
  struct ResetSet {
    DWORD& dwSet;
    ~ResetSet() { dwSet = 0; }
  } resetSet{m_dwCarbonCopyIndex};

  bool bRepeat = false;
  const ModelDataRecord* pBin = pPd->GetCurrentOutputBinRecord();
  const bool bBinException =
      !(BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, wMailbox)) & (1u << 12)) && pBin && ReadMDField<WORD>(pBin, 14) == 18;
  if (!((p->nPasses <= 1 && !bCarbon) || DeviceCollates(pJob) || bBinException)) {
    if (pSetup && (pSetup->dwOptionFlags & (1u << 12)))
      bRepeat = (BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, dwFlags)) & (1u << 7)) != 0;
    else
      bRepeat = pDevMode && pDevMode->dmCollate != 0 && (pDevMode->dmFields & DM_COLLATE);
  }

  // The codes the job ticket of every further job document reads.
  std::vector<CodeValue> codes;
  {
    const DWORD dwStorage = BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, dwJobRetention));
    const DWORD dwMode = dwStorage & 0xFFFFF;
    const DWORD cbCode = (ReadMDField<DWORD>(pPd->GetModelHeader(), 214) & 0x80000000u) ? 33 : 5;
    auto read = [&](const char* pszName, DWORD cbMax, DWORD dwType = REG_BINARY) {
      DWORD cb = 0;
      if (!pPd->GetUserReg(pszName, nullptr, &cb) || cb == 0) return;
      std::vector<BYTE> data(std::max(cb, cbMax), 0);
      DWORD cbRead = static_cast<DWORD>(data.size());
      if (!pPd->GetUserReg(pszName, data.data(), &cbRead)) return;
      data.resize(std::min(cbRead, cbMax));
      codes.push_back(CodeValue{pszName, std::move(data), dwType});
    };
    if ((BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, wAskJobId)) & 1) && dwMode == 3) read("ZvPrivatePrintAccessCode", cbCode);
    if ((BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, wPrintNotify)) & 4) && dwMode == 2) read("ZvJobStorageAccessCode", cbCode);
    if (pSetup && (pSetup->dwOptionFlags & 2) && (dwStorage & (1u << 20)) && dwMode == 10) {
      read("ZvBoxNumber", sizeof(DWORD), REG_DWORD);
      read("ZvBoxPassword", 17);
    }
  }
  auto putCodesBack = [&] {
    for (const CodeValue& code : codes)
      pPd->SetUserReg(code.pszName, code.data.data(),
                      code.dwType == REG_DWORD && code.data.size() != sizeof(DWORD) ? REG_BINARY : code.dwType,
                      static_cast<DWORD>(code.data.size()));
  };

  INT nRemaining = p->nPasses;
  DWORD dwSet = 0;
  while (dwSet <= kCarbonSets) {
    pMain = JobMainBlock(pJob, &cbMain);
    const DWORD dwCopies = CarbonCopies(pMain, cbMain, dwSet);
    const bool bSeveral = BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Nup.wPagesPerSheet)) >= 2;
    if (dwSet > 0 && dwCopies != 0) {
      StartNextJobDocument(pJob, bSeveral);
      m_dwCarbonCopyIndex = dwSet;
      putCodesBack();
    }
    if (dwSet == 0 || dwCopies != 0) {
      p->nReplayPage = 0;
      p->nPageIndex = 0;
      p->dwCarbonCopyIndex = dwSet;
      if (!ReplayStartCommands(pJob, p)) {
        if (!JobAlive(pJob, p)) DebugPrint("UserDriver::DistributeBufferedData() - print job get index error\n");
        return false;
      }
      if (ActivePoster(pJob) ? !ReplayPosterDocument(pJob) : !ReplayTable(pJob, p, false, true)) return false;
    }
    pMain = JobMainBlock(pJob, &cbMain);
    if (!pMain) return false;
    if (bRepeat && nRemaining > 1) {
      --nRemaining;
      if (dwSet == 0) StartNextJobDocument(pJob, BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Nup.wPagesPerSheet)) >= 2);
    } else {
      ++dwSet;
      nRemaining = static_cast<INT>(CarbonCopies(pMain, cbMain, dwSet));
    }
  }
  if (pJob->IsDocumentOpen()) pJob->JobEndDoc();
  return true;
}

bool CUserDriver::DistributeCapturedPrinterData(HANDLE hFile, CPrintJob* pJob, BYTE* pBuffer, DWORD cbBuffer) {
  if (!render_detail::IsOpenFile(hFile) || !pJob || !pBuffer || !cbBuffer) return false;
  pJob->FlushPrinterData();
  if (!render_detail::FileSeek(hFile, 0)) return false;
  for (;;) {
    DWORD cbRead = 0;
    if (!ReadFile(hFile, pBuffer, cbBuffer, &cbRead, nullptr) || cbRead == 0) return true;
    DWORD cbWritten = 0;
    if (!WritePrinter(pJob->GetPrinterHandleRef()->hPrinter, pBuffer, cbRead, &cbWritten)) {
      DebugPrint("CUserDriver::DistributeCapturedPrinterData(): Error# %d - Could not write to the printer!\n",
                 static_cast<int>(GetLastError()));
      return false;
    }
  }
}

// ---- the replay interface ---------------------------------------------------------

CPrintJob* CUserDriver::OwnJob(const CApiPrintJob* pApiJob) const {
  for (CPrintJob* pJob : m_jobs)
    if (static_cast<const CApiPrintJob*>(pJob) == pApiJob) return pJob;
  return nullptr;
}

void CUserDriver::ReplayPage(DWORD dwIndex, CApiPrintJob* pApiJob) {
  CPrintJob* pJob = OwnJob(pApiJob);
  UserJobData* p = FindJobData(pJob);
  if (!p) return;
  DWORD cbMain = 0;
  const BYTE* pMain = JobMainBlock(pJob, &cbMain);
  if (!pMain) return;
  if (p->bBookletDropped) {
    if (!PreparePageOrder(pJob) || !JobAlive(pJob, p) || p->bAborted) return;
    if (p->nPasses == 1 && p->dwEntryCount) p->pPageTable[p->dwEntryCount - 1].dwFlags |= kEntryLastOfPass;
    p->bPageTableBuilt = 1;
  }
  if (dwIndex >= p->dwEntryCount) return;
  const DWORD dwPage = p->pPageTable[dwIndex].dwPage;
  p->nCurrentPage = static_cast<INT>(dwPage);
  p->nReplayPage = static_cast<INT>(dwIndex);
  p->nPageIndex = static_cast<INT>(dwIndex);
  if (dwPage != 0) {
    ReplayBufferedPage(pJob, p, dwPage);
    return;
  }
  ++p->nReplayPage;
  p->pPageTable[dwIndex].dwFlags |= kEntryBlankDone;
  const WORD wBooklet = BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Booklet.wFlags));
  const DWORD dwCovers = BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Cover.dwFlags));
  if (((wBooklet & 1) && ((wBooklet >> 14) & 3) != 1) || ((dwCovers & 1) && (dwCovers & 6) && !(dwCovers & 8))) {
    // The document's start-of-document command gives the empty page the
    // document's settings.
    BufferPageHeader first{};
    BufferCommandRecord command{};
    if (render_detail::FileSeek(p->hBufferFile, 0) &&
        render_detail::FileRead(p->hBufferFile, &first, sizeof(first)) &&
        render_detail::FileRead(p->hBufferFile, &command, sizeof(command))) {
      SendBufferData(pJob, command);
      if (!JobAlive(pJob, p)) return;
    }
  }
  DrvSplStartPage(pJob);
  if (!JobAlive(pJob, p)) return;
  p->bEmptyPagePending = 1;
  DrvSplEndPage(pJob);
}

void CUserDriver::ReplayPosterSheet(DWORD dwSheet, CApiPrintJob* pApiJob) {
  CPrintJob* pJob = OwnJob(pApiJob);
  DWORD cbMain = 0;
  const BYTE* pMain = JobMainBlock(pJob, &cbMain);
  CApiPoster* pPoster = pJob ? pJob->GetPosterFeatureSet() : nullptr;
  if (!pMain || !(BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, dwFlags)) & (1u << 28)) || !pPoster) return;
  pPoster->Init2(pJob);
  const DWORD dwOverview = pPoster->IsModeOneOrTwo() ? 1 : 0;
  const DWORD dwPerPage = dwOverview + (pPoster->IsModeZeroOrTwo() ? pPoster->GetSelectedTileCount() : 0);
  if (dwPerPage == 0) return;
  const DWORD dwPageIndex = dwSheet / dwPerPage;
  const DWORD dwPart = dwSheet % dwPerPage;
  UserJobData* p = FindJobData(pJob);
  if (!p) return;
  if (!p->bPageTableBuilt) {
    if (!PreparePageOrder(pJob) || !JobAlive(pJob, p)) return;
    if (p->nPasses == 1 && p->dwEntryCount) p->pPageTable[p->dwEntryCount - 1].dwFlags |= kEntryLastOfPass;
    p->bPageTableBuilt = 1;
  }
  if (p->bLastPass && p->dwEntryCount) p->pPageTable[p->dwEntryCount - 1].dwFlags |= kEntryLastOfPass;
  SetPosterSheetPaper(pJob, pPoster);
  const DWORD dwTiling = pPoster->GetTiling();
  const DWORD dwLow = dwTiling & 0xFFFF;
  const DWORD dwHigh = dwTiling >> 16;
  if (dwPageIndex >= p->dwEntryCount) return;
  const DWORD dwPage = p->pPageTable[dwPageIndex].dwPage;
  p->nCurrentPage = static_cast<INT>(dwPage);
  if (dwPage == 0) {
    ++p->nReplayPage;
    p->pPageTable[dwPageIndex].dwFlags |= kEntryBlankDone;
    return;
  }
  // The commands before the page once; they give the page its settings, so
  // the sheet's paper is set again after them and the poster answers anew.
  BufferPageHeader header{};
  LONGLONG llAfter = 0;
  if (!FindPageHeader(p, dwPage, 0, &header, &llAfter)) return;
  ReplayGapBeforePage(pJob, dwPage, llAfter - static_cast<LONGLONG>(sizeof(header)));
  if (!JobAlive(pJob, p)) return;
  SetPosterSheetPaper(pJob, pPoster);
  pPoster->Init2(pJob);
  pMain = JobMainBlock(pJob, &cbMain);  // the replayed settings may have moved it
  if (!pMain) return;
  // Then the page's own commands once per tile of the sheet: all tiles on
  // the overview sheet, one tile on the others.
  const bool bOverviewSheet = dwOverview && dwPart == 0;
  const DWORD dwAll = dwLow * dwHigh;
  const DWORD dwFirst = bOverviewSheet ? 0 : (dwOverview ? dwPart - 1 : dwPart);
  const DWORD dwEnd = bOverviewSheet ? dwAll : dwFirst + 1;
  if (bOverviewSheet) SetPagesPerSheet(pJob, static_cast<WORD>(dwAll), true);
  for (DWORD t = dwFirst; t < dwEnd; ++t) {
    pPoster->SetTileIndex(t);
    pPoster->SetProofSheet(bOverviewSheet ? 1 : 0);
    if (bOverviewSheet) SetPagesPerSheet(pJob, static_cast<WORD>(dwAll), true);
    if (!render_detail::FileSeek(p->hBufferFile, llAfter) ||
        !ReplayCommandsUntil(pJob, p, render_detail::HeaderEnd(header)) || !JobAlive(pJob, p))
      break;
  }
  if (!JobAlive(pJob, p)) return;
  SetPagesPerSheet(pJob, 1, false);
  *pJob->GetPageState() &= ~kPageStateOrderPass;
}

INT CUserDriver::BuildSheetList(CApiPrintJob* pApiJob, SheetList* pSheets, BYTE* pbLastPage) {
  CPrintJob* pJob = OwnJob(pApiJob);
  if (!pJob || !pSheets || !pbLastPage) return -1;
  const DWORD dwPages = GetPageCount(pJob);
  const PageOrderEntry* pList = pJob->GetPageList();
  DWORD cbMain = 0;
  const BYTE* pMain = JobMainBlock(pJob, &cbMain);
  if (!pMain) return -1;
  UserJobData* p = FindJobData(pJob);
  const DWORD dwEntries = p ? p->dwEntryCount : 0;
  auto snapshotOf = [&](const BYTE* pFrom, DWORD cbFrom) {
    std::vector<BYTE> copy(std::max<DWORD>(cbFrom, 4656), 0);
    std::memcpy(copy.data(), pFrom, std::min<size_t>(cbFrom, copy.size()));
    return copy;
  };
  std::vector<BYTE> snapshot = snapshotOf(pMain, cbMain);
  pJob->SetDryReplay(1);
  INT nSheets = 0;
  DWORD i = 0;
  while (i < dwPages && nSheets >= 0) {
    *pbLastPage = 0;
    DWORD k = i > 0 ? 1 : 0;
    if (i > 1) {
      pMain = JobMainBlock(pJob, &cbMain);
      if (pMain) snapshot = snapshotOf(pMain, cbMain);
    }
    bool bNewSheet = false;
    for (; i < dwPages; ++i) {
      if (i + 1 == dwPages) *pbLastPage = 1;
      ReplayPage(i, pJob);
      pMain = JobMainBlock(pJob, &cbMain);
      if (!pMain) {
        pJob->SetDryReplay(0);
        return -1;
      }
      if (i == 0) {
        snapshot = snapshotOf(pMain, cbMain);
        SheetRange* pFirst = pSheets->Add(1);
        if (!pFirst) break;
        *pFirst = SheetRange{0, 0};
        pJob->GetPrinterData()->BackupDevMode();
      }
      if (!pJob->GetPageState()) {
        nSheets = -1;
        break;
      }
      const WORD wPps = BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Nup.wPagesPerSheet));
      const WORD wSnapPps = BlockValue<WORD>(snapshot.data(), static_cast<DWORD>(snapshot.size()), 500);
      const WORD wBooklet = BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Booklet.wFlags));
      const bool bPreview = BlockValue<BYTE>(pMain, cbMain, offsetof(PDMAIN, bPreview)) != 0;
      const bool bTransparency = !(BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Interleave.dwFlags)) & 2) || i == 0 ||
                                 (pList && i < dwEntries && pList[i].dwPage != pList[i - 1].dwPage);
      const bool bStartsSheet =
          wPps == 1 || (wPps == 2 && (wBooklet & 1) && ((wBooklet >> 14) & 3) == 1) || (wPps > 1 && wPps != wSnapPps) ||
          (wPps > 1 && wPps == wSnapPps &&
           (k == wPps ||
            (BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Nup.dwFlags)) & 1) !=
                (BlockValue<DWORD>(snapshot.data(), static_cast<DWORD>(snapshot.size()), 504) & 1) ||
            BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Nup.wOrder)) !=
                BlockValue<WORD>(snapshot.data(), static_cast<DWORD>(snapshot.size()), 508)));
      if (bPreview && bTransparency && bStartsSheet) {
        ++nSheets;
        if (i > 0) {
          SheetRange* pNew = pSheets->Add(1);
          if (pNew) *pNew = SheetRange{static_cast<INT>(i), static_cast<INT>(i)};
        }
        bNewSheet = true;
        ++i;
        break;
      }
      if (bPreview && bTransparency) {
        if (SheetRange* pLast = pSheets->GetAt(pSheets->GetCount() - 1)) pLast->nLast = static_cast<INT>(i);
      }
      if (wPps > 1) ++k;
    }
    if (!bNewSheet && i >= dwPages) break;
  }
  pJob->SetDryReplay(0);
  if (nSheets < 0) return -1;
  return pSheets->GetCount();
}

INT CUserDriver::ReleaseSheetList(SheetList* pSheets) {
  if (!pSheets) return -1;
  pSheets->RemoveAll();
  return 0;
}

DWORD CUserDriver::GetPageCount(CApiPrintJob* pApiJob) {
  CPrintJob* pJob = OwnJob(pApiJob);
  if (!pJob) return 0;
  UserJobData* p = FindJobData(pJob);
  const DWORD dwEntries = p ? p->dwEntryCount : 0;
  DWORD cbMain = 0;
  BYTE* pMain = JobMainBlock(pJob, &cbMain);
  const DWORD dwFlags = BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, dwFlags));
  if (!(dwFlags & (1u << 28))) return dwEntries;
  CApiPoster* pPoster = pJob->GetPosterFeatureSet();
  if (!pPoster) {
    PutBlockValue<DWORD>(pMain, cbMain, 16, dwFlags & ~(1u << 28));
    return dwEntries;
  }
  return (pPoster->IsModeOneOrTwo() ? dwEntries : 0) +
         (pPoster->IsModeZeroOrTwo() ? pPoster->GetSelectedTileCount() * dwEntries : 0);
}

BYTE CUserDriver::IsBookletDropped(CApiPrintJob* pApiJob) {
  UserJobData* p = FindJobData(OwnJob(pApiJob));
  return p ? p->bBookletDropped : 0;
}

// ---- end of a buffered document ---------------------------------------------------

bool CUserDriver::EndBufferedDocument(CPrintJob* pJob, UserJobData* p, bool* pbCaptured) {
  *pbCaptured = false;
  bool bWriteFailed = false;
  if (!CloseCurrentPageHeader(pJob, &bWriteFailed)) {
    if (bWriteFailed) OnBufferingError(pJob, GetLastError());
    return false;
  }
  CApiPrinterData* pPd = pJob->GetPrinterData();
  DWORD cbMain = 0;
  BYTE* pMain = JobMainBlock(pJob, &cbMain);
  const PRINTER_SETUP* pSetup = pPd->GetPrinterSetup();
  if (!pMain || !pSetup) return false;
  const bool bCarbon = BlockValue<BYTE>(pMain, cbMain, offsetof(PDMAIN, bCarbonCopy)) != 0;
  const ModelDataRecord* pBin = pPd->GetCurrentOutputBinRecord();
  const bool bBinException =
      !(BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, wMailbox)) & (1u << 12)) && pBin && ReadMDField<WORD>(pBin, 14) == 18;
  bool bDriverCopies = !((p->nPasses < 2 && !bCarbon) || DeviceCollates(pJob) || bBinException);
  const BYTE bClass = pSetup->bPdlId;
  const bool bManual = (BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Duplex.wFlags)) & 2) != 0;
  const bool bDeviceCopiesBit = (render_detail::SetupWord(*pSetup, 232) & 4) != 0;
  const bool bGdiMode = (render_detail::SetupDword(*pSetup, 48) & 1) != 0;
  const bool bPoster = ActivePoster(pJob) != nullptr;
  const WORD wPps = BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Nup.wPagesPerSheet));
  bool bCapture = bDriverCopies && bClass != 9 && !bManual;
  if (bDriverCopies && p->dwBufferedPages <= wPps && p->dwSingleSheetLimit == 0 && bClass != 3 && bDeviceCopiesBit &&
      !bGdiMode && !bManual && !bCarbon && !bPoster) {
    const WORD wBooklet = BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Booklet.wFlags));
    p->dwSingleSheetLimit = ((wBooklet & 1) && ((wBooklet >> 14) & 3) == 1) ? 1 : wPps;
  }
  if (bDriverCopies && p->dwSingleSheetLimit != 0 && (bClass != 3 || !bDeviceCopiesBit || bGdiMode) &&
      !(BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Interleave.dwFlags)) & 1) && !bCarbon && !bPoster && !bManual) {
    p->nDeviceCopies = p->nPasses;
    p->nPasses = 1;
    bDriverCopies = bCapture = false;
  }
  if (bCapture) {
    const HANDLE hFile = CreateBufferingFile();
    if (!render_detail::IsOpenFile(hFile)) {
      const DWORD dwError = GetLastError();
      DebugPrint("CUserDriver::DrvSplEndDoc(): Error# %d - Could not create tmp file!\n", static_cast<int>(dwError));
      OnBufferingError(pJob, dwError);
      return false;
    }
    pJob->SetCopyFile(hFile);
    p->hCaptureFile = hFile;
    p->bLastPass = 1;
  }
  auto closeCapture = [&] {
    if (render_detail::IsOpenFile(p->hCaptureFile)) {
      pJob->FlushPrinterData();
      pJob->SetCopyFile(INVALID_HANDLE_VALUE);
      CloseHandle(p->hCaptureFile);
    }
    p->hCaptureFile = nullptr;
  };
  p->bBuffering = 0;

  if (BlockValue<BYTE>(pMain, cbMain, offsetof(PDMAIN, bPreview)) || (*pJob->GetPageState() & kPageStatePreviewAsked)) {
    if (CApiPoster* pPoster = (BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, dwFlags)) & (1u << 28)) ? pJob->GetPosterFeatureSet() : nullptr)
      pPoster->Init2(pJob);
    if (!PreparePageOrder(pJob) || !JobAlive(pJob, p)) return false;
    pMain = JobMainBlock(pJob, &cbMain);
    if (!pMain) return false;
    if ((BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Booklet.wFlags)) & 1) && p->dwBufferedPages) {
      std::vector<BYTE> marks(p->dwBufferedPages, 0);
      if (MarkSizeChanges(marks.data(), p)) {
        const DWORD dwAnswer = PopupPaperSizeChange(pJob);
        if (dwAnswer == IDCANCEL) {
          p->bAborted = 1;
          DrvSplAbort(pJob);
          return false;
        }
        if (dwAnswer == IDOK) {
          p->bBookletDropped = 1;
          PutBlockValue<WORD>(pMain, cbMain, 68, static_cast<WORD>(BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Booklet.wFlags)) & ~1u));
          PutBlockValue<WORD>(pMain, cbMain, 500, 1);
          if (!(BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Vqpm.dwPolicyFlags)) & 8))
            PutBlockValue<DWORD>(pMain, cbMain, 504, BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Nup.dwFlags)) & ~8u);
          PutBlockValue<WORD>(pMain, cbMain, 64, static_cast<WORD>(BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Duplex.wFlags)) & ~1u));
        } else {
          DebugPrint("CUserDriver::DrvSplEndDoc(): the paper-size question was not answered; printing as set\n");
        }
        if (!PreparePageOrder(pJob) || !JobAlive(pJob, p)) return false;
      }
    }
    if (!pJob->GetPageList()) pJob->SetPageList(p->pPageTable);
    CPointerArray<CApiCommonFeatureSet*>* pSets = pJob->GetFeatureSets();
    CApiCommonFeatureSet** ppMain = pSets ? pSets->GetAt(0) : nullptr;
    CApiFeatureSet* pMainFs = (ppMain && *ppMain && (*ppMain)->GetEventTable()) ? static_cast<CApiFeatureSet*>(*ppMain) : nullptr;
    if (!pMainFs || !pMainFs->RunPrintPreview(pJob, this) || !JobAlive(pJob, p)) return false;
    const PRINTER_SETUP* pSetupNow = pPd->GetPrinterSetup();
    if (!pSetupNow || !(render_detail::SetupDword(*pSetupNow, 48) & 1)) pJob->ReleasePreviewObjects();
  } else {
    pJob->StopPreviewPing();
  }

  if (!ReplayBufferedDocument(pJob)) {
    if (!JobAlive(pJob, p)) return false;
  }
  pMain = JobMainBlock(pJob, &cbMain);
  if (bDriverCopies && pJob->GetPrintedSides() < 2 && p->nPasses > 2 && (bClass != 3 || !bDeviceCopiesBit || bGdiMode) &&
      !(BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Interleave.dwFlags)) & 1) && bClass != 9 && !bPoster && !bCarbon && !bManual) {
    bDriverCopies = false;
    if (bCapture) {
      bCapture = false;
      closeCapture();
    }
    p->nDeviceCopies = p->nPasses - 1;
    p->nPasses = 1;
    pJob->JobEndDoc();
    pJob->DevModeChanged();
    pJob->JobStartDoc(0);
    p->bPageTableBuilt = 0;
    if (!ReplayBufferedDocument(pJob) && !JobAlive(pJob, p)) return false;
  }
  if (p->bAborted) {
    if (bCapture) closeCapture();
    return false;
  }
  std::unique_ptr<BYTE[]> copyBuffer;
  constexpr DWORD kCopyBuffer = 0x80000;
  if (bCapture) {
    if (!bCarbon || pJob->IsDocumentOpen()) pJob->JobEndDoc();
    pJob->FlushPrinterData();
    pJob->SetCopyFile(INVALID_HANDLE_VALUE);
    if (render_detail::IsOpenFile(p->hBufferFile)) CloseHandle(p->hBufferFile);
    p->hBufferFile = nullptr;
    copyBuffer.reset(new (std::nothrow) BYTE[kCopyBuffer]);
    *pbCaptured = true;
  }
  if (bDriverCopies && !bCarbon) {
    bool bCopies = true;
    if (IsRemainingCopiesQuestionNeeded(pJob)) {
      if (PopupRemainingCopiesQuestion(pJob) == IDOK) {
        pMain = JobMainBlock(pJob, &cbMain);
        PutBlockValue<WORD>(pMain, cbMain, 64, static_cast<WORD>(BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Duplex.wFlags)) & ~4u));
        p->bProofConfirmed = 1;
        p->bPageTableBuilt = 0;
      } else {
        bCopies = false;
      }
    }
    for (INT nCopy = 2; bCopies && nCopy <= p->nPasses; ++nCopy) {
      if (nCopy == p->nPasses) p->bLastPass = 1;
      if (bCapture) {
        if (copyBuffer && !DistributeCapturedPrinterData(p->hCaptureFile, pJob, copyBuffer.get(), kCopyBuffer)) break;
      } else {
        pJob->JobEndDoc();
        pJob->DevModeChanged();
        pJob->JobStartDoc(0);
        if (!ReplayBufferedDocument(pJob) && !JobAlive(pJob, p)) return false;
      }
    }
  }
  if (bCapture) {
    if (render_detail::IsOpenFile(p->hCaptureFile)) CloseHandle(p->hCaptureFile);
    p->hCaptureFile = nullptr;
  } else {
    if (render_detail::IsOpenFile(p->hBufferFile)) CloseHandle(p->hBufferFile);
    p->hBufferFile = nullptr;
  }
  return true;
}
