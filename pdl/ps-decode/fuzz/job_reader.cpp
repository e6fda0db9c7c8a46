// The PostScript job reader on arbitrary bytes: the PostScript part and its
// quoting undone, the section as a printer reads it, and the three decoders
// on the same bytes: no crash, no hang, the part and the section pieces of
// the input, unquoting never longer than its input, and a decoder never
// reading past its input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pdl/ps_decode/ps_job_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string part = pstest::ExtractPostScript(input);
  if (!part.empty() && input.find(part) == std::string::npos) std::abort();
  const auto plain = pstest::UnquoteBinary(part);
  if (plain && plain->size() > part.size()) std::abort();
  // The section lies in the input; read as a printer reads it, it is never
  // longer than it is, and the part read from it is never longer either.
  const std::string_view section = pstest::PostScriptSection(input);
  if (section.size() > size || (!section.empty() && (section.data() < input.data() ||
                                                     section.data() + section.size() > input.data() + size)))
    std::abort();
  const auto program = pstest::InterpretSection(section);
  if (program && program->size() > section.size()) std::abort();
  const pstest::PostScriptPart read = pstest::ReadPostScriptPart(input);
  if (read.status == pstest::PostScriptPart::Status::kOk &&
      (!program || read.text.size() > program->size() || program->find(read.text) == std::string::npos))
    std::abort();
  size_t used = 0;
  if (pstest::DecodeRunLength(data, size, &used) && used > size) std::abort();
  used = 0;
  if (pstest::DecodeAscii85(input, &used) && used > size) std::abort();
  used = 0;
  if (pstest::DecodeHex(input, &used) && used > size) std::abort();
  return 0;
}
