// DEVMODE to PrintTicket: walks the root children of a base PrintCapabilities
// document of the printer and writes into the caller's ticket the option of
// each Feature that the DEVMODE selects, a ParameterInit for each
// ParameterDef whose setting applies (with the whole DEVMODE as the private
// parameter PageDevmodeSnapshot) and the driver's job properties.
//
// Results are HRESULTs; 1 (S_FALSE) means that nothing was found or written
// and becomes 0 at the outermost call. A Feature whose option is not found
// stays out of the ticket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "framework/job_entry_lists.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/pjl_text.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/com.h"
#include "platform/devmode.h"
#include "platform/no_coverage.h"
#include "platform/oleauto.h"
#include "platform/types.h"
#include "platform/xml.h"
#include "pt_schema.h"

class CApiPrinterData;
class ZvPTXMLHandler;

namespace dm2pt_detail {
// Names of a row table compared unit for unit.
struct SameName {
  bool operator()(std::u16string_view a, std::u16string_view b) const { return zv::SameUnits(a, b); }
};
// The first row of a table (rows with ns and pszName) of the namespace
// (keywords or private) and name, looked up in a map built on first use.
template <class Row>
const Row* FirstRowOf(const Row* pRows, size_t count, pt::Ns ns, std::u16string_view name) {
  struct Maps {
    std::unordered_map<std::u16string_view, const Row*, std::hash<std::u16string_view>, SameName> keywords, names;
  };
  static const Maps maps = [pRows, count] {
    Maps m;
    for (size_t i = 0; i < count; ++i) {
      if (pRows[i].ns == pt::Ns::Keywords) m.keywords.emplace(pRows[i].pszName, &pRows[i]);
      if (pRows[i].ns == pt::Ns::Private) m.names.emplace(pRows[i].pszName, &pRows[i]);
    }
    return m;
  }();
  if (ns != pt::Ns::Keywords && ns != pt::Ns::Private) return nullptr;
  const auto& table = ns == pt::Ns::Private ? maps.names : maps.keywords;
  const auto it = table.find(name);
  return it == table.end() ? nullptr : it->second;
}
}  // namespace dm2pt_detail

class IZvDM2PT {
 public:
  // An option writer: the option of the base Feature that the DEVMODE
  // selects (0 with the option, 1 none, E_INVALIDARG no name to look for).
  using OptionWriter = HRESULT (IZvDM2PT::*)(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                             IXMLDOMElement** ppOption);
  // A parameter writer: writes the ParameterInit of its setting into the
  // ticket (0 also when the setting does not apply; 1 a record is missing).
  using ParameterWriter = HRESULT (IZvDM2PT::*)(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);

  struct FeatureRow {
    pt::Ns ns;
    const char16_t* pszName;
    OptionWriter pfnWriter;
    bool bNested;            // the base Feature's child Features follow
    uint16_t wMark;          // the name's written mark
  };
  struct ParameterRow {
    pt::Ns ns;
    const char16_t* pszName;
    ParameterWriter pfnWriter;
    uint16_t wMark;
  };
  static const FeatureRow kFeatures[];
  static const size_t kFeatureCount;
  static const ParameterRow kParameters[];
  static const size_t kParameterCount;  // 88
  // The first row of that name in that namespace (null: none).
  static const ParameterRow* FindParameterRow(pt::Ns ns, std::u16string_view name);
  // The first feature row of the namespace (keywords or private) and name.
  static const FeatureRow* FindFeatureRow(pt::Ns ns, std::u16string_view name);

  static constexpr size_t kMarkWords = 16;

  explicit IZvDM2PT(CApiPrinterData* pPrinterData);
  IZvDM2PT(const IZvDM2PT&) = delete;
  IZvDM2PT& operator=(const IZvDM2PT&) = delete;
  virtual ~IZvDM2PT();

  // The whole conversion. cbDevMode is the number of bytes the DEVMODE
  // holds; a DEVMODE that claims more is refused (E_INVALIDARG).
  HRESULT DevModeToPrintTicket(DWORD cbDevMode, DEVMODEW* pDevMode, IXMLDOMDocument2* pTicket,
                               IXMLDOMDocument2* pBase);

