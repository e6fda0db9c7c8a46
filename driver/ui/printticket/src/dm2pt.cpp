// DEVMODE to PrintTicket converter: the walk of the base document, the
// Feature dispatch and the job properties.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include "dm2pt.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dm2pt_writer_support.h"
#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/printer_data.h"
#include "framework/printer_data_api.h"
#include "framework/record_fields.h"
#include "job_properties.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "pt_xml_handler.h"

using zv::com::Bstr;
using zv::ReadAt;
using zv::com::ComPtr;
using namespace pt;

namespace {

// Builds a PrintTicket from a DEVMODE by walking the root children of a base document and sending
// each Feature, ParameterDef or Property to its converter. For a Feature, the row found in
// kFeatures names the writer that picks an option of the base document, and ConvertFeature copies
// that option into the ticket, then descends into child Features where the row asks for it. The
// written marks are shared by the whole walk, so they must be cleared before it starts. Any
// upgrade of the DEVMODE and any forced N-up must also come before the walk, because the writers
// read the settings from the DEVMODE they are handed.
constexpr DWORD kMainSignature = kPrivateBlockSignature;
// Lower bound, inclusive, for upgrading a DEVMODE that already has the current total size. Version
// 283 is used as it stands, while 284 is converted if it is below kPrivateBlockVersion.
constexpr WORD kOldestConvertedVersion = 284;
constexpr WORD kPdlChoiceBlock = 1001;

// Turns a null BSTR into an empty string, so the result can be passed on as terminated text.
std::u16string Str(const Bstr& b) { return b.Get() ? b.Str() : std::u16string(); }

}  // namespace

