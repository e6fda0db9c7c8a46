// CMDXData: loading model data for the settings API and answering its
// questions about the model.
#include "framework/modeldata/mdx_data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/debug.h"
#include "framework/modeldata/xml_parser.h"
#include "framework/output_bin_choice.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/strings.h"

namespace {

// Largest MDX file read.
constexpr ULONGLONG kMaxMdxFile = MODEL_CACHE_MAX_DATA + 48ull;
// Applies to the narrow-string path in LoadFile only; LoadFileW takes its path as given.
constexpr size_t kMaxPathChars = 259;

// The cast tests nothing: the caller picks the type that belongs to the record's section. The
// fixed fields can be read because IsMDRecordSound has checked the section's minimum length.
template <typename T>
const T* As(const ModelDataRecord* r) {
  return reinterpret_cast<const T*>(r);
}

// Copies the fields that both paper-source layouts share under one name.
template <typename R>
void FillPaperSource(const R* r, PaperSourceEntry& e) {
  // The media-size mask is not copied here, since its width differs between the two layouts;
  // GetPaperSourceTable adds it.
  e.dwValueId = r->wValueId;
  e.dwStringId = r->wStringId;
  e.dwMediaTypes = r->dwMediaTypes;
  e.dwFeed = r->dwFeed;
  // The casts to WORD make these values unsigned: a stored 0xFFFF is 65535, not -1.
  e.wMaxLength = static_cast<WORD>(r->sMaxLength);
  e.wMinLength = static_cast<WORD>(r->sMinLength);
  e.wMaxWidth = static_cast<WORD>(r->sMaxWidth);
  e.wMinWidth = static_cast<WORD>(r->sMinWidth);
  e.bCustomPaper = r->bCustomPaper;
  e.bCustomEnvelope = r->bCustomEnvelope;
  e.bEnvelopeSizes = r->bEnvelopeSizes;
  e.bStandardSizes = r->bStandardSizes;
  e.bDuplex = r->bDuplex;
  e.bStaple = r->bStaple;
}

// The exact length picks the layout. A paper source of any other length is read in the short
// layout, whose size is the minimum for the section.
bool IsLayoutA(const ModelDataRecord* r) { return r->dwLength == MD_PAPER_SOURCE_SIZE; }

// Size of the MDX file header for a file starting with these bytes.
DWORD MdxHeaderSize(const BYTE* first5) { return std::memcmp(first5, "*Lang", 5) == 0 ? 48u : 16u; }

// A read may deliver fewer bytes than asked for, so it is repeated until all have arrived. Zero
// bytes mean that the file ended early, which is a failure.
bool ReadExact(HANDLE h, void* p, DWORD cb) {
  BYTE* dst = static_cast<BYTE*>(p);
  while (cb) {
    DWORD done = 0;
    if (!ReadFile(h, dst, cb, &done, nullptr) || done == 0) return false;
    dst += done;
    cb -= done;
  }
  return true;
}

}  // namespace

// ---- CRecordList ------------------------------------------------------------

bool CRecordList::Append(const ModelDataRecord* pRecord) {
  // The node holds only a pointer; the record stays in the image. New nodes go behind the tail, so
  // the list keeps the image's order, and positions in the list follow from that.
  Node* node = new (std::nothrow) Node{pRecord, nullptr};
  if (!node) return false;
  if (m_pTail)
    m_pTail->pNext = node;
  else
    m_pHead = node;
  m_pTail = node;
  ++m_nCount;
  return true;
}

// Returns the record at the cursor and moves the cursor on. A cursor points at a list node, so it
// must not be used after RemoveAll.
const ModelDataRecord* CRecordList::GetNext(Cursor& cursor) {
  if (!cursor) return nullptr;
  const ModelDataRecord* r = cursor->pRecord;
  cursor = cursor->pNext;
  return r;
}

// Walks from the head, so the cost grows with the position. A position outside the list gives
// null, which callers use as the sign of an empty list when they ask for position 0.
const ModelDataRecord* CRecordList::GetAt(INT nPosition) const {
  if (nPosition < 0 || nPosition >= m_nCount) return nullptr;
  const Node* node = m_pHead;
  for (INT i = 0; i < nPosition; ++i) node = node->pNext;
  return node->pRecord;
}

// Deletes the nodes but does not touch the records, which belong to the image.
void CRecordList::RemoveAll() {
  while (m_pHead) {
    Node* next = m_pHead->pNext;
    delete m_pHead;
    m_pHead = next;
  }
  m_pTail = nullptr;
  m_nCount = 0;
}

