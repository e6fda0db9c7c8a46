// The security feature set: settings load, page hook and page selection,
// the presentation-mode scaling, the per-document reset and the string
// operations.
#include "security/security_pkg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "framework/debug.h"
#include "framework/drawing/obj_bitmap.h"
#include "framework/model_header.h"
#include "framework/module_mgr.h"
#include "framework/password_cipher.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "framework/modeldata/pointer_array.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "framework/resource_handler.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "security/security_definition_store.h"
#include "security/security_module.h"

namespace {

// Setup flags read here.
constexpr DWORD kSetupBackFlagPdl3 = 1u << 20;  // dwOptionFlags: the back flag comes from the entry (class 3)
constexpr DWORD kSetupBackFlagPdl0 = 1u << 19;  // dwOptionFlags: the same for class 0
constexpr DWORD kSetupPreviewOrVerify = 1u << 0;  // dwRasterFlags

// Code pages taken from the system; any other leaves 0 (the plain copies).
bool IsKnownCodePage(UINT cp) {
  // Code page 1252 is not in the list, so a Western European system keeps 0 and CopyStringW widens
  // its text byte by byte.
  switch (cp) {
    case 254: case 874: case 932: case 936: case 949: case 950:
    case 1250: case 1251: case 1253: case 1255: case 1256:
      return true;
    default:
      return false;
  }
}

// Counts at most cchMax units, so a field with no terminator is not read past its end. A null
// pointer counts as empty.
size_t WideLength(const char16_t* p, size_t cchMax) {
  size_t n = 0;
  while (p && n < cchMax && p[n]) ++n;
  return n;
}

// Lengths are cut at cchMax first, so two texts that differ only beyond the limit count as equal.
// A limit of 40 compares the first 40 units.
bool WideEquals(const char16_t* a, const char16_t* b, size_t cchMax) {
  const size_t na = WideLength(a, cchMax), nb = WideLength(b, cchMax);
  return na == nb && std::memcmp(a, b, na * sizeof(char16_t)) == 0;
}

// The terminator takes one unit of cchOut: a size of 41 keeps up to 40 units of text. cchOut must
// be at least 1, since cchOut - 1 would wrap round at 0.
void WideCopy(char16_t* out, size_t cchOut, const char16_t* in, size_t cchIn) {
  const size_t n = std::min(WideLength(in, cchIn), cchOut - 1);
  if (n) std::memcpy(out, in, n * sizeof(char16_t));
  out[n] = 0;
}

}  // namespace

// Returns 3 for a system that is not NT based, 2 for NT with major version 5 and 1 for the rest. A
// version that cannot be read also gives 1.
INT GetPlatformKind() {
  OSVERSIONINFOEXA ex{};
  ex.dwOSVersionInfoSize = sizeof(ex);
  OSVERSIONINFOA* p = reinterpret_cast<OSVERSIONINFOA*>(&ex);
  if (!GetVersionExA(p)) {
    // A system that refuses the extended structure is asked again with the shorter size. The
    // fields read below lie in the part both structures share, so one buffer serves both calls.
    ex = {};
    ex.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(p)) return 1;
  }
  if (ex.dwPlatformId != 2) return 3;  // VER_PLATFORM_WIN32_NT
  return ex.dwMajorVersion == 5 ? 2 : 1;
}

CSecurityPkg::CSecurityPkg() {
  const UINT cp = GetACP();
  if (IsKnownCodePage(cp)) m_uCodePage = cp;
  m_bAnsiHost = GetPlatformKind() == 3;
  // A missing memory DC is logged and construction goes on, so m_hMemDC may be null later; the
  // destructor tests it.
  m_hMemDC = CreateCompatibleDC(nullptr);
  if (!m_hMemDC) DebugPrint("CSecurityPkg::CSecurityPkg - no memory DC (%u)\n", static_cast<unsigned>(GetLastError()));
}

CSecurityPkg::~CSecurityPkg() {
  ReleaseOutput();
  ReleaseFooter();
  ReleaseComposition();
  // FreeCalibrationLayout frees the texts inside the layout as well. A plain delete of
  // m_pCalibration would leak them.
  FreeCalibrationLayout(m_pCalibration);
  m_pCalibration = nullptr;
  FreeBuilder();
  delete[] m_pMask;
  delete[] m_pImageBits;
  delete m_pStrings;
  if (m_hMemDC) {
    // Goes back to the most recently saved DC state before the DC is deleted.
    RestoreDC(m_hMemDC, -1);
    DeleteDC(m_hMemDC);
  }
}

// Without a job or a state word the result is 0. The flag tests then read as clear, and the
// orientation bits read as 0, which LoadSettings turns into 1.
DWORD CSecurityPkg::PageState() const {
  const DWORD* p = m_pJob ? m_pJob->GetPageState() : nullptr;
  return p ? *p : 0;
}

// Returns the low byte of a language id, which holds the primary language: 1041 (0x0411) gives 17,
// Japanese. A language set by the user wins over the one of the printer data. Without printer data
// the result is 9, English.
BYTE CSecurityPkg::UiLanguage() const {
  if (!m_pPrinterData) return 9;
  if (const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup(); pSetup && pSetup->bUserSetChange)
    return LOBYTE(LOWORD(pSetup->dwUserLangID));
  return LOBYTE(m_pPrinterData->GetLanguageId());
}

