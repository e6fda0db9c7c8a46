// The job-time dialogs' text tests on arbitrary bytes, as UTF-8 (8-bit) text
// and as UTF-16 text: no read past a text, trimming only shortens, the digit
// field fills exactly its length + 1 bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/ui/dialog_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zv::ui;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* p = text.c_str();
  (void)IsAllDigits(p);
  (void)IsAlnumAscii(p);
  (void)IsUtf8Upto2Bytes(p);
  (void)IsExtendedScriptText(p, 1, 64);
  for (WORD kind = 0; kind < 3; ++kind) {
    LoginTextFlags flags;
    const bool ok = IsLoginTextAllowed(p, kind, 1, 64, &flags);
    if (flags.bExtScript && !ok) std::abort();  // the script flag only marks an accepted text
  }
  // The same bytes as UTF-16 units in a buffer of exactly their size.
  const size_t n = size / 2;
  auto wide = std::make_unique<WCHAR[]>(n + 1);
  if (n) std::memcpy(wide.get(), data, n * 2);
  wide[n] = 0;
  size_t before = 0;
  while (wide[before]) ++before;
  (void)IsAllDigitsW(wide.get());
  (void)ValidateEmailAddress(wide.get(), 0);
  (void)ValidateEmailAddress2(wide.get(), 1252);
  (void)ValidateEmailAddress2(wide.get(), 932);
  const bool removed = TrimSpacesW(wide.get(), size ? data[0] & 1 : 0);
  size_t after = 0;
  while (wide[after]) ++after;
  if (after > before || (removed && after == before)) std::abort();
  StripTrailingColon(wide.get());
  auto digits = std::make_unique<char[]>(size + 1);
  DigitsToText(digits.get(), data, size);
  if (digits[size] != '\0') std::abort();
  return 0;
}
