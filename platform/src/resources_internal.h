// Resource tables inside the platform: reading a checked table and finding
// entries (shared by resources.cpp and verinfo.cpp).
#pragma once

#include <string>

#include "platform/resources.h"

namespace zv::res {

// A table whose header, entries and names have been checked: every offset
// the entries hold lies inside `size`.
struct Table {
  const BYTE* base = nullptr;
  size_t size = 0;
  uint32_t count = 0;
  uint32_t entryOffset = 0;

  TableEntry Entry(uint32_t index) const;
  const BYTE* EntryAddress(uint32_t index) const;
  // The index of the entry at `entry` (an HRSRC), or false.
  bool IndexOf(const void* entry, uint32_t* index) const;
  // The string name of an entry (kNameIsString).
  std::u16string NameOf(uint32_t index) const;
};

// ERROR_SUCCESS or ERROR_INVALID_DATA.
DWORD OpenTable(const void* data, size_t size, Table* out);

// The table of a loaded module (null: the host program).
DWORD ModuleTable(HMODULE module, Table* out);

// A type or name as asked for: an id, or a string folded to upper case.
struct Key {
  bool isString = false;
  WORD id = 0;
  std::u16string name;
};
Key MakeKey(LPCWSTR s);

// The entry for type, name and language (see resources.h for the language
// order).
DWORD FindEntry(const Table& t, const Key& type, const Key& name, WORD language, uint32_t* index);

}  // namespace zv::res
