// CDriverControl: the settings object.
//
// One object serves one printer from its opening to its closing. It holds a
// working copy of the printer's settings (a DEVMODEW with its private blocks,
// the printer-setup record and printer-data values) and the printer's model
// data, and lets other programs and plug-ins read and change every document
// and device setting by a numeric feature id (SetData / GetData). Changes stay
// in the object until SaveSettingsAsDefault.
//
// Threading: the object has no lock. It initialises COM on the thread that
// creates it and undoes that when destroyed, so one thread creates, uses and
// destroys it.
//
// Last-error record: every operation records its own name and a code through
// SetLastError (0 on success; the codes are DriverControlError below). Some
// refusals return false without recording; they leave the record as it was.
//
// Where the members are defined (framework/src/settings/):
//   driver_control.cpp             construction, destruction, last-error record
//   driver_control_open*.cpp       Initialize, SaveSettingsAsDefault, the
//                                  universal model file, CreateDriverControl,
//                                  DestroyDriverControl, DriverControl_GetLastError
//   driver_control_dispatch.cpp    SetData / GetData and DriverControl_Set/GetData
//   settings_storage*.cpp          printer-data values, pending changes, per-user key
//   settings_utils*.cpp            the shared utilities (text, blocks, lists, XML)
//   settings_setup*.cpp            printer-setup record and driver files
//   settings_printer_info*.cpp     printer information and the default DEVMODE
//   settings_locks.cpp             GUI-lock groups and their lock test
//   settings_passwords.cpp         administrator and GUI-lock passwords, unlocking
//   settings_display.cpp           display switches, Quick Print, preview, PDL choice, GDI mode
//   settings_pdl_options.cpp       PDL options, blank pages, output switches, bin reassignment
//   settings_policy.cpp            print-policy manager
//   settings_accounting.cpp        job accounting and its code list
//   settings_login_list.cpp        user-login list, login code, specific login
//   settings_code_dialog.cpp       the printer-interface library's code dialog
//   driver_control_pending.cpp     accessors not built yet
//
// Accessors not built yet: every Set/Get accessor of the feature table below
// has a body in driver_control_pending.cpp that records code 3 under its own
// name, returns false and changes nothing (one accessor per line). Whoever
// builds an accessor deletes its line there and writes the real body in a file
// of its own topic (framework/src/settings/settings_<topic>.cpp). Helpers an
// accessor family needs are declared in the section of that family.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "framework/modeldata/mdx_data.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "framework/resource_manager.h"
#include "platform/devmode.h"
#include "platform/spooler.h"
#include "platform/types.h"

class CApiPrinterData;
class CTabPrint;

// Codes of the last-error record.
enum DriverControlError : DWORD {
  DCERR_OK = 0,
  DCERR_SPOOLER = 1,          // a spooler call failed (printer-data read)
  DCERR_INCOMPLETE = 2,       // a step the operation depends on failed
  DCERR_NO_FEATURE = 3,       // the feature does not exist in this direction
  DCERR_ARGUMENT = 4,         // a required argument is missing or selects nothing
  DCERR_NOT_READY = 5,        // the object lacks what the operation works on
  DCERR_MEMORY = 6,           // memory allocation failed
  DCERR_WRITE = 7,            // a printer-data or registry write or delete failed
  DCERR_RANGE = 8,            // a value is outside its allowed range or set
  DCERR_NO_HEADER = 10,       // the model header is missing
  DCERR_UNSUPPORTED = 11,     // the model does not support the feature
  DCERR_BAD_LIST = 12,        // a list given by the caller is invalid
  DCERR_NOT_APPLICABLE = 13,  // does not apply with the current values of other settings
  DCERR_NO_OPTION = 14,       // the device option, finisher or module is not available
  DCERR_BAD_TEXT = 15,        // a text does not have the required form or length
  DCERR_UNKNOWN_VALUE = 16,   // a stored value is none of the known values
  DCERR_USER_ONLY = 17,       // the caller may not change the printer's shared settings
  DCERR_NO_VALUES = 19,       // the model lists no values for the option
  DCERR_NO_MATCH = 20,        // nothing matches
  DCERR_DRIVER_VERSION = 21,  // the installed driver version does not support the feature
  DCERR_ADMIN_LOCKED = 101,   // administrator settings are locked by the password
  DCERR_NO_RESOURCES = 106,   // the user-interface texts cannot be loaded
  DCERR_RESOURCE_MODULE = 124,  // a resource module of the driver cannot be loaded
  DCERR_NO_SNMP = 125,        // the SNMP settings do not apply to this printer
  DCERR_GUI_LOCKED = 103,     // the setting is locked in the user interface
  DCERR_NOT_FOR_PDL = 135,    // not offered with the printer's PDL or the model's quality table
  DCERR_BIN_NOT_IN_TABLE = 133,  // the current output bin is not in the output-bin table
  DCERR_NO_BIN_RECORD = 134,     // the model data has no record of the current output bin
  DCERR_COLOR_MODE = 136,     // not allowed in the current colour mode
  // Accounting, login lists, PDL choice and output options.
  DCERR_NOT_FOR_MODEL_PDL = 102,  // the PDL is not one of the model's (or does not take the option)
  DCERR_RECORD_SMALL = 105,       // the caller's record is too small
  DCERR_BAD_CODE = 107,           // an invalid management code or description
  DCERR_NO_CODE_LIST = 109,       // no stored code list (or it cannot be read)
  DCERR_NO_CODE_ENTRY = 110,      // no list entry with that code or index
  DCERR_BAD_LOGIN_ID = 111,       // an invalid login user id
  DCERR_BAD_LOGIN_PASSWORD = 112, // an invalid login password
  DCERR_LOGIN_USER_LONG = 113,    // a Windows user name too long for the list
  DCERR_NO_LOGIN_LIST = 114,      // no stored user-login list
  DCERR_NO_LOGIN_ENTRY = 115,     // no user-login entry with that id or index
  DCERR_NO_STORED_VALUE = 122,    // the printer has no such value (informational)
  DCERR_PDL_NO_OPTIONS = 127,     // the PDL has no options
  DCERR_NO_TAB_LIST = 128,        // the index-tab list cannot be had
  DCERR_TABS_NOT_CUSTOM = 129,    // the stored index-tab stock is not custom
  DCERR_TOO_MANY_NAMES = 132,     // too many user names, or room for them too small
};

// A printer-data change queued until the settings are saved. Name and data
// are owned (std::malloc); data is null for a deletion or an empty write.
struct PendingRegEntry {
  LPWSTR pszName;
  DWORD dwType;
  DWORD cbData;
  BYTE* pData;
};

// A list of pending changes in the order queued; owns its entries.
using PendingRegList = std::vector<PendingRegEntry>;

