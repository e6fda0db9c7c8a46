// Finishing and job-storage commands of the command language: output bin and
// stacking, stapling, punching, staple count, booklet, job start and job
// storage.
#include <cstddef>
#include <cstring>
#include <string>

#include "pdl/pdl_init.h"
#include "platform/clock.h"
#include "platform/strings.h"
#include "quillcode_job.h"

namespace mh = model_header;

using quillcode::JobView;
using quillcode::WriteCommand;
using quillcode::WriteFormatted;

namespace {

bool InRange(DWORD v, DWORD lo, DWORD hi) { return v >= lo && v <= hi; }

// Paper groups of the staple rules.
bool IsPaperGroup1(WORD p) { return p == 1 || p == 9 || p == 13; }
bool IsPaperGroup2(WORD p) { return p == 3 || p == 4 || p == 5 || p == 8 || p == 12 || p == 14; }

// Bins whose two-staple positions have their own commands.
bool IsSaddleBin(DWORD b) { return b == 29 || b == 33 || InRange(b, 40, 44); }

// x, followed by "JOG;" when offset stacking is on (pdMain +16 bit 10).
std::string WithJog(const JobView& v, const char* x) {
  std::string s = x;
  if (v.MainFlag(10)) s += "JOG;";
  return s;
}

std::string Mailbox(DWORD n) { return "MSTK" + std::to_string(n) + ";"; }

// Staple rule A: the position as it is, position 2 turning into 1 in
// landscape.
std::string StapleRuleA(const JobView& v) {
  const DWORD s = v.StaplePosition();
  if (v.Landscape() && s == 2) return "STPL1;";
  return "STPL" + std::to_string(s) + ";";
}

// Staple rule B: the position adjusted for the paper and the orientation.
std::string StapleRuleB(const JobView& v) {
  const INT s = static_cast<INT>(v.StaplePosition());
  if (s == 3) return "STPL3;";
  const bool bGroup1 = IsPaperGroup1(v.JobPaperCode());
  INT k;
  if (v.Landscape() && s == 2)
    k = bGroup1 ? s - 1 : s;
  else
    k = bGroup1 ? s : s - 1;
  return "STPL" + std::to_string(k) + ";";
}

// The commands of one stacking decision, written one after the other; the
// punch and staple writers take their turn where they stand.
class StackingWrites {
 public:
  StackingWrites(CPDLInit& init, CApiPrintJob* pJob) : m_init(init), m_pJob(pJob) {}
  void Text(const std::string& s) {
    if (!s.empty()) WriteCommand(m_pJob, s);
  }
  void Punch() { m_init.SendQuillcode_PNCH(m_pJob); }
  void Staple() { m_init.SendQuillcode_STPL(m_pJob); }

