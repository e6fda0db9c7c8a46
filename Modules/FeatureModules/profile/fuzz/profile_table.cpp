// Arbitrary bytes as a stored profile list: the first 4 bytes are
// "ZvProfileCount" (a shorter input stores a count of that size), the rest
// "ZvProfileData". The store loads it: never more than 26 profiles, only
// whole records, every name and description terminated; then the list is
// reordered and emptied.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "printer_data_values_test_support.h"
#include "profile/profile_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mdtest::CValuesPrinterData pd;
  const size_t cbCount = size < 4 ? size : 4;
  pd.values[kProfileCountValue].assign(data, data + cbCount);
  if (size > cbCount) pd.values[kProfileDataValue].assign(data + cbCount, data + size);
  CProfilLinkFromToReg store;
  store.Init(nullptr, nullptr, &pd, nullptr, 0);
  store.LoadProfiles();
  const INT n = store.CountNodes();
  if (n > kMaxProfiles || static_cast<size_t>(n) * kProfileTableRecordSize > (size > 4 ? size - 4 : 0)) std::abort();
  ProfileListNode* pHead = store.GetListHead();
  std::string last;
  for (ProfileListNode* p = pHead ? pHead->pNext : nullptr; p; p = p->pNext) {
    if (!std::memchr(p->strProfileName, 0, sizeof(p->strProfileName)) ||
        !std::memchr(p->strProfileInfo, 0, sizeof(p->strProfileInfo)))
      std::abort();
    last = p->strProfileName;
  }
  if (n > 0) {
    pHead = store.GetListHead();
    const std::string first = pHead->pNext->strProfileName;
    store.MoveProfile(first.c_str(), last.c_str());
    if (store.GetAvailableRegNum() < 1 || store.CountNodes() != n) std::abort();
    while (store.GetListHead()->pNext) {
      if (store.RemoveProfile(store.GetListHead()->pNext->strProfileName) != 1) std::abort();
    }
  }
  return 0;
}
