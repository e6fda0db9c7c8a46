// The installer of plug-ins made with the plug-in interface (plugin_api.h).
//
// Such a plug-in does not write its module record itself: its
// "RunZVModuleCmd" asks the module manager it is handed for the installer
// (GetUserPlugInInstaller(1)) and passes the command on, together with a
// descriptor of itself and its own module handle. The installer registers
// the plug-in as a "FeatureSet%d" record whose kind is the plug-in's id,
// removes that record and reports how the plug-in is installed.
//
// Plug-ins are built separately and call the installer by position in the
// table of virtual operations: the interface has exactly one entry and no
// virtual destructor (the installer lives inside the module manager and is
// never deleted by a plug-in).
//
// This header also holds the record search that every self-installing
// module needs (the user-interface feature library uses it as well).
#pragma once

#include <cstddef>

#include "framework/module_exports.h"
#include "framework/module_mgr.h"
#include "framework/module_record.h"
#include "platform/types.h"

// What a plug-in tells the installer about itself.
#pragma pack(push, 1)
struct PlugInInstallDescriptor {
  WORD wPrivateDataSubId;  // sub-id of the plug-in's private block (id kBlockIdPlugIn)
  WORD wReserved;          // 0
  DWORD dwPlugInId;        // the plug-in's own id; the kind of its record
};
#pragma pack(pop)
static_assert(sizeof(PlugInInstallDescriptor) == 8);
static_assert(offsetof(PlugInInstallDescriptor, wPrivateDataSubId) == 0);
static_assert(offsetof(PlugInInstallDescriptor, dwPlugInId) == 4);

// Classes written into a plug-in's record.
inline constexpr char kPlugInRecordFeatureSetClass[] = "CApiPlugInFeatureSet";
inline constexpr char kPlugInRecordControlSetClass[] = "CApiPlugInModule";
// A plug-in file whose name begins with these letters (any case) is part of
// the driver package.
inline constexpr char kStandardPlugInPrefix[] = "VQCR";
// The installer's kind for GetUserPlugInInstaller.
inline constexpr DWORD kUserPlugInInstallerKind = 1;
// Status of an install refused because the printer takes no plug-ins, and
// of a record that could not be written or deleted.
inline constexpr DWORD kModuleStatusPlugInsOff = 1;
inline constexpr DWORD kModuleStatusNotWritten = 5;

class CApiUserPlugInInstaller_110 {
 public:
  // Runs a module command for the plug-in in hModule: kModuleCmdInstall,
  // kModuleCmdRemove or kModuleCmdQuery. ppData points at the plug-in's
  // own data argument; for the query *ppData is the ModuleAttributes block.
  // dwFlag is not used.
  /* 0 */ virtual DWORD RunPlugInCommand(DWORD dwCommand, CApiModuleMgr* pMgr, const PlugInInstallDescriptor* pDesc,
                                         HMODULE hModule, DWORD dwFlag, LPVOID* ppData) = 0;

 protected:
  CApiUserPlugInInstaller_110() = default;
  ~CApiUserPlugInInstaller_110() = default;
};

class CUserPlugInInstaller : public CApiUserPlugInInstaller_110 {
 public:
  CUserPlugInInstaller() = default;
  ~CUserPlugInInstaller() = default;
  CUserPlugInInstaller(const CUserPlugInInstaller&) = delete;
  CUserPlugInInstaller& operator=(const CUserPlugInInstaller&) = delete;

  // Status: 0 done; 2 when the library does not export "GetZvpSDKVersion"
  // or reports a level above 124 (any command); 1 when the printer takes no
  // plug-ins, 5 for a file name of 32 bytes or more (with a message box)
  // or a record not written (install); 11 when no record has the plug-in's
  // id, 5 when it could not be deleted (remove); 0xFFFF for a query
  // without a block, or without a manager or descriptor; 10 for any other
  // command.
  DWORD RunPlugInCommand(DWORD dwCommand, CApiModuleMgr* pMgr, const PlugInInstallDescriptor* pDesc,
                         HMODULE hModule, DWORD dwFlag, LPVOID* ppData) override;
};

// FindModuleRecordOfKind (module_entry.h) for the stem "FeatureSet": walks
// "FeatureSet<n>" through the manager from n = dwFirst on, up to the
// first number without a record. Returns the number of the first record of
// kind dwKind (copied to *pRecord when given), or 0 when there is none.
// *pnFree (when given) receives the first free number when no record of
// the kind was found, else 0.
DWORD FindFeatureSetOfKind(CApiModuleMgr& mgr, DWORD dwKind, DWORD dwFirst, ModuleRecord* pRecord, DWORD* pnFree);
