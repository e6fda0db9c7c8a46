// A feature set of a chosen kind for the writers' tests: answers IsKind for
// that kind only and reports every job-control call to the test.
#pragma once

#include <functional>

#include "framework/feature_set_api.h"

class CTestPlugInWrapper : public CApiPlugInWrapFS {
 public:
  using Control = std::function<void(DWORD dwClass, DWORD dwPhase, DWORD dwReserved, LPVOID pMain)>;
  CTestPlugInWrapper(DWORD dwKind, Control onControl) : m_dwKind(dwKind), m_onControl(std::move(onControl)) {}

  void SetPrintJob(CApiPrintJob*) override {}
  void SetIndex(INT) override {}
  INT GetIndex() override { return 0; }
  const LONG* GetEventTable() override { return nullptr; }
  bool IsKind(DWORD dwKind) override { return dwKind == m_dwKind; }
  DWORD StartDoc(DWORD) override { return 0; }
  DWORD StartPage(DWORD, ULONGLONG) override { return 0; }
  DWORD EndPage(DWORD, BYTE) override { return 0; }
  DWORD EndDoc(DWORD) override { return 0; }
  bool ForwardToPlugIn(DWORD dwClass, DWORD dwPhase, DWORD dwReserved, LPVOID pMain) override {
    if (m_onControl) m_onControl(dwClass, dwPhase, dwReserved, pMain);
    return true;
  }

 private:
  DWORD m_dwKind;
  Control m_onControl;
};
