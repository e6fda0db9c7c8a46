// The Profile page's reader and writer of profile files (manage_profile.h).
#include "profile/manage_profile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/ctrlset_collection_api.h"
#include "framework/custom_paper_store.h"
#include "framework/debug.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/private_block.h"
#include "profile/profile_page.h"
#include "profiles/jtprofzvp.h"

using zv::profiles::FixedItemKind;
using zv::profiles::FixedItemRow;
using zv::profiles::ItemArea;
using zv::profiles::VariableItemRow;

namespace {

// A value from kCustomPaperSizeBase up names a custom paper by its index in a list, and a lower
// one is matched against the model's media size records.
constexpr DWORD kItemPaperSize = 7;
constexpr DWORD kItemPrintQuality = 13;
constexpr DWORD kItemYResolution = 16;
// The DWORD item whose target keeps a bool of the value's low 16 bits.
constexpr DWORD kItemListEnhancement = 212;
// The DWORD item that sets its flag bit for any value but 0.
constexpr DWORD kItemFlagBit = 115;

// A DWORD item starts with its id in 4 bytes and its value in the next 4.
constexpr DWORD kDwordItemSize = zv::profiles::kFixedItemSize;
// The header has the id at offset 0 and the data length at offset 4; that length leaves out the
// header, so the walks add both to reach the next item.
constexpr DWORD kBufferItemHeader = zv::profiles::kVariableItemHeaderSize;
constexpr DWORD kFormNameBytes = sizeof(DEVMODEW::dmFormName);

// The highest resolution a model takes for a profile: 300 or a higher one
// of its records; PDL classes 1, 2 and 7 take none of 1200 dpi or more.
constexpr WORD kLowestTopResolution = 300;
constexpr WORD kHighResolution = 1200;

// A linear search where the first row with the id wins. Null means the table has no such item, and
// the copy then skips it.
const FixedItemRow* FindDwordRow(DWORD dwId) {
  size_t n = 0;
  const FixedItemRow* rows = zv::profiles::FixedItemTable(&n);
  for (size_t i = 0; i < n; ++i)
    if (rows[i].dwCode == dwId) return &rows[i];
  return nullptr;
}

const VariableItemRow* FindBufferRow(DWORD dwId) {
  size_t n = 0;
  const VariableItemRow* rows = zv::profiles::VariableItemTable(&n);
  for (size_t i = 0; i < n; ++i)
    if (rows[i].dwCode == dwId) return &rows[i];
  return nullptr;
}

// Null stands for a block id without a trace line, so the caller must test the result before it
// prints.
const char* FoundBlockLine(WORD wId) {
  switch (wId) {
    case kBlockIdPrologEpilog: return "Found - PRIVATE_DATA_ID_PROLOGEPILOG\n";
    case kBlockIdWatermark: return "Found - PRIVATE_DATA_ID_WATERMARK\n";
    case kBlockIdOverlay: return "Found - PRIVATE_DATA_ID_OVERLAY\n";
    case kBlockIdProfile: return "Found - PRIVATE_DATA_ID_PROFIL\n";
    case kBlockIdSecurityWatermark: return "Found - PRIVATE_DATA_ID_SECURITYWMARK\n";
    case kBlockIdSecurityPackage: return "Found - PRIVATE_DATA_ID_SECURITYPKG\n";
    default: return nullptr;
  }
}

// Starting from 0 and filling the low bytes works because Windows is little-endian: cb 2 over the
// bytes 34 12 (hex) gives 0x1234. The memcpy also lets p be unaligned.
DWORD ReadUnsigned(const BYTE* p, DWORD cb) {
  DWORD v = 0;
  std::memcpy(&v, p, std::min<DWORD>(cb, 4));
  return v;
}
// Stores the low cb bytes of v, 4 at most; in a wider field the bytes behind them keep their
// value.
void WriteUnsigned(BYTE* p, DWORD cb, DWORD v) { std::memcpy(p, &v, std::min<DWORD>(cb, 4)); }

// Where a DWORD or buffer item lands: the DEVMODE's public part, or its
// pdMain block, each only as far as it is really there.
struct Targets {
  BYTE* pPublic = nullptr;
  DWORD cbPublic = 0;
  BYTE* pMain = nullptr;
  DWORD cbMain = 0;
  // Gives a pointer only if the whole field fits, otherwise null, and callers then skip the item.
  // With cbPublic 220, a 4-byte field at offset 216 passes and one at 218 does not, as it would
  // end at 222.
  BYTE* Field(ItemArea area, DWORD off, DWORD cb) const {
    if (area == ItemArea::kPublic) return off + cb <= cbPublic ? pPublic + off : nullptr;
    return pMain && off + cb <= cbMain ? pMain + off : nullptr;
  }
};

}  // namespace

