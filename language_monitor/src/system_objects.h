// The monitor's named objects, created with their access rules.
#pragma once

#include "monitor.h"

// A manual-reset, unsignalled named event that other users may only wait on.
HANDLE CreatePortEventObject(const WCHAR* name);
// A mailslot that other interactive users may write to; INVALID_HANDLE_VALUE
// on failure (never a slot with default security).
HANDLE CreateMonitorMailslot(const WCHAR* name, DWORD maxMessage);
