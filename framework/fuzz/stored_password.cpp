// Arbitrary bytes as a password field through the shared reader. The first
// two bytes give the field width (little endian, cut to the bytes that
// follow); the field lies in a buffer of exactly that width, so any read past
// it shows under AddressSanitizer. The text must always come back terminated
// and within the field, and agree with the stored-form test: a stored field
// is reproduced by enciphering its text again, any other field is read as
// its clear bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/password_cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t want = static_cast<size_t>(data[0]) | (static_cast<size_t>(data[1]) << 8);
  size_t width = std::min(want, size - 2);
  std::unique_ptr<uint8_t[]> field(new uint8_t[width ? width : 1]);
  if (width) std::memcpy(field.get(), data + 2, width);
  const int w = static_cast<int>(width);

  std::vector<char> out(width + 1, '\x7f');
  int n = ReadStoredPassword(field.get(), w, out.data(), out.size());
  if (width == 0) {
    if (n != -1 || out[0] != 0 || !ReadStoredPassword(field.get(), w).empty()) std::abort();
    return 0;
  }
  if (n < 0 || static_cast<size_t>(n) > width || out[n] != 0 || std::strlen(out.data()) != static_cast<size_t>(n)) {
    std::abort();
  }
  std::string text = ReadStoredPassword(field.get(), w);
  if (text != std::string(out.data(), static_cast<size_t>(n))) std::abort();

  if (IsStoredForm(field.get(), w)) {
    // A stored field holds a text shorter than the field, and enciphering
    // it again reproduces the field.
    if (static_cast<size_t>(n) >= width) std::abort();
    Rc4State state;
    std::vector<BYTE> again(width);
    if (EncryptStoredPassword(&state, again.data(), text.c_str(), w) != w) std::abort();
    if (std::memcmp(again.data(), field.get(), width) != 0) std::abort();
  } else {
    // Anything else is its clear bytes up to the first zero.
    size_t clear = strnlen(reinterpret_cast<const char*>(field.get()), width);
    if (static_cast<size_t>(n) != clear || std::memcmp(out.data(), field.get(), clear) != 0) std::abort();
  }

  // A buffer too small for the text gives -1 and an empty result, never a
  // cut password.
  size_t small = width / 2 + 1;
  std::vector<char> shortOut(small, '\x7f');
  int m = ReadStoredPassword(field.get(), w, shortOut.data(), shortOut.size());
  if (static_cast<size_t>(n) < small) {
    if (m != n || std::memcmp(shortOut.data(), out.data(), static_cast<size_t>(n) + 1) != 0) std::abort();
  } else if (m != -1 || shortOut[0] != 0) {
    std::abort();
  }
  return 0;
}
