// Capability feature writers: orientation, binding, TrueType, toner saving,
// inserts, interleaving, gloss, separation, black text and graphics, edge
// smoothing and pattern scaling.
#define ZV_DEBUG_PREFIX "Unknown: "
#include <memory>
#include <new>
#include <string>

#include "framework/dm_constraint.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/strings.h"
#include "print_capabilities.h"
#include "pt_schema.h"
#include "pt_xml_handler.h"

using zv::com::Bstr;
using zv::com::ComPtr;
using namespace pt;

namespace {

// Writes features into the print capabilities document behind the XML handler, with texts and
// model abilities read from the printer data. The usual path is NewFeature, then options by text
// id, then scored parameter references on options that need a value, then ReplaceDef for the
// definitions those references name. If hr holds a failure at the end, the feature is removed
// again by name. A model without the ability usually gets S_OK and no feature.
// BuildJobBindAllDocuments differs in that it amends a feature already in the document.
constexpr size_t kTextChars = 260;

namespace mh = model_header;

// Wraps the model record afresh on each call. Callers test GetModelHeader() for null before they
// come here.
ModelHeader Header(CApiPrinterData* pd) { return ModelHeader(pd->GetModelHeader()); }

// One table row: namespace, local name and text id. Not every table uses all three: the reversed
// orientations leave ns null because the loop passes kPsk itself, and the gutters leave text at 0
// because a parameter definition gets no display text here.
struct TextOption {
  const char16_t* ns;
  const char16_t* local;
  UINT text;
};

}  // namespace

// Landscape and Portrait have a text of their own and go through AddTextOption. The reversed pair
// has none, so its options are assembled by hand from two texts.
HRESULT IZvPrintCapabilities::BuildPageOrientation(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPsk, u"PageOrientation", u"PickOne", 6110, &feature);
  if (SUCCEEDED(hr) && pd->GetModelHeader()) {
    hr = AddTextOption(pXml, pd, feature.Get(), kPsk, u"Landscape", 6112, nullptr);
    hr = AddTextOption(pXml, pd, feature.Get(), kPsk, u"Portrait", 6111, nullptr);
    // The reversed ones: text 6113 directly followed by the plain text, each
    // stripped before they are joined.
    static constexpr TextOption kReversed[] = {{nullptr, u"ReverseLandscape", 6112},
                                               {nullptr, u"ReversePortrait", 6111}};
    for (const TextOption& r : kReversed) {
      ComPtr<IXMLDOMElement> option;
      hr = pXml->AddOption(feature.Get(), kPsk, r.local, &option);
      if (FAILED(hr)) continue;
      // AddOption is called directly here, so the constrained attribute and the display text have
      // to be written in this loop.
      hr = pXml->SetAttributeValue(option.Get(), nullptr, u"constrained", kPsk, u"None");
      if (FAILED(hr)) continue;
      // Both buffers start zeroed in each pass, so no text is carried over from the previous
      // option.
      WCHAR first[kTextChars] = {}, second[kTextChars] = {};
      pd->GetOptionText(6113, first, kTextChars);
      pd->GetOptionText(r.text, second, kTextChars);
      // The last character is forced to zero before StripMnemonic and the string constructor read
      // up to a terminator.
      first[kTextChars - 1] = second[kTextChars - 1] = 0;
      StripMnemonic(first);
      StripMnemonic(second);
      // Each part can hold 259 characters, so the joined text can reach 518. The substr below cuts
      // it to 259, the longest text a kTextChars buffer could hold; a shorter text passes
      // unchanged.
      const std::u16string joined = std::u16string(first) + second;
      hr = SetDisplayText(pXml, option.Get(), joined.substr(0, kTextChars - 1).c_str());
    }
  }
  if (FAILED(hr)) RemoveFeature(pXml, nullptr, kPsk, u"PageOrientation");
  return hr;
}

