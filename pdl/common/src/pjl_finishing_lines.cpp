// The PJL finishing and output lines of the older variable set (the M
// lines and the plain lines that go with them), the short user-name and
// job-name lines of the job-process group and the job-accounting code in
// both of its forms.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "job_info_support.h"
#include "pdl/pdl_init.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "ticket_lines.h"

namespace mh = model_header;

namespace {

using ticket::LineView;

constexpr WORD kSectionPaperSource = 5;
constexpr DWORD kRecordId = 14;  // id word of paper-source and output-bin records

bool Bit(DWORD value, int bit) { return (value >> bit) & 1u; }

// The paper-source id of section-5 record wIndex; nothing without it.
std::optional<WORD> PaperSourceId(const LineView& v, WORD wIndex) {
  if (static_cast<INT>(wIndex) >= v.pData->GetMDRecordCount(kSectionPaperSource)) return std::nullopt;
  const ModelDataRecord* p = v.pData->GetMDRecord(kSectionPaperSource, wIndex);
  if (!p) return std::nullopt;
  return ReadMDField<WORD>(p, kRecordId);
}

// The device tray number of a paper-source id; nOther for unlisted ids.
int PaperSourceValue(const LineView& v, WORD wId, int nOther) {
  const bool bSpecial = v.words.DeviceClass() == 2 && v.words.Family() == 4 && !v.words.Has(model_header::kModelVariant);
  switch (wId) {
    case 2: return bSpecial ? 4 : 3;
    case 3: return bSpecial ? 3 : 2;
    case 257: return 4;
    case 11: return 5;
    case 14: return 1;
    case 261: case 267: return 6;
    default: return nOther;
  }
}

// Collation of the job: pdMain +16 bit 7 or the DEVMODE's.
bool Collated(const LineView& v) { return v.MainFlag(7) || v.DevModeCollate(); }

bool PaperIn(WORD wPaper, std::initializer_list<WORD> papers) {
  return std::find(papers.begin(), papers.end(), wPaper) != papers.end();
}

// A printer-data value as text; nothing when it is missing.
std::optional<std::string> PrinterValueText(CApiPrinterData* pData, const char* pszName) {
  DWORD cb = 0;
  if (!pData->GetPrinterRegData(pszName, nullptr, &cb) || cb == 0) return std::nullopt;
  if (cb > ticket::kLargestValue) return std::string(ticket::kLargestValue + 1, 'x');
  std::vector<BYTE> bytes(cb, 0);
  DWORD cbRead = cb;
  if (!pData->GetPrinterRegData(pszName, bytes.data(), &cbRead)) return std::nullopt;
  return ticket::FieldText(bytes.data(), std::min(cbRead, cb));
}

std::optional<std::string> UserValueText(CPDLInit& self, const char* pszName, CApiPrintJob* pJob) {
  std::optional<std::vector<BYTE>> value = ticket::ReadUserValue(self, pszName, pJob);
  if (!value) return std::nullopt;
  return ticket::FieldText(value->data(), value->size());
}

// The host program is the web browser that prints through the driver.
bool HostIsBrowser() {
  char szPath[MAX_PATH] = {};
  const DWORD cch = GetModuleFileNameA(nullptr, szPath, MAX_PATH);
  std::string path(szPath, std::min<DWORD>(cch, MAX_PATH - 1));
  const size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::transform(name.begin(), name.end(), name.begin(), [](char ch) {
    return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  });
  return name == "iexplore.exe";
}

// The accounting line in its M form (bK false: unquoted) or K form.
void WriteAccountingLine(CPDLInit& self, CApiPrintJob* pJob, bool bK) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  const std::string manage = ticket::FieldText(v.pSetup->sAdminFlags.szManageCode, sizeof v.pSetup->sAdminFlags.szManageCode);
  DWORD cb = 0;
  const bool bUseClient = self.GetJobAccountID("ZvUseJobAccountClient", nullptr, &cb, pJob) && cb != 0;
  if (!Bit(v.pSetup->sAdminFlags.dwFlags, 2) || (manage.empty() && !bUseClient)) return;
  const bool bExtendedForm = v.words.Has(mh::kExtendedAccounting);
  if (bK ? !(bExtendedForm && v.words.Has(mh::kJobAccounting)) : bExtendedForm) return;