// One successful SetData call as the save replays it: the feature id and a
// copy of the bytes of the caller's record that the dispatch reads (empty for
// ids without a record). Texts in it may be secrets: the bytes are wiped when
// the call is dropped.
struct SetDataCall {
  INT nFeatureId;
  bool bHasRecord;
  std::vector<BYTE> record;
};

// Install-option state of the device check-box and install-option accessors.
struct DriverControlInstallOptions {
  INT anValues[32];
  void* pData;  // owned (std::malloc)
};

// One entry of the print-quality preset table (presets 0 to 2 and the
// custom entry 3) as the settings object builds it from the model data.
struct QualityPreset {
  DWORD dwIndex;
  DWORD dwPdlId;
  DWORD dwResolution;  // dpi
  BYTE bFine;          // fast-1200 (600 dpi fine) flag
  BYTE bQualityFlag;
  BYTE bLevel;         // economy-print level
  WORD wQualityIdx;    // resolution record index (model header words 40 to 46)
};
inline constexpr int kQualityPresetCount = 4;

// Fixed sizes of the object.
inline constexpr DWORD kDeviceCapsSize = 524;
inline constexpr size_t kLastCallNameSize = 256;
inline constexpr DWORD kCustomPaperCodeBase = 541;  // first custom paper code
inline constexpr DWORD kMaxCustomPaperSizes = 20;   // stored custom sizes at most

// A stored custom paper size: "JtCPSCount" of them back to back in "JtCPSData".
#pragma pack(push, 1)
struct CustomPaperSizeEntry {
  CHAR szName[32];  // ANSI, terminated
  DWORD dwWidth;
  DWORD dwLength;
  DWORD dwUnit;  // 2: tenths of a millimetre; readers take 0 as 1/1000 inch, any other unit as 0.1 mm
  DWORD dwFlags;
};
// The caller's record of feature 16: decimal texts in millimetres ("." or ",").
struct CustomPaperSizeRecord {
  CHAR szName[32];
  CHAR szWidth[16];
  CHAR szLength[16];
};
#pragma pack(pop)
static_assert(sizeof(CustomPaperSizeEntry) == 48);
static_assert(offsetof(CustomPaperSizeEntry, dwUnit) == 40);
static_assert(sizeof(CustomPaperSizeRecord) == 64);
static_assert(offsetof(CustomPaperSizeRecord, szLength) == 48);
inline constexpr DWORD kCustomPaperUnitTenthMm = 2;

// The per-user key: "SOFTWARE\Morvade Quel\<registry name of the printer>".
inline constexpr char kUserRegKeyFormat[] = "SOFTWARE\\Morvade Quel\\%s";
inline constexpr char kUserRegSubKeyFormat[] = "SOFTWARE\\Morvade Quel\\%s\\%s";
// The value written to test whether the caller may write printer data.
inline constexpr char kProbeValueName[] = "ZVP_FLAG";

class CDriverControl {
 public:
  CDriverControl();
  ~CDriverControl();
  CDriverControl(const CDriverControl&) = delete;
  CDriverControl& operator=(const CDriverControl&) = delete;

  // ---- Last-error record -----------------------------------------------------
  // Records (name, code) and returns 0; a null name records ("SetLastError", 4)
  // and returns 4.
  DWORD SetLastError(LPCSTR pszCall, DWORD dwCode);
  // The recorded code; with a buffer (256 bytes) also the recorded name.
  DWORD GetLastErrorCode(LPSTR pszCall = nullptr) const;
  LPCSTR GetLastCallName() const { return m_szLastCall; }

  // ---- Lifetime (driver_control.cpp / driver_control_open*.cpp) ---------------
  void FreeBuffers();
  BOOL Initialize(HANDLE hPrinter, DEVMODEW* pDevMode, CApiPrinterData* pPrinterData);
  // Saves the changes as the printer's defaults in one store transaction:
  // the stored DEVMODE and setup record are read again, this object's SetData
  // calls are replayed on them in order, and the result is written with the
  // pending printer-data changes. Saves of different settings by other
  // objects or processes are kept; of one setting the last save wins. A
  // replayed call that the stored settings refuse fails the save with that
  // call's name and code, and nothing is written; so does any failed write
  // (code 7). A save that changes nothing succeeds: the stored values are
  // then already what the caller set.
  BOOL SaveSettingsAsDefault();
  BOOL GetUniversalModelFile(LPWSTR pszBuffer, DWORD cchBuffer);
  BOOL IsUniversalDriverInstalled();
  BOOL IsRemotePrinter();
  BOOL GetDriverPath(LPWSTR pszBuffer, DWORD cchBuffer);
  // Marks the printer handle as opened by the object (closed at destruction).
  void SetOwnsPrinterHandle(bool bOwns) { m_bOwnsPrinter = bOwns; }

  // ---- Dispatch (driver_control_dispatch.cpp) ------------------------------------
  // SetData keeps every successful call in the change log the save replays.
  INT SetData(INT nFeatureId, void* pRecord);
  INT GetData(INT nFeatureId, void* pRecord);
  const std::vector<SetDataCall>& GetChangeLog() const { return m_ChangeLog; }

  // ---- Printer data and per-user storage (settings_storage*.cpp) ---------------
  BOOL GetPrinterRegDW(HANDLE hPrinter, DWORD* pdwValue, LPCSTR pszName);
  BYTE* LoadRegDataMem(HANDLE hPrinter, LPCSTR pszName, DWORD* pdwType, DWORD* pcbData);
  BYTE* LoadRegDataMem2(HANDLE hPrinter, LPCWSTR pszName, DWORD* pdwType, DWORD* pcbData);
  BOOL SaveRegData(HANDLE hPrinter, LPCSTR pszName, DWORD dwType, const BYTE* pData, DWORD cbData);
  BOOL SaveRegData2(HANDLE hPrinter, LPCWSTR pszName, DWORD dwType, const BYTE* pData, DWORD cbData);
  BOOL RemoveRegData(HANDLE hPrinter, LPCSTR pszName);
  BOOL RemoveRegData2(HANDLE hPrinter, LPCWSTR pszName);

  // Pending store: cached reads see queued writes and deletions first. The
  // buffers returned by the loads are std::malloc'd; the caller frees them.
  BYTE* LoadRegDataMemCached(HANDLE hPrinter, LPCSTR pszName, DWORD* pdwType, DWORD* pcbData);
  BYTE* LoadRegDataMemCachedW(HANDLE hPrinter, LPCWSTR pszName, DWORD* pdwType, DWORD* pcbData);
  BOOL QueueRegData(HANDLE hPrinter, LPCSTR pszName, DWORD dwType, const void* pData, DWORD cbData);
  BOOL QueueRegDataW(HANDLE hPrinter, LPCWSTR pszName, DWORD dwType, const void* pData, DWORD cbData);
  BOOL QueueRemoveRegData(HANDLE hPrinter, LPCSTR pszName);
  BOOL QueueRemoveRegDataW(HANDLE hPrinter, LPCWSTR pszName);
  BOOL CommitPendingRegData(HANDLE hPrinter);
  static void ClearPendingList(PendingRegList& list);
  static INT FindPendingEntry(const PendingRegList& list, LPCWSTR pszName);
  const PendingRegList& GetPendingWrites() const { return m_PendingWrites; }
  const PendingRegList& GetPendingDeletes() const { return m_PendingDeletes; }

