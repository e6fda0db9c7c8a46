// The calibration sample: one raw spooler job of its own with a reduced PJL
// job ticket around the package the builder makes for the calibration page.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/code_dialog_api.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/module_mgr_impl.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/pjl_text.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "framework/protected_password.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "platform/winuser.h"
#include "security/security_pkg.h"

namespace {

constexpr char kJobName[] = "SecurityWatermarkCalibration";
constexpr char kUserKey[] = "SOFTWARE\\Morvade Quel";
constexpr DWORD kAdminUseCode = 1u << 2;  // PRINTER_SETUP sAdminFlags.dwFlags: management code in use
constexpr WORD kColorFourBits = 0x10;     // PDMAIN Color.wFlags

void Put(HANDLE h, const void* p, size_t cb) {
  DWORD written = 0;
  WritePrinter(h, const_cast<void*>(p), static_cast<DWORD>(cb), &written);
}
void Put(HANDLE h, const std::string& s) { Put(h, s.data(), s.size()); }

const PRINTER_SETUP* Setup(CApiPrinterData* pData) { return pData ? pData->GetPrinterSetup() : nullptr; }
ModelHeader Header(CApiPrinterData* pData) { return ModelHeader(pData ? pData->GetMDRecord(1, 0) : nullptr); }
BYTE PdlClass(CApiPrinterData* pData) {
  const PRINTER_SETUP* pSetup = Setup(pData);
  return pSetup ? pSetup->bPdlId : 0;
}
const PDMAIN* Main(CApiPrinterData* pData) {
  return pData ? reinterpret_cast<const PDMAIN*>(pData->GetMainPrivateData()) : nullptr;
}

// A byte field's text: up to its first NUL, never past the field.
std::string Field(const void* p, size_t cb) {
  const char* s = static_cast<const char*>(p);
  return std::string(s, strnlen(s, cb));
}

std::string WideField(const char16_t* p, size_t cch) {
  std::vector<char16_t> w(p, p + cch);
  w.push_back(0);
  char sz[1025] = {};
  CSecPkgPJL::CopyString(sz, sizeof sz, w.data());
  return sz;
}

// A value between the double quotes of a PJL line: the PJL quoted-string
// test of the job ticket (no byte below 32, no double quote) and no odd run
// of trailing backslashes, which would escape the closing quote.
bool StaysInItsLine(const std::string& value) {
  if (!CPTPCSupport::IsValidPJLString(value.c_str())) return false;
  return pjltext::TrailingBackslashes(value) % 2 == 0;
}

// The older printer-interface library of Windows before version 5.
constexpr char kOldPrinterInterfacePattern[] = "VQNC60_%s.dll";

// The major Windows version, asked with the extended record first and with
// the plain one when that fails.
bool WindowsMajorVersion(DWORD* pMajor) {
  OSVERSIONINFOEXA ex{};
  ex.dwOSVersionInfoSize = sizeof ex;
  if (GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex))) {
    *pMajor = ex.dwMajorVersion;
    return true;
  }
  OSVERSIONINFOA plain{};
  plain.dwOSVersionInfoSize = sizeof plain;
  if (!GetVersionExA(&plain)) return false;
  *pMajor = plain.dwMajorVersion;
  return true;
}

void PutByte(std::vector<BYTE>& v, BYTE attr, BYTE value) { v.insert(v.end(), {0xC0, value, 0xF8, attr}); }
void PutArray(std::vector<BYTE>& v, BYTE attr, std::initializer_list<BYTE> bytes) {
  v.insert(v.end(), {0xC8, 0xC1, static_cast<BYTE>(bytes.size()), 0x00});
  v.insert(v.end(), bytes);
  v.insert(v.end(), {0xF8, attr});
}

}  // namespace

// ---- Conversions ------------------------------------------------------------

void CSecPkgPJL::CopyString(char* pszOut, size_t cbOut, const char16_t* pszIn) {
  if (!pszOut || !cbOut) return;
  pszOut[0] = 0;
  if (!pszIn) return;
  const int n = WideCharToMultiByte(CP_ACP, 0, pszIn, -1, pszOut, static_cast<int>(cbOut), nullptr, nullptr);
  if (n <= 0) {
    pszOut[0] = 0;
    DebugPrint("BaseDlg::CopyString(): Error - Could not convert the string!\n");
  }
  pszOut[cbOut - 1] = 0;
}

