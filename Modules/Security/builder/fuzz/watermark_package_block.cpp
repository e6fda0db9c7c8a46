// CreateSecurityPackageData's work on arbitrary parameter blocks: both paths,
// both calls, arbitrary texts, sizes, designs, image bits within their stated
// size and a chart record of arbitrary numbers whose pointers are valid.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "builder/package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 64) return 0;
  SecurityPackageParams p;
  std::memset(&p, 0, sizeof p);
  std::memcpy(&p, data, size < sizeof p ? size : sizeof p);
  size_t at = size < sizeof p ? size : sizeof p;
  // Keep the run short: a page of at most 20 x 20 inches, a font of at most
  // 100 points, an image of at most 256 x 256 pixels.
  p.nPageLeft %= 1440;
  p.nPageRight %= 1440;
  p.nPageTop %= 1440;
  p.nPageBottom %= 1440;
  p.wm.nFontSize %= 100;
  p.wm.nImageWidth %= 257;
  p.wm.nImageHeight %= 257;
  std::vector<uint8_t> image(data + at, data + size);
  p.wm.pImageBits = image.empty() ? nullptr : image.data();
  p.wm.cbImageBits = static_cast<DWORD>(image.size());
  CalibrationLayout layout;
  std::memset(&layout, 0, sizeof layout);
  std::memcpy(&layout, data, size < sizeof layout ? size : sizeof layout);
  static const char16_t kText[] = u"Ab 9";
  static const char kFace[] = "Arial";
  CalibrationTextItem* items[] = {&layout.title,        &layout.printerName,  &layout.heading,     &layout.dateLine,
                                  &layout.versionLine,  &layout.noteLine1,    &layout.noteLine2,   &layout.settingsCaption,
                                  &layout.colourLabel,  &layout.colourName,   &layout.patternLabel, &layout.patternName,
                                  &layout.shadingLabel, &layout.shadingName,  &layout.selectionCaption};
  for (CalibrationTextItem* item : items) {
    item->pText = (item->x & 1) ? kText : nullptr;
    item->nFontSize %= 60;
  }
  for (CalibrationCell& cell : layout.cells) {
    cell.pLabel = kText;
    cell.nFontSize %= 60;
    cell.x1 %= 1000;
    cell.x2 %= 1000;
    cell.y1 %= 1000;
    cell.y2 %= 1000;
  }
  layout.pszFontName = kFace;
  p.wm.pCalibrationSample = (data[0] & 1) ? &layout : nullptr;
  p.pOutput = nullptr;
  p.cbOutput = 0;
  p.wm.pFooterData = nullptr;
  p.wm.cbFooterData = 0;
  builder::BuilderState state;
  builder::CreatePackage(state, p);
  std::vector<uint8_t> out(p.cbOutput > (1u << 24) ? 0 : p.cbOutput + 1);
  std::vector<uint8_t> footer(p.wm.cbFooterData > (1u << 24) ? 0 : p.wm.cbFooterData + 1);
  if (!out.empty() && p.cbOutput != 0) {
    // A capacity below the reported size must be kept as well.
    p.cbOutput = (data[1] & 1) ? p.cbOutput / 2 + 1 : p.cbOutput;
    p.pOutput = out.data();
    p.wm.pFooterData = footer.empty() ? nullptr : footer.data();
    builder::CreatePackage(state, p);
  }
  return 0;
}
