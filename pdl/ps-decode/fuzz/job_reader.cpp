// The PostScript job reader on arbitrary bytes: the PostScript part and its
// quoting undone, and the three decoders on the same bytes: no crash, no
// hang, the part a piece of the input, unquoting never longer than its
// input, and a decoder never reading past its input.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pdl/ps_decode/ps_job_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string part = pstest::ExtractPostScript(input);
  if (!part.empty() && input.find(part) == std::string::npos) std::abort();
  const auto plain = pstest::UnquoteBinary(part);
  if (plain && plain->size() > part.size()) std::abort();
  size_t used = 0;
  if (pstest::DecodeRunLength(data, size, &used) && used > size) std::abort();
  used = 0;
  if (pstest::DecodeAscii85(input, &used) && used > size) std::abort();
  used = 0;
  if (pstest::DecodeHex(input, &used) && used > size) std::abort();
  return 0;
}
