// The job and page level of the PCL5 emitters: start and end of the
// document with the job preamble and trailer, the page set-up and the sheet
// eject, pass-through data and the plug-in notifications.
#include "pdl/pcl5/pdl_pcl5.h"

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/drawing_objects_api.h"
#include "framework/draw_events.h"
#include "framework/feature_set_api.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/pointer_array.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/poster_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/watermark_api.h"
#include "pdl/print_policy_lines.h"
#include "platform/debug.h"
#include "platform/devmode.h"

namespace {

// Job-level bits.
constexpr DWORD kMainPageFlag = 1u << 2;             // pdMain flag word: the page flag of the page keys
constexpr DWORD kMainPoster = 1u << 28;              // pdMain flag word: poster printing
constexpr DWORD kSetupDetectColor = 1u << 6;         // admin flags
constexpr DWORD kSetupRasterKeepsPosition = 1u << 0;  // raster flags
constexpr WORD kDuplexManual = 1u << 1;              // pdMain duplex flags
constexpr WORD kDuplexInstructionPage = 1u << 2;
constexpr ULONGLONG kPageEntryNotBlank = 1ull << 34;  // page entry: flag bit 2 of its upper word
constexpr DWORD kRopSourceCopy = 0x00CC0020;
constexpr DWORD kPageComplete = 1u << 0;             // job page state
constexpr DWORD kPageNotify = 1u << 1;
constexpr WORD kOutputPaperBeyondRecords = 541;
constexpr WORD kDeviceCodeNoSecondUel = 15;
constexpr char kAccountingModule[] = "JtAcnt.dll";
constexpr size_t kPaperNameChars = 31;

struct Settings {
  CApiPrinterData* pData;
  const PDMAIN* pMain;
  PRINTER_SETUP* pSetup;
  DEVMODEW* pDevMode;
  ModelHeaderWords header;

  explicit Settings(CApiPrintJob* pJob)
      : pData(pJob ? pJob->GetPrinterData() : nullptr),
        pMain(MainOf(pData)),
        pSetup(pData ? pData->GetPrinterSetup() : nullptr),
        pDevMode(pData ? pData->GetDevModeW() : nullptr),
        header(pData ? pData->GetModelHeader() : nullptr) {}

