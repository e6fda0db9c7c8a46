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

ModelDataRecord* CPrinterData::GetModelHeader() {
  ZV_PENDING();
  return nullptr;
}

ModelDataRecord* CPrinterData::GetDestMediaSize() {
  ZV_PENDING();
  return nullptr;
}

ModelDataRecord* CPrinterData::GetSourceMediaSize() {
  ZV_PENDING();
  return nullptr;
}

ModelDataRecord* CPrinterData::GetCurrentMediaTypeRecord() {
  ZV_PENDING();
  return nullptr;
}

ModelDataRecord* CPrinterData::FindMediaTypeRecord(WORD) {
  ZV_PENDING();
  return nullptr;
}

ModelDataRecord* CPrinterData::GetCurrentSourceRecord() {
  ZV_PENDING();
  return nullptr;
}

INT CPrinterData::GetReassignedSource(WORD) {
  ZV_PENDING();
  return 0;
}

ModelDataRecord* CPrinterData::GetCurrentOutputBinRecord() {
  ZV_PENDING();
  return nullptr;
}

ModelDataRecord* CPrinterData::GetCurrentQualityRecord() {
  ZV_PENDING();
  return nullptr;
}

ModelDataRecord* CPrinterData::GetMemoryRecord() {
  ZV_PENDING();
  return nullptr;
}

ModelDataRecord* CPrinterData::GetRamDiskRecord() {
  ZV_PENDING();
  return nullptr;
}

ModelDataRecord* CPrinterData::GetSection14Record() {
  ZV_PENDING();
  return nullptr;
}

CDeviceFonts* CPrinterData::GetDeviceFonts() {
  ZV_PENDING();
  return nullptr;
}

INT CPrinterData::GetPdlCommand(WORD, WORD, WORD, LPDWORD, LPSTR) {
  ZV_PENDING();
  return 0;
}

bool CPrinterData::SelectStringLanguage(WORD) {
  ZV_PENDING();
  return false;
}

WORD CPrinterData::GetLanguageByte() {
  ZV_PENDING();
  return 0;
}

WORD CPrinterData::GetLanguageId() {
  ZV_PENDING();
  return 0;
}

INT CPrinterData::GetString(UINT, LPWSTR, UINT, INT*, BYTE) {
  ZV_PENDING();
  return 0;
}

CApiPrinterData* CPrinterData::SetOwnerData(void*) {
  ZV_PENDING();
  return nullptr;
}