  const bool bFixedCode = v.pSetup->sAdminFlags.bFixedCode != 0;
  std::string code;
  if (v.pData->IsThisClient() || v.pData->HasServerName()) {
    std::optional<std::string> printerCode;
    if (std::optional<std::string> user = UserValueText(self, "ZvJobAccountClient", pJob))
      code = *user;
    else if (bK && HostIsBrowser() && CPDLInit::IsWin8OrLater() && !bUseClient && bFixedCode &&
             (printerCode = PrinterValueText(v.pData, "ZvJobAccountClient")))
      code = *printerCode;
    else
      code = manage;
    self.DeleteRegValue("SOFTWARE\\Morvade Quel", "PrinterName");
  } else {
    std::optional<std::string> printerCode = PrinterValueText(v.pData, "ZvJobAccountClient");
    code = printerCode && bFixedCode ? *printerCode : manage;
  }
  // The code is never cut and never escapes its line: a code that would
  // sends no accounting line.
  // In the quoted form an odd run of backslashes at the end would escape
  // the closing quote.
  const size_t cchMax = bK ? 27 : 29;
  const size_t cchTrailing = pdl_detail::TrailingBackslashes(code);
  if (code.size() > cchMax || ticket::HasControlByte(code) || code.find('"') != std::string::npos ||
      (bK && cchTrailing % 2 != 0)) {
    DebugPrint("SendPJL_%cJOBMANAGERCODE - accounting code refused\n", bK ? 'K' : 'M');
    return;
  }
  if (bK)
    ticket::WriteQuoted(pJob, "@PJL SET KJOBMANAGERCODE=", code);
  else
    ticket::WriteLine(pJob, "@PJL SET MJOBMANAGERCODE=", code);
}

// The staple permission of the output paper P on the current page.
bool StapleFinish(const LineView& v) {
  const WORD wPaper = v.JobPaperCode();
  const bool bLandscape = v.Landscape();
  const bool bPos2 = v.StaplePosition() == 2;
  if (wPaper == 1 || wPaper == 9) return true;
  if (PaperIn(wPaper, {3, 4, 5, 8, 12, 14})) return (bLandscape && bPos2) || (!bLandscape && !bPos2);
  if (wPaper == 13) return (bLandscape && !bPos2) || (!bLandscape && bPos2);
  return false;
}

}  // namespace

void CPDLInit::SendPJL_KJOBMANAGERCODE(CApiPrintJob* pJob) { WriteAccountingLine(*this, pJob, true); }
void CPDLInit::SendPJL_MJOBMANAGERCODE(CApiPrintJob* pJob) { WriteAccountingLine(*this, pJob, false); }

void CPDLInit::SendPJL_PAGEPROTECT(CApiPrintJob* pJob) {
  if (!LineView(pJob).Ready()) return;
  ticket::WriteLine(pJob, "@PJL SET PAGEPROTECT=", "AUTO ");
}

void CPDLInit::SendPJL_MSORT(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  const bool bNoGrouping = v.words.Has(mh::kDeviceStorage2);
  const char* pszValue = "GROUP ";
  if (Bit(v.pMain->dwSeparator, 0) && v.OlderSet()) {
    pszValue = bNoGrouping ? "NONE " : "GROUP ";
  } else if (Collated(v)) {
    pszValue = "SORT ";
  } else if (bNoGrouping && v.OlderSet() && v.OutputBin() && v.BinNumber() == 17) {
    pszValue = "NONE ";
  }
  ticket::WriteLine(pJob, "@PJL SET MSORT=", pszValue);
}

void CPDLInit::SendPJL_MBOOKLET(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  if (!v.BookletOn()) {
    ticket::WriteLine(pJob, "@PJL SET MBOOKLET=", "OFF ");
    return;
  }
  ticket::WriteLine(pJob, "@PJL SET MBOOKLET=", "ON ");
  SendPJL_MBOOKLETDIRECTION(pJob);
  SendPJL_MBOOKLETSIZE(pJob);
}

