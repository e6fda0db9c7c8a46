// Pattern bitmaps given to the brush path: a brush whose header (size,
// depth, compression, colour count) and bits come from the input, held in
// blocks of exactly the bytes the header says the brush holds, so a read
// past them stops the run. Grey and colour output, with and without the
// render module; the stream must pass the reader's strict checks and
// every pattern in it must rebuild from its block.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "collecting_print_job.h"
#include "pdl/pclxl/pdl_pclxl.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "rndrf/rndr.h"
#include "xl_block_objects.h"
#include "xl_content_check.h"
#include "xl_fuzz_input.h"

namespace {

constexpr WORD kDepths[8] = {1, 4, 8, 16, 24, 32, 2, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  xlfuzz::Input in(data, size);
  CCollectingPrintJob job;
  CRndrF render;
  const uint8_t setup = in.Byte();
  if (setup & 1) {
    render.SetPrintJob(&job);
    job.pRender = &render;
  }
  CPdlPclXL pdl;
  pdl.SetPrintJob(&job);
  pdl.m_nColorMode = (setup & 2) ? 2 : 1;
  pdl.m_bCountColorPages = (setup >> 2) & 1;
  pdl.SetBrightnessContrast(static_cast<int8_t>(in.Byte()) % 101, static_cast<int8_t>(in.Byte()) % 101);
  CPclXLPrinter& w = *pdl.Writer();
  xlfuzz::OpenPage(w, job.output);

  std::vector<std::unique_ptr<xltest::CBlockBrush>> brushes;
  int steps = 0;
  while (!in.Empty() && ++steps < 16) {
    auto b = std::make_unique<xltest::CBlockBrush>();
    BITMAPINFOHEADER& h = *b->header;
    h = BITMAPINFOHEADER{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    const uint8_t form = in.Byte();
    h.biBitCount = kDepths[form % 8];
    h.biWidth = (form & 0x80) ? static_cast<LONG>(in.Dword()) : in.Byte() % 40;
    h.biHeight = static_cast<int8_t>(in.Byte());
    if (form & 0x40) h.biHeight = static_cast<LONG>(in.Dword());
    h.biCompression = (form & 0x20) ? BI_BITFIELDS : BI_RGB;
    h.biClrUsed = (form & 0x10) ? in.Dword() : in.Byte() % 4;
    h.biSizeImage = (form & 0x08) ? in.Byte() : 0;
    b->hatch = in.Byte() & 1;
    b->origin = {static_cast<int8_t>(in.Byte()), static_cast<int8_t>(in.Byte())};
    // The bits the header claims (the image size when it names one), at
    // most 64 KB; the colour table as far as the colour count says.
    const uint64_t w64 = h.biWidth > 0 ? static_cast<uint64_t>(h.biWidth) : 0;
    const uint64_t h64 = h.biHeight > 0 ? static_cast<uint64_t>(h.biHeight) : static_cast<uint64_t>(-int64_t{h.biHeight});
    const uint64_t stride = ((w64 * h.biBitCount + 31) / 32) * 4;
    const uint64_t claimed = h.biSizeImage ? h.biSizeImage : stride * h64;
    if (claimed <= 65536) {
      b->bits.resize(static_cast<size_t>(claimed));
      for (BYTE& v : b->bits) v = in.Byte();
    }
    const uint64_t entries = h.biClrUsed ? std::min<uint64_t>(h.biClrUsed, 256) : 0;
    b->table.resize(static_cast<size_t>(entries * 4));
    for (BYTE& v : b->table) v = in.Byte();
    if (h.biCompression == BI_BITFIELDS && (form & 4)) b->masks = {in.Dword(), in.Dword(), in.Dword()};
    b->log.lbHatch = reinterpret_cast<ULONG_PTR>(b->header.get());
    if (in.Byte() & 1) pdl.SendBrushPen(b.get());
    else pdl.SendBrushFill(b.get());
    brushes.push_back(std::move(b));
  }
  xlfuzz::ClosePage(w);
  xlfuzz::CheckContent(job.output);
  return 0;
}
