// CUdmjConverter: the section-table file, the model bundle, the section
// builders and the MDX and XML model files they end in.
#include "framework/modeldata/udmj_converter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "framework/debug.h"
#include "framework/modeldata/file_replace.h"
#include "framework/modeldata/record.h"
#include "platform/com.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/oleauto.h"
#include "platform/strings.h"
#include "platform/xml.h"

namespace {

// Largest source file read, and most record bytes one model may make.
constexpr uint64_t kMaxSourceFile = 256u << 20;
constexpr uint64_t kMaxOutput = 64u << 20;

constexpr size_t kInputMasks = 512;
constexpr size_t kOutputMasks = 128;
constexpr size_t kMaxLists = 32;
constexpr size_t kNameChars = 11;

WORD Get16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD Get32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}
void Put16(BYTE* p, WORD v) { std::memcpy(p, &v, 2); }
void Put32(BYTE* p, DWORD v) { std::memcpy(p, &v, 4); }

uint64_t AlignUp(uint64_t value, uint64_t step) { return (value + step - 1) / step * step; }

// A read-only view of bytes; reads past its end give zeros.
struct Bytes {
  const BYTE* p = nullptr;
  uint64_t cb = 0;

  BYTE U8(uint64_t off) const { return off < cb ? p[off] : 0; }
  WORD U16(uint64_t off) const {
    BYTE b[2] = {};
    Copy(b, off, 2);
    return Get16(b);
  }
  DWORD U32(uint64_t off) const {
    BYTE b[4] = {};
    Copy(b, off, 4);
    return Get32(b);
  }
  // Copies n bytes from off; the part outside the view stays as it is in
  // the destination (zero in a new record).
  void Copy(BYTE* dst, uint64_t off, uint64_t n) const {
    if (off >= cb) return;
    std::memcpy(dst, p + off, static_cast<size_t>(std::min<uint64_t>(n, cb - off)));
  }
};

// Reads a whole file of at most kMaxSourceFile bytes.
bool ReadWholeFile(LPCWSTR pszPath, std::vector<BYTE>* pOut) {
  pOut->clear();
  if (!pszPath || !*pszPath) return false;
  HANDLE h = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  bool ok = GetFileSizeEx(h, &size) && size.QuadPart >= 0 && static_cast<uint64_t>(size.QuadPart) <= kMaxSourceFile;
  if (ok) {
    pOut->resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (ok && done < pOut->size()) {
      DWORD got = 0;
      ok = ReadFile(h, pOut->data() + done, static_cast<DWORD>(pOut->size() - done), &got, nullptr) && got > 0;
      done += got;
    }
  }
  CloseHandle(h);
  if (!ok) pOut->clear();
  return ok;
}

bool ReadAt(HANDLE h, uint64_t offset, void* pBuffer, DWORD cb) {
  LARGE_INTEGER pos;
  pos.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(h, pos, nullptr, FILE_BEGIN)) return false;
  DWORD done = 0;
  while (done < cb) {
    DWORD got = 0;
    if (!ReadFile(h, static_cast<BYTE*>(pBuffer) + done, cb - done, &got, nullptr) || got == 0) return false;
    done += got;
  }
  return true;
}

bool SameModelName(const char* a, const char* b) { return std::strncmp(a, b, kNameChars) == 0; }

// Fixed part of a variable-size item, read to learn the item's size.
DWORD FixedPart(DWORD dwTableId) {
  switch (dwTableId) {
    case 1: return 432;
    case 3: return 24;
    case 10:
    case 11: return 8;
    case 12: return 20;
    case 13: return 12;
    case 14: return 4;
    case 15:
    case 22: return 2;
    default: return 0;
  }
}

// Size of the items of a fixed-size table, 0 for a variable or unknown one.
DWORD FixedItemSize(DWORD dwTableId) {
  switch (dwTableId) {
    case 2: return 16;
    case 4: return 10;
    case 5: return 40;
    case 6:
    case 8: return 12;
    case 7: return 18;
    case 16: return 28;
    case 17:
    case 254:
    case 255: return 4;
    case 18: return 58;
    case 19: return 34;
    case 20: return 66;
    case 21: return 20;
    default: return 0;
  }
}

// Size of a variable-size item from its first bytes.
uint64_t VariableItemSize(DWORD dwTableId, const Bytes& item) {
  switch (dwTableId) {
    case 1: return 432u + 2u * item.U16(46);
    case 3: return 24u + 4u * item.U16(20);
    case 10:
    case 11:
    case 13: return item.U32(0);
    case 12: return 20u + static_cast<uint64_t>(item.U32(16));
    case 14: return 4u + 2u * item.U16(0);
    case 15:
    case 22: return 2u + 2u * item.U16(0);
    default: return 0;
  }
}

}  // namespace

// ---- Bundle ---------------------------------------------------------------------

