// Tests: a security package (kind 9) whose operations do nothing and answer
// false (true where the interface says always true); tests override what
// they watch.
#pragma once

#include "framework/feature_set_api.h"

class CQuietSecurityPkg : public CApiSecurityPkg {
 public:
  void SetPrintJob(CApiPrintJob*) override {}
  void SetIndex(INT) override {}
  INT GetIndex() override { return 0; }
  const LONG* GetEventTable() override { return nullptr; }
  bool IsKind(DWORD k) override { return k == kFeatureSetKindSecurity; }
  bool OnPdlEvent(INT, CApiPDL*, CApiPrintJob*, INT, const RECT*, FLOAT, INT, LPVOID) override { return true; }
  void ResetForJob() override {}
  void SetDocumentText(LPCSTR) override {}
  bool PrepareForPdl(INT, CApiPDL*, CApiPrintJob*, INT) override { return false; }
  bool PrepareForRaster(CApiPrintJob*, INT, LPVOID) override { return false; }
  bool BuildAndScale(bool, bool, RECT*) override { return false; }
  bool ScaleRect(RECT*) override { return true; }
  bool IsActive() override { return false; }
};
