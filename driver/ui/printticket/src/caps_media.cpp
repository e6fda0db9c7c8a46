// Media capability writers: paper sources, media sizes with the custom size,
// the stored custom papers, media types and output bins.
#define ZV_DEBUG_PREFIX "Unknown: "
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/pjl_text.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/strings.h"
#include "option_names.h"
#include "print_capabilities.h"
#include "pt_schema.h"
#include "pt_xml_handler.h"

using zv::com::Bstr;
using zv::com::ComPtr;
using namespace pt;

namespace {

// A printer setup with this bPdlId gets neither the CustomMediaSize option nor the stored custom
// papers; both methods test it the same way.
constexpr BYTE kPdlNoCustomSize = 7;
// A stored custom paper: 48 bytes, the name ahead of +32.
constexpr size_t kCustomPaperSize = 48;
constexpr size_t kCustomPaperNameBytes = 32;
// Stored custom papers a request lists at most (three hexadecimal digits).
constexpr DWORD kMaxCustomPapers = 0x1000;

std::u16string Number(long long n) { return zv::Utf8ToUtf16(std::to_string(n)); }

// "prefix:local" in the document's prefix for the keywords namespace.
std::u16string PskQName(ZvPTXMLHandler* pXml, const char16_t* local) {
  // A QName value is plain text whose prefix must match the document's own declaration, so the
  // prefix is looked up instead of assumed. If the lookup fails or returns an empty prefix, psk is
  // used, as in psk:FaceDown.
  Bstr prefix;
  const HRESULT hr = pXml->GetNamespacePrefix(kPsk, prefix.Out());
  return (SUCCEEDED(hr) && prefix.View().size() ? prefix.Str() : std::u16string(u"psk")) + u":" + local;
}

// The offset is in bytes from the start of the record. In all four tables written here, the word
// at 12 is the text number of the display name.
WORD Field16(const ModelDataRecord* p, DWORD offset) { return ReadMDField<WORD>(p, offset); }

// Maps a paper source kind to its option name, the namespace of that name and the group of
// properties it gets.
struct SourceRow {
  WORD kind;
  // Not unique: kinds 3 and 268 are both Cassette2 but differ in set, so the name alone does not
  // lead back to the kind.
  const char16_t* name;
  bool priv;
  int set;  // 0 undefined, 1 sheet feed Standard, 2 sheet feed High
};

// Each kind occurs once, but the rows are not sorted, so the lookup has to scan them. The
// numbering does not follow the names either: kind 2 is Cassette3 and kind 3 is Cassette2.
constexpr SourceRow kSources[] = {
    {1, u"Cassette", false, 1},           {14, u"Cassette", false, 1},
    {2, u"Cassette3", true, 1},           {3, u"Cassette2", true, 1},
    {4, u"Manual", false, 0},             {5, u"Envelope", true, 0},
    {11, u"LargeCapacityTray", true, 1},  {257, u"Cassette4", true, 1},
    {258, u"Cassette5", true, 1},         {259, u"Cassette6", true, 1},
    {261, u"SideDeck", true, 2},          {267, u"SideDeck", true, 2},
    {262, u"BulkFeeder", true, 0},        {263, u"LargeCapacityFeeder", true, 2},
    {264, u"LargeCapacity1", true, 2},    {265, u"LargeCapacity2", true, 2},
    {266, u"LargeCapacity3", true, 2},    {268, u"Cassette2", true, 0},
    {269, u"Cassette3", true, 0},         {270, u"Cassette4", true, 0},
    {271, u"Cassette5", true, 0},         {272, u"Cassette7", true, 1},
    {273, u"LargeCapacity3_Lw513", true, 2}, {274, u"LargeCapacity4", true, 2},
    {275, u"LargeCapacity6", true, 2},    {276, u"LargeCapacity7", true, 2},
    {279, u"Inserter1", true, 2},         {280, u"Inserter2", true, 2},
};

// Passes false as the last argument, as is done for options; BuildPageMediaType passes true when
// it names the feature itself.
HRESULT SetRecordText(IZvPrintCapabilities* self, ZvPTXMLHandler* pXml, CApiPrinterData* pd, IXMLDOMElement* pOption,
                      UINT uText) {
  return self->SetDisplayName(pXml, pd, pOption, uText, false);
}

}  // namespace