bool CUdmjBundle::Open(LPCWSTR pszPath) {
  Close();
  if (!pszPath || !*pszPath) return false;
  m_hFile = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m_hFile == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  BYTE header[8] = {};
  if (!GetFileSizeEx(m_hFile, &size) || !ReadAt(m_hFile, 0, header, sizeof(header)) ||
      Get32(header) != UDMJ_SIGNATURE || Get32(header + 4) == 0) {
    Close();
    return false;
  }
  const uint64_t fileSize = static_cast<uint64_t>(size.QuadPart);
  const DWORD dwCount = Get32(header + 4);
  uint64_t offset = 8;
  // Each entry takes at least its 16-byte header, so the file bounds the walk.
  for (DWORD i = 0; i < dwCount && offset + 16 <= fileSize; ++i) {
    BYTE entryHeader[16] = {};
    if (!ReadAt(m_hFile, offset, entryHeader, sizeof(entryHeader))) break;
    const DWORD dwSize = Get32(entryHeader + 12);
    if (dwSize < 16 || offset + dwSize > fileSize) break;
    Entry e = {};
    std::memcpy(e.szName, entryHeader, 12);
    e.dwOffset = static_cast<DWORD>(offset);
    e.dwSize = dwSize;
    m_entries.push_back(e);
    offset += dwSize;
  }
  if (m_entries.empty()) {
    Close();
    return false;
  }
  m_bLoaded = true;
  return true;
}

DWORD CUdmjBundle::FindModel(LPCSTR pszName, BYTE* pBuffer, DWORD cbBuffer) {
  if (!m_bLoaded || !pszName) return 0;
  for (const Entry& e : m_entries) {
    if (!SameModelName(e.szName, pszName)) continue;
    if (pBuffer && cbBuffer >= e.dwSize && !ReadAt(m_hFile, e.dwOffset, pBuffer, e.dwSize)) return 0;
    return e.dwSize;
  }
  return 0;
}

void CUdmjBundle::Close() {
  if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
  m_entries.clear();
  m_bLoaded = false;
}

// ---- Construction -----------------------------------------------------------------

CUdmjConverter::CUdmjConverter(LPCWSTR pszSectionTablePath, LPCWSTR pszBundlePath)
    : m_hrComInit(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)),
      m_strSectionPath(pszSectionTablePath ? pszSectionTablePath : u""),
      m_strBundlePath(pszBundlePath ? pszBundlePath : u"") {}

CUdmjConverter::CUdmjConverter(LPCWSTR pszModelListPath)
    : m_hrComInit(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)),
      m_strListPath(pszModelListPath ? pszModelListPath : u"") {}

CUdmjConverter::~CUdmjConverter() {
  m_records.RemoveAll();
  m_bundle.Close();
  CloseSectionFile();
  if (SUCCEEDED(m_hrComInit)) CoUninitialize();
}

void CUdmjConverter::CloseSectionFile() {
  m_sectionFile.clear();
  m_directory.clear();
  m_bDirectoryLoaded = false;
  for (Table& t : m_tables) t = Table();
}

// ---- Section-table file -----------------------------------------------------------

bool CUdmjConverter::OpenSectionFile(LPCWSTR pszPath) {
  CloseSectionFile();
  if (!ReadWholeFile(pszPath, &m_sectionFile) || m_sectionFile.size() < 12) return false;
  for (int i = 0; i < 3; ++i) m_adwHeader[i] = Get32(m_sectionFile.data() + 4 * i);
  if (m_adwHeader[0] != UDMJ_SIGNATURE) return false;
  const int nEntries = std::popcount(m_adwHeader[1]);
  if (12u + 20u * static_cast<size_t>(nEntries) > m_sectionFile.size()) return false;
  m_directory.resize(static_cast<size_t>(nEntries));
  if (nEntries > 0)
    std::memcpy(m_directory.data(), m_sectionFile.data() + 12, m_directory.size() * sizeof(UdmjDirectoryEntry));
  m_bDirectoryLoaded = true;
  return true;
}

const UdmjDirectoryEntry* CUdmjConverter::FindDirectoryEntry(DWORD dwTableId) const {
  if (!m_bDirectoryLoaded) return nullptr;
  for (const UdmjDirectoryEntry& e : m_directory)
    if (e.dwTableId == dwTableId) return &e;
  return nullptr;
}

DWORD CUdmjConverter::GetDirectoryValue(DWORD dwTableId, int nField) const {
  const UdmjDirectoryEntry* e = FindDirectoryEntry(dwTableId);
  if (!e) return 0;
  switch (nField) {
    case 1: return e->dwItemCount;
    case 2: return e->dwTableSize;
    case 3: return e->dwTableOffset;
    case 4: return e->dwSubItemOffset;
    default: return 0;
  }
}

