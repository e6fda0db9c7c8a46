// Arbitrary device text in arbitrary chunks through the status parser, as the
// status thread's read pass hands it over: each chunk is appended to what the
// last parse left, terminated, and parsed; the parse must stay inside the
// text and consume no more than it was given.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "monitor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IniPort* port = [] {
    auto* p = new IniPort{};
    p->dwSignature = kIniPortSignature;
    p->portName = u"FUZZ1";
    p->pszPortName = p->portName.data();
    return p;
  }();
  char buffer[1024];
  size_t kept = 0;
  size_t i = 0;
  while (i < size) {
    // The first byte of each step sets the chunk length.
    size_t want = (data[i] % 64) + 1;
    ++i;
    size_t room = 1023 - kept;
    size_t n = want < size - i ? want : size - i;
    if (n > room) n = room;
    for (size_t k = 0; k < n; ++k) {
      char c = static_cast<char>(data[i + k]);
      if (c != 0) buffer[kept++] = c;  // device NUL bytes are dropped
    }
    i += n;
    buffer[kept] = 0;
    DWORD consumed = 0;
    DWORD result = ParsePjlReply(port, buffer, &consumed);
    if (consumed > kept) std::abort();
    if (result == STATUS_END_OF_STRING) {
      std::memmove(buffer, buffer + consumed, kept - consumed);
      kept -= consumed;
      if (kept == 1023) kept = 0;
    } else {
      kept = 0;
    }
  }
  return 0;
}
