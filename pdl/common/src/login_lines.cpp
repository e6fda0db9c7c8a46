// The lines that identify the user to the device: user login, user box,
// print-management login (with the product's policy module), the
// carbon-copy comment and quiet mode; and the two command-language colour
// groups of the job block.
//
// Every password is read through ReadStoredPassword (stored form, else an
// older clear value, bounded by its field or value) and only then escaped.
// A login ID, login password or box password holding a byte 1-31 goes out
// empty. Debug lines name sources, never a password or login ID.
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "framework/debug.h"
#include "framework/modeldata/record.h"
#include "framework/module_mgr_impl.h"
#include "framework/password_cipher.h"
#include "framework/protected_password.h"
#include "framework/policy_mgr_api.h"
#include "framework/vqpm_policy.h"
#include "job_info_support.h"
#include "pdl/pdl_init.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "ticket_values.h"

using pdl_detail::JobSettings;

namespace {

constexpr DWORD kIdValueBytes = 1024;       // login IDs kept per user or per printer
constexpr DWORD kPasswordValueBytes = 260;  // passwords kept per user or per printer
constexpr DWORD kBoxNumberBytes = 64;
constexpr int kBoxPasswordWidth = 17;       // pdMain UserBox.szBoxPassword
constexpr size_t kBoxPasswordMax = 16;      // what the device takes
constexpr int kCredentialWidth = 130;       // pdMain Vqpm.bPasswordVqpm
constexpr DWORD kPolicyPasswordBytes = 260;
constexpr DWORD kPathChars = 520;

// Scrubs a string that held a secret.
void Wipe(std::string& s) {
  WipeSecret(s.data(), s.size());
  s.clear();
}

bool ProcessIs(std::u16string_view image) {
  WCHAR sz[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, sz, MAX_PATH);
  sz[MAX_PATH - 1] = u'\0';
  return zv::FindI(std::u16string_view(sz), image) != std::u16string_view::npos;
}

WORD ModelWord(CApiPrinterData* pData, DWORD offset) {
  return ReadMDField<WORD>(pData ? pData->GetModelHeader() : nullptr, offset);
}

bool IsClient(CApiPrinterData* pData) { return pData && (pData->IsThisClient() || pData->HasServerName()); }

// A login or box value from outside: a byte 1-31 sends it empty, otherwise
// it is escaped. The debug line names the value, never its content.
std::string PjlLoginValue(const std::string& text, const char* pszWhat) {
  if (pdlticket::HasControlByte(text)) {
    DebugPrint("CPDLInit: %s holds a control byte and is sent empty\n", pszWhat);
    return {};
  }
  return pdlticket::EscapePjl(text);
}

// "@PJL SET KLOGINID=" and "@PJL SET KLOGINPWD=" with their values; the
// password and every copy of it are wiped.
void WriteLoginLines(CApiPrintJob* pJob, const std::string& id, std::string& password) {
  std::string line = "@PJL SET KLOGINID=" + pdlticket::QuotedValue(PjlLoginValue(id, "login ID"));
  std::string escaped = PjlLoginValue(password, "login password");
  line += "@PJL SET KLOGINPWD=" + pdlticket::QuotedValue(escaped);
  pdljob::Write(pJob, line);
  Wipe(line);
  Wipe(escaped);
  Wipe(password);
}

// A password kept in a value: stored form, else the older clear text.
// A kept password: sealed for the user, or the stored block (or clear
// text) of earlier versions.
std::string ValuePassword(const std::string& bytes) {
  return ReadProtectedPassword(bytes.data(), static_cast<DWORD>(bytes.size()), 0);
}

WORD BoxNumberOf(const std::string& bytes) {
  WORD w = 0;
  std::memcpy(&w, bytes.data(), std::min<size_t>(bytes.size(), sizeof w));
  return w;
}

// Per-user values through the job-account reader (with the print bridge's
// own hive) or the plain per-user reader, and printer values.
std::optional<std::string> JobValue(CPDLInit& w, CApiPrintJob* pJob, const char* pszName, DWORD cbMax) {
  return pdlticket::ReadBounded([&](LPCSTR n, LPVOID p, LPDWORD pcb) { return w.GetJobAccountID(n, p, pcb, pJob); },
                                pszName, cbMax);
}
std::optional<std::string> UserValue(CPDLInit& w, CApiPrintJob* pJob, const char* pszName, DWORD cbMax) {
  return pdlticket::ReadBounded([&](LPCSTR n, LPVOID p, LPDWORD pcb) { return w.GetUserReg(n, p, pcb, pJob); },
                                pszName, cbMax);
}
std::optional<std::string> PrinterValue(CApiPrinterData* pData, const char* pszName, DWORD cbMax) {
  if (!pData) return std::nullopt;
  return pdlticket::ReadBounded([&](LPCSTR n, LPVOID p, LPDWORD pcb) { return pData->GetPrinterRegData(n, p, pcb); },
                                pszName, cbMax);
}

bool IsPlainFileName(const std::u16string& name) {
  return !name.empty() && name.find_first_of(u"\\/:") == std::u16string::npos && name != u"." && name != u"..";
}

}  // namespace

