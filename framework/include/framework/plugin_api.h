// The plug-in interface: the contract between the driver and plug-in
// libraries built separately against it.
//
// A plug-in library exports:
//   "GetClass"(class name, kModuleInterfaceVersion): for "CApiPlugInModule"
//       a new CApiPlugInModule_110 (the module descriptor), for
//       "CApiPlugInFeatureSet" a new CApiPlugInFeatureSet_110 or _111 (the
//       render-time feature set), null for any other name;
//   "GetZvpSDKVersion"(): the plug-in SDK level the library was made for;
//   "RunZVModuleCmd": install, remove and query (module_exports.h).
//
// Interface names carry the SDK level that introduced them; each later
// level derives from the earlier one and only appends operations. Objects
// are called by their position in the table of virtual operations, so the
// order below is a contract: never insert, remove, reorder or overload an
// entry. (Itanium C++ ABI: a virtual destructor takes two entries.)
//
// Ownership: the caller of GetClass owns the object but never deletes it; it
// releases it through the routine that the object's GetFreeRoutine returns
// (ReleasePlugInModule, ReleasePlugInFeatureSet), while the library is still
// loaded. Objects that the driver hands to a plug-in stay the driver's.
#pragma once

#include <cstddef>
#include <string>

#include "framework/module_exports.h"
#include "platform/devmode.h"
#include "platform/types.h"

// SDK levels.
inline constexpr DWORD kPlugInSdkVersion = 122;     // the level of this system's plug-ins
inline constexpr DWORD kPlugInSdkVersionMax = 124;  // objects of a higher level are not used
inline constexpr DWORD kPlugInSdkLevel111 = 111;    // first level with CApiPlugInFeatureSet_111

// Class names for GetClass.
inline constexpr char kPlugInModuleClass[] = "CApiPlugInModule";
inline constexpr char kPlugInFeatureSetClass[] = "CApiPlugInFeatureSet";

// CApiPlugInModule_110::GetString kinds. Kind 1 writes ANSI text and returns
// its length plus one; kinds 2 and 3 write wide text of at most
// kPlugInTextChars units, terminator included, and return 0.
inline constexpr DWORD kPlugInStringName = 1;
inline constexpr DWORD kPlugInStringTitle = 2;
inline constexpr DWORD kPlugInStringTip = 3;
inline constexpr size_t kPlugInTextChars = 260;

// CApiPlugInModule_110::Set kinds, handed in this order by the plug-in page.
inline constexpr DWORD kPlugInSetPrinterData = 1;
inline constexpr DWORD kPlugInSetResourceModule = 2;
inline constexpr DWORD kPlugInSetLanguage = 3;  // the value is the 16-bit UI language id
inline constexpr DWORD kPlugInSetSheetWindow = 4;

// Phases of each job event: before, with and after the driver's own work.
inline constexpr DWORD kPlugInPhaseBefore = 0;
inline constexpr DWORD kPlugInPhaseWith = 1;
inline constexpr DWORD kPlugInPhaseAfter = 2;

// A plug-in keeps its settings in private DEVMODE block kBlockIdPlugIn
// (60001) with its private-data id as sub-id.
struct PlugInPrivateDataId {
  WORD wId;    // the plug-in's private-data id
  WORD wSize;  // bytes of private data after the block header
};
static_assert(sizeof(PlugInPrivateDataId) == 4);

// Paper of a job as CApiPlugInUtil_110 reports it, in millimetres.
#pragma pack(push, 1)
struct PlugInPaperInfo {
  float fWidth;
  float fLength;
  float fOffset1;      // first page offset
  float fOffset2;      // second page offset
  WORD wPrintable1;    // first printable-area value
  WORD wPrintable2;    // second printable-area value
};
#pragma pack(pop)
static_assert(sizeof(PlugInPaperInfo) == 20);
static_assert(offsetof(PlugInPaperInfo, fOffset2) == 12);
static_assert(offsetof(PlugInPaperInfo, wPrintable1) == 16);
static_assert(offsetof(PlugInPaperInfo, wPrintable2) == 18);

