// Arbitrary stored user-login lists through CUserIDList::LoadList's reader,
// then a save and a load of what it wrote. Input: one flag byte (bit 0 the
// support value is present, bit 1 the count is under its older name, bit 2
// the values after the chunks are the older single-value lists), a 4-byte
// count, then values, each a 2-byte length and that many bytes: the chunks
// 'A', 'B', ... in turn (and with bit 2 the two older lists). Each value lies
// in a buffer of exactly its size, so any read past it shows under
// AddressSanitizer. Whatever is loaded is saved and read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/user_id_list.h"

namespace {

using Values = std::map<std::string, std::vector<BYTE>>;

CUserIDList::ValueReader ReaderOf(const Values& values) {
  return [&values](const char* pszName, std::vector<BYTE>* pData) {
    auto it = values.find(pszName);
    if (it == values.end()) return false;
    *pData = it->second;
    return true;
  };
}

bool SameEntries(const CUserIDList& a, const CUserIDList& b) {
  if (a.GetCount() != b.GetCount()) return false;
  for (int i = 0; i < a.GetCount(); ++i)
    if (std::memcmp(a.GetAt(i), b.GetAt(i), sizeof(UserIDEntry)) != 0) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const BYTE flags = data[0];
  DWORD count;
  std::memcpy(&count, data + 1, 4);
  Values values;
  std::vector<BYTE> countBytes(data + 1, data + 5);
  values[(flags & 2) ? kUserIDListCountOldValue : kUserIDListCountValue] = countBytes;
  if (flags & 1) values[kUserIDSupportValue] = {1, 0, 0, 0};
  size_t pos = 5;
  std::vector<std::string> names;
  for (char c = 'A'; c <= 'T'; ++c) names.push_back(std::string(kUserIDListValue) + c);
  if (flags & 4) names = {kUserIDListValue, kUserIDListOldValue};
  for (const std::string& name : names) {
    if (pos + 2 > size) break;
    const size_t n = std::min<size_t>(static_cast<size_t>(data[pos] | (data[pos + 1] << 8)), size - pos - 2);
    pos += 2;
    values[name] = std::vector<BYTE>(data + pos, data + pos + n);
    pos += n;
  }

  CUserIDList list;
  list.LoadFrom(ReaderOf(values));
  if (list.GetCount() > kMaxUserIDEntries) std::abort();
  for (int i = 0; i < list.GetCount(); ++i) {
    const UserIDEntry* e = list.GetAt(i);
    if (strnlen(e->szUserID, sizeof(e->szUserID)) == sizeof(e->szUserID)) std::abort();
    if (strnlen(e->szUserName, sizeof(e->szUserName)) > kUserIDMaxUserNameBytes) std::abort();
    if (strnlen(reinterpret_cast<const char*>(e->szPassword), sizeof(e->szPassword)) > kUserIDMaxPasswordBytes)
      std::abort();
  }

  std::vector<CUserIDList::StoredValue> stored;
  if (!list.BuildStoredValues(&stored)) std::abort();
  Values saved;
  for (const CUserIDList::StoredValue& v : stored) saved[v.name] = v.data;
  CUserIDList again;
  const bool bLoaded = again.LoadFrom(ReaderOf(saved));
  if (bLoaded != (list.GetCount() > 0) || !SameEntries(list, again)) std::abort();
  return 0;
}
