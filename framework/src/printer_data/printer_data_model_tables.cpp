// CPrinterCommonData: the cached model-data tables of one printer and the
// option word of the device picture.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/debug.h"

namespace {

namespace mh = model_header;

// Record fields.
constexpr DWORD kRecordWord12 = 12;         // option kind (section 2), PDL (section 19)
constexpr DWORD kRecordWord14 = 14;         // option value (section 2), source code (section 5)
constexpr DWORD kMediaSizeCodeOffset = 16;  // DEVMODE paper code (section 3)
constexpr DWORD kFinisherTypeOffset = 16;   // type word (section 16)
constexpr DWORD kEntryCombination = 12;     // section 8
constexpr DWORD kEntrySourceMask = 16;
constexpr DWORD kEntryBinMask = 20;

// pdMain: the print-policy word; bit 2 forbids A3 and B4.
constexpr DWORD kMainPolicyOffset = offsetof(PDMAIN, Vqpm.dwPolicyFlags);
constexpr DWORD kPolicyPrintSizeBit = 1u << 2;

// Setup record bits.
constexpr DWORD kSetupBinReassign = 1u << 8;         // flag word at 8
constexpr DWORD kSetupHideLastMediaTypes = 1u << 1;  // flag word at 16
constexpr INT kHiddenMediaTypes = 8;

constexpr char kBinReassignValue[] = "BinReassign";

constexpr DWORD Bit(unsigned n) { return 1u << n; }

bool In(DWORD value, std::initializer_list<DWORD> set) { return std::find(set.begin(), set.end(), value) != set.end(); }

bool Between(DWORD value, DWORD low, DWORD high) { return value >= low && value <= high; }

DWORD MainPolicyWord(CApiPrinterData* pData) {
  const PrivateBlockHeader* pMain = pData->GetMainPrivateData();
  DWORD value = 0;
  if (pMain && pMain->dwSize >= kMainPolicyOffset + sizeof(value))
    std::memcpy(&value, reinterpret_cast<const BYTE*>(pMain) + kMainPolicyOffset, sizeof(value));
  return value;
}

}  // namespace

void CPrinterCommonData::Attach(CApiPrinterData* pPrinterData) {
  m_pPrinterData = pPrinterData;
  m_pHeader = pPrinterData ? pPrinterData->GetModelHeader() : nullptr;
}

void CPrinterCommonData::Init() {
  m_pPrinterData = nullptr;
  m_pHeader = nullptr;
  m_nPaperSources = m_nMediaSizes = m_nMediaTypes = m_nOutputBins = 0;
  m_nFinishers = m_nPdlMediaSizes = m_nDeviceOptions = 0;
  m_paperSources.clear();
  m_binReassign.clear();
  m_bBinReassignRead = false;
  m_mediaSizes.clear();
  m_bSizesPolicyKept = false;
  m_mediaTypes.clear();
  m_deviceOptions.clear();
  m_outputBins.clear();
  m_finishers.clear();
  m_pdlMediaSizes.clear();
}

ModelHeader CPrinterCommonData::Header() const { return ModelHeader(m_pHeader); }

// ---- Counts ---------------------------------------------------------------------

INT CPrinterCommonData::Count(WORD wSection) {
  if (!m_pPrinterData) return 0;
  return std::max(0, m_pPrinterData->GetMDRecordCount(wSection));
}

INT CPrinterCommonData::CountPaperSources() { return m_nPaperSources = Count(MD_SECTION_PAPER_SOURCE); }
INT CPrinterCommonData::CountMediaSizes() { return m_nMediaSizes = Count(MD_SECTION_MEDIA_SIZE); }
INT CPrinterCommonData::CountOutputBins() { return m_nOutputBins = Count(MD_SECTION_OUTPUT_BIN); }
INT CPrinterCommonData::CountFinishers() { return m_nFinishers = Count(MD_SECTION_FINISHER); }
INT CPrinterCommonData::CountPdlMediaSizes() { return m_nPdlMediaSizes = Count(MD_SECTION_MEDIA_SIZE_PDL); }
INT CPrinterCommonData::CountDeviceOptions() { return m_nDeviceOptions = Count(MD_SECTION_DEVICE_OPTION); }

