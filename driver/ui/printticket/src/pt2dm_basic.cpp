// PrintTicket to DEVMODE: the readers of the basic page and job features
// (collation, duplex, rendering intent, colour management, orientation,
// scaling, TrueType fonts, pages per sheet, page order).

#define ZV_DEBUG_PREFIX "Jt User  : "
#include <cstring>

#include "framework/modeldata/record.h"
#include "framework/model_header.h"
#include "framework/printer_data_api.h"
#include "pt2dm.h"
#include "pt2dm_fields.h"
#include "pt_xml_handler.h"

using zv::com::Bstr;
using zv::com::ComPtr;
using namespace pt;
using namespace pt2dm;

namespace {

bool Is(BSTR local, const char16_t* name) {
  return local && std::u16string_view(local, SysStringLen(local)) == std::u16string_view(name);
}

constexpr int kKeywords = static_cast<int>(Ns::Keywords);

// A keyword option name to a value; the row with a null name is the value
// of every other name.
struct OptionValue {
  const char16_t* name;
  int value;
};

template <size_t N>
int ValueOf(BSTR local, const OptionValue (&rows)[N]) {
  for (const OptionValue& r : rows)
    if (r.name && Is(local, r.name)) return r.value;
  return rows[N - 1].value;
}

constexpr OptionValue kRenderingIntents[] = {
    {u"RelativeColorimetric", 3}, {u"Photographs", 2}, {u"BusinessGraphics", 1}, {u"AbsoluteColorimetric", 4},
    {nullptr, 3},
};
constexpr OptionValue kColorManagement[] = {
    {u"None", 1}, {u"System", 2}, {u"Driver", 3}, {u"Device", 4}, {nullptr, 1},
};

}  // namespace

// The first option of the Feature in the keywords namespace: 0 with
// *pbKeyword true and the local name, or the status of the missing step.
#define ZV_FIRST_KEYWORD_OPTION(pXml, pElement, option, local, keyword)        \
  ComPtr<IXMLDOMElement> option;                                              \
  Bstr local;                                                                 \
  bool keyword = false;                                                       \
  do {                                                                        \
    int role_ = -1;                                                           \
    const HRESULT hrOpt_ = ReadFirstOptionName(pXml, pElement, &option, &role_, local.Out()); \
    if (hrOpt_ != S_OK) return hrOpt_;                                        \
    keyword = option && role_ == kKeywords;                                   \
  } while (0)

HRESULT IZvPT2DM::ReadCollate(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode) return S_FALSE;
  ZV_FIRST_KEYWORD_OPTION(pXml, pElement, option, local, keyword);
  if (!keyword) return S_OK;
  pDevMode->dmCollate = Is(local, u"Uncollated") ? 0 : 1;
  PrivateBlockHeader* pMain = CPTPCSupport::FindPrivateData(pDevMode, kBlockIdMain, 0);
  MainSetBits<DWORD>(pMain, kMainFlags, 1u << 7, (pDevMode->dmCollate & 1) != 0);
  return S_OK;
}

HRESULT IZvPT2DM::ReadRenderingIntent(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode) return S_FALSE;
  ZV_FIRST_KEYWORD_OPTION(pXml, pElement, option, local, keyword);
  if (keyword) pDevMode->dmICMIntent = static_cast<DWORD>(ValueOf(local, kRenderingIntents));
  return S_OK;
}

HRESULT IZvPT2DM::ReadColorManagement(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode) return S_FALSE;
  ZV_FIRST_KEYWORD_OPTION(pXml, pElement, option, local, keyword);
  if (keyword) pDevMode->dmICMMethod = static_cast<DWORD>(ValueOf(local, kColorManagement));
  return S_OK;
}

HRESULT IZvPT2DM::ReadOrientation(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode || !m_pMain) return S_FALSE;
  ZV_FIRST_KEYWORD_OPTION(pXml, pElement, option, local, keyword);
  if (!keyword) return S_OK;
  const bool bLandscape = Is(local, u"Landscape") || Is(local, u"ReverseLandscape");
  const bool bRotated = Is(local, u"ReverseLandscape") || Is(local, u"ReversePortrait");
  pDevMode->dmOrientation = bLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  MainSetBits<DWORD>(m_pMain, kMainFlags, 1u << 2, bRotated);
  return S_OK;
}

