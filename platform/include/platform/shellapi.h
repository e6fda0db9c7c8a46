// The process's command line and its splitting into arguments.
#pragma once

#include "platform/types.h"

// The command line of this process: the program's arguments joined by the
// Windows quoting rules (the text zv::process::SplitCommandLine splits back),
// unless a test set another with zv::shell::SetCommandLineForTests.
LPWSTR GetCommandLineW();
// The arguments of a command line (as SplitCommandLine), in one LocalAlloc
// block the caller frees with LocalFree; null with ERROR_INVALID_PARAMETER
// for a null count.
LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs);

namespace zv::shell {
void SetCommandLineForTests(const char16_t* line);  // null: the real one again
}  // namespace zv::shell
