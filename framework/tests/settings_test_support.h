// Test access to the settings object's members, and a printer to open it on.
#pragma once

#include <cstdlib>
#include <cstring>

#include <memory>
#include <string>

#include "framework/settings/driver_control.h"
#include "platform/spooler.h"
#include "printer_data_test_printers.h"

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
  // The install-option table belongs to the model: a new model starts without one.
  static void SetModelData(CDriverControl& dc, CMDXData* pData) {
    delete dc.m_pModelData;
    dc.m_pModelData = pData;
    std::free(dc.m_InstallOptions.pData);
    dc.m_InstallOptions.pData = nullptr;
  }
  static void SetSetup(CDriverControl& dc, PRINTER_SETUP* pSetup) { dc.m_pSetup = pSetup; }
  static INT& CustomPaperCount(CDriverControl& dc) { return dc.m_nCustomPaperCount; }
  // Replaces the object's output-bin tables with copies of n entries each.
  static void SetOutputBins(CDriverControl& dc, const OutputBinEntry* pBins, const OutputBinEntryEx* pBinsExt, INT n) {
    std::free(dc.m_pOutputBins);
    std::free(dc.m_pOutputBinsExt);
    dc.m_pOutputBins = nullptr;
    dc.m_pOutputBinsExt = nullptr;
    dc.m_nOutputBinCount = n;
    if (!pBins) return;
    dc.m_pOutputBins = static_cast<OutputBinEntry*>(std::malloc(sizeof(OutputBinEntry) * n));
    dc.m_pOutputBinsExt = static_cast<OutputBinEntryEx*>(std::malloc(sizeof(OutputBinEntryEx) * n));
    std::memcpy(dc.m_pOutputBins, pBins, sizeof(OutputBinEntry) * n);
    std::memcpy(dc.m_pOutputBinsExt, pBinsExt, sizeof(OutputBinEntryEx) * n);
  }
  static bool& GuiLockUnlocked(CDriverControl& dc) { return dc.m_bGuiLockUnlocked; }
  // Gives the object a device-capabilities record with the flags.
  static void SetDeviceCaps(CDriverControl& dc, DWORD dwFlags) {
    delete dc.m_pDeviceCaps;
    dc.m_pDeviceCaps = new DeviceCapsRecord{};
    dc.m_pDeviceCaps->dwFlags = dwFlags;
  }
  static INT& InputBinCount(CDriverControl& dc) { return dc.m_nInputBinCount; }
  static void SetProEpiBlock(CDriverControl& dc, PrivateBlockHeader* pBlock) { dc.m_pProEpiBlock = pBlock; }
  static PRINTER_SETUP* OwnSetup(CDriverControl& dc) { return dc.m_pOwnSetup; }
  // The object's COM state: 0 when it initialised COM itself (undone at
  // destruction), negative when its CoInitialize failed, 1 before opening.
  static INT& CoInit(CDriverControl& dc) { return dc.m_hrCoInit; }
  // Gives the object driver information naming only the driver file.
  static void SetDriverPath(CDriverControl& dc, const std::u16string& path) {
    std::free(dc.m_pDriverInfo);
    const size_t cb = sizeof(DRIVER_INFO_2W) + 2 * (path.size() + 1);
    auto* p = static_cast<DRIVER_INFO_2W*>(std::calloc(1, cb));
    p->pDriverPath = reinterpret_cast<LPWSTR>(p + 1);
    std::memcpy(p->pDriverPath, path.c_str(), 2 * (path.size() + 1));
    dc.m_pDriverInfo = p;
  }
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

// A settings object attached to the local test printer, opened with full
// access.
class AttachedControlFixture : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    pdtest::PrinterFixture::SetUp();
    h_ = OpenWithAccess(pdtest::kLocalPrinter, PRINTER_ALL_ACCESS);
    ASSERT_NE(h_, nullptr);
    dc_ = std::make_unique<CDriverControl>();
    DriverControlTestAccess::Attach(*dc_, h_, "Office Laser");
  }
  void TearDown() override {
    dc_.reset();
    if (h_) ClosePrinter(h_);
    pdtest::PrinterFixture::TearDown();
  }

  HANDLE h_ = nullptr;
  std::unique_ptr<CDriverControl> dc_;
};

}  // namespace settingstest
