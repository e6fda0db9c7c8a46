// CPrinterData: the operations whose behaviour is not built yet. Each one
// logs that it was asked and answers false, null or 0.
#include "framework/debug.h"
#include "framework/printer_data.h"

#define ZV_PENDING() DebugPrint("CPrinterData::%s() - not available yet\n", __func__)

bool CPrinterData::CheckSetupPdlTimeStamp() {
  ZV_PENDING();
  return false;
}

void CPrinterData::DevModeChanged() { ZV_PENDING(); }

DWORD CPrinterData::NotifyPrivateDataChanged() {
  ZV_PENDING();
  return 0;
}

DEVMODEW* CPrinterData::GetDefaultSettingFromRegW() {
  ZV_PENDING();
  return nullptr;
}

DEVMODEW* CPrinterData::GetPrinterInfoDevMode() {
  ZV_PENDING();
  return nullptr;
}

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

bool CPrinterData::ProfileSaveDefaultDevMode(INT) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::GetProfileDevModeA(DEVMODEA*) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::GetProfileDevModeW(DEVMODEW*) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SetProfileDevModeA(const DEVMODEA*) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SetProfileDevModeW(const DEVMODEW*) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::GetModuleRegistryEntry(LPCSTR, ModuleRecord*) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SetModuleRegistryEntry(LPCSTR, const ModuleRecord*) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::AddInstalledModule(const ModuleRecord*) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::FileExistsInFolder(LPCWSTR, LPCWSTR) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::IsModuleInstalledW(LPCWSTR) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::IsModuleInstalled(LPCSTR) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::VerifyPrivateDevModeData() {
  ZV_PENDING();
  return false;
}

bool CPrinterData::GetPrintableSizeDevUnits(SIZEL*, INT, CApiPrintJob*) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::GetPaperSizeDevUnits(SIZEL*, INT) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::GetPrintableOffsetDevUnits(POINTL*, INT) {
  ZV_PENDING();
  return false;
}

INT CPrinterData::GetEffectiveOrientation(INT) {
  ZV_PENDING();
  return 0;
}

CDeviceFonts* CPrinterData::GetDeviceFonts() {
  ZV_PENDING();
  return nullptr;
}





SystemReport* CPrinterData::BuildSystemReport() {
  ZV_PENDING();
  return nullptr;
}

DEVMODEW* CPrinterData::CreateDefaultDevMode() {
  ZV_PENDING();
  return nullptr;
}

// Until the module records can be read no PDL module counts as active: the
// answer is PDL 11 and the record number is left as it is.
DWORD CPrinterData::GetDefaultPDL(LPBYTE) {
  ZV_PENDING();
  return 11;
}








DWORD CPrinterData::FindPdlModuleNumber(WORD) {
  ZV_PENDING();
  return 0;
}

bool CPrinterData::SetPrinterSetup(const PRINTER_SETUP*) {
  ZV_PENDING();
  return false;
}

CApiCtrlSetCollection* CPrinterData::LoadControlSet(PFN_GETCLASS, LPCSTR) {
  ZV_PENDING();
  return nullptr;
}


bool CPrinterData::CreateMemoryDC() {
  ZV_PENDING();
  return false;
}


bool CPrinterData::SnmpDetectDevice(LPSTR) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SnmpDetectDevice2(LPSTR) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SnmpDetectDevice3(LPSTR) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::IsIPv4Address(LPCSTR) {
  ZV_PENDING();
  return false;
}

DWORD CPrinterData::BackupDevMode() {
  ZV_PENDING();
  return 0;
}

DEVMODEW* CPrinterData::GetDevModeBackup() {
  ZV_PENDING();
  return nullptr;
}

void CPrinterData::BuildPolicyFlags(DEVMODEW*) { ZV_PENDING(); }

bool CPrinterData::OverwritePrinterSetupPDL(const PrivateBlockHeader*) {
  ZV_PENDING();
  return false;
}

void CPrinterData::SaveTabPrintBlock(LPCVOID, DWORD) { ZV_PENDING(); }