// Adjusts a binding feature that must already be in the document and returns S_FALSE without
// touching anything when it is absent. The BindLeft option and the feeding edge options are both
// optional; the parameter definitions at the end are written whether or not these were found.
HRESULT IZvPrintCapabilities::BuildJobBindAllDocuments(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  ComPtr<IXMLDOMElement> binding;
  // Compared with S_OK, not tested with SUCCEEDED, because a lookup can also end in a success code
  // such as S_FALSE with no element to work on.
  if (pXml->FindFeature(nullptr, kPsk, u"JobBindAllDocuments", &binding) != S_OK) return S_FALSE;
  HRESULT hr = S_OK;
  ComPtr<IXMLDOMElement> left;
  if (pXml->FindNamedElement(binding.Get(), kPsf, u"Option", kPsk, u"BindLeft", &left) == S_OK) {
    // The old attribute is dropped before the new value is set. Its result is ignored, so an
    // option that had no such attribute is fine.
    pXml->RemoveAttribute(left.Get(), u"constrained");
    hr = pXml->SetAttributeValue(left.Get(), nullptr, u"constrained", kPsk, u"None");
    if (SUCCEEDED(hr)) hr = SetDisplayName(pXml, pd, left.Get(), 6201, true);
    if (SUCCEEDED(hr)) hr = pXml->AddScoredParameterRef(left.Get(), kPriv, u"ScaleToFit", u"JobScaleToFit");
  }
  // The feeding edge is a feature nested inside the binding feature, hence the search starts at
  // binding and not at the root.
  ComPtr<IXMLDOMElement> edge;
  if (SUCCEEDED(hr) &&
      pXml->FindFeature(binding.Get(), kPriv, u"JobBindAllDocumentsFeedingEdge", &edge) == S_OK) {
    // The number of options is not known beforehand: the index runs until GetOption yields
    // nothing. A failed reference also ends the loop through its condition.
    for (LONG i = 0; SUCCEEDED(hr); ++i) {
      ComPtr<IXMLDOMElement> option;
      if (pXml->GetOption(edge.Get(), &option, i) != S_OK || !option) break;
      Bstr uri, local;
      pXml->GetNameAttribute(option.Get(), uri.Out(), local.Out());
      // With psk:None there is no bound edge to make room for, so this option gets no scale-to-fit
      // reference. The continue still advances the index.
      if (uri.Str() == kPsk && local.Str() == u"None") continue;
      hr = pXml->AddScoredParameterRef(option.Get(), kPriv, u"ScaleToFit", u"JobScaleToFit");
    }
  }
  if (FAILED(hr)) return hr;
  // Defines the parameter that the references above name. The lengths 4 and 5 admit exactly the
  // span from "True" to "False".
  hr = ReplaceDef(pXml, kPriv, u"JobScaleToFit", u"string", u"True", nullptr, nullptr, nullptr, u"5",
                             u"4", nullptr, u"characters");
  // The gutters: the base file's definitions give way to the model's.
  static constexpr TextOption kGutters[] = {{kPsk, u"JobBindAllDocumentsGutter", 0},
                                            {kPriv, u"JobBindAllDocumentsGutterY", 0}};
  // A failure from the JobScaleToFit definition, or from the first gutter, stops the loop and is
  // returned.
  for (const TextOption& g : kGutters) {
    if (FAILED(hr)) break;
    ComPtr<IXMLDOMElement> old;
    if (pXml->FindParameterDef(nullptr, g.ns, g.local, &old) == S_OK) pXml->RemoveChild(pXml->RootElement(), old.Get());
    // Default and minimum are both 5000 microns, that is 5 mm; the maximum of 25400 microns is one
    // inch, in steps of 1.
    hr = ReplaceDef(pXml, g.ns, g.local, u"integer", u"5000", u"25400", u"5000", u"1", nullptr, nullptr,
                               nullptr, u"microns");
  }
  return hr;
}

// All three font modes are offered whatever the model; the header is tested only for being there.
HRESULT IZvPrintCapabilities::BuildPageTrueTypeFontMode(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPsk, u"PageTrueTypeFontMode", u"PickOne", 805, &feature);
  if (SUCCEEDED(hr) && pd->GetModelHeader()) {
    static constexpr TextOption kModes[] = {{kPsk, u"DownloadAsOutlineFont", 102},
                                            {kPsk, u"DownloadAsRasterFont", 101},
                                            {kPsk, u"DownloadAsNativeTrueTypeFont", 1550}};
    for (const TextOption& o : kModes) hr = AddTextOption(pXml, pd, feature.Get(), o.ns, o.local, o.text, nullptr);
  }
  if (FAILED(hr)) RemoveFeature(pXml, nullptr, kPsk, u"PageTrueTypeFontMode");
  return hr;
}

