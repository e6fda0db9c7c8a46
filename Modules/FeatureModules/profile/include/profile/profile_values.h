// Writing a profile's stored printer values back: which values a page
// writes, where, and the repairs of older stored forms.
#pragma once

#include "platform/types.h"

// Where a stored value goes.
enum class ProfileValueRoute { kSkip, kUserStore, kPrinterData };

struct ProfileValueRestore {
  const char* pszTarget = nullptr;  // the printer value written, from the allow-list
  ProfileValueRoute route = ProfileValueRoute::kSkip;
};

// The printer value and store a stored profile value of cb bytes goes to.
// Only the names of the allow-list are written (ProfileValueRestoreTarget);
// a client that keeps personal profiles (bServerData false) restores only
// its colour lists; colour lists and, with server data, every value of a
// client go to the per-user store, everything else to the printer's data.
ProfileValueRestore RouteProfileValue(const char* pszStoredName, DWORD cb, bool bClient, bool bServerData);

// The repairs of a value read from an older profile, in place: a custom
// paper count of 0xFFFFFFFF becomes 0; below pdMain version 305 the four
// watermark records (3792 bytes) and the six security-watermark records
// (9192 bytes) are put in reverse order.
void RepairProfileValue(const char* pszName, BYTE* pData, DWORD cb, WORD wMainVersion);