// ---- Loading ----------------------------------------------------------------

CMDXData::CMDXData()
    : m_compileXml([](LPCWSTR pszPath, CModelDataImage* pImage) { return CompileXMLModelFile(pszPath, pImage); }) {}

CMDXData::~CMDXData() { FreeData(); }

// Must be called before loading, because FileRecords compares the code while it sorts the records.
// A later call takes effect with the next load.
void CMDXData::SetEntryCode(DWORD dwCode) {
  m_bEntryCodeSelected = 1;
  m_dwEntryCode = dwCode;
}

// The header pointer and the lists point into the image, so they have to go together with it.
// Freeing the image first is fine, as emptying a list does not read the records. The selected
// entry code is kept for the next load.
void CMDXData::FreeData() {
  m_image.Free();
  m_pHeader = nullptr;
  m_qualities.RemoveAll();
  m_resolutions.RemoveAll();
  m_ramDisk.RemoveAll();
  m_memory.RemoveAll();
  m_deviceOptions.RemoveAll();
  m_paperSources.RemoveAll();
  m_finishers.RemoveAll();
  m_outputBins.RemoveAll();
  m_mediaTypes.RemoveAll();
  m_mediaSizes.RemoveAll();
}

// A null path also drops the data loaded before, just as a failed load does.
bool CMDXData::LoadFile(LPCSTR pszPath) {
  if (!pszPath) {
    FreeData();
    return false;
  }
  std::u16string wide = zv::MultiByteToU16(CP_ACP, pszPath);
  if (wide.size() > kMaxPathChars) wide.resize(kMaxPathChars);
  return LoadFileW(wide.c_str());
}

// Opens the file before choosing the route, so a missing file fails early whatever its type. The
// old data is gone even if the new file cannot be read.
bool CMDXData::LoadFileW(LPCWSTR pszPath) {
  FreeData();
  if (!pszPath || !*pszPath) return false;
  HANDLE h = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;

  // The upper-case copy serves only the test for the extension and folds just the ASCII letters.
  std::u16string upper = zv::U16(pszPath);
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  bool ok;
  // The text may stand anywhere in the path, so "model.xml.old" is parsed as XML too.
  if (upper.find(u".XML") != std::u16string::npos) {
    // ParseXML works from the path, so this handle is no longer needed.
    CloseHandle(h);
    // The file is opened under the name it was given: host paths keep
    // their case. The cache's name and key ignore case.
    return ParseXML(pszPath);
  }
  ok = ReadMDX(h);
  CloseHandle(h);
  return ok;
}

// The first five bytes decide how long the file header is; the rest of the header is not examined.
// A file of 1016 bytes has 968 bytes of records if it starts with "*Lang", otherwise 1000.
bool CMDXData::ReadMDX(HANDLE hFile) {
  BYTE first[5] = {};
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(hFile, &size) || size.QuadPart < 5 || !ReadExact(hFile, first, sizeof(first))) {
    std::printf("Invalid PPD Header\n");
    return false;
  }
  DWORD header = MdxHeaderSize(first);
  ULONGLONG fileSize = static_cast<ULONGLONG>(size.QuadPart);
  // Refusing short files keeps the subtraction below from wrapping, and the upper limit bounds the
  // allocation.
  if (fileSize < header || fileSize > kMaxMdxFile) return false;
  DWORD cbArea = static_cast<DWORD>(fileSize - header);
  BYTE* pArea = nullptr;
  if (cbArea) {
    pArea = static_cast<BYTE*>(std::malloc(cbArea));
    if (!pArea) return false;
    LARGE_INTEGER at{};
    // The file position is at 5 after the first read, so it has to be moved to the first record.
    at.QuadPart = header;
    if (!SetFilePointerEx(hFile, at, nullptr, FILE_BEGIN) || !ReadExact(hFile, pArea, cbArea)) {
      // The image does not own the block yet, so it is freed here.
      std::free(pArea);
      return false;
    }
  }
  // The result can be ignored because FileRecords tests for damage itself, after filing the sound
  // records. A file that is all header attaches a null block.
  m_image.Attach(pArea, cbArea);
  return FileRecords();
}