// Writes one option for each entry of m_pPaperSources, in table order, with its availability,
// display name and feed properties.
HRESULT IZvPrintCapabilities::BuildPageInputBin(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPsk, u"PageInputBin", u"PickOne", 6102, &feature);
  if (FAILED(hr)) {
    RemoveFeature(pXml, nullptr, kPsk, u"PageInputBin");
    return hr;
  }
  // With no source table the loop does not run, and the feature stays in the document without
  // options. BuildPageMediaType, in contrast, removes its feature in that case.
  for (INT i = 0; i < m_nPaperSources && m_pPaperSources; ++i) {
    const CommonRecordEntry& e = m_pPaperSources[i];
    const WORD kind = Field16(e.pRecord, 14);
    const SourceRow* row = nullptr;
    for (const SourceRow& r : kSources)
      if (r.kind == kind) row = &r;
    // A kind missing from kSources becomes psk:AutoSelect with set 0, so an unknown source still
    // gets an option.
    const char16_t* name = row ? row->name : u"AutoSelect";
    const bool priv = row && row->priv;
    const int set = row ? row->set : 0;
    ComPtr<IXMLDOMElement> option;
    hr = pXml->AddOption(feature.Get(), priv ? kPriv : kPsk, name, &option);
    // A source whose flag is zero is not left out; it is listed as constrained by the device
    // settings.
    if (SUCCEEDED(hr))
      hr = pXml->SetAttributeValue(option.Get(), nullptr, u"constrained", kPsk,
                                   e.bFlag ? u"None" : u"DeviceSettings");
    if (SUCCEEDED(hr)) hr = SetRecordText(this, pXml, pd, option.Get(), Field16(e.pRecord, 12));
    if (FAILED(hr)) continue;
    const bool sheet = set != 0;
    // Kind 261 has set 2 and gives SheetFeed, Automatic, High, Supported, Supported. Kind 4 has
    // set 0 and gives _Undefined_ everywhere except MediaCapacity, which falls to Standard.
    const char16_t* values[5] = {sheet ? u"SheetFeed" : u"_Undefined_", sheet ? u"Automatic" : u"_Undefined_",
                                 set == 2 ? u"High" : u"Standard", sheet ? u"Supported" : u"_Undefined_",
                                 sheet ? u"Supported" : u"_Undefined_"};
    static constexpr const char16_t* kNames[5] = {u"BinType", u"FeedType", u"MediaCapacity", u"MediaSizeAutoSense",
                                                   u"MediaTypeAutoSense"};
    for (int k = 0; k < 5 && SUCCEEDED(hr); ++k)
      hr = pXml->AddScoredProperty(option.Get(), kPsk, kNames[k], kXsd, u"string", values[k]);
    // The sheet capacity, the media path and the two feed values below are fixed texts, the same
    // for every source; nothing in the record changes them.
    if (SUCCEEDED(hr)) hr = pXml->AddScoredProperty(option.Get(), kPsk, u"MediaSheetCapacity", kXsd, u"integer", u"1000");
    if (SUCCEEDED(hr)) hr = pXml->AddScoredProperty(option.Get(), kPsk, u"MediaPath", kXsd, u"string", u"_Undefined_");
    if (SUCCEEDED(hr))
      hr = pXml->SetProperty(option.Get(), kPsk, u"FeedFace", kXsd, u"QName", PskQName(pXml, u"FaceDown").c_str(),
                             nullptr);
    if (SUCCEEDED(hr))
      hr = pXml->SetProperty(option.Get(), kPsk, u"FeedDirection", kXsd, u"QName",
                             PskQName(pXml, u"ShortEdgeFirst").c_str(), nullptr);
  }
  if (FAILED(hr)) RemoveFeature(pXml, nullptr, kPsk, u"PageInputBin");
  return hr;
}

