// The PCL XL job of a document: what the start of the document prepares,
// the preamble in front of the first page (PJL header, command-language
// header, stream header, session), the end of the job and the application's
// pass-through data.
#include <cstdio>
#include <cstring>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/feature_set_api.h"
#include "framework/print_job_api.h"
#include "pclxl_settings.h"
#include "pdl/pclxl/pdl_pclxl.h"

using xl_detail::XlSettings;
namespace field = xl_detail::field;

namespace {

// Device classes (the model's device code) with their own job framing.
constexpr DWORD kDeviceNoErrorReport = 21;
constexpr DWORD kDeviceSingleExit = 15;

// Session attributes.
constexpr BYTE kMeasureInch = 0;
constexpr BYTE kErrorReportNone = 0;
constexpr BYTE kErrorReportBackChannelAndPage = 3;
constexpr BYTE kSourceDefault = 0;
constexpr BYTE kDataOrgLowByteFirst = 1;
// The session's units when the DEVMODE has no resolution in dots per inch.
constexpr INT kFallbackResolution = 600;

// The pass-through block (draw_events.h): its head, then the data.
constexpr size_t kPassThroughHead = kPassThroughBlockHead;
constexpr size_t kPassThroughCountAt = offsetof(PassThroughBlock, cbData);
// The data begins with the escape's 16-bit length.
constexpr DWORD kPassThroughLengthPrefix = kPassThroughBlockLengthPrefix;

constexpr char kAccountingModule[] = "JtAcnt.dll";

// BeginSession in inches at the DEVMODE's resolution, then OpenDataSource.
void OpenSession(CPclXLPrinter* pWriter, const XlSettings& s) {
  const INT r = s.Resolution() > 0 ? s.Resolution() : kFallbackResolution;
  pWriter->BeginSession(kMeasureInch, static_cast<WORD>(r), static_cast<WORD>(r),
                        s.header.DeviceCode() == kDeviceNoErrorReport ? kErrorReportNone
                                                                      : kErrorReportBackChannelAndPage);
  pWriter->OpenDataSource(kSourceDefault, kDataOrgLowByteFirst);
}

}  // namespace

INT CPdlPclXL::EmitStartDoc(INT) {
  ZV_TRACE_SCOPE("CPdlPclXL::EmitStartDoc()");
  m_dwStateFlags |= kJobNotStarted;
  const XlSettings s(m_pJob);
  const ModelDataRecord* pQuality = s.pData ? s.pData->GetCurrentQualityRecord() : nullptr;
  const bool bColor = s.header.IsColorDevice() && xl_detail::RecordField<BYTE>(pQuality, 28) == 2 &&
                      (s.Main<WORD>(field::kColorMode) & 7u) != 2;
  m_nColorMode = bColor ? 2 : 1;
  if (s.SetupBit(field::kSetupAdminFlags, 6) || s.header.Has(model_header::kColorDetection)) m_bCountColorPages = 1;
  if (s.header.Has(model_header::kNoCommandLanguage)) m_bCountColorPages = 0;
  AttachWriter();
  m_pSecurityPackage = m_pJob ? static_cast<CApiSecurityPkg*>(m_pJob->GetSecurityFeatureSet()) : nullptr;
  if (m_nPageNumber == 0) m_nPageNumber = 1;
  m_nPageListIndex = 0;
  return 0;
}

void CPdlPclXL::SendJobPreamble(ULONGLONG qwPage) {
  ZV_TRACE_SCOPE("CPdlPclXL::SendJobPreamble()");
  CApiPrintJob* pJob = m_pJob;
  const XlSettings s(pJob);
  m_nPagesEnded = 1;
  m_dwStateFlags &= ~kPageEndPending;
  m_nGrayBrightness = s.Main<SHORT>(field::kGrayBrightness);
  m_nGrayContrast = s.Main<SHORT>(field::kGrayContrast);
  if (pJob) {
    m_pRender = pJob->GetRenderObject();
    m_pRenderObject = m_pRender;
  }
  AttachWriter();
  SendJobTicket(pJob);
  SendPclXlStreamHeader(pJob);
  OpenSession(m_pWriter.get(), s);
  m_wLastPatternId = 0;
  // The instruction page opens a manual-duplex job that asks for it; in the
  // two-job mode the header of the first job has set the pass toggle and the
  // page waits for the second.
  const WORD wDuplex = s.DuplexWord();
  const DWORD dwPageFlags = static_cast<DWORD>(qwPage >> 32);
  const DWORD dwPageNumber = static_cast<DWORD>(qwPage);
  if ((wDuplex & 2u) && (wDuplex & 4u) && m_bManualDuplexPass != 1 &&
      !((dwPageFlags & (1u << 8)) && dwPageNumber == 1))
    PrintManualDuplexInstructionPage();
}

