// PrintTicket readers of paper sources and media types: the input bin and
// the media type of the page, the sources of covers, insert sheets and
// interleaving sheets, and the model lookups they share (whether a source is
// enabled, the record index of a source or media type, the colour reset for
// monochrome output).
#include <cstddef>
#include <cstring>
#include <string_view>

#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "pt2dm.h"
#include "pt2dm_reader_support.h"
#include "pt_xml_handler.h"

using namespace pt2dm;
using zv::com::ComPtr;

namespace {

constexpr WORD kSourceAuto = 7;
constexpr DWORD kMediaAuto = 284;
constexpr DWORD kMediaUnspecified = 290;

struct NameCode {
  const char16_t* name;
  WORD code;
};

// Whether the setup's page-description language is one that knows the
// unspecified media type.
bool PdlKnowsUnspecified(const PRINTER_SETUP* pSetup) {
  static const DWORD kPdls[] = {0, 1, 2, 3, 4, 7, 11, 13};
  return pSetup && OneOf(pSetup->bPdlId, kPdls);
}

// The model's default media type of the page: the unspecified one where the
// model and the language know it, else automatic selection.
DWORD DefaultPageMediaType(const ModelDataRecord* pHeader, const PRINTER_SETUP* pSetup) {
  if (pHeader && HeaderHas(pHeader, mh::kUnspecifiedMediaType) && PdlKnowsUnspecified(pSetup)) return kMediaUnspecified;
  return kMediaAuto;
}

// ---- Input bin of the page ---------------------------------------------------

const NameCode kFixedPrivateBins[] = {
    {u"Cassette6", 259},        {u"Envelope", 5},           {u"LargeCapacityTray", 11},
    {u"LargeCapacityFeeder", 263}, {u"BulkFeeder", 262},    {u"SideDeck", 261},
    {u"LargeCapacity1", 264},   {u"LargeCapacity2", 265},   {u"LargeCapacity3", 266},
    {u"UniversalFeeder2", 268}, {u"UniversalFeeder3", 269}, {u"UniversalFeeder4", 270},
    {u"UniversalFeeder5", 271}, {u"Cassette7", 272},        {u"LargeCapacity3_Lw513", 273},
    {u"LargeCapacity4", 274},   {u"LargeCapacity6", 275},   {u"LargeCapacity7", 276},
    {u"Inserter1", 279},        {u"Inserter2", 280},
};

// The cassettes 2 to 4: the driver's own source when it is enabled, else the
// Windows bin of the same place.
struct CassetteRow {
  const char16_t* name;
  WORD enabled;
  WORD fallback;
};
const CassetteRow kCassettes[] = {
    {u"Cassette2", 268, 3},
    {u"Cassette3", 269, 2},
    {u"Cassette4", 270, 257},
};

// Cassette 5 of the input bin when source 271 is not enabled.
WORD InputBinCassette5Fallback(CApiPrinterData* pPrinterData, const ModelDataRecord* pHeader) {
  for (WORD code : InstalledOptionCodes(pPrinterData))
    if (code == 39 || code == 40) return 258;
  const DWORD cls = DeviceClass(pHeader), family = ModelFamily(pHeader);
  static const DWORD kClass2[] = {39, 42, 43, 44, 53, 54, 55, 56, 92, 93, 94, 95};
  static const DWORD kClass3[] = {34, 51, 52, 58, 59, 61, 62, 63, 64, 65};
  if ((cls == 2 && OneOf(family, kClass2)) || (cls == 1 && family == 46) || (cls == 3 && OneOf(family, kClass3)))
    return 261;
  return 258;
}

// ---- Media type of the page ----------------------------------------------------

const NameCode kKeywordMedia[] = {
    {u"AutoSelect", 284}, {u"Plain", 1}, {u"Transparency", 2}, {u"EnvelopePlain", 264},
    {u"Label", 276},      {u"Bond", 257}, {u"CardStock", 265},
};
const NameCode kPrivateMedia[] = {
    {u"PrePrinted", 277}, {u"Recycled", 258},   {u"Vellum", 259},     {u"Rough", 260},
    {u"Letterhead", 261}, {u"Color", 262},      {u"PrePunched", 263}, {u"Coated", 286},
    {u"SecondSide", 287}, {u"Thick", 288},      {u"FinePaper", 289},  {u"Custom1", 266},
    {u"Custom2", 267},    {u"Custom3", 268},    {u"Custom4", 269},    {u"Custom5", 270},
    {u"Custom6", 271},    {u"Custom7", 272},    {u"Custom8", 273},    {u"Unknown", 285},
    {u"Unspecified", 290},
};

template <size_t N>
const NameCode* Find(const NameCode (&table)[N], std::u16string_view name) {
  for (const NameCode& row : table)
    if (name == row.name) return &row;
  return nullptr;
}

// ---- Sources and media of covers, inserts and interleaving sheets ----------------

// The keywords of the special sheets, compared in this order: the sources,
// then the media types. 0 marks the model-dependent rows.
const NameCode kSheetSources[] = {
    {u"Manual", 4},
    {u"Cassette", 14},
    {u"Cassette2", 0},
    {u"Cassette3", 0},
    {u"Cassette4", 0},
    {u"Cassette5", 0},
    {u"Cassette6", 259},
    {u"Envelope", 5},
    {u"LargeCapacityTray", 11},
    {u"LargeCapacityFeeder", 263},
    {u"BulkFeeder", 262},
    {u"SideDeck", 261},
    {u"LargeCapacity1", 264},
    {u"LargeCapacity2", 265},
    {u"LargeCapacity3", 266},
    {u"UniversalFeeder2", 268},
    {u"UniversalFeeder3", 269},
    {u"UniversalFeeder4", 270},
    {u"UniversalFeeder5", 271},
    {u"Cassette7", 272},
    {u"LargeCapacity3_Lw513", 273},
    {u"LargeCapacity4", 274},
    {u"LargeCapacity6", 275},
    {u"LargeCapacity7", 276},
    {u"Inserter1", 279},
    {u"Inserter2", 280},
};
const NameCode kSheetMedia[] = {
    {u"Plain", 1},        {u"Transparency", 2}, {u"EnvelopePlain", 264}, {u"Label", 276},
    {u"Bond", 257},       {u"CardStock", 265},  {u"PrePrinted", 277},    {u"Recycled", 258},
    {u"Vellum", 259},     {u"Rough", 260},      {u"Letterhead", 261},    {u"Color", 262},
    {u"PrePunched", 263}, {u"Coated", 286},     {u"SecondSide", 287},    {u"Thick", 288},
    {u"FinePaper", 289},  {u"Custom1", 266},    {u"Custom2", 267},       {u"Custom3", 268},
    {u"Custom4", 269},    {u"Custom5", 270},    {u"Custom6", 271},       {u"Custom7", 272},
    {u"Custom8", 273},    {u"Unspecified", 290},
};

// The pair of words of one kind of sheet, by their offsets in pdMain. The
// insert's media-type word keeps its bit 0 for another setting: its flag is
// bit 1 and its id starts at bit 2.
struct SheetWords {
  size_t media;
  size_t source;
  unsigned mediaFlagBit;
};
constexpr SheetWords kCoverWords{offsetof(PDMAIN, Cover.wMediaType), offsetof(PDMAIN, Cover.wSource), 0};
constexpr SheetWords kBackCoverWords{offsetof(PDMAIN, BackCover.wMediaType), offsetof(PDMAIN, BackCover.wSource), 0};
constexpr SheetWords kInsertWords{offsetof(PDMAIN, Insert.wMediaType), offsetof(PDMAIN, Insert.wSource), 1};
constexpr SheetWords kInterleaveWords{offsetof(PDMAIN, Interleave.wMediaType), offsetof(PDMAIN, Interleave.wSource),
                                      0};

void StoreSource(PDMAIN* m, const SheetWords& w, WORD id) {
  SetMainWord(m, w.source, WithBit(WithBits(MainWord(m, w.source), 1, 15, id), 0, true));
  SetMainWord(m, w.media, WithBit(MainWord(m, w.media), w.mediaFlagBit, false));
}
void StoreMedia(PDMAIN* m, const SheetWords& w, WORD id) {
  const unsigned first = w.mediaFlagBit + 1;
  SetMainWord(m, w.media, WithBit(WithBits(MainWord(m, w.media), first, 16 - first, id), w.mediaFlagBit, true));
  SetMainWord(m, w.source, WithBit(MainWord(m, w.source), 0, false));
}

// Cassette 5 of the special sheets.
WORD SheetCassette5(IZvPT2DM& conv) {
  const ModelDataRecord* pHeader = conv.ModelHeader();
  const DWORD cls = DeviceClass(pHeader), family = ModelFamily(pHeader);
  static const DWORD kClass2Own[] = {53, 54, 55, 56, 92, 93, 94, 95};
  static const DWORD kClass3Own[] = {34, 51, 52, 58, 59, 61, 62, 63, 64, 65};
  if ((cls == 2 && OneOf(family, kClass2Own)) || (cls == 3 && OneOf(family, kClass3Own)))
    return conv.IsSourceAvailable(258) ? 258 : 261;
  if (conv.IsSourceAvailable(271)) return 271;
  static const DWORD kClass2Alt[] = {39, 42, 43, 44};
  if ((cls == 1 && family == 46) || (cls == 2 && OneOf(family, kClass2Alt))) return 261;
  return 258;
}

// Reads the keyword of a special sheet into its pair of words.
HRESULT ReadSheetKeyword(IZvPT2DM& conv, ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, PDMAIN* m,
                         const SheetWords& words, bool bManualAccepted) {
  WCHAR text[32];
  const HRESULT hr = conv.ReadValueText(pXml, pElement, text, 32);
  const std::u16string_view name = hr == S_OK ? std::u16string_view(text) : std::u16string_view();
  if (hr == S_OK) {
    for (const NameCode& row : kSheetSources) {
      if (name != row.name) continue;
      if (row.code == 4 && !bManualAccepted) break;  // falls through to the media types, then the default
      WORD id = row.code;
      if (id == 0) {
        for (const CassetteRow& c : kCassettes)
          if (name == c.name) id = conv.IsSourceAvailable(c.enabled) ? c.enabled : c.fallback;
        if (id == 0) id = SheetCassette5(conv);
      }
      StoreSource(m, words, id);
      return S_OK;
    }
    if (const NameCode* row = Find(kSheetMedia, name)) {
      StoreMedia(m, words, row->code);
      return S_OK;
    }
  }
  // The default: the cassette on a model without media types, else the
  // unspecified media type where the model and the language know it, else
  // plain paper.
  const ModelDataRecord* pHeader = conv.ModelHeader();
  if (!HeaderHas(pHeader, mh::kMediaTypeSelection)) {
    StoreSource(m, words, 14);
  } else {
    const PRINTER_SETUP* pSetup = conv.PrinterData() ? conv.PrinterData()->GetPrinterSetup() : nullptr;
    const bool unspecified = HeaderHas(pHeader, mh::kUnspecifiedMediaType) && PdlKnowsUnspecified(pSetup);
    StoreMedia(m, words, unspecified ? 290 : 1);
  }
  return hr;
}

}  // namespace