// The string table is opened on first need and kept until the destructor deletes it. A failed open
// leaves m_pStrings null, so the next call tries again. The platform comes from the job when there
// is one, else from the printer data.
bool CSecurityPkg::EnsureStrings() {
  if (m_pStrings) return true;
  if (!m_pPrinterData || !m_pPrinterData->GetModuleMgr()) return false;
  const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
  const DWORD dwPlatform = m_pJob ? m_pJob->GetPlatform() : static_cast<DWORD>(m_pPrinterData->GetPlatform());
  m_pStrings = OpenSecurityModuleStrings(m_pPrinterData, pSetup ? pSetup->bUserSetChange : 0,
                                         pSetup ? LOWORD(pSetup->dwUserLangID) : 0, dwPlatform == 3,
                                         "CSecurityPkg");
  return m_pStrings != nullptr;
}

// Called at the start of each hook, because both the job's printer data and its private block may
// differ from the last call. The job's printer data replaces the current pointer; without a job
// the current one stays.
void CSecurityPkg::BindBlock() {
  if (m_pJob) {
    if (CApiPrinterData* pData = m_pJob->GetPrinterData()) m_pPrinterData = pData;
  }
  // Cleared before the search, so a block that is gone or too small leaves null instead of the
  // pointer of an earlier call. The size test matters because the memory is then read as a
  // SecurityPackageBlock.
  m_pBlock = nullptr;
  if (!m_pPrinterData) return;
  PrivateBlockHeader* pBlock = m_pPrinterData->FindPrivateBlock(kBlockIdSecurityPackage, 0);
  if (pBlock && pBlock->dwSize >= sizeof(SecurityPackageBlock)) m_pBlock = reinterpret_cast<SecurityPackageBlock*>(pBlock);
}

const ModelDataRecord* CSecurityPkg::ModelHeaderRecord() const {
  return m_pPrinterData ? m_pPrinterData->GetMDRecord(1, 0) : nullptr;
}

