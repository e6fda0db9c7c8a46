// Module records: the 160-byte printer-data values "FeatureSet%d", "PDL%d"
// and "Render%d" that register the installed modules of a printer, and the
// operations that read, write, list, enable, disable, delete and upgrade
// them.
//
// Each stem is numbered from 1 without gaps: readers walk n = 1, 2, ... and
// stop at the first number that cannot be read, and a deletion moves every
// later record down by one. Modules of every deliverable read and write the
// same values, so the layout and the numbering are fixed.
//
// The values are printer data, and so outside input: a stored value may be
// short, empty, too long or hold text fields without a terminator. Reads
// take at most 160 bytes, treat every text field as at most 31 characters
// and never read past the record.
#pragma once

#include <cstddef>

#include "platform/types.h"

#pragma pack(push, 1)
struct ModuleRecord {
  DWORD dwSize;                 // kModuleRecordSize; smaller in older records
  char szModuleFile[32];        // file name of the module library (no folder)
  char szFeatureSetClass[32];   // GetClass name of the render-time object (PDL or render class)
  char szFilePattern[32];       // file-name pattern ("VQRF60_%s.dll") or the resolved name
  char szControlSetClass[32];   // GetClass name of the control-set collection
  DWORD dwKind;                 // kModuleKind..., or a plug-in's own id
  DWORD dwFlags;                // kModuleFlag...; low byte the PDL index in "PDL" records
  DWORD dwReserved1;            // 0
  ULONGLONG ullFileVersion;     // high 32 bits the most significant version word pair
  WORD wPrivateDataId;          // id of the module's private DEVMODE block, 0 for none
  WORD wPrivateDataSubId;       // sub-id of that block (a plug-in's own number), else 0
  DWORD dwReserved2;            // 0
};
#pragma pack(pop)

static_assert(sizeof(ModuleRecord) == 160);
static_assert(offsetof(ModuleRecord, dwSize) == 0);
static_assert(offsetof(ModuleRecord, szModuleFile) == 4);
static_assert(offsetof(ModuleRecord, szFeatureSetClass) == 36);
static_assert(offsetof(ModuleRecord, szFilePattern) == 68);
static_assert(offsetof(ModuleRecord, szControlSetClass) == 100);
static_assert(offsetof(ModuleRecord, dwKind) == 132);
static_assert(offsetof(ModuleRecord, dwFlags) == 136);
static_assert(offsetof(ModuleRecord, dwReserved1) == 140);
static_assert(offsetof(ModuleRecord, ullFileVersion) == 144);
static_assert(offsetof(ModuleRecord, wPrivateDataId) == 152);
static_assert(offsetof(ModuleRecord, wPrivateDataSubId) == 154);
static_assert(offsetof(ModuleRecord, dwReserved2) == 156);

inline constexpr DWORD kModuleRecordSize = sizeof(ModuleRecord);
// The text fields hold at most this many characters before their terminator.
inline constexpr size_t kModuleRecordTextChars = 31;

// Value-name stems; a value name is the stem followed by the number ("%s%d").
inline constexpr char kModuleStemFeatureSet[] = "FeatureSet";
inline constexpr char kModuleStemPdl[] = "PDL";
inline constexpr char kModuleStemRender[] = "Render";
// Room for any stem with any number.
inline constexpr size_t kModuleValueNameSize = 32;

// Flags.
inline constexpr DWORD kModuleFlagPdlIndexMask = 0xFFu;  // "PDL" records: 0 PCL XL, 1 PCL5c, 2 PCL5e, 3 TPDL
inline constexpr DWORD kModuleFlagActive = 0x100u;
inline constexpr DWORD kModuleFlagStandard = 0x200u;  // a standard module of the driver package