void CPdlPclXL::SendSecondPassJobHeader() {
  ZV_TRACE_SCOPE("CPdlPclXL::SendSecondPassJobHeader()");
  CApiPrintJob* pJob = m_pJob;
  const XlSettings s(pJob);
  SendUEL(pJob);
  SendPJL_JOBNAME(pJob);
  SendPJL_TIMEOUT(pJob);
  SendPJL_RDYMSG(pJob);
  SendPJL_RESOLUTION(pJob);
  SendPJL_BITSPERPIXEL(pJob);
  SendPJL_ECONOMODE(pJob);
  SendPJL_KOUTBIN(pJob);
  SendPJL_KFOLD(pJob);
  if (s.pData && s.pData->CheckModelCapability()) {
    SendPJL_STAPLEOPTIONEX(pJob);
    SendPJL_KPUNCHOPTIONEX(pJob);
  } else {
    SendPJL_STAPLEOPTION(pJob);
    SendPJL_KPUNCHOPTION(pJob);
  }
  SendPJL_KROTATEDCOLLATION(pJob);
  if (s.header.Has(model_header::kJobAccounting)) SendPJL_KJOBMANAGERCODE(pJob);
  if (!SendPJL_JOBSTORAGE(pJob)) return;  // stopped without the stored access code
  if (s.header.Has(model_header::kTandemPrinting)) SendPJL_MTANDEM(pJob);
  if (s.header.IsColorDevice() && s.header.ColourUiType() > 3) {
    SendPJL_KCOLORMODE(pJob);
    SendPJL_KGLOSS(pJob);
    if (s.Main<DWORD>(field::kColorAdjustId) != 0) {
      const DWORD dwKind = s.Main<DWORD>(field::kColorAdjustMode) & 3u;
      if (dwKind == 3) {
        SendPJL_KHUE(pJob);
        SendPJL_KSATURATION(pJob);
        SendPJL_KLIGHTNESS(pJob);
        SendPJL_KCONTRAST(pJob);
      } else if (dwKind == 1) {
        SendPJL_KRGBLEVEL(pJob);
      }
    }
  }
  if ((s.DocFlags() >> 24) & 1u) SendPJL_JOBINFO(pJob);
  SendPJL_KMANUALDUPLEX(pJob);
  SendPJL_ENTERLANGUAGE(pJob);
  SendQuillcodeJobHeader(pJob);
  SendPclXlStreamHeader(pJob);
  OpenSession(m_pWriter.get(), s);
}

INT CPdlPclXL::StatisticsCopies() {
  const XlSettings s(m_pJob);
  if (((s.Setup<DWORD>(field::kSetupAdminFlags) >> 8) & 3u) == 2) return s.pDevMode ? s.pDevMode->dmCopies : 1;
  return s.Main<WORD>(field::kCopies) & 0x7FFFu;
}

