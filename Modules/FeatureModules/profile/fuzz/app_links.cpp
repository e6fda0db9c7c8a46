// Arbitrary bytes as the stored application bindings: the first four bytes
// are the stored count, the rest the records' value. Only whole records, at
// most the count, are taken, each text terminated; the upkeep's match keeps
// at most the list's limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/profile_app_links.h"
#include "profile/profile_app_upkeep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  DWORD dwCount = 0;
  std::memcpy(&dwCount, data, sizeof(dwCount));
  const std::vector<ProfileAppLink> links = profile_app_links::Parse(data + 4, size - 4, dwCount);
  if (links.size() > dwCount || links.size() * kProfileAppLinkSize > size - 4) std::abort();
  for (const ProfileAppLink& l : links) {
    if (strnlen(l.szAppFileName, sizeof(l.szAppFileName)) == sizeof(l.szAppFileName)) std::abort();
    if (strnlen(l.szProfileDescription, sizeof(l.szProfileDescription)) == sizeof(l.szProfileDescription)) std::abort();
  }
  ProfileTableRecord table[3] = {};
  for (INT i = 0; i < 3; ++i) {
    table[i].nRegNum = i;
    std::memcpy(table[i].szName, "P", 2);
  }
  if (MatchAppLinksToTable(links, table, 3, dwCount & 1).size() > profile_app_links::kMaxLinks) std::abort();
  return 0;
}