// Two model facts select the options. With neither, the result is Off and On. With
// kSeveralLeanPrintLevels alone it is Off, LeanPrint75 and LeanPrint50. With a level count alone
// it is Off and On, and On refers to the level parameter. With both, only Off would be left, so
// the lookup of On fails and the feature is dropped.
HRESULT IZvPrintCapabilities::BuildJobLeanPrint(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPriv, u"JobLeanPrint", u"PickOne", 21, &feature);
  if (SUCCEEDED(hr) && pd->GetModelHeader()) {
    const bool bLevelsOnly = Header(pd).Has(mh::kSeveralLeanPrintLevels);
    const bool bLevels = Header(pd).LeanPrintLevels() > 0;
    static constexpr TextOption kCandidates[] = {{kPsk, u"Off", 562},
                                                 {kPsk, u"On", 561},
                                                 {kPriv, u"LeanPrint75", 1500},
                                                 {kPriv, u"LeanPrint50", 1501}};
    for (size_t i = 0; i < 4; ++i) {
      // Index 1 is psk:On, which gives way to the two fixed levels at index 2 and 3; the next test
      // leaves those two out for the other models. Reordering kCandidates would break these index
      // tests.
      if (bLevelsOnly && i == 1) continue;
      if (!bLevelsOnly && i >= 2) continue;
      // With levels, nothing follows psk:On.
      if (bLevels && i > 1) break;
      hr = AddTextOption(pXml, pd, feature.Get(), kCandidates[i].ns, kCandidates[i].local, kCandidates[i].text,
                         nullptr);
    }
    if (bLevels) {
      ComPtr<IXMLDOMElement> on;
      // The level reference hangs on psk:On, so without that option the feature has nowhere to
      // carry it.
      if (pXml->FindNamedElement(feature.Get(), kPsf, u"Option", kPsk, u"On", &on) == S_OK)
        hr = pXml->AddScoredParameterRef(on.Get(), kPriv, u"LeanPrintLevel", u"JobLeanPrintLevel");
      else
        hr = S_FALSE;
    }
  }
  // Tests for anything but S_OK, because the S_FALSE set above also means that the feature must
  // go. FAILED would let it stay.
  if (hr != S_OK) RemoveFeature(pXml, nullptr, kPriv, u"JobLeanPrint");
  return hr;
}

// Defines the parameter that psk:On refers to in BuildJobLeanPrint, under the same
// LeanPrintLevels() condition, so the two must change together. The count becomes the maximum: 5
// levels give a range of 1 to 5 with a default of 3.
HRESULT IZvPrintCapabilities::BuildJobLeanPrintLevel(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  if (!pd->GetModelHeader()) return S_OK;
  const WORD levels = Header(pd).LeanPrintLevels();
  if (levels == 0) return S_OK;
  const std::u16string max = zv::Utf8ToUtf16(std::to_string(levels));
  return ReplaceDef(pXml, kPriv, u"JobLeanPrintLevel", u"integer", u"3", max.c_str(), u"1", u"1",
                               nullptr, nullptr, nullptr, u"number");
}

// Every option but the first refers to two parameters, the page list and the insert medium, and
// both definitions are written after the options. The names in the references and in ReplaceDef
// must match, or the references point to nothing.
HRESULT IZvPrintCapabilities::BuildJobPageInsert(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPriv, u"JobPageInsert", u"PickOne", 505, &feature);
  if (SUCCEEDED(hr) && pd->GetModelHeader()) {
    static constexpr TextOption kOptions[] = {{kPriv, u"NoPageInsert", 562},
                                              {kPriv, u"BlankPageInsert", 505},
                                              {kPriv, u"PrintFront", 518},
                                              {kPriv, u"PrintBack", 517},
                                              {kPriv, u"PrintBoth", 502}};
    for (size_t i = 0; i < 5; ++i) {
      ComPtr<IXMLDOMElement> option;
      hr = AddTextOption(pXml, pd, feature.Get(), kOptions[i].ns, kOptions[i].local, kOptions[i].text, &option);
      // NoPageInsert at index 0 inserts nothing, so it needs neither pages nor a medium.
      if (FAILED(hr) || i == 0) continue;
      hr = pXml->AddScoredParameterRef(option.Get(), kPriv, u"SpecificPages", u"JobPageInsertPageDescription");
      if (SUCCEEDED(hr))
        hr = pXml->AddScoredParameterRef(option.Get(), kPriv, u"PageInsertMedia", u"JobPageInsertMedia");
    }
  }
  // The default "0" is one character long and so just meets the minimum length of 1; the list may
  // grow to 40 characters.
  if (SUCCEEDED(hr))
    hr = ReplaceDef(pXml, kPriv, u"JobPageInsertPageDescription", u"string", u"0", nullptr, nullptr,
                               nullptr, u"40", u"1", nullptr, u"characters");
  if (SUCCEEDED(hr))
    hr = ReplaceDef(pXml, kPriv, u"JobPageInsertMedia", u"string", u"Plain", nullptr, nullptr, nullptr,
                               u"40", u"1", nullptr, u"characters");
  if (FAILED(hr)) RemoveFeature(pXml, nullptr, kPriv, u"JobPageInsert");
  return hr;
}