// Writes the model's paper sizes, then the custom size option, then the two definitions that
// option refers to. AddCustomPaperOptions later appends to this feature and needs it in place.
HRESULT IZvPrintCapabilities::BuildPageMediaSize(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPsk, u"PageMediaSize", u"PickOne", 6160, &feature);
  if (FAILED(hr)) {
    RemoveFeature(pXml, nullptr, kPsk, u"PageMediaSize");
    return hr;
  }
  const LANGID lang = CPTPCSupport::GetUILangID(0);
  // Positions of the Letter (code 1) and A4 (code 9) records, kept for choosing the default size
  // below; -1 means the model has no such record.
  INT letter = -1, a4 = -1;
  for (INT i = 0; i < m_nMediaSizes && m_pMediaSizes; ++i) {
    const ModelDataRecord* r = m_pMediaSizes[i].pRecord;
    const WORD code = Field16(r, 16);
    int priv = 0;
    const int index = PaperSizeToMediaSizeIndex(code, &priv, lang);
    if (code == 1) letter = i;
    if (code == 9) a4 = i;
    ComPtr<IXMLDOMElement> option;
    hr = pXml->AddOption(feature.Get(), priv ? kPriv : kPsk, kMediaSizeNames[index], &option);
    if (SUCCEEDED(hr)) hr = pXml->SetAttributeValue(option.Get(), nullptr, u"constrained", kPsk, u"None");
    if (SUCCEEDED(hr)) hr = SetRecordText(this, pXml, pd, option.Get(), Field16(r, 12));
    // The record holds tenths of a millimetre and the document wants microns, hence the factor
    // 100: a width of 2100 becomes 210000, which is 210 mm.
    if (SUCCEEDED(hr))
      hr = pXml->AddScoredProperty(option.Get(), kPsk, u"MediaSizeWidth", kXsd, u"integer",
                                   Number(100LL * Field16(r, 24)).c_str());
    if (SUCCEEDED(hr))
      hr = pXml->AddScoredProperty(option.Get(), kPsk, u"MediaSizeHeight", kXsd, u"integer",
                                   Number(100LL * Field16(r, 26)).c_str());
  }
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  // A missing printer setup counts as supporting custom sizes.
  if (!pSetup || pSetup->bPdlId != kPdlNoCustomSize) {
    ComPtr<IXMLDOMElement> custom;
    hr = pXml->AddOption(feature.Get(), kPsk, u"CustomMediaSize", &custom);
    if (SUCCEEDED(hr)) hr = pXml->SetAttributeValue(custom.Get(), nullptr, u"constrained", kPsk, u"None");
    if (SUCCEEDED(hr)) hr = SetDisplayName(pXml, pd, custom.Get(), 1606, false);
    // The referenced names must match the definitions written at the end of this method.
    if (SUCCEEDED(hr))
      hr = pXml->AddScoredParameterRef(custom.Get(), kPsk, u"MediaSizeWidth", u"PageMediaSizeMediaSizeWidth");
    if (SUCCEEDED(hr))
      hr = pXml->AddScoredParameterRef(custom.Get(), kPsk, u"MediaSizeHeight", u"PageMediaSizeMediaSizeHeight");
  }
  // US English, Canadian English and Canadian French start from Letter, every other language from
  // A4. If the model lacks the wanted size, the first record is used, not the other of the two.
  INT def = (lang == 1033 || lang == 4105 || lang == 3084) ? letter : a4;
  if (def < 0) def = 0;
  const ModelDataRecord* size = (m_pMediaSizes && m_nMediaSizes > 0) ? m_pMediaSizes[def].pRecord : nullptr;
  // The limits of the custom size come from the first paper source alone, whatever the other
  // sources accept.
  const ModelDataRecord* source = (m_pPaperSources && m_nPaperSources > 0) ? m_pPaperSources[0].pRecord : nullptr;
  // The default is the chosen paper's width; the source's words at 36 and 38 give the upper and
  // lower limit. The height below uses 26 from the paper and 32 and 34 from the source in the same
  // way.
  if (SUCCEEDED(hr))
    hr = ReplaceDef(pXml, kPsk, u"PageMediaSizeMediaSizeWidth", u"integer",
                               Number(100LL * Field16(size, 24)).c_str(), Number(100LL * Field16(source, 36)).c_str(),
                               Number(100LL * Field16(source, 38)).c_str(), u"1", nullptr, nullptr, nullptr,
                               u"microns");
  if (SUCCEEDED(hr))
    hr = ReplaceDef(pXml, kPsk, u"PageMediaSizeMediaSizeHeight", u"integer",
                               Number(100LL * Field16(size, 26)).c_str(), Number(100LL * Field16(source, 32)).c_str(),
                               Number(100LL * Field16(source, 34)).c_str(), u"1", nullptr, nullptr, nullptr,
                               u"microns");
  if (FAILED(hr)) RemoveFeature(pXml, nullptr, kPsk, u"PageMediaSize");
  return hr;
}

