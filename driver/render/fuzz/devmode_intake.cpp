// Feeds arbitrary bytes to the PDEV's DEVMODE intake: the probe for the
// private area (at dmSize or at an older public size) and the copy the PDEV
// keeps. Each DEVMODE is handed over in a heap block of exactly the
// dmSize + dmDriverExtra bytes it claims, as the graphics engine does. The
// input holds two DEVMODEs one after the other, so that a public part alone
// (taking the earlier copy's private area) is reached too.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/devmode.h"
#include "render/printer.h"

namespace {

constexpr size_t kSizeFieldsEnd = offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);

// Takes one DEVMODE from the front of the input; false when none is left.
bool Feed(CPrinter& printer, const uint8_t*& data, size_t& size) {
  if (size < kSizeFieldsEnd) return false;
  WORD wSize = 0, wExtra = 0;
  std::memcpy(&wSize, data + offsetof(DEVMODEW, dmSize), sizeof wSize);
  std::memcpy(&wExtra, data + offsetof(DEVMODEW, dmDriverExtra), sizeof wExtra);
  if (wSize < kSizeFieldsEnd) return false;
  const size_t cb = size_t{wSize} + wExtra;
  std::unique_ptr<uint8_t[]> block(new uint8_t[cb]());
  std::memcpy(block.get(), data, cb < size ? cb : size);
  printer.SetupDevMode(reinterpret_cast<const DEVMODEW*>(block.get()));
  const size_t used = cb < size ? cb : size;
  data += used;
  size -= used;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CPrinter printer(nullptr, nullptr, u"Fuzz");
  for (int i = 0; i < 2 && Feed(printer, data, size); ++i) {
  }
  return 0;
}
