// Page hooks of the render-time feature sets: the watermark, the index-tab
// sets and the security package draw into the page through the emitter.
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "framework/debug.h"
#include "framework/feature_set_api.h"
#include "framework/modeldata/pointer_array.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/private_block.h"
#include "framework/watermark_api.h"
#include "pdl/pclxl/pdl_pclxl.h"

namespace {

// Kinds asked for besides the watermark (2) and the security package (9):
// the older security watermark (8) and the index-tab page hook (11).
constexpr DWORD kKindOlderSecurity = 8;
constexpr DWORD kKindIndexTab = 11;

// The security blocks of the DEVMODE and the offset of their enable word
// (the second 32-bit field after the block header).
constexpr WORD kSecurityBlocks[] = {kBlockIdSecurityWatermark, kBlockIdSecurityPackage};
constexpr DWORD kEnableWordOffset = sizeof(PrivateBlockHeader) + 4;

// The page information: page number, then the page flags; flag bit 13 marks
// an index-tab page.
constexpr DWORD kPageFlagIndexTab = 1u << 13;

// The only resolution at which a model without the security-resolution trait
// prints the security watermark.
constexpr SHORT kSecurityDpi = 600;

// The first feature set of the job's list that answers one of the kinds;
// null when the list holds the main feature set alone. *pdwKind gets the
// kind it answered.
CApiCommonFeatureSet* FindFeatureSet(CApiPrintJob* pJob, std::initializer_list<DWORD> kinds, DWORD* pdwKind) {
  if (!pJob) return nullptr;
  CPointerArray<CApiCommonFeatureSet*>* pSets = pJob->GetFeatureSets();
  if (!pSets || pSets->GetCount() <= 1) return nullptr;
  for (INT i = 0; i < pSets->GetCount(); ++i) {
    CApiCommonFeatureSet** ppSet = pSets->GetAt(i);
    if (!ppSet || !*ppSet) continue;
    for (DWORD dwKind : kinds) {
      if ((*ppSet)->IsKind(dwKind)) {
        if (pdwKind) *pdwKind = dwKind;
        return *ppSet;
      }
    }
  }
  return nullptr;
}

// The enable word of a security block; a block too short to hold it counts
// as disabled.
DWORD* EnableWord(PrivateBlockHeader* pBlock) {
  if (!pBlock || pBlock->dwSize < kEnableWordOffset + sizeof(DWORD)) return nullptr;
  return reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(pBlock) + kEnableWordOffset);
}

bool IsEnabled(PrivateBlockHeader* pBlock) {
  const DWORD* pWord = EnableWord(pBlock);
  DWORD dwValue = 0;
  if (pWord) std::memcpy(&dwValue, pWord, sizeof(dwValue));
  return dwValue != 0;
}

bool HasIndexTabFlag(LPVOID pPageInfo) {
  if (!pPageInfo) return false;
  DWORD dwFlags = 0;
  std::memcpy(&dwFlags, static_cast<const BYTE*>(pPageInfo) + 4, sizeof(dwFlags));
  return (dwFlags & kPageFlagIndexTab) != 0;
}

}  // namespace

bool CPdlPclXL::NotifyPlugInDraw(INT nPhase, RECTL rcPage, FLOAT fScale, INT nPage, LPVOID pPageInfo) {
  ZV_TRACE_SCOPE("CPdlPclXL::NotifyPlugInDraw()");
  CApiCommonFeatureSet* pSet = FindFeatureSet(m_pJob, {kFeatureSetKindWatermark}, nullptr);
  if (!pSet) return true;
  // A suppressed blank page stays blank: no watermark at its end.
  if (nPhase == kWatermarkPhaseEndPage && m_bBlankPageCandidate) return true;
  RECT rc = rcPage;
  static_cast<CApiWatermark*>(pSet)->OnPdlEvent(kWatermarkPdlPclXl, this, m_pJob, nPhase, &rc, fScale, nPage,
                                                pPageInfo);
  return true;
}

