// Capability feature writers of the second group: output colour, grey with
// black toner, colour trapping, colour page count, output optimisation,
// e-mail notification, suspend, screen and overprint modes, save and print;
// the root-level job properties; and the option-state steps that the
// per-request and constraint passes share (raising every other option,
// marking the collate features, refreshing the imageable size).
#define ZV_DEBUG_PREFIX "Unknown: "
#include <string>

#include "dm2pt.h"
#include "framework/model_header_words.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "job_properties.h"
#include "platform/strings.h"
#include "print_capabilities.h"
#include "pt_schema.h"
#include "pt_xml_handler.h"

using zv::com::Bstr;
using zv::com::ComPtr;
using namespace pt;

namespace {

// Writes further features and root-level properties into the print capabilities document and
// changes the constraint state of options already there. Feature writers check the model header or
// printer setup where an ability is optional, build the feature with its options, and then define
// the parameters the options refer to. The property writers set one value directly at the root.
// The option-state steps at the end need a document whose features exist already, so they must run
// after the writers. The methods keep no state between calls here; the document carries the
// results.
constexpr size_t kTextChars = 260;

namespace mh = model_header;
// PRINTER_SETUP +16 mask: colour page count on; +8 mask: face-up reverse
// output disabled.
constexpr DWORD kSetupColorPageCount = 0x20, kSetupNoFaceupReverse = 0x200;

// The unnamed namespace keeps this type, kTextChars and OffOnFeature local, so they can coexist
// with those of the same name in caps_group1.cpp.
struct TextOption {
  const char16_t* ns;
  const char16_t* local;
  UINT text;
};

// Parameter and property values are passed as text, so numbers are turned into digits first: 4
// becomes "4".
std::u16string Decimal(unsigned v) { return zv::Utf8ToUtf16(std::to_string(v)); }

}  // namespace

// Monochrome is offered on any model with a header, Color on colour devices only. Only Color
// refers to the PageOutputColorMode parameter.
HRESULT IZvPrintCapabilities::BuildPageOutputColor(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  const ModelHeaderWords h(pd->GetModelHeader());
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPsk, u"PageOutputColor", u"PickOne", 6411, &feature);
  bool bColor = false;
  if (SUCCEEDED(hr) && h.bHeader) {
    hr = AddTextOption(pXml, pd, feature.Get(), kPsk, u"Monochrome", 6427, nullptr);
    if (SUCCEEDED(hr) && h.IsColorDevice()) {
      ComPtr<IXMLDOMElement> color;
      hr = AddTextOption(pXml, pd, feature.Get(), kPsk, u"Color", 6410, &color);
      if (SUCCEEDED(hr)) hr = pXml->AddScoredParameterRef(color.Get(), kPriv, u"ColorMode", u"PageOutputColorMode");
      // Remembers that the reference was really written. Without it the definition below is
      // skipped, so a monochrome model gets no definition that nothing refers to.
      bColor = SUCCEEDED(hr);
    }
  }
  if (FAILED(hr)) {
    RemoveFeature(pXml, nullptr, kPsk, u"PageOutputColor");
    return hr;
  }
  // The default "CMYK" fits the permitted length of 1 to 32 characters.
  if (bColor)
    hr = ReplaceDef(pXml, kPriv, u"PageOutputColorMode", u"string", u"CMYK", nullptr, nullptr, nullptr, u"32", u"1",
                    nullptr, u"characters");
  return hr;
}

