// Path data of any bytes through the HP-GL/2 path and shape drawing of
// either PCL5 emitter (bit 7 of the first byte: the monochrome one, whose
// arcs start from a vector worked out in double precision), stroked and
// filled in the order the input chooses:
// nothing is read past the data held (the data lies in a buffer of its
// exact size), and the page decodes under the strict checks, every PE
// number in range and polygon mode nested.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "pcl5c_fuzz_support.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"
#include "pdl/pcl5c/pdl_pcl5c.h"
#include "pdl/pcl5e/pdl_pcl5e.h"

namespace {

using CPathJob = pcl5fuzz::CSettingsJob;

template <typename Emitter>
int Run(const uint8_t* data, size_t size) {
  CPathJob job;
  std::vector<BYTE> devmode(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  pDevMode->dmPrintQuality = (data[0] & 1) ? 300 : 600;
  pDevMode->dmYResolution = pDevMode->dmPrintQuality;
  const PrivateBlockHeader mainHead{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  std::memcpy(devmode.data() + kDevModeWPublicSize, &mainHead, sizeof mainHead);
  job.data.SetCurrentDevModeWForTest(devmode.data(), devmode.size());

  Emitter pdl;
  pdl.SetPrintJob(&job);
  pdl.EmitStartDoc(1);
  pdl.EmitStartPage(1, 1);
  // The order of the passes: bits 1-6 of the first byte, stroke or fill.
  const BYTE order = data[0];
  const size_t cb = size - 1;
  std::unique_ptr<BYTE[]> path(new BYTE[cb]);
  std::memcpy(path.get(), data + 1, cb);
  for (int pass = 0; pass < 3; ++pass) {
    const bool bFill = (order >> (1 + pass)) & 1;
    const WORD wWedge = (order >> (4 + pass)) & 1;
    if (bFill) {
      if (pdl.FillPathData(path.get(), cb, 0, wWedge)) pdl.Writer().FillPolygon(0);
    } else {
      pdl.StrokePathData(path.get(), cb, wWedge, 0);
    }
  }
  pdl.EmitEndPage(1, 0);
  pdl.EmitEndDoc(1);
  const pcl5dec::Result r = pcl5dec::Decode(job.output);
  if (!r.ok) {
    std::fprintf(stderr, "ERROR at %zu: %s\n", r.error.offset, r.error.rule.c_str());
    std::abort();
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  return (data[0] & 0x80) ? Run<CPdlPcl5e>(data, size) : Run<CPdlPcl5C>(data, size);
}
