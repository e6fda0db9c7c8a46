// DEVMODE to PrintTicket: the ParameterInit conversion, the DEVMODE
// snapshot, the save and chapter-insert options and two model tests.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "dm2pt.h"
#include "framework/byte_fields.h"
#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/record_fields.h"
#include "platform/no_coverage.h"
#include "pt_xml_handler.h"

using zv::com::Bstr;
using zv::com::ComPtr;
using namespace pt;

namespace {

// The Base64 characters widened into UTF-16 units, four at a time
// (little-endian units).
ZV_NO_COVERAGE void WidenBase64(const char* text, DWORD cch, char16_t* wide) {
  static_assert(std::endian::native == std::endian::little, "the widening writes little-endian units");
  DWORD i = 0;
  for (; i + 4 <= cch; i += 4) {
    uint32_t four;
    std::memcpy(&four, text + i, sizeof four);
    const uint64_t units = (four & 0xFFull) | ((four & 0xFF00ull) << 8) | ((four & 0xFF0000ull) << 16) |
                           ((four & 0xFF000000ull) << 24);
    std::memcpy(wide + i, &units, sizeof units);
  }
  for (; i < cch; ++i) wide[i] = static_cast<unsigned char>(text[i]);
}

}  // namespace

// The 88 parameter names, each with its own mark (after the Feature marks).
const IZvDM2PT::ParameterRow IZvDM2PT::kParameters[] = {
    {Ns::Keywords, u"JobCopiesAllDocuments", &IZvDM2PT::WriteJobCopiesAllDocuments, 128},
    {Ns::Keywords, u"PageMediaSizeMediaSizeWidth", &IZvDM2PT::WritePageMediaSizeMediaSizeWidth, 129},
    {Ns::Keywords, u"PageMediaSizeMediaSizeHeight", &IZvDM2PT::WritePageMediaSizeMediaSizeHeight, 130},
    {Ns::Keywords, u"PageScalingOffsetWidth", &IZvDM2PT::WritePageScalingOffsetWidth, 131},
    {Ns::Keywords, u"PageScalingOffsetHeight", &IZvDM2PT::WritePageScalingOffsetHeight, 132},
    {Ns::Keywords, u"PageScalingScaleWidth", &IZvDM2PT::WritePageScalingScaleWidth, 133},
    {Ns::Keywords, u"PageScalingScaleHeight", &IZvDM2PT::WritePageScalingScaleHeight, 134},
    {Ns::Keywords, u"PageScalingScale", &IZvDM2PT::WritePageScalingScale, 135},
    {Ns::Keywords, u"JobBindAllDocumentsGutter", &IZvDM2PT::WriteJobBindAllDocumentsGutter, 136},
    {Ns::Keywords, u"PageWatermarkOriginWidth", &IZvDM2PT::WritePageWatermarkOriginWidth, 137},
    {Ns::Keywords, u"PageWatermarkOriginHeight", &IZvDM2PT::WritePageWatermarkOriginHeight, 138},
    {Ns::Keywords, u"PageWatermarkTextColor", &IZvDM2PT::WritePageWatermarkTextColor, 139},
    {Ns::Keywords, u"PageWatermarkTextFontSize", &IZvDM2PT::WritePageWatermarkTextFontSize, 140},
    {Ns::Keywords, u"PageWatermarkTextText", &IZvDM2PT::WritePageWatermarkTextText, 141},
    {Ns::Keywords, u"PageWatermarkTransparency", &IZvDM2PT::WritePageWatermarkTransparency, 142},
    {Ns::Keywords, u"PageWatermarkTextAngle", &IZvDM2PT::WritePageWatermarkTextAngle, 143},
    {Ns::Keywords, u"DocumentCoverBackSource", &IZvDM2PT::WriteDocumentCoverBackSource, 144},
    {Ns::Keywords, u"DocumentCoverFrontSource", &IZvDM2PT::WriteDocumentCoverFrontSource, 145},
    {Ns::Keywords, u"JobPrimaryCoverBackSource", &IZvDM2PT::WriteJobPrimaryCoverBackSource, 146},
    {Ns::Keywords, u"JobPrimaryCoverFrontSource", &IZvDM2PT::WriteJobPrimaryCoverFrontSource, 147},
    {Ns::Private, u"PageDevmodeSnapshot", &IZvDM2PT::WritePageDevmodeSnapshot, 148},
    {Ns::Private, u"JobBindAllDocumentsGutterY", &IZvDM2PT::WriteJobBindAllDocumentsGutterY, 149},
    {Ns::Private, u"JobStapleCount", &IZvDM2PT::WriteJobStapleCount, 150},
    {Ns::Private, u"PagePosterOverlapEdgesSize", &IZvDM2PT::WritePagePosterOverlapEdgesSize, 151},
    {Ns::Private, u"PageWatermarkTextFontName", &IZvDM2PT::WritePageWatermarkTextFontName, 152},
    {Ns::Private, u"PageWatermarkTextFontStyle", &IZvDM2PT::WritePageWatermarkTextFontStyle, 153},
    {Ns::Private, u"PageWatermarkTextCount", &IZvDM2PT::WritePageWatermarkTextCount, 154},
    {Ns::Private, u"PageWatermarkTextCountSize", &IZvDM2PT::WritePageWatermarkTextCountSize, 155},
    {Ns::Private, u"PageWatermarkBitmapFilePath", &IZvDM2PT::WritePageWatermarkBitmapFilePath, 156},
    {Ns::Private, u"PageWatermarkBitmapColor", &IZvDM2PT::WritePageWatermarkBitmapColor, 157},
    {Ns::Private, u"PageWatermarkScaleOption", &IZvDM2PT::WritePageWatermarkScaleOption, 158},
    {Ns::Private, u"PageWatermarkBitmapScaleValue", &IZvDM2PT::WritePageWatermarkBitmapScaleValue, 159},
    {Ns::Private, u"PageWatermarkPageRange", &IZvDM2PT::WritePageWatermarkPageRange, 160},
    {Ns::Private, u"JobBindAllDocumentsSP", &IZvDM2PT::WriteJobBindAllDocumentsSP, 161},
    {Ns::Private, u"JobBindAllDocumentsSL", &IZvDM2PT::WriteJobBindAllDocumentsSL, 162},
    {Ns::Private, u"JobBindAllDocumentsLP", &IZvDM2PT::WriteJobBindAllDocumentsLP, 163},
    {Ns::Private, u"JobBindAllDocumentsLL", &IZvDM2PT::WriteJobBindAllDocumentsLL, 164},
    {Ns::Private, u"JobBindAllDocumentsBookletBinding", &IZvDM2PT::WriteJobBindAllDocumentsBookletBinding, 165},
    {Ns::Private, u"JobBindAllDocumentsBaseOrientation", &IZvDM2PT::WriteJobBindAllDocumentsBaseOrientation, 166},
    {Ns::Private, u"PageScalingValue", &IZvDM2PT::WritePageScalingValue, 167},
    {Ns::Private, u"JobScaleToFit", &IZvDM2PT::WriteJobScaleToFit, 168},
    {Ns::Private, u"PageOutputColorMode", &IZvDM2PT::WritePageOutputColorMode, 169},
    {Ns::Private, u"JobNameNoApplicationName", &IZvDM2PT::WriteJobNameNoApplicationName, 170},
    {Ns::Private, u"JobNameCustomName", &IZvDM2PT::WriteJobNameCustomName, 171},
    {Ns::Private, u"JobNameOverwriteMode", &IZvDM2PT::WriteJobNameOverwriteMode, 172},
    {Ns::Private, u"JobPageInsertMedia", &IZvDM2PT::WriteJobPageInsertMedia, 173},
    {Ns::Private, u"JobPageInsertPageDescription", &IZvDM2PT::WriteJobPageInsertPageDescription, 174},
    {Ns::Private, u"JobChapterPageInsertPageDescription", &IZvDM2PT::WriteJobChapterPageInsertPageDescription, 175},
    {Ns::Private, u"JobTransparencyInterleavingMedia", &IZvDM2PT::WriteJobTransparencyInterleavingMedia, 176},
    {Ns::Private, u"JobStorageAccessCode", &IZvDM2PT::WriteJobStorageAccessCode, 177},
    {Ns::Private, u"JobStorageUseAccessCode", &IZvDM2PT::WriteJobStorageUseAccessCode, 178},
    {Ns::Private, u"JobStorageHPBSelection", &IZvDM2PT::WriteJobStorageHPBSelection, 179},
    {Ns::Private, u"JobColorTemperature", &IZvDM2PT::WriteJobColorTemperature, 180},
    {Ns::Private, u"JobCIEChromaticityRedX", &IZvDM2PT::WriteJobCIEChromaticityRedX, 181},
    {Ns::Private, u"JobCIEChromatocityRedY", &IZvDM2PT::WriteJobCIEChromatocityRedY, 182},
    {Ns::Private, u"JobCIEChromaticityGreenX", &IZvDM2PT::WriteJobCIEChromaticityGreenX, 183},
    {Ns::Private, u"JobCIEChromaticityGreenY", &IZvDM2PT::WriteJobCIEChromaticityGreenY, 184},
    {Ns::Private, u"JobCIEChromaticityBlueX", &IZvDM2PT::WriteJobCIEChromaticityBlueX, 185},
    {Ns::Private, u"JobCIEChromaticityBlueY", &IZvDM2PT::WriteJobCIEChromaticityBlueY, 186},
    {Ns::Private, u"JobGammaAdjustment", &IZvDM2PT::WriteJobGammaAdjustment, 187},
    {Ns::Private, u"JobColorAdjustmentID", &IZvDM2PT::WriteJobColorAdjustmentID, 188},
    {Ns::Private, u"JobRedLevel", &IZvDM2PT::WriteJobRedLevel, 189},
    {Ns::Private, u"JobGreenLevel", &IZvDM2PT::WriteJobGreenLevel, 190},
    {Ns::Private, u"JobBlueLevel", &IZvDM2PT::WriteJobBlueLevel, 191},
    {Ns::Private, u"JobHueMaster", &IZvDM2PT::WriteJobHueMaster, 192},
    {Ns::Private, u"JobHueRed", &IZvDM2PT::WriteJobHueRed, 193},
    {Ns::Private, u"JobHueGreen", &IZvDM2PT::WriteJobHueGreen, 194},
    {Ns::Private, u"JobHueBlue", &IZvDM2PT::WriteJobHueBlue, 195},
    {Ns::Private, u"JobHueCyan", &IZvDM2PT::WriteJobHueCyan, 196},
    {Ns::Private, u"JobHueMagenta", &IZvDM2PT::WriteJobHueMagenta, 197},
    {Ns::Private, u"JobHueYellow", &IZvDM2PT::WriteJobHueYellow, 198},
    {Ns::Private, u"JobSaturation", &IZvDM2PT::WriteJobSaturation, 199},
    {Ns::Private, u"JobLightness", &IZvDM2PT::WriteJobLightness, 200},
    {Ns::Private, u"JobContrast", &IZvDM2PT::WriteJobContrast, 201},
    {Ns::Private, u"JobMonochromeBrightness", &IZvDM2PT::WriteJobMonochromeBrightness, 202},
    {Ns::Private, u"JobMonochromeContrast", &IZvDM2PT::WriteJobMonochromeContrast, 203},
    {Ns::Private, u"JobAccountID", &IZvDM2PT::WriteJobAccountID, 204},
    {Ns::Private, u"JobUserLoginID", &IZvDM2PT::WriteJobUserLoginID, 205},
    {Ns::Private, u"JobUserLoginPassword", &IZvDM2PT::WriteJobUserLoginPassword, 206},
    {Ns::Private, u"JobUserBoxNumber", &IZvDM2PT::WriteJobUserBoxNumber, 207},
    {Ns::Private, u"JobUserBoxPassword", &IZvDM2PT::WriteJobUserBoxPassword, 208},
    {Ns::Private, u"JobFoldSheetCount", &IZvDM2PT::WriteJobFoldSheetCount, 209},
    {Ns::Private, u"PageColorTrappingLevel", &IZvDM2PT::WritePageColorTrappingLevel, 210},
    {Ns::Private, u"JobEmailNotificationAddress", &IZvDM2PT::WriteJobEmailNotificationAddress, 211},
    {Ns::Private, u"JobLeanPrintLevel", &IZvDM2PT::WriteJobLeanPrintLevel, 212},
    {Ns::Private, u"JobSavePath", &IZvDM2PT::WriteJobSavePath, 213},
    {Ns::Private, u"JobSavePathType", &IZvDM2PT::WriteJobSavePathType, 214},
    {Ns::Private, u"JobSaveNamingMode", &IZvDM2PT::WriteJobSaveNamingMode, 215},
};
const size_t IZvDM2PT::kParameterCount = sizeof(kParameters) / sizeof(kParameters[0]);
static_assert(sizeof(IZvDM2PT::kParameters) / sizeof(IZvDM2PT::kParameters[0]) == 88);

