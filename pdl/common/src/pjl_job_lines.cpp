// The PJL lines that name the job and decide whether and how the device
// keeps it: JOB and EOJ names, the job-storage (hold) lines with their
// access codes, code jobs, virtual mailboxes, box and form-gallery lines and
// the duplex lines.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/password_cipher.h"
#include "framework/printer_setup.h"
#include "job_info_support.h"
#include "pdl/pdl_init.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "ticket_lines.h"

namespace mh = model_header;

namespace ticket {

void WriteLine(CApiPrintJob* pJob, std::string_view prefix, std::string_view value) {
  std::string line(prefix);
  line.append(value);
  line += "\r\n";
  pdl_detail::WriteBytes(pJob, line.data(), line.size());
}

void WriteQuoted(CApiPrintJob* pJob, std::string_view prefix, std::string_view value) {
  std::string line(prefix);
  line += '"';
  line.append(value);
  line += "\"\r\n";
  pdl_detail::WriteBytes(pJob, line.data(), line.size());
}

std::optional<std::vector<BYTE>> ReadUserValue(CPDLInit& self, const char* pszName, CApiPrintJob* pJob) {
  DWORD cb = 0;
  if (!self.GetJobAccountID(pszName, nullptr, &cb, pJob) || cb == 0) return std::nullopt;
  // A value too large to read stands for itself as one byte too many for
  // any code or text that takes it.
  if (cb > kLargestValue) return std::vector<BYTE>(kLargestValue + 1, 0);
  std::vector<BYTE> bytes(cb, 0);
  DWORD cbRead = cb;
  if (!self.GetJobAccountID(pszName, bytes.data(), &cbRead, pJob)) return std::vector<BYTE>(kLargestValue + 1, 0);
  bytes.resize(std::min(cbRead, cb));
  return bytes;
}

void WriteSecretQuoted(CApiPrintJob* pJob, std::string_view prefix, const char* pszSecret) {
  // Room for the prefix, every character escaped, the quotes and CR LF.
  const size_t cchSecret = pszSecret ? std::strlen(pszSecret) : 0;
  std::string line(prefix.size() + 2 * cchSecret + 5, '\0');
  std::memcpy(line.data(), prefix.data(), prefix.size());
  line[prefix.size()] = '"';
  CPDLInit::EscapePJLString(pszSecret, line.data(), line.size());
  const size_t cch = std::strlen(line.c_str());
  std::memcpy(line.data() + cch, "\"\r\n", 3);
  pdl_detail::WriteBytes(pJob, line.data(), cch + 3);
  WipeSecret(line.data(), line.size());
}

void WriteDateLine(CApiPrintJob* pJob) {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  char sz[64];
  std::snprintf(sz, sizeof sz, " %02d/%02d/%4d %02d:%02d", t.wMonth, t.wDay, t.wYear, t.wHour, t.wMinute);
  WriteQuoted(pJob, "@PJL SET KDATE=", sz);
}

}  // namespace ticket

