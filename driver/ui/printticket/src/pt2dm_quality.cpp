// PrintTicket readers of the colour and print-quality settings: colour
// correction, the colour-adjustment model, output optimisation, colour
// trapping and its level, the on/off settings, pattern scaling, the screen
// and overprint modes, LeanPrint and the monochrome brightness and contrast.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include <cstdint>
#include <string>

#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "pt2dm.h"
#include "pt2dm_option.h"
#include "pt2dm_reader_support.h"
#include "pt_xml_handler.h"

using ptjobs::FirstOption;
using ptjobs::IsKeyword;
using ptjobs::IsPrivate;
using ptjobs::OptionName;
using ptjobs::OptionNs;
using pt2dm::MainOf;

namespace {

constexpr WORD kColorModeMono = 2;
constexpr BYTE kPdlPostScript = 3;

// Tests just the low three bits of wColorMode, so a higher bit does not disturb the result: 0x0A &
// 7 is 2 and counts as monochrome.
bool IsMonochrome(const PDMAIN* m) { return (m->Color.wColorMode & 7u) == kColorModeMono; }
bool ColourClass456(const IZvPT2DM* p) {
  const DWORD cls = ptjobs::HeaderOf(p).Field(mh::kColourUiTypeBits);
  return cls >= 4 && cls <= 6;
}

// Replaces one bit field and keeps the rest of the word. The value is masked after the shift, so
// it cannot spill into neighbouring flags. With shift 11, width 3 and value 3 the mask is 0x3800
// and the bits written are 0x1800. The width must stay below 32, because shifting 1u by 32 is
// undefined.
template <typename T>
void SetBits(T* pField, unsigned shift, unsigned width, unsigned value) {
  const unsigned mask = ((1u << width) - 1u) << shift;
  *pField = static_cast<T>((*pField & ~mask) | ((value << shift) & mask));
}

// The colour-correction operations.
enum class Correction { Table, TableKeepId, Icm, None, Monitor, Ink, Fallback, Nothing };

// Carries out one operation on pdMain and the public DEVMODE field together, so that both describe
// the same choice. Table, Icm, None and Ink each leave exactly one of the low four bits of
// dwColorCorrection set (1, 8, 2 and 4). Monitor clears all four and sets bit 0 of
// dwMonitorSimulation instead. Neither pointer is tested here: the caller must already have
// checked pDevMode and MainOf.
void Apply(IZvPT2DM* p, DEVMODEW* pDevMode, Correction op, unsigned value) {
  PDMAIN* m = MainOf(*p);
  DWORD& cc = m->Color.dwColorCorrection;
  DWORD& monitor = m->Color.dwMonitorSimulation;
  switch (op) {
    case Correction::Table:
    case Correction::TableKeepId:
      cc = (cc | 1u) & ~(8u | 2u | 4u);
      monitor &= ~1u;
      pDevMode->dmICMMethod = DMICMMETHOD_NONE;
      // TableKeepId takes the same path but leaves the table id already stored, which is why its
      // row value of 0 is never written.
      if (op == Correction::Table) m->wColorTableId = static_cast<WORD>(value);
      break;
    case Correction::Icm:
      cc = (cc & ~(1u | 2u | 4u)) | 8u;
      monitor &= ~1u;
      pDevMode->dmICMMethod = DMICMMETHOD_SYSTEM;
      // In classes 4 to 6 this and the None case swap their own default ids and leave any other
      // table alone. Starting from 0, Icm stores 21 and a later None turns that into 100, while an
      // id of 3 survives both.
      if (ColourClass456(p) && (m->wColorTableId == 0 || m->wColorTableId == 100)) m->wColorTableId = 21;
      break;
    case Correction::None:
      cc = (cc & ~(1u | 8u | 4u)) | 2u;
      monitor &= ~1u;
      pDevMode->dmICMMethod = DMICMMETHOD_NONE;
      if (ColourClass456(p) && (m->wColorTableId == 0 || m->wColorTableId == 21)) m->wColorTableId = 100;
      break;
    case Correction::Monitor:
      cc &= ~(1u | 8u | 2u | 4u);
      monitor |= 1u;
      pDevMode->dmICMMethod = DMICMMETHOD_NONE;
      // The table rows supply 1 to 6 here, which fits the four bits; the upper bits of
      // wMonitorProfile are kept.
      SetBits(&m->Color.wMonitorProfile, 0, 4, value);
      break;
    case Correction::Ink:
      cc = (cc & ~(1u | 8u | 2u)) | 4u;
      monitor &= ~1u;
      pDevMode->dmICMMethod = DMICMMETHOD_NONE;
      SetBits(&m->Color.wInkSimulation, 0, 3, value);
      break;
    case Correction::Fallback:
      // Reached for an option outside both known namespaces and for a private name that nothing
      // below recognises. Both simulation selectors go back to 1, and the table id is left as it
      // was.
      cc = (cc | 1u) & ~(4u | 2u);
      monitor &= ~1u;
      SetBits(&m->Color.wInkSimulation, 0, 3, 1);
      SetBits(&m->Color.wMonitorProfile, 0, 4, 1);
      break;
    case Correction::Nothing:
      break;
  }
}

// The on/off readers: the value of ReadOnOffOption, or the table's value
// when the option cannot be read.
HRESULT ReadOnOff(IZvPT2DM* p, ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode, DWORD onFailure,
                  void (*store)(PDMAIN*, DWORD)) {
  // The guard returns before anything is stored, so onFailure applies only once the option has
  // really been tried. After that the setting is written on every path, even when the status
  // returned reports a failure. The lambdas passed as store capture nothing, which lets them
  // convert to the plain function pointer.
  PDMAIN* m = MainOf(*p);
  if (!pXml || !pElement || !pDevMode || !m) return 1;
  DWORD value = 0;
  const HRESULT hr = p->ReadOnOffOption(pXml, pElement, &value);
  // Any non-zero answer is reduced to 1, because the store functions write it into one-bit fields
  // or directly into a word.
  store(m, hr == S_OK ? (value ? 1u : 0u) : onFailure);
  return hr;
}

}  // namespace