HRESULT IZvPT2DM::ReadScaling(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode || !m_pMain) return S_FALSE;
  ZV_FIRST_KEYWORD_OPTION(pXml, pElement, option, local, keyword);
  if (!keyword) return S_OK;
  if (Is(local, u"None")) {
    pDevMode->dmScale = 100;
  } else if (Is(local, u"FitApplicationMediaSizeToPageMediaSize")) {
    pDevMode->dmScale = 100;
    MainSetBits<DWORD>(m_pMain, kMainPrintSize, 1u << 31, false);
    MainSet<WORD>(m_pMain, kMainScalePercent, 100);
  }
  return S_OK;
}

HRESULT IZvPT2DM::ReadTrueTypeFontMode(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode) return S_FALSE;
  ZV_FIRST_KEYWORD_OPTION(pXml, pElement, option, local, keyword);
  if (!keyword) return S_OK;
  if (Is(local, u"DownloadAsOutlineFont")) {
    pDevMode->dmTTOption = 2;
  } else if (Is(local, u"DownloadAsNativeTrueTypeFont")) {
    pDevMode->dmTTOption = 257;
  } else if (Is(local, u"DownloadAsRasterFont")) {
    pDevMode->dmTTOption = 1;
    ComPtr<IXMLDOMElement> substitution;
    if (pXml->FindFeature(nullptr, kPsk, u"PageDeviceFontSubstitution", &substitution) == S_OK) {
      DWORD on = 0;
      if (ReadOnOffOption(pXml, substitution.Get(), &on) == S_OK && on) pDevMode->dmTTOption = 3;
    }
  } else {
    const BYTE lang = static_cast<BYTE>(CPTPCSupport::GetUILangID(0) & 0xFF);
    pDevMode->dmTTOption = (lang == 0x11 || lang == 0x12 || lang == 0xC0 || lang == 0xC1) ? 1 : 2;
  }
  return S_OK;
}

HRESULT IZvPT2DM::ReadPageOrder(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode || !m_pMain) return S_FALSE;
  MainSetBits<DWORD>(m_pMain, kMainFlags, 1u << 3, false);
  // A model that cannot print in reverse order keeps the bit clear.
  if (::ModelHeader(m_pModelHeader).Has(model_header::kReverseOrderWithheld)) return S_OK;
  ZV_FIRST_KEYWORD_OPTION(pXml, pElement, option, local, keyword);
  if (keyword && Is(local, u"Reverse")) MainSetBits<DWORD>(m_pMain, kMainFlags, 1u << 3, true);
  return S_OK;
}

HRESULT IZvPT2DM::ReadDuplex(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode || !m_pMain) return S_FALSE;
  ZV_FIRST_KEYWORD_OPTION(pXml, pElement, option, local, keyword);
  if (!keyword) return S_OK;
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  const WORD wFlags = MainGet<WORD>(m_pMain, kMainDuplexFlags);
  const bool bOn = (wFlags & 1) != 0;
  const bool bLocked = pSetup && (pSetup->sAdminFlags.dwFlags & (1u << 14));
  const bool bTwoSided = Is(local, u"TwoSidedLongEdge") || Is(local, u"TwoSidedShortEdge");
  // The administrator's duplex lock keeps the current state.
  if (bLocked && bTwoSided != bOn) return S_OK;

  const WORD wBit = ::ModelHeader(m_pModelHeader).Has(model_header::kManualDuplexModel) ? 0x2 : 0x1;
  if (bTwoSided) {
    pDevMode->dmDuplex = Is(local, u"TwoSidedLongEdge") ? DMDUP_VERTICAL : DMDUP_HORIZONTAL;
    MainSetBits<WORD>(m_pMain, kMainDuplexFlags, 0x8, true);
    MainSetBits<WORD>(m_pMain, kMainDuplexFlags, wBit, true);
  } else {
    pDevMode->dmDuplex = DMDUP_SIMPLEX;
    MainSetBits<WORD>(m_pMain, kMainDuplexFlags, wBit, false);
  }
  if (MainGet<WORD>(m_pMain, kMainDuplexFlags) & 0x3) {
    const WORD wMode = MainGet<WORD>(m_pMain, kMainDuplexMode);
    MainSet<WORD>(m_pMain, kMainDuplexMode,
                  static_cast<WORD>((wMode & 0xC000) | (static_cast<WORD>(pDevMode->dmDuplex) & 0x3FFF)));
  }

  WCHAR text[32];
  ComPtr<IXMLDOMElement> mode;
  HRESULT hr = S_OK;
  if (pXml->FindScoredProperty(option.Get(), kPsk, u"DuplexMode", &mode) == S_OK &&
      (hr = ReadValueText(pXml, mode.Get(), text, 32)) == S_OK)
    MainSetBits<WORD>(m_pMain, kMainDuplexFlags, 0x2, std::u16string_view(text) == u"Manual");
  ComPtr<IXMLDOMElement> instruction;
  if (pXml->FindScoredProperty(option.Get(), kPriv, u"ManualDuplexInstruction", &instruction) == S_OK &&
      (hr = ReadValueText(pXml, instruction.Get(), text, 32)) == S_OK)
    MainSetBits<WORD>(m_pMain, kMainDuplexFlags, 0x4, std::u16string_view(text) == u"Print");
  return hr;
}

