// CPrinterData: the cached print-management login.
//
// After an online login to the print-management server, the printer-data
// object keeps per user and per printer a snapshot of the login (user name,
// password, credential and the granted policies) with an expiry time, so
// that the user can log in while the server cannot be reached. The snapshot
// is the 1744-byte per-user value "JobRelayCachedInfo":
//
//   0    user name, UTF-16, at most 321 characters
//   644  password (the printer's code page), stored form over 130 bytes
//   774  credential (UTF-8), stored form over 130 bytes
//   904  login mode of the login that wrote it (0 or 1)
//   908  policy flag word (bits 0-8 as in pdMain +1816)
//   912  forced print size; 914 pages per sheet; 916 e-mail page limit
//   920  limit flags (bits 0-1); 928, 936 amounts; 944 six colour bytes
//   952  expiry time, FILETIME in UTC
//
// In pdMain the credential (+1684, 130 bytes) is kept only in stored form,
// the same block as in the snapshot; readers decipher it with
// ReadStoredPassword. Passwords and credentials never reach debug output.
//
// The policy module hands the ID and password that the user typed over
// through the per-user key "...\PolicyManager" (the password sealed for
// the user); reading them deletes them.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/modeldata/record.h"
#include "framework/password_cipher.h"
#include "framework/user_seal.h"
#include "framework/pdmain.h"
#include "framework/policy_mgr_api.h"
#include "framework/print_bridge.h"
#include "framework/printer_data.h"
#include "framework/vqpm_policy.h"
#include "platform/clock.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "framework/model_header.h"

