// Capability feature writers of finishing and page layout: the staple
// positions, punch edges and hole counts, the manual-duplex instruction,
// the fold feature with its face and order, the square custom scaling and
// the bitmap watermark. All but the fold feature complete a feature of the
// base file and never remove anything.
#define ZV_DEBUG_PREFIX "Unknown: "
#include <cstring>
#include <string>

#include "framework/model_header_words.h"
#include "framework/pjl_text.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data_api.h"
#include "print_capabilities.h"
#include "pt_schema.h"
#include "pt_xml_handler.h"

using zv::com::Bstr;
using zv::com::ComPtr;
using namespace pt;

namespace {

namespace mh = model_header;

// Either fold unit of the JobFold options' first two.
bool HasBiOrTriFold(const ModelHeaderWords& h) { return h.Has(mh::kBiFoldUnit) || h.Has(mh::kTriFoldUnit); }
// The Japanese user language (low byte of the language id).
constexpr BYTE kLangJapanese = 0x11;

// The first of two features at the root that is there.
HRESULT FindEither(ZvPTXMLHandler* pXml, const WCHAR* pszFirst, const WCHAR* pszSecond, IXMLDOMElement** ppOut) {
  // The second name is tried after a failure as well as after a plain miss, and its result is the
  // one returned. A success code alone does not prove a find, so callers check for S_OK and for a
  // non-null element.
  HRESULT hr = pXml->FindFeature(nullptr, kPsk, pszFirst, ppOut);
  if (hr != S_OK || !*ppOut) hr = pXml->FindFeature(nullptr, kPsk, pszSecond, ppOut);
  return hr;
}

// Angle and capacity are kept as text because they go into the document as the values of scored
// properties, typed there as integers.
struct StaplePosition {
  const char16_t* ns;
  const char16_t* local;
  UINT text;
  const char16_t* angle;
  const char16_t* capacity;
};

// StapleDual is the only entry in the driver's namespace, and it shares display text 6308 with
// StapleDualBottom. Angle and capacity are the same in every row, so the positions differ just in
// name and text.
constexpr StaplePosition kStaplePositions[] = {
    {kPsk, u"StapleBottomLeft", 442, u"0", u"20"}, {kPsk, u"StapleBottomRight", 443, u"0", u"20"},
    {kPriv, u"StapleDual", 6308, u"0", u"20"},     {kPsk, u"StapleDualTop", 6311, u"0", u"20"},
    {kPsk, u"StapleDualBottom", 6308, u"0", u"20"},
};

// Whether the feature already has an option of that name.
bool HasOption(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, const WCHAR* pszNs, const WCHAR* pszLocal) {
  // A failed lookup also counts as "not there", in which case the callers go on to add the option.
  ComPtr<IXMLDOMElement> option;
  return pXml->FindNamedElement(pFeature, kPsf, u"Option", pszNs, pszLocal, &option) == S_OK && option;
}

}  // namespace

HRESULT IZvPrintCapabilities::BuildStapleOptions(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  ComPtr<IXMLDOMElement> feature;
  // A document without either staple feature is normal, so there is nothing to complete and the
  // result is success.
  if (FindEither(pXml, u"JobStapleAllDocuments", u"DocumentStaple", &feature) != S_OK || !feature) return S_OK;
  HRESULT hr = S_OK;
  // Each option must exist before its properties can hang on it, hence the chain of checks. The
  // first failure ends the loop, and the positions added up to then stay in the feature.
  for (const StaplePosition& s : kStaplePositions) {
    ComPtr<IXMLDOMElement> option;
    hr = AddTextOption(pXml, pd, feature.Get(), s.ns, s.local, s.text, &option);
    if (SUCCEEDED(hr)) hr = pXml->AddScoredProperty(option.Get(), kPsk, u"Angle", kXsd, u"integer", s.angle);
    if (SUCCEEDED(hr))
      hr = pXml->AddScoredProperty(option.Get(), kPsk, u"SheetCapacity", kXsd, u"integer", s.capacity);
    // All positions share the one parameter JobStapleCount. It is only referred to here; its
    // definition is not written by this method.
    if (SUCCEEDED(hr)) hr = pXml->AddScoredParameterRef(option.Get(), kPriv, u"Count", u"JobStapleCount");
    if (FAILED(hr)) break;
  }
  return hr;
}