// A constructor has no result to return, so a failure shows as an empty m_pStore or an empty
// m_defaultDevMode, which IsReady() tests.
ManageProfile::ManageProfile(const DEVMODEW* /*pPageDevMode*/, INT /*nPlatformKind*/, CApiCtrlSetCollection* pOwner,
                             ApiControlSetProfil* pPage, PRINTER_SETUP* pSetup, LPCWSTR pszPrinter, bool /*bAnsi*/,
                             HANDLE hPrinter)
    : m_pOwner(pOwner), m_pPage(pPage), m_pSetup(pSetup), m_hPrinter(hPrinter) {
  // A name too long for the member is cut so that the terminator still fits.
  if (pszPrinter) {
    size_t n = 0;
    while (n + 1 < std::size(m_wszPrinter) && pszPrinter[n]) ++n;
    std::memcpy(m_wszPrinter, pszPrinter, n * sizeof(WCHAR));
    m_wszPrinter[n] = 0;
  }
  CApiUIManager* pUI = m_pOwner ? m_pOwner->GetUIManager() : nullptr;
  m_pStore.reset(new (std::nothrow) JTPROFZVP(nullptr, m_wszPrinter, m_hPrinter, pUI));
  if (!m_pStore) return;
  // The first call gives the size for the buffer, the second fills it. The buffer is then resized
  // to the count that call returned, with a negative count taken as 0.
  const INT cbDefault = m_pStore->GetDefaultDevModeSize();
  if (cbDefault <= 0) return;
  m_defaultDevMode.assign(static_cast<size_t>(cbDefault), 0);
  const INT cb = m_pStore->GetDefaultDevMode(m_defaultDevMode.data());
  m_defaultDevMode.resize(static_cast<size_t>(std::max(cb, 0)));
  // A default that is not a whole DEVMODE is dropped here, because CopyProfileToDevModeW() uses it
  // as its base and takes dmSize and dmDriverExtra from it.
  if (!zv::profiles::IsWholeDevMode(reinterpret_cast<const DEVMODEW*>(m_defaultDevMode.data()),
                                    static_cast<DWORD>(m_defaultDevMode.size())))
    m_defaultDevMode.clear();
}

ManageProfile::~ManageProfile() {
  if (m_pStore) m_pStore->CloseProfileFile();
}

bool ManageProfile::IsReady() const { return m_pStore && !m_defaultDevMode.empty(); }

// Only mode 2 is passed on as it is; every other value opens the file with mode 5.
INT ManageProfile::OpenProfile(LPCSTR pszPath, INT nMode) {
  if (!m_pStore || !pszPath) return -1;
  return m_pStore->OpenProfileFile(pszPath, nMode == 2 ? 2 : 5) ? 0 : -1;
}

INT ManageProfile::CloseProfile(INT /*nMode*/) {
  if (m_pStore) m_pStore->CloseProfileFile();
  return 0;
}

