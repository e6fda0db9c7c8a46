// The screen: desktop metrics from settings.
#include "platform/screen.h"

#include <cstdint>
#include <limits>

#include "gdi/gdi_internal.h"
#include "platform/settings.h"
#include "platform/wingdi_devcaps.h"
#include "ui/wm/wm_internal.h"

namespace {

int PositiveSetting(const char* name, int fallback) {
  int64_t value = zv::settings::GetInt(name, fallback);
  if (value < 1 || value > std::numeric_limits<int>::max()) return fallback;
  return static_cast<int>(value);
}

// Pixels to millimetres at the given dpi, rounded.
int Millimetres(int pixels, int dpi) {
  return static_cast<int>((static_cast<int64_t>(pixels) * 254 + dpi * 5) / (static_cast<int64_t>(dpi) * 10));
}

}  // namespace

namespace zv::screen {

int Dpi() { return PositiveSetting(kDpiSetting, kDefaultDpi); }
int Width() { return PositiveSetting(kWidthSetting, kDefaultWidth); }
int Height() { return PositiveSetting(kHeightSetting, kDefaultHeight); }

}  // namespace zv::screen

HDC GetDC(HWND hWnd) {
  if (hWnd && hWnd != GetDesktopWindow()) {
    if (!IsWindow(hWnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    return zv::wm::WindowDcFor(hWnd, true);
  }
  return zv::gdi::NewDc(false);
}

int ReleaseDC(HWND, HDC hDC) {
  if (zv::wm::ReleaseWindowDc(hDC)) return 1;
  auto dc = zv::gdi::Get<zv::gdi::DcObject>(hDC);
  if (!dc || dc->IsMemory() || dc->createdScreen) return 0;
  return zv::handles::Close(hDC) ? 1 : 0;
}

int GetDeviceCaps(HDC hdc, int index) {
  // Memory DCs are compatible with the screen and answer as it does.
  auto dc = zv::gdi::Get<zv::gdi::DcObject>(hdc);
  if (!dc) return 0;
  if (dc->printer) return zv::engine::PrinterDeviceCaps(*dc, index);
  switch (index) {
    case HORZRES:
      return zv::screen::Width();
    case VERTRES:
      return zv::screen::Height();
    case LOGPIXELSX:
    case LOGPIXELSY:
      return zv::screen::Dpi();
    case HORZSIZE:
      return Millimetres(zv::screen::Width(), zv::screen::Dpi());
    case VERTSIZE:
      return Millimetres(zv::screen::Height(), zv::screen::Dpi());
    case BITSPIXEL:
      return 32;
    case PLANES:
      return 1;
    case TECHNOLOGY:
      return DT_RASDISPLAY;
    case RASTERCAPS:
      return zv::gdi::RasterCapsOf(DT_RASDISPLAY);
    default:
      return 0;
  }
}
