// A batch-copy cover-page template and a collected job header of arbitrary
// bytes: the template's expansion and the search for the PJL copy count
// read only inside their buffers, and the count found lies inside.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/batch_cover.h"
#include "render/print_job.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exact-size copies, so that a read past the end is caught.
  std::vector<BYTE> bytes(data, data + size);
  zv::batch::CoverFields fields;
  fields.jobName = "Batch";
  fields.title = "Set";
  fields.wCopies = 3;
  size_t written = 0;
  zv::batch::ExpandTemplate(bytes.data(), bytes.size(), fields, [&](const void* p, size_t n) {
    const auto* b = static_cast<const volatile BYTE*>(p);
    for (size_t i = 0; i < n; ++i) (void)b[i];
    written += n;
  });
  DWORD start = 0, end = 0;
  if (CPrintJob::FindPjlQty(bytes.data(), static_cast<DWORD>(bytes.size()), &start, &end) &&
      (start > end || end > bytes.size()))
    __builtin_trap();
  return 0;
}
