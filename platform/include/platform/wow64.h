// WOW64: whether a process runs as a 32-bit program under 64-bit Windows.
// The answer is the platform setting "Wow64" ("1": yes; anything else: no),
// which tests set to play the 32-bit installer on 64-bit Windows.
#pragma once

#include "platform/types.h"

BOOL IsWow64Process(HANDLE hProcess, PBOOL Wow64Process);
