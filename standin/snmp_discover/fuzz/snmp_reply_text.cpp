// Answers of any kind and length turned into text, into buffers of any size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "snmp_discover/reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  vqdiscover::ReplyValue value;
  value.type = data[0];
  const size_t outSize = data[1];
  std::vector<uint8_t> bytes(data + 2, data + size);  // exactly the value's bytes
  value.data = bytes.empty() ? nullptr : bytes.data();
  value.length = bytes.size();
  std::vector<char> out(outSize);
  vqdiscover::ReplyToText(value, out.empty() ? nullptr : out.data(), out.size());
  return 0;
}
