// CModuleMgr: the module manager of one printer. It knows the printer's
// driver files and dependent-file list, the model header of the printer's
// model and the printer's data, keeps the module records and loads, installs
// and removes modules through their "RunZVModuleCmd" export.
//
// The signature 'JtMM' and the version 1 are the first data members: a
// module that receives a manager checks them before it calls back into it.
// The record host is therefore a member adapter, never a second base class.
#pragma once

#include <cstddef>

#include "framework/module_exports.h"
#include "framework/module_mgr.h"
#include "framework/module_record.h"
#include "framework/user_plugin_installer.h"
#include "platform/spooler.h"
#include "platform/types.h"

inline constexpr DWORD kModuleMgrSignature = 0x4A744D4Du;  // 'JtMM', stored as the bytes "MMtJ"
inline constexpr DWORD kModuleMgrVersion = 1;
inline constexpr ULONGLONG kModuleVersionFloor = 0x0002000200040025ull;  // 2.2.4.37
inline constexpr size_t kModuleMgrNameChars = 260;
inline constexpr size_t kDependentFileChars = 32;
inline constexpr size_t kDependentFileSlots = 64;

class CModuleMgr : public CApiModuleMgr {
 public:
  explicit CModuleMgr(LPCWSTR pszPrinterName);
  explicit CModuleMgr(LPCSTR pszPrinterName);
  CModuleMgr(LPCWSTR pszPrinterName, HANDLE hPrinter, bool bLimitedAccess);
  CModuleMgr(LPCSTR pszPrinterName, HANDLE hPrinter, bool bLimitedAccess);
  ~CModuleMgr() override;

  // CApiUserPlugInMgr / CApiModuleMgr, in slot order.
  CApiUserPlugInInstaller_110* GetUserPlugInInstaller(DWORD dwKind) override;
  DWORD AddModule(LPCWSTR pszModuleFile, INT nUnused) override;
  DWORD RemoveModule(LPCWSTR pszModuleFile, INT nUnused) override;
  DWORD StubZero(DWORD_PTR dwArg1, DWORD_PTR dwArg2) override;
  ULONGLONG GetFileVersion(LPCWSTR pszFile) override;
  bool IsWin9xPlatform() override;
  bool GetModuleRegistryEntry(LPCSTR pszValueName, ModuleRecord* pRecord) override;
  bool SetModuleRegistryEntry(LPCSTR pszValueName, const ModuleRecord* pRecord) override;
  bool DeleteModuleRegistryEntry(LPCSTR pszStem, DWORD n) override;
  bool StubTrue(DWORD_PTR dwArg1, DWORD_PTR dwArg2, DWORD_PTR dwArg3) override;
  LPCWSTR GetPrinterNameW() override;
  bool SetPrinterRegData(LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData) override;
  bool IsPdlSupported(WORD wPdlId) override;
  bool IsPlugInSupported() override;
  LPSTR StrCopyA(LPSTR pszDest, LPCSTR pszSrc) override;
  LPWSTR StrCopyW(LPWSTR pszDest, LPCWSTR pszSrc) override;
  LPSTR CopyString(LPSTR pszDest, LPCWSTR pszSrc, bool bConvert) override;
  LPWSTR CopyString(LPWSTR pszDest, LPCSTR pszSrc, bool bConvert) override;
  LPCWSTR GetModuleFileTagW() override;
  LPCWSTR GetModNameW(LPCWSTR pszPattern) override;
  LPCSTR GetModNameA(LPCSTR pszPattern) override;
  bool GetDLLNameFromEnvRegistry(LPCWSTR pszPattern, LPWSTR pszDest, DWORD cchDest) override;
  bool GetDLLNameFromEnvRegistry(LPCSTR pszPattern, LPSTR pszDest, DWORD cchDest) override;
  LPCWSTR GetBinFileNameW() override;
  LPCWSTR GetMduFileNameW() override;
  LPCWSTR GetDatFileNameW() override;
  LPCSTR GetBinFileNameA() override;
  LPCSTR GetMduFileNameA() override;
  LPCSTR GetDatFileNameA() override;
  LPCSTR GetXmuFileNameA() override;
  /* 31 */ virtual bool EnvRegReadDependentFiles();
  /* 32 */ virtual bool ExtractFileName(LPCWSTR pszPath, LPWSTR pszDest, DWORD cchDest);

  // Printer access.
  bool OpenZVPrinter(bool bForce);
  bool CloseZVPrinter();
  void SetPrinterHandle(HANDLE hPrinter);
  HANDLE GetPrinterHandle() const { return m_hPrinter; }
  bool GetDriverInfo(DWORD dwLevel, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded);
  bool InitDInfo3Struct();
  DRIVER_INFO_3W* GetDriverInfo3W();
  DRIVER_INFO_2W* GetDriverInfo2W();
  void* FetchDriverInfo(DWORD dwLevel, const char* pszCaller);
  bool GetDriverFolder(LPWSTR pszFolder);  // MAX_PATH units, with a trailing backslash
  bool GetPrinterRegData(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData);
  bool DeletePrinterRegData(LPCSTR pszValueName);

