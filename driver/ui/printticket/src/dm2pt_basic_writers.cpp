// DEVMODE to PrintTicket: the option writers of the page and job basics
// (collation, colour, duplex, colour management, source, media type,
// orientation, media size, resolution, scaling, TrueType, output bin, N-up,
// page order, mirror and negative image, output optimisation).
#define ZV_DEBUG_PREFIX "Jt User  : "
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "dm2pt.h"
#include "dm2pt_writer_support.h"
#include "framework/byte_fields.h"
#include "framework/dm_constraint.h"
#include "framework/model_header.h"
#include "framework/model_header_words.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/record_fields.h"
#include "option_names.h"
#include "pt_xml_handler.h"

using zv::com::ComPtr;
using namespace pt;
using namespace pt::dm2pt;

namespace {

constexpr WORD kUniversalDefaultSize = 999;
constexpr SHORT kCustomPaperSize = 256;
constexpr SHORT kFirstStoredPaper = 541;

bool IsLetterLanguage(LANGID lang) { return lang == 1033 || lang == 4105 || lang == 3084; }

// "CustomPaper" and the custom-size number in at least three upper-case
// hexadecimal digits.
std::u16string CustomPaperWord(int number) {
  char text[32];
  std::snprintf(text, sizeof text, "CustomPaper%.3X", static_cast<unsigned>(number));
  std::u16string w;
  for (const char* p = text; *p; ++p) w.push_back(static_cast<char16_t>(*p));
  return w;
}

// The media-size rule of model header bit 19 of +194 and the policy bit 2
// of pdMain +1816: the sizes 266, 8 and 12 printed at their paper size.
bool A4SizeRule(const ModelDataRecord* pHeader, const PrivateBlockHeader* pMain) {
  return (pHeader && !ModelHeader(pHeader).KeepsLargePaper()) || (MainFields(pMain)->Vqpm.dwPolicyFlags & 0x4);
}

bool IsA4RuleSize(SHORT size) { return size == 266 || size == 8 || size == 12; }

}  // namespace

HRESULT IZvDM2PT::SelectJobCollateAllDocumentsOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature,
                                                     DEVMODEW* pDevMode, IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase || !pDevMode) return S_FALSE;
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  bool collated;
  if (pSetup && (pSetup->dwOptionFlags & (1u << 12)))
    collated = !pMain || (MainFields(pMain)->dwFlags & (1u << 7));
  else
    collated = pDevMode->dmCollate != 0;
  return FindOption(pBase, pFeature, kPsk, collated ? u"Collated" : u"Uncollated", ppOption);
}

HRESULT IZvDM2PT::SelectPageOutputColorOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                              IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  const ModelDataRecord* pHeader = Header();
  if (!pMain || !pHeader) return S_FALSE;
  const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
  const DWORD s8 = pSetup ? pSetup->dwOptionFlags : 0, s16 = pSetup ? pSetup->sAdminFlags.dwFlags : 0;
  const bool mono = (MainFields(pMain)->Color.wColorMode & 0x7) == 2 || !ModelHeader(pHeader).IsColorDevice() ||
                    (ModelHeader(pHeader).HonoursColourLockOption() && (s8 & (1u << 10))) ||
                    ((s16 & (1u << 7)) && MainFields(pMain)->bColorLockReleased == 0);
  HRESULT hr = FindOption(pBase, pFeature, kPsk, mono ? u"Monochrome" : u"Color", ppOption);
  if (hr != S_OK || mono) return hr;
  // The colour option carries the bit depths of the job.
  hr = ReplaceScoredValue(pBase, *ppOption, kPsk, u"DriverBitsPerPixel", u"integer",
                          Number(pDevMode->dmBitsPerPel).c_str());
  if (hr == S_OK && (MainFields(pMain)->Color.wFlags & 0x10))
    hr = ReplaceScoredValue(pBase, *ppOption, kPsk, u"DeviceBitsPerPixel", u"integer", u"4");
  return hr;
}

