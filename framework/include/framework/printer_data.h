// CPrinterData: the per-printer object behind CApiPrinterData.
//
// One object serves one printer for the lifetime of one owner (the UI
// manager, the print job, the DEVMODE conversion entry point, the settings
// API): the owner constructs it, binds it once to a printer and destroys it;
// everyone else borrows it through CApiPrinterData.
//
// The object owns the current wide DEVMODE (m_pDevmode) and its single-byte
// copy. Its private area is a chain of blocks (private_block.h) that the
// lookups below walk with bounds; AddPrivateBlock and RemovePrivateBlock
// change the current DEVMODE only while the object verifies private data
// (kStateVerifying).
#pragma once

#include <cstddef>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "framework/cluster_api.h"
#include "framework/modeldata/image.h"
#include "framework/modeldata/lookup.h"
#include "framework/printer_data_api.h"
#include "framework/module_mgr_impl.h"
#include "framework/resource_manager.h"
#include "framework/snmp_setting.h"

class CApiPolicyMgr;
class CPrinterCommonData;

class CPrinterData : public CApiPrinterData {
 public:
  // State bits (GetState).
  static constexpr DWORD kStateDevModeModified = 0x1;
  static constexpr DWORD kStateControlSetsLoaded = 0x2;
  static constexpr DWORD kStateVerifying = 0x4;
  static constexpr DWORD kStateResourceLoadFailed = 0x8;  // the UI resource module could not be loaded
  static constexpr DWORD kStateAccess = 0x10;
  static constexpr DWORD kStateWritePermission = 0x20;
  static constexpr DWORD kStateLastFlag = 0x40;
  static constexpr DWORD kStateOwnPrinterHandle = 0x80;
  static constexpr DWORD kStateNoPermission = 0x100;

  CPrinterData();
  ~CPrinterData() override;

  CPrinterData(const CPrinterData&) = delete;
  CPrinterData& operator=(const CPrinterData&) = delete;