// Settles the active mode, copies the chosen definition into m_watermark or m_idTracking and notes
// whether BuildPackage must build anew. It then reads the page geometry. An unforced call returns
// at once while m_bLoaded is set; OnPdlEvent clears that flag after a finished sheet so that the
// settings are read again.
void CSecurityPkg::LoadSettings(bool bForce) {
  if (m_bLoaded && !bForce) return;
  // The custom background pattern of the driver folder.
  m_bCustomBackground = false;
  if (m_pPrinterData) {
    char16_t wszPath[MAX_PATH] = {};
    CopyWatermarkText(wszPath, MAX_PATH, m_pPrinterData->GetDriverDirectory());
    size_t n = WideLength(wszPath, MAX_PATH);
    // The length tests keep one unit free for the terminator, so a long driver folder cuts the
    // file name short and does not overrun wszPath.
    if (n && wszPath[n - 1] != u'\\' && n + 1 < MAX_PATH) wszPath[n++] = u'\\';
    for (const char* p = kSecurityCustomBackground; *p && n + 1 < MAX_PATH; ++p) wszPath[n++] = static_cast<char16_t>(*p);
    wszPath[n] = 0;
    // Opening the file is the test for its presence. The handle is closed at once, since
    // ComposeBitmapForm passes the path to LoadBackgroundPattern when the pattern is needed.
    HANDLE h = CreateFileW(wszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      m_bCustomBackground = true;
      CloseHandle(h);
    }
  }
  // This return comes before m_bLoaded is set, so a first load that finds no string table is
  // repeated on the next call.
  if (!m_pStrings && m_pJob && !EnsureStrings()) return;

  const SecurityPackageBlock* pBlock = m_pBlock;
  // A feature that is switched off, a missing block and an unknown type all end as 0. Comparing
  // with m_nMode then shows whether the mode differs from the last load.
  INT nType = pBlock && pBlock->bSecurityOn ? pBlock->nSecurityType : 0;
  if (nType != kSecurityTypeWatermark && nType != kSecurityTypeIDTracking) nType = 0;
  bool bChange = nType != m_nMode;

  // The ID-tracking lock: a stored ID-tracking password locks the feature
  // until it is unlocked.
  if (nType == 0 && m_pJob && m_pdMain) {
    // The registry is read only while the latch is clear. Once a password has been found, later
    // loads go straight to the latch test below.
    if (!m_pdMain->bIdTrackingLatch && m_pPrinterData) {
      BYTE abStored[32] = {};
      DWORD cb = sizeof(abStored);
      if (m_pPrinterData->GetPrinterRegData("IDTPassword", abStored, &cb)) {
        char szPassword[33] = {};
        const int nField = static_cast<int>(std::min<DWORD>(cb, sizeof(abStored)));
        // A field of zero bytes counts as no password and is not decoded, so szPassword stays
        // empty and the latch is not set.
        if (HasNonZeroByte(abStored, nField)) ReadStoredPassword(abStored, nField, szPassword, sizeof(szPassword));
        if (szPassword[0]) {
          // Emptying the current name makes a later load of a named definition differ from it,
          // which counts as a change.
          m_wszCurrentName[0] = 0;
          m_pdMain->bIdTrackingLatch = 1;
          m_pdMain->bIdTrackingUnlocked = 0;
          m_bPasswordLatch = false;
        }
        WipeSecret(szPassword, sizeof(szPassword));
      }
      WipeSecret(abStored, sizeof(abStored));
    }
    // While the latch is set and not unlocked, each load that gets here forces a change. The first
    // load after unlocking sets m_bPasswordLatch, and that stops the forced changes.
    if (m_pdMain->bIdTrackingLatch) {
      if (m_pdMain->bIdTrackingUnlocked)
        m_bPasswordLatch = true;
      else if (!m_bPasswordLatch)
        bChange = true;
    }
  }

  const BYTE bLanguage = UiLanguage();
  if (nType == kSecurityTypeWatermark && pBlock) {
    CSecurityPkgLinkFromToReg store(m_pdMain, const_cast<SecurityPackageBlock*>(pBlock), m_pPrinterData);
    store.LoadSWMList();
    SecurityDefinitionNode* pNode = nullptr;
    // Indexes 0 to 5 pick the entry by its position in the list. A larger value means that the
    // entry is searched by the name in the block.
    const bool bByIndex = pBlock->nSWMIndex < 6;
    if (bByIndex)
      pNode = store.GetEntry(static_cast<INT>(pBlock->nSWMIndex));
    else
      pNode = store.FindEntry(pBlock->wszDefinitionName);
    if (pNode) {
      SecurityWmarkDefinition* pDef = pNode->Watermark();
      if (bByIndex) {
        if (m_pStrings && pDef->dwNameId) {
          char16_t wszName[401] = {};
          BYTE bWide = 0;
          m_pStrings->GetString(static_cast<WORD>(pDef->dwNameId), wszName, 401, &bWide, 0);
          // Entries that use this string id would show the same name, so a number is added: index
          // 0 gets " 1", another index " 2". Language 17 gets no number.
          if (pDef->dwNameId == kSecurityStringConfidential && bLanguage != 17) {
            const char16_t* pszSuffix = pBlock->nSWMIndex == 0 ? u" 1" : u" 2";
            // The limit of 398 leaves room for the two suffix units and the terminator: with a
            // full name they land at 398, 399 and 400 of the 401 units.
            size_t n = WideLength(wszName, 398);
            wszName[n++] = pszSuffix[0];
            wszName[n++] = pszSuffix[1];
            wszName[n] = 0;
          }
          CopyWatermarkText(pDef->wszName, kSPKGTextChars, wszName);
        }
        if (!WideEquals(pDef->wszName, m_wszCurrentName, kSPKGTextChars)) bChange = true;
        if (pBlock->nPageMode != m_nLastPageMode) bChange = true;
        // The page lists are compared only when both the last load and this one use mode 3. A
        // switch into or out of mode 3 has already been caught by the mode comparison.
        if (pBlock->nPageMode == 3 && m_nLastPageMode == 3 &&
            std::strncmp(pBlock->szPageList, m_szLastPageList, sizeof(m_szLastPageList)) != 0)
          bChange = true;
        m_nLastPageMode = pBlock->nPageMode;
        if (pBlock->nPageMode == 3) {
          std::memcpy(m_szLastPageList, pBlock->szPageList, sizeof(m_szLastPageList));
          m_szLastPageList[sizeof(m_szLastPageList) - 1] = 0;
        } else {
          m_szLastPageList[0] = 0;
        }
      } else if (!WideEquals(pBlock->wszDefinitionName, m_wszCurrentName, 40)) {
        bChange = true;
      }
      // The definition is copied, so the overprint settings below change the copy and leave the
      // entry in the list as it is.
      std::memcpy(&m_watermark, pDef, sizeof(m_watermark));
      m_pWatermark = &m_watermark;
      WideCopy(m_wszCurrentName, 41, m_watermark.wszName, kSPKGTextChars);
      if (const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
          pSetup && (pSetup->dwRasterFlags & kSetupPreviewOrVerify))
        m_watermark.bOverprint = 1;
      // The overprint flag decides the route later on: OnPdlEvent waits for phase 1, and
      // BuildPackage hands a PCL XL package to ComposePackage instead of returning its bytes.
      m_bModelOverprint = ModelHeader(ModelHeaderRecord()).OverprintIsMandatory();
      if (m_bModelOverprint) m_watermark.bOverprint = 1;
    }
  } else if (nType == kSecurityTypeIDTracking && pBlock) {
    CSecurityPkgLinkFromToReg store(m_pdMain, const_cast<SecurityPackageBlock*>(pBlock), m_pPrinterData);
    store.LoadIDTList();
    // The ID tracking list is addressed by position for indexes 0 and 1. From 2 up the entry is
    // searched by name.
    const bool bByIndex = pBlock->nIDTIndex < 2;
    SecurityDefinitionNode* pNode =
        bByIndex ? store.GetEntry(static_cast<INT>(pBlock->nIDTIndex)) : store.FindEntry(pBlock->wszDefinitionName);
    if (pNode) {
      IDTrackingDefinition* pDef = pNode->IDTracking();
      if (bByIndex && m_pStrings && pDef->dwNameId) {
        char16_t wszName[401] = {};
        BYTE bWide = 0;
        m_pStrings->GetString(static_cast<WORD>(pDef->dwNameId), wszName, 401, &bWide, 0);
        CopyWatermarkText(pDef->wszName, kSPKGTextChars, wszName);
      }
      const char16_t* pszName = bByIndex ? pDef->wszName : pBlock->wszDefinitionName;
      if (!WideEquals(pszName, m_wszCurrentName, kSPKGTextChars)) bChange = true;
      std::memcpy(&m_idTracking, pDef, sizeof(m_idTracking));
      m_pIDTracking = &m_idTracking;
      WideCopy(m_wszCurrentName, 41, m_idTracking.wszName, kSPKGTextChars);
    }
  }

  m_bLoaded = true;
  if (m_bPreview && bForce) bChange = true;
  m_bRebuildRequested = bChange;
  // BuildPackage also rebuilds when nKind is 0. The request therefore survives a second load that
  // finds no change and writes false to m_bRebuildRequested before anything was built.
  if (bChange) m_params.nKind = 0;
  m_nMode = nType;
  // OnPdlEvent and IsPageInList subtract this base, so page selection counts from the change and
  // not from the start of the job. Preview leaves the base alone.
  if (bChange && !m_bPreview) m_dwPageBase = m_dwHighestPage;

  // Page geometry for the page's orientation.
  m_nOrientationIndex = m_pJob ? static_cast<INT>((PageState() >> 4) & 0xF) : 1;
  if (m_nOrientationIndex != 1 && m_nOrientationIndex != 2) m_nOrientationIndex = 1;
  bool bForced = false;
  SHORT sSaved = 0;
  if (m_pJob && m_pdMain && m_pdMain->bNo1200Dpi) {
    // The job is held in portrait while the sizes are read and gets its orientation back after
    // that. The restore has to stay behind the last query, since GetPrintableSizeDevUnits is
    // handed the job.
    sSaved = m_pJob->ForcePortrait();
    bForced = true;
    m_nOrientationIndex = 1;
  }
  if (m_pPrinterData) {
    m_pPrinterData->GetPrintableSizeDevUnits(&m_sizePrintable, m_nOrientationIndex, m_pJob);
    m_pPrinterData->GetPaperSizeDevUnits(&m_sizePaper, m_nOrientationIndex);
    m_pPrinterData->GetPrintableOffsetDevUnits(&m_ptOffset, m_nOrientationIndex);
    m_nEffectiveOrientation = m_pPrinterData->GetEffectiveOrientation(m_nOrientationIndex);
  }
  if (bForced) {
    m_pJob->RestoreOrientation(sSaved);
    m_nEffectiveOrientation = 1;
  }
}

