// The list answers of DrvDeviceCapabilities other than the papers: paper
// sources (DC_BINS and DC_BINNAMES walk the sources in one way, so that
// their entries correspond one to one), resolutions, extents, N-up,
// personalities, media types and output bins.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "capabilities_support.h"
#include "framework/debug.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/devcaps.h"
#include "platform/strings.h"
#include "ui/capabilities.h"

namespace zv::ui::caps {
namespace {

using detail::ClearNames;
using detail::OptionText;
using detail::PutDword;
using detail::PutName;
using detail::PutPoint;
using detail::PutWord;
using detail::RecordCount;
using detail::UiString;

// Setup option flags (+8).
constexpr DWORD kSetupBinReassign = 1u << 8;
constexpr DWORD kSetupMediaTypesAsBins = 1u << 15;

// Media-type records (section 4).
constexpr DWORD kMediaTypeText = 12;
constexpr DWORD kMediaTypeId = 14;
constexpr WORD kMediaTypeNeverBin = 284;
constexpr WORD kMediaTypeSomeLanguages = 290;  // a bin only for the PDL classes below
constexpr BYTE kPdlClassesWith290[] = {0, 1, 2, 3, 4, 7, 11, 13};

// Paper-source records (section 5).
constexpr DWORD kSourceName = 12;
constexpr DWORD kSourceId = 14;
constexpr DWORD kSourceMaxLength = 32;
constexpr DWORD kSourceMinLength = 34;
constexpr DWORD kSourceMaxWidth = 36;
constexpr DWORD kSourceMinWidth = 38;

// Output-bin records (section 6) and resolution records (section 7).
constexpr DWORD kOutputBinId = 14;
constexpr DWORD kResolutionX = 14;
constexpr DWORD kResolutionY = 16;
constexpr WORD kResolutionLeftOut = 1200;  // not offered for PDL classes 1, 2 and 7

// Feeder configurations (section 8).
constexpr DWORD kFeederSourceMask = 16;

// Model header.
constexpr DWORD kHeaderPdlCount = 174;
constexpr DWORD kHeaderPdlIds = 438;

// "BinReassign": one 4-byte entry per paper source, the bin id at +2.
constexpr char kBinReassignValue[] = "BinReassign";
constexpr DWORD kBinReassignEntry = 4;
constexpr DWORD kMaxBinReassign = 64u * 1024;

constexpr DWORD kNupValues[] = {1, 2, 4, 6, 9, 12, 16, 25};

struct Personality {
  WORD wPdlId;
  const char16_t* pszName;
};
constexpr Personality kPersonalities[] = {
    {0, u"PCL XL"}, {1, u"PCL 5c"}, {2, u"PCL 5e"}, {3, u"PostScript"}, {4, u"QUILLCODE"},
    {5, u"TIFF"},   {6, u"Canon"},  {7, u"PDF"},    {11, u"XPS"},       {13, u"OL"},
};

// One entry of DC_BINS / DC_BINNAMES: a media type offered as a bin, or a
// paper source (its record index for "BinReassign").
struct BinEntry {
  bool bMediaType;
  WORD wIndex;
  const ModelDataRecord* pRecord;
};

bool MediaTypeIsBin(WORD wId, BYTE bPdlClass) {
  if (wId == kMediaTypeNeverBin) return false;
  if (wId == kMediaTypeSomeLanguages)
    return std::find(std::begin(kPdlClassesWith290), std::end(kPdlClassesWith290), bPdlClass) !=
           std::end(kPdlClassesWith290);
  return true;
}

// Walks the bins as DC_BINS and DC_BINNAMES list them. With bBuffer the
// entries to write are collected; the answer is the number of entries, or
// for a printer without feeder configurations and no buffer the number of
// sources (and media types offered as bins). False for a missing source
// record (the answer is then 0).
bool WalkBins(CPrinterData* pData, bool bBuffer, std::vector<BinEntry>* pEntries, DWORD* pdwAnswer) {
  pEntries->clear();
  *pdwAnswer = 0;
  const WORD wSources = RecordCount(pData, MD_SECTION_PAPER_SOURCE);
  auto source = [&](WORD j, const ModelDataRecord** ppRecord) {
    *ppRecord = pData->GetMDRecord(MD_SECTION_PAPER_SOURCE, j);
    return *ppRecord != nullptr;
  };

  const PRINTER_SETUP* pSetup = pData->GetPrinterSetup();
  if (!pSetup) {
    for (WORD j = 0; j < wSources; ++j) {
      const ModelDataRecord* pRecord = nullptr;
      if (!source(j, &pRecord)) return false;
      if (bBuffer) pEntries->push_back({false, j, pRecord});
    }
    *pdwAnswer = wSources;
    return true;
  }
  const bool bMediaBins = (pSetup->dwOptionFlags & kSetupMediaTypesAsBins) != 0;
  DWORD dwCounted = 0;
  auto mediaTypes = [&]() {
    const WORD wMediaTypes = RecordCount(pData, MD_SECTION_MEDIA_TYPE);
    for (WORD i = 0; i < wMediaTypes; ++i) {
      const ModelDataRecord* pRecord = pData->GetMDRecord(MD_SECTION_MEDIA_TYPE, i);
      if (!pRecord) break;
      if (!MediaTypeIsBin(ReadMDField<WORD>(pRecord, kMediaTypeId), pSetup->bPdlId)) continue;
      ++dwCounted;
      if (bBuffer) pEntries->push_back({true, i, pRecord});
    }
  };
  if (bMediaBins && bBuffer) mediaTypes();

  CPrinterCommonData* pCommon = pData->GetCommonData();
  const ModelDataRecord* pFeeder = pCommon ? pCommon->FindEntryCode(pSetup->dwInstalledOptions) : nullptr;
  if (pFeeder) {
    if (bMediaBins && !bBuffer) mediaTypes();
    const DWORD dwMask = ReadMDField<DWORD>(pFeeder, kFeederSourceMask);
    for (WORD j = 0; j < 32 && (dwMask >> j) != 0; ++j) {
      if (!(dwMask & (1u << j))) continue;
      const ModelDataRecord* pRecord = nullptr;
      if (!source(j, &pRecord)) return false;
      if (bMediaBins && ReadMDField<WORD>(pRecord, kSourceId) == kSourceAuto) continue;
      ++dwCounted;
      if (bBuffer) pEntries->push_back({false, j, pRecord});
    }
    *pdwAnswer = dwCounted;
    return true;
  }

  // No feeder configuration: every source.
  if (!bBuffer) {
    *pdwAnswer = DWORD{wSources} + (bMediaBins ? RecordCount(pData, MD_SECTION_MEDIA_TYPE) : 0);
    return true;
  }
  for (WORD j = 0; j < wSources; ++j) {
    const ModelDataRecord* pRecord = nullptr;
    if (!source(j, &pRecord)) return false;
    if (bMediaBins && ReadMDField<WORD>(pRecord, kSourceId) == kSourceAuto) continue;
    ++dwCounted;
    pEntries->push_back({false, j, pRecord});
  }
  *pdwAnswer = bMediaBins ? dwCounted : wSources;
  return true;
}

// The bin ids "BinReassign" gives the sources; empty when reassignment is
// off or the value does not hold one entry per source (the sources' own ids
// are reported then, in DC_BINS as in DC_BINNAMES).
std::vector<WORD> ReassignedBins(CPrinterData* pData) {
  std::vector<WORD> ids;
  const PRINTER_SETUP* pSetup = pData->GetPrinterSetup();
  if (!pSetup || !(pSetup->dwOptionFlags & kSetupBinReassign)) return ids;
  const WORD wSources = RecordCount(pData, MD_SECTION_PAPER_SOURCE);
  std::vector<BYTE> bytes;
  if (!detail::ReadValue(pData, false, kBinReassignValue, kMaxBinReassign, &bytes) ||
      bytes.size() / kBinReassignEntry != wSources) {
    DebugPrint("VQUU84RE.dll: DrvDeviceCapabilities(): BinReassign holds %u bytes for %u sources; the sources' ids are used\n",
               static_cast<unsigned>(bytes.size()), static_cast<unsigned>(wSources));
    return ids;
  }
  ids.resize(wSources);
  for (WORD j = 0; j < wSources; ++j) std::memcpy(&ids[j], bytes.data() + j * kBinReassignEntry + 2, sizeof(WORD));
  return ids;
}

}  // namespace

DWORD DCBins(CPrinterData* pData, void* pOutput) {
  std::vector<BinEntry> entries;
  DWORD dwAnswer = 0;
  if (!WalkBins(pData, pOutput != nullptr, &entries, &dwAnswer)) return 0;
  if (!pOutput) return dwAnswer;
  const std::vector<WORD> reassigned = ReassignedBins(pData);
  for (size_t k = 0; k < entries.size(); ++k) {
    const BinEntry& e = entries[k];
    WORD wId = 0;
    if (e.bMediaType)
      wId = static_cast<WORD>(kMediaTypeBinBase + ReadMDField<WORD>(e.pRecord, kMediaTypeId));
    else if (!reassigned.empty())
      wId = reassigned[e.wIndex];
    else
      wId = ReadMDField<WORD>(e.pRecord, kSourceId);
    PutWord(pOutput, k, wId);
  }
  return dwAnswer;
}

DWORD DCBinNames(CPrinterData* pData, void* pOutput) {
  std::vector<BinEntry> entries;
  DWORD dwAnswer = 0;
  if (!WalkBins(pData, pOutput != nullptr, &entries, &dwAnswer)) return 0;
  if (!pOutput) return dwAnswer;
  std::u16string prefix;
  for (size_t k = 0; k < entries.size(); ++k) {
    const BinEntry& e = entries[k];
    std::u16string name;
    if (e.bMediaType) {
      if (prefix.empty()) prefix = UiString(pData, kMediaTypeBinString);
      name = prefix + u" (" + OptionText(pData, ReadMDField<WORD>(e.pRecord, kMediaTypeText)) + u")";
    } else {
      name = UiString(pData, ReadMDField<WORD>(e.pRecord, kSourceName));
    }
    PutName(pOutput, k, kName24, name);  // cut to 23 characters
  }
  return dwAnswer;
}

DWORD DCEnumResolutions(CPrinterData* pData, void* pOutput) {
  const PRINTER_SETUP* pSetup = pData->GetPrinterSetup();
  if (!pSetup) return 0;
  const bool bNo1200 = pSetup->bPdlId == 1 || pSetup->bPdlId == 2 || pSetup->bPdlId == 7;
  struct Pair {
    LONG x, y;
  };
  std::vector<Pair> kept;
  const WORD wRecords = RecordCount(pData, MD_SECTION_RESOLUTION);
  for (WORD i = 0; i < wRecords; ++i) {
    const ModelDataRecord* pRecord = pData->GetMDRecord(MD_SECTION_RESOLUTION, i);
    if (!pRecord) return 0;
    const WORD x = ReadMDField<WORD>(pRecord, kResolutionX);
    const WORD y = ReadMDField<WORD>(pRecord, kResolutionY);
    if (bNo1200 && (x == kResolutionLeftOut || y == kResolutionLeftOut)) continue;
    kept.push_back({x, y});
  }
  if (pOutput) {
    // Highest x first; equal x keep their order.
    std::stable_sort(kept.begin(), kept.end(), [](const Pair& a, const Pair& b) { return a.x > b.x; });
    for (size_t k = 0; k < kept.size(); ++k) PutPoint(pOutput, k, kept[k].x, kept[k].y);
  }
  return static_cast<DWORD>(kept.size());
}

DWORD DCExtent(CPrinterData* pData, WORD wIndex) {
  const ModelDataRecord* pRecord = pData->GetMDRecord(MD_SECTION_PAPER_SOURCE, 0);
  if (!pRecord) return 0;
  const bool bMax = wIndex == DC_MAXEXTENT;
  const WORD x = ReadMDField<WORD>(pRecord, bMax ? kSourceMaxWidth : kSourceMinWidth);
  const WORD y = ReadMDField<WORD>(pRecord, bMax ? kSourceMaxLength : kSourceMinLength);
  return DWORD{x} | (DWORD{y} << 16);
}

DWORD DCNup(void* pOutput) {
  if (pOutput)
    for (size_t k = 0; k < std::size(kNupValues); ++k) PutDword(pOutput, k, kNupValues[k]);
  return static_cast<DWORD>(std::size(kNupValues));
}

DWORD DCPersonality(CPrinterData* /*pData*/, const ModelDataRecord* pHeader, void* pOutput) {
  if (!pHeader) return 0;
  // Only the ids the header record holds count.
  const DWORD dwHeld = pHeader->dwLength > kHeaderPdlIds ? (pHeader->dwLength - kHeaderPdlIds) / sizeof(WORD) : 0;
  const DWORD dwCount = std::min<DWORD>(ReadMDField<WORD>(pHeader, kHeaderPdlCount), dwHeld);
  if (!pOutput) return dwCount;
  ClearNames(pOutput, 0, dwCount, kName32);
  for (DWORD i = 0; i < dwCount; ++i) {
    const WORD wPdl = ReadMDField<WORD>(pHeader, kHeaderPdlIds + i * sizeof(WORD));
    for (const Personality& p : kPersonalities)
      if (p.wPdlId == wPdl) PutName(pOutput, i, kName32, p.pszName);
  }
  return dwCount;
}

DWORD DCMediaTypeNames(CPrinterData* pData, void* pOutput) {
  ZV_TRACE_SCOPE("VQUU84RE.dll: DrvDeviceCapabilities()DCMediaTypeNames()");
  const WORD wRecords = RecordCount(pData, MD_SECTION_MEDIA_TYPE);
  if (!pOutput) return wRecords;
  for (WORD i = 0; i < wRecords; ++i) {
    const ModelDataRecord* pRecord = pData->GetMDRecord(MD_SECTION_MEDIA_TYPE, i);
    if (!pRecord) return 0;
    PutName(pOutput, i, kName64, OptionText(pData, ReadMDField<WORD>(pRecord, kMediaTypeText)));
  }
  return wRecords;
}

DWORD DCMediaTypes(CPrinterData* pData, void* pOutput) {
  const WORD wRecords = RecordCount(pData, MD_SECTION_MEDIA_TYPE);
  if (!pOutput) return wRecords;
  for (WORD i = 0; i < wRecords; ++i) {
    const ModelDataRecord* pRecord = pData->GetMDRecord(MD_SECTION_MEDIA_TYPE, i);
    if (!pRecord) return 0;
    PutDword(pOutput, i, ReadMDField<WORD>(pRecord, kMediaTypeId));
  }
  return wRecords;
}

DWORD DCOutBins(CPrinterData* pData, void* pOutput) {
  ZV_TRACE_SCOPE("VQUU84RE.dll: DrvDeviceCapabilities() DCOutBins()");
  const WORD wRecords = RecordCount(pData, MD_SECTION_OUTPUT_BIN);
  DWORD dwWritten = 0;
  for (WORD i = 0; i < wRecords; ++i) {
    const ModelDataRecord* pRecord = pData->GetMDRecord(MD_SECTION_OUTPUT_BIN, i);
    if (!pRecord) continue;
    if (pOutput) PutWord(pOutput, dwWritten, ReadMDField<WORD>(pRecord, kOutputBinId));
    ++dwWritten;
  }
  return dwWritten;
}

}  // namespace zv::ui::caps
