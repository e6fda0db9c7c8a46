// Writing a profile's stored printer values back (profile_values.h).
#include "profile/profile_values.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/debug.h"
#include "framework/printer_setup.h"
#include "framework/profile_api.h"

namespace {

bool Contains(const char* s, const char* part) { return s && std::strstr(s, part) != nullptr; }

// The last wMainVersion, itself included, whose record lists are turned round.
constexpr WORD kReversedListsLastVersion = 304;

// Swaps records from both ends inwards, in place: with 4 records, 0 with 3 and 1 with 2. An odd
// middle record stays.
void ReverseRecords(BYTE* pData, DWORD cbRecord, DWORD n) {
  std::vector<BYTE> tmp(cbRecord);
  for (DWORD i = 0; i < n / 2; ++i) {
    BYTE* a = pData + i * cbRecord;
    BYTE* b = pData + (n - 1 - i) * cbRecord;
    std::memcpy(tmp.data(), a, cbRecord);
    std::memcpy(a, b, cbRecord);
    std::memcpy(b, tmp.data(), cbRecord);
  }
}

}  // namespace

// A null pszTarget tells the caller to skip the value. Off a client, known values go to the
// printer's data. On a client, colour values and server data go to the user's store and the rest
// is skipped.
ProfileValueRestore RouteProfileValue(const char* pszStoredName, DWORD cb, bool bClient, bool bServerData) {
  ProfileValueRestore r;
  r.pszTarget = ProfileValueRestoreTarget(pszStoredName, cb, kPrinterSetupSize);
  if (!r.pszTarget) {
    if (pszStoredName) DebugPrint("RestoreProfilePrinterRegData - %s is not a profile value; skipped\n", pszStoredName);
    return r;
  }
  const bool bColor = Contains(pszStoredName, "JtColorList") || Contains(pszStoredName, "ZVColorData2");
  if (bClient && !bServerData && !bColor) {
    r.pszTarget = nullptr;
    return r;
  }
  r.route = ((bColor || bServerData) && bClient) ? ProfileValueRoute::kUserStore : ProfileValueRoute::kPrinterData;
  return r;
}

// Works in place and keeps the length. A JtCPSCount of 0xFFFFFFFF becomes 0 for any version; lists
// are reversed only at their exact full size.
void RepairProfileValue(const char* pszName, BYTE* pData, DWORD cb, WORD wMainVersion) {
  if (!pszName || !pData) return;
  if (Contains(pszName, "JtCPSCount") && cb >= sizeof(DWORD)) {
    DWORD v = 0;
    std::memcpy(&v, pData, sizeof(v));
    if (v == 0xFFFFFFFFu) std::memset(pData, 0, sizeof(v));
  }
  if (wMainVersion > kReversedListsLastVersion) return;
  if (Contains(pszName, "JtWMarkData") && cb == 4 * 948) ReverseRecords(pData, 948, 4);
  if (Contains(pszName, "JtSecurityPkgSWMData") && cb == 6 * 1532) ReverseRecords(pData, 1532, 6);
}
