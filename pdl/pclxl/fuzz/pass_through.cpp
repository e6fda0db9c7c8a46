// Pass-through blocks of any content and claimed size handed to the PCL XL
// emitter: it sends one PassThrough operator with at most the bytes the
// block holds (after the 16-bit length when the block says it has one), or
// nothing, and never reads past the block.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "collecting_print_job.h"
#include "pdl/pclxl/pdl_pclxl.h"

namespace {

constexpr size_t kHead = 24;

void Check(bool b) {
  if (!b) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The block in a buffer of its own size, so that a read past it is seen.
  std::vector<BYTE> block(data, data + size);
  CCollectingPrintJob job;
  CPdlPclXL xl;
  xl.SetPrintJob(&job);
  xl.SendPassThroughBlock(block.data(), block.size());
  if (size < kHead) {
    Check(job.output.empty());
    return 0;
  }
  DWORD dwFlags, cbData;
  std::memcpy(&dwFlags, data, 4);
  std::memcpy(&cbData, data + 16, 4);
  size_t cb = std::min<size_t>(cbData, size - kHead);
  const uint8_t* p = data + kHead;
  if (dwFlags & 0x20) {
    if (cb < 2) {
      Check(job.output.empty());
      return 0;
    }
    p += 2;
    cb -= 2;
  }
  std::string expected(1, '\xBF');
  if (cb < 256) {
    expected += '\xFB';
    expected += static_cast<char>(cb);
  } else {
    expected += '\xFA';
    const DWORD n = static_cast<DWORD>(cb);
    expected.append(reinterpret_cast<const char*>(&n), 4);
  }
  expected.append(reinterpret_cast<const char*>(p), cb);
  Check(job.output == expected);
  return 0;
}