// Does the same as ReadMDX for a file already in memory. The old data is freed first, so pData
// must not point into the image held here.
bool CMDXData::ReadMDXBytes(const void* pData, size_t cb) {
  FreeData();
  const BYTE* p = static_cast<const BYTE*>(pData);
  if (!p || cb < 5) {
    std::printf("Invalid PPD Header\n");
    return false;
  }
  DWORD header = MdxHeaderSize(p);
  if (cb < header || cb > kMaxMdxFile) return false;
  // Assign returns false both for a failed allocation and for damage. Only the first leaves the
  // image unloaded and ends the load here; damage is left to FileRecords.
  if (!m_image.Assign(p + header, static_cast<DWORD>(cb - header)) && !m_image.IsLoaded()) return false;
  return FileRecords();
}

// Gets the records from the cache or from the compiler, and then files them as for an MDX file. If
// no folder was set and the default one cannot be found, the empty name makes LoadModelDataCached
// work without a cache.
bool CMDXData::ParseXML(LPCWSTR pszPath) {
  ZV_TRACE_SCOPE("CMDXData::ParseXML()");
  FreeData();
  std::u16string folder;
  if (m_bCacheFolderSet)
    folder = m_strCacheFolder;
  else if (!GetModelCacheFolder(&folder))
    folder.clear();
  if (!LoadModelDataCached(folder, pszPath, m_compileXml, &m_image, MODEL_CACHE_OWNER_MDXDATA)) return false;
  return FileRecords();
}

// Sorts the records into one list per section in a single walk. The lists hold pointers into
// m_image, so the image must not change while they are in use. This needs empty lists, which is
// why the loading methods call FreeData first.
bool CMDXData::FileRecords() {
  for (const ModelDataRecord* r = m_image.GetHead(); r; r = m_image.Next(r)) {
    CRecordList* list = nullptr;
    switch (r->wSection) {
      // If there are several header records, the last one is used.
      case MD_SECTION_HEADER: m_pHeader = r; break;
      case MD_SECTION_MEDIA_SIZE: list = &m_mediaSizes; break;
      case MD_SECTION_MEDIA_TYPE: list = &m_mediaTypes; break;
      case MD_SECTION_OUTPUT_BIN: list = &m_outputBins; break;
      case MD_SECTION_FINISHER: list = &m_finishers; break;
      case MD_SECTION_PAPER_SOURCE:
        list = &m_paperSources;
        // The feed limits come from the paper source with index 0 alone. Its layout must be
        // settled first, because the two record types are read through different structures.
        if (r->wIndex == 0) {
          if (IsLayoutA(r)) {
            m_wMaxFeedLength = static_cast<WORD>(As<MDPaperSourceRecord>(r)->sMaxLength);
            m_wMaxFeedWidth = static_cast<WORD>(As<MDPaperSourceRecord>(r)->sMaxWidth);
          } else {
            m_wMaxFeedLength = static_cast<WORD>(As<MDPaperSourceShortRecord>(r)->sMaxLength);
            m_wMaxFeedWidth = static_cast<WORD>(As<MDPaperSourceShortRecord>(r)->sMaxWidth);
          }
        }
        break;
      case MD_SECTION_DEVICE_OPTION: list = &m_deviceOptions; break;
      case MD_SECTION_MEMORY: list = &m_memory; break;
      case MD_SECTION_RAMDISK: list = &m_ramDisk; break;
      case MD_SECTION_RESOLUTION: list = &m_resolutions; break;
      case MD_SECTION_PDL_QUALITY: list = &m_qualities; break;
      case MD_SECTION_ENTRY_CODE:
        // The entry record that matches the selected code supplies the output-bin mask that
        // FillBin tests. If several match, the last one counts.
        if (m_bEntryCodeSelected && As<MDEntryCodeRecord>(r)->dwCombination == m_dwEntryCode)
          m_dwOutputBinMask = As<MDEntryCodeRecord>(r)->dwOutputCode;
        break;
      default: break;
    }
    if (list && !list->Append(r)) return false;
  }
  // Damage is reported only after the walk, which ends at the last sound record. The records
  // before the damage have been filed by then, although the load fails.
  if (m_image.IsDamaged()) {
    std::printf("Invalid MD_SIGNATURE\n");
    return false;
  }
  return true;
}

// ---- Lookups ----------------------------------------------------------------

bool CMDXData::CopyMDBase(void* pDest) const {
  // The destination must have room for MD_MODEL_HEADER_SIZE bytes. A sound header record is at
  // least that long, so the copy stays inside it.
  if (!m_pHeader || !pDest) return false;
  std::memcpy(pDest, m_pHeader, MD_MODEL_HEADER_SIZE);
  return true;
}

