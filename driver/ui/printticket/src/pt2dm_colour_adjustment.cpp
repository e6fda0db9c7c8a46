// PrintTicket readers of the colour-adjustment parameters: the custom
// monitor-simulation profile (colour temperature, the chromaticities of the
// three primaries, gamma) and the colour adjustment (the set in use, the RGB
// levels and the HSL values). Each reads one number of at most 7
// characters, applies only in the colour state that the snapshot and the
// colour Features before it left in pdMain, and stores a number in range;
// numbers out of range are ignored, never clamped.
#include <cstddef>
#include <cstdint>

#include "framework/pdmain.h"
#include "pt2dm.h"
#include "pt2dm_reader_support.h"
#include "pt_xml_handler.h"

using namespace pt2dm;

namespace {

// The value texts of these parameters: 7 characters and the terminator.
constexpr size_t kValueChars = 8;

constexpr WORD kMonitorProfileCustom = 6;
constexpr WORD kColourModeMonochrome = 2;
constexpr DWORD kAdjustRgb = 1, kAdjustHsl = 3;

// The custom monitor profile is simulated in colour.
bool CustomMonitorSimulation(const PDMAIN* m) {
  return Has(m->Color.dwMonitorSimulation, 0) && BitsOf(m->Color.wMonitorProfile, 0, 4) == kMonitorProfileCustom &&
         BitsOf(m->Color.wColorMode, 0, 3) != kColourModeMonochrome;
}

// A colour-adjustment set is in use with the given model.
bool AdjustmentWith(const PDMAIN* m, DWORD model) {
  return m->ColorAdj.nCustomId != 0 && BitsOf(m->ColorAdj.dwMode, 0, 2) == model;
}

// The value as a decimal integer (0 with *pbNumber false when it leaves the
// 64-bit range).
HRESULT ReadInteger(IZvPT2DM& conv, ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, int64_t* pValue, bool* pbNumber) {
  WCHAR text[kValueChars];
  const HRESULT hr = conv.ReadValueText(pXml, pElement, text, kValueChars);
  *pbNumber = false;
  if (hr != S_OK) return hr;
  *pbNumber = IZvPT2DM::ParseInteger(text, pValue);
  return S_OK;
}

// The value as a real number (*pbNumber false when the text holds none that
// is finite).
HRESULT ReadReal(IZvPT2DM& conv, ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, double* pValue, bool* pbNumber) {
  WCHAR text[kValueChars];
  const HRESULT hr = conv.ReadValueText(pXml, pElement, text, kValueChars);
  *pbNumber = false;
  if (hr != S_OK) return hr;
  *pbNumber = IZvPT2DM::ParseReal(text, pValue);
  return S_OK;
}

bool InRange(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }
// A level or shift from -10 to 10, tested before it is narrowed.
bool IsLevel(double v) { return v >= -10.0 && v <= 10.0; }

// The monitor-simulation parameters share their gate and their reading:
// *ppMain is null when the parameter does not apply (the answer is then 0,
// or 1 without an element, a DEVMODE or pdMain).
HRESULT ReadMonitorInteger(IZvPT2DM& conv, ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode,
                           PDMAIN** ppMain, int64_t* pValue, bool* pbNumber) {
  *pbNumber = false;
  *ppMain = nullptr;
  PDMAIN* m = MainOf(conv);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  if (!CustomMonitorSimulation(m)) return S_OK;
  const HRESULT hr = ReadInteger(conv, pXml, pElement, pValue, pbNumber);
  if (hr == S_OK) *ppMain = m;
  return hr;
}

// Chromaticity 0 red x, 1 red y, 2 green x ... 5 blue y, in thousandths.
HRESULT ReadChromaticity(IZvPT2DM& conv, ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode,
                         size_t index) {
  PDMAIN* m = nullptr;
  int64_t v = 0;
  bool number = false;
  const HRESULT hr = ReadMonitorInteger(conv, pXml, pElement, pDevMode, &m, &v, &number);
  if (!m || !number || !InRange(v, 0, 1000)) return hr;
  LONG* fields[6] = {&m->MonitorSim.dwRedX,   &m->MonitorSim.dwRedY,  &m->MonitorSim.dwGreenX,
                     &m->MonitorSim.dwGreenY, &m->MonitorSim.dwBlueX, &m->MonitorSim.dwBlueY};
  *fields[index] = static_cast<LONG>(v);
  return S_OK;
}

}  // namespace

