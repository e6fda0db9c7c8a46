// The emitter's document flow: attaching the job, settings changes, the
// start of the document, the job header that opens every job, the end of a
// page and of a sheet, the end of the document and the device-space
// sections.
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "framework/debug.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_setup.h"
#include "pdl/ps/pdl_tpdl.h"
#include "platform/clock.h"
#include "ps_settings.h"

namespace mh = model_header;

using ps_detail::PsSettings;

namespace {

// Flags of the job's page-list entries.
constexpr DWORD kPageListNoDuplexEnd = 0x10;
constexpr DWORD kPageListSecondPass = 0x20;

}  // namespace

// ---- Output ----

void CPdlTpdl::Bytes(const void* p, size_t cb) {
  if (!m_pJob || !p || !cb) return;
  // The operator writer's pending line goes first.
  m_pPrinter->WriteDirect(p, cb);
  m_nBytesWritten += cb;
}

void CPdlTpdl::Text(const char* pszText) {
  if (pszText) Bytes(pszText, std::strlen(pszText));
}

void CPdlTpdl::Line(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  const int n = std::vsnprintf(m_szLine, sizeof m_szLine, pszFormat, args);
  va_end(args);
  if (n <= 0) return;
  size_t cb = static_cast<size_t>(n);
  if (cb >= sizeof m_szLine) {
    // Cut at the buffer's end; a line keeps its line end, so that the next
    // line never runs on in it.
    cb = sizeof m_szLine - 1;
    const size_t cchFormat = std::strlen(pszFormat);
    if (cchFormat && pszFormat[cchFormat - 1] == '\n') m_szLine[cb - 1] = '\n';
  }
  Bytes(m_szLine, cb);
}

void CPdlTpdl::ResetWriterState() { m_pPrinter->ResetGraphicsState(); }

void CPdlTpdl::ResetWriterClip() { m_pPrinter->ResetClip(); }

void CPdlTpdl::ShowWriterPage(bool bErase) { m_pPrinter->ShowPage(bErase); }

bool CPdlTpdl::IsPointsMode() { return (m_dwState & kStateEps) || (m_pJob && m_pJob->GetPassThroughMode()); }

// ---- Job setup ----

void CPdlTpdl::SetPrintJob(CApiPrintJob* pJob) {
  m_pJob = pJob;
  m_pPrintJob = pJob;
  SetFontJob(pJob);
  m_pPrinter->SetJob(pJob);
  if (pJob) {
    m_pRender = pJob->GetRenderObject();
    m_pRenderObject = m_pRender;
  }
}

void CPdlTpdl::DevModeChanged() {
  if (!m_pJob) return;
  m_pRender = m_pJob->GetRenderObject();
  m_pRenderObject = m_pRender;
  const PsSettings s(m_pJob);
  if (!s.pData || !s.pDevMode) return;
  INT nOrientation;
  bool bForced = false;
  SHORT sSaved = 0;
  if (s.Main<BYTE>(offsetof(PDMAIN, bNo1200Dpi))) {
    sSaved = m_pJob->ForcePortrait();
    bForced = true;
    nOrientation = s.pDevMode->dmOrientation;
  } else {
    const DWORD* pState = m_pJob->GetPageState();
    nOrientation = pState ? static_cast<INT>((pState[0] >> 4) & 0xFu) : 1;
  }
  POINTL offset{0, 0};
  SIZEL size{0, 0};
  s.pData->GetPrintableOffsetDevUnits(&offset, nOrientation);
  s.pData->GetPrintableSizeDevUnits(&size, nOrientation, m_pJob);
  if (bForced) m_pJob->RestoreOrientation(sSaved);
  const INT nResX = s.pDevMode->dmPrintQuality;
  const INT nResY = s.pDevMode->dmYResolution;
  if (m_nPageNumber > 1) {
    if (nResX != m_nResX || nResY != m_nResY)
      m_dwSetupFlags |= 1u;
    else
      m_dwSetupFlags &= ~1u;
  }
  m_nResX = nResX;
  m_nResY = nResY;
  m_rcImageable = {offset.x, offset.y, offset.x + size.cx, offset.y + size.cy};
  // Brush patterns at the scale of every language: the common base's.
  m_fPatternScale = static_cast<FLOAT>(GetPatternScale());
}

// ---- Document ----

