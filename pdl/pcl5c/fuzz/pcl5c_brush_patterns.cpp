// Brushes of any style and pattern DIBs of any size, depth and content
// through the PCL5c brush selection: what the emitter hands the renderer's
// halftoning lies within the DIB's bits and the pattern's buffer (a
// renderer that reads every source byte and writes every destination byte
// it is told of; the real halftoning has its own tests), every definition's count equals the bytes that follow
// (our decoder reads the stream strictly), a defined pattern fits its count,
// and a refused or too-big brush leaves the pattern before it current.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fake_print_job.h"
#include "framework/drawing/obj_brush.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "pcl5c_fuzz_support.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"
#include "pdl/pcl5c/pdl_pcl5c.h"

namespace {

using pcl5fuzz::Input;

class CBrushJob : public CFakePrintJob {
 public:
  CPrinterData data;
  std::string output;
  BOOL WritePrinterData(const void* p, DWORD cb) override {
    output.append(static_cast<const char*>(p), cb);
    return TRUE;
  }
  CApiPrinterData* GetPrinterData() override { return &data; }
};

// Touches every byte of the windows it is given.
class CTouchingRender : public CApiRender {
 public:
  unsigned sum = 0;
  CApiRender* SetPrintJob(CApiPrintJob*) override { return this; }
  void DevModeChanged() override {}
  CApiRender* SetRenderIndex(INT) override { return this; }
  INT GetRenderIndex() override { return 0; }
  INT ConvertImageJobTone(const BYTE* pSrc, BYTE* pDst, INT, INT, INT, INT, INT, INT nSrcHeight, INT, INT nDstHeight,
                          INT nSrcStride, INT nDstStride, const DWORD*, INT, INT, INT, INT, INT, DWORD,
                          DWORD) override {
    if (!pSrc || !pDst || nSrcStride <= 0 || nDstStride <= 0 || nSrcHeight <= 0) std::abort();
    const size_t cbSrc = static_cast<size_t>(nSrcStride) * static_cast<size_t>(nSrcHeight);
    for (size_t i = 0; i < cbSrc; ++i) sum += pSrc[i];
    const size_t rows = static_cast<size_t>(nDstHeight < 0 ? -static_cast<long long>(nDstHeight) : nDstHeight);
    std::memset(pDst, static_cast<int>(sum & 0xFF), static_cast<size_t>(nDstStride) * rows);
    return 1;
  }
};

constexpr WORD kDepths[] = {1, 4, 8, 16, 24, 32, 2, 3};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  Input in(bytes, size);
  CBrushJob job;
  // DEVMODE at an input resolution, pdMain with the pattern scaling and the
  // tone settings.
  std::vector<BYTE> devmode(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  static constexpr SHORT kDpi[] = {600, 300, 1200, 400, 0, -1, 150, 2400};
  pDevMode->dmPrintQuality = kDpi[in.Byte() % 8];
  const PrivateBlockHeader mainHead{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  BYTE* pMain = devmode.data() + kDevModeWPublicSize;
  std::memcpy(pMain, &mainHead, sizeof mainHead);
  auto* pd = reinterpret_cast<PDMAIN*>(pMain);
  pd->Graphics.wFlags = static_cast<WORD>((in.Byte() & 7u) << 11);
  pd->sMonoBrightness = static_cast<SHORT>(static_cast<int8_t>(in.Byte()));
  pd->sMonoContrast = static_cast<SHORT>(static_cast<int8_t>(in.Byte()));
  job.data.SetCurrentDevModeWForTest(devmode.data(), devmode.size());
  CTouchingRender render;
  job.pRender = &render;

  CPdlPcl5C pdl;
  pdl.SetPrintJob(&job);
  pdl.m_wPatternCounter = static_cast<WORD>(101 + in.Word() % 0xFE00);
  const BYTE bCross = in.Byte() & 1;

  // First a black brush: shading 100 is current.
  CObjBrush black(nullptr);
  *black.GetLogBrush() = LOGBRUSH{0, 0, 0};
  pdl.SelectBrush(&black, 0);
  if (pdl.m_nPatternKind != kPatternShading || pdl.m_nPatternNo != kPatternBlack) std::abort();
  pdl.m_nBrightness = pd->sMonoBrightness;
  pdl.m_nContrast = pd->sMonoContrast;

  CObjBrush brush(nullptr);
  const BYTE bStyle = in.Byte() % 8;
  bool bMayDefine = true;
  if (bStyle == 6) {
    // A DIB of the brush's own: header fields from input, its bits too.
    const LONG w = static_cast<LONG>(in.Word() % 300) - 2;
    const LONG h = static_cast<LONG>(in.Word() % 300) - 2;
    const WORD depth = kDepths[in.Byte() % 8];
    BITMAPINFOHEADER* p = brush.CreatePatternDIB(w > 0 ? w : 1, h > 0 ? h : 1, depth, 1, DIB_RGB_COLORS);
    if (!p) return 0;
    // The bits the DIB has room for: rows of its stride.
    const size_t stride = (static_cast<size_t>(p->biWidth) * p->biBitCount + 31) / 32 * 4;
    const size_t cbBits = stride * static_cast<size_t>(p->biHeight);
    auto* pBits = static_cast<BYTE*>(brush.GetPatternBits());
    size_t n = 0;
    const uint8_t* rest = in.Rest(&n);
    for (size_t i = 0; i < cbBits && n; ++i) pBits[i] = rest[i % n];
    if (auto* pColors = static_cast<RGBQUAD*>(brush.GetPatternColorTable())) {
      auto* pTable = reinterpret_cast<BYTE*>(pColors);
      for (size_t i = 0; i < 4u * p->biClrUsed && n; ++i) pTable[i] = rest[(i * 7) % n];
    }
    // A DIB turned upside down or of no width is the brush's all the same.
    if (w <= 0) p->biWidth = w;
    if (h <= 0) p->biHeight = h;
    p->biCompression = (in.Byte() & 1) ? 3 : 0;
    *brush.GetLogBrush() = LOGBRUSH{6, 0, reinterpret_cast<ULONG_PTR>(p)};
    bMayDefine = p->biWidth > 0 && p->biHeight > 0;
  } else {
    const WORD w = in.Word();
    *brush.GetLogBrush() = LOGBRUSH{bStyle, static_cast<COLORREF>(w | (in.Byte() << 16)), static_cast<ULONG_PTR>(w % 9)};
    brush.SetBackColor(0xFFFFFF);
    brush.SetRgbColors(true);
  }
  pdl.SelectBrush(&brush, bCross);
  pdl.SetPatternIdFromBrush();
  pdl.SelectPatternType();
  pdl.SelectHpglFillType(in.Byte() << 4);
  pdl.SelectHpglScreenedVectors();
  pdl.Printer().EndHpglCommand();
  pdl.Printer().LeaveHpglMode();
  pdl.Printer().FlushTerminator();
  pdl.Printer().FlushBuffer();

  const pcl5dec::Result r = pcl5dec::Decode("\x1B" "E" + job.output);
  if (!r.ok) {
    if (std::getenv("ZV_FUZZ_SHOW")) std::fprintf(stderr, "%zu: %s\n", r.error.offset, r.error.rule.c_str());
    std::abort();
  }
  for (const pcl5dec::Pattern& p : r.patterns)
    if (p.data.size() != static_cast<size_t>((p.width + 7) / 8) * static_cast<size_t>(p.height)) std::abort();
  if (!bMayDefine && !r.patterns.empty()) std::abort();
  // Nothing defined for a refused brush: the shading stays.
  if (r.patterns.empty() && pdl.m_nPatternKind == kPatternUser && bStyle == 6) std::abort();
  return 0;
}