HRESULT IZvPrintCapabilities::BuildHolePunchOptions(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  // The unit is checked before the document is searched, so a model without a punch unit leaves an
  // existing punch feature as it is.
  if (!ModelHeaderWords(pd->GetModelHeader()).Has(mh::kPunchUnit)) return S_OK;
  ComPtr<IXMLDOMElement> feature;
  if (FindEither(pXml, u"JobHolePunch", u"DocumentHolePunch", &feature) != S_OK || !feature) return S_OK;
  // On is the driver's own value and stands in its namespace; the others use the public print
  // schema keywords. The namespace is part of the duplicate check below, so the same local name in
  // the other namespace would not count as present.
  static constexpr struct {
    const char16_t* ns;
    const char16_t* local;
  } kEdges[] = {{kPsk, u"None"}, {kPsk, u"RightEdge"}, {kPsk, u"TopEdge"}, {kPsk, u"BottomEdge"}, {kPriv, u"On"}};
  HRESULT hr = S_OK;
  for (const auto& e : kEdges) {
    // An edge the feature already lists is not listed twice.
    if (HasOption(pXml, feature.Get(), e.ns, e.local)) continue;
    ComPtr<IXMLDOMElement> option;
    hr = pXml->AddOption(feature.Get(), e.ns, e.local, &option);
    if (SUCCEEDED(hr)) hr = pXml->SetAttributeValue(option.Get(), nullptr, u"constrained", kPsk, u"None");
    if (FAILED(hr)) return hr;
  }
  INT nBins = 0;
  const CommonRecordEntry* pBins = OutputBins(&nBins);
  // Hole counts depend on the output bins. Without a bin table the feature keeps its edges and
  // gets no HoleCount from here.
  if (!pBins) return hr;
  ComPtr<IXMLDOMElement> count;
  // Remembers whether HoleCount was created by this call. TwoHole is added only to a new one; a
  // HoleCount that the document already had is extended just by the three-hole and four-hole
  // counts.
  bool bNew = false;
  if (pXml->FindFeature(feature.Get(), kPriv, u"HoleCount", &count) != S_OK || !count) {
    // The pointer is cleared before it is used as an output again, since the lookup can fail
    // without being clear about what it left there.
    count = nullptr;
    if (FAILED(hr = pXml->AddFeature(feature.Get(), kPriv, u"HoleCount", &count))) return hr;
    bNew = true;
  }
  CPrinterCommonData* pCommon = GetCommonData(pd);
  CommonFinisherEntry* pFinishers = nullptr;
  INT nFinishers = 0;
  if (!pCommon || !pCommon->GetFinisherTable(&pFinishers, &nFinishers) || !pFinishers) return hr;
  // Each bin names a finisher by index, and the finisher's kind gives the hole counts, so the
  // feature ends up with the union over all bins.
  for (INT i = 0; i < nBins; ++i) {
    // The word at byte 16 of the bin record is an index into the finisher table and has to be
    // range-checked before it is used.
    const WORD finisher = ReadMDField<WORD>(pBins[i].pRecord, 16);
    if (finisher >= nFinishers) continue;  // a bin behind no known finisher offers nothing
    WORD kind = 0;
    // The record is a byte array, so the word is copied out; reading it through a cast pointer
    // could break alignment rules.
    std::memcpy(&kind, pFinishers[finisher].abRecord + 16, sizeof kind);
    // Slot 0 is for two holes and slot 1 for the larger count. In a new HoleCount kind 1 gives
    // TwoHole, kind 2 TwoHole and ThreeHole, kind 3 TwoHole and FourHole, and kind 4 FourHole
    // alone. Any other kind leaves both slots null and adds nothing. Two bins of kinds 2 and 3
    // together yield all three counts, with TwoHole listed once.
    const char16_t* counts[2] = {};
    if (kind >= 1 && kind <= 3 && bNew) counts[0] = u"TwoHole";
    if (kind == 2) counts[1] = u"ThreeHole";
    if (kind == 3 || kind == 4) counts[1] = u"FourHole";
    for (const char16_t* c : counts) {
      // A count is listed once, however many bins lead to it.
      if (!c || HasOption(pXml, count.Get(), kPriv, c)) continue;
      if (FAILED(hr = pXml->AddOption(count.Get(), kPriv, c, nullptr))) return hr;
    }
  }
  return hr;
}