namespace {

// A driver feature with the options Off and On.
HRESULT OffOnFeature(IZvPrintCapabilities* self, ZvPTXMLHandler* pXml, CApiPrinterData* pd, const WCHAR* pszLocal,
                     UINT uText, IXMLDOMElement** ppFeature = nullptr) {
  // Unlike the helper in caps_group1.cpp, this one can hand the finished feature back, for a
  // caller that wants to add to its options.
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = self->NewFeature(pXml, pd, nullptr, kPriv, pszLocal, u"PickOne", uText, &feature);
  if (SUCCEEDED(hr)) hr = self->AddOffOnOptions(pXml, pd, feature.Get());
  // On failure the feature is taken out and ppFeature is left unwritten, so the caller must check
  // the result before using the pointer.
  if (FAILED(hr)) {
    self->RemoveFeature(pXml, nullptr, kPriv, pszLocal);
    return hr;
  }
  // Detach passes the reference on without releasing it; the caller then owns it and must release
  // it, as the ComPtr in BuildPageColorTrapping does. Without ppFeature the local pointer releases
  // it.
  if (ppFeature) *ppFeature = feature.Detach();
  return hr;
}

}  // namespace

// Printing greys with black toner is a choice only where colour toners could be used instead,
// hence the test for a colour device.
HRESULT IZvPrintCapabilities::BuildJobPrintGraysWithBlackToner(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  if (!ModelHeaderWords(pd->GetModelHeader()).IsColorDevice()) return S_OK;
  return OffOnFeature(this, pXml, pd, u"JobPrintGraysWithBlackToner", 6405);
}

// Builds an Off and On feature first, then finds its On option again to attach the level
// parameter. This relies on AddOffOnOptions naming that option psk:On.
HRESULT IZvPrintCapabilities::BuildPageColorTrapping(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  const ModelDataRecord* pHeader = pd->GetModelHeader();
  if (!ModelHeaderWords(pHeader).Has(mh::kColorTrapping)) return S_OK;
  ComPtr<IXMLDOMElement> feature, on;
  HRESULT hr = OffOnFeature(this, pXml, pd, u"PageColorTrapping", 6424, &feature);
  if (FAILED(hr)) return hr;
  hr = pXml->FindNamedElement(feature.Get(), kPsf, u"Option", kPsk, u"On", &on);
  if (hr == S_OK) hr = pXml->AddScoredParameterRef(on.Get(), kPriv, u"ColorTrappingLevel", u"PageColorTrappingLevel");
  // A lookup that finds nothing may return S_FALSE, which is a success code. It is handled like an
  // error: the feature is removed and E_FAIL returned, while a real failure code is passed on
  // unchanged.
  if (hr != S_OK) {
    RemoveFeature(pXml, nullptr, kPriv, u"PageColorTrapping");
    return FAILED(hr) ? hr : E_FAIL;
  }
  // The default level is the model's own, written as digits; the permitted range is 1 to 4 in
  // steps of 1.
  const std::u16string level = Decimal(ModelHeader(pHeader).DefaultTrapping());
  return ReplaceDef(pXml, kPriv, u"PageColorTrappingLevel", u"integer", level.c_str(), u"4", u"1", u"1", nullptr,
                    nullptr, nullptr, u"level");
}

// The administrator flags in the printer setup decide here, not the model header. Without a setup
// the feature is left out.
HRESULT IZvPrintCapabilities::BuildJobColorPageCount(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  if (!pSetup || !(pSetup->sAdminFlags.dwFlags & kSetupColorPageCount)) return S_OK;
  return OffOnFeature(this, pXml, pd, u"JobColorPageCount", 3451);
}

// Needs no model ability, so the feature is written for any printer.
HRESULT IZvPrintCapabilities::BuildJobOutputOptimization(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPsk, u"JobOutputOptimization", u"PickOne", 130, &feature);
  static constexpr TextOption kOptions[] = {{kPsk, u"OptimizeForSpeed", 131}, {kPsk, u"OptimizeForPortability", 132}};
  for (const TextOption& o : kOptions) {
    // The loop is entered even when NewFeature failed, so this test must come before feature is
    // used.
    if (FAILED(hr)) break;
    hr = AddTextOption(pXml, pd, feature.Get(), o.ns, o.local, o.text, nullptr);
  }
  if (FAILED(hr)) RemoveFeature(pXml, nullptr, kPsk, u"JobOutputOptimization");
  return hr;
}