// ---- User login --------------------------------------------------------------------

void CPDLInit::SendPJL_SETUSERLOGIN(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pSetup || !s.pSetup->sAdminFlags2.bUserLogin || s.pSetup->bVqpm) return;
  const PRINTER_SETUP& setup = *s.pSetup;
  const WORD wForm = ModelWord(s.pData, 258);
  const WORD wThirdForm = ModelWord(s.pData, 298);
  const bool bDefinedForm = wThirdForm != 0 || wForm <= 1;
  const bool bClient = IsClient(s.pData);
  const bool bLocked = setup.sAdminFlags2.bUserIDList || setup.sAdminFlags2.bPrompt;
  auto userValue = [&](const char* pszName, DWORD cbMax) { return UserValue(*this, pJob, pszName, cbMax); };
  auto printerValue = [&](const char* pszName, DWORD cbMax) { return PrinterValue(s.pData, pszName, cbMax); };
  // The browser on newer systems without the client switch reads the
  // printer's values in place of the setup record's.
  auto browserException = [&] { return ProcessIs(u"iexplore.exe") && IsWin8OrLater() && !IsUserLoginClient(pJob); };

  std::string setupId;
  if (wThirdForm != 0)
    setupId = pdljob::FieldText(setup.sAdminFlags3.szUserIDExt4, sizeof setup.sAdminFlags3.szUserIDExt4);
  else if (wForm == 0)
    setupId = pdljob::FieldText(setup.sAdminFlags2.szUserID, sizeof setup.sAdminFlags2.szUserID);
  else if (wForm == 1)
    setupId = pdljob::FieldText(setup.sAdminFlags3.szUserIDExt3, sizeof setup.sAdminFlags3.szUserIDExt3);

  std::string id = setupId;
  const char* pszIdSource = "setup";
  if (bClient) {
    if (auto v = userValue("ZvUserLoginIDClient", kIdValueBytes)) {
      id = pdlticket::UpToNul(*v);
      pszIdSource = "per-user value";
    } else if (wThirdForm != 0 && !bLocked && browserException()) {
      if (auto p = printerValue("ZvUserLoginIDClient", kIdValueBytes)) {
        id = pdlticket::UpToNul(*p);
        pszIdSource = "printer value";
      }
    }
  } else if (!bLocked) {
    if (auto p = printerValue("ZvUserLoginIDClient", kIdValueBytes)) {
      id = pdlticket::UpToNul(*p);
      pszIdSource = "printer value";
    }
  }

  std::string password;
  if (wForm == 0)
    password = ReadStoredPassword(setup.sAdminFlags2.szPassword, kSetupLoginPasswordWidth);
  else if (wForm == 1)
    password = ReadStoredPassword(setup.sAdminFlags3.szPasswordExt3, kSetupLoginPasswordExtWidth);
  const char* pszPasswordSource = "setup";
  std::optional<std::string> stored = bClient ? userValue("ZvUserLoginPassClient", kPasswordValueBytes)
                                              : printerValue("ZvUserLoginPassClient", kPasswordValueBytes);
  if (stored) {
    pszPasswordSource = bClient ? "per-user value" : "printer value";
  } else if (wForm == 1 && bClient && browserException()) {
    stored = printerValue("ZvUserLoginPassClient", kPasswordValueBytes);
    if (stored) pszPasswordSource = "printer value";
  }
  if (stored) {
    Wipe(password);
    password = ValuePassword(*stored);
    Wipe(*stored);
  }

  if (!bDefinedForm) {
    // A login form the device does not know: nothing to tell it.
    DebugPrint("CPDLInit::SendPJL_SETUSERLOGIN - login form %u unknown, values sent empty\n", wForm);
    id.clear();
    Wipe(password);
  }
  DebugPrint("CPDLInit::SendPJL_SETUSERLOGIN - login ID from %s, password from %s\n", pszIdSource,
             pszPasswordSource);
  WriteLoginLines(pJob, id, password);
}