namespace {
// The part of a table that lies in the file: [offset, offset + size).
struct Extent {
  uint64_t offset = 0;
  uint64_t size = 0;
};
Extent TableExtent(const UdmjDirectoryEntry* e, size_t fileSize) {
  Extent x;
  if (!e || e->dwTableOffset == 0 || e->dwItemCount == 0 || e->dwTableOffset >= fileSize) return x;
  x.offset = e->dwTableOffset;
  x.size = std::min<uint64_t>(e->dwTableSize, fileSize - x.offset);
  return x;
}
}  // namespace

const CUdmjConverter::Table& CUdmjConverter::IndexTable(DWORD dwTableId) {
  Table& t = m_tables[dwTableId & 0xFF];
  if (t.bIndexed) return t;
  t.bIndexed = true;
  const UdmjDirectoryEntry* e = FindDirectoryEntry(dwTableId);
  const Extent x = TableExtent(e, m_sectionFile.size());
  const DWORD dwFixed = FixedPart(dwTableId);
  if (x.size == 0 || dwFixed == 0) return t;
  const bool bAligned = dwTableId == 3 || dwTableId == 12;
  uint64_t pos = 0;
  for (DWORD n = 0; n < e->dwItemCount; ++n) {
    if (bAligned) pos = AlignUp(pos, 4);
    if (pos + dwFixed > x.size) break;
    Bytes head{m_sectionFile.data() + x.offset + pos, dwFixed};
    const uint64_t size = VariableItemSize(dwTableId, head);
    // An item that cannot hold its own fixed part or leaves the table ends the walk.
    if (size < dwFixed || pos + size > x.size) break;
    t.items.push_back({static_cast<DWORD>(x.offset + pos), static_cast<DWORD>(size)});
    pos += size;
  }
  return t;
}

CUdmjConverter::Span CUdmjConverter::ItemSpan(DWORD dwTableId, DWORD dwItem) {
  if (dwTableId > 0xFF) return {};
  const DWORD dwSize = FixedItemSize(dwTableId);
  if (dwSize == 0) {
    const Table& t = IndexTable(dwTableId);
    return dwItem < t.items.size() ? t.items[dwItem] : Span{};
  }
  const UdmjDirectoryEntry* e = FindDirectoryEntry(dwTableId);
  const Extent x = TableExtent(e, m_sectionFile.size());
  if (x.size == 0 || dwItem >= e->dwItemCount) return {};
  const uint64_t pos = static_cast<uint64_t>(dwItem) * dwSize;
  if (pos + dwSize > x.size) return {};
  return {static_cast<DWORD>(x.offset + pos), dwSize};
}

DWORD CUdmjConverter::ReadTableItem(DWORD dwTableId, DWORD dwItem, BYTE* pBuffer, DWORD cbBuffer) {
  const Span s = ItemSpan(dwTableId, dwItem);
  if (s.dwSize && pBuffer && cbBuffer >= s.dwSize) std::memcpy(pBuffer, m_sectionFile.data() + s.dwOffset, s.dwSize);
  return s.dwSize;
}

DWORD CUdmjConverter::ReadSubItem(DWORD dwSubItem, BYTE* pBuffer, DWORD cbBuffer) {
  const UdmjDirectoryEntry* e = FindDirectoryEntry(3);
  const Extent x = TableExtent(e, m_sectionFile.size());
  if (x.size == 0 || e->dwSubItemOffset > x.size) return 0;
  if (dwSubItem >= (x.size - e->dwSubItemOffset) / 20) return 0;
  if (pBuffer && cbBuffer >= 20)
    std::memcpy(pBuffer, m_sectionFile.data() + x.offset + e->dwSubItemOffset + 20ull * dwSubItem, 20);
  return 20;
}

// ---- Model --------------------------------------------------------------------------

const CUdmjConverter::SectionList* CUdmjConverter::GetSection(DWORD dwTableId) {
  if (!m_bBlobLoaded) return nullptr;
  if (!m_bListsFilled) {
    m_bListsFilled = true;
    m_dwListCount = 0;
    size_t pos = 16;
    while (m_dwListCount < kMaxLists && pos + 8 <= m_blob.size()) {
      const BYTE* p = m_blob.data() + pos;
      const DWORD dwCount = Get16(p + 4);
      if (pos + 8 + 4ull * dwCount > m_blob.size()) break;
      m_lists[m_dwListCount++] = {Get32(p), dwCount, p + 8};
      pos += 8 + 4ull * dwCount;
    }
  }
  for (DWORD i = 0; i < m_dwListCount; ++i)
    if (m_lists[i].dwTableId == dwTableId) return &m_lists[i];
  return nullptr;
}

namespace {
DWORD ListItem(const void* pItems, DWORD k) { return Get16(static_cast<const BYTE*>(pItems) + 4 * k); }
}  // namespace

