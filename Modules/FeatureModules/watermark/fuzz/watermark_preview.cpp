// The Watermark tab's preview over arbitrary definitions and settings: the
// input fills a definition of the stored list (its 948 bytes) and the
// settings the preview reads (pages a sheet, page order, scaling, zoom,
// margin shifts, orientation). The drawing stays inside its bitmap, never
// reads a text past its field and writes back only offsets within the
// tab's range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/pdmain.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "watermark/watermark_preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  struct Settings {
    uint16_t wPages, wOrder, wScale, wZoom;
    double dShiftX, dShiftY;
    uint8_t bLandscape, bOn, bReset, bPrintable;
  } s{};
  if (size < sizeof(s)) return 0;
  std::memcpy(&s, data, sizeof(s));
  data += sizeof(s);
  size -= sizeof(s);
  WatermarkRecord def{};
  std::memcpy(&def, data, size < sizeof(def) ? size : sizeof(def));
  // The image path names no file of the machine: a decoded file is the
  // imaging kit's own fuzzing.
  def.szImagePath[0] = 0;

  static PDMAIN main;
  std::memset(&main, 0, sizeof(main));
  main.Nup.wPagesPerSheet = s.wPages;
  main.Nup.wOrder = s.wOrder;
  main.Nup.dwFlags = s.bPrintable;
  main.Scale.wScalePercent = s.wScale;
  main.wFitScale = s.wZoom;
  main.Binding.dGutter = s.dShiftX;
  main.Binding.dGutterY = s.dShiftY;
  DEVMODEW dm{};
  dm.dmOrientation = s.bLandscape & 1 ? 2 : 1;
  dm.dmPrintQuality = 600;
  if (s.bReset & 1) wmpreview::ResetPreviewPlacement();

  static HDC hdcScreen = GetDC(nullptr);
  static HDC hdc = CreateCompatibleDC(hdcScreen);
  CDrawPreview preview(nullptr, &main, nullptr, &dm, &def, s.bOn & 1);
  preview.Draw(hdc, hdcScreen, 204, 127);
  const INT nX = static_cast<INT>(def.dwValue304), nY = static_cast<INT>(def.dwValue308);
  WatermarkRecord before{};
  std::memcpy(&before, data, size < sizeof(before) ? size : sizeof(before));
  // Offsets are rewritten only within -150 to 150.
  if (def.dwValue304 != before.dwValue304 && (nX < -150 || nX > 150)) std::abort();
  if (def.dwValue308 != before.dwValue308 && (nY < -150 || nY > 150)) std::abort();
  if (preview.GetCells().size() > 25) std::abort();
  return 0;
}
