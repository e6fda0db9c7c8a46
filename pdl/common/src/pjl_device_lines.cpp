// The job-ticket lines that address the device itself or identify the job:
// universal exit, command-language semaphores, time-out, panel message,
// resolution and bit depth, economy printing, booklet and fold, the two
// job-summary comments with the client address, the identification token,
// the language switch, and the virtual-mailbox commands.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/job_token.h"
#include "framework/modeldata/record.h"
#include "framework/pjl_text.h"
#include "pdl/pdl_init.h"
#include "platform/identity.h"
#include "platform/iphlpapi.h"
#include "platform/loader.h"
#include "platform/version.h"
#include "job_settings.h"
#include "quillcode_job.h"

namespace mh = model_header;

using quillcode::JobView;

namespace {

constexpr char kNoAddress[] = "0.0.0.0";
constexpr size_t kAddressSize = 64;  // the client-address text with its terminator
constexpr DWORD kAdaptersInfoSize = 11264;

void Write(CApiPrintJob* pJob, const std::string& text) { pdl_detail::WriteBytes(pJob, text.data(), text.size()); }
void Write(CApiPrintJob* pJob, const char* pszText) { pdl_detail::WriteBytes(pJob, pszText, std::strlen(pszText)); }

bool Bit(DWORD value, int bit) { return (value >> bit) & 1u; }

// The resolution-conversion kind (model word 308).
DWORD ConversionKind(const JobView& v) { return ReadMDField<WORD>(v.pHeader, 308); }

// dmPrintQuality of the job's DEVMODE; 0 without one.
int PrintQuality(const JobView& v) {
  return v.pData && v.pData->GetDevModeW() ? v.pDevMode->dmPrintQuality : 0;
}

DWORD LeanPrintLevel(const JobView& v) { return (v.pMain->dwFlags >> 20) & 0xFu; }

// The writable pdMain of the job, or null.
PDMAIN* WritableMain(CApiPrintJob* pJob) {
  CApiPrinterData* pData = pdl_detail::PrinterDataOf(pJob);
  return pdl_detail::MainOf(pData) ? reinterpret_cast<PDMAIN*>(pData->GetMainPrivateData()) : nullptr;
}

// An address text fit for the comment: digits, hexadecimal letters, dots and
// colons only.
bool IsAddressText(const std::string& text) {
  if (text.empty() || text.size() >= kAddressSize) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '.' && c != ':') return false;
  return true;
}

// The UTF-8 test of the panel message: false when the text holds a sequence
// of three bytes or more before the scan ends.
bool IsShortUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == 0) return true;
    if (b < 128) {
      i += 1;
    } else if (b >= 192 && b <= 223) {
      i += 2;
    } else if (b >= 224 && b <= 253) {
      return false;
    } else {
      return true;  // 128-191, 254, 255 end the scan
    }
  }
  return true;
}

// The copy item of the two summary comments: keyword, count and ";".
std::string CopyItem(CPDLInit& base, CApiPrintJob* pJob, const JobView& v) {
  long n = 0;
  if (v.pData && v.pData->GetPlatform() == 3)
    n = pJob->GetSpareWord();
  else if (((v.pSetup->sAdminFlags.dwFlags >> 8) & 3u) == 2)
    n = v.pDevMode->dmCopies;
  else
    n = v.pMain->wCopies;
  const DWORD opt = v.pSetup->dwOptionFlags;
  const bool bStorage = Bit(opt, 1) || Bit(opt, 2) || Bit(opt, 21) || v.words.Has(mh::kRotateCollate);
  const bool bCollate = Bit(opt, 12) ? v.MainFlag(7) : v.DevModeCollate();
  const char* keyword = " COPY ";
  if (bStorage) {
    keyword = bCollate ? " QTY " : " COPY ";
  } else if (bCollate && base.GetDeviceCopies(pJob) == 1 && n > 1) {
    keyword = " SQTY ";
  }
  return keyword + std::to_string(n) + ";";
}