// ---- User box ----------------------------------------------------------------------

CPDLInit::UserBoxValues CPDLInit::ReadUserBoxValues(CApiPrintJob* pJob) {
  UserBoxValues r;
  const JobSettings s(pJob);
  if (!s.pSetup || !s.pMain || !s.pData) return r;
  const PDMAIN& main = *s.pMain;
  const bool bShell = ProcessIs(u"explorer.exe");
  const LPWSTR pszDocument = pJob->GetDocumentName();
  const std::u16string document = pszDocument ? pdljob::FieldTextW(pszDocument, 4096) : std::u16string();
  const bool bSheet = zv::FindI(document, u".xls") != std::u16string::npos ||
                      zv::FindI(document, u".csv") != std::u16string::npos;

  auto jobValue = [&](const char* pszName, DWORD cbMax) { return JobValue(*this, pJob, pszName, cbMax); };
  const auto& box = main.UserBox;
  if (box.wBoxNumber != 0 && !bShell && box.wUserBoxMode == 1 && !bSheet) {
    r.wNumber = box.wBoxNumber;
    r.password = ReadStoredPassword(box.szBoxPassword, kBoxPasswordWidth);
    r.bClearHandOff = false;
  } else if (box.wUserBoxMode != 1) {
    r.pszSource = "print-time values";
    r.bPrompted = true;
    if (auto n = jobValue("ZvBoxNumber", kBoxNumberBytes)) {
      r.wNumber = BoxNumberOf(*n);
      r.cbNumberData = static_cast<DWORD>(n->size());
    }
    if (auto p = jobValue("ZvBoxPassword", kPasswordValueBytes)) {
      r.password = ValuePassword(*p);
      Wipe(*p);
    }
  } else if (bSheet) {
    const bool bExcel = s.pData->HasCustomBoxInfo();
    const char* pszNumberName = bExcel ? "ExcelCustomBoxNumber" : "CustomBoxNumber";
    const char* pszPasswordName = bExcel ? "ExcelCustomBoxPassword" : "CustomBoxPassword";
    r.pszSource = bExcel ? "spreadsheet box values" : "custom box values";
    const bool bPerUser = !s.pData->IsLocalConnection() || s.pData->IsThisClient();
    auto read = [&](const char* pszName, DWORD cbMax) {
      return pdlticket::ReadBounded(
          [&](LPCSTR n, LPVOID p, LPDWORD pcb) {
            return bPerUser ? s.pData->GetUserReg(n, p, pcb) : s.pData->GetPrinterRegData(n, p, pcb);
          },
          pszName, cbMax);
    };
    const auto n = read(pszNumberName, kBoxNumberBytes);
    r.wNumber = n ? BoxNumberOf(*n) : box.wBoxNumber;
    r.cbNumberData = n ? static_cast<DWORD>(n->size()) : 0;
    if (auto p = read(pszPasswordName, kPasswordValueBytes)) {
      r.password = ValuePassword(*p);
      Wipe(*p);
    } else {
      r.password = ReadStoredPassword(box.szBoxPassword, kBoxPasswordWidth);
    }
  } else {
    r.pszSource = "custom box values";
    if (auto n = jobValue("CustomBoxNum", kBoxNumberBytes)) {
      r.wNumber = BoxNumberOf(*n);
      r.cbNumberData = static_cast<DWORD>(n->size());
    }
    if (auto p = jobValue("CustomBoxPass", kPasswordValueBytes)) {
      r.password = ValuePassword(*p);
      Wipe(*p);
    }
  }
  return r;
}

