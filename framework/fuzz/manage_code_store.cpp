// Arbitrary stored management-code values through the store's reader, in
// both generations, narrow and wide, then every code written in both record
// forms and read again.
//
// Input: byte 0 bit 0 the second generation, bit 1 the wide reader; bytes
// 1-2 the capacity (little endian, at most 400 used, 0 is 100); then values,
// each one byte naming it (an index into the table below), two bytes of
// length n and n bytes. A value named twice keeps the last. Each value lies
// in a buffer of exactly its size, so any read past it shows under
// AddressSanitizer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "framework/manage_code_list.h"

namespace {

constexpr const char* kNames[] = {"JtManageListCount", "ManageListCount", "JtManageListW",  "JtManageList2W",
                                  "JtManageList",      "JtManageList2",   "ManageList",     "JtManageListA",
                                  "JtManageListB",     "JtManageListC",   "JtManageList2A", "JtManageList2B",
                                  "JtManageList2C"};

bool Ends(const WCHAR* p, size_t cch, size_t cchMax) {
  for (size_t i = 0; i < cch && i <= cchMax; ++i)
    if (!p[i]) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const ManageCodeGeneration gen = (data[0] & 1) ? ManageCodeGeneration::kSecond : ManageCodeGeneration::kFirst;
  const bool bWide = (data[0] & 2) != 0;
  const unsigned w = std::min<unsigned>(data[1] | (data[2] << 8), 400u);
  const INT capacity = w ? static_cast<INT>(w) : kManageCodeDefaultCapacity;
  std::map<std::string, std::vector<BYTE>> values;
  size_t at = 3;
  while (at + 3 <= size) {
    const size_t name = data[at] % std::size(kNames);
    const size_t n = std::min<size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
    values[kNames[name]].assign(data + at + 3, data + at + 3 + n);
    at += 3 + n;
  }
  const ManageCodeValueGetter get = [&values](const char* pszName, void* pData, DWORD* pcb) {
    auto it = values.find(pszName);
    if (it == values.end()) {
      *pcb = 0;
      return false;
    }
    const DWORD cb = static_cast<DWORD>(it->second.size());
    const DWORD room = *pcb;
    *pcb = cb;
    if (room < cb || (!pData && cb)) return false;
    // The stored bytes in a buffer of exactly their size.
    std::vector<BYTE> exact(it->second);
    if (cb) std::memcpy(pData, exact.data(), cb);
    return true;
  };
  ManageCodeList list;
  if (!ReadManageCodeList(get, gen, capacity, bWide, 1252, &list)) {
    if (!list.empty()) __builtin_trap();
    return 0;
  }
  if (list.size() > static_cast<size_t>(capacity)) __builtin_trap();
  std::vector<BYTE> wide(kManageCodeEntrySize);
  const ManageCodeNarrowForm form{gen, 1252, kManageCodeDescriptionChars};
  for (const auto& e : list) {
    if (!e || !Ends(e->szCode, std::size(e->szCode), 8)) __builtin_trap();
    if (!Ends(e->szDescription, std::size(e->szDescription), kManageCodeStoredDescriptionChars)) __builtin_trap();
    for (const auto& name : e->szUserNames)
      if (!Ends(name, std::size(name), 127)) __builtin_trap();
    WriteManageCodeRecord(*e, wide.data());
    std::unique_ptr<ManageCodeRecordW> back = NewManageCodeRecord();
    ReadManageCodeRecord(wide.data(), wide.size(), back.get());
    if (std::memcmp(back.get(), e.get(), sizeof *e) != 0) __builtin_trap();
    BYTE narrow[kLegacyManageCodeSize];
    WriteManageCodeRecordA(*e, form, narrow);
    ReadManageCodeRecordA(narrow, sizeof narrow, form, back.get());
  }
  return 0;
}