  // Shared-data test and the per-user key.
  BOOL UseUserRegistry();
  // The printer's name with every backslash turned into a comma (std::string).
  std::string GetRegPrinterName() const;
  LONG GetUserRegValue(LPCSTR pszName, void* pData, DWORD* pcbData, LPCSTR pszSubKey);
  LONG GetUserRegValueW(LPCWSTR pszName, void* pData, DWORD* pcbData, LPCSTR pszSubKey);
  LONG SetUserRegValue(LPCSTR pszName, DWORD dwType, const void* pData, DWORD cbData, LPCSTR pszSubKey);
  LONG SetUserRegValueW(LPCWSTR pszName, DWORD dwType, const void* pData, DWORD cbData, LPCSTR pszSubKey);
  DWORD ReadPrinterValue(HANDLE hPrinter, LPCSTR pszName, DWORD* pdwType, BYTE* pData, DWORD cbData,
                         DWORD* pcbNeeded);
  DWORD WritePrinterValueW(HANDLE hPrinter, LPCWSTR pszName, DWORD dwType, const void* pData, DWORD cbData);

  // ---- Shared utilities that record (settings_utils*.cpp) ----------------------
  LPSTR StringAlloc(LPCSTR pszText);     // std::malloc'd copy; null: ("StringAlloc", 6)
  LPWSTR StringAlloc2(LPCWSTR pszText);  // the same for wide text
  BOOL IsModuleInstalled(LPCWSTR pszPattern);

  // ---- Printer-setup record and driver files (settings_setup*.cpp) -------------
  BOOL LoadPrinterSetup();
  BOOL SavePrinterSetupToRegistry();
  DWORD AdjustPrinterSetupSizeBasedOnDriverVersion();
  // Bytes of the setup record in use.
  DWORD GetSetupSize() const;
  BOOL IsDriverVersion62AndAbove();
  BOOL IsDriverVersion63AndAbove();
  static INT GetConfigFileName(HANDLE hPrinter, LPWSTR pszBuffer, DWORD cchBuffer);
  static ULONGLONG ReadFileVersion(LPCWSTR pszPath);
  BOOL ReadDriverPath();
  // The record size a driver whose configuration file has version v expects
  // (v as (a << 48) | (b << 32) | (c << 16) | d; 0 = unknown).
  static DWORD SetupSizeForFileVersion(ULONGLONG qwVersion);

  // ---- Printer information (settings_printer_info*.cpp) ------------------------
  // Buffers are std::malloc'd; the caller frees them.
  PRINTER_INFO_4W* GetPrinterInfo(HANDLE hPrinter);
  PRINTER_INFO_2W* GetPrinterInfo2(HANDLE hPrinter);
  DEVMODEW* GetPrinterDefaultDevMode();

  // ---- Custom paper sizes, media and output-bin lookups ------------------------
  // (settings_custom_paper.cpp, settings_paper.cpp)
  // Fills a CustomPaperSizeEntry (pEntry) from the caller's 64-byte record of
  // feature 16 (CustomPaperSizeRecord; its name is trimmed in place) and tests
  // the size against the model's custom-size limits.
  BOOL ValidateCPSInputs(void* pRecord, void* pEntry);
  BOOL GetMediaIdxByDMPAPER(WORD wPaper, WORD* pwIndex);
  BOOL canFeedMedia(WORD wPaper);
  OutputBinEntry* FindOutputBin(INT nBinId, INT nBinValue);
  OutputBinEntry* FindOutputBinByCaps(DWORD dwCaps);
  OutputBinEntryEx* FindOutputBinByCaps2();
  BOOL RecalcJobBuffered();
  BOOL ResetInsertsAndCovers();

  // ---- Output bins and finishing (settings_output_bins.cpp, settings_finishing.cpp)
  // The current bin's entry of the output-bin table, enabled or not; null when
  // the bin is not in the table.
  const OutputBinEntry* CurrentBinEntry() const;
  // Moves the job to another bin for a finishing feature; only the bin index
  // and the feature's own capability bit change.
  void MoveToBinFor(DWORD dwBinIndex, DWORD dwCaps);
  // Stapling and punching: the feature's word in pdMain, its on bit and its
  // position bits.
  BOOL SetBinFinishing(LPCSTR pszCall, DWORD dwCaps, WORD* pWord, WORD wOn, WORD wPosition, BOOL bOn,
                       INT nPosition);
  BOOL GetBinFinishing(LPCSTR pszCall, WORD wOn, WORD wPosition, const WORD* pWord, BOOL* pbOn, INT* pnPosition);
  // Folding: moves the job to the fold bin, or records 14.
  BOOL MoveToFoldBin(LPCSTR pszCall);

  // ---- Job-ID values (settings_job.cpp) -------------------------------------------
  // The ID of a job-storage record lives enciphered in "JobId" and "JobJSId":
  // in the printer's data for a local printer whose shared data the caller may
  // change, else in the caller's per-user printer key. Nothing is recorded.
  BOOL StoreJobId(const void* pRecord);
  void LoadJobId(void* pRecord);
  void DeleteJobValue(LPCSTR pszName);
  BOOL WriteJobValue(LPCSTR pszName, const void* pData, DWORD dwType, DWORD cbData);
  void DeleteUserValue(LPCWSTR pszKeyPath, LPCWSTR pszName);
  BOOL IsLocalPrinter();
  bool JobValuesInPrinterData();

  // ---- Install options and device-option rules (settings_install_options.cpp) ------
  BOOL CSD_DefineInstallOption();
  BOOL CSD_SetCheck(INT nIndex, INT nAction);
  void CSD_CheckRequirement(DWORD dwMask, INT nIndex);
  void CSD_DisableConflicts(DWORD dwMask);
  void CSD_ReleaseConflicts(DWORD dwMask, INT nIndex);
  BOOL CheckDeviceOptionConfliction(const void* pRecord, DWORD dwMask);
  BOOL CheckDeviceOptionRequirement(const void* pRecord, DWORD dwMask);
  // The number of options that take part (at most 32) and one option's entry.
  INT InstallOptionCount() const;
  const DeviceOptionEntry& InstallOption(INT nIndex) const;
  bool IsOptionInstalled(INT nIndex) const;
  // Sets or clears the setup's device flag of an option type.
  void SetOptionTypeFlag(DWORD dwType, bool bOn);
  // Stores the installed mask of the states and selects the model's entry code.
  void StoreInstalledFromStates();
  // Selects the model's entry code for the installed options and refreshes
  // which bins and paper sources of the object's tables are enabled.
  void SelectEntryCode(DWORD dwInstalled);