  HRESULT ConvertFeature(IXMLDOMElement* pParent, ZvPTXMLHandler* pTicket, ZvPTXMLHandler* pBase,
                         IXMLDOMElement* pFeature, DEVMODEW* pDevMode, int* pNested);
  HRESULT ConvertSubFeatures(IXMLDOMElement* pTicketFeature, ZvPTXMLHandler* pTicket, ZvPTXMLHandler* pBase,
                             IXMLDOMElement* pFeature, DEVMODEW* pDevMode, int* pNested);
  HRESULT SelectFeatureOption(ZvPTXMLHandler* pBase, DEVMODEW* pDevMode, IXMLDOMElement* pFeature,
                              const WCHAR* pszNs, const WCHAR* pszLocal, IXMLDOMElement** ppOption, int* pNested,
                              int* pWalk);
  HRESULT ConvertProperty(ZvPTXMLHandler* pTicket, ZvPTXMLHandler* pBase, IXMLDOMElement* pProperty);
  HRESULT ConvertParameter(ZvPTXMLHandler* pTicket, ZvPTXMLHandler* pBase, IXMLDOMElement* pDef, DEVMODEW* pDevMode);
  HRESULT InitMandatoryParameter(ZvPTXMLHandler* pTicket, ZvPTXMLHandler* pBase, IXMLDOMElement* pDef,
                                 const WCHAR* pszNs, const WCHAR* pszLocal);
  void ResetWrittenFeatures();
  // The media-type word of a model code: the capabilities' mapping, one table.
  static int MediaTypeToMediaTypeIndex(int nMediaType, int* pbPrivate, CApiPrinterData* pPrinterData);

  // The job properties.
  HRESULT WriteJobPagesPerSheet(ZvPTXMLHandler* pTicket);
  HRESULT WriteJobHardDiskSupport(ZvPTXMLHandler* pTicket);
  HRESULT WriteJobRamSupport(ZvPTXMLHandler* pTicket);
  HRESULT WriteJobUserName(ZvPTXMLHandler* pTicket);
  HRESULT WriteJobNameSize(ZvPTXMLHandler* pTicket);

