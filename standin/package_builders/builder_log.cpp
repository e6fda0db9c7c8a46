/*
 * Appends lines to an optional log file and narrows UTF-16 text to ASCII.
 */
#include "builder_log.h"

#include <cstdio>
#include <cstdlib>

void AppendBuilderLog(const std::string& line) {
  const char* path = std::getenv("ZV_PACKAGE_BUILDER_LOG");
  if (!path || !*path) return;
  if (FILE* f = std::fopen(path, "ab")) {
    std::fputs(line.c_str(), f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

std::string NarrowText(const char16_t* p, size_t cchMax) {
  std::string s;
  // Null gives an empty string; a surrogate pair becomes two '?'.
  for (size_t i = 0; p && i < cchMax && p[i]; ++i) s.push_back(p[i] < 0x80 ? static_cast<char>(p[i]) : '?');
  return s;
}