// The header is filled only while a file is open. The result is 0 either way, so a caller that
// needs to know should preset the header.
INT ManageProfile::GetFileHeader(ProfileFileHeader* pHeader) {
  if (m_pStore && pHeader && m_pStore->IsFileOpen()) m_pStore->GetFileHeader(pHeader);
  return 0;
}

// With null buffers the index read serves just for its count; a negative result is reported as 0
// profiles.
INT ManageProfile::GetFileProfileCount() {
  if (!m_pStore) return 0;
  return std::max<INT>(m_pStore->ReadProfileFileIndex(nullptr, nullptr), 0);
}

INT ManageProfile::GetFileProfileList(char (*pNames)[32], char (*pDescriptions)[512], INT nCapacity) {
  if (!m_pStore || nCapacity <= 0) return 0;
  const INT n = m_pStore->ReadProfileFileIndexEx(pNames, pDescriptions, nullptr, nCapacity);
  // The result stays within the capacity, so a caller may use it directly as the bound for its
  // arrays.
  return std::clamp<INT>(n, 0, nCapacity);
}

INT ManageProfile::FindFileProfile(LPCSTR pszProfile, ProfileFileEntry* pEntry) {
  if (!m_pStore || !pszProfile) return -1;
  return m_pStore->FindProfileInFile(pszProfile, pEntry) ? 0 : -1;
}

// Clears the state of the previous profile before any check, so a failed load leaves no items
// behind. Only the name is taken from pEntry; the section lengths are looked up again in the open
// file.
INT ManageProfile::LoadProfile(const ProfileFileEntry* pEntry) {
  m_dwordSection.clear();
  m_bufferSection.clear();
  std::memset(m_adwLength, 0, sizeof(m_adwLength));
  m_dwRegConsumed = 0;
  m_nDwordItems = 0;
  if (!m_pStore || !pEntry) return -1;
  char szName[32] = {};
  // Copies one byte less than the field, so the zeroed last byte ends the name even if the entry's
  // own name has no terminator.
  std::memcpy(szName, pEntry->szName, sizeof(szName) - 1);
  // The lengths the file gives for the profile's block, which lies whole
  // inside the file.
  ProfileFileEntry inFile{};
  if (!m_pStore->FindProfileInFile(szName, &inFile)) return -1;
  std::memcpy(m_adwLength, inFile.adwSectionLength, sizeof(m_adwLength));
  // The lengths come from the file, so a bad_alloc is turned into -1 with both sections empty.
  try {
    m_dwordSection.assign(m_adwLength[0], 0);
    m_bufferSection.assign(m_adwLength[1], 0);
  } catch (const std::bad_alloc&) {
    m_dwordSection.clear();
    m_bufferSection.clear();
    return -1;
  }
  if (!m_pStore->ReadEntryLists(szName, m_dwordSection.data(), m_adwLength[0], m_bufferSection.data(),
                                m_adwLength[1])) {
    m_dwordSection.clear();
    m_bufferSection.clear();
    return -1;
  }
  // The division drops a part item at the end, which keeps the loops over m_nDwordItems inside the
  // section: if an item takes 8 bytes, 20 bytes count as 2 items.
  m_nDwordItems = m_adwLength[0] / kDwordItemSize;
  return 0;
}

// Needs a prior LoadProfile(), which sets m_adwLength[2], the length of the registry section. A
// failed seek sets the consumed count to that length, so a following body read finds nothing left.
INT ManageProfile::SeekProfileRegistry(LPCSTR pszProfile, DWORD dwConsumed) {
  m_dwRegConsumed = dwConsumed;
  if (!m_pStore || !pszProfile || !m_pStore->SeekToEntrySection(pszProfile, 2)) {
    m_dwRegConsumed = m_adwLength[2];
    return -1;
  }
  return 0;
}

