// Capability feature writers of the colour controls: the colour-matching
// modes of JobColorCorrection with their colour temperature, chromaticity
// and gamma parameters, and the adjustment modes of JobColorAdjustment with
// the bounded parameters each refers to.
#define ZV_DEBUG_PREFIX "Unknown: "
#include <string>

#include "framework/model_header_words.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "print_capabilities.h"
#include "pt_schema.h"
#include "pt_xml_handler.h"

using zv::com::ComPtr;
using namespace pt;

namespace {

// The PDL class that offers the Pantone table.
constexpr BYTE kPdlPantone = 3;
// The driver's own text of the red-stamp mode.
constexpr UINT kTextRedStamp = 6473;

// One selectable mode of JobColorCorrection. The row's position in kCorrections matters as much as
// its content, because SkipCorrection decides by index and never looks at the name.
struct Candidate {
  const char16_t* ns;  // null: the driver's namespace
  const char16_t* local;
  UINT text;
  UINT suffix;  // 0: none; else a text appended unstripped
};

// SkipCorrection refers to these rows by number: 1 to 7 are the presets from PrinterSettings to
// Graph, 9 to 14 the monitor simulations, 15 to 18 the ink simulations, 19 is Pantone and 20 is
// CustomTable. Inserting or moving a row shifts those ranges, so both places must change together.
// Rows 0, 8 and 21 (None, ICM and RedStamp) match no skip rule and are offered on every colour
// device.
constexpr Candidate kCorrections[] = {
    {kPsk, u"None", 6446, 0},
    {nullptr, u"PrinterSettings", 1180, 0},
    {nullptr, u"TextGraphics", 1181, 0},
    {nullptr, u"TextPhotos", 1182, 0},
    {nullptr, u"VividColors", 1183, 0},
    {nullptr, u"Publications", 1184, 0},
    {nullptr, u"LineArt", 1185, 0},
    {nullptr, u"Graph", 1166, 0},
    {nullptr, u"ICM", 6444, 0},
    {nullptr, u"MonitorSimulationRGBHDTV", 6447, 295},
    {nullptr, u"MonitorSimulationSMPTE240M", 6447, 296},
    {nullptr, u"MonitorSimulationSonyTrinitron", 6447, 297},
    {nullptr, u"MonitorSimulationAppleRGB", 6447, 298},
    {nullptr, u"MonitorSimulationNTSC", 6447, 299},
    {nullptr, u"MonitorSimulationCustom", 6447, 398},
    {nullptr, u"InkSimulationEuroscalePress", 6448, 311},
    {nullptr, u"InkSimulationSWOPPress", 6448, 312},
    {nullptr, u"InkSimulationTOYO", 6448, 313},
    {nullptr, u"InkSimulationDIC", 6448, 314},
    {nullptr, u"Pantone", 6472, 0},
    {nullptr, u"CustomTable", 6471, 0},
    {nullptr, u"RedStamp", kTextRedStamp, 0},
};
// This catches an added or dropped row, which would shift the indexes in SkipCorrection. It does
// not notice two rows that change places.
static_assert(sizeof(kCorrections) / sizeof(kCorrections[0]) == 22);

// A ParameterDef row (strings: the bounds are the lengths).
struct DefRow {
  // The name is looked up and written in the driver's namespace, and the rows of Ref must spell it
  // the same way to reach this definition.
  const char16_t* local;
  const char16_t* type;
  const char16_t* def;
  // For a "string" row WriteDefs passes this as the greatest length instead of the greatest value.
  // JobColorTemperature has "4" both here and in min, so its value is exactly four characters
  // long, as "6500" is.
  const char16_t* max;
  const char16_t* min;
  // Null where no step applies, as for the one string row. JobGammaAdjustment has 100 here with a
  // unit of 1 over 1000, so 2200 stands for 2.2 and the value moves between 1.0 and 3.0 in steps
  // of 0.1.
  const char16_t* multiple;
  const char16_t* unit;
};

// The parameters of JobColorCorrection. The red y keeps the spelling that
// tickets carry.
constexpr DefRow kCorrectionDefs[] = {
    {u"JobColorTemperature", u"string", u"6500", u"4", u"4", nullptr, u"characters"},
    {u"JobCIEChromaticityRedX", u"integer", u"640", u"1000", u"0", u"1", u"1 over 1000"},
    {u"JobCIEChromatocityRedY", u"integer", u"330", u"1000", u"0", u"1", u"1 over 1000"},
    {u"JobCIEChromaticityGreenX", u"integer", u"300", u"1000", u"0", u"1", u"1 over 1000"},
    {u"JobCIEChromaticityGreenY", u"integer", u"600", u"1000", u"0", u"1", u"1 over 1000"},
    {u"JobCIEChromaticityBlueX", u"integer", u"150", u"1000", u"0", u"1", u"1 over 1000"},
    {u"JobCIEChromaticityBlueY", u"integer", u"60", u"1000", u"0", u"1", u"1 over 1000"},
    {u"JobGammaAdjustment", u"integer", u"2200", u"3000", u"1000", u"100", u"1 over 1000"},
};

// The parameters of JobColorAdjustment: the two monochrome ones, then those
// of a colour device.
constexpr size_t kMonochromeDefs = 2;
// The order is part of the contract: the first kMonochromeDefs rows must stay the monochrome ones,
// because BuildJobColorAdjustment writes that prefix alone for a monochrome device and removes
// everything after it.
constexpr DefRow kAdjustmentDefs[] = {
    {u"JobMonochromeBrightness", u"integer", u"0", u"100", u"-100", u"1", u"value"},
    {u"JobMonochromeContrast", u"integer", u"0", u"100", u"-100", u"1", u"value"},
    {u"JobColorAdjustmentID", u"integer", u"0", u"3", u"0", u"1", u"ID"},
    {u"JobRedLevel", u"decimal", u"0.00", u"10.00", u"-10.00", u"0.01", u"value"},
    {u"JobGreenLevel", u"decimal", u"0.00", u"10.00", u"-10.00", u"0.01", u"value"},
    {u"JobBlueLevel", u"decimal", u"0.00", u"10.00", u"-10.00", u"0.01", u"value"},
    {u"JobHueMaster", u"integer", u"0", u"180", u"-180", u"1", u"value"},
    {u"JobHueRed", u"integer", u"0", u"180", u"-180", u"1", u"value"},
    {u"JobHueGreen", u"integer", u"0", u"180", u"-180", u"1", u"value"},
    {u"JobHueBlue", u"integer", u"0", u"180", u"-180", u"1", u"value"},
    {u"JobHueCyan", u"integer", u"0", u"180", u"-180", u"1", u"value"},
    {u"JobHueMagenta", u"integer", u"0", u"180", u"-180", u"1", u"value"},
    {u"JobHueYellow", u"integer", u"0", u"180", u"-180", u"1", u"value"},
    {u"JobSaturation", u"decimal", u"0.00", u"10.00", u"-10.00", u"0.01", u"value"},
    {u"JobLightness", u"decimal", u"0.00", u"10.00", u"-10.00", u"0.01", u"value"},
    {u"JobContrast", u"decimal", u"0.00", u"10.00", u"-10.00", u"0.01", u"value"},
};
// The count is tied to the split at kMonochromeDefs: 2 rows for every device and 14 more for
// colour devices.
static_assert(sizeof(kAdjustmentDefs) / sizeof(kAdjustmentDefs[0]) == 16);

// A scored property and the parameter it refers to.
struct Ref {
  // AddRefs puts both names into the driver's namespace, so the property here carries no "Job"
  // prefix while the parameter does.
  const char16_t* property;
  const char16_t* parameter;
};
constexpr Ref kMonochromeRefs[] = {{u"Brightness", u"JobMonochromeBrightness"}, {u"Contrast", u"JobMonochromeContrast"}};
// RGB and HSL both refer to JobColorAdjustmentID, so the single definition of it in
// kAdjustmentDefs serves the two options.
constexpr Ref kRgbRefs[] = {{u"ColorAdjustmentID", u"JobColorAdjustmentID"},
                            {u"RedLevel", u"JobRedLevel"},
                            {u"GreenLevel", u"JobGreenLevel"},
                            {u"BlueLevel", u"JobBlueLevel"}};
constexpr Ref kHslRefs[] = {{u"ColorAdjustmentID", u"JobColorAdjustmentID"},
                            {u"HueMaster", u"JobHueMaster"},
                            {u"HueRed", u"JobHueRed"},
                            {u"HueGreen", u"JobHueGreen"},
                            {u"HueBlue", u"JobHueBlue"},
                            {u"HueCyan", u"JobHueCyan"},
                            {u"HueMagenta", u"JobHueMagenta"},
                            {u"HueYellow", u"JobHueYellow"},
                            {u"Saturation", u"JobSaturation"},
                            {u"Lightness", u"JobLightness"},
                            {u"Contrast", u"JobContrast"}};

// Tells whether the model lacks the mode at this index of kCorrections. The tests are independent
// and the first match wins. With a colour class of 3 the presets and all simulations go; with 5
// the presets can stay but the simulations go; with 7 both groups can stay.
bool SkipCorrection(size_t index, const ModelHeaderWords& header, BYTE pdl) {
  const DWORD colourClass = header.ColourUiType();
  // The presets need a colour class of at least 4, and the header flag withdraws them whatever the
  // class is.
  if (index >= 1 && index <= 7 && (header.Has(model_header::kNoColourModePresets) || colourClass < 4)) return true;
  // Graph alone has this second condition; the other six presets are not affected by the flag.
  if (index == 7 && header.Has(model_header::kColourReproductionModes)) return true;
  // Both simulation groups are dropped together, and only for classes 3 to 6. Classes below 3 keep
  // them although they lose the presets.
  if (index >= 9 && index <= 18 && colourClass >= 3 && colourClass <= 6) return true;
  if (index == 20 && header.CustomColorTables() == 0) return true;
  // A PDL id of 0, which the caller passes when there is no printer setup, also ends here and
  // drops Pantone.
  if (index == 19 && pdl != kPdlPantone) return true;
  return false;
}

// Writes the rows in order, each only after the one before succeeded.
HRESULT WriteDefs(ZvPTXMLHandler* pXml, const DefRow* rows, size_t count) {
  HRESULT hr = S_OK;
  for (size_t i = 0; i < count && SUCCEEDED(hr); ++i) {
    const DefRow& d = rows[i];
    // The type decides which pair of ReplaceDef arguments gets max and min. Numeric rows fill the
    // value bounds and leave the length bounds null; string rows do the reverse, so no definition
    // carries both kinds.
    const bool text = std::u16string_view(d.type) == u"string";
    hr = IZvPrintCapabilities::ReplaceDef(pXml, kPriv, d.local, d.type, d.def, text ? nullptr : d.max,
                                          text ? nullptr : d.min, d.multiple, text ? d.max : nullptr,
                                          text ? d.min : nullptr, nullptr, d.unit);
  }
  return hr;
}

// The base file lists every parameter of the family; a model that gets no
// control for them gets none of them either.
void RemoveDefs(ZvPTXMLHandler* pXml, const DefRow* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    ComPtr<IXMLDOMElement> def;
    // The search repeats until no definition of that name is left, so duplicates go as well. A
    // failed removal has to leave the loop, because the same element would be found again without
    // end.
    while (pXml->FindParameterDef(nullptr, kPriv, rows[i].local, &def) == S_OK && def) {
      if (FAILED(pXml->RemoveChild(pXml->RootElement(), def.Get()))) break;
      // The element is released before the next lookup, so that a removed one cannot be taken for
      // a new find.
      def = nullptr;
    }
  }
}