namespace {

using ticket::LineView;

constexpr DWORD kRetentionOn = 1u << 20;
constexpr DWORD kRetentionPrivateKey = 1u << 21;

void WriteBoxLines(CApiPrintJob* pJob, const LineView& v) {
  // The box is a number of up to four digits; anything else names no box.
  const std::string box = ticket::FieldText(v.pMain->JobStorage.szBoxSelection, sizeof v.pMain->JobStorage.szBoxSelection);
  if (std::all_of(box.begin(), box.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
    ticket::WriteLine(pJob, "@PJL SET MBOX=", box);
  else
    DebugPrint("SendPJL_JOBSTORAGE - box name refused\n");
  ticket::WriteLine(pJob, "@PJL SET MJOBPROCESS=", "PRIVATEDATA ");
}

void WriteCopyLine(CApiPrintJob* pJob, const char* pszVariable, SHORT sCopies) {
  pdl_detail::WriteFormatted(pJob, "@PJL SET %s=%d\r\n", pszVariable, static_cast<int>(sCopies));
}

}  // namespace

char* CPDLInit::NormalizeDigits(char* pszOut, const BYTE* pIn, size_t n) {
  if (!pszOut) return pszOut;
  std::memset(pszOut, 0, n + 1);
  for (size_t i = 0; pIn && i < n; ++i) {
    const BYTE b = pIn[i];
    if (b <= 9) pszOut[i] = static_cast<char>('0' + b);
    else if (b >= '0' && b <= '9') pszOut[i] = static_cast<char>(b);
    else break;
  }
  return pszOut;
}

char* CPDLInit::CopyText(char* pszDest, size_t cbDest, const char* pszSource) {
  if (!pszDest || cbDest == 0) return pszDest;
  const size_t n = pszSource ? strnlen(pszSource, cbDest - 1) : 0;
  if (n) std::memmove(pszDest, pszSource, n);
  pszDest[n] = '\0';
  return pszDest;
}

bool CPDLInit::FormJobLineName(CApiPrintJob* pJob, char* pszOut) {
  if (!pszOut) return false;
  std::memset(pszOut, 0, kJobLineNameSize);
  char name[kJobNameOutSize + 3] = {};
  ModifyJobName(name, pJob);
  const LineView v(pJob);
  if (!pdljob::IsUnicodeOutput(v.words) || !IsUnicodeModel(pJob)) {
    CopyText(pszOut, kJobLineNameSize, name);
    const size_t cch = strnlen(pszOut, kJobLineNameSize - 1);
    if (pdl_detail::TrailingBackslashes(std::string_view(pszOut, cch)) % 2) pszOut[cch - 1] = '\0';
    return true;
  }
  if (!v.settings.pMain) return false;
  const bool bCustomName = v.pMain->JobName.bCustomJobName & 1u;
  std::string text;
  if (m_dwCodePage != 0 || bCustomName) {
    text = name;
  } else if (m_bJobNameUtf8) {
    // Decoded and encoded again: invalid sequences drop out.
    text = zv::Utf16ToUtf8(zv::Utf8ToUtf16(name));
  } else {
    char work[kPjlUtf8OutSize] = {};
    char out[kPjlUtf8OutSize] = {};
    std::memcpy(work, name, strnlen(name, sizeof work - 1));
    text = ConvertPJLStringToUTF8(work, out, pJob, TRUE, static_cast<int>(sizeof work));
  }
  pdljob::CutAtBoundary(text, kJobLineNameSize - 1, true);
  pdljob::DropDanglingBackslash(text, true);
  if (!pdljob::IsValidPjlText(text)) text.clear();
  std::memcpy(pszOut, text.data(), text.size());
  return true;
}

void CPDLInit::SendPJL_JOBNAME(CApiPrintJob* pJob) {
  if (!pJob) return;
  char name[kJobLineNameSize];
  if (!FormJobLineName(pJob, name)) return;
  const LineView v(pJob);
  if (v.words.DeviceCode() == 14) return;
  ticket::WriteQuoted(pJob, "@PJL JOB NAME=", name);
}

void CPDLInit::SendPJL_EOJNAME(CApiPrintJob* pJob) {
  if (!pJob) return;
  char name[kJobLineNameSize];
  if (!FormJobLineName(pJob, name)) return;
  const LineView v(pJob);
  if (v.words.DeviceCode() == 14) return;
  ticket::WriteQuoted(pJob, "@PJL EOJ NAME=", name);
  if (v.words.Has(mh::kNoReadyMessageReset) || v.words.Has(mh::kNoReadyMessage)) return;
  ticket::WriteQuoted(pJob, "@PJL RDYMSG DISPLAY=", "");
}

void CPDLInit::SendPJL_HOLDPUBLIC(CApiPrintJob* pJob) {
  ticket::WriteLine(pJob, "@PJL SET HOLD=", "ON ");
  ticket::WriteLine(pJob, "@PJL SET HOLDTYPE=", "PUBLIC ");
}

void CPDLInit::SendPJL_HOLDPROOF(CApiPrintJob* pJob) { ticket::WriteLine(pJob, "@PJL SET HOLD=", "PROOF "); }

void CPDLInit::SendPJL_HOLDSTORE(CApiPrintJob* pJob, const char* pszKey) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  ticket::WriteLine(pJob, "@PJL SET HOLD=", "STORE ");
  if (!(v.pMain->dwJobRetention & kRetentionPrivateKey) || !pszKey || !*pszKey) return;
  ticket::WriteLine(pJob, "@PJL SET HOLDTYPE=", "PRIVATE ");
  ticket::WriteSecretQuoted(pJob, "@PJL SET HOLDKEY=", pszKey);
}

void CPDLInit::SendPJL_HOLDPRIVATE(CApiPrintJob* pJob, const char* pszKey) {
  ticket::WriteLine(pJob, "@PJL SET HOLD=", "ON ");
  ticket::WriteLine(pJob, "@PJL SET HOLDTYPE=", "PRIVATE ");
  ticket::WriteSecretQuoted(pJob, "@PJL SET HOLDKEY=", pszKey ? pszKey : "");
}

namespace {

// Barcode and date lines of a code job.
void WriteCodeJobLines(CApiPrintJob* pJob, const void* pdMain) {
  DWORD dwBarcode = 0;
  std::memcpy(&dwBarcode, static_cast<const BYTE*>(pdMain) + offsetof(PDMAIN, Barcode.dwFlags), sizeof dwBarcode);
  ticket::WriteLine(pJob, "@PJL SET HOLDTYPE=", "PUBLIC ");
  if (!(dwBarcode & 1u)) {
    ticket::WriteLine(pJob, "@PJL SET KBARCODEOUTPUT=", "OFF");
  } else {
    ticket::WriteLine(pJob, "@PJL SET KBARCODEOUTPUT=", (dwBarcode & 2u) ? "ALL" : "FIRST");
    int nPosition = static_cast<int>((dwBarcode >> 3) & 0xFu);
    if (quillcode::JobView(pJob).Landscape()) nPosition = (nPosition + 2) % 8;
    if (dwBarcode & 4u) nPosition += 128;
    pdl_detail::WriteFormatted(pJob, "@PJL SET KBARCODEPOSITION=%d\r\n", nPosition);
  }
  ticket::WriteDateLine(pJob);
}

}  // namespace

void CPDLInit::SendPJL_HOLDKTEMPORARY(CApiPrintJob* pJob, const void* pdMain) {
  if (!pJob || !pdMain) return;
  ticket::WriteLine(pJob, "@PJL SET HOLD=", "KTEMPORARY");
  WriteCodeJobLines(pJob, pdMain);
}

void CPDLInit::SendPJL_HOLDKPERMANENT(CApiPrintJob* pJob, const void* pdMain) {
  if (!pJob || !pdMain) return;
  ticket::WriteLine(pJob, "@PJL SET HOLD=", "KPERMANENT");
  WriteCodeJobLines(pJob, pdMain);
}

void CPDLInit::SendPJL_HOLDKVIRTUALMAILBOX(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.settings.pMain) return;
  auto* pMain = reinterpret_cast<PDMAIN*>(v.pData->GetMainPrivateData());
  // The ANSI platform keeps the first mailbox as a flag of its own.
  if (pJob->GetPlatform() == 3 && (pMain->dwFlags & (1u << 26))) {
    pMain->Vmb.dwBoxBits[0] |= 1u;
    pMain->dwFlags &= ~(1u << 26);
  }
  std::memset(m_dwMailboxMask, 0, sizeof m_dwMailboxMask);
  if (LoadVirtualMailboxes(pJob)) {
    for (DWORD i = 0; i < m_dwVmbCount; ++i) {
      if (!IsVirtualMailboxSelected(i, pMain)) continue;
      // The loader ends every list within its record.
      ParseMailboxList(reinterpret_cast<const char*>(m_pVmbRecords + i * kVmbRecordSize + 64));
    }
  }
  ticket::WriteLine(pJob, "@PJL SET HOLD=", "KVIRTUALMAILBOX");
  SendPJL_QTY(pJob);
  bool bFirst = true;
  for (DWORD n = 1; n <= kVmbMaxCount; ++n) {
    if (!((m_dwMailboxMask[(n - 1) / 32] >> ((n - 1) % 32)) & 1u)) continue;
    if (bFirst) pdl_detail::WriteFormatted(pJob, "@PJL SET KVMBOUTBINSTART=%d\r\n", static_cast<int>(n));
    bFirst = false;
  }
  for (DWORD n = 1; n <= kVmbMaxCount; ++n) {
    if ((m_dwMailboxMask[(n - 1) / 32] >> ((n - 1) % 32)) & 1u)
      pdl_detail::WriteFormatted(pJob, "@PJL SET KVMBBIN=%d\r\n", static_cast<int>(n));
  }
  ticket::WriteDateLine(pJob);
}

