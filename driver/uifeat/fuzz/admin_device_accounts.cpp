// Arbitrary bytes as the account IDs and names the auto-configuration tool
// leaves for the accounting page's retrieval: the parse answers 0, 9055 or
// 1791; after 0 the list holds as many entries as there are IDs, at most
// the capacity, every code of the model's digits and unique, every text
// ended within its field and no user name; otherwise the list is empty.
//
// Input: byte 0 bit 0 the digits (0: 7 or 4, 1: 1 to 8); byte 1 the
// capacity (0 is none); the rest the IDs, a NUL byte, the names.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "uifeat/admin_dlg2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool b8Digits = (data[0] & 1) != 0;
  const INT nCapacity = data[1];
  const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const size_t nul = rest.find('\0');
  const std::string ids = rest.substr(0, nul);
  const std::string names = nul == std::string::npos ? std::string() : rest.substr(nul + 1);
  ManageCodeList list;
  const INT rc = CAdminDlg2::ParseDeviceAccounts(ids, names, nCapacity, b8Digits, &list);
  if (rc != 0 && rc != 9055 && rc != 1791) __builtin_trap();
  if (rc != 0) {
    if (!list.empty()) __builtin_trap();
    return 0;
  }
  if (list.empty() || (nCapacity > 0 && list.size() > static_cast<size_t>(nCapacity))) __builtin_trap();
  std::set<std::u16string> seen;
  for (const auto& e : list) {
    if (!e) __builtin_trap();
    if (e->szCode[8] != 0 || e->szDescription[32] != 0 || e->szUserNames[0][0] != 0) __builtin_trap();
    const std::u16string code(e->szCode);
    if (code.empty() || (!b8Digits && code.size() != 7 && code.size() != 4)) __builtin_trap();
    for (char16_t c : code)
      if (c < u'0' || c > u'9') __builtin_trap();
    if (!seen.insert(code).second) __builtin_trap();
  }
  return 0;
}
