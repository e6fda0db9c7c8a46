// CApiPrinterData: the interface through which the user interface, the
// control-set collections of every module, the plug-in wrappers, the settings
// API, the print job and the PDL and render modules reach the per-printer
// data. CPrinterData (printer_data.h) is its only implementation.
//
// Modules are separate libraries compiled against this interface and call an
// operation by its position in the table of virtual operations, so the order
// below is a contract: never insert, remove, reorder or overload an entry.
//
// Slot convention (Itanium C++ ABI): a virtual destructor takes two entries
// of the table of virtual operations, the complete-object destructor and the
// deleting destructor. The deleting destructor, operation 0 of the
// interface, therefore occupies vtable slots 0 and 1, and operation k >= 1
// sits at vtable index k + 1. The number before each declaration below is k.
#pragma once

#include "framework/ctrlset_collection_api.h"
#include "framework/device_fonts.h"
#include "framework/job_entry_lists.h"
#include "framework/module_exports.h"
#include "framework/module_mgr.h"
#include "framework/module_record.h"
#include "framework/print_job_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "framework/system_report.h"
#include "platform/devmode.h"
#include "platform/types.h"

// A compiled model-data record (framework/modeldata/record.h).
struct ModelDataRecord;

// The number of operations of the interface, the destructor included.
inline constexpr int kApiPrinterDataOperationCount = 255;

class CApiPrinterData {
 public:
  CApiPrinterData(const CApiPrinterData&) = delete;
  CApiPrinterData& operator=(const CApiPrinterData&) = delete;

  /*   0 */ virtual ~CApiPrinterData() = 0;  // deleting destructor; only the owner destroys the object

