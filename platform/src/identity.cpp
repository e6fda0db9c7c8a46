#include "platform/identity.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/settings.h"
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

std::u16string ImpersonatedUserName() {
  if (std::optional<std::string> configured = zv::settings::Get(kImpersonatedUserSetting);
      configured && !configured->empty())
    return zv::Utf8ToUtf16(*configured);
  return UserName();
}

}  // namespace zv::identity