HRESULT IZvPrintCapabilities::BuildManualDuplexInstruction(ZvPTXMLHandler* pXml, CApiPrinterData*) {
  ComPtr<IXMLDOMElement> feature;
  if (FindEither(pXml, u"DocumentDuplex", u"JobDuplexAllDocumentsContiguously", &feature) != S_OK || !feature)
    return S_OK;
  HRESULT hr = S_OK;
  // Only options that the document already lists get the property; a missing one is passed over
  // and not created.
  for (const char16_t* name : {u"OneSided", u"TwoSidedShortEdge", u"TwoSidedLongEdge"}) {
    ComPtr<IXMLDOMElement> option;
    if (pXml->FindNamedElement(feature.Get(), kPsf, u"Option", kPsk, name, &option) != S_OK || !option) continue;
    hr = pXml->AddScoredProperty(option.Get(), kPriv, u"ManualDuplexInstruction", kXsd, u"string", u"Print");
  }
  return hr;
}

HRESULT IZvPrintCapabilities::BuildJobFoldFace(ZvPTXMLHandler* pXml, CApiPrinterData* pd, IXMLDOMElement* pFold) {
  const ModelHeaderWords h(pd->GetModelHeader());
  // BuildJobFold passes its own new feature as the parent. The null check matters because a
  // feature without a parent would be placed at the root, as JobFold itself is.
  if (!h.bHeader || !pFold || !HasBiOrTriFold(h)) return S_OK;
  ComPtr<IXMLDOMElement> feature;
  // The steps are chained, so the first failure is returned and no later option is tried. Nothing
  // is removed here: BuildJobFold reacts to the failure by dropping JobFold, which contains this
  // feature.
  HRESULT hr = NewFeature(pXml, pd, pFold, kPriv, u"JobFoldFace", u"PickOne", 8589, &feature);
  if (SUCCEEDED(hr)) hr = AddTextOption(pXml, pd, feature.Get(), kPsk, u"Off", 1891, nullptr);
  if (SUCCEEDED(hr)) hr = AddTextOption(pXml, pd, feature.Get(), kPriv, u"FaceOutside", 6364, nullptr);
  if (SUCCEEDED(hr)) hr = AddTextOption(pXml, pd, feature.Get(), kPriv, u"FaceInside", 6363, nullptr);
  return hr;
}

HRESULT IZvPrintCapabilities::BuildJobFoldOrder(ZvPTXMLHandler* pXml, CApiPrinterData* pd, IXMLDOMElement* pFold) {
  const ModelHeaderWords h(pd->GetModelHeader());
  // The same conditions as for the fold face, so a JobFold feature carries either both of these
  // sub-features or neither.
  if (!h.bHeader || !pFold || !HasBiOrTriFold(h)) return S_OK;
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, pFold, kPriv, u"JobFoldOrder", u"PickOne", 6365, &feature);
  if (SUCCEEDED(hr)) hr = AddTextOption(pXml, pd, feature.Get(), kPsk, u"Off", 1891, nullptr);
  if (SUCCEEDED(hr)) hr = AddTextOption(pXml, pd, feature.Get(), kPriv, u"RightUp", 6366, nullptr);
  if (SUCCEEDED(hr)) hr = AddTextOption(pXml, pd, feature.Get(), kPriv, u"LeftUp", 6367, nullptr);
  return hr;
}