std::string QuotedComment(const char* pszPrefix, const std::string& text) {
  return std::string("@PJL COMMENT=\"") + pszPrefix + text + "\"\r\n";
}

}  // namespace

// ---- Universal exit, semaphores, time-out -----------------------------------

void CPDLInit::SendUEL(CApiPrintJob* pJob) { pdl_detail::WriteBytes(pJob, "\x1B%-12345X", 9); }

void CPDLInit::SendQuillcode_SEM6(CApiPrintJob* pJob) {
  if (IsQuillcodeEnabled(pJob)) Write(pJob, "!R!SEM6;EXIT;");
}

void CPDLInit::SendQuillcode_SEM9(CApiPrintJob* pJob) {
  if (IsQuillcodeEnabled(pJob)) Write(pJob, "!R!SEM9;EXIT;");
}

void CPDLInit::SendPJL_TIMEOUT(CApiPrintJob* pJob) {
  if (!pJob) return;
  const JobView v(pJob);
  if (v.words.DeviceCode() == 21 || v.words.Has(mh::kNoJobTimeout)) return;
  Write(pJob, "@PJL SET TIMEOUT=300 \r\n");
}

// ---- Panel message --------------------------------------------------------------

void CPDLInit::SendPJL_RDYMSG(CApiPrintJob* pJob) {
  if (!pJob) return;
  const JobView v(pJob);
  if (v.words.Has(mh::kNoReadyMessageReset) || v.words.Has(mh::kNoReadyMessage) || !Bit(v.pSetup->sAdminFlags.dwFlags, 3))
    return;

  std::string text;
  switch (v.pSetup->wPanelMessageSource) {
    case 1:
      text.assign(v.pSetup->szUserName, strnlen(v.pSetup->szUserName, sizeof v.pSetup->szUserName));
      if (text.empty() && v.words.Has(mh::kCustomFrontMessage)) {
        char buf[32] = {};
        DWORD cb = sizeof buf - 1;
        if (pJob->GetRegistryData(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
                                  "DefaultUserName", buf, &cb))
          text.assign(buf, strnlen(buf, std::min<DWORD>(cb, sizeof buf - 1)));
      } else if (text.empty() && v.words.Has(mh::kJobLog)) {
        char buf[257] = {};
        DWORD cb = sizeof buf - 1;
        if (GetUserNameA(buf, &cb))
          text.assign(buf, strnlen(buf, sizeof buf - 1));
        else
          text = v.words.DeviceCode() == 7 ? "Unknown" : "No UserName";
      }
      break;
    case 2:
      text.assign(v.pSetup->szDepartment, strnlen(v.pSetup->szDepartment, sizeof v.pSetup->szDepartment));
      break;
    default: {
      char name[kJobNameOutSize + 3] = {};
      ModifyJobName(name, pJob);
      text.assign(name, strnlen(name, kJobNameOutSize));
      break;
    }
  }
  if (!v.words.Has(mh::kTwoByteWp) && !IsShortUtf8(text)) return;
  // The text goes inside a quoted value: one that could leave the quotes or
  // the line writes no line at all.
  // A text ending in an odd run of backslashes would escape the closing quote.
  if (!CPTPCSupport::IsValidPJLString(text.data(), text.size()) || pdl_detail::TrailingBackslashes(text) % 2) {
    DebugPrint("SendPJL_RDYMSG - panel text refused\n");
    return;
  }
  Write(pJob, "@PJL RDYMSG DISPLAY=\"" + text + "\"\r\n");
}

// ---- Resolution and bit depth ---------------------------------------------------