// Appends the stored custom papers to the existing PageMediaSize feature. Nothing stored, a value
// that cannot be read, or a missing feature all end in S_OK with no option added.
HRESULT IZvPrintCapabilities::AddCustomPaperOptions(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  if (!pXml || !pd) return E_INVALIDARG;
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  if (pSetup && pSetup->bPdlId == kPdlNoCustomSize) return S_OK;
  // Per user on a client of a shared printer that keeps them per user.
  const PrivateBlockHeader* pMainBlock = pd->GetMainPrivateData();
  const auto* pMain = reinterpret_cast<const PDMAIN*>(pMainBlock);
  const bool bUser = pd->IsThisClient() && pMain && pMain->bCustomSizesPerUser;
  // One reader serves all the calls, so the count and the data always come from the same store,
  // the user's or the printer's.
  auto read = [&](LPCSTR name, void* p, DWORD* cb) {
    return bUser ? pd->GetUserReg(name, p, cb) : pd->GetPrinterRegData(name, p, cb);
  };
  DWORD count = 0, cb = sizeof count;
  // A count value of any size other than 4 bytes is treated as no papers at all.
  if (!read("JtCPSCount", &count, &cb) || cb != sizeof count || count == 0) return S_OK;
  if (count > kMaxCustomPapers) count = kMaxCustomPapers;
  ComPtr<IXMLDOMElement> feature;
  if (pXml->FindFeature(nullptr, kPsk, u"PageMediaSize", &feature) != S_OK) return S_OK;
  DWORD cbData = 0;
  // Only the size is asked for here. The result is not checked because cbData stays 0 when nothing
  // is reported, and the next line ends the method then.
  read("JtCPSData", nullptr, &cbData);
  if (cbData == 0) return S_OK;
  std::vector<BYTE> data(static_cast<size_t>(count) * kCustomPaperSize, 0);
  DWORD cbRead = static_cast<DWORD>(data.size());
  // The stored value may hold more entries than the count says. With a count of 2 the buffer has
  // 96 bytes; a value of 144 bytes is read whole, and its first 96 bytes are kept.
  if (cbData > cbRead) {
    // Only as much as the buffer holds.
    std::vector<BYTE> whole(cbData, 0);
    DWORD cbWhole = cbData;
    if (!read("JtCPSData", whole.data(), &cbWhole)) return S_OK;
    std::memcpy(data.data(), whole.data(), data.size());
  } else {
    // Here the value may be shorter than the count promises. With a count of 3 and 100 bytes
    // stored, 100 / 48 gives 2 and the incomplete third entry is dropped.
    if (!read("JtCPSData", data.data(), &cbRead)) return S_OK;
    if (cbRead > cbData) cbRead = cbData;
    // Only the entries the value holds whole.
    if (cbRead / kCustomPaperSize < count) count = cbRead / kCustomPaperSize;
  }
  // Paper names are stored as bytes, so they are converted with the code page of the user
  // interface language.
  const UINT codePage = CPTPCSupport::GetCodePage(CPTPCSupport::GetUILangID(0));
  HRESULT hr = S_OK;
  for (DWORD i = 0; i < count; ++i) {
    const BYTE* e = data.data() + i * kCustomPaperSize;
    // CustomPaper plus three digits makes 14 characters, which fits with its terminator; entry 26
    // becomes CustomPaper01A.
    char16_t name[24] = {};
    const std::string hex = [&] {
      char buf[24];
      std::snprintf(buf, sizeof buf, "CustomPaper%.3X", static_cast<unsigned>(i & 0xFFFu));
      return std::string(buf);
    }();
    for (size_t k = 0; k < hex.size() && k < 23; ++k) name[k] = static_cast<char16_t>(hex[k]);
    ComPtr<IXMLDOMElement> option;
    hr = pXml->AddOption(feature.Get(), kPriv, name, &option);
    if (SUCCEEDED(hr)) hr = pXml->SetAttributeValue(option.Get(), nullptr, u"constrained", kPsk, u"None");
    if (SUCCEEDED(hr)) {
      // The name may fill all 32 bytes without a terminator, so the extra zero byte is what ends
      // it.
      char text[kCustomPaperNameBytes + 1] = {};
      std::memcpy(text, e, kCustomPaperNameBytes);
      WCHAR wide[kCustomPaperNameBytes + 1] = {};
      CPTPCSupport::CopyString(wide, kCustomPaperNameBytes + 1, text, 1, static_cast<int>(codePage));
      hr = SetDisplayText(pXml, option.Get(), wide);
    }
    if (FAILED(hr)) continue;
    DWORD width = 0, length = 0, unit = 0;
    std::memcpy(&width, e + 32, 4);
    std::memcpy(&length, e + 36, 4);
    std::memcpy(&unit, e + 40, 4);
    long long w, h;
    // A nonzero unit means tenths of a millimetre, so 2100 becomes 210000 microns. Zero means
    // thousandths of an inch, at 25.4 microns each, so 8500 becomes 215900.
    if (unit) {
      w = 100LL * width;
      h = 100LL * length;
    } else {
      // Adding 0.5 before the cast rounds to the nearest micron, since the cast alone would cut
      // the fraction off.
      w = static_cast<long long>(static_cast<double>(static_cast<float>(width) * 25.4f) + 0.5);
      h = static_cast<long long>(static_cast<double>(static_cast<float>(length) * 25.4f) + 0.5);
    }
    hr = pXml->AddScoredProperty(option.Get(), kPsk, u"MediaSizeWidth", kXsd, u"integer", Number(w).c_str());
    if (SUCCEEDED(hr))
      hr = pXml->AddScoredProperty(option.Get(), kPsk, u"MediaSizeHeight", kXsd, u"integer", Number(h).c_str());
  }
  return hr;
}

