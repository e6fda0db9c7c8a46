// CPrinterData: the operations whose behaviour is not built yet. Each one
// logs that it was asked and answers false, null or 0.
#include "framework/debug.h"
#include "framework/printer_data.h"

#define ZV_PENDING() DebugPrint("CPrinterData::%s() - not available yet\n", __func__)

bool CPrinterData::DeleteSavedSettings(HKEY, LPCSTR, bool) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SaveSettingsValues(HKEY, LPCSTR, bool) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::RestoreSettingsValues(HKEY, LPCSTR, bool) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::ExportSettingsToFile(HKEY, LPCSTR, DWORD, LPCSTR, LPCSTR) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::CopyDevModeToProfileData(HKEY, LPCSTR) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::LoadSettingsDevMode(HKEY, LPCSTR, bool) {
  ZV_PENDING();
  return false;
}