// The Feature dispatch: name, namespace, option writer, nested, mark. The
// paired cover names share their mark.
const IZvDM2PT::FeatureRow IZvDM2PT::kFeatures[] = {
    {Ns::Keywords, u"JobCollateAllDocuments", &IZvDM2PT::SelectJobCollateAllDocumentsOption, false, 0},
    {Ns::Keywords, u"PageOutputColor", &IZvDM2PT::SelectPageOutputColorOption, false, 1},
    {Ns::Keywords, u"JobDuplexAllDocumentsContiguously", &IZvDM2PT::SelectJobDuplexOption, false, 2},
    {Ns::Keywords, u"PageICMRenderingIntent", &IZvDM2PT::SelectPageICMRenderingIntentOption, false, 3},
    {Ns::Keywords, u"PageColorManagement", &IZvDM2PT::SelectPageColorManagementOption, false, 4},
    {Ns::Keywords, u"JobInputBin", &IZvDM2PT::SelectInputBinOption, false, 5},
    {Ns::Keywords, u"PageInputBin", &IZvDM2PT::SelectInputBinOption, false, 6},
    {Ns::Keywords, u"PageMediaType", &IZvDM2PT::SelectPageMediaTypeOption, false, 7},
    {Ns::Keywords, u"PageOrientation", &IZvDM2PT::SelectPageOrientationOption, false, 8},
    {Ns::Keywords, u"PageMediaSize", &IZvDM2PT::SelectPageMediaSizeOption, false, 9},
    {Ns::Keywords, u"PageResolution", &IZvDM2PT::SelectPageResolutionOption, false, 10},
    {Ns::Keywords, u"PageScaling", &IZvDM2PT::SelectPageScalingOption, false, 11},
    {Ns::Keywords, u"PageTrueTypeFontMode", &IZvDM2PT::SelectPageTrueTypeFontModeOption, false, 12},
    {Ns::Keywords, u"PageDeviceFontSubstitution", &IZvDM2PT::SelectPageDeviceFontSubstitutionOption, false, 13},
    {Ns::Keywords, u"JobOutputBin", &IZvDM2PT::SelectOutputBinOption, false, 14},
    {Ns::Keywords, u"PageOutputBin", &IZvDM2PT::SelectOutputBinOption, false, 15},
    {Ns::Keywords, u"JobNUpAllDocumentsContiguously", &IZvDM2PT::SelectJobNUpOption, true, 16},
    {Ns::Keywords, u"PresentationDirection", &IZvDM2PT::SelectPresentationDirectionOption, false, 17},
    {Ns::Keywords, u"JobPageOrder", &IZvDM2PT::SelectJobPageOrderOption, false, 18},
    {Ns::Keywords, u"PageMirrorImage", &IZvDM2PT::SelectPageMirrorImageOption, false, 19},
    {Ns::Keywords, u"PageNegativeImage", &IZvDM2PT::SelectPageNegativeImageOption, false, 20},
    {Ns::Keywords, u"JobOutputOptimization", &IZvDM2PT::SelectJobOutputOptimizationOption, false, 21},
    {Ns::Private, u"BorderStyle", &IZvDM2PT::SelectBorderStyleOption, false, 22},
    {Ns::Keywords, u"JobStapleAllDocuments", &IZvDM2PT::SelectJobStapleOption, false, 23},
    {Ns::Keywords, u"JobHolePunch", &IZvDM2PT::SelectJobHolePunchOption, true, 24},
    {Ns::Private, u"HoleCount", &IZvDM2PT::SelectHoleCountOption, false, 25},
    {Ns::Keywords, u"JobBindAllDocuments", &IZvDM2PT::SelectJobBindOption, true, 26},
    {Ns::Private, u"JobBindAllDocumentsFeedingEdge", &IZvDM2PT::SelectBindFeedingEdgeOption, false, 27},
    {Ns::Private, u"JobFold", &IZvDM2PT::SelectJobFoldOption, true, 28},
    {Ns::Private, u"JobFoldFace", &IZvDM2PT::SelectJobFoldFaceOption, false, 29},
    {Ns::Private, u"JobFoldOrder", &IZvDM2PT::SelectJobFoldOrderOption, false, 30},
    {Ns::Keywords, u"DocumentCoverFront", &IZvDM2PT::SelectFrontCoverOption, false, 31},
    {Ns::Keywords, u"JobPrimaryCoverFront", &IZvDM2PT::SelectFrontCoverOption, false, 31},
    {Ns::Keywords, u"DocumentCoverBack", &IZvDM2PT::SelectBackCoverOption, false, 32},
    {Ns::Keywords, u"JobPrimaryCoverBack", &IZvDM2PT::SelectBackCoverOption, false, 32},
    {Ns::Private, u"JobPageInsert", &IZvDM2PT::SelectJobPageInsertOption, false, 33},
    {Ns::Private, u"JobChapterPageInsert", &IZvDM2PT::SelectJobChapterPageInsertOption, false, 34},
    {Ns::Private, u"JobTransparencyInterleaving", &IZvDM2PT::SelectJobTransparencyInterleavingOption, false, 35},
    {Ns::Private, u"JobSeparation", &IZvDM2PT::SelectJobSeparationOption, false, 36},
    {Ns::Keywords, u"PagePoster", &IZvDM2PT::SelectPagePosterOption, true, 37},
    {Ns::Private, u"PrintFormat", &IZvDM2PT::SelectPrintFormatOption, false, 38},
    {Ns::Private, u"OverlapEdges", &IZvDM2PT::SelectOverlapEdgesOption, false, 39},
    {Ns::Private, u"CropMarks", &IZvDM2PT::SelectCropMarksOption, false, 40},
    {Ns::Private, u"AssemblyMarks", &IZvDM2PT::SelectAssemblyMarksOption, false, 41},
    {Ns::Keywords, u"PageWatermark", &IZvDM2PT::SelectPageWatermarkOption, true, 42},
    {Ns::Keywords, u"Layering", &IZvDM2PT::SelectLayeringOption, false, 43},
    {Ns::Private, u"PrintOnCover", &IZvDM2PT::SelectPrintOnCoverOption, false, 44},
    {Ns::Private, u"PageWatermarkPageSelection", &IZvDM2PT::SelectWatermarkPageSelectionOption, false, 45},
    {Ns::Private, u"JobStorage", &IZvDM2PT::SelectJobStorageOption, true, 46},
    {Ns::Private, u"JobStorageVMBList", &IZvDM2PT::SelectVirtualMailBoxOption, false, 47},
    {Ns::Private, u"JobStorageVMBPrompt", &IZvDM2PT::SelectVMBPromptOption, false, 48},
    {Ns::Private, u"JobUserBox", &IZvDM2PT::SelectJobUserBoxOption, false, 49},
    {Ns::Private, u"JobJobName", &IZvDM2PT::SelectJobJobNameOption, false, 50},
    {Ns::Private, u"JobBarcode", &IZvDM2PT::SelectJobBarcodeOption, true, 51},
    {Ns::Private, u"PrintBarcodeID", &IZvDM2PT::SelectPrintBarcodeIDOption, false, 52},
    {Ns::Private, u"BarcodePosition", &IZvDM2PT::SelectBarcodePositionOption, false, 53},
    {Ns::Private, u"BarcodeOrientation", &IZvDM2PT::SelectBarcodeOrientationOption, false, 54},
    {Ns::Private, u"JobAccounting", &IZvDM2PT::SelectJobAccountingOption, false, 55},
    {Ns::Private, u"JobUserLogin", &IZvDM2PT::SelectJobUserLoginOption, false, 56},
    {Ns::Private, u"JobColorPageCount", &IZvDM2PT::SelectJobColorPageCountOption, false, 57},
    {Ns::Private, u"JobEmailNotification", &IZvDM2PT::SelectJobEmailNotificationOption, false, 58},
    {Ns::Private, u"JobSuspendMode", &IZvDM2PT::SelectJobSuspendModeOption, false, 59},
    {Ns::Private, u"JobSaveAndPrint", &IZvDM2PT::SelectJobSaveAndPrintOption, false, 60},
    {Ns::Private, u"JobLeanPrint", &IZvDM2PT::SelectJobLeanPrintOption, false, 61},
    {Ns::Private, u"JobGlossMode", &IZvDM2PT::SelectJobGlossModeOption, false, 62},
    {Ns::Private, u"JobBlackText", &IZvDM2PT::SelectJobBlackTextOption, false, 63},
    {Ns::Private, u"JobBlackGraphics", &IZvDM2PT::SelectJobBlackGraphicsOption, false, 64},
    {Ns::Private, u"JobPrintGraysWithBlackToner", &IZvDM2PT::SelectPrintGraysWithBlackTonerOption, false, 65},
    {Ns::Private, u"JobEdgeSmoothing", &IZvDM2PT::SelectJobEdgeSmoothingOption, false, 66},
    {Ns::Private, u"JobPatternScaling", &IZvDM2PT::SelectPatternScalingOption, false, 67},
    {Ns::Private, u"PagePatternScaling", &IZvDM2PT::SelectPatternScalingOption, false, 68},
    {Ns::Private, u"JobColorCorrection", &IZvDM2PT::SelectJobColorCorrectionOption, false, 69},
    {Ns::Private, u"JobColorAdjustment", &IZvDM2PT::SelectJobColorAdjustmentOption, false, 70},
    {Ns::Private, u"PageColorTrapping", &IZvDM2PT::SelectPageColorTrappingOption, false, 71},
    {Ns::Private, u"JobScreenMode", &IZvDM2PT::SelectJobScreenModeOption, false, 72},
    {Ns::Private, u"JobOverPrintMode", &IZvDM2PT::SelectJobOverPrintModeOption, false, 73},
};
// Counts rows, not marks: the two cover pairs share marks 31 and 32, so there are two more rows
// than distinct marks. A new mark must stay below kMarkWords * 32 = 512, the number of bits in
// m_adwMarks.
const size_t IZvDM2PT::kFeatureCount = sizeof(kFeatures) / sizeof(kFeatures[0]);