std::unique_ptr<DeviceCapsRecord> CMDXData::CreateOptionState() const {
  if (!m_pHeader) return nullptr;
  auto caps = std::make_unique<DeviceCapsRecord>();
  std::memset(caps.get(), 0, sizeof(DeviceCapsRecord));
  // Bits 0 and 13 of this header word each turn into one flag, next to the valid flag that is
  // always set. A word of 0x2001 sets both of them, and a word of 0x2000 only the second.
  DWORD word190 = ReadMDField<DWORD>(m_pHeader, MD_HEADER_FLAGS_190);
  caps->dwFlags = DEVICE_CAPS_VALID;
  if (word190 & (1u << 0)) caps->dwFlags |= DEVICE_CAPS_COLOR;
  if (word190 & (1u << 13)) caps->dwFlags |= DEVICE_CAPS_BIT13;
  return caps;
}

// Only the low 16 bits of the code are compared, so 0x10001 finds the same size as 1. If several
// sizes share a code, the first is returned.
const ModelDataRecord* CMDXData::FindMediaSize(DWORD dwPaperCode) const {
  for (auto c = m_mediaSizes.GetHead(); CRecordList::HasMore(c);) {
    const ModelDataRecord* r = CRecordList::GetNext(c);
    if (As<MDMediaSizeRecord>(r)->wValueId == static_cast<WORD>(dwPaperCode)) return r;
  }
  return nullptr;
}

// Matches the index stored in the record, not the position in the list; the two differ if the
// indexes have gaps.
const ModelDataRecord* CMDXData::GetMediaSize(WORD wIndex) const {
  for (auto c = m_mediaSizes.GetHead(); CRecordList::HasMore(c);) {
    const ModelDataRecord* r = CRecordList::GetNext(c);
    if (r->wIndex == wIndex) return r;
  }
  return nullptr;
}

// Goes by the stored index as well, whereas FillBin counts bins by position.
const ModelDataRecord* CMDXData::GetOutputBin(WORD wIndex) const {
  for (auto c = m_outputBins.GetHead(); CRecordList::HasMore(c);) {
    const ModelDataRecord* r = CRecordList::GetNext(c);
    if (r->wIndex == wIndex) return r;
  }
  return nullptr;
}

// Takes a position in the list, not the index stored in the record, and gives null beyond the end.
const ModelDataRecord* CMDXData::GetFinisher(WORD wPosition) const { return m_finishers.GetAt(wPosition); }

// As in FindMediaSize, the low 16 bits decide and the first match is returned.
const ModelDataRecord* CMDXData::FindMediaType(DWORD dwValue) const {
  for (auto c = m_mediaTypes.GetHead(); CRecordList::HasMore(c);) {
    const ModelDataRecord* r = CRecordList::GetNext(c);
    if (As<MDMediaTypeRecord>(r)->wValueId == static_cast<WORD>(dwValue)) return r;
  }
  return nullptr;
}

const ModelDataRecord* CMDXData::GetPaperSource(WORD wPosition) const { return m_paperSources.GetAt(wPosition); }

// A null table only counts, so a caller can ask for the count first and then pass a table with at
// least that many entries. Stored measures are divided by ten: 2159 becomes 215.9.
INT CMDXData::GetMediaSizeTable(MediaSizeEntry* pTable) const {
  INT i = 0;
  for (auto c = m_mediaSizes.GetHead(); CRecordList::HasMore(c); ++i) {
    const auto* r = As<MDMediaSizeRecord>(CRecordList::GetNext(c));
    if (pTable) {
      pTable[i].dwPaperCode = r->wValueId;
      pTable[i].fWidth = static_cast<WORD>(r->sWidth) / 10.0f;
      pTable[i].fLength = static_cast<WORD>(r->sLength) / 10.0f;
    }
  }
  return i;
}

// Follows the same rules as GetMediaSizeTable and adds the string id.
INT CMDXData::GetMediaSizeTableExt(MediaSizeEntryEx* pTable) const {
  INT i = 0;
  for (auto c = m_mediaSizes.GetHead(); CRecordList::HasMore(c); ++i) {
    const auto* r = As<MDMediaSizeRecord>(CRecordList::GetNext(c));
    if (pTable) {
      pTable[i].dwPaperCode = r->wValueId;
      pTable[i].dwStringId = r->wStringId;
      pTable[i].fWidth = static_cast<WORD>(r->sWidth) / 10.0f;
      pTable[i].fLength = static_cast<WORD>(r->sLength) / 10.0f;
    }
  }
  return i;
}