BYTE* CUdmjConverter::AddRecord(WORD wSection, WORD wIndex, size_t cbLength) {
  if (cbLength < MD_RECORD_HEADER_SIZE || cbLength > kMaxOutput - std::min<uint64_t>(m_cbOutput, kMaxOutput)) {
    DebugPrint("CUdmjConverter: the records of section %u grow too large\n", static_cast<unsigned>(wSection));
    return nullptr;
  }
  BYTE* p = m_records.Add(static_cast<INT>(cbLength));
  if (!p) return nullptr;
  m_cbOutput += cbLength;
  Put16(p, wSection);
  Put16(p + 2, wIndex);
  Put32(p + 4, static_cast<DWORD>(cbLength));
  Put32(p + 8, MD_SIGNATURE);
  return p;
}

DWORD CUdmjConverter::LoadModel(LPCSTR pszName) {
  if (!pszName) return UDMJ_NO_SUCH_MODEL;
  if (!m_bBlobLoaded || !SameModelName(m_strModelName.c_str(), pszName)) {
    m_strModelName.assign(pszName, strnlen(pszName, MAX_PATH - 1));
    const DWORD dwSize = m_bundle.FindModel(pszName, nullptr, 0);
    if (dwSize == 0) return UDMJ_NO_SUCH_MODEL;
    m_blob.assign(dwSize, 0);
    m_bBlobLoaded = false;
    m_bListsFilled = false;
    if (m_bundle.FindModel(pszName, m_blob.data(), dwSize) != dwSize) return UDMJ_BAD_BUNDLE;
    m_bBlobLoaded = true;
    ++m_nBlobReads;
  }
  m_records.RemoveAll();
  m_cbOutput = 0;
  m_nOptionCount = 0;
  std::memset(m_abOptionAttributes, 0, sizeof(m_abOptionAttributes));

  const bool ok = BuildModelHeader() && BuildDeviceOptions() && BuildEntryCodes() && BuildMediaSizes() &&
                  BuildFixed(MD_SECTION_UDMJ_18, 18, 70, false, {{12, 0, 58}}) &&
                  BuildFixed(MD_SECTION_MEDIA_TYPE, 4, MD_MEDIA_TYPE_SIZE, true, {{12, 0, 7}, {20, 8, 2}}) &&
                  BuildFixed(MD_SECTION_PAPER_SOURCE, 5, MD_PAPER_SOURCE_SIZE, true, {{12, 0, 4}, {16, 8, 30}}) &&
                  BuildFixed(MD_SECTION_OUTPUT_BIN, 6, MD_OUTPUT_BIN_SIZE, false, {{12, 0, 9}, {22, 10, 2}}) &&
                  BuildFixed(MD_SECTION_RESOLUTION, 7, MD_RESOLUTION_SIZE, false, {{12, 0, 17}}) &&
                  BuildPdlQualities() && BuildValueLists(MD_SECTION_MEMORY) && BuildValueLists(MD_SECTION_RAMDISK) &&
                  BuildFixed(MD_SECTION_FINISHER, 16, MD_FINISHER_SIZE, false, {{12, 0, 10}, {22, 12, 9}, {32, 22, 4}}) &&
                  BuildFixed(MD_SECTION_MAILBOX, 17, MD_MAILBOX_SIZE, false, {{12, 0, 4}}) &&
                  BuildTextTable(MD_SECTION_STRING_TABLE) && BuildTextTable(MD_SECTION_DRIVER_FONT) &&
                  BuildLanguageEntries() && BuildBinaryTables() && BuildPdlCommands() && BuildCommandOrder();
  if (ok) return UDMJ_OK;
  m_records.RemoveAll();
  m_cbOutput = 0;
  return UDMJ_SECTION_FAILED;
}

namespace {
Bytes View(const std::vector<BYTE>& file, DWORD dwOffset, DWORD dwSize) {
  return dwSize ? Bytes{file.data() + dwOffset, dwSize} : Bytes{};
}
}  // namespace

template <class Fn>
bool CUdmjConverter::ForEachListed(DWORD dwTable, bool bMandatory, bool bSkipEmpty, Fn&& fn) {
  const SectionList* pList = GetSection(dwTable);
  if (!pList) return !bMandatory;
  for (DWORD k = 0; k < pList->dwCount; ++k) {
    const Span s = ItemSpan(dwTable, ListItem(pList->pItems, k));
    if (bSkipEmpty && !s.dwSize) continue;
    if (!fn(k, View(m_sectionFile, s.dwOffset, s.dwSize))) return false;
  }
  return true;
}