INT CPdlTpdl::EmitStartDoc(INT) {
  ZV_TRACE_SCOPE("CPdlTpdl::EmitStartDoc()");
  m_pendingPassThrough.clear();
  m_byPassThroughFlags &= static_cast<BYTE>(~kPassInjection);
  const PsSettings s(m_pJob);
  if (s.MainBit(offsetof(PDMAIN, Duplex.wFlags), 1)) m_bReplayQueue = 1;
  LeaveApplicationSpace();
  m_nPageNumber = 1;
  if (m_nDuplexListIndex == 0) m_nDuplexListIndex = 1;
  m_bJobHeaderPending = 1;
  m_nPageListIndex = 0;
  m_bPageListAdvanced = 0;
  return 0;
}

void CPdlTpdl::WriteJobHeader() {
  CApiPrintJob* pJob = m_pJob;
  const PsSettings s(pJob);
  if (!pJob || !s.pData) return;
  const ModelHeaderWords& h = s.header;
  // 1-3
  if (h.Has(mh::kOutputApiCommands)) SendQuillcode_F_OF(pJob);
  SendPlugInJobControl(1, -1);
  m_pRender = pJob->GetRenderObject();
  m_pRenderObject = m_pRender;
  if (s.SetupBit(offsetof(PRINTER_SETUP, wTpdlOptions), 2) && !s.SetupBit(offsetof(PRINTER_SETUP, dwRasterFlags), 0))
    m_dwState |= kStatePageMatrix;
  else
    m_dwState &= ~kStatePageMatrix;
  // 4
  if (IsQuillcodeEnabled(pJob)) {
    Text("!R! SEM 9;EXIT;\n");
    if (h.Has(mh::kZeroPaperSize) || h.Has(mh::kCategoryLs)) Text("!R!SPSZ0,0;EXIT;\n");
  }
  // 5
  if (h.Has(mh::kJobLog)) {
    SendUEL(pJob);
    SendPJL_JOBNAME(pJob);
  } else {
    Line("%c%c-12345X@PJL JOB\n", 27, 37);
  }
  // 6-8
  if (h.LeanPrintLevels() > 0)
    SendPJL_ECONOMODE_LEVEL(pJob);
  else if (h.Has(mh::kSeveralLeanPrintLevels))
    SendPJL_KECOPLEVEL(pJob);
  else
    SendPJL_ECONOMODE(pJob);
  SendPJL_BOOKLET(pJob);
  if (h.Has(mh::kFeedingEdge)) {
    SendPJL_KFEEDEDGE(pJob);
    SendPJL_KMIXEDBIND(pJob);
  }
  // 9
  if (s.SetupBit(offsetof(PRINTER_SETUP, sAdminFlags.dwFlags), 3))
    SendPJL_RDYMSG(pJob);
  else if (!h.Has(mh::kNoReadyMessageReset) && !h.Has(mh::kNoReadyMessage) && !h.Has(mh::kJobAccounting))
    Text("@PJL RDYMSG DISPLAY=\"\"\n");
  // 10-16
  SendPJL_SETVQPM2(pJob);
  if (s.Setup<BYTE>(offsetof(PRINTER_SETUP, sAdminFlags2.bUserLogin))) SendPJL_SETUSERLOGIN(pJob);
  if (h.Has(mh::kUserBox)) SendPJL_SETUSERBOX(pJob);
  if (s.SetupBit(offsetof(PRINTER_SETUP, sAdminFlags.dwFlags), 6)) SendPJL_INFO(pJob);
  if (s.SetupBit(offsetof(PRINTER_SETUP, sAdminFlags.dwFlags), 21)) SendPJL_APPCOMMENT(pJob);
  SendPJL_DOMAINNAME(pJob);
  if (s.Main<BYTE>(offsetof(PDMAIN, bCarbonCopy))) SendPJL_CARBONCOPY(pJob);
  if (h.Has(mh::kJobLog)) {
    SendPJL_SETUSERNAME(pJob);
    SendPJL_SETJOBNAME(pJob);
  }
  // 17
  if (h.Has(mh::kNoJobBlocks)) SendFinishingPjl();
  // 18-20
  const DWORD dwColorClass = h.ColourUiType();
  const bool bColorModel = h.Has(mh::kColorDevice);
  if (bColorModel && dwColorClass >= 4) SendPJL_COLORADJUST(pJob);
  if (h.Has(mh::kColorTrapping)) SendPJL_KTRAPPING(pJob);
  if (h.Has(mh::kNupCount)) SendPJL_KPAGESPERSHEET(pJob);
  if (h.Has(mh::kHalfSpeedOption)) SendPJL_KHALFSPEEDMODE(pJob);
  if (h.Has(mh::kBarcodeAdjustment)) SendPJL_KBARCODEWIDTHADJMODE(pJob);
  const DWORD dwColorMode = s.Main<WORD>(offsetof(PDMAIN, Color.wColorMode)) & 7u;
  if (bColorModel && dwColorClass >= 4 && dwColorMode != 2) {
    const bool bExcept =
        s.Setup<BYTE>(offsetof(PRINTER_SETUP, bPdlId)) == 3 && s.Main<WORD>(offsetof(PDMAIN, wOverPrint)) != 0 &&
        s.SetupBit(offsetof(PRINTER_SETUP, wTpdlOptions), 2) &&
        !s.SetupBit(offsetof(PRINTER_SETUP, dwRasterFlags), 0) && !s.MainBit(offsetof(PDMAIN, dwFlags), 28);
    if (!bExcept) SendPJL_KCOLORPRODUCT(pJob);
  }
  // 21-23
  if (s.MainBit(offsetof(PDMAIN, Duplex.wFlags), 1) && m_bSecondPass && h.Has(mh::kTwoPassManualDuplex)) {
    SendPJL_KMANUALDUPLEX(pJob);
    m_bSecondPass = 0;
  }
  if (h.Has(mh::kEmailNotification)) SendPJL_KJOBFINISHNOTICE(pJob);
  if (h.Has(mh::kSuspendMode)) SendPJL_KJOBSUSPENDMODE(pJob);
  if (h.Has(mh::kQuietModeRow) && s.Setup<BYTE>(offsetof(PRINTER_SETUP, bPdlId)) != 11) SendPJL_KQUIETMODE(pJob);
  Text("@PJL ENTER LANGUAGE=POSTSCRIPT\n");
  // 24
  const ModelDataRecord* pQuality = s.pData->GetCurrentQualityRecord();
  m_nColorMode = (bColorModel && ps_detail::RecordField<BYTE>(pQuality, 28) == 2 && dwColorMode != 2) ? 2 : 1;
  // 25
  SendQuillcodeComments();
  // 29 before 26: the binary-mode choice reads the document's name.
  char szTitle[96] = {};
  GetDocumentTitle(szTitle, sizeof szTitle, s.pMain, s.cbMain);
  // 26
  if (s.SetupBit(offsetof(PRINTER_SETUP, wTpdlOptions), 1)) {
    m_dwSetupFlags |= 2u;
    m_bBinaryOutput = 1;
    SetBinaryMode(true);
    WriteDecryptWrapper(true);
    pJob->CreateEncodeTempFile();
  } else {
    SetBinaryMode(false);
  }
  // 27-29
  m_fPatternScale = static_cast<FLOAT>(GetPatternScale());
  m_bColorDetect = (s.SetupBit(offsetof(PRINTER_SETUP, sAdminFlags.dwFlags), 6) || h.Has(mh::kColorDetection)) ? 1 : 0;
  if (h.Has(mh::kNoCommandLanguage)) m_bColorDetect = 0;
  if (std::strstr(szTitle, ".pdf") && m_bAcrobatWindow) {
    m_byPdfSource |= 1u;
    m_byPdfSource &= static_cast<BYTE>(~2u);
  }
}