HRESULT IZvDM2PT::SelectJobDuplexOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                        IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase || !pDevMode || !m_pPrinterData) return S_FALSE;
  bool available;
  {
    std::unique_ptr<CDMConstraint> constraint(new (std::nothrow) CDMConstraint(m_pPrinterData));
    if (!constraint) return S_FALSE;
    available = constraint->IsDuplexAvailable(pDevMode, false);
  }
  PrivateBlockHeader* pMain = FindMain(pDevMode);
  const bool twoSidedAsked = pDevMode->dmDuplex == 2 || pDevMode->dmDuplex == 3;
  const WCHAR* word = u"OneSided";
  WORD d = 0;
  if (pMain) {
    const ModelDataRecord* pHeader = Header();
    if (!pHeader) return S_FALSE;
    DWORD keep = 0, cb = sizeof keep;
    if (!m_pPrinterData->GetPrinterRegData("ZVDuplexDefault", &keep, &cb) || cb != sizeof keep) keep = 0;
    // A simplex DEVMODE clears the duplex bit unless the model or the job
    // keeps it.
    if (ModelHeader(pHeader).EnergyStarV3() != 0 && keep == 0 &&
        !KeepsDuplexSetting(pHeader, pMain, m_pPrinterData->GetPrinterSetup()) && pDevMode->dmDuplex == 1)
      MainFields(pMain)->Duplex.wFlags = static_cast<WORD>(MainFields(pMain)->Duplex.wFlags & ~0x1);
    d = MainFields(pMain)->Duplex.wFlags;
    const bool twoSided = ((d & 0x8) && ((d & 0x3) || twoSidedAsked)) || (available && twoSidedAsked);
    if (twoSided) word = (MainFields(pMain)->Duplex.wDuplex & 0x3FFF) == 2 ? u"TwoSidedLongEdge" : u"TwoSidedShortEdge";
    if (ModelHeader(pHeader).BookletPrintsShortEdge() && (MainFields(pMain)->Booklet.wFlags & 0x1))
      word = u"TwoSidedShortEdge";
  }
  HRESULT hr = FindOption(pBase, pFeature, kPsk, word, ppOption);
  if (hr != S_OK) return hr;
  ComPtr<IXMLDOMElement> scored;
  if (pBase->FindScoredProperty(*ppOption, kPsk, u"DuplexMode", &scored) == S_OK)
    hr = ReplaceScoredValue(pBase, *ppOption, kPsk, u"DuplexMode", u"string", (d & 0x2) ? u"Manual" : u"Automatic");
  if (SUCCEEDED(hr) && pBase->FindScoredProperty(*ppOption, kPriv, u"ManualDuplexInstruction", &scored) == S_OK)
    hr = ReplaceScoredValue(pBase, *ppOption, kPriv, u"ManualDuplexInstruction", u"string",
                            (d & 0x4) ? u"Print" : u"None");
  return hr;
}

HRESULT IZvDM2PT::SelectPageICMRenderingIntentOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature,
                                                     DEVMODEW* pDevMode, IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase || !pDevMode) return S_FALSE;
  const WCHAR* word = u"RelativeColorimetric";
  switch (pDevMode->dmICMIntent) {
    case 1: word = u"BusinessGraphics"; break;
    case 2: word = u"Photographs"; break;
    case 4: word = u"AbsoluteColorimetric"; break;
    default: break;
  }
  return FindOption(pBase, pFeature, kPsk, word, ppOption);
}

HRESULT IZvDM2PT::SelectPageColorManagementOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature,
                                                  DEVMODEW* pDevMode, IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase || !pDevMode) return S_FALSE;
  const WCHAR* word = u"None";
  switch (pDevMode->dmICMMethod) {
    case 2: word = u"System"; break;
    case 3: word = u"Driver"; break;
    case 4: word = u"Device"; break;
    default: break;
  }
  return FindOption(pBase, pFeature, kPsk, word, ppOption);
}

HRESULT IZvDM2PT::SelectInputBinOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                       IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase || !pDevMode) return S_FALSE;
  int priv = 0;
  const int index =
      PaperSourceToInputBinIndex(pDevMode->dmDefaultSource, &priv, 0, ModelHeaderWords(Header()));
  if (index < 0 || static_cast<size_t>(index) >= kInputBinNameCount || !kInputBinNames[index]) return S_FALSE;
  return FindOption(pBase, pFeature, priv ? kPriv : kPsk, kInputBinNames[index], ppOption);
}

