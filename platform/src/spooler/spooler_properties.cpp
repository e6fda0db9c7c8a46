// DocumentPropertiesW and PrinterProperties: the driver's configuration file
// does the work, loaded from the driver folder for each call.
#include <memory>
#include <string>
#include <vector>

#include "platform/compstui.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "platform/winddiui.h"
#include "spooler_internal.h"
#include "ui/dialog/compstui_internal.h"

namespace {

using zv::spooler::detail::CanAdminister;
using zv::spooler::detail::LookupPrinter;
using zv::spooler::detail::PrinterPtr;
using PFN_DRVSHEETS = LONG (*)(PPROPSHEETUI_INFO, LPARAM);

// The printer's configuration file, loaded; freed with the object.
class ConfigModule {
 public:
  ~ConfigModule() {
    if (m_hModule) FreeLibrary(m_hModule);
  }
  // False with the last error set: ERROR_NOT_SUPPORTED when the driver has no
  // configuration file or it does not export the entry.
  bool Load(HANDLE hPrinter, const char* pszEntry) {
    DWORD cb = 0;
    GetPrinterDriverW(hPrinter, nullptr, 2, nullptr, 0, &cb);
    if (cb == 0) return false;
    std::vector<BYTE> info(cb);
    if (!GetPrinterDriverW(hPrinter, nullptr, 2, info.data(), cb, &cb)) return false;
    const auto* pInfo = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
    if (!pInfo->pConfigFile || !pInfo->pConfigFile[0]) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return false;
    }
    m_hModule = LoadLibraryW(pInfo->pConfigFile);
    if (!m_hModule) return false;
    m_pfn = reinterpret_cast<PFN_DRVSHEETS>(GetProcAddress(m_hModule, pszEntry));
    if (!m_pfn) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return false;
    }
    return true;
  }
  PFN_DRVSHEETS Entry() const { return m_pfn; }

 private:
  HMODULE m_hModule = nullptr;
  PFN_DRVSHEETS m_pfn = nullptr;
};

// The printer's name as its handle knows it.
std::u16string HandleName(HANDLE hPrinter) {
  DWORD cb = 0;
  GetPrinterW(hPrinter, 4, nullptr, 0, &cb);
  if (cb == 0) return {};
  std::vector<BYTE> info(cb);
  if (!GetPrinterW(hPrinter, 4, info.data(), cb, &cb)) return {};
  const auto* p4 = reinterpret_cast<const PRINTER_INFO_4W*>(info.data());
  return p4->pPrinterName ? std::u16string(p4->pPrinterName) : std::u16string();
}

// The driver's entry is the sheet function compstui runs; the header is its
// lParam. The caption names the printer and the sheet's kind.
LONG RunSheet(HWND hWnd, PFN_DRVSHEETS pfn, LPARAM lParam, const std::u16string& caption) {
  DWORD dwResult = 0;
  return zv::cpsui::RunPropertySheetUI(hWnd, pfn, lParam, &dwResult, caption);
}

}  // namespace

LONG DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pDevModeOutput,
                         DEVMODEW* pDevModeInput, DWORD fMode) {
  HANDLE hOwn = nullptr;
  if (!hPrinter) {
    if (!pDeviceName || !OpenPrinterW(pDeviceName, &hOwn, nullptr)) return -1;
    hPrinter = hOwn;
  }
  struct Closer {
    HANDLE h;
    ~Closer() {
      if (h) ClosePrinter(h);
    }
  } closer{hOwn};
  if (!LookupPrinter(hPrinter)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  ConfigModule module;
  if (!module.Load(hPrinter, "DrvDocumentPropertySheets")) return -1;
  std::u16string name = pDeviceName ? std::u16string(pDeviceName) : HandleName(hPrinter);

  DOCUMENTPROPERTYHEADER hdr{};
  hdr.cbSize = sizeof hdr;
  hdr.hPrinter = hPrinter;
  hdr.pszPrinterName = name.data();
  // The size first: the driver says how much the output takes.
  const LONG cbNeeded = module.Entry()(nullptr, reinterpret_cast<LPARAM>(&hdr));
  if (fMode == 0 || !pDevModeOutput || cbNeeded <= 0) return cbNeeded;

  hdr.pdmIn = (fMode & DM_IN_BUFFER) ? pDevModeInput : nullptr;
  hdr.pdmOut = pDevModeOutput;
  hdr.cbOut = static_cast<DWORD>(cbNeeded);
  hdr.fMode = fMode;
  if (fMode & DM_IN_PROMPT) {
    const LONG answer =
        RunSheet(hWnd, module.Entry(), reinterpret_cast<LPARAM>(&hdr), name + u" Printing Preferences");
    if (answer < 0) return -1;
    return answer == CPSUI_OK ? IDOK : IDCANCEL;
  }
  const LONG answer = module.Entry()(nullptr, reinterpret_cast<LPARAM>(&hdr));
  return answer > 0 ? IDOK : -1;
}

BOOL PrinterProperties(HWND hWnd, HANDLE hPrinter) { return zv::spooler::ShowPrinterProperties(hWnd, hPrinter) >= 0; }

LONG zv::spooler::ShowPrinterProperties(HWND hWnd, HANDLE hPrinter) {
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  ConfigModule module;
  if (!module.Load(hPrinter, "DrvDevicePropertySheets")) return -1;
  std::u16string name = HandleName(hPrinter);
  DEVICEPROPERTYHEADER hdr{};
  hdr.cbSize = sizeof hdr;
  hdr.Flags = CanAdminister(*p) ? 0 : DPS_NOPERMISSION;
  hdr.hPrinter = hPrinter;
  hdr.pszPrinterName = name.data();
  const LONG answer = RunSheet(hWnd, module.Entry(), reinterpret_cast<LPARAM>(&hdr), name + u" Properties");
  if (answer < 0) return -1;
  return answer == CPSUI_OK ? IDOK : IDCANCEL;
}
