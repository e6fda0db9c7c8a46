// The PJL lines that say who sent a job and what to do when it ends (job
// name, user name, domain comment, e-mail notice, hold switch), the paper
// and media-type names of the command-language comments and the client
// switches of job accounting and user login.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "framework/debug.h"
#include "job_info_support.h"
#include "pdl/pdl_init.h"
#include "platform/errors.h"
#include "platform/identity.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/version.h"

using pdljob::JobView;

namespace {

std::string QuotedLine(const char* prefix, const std::string& text) {
  std::string value = text;
  pdl_detail::DropEscapingBackslash(value);
  return std::string(prefix) + "\"" + value + "\"\r\n";
}

// Generation-3 models whose e-mail address is the long one (+5506).
bool HasLongAddress(INT generation, INT model) {
  if (generation != 3) return false;
  switch (model) {
    case 36: case 42: case 43: case 54: case 55: case 56: case 57:
      return true;
    default:
      return false;
  }
}

}  // namespace

void CPDLInit::SendPJL_SETJOBNAME(CApiPrintJob* pJob) {
  if (!pJob) return;
  // The name in the form of the "@PJL JOB NAME" line.
  char text[kJobLineNameSize];
  if (!FormJobLineName(pJob, text)) return;
  pdljob::Write(pJob, QuotedLine("@PJL SET JOBNAME=", text));
}

void CPDLInit::SendPJL_SETUSERNAME(CApiPrintJob* pJob) {
  if (!pJob) return;
  const JobView v(pJob);
  if (v.pSetup->bVqpm == 0 && v.pSetup->bPolicyOverride) {
    SendPJL_PrintManagementUserName(pJob);
    return;
  }

  std::string name = pdljob::FieldText(v.pSetup->szUserName, sizeof v.pSetup->szUserName - 1);
  if (name.empty() && pdljob::IsCustFrnMsg(v.header)) {
    char buf[31] = {};
    DWORD cb = sizeof buf - 1;
    if (pJob->GetRegistryData(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
                              "DefaultUserName", buf, &cb))
      name = pdljob::FieldText(buf, std::min<DWORD>(cb, sizeof buf - 1));
    // An unreadable value leaves the name to the next source.
  }
  if (name.empty() && pdljob::SupportsJobLog(v.header)) {
    WCHAR user[260] = {};
    DWORD cch = 260;
    std::u16string wide;
    if (GetUserNameW(user, &cch))
      wide = pdljob::FieldTextW(user, 260);
    else
      wide = v.header.DeviceCode() == 7 ? u"Unknown" : u"No UserName";
    name = zv::Utf16ToUtf8(wide);
    pdljob::CutAtBoundary(name, 259, true);
  }
  if (name.empty()) name = "No UserName";
  // A backslash left at the end would escape the closing quote.
  pdljob::DropDanglingBackslash(name, true);
  if (!pdljob::IsValidPjlText(name)) name.clear();
  pdljob::Write(pJob, QuotedLine("@PJL SET USERNAME=", name));
}

void CPDLInit::SendPJL_DOMAINNAME(CApiPrintJob* pJob) {
  if (!pJob) return;
  std::string text;
  {
    char buf[260] = {};
    ULONG cch = sizeof buf;
    if (GetUserNameExA(NameDnsDomain, buf, &cch)) {
      text = pdljob::FieldText(buf, sizeof buf);
    } else {
      const DWORD err = GetLastError();
      if (err == ERROR_MORE_DATA && cch > 0 && cch < (1u << 16)) {
        std::unique_ptr<char[]> big(new char[cch + 1]());
        ULONG cchBig = cch;
        if (!GetUserNameExA(NameDnsDomain, big.get(), &cchBig)) {
          DebugPrint("    *** Cannot retrieve domain name. Error = %d.\n", static_cast<int>(GetLastError()));
          return;
        }
        text = pdljob::FieldText(big.get(), cch);
      } else if (err == ERROR_NONE_MAPPED) {
        // A local account: no domain to tell.
        ULONG cchSam = sizeof buf;
        if (!GetUserNameExA(NameSamCompatible, buf, &cchSam))
          DebugPrint("    *** Cannot retrieve domain name. Error1 = %d, Error2 = %d\n", static_cast<int>(err),
                     static_cast<int>(GetLastError()));
        return;
      } else {
        DebugPrint("    *** Cannot retrieve domain name. Error = %d\n", static_cast<int>(err));
        return;
      }
    }
  }
  DebugPrint("CPDLInit::SendPJL_DOMAINNAME() complete domainname-username = %s", text.c_str());
  const size_t slash = text.find('\\');
  if (slash == std::string::npos) {
    DebugPrint("    *** No domain name retrieved. \n");
    return;
  }
  std::string domain = text.substr(0, slash);
  const JobView v(pJob);
  if ((pdljob::IsUnicodeOutput(v.header) && IsUnicodeModel(pJob))) {
    char work[kPjlUtf8OutSize] = {};
    char out[kPjlUtf8OutSize] = {};
    std::memcpy(work, domain.data(), std::min(domain.size(), sizeof work - 1));
    domain = ConvertPJLStringToUTF8(work, out, pJob, TRUE, static_cast<int>(sizeof work));
  }
  // The domain sits between a colon and a semicolon of a quoted comment:
  // one that could break out of either sends no comment.
  if (domain.empty() || !pdljob::IsValidPjlText(domain) || domain.find(';') != std::string::npos) {
    DebugPrint("    *** Domain name refused. \n");
    return;
  }
  pdljob::Write(pJob, "@PJL COMMENT=\"USERDOMAIN:" + domain + ";\"\r\n");
}