bool CPDLInit::SendPJL_JOBSTORAGE(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready() || !v.ExtendedJobControl()) return true;
  const DWORD dwRetention = v.pMain->dwJobRetention;
  const DWORD dwMode = dwRetention & 0xFFFFFu;
  const SHORT sCopies = v.pDevMode->dmCopies;
  const bool bBoxMode = dwMode == 8 || dwMode == 9;

  if (dwRetention & kRetentionOn) {
    const bool bStorage = v.HardDisk() || v.ExtendedStorage() ||
                          (v.RamDisk() && v.words.Has(mh::kMemoryStorage));
    if (bStorage || bBoxMode) {
      char code[kAccessCodeSize] = {};
      switch (dwMode) {
        case 0: SendPJL_HOLDPUBLIC(pJob); break;
        case 1: SendPJL_HOLDPROOF(pJob); break;
        case 2:
        case 3:
          // Without a buffer for the stored code nothing more goes out: a
          // hold line with an empty code would store the job unprotected.
          if (!GetJobAccessCode(pJob, dwMode == 2, code)) {
            DebugPrint("SendPJL_JOBSTORAGE - the stored access code could not be read\n");
            return false;
          }
          if (dwMode == 2) SendPJL_HOLDSTORE(pJob, code);
          else SendPJL_HOLDPRIVATE(pJob, code);
          DeleteRegValue("SOFTWARE\\Morvade Quel", "PrinterName");
          break;
        case 5: SendPJL_HOLDKTEMPORARY(pJob, v.pMain); break;
        case 6: SendPJL_HOLDKPERMANENT(pJob, v.pMain); break;
        case 7: SendPJL_HOLDKVIRTUALMAILBOX(pJob); break;
        case 8: WriteBoxLines(pJob, v); break;
        case 9: ticket::WriteLine(pJob, "@PJL SET MJOBPROCESS=", "FORMGALLERY "); break;
        default: break;  // 4 nothing; 10 and above the user-box writer
      }
      WipeSecret(code, sizeof code);
    }
    SendPJL_SETUSERNAME(pJob);
    SendPJL_SETJOBNAME(pJob);
    if (v.MainFlag(7) || !bBoxMode) WriteCopyLine(pJob, "QTY", sCopies);
    else ticket::WriteLine(pJob, "@PJL SET QTY=", "1");
    return true;
  }

  if (v.words.Has(mh::kOutputManagement)) {
    SendPJL_SETUSERNAME(pJob);
    SendPJL_SETJOBNAME(pJob);
  }
  if (v.pSetup->bPdlId == 7) return true;
  const bool bS = v.HardDisk() || v.ExtendedStorage() || v.RamDisk() ||
                  v.words.Has(mh::kRotateCollate);
  if (v.SetupBit(v.kDriverCollationBit))
    WriteCopyLine(pJob, v.MainFlag(7) && bS ? "QTY" : "COPIES", sCopies);
  else if (v.DevModeCollate() && bS)
    WriteCopyLine(pJob, "QTY", sCopies);
  return true;
}

void CPDLInit::SendPJL_DUPLEX(CApiPrintJob* pJob) {
  if (!pJob) return;
  const INT nMode = GetDuplexMode(pJob);
  if (nMode <= 0) {
    ticket::WriteLine(pJob, "@PJL SET DUPLEX=", "OFF ");
    return;
  }
  ticket::WriteLine(pJob, "@PJL SET DUPLEX=", "ON ");
  ticket::WriteLine(pJob, "@PJL SET BINDING=", nMode == 2 ? "SHORTEDGE " : "LONGEDGE ");
}
