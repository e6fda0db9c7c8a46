// PrintTicket to DEVMODE: the paper size (Feature PageMediaSize), the custom
// size of its option and the width and height parameters.

#define ZV_DEBUG_PREFIX "Jt User  : "
#include <cstring>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "pt2dm.h"
#include "pt2dm_fields.h"
#include "pt2dm_reader_support.h"
#include "pt_xml_handler.h"

using zv::com::Bstr;
using zv::com::ComPtr;
using namespace pt;
using namespace pt2dm;

namespace {

struct PaperName {
  const char16_t* name;
  SHORT code;
};

constexpr SHORT kPaperUser = 256;
constexpr SHORT kPaperFirstSaved = 541;

constexpr PaperName kKeywordPapers[] = {
    {u"NorthAmericaLetter", 1},
    {u"ISOA4", 9},
    {u"NorthAmericaLegal", 5},
    {u"NorthAmericaExecutive", 7},
    {u"JISB5", 13},
    {u"ISOA3", 8},
    {u"JISB4", 12},
    {u"NorthAmericaTabloid", 3},
    {u"ISOA5", 11},
    {u"ISOA6", 257},
    {u"JISB6", 258},
    {u"JapanHagakiPostcard", 43},
    {u"ISOB5Envelope", 259},
    {u"NorthAmericaMonarchEnvelope", 37},
    {u"NorthAmericaNumber10Envelope", 20},
    {u"ISODLEnvelope", 27},
    {u"ISOC5Envelope", 28},
    {u"NorthAmericaNumber9Envelope", 19},
    {u"NorthAmericaPersonalEnvelope", 38},
    {u"ISOC4Envelope", 30},
    {u"NorthAmericaStatement", 6},
    {u"OtherMetricFolio", 14},
    {u"PRC16K", 287},
    {u"JapanDoubleHagakiPostcard", 82},
    {u"JapanYou2Envelope", 31},
    {u"JapanYou4Envelope", 91},
    {u"NorthAmericaLetterRotated", 75},
    {u"ISOA4Rotated", 77},
    {u"JISB5Rotated", 80},
    {u"PRC16KRotated", 106},
    {u"ISOSRA3", 299},
    {u"JapanChoukei3Envelope", 300},
    {u"JapanYoLong3Envelope", 301},
    {u"JapanYoukei2Envelope", 279},
    {u"JapanYoukei4Envelope", 280},
    {u"JapanHagakiEnvelope", 267},
    {u"JapanOufukuHagakiEnvelope", 268},
    {u"NAGAGATA3", 73},
    {u"NAGAGATA4", 74},
    {u"KAKUGATA2", 71},
    {u"YOUNAGA3", 540},
    {u"CustomMediaSize", kPaperUser},
};

constexpr PaperName kPrivatePapers[] = {
    {u"Envelope6", 260},
    {u"Ledger", 4},
    {u"LedgerWide", 284},
    {u"LedgerFull", 285},
    {u"Oficio1a", 288},
    {u"Oficio1b", 289},
    {u"Oficio1c", 290},
    {u"Oficio2", 281},
    {u"Oficio2Custom", 291},
    {u"A3Wide", 283},
    {u"PRC8K", 286},
    {u"StockForm", 266},
    {u"Foolscap", 292},
    {u"A0", 293},
    {u"A1", 294},
    {u"A2", 295},
    {u"B1", 296},
    {u"B2", 297},
    {u"B3", 298},
    {u"ISOSRA3", 299},
    {u"NAGAGATA3", 73},
    {u"KAKUGATA2", 71},
    {u"NAGAGATA4", 74},
    {u"YOUNAGA3", 540},
    {u"JapanYoukei2Envelope", 279},
    {u"JapanYoukei4Envelope", 280},
    {u"JapanHagakiEnvelope", 267},
    {u"JapanOufukuHagakiEnvelope", 268},
    {u"JapanChoukei3Envelope", 300},
    {u"JapanYoLong3Envelope", 301},
};

template <size_t N>
bool Lookup(std::u16string_view name, const PaperName (&rows)[N], SHORT* pCode) {
  for (const PaperName& r : rows)
    if (name == r.name) {
      *pCode = r.code;
      return true;
    }
  return false;
}

// Letter for the English of the United States and of Canada, A4 elsewhere.
SHORT FallbackPaper() {
  const LANGID lang = CPTPCSupport::GetUILangID(0);
  return (lang == 1033 || lang == 4105 || lang == 3084) ? DMPAPER_LETTER : DMPAPER_A4;
}

// The saved paper's number after "CustomPaper", upper- or lower-case
// hexadecimal digits only; false for anything else.
bool ParseSavedNumber(std::u16string_view digits, DWORD* pNumber) {
  if (digits.empty() || digits.size() > 8) return false;
  DWORD n = 0;
  for (char16_t c : digits) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    n = n * 16 + static_cast<DWORD>(d);
  }
  *pNumber = n;
  return true;
}

}  // namespace