// References stop at the first that fails.
HRESULT AddRefs(ZvPTXMLHandler* pXml, IXMLDOMElement* pOption, const Ref* refs, size_t count) {
  HRESULT hr = S_OK;
  // pOption must be a valid element. References added before a failure stay on the option; the
  // caller drops them by removing the whole feature.
  for (size_t i = 0; i < count && SUCCEEDED(hr); ++i)
    hr = pXml->AddScoredParameterRef(pOption, kPriv, refs[i].property, refs[i].parameter);
  return hr;
}

}  // namespace

HRESULT IZvPrintCapabilities::BuildJobColorCorrection(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  if (!pXml || !pd) return E_INVALIDARG;
  const ModelHeaderWords header(pd->GetModelHeader());
  // Without a model header nothing is known about the device, so the base file is left untouched
  // and the call still counts as a success.
  if (!header.bHeader) return S_OK;
  // A monochrome device gets no feature, so its parameter definitions would have nothing referring
  // to them and are taken out.
  if (!header.IsColorDevice()) {
    RemoveDefs(pXml, kCorrectionDefs, sizeof(kCorrectionDefs) / sizeof(kCorrectionDefs[0]));
    return S_OK;
  }
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPriv, u"JobColorCorrection", u"PickOne", 6441, &feature);
  if (SUCCEEDED(hr)) {
    const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
    // A missing setup is not an error; it only means that the PDL cannot be the one that offers
    // Pantone.
    const BYTE pdl = pSetup ? pSetup->bPdlId : 0;
    for (size_t i = 0; i < sizeof(kCorrections) / sizeof(kCorrections[0]); ++i) {
      if (SkipCorrection(i, header, pdl)) continue;
      const Candidate& k = kCorrections[i];
      ComPtr<IXMLDOMElement> option;
      hr = pXml->AddOption(feature.Get(), k.ns ? k.ns : kPriv, k.local, &option);
      // A success without an element is turned into a failure, because the attribute and the
      // display text below need the option.
      if (SUCCEEDED(hr) && !option) hr = E_FAIL;
      if (SUCCEEDED(hr)) hr = pXml->SetAttributeValue(option.Get(), nullptr, u"constrained", kPsk, u"None");
      if (FAILED(hr)) continue;
      WCHAR text[kMaxPath];
      GetStringText(pd, k.text, text, true);
      std::u16string name(text);
      // Simulation modes build their name from two texts: MonitorSimulationSMPTE240M joins 6447
      // and 296. The suffix is fetched with the last argument false, unlike the base text, so that
      // it is appended unstripped. The same buffer can be reused because the base text has already
      // been copied into name.
      if (k.suffix) {
        GetStringText(pd, k.suffix, text, false);
        name += text;
        // Two texts joined can be longer than one buffer holds. The cut at kMaxPath - 1 leaves
        // room for the terminator within kMaxPath characters.
        if (name.size() > kMaxPath - 1) name.resize(kMaxPath - 1);
      }
      hr = SetDisplayText(pXml, option.Get(), name.c_str());
    }
  }
  if (FAILED(hr)) {
    // A half-built feature must not stay in the document. The definitions are written after this
    // point, so none have been replaced when the feature is withdrawn.
    RemoveFeature(pXml, nullptr, kPriv, u"JobColorCorrection");
    return hr;
  }
  return WriteDefs(pXml, kCorrectionDefs, sizeof(kCorrectionDefs) / sizeof(kCorrectionDefs[0]));
}