// Similar to BuildJobPageInsert, but the one inserting option refers to a page list only and has
// no medium parameter.
HRESULT IZvPrintCapabilities::BuildJobChapterPageInsert(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPriv, u"JobChapterPageInsert", u"PickOne", 61334, &feature);
  if (SUCCEEDED(hr) && pd->GetModelHeader()) {
    hr = AddTextOption(pXml, pd, feature.Get(), kPriv, u"NoChapterPageInsert", 562, nullptr);
    ComPtr<IXMLDOMElement> front;
    hr = AddTextOption(pXml, pd, feature.Get(), kPriv, u"PrintFront", 561, &front);
    if (SUCCEEDED(hr))
      hr = pXml->AddScoredParameterRef(front.Get(), kPriv, u"SpecificPages", u"JobChapterPageInsertPageDescription");
  }
  if (SUCCEEDED(hr))
    hr = ReplaceDef(pXml, kPriv, u"JobChapterPageInsertPageDescription", u"string", u"0", nullptr,
                               nullptr, nullptr, u"40", u"1", nullptr, u"characters");
  if (FAILED(hr)) RemoveFeature(pXml, nullptr, kPriv, u"JobChapterPageInsert");
  return hr;
}

// The null test stands first so that Header() is not built from a missing record. A model without
// media type selection has no use for the feature, and that counts as success.
HRESULT IZvPrintCapabilities::BuildJobTransparencyInterleaving(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  if (!pd->GetModelHeader() || !Header(pd).Has(mh::kMediaTypeSelection)) return S_OK;
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPriv, u"JobTransparencyInterleaving", u"PickOne", 509, &feature);
  if (SUCCEEDED(hr)) {
    static constexpr TextOption kOptions[] = {{kPriv, u"NoInterleaving", 562},
                                              {kPriv, u"BlankInterleaving", 509},
                                              {kPriv, u"PrintBacking", 510}};
    for (size_t i = 0; i < 3; ++i) {
      ComPtr<IXMLDOMElement> option;
      hr = AddTextOption(pXml, pd, feature.Get(), kOptions[i].ns, kOptions[i].local, kOptions[i].text, &option);
      // NoInterleaving at index 0 puts no sheet between the transparencies and therefore takes no
      // medium.
      if (SUCCEEDED(hr) && i > 0)
        hr = pXml->AddScoredParameterRef(option.Get(), kPriv, u"TransparencyInterleavingMedia",
                                         u"JobTransparencyInterleavingMedia");
    }
  }
  if (SUCCEEDED(hr))
    hr = ReplaceDef(pXml, kPriv, u"JobTransparencyInterleavingMedia", u"string", u"Plain", nullptr,
                               nullptr, nullptr, u"40", u"1", nullptr, u"characters");
  if (FAILED(hr)) RemoveFeature(pXml, nullptr, kPriv, u"JobTransparencyInterleaving");
  return hr;
}

namespace {

// An Off, On feature with its text.
HRESULT OffOnFeature(IZvPrintCapabilities* self, ZvPTXMLHandler* pXml, CApiPrinterData* pd, const WCHAR* pszLocal,
                     UINT uText) {
  // A free function, so it reaches the feature methods through self. The removal uses the same
  // namespace and name as the creation; a half-built feature would otherwise stay in the document.
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = self->NewFeature(pXml, pd, nullptr, kPriv, pszLocal, u"PickOne", uText, &feature);
  if (SUCCEEDED(hr)) hr = self->AddOffOnOptions(pXml, pd, feature.Get());
  if (FAILED(hr)) self->RemoveFeature(pXml, nullptr, kPriv, pszLocal);
  return hr;
}

}  // namespace

// The header bit is a negative one: gloss is offered unless the model sets kNoGloss.
HRESULT IZvPrintCapabilities::BuildJobGlossMode(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  if (!pd->GetModelHeader() || Header(pd).Has(mh::kNoGloss)) return S_OK;
  return OffOnFeature(this, pXml, pd, u"JobGlossMode", 6417);
}

