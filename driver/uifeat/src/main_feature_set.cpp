// The main feature set: object, settings changes, document and page events,
// the sheet flush before a settings change and the print preview.
#include "uifeat/main_feature_set.h"
#include "geometry.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/pdl_module_api.h"
#include "framework/poster_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/private_block.h"
#include "framework/tab_print.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/winddi.h"
#include "src/enforced_settings.h"
#include "uifeat/print_window.h"

namespace {

// Priorities of the event table.
constexpr LONG kPriority = 1000;
constexpr LONG kEarlyPriority = 5000;

// pdMain bits.
constexpr DWORD kMainPrintEmptyPages = 1u << 14;  // +16
constexpr WORD kMainDuplexOn = 1u << 0;           // +64
constexpr WORD kMainBookletOn = 1u << 0;          // +68
constexpr DWORD kMainCoversOn = 1u << 0;          // +116
constexpr DWORD kMainInsertsOn = 1u << 0;         // +128

// Printer setup bits.
constexpr DWORD kSetupRasterMode = 1u << 0;       // +48
constexpr DWORD kSetupSaveBitmaps = 1u << 2;      // +48
// The page-bitmap folder: a text within bytes 52 to 91 of the setup.
constexpr size_t kSetupFolderOffset = 52;
constexpr size_t kSetupFolderWidth = 40;
static_assert(offsetof(PRINTER_SETUP, abPdlSettings52) == kSetupFolderOffset);
static_assert(sizeof(PRINTER_SETUP::abPdlSettings52) == kSetupFolderWidth);
// The PDL class whose end of document re-applies the settings only after
// the document has ended.
constexpr BYTE kPdlClassLateReapply = 7;

// The transform flag cleared at the end of every page.
constexpr DWORD kTransformPageMark = kPageTransformCapture;

constexpr char16_t kPrintPreviewValue[] = u"PrintPreview";

// Page descriptor parts.
DWORD DescriptorPage(ULONGLONG qwPage) { return static_cast<DWORD>(qwPage & 0xFFFFFFFFu); }
DWORD DescriptorFlags(ULONGLONG qwPage) { return static_cast<DWORD>(qwPage >> 32); }

// a + b + 1 without overflowing a 32-bit coordinate.
LONG EdgeAfter(LONG a, LONG b) { return Clamp32(static_cast<int64_t>(a) + b + 1); }

// The switch HKLM "SOFTWARE\Morvade Quel\Shared Files" "PrintPreview" = 1
// turns the in-driver preview off.
bool PreviewSwitchedOff() {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, CMainFeatureSet::kSharedFilesKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  DWORD dwType = 0;
  DWORD dwValue = 0;
  DWORD cb = sizeof(dwValue);
  const LONG r = RegQueryValueExW(hKey, kPrintPreviewValue, nullptr, &dwType, reinterpret_cast<LPBYTE>(&dwValue), &cb);
  RegCloseKey(hKey);
  return r == ERROR_SUCCESS && dwType == REG_DWORD && cb == sizeof(dwValue) && dwValue == 1;
}

}  // namespace

CMainFeatureSet::CMainFeatureSet() {
  for (int e = 0; e < kFsEventCount; ++e) {
    m_EventTable[e][0] = 0;
    m_EventTable[e][1] = kPriority;
    m_EventTable[e][2] = 0;
  }
  // The page and document ends, and the start of a page, take phase 0 early
  // (placement and marks before the other feature sets).
  m_EventTable[kFsEventStartPage][0] = kEarlyPriority;
  m_EventTable[kFsEventEndPage][0] = kEarlyPriority;
  m_EventTable[kFsEventEndDoc][0] = kEarlyPriority;
}

// The page bitmap belongs to the job. A job ended in the middle of an
// index-tab page leaves the paper record as it was before the page.
CMainFeatureSet::~CMainFeatureSet() {
  FreeBandCopies();
  RestoreTabPaperRecord();
  delete m_pTabPrint;
  delete m_pPreviewWindow;
}

void CMainFeatureSet::SetPrintJob(CApiPrintJob* pJob) {
  if (pJob != m_pPrintJob) FreeBandCopies();
  m_pPrintJob = pJob;
  m_Placement.SetPrintJob(pJob);
  m_pPdl = pJob ? pJob->GetPdlObject() : nullptr;
  m_pRender = pJob ? pJob->GetRenderObject() : nullptr;
}