INT CPdlPclXL::EmitEndDoc(INT) {
  ZV_TRACE_SCOPE("CPdlPclXL::EmitEndDoc()");
  CApiPrintJob* pJob = m_pJob;
  const XlSettings s(pJob);
  const bool bPrintManagement = s.Setup<BYTE>(field::kSetupManagementInstalled) != 0 && s.Setup<BYTE>(field::kSetupManagementOn) != 0;
  const bool bCountComment = m_bCountColorPages && (m_nColorPageCount + m_nMonoPageCount) > 0;
  if (m_dwStateFlags & kJobNotStarted) {
    // No page was started. Comments alone would make a stream no device
    // reads: they get the job's opening and closing like any job.
    if (!bPrintManagement && !bCountComment) {
      m_dwStateFlags &= ~kJobNotStarted;
      return 0;
    }
    m_dwStateFlags &= ~kJobNotStarted;
    SendJobPreamble(0);
  }
  // 1. A page left open for further logical pages ends here.
  if (m_dwStateFlags & kPageEndPending) {
    if (m_bCountColorPages && !m_bBlankPageCandidate) {
      WritePaperSizeComment();
      WritePageCountComment();
    }
    m_pWriter->EndPage(m_bBlankPageCandidate ? 0 : GetDeviceCopies(pJob));
    m_dwStateFlags &= ~kPageEndPending;
  }
  // 2-3.
  if (bPrintManagement) WritePrintManagementComments();
  if (m_bCountColorPages && (m_nColorPageCount + m_nMonoPageCount) > 0) {
    const INT nCopies = StatisticsCopies();
    char szText[64];
    const int n = std::snprintf(szText, sizeof szText, "!R! CMNT Color=%d, Mono=%d; EXIT;",
                                m_nColorPageCount * nCopies, m_nMonoPageCount * nCopies);
    if (n > 0) SendComment(szText, static_cast<size_t>(n) < sizeof szText ? static_cast<size_t>(n) : sizeof szText - 1);
  }
  // 5.
  m_pWriter->CloseDataSource();
  m_pWriter->EndSession();
  m_dwStateFlags &= ~kJobNotStarted;
  SendUEL(pJob);
  SendPJL_EOJNAME(pJob);
  SendPJL_USTATUSOFF(pJob);
  if (s.header.DeviceCode() != kDeviceSingleExit) SendUEL(pJob);
  SendQuillcodeReset(pJob);
  SendPlugInPJL(pJob, 2, -1);
  // 6.
  if (IsFeatureSetModuleInstalled(pJob, kAccountingModule)) NotifyAccountingPlugIn(pJob);
  // 7. The job's page totals.
  if (pJob && s.Setup<BYTE>(field::kSetupPageTotals)) {
    const bool bCarbon = s.Main<BYTE>(field::kCarbonCopy) != 0;
    DWORD dwCopies = bCarbon ? s.Main<WORD>(field::kCarbonCopySetCount) : (s.Main<WORD>(field::kCopies) & 0x7FFFu);
    if (bCarbon)
      for (size_t i = 0; i < field::kCarbonCopyEntries; ++i) dwCopies += s.Main<DWORD>(field::CarbonCopies(i));
    pJob->SetMonoPageCount(static_cast<DWORD>(m_nMonoPageCount) * dwCopies);
    pJob->SetColorPageCount(m_nColorMode == 1 ? 0 : static_cast<DWORD>(m_nColorPageCount) * dwCopies);
  }
  // 8-9.
  if (m_bCountColorPages)
    CreateColorCountLog(pJob, static_cast<DWORD>(m_nColorPageCount), static_cast<DWORD>(m_nMonoPageCount));
  if (s.header.Has(model_header::kOutputApiCommands)) SendQuillcode_F_ON(pJob);
  m_nPageListIndex = 0;
  return 0;
}

INT CPdlPclXL::EmitPassThrough(INT, LPVOID pRecord) {
  if (!pRecord) return 0;
  // The job hands over a block that holds its head and the bytes it counts.
  DWORD cbData;
  std::memcpy(&cbData, static_cast<const BYTE*>(pRecord) + kPassThroughCountAt, sizeof cbData);
  SendPassThroughBlock(static_cast<const BYTE*>(pRecord), kPassThroughHead + static_cast<size_t>(cbData));
  return 0;
}

INT CPdlPclXL::SendPassThroughBlock(const BYTE* pBlock, size_t cbReceived) {
  ZV_TRACE_SCOPE("CPdlPclXL::EmitPassThrough()");
  if (!pBlock || cbReceived < kPassThroughHead) return 0;
  DWORD dwFlags, cbData;
  std::memcpy(&dwFlags, pBlock, sizeof dwFlags);
  std::memcpy(&cbData, pBlock + kPassThroughCountAt, sizeof cbData);
  // A block that counts more bytes than it holds sends only what it holds.
  const size_t cbHeld = cbReceived - kPassThroughHead;
  size_t cb = cbData < cbHeld ? cbData : cbHeld;
  const BYTE* p = pBlock + kPassThroughHead;
  if (dwFlags & kPassThroughLengthPrefix) {
    if (cb < 2) return 0;
    p += 2;
    cb -= 2;
  }
  m_pWriter->PassThrough(static_cast<DWORD>(cb), p);
  return 0;
}