void CPDLInit::SendPJL_RESOLUTION(CApiPrintJob* pJob) {
  if (!pJob) return;
  const JobView v(pJob);
  const char* value = "600\r\n";  // also for qualities the model data does not offer
  switch (PrintQuality(v)) {
    case 1200:
      value = (m_dwPdlId == kPdlIdPcl5c || m_dwPdlId == kPdlIdPcl5e) ? "600\r\n" : "1200\r\n";
      break;
    case 300:
      value = "300\r\n";
      break;
    case 150:
      value = "150\r\n";
      break;
    default:
      break;
  }
  Write(pJob, std::string("@PJL SET RESOLUTION=") + value);
}

void CPDLInit::SendPJL_BITSPERPIXEL(CApiPrintJob* pJob) {
  if (!pJob) return;
  const JobView v(pJob);
  const DWORD k = ConversionKind(v);
  const bool bFast = Bit(v.pMain->dwResolutionFlags, 0);
  const bool bTop4 = v.words.ColorModelByte() == 4;
  int bits = 1;
  if (k != 0 && PrintQuality(v) == 1200) {
    bits = k == 1 ? 2 : (k == 2 || k == 4 || k == 5) ? 8 : k == 6 ? 1 : 2;
  } else if (k != 0) {
    bits = k == 1 ? 4 : (k >= 2 && k <= 5) ? 8 : k == 6 ? (bFast ? 2 : 1) : 2;
  } else if (v.words.IsColorDevice()) {
    const DWORD level = v.settings.ColorClass();
    bits = (Bit(v.pMain->Color.wFlags, 4) || bTop4) ? 4 : (level == 4 || level == 6) ? 2 : 1;
  } else {
    bits = (bFast && m_dwPdlId != kPdlIdPcl5e) ? 2 : 1;
    if (bTop4) bits = 4;
  }
  pdl_detail::WriteFormatted(pJob, "@PJL SET BITSPERPIXEL=%d \r\n", bits);
}

void CPDLInit::SendPJL_KRESOLUTIONCONVERSION(CApiPrintJob* pJob) {
  if (!pJob) return;
  const JobView v(pJob);
  if (!v.pHeader || !v.settings.pMain) return;
  const DWORD k = ConversionKind(v);
  bool bOn = false;
  if (PrintQuality(v) == 1200) {
    bOn = k == 4 || k == 6;
  } else if (k == 2) {
    bOn = true;
  } else if (k == 3) {
    bOn = Bit(v.pMain->dwResolutionFlags, 0) &&
          (v.pMain->dwQualityMode != 0 || v.words.DeviceClass() != 2 || v.words.ModelNumber() < 81 || v.words.ModelNumber() > 83);
  }
  const char* value = bOn ? "ON \r\n" : "OFF \r\n";
  Write(pJob, "@PJL SET KRESOLUTIONCONVERSION=");
  Write(pJob, value);
}

// ---- Economy printing -----------------------------------------------------------

void CPDLInit::SendPJL_ECONOMODE(CApiPrintJob* pJob) {
  if (!pJob) return;
  const JobView v(pJob);
  Write(pJob, LeanPrintLevel(v) ? "@PJL SET ECONOMODE=ON \r\n" : "@PJL SET ECONOMODE=OFF \r\n");
}

void CPDLInit::SendPJL_ECONOMODE_LEVEL(CApiPrintJob* pJob) {
  if (!pJob) return;
  const JobView v(pJob);
  const DWORD level = LeanPrintLevel(v);
  if (level == 0) {
    Write(pJob, "@PJL SET ECONOMODE=OFF \r\n");
    return;
  }
  Write(pJob, "@PJL SET ECONOMODE=ON \r\n");
  pdl_detail::WriteFormatted(pJob, "@PJL SET KECOPRNLEVEL=%u \r\n", static_cast<unsigned>(level));
}

void CPDLInit::SendPJL_KECOPLEVEL(CApiPrintJob* pJob) {
  if (!pJob) return;
  const JobView v(pJob);
  const DWORD level = LeanPrintLevel(v);
  if (level == 0) return;
  Write(pJob, std::string("@PJL SET KECOPLEVEL=") + (level == 2 ? "75 \r\n" : level == 3 ? "50 \r\n" : "0 \r\n"));
}

