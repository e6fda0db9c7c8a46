// PrintTicket readers of the output colour and the resolution. Both ask the
// model and the setup first: a monochrome model, or an administrator who
// forces monochrome or fixes the imaging settings, overrides the ticket.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "framework/dm_constraint.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "pt2dm.h"
#include "pt2dm_reader_support.h"
#include "pt_xml_handler.h"

using namespace pt2dm;
using zv::com::ComPtr;

namespace {

constexpr WORD kModeMask = 0x7;
constexpr WORD kModeQuickCmy = 1, kModeMonochrome = 2, kModeCustom = 3, kModeGreyToner = 4, kModeKept = 5;
constexpr WORD kFlagMonochrome = 0x40, kFlagCustomKept = 0x4000, kFlagsFourBit = 0x1010;

void SetColourMode(PDMAIN* m, WORD mode) {
  m->Color.wColorMode = static_cast<WORD>((m->Color.wColorMode & ~kModeMask) | (mode & kModeMask));
}

// The PDL class as the per-PDL model-data sections know it.
WORD PdlOfSections(const PRINTER_SETUP* pSetup) {
  const WORD pdl = pSetup ? pSetup->bPdlId : 0;
  return pdl == 13 ? 0 : pdl;
}

}  // namespace

HRESULT IZvPT2DM::ReadOutputColor(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  CApiPrinterData* pd = PrinterData();
  const ModelDataRecord* pHeader = pd ? pd->GetModelHeader() : nullptr;
  const PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  if (!m || !pHeader || !pSetup || !pDevMode) return S_OK;

  const bool forced = !HeaderHas(pHeader, mh::kColorDevice) ||
                      (HeaderHas(pHeader, mh::kColourLockOption) && Has(pSetup->dwOptionFlags, 10)) ||
                      (Has(pSetup->sAdminFlags.dwFlags, 7) && m->bColorLockReleased == 0);
  if (forced) {
    SetColourMode(m, kModeMonochrome);
    m->Color.wFlags = static_cast<WORD>(m->Color.wFlags | kFlagMonochrome);
    ResetColorForMonochrome();
    return S_OK;
  }
  if (!pXml || !pElement) return S_FALSE;

  FirstOption opt;
  HRESULT hr = ReadFirstOption(pXml, pElement, &opt);
  if (hr != S_OK || !opt.option) return hr;

  if (opt.where == Where::Keywords && opt.name == u"Monochrome") {
    SetColourMode(m, kModeMonochrome);
    m->Color.wFlags = static_cast<WORD>(m->Color.wFlags | kFlagMonochrome);
    ResetColorForMonochrome();
  } else {
    ComPtr<IXMLDOMElement> param;
    if (FindTopParameter(pXml, pt::Ns::Private, u"PageOutputColorMode", &param) == S_OK && param) {
      WCHAR text[32];
      hr = ReadValueText(pXml, param.Get(), text, 32);
      if (hr == S_OK) {
        const std::u16string_view mode(text);
        if (mode == u"QuickCMY") {
          SetColourMode(m, kModeQuickCmy);
        } else if (mode == u"Custom") {
          SetColourMode(m, kModeCustom);
          m->Color.wFlags = static_cast<WORD>(m->Color.wFlags & ~kFlagCustomKept);
        } else if ((m->Color.wColorMode & kModeMask) != kModeKept) {
          const bool greyToner = Has(m->dwFlags, 30) && !Has(m->Graphics.wFlags, 0);
          SetColourMode(m, greyToner ? kModeGreyToner : 0);
        }
        m->Color.wFlags = static_cast<WORD>(m->Color.wFlags & ~kFlagMonochrome);
      }
    }
  }

  // The bit depths the option scores.
  WCHAR text[32];
  if (ReadScoredText(*this, pXml, opt.option.Get(), u"DriverBitsPerPixel", text, 32) == S_OK) {
    double v = 0;
    DWORD bits = 0;
    if (ParseReal(text, &v) && TruncateTo(v, &bits)) pDevMode->dmBitsPerPel = bits;
  }
  if (ReadScoredText(*this, pXml, opt.option.Get(), u"DeviceBitsPerPixel", text, 32) == S_OK) {
    double v = 0;
    int32_t bits = 0;
    if (ParseReal(text, &v) && TruncateTo(v, &bits) && bits == 4)
      m->Color.wFlags = static_cast<WORD>(m->Color.wFlags | kFlagsFourBit);
  }
  return hr;
}