// Both options other than Off refer to the same address parameter, so one definition serves the
// two. It is written only once all options are in place.
HRESULT IZvPrintCapabilities::BuildJobEmailNotification(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  if (!ModelHeaderWords(pd->GetModelHeader()).Has(mh::kEmailNotification)) return S_OK;
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPriv, u"JobEmailNotification", u"PickOne", 8599, &feature);
  static constexpr TextOption kOptions[] = {
      {kPsk, u"Off", 2702}, {kPriv, u"UseSpecificEmailAddress", 8592}, {kPriv, u"PromptOnly", 8593}};
  for (size_t i = 0; i < 3 && SUCCEEDED(hr); ++i) {
    ComPtr<IXMLDOMElement> option;
    hr = AddTextOption(pXml, pd, feature.Get(), kOptions[i].ns, kOptions[i].local, kOptions[i].text, &option);
    // Index 0 is Off, which sends no mail and needs no address.
    if (SUCCEEDED(hr) && i > 0)
      hr = pXml->AddScoredParameterRef(option.Get(), kPriv, u"EmailAddress", u"JobEmailNotificationAddress");
  }
  if (FAILED(hr)) {
    RemoveFeature(pXml, nullptr, kPriv, u"JobEmailNotification");
    return hr;
  }
  // The default "0" is a one-character text that satisfies the minimum length of 1.
  return ReplaceDef(pXml, kPriv, u"JobEmailNotificationAddress", u"string", u"0", nullptr, nullptr, nullptr, u"321",
                    u"1", nullptr, u"characters");
}

// Suspend mode is tied to e-mail notification: a model that has kSuspendMode but not
// kEmailNotification does not get it.
HRESULT IZvPrintCapabilities::BuildJobSuspendMode(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  const ModelHeaderWords h(pd->GetModelHeader());
  if (!h.Has(mh::kEmailNotification) || !h.Has(mh::kSuspendMode)) return S_OK;
  return OffOnFeature(this, pXml, pd, u"JobSuspendMode", 9051);
}

// Both the screen mode bit and a colour device are required; a monochrome model gets no feature
// even with the bit set.
HRESULT IZvPrintCapabilities::BuildJobScreenMode(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  const ModelHeaderWords h(pd->GetModelHeader());
  if (!h.Has(mh::kScreenMode) || !h.IsColorDevice()) return S_OK;
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPriv, u"JobScreenMode", u"PickOne", 0, &feature);
  if (SUCCEEDED(hr)) {
    // The name is the string of its own id, not the option text.
    WCHAR text[kTextChars] = {};
    // The same string id names PagePatternScaling in caps_group1.cpp.
    GetStringText(pd, 4256, text, true);
    hr = SetDisplayText(pXml, feature.Get(), text);
  }
  static constexpr TextOption kOptions[] = {{kPriv, u"Normal", 4262},
                                            {kPriv, u"Gradation", 4263},
                                            {kPriv, u"Resolution", 4264},
                                            {kPriv, u"HighDefinition", 4265}};
  for (const TextOption& o : kOptions) {
    if (FAILED(hr)) break;
    hr = AddTextOption(pXml, pd, feature.Get(), o.ns, o.local, o.text, nullptr);
  }
  if (FAILED(hr)) RemoveFeature(pXml, nullptr, kPriv, u"JobScreenMode");
  return hr;
}

HRESULT IZvPrintCapabilities::BuildJobOverPrintMode(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  if (!ModelHeaderWords(pd->GetModelHeader()).Has(mh::kOverprint)) return S_OK;
  return OffOnFeature(this, pXml, pd, u"JobOverPrintMode", 8985);
}