// Asks the first main feature set for its preview state. With no more than one set in the job, or
// no main set among them, the last known m_bPreview is the answer.
bool CSecurityPkg::IsPreviewOpen(CApiPrintJob* pJob) const {
  CPointerArray<CApiCommonFeatureSet*>* pSets = pJob ? pJob->GetFeatureSets() : nullptr;
  if (!pSets || pSets->GetCount() <= 1) return m_bPreview;
  for (INT i = 0; i < pSets->GetCount(); ++i) {
    CApiCommonFeatureSet** pp = pSets->GetAt(i);
    if (pp && *pp && (*pp)->IsKind(kFeatureSetKindMain)) return static_cast<CApiFeatureSet*>(*pp)->IsPreviewActive();
  }
  return m_bPreview;
}

// Counts pages, finds the sheet's start and end, applies the page selection and calls EmitPackage
// at most once per call. A plain watermark is drawn in phase 0, ahead of the sheet's content; an
// overprinted one and ID tracking wait for phase 1 of the page that ends the sheet. The result is
// true on each path, so it does not tell whether something was drawn.
bool CSecurityPkg::OnPdlEvent(INT nPdlId, CApiPDL* pPdl, CApiPrintJob* pJob, INT nPhase, const RECT* prcPage,
                              FLOAT /*fScale*/, INT nPage, LPVOID pPageEntry) {
  ZV_TRACE_SCOPE("CSecurityPkg::OnPdlEvent()");
  CApiPrintJob* pAsk = pJob ? pJob : m_pJob;
  if (CPointerArray<CApiCommonFeatureSet*>* pSets = pAsk ? pAsk->GetFeatureSets() : nullptr;
      pSets && pSets->GetCount() > 1) {
    const bool bPreview = IsPreviewOpen(pAsk);
    if (bPreview != m_bPreview) {
      m_bPreview = bPreview;
      // Both counters must be cleared before the forced load, because LoadSettings copies
      // m_dwHighestPage into m_dwPageBase when it sees a change outside preview.
      m_dwHighestPage = 0;
      m_dwPageBase = 0;
      LoadSettings(true);
    }
  }
  if (m_bCancelled) return true;
  // The entry is taken in phase 0 and kept, so phase 1 of the same page works with the same flags
  // and number.
  if (pPageEntry && nPhase == 0) std::memcpy(&m_entry, pPageEntry, sizeof(m_entry));
  const DWORD dwPage = static_cast<DWORD>(nPage);
  // The entry's own number counts when it is marked as numbered; nPage is the substitute. This
  // stands before the language test, so pages of other printer languages raise the highest number
  // too.
  if (m_entry.dwFlags & kSecPageNumbered) {
    if (m_entry.dwPage != 0 && m_entry.dwPage > m_dwHighestPage) m_dwHighestPage = m_entry.dwPage;
  } else if (dwPage > m_dwHighestPage) {
    m_dwHighestPage = dwPage;
  }
  if (nPdlId != 0 && nPdlId != 13) return true;
  if (m_pdMain && (m_pdMain->Color.wColorMode & 7) == 5) return true;

  // Binding.
  if (pJob) m_pJob = pJob;
  BindBlock();
  if (prcPage) m_rcPage = *prcPage;
  m_pPdl = pPdl;
  if (!m_pdMain && m_pPrinterData) m_pdMain = reinterpret_cast<PDMAIN*>(m_pPrinterData->GetMainPrivateData());

  const DWORD dwFlags = m_entry.dwFlags;
  if (m_bPreview && (dwFlags & kSecPageNumbered) && m_pdMain && m_pdMain->Nup.wPagesPerSheet > 1 &&
      (m_pdMain->Duplex.wFlags & 1) && nPhase == 0) {
    if (!(m_entry.dwPage == 0 && (dwFlags & kSecPageInserted))) ++m_dwPageCount;
  }

  const DWORD dwState = PageState();
  // m is true when this page closes the sheet. The state word says so directly; if it does not,
  // certain combinations of entry flags, or a booklet with an inserted cover, mean the same.
  bool m = (dwState & kSecStateEndOfSheet) != 0;
  if (!m) {
    m = ((dwFlags & kSecPageSheetA) && (dwFlags & kSecPageCover)) ||
        ((dwFlags & kSecPageSheetC) && (dwFlags & kSecPageSheetB) && (dwFlags & kSecPageCover) &&
         (dwFlags & kSecPageInserted));
    if (!m && m_pdMain && (m_pdMain->Booklet.wFlags & 1) && ((m_pdMain->Booklet.wFlags >> 2) & 3) == 1 &&
        (dwFlags & kSecPageInserted) && (dwFlags & kSecPageCover) && (m_pdMain->Cover.dwPrintSides & 0x40))
      m = true;
  }
  const bool bStart = (dwState & kSecStateStartOfSheet) != 0;
  // The settings are read at the start of a sheet with no page counted yet, so they do not change
  // between the pages that share a sheet.
  if (bStart && m_dwPageCount == 0) LoadSettings(false);

  const bool bInserted = (dwFlags & kSecPageInserted) != 0;
  if (m_nMode == kSecurityTypeWatermark && m_pWatermark && m_pWatermark->bOverprint) {
    if (nPhase == 1 && !bInserted) ++m_dwPageCount;
    if (!(nPhase == 1 && m)) return true;
  } else if (m_nMode == kSecurityTypeWatermark && m_pWatermark) {
    // With four pages on a sheet, page 1 sets m_bSheetStart, counts to 1, clears the flag again
    // below and draws. Pages 2 and 3 return because the flag is clear. Page 4 ends the sheet: it
    // resets the counter and the flag and returns without drawing.
    if (nPhase == 0 && bStart) {
      m_dwPageCount = 0;
      m_bSheetStart = true;
    }
    if (nPhase == 0 && !bInserted) ++m_dwPageCount;
    if (nPhase == 1) return true;
    if (m && !m_bSheetStart) {
      m_dwPageCount = 0;
      m_bSheetStart = true;
      return true;
    }
    if (!m_bSheetStart) return true;
    if (!m && m_dwPageCount > 0) m_bSheetStart = false;
  } else if (m_nMode == kSecurityTypeIDTracking) {
    if (nPhase == 1 && !bInserted) ++m_dwPageCount;
    if (!(nPhase == 1 && m)) return true;
  } else if (nPhase != 0) {
    return true;
  }

  // Page selection.
  auto skip = [&] {
    // A page left out by the selection may still be the one that ends the sheet. Without this
    // reset the next sheet would begin with the old count.
    if (m) {
      m_dwPageCount = 0;
      m_bSheetStart = true;
    }
    return true;
  };
  const DWORD n = (dwFlags & kSecPageNumbered) ? m_entry.dwPage : dwPage;
  const SecurityPackageBlock* pBlock = m_pBlock;
  if (n != 0) {
    if (pBlock) {
      // Modes 1 and 2 test the number relative to m_dwPageBase: only the first page, or all but
      // the first. Mode 3 passes n unchanged, because IsPageInList subtracts the base itself.
      const DWORD p = n - m_dwPageBase;
      if (pBlock->nPageMode == 1 && p != 1) return skip();
      if (pBlock->nPageMode == 2 && p == 1) return skip();
      if (pBlock->nPageMode == 3 && !IsPageInList(n, pBlock->szPageList)) return skip();
    }
  } else {
    // Pages without a number are inserts, covers or blanks. One that is not a cover is left out
    // while no page of the sheet has been counted; a cover needs bPrintOnCover.
    if ((dwFlags & kSecPageInserted) && !(dwFlags & kSecPageCover) && m_dwPageCount == 0) return skip();
    if (m_entry.dwPage == 0 && !(dwFlags & kSecPageCover) && m_dwPageCount == 0) return skip();
    if (pBlock && (dwFlags & kSecPageCover) && !pBlock->bPrintOnCover) return skip();
  }
  if ((!pBlock || !pBlock->bSecurityOn) && m_nMode == 0) return true;
  if (m_nMode == 0) return true;

  // The blank back side of a duplex job gets nothing.
  if (m_pJob && m_pdMain) {
    const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
    const BYTE bClass = pSetup ? pSetup->bPdlId : 0;
    const DWORD dwOptions = pSetup ? pSetup->dwOptionFlags : 0;
    const bool bDuplex = (m_pdMain->Duplex.wFlags & 1) != 0;
    bool bBack;
    // The source of the back-side flag depends on the setup: the page entry for the two option
    // cases, the job state for a duplex job that tracks blank backs, and the entry again for the
    // rest.
    if ((bClass == 3 && (dwOptions & kSetupBackFlagPdl3)) || (bClass == 0 && (dwOptions & kSetupBackFlagPdl0)))
      bBack = (dwFlags & kSecPageBackSide) != 0;
    else if (bDuplex && !(m_pdMain->Duplex.wFlags & 2) && (dwState & kSecStateBlankBack))
      bBack = (dwState & kSecStateBlankBackLast) != 0;
    else
      bBack = (dwFlags & kSecPageBackSide) != 0;
    const bool bApplies = (m_pdMain->bPreview || m_pdMain->bCarbonCopy) && bDuplex &&
                          m_pdMain->Nup.wPagesPerSheet <= 1 && !(m_pdMain->Booklet.wFlags & 1) &&
                          !(m_pdMain->Cover.dwFlags & 1) && !(m_pdMain->Insert.dwFlags & 1);
    if (bApplies) {
      bool bBlank = false;
      // For a page without a number the spooler's figures decide: no total yet and an odd count of
      // printed pages, say 3, mean that this side is the blank back.
      if (m_entry.dwPage == 0 && !bInserted) {
        const JOB_INFO_1W* pInfo = m_pJob->GetJobInfo1();
        bBlank = pInfo && pInfo->TotalPages == 0 && pInfo->PagesPrinted != 0 && (pInfo->PagesPrinted & 1);
      }
      // A numbered page counts as the blank back only if its number is even, it is on the back, it
      // is not an insert and the state reports blank backs.
      if (!bBlank && m_entry.dwPage > 0 && !(m_entry.dwPage & 1) && bBack && !bInserted &&
          (dwState & kSecStateBlankBack))
        bBlank = true;
      if (bBlank) {
        if (m && (m_pdMain->bPreview || !m_pdMain->bCarbonCopy)) {
          m_dwPageCount = 0;
          m_bSheetStart = true;
        }
        return true;
      }
    }
  }

  // Drawing.
  if (pPdl && !pPdl->EnterDeviceSpaceD()) return true;
  EmitPackage(nPdlId, m_nMode);
  if (pPdl) pPdl->LeaveDeviceSpaceD();
  if (m) {
    m_dwPageCount = 0;
    m_bSheetStart = true;
    // The sheet is finished, so the next unforced LoadSettings reads the settings again.
    m_bLoaded = false;
  }
  return true;
}