const IZvDM2PT::ParameterRow* IZvDM2PT::FindParameterRow(pt::Ns ns, std::u16string_view name) {
  return dm2pt_detail::FirstRowOf(kParameters, kParameterCount, ns, name);
}

HRESULT IZvDM2PT::ConvertParameter(ZvPTXMLHandler* pTicket, ZvPTXMLHandler* pBase, IXMLDOMElement* pDef,
                                   DEVMODEW* pDevMode) {
  if (!pDef) return S_FALSE;
  if (!pTicket || !pBase) return E_INVALIDARG;
  EnsureSupport();
  Bstr ns, local;
  HRESULT hr = pTicket->GetNameAttribute(pDef, ns.Out(), local.Out());
  if (hr != S_OK) return hr;
  Ns role;
  if (zv::SameUnits(ns.View(), kPsk))
    role = Ns::Keywords;
  else if (zv::SameUnits(ns.View(), kPriv))
    role = Ns::Private;
  else
    return hr;
  const ParameterRow* pRow = FindParameterRow(role, local.View());
  if (pRow && !IsMarked(pRow->wMark)) {
    m_pParameterBase = pBase;
    hr = pRow->pfnWriter ? (this->*pRow->pfnWriter)(pTicket, pDevMode) : S_OK;
    m_pParameterBase = nullptr;
    Mark(pRow->wMark);
    return hr;
  }
  return InitMandatoryParameter(pTicket, pBase, pDef, ns.Get() ? ns.Get() : u"", local.Get() ? local.Get() : u"");
}