void* CPrinterData::GetOwnerData() {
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

LPWSTR CPrinterData::CopyStringCP(LPWSTR, LPCSTR, UINT) {
  ZV_PENDING();
  return nullptr;
}

LPSTR CPrinterData::CopyString(LPSTR, DWORD, LPCSTR) {
  ZV_PENDING();
  return nullptr;
}

LPWSTR CPrinterData::CopyStringW(LPWSTR, DWORD, LPCWSTR) {
  ZV_PENDING();
  return nullptr;
}

LPSTR CPrinterData::CopyStringAW(LPSTR, DWORD, LPCWSTR, bool) {
  ZV_PENDING();
  return nullptr;
}

LPWSTR CPrinterData::CopyStringWA(LPWSTR, DWORD, LPCSTR, bool) {
  ZV_PENDING();
  return nullptr;
}

LPSTR CPrinterData::StrCopyA(LPSTR, LPCSTR) {
  ZV_PENDING();
  return nullptr;
}

LPWSTR CPrinterData::StrCopyW(LPWSTR, LPCWSTR) {
  ZV_PENDING();
  return nullptr;
}

LPWSTR CPrinterData::CopyStringToWide(LPWSTR, LPCSTR, bool) {
  ZV_PENDING();
  return nullptr;
}

LPSTR CPrinterData::CopyStringToMultiByte(LPSTR, LPCWSTR, bool) {
  ZV_PENDING();
  return nullptr;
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

LPCWSTR CPrinterData::GetSpoolerResourceId() {
  ZV_PENDING();
  return nullptr;
}

WORD CPrinterData::GetDefaultLangId() {
  ZV_PENDING();
  return 0;
}

bool CPrinterData::CreateMemoryDC() {
  ZV_PENDING();
  return false;
}

DWORD CPrinterData::GetStringLangId() {
  ZV_PENDING();
  return 0;
}

bool CPrinterData::IsPrinterLocal() {
  ZV_PENDING();
  return false;
}

CApiPrinterData* CPrinterData::SetUniversalDriverFlag(BYTE) {
  ZV_PENDING();
  return nullptr;
}

BYTE CPrinterData::GetUniversalDriverFlag() {
  ZV_PENDING();
  return 0;
}

bool CPrinterData::UpdateUniversalModelDataFile(LPCSTR, DWORD_PTR, DWORD_PTR) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::IsUniversalDriverInstalled() {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SetUniversalDriverInstalled(bool) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::IsPrinterRemote() {
  ZV_PENDING();
  return false;
}

BYTE CPrinterData::GetUniversalFlagA() {
  ZV_PENDING();
  return 0;
}

CApiPrinterData* CPrinterData::SetUniversalFlagA(BYTE) {
  ZV_PENDING();
  return nullptr;
}

CApiPrinterData* CPrinterData::SetUniversalFlagB(BYTE) {
  ZV_PENDING();
  return nullptr;
}

BYTE CPrinterData::GetUniversalFlagB() {
  ZV_PENDING();
  return 0;
}

bool CPrinterData::SetLastKnownPrinterName(LPCSTR) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SetLastKnownPrinterPort(LPCSTR) {
  ZV_PENDING();
  return false;
}

LPSTR CPrinterData::GetLastKnownPrinterName(LPSTR) {
  ZV_PENDING();
  return nullptr;
}

LPSTR CPrinterData::GetLastKnownPrinterPort(LPSTR) {
  ZV_PENDING();
  return nullptr;
}

bool CPrinterData::GetCalledOnceByApp() {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SetCalledOnceByApp(DWORD) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::GetCalledOnceByPrintProp() {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SetCalledOnceByPrintProp(DWORD) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SetDeviceConfigOnce(DWORD) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::GetDeviceConfigOnce() {
  ZV_PENDING();
  return false;
}

bool CPrinterData::ShouldPromptOptions() {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SetUniversalColorMode(DWORD) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::GetUniversalColorMode() {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SetUniversalOwnDevice(DWORD) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::GetUniversalOwnDevice() {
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

bool CPrinterData::SetDuplexerDetected(DWORD) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::GetDuplexerDetected() {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SetHardDiskDetected(DWORD) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::GetHardDiskDetected() {
  ZV_PENDING();
  return false;
}

bool CPrinterData::SetRamDiskDetected(DWORD) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::GetRamDiskDetected() {
  ZV_PENDING();
  return false;
}

bool CPrinterData::GetUniversalModelFile() {
  ZV_PENDING();
  return false;
}

bool CPrinterData::IsUniversalDriverOff() {
  ZV_PENDING();
  return false;
}

bool CPrinterData::IsIPv4Address(LPCSTR) {
  ZV_PENDING();
  return false;
}

LPSTR CPrinterData::GetUniversalModelName(LPSTR) {
  ZV_PENDING();
  return nullptr;
}

bool CPrinterData::IsWinNT() {
  ZV_PENDING();
  return false;
}

LPCSTR CPrinterData::FindModelInListFile(LPCSTR) {
  ZV_PENDING();
  return nullptr;
}

LPCSTR CPrinterData::FindModelInListFileA(LPCSTR) {
  ZV_PENDING();
  return nullptr;
}

bool CPrinterData::SetUniversalOemId(DWORD) {
  ZV_PENDING();
  return false;
}

DWORD CPrinterData::GetUniversalOemId() {
  ZV_PENDING();
  return 0;
}

LPCWSTR CPrinterData::GetUniversalModelDataName() {
  ZV_PENDING();
  return nullptr;
}

LPCWSTR CPrinterData::GetSelectedUniversalModel() {
  ZV_PENDING();
  return nullptr;
}

BYTE CPrinterData::GetLoadDevModeState() {
  ZV_PENDING();
  return 0;
}

DWORD CPrinterData::BackupDevMode() {
  ZV_PENDING();
  return 0;
}

DEVMODEW* CPrinterData::GetDevModeBackup() {
  ZV_PENDING();
  return nullptr;
}

bool CPrinterData::SetUniversalSupportedDevice(DWORD) {
  ZV_PENDING();
  return false;
}

bool CPrinterData::IsUniversalSupportedDevice() {
  ZV_PENDING();
  return false;
}

void CPrinterData::ApplyPrintPolicies(DEVMODEW*) { ZV_PENDING(); }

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

CModuleMgr* CPrinterData::GetModuleMgr() {
  ZV_PENDING();
  return nullptr;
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

DWORD CPrinterData::GetOSVersionCode() {
  ZV_PENDING();
  return 0;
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

bool CPrinterData::CheckModelCapability() {
  ZV_PENDING();
  return false;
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

bool CPrinterData::IsOsW2k3ClusterServer() {
  ZV_PENDING();
  return false;
}

bool CPrinterData::GetPrintSpoolerResourceID() {
  ZV_PENDING();
  return false;
}

bool CPrinterData::GetW2k3ClusterDriverPath() {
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
