// The flat settings interface of the library: other programs open a printer's
// settings, read and change them by feature id and save them as the
// printer's defaults.
#include "framework/settings/flat_api.h"
#include "platform/loader.h"

ZV_EXPORT HANDLE JTPDapi_OpenDeviceByName(LPCWSTR pszPrinterName, INT nVersion) {
  return zv::flatapi::OpenDeviceByName(pszPrinterName, nVersion);
}

ZV_EXPORT HANDLE JTPDapi_OpenDeviceByHandle(HANDLE hPrinter, INT nVersion) {
  return zv::flatapi::OpenDeviceByHandle(hPrinter, nVersion);
}

ZV_EXPORT INT JTPDapi_CloseDevice(HANDLE hDevice) { return zv::flatapi::CloseDevice(hDevice); }

ZV_EXPORT INT JTPDapi_SetData(HANDLE hDevice, INT nFeatureId, void* pRecord) {
  return zv::flatapi::SetData(hDevice, nFeatureId, pRecord);
}

ZV_EXPORT INT JTPDapi_GetData(HANDLE hDevice, INT nFeatureId, void* pRecord) {
  return zv::flatapi::GetData(hDevice, nFeatureId, pRecord);
}

ZV_EXPORT INT JTPDapi_SaveSettingsAsDefault(HANDLE hDevice) { return zv::flatapi::SaveSettingsAsDefault(hDevice); }

ZV_EXPORT INT JTPDapi_GetLastError(HANDLE hDevice) { return zv::flatapi::GetLastError(hDevice); }
