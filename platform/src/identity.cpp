#include "platform/identity.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/settings.h"
#include "platform/threads.h"
#include "platform/strings.h"
#include "platform/memory.h"
#include "platform/tokens.h"

namespace zv::identity {
namespace {

const std::string& LoginName() {
  static const std::string* login = [] {
    std::string name;
    long max = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(max > 0 ? static_cast<size_t>(max) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
      name = found->pw_name;
    if (name.empty()) {
      const char* env = std::getenv("USER");
      name = env && *env ? env : "user";
    }
    return new std::string(name);  // never destroyed: usable during exit
  }();
  return *login;
}

}  // namespace

std::u16string UserName() {
  if (std::optional<std::string> configured = zv::settings::Get(kUserSetting); configured && !configured->empty())
    return zv::Utf8ToUtf16(*configured);
  return zv::Utf8ToUtf16(LoginName());
}

namespace {
thread_local std::optional<std::u16string> t_threadUser;  // the thread's token user, when set

class TokenObject final : public zv::handles::HandleObject {
 public:
  explicit TokenObject(std::u16string_view user) : user(user) {}
  std::u16string user;
  DWORD integrityRid = 0x2000;  // medium, as a user's process token
};
}  // namespace

HANDLE MakeUserToken(std::u16string_view user) { return zv::handles::Register(std::make_unique<TokenObject>(user)); }

std::u16string ImpersonatedUserName() {
  if (t_threadUser) return *t_threadUser;
  if (std::optional<std::string> configured = zv::settings::Get(kImpersonatedUserSetting);
      configured && !configured->empty())
    return zv::Utf8ToUtf16(*configured);
  return UserName();
}

}  // namespace zv::identity

BOOL OpenProcessToken(HANDLE /*ProcessHandle*/, DWORD /*DesiredAccess*/, PHANDLE TokenHandle) {
  if (!TokenHandle) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *TokenHandle = zv::identity::MakeUserToken(zv::identity::UserName());
  return TRUE;
}

BOOL SetThreadToken(PHANDLE Thread, HANDLE Token) {
  if (Thread && *Thread != GetCurrentThread()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!Token) return RevertToSelf();
  auto token = zv::handles::LookupAs<zv::identity::TokenObject>(Token);
  if (!token) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  zv::identity::t_threadUser = token->user;
  return TRUE;
}

BOOL RevertToSelf() {
  zv::identity::t_threadUser.reset();
  return TRUE;
}

// ---- Duplicated tokens and integrity levels --------------------------------

namespace {
constexpr BYTE kMaxSubAuthorities = 15;

bool ParseNumber(std::u16string_view text, uint64_t limit, uint64_t* pValue) {
  if (text.empty() || text.size() > 20) return false;
  uint64_t v = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + static_cast<uint64_t>(c - u'0');
    if (v > limit) return false;
  }
  *pValue = v;
  return true;
}
}  // namespace

BOOL ConvertStringSidToSidW(LPCWSTR StringSid, PSID* Sid) {
  if (!StringSid || !Sid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *Sid = nullptr;
  std::u16string_view text(StringSid);
  if (text.size() > 256 || text.substr(0, 4) != u"S-1-") {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  text.remove_prefix(4);
  std::vector<std::u16string_view> parts;
  while (true) {
    const size_t dash = text.find(u'-');
    parts.push_back(text.substr(0, dash));
    if (dash == std::u16string_view::npos) break;
    text.remove_prefix(dash + 1);
  }
  uint64_t authority = 0;
  if (parts.size() < 2 || parts.size() - 1 > kMaxSubAuthorities || !ParseNumber(parts[0], 0xFFFFFFFFFFFFull, &authority)) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  std::vector<DWORD> subs;
  for (size_t i = 1; i < parts.size(); ++i) {
    uint64_t v = 0;
    if (!ParseNumber(parts[i], 0xFFFFFFFFull, &v)) {
      SetLastError(ERROR_INVALID_SID);
      return FALSE;
    }
    subs.push_back(static_cast<DWORD>(v));
  }
  const size_t cb = 8 + 4 * subs.size();
  BYTE* p = static_cast<BYTE*>(LocalAlloc(0x0040 /* LMEM_ZEROINIT */, cb));
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  p[0] = 1;
  p[1] = static_cast<BYTE>(subs.size());
  for (int i = 0; i < 6; ++i) p[2 + i] = static_cast<BYTE>(authority >> (8 * (5 - i)));  // big-endian
  std::memcpy(p + 8, subs.data(), 4 * subs.size());
  *Sid = p;
  return TRUE;
}

BOOL IsValidSid(PSID pSid) {
  const BYTE* p = static_cast<const BYTE*>(pSid);
  return p && p[0] == 1 && p[1] <= kMaxSubAuthorities;
}

DWORD GetLengthSid(PSID pSid) {
  if (!IsValidSid(pSid)) return 0;
  return 8u + 4u * static_cast<const BYTE*>(pSid)[1];
}

BOOL DuplicateTokenEx(HANDLE hExistingToken, DWORD, LPSECURITY_ATTRIBUTES, SECURITY_IMPERSONATION_LEVEL, TOKEN_TYPE,
                      PHANDLE phNewToken) {
  auto token = zv::handles::LookupAs<zv::identity::TokenObject>(hExistingToken);
  if (!token) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!phNewToken) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto copy = std::make_unique<zv::identity::TokenObject>(token->user);
  copy->integrityRid = token->integrityRid;
  *phNewToken = zv::handles::Register(std::move(copy));
  return TRUE;
}

BOOL SetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass, LPVOID TokenInformation,
                         DWORD TokenInformationLength) {
  auto token = zv::handles::LookupAs<zv::identity::TokenObject>(TokenHandle);
  if (!token) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (TokenInformationClass != TokenIntegrityLevel || !TokenInformation ||
      TokenInformationLength < sizeof(TOKEN_MANDATORY_LABEL)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TOKEN_MANDATORY_LABEL label;
  std::memcpy(&label, TokenInformation, sizeof label);
  const BYTE* sid = static_cast<const BYTE*>(label.Label.Sid);
  // S-1-16-rid: authority 16 with one sub-authority.
  static constexpr BYTE kMandatory[6] = {0, 0, 0, 0, 0, 16};
  if (!IsValidSid(label.Label.Sid) || sid[1] != 1 || std::memcmp(sid + 2, kMandatory, 6) != 0) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  DWORD rid = 0;
  std::memcpy(&rid, sid + 8, sizeof rid);
  token->integrityRid = rid;
  return TRUE;
}

BOOL CreateProcessAsUserW(HANDLE hToken, LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                          LPSECURITY_ATTRIBUTES, BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment,
                          LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW, LPPROCESS_INFORMATION lpProcessInformation) {
  auto token = zv::handles::LookupAs<zv::identity::TokenObject>(hToken);
  if (!token) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return zv::process::CreateProcessAtLevel(token->integrityRid, lpApplicationName, lpCommandLine, dwCreationFlags,
                                           lpEnvironment, lpCurrentDirectory, lpProcessInformation);
}