HRESULT IZvPT2DM::ReadColorCorrection(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return 1;
  // Judged by the colour mode pdMain holds at this moment, so the mode must be in place before
  // this reader runs. In monochrome the option is not even read and the colour fields stay
  // unchanged.
  if (IsMonochrome(m)) return S_OK;
  OptionName o;
  const HRESULT hr = FirstOption(pXml, pElement, &o);
  if (hr != S_OK) return hr;
  Correction op = Correction::Fallback;
  unsigned value = 0;
  if (o.ns == OptionNs::Keywords) {
    // Of the keywords only None has an effect; any other leaves the present correction alone
    // instead of taking the fallback.
    op = o.local == u"None" ? Correction::None : Correction::Nothing;
  } else if (o.ns == OptionNs::Private) {
    struct Row {
      const char16_t* name;
      Correction op;
      unsigned value;
    };
    // The meaning of value depends on the operation: a colour table id for Table, a profile number
    // for Monitor, an ink number for Ink. TableKeepId and Icm ignore it.
    static constexpr Row kRows[] = {
        {u"PrinterSettings", Correction::Table, 0},
        {u"TextGraphics", Correction::Table, 1},
        {u"TextPhotos", Correction::Table, 2},
        {u"VividColors", Correction::Table, 3},
        {u"Publications", Correction::Table, 10},
        {u"LineArt", Correction::Table, 11},
        {u"Graph", Correction::Table, 12},
        {u"RedStamp", Correction::TableKeepId, 0},
        {u"ICM", Correction::Icm, 0},
        {u"MonitorSimulationRGBHDTV", Correction::Monitor, 1},
        {u"MonitorSimulationSMPTE240M", Correction::Monitor, 2},
        {u"MonitorSimulationSonyTrinitron", Correction::Monitor, 3},
        {u"MonitorSimulationAppleRGB", Correction::Monitor, 4},
        {u"MonitorSimulationNTSC", Correction::Monitor, 5},
        {u"MonitorSimulationCustom", Correction::Monitor, 6},
        {u"InkSimulationEuroscalePress", Correction::Ink, 1},
        {u"InkSimulationSWOPPress", Correction::Ink, 2},
        {u"InkSimulationTOYO", Correction::Ink, 3},
        {u"InkSimulationDIC", Correction::Ink, 4},
    };
    for (const Row& r : kRows)
      if (o.local == r.name) {
        op = r.op;
        value = r.value;
        break;
      }
    // These two names are absent from the rows because their table depends on the model or the
    // language. Each replaces the Fallback still held in op after the search.
    if (o.local == u"CustomTable") {
      op = Correction::Table;
      // A model without custom colour tables gets table 0, the same one PrinterSettings selects.
      value = ptjobs::HeaderOf(this).CustomColorTables() != 0 ? 13 : 0;
    } else if (o.local == u"Pantone") {
      // Without a setup record the language is unknown: the printer's table.
      const PRINTER_SETUP* pSetup = PrinterData() ? PrinterData()->GetPrinterSetup() : nullptr;
      op = Correction::Table;
      value = pSetup && pSetup->bPdlId == kPdlPostScript ? 14 : 0;
    }
  }
  Apply(this, pDevMode, op, value);
  return S_OK;
}

