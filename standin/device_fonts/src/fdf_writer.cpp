// Writes device-font files from their description.
#include "fdf/fdf_writer.h"

#include <cstring>
#include <fstream>

namespace fdf {
namespace {

class Buf {
 public:
  size_t Size() const { return m_bytes.size(); }
  void Align(size_t to) {
    while (m_bytes.size() % to) m_bytes.push_back(0);
  }
  size_t Reserve(size_t n) {
    const size_t at = m_bytes.size();
    m_bytes.resize(at + n, 0);
    return at;
  }
  template <typename T>
  void Put(size_t at, T value) {
    for (size_t i = 0; i < sizeof(T); ++i) m_bytes[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
  }
  template <typename T>
  size_t Append(T value) {
    const size_t at = Reserve(sizeof(T));
    Put(at, value);
    return at;
  }
  size_t AppendBytes(const void* p, size_t n) {
    const size_t at = Reserve(n);
    if (n) std::memcpy(m_bytes.data() + at, p, n);
    return at;
  }
  size_t AppendWide(const std::u16string& s) {
    Align(2);
    const size_t at = Size();
    for (char16_t c : s) Append<uint16_t>(c);
    Append<uint16_t>(0);
    return at;
  }
  std::vector<uint8_t>& Bytes() { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

size_t HandleCount(const GlyphSet& set) {
  size_t n = 0;
  for (const Run& r : set.runs) n += r.handles.size();
  return n;
}

std::vector<uint8_t> BuildGlyphSet(const GlyphSet& set) {
  Buf b;
  const size_t handles = HandleCount(set);
  b.Append<uint32_t>(static_cast<uint32_t>(16 + 8 * set.runs.size() + 4 * handles));
  b.Append<uint32_t>(set.flAccel);
  b.Append<uint32_t>(set.glyphsSupported ? set.glyphsSupported : static_cast<uint32_t>(handles));
  b.Append<uint32_t>(static_cast<uint32_t>(set.runs.size()));
  size_t next = 16 + 8 * set.runs.size();
  for (const Run& r : set.runs) {
    b.Append<uint16_t>(r.first);
    b.Append<uint16_t>(static_cast<uint16_t>(r.handles.size()));
    b.Append<uint32_t>(static_cast<uint32_t>(next));
    next += 4 * r.handles.size();
  }
  for (const Run& r : set.runs)
    for (uint32_t h : r.handles) b.Append<uint32_t>(h);
  return std::move(b.Bytes());
}

}  // namespace

std::vector<uint8_t> BuildMetrics(const Font& font) {
  const Metrics& m = font.metrics;
  Buf b;
  b.Reserve(184);
  b.Put<int32_t>(28, m.embedId);
  b.Put<int32_t>(32, m.italicAngle);
  b.Put<int32_t>(36, m.charBias);
  b.Put<uint8_t>(44, m.winCharSet);
  b.Put<uint8_t>(45, m.winPitchAndFamily);
  b.Put<uint16_t>(46, m.winWeight);
  b.Put<uint32_t>(48, m.info);
  b.Put<uint16_t>(52, m.selection);
  b.Put<uint16_t>(54, m.type);
  const int16_t shorts[] = {m.unitsPerEm,        m.lowestPPEm,         m.winAscender,        m.winDescender,
                            m.macAscender,       m.macDescender,       m.macLineGap,         m.typoAscender,
                            m.typoDescender,     m.typoLineGap,        m.aveCharWidth,       m.maxCharInc,
                            m.capHeight,         m.xHeight,            m.subscriptXSize,     m.subscriptYSize,
                            m.subscriptXOffset,  m.subscriptYOffset,   m.superscriptXSize,   m.superscriptYSize,
                            m.superscriptXOffset, m.superscriptYOffset, m.underscoreSize,    m.underscorePosition,
                            m.strikeoutSize,     m.strikeoutPosition};
  for (size_t i = 0; i < std::size(shorts); ++i) b.Put<int16_t>(56 + 2 * i, shorts[i]);
  b.Put<uint8_t>(108, m.firstChar);
  b.Put<uint8_t>(109, m.lastChar);
  b.Put<uint8_t>(110, m.defaultChar);
  b.Put<uint8_t>(111, m.breakChar);
  b.Put<uint16_t>(112, m.wcFirstChar);
  b.Put<uint16_t>(114, m.wcLastChar);
  b.Put<uint16_t>(116, m.wcDefaultChar);
  b.Put<uint16_t>(118, m.wcBreakChar);
  const int32_t longs[] = {m.baselineX, m.baselineY,   m.aspectX,      m.aspectY,      m.caretX,
                           m.caretY,    m.fontBoxLeft, m.fontBoxTop,   m.fontBoxRight, m.fontBoxBottom};
  for (size_t i = 0; i < std::size(longs); ++i) b.Put<int32_t>(120 + 4 * i, longs[i]);
  for (size_t i = 0; i < 4; ++i) b.Put<uint8_t>(160 + i, static_cast<uint8_t>(m.vendId[i]));
  b.Put<uint32_t>(164, m.kerningPairs);
  b.Put<uint32_t>(168, m.panoseCulture);
  for (size_t i = 0; i < 10; ++i) b.Put<uint8_t>(172 + i, m.panose[i]);

  // The character-set list (ending with DEFAULT_CHARSET), then the names.
  b.Put<int32_t>(40, static_cast<int32_t>(b.Size()));
  b.Append<uint8_t>(m.winCharSet);
  b.Append<uint8_t>(1);
  const std::pair<size_t, const std::u16string*> names[] = {
      {8, &font.family}, {12, &font.style}, {16, &font.face}, {20, &font.unique}};
  for (const auto& [field, name] : names)
    if (!name->empty()) b.Put<int32_t>(field, static_cast<int32_t>(b.AppendWide(*name)));
  b.Align(4);
  b.Put<uint32_t>(0, static_cast<uint32_t>(b.Size()));
  return std::move(b.Bytes());
}

std::vector<uint8_t> Build(const File& file, Placement* placement) {
  Placement where;
  Buf b;
  b.Append<uint16_t>(static_cast<uint16_t>(file.fonts.size()));
  b.Reserve(6);
  b.Append<uint32_t>(file.version);
  b.Append<uint32_t>(static_cast<uint32_t>(file.glyphSets.size()));
  b.Reserve(20);  // glyph-set offsets
  b.Reserve(4);   // header block 36
  b.Reserve(4 * file.fonts.size());

  for (size_t g = 0; g < file.glyphSets.size(); ++g) {
    b.Align(4);
    const std::vector<uint8_t> set = BuildGlyphSet(file.glyphSets[g]);
    const size_t at = b.AppendBytes(set.data(), set.size());
    if (g < 5) b.Put<uint32_t>(16 + 4 * g, static_cast<uint32_t>(at));
    where.glyphSets.push_back(static_cast<uint32_t>(at));
  }
  b.Put<uint32_t>(36, static_cast<uint32_t>(b.AppendBytes(file.headerBlock36.data(), file.headerBlock36.size())));

  for (size_t f = 0; f < file.fonts.size(); ++f) {
    const Font& font = file.fonts[f];
    b.Align(4);
    const size_t rec = b.Reserve(92);
    b.Put<uint32_t>(40 + 4 * f, static_cast<uint32_t>(rec));
    where.records.push_back(static_cast<uint32_t>(rec));
    auto field = [&](size_t offset, size_t at) { b.Put<uint32_t>(rec + offset, static_cast<uint32_t>(at - rec)); };

    b.Align(4);
    const std::vector<uint8_t> metrics = BuildMetrics(font);
    const size_t ifi = b.AppendBytes(metrics.data(), metrics.size());
    where.metrics.push_back(static_cast<uint32_t>(ifi));
    field(4, ifi);
    field(20, b.AppendWide(font.recordStyle));
    field(28, b.AppendWide(font.recordFace));
    field(56, b.AppendWide(font.postScriptName));
    size_t at = b.AppendBytes(font.pclXlName.data(), font.pclXlName.size());
    if (font.pclXlName.size() < 16) b.Append<uint8_t>(0);
    field(48, at);
    b.Align(2);
    field(72, b.Append<uint16_t>(font.symbolSet));
    b.Align(2);
    at = b.Size();
    for (uint16_t w : font.widths) b.Append<uint16_t>(w);
    field(80, at);
    field(12, b.AppendBytes(font.block12.data(), font.block12.size()));
    field(36, b.AppendBytes(font.block36.data(), font.block36.size()));
    field(64, b.AppendBytes(font.block64.data(), font.block64.size()));
    b.Put<uint16_t>(rec + 44, font.typeface);
    b.Put<uint16_t>(rec + 60, font.value60);
    b.Put<uint16_t>(rec + 68, font.value68);
    b.Put<uint32_t>(rec + 76, font.value76);
    b.Put<uint32_t>(rec + 84, font.value84);
    b.Put<uint32_t>(rec + 88, font.glyphSet);
  }
  b.Align(4);
  if (placement) *placement = where;
  return std::move(b.Bytes());
}

GlyphSet AsciiGlyphSet() {
  GlyphSet set;
  Run run;
  run.first = 0x20;
  for (uint32_t c = 0x20; c <= 0x7E; ++c) run.handles.push_back(c);
  set.runs.push_back(run);
  return set;
}

GlyphSet JapaneseGlyphSet() {
  GlyphSet set = AsciiGlyphSet();
  Run kana;
  kana.first = 0x3041;
  for (uint32_t c = 0x3041; c <= 0x3093; ++c) kana.handles.push_back(0x100 + (c - 0x3041));
  set.runs.push_back(kana);
  return set;
}

namespace {

// Widths of U+0020..U+007E in 1000 units to the em.
constexpr uint16_t kHelveticaWidths[] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // space../
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0..?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // @..O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // P.._
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // `..o
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};      // p..~
constexpr uint16_t kTimesWidths[] = {
    250, 333, 408, 500, 500, 833, 778, 180, 333, 333, 500, 564, 250, 333, 250, 278,  // space../
    500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 278, 278, 564, 564, 564, 444,  // 0..?
    921, 722, 667, 667, 722, 611, 556, 722, 722, 333, 389, 722, 611, 889, 722, 722,  // @..O
    556, 722, 667, 556, 611, 722, 722, 944, 722, 722, 611, 333, 278, 333, 469, 500,  // P.._
    333, 444, 500, 444, 500, 444, 333, 500, 500, 278, 278, 500, 278, 778, 500, 500,  // `..o
    500, 500, 333, 389, 278, 500, 500, 722, 500, 500, 444, 480, 200, 480, 541};      // p..~
static_assert(std::size(kHelveticaWidths) == 95 && std::size(kTimesWidths) == 95);

constexpr uint16_t kSymbolSet19U = 19 * 32 + 'U' - 64;

std::vector<uint16_t> AsciiWidths(const uint16_t (&widths)[95]) {
  std::vector<uint16_t> table(0x7F, 0);
  for (size_t i = 0; i < 95; ++i) table[0x20 + i] = widths[i];
  return table;
}

Font LatinFont(const std::u16string& family, const std::u16string& postScript, const std::string& pclXl,
               uint16_t typeface, uint8_t pitchAndFamily, const std::vector<uint16_t>& widths) {
  Font f;
  f.family = family;
  f.style = u"Regular";
  f.face = family;
  f.unique = u"ZV:" + family;
  f.recordStyle = u"Regular";
  f.recordFace = family;
  f.postScriptName = postScript;
  f.pclXlName = pclXl;
  f.typeface = typeface;
  f.symbolSet = kSymbolSet19U;
  f.value60 = 1;
  f.value68 = 0;
  f.value76 = 0x40;
  f.value84 = 1;
  f.glyphSet = 0;
  f.widths = widths;
  Metrics& m = f.metrics;
  m.winCharSet = 0;  // ANSI
  m.winPitchAndFamily = pitchAndFamily;
  m.info = 0x00000009;  // device font, fixed or proportional as set below
  uint16_t wMax = 0;
  uint32_t sum = 0, count = 0;
  for (uint16_t w : widths) {
    if (!w) continue;
    wMax = w > wMax ? w : wMax;
    sum += w;
    ++count;
  }
  m.aveCharWidth = static_cast<int16_t>(count ? sum / count : 0);
  m.maxCharInc = static_cast<int16_t>(wMax);
  m.winAscender = m.macAscender = m.typoAscender = 750;
  m.winDescender = 250;
  m.macDescender = m.typoDescender = -250;
  m.capHeight = 700;
  m.xHeight = 500;
  m.underscoreSize = 50;
  m.underscorePosition = -100;
  m.strikeoutSize = 50;
  m.strikeoutPosition = 250;
  m.fontBoxLeft = 0;
  m.fontBoxTop = 750;
  m.fontBoxRight = wMax;
  m.fontBoxBottom = -250;
  return f;
}

}  // namespace

Font Courier() {
  Font f = LatinFont(u"Courier", u"Courier", "Courier         ", 4099, 0x31 /* fixed, modern */,
                     std::vector<uint16_t>(0x7F, 600));
  for (size_t i = 0; i < 0x20; ++i) f.widths[i] = 0;
  f.metrics.info |= 0x4;  // fixed pitch
  f.metrics.aveCharWidth = f.metrics.maxCharInc = 600;
  f.metrics.fontBoxRight = 600;
  return f;
}

Font Helvetica() {
  return LatinFont(u"Helvetica", u"Helvetica", "Helvetica       ", 24580, 0x22 /* variable, swiss */,
                   AsciiWidths(kHelveticaWidths));
}

Font TimesRoman() {
  return LatinFont(u"Times-Roman", u"Times-Roman", "TimesRoman      ", 25093, 0x12 /* variable, roman */,
                   AsciiWidths(kTimesWidths));
}

Font ShiftJisGothic() {
  std::vector<uint16_t> widths(0x100 + (0x3093 - 0x3041) + 1, 0);
  for (size_t c = 0x20; c <= 0x7E; ++c) widths[c] = 500;
  for (size_t h = 0x100; h < widths.size(); ++h) widths[h] = 1000;
  Font f = LatinFont(u"\uFF24\uFF26Gothic", u"ZvGothic-Medium-90ms-RKSJ-H", "ZvGothic        ", 50000,
                     0x31 /* fixed, modern */, widths);
  f.unique = u"\uFF24\uFF26Gothic";
  f.recordFace = f.face;
  f.symbolSet = 19 * 32 + 'K' - 64;  // 19K, Shift-JIS
  f.glyphSet = 1;
  f.value84 = 7;
  f.metrics.winCharSet = 128;  // Shift-JIS
  f.metrics.aveCharWidth = 500;
  f.metrics.maxCharInc = 1000;
  f.metrics.wcLastChar = 0x3093;
  return f;
}

File DemoFile() {
  File file;
  file.glyphSets = {AsciiGlyphSet()};
  file.fonts = {Courier(), Helvetica(), TimesRoman()};
  return file;
}

File CombinedAsianFile() {
  File file = DemoFile();
  file.glyphSets.push_back(JapaneseGlyphSet());
  file.fonts.push_back(ShiftJisGothic());
  return file;
}

std::vector<NamedFile> InstalledFiles() { return {{"VqAgfa1.fdf", DemoFile()}, {"VQAGJP.fdf", CombinedAsianFile()}}; }

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace fdf
