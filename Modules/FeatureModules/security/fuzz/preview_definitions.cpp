// Arbitrary definition records through both previews: the bytes fill a
// security-watermark definition (its image path cleared, so no file is
// read), an ID-tracking definition and the pdMain fields the ID-tracking
// preview reads (with its page layout's pages per sheet, order code, border
// flag and scale); both draw a small preview. Any property value must give a
// picture, never a crash.
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/pdmain.h"
#include "framework/security_package_settings.h"
#include "platform/devmode.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "security/security_dialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t at = 0;
  auto take = [&](void* p, size_t cb) {
    const size_t n = size - at < cb ? size - at : cb;
    if (n) std::memcpy(p, data + at, n);
    at += n;
  };
  CSPKGSettings wm(kSPKGKindWatermark);
  take(wm.GetWatermark(), sizeof(SecurityWmarkDefinition));
  std::memset(wm.GetWatermark()->wszImagePath, 0, sizeof wm.GetWatermark()->wszImagePath);
  CSPKGSettings idt(kSPKGKindIDTracking);
  take(idt.GetIDTracking(), sizeof(IDTrackingDefinition));
  static PDMAIN main;
  std::memset(&main, 0, sizeof main);
  take(&main.dwFlags, sizeof main.dwFlags);
  take(&main.Nup.wPagesPerSheet, sizeof main.Nup.wPagesPerSheet);
  take(&main.Scale.wScalePercent, sizeof main.Scale.wScalePercent);
  take(&main.Binding.dGutter, sizeof main.Binding.dGutter);
  take(&main.Binding.dGutterY, sizeof main.Binding.dGutterY);
  take(&main.Color.wColorMode, sizeof main.Color.wColorMode);
  DEVMODEW dm{};
  take(&dm.dmOrientation, sizeof dm.dmOrientation);
  BYTE bSize = 0;
  take(&bSize, 1);
  // The page layout's order code and border flag.
  take(&main.Nup.wOrder, sizeof main.Nup.wOrder);
  take(&main.Nup.dwFlags, sizeof main.Nup.dwFlags);
  const INT w = 16 + bSize % 200, h = 16 + (bSize / 2) % 200;
  HDC screen = GetDC(nullptr);
  HDC hdc = CreateCompatibleDC(screen);
  // As the page's painting does, the DC gets its own bitmap back before a
  // preview goes, which then deletes its picture: nothing stays behind.
  const HGDIOBJ original = GetCurrentObject(hdc, OBJ_BITMAP);
  {
    CDrawPreview preview(nullptr, &main, nullptr, nullptr, &dm, &wm, 1);
    preview.DrawPage(hdc, screen, w, h);
    SelectObject(hdc, original);
  }
  {
    CIDTPreview preview(nullptr, &main, nullptr, nullptr, &dm, &idt, 1);
    preview.DrawPage(hdc, screen, w, h);
    SelectObject(hdc, original);
  }
  DeleteDC(hdc);
  ReleaseDC(nullptr, screen);
  return 0;
}