// An id of 0 stands for no adjustment, and the model sits in the low two bits of dwMode. None and
// options of foreign namespaces reset the id but leave the model bits.
HRESULT IZvPT2DM::ReadColorAdjustment(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return 1;
  OptionName o;
  const HRESULT hr = FirstOption(pXml, pElement, &o);
  if (hr != S_OK) return hr;
  LONG& id = m->ColorAdj.nCustomId;
  if (o.ns == OptionNs::Keywords) {
    if (o.local == u"None") id = 0;
  } else if (o.ns == OptionNs::Private) {
    const unsigned model = o.local == u"RGB" ? 1 : o.local == u"HSL" ? 3 : 0;
    if (model) {
      // Choosing a model must not leave the adjustment off, so an id of 0 becomes 1, while an
      // existing id such as 5 is kept. HSL with id 0 thus ends as id 1 and mode bits 3.
      if (id == 0) id = 1;
      SetBits(&m->ColorAdj.dwMode, 0, 2, model);
    }
  } else {
    id = 0;
  }
  return S_OK;
}

HRESULT IZvPT2DM::ReadOutputOptimization(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return 1;
  OptionName o;
  const HRESULT hr = FirstOption(pXml, pElement, &o);
  if (hr != S_OK) return hr;
  // Only these two keywords write the four-bit field at bit 6; any other option keeps its value.
  if (IsKeyword(o, u"OptimizeForSpeed"))
    SetBits(&m->Graphics.wFlags, 6, 4, 0);
  else if (IsKeyword(o, u"OptimizeForPortability"))
    SetBits(&m->Graphics.wFlags, 6, 4, 1);
  return S_OK;
}

HRESULT IZvPT2DM::ReadColorTrapping(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return 1;
  OptionName o;
  const HRESULT hr = FirstOption(pXml, pElement, &o);
  if (hr != S_OK) return hr;
  // Any other keyword leaves the level that the level parameter sets.
  if (o.ns != OptionNs::Keywords || o.local == u"Off") m->Trapping.wLevel = 0;
  return S_OK;
}

HRESULT IZvPT2DM::ReadColorTrappingLevel(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return 1;
  // A model without colour trapping ignores the parameter and still reports success.
  if (!ptjobs::HeaderOf(this).Has(mh::kColorTrapping)) return S_OK;
  int64_t level = 0;
  bool readable = false;
  const HRESULT hr = ReadTruncatedValue(pXml, pElement, 8, &level, &readable);
  if (hr != S_OK) return hr;
  // An unreadable level, or one outside 0 to 4, keeps the stored level and is not reported as an
  // error.
  if (readable && level >= 0 && level <= 4) m->Trapping.wLevel = static_cast<WORD>(level);
  return S_OK;
}

HRESULT IZvPT2DM::ReadPrintGraysWithBlackToner(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadOnOff(this, pXml, pElement, pDevMode, 0, [](PDMAIN* m, DWORD v) { SetBits(&m->dwFlags, 30, 1, v); });
}
HRESULT IZvPT2DM::ReadGlossMode(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadOnOff(this, pXml, pElement, pDevMode, 0, [](PDMAIN* m, DWORD v) { SetBits(&m->Color.wFlags, 5, 1, v); });
}
HRESULT IZvPT2DM::ReadBlackText(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadOnOff(this, pXml, pElement, pDevMode, 0,
                   [](PDMAIN* m, DWORD v) { SetBits(&m->Graphics.wFlags, 0, 1, v); });
}
HRESULT IZvPT2DM::ReadBlackGraphics(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadOnOff(this, pXml, pElement, pDevMode, 0,
                   [](PDMAIN* m, DWORD v) { SetBits(&m->Graphics.wFlags, 10, 1, v); });
}
// The only on/off reader here that falls back to on: an option that cannot be read sets bit 4.
HRESULT IZvPT2DM::ReadEdgeSmoothing(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadOnOff(this, pXml, pElement, pDevMode, 1, [](PDMAIN* m, DWORD v) { SetBits(&m->dwFlags, 4, 1, v); });
}
HRESULT IZvPT2DM::ReadOverPrintMode(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadOnOff(this, pXml, pElement, pDevMode, 0, [](PDMAIN* m, DWORD v) { m->wOverPrint = static_cast<WORD>(v); });
}

HRESULT IZvPT2DM::ReadPatternScaling(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return 1;
  OptionName o;
  const HRESULT hr = FirstOption(pXml, pElement, &o);
  if (hr != S_OK) return hr;
  // An option that matches none of the names writes 0, so an earlier pattern setting does not
  // survive it.
  unsigned value = 0;
  if (IsPrivate(o, u"Coarse"))
    value = 1;
  else if (IsPrivate(o, u"Medium"))
    value = 2;
  else if (IsPrivate(o, u"Fine"))
    value = 3;
  SetBits(&m->Graphics.wFlags, 11, 3, value);
  return S_OK;
}