bool CUdmjConverter::BuildModelHeader() {
  const SectionList* pList = GetSection(1);
  if (!pList || pList->dwCount == 0) return false;
  const Span s = ItemSpan(1, ListItem(pList->pItems, 0));
  if (!s.dwSize) return false;
  const Bytes item = View(m_sectionFile, s.dwOffset, s.dwSize);
  const WORD n = item.U16(46);
  BYTE* r = AddRecord(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE + 2u * n);
  if (!r) return false;
  item.Copy(r + 12, 4, 42);
  item.Copy(r + 54, 48, 120);
  Put16(r + 174, n);
  item.Copy(r + 176, 168, 14);
  Put32(r + 190, item.U32(184) & 0x0FFFFFFFu);
  item.Copy(r + 194, 188, 20);
  Put32(r + 214, item.U32(208) & ~((1u << 27) | (1u << 29)));
  r[218] = item.U8(212) & 1;
  item.Copy(r + 226, 220, 24);
  const DWORD dw192 = item.U32(192);
  Put16(r + 250, (dw192 & (1u << 30)) ? item.U16(244) : static_cast<WORD>((item.U32(188) >> 9) & 0xF));
  item.Copy(r + 252, 246, 68);
  for (DWORD k = 0; k < n; ++k) Put16(r + MD_MODEL_HEADER_SIZE + 2 * k, item.U16(432 + 2 * k));

  const DWORD dwLanguage = item.U32(0);
  // A model marked for both language levels gets the level-3 line alone:
  // readers skip exactly one line.
  m_bLevel3 = (dwLanguage & 2) != 0;
  m_bLevel2 = (dwLanguage & 1) != 0 && !m_bLevel3;
  m_wFormatVersion = item.U16(8);
  m_bPerPdlMediaSizes = (dw192 & (1u << 20)) != 0;
  m_wPdlCount = n;
  for (DWORD k = 0; k < 20; ++k) m_awPdlIds[k] = k < n ? item.U16(432 + 2 * k) : 0;
  return true;
}

bool CUdmjConverter::BuildDeviceOptions() {
  m_nOptionCount = 0;
  return ForEachListed(2, true, false, [this](DWORD k, const Bytes& item) {
    BYTE* r = AddRecord(MD_SECTION_DEVICE_OPTION, static_cast<WORD>(k), MD_DEVICE_OPTION_SIZE);
    if (!r) return false;
    item.Copy(r + 12, 0, 6);
    item.Copy(r + 18, 8, 8);
    if (k < 32) {
      m_abOptionAttributes[k] = item.U8(6);
      m_nOptionCount = static_cast<int>(k + 1);
    }
    return true;
  });
}

bool CUdmjConverter::BuildFixed(WORD wSection, DWORD dwTable, DWORD cbRecord, bool bMandatory,
                                std::initializer_list<CopyRange> ranges) {
  return ForEachListed(dwTable, bMandatory, false, [&](DWORD k, const Bytes& item) {
    BYTE* r = AddRecord(wSection, static_cast<WORD>(k), cbRecord);
    if (!r) return false;
    for (const CopyRange& c : ranges) item.Copy(r + c.wRecord, c.wItem, c.cb);
    return true;
  });
}

bool CUdmjConverter::BuildEntryCodes() {
  if (!IsVersionAtLeast(1000)) return BuildFixed(MD_SECTION_ENTRY_CODE, 8, MD_ENTRY_CODE_SIZE, false, {{12, 0, 12}});

  const SectionList* pIn = GetSection(254);
  const SectionList* pOut = GetSection(255);
  if (!pIn && !pOut) return true;
  DWORD inputMasks[kInputMasks] = {};
  DWORD outputMasks[kOutputMasks] = {};
  auto fill = [this](const SectionList* pList, DWORD dwTable, DWORD* pMasks, size_t nMasks) {
    if (!pList) return;
    for (DWORD k = 0; k < pList->dwCount && k < nMasks; ++k) {
      const Span s = ItemSpan(dwTable, ListItem(pList->pItems, k));
      pMasks[k] = View(m_sectionFile, s.dwOffset, s.dwSize).U32(0);
    }
  };
  fill(pIn, 254, inputMasks, kInputMasks);
  fill(pOut, 255, outputMasks, kOutputMasks);

  const uint64_t combinations = 1ull << m_nOptionCount;
  if (combinations > UDMJ_MAX_ENTRY_CODES) {
    DebugPrint("CUdmjConverter: %d device options make too many entry codes\n", m_nOptionCount);
    return false;
  }
  DWORD inWeight[32] = {};
  DWORD outWeight[32] = {};
  DWORD nextIn = 1;
  DWORD nextOut = 1;
  for (int p = 0; p < m_nOptionCount; ++p) {
    if (m_abOptionAttributes[p] & 1) {
      inWeight[p] = nextIn;
      nextIn <<= 1;
    }
    if (m_abOptionAttributes[p] & 2) {
      outWeight[p] = nextOut;
      nextOut <<= 1;
    }
  }
  for (uint64_t c = 0; c < combinations; ++c) {
    DWORD in = 0;
    DWORD out = 0;
    for (int p = 0; p < m_nOptionCount; ++p) {
      if (!(c & (1ull << p))) continue;
      in += inWeight[p];
      out += outWeight[p];
    }
    BYTE* r = AddRecord(MD_SECTION_ENTRY_CODE, static_cast<WORD>(c), MD_ENTRY_CODE_SIZE);
    if (!r) return false;
    Put32(r + 12, static_cast<DWORD>(c));
    Put32(r + 16, in < kInputMasks ? inputMasks[in] : 0);
    Put32(r + 20, out < kOutputMasks ? outputMasks[out] : 0);
  }
  return true;
}

