// PrintTicket readers of the page-image effects and the scaling: mirror and
// negative image, the poster (with its print format, overlapping edges and
// marks in the poster module's block), the zoom factor and scale to fit.
// The separate offsets and the separate horizontal and vertical scales of
// the Print Schema are accepted and ignored: the driver scales uniformly.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/pdmain.h"
#include "framework/pjl_text.h"
#include "framework/printer_data_api.h"
#include "framework/private_block.h"
#include "pt2dm.h"
#include "pt2dm_reader_support.h"
#include "pt_xml_handler.h"

using namespace pt2dm;
using zv::com::ComPtr;

namespace {

constexpr unsigned kFlagNoScaleToFit = 17;  // pdMain +16
constexpr unsigned kFlagPoster = 28;
constexpr unsigned kGraphicsNegative = 1;  // pdMain +648
constexpr unsigned kGraphicsMirror = 2;

// The poster block when the DEVMODE holds one of the current layout.
PosterBlock* PosterOf(DEVMODEW* pDevMode) {
  PrivateBlockHeader* p = pDevMode ? CPTPCSupport::FindPrivateData(pDevMode, kBlockIdPoster, 0) : nullptr;
  if (!p || p->dwSize < sizeof(PosterBlock)) return nullptr;
  return reinterpret_cast<PosterBlock*>(p);
}

// The languages that print no mirrored or negative page (PCL XL, PCL5c,
// PCL5e and the one handled like them). Without a setup record the language
// is unknown and the effect stays off.
bool PrintsImageEffects(CApiPrinterData* pd) {
  const PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  if (!pSetup) return false;
  switch (pSetup->bPdlId) {
    case 0:
    case 1:
    case 2:
    case 13:
      return false;
    default:
      return true;
  }
}

// The shared steps of the two effects: the bit is cleared first, then set by
// the first option when the language prints the effect.
HRESULT ReadImageEffect(IZvPT2DM& conv, ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode,
                        unsigned bit, std::u16string_view first, std::u16string_view second) {
  PDMAIN* m = MainOf(conv);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  m->Graphics.wFlags = WithBit(m->Graphics.wFlags, bit, false);
  if (!PrintsImageEffects(conv.PrinterData())) return S_OK;
  FirstOption opt;
  const HRESULT hr = ReadFirstOption(pXml, pElement, &opt);
  if (hr != S_OK) return hr;
  if (!opt.option) return S_FALSE;
  if (opt.where == Where::Keywords && (opt.name == first || (!second.empty() && opt.name == second)))
    m->Graphics.wFlags = WithBit(m->Graphics.wFlags, bit, true);
  return S_OK;
}

// The first option of a nested poster Feature: 0 with its name, else the
// status (1 without an option).
HRESULT NestedOption(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, FirstOption* pOpt) {
  const HRESULT hr = ReadFirstOption(pXml, pFeature, pOpt);
  if (hr != S_OK) return hr;
  return pOpt->option ? S_OK : S_FALSE;
}

// "On" of the keywords namespace; *pbOther true for an option of another
// namespace (which changes nothing).
HRESULT ReadPosterOnOff(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, bool* pbOn, bool* pbOther) {
  FirstOption opt;
  const HRESULT hr = NestedOption(pXml, pFeature, &opt);
  if (hr != S_OK) return hr;
  *pbOther = opt.where != Where::Keywords;
  *pbOn = opt.name == u"On";
  return S_OK;
}

}  // namespace

HRESULT IZvPT2DM::ReadMirrorImage(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadImageEffect(*this, pXml, pElement, pDevMode, kGraphicsMirror, u"MirrorImageWidth", u"MirrorImageHeight");
}

HRESULT IZvPT2DM::ReadNegativeImage(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadImageEffect(*this, pXml, pElement, pDevMode, kGraphicsNegative, u"Negative", u"");
}

HRESULT IZvPT2DM::ReadPoster(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  m->dwFlags = WithBit(m->dwFlags, kFlagPoster, false);
  PosterBlock* p = PosterOf(pDevMode);
  if (!p) return S_OK;

  // The sheets per page of the first option.
  HRESULT hr = S_OK;
  ComPtr<IXMLDOMElement> option;
  hr = pXml->GetOption(pElement, &option, 0);
  if (hr == S_OK && !option) hr = S_FALSE;
  if (hr == S_OK) {
    WCHAR text[32];
    hr = ReadScoredText(*this, pXml, option.Get(), u"SheetsPerPage", text, 32);
    double value = 0;
    WORD n = 0;
    // A count that is no number of sheets (negative, or past 16 bits) is not
    // read: poster printing stays off.
    if (hr == S_OK && ParseReal(text, &value) && TruncateTo(value, &n)) {
      p->dwTileCount = n;
      const bool portrait = pDevMode->dmOrientation == DMORIENT_PORTRAIT;
      if (n == 2) {
        p->dwTiling = portrait ? 0x00020001u : 0x00010002u;
      } else if (n == 8) {
        p->dwTiling = portrait ? 0x00040002u : 0x00020004u;
      } else {
        // A square of r x r sheets.
        WORD r = static_cast<WORD>(std::sqrt(static_cast<double>(n)));
        while (r > 0 && static_cast<DWORD>(r) * r > n) --r;
        while (static_cast<DWORD>(r + 1) * (r + 1) <= n) ++r;
        p->dwTiling = (static_cast<DWORD>(r) << 16) + r;
        n = r;
      }
      if (n > 1) m->dwFlags = WithBit(m->dwFlags, kFlagPoster, true);
    }
  }

  if (!Has(m->dwFlags, kFlagPoster)) {
    p->bOverlap = 0;
    p->bCropMarks = 0;
    p->bAssemblyMarks = 0;
    p->wPrintFormat = 0;
    p->dwOverlap = 0;
    return hr;
  }

  using Nested = HRESULT (IZvPT2DM::*)(ZvPTXMLHandler*, IXMLDOMElement*, PosterBlock*);
  struct Child {
    const char16_t* pszName;
    Nested pfn;
  };
  static constexpr Child kChildren[] = {
      {u"PrintFormat", &IZvPT2DM::ReadPosterPrintFormat},
      {u"OverlapEdges", &IZvPT2DM::ReadPosterOverlapEdges},
      {u"CropMarks", &IZvPT2DM::ReadPosterCropMarks},
      {u"AssemblyMarks", &IZvPT2DM::ReadPosterAssemblyMarks},
  };
  for (const Child& c : kChildren) {
    ComPtr<IXMLDOMElement> nested;
    if (FindNestedFeature(pXml, pElement, pt::Ns::Private, c.pszName, &nested) == S_OK && nested)
      hr = (this->*c.pfn)(pXml, nested.Get(), p);
  }
  return hr;
}