void CPDLInit::SendPJL_SETUSERBOX(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pSetup || !s.pMain || !s.pData) return;
  const PDMAIN& main = *s.pMain;
  if (!(s.pSetup->dwOptionFlags & (1u << 1)) || !(main.dwJobRetention & (1u << 20)) ||
      (main.dwJobRetention & 0xFFFFFu) != 10)
    return;
  pdljob::Write(pJob, "@PJL SET HOLD=KUSERBOX\r\n@PJL SET KUSERBOXID=");

  UserBoxValues box = ReadUserBoxValues(pJob);
  // The print-time values serve one job; the PostScript header consumes
  // them itself.
  if (box.bPrompted && s.pSetup->bPdlId != 3) {
    s.pData->DeleteUserReg("ZvBoxNumber");
    s.pData->DeleteUserReg("ZvBoxPassword");
  }
  if (box.bClearHandOff) DeleteRegValue("SOFTWARE\\Morvade Quel", "PrinterName");
  const LPWSTR pszDocument = pJob->GetDocumentName();
  const std::u16string document = pszDocument ? pdljob::FieldTextW(pszDocument, 4096) : std::u16string();
  DebugPrintW(u"CPDLInit::SendPJL_SETUSERBOX - document %s\n", document.c_str());
  DebugPrint("CPDLInit::SendPJL_SETUSERBOX - box number %s from %s\n", box.wNumber ? "set" : "not set",
             box.pszSource);

  char szNumber[16] = {};
  std::snprintf(szNumber, sizeof szNumber, "\"%04u\"\r\n", static_cast<unsigned>(box.wNumber));
  pdljob::Write(pJob, szNumber);
  std::string& password = box.password;
  if (password.size() > kBoxPasswordMax) password.resize(kBoxPasswordMax);
  std::string line = "@PJL SET KUSERBOXPASSWORD=" + pdlticket::QuotedValue(PjlLoginValue(password, "box password"));
  pdljob::Write(pJob, line);
  Wipe(line);
  Wipe(password);
}

// ---- Print-management login --------------------------------------------------------

void CPDLInit::ReleasePolicyModule() {
  delete static_cast<CApiPolicyMgr*>(m_pPolicy);
  m_pPolicy = nullptr;
  if (m_hPolicyModule) FreeLibrary(m_hPolicyModule);
  m_hPolicyModule = nullptr;
}

bool CPDLInit::GetPolicyManagerRegPath(CApiPrintJob* pJob, LPWSTR pszPath, DWORD cchPath) {
  CApiPrinterData* pData = pdl_detail::PrinterDataOf(pJob);
  if (!pszPath || cchPath == 0) return false;
  pszPath[0] = u'\0';
  if (!pData) return false;
  const std::u16string full = pData->GetFullPrinterName() ? pData->GetFullPrinterName() : u"";
  std::u16string key = PolicyUserKey(pData, full.c_str());
  HKEY hKey = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &hKey, nullptr) == ERROR_SUCCESS) {
    RegCloseKey(hKey);
  } else {
    const std::u16string connection = pData->GetConnectionName() ? pData->GetConnectionName() : u"";
    if (connection != full) key = PolicyUserKey(pData, connection.c_str());
  }
  const std::u16string path = u"HKEY_CURRENT_USER\\" + key + u"\\PolicyManager";
  if (path.size() >= cchPath) return false;
  zv::StrCopy(pszPath, cchPath, path);
  return true;
}