// ---- Booklet and fold -----------------------------------------------------------

void CPDLInit::SendPJL_BOOKLET(CApiPrintJob* pJob) {
  if (!pJob) return;
  const JobView v(pJob);
  const WORD booklet = v.pMain->Booklet.wFlags;
  const DWORD fold = v.pMain->Fold.dwFold;
  const DWORD fold2 = v.pMain->dwFold2;
  auto line = [&](const char* var, const std::string& value) { Write(pJob, std::string(var) + value + "\r\n"); };
  auto count = [&](DWORD n) { line("@PJL SET KBOOKLETCOUNT=", std::to_string(n)); };
  const char* kFold = "@PJL SET KBOOKLETFOLD =";
  const char* kSides = "@PJL SET KBOOKLETTWOSIDES=";
  const char* kRightLeft = "@PJL SET KBOOKLETRIGHTANDLEFT=";

  DWORD n = 0;
  if (Bit(booklet, 0) && ((booklet >> 12) & 3u) == 2) {
    n = (booklet >> 4) & 0xFFu;
    if (n == 0) n = 5;
  } else if (Bit(fold, 0)) {
    n = (fold >> 2) & 0x3Fu;
  }
  if (n != 0) {
    line(kFold, "TWO ");
    count(n);
    if (v.words.DeviceClass() > 2 && v.words.Family() > 61) line(kSides, Bit(fold2, 0) ? "OUTSIDE " : "INSIDE ");
    return;
  }
  const char* rightLeft = Bit(fold, 14) ? "LEFTUP " : "RIGHTUP ";
  if (Bit(fold, 1)) {
    line(kFold, "THREE-SCROLL ");
    count((fold >> 8) & 0x3Fu);
    line(kSides, Bit(fold, 15) ? "OUTSIDE " : "INSIDE ");
    line(kRightLeft, rightLeft);
  } else if (Bit(fold2, 1)) {
    line(kFold, "THREE-SCROLL-Z ");
    count((fold >> 8) & 0x3Fu);
    line(kRightLeft, rightLeft);
  } else if (Bit(fold2, 2)) {
    line(kFold, "Z-FOLD ");
    count(1);
  }
}

// ---- Summary comments and the client address ------------------------------------

bool CPDLInit::LoadIpHelper(CApiPrintJob* pJob) {
  if (m_hIpHelper) return true;
  CApiPrinterData* pData = pdl_detail::PrinterDataOf(pJob);
  m_hIpHelper = (pData && pData->GetPlatform() == 3) ? LoadLibraryA("iphlpapi") : LoadLibraryW(u"iphlpapi");
  return m_hIpHelper != nullptr;
}