// The end comes before the start in the parameters. An end of 0 means an open range, so "5-" takes
// page 5 and up. A reversed range such as 9-4 is read as 4 to 9, and equal bounds match that one
// page.
bool CSecurityPkg::IsPageInRange(DWORD nPage, DWORD nEnd, DWORD nStart) {
  if (nEnd == 0) return nPage >= nStart;
  if (nEnd > nStart) return nPage >= nStart && nPage <= nEnd;
  return nPage >= nEnd && nPage <= nStart;
}

// Reads the list from left to right and tests each entry when its comma or the end is reached.
// With a base of 10, page 14 becomes 4; in "1,3-5" the 1 fails at the comma and the range 3 to 5
// matches at the end.
bool CSecurityPkg::IsPageInList(DWORD nPage, const char* pszList) const {
  DWORD p = nPage;
  if (m_dwPageBase) p = nPage - m_dwPageBase;
  // The signed comparison also rejects a page below the base, where the unsigned subtraction has
  // wrapped round.
  if (static_cast<INT>(p) < 1) return false;
  // An empty list selects each page that got past the base test.
  if (!pszList || !pszList[0]) return true;
  DWORD dwStart = 0, dwEnd = 0;
  bool bRange = false;
  auto test = [&] { return bRange ? IsPageInRange(p, dwEnd, dwStart) : p == dwStart; };
  // The list is read within its 80-byte field.
  for (size_t i = 0; i < 80 && pszList[i]; ++i) {
    // Characters other than digits, commas and hyphens are passed over without ending a number, so
    // "1 2" is read as 12.
    const char c = pszList[i];
    if (c >= '0' && c <= '9') {
      DWORD& d = bRange ? dwEnd : dwStart;
      d = d * 10 + static_cast<DWORD>(c - '0');
    } else if (c == ',') {
      if (test()) return true;
      dwStart = dwEnd = 0;
      bRange = false;
    } else if (c == '-') {
      // A second hyphen closes one range and opens the next at its end: "2-4-6" tests 2 to 4 and
      // goes on with 4 to 6.
      if (bRange) {
        if (test()) return true;
        dwStart = dwEnd;
        dwEnd = 0;
      } else {
        bRange = true;
      }
    }
  }
  // After a trailing comma nothing is left to test. A lone hyphen also stops here; it would
  // otherwise be an open range from 0 and match each page.
  if (dwStart == 0 && dwEnd == 0) return false;
  return test();
}