class CApiPlugInUtil_123;
// What the plug-in page hands to ShowSettings, valid during the call.
#pragma pack(push, 1)
struct PlugInSettingsBlock {
  HWND hParent;                 // the plug-in page
  LPCWSTR pszPrinterName;       // full printer name
  DEVMODEW* pDevMode;           // the DEVMODE the page is editing
  BYTE bWritable;               // 1 when settings may be changed
  BYTE abReserved25[7];
  CApiPlugInUtil_123* pUtil;    // the host's utility object
  INT nRestoreDefaults;         // the page's restore-defaults flag, 1 or 0
  BYTE abReserved44[4];
};
#pragma pack(pop)
static_assert(sizeof(PlugInSettingsBlock) == 48);
static_assert(offsetof(PlugInSettingsBlock, hParent) == 0);
static_assert(offsetof(PlugInSettingsBlock, pszPrinterName) == 8);
static_assert(offsetof(PlugInSettingsBlock, pDevMode) == 16);
static_assert(offsetof(PlugInSettingsBlock, bWritable) == 24);
static_assert(offsetof(PlugInSettingsBlock, pUtil) == 32);
static_assert(offsetof(PlugInSettingsBlock, nRestoreDefaults) == 40);

class CApiPlugInFSHelper_110;     // the driver's helper for a plug-in's feature set
class CApiPlugInModule_110;
class CApiPlugInFeatureSet_110;

using PFN_PLUGIN_FREE_MODULE = void (*)(CApiPlugInModule_110* pObject);
using PFN_PLUGIN_FREE_FEATURESET = void (*)(CApiPlugInFeatureSet_110* pObject);

// The module descriptor, implemented by the plug-in.
class CApiPlugInModule_110 {
 public:
  CApiPlugInModule_110(const CApiPlugInModule_110&) = delete;
  CApiPlugInModule_110& operator=(const CApiPlugInModule_110&) = delete;

  /* 0 */ virtual DWORD GetSDKVersion() = 0;
  /* 1 */ virtual PFN_PLUGIN_FREE_MODULE GetFreeRoutine() = 0;

 protected:
  CApiPlugInModule_110() = default;
  /* 2 */ virtual ~CApiPlugInModule_110() = default;

 public:
  /* 3 */ virtual INT GetString(DWORD dwKind, LPVOID pBuffer) = 0;
  /* 4 */ virtual HBITMAP GetBitmap() = 0;
  // Context from the plug-in page (kPlugInSet...); kinds the plug-in does
  // not use are ignored.
  /* 5 */ virtual void Set(DWORD /*dwKind*/, LPVOID /*pValue*/) {}
  // Runs the plug-in's settings dialog; returns when it is closed.
  /* 6 */ virtual void ShowSettings(PlugInSettingsBlock* pHost, DWORD_PTR dwValue1, DWORD_PTR dwValue2) = 0;
  // False when the plug-in keeps no private data.
  /* 7 */ virtual bool GetPrivateDataId(PlugInPrivateDataId* pId) = 0;
  /* 8 */ virtual HBITMAP GetPicture() = 0;
};

// The render-time feature set, implemented by the plug-in. Each event comes
// three times, once per phase (kPlugInPhase...); the results go back to the
// print job unchanged.
class CApiPlugInFeatureSet_110 {
 public:
  CApiPlugInFeatureSet_110(const CApiPlugInFeatureSet_110&) = delete;
  CApiPlugInFeatureSet_110& operator=(const CApiPlugInFeatureSet_110&) = delete;

  /* 0 */ virtual DWORD GetSDKVersion() = 0;
  // Not called by the driver.
  /* 1 */ virtual DWORD Reserved1() = 0;
  /* 2 */ virtual DWORD Reserved2() = 0;
  /* 3 */ virtual PFN_PLUGIN_FREE_FEATURESET GetFreeRoutine() = 0;
  // The helper stays valid until the feature set is released.
  /* 4 */ virtual DWORD SetHelper(CApiPlugInFSHelper_110* pHelper) = 0;

 protected:
  CApiPlugInFeatureSet_110() = default;
  /* 5 */ virtual ~CApiPlugInFeatureSet_110() = default;

 public:
  /* 6 */ virtual DWORD StartDoc(DWORD dwPhase) = 0;
  /* 7 */ virtual DWORD StartPage(DWORD dwPhase) = 0;
  /* 8 */ virtual DWORD EndPage(DWORD dwPhase) = 0;
  /* 9 */ virtual DWORD EndDoc(DWORD dwPhase) = 0;
};

class CApiPlugInFeatureSet_111 : public CApiPlugInFeatureSet_110 {
 public:
  // Three values the driver forwards from its wrapper; the result is ignored.
  /* 10 */ virtual DWORD OnForward(DWORD dwValue1, DWORD dwValue2, DWORD dwValue3) = 0;

 protected:
  CApiPlugInFeatureSet_111() = default;
  ~CApiPlugInFeatureSet_111() override = default;
};

