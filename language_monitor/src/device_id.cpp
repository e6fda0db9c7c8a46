// The command set of an IEEE 1284 device id.
#include <cstring>

#include "monitor.h"
#include "platform/strings.h"

namespace {

// The next `c` from `p` before `end`, skipping the byte after a lead byte of
// the ANSI code page; null when there is none.
char* FindByte(char* p, char* end, char c) {
  while (p < end) {
    if (*p == c) return p;
    if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p + 1 < end)
      p += 2;
    else
      ++p;
  }
  return nullptr;
}

// The key [start, colon] equals "COMMAND SET:" or "CMD:" over its length.
bool IsCommandSetKey(const char* start, const char* colon) {
  size_t n = static_cast<size_t>(colon - start) + 1;
  if (n == 0 || *start != 'C') return false;
  return (n == 12 && std::memcmp(start, "COMMAND SET:", 12) == 0) || (n == 4 && std::memcmp(start, "CMD:", 4) == 0);
}

}  // namespace

char* FindCommandSet(char* id) {
  if (!id) return nullptr;
  char* end = id + std::strlen(id);
  char* answer = nullptr;
  char* pair = id;
  for (;;) {
    char* colon = FindByte(pair, end, ':');
    if (!colon) break;
    if (IsCommandSetKey(pair, colon)) answer = colon + 1;
    char* semi = FindByte(colon + 1, end, ';');
    if (!semi) break;
    *semi = 0;
    pair = semi + 1;
  }
  return answer;
}