// Tells the caller whether the package goes over the page: true for ID tracking and for an
// overprinted watermark, false for a plain watermark or no feature.
bool CSecurityPkg::PrepareForPdl(INT, CApiPDL*, CApiPrintJob* pJob, INT) {
  if (pJob) m_pJob = pJob;
  BindBlock();
  LoadSettings(false);
  if (m_nMode == kSecurityTypeWatermark) return m_pWatermark && m_pWatermark->bOverprint;
  return m_nMode == kSecurityTypeIDTracking;
}

// Returns true only for ID tracking with wMode 2 on a page that the selection accepts. The forced
// load at the start of a sheet brings back the stored definition, which matters because the branch
// for later pages alters the loaded copy.
bool CSecurityPkg::PrepareForRaster(CApiPrintJob* pJob, INT nPage, LPVOID pPageEntry) {
  if (pJob) m_pJob = pJob;
  BindBlock();
  if (m_pPrinterData) m_pdMain = reinterpret_cast<PDMAIN*>(m_pPrinterData->GetMainPrivateData());
  if (PageState() & kSecStateStartOfSheet) {
    LoadSettings(true);
  } else {
    if (m_nMode == 0) LoadSettings(true);
    if (m_nMode == kSecurityTypeWatermark) {
      m_watermark.bOverprint = 1;
    } else if (m_nMode == kSecurityTypeIDTracking && m_idTracking.wMode == 2) {
      // Later pages of the sheet go on with wMode 1, so ScaleRect leaves their rectangles alone.
      // The change is in the member copy, which the next load of the definition overwrites.
      m_idTracking.wMode = 1;
      return false;
    }
  }
  if (!(m_nMode == kSecurityTypeIDTracking && m_pIDTracking && m_idTracking.wMode == 2)) return false;
  SecurityPageEntry entry{};
  if (pPageEntry) {
    std::memcpy(&entry, pPageEntry, sizeof(entry));
    m_entry = entry;
  }
  const DWORD n = (pPageEntry && (entry.dwFlags & kSecPageNumbered)) ? entry.dwPage : static_cast<DWORD>(nPage);
  const SecurityPackageBlock* pBlock = m_pBlock;
  if (n != 0) {
    if (!pBlock) return true;
    if (pBlock->nPageMode == 1 && n != 1) return false;
    if (pBlock->nPageMode == 2 && n == 1) return false;
    if (pBlock->nPageMode == 3 && !IsPageInList(n, pBlock->szPageList)) return false;
    return true;
  }
  // A page without a number is accepted only if it is a cover and bPrintOnCover allows it; a
  // missing block allows it as well.
  if ((entry.dwFlags & kSecPageInserted) && !(entry.dwFlags & kSecPageCover)) return false;
  if (entry.dwPage == 0 && !(entry.dwFlags & kSecPageCover)) return false;
  if (pBlock && (entry.dwFlags & kSecPageCover) && !pBlock->bPrintOnCover) return false;
  return true;
}

