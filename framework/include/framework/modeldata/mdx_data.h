// CMDXData: the model data of one device model, loaded for the driver
// settings API, with the lookups and tables the settings object asks for.
//
// The model data comes from a binary MDX file or, for a path containing
// ".XML" (without regard to case), from an XML model file through the
// model-data cache. An MDX file is:
//
//   0   optional 32-byte language line, present when the file starts "*Lang"
//   +0  16-byte header (two source time stamps, or zeros), skipped
//   +16 the record area up to the end of the file
//
// After a load the records are filed by section type: a type table (first
// record of each type with index 0), the model header (the last section-1
// record), ten record lists, the output-bin mask of the selected entry code
// and the largest feedable paper length and width.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "framework/modeldata/image.h"
#include "framework/modeldata/model_cache.h"
#include "platform/types.h"

// A singly linked list of records; it never owns the records.
class CRecordList {
 public:
  struct Node {
    const ModelDataRecord* pRecord;
    Node* pNext;
  };
  using Cursor = const Node*;

  CRecordList() = default;
  ~CRecordList() { RemoveAll(); }
  CRecordList(const CRecordList&) = delete;
  CRecordList& operator=(const CRecordList&) = delete;

  // Links a node for the record behind the last one; false when memory runs out.
  bool Append(const ModelDataRecord* pRecord);
  Cursor GetHead() const { return m_pHead; }
  static bool HasMore(Cursor cursor) { return cursor != nullptr; }
  // The record of the cursor's node; moves the cursor on.
  static const ModelDataRecord* GetNext(Cursor& cursor);
  // The record at a 0-based position; null when it is not below the count.
  const ModelDataRecord* GetAt(INT nPosition) const;
  INT GetCount() const { return m_nCount; }
  // Frees every node (not the records).
  void RemoveAll();

 private:
  Node* m_pHead = nullptr;
  Node* m_pTail = nullptr;
  INT m_nCount = 0;
};

// Tables filled for the caller, one element per record of the list.
struct MediaSizeEntry {
  DWORD dwPaperCode;  // u16 at 16
  FLOAT fWidth;       // u16 at 24 / 10
  FLOAT fLength;      // u16 at 26 / 10
};
static_assert(sizeof(MediaSizeEntry) == 12);

struct MediaSizeEntryEx {
  DWORD dwPaperCode;
  DWORD dwStringId;  // u16 at 12
  FLOAT fWidth;
  FLOAT fLength;
};
static_assert(sizeof(MediaSizeEntryEx) == 16);

// Output-bin flags.
enum : DWORD {
  OUTPUT_BIN_STAPLE = 1,
  OUTPUT_BIN_OFFSET = 2,
  OUTPUT_BIN_PUNCH = 4,
  OUTPUT_BIN_BOOKLET = 8,
  OUTPUT_BIN_MAILBOX = 16,
  OUTPUT_BIN_FACE_UP = 32,  // direction 2
};

struct OutputBinEntry {
  DWORD dwIndex;  // the record's index word
  DWORD dwValueId;
  DWORD dwFlags;
  DWORD dwEnabled;  // 1 when the entry code's bin mask enables the bin, else 0
};
static_assert(sizeof(OutputBinEntry) == 16);
static_assert(offsetof(OutputBinEntry, dwEnabled) == 12);

struct OutputBinEntryEx {
  DWORD dwIndex;
  DWORD dwStringId;
  DWORD dwValueId;
  DWORD dwFlags;
  DWORD dwEnabled;  // 1 when the entry code's bin mask enables the bin, else 0
};
static_assert(sizeof(OutputBinEntryEx) == 20);
static_assert(offsetof(OutputBinEntryEx, dwEnabled) == 16);