void CSecPkgPJL::CopyStringW(char16_t* pszOut, size_t cchOut, const char* pszIn) {
  if (!pszOut || !cchOut) return;
  pszOut[0] = 0;
  if (!pszIn) return;
  const size_t cchMax = cchOut < 400 ? cchOut : 400;
  const int n = MultiByteToWideChar(CP_ACP, 0, pszIn, -1, pszOut, static_cast<int>(cchMax));
  if (n <= 0) {
    pszOut[0] = 0;
    DebugPrint("BaseDlg::CopyString(): Error - Could not convert the string!\n");
  }
  pszOut[cchOut - 1] = 0;
}

std::string CSecPkgPJL::EscapePJLString(const std::string& text) { return pjltext::EscapePjl(text); }

std::string CSecPkgPJL::ModifyJobName(CApiPrinterData* pData, const std::string& text) {
  char16_t wide[401] = {};
  if (text.size() > 400 || MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide, 401) <= 0) {
    DebugPrint("BaseDlg::CopyString(): Error - Could not convert the string!\n");
    wide[0] = 0;
  }
  char sz[1201] = {};
  CopyString(sz, sizeof sz, wide);
  std::string out(sz);
  if (pData && pData->GetPlatform() == 3) {
    OSVERSIONINFOA vi{};
    vi.dwOSVersionInfoSize = sizeof vi;
    if (GetVersionExA(&vi) && vi.dwMinorVersion == 0) {
      std::string kept;
      for (char c : out)
        if (static_cast<unsigned char>(c) >= 32) kept += c;
      out = kept.empty() ? std::string("No JobName") : kept;
    }
  }
  return out;
}

// ---- Per-user values --------------------------------------------------------

namespace {

std::string RegName(CApiPrinterData* pData, const char16_t* pszName) {
  char sz[1040] = {};
  CSecPkgPJL::CopyString(sz, sizeof sz, pszName);
  if (LPSTR p = pData->ConvertPrinterNameToRegPrinterNameA(sz); p && p != sz)
    std::snprintf(sz, sizeof sz, "%s", p);
  std::string name(sz);
  for (char& c : name)
    if (c == '\\') c = ',';
  return name;
}

bool IsSplwow() {
  char sz[MAX_PATH] = {};
  if (!GetModuleFileNameA(nullptr, sz, sizeof sz)) return false;
  std::string s(sz);
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s.find("splwow64.exe") != std::string::npos;
}

// "PrinterName" of the user key (wide, at most 520 bytes).
bool KeyPrinterName(HKEY hKey, std::u16string* pName) {
  char16_t wsz[261] = {};
  DWORD cb = 520, type = 0;
  if (RegQueryValueExW(hKey, u"PrinterName", nullptr, &type, reinterpret_cast<LPBYTE>(wsz), &cb) != ERROR_SUCCESS)
    return false;
  wsz[260] = 0;
  *pName = wsz;
  return true;
}

bool QueryIn(const std::string& keyName, LPCSTR pszValue, LPVOID pValue, LPDWORD pcbValue) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kUserKey) + "\\" + keyName).c_str(), 0, KEY_READ, &hKey) !=
      ERROR_SUCCESS)
    return false;
  char16_t wszValue[261] = {};
  CSecPkgPJL::CopyStringW(wszValue, 261, pszValue);
  DWORD type = 0;
  const bool bOk = RegQueryValueExW(hKey, wszValue, nullptr, &type, static_cast<LPBYTE>(pValue), pcbValue) ==
                   ERROR_SUCCESS;
  RegCloseKey(hKey);
  return bOk;
}

}  // namespace

