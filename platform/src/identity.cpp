#include "platform/identity.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/settings.h"
#include "platform/threads.h"
#include "platform/strings.h"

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
