// Arbitrary bytes as the outside tool's findings: the first 332 bytes (or
// fewer) the summary, the rest split at the byte after it into the input and
// output lists. The lists may hold only whole entries the bytes carry, at
// most as many as the summary counts, and every unit name ends within its
// entry.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/autoconfig.h"

namespace ac = zv::autoconfig;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t cbSummary = size < sizeof(ReturnValRecord) ? size : sizeof(ReturnValRecord);
  ReturnValRecord r;
  ac::ReturnValFromBytes(data, cbSummary, &r);
  const uint8_t* rest = data + cbSummary;
  size_t cbRest = size - cbSummary;
  size_t cbIn = 0;
  if (cbRest) {
    cbIn = (static_cast<size_t>(rest[0]) * cbRest) / 256;
    ++rest;
    --cbRest;
    if (cbIn > cbRest) cbIn = cbRest;
  }
  std::vector<IntrayEntry> in;
  std::vector<OuttrayEntry> out;
  ac::IntraysFromBytes(rest, cbIn, r.wIntrayCount, &in);
  ac::OuttraysFromBytes(rest + cbIn, cbRest - cbIn, r.wOuttrayCount, &out);
  if (in.size() > r.wIntrayCount || in.size() * sizeof(IntrayEntry) > cbIn) std::abort();
  if (out.size() > r.wOuttrayCount || out.size() * sizeof(OuttrayEntry) > cbRest - cbIn) std::abort();
  for (const IntrayEntry& e : in)
    if (ac::UnitName(e).size() > sizeof(e.szName)) std::abort();
  for (const OuttrayEntry& e : out)
    if (ac::UnitName(e).size() > sizeof(e.szName)) std::abort();
  return 0;
}