 private:
  CPDLInit& m_init;
  CApiPrintJob* m_pJob;
};

// Tail T1 after a stacking command.
void TailT1(const JobView& v, StackingWrites& w) {
  const bool bPunch = v.PunchReady(), bStaple = v.StapleReady();
  if (bPunch && bStaple) {
    w.Punch();
    w.Staple();
  } else if (bPunch) {
    if (v.MainFlag(10)) w.Text("JOG;");
    w.Punch();
  } else if (bStaple) {
    w.Staple();
  } else if (v.MainFlag(10)) {
    w.Text("JOG;");
  }
}

// Tail T2: offset stacking, then punching when ready.
void TailT2(const JobView& v, StackingWrites& w) {
  if (v.MainFlag(10)) w.Text("JOG;");
  if (v.PunchReady()) w.Punch();
}

// Sorted or collated stacking of bins 8 and 18.
std::string SortCommand(const JobView& v) { return v.Collated() ? "SSTK;" : "CSTK;"; }

// Bin rule X with base b.
std::string BinRuleX(const JobView& v, const char* b) {
  const bool bCanStaple = (v.pMain->Staple.wStaple >> 8) & 1u;
  const bool bSeparate = v.MainFlag(11);
  if (bCanStaple && bSeparate) return ((v.pMain->Staple.wStaple >> 9) & 1u) ? StapleRuleB(v) : WithJog(v, b);
  if (bSeparate) return WithJog(v, b);
  if (bCanStaple) return b;
  const WORD wKind = ReadMDField<WORD>(v.OutputBin(), 18);
  if (wKind == 4) return "STAK3;";
  if (wKind == 5) return "STAK2;";
  const DWORD dwModel = v.ModelNumber();
  return (dwModel == 5 || dwModel == 13) ? std::string(b) : std::string("MSTK;");
}

void FullVocabularyStacking(const JobView& v, DWORD b, StackingWrites& w) {
  const bool bPunch = v.PunchReady(), bStaple = v.StapleReady();
  switch (b) {
    case 2: case 3: case 45:
      w.Text("STAK2;");
      return;
    case 4:
      w.Text(bStaple ? std::string("STPL1;") : WithJog(v, "STAK3;"));
      return;
    case 6:
      if ((v.pMain->Staple.wStaple >> 9) & 1u)
        w.Text(StapleRuleA(v));
      else if (v.MailboxOn())
        w.Text(Mailbox(v.MailboxNumber()));
      else
        w.Text(WithJog(v, v.MainFlag(12) ? "STAK2;" : "STAK3;"));
      return;
    case 7:
      w.Text("STAK3;");
      return;
    case 8:
      w.Text(v.MailboxOn() ? Mailbox(v.MailboxNumber()) : SortCommand(v));
      return;
    case 9:
      w.Text(WithJog(v, v.MainFlag(12) ? "STAK2;" : "STAK3;"));
      return;
    case 16: case 25: case 63:
      if (bPunch && bStaple) {
        w.Text("STAK3;");
        w.Punch();
        w.Staple();
      } else if (bPunch) {
        w.Text(WithJog(v, "STAK3;"));
        w.Punch();
      } else if (bStaple) {
        w.Text("STAK3;");
        w.Staple();
      } else {
        w.Text(WithJog(v, "STAK3;"));
      }
      return;
    case 17:
      w.Text(WithJog(v, "STAK2;"));
      if (bPunch) w.Punch();
      return;
    case 18:
      if (v.MailboxOn())
        w.Text(Mailbox(v.MailboxNumber()));
      else if (ReadMDField<BYTE>(v.OutputBin(), 20))
        w.Text(SortCommand(v));
      else
        w.Text("STAK3;");
      return;
    case 19: case 47:
      w.Text(BinRuleX(v, "STAK3;"));
      return;
    case 21:
      w.Text("STAK61;");
      return;
    case 23:
      w.Text(BinRuleX(v, "STAK2;"));
      return;
    case 24:
      w.Text(WithJog(v, "STAK2;"));
      return;
    case 26:
      w.Text("STAK52;");
      w.Text(Mailbox(v.MailboxNumber()));
      return;
    case 27:
      w.Text("STAK51;");
      w.Text(Mailbox(v.MailboxNumber()));
      return;
    case 28: case 32:
      w.Text("STAK2;");
      TailT1(v, w);
      return;
    case 29: case 33:
      w.Text("STAK3;");
      TailT1(v, w);
      return;
    case 30:
      w.Text("STAK62;");
      TailT1(v, w);
      return;
    case 31:
      w.Text("STAK61;");
      TailT1(v, w);
      return;
    case 34:
      w.Text("FOLD1;");
      return;
    default:
      break;
  }
  if (InRange(b, 35, 39)) {
    w.Text("STAK52;");
    w.Text(Mailbox(b - 34));
    TailT2(v, w);
  } else if (InRange(b, 40, 44)) {
    w.Text("STAK51;");
    w.Text(Mailbox(b - 39));
    TailT1(v, w);
  } else {
    // 1, 5, 10 to 15, 20, 22, 46, 48 to 62, 64 and above.
    w.Text("STAK1;");
  }
}

std::string ReducedVocabularyStacking(const JobView& v, DWORD b) {
  switch (b) {
    case 6:
      return v.MailboxOn() ? Mailbox(v.MailboxNumber()) : std::string();
    case 8:
      return v.MailboxOn() ? Mailbox(v.MailboxNumber()) : SortCommand(v);
    case 18:
      if (v.MailboxOn()) return Mailbox(v.MailboxNumber());
      return ReadMDField<BYTE>(v.OutputBin(), 20) ? SortCommand(v) : std::string();
    case 19: case 23: case 47: {
      const WORD wKind = ReadMDField<WORD>(v.OutputBin(), 18);
      const DWORD dwModel = v.ModelNumber();
      if (((v.pMain->Staple.wStaple >> 8) & 1u) || v.MainFlag(11) || wKind == 4 || wKind == 5 || dwModel == 5 ||
          dwModel == 13)
        return std::string();
      return "MSTK;";
    }
    case 26: case 27:
      return Mailbox(v.MailboxNumber());
    default:
      break;
  }
  if (InRange(b, 35, 39)) return Mailbox(b - 34);
  if (InRange(b, 40, 44)) return Mailbox(b - 39);
  return std::string();
}

// Keeps the bytes a quoted text of the job-storage command may carry: no
// double quote, no semicolon, no control byte (the command has no escape).
std::string StorageText(const char* p, size_t cchMax) {
  std::string s;
  for (size_t i = 0; i < cchMax && p[i]; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c < 0x20 || c == '"' || c == ';') continue;
    s += static_cast<char>(c);
  }
  return s;
}