// Reads at the store's current file position, so calls must alternate with LoadProfileRegBody()
// for each value's data. pHeader is written only on success.
INT ManageProfile::LoadProfileRegHeader(ProfileValueEntry* pHeader) {
  if (!m_pStore || !pHeader || !IsProfileRegistry()) return -1;
  const DWORD cbLeft = m_adwLength[2] - m_dwRegConsumed;
  ProfileValueEntry e{};
  const DWORD cbRead = cbLeft >= sizeof(e) ? m_pStore->ReadFile(&e, sizeof(e)) : 0;
  m_dwRegConsumed += cbRead;
  e.szName[sizeof(e.szName) - 1] = 0;
  // The size is checked against what is left after the header. With a section of 100 bytes and 60
  // consumed, a value of 40 passes and one of 41 ends the section.
  if (cbRead < sizeof(e) || e.dwSize > m_adwLength[2] - m_dwRegConsumed) {
    // A short header, or a value that runs past its section, ends it.
    DebugPrint("ManageProfile::LoadProfileRegHeader(): the registry section ends early\n");
    m_dwRegConsumed = m_adwLength[2];
    return -1;
  }
  *pHeader = e;
  return 0;
}

// Never asks for more than the section has left. With 10 bytes left and cb 16, up to 10 bytes land
// in the buffer, the section counts as used up and the result is -1. A cb of 0 succeeds without a
// read, even with a null buffer.
INT ManageProfile::LoadProfileRegBody(LPVOID pBuffer, DWORD cb) {
  if (!m_pStore || (!pBuffer && cb)) return -1;
  // The inner min keeps the subtraction from wrapping if the consumed count lies past the
  // section's length.
  const DWORD cbAsked = std::min(cb, m_adwLength[2] - std::min(m_dwRegConsumed, m_adwLength[2]));
  const DWORD cbRead = cbAsked ? m_pStore->ReadFile(pBuffer, cbAsked) : 0;
  m_dwRegConsumed += cbRead;
  if (cbRead < cb) {
    m_dwRegConsumed = m_adwLength[2];
    return -1;
  }
  return 0;
}

// The first item with the id wins. A null pdwValue just asks whether the item is there.
bool ManageProfile::GetDwordItem(DWORD dwId, DWORD* pdwValue) const {
  for (DWORD i = 0; i < m_nDwordItems; ++i) {
    DWORD id = 0;
    std::memcpy(&id, m_dwordSection.data() + i * kDwordItemSize, 4);
    if (id != dwId) continue;
    if (pdwValue) std::memcpy(pdwValue, m_dwordSection.data() + i * kDwordItemSize + 4, 4);
    return true;
  }
  return false;
}

// Changes every item with the id, since the copy applies duplicates in order and the last one
// would win. An absent item is not added.
void ManageProfile::SetDwordItem(DWORD dwId, DWORD dwValue) {
  for (DWORD i = 0; i < m_nDwordItems; ++i) {
    DWORD id = 0;
    std::memcpy(&id, m_dwordSection.data() + i * kDwordItemSize, 4);
    if (id == dwId) std::memcpy(m_dwordSection.data() + i * kDwordItemSize + 4, &dwValue, 4);
  }
}

// The two lengths and the item count must change together with the sections, as they do in
// LoadProfile().
void ManageProfile::SetSectionsForTest(std::vector<BYTE> dwordSection, std::vector<BYTE> bufferSection) {
  m_dwordSection = std::move(dwordSection);
  m_bufferSection = std::move(bufferSection);
  m_adwLength[0] = static_cast<DWORD>(m_dwordSection.size());
  m_adwLength[1] = static_cast<DWORD>(m_bufferSection.size());
  m_nDwordItems = m_adwLength[0] / kDwordItemSize;
}