HRESULT IZvDM2PT::WritePageDevmodeSnapshot(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  if (!pTicket || !pDevMode) return S_FALSE;
  if (!EnsureSupport()) return E_OUTOFMEMORY;
  const DWORD n = static_cast<DWORD>(pDevMode->dmSize) + pDevMode->dmDriverExtra;
  std::vector<char> text;
  try {
    text.resize(2 * static_cast<size_t>(n) + 1);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  DWORD cch = 2 * n;
  if (!CPTPCSupport::EncodeBase64(reinterpret_cast<const BYTE*>(pDevMode), n, text.data(), &cch,
                                  CPTPCSupport::kBase64NoCrLf) ||
      cch == 0 || cch < n || cch > 2 * n)
    return S_OK;
  // Every unit is written below: the buffer is not cleared first.
  std::unique_ptr<char16_t[]> wide(new (std::nothrow) char16_t[size_t{cch} + 1]);
  if (!wide) return E_OUTOFMEMORY;
  WidenBase64(text.data(), cch, wide.get());
  wide[cch] = 0;
  return pTicket->SetParameterInit(kPriv, u"PageDevmodeSnapshot", kXsd, u"string", wide.get());
}

HRESULT IZvDM2PT::SelectJobSaveAndPrintOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW*,
                                              IXMLDOMElement** ppOption) {
  if (!ppOption) return S_FALSE;
  *ppOption = nullptr;
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!pSetup || !pBase) return S_FALSE;
  const WCHAR* name = u"Print";
  if (pSetup->wXpsSaveFlags & 0x1) {
    const BYTE mode = static_cast<BYTE>(pSetup->dwXpsSaveOptions & 0xFF);
    if (mode == 0)
      name = u"Save";
    else if (mode == 1)
      name = u"SaveAndPrint";
  }
  return pBase->FindNamedElement(pFeature, kPsf, u"Option", kPriv, name, ppOption);
}