HRESULT IZvPT2DM::ReadPosterPrintFormat(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, PosterBlock* pPoster) {
  if (!pXml || !pFeature || !pPoster) return S_FALSE;
  FirstOption opt;
  const HRESULT hr = NestedOption(pXml, pFeature, &opt);
  if (hr != S_OK) return hr;
  if (opt.where != Where::Private) return S_OK;
  WORD mode = 0;
  if (opt.name == u"ProofSheet") mode = 1;
  if (opt.name == u"PosterAndProof") mode = 2;
  pPoster->wPrintFormat = mode;
  return S_OK;
}

HRESULT IZvPT2DM::ReadPosterOverlapEdges(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, PosterBlock* pPoster) {
  if (!pXml || !pFeature || !pPoster) return S_FALSE;
  bool on = false, other = false;
  const HRESULT hr = ReadPosterOnOff(pXml, pFeature, &on, &other);
  if (hr != S_OK || other) return hr;
  if (on) {
    pPoster->bOverlap = 1;
  } else {
    pPoster->bOverlap = 0;
    pPoster->dwOverlap = 0;
  }
  return S_OK;
}

HRESULT IZvPT2DM::ReadPosterCropMarks(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, PosterBlock* pPoster) {
  if (!pXml || !pFeature || !pPoster) return S_FALSE;
  bool on = false, other = false;
  const HRESULT hr = ReadPosterOnOff(pXml, pFeature, &on, &other);
  if (hr == S_OK && !other) pPoster->bCropMarks = on ? 1 : 0;
  return hr;
}

HRESULT IZvPT2DM::ReadPosterAssemblyMarks(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, PosterBlock* pPoster) {
  if (!pXml || !pFeature || !pPoster) return S_FALSE;
  bool on = false, other = false;
  const HRESULT hr = ReadPosterOnOff(pXml, pFeature, &on, &other);
  if (hr == S_OK && !other) pPoster->bAssemblyMarks = on ? 1 : 0;
  return hr;
}

HRESULT IZvPT2DM::ReadPosterOverlapSize(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode) return S_FALSE;
  PosterBlock* p = PosterOf(pDevMode);
  if (!p) return S_FALSE;
  if (p->bOverlap == 0) return S_OK;
  DWORD width = 0;
  bool readable = false;
  const HRESULT hr = ReadTruncatedValue(pXml, pElement, 32, &width, &readable);
  if (hr == S_OK && readable) p->dwOverlap = width;
  return hr;
}

HRESULT IZvPT2DM::ReadScalingScale(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode) return S_FALSE;
  int64_t scale = 0;
  bool readable = false;
  const HRESULT hr = ReadTruncatedValue(pXml, pElement, 32, &scale, &readable);
  if (hr == S_OK && readable && scale >= 1 && scale <= 500) pDevMode->dmScale = static_cast<SHORT>(scale);
  return hr;
}

HRESULT IZvPT2DM::ReadScalingValue(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  WCHAR text[8];
  const HRESULT hr = ReadValueText(pXml, pElement, text, 8);
  if (hr != S_OK) return hr;
  int64_t percent = 0;
  if (ParseInteger(text, &percent) && percent >= 20 && percent <= 500)
    m->Scale.wScalePercent = static_cast<WORD>(percent);
  return S_OK;
}

HRESULT IZvPT2DM::ReadScaleToFit(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  WCHAR text[8];
  const HRESULT hr = ReadValueText(pXml, pElement, text, 8);
  if (hr != S_OK) return hr;
  // The bit says "off": only the exact word "True" turns fitting on.
  m->dwFlags = WithBit(m->dwFlags, kFlagNoScaleToFit, std::u16string_view(text) != u"True");
  return S_OK;
}

HRESULT IZvPT2DM::SkipScalingParameter(ZvPTXMLHandler*, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return pElement && pDevMode && MainOf(*this) ? S_OK : S_FALSE;
}