  // ---- PDL choice (settings_display.cpp) ---------------------------------------------
  // The language byte (+193) and the number of its module record (+192)
  // change together: the print path reads the record number.
  void StorePdl(DWORD dwPdl);
  // The number of the active "PDL%d" record of a language; 0 when none.
  BYTE PdlModuleNumberOf(DWORD dwPdl);

  // ---- Job accounting and user-login lists (settings_accounting.cpp,
  // settings_login_list.cpp) --------------------------------------------------------------
  BOOL CheckJobAccountingList(const void* pRecord);
  // The whole stored code list in wide entries (std::malloc'd, the caller
  // frees), or null with *pnCount 0 (109) when absent or empty.
  BYTE* GetJobAccountingListWithUsername(INT* pnCount);
  BOOL CheckUserLoginList(const void* pRecord);
  BOOL isValid_UserLoginList_UserID_exceptLengthA(LPSTR pszUserID);
  // Cuts nCount list entries (UserIDEntry, passwords in clear) in place to
  // the model's limits: without a long-id length 64, 64 and 128 characters
  // (true: short entries), else the long entry's 321, 64 and 128 (false: the
  // list stays long). Without a model header records 10, false, nothing cut.
  BOOL ReconditionUserLoginList(void* pEntries, INT nCount, BOOL bRelease);
  // Shows the printer-interface library's code dialog; 2 when the user
  // cancelled, 1 otherwise, 0 when no dialog could be shown.
  INT ShowManageCodeDialog();
  // The refusals of the code getters (3101, 3110): no model data, printer-data
  // object, printer handle or setup record 5, no record 4, no model header 10.
  // The model header when none applies.
  const ModelDataRecord* CodeGetterHeader(LPCSTR pszCall, const void* pRecord);

  // ---- Custom boxes (settings_custom_boxes.cpp) ----------------------------------
  // The refusals of a change to the printer-wide box list: 5, 4, 17, 101.
  bool MayChangeBoxes(LPCSTR pszCall, const void* pRecord);
  // The stored boxes as whole 414-byte entries (passwords in stored form),
  // as far as the count and the data reach; false when the data cannot be read.
  bool LoadBoxes(DWORD dwCount, std::vector<BYTE>* pBoxes);
  DWORD LoadBoxCount();
  void QueueBoxes(const std::vector<BYTE>& boxes);
  BOOL SetSeparation2();
  BOOL IsSeparationRotateAvailable();
  BOOL IsRotatePossible();

  // ---- Accessors of the feature table ------------------------------------------
  // Records: "void* pRecord" is the caller's whole record; the dispatch unpacks
  // the others. Get accessors of a flag give it through BOOL*; the dispatch
  // writes 0 or 1 into the record.

  // Page, copies and media (1-16)
  BOOL SetPageSize(WORD wPaper, WORD wLength, WORD wWidth);
  BOOL GetPageSize(WORD* pwPaper, WORD* pwLength, WORD* pwWidth);
  BOOL SetPrintSize(INT nPaper);
  BOOL GetPrintSize(void* pRecord);
  BOOL SetCopies(INT nCopies);
  BOOL GetCopies(void* pRecord);
  BOOL SetOrientation(INT nOrientation);
  BOOL GetOrientation(void* pRecord);
  BOOL SetRotated(INT nRotated);
  BOOL GetRotated(void* pRecord);
  BOOL SetInputBin(INT nSource);
  BOOL GetInputBin(void* pRecord);
  BOOL SetMediaType(INT nType);
  BOOL GetMediaType(void* pRecord);
  BOOL SetCoverMode(void* pRecord);
  BOOL GetCoverMode(void* pRecord);
  BOOL SetPageInsert(void* pRecord);
  BOOL GetPageInsert(void* pRecord);
  BOOL SetOhpInsert(void* pRecord);
  BOOL GetOhpInsert(void* pRecord);
  BOOL SetCarbonCopies(void* pRecord);
  BOOL GetCarbonCopies(void* pRecord);
  BOOL SetTabInsert(void* pRecord);
  BOOL GetTabInsert(void* pRecord);
  BOOL SetTabInsertCustomSettings(void* pRecord);
  BOOL GetTabInsertCustomSettings(void* pRecord);
  BOOL SetTabInsertCustomTabs(void* pRecord);
  BOOL GetTabInsertCustomTabs(void* pRecord);
  BOOL SetChapterPageInsert(void* pRecord);
  BOOL GetChapterPageInsert(void* pRecord);
  BOOL AddCustomPaperSize(void* pRecord);
  // The store path of AddCustomPaperSize, through the printer-data object.
  BOOL AddCustomPaperSizeToStore(const CustomPaperSizeEntry& added);

  // Layout (20-26)
  BOOL SetNUP(INT nPages, BOOL bFlag, WORD wValue);
  BOOL GetNUP(INT* pnPages, BOOL* pbFlag, WORD* pwValue);
  BOOL SetScaling(INT nValue);
  BOOL GetScaling(void* pRecord);
  BOOL SetDuplex(INT nValue);
  BOOL GetDuplex(void* pRecord);
  BOOL SetBooklet(INT nValue);
  BOOL GetBooklet(void* pRecord);
  BOOL SetGutter(float fFirst, float fSecond, BOOL bFlag);
  BOOL GetGutter(float* pfFirst, float* pfSecond, BOOL* pbFlag);
  BOOL SetPoster(void* pRecord);
  BOOL GetPoster(void* pRecord);
  BOOL SetFullBleed(INT nValue);
  BOOL GetFullBleed(void* pRecord);