// Module kinds. A plug-in's record carries the plug-in's own id instead.
inline constexpr DWORD kModuleKindUiFeatures = 1;
inline constexpr DWORD kModuleKindPclXl = 1211;
inline constexpr DWORD kModuleKindTpdl = 1212;
inline constexpr DWORD kModuleKindPcl5c = 1213;
inline constexpr DWORD kModuleKindPcl5e = 1214;
inline constexpr DWORD kModuleKindRenderer = 1224;
inline constexpr DWORD kModuleKindWatermark = 1231;
inline constexpr DWORD kModuleKindProfile = 1232;
inline constexpr DWORD kModuleKindPoster = 1237;
inline constexpr DWORD kModuleKindSecurityPackage = 1238;

// The renderer's module files begin with these letters; its records always
// name the built-in render classes.
inline constexpr char kRendererFilePrefix[] = "VQRF";
inline constexpr char kRendererFeatureSetClass[] = "CRndrF";
inline constexpr char kRendererControlSetClass[] = "CRndrFControlSets";

// A record as the user interface lists it.
struct ModuleListEntry {
  WCHAR szFileName[32];      // the module file, widened
  BYTE bNotStandard;         // 1 when the record lacks kModuleFlagStandard
  BYTE bActive;              // 1 when the record has kModuleFlagActive
  ULONGLONG ullFileVersion;  // the record's file version
};
static_assert(sizeof(ModuleListEntry) == 80);
static_assert(offsetof(ModuleListEntry, bNotStandard) == 64);
static_assert(offsetof(ModuleListEntry, bActive) == 65);
static_assert(offsetof(ModuleListEntry, ullFileVersion) == 72);

// What the record operations need from the module manager of the printer:
// its printer data, the names of the driver's files and their versions.
class CApiModuleRecordHost {
 public:
  virtual ~CApiModuleRecordHost() = default;

  // Reads a printer-data value as stored. *pcbData goes in as the buffer
  // size and comes out as the stored size (0 when the value is missing). A
  // value longer than the buffer fails.
  virtual bool GetPrinterRegData(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) = 0;
  virtual bool SetPrinterRegData(LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData) = 0;
  // Deletes a printer-data value; false when it could not be deleted.
  virtual bool DeletePrinterRegData(LPCSTR pszValueName) = 0;

  // Resolves a module file-name pattern to the installed file (a pattern
  // becomes the dependent file that begins with its first four letters).
  // The destination holds cchDest characters and is always terminated.
  virtual bool GetDLLNameFromEnvRegistry(LPCSTR pszPattern, LPSTR pszDest, DWORD cchDest) = 0;
  // The resolved name of a pattern by its first four letters, in a buffer
  // of the host that the next call overwrites.
  virtual LPCSTR GetModNameA(LPCSTR pszPattern) = 0;
  // The driver folder with a trailing backslash, in MAX_PATH characters.
  virtual bool GetDriverFolder(LPWSTR pszFolder) = 0;
  // The file version of a file (high 32 bits the most significant pair), 0
  // when it has none.
  virtual ULONGLONG GetFileVersion(LPCWSTR pszPath) = 0;
};

// The printer-data half of CApiModuleRecordHost over the spooler: values are
// read and written through a printer handle and deleted directly in the
// printer's "PrinterDriverData" registry key. The handle is lent by the
// creator (never closed here) or opened on first need, with all access and
// else with use access only (then every write is refused by the spooler),
// and kept until the object is destroyed.
class CSpoolerModuleRecordHost : public CApiModuleRecordHost {
 public:
  CSpoolerModuleRecordHost(LPCWSTR pszPrinterName, HANDLE hPrinter);
  ~CSpoolerModuleRecordHost() override;
  CSpoolerModuleRecordHost(const CSpoolerModuleRecordHost&) = delete;
  CSpoolerModuleRecordHost& operator=(const CSpoolerModuleRecordHost&) = delete;

  bool GetPrinterRegData(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) override;
  bool SetPrinterRegData(LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData) override;
  bool DeletePrinterRegData(LPCSTR pszValueName) override;

