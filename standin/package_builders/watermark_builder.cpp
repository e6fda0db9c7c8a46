// The watermark builder's stand-in. With bOverprint (the package is laid
// over the page) it builds a fixed 64 x 64 one-bit cell, a diagonal line;
// otherwise a short PCL XL fragment drawing one grey rectangle inside the
// page area, and a second one as footer data when wszFooter is set.
#include <cstring>
#include <string>
#include <vector>

#include "builder_log.h"
#include "framework/security_package_params.h"
#include "platform/types.h"

namespace {

constexpr DWORD kCell = 64;

// What the first call built, kept for the second.
std::vector<BYTE> g_package;
std::vector<BYTE> g_footer;

void Put16(std::vector<BYTE>& v, unsigned x) {
  v.push_back(static_cast<BYTE>(x & 0xFF));
  v.push_back(static_cast<BYTE>((x >> 8) & 0xFF));
}

// GrayLevel g, SetBrushSource, BoundingBox (uint16), Rectangle.
std::vector<BYTE> Rectangle(BYTE g, unsigned x1, unsigned y1, unsigned x2, unsigned y2) {
  std::vector<BYTE> v{0xC0, g, 0xF8, 0x09, 0x63, 0xE1};
  Put16(v, x1);
  Put16(v, y1);
  Put16(v, x2);
  Put16(v, y2);
  v.insert(v.end(), {0xF8, 0x42, 0xA0});
  return v;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void CreateSecurityPackageData(SecurityPackageParams* p) {
  if (!p) return;
  const bool bSecond = p->pOutput && p->cbOutput;
  const SecurityWatermarkFields& wm = p->wm;
  std::string line = std::string("SW01 ") + (bSecond ? "second" : "first") + " kind=" + std::to_string(p->nKind) +
                     " design=" + std::to_string(wm.nDesign) + " overprint=" + std::to_string(p->bOverprint) +
                     " class=" + std::to_string(p->nColorClass) + " contrast=" + std::to_string(wm.nContrast) +
                     " calibration=" + std::to_string(wm.bCalibration) + " image=" + std::to_string(wm.bImage) +
                     " page=" + std::to_string(p->nPageLeft) + "," + std::to_string(p->nPageTop) + "," +
                     std::to_string(p->nPageRight) + "," + std::to_string(p->nPageBottom) +
                     " line1=" + NarrowText(wm.wszLine1, 64) + " footer=" + NarrowText(wm.wszFooter, 64) +
                     " layout=" + (wm.pCalibrationSample ? "1" : "0");
  AppendBuilderLog(line);
  if (bSecond) {
    const size_t n = std::min<size_t>(p->cbOutput, g_package.size());
    std::memcpy(p->pOutput, g_package.data(), n);
    if (wm.pFooterData && !g_footer.empty()) std::memcpy(wm.pFooterData, g_footer.data(), std::min<size_t>(wm.cbFooterData, g_footer.size()));
    return;
  }
  g_package.clear();
  g_footer.clear();
  if (p->bOverprint) {
    const DWORD stride = kCell / 8;
    g_package.assign(stride * kCell, 0xFF);
    for (DWORD i = 0; i < kCell; ++i) g_package[i * stride + i / 8] &= static_cast<BYTE>(~(0x80u >> (i % 8)));
    p->nOutStride = kCell;
    p->nOutRows = kCell;
    p->nOutWidth = kCell;
    p->nOutHeight = kCell;
  } else {
    g_package = Rectangle(0x80, 100, 100, 400, 200);
    p->nOutStride = p->nOutRows = p->nOutWidth = p->nOutHeight = 0;
  }
  p->cbOutput = static_cast<DWORD>(g_package.size());
  if (wm.wszFooter[0]) {
    g_footer = Rectangle(0x40, 100, 300, 400, 320);
    p->wm.cbFooterData = static_cast<DWORD>(g_footer.size());
  }
}
