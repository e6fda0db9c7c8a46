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
#include <string>
#include <vector>

#include "framework/cluster_api.h"
#include "framework/modeldata/image.h"
#include "framework/modeldata/lookup.h"
#include "framework/printer_data_api.h"
#include "framework/module_mgr_impl.h"
#include "framework/resource_manager.h"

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
  WORD GetDefaultLangId() override;
  DWORD GetPrivateDataUsedSize(DEVMODEW* pDevMode) override;
  bool CreateMemoryDC() override;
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

  // Makes the current DEVMODE exactly 10392 bytes (dmSize 220, dmDriverExtra
  // 10172), keeping its public part and its private area. False only when
  // memory runs out (the DEVMODE then stays as it was) or there is none.
  bool NormalizeDevModeSize();

  // Deletes from the current DEVMODE every block that belongs to no
  // installed module.
  bool RemoveOrphanPrivateBlocks();

  // Builds the single-byte DEVMODE from the wide one and returns it.
  DEVMODEA* ConvertDevModeWToA();

  DWORD GetState() const { return m_dwState; }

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

  // The index of the first media-size record of a paper id; 0 when none.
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
  // One line of the universal model list with its CR LF; 0 at the end, on a
  // read error, or for a line that does not fit the buffer.
  static DWORD ReadListLine(HANDLE hFile, LPSTR pszBuffer, DWORD cbBuffer);
  // Whether "UniversalMDXFile" is empty or one of the default model files
  // of the model's OEM id (GetUniversalModelFile of the interface).
  bool IsUniversalModelFileValid() { return GetUniversalModelFile(); }
  LPCWSTR GetUniversalModelPath() const { return m_szUniversalModelPath; }
  CApiPrinterData* SetSelectionState(BYTE bState) { return SetUniversalDriverFlag(bState); }
  BYTE GetSelectionState() { return GetUniversalDriverFlag(); }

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

  // ---- Test support -----------------------------------------------------------
  // Stand-ins for DEVMODE loading, model loading and verification, which set
  // these in normal use. The DEVMODE setters take a copy after the entry
  // check of devmode_check.h and return false when it fails.
  bool SetCurrentDevModeWForTest(const void* pDevMode, size_t cbReceived);
  bool SetCurrentDevModeAForTest(const void* pDevMode, size_t cbReceived);
  bool SetModelDataForTest(const void* pImage, DWORD cbImage);
  void SetVerifyingForTest(bool bVerifying);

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
  // backslash); false, with an empty folder, when it cannot be built.
  bool BuildResourceFolder(LPSTR pszFolder, DWORD cchFolder);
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
  BYTE m_bLoadDevModeState = 0;     // left by DEVMODE loading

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
  BYTE m_bUniversalFlagA = 0;
  BYTE m_bUniversalFlagB = 0;
  INT m_nUniversalInstalled = -1;  // -1 not read yet
  INT m_nUniversalOff = -1;

  // ---- Cluster (printer_data_queries.cpp) ---------------------------------
  // The cluster functions: from the cluster library, or a test's.
  bool ResolveClusterFunctions();
  ClusterFunctions m_clusterFunctions;
  bool m_bClusterFunctionsForTest = false;

  // Declared last: runs the constructor steps once every member above is
  // set up, and the destructor steps before any of them goes away.
  bool m_bIdentityReady = InitIdentityGuarded();
  struct CIdentityRelease {
    CPrinterData* pOwner;
    ~CIdentityRelease() { pOwner->ReleaseIdentity(); }
  } m_identityRelease{this};
};