struct PaperSourceEntry {
  DWORD dwPosition;
  DWORD dwValueId;
  DWORD dwStringId;
  ULONGLONG qwMediaSizes;
  DWORD dwMediaTypes;
  DWORD dwFeed;
  WORD wMaxLength;  // the four limits in tenths of a millimetre
  WORD wMinLength;
  WORD wMaxWidth;
  WORD wMinWidth;
  BYTE bCustomPaper;
  BYTE bCustomEnvelope;
  BYTE bEnvelopeSizes;
  BYTE bStandardSizes;
  BYTE bDuplex;
  BYTE bStaple;
};
static_assert(sizeof(PaperSourceEntry) == 48);

struct DeviceOptionEntry {
  DWORD dwDescriptionId;
  DWORD dwStringId;
  DWORD dwPath;
  DWORD dwConflicts;
  DWORD dwRequirements;
};
static_assert(sizeof(DeviceOptionEntry) == 20);

// Device capabilities as the settings API hands them out.
enum : DWORD {
  DEVICE_CAPS_VALID = 1,
  DEVICE_CAPS_COLOR = 2,    // header word 190 bit 0
  DEVICE_CAPS_BIT13 = 4,    // header word 190 bit 13
};
#pragma pack(push, 1)
struct DeviceCapsRecord {
  DWORD dwFlags;
  BYTE abPrinterName[260];  // written by the settings object
  BYTE abDriverName[260];
};
#pragma pack(pop)
static_assert(sizeof(DeviceCapsRecord) == 524);
static_assert(offsetof(DeviceCapsRecord, abPrinterName) == 4);
static_assert(offsetof(DeviceCapsRecord, abDriverName) == 264);

class CMDXData {
 public:
  CMDXData();
  ~CMDXData();
  CMDXData(const CMDXData&) = delete;
  CMDXData& operator=(const CMDXData&) = delete;

  // Selects an entry code; its output-bin mask is taken at the next load.
  void SetEntryCode(DWORD dwCode);

  // Loads a model-data file (an MDX file, or an XML model file when the
  // path contains ".XML" in any case). The previous data is dropped first;
  // the entry-code selection, the bin mask and the feedable sizes stay.
  bool LoadFile(LPCSTR pszPath);
  bool LoadFileW(LPCWSTR pszPath);
  // Reads the contents of an MDX file (pData, cb) and files its records.
  bool ReadMDXBytes(const void* pData, size_t cb);
  // Loads an XML model file through the model-data cache (whose file name
  // and key ignore the path's case): the cache when it matches the file,
  // else the XML compiler. False when neither yields sound records.
  bool ParseXML(LPCWSTR pszPath);
  // Frees the record area and forgets the filed records.
  void FreeData();

  // How XML model files are compiled (by default the XML model-file
  // loader), and where their caches live (the shared cache folder unless
  // set; an empty folder turns caching off).
  void SetXmlCompiler(ModelCompileFn compile) { m_compileXml = std::move(compile); }
  void SetCacheFolder(const std::u16string& folder) {
    m_strCacheFolder = folder;
    m_bCacheFolderSet = true;
  }

  // ---- Lookups --------------------------------------------------------------
  const ModelDataRecord* GetMDBase() const { return m_pHeader; }
  DWORD GetMDBaseSize() const { return MD_MODEL_HEADER_SIZE; }
  // Copies the first 438 bytes of the model header; false without one.
  bool CopyMDBase(void* pDest) const;
  // A new capability record; null without a model header.
  std::unique_ptr<DeviceCapsRecord> CreateOptionState() const;

  const ModelDataRecord* FindMediaSize(DWORD dwPaperCode) const;
  const ModelDataRecord* GetMediaSize(WORD wIndex) const;
  const ModelDataRecord* GetOutputBin(WORD wIndex) const;
  const ModelDataRecord* GetFinisher(WORD wPosition) const;
  const ModelDataRecord* FindMediaType(DWORD dwValue) const;
  const ModelDataRecord* GetPaperSource(WORD wPosition) const;