// Writes one option per media type of the model. The feature is emptied or created first, and
// without any media type it is removed again so that no empty feature remains.
HRESULT IZvPrintCapabilities::BuildPageMediaType(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = pXml->ReplaceFeature(nullptr, kPsk, u"PageMediaType", nullptr, nullptr, &feature);
  if (FAILED(hr) || !m_pMediaTypes || m_nMediaTypes <= 0) {
    RemoveFeature(pXml, nullptr, kPsk, u"PageMediaType");
    return FAILED(hr) ? hr : S_OK;
  }
  hr = SetSelectionType(pXml, feature.Get(), u"PickOne");
  if (SUCCEEDED(hr)) hr = SetDisplayName(pXml, pd, feature.Get(), 115, true);
  if (FAILED(hr)) {
    RemoveFeature(pXml, nullptr, kPsk, u"PageMediaType");
    return hr;
  }
  for (INT i = 0; i < m_nMediaTypes; ++i) {
    // These entries carry their record inline as bytes, unlike the other tables, which point to
    // it; the fields are therefore copied out by offset.
    const BYTE* rec = m_pMediaTypes[i].abRecord;
    WORD text = 0, code = 0;
    std::memcpy(&text, rec + 12, 2);
    std::memcpy(&code, rec + 14, 2);
    int priv = 0;
    const int index = MediaTypeToMediaTypeIndex(code, &priv, pd);
    ComPtr<IXMLDOMElement> option;
    hr = pXml->AddOption(feature.Get(), priv ? kPriv : kPsk, kMediaTypeNames[index], &option);
    if (SUCCEEDED(hr)) hr = pXml->SetAttributeValue(option.Get(), nullptr, u"constrained", kPsk, u"None");
    if (SUCCEEDED(hr)) hr = SetRecordText(this, pXml, pd, option.Get(), text);
    // The types named by entries 0 and 26 of kMediaTypeNames get a display name but none of the
    // six material properties.
    if (FAILED(hr) || index == 0 || index == 26) continue;
    // Parallel to kNames. Code 261 gives Paper with PrePrinted set to Letterhead, code 2 gives
    // Transparency with None for all the rest, and a code not tested here gives Paper with None
    // for all the rest.
    const char16_t* values[6] = {
        u"None", u"None", code == 2 ? u"Transparency" : u"Paper",
        code == 261 ? u"Letterhead" : code == 277 ? u"PrePrinted" : u"None", code == 263 ? u"PrePunched" : u"None",
        code == 258 ? u"Recycled" : u"None"};
    static constexpr const char16_t* kNames[6] = {u"BackCoating", u"FrontCoating", u"Material",
                                                  u"PrePrinted",  u"PrePunched",   u"Recycled"};
    for (int k = 0; k < 6 && SUCCEEDED(hr); ++k)
      hr = pXml->AddScoredProperty(option.Get(), kPsk, kNames[k], kXsd, u"string", values[k]);
  }
  if (FAILED(hr)) RemoveFeature(pXml, nullptr, kPsk, u"PageMediaType");
  return hr;
}