bool CUdmjConverter::BuildMediaSizes() {
  const SectionList* pList = GetSection(3);
  if (!pList) return false;
  auto subItem = [this](DWORD n, BYTE* sub) {
    std::memset(sub, 0, 20);
    ReadSubItem(n, sub, 20);
  };
  std::vector<Span> items(pList->dwCount);
  for (DWORD k = 0; k < pList->dwCount; ++k) {
    items[k] = ItemSpan(3, ListItem(pList->pItems, k));
    if (!items[k].dwSize) return false;
    const Bytes item = View(m_sectionFile, items[k].dwOffset, items[k].dwSize);
    BYTE sub[20];
    subItem(item.U32(24), sub);
    BYTE* r = AddRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(k), MD_MEDIA_SIZE_SIZE);
    if (!r) return false;
    item.Copy(r + 12, 0, 4);
    std::memcpy(r + 16, sub + 2, 2);
    item.Copy(r + 18, 4, 10);
    std::memcpy(r + 28, sub + 4, 16);
    r[44] = (item.U8(14) >> 1) & 1;
    r[45] = item.U8(14) & 1;
    item.Copy(r + 46, 16, 4);
  }
  if (!m_bPerPdlMediaSizes) return true;
  for (DWORD i = 0; i < pList->dwCount; ++i) {
    const Bytes item = View(m_sectionFile, items[i].dwOffset, items[i].dwSize);
    for (DWORD j = 0; j < m_wPdlCount; ++j) {
      BYTE sub[20];
      subItem(item.U32(24 + 4 * j), sub);
      BYTE* r = AddRecord(MD_SECTION_MEDIA_SIZE_PDL, static_cast<WORD>(i * m_wPdlCount + j), MD_MEDIA_SIZE_PDL_SIZE);
      if (!r) return false;
      Put16(r + 12, j < 20 ? m_awPdlIds[j] : 1);
      std::memcpy(r + 14, sub + 2, 18);
    }
  }
  return true;
}

bool CUdmjConverter::BuildPdlQualities() {
  return ForEachListed(19, false, false, [this](DWORD k, const Bytes& item) {
    BYTE* r = AddRecord(MD_SECTION_PDL_QUALITY, static_cast<WORD>(k), MD_PDL_QUALITY_SIZE);
    if (!r) return false;
    item.Copy(r + 12, 0, 4);
    const DWORD dwSlots = std::min<DWORD>(item.U16(2), MD_PDL_QUALITY_SLOTS);
    item.Copy(r + 16, 4, 2 * dwSlots);
    item.Copy(r + 32, 20, 14);
    return true;
  });
}

bool CUdmjConverter::BuildValueLists(WORD wSection) {
  return ForEachListed(wSection, false, true, [&](DWORD, const Bytes& item) {
    const WORD n = item.U16(0);
    BYTE* r = AddRecord(wSection, 0, MD_VALUE_LIST_SIZE + 2u * n);
    if (!r) return false;
    Put16(r + 12, n);
    item.Copy(r + 14, 2, 2u * n);
    return true;
  });
}

namespace {
// Copies the zero-terminated text of cbUnit-byte characters at item offset
// t to record offset t + shift. A text that runs to the item's end loses
// its last character when the record would have no room for a terminator.
void CopyText(const Bytes& item, uint64_t t, BYTE* r, uint64_t cbRecord, uint64_t shift, unsigned cbUnit) {
  if (t >= item.cb) return;
  uint64_t len = 0;
  bool bTerminated = false;
  while (t + len + cbUnit <= item.cb) {
    bool bZero = true;
    for (unsigned b = 0; b < cbUnit; ++b) bZero = bZero && item.p[t + len + b] == 0;
    if (bZero) {
      bTerminated = true;
      break;
    }
    len += cbUnit;
  }
  if (!bTerminated && len > 0 && t + shift + len + cbUnit > cbRecord) len -= cbUnit;
  std::memcpy(r + t + shift, item.p + t, static_cast<size_t>(len));
}
}  // namespace

