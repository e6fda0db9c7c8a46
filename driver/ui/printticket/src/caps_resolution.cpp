// Capability feature writer of the page resolution: one option per quality
// that the model offers for the printer's page-description language.
#define ZV_DEBUG_PREFIX "Unknown: "
#include <cstring>
#include <string>

#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/strings.h"
#include "print_capabilities.h"
#include "pt_schema.h"
#include "pt_xml_handler.h"

using zv::com::ComPtr;
using namespace pt;

namespace {

// Offset of the first quality id in a quality record, header included.
constexpr size_t kQualityIds = 16;

// What one quality becomes.
struct ResolutionChoice {
  // The defaults describe plain 600 dpi and are what a quality id unknown to the switch ends up
  // with.
  const char16_t* option = u"Resolution600";
  LONG dpi = 600;
  UINT text = 1912;
  // Passed to GetStringText: true removes the keyboard mnemonic from the label.
  bool strip = false;
  const char16_t* level = u"Other";  // QualitativeResolution
};

}  // namespace

// Takes the quality record chosen earlier by m_nQualityIndex and writes an option for each of its
// ids. The id gives the basic choice, and the model's conversion value c then adjusts name, text,
// bits and conversion.
HRESULT IZvPrintCapabilities::BuildPageResolution(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  if (!pXml || !pd) return E_INVALIDARG;
  const size_t records = m_qualityRecords.size() / kQualityRecordSize;
  // The division above counts whole records only, so an index that passes here has a full record
  // behind it. Without a valid index the method succeeds and writes no feature.
  if (m_nQualityIndex < 0 || static_cast<size_t>(m_nQualityIndex) >= records) return S_OK;
  // The ids are the record's slots: a count beyond them reads no further.
  size_t count = m_wQualityValue;
  if (count > MD_PDL_QUALITY_SLOTS) count = MD_PDL_QUALITY_SLOTS;
  if (count == 0) return S_OK;
  const BYTE* pRecord = m_qualityRecords.data() + static_cast<size_t>(m_nQualityIndex) * kQualityRecordSize;

  const ModelHeaderWords header(pd->GetModelHeader());
  const WORD c = header.ResolutionConversion();
  const DWORD deviceClass = header.DeviceClass();
  const DWORD family = header.Family();
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  const BYTE pdl = pSetup ? pSetup->bPdlId : 0;
  // For languages 1 and 2, plain 600 dpi is rated High wherever it stands in the list.
  const bool pdlHigh = pdl == 1 || pdl == 2;
  // The current quality mode and custom resolution (zero without pdMain).
  const auto* pMain = reinterpret_cast<const PDMAIN*>(pd->GetMainPrivateData());
  const DWORD customDpi = pMain ? pMain->dwCustomResolution : 0;
  const LONG mode = pMain ? pMain->dwQualityMode : 0;
  const BYTE customFast = pMain ? pMain->bCustomFast1200 : 0;

  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = pXml->ReplaceFeature(nullptr, kPsk, u"PageResolution", nullptr, nullptr, &feature);
  // Success without an element is turned into a failure, because the steps below use the element.
  if (SUCCEEDED(hr) && !feature) hr = E_FAIL;
  if (SUCCEEDED(hr)) hr = SetSelectionType(pXml, feature.Get(), u"PickOne");
  if (SUCCEEDED(hr)) {
    WCHAR text[kMaxPath];
    GetStringText(pd, 39, text, true);
    hr = SetDisplayText(pXml, feature.Get(), text);
  }
  if (FAILED(hr)) {
    // Takes away a feature that lacks its type or label, so none is left half built.
    RemoveFeature(pXml, nullptr, kPsk, u"PageResolution");
    return hr;
  }

  // Carried from option to option unless a rule sets them.
  const char16_t* conversion = u"Off";
  // For example, with c = 1 the ids 0, 2, 3 give 2, 4 and 4 bits: id 3 sets none of its own and
  // takes over the value of id 2. The order of the ids in the record therefore matters.
  const char16_t* bits = u"8";
  for (size_t i = 0; i < count; ++i) {
    WORD q = 0;
    // The ids are two bytes each, at bytes 16, 18, 20 and so on of the record; the copy avoids any
    // need for alignment.
    std::memcpy(&q, pRecord + kQualityIds + 2 * i, sizeof q);
    ResolutionChoice r;
    switch (q) {
      case 0:
        // The assignment fills every field, so the adjustments for c must come after it.
        r = {u"Resolution1200Fine", 1200, 31, true, u"High"};
        if (c == 1) {
          r.text = 36;
          bits = u"2";
        } else if (c == 2 || c == 5) {
          r.option = u"Resolution1200";
          r.text = 36;
          conversion = u"Off";
        } else if (c == 4) {
          conversion = u"On";
        } else if (c == 6) {
          conversion = u"On";
          bits = u"1";
        }
        break;
      case 1:
        if (c == 3) {
          r = {u"Resolution1200", 600, 36, true, u"Other"};
          // On these models, with quality mode 0, the option becomes a Normal 600 without
          // conversion; otherwise it stays Resolution1200, with 600 dpi and conversion On.
          if (mode == 0 && deviceClass == 2 && family >= 81 && family <= 83) {
            r.option = u"Resolution600";
            r.level = u"Normal";
            conversion = u"Off";
          } else {
            conversion = u"On";
          }
        } else if (c == 4 || c == 5) {
          r = {u"Resolution1200", 1200, 36, true, u"High"};
          conversion = c == 4 ? u"On" : u"Off";
        } else if (c == 6) {
          r = {u"Resolution1200Fast", 600, 34, true, pdlHigh ? u"High" : u"Normal"};
          conversion = u"Off";
          // Custom mode 3 counts like mode 2 when it asks for 600 dpi without the fast flag: the
          // option is then called Resolution600 with 1 bit instead of Resolution1200Fast with 2.
          if (mode == 2 || (mode == 3 && customDpi == 600 && customFast == 0)) {
            r.option = u"Resolution600";
            bits = u"1";
          } else {
            bits = u"2";
          }
        } else {
          // The first id in the record is rated High: ids 1, 2 give High and Normal here, unless
          // language 1 or 2 lifts 600 dpi to High as well.
          r = {u"Resolution1200Fast", 600, 34, true, i == 0 ? u"High" : u"Normal"};
        }
        break;
      case 2:
        r = {u"Resolution600", 600, 43, false, (pdlHigh || i == 0) ? u"High" : u"Normal"};
        switch (c) {
          case 0:
            if (family == 79 && deviceClass == 2) bits = u"4";
            break;
          case 1: bits = u"4"; break;
          case 2: conversion = u"On"; break;
          case 3:
          case 4:
          case 5: conversion = u"Off"; break;
          case 6:
            conversion = u"Off";
            bits = u"1";
            break;
          default: break;
        }
        break;
      case 3:
        r = {u"Resolution300", 300, 44, false, u"Draft"};
        if (c == 6) bits = u"1";
        break;
      default: break;  // 600 dpi, text 1912, Other
    }

    ComPtr<IXMLDOMElement> option;
    hr = pXml->AddOption(feature.Get(), kPriv, r.option, &option);
    if (SUCCEEDED(hr) && !option) hr = E_FAIL;
    // Every option starts at None; UpdateOptionStates raises the excluded ones later.
    if (SUCCEEDED(hr)) hr = pXml->SetAttributeValue(option.Get(), nullptr, u"constrained", kPsk, u"None");
    if (SUCCEEDED(hr)) {
      WCHAR text[kMaxPath];
      GetStringText(pd, r.text, text, r.strip);
      hr = SetDisplayText(pXml, option.Get(), text);
    }
    if (FAILED(hr)) continue;
    const std::u16string dpi = zv::Utf8ToUtf16(std::to_string(r.dpi));
    // ConstrainResolutions reads this value back to decide which rule applies, so the numbers
    // written here and those tested there must agree.
    hr = pXml->AddScoredProperty(option.Get(), kPsk, u"ResolutionX", kXsd, u"integer", dpi.c_str());
    if (SUCCEEDED(hr)) hr = pXml->AddScoredProperty(option.Get(), kPsk, u"ResolutionY", kXsd, u"integer", dpi.c_str());
    if (SUCCEEDED(hr))
      hr = pXml->AddScoredProperty(option.Get(), kPsk, u"QualitativeResolution", kXsd, u"string", r.level);
    // The two private properties describe the model, so they are left out when there is no model
    // header.
    if (SUCCEEDED(hr) && header.bHeader) {
      // With c 0 or 1 the conversion isn't written at all, though BitsPerPixel still is.
      if (c != 0 && c != 1)
        hr = pXml->AddScoredProperty(option.Get(), kPriv, u"ResolutionConversion", kXsd, u"string", conversion);
      if (SUCCEEDED(hr)) hr = pXml->AddScoredProperty(option.Get(), kPriv, u"BitsPerPixel", kXsd, u"integer", bits);
    }
  }
  if (FAILED(hr)) RemoveFeature(pXml, nullptr, kPsk, u"PageResolution");
  return hr;
}