void CPdlTpdl::SetBinaryMode(bool bEncrypt) {
  static const char kBinarySwitch[2] = {0x01, 0x4D};
  if (bEncrypt) {
    Bytes(kBinarySwitch, 2);
    m_bAscii85 = 0;
    return;
  }
  const PsSettings s(m_pJob);
  if (((s.Main<WORD>(offsetof(PDMAIN, Graphics.wFlags)) >> 6) & 0xFu) == 1) m_bAscii85 = 1;
  if (!m_bAscii85 && !s.header.Has(mh::kTpdlBinaryFonts)) {
    char szName[96] = {};
    GetDocumentTitle(szName, sizeof szName, s.pMain, s.cbMain);
    if (std::strstr(szName, ".ai") && IsWindowTitlePresent("Adobe Illustrator")) m_bAscii85 = 1;
    if (!m_bAscii85) {
      const bool bPageMakerName = std::strstr(szName, ".pm") || std::strstr(szName, ".p65") ||
                                  (std::strstr(szName, "Untitled-") && !std::strchr(szName, '.'));
      if (bPageMakerName && IsWindowTitlePresent("Adobe PageMaker")) m_bAscii85 = 1;
    }
  }
  if (!m_bAscii85) Bytes(kBinarySwitch, 2);
}

void CPdlTpdl::WriteDecryptWrapper(bool bStart) {
  if (!bStart) {
    Text("%EOFEOFEOFEOF\n");
    return;
  }
  Text("%!\n/main{currentfile\n");
  Text("0 (%EOFEOFEOFEOF) /SubFileDecode filter\n<</Mode 4 /Method 1>>\n");
  Text("/VQCDecrypter filter 0 () /SubFileDecode filter cvx exec\n}def main ");
}

