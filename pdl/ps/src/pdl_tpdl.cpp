// The PostScript-compatible emitter: its life cycle, the job's setup calls
// and the page hooks.
#include "pdl/ps/pdl_tpdl.h"

#include "framework/feature_set_api.h"
#include "framework/modeldata/pointer_array.h"
#include "framework/print_job_api.h"
#include "framework/watermark_api.h"

CPdlTpdl::CPdlTpdl(HMODULE hModule) : m_pPrinter(new CTpdlPrinter(this)), m_hModule(hModule) {
  m_dwPdlId = kPdlIdPostScript;
}

CPdlTpdl::~CPdlTpdl() = default;

bool CPdlTpdl::NotifyPlugInDraw(INT nPhase, RECTL rcPage, FLOAT fScale, INT nPage, LPVOID pPageInfo) {
  CallPageHook(kFeatureSetKindWatermark, nPhase, rcPage, fScale, nPage, pPageInfo);
  return true;
}

bool CPdlTpdl::NotifyPlugInDraw2(INT nPhase, RECTL rcPage, FLOAT fScale, INT nPage, LPVOID pPageInfo) {
  CallPageHook(kFeatureSetKindPageHook2, nPhase, rcPage, fScale, nPage, pPageInfo);
  return true;
}

void CPdlTpdl::CallPageHook(DWORD dwKind, INT nPhase, const RECTL& rcPage, FLOAT fScale, INT nPage,
                            LPVOID pPageInfo) {
  if (!m_pJob) return;
  CPointerArray<CApiCommonFeatureSet*>* pSets = m_pJob->GetFeatureSets();
  // The main feature set alone: no hook to call.
  if (!pSets || pSets->GetCount() <= 1) return;
  CApiCommonFeatureSet* pHook = nullptr;
  for (INT i = 0; i < pSets->GetCount() && !pHook; ++i) {
    CApiCommonFeatureSet** ppSet = pSets->GetAt(i);
    if (ppSet && *ppSet && (*ppSet)->IsKind(dwKind)) pHook = *ppSet;
  }
  if (!pHook) return;
  if (dwKind == kFeatureSetKindWatermark && nPhase == kWatermarkPhaseEndPage && m_bPageBlank) return;
  // The kind-11 feature set takes the watermark's page hook at the same entry.
  RECT rc = rcPage;
  static_cast<CApiWatermark*>(pHook)->OnPdlEvent(kWatermarkPdlPostScript, this, m_pJob, nPhase, &rc, fScale, nPage,
                                                 pPageInfo);
}
