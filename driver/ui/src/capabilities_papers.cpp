// The paper answers of DrvDeviceCapabilities: DC_PAPERS, DC_PAPERNAMES,
// DC_PAPERSIZE and DC_MEDIAREADY, with the user's custom sizes after the
// model's papers and the "Custom" entry, and the user's order of use under
// list enhancement.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "capabilities_support.h"
#include "framework/debug.h"
#include "framework/page_size_preferences.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/strings.h"
#include "ui/capabilities.h"

namespace zv::ui::caps {
namespace {

using detail::ClearNames;
using detail::MainByte;
using detail::PutName;
using detail::PutPoint;
using detail::PutWord;
using detail::RecordCount;
using detail::UiString;

// Offset for MainByte. The flag alone does not switch stores: ReadCustomSizes also asks
// IsThisClient before it reads the user's values.
constexpr DWORD kMainCustomSizesPerUser =
    offsetof(PDMAIN, bCustomSizesPerUser);  // byte: the custom sizes are the user's own
constexpr DWORD kMainListEnhancement =
    offsetof(PDMAIN, bListEnhancement);          // byte: paper lists follow the user's order of use
constexpr BYTE kPdlClassPdf = 7;                 // prints no custom sizes

// Paper-size records (section 3).
constexpr DWORD kPaperName = 12;
constexpr DWORD kPaperId = 16;
// DCPaperSize copies width and length unconverted beside 2100 x 2970 for A4, so both count as
// tenths of a millimetre.
constexpr DWORD kPaperWidth = 24;
constexpr DWORD kPaperLength = 26;

// Paper-source records (section 5).
constexpr DWORD kSourceId = 14;
// A 64-bit mask in which bit i stands for paper record i: 0x5 names records 0 and 2.
constexpr DWORD kSourcePaperMask = 16;
// One byte; 0 keeps the custom sizes out of DC_MEDIAREADY for this source.
constexpr DWORD kSourceCustomSizes = 40;

// The count and the entries are two separate values that may disagree; ReadCustomSizes reconciles
// them.
constexpr char kCustomCountValue[] = "JtCPSCount";
constexpr char kCustomDataValue[] = "JtCPSData";
// Limit handed to ReadValue. A larger value is refused, which leaves the printer without custom
// sizes.
constexpr DWORD kMaxCustomData = 16u * 1024 * 1024;

constexpr char16_t kCustomName[] = u"Custom";
constexpr WORD kLangUsEnglish = 0x0409;

// Fixes the layout of the paper lists: the model's papers, "Custom" at index wPapers, then the
// custom sizes. With 30 papers and 2 custom sizes Total() is 33, "Custom" is entry 30 and the
// sizes are entries 31 and 32.
struct PaperCounts {
  WORD wPapers = 0;
  CustomSizes custom;
  DWORD Total() const { return DWORD{wPapers} + custom.dwCount + 1; }
};

// The paper answers all count here, so the same stored data gives DC_PAPERS, DC_PAPERNAMES and
// DC_PAPERSIZE equal numbers of entries.
PaperCounts CountPapers(CPrinterData* pData) {
  PaperCounts counts;
  counts.wPapers = RecordCount(pData, MD_SECTION_MEDIA_SIZE);
  counts.custom = ReadCustomSizes(pData);
  return counts;
}

// The name of custom size j: the entry's first 32 bytes up to a NUL, in the
// system ANSI code page.
std::u16string CustomName(const CustomSizes& custom, DWORD j) {
  // A name that fills all its bytes has no NUL, so the length must be bounded or the read would
  // run into the entry's numbers.
  const char* pszName = reinterpret_cast<const char*>(custom.Entry(j));
  return zv::MultiByteToU16(CP_ACP, std::string_view(pszName, strnlen(pszName, CustomSizes::kNameSize)));
}

// Copied bytewise because an entry lies in a byte vector at no guaranteed alignment.
DWORD EntryDword(const BYTE* pEntry, DWORD dwOffset) {
  DWORD value = 0;
  std::memcpy(&value, pEntry + dwOffset, sizeof(value));
  return value;
}

// A custom size value in tenths of a millimetre: as stored under a set unit
// flag, else thousandths of an inch converted in single precision and
// rounded.
LONG CustomTenthMm(DWORD dwValue, DWORD dwUnit) {
  if (dwUnit != 0) return static_cast<LONG>(dwValue);
  // 8500 thousandths of an inch give 8.5 * 25.4 * 10 = 2159 tenths of a millimetre; the added 0.5
  // turns the truncating cast into rounding.
  const float f = static_cast<float>(dwValue) / 1000.0f * 25.4f * 10.0f + 0.5f;
  if (f >= static_cast<float>(std::numeric_limits<LONG>::max())) return std::numeric_limits<LONG>::max();
  return static_cast<LONG>(f);
}

// Writes the custom names into entries first, first + 1, ...
void PutCustomNames(void* pOutput, size_t first, const CustomSizes& custom) {
  // Writes nothing for a count of 0, which DCMediaReady relies on when the source takes no custom
  // sizes.
  for (DWORD j = 0; j < custom.dwCount; ++j) PutName(pOutput, first + j, kName64, CustomName(custom, j));
}

}  // namespace

namespace detail {

// The result of GetString is not looked at: the zeroed buffer yields an empty text if nothing was
// written. The text is copied out because the view from TextOf points into the local buffer.
std::u16string UiString(CPrinterData* pData, UINT uStringId) {
  WCHAR szText[400] = {};
  pData->GetString(uStringId, szText, 400, nullptr, 0);
  return std::u16string(TextOf(szText, 400));
}

// Works like UiString, but GetOptionText is given the buffer size in bytes (800), where GetString
// is given 400 characters.
std::u16string OptionText(CPrinterData* pData, UINT uStringId) {
  WCHAR szText[400] = {};
  pData->GetOptionText(uStringId, szText, sizeof(szText));
  return std::u16string(TextOf(szText, 400));
}

// dwSize counts from the start of the header, so offset 100 is read only if dwSize is at least
// 101. A shorter block thus reads as a cleared flag.
BYTE MainByte(CPrinterData* pData, DWORD dwOffset) {
  const PrivateBlockHeader* pMain = pData->GetMainPrivateData();
  if (!pMain || pMain->dwSize <= dwOffset) return 0;
  return reinterpret_cast<const BYTE*>(pMain)[dwOffset];
}

// Asks for the size first, then reads into a buffer of that size. A reported size of 0 gives true
// with an empty vector, so callers must check the length they get; on false the vector holds no
// usable data.
bool ReadValue(CPrinterData* pData, bool bPerUser, const char* pszName, DWORD cbLimit, std::vector<BYTE>* pBytes) {
  pBytes->clear();
  auto read = [&](LPVOID p, LPDWORD pcb) {
    return bPerUser ? pData->GetUserReg(pszName, p, pcb) : pData->GetPrinterRegData(pszName, p, pcb);
  };
  DWORD cb = 0;
  read(nullptr, &cb);
  if (cb == 0) return true;
  // Tested before the allocation, so that the stored size cannot make the driver reserve more than
  // the caller allows.
  if (cb > cbLimit) return false;
  try {
    pBytes->resize(cb);
  } catch (const std::bad_alloc&) {
    return false;  // no copy: as if the value were missing
  }
  // The second call may overwrite its size argument; cb keeps the size of the buffer for the cut
  // below.
  DWORD cbRead = cb;
  if (!read(pBytes->data(), &cbRead)) {
    pBytes->clear();
    return false;
  }
  // The value may have shrunk between the two calls, and a larger reported size must not extend
  // the vector past what was read.
  pBytes->resize(std::min(cb, cbRead));
  return true;
}

}  // namespace detail

// On return data holds exactly dwCount whole entries, so Entry(j) is valid for each j below
// dwCount. Every failure, and PDL class 7, ends in a count of 0 rather than an error.
CustomSizes ReadCustomSizes(CPrinterData* pData) {
  CustomSizes custom;
  const PRINTER_SETUP* pSetup = pData->GetPrinterSetup();
  if (pSetup && pSetup->bPdlId == kPdlClassPdf) return custom;
  // Decided once for both values: a count from one store must not be paired with entries from the
  // other.
  const bool bPerUser = MainByte(pData, kMainCustomSizesPerUser) && pData->IsThisClient();

  DWORD dwCount = 0;
  DWORD cb = sizeof(dwCount);
  const bool bRead = bPerUser ? pData->GetUserReg(kCustomCountValue, &dwCount, &cb)
                              : pData->GetPrinterRegData(kCustomCountValue, &dwCount, &cb);
  // A value of another length than a DWORD is no count and is treated like a missing one.
  if (!bRead || cb != sizeof(dwCount) || dwCount == 0) return custom;
  if (!detail::ReadValue(pData, bPerUser, kCustomDataValue, kMaxCustomData, &custom.data)) custom.data.clear();
  // The count stands only for the whole entries the list holds.
  const DWORD dwHeld = static_cast<DWORD>(custom.data.size() / CustomSizes::kEntrySize);
  // With a count of 5 and data for three entries and a part of a fourth, dwHeld is 3 and three
  // sizes are reported.
  if (dwCount > dwHeld) {
    DebugPrint("VQUU84RE.dll: DrvDeviceCapabilities(): JtCPSCount %u, JtCPSData holds %u sizes\n", dwCount, dwHeld);
    dwCount = dwHeld;
  }
  custom.dwCount = dwCount;
  // Drops surplus entries and any partial one at the end.
  custom.data.resize(static_cast<size_t>(dwCount) * CustomSizes::kEntrySize);
  return custom;
}

// Returns each record index below wPapers exactly once, so callers can place "Custom" at index
// wPapers. With paper ids 1, 5, 9 and use counts 7 for id 9 and 2 for id 1, the order is 2, 0, 1.
std::vector<WORD> PaperOrder(CPrinterData* pData, WORD wPapers) {
  std::vector<WORD> order;
  order.reserve(wPapers);
  std::vector<bool> listed(wPapers, false);

  PaperSizeUseEntry* pPreferences = nullptr;
  DWORD dwPreferences = 0;
  // With the flag off, or when no list comes back, pPreferences stays null and the result is plain
  // record order.
  if (MainByte(pData, kMainListEnhancement)) {
    CPrintAndPagePreferenceManager manager(pData);
    pPreferences = manager.GetPreferences(kPageSizePreference, &dwPreferences);
  }
  if (pPreferences) {
    // The list is the caller's to release with free; the owner does so even if one of the
    // containers below throws.
    std::unique_ptr<PaperSizeUseEntry, decltype(&std::free)> owned(pPreferences, &std::free);
    // Paper id -> the first record of that paper.
    std::unordered_map<WORD, WORD> records;
    // emplace keeps the first index for a repeated id. The later record is not lost: it joins the
    // papers appended at the end.
    for (WORD i = 0; i < wPapers; ++i) {
      if (const ModelDataRecord* pRecord = pData->GetMDRecord(MD_SECTION_MEDIA_SIZE, i))
        records.emplace(ReadMDField<WORD>(pRecord, kPaperId), i);
    }
    std::vector<PaperSizeUseEntry> sorted(pPreferences, pPreferences + dwPreferences);
    // Most used first, with the counts compared as unsigned. The stable sort leaves equal counts
    // in the order of the stored list.
    std::stable_sort(sorted.begin(), sorted.end(), [](const PaperSizeUseEntry& a, const PaperSizeUseEntry& b) {
      return static_cast<DWORD>(a.dwCount) > static_cast<DWORD>(b.dwCount);
    });
    for (const PaperSizeUseEntry& entry : sorted) {
      if (order.size() >= wPapers) break;
      auto it = records.find(entry.wPaperSize);
      if (it == records.end() || listed[it->second]) continue;  // not a paper of the model, or listed already
      listed[it->second] = true;
      order.push_back(it->second);
    }
  }
  // The papers the list does not name follow in record order.
  for (WORD i = 0; i < wPapers; ++i)
    if (!listed[i]) order.push_back(i);
  return order;
}

// Entry k must mean the same paper here, in DCPaperNames and in DCPaperSize, which is why the
// three share PaperOrder and the layout of PaperCounts. Without a printer setup this one answers
// kNotAvailable, the other two 0.
DWORD DCPapers(CPrinterData* pData, void* pOutput) {
  ZV_TRACE_SCOPE("VQUU84RE.dll: DrvDeviceCapabilities()DCPapers()");
  if (!pData->GetMainPrivateData()) return 0;
  if (!pData->GetPrinterSetup()) return kNotAvailable;
  const PaperCounts counts = CountPapers(pData);
  if (!pOutput) return counts.Total();

  const std::vector<WORD> order = PaperOrder(pData, counts.wPapers);
  for (size_t k = 0; k < order.size(); ++k) {
    const ModelDataRecord* pRecord = pData->GetMDRecord(MD_SECTION_MEDIA_SIZE, order[k]);
    if (!pRecord) return kNotAvailable;
    PutWord(pOutput, k, ReadMDField<WORD>(pRecord, kPaperId));
  }
  PutWord(pOutput, counts.wPapers, kPaperUser);
  // A custom size's id comes from its position in the stored list: the third one is
  // kPaperCustomFirst + 2. Reordering the list therefore changes the ids.
  for (DWORD j = 0; j < counts.custom.dwCount; ++j)
    PutWord(pOutput, size_t{counts.wPapers} + 1 + j, static_cast<WORD>(kPaperCustomFirst + j));
  return counts.Total();
}

DWORD DCPaperNames(CPrinterData* pData, void* pOutput) {
  ZV_TRACE_SCOPE("VQUU84RE.dll: DrvDeviceCapabilities()DCPaperNames()");
  if (!pData->GetMainPrivateData() || !pData->GetPrinterSetup()) return 0;
  const PaperCounts counts = CountPapers(pData);
  if (!pOutput) return counts.Total();

  // Cleared up front so that an early return leaves empty names, not old buffer contents, in the
  // entries not reached.
  ClearNames(pOutput, 0, counts.Total(), kName64);
  const std::vector<WORD> order = PaperOrder(pData, counts.wPapers);
  for (size_t k = 0; k < order.size(); ++k) {
    const ModelDataRecord* pRecord = pData->GetMDRecord(MD_SECTION_MEDIA_SIZE, order[k]);
    if (!pRecord) return 0;
    PutName(pOutput, k, kName64, UiString(pData, ReadMDField<WORD>(pRecord, kPaperName)));
  }
  PutName(pOutput, counts.wPapers, kName64, kCustomName);
  PutCustomNames(pOutput, size_t{counts.wPapers} + 1, counts.custom);
  return counts.Total();
}

DWORD DCPaperSize(CPrinterData* pData, void* pOutput) {
  ZV_TRACE_SCOPE("VQUU84RE.dll: DrvDeviceCapabilities()DCPaperSize()");
  if (!pData->GetMainPrivateData() || !pData->GetPrinterSetup()) return 0;
  const PaperCounts counts = CountPapers(pData);
  if (!pOutput) return counts.Total();

  const std::vector<WORD> order = PaperOrder(pData, counts.wPapers);
  for (size_t k = 0; k < order.size(); ++k) {
    const ModelDataRecord* pRecord = pData->GetMDRecord(MD_SECTION_MEDIA_SIZE, order[k]);
    if (!pRecord) return 0;
    PutPoint(pOutput, k, ReadMDField<WORD>(pRecord, kPaperWidth), ReadMDField<WORD>(pRecord, kPaperLength));
  }
  // The "Custom" entry: Letter for US English, else A4.
  if (pData->GetLanguageId() == kLangUsEnglish)
    PutPoint(pOutput, counts.wPapers, 2159, 2794);
  else
    PutPoint(pOutput, counts.wPapers, 2100, 2970);
  for (DWORD j = 0; j < counts.custom.dwCount; ++j) {
    const BYTE* pEntry = counts.custom.Entry(j);
    // The unit flag belongs to the single entry, so one list may mix both units.
    const DWORD dwUnit = EntryDword(pEntry, CustomSizes::kUnit);
    PutPoint(pOutput, size_t{counts.wPapers} + 1 + j, CustomTenthMm(EntryDword(pEntry, CustomSizes::kWidth), dwUnit),
             CustomTenthMm(EntryDword(pEntry, CustomSizes::kLength), dwUnit));
  }
  return counts.Total();
}

// Unlike the other paper answers this one has no "Custom" entry and stays in record order. The
// answer counts all model papers, not just the loaded ones: with 30 papers, mask 0x5 and 2 custom
// sizes it is 32, with names in entries 0 to 3 and empty ones after.
DWORD DCMediaReady(CPrinterData* pData, void* pOutput) {
  ZV_TRACE_SCOPE("VQUU84RE.dll: DrvDeviceCapabilities()DCMediaReady()");
  if (!pData->GetMainPrivateData() || !pData->GetPrinterSetup()) return 0;
  PaperCounts counts = CountPapers(pData);

  // A media type chosen as the source stands for the automatic source.
  WORD wSource = kSourceAuto;
  if (DEVMODEW* pDevMode = pData->GetDevModeW()) {
    // Reverses what DCBins adds: kMediaTypeBinBase + 5 becomes media type 5 with the automatic
    // source. The DEVMODE itself is changed, so later readers of it see the split values.
    if (pDevMode->dmDefaultSource >= kMediaTypeBinBase) {
      pDevMode->dmMediaType = static_cast<DWORD>(pDevMode->dmDefaultSource - kMediaTypeBinBase);
      pDevMode->dmDefaultSource = kSourceAuto;
    }
    wSource = static_cast<WORD>(pDevMode->dmDefaultSource);
  }
  const ModelDataRecord* pSourceRecord = nullptr;
  const WORD wSources = RecordCount(pData, MD_SECTION_PAPER_SOURCE);
  // The first record with the id wins; records that cannot be read are passed over.
  for (WORD i = 0; i < wSources && !pSourceRecord; ++i) {
    const ModelDataRecord* pRecord = pData->GetMDRecord(MD_SECTION_PAPER_SOURCE, i);
    if (pRecord && ReadMDField<WORD>(pRecord, kSourceId) == wSource) pSourceRecord = pRecord;
  }
  if (!pSourceRecord) {
    pSourceRecord = pData->GetMDRecord(MD_SECTION_PAPER_SOURCE, 0);
    DebugPrint("VQUU84RE.dll: DCMediaReady(): dmDefaultSource not found !!: %d\n", static_cast<int>(wSource));
  }
  const ULONGLONG qwMask = ReadMDField<ULONGLONG>(pSourceRecord, kSourcePaperMask);
  if (!pSourceRecord || ReadMDField<BYTE>(pSourceRecord, kSourceCustomSizes) == 0) counts.custom.dwCount = 0;
  const DWORD dwAnswer = DWORD{counts.wPapers} + counts.custom.dwCount;

  if (pOutput) {
    ClearNames(pOutput, 0, dwAnswer, kName64);
    size_t k = 0;
    // The mask has 64 bits and a shift by 64 or more is undefined, so papers from record 64 on are
    // not listed.
    for (WORD i = 0; i < counts.wPapers && i < 64; ++i) {
      if (!(qwMask & (ULONGLONG{1} << i))) continue;
      const ModelDataRecord* pRecord = pData->GetMDRecord(MD_SECTION_MEDIA_SIZE, i);
      if (!pRecord) return 0;
      // k advances only for a written name, so the names stay packed and the custom ones follow
      // directly.
      PutName(pOutput, k++, kName64, UiString(pData, ReadMDField<WORD>(pRecord, kPaperName)));
    }
    PutCustomNames(pOutput, k, counts.custom);
  }
  return dwAnswer;
}

}  // namespace zv::ui::caps