// Finds the profile's custom paper in the printer's list, or merges it in, then points the paper
// size item at its place there. pRecords is the profile's own list, which the item indexes on
// entry: kCustomPaperSizeBase + 2 means its third record.
bool ManageProfile::VerifyProfileCPSData(const BYTE* pRecords, DWORD nRecords, LPCSTR pszProfile) {
  CApiPrinterData* pd = m_pOwner ? m_pOwner->GetPrinterData() : nullptr;
  if (!pd || !m_pPage || !pszProfile) return false;
  const auto* pMain = reinterpret_cast<const PDMAIN*>(pd->GetMainPrivateData());
  // 2.
  const DWORD nCount = ReadCustomPaperCount(pd, pMain);
  DWORD dwSize = 0;
  if (!GetDwordItem(kItemPaperSize, &dwSize)) dwSize = 0;
  // An absent item was set to 0 above and leaves here just like a standard paper size.
  if (dwSize < kCustomPaperSizeBase || nCount == 0) return false;
  // 3. The printer's list through the one reader.
  CPSNode head;
  if (!LoadCPSList(pd, pMain, &head) || CpsCount(&head) == 0) {
    DebugPrint("ApiControlSetProfil::VerifyProfileCPSData() : Fatal Error\n");
    CpsFree(&head);
    return false;
  }
  // The nodes are copied into a vector so that the list can be freed at once, ahead of the later
  // returns.
  std::vector<CPSRecord> list;
  for (CPSNode* p = head.pNext; p; p = p->pNext) list.push_back(p->rec);
  CpsFree(&head);
  // 4.
  const DWORD nIndex = dwSize - kCustomPaperSizeBase;
  if (!pRecords || nIndex >= nRecords) return false;
  CPSRecord e;
  // The records arrive as raw bytes, so one is copied out instead of being read in place.
  std::memcpy(&e, pRecords + static_cast<size_t>(nIndex) * sizeof(CPSRecord), sizeof(e));
  e.szName[sizeof(e.szName) - 1] = 0;
  size_t nMatch = list.size();
  for (size_t i = 0; i < list.size(); ++i) {
    if (std::strncmp(list[i].szName, e.szName, sizeof(e.szName)) != 0) continue;
    if (list[i].nWidth == e.nWidth && list[i].nLength == e.nLength) {
      nMatch = i;
      break;
    }
    // The same name for another size: the profile's size is told apart.
    const size_t n = strnlen(e.szName, sizeof(e.szName));
    // Needs room for the two characters and the terminator. If the printer's "Card" has another
    // size, the profile's becomes "Card_0", and the scan goes on with the new name.
    if (n + 2 < sizeof(e.szName)) std::memcpy(e.szName + n, "_0", 3);
  }
  // 5 and 6.
  if (nMatch == list.size()) {
    list.push_back(e);
    // An exchange sort by name, byte by byte, over the printer's entries and the new one alike.
    for (size_t i = 0; i < list.size(); ++i)
      for (size_t j = i + 1; j < list.size(); ++j)
        if (std::strncmp(list[j].szName, list[i].szName, sizeof(e.szName)) < 0) std::swap(list[i], list[j]);
    // The sort may have moved the new record, so its index is looked up by name: "A" added to "B"
    // and "C" ends at 0, and the item becomes kCustomPaperSizeBase + 0.
    for (nMatch = 0; nMatch < list.size(); ++nMatch)
      if (std::strncmp(list[nMatch].szName, e.szName, sizeof(e.szName)) == 0) break;
  }
  SetDwordItem(kItemPaperSize, kCustomPaperSizeBase + static_cast<DWORD>(nMatch));
  const DWORD nNew = static_cast<DWORD>(list.size());
  const bool bData = m_pPage->WriteProfileValue(HKEY_LOCAL_MACHINE, pszProfile, kCustomPaperDataValue, REG_BINARY,
                                                list.data(), nNew * static_cast<DWORD>(sizeof(CPSRecord)));
  // The count is written only after the records were stored, so a failed data write does not leave
  // a new count beside old records.
  if (!bData || !m_pPage->WriteProfileValue(HKEY_LOCAL_MACHINE, pszProfile, kCustomPaperCountValue, REG_DWORD,
                                            &nNew, sizeof(nNew)))
    DebugPrint("ManageProfile::VerifyProfileCPSData(): the merged list was not stored\n");
  // 7.
  return true;
}