namespace {

constexpr char kCachedInfoValue[] = "JobRelayCachedInfo";
constexpr char kOfflineValue[] = "IsOfflineAuthentication";
constexpr char16_t kPolicyManagerKey[] = u"\\PolicyManager";
constexpr char16_t kTypedIdValue[] = u"ZvVqpmIDInput_Temp";
constexpr char16_t kTypedPasswordValue[] = u"ZvVqpmPassInput_Temp";
constexpr char16_t kLoginCanceledValue[] = u"IsLoginCanceled";

// The snapshot record.
constexpr DWORD kRecordSize = kVqpmCachedInfoSize;
constexpr DWORD kUserOffset = 0;
constexpr DWORD kUserChars = 322;  // 321 characters and the terminator
constexpr DWORD kPasswordOffset = 644;
constexpr DWORD kCredentialOffset = 774;
constexpr int kSecretWidth = 130;  // password and credential fields
constexpr DWORD kLoginModeOffset = 904;
constexpr DWORD kFlagsOffset = 908;
constexpr DWORD kPrintSizeOffset = 912;
constexpr DWORD kNupOffset = 914;
constexpr DWORD kOutlookOffset = 916;
constexpr DWORD kLimitFlagsOffset = 920;
constexpr DWORD kAmount1Offset = 928;
constexpr DWORD kAmount2Offset = 936;
constexpr DWORD kColorBytesOffset = 944;
constexpr DWORD kExpiryOffset = 952;

constexpr DWORD kPolicyBits = 0x1FF;   // bits 0-8 of the policy flag word
constexpr DWORD kLimitFlagBits = 0x3;  // bits 0-1 of the limit flags

// One hour in FILETIME units (100 ns).
constexpr ULONGLONG kFileTimeHour = 36000000000ull;
constexpr ULONGLONG kLatestFileTime = 0x7FFFFFFFFFFFFFFFull;

// Messages of the UI strings.
constexpr UINT kMsgCacheUnusable = 9052;
constexpr UINT kMsgLoginMismatch = 9053;
constexpr UINT kCaptionOem = 9040;
constexpr UINT kCaptionDefault = 8700;
constexpr DWORD kMessageChars = 260;

PDMAIN* AsPdMain(PrivateBlockHeader* pBlock) {
  return pBlock && pBlock->dwSize >= kPdMainSize ? reinterpret_cast<PDMAIN*>(pBlock) : nullptr;
}

bool IsMailProcess(std::u16string_view process) {
  return zv::Find(process, u"outlook.exe") != std::u16string_view::npos ||
         zv::Find(process, u"msimn.exe") != std::u16string_view::npos;
}

// A UTF-16 text that lies at an arbitrary offset, up to its terminator or
// cchMax units.
std::u16string WideAt(const BYTE* p, DWORD cchMax) {
  std::u16string text;
  for (DWORD i = 0; i < cchMax; ++i) {
    char16_t c;
    std::memcpy(&c, p + i * sizeof(char16_t), sizeof(c));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

void Wipe(std::string& s) {
  if (!s.empty()) WipeSecret(s.data(), s.size());
}
void Wipe(std::u16string& s) {
  if (!s.empty()) WipeSecret(s.data(), s.size() * sizeof(char16_t));
}

void PrintTime(const char* pszFormat, ULONGLONG qwFileTime) {
  FILETIME ft{static_cast<DWORD>(qwFileTime), static_cast<DWORD>(qwFileTime >> 32)};
  SYSTEMTIME st{};
  FileTimeToSystemTime(&ft, &st);
  DebugPrint(pszFormat, st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

ULONGLONG NowFileTime() {
  FILETIME ft{};
  GetSystemTimeAsFileTime(&ft);
  return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

DWORD PolicyNumber(CApiPolicyMgr* pPolicy, DWORD dwId) {
  DWORD dwValue = 0;
  pPolicy->GetValue(dwId, &dwValue, 0);
  return dwValue;
}

// Message uMessageId of the UI strings in an exclamation box without owner.
void ShowLoginCacheMessage(CPrinterData& pd, UINT uMessageId) {
  WCHAR szText[kMessageChars] = {};
  WCHAR szCaption[kMessageChars] = {};
  const ModelDataRecord* pHeader = pd.GetModelHeader();
  const ModelHeader header(pHeader);
  const bool bOemCaption = header.Has(model_header::kOemModel) && header.OemNumber() == 0;
  pd.GetString(uMessageId, szText, kMessageChars, nullptr, 0);
  pd.GetString(bOemCaption ? kCaptionOem : kCaptionDefault, szCaption, kMessageChars, nullptr, 0);
  UINT uStyle = MB_ICONEXCLAMATION | MB_TASKMODAL | MB_SETFOREGROUND;
  const BYTE bLanguage = LOBYTE(pd.GetLanguageId());
  if (bLanguage == 0x01 || bLanguage == 0x0D) uStyle |= MB_RIGHT | MB_RTLREADING;  // Arabic, Hebrew
  MessageBoxW(nullptr, szText, szCaption, uStyle);
}

}  // namespace

// ---- Items of the policy object --------------------------------------------------

std::u16string PolicyItemText(CApiPolicyMgr* pPolicy, DWORD dwId, DWORD cbBuffer) {
  if (!pPolicy || cbBuffer < 2 * sizeof(char16_t)) return {};
  std::u16string buffer(cbBuffer / sizeof(char16_t) + 1, u'\0');
  DWORD cb = cbBuffer;
  pPolicy->GetString(dwId, buffer.data(), &cb);
  std::u16string text = WideAt(reinterpret_cast<const BYTE*>(buffer.data()), cbBuffer / sizeof(char16_t) - 1);
  Wipe(buffer);
  return text;
}

std::u16string PolicyUserKey(CApiPrinterData* pPd, LPCWSTR pszPrinter) {
  char szName[MAX_PATH] = {};
  if (pPd) {
    pPd->CopyStringAW(szName, MAX_PATH, pszPrinter ? pszPrinter : u"", true);
    szName[MAX_PATH - 1] = '\0';
    pPd->ConvertPrinterNameToRegPrinterNameA(szName);
  }
  for (char* p = szName; *p; ++p)
    if (*p == '\\') *p = ',';
  return u"SOFTWARE\\Morvade Quel\\" + zv::MultiByteToU16(CP_ACP, szName);
}

std::u16string PolicyRegistryPath(CApiPrinterData* pPd) {
  if (!pPd) return {};
  LPCWSTR pszFull = pPd->GetFullPrinterName();
  std::u16string key = PolicyUserKey(pPd, pszFull);
  HKEY hKey = nullptr;
  if (!key.empty() && RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                      KEY_ALL_ACCESS, nullptr, &hKey, nullptr) == ERROR_SUCCESS) {
    RegCloseKey(hKey);
  } else {
    // The key could not be made: the connection's key, when the printer is
    // known by another name there.
    const std::u16string full = pszFull ? pszFull : u"";
    const std::u16string connection = pPd->GetConnectionName() ? pPd->GetConnectionName() : u"";
    if (full != connection) key = PolicyUserKey(pPd, connection.c_str());
  }
  if (key.empty()) return {};
  return u"HKEY_CURRENT_USER\\" + key + u"\\PolicyManager";
}

// ---- The snapshot in pdMain -------------------------------------------------------

bool ApplyVqpmCachedInfo(PDMAIN* pMain, const BYTE* pRecord) {
  if (!pMain || !pRecord) return false;
  // The credential in stored form: the snapshot's field as it is, or the
  // clear UTF-16 text of an older snapshot put into that form.
  BYTE credential[kSecretWidth] = {};
  const BYTE* pCredential = pRecord + kCredentialOffset;
  if (!HasNonZeroByte(pCredential, kSecretWidth) || IsStoredForm(pCredential, kSecretWidth)) {
    std::memcpy(credential, pCredential, kSecretWidth);
  } else {
    std::u16string clear = WideAt(pCredential, kSecretWidth / sizeof(char16_t));
    std::string utf8 = zv::Utf16ToUtf8(clear);
    const bool bFits = WriteStoredPassword(credential, kSecretWidth, utf8.c_str());
    Wipe(clear);
    Wipe(utf8);
    if (!bFits) return false;
  }

  auto& v = pMain->Vqpm;
  const std::u16string user = WideAt(pRecord + kUserOffset, kUserChars - 1);
  std::memset(v.wszUsernameVqpm, 0, sizeof(v.wszUsernameVqpm));
  std::memcpy(v.wszUsernameVqpm, user.data(), user.size() * sizeof(char16_t));
  std::memcpy(v.bPasswordVqpm, credential, kSecretWidth);
  WipeSecret(credential, sizeof(credential));
  v.dwPolicyFlags = (v.dwPolicyFlags & ~kPolicyBits) | (zv::ReadAt<DWORD>(pRecord, kFlagsOffset) & kPolicyBits);
  v.wPrintSize = zv::ReadAt<WORD>(pRecord, kPrintSizeOffset);
  v.bNup = pRecord[kNupOffset];
  v.wOutlookPageLimit = zv::ReadAt<WORD>(pRecord, kOutlookOffset);
  pMain->dwVqpmLimitFlags =
      (pMain->dwVqpmLimitFlags & ~kLimitFlagBits) | (zv::ReadAt<DWORD>(pRecord, kLimitFlagsOffset) & kLimitFlagBits);
  std::memcpy(&pMain->dVqpmAmount1, pRecord + kAmount1Offset, sizeof(double));
  std::memcpy(&pMain->dVqpmAmount2, pRecord + kAmount2Offset, sizeof(double));
  std::memcpy(pMain->bVqpmColorPermissions, pRecord + kColorBytesOffset, sizeof(pMain->bVqpmColorPermissions));
  return true;
}

// ---- Writing the snapshot -------------------------------------------------------

void CPrinterData::UpdateQPVCachedInfo(CApiPolicyMgr* pPolicy, BYTE bLoginMode) {
  ZV_TRACE_SCOPE("CPrinterData::UpdateQPVCachedInfo()");
  if (!pPolicy) return;
  DeleteUserReg(kOfflineValue);
  DeleteUserReg(kCachedInfoValue);
  const DWORD dwOffline = PolicyNumber(pPolicy, kPolicyOfflineLogin) == 1 ? 1 : 0;
  SetUserReg(kOfflineValue, &dwOffline, REG_DWORD, sizeof(dwOffline));
  if (dwOffline) SaveQPVCachedInfoToRegistry(pPolicy, bLoginMode);
}

void CPrinterData::SaveQPVCachedInfoToRegistry(CApiPolicyMgr* pPolicy, BYTE bLoginMode) {
  ZV_TRACE_SCOPE("CPrinterData::SaveQPVCachedInfoToRegistry()");
  const ModelDataRecord* pHeader = pPolicy && GetMainPrivateData() ? GetModelHeader() : nullptr;
  if (!pHeader) return;
  const BYTE bMode = bLoginMode ? 1 : 0;

  BYTE record[kRecordSize] = {};
  std::u16string user = PolicyItemText(pPolicy, kPolicyTextUserName, kUserChars * sizeof(char16_t));
  std::memcpy(record + kUserOffset, user.data(), user.size() * sizeof(char16_t));

  // The password in the printer's code page, the credential as UTF-8; both
  // must leave room for the stored form's end mark. A login whose texts do
  // not fit is not kept: a snapshot with cut texts could never be used.
  std::u16string password = PolicyItemText(pPolicy, kPolicyTextPassword, kSecretWidth);
  std::string passwordText = ToObjectCodePage(password);
  const ModelHeader header(pHeader);
  const DWORD dwClass = header.DeviceClassNibble();
  const DWORD dwFamily = header.ModelFamily();
  const DWORD dwCredentialItem = (dwClass == 2 && (dwFamily == 18 || dwFamily == 21)) ? kPolicyTextPassword
                                 : bMode ? kPolicyTextCredentialExt
                                         : kPolicyTextCredential;
  std::u16string credential = PolicyItemText(pPolicy, dwCredentialItem, kSecretWidth);
  std::string credentialText = zv::Utf16ToUtf8(credential);
  const bool bFits = WriteStoredPassword(record + kPasswordOffset, kSecretWidth, passwordText.c_str()) &&
                     WriteStoredPassword(record + kCredentialOffset, kSecretWidth, credentialText.c_str());
  Wipe(password);
  Wipe(passwordText);
  Wipe(credential);
  Wipe(credentialText);
  if (!bFits) {
    DebugPrint("SaveQPVCachedInfoToRegistry :: login texts too long, nothing cached\n");
    WipeSecret(record, sizeof(record));
    return;
  }
  record[kLoginModeOffset] = bMode;

  const DWORD dwPrintSize = PolicyNumber(pPolicy, kPolicyPrintSize);
  const DWORD dwNup = PolicyNumber(pPolicy, kPolicyPagesPerSheet);
  const DWORD dwOutlook = PolicyNumber(pPolicy, kPolicyOutlookLimit);
  DWORD dwFlags = 0;
  if (PolicyNumber(pPolicy, kPolicyRestrictPrint) == 1) dwFlags |= 1u << 0;
  if (PolicyNumber(pPolicy, kPolicyForceMono) == 1) dwFlags |= 1u << 1;
  if (dwPrintSize != 0) dwFlags |= 1u << 2;
  if (dwNup != 0 && dwNup != 1) dwFlags |= 1u << 3;
  if (PolicyNumber(pPolicy, kPolicyForceQuickPrint) == 1) dwFlags |= 1u << 4;
  if (PolicyNumber(pPolicy, kPolicyForceLeanPrint) == 1) dwFlags |= 1u << 5;
  if (PolicyNumber(pPolicy, kPolicyForceDuplex) == 1) dwFlags |= 1u << 6;
  if (IsMailProcess(m_szProcessPath) && dwOutlook != 0) dwFlags |= 1u << 7;
  if (PolicyNumber(pPolicy, kPolicyRestrictCarbonCopy) == 1) dwFlags |= 1u << 8;
  zv::WriteAt<DWORD>(record, kFlagsOffset, dwFlags);
  zv::WriteAt<WORD>(record, kPrintSizeOffset, (dwFlags & (1u << 2)) ? static_cast<WORD>(dwPrintSize) : 0);
  record[kNupOffset] = dwNup == 0 ? 1 : (dwFlags & (1u << 3)) ? static_cast<BYTE>(dwNup) : 0;
  zv::WriteAt<WORD>(record, kOutlookOffset, (dwFlags & (1u << 7)) ? static_cast<WORD>(dwOutlook) : 0);

  const ULONGLONG qwNow = NowFileTime();
  const ULONGLONG qwHours = PolicyNumber(pPolicy, kPolicyOfflineHours);
  const ULONGLONG qwValid = qwHours * kFileTimeHour;  // at most 2^32 hours: no overflow
  const ULONGLONG qwExpiry = qwValid > kLatestFileTime - qwNow ? kLatestFileTime : qwNow + qwValid;
  zv::WriteAt<ULONGLONG>(record, kExpiryOffset, qwExpiry);
  PrintTime("SaveQPVCachedInfoToRegistry :: Current Time = %d-%d-%d %d:%d:%d\n", qwNow);
  PrintTime("SaveQPVCachedInfoToRegistry :: Cached Time = %d-%d-%d %d:%d:%d\n", qwExpiry);

  SetUserReg(kCachedInfoValue, record, REG_BINARY, kRecordSize);
  WipeSecret(record, sizeof(record));
}

// ---- Offline login against the snapshot ------------------------------------------

namespace {
// The password the user typed: sealed for the user by the policy module
// (CryptProtectData of its UTF-16 text), or the clear UTF-16 text of older
// modules (at most 130 bytes). Read and deleted; empty when missing.
std::u16string ReadTypedPassword(CPrinterData& pd) {
  constexpr DWORD kSealedMax = 4096;
  std::vector<BYTE> bytes(kSealedMax, 0);
  DWORD cb = kSealedMax;
  std::u16string text;
  if (!pd.GetDeleteRegistryData(kTypedPasswordValue, bytes.data(), &cb, true)) return text;
  cb = cb < kSealedMax ? cb : kSealedMax;
  std::vector<BYTE> clear;
  if (OpenUserSeal(bytes.data(), cb, &clear)) {
    text = WideAt(clear.data(), static_cast<DWORD>(clear.size() / sizeof(char16_t)));
    WipeSecret(clear.data(), clear.size());
  } else {
    const DWORD cbClear = cb < static_cast<DWORD>(kSecretWidth) ? cb : static_cast<DWORD>(kSecretWidth);
    text = WideAt(bytes.data(), cbClear / static_cast<DWORD>(sizeof(char16_t)));
  }
  WipeSecret(bytes.data(), bytes.size());
  return text;
}
}  // namespace

bool CPrinterData::LoadQPVCachedInfoFromRegistry(PrivateBlockHeader* pBlock, BYTE bLoginMode) {
  ZV_TRACE_SCOPE("CPrinterData::LoadQPVCachedInfoFromRegistry()");
  PDMAIN* pMain = AsPdMain(pBlock);
  if (!GetModelHeader() || !pMain) return false;

  DWORD cbStored = 0;
  if (!GetUserReg(kCachedInfoValue, nullptr, &cbStored)) {
    ShowLoginCacheMessage(*this, kMsgCacheUnusable);
    return false;
  }
  BYTE record[kRecordSize] = {};
  DWORD cbRecord = kRecordSize;
  if (!GetUserReg(kCachedInfoValue, record, &cbRecord) || cbRecord == 0) return false;

  // From here on every way out wipes the record and the typed texts.
  std::u16string typedId, typedPassword;
  std::string cachedPassword, typedPasswordText;
  const auto finish = [&](bool bResult, UINT uMessage) {
    WipeSecret(record, sizeof(record));
    Wipe(typedId);
    Wipe(typedPassword);
    Wipe(cachedPassword);
    Wipe(typedPasswordText);
    if (uMessage) ShowLoginCacheMessage(*this, uMessage);
    return bResult;
  };

  const ULONGLONG qwExpiry = zv::ReadAt<ULONGLONG>(record, kExpiryOffset);
  const ULONGLONG qwNow = NowFileTime();
  PrintTime("LoadQPVCachedInfoFromRegistry :: Cached Time = %d-%d-%d %d:%d:%d\n", qwExpiry);
  PrintTime("LoadQPVCachedInfoFromRegistry :: Current Time = %d-%d-%d %d:%d:%d\n", qwNow);
  if (qwNow > qwExpiry) return finish(false, kMsgCacheUnusable);

  if (record[kLoginModeOffset] != (bLoginMode ? 1 : 0)) {
    DWORD dwCanceled = 0;
    DWORD cb = sizeof(dwCanceled);
    const bool bCanceled = GetDeleteRegistryData(kLoginCanceledValue, &dwCanceled, &cb, true) && dwCanceled == 1;
    return finish(false, bCanceled ? 0 : kMsgCacheUnusable);
  }

  // The typed ID (at most 322 bytes) and password (at most 130 bytes); a
  // value that cannot be read counts as empty.
  auto readTyped = [this](const char16_t* pszName, DWORD cbMax) {
    std::u16string buffer(cbMax / sizeof(char16_t) + 1, u'\0');
    DWORD cb = cbMax;
    std::u16string text;
    if (GetDeleteRegistryData(pszName, buffer.data(), &cb, true))
      text = WideAt(reinterpret_cast<const BYTE*>(buffer.data()), cb / sizeof(char16_t));
    Wipe(buffer);
    return text;
  };
  typedId = readTyped(kTypedIdValue, kUserChars);
  typedPassword = ReadTypedPassword(*this);
  typedPasswordText = ToObjectCodePage(typedPassword);
  cachedPassword = ReadStoredPassword(record + kPasswordOffset, kSecretWidth);
  if (typedId != WideAt(record + kUserOffset, kUserChars - 1) || typedPasswordText != cachedPassword)
    return finish(false, kMsgLoginMismatch);

  if (!ApplyVqpmCachedInfo(pMain, record)) return finish(false, kMsgCacheUnusable);
  return finish(true, 0);
}

// ---- Values the policy module hands over -----------------------------------------


bool CPrinterData::GetDeleteRegistryData(LPCWSTR pszValueName, LPVOID pData, LPDWORD pcbData, bool bDelete) {
  ZV_TRACE_SCOPE("CPrinterData::GetDeleteRegistryData()");
  if (!pszValueName) return false;
  const DWORD cbGiven = pcbData ? *pcbData : 0;

  // The policy-manager key of a printer name, opened for all access; in the
  // print bridge processes below the calling user's own hive.
  auto openKey = [this](LPCWSTR pszPrinter) -> HKEY {
    const std::u16string userKey = PerUserKeyPath(pszPrinter);
    if (userKey.empty()) return nullptr;
    const std::u16string path = userKey + kPolicyManagerKey;
    return OpenPerUserKey(path.c_str(), KEY_ALL_ACCESS, [](const std::u16string& program) {
      DebugPrintW(u"CPrinterData::GetDeleteRegistryData() - wszModuleName: %s\n", program.c_str());
    });
  };
  auto query = [&](HKEY hKey) {
    if (pcbData) *pcbData = cbGiven;
    DWORD dwType = 0;
    return RegQueryValueExW(hKey, pszValueName, nullptr, &dwType, static_cast<LPBYTE>(pData), pcbData);
  };

  HKEY hKey = openKey(GetFullPrinterName());
  LONG rc = hKey ? query(hKey) : ERROR_FILE_NOT_FOUND;
  if (rc != ERROR_SUCCESS) {
    if (hKey) RegCloseKey(hKey);
    hKey = nullptr;
    const std::u16string_view full(GetFullPrinterName() ? GetFullPrinterName() : u"");
    const std::u16string_view connection(GetConnectionName() ? GetConnectionName() : u"");
    if (full == connection) return false;
    hKey = openKey(GetConnectionName());
    if (!hKey) return false;
    rc = query(hKey);
  }
  if (rc == ERROR_SUCCESS && bDelete) rc = RegDeleteValueW(hKey, pszValueName);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}