// The support object is allocated without throwing, so m_pSupport may be null afterwards; code
// that needs it calls EnsureSupport first, which tries again.
IZvDM2PT::IZvDM2PT(CApiPrinterData* pPrinterData)
    : m_pSupport(new (std::nothrow) CPTPCSupport()), m_pPrinterData(pPrinterData) {
  ResetWrittenFeatures();
}

// Frees the support object alone. The printer data belongs to the caller and has to outlive this
// converter.
IZvDM2PT::~IZvDM2PT() { delete m_pSupport; }

// Lets one converter handle several documents. With marks left from an earlier run,
// SelectFeatureOption would report those Features as done and the new ticket would lack them.
void IZvDM2PT::ResetWrittenFeatures() {
  for (uint32_t& w : m_adwMarks) w = 0;
}

bool IZvDM2PT::EnsureSupport() {
  if (!m_pSupport) m_pSupport = new (std::nothrow) CPTPCSupport();
  return m_pSupport != nullptr;
}

PrivateBlockHeader* IZvDM2PT::FindMain(DEVMODEW* pDevMode) {
  return pDevMode ? CPTPCSupport::FindPrivateData(pDevMode, kBlockIdMain, 0) : nullptr;
}

// Begin is evaluated before pBase is tested, so the out option is cleared even when there is no
// base document.
PrivateBlockHeader* IZvDM2PT::BeginOption(ZvPTXMLHandler* pBase, DEVMODEW* pDevMode, IXMLDOMElement** ppOption) {
  if (!pt::dm2pt::Begin(ppOption) || !pBase) return nullptr;
  return FindMain(pDevMode);
}

ModelDataRecord* IZvDM2PT::Header() { return m_pPrinterData ? m_pPrinterData->GetModelHeader() : nullptr; }