// Fits the loaded items to the model, editing m_dwordSection in place, so it has to run before the
// copy into a DEVMODE. Without printer data the items stay as loaded.
void ManageProfile::VerifySection1() {
  CApiPrinterData* pd = m_pOwner ? m_pOwner->GetPrinterData() : nullptr;
  if (!pd) return;
  WORD wTop = kLowestTopResolution;
  const BYTE bPdl = m_pSetup ? m_pSetup->bPdlId : 0;
  const bool bNoHigh = bPdl == 1 || bPdl == 2 || bPdl == 7;
  const INT nResolutions = pd->GetMDRecordCount(MD_SECTION_RESOLUTION);
  for (INT i = 0; i < nResolutions; ++i) {
    const ModelDataRecord* pRecord = pd->GetMDRecord(MD_SECTION_RESOLUTION, static_cast<WORD>(i));
    if (!pRecord) continue;
    const WORD wDpi = ReadMDField<WORD>(pRecord, offsetof(MDResolutionRecord, wResolutionX));
    // With records of 600 and 1200 dpi, PDL class 2 ends with a top of 600 and class 3 with 1200.
    if (bNoHigh && wDpi >= kHighResolution) continue;
    wTop = std::max(wTop, wDpi);
  }
  for (DWORD i = 0; i < m_nDwordItems; ++i) {
    BYTE* p = m_dwordSection.data() + i * kDwordItemSize;
    DWORD id = 0, value = 0;
    std::memcpy(&id, p, 4);
    std::memcpy(&value, p + 4, 4);
    if (id == kItemPaperSize) {
      // Zero and custom sizes are left alone; a custom size has no media size record to match and
      // is the concern of VerifyProfileCPSData().
      if (value == 0 || value >= kCustomPaperSizeBase) continue;
      bool bKnown = false;
      const INT nSizes = pd->GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
      for (INT k = 0; k < nSizes && !bKnown; ++k) {
        const ModelDataRecord* pRecord = pd->GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(k));
        bKnown = pRecord && ReadMDField<WORD>(pRecord, offsetof(MDMediaSizeRecord, wValueId)) == value;
      }
      // An unknown size falls back to Letter for US English (0x409) and to A4 for any other
      // language.
      if (!bKnown) value = pd->GetLanguageId() == 0x409 ? DMPAPER_LETTER : DMPAPER_A4;
    } else if (id == kItemPrintQuality || id == kItemYResolution) {
      // The comparison is unsigned, so a negative quality code stored as a DWORD is also brought
      // down to wTop. Lower values stay.
      value = std::min<DWORD>(value, wTop);
    } else {
      continue;
    }
    std::memcpy(p + 4, &value, 4);
  }
}

// Counts the whole items and stops at the first that runs past the section, the same rule the copy
// follows. It changes nothing.
DWORD ManageProfile::VerifySection2() const {
  DWORD n = 0;
  for (size_t off = 0; off + kBufferItemHeader <= m_bufferSection.size();) {
    DWORD cb = 0;
    std::memcpy(&cb, m_bufferSection.data() + off + 4, 4);
    // The length is compared with the space left, not added to the offset, so a huge value cannot
    // wrap around. The loop condition keeps the subtraction from going below 0.
    if (cb > m_bufferSection.size() - off - kBufferItemHeader) break;
    off += kBufferItemHeader + cb;
    ++n;
  }
  return n;
}

