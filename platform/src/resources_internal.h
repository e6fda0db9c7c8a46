// Resource tables inside the platform: reading a checked table and finding
// entries (shared by resources.cpp and verinfo.cpp).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/resources.h"

namespace zv::res {

// The entries of a table by type and name, for look-ups without a walk of
// every entry: an id as itself, a string name folded to lower case letter
// by letter (so that equal keys are exactly the names EqualsI finds equal).
// Each type has a number (in the order the table first names it); the
// entries named by an id are found by type number and id alone.
struct TableIndex {
  using KeyText = std::u16string;
  std::unordered_map<KeyText, uint32_t> types;  // type number by type
  // Entries (in table order) by type number << 16 | id.
  std::unordered_map<uint64_t, std::vector<uint32_t>> byId;
  // Entries (in table order) named by a string, by type number and name.
  std::map<std::pair<uint32_t, KeyText>, std::vector<uint32_t>> byName;
};

// A table whose header, entries and names have been checked: every offset
// the entries hold lies inside `size`.
struct Table {
  const BYTE* base = nullptr;
  size_t size = 0;
  uint32_t count = 0;
  uint32_t entryOffset = 0;
  // Set on the tables of loaded modules, which are kept (ModuleTable).
  std::shared_ptr<const TableIndex> index;

  TableEntry Entry(uint32_t index) const;
  const BYTE* EntryAddress(uint32_t index) const;
  // The index of the entry at `entry` (an HRSRC), or false.
  bool IndexOf(const void* entry, uint32_t* index) const;
  // The string name of an entry (kNameIsString).
  std::u16string NameOf(uint32_t index) const;
};

// ERROR_SUCCESS or ERROR_INVALID_DATA.
DWORD OpenTable(const void* data, size_t size, Table* out);

// The table of a loaded module (null: the host program). A module's table
// is checked and indexed once and kept until a module is unloaded.
DWORD ModuleTable(HMODULE module, Table* out);
// Forgets the kept tables (the loader, as it unloads a module).
void ForgetModuleTables();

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