  // Imaging and colour (40-58)
  BOOL SetPrintQuality(void* pRecord);
  BOOL GetPrintQuality(void* pRecord);
  BOOL SetGrayscale(INT nFirst, INT nSecond);
  BOOL GetGrayscale(INT* pnFirst, INT* pnSecond);
  BOOL SetImageFont(INT nValue);
  BOOL GetImageFont(void* pRecord);
  BOOL SetImageOptimization(INT nValue);
  BOOL GetImageOptimization(void* pRecord);
  BOOL SetImageOption(INT nValue);
  BOOL GetImageOption(void* pRecord);
  BOOL SetHalftoneUseDefault(BOOL bFlag);
  BOOL GetHalftoneUseDefault(BOOL* pbFlag);
  BOOL SetScreenSettings(float fFirst, INT nSecond, float fThird, INT nFourth);
  BOOL GetScreenSettings(float* pfFirst, INT* pnSecond, float* pfThird, INT* pnFourth);
  BOOL SetAccurateScreen(BOOL bFlag);
  BOOL GetAccurateScreen(BOOL* pbFlag);
  BOOL SetSameShape(BOOL bFlag);
  BOOL GetSameShape(BOOL* pbFlag);
  BOOL SetThinLine(INT nValue);
  BOOL GetThinLine(void* pRecord);
  BOOL SetColorMode(INT nMode, INT nOptions);
  BOOL GetColorMode(INT* pnMode, INT* pnOptions);
  BOOL SetColorCorrect(INT nCorrection, INT nIntent);
  BOOL GetColorCorrect(INT* pnCorrection, INT* pnIntent);
  BOOL SetColorAdj(INT nValue);
  BOOL GetColorAdj(void* pRecord);
  BOOL SetColorReprod(INT nValue);
  BOOL GetColorReprod(void* pRecord);
  BOOL SetTrapping(INT nValue);
  BOOL GetTrapping(void* pRecord);
  BOOL SetPatternScaling(INT nValue);
  BOOL GetPatternScaling(void* pRecord);
  BOOL SetCIEoption(INT nValue);
  BOOL GetCIEoption(void* pRecord);
  BOOL SetImageCompression(INT nValue);
  BOOL GetImageCompression(void* pRecord);
  BOOL SetPrintTextAsBlack(BOOL bFlag);
  BOOL GetPrintTextAsBlack(void* pRecord);
  // Copies the stored colour-adjustment entry with the id into pdMain
  // (settings_colour.cpp); true also when no entry carries the id.
  BOOL GetAdjRegData(INT nId);

  // Print-quality presets (settings_quality.cpp).
  bool IsQualityModeAvailable(INT nMode);
  BOOL SetPrintQuality3(QualityPreset* pTable);
  BOOL SetPrintQuality4(INT nPreset);
  bool IsQualityUnrestricted(const ModelDataRecord* pQuality);
  void SetQualityPresetEntry(QualityPreset* pTable, INT nEntry, INT nType);
  void SetCustomQualityPreset(QualityPreset* pTable, INT nType);
  void SetPresetResolutionId(QualityPreset* pTable);
  bool IsBlock60000Active();
  bool IsBlock60003Active();

  // Output and finishing (60-70)
  BOOL SetOutputBin(INT nBinId, INT nBinValue);  // ids 60 (id, -1) and 61 (-1, value)
  BOOL GetOutputBin(void* pRecord);
  BOOL GetOutputBinByCategory(void* pRecord);
  BOOL SetMailBox(BOOL bFlag, INT nValue);
  BOOL GetMailBox(BOOL* pbFlag, INT* pnValue);
  BOOL SetFinish(BOOL bFirst, INT nValue, BOOL bSecond);
  BOOL GetFinish(BOOL* pbFirst, INT* pnValue, BOOL* pbSecond);
  BOOL SetStaple(BOOL bFlag, INT nValue);
  BOOL GetStaple(BOOL* pbFlag, INT* pnValue);
  BOOL SetPunch(BOOL bFlag, INT nValue);
  BOOL GetPunch(BOOL* pbFlag, INT* pnValue);
  BOOL SetSeparation(INT nValue);
  BOOL GetSeparation(void* pRecord);
  BOOL SetBiFold(INT nFirst, INT nSecond);
  BOOL GetBiFold(INT* pnFirst, INT* pnSecond);
  BOOL SetTriFold(INT n0, INT n1, INT n2, INT n3);
  BOOL GetTriFold(INT* pn0, INT* pn1, INT* pn2, INT* pn3);
  BOOL GetOutputBinValue(void* pRecord);
  BOOL SetBindingEdge(void* pRecord);
  BOOL GetBindingEdge(void* pRecord);

  // Job (80-131)
  BOOL SetJobStorage(void* pRecord);
  BOOL GetJobStorage(void* pRecord);
  BOOL SetJobnameSetting(INT nValue);
  BOOL GetJobnameSetting(void* pRecord);
  BOOL SetJobnameAppnameCheck(BOOL bFlag);
  BOOL GetJobnameAppnameCheck(BOOL* pbFlag);
  BOOL SetJobnameCustomString(void* pRecord);
  BOOL GetJobnameCustomString(void* pRecord);
  BOOL SetJobnameOverwrite(INT nValue);
  BOOL GetJobnameOverwrite(void* pRecord);
  BOOL SetProEpiEnable(INT nValue);
  BOOL GetProEpiEnable(void* pRecord);
  BOOL SetWMarkSelection(void* pRecord);
  BOOL GetWMarkSelection(void* pRecord);
  BOOL SetSWMarkSelection(void* pRecord);
  BOOL GetSWMarkSelection(void* pRecord);
  BOOL SetEMFSpooling(BOOL bFlag);
  BOOL GetEMFSpooling(BOOL* pbFlag);
  BOOL SetStatusMonitor(BOOL bFlag);
  BOOL GetStatusMonitor(BOOL* pbFlag);

  // Model tables, read only (1000-1014). The count operations return the count.
  BOOL GetDeviceCaps(void* pRecord);
  INT GetMediaTableCount();
  BOOL GetMediaTable(void* pRecord);
  INT GetOutputBinCount();
  BOOL GetOutputBinTable(void* pRecord);
  INT GetPdlID();       // negative: none
  INT GetRasterMode();  // 0 or 1
  INT GetMDBaseSize();
  BOOL GetMDBase(void* pRecord);
  BOOL GetLocalizedString(void* pRecord);
  BOOL GetOutputBinTableExt(void* pRecord);
  BOOL GetMediaTableExt(void* pRecord);
  BOOL GetPdlList(void* pRecord);
  INT GetInputBinCount();
  BOOL GetInputBinTable(void* pRecord);
  BOOL GetLanguageList(void* pRecord);
  // The driver's resource modules and their English tables; a language's
  // table (0xFFFF: the user-interface language, 0xFFFE: the setup record's
  // own choice when one is made). settings_model_tables.cpp.
  BOOL LoadResourceDlls();
  BOOL LoadLangIDResource(WORD wLanguage);

  // Device options (3000-3016)
  BOOL SetMemory(INT nValue);
  BOOL GetMemory(void* pRecord);
  BOOL SetRam(INT nValue);
  BOOL GetRam(void* pRecord);
  BOOL SetDeviceCount();
  BOOL GetDeviceCount(void* pRecord);
  BOOL SetDeviceInfo();
  BOOL GetDeviceInfo(void* pRecord);
  BOOL SetDeviceInfoTable();
  BOOL GetDeviceInfoTable(void* pRecord);
  BOOL SetDeviceEnableList(INT nValue);
  BOOL GetDeviceEnableList(void* pRecord);
  BOOL SetCustomBoxList(void* pRecord);
  BOOL GetCustomBoxList(void* pRecord);
  BOOL SetCustomBoxItemAdd(void* pRecord);
  BOOL GetCustomBoxItemAdd(void* pRecord);
  BOOL SetCustomBoxItemDel(void* pRecord);
  BOOL GetCustomBoxItemDel();
  BOOL SetDeviceCheckboxID(INT n0, INT n1, INT n2);
  BOOL GetDeviceCheckboxID(INT n0, INT n1, DWORD* pdwAnswer);
  BOOL GetDeviceIDUIStatus(INT n0, INT n1, DWORD* pdwAnswer);
  BOOL SetDeviceCheckboxToggle(INT n0, INT n1);
  BOOL SetDeviceCheckboxToggleByIndex(INT nIndex);
  BOOL GetDeviceListUIState(void* pRecord);
  BOOL GetMemoryList(void* pRecord);
  BOOL GetRamList(void* pRecord);
  BOOL GetMinMemoryForEnablingRam(void* pRecord);