// Writes the output bins. Most codes give one option, while codes 61 and 62 are expanded into
// numbered mailbox bins.
HRESULT IZvPrintCapabilities::BuildPageOutputBin(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPsk, u"PageOutputBin", u"PickOne", 6103, &feature);
  if (FAILED(hr)) {
    RemoveFeature(pXml, nullptr, kPsk, u"PageOutputBin");
    return hr;
  }
  // The counters run on across records, one for each of the two codes. The first record with code
  // 61 writes numbers 0 to 6; a second one finds the counter at 7 and writes a single option with
  // number 7.
  int seq61 = 0, seq62 = 0;
  for (INT i = 0; i < m_nOutputBins && m_pOutputBins; ++i) {
    const CommonRecordEntry& e = m_pOutputBins[i];
    const WORD code = Field16(e.pRecord, 14);
    int* seq = code == 61 ? &seq61 : code == 62 ? &seq62 : nullptr;
    // A mailbox bin is written seven times while its counter is below 7.
    const int writes = (seq && *seq < 7) ? 7 : 1;
    for (int w = 0; w < writes; ++w) {
      const int number = seq ? (*seq)++ : kNoMailbox;
      int kind = 0, priv = 1;
      const int index = OutputBinToOutputBinIndex(code, &kind, &priv, number);
      // An index without a name of its own falls back to the first name, so AddOption does not
      // receive a null name.
      const char16_t* name = kOutputBinNames[index] ? kOutputBinNames[index] : kOutputBinNames[0];
      ComPtr<IXMLDOMElement> option;
      hr = pXml->AddOption(feature.Get(), kPriv, name, &option);
      if (SUCCEEDED(hr))
        hr = pXml->SetAttributeValue(option.Get(), nullptr, u"constrained", kPsk,
                                     e.bFlag ? u"None" : u"DeviceSettings");
      if (SUCCEEDED(hr)) hr = SetRecordText(this, pXml, pd, option.Get(), Field16(e.pRecord, 12));
      if (FAILED(hr)) continue;
      static constexpr const char16_t* kKinds[5] = {u"_Undefined_", u"Finisher", u"MailBox", u"Sorter", u"Stacker"};
      // A kind outside 0 to 4 is written as _Undefined_ instead of reading past the table.
      hr = pXml->AddScoredProperty(option.Get(), kPsk, u"BinType", kXsd, u"string",
                                   kKinds[kind >= 0 && kind <= 4 ? kind : 0]);
      if (SUCCEEDED(hr))
        hr = pXml->AddScoredProperty(option.Get(), kPsk, u"MediaSheetCapacity", kXsd, u"integer", u"1000");
      // The bin's own code, by which a DEVMODE's bin finds its option and a
      // ticket's option its bin, also for codes the names above do not tell
      // apart (they all read as the printer's default bin).
      if (SUCCEEDED(hr))
        hr = pXml->AddScoredProperty(option.Get(), kPriv, u"BinValue", kXsd, u"integer", Number(code).c_str());
      // Values 1, 4 and 5 mean face down, 2 and 3 face up. For any other value the FeedFace
      // property is left out, not written as undefined.
      const WORD face = Field16(e.pRecord, 18);
      const char16_t* feed = (face == 1 || face == 4 || face == 5) ? u"FaceDown"
                             : (face == 2 || face == 3)            ? u"FaceUp"
                                                                   : nullptr;
      if (SUCCEEDED(hr) && feed)
        hr = pXml->SetProperty(option.Get(), kPsk, u"FeedFace", kXsd, u"QName", PskQName(pXml, feed).c_str(), nullptr);
    }
  }
  if (FAILED(hr)) RemoveFeature(pXml, nullptr, kPsk, u"PageOutputBin");
  return hr;
}
