// The print bridge processes: the 32-bit print bridge ("splwow64.exe") and
// the print isolation host ("printisolationhost.exe") run for another user
// than the one who printed, and reach that user's per-user values through
// the hive of the user the thread impersonates.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/registry.h"
#include "platform/types.h"

// The path of this process's program file, as the loader reports it.
std::u16string ProcessProgramPath();

// True when a program path names one of the print bridge processes (in any
// case).
bool IsPrintBridgeProcess(std::u16string_view programPath);

// Opens pszPath under HKEY_CURRENT_USER with sam. When that fails, onMiss
// (when given) is handed this process's program path for the caller's
// trace, and in the print bridge processes the key is opened under the
// user's own hive (RegOpenCurrentUser) with the 64-bit view added to sam.
// Null when the key stays closed; the caller closes the key.
HKEY OpenPerUserKey(LPCWSTR pszPath, REGSAM sam, const std::function<void(const std::u16string&)>& onMiss = {});
