// A PDL module and a render module for the rendering core's tests.
// GetClass makes "CTestPdl" and "CTestPdlB" (CApiPDL) and "CTestRender"
// (CApiRender). Every call is logged; a PDL object writes a known line through
// the job at each settings change.
#include <string>

#include "framework/pdl_module_api.h"
#include "platform/loader.h"
#include "framework/print_job_api.h"
#include "test_module_log.h"

namespace {

ZvTestLog* g_pLog = nullptr;

void Log(const std::string& line) {
  if (g_pLog) g_pLog->push_back(line);
}

class CTestPdl final : public CApiPDL {
 public:
  explicit CTestPdl(std::string name) : m_name(std::move(name)) {}
  ~CTestPdl() override { Log(m_name + ".~"); }
  void SetPrintJob(CApiPrintJob* pJob) override {
    m_pJob = pJob;
    Log(m_name + ".SetPrintJob");
  }
  void DevModeChanged() override {
    Log(m_name + ".DevModeChanged");
    if (!m_pJob) return;
    const std::string text = "<" + m_name + " settings at page " + std::to_string(m_pJob->GetPageNumber()) + ">";
    m_pJob->WritePrinterData(text.data(), static_cast<DWORD>(text.size()));
  }
  void SetPdlIndex(INT n) override {
    m_nIndex = n;
    Log(m_name + ".SetPdlIndex(" + std::to_string(n) + ")");
  }
  INT GetPdlIndex() override { return m_nIndex; }

 private:
  std::string m_name;
  CApiPrintJob* m_pJob = nullptr;
  INT m_nIndex = 0;
};

class CTestRender final : public CApiRender {
 public:
  ~CTestRender() override { Log("Render.~"); }
  CApiRender* SetPrintJob(CApiPrintJob*) override {
    Log("Render.SetPrintJob");
    return this;
  }
  void DevModeChanged() override { Log("Render.DevModeChanged"); }
  CApiRender* SetRenderIndex(INT n) override {
    m_nIndex = n;
    Log("Render.SetRenderIndex(" + std::to_string(n) + ")");
    return this;
  }
  INT GetRenderIndex() override { return m_nIndex; }
  CApiRender* SetDirty() override {
    m_bDirty = true;
    return this;
  }
  bool TestAndClearDirty() override {
    const bool bDirty = m_bDirty;
    m_bDirty = false;
    return bDirty;
  }

 private:
  INT m_nIndex = 0;
  bool m_bDirty = false;
};

}  // namespace

ZV_EXPORT void ZvTestSetLog(ZvTestLog* pLog) { g_pLog = pLog; }

ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD dwVersion) {
  if (!pszClassName || dwVersion != 14) return nullptr;
  const std::string name = pszClassName;
  if (name == "CTestPdl") return static_cast<CApiPDL*>(new CTestPdl("Pdl"));
  if (name == "CTestPdlB") return static_cast<CApiPDL*>(new CTestPdl("PdlB"));
  if (name == "CTestRender") return static_cast<CApiRender*>(new CTestRender);
  return nullptr;
}