// ---- Model lookups -----------------------------------------------------------------

bool IZvPT2DM::IsSourceAvailable(WORD wSource) {
  CApiPrinterData* pd = PrinterData();
  if (!pd) return false;
  const INT n = pd->GetMDRecordCount(MD_SECTION_PAPER_SOURCE);
  if (n <= 0) return false;
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  const DWORD code = pSetup ? pSetup->dwInstalledOptions : 0;
  const ModelDataRecord* pEntry = nullptr;
  for (WORD i = 0;; ++i) {
    const ModelDataRecord* p = pd->GetMDRecord(MD_SECTION_ENTRY_CODE, i);
    if (!p) break;
    if (ReadMDField<DWORD>(p, 12) == code) {
      pEntry = p;
      break;
    }
    if (i == 0xFFFF) break;
  }
  if (!pEntry) pEntry = pd->GetMDRecord(MD_SECTION_ENTRY_CODE, 0);
  DWORD mask = pEntry ? ReadMDField<DWORD>(pEntry, 16) : 0;
  for (INT i = 0; i < n && i <= 0xFFFF && mask != 0; ++i) {
    const ModelDataRecord* p = pd->GetMDRecord(MD_SECTION_PAPER_SOURCE, static_cast<WORD>(i));
    if (!p) return false;
    if (ReadMDField<WORD>(p, 14) == wSource) return (mask & 1u) != 0;
    mask >>= 1;
  }
  return false;
}