void CMDXData::FillBin(INT nPosition, const ModelDataRecord* pBin, DWORD* pdwFlags, DWORD* pdwEnabled) const {
  // The mask goes by list position: 0x5 enables the bins at positions 0 and 2. Shifting a 32-bit
  // value by 32 or more is undefined in C++, hence the separate case. A wFinisher of 0 means no
  // finisher; other values are positions in the finisher list.
  const auto* bin = As<MDOutputBinRecord>(pBin);
  // Bins beyond the 32 bits of the mask are usable only when every bin is.
  bool enabled = nPosition < 32 ? ((m_dwOutputBinMask >> nPosition) & 1u) != 0 : m_dwOutputBinMask == 0xFFFFFFFFu;
  *pdwFlags = zv::bins::OutputBinCapabilities(pBin, bin->wFinisher ? m_finishers.GetAt(bin->wFinisher) : nullptr);
  *pdwEnabled = enabled ? 1 : 0;
}

// The position i selects the mask bit, while dwIndex reports the record's own index. A null table
// only counts.
INT CMDXData::GetOutputBinTable(OutputBinEntry* pTable) const {
  INT i = 0;
  for (auto c = m_outputBins.GetHead(); CRecordList::HasMore(c); ++i) {
    const ModelDataRecord* r = CRecordList::GetNext(c);
    if (pTable) {
      pTable[i].dwIndex = r->wIndex;
      pTable[i].dwValueId = As<MDOutputBinRecord>(r)->wValueId;
      FillBin(i, r, &pTable[i].dwFlags, &pTable[i].dwEnabled);
    }
  }
  return i;
}

// Must agree with GetOutputBinTable, so both leave the flags and the enabled state to FillBin.
INT CMDXData::GetOutputBinTableExt(OutputBinEntryEx* pTable) const {
  INT i = 0;
  for (auto c = m_outputBins.GetHead(); CRecordList::HasMore(c); ++i) {
    const ModelDataRecord* r = CRecordList::GetNext(c);
    if (pTable) {
      pTable[i].dwIndex = r->wIndex;
      pTable[i].dwStringId = As<MDOutputBinRecord>(r)->wStringId;
      pTable[i].dwValueId = As<MDOutputBinRecord>(r)->wValueId;
      FillBin(i, r, &pTable[i].dwFlags, &pTable[i].dwEnabled);
    }
  }
  return i;
}

// Both record layouts end up in one kind of entry, so callers need not know which the model uses.
// The table needs as many entries as a call with null returns.
INT CMDXData::GetPaperSourceTable(PaperSourceEntry* pTable) const {
  INT i = 0;
  for (auto c = m_paperSources.GetHead(); CRecordList::HasMore(c); ++i) {
    const ModelDataRecord* r = CRecordList::GetNext(c);
    // The loop still advances i here, so the count is right without a table.
    if (!pTable) continue;
    PaperSourceEntry& e = pTable[i];
    e.dwPosition = static_cast<DWORD>(i);
    if (IsLayoutA(r)) {
      const auto* a = As<MDPaperSourceRecord>(r);
      FillPaperSource(a, e);
      e.qwMediaSizes = a->qwMediaSizes;
    } else {
      const auto* b = As<MDPaperSourceShortRecord>(r);
      FillPaperSource(b, e);
      // The short layout has the narrower mask, which is widened to the entry's field.
      e.qwMediaSizes = b->dwMediaSizes;
    }
  }
  return i;
}

// Writes the raw records at a fixed step of MD_PAPER_SOURCE_SIZE bytes, so the buffer must hold
// the count times that size. Short records are padded with zeros and longer ones cut. The length
// field is copied unchanged and still tells the layouts apart.
INT CMDXData::CopyPaperSources(BYTE* pBuffer) const {
  INT i = 0;
  for (auto c = m_paperSources.GetHead(); CRecordList::HasMore(c); ++i) {
    const ModelDataRecord* r = CRecordList::GetNext(c);
    if (!pBuffer) continue;
    BYTE* dst = pBuffer + static_cast<size_t>(i) * MD_PAPER_SOURCE_SIZE;
    DWORD n = r->dwLength < MD_PAPER_SOURCE_SIZE ? r->dwLength : MD_PAPER_SOURCE_SIZE;
    std::memcpy(dst, r, n);
    std::memset(dst + n, 0, MD_PAPER_SOURCE_SIZE - n);
  }
  return i;
}

