// Pattern DIBs of any size, depth and content through the colour brush
// selection of the PCL5c emitter (a colour job) and, for comparison, the
// monochrome one: every definition's count equals the bytes that follow (the
// decoder reads the stream strictly) and each pattern's data is its rows of
// the declared size exactly.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/drawing/obj_brush.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "pcl5c_fuzz_support.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"
#include "pdl/pcl5c/pdl_pcl5c.h"
#include "rndrf/rndr.h"

namespace {

constexpr WORD kDepths[] = {1, 4, 8, 16, 24, 32, 2, 3};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  pcl5fuzz::Input in(bytes, size);
  pcl5fuzz::CSettingsJob job;
  std::vector<BYTE> devmode(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  static constexpr SHORT kDpi[] = {600, 300, 1200, 400, 0, -1, 150, 2400};
  pDevMode->dmPrintQuality = kDpi[in.Byte() % 8];
  const PrivateBlockHeader mainHead{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  BYTE* pMain = devmode.data() + kDevModeWPublicSize;
  std::memcpy(pMain, &mainHead, sizeof mainHead);
  // Three input bits land in bits 11 to 13: a byte of 5 gives 0x2800.
  reinterpret_cast<PDMAIN*>(pMain)->Graphics.wFlags = static_cast<WORD>((in.Byte() & 7u) << 11);
  job.data.SetCurrentDevModeWForTest(devmode.data(), devmode.size());
  CRndrF render;
  render.SetPrintJob(&job);
  job.pRender = &render;

  CPdlPcl5C pdl;
  pdl.SetPrintJob(&job);
  // A byte divisible by four picks class 1, any other class 2, so about three runs in four take
  // class 2.
  pdl.m_nColorClass = (in.Byte() & 3) == 0 ? 1 : 2;
  // Starts between 101 and 65124, so the sum fits a WORD without wrapping.
  pdl.m_wPatternCounter = static_cast<WORD>(101 + in.Word() % 0xFE00);

  CObjBrush brush(nullptr);
  const BYTE bStyle = in.Byte() % 4;
  if (bStyle == 0) {
    const LONG w = static_cast<LONG>(in.Word() % 200) + 1;
    const LONG h = static_cast<LONG>(in.Word() % 200) + 1;
    const WORD depth = kDepths[in.Byte() % 8];
    BITMAPINFOHEADER* p = brush.CreatePatternDIB(w, h, depth, 1, DIB_RGB_COLORS);
    if (!p) return 0;
    // Rows are padded to 32 bits: 5 pixels at 24 bits are 120 bits, which makes 16 bytes. Width
    // and depth are read back from the header, not from the input.
    const size_t stride = (static_cast<size_t>(p->biWidth) * p->biBitCount + 31) / 32 * 4;
    const size_t cbBits = stride * static_cast<size_t>(p->biHeight);
    auto* pBits = static_cast<BYTE*>(brush.GetPatternBits());
    // Outlives the loop as the length of the run repeated below. With no input left it stays 0,
    // and the modulus falls back to 1 rather than dividing by zero.
    size_t i = 0;
    // An image larger than the remaining input drains it, and every later Byte() then returns 0.
    for (; i < cbBits && !in.Empty(); ++i) pBits[i] = in.Byte();
    // Few inputs: a few colours repeated, so that index images come.
    for (size_t k = i; k < cbBits; ++k) pBits[k] = pBits[k % (i ? i : 1)];
    if (auto* pTable = static_cast<BYTE*>(brush.GetPatternColorTable()))
      for (size_t k = 0; k < 4u * p->biClrUsed; ++k) pTable[k] = static_cast<BYTE>(k * 37);
    // 3 is BI_BITFIELDS, set whatever the depth and only after the DIB was created without it.
    p->biCompression = (in.Byte() & 1) ? 3 : 0;
    *brush.GetLogBrush() = LOGBRUSH{6, 0, reinterpret_cast<ULONG_PTR>(p)};
  } else {
    // One word serves twice: 0x1234 gives the low 16 colour bits and, modulo 9, hatch 7, which
    // lies past GDI's documented 0 to 5.
    const WORD w = in.Word();
    *brush.GetLogBrush() = LOGBRUSH{bStyle == 1 ? 0u : 2u, static_cast<COLORREF>(w | (in.Byte() << 16)),
                                    static_cast<ULONG_PTR>(w % 9)};
    brush.SetBackColor(0xFFFFFF);
  }
  pdl.SelectHpglBrush(&brush, in.Byte() & 1);
  pdl.SetPatternIdFromBrush();
  pdl.SelectPatternType();
  pdl.SelectHpglFillType(0);
  pdl.SelectHpglScreenedVectors();
  pdl.Printer().EndHpglCommand();
  pdl.Printer().LeaveHpglMode();
  pdl.Printer().FlushTerminator();
  pdl.Printer().FlushBuffer();

  // The literal is split because E is a hex digit and would otherwise join the \x1B escape.
  const pcl5dec::Result r = pcl5dec::Decode("\x1B" "E" + job.output);
  if (!r.ok) {
    if (std::getenv("ZV_FUZZ_SHOW")) std::fprintf(stderr, "%zu: %s\n", r.error.offset, r.error.rule.c_str());
    std::abort();
  }
  // A brush that defined no pattern passes. The row size is the decoder's own, so no depth is
  // assumed here.
  for (const pcl5dec::Pattern& p : r.patterns)
    if (p.data.size() != p.rowBytes * static_cast<size_t>(p.height)) std::abort();
  return 0;
}