// The abilities come from the constraint checker, not from the model header. Offset and Rotate are
// independent, so a printer may get either or both beside Off; with neither there would be no
// choice to make and the feature is left out.
HRESULT IZvPrintCapabilities::BuildJobSeparation(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  // With nothrow, a failed allocation gives null instead of an exception, and the feature is then
  // just left out with S_OK.
  std::unique_ptr<CDMConstraint> checker(new (std::nothrow) CDMConstraint(pd));
  if (!checker) return S_OK;
  const bool bOffset = checker->HasOffsetOption();
  const bool bRotate = checker->HasRotateSeparation();
  // Only the two answers are needed, so the checker is freed before the document is written.
  checker.reset();
  if (!bOffset && !bRotate) return S_OK;
  // This feature carries neither a selection type nor a display name.
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPriv, u"JobSeparation", nullptr, 0, &feature);
  if (SUCCEEDED(hr)) hr = AddTextOption(pXml, pd, feature.Get(), kPsk, u"Off", 562, nullptr);
  if (bOffset) hr = AddTextOption(pXml, pd, feature.Get(), kPriv, u"Offset", 6332, nullptr);
  if (bRotate) hr = AddTextOption(pXml, pd, feature.Get(), kPriv, u"Rotate", 6333, nullptr);
  if (FAILED(hr)) RemoveFeature(pXml, nullptr, kPriv, u"JobSeparation");
  return hr;
}

// Depends on nothing but a model header; text and graphics are separate features, so one can be
// set without the other.
HRESULT IZvPrintCapabilities::BuildJobBlackText(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  if (!pd->GetModelHeader()) return S_OK;
  return OffOnFeature(this, pXml, pd, u"JobBlackText", 6415);
}

HRESULT IZvPrintCapabilities::BuildJobBlackGraphics(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  if (!pd->GetModelHeader()) return S_OK;
  return OffOnFeature(this, pXml, pd, u"JobBlackGraphics", 6416);
}

// A chain of exclusions comes before any writing, so an early S_OK leaves the document untouched.
// Both the model header and the printer setup are read, and both must exist.
HRESULT IZvPrintCapabilities::BuildJobEdgeSmoothing(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  if (!pd->GetModelHeader() || !pSetup) return S_OK;
  const ModelHeader header = Header(pd);
  if (header.Has(mh::kQualityRecordResolution)) return S_OK;
  if (pSetup->bPdlId == 11) return S_OK;
  // These exclusions apply to colour devices only. A monochrome model with kSeveralLeanPrintLevels
  // still gets the feature.
  if (header.IsColorDevice() &&
      (header.Has(mh::kSeveralLeanPrintLevels) || header.Field(mh::kColourUiTypeBits) == 4))
    return S_OK;
  ComPtr<IXMLDOMElement> feature;
  // Text id 0 is passed because the name comes from GetString below, not from an option text.
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPriv, u"JobEdgeSmoothing", u"PickOne", 0, &feature);
  if (SUCCEEDED(hr)) {
    WCHAR text[kTextChars] = {};
    pd->GetString(22, text, kTextChars, nullptr, 0);
    text[kTextChars - 1] = 0;
    StripMnemonic(text);
    hr = SetDisplayText(pXml, feature.Get(), text);
  }
  if (SUCCEEDED(hr)) hr = AddOffOnOptions(pXml, pd, feature.Get());
  if (FAILED(hr)) RemoveFeature(pXml, nullptr, kPriv, u"JobEdgeSmoothing");
  return hr;
}

// Takes its name from GetString, as BuildJobEdgeSmoothing does. The string id 4256 also names
// JobScreenMode in caps_group2.cpp, so a change to that string shows in both features.
HRESULT IZvPrintCapabilities::BuildPagePatternScaling(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  if (!pd->GetModelHeader()) return S_OK;
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPriv, u"PagePatternScaling", u"PickOne", 0, &feature);
  if (SUCCEEDED(hr)) {
    WCHAR text[kTextChars] = {};
    pd->GetString(4256, text, kTextChars, nullptr, 0);
    text[kTextChars - 1] = 0;
    StripMnemonic(text);
    hr = SetDisplayText(pXml, feature.Get(), text);
  }
  if (SUCCEEDED(hr)) {
    // The table order is the order in which the options are added: Auto comes first although its
    // text id is the highest.
    static constexpr TextOption kOptions[] = {
        {kPriv, u"Auto", 4260}, {kPriv, u"Coarse", 4257}, {kPriv, u"Medium", 4258}, {kPriv, u"Fine", 4259}};
    for (const TextOption& o : kOptions) hr = AddTextOption(pXml, pd, feature.Get(), o.ns, o.local, o.text, nullptr);
  }
  if (FAILED(hr)) RemoveFeature(pXml, nullptr, kPriv, u"PagePatternScaling");
  return hr;
}