void CMainFeatureSet::DevModeChanged() {
  CApiPrinterData* pPd = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  if (!pPd) return;
  if (m_pPdl && m_pPdl != m_pPrintJob->GetPdlObject()) m_pPdl = m_pPrintJob->GetPdlObject();

  m_pDevMode = pPd->GetDevModeW();
  // The job makes its page surface anew (or keeps it as it is): a tab
  // sheet's widened surface and kept fills are not this object's any more.
  m_TabFills.clear();
  m_lTabSurfaceWidth = 0;
  m_lTabSheetRows = 0;
  m_nBandHeight = 0;
  m_nBitmapFileNumber = 1;
  if (!m_pDevMode || !pPd->GetMainPrivateData()) return;

  // The sheet's geometry, in portrait when pdMain asks for portrait metrics.
  const bool bPortrait = reinterpret_cast<PDMAIN*>(pPd->GetMainPrivateData())->bNo1200Dpi != 0;
  const SHORT sOrientation = bPortrait ? m_pPrintJob->ForcePortrait() : 0;
  SIZEL printable{0, 0};
  POINTL offset{0, 0};
  SIZEL paper{0, 0};
  if (!pPd->GetPrintableSizeDevUnits(&printable, 0, m_pPrintJob)) printable = {0, 0};
  if (pPd->GetPaperSizeDevUnits(&paper, 0)) m_szPaper = paper;
  if (!pPd->GetPrintableOffsetDevUnits(&offset, 0)) offset = {0, 0};
  if (bPortrait) m_pPrintJob->RestoreOrientation(sOrientation);
  m_rcPrintable = {offset.x, offset.y, EdgeAfter(offset.x, printable.cx), EdgeAfter(offset.y, printable.cy)};

  // Raster or vector; the preview always renders.
  PRINTER_SETUP* pSetup = pPd->GetPrinterSetup();
  m_dwRasterMask = pSetup && (pSetup->dwRasterFlags & kSetupRasterMode) ? kRasterAll : 0;
  if (m_pPreviewWindow) {
    m_dwRasterMask = kRasterAll;
    if (pSetup) pSetup->dwRasterFlags |= kSetupRasterMode;
  }

  // The job has already put large papers on A4 where the model or the print
  // policy (pdMain +1816 bit 2) asks for it, before it told the feature sets.
  pPd->ApplyPrintPolicies(m_pDevMode);
  m_pDevMode = pPd->GetDevModeW();
  m_pdMain = reinterpret_cast<PDMAIN*>(pPd->GetMainPrivateData());
  if (!m_pDevMode || !m_pdMain) return;

  // N-up refit and zoom, and the sheet re-seed at a sheet boundary.
  m_Placement.DevModeChanged(printable.cx, printable.cy);

  if (m_dwRasterMask) {
    m_bSaveBitmaps = pSetup && (pSetup->dwRasterFlags & kSetupSaveBitmaps);
    if (pSetup) {
      // The folder text lies within its 40 bytes and need not be
      // terminated there.
      const char* pszFolder = reinterpret_cast<const char*>(pSetup->abPdlSettings52);
      const size_t cch = strnlen(pszFolder, kSetupFolderWidth);
      if (cch > 0) {
        const size_t cchCopy = cch < sizeof(m_szBitmapFolder) - 2 ? cch : sizeof(m_szBitmapFolder) - 2;
        std::memcpy(m_szBitmapFolder, pszFolder, cchCopy);
        size_t n = cchCopy;
        if (m_szBitmapFolder[n - 1] != '\\') m_szBitmapFolder[n++] = '\\';
        m_szBitmapFolder[n] = '\0';
      }
    }
    m_bErasedClean = false;
    m_pPageBitmap = m_pPrintJob->GetPageSurface();
    if (m_pPageBitmap) {
      if (!m_pPageBitmap->GetBits()) m_pPageBitmap->CreateDIB(nullptr);
      const BITMAPINFOHEADER* pInfo = m_pPageBitmap->GetBitmapInfo();
      // A top-down bitmap has a negative height; INT32_MIN has no positive
      // 32-bit form.
      const LONG lHeight = pInfo ? Clamp32(AbsRows(pInfo->biHeight)) : 0;
      // A bitmap shorter than the sheet takes the page band by band: the
      // job keeps the page's records and replays them into it. (The job
      // drops its page buffer at every settings change, so it is started
      // again whether or not the bitmap kept its pixels.)
      if (pInfo && lHeight < printable.cy) {
        m_pPrintJob->StartPageBuffer();
        m_pPrintJob->SetOverrideSurface(m_pPageBitmap);
      }
      m_nBandHeight = lHeight;
    }
  } else {
    switch (PdlClass()) {
      case 0:
      case 1:
      case 2:
      case 4:
      case 13:
        m_nBandHeight = printable.cy;
        m_pPageBitmap = m_pPrintJob->GetPageSurface();
        break;
      default:
        m_nBandHeight = 0;
        m_pPageBitmap = nullptr;
        break;
    }
    m_bSaveBitmaps = false;
  }

  enforced::ApplyIdTrackingSettings(pPd);
}

