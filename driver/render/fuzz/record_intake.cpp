// Feeds arbitrary bytes to the record intake as a run of blocks. The first
// two bytes choose where the input is cut into blocks, so records split
// across blocks at any point are walked too; they also choose whether the
// job replays dry, draws through a scaling and turning page transform, and
// keeps its drawing events in the page buffer (replayed in two bands at the
// end).
#include <cstddef>
#include <cstdint>

#include "render/print_job.h"
#include "render/user_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t step = 1 + ((size_t{data[0]} << 8) | data[1]);
  data += 2;
  size -= 2;
  CUserDriver driver;
  auto* job = new CPrintJob(nullptr, 2, nullptr);
  if (!driver.RegisterJob(job)) {
    delete job;
    return 0;
  }
  if (CObjFont* font = job->AddFontObject(nullptr)) font->GetFontInfo()->dwFontId = 1;
  job->SetDryReplay(step % 7 == 0 ? 1 : 0);
  if (step % 5 == 1) {
    PageTransform* t = job->GetPageTransform();
    t->dwFlags = kPageTransformScale | kPageTransformCapture;
    t->fScale = 0.5f;
    t->lOffsetX = 10;
    t->lOffsetY = -20;
  }
  const bool bBands = step % 3 == 1;
  if (bBands) {
    job->StartPageBuffer();
    job->SetOverrideSurface(job->CreateBitmapObject(1));
  }
  for (size_t pos = 0; pos < size; pos += step) {
    const size_t n = size - pos < step ? size - pos : step;
    DWORD written = 0;
    driver.DrvSplWritePrinter(job, data + pos, static_cast<DWORD>(n), &written);
  }
  if (bBands) {
    job->ReplayPageBuffer(-100000, 512, 0, 0x1FF1);
    job->ReplayPageBuffer(512, 100000, 512, 0x1FF1);
  }
  driver.DiscardJob(job);
  return 0;
}
