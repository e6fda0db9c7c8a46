// Application pass-through records through the emitter: arbitrary flags,
// injection points, block lengths (also longer than what arrived) and
// texts, with and without a started page, a page transform, EPS printing
// and the manual-duplex replay list. Nothing may be read outside a record,
// and the lists of kept blocks never hold more than the records brought.
//
// Input: one state byte (bit 0 a page has started, bit 1 the replay list
// is kept, bit 2 a PDF document, bit 3 ASCII85 output, bit 4 a page
// transform, bit 5 points mode), then records, each a 16-bit length and that
// many bytes handed over as one received record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fake_print_job.h"
#include "pdl/ps/pdl_tpdl.h"

namespace {

class CFuzzJob : public CFakePrintJob {
 public:
  size_t cbWritten = 0;
  bool bTransform = false;
  bool bPoints = false;
  PageTransform transform{kPageTransformScale | kPageTransformOffset | kPageTransformCapture, 0.5f, 0, 0, 7, -9, 0, 0};
  BOOL WritePrinterData(const void*, DWORD cb) override {
    cbWritten += cb;
    return TRUE;
  }
  bool IsPageTransformed() override { return bTransform; }
  PageTransform* GetPageTransform() override { return &transform; }
  DWORD GetPassThroughMode() override { return bPoints ? 1 : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  CFuzzJob job;
  const uint8_t state = data[0];
  job.bTransform = (state & 16) != 0;
  job.bPoints = (state & 32) != 0;
  CPdlTpdl pdl(nullptr);
  pdl.SetPrintJob(&job);
  if (state & 1) pdl.m_dwState |= CPdlTpdl::kStatePageStarted;
  if (state & 2) pdl.m_bReplayQueue = 1;
  if (state & 4) pdl.m_byPdfSource = 1;
  if (state & 8) pdl.m_bAscii85 = 1;
  pdl.m_nResX = pdl.m_nResY = 600;
  size_t at = 1, cbRecords = 0;
  while (at + 2 <= size) {
    uint16_t n;
    std::memcpy(&n, data + at, 2);
    at += 2;
    const size_t cb = n < size - at ? n : size - at;
    // Each record in a buffer of its own size, so that a read past it is caught.
    std::vector<uint8_t> record(data + at, data + at + cb);
    pdl.EmitPassThroughBlock(1, record.empty() ? nullptr : record.data(), record.size());
    cbRecords += cb;
    at += cb;
  }
  size_t cbKept = 0;
  for (const auto& b : pdl.m_pendingPassThrough) cbKept += b.size();
  if (cbKept > cbRecords) std::abort();
  cbKept = 0;
  for (const auto& b : pdl.m_replayList) cbKept += b.size();
  if (cbKept > cbRecords) std::abort();
  pdl.LeaveApplicationSpace();
  return 0;
}