  static const PDMAIN* MainOf(CApiPrinterData* pData) {
    const PrivateBlockHeader* p = pData ? pData->GetMainPrivateData() : nullptr;
    if (!p || p->dwSize < sizeof(PDMAIN)) return nullptr;
    return reinterpret_cast<const PDMAIN*>(p);
  }
};

// Resolutions the printer takes as they are; any other is sent as 600.
INT DeviceResolution(INT r) { return (r == 300 || r == 600 || r == 1200) ? r : 600; }

// The printer's page-size code (ESC&l#A) of a paper; 0 for a paper it has
// no code for (the printer's own size then stays).
BYTE PageSizeCode(INT nPaper) {
  switch (nPaper) {
    case DMPAPER_EXECUTIVE: return 1;
    case DMPAPER_LETTER: return 2;
    case DMPAPER_LEGAL: return 3;
    case DMPAPER_TABLOID:
    case DMPAPER_LEDGER: return 6;
    case DMPAPER_A5: return 25;
    case DMPAPER_A4: return 26;
    case DMPAPER_A3: return 27;
    case DMPAPER_B5: return 45;
    case DMPAPER_B4: return 46;
    case DMPAPER_ENV_MONARCH: return 80;
    case DMPAPER_ENV_10: return 81;
    case DMPAPER_ENV_DL: return 90;
    case DMPAPER_ENV_C5: return 91;
    case DMPAPER_ENV_B5: return 100;
    default: return 0;
  }
}

// The left edge of a printer's logical page on paper of a page-size code,
// in dots at 300 dpi: upright a quarter of an inch in on inch-sized paper
// and 71 dots on metric paper, turned a fifth of an inch (60 dots) and 59.
LONG LogicalPageLeft300(BYTE bSizeCode, bool bTurned) {
  switch (bSizeCode) {
    case 25: case 26: case 27: case 45: case 46: case 90: case 91: case 100: return bTurned ? 59 : 71;
    default: return bTurned ? 60 : 75;
  }
}

// A move of the logical page along its own axes (right and down as the page
// is read, in decipoints) as the offset registration that makes it: the
// printer moves the logical page along the paper's axes as it lies upright
// (left offset across the paper, top offset down it), whatever the
// orientation, and each orientation turns the logical page a further
// quarter turn anticlockwise on the paper.
void RegistrationForOrientation(BYTE bOrientation, double fRight, double fDown, double* pfLeft, double* pfTop) {
  switch (bOrientation & 3u) {
    case 1: *pfLeft = fDown, *pfTop = -fRight; return;
    case 2: *pfLeft = -fRight, *pfTop = -fDown; return;
    case 3: *pfLeft = -fDown, *pfTop = fRight; return;
    default: *pfLeft = fRight, *pfTop = fDown; return;
  }
}

// A length in decipoints (1/720 inch) rounded to the nearest whole one,
// held within what the registration commands take.
INT Decipoints(double fDecipoints) {
  return static_cast<INT>(std::lround(std::clamp(fDecipoints, -32767.0, 32767.0)));
}

// The printer's paper source (ESC&l#H) of a DEVMODE source the model's
// command table does not name; 0 for a source it has no code for.
BYTE PaperSourceCode(INT nSource) {
  switch (nSource) {
    case DMBIN_UPPER: return 1;
    case DMBIN_MANUAL: return 2;
    case DMBIN_ENVMANUAL: return 3;
    case DMBIN_LOWER: return 4;
    case DMBIN_LARGECAPACITY: return 5;
    case DMBIN_ENVELOPE: return 6;
    case DMBIN_AUTO:
    case DMBIN_FORMSOURCE: return 7;
    default: return 0;
  }
}

}  // namespace

CPdlPcl5::CPdlPcl5(DWORD dwPdlId, const char* pszClassName, CPcl5Writer& writer)
    : m_pszClassName(pszClassName), m_writer(writer) {
  m_dwPdlId = dwPdlId;
}

CPdlPcl5::~CPdlPcl5() = default;

void CPdlPcl5::SetPrintJob(CApiPrintJob* pJob) {
  m_pPrintJob = pJob;
  m_writer.m_pPrintJob = pJob;
  if (pJob) {
    m_pRender = pJob->GetRenderObject();
    m_pRenderObject = m_pRender;
  }
}

void CPdlPcl5::DevModeChanged() {
  if (!m_pPrintJob) return;
  m_pRender = m_pPrintJob->GetRenderObject();
  m_pRenderObject = m_pRender;
}

void CPdlPcl5::HandOver() {
  m_writer.LeaveHpglMode();
  m_writer.FlushTerminator();
  m_writer.FlushBuffer();
}

void CPdlPcl5::NotifyPlugInEvent(INT nEvent, INT nPage) { SendPlugInPJL(m_pPrintJob, nEvent, nPage); }

// ---------------------------------------------------------------------------
// Document

INT CPdlPcl5::EmitStartDoc(INT) {
  char szScope[64];
  std::snprintf(szScope, sizeof szScope, "%s::EmitStartDoc()", m_pszClassName);
  ZV_TRACE_SCOPE(szScope);
  m_bPreamblePending = true;
  const Settings s(m_pPrintJob);
  DecideColorClass();
  if ((s.pSetup && (s.pSetup->sAdminFlags.dwFlags & kSetupDetectColor)) || s.header.Has(model_header::kColorDetection))
    m_bDetectColor = true;
  if (s.header.Has(model_header::kNoCommandLanguage)) m_bDetectColor = false;
  m_wPatternCounter = 101;
  OnStartDoc();
  return 0;
}

void CPdlPcl5::WriteJobHeader() {
  if (!SendPJLJobHeader(m_pPrintJob)) return;  // stopped without the stored access code
  m_writer.ResetPrinter();
  if (m_writer.InHpglMode()) m_writer.EndHpglCommand();
  else m_writer.FlushTerminator();
  SendQuillcodeJobHeader(m_pPrintJob);
}