using pdl_detail::FieldText;

constexpr size_t kStorageNameMax = 30;
constexpr size_t kStorageUserMax = 259;

// Cuts a text to at most cbMax bytes without splitting a character: UTF-8
// continuation bytes, or the trail byte of a double-byte character of the
// ANSI code page, go with their lead.
void CutAtCharacter(std::string& s, size_t cbMax, bool bUtf8) {
  if (s.size() <= cbMax) return;
  size_t n = 0;
  if (bUtf8) {
    n = cbMax;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0u) == 0x80u) --n;
  } else {
    const UINT uAcp = GetACP();
    while (n < s.size()) {
      const size_t step = IsDBCSLeadByteEx(uAcp, static_cast<BYTE>(s[n])) && n + 1 < s.size() ? 2 : 1;
      if (n + step > cbMax) break;
      n += step;
    }
  }
  s.resize(n);
}

// Job name A of the job-storage command, at most 30 bytes.
std::string StorageJobName(const JobView& v) {
  const PDMAIN& m = *v.pMain;
  if (m.JobName.bCustomJobName & 1u) {
    std::string s = FieldText(m.JobName.szCustomJobName, sizeof(m.JobName.szCustomJobName));
    bool bUtf8 = false;
    if (s.empty()) {
      // The stored job name is UTF-8.
      s = FieldText(m.JobNameEx.szCustomJobNameEx, sizeof(m.JobNameEx.szCustomJobNameEx));
      bUtf8 = true;
    }
    CutAtCharacter(s, kStorageNameMax, bUtf8);
    return s;
  }
  const LPCWSTR pszDoc = v.pJob->GetDocumentName();
  if (!pszDoc || !*pszDoc) return std::string();
  // A name that would not fit is not sent at all.
  char converted[kStorageNameMax + 1] = {};
  const int cb = WideCharToMultiByte(CP_ACP, 0, pszDoc, -1, nullptr, 0, nullptr, nullptr);
  if (cb <= 0 || static_cast<size_t>(cb) > sizeof(converted)) return std::string();
  if (WideCharToMultiByte(CP_ACP, 0, pszDoc, -1, converted, sizeof(converted), nullptr, nullptr) <= 0)
    return std::string();
  return FieldText(converted, kStorageNameMax);
}

// User name U, at most 259 bytes.
std::string StorageUserName(const JobView& v) {
  const char* p = (v.pMain->dwJobRetention & (1u << 22)) ? v.pSetup->szDepartment : v.pSetup->szUserName;
  return FieldText(p, kStorageUserMax);
}

}  // namespace

