// Dialog base units from the text metrics of a font.
#include <algorithm>

#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/winuser_metrics.h"

namespace zv::gdi {

// Leaves units untouched on failure. The callers decide which font counts by selecting it into hdc
// first.
bool FontBaseUnits(HDC hdc, SIZE* units) {
  if (!units) return SetLastError(ERROR_INVALID_PARAMETER), false;
  static constexpr char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent{};
  TEXTMETRICW tm{};
  if (!GetTextExtentPoint32W(hdc, kLetters, 52, &extent) || !GetTextMetricsW(hdc, &tm)) return false;
  // The 52 letters divided by 26 give twice the average width, so adding 1 and halving rounds it:
  // an extent of 390 gives 15, then 8.
  units->cx = (extent.cx / 26 + 1) / 2;
  units->cy = tm.tmHeight;
  return true;
}

bool DialogBaseUnits(const char16_t* face, int points, SIZE* units, int weight, bool italic, BYTE charset) {
  if (!face || !units) return SetLastError(ERROR_INVALID_PARAMETER), false;
  const int64_t dpi = zv::screen::Dpi();
  // -MulDiv(points, dpi, 72), rounded half away from zero.
  const int64_t product = int64_t{points} * dpi;
  // Adding half of 72 before the division rounds: 8 points at 96 dpi is 768, and 804 / 72 gives 11
  // pixels.
  const int64_t pixels = product >= 0 ? (product + 36) / 72 : -((-product + 36) / 72);
  // A negative height asks CreateFontW for a character height rather than a cell height. The clamp
  // keeps the value within a LONG for extreme point sizes.
  const LONG height = static_cast<LONG>(-std::clamp<int64_t>(pixels, -(int64_t{1} << 20), int64_t{1} << 20));
  HFONT font = CreateFontW(height, 0, 0, 0, weight, italic ? 1 : 0, 0, 0, charset, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, face);
  if (!font) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  bool ok = false;
  if (dc) {
    HGDIOBJ old = SelectObject(dc, font);
    ok = FontBaseUnits(dc, units);
    // The font has to leave the DC before DeleteObject can free it.
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  DeleteObject(font);
  return ok;
}

}  // namespace zv::gdi

LONG GetDialogBaseUnits() {
  // The system font's units: 8 x 16 at 96 dpi, growing with the dpi.
  const int64_t dpi = zv::screen::Dpi();
  // Rounded to the nearest pixel: 120 dpi gives 10 and 20, packed below with the width in the low
  // word and the height in the high word.
  const LONG cx = static_cast<LONG>((8 * dpi + 48) / 96), cy = static_cast<LONG>((16 * dpi + 48) / 96);
  return static_cast<LONG>((static_cast<DWORD>(cy) << 16) | (static_cast<DWORD>(cx) & 0xFFFF));
}