void CPDLInit::SendPJL_SETVQPM2(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  CModuleMgr* pMgr = s.pData ? s.pData->GetModuleMgr() : nullptr;
  if (!pMgr) return;
  WCHAR szFile[MAX_PATH] = {};
  const bool bNamed = pMgr->GetDLLNameFromEnvRegistry(u"VQPC60_%s.dll", szFile, MAX_PATH) && szFile[0];
  szFile[MAX_PATH - 1] = u'\0';
  if (bNamed && s.pSetup && s.pSetup->bInstallVqpm) {
    // Only the driver folder's own file, by its full path.
    std::u16string path = s.pData->GetDriverDirectory() ? s.pData->GetDriverDirectory() : u"";
    if (!path.empty() && IsPlainFileName(szFile)) {
      if (path.back() != u'\\') path += u'\\';
      path += szFile;
      ReleasePolicyModule();  // what an earlier job of this writer left loaded
      m_hPolicyModule = LoadLibraryW(path.c_str());
      if (!m_hPolicyModule) DebugPrint("CPDLInit::SendPJL_SETVQPM2 - the policy module did not load\n");
    }
  }
  if (m_hPolicyModule && !m_pPolicy) {
    auto pfnGetClass = reinterpret_cast<PFN_POLICY_GET_CLASS>(GetProcAddress(m_hPolicyModule, kPolicyGetClassExport));
    m_pPolicy = pfnGetClass ? pfnGetClass(szFile) : nullptr;
  }
  auto* pPolicy = static_cast<CApiPolicyMgr*>(m_pPolicy);
  if (!pPolicy || !s.pSetup || !s.pSetup->bVqpm || !s.pMain) {
    // The object is not kept; the module stays until the writer goes.
    delete pPolicy;
    m_pPolicy = nullptr;
    return;
  }
  const PRINTER_SETUP& setup = *s.pSetup;
  const bool bAsUser = setup.dwPolicyManagerAuthentication != 0;
  auto jobValue = [&](const char* pszName, DWORD cbMax) { return JobValue(*this, pJob, pszName, cbMax); };

  std::string id;
  std::optional<std::string> userId = bAsUser ? std::nullopt : jobValue("ZvQNPMUserID", kIdValueBytes);
  if (userId)
    id = pdlticket::UpToNul(*userId);
  else
    id = zv::Utf16ToUtf8(pdljob::FieldTextW(s.pMain->Vqpm.wszUsernameVqpm, 322));

  std::string password;
  const char* pszSource = "private block";
  const DWORD family = s.header.Family();
  if (s.header.DeviceClass() == 2 && (family == 18 || family == 21)) {
    WCHAR szPath[kPathChars] = {};
    if (GetPolicyManagerRegPath(pJob, szPath, kPathChars)) pPolicy->SetValue(kPolicySetRegistryPath, szPath);
    auto policyPassword = [&] {
      std::u16string wide = PolicyItemText(pPolicy, kPolicyTextPassword, kPolicyPasswordBytes);
      auto buf = std::make_unique<char[]>(kCopyStringABytes);
      std::string text = CopyStringA(buf.get(), wide.c_str(), FALSE);
      WipeSecret(buf.get(), kCopyStringABytes);
      WipeSecret(wide.data(), wide.size() * sizeof(char16_t));
      return text;
    };
    pszSource = "policy object";
    std::optional<std::string> v = bAsUser ? std::nullopt : jobValue("ZvQNPMPassword", kPasswordValueBytes);
    if (v) {
      password = ValuePassword(*v);
      Wipe(*v);
      pszSource = "per-user value";
    } else {
      password = policyPassword();
    }
  } else {
    std::optional<std::string> v = bAsUser ? std::nullopt : jobValue("ZvQNPMPassword", kPasswordValueBytes);
    if (v) {
      password = ValuePassword(*v);
      Wipe(*v);
      pszSource = "per-user value";
    } else if (IsStoredForm(s.pMain->Vqpm.bPasswordVqpm, kCredentialWidth)) {
      password = ReadStoredPassword(s.pMain->Vqpm.bPasswordVqpm, kCredentialWidth);
    }
  }
  DebugPrint("CPDLInit::SendPJL_SETVQPM2 - login ID from %s, password from %s\n",
             userId ? "per-user value" : "private block", pszSource);

  WriteLoginLines(pJob, id, password);

  if (setup.bAutoDetectSiteServer) {
    WCHAR szHost[261] = {};
    DWORD cb = 520;
    std::string host;
    if (s.pData->GetDeleteRegistryData(u"ZvQpvSiteServerHost", szHost, &cb, false)) {
      szHost[std::min<DWORD>(cb / 2, 260)] = u'\0';
      auto buf = std::make_unique<char[]>(kCopyStringABytes);
      host = CopyStringA(buf.get(), szHost, FALSE);
    }
    if (pdlticket::HasControlByte(host)) {
      DebugPrint("CPDLInit::SendPJL_SETVQPM2 - site-server address refused\n");
      host.clear();
    }
    pdljob::Write(pJob, "@PJL SET SITESERVERIP=" + pdlticket::QuotedValue(pdlticket::EscapePjl(host)));
  }
  ReleasePolicyModule();
}