HRESULT IZvDM2PT::SelectJobChapterPageInsertOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature,
                                                   DEVMODEW* pDevMode, IXMLDOMElement** ppOption) {
  if (!ppOption) return S_FALSE;
  *ppOption = nullptr;
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pMain || !pBase) return S_FALSE;
  const WCHAR* name = (MainFields(pMain)->ChapterInsert.dwFlags & 0x1) ? u"PrintFront" : u"NoChapterPageInsert";
  return pBase->FindNamedElement(pFeature, kPsf, u"Option", kPriv, name, ppOption);
}

bool IZvDM2PT::IsUniversalDriver() {
  const WCHAR* name = m_pPrinterData ? m_pPrinterData->GetDriverName() : nullptr;
  return name && std::u16string_view(name).find(u"Universal") != std::u16string_view::npos;
}

bool IZvDM2PT::KeepsDuplexSetting(const ModelDataRecord* pHeader, const PrivateBlockHeader* pMain,
                                  const PRINTER_SETUP* pSetup) {
  if (!pHeader || !pMain || !pSetup) return false;
  const ModelHeader header(pHeader);
  if (header.Has(model_header::kMainTrayDelivery)) return false;
  if ((MainFields(pMain)->Cover.dwFlags & 1) || (MainFields(pMain)->Insert.dwFlags & 1) ||
      MainFields(pMain)->TabPrintSettings.bTabInsert || (MainFields(pMain)->ChapterInsert.dwFlags & 1) ||
      (MainFields(pMain)->Interleave.dwFlags & 0x3) == 0x3 || (MainFields(pMain)->Duplex.wFlags & 0x2) ||
      ((MainFields(pMain)->Booklet.wFlags & 1) && header.Has(model_header::kBookletLinkedDuplex)) ||
      MainFields(pMain)->Nup.wPagesPerSheet > 1)
    return true;
  const DWORD f = MainFields(pMain)->dwFlags;
  if (f & (1u << 19)) return false;
  const bool bit3 = (f & (1u << 3)) != 0;
  if (f & (1u << 12)) {
    if (header.Has(model_header::kReversesNupDuplex)) return !bit3;
    if (!(pSetup->dwOptionFlags & (1u << 9))) return !bit3;
  }
  return bit3;
}