WORD IZvPT2DM::FindMediaTypeIndex(DWORD dwMediaType) {
  CApiPrinterData* pd = PrinterData();
  if (!pd) return 0;
  for (WORD i = 0;; ++i) {
    const ModelDataRecord* p = pd->GetMDRecord(MD_SECTION_MEDIA_TYPE, i);
    if (!p) return 0;
    if (ReadMDField<WORD>(p, 14) == dwMediaType) return i;
    if (i == 0xFFFF) return 0;
  }
}

WORD IZvPT2DM::FindSourceIndex(WORD wSource) {
  CApiPrinterData* pd = PrinterData();
  if (!pd) return 0;
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  if (!pSetup) return 0;
  DWORD id = wSource;
  // A failed reassignment gives an id that matches no record.
  if (Has(pSetup->dwOptionFlags, 8)) id = static_cast<DWORD>(pd->GetReassignedSource(wSource));
  for (WORD i = 0;; ++i) {
    const ModelDataRecord* p = pd->GetMDRecord(MD_SECTION_PAPER_SOURCE, i);
    if (!p) return 0;
    if (ReadMDField<WORD>(p, 14) == id) return i;
    if (i == 0xFFFF) return 0;
  }
}

void IZvPT2DM::ResetColorForMonochrome() {
  PDMAIN* m = MainOf(*this);
  if (!m) return;
  m->Color.dwColorCorrection = (m->Color.dwColorCorrection | 0x1u) & ~0xEu;
  m->Color.dwMonitorSimulation = WithBit(m->Color.dwMonitorSimulation, 0, false);
  const DWORD colourClass = ::ModelHeader(ModelHeader()).Field(mh::kColourUiTypeBits);
  if ((colourClass == 4 || colourClass == 5 || colourClass == 6) &&
      (m->wColorTableId == 21 || m->wColorTableId == 100))
    m->wColorTableId = 0;
}