bool CPdlPclXL::NotifyPlugInDraw2(INT nPhase, RECTL rcPage, FLOAT fScale, INT nPage, LPVOID pPageInfo) {
  ZV_TRACE_SCOPE("CPdlPclXL::NotifyPlugInDraw2()");
  if (!m_pJob || !HasIndexTabFlag(pPageInfo)) return true;
  CPointerArray<CApiCommonFeatureSet*>* pSets = m_pJob->GetFeatureSets();
  if (!pSets || pSets->GetCount() <= 1) return true;
  // Every index-tab feature set; each takes the hook at the watermark's entry.
  for (INT i = 0; i < pSets->GetCount(); ++i) {
    CApiCommonFeatureSet** ppSet = pSets->GetAt(i);
    if (!ppSet || !*ppSet || !(*ppSet)->IsKind(kKindIndexTab)) continue;
    RECT rc = rcPage;
    static_cast<CApiWatermark*>(*ppSet)->OnPdlEvent(kWatermarkPdlPclXl, this, m_pJob, nPhase, &rc, fScale, nPage,
                                                    pPageInfo);
  }
  return true;
}

void CPdlPclXL::PrepareStartDoc() {
  ZV_TRACE_SCOPE("CPdlPclXL::PrepareStartDoc()");
  if (!m_pJob) return;
  // The security blocks are switched off where the resolution cannot carry
  // them.
  if (CApiPrinterData* pData = m_pJob->GetPrinterData()) {
    const DEVMODEW* pDevMode = pData->GetDevModeW();
    const PrivateBlockHeader* pMainBlock = pData->GetMainPrivateData();
    for (WORD wBlock : kSecurityBlocks) {
      PrivateBlockHeader* pBlock = pData->FindPrivateBlock(wBlock, 0);
      if (!IsEnabled(pBlock)) continue;
      bool bDisable;
      if (!m_bSecurityByQuality) {
        bDisable = !pDevMode || pDevMode->dmPrintQuality != kSecurityDpi || pDevMode->dmYResolution != kSecurityDpi;
      } else {
        LONG lQuality = 0;
        if (pMainBlock && pMainBlock->dwSize >= offsetof(PDMAIN, dwQualityMode) + sizeof(LONG))
          std::memcpy(&lQuality, reinterpret_cast<const BYTE*>(pMainBlock) + offsetof(PDMAIN, dwQualityMode),
                      sizeof(lQuality));
        bDisable = lQuality != m_lSecurityQuality;
      }
      if (bDisable) std::memset(EnableWord(pBlock), 0, sizeof(DWORD));
    }
  }
  // The first security feature set is made ready for the document.
  DWORD dwKind = 0;
  CApiCommonFeatureSet* pSet = FindFeatureSet(m_pJob, {kKindOlderSecurity, kFeatureSetKindSecurity}, &dwKind);
  if (!pSet) return;
  auto* pPackage = static_cast<CApiSecurityPkg*>(pSet);
  pPackage->ResetForJob();
  // The older kind takes its reset at the same entry and nothing more.
  if (dwKind != kFeatureSetKindSecurity) return;
  char szJobName[kJobNameOutSize] = {};
  ModifyJobName(szJobName, m_pJob);
  pPackage->SetDocumentText(szJobName);
}

bool CPdlPclXL::NotifyPlugInDraw3(INT nPhase, RECTL rcPage, FLOAT fScale, INT nPage, LPVOID pPageInfo) {
  ZV_TRACE_SCOPE("CPdlPclXL::NotifyPlugInDraw3()");
  CApiPrinterData* pData = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  if (!pData) return false;
  PrivateBlockHeader* pOlder = pData->FindPrivateBlock(kBlockIdSecurityWatermark, 0);
  if (pOlder && !IsEnabled(pOlder)) return false;
  if (!pOlder && !pData->FindPrivateBlock(kBlockIdSecurityPackage, 0)) return false;

  DWORD dwKind = 0;
  CApiCommonFeatureSet* pSet = FindFeatureSet(m_pJob, {kKindOlderSecurity, kFeatureSetKindSecurity}, &dwKind);
  if (!pSet) return true;
  auto* pPackage = static_cast<CApiSecurityPkg*>(pSet);
  // Whether the package draws on this page; the older kind has no page test
  // this module can ask and is treated as one that does not.
  const bool bDraws =
      dwKind == kFeatureSetKindSecurity && pPackage->PrepareForPdl(kWatermarkPdlPclXl, this, m_pJob, nPhase);
  if (bDraws || nPhase == 0) {
    RECT rc = rcPage;
    pPackage->OnPdlEvent(kWatermarkPdlPclXl, this, m_pJob, bDraws ? nPhase : 0, &rc, fScale, nPage, pPageInfo);
  }
  return true;
}