void CMDXData::FillDeviceOption(const ModelDataRecord* pRecord, DeviceOptionEntry* pEntry) const {
  const auto* r = As<MDDeviceOptionRecord>(pRecord);
  pEntry->dwDescriptionId = r->wDescriptionId;
  pEntry->dwStringId = r->wStringId;
  pEntry->dwPath = r->wPath;
  pEntry->dwConflicts = r->dwConflicts;
  pEntry->dwRequirements = r->dwRequirements;
}

// The option is chosen by list position. The entry is left untouched when the result is false.
bool CMDXData::GetDeviceOption(WORD wPosition, DeviceOptionEntry* pEntry) const {
  if (!pEntry) return false;
  const ModelDataRecord* r = m_deviceOptions.GetAt(wPosition);
  if (!r) return false;
  FillDeviceOption(r, pEntry);
  return true;
}

// Returns the number of options with or without a table, and shares FillDeviceOption with the
// single lookup so that both give the same fields.
INT CMDXData::GetDeviceOptionTable(DeviceOptionEntry* pTable) const {
  INT i = 0;
  for (auto c = m_deviceOptions.GetHead(); CRecordList::HasMore(c); ++i) {
    const ModelDataRecord* r = CRecordList::GetNext(c);
    if (pTable) FillDeviceOption(r, &pTable[i]);
  }
  return i;
}

// Only the first memory record is used, and without one the count is 0. IsMDRecordSound has
// checked that this many 2-byte values fit in the record.
WORD CMDXData::GetMemoryCount() const {
  const ModelDataRecord* r = m_memory.GetAt(0);
  return r ? As<MDValueListRecord>(r)->wCount : 0;
}

// Points at the 2-byte values directly behind the fixed part. The pointer leads into the image, so
// it ends with FreeData or the next load. GetMemoryCount gives the number of values.
const BYTE* CMDXData::GetMemoryList() const {
  const ModelDataRecord* r = m_memory.GetAt(0);
  return r ? reinterpret_cast<const BYTE*>(r) + MD_VALUE_LIST_SIZE : nullptr;
}

WORD CMDXData::GetRamDiskCount() const {
  const ModelDataRecord* r = m_ramDisk.GetAt(0);
  return r ? As<MDValueListRecord>(r)->wCount : 0;
}

// Lives as long as the loaded image, like the memory list, and is null without a RAM-disk record.
const BYTE* CMDXData::GetRamDiskList() const {
  const ModelDataRecord* r = m_ramDisk.GetAt(0);
  return r ? reinterpret_cast<const BYTE*>(r) + MD_VALUE_LIST_SIZE : nullptr;
}

// Falls back to the first quality record if none has the id, so null is returned only when the
// model has no such records. A caller that needs an exact match has to compare wPdlId.
const ModelDataRecord* CMDXData::GetPdlQualityEntry(WORD wPdlId) const {
  for (auto c = m_qualities.GetHead(); CRecordList::HasMore(c);) {
    const ModelDataRecord* r = CRecordList::GetNext(c);
    if (As<MDPdlQualityRecord>(r)->wPdlId == wPdlId) return r;
  }
  return m_qualities.GetAt(0);
}

// Unlike GetPdlQualityEntry this has no fallback: an unknown id gives false. The first record with
// the id settles the answer, and later ones are not searched.
bool CMDXData::FindPdlQuality(WORD wPdlId, DWORD dwKind) const {
  for (auto c = m_qualities.GetHead(); CRecordList::HasMore(c);) {
    const auto* q = As<MDPdlQualityRecord>(CRecordList::GetNext(c));
    if (q->wPdlId != wPdlId) continue;
    // The count comes from the file, so it is limited to the size of the array.
    UINT slots = q->wSlotCount < MD_PDL_QUALITY_SLOTS ? q->wSlotCount : MD_PDL_QUALITY_SLOTS;
    for (UINT k = 0; k < slots; ++k)
      if (q->wSlots[k] == static_cast<WORD>(dwKind)) return true;
    return false;
  }
  return false;
}

// The first slot is the default. For an unknown id it comes from the model's first quality record,
// and 2 is returned only if there are no records.
WORD CMDXData::GetDefaultPdlQuality(WORD wPdlId) const {
  const ModelDataRecord* r = GetPdlQualityEntry(wPdlId);
  return r ? As<MDPdlQualityRecord>(r)->wSlots[0] : 2;
}