void CPdlPcl5::SendJobPreamble(ULONGLONG qwPage) {
  char szScope[64];
  std::snprintf(szScope, sizeof szScope, "%s::SendJobPreamble()", m_pszClassName);
  ZV_TRACE_SCOPE(szScope);
  m_nPageNumber = 1;
  m_bSheetPending = false;
  if (m_pPrintJob) m_pRender = m_pPrintJob->GetRenderObject();
  m_writer.m_pPrintJob = m_pPrintJob;
  const Settings s(m_pPrintJob);
  if (!m_pPrintJob || (PreambleNeedsSettings() && (!s.pData || !s.pMain))) return;
  if (s.pMain) {
    m_nBrightness = s.pMain->sMonoBrightness;
    m_nContrast = s.pMain->sMonoContrast;
  }
  WriteJobHeader();
  // The PJL header chose the duplex mode: the first page writes ESC&l#S
  // only when its own differs.
  m_writer.m_nDuplex = GetDuplexMode(m_pPrintJob);
  // Manual duplex with its instruction page, unless the first page says
  // the page is not wanted.
  const WORD wDuplex = s.pMain ? s.pMain->Duplex.wFlags : 0;
  const bool bSkip = ((qwPage >> 40) & 1u) && static_cast<DWORD>(qwPage) == 1;
  if ((wDuplex & kDuplexManual) && (wDuplex & kDuplexInstructionPage) && !bSkip) SendManualDuplexPage();
}

void CPdlPcl5::SendInstructionPaperBlock() {
  CApiPrintJob* pJob = m_pPrintJob;
  const Settings s(pJob);
  HandOver();
  SendQuillcode_Begin(pJob);
  if (s.header.Has(model_header::kCustomSizeCommand)) SendQuillcode_SCSZ(pJob);
  SendQuillcode_PSRC(pJob);
  SendQuillcode_SPSZ(pJob);
  SendQuillcode_End(pJob);
}

void CPdlPcl5::SendInstructionBitmap(CApiObjBitmap* pBitmap) {
  const Settings s(m_pPrintJob);
  const INT r = DeviceResolution(s.pDevMode ? s.pDevMode->dmPrintQuality : 0);
  m_writer.SetRasterResolution(static_cast<WORD>(r));
  m_writer.SetUnitsPerInch(static_cast<WORD>(r));
  m_writer.SetRasterPresentation(0);
  m_writer.SetCopies(1);
  const BITMAPINFOHEADER* pInfo = pBitmap ? pBitmap->GetBitmapInfo() : nullptr;
  if (!pInfo) return;
  BitBltEvent e{};
  e.pTarget = m_pPrintJob->GetTargetSurface();
  e.pSource = pBitmap;
  e.lDstWidth = pInfo->biWidth;
  // A top-down bitmap (the page surface's format) has a negative height: the
  // page is as many rows high, not mirrored.
  const long long rows = pInfo->biHeight;
  e.lDstHeight = static_cast<LONG>(std::min<long long>(rows < 0 ? -rows : rows, 0x7FFFFFFF));
  e.dwForeRop = kRopSourceCopy;
  e.dwBackRop = kRopSourceCopy;
  EmitBitBlt(0, &e);
}

void CPdlPcl5::SendManualDuplexPage() {
  if (!m_pPrintJob) return;
  CApiObjBitmap* pBitmap = m_pPrintJob->CreateBitmapObject(0);
  DrawManualDuplexInstructionPage(m_pPrintJob, pBitmap);
  SendInstructionPaperBlock();
  SendInstructionBitmap(pBitmap);
  delete pBitmap;
}

bool CPdlPcl5::SendsRpgBlock() const {
  const Settings s(m_pPrintJob);
  return s.header.CommandLanguageLevel() < 4;
}

