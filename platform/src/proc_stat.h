// The fields of a process's (or a thread's) /proc stat line.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zv::procstat {

// The fields after the command name (which may hold blanks and
// parentheses): [0] is field 3 (the state), [1] field 4 (the parent id), and
// so on. Empty when the file cannot be read or holds no name.
inline std::vector<std::string> Fields(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::vector<std::string> fields;
  if (!std::getline(in, line)) return fields;
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return fields;
  std::istringstream rest(line.substr(close + 1));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

// Field n (3 and up) of the stat line as a number; 0 when it is missing.
inline unsigned long long Field(const std::vector<std::string>& fields, size_t n) {
  return n >= 3 && n - 3 < fields.size() ? std::strtoull(fields[n - 3].c_str(), nullptr, 10) : 0;
}

}  // namespace zv::procstat