HRESULT IZvPT2DM::ReadResolution(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  FirstOption opt;
  HRESULT hr = ReadFirstOption(pXml, pElement, &opt);
  if (!EnsureConstraint()) return E_OUTOFMEMORY;
  CApiPrinterData* pd = PrinterData();
  const PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  // Imaging settings fixed by the administrator stay as the checker set them.
  if (pSetup && Has(pSetup->sAdminFlags.dwFlags, 18)) return S_OK;
  if (hr != S_OK || !opt.option) return hr;

  // The horizontal resolution: 300 dpi unless the option scores another.
  SHORT x = 300;
  WCHAR text[32];
  if (ReadScoredText(*this, pXml, opt.option.Get(), u"ResolutionX", text, 32) == S_OK) {
    double v = 0;
    SHORT read = 0;
    // A resolution outside the field, or not positive, is not read.
    if (!ParseReal(text, &v) || !TruncateTo(v, &read) || read <= 0) return S_OK;
    x = read;
  }
  pDevMode->dmPrintQuality = x;
  m->dwResolution = static_cast<DWORD>(x);

  const ModelDataRecord* pHeader = ModelHeader();
  if (x == 600) {
    const WORD qualityClass = ::ModelHeader(pHeader).ResolutionGroup();
    const DWORD cls = DeviceClass(pHeader), family = ModelFamily(pHeader);
    const std::u16string_view name = opt.where == Where::Private ? std::u16string_view(opt.name) : u"";
    bool keep = true, fast = false;
    if (name == u"Resolution1200Fast") {
      if (qualityClass != 2 && qualityClass != 5) keep = false, fast = true;
    } else if (name == u"Resolution1200") {
      if (qualityClass == 3 && ((cls == 2 && family == 91) || (cls == 3 && family == 79))) keep = false, fast = true;
    } else if (name == u"Resolution1200Fine" || name == u"Resolution600_4db" || name == u"Resolution600" ||
               name == u"Resolution300") {
      keep = false;
    }
    if (!keep) m->dwResolutionFlags = WithBit(m->dwResolutionFlags, 0, fast);
  } else {
    m->dwResolutionFlags = WithBit(m->dwResolutionFlags, 0, false);
  }

  if (ReadScoredText(*this, pXml, opt.option.Get(), u"ResolutionY", text, 32) == S_OK) {
    double v = 0;
    SHORT y = 0;
    if (ParseReal(text, &v) && TruncateTo(v, &y)) pDevMode->dmYResolution = y;
  }

  const bool fastBit = Has(m->dwResolutionFlags, 0);
  // The model's quality ids of 1200, 600 fast, 600 and 300 dpi.
  const WORD id[4] = {::ModelHeader(pHeader).ResolutionKindRecord(0), ::ModelHeader(pHeader).ResolutionKindRecord(1),
                      ::ModelHeader(pHeader).ResolutionKindRecord(2), ::ModelHeader(pHeader).ResolutionKindRecord(3)};
  if (x == 1200 && !fastBit) {
    m->wQualityIdx = id[0];
    m->dwResolutionIdx = 0;
  } else if (x == 600 && fastBit) {
    m->wQualityIdx = id[1];
    m->dwResolutionIdx = 1;
  } else if (x == 600) {
    m->wQualityIdx = id[2];
    m->dwResolutionIdx = 2;
  } else if (x == 300 && !fastBit) {
    m->wQualityIdx = id[3];
    m->dwResolutionIdx = 3;
    m->dwCustomResolution = static_cast<DWORD>(x);
  }

  // The quality record of the setup's PDL, else the first one.
  const WORD pdl = PdlOfSections(pSetup);
  const ModelDataRecord* pRecord = nullptr;
  for (WORD i = 0; pd; ++i) {
    const ModelDataRecord* p = pd->GetMDRecord(MD_SECTION_PDL_QUALITY, i);
    if (!p) break;
    if (ReadMDField<WORD>(p, 12) == pdl) {
      pRecord = p;
      break;
    }
    if (i == 0xFFFF) break;
  }
  if (!pRecord && pd) pRecord = pd->GetMDRecord(MD_SECTION_PDL_QUALITY, 0);
  const BYTE pdlByte = pSetup ? pSetup->bPdlId : 0;
  const bool customAllowed = !((HeaderHas(pHeader, mh::kQualityRecordResolution) || pdlByte == 11) &&
                               HeaderHas(pHeader, mh::kQualityRecordLift) && ReadMDField<WORD>(pRecord, 14) == 1);

  if (m->dwQualityMode != 3) {
    if (!pRecord) {
      m->dwQualityMode = -1;
    } else {
      const LONG current = m->dwQualityMode;
      // The record's id of the current mode; a mode outside 0 to 3 has none.
      const bool currentMatches =
          current >= 0 && current <= 3 &&
          ReadMDField<WORD>(pRecord, 38 + 2 * static_cast<DWORD>(current)) == m->dwResolutionIdx;
      if (!currentMatches) {
        LONG chosen = -2;
        for (LONG mode = 0; mode <= 2 && chosen == -2; ++mode)
          if (ReadMDField<WORD>(pRecord, 38 + 2 * static_cast<DWORD>(mode)) == m->dwResolutionIdx) chosen = mode;
        if (chosen == -2 && customAllowed) chosen = 3;
        if (chosen != -2) m->dwQualityMode = chosen;
      }
    }
  }

  if (HeaderHas(pHeader, mh::kQualityCodes)) {
    if (m->wQualityIdx == ::ModelHeader(pHeader).QualityLevelRecord(0))
      pDevMode->dmPrintQuality = -4;
    else if (m->wQualityIdx == ::ModelHeader(pHeader).QualityLevelRecord(1))
      pDevMode->dmPrintQuality = -3;
    else if (m->wQualityIdx == ::ModelHeader(pHeader).QualityLevelRecord(2))
      pDevMode->dmPrintQuality = -2;
    else if (m->wQualityIdx == ::ModelHeader(pHeader).QualityLevelRecord(3))
      pDevMode->dmPrintQuality = -1;
  }

  if (m->dwQualityMode == 3) {
    m->bCustomFast1200 = static_cast<BYTE>(m->dwResolutionFlags & 1u);
    m->dwCustomResolution = m->dwResolution;
  }
  return S_OK;
}
