// CUdmjConverter: makes the model data of one device model out of the binary
// sources shipped with the universal driver.
//
//  Convert:         section-table file + model bundle -> compiled MDX file
//  WriteModelList:  XML model list -> XML model file of one model
//
// Section-table file (little-endian): u32 signature 'UDMJ' (the bytes
// "JMDU"), u32 table mask (one bit per directory entry), u32 unused, then
// 20-byte directory entries: table id, item count, sub-item offset (from the
// table start), table offset (from the file start), table size.
//
// Model bundle (little-endian): u32 signature 'UDMJ', u32 model count, then
// the models back to back from offset 8, each a 16-byte header (name in 12
// bytes, u32 entry size with the header) and its section lists: u32 table
// id, u16 item count c, u16 unused, c u32 item numbers.
//
// Every item, sub-item, section list and text is read within its table,
// blob and file; nothing outside them is ever touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/modeldata/pointer_array.h"
#include "platform/types.h"

// 'UDMJ' as a little-endian number: the first four bytes of both files.
inline constexpr DWORD UDMJ_SIGNATURE = 0x55444D4Au;

// Results of CUdmjConverter::Convert.
enum : DWORD {
  UDMJ_OK = 0,
  UDMJ_SECTION_FAILED = 1,   // a mandatory section could not be built
  UDMJ_NO_SUCH_MODEL = 2,    // the bundle has no model of that name
  UDMJ_NO_MODEL_NAME = 3,
  UDMJ_NO_TARGET_PATH = 4,
  UDMJ_CANNOT_WRITE = 5,     // the target file could not be written
  UDMJ_BAD_SECTION_FILE = 6,
  UDMJ_BAD_BUNDLE = 7,
};

// Most entry codes (combinations of device options) a model may have.
inline constexpr DWORD UDMJ_MAX_ENTRY_CODES = 1u << 20;

#pragma pack(push, 1)
struct UdmjDirectoryEntry {
  DWORD dwTableId;
  DWORD dwItemCount;
  DWORD dwSubItemOffset;  // from the table start
  DWORD dwTableOffset;    // from the file start
  DWORD dwTableSize;
};
#pragma pack(pop)
static_assert(sizeof(UdmjDirectoryEntry) == 20);
static_assert(offsetof(UdmjDirectoryEntry, dwTableOffset) == 12);

// The model bundle: the entry headers, read once; one entry on request.
class CUdmjBundle {
 public:
  CUdmjBundle() = default;
  ~CUdmjBundle() { Close(); }
  CUdmjBundle(const CUdmjBundle&) = delete;
  CUdmjBundle& operator=(const CUdmjBundle&) = delete;

  bool Open(LPCWSTR pszPath);
  // The size of the first entry whose name matches in its first 11
  // characters (0 when none); the whole entry goes to pBuffer when one of
  // at least that size is given.
  DWORD FindModel(LPCSTR pszName, BYTE* pBuffer, DWORD cbBuffer);
  void Close();
  bool IsLoaded() const { return m_bLoaded; }
  DWORD GetEntryCount() const { return static_cast<DWORD>(m_entries.size()); }

 private:
  struct Entry {
    char szName[13];
    DWORD dwOffset;
    DWORD dwSize;
  };
  HANDLE m_hFile = INVALID_HANDLE_VALUE;
  std::vector<Entry> m_entries;
  bool m_bLoaded = false;
};

class CUdmjConverter {
 public:
  CUdmjConverter(LPCWSTR pszSectionTablePath, LPCWSTR pszBundlePath);
  explicit CUdmjConverter(LPCWSTR pszModelListPath);
  ~CUdmjConverter();
  CUdmjConverter(const CUdmjConverter&) = delete;
  CUdmjConverter& operator=(const CUdmjConverter&) = delete;

  // Writes the MDX file of the named model; one of the UDMJ_ results.
  DWORD Convert(LPCSTR pszModelName, LPCWSTR pszMdxPath);
  // Writes the XML model file of the named model: 0, also when the list
  // has no such model (nothing is written then); 5 when the list cannot be
  // loaded or the file cannot be written.
  DWORD WriteModelList(LPCSTR pszModelName, LPCWSTR pszOutputPath);
  // Whether the last WriteModelList wrote its file.
  bool WroteModelFile() const { return m_bWroteModelFile; }