  // GUI lock test: true when every group of the mask (bits 0x02 to 0x80) is
  // locked and at least one was asked for; false while the GUI lock has been
  // lifted. Without setup record: ("IsSettingGUILocked", 5), false.
  bool IsSettingGUILocked(DWORD dwGroupMask);
  // Administrator lock test (settings_passwords.cpp): true while an administrator
  // password is set (a queued one counts) and it has not been given through
  // TempUnlockAdminSettings. Without printer handle:
  // ("IsAdminSettingsLocked", 5), false.
  bool IsAdminSettingsLocked();

  // Administration, login, accounting and locks (3100-3139)
  BOOL SetUserLogin(INT nMode, void* pRest);  // ids 3100 and 3111
  BOOL GetUserLogin(INT* pnMode, void* pRest);
  // Login validators against the model's limits (settings_login.cpp). They
  // record only their refusals for a missing text (4), object part (5) or
  // model header (10); a plain pass or fail records nothing.
  BOOL isValid_UserLoginList_UserID(LPCWSTR pszUserID);
  BOOL isValid_UserLoginList_Password(LPCWSTR pszPassword);
  BOOL isValid_UserLoginList_UserID2(LPCSTR pszUserID);
  BOOL isValid_UserLoginList_Password2(LPCSTR pszPassword);
  // Cuts a text the input limit refuses at the model's long-id length (in
  // place) and checks it again.
  BOOL isValid_UserLoginList_UserID_exceptLength(LPWSTR pszUserID);
  BOOL SetJobAccountingCode();
  BOOL GetJobAccountingCode(void* pRecord);
  BOOL SetQuickPrintTab(INT nMask);
  BOOL GetQuickPrintTab(void* pRecord);
  BOOL SetColorPageCount(BOOL bFlag);
  BOOL GetColorPageCount(BOOL* pbFlag);
  BOOL SetMonoUILockdown(BOOL bFlag);
  BOOL GetMonoUILockdown(BOOL* pbFlag);
  BOOL SetAdminPassword(void* pRecord);
  BOOL CheckAdminPassword(void* pRecord);
  BOOL SetSNMPSettings(void* pRecord);
  BOOL GetSNMPSettings(void* pRecord);
  // Whether the SNMP settings apply to this printer (the model's SNMP bit,
  // the outside SNMP settings component, the universal-driver values).
  bool CheckSNMPSupport();
  BOOL SetLockSecuritySettings(INT nMask);
  BOOL GetLockSecuritySettings(void* pRecord);
  BOOL SetPrintPreview(BOOL bFlag);
  BOOL GetPrintPreview(BOOL* pbFlag);
  BOOL SetJobAccounting(INT nMode, void* pRest);
  BOOL GetJobAccounting(INT* pnMode, void* pRest);
  BOOL SetUserLoginCode();
  BOOL GetUserLoginCode(void* pRecord);
  BOOL SetAssociateProfile(BOOL bFlag);
  BOOL GetAssociateProfile(BOOL* pbFlag);
  BOOL SetSendAppName(BOOL bFlag);
  BOOL GetSendAppName(BOOL* pbFlag);
  BOOL SetGuiLockPassword(void* pRecord);
  BOOL CheckGuiLockPassword(void* pRecord);
  BOOL SetJobAccountingList(void* pRecord);
  BOOL GetJobAccountingList(void* pRecord);
  BOOL SetUserLoginList(void* pRecord);
  BOOL GetUserLoginList(void* pRecord);
  BOOL SetJobAccountingItemAdd(void* pRecord);
  BOOL GetJobAccountingItemAdd(void* pRecord);
  BOOL SetUserLoginItemAdd(void* pRecord);
  BOOL GetUserLoginItemAdd(void* pRecord);
  BOOL SetJobAccountingItemDel(void* pRecord);
  BOOL GetJobAccountingItemDel();
  BOOL SetUserLoginItemDel(void* pRecord);
  BOOL GetUserLoginItemDel();
  BOOL SetLockSecuritySettings_BlackNWhite(BOOL bFlag);
  BOOL GetLockSecuritySettings_BlackNWhite(BOOL* pbFlag);
  BOOL SetLockSecuritySettings_LeanPrint(BOOL bFlag);
  BOOL GetLockSecuritySettings_LeanPrint(BOOL* pbFlag);
  BOOL SetLockSecuritySettings_Duplex(BOOL bFlag);
  BOOL GetLockSecuritySettings_Duplex(BOOL* pbFlag);
  BOOL SetLockSecuritySettings_NUP(BOOL bFlag);
  BOOL GetLockSecuritySettings_NUP(BOOL* pbFlag);
  BOOL SetLockSecuritySettings_AssociateProfile(BOOL bFlag);
  BOOL GetLockSecuritySettings_AssociateProfile(BOOL* pbFlag);
  BOOL SetLockSecuritySettings_JobTab(BOOL bFlag);
  BOOL GetLockSecuritySettings_JobTab(BOOL* pbFlag);
  BOOL SetLockSecuritySettings_Security(BOOL bFlag);
  BOOL GetLockSecuritySettings_Security(BOOL* pbFlag);
  BOOL SetUserLoginSpecificUsername(void* pRecord);
  BOOL GetUserLoginSpecificUsername(void* pRecord);
  BOOL SetUserLoginSpecificPassword(void* pRecord);
  BOOL GetUserLoginSpecificPassword(void* pRecord);
  BOOL SetJobAccountingSpecificAccountID(void* pRecord);
  BOOL GetJobAccountingSpecificAccountID(void* pRecord);
  BOOL TempUnlockAdminSettings(void* pRecord);
  BOOL TempUnlockGUILock(void* pRecord);
  BOOL SetHideFactoryDefaultProfile(BOOL bFlag);
  BOOL GetHideFactoryDefaultProfile(BOOL* pbFlag);
  BOOL SetJobEmailNotificationMode(INT nMode);
  BOOL GetJobEmailNotificationMode(void* pRecord);
  BOOL SetJobEmailNotificationEmailAddress(void* pRecord);
  BOOL GetJobEmailNotificationEmailAddress(void* pRecord);
  BOOL SetFrontPanelMessage(INT nValue);
  BOOL GetFrontPanelMessage(void* pRecord);
  BOOL SetJobAccountingUserNameList(void* pRecord);
  BOOL GetJobAccountingUserNameList(void* pRecord);
  BOOL SetJobAccountingUserNameAppend(void* pRecord);
  BOOL SetHideLowerPane(BOOL bFlag);
  BOOL GetHideLowerPane(BOOL* pbFlag);