// The driver's utility object for plug-ins (CPlugInUtil implements the
// newest level). Strings and records it returns stay the driver's.
class CApiPlugInUtil_110 {
 public:
  /* 0 */ virtual LPCSTR GetPrinterNameA() = 0;
  /* 1 */ virtual LPCSTR GetDriverNameA() = 0;
  /* 2 */ virtual DEVMODEW* GetDevMode() = 0;
  /* 3 */ virtual void DevModeChanged() = 0;
  /* 4 */ virtual const PlugInPaperInfo* GetSourcePaperInfo() = 0;
  /* 5 */ virtual const PlugInPaperInfo* GetDestPaperInfo() = 0;
  // The plug-in's private block (id 60001, sub-id = the low 16 bits of
  // dwId): its data after the header and the data size.
  /* 6 */ virtual bool GetPlugInPrivateData(DWORD dwId, LPVOID* ppData, WORD* pcbData) = 0;
  // Feature settings through the driver settings object; non-zero on success.
  /* 7 */ virtual BOOL GetData(DWORD dwFeatureType, LPVOID pRecord) = 0;
  /* 8 */ virtual BOOL SetData(DWORD dwFeatureType, LPVOID pRecord) = 0;

 protected:
  CApiPlugInUtil_110() = default;
  ~CApiPlugInUtil_110() = default;
};

class CApiPlugInUtil_122 : public CApiPlugInUtil_110 {
 public:
  // The last error of the driver settings object.
  /* 9 */ virtual DWORD GetLastError() = 0;

 protected:
  CApiPlugInUtil_122() = default;
  ~CApiPlugInUtil_122() = default;
};

class CApiPlugInUtil_123 : public CApiPlugInUtil_122 {
 public:
  /* 10 */ virtual HDC CreatePrinterDC() = 0;
  /* 11 */ virtual HDC ResetPrinterDC(HDC hdc) = 0;
  /* 12 */ virtual LPCWSTR GetPrinterNameW() = 0;
  /* 13 */ virtual LPCWSTR GetDriverNameW() = 0;
  /* 14 */ virtual bool SetPlugInPrivateData(WORD wId, LPCVOID pData, WORD cbData) = 0;
  /* 15 */ virtual bool IsServerSideRendering() = 0;

 protected:
  CApiPlugInUtil_123() = default;
  ~CApiPlugInUtil_123() = default;
};

// ---- Version rules and release ---------------------------------------------

// Whether a module record's file name is a plain file name of the driver
// folder (no folder separator, drive or "." / ".." name): only such a
// module is loaded.
bool IsPlainModuleFileName(const char* pszFile);

// How a host loads, binds and frees module libraries (tests stand in for
// the libraries).
class ModuleLibraryLoader {
 public:
  virtual ~ModuleLibraryLoader() = default;
  // The library at an ANSI path (the path widened when the ANSI load
  // fails); null when it cannot be loaded.
  virtual HMODULE Load(const std::string& path);
  virtual PFN_GETCLASS FindGetClass(HMODULE hModule);
  virtual void Free(HMODULE hModule);
};

// The library a module record names, loaded by its absolute path (the
// driver folder followed by the record's file name, a plain file name
// only) and its GetClass export; a library without the export is freed
// again. Null, with *phLibrary null, when the name is not plain, the
// library cannot be loaded or has no GetClass.
PFN_GETCLASS LoadRecordedModuleLibrary(ModuleLibraryLoader& loader, const std::string& folder, const std::string& file,
                                       HMODULE* phLibrary);

// Whether an object that reports this SDK level may be used (at most 124).
bool IsPlugInSdkVersionUsable(DWORD dwVersion);
// Whether the plug-in installer accepts the library: it exports
// "GetZvpSDKVersion" and that reports a level of at most 124.
bool IsPlugInLibraryAccepted(HMODULE hModule);

// Releases an object through the routine it returns; a null object does
// nothing. An object without a routine is left alone (never deleted here:
// it belongs to the library's allocator) and logged.
void ReleasePlugInModule(CApiPlugInModule_110* pObject);
void ReleasePlugInFeatureSet(CApiPlugInFeatureSet_110* pObject);

// GetClass("CApiPlugInModule" / "CApiPlugInFeatureSet", 14) through the
// library's GetClass. An object of a level above 124 is released at once and
// null returned, as for a library without the class.
CApiPlugInModule_110* CreatePlugInModule(PFN_GETCLASS pfnGetClass);
CApiPlugInFeatureSet_110* CreatePlugInFeatureSet(PFN_GETCLASS pfnGetClass);

// The level-111 view of a feature set whose SDK level is above 110, else
// null: a plug-in of level 110 never receives the level-111 operation.
CApiPlugInFeatureSet_111* GetPlugInFeatureSet111(CApiPlugInFeatureSet_110* pObject);