  // ---- CApiPrinterData, in slot order -------------------------------------
  bool IsNoPermission() override;
  bool HasWritePermission() override;
  LPCWSTR GetHelpFileName() override;
  LPCWSTR GetDriverDirectory() override;
  bool SelectHelpFile(WORD wLanguage) override;
  LPCWSTR GetDriverName() override;
  HANDLE GetPrinterHandle() override;
  LPCWSTR GetPrinterName() override;
  LPCWSTR GetFullPrinterName() override;
  LPCWSTR GetConnectionName() override;
  INT GetPlatform() override;
  DEVMODEW* GetDevModeW() override;
  DEVMODEA* GetDevModeA() override;
  DWORD GetDevModeSizeW() override;
  DWORD GetDevModeSizeA() override;
  PrivateBlockHeader* FindPrivateBlockIn(DEVMODEW* pDevMode, WORD wMainID, WORD wSubID) override;
  PrivateBlockHeader* FindPrivateBlock(WORD wMainID, WORD wSubID) override;
  bool PutPrivateBlock(const PrivateBlockHeader* pBlock, DEVMODEW* pDevMode) override;
  bool AddPrivateBlock(const PrivateBlockHeader* pBlock) override;
  INT GetRenderingSide() override;
  ModelDataRecord* GetMDRecord(WORD wSection, WORD wIndex) override;
  INT GetMDRecordCount(WORD wSection) override;
  bool RemovePrivateBlock(WORD wMainID, WORD wSubID) override;
  bool CheckSetupPdlTimeStamp() override;
  bool SavePrinterSetup() override;
  void DevModeChanged() override;
  // DevModeChanged for the DEVMODE a document's start record has just made
  // current (once for every replayed page). When this DEVMODE, byte for
  // byte, the printer's setup record, the model data and the object's state
  // are those of the last such call, and that call changed nothing but the
  // DEVMODE, the DEVMODE the collections made then is taken again instead
  // of loading them once more. Any difference runs DevModeChanged in full.
  void DocumentDevModeChanged();
  DWORD NotifyPrivateDataChanged() override;
  bool IsDevModeModified() override;
  bool OpenLocalPrinter() override;
  void SetPrinterHandle(HANDLE hPrinter) override;
  void CloseLocalPrinter() override;
  DEVMODEW* GetDefaultSettingFromRegW() override;
  DEVMODEW* GetPrinterInfoDevMode() override;
  PrivateBlockHeader* FindPrivateBlockInA(DEVMODEA* pDevMode, WORD wMainID, WORD wSubID) override;
  PrivateBlockHeader* FindPrivateBlockInW(DEVMODEW* pDevMode, WORD wMainID, WORD wSubID) override;
  bool GetPrinterRegData(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) override;
  bool SetPrinterRegData(LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData) override;
  bool GetLocalPrinterRegData(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) override;
  bool SetLocalPrinterRegData(LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData, bool bCreate) override;
  bool DeleteKey(HKEY hRoot, LPCSTR pszKeyPath) override;
  bool DeletePerUserPrinterKey() override;
  bool SetPrinterRegDataEx(LPCWSTR pszKeyName, LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData) override;
  bool SetPrinterInfo(DWORD dwLevel, LPBYTE pInfo, DWORD dwCommand) override;
  bool SetPrinterInfoOwnHandle(DWORD dwLevel, LPBYTE pInfo, DWORD dwCommand) override;
  bool SetPrinterSubKeyValue(HKEY hRoot, LPCSTR pszSubKey, LPCSTR pszValueName, DWORD dwType, LPCVOID pData,
                             DWORD cbData, bool bCreate) override;
  bool GetPrinterSubKeyValue(HKEY hRoot, LPCSTR pszSubKey, LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) override;
  bool DeleteSavedSettings(HKEY hRoot, LPCSTR pszSetName, bool bPrefixed) override;
  bool SaveSettingsValues(HKEY hRoot, LPCSTR pszSetName, bool bPrefixed) override;
  bool RestoreSettingsValues(HKEY hRoot, LPCSTR pszSetName, bool bPrefixed) override;
  bool ExportSettingsToFile(HKEY hRoot, LPCSTR pszSetName, DWORD dwNumber, LPCSTR pszText, LPCSTR pszFileName) override;
  bool CopyDevModeToProfileData(HKEY hRoot, LPCSTR pszSetName) override;
  bool LoadSettingsDevMode(HKEY hRoot, LPCSTR pszSetName, bool bPrefixed) override;
  bool IsThisClient() override;
  bool ProfileSaveDefaultDevMode(INT nMode) override;
  bool GetProfileDevModeA(DEVMODEA* pTarget) override;
  bool GetProfileDevModeW(DEVMODEW* pTarget) override;
  bool SetProfileDevModeA(const DEVMODEA* pDevMode) override;
  bool SetProfileDevModeW(const DEVMODEW* pDevMode) override;
  bool GetModuleRegistryEntry(LPCSTR pszValueName, ModuleRecord* pRecord) override;
  bool SetModuleRegistryEntry(LPCSTR pszValueName, const ModuleRecord* pRecord) override;
  bool AddInstalledModule(const ModuleRecord* pRecord) override;
  bool FileExistsInFolder(LPCWSTR pszFileName, LPCWSTR pszFolder) override;
  bool IsModuleInstalledW(LPCWSTR pszModuleName) override;
  bool IsModuleInstalled(LPCSTR pszModuleName) override;
  bool GetPrinterInfo(DWORD dwLevel, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded) override;
  bool GetDriverInfo(DWORD dwLevel, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded) override;
  void* GetOwnerObject() override;
  PRINTER_SETUP* GetPrinterSetup() override;
  PRINTER_SETUP* GetLoadedPrinterSetup() override;
  bool VerifyPrivateDevModeData() override;
  bool GetPrintableSizeDevUnits(SIZEL* pSize, INT nSheetOrientation, CApiPrintJob* pJob) override;
  bool GetPaperSizeDevUnits(SIZEL* pSize, INT nSheetOrientation) override;
  bool GetPrintableOffsetDevUnits(POINTL* pOffset, INT nSheetOrientation) override;
  INT GetEffectiveOrientation(INT nSheetOrientation) override;
  PrivateBlockHeader* FindMainPrivateData(DEVMODEW* pDevMode) override;
  PrivateBlockHeader* GetMainPrivateData() override;
  ModelDataRecord* GetModelHeader() override;
  ModelDataRecord* GetDestMediaSize() override;
  ModelDataRecord* GetSourceMediaSize() override;
  ModelDataRecord* GetCurrentMediaTypeRecord() override;
  ModelDataRecord* FindMediaTypeRecord(WORD wMediaTypeId) override;
  ModelDataRecord* GetCurrentSourceRecord() override;
  INT GetReassignedSource(WORD wSourceId) override;
  ModelDataRecord* GetCurrentOutputBinRecord() override;
  ModelDataRecord* GetCurrentQualityRecord() override;
  ModelDataRecord* GetMemoryRecord() override;
  ModelDataRecord* GetRamDiskRecord() override;
  ModelDataRecord* GetSection14Record() override;
  CDeviceFonts* GetDeviceFonts() override;
  INT GetPdlCommand(WORD wPdlId, WORD wCommandType, WORD wCode, LPDWORD pdwNumber, LPSTR pszText) override;
  bool SelectStringLanguage(WORD wLanguageId) override;
  WORD GetLanguageByte() override;
  WORD GetLanguageId() override;
  INT GetString(UINT uStringId, LPWSTR pszBuffer, UINT cchBuffer, INT* pnForm, BYTE bEnglish) override;
  CApiPrinterData* SetOwnerData(void* pOwnerData) override;
  void* GetOwnerData() override;
  PrivateBlockHeader* FindPrivateBlockLimited(DEVMODEW* pDevMode, WORD wMainID, WORD wSubID) override;
  PrivateBlockHeader* FindPrivateBlockById(DEVMODEW* pDevMode, WORD wMainID) override;
  SystemReport* BuildSystemReport() override;
  DEVMODEW* CreateDefaultDevMode() override;
  void FreeDevModeW() override;
  void FreeDevModeA() override;
  DWORD GetDefaultPDL(LPBYTE pbModuleNumber) override;
  LPWSTR ConvertPrinterNameToRegPrinterName(LPWSTR pszPrinterName) override;
  LPSTR ConvertPrinterNameToRegPrinterNameA(LPSTR pszPrinterName) override;
  LPWSTR CopyStringCP(LPWSTR pszDest, LPCSTR pszSource, UINT uCodePage) override;
  LPSTR CopyString(LPSTR pszDest, DWORD cchDest, LPCSTR pszSource) override;
  LPWSTR CopyStringW(LPWSTR pszDest, DWORD cchDest, LPCWSTR pszSource) override;
  LPSTR CopyStringAW(LPSTR pszDest, DWORD cchDest, LPCWSTR pszSource, bool bConvert) override;
  LPWSTR CopyStringWA(LPWSTR pszDest, DWORD cchDest, LPCSTR pszSource, bool bConvert) override;
  LPSTR StrCopyA(LPSTR pszDest, LPCSTR pszSource) override;
  LPWSTR StrCopyW(LPWSTR pszDest, LPCWSTR pszSource) override;
  LPWSTR CopyStringToWide(LPWSTR pszDest, LPCSTR pszSource, bool bConvert) override;
  LPSTR CopyStringToMultiByte(LPSTR pszDest, LPCWSTR pszSource, bool bConvert) override;
  bool IsVodirAvorPort() override;
  bool SetUserReg(LPCSTR pszValueName, LPCVOID pData, DWORD dwType, DWORD cbData) override;
  bool GetUserReg(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) override;
  UINT GetCodePage() override;
  DWORD FindPdlModuleNumber(WORD wPdlId) override;
  bool SetPrinterSetup(const PRINTER_SETUP* pSetup) override;
  CApiCtrlSetCollection* LoadControlSet(PFN_GETCLASS pfnGetClass, LPCSTR pszClassName) override;
  HMODULE GetResourceModule() override;
  bool IsPrintPolicyActive() override;
  bool NeedsSeparatorOption() override;
  bool IsClusterPrinter() override;
  LPCWSTR GetSpoolerResourceId() override;
  HANDLE GetOwnHandle() override;
  bool SetPrinterReg(LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData, HANDLE hPrinter) override;
  void SetDialogMode(INT nMode) override;
  INT GetDialogMode() override;
  bool UserKeyExists(bool bCheck) override;
  bool DeleteUserReg(LPCSTR pszValueName) override;
  // Creates pszKeyPath under HKEY_CURRENT_USER and writes the printer's
  // registry name (backslashes made commas) into its REG_SZ value
  // pszValueName, so that a process that knows only that key finds the
  // printer's per-user key. True when written.
  bool SetUserRegW(LPCWSTR pszKeyPath, LPCSTR pszValueName);
  WORD GetDefaultLangId() override;
  DWORD GetPrivateDataUsedSize(DEVMODEW* pDevMode) override;
  bool CreateMemoryDC() override;
  // The shared memory DC (null before CreateMemoryDC) and selection into it:
  // the object replaced by the first selection is put back before the DC
  // is deleted with this object. SelectFontIntoDC makes the DC when it is
  // missing and answers it with the object selected (null on failure); with
  // bRelease it puts back what the object replaced when the object is the
  // one selected last, and answers null.
  HDC GetMemoryDC() const { return m_hMemoryDC; }
  HDC SelectFontIntoDC(HGDIOBJ hObject, bool bRelease);
  DWORD GetStringLangId() override;
  bool IsPrinterLocal() override;
  CApiPrinterData* SetUniversalDriverFlag(BYTE bFlag) override;
  BYTE GetUniversalDriverFlag() override;
  bool UpdateUniversalModelDataFile(LPCSTR pszModelName, DWORD_PTR reserved1, DWORD_PTR reserved2) override;
  bool IsUniversalDriverInstalled() override;
  bool SetUniversalDriverInstalled(bool bInstalled) override;
  bool IsPrinterRemote() override;
  BYTE GetUniversalFlagA() override;
  CApiPrinterData* SetUniversalFlagA(BYTE bFlag) override;
  CApiPrinterData* SetUniversalFlagB(BYTE bFlag) override;
  BYTE GetUniversalFlagB() override;
  bool HasServerName() override;
  bool SetLastKnownPrinterName(LPCSTR pszName) override;
  bool SetLastKnownPrinterPort(LPCSTR pszPort) override;
  LPSTR GetLastKnownPrinterName(LPSTR pszBuffer) override;
  LPSTR GetLastKnownPrinterPort(LPSTR pszBuffer) override;
  bool GetCalledOnceByApp() override;
  bool SetCalledOnceByApp(DWORD dwValue) override;
  bool GetCalledOnceByPrintProp() override;
  bool SetCalledOnceByPrintProp(DWORD dwValue) override;
  bool SetDeviceConfigOnce(DWORD dwValue) override;
  bool GetDeviceConfigOnce() override;
  bool ShouldPromptOptions() override;
  bool SetUniversalColorMode(DWORD dwValue) override;
  bool GetUniversalColorMode() override;
  bool SetUniversalOwnDevice(DWORD dwValue) override;
  bool GetUniversalOwnDevice() override;
  bool SnmpDetectDevice(LPSTR pszAddress) override;
  bool SnmpDetectDevice2(LPSTR pszAddress) override;
  bool SnmpDetectDevice3(LPSTR pszAddress) override;
  bool SetDuplexerDetected(DWORD dwValue) override;
  bool GetDuplexerDetected() override;
  bool SetHardDiskDetected(DWORD dwValue) override;
  bool GetHardDiskDetected() override;
  bool SetRamDiskDetected(DWORD dwValue) override;
  bool GetRamDiskDetected() override;
  bool GetUniversalModelFile() override;
  bool IsUniversalDriverOff() override;
  bool IsIPv4Address(LPCSTR pszText) override;
  LPSTR GetUniversalModelName(LPSTR pszBuffer) override;
  bool IsWinVistaOrLater() override;
  bool IsWinNT() override;
  LPCSTR FindModelInListFile(LPCSTR pszModelName) override;
  LPCSTR FindModelInListFileA(LPCSTR pszDeviceName) override;
  bool SetUniversalOemId(DWORD dwOemId) override;
  DWORD GetUniversalOemId() override;
  LPCWSTR GetUniversalModelDataName() override;
  LPCWSTR GetSelectedUniversalModel() override;
  BYTE GetLoadDevModeState() override;
  bool SetPrinterNameValue(LPCSTR pszKeyPath, LPCSTR pszValueName) override;
  DWORD BackupDevMode() override;
  DEVMODEW* GetDevModeBackup() override;
  bool SetUniversalSupportedDevice(DWORD dwValue) override;
  bool IsUniversalSupportedDevice() override;
  void ApplyPrintPolicies(DEVMODEW* pDevMode) override;
  void BuildPolicyFlags(DEVMODEW* pDevMode) override;
  void SavePrinterSetupPDLToPrivateData() override;
  bool OverwritePrinterSetupPDL(const PrivateBlockHeader* pPdlBlock) override;
  void SaveTabPrintBlock(LPCVOID pData, DWORD cbData) override;
  void CopyPrivateBlockBetween(DEVMODEW* pSource, DEVMODEW* pTarget, WORD wMainID) override;
  void ApplyForceMonoPolicy(DEVMODEW* pDevMode) override;
  void SetPrintSizePolicy(DEVMODEW* pDevMode) override;
  void ApplyForceNupPolicy(DEVMODEW* pDevMode) override;
  void ApplyForceLeanPrintPolicy(DEVMODEW* pDevMode) override;
  void ApplyDuplexPolicy(DEVMODEW* pDevMode) override;
  void ApplyRestrictCarbonCopyPolicy(DEVMODEW* pDevMode) override;
  bool IsSpoolerPort() override;
  void ApplyPrintMgmtPolicy(DEVMODEW* pDevMode) override;
  bool IsQPVPort() override;
  bool IsGenericDriver() override;
  bool ValidateAgainstSetup(DEVMODEW* pDevMode) override;
  bool IsLocalConnection() override;
  bool GetStoredPassword(LPCSTR pszValueName, LPSTR pszText) override;
  INT GetOptionText(UINT uStringId, LPWSTR pszBuffer, DWORD cbBuffer) override;
  bool IsWin7OrLater() override;
  CModuleMgr* GetModuleMgr() override;
  bool IsWin8OrLater() override;
  bool IsWin10OrLater() override;
  bool IsHighDpiScreen() override;
  bool IsMediumDpiScreen() override;
  LONG GetScreenWidth() override;
  LONG GetScreenHeight() override;
  bool LoadCustomMediaNames(bool bStore, bool bDefaultUser) override;
  bool LoadJobAccountingIDList(CJobAccountingIDList* pList) override;
  bool SaveJobAccountingIDList(CJobAccountingIDList* pList) override;
  bool LoadUserLoginList(CUserLoginList* pList) override;
  bool SaveUserLoginList(CUserLoginList* pList) override;
  bool LoadPrivatePrintList(CPrivatePrintList* pList) override;
  bool SavePrivatePrintList(CPrivatePrintList* pList) override;
  bool LoadJobEmailList(CJobEmailList* pList) override;
  bool SaveJobEmailList(CJobEmailList* pList) override;
  bool LoadJobStorageList(CJobStorageList* pList) override;
  bool SaveJobStorageList(CJobStorageList* pList) override;
  bool LoadUserBoxList(CUserBoxList* pList) override;
  bool SaveUserBoxList(CUserBoxList* pList) override;
  bool ResetPrintTicketCache() override;
  DWORD GetOSVersionCode() override;
  bool ConvertPrivateData(DEVMODEW* pInput, DEVMODEW* pOutput) override;
  LPBYTE GetPrinterInfoW(DWORD dwLevel) override;
  bool DoesComputerBelongToDomain() override;
  bool DeletePrinterRegData(LPCSTR pszValueName) override;
  INT DetectQPVServerPort() override;
  bool GetCustomBoxInfo(LPCSTR pszValueName, WORD* pwBoxNumber, LPSTR pszBoxPassword, BYTE bIgnoreDocument) override;
  bool SetCustomBoxInfo(LPCSTR pszValueName, WORD wBoxNumber, LPCSTR pszBoxPassword) override;
  bool ClearCustomBoxInfo() override;
  bool CheckModelCapability() override;
  LPBYTE GetDriverInfoW(DWORD dwLevel) override;
  LPCWSTR GetModuleFileNameOfProcess() override;
  void CheckConstraints_QPV() override;
  bool IsQPVCustomPort(LPWSTR pszPortName) override;
  bool GetDeleteRegistryData(LPCWSTR pszValueName, LPVOID pData, LPDWORD pcbData, bool bDelete) override;
  bool GetCustomBoxInfoExcel(LPCSTR pszNumberValueName, LPCSTR pszPasswordValueName, WORD* pwBoxNumber,
                             LPSTR pszBoxPassword) override;
  bool SetCustomBoxInfoExcel(LPCSTR pszValueName, WORD wBoxNumber, LPCSTR pszBoxPassword) override;
  bool HasCustomBoxInfo() override;
  bool ClearCustomBoxInfoExcel() override;
  BYTE IsExcelProcess() override;
  LPCWSTR GetApplicationName() override;
  bool ZvWebHelp(BYTE bLanguage, LPCSTR pszTopic, LPCSTR pszChmPath) override;

