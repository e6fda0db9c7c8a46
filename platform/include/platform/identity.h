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

// Name of the setting that names the user the current thread impersonates
// (environment ZV_IMPERSONATEDUSER). Processes that act for another user
// (the print bridge) see that user's hive through RegOpenCurrentUser, while
// HKEY_CURRENT_USER stays their own.
inline constexpr const char* kImpersonatedUserSetting = "ImpersonatedUser";

// The user the current thread impersonates: the setting "ImpersonatedUser"
// when it is set and not empty, else UserName().
std::u16string ImpersonatedUserName();

}  // namespace zv::identity