// ---- Carbon copy and quiet mode ------------------------------------------------------

void CPDLInit::SendPJL_CARBONCOPY(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pMain) return;
  int count = 0;
  for (const auto& entry : s.pMain->CarbonCopies)
    if (entry.dwCopies != 0) ++count;
  if (count == 0) return;
  char sz[64] = {};
  std::snprintf(sz, sizeof sz, "@PJL COMMENT=\"CARBONCOPY %d;\"\r\n", count);
  pdljob::Write(pJob, sz);
}

void CPDLInit::SendPJL_KQUIETMODE(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  if (!s.pMain) return;
  pdljob::Write(pJob, s.pMain->bQuietMode ? "@PJL SET KQUIETMODE=ON\r\n" : "@PJL SET KQUIETMODE=OFF\r\n");
}

// ---- Command-language colour groups ------------------------------------------------------

void CPDLInit::SendQuillcode_ColorSettings(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return;
  const JobSettings s(pJob);
  if (!s.pMain) return;
  const PDMAIN& m = *s.pMain;
  SendQuillcode_CMOD(pJob);
  if (!(m.Color.wFlags & (1u << 6))) {
    if (m.Color.dwMonitorSimulation & 1u)
      SendQuillcode_SMNT(pJob);
    else if (!(m.Color.dwColorCorrection & (1u << 2)) && (m.Color.dwColorCorrection & (1u << 1)))
      SendQuillcode_SMNT0(pJob);
    if (m.Color.wFlags & (1u << 7)) SendQuillcode_MCLR(pJob);
  }
  const DWORD level = s.ColorClass();
  if (level == 1 || level == 3) return;
  SendQuillcode_GLOS(pJob);
  SendQuillcode_ColorAdjust(pJob);
}

void CPDLInit::SendQuillcode_ColorAdjust(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return;
  const JobSettings s(pJob);
  if (!s.pMain) return;
  const PDMAIN& m = *s.pMain;
  const DWORD level = s.ColorClass();
  const bool bLevelWithout = level == 1 || level == 3;
  if (!bLevelWithout) SendQuillcode_CRES(pJob);
  if (!bLevelWithout && !(m.Color.wFlags & (1u << 6))) SendQuillcode_GRAY(pJob);
  if (m.ColorAdj.nCustomId == 0 || GetColorMode(m) == 2) return;
  switch (m.ColorAdj.dwMode & 3u) {
    case 3:
      SendQuillcode_LGHT1(pJob);
      SendQuillcode_LGHT0(pJob);
      SendQuillcode_SATU(pJob);
      SendQuillcode_HUE(pJob);
      break;
    case 1:
      SendQuillcode_RGBL(pJob);
      break;
    default:
      break;
  }
}