bool CSecPkgPJL::ReadUserValue(CApiPrinterData* pData, LPCSTR pszName, LPVOID pValue, LPDWORD pcbValue) {
  if (!pData || !pszName || !pcbValue) return false;
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kUserKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  std::u16string full;
  if (!IsSplwow() || !KeyPrinterName(hKey, &full)) full = pData->GetFullPrinterName() ? pData->GetFullPrinterName() : u"";
  RegCloseKey(hKey);
  const std::u16string connection = pData->GetConnectionName() ? pData->GetConnectionName() : u"";
  const bool bDiffer = full != connection;
  const std::string first = RegName(pData, full.c_str());
  const DWORD cbAsked = *pcbValue;
  if (QueryIn(first, pszName, pValue, pcbValue)) return true;
  if (!bDiffer) return false;
  *pcbValue = cbAsked;
  return QueryIn(RegName(pData, connection.c_str()), pszName, pValue, pcbValue);
}

bool CSecPkgPJL::GetUserRegValue(CApiPrinterData* pData, LPCSTR pszName, LPVOID pValue, LPDWORD pcbValue) {
  return ReadUserValue(pData, pszName, pValue, pcbValue);
}

bool CSecPkgPJL::GetUserRegValueA(CApiPrinterData* pData, LPCSTR pszName, LPVOID pValue, LPDWORD pcbValue) {
  return ReadUserValue(pData, pszName, pValue, pcbValue);
}

bool CSecPkgPJL::DeleteUserRegValue(CApiPrinterData* pData, LPCSTR pszName) {
  if (!pszName || !pData) return false;
  DebugPrint("Enter CPrinterData::DeleteUserReg\n");
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kUserKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  std::u16string name;
  const bool bName = KeyPrinterName(hKey, &name);
  RegCloseKey(hKey);
  if (!bName) return false;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kUserKey) + "\\" + RegName(pData, name.c_str())).c_str(), 0,
                    KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS)
    return false;
  const bool bDeleted = RegDeleteValueA(hKey, pszName) == ERROR_SUCCESS;
  RegCloseKey(hKey);
  DebugPrint("Out CPrinterData::DeleteUserReg\n");
  return bDeleted;
}

void CSecPkgPJL::DeleteUsedValue(CApiPrinterData* pData, LPCSTR pszName) {
  if (!DeleteUserRegValue(pData, pszName)) pData->DeleteUserReg(pszName);
}

std::string CSecPkgPJL::UserText(CApiPrinterData* pData, LPCSTR pszName, bool* pbPresent) {
  char sz[1025] = {};
  DWORD cb = sizeof sz - 1;
  *pbPresent = GetUserRegValue(pData, pszName, sz, &cb) && cb != 0;
  if (!*pbPresent) return {};
  // The values are wide texts (the prompt stores them so); a narrow one is
  // taken as it is.
  if (cb >= 2 && cb % 2 == 0 && sz[1] == 0) {
    std::vector<char16_t> w(cb / 2 + 1, 0);
    std::memcpy(w.data(), sz, cb);
    return WideField(w.data(), cb / 2);
  }
  return Field(sz, cb);
}

std::string CSecPkgPJL::PrinterText(CApiPrinterData* pData, LPCSTR pszName, bool* pbPresent) {
  char sz[1025] = {};
  DWORD cb = sizeof sz - 1;
  *pbPresent = pData->GetPrinterRegData(pszName, sz, &cb) && cb != 0;
  if (!*pbPresent) return {};
  if (cb >= 2 && cb % 2 == 0 && sz[1] == 0) {
    std::vector<char16_t> w(cb / 2 + 1, 0);
    std::memcpy(w.data(), sz, cb);
    return WideField(w.data(), cb / 2);
  }
  return Field(sz, cb);
}

bool CSecPkgPJL::UseUserLoginClient(CApiPrinterData* pData) {
  const PRINTER_SETUP* pSetup = Setup(pData);
  if (!pSetup || !pSetup->sAdminFlags2.bUserLogin || (pSetup->sAdminFlags.dwFlags & kAdminUseCode)) return false;
  DWORD cb = 0;
  if (!GetUserRegValue(pData, "ZvUseUserLoginClient", nullptr, &cb) || cb == 0) return false;
  DeleteUsedValue(pData, "ZvUseUserLoginClient");
  return true;
}