INT CPdlPcl5::EmitEndDoc(INT) {
  char szScope[64];
  std::snprintf(szScope, sizeof szScope, "%s::EmitEndDoc()", m_pszClassName);
  ZV_TRACE_SCOPE(szScope);
  CApiPrintJob* pJob = m_pPrintJob;
  const Settings s(pJob);
  if (m_bSheetPending) {
    EjectSheet();
    m_bSheetPending = false;
  }
  // The comment lines are command language: a device that does not take it
  // would print them as text.
  const bool bCommandLanguage = IsQuillcodeEnabled(pJob);
  if (bCommandLanguage && s.pSetup && s.pSetup->bInstallVqpm && s.pSetup->bVqpm) SendJobComments();
  if (bCommandLanguage && ColorCountCommentWanted()) {
    INT m = s.pMain ? s.pMain->wCopies : 1;
    if (s.pSetup && ((s.pSetup->sAdminFlags.dwFlags >> 8) & 3u) == 2 && s.pDevMode) m = s.pDevMode->dmCopies;
    char sz[96];
    // Counts times copies in 64 bits: a long job with many copies does not
    // wrap.
    const int n = std::snprintf(sz, sizeof sz, "!R! CMNT Color=%lld, Mono=%lld; EXIT;",
                                static_cast<long long>(m_nColorPageCount) * m, static_cast<long long>(m_nMonoPageCount) * m);
    HandOver();
    if (pJob && n > 0 && static_cast<size_t>(n) < sizeof sz) pJob->WritePrinterData(sz, static_cast<DWORD>(n));
  }
  if (m_bPreamblePending) {
    m_bPreamblePending = false;
    return 0;
  }
  HandOver();
  if (SendsRpgBlock()) {
    SendQuillcode_Begin(pJob);
    SendQuillcode_RPG(pJob);
    SendQuillcode_End(pJob);
  }
  SendUEL(pJob);
  SendPJL_EOJNAME(pJob);
  SendPJL_USTATUSOFF(pJob);
  if (s.header.DeviceCode() != kDeviceCodeNoSecondUel) SendUEL(pJob);
  SendQuillcodeReset(pJob);
  NotifyPlugInEvent(2, -1);
  if (m_bDetectColor && LogsColorCount())
    CreateColorCountLog(pJob, static_cast<DWORD>(m_nColorPageCount), static_cast<DWORD>(m_nMonoPageCount));
  if (IsFeatureSetModuleInstalled(pJob, kAccountingModule)) NotifyAccountingPlugIn(pJob);
  if (pJob && s.pSetup && s.pSetup->bDisplayAccountInfoAfterPrint && s.pMain) {
    DWORD c = s.pMain->bCarbonCopy ? s.pMain->wCarbonCopySetCount : s.pMain->wCopies;
    if (s.pMain->bCarbonCopy)
      for (const PDMAIN_CARBON_COPY& entry : s.pMain->CarbonCopies) c += entry.dwCopies;
    pJob->SetMonoPageCount(static_cast<DWORD>(m_nMonoPageCount) * c);
    pJob->SetColorPageCount(ColorPageTotal(c));
  }
  if (s.header.Has(model_header::kOutputApiCommands)) SendQuillcode_F_ON(pJob);
  return 0;
}

void CPdlPcl5::SendJobComments() {
  HandOver();
  if (!m_pPrintJob) return;
  for (const std::string& line : PrintPolicyCommentLines(m_pPrintJob))
    if (!line.empty()) m_pPrintJob->WritePrinterData(line.data(), static_cast<DWORD>(line.size()));
}

// Only command-language data passes: the block's bytes, unchanged, when
// they hold "!R!" (a zero byte does not hide it).
INT CPdlPcl5::EmitPassThrough(INT, LPVOID pRecord) {
  char szScope[64];
  std::snprintf(szScope, sizeof szScope, "%s::Emitpassthrough", m_pszClassName);
  ZV_TRACE_SCOPE(szScope);
  HandOver();
  if (!pRecord || !m_pPrintJob) return 0;
  PassThroughBlock head;
  std::memcpy(&head, pRecord, sizeof head);
  const BYTE* pData = static_cast<const BYTE*>(pRecord) + kPassThroughBlockHead;
  size_t cb = head.cbData;
  std::string text(reinterpret_cast<const char*>(pData), cb);
  for (char& c : text)
    if (c == 0) c = '#';
  if (text.find("!R!") == std::string::npos) {
    DebugPrint("RETURN HERE");
    return 0;
  }
  if (head.dwFlags & kPassThroughBlockLengthPrefix) {
    if (cb < 2) return 0;
    pData += 2;
    cb -= 2;
  }
  if (cb) m_pPrintJob->WritePrinterData(pData, static_cast<DWORD>(cb));
  return 0;
}

