// The print command's page composition on arbitrary bytes taken as a PCL XL
// stream: the stream decoded, each page's images rebuilt and drawn at their
// cursor plus the page origin into a bitmap whose size comes from the
// stream's units and media (at most 2^22 pixels here).
//
// Checked: every page handed on has a size within the limit and exactly
// its pixels, pages come in order from 1, and a refusal gives a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "print_command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string stream(reinterpret_cast<const char*>(data), size);
  constexpr size_t kMaxPixels = size_t{1} << 22;
  std::string reason;
  int last = 0;
  const bool ok = zvgdi::ComposePclXlPages(
      stream,
      [&](const zvgdi::PclXlPage& page) {
        if (page.width <= 0 || page.height <= 0) std::abort();
        const size_t pixels = static_cast<size_t>(page.width) * static_cast<size_t>(page.height);
        if (pixels > kMaxPixels || page.rgb.size() != pixels * 3) std::abort();
        if (page.index <= last) std::abort();
        last = page.index;
        return true;
      },
      &reason, kMaxPixels);
  if (!ok && reason.empty()) std::abort();
  return 0;
}
