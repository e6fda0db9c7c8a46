// Arbitrary bytes as the caller's custom paper size record (name, width and
// length texts, none of them necessarily terminated). The record lies in a
// heap buffer of exactly its size, so a read or write past it shows under
// AddressSanitizer. The entry's name must come back terminated, and the
// record's name field must hold the trimmed name: no blank at either end.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "framework/settings/driver_control.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto record = std::make_unique<CustomPaperSizeRecord>();
  std::memset(record.get(), 0, sizeof(CustomPaperSizeRecord));
  if (size) std::memcpy(record.get(), data, size < sizeof(CustomPaperSizeRecord) ? size : sizeof(CustomPaperSizeRecord));

  static CDriverControl control;  // no model data: the texts are still read
  CustomPaperSizeEntry entry;
  std::memset(&entry, 0x7F, sizeof(entry));
  if (control.ValidateCPSInputs(record.get(), &entry)) std::abort();

  const size_t cchEntry = strnlen(entry.szName, sizeof(entry.szName));
  if (cchEntry == sizeof(entry.szName) || entry.dwUnit != kCustomPaperUnitTenthMm || entry.dwFlags != 0) std::abort();
  const size_t cchName = strnlen(record->szName, sizeof(record->szName));
  if (cchName > 0 && (std::isspace(static_cast<unsigned char>(record->szName[0])) ||
                      std::isspace(static_cast<unsigned char>(record->szName[cchName - 1]))))
    std::abort();
  if (std::memcmp(entry.szName, record->szName, cchEntry) != 0) std::abort();
  return 0;
}