// Asks the ID tracking builder how large its pattern will be and derives m_fScale, the factor that
// leaves room for it beside or below the page. The factor is then applied to the job's page
// transform and to pRect. False means that no parameters or no builder could be had.
bool CSecurityPkg::BuildAndScale(bool bNup, bool bFirstCell, RECT* pRect) {
  PageTransform* pTransform = m_pJob ? m_pJob->GetPageTransform() : nullptr;
  // The transform is multiplied further down, so one without a scale first gets 1.0 and the flag
  // that marks it as valid.
  if (pTransform && !(pTransform->dwFlags & kPageTransformScale)) {
    pTransform->dwFlags |= kPageTransformScale;
    pTransform->fScale = 1.0f;
  }
  // Later cells of an N-up sheet reuse the factor found for the first cell. Asking again could
  // give cells of one sheet different sizes.
  if (!(bNup && !bFirstCell && m_dwPageCount != 0)) {
    m_fScale = 1.0f;
    if (!m_pPrinterData) return false;
    auto* pLocal = new (std::nothrow) SecurityPackageParams{};
    if (!pLocal) return false;
    const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
    FillParams(pLocal, pSetup ? pSetup->bPdlId : 0, kSecurityTypeIDTracking, false);
    const INT nOrientation = static_cast<INT>((PageState() >> 4) & 0xF);
    SIZEL paper{};
    m_pPrinterData->GetPaperSizeDevUnits(&paper, nOrientation);
    const ModelDataRecord* pQuality = m_pPrinterData->GetCurrentQualityRecord();
    const INT nResX = pQuality ? ReadMDField<WORD>(pQuality, 14) : 0;
    const INT nResY = pQuality ? ReadMDField<WORD>(pQuality, 16) : 0;
    pLocal->nPageLeft = 0;
    pLocal->nPageTop = 0;
    // Converts device pixels to points: 4960 pixels at 600 per inch give 595. A resolution of 0
    // gives 0 instead of a division by zero.
    pLocal->nPageRight = nResX > 0 ? static_cast<INT>(static_cast<LONGLONG>(paper.cx) * 72 / nResX) : 0;
    pLocal->nPageBottom = nResY > 0 ? static_cast<INT>(static_cast<LONGLONG>(paper.cy) * 72 / nResY) : 0;
    pLocal->nStatus = 0;
    // A null output pointer asks the builder for the sizes alone, as in the first call of
    // BuildPackage.
    pLocal->pOutput = nullptr;
    pLocal->cbOutput = 0;
    if (m_nBuilderKind != kSecurityTypeIDTracking && !LoadBuilder(kSecurityTypeIDTracking)) {
      if (m_pPrinterData->GetModuleMgr()) ShowBuilderMissing(kSecurityIDTrackingBuilder);
      delete pLocal;
      return false;
    }
    auto pfn = reinterpret_cast<PFN_CreateSecurityPackageData>(
        GetProcAddress(m_hBuilder, kCreateSecurityPackageDataName));
    if (pfn) {
      pfn(pLocal);
      if (pLocal->cbOutput > 0) {
        SIZEL printable{};
        m_pPrinterData->GetPrintableSizeDevUnits(&printable, nOrientation, m_pJob);
        const float W = static_cast<float>(printable.cx), H = static_cast<float>(printable.cy);
        const float w = static_cast<float>(pLocal->nOutWidth), h = static_cast<float>(pLocal->nOutHeight);
        // The axis that needs the smaller reduction wins. With a 4800 x 6400 page and an 896 x 576
        // pattern, the height gives (6400 - 640) / 6400 = 0.9 and the width (4800 - 960) / 4800 =
        // 0.8, so the factor is 0.9. The 64 pixels are the margin round the pattern.
        if (W > 0 && H > 0) m_fScale = std::max((H - (h + 64.0f)) / H, (W - (w + 64.0f)) / W);
      }
    } else {
      DebugPrint("CSecurityPkg::BuildAndScale - the builder has no %s\n", kCreateSecurityPackageDataName);
    }
    delete[] m_pMask;
    m_pMask = nullptr;
    delete pLocal;
  }
  if (pTransform) {
    pTransform->fScale *= m_fScale;
    // The two words are stored unsigned but hold signed values. Going through LONG keeps a
    // negative value negative when it is scaled.
    pTransform->dwWord0 = static_cast<DWORD>(static_cast<LONG>(static_cast<float>(static_cast<LONG>(pTransform->dwWord0)) * m_fScale));
    pTransform->dwWord1 = static_cast<DWORD>(static_cast<LONG>(static_cast<float>(static_cast<LONG>(pTransform->dwWord1)) * m_fScale));
  }
  if (pRect) {
    pRect->left = static_cast<LONG>(static_cast<float>(pRect->left) * m_fScale);
    pRect->top = static_cast<LONG>(static_cast<float>(pRect->top) * m_fScale);
    pRect->right = static_cast<LONG>(static_cast<float>(pRect->right) * m_fScale);
    pRect->bottom = static_cast<LONG>(static_cast<float>(pRect->bottom) * m_fScale);
  }
  return true;
}