// The public part of the DEVMODE must fit into cbDevMode before dmSize and dmDriverExtra are read
// from it. Their sum is formed as a DWORD, so two WORDs of 65535 give 131070 instead of wrapping.
// Errors of single children are collected during the walk, so a ticket can be partly filled even
// when a failure is returned.
HRESULT IZvDM2PT::DevModeToPrintTicket(DWORD cbDevMode, DEVMODEW* pDevMode, IXMLDOMDocument2* pTicket,
                                       IXMLDOMDocument2* pBase) {
  if (cbDevMode == 0 || !pDevMode || !pTicket || !pBase) return E_INVALIDARG;
  // Nothing is read beyond the bytes given.
  if (cbDevMode < kDevModeWPublicSize ||
      static_cast<DWORD>(pDevMode->dmSize) + pDevMode->dmDriverExtra > cbDevMode)
    return E_INVALIDARG;

  ZvPTXMLHandler ticket, base;
  HRESULT hr = ticket.SetDocument(pTicket);
  // A success code other than S_OK, such as S_FALSE, also means there is no usable document, and
  // is turned into a real error for the caller.
  if (hr != S_OK) return FAILED(hr) ? hr : E_INVALIDARG;
  hr = base.SetDocument(pBase);
  if (hr != S_OK) {
    // This return skips the cleanup at the end of the method, so the ticket's two releases are
    // repeated here.
    ticket.ReleaseRootElement();
    pTicket->Release();
    return FAILED(hr) ? hr : E_INVALIDARG;
  }

  // An older DEVMODE is converted to the current layout first.
  std::vector<BYTE> converted;
  // pWork is the DEVMODE all later steps use. It stays on the caller's buffer unless a conversion
  // succeeds, and then points into the vector, which is declared at this level so that it lives
  // until the walk is over.
  DEVMODEW* pWork = pDevMode;
  const DWORD cbGiven = static_cast<DWORD>(pDevMode->dmSize) + pDevMode->dmDriverExtra;
  // Any total size other than the current one counts as old, whether smaller or larger. With the
  // right size, the version in the main private block decides.
  bool bOld = cbGiven != kDevModeWSize;
  if (!bOld && m_pPrinterData) {
    const PrivateBlockHeader* pMain = m_pPrinterData->FindMainPrivateData(pDevMode);
    bOld = pMain && pMain->dwSignature == kMainSignature && pMain->wVersion >= kOldestConvertedVersion &&
           pMain->wVersion < kPrivateBlockVersion;
  }
  // Without printer data there is nothing to convert with, and a DEVMODE of another size is walked
  // unchanged.
  if (bOld && m_pPrinterData) {
    // The printer data's DEVMODE is rebuilt with defaults, to serve as the starting content of the
    // conversion target.
    m_pPrinterData->FreeDevModeW();
    m_pPrinterData->CreateDefaultDevMode();
    DEVMODEW* pDefault = m_pPrinterData->GetDevModeW();
    // The conversion routine is called through CPrinterData. For printer data of another class the
    // cast gives null and the caller's DEVMODE stays in use.
    auto* pData = dynamic_cast<CPrinterData*>(m_pPrinterData);
    if (pDefault && pData) {
      converted.assign(kDevModeWSize, 0);
      // The defaults are copied only when they have exactly the size of the buffer, which keeps
      // the copy within both. Otherwise the conversion starts from zeros.
      if (static_cast<DWORD>(pDefault->dmSize) + pDefault->dmDriverExtra == kDevModeWSize)
        std::memcpy(converted.data(), pDefault, kDevModeWSize);
      DWORD cbOut = kDevModeWSize;
      // Zero means success here. On any other result the half-filled buffer is dropped and pWork
      // keeps pointing to the caller's DEVMODE.
      if (pData->JtCDMConvertDevMode(pDevMode, cbGiven, reinterpret_cast<DEVMODEW*>(converted.data()), &cbOut) ==
          0)
        pWork = reinterpret_cast<DEVMODEW*>(converted.data());
      else
        converted.clear();
    }
  }

  // The ticket takes the base document's prefixes for the keywords and the
  // private namespace when it has none of its own.
  for (const WCHAR* uri : {kPsk, kPriv}) {
    Bstr mine, theirs;
    const HRESULT hrMine = ticket.GetNamespacePrefix(uri, mine.Out());
    // An empty prefix counts as none, so a namespace bound without a prefix does not keep the base
    // document's prefix from being declared.
    if (hrMine == S_OK && mine.Length() > 0) continue;
    if (base.GetNamespacePrefix(uri, theirs.Out()) == S_OK && theirs.Length() > 0)
      ticket.DeclareNamespace(uri, theirs.Get());
  }

  ResetWrittenFeatures();

  if (m_pPrinterData) {
    // The PDL chosen for the document.
    const PrivateBlockHeader* pPdl = m_pPrinterData->FindPrivateBlock(kPdlChoiceBlock, 0);
    // Byte 64 lies inside the block only from a size of 65 on, hence the size test before the
    // read. A zero byte leaves the printer setup as it is.
    if (pPdl && pPdl->dwSize > 64 && ReadAt<BYTE>(pPdl, 64)) m_pPrinterData->OverwritePrinterSetupPDL(pPdl);
    // A print policy that forces N-up.
    PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
    PrivateBlockHeader* pMain = FindMain(pWork);
    // The policy applies only while the DEVMODE asks for one page per sheet; a user's own N-up of
    // 2 or more is kept. The change is made in place in pWork, which is the caller's DEVMODE when
    // no conversion took place.
    if (pSetup && pSetup->bVqpm && pMain && (MainFields(pMain)->Vqpm.dwPolicyFlags & 0x8) &&
        MainFields(pMain)->Nup.wPagesPerSheet == 1) {
      const WORD pages = MainFields(pMain)->Vqpm.bNup;
      MainFields(pMain)->Nup.wPagesPerSheet = pages;
      WORD w232 = pSetup->wTpdlOptions;
      // Bit 0x8000 of the setup options follows the forced count: set for anything but 1, cleared
      // for 1. It is kept in step with the DEVMODE so that both describe the same layout.
      w232 = pages != 1 ? static_cast<WORD>(w232 | 0x8000) : static_cast<WORD>(w232 & ~0x8000);
      pSetup->wTpdlOptions = w232;
      DWORD w504 = MainFields(pMain)->Nup.dwFlags;
      // Bit 0x8 goes with the counts 2, 6, 8 and 12. A forced 2 sets both this bit and 0x8000,
      // whereas a forced 4 sets 0x8000 and clears this one.
      w504 = (pages == 2 || pages == 6 || pages == 8 || pages == 12) ? (w504 | 0x8) : (w504 & ~0x8u);
      MainFields(pMain)->Nup.dwFlags = w504;
    }
  }

  // Every root child of the base document; one child's error does not end
  // the walk, and the first failure is the result.
  HRESULT hrLast = S_OK, hrFirstFailure = S_OK;
  ComPtr<IXMLDOMNode> child;
  IXMLDOMElement* pRoot = base.RootElement();
  // A missing root becomes E_FAIL. The child pointer then stays null, the loop is skipped and
  // control still reaches the releases below.
  hr = pRoot ? pRoot->get_firstChild(&child) : E_FAIL;
  if (FAILED(hr)) hrFirstFailure = hr;
  while (child) {
    DOMNodeType type = NODE_INVALID;
    ComPtr<IXMLDOMElement> element;
    // Text, comments and other non-element nodes are passed over without touching the result.
    if (SUCCEEDED(child->get_nodeType(&type)) && type == NODE_ELEMENT &&
        SUCCEEDED(child->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element)))) {
      HRESULT hrChild = S_OK;
      bool handled = true;
      int kind = kKindOther;
      // If the kind cannot be determined, handled stays true and the error is recorded below like
      // that of a converter.
      if (FAILED(hrChild = ZvPTXMLHandler::GetElementKindOf(element.Get(), &kind))) {
      } else {
        switch (kind) {
          case kKindFeature: {
            int nested = 0;
            // The null parent marks a Feature at the root; nested ones get their ticket Feature as
            // parent from ConvertSubFeatures. The nested flag has no further use at this level.
            hrChild = ConvertFeature(nullptr, &ticket, &base, element.Get(), pWork, &nested);
            break;
          }
          case kKindParameterDef: hrChild = ConvertParameter(&ticket, &base, element.Get(), pWork); break;
          case kKindProperty: hrChild = ConvertProperty(&ticket, &base, element.Get()); break;
          // Root elements of other kinds are ignored and leave the last result as it was.
          default: handled = false; break;
        }
      }
      if (handled || FAILED(hrChild)) {
        hrLast = hrChild;
        if (FAILED(hrChild) && SUCCEEDED(hrFirstFailure)) hrFirstFailure = hrChild;
      }
    }
    ComPtr<IXMLDOMNode> next;
    // Without the next sibling the walk cannot go on, so this error ends it, unlike an error from
    // a converter. An earlier failure still takes precedence as the result.
    if (FAILED(hr = child->get_nextSibling(&next))) {
      if (SUCCEEDED(hrFirstFailure)) hrFirstFailure = hr;
      break;
    }
    child = std::move(next);
  }

  ticket.ReleaseRootElement();
  base.ReleaseRootElement();
  pTicket->Release();
  pBase->Release();
  if (FAILED(hrFirstFailure)) return hrFirstFailure;
  // With no failure the last handled child decides, and S_FALSE becomes S_OK because finding
  // nothing to write is not an error for the caller.
  return hrLast == S_FALSE ? S_OK : hrLast;
}

