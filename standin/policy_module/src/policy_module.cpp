// The print-policy module of the print-management product (VQPC84RE.DLL):
// its GetClass export makes the policy object the driver logs in with. The
// object is a client of the print-management server's driver-access
// exchange (SOAP over HTTPS, through rqclient's transport): Login posts the user's name and
// password with Basic authorization, LoginServer takes the
// Windows-authentication path; a server that refuses the full host name
// (HTTP 401) is asked once more by the short one. GetValue and GetString answer from the
// server's reply. The last answers and the password are kept, sealed for
// the user (CryptProtectData), under the policy-manager key the driver
// names (value 8), so that a later object of the same user (the rendering
// core's at the first page) answers the same before it logs in.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/policy_mgr_api.h"
#include "platform/debug.h"
#include "platform/dpapi.h"
#include "platform/identity.h"
#include "platform/loader.h"
#include "platform/memory.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/msgbox.h"
#include "policy_module/answers.h"
#include "policy_soap/driver_access.h"
#include "transport.h"

namespace {

// One line of the module's debug output; never a password.
__attribute__((format(printf, 1, 2))) void DebugPrint(const char* fmt, ...) {
  char line[512] = "VQPC84RE.dll: ";
  const size_t n = std::strlen(line);
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(line + n, sizeof line - n, fmt, args);
  va_end(args);
  OutputDebugStringA(line);
}

constexpr char16_t kRootPrefix[] = u"HKEY_CURRENT_USER\\";
constexpr char16_t kAnswersValue[] = u"ZvPolicyAnswers";
constexpr char16_t kTypedIdValue[] = u"ZvVqpmIDInput_Temp";
constexpr char16_t kTypedPasswordValue[] = u"ZvVqpmPassInput_Temp";
constexpr char16_t kMasterServerFailValue[] = u"IsMasterServerFail";

void Wipe(std::string& s) {
  volatile char* p = s.data();
  for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}
void Wipe(std::u16string& s) {
  volatile char16_t* p = s.data();
  for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

std::u16string Text(LPCWSTR p) { return p ? std::u16string(p) : std::u16string(); }

class CZvPolicyClient final : public CApiPolicyMgr {
 public:
  ~CZvPolicyClient() override {
    Close();
    Wipe(m_kept);
    for (DWORD id : {kAdminPassword, kSetupPassword, kFinalPassword}) Wipe(m_adminTexts[id]);
  }

  BYTE GetString(DWORD dwId, LPWSTR pBuffer, LPDWORD pcbSize) override {
    if (BYTE bAnswer = 0; AdminValue(dwId, pBuffer, pcbSize, &bAnswer)) return bAnswer;
    // Beside the client settings' panel, 11 and 12 are the account Commit
    // registered; after a login they are the login's answers.
    if (m_bPanel && (dwId == kRegisteredName || dwId == kRegisteredPassword))
      return RegisteredAccount(dwId, pBuffer, pcbSize);
    if (dwId == kPolicyTextLoginMode && !pBuffer) {
      if (pcbSize) *pcbSize = 0;
      return 0;  // the driver hands the login mode over
    }
    std::u16string text;
    switch (dwId) {
      case kPolicyTextUserName: text = zv::Utf8ToUtf16(m_answers.user); break;
      case kPolicyTextPassword: text = zv::Utf8ToUtf16(m_answers.password); break;
      case kPolicyTextCredential:
      case kPolicyTextCredentialExt:
        if (const std::string* p = policy_soap::Find(m_answers.items, policy_soap::kCredential))
          text = zv::Utf8ToUtf16(*p);
        break;
      default:
        if (pcbSize) *pcbSize = 0;
        return 0;
    }
    const DWORD cbNeeded = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
    if (!pcbSize) {
      Wipe(text);
      return 0;
    }
    if (!pBuffer) {
      *pcbSize = cbNeeded;
      Wipe(text);
      return 1;
    }
    const size_t cchCapacity = *pcbSize / sizeof(char16_t);
    if (cchCapacity == 0) {
      *pcbSize = 0;
      Wipe(text);
      return 0;
    }
    const size_t n = text.size() < cchCapacity ? text.size() : cchCapacity - 1;
    std::memcpy(pBuffer, text.data(), n * sizeof(char16_t));
    pBuffer[n] = 0;
    *pcbSize = static_cast<DWORD>((n + 1) * sizeof(char16_t));
    Wipe(text);
    return 1;
  }

  void SetValue(DWORD dwId, LPCVOID pValue) override {
    if (!pValue) return;
    if (IsAdminText(dwId)) {
      m_adminTexts[dwId] = Text(static_cast<LPCWSTR>(pValue));
      // The panel shows what the dialog hands over while it is open.
      if (m_bPanel && m_hPage && (dwId == kAdminUser || dwId == kAdminPassword))
        SetDlgItemTextW(m_hPage, dwId == kAdminUser ? kUserEdit : kPasswordEdit, m_adminTexts[dwId].c_str());
    }
    if (IsAdminByte(dwId)) m_adminBytes[dwId] = *static_cast<const BYTE*>(pValue);
    if (dwId == kAdminNotify || dwId == kAdminAuth) std::memcpy(&m_adminDwords[dwId], pValue, sizeof(DWORD));
    if (dwId == kAdminLimits) std::memcpy(&m_limits, pValue, sizeof(m_limits));
    if (dwId == kPolicySetRegistryPath) {
      m_key = Text(static_cast<LPCWSTR>(pValue));
      const std::u16string prefix = kRootPrefix;
      if (m_key.compare(0, prefix.size(), prefix) == 0) m_key.erase(0, prefix.size());
      LoadAnswers();
    }
  }

  BYTE Login(HWND, LPCWSTR pszServer, LPCWSTR pszPort, LPCWSTR pszUserId, LPCWSTR pszPassword, LPCWSTR pszRegistryPath,
             BYTE bAutoDetect, LPCWSTR, BYTE) override {
    if (pszRegistryPath && m_key.empty()) SetValue(kPolicySetRegistryPath, pszRegistryPath);
    std::string user = zv::Utf16ToUtf8(Text(pszUserId));
    std::string password = zv::Utf16ToUtf8(Text(pszPassword));
    const BYTE bResult = Exchange(Text(pszServer), Text(pszPort), user, password, false, bAutoDetect != 0);
    // The driver checks the typed login against its offline cache only
    // after a failed login.
    if (!bResult) KeepTypedLogin(Text(pszUserId), Text(pszPassword));
    Wipe(user);
    Wipe(password);
    return bResult;
  }

  void GetValue(DWORD dwId, void* pValue, DWORD) override {
    if (!pValue) return;
    const std::string key = policy_soap::kPolicyPrefix + std::to_string(dwId);
    const std::string* p = policy_soap::Find(m_answers.items, key);
    if (dwId == 23 || dwId == 24) {
      const double d = p ? std::strtod(p->c_str(), nullptr) : 0.0;
      std::memcpy(pValue, &d, sizeof d);
      return;
    }
    const LONG l = p ? static_cast<LONG>(std::strtol(p->c_str(), nullptr, 10)) : 0;
    std::memcpy(pValue, &l, sizeof l);
  }

  void Close() override { Wipe(m_answers.password); }

  BYTE LoginServer(HWND, LPCWSTR pszServer, LPCWSTR pszPort, LPCWSTR pszRegistryPath, BYTE bAutoDetect, LPCWSTR,
                   BYTE) override {
    if (pszRegistryPath && m_key.empty()) SetValue(kPolicySetRegistryPath, pszRegistryPath);
    const std::u16string windowsUser = zv::identity::UserName();
    std::string user = zv::Utf16ToUtf8(windowsUser);
    std::string none;
    const BYTE bResult = Exchange(Text(pszServer), Text(pszPort), user, none, true, bAutoDetect != 0);
    if (!bResult) KeepTypedLogin(windowsUser, u"");
    return bResult;
  }

  // The page of the administrator settings dialog: the login switch,
  // server, port, user name and password, filled from the values the
  // dialog handed over.
  void Attach(HWND hPage, const POINT* pOrigin) override {
    if (!hPage || (m_hPage == hPage && GetDlgItem(hPage, kInForceBox))) return;
    m_hPage = hPage;
    const int x = pOrigin ? pOrigin->x : 0, y = pOrigin ? pOrigin->y : 0;
    auto make = [&](LPCWSTR cls, LPCWSTR text, DWORD style, int id, int left, int top, int w, int h) {
      return MakeChild(hPage, cls, text, style, id, x + left, y + top, w, h);
    };
    make(u"BUTTON", u"Use the print-management login", BS_AUTOCHECKBOX | WS_TABSTOP, kInForceBox, 16, 16, 300, 20);
    const struct {
      LPCWSTR label;
      int id;
      DWORD value;
      DWORD style;
    } rows[] = {{u"Server:", kServerEdit, kAdminServer, 0},
                {u"Port:", kPortEdit, kAdminPort, ES_NUMBER},
                {u"User name:", kUserEdit, kAdminUser, 0},
                {u"Password:", kPasswordEdit, kAdminPassword, ES_PASSWORD}};
    int top = 52;
    for (const auto& row : rows) {
      make(u"STATIC", row.label, SS_LEFT, -1, 16, top + 3, 100, 18);
      HWND hEdit = make(u"EDIT", m_adminTexts[row.value].c_str(), WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | row.style,
                        row.id, 124, top, 250, 22);
      if (hEdit && row.id == kUserEdit) SendMessageW(hEdit, EM_LIMITTEXT, m_limits.wNameLimit ? m_limits.wNameLimit : 64, 0);
      if (hEdit && row.id == kPasswordEdit)
        SendMessageW(hEdit, EM_LIMITTEXT, m_limits.wPasswordLimit ? m_limits.wPasswordLimit : 64, 0);
      top += 32;
    }
    CheckDlgButton(hPage, kInForceBox, m_adminBytes[kAdminInForce] ? BST_CHECKED : BST_UNCHECKED);
  }

  // The panel of the client settings dialog: the account this user prints
  // with (user name and password), at the dialog's offset.
  void AttachAt(HWND hDlg, const POINT* pOrigin) override {
    if (!hDlg || (m_hPage == hDlg && GetDlgItem(hDlg, kUserEdit))) return;
    m_hPage = hDlg;
    m_bPanel = true;
    const int x = pOrigin ? pOrigin->x : 0, y = pOrigin ? pOrigin->y : 0;
    const std::u16string& name = m_adminTexts[kAdminUser].empty() ? m_adminTexts[kDefaultName] : m_adminTexts[kAdminUser];
    const struct {
      LPCWSTR label;
      int id;
      const std::u16string* text;
      DWORD style;
      WORD wLimit;
    } rows[] = {{u"Print-management user:", kUserEdit, &name, 0, m_limits.wNameLimit},
                {u"Password:", kPasswordEdit, &m_adminTexts[kAdminPassword], ES_PASSWORD, m_limits.wPasswordLimit}};
    int top = y + 8;
    for (const auto& row : rows) {
      MakeChild(hDlg, u"STATIC", row.label, SS_LEFT, -1, x + 16, top + 3, 150, 18);
      HWND hEdit = MakeChild(hDlg, u"EDIT", row.text->c_str(), WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | row.style,
                             row.id, x + 170, top, 200, 22);
      if (hEdit) SendMessageW(hEdit, EM_LIMITTEXT, row.wLimit ? row.wLimit : 64, 0);
      top += 30;
    }
    ApplyReadOnly();
  }

  // The client dialog shows the panel for reading only where its own login
  // part stands beside it.
  void SetReadOnly(BYTE bReadOnly) override {
    m_bReadOnly = bReadOnly != 0;
    ApplyReadOnly();
  }

  // The page may close: with the login in force a server and a user name
  // within the dialog's limits are needed; the client panel needs a user
  // name within them unless it is read-only.
  BYTE Validate(const PolicyLoginLimits* pLimits) override {
    ReadPage();
    const std::u16string& user = m_adminTexts[kAdminUser];
    const WORD wLimit = pLimits && pLimits->wNameLimit ? pLimits->wNameLimit : 64;
    bool bOk;
    if (m_bPanel)
      bOk = m_bReadOnly || (!user.empty() && user.size() <= wLimit);
    else
      bOk = !m_adminBytes[kAdminInForce] || (!m_adminTexts[kAdminServer].empty() && !user.empty() && user.size() <= wLimit);
    if (!bOk && m_hPage)
      MessageBoxW(m_bPanel ? m_hPage : GetParent(m_hPage),
                  m_bPanel ? u"Enter the print-management user name." : u"Enter the print-management server and a user name.",
                  u"Print Management", MB_OK | MB_ICONEXCLAMATION);
    return bOk ? 1 : 0;
  }

  // The account typed on the page is kept under the policy-manager key.
  void Commit() override {
    ReadPage();
    KeepTypedLogin(m_adminTexts[kAdminUser], m_adminTexts[kAdminPassword]);
  }

 private:
  enum : DWORD {
    kAdminInForce = 1, kAdminUser = 2, kDefaultName = 3, kAdminPassword = 4, kSetupPassword = 5, kAdminServer = 6,
    kAdminPort = 7, kFinalName = 9, kFinalPassword = 10, kRegisteredName = 11, kRegisteredPassword = 12,
    kAdminSwitch = 14, kAdminNotify = 15, kAdminAuth = 17, kAdminTabText = 20, kAdminLimits = 22, kNoDomain = 30,
    kAdminShowAccount = 31, kAdminAutoDetect = 33, kAdminOverride = 34,
  };
  enum : int { kInForceBox = 2001, kServerEdit = 2002, kPortEdit = 2003, kUserEdit = 2004, kPasswordEdit = 2005 };
  static bool IsAdminText(DWORD dwId) {
    return dwId == kAdminUser || dwId == kDefaultName || dwId == kAdminPassword || dwId == kSetupPassword ||
           dwId == kAdminServer || dwId == kAdminPort || dwId == kFinalName || dwId == kFinalPassword;
  }
  static bool IsAdminByte(DWORD dwId) {
    return dwId == kAdminInForce || dwId == kAdminSwitch || dwId == kAdminShowAccount || dwId == kAdminAutoDetect ||
           dwId == kAdminOverride || dwId == kNoDomain;
  }
  HWND MakeChild(HWND hParent, LPCWSTR cls, LPCWSTR text, DWORD style, int id, int left, int top, int w, int h) {
    HWND hCtl = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, left, top, w, h, hParent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (hCtl) SendMessageW(hCtl, WM_SETFONT, SendMessageW(hParent, WM_GETFONT, 0, 0), FALSE);
    return hCtl;
  }
  void ApplyReadOnly() {
    if (!m_bPanel || !m_hPage) return;
    for (int id : {kUserEdit, kPasswordEdit})
      if (HWND h = GetDlgItem(m_hPage, id)) SendMessageW(h, EM_SETREADONLY, m_bReadOnly ? TRUE : FALSE, 0);
  }
  // The account Commit registered: the name as kept, the password unsealed;
  // empty while none is (the key known).
  BYTE RegisteredAccount(DWORD dwId, LPWSTR pBuffer, LPDWORD pcbSize) const {
    if (!pBuffer || !pcbSize || *pcbSize < sizeof(char16_t)) return 0;
    HKEY h = OpenKey(KEY_READ);
    if (!h) return 0;
    pBuffer[0] = 0;
    const char16_t* pszValue = dwId == kRegisteredName ? kTypedIdValue : kTypedPasswordValue;
    DWORD cb = 0;
    std::vector<BYTE> bytes;
    if (RegQueryValueExW(h, pszValue, nullptr, nullptr, nullptr, &cb) == ERROR_SUCCESS && cb > 0 && cb <= 64 * 1024) {
      bytes.resize(cb);
      if (RegQueryValueExW(h, pszValue, nullptr, nullptr, bytes.data(), &cb) != ERROR_SUCCESS) bytes.clear();
      if (!bytes.empty()) bytes.resize(cb);
    }
    RegCloseKey(h);
    if (bytes.empty()) {
      *pcbSize = sizeof(char16_t);
      return 1;
    }
    std::u16string text;
    if (dwId == kRegisteredName) {
      text.assign(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / sizeof(char16_t));
    } else {
      DATA_BLOB in{static_cast<DWORD>(bytes.size()), bytes.data()};
      DATA_BLOB out{0, nullptr};
      if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return 0;
      text.assign(reinterpret_cast<const char16_t*>(out.pbData), out.cbData / sizeof(char16_t));
      std::memset(out.pbData, 0, out.cbData);
      LocalFree(out.pbData);
    }
    const size_t end = text.find(u'\0');
    if (end != std::u16string::npos) text.resize(end);
    const size_t cchCapacity = *pcbSize / sizeof(char16_t);
    const size_t n = text.size() < cchCapacity ? text.size() : cchCapacity - 1;
    std::memcpy(pBuffer, text.data(), n * sizeof(char16_t));
    pBuffer[n] = 0;
    *pcbSize = static_cast<DWORD>((n + 1) * sizeof(char16_t));
    Wipe(text);
    return 1;
  }
  void ReadPage() {
    if (m_bPanel) {
      if (!m_hPage || !GetDlgItem(m_hPage, kUserEdit)) return;
      for (const auto& [id, value] : {std::pair<int, DWORD>{kUserEdit, kAdminUser}, {kPasswordEdit, kAdminPassword}}) {
        WCHAR text[330] = {};
        GetDlgItemTextW(m_hPage, id, text, 330);
        Wipe(m_adminTexts[value]);
        m_adminTexts[value] = text;
        volatile WCHAR* p = text;
        for (size_t i = 0; i < 330; ++i) p[i] = 0;
      }
      return;
    }
    if (!m_hPage || !GetDlgItem(m_hPage, kInForceBox)) return;
    m_adminBytes[kAdminInForce] = IsDlgButtonChecked(m_hPage, kInForceBox) == BST_CHECKED ? 1 : 0;
    const std::pair<int, DWORD> edits[] = {
        {kServerEdit, kAdminServer}, {kPortEdit, kAdminPort}, {kUserEdit, kAdminUser}, {kPasswordEdit, kAdminPassword}};
    for (const auto& [id, value] : edits) {
      WCHAR text[330] = {};
      GetDlgItemTextW(m_hPage, id, text, 330);
      m_adminTexts[value] = text;
    }
  }
  // The administrator dialog's values (asked without a size: a byte or 32
  // bits; texts into the buffer). False for the login exchange's items.
  bool AdminValue(DWORD dwId, LPWSTR pBuffer, LPDWORD pcbSize, BYTE* pbAnswer) {
    if (!pBuffer) return false;
    if (!pcbSize && (IsAdminByte(dwId) || dwId == kAdminNotify || dwId == kAdminAuth)) {
      ReadPage();
      if (IsAdminByte(dwId))
        std::memcpy(pBuffer, &m_adminBytes[dwId], 1);
      else
        std::memcpy(pBuffer, &m_adminDwords[dwId], sizeof(DWORD));
      *pbAnswer = 1;
      return true;
    }
    if (!pcbSize || (!IsAdminText(dwId) && dwId != kAdminTabText)) return false;
    ReadPage();
    const std::u16string text = dwId == kAdminTabText ? std::u16string(u"Print Management") : m_adminTexts[dwId];
    const size_t cchCapacity = *pcbSize / sizeof(char16_t);
    *pbAnswer = 0;
    if (cchCapacity == 0) return true;
    const size_t n = text.size() < cchCapacity ? text.size() : cchCapacity - 1;
    std::memcpy(pBuffer, text.data(), n * sizeof(char16_t));
    pBuffer[n] = 0;
    *pcbSize = static_cast<DWORD>((n + 1) * sizeof(char16_t));
    *pbAnswer = 1;
    return true;
  }

  // One exchange with the server; 1 when the user is authenticated.
  BYTE Exchange(const std::u16string& server, const std::u16string& port, const std::string& user,
                const std::string& password, bool bWindows, bool bSiteServer) {
    const std::string host = zv::Utf16ToUtf8(server);
    const std::string portText = zv::Utf16ToUtf8(port);
    DebugPrint("Login(%s:%s, username(%s), isWindowsAuth(%d))\n", host.c_str(), portText.c_str(), user.c_str(),
               bWindows ? 1 : 0);
    if (host.empty()) return 0;
    std::string escaped = policy_soap::EscapePassword(password);
    const policy_soap::Items request = {
        {policy_soap::kUserName, policy_soap::EscapeText(user)},
        {policy_soap::kPassword, bWindows ? std::string() : escaped},
        {policy_soap::kIsWindowsAuth, bWindows ? "true" : "false"},
        {policy_soap::kRequestSiteServer, bSiteServer ? "true" : "false"},
        {policy_soap::kClientIp, ""},
    };
    std::string body = policy_soap::BuildRequest(request);
    // The server's certificate is checked against the platform's trusted
    // authorities (the setting "TlsCaFile"); "PolicyServerTimeout" bounds
    // the connect and the wait for each answer.
    rqclient::SoapRequest req;
    req.host = host;
    char* pEnd = nullptr;
    const unsigned long portNumber = std::strtoul(portText.c_str(), &pEnd, 10);
    if (*pEnd != '\0' || portNumber > 0xFFFF) {
      DebugPrint("Login(): the port %s is not a port number\n", portText.c_str());
      return 0;
    }
    req.port = static_cast<WORD>(portNumber);
    req.path = bWindows ? policy_soap::kWindowsPath : policy_soap::kUserNamePath;
    req.body = std::move(body);
    req.timeoutSeconds = static_cast<int>(zv::settings::GetInt("PolicyServerTimeout", 0));
    if (!bWindows) {
      std::string credentials = user + ":" + escaped;
      req.authorization = policy_soap::Base64(credentials);
      Wipe(credentials);
    }
    rqclient::SoapOutcome outcome = rqclient::PostSoap(req);
    Wipe(req.authorization);
    Wipe(req.body);
    Wipe(escaped);
    if (outcome.clientError == rqclient::kClientErrorShortHost) {
      // Refused for the full host name and, when it has one, for the short.
      const std::string shortHost = rqclient::ShortHostName(host);
      if (shortHost.empty())
        DebugPrint("Login(): the credentials were refused; %s has no short name to try\n", host.c_str());
      else
        DebugPrint("Login(): the credentials were refused, also for the short host name %s\n", shortHost.c_str());
    }
    if (!outcome.bExchanged) {
      DebugPrint("Login(): no exchange with the server (client error %d, system error %u)\n", outcome.clientError,
                 static_cast<unsigned>(outcome.systemError));
      return 0;
    }
    if (outcome.httpStatus != 200) {
      DebugPrint("Login(): the server answered HTTP %u\n", static_cast<unsigned>(outcome.httpStatus));
      return 0;
    }
    if (outcome.clientError != rqclient::kClientErrorNone) {
      DebugPrint("Login(): the reply cannot be read\n");
      return 0;
    }
    policy_soap::Items items = std::move(outcome.items);
    const std::string* pCode = policy_soap::Find(items, policy_soap::kErrorCode);
    const bool bSuccess = pCode && strcasecmp(pCode->c_str(), "Success") == 0;
    DebugPrint("Login(): %s\n", pCode ? pCode->c_str() : "no error code");
    if (!bSuccess) {
      const std::string* pMaster = policy_soap::Find(items, policy_soap::kMasterServerFail);
      if (pMaster && *pMaster == "1") SetDword(kMasterServerFailValue, 1);
      return 0;
    }
    m_answers.user = user;
    Wipe(m_answers.password);
    m_answers.password = password;
    m_answers.items = std::move(items);
    SaveAnswers();
    return 1;
  }

  HKEY OpenKey(REGSAM sam) const {
    HKEY h = nullptr;
    if (m_key.empty()) return nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, nullptr, 0, sam, nullptr, &h, nullptr) != ERROR_SUCCESS)
      return nullptr;
    return h;
  }