// Lays the profile over the printer's default DEVMODE, so a setting the profile lacks keeps its
// default. Unknown or ill-fitting items are skipped without failing; false means no output buffer,
// no default, or a buffer smaller than the default.
bool ManageProfile::CopyProfileToDevModeW(DEVMODEW* pOut, DWORD cbOut) {
  // 1.
  const DWORD cbDefault = static_cast<DWORD>(m_defaultDevMode.size());
  if (!pOut || cbDefault == 0 || cbOut < cbDefault) return false;
  std::memcpy(pOut, m_defaultDevMode.data(), cbDefault);
  // 2.
  Targets t;
  t.pPublic = reinterpret_cast<BYTE*>(pOut);
  // Taken from the copy just made, so the limits describe the default's layout.
  t.cbPublic = pOut->dmSize;
  t.pMain = zv::profiles::MainBlockOf(pOut, cbDefault, &t.cbMain);
  if (!t.pMain) t.cbMain = 0;
  // 3. The DWORD items.
  for (DWORD i = 0; i < m_nDwordItems; ++i) {
    DWORD id = 0, v = 0;
    std::memcpy(&id, m_dwordSection.data() + i * kDwordItemSize, 4);
    std::memcpy(&v, m_dwordSection.data() + i * kDwordItemSize + 4, 4);
    // Items 213 and 214 apply here as well as in their buffer form.
    const FixedItemRow* row = FindDwordRow(id);
    if (!row || row->kind == FixedItemKind::kNotApplied) continue;
    BYTE* pField = t.Field(row->area, row->wOffset, row->cbWidth);
    if (!pField) continue;
    switch (row->kind) {
      case FixedItemKind::kBool:
        // The target is one byte holding 0 or 1. For item 212 a value of 0x10000 gives 0, as its
        // low 16 bits are empty; any other kBool item would give 1.
        WriteUnsigned(pField, 1, (id == kItemListEnhancement ? (v & 0xFFFFu) : v) ? 1u : 0u);
        break;
      case FixedItemKind::kByte: WriteUnsigned(pField, 1, v & 0xFFu); break;
      case FixedItemKind::kBits: {
        const DWORD old = ReadUnsigned(pField, row->cbWidth);
        // The mask is applied after the shift, so a large value cannot spill into neighbouring
        // bits. With mask 0x0C and shift 2, both 1 and 5 give 0x04, and an old 0xFF becomes 0xF7.
        // Item 115 sets the whole mask for any value but 0.
        const DWORD bits = id == kItemFlagBit ? (v ? row->dwMask : 0u) : ((v << row->bShift) & row->dwMask);
        WriteUnsigned(pField, row->cbWidth, (old & ~row->dwMask) | bits);
        break;
      }
      default: WriteUnsigned(pField, row->cbWidth, v); break;
    }
  }
  // 4. The buffer items.
  const BYTE* pItems = m_bufferSection.data();
  const size_t cbItems = m_bufferSection.size();
  for (size_t off = 0; off + kBufferItemHeader <= cbItems;) {
    DWORD id = 0, cb = 0;
    std::memcpy(&id, pItems + off, 4);
    std::memcpy(&cb, pItems + off + 4, 4);
    if (cb > cbItems - off - kBufferItemHeader) break;  // an item past the section ends it
    const BYTE* pData = pItems + off + kBufferItemHeader;
    // Moves on before the item is handled, so each continue below goes to the next item. pData
    // keeps pointing at the current one.
    off += kBufferItemHeader + cb;
    if (id == zv::profiles::kItemFormName) {
      BYTE* pField = t.Field(ItemArea::kPublic, offsetof(DEVMODEW, dmFormName), kFormNameBytes);
      if (!pField) continue;
      std::memcpy(pField, pData, std::min<DWORD>(cb, kFormNameBytes));
      // The name stays terminated within its field.
      std::memset(pField + kFormNameBytes - sizeof(WCHAR), 0, sizeof(WCHAR));
      continue;
    }
    if (id == zv::profiles::kItemPrivateBlock) {
      // 5. A whole private block, its header included.
      if (cb < kPrivateBlockHeaderSize || !t.pMain) continue;
      PrivateBlockHeader h;
      std::memcpy(&h, pData, sizeof(h));
      // The block's own size must equal the item's length, because the copy below takes cb bytes
      // once the two block sizes agree.
      if (h.dwSignature != kPrivateBlockSignature || h.dwSize != cb) continue;
      BYTE* pArea = t.pMain;
      // The walk is held to the driver bytes that were really copied, even if dmDriverExtra claims
      // more.
      const DWORD cbArea = std::min<DWORD>(pOut->dmDriverExtra, cbDefault - pOut->dmSize);
      bool bReplaced = false;
      // A return only ends the call for one block, so bReplaced makes the calls after a
      // replacement do nothing.
      zv::profiles::ForEachBlockAfterMain(pArea, cbArea, [&](const PrivateBlockHeader& th, BYTE* pBlock) {
        if (bReplaced || th.wMainID != h.wMainID) return;
        if (const char* pszLine = FoundBlockLine(th.wMainID)) DebugPrint("%s", pszLine);
        // An equal size can be copied in place without moving the blocks behind it. A block of
        // another size, the tab print one aside, keeps its default and is only traced.
        if (th.dwSize == h.dwSize) {
          std::memcpy(pBlock, pData, cb);
        } else if (th.wMainID == kBlockIdTabPrint) {
          // The printer data puts a block of another size in its place;
          // the blocks behind it move, so the walk ends here.
          CApiPrinterData* pd = m_pOwner ? m_pOwner->GetPrinterData() : nullptr;
          if (pd) pd->PutPrivateBlock(reinterpret_cast<const PrivateBlockHeader*>(pData), pOut);
          bReplaced = true;
        } else {
          DebugPrint("FATAL ERROR - Plug-In data size incorrect\n");
        }
      });
      continue;
    }
    const VariableItemRow* row = FindBufferRow(id);
    if (!row) continue;
    BYTE* pField = t.Field(ItemArea::kMain, row->wOffset, row->cbLength);
    if (!pField) continue;
    // A longer item is cut at the row's length; a shorter one replaces only the first bytes of the
    // field. The field must fit whole in either case.
    std::memcpy(pField, pData, std::min<DWORD>(cb, row->cbLength));
  }
  return true;
}

