// The status-monitor and print-notify modes of pdMain. A new block holds
// "undecided" (2) for both; the printer's values "StatusMonitor" and
// "PrintNotify", written when the driver is installed, decide them the first
// time a block is checked and are removed once they have done so.
#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "uifeat/main_control_sets.h"

namespace {

// Resolves one mode word; true when it changed.
bool ResolveMode(CApiPrinterData* pPrinterData, LPCSTR pszValue, WORD* pwMode) {
  if ((*pwMode & kPdMainModeMask) != kPdMainModeUndecided) return false;
  DWORD dwValue = 0;
  DWORD cb = sizeof(dwValue);
  if (!pPrinterData->GetPrinterRegData(pszValue, &dwValue, &cb) || cb == 0 || cb > sizeof(dwValue)) return false;
  const WORD wMode = static_cast<WORD>(dwValue & kPdMainModeMask);
  // Only "off" and "on" decide; the value is kept until it does.
  if (wMode != 0 && wMode != 1) return false;
  *pwMode = static_cast<WORD>((*pwMode & ~kPdMainModeMask) | wMode);
  pPrinterData->DeletePrinterRegData(pszValue);
  DebugPrint("ResolveUndecidedModes() - %s decided %u\n", pszValue, static_cast<unsigned>(wMode));
  return true;
}

}  // namespace

bool ResolveUndecidedModes(CApiPrinterData* pPrinterData, PDMAIN* pMain) {
  if (!pPrinterData || !pMain) return false;
  const bool bMonitor = ResolveMode(pPrinterData, "StatusMonitor", &pMain->wStatusMonitor);
  const bool bNotify = ResolveMode(pPrinterData, "PrintNotify", &pMain->wPrintNotify);
  return bMonitor || bNotify;
}
