// Helpers shared by the entry points of the library.
#pragma once

#include "framework/debug.h"
#include "platform/errors.h"

namespace zv::ui {

// The answer of an entry point whose work this library does not do yet.
inline void LogNotSupported(const char* pszEntry) {
  DebugPrint("VQUU84RE.dll: %s(): not supported by this library yet\n", pszEntry);
  SetLastError(ERROR_NOT_SUPPORTED);
}

}  // namespace zv::ui
