// The system's setup source list: the folders setup takes files from
// (SetupQuerySourceListW, SetupFreeSourceListW, SetupAddToSourceListW).
// The system entries are the REG_MULTI_SZ value "Installation Sources" of
// HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Setup, the
// user's entries the same value under HKEY_CURRENT_USER; the list answers
// the user's entries before the system's. A query strips a last folder
// named for a platform ("i386", "amd64", "ia64", "x86", "x64") unless
// SRCLIST_NOSTRIPPLATFORM is given.
#pragma once

#include "platform/types.h"

#define SRCLIST_TEMPORARY 0x00000001u
#define SRCLIST_NOBROWSE 0x00000002u
#define SRCLIST_SYSTEM 0x00000010u
#define SRCLIST_USER 0x00000020u
#define SRCLIST_SYSIFADMIN 0x00000040u
#define SRCLIST_SUBDIRS 0x00000100u
#define SRCLIST_APPEND 0x00000200u
#define SRCLIST_NOSTRIPPLATFORM 0x00000400u

// The entries of the list (SRCLIST_SYSTEM, SRCLIST_USER, or both when
// neither is given), each a heap copy the caller gives back with
// SetupFreeSourceListW. An empty list answers TRUE with no entries; null
// arguments give ERROR_INVALID_PARAMETER.
BOOL SetupQuerySourceListW(DWORD Flags, PCWSTR** List, UINT* Count);
// Frees what SetupQuerySourceListW gave and empties *List.
BOOL SetupFreeSourceListW(PCWSTR** List, UINT Count);
// Puts the folder first (last with SRCLIST_APPEND) in the system list
// (SRCLIST_SYSTEM; SRCLIST_SYSIFADMIN, or no list named, for an
// administrator), else in the user's; an entry that is there already (letter case aside) moves. An
// empty or null folder gives ERROR_INVALID_PARAMETER; a list that cannot be
// written gives the registry's error.
BOOL SetupAddToSourceListW(DWORD Flags, PCWSTR Source);