void CPrinterData::CopyPrivateBlockBetween(DEVMODEW*, DEVMODEW*, WORD) { ZV_PENDING(); }

void CPrinterData::ApplyForceMonoPolicy(DEVMODEW*) { ZV_PENDING(); }

void CPrinterData::SetPrintSizePolicy(DEVMODEW*) { ZV_PENDING(); }

void CPrinterData::ApplyForceNupPolicy(DEVMODEW*) { ZV_PENDING(); }

void CPrinterData::ApplyForceLeanPrintPolicy(DEVMODEW*) { ZV_PENDING(); }

void CPrinterData::ApplyDuplexPolicy(DEVMODEW*) { ZV_PENDING(); }

void CPrinterData::ApplyRestrictCarbonCopyPolicy(DEVMODEW*) { ZV_PENDING(); }

bool CPrinterData::IsSpoolerPort() {
  ZV_PENDING();
  return false;
}

void CPrinterData::ApplyPrintMgmtPolicy(DEVMODEW*) { ZV_PENDING(); }

bool CPrinterData::IsQPVPort() {
  ZV_PENDING();
  return false;
}

bool CPrinterData::IsGenericDriver() {
  ZV_PENDING();
  return false;
}

bool CPrinterData::ValidateAgainstSetup(DEVMODEW*) {
  ZV_PENDING();
  return false;
}

INT CPrinterData::GetOptionText(UINT, LPWSTR, DWORD) {
  ZV_PENDING();
  return 0;
}


bool CPrinterData::LoadCustomMediaNames(bool, bool) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::LoadJobAccountingIDList(CJobAccountingIDList*) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SaveJobAccountingIDList(CJobAccountingIDList*) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::LoadUserLoginList(CUserLoginList*) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SaveUserLoginList(CUserLoginList*) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::LoadPrivatePrintList(CPrivatePrintList*) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SavePrivatePrintList(CPrivatePrintList*) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::LoadJobEmailList(CJobEmailList*) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SaveJobEmailList(CJobEmailList*) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::LoadJobStorageList(CJobStorageList*) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SaveJobStorageList(CJobStorageList*) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::LoadUserBoxList(CUserBoxList*) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SaveUserBoxList(CUserBoxList*) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::ResetPrintTicketCache() {
  ZV_PENDING();
  return false;
}

bool CPrinterData::ConvertPrivateData(DEVMODEW*, DEVMODEW*) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::DoesComputerBelongToDomain() {
  ZV_PENDING();
  return false;
}

bool CPrinterData::DeletePrinterRegData(LPCSTR) {
  ZV_PENDING();
  return false;
}

INT CPrinterData::DetectQPVServerPort() {
  ZV_PENDING();
  return 0;
}

void CPrinterData::CheckConstraints_QPV() { ZV_PENDING(); }

bool CPrinterData::IsQPVCustomPort(LPWSTR) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::GetDeleteRegistryData(LPCWSTR, LPVOID, LPDWORD, bool) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::GetCustomBoxInfoExcel(LPCSTR, LPCSTR, WORD*, LPSTR) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SetCustomBoxInfoExcel(LPCSTR, WORD, LPCSTR) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::HasCustomBoxInfo() {
  ZV_PENDING();
  return false;
}

bool CPrinterData::ClearCustomBoxInfoExcel() {
  ZV_PENDING();
  return false;
}

bool CPrinterData::ZvWebHelp(BYTE, LPCSTR, LPCSTR) {
  ZV_PENDING();
  return false;
}

// ---- Not in the interface ------------------------------------------------------

// Until the layout upgrade is built, a record of an older layout stays as it
// was read.
bool CPrinterData::JtUpgradePrinterSetup() {
  ZV_PENDING();
  return false;
}

// Custom media-size records are not built yet.
ModelDataRecord* CPrinterData::BuildCustomMediaRecord(INT, DWORD, DWORD, INT) {
  ZV_PENDING();
  return nullptr;
}