void CPDLInit::SendPJL_MBOOKLETDIRECTION(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  ticket::WriteLine(pJob, "@PJL SET MBOOKLETDIRECTION=", ((v.pMain->Booklet.wFlags >> 2) & 3u) == 0 ? "LEFTOPEN " : "RIGHTOPEN ");
}

void CPDLInit::SendPJL_MBOOKLETSIZE(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  // The sheet the booklet is printed on: twice the page.
  const SHORT sPaper = v.pDevMode->dmPaperSize;
  ticket::WriteLine(pJob, "@PJL SET MBOOKLETSIZE=", sPaper == 9 ? "A3 " : sPaper == 13 ? "B4 " : "LEDGER ");
}

void CPDLInit::SendPJL_MSTAPLER(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  const char* pszValue = "OFF ";
  if (v.StapleReady()) {
    const WORD wPaper = v.JobPaperCode();
    const bool bSmall = PaperIn(wPaper, {1, 9, 13});
    const bool bLarge = PaperIn(wPaper, {3, 4, 5, 8, 12, 14});
    const bool bLandscape = v.Landscape();
    switch (v.StaplePosition()) {
      case 1: pszValue = "SADDLESTITCH "; break;
      case 2:
        pszValue = bSmall ? (bLandscape ? "REAR " : "FRONT ") : bLarge ? (bLandscape ? "FRONT " : "REAR ") : "OFF ";
        break;
      case 3: pszValue = bSmall || (bLarge && wPaper != 14) ? "CENTER " : "OFF "; break;
      case 4:
        pszValue = bSmall ? (bLandscape ? "FRONT " : "REAR ") : bLarge ? (bLandscape ? "REAR " : "FRONT ") : "OFF ";
        break;
      default: pszValue = "FRONT "; break;
    }
  }
  ticket::WriteLine(pJob, "@PJL SET MSTAPLER=", pszValue);
}

void CPDLInit::SendPJL_MHOLEPUNCH(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  const char* pszValue = "OFF ";
  if (v.pMain->Punch.wPunch & 0x8000u) {
    const DWORD dwCode = v.pMain->Punch.wPunch & 0x3FFFu;
    pszValue = dwCode == 3 ? "3HOLES " : dwCode == 4 ? "4HOLES " : "2HOLES ";
  }
  ticket::WriteLine(pJob, "@PJL SET MHOLEPUNCH=", pszValue);
}

void CPDLInit::SendPJL_MCOVER(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  const DWORD dwCover = v.pMain->dwDeviceCover;
  if (!Bit(dwCover, 0)) {
    ticket::WriteLine(pJob, "@PJL SET MCOVER=", "0 ");
    return;
  }
  int nCover = 0;
  if (Bit(dwCover, 1)) {
    if (v.BookletOn())
      nCover = Bit(v.pMain->dwBookletCover, 1) ? 5 : Bit(v.pMain->dwBookletCover, 0) ? 2 : 1;
    else
      nCover = Bit(dwCover, 3) ? 2 : 1;
  } else if (Bit(dwCover, 2)) {
    nCover = Bit(dwCover, 3) ? 4 : 3;
  }
  pdl_detail::WriteFormatted(pJob, "@PJL SET MCOVER=%d \r\n", nCover);
  SendPJL_MCOVERTRAY(pJob);
}

void CPDLInit::SendPJL_MCOVERTRAY(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  pdl_detail::WriteFormatted(pJob, "@PJL SET MCOVERTRAY=%d\r\n", static_cast<int>(v.pMain->wCoverTray));
}

void CPDLInit::SendPJL_MINSERTTRAY(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready() || !Bit(v.pMain->dwDeviceInsert, 0)) return;
  const std::optional<WORD> wId = PaperSourceId(v, v.pMain->wInsertTray);
  if (!wId) return;
  pdl_detail::WriteFormatted(pJob, "@PJL SET MINSERTTRAY=%d \r\n", PaperSourceValue(v, *wId, 0));
  SendPJL_MINSERTTYPE(pJob);
  SendPJL_MSHEET(pJob);
}