bool CUdmjConverter::BuildTextTable(WORD wSection) {
  const bool bStrings = wSection == MD_SECTION_STRING_TABLE;
  const DWORD dwShift = bStrings ? 8 : 6;
  return ForEachListed(wSection, false, true, [&](DWORD k, const Bytes& item) {
    const uint64_t cbRecord = item.cb + dwShift;
    BYTE* r = AddRecord(wSection, static_cast<WORD>(k), cbRecord);
    if (!r) return false;
    // The count says no more entries than the record holds.
    const uint64_t fit = item.cb >= 8 ? (item.cb - 8) / 6 : 0;
    const WORD n = static_cast<WORD>(std::min<uint64_t>(item.U16(bStrings ? 6 : 4), fit));
    if (bStrings) {
      Put16(r + 12, item.U16(4));
      Put16(r + 14, n);
    } else {
      Put16(r + 12, n);
    }
    for (DWORD e = 0; e < n; ++e) {
      const uint64_t at = 8 + 6ull * e;
      const DWORD t = item.U32(at + 2);
      Put16(r + at + dwShift, item.U16(at));
      Put32(r + at + dwShift + 2, t + dwShift);
      // Texts lie behind the entries; one said to lie among them is not copied.
      if (t >= 8 + 6ull * n) CopyText(item, t, r, cbRecord, dwShift, 2);
    }
    return true;
  });
}

bool CUdmjConverter::BuildLanguageEntries() {
  return ForEachListed(20, false, false, [&](DWORD k, const Bytes& item) {
    BYTE* r = AddRecord(MD_SECTION_LANGUAGE, static_cast<WORD>(k), 78);
    if (!r) return false;
    for (DWORD u = 0; u < 32; ++u) {
      const WORD c = item.U16(2 * u);
      if (c == 0) break;
      Put16(r + 12 + 2 * u, c);
    }
    item.Copy(r + 76, 64, 2);
    return true;
  });
}

bool CUdmjConverter::BuildBinaryTables() {
  return ForEachListed(12, false, true, [&](DWORD k, const Bytes& item) {
    const DWORD dwData = item.U32(16);
    BYTE* r = AddRecord(MD_SECTION_BINARY_TABLE, static_cast<WORD>(k), 30 + AlignUp(dwData, 4));
    if (!r) return false;
    item.Copy(r + 12, 0, 10);
    item.Copy(r + 22, 12, 4);
    Put32(r + 26, dwData);
    item.Copy(r + 30, 20, dwData);
    return true;
  });
}

bool CUdmjConverter::BuildPdlCommands() {
  return ForEachListed(13, false, true, [&](DWORD k, const Bytes& item) {
    const uint64_t cbRecord = AlignUp(item.cb + 6, 4);
    BYTE* r = AddRecord(MD_SECTION_PDL_COMMAND, static_cast<WORD>(k), cbRecord);
    if (!r) return false;
    item.Copy(r + 12, 4, 4);
    // The count says no more commands than the record holds.
    const uint64_t fit = item.cb >= 12 ? (item.cb - 12) / 8 : 0;
    const WORD c = static_cast<WORD>(std::min<uint64_t>(item.U16(8), fit));
    Put16(r + 16, c);
    for (DWORD e = 0; e < c; ++e) {
      const uint64_t at = 12 + 8ull * e;
      item.Copy(r + at + 6, at, 8);
      const DWORD dwValue = item.U32(at + 4);
      if (!(dwValue & 0x80000000u)) continue;
      const DWORD t = dwValue & 0x7FFFFFFFu;
      // Strings lie behind the commands and inside the item.
      if (t >= item.cb || t < 12 + 8ull * c) continue;
      Put32(r + at + 10, 0x80000000u | (t + 6));
      CopyText(item, t, r, cbRecord, 6, 1);
    }
    return true;
  });
}

bool CUdmjConverter::BuildCommandOrder() {
  return ForEachListed(14, false, true, [&](DWORD k, const Bytes& item) {
    const WORD n = item.U16(0);
    BYTE* r = AddRecord(MD_SECTION_COMMAND_ORDER, static_cast<WORD>(k), item.cb + 10);
    if (!r) return false;
    Put16(r + 12, n);
    item.Copy(r + 14, 4, 2u * n);
    return true;
  });
}

// ---- Output -------------------------------------------------------------------------

DWORD CUdmjConverter::SaveMDX(LPCWSTR pszPath) {
  std::vector<BYTE> out;
  out.reserve(static_cast<size_t>(m_cbOutput) + 48);
  auto languageLine = [&out](char digit) {
    char line[32] = {};
    std::memcpy(line, "*LanguageLevel: \"2\"\r\n", 21);
    line[17] = digit;
    out.insert(out.end(), line, line + sizeof(line));
  };
  if (m_bLevel2) languageLine('2');
  if (m_bLevel3) languageLine('3');
  out.insert(out.end(), 16, 0);
  for (INT i = 0; i < m_records.GetCount(); ++i) {
    const BYTE* p = m_records.GetAt(i);
    out.insert(out.end(), p, p + m_records.GetElementSize(i));
  }
  m_records.RemoveAll();
  m_cbOutput = 0;
  if (!WriteFileReplacing(pszPath, {{out.data(), out.size()}})) {
    DebugPrint(
        "Could not save the file!\n\nThe file might be write-protected,\npossibly due to the destination file\n"
        "not being checked out of source control.\n\nYou will need to manually check out\nthe destination *.mdx "
        "file first,\nthen try again.\n");
    return UDMJ_CANNOT_WRITE;
  }
  return UDMJ_OK;
}