// Runs one selection round for an ordinary Feature, and one per mailbox for a writer that leaves
// the walk counter non-zero. Such a writer must set the counter back to 0 to end the loop. The
// result is that of the last round, unless creating the ticket Feature or copying an option fails,
// which returns at once.
HRESULT IZvDM2PT::ConvertFeature(IXMLDOMElement* pParent, ZvPTXMLHandler* pTicket, ZvPTXMLHandler* pBase,
                                 IXMLDOMElement* pFeature, DEVMODEW* pDevMode, int* pNested) {
  if (!pFeature || !pTicket || !pBase) return S_FALSE;
  if (pNested) *pNested = 0;
  Bstr ns, local;
  HRESULT hr = pBase->GetNameAttribute(pFeature, ns.Out(), local.Out());
  if (hr != S_OK) return hr;
  // The names as the terminated texts the BSTRs hold (an empty one for none).
  const WCHAR* const pszNs = ns.Get() ? ns.Get() : u"";
  const WCHAR* const pszLocal = local.Get() ? local.Get() : u"";
  int walk = 0, nested = 0;
  ComPtr<IXMLDOMElement> ticketFeature;
  do {
    ComPtr<IXMLDOMElement> option;
    hr = SelectFeatureOption(pBase, pDevMode, pFeature, pszNs, pszLocal, &option, &nested, &walk);
    if (hr == S_OK && option) {
      // The ticket Feature is created with the first option found, so a Feature without a selected
      // option leaves no empty element behind. Later rounds add their options to the same element.
      if (!ticketFeature) {
        hr = pTicket->ReplaceFeature(pParent, pszNs, pszLocal, nullptr, nullptr, &ticketFeature);
        if (FAILED(hr)) return hr;
        if (!ticketFeature) return E_FAIL;
      }
      ComPtr<IXMLDOMElement> copy;
      hr = ZvPTXMLHandler::CopyTreeWithoutProperties(pBase, pTicket, option.Get(), ticketFeature.Get(), &copy);
      if (FAILED(hr)) return hr;
      if (copy) {
        // The constrained attribute states an option's availability in the capabilities and has no
        // place in a ticket.
        pTicket->RemoveAttribute(copy.Get(), u"constrained");
        ComPtr<IXMLDOMNode> moved;
        // In the DOM, appending a node that already has a parent moves it, so the copy ends up in
        // the Feature once, as its last child.
        if (FAILED(hr = ticketFeature->appendChild(copy.Get(), &moved))) return hr;
      }
      // Child Features follow once the last round has delivered its option. For example, a
      // PresentationDirection Feature inside JobNUpAllDocumentsContiguously is written below the
      // ticket's N-up Feature. Passing nested down lets the children overwrite it.
      if (nested && walk == 0)
        hr = ConvertSubFeatures(ticketFeature.Get(), pTicket, pBase, pFeature, pDevMode, &nested);
    }
    // The mailbox walk goes on past a mailbox the base document lacks, the
    // first one included.
  } while (walk != 0);
  if (pNested) *pNested = nested;
  return hr;
}