HRESULT IZvDM2PT::SelectPageMediaTypeOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                            IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase || !pDevMode) return S_FALSE;
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  int priv = 0;
  const int index = ::MediaTypeToMediaTypeIndex(static_cast<int>(pDevMode->dmMediaType), &priv,
                                              ModelHeaderWords(Header()), pSetup ? pSetup->bPdlId : 0);
  if (index < 0 || static_cast<size_t>(index) >= kMediaTypeNameCount || !kMediaTypeNames[index]) return S_FALSE;
  return FindOption(pBase, pFeature, priv ? kPriv : kPsk, kMediaTypeNames[index], ppOption);
}

HRESULT IZvDM2PT::SelectPageOrientationOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                              IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase || !pDevMode) return S_FALSE;
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  const bool reverse = pMain && (MainFields(pMain)->dwFlags & 0x4);
  const WCHAR* word = u"Portrait";
  if (pDevMode->dmOrientation == 1)
    word = reverse ? u"ReversePortrait" : u"Portrait";
  else if (pDevMode->dmOrientation == 2)
    word = reverse ? u"ReverseLandscape" : u"Landscape";
  return FindOption(pBase, pFeature, kPsk, word, ppOption);
}

HRESULT IZvDM2PT::SelectPageMediaSizeOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                            IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase || !pDevMode || !m_pPrinterData) return S_FALSE;
  PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pMain) return S_FALSE;
  const INT n = m_pPrinterData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  const LANGID lang = CPTPCSupport::GetUILangID(0);
  auto sizeIndex = [&] {
    return (MainFields(pMain)->dwPrintSize & 0x80000000u) ? MainFields(pMain)->Paper.wDestPaperSizeIdx
                                                          : MainFields(pMain)->Paper.wPaperSizeIdx;
  };

  // A universal driver's first default size follows the user's language.
  if (IsUniversalDriver() && MainFields(pMain)->wPaperCode == kUniversalDefaultSize) {
    const WORD id = IsLetterLanguage(lang) ? 380 : 385;
    MainFields(pMain)->wPaperCode = id;
    MainFields(pMain)->Paper.wPaperSizeIdx = 0;
    for (INT i = 0; i < n; ++i)
      if (ReadMDField<WORD>(m_pPrinterData->GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(i)), 12) == id)
        MainFields(pMain)->Paper.wPaperSizeIdx = static_cast<WORD>(i);
  }
  const int index = sizeIndex();

  std::u16string word;
  const WCHAR* ns = kPsk;
  auto mapped = [&](int paperSize) {
    int priv = 0;
    const int i = PaperSizeToMediaSizeIndex(paperSize, &priv, lang);
    ns = priv ? kPriv : kPsk;
    word = (i >= 0 && static_cast<size_t>(i) < kMediaSizeNameCount) ? kMediaSizeNames[i] : u"";
  };
  auto custom = [&] {
    ns = kPriv;
    word = index >= n ? CustomPaperWord(index - n) : std::u16string();
  };
  const SHORT paper = pDevMode->dmPaperSize;
  HRESULT hr = S_FALSE;
  if (pDevMode->dmFields & DM_PAPERSIZE) {
    if (paper == kCustomPaperSize) {
      ns = kPsk;
      word = u"CustomMediaSize";
    } else if (paper < kFirstStoredPaper) {
      mapped(paper);
    } else {
      custom();
    }
  } else if (index < n) {
    const ModelDataRecord* pSize = m_pPrinterData->GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(index));
    if (pSize) {
      mapped(ReadMDField<WORD>(pSize, 16));
      if (A4SizeRule(Header(), pMain) && IsA4RuleSize(paper) && (MainFields(pMain)->dwPrintSize & 0x80000000u))
        word = u"ISOA4";
    }
  } else {
    custom();
  }
  if (!word.empty()) hr = FindOption(pBase, pFeature, ns, word.c_str(), ppOption);
  if (hr == S_OK) return hr;
  if (ppOption && *ppOption) {
    (*ppOption)->Release();
    *ppOption = nullptr;
  }
  // The language's default size stands in for a size the printer lacks.
  return FindOption(pBase, pFeature, kPsk, IsLetterLanguage(lang) ? u"NorthAmericaLetter" : u"ISOA4", ppOption);
}

