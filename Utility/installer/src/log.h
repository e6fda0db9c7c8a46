// The installer's debug log: "[INFO] " or "[ERROR] " and the formatted
// message (at most 4,095 characters) to the debugger output only.
#pragma once

#include "platform/types.h"

void LogInfo(LPCWSTR format, ...);
void LogError(LPCWSTR format, ...);