// Recurses through ConvertFeature for the direct children that are Features and skips everything
// else. An error in moving along the children returns at once; otherwise the result is that of the
// last child Feature, or S_OK if there is none.
HRESULT IZvDM2PT::ConvertSubFeatures(IXMLDOMElement* pTicketFeature, ZvPTXMLHandler* pTicket, ZvPTXMLHandler* pBase,
                                     IXMLDOMElement* pFeature, DEVMODEW* pDevMode, int* pNested) {
  if (!pFeature) return S_FALSE;
  HRESULT hr = S_OK;
  ComPtr<IXMLDOMNode> child;
  HRESULT hrWalk = pFeature->get_firstChild(&child);
  if (FAILED(hrWalk)) return hrWalk;
  while (child) {
    ComPtr<IXMLDOMElement> element;
    DOMNodeType type = NODE_INVALID;
    int kind = kKindOther;
    if (SUCCEEDED(child->get_nodeType(&type)) && type == NODE_ELEMENT &&
        SUCCEEDED(child->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element))) &&
        SUCCEEDED(ZvPTXMLHandler::GetElementKindOf(element.Get(), &kind)) && kind == kKindFeature)
      hr = ConvertFeature(pTicketFeature, pTicket, pBase, element.Get(), pDevMode, pNested);
    ComPtr<IXMLDOMNode> next;
    if (FAILED(hrWalk = child->get_nextSibling(&next))) return hrWalk;
    child = std::move(next);
  }
  return hr;
}