// ---- Page and sheet end ----

void CPdlTpdl::WriteColorProcessingFeature() {
  const PsSettings s(m_pJob);
  if (!s.header.Has(mh::kCmykProcessing)) return;
  Text("%%BeginFeature: *CMYK Processing Mode \nBF{\n");
  switch ((s.Main<WORD>(offsetof(PDMAIN, Graphics.wFlags)) >> 14) & 3u) {
    case 1:
      Text("  <</InternalColorMode 0>> SP\n");
      break;
    case 2:
      Text("  <</InternalColorMode 2>> SP\n");
      break;
    default:
      break;
  }
  Text("}EF\n%%EndFeature\n");
}

void CPdlTpdl::WritePageDeviceReset() {
  Text("PageDevice setpagedevice\n");
  m_pPrinter->ClearPatternCache();
  ResetWriterState();
  WriteColorProcessingFeature();
  Text("TPDLBASE /PageDevice currentpagedevice put\n");
}

INT CPdlTpdl::EmitEndPage(INT nPhase, BYTE bEndOfPage) {
  ZV_TRACE_SCOPE("CPdlTpdl::EmitEndPage()");
  if (!m_pJob) return 0;
  const DWORD* pState = m_pJob->GetPageState();
  const bool bSheetEnds = pState && (pState[0] & 1u);
  if (bSheetEnds) {
    m_pPrinter->ClearPatternCache();
    ResetWriterState();
  }
  if (nPhase == 0) {
    Line("%%%%NUPENDPAGE\n");
    return 0;
  }
  const PsSettings s(m_pJob);
  if (s.SetupBit(offsetof(PRINTER_SETUP, dwOptionFlags), 20) && bEndOfPage == 1) {
    if (m_bSimplexForced && !m_bBlankLastCover) {
      m_bSimplexForced = 0;
      return 0;
    }
    if (s.MainBit(offsetof(PDMAIN, Duplex.wFlags), 0) && !s.MainBit(offsetof(PDMAIN, Booklet.wFlags), 0) &&
        !s.MainBit(offsetof(PDMAIN, Cover.dwFlags), 0) && !s.MainBit(offsetof(PDMAIN, Insert.dwFlags), 0) &&
        !m_bBlankLastCover)
      return 0;
  }
  LeaveApplicationSpace();
  if (m_dwState & kStateAppStream) return 0;
  bool bPageDevice = false;
  if (bSheetEnds || m_bInstructionPage) {
    EmitPageTrailer();
    m_dwState &= ~kStateSheetOpen;
    // Transparency interleaving: the interleaf's source or media type, the
    // empty sheet and the page-device reset.
    if (s.MainBit(offsetof(PDMAIN, Interleave.dwFlags), 0) && !s.MainBit(offsetof(PDMAIN, dwFlags), 12) &&
        !s.MainBit(offsetof(PDMAIN, Interleave.dwFlags), 1)) {
      WriteSheetMedia("TransparencyMode", true);
      if (m_bColorDetect) {
        WritePaperSizeComment();
        WritePageCountComment();
      }
      ShowWriterPage(m_bPageBlank != 0);
      WritePageDeviceReset();
      bPageDevice = true;
    }
    if (m_dwState & kStateSpecialSheet) {
      if (m_dwState & kStateSpecialBoth) {
        m_dwState &= ~kStateSpecialBoth;
        m_dwState |= kStateSpecialBack;
      } else {
        if (m_dwState & kStateSpecialKeep) {
          m_dwState &= ~kStateSpecialKeep;
        } else {
          WritePageDeviceReset();
          bPageDevice = true;
        }
        m_dwState &= ~(kStateSpecialSheet | kStateSpecialBack);
      }
    }
    ++m_nPageNumber;
  } else {
    m_dwState |= kStateSheetOpen;
  }
  if (bPageDevice) {
    const SHORT sB = s.Main<SHORT>(offsetof(PDMAIN, sMonoBrightness)),
                sC = s.Main<SHORT>(offsetof(PDMAIN, sMonoContrast));
    if (m_nColorMode == 1 && (sB != 0 || sC != 0)) WriteGammaCorrectionFeature(sB, sC);
    if (s.MainBit(offsetof(PDMAIN, Graphics.wFlags), 1)) WriteNegativePrintFeature();
  }
  m_nPatternKey = 1;
  // Manual duplex: the page list tells where the first pass ends.
  DWORD dwEnded = 0, dwNext = 0;
  if (m_nDuplexListIndex >= 1 && PageListEntryFlags(m_pJob, m_nDuplexListIndex - 1, &dwEnded) &&
      !(dwEnded & kPageListNoDuplexEnd) && PageListEntryFlags(m_pJob, m_nDuplexListIndex, &dwNext)) {
    ++m_nDuplexListIndex;
    if (s.MainBit(offsetof(PDMAIN, Duplex.wFlags), 1) && (dwNext & kPageListSecondPass) &&
        s.header.Has(mh::kTwoPassManualDuplex)) {
      m_pPrinter->ClearPatternCache();
      ResetWriterState();
      EmitEndDoc(nPhase);
    }
  }
  return 0;
}