INT CPrinterCommonData::CountMediaTypes() {
  INT n = Count(MD_SECTION_MEDIA_TYPE);
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (pSetup && (pSetup->sAdminFlags.dwFlags & kSetupHideLastMediaTypes)) n = std::max(0, n - kHiddenMediaTypes);
  return m_nMediaTypes = n;
}

// ---- Tables ----------------------------------------------------------------------

bool CPrinterCommonData::FillRecordTable(WORD wSection, std::vector<CommonRecordEntry>* pTable, bool bSizes) {
  const INT n = Count(wSection);
  if (n < 1) return false;
  pTable->clear();
  try {
    std::vector<CommonRecordEntry> table(static_cast<size_t>(n));
    DWORD dwPolicy = 0;
    bool bA3B4 = false;
    if (bSizes) {
      dwPolicy = MainPolicyWord(m_pPrinterData);
      bA3B4 = m_pHeader && Header().Has(mh::kKeepsLargePaper);
    }
    for (INT i = 0; i < n; ++i) {
      ModelDataRecord* pRecord = m_pPrinterData->GetMDRecord(wSection, static_cast<WORD>(i));
      if (!pRecord) return false;
      table[static_cast<size_t>(i)] = CommonRecordEntry{pRecord, 0, 0};
      if (bSizes) {
        const WORD wCode = ReadMDField<WORD>(pRecord, kMediaSizeCodeOffset);
        bool bSelectable = true;
        if (wCode == 266 || Between(wCode, 293, 298)) bSelectable = false;
        if ((wCode == 8 || wCode == 12) && ((dwPolicy & kPolicyPrintSizeBit) || !bA3B4)) bSelectable = false;
        table[static_cast<size_t>(i)].bFlag = bSelectable ? 1 : 0;
      }
    }
    *pTable = std::move(table);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CPrinterCommonData::GetPaperSourceTable(CommonRecordEntry** ppEntries, INT* pnCount) {
  if (m_paperSources.empty() && !FillRecordTable(MD_SECTION_PAPER_SOURCE, &m_paperSources, false)) return false;
  m_nPaperSources = static_cast<INT>(m_paperSources.size());
  if (ppEntries) *ppEntries = m_paperSources.data();
  if (pnCount) *pnCount = m_nPaperSources;
  return true;
}

bool CPrinterCommonData::GetMediaSizeTable(CommonRecordEntry** ppEntries, INT* pnCount) {
  const bool bPolicyKept = m_pPrinterData && (MainPolicyWord(m_pPrinterData) & kPolicyPrintSizeBit) != 0;
  if (m_mediaSizes.empty()) {
    if (!FillRecordTable(MD_SECTION_MEDIA_SIZE, &m_mediaSizes, true)) return false;
    m_bSizesPolicyKept = bPolicyKept;
  } else if (bPolicyKept != m_bSizesPolicyKept) {
    // A DEVMODE of another policy came: A3 and B4 follow it, in place (the
    // pages keep pointers into the table).
    const bool bA3B4 = m_pHeader && Header().Has(mh::kKeepsLargePaper);
    for (CommonRecordEntry& e : m_mediaSizes) {
      const WORD wCode = e.pRecord ? ReadMDField<WORD>(e.pRecord, kMediaSizeCodeOffset) : 0;
      if (wCode == 8 || wCode == 12) e.bFlag = (!bPolicyKept && bA3B4) ? 1 : 0;
    }
    m_bSizesPolicyKept = bPolicyKept;
  }
  m_nMediaSizes = static_cast<INT>(m_mediaSizes.size());
  if (ppEntries) *ppEntries = m_mediaSizes.data();
  if (pnCount) *pnCount = m_nMediaSizes;
  return true;
}

bool CPrinterCommonData::GetOutputBinTable(CommonRecordEntry** ppEntries, INT* pnCount) {
  if (m_outputBins.empty() && !FillRecordTable(MD_SECTION_OUTPUT_BIN, &m_outputBins, false)) return false;
  m_nOutputBins = static_cast<INT>(m_outputBins.size());
  if (ppEntries) *ppEntries = m_outputBins.data();
  if (pnCount) *pnCount = m_nOutputBins;
  return true;
}

bool CPrinterCommonData::GetMediaTypeTable(CommonMediaTypeEntry** ppEntries, INT* pnCount) {
  if (!m_pPrinterData) return false;
  if (!m_pHeader || !Header().Has(mh::kMediaTypeSelection)) {
    m_mediaTypes.clear();
    if (ppEntries) *ppEntries = nullptr;
    if (pnCount) *pnCount = 0;
    return true;
  }
  const INT n = CountMediaTypes();
  if (n < 1) return false;
  if (static_cast<INT>(m_mediaTypes.size()) != n) {
    m_mediaTypes.clear();
    try {
      std::vector<CommonMediaTypeEntry> table(static_cast<size_t>(n));
      for (INT i = 0; i < n; ++i) {
        const ModelDataRecord* pRecord = m_pPrinterData->GetMDRecord(MD_SECTION_MEDIA_TYPE, static_cast<WORD>(i));
        if (!pRecord) return false;
        CommonMediaTypeEntry& entry = table[static_cast<size_t>(i)];
        std::memset(entry.abRecord, 0, sizeof(entry.abRecord));
        std::memcpy(entry.abRecord, pRecord, std::min<size_t>(pRecord->dwLength, sizeof(entry.abRecord)));
      }
      m_mediaTypes = std::move(table);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  if (ppEntries) *ppEntries = m_mediaTypes.data();
  if (pnCount) *pnCount = n;
  return true;
}

bool CPrinterCommonData::GetDeviceOptionTable(CommonOptionEntry** ppEntries, INT* pnCount) {
  if (!m_pPrinterData) return false;
  const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
  const DWORD dwMask = pSetup ? pSetup->dwInstalledOptions : 0;
  if (m_deviceOptions.empty()) {
    const INT n = CountDeviceOptions();
    if (n < 1) return false;
    try {
      m_deviceOptions.assign(static_cast<size_t>(n), CommonOptionEntry{nullptr, 0, 0, 0});
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (INT i = 0; i < n; ++i)
      m_deviceOptions[static_cast<size_t>(i)].pRecord =
          m_pPrinterData->GetMDRecord(MD_SECTION_DEVICE_OPTION, static_cast<WORD>(i));
  }
  // The mask bits go to the options that exist, in order.
  unsigned bit = 0;
  for (CommonOptionEntry& entry : m_deviceOptions) {
    if (!entry.pRecord) continue;
    entry.bInstalled = (bit < 32 && (dwMask & Bit(bit))) ? 1 : 0;
    ++bit;
  }
  m_nDeviceOptions = static_cast<INT>(m_deviceOptions.size());
  if (ppEntries) *ppEntries = m_deviceOptions.data();
  if (pnCount) *pnCount = m_nDeviceOptions;
  return true;
}

bool CPrinterCommonData::GetFinisherTable(CommonFinisherEntry** ppEntries, INT* pnCount) {
  if (m_finishers.empty()) {
    const INT n = CountFinishers();
    if (n < 1) return false;
    const bool bTypesFromModel = m_pHeader && Header().Has(mh::kFinisherTypesFromModel);
    try {
      std::vector<CommonFinisherEntry> table(static_cast<size_t>(n));
      for (INT i = 0; i < n; ++i) {
        const ModelDataRecord* pRecord = m_pPrinterData->GetMDRecord(MD_SECTION_FINISHER, static_cast<WORD>(i));
        if (!pRecord) return false;
        CommonFinisherEntry& entry = table[static_cast<size_t>(i)];
        std::memset(entry.abRecord, 0, sizeof(entry.abRecord));
        std::memcpy(entry.abRecord, pRecord, std::min<size_t>(pRecord->dwLength, sizeof(entry.abRecord)));
        const WORD wType = ReadMDField<WORD>(pRecord, kFinisherTypeOffset);
        if (bTypesFromModel && wType != 0) {
          if (PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup()) pSetup->wFinisherType = wType;
        }
      }
      m_finishers = std::move(table);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  m_nFinishers = static_cast<INT>(m_finishers.size());
  if (ppEntries) *ppEntries = m_finishers.data();
  if (pnCount) *pnCount = m_nFinishers;
  return true;
}

bool CPrinterCommonData::GetPdlMediaSizeTable(ModelDataRecord*** pppRecords, INT* pnCount) {
  if (m_pdlMediaSizes.empty()) {
    const INT n = CountPdlMediaSizes();
    if (n < 1) return false;
    try {
      std::vector<ModelDataRecord*> table(static_cast<size_t>(n));
      for (INT i = 0; i < n; ++i) {
        table[static_cast<size_t>(i)] = m_pPrinterData->GetMDRecord(MD_SECTION_MEDIA_SIZE_PDL, static_cast<WORD>(i));
        if (!table[static_cast<size_t>(i)]) return false;
      }
      m_pdlMediaSizes = std::move(table);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  m_nPdlMediaSizes = static_cast<INT>(m_pdlMediaSizes.size());
  if (pppRecords) *pppRecords = m_pdlMediaSizes.data();
  if (pnCount) *pnCount = m_nPdlMediaSizes;
  return true;
}

bool CPrinterCommonData::GetBinReassignList(BinReassignEntry** ppEntries, INT* pnCount) {
  auto answer = [&]() {
    if (ppEntries) *ppEntries = m_binReassign.empty() ? nullptr : m_binReassign.data();
    if (pnCount) *pnCount = static_cast<INT>(m_binReassign.size());
    return true;
  };
  if (!m_pPrinterData) return false;
  const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
  if (!pSetup || !(pSetup->dwOptionFlags & kSetupBinReassign) || m_bBinReassignRead) return answer();

  DWORD cb = 0;
  m_pPrinterData->GetPrinterRegData(kBinReassignValue, nullptr, &cb);
  if (cb == 0) return false;
  const INT nSources = CountPaperSources();
  if (nSources < 1 || cb % sizeof(BinReassignEntry) != 0 ||
      cb / sizeof(BinReassignEntry) != static_cast<DWORD>(nSources))
    return false;
  try {
    std::vector<BinReassignEntry> list(static_cast<size_t>(nSources));
    DWORD cbRead = cb;
    if (!m_pPrinterData->GetPrinterRegData(kBinReassignValue, list.data(), &cbRead) || cbRead != cb) return false;
    m_binReassign = std::move(list);
  } catch (const std::bad_alloc&) {
    return false;
  }
  m_bBinReassignRead = true;
  return answer();
}

// ---- Records ------------------------------------------------------------------------

ModelDataRecord* CPrinterCommonData::FindPdlQuality(WORD wPdlId) {
  if (!m_pPrinterData) return nullptr;
  if (wPdlId == 13) wPdlId = 0;
  const INT n = Count(MD_SECTION_PDL_QUALITY);
  for (INT i = 0; i < n; ++i) {
    ModelDataRecord* pRecord = m_pPrinterData->GetMDRecord(MD_SECTION_PDL_QUALITY, static_cast<WORD>(i));
    if (pRecord && ReadMDField<WORD>(pRecord, kRecordWord12) == wPdlId) return pRecord;
  }
  return m_pPrinterData->GetMDRecord(MD_SECTION_PDL_QUALITY, 0);
}

ModelDataRecord* CPrinterCommonData::FindEntryCode(DWORD dwCombination) {
  if (!m_pPrinterData) return nullptr;
  for (WORD i = 0;; ++i) {
    ModelDataRecord* pRecord = m_pPrinterData->GetMDRecord(MD_SECTION_ENTRY_CODE, i);
    if (!pRecord) break;
    if (ReadMDField<DWORD>(pRecord, kEntryCombination) == dwCombination) return pRecord;
    if (i == 0xFFFF) break;
  }
  return m_pPrinterData->GetMDRecord(MD_SECTION_ENTRY_CODE, 0);
}

ModelDataRecord* CPrinterCommonData::GetCurrentEntryCode() {
  if (!m_pPrinterData) return nullptr;
  const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
  return FindEntryCode(pSetup ? pSetup->dwInstalledOptions : 0);
}

bool CPrinterCommonData::HasOutputBins() {
  return m_pPrinterData && m_pPrinterData->GetMDRecord(MD_SECTION_OUTPUT_BIN, 0) != nullptr;
}

bool CPrinterCommonData::ApplyMask(CommonRecordEntry* pEntries, INT nCount, DWORD dwCombination, DWORD dwFieldOffset,
                                   const char* pszName) {
  try {
    if (!pEntries || nCount < 1) return false;
    for (INT i = 0; i < nCount; ++i) pEntries[i].bFlag = 0;
    const ModelDataRecord* pCode = FindEntryCode(dwCombination);
    if (!pCode) return true;
    const DWORD dwMask = ReadMDField<DWORD>(pCode, dwFieldOffset);
    for (INT i = 0; i < nCount && i < 32; ++i)
      if (dwMask & Bit(static_cast<unsigned>(i))) pEntries[i].bFlag = 1;
    return true;
  } catch (...) {
    char line[128];
    std::snprintf(line, sizeof(line), " *** CPrinterCommonData::%s() Caught any exception! \n", pszName);
    DebugPrint("%s", line);
    OutputDebugStringA(line);
    return false;
  }
}

bool CPrinterCommonData::SetMediaSourceInstallFlag(CommonRecordEntry* pEntries, INT nCount, DWORD dwCombination) {
  return ApplyMask(pEntries, nCount, dwCombination, kEntrySourceMask, "SetMediaSourceInstallFlag");
}

bool CPrinterCommonData::ApplyBinMask(CommonRecordEntry* pEntries, INT nCount, DWORD dwCombination) {
  return ApplyMask(pEntries, nCount, dwCombination, kEntryBinMask, "ApplyBinMask");
}

// ---- The device picture --------------------------------------------------------------

void CPrinterCommonData::GetModelClass(DWORD* pdwClass, DWORD* pdwFamily) {
  const ModelHeader header = Header();
  const DWORD dwClass = header.DeviceClassNibble();
  const DWORD dwFamily = header.ModelFamily();
  if (pdwClass) *pdwClass = dwClass;
  if (pdwFamily) *pdwFamily = dwFamily;
}

DWORD CPrinterCommonData::GetOptionFlags(const CommonOptionEntry* pEntries, INT nCount, bool bUseStates) {
  DWORD c = 0, f = 0;
  GetModelClass(&c, &f);
  const bool bP2 = c == 2 && In(f, {39, 42, 43, 44, 53, 54, 55, 56, 59, 60, 79, 80, 91, 92, 93, 94, 95});
  const bool bP3 = c == 3 && In(f, {34, 35, 36, 51, 52, 54, 58, 59, 61, 62, 63, 64, 65, 79});

  DWORD w = 0;
  if (c == 1) {
    if (f == 18) w = 0x80000;
    if (f == 46) w = 0x400000;
  } else if (c == 2) {
    if (In(f, {16, 39, 44, 53, 55, 92, 93})) w = 0x80000;
    if (In(f, {59, 60, 91})) w = 0x400000;
  } else if (c == 3) {
    if (In(f, {58, 59})) w = 0x80000;
    if (f == 79) w = 0x400000;
  }
  const bool bClear80000 = (c == 1 && f == 18) || (c == 2 && f == 16);

  for (INT i = 0; pEntries && i < nCount; ++i) {
    const CommonOptionEntry& e = pEntries[i];
    const bool bCounts = bUseStates ? (e.wState == 2 || e.wState == 5) : e.bInstalled != 0;
    if (!bCounts || !e.pRecord) continue;
    switch (ReadMDField<WORD>(e.pRecord, kRecordWord12)) {
      case 2:
      case 9:
      case 10:
        w |= 0x200000;
        break;
      case 5:
        w |= (c == 2 && (f == 19 || f == 30)) ? 0x20000 : 0x10000;
        break;
      case 7:
      case 11:
        w |= 0x100000;
        break;
      case 8:
        w |= ((c == 2 && (f == 79 || f == 80)) || (c == 3 && In(f, {35, 36, 54}))) ? 0x820000 : 0x800000;
        break;
      case 12:
        w |= 0x400000;
        break;
      case 13:
      case 24:
        if (bP2 || (c == 1 && f == 46) || bP3) {
          w &= ~0x480000u;
          w |= 0x120000;
        } else {
          w |= 0x100000;
        }
        break;
      case 14:
        w |= ReadMDField<WORD>(e.pRecord, kRecordWord14) == 6817 ? 0x80000 : 0x400000;
        break;
      case 15:
        w |= 0x200;
        break;
      case 19:
        w |= 0x100;
        break;
      case 21:
        w |= (c == 2 && (f == 19 || f == 30)) ? 0x100000 : 0x1000000;
        break;
      case 25:
        w |= 0x300000;
        if (bClear80000) w &= ~0x80000u;
        break;
      case 26:
        w |= 0x100000;
        if (bClear80000) w &= ~0x80000u;
        break;
      case 27:
        w &= ~0x200000u;
        w |= 0x800000;
        break;
      case 28: {
        const bool b =
            (c == 1 && In(f, {28, 29, 41, 46})) ||
            (c == 2 && (In(f, {22, 25, 28, 32, 34, 39, 42, 43, 44, 53, 54, 55, 56}) || Between(f, 92, 95))) ||
            (c == 3 && In(f, {34, 51, 52, 58, 59, 61, 62, 63, 64, 65}));
        w |= b ? 0x200000 : 0x400000;
        break;
      }
      case 29:
        w |= 0x38;
        break;
      case 30:
        w |= 0x340;
        break;
      case 31:
      case 35:
      case 42:
        if ((c == 2 && In(f, {37, 38, 51, 97, 99})) || (c == 3 && In(f, {32, 33, 48, 49}))) {
          w |= 0x1020000;
        } else if (bP2 || bP3 || (c == 1 && f == 46)) {
          w &= ~0x400000u;
          w |= 0x8020000;
        } else {
          w |= 0x8000000;
        }
        break;
      case 32:
        w |= 0x400;
        break;
      case 36:
        w |= 0x10000;
        break;
      case 44:
        w |= 0x8000;
        break;
      case 45:
        w |= 0x40;
        break;
      case 46:
        w |= 0x80;
        break;
      default:
        break;
    }
  }
  return w;
}

DWORD CPrinterCommonData::GetOptionFlagsById(const CommonRecordEntry* pEntries, INT nCount, DWORD dwFlags) {
  DWORD c = 0, f = 0;
  GetModelClass(&c, &f);
  const bool bQ = (c == 2 && (In(f, {37, 38}) || Between(f, 96, 99))) || (c == 3 && In(f, {32, 33, 47, 48, 49}));
  const bool bSmall = (c == 1 && f == 18) || (c == 2 && f == 16);
  DWORD w = dwFlags;

  for (INT i = 0; pEntries && i < nCount; ++i) {
    if (!pEntries[i].bFlag || !pEntries[i].pRecord) continue;
    const WORD wCode = ReadMDField<WORD>(pEntries[i].pRecord, kRecordWord14);
    auto as266 = [&w]() {
      w &= ~0x4u;
      if (w & 0x100000) w |= 0x1000000;
      w |= 0x2;
    };
    switch (wCode) {
      case 2:
        if (bQ) {
          w &= ~0x100u;
          w |= 0x6;
        } else {
          w |= 0x4;
        }
        break;
      case 3:
        w |= bQ ? 0x100 : 0x2;
        break;
      case 4:
        w |= c == 1 ? 0x800 : 0x1000;
        break;
      case 5:
      case 260:
        w |= 0x1000;
        break;
      case 11:
      case 262:
      case 263:
        w |= (c == 2 && f == 13) ? 0x200 : 0x100;
        break;
      case 14:
        w |= 0x1;
        break;
      case 257:
        if (bSmall) {
          w &= ~0x6u;
        } else if ((c == 1 && f == 46) ||
                   (c == 2 && In(f, {39, 42, 43, 44, 53, 54, 55, 56, 59, 60, 91, 92, 93, 94, 95})) ||
                   (c == 3 && In(f, {34, 51, 52, 58, 59, 61, 62, 63, 64, 65, 79}))) {
          // nothing
        } else {
          w |= 0x8;
        }
        break;
      case 258:
        if (bSmall)
          as266();
        else
          w |= 0x10;
        break;
      case 259:
        w |= 0x20;
        break;
      case 261:
        w |= 0x200;
        break;
      case 264:
      case 269:
        w |= 0x4;
        break;
      case 265:
        w &= ~0x6u;
        break;
      case 266:
        as266();
        break;
      case 267:
        w |= 0x400;
        break;
      case 268:
        w |= 0x2;
        break;
      case 270:
        w |= 0x8;
        break;
      case 271:
        w |= 0x10;
        break;
      case 273:
        w |= ((c == 2 && (f == 79 || f == 80)) || (c == 3 && In(f, {35, 36, 54}))) ? 0x100 : 0x8;
        break;
      case 275:
        w |= 0x40;
        break;
      default:
        break;
    }
  }

  if (m_pHeader) {
    if (Header().Has(mh::kDuplexIsCassette1)) w |= 0x1;
    if (c == 2) {
      if (f == 16)
        w |= 0x800;
      else if (In(f, {17, 18, 21, 22, 25, 26, 27, 28, 30, 34, 35, 36}))
        w |= 0x4000000;
      else if (f == 23)
        w |= 0x2000000;
    }
    const bool b214 = ModelHeader(m_pHeader).Has(model_header::kMediaFlagsSecondSet);
    if (b214) {
      if ((c == 2 && (f == 29 || f >= 37)) || (c == 3 && f >= 32)) w |= 0x4000000;
    } else if (c == 2 && (f == 29 || f >= 37)) {
      w |= 0x2000000;
    }
    if ((c == 2 && (In(f, {37, 38, 51}) || Between(f, 96, 99))) || (c == 3 && In(f, {32, 33, 47, 48, 49})))
      w |= 0x400000;
  }
  return w;
}

INT CPrinterCommonData::GetFinisherClass(const CommonOptionEntry* pEntries, INT nCount) {
  DWORD c = 0, f = 0;
  GetModelClass(&c, &f);
  INT nClass = 0;
  for (INT i = 0; pEntries && i < nCount; ++i) {
    if (!pEntries[i].bInstalled || !pEntries[i].pRecord) continue;
    switch (ReadMDField<WORD>(pEntries[i].pRecord, kRecordWord12)) {
      case 31:
        nClass = 1;
        break;
      case 13:
      case 24:
      case 35:
      case 42:
        nClass = 3;
        break;
      case 21:
        nClass =
            ((c == 2 && In(f, {79, 80, 94, 95})) || (c == 3 && (In(f, {34, 35, 36, 51, 52, 54}) || Between(f, 61, 65))))
                ? 3
                : 2;
        break;
      default:
        break;
    }
  }
  return nClass;
}