// ---- Input bin and media type of the page ------------------------------------------------

HRESULT IZvPT2DM::ReadInputBin(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  FirstOption opt;
  HRESULT hr = ReadFirstOption(pXml, pElement, &opt);
  if (hr != S_OK || !opt.option) return hr;
  const ModelDataRecord* pHeader = ModelHeader();

  WORD source = kSourceAuto;
  if (opt.where == Where::Keywords) {
    if (opt.name == u"Manual")
      source = 4;
    else if (opt.name == u"Cassette")
      source = 14;
  } else if (opt.where == Where::Private) {
    bool found = false;
    for (const CassetteRow& c : kCassettes) {
      if (opt.name != c.name) continue;
      source = IsSourceAvailable(c.enabled) ? c.enabled : c.fallback;
      found = true;
    }
    if (!found && opt.name == u"Cassette5") {
      source = IsSourceAvailable(271) ? 271 : InputBinCassette5Fallback(PrinterData(), pHeader);
      found = true;
    }
    if (!found)
      if (const NameCode* row = Find(kFixedPrivateBins, opt.name)) source = row->code;
  }
  pDevMode->dmDefaultSource = static_cast<SHORT>(source);
  m->Paper.wSourceIdx = FindSourceIndex(source);
  if (source != kSourceAuto) {
    // A chosen source takes the model's default media type unless the
    // media type is already left to the device.
    const DWORD media = pDevMode->dmMediaType;
    if (media != kMediaUnspecified && media != kMediaAuto) {
      const PRINTER_SETUP* pSetup = PrinterData() ? PrinterData()->GetPrinterSetup() : nullptr;
      pDevMode->dmMediaType = DefaultPageMediaType(pHeader, pSetup);
    }
    m->Paper.wMediaTypeIdx = FindMediaTypeIndex(pDevMode->dmMediaType);
  }
  return S_OK;
}

HRESULT IZvPT2DM::ReadMediaType(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  FirstOption opt;
  HRESULT hr = ReadFirstOption(pXml, pElement, &opt);
  if (!opt.option) return hr;
  if (opt.bNamed) {
    const PRINTER_SETUP* pSetup = PrinterData() ? PrinterData()->GetPrinterSetup() : nullptr;
    DWORD media = DefaultPageMediaType(ModelHeader(), pSetup);
    const NameCode* row = nullptr;
    if (opt.where == Where::Keywords)
      row = Find(kKeywordMedia, opt.name);
    else if (opt.where == Where::Private)
      row = Find(kPrivateMedia, opt.name);
    if (row) media = row->code;
    pDevMode->dmMediaType = media;
  }
  // An option whose name cannot be read keeps the media type but still
  // updates the index and the source.
  m->Paper.wMediaTypeIdx = FindMediaTypeIndex(pDevMode->dmMediaType);
  if (!HeaderHas(ModelHeader(), mh::kDriverPriorityMode) && pDevMode->dmMediaType != kMediaAuto &&
      pDevMode->dmMediaType != kMediaUnspecified) {
    pDevMode->dmDefaultSource = kSourceAuto;
    m->Paper.wSourceIdx = FindSourceIndex(kSourceAuto);
  }
  return hr;
}

// ---- Special sheets -----------------------------------------------------------------------

HRESULT IZvPT2DM::ReadCoverSource(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  return ReadSheetKeyword(*this, pXml, pElement, m, kCoverWords, true);
}

HRESULT IZvPT2DM::ReadBackCoverSource(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  return ReadSheetKeyword(*this, pXml, pElement, m, kBackCoverWords, true);
}

HRESULT IZvPT2DM::ReadPageInsertMedia(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  return ReadSheetKeyword(*this, pXml, pElement, m, kInsertWords, true);
}

HRESULT IZvPT2DM::ReadInterleavingMedia(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  return ReadSheetKeyword(*this, pXml, pElement, m, kInterleaveWords, false);
}
