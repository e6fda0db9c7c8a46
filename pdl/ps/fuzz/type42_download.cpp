// Type 42 definitions and glyph additions from arbitrary 'head', 'loca',
// 'glyf', 'hmtx' and 'maxp' tables and glyph bytes, composites included.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "font_tables_input.h"
#include "ps_fuzz_support.h"
#include "ps_test_doubles.h"

// The input supplies the font tables, then 40 glyph records of a 16-bit id, a length byte and the
// bytes. All additions share one open download, and text is shown after it closes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  psfuzz::Input in(data, size);
  pstesting::CTableFontManager mgr;
  psfuzz::ReadFontTables(in, mgr);
  psfuzz::CFuzzJob job;
  CPdlTpdl pdl(nullptr);
  pdl.SetPrintJob(&job);
  CTpdlPrinter& w = *pdl.GetPrinter();
  pstesting::CTestFont font(u"Fuzz Sans", u"Regular", &mgr);
  font.desc.dwFontId = 1;
  w.SetDownloadKind(&font, CTpdlPrinter::kKindType42);
  w.BeginFontDownload(&font, false);
  DWORD header = 0;
  const INT base = w.GetType42StringBase(&font, &header);
  for (int i = 0; i < 40; ++i) {
    const WORD g = psfuzz::Word(in);
    // Between 0 and 255 bytes; the size passed on is that of the string taken, so glyph data may
    // end partway through a component.
    const std::string bytes = in.Take(in.Byte());
    WORD comps[CTpdlPrinter::kMaxComponents];
    const INT n = w.AddType42Glyph(g, static_cast<DWORD>(bytes.size()),
                                   reinterpret_cast<const BYTE*>(bytes.data()), &font, base, comps);
    // A count above kMaxComponents would claim entries past the end of comps.
    if (n < 0 || n > CTpdlPrinter::kMaxComponents) __builtin_trap();
  }
  w.EndFontDownload();
  // These four codes are fixed, so they are shown whether or not the loop added matching glyphs.
  const WCHAR text[] = {u'a', u'b', 1, 300};
  const POINT pos[4] = {{0, 0}, {10, 0}, {20, 5}, {30, 5}};
  TextOutParams t;
  t.pFont = &font;
  t.dwCount = 4;
  t.pChars = text;
  t.pPositions = pos;
  FLOAT m[6] = {10, 0, 0, -10, 0, 0};
  w.ShowText(&t, 6, m, false);
  return 0;
}