  // ---- Not in the interface -------------------------------------------------

  // The compiled help file for the UI language and model line: the driver
  // folder and its name, or the English one of the same line when that file
  // cannot be opened (ANSI, 260 bytes).
  bool GetChmHelpPath(LPSTR pszPath);
  // The help file name of a language byte (13 bytes): the maker's models and
  // the OEM models; English for a byte without a row.
  static void SelectChmName(LPSTR pszName, BYTE bLanguage);
  static void SelectOemChmName(LPSTR pszName, BYTE bLanguage);

  // Makes the current DEVMODE exactly 10392 bytes (dmSize 220, dmDriverExtra
  // 10172), keeping its public part and its private area. False only when
  // memory runs out (the DEVMODE then stays as it was) or there is none.
  bool NormalizeDevModeSize();

  // Deletes from the current DEVMODE every block that belongs to no
  // installed module.
  bool RemoveOrphanPrivateBlocks();

  // Builds the single-byte DEVMODE from the wide one and returns it.
  DEVMODEA* ConvertDevModeWToA();

  // ---- The current and the default DEVMODE ----------------------------------
  // (printer_data_default_devmode.cpp, printer_data_devmode_load.cpp,
  // printer_data_resolution.cpp)
  //
  // GetDevModeW and GetDevModeA load the current DEVMODE on first use: from
  // the application's printing profile, the user's default DEVMODE, the
  // printer's default DEVMODE, or as a new default. While a load runs they
  // answer what is there (possibly nothing).

  // Frees the current DEVMODE of the form and makes a zeroed one of cbSize
  // bytes current; null when memory runs out.
  DEVMODEW* AllocateDevModeW(DWORD cbSize);
  DEVMODEA* AllocateDevModeA(DWORD cbSize);
  // Rebuilds one form of the current DEVMODE from the other (the same private
  // area behind a 220- or 156-byte public part); null without the source.
  DEVMODEW* DevModeAToW();
  DEVMODEA* DevModeWToA();
  // The size of the DEVMODE that CreateDefaultDevMode gives; 0 on failure.
  DWORD GetDefaultDevModeSize();
  // Fills the current DEVMODE from the printer's stored DEVMODEs; false when
  // none could be taken (GetDevModeW then builds a default).
  bool LoadDevMode();
  // Replace the current DEVMODEs by a copy of a DEVMODE that the caller has
  // checked (dmSize + dmDriverExtra readable bytes), then bring the
  // resolution fields in step with the model.
  bool SetCurrentDevMode(const DEVMODEW* pDevMode);
  bool SetCurrentDevModeA(const DEVMODEA* pDevMode);
  // Replaces the private area of the current DEVMODE and verifies it.
  bool SetPrivateData(const void* pData, DWORD cbData);
  // Rebuilds the current DEVMODE as a new default that carries its settings.
  bool FixDevmode();
  // FixDevmode(DEVMODEW*) for the private area of a single-byte DEVMODE.
  bool FixDevmodeA(DEVMODEA* pDevIn);
  // The TrueType-option rule, decided once per DEVMODE: on the newer colour
  // models with the PostScript-compatible PDL device fonts (dmTTOption 3),
  // on models of custom-UI code 16 TrueType as graphics (1). Marked in bit 31
  // of the pdMain flags and, for pdMain versions below 327, in the DEVMODE's
  // last byte (dmSize + dmDriverExtra readable bytes). False when the rule
  // does not apply to the DEVMODE (private area below 2048 bytes, no pdMain
  // or no model header).
  bool ApplyTrueTypeOptionRule(DEVMODEW* pDevMode);
  // The same for a single-byte DEVMODE: pdMain's mark only, no size rule.
  bool ApplyTrueTypeOptionRuleA(DEVMODEA* pDevMode);

  // Printing profiles bound to applications. Finds the entry of the list
  // "ZvProfileAppData" whose application name the lower-case narrow path
  // contains and makes its profile the application profile.
  bool FindProfileForApplication(LPCSTR pszPath);
  // The first of dwCount 616-byte entries in a stored list of cbData bytes
  // whose application name (lower-cased) pszPath contains; only whole
  // entries within the bytes count.
  static bool FindProfileAppEntry(const BYTE* pData, DWORD cbData, DWORD dwCount, LPCSTR pszPath, DWORD* pdwIndex);
  // Makes the stored DEVMODE of a profile value current.
  bool LoadDevModeFromProfileReg(LPCSTR pszValueName);
  // Whether profile DEVMODEs are read from the per-user store.
  bool IsProfileStorePerUser();
  // Whether the current DEVMODE is of the current layout and the control-set
  // collections accept its private data.
  bool IsCurrentPrivateDataValid();
  // Translates a pdMain output tray kept as a bin id + 1000 into the index of
  // an available output bin.
  void ResolveOutputTrayId(DEVMODEW* pDevMode);
  // The output-bin table: one entry per output-bin record with its
  // availability under the installed options.
  bool BuildOutputBinTable();
  bool MarkAvailableOutputBins();
  void ReleaseOutputBinTable();
  bool IsOutputBinAvailable(DWORD dwIndex) const;
  // The entry-code record of the installed device options (the first one
  // when there is no setup record or no match).
  ModelDataRecord* GetCurrentEntryCodeRecord();
  // Kind 5, tag 1001: the first available output bin whose id is *pnValue
  // (its index, also written to *pnValue); -2 when there is none or the tag
  // differs, -1 for other kinds.
  INT GetOutputBinPluginData(INT nKind, INT* pnValue, INT nTag);

  // Brings dmPrintQuality and dmYResolution of both forms, pdMain's
  // resolution index and its quality mode into agreement with the model;
  // false (both forms at 300 x 300 dpi where a DEVMODE exists) when that is
  // not possible.
  bool SyncDevModeResolution();
  // The quality mode of pdMain for the wide DEVMODE's resolution.
  void SyncQualityMode();

  DWORD GetState() const { return m_dwState; }
  // Sets or clears the write-permission state bit (kStateWritePermission).
  void SetWritePermissionState(bool bPermission) {
    m_dwState = bPermission ? (m_dwState | kStateWritePermission) : (m_dwState & ~kStateWritePermission);
  }
  // The current DEVMODE's bytes were replaced in place: pdMain is looked
  // up again on next use.
  void CurrentDevModeReplaced() { ForgetMainPrivateData(); }

  // ---- Set-up and identity -------------------------------------------------
  // Platform codes of Setup and JtSetup: the driver folder is the system
  // folder followed by "\spool\drivers\w32x86\2\" or "\spool\drivers\x64\3\".
  // Every caller passes kPlatformX64; the single-byte platform 3 of older
  // systems is refused.
  static constexpr INT kPlatformX86 = 1;
  static constexpr INT kPlatformX64 = 2;

  // Binds the object to a printer, by handle or by name (not both null):
  // takes the driver folder, the printer, full and connection names and the
  // driver name. bAccess, bPermission and bLast are kept as state bits 0x10,
  // 0x20 and 0x40; without permission the no-permission bit is set too. The
  // owner is the UI manager or the print job (GetOwnerObject).
  bool Setup(HANDLE hPrinter, LPCWSTR pszPrinterName, INT nPlatform, bool bAccess, bool bPermission, void* pOwner,
             bool bLast);
  // The lighter set-up of the DEVMODE conversion entry point: the names come
  // from printer information level 4 alone; no driver name, no connection name.
  bool JtSetup(HANDLE hPrinter, LPCWSTR pszPrinterName, INT nPlatform, bool bAccess, bool bPermission, void* pOwner,
               bool bLast);