bool CSecPkgPJL::UseJobAccountClient(CApiPrinterData* pData) {
  const PRINTER_SETUP* pSetup = Setup(pData);
  if (!pSetup || !(pSetup->sAdminFlags.dwFlags & kAdminUseCode)) return false;
  DWORD cb = 0;
  return GetUserRegValue(pData, "ZvUseJobAccountClient", nullptr, &cb) && cb != 0;
}

// ---- Lines ------------------------------------------------------------------

void CSecPkgPJL::WriteQuotedValue(HANDLE hPrinter, CApiPrinterData* pData, const char* pszHead,
                                  const std::string& value) {
  // A value with a control byte sends an empty value; quotes and
  // backslashes are escaped.
  std::string text;
  bool bControl = false;
  for (char c : value)
    if (static_cast<unsigned char>(c) < 32) bControl = true;
  if (!bControl) text = ModifyJobName(pData, EscapePJLString(value));
  Put(hPrinter, std::string(pszHead) + "\"" + text + "\"\r\n");
}

void CSecPkgPJL::SendQuillcodeEmulation(HANDLE h, CApiPrinterData*) { Put(h, std::string("!R!SEM6;EXIT;")); }
void CSecPkgPJL::SendUEL(HANDLE h, CApiPrinterData*) { Put(h, std::string("\x1B%-12345X")); }
void CSecPkgPJL::SendPJL_JOBNAME(HANDLE h, CApiPrinterData*) {
  Put(h, std::string("@PJL JOB NAME=\"") + kJobName + "\"\r\n");
}
void CSecPkgPJL::SendPJL_TIMEOUT(HANDLE h, CApiPrinterData*) { Put(h, std::string("@PJL SET TIMEOUT=300 \r\n")); }

void CSecPkgPJL::SendPJL_RESOLUTION(HANDLE h, CApiPrinterData* pData) {
  const DEVMODEW* pDm = pData ? pData->GetDevModeW() : nullptr;
  const SHORT q = pDm ? pDm->dmPrintQuality : 600;
  const BYTE pdl = PdlClass(pData);
  const char* psz = "600\r\n";  // any other quality: the driver's usual resolution
  if (q == 1200)
    psz = pdl == 1 || pdl == 2 ? "600\r\n" : "1200\r\n";
  else if (q == 300)
    psz = "300\r\n";
  else if (q == 150)
    psz = "150\r\n";
  Put(h, std::string("@PJL SET RESOLUTION=") + psz);
}

void CSecPkgPJL::SendPJL_BITSPERPIXEL(HANDLE h, CApiPrinterData* pData) {
  const ModelHeader header = Header(pData);
  const char* psz = "@PJL SET BITSPERPIXEL=1 \r\n";
  if (header.Present() && header.IsColorDevice()) {
    const PDMAIN* pMain = Main(pData);
    const DWORD nClass = header.SecurityColorClass();
    if ((pMain && (pMain->Color.wFlags & kColorFourBits)) || header.ColorModelByte() == 4)
      psz = "@PJL SET BITSPERPIXEL=4 \r\n";
    else if (nClass == 4 || nClass == 6)
      psz = "@PJL SET BITSPERPIXEL=2 \r\n";
  }
  Put(h, std::string(psz));
}

