// Arbitrary bytes as the data of the font records: the first byte picks the
// object. Glyph: a 36-byte glyph header, then the bits (the outline found at
// the header's offset when it lies within the data), turned both ways.
// TrueType font: entries {tag, length, bytes} up to the end of the data, as
// tables and glyphs, read back with checksums and lookups. Font: a transform
// and sizes put through CalculateXForm.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/drawing/obj_font.h"
#include "framework/drawing/obj_ttf.h"

namespace {

DWORD Read32(const uint8_t* p) {
  DWORD v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

void Glyph(const uint8_t* data, size_t size) {
  if (size < sizeof(GlyphHeader)) return;
  CObjGlyph glyph;
  std::memcpy(glyph.GetGlyphHeader(0), data, sizeof(GlyphHeader));
  const GlyphHeader& h = *glyph.GetGlyphHeader(0);
  glyph.SetGlyphBits(data + sizeof(GlyphHeader), static_cast<DWORD>(size - sizeof(GlyphHeader)));
  if (h.dwOutlineOffset && h.dwOutlineOffset <= size && h.dwOutlineSize <= size - h.dwOutlineOffset)
    glyph.SetOutlineData(data + h.dwOutlineOffset, h.dwOutlineSize);
  for (INT turn : {1, -1, 0, 2}) {
    const GlyphHeader* t = glyph.GetGlyphHeader(turn);
    const BYTE* bits = glyph.GetGlyphBits(turn);
    if (t && bits && t->dwBitsSize) (void)bits[t->dwBitsSize - 1];
  }
  glyph.GetBitsSize(true);
}

void TrueType(const uint8_t* data, size_t size) {
  CObjTtf ttf;
  ttf.SetName(size ? data[0] : 0, u"fuzz");
  std::vector<WORD> ids;
  size_t at = 0;
  for (bool table = true; size - at >= 8; table = !table) {
    const DWORD tag = Read32(data + at), length = Read32(data + at + 4);
    at += 8;
    if (length > size - at) break;
    if (table) ttf.AddTable(tag, data + at, length);
    else if (!ttf.FindGlyph(tag, nullptr)) ttf.AddGlyph(tag, data + at, length);
    ids.push_back(static_cast<WORD>(tag));
    at += length;
  }
  DWORD tag = 0, length = 0, sum = 0;
  for (DWORD i = 0; const BYTE* p = ttf.GetTableAt(i, &tag, &length, &sum); ++i) {
    if (length) (void)p[length - 1];
    ttf.FindTable(tag, nullptr);
  }
  ttf.GetMaxGlyphSize(ids.data(), static_cast<DWORD>(ids.size()));
}

void Font(const uint8_t* data, size_t size) {
  if (size < 48) return;
  CObjFont font(nullptr);
  FontDescription& d = *font.GetFontInfo();
  std::memcpy(&d.xform, data, sizeof(XFORM));
  d.dwFlags = Read32(data + 24);
  d.lUnitsPerEm = static_cast<LONG>(Read32(data + 28));
  d.lWidth = static_cast<LONG>(Read32(data + 32));
  d.lEscapement = d.lOrientation = static_cast<LONG>(Read32(data + 36));
  FLOAT scale;
  std::memcpy(&scale, data + 40, sizeof(scale));
  font.CalculateXForm(static_cast<LONG>(Read32(data + 44)), scale, (d.dwFlags & 1) != 0, (d.dwFlags >> 1) & 3);
  font.CalculateXForm(600, 1.0f, false, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  switch (data[0] % 3) {
    case 0: Glyph(data + 1, size - 1); break;
    case 1: TrueType(data + 1, size - 1); break;
    default: Font(data + 1, size - 1); break;
  }
  return 0;
}