  // User identity (3200-3203)
  BOOL SetUsername(void* pRecord);
  BOOL GetUsername(void* pRecord);
  BOOL SetDepartment(void* pRecord);
  BOOL GetDepartment(void* pRecord);
  BOOL SetUnits(INT nValue);
  BOOL GetUnits(void* pRecord);
  BOOL SetLanguage(INT nLanguage);
  BOOL GetLanguage(void* pRecord);

  // Page-description language (3300-3304)
  BOOL SetPdl(INT nValue);
  BOOL GetPdl(void* pRecord);
  BOOL SetGDIMode(BOOL bFlag);
  BOOL GetGDIMode(BOOL* pbFlag);
  BOOL SetPdlOptions(void* pRecord);
  BOOL GetPdlOptions(void* pRecord);
  BOOL SetPdlOption_PCLXL_PrintAreaJ(BOOL bFlag);
  BOOL GetPdlOption_PCLXL_PrintAreaJ(BOOL* pbFlag);
  BOOL SetPdlOption_SkipBlankPage(INT nValue, DWORD* pSlot1, DWORD* pSlot2, DWORD* pSlot3);
  BOOL GetPdlOption_SkipBlankPage(void* pRecord);

  // Output handling (3400-3404)
  BOOL SetDisableFaceUpReverse(BOOL bFlag);
  BOOL GetDisableFaceUpReverse(BOOL* pbFlag);
  BOOL SetIgnoreAppCollate(BOOL bFlag);
  BOOL GetIgnoreAppCollate(BOOL* pbFlag);
  BOOL SetCombineSourceMedia(BOOL bFlag);
  BOOL GetCombineSourceMedia(BOOL* pbFlag);
  BOOL SetResetCompatibility();
  BOOL GetResetCompatibility();
  BOOL SetBinReassignList(void* pRecord);
  BOOL GetBinReassignList(void* pRecord);
  // True when no two entries of the list carry the same bin id.
  BOOL CheckBinReassignList(const void* pRecord);

  // Print-policy manager and auto-configuration (10002-10020)
  BOOL SetVqPolicyManagerInstall(BOOL bFlag);
  BOOL GetVqPolicyManagerInstall(BOOL* pbFlag);
  BOOL SetVqPolicyManager(BOOL bFlag);
  BOOL GetVqPolicyManager(BOOL* pbFlag);
  BOOL SetVqPolicyManagerUsername(void* pRecord);
  BOOL GetVqPolicyManagerUsername(void* pRecord);
  BOOL SetVqPolicyManagerPassword(void* pRecord);
  BOOL GetVqPolicyManagerPassword(void* pRecord);
  BOOL SetVqPolicyManagerServer(void* pRecord);
  BOOL GetVqPolicyManagerServer(void* pRecord);
  BOOL SetVqPolicyManagerPort(void* pRecord);
  BOOL GetVqPolicyManagerPort(void* pRecord);
  BOOL SetVqPolicyManagerAuthentication(INT nValue);
  BOOL GetVqPolicyManagerAuthentication(void* pRecord);
  BOOL SetVqPolicyManagerNotification(INT nValue);
  BOOL GetVqPolicyManagerNotification(void* pRecord);
  BOOL SetVqPolicyManagerDisplayUserAcctInfo(BOOL bFlag);
  BOOL GetVqPolicyManagerDisplayUserAcctInfo(BOOL* pbFlag);
  BOOL SetSilentAutoConfig(BOOL bFlag);
  BOOL GetSilentAutoConfig(BOOL* pbFlag);
  // Every character a decimal digit (with bSignAllowed, the first may be a
  // sign); an empty text is numeric, a null one is not.
  static BOOL IsNumericText(LPCWSTR pszText, bool bSignAllowed);

  // ---- Read access for the framework and tests ----------------------------------
  HANDLE GetPrinterHandle() const { return m_hPrinter; }
  DEVMODEW* GetWorkingDevMode() const { return m_pDevMode; }
  PDMAIN* GetMainBlock() const { return m_pMainBlock; }
  PRINTER_SETUP* GetSetup() const { return m_pSetup; }
  CMDXData* GetModelData() const { return m_pModelData; }

 private:
  // Tests reach the members through the one DriverControlTestAccess of
  // framework/tests/settings_test_support.h (add to it; don't define another).
  friend struct DriverControlTestAccess;
  friend class SaveReplay;

  // The SetData switch; *pcbRecord gets the bytes of the record it reads: 0
  // for ids without a record, -1 when not known (such a call cannot be
  // replayed, and the save then writes the working copies whole), -2 for an
  // accessor that stores its change itself (nothing to replay).
  INT DispatchSetData(INT nFeatureId, void* pRecord, INT* pcbRecord);
  void ClearChangeLog();
  // The save's steps inside the store transaction; the code of a failure.
  DWORD SaveInTransaction();
  DWORD WriteSettings(DEVMODEW* pDevMode);
  // The custom quality (quality mode 3) of SetPrintQuality.
  BOOL SetCustomQuality(INT nResolution, BOOL bSmoothing, INT nLevel);
  // The poster block of the working DEVMODE when it is whole, else null.
  PosterBlock* FindPosterBlock();
  // The poster block's tiling; a DEVMODE without the block has none (1 x 1).
  DWORD PosterTilingOrNone();
  // The index-tab list with pdMain's settings: through the printer-data
  // object when there is one, else from block 60004 of the working DEVMODE.
  // Null when it cannot be made.
  CTabPrint* MakeTabList();
  // Stores the list's marked entries as block 60004 the same way; false
  // when the working DEVMODE has no room for it (the old block then stays).
  bool StoreTabList(CTabPrint* pTabs);
  bool IsBookletOn() const;