BOOL CPDLInit::GetClientIPAddress(char* pszAddress, size_t cbAddress, CApiPrintJob* pJob) {
  if (!pszAddress || cbAddress < sizeof kNoAddress) return FALSE;
  std::snprintf(pszAddress, cbAddress, "%s", kNoAddress);
  auto put = [&](const std::string& text) {
    if (IsAddressText(text) && text.size() < cbAddress) std::snprintf(pszAddress, cbAddress, "%s", text.c_str());
  };

  LoadIpHelper(pJob);
  if (m_hIpHelper) {
    BYTE ab[4] = {};
    if (jobtoken::FirstUsableIpv4(
            reinterpret_cast<PFN_GetIpAddrTable>(GetProcAddress(m_hIpHelper, "GetIpAddrTable")), ab)) {
      char sz[16];
      std::snprintf(sz, sizeof sz, "%u.%u.%u.%u", ab[0], ab[1], ab[2], ab[3]);
      put(sz);
      return TRUE;
    }
    auto pfnInfo = reinterpret_cast<PFN_GetAdaptersInfo>(GetProcAddress(m_hIpHelper, "GetAdaptersInfo"));
    if (pfnInfo) {
      std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[kAdaptersInfoSize]());
      ULONG cb = kAdaptersInfoSize;
      if (buffer && pfnInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.get()), &cb) == ERROR_SUCCESS) {
        // Every Ethernet adapter in turn: the last one wins.
        for (const auto* a = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.get()); a; a = a->Next) {
          if (a->Type == kIfTypeEthernet)
            put(std::string(a->IpAddressList.IpAddress, strnlen(a->IpAddressList.IpAddress, 16)));
        }
        return TRUE;
      }
    }
  }

  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (GetVersionExA(&version) && version.dwMajorVersion == 5 && version.dwMinorVersion == 0) return FALSE;
  CApiPrinterData* pData = pdl_detail::PrinterDataOf(pJob);
  LPCWSTR pszDir = pData ? pData->GetDriverDirectory() : nullptr;
  if (!pszDir || !*pszDir) return FALSE;
  std::u16string path(pszDir);
  if (path.back() != u'\\') path += u'\\';
  path += u"VQPLSWIP.DLL";
  HMODULE hLib = LoadLibraryW(path.c_str());
  if (!hLib) return FALSE;
  BOOL bFound = FALSE;
  if (auto pfn = reinterpret_cast<BOOL (*)(WCHAR*)>(GetProcAddress(hLib, "GetIPv6AddrStr"))) {
    WCHAR wsz[kAddressSize] = {};
    bFound = pfn(wsz) ? TRUE : FALSE;
    wsz[kAddressSize - 1] = 0;
    std::string text;
    for (size_t i = 0; wsz[i]; ++i) text += static_cast<char>(wsz[i] < 0x80 ? wsz[i] : '?');
    if (bFound) put(text);
  }
  FreeLibrary(hLib);
  return bFound;
}

void CPDLInit::SendPJL_INFO(CApiPrintJob* pJob) {
  if (!pJob) return;
  JobView v(pJob);
  PDMAIN* pMain = WritableMain(pJob);
  std::string text = "NUP " + std::to_string(v.pMain->Nup.wPagesPerSheet) + ";";
  // Without a usable duplex unit the job goes simplex from here on.
  if (!v.words.Has(mh::kDuplexStandard) && (!v.words.Has(mh::kDuplexUnit) || !Bit(v.pSetup->dwOptionFlags, 0)) && pMain)
    pMain->Duplex.wFlags = static_cast<WORD>(pMain->Duplex.wFlags & ~0x9u);
  text += (v.pMain->Duplex.wFlags & 3u) ? " DUPLEX ON;" : " DUPLEX OFF;";
  text += CopyItem(*this, pJob, v);
  text += " COLORMODE ";
  if (v.settings.ColorClass() < 4) {
    text += (v.words.IsColorDevice() && v.pData && v.pData->IsGenericDriver()) ? "COLOR;" : "MONO;";
  } else {
    const bool bForced = Bit(v.pSetup->sAdminFlags.dwFlags, 7) || Bit(v.pMain->Vqpm.dwPolicyFlags, 1);
    if (pMain && bForced && (pMain->Color.wColorMode & 7u) != 2 && pMain->bColorLockReleased == 0)
      pMain->Color.wColorMode = static_cast<WORD>((pMain->Color.wColorMode & ~7u) | 2u);
    const DWORD mode = v.pMain->Color.wColorMode & 7u;
    text += (mode == 2 || (mode == 3 && Bit(v.pMain->Color.wFlags, 6))) ? "MONO;" : "COLOR;";
  }
  char address[kAddressSize] = {};
  GetClientIPAddress(address, sizeof address, pJob);
  text += std::string(" IPADDRESS <") + address + ">;";
  Write(pJob, QuotedComment("INFO:", text));
}