HRESULT IZvPT2DM::ReadMediaSize(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode || !m_pMain) return S_FALSE;
  ComPtr<IXMLDOMElement> option;
  HRESULT hr = pXml->GetOption(pElement, &option, 0);
  SHORT code = FallbackPaper();
  bool bUser = false, bSaved = false;
  DWORD dwSaved = 0;
  if (hr == S_OK && option) {
    Bstr ns, local;
    hr = pXml->GetNameAttribute(option.Get(), ns.Out(), local.Out());
    if (hr != S_OK) {
      code = DMPAPER_LETTER;
    } else {
      const std::u16string_view uri(ns, SysStringLen(ns));
      const std::u16string_view name(local, SysStringLen(local));
      if (uri == kPsk) {
        if (!Lookup(name, kKeywordPapers, &code)) code = FallbackPaper();
        bUser = code == kPaperUser;
      } else if (uri == kPriv) {
        constexpr std::u16string_view kSavedPrefix = u"CustomPaper";
        if (name.substr(0, kSavedPrefix.size()) == kSavedPrefix) {
          DWORD n = 0, count = 0, cb = sizeof count;
          const bool bPerUser = m_pPrinterData->IsThisClient() && MainGet<BYTE>(m_pMain, kMainCustomSizesPerUser);
          const bool bCount = bPerUser ? m_pPrinterData->GetUserReg("JtCPSCount", &count, &cb)
                                       : m_pPrinterData->GetPrinterRegData("JtCPSCount", &count, &cb);
          // The number must name a saved paper and its code fit the field.
          if (ParseSavedNumber(name.substr(kSavedPrefix.size()), &n) && bCount && cb == sizeof count && count &&
              n < count && n <= DWORD{0x7FFF - kPaperFirstSaved}) {
            code = static_cast<SHORT>(kPaperFirstSaved + n);
            bSaved = true;
            dwSaved = n;
          }
        } else if (!Lookup(name, kPrivatePapers, &code)) {
          code = FallbackPaper();
        }
      }
    }
  }

  if (pDevMode->dmPaperSize < kPaperFirstSaved && pDevMode->dmPaperSize != kPaperUser) {
    pDevMode->dmPaperSize = code;
    pDevMode->dmFields |= DM_PAPERSIZE;
  }

  if (bUser || bSaved) {
    LONG width = 0, height = 0;
    hr = ReadCustomMediaSize(pXml, option.Get(), &width, &height);
    if (hr == S_OK) {
      if (bUser) {
        SHORT w10 = 0, h10 = 0;
        // Tenths of a millimetre that a DEVMODE can hold, else nothing.
        if (TruncateTo<SHORT>(width / 100, &w10) && TruncateTo<SHORT>(height / 100, &h10)) {
          pDevMode->dmPaperSize = kPaperUser;
          pDevMode->dmPaperWidth = w10;
          pDevMode->dmPaperLength = h10;
          const DWORD unit = MainGet<DWORD>(m_pMain, kMainCustomUnit);
          MainSet<DWORD>(m_pMain, kMainCustomUnit, (unit & ~0xFu) | 2u);
          MainSet<DWORD>(m_pMain, kMainCustomWidth, static_cast<DWORD>(static_cast<LONG>(w10)));
          MainSet<DWORD>(m_pMain, kMainCustomLength, static_cast<DWORD>(static_cast<LONG>(h10)));
        }
      } else {
        const INT c = m_pPrinterData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
        const float divisor = (MainGet<DWORD>(m_pMain, kMainCustomUnit) & 0xF) == 2 ? 100.0f : 25.4f;
        DWORD w = 0, h = 0;
        WORD index = 0;
        if (TruncateTo<DWORD>(static_cast<float>(width) / divisor, &w) &&
            TruncateTo<DWORD>(static_cast<float>(height) / divisor, &h) &&
            TruncateTo<WORD>(static_cast<double>(c < 0 ? 0 : c) + dwSaved, &index)) {
          MainSet<DWORD>(m_pMain, kMainCustomWidth, w);
          MainSet<DWORD>(m_pMain, kMainCustomLength, h);
          MainSet<WORD>(m_pMain, kMainPaperSizeIdx, index);
          MainSet<WORD>(m_pMain, kMainCustomNumber, static_cast<WORD>(dwSaved));
        }
      }
    }
  } else {
    const INT c = m_pPrinterData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
    WORD index = 0;
    for (WORD i = 0; i < 0xFFFF; ++i) {
      const ModelDataRecord* pRecord = m_pPrinterData->GetMDRecord(MD_SECTION_MEDIA_SIZE, i);
      if (!pRecord) break;
      if (static_cast<SHORT>(ReadMDField<WORD>(pRecord, 16)) != code) continue;
      const bool bLarge = code == 8 || code == 12;
      const bool bLargeRefused = bLarge && ((MainGet<DWORD>(m_pMain, kMainPolicyFlags) & 0x4) ||
                                            !::ModelHeader(m_pModelHeader).KeepsLargePaper());
      if (code == 266 || (code >= 293 && code <= 298) || bLargeRefused) {
        // The printable size: Letter or A4.
        const SHORT printable = FallbackPaper();
        if (printable == DMPAPER_A4) DebugPrint(" *** LOG DMPAPER_A4\n");
        index = static_cast<WORD>(c > 0 ? c : 0);
        for (WORD j = 0; c > 0 && j < static_cast<WORD>(c); ++j) {
          const ModelDataRecord* pOther = m_pPrinterData->GetMDRecord(MD_SECTION_MEDIA_SIZE, j);
          if (pOther && static_cast<SHORT>(ReadMDField<WORD>(pOther, 16)) == printable) {
            index = j;
            break;
          }
        }
      } else {
        index = i;
      }
      break;
    }
    MainSet<WORD>(m_pMain, kMainPaperSizeIdx, index);
  }

  if ((MainGet<DWORD>(m_pMain, kMainPrintSize) & (1u << 31)) && !(MainGet<WORD>(m_pMain, kMainFullBleed) & 1))
    MainSet<WORD>(m_pMain, kMainDestPaperSizeIdx, MainGet<WORD>(m_pMain, kMainPaperSizeIdx));
  return hr;
}