  // Members in the order of the object's record.
  HANDLE m_hPrinter = nullptr;
  LPSTR m_szPrinterName = nullptr;  // owned (std::malloc), as all texts below
  LPWSTR m_wszPrinterName = nullptr;
  LPSTR m_szDeviceDriver = nullptr;   // "winspool"
  LPWSTR m_wszDeviceDriver = nullptr;
  DRIVER_INFO_2W* m_pDriverInfo = nullptr;  // owned (std::malloc)
  CMDXData* m_pModelData = nullptr;         // owned (new)
  DeviceCapsRecord* m_pDeviceCaps = nullptr;  // owned (new)
  DEVMODEW* m_pDevMode = nullptr;             // working DEVMODE
  DEVMODEW* m_pInitialDevMode = nullptr;      // the DEVMODE the object was created on
  DEVMODEW* m_pDefaultDevMode = nullptr;      // owned (std::malloc) copy of the printer default
  DWORD m_dwDevModeSize = 0;                  // dmSize + dmDriverExtra
  PDMAIN* m_pMainBlock = nullptr;             // into the working DEVMODE
  PrivateBlockHeader* m_pProEpiBlock = nullptr;  // block 10000 or null
  INT m_nCustomPaperCount = 0;
  INT m_nOutputBinCount = 0;
  OutputBinEntry* m_pOutputBins = nullptr;       // owned (std::malloc)
  OutputBinEntryEx* m_pOutputBinsExt = nullptr;  // owned (std::malloc)
  INT m_nInputBinCount = 0;
  PaperSourceEntry* m_pInputBins = nullptr;  // owned (std::malloc)
  bool m_bAdminUnlocked = false;
  bool m_bGuiLockUnlocked = false;
  CApiPrinterData* m_pPrinterData = nullptr;  // not owned
  CHAR m_szLastCall[kLastCallNameSize] = {};
  DWORD m_dwLastError = 0;
  PRINTER_SETUP* m_pOwnSetup = nullptr;  // owned (std::malloc); at least 6936 bytes when padded
  PRINTER_SETUP* m_pSetup = nullptr;     // the record in use
  DWORD m_cbOwnSetup = 0;                // bytes of m_pOwnSetup
  CResourceManager m_ResourceManager;
  HMODULE m_hResModules[2] = {};
  INT m_hrCoInit = 1;  // 1 not initialised, 0 to be undone, negative: failed
  DriverControlInstallOptions m_InstallOptions = {};
  PendingRegList m_PendingWrites;
  PendingRegList m_PendingDeletes;
  std::vector<SetDataCall> m_ChangeLog;  // successful SetData calls since the last save
  bool m_bChangeLogComplete = true;      // every logged call can be replayed
  bool m_bReplaying = false;             // the save is replaying the log
  bool m_bUniversalRead = false;
  bool m_bUniversalInstalled = false;
  WCHAR m_wszDriverPath[MAX_PATH] = {};
  bool m_bX64 = false;
  ULONGLONG m_qwDriverFileVersion = 0;
  bool m_bOwnsPrinter = false;  // the object opened m_hPrinter itself
};

// ---- Shared utilities (settings_utils*.cpp) --------------------------------------
// Text conversion with the system ANSI code page; the result is always
// terminated within the capacity, and empty when the conversion fails.
void CopyString(LPWSTR pszDest, INT cchDest, LPCSTR pszSource);
void CopyString(LPSTR pszDest, INT cchDest, LPCWSTR pszSource);
// Newly allocated conversions (std::malloc; the caller frees), null on failure.
LPSTR ToAnsiString(LPCWSTR pszText);
LPWSTR ToWideString(LPCSTR pszText);
// Bounded copies: the destination, or null with an empty destination when the
// text does not fit.
LPWSTR SafeCopyW(LPWSTR pszDest, size_t cchDest, LPCWSTR pszSource);
LPSTR SafeCopyA(LPSTR pszDest, size_t cchDest, LPCSTR pszSource);
LPWSTR SafeCatW(LPWSTR pszDest, size_t cchDest, LPCWSTR pszSource);
// The name in PRINTER_INFO_5 as a new text (std::malloc), or null.
LPSTR GetPrinterNameFromHandle(HANDLE hPrinter);
LPWSTR GetPrinterNameFromHandleW(HANDLE hPrinter);

// Private blocks of a DEVMODE: the first block with the id and sub-id, or null.
PrivateBlockHeader* FindDevModeBlock(DEVMODEW* pDevMode, WORD wId, WORD wSubId);
PDMAIN* FindMainBlock(DEVMODEW* pDevMode);

// Page lists of ten page numbers.
bool IsValidInsertPageList(const WORD* pwPages);
bool IsValidChapterPageList(const WORD* pwPages);

// Layout and system tests.
bool IsRotatedNupCount(INT nPages);
bool IsRotationCapable(const BYTE* pModelHeader);
bool IsWinVistaOrLater();
bool IsWin7OrLater();
BOOL GetUserTempPath(LPWSTR pszBuffer, DWORD cchBuffer);

// List entry layouts.
inline constexpr size_t kApiListEntrySize = 96;         // wide id [9] @0, wide second [33] @18
inline constexpr size_t kManageList2WEntrySize = 25696;  // wide id [9] @0, wide second [33] @18
inline constexpr size_t kManageList2AEntrySize = 56;     // ANSI id [9] @0, ANSI second [33] @9
inline constexpr size_t kUserLoginEntrySize = 528;       // ANSI user text [322] @0
inline constexpr size_t kCustomBoxEntrySize = 414;       // ANSI box number [5] @388
inline constexpr size_t kListIdChars = 9;
inline constexpr size_t kListSecondChars = 33;

// Job-accounting list converters: a new zeroed array (std::malloc; the caller
// frees) of nCount entries, or null for a count of 0, a null source or lack of
// memory. A text that does not fit its field leaves the field empty.
BYTE* ApiListToManageList2W(INT nCount, const BYTE* pSource);
BYTE* ManageList2AToManageList2W(INT nCount, const BYTE* pSource);
BYTE* ManageList2WToApiList(INT nCount, const BYTE* pSource);
BYTE* ManageList2WToManageList2A(INT nCount, const BYTE* pSource);
BYTE* ApiListToManageList2A(INT nCount, const BYTE* pSource);
BYTE* ManageList2AToApiList(INT nCount, const BYTE* pSource);

// List finders: the first matching entry with *pnIndex set to it, or null with
// *pnIndex set to the count (null arguments or a count of 0 give null).
BYTE* FindApiListEntry(BYTE* pEntries, INT nCount, LPCWSTR pszKey, INT* pnIndex);
BYTE* FindManageList2WEntry(BYTE* pEntries, INT nCount, LPCWSTR pszKey, INT* pnIndex);
BYTE* FindUserLoginEntry(BYTE* pEntries, INT nCount, const BYTE* pKey, INT* pnIndex);
BYTE* FindCustomBoxEntry(BYTE* pEntries, INT nCount, const BYTE* pKeyEntry, INT* pnIndex);

// Removes leading and trailing white space of a terminated text in place and
// returns the start of what remains.
LPSTR TrimString(LPSTR pszText);

// Resource string id of a language's display name, 0 when it has none.
UINT GetLanguageStringId(WORD wLanguage);

// XML elements "<tag>text</tag>" in wide text.
void WriteXmlElement(LPWSTR pszBuffer, size_t cchBuffer, LPCWSTR pszTag, LPCWSTR pszText);
void AppendXmlElement(LPWSTR pszBuffer, size_t cchBuffer, LPCWSTR pszTag, LPCWSTR pszText);
bool ReadXmlElement(LPCWSTR pszSource, size_t cchSource, LPCWSTR pszTag, LPWSTR pszDest, size_t cchDest);