  LPCWSTR GetPrinterName() const { return m_szPrinterName; }

 protected:
  bool OpenPrinter();

 private:
  WCHAR m_szPrinterName[MAX_PATH] = {};
  HANDLE m_hPrinter = nullptr;
  bool m_bOwnHandle = false;
};

// The record operations of the module manager, over its host.
class CModuleRecords {
 public:
  explicit CModuleRecords(CApiModuleRecordHost& host) : m_host(host) {}

  // Reads record pszValueName into *pRecord (zeroed first; a shorter stored
  // value leaves the rest zero). The pattern and module-file fields come
  // back resolved, and a renderer record ("VQRF...") names the built-in
  // render classes. False when the value is missing, empty or longer than
  // 160 bytes.
  bool GetModuleRegistryEntry(LPCSTR pszValueName, ModuleRecord* pRecord);
  // Writes the whole record as REG_BINARY.
  bool SetModuleRegistryEntry(LPCSTR pszValueName, const ModuleRecord* pRecord);
  // Deletes record stem + n and moves every later record of the stem down
  // by one. False when record n could not be blanked (nothing changed then)
  // or when a record could not be moved (it stays where it was).
  bool DeleteModuleRegistryEntry(LPCSTR pszStem, DWORD n);

  // The records of one stem from number dwFirst on, as list entries or as
  // private-data ids ((id << 16) | sub-id). *pdwCount goes in as the room in
  // the array (null array: only count) and comes out as the number of
  // records; entries beyond the room are not stored. Always true.
  bool ListModuleRecords(LPCSTR pszStem, DWORD dwFirst, ModuleListEntry* pEntries, LPDWORD pdwCount);
  bool ListModuleIds(LPCSTR pszStem, DWORD dwFirst, LPDWORD pIds, LPDWORD pdwCount);
  // All records of "FeatureSet", "PDL" and "Render", in that order. With an
  // array of room for all of them it is filled and the result is true;
  // otherwise false. *pdwCount comes out as the number of records.
  bool GetInstalledModuleList(ModuleListEntry* pEntries, LPDWORD pdwCount);
  bool GetModuleIdList(LPDWORD pIds, LPDWORD pdwCount);

  // The first record of the stem from dwFirst on whose module file equals
  // pszFile (ASCII letter case ignored), with its value name in pszName
  // (cchName characters, at least kModuleValueNameSize).
  bool FindModuleRecordByFile(LPCSTR pszStem, DWORD dwFirst, LPCSTR pszFile, ModuleRecord* pRecord, LPSTR pszName,
                              size_t cchName);
  // Whether record stem + n exists and is active; false for a null stem or n 0.
  bool IsModuleRecordActive(LPCSTR pszStem, DWORD n);
  // Activates (kModuleEnable) or deactivates (kModuleDisable) the module
  // whose record names pszFile. 0 on success; kModuleStatusNoRecord when no
  // record names it; kModuleStatusFailed when the record is already in that
  // state, the command is another one or the write failed.
  DWORD SetModuleEnabled(LPCWSTR pszFile, INT nUnused, DWORD dwCommand);

  // Brings the records of one stem that are shorter than 160 bytes (by their
  // size field) to the current layout.
  void FixModRegEntry(LPCSTR pszStem);
  // Upgrades every stem when "FeatureSet1" is stored with a size other than
  // 160 bytes.
  void UpgradeModuleRecords();

 private:
  // Walks the records of a stem from dwFirst on; calls visit(index, record)
  // for each and returns how many there were.
  template <typename Visit>
  DWORD WalkRecords(LPCSTR pszStem, DWORD dwFirst, Visit visit);

  CApiModuleRecordHost& m_host;
};

// Formats the value name stem + n into pszName (cchName characters); false
// when it does not fit.
bool FormatModuleValueName(LPSTR pszName, size_t cchName, LPCSTR pszStem, DWORD n);