DWORD CMainFeatureSet::StartDoc(DWORD dwPhase) {
  if (!m_pPrintJob) return 0;
  CApiPrinterData* pPd = m_pPrintJob->GetPrinterData();
  m_pPdl = m_pPrintJob->GetPdlObject();
  m_pRender = m_pPrintJob->GetRenderObject();
  m_pdMain = pPd ? reinterpret_cast<PDMAIN*>(pPd->GetMainPrivateData()) : nullptr;

  // Poster: the job's poster feature set while the settings ask for one.
  m_pPoster = nullptr;
  if (m_pdMain && (m_pdMain->dwFlags & kPdMainFlagPoster)) {
    m_pPoster = m_pPrintJob->GetPosterFeatureSet();
    if (m_pPoster) {
      const DWORD dwTiling = m_pPoster->GetTiling();
      DebugPrint("********* CPoster::IsPoster CMainFeatureSet::StartDoc: (0x%0X) (%0x x %0x)",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_pPoster)), (dwTiling >> 16) & 0xFFFFu,
                 dwTiling & 0xFFFFu);
    }
  }

  CApiCommonFeatureSet* pSecurity = m_pPrintJob->GetSecurityFeatureSet();
  m_pSecurityPkg =
      pSecurity && pSecurity->IsKind(kFeatureSetKindSecurity) ? static_cast<CApiSecurityPkg*>(pSecurity) : nullptr;

  if (pPd) {
    // The printer's registry name, for the debug output.
    if (IsDebug()) {
      char szName[MAX_PATH] = {};
      if (LPCWSTR pszFull = pPd->GetFullPrinterName()) {
        pPd->CopyStringAW(szName, MAX_PATH, pszFull, true);
        szName[MAX_PATH - 1] = '\0';
        pPd->ConvertPrinterNameToRegPrinterNameA(szName);
      }
      std::u16string name;
      for (const char* p = szName; *p; ++p) name.push_back(*p == '\\' ? u',' : static_cast<char16_t>(static_cast<BYTE>(*p)));
      DebugPrintW(u"wszPrinterName: %s\n", name.c_str());
      const std::u16string subKey = u"Software\\Morvade Quel\\" + name;
      DebugPrintW(u"wszSubKey: %s\n", subKey.c_str());
    }

    enforced::ApplyForcedMonochrome(pPd);
    enforced::ApplyIdTrackingSettings(pPd);
    pPd->ApplyPrintPolicies(pPd->GetDevModeW());
  }

  if (!m_pPdl || !m_pRender) return 0;
  if (m_bSaveBitmaps) DeletePageBitmapFiles();
  if (dwPhase == 1) {
    PrepareStartDocHook();
    m_pPdl->EmitStartDoc(1);
    ResetTabProgress();
  }
  return 0;
}