void CPDLInit::SendQuillcode_Stacking(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return;
  const JobView v(pJob);
  if (!v.OutputBin()) return;
  const DWORD b = v.BinNumber();
  if (b == 0) return;
  StackingWrites w(*this, pJob);
  if (v.FullFinishing())
    FullVocabularyStacking(v, b, w);
  else
    w.Text(ReducedVocabularyStacking(v, b));
}

void CPDLInit::SendQuillcode_STPL(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return;
  const JobView v(pJob);
  if (!v.FullFinishing() || !v.StapleReady()) return;
  const ModelDataRecord* pPaper = v.OutputPaperRecord();
  if (!pPaper || !ReadMDField<BYTE>(pPaper, 44)) return;
  if ((v.pMain->dwFold2 & (1u << 2)) && !ReadMDField<BYTE>(pPaper, 56)) return;

  const DWORD s = v.StaplePosition();
  const DWORD b = v.BinNumber();
  const WORD p = v.JobPaperCode();
  const bool bG1 = IsPaperGroup1(p), bG2 = IsPaperGroup2(p);
  const char* pszText = "";
  switch (s) {
    case 1:
      WriteFormatted(pJob, "STPC%d;FOLD;", static_cast<INT>(v.BookletSheets()));
      return;
    case 2:
    case 4: {
      if (IsSaddleBin(b)) {
        pszText = s == 2 ? "STPL50;" : "STPL51;";
        break;
      }
      // Position 2 is the first corner in portrait on group-2 paper; 4 the
      // other way round; landscape exchanges the two.
      const bool bFirst = (s == 2) == (v.Landscape() ? bG1 : bG2);
      if (bG1 || bG2) pszText = bFirst ? "STPL1;" : "STPL2;";
      break;
    }
    case 3:
      if (bG1 || p == 3 || p == 4 || p == 5 || p == 8 || p == 12) pszText = "STPL3;";
      break;
    case 5: pszText = "STPL52;"; break;
    case 6: pszText = "STPL53;"; break;
    case 7: pszText = "STPL54;"; break;
    default: pszText = "STPL;"; break;
  }
  WriteCommand(pJob, pszText);
}

void CPDLInit::SendQuillcode_PNCH(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return;
  const JobView v(pJob);
  if (!v.PunchReady()) return;
  const DWORD m = v.pMain->Punch.wPunch & 0x3FFFu;
  const WORD u = v.pSetup->wFinisherType;
  const DWORD b = v.BinNumber();
  const char* pszText = "";
  switch (m) {
    case 0: pszText = "PNCH;"; break;
    case 2:
      if (u == 1) pszText = "PNCH;";
      else if (u == 3) pszText = "PNCH1;";
      else if (u == 2) pszText = b == 25 ? "PNCH;" : "PNCH2;";
      break;
    case 3: pszText = b == 25 ? "PNCH;" : "PNCH1;"; break;
    case 4: pszText = u == 4 ? "PNCH;" : "PNCH2;"; break;
    case 5: pszText = u == 2 ? "PNCH52;" : "PNCH51;"; break;
    case 6: pszText = u == 2 ? "PNCH62;" : "PNCH61;"; break;
    case 7: pszText = u == 2 ? "PNCH72;" : "PNCH71;"; break;
    case 8: pszText = "PNCH51;"; break;
    case 9: pszText = "PNCH61;"; break;
    case 10: pszText = "PNCH71;"; break;
    case 11: pszText = "PNCH52;"; break;
    case 12: pszText = "PNCH62;"; break;
    case 13: pszText = "PNCH72;"; break;
    default: break;  // 1, 14 and above
  }
  WriteCommand(pJob, pszText);
}

void CPDLInit::SendQuillcode_STPC(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return;
  const JobView v(pJob);
  if (v.FullFinishing() || !v.StapleReady()) return;
  DWORD dwCount;
  if (v.StaplePosition() == 1)
    dwCount = v.BookletSheets();
  else if (ReadMDField<WORD>(v.pHeader, 302) != 0)
    dwCount = v.pMain->wStapleCount & 0xFFu;
  else
    dwCount = (v.pMain->Staple.wStaple >> 10) & 0x3Fu;
  if (dwCount == 0) return;
  WriteFormatted(pJob, "STPC%d;", static_cast<INT>(dwCount));
}

