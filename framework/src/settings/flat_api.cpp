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
  // What is still open when the library goes is closed with it.
  ~OpenObjects() {
    for (auto& entry : objects) DestroyDriverControl(entry.second);
  }
  std::mutex lock;
  std::map<std::uintptr_t, CDriverControl*> objects;
  std::uintptr_t next = 0x10;
};

OpenObjects& Table() {
  // Lives as long as the library: a library that is unloaded and loaded
  // again starts with an empty table.
  static OpenObjects table;
  return table;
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

const char* ErrorText(DWORD dwCode) {
  switch (dwCode) {
    case DCERR_OK: return "success";
    case DCERR_SPOOLER: return "a spooler call failed";
    case DCERR_INCOMPLETE: return "a step the operation depends on failed";
    case DCERR_NO_FEATURE: return "the setting does not exist in this direction";
    case DCERR_ARGUMENT: return "a required argument is missing";
    case DCERR_NOT_READY: return "the settings lack what the operation works on";
    case DCERR_MEMORY: return "out of memory";
    case DCERR_WRITE: return "a printer-data or registry write failed";
    case DCERR_RANGE: return "a value is outside its allowed range or set";
    case DCERR_NO_HEADER: return "the model header is missing";
    case DCERR_UNSUPPORTED: return "the model does not support the setting";
    case DCERR_BAD_LIST: return "the list given is invalid";
    case DCERR_NOT_APPLICABLE: return "the setting does not apply with the current values of other settings";
    case DCERR_NO_OPTION: return "the device option the setting needs is not available";
    case DCERR_BAD_TEXT: return "the text does not have the required form or length";
    case DCERR_UNKNOWN_VALUE: return "a stored value is none of the known values";
    case DCERR_USER_ONLY: return "you may not change the printer's shared settings";
    case DCERR_NO_VALUES: return "the model lists no values for the option";
    case DCERR_NO_MATCH: return "nothing matches";
    case DCERR_DRIVER_VERSION: return "the installed driver version does not support the setting";
    case kNullHandle: return "no settings object";
    case DCERR_ADMIN_LOCKED: return "the administrator settings are locked by the administrator password";
    case DCERR_GUI_LOCKED: return "the setting is locked in the user interface";
    case DCERR_NOT_FOR_PDL: return "the setting is not offered with the printer's page-description language or model";
    case DCERR_COLOR_MODE: return "the setting is not allowed in the current colour mode";
    case DCERR_NO_RESOURCES: return "the user-interface texts cannot be loaded";
    case DCERR_RESOURCE_MODULE: return "a resource module of the driver cannot be loaded";
    case DCERR_NO_SNMP: return "the SNMP settings do not apply to this printer";
    case DCERR_NOT_FOR_MODEL_PDL: return "the page-description language is not one the model offers for this";
    case DCERR_RECORD_SMALL: return "the record given is too small";
    case DCERR_BAD_CODE: return "the code or its description does not have the required form";
    case DCERR_NO_CODE_LIST: return "there is no stored list";
    case DCERR_NO_CODE_ENTRY: return "no list entry has that code or index";
    case DCERR_BAD_LOGIN_ID: return "the login user id is not valid";
    case DCERR_BAD_LOGIN_PASSWORD: return "the login password is not valid";
    case DCERR_LOGIN_USER_LONG: return "the user name is too long";
    case DCERR_NO_LOGIN_LIST: return "there is no stored user-login list";
    case DCERR_NO_LOGIN_ENTRY: return "no user-login entry has that id or index";
    case DCERR_NO_STORED_VALUE: return "the printer has no such value";
    case DCERR_PDL_NO_OPTIONS: return "the page-description language has no options";
    case DCERR_TOO_MANY_NAMES: return "too many user names, or too little room for them";
    default: return "unknown code";
  }
}

INT GetLastError(HANDLE hDevice) {
  return static_cast<INT>(DriverControl_GetLastError(Find(hDevice)));
}

}  // namespace zv::flatapi
