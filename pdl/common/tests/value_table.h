// Registry-style reads answered from a table of value name -> bytes: with a
// null buffer only the size, a buffer that is too small fails with the size
// needed.
#pragma once

#include <cstring>
#include <map>
#include <string>

#include "platform/types.h"

namespace valuetable {

using Table = std::map<std::string, std::string>;

inline bool Answer(const Table& table, LPCSTR name, LPVOID p, LPDWORD pcb) {
  const auto it = table.find(name ? name : "");
  if (it == table.end() || !pcb) return false;
  const DWORD cb = static_cast<DWORD>(it->second.size());
  const DWORD given = *pcb;
  *pcb = cb;
  if (!p) return true;
  if (given < cb) return false;
  std::memcpy(p, it->second.data(), cb);
  return true;
}

}  // namespace valuetable
