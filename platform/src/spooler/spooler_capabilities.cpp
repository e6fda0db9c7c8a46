// DeviceCapabilitiesW: the question goes to the printer driver's
// configuration file, loaded from the driver folder for the call.
#include <cstring>
#include <string>
#include <vector>

#include "platform/devcaps.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "spooler_internal.h"

namespace {

using zv::spooler::detail::CallerDevModeBytes;

// The configuration file of the printer's driver (its path in the driver
// folder); empty when the driver names none.
bool ConfigFileOf(HANDLE hPrinter, std::u16string* pPath) {
  DWORD cbNeeded = 0;
  GetPrinterDriverW(hPrinter, nullptr, 2, nullptr, 0, &cbNeeded);
  if (cbNeeded < sizeof(DRIVER_INFO_2W)) return false;
  std::vector<BYTE> info(cbNeeded);
  if (!GetPrinterDriverW(hPrinter, nullptr, 2, info.data(), cbNeeded, &cbNeeded)) return false;
  const auto* pInfo = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
  *pPath = pInfo->pConfigFile ? std::u16string(pInfo->pConfigFile) : std::u16string();
  return true;
}

}  // namespace

int DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR /*pPort*/, WORD fwCapability, LPWSTR pOutput,
                        const DEVMODEW* pDevMode) {
  if (!pDevice || !*pDevice) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // The driver gets its own copy of the caller's DEVMODE.
  std::vector<BYTE> devmode;
  if (pDevMode) {
    const size_t cb = CallerDevModeBytes(pDevMode);
    if (cb == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
    }
    devmode.assign(reinterpret_cast<const BYTE*>(pDevMode), reinterpret_cast<const BYTE*>(pDevMode) + cb);
  }

  HANDLE hPrinter = nullptr;
  if (!OpenPrinterW(pDevice, &hPrinter, nullptr)) return -1;
  std::u16string configFile;
  int answer = -1;
  DWORD error = ERROR_NOT_SUPPORTED;
  if (!ConfigFileOf(hPrinter, &configFile)) {
    error = GetLastError();
  } else if (!configFile.empty()) {
    if (HMODULE hModule = LoadLibraryW(configFile.c_str())) {
      auto pfn = reinterpret_cast<PFN_DrvDeviceCapabilities>(GetProcAddress(hModule, "DrvDeviceCapabilities"));
      if (pfn) {
        std::u16string device(pDevice);
        SetLastError(ERROR_SUCCESS);
        answer = static_cast<int>(pfn(hPrinter, device.data(), fwCapability, pOutput,
                                      devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data())));
        error = GetLastError();
      }
      FreeLibrary(hModule);
    } else {
      error = GetLastError();
    }
  }
  ClosePrinter(hPrinter);
  SetLastError(error);
  return answer;
}
