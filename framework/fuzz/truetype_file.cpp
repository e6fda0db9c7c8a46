// Arbitrary bytes as a TrueType font file or collection: opened under a face
// name and without one; every table of interest touched at both ends;
// characters mapped with and without the vertical flag; the found glyphs'
// bytes, metrics and advances; composite glyphs walked a few levels deep.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "framework/drawing/truetype_file.h"

namespace {

volatile BYTE g_sink;

void Touch(const BYTE* p, DWORD cb) {
  if (p && cb) g_sink = static_cast<BYTE>(p[0] ^ p[cb - 1]);
}

void Walk(const CTrueTypeFile& file, DWORD glyph, int depth) {
  DWORD cb = 0;
  const BYTE* p = file.GetGlyphData(glyph, &cb);
  Touch(p, cb);
  TtfGlyphMetrics m;
  file.GetGlyphMetrics(&m, glyph);
  file.GetAdvanceWidth(glyph);
  if (!p || depth == 0) return;
  WORD ids[8];
  const DWORD n = TtfGetComponents(p, cb, ids, 8);
  for (DWORD i = 0; i < n && i < 8; ++i) Walk(file, ids[i], depth - 1);
}

void Run(const uint8_t* data, size_t size, LPCWSTR face) {
  CTrueTypeFile file;
  if (!file.Open(data, static_cast<DWORD>(size), face)) return;
  file.GetSfntVersion();
  for (const DWORD tag : {TtfTag("cmap"), TtfTag("head"), TtfTag("loca"), TtfTag("glyf"), TtfTag("hhea"),
                          TtfTag("hmtx"), TtfTag("mort"), TtfTag("GSUB"), TtfTag("name"), TtfTag("OS/2")}) {
    DWORD cb = 0;
    Touch(file.FindTable(tag, &cb), cb);
  }
  static const WCHAR kChars[] = {0x0000, 0x0005, 0x0020, 0x0041, 0x0042, 0x0043, 0x00E9, 0x3001,
                                 0x3042, 0xF041, 0xFFFE, 0xFFFF, 0x1A00, 0xE000};
  for (WCHAR ch : kChars) {
    for (bool vertical : {false, true}) {
      const INT glyph = file.GetGlyphIndex(ch, vertical);
      if (glyph >= 0) Walk(file, static_cast<DWORD>(glyph), 4);
    }
  }
  for (DWORD glyph : {0u, 1u, 2u, 3u, 0xFFFFu, 0xFFFFFFFFu}) Walk(file, glyph, 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Run(data, size, u"Face");
  Run(data, size, nullptr);
  return 0;
}