  // Model data.
  bool LoadModelData();
  const BYTE* FindModelRecord(WORD wType, WORD wIndex) const;
  const BYTE* GetModelHeader() const { return m_pModelHeader; }

  // Module loading and the module commands.
  DWORD LoadZVModule(LPCWSTR pszModuleFile, PFN_RUNZVMODULECMD* ppfnCmd, HMODULE* phModule);
  DWORD FreeZVModule(HMODULE hModule);
  bool IsModuleLoadable(LPCWSTR pszModuleFile);
  DWORD GetModuleAttr(LPCWSTR pszModuleFile, ModuleAttributes* pAttr);
  bool GetPrivateDataSize(LPCWSTR pszModuleFile, LPDWORD pcbSize);
  bool EnumAndAddZVModules(LPCWSTR pszName, ModuleAttributes* pAttr);
  bool EnumZVModules(LPCWSTR pszName, ModuleAttributes* pAttr);

  CModuleRecords& Records() { return m_records; }

 private:
  // The record host of m_records, served by the manager.
  class CRecordHost : public CApiModuleRecordHost {
   public:
    explicit CRecordHost(CModuleMgr& mgr) : m_mgr(mgr) {}
    bool GetPrinterRegData(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) override;
    bool SetPrinterRegData(LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData) override;
    bool DeletePrinterRegData(LPCSTR pszValueName) override;
    bool GetDLLNameFromEnvRegistry(LPCSTR pszPattern, LPSTR pszDest, DWORD cchDest) override;
    LPCSTR GetModNameA(LPCSTR pszPattern) override;
    bool GetDriverFolder(LPWSTR pszFolder) override;
    ULONGLONG GetFileVersion(LPCWSTR pszPath) override;

   private:
    CModuleMgr& m_mgr;
  };

  void init(LPCWSTR pszPrinterName, HANDLE hPrinter, bool bLimitedAccess);
  void FreeDInfo2();
  bool ResolveModulePath(LPCWSTR pszModuleFile, LPWSTR pszPath);
  DWORD RunModuleCommand(LPCWSTR pszModuleFile, DWORD dwCommand, DWORD dwFlag, LPVOID pData, LPCSTR pszLoadError);

 public:
  // Read by modules before they call back: keep first.
  DWORD m_dwSignature = 0;
  DWORD m_dwVersion = 0;

 private:
  DRIVER_INFO_2W* m_pDInfo2 = nullptr;       // InitDInfo3Struct, freed after each use
  DRIVER_INFO_3W* m_pDInfo3Cache = nullptr;  // GetDriverInfo3W
  WCHAR m_szPrinterName[kModuleMgrNameChars] = {};
  HANDLE m_hPrinter = nullptr;
  const BYTE* m_pModelHeader = nullptr;
  BYTE* m_pModelData = nullptr;
  DWORD m_cbModelData = 0;
  CUserPlugInInstaller m_userPlugInInstaller;  // GetUserPlugInInstaller(1)
  bool m_bOwnHandle = false;
  bool m_bLimitedAccess = false;
  WCHAR m_szFileTag[32] = {};
  WCHAR m_szModNameW[kModuleMgrNameChars] = {};
  char m_szModNameA[kModuleMgrNameChars] = {};
  WCHAR m_dependentFiles[kDependentFileSlots][kDependentFileChars] = {};
  WCHAR m_szBinFileW[kDependentFileChars] = {};
  char m_szBinFileA[kDependentFileChars] = {};
  WCHAR m_szMduFileW[kDependentFileChars] = {};
  char m_szMduFileA[kDependentFileChars] = {};
  WCHAR m_szXmuFileW[kDependentFileChars] = {};
  char m_szXmuFileA[kDependentFileChars] = {};
  WCHAR m_szDatFileW[kDependentFileChars] = {};
  char m_szDatFileA[kDependentFileChars] = {};
  DRIVER_INFO_2W* m_pDInfo2Cache = nullptr;  // GetDriverInfo2W
  CRecordHost m_host{*this};
  CModuleRecords m_records{m_host};
};

// The signature check a module runs on the manager it receives.
inline bool IsModuleMgrSignatureValid(const CApiModuleMgr* pMgr) {
  if (!pMgr) return false;
  const auto* p = reinterpret_cast<const DWORD*>(reinterpret_cast<const BYTE*>(pMgr) + sizeof(void*));
  return p[0] == kModuleMgrSignature && p[1] == kModuleMgrVersion;
}