HRESULT IZvPT2DM::ReadNUp(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode || !m_pMain) return S_FALSE;
  // Pages per sheet that the snapshot or an earlier reader set stay.
  if (MainGet<WORD>(m_pMain, kMainPagesPerSheet) > 1) return S_OK;
  MainSet<WORD>(m_pMain, kMainPagesPerSheet, 1);
  MainSetBits<DWORD>(m_pMain, kMainNupFlags, 0xF, false);
  MainSet<WORD>(m_pMain, kMainNupOrder, 12);
  MainSet<WORD>(m_pMain, kMainNupSpacing, 30);

  ComPtr<IXMLDOMElement> option;
  HRESULT hr = pXml->GetOption(pElement, &option, 0);
  if (hr == S_OK && option) {
    ComPtr<IXMLDOMElement> pages;
    hr = pXml->FindScoredProperty(option.Get(), kPsk, u"PagesPerSheet", &pages);
    if (hr == S_OK) {
      WORD wPages = 1;
      bool readable = false;
      hr = ReadTruncatedValue(pXml, pages.Get(), 32, &wPages, &readable);
      if (hr == S_OK && readable) MainSet<WORD>(m_pMain, kMainPagesPerSheet, wPages);
    }
  }

  auto setTurned = [&](WORD wPages) {
    MainSetBits<DWORD>(m_pMain, kMainNupFlags, 0x8, wPages == 2 || wPages == 6 || wPages == 8 || wPages == 12);
  };
  const WORD wPages = MainGet<WORD>(m_pMain, kMainPagesPerSheet);
  if (wPages < 2) {
    PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
    if (pSetup && pSetup->bVqpm && (MainGet<DWORD>(m_pMain, kMainPolicyFlags) & 0x8)) {
      // The print policy forces the pages per sheet.
      const WORD wForced = MainGet<BYTE>(m_pMain, kMainPolicyNup);
      MainSet<WORD>(m_pMain, kMainPagesPerSheet, wForced);
      if (wForced != 1)
        pSetup->wTpdlOptions = static_cast<WORD>(pSetup->wTpdlOptions | kTpdlMultiplePagesPerSheet);
      else
        pSetup->wTpdlOptions = static_cast<WORD>(pSetup->wTpdlOptions & ~kTpdlMultiplePagesPerSheet);
      setTurned(wForced);
    }
    return hr;
  }
  setTurned(wPages);
  ComPtr<IXMLDOMElement> direction, border;
  if (pXml->FindFeature(pElement, kPsk, u"PresentationDirection", &direction) == S_OK)
    hr = ReadPresentationDirection(pXml, direction.Get(), pDevMode);
  if (pXml->FindFeature(pElement, kPriv, u"BorderStyle", &border) == S_OK)
    hr = ReadBorderStyle(pXml, border.Get(), pDevMode);
  return hr;
}