  void SetDword(const char16_t* pszName, DWORD dw) const {
    if (HKEY h = OpenKey(KEY_ALL_ACCESS)) {
      if (RegSetValueExW(h, pszName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dw), sizeof dw) != ERROR_SUCCESS)
        DebugPrint("a policy-manager value could not be written\n");
      RegCloseKey(h);
    }
  }

  // Seals bytes for the user; empty when that fails.
  static std::vector<BYTE> Seal(const std::string& clear) {
    DATA_BLOB in{static_cast<DWORD>(clear.size()), reinterpret_cast<BYTE*>(const_cast<char*>(clear.data()))};
    DATA_BLOB out{0, nullptr};
    std::vector<BYTE> sealed;
    if (CryptProtectData(&in, u"ZvPolicy", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
      sealed.assign(out.pbData, out.pbData + out.cbData);
      LocalFree(out.pbData);
    }
    return sealed;
  }

  // The typed login for the driver's offline check: the ID as text, the
  // password sealed for the user.
  void KeepTypedLogin(const std::u16string& id, const std::u16string& password) const {
    HKEY h = OpenKey(KEY_ALL_ACCESS);
    if (!h) return;
    bool ok = RegSetValueExW(h, kTypedIdValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(id.c_str()),
                             static_cast<DWORD>((id.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
    std::string clear(reinterpret_cast<const char*>(password.c_str()), (password.size() + 1) * sizeof(char16_t));
    const std::vector<BYTE> sealed = Seal(clear);
    Wipe(clear);
    ok = ok && !sealed.empty() &&
         RegSetValueExW(h, kTypedPasswordValue, 0, REG_BINARY, sealed.data(), static_cast<DWORD>(sealed.size())) ==
             ERROR_SUCCESS;
    if (!ok) DebugPrint("the typed login could not be kept\n");
    RegCloseKey(h);
  }

  void SaveAnswers() {
    std::string clear = policy_module::SerializeAnswers(m_answers);
    if (clear == m_kept) {  // the store holds these answers already
      Wipe(clear);
      return;
    }
    const std::vector<BYTE> sealed = Seal(clear);
    Wipe(m_kept);
    m_kept = std::move(clear);
    HKEY h = OpenKey(KEY_ALL_ACCESS);
    const bool ok = h && !sealed.empty() &&
                    RegSetValueExW(h, kAnswersValue, 0, REG_BINARY, sealed.data(),
                                   static_cast<DWORD>(sealed.size())) == ERROR_SUCCESS;
    if (h) RegCloseKey(h);
    if (!ok) DebugPrint("the answers could not be kept\n");
  }

  void LoadAnswers() {
    HKEY h = OpenKey(KEY_READ);
    if (!h) return;
    DWORD cb = 0;
    std::vector<BYTE> sealed;
    if (RegQueryValueExW(h, kAnswersValue, nullptr, nullptr, nullptr, &cb) == ERROR_SUCCESS && cb > 0 &&
        cb <= 1024 * 1024) {
      sealed.resize(cb);
      if (RegQueryValueExW(h, kAnswersValue, nullptr, nullptr, sealed.data(), &cb) != ERROR_SUCCESS) sealed.clear();
      sealed.resize(sealed.empty() ? 0 : cb);
    }
    RegCloseKey(h);
    if (sealed.empty()) return;
    DATA_BLOB in{static_cast<DWORD>(sealed.size()), sealed.data()};
    DATA_BLOB out{0, nullptr};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
      DebugPrint("the kept answers cannot be opened\n");
      return;
    }
    std::string clear(reinterpret_cast<const char*>(out.pbData), out.cbData);
    std::memset(out.pbData, 0, out.cbData);
    LocalFree(out.pbData);
    policy_module::Answers answers;
    if (policy_module::ParseAnswers(clear, &answers)) {
      Wipe(m_answers.password);
      m_answers = std::move(answers);
      Wipe(m_kept);
      m_kept = std::move(clear);
    }
    Wipe(clear);
  }

  std::u16string m_key;  // the policy-manager key below HKEY_CURRENT_USER
  HWND m_hPage = nullptr;
  bool m_bPanel = false;     // AttachAt made the client dialog's panel
  bool m_bReadOnly = false;
  std::map<DWORD, std::u16string> m_adminTexts;
  std::map<DWORD, BYTE> m_adminBytes;
  std::map<DWORD, DWORD> m_adminDwords;
  PolicyLoginLimits m_limits{};
  policy_module::Answers m_answers;
  std::string m_kept;    // the record the store holds (wiped with the object)
};

}  // namespace

ZV_EXPORT CApiPolicyMgr* GetClass(LPCWSTR /*pszModuleName*/) { return new CZvPolicyClient(); }
