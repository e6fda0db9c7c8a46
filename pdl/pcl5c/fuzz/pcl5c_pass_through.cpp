// Pass-through blocks of any content through the PCL5c emitter: what
// reaches the job is the block's own data (less the length prefix when the
// block says it has one), never more than it counts, and only when it holds
// a command-language block.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/draw_events.h"
#include "pcl5c_fuzz_support.h"
#include "pdl/pcl5c/pdl_pcl5c.h"

namespace {

using pcl5fuzz::CCollectingJob;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // The first byte holds the flags' bit 5, the rest is the data; the block
  // counts up to all of it.
  PassThroughBlock head{};
  head.dwFlags = (data[0] & 1u) ? kPassThroughBlockLengthPrefix : 0;
  const size_t cbData = size - 1;
  head.cbData = static_cast<DWORD>(cbData - (data[1] % 4 < cbData ? data[1] % 4 : 0));
  std::vector<uint8_t> block(kPassThroughBlockHead + cbData);
  std::memcpy(block.data(), &head, sizeof head);
  std::memcpy(block.data() + kPassThroughBlockHead, data + 1, cbData);
  CCollectingJob job;
  CPdlPcl5C pdl;
  pdl.SetPrintJob(&job);
  pdl.EmitPassThrough(1, block.data());
  const std::string counted(reinterpret_cast<const char*>(data + 1), head.cbData);
  std::string searched = counted;
  for (char& c : searched)
    if (c == 0) c = '#';
  std::string expected;
  if (searched.find("!R!") != std::string::npos) {
    if (!(head.dwFlags & kPassThroughBlockLengthPrefix)) expected = counted;
    else if (counted.size() >= 2) expected = counted.substr(2);
  }
  if (job.output != expected) std::abort();
  return 0;
}