// S_OK does not by itself mean that an option was found: an unknown namespace, an unknown name and
// a name already marked all return S_OK with a null option. Callers have to test both.
HRESULT IZvDM2PT::SelectFeatureOption(ZvPTXMLHandler* pBase, DEVMODEW* pDevMode, IXMLDOMElement* pFeature,
                                      const WCHAR* pszNs, const WCHAR* pszLocal, IXMLDOMElement** ppOption,
                                      int* pNested, int* pWalk) {
  if (ppOption) *ppOption = nullptr;
  if (!pDevMode || !pFeature || !pszLocal) return S_FALSE;
  const std::u16string_view ns(pszNs ? pszNs : u"");
  Ns role;
  if (zv::SameUnits(ns, kPsk))
    role = Ns::Keywords;
  else if (zv::SameUnits(ns, kPriv))
    role = Ns::Private;
  else
    return S_OK;
  const FeatureRow* pRow = FindFeatureRow(role, pszLocal);
  if (!pRow) return S_OK;
  const FeatureRow& row = *pRow;
  // Covers repeated names as well as paired ones. If DocumentCoverFront comes first in the base
  // document, JobPrimaryCoverFront finds mark 31 set and is skipped, and the other way round.
  if (IsMarked(row.wMark)) return S_OK;
  HRESULT hr = S_OK;
  if (row.pfnWriter) {
    // The writer signature has no room for the walk counter, so it is passed through this member.
    // It points to a local of ConvertFeature and must be cleared right after the call.
    m_pWalk = pWalk;
    hr = (this->*row.pfnWriter)(pBase, pFeature, pDevMode, ppOption);
    m_pWalk = nullptr;
    // Set even when the writer found no option; ConvertFeature goes down to the child Features
    // only if there is one.
    if (row.bNested && pNested) *pNested = 1;
  }
  // The mark is set whatever the writer returned, so a later Feature with the same mark is not
  // tried again. While a walk is running it stays clear, or the next round would be refused as
  // already done. Mark 33, for instance, is bit 1 of word 1.
  if (!pWalk || *pWalk == 0) Mark(row.wMark);
  return hr;
}

// FirstRowOf builds its map once per row type from the first table it is given, so a second table
// of FeatureRow rows could not be looked up through it. For duplicate names within a namespace the
// earlier row wins.
const IZvDM2PT::FeatureRow* IZvDM2PT::FindFeatureRow(pt::Ns ns, std::u16string_view name) {
  return dm2pt_detail::FirstRowOf(kFeatures, kFeatureCount, ns, name);
}

// The base document supplies only the name of the property; the value comes from the writer. Names
// outside the private namespace or missing from the table write nothing and return S_OK.
HRESULT IZvDM2PT::ConvertProperty(ZvPTXMLHandler* pTicket, ZvPTXMLHandler* pBase, IXMLDOMElement* pProperty) {
  if (!pProperty || !pTicket || !pBase) return S_FALSE;
  Bstr ns, local;
  HRESULT hr = pBase->GetNameAttribute(pProperty, ns.Out(), local.Out());
  if (hr != S_OK) return hr;
  if (!zv::SameUnits(ns.View(), kPriv)) return S_OK;
  using Writer = HRESULT (IZvDM2PT::*)(ZvPTXMLHandler*);
  static const struct {
    const char16_t* name;
    Writer writer;
  } kProperties[] = {
      {u"JobPagesPerSheet", &IZvDM2PT::WriteJobPagesPerSheet},
      {u"JobHardDiskSupport", &IZvDM2PT::WriteJobHardDiskSupport},
      {u"JobRamSupport", &IZvDM2PT::WriteJobRamSupport},
      {u"JobUserName", &IZvDM2PT::WriteJobUserName},
      {u"JobNameSize", &IZvDM2PT::WriteJobNameSize},
  };
  for (const auto& p : kProperties)
    if (local.View() == p.name) return (this->*p.writer)(pTicket);
  return S_OK;
}

// Properties written here have no parent element, a name in the private namespace and a type from
// XML Schema, given as a local name such as "integer".
HRESULT IZvDM2PT::WriteStringProperty(ZvPTXMLHandler* pTicket, const WCHAR* pszName, const WCHAR* pszType,
                                      const WCHAR* pszText) {
  return pTicket->SetProperty(nullptr, kPriv, pszName, kXsd, pszType, pszText, nullptr);
}

// The value is the constant 1 and does not follow the N-up setting of the DEVMODE.
HRESULT IZvDM2PT::WriteJobPagesPerSheet(ZvPTXMLHandler* pTicket) {
  return WriteStringProperty(pTicket, u"JobPagesPerSheet", u"integer", u"1");
}