HRESULT IZvPrintCapabilities::BuildJobFold(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  const ModelHeaderWords h(pd->GetModelHeader());
  // The Z-fold unit and kFold9162Unit do not open the feature on their own. A model that has one
  // of them without a bi-fold or tri-fold unit gets no JobFold.
  if (!HasBiOrTriFold(h)) return S_OK;
  ComPtr<IXMLDOMElement> fold;
  // The feature's caption reuses an option text: that of TriFold whenever the tri-fold unit is
  // there, even beside a bi-fold unit, and otherwise that of BiFold.
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPriv, u"JobFold", u"PickOne", h.Has(mh::kTriFoldUnit) ? 6360 : 6359,
                          &fold);
  static constexpr struct {
    const char16_t* ns;
    const char16_t* local;  // empty: an option without a name
    UINT text;
    // A pointer, so that null can mark the entry that depends on no unit.
    const ModelHeaderFlag* unit;  // the unit that offers it (null: always)
    const char16_t* count;  // null: no FoldCount
  } kCandidates[] = {
      {kPsk, u"Off", 6131, nullptr, nullptr},
      {kPriv, u"BiFold", 6359, &mh::kBiFoldUnit, u"2"},
      {kPriv, u"TriFold", 6360, &mh::kTriFoldUnit, u"3"},
      {kPriv, u"", 9161, &mh::kZFoldUnit, u"3"},
      {kPriv, u"", 9162, &mh::kFold9162Unit, u"3"},
  };
  bool bSheetCount = false;
  for (const auto& c : kCandidates) {
    // This stands at the top so that a failed NewFeature is caught before fold is used, and so
    // that the failures which continue below end the loop on the next pass.
    if (FAILED(hr)) break;
    if (c.unit && !h.Has(*c.unit)) continue;
    ComPtr<IXMLDOMElement> option;
    hr = AddTextOption(pXml, pd, fold.Get(), c.ns, c.local, c.text, &option);
    // Off has no count and is complete at this point; it gets neither FoldCount nor a sheet count
    // reference.
    if (FAILED(hr) || !c.count) continue;
    hr = pXml->AddScoredProperty(option.Get(), kPriv, u"FoldCount", kXsd, u"integer", c.count);
    if (SUCCEEDED(hr)) hr = pXml->AddScoredParameterRef(option.Get(), kPriv, u"FoldSheetCount", u"JobFoldSheetCount");
    // Becomes true with the first option that refers to JobFoldSheetCount and stays true. The
    // definition at the end is written only if something refers to it.
    bSheetCount = bSheetCount || SUCCEEDED(hr);
  }
  if (SUCCEEDED(hr)) hr = BuildJobFoldFace(pXml, pd, fold.Get());
  if (SUCCEEDED(hr)) hr = BuildJobFoldOrder(pXml, pd, fold.Get());
  if (FAILED(hr)) {
    // Removing JobFold takes its options and the face and order features with it, so a failure at
    // any step leaves no partial fold control behind.
    RemoveFeature(pXml, nullptr, kPriv, u"JobFold");
    return hr;
  }
  if (!bSheetCount) return hr;
  // The sheet count starts at 0 and may run from -1 to 50 in whole steps.
  return ReplaceDef(pXml, kPriv, u"JobFoldSheetCount", u"integer", u"0", u"50", u"-1", u"1", nullptr, nullptr,
                    nullptr, u"number");
}