DWORD CUdmjConverter::Convert(LPCSTR pszModelName, LPCWSTR pszMdxPath) {
  if (!pszModelName || !*pszModelName) return UDMJ_NO_MODEL_NAME;
  if (!pszMdxPath || !*pszMdxPath) return UDMJ_NO_TARGET_PATH;
  if (!m_bDirectoryLoaded && !OpenSectionFile(m_strSectionPath.c_str())) return UDMJ_BAD_SECTION_FILE;
  if (!m_bundle.IsLoaded() && !m_bundle.Open(m_strBundlePath.c_str())) return UDMJ_BAD_BUNDLE;
  const DWORD dwResult = LoadModel(pszModelName);
  if (dwResult != UDMJ_OK) return dwResult;
  return SaveMDX(pszMdxPath);
}

// ---- XML model list -------------------------------------------------------------------

DWORD CUdmjConverter::WriteModelList(LPCSTR pszModelName, LPCWSTR pszOutputPath) {
  m_bWroteModelFile = false;
  std::u16string name;
  if (pszModelName) {
    const int cch = MultiByteToWideChar(CP_ACP, 0, pszModelName, -1, nullptr, 0);
    if (cch > 0) {
      name.resize(static_cast<size_t>(cch));
      MultiByteToWideChar(CP_ACP, 0, pszModelName, -1, name.data(), cch);
      name.resize(static_cast<size_t>(cch - 1));
    }
  }

  zv::com::ComPtr<IXMLDOMDocument> pDoc;
  if (FAILED(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                              reinterpret_cast<void**>(&pDoc))) ||
      !pDoc)
    return UDMJ_CANNOT_WRITE;
  pDoc->put_async(VARIANT_FALSE);
  pDoc->put_validateOnParse(VARIANT_FALSE);
  pDoc->put_resolveExternals(VARIANT_FALSE);
  VARIANT_BOOL loaded = VARIANT_FALSE;
  zv::com::Variant source = zv::com::Variant::String(m_strListPath);
  if (FAILED(pDoc->load(source, &loaded)) || loaded != VARIANT_TRUE) return UDMJ_CANNOT_WRITE;

  zv::com::ComPtr<IXMLDOMElement> pRoot;
  if (FAILED(pDoc->get_documentElement(&pRoot)) || !pRoot) return UDMJ_OK;
  zv::com::ComPtr<IXMLDOMNode> pChild;
  pRoot->get_firstChild(&pChild);
  while (pChild) {
    zv::com::ComPtr<IXMLDOMNamedNodeMap> pAttributes;
    zv::com::ComPtr<IXMLDOMNode> pFirst;
    zv::com::Bstr text;
    if (SUCCEEDED(pChild->get_attributes(&pAttributes)) && pAttributes &&
        SUCCEEDED(pAttributes->get_item(0, &pFirst)) && pFirst && SUCCEEDED(pFirst->get_text(text.Out())) &&
        text.View() == name)
      break;
    zv::com::ComPtr<IXMLDOMNode> pNext;
    pChild->get_nextSibling(&pNext);
    pChild = pNext;
  }
  if (!pChild) return UDMJ_OK;

  zv::com::Bstr xml;
  if (FAILED(pChild->get_xml(xml.Out()))) return UDMJ_CANNOT_WRITE;
  const std::u16string body = std::u16string(u"<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\"?>") +
                              u"\n<models>" + xml.Str() + u"\n</models>";
  // Text-mode output: every line end becomes CR LF, after a byte-order mark.
  std::u16string text(1, u'\xFEFF');
  text.reserve(body.size() + body.size() / 16 + 2);
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == u'\n' && (i == 0 || body[i - 1] != u'\r')) text += u'\r';
    text += body[i];
  }
  if (!WriteFileReplacing(pszOutputPath, {{text.data(), text.size() * sizeof(char16_t)}})) return UDMJ_CANNOT_WRITE;
  m_bWroteModelFile = true;
  return UDMJ_OK;
}

// ---- Wide-name forms --------------------------------------------------------------------

DWORD ConvertUdmjModel(const std::u16string& sectionTablePath, const std::u16string& bundlePath,
                       const std::string& modelName, const std::u16string& mdxPath) {
  CUdmjConverter converter(sectionTablePath.c_str(), bundlePath.c_str());
  return converter.Convert(modelName.c_str(), mdxPath.c_str());
}

DWORD WriteUdmjModelList(const std::u16string& modelListPath, const std::string& modelName,
                         const std::u16string& outputPath) {
  CUdmjConverter converter(modelListPath.c_str());
  const DWORD dwResult = converter.WriteModelList(modelName.c_str(), outputPath.c_str());
  return dwResult == UDMJ_OK && !converter.WroteModelFile() ? UDMJ_NO_SUCH_MODEL : dwResult;
}