HRESULT IZvPrintCapabilities::BuildJobSaveAndPrint(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  // Neither a selection type nor a display name; options without either.
  ComPtr<IXMLDOMElement> feature;
  // The null selection type and text id 0 leave out what the other writers pass to NewFeature.
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPriv, u"JobSaveAndPrint", nullptr, 0, &feature);
  static constexpr const char16_t* kOptions[] = {u"Print", u"Save", u"SaveAndPrint"};
  for (size_t i = 0; i < 3 && SUCCEEDED(hr); ++i) {
    ComPtr<IXMLDOMElement> option;
    hr = pXml->AddOption(feature.Get(), kPriv, kOptions[i], &option);
    // Print at index 0 stores nothing, so only Save and SaveAndPrint refer to the path type, the
    // path and the naming mode. Both share the three definitions written below.
    if (FAILED(hr) || i == 0) continue;
    hr = pXml->AddScoredParameterRef(option.Get(), kPriv, u"SavePathType", u"JobSavePathType");
    if (SUCCEEDED(hr)) hr = pXml->AddScoredParameterRef(option.Get(), kPriv, u"SavePath", u"JobSavePath");
    if (SUCCEEDED(hr)) hr = pXml->AddScoredParameterRef(option.Get(), kPriv, u"NamingMode", u"JobSaveNamingMode");
  }
  // The three definitions form a chain: the first failure skips the rest and becomes the return
  // value.
  if (SUCCEEDED(hr))
    hr = ReplaceDef(pXml, kPriv, u"JobSavePathType", u"string", u"File", nullptr, nullptr, nullptr, u"32", u"1",
                    nullptr, u"characters");
  if (SUCCEEDED(hr))
    hr = ReplaceDef(pXml, kPriv, u"JobSavePath", u"string", u"0", nullptr, nullptr, nullptr, u"260", u"1", nullptr,
                    u"characters");
  if (SUCCEEDED(hr))
    hr = ReplaceDef(pXml, kPriv, u"JobSaveNamingMode", u"string", u"None", nullptr, nullptr, nullptr, u"32", u"1",
                    nullptr, u"characters");
  // The feature stays whatever happened.
  return hr;
}

// ---- Job properties at the document root.

HRESULT IZvPrintCapabilities::BuildJobPagesPerSheet(ZvPTXMLHandler* pXml, CApiPrinterData*) {
  // The null parent places the property at the document root. The value is the constant 1, which
  // is why the printer data goes unused.
  return pXml->SetProperty(nullptr, kPriv, u"JobPagesPerSheet", kXsd, u"integer", u"1", nullptr);
}

// The property is written in both cases, so a reader finds "On" or "Off" and need not treat a
// missing property as an answer.
HRESULT IZvPrintCapabilities::BuildJobHardDiskSupport(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  return pXml->SetProperty(nullptr, kPriv, u"JobHardDiskSupport", kXsd, u"string",
                           jobprops::HardDiskSupport(pd) ? u"On" : u"Off", nullptr);
}

HRESULT IZvPrintCapabilities::BuildJobRamSupport(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  return pXml->SetProperty(nullptr, kPriv, u"JobRamSupport", kXsd, u"string",
                           jobprops::RamSupport(pd) ? u"On" : u"Off", nullptr);
}

HRESULT IZvPrintCapabilities::BuildJobUserName(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  // The text is held in a local so that the pointer from c_str() stays valid during the call.
  const std::u16string name = jobprops::UserNameText(pd, m_pSupport);
  return pXml->SetProperty(nullptr, kPriv, u"JobUserName", kXsd, u"string", name.c_str(), nullptr);
}

// When no size can be determined, the property is left out and the result is still S_OK; a size of
// 0 is not written in its place.
HRESULT IZvPrintCapabilities::BuildJobNameSize(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  WORD size = 0;
  if (!jobprops::NameSize(pd, &size)) return S_OK;
  const std::u16string text = Decimal(size);
  return pXml->SetProperty(nullptr, kPriv, u"JobNameSize", kXsd, u"integer", text.c_str(), nullptr);
}

HRESULT IZvPrintCapabilities::BuildJobDisableFaceupReverse(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  // A missing printer setup counts as "Off". The bit lies in dwOptionFlags, not in the
  // administrator flags that BuildJobColorPageCount reads.
  const bool on = pSetup && (pSetup->dwOptionFlags & kSetupNoFaceupReverse);
  return pXml->SetProperty(nullptr, kPriv, u"JobDisableFaceupReverse", kXsd, u"string", on ? u"On" : u"Off", nullptr);
}