void CPDLInit::SendPJL_MINSERTTYPE(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  ticket::WriteLine(pJob, "@PJL SET MINSERTTYPE=", Bit(v.pMain->dwDeviceInsert, 1) ? "PAGES " : "INTER ");
}

void CPDLInit::SendPJL_MSHEET(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  const PDMAIN& m = *v.pMain;
  const DWORD sheets[10] = {
      (m.dwDeviceInsert >> 2) & 0x1FFu,         (m.dwDeviceInsert >> 11) & 0x1FFu,
      (m.dwDeviceInsert >> 20) & 0x1FFu,        m.dwDeviceInsertSheets4 & 0x1FFu,
      (m.dwDeviceInsertSheets4 >> 9) & 0x1FFu,  (m.dwDeviceInsertSheets4 >> 18) & 0x1FFu,
      m.dwDeviceInsertSheets7 & 0x1FFu,         (m.dwDeviceInsertSheets7 >> 9) & 0x1FFu,
      (m.dwDeviceInsertSheets7 >> 18) & 0x1FFu, m.dwDeviceInsertSheet10 & 0x1FFu};
  for (int i = 0; i < 10; ++i)
    pdl_detail::WriteFormatted(pJob, "@PJL SET MSHEET%d=%d\r\n", i + 1, static_cast<int>(sheets[i]));
}

void CPDLInit::SendPJL_MINPUT(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  if (!Bit(v.pMain->dwSeparator, 0)) {
    ticket::WriteLine(pJob, "@PJL SET MINPUT=", "0 ");
    return;
  }
  const std::optional<WORD> wId = PaperSourceId(v, v.pMain->wSeparatorTray);
  if (!wId) return;
  pdl_detail::WriteFormatted(pJob, "@PJL SET MINPUT=%d \r\n", PaperSourceValue(v, *wId, 1));
  SendPJL_MINSERTCOPY(pJob);
  SendPJL_MSEPARATIONTRAY(pJob);
}

void CPDLInit::SendPJL_MINSERTCOPY(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  ticket::WriteLine(pJob, "@PJL SET MINSERTCOPY=", Bit(v.pMain->dwSeparator, 1) ? "ON " : "OFF ");
}

void CPDLInit::SendPJL_MSEPARATIONTRAY(CApiPrintJob* pJob) {
  if (!LineView(pJob).Ready()) return;
  ticket::WriteLine(pJob, "@PJL SET MSEPARATIONTRAY=", "0 ");
}

void CPDLInit::SendPJL_MOUTBIN(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready() || !v.OutputBin()) return;
  const char* pszValue = nullptr;
  switch (v.BinNumber()) {
    case 17: pszValue = "SUBTRAY "; break;
    case 18: {
      static const char* const kMailboxes[] = {"MAILBOXBIN1 ", "MAILBOXBIN2 ", "MAILBOXBIN3 ", "MAILBOXBIN4 ",
                                               "MAILBOXBIN5 ", "MAILBOXBIN6 ", "MAILBOXBIN7 "};
      const DWORD n = v.MailboxOn() ? std::min<DWORD>(v.pMain->wMailbox & 0xFFFu, 6) : 0;
      pszValue = kMailboxes[n];
      break;
    }
    default: pszValue = Bit(v.pMain->dwSeparator, 0) ? "SUBTRAY " : "MAINTRAY "; break;
  }
  ticket::WriteLine(pJob, "@PJL SET MOUTBIN=", pszValue);
}

void CPDLInit::SendPJL_MTANDEM(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  ticket::WriteLine(pJob, "@PJL SET MTANDEM=", Bit(v.pMain->dwTandemFlags, 0) && v.SetupBit(v.kTandemOptionBit) ? "ON " : "OFF ");
}