  // The whole DEVMODE as base64 text (padded, no line breaks).
  HRESULT WritePageDevmodeSnapshot(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT SelectJobSaveAndPrintOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                      IXMLDOMElement** ppOption);
  HRESULT SelectJobChapterPageInsertOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                           IXMLDOMElement** ppOption);
  // Option writers of the page and job basics.
  HRESULT SelectJobCollateAllDocumentsOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectPageOutputColorOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobDuplexOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectPageICMRenderingIntentOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectPageColorManagementOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectInputBinOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectPageMediaTypeOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectPageOrientationOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectPageMediaSizeOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectPageResolutionOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectPageScalingOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectPageTrueTypeFontModeOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectPageDeviceFontSubstitutionOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectOutputBinOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobNUpOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectPresentationDirectionOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobPageOrderOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectPageMirrorImageOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectPageNegativeImageOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobOutputOptimizationOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectBorderStyleOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  // Option writers of finishing and page decoration.
  HRESULT SelectJobStapleOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobHolePunchOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectHoleCountOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobBindOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectBindFeedingEdgeOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobFoldOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobFoldFaceOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobFoldOrderOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectFrontCoverOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectBackCoverOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobPageInsertOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobTransparencyInterleavingOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobSeparationOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectPagePosterOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectPrintFormatOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectOverlapEdgesOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectCropMarksOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectAssemblyMarksOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectPageWatermarkOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectLayeringOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectPrintOnCoverOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectWatermarkPageSelectionOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  // Option writers of job storage, identification, accounting and imaging.
  HRESULT SelectJobStorageOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  // The selected virtual mailboxes one per call: *pWalk counts the calls of
  // one Feature from 0 and is left non-zero while further mailboxes follow.
  HRESULT SelectVirtualMailBoxOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode,
                                     IXMLDOMElement** ppOption, int* pWalk);
  // The dispatch's form: the walk counter of the Feature being converted.
  HRESULT SelectVirtualMailBoxOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectVMBPromptOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobUserBoxOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobJobNameOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobBarcodeOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectPrintBarcodeIDOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectBarcodePositionOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectBarcodeOrientationOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobAccountingOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobUserLoginOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobColorPageCountOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobEmailNotificationOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobSuspendModeOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobLeanPrintOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobGlossModeOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobBlackTextOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobBlackGraphicsOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectPrintGraysWithBlackTonerOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobEdgeSmoothingOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectPatternScalingOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobColorCorrectionOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobColorAdjustmentOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectPageColorTrappingOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobScreenModeOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  HRESULT SelectJobOverPrintModeOption(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);

  // The job, colour and account parameters (dm2pt_job_parameters.cpp).
  HRESULT WriteJobCopiesAllDocuments(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageOutputColorMode(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobStapleCount(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobNameNoApplicationName(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobNameCustomName(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobNameOverwriteMode(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobStorageAccessCode(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobStorageUseAccessCode(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobStorageHPBSelection(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobColorTemperature(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobCIEChromaticityRedX(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobCIEChromatocityRedY(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobCIEChromaticityGreenX(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobCIEChromaticityGreenY(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobCIEChromaticityBlueX(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobCIEChromaticityBlueY(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobGammaAdjustment(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobColorAdjustmentID(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  // nIndex 0 red, 1 green, 2 blue.
  HRESULT WriteColorLevel(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode, int nIndex);
  HRESULT WriteJobRedLevel(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobGreenLevel(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobBlueLevel(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  // nIndex 0 to 9: master, red, green, blue, cyan, magenta, yellow,
  // saturation, lightness, contrast.
  HRESULT WriteHueAdjustment(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode, int nIndex);
  HRESULT WriteJobHueMaster(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobHueRed(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobHueGreen(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobHueBlue(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobHueCyan(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobHueMagenta(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobHueYellow(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobSaturation(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobLightness(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobContrast(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobMonochromeBrightness(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobMonochromeContrast(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageColorTrappingLevel(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobLeanPrintLevel(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobFoldSheetCount(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobAccountID(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobUserLoginID(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobUserLoginPassword(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobUserBoxNumber(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobUserBoxPassword(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobEmailNotificationAddress(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobSavePath(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobSavePathType(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobSaveNamingMode(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);

  // The stapler kind of the installed device options (0 none, 1 to 3) and
  // whether it is the high-capacity stapler.
  int StaplerKind(bool* pbHighCapacity);
  bool IsUniversalDriver();
  // Whether a simplex dmDuplex leaves the duplex bit of pdMain as it is.
  static bool KeepsDuplexSetting(const ModelDataRecord* pHeader, const PrivateBlockHeader* pMain,
                                 const PRINTER_SETUP* pSetup);

  // The psk:PageImageableSize property of a PrintCapabilities document.
  HRESULT WritePageImageableSize(ZvPTXMLHandler* pCaps, DEVMODEW* pDevMode);

  // The page-layout and watermark parameters (dm2pt_page_layout.cpp). Each
  // writes its ParameterInit when its setting applies.
  HRESULT WritePageMediaSizeMediaSizeWidth(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageMediaSizeMediaSizeHeight(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageScalingOffsetWidth(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageScalingOffsetHeight(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageScalingScaleWidth(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageScalingScaleHeight(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageScalingScale(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageScalingValue(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobScaleToFit(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobBindAllDocumentsGutter(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  // The vertical gutter, clamped to the bounds of the base document's
  // ParameterDef (the base of the conversion running, or pBase).
  HRESULT WriteJobBindAllDocumentsGutterY(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobBindAllDocumentsGutterY(ZvPTXMLHandler* pTicket, ZvPTXMLHandler* pBase, DEVMODEW* pDevMode);
  HRESULT WriteJobBindAllDocumentsSP(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobBindAllDocumentsSL(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobBindAllDocumentsLP(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobBindAllDocumentsLL(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobBindAllDocumentsBookletBinding(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobBindAllDocumentsBaseOrientation(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  // bDocument: the DocumentCover... name, else the JobPrimaryCover... name.
  HRESULT WriteCoverFrontSource(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode, bool bDocument);
  HRESULT WriteCoverBackSource(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode, bool bDocument);
  HRESULT WriteDocumentCoverFrontSource(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobPrimaryCoverFrontSource(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteDocumentCoverBackSource(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobPrimaryCoverBackSource(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobPageInsertMedia(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobTransparencyInterleavingMedia(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobPageInsertPageDescription(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WriteJobChapterPageInsertPageDescription(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePagePosterOverlapEdgesSize(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageWatermarkOriginWidth(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageWatermarkOriginHeight(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageWatermarkTextColor(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageWatermarkTextFontSize(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageWatermarkTextText(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageWatermarkTransparency(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageWatermarkTextAngle(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageWatermarkTextFontName(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageWatermarkTextFontStyle(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageWatermarkTextCount(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageWatermarkTextCountSize(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageWatermarkBitmapFilePath(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageWatermarkBitmapColor(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageWatermarkScaleOption(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageWatermarkBitmapScaleValue(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);
  HRESULT WritePageWatermarkPageRange(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode);

  // The user name of the job properties (a narrow text of at most 259
  // characters; empty when it may not stand in a PJL string).
  void GetUserName(char* pszName, size_t cbName);

  bool IsMarked(uint16_t wMark) const { return (m_adwMarks[wMark / 32] >> (wMark % 32)) & 1u; }

 private:
  void Mark(uint16_t wMark) { m_adwMarks[wMark / 32] |= 1u << (wMark % 32); }
  bool EnsureSupport();
  PrivateBlockHeader* FindMain(DEVMODEW* pDevMode);
  // The start of an option writer: clears the out option and finds pdMain;
  // null when there is no out option, no base document or no pdMain.
  PrivateBlockHeader* BeginOption(ZvPTXMLHandler* pBase, DEVMODEW* pDevMode, IXMLDOMElement** ppOption);
  // An On/Off option chosen by one bit of the pdMain field that field reads.
  HRESULT MainBitOnOff(ZvPTXMLHandler* pBase, IXMLDOMElement* pFeature, DEVMODEW* pDevMode, IXMLDOMElement** ppOption,
                       DWORD (*field)(const PDMAIN&), unsigned bit);
  ModelDataRecord* Header();
  HRESULT WriteStringProperty(ZvPTXMLHandler* pTicket, const WCHAR* pszName, const WCHAR* pszType,
                              const WCHAR* pszText);
  // The page-layout writers' shared steps.
  HRESULT WriteInteger(ZvPTXMLHandler* pTicket, pt::Ns ns, const WCHAR* pszName, long long value);
  HRESULT WriteString(ZvPTXMLHandler* pTicket, pt::Ns ns, const WCHAR* pszName, const WCHAR* pszText);
  PrivateBlockHeader* FindWatermark(DEVMODEW* pDevMode);
  HRESULT WriteMediaSize(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode, bool bHeight);
  HRESULT WriteScalingOffset(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode, bool bHeight);
  HRESULT WriteScalingScale(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode, bool bHeight);
  HRESULT WriteBindEdge(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode, int nWhich);
  HRESULT WriteCoverSource(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode, bool bBack, bool bDocument);
  HRESULT WriteWatermarkOrigin(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode, bool bHeight);
  // The option word of a special sheet's media: the input bin when the
  // source word has its flag (bit 0), else the media type (flag bit given).
  const WCHAR* SheetMediaName(WORD wMedia, WORD wSource, unsigned mediaFlagBit);

  // The job parameters' shared steps (dm2pt_job_parameters.cpp).
  HRESULT WriteDecimal(ZvPTXMLHandler* pTicket, const WCHAR* pszName, float value);
  // Whether the user-box number and password apply (box model, storage on,
  // storage mode 10).
  bool TakesUserBox(const PrivateBlockHeader* pMain);
  // Whether the login parameters apply (login model with login on).
  bool TakesUserLogin();

  CPTPCSupport* m_pSupport = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  uint32_t m_adwMarks[kMarkWords] = {};
  // The base document of the ParameterDef being converted.
  ZvPTXMLHandler* m_pParameterBase = nullptr;
  // The walk counter of the Feature being dispatched.
  int* m_pWalk = nullptr;
  // The user's stored recent entries, loaded by the writers that use them.
  CJobAccountingIDList m_accountingIds;
  CUserLoginList m_userLogins;
  CPrivatePrintList m_privatePrints;
  CJobEmailList m_emails;
  CJobStorageList m_storageCodes;
  CUserBoxList m_userBoxes;
};