bool CMainFeatureSet::SkipBlankBackSide(ULONGLONG qwPage) {
  const PDMAIN* pMain = m_pdMain;
  if (!pMain || !(pMain->Duplex.wFlags & kMainDuplexOn) || PagesPerSheet(*pMain) != 1 ||
      (pMain->Booklet.wFlags & kMainBookletOn) || (pMain->Cover.dwFlags & kMainCoversOn) ||
      (pMain->Insert.dwFlags & kMainInsertsOn))
    return false;
  const DWORD dwPage = DescriptorPage(qwPage);
  const DWORD dwFlags = DescriptorFlags(qwPage);
  if (dwFlags & kDescriptorPlanned) return false;
  if (dwPage == 0) {
    const JOB_INFO_1W* pInfo = m_pPrintJob->GetJobInfo1();
    return pInfo && pInfo->TotalPages == 0 && (pInfo->PagesPrinted & 1);
  }
  const DWORD* pState = PageState();
  return (dwPage % 2) == 0 && (dwFlags & kDescriptorBackSide) && pState && (*pState & kStateOddDuplexCount);
}

DWORD CMainFeatureSet::StartPage(DWORD dwPhase, ULONGLONG qwPage) {
  if (!m_pPdl || !m_pRender || m_bSkipPage) return 0;
  if (SkipBlankBackSide(qwPage)) {
    m_bSkipPage = true;
    return 0;
  }
  m_bEmptyPageNoEject = (DescriptorFlags(qwPage) & kDescriptorEmptyNoEject) != 0;
  DWORD* pState = PageState();

  if (dwPhase == 0) {
    // A poster sheet takes the orientation of the settings.
    if (PosterClipActive() && IsNup() && pState && m_pDevMode) {
      const DWORD dwOrientation = static_cast<DWORD>(m_pDevMode->dmOrientation) & 0xFu;
      if (((*pState & kStateOrientationMask) >> 4) != dwOrientation)
        *pState = (*pState & ~kStateOrientationMask) | (dwOrientation << 4);
    }
    const INT nResult = m_Placement.PlacePage(qwPage, m_pPageBitmap);
    SecurityStartPage(&qwPage);
    PosterStartPage();
    return static_cast<DWORD>(nResult);
  }
  if (dwPhase == 1) {
    if (pState && (*pState & kStateSheetStarts)) ErasePageBitmap();
    if (!m_pPreviewWindow) m_pPdl->EmitStartPage(1, qwPage);
    TabHook(1, &qwPage);
    WatermarkHook(1, &qwPage);
    SecurityHook(0, &qwPage);
  }
  return 0;
}

void CMainFeatureSet::PaintEmptyPagePatch() {
  CApiObjBrush* pBrush = m_pPrintJob->CreateBrushObject(0);
  CApiObjRegion* pRegion = m_pPrintJob->CreateRegionObject(0);
  if (pBrush && pRegion) {
    CApiObjBitmap* pTarget = m_pPrintJob->GetTargetSurface();
    pBrush->SetForeColor(0xFFFFFF);
    pBrush->SetBackColor(0xFFFFFF);
    if (LOGBRUSH* pLog = pBrush->GetLogBrush()) {
      pLog->lbStyle = BS_SOLID;
      pLog->lbColor = 0xFFFFFF;
      pLog->lbHatch = 0;
    }
    pBrush->SetTarget(pTarget);
    const RECT rc{0, 0, 2, 2};
    pRegion->SetRects(&rc, 1, &rc);
    PatBltEvent e{};
    e.pTarget = pTarget;
    e.pClip = pRegion;
    e.pBrush = pBrush;
    e.rcBounds = rc;
    e.dwForeMix = R2_COPYPEN;
    e.dwBackMix = R2_COPYPEN;
    PatBlt(1, &e);
    // The patch is drawing: the page is output.
    m_bPageDrawn = true;
  }
  delete pRegion;
  delete pBrush;
}

bool CMainFeatureSet::SecurityMayUsePage() {
  CApiPrinterData* pPd = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  if (!pPd) return true;
  // The older security watermark: whatever its settings.
  if (pPd->FindPrivateBlock(kBlockIdSecurityWatermark, 0)) return true;
  const PrivateBlockHeader* pBlock = pPd->FindPrivateBlock(kBlockIdSecurityPackage, 0);
  if (!pBlock) return false;
  if (pBlock->dwSize < sizeof(SecurityPackageBlock)) return true;
  SecurityPackageBlock block;
  std::memcpy(&block, pBlock, sizeof block);
  // On, or held on by the ID-tracking lock.
  return block.bSecurityOn != 0 || (m_pdMain && m_pdMain->bIdTrackingLatch);
}