void CPDLInit::SendPJL_KJOBFINISHNOTICE(CApiPrintJob* pJob) {
  if (!pJob) return;
  const JobView v(pJob);
  m_nDeviceGeneration = static_cast<INT>(v.header.DeviceClass());
  m_nModelNumber = static_cast<INT>(v.header.Family());
  if (v.pSetup->bJobEmail == 0) return;
  const bool bLong = HasLongAddress(m_nDeviceGeneration, m_nModelNumber);
  const size_t cbLine = bLong ? 272 : 144;
  const std::u16string setupAddress =
      bLong ? pdljob::FieldTextW(v.pSetup->wszJobEmailExt, 256) : pdljob::FieldTextW(v.pSetup->wszJobEmail, 128);
  auto setupText = [&] {
    auto buf = std::make_unique<char[]>(kCopyStringABytes);
    return std::string(CopyStringA(buf.get(), setupAddress.c_str(), FALSE));
  };

  std::string address;
  if (v.pSetup->bJobEmailOption) {
    DWORD cb = 0;
    const bool bSized = GetJobAccountID("ZvJobEmailClient", nullptr, &cb, pJob) && cb != 0;
    std::string stored;
    if (bSized && cb <= 4096) {
      std::string buf(cb, '\0');
      DWORD cbRead = cb;
      if (GetJobAccountID("ZvJobEmailClient", buf.data(), &cbRead, pJob))
        stored = pdljob::FieldText(buf.data(), std::min<DWORD>(cbRead, cb));
    }
    address = bSized ? stored : setupText();
  } else if (v.pSetup->bJobEmailPrompt) {
    address = setupText();
    if (!DeleteUserReg("ZvJobEmailClient", pJob) && v.pData)
      v.pData->DeleteUserReg("ZvJobEmailClient");
  }
  // A refused or over-long address goes out empty, never cut: a cut
  // address would mail someone else.
  static constexpr size_t kFrame = sizeof("@PJL SET KJOBFINISHNOTICE=\"\"\r\n") - 1;
  if (!pdljob::IsValidPjlText(address) || kFrame + address.size() + 1 > cbLine) address.clear();
  pdljob::Write(pJob, QuotedLine("@PJL SET KJOBFINISHNOTICE=", address));
}

void CPDLInit::SendPJL_KJOBSUSPENDMODE(CApiPrintJob* pJob) {
  if (!pJob) return;
  const JobView v(pJob);
  if (v.pSetup->bJobEmail && v.pSetup->bJobHold) pdljob::Write(pJob, "@PJL SET KJOBSUSPENDMODE=ON \r\n");
}

