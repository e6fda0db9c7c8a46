// Who the process runs as.
#pragma once

#include <string>

namespace zv::identity {

// Name of the user setting (environment ZV_USER).
inline constexpr const char* kUserSetting = "User";

// The user the process acts for: the setting "User" when it is set and not
// empty, else the login name of the effective user id, else $USER, else
// "user". Read on every call, so tests can switch users.
std::u16string UserName();

}  // namespace zv::identity
