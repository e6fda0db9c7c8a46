// Text layout and output shared by memory DCs and printer DCs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gdi/gdi_text_internal.h"

namespace zv::gdi {

struct PlacedGlyph {
  uint32_t glyph;
  double x, y;  // pen position on the baseline, device pixels (y down)
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;  // left to right as seen
  double dirX = 1, dirY = 0;        // along the baseline
  double upX = 0, upY = -1;         // up from the baseline
  double startX = 0, startY = 0;    // where the string's extent begins on the baseline
  double endX = 0, endY = 0;        // the reference point after the string
  double total = 0;                 // the string's advance
};

// Places the glyphs by the DC's text alignment, the advances (lpDx, pairs
// with ETO_PDY) and the reading order: glyphs not yet in the order they are
// seen (glyph-index text) are turned round for right-to-left reading.
bool LayoutText(const TextCtx& ctx, int x, int y, UINT options, const uint32_t* glyphs, size_t count, const INT* lpDx,
                TextLayout* out);
// Draws into the bitmap selected into the DC.
BOOL DrawTextIntoBitmap(const TextCtx& ctx, int x, int y, UINT options, const RECT* lprect, const uint32_t* glyphs,
                        size_t count, const INT* lpDx);
// Inside a path bracket: the glyph outlines added to the path, nothing drawn.
BOOL AddTextOutlinesToPath(const TextCtx& ctx, int x, int y, UINT options, const uint32_t* glyphs, size_t count,
                           const INT* lpDx);
// A line read right to left (ETO_RTLREADING, TA_RTLREADING) in the order
// its characters are seen from the left, by the Unicode bidirectional
// algorithm with the line a right-to-left paragraph; mirrored characters in
// their mirrored form on right-to-left levels. The advances (lpDx, pairs when
// dxPairs) follow their characters. False when the order cannot be made.
bool RightToLeftVisualOrder(const char16_t* s, size_t n, const INT* lpDx, bool dxPairs, std::u16string* out,
                            std::vector<INT>* outDx);
// Glyph indexes of a string (the codes themselves for glyph-index text).
std::vector<uint32_t> GlyphsOf(const zv::fonts::RealFont& font, const char16_t* s, size_t n, bool glyphIndex);

}  // namespace zv::gdi

namespace zv::engine {
// Text on a printer DC: offered to the driver's text hook, drawn as glyph
// bitmaps when it refuses.
BOOL PrinterTextOut(zv::gdi::DcObject& dc, const std::shared_ptr<zv::fonts::RealFont>& font, int x, int y,
                    UINT options, const RECT* lprect, LPCWSTR lpString, UINT c, const INT* lpDx);

// Device fonts of a printer DC: the fonts the driver holds, used when the
// DC's logical font names one of them (its face or family name, in any
// case). Each answers false (or draws nothing) when the font names none.
// Text in a device font goes to the driver's text hook only: a refused call
// draws nothing and answers FALSE.
bool PrinterDeviceFace(zv::gdi::DcObject& dc, std::u16string* pName);
BOOL PrinterDeviceTextOut(zv::gdi::DcObject& dc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString,
                          UINT c, const INT* lpDx);
bool PrinterDeviceTextMetrics(zv::gdi::DcObject& dc, TEXTMETRICW* ptm);
bool PrinterDeviceTextExtent(zv::gdi::DcObject& dc, LPCWSTR s, int c, SIZE* psz);
// Lists the device fonts (all with pszFace null or empty, else the one
// named) of the character set (DEFAULT_CHARSET: every one) as
// DEVICE_FONTTYPE; the callback's last answer, *pbStopped when it answered 0.
int PrinterEnumDeviceFonts(zv::gdi::DcObject& dc, const WCHAR* pszFace, BYTE charSet, FONTENUMPROCW proc,
                           LPARAM lParam, bool* pbStopped);
}  // namespace zv::engine
