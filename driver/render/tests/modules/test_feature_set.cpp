// Render-time feature sets for the rendering core's tests. GetClass makes one
// by class name; each name has its own event table:
//   "CTestMainFS"   the main feature set's table; in phase 1 it writes known
//                   bytes through the job for each document and page event
//                   and sends the job's queued data at the start of document
//   "CTestPlugFS"   the plug-in wrapper's table
//   "CTestLowFS"    only StartDoc, in phase 0, with priority 100
//   "CTestNegFS"    only StartDoc, in phase 0, with priority -5
//   "CTestPosterFS" no event table; answers kind 6
// Every call is logged as "<name>.<operation>(<argument>)"; the library logs
// "FS.unload" when it is unloaded.
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/feature_set_api.h"
#include "platform/loader.h"
#include "framework/print_job_api.h"
#include "test_module_log.h"

namespace {

ZvTestLog* g_pLog = nullptr;

void Log(const std::string& line) {
  if (g_pLog) g_pLog->push_back(line);
}

struct Tables {
  LONG main[48];
  LONG plug[48];
  LONG low[48];
  LONG neg[48];
  Tables() : main{}, plug{}, low{}, neg{} {
    const LONG mainRows[4][3] = {{0, 1000, 0}, {5000, 1000, 0}, {5000, 1000, 0}, {5000, 1000, 0}};
    const LONG plugRows[4][3] = {{5000, 1000, 5000}, {5000, 1000, 5000}, {5000, 1000, 5000}, {9999, 1000, 1}};
    for (int e = 0; e < 16; ++e)
      for (int p = 0; p < 3; ++p) {
        main[e * 3 + p] = e < 4 ? mainRows[e][p] : (p == 1 ? 1000 : 0);
        plug[e * 3 + p] = e < 4 ? plugRows[e][p] : 0;
      }
    low[0] = 100;
    neg[0] = -5;
  }
};
const Tables g_tables;

// Every test feature set has the main feature set's operations, so that the
// one answering kind 0 can stand in for it.
class CTestFeatureSet final : public CApiMainFeatureSet {
 public:
  CTestFeatureSet(std::string name, const LONG* pTable, DWORD dwKind)
      : m_name(std::move(name)), m_pTable(pTable), m_dwKind(dwKind) {}
  ~CTestFeatureSet() override { Log(m_name + ".~"); }

  void SetPrintJob(CApiPrintJob* pJob) override {
    m_pJob = pJob;
    Log(m_name + ".SetPrintJob");
  }
  void DevModeChanged() override { Log(m_name + ".DevModeChanged(page " + std::to_string(m_pJob ? m_pJob->GetPageNumber() : -1) + ")"); }
  void SetIndex(INT n) override {
    m_nIndex = n;
    Log(m_name + ".SetIndex(" + std::to_string(n) + ")");
  }
  INT GetIndex() override { return m_nIndex; }
  const LONG* GetEventTable() override { return m_pTable; }
  bool IsKind(DWORD dwKind) override { return dwKind == m_dwKind; }

