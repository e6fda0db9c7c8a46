/*
 * Turns glyph records into PCL XL bitmap font downloads and text operators. Each record becomes
 * one character of a font whose name comes from the record's type or from its face, size, style
 * and angle, and the font's header goes out ahead of its first character. Text is drawn by those
 * same names, so a download has to precede the drawing that relies on it. The footer takes its
 * advances from the same glyph list, which must therefore be filled before a footer is built.
 */
#include <cmath>
#include <cstring>

#include "builder/package.h"

namespace builder {

// Three types have fixed names, which the drawing code repeats as literals, so both places must
// change together. Other records get a built name: face Arial, size 12, style 0 and angle 45 give
// "Arial12PCLBOLD45".
std::string MakeFontName(const GlyphRecord& r) {
  switch (r.type) {
    case kGlyphText: return "PCLXLTEXTFONT";
    case kGlyphDesignTile: return "PCLXLPATTERNFONT";
    case kGlyphFooter: return "PCLXLFOOTFONT";
    default: break;
  }
  std::string name(r.face, strnlen(r.face, 31));
  name += std::to_string(r.size);
  name += "PCL";
  switch (r.style) {
    case 0: name += "BOLD"; break;
    case 1: name += "BoldItalic"; break;
    case 2: name += "Italic"; break;
    default: break;
  }
  name += std::to_string(r.angle);
  if (name.size() > 255) name.resize(255);
  return name;
}

void ReadBitmapChar(CPclXLStream& s, const GlyphRecord& r) {
  const uint32_t h = r.metrics.gmBlackBoxY;
  uint32_t w = r.metrics.gmBlackBoxX;
  if (h > 0) {
    // Limits the width to what the bitmap can hold: 40 bytes over 10 rows allow 40 * 8 / 10 = 32
    // columns. A size of zero or less makes the width 0.
    const uint64_t fit = static_cast<uint64_t>(r.bitmapSize > 0 ? r.bitmapSize : 0) * 8 / h;
    if (fit < w) w = static_cast<uint32_t>(fit);
  }
  const uint64_t b = (static_cast<uint64_t>(w) + 7) / 8;
  // GDI pads bitmap rows to 4 bytes, while the stream takes rows padded to 1 byte. A width of 35
  // reads b = 5 bytes from each pitch of 8.
  const uint64_t pitch = (static_cast<uint64_t>(w) + 31) / 32 * 4;
  // Counts the 10 header bytes plus h rows of b bytes. It is written twice below, and both copies
  // must equal the bytes that really follow.
  const uint64_t d = static_cast<uint64_t>(h) * b + 10;
  s.AppendByte(0xC1);
  s.U16(r.code);
  s.Attr(0xA2);
  s.AppendByte(0xC2);
  s.U32(static_cast<uint32_t>(d));
  s.Attr(0xA3);
  s.AppendByte(0x53);
  s.AppendByte(0xFA);
  s.U32(static_cast<uint32_t>(d));
  const int16_t left = static_cast<int16_t>(r.metrics.gmptGlyphOrigin.x);
  const int16_t top = static_cast<int16_t>(r.metrics.gmptGlyphOrigin.y);
  // Numbers go high byte first, whatever the machine's byte order: a left of -2 is sent as FF FE.
  const uint8_t header[10] = {0,
                              0,
                              static_cast<uint8_t>(static_cast<uint16_t>(left) >> 8),
                              static_cast<uint8_t>(left),
                              static_cast<uint8_t>(static_cast<uint16_t>(top) >> 8),
                              static_cast<uint8_t>(top),
                              static_cast<uint8_t>(w >> 8),
                              static_cast<uint8_t>(w),
                              static_cast<uint8_t>(h >> 8),
                              static_cast<uint8_t>(h)};
  s.Append(header, 10);
  std::vector<uint8_t> zero(static_cast<size_t>(b), 0);
  for (uint32_t row = 0; row < h; ++row) {
    const uint64_t at = row * pitch;
    if (r.bitmap != nullptr && at + b <= static_cast<uint64_t>(r.bitmapSize)) {
      s.Append(r.bitmap + at, static_cast<size_t>(b));
    } else if (b > 0) {
      // A row outside the bitmap is sent as zeros, because leaving it out would make the data
      // shorter than the announced length.
      s.Append(zero.data(), zero.size());
    }
  }
}

void DownloadGlyphFonts(CPclXLStream& s, const GlyphList& list) {
  for (size_t i = 0; i < list.records.size(); ++i) {
    const GlyphRecord& r = list.records[i];
    const std::string name = MakeFontName(r);
    // Looks only at records before i, so the header is sent at the first record of a font and
    // later ones just add characters, even when fonts alternate in the list.
    if (!IsFontDeclaredBefore(list, 0, i, i)) {
      s.BeginFontHeader(name, 0);
      s.ReadBitmapFontHeader();
    }
    s.BeginChar(name);
    ReadBitmapChar(s, r);
    s.EndChar();
  }
}

void DownloadFooterGlyphs(CPclXLStream& s, const GlyphList& list) {
  for (size_t i = 0; i < list.records.size(); ++i) {
    const GlyphRecord& r = list.records[i];
    if (r.type != kGlyphFooter) continue;
    const std::string name = MakeFontName(r);
    // The search covers skipped records too, but SameFont compares the type, so a text glyph of
    // the same face cannot suppress the footer font's header.
    if (!IsFontDeclaredBefore(list, 0, i, i)) {
      s.BeginFontHeader(name, 0);
      s.ReadBitmapFontHeader();
    }
    s.BeginChar(name);
    ReadBitmapChar(s, r);
    s.EndChar();
  }
}

namespace {

// Truncates toward zero. NaN becomes 0 and values out of range stop at the limits, since casting
// them directly would be undefined.
int32_t T32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

constexpr double kFooterMargin = 600 * 0.2777777777777778;

}  // namespace

bool BuildTextRun(const GlyphList& list, const char16_t* text, size_t maxLen, const char* face, int32_t size,
                  int32_t style, int32_t angle, int32_t type, TextRun& run) {
  if (text == nullptr) return false;
  size_t n = 0;
  while (n < maxLen && text[n] != 0) ++n;
  if (n == 0) return false;
  // The extra element leaves a zero after the last code; xs and ys have exactly n entries.
  run.codes.assign(n + 1, 0);
  run.xs.assign(n, 0);
  run.ys.assign(n, 0);
  run.tallest = 0;
  const double r = angle * 0.017453292222222222;
  const double c = std::cos(r);
  const double sn = std::sin(r);
  GlyphRecord key;
  key.size = size;
  key.style = style;
  key.angle = angle;
  key.type = type;
  SetFace(key.face, face, 32);
  for (size_t i = 0; i < n; ++i) {
    key.code = static_cast<uint16_t>(text[i]);
    const int32_t index = FindGlyphRecord(list, key);
    GLYPHMETRICS gm{};
    if (index >= 0) gm = list.records[static_cast<size_t>(index)].metrics;
    // Adds 2.5 units of spacing per glyph and truncates at each step. From 0, two glyphs 40 wide
    // give 42 and then 84, which at angle 0 equals the sum of the xs entries. A glyph absent from
    // the list has zero metrics and adds only the spacing.
    run.advance = std::trunc(run.advance + gm.gmCellIncX + 2.5);
    if (gm.gmBlackBoxY > run.tallest) run.tallest = gm.gmBlackBoxY;
    run.codes[i] = key.code;
    run.xs[i] = static_cast<int16_t>(T32(gm.gmCellIncX + 2.5 * c));
    run.ys[i] = static_cast<int16_t>(T32(gm.gmCellIncY - 2.5 * sn));
  }
  return true;
}

namespace {

void FooterFont(const SecurityPackageParams& p, char* face32) {
  char face[35];
  std::memcpy(face, reinterpret_cast<const char*>(&p) + offsetof(SecurityPackageParams, wm.szFontName), 35);
  SetFace(face32, face, 35);
}

void Black(CPclXLStream& s, uint32_t colorClass) {
  if (colorClass == 0) {
    s.SetBrushGray(0);
  } else {
    s.SetBrushRGB(0, 0, 0);
  }
}

}  // namespace

void DrawFooter(CPclXLStream& s, const BuilderState& state, const SecurityPackageParams& p, bool colourSpace) {
  char16_t footer[64];
  std::memcpy(footer, reinterpret_cast<const char*>(&p) + offsetof(SecurityPackageParams, wm.wszFooter), 128);
  char face[32];
  FooterFont(p, face);
  TextRun run;
  // Size 12, angle 0 and the type are part of the lookup key, so they must agree with the values
  // used when the footer glyphs were gathered. Otherwise the metrics are zero and the alignment is
  // off.
  if (!BuildTextRun(state.glyphs, footer, 64, face, 12, static_cast<int32_t>(p.wm.nFontStyle), 0, kGlyphFooter,
                    run)) {
    return;
  }
  const double pw = (static_cast<double>(p.nPageRight) - p.nPageLeft) * kFragmentK;
  const double ph = (static_cast<double>(p.nPageBottom) - p.nPageTop) * kFragmentK;
  int32_t x;
  // With a page width of 4800 and an advance of 600, x is 41 at the left, 2100 in the centre and
  // 4158 at the right.
  switch (p.wm.nFooterAlign) {
    case 0: x = T32(kFooterMargin / 4); break;
    case 1: x = T32((pw - run.advance) / 2); break;
    default: x = T32(pw - run.advance - kFooterMargin / 4); break;
  }
  const int32_t y = T32(ph - kFooterMargin / 6);
  if (colourSpace) s.SetColorSpace(p.nColorClass == 0 ? 1 : 2);
  Black(s, p.nColorClass);
  s.SetFont("PCLXLFOOTFONT", 611);
  s.SetCursor(x, y);
  s.Text(run.codes.data(), static_cast<uint16_t>(run.xs.size()), run.xs.data(), run.ys.data());
}

void BuildFooterFragment(BuilderState& state, const SecurityPackageParams& p) {
  CPclXLStream& s = state.footer;
  s.Append(kCharAttributeReset, sizeof kCharAttributeReset);
  s.PushGS();
  s.SetColorSpace(p.nColorClass == 0 ? 1 : 2);
  Black(s, p.nColorClass);
  s.SetNullPen();
  const double pw = (static_cast<double>(p.nPageRight) - p.nPageLeft) * kFragmentK;
  const double ph = (static_cast<double>(p.nPageBottom) - p.nPageTop) * kFragmentK;
  s.SetClipRectangle(0, 0, T32(pw), T32(ph));
  if (p.wm.bResend == 1) DownloadFooterGlyphs(s, state.glyphs);
  // The colour space was set above, so DrawFooter is told not to set it again.
  DrawFooter(s, state, p, false);
  s.PopGS();
}

}  // namespace builder
