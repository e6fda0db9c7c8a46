// Arbitrary bytes as a package builder's reply: the pattern's width and
// height (16 bits each), the page's width and height (16 bits each), the
// colour class, the form (raster pattern, bitmap, preview) and the pattern
// bytes as the builder returned them. The composition must stay within the
// bytes the reply holds, whatever sizes it claims.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fake_print_job.h"
#include "framework/pdl_module_api.h"
#include "security/security_pkg.h"

namespace {

class SinkRender : public CApiRender {
 public:
  CApiRender* SetPrintJob(CApiPrintJob*) override { return this; }
  void DevModeChanged() override {}
  CApiRender* SetRenderIndex(INT) override { return this; }
  INT GetRenderIndex() override { return 1; }
  bool RenderStretchBlt(StretchBltEvent*, INT) override { return true; }
};

class SinkJob : public CFakePrintJob {
 public:
  size_t cbWritten = 0;
  SinkRender render;
  SinkJob() { pRender = &render; }
  BOOL WritePrinterData(const void* p, DWORD cb) override {
    // Touch every byte handed over, so a read past the reply is seen.
    volatile BYTE sum = 0;
    for (DWORD i = 0; i < cb; ++i) sum = static_cast<BYTE>(sum + static_cast<const BYTE*>(p)[i]);
    cbWritten += cb;
    return TRUE;
  }
};

WORD Word(const uint8_t* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 10) return 0;
  const INT w = Word(data) % 2048, h = Word(data + 2) % 2048;
  const INT W = Word(data + 4) % 2048, H = Word(data + 6) % 2048;
  const DWORD nClass = data[8] & 3;
  const BYTE bForm = data[9];
  std::vector<BYTE> reply(data + 10, data + size);  // exactly the reply's bytes
  SinkJob job;
  CSecurityPkg pkg;
  pkg.SetPrintJob(&job);
  pkg.SetPreview((bForm & 1) != 0);
  pkg.ComposePackage(reply.data(), static_cast<DWORD>(reply.size()), w, h, 0, 0, W, H, nClass,
                     (bForm & 2) ? 13 : 0, true);
  // Reused on a second page without new bytes.
  pkg.ComposePackage(nullptr, 0, w, h, 0, 0, W, H, nClass, (bForm & 2) ? 13 : 0, false);
  return 0;
}