HRESULT IZvPT2DM::ReadCustomMediaSize(ZvPTXMLHandler* pXml, IXMLDOMElement* pOption, LONG* pWidth,
                                      LONG* pHeight) {
  if (!pXml || !pOption || !pWidth || !pHeight) return E_INVALIDARG;
  *pWidth = 0;
  *pHeight = 0;
  // Both dimensions or none: the first that cannot be read is the result.
  HRESULT result = S_OK;
  for (int k = 0; k < 2; ++k) {
    HRESULT hr = S_FALSE;
    LONG* pOut = k == 0 ? pWidth : pHeight;
    ComPtr<IXMLDOMElement> property;
    hr = pXml->FindScoredProperty(pOption, kPsk, k == 0 ? u"MediaSizeWidth" : u"MediaSizeHeight", &property);
    if (hr != S_OK) {
      if (result == S_OK) result = hr;
      continue;
    }
    WCHAR text[32];
    ComPtr<IXMLDOMElement> ref;
    if (pXml->GetParameterRef(property.Get(), &ref) == S_OK) {
      Bstr ns, local;
      ComPtr<IXMLDOMElement> init;
      hr = pXml->GetNameAttribute(ref.Get(), ns.Out(), local.Out());
      if (hr == S_OK) hr = pXml->FindParameterInit(nullptr, ns, local, &init);
      if (hr == S_OK) hr = ReadValueText(pXml, init.Get(), text, 32);
    } else {
      hr = ReadValueText(pXml, property.Get(), text, 32);
    }
    if (hr != S_OK) {
      if (result == S_OK) result = hr;
      continue;
    }
    double value = 0;
    LONG microns = 0;
    // A number a size cannot be counts as a size not given.
    if (!ParseReal(text, &value) || !TruncateTo<LONG>(value, &microns)) {
      if (result == S_OK) result = S_FALSE;
      continue;
    }
    *pOut = microns;
  }
  return result;
}