// Expects a profile already loaded by LoadProfile(). The corrections to the DWORD items must come
// before the copy that reads them; the result depends on the copy alone.
INT ManageProfile::LoadProfileDevMode(DEVMODEW* pOut, DWORD cbOut) {
  VerifySection1();
  VerifySection2();
  return CopyProfileToDevModeW(pOut, cbOut) ? 0 : -1;
}

// Works on a store of its own, so the file open in m_pStore is not closed by an export. A count of
// 0 or less still opens and closes the target file, and 0 is returned once that file could be
// opened, whatever the export itself reports.
INT ManageProfile::ExportProfiles(const char (*pNames)[32], INT nCount, LPCSTR pszPath) {
  if (!pszPath || (nCount > 0 && !pNames)) return -1;
  CApiUIManager* pUI = m_pOwner ? m_pOwner->GetUIManager() : nullptr;
  std::unique_ptr<JTPROFZVP> pStore(new (std::nothrow) JTPROFZVP(nullptr, m_wszPrinter, m_hPrinter, pUI));
  if (!pStore) return -1;
  pStore->GetProfileList(nullptr, nullptr);
  if (!pStore->OpenProfileFile(pszPath, 5)) return -1;
  if (nCount > 0) pStore->ExportProfiles(pNames, nCount);
  pStore->CloseProfileFile();
  return 0;
}

// Without a store there are no names to give, and the count is 0.
INT ManageProfile::GetProfileValueNames(LPCSTR pszProfile, INT nRegNum, char (*pNames)[32], DWORD* pSizes) {
  return m_pStore ? m_pStore->GetProfileValueNames(pszProfile, nRegNum, pNames, pSizes) : 0;
}