  DWORD StartDoc(DWORD dwPhase) override {
    Event("StartDoc", dwPhase, "");
    if (Writes(dwPhase)) {
      Write("<START>");
      m_pJob->SendQueuedPassThrough();
    }
    return 0;
  }
  DWORD StartPage(DWORD dwPhase, ULONGLONG qwPage) override {
    Event("StartPage", dwPhase, "," + std::to_string(qwPage));
    if (Writes(dwPhase)) Write("<PAGE " + std::to_string(m_pJob->GetPageNumber()) + ">");
    return 0;
  }
  DWORD EndPage(DWORD dwPhase, BYTE bValue) override {
    Event("EndPage", dwPhase, "," + std::to_string(bValue));
    if (Writes(dwPhase)) Write("<ENDPAGE>");
    return 0;
  }
  DWORD EndDoc(DWORD dwPhase) override {
    Event("EndDoc", dwPhase, "");
    if (Writes(dwPhase)) Write("<END>");
    return 0;
  }
  DWORD TextOut(DWORD p, TextOutEvent* r) override { return Drawing("TextOut", p, r); }
  DWORD StretchBlt(DWORD p, StretchBltEvent* r) override { return Drawing("StretchBlt", p, r); }
  DWORD BitBlt(DWORD p, BitBltEvent* r) override { return Drawing("BitBlt", p, r); }
  DWORD PatBlt(DWORD p, PatBltEvent* r) override { return Drawing("PatBlt", p, r); }
  DWORD LineTo(DWORD p, LineToEvent* r) override { return Drawing("LineTo", p, r); }
  DWORD FillRect(DWORD p, FillRectEvent* r) override { return Drawing("FillRect", p, r); }
  DWORD FillPath(DWORD p, FillPathEvent* r) override { return Drawing("FillPath", p, r); }
  DWORD StrokePath(DWORD p, StrokePathEvent* r) override { return Drawing("StrokePath", p, r); }
  DWORD StrokeAndFillPath(DWORD p, StrokeAndFillPathEvent* r) override { return Drawing("StrokeAndFillPath", p, r); }
  DWORD PassThrough(DWORD p, LPVOID r) override { return Drawing("PassThrough", p, r); }
  DWORD DownloadTpdlFont(DWORD p, LPVOID r) override { return Drawing("DownloadTpdlFont", p, r); }
  DWORD ScanLines(DWORD p, ScanLinesEvent* r) override { return Drawing("ScanLines", p, r); }
  bool FinishPendingSheet(bool bPrintPending) override {
    Log(m_name + ".FinishPendingSheet(" + std::to_string(bPrintPending) + ")");
    return false;
  }

 private:
  bool Writes(DWORD dwPhase) const { return m_pTable == g_tables.main && dwPhase == 1 && m_pJob; }
  void Write(const std::string& text) { m_pJob->WritePrinterData(text.data(), static_cast<DWORD>(text.size())); }
  void Event(const char* pszOp, DWORD dwPhase, const std::string& extra) {
    Log(m_name + "." + pszOp + "(" + std::to_string(dwPhase) + extra + ")");
  }
  DWORD Drawing(const char* pszOp, DWORD dwPhase, LPVOID pRecord) {
    char sz[32];
    std::snprintf(sz, sizeof sz, ",%p", pRecord);
    Event(pszOp, dwPhase, sz);
    return 0;
  }

  std::string m_name;
  const LONG* m_pTable;
  DWORD m_dwKind;
  CApiPrintJob* m_pJob = nullptr;
  INT m_nIndex = 0;
};

}  // namespace

ZV_EXPORT void ZvTestSetLog(ZvTestLog* pLog) { g_pLog = pLog; }

ZV_EXPORT BOOL DllMain(HMODULE, DWORD dwReason, LPVOID) {
  if (dwReason == DLL_PROCESS_DETACH) {
    Log("FS.unload");
    g_pLog = nullptr;
  }
  return TRUE;
}

ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD dwVersion) {
  if (!pszClassName || dwVersion != 14) return nullptr;
  const std::string name = pszClassName;
  CApiCommonFeatureSet* p = nullptr;
  if (name == "CTestMainFS")
    p = new CTestFeatureSet("Main", g_tables.main, kFeatureSetKindMain);
  else if (name == "CTestPlugFS")
    p = new CTestFeatureSet("Plug", g_tables.plug, kFeatureSetKindPlugInWrapper);
  else if (name == "CTestLowFS")
    p = new CTestFeatureSet("Low", g_tables.low, 99);
  else if (name == "CTestNegFS")
    p = new CTestFeatureSet("Neg", g_tables.neg, 98);
  else if (name == "CTestPosterFS")
    p = new CTestFeatureSet("Poster", nullptr, kFeatureSetKindPoster);
  if (p) Log(name + " made");
  return p;
}
