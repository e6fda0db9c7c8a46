// The process's command line and its splitting into arguments.
#pragma once

#include "platform/types.h"

// GetCommandLineW is declared in platform/process.h; a test may set the line
// it answers with zv::shell::SetCommandLineForTests.
#include "platform/process.h"
// The arguments of a command line (as SplitCommandLine), in one LocalAlloc
// block the caller frees with LocalFree; null with ERROR_INVALID_PARAMETER
// for a null count.
LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs);

namespace zv::shell {
void SetCommandLineForTests(const char16_t* line);  // null: the real one again
}  // namespace zv::shell