void CSecPkgPJL::SendPJL_KLOGINID(HANDLE h, CApiPrinterData* pData) {
  const PRINTER_SETUP* pSetup = Setup(pData);
  if (!pSetup || !pSetup->sAdminFlags2.bUserLogin || pSetup->bVqpm) return;
  const auto& a = pSetup->sAdminFlags2;
  const bool bUserName = a.bPrompt && pSetup->bPolicyOverride && !a.bUserIDList;
  const bool bTaken = a.bUserIDList || a.bPrompt;
  const bool bPerUser = UseUserLoginClient(pData);
  const ModelHeader header = Header(pData);
  const WORD wForm = header.LoginIdForm();
  std::string fallback;
  if (header.LoginIdExtended())
    fallback = Field(pSetup->sAdminFlags3.szUserIDExt4, sizeof pSetup->sAdminFlags3.szUserIDExt4);
  else if (wForm == 0)
    fallback = Field(a.szUserID, sizeof a.szUserID);
  else if (wForm == 1)
    fallback = Field(pSetup->sAdminFlags3.szUserIDExt3, sizeof pSetup->sAdminFlags3.szUserIDExt3);
  bool bPresent = false;
  std::string id;
  if (bPerUser) {
    id = UserText(pData, "ZvUserLoginIDClient", &bPresent);
    if (!bPresent) id = fallback;
    if (bPresent && bTaken) DeleteUsedValue(pData, "ZvUserLoginIDClient");
  } else {
    id = PrinterText(pData, "ZvUserLoginIDClient", &bPresent);
    if (!bPresent) id = fallback;
  }
  WriteQuotedValue(h, pData, bUserName ? "@PJL SET USERNAME=" : "@PJL SET KLOGINID=", id);
  if (bUserName) return;

  // The password: the stored-password form of the setup, or the protected
  // per-user value of the prompt. Wiped after use.
  std::string password;
  if (wForm == 0)
    password = ReadStoredPassword(a.szPassword, static_cast<int>(sizeof a.szPassword));
  else if (wForm == 1)
    password = ReadStoredPassword(pSetup->sAdminFlags3.szPasswordExt3,
                                  static_cast<int>(sizeof pSetup->sAdminFlags3.szPasswordExt3));
  if (bPerUser) {
    BYTE value[1024] = {};
    DWORD cb = sizeof value;
    if (GetUserRegValue(pData, "ZvUserLoginPassClient", value, &cb) && cb != 0) {
      std::string stored = ReadProtectedPassword(value, cb, 65);
      if (!stored.empty() || bTaken) password.swap(stored);
      WipeSecret(value, sizeof value);
      if (!stored.empty()) WipeSecret(stored.data(), stored.size());
      if (bTaken) DeleteUsedValue(pData, "ZvUserLoginPassClient");
    }
  }
  WriteQuotedValue(h, pData, "@PJL SET KLOGINPWD=", password);
  if (!password.empty()) WipeSecret(password.data(), password.size());
}

void CSecPkgPJL::SendPJL_KJOBFINISHNOTICE(HANDLE h, CApiPrinterData* pData) {
  const PRINTER_SETUP* pSetup = Setup(pData);
  if (!pSetup || !pSetup->bJobEmail) return;
  const ModelHeader header = Header(pData);
  const DWORD b = header.SeriesCodeB();
  const bool bLong = header.DeviceClassNibble() == 3 &&
                     (b == 36 || b == 42 || b == 43 || b == 54 || b == 55 || b == 56 || b == 57);
  const std::string setupAddress =
      bLong ? WideField(pSetup->wszJobEmailExt, 256) : WideField(pSetup->wszJobEmail, 128);
  std::string address;
  if (pSetup->bJobEmailOption) {
    bool bPresent = false;
    address = UserText(pData, "ZvJobEmailClient", &bPresent);
    if (!bPresent) address = setupAddress;
    if (address.size() > (bLong ? 256u : 128u)) address.resize(bLong ? 256u : 128u);
  } else if (pSetup->bJobEmailPrompt) {
    address = setupAddress;
    DeleteUsedValue(pData, "ZvJobEmailClient");
  }
  WriteQuotedValue(h, pData, "@PJL SET KJOBFINISHNOTICE=", address);
}

void CSecPkgPJL::SendPJL_KJOBMANAGERCODE(HANDLE h, CApiPrinterData* pData) {
  const PRINTER_SETUP* pSetup = Setup(pData);
  const ModelHeader header = Header(pData);
  const std::string setupCode = pSetup ? Field(pSetup->sAdminFlags.szManageCode, sizeof pSetup->sAdminFlags.szManageCode)
                                       : std::string();
  if (!pSetup || !(pSetup->sAdminFlags.dwFlags & kAdminUseCode) || setupCode.empty() ||
      !header.Has(model_header::kExtendedAccounting) || !header.OffersJobAccounting())
    return;
  std::string code;
  bool bPresent = false;
  if (UseJobAccountClient(pData)) {
    code = UserText(pData, "ZvJobAccountClient", &bPresent);
    if (!bPresent) code = setupCode;
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kUserKey, 0, KEY_ALL_ACCESS, &hKey) == ERROR_SUCCESS) {
      RegDeleteValueA(hKey, "PrinterName");
      RegCloseKey(hKey);
    }
  } else {
    code = PrinterText(pData, "ZvJobAccountClient", &bPresent);
    if (!bPresent) code = setupCode;
  }
  if (code.size() > 259) code.resize(259);
  // The code is not escaped, so a code that would leave its quotes sends
  // no line at all.
  if (!StaysInItsLine(code)) {
    DebugPrint("SendPJL_KJOBMANAGERCODE - accounting code refused\n");
    return;
  }
  Put(h, "@PJL SET KJOBMANAGERCODE=\"" + code + "\"\r\n");
}