HRESULT IZvPrintCapabilities::BuildJobColorAdjustment(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  if (!pXml || !pd) return E_INVALIDARG;
  const ModelHeaderWords header(pd->GetModelHeader());
  if (!header.bHeader) return S_OK;
  // Unlike colour correction, this feature also exists on monochrome devices; the flag decides on
  // the RGB and HSL options and on how many definitions are written.
  const bool colour = header.IsColorDevice();
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPriv, u"JobColorAdjustment", u"PickOne", 6434, &feature);
  if (SUCCEEDED(hr)) {
    hr = AddTextOption(pXml, pd, feature.Get(), kPsk, u"None", 294, nullptr);
    ComPtr<IXMLDOMElement> mono;
    hr = AddTextOption(pXml, pd, feature.Get(), kPriv, u"Monochrome", 6427, &mono);
    if (SUCCEEDED(hr)) hr = AddRefs(pXml, mono.Get(), kMonochromeRefs, 2);
    if (colour) {
      // RGB names its text through the string table.
      ComPtr<IXMLDOMElement> rgb;
      hr = pXml->AddOption(feature.Get(), kPriv, u"RGB", &rgb);
      if (SUCCEEDED(hr) && !rgb) hr = E_FAIL;
      if (SUCCEEDED(hr)) hr = pXml->SetAttributeValue(rgb.Get(), nullptr, u"constrained", kPsk, u"None");
      if (SUCCEEDED(hr)) {
        WCHAR text[kMaxPath];
        GetStringText(pd, 545, text, true);
        hr = SetDisplayText(pXml, rgb.Get(), text);
      }
      if (SUCCEEDED(hr)) hr = AddRefs(pXml, rgb.Get(), kRgbRefs, sizeof(kRgbRefs) / sizeof(kRgbRefs[0]));
      ComPtr<IXMLDOMElement> hsl;
      hr = AddTextOption(pXml, pd, feature.Get(), kPriv, u"HSL", 544, &hsl);
      if (SUCCEEDED(hr)) hr = AddRefs(pXml, hsl.Get(), kHslRefs, sizeof(kHslRefs) / sizeof(kHslRefs[0]));
    }
  }
  if (FAILED(hr)) {
    RemoveFeature(pXml, nullptr, kPriv, u"JobColorAdjustment");
    return hr;
  }
  constexpr size_t kAll = sizeof(kAdjustmentDefs) / sizeof(kAdjustmentDefs[0]);
  // The pointer skips the two monochrome rows, so the 14 from JobColorAdjustmentID to JobContrast
  // are removed. The brightness and contrast definitions are then written for both kinds of
  // device.
  if (!colour) RemoveDefs(pXml, kAdjustmentDefs + kMonochromeDefs, kAll - kMonochromeDefs);
  return WriteDefs(pXml, kAdjustmentDefs, colour ? kAll : kMonochromeDefs);
}