// ---- Document end ----

INT CPdlTpdl::EmitEndDoc(INT) {
  ZV_TRACE_SCOPE("CPdlTpdl::EmitEndDoc()");
  if (!m_pJob) return 0;
  LeaveApplicationSpace();
  const PsSettings s(m_pJob);
  if (!(m_dwState & kStateAppStream)) {
    if (m_dwState & kStateSheetOpen) {
      // The open sheet is a page of the document: it is counted.
      EmitPageTrailer();
      m_dwState &= ~kStateSheetOpen;
      ++m_nPageNumber;
    }
    EmitPSTrailer();
  } else {
    m_pendingPassThrough.clear();
  }
  if (m_dwSetupFlags & 2u) {
    m_pJob->SendEncodedFile();
    WriteDecryptWrapper(false);
  }
  SendUEL(m_pJob);
  SendPJL_EOJNAME(m_pJob);
  if (s.header.DeviceCode() != 15) {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    Line("@PJL COMMENT END TIME %02d:%02d:%02d.%03d\n", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    if (s.header.Has(mh::kCresOutput) && IsQuillcodeEnabled(m_pJob)) Text("!R!CRES;EXIT;\n");
    Line("%c%c-12345X", 27, 37);
  }
  SendQuillcodeReset(m_pJob);
  SendPlugInJobControl(2, -1);
  if (IsFeatureSetModuleInstalled(m_pJob, "JtAcnt.dll")) NotifyAccountingPlugIn(m_pJob);
  if (s.header.Has(mh::kOutputApiCommands)) SendQuillcode_F_ON(m_pJob);
  m_nPageListIndex = 0;
  m_pPrinter->ClearFontCache(false);
  return 0;
}

INT CPdlTpdl::EmitScanLines(INT, ScanLinesEvent*) {
  LeaveApplicationSpace();
  return 0;
}

// ---- Device-space sections ----

bool CPdlTpdl::EnterDeviceSection(bool bEndSheetSave) {
  if (m_dwState & kStateAppStream) return false;
  LeaveApplicationSpace();
  RestorePassThroughMatrix();
  if (IsPointsMode()) EnterDeviceSpace();
  if (bEndSheetSave && m_pJob) {
    const DWORD* pState = m_pJob->GetPageState();
    if (pState && (pState[0] & 1u)) Text("H\nG\n");
  }
  return true;
}

INT CPdlTpdl::LeaveDeviceSection() {
  if (m_dwState & kStateAppStream) return 0;
  if (IsPointsMode()) LeaveDeviceSpace();
  return 0;
}