  // Writes "Jt User  :   Msg" + blanks by nesting depth + " #### " + the
  // formatted message (at most 511 characters) + "\n" when debug output is
  // on. Returns the nesting depth before the call; 0 when output is off.
  INT DebugPrintUserMsg(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
  // Opening the printer by name: OpenLocalPrinter opens it into the object's
  // handle (full access first when the set-up asked for access, use access
  // second; the no-argument form opens the object's own printer name).
  // OpenPrinterWithName does so unless the object holds a handle already,
  // asking for full access first, and the object then owns the handle it
  // opened (CloseLocalPrinter).
  bool OpenLocalPrinter(LPCWSTR pszPrinterName);
  bool OpenPrinterWithName(LPCWSTR pszPrinterName);
  // The printer name given to JtSetup (empty otherwise).
  LPCWSTR GetApiPrinterName() const { return m_szApiPrinterName; }
  LPCWSTR GetW2k3ClusterDriverPathFromPrinterData() const { return m_szClusterDriverPath; }
  bool IsPowerPointProcess() const { return m_bPowerPoint != 0; }

  // Cluster support: whether this computer is a cluster server the user may
  // open, the print spooler's cluster resource id and the cluster driver
  // folder. Without the cluster library the computer is no cluster server.
  bool IsOsW2k3ClusterServer();
  bool BuildClusterKeyPath();
  bool GetPrintSpoolerResourceID();
  bool GetW2k3ClusterDriverPath();

  // ---- Registry --------------------------------------------------------------
  // Deletes a key with all its sub-keys (wide form of DeleteKey).
  bool DeleteKeyW(HKEY hRoot, LPCWSTR pszKeyPath);

  // ---- Printer, driver and system information ------------------------------
  // Whether the printer-data value "Installed" holds a non-zero number.
  bool VerifyDriverInstalled();
  // Deletes the model's stale bitmap files "<model part>*.bmp" from the
  // driver folder (upgrade entry).
  void RemoveBitmap_31();
  // Whether the device-font tables may use a model font file.
  bool IsModelFontFileAllowed();
  // The driver folder and the help file of GetHelpFileName as ANSI text in
  // cbPath bytes; false (and an empty text) when it does not fit.
  bool GetHelpFilePath(LPSTR pszPath, DWORD cbPath);

  // ---- Printer setup record ------------------------------------------------
  // (printer_data_setuprec.cpp, printer_data_setupdefault.cpp)

  // Builds a complete default record for this printer from the model header,
  // the printer-data values "ZvTabOptions" and "ZvQPDefault", the system and
  // the UI language. The record replaces (and frees) the current one and is
  // copied into the loaded copy. Null without a model header or memory.
  // Nothing is saved.
  PRINTER_SETUP* CreateDefaultSetup();
  // Gives the fields that were added after dwOldVersion their defaults, in a
  // record that has already been converted to the current layout. A null
  // record is ignored.
  void UpgradeSetupDefaults(PRINTER_SETUP* pSetup, DWORD dwOldVersion);
  // Converts the current record from an older layout and saves it.
  bool JtUpgradePrinterSetup();
  // Whether the printer-data value "IDTPassword" holds a non-zero byte. The
  // value is never deciphered or logged.
  bool HasIdTrackingPassword();
  bool HasIDTPassword() { return HasIdTrackingPassword(); }
  // Reads the stored "Setup" value as it is. *pcbSize gives the buffer size;
  // when the value is missing it becomes 0, when the buffer is too small it
  // becomes the stored size; both answer false, as does a null buffer.
  bool JtReadPrinterSetup(BYTE* pBuffer, LPDWORD pcbSize);
  // Reads a stored "Setup" value of the layout that kept a wide text at +492
  // (the data behind it 520 bytes further on) into a record of the current
  // layout; the record keeps every byte the old layout does not carry. The
  // same size rules as above.
  bool JtReadPrinterSetup(PRINTER_SETUP* pSetup, LPDWORD pcbSize);

  // ---- PDL records and printer tests (printer_data_pdl.cpp) ---------------
  // The number n >= 1 of the first active "PDL%d" module record of a PDL id;
  // 0 when the records (numbered from 1 without gaps) end first.
  DWORD FindActivePdlRecord(WORD wPdlId);
  // Writes one value under a sub-key of HKEY_LOCAL_MACHINE, creating the
  // sub-key when it cannot be opened.
  bool WriteMachineRegValue(LPCSTR pszSubKey, LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData);
  // Reads the next 5 bytes of an open model-data text file: *pdwFlag becomes
  // 32 when they are "*Lang", else 0. False when the read fails.
  bool ReadMdxLangHeader(HANDLE hFile, LPDWORD pdwFlag);

  // ---- Installed modules and control sets ----------------------------------
  // (printer_data_modules.cpp, printer_data_ctrlsets.cpp, printer_data_oem.cpp)

  // Fills the installed-module list from the records "FeatureSet%d", "PDL%d"
  // and "Render%d", each stem from 1 up to its first missing or empty record.
  // Nothing without a module manager.
  void LoadInstalledModuleList();
  // Loads the control-set collection of every active module, feature sets
  // first, then PDL modules, then renderers; a printer whose first module
  // record or private data is out of date is upgraded on the way. True when
  // the collections were loaded now or earlier (kStateControlSetsLoaded).
  bool LoadControlSets();
  // One request of a caller that runs many steps on the printer data (the
  // PrintTicket provider's operations). While one lasts, a printer whose
  // standard-module installation ended without a first feature-set record
  // (all rounds of LoadControlSets done, FeatureSet1 still missing) is not
  // installed again by the later loads of the same request: they read the
  // records and load the collections as always, without the rounds. A
  // record that appears meanwhile is loaded. Scopes nest; the outermost one
  // forgets the outcome, so the next request installs again.
  class CRequestScope {
   public:
    explicit CRequestScope(CPrinterData* pOwner) : m_pOwner(pOwner) {
      if (m_pOwner) ++m_pOwner->m_nRequestScopes;
    }
    ~CRequestScope() {
      if (m_pOwner && --m_pOwner->m_nRequestScopes == 0) m_pOwner->m_bInstallFoundNoRecord = false;
    }
    CRequestScope(const CRequestScope&) = delete;
    CRequestScope& operator=(const CRequestScope&) = delete;

   private:
    CPrinterData* m_pOwner;
  };
  // When the setup record names no "PDL%d" record (+192 is 0): the model's
  // default among the active PDL records (GetDefaultPDL) goes to +192 and
  // its PDL id to +193, and the record is saved. A record that names one is
  // left alone. True when the record names a PDL record afterwards.
  bool ChooseDefaultPdlIfNone();
  // Names the active "PDL%d" record of language wPdlId in +192 and wPdlId in
  // +193 and saves the record. A change of language sets the PDL option word
  // back to a new record's value, so that no permission of the language
  // before carries over. False (nothing changed) when no active record has
  // that language.
  bool ChoosePdl(WORD wPdlId);
  // Deletes the loaded collections and clears kStateControlSetsLoaded.
  void ReleaseControlSets();
  // The loaded collections, in load order.
  DWORD GetControlSetCount() const { return static_cast<DWORD>(m_controlSets.size()); }
  CApiCtrlSetCollection* GetControlSetAt(DWORD dwIndex) const {
    return dwIndex < m_controlSets.size() ? m_controlSets[dwIndex].get() : nullptr;
  }
  // Set by LoadControlSets when an upgrade left the current DEVMODE without
  // pdMain: whoever lets the collections check the private data afterwards
  // saves the default DEVMODE (ProfileSaveDefaultDevMode(0)) and clears it.
  bool IsDefaultSavePending() const { return m_bDefaultSavePending; }
  void ClearDefaultSavePending() { m_bDefaultSavePending = false; }
  // Set when a module file is older than its record says, or after four
  // rounds of upgrades: the private-data version of the current DEVMODE is
  // then no longer consulted by LoadControlSets.
  bool IsForceContinue() const { return m_bForceContinue; }
  // Loads the OEM string tables (resources 101 and 102 of "VQEM60_%s.dll")
  // into the string resources; the tables stay as they were on any failure.
  // The language is not used: the UI language's section is selected.
  void LoadOEMResource(WORD wLanguage);
  // Test support: appends a collection to the loaded ones (owned from then on).
  void AddControlSetForTest(CApiCtrlSetCollection* pCollection);

  // ---- Encode-before-print key (printer_data_encode_key.cpp) ---------------
  // Writes the key into the printer-data value kEncodeKeyValueName in stored
  // form (an empty text removes the key). For the places where an
  // administrator acts: install, upgrade, the key dialog. False when the text
  // is longer than kEncodeKeyMaxChars or the value cannot be written.
  bool WriteEncodeKey(const char* pszKey);
  // Moves a clear key of the setup record's key field into the value (only
  // when the value holds no key yet), then zeroes the field and saves the
  // record. True when there was nothing to move or the move succeeded.
  bool MigrateEncodeKey();

  // ---- Printer upgrade (called by LoadControlSets) -------------------------
  // Virtual so that tests can count and steer the rounds of an upgrade.
  virtual bool UpgradePrinter(bool bForce);
  virtual bool InstallStdModules();
  virtual bool UpgradeSecurityPkg();
  virtual bool UpgradeWatermark();
  virtual bool UpgradeDefaultDevMode();
  virtual bool VerifyPrinterSetup();
  // The file version of a file (most significant 32 bits high), 0 on failure.
  virtual ULONGLONG GetFileVersionMSLS(LPCSTR pszFileName);
  // (printer_data_upgrade*.cpp) Empties the records of one stem
  // ("FeatureSet", "PDL" or "Render") so that the modules register again:
  // 0 failed (the upgrade is then pending), 1 cleared, 2 left alone because
  // a record is not older than the driver's feature-set file.
  DWORD JtClearModuleReg(LPCSTR pszKind);
  // Writes the folder of the bidirectional-support tool (x64 printers only).
  bool RegisterBidiInstallPath();
  // Set when a module record could not be cleared: no new default DEVMODE
  // is handed out until a later load has fixed the DEVMODE.
  bool IsUpgradePending() const { return m_bUpgradePending; }
  void ClearUpgradePending() { m_bUpgradePending = false; }
  // The letters that follow the module letters in the first module file
  // name ("84RE"); empty until an upgrade has listed the modules.
  LPCSTR GetDriverCode() const { return m_szDriverCode; }
  // Converts a stored default DEVMODE (cbStored readable bytes) into
  // pTarget, a copy of the default DEVMODE of *pcbTarget bytes
  // (JtCDMConvertDevMode); 0 on success. Virtual so that tests can stand in
  // for the control-set collections.
  virtual DWORD ConvertStoredDevMode(const DEVMODEW* pStored, DWORD cbStored, DEVMODEW* pTarget, LPDWORD pcbTarget);

  // ---- Default-DEVMODE profile (printer_data_profile.cpp) ------------------
  // The factory default "ZVP_0000_Default DevMode" and the stored DEVMODEs of
  // the profiles 1 to 24 ("ZVP_%04d_Default DevMode").

  // Merges a stored DEVMODE (a buffer of cbStored bytes, at least as long as
  // the current DEVMODE) block by block into a copy of the current (default)
  // DEVMODE, writes the result back into the buffer and stores it as the
  // DEVMODE of profile dwNumber.
  void RestorePlugIns(DEVMODEW* pStored, DWORD cbStored, DWORD dwNumber);
  // The same merge for a profile DEVMODE handed in by the profile module
  // (cbProfile bytes in its buffer), with its print size mapped back to the
  // model's paper list. The result is written back into the buffer.
  void RestorePlugInsProfile(DEVMODEW* pProfile, DWORD cbProfile);
  // The first private block of a DEVMODE with the block id (any sub-id).
  PrivateBlockHeader* GetPlugInAddr(DEVMODEW* pDevMode, WORD wMainID);
  // Deletes a block from a DEVMODE; only while the object verifies private
  // data (kStateVerifying). True when a block was removed.
  bool RemovePrivateBlockIn(DEVMODEW* pDevMode, WORD wMainID, WORD wSubID);
  // The application profile in use (number and name, at most 31
  // characters), found by the application-profile lookup.
  void SetApplicationProfile(DWORD dwNumber, LPCSTR pszName);
  DWORD GetApplicationProfileNumber() const { return m_dwApplicationProfile; }
  LPCSTR GetApplicationProfileName() const { return m_szApplicationProfileName; }

  // ---- Model data (printer_data_model*.cpp) --------------------------------
  // The model data is loaded on first need (GetMDRecord, GetMDRecordCount
  // and every accessor built on them) from the driver's data file, or for a
  // universal-driver printer from the model file chosen for its device:
  // a compiled model file is read as it stands, a model text file ("...s")
  // is first compiled into the file of the same name ending in "x", and an
  // XML model file is read through the shared model-data cache.

  // Drops the model data held and loads it again. False when no model data
  // could be loaded; a file whose records break off keeps the records before
  // the break (and answers false).
  bool LoadModelData();
  // Loads the model data afresh. Record pointers taken before stay readable:
  // the fresh data goes into the old memory when it fits, and memory that
  // is given up is kept until the object goes away. True when the fresh
  // data has a model header.
  bool ReloadModelData();
  // The cache file of an XML model file (its Windows path): read into the
  // object's model data, or written from it.
  bool ReadModelDataFile(LPCWSTR pszModelPath);
  bool WriteModelDataFile(LPCWSTR pszModelPath);
  // Whether the last load was served by the model-data cache.
  bool WasModelDataFromCache() const { return m_bModelFromCache; }
  // Reads a registry value: opens the sub-key for reading, queries the value.
  bool GetRegistryData(HKEY hRoot, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPVOID pData, LPDWORD pcbData);

  // The model's default selections, taken from the model header after every
  // load: indexes into the sections of media sizes (destination and
  // source), media types, paper sources, output bins and resolutions.
  struct ModelDefaults {
    SHORT sDestMediaSize = 0;
    SHORT sMediaType = 0;
    SHORT sPaperSource = 0;
    SHORT sOutputBin = 0;
    SHORT sQuality = 0;
    SHORT sSourceMediaSize = 0;
    DWORD dwPrintRate = 0;  // pages per minute
    bool bColorDevice = false;
    bool bStapler = false;
  };
  const ModelDefaults& GetModelDefaults() const { return m_modelDefaults; }

  // The index of the first media-size record (model data section 3) whose
  // paper id is wPaperId, or -1 when there is none. Every lookup of a paper
  // record by its id goes through this one.
  static INT FindPaperRecordIndex(CApiPrinterData* pPrinterData, WORD wPaperId);
  // The same index, 0 when there is none (callers that keep 0 as a default).
  WORD FindPaperSizeIndex(WORD wPaperId);
  // Copies custom paper size k (a 48-byte record of "JtCPSData") into
  // pRecord; all zero when the stored list cannot be read. False when there
  // is no such size.
  bool ReadCustomPaperSize(DWORD dwIndex, BYTE* pRecord);
  // The fit-to-page scale, in percent, from the paper size (pdMain +372) to
  // the destination paper-size index: width and length ratios (either out
  // pointer may be null) and the smaller one as the result. bUsePaperSizes
  // compares the paper sizes of listed sizes instead of their printable
  // areas.
  DWORD ComputeFitScale(WORD wDestIndex, DWORD* pdwWidthRatio, DWORD* pdwLengthRatio, bool bUsePaperSizes);
  // The media-size record of a custom paper (direction 1 destination, 0
  // source), from the DEVMODE's width and length (0 when not set) and the
  // custom index k (paper index less the number of model sizes).
  ModelDataRecord* BuildCustomMediaRecord(INT nDirection, DWORD dwWidth, DWORD dwLength, INT nCustomIndex);
  // The printer's model-data tables, made on first use and kept.
  CPrinterCommonData* GetCommonData();

  // ---- Universal driver (printer_data_universal*.cpp) ---------------------
  // The model file for a model name: produced from the driver's model
  // bundles (or the default model file), stored in "UniversalMDXFile" and
  // made the universal model path. Texts returned stay valid until the next
  // call of the same operation.
  LPCSTR GetUniversalModelDataFile(LPCSTR pszModelName);
  // The produced file's full path, or a bare default file name.
  LPCSTR GetMDXNameFromData(LPCSTR pszModelName);
  // The same for a client: produced in the work folder; empty on failure.
  LPCSTR GetUniversalClientModelDataFile(LPCSTR pszModelName);
  // Whether the universal model list names the model; stored in
  // "UniversalSupportedDevice".
  bool CheckUniversalSupportedModel(LPCWSTR pszModelName);
  // The same walk with the auto-configuration's matching: the first field
  // exactly "S", the second field equal to the name as it stands, the
  // line's CR kept in its last field (so a name is found only when another
  // field follows it). False when the list cannot be opened.
  bool FindModelLineExact(std::string_view model, bool* pbFound);
  // The walk these lookups share, over any list file: onLine gets the
  // fields of each line (split at commas and line feeds, empty fields left
  // out; with bKeepReturn the line's CR stays in its last field) until it
  // answers true. False when the file cannot be opened.
  static bool WalkListFile(const std::u16string& path, bool bKeepReturn,
                           const std::function<bool(const std::vector<std::string>&)>& onLine);
  // One line of the universal model list with its CR LF; 0 at the end, on a
  // read error, or for a line that does not fit the buffer.
  static DWORD ReadListLine(HANDLE hFile, LPSTR pszBuffer, DWORD cbBuffer);
  // Whether "UniversalMDXFile" is empty or one of the default model files
  // of the model's OEM id (GetUniversalModelFile of the interface).
  bool IsUniversalModelFileValid() { return GetUniversalModelFile(); }
  LPCWSTR GetUniversalModelPath() const { return m_szUniversalModelPath; }
  CApiPrinterData* SetSelectionState(BYTE bState) { return SetUniversalDriverFlag(bState); }
  BYTE GetSelectionState() { return GetUniversalDriverFlag(); }
  // The storage mark: set once a document of this object chose the user-box
  // storage mode; from then on a new DEVMODE keeps the user-box word. Never
  // cleared.
  bool IsStorageMark() const { return m_bStorageMark; }
  // Whether the covers of pdMain need their second face: covers on and,
  // without a booklet, the front inside or the back outside printed, or,
  // with a booklet, the front inside, the back inside or the front outside
  // printed. False without pdMain.
  static bool CoversNeedSecondFace(const PrivateBlockHeader* pMain);
  // The sheet placement's name for the same rule: whether the covers are
  // printed on (the cover option bit 6 the placement derives).
  static bool IsCoverPrintingOn(const PrivateBlockHeader* pMain) { return CoversNeedSecondFace(pMain); }
  // Whether a booklet of pdMain goes to the booklet maker's bin: the model
  // has a booklet maker (header word 210 bit 7), the booklet is on, the
  // output bin's id is 69 and either the staple setting has bit 9 with its
  // low byte 1 or the fold mode is 2. False without pdMain.
  static bool IsBookletMakerBin(const PrivateBlockHeader* pMain, const ModelDataRecord* pModelHeader,
                                const ModelDataRecord* pOutputBin);
  void SetStorageMark() { m_bStorageMark = true; }

  // ---- Queries (printer_data_queries.cpp) ---------------------------------
  // The first block with the id and sub-id in a private area (cbArea bytes)
  // that ends before the area does.
  PrivateBlockHeader* FindPrivateBlockInArea(BYTE* pArea, DWORD cbArea, WORD wMainID, WORD wSubID);
  // pdMain of a single-byte DEVMODE of the current size (dmSize 156).
  PrivateBlockHeader* FindMainPrivateBlockA(DEVMODEA* pDevMode);
  // Puts pdMain first in the private area of a wide DEVMODE.
  bool MoveMainBlockFirst(DEVMODEW* pDevMode);
  // Whether pdMain asks for the shared profile store (+4635).
  bool UseSharedProfileStore();
  // The universal work folder (universal_driver.h) with a trailing
  // backslash, wide or in the object's code page. False when it does not fit.
  bool GetUniversalWorkFolder(LPWSTR pszFolder, DWORD cchFolder);
  bool GetUniversalWorkFolder(LPSTR pszFolder, DWORD cbFolder);
  // Cluster support without the cluster library: the functions a test
  // stands in for it, and the driver path a cluster server would have.
  void SetClusterFunctionsForTest(const ClusterFunctions& functions, LPCWSTR pszDriverCorePath);

  // ---- DEVMODE merge, conversion and verification ---------------------------
  // (printer_data_merge.cpp, printer_data_verify.cpp, printer_data_backup.cpp)
  // The operations that ask the control-set collections load them when they
  // are not loaded yet and release them before they return; collections that
  // were already loaded (by a caller further up) stay loaded.

  // Merges a caller's wide DEVMODE into the current one (dwMode DM_IN_BUFFER)
  // and copies the result into pOutput (DM_COPY; cbOutput bytes, at least
  // 220, nothing is written beyond them). pInput may be null; otherwise it
  // must hold cbInput readable bytes and pass the entry check of
  // devmode_check.h. It is never written: the merge works on a copy, widened
  // to 220 bytes for dmSpecVersion 0x400 with dmSize 212. bConvert lets the
  // collections convert the input's private data into the current DEVMODE.
  bool ProcessDevMode(const DEVMODEW* pInput, DWORD cbInput, DEVMODEW* pOutput, DWORD cbOutput, DWORD dwMode,
                      bool bConvert);
  // The conversion worker behind the spooler's DEVMODE conversion: merges
  // pInput (cbInput readable bytes) into a default DEVMODE written to
  // pOutput. *pcbOutput is the output size; it must be that of the default
  // DEVMODE (10392), else it receives that size and the answer is
  // ERROR_INSUFFICIENT_BUFFER. Other answers: 0, ERROR_NOT_ENOUGH_MEMORY,
  // ERROR_INVALID_PARAMETER (also for an input that fails the entry check).
  DWORD JtCDMConvertDevMode(const DEVMODEW* pInput, DWORD cbInput, DEVMODEW* pOutput, LPDWORD pcbOutput);
  // The single-byte twin of ProcessDevMode: merges into the single-byte
  // current DEVMODE (public part of 156 bytes) and writes the output from
  // it. The input's private area replaces the current one unless
  // bSkipPrivate is set; the wide DEVMODE is rebuilt when it is next asked for.
  bool ProcessDevModeA(const DEVMODEA* pInput, DWORD cbInput, DEVMODEA* pOutput, DWORD cbOutput, DWORD dwMode,
                       bool bSkipPrivate);
  // Lets the collections convert the private data of a wide DEVMODE (already
  // checked) into a copy of the current DEVMODE, which then replaces it.
  bool FixDevmode(DEVMODEW* pInput);
  // Drops the held setup record, reads it again and saves it.
  void PrinterSetupChanged();
  // Copies the payload of block wMainID (any sub-id) from pSource into
  // pTarget; a target without the block receives one of the source's size,
  // or of GetDefaultPrivateBlockSize with a zero payload. A source block
  // older than version 284 is never copied.
  void CopyPrivateBlockById(DEVMODEW* pSource, DEVMODEW* pTarget, WORD wMainID);
  // The size of a block made for a DEVMODE that lacks it; 0: none is made.
  static DWORD GetDefaultPrivateBlockSize(WORD wMainID);
  // Set by the document capture; never cleared.
  BYTE GetCaptureFlag() const { return m_bCaptureFlag; }
  void SetCaptureFlag() { m_bCaptureFlag = 1; }
  // Brings dmPrintQuality, dmYResolution and pdMain's quality index in step
  // with the model's resolution records for the setup's PDL; false without a
  // DEVMODE or a setup record.
  bool SyncResolutionFields();
  // In browser processes (chrome.exe, edge.exe): pdMain's colour mode from
  // the DEVMODE's dmColor.
  void ApplyBrowserColorMode(DEVMODEW* pDevMode, PrivateBlockHeader* pMain);

  // ---- Recent-entry lists (printer_data_recent_lists.cpp) -----------------
  // Fill a list from a stored value of nCount records in cbData bytes, as the
  // loads do; bLong picks the long form of codes and e-mail addresses. False,
  // with the list empty, when the value holds fewer than nCount whole records
  // or memory runs out.
  static bool FillRecentList(CJobAccountingIDList* pList, DWORD nCount, const BYTE* pData, DWORD cbData);
  static bool FillRecentList(CUserLoginList* pList, DWORD nCount, const BYTE* pData, DWORD cbData);
  static bool FillRecentList(CJobCodeList* pList, bool bLong, DWORD nCount, const BYTE* pData, DWORD cbData);
  static bool FillRecentList(CJobEmailList* pList, bool bLong, DWORD nCount, const BYTE* pData, DWORD cbData);
  static bool FillRecentList(CUserBoxList* pList, DWORD nCount, const BYTE* pData, DWORD cbData);
  // Whether the model keeps private-print and job-storage codes in their
  // long form, and e-mail addresses in theirs.
  bool UsesLongJobCodes();
  bool UsesLongEmailAddresses();

  // ---- Policy rules by application (printer_data_constraints.cpp) ---------
  // In a browser process, the colour mode of pdMain follows the DEVMODE's
  // colour field as the model, the setup record and the mono policy allow.
  // Returns the colour mode (unchanged outside a browser).
  WORD ApplyBrowserColorRule(DEVMODEW* pDevMode, PrivateBlockHeader* pMain, const ModelDataRecord* pHeader,
                             const PRINTER_SETUP* pSetup);
  // The group-policy key path (created when missing) into pszPath; an empty
  // text and false when the key cannot be opened or the path does not fit.
  bool GetPolicyKeyPath(LPWSTR pszPath, DWORD cchPath);
  // Reads one registry value (size in bytes, in and out).
  bool ReadRegistryValue(HKEY hRoot, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPVOID pData, LPDWORD pcbData);

  // ---- Print-management login cache (printer_data_login_cache.cpp) --------
  // After a successful print-management login: records whether the server
  // allows offline login for this user and, when it does, the snapshot of
  // the login ("JobRelayCachedInfo") with its expiry time.
  void UpdateQPVCachedInfo(CApiPolicyMgr* pPolicy, BYTE bLoginMode);
  void SaveQPVCachedInfoToRegistry(CApiPolicyMgr* pPolicy, BYTE bLoginMode);
  // An offline login against the snapshot: true when the typed ID and
  // password match a snapshot of the same login mode that has not expired;
  // its user name, credential and policies are then copied into pdMain.
  bool LoadQPVCachedInfoFromRegistry(PrivateBlockHeader* pMain, BYTE bLoginMode);

  // ---- Print policies, surroundings and page geometry ----------------------
  // (printer_data_policies.cpp, printer_data_ports.cpp, printer_data_geometry.cpp)

  // dmColor of a DEVMODE from a colour mode (1 for mode 2, else 2); nothing
  // in PowerPoint (unless the setup's word at 6932 has bit 0 set) or for a
  // null DEVMODE.
  void SetPublicColorFromMode(DEVMODEW* pDevMode, WORD wColorMode);
  // The executable path of the process that owns the window with the
  // keyboard focus; false for a null buffer or a length below 1. A path
  // longer than the buffer is cut.
  bool GetActiveWindowModuleName(LPWSTR pszBuffer, DWORD cchBuffer);
  // What the page geometry asks of the print job (pJob, or the object's
  // owner when it is null): whether posters are on with the tiling's two
  // counts, and whether the job's output is suppressed. Without a print job
  // to ask, both answers are no.
  struct JobGeometry {
    bool bPoster = false;
    WORD wTiles[2] = {0, 0};
    bool bOutputSuppressed = false;
  };
  virtual JobGeometry GetJobGeometry(CApiPrintJob* pJob);
  // The print job that owns this object, which the page geometry asks when
  // it is given no job: the job sets itself when it takes the object and
  // clears itself when it lets it go. Null outside a job.
  void SetOwningJob(CApiPrintJob* pJob) { m_pOwningJob = pJob; }
  CApiPrintJob* GetOwningJob() const { return m_pOwningJob; }

  // Makes a copy of the DEVMODE the current one exactly as it is (none of
  // SetCurrentDevMode's rules), after the entry check of devmode_check.h;
  // false when the check fails or no copy can be made. For checks that run
  // the control-set collections on a candidate and then put the printer's
  // own DEVMODE back.
  bool ReplaceCurrentDevModeW(const void* pDevMode, size_t cbReceived);

  // ---- Test support -----------------------------------------------------------
  // Stand-ins for DEVMODE loading, model loading and verification, which set
  // these in normal use. The DEVMODE setters take a copy after the entry
  // check of devmode_check.h and return false when it fails.
  bool SetCurrentDevModeWForTest(const void* pDevMode, size_t cbReceived);
  bool SetCurrentDevModeAForTest(const void* pDevMode, size_t cbReceived);
  bool SetModelDataForTest(const void* pImage, DWORD cbImage);
  void SetVerifyingForTest(bool bVerifying);
  // Marks the collections given to AddControlSetForTest as loaded, so that
  // the operations use them instead of loading the modules' collections.
  void SetControlSetsLoadedForTest(bool bLoaded);


  // ---- Device queries over SNMP and print-management ports
  //      (printer_data_snmp.cpp, printer_data_qpv_port.cpp)
  // Sets the read and write communities from "SNMPSetting" ("public" unless
  // it gives others).
  void ReadSnmpCommunities();
  // Reads the SNMP v3 settings when "SNMPSetting" is a v3 setting; otherwise
  // they stay as they were.
  void ReadSnmpV3Settings();
  // The text between the first opening and the first closing tag (at most
  // 511 characters), empty when either is missing or they are out of order.
  static std::u16string ExtractXmlElementText(LPCWSTR pszText, LPCWSTR pszOpenTag, LPCWSTR pszCloseTag);
  LPCSTR GetSnmpReadCommunity() const { return m_snmpReadCommunity.c_str(); }
  LPCSTR GetSnmpWriteCommunity() const { return m_snmpWriteCommunity.c_str(); }
  LPCWSTR GetSnmpReadCommunityW() const { return m_snmpReadCommunityW.c_str(); }
  LPCWSTR GetSnmpWriteCommunityW() const { return m_snmpWriteCommunityW.c_str(); }
  const zv::snmp::V3Settings& GetSnmpV3Settings() const { return m_snmpV3; }
  // The print-management port flag (0 after construction).
  BYTE GetQPVPortFlag() const { return m_bQPVPortFlag; }
  void SetQPVPortFlag(BYTE bFlag) { m_bQPVPortFlag = bFlag; }
  // The print-management port the universal-driver run took the printer
  // off while the selection works on the last known device's port (ANSI,
  // at most 259 bytes); the Save dialog's new printer gets it.
  const std::string& GetSavedQPVPortName() const { return m_savedQPVPortName; }
  void SetSavedQPVPortName(const std::string& name) { m_savedQPVPortName = name.substr(0, 259); }
  // Set once a printer-data value could not be written (SetPrinterRegData);
  // never cleared. The sheets and the DEVMODE merge refuse to work on it.
  bool HasNoRegistryAccess() const { return m_bNoRegistryAccess; }
  // The write permission Setup gives with bPermission, given later (a
  // printers-folder sheet closed with OK).
  void GrantWritePermission() {
    m_dwState |= kStateWritePermission;
    m_dwState &= ~kStateNoPermission;
  }

 private:
  // A zero-filled DEVMODE buffer of cb bytes (at least one), or null.
  static BYTE* AllocDevModeBytes(DWORD cb);
  static void FreeDevModeBytes(void* p);
  // Replaces the current wide DEVMODE by pNew (allocated with
  // AllocDevModeBytes, cbNew bytes); frees the old one.
  void ReplaceDevModeW(BYTE* pNew, DWORD cbNew);
  // Forgets the cached pdMain location; called whenever blocks of the
  // current DEVMODE may have moved.
  void ForgetMainPrivateData() { m_pMainPrivate = nullptr; }
  // The size of a DEVMODE's private area as the walks take it:
  // dmDriverExtra, bounded by the buffer for the current DEVMODE.
  DWORD PrivateAreaSizeOf(const DEVMODEW* pDevMode) const;
  bool IsCurrentDevMode(const void* pDevMode) const { return pDevMode && pDevMode == m_pDevmode; }

  HANDLE m_hPrinter = nullptr;

  // Model-data image and the record lookup over it.
  CModelDataImage m_modelData;
  CModelDataLookup m_mdLookup;

  // Current DEVMODEs; each buffer holds at least dmSize + dmDriverExtra bytes.
  DEVMODEW* m_pDevmode = nullptr;
  DWORD m_cbDevmode = 0;
  DEVMODEA* m_pDevmodeA = nullptr;

  PrivateBlockHeader* m_pMainPrivate = nullptr;  // cached pdMain of m_pDevmode

  // ---- The current and the default DEVMODE ----------------------------------
  DEVMODEW* BuildDefaultDevMode();
  SHORT DefaultDuplex(const ModelDataRecord* pHeader);
  bool LoadDevModeBody();
  // Makes a stored DEVMODE (checked) current, converting other layouts.
  bool TakeStoredDevMode(std::vector<BYTE>* pStored);
  // The DEVMODE of printer information level 2, 8 or 9, checked against the
  // bytes read; empty when there is none. False when the information cannot
  // be read.
  bool ReadStoredDevMode(DWORD dwLevel, std::vector<BYTE>* pDevMode);
  struct OutputBinEntry {
    const ModelDataRecord* pRecord;
    BYTE bAvailable;
  };
  bool m_bLoadingDevMode = false;
  std::unique_ptr<BYTE[]> m_pDefaultSetting;      // GetDefaultSettingFromRegW
  std::unique_ptr<BYTE[]> m_pPrinterInfoDevMode;  // GetPrinterInfoDevMode
  std::vector<OutputBinEntry> m_outputBins;
  const ModelDataRecord* m_pEntryCodeRecord = nullptr;
  DWORD m_dwState = 0;

  // ---- Set-up, identity and spooler information ----------------------------
  // (printer_data_setup.cpp, printer_data_values.cpp, printer_data_info.cpp)

  // Constructor steps: the ANSI code page, the cluster library and the
  // process path with the application checks. Runs as a member initialiser.
  bool InitIdentity();
  // InitIdentity behind the exception guard of the object's operations.
  bool InitIdentityGuarded();
  // The bodies of Setup and JtSetup; the public operations run them behind
  // the exception guard (printer_data_guard.cpp).
  bool SetupBody(HANDLE hPrinter, LPCWSTR pszPrinterName, INT nPlatform, bool bAccess, bool bPermission, void* pOwner,
                 bool bLast);
  bool JtSetupBody(HANDLE hPrinter, LPCWSTR pszPrinterName, INT nPlatform, bool bAccess, bool bPermission,
                   void* pOwner, bool bLast);
  // Destructor steps: closes the handles the object opened and unloads the
  // cluster library. Runs from m_identityRelease.
  void ReleaseIdentity();
  // Setup and JtSetup share these steps.
  bool StoreSetupArguments(HANDLE hPrinter, LPCWSTR pszPrinterName, INT nPlatform, bool bAccess, bool bPermission,
                           void* pOwner, bool bLast, const char* pszCaller);
  bool ChooseDriverDirectory(INT nPlatform, bool bJtSetup);
  void TakeConnectionName();
  // Opens m_hPrinter when the object holds no valid handle; records in state
  // bit 0x80 that the object opened it. False when no handle can be had.
  bool EnsurePrinterHandle();
  bool HasValidPrinterHandle() const { return m_hPrinter && m_hPrinter != INVALID_HANDLE_VALUE; }
  // The per-user key path "SOFTWARE\Morvade Quel\<name>" of a printer name,
  // empty when the name is empty or the path does not fit.
  std::u16string PerUserKeyPath(LPCWSTR pszPrinterName);
  // The registry form of a printer name (ConvertPrinterNameToRegPrinterName)
  // as a string; empty when the name is empty or too long.
  std::u16string RegPrinterName(LPCWSTR pszPrinterName);
  // "System\CurrentControlSet\Control\Print\Printers\<printer>\PrinterDriverData"
  // of the full printer name, the key of the settings sets; empty without a name.
  std::u16string SettingsDriverDataPath();

  WCHAR m_szPrinterName[MAX_PATH] = {};      // given to Setup, or from the printer information
  WCHAR m_szFullPrinterName[MAX_PATH] = {};  // from the printer information; registry paths use it
  WCHAR m_szConnectionName[MAX_PATH] = {};   // \\server\printer of a connection
  WCHAR m_szApiPrinterName[MAX_PATH] = {};   // given to JtSetup
  WCHAR m_szDriverDirectory[MAX_PATH] = {};  // ends in a backslash
  WCHAR m_szDriverName[128] = {};
  WCHAR m_szHelpFile[MAX_PATH] = {};
  WCHAR m_szProcessPath[MAX_PATH] = {};      // lower case
  WCHAR m_szApplicationName[MAX_PATH] = {};
  void* m_pOwnerObject = nullptr;
  INT m_nPlatform = 0;
  UINT m_uCodePage = 0;        // the ANSI code page when it is a multi-byte or non-Western one
  INT m_nIsClient = -1;        // -1 not yet known, 0 no, 1 yes
  INT m_nRenderingSide = -1;   // -1 not yet known, 0 none, 1 client side, 2 server side
  INT m_nDialogMode = 0;
  HMODULE m_hResourceModule = nullptr;
  // UI strings (printer_data_strings.cpp).
  CResourceManager m_strings;
  WORD m_wStringLangByte = 0;
  DWORD m_dwStringLangId = kLangEnglish;
  std::unique_ptr<CModuleMgr> m_pModuleMgr;
  HANDLE m_hModuleMgrPrinter = nullptr;
  std::u16string m_moduleMgrPrinterName;
  // The folder of the UI resource modules in single-byte text (ending in a
  // backslash); false, with an empty folder, when it cannot be built. The
  // caller's two log lines of a cluster server: the driver information is
  // missing (with the error), the driver path found (with the path).
  struct ResourceFolderLog {
    const char* pszNoDriverInfo;
    const char* pszDriverCorePath;
  };
  bool BuildResourceFolder(LPSTR pszFolder, DWORD cchFolder, const ResourceFolderLog& log);
  void LoadStringTables(WORD wLanguage, BYTE bEnglish);
  BYTE m_bExcel = 0;
  BYTE m_bPowerPoint = 0;

  // Cluster data.
  HMODULE m_hClusApi = nullptr;
  bool m_bWinNT = false;
  bool m_bClusterServer = false;
  bool m_bNoClusterAccess = false;
  WCHAR m_szClusterDriverPath[MAX_PATH] = {};
  WCHAR m_szSpoolerResourceId[MAX_PATH] = {};
  WCHAR m_szClusterKeyPath[MAX_PATH] = {};
  WCHAR m_wszDriverCoreFilePath[MAX_PATH] = {};

  // Spooler information.
  HANDLE m_hOwnHandle = nullptr;  // opened with PRINTER_ALL_ACCESS by GetOwnHandle
  WCHAR m_szPortName[MAX_PATH] = {};
  WCHAR m_wszReferencePrinterNameToPortName[MAX_PATH] = {};
  static constexpr DWORD kPrinterInfoLevels = 10;  // levels 2, 4, 5, 8 and 9 are cached
  static constexpr DWORD kDriverInfoLevels = 4;    // levels 1 to 3
  std::unique_ptr<BYTE[]> m_apPrinterInfo[kPrinterInfoLevels];
  std::unique_ptr<BYTE[]> m_apDriverInfo[kDriverInfoLevels];
  // What the first open with full access asked for found out: later opens
  // of a printer that refused it go straight to use access.
  enum class FullAccess { kNotTried, kGranted, kRefused };
  FullAccess m_fullAccess = FullAccess::kNotTried;

  // ---- Lifetime and accessors (printer_data_lifetime.cpp) -------------------
  void* m_pOwnerData = nullptr;     // SetOwnerData
  CApiPrintJob* m_pOwningJob = nullptr;  // SetOwningJob
  BYTE m_bLoadDevModeState = 0;     // left by DEVMODE loading

  // ---- Printer upgrade and the default-DEVMODE profile ---------------------
  bool m_bUpgradePending = false;
  CHAR m_szDriverCode[32] = {};
  DWORD m_dwApplicationProfile = 0;
  CHAR m_szApplicationProfileName[32] = {};

  // ---- Printer setup record ------------------------------------------------
  // Makes pBytes (cbBytes >= kPrinterSetupSize, zero-filled behind the
  // record) the current record; frees the old one.
  void ReplacePrinterSetup(std::unique_ptr<BYTE[]> pBytes, DWORD cbBytes);
  // Copies the current record into the loaded copy, allocated on first use.
  void KeepLoadedPrinterSetup();
  // Sets the marker bits of the check against "IDTPassword" once per record;
  // true when it changed the record.
  bool MarkIdTrackingChecked(PRINTER_SETUP* pSetup);

  std::unique_ptr<BYTE[]> m_pPrinterSetupBytes;   // owns m_pPrinterSetup
  PRINTER_SETUP* m_pPrinterSetup = nullptr;        // the record in use; null until read or created
  DWORD m_cbPrinterSetup = 0;                      // bytes held, at least kPrinterSetupSize
  std::unique_ptr<PRINTER_SETUP> m_pLoadedPrinterSetup;  // the record as read or last created

  // The device-font tables, made on the first GetDeviceFonts.
  std::unique_ptr<CDeviceFonts> m_pDeviceFonts;

  // ---- Model data (printer_data_model*.cpp) --------------------------------
  // The model file of the printer (empty when there is none); for the
  // universal driver after the fall-backs of the universal model file.
  std::u16string ChooseModelPath(HANDLE* phOpened);
  std::u16string ChooseUniversalModelPath(const std::u16string& dataFile, HANDLE* phOpened);
  bool ReadCompiledModelFile(const std::u16string& path, HANDLE hOpened);
  void TakeModelDefaults();
  // Forgets the model header and the current records taken from the model
  // data.
  void ForgetModelRecords();
  bool EnsureModelData();
  // The narrow and wide forms of texts in the object's code page.
  std::string ToObjectCodePage(std::u16string_view text) const;
  std::u16string FromObjectCodePage(std::string_view text) const;

  // A record the accessors keep: valid for the model data it was taken from
  // (the image generation) and the pdMain index it was taken for.
  struct KeptRecord {
    const ModelDataRecord* pRecord = nullptr;
    ULONGLONG qwGeneration = 0;
    INT nIndex = -1;
  };
  ModelDataRecord* KeptSectionRecord(KeptRecord* pKept, WORD wSection, INT nIndex);
  // A media-size record of one direction, patched with the printable area
  // of the PDL in use; the copy is the object's own.
  struct KeptMediaSize {
    std::vector<BYTE> record;
    ModelDataRecord* pCustom = nullptr;  // a custom record instead of the copy
    ULONGLONG qwGeneration = 0;
    INT nIndex = -1;
    INT nPdl = -1;
  };
  ModelDataRecord* MediaSizeOf(bool bDestination, INT nIndex, WORD wPaperIdForPdl);
  WORD PdlForMediaTables();

  struct FreeDeleter {
    void operator()(BYTE* p) const;
  };
  struct CommonDataDeleter {
    void operator()(CPrinterCommonData* p) const;
  };

  bool m_bLoadingModel = false;
  bool m_bModelFromCache = false;
  ModelDefaults m_modelDefaults;
  // Memory of earlier model data that record pointers may still refer to.
  std::vector<std::unique_ptr<BYTE, FreeDeleter>> m_retiredModelBlocks;
  KeptRecord m_keptHeader;
  KeptRecord m_keptMediaType;
  KeptRecord m_keptSource;
  KeptRecord m_keptOutputBin;
  KeptRecord m_keptQuality;
  KeptRecord m_keptMemory;
  KeptRecord m_keptRamDisk;
  KeptRecord m_keptSection14;
  KeptMediaSize m_keptDestMedia;
  KeptMediaSize m_keptSourceMedia;
  // Synthesised media-size records of custom paper (printer_data_custom_paper.cpp),
  // [0] source and [1] destination. The storage never moves: a record that is
  // given up is only marked so, and the direction's KeptMediaSize::pCustom
  // is cleared with it.
  static constexpr DWORD kCustomMediaRecordSize = 58;
  struct CustomMediaRecord {
    BYTE record[kCustomMediaRecordSize] = {};
    bool bValid = false;
    INT nIndex = -1;  // the paper index the record stands for
  };
  CustomMediaRecord m_customMedia[2];
  void DropCustomMediaRecord(INT nDirection);
  std::unique_ptr<CPrinterCommonData, CommonDataDeleter> m_pCommonData;

  // ---- Universal driver (printer_data_universal*.cpp) ---------------------
  struct UniversalListEntry;
  bool FindUniversalListEntry(LPCSTR pszModelName, bool bModelLinesOnly, WORD wLanguage, UniversalListEntry* pEntry);
  std::u16string UniversalListPath();
  std::u16string DependentFileName(std::u16string_view ending);
  LPCSTR ProduceUniversalModelFile(LPCSTR pszModelName, bool bClient);
  DWORD HeaderOemId();
  bool ReadDwordValue(LPCSTR pszValueName, DWORD* pdwValue);
  bool WriteDwordValue(LPCSTR pszValueName, DWORD dwValue);
  bool ReadTextValue(LPCSTR pszValueName, std::u16string* pText);
  bool WriteTextValue(LPCSTR pszValueName, std::u16string_view text);

  WCHAR m_szUniversalModelPath[MAX_PATH] = {};
  WCHAR m_szSelectedUniversalModel[MAX_PATH] = {};
  CHAR m_szUniversalModelFile[MAX_PATH] = {};   // GetUniversalModelDataFile
  CHAR m_szMdxNameFromData[MAX_PATH] = {};      // GetMDXNameFromData
  CHAR m_szClientModelFile[MAX_PATH] = {};      // GetUniversalClientModelDataFile
  CHAR m_szModelPrefix[32] = {};                // FindModelInListFile
  CHAR m_szBareModelName[40] = {};              // FindModelInListFileA
  BYTE m_bSelectionState = 0;
  bool m_bStorageMark = false;
  BYTE m_bUniversalFlagA = 0;
  BYTE m_bUniversalFlagB = 0;
  INT m_nUniversalInstalled = -1;  // -1 not read yet
  INT m_nUniversalOff = -1;

  // ---- Installed modules and control sets ----------------------------------
  std::vector<ModuleRecord> m_installedModules;
  std::vector<std::unique_ptr<CApiCtrlSetCollection>> m_controlSets;
  bool m_bForceContinue = false;
  bool m_bDefaultSavePending = false;
  // Set while LoadControlSets runs: the set-up steps it calls may ask for
  // the collections again, which then answers false instead of recursing.
  bool m_bLoadingControlSets = false;
  // Open request scopes (CRequestScope), and whether a load within them ran
  // every installation round without getting a first feature-set record.
  int m_nRequestScopes = 0;
  bool m_bInstallFoundNoRecord = false;
  // What the last DocumentDevModeChanged saw and made (empty: none to reuse).
  struct DocumentDevModeMemo {
    std::vector<BYTE> before;  // the DEVMODE it was given
    std::vector<BYTE> after;   // the DEVMODE it left
    std::vector<BYTE> setup;   // the setup record, unchanged by the call
    const ModelDataRecord* pModel = nullptr;
    DWORD dwState = 0;
  } m_documentDevModeMemo;
  // The cluster client's second try: the module file beside the driver
  // path of the driver information, through the DLL cache.
  HMODULE LoadFromDriverPath(const std::string& file);

  // ---- Cluster (printer_data_queries.cpp) ---------------------------------
  // The cluster functions: from the cluster library, or a test's.
  bool ResolveClusterFunctions();
  ClusterFunctions m_clusterFunctions;
  bool m_bClusterFunctionsForTest = false;

  // ---- DEVMODE merge, conversion and verification ---------------------------
  // Loads the control-set collections for one operation; the destructor
  // releases them when this use loaded them.
  class CControlSetUse {
   public:
    explicit CControlSetUse(CPrinterData* pOwner) : m_pOwner(pOwner) {}
    ~CControlSetUse();
    CControlSetUse(const CControlSetUse&) = delete;
    CControlSetUse& operator=(const CControlSetUse&) = delete;
    bool Load();

   private:
    CPrinterData* m_pOwner;
    bool m_bLoadedHere = false;
  };
  // ProcessDevMode on a checked working copy (dmSize 220) that it may change.
  bool ProcessDevModeOn(DEVMODEW* pWork, DEVMODEW* pOutput, DWORD cbOutput, DWORD dwMode, bool bConvert);
  // Writes the current DEVMODE into pOutput (cbOutput bytes), cut to the
  // sizes of pInput (when given) as the output size demands.
  void CopyCurrentDevModeOut(const DEVMODEW* pInput, DEVMODEW* pOutput, DWORD cbOutput);
  // Saves the default DEVMODE when LoadControlSets asked for it.
  void SaveDefaultIfPending();

  std::unique_ptr<BYTE[]> m_pDevModeBackup;  // BackupDevMode; kept until the object goes
  BYTE m_bCaptureFlag = 0;

  // ---- Ports and the system report (printer_data_ports.cpp, printer_data_system_report.cpp)
  // Whether the printer's port is listed with exactly this description.
  bool PortHasDescription(std::u16string_view description);
  std::unique_ptr<SystemReport> m_pSystemReport;  // the last BuildSystemReport

  // ---- The shared memory DC (printer_data_memory_dc.cpp)
  void ReleaseMemoryDC();
  HDC m_hMemoryDC = nullptr;
  HGDIOBJ m_hMemDCSelected = nullptr;       // selected last
  HGDIOBJ m_hMemDCReplaced = nullptr;       // what that selection replaced
  HGDIOBJ m_hMemDCFirstReplaced = nullptr;  // put back before the DC goes

  // ---- SNMP (printer_data_snmp.cpp, printer_data_qpv_port.cpp)
  // Runs one detection of the table: stores 0 in the value, then 1 when the
  // answers of the objects meet the condition.
  bool RunSnmpDetection(LPSTR pszAddress, LPCSTR pszValueName, int nDetection);
  // The text of "SNMPSetting" (empty when missing).
  std::u16string ReadSnmpSettingText();
  // The SNMP library's full path: the driver folder, or the cluster driver
  // folder's "x64\3" for cluster printers.
  std::u16string SnmpLibraryPath();
  // The printer's port name from printer information level 2 (at most 259
  // characters); false when it cannot be had.
  bool ReadPrinterPortName(std::u16string* pPort);
  std::string m_snmpReadCommunity = "public";
  std::string m_snmpWriteCommunity = "public";
  std::u16string m_snmpReadCommunityW = u"public";
  std::u16string m_snmpWriteCommunityW = u"public";
  zv::snmp::V3Settings m_snmpV3;
  BYTE m_bQPVPortFlag = 0;
  std::string m_savedQPVPortName;
  bool m_bNoRegistryAccess = false;

  // Declared last: runs the constructor steps once every member above is
  // set up, and the destructor steps before any of them goes away.
  bool m_bIdentityReady = InitIdentityGuarded();
  struct CIdentityRelease {
    CPrinterData* pOwner;
    ~CIdentityRelease() { pOwner->ReleaseIdentity(); }
  } m_identityRelease{this};
};

// ---- Encode-before-print key (printer_data_encode_key.cpp) -----------------
// The key lives in its own printer-data value (REG_BINARY, stored form of
// kEncodeKeyStoredSize bytes), never in clear in the setup record, which
// every user of the printer can read.
inline constexpr char kEncodeKeyValueName[] = "ZVEncodeKey";
inline constexpr int kEncodeKeyStoredSize = 33;
inline constexpr int kEncodeKeyMaxChars = 32;
// Reads the key for a job: the value kEncodeKeyValueName, else a non-empty
// clear key field of the setup record (read only; nothing is written).
// pszKey gets the text and its terminator (cbKey of kEncodeKeyMaxChars + 1
// always suffices); the result is its length, 0 when no key is held.
int ReadEncodeKey(CApiPrinterData* pPrinterData, char* pszKey, size_t cbKey);