// Applies the factor last left by BuildAndScale, so that method has to run first. Outside ID
// tracking with wMode 2 the rectangle is unchanged; the result is true either way.
bool CSecurityPkg::ScaleRect(RECT* pRect) {
  if (pRect && m_nMode == kSecurityTypeIDTracking && m_idTracking.wMode == 2) {
    pRect->left = static_cast<LONG>(static_cast<float>(pRect->left) * m_fScale);
    pRect->top = static_cast<LONG>(static_cast<float>(pRect->top) * m_fScale);
    pRect->right = static_cast<LONG>(static_cast<float>(pRect->right) * m_fScale);
    pRect->bottom = static_cast<LONG>(static_cast<float>(pRect->bottom) * m_fScale);
  }
  return true;
}

// Clears the state of the last document. The two definition pointers refer to members, so setting
// them to null frees nothing. With the name empty and the mode 0, the next load that finds a
// definition counts as a change and leads to a new package.
void CSecurityPkg::ResetForJob() {
  m_pWatermark = nullptr;
  m_pIDTracking = nullptr;
  m_bRebuildNextPage = false;
  m_wszCurrentName[0] = 0;
  m_dwPageCount = 0;
  m_bLoaded = false;
  m_nMode = 0;
  m_bCancelled = false;
  m_bPasswordLatch = false;
  m_bPreview = false;
  m_bSheetStart = true;
  m_documentText.clear();
  PDMAIN* pMain = m_pdMain;
  if (!pMain && m_pJob && m_pJob->GetPrinterData())
    pMain = reinterpret_cast<PDMAIN*>(m_pJob->GetPrinterData()->GetMainPrivateData());
  // Page numbering restarts only for a carbon copy job. Otherwise the highest page and the base
  // carry on.
  if (pMain && pMain->bCarbonCopy) {
    m_dwHighestPage = 0;
    m_dwPageBase = 0;
  }
}

void CSecurityPkg::SetDocumentText(LPCSTR pszText) {
  if (!pszText) return;
  m_documentText.assign(pszText);
}

// pszOut must hold 401 units. With a code page, text that does not fit makes the conversion fail
// and leaves an empty string; the byte copy below cuts at 400 instead.
void CSecurityPkg::CopyStringW(char16_t* pszOut, const char* pszIn) const {
  if (!pszOut) return;
  pszOut[0] = 0;
  if (!pszIn) return;
  if (m_uCodePage) {
    const int n = MultiByteToWideChar(m_uCodePage, 0, pszIn, -1, pszOut, 401);
    if (n <= 0) {
      pszOut[0] = 0;
      DebugPrint("BaseDlg::CopyString(): Error - Could not convert the string!\n");
    }
    pszOut[400] = 0;
    return;
  }
  size_t i = 0;
  // The cast through unsigned char keeps 0xE9 as 0x00E9. A signed char would be extended to
  // 0xFFE9.
  for (; i < 400 && pszIn[i]; ++i) pszOut[i] = static_cast<unsigned char>(pszIn[i]);
  pszOut[i] = 0;
}

void CSecurityPkg::CopyStringA(char* pszOut, const char16_t* pszIn, bool bForce) const {
  if (!pszOut) return;
  pszOut[0] = 0;
  if (!pszIn) return;
  // With bForce set and no code page chosen, 0 reaches the conversion, where it stands for the
  // system's ANSI code page. Without bForce the loop below keeps the low byte only, so 0x20AC
  // becomes 0xAC.
  if (bForce || m_uCodePage) {
    const int n = WideCharToMultiByte(m_uCodePage, 0, pszIn, -1, pszOut, 401, nullptr, nullptr);
    if (n <= 0) {
      pszOut[0] = 0;
      DebugPrint("ApiControlSetPrologEpilog::CopyString(): Error - Could not convert the string!\n");
    }
    pszOut[400] = 0;
    return;
  }
  size_t i = 0;
  for (; i < 400 && pszIn[i]; ++i) pszOut[i] = static_cast<char>(pszIn[i] & 0xFF);
  pszOut[i] = 0;
}

// Copies up to cchOut - 1 units and ends the text. On platform 3 with code page 1252 just the low
// byte of each unit is kept.
void CSecurityPkg::CopyWatermarkText(char16_t* pszOut, size_t cchOut, const char16_t* pszIn) const {
  if (!pszOut || !cchOut) return;
  pszOut[0] = 0;
  if (!pszIn) return;
  const bool bLow = m_pPrinterData && m_pPrinterData->GetPlatform() == 3 && GetACP() == 1252;
  size_t i = 0;
  for (; i + 1 < cchOut && pszIn[i]; ++i) pszOut[i] = bLow ? static_cast<char16_t>(pszIn[i] & 0xFF) : pszIn[i];
  pszOut[i] = 0;
}

void CSecurityPkg::StripAccessKey(char16_t* pszText, BYTE bLanguage) {
  if (!pszText) return;
  switch (bLanguage) {
    case 7: case 9: case 17:
      return;
    case 1: case 13: case 18: case 30: case 41: case 192: case 193: {
      std::u16string s(pszText);
      const size_t at = s.find(u"(&");
      if (at == std::u16string::npos) return;
      // Takes out four units, such as "(&F)", or fewer if the text ends sooner. The result is
      // shorter than the input, so it fits back into pszText.
      s.erase(at, std::min<size_t>(4, s.size() - at));
      std::memcpy(pszText, s.c_str(), (s.size() + 1) * sizeof(char16_t));
      return;
    }
    default: {
      std::u16string s(pszText);
      // A doubled ampersand prints as a single one, so a text that contains a pair is left alone.
      // Otherwise the first ampersand goes: "&Print" becomes "Print".
      if (s.find(u"&&") != std::u16string::npos) return;
      const size_t at = s.find(u'&');
      if (at == std::u16string::npos) return;
      s.erase(at, 1);
      std::memcpy(pszText, s.c_str(), (s.size() + 1) * sizeof(char16_t));
      return;
    }
  }
}