void CSecPkgPJL::SendPJL_KCOLORPRODUCT(HANDLE h, CApiPrinterData* pData) {
  const ModelHeader header = Header(pData);
  const char* psz = nullptr;
  if (header.Has(model_header::kFixedColorProduct)) {
    psz = "LART \r\n";
  } else if (const PDMAIN* pMain = Main(pData)) {
    switch (pMain->wColorTableId) {
      case 0: psz = "AUTO1 \r\n"; break;
      case 1: psz = "AUTO2 \r\n"; break;
      case 2: psz = "AUTO3 \r\n"; break;
      case 3: psz = "AUTO4 \r\n"; break;
      case 10: psz = "PHOTO \r\n"; break;
      case 11: psz = "TEXT \r\n"; break;
      case 12: psz = "GRAPH \r\n"; break;
      case 20: psz = "PNT \r\n"; break;
      case 21: psz = "ICCMATCH \r\n"; break;
      default: break;
    }
  }
  if (psz) Put(h, std::string("@PJL SET KCOLORPRODUCT=") + psz);
}

void CSecPkgPJL::SendPJL_KSECURITYWATERMARK(HANDLE h, CApiPrinterData*) {
  Put(h, std::string("@PJL SET KSECURITYWATERMARK="));
  Put(h, std::string("ON \r\n"));
}

void CSecPkgPJL::SendPJL_ENTERLANGUAGE(HANDLE h, CApiPrinterData* pData) {
  const BYTE pdl = PdlClass(pData);
  const char* psz = "PCLXL \r\n";
  if (Main(pData)) psz = pdl == 1 || pdl == 2 ? "PCL \r\n" : pdl == 3 ? "TPDL \r\n" : "PCLXL \r\n";
  Put(h, std::string("@PJL ENTER LANGUAGE=") + psz);
}

void CSecPkgPJL::SendPJL_EOJ(HANDLE h, CApiPrinterData* pData) {
  Put(h, std::string("@PJL EOJ NAME=\"") + kJobName + "\"\r\n");
  if (!Header(pData).Has(model_header::kNoReadyMessageReset)) Put(h, std::string("@PJL RDYMSG DISPLAY=\"\"\r\n"));
}