HRESULT IZvDM2PT::WriteJobHardDiskSupport(ZvPTXMLHandler* pTicket) {
  return WriteStringProperty(pTicket, u"JobHardDiskSupport", u"string",
                             jobprops::HardDiskSupport(m_pPrinterData) ? u"On" : u"Off");
}

HRESULT IZvDM2PT::WriteJobRamSupport(ZvPTXMLHandler* pTicket) {
  return WriteStringProperty(pTicket, u"JobRamSupport", u"string",
                             jobprops::RamSupport(m_pPrinterData) ? u"On" : u"Off");
}

HRESULT IZvDM2PT::WriteJobNameSize(ZvPTXMLHandler* pTicket) {
  WORD size = 0;
  // When no size is available the property is left out, which is not an error.
  if (!jobprops::NameSize(m_pPrinterData, &size)) return S_OK;
  const std::u16string s = zv::Utf8ToUtf16(std::to_string(size));
  return WriteStringProperty(pTicket, u"JobNameSize", u"integer", s.c_str());
}

void IZvDM2PT::GetUserName(char* pszName, size_t cbName) { jobprops::UserNameBytes(m_pPrinterData, pszName, cbName); }

HRESULT IZvDM2PT::WriteJobUserName(ZvPTXMLHandler* pTicket) {
  // The Unicode path needs both bit 0x800 of the model header field at offset 206 and a Unicode
  // model.
  const bool bUnicode = (ReadMDField<DWORD>(Header(), 206) & 0x800) && CPTPCSupport::IsUnicodeModel();
  // The support object is created only if the Unicode path is taken. If that allocation fails,
  // null is passed, the same as for a model without Unicode.
  const std::u16string name = jobprops::UserNameText(m_pPrinterData, bUnicode && EnsureSupport() ? m_pSupport : nullptr);
  return WriteStringProperty(pTicket, u"JobUserName", u"string", name.c_str());
}

// Writes a ParameterInit holding the default value of a ParameterDef that the base document
// declares unconditionally mandatory. One that is not leaves the ticket unchanged with S_OK, while
// a missing property or value ends the method with the result of that lookup.
HRESULT IZvDM2PT::InitMandatoryParameter(ZvPTXMLHandler* pTicket, ZvPTXMLHandler* pBase, IXMLDOMElement* pDef,
                                         const WCHAR* pszNs, const WCHAR* pszLocal) {
  if (!pTicket || !pBase || !pDef) return S_FALSE;
  ComPtr<IXMLDOMElement> mandatory;
  HRESULT hr = pBase->FindNamedElement(pDef, kPsf, u"Property", kPsf, u"Mandatory", &mandatory);
  if (hr != S_OK) return hr;
  // Room for 32 characters and the terminator.
  WCHAR text[33] = {};
  if ((hr = pBase->GetValueText(mandatory.Get(), text, 33)) != S_OK) return hr;
  Bstr prefix;
  std::u16string expected;
  // The value is a qualified name written with the base document's own keyword prefix, so the
  // expected text is built from that prefix: "psk" gives "psk:Unconditional".
  if (pBase->GetNamespacePrefix(kPsk, prefix.Out()) == S_OK && prefix.Length() > 0)
    expected = prefix.Str() + u":Unconditional";
  else
    expected = u"Unconditional";
  // The text read above holds at most 32 characters, so the expected name is cut to the same
  // length. ":Unconditional" takes 14 of them, which leaves prefixes of up to 18 characters whole.
  if (expected.size() > 32) expected.resize(32);
  if (std::u16string_view(text) != expected) return S_OK;
  ComPtr<IXMLDOMElement> typeProp, defaultProp;
  WCHAR type[33] = {}, value[33] = {};
  if ((hr = pBase->FindNamedElement(pDef, kPsf, u"Property", kPsf, u"DataType", &typeProp)) != S_OK) return hr;
  if ((hr = pBase->GetValueText(typeProp.Get(), type, 33)) != S_OK) return hr;
  if ((hr = pBase->FindNamedElement(pDef, kPsf, u"Property", kPsf, u"DefaultValue", &defaultProp)) != S_OK) return hr;
  if ((hr = pBase->GetValueText(defaultProp.Get(), value, 33)) != S_OK) return hr;
  // The data type is a QName ("xsd:integer"): its local part names the type.
  Bstr typeLocal;
  if (FAILED(hr = ZvXMLHandler::GetLocalPart(type, typeLocal.Out()))) return hr;
  const std::u16string typeText = Str(typeLocal);
  // The type is passed as the XML Schema namespace plus a local name, so the base document's
  // prefix for that namespace does not reach the ticket.
  return pTicket->SetParameterInit(pszNs, pszLocal, kXsd, typeText.c_str(), value);
}