DWORD CMainFeatureSet::EndPage(DWORD dwPhase, BYTE bValue) {
  if (!m_pPdl || !m_pRender) return 0;
  if (m_bSkipPage) {
    if (dwPhase == 1) m_bSkipPage = false;
    return 0;
  }
  if (CApiPrinterData* pPd = m_pPrintJob->GetPrinterData())
    m_pdMain = reinterpret_cast<PDMAIN*>(pPd->GetMainPrivateData());
  DWORD* pState = PageState();

  if (dwPhase == 0) {
    PageMarks(bValue);
    if (pState && (*pState & kStateBreakPending)) {
      *pState = (*pState | kStateSheetEnds | kStateSheetStarts) & ~kStateBreakPending;
      m_Placement.SheetBreak();
    } else if (!m_pPreviewWindow) {
      m_pPdl->EmitEndPage(0, bValue);
    }
    return 0;
  }
  if (dwPhase != 1) return 0;

  WatermarkHook(2, nullptr);
  TabHook(2, nullptr);
  if (PageTransform* pTransform = m_pPrintJob->GetPageTransform()) pTransform->dwFlags &= ~kTransformPageMark;

  const bool bSheetEnds = pState && (*pState & kStateSheetEnds);
  if (!bSheetEnds && (!m_pPreviewWindow || !m_pPreviewWindow->IsLastPageOfSheet())) {
    // The sheet has more cells to come: it stays rendered, not printed.
    if (pState) *pState |= kStateRasterPending;
  } else {
    if (m_pPreviewWindow)
      m_Placement.SetCellIndex(m_pdMain ? CSheetPlacement::PagesPerSheet(*m_pdMain) - 1 : 0);
    if (m_pdMain && (m_pdMain->dwFlags & kMainPrintEmptyPages) && !m_bPageDrawn) PaintEmptyPagePatch();
    if (!m_bPageDrawn && m_dwRasterMask == 0) {
      // An empty vector page that does not eject leaves the sheet open.
      if (m_bEmptyPageNoEject && pState) *pState &= ~(kStateSheetEnds | kStateRasterPending);
    } else {
      if (m_pPreviewWindow) {
        const DWORD dwSaved = pState ? *pState : 0;
        if (pState && m_pPreviewWindow->IsLastPageOfSheet()) *pState |= kStateSheetEnds;
        SecurityHook(1, nullptr);
        if (pState) *pState = (*pState & ~kStateSheetEnds) | (dwSaved & kStateSheetEnds);
      } else {
        // The page is erased below once printed, unless a security package
        // may read or draw it at the page's end (its plug-in is asked after
        // the page).
        constexpr DWORD kBothEnds = kStateSheetEnds | kStateSheetStarts;
        m_bEraseAfterPrint = m_dwRasterMask != 0 && pState && (*pState & kBothEnds) == kBothEnds &&
                             !SecurityMayUsePage();
        PrintPage();
        m_bEraseAfterPrint = false;
      }
      if (m_pPreviewWindow && !IsPlanningPass()) m_pPreviewWindow->DrawPage(0, 0, 0, 0, m_pPageBitmap);
      m_bPageDrawn = false;
    }
  }
  if (!m_pPreviewWindow) SecurityHook(1, nullptr);
  if ((m_bPageDrawn || m_dwRasterMask) && pState &&
      (*pState & (kStateSheetEnds | kStateSheetStarts)) == (kStateSheetEnds | kStateSheetStarts))
    ErasePageBitmap();
  if (!m_pPreviewWindow) m_pPdl->EmitEndPage(1, bValue);
  m_Placement.PageEnded();
  return 0;
}