BOOL CPDLInit::GetPaperEnumName(CApiPrintJob* pJob, WORD wPaper, char* pszOut) {
  if (!pszOut) return FALSE;
  SetDeviceGenerationFlags(pJob);
  const JobView v(pJob);
  const char* name = "CUSTOM";
  switch (wPaper) {
    case 1: name = "LETTER"; break;
    case 3: name = "LEDGER"; break;
    case 5: name = "LEGAL"; break;
    case 6: name = "STATEMENT"; break;
    case 7: name = "EXECUTIVE"; break;
    case 8: name = "A3"; break;
    case 9: name = "A4"; break;
    case 11: name = "A5"; break;
    case 12: name = "B4"; break;
    case 13: name = "B5"; break;
    case 14: name = "FOLIO"; break;
    case 19: name = "ENVELOPE_9"; break;
    case 20: name = "ENVELOPE_10"; break;
    case 27: name = "ENVELOPE_DL"; break;
    case 28: name = "ENVELOPE_C5"; break;
    case 30: name = "ENVELOPE_C4"; break;
    case 31: case 279: name = "YOUKEI_2"; break;
    case 37: name = "ENVELOPE_MONARCH"; break;
    case 71: name = "KAKUGATA_2"; break;
    case 73: name = "NAGAGATA_3"; break;
    case 74: name = "NAGAGATA_4"; break;
    case 257: name = "A6"; break;
    case 258: name = "B6"; break;
    case 259: name = "B5_ISO"; break;
    case 260: name = "ENVELOPE_6"; break;
    case 266: name = "STOCK_FORM"; break;
    case 267: name = "HAGAKI"; break;
    case 268: case 82: name = "OUFUKU_HAGAKI"; break;
    case 280: case 91: name = "YOUKEI_4"; break;
    case 281: name = "OFICIO_II"; break;
    case 283: name = "A3_WIDE"; break;
    case 284: name = "LEDGER_WIDE"; break;
    case 285: name = "_12_X_18"; break;
    case 286: name = "_8K"; break;
    case 287: name = "_16K"; break;
    case 292: name = v.pSetup->sUnits != 0 ? "_216_X_340" : "_8_5_X_13_5"; break;
    case 540: name = "YOUNAGA_3"; break;
    default: break;
  }
  std::memset(pszOut, 0, kEnumNameSize);
  std::snprintf(pszOut, kEnumNameSize, "%s", name);
  return TRUE;
}

BOOL CPDLInit::GetMediaTypeEnumName(CApiPrintJob* pJob, WORD wMediaType, char* pszOut) {
  if (!pszOut) return FALSE;
  static const char* const kNamed[] = {
      "BOND", "RECYCLE", "VELLUM", "ROUGH", "LETTERHEAD", "COLOR", "PREPUNCHED", "ENVELOPE", "CARDSTOCK",
      "CUSTOM1", "CUSTOM2", "CUSTOM3", "CUSTOM4", "CUSTOM5", "CUSTOM6", "CUSTOM7", "CUSTOM8"};  // 257..273
  const char* name = nullptr;
  if (wMediaType >= 257 && wMediaType <= 273) {
    name = kNamed[wMediaType - 257];
  } else {
    switch (wMediaType) {
      case 1: name = "PLAIN"; break;
      case 2: name = "TRANSPARENCY"; break;
      case 274: name = "INDEXTABS"; break;
      case 276: name = "LABELS"; break;
      case 277: name = "PREPRINTED"; break;
      case 284: case 285: name = "AUTO"; break;
      case 286: name = "COATED"; break;
      case 287: name = "_2ND_SIDE"; break;
      case 288: name = "THICK"; break;
      case 289: name = "HIGH_QUALITY"; break;
      case 290: name = "UNSPECIFIED"; break;
      default: {
        const JobView v(pJob);
        name = pdljob::HasUnspecifiedMediaType(v.header) ? "UNSPECIFIED" : "AUTO";
      }
    }
  }
  std::memset(pszOut, 0, kEnumNameSize);
  std::snprintf(pszOut, kEnumNameSize, "%s", name);
  return TRUE;
}

BOOL CPDLInit::IsJobAccountClient(CApiPrintJob* pJob) {
  const JobView v(pJob);
  if (!(v.pSetup->sAdminFlags.dwFlags & (1u << 2))) return FALSE;
  DWORD cb = 0;
  return GetJobAccountID("ZvUseJobAccountClient", nullptr, &cb, pJob) && cb != 0;
}

BOOL CPDLInit::IsUserLoginClient(CApiPrintJob* pJob) {
  const JobView v(pJob);
  if (!v.pSetup->sAdminFlags2.bUserLogin || (v.pSetup->sAdminFlags.dwFlags & (1u << 2))) return FALSE;
  DWORD cb = 0;
  return GetJobAccountID("ZvUseUserLoginClient", nullptr, &cb, pJob) && cb != 0;
}

BOOL CPDLInit::IsWin8OrLater() {
  OSVERSIONINFOEXA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) return FALSE;
  return info.dwMajorVersion > 6 || (info.dwMajorVersion == 6 && info.dwMinorVersion >= 2);
}
