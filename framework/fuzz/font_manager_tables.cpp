// Arbitrary TrueType-font and character records as the TrueType object of a
// font, read through its font manager: table bytes at any offset and length,
// glyph bytes through 'head' and 'loca' (with and without the vertical
// substitute), the code page from 'OS/2', stored glyphs.
// Layout: a selector byte (bit 0 glyph-index text, bit 1 the ANSI platform),
// a table count byte and that many {tag, length, bytes} entries, a glyph
// count byte and that many {glyph id, length, bytes} entries; the rest are
// 16-bit codes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/drawing/font_manager.h"
#include "framework/drawing/obj_font.h"
#include "framework/drawing/obj_ttf.h"
#include "framework/drawing/truetype_file.h"
#include "framework/printer_data.h"

namespace {

class FuzzPrinterData : public CPrinterData {
 public:
  explicit FuzzPrinterData(INT nPlatform) : m_nPlatform(nPlatform) {}
  INT GetPlatform() override { return m_nPlatform; }

 private:
  INT m_nPlatform;
};

struct Reader {
  const uint8_t* p;
  size_t n;
  size_t at = 0;
  bool Take(size_t len, const uint8_t** out) {
    if (len > n - at) return false;
    *out = p + at;
    at += len;
    return true;
  }
  bool U8(uint8_t* v) {
    const uint8_t* q;
    if (!Take(1, &q)) return false;
    *v = *q;
    return true;
  }
  bool U32(DWORD* v) {
    const uint8_t* q;
    if (!Take(4, &q)) return false;
    std::memcpy(v, q, 4);
    return true;
  }
  // An entry {key, length, bytes}.
  bool Entry(DWORD* key, const uint8_t** bytes, DWORD* len) { return U32(key) && U32(len) && Take(*len, bytes); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r{data, size};
  uint8_t selector = 0, tables = 0, glyphs = 0;
  if (!r.U8(&selector) || !r.U8(&tables)) return 0;
  CObjTtf ttf;
  ttf.SetName(1, u"Liberation Sans");
  ttf.SetVersion(0x00010000);
  std::vector<DWORD> tags;
  for (uint8_t i = 0; i < tables; ++i) {
    DWORD tag = 0, len = 0;
    const uint8_t* bytes = nullptr;
    if (!r.Entry(&tag, &bytes, &len)) return 0;
    ttf.AddTable(tag, bytes, len);
    tags.push_back(tag);
  }
  std::vector<WORD> ids;
  if (r.U8(&glyphs)) {
    for (uint8_t i = 0; i < glyphs; ++i) {
      DWORD id = 0, len = 0;
      const uint8_t* bytes = nullptr;
      if (!r.Entry(&id, &bytes, &len)) break;
      if (!ttf.FindGlyph(id, nullptr)) ttf.AddGlyph(id, bytes, len);
      if (id & 0xFFFF) ids.push_back(static_cast<WORD>(id));
    }
  }
  std::vector<WORD> codes;
  for (size_t i = r.at; i + 1 < size && codes.size() < 64; i += 2)
    codes.push_back(static_cast<WORD>(data[i] | data[i + 1] << 8));

  FuzzPrinterData pd((selector & 2) ? 3 : 2);
  CObjFont font(&pd);
  FontDescription& d = *font.GetFontInfo();
  font.SetName(CObjFont::Name::kFace, u"Liberation Sans");
  d.lHeight = 40;
  d.lWeight = 400;
  d.dwFlags = kFontTrueType | kFontWideName | ((selector & 1) ? kFontGlyphIndexText : 0);
  font.SetTtfObject(&ttf);
  CApiFontManager* fm = font.GetFontManager();
  if (!fm) return 0;

  std::vector<BYTE> buffer;
  tags.push_back(TtfTag("head"));
  tags.push_back(TtfTag("loca"));
  for (DWORD tag : tags) {
    const DWORD whole = fm->GetFontData(tag, 0, nullptr, 0);
    for (DWORD offset : {0u, 1u, whole / 2, whole, whole + 1, 0xFFFFFFFFu}) {
      for (DWORD len : {1u, 4u, whole, 0xFFFFFFFFu}) {
        const DWORD got = fm->GetFontData(tag, offset, nullptr, len);
        buffer.assign(got, 0);
        if (got) fm->GetFontData(tag, offset, buffer.data(), len);
      }
    }
  }
  for (WORD code : codes) {
    for (INT vertical : {0, 1}) {
      const DWORD need = fm->GetGlyphData(code, vertical, nullptr);
      buffer.assign(need, 0);
      if (need) fm->GetGlyphData(code, vertical, buffer.data());
    }
    fm->GetVerticalGlyph(code);
    const DWORD stored = fm->GetStoredGlyphData(code, nullptr);
    buffer.assign(stored, 0);
    if (stored) fm->GetStoredGlyphData(code, buffer.data());
  }
  ids.push_back(0);
  fm->GetMaxStoredGlyphSize(ids.data(), 0);
  fm->GetMaxGlyphDataSize(codes.data(), static_cast<DWORD>(codes.size()), 1);
  fm->GetFontCodePage();
  fm->GetFontCharset();
  fm->GetSfntVersion();
  return 0;
}
