// Arbitrary bytes as the PDEV's device-font file: loaded from a file and
// every answer read through, as the device-font hooks read them (the
// metrics with their names, the glyph sets' runs and handles, the width of
// every handle, the PostScript names). A file the list takes must answer
// inside its tables.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "framework/dev_fonts.h"
#include "platform/fs.h"
#include "platform/strings.h"

namespace {

volatile uint32_t g_sink;

size_t WideLength(const WCHAR* p, size_t max) {
  size_t n = 0;
  while (n < max && p[n]) ++n;
  if (n == max) std::abort();  // a name must end inside its structure
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path host = zv::fs::Root() / "fuzz_devfonts.fdf";
  {
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    if (size) out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  CDevFonts fonts;
  const ULONG cFonts = fonts.SetFontFileName(u"C:\\fuzz_devfonts.fdf");
  for (BYTE bPdl : {0, 1, 3})
    if (fonts.GetFontCount(bPdl, bPdl == 3) > cFonts) std::abort();
  uint32_t sum = 0;
  for (ULONG i = 0; i <= cFonts; ++i) {
    if (const IFIMETRICS* p = fonts.GetIfiMetrics(i)) {
      const BYTE* base = reinterpret_cast<const BYTE*>(p);
      if (p->cjThis < sizeof(IFIMETRICS) || p->dpCharSets != 192) std::abort();
      for (LONG dp : {p->dpwszFamilyName, p->dpwszStyleName, p->dpwszFaceName, p->dpwszUniqueName})
        if (dp) sum += static_cast<uint32_t>(WideLength(reinterpret_cast<const WCHAR*>(base + dp), (p->cjThis - dp) / 2));
      sum += base[p->cjThis - 1];
    }
    if (LPCWSTR ps = fonts.GetPostScriptName(i)) sum += static_cast<uint32_t>(zv::StrLen(ps));
    const FD_GLYPHSET* pSet = fonts.GetGlyphSet(i);
    const WORD* pWidths = fonts.GetWidthTable(i);
    if (pSet && pWidths) {
      for (ULONG r = 0; r < pSet->cRuns; ++r)
        for (USHORT g = 0; g < pSet->awcrun[r].cGlyphs; ++g) sum += pWidths[pSet->awcrun[r].phg[g]];
    }
  }
  g_sink = sum;
  return 0;
}