void CPDLInit::SendQuillcode_BKLT(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return;
  const JobView v(pJob);
  if (!v.BookletOn()) return;
  if (!v.SetupBit(v.kDuplexInstalledBit) && !v.words.Has(mh::kDuplexStandard)) return;
  if (!v.HardDisk() && !v.RamDisk()) return;
  switch ((v.pMain->Booklet.wFlags >> 2) & 0x3u) {
    case 0: WriteCommand(pJob, "BKLT1;"); break;
    case 1: WriteCommand(pJob, "BKLT2;"); break;
    default: break;
  }
}

void CPDLInit::SendQuillcodeJobStart(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return;
  const JobView v(pJob);
  if (v.words.ModelGeneration() != 0) return;
  const bool bCollate = v.MainFlag(7) || v.DevModeCollate();
  const bool bRetentionOff = !v.RetentionOn();
  const bool bStart = (v.RamDisk() && bCollate) || (v.HardDisk() && bRetentionOff && bCollate) ||
                      (v.BookletOn() && (v.HardDisk() || v.RamDisk())) ||
                      (v.words.Has(mh::kRotateCollate) && bCollate);
  if (bStart) SendQuillcode_JOBT(pJob);
}

void CPDLInit::SendQuillcode_JOBS(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return;
  const JobView v(pJob);
  if (!v.OutputBin() || v.BinNumber() == 0 || !v.FullFinishing()) return;
  if (v.pMain->dwJobRetention & (1u << 20)) return;

  const DWORD dwBarcode = v.pMain->Barcode.dwFlags;
  const INT nPosition = static_cast<INT>((dwBarcode >> 3) & 0xFu);
  const INT nCopies = v.pDevMode->dmCopies;
  const bool bBooklet = v.BookletOn() && (v.HardDisk() || v.RamDisk());
  const bool bSorting = v.Collated() && (v.RamDisk() || (v.HardDisk() && !v.RetentionOn()) ||
                                         v.words.Has(mh::kRotateCollate));
  if (bSorting || bBooklet) {
    WriteFormatted(pJob, "JOBS0,%d,2,%d;", nCopies, nPosition);
    return;
  }

  // Stored jobs: only retention modes 5 and 6 name a storage kind here.
  if (!v.HardDisk() || !v.RetentionOn()) return;
  INT k;
  switch (v.RetentionMode()) {
    case 5: k = 1; break;
    case 6: k = 2; break;
    case 7:
      SendQuillcode_VMB(pJob);
      return;
    default:
      return;
  }

  const std::string name = StorageText(StorageJobName(v).c_str(), kStorageNameMax);
  const std::string user = StorageText(StorageUserName(v).c_str(), kStorageUserMax);
  SYSTEMTIME st{};
  GetLocalTime(&st);
  char stamp[48];
  std::snprintf(stamp, sizeof(stamp), " %02d/%02d/%4d %02d:%02d", st.wMonth, st.wDay, st.wYear, st.wHour,
                st.wMinute);

  char head[64];
  if (dwBarcode & 1u) {
    INT nWritten = nPosition;
    if (v.Landscape()) nWritten = (nWritten + 2) % 8;
    if (dwBarcode & (1u << 2)) nWritten += 128;
    std::snprintf(head, sizeof(head), "JOBS%d,%d,%d,%d,0,", k, nCopies, static_cast<INT>((dwBarcode >> 1) & 1u),
                  nWritten);
  } else {
    std::snprintf(head, sizeof(head), "JOBS%d,%d,2,%d,0,", k, nCopies, nPosition);
  }
  const std::string command = std::string(head) + "\"" + name + "\",\"" + user + "\",\"" + stamp + "\";";
  WriteCommand(pJob, command);
}
