// The flat settings interface and the table of open settings objects.
#include "framework/settings/flat_api.h"

#include <cstdint>
#include <map>
#include <mutex>

#include "framework/driver_control_api.h"
#include "framework/settings/driver_control.h"
#include "platform/spooler.h"

namespace {

// Open objects by handle. Handles are numbers that are never given out twice,
// so a closed handle stays unknown even when a later object reuses the memory.
struct OpenObjects {
  std::mutex lock;
  std::map<std::uintptr_t, CDriverControl*> objects;
  std::uintptr_t next = 0x10;
};

OpenObjects& Table() {
  static OpenObjects* table = new OpenObjects();  // lives until the process ends
  return *table;
}

HANDLE Register(CDriverControl* pControl) {
  if (!pControl) return nullptr;
  OpenObjects& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  const std::uintptr_t id = t.next;
  t.next += 0x10;
  t.objects[id] = pControl;
  return reinterpret_cast<HANDLE>(id);
}

CDriverControl* Find(HANDLE hDevice) {
  if (!hDevice) return nullptr;
  OpenObjects& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(hDevice));
  return it == t.objects.end() ? nullptr : it->second;
}

CDriverControl* Unregister(HANDLE hDevice) {
  if (!hDevice) return nullptr;
  OpenObjects& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(hDevice));
  if (it == t.objects.end()) return nullptr;
  CDriverControl* pControl = it->second;
  t.objects.erase(it);
  return pControl;
}

bool VersionAccepted(INT nVersion) { return static_cast<DWORD>(nVersion) <= zv::flatapi::kMaxCallerVersion; }

}  // namespace

HANDLE OpenPrinterByName(LPCWSTR pszPrinterName) {
  if (!pszPrinterName) return nullptr;
  HANDLE hPrinter = nullptr;
  PRINTER_DEFAULTSW defaults = {};
  defaults.DesiredAccess = PRINTER_ALL_ACCESS;
  if (OpenPrinterW(pszPrinterName, &hPrinter, &defaults)) return hPrinter;
  defaults.DesiredAccess = PRINTER_ACCESS_USE;
  if (OpenPrinterW(pszPrinterName, &hPrinter, &defaults)) return hPrinter;
  if (OpenPrinterW(pszPrinterName, &hPrinter, nullptr)) return hPrinter;
  return nullptr;
}

CDriverControl* OpenDriverControlByName(LPCWSTR pszPrinterName, INT nVersion) {
  if (!VersionAccepted(nVersion)) return nullptr;
  HANDLE hPrinter = OpenPrinterByName(pszPrinterName);
  if (!hPrinter) return nullptr;
  CDriverControl* pControl = CreateDriverControl(hPrinter, nullptr, nullptr);
  if (!pControl) {
    ClosePrinter(hPrinter);
    return nullptr;
  }
  pControl->SetOwnsPrinterHandle(true);
  return pControl;
}

CDriverControl* OpenDriverControlByHandle(HANDLE hPrinter, INT nVersion) {
  if (!hPrinter || !VersionAccepted(nVersion)) return nullptr;
  return CreateDriverControl(hPrinter, nullptr, nullptr);
}

namespace zv::flatapi {

HANDLE OpenDeviceByName(LPCWSTR pszPrinterName, INT nVersion) {
  return Register(OpenDriverControlByName(pszPrinterName, nVersion));
}

HANDLE OpenDeviceByHandle(HANDLE hPrinter, INT nVersion) {
  return Register(OpenDriverControlByHandle(hPrinter, nVersion));
}

INT CloseDevice(HANDLE hDevice) { return DestroyDriverControl(Unregister(hDevice)); }

INT SetData(HANDLE hDevice, INT nFeatureId, void* pRecord) {
  CDriverControl* pControl = Find(hDevice);
  return pControl ? pControl->SetData(nFeatureId, pRecord) : 0;
}

INT GetData(HANDLE hDevice, INT nFeatureId, void* pRecord) {
  CDriverControl* pControl = Find(hDevice);
  return pControl ? pControl->GetData(nFeatureId, pRecord) : 0;
}

INT SaveSettingsAsDefault(HANDLE hDevice) {
  CDriverControl* pControl = Find(hDevice);
  return pControl ? pControl->SaveSettingsAsDefault() : kNullHandle;
}

INT GetLastError(HANDLE hDevice) {
  return static_cast<INT>(DriverControl_GetLastError(Find(hDevice)));
}

}  // namespace zv::flatapi