HRESULT IZvDM2PT::SelectPageResolutionOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                             IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase || !m_pPrinterData) return S_FALSE;
  std::unique_ptr<CDMConstraint> constraint(new (std::nothrow) CDMConstraint(m_pPrinterData));
  if (!constraint) return S_FALSE;
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pMain) return S_FALSE;
  LONG r = static_cast<LONG>(MainFields(pMain)->dwResolution);
  bool converted = true;
  if (r == 1200 && constraint->IsLongPaper()) {
    r = 600;
    converted = false;
  }
  HRESULT hr = S_FALSE;
  if (converted && r == 600) {
    const WORD kind = ReadMDField<WORD>(Header(), 308);
    const bool fine = MainFields(pMain)->dwResolutionFlags & 0x1;
    const WCHAR* word = fine ? u"Resolution1200Fast" : u"Resolution600";
    const WCHAR* conversion = u"On";
    switch (kind) {
      case 2: word = fine ? u"Resolution1200" : u"Resolution600"; conversion = fine ? u"Off" : u"On"; break;
      case 3:
      case 4: word = fine ? u"Resolution1200" : u"Resolution600"; conversion = fine ? u"On" : u"Off"; break;
      case 5: word = fine ? u"Resolution1200" : u"Resolution600"; conversion = u"Off"; break;
      case 6: word = fine ? u"Resolution1200Fast" : u"Resolution600"; conversion = u"Off"; break;
      default: break;
    }
    hr = FindOption(pBase, pFeature, kPriv, word, ppOption);
    // Among the options of that word, the one of the conversion value. The
    // capabilities give no conversion value on kinds 0 and 1: there the
    // option of the word is the one.
    if (hr == S_OK && kind != 0 && kind != 1)
      hr = pBase->FindOptionByNameAndScoredText(pFeature, kPriv, u"ResolutionConversion", conversion, ppOption);
    if (FAILED(hr)) return hr;
  }
  if (hr == S_OK && *ppOption) return hr;
  if (*ppOption) {
    (*ppOption)->Release();
    *ppOption = nullptr;
  }
  return pBase->FindOptionByScoredValue(pFeature, kPsk, u"ResolutionX", r, ppOption);
}

HRESULT IZvDM2PT::SelectPageScalingOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                          IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase || !pDevMode) return S_FALSE;
  if (!(pDevMode->dmFields & DM_SCALE)) return S_OK;
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  const WCHAR* word = u"None";
  if (pMain) {
    const WORD zoom = MainFields(pMain)->Scale.wScalePercent;
    const bool follows = MainFields(pMain)->dwPrintSize & 0x80000000u;
    const SHORT scale = pDevMode->dmScale;
    if (scale == 100 && zoom == 100 && !follows)
      word = u"FitApplicationMediaSizeToPageMediaSize";
    else if (zoom != 100)
      word = u"Custom";
    else if (scale != 100)
      word = u"CustomSquare";
    if (A4SizeRule(Header(), pMain) && IsA4RuleSize(pDevMode->dmPaperSize) && scale == 100 && zoom == 100 &&
        follows)
      word = u"FitApplicationMediaSizeToPageMediaSize";
  }
  return FindOption(pBase, pFeature, kPsk, word, ppOption);
}

HRESULT IZvDM2PT::SelectPageTrueTypeFontModeOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature,
                                                   DEVMODEW* pDevMode, IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase || !pDevMode) return S_FALSE;
  const WCHAR* word;
  switch (pDevMode->dmTTOption) {
    case 1:
    case 3: word = u"DownloadAsRasterFont"; break;
    case 2:
    case 4: word = u"DownloadAsOutlineFont"; break;
    case 257: word = u"DownloadAsNativeTrueTypeFont"; break;
    default: {
      const LANGID lang = CPTPCSupport::GetUILangID(0);
      const WORD primary = lang & 0x3FF;
      const bool raster = primary == 0x11 || primary == 0x12 || lang == 2052 || lang == 1028 || lang == 3076 ||
                          lang == 4100 || lang == 5124;
      word = raster ? u"DownloadAsRasterFont" : u"DownloadAsOutlineFont";
      break;
    }
  }
  return FindOption(pBase, pFeature, kPsk, word, ppOption);
}

HRESULT IZvDM2PT::SelectPageDeviceFontSubstitutionOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature,
                                                         DEVMODEW* pDevMode, IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase || !pDevMode) return S_FALSE;
  return FindOption(pBase, pFeature, kPsk, pDevMode->dmTTOption == 3 ? u"On" : u"Off", ppOption);
}