HRESULT IZvPT2DM::ReadMediaSizeDimension(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode,
                                         bool bWidth) {
  if (!pXml || !pElement || !pDevMode || !m_pMain) return S_FALSE;
  const INT n = m_pPrinterData ? m_pPrinterData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE) : 0;
  // A standard size of the model is selected: the parameter does not apply.
  if (pDevMode->dmPaperSize != 256 && MainGet<WORD>(m_pMain, kMainPaperSizeIdx) < n) return S_OK;
  WCHAR text[32];
  const HRESULT hr = ReadValueText(pXml, pElement, text, 32);
  if (hr != S_OK) return hr;
  double value = 0;
  LONG microns = 0;
  if (!ParseReal(text, &value) || !TruncateTo<LONG>(value, &microns)) return S_OK;
  const float divisor = (MainGet<DWORD>(m_pMain, kMainCustomUnit) & 0xF) == 2 ? 100.0f : 25.4f;
  DWORD dwPrivate = 0;
  SHORT tenths = 0;
  if (!TruncateTo<DWORD>(static_cast<float>(microns) / divisor, &dwPrivate) ||
      !TruncateTo<SHORT>(microns / 100, &tenths))
    return S_OK;
  MainSet<DWORD>(m_pMain, bWidth ? kMainCustomWidth : kMainCustomLength, dwPrivate);
  if (bWidth) {
    pDevMode->dmPaperWidth = tenths;
    pDevMode->dmFields |= DM_PAPERWIDTH;
  } else {
    pDevMode->dmPaperLength = tenths;
    pDevMode->dmFields |= DM_PAPERLENGTH;
  }
  return S_OK;
}

HRESULT IZvPT2DM::ReadMediaSizeWidth(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadMediaSizeDimension(pXml, pElement, pDevMode, true);
}

HRESULT IZvPT2DM::ReadMediaSizeHeight(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadMediaSizeDimension(pXml, pElement, pDevMode, false);
}

HRESULT IZvPT2DM::EnsurePageMediaSize(ZvPTXMLHandler* pXml, DEVMODEW* pDevMode) {
  const DispatchRow* pRow = FindRow(false, Ns::Keywords, u"PageMediaSize");
  if (pRow && IsRead(pRow->wFlag)) return S_OK;
  if (!pXml || !pDevMode) return S_FALSE;
  ComPtr<IXMLDOMElement> feature;
  if (pXml->FindFeature(nullptr, kPsk, u"PageMediaSize", &feature) != S_OK) return S_FALSE;
  CacheMain(pDevMode);
  const HRESULT hr = ReadMediaSize(pXml, feature.Get(), pDevMode);
  if (pRow) MarkRead(pRow->wFlag);
  return hr == S_OK ? S_OK : S_FALSE;
}