void CSecPkgPJL::SendJobHeader(HANDLE h, CApiPrinterData* pData) {
  const BYTE pdl = PdlClass(pData);
  const ModelHeader header = Header(pData);
  const bool bColor = header.Present() && header.IsColorDevice();
  if (pdl == 0) SendQuillcodeEmulation(h, pData);
  if (pdl == 3) Put(h, std::string("!R!SEM9;EXIT;\n"));
  SendUEL(h, pData);
  SendPJL_JOBNAME(h, pData);
  if (header.JobControlVariant() != 21 && !header.Has(model_header::kNoJobTimeout)) SendPJL_TIMEOUT(h, pData);
  SendPJL_RESOLUTION(h, pData);
  SendPJL_BITSPERPIXEL(h, pData);
  SendPJL_KLOGINID(h, pData);
  if (header.OffersEmailNotification()) SendPJL_KJOBFINISHNOTICE(h, pData);
  SendPJL_KJOBMANAGERCODE(h, pData);
  if (bColor && header.SecurityColorClass() >= 4) SendPJL_KCOLORPRODUCT(h, pData);
  SendPJL_KSECURITYWATERMARK(h, pData);
  SendPJL_ENTERLANGUAGE(h, pData);

  if (pdl == 0) {
    const WORD wDevice = header.DeviceClass();
    const char* pszVersion = wDevice == 20 ? "2;0" : wDevice == 11 ? "1;1" : "2;1";
    std::string text = std::string("!R!SIR0;EXIT;) HP-PCL XL;") + pszVersion + ";Comment security calibration\r\n";
    std::vector<BYTE> v(text.begin(), text.end());
    PutByte(v, 0x86, 0);
    v.insert(v.end(), {0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89});
    PutByte(v, 0x8F, 3);
    v.push_back(0x41);
    PutByte(v, 0x88, 0);
    PutByte(v, 0x82, 1);
    v.push_back(0x48);
    PutByte(v, 0x28, 0);
    PutByte(v, 0x26, 1);
    const WORD wLang = pData ? pData->GetLanguageId() : 1033;
    const bool bLetterLanguage = wLang == 1033 || wLang == 4105 || wLang == 3084;
    const bool bWide = wDevice == 20 || wDevice == 21;
    PutByte(v, 0x25, bLetterLanguage ? (bWide ? 106 : 0) : (bWide ? 108 : 2));
    PutArray(v, 0x27, {'A', 'u', 't', 'o'});
    PutByte(v, 0x34, 0);
    v.insert(v.end(), {0x43, 0x74, 0xD3, 0x64, 0x00, 0x64, 0x00, 0xF8, 0x2A, 0x75});
    if (bColor) {
      PutByte(v, 0x03, 2);
      v.push_back(0x6A);
      PutArray(v, 0x0B, {0, 0, 0});
      v.push_back(0x63);
      PutArray(v, 0x0B, {0, 0, 0});
      v.push_back(0x79);
    } else {
      PutByte(v, 0x03, 1);
      v.push_back(0x6A);
      PutByte(v, 0x09, 0);
      v.push_back(0x63);
      PutByte(v, 0x09, 0);
      v.push_back(0x79);
    }
    PutByte(v, 0x54, 1);
    v.push_back(0x7F);
    Put(h, v.data(), v.size());
  } else if (pdl == 3) {
    Put(h, std::string("%!PS_Adobe_3.0\n"));
    SIZEL paper{};
    LONG w = 0, hgt = 0;
    if (pData && pData->GetPaperSizeDevUnits(&paper, 1)) {
      const ModelDataRecord* pQuality = pData->GetCurrentQualityRecord();
      WORD wX = 600, wY = 600;
      if (pQuality && pQuality->dwLength >= 18) {
        std::memcpy(&wX, reinterpret_cast<const BYTE*>(pQuality) + 14, sizeof wX);
        std::memcpy(&wY, reinterpret_cast<const BYTE*>(pQuality) + 16, sizeof wY);
      }
      if (wX) w = static_cast<LONG>((static_cast<long long>(paper.cx) * 72 + wX / 2) / wX);
      if (wY) hgt = static_cast<LONG>((static_cast<long long>(paper.cy) * 72 + wY / 2) / wY);
    }
    char sz[160];
    std::snprintf(sz, sizeof sz,
                  "<< /Policies <</PageSize 7>> /PageSize [%ld %ld] /ImagingBBox null>> setpagedevice\n",
                  static_cast<long>(w), static_cast<long>(hgt));
    Put(h, std::string(sz));
  }
}

void CSecPkgPJL::SendJobTrailer(HANDLE h, CApiPrinterData* pData) {
  const BYTE pdl = PdlClass(pData);
  if (pdl == 0) {
    static constexpr BYTE kEnd[] = {0xC1, 0x01, 0x00, 0xF8, 0x31, 0x44, 0x49, 0x42};
    Put(h, kEnd, sizeof kEnd);
  } else if (pdl == 3) {
    Put(h, std::string("showpage\n"));
    Put(h, std::string("%%EOF\n"));
  }
  SendUEL(h, pData);
  SendPJL_EOJ(h, pData);
  if (Header(pData).JobControlVariant() != 15) SendUEL(h, pData);
}

// ---- The job ----------------------------------------------------------------

