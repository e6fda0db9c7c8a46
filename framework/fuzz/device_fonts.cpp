// Arbitrary bytes as the image of the modules' device-font tables: every
// operation for every font (and one past the last), reading what each hands
// out as a module would: names to their ends, blocks' first bytes, the
// width of every handle of the font's glyph set.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/byte_fields.h"
#include "framework/device_fonts.h"
#include "platform/strings.h"

namespace {

volatile uint32_t g_sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CDeviceFonts fonts(nullptr);
  if (size) {
    auto* p = static_cast<BYTE*>(std::malloc(size));
    std::memcpy(p, data, size);
    fonts.AdoptImage(p, static_cast<DWORD>(size));
  }
  uint32_t sum = fonts.GetMaxValue84() + fonts.GetMaxGlyphSetSize() + fonts.IsDeviceFontEnabled();
  if (const BYTE* p = fonts.GetHeaderBlock36()) sum += p[0];
  const ULONG cFonts = fonts.GetFontCount();
  for (ULONG i = 0; i <= cFonts; ++i) {
    for (const BYTE* p : {fonts.GetFontRecord(i), fonts.GetIfiMetrics(i), fonts.GetBlock12(i), fonts.GetBlock36(i),
                          fonts.GetBlock64(i)})
      if (p) sum += p[0];
    for (LPCWSTR p : {fonts.GetStyleName(i), fonts.GetFaceName(i), fonts.GetPostScriptName(i)})
      if (p) sum += static_cast<uint32_t>(zv::StrLen(p));
    if (LPCSTR p = fonts.GetPclXlFontName(i)) {
      const size_t n = std::strlen(p);
      if (n > 16) std::abort();
      sum += static_cast<uint32_t>(n);
    }
    if (const WORD* p = fonts.GetSymbolSet(i)) sum += p[0];
    sum += fonts.GetTypefaceNumber(i) + fonts.GetValue68(i) + fonts.GetValue76(i) + fonts.GetValue84(i) +
           fonts.GetPitchAndFamily(i);
    const BYTE* pSet = fonts.GetGlyphSet(i);
    const WORD* pWidths = fonts.GetWidthTable(i);
    if (pSet && pWidths) {
      const DWORD cRuns = zv::ReadAt<DWORD>(pSet, 12);
      for (DWORD r = 0; r < cRuns; ++r) {
        const BYTE* pRun = pSet + 16 + 8 * static_cast<size_t>(r);
        const WORD cGlyphs = zv::ReadAt<WORD>(pRun, 2);
        const BYTE* pHandles = pSet + zv::ReadAt<DWORD>(pRun, 4);
        for (WORD g = 0; g < cGlyphs; ++g) sum += pWidths[zv::ReadAt<DWORD>(pHandles, 4 * size_t{g})];
      }
    }
  }
  g_sink = sum;
  return 0;
}