bool CPdlPcl5::NotifyPlugInDraw(INT nPhase, RECTL rcPage, FLOAT fScale, INT nPage, LPVOID pPageInfo) {
  CPointerArray<CApiCommonFeatureSet*>* pSets = m_pPrintJob ? m_pPrintJob->GetFeatureSets() : nullptr;
  if (!pSets || pSets->GetCount() <= 1) return true;
  for (INT i = 0; i < pSets->GetCount(); ++i) {
    CApiCommonFeatureSet** ppSet = pSets->GetAt(i);
    if (!ppSet || !*ppSet || !(*ppSet)->IsKind(kFeatureSetKindWatermark)) continue;
    RECT rc = rcPage;
    static_cast<CApiWatermark*>(*ppSet)->OnPdlEvent(static_cast<INT>(m_dwPdlId), this, m_pPrintJob, nPhase, &rc,
                                                    fScale, nPage, pPageInfo);
    break;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Page

INT CPdlPcl5::EmitStartPage(INT nPhase, ULONGLONG qwPage) {
  char szScope[64];
  std::snprintf(szScope, sizeof szScope, "%s::EmitStartPage()", m_pszClassName);
  ZV_TRACE_SCOPE(szScope);
  CApiPrintJob* pJob = m_pPrintJob;
  BeforeStartPage(nPhase, qwPage);
  if (m_bPreamblePending) {
    m_bPreamblePending = false;
    SendJobPreamble(qwPage);
  } else {
    const Settings s(pJob);
    if (s.pMain) {
      m_nBrightness = s.pMain->sMonoBrightness;
      m_nContrast = s.pMain->sMonoContrast;
    }
  }
  if (m_bSheetPending) return 0;
  const Settings s(pJob);
  if (!pJob || !s.pData || !s.pMain || !s.pDevMode) return 0;
  const PDMAIN& main = *s.pMain;
  const DEVMODEW& dm = *s.pDevMode;
  const INT r = dm.dmPrintQuality;
  const INT nMedia = static_cast<INT>(dm.dmMediaType);
  const INT nPageFlag = (main.dwFlags & kMainPageFlag) ? 1 : 0;
  INT nPaper = dm.dmPaperSize;
  const INT nSource = dm.dmDefaultSource;
  const bool bFinishing = s.pData->CheckModelCapability() &&
                          ((main.Staple.wStaple & (1u << 9)) || (main.Punch.wPunch & (1u << 15)));
  INT nOrientation = dm.dmOrientation;
  const bool bBookletMode1 = (main.Booklet.wFlags & 1u) && ((main.Booklet.wFlags >> 14) & 3u) == 1;
  if (main.Nup.wPagesPerSheet > 1 && !bBookletMode1)
    nOrientation = bFinishing ? GetStapleRotationEx(pJob) : GetStapleRotation(pJob);
  m_writer.SetDuplex(static_cast<BYTE>(GetDuplexMode(pJob) & 0xFF));
  // A zoomed print: the paper is the output paper.
  const DWORD dwZoom = main.dwPrintSize;
  if (!(dwZoom & 0x80000000u) && !(((dwZoom >> 7) & 0xFFFu) == 100 && ((dwZoom >> 19) & 0xFFFu) == 100)) {
    const WORD wIndex = main.Paper.wDestPaperSizeIdx;
    const INT nCount = s.pData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
    const ModelDataRecord* pSize = wIndex < nCount ? s.pData->GetMDRecord(MD_SECTION_MEDIA_SIZE, wIndex) : nullptr;
    nPaper = pSize ? ReadMDField<WORD>(pSize, 16) : kOutputPaperBeyondRecords;
  }

  CPcl5Writer& w = m_writer;
  const bool bFormat = w.m_nKeyOrientation == pcl5::kUnset || w.m_nKeyOrientation != nOrientation ||
                       w.m_nKeyPaper == pcl5::kUnset || w.m_nKeyPaper != nPaper ||
                       w.m_nKeySource == pcl5::kUnset || w.m_nKeySource != nSource;
  const bool bMedia = w.m_nKeyMedia == pcl5::kUnset || w.m_nKeyMedia != nMedia;
  const bool bFlag = w.m_nKeyPageFlag == pcl5::kUnset || w.m_nKeyPageFlag != nPageFlag;
  if (bFormat || bMedia || bFlag) {
    const INT rDevice = DeviceResolution(r);
    w.SetRasterResolution(static_cast<WORD>(rDevice));
    w.SetUnitsPerInch(static_cast<WORD>(rDevice));
    w.SetRasterPresentation(0);
    w.SetCopies(GetDeviceCopies(pJob));
    const BYTE bRotation = bFinishing ? GetStapleRotationEx(pJob) : GetStapleRotation(pJob);
    // The drawing's origin is the corner of the printable area the printer
    // data gives the application, in the page's orientation; the printer's
    // is the logical page's left edge at the top of the paper, as the page
    // is read. Offset registration moves the logical page there, sent
    // before the page size and orientation that lay the page out; on a
    // turned page the move along the page's axes becomes one along the
    // paper's. A printable area that cannot be read keeps the printer's own
    // registration unless an earlier page of the job moved it.
    {
      const DWORD* pState = pJob->GetPageState();
      const INT nSheet = pState ? static_cast<INT>((pState[0] >> 4) & 0xFu) : 1;
      POINTL offset{0, 0};
      // The offset comes in dots of the printer data's resolution.
      if (s.pData->GetPrintableOffsetDevUnits(&offset, nSheet) && dm.dmPrintQuality > 0 && dm.dmYResolution > 0) {
        const bool bTurned = (bRotation & 1u) != 0;
        const double fLogicalLeft = 720.0 * LogicalPageLeft300(PageSizeCode(nPaper), bTurned) / 300;
        double fLeft = 0, fTop = 0;
        RegistrationForOrientation(bRotation, 720.0 * offset.x / dm.dmPrintQuality - fLogicalLeft,
                                   720.0 * offset.y / dm.dmYResolution, &fLeft, &fTop);
        w.SetLeftOffset(Decipoints(fLeft));
        w.SetTopOffset(Decipoints(fTop));
      } else {
        if (w.m_nLeftOffset != pcl5::kUnset) w.SetLeftOffset(0);
        if (w.m_nTopOffset != pcl5::kUnset) w.SetTopOffset(0);
      }
    }
    // The paper source and the page size in the language itself: a printer
    // that does not take the command-language paper block below would keep
    // its own.
    if (!AfterFormatCopies()) {
      if (const BYTE bSource = PaperSourceCode(nSource)) w.SetPaperSource(bSource);
    }
    if (const BYTE bSize = PageSizeCode(nPaper)) w.SetPageSize(bSize);
    w.SetOrientation(bRotation);
    // A page size or orientation puts the printer's top margin back to half
    // an inch, and the cursor's origin lies on that margin: the margin is
    // set to 0 on every format, so that the page's top row is the paper's
    // top and its bottom is not cut.
    w.m_nTopMargin = pcl5::kUnset;
    w.SetTopMargin(0);
    if (w.m_nKeyPaper != nPaper || w.m_nKeyMedia != nMedia || w.m_nKeySource != nSource) {
      HandOver();
      SendQuillcode_Begin(pJob);
      if (s.header.Has(model_header::kCustomSizeCommand)) SendQuillcode_SCSZ(pJob);
      SendQuillcode_MTYP(pJob);
      SendQuillcode_PSRC(pJob);
      SendQuillcode_SPSZ(pJob);
      SendQuillcode_End(pJob);
    }
    w.SetPrintDirection(0);
    HandOver();
    SendQuillcode_Begin(pJob);
    SendQuillcode_STM(pJob);
    if (ApplyNewEnvelopePaperSize(pJob, bRotation)) DebugPrint("CPdlPcl5C::ApplyNewEnvelopePaperSize() = TRUE");
    SendQuillcode_End(pJob);
  }
  SetBlackColorEntry(s.pMain);
  DWORD* pPageState = pJob->GetPageState();
  if (pPageState && (pPageState[0] & kPageNotify)) {
    HandOver();
    NotifyPlugInEvent(3, m_nPageNumber);
  }
  if (bFormat) {
    w.SetCursorPosition(0, 0);
    w.SetPatternReference(0);
    w.SetPictureFrameAnchor();
    // Long paper: the frame is measured upright.
    const bool bLongPaper = main.bNo1200Dpi != 0;
    const SHORT sOrientation = bLongPaper ? pJob->ForcePortrait() : 0;
    const INT nFrameWidth = static_cast<INT>(DeviceUnitsX(pJob, static_cast<WORD>(r)));
    const INT nFrameHeight = static_cast<INT>(DeviceUnitsY(pJob, static_cast<WORD>(r)));
    if (bLongPaper) pJob->RestoreOrientation(sOrientation);
    w.SetPictureFrameWidth(nFrameWidth);
    w.SetPictureFrameHeight(nFrameHeight);
    w.InitializeHpgl();
    w.SelectPen(1);
    if (StoresPageFlagWithHpglSetUp()) w.m_nKeyPageFlag = nPageFlag;
    // One user unit is one device pixel, y grows downwards.
    const FLOAT f = 1016.0f / static_cast<FLOAT>(r > 0 ? r : DeviceResolution(r));
    w.SetScale(0, f, 0, -f, 2);
    w.SetInputRelativeP1P2(0, 100, 0, 100);
    if (AnchorCornerEveryFormat()) w.SetAnchorCorner(0, 0);
    if (w.InHpglMode()) w.EndHpglCommand();
    else w.FlushTerminator();
    w.m_nKeyOrientation = nOrientation;
    w.m_nKeyPaper = nPaper;
    w.m_nKeySource = nSource;
    w.m_nKeyMedia = nMedia;
  } else if (bMedia && KeepsMediaKeyFor(pJob->GetDocumentName())) {
    w.m_nKeyMedia = nMedia;
  }
  if (bFlag) w.m_nKeyPageFlag = nPageFlag;
  m_nLastSubpathCount = 0;
  w.SetSourceTransparency(1);
  // A single simplex page whose entry does not say otherwise starts with
  // nothing but blank text.
  if (main.Nup.wPagesPerSheet == 1 && !(main.Duplex.wFlags & 1u) && !(qwPage & kPageEntryNotBlank))
    m_bOnlyBlankText = true;
  return 0;
}

bool CPdlPcl5::IsEnvelopeFlapModel(CApiPrintJob* pJob) {
  CApiPrinterData* pData = pJob ? pJob->GetPrinterData() : nullptr;
  const ModelHeaderWords header(pData ? pData->GetModelHeader() : nullptr);
  const DWORD dwModel = header.Family();
  switch (header.DeviceClass()) {
    case 2:
      for (DWORD m : {74u, 75u, 76u, 81u, 84u, 85u, 86u, 92u, 93u, 96u, 98u})
        if (dwModel == m) return true;
      return false;
    case 3:
      for (DWORD m : {30u, 31u, 58u, 59u, 60u})
        if (dwModel == m) return true;
      return false;
    default:
      return false;
  }
}

bool CPdlPcl5::ApplyNewEnvelopePaperSize(CApiPrintJob* pJob, BYTE bRotation) {
  ZV_TRACE_SCOPE("CPdlPcl5e::ApplyNewEnvelopePaperSize()");
  if (!pJob || !IsOlderDeviceGeneration(pJob)) return false;
  const Settings s(pJob);
  if (!s.pMain) return false;
  const ModelDataRecord* pSize = s.pData->GetMDRecord(MD_SECTION_MEDIA_SIZE, s.pMain->Paper.wDestPaperSizeIdx);
  if (!pSize) return false;
  const bool bWithin = s.pMain->wEnvelopeWidth <= 900 && s.pMain->wEnvelopeLength <= 2050;
  const bool bFlap = IsEnvelopeFlapModel(pJob);
  FLOAT fShift = 0;
  switch (ReadMDField<WORD>(pSize, 16)) {
    case 71:
    case 73:
    case 74:
      if (bRotation == 0) fShift = 60;
      else if (bRotation == 1) fShift = (!bFlap || bWithin) ? -60.0f : 0.0f;
      else if (bRotation == 3) fShift = (bFlap && !bWithin) ? 60.0f : 0.0f;
      break;
    default:
      break;
  }
  if (fShift == 0) return false;
  SendQuillcode_RGST(pJob, 0, fShift);
  return true;
}

bool CPdlPcl5::SheetWantsRasterMark() {
  const Settings s(m_pPrintJob);
  if (!m_pPrintJob || !s.pMain || !(s.pMain->dwFlags & kMainPoster)) return false;
  CApiPoster* pPoster = m_pPrintJob->GetPosterFeatureSet();
  return pPoster && pPoster->IsPoster() && !pPoster->IsFlag24Set() && !pPoster->IsFlag20Set();
}

void CPdlPcl5::EjectSheet() {
  CApiPrintJob* pJob = m_pPrintJob;
  const Settings s(pJob);
  const bool bRasterMark = SheetWantsRasterMark();
  if (m_bDetectColor || s.header.Has(model_header::kPaperCommentEveryPage)) {
    const INT nCopies = GetDeviceCopies(pJob);
    const INT nColor = m_bColorPage ? 1 : 0;
    if (m_bColorPage) {
      ++m_nColorPageCount;
      m_bColorPage = false;
    } else {
      ++m_nMonoPageCount;
    }
    std::string name;
    const ModelDataRecord* pSize = s.pData ? s.pData->GetDestMediaSize() : nullptr;
    if (pSize) {
      WCHAR wsz[kPaperNameChars + 1] = {};
      s.pData->GetString(ReadMDField<WORD>(pSize, 12), wsz, kPaperNameChars, nullptr, 0);
      wsz[kPaperNameChars] = 0;
      // On the heap, not a thread-local array: a large thread-local block
      // with no alignment of its own made the linker start the
      // read-only-after-relocation range on a page no segment maps, and a
      // program linked with it could not be loaded.
      std::vector<char> converted(kCopyStringABytes, 0);
      CopyStringA(converted.data(), wsz, FALSE);
      name.assign(converted.data(), strnlen(converted.data(), converted.size()));
    }
    WritePageEnd(bRasterMark, m_bDetectColor ? 1 : 0, nColor, nCopies, name.c_str());
  } else {
    WritePageEnd(bRasterMark, 0, 0, 1, nullptr);
  }
}

INT CPdlPcl5::EmitEndPage(INT nPhase, BYTE bEndOfPage) {
  char szScope[64];
  std::snprintf(szScope, sizeof szScope, "%s::EmitEndPage()", m_pszClassName);
  ZV_TRACE_SCOPE(szScope);
  if (nPhase == 0) return 0;
  const Settings s(m_pPrintJob);
  if (bEndOfPage && !(s.pSetup && (s.pSetup->dwRasterFlags & kSetupRasterKeepsPosition))) ForgetPagePosition(s.pMain);
  DWORD* pPageState = m_pPrintJob ? m_pPrintJob->GetPageState() : nullptr;
  if (pPageState && (pPageState[0] & kPageComplete)) {
    EjectSheet();
    m_bSheetPending = false;
    NotifyPlugInEvent(4, m_nPageNumber);
    ++m_nPageNumber;
  } else {
    m_bSheetPending = true;
  }
  AfterEndPage(nPhase);
  return 0;
}