void CPDLInit::SendPJL_ISPM(CApiPrintJob* pJob) {
  if (!pJob) return;
  const JobView v(pJob);
  const PDMAIN& m = *v.pMain;
  std::string text = "UP " + std::to_string(m.Nup.wPagesPerSheet) + ";";
  text += CopyItem(*this, pJob, v);
  const DWORD cover = m.dwDeviceCover | m.Cover.dwFlags;
  if (Bit(cover, 0)) text += Bit(cover, 2) ? " CVR 2;" : " CVR 1;";
  if (Bit(m.dwDeviceInsert | m.Insert.dwFlags, 0)) {
    text += " PGIS " + std::to_string(m.wInsertPages[0]);
    for (size_t i = 1; i < 10; ++i)
      if (m.wInsertPages[i] >= 3 && m.wInsertPages[i] <= 255) text += "," + std::to_string(m.wInsertPages[i]);
    text += ";";
  }
  if (Bit(m.dwSeparator | m.Interleave.dwFlags, 0)) text += " TSIS 1;";
  Write(pJob, QuotedComment("ISPM:", text));
}

// ---- Identification token ---------------------------------------------------------

void CPDLInit::SendPJL_KPJRI(CApiPrintJob* pJob) {
  if (!pJob || !LoadIpHelper(pJob)) return;
  auto pfn = reinterpret_cast<PFN_GetIpAddrTable>(GetProcAddress(m_hIpHelper, "GetIpAddrTable"));
  if (!pfn) {
    FreeLibrary(m_hIpHelper);
    m_hIpHelper = nullptr;
    return;
  }
  char token[jobtoken::kTokenBufferSize] = {};
  jobtoken::BuildJobToken(pfn, token);
  // Every quoted value escapes its backslashes (the alphabet has no quote).
  char escaped[2 * jobtoken::kTokenBufferSize] = {};
  EscapePJLString(token, escaped, sizeof escaped);
  Write(pJob, "@PJL SET KPJRI=\"");
  Write(pJob, std::string(escaped) + "\"\r\n");
}

// ---- Language switch ---------------------------------------------------------------

void CPDLInit::SendPJL_ENTERLANGUAGE(CApiPrintJob* pJob) {
  if (!pJob) return;
  const JobView v(pJob);
  const char* word = "PCLXL \r\n";  // also for PDL ids without a language word
  if (v.settings.pMain) {
    switch (m_dwPdlId) {
      case 1:
      case 2:
        word = "PCL \r\n";
        break;
      case 3:
        word = "TPDL \r\n";
        break;
      case 7:
        word = "PDF \r\n";
        break;
      case 9:
        word = "OAKT \r\n";
        break;
      case 13:
        word = "PCLOL \r\n";
        break;
      default:
        break;
    }
  }
  Write(pJob, "@PJL ENTER LANGUAGE=");
  Write(pJob, word);
}

// ---- Virtual-mailbox commands -------------------------------------------------------

void CPDLInit::SendQuillcode_VMB(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return;
  const JobView v(pJob);
  if (!v.settings.pMain || !v.pData->GetDevModeW()) return;
  std::memset(m_dwMailboxMask, 0, sizeof m_dwMailboxMask);
  if (LoadVirtualMailboxes(pJob)) {
    for (DWORD i = 0; i < m_dwVmbCount; ++i)
      if (IsVirtualMailboxSelected(i, v.pMain))
        ParseMailboxList(reinterpret_cast<const char*>(m_pVmbRecords + i * kVmbRecordSize + 64));
  }
  std::string commands;
  for (DWORD n = 1; n <= 256; ++n) {
    if (!Bit(m_dwMailboxMask[(n - 1) / 32], static_cast<int>((n - 1) % 32))) continue;
    char sz[40];
    if (commands.empty()) {
      std::snprintf(sz, sizeof sz, "JOBS8,%d,%u,0,0;", static_cast<int>(v.pDevMode->dmCopies), n);
      Write(pJob, sz);
      commands = sz;
    }
    std::snprintf(sz, sizeof sz, "JOBP80,%u;", n);
    Write(pJob, sz);
  }
}