HRESULT IZvPrintCapabilities::BuildPageScaling(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = pXml->FindFeature(nullptr, kPsk, u"PageScaling", &feature);
  // The lookup result is passed on unchanged, so a real failure reaches the caller here, whereas
  // the staple and punch writers report success in that case.
  if (hr != S_OK || !feature) return hr;
  // Only the low byte counts, so the region does not matter: 0x0411 gives 0x11 and selects text
  // 410, while 0x0409 gives 0x09 and selects 4316.
  const bool bJapanese = static_cast<BYTE>(CPTPCSupport::GetUILangID(0) & 0xFF) == kLangJapanese;
  ComPtr<IXMLDOMElement> option;
  hr = AddTextOption(pXml, pd, feature.Get(), kPsk, u"CustomSquare", bJapanese ? 410 : 4316, &option);
  if (SUCCEEDED(hr)) hr = pXml->AddScoredParameterRef(option.Get(), kPsk, u"OffsetWidth", u"PageScalingOffsetWidth");
  if (SUCCEEDED(hr))
    hr = pXml->AddScoredParameterRef(option.Get(), kPsk, u"OffsetHeight", u"PageScalingOffsetHeight");
  if (SUCCEEDED(hr)) hr = pXml->AddScoredParameterRef(option.Get(), kPsk, u"Scale", u"PageScalingScale");
  // The definitions below are written only once the option and all three of its references are in
  // place.
  if (FAILED(hr)) return hr;
  // A scale definition already there is left as it is.
  ComPtr<IXMLDOMElement> scale;
  // PageScalingScale belongs to the public namespace and is added only if absent, while the
  // driver's own PageScalingValue is replaced every time. Both have the same range, 20 to 500
  // percent with 100 as the default.
  if (pXml->FindParameterDef(nullptr, kPsk, u"PageScalingScale", &scale) != S_OK || !scale)
    hr = pXml->AddParameterDef(nullptr, kPsk, u"PageScalingScale", u"integer", u"100", u"500", u"20", u"1", nullptr,
                               nullptr, nullptr, u"percent");
  if (SUCCEEDED(hr))
    hr = ReplaceDef(pXml, kPriv, u"PageScalingValue", u"integer", u"100", u"500", u"20", u"1", nullptr, nullptr,
                    nullptr, u"percent");
  return hr;
}

HRESULT IZvPrintCapabilities::BuildPageWatermark(ZvPTXMLHandler* pXml, CApiPrinterData*) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = pXml->FindFeature(nullptr, kPsk, u"PageWatermark", &feature);
  if (hr != S_OK || !feature) return hr;
  ComPtr<IXMLDOMElement> option;
  if (FAILED(hr = pXml->AddOption(feature.Get(), kPriv, u"BitmapGraphic", &option))) return hr;
  // The four public parameters are only referred to here. The four in the driver's namespace are
  // also defined below, so a new driver parameter needs an entry in both places.
  static constexpr struct {
    const char16_t* ns;
    const char16_t* prop;
    const char16_t* param;
  } kRefs[] = {
      {kPsk, u"OriginWidth", u"PageWatermarkOriginWidth"},
      {kPsk, u"OriginHeight", u"PageWatermarkOriginHeight"},
      {kPsk, u"Transparency", u"PageWatermarkTransparency"},
      {kPsk, u"Angle", u"PageWatermarkTextAngle"},
      {kPriv, u"BitmapFilePath", u"PageWatermarkBitmapFilePath"},
      {kPriv, u"BitmapColor", u"PageWatermarkBitmapColor"},
      {kPriv, u"ScaleOption", u"PageWatermarkScaleOption"},
      {kPriv, u"BitmapScaleValue", u"PageWatermarkBitmapScaleValue"},
  };
  for (const auto& r : kRefs)
    if (FAILED(hr = pXml->AddScoredParameterRef(option.Get(), r.ns, r.prop, r.param))) return hr;
  // For strings the value bounds stay null and the length bounds are filled instead: a path of 1
  // to 260 characters. The two string definitions that follow do the same with at most 32.
  hr = ReplaceDef(pXml, kPriv, u"PageWatermarkBitmapFilePath", u"string", u"0", nullptr, nullptr, nullptr, u"260",
                  u"1", nullptr, u"characters");
  if (SUCCEEDED(hr))
    hr = ReplaceDef(pXml, kPriv, u"PageWatermarkBitmapColor", u"string", u"Color", nullptr, nullptr, nullptr, u"32",
                    u"1", nullptr, u"characters");
  if (SUCCEEDED(hr))
    hr = ReplaceDef(pXml, kPriv, u"PageWatermarkScaleOption", u"string", u"Manual", nullptr, nullptr, nullptr, u"32",
                    u"1", nullptr, u"characters");
  // The only numeric one of the four, so its limits go into the value bounds: 1 to 1000 percent,
  // starting at 100.
  if (SUCCEEDED(hr))
    hr = ReplaceDef(pXml, kPriv, u"PageWatermarkBitmapScaleValue", u"integer", u"100", u"1000", u"1", u"1", nullptr,
                    nullptr, nullptr, u"percent");
  return hr;
}