HRESULT IZvPT2DM::ReadScreenMode(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return 1;
  // Both header flags are required; otherwise the answer is 1 and wScreenMode is not touched.
  if (!ptjobs::HeaderOf(this).Has(mh::kColorDevice) || !ptjobs::HeaderOf(this).Has(mh::kScreenMode)) return 1;
  OptionName o;
  const HRESULT hr = FirstOption(pXml, pElement, &o);
  if (hr != S_OK) return hr;
  unsigned value = 0;
  if (IsPrivate(o, u"Gradation"))
    value = 1;
  else if (IsPrivate(o, u"Resolution"))
    value = 2;
  else if (IsPrivate(o, u"HighDefinition"))
    value = 3;
  SetBits(&m->wScreenMode, 0, 4, value);
  return S_OK;
}

HRESULT IZvPT2DM::ReadLeanPrint(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return 1;
  OptionName o;
  HRESULT hr = FirstOption(pXml, pElement, &o);
  if (hr != S_OK) return hr;
  unsigned level = 0;
  if (o.ns == OptionNs::Keywords)
    level = o.local == u"On" ? 1 : 0;
  else
    level = o.local == u"LeanPrint75" ? 2 : o.local == u"LeanPrint50" ? 3 : 0;
  // Stored before the model header is looked up, so the requested level remains in dwFlags when
  // the lookup below ends with 1.
  SetBits(&m->dwFlags, 20, 4, level);
  const ModelDataRecord* pHeader = PrinterData() ? PrinterData()->GetMDRecord(1, 0) : nullptr;
  if (!pHeader) return 1;
  // Fits the request to the model. With several levels a plain On (1) becomes 2; with a single
  // level every request other than off becomes 1, so LeanPrint50 goes from 3 to 1.
  if (::ModelHeader(pHeader).Has(model_header::kSeveralLeanPrintLevels)) {
    if (level == 1) {
      level = 2;
      m->LeanPrint.bLevel = 2;
    }
  } else if (level != 0) {
    level = 1;
    m->LeanPrint.bLevel = 1;
  }
  SetBits(&m->dwFlags, 20, 4, level);
  // The ticket's level parameter is consulted only when LeanPrint is on and the header lists
  // levels.
  if (::ModelHeader(pHeader).LeanPrintLevels() == 0 || level == 0) return S_OK;
  zv::com::ComPtr<IXMLDOMElement> parameter;
  hr = pXml->FindParameterInit(nullptr, pt::kPriv, u"JobLeanPrintLevel", &parameter);
  // A missing parameter answers 1, but the level adjusted above is already stored and stays in
  // force.
  if (hr != S_OK || !parameter) return FAILED(hr) ? hr : 1;
  int32_t given = 0;
  bool readable = false;
  hr = ReadTruncatedValue(pXml, parameter.Get(), 32, &given, &readable);
  if (hr == S_OK && readable) {
    // Cut to four bits so that the flag field and bLevel receive the same number: 18 (0x12) gives
    // 2.
    const unsigned low = static_cast<uint32_t>(given) & 0xFu;
    SetBits(&m->dwFlags, 20, 4, low);
    m->LeanPrint.bLevel = static_cast<BYTE>(low);
  }
  return hr;
}

namespace {
HRESULT ReadMonochromeValue(IZvPT2DM* p, ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode,
                            bool bContrast) {
  PDMAIN* m = MainOf(*p);
  if (!pXml || !pElement || !pDevMode || !m) return 1;
  // The counterpart of the test in ReadColorCorrection: these values are taken only while the
  // colour mode is monochrome.
  if (!IsMonochrome(m)) return S_OK;
  WCHAR szText[8] = {};
  const HRESULT hr = p->ReadValueText(pXml, pElement, szText, 8);
  if (hr != S_OK) return hr;
  int64_t value = 0;
  // Text that is no integer, or a value beyond -100 to 100, keeps the old setting and still
  // answers S_OK.
  if (!IZvPT2DM::ParseInteger(szText, &value) || value < -100 || value > 100) return S_OK;
  (bContrast ? m->sMonoContrast : m->sMonoBrightness) = static_cast<SHORT>(value);
  return S_OK;
}
}  // namespace

HRESULT IZvPT2DM::ReadMonochromeBrightness(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadMonochromeValue(this, pXml, pElement, pDevMode, false);
}
HRESULT IZvPT2DM::ReadMonochromeContrast(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadMonochromeValue(this, pXml, pElement, pDevMode, true);
}
