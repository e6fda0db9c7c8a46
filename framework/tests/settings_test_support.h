// Test access to the settings object's members, and a printer to open it on.
#pragma once

#include <cstdlib>
#include <cstring>

#include "framework/settings/driver_control.h"
#include "platform/spooler.h"

struct DriverControlTestAccess {
  // Gives the object a printer handle and name, as its initialisation would.
  static void Attach(CDriverControl& dc, HANDLE hPrinter, const char* pszName) {
    dc.m_hPrinter = hPrinter;
    std::free(dc.m_szPrinterName);
    dc.m_szPrinterName = nullptr;
    if (pszName) {
      dc.m_szPrinterName = static_cast<LPSTR>(std::malloc(std::strlen(pszName) + 1));
      std::strcpy(dc.m_szPrinterName, pszName);
    }
  }
  static void SetDevMode(CDriverControl& dc, DEVMODEW* pDevMode) {
    dc.m_pDevMode = pDevMode;
    dc.m_pInitialDevMode = pDevMode;
    dc.m_pMainBlock = FindMainBlock(pDevMode);
  }
  static void SetPrinterData(CDriverControl& dc, CApiPrinterData* pData) { dc.m_pPrinterData = pData; }
  static ULONGLONG& DriverFileVersion(CDriverControl& dc) { return dc.m_qwDriverFileVersion; }
  // Hands the object model data it then owns, and a setup record it does not.
  static void SetModelData(CDriverControl& dc, CMDXData* pData) { delete dc.m_pModelData; dc.m_pModelData = pData; }
  static void SetSetup(CDriverControl& dc, PRINTER_SETUP* pSetup) { dc.m_pSetup = pSetup; }
  static INT& CustomPaperCount(CDriverControl& dc) { return dc.m_nCustomPaperCount; }
  static bool& GuiLockUnlocked(CDriverControl& dc) { return dc.m_bGuiLockUnlocked; }
  static PRINTER_SETUP* OwnSetup(CDriverControl& dc) { return dc.m_pOwnSetup; }
  static DWORD OwnSetupSize(CDriverControl& dc) { return dc.m_cbOwnSetup; }
};

namespace settingstest {

// Opens a printer with the given desired access (0: no defaults).
inline HANDLE OpenWithAccess(const char16_t* pszPrinter, DWORD dwAccess) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, dwAccess};
  if (!OpenPrinterW(pszPrinter, &h, dwAccess ? &defaults : nullptr)) return nullptr;
  return h;
}

}  // namespace settingstest