DWORD CMainFeatureSet::EndDoc(DWORD dwPhase) {
  FreeBandCopies();
  CApiPrinterData* pPd = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  const bool bLateReapply = PdlClass() == kPdlClassLateReapply;
  auto reapply = [&]() {
    if (!pPd) return;
    if (PDMAIN* pMain = reinterpret_cast<PDMAIN*>(pPd->GetMainPrivateData())) pMain->bColorLockReleased = 0;
    m_pPrintJob->DevModeChanged();
  };
  // Re-applying the settings drops the job's page buffer and may drop the
  // page bitmap: while a rendered sheet waits to be printed, the settings
  // wait until it is out (phase 1).
  DWORD* pState = PageState();
  const bool bHeld = m_pPdl && m_pRender && pState && (*pState & kStateRasterPending);
  if (!bLateReapply && !bHeld) reapply();
  if (!m_pPdl || !m_pRender) {
    if (bLateReapply) reapply();
    return 0;
  }
  pState = PageState();

  if (dwPhase == 0) {
    if (pState) *pState = (*pState | kStateSheetEnds | kStateSheetStarts) & ~kStateBreakPending;
  } else if (dwPhase == 1) {
    ResetTabProgress();
    const DWORD dwRemembered = pState ? *pState : 0;
    if ((dwRemembered & kStateRasterPending) && m_dwRasterMask == 0) SecurityHook(1, nullptr);
    if (pState && (*pState & kStateRasterPending) && !m_pPreviewWindow) PrintPage();
    if ((dwRemembered & kStateRasterPending) && m_dwRasterMask != 0) SecurityHook(1, nullptr);
    if (!bLateReapply && bHeld) reapply();
    m_pPdl->EmitEndDoc(1);
  }

  if (bLateReapply && (!bHeld || dwPhase == 1)) reapply();
  return 0;
}

bool CMainFeatureSet::FlushSheet(bool bSeveralCells) {
  DWORD* pState = PageState();
  if (pState) *pState = (*pState | kStateSheetEnds | kStateSheetStarts) & ~kStateBreakPending;
  bool bEnded = false;
  if (bSeveralCells && m_Placement.GetCellIndex() != 0 && m_pPdl && m_pRender) {
    if (m_bPageDrawn) {
      PrintPage();
      m_bPageDrawn = false;
    }
    SecurityHook(1, nullptr);
    if (!m_pPreviewWindow) m_pPdl->EmitEndPage(1, 0);
    bEnded = true;
  }
  m_Placement.SheetFlushed();
  return bEnded;
}

bool CMainFeatureSet::RunPrintPreview(CApiPrintJob* pJob, CApiUserDriver* pUserDriver) {
  if (m_pPreviewWindow) return false;
  if (PreviewSwitchedOff()) return false;
  if (!pJob) pJob = m_pPrintJob;
  CApiPrinterData* pPd = pJob ? pJob->GetPrinterData() : nullptr;
  PRINTER_SETUP* pSetup = pPd ? pPd->GetPrinterSetup() : nullptr;
  if (!pSetup) return false;

  const bool bWasRaster = (pSetup->dwRasterFlags & kSetupRasterMode) != 0;
  pSetup->dwRasterFlags |= kSetupRasterMode;
  m_dwRasterMask = kRasterTextOut;

  bool bPrint = false;
  m_pPreviewWindow = new (std::nothrow) CPrintWindow();
  if (m_pPreviewWindow) {
    m_pPreviewWindow->StartPreview(GetModuleHandleW(nullptr), pJob, &m_szPaper, &m_rcPrintable);
    pJob->SetOutputSuppressed(1);
    bPrint = m_pPreviewWindow->RunPreview(pUserDriver, this);
    pJob->SetOutputSuppressed(0);
    delete m_pPreviewWindow;
    m_pPreviewWindow = nullptr;
  }

  // The next settings change recomputes the mask.
  if (bWasRaster)
    pSetup->dwRasterFlags |= kSetupRasterMode;
  else
    pSetup->dwRasterFlags &= ~kSetupRasterMode;
  m_dwRasterMask = bWasRaster ? kRasterTextOut : 0;
  return bPrint;
}

DWORD* CMainFeatureSet::PageState() { return m_pPrintJob ? m_pPrintJob->GetPageState() : nullptr; }

bool CMainFeatureSet::IsPlanningPass() { return m_pPrintJob && m_pPrintJob->IsDryReplay(); }

const PRINTER_SETUP* CMainFeatureSet::Setup() {
  CApiPrinterData* pPd = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  return pPd ? pPd->GetPrinterSetup() : nullptr;
}

BYTE CMainFeatureSet::PdlClass() {
  const PRINTER_SETUP* pSetup = Setup();
  return pSetup ? pSetup->bPdlId : 0;
}
