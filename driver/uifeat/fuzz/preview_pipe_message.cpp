// Arbitrary bytes as a message on the print preview's own pipe, read as the
// pipe server reads it while it waits for the application's pipe name and
// while it waits for the user: only the bytes received are looked at; a
// name taken ends at its terminator within the message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "preview/print_window2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const DWORD cb = static_cast<DWORD>(size > 0xFFFFFFu ? 0xFFFFFFu : size);
  std::u16string name;
  const auto kind = CPrintWindow2::TakeApplicationPipeName(data, cb, &name);
  if (kind == CPrintWindow2::NameMessage::kName && (cb < 16 || name.size() >= (cb - 16) / 2)) std::abort();
  if (kind != CPrintWindow2::NameMessage::kIgnored && cb < 16) std::abort();
  const DWORD command = CPrintWindow2::MessageCommand(data, cb);
  if (cb < 16 && command != 0) std::abort();
  return 0;
}