HRESULT IZvDM2PT::SelectOutputBinOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                        IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase || !m_pPrinterData) return S_FALSE;
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pMain) return S_FALSE;
  const ModelDataRecord* pBin = m_pPrinterData->GetMDRecord(MD_SECTION_OUTPUT_BIN, MainFields(pMain)->wOutputBin);
  if (!pBin) return S_OK;
  const WORD code = ReadMDField<WORD>(pBin, 14);
  HRESULT hr = pBase->FindOptionByScoredValue(pFeature, kPriv, u"BinValue", code, ppOption);
  if (FAILED(hr) || (hr == S_OK && *ppOption)) return hr;
  int kind = 0, priv = 0;
  const int mailbox = (code == 61 || code == 62) ? (MainFields(pMain)->wMailbox & 0xFFF) : kNoMailbox;
  const int index = OutputBinToOutputBinIndex(code, &kind, &priv, mailbox);
  if (index < 0 || static_cast<size_t>(index) >= kOutputBinNameCount || !kOutputBinNames[index]) return S_FALSE;
  return FindOption(pBase, pFeature, kPriv, kOutputBinNames[index], ppOption);
}

HRESULT IZvDM2PT::SelectJobNUpOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                     IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  return pBase->FindOptionByScoredValue(pFeature, kPsk, u"PagesPerSheet", MainFields(pMain)->Nup.wPagesPerSheet,
                                        ppOption);
}

HRESULT IZvDM2PT::SelectPresentationDirectionOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature,
                                                    DEVMODEW* pDevMode, IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  const WCHAR* word = nullptr;
  switch (MainFields(pMain)->Nup.wOrder) {
    case 0:
    case 8: word = u"RightBottom"; break;
    case 1:
    case 10: word = u"LeftBottom"; break;
    case 2:
    case 4: word = u"BottomRight"; break;
    case 3:
    case 6: word = u"TopRight"; break;
    case 5: word = u"BottomLeft"; break;
    case 7: word = u"TopLeft"; break;
    case 9: word = u"RightTop"; break;
    case 11: word = u"LeftTop"; break;
    default: return FindOption(pBase, pFeature, kPriv, u"Auto", ppOption);
  }
  return FindOption(pBase, pFeature, kPsk, word, ppOption);
}

HRESULT IZvDM2PT::SelectBorderStyleOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                          IXMLDOMElement** ppOption) {
  if (!Begin(ppOption) || !pBase) return S_FALSE;
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (pMain && (MainFields(pMain)->Nup.dwFlags & 0x1)) return FindOption(pBase, pFeature, kPriv, u"Line", ppOption);
  return FindOption(pBase, pFeature, kPsk, u"None", ppOption);
}

HRESULT IZvDM2PT::SelectJobPageOrderOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                           IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  return FindOption(pBase, pFeature, kPsk, (MainFields(pMain)->dwFlags & 0x8) ? u"Reverse" : u"Standard", ppOption);
}

HRESULT IZvDM2PT::SelectPageMirrorImageOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                              IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  return FindOption(pBase, pFeature, kPsk, (MainFields(pMain)->Graphics.wFlags & 0x4) ? u"MirrorImageHeight" : u"None",
                    ppOption);
}

HRESULT IZvDM2PT::SelectPageNegativeImageOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                                IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  return FindOption(pBase, pFeature, kPsk, (MainFields(pMain)->Graphics.wFlags & 0x2) ? u"Negative" : u"None",
                    ppOption);
}

HRESULT IZvDM2PT::SelectJobOutputOptimizationOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature,
                                                    DEVMODEW* pDevMode, IXMLDOMElement** ppOption) {
  const PrivateBlockHeader* pMain = BeginOption(pBase, pDevMode, ppOption);
  if (!pMain) return S_FALSE;
  switch ((MainFields(pMain)->Graphics.wFlags >> 6) & 0xF) {
    case 0: return FindOption(pBase, pFeature, kPsk, u"OptimizeForSpeed", ppOption);
    case 1: return FindOption(pBase, pFeature, kPsk, u"OptimizeForPortability", ppOption);
    default: return S_OK;
  }
}