INT CSecurityPkg::PrintCalibrationSample(CApiPrinterData* pData, const SecurityWmarkDefinition* pDefinition,
                                         INT nContrast, INT nShading) {
  if (!pData || !pDefinition) return 0;
  std::memcpy(&m_calibration, pDefinition, sizeof m_calibration);
  m_calibration.nContrast = static_cast<DWORD>(nContrast);
  m_calibration.nShading = static_cast<DWORD>(nShading);
  m_pPrinterData = pData;
  BindBlock();
  const BYTE pdl = PdlClass(pData);

  // The printer, in the ANSI host by its ANSI name.
  HANDLE hPrinter = nullptr;
  const bool bAnsi = pData->GetPlatform() == 3;
  if (bAnsi) {
    char szName[1040] = {};
    CopyString(szName, sizeof szName, pData->GetPrinterName());
    PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterA(szName, &hPrinter, &defaults)) return 0;
  } else {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(pData->GetPrinterName(), &hPrinter, &defaults)) return 0;
  }
  auto fail = [&]() {
    ClosePrinter(hPrinter);
    return 0;
  };

  // The print-time code prompt of the printer-interface library.
  CModuleMgr* pMgr = pData->GetModuleMgr();
  if (!pMgr) return fail();
  char szFolder[401] = {};
  CopyString(szFolder, sizeof szFolder, pData->GetDriverDirectory());
  std::string path(szFolder);
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path.push_back('\\');
  // Windows before version 5 keeps the prompt in the older library.
  DWORD dwMajor = 0;
  if (!WindowsMajorVersion(&dwMajor)) return fail();
  if (dwMajor < 5) {
    LPCSTR pszOld = pMgr->GetModNameA(kOldPrinterInterfacePattern);
    if (pszOld) path += pszOld;
  } else {
    LPCSTR pszFile = IsModuleMgrSignatureValid(pMgr) ? pMgr->GetModNameA(kPrinterInterfacePattern) : nullptr;
    path += pszFile && pszFile[0] ? pszFile : kPrinterInterfacePattern;
  }
  if (HMODULE hPrompt = LoadLibraryA(path.c_str())) {
    auto pfn = reinterpret_cast<PFN_ONMANAGECODEDLGFORCAL>(GetProcAddress(hPrompt, kManageCodeDialogExport));
    INT nResult = 0;
    if (pfn) {
      PRINTER_SETUP* pSetup = pData->GetPrinterSetup();
      nResult = pSetup ? pfn(hPrinter, pData, pSetup->sAdminFlags.szManageCode) : 0;
    }
    FreeLibrary(hPrompt);
    if (pfn && nResult == kManageCodeDialogCancelled) return fail();
  }

  char szDoc[] = "SecurityWatermarkCalibration";
  char szType[8];
  std::snprintf(szType, sizeof szType, "%s", bAnsi ? "RAW" : "raw");
  DOC_INFO_1A doc{szDoc, nullptr, szType};
  if (!StartDocPrinterA(hPrinter, 1, reinterpret_cast<LPBYTE>(&doc))) return fail();
  if (!StartPagePrinter(hPrinter)) return fail();

  // Past this point a failure closes the handle with the document open:
  // the spooler drops it, so no half job reaches the printer.
  auto failDoc = fail;
  if (!m_hBuilder && !LoadBuilder(kSecurityTypeWatermark)) {
    std::string caption = std::string("Cannot load ") + kSecurityWatermarkBuilderFallback;
    MessageBoxA(GetActiveWindow(), "VQSPXXXX.dll", caption.c_str(), MB_ICONERROR);
    return failDoc();
  }
  SendJobHeader(hPrinter, pData);
  LoadSettings(false);
  m_bRebuildRequested = true;
  BYTE* pPackage = nullptr;
  DWORD cbPackage = 0;
  if (!BuildPackage(pdl, kSecurityTypeWatermark, &pPackage, &cbPackage, true)) return failDoc();
  DWORD written = 0;
  if (!WritePrinter(hPrinter, pPackage, cbPackage, &written) || written != cbPackage) return failDoc();
  SendJobTrailer(hPrinter, pData);
  const BOOL bPage = EndPagePrinter(hPrinter);
  const BOOL bDoc = EndDocPrinter(hPrinter);
  if (!bPage || !bDoc) return fail();
  ClosePrinter(hPrinter);
  return 1;
}
