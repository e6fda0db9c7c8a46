// The accounting module's feature set for the tests ("JtAcnt.dll"): kind 5,
// no events; it counts the end-of-job notices it gets and answers them with
// the answer the test set. GetClass("CJtAcntFS") makes one.
#include "framework/accounting_feature_set.h"
#include "platform/loader.h"

namespace {

int g_nNotices = 0;
bool g_bAnswer = true;
CApiPrintJob* g_pLastJob = nullptr;

class CJtAcntFS : public CApiAccountingFeatureSet {
 public:
  void SetPrintJob(CApiPrintJob*) override {}
  void SetIndex(INT nIndex) override { m_nIndex = nIndex; }
  INT GetIndex() override { return m_nIndex; }
  const LONG* GetEventTable() override { return nullptr; }
  bool IsKind(DWORD dwKind) override { return dwKind == 5; }
  bool JobEnded(CApiPrintJob* pJob) override {
    ++g_nNotices;
    g_pLastJob = pJob;
    return g_bAnswer;
  }

 private:
  INT m_nIndex = 0;
};

}  // namespace

ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD) {
  if (!pszClassName) return nullptr;
  const char kName[] = "CJtAcntFS";
  for (size_t i = 0; i < sizeof kName; ++i)
    if (pszClassName[i] != kName[i]) return nullptr;
  return static_cast<CApiCommonFeatureSet*>(new CJtAcntFS());
}

// The notices so far and the job of the last one; the answer of the next.
ZV_EXPORT int ZvJtAcntNotices(CApiPrintJob** ppLastJob) {
  if (ppLastJob) *ppLastJob = g_pLastJob;
  return g_nNotices;
}
ZV_EXPORT void ZvJtAcntSetAnswer(bool bAnswer) { g_bAnswer = bAnswer; }
