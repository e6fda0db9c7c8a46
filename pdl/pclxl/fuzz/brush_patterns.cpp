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
#include "xl_content_check.h"
#include "rndrf/rndr.h"

namespace {

class Input {
 public:
  Input(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool Empty() const { return n_ == 0; }
  uint8_t Byte() {
    if (!n_) return 0;
    --n_;
    return *p_++;
  }
  DWORD Dword() {
    DWORD v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<DWORD>(Byte()) << (8 * i);
    return v;
  }

 private:
  const uint8_t* p_;
  size_t n_;
};

// A pattern brush whose header, colour table and bits are separate blocks
// of exactly their size.
class PatternBrush final : public CApiObjBrush {
 public:
  HBRUSH GetHandle() override { return nullptr; }
  LOGBRUSH* GetLogBrush() override { return &log; }
  void SetForeColor(COLORREF) override {}
  void SetBackColor(COLORREF) override {}
  COLORREF GetForeColor() override { return 0; }
  COLORREF GetBackColor() override { return 0; }
  bool IsRealized() override { return false; }
  bool HasExactColor() override { return false; }
  bool IsHatched() override { return false; }
  bool IsSolid() override { return false; }
  bool HasPatternKey() override { return false; }
  bool IsScaledPattern() override { return false; }
  void SetPatternSize(LONG, LONG) override {}
  void SetTarget(CApiObjBitmap*) override {}
  CApiObjBitmap* GetTarget() override { return nullptr; }
  void* GetPatternColorTable() override { return table.empty() ? nullptr : table.data(); }
  void* GetPatternBits() override { return bits.empty() ? nullptr : bits.data(); }
  void SetOrigin(LONG, LONG) override {}
  void GetOrigin(POINT* p) override {
    if (p) *p = origin;
  }
  void SetBandOffset(LONG) override {}
  CApiObjBrush* CopyFrom(CApiObjBrush*) override { return this; }
  BITMAPINFOHEADER* GetPatternDIB() override { return header.get(); }
  BITMAPINFOHEADER* CreatePatternDIB(LONG, LONG, WORD, WORD, DWORD) override { return header.get(); }
  bool CreateDIBHatchBrush(LONG, LONG, bool, LONG, LONG) override { return false; }
  bool CreateSolidPattern(LONG, LONG, WORD, WORD, DWORD) override { return false; }
  void ScaleAndHalftonePatt(FLOAT, FLOAT, LONG, LONG) override {}
  void SetRgbColors(bool) override {}
  bool IsHatchPattern() override { return hatch; }
  void SetExactColor(bool) override {}
  COLORREF* GetPatternColorRefs() override { return masks.empty() ? nullptr : masks.data(); }

  LOGBRUSH log{BS_DIBPATTERNPT, 0, 0};
  std::unique_ptr<BITMAPINFOHEADER> header = std::make_unique<BITMAPINFOHEADER>();
  std::vector<BYTE> table;
  std::vector<BYTE> bits;
  std::vector<COLORREF> masks;
  POINT origin{0, 0};
  bool hatch = false;
};

constexpr WORD kDepths[8] = {1, 4, 8, 16, 24, 32, 2, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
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
  job.output = ") HP-PCL XL;2;0;Comment fuzz\r\n";
  w.BeginSession(0, 600, 600, 0);
  w.OpenDataSource(0, 1);
  w.BeginPageCustomNoType(0, 1, 2100, 2970, 2, -1, false);

  std::vector<std::unique_ptr<PatternBrush>> brushes;
  int steps = 0;
  while (!in.Empty() && ++steps < 16) {
    auto b = std::make_unique<PatternBrush>();
    BITMAPINFOHEADER& h = *b->header;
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
  w.EndPage(1);
  w.CloseDataSource();
  w.EndSession();
  xlfuzz::CheckContent(job.output);
  return 0;
}
