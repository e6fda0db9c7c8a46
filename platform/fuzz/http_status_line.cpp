// The HTTPS client's reading of an answer's status line, with arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net/http_status.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  long code = -1;
  if (zv::net::ReadStatusLine(line, &code) && (code < 100 || code > 999)) __builtin_trap();
  (void)zv::net::IsEndOfHeaders(line);
  return 0;
}