HRESULT IZvPT2DM::ReadColorTemperature(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = nullptr;
  int64_t v = 0;
  bool number = false;
  const HRESULT hr = ReadMonitorInteger(*this, pXml, pElement, pDevMode, &m, &v, &number);
  if (!m) return hr;
  // Every other number, and a text without one, is 6500 K.
  DWORD index = 3;
  if (number) {
    switch (v) {
      case 5000: index = 0; break;
      case 5500: index = 1; break;
      case 6000: index = 2; break;
      case 6500: index = 3; break;
      case 7500: index = 4; break;
      case 9300: index = 5; break;
      default: break;
    }
  }
  m->MonitorSim.wTemperature = WithBits(m->MonitorSim.wTemperature, 4, 4, index);
  return S_OK;
}

HRESULT IZvPT2DM::ReadChromaticityRedX(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadChromaticity(*this, pXml, pElement, pDevMode, 0);
}
HRESULT IZvPT2DM::ReadChromaticityRedY(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadChromaticity(*this, pXml, pElement, pDevMode, 1);
}
HRESULT IZvPT2DM::ReadChromaticityGreenX(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadChromaticity(*this, pXml, pElement, pDevMode, 2);
}
HRESULT IZvPT2DM::ReadChromaticityGreenY(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadChromaticity(*this, pXml, pElement, pDevMode, 3);
}
HRESULT IZvPT2DM::ReadChromaticityBlueX(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadChromaticity(*this, pXml, pElement, pDevMode, 4);
}
HRESULT IZvPT2DM::ReadChromaticityBlueY(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadChromaticity(*this, pXml, pElement, pDevMode, 5);
}

HRESULT IZvPT2DM::ReadGammaAdjustment(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = nullptr;
  int64_t v = 0;
  bool number = false;
  const HRESULT hr = ReadMonitorInteger(*this, pXml, pElement, pDevMode, &m, &v, &number);
  if (!m || !number) return hr;
  // Thousandths in the ticket, tenths in pdMain; the remainder is dropped.
  const int64_t tenths = v / 100;
  if (InRange(tenths, 10, 30)) m->MonitorSim.dwGamma = static_cast<LONG>(tenths);
  return S_OK;
}

HRESULT IZvPT2DM::ReadColorAdjustmentID(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  int64_t v = 0;
  bool number = false;
  const HRESULT hr = ReadInteger(*this, pXml, pElement, &v, &number);
  if (hr == S_OK && number && InRange(v, 0, 3)) m->ColorAdj.nCustomId = static_cast<LONG>(v);
  return hr;
}

HRESULT IZvPT2DM::ReadRGBLevel(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode, int index) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  if (index < 0 || index > 2) return S_FALSE;
  if (!AdjustmentWith(m, kAdjustRgb)) return S_OK;
  double v = 0;
  bool number = false;
  const HRESULT hr = ReadReal(*this, pXml, pElement, &v, &number);
  if (hr != S_OK || !number || !IsLevel(v)) return hr;
  FLOAT* fields[3] = {&m->ColorAdj.fRed, &m->ColorAdj.fGreen, &m->ColorAdj.fBlue};
  *fields[index] = static_cast<FLOAT>(v);
  return S_OK;
}

HRESULT IZvPT2DM::ReadHSLValue(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode, int index) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  if (index < 0 || index > 9) return S_FALSE;
  if (!AdjustmentWith(m, kAdjustHsl)) return S_OK;

  if (index == 0) {
    // The master hue, whole degrees ("45.7" reads as 45).
    int64_t v = 0;
    bool number = false;
    const HRESULT hr = ReadInteger(*this, pXml, pElement, &v, &number);
    if (hr == S_OK && number && InRange(v, -180, 180)) m->ColorAdj.nHue = static_cast<LONG>(v);
    return hr;
  }

  double v = 0;
  bool number = false;
  const HRESULT hr = ReadReal(*this, pXml, pElement, &v, &number);
  if (hr != S_OK || !number || !IsLevel(v)) return hr;
  // The indexes of the ticket's names: the hues of red, green, blue, cyan,
  // magenta and yellow, then saturation, lightness and contrast.
  FLOAT* fields[10] = {nullptr,
                       &m->ColorAdj.fHueRed,
                       &m->ColorAdj.fHueGreen,
                       &m->ColorAdj.fHueBlue,
                       &m->ColorAdj.fHueCyan,
                       &m->ColorAdj.fHueMagenta,
                       &m->ColorAdj.fHueYellow,
                       &m->ColorAdj.fSaturation,
                       &m->ColorAdj.fLightness,
                       &m->ColorAdj.fContrast};
  FLOAT value = static_cast<FLOAT>(v);
  // The models without the flag store hue shifts the other way round.
  if (index <= 6 && !HeaderHas(ModelHeader(), mh::kHuesKeepSign)) value = -value;
  *fields[index] = value;
  return S_OK;
}