// ---- Option-state steps.

HRESULT IZvPrintCapabilities::ConstrainOtherOptions(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, int nLevel,
                                                    const WCHAR* pszNs, const WCHAR* pszLocal) {
  // Walks the direct children of the feature and raises the constraint of its options, except the
  // one named by pszNs and pszLocal. That one is left as it is, not reset. A feature without
  // children returns the result of get_firstChild, which is S_FALSE.
  if (!pXml || !pFeature) return E_INVALIDARG;
  // A string_view must not be built from a null pointer, so null names become empty views. The
  // views borrow the caller's strings, which is enough for the length of this call.
  const std::u16string_view keepNs = pszNs ? pszNs : u"", keepLocal = pszLocal ? pszLocal : u"";
  ComPtr<IXMLDOMNode> child;
  HRESULT hr = pFeature->get_firstChild(&child);
  while (child) {
    ComPtr<IXMLDOMElement> option;
    Bstr base, uri;
    // A feature also holds properties and possibly text or comment nodes, so only elements called
    // Option in the kPsf namespace pass. The interface query comes last and runs just for nodes
    // that match.
    if (child->get_baseName(base.Out()) == S_OK && base.View() == u"Option" &&
        child->get_namespaceURI(uri.Out()) == S_OK && uri.View() == kPsf &&
        child->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&option)) == S_OK) {
      Bstr ns, local;
      // An option whose name can't be read is left alone. Both parts must match to be spared: if
      // psk:Off is kept, an Off from another namespace is still raised.
      if (pXml->GetNameAttribute(option.Get(), ns.Out(), local.Out()) == S_OK &&
          (local.View() != keepLocal || ns.View() != keepNs))
        hr = RaiseConstraint(pXml, option.Get(), nLevel);
    }
    ComPtr<IXMLDOMNode> next;
    // After the last child get_nextSibling returns S_FALSE, which ends the walk.
    if (child->get_nextSibling(&next) != S_OK) break;
    child = next;
  }
  return hr;
}

HRESULT IZvPrintCapabilities::MarkCollateDeviceSupport(ZvPTXMLHandler* pXml, CApiPrinterData*) {
  if (!pXml) return E_INVALIDARG;
  HRESULT hr = S_OK;
  for (const char16_t* name : {u"JobCollateAllDocuments", u"DocumentCollate"}) {
    ComPtr<IXMLDOMElement> feature;
    // The pointer is new in each pass, so the second lookup can't pick up the first feature.
    hr = pXml->FindFeature(nullptr, kPsk, name, &feature);
    // A feature that isn't in the document is passed over; the property goes only onto one that
    // was found.
    if (hr == S_OK) hr = pXml->SetProperty(feature.Get(), kPriv, u"DeviceSupport", kXsd, u"string", u"True", nullptr);
  }
  return hr;
}

HRESULT IZvPrintCapabilities::RefreshPageImageableSize(ZvPTXMLHandler* pCaps, ZvPTXMLHandler* pTicket,
                                                       IZvDM2PT* pConverter, DEVMODEW* pDevMode) {
  // The ticket serves only as a gate: its PageOrientation feature must exist, but its value isn't
  // read here. The size itself is written to the capabilities by the converter from the DEVMODE.
  if (!pConverter || !pDevMode || !pCaps || !pTicket) return E_INVALIDARG;
  ComPtr<IXMLDOMElement> orientation;
  const HRESULT hr = pTicket->FindFeature(nullptr, kPsk, u"PageOrientation", &orientation);
  // If the lookup gives S_FALSE, that is returned as it is and the capabilities stay unchanged, so
  // a caller testing only SUCCEEDED can't tell this from a refresh.
  if (hr != S_OK) return hr;
  return pConverter->WritePageImageableSize(pCaps, pDevMode);
}