void CPDLInit::SendPJL_MJOBPROCESS(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  const DWORD dwProcess = v.pMain->dwJobProcess;
  const DWORD dwMode = dwProcess & 0x3FFFFFFFu;
  const char* pszValue = "OFF ";
  if (Bit(dwProcess, 30)) {
    switch (dwMode) {
      case 0: pszValue = "QUICKPRT "; break;
      case 1: pszValue = "SHAREDDATA "; break;
      case 2: pszValue = "PRIVATEDATA "; break;
      case 3: pszValue = "FORMGALLERY "; break;
      default: break;
    }
  }
  ticket::WriteLine(pJob, "@PJL SET MJOBPROCESS=", pszValue);
  SendPJL_USERNAMEJOBNAME(pJob);
  if (Bit(dwProcess, 30) && dwMode == 2) SendPJL_MBOX(pJob);
}

void CPDLInit::SendPJL_USERNAMEJOBNAME(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  const PDMAIN& m = *v.pMain;
  std::string job;
  bool bUtf8 = true;  // the user's own names are kept in UTF-8
  if (m.JobName.bCustomJobName & 1u) {
    job = ticket::FieldText(m.JobName.szCustomJobName, sizeof m.JobName.szCustomJobName);
    if (job.empty()) job = ticket::FieldText(m.JobNameEx.szCustomJobNameEx, sizeof m.JobNameEx.szCustomJobNameEx);
  } else if (const LPCWSTR pszDocument = pJob->GetDocumentName()) {
    job = pdljob::U16ToAnsi(pszDocument);
    bUtf8 = false;
  }
  std::string user = ticket::FieldText(v.pSetup->szUserName, sizeof v.pSetup->szUserName);
  // Cut at a character; a backslash left at the end would escape the
  // closing quote.
  pdljob::CutAtBoundary(job, 16, bUtf8);
  pdljob::DropDanglingBackslash(job, bUtf8);
  pdljob::CutAtBoundary(user, 16, true);
  pdljob::DropDanglingBackslash(user, true);
  if (user.empty()) user = "No UserName";
  if (!pdljob::IsValidPjlText(user)) user.clear();
  if (!pdljob::IsValidPjlText(job)) job.clear();
  ticket::WriteQuoted(pJob, "@PJL SET USERNAME=", user);
  ticket::WriteQuoted(pJob, "@PJL SET JOBNAME=", job);
}

void CPDLInit::SendPJL_MBOX(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  const std::string box = ticket::FieldText(v.pMain->szJobProcessBox, sizeof v.pMain->szJobProcessBox);
  // A box name that could end the line or the value names no box.
  if (std::any_of(box.begin(), box.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == '"'; })) {
    DebugPrint("SendPJL_MBOX - box name refused\n");
    return;
  }
  ticket::WriteLine(pJob, "@PJL SET MBOX=", box);
}

void CPDLInit::SendPJL_FINISH(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  ticket::WriteLine(pJob, "@PJL SET FINISH=", v.StapleReady() && StapleFinish(v) ? "STAPLE " : "NONE ");
}

void CPDLInit::SendPJL_QTY(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  const int nCopies = v.StorageOption() && Collated(v) ? v.pDevMode->dmCopies : 1;
  pdl_detail::WriteFormatted(pJob, "@PJL SET QTY=%d\r\n", nCopies);
}

void CPDLInit::SendPJL_OUTBIN(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready() || !v.OutputBin()) return;
  const DWORD dwBin = v.BinNumber();
  ticket::WriteLine(pJob, "@PJL SET OUTBIN=", dwBin == 4 ? "OPTIONFACEDOWN " : dwBin == 21 ? "STACKER " : "UPPER ");
}

void CPDLInit::SendPJL_RET(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  ticket::WriteLine(pJob, "@PJL SET RET=", v.pMain->bCustomSmoothing ? "ON " : "OFF ");
}

void CPDLInit::SendPJL_MJOBRESERVE(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  ticket::WriteLine(pJob, "@PJL SET MJOBRESERVE=", Bit(v.pMain->dwTandemFlags, 1) ? "OFF " : "ON ");
}
