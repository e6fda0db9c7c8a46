// Exports of a module library as the driver calls them, the module command
// protocol and the attribute block of the query command.
#pragma once

#include <cstddef>

#include "platform/types.h"

class CApiModuleMgr;

// Export names.
inline constexpr char kExportGetClass[] = "GetClass";
inline constexpr char kExportRunModuleCmd[] = "RunZVModuleCmd";
inline constexpr char kExportGetPlugInSdkVersion[] = "GetZvpSDKVersion";

// The module interface version the driver passes to "GetClass".
inline constexpr DWORD kModuleInterfaceVersion = 14;

// "GetClass": makes a new object of the named class; the driver passes the
// module interface version as the second argument. Null when the module does
// not know the class.
using PFN_GETCLASS = void* (*)(LPCSTR pszClassName, DWORD dwInterfaceVersion);

// "RunZVModuleCmd": runs a module command (kModuleCmd...) for the module
// manager that calls it; 0 for success, else a kModuleStatus... code or the
// module's own status.
using PFN_RUNZVMODULECMD = DWORD (*)(DWORD dwCommand, CApiModuleMgr* pModuleMgr, DWORD dwFlag, LPVOID pData);

// "GetZvpSDKVersion" of a plug-in library: the plug-in SDK level it was made
// for (plugin_api.h).
using PFN_GETZVPSDKVERSION = DWORD (*)();

// Module commands and their flags.
inline constexpr DWORD kModuleCmdInstall = 601;      // flag 1, no data: write the module's record
inline constexpr DWORD kModuleCmdRemove = 602;       // flag 1, no data: delete the module's record
inline constexpr DWORD kModuleCmdQuery = 604;        // flag 0, ModuleAttributes
inline constexpr DWORD kModuleCmdPrivateSize = 605;  // flag 0, DWORD: size of the private block, header included

// Commands of CModuleRecords::SetModuleEnabled, and the states of
// ModuleAttributes::dwState.
inline constexpr DWORD kModuleEnable = 901;
inline constexpr DWORD kModuleDisable = 902;
inline constexpr DWORD kModuleStateActive = 901;
inline constexpr DWORD kModuleStateInactive = 902;
inline constexpr DWORD kModuleStateNotInstalled = 903;

// Status codes of module commands and of the module manager.
inline constexpr DWORD kModuleStatusOk = 0;
inline constexpr DWORD kModuleStatusNotUsable = 2;       // cannot be loaded or used
inline constexpr DWORD kModuleStatusNoPrinter = 8;       // the printer cannot be opened
inline constexpr DWORD kModuleStatusPdlNotSupported = 9;  // the model does not list the module's PDL
inline constexpr DWORD kModuleStatusUnknownCommand = 10;
inline constexpr DWORD kModuleStatusNoRecord = 11;       // no record names the module
inline constexpr DWORD kModuleStatusFailed = 0xFFFF;     // no module file, no block, or nothing done

// The block of the query command, filled by the module.
#pragma pack(push, 1)
struct ModuleAttributes {
  WCHAR szModulePath[260];      // full path of the module file
  BYTE bStandard;               // 1: a module of the driver package
  BYTE reserved1[7];
  ULONGLONG ullFileVersion;     // version of the module file
  DWORD dwState;                // kModuleState...
  DWORD dwReserved2;
  ULONGLONG ullRecordVersion;   // file version stored in the module's record, 0 when not installed
};
#pragma pack(pop)

static_assert(sizeof(ModuleAttributes) == 552);
static_assert(offsetof(ModuleAttributes, szModulePath) == 0);
static_assert(offsetof(ModuleAttributes, bStandard) == 520);
static_assert(offsetof(ModuleAttributes, reserved1) == 521);
static_assert(offsetof(ModuleAttributes, ullFileVersion) == 528);
static_assert(offsetof(ModuleAttributes, dwState) == 536);
static_assert(offsetof(ModuleAttributes, dwReserved2) == 540);
static_assert(offsetof(ModuleAttributes, ullRecordVersion) == 544);
