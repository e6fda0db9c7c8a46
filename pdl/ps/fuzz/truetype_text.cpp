// A text run over a TrueType font made of arbitrary 'head', 'loca', 'glyf',
// 'hmtx', 'maxp' and 'hhea' tables: the run's missing-glyph and end-user
// character test, then the Type 42 download of its glyphs (components of
// composite glyphs followed, or the whole list at once).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "pdl/pdl_init.h"
#include "font_tables_input.h"
#include "ps_fuzz_support.h"
#include "ps_test_doubles.h"

namespace {

constexpr BYTE kCharsets[] = {0, 128, 129, 134, 136, 2};

// What the test must answer for a font whose text holds glyph ids: true
// exactly when some id is at or past the count of a readable 'maxp'.
bool ExpectedForGlyphIds(const pstesting::CTableFontManager& mgr, const std::vector<WCHAR>& text, DWORD count) {
  const auto it = mgr.tables.find(pstesting::Tag("maxp"));
  if (it == mgr.tables.end() || it->second.size() < 6) return false;
  const DWORD glyphs = static_cast<DWORD>(it->second[4] << 8 | it->second[5]);
  for (DWORD i = 0; i < count; ++i)
    if (text[i] >= glyphs) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  psfuzz::Input in(data, size);
  const uint8_t kind = in.Byte();
  pstesting::CTableFontManager mgr;
  psfuzz::ReadFontTables(in, mgr);

  // The run: characters and glyph ids, the two counts apart.
  const size_t n = in.Byte() % 80;
  std::vector<WCHAR> text(n + 1, 0);
  std::vector<WORD> ids(n + 1, 0);
  std::vector<POINT> positions(n + 1);
  for (size_t i = 0; i < n; ++i) {
    text[i] = psfuzz::Word(in);
    ids[i] = psfuzz::Word(in);
    positions[i] = POINT{static_cast<LONG>(10 * i), 100};
  }
  const DWORD textLength = static_cast<DWORD>(n), glyphCount = static_cast<DWORD>(n - std::min<size_t>(n, in.Byte() & 3));

  pstesting::CTestFont font(u"Fuzz Sans", u"Regular", &mgr);
  font.desc.dwFontId = 1;
  // Device font, glyph-id text and simulated italic by the kind's bits.
  font.desc.dwFlags = 0x8 | (kind & 1 ? 0x1 : 0) | (kind & 2 ? 0x10 : 0) | (kind & 4 ? 0x400 : 0);
  font.desc.bCharSet = kCharsets[(kind >> 3) % std::size(kCharsets)];

  TextOutEvent t{};
  t.pFont = &font;
  t.pText = text.data();
  t.dwTextLength = textLength;
  t.dwGlyphCount = glyphCount;
  t.pPositions = (kind & 0x40) ? nullptr : positions.data();  // none: the whole list is downloaded
  t.pGlyphIndexes = (kind & 0x80) ? nullptr : ids.data();
  t.dwTextAlign = 24;

  const bool bMissing = CPDLInit::HasEudcOrMissingGlyph(&t);
  if ((font.desc.dwFlags & 0x411) == 0x10 && bMissing != ExpectedForGlyphIds(mgr, text, std::min(textLength, glyphCount)))
    __builtin_trap();

  psfuzz::CFuzzJob job;
  CPdlTpdl pdl(nullptr);
  pdl.SetPrintJob(&job);
  std::vector<WCHAR> scratch(n + 2, 0);
  pdl.DownloadType42Font(pdl.GetPrinter(), scratch.data(), &t, nullptr);
  // The run once more: its glyphs are known now.
  pdl.DownloadType42Font(pdl.GetPrinter(), scratch.data(), &t, nullptr);
  return 0;
}