  // ---- Section-table file ----------------------------------------------------
  bool OpenSectionFile(LPCWSTR pszPath);
  // Field 1: item count, 2: table size, 3: table offset, 4: sub-item offset.
  DWORD GetDirectoryValue(DWORD dwTableId, int nField) const;
  DWORD GetTableCount() const { return m_bDirectoryLoaded ? static_cast<DWORD>(m_directory.size()) : 0; }
  // The item's size; the item is copied when a buffer of that size is given.
  DWORD ReadTableItem(DWORD dwTableId, DWORD dwItem, BYTE* pBuffer, DWORD cbBuffer);
  DWORD ReadSubItem(DWORD dwSubItem, BYTE* pBuffer, DWORD cbBuffer);

  // ---- Model -------------------------------------------------------------------
  DWORD LoadModel(LPCSTR pszName);
  bool IsVersionAtLeast(WORD wVersion) const { return m_wFormatVersion >= wVersion; }
  DWORD SaveMDX(LPCWSTR pszPath);
  // Records built by the last LoadModel (emptied by SaveMDX).
  const CPointerArray<BYTE>& GetRecords() const { return m_records; }
  // How often a bundle entry was read into memory.
  int GetBlobReads() const { return m_nBlobReads; }

 private:
  struct SectionList {
    DWORD dwTableId;
    DWORD dwCount;
    const BYTE* pItems;  // dwCount little-endian u32 values
  };
  struct Span {
    DWORD dwOffset;  // in the file
    DWORD dwSize;
  };
  struct CopyRange {
    WORD wRecord;  // offset in the record
    WORD wItem;    // offset in the item
    WORD cb;
  };
  struct Table {
    bool bIndexed = false;
    std::vector<Span> items;  // every readable item of the table
  };

  const SectionList* GetSection(DWORD dwTableId);
  const Table& IndexTable(DWORD dwTableId);
  const UdmjDirectoryEntry* FindDirectoryEntry(DWORD dwTableId) const;
  // The item's bytes (within its table and the file), or an empty span.
  Span ItemSpan(DWORD dwTableId, DWORD dwItem);
  BYTE* AddRecord(WORD wSection, WORD wIndex, size_t cbLength);
  // Calls fn(list position, item bytes) for every item of the blob's list of
  // the table (an unreadable item as empty bytes, or skipped); false when fn
  // fails, or when a mandatory list is missing.
  template <class Fn>
  bool ForEachListed(DWORD dwTable, bool bMandatory, bool bSkipEmpty, Fn&& fn);

  bool BuildModelHeader();
  bool BuildDeviceOptions();
  bool BuildEntryCodes();
  bool BuildMediaSizes();
  bool BuildFixed(WORD wSection, DWORD dwTable, DWORD cbRecord, bool bMandatory,
                  std::initializer_list<CopyRange> ranges);
  bool BuildPdlQualities();
  bool BuildValueLists(WORD wSection);
  bool BuildTextTable(WORD wSection);
  bool BuildLanguageEntries();
  bool BuildBinaryTables();
  bool BuildPdlCommands();
  bool BuildCommandOrder();

  void CloseSectionFile();

  // Section-table file, kept in memory while the converter lives.
  std::vector<BYTE> m_sectionFile;
  DWORD m_adwHeader[3] = {};
  std::vector<UdmjDirectoryEntry> m_directory;
  bool m_bDirectoryLoaded = false;
  HRESULT m_hrComInit = static_cast<HRESULT>(0x80004005);
  Table m_tables[256];
  CUdmjBundle m_bundle;
  CPointerArray<BYTE> m_records;
  uint64_t m_cbOutput = 0;
  std::u16string m_strSectionPath;
  std::u16string m_strBundlePath;
  std::u16string m_strListPath;
  std::string m_strModelName;
  std::vector<BYTE> m_blob;
  bool m_bBlobLoaded = false;
  SectionList m_lists[32] = {};
  DWORD m_dwListCount = 0;
  bool m_bListsFilled = false;
  WORD m_wFormatVersion = 0;
  BYTE m_abOptionAttributes[32] = {};
  int m_nOptionCount = 0;
  bool m_bPerPdlMediaSizes = false;
  bool m_bLevel2 = false;
  bool m_bLevel3 = false;
  WORD m_wPdlCount = 0;
  WORD m_awPdlIds[20] = {};
  int m_nBlobReads = 0;
  bool m_bWroteModelFile = false;
};

// The producer forms (framework/universal_driver.h): 0 only when the target
// file was written; a model missing from the XML list answers
// UDMJ_NO_SUCH_MODEL.
DWORD ConvertUdmjModel(const std::u16string& sectionTablePath, const std::u16string& bundlePath,
                       const std::string& modelName, const std::u16string& mdxPath);
DWORD WriteUdmjModelList(const std::u16string& modelListPath, const std::string& modelName,
                         const std::u16string& outputPath);
