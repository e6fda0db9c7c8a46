// The collector's request reader with arbitrary bytes, read whole and in
// growing prefixes as they arrive from a connection.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "http_collector/request_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  http_collector::HttpRequest req;
  size_t consumed = 0;
  const auto whole = http_collector::ReadRequest(in, &req, &consumed);
  if (whole == http_collector::ReadResult::kComplete) {
    if (consumed > size) __builtin_trap();
    (void)http_collector::ToJsonLine(req);
    // The same request is read again from exactly its bytes.
    http_collector::HttpRequest again;
    size_t n = 0;
    if (http_collector::ReadRequest(in.substr(0, consumed), &again, &n) != http_collector::ReadResult::kComplete ||
        n != consumed || again.body != req.body)
      __builtin_trap();
  }
  for (size_t cut = 0; cut < size && cut < 256; cut += 17) (void)http_collector::ReadRequest(in.substr(0, cut), &req, &consumed);
  return 0;
}
