// What the entry points of every module library do alike: the interface
// version check of "GetClass", the test of the module manager's signature,
// the library's own path, the text fields of its record, the walk of a
// stem's records for the module's kind, and the remove and query commands
// built on that walk.
#pragma once

#include "framework/module_exports.h"
#include "framework/module_record.h"
#include "platform/types.h"

class CApiModuleMgr;

// Whether the interface version a caller passes to "GetClass" is the one
// this build speaks. Otherwise the "Driver version mismatch!" box (no owner,
// error icon) shows both versions divided by 100, and the answer is false.
bool CheckModuleInterfaceVersion(DWORD dwVersion);

// ASCII comparison without regard to letter case; a null string equals
// nothing.
bool EqualsAsciiNoCase(const char* a, const char* b);

// Whether the manager resolves file names: the signature 'JtMM' and a
// version of 1 or more right after its table of operations.
bool ModuleMgrResolvesNames(const CApiModuleMgr* pMgr);

// The library's own file (the module hInstance), MAX_PATH units, read in
// ANSI and widened through the manager on the Windows 9x platform.
void GetOwnModulePath(CApiModuleMgr& mgr, HINSTANCE hInstance, WCHAR* pszPath);

// Copies text (null as empty) into a record's text field, cut to 31
// characters and always terminated.
void CopyRecordField(char (&field)[32], const char* pszText);

// The installed file name the manager resolves for the pattern, or null
// when it resolves none (the debug line " Using old dll!!!" then names the
// pattern).
const char* ResolveRecordFileName(CApiModuleMgr& mgr, const char* pszPattern);

// The module-file and pattern fields of a record: the installed file name
// the manager resolves for the pattern when it resolves names, else the
// pattern itself. False (pattern used) when the manager had no name.
bool SetRecordFileFields(CApiModuleMgr& mgr, ModuleRecord* pRecord, const char* pszPattern);

// Walks stem<n> through the manager from n = dwFirst on, up to the first
// number without a record. Returns the number of the first record of kind
// dwKind (copied to *pRecord when given), or 0 when there is none.
// *pnFree (when given) receives the first free number when no record of the
// kind was found, else 0.
DWORD FindModuleRecordOfKind(CApiModuleMgr& mgr, LPCSTR pszStem, DWORD dwKind, DWORD dwFirst, ModuleRecord* pRecord,
                             DWORD* pnFree);

// The remove command: deletes the first record of the kind (later records
// move down). kModuleStatusNoRecord when there is none; 5 (not written) with
// the debug line "<module>, RunZVModuleCmd(): DeleteModuleRegistryEntry()
// failed!" when the record stays.
DWORD RemoveModuleRecordOfKind(CApiModuleMgr& mgr, LPCSTR pszStem, DWORD dwKind, const char* pszModuleName);

// The query command: the library's path and file version, the standard
// flag bStandard, and the state and version of the first record of the kind
// from stem<dwFirst> on (not installed and 0 without one).
DWORD DescribeModuleOfKind(CApiModuleMgr& mgr, HINSTANCE hInstance, LPCSTR pszStem, DWORD dwKind,
                           ModuleAttributes* pAttr, DWORD dwFirst = 1, BYTE bStandard = 1);

// The record commands of a module whose record has this stem and kind: 601
// through pfnInstall, 602 and 604 as above; kModuleStatusFailed without a
// manager (or, for 604, without a block); any other command
// kModuleStatusUnknownCommand.
using PFN_MODULE_INSTALL = DWORD (*)(CApiModuleMgr* pMgr, INT nUnused);
DWORD RunModuleRecordCommand(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD dwFlag, LPVOID pData,
                             PFN_MODULE_INSTALL pfnInstall, HINSTANCE hInstance, LPCSTR pszStem, DWORD dwKind,
                             const char* pszModuleName);

// What the record of a page-description-language module says of it; the
// module name heads its debug lines.
struct PdlModuleIdentity {
  WORD wPdlId;                     // low byte of the record's flags
  DWORD dwKind;                    // kModuleKind...
  const char* pszFeatureSetClass;
  const char* pszControlSetClass;
  const char* pszFilePattern;
  const char* pszModuleName;
  // Trace lines of InstallModule: the module's path once it is read, the
  // record's module file once the class names are filled in.
  bool bTraceInstall = false;
};

// InstallModule of a PDL module: kModuleStatusFailed without a manager,
// kModuleStatusPlugInsOff when plug-ins are off, kModuleStatusPdlNotSupported
// when the model does not list the PDL. The record (size, kind, flags with
// the PDL id, active and standard, the file version, the class names and
// the file fields) goes under the module's own "PDL%d" number, else the
// first free one. A resolved file name that does not fit the record's 31
// characters is refused rather than cut into the name of another file:
// kModuleStatusNotWritten with the debug line "<module>, InstallModule():
// SetModuleRegistryEntry() failed!", as when the record cannot be stored.
DWORD InstallPdlModule(CApiModuleMgr* pMgr, HINSTANCE hInstance, const PdlModuleIdentity& module);

// RunZVModuleCmd of a PDL module: the query first answers
// kModuleStatusPdlNotSupported for a model without the PDL; then the record
// commands of RunModuleRecordCommand on the "PDL" stem.
DWORD RunPdlModuleCommand(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD dwFlag, LPVOID pData,
                          PFN_MODULE_INSTALL pfnInstall, HINSTANCE hInstance, const PdlModuleIdentity& module);

// What the "FeatureSet" record of a feature module (watermark, poster,
// security) says of it; the module name heads its debug lines.
struct FeatureModuleIdentity {
  DWORD dwKind;                    // kModuleKind...
  WORD wPrivateDataId;             // the module's block id
  DWORD cbPrivateData;             // the block's size, the answer of 605
  const char* pszFeatureSetClass;
  const char* pszControlSetClass;
  const char* pszFilePattern;
  const char* pszModuleName;       // "JtWMark", "JtPoster", "VQPLSWmk"
  // Whether the module is a standard one: the record's standard flag and
  // the standard byte the query answers.
  bool bStandard = true;
};

// InstallModule of a feature module: kModuleStatusFailed without a manager,
// kModuleStatusPlugInsOff when plug-ins are off. The record (size, kind,
// active, standard when the module is, the file version, the class names, the file fields
// and the block id) goes under the module's own "FeatureSet%d" number from 2
// on, else the first free number from 2. The debug line "<module>,
// InstallModule(): SetModuleRegistryEntry() successful!" or "... failed!"
// (kModuleStatusNotWritten) follows the write.
DWORD InstallFeatureModule(CApiModuleMgr* pMgr, HINSTANCE hInstance, const FeatureModuleIdentity& module);

// RunZVModuleCmd of a feature module: 601 through pfnInstall; 602 removes
// the first record of the kind from "FeatureSet1" on; 604 describes the
// module (standard byte 1, or 0 for a module that is not standard) and its
// first record of the kind from "FeatureSet2" on, kModuleStatusFailed without a block; 605 writes the
// block's size when given a place for it and answers 0; any other command
// kModuleStatusUnknownCommand.
DWORD RunFeatureModuleCommand(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD dwFlag, LPVOID pData,
                              PFN_MODULE_INSTALL pfnInstall, HINSTANCE hInstance,
                              const FeatureModuleIdentity& module);
