// The module manager: finds, loads and installs the modules of one printer.
//
// A module receives the manager with every module command (module_exports.h)
// and calls back into it, by position in the table of virtual operations,
// to resolve its own file name and to write its record. Modules are built
// separately, so the order below is a contract: never insert, remove,
// reorder or overload an entry.
//
// Slot convention (Itanium C++ ABI): the virtual destructor takes two
// entries of the table (complete-object and deleting destructor), so every
// operation after it sits one entry further on. The number before each
// declaration is the operation's position in the interface.
#pragma once

#include "framework/module_record.h"
#include "platform/types.h"

class CApiUserPlugInInstaller_110;
class CModuleMgr;

class CApiUserPlugInMgr {
 public:
  CApiUserPlugInMgr() = default;
  CApiUserPlugInMgr(const CApiUserPlugInMgr&) = delete;
  CApiUserPlugInMgr& operator=(const CApiUserPlugInMgr&) = delete;

  // For kind 1 the installer of plug-ins, else null.
  /*  0 */ virtual CApiUserPlugInInstaller_110* GetUserPlugInInstaller(DWORD dwKind) = 0;
  /*  1 */ virtual ~CApiUserPlugInMgr() = default;
};

class CApiModuleMgr : public CApiUserPlugInMgr {
 public:
  // Module commands with the module file (wide); the integer is not used.
  /*  2 */ virtual DWORD AddModule(LPCWSTR pszModuleFile, INT nUnused) = 0;
  /*  3 */ virtual DWORD RemoveModule(LPCWSTR pszModuleFile, INT nUnused) = 0;
  // Always 0.
  /*  4 */ virtual DWORD StubZero(DWORD_PTR dwArg1, DWORD_PTR dwArg2) = 0;
  // The file version (high 32 bits the most significant pair), 0 on failure.
  /*  5 */ virtual ULONGLONG GetFileVersion(LPCWSTR pszFile) = 0;
  // Always false.
  /*  6 */ virtual bool IsWin9xPlatform() = 0;
  // Module records (module_record.h).
  /*  7 */ virtual bool GetModuleRegistryEntry(LPCSTR pszValueName, ModuleRecord* pRecord) = 0;
  /*  8 */ virtual bool SetModuleRegistryEntry(LPCSTR pszValueName, const ModuleRecord* pRecord) = 0;
  /*  9 */ virtual bool DeleteModuleRegistryEntry(LPCSTR pszStem, DWORD n) = 0;
  // Always true.
  /* 10 */ virtual bool StubTrue(DWORD_PTR dwArg1, DWORD_PTR dwArg2, DWORD_PTR dwArg3) = 0;
  /* 11 */ virtual LPCWSTR GetPrinterNameW() = 0;
  /* 12 */ virtual bool SetPrinterRegData(LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData) = 0;
  /* 13 */ virtual bool IsPdlSupported(WORD wPdlId) = 0;
  /* 14 */ virtual bool IsPlugInSupported() = 0;
  /* 15 */ virtual LPSTR StrCopyA(LPSTR pszDest, LPCSTR pszSrc) = 0;
  /* 16 */ virtual LPWSTR StrCopyW(LPWSTR pszDest, LPCWSTR pszSrc) = 0;
  // With bConvert the ANSI code page converts; else unit by unit.
  /* 17 */ virtual LPSTR CopyString(LPSTR pszDest, LPCWSTR pszSrc, bool bConvert) = 0;
  /* 18 */ virtual LPWSTR CopyString(LPWSTR pszDest, LPCSTR pszSrc, bool bConvert) = 0;
  /* 19 */ virtual LPCWSTR GetModuleFileTagW() = 0;
  // The installed file of a pattern, in a buffer of the manager that the
  // next call overwrites.
  /* 20 */ virtual LPCWSTR GetModNameW(LPCWSTR pszPattern) = 0;
  /* 21 */ virtual LPCSTR GetModNameA(LPCSTR pszPattern) = 0;
  /* 22 */ virtual bool GetDLLNameFromEnvRegistry(LPCWSTR pszPattern, LPWSTR pszDest, DWORD cchDest) = 0;
  /* 23 */ virtual bool GetDLLNameFromEnvRegistry(LPCSTR pszPattern, LPSTR pszDest, DWORD cchDest) = 0;
  // The driver's dependent files by their endings (empty when it has none).
  /* 24 */ virtual LPCWSTR GetBinFileNameW() = 0;
  /* 25 */ virtual LPCWSTR GetMduFileNameW() = 0;
  /* 26 */ virtual LPCWSTR GetDatFileNameW() = 0;
  /* 27 */ virtual LPCSTR GetBinFileNameA() = 0;
  /* 28 */ virtual LPCSTR GetMduFileNameA() = 0;
  /* 29 */ virtual LPCSTR GetDatFileNameA() = 0;
  /* 30 */ virtual LPCSTR GetXmuFileNameA() = 0;
  // CModuleMgr appends EnvRegReadDependentFiles (31) and ExtractFileName (32).
};