  // Each fills one element per record (when the array is given) and
  // returns the number of records.
  INT GetMediaSizeTable(MediaSizeEntry* pTable) const;
  INT GetMediaSizeTableExt(MediaSizeEntryEx* pTable) const;
  INT GetOutputBinTable(OutputBinEntry* pTable) const;
  INT GetOutputBinTableExt(OutputBinEntryEx* pTable) const;
  INT GetPaperSourceTable(PaperSourceEntry* pTable) const;
  // 46 bytes per paper source, back to back (a shorter record is padded
  // with zeros); pBuffer must hold 46 x count bytes.
  INT CopyPaperSources(BYTE* pBuffer) const;
  bool GetDeviceOption(WORD wPosition, DeviceOptionEntry* pEntry) const;
  INT GetDeviceOptionTable(DeviceOptionEntry* pTable) const;

  WORD GetMemoryCount() const;
  // The memory sizes: GetMemoryCount() little-endian u16 values, which may
  // not be 2-byte aligned; null when there is no memory record.
  const BYTE* GetMemoryList() const;
  WORD GetRamDiskCount() const;
  const BYTE* GetRamDiskList() const;

  bool FindPdlQuality(WORD wPdlId, DWORD dwKind) const;
  WORD GetDefaultPdlQuality(WORD wPdlId) const;
  const ModelDataRecord* GetPdlQualityEntry(WORD wPdlId) const;

  // ---- Filed state ----------------------------------------------------------
  const CModelDataImage& GetImage() const { return m_image; }
  const ModelDataRecord* GetTypeTableEntry(UINT section) const { return m_image.GetFirst(section); }
  DWORD GetOutputBinMask() const { return m_dwOutputBinMask; }
  INT GetMediaSizeCount() const { return m_mediaSizes.GetCount(); }
  INT GetMediaTypeCount() const { return m_mediaTypes.GetCount(); }
  INT GetOutputBinCount() const { return m_outputBins.GetCount(); }
  INT GetFinisherCount() const { return m_finishers.GetCount(); }
  INT GetPaperSourceCount() const { return m_paperSources.GetCount(); }
  INT GetDeviceOptionCount() const { return m_deviceOptions.GetCount(); }
  INT GetResolutionCount() const { return m_resolutions.GetCount(); }
  INT GetPdlQualityCount() const { return m_qualities.GetCount(); }
  WORD GetMaxFeedLength() const { return m_wMaxFeedLength; }
  WORD GetMaxFeedWidth() const { return m_wMaxFeedWidth; }

 private:
  bool ReadMDX(HANDLE hFile);
  bool FileRecords();
  void FillBin(INT nPosition, const ModelDataRecord* pBin, DWORD* pdwFlags, DWORD* pdwEnabled) const;
  void FillDeviceOption(const ModelDataRecord* pRecord, DeviceOptionEntry* pEntry) const;

  CModelDataImage m_image;  // record area, its size and the type table
  const ModelDataRecord* m_pHeader = nullptr;
  BYTE m_bEntryCodeSelected = 0;
  DWORD m_dwEntryCode = 0;
  DWORD m_dwOutputBinMask = 0xFFFFFFFFu;
  CRecordList m_mediaSizes;     // section 3
  CRecordList m_mediaTypes;     // 4
  CRecordList m_outputBins;     // 6
  CRecordList m_finishers;      // 16
  CRecordList m_paperSources;   // 5
  CRecordList m_deviceOptions;  // 2
  CRecordList m_memory;         // 15
  CRecordList m_ramDisk;        // 22
  CRecordList m_resolutions;    // 7
  CRecordList m_qualities;      // 19
  WORD m_wMaxFeedLength = 0xFFFF;
  WORD m_wMaxFeedWidth = 0xFFFF;

  ModelCompileFn m_compileXml;
  std::u16string m_strCacheFolder;
  bool m_bCacheFolderSet = false;
};