  /*   1 */ virtual bool IsNoPermission() = 0;
  /*   2 */ virtual bool HasWritePermission() = 0;
  /*   3 */ virtual LPCWSTR GetHelpFileName() = 0;
  /*   4 */ virtual LPCWSTR GetDriverDirectory() = 0;
  /*   5 */ virtual bool SelectHelpFile(WORD wLanguage) = 0;
  /*   6 */ virtual LPCWSTR GetDriverName() = 0;
  /*   7 */ virtual HANDLE GetPrinterHandle() = 0;
  /*   8 */ virtual LPCWSTR GetPrinterName() = 0;
  /*   9 */ virtual LPCWSTR GetFullPrinterName() = 0;
  /*  10 */ virtual LPCWSTR GetConnectionName() = 0;
  /*  11 */ virtual INT GetPlatform() = 0;
  /*  12 */ virtual DEVMODEW* GetDevModeW() = 0;
  /*  13 */ virtual DEVMODEA* GetDevModeA() = 0;
  /*  14 */ virtual DWORD GetDevModeSizeW() = 0;
  /*  15 */ virtual DWORD GetDevModeSizeA() = 0;
  /*  16 */ virtual PrivateBlockHeader* FindPrivateBlockIn(DEVMODEW* pDevMode, WORD wMainID, WORD wSubID) = 0;
  /*  17 */ virtual PrivateBlockHeader* FindPrivateBlock(WORD wMainID, WORD wSubID) = 0;
  /*  18 */ virtual bool PutPrivateBlock(const PrivateBlockHeader* pBlock, DEVMODEW* pDevMode) = 0;
  /*  19 */ virtual bool AddPrivateBlock(const PrivateBlockHeader* pBlock) = 0;
  /*  20 */ virtual INT GetRenderingSide() = 0;
  /*  21 */ virtual ModelDataRecord* GetMDRecord(WORD wSection, WORD wIndex) = 0;
  /*  22 */ virtual INT GetMDRecordCount(WORD wSection) = 0;
  /*  23 */ virtual bool RemovePrivateBlock(WORD wMainID, WORD wSubID) = 0;
  /*  24 */ virtual bool CheckSetupPdlTimeStamp() = 0;
  /*  25 */ virtual bool SavePrinterSetup() = 0;
  /*  26 */ virtual void DevModeChanged() = 0;
  /*  27 */ virtual DWORD NotifyPrivateDataChanged() = 0;
  /*  28 */ virtual bool IsDevModeModified() = 0;
  /*  29 */ virtual bool OpenLocalPrinter() = 0;
  /*  30 */ virtual void SetPrinterHandle(HANDLE hPrinter) = 0;
  /*  31 */ virtual void CloseLocalPrinter() = 0;
  /*  32 */ virtual DEVMODEW* GetDefaultSettingFromRegW() = 0;
  /*  33 */ virtual DEVMODEW* GetPrinterInfoDevMode() = 0;
  /*  34 */ virtual PrivateBlockHeader* FindPrivateBlockInA(DEVMODEA* pDevMode, WORD wMainID, WORD wSubID) = 0;
  /*  35 */ virtual PrivateBlockHeader* FindPrivateBlockInW(DEVMODEW* pDevMode, WORD wMainID, WORD wSubID) = 0;
  /*  36 */ virtual bool GetPrinterRegData(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) = 0;
  /*  37 */ virtual bool SetPrinterRegData(LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData) = 0;
  /*  38 */ virtual bool GetLocalPrinterRegData(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) = 0;
  /*  39 */ virtual bool SetLocalPrinterRegData(LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData,
                                                bool bCreate) = 0;
  /*  40 */ virtual bool DeleteKey(HKEY hRoot, LPCSTR pszKeyPath) = 0;
  /*  41 */ virtual bool DeletePerUserPrinterKey() = 0;
  /*  42 */ virtual bool SetPrinterRegDataEx(LPCWSTR pszKeyName, LPCSTR pszValueName, DWORD dwType, LPCVOID pData,
                                             DWORD cbData) = 0;
  /*  43 */ virtual bool SetPrinterInfo(DWORD dwLevel, LPBYTE pInfo, DWORD dwCommand) = 0;
  /*  44 */ virtual bool SetPrinterInfoOwnHandle(DWORD dwLevel, LPBYTE pInfo, DWORD dwCommand) = 0;
  /*  45 */ virtual bool SetPrinterSubKeyValue(HKEY hRoot, LPCSTR pszSubKey, LPCSTR pszValueName, DWORD dwType,
                                               LPCVOID pData, DWORD cbData, bool bCreate) = 0;
  /*  46 */ virtual bool GetPrinterSubKeyValue(HKEY hRoot, LPCSTR pszSubKey, LPCSTR pszValueName, LPVOID pData,
                                               LPDWORD pcbData) = 0;
  /*  47 */ virtual bool DeleteSavedSettings(HKEY hRoot, LPCSTR pszSetName, bool bPrefixed) = 0;
  /*  48 */ virtual bool SaveSettingsValues(HKEY hRoot, LPCSTR pszSetName, bool bPrefixed) = 0;
  /*  49 */ virtual bool RestoreSettingsValues(HKEY hRoot, LPCSTR pszSetName, bool bPrefixed) = 0;
  /*  50 */ virtual bool ExportSettingsToFile(HKEY hRoot, LPCSTR pszSetName, DWORD dwNumber, LPCSTR pszText,
                                              LPCSTR pszFileName) = 0;
  /*  51 */ virtual bool CopyDevModeToProfileData(HKEY hRoot, LPCSTR pszSetName) = 0;
  /*  52 */ virtual bool LoadSettingsDevMode(HKEY hRoot, LPCSTR pszSetName, bool bPrefixed) = 0;
  /*  53 */ virtual bool IsThisClient() = 0;
  /*  54 */ virtual bool ProfileSaveDefaultDevMode(INT nMode) = 0;
  /*  55 */ virtual bool GetProfileDevModeA(DEVMODEA* pTarget) = 0;
  /*  56 */ virtual bool GetProfileDevModeW(DEVMODEW* pTarget) = 0;
  /*  57 */ virtual bool SetProfileDevModeA(const DEVMODEA* pDevMode) = 0;
  /*  58 */ virtual bool SetProfileDevModeW(const DEVMODEW* pDevMode) = 0;
  /*  59 */ virtual bool GetModuleRegistryEntry(LPCSTR pszValueName, ModuleRecord* pRecord) = 0;
  /*  60 */ virtual bool SetModuleRegistryEntry(LPCSTR pszValueName, const ModuleRecord* pRecord) = 0;
  /*  61 */ virtual bool AddInstalledModule(const ModuleRecord* pRecord) = 0;
  /*  62 */ virtual bool FileExistsInFolder(LPCWSTR pszFileName, LPCWSTR pszFolder) = 0;
  /*  63 */ virtual bool IsModuleInstalledW(LPCWSTR pszModuleName) = 0;
  /*  64 */ virtual bool IsModuleInstalled(LPCSTR pszModuleName) = 0;
  /*  65 */ virtual bool GetPrinterInfo(DWORD dwLevel, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded) = 0;
  /*  66 */ virtual bool GetDriverInfo(DWORD dwLevel, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded) = 0;
  /*  67 */ virtual void* GetOwnerObject() = 0;
  /*  68 */ virtual PRINTER_SETUP* GetPrinterSetup() = 0;
  /*  69 */ virtual PRINTER_SETUP* GetLoadedPrinterSetup() = 0;
  /*  70 */ virtual bool VerifyPrivateDevModeData() = 0;
  /*  71 */ virtual bool GetPrintableSizeDevUnits(SIZEL* pSize, INT nSheetOrientation, CApiPrintJob* pJob) = 0;
  /*  72 */ virtual bool GetPaperSizeDevUnits(SIZEL* pSize, INT nSheetOrientation) = 0;
  /*  73 */ virtual bool GetPrintableOffsetDevUnits(POINTL* pOffset, INT nSheetOrientation) = 0;
  /*  74 */ virtual INT GetEffectiveOrientation(INT nSheetOrientation) = 0;
  /*  75 */ virtual PrivateBlockHeader* FindMainPrivateData(DEVMODEW* pDevMode) = 0;
  /*  76 */ virtual PrivateBlockHeader* GetMainPrivateData() = 0;
  /*  77 */ virtual ModelDataRecord* GetModelHeader() = 0;
  /*  78 */ virtual ModelDataRecord* GetDestMediaSize() = 0;
  /*  79 */ virtual ModelDataRecord* GetSourceMediaSize() = 0;
  /*  80 */ virtual ModelDataRecord* GetCurrentMediaTypeRecord() = 0;
  /*  81 */ virtual ModelDataRecord* FindMediaTypeRecord(WORD wMediaTypeId) = 0;
  /*  82 */ virtual ModelDataRecord* GetCurrentSourceRecord() = 0;
  /*  83 */ virtual INT GetReassignedSource(WORD wSourceId) = 0;
  /*  84 */ virtual ModelDataRecord* GetCurrentOutputBinRecord() = 0;
  /*  85 */ virtual ModelDataRecord* GetCurrentQualityRecord() = 0;
  /*  86 */ virtual ModelDataRecord* GetMemoryRecord() = 0;
  /*  87 */ virtual ModelDataRecord* GetRamDiskRecord() = 0;
  /*  88 */ virtual ModelDataRecord* GetSection14Record() = 0;
  /*  89 */ virtual CDeviceFonts* GetDeviceFonts() = 0;
  /*  90 */ virtual INT GetPdlCommand(WORD wPdlId, WORD wCommandType, WORD wCode, LPDWORD pdwNumber, LPSTR pszText) = 0;
  /*  91 */ virtual bool SelectStringLanguage(WORD wLanguageId) = 0;
  /*  92 */ virtual WORD GetLanguageByte() = 0;
  /*  93 */ virtual WORD GetLanguageId() = 0;
  /*  94 */ virtual INT GetString(UINT uStringId, LPWSTR pszBuffer, UINT cchBuffer, INT* pnForm, BYTE bEnglish) = 0;
  /*  95 */ virtual CApiPrinterData* SetOwnerData(void* pOwnerData) = 0;
  /*  96 */ virtual void* GetOwnerData() = 0;
  /*  97 */ virtual PrivateBlockHeader* FindPrivateBlockLimited(DEVMODEW* pDevMode, WORD wMainID, WORD wSubID) = 0;
  /*  98 */ virtual PrivateBlockHeader* FindPrivateBlockById(DEVMODEW* pDevMode, WORD wMainID) = 0;
  /*  99 */ virtual SystemReport* BuildSystemReport() = 0;
  /* 100 */ virtual DEVMODEW* CreateDefaultDevMode() = 0;
  /* 101 */ virtual void FreeDevModeW() = 0;
  /* 102 */ virtual void FreeDevModeA() = 0;
  /* 103 */ virtual DWORD GetDefaultPDL(LPBYTE pbModuleNumber) = 0;
  /* 104 */ virtual LPWSTR ConvertPrinterNameToRegPrinterName(LPWSTR pszPrinterName) = 0;
  /* 105 */ virtual LPSTR ConvertPrinterNameToRegPrinterNameA(LPSTR pszPrinterName) = 0;
  /* 106 */ virtual LPWSTR CopyStringCP(LPWSTR pszDest, LPCSTR pszSource, UINT uCodePage) = 0;
  /* 107 */ virtual LPSTR CopyString(LPSTR pszDest, DWORD cchDest, LPCSTR pszSource) = 0;
  /* 108 */ virtual LPWSTR CopyStringW(LPWSTR pszDest, DWORD cchDest, LPCWSTR pszSource) = 0;
  /* 109 */ virtual LPSTR CopyStringAW(LPSTR pszDest, DWORD cchDest, LPCWSTR pszSource, bool bConvert) = 0;
  /* 110 */ virtual LPWSTR CopyStringWA(LPWSTR pszDest, DWORD cchDest, LPCSTR pszSource, bool bConvert) = 0;
  /* 111 */ virtual LPSTR StrCopyA(LPSTR pszDest, LPCSTR pszSource) = 0;
  /* 112 */ virtual LPWSTR StrCopyW(LPWSTR pszDest, LPCWSTR pszSource) = 0;
  /* 113 */ virtual LPWSTR CopyStringToWide(LPWSTR pszDest, LPCSTR pszSource, bool bConvert) = 0;
  /* 114 */ virtual LPSTR CopyStringToMultiByte(LPSTR pszDest, LPCWSTR pszSource, bool bConvert) = 0;
  /* 115 */ virtual bool IsVodirAvorPort() = 0;
  /* 116 */ virtual bool SetUserReg(LPCSTR pszValueName, LPCVOID pData, DWORD dwType, DWORD cbData) = 0;
  /* 117 */ virtual bool GetUserReg(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) = 0;
  /* 118 */ virtual UINT GetCodePage() = 0;
  /* 119 */ virtual DWORD FindPdlModuleNumber(WORD wPdlId) = 0;
  /* 120 */ virtual bool SetPrinterSetup(const PRINTER_SETUP* pSetup) = 0;
  /* 121 */ virtual CApiCtrlSetCollection* LoadControlSet(PFN_GETCLASS pfnGetClass, LPCSTR pszClassName) = 0;
  /* 122 */ virtual HMODULE GetResourceModule() = 0;
  /* 123 */ virtual bool IsPrintPolicyActive() = 0;
  /* 124 */ virtual bool NeedsSeparatorOption() = 0;
  /* 125 */ virtual bool IsClusterPrinter() = 0;
  /* 126 */ virtual LPCWSTR GetSpoolerResourceId() = 0;
  /* 127 */ virtual HANDLE GetOwnHandle() = 0;
  /* 128 */ virtual bool SetPrinterReg(LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData,
                                       HANDLE hPrinter) = 0;
  /* 129 */ virtual void SetDialogMode(INT nMode) = 0;
  /* 130 */ virtual INT GetDialogMode() = 0;
  /* 131 */ virtual bool UserKeyExists(bool bCheck) = 0;
  /* 132 */ virtual bool DeleteUserReg(LPCSTR pszValueName) = 0;
  /* 133 */ virtual WORD GetDefaultLangId() = 0;
  /* 134 */ virtual DWORD GetPrivateDataUsedSize(DEVMODEW* pDevMode) = 0;
  /* 135 */ virtual bool CreateMemoryDC() = 0;
  /* 136 */ virtual DWORD GetStringLangId() = 0;
  /* 137 */ virtual bool IsPrinterLocal() = 0;
  /* 138 */ virtual CApiPrinterData* SetUniversalDriverFlag(BYTE bFlag) = 0;
  /* 139 */ virtual BYTE GetUniversalDriverFlag() = 0;
  /* 140 */ virtual bool UpdateUniversalModelDataFile(LPCSTR pszModelName, DWORD_PTR reserved1,
                                                      DWORD_PTR reserved2) = 0;
  /* 141 */ virtual bool IsUniversalDriverInstalled() = 0;
  /* 142 */ virtual bool SetUniversalDriverInstalled(bool bInstalled) = 0;
  /* 143 */ virtual bool IsPrinterRemote() = 0;
  /* 144 */ virtual BYTE GetUniversalFlagA() = 0;
  /* 145 */ virtual CApiPrinterData* SetUniversalFlagA(BYTE bFlag) = 0;
  /* 146 */ virtual CApiPrinterData* SetUniversalFlagB(BYTE bFlag) = 0;
  /* 147 */ virtual BYTE GetUniversalFlagB() = 0;
  /* 148 */ virtual bool HasServerName() = 0;
  /* 149 */ virtual bool SetLastKnownPrinterName(LPCSTR pszName) = 0;
  /* 150 */ virtual bool SetLastKnownPrinterPort(LPCSTR pszPort) = 0;
  /* 151 */ virtual LPSTR GetLastKnownPrinterName(LPSTR pszBuffer) = 0;
  /* 152 */ virtual LPSTR GetLastKnownPrinterPort(LPSTR pszBuffer) = 0;
  /* 153 */ virtual bool GetCalledOnceByApp() = 0;
  /* 154 */ virtual bool SetCalledOnceByApp(DWORD dwValue) = 0;
  /* 155 */ virtual bool GetCalledOnceByPrintProp() = 0;
  /* 156 */ virtual bool SetCalledOnceByPrintProp(DWORD dwValue) = 0;
  /* 157 */ virtual bool SetDeviceConfigOnce(DWORD dwValue) = 0;
  /* 158 */ virtual bool GetDeviceConfigOnce() = 0;
  /* 159 */ virtual bool ShouldPromptOptions() = 0;
  /* 160 */ virtual bool SetUniversalColorMode(DWORD dwValue) = 0;
  /* 161 */ virtual bool GetUniversalColorMode() = 0;
  /* 162 */ virtual bool SetUniversalOwnDevice(DWORD dwValue) = 0;
  /* 163 */ virtual bool GetUniversalOwnDevice() = 0;
  /* 164 */ virtual bool SnmpDetectDevice(LPSTR pszAddress) = 0;
  /* 165 */ virtual bool SnmpDetectDevice2(LPSTR pszAddress) = 0;
  /* 166 */ virtual bool SnmpDetectDevice3(LPSTR pszAddress) = 0;
  /* 167 */ virtual bool SetDuplexerDetected(DWORD dwValue) = 0;
  /* 168 */ virtual bool GetDuplexerDetected() = 0;
  /* 169 */ virtual bool SetHardDiskDetected(DWORD dwValue) = 0;
  /* 170 */ virtual bool GetHardDiskDetected() = 0;
  /* 171 */ virtual bool SetRamDiskDetected(DWORD dwValue) = 0;
  /* 172 */ virtual bool GetRamDiskDetected() = 0;
  /* 173 */ virtual bool GetUniversalModelFile() = 0;
  /* 174 */ virtual bool IsUniversalDriverOff() = 0;
  /* 175 */ virtual bool IsIPv4Address(LPCSTR pszText) = 0;
  /* 176 */ virtual LPSTR GetUniversalModelName(LPSTR pszBuffer) = 0;
  /* 177 */ virtual bool IsWinVistaOrLater() = 0;
  /* 178 */ virtual bool IsWinNT() = 0;
  /* 179 */ virtual LPCSTR FindModelInListFile(LPCSTR pszModelName) = 0;
  /* 180 */ virtual LPCSTR FindModelInListFileA(LPCSTR pszDeviceName) = 0;
  /* 181 */ virtual bool SetUniversalOemId(DWORD dwOemId) = 0;
  /* 182 */ virtual DWORD GetUniversalOemId() = 0;
  /* 183 */ virtual LPCWSTR GetUniversalModelDataName() = 0;
  /* 184 */ virtual LPCWSTR GetSelectedUniversalModel() = 0;
  /* 185 */ virtual BYTE GetLoadDevModeState() = 0;
  /* 186 */ virtual bool SetPrinterNameValue(LPCSTR pszKeyPath, LPCSTR pszValueName) = 0;
  /* 187 */ virtual DWORD BackupDevMode() = 0;
  /* 188 */ virtual DEVMODEW* GetDevModeBackup() = 0;
  /* 189 */ virtual bool SetUniversalSupportedDevice(DWORD dwValue) = 0;
  /* 190 */ virtual bool IsUniversalSupportedDevice() = 0;
  /* 191 */ virtual void ApplyPrintPolicies(DEVMODEW* pDevMode) = 0;
  /* 192 */ virtual void BuildPolicyFlags(DEVMODEW* pDevMode) = 0;
  /* 193 */ virtual void SavePrinterSetupPDLToPrivateData() = 0;
  /* 194 */ virtual bool OverwritePrinterSetupPDL(const PrivateBlockHeader* pPdlBlock) = 0;
  /* 195 */ virtual void SaveTabPrintBlock(LPCVOID pData, DWORD cbData) = 0;
  /* 196 */ virtual void CopyPrivateBlockBetween(DEVMODEW* pSource, DEVMODEW* pTarget, WORD wMainID) = 0;
  /* 197 */ virtual void ApplyForceMonoPolicy(DEVMODEW* pDevMode) = 0;
  /* 198 */ virtual void SetPrintSizePolicy(DEVMODEW* pDevMode) = 0;
  /* 199 */ virtual void ApplyForceNupPolicy(DEVMODEW* pDevMode) = 0;
  /* 200 */ virtual void ApplyForceLeanPrintPolicy(DEVMODEW* pDevMode) = 0;
  /* 201 */ virtual void ApplyDuplexPolicy(DEVMODEW* pDevMode) = 0;
  /* 202 */ virtual void ApplyRestrictCarbonCopyPolicy(DEVMODEW* pDevMode) = 0;
  /* 203 */ virtual bool IsSpoolerPort() = 0;
  /* 204 */ virtual void ApplyPrintMgmtPolicy(DEVMODEW* pDevMode) = 0;
  /* 205 */ virtual bool IsQPVPort() = 0;
  /* 206 */ virtual bool IsGenericDriver() = 0;
  /* 207 */ virtual bool ValidateAgainstSetup(DEVMODEW* pDevMode) = 0;
  /* 208 */ virtual bool IsLocalConnection() = 0;
  /* 209 */ virtual bool GetStoredPassword(LPCSTR pszValueName, LPSTR pszText) = 0;
  /* 210 */ virtual INT GetOptionText(UINT uStringId, LPWSTR pszBuffer, DWORD cbBuffer) = 0;
  /* 211 */ virtual bool IsWin7OrLater() = 0;
  /* 212 */ virtual CModuleMgr* GetModuleMgr() = 0;
  /* 213 */ virtual bool IsWin8OrLater() = 0;
  /* 214 */ virtual bool IsWin10OrLater() = 0;
  /* 215 */ virtual bool IsHighDpiScreen() = 0;
  /* 216 */ virtual bool IsMediumDpiScreen() = 0;
  /* 217 */ virtual LONG GetScreenWidth() = 0;
  /* 218 */ virtual LONG GetScreenHeight() = 0;
  /* 219 */ virtual bool LoadCustomMediaNames(bool bStore, bool bDefaultUser) = 0;
  /* 220 */ virtual bool LoadJobAccountingIDList(CJobAccountingIDList* pList) = 0;
  /* 221 */ virtual bool SaveJobAccountingIDList(CJobAccountingIDList* pList) = 0;
  /* 222 */ virtual bool LoadUserLoginList(CUserLoginList* pList) = 0;
  /* 223 */ virtual bool SaveUserLoginList(CUserLoginList* pList) = 0;
  /* 224 */ virtual bool LoadPrivatePrintList(CPrivatePrintList* pList) = 0;
  /* 225 */ virtual bool SavePrivatePrintList(CPrivatePrintList* pList) = 0;
  /* 226 */ virtual bool LoadJobEmailList(CJobEmailList* pList) = 0;
  /* 227 */ virtual bool SaveJobEmailList(CJobEmailList* pList) = 0;
  /* 228 */ virtual bool LoadJobStorageList(CJobStorageList* pList) = 0;
  /* 229 */ virtual bool SaveJobStorageList(CJobStorageList* pList) = 0;
  /* 230 */ virtual bool LoadUserBoxList(CUserBoxList* pList) = 0;
  /* 231 */ virtual bool SaveUserBoxList(CUserBoxList* pList) = 0;
  /* 232 */ virtual bool ResetPrintTicketCache() = 0;
  /* 233 */ virtual DWORD GetOSVersionCode() = 0;
  /* 234 */ virtual bool ConvertPrivateData(DEVMODEW* pInput, DEVMODEW* pOutput) = 0;
  /* 235 */ virtual LPBYTE GetPrinterInfoW(DWORD dwLevel) = 0;
  /* 236 */ virtual bool DoesComputerBelongToDomain() = 0;
  /* 237 */ virtual bool DeletePrinterRegData(LPCSTR pszValueName) = 0;
  /* 238 */ virtual INT DetectQPVServerPort() = 0;
  /* 239 */ virtual bool GetCustomBoxInfo(LPCSTR pszValueName, WORD* pwBoxNumber, LPSTR pszBoxPassword,
                                          BYTE bIgnoreDocument) = 0;
  /* 240 */ virtual bool SetCustomBoxInfo(LPCSTR pszValueName, WORD wBoxNumber, LPCSTR pszBoxPassword) = 0;
  /* 241 */ virtual bool ClearCustomBoxInfo() = 0;
  /* 242 */ virtual bool CheckModelCapability() = 0;
  /* 243 */ virtual LPBYTE GetDriverInfoW(DWORD dwLevel) = 0;
  /* 244 */ virtual LPCWSTR GetModuleFileNameOfProcess() = 0;
  /* 245 */ virtual void CheckConstraints_QPV() = 0;
  /* 246 */ virtual bool IsQPVCustomPort(LPWSTR pszPortName) = 0;
  /* 247 */ virtual bool GetDeleteRegistryData(LPCWSTR pszValueName, LPVOID pData, LPDWORD pcbData, bool bDelete) = 0;
  /* 248 */ virtual bool GetCustomBoxInfoExcel(LPCSTR pszNumberValueName, LPCSTR pszPasswordValueName,
                                               WORD* pwBoxNumber, LPSTR pszBoxPassword) = 0;
  /* 249 */ virtual bool SetCustomBoxInfoExcel(LPCSTR pszValueName, WORD wBoxNumber, LPCSTR pszBoxPassword) = 0;
  /* 250 */ virtual bool HasCustomBoxInfo() = 0;
  /* 251 */ virtual bool ClearCustomBoxInfoExcel() = 0;
  /* 252 */ virtual BYTE IsExcelProcess() = 0;
  /* 253 */ virtual LPCWSTR GetApplicationName() = 0;
  /* 254 */ virtual bool ZvWebHelp(BYTE bLanguage, LPCSTR pszTopic, LPCSTR pszChmPath) = 0;

 protected:
  CApiPrinterData() = default;
};

inline CApiPrinterData::~CApiPrinterData() = default;
