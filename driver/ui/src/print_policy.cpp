// The print-policy step: the driver's side of the login exchange with the
// print-management product's client module, and the policies it answers.
#include "framework/debug.h"
#include "framework/printer_data.h"
#include "ui/print_option.h"

namespace zv::ui {

INT CPrintOption::RunPrintPolicy(CPrinterData* /*pData*/, LPCWSTR /*pszLoginUserId*/, LPCWSTR /*pszLoginPassword*/) {
  DebugPrint("VQUU84RE.dll: CPrintOption::RunPrintPolicy(): the print-policy module is not called, login refused\n");
  return 5;
}

void CPrintOption::GetPolicyRegPath(CPrinterData* /*pData*/, LPWSTR pszPath, size_t cchPath) {
  if (pszPath && cchPath) pszPath[0] = 0;
}

void CPrintOption::ReadPolicyValues(CPrinterData* /*pData*/) {}
void CPrintOption::ReadPolicyLimits(CPrinterData* /*pData*/) {}
INT CPrintOption::GetPolicyVerdict(CPrinterData* pData) { return ShowPolicyRestrictions(pData); }
INT CPrintOption::ShowPolicyRestrictions(CPrinterData* /*pData*/) { return 4; }

bool RunPrintPolicyAtSheet(CPrinterData* /*pData*/, DEVMODEW* /*pDevMode*/) {
  DebugPrint("VQUU84RE.dll: RunPrintPolicyAtSheet(): the print-policy module is not called, login refused\n");
  return false;
}

void GetPolicyRegPathAtSheet(CPrinterData* /*pData*/, LPWSTR pszPath, size_t cchPath) {
  if (pszPath && cchPath) pszPath[0] = 0;
}

void ReadPolicyValuesAtSheet(CPrinterData* /*pData*/, PRINTER_SETUP* /*pSetup*/, DEVMODEW* /*pDevMode*/) {}
void ApplyCachedPolicies(CPrinterData* /*pData*/, DEVMODEW* /*pDevMode*/, PrivateBlockHeader* /*pMain*/) {}

}  // namespace zv::ui
