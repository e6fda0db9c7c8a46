// Device-font files (".fdf") made from a description: the stand-in for the
// printer-resident font files installed with the driver. The layout is
// written here on its own (header, font records, 32-bit IFIMETRICS, names,
// width tables, glyph-set runs), byte by byte, so that the readers are
// checked against it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fdf {

struct Run {
  uint16_t first = 0;             // first character
  std::vector<uint32_t> handles;  // one glyph handle per character
};

struct GlyphSet {
  uint32_t flAccel = 0;
  uint32_t glyphsSupported = 0;  // 0: the number of handles of the runs
  std::vector<Run> runs;
};

// The fixed part of the font's metrics (the engine's IFIMETRICS), by field.
struct Metrics {
  int32_t embedId = 0, italicAngle = 0, charBias = 0;
  uint8_t winCharSet = 0, winPitchAndFamily = 0;
  uint16_t winWeight = 400;
  uint32_t info = 0;
  uint16_t selection = 0, type = 0;
  int16_t unitsPerEm = 1000, lowestPPEm = 0;
  int16_t winAscender = 0, winDescender = 0;
  int16_t macAscender = 0, macDescender = 0, macLineGap = 0;
  int16_t typoAscender = 0, typoDescender = 0, typoLineGap = 0;
  int16_t aveCharWidth = 0, maxCharInc = 0, capHeight = 0, xHeight = 0;
  int16_t subscriptXSize = 0, subscriptYSize = 0, subscriptXOffset = 0, subscriptYOffset = 0;
  int16_t superscriptXSize = 0, superscriptYSize = 0, superscriptXOffset = 0, superscriptYOffset = 0;
  int16_t underscoreSize = 0, underscorePosition = 0, strikeoutSize = 0, strikeoutPosition = 0;
  uint8_t firstChar = 0x20, lastChar = 0x7E, defaultChar = 0x20, breakChar = 0x20;
  uint16_t wcFirstChar = 0x20, wcLastChar = 0x7E, wcDefaultChar = 0x20, wcBreakChar = 0x20;
  int32_t baselineX = 1, baselineY = 0, aspectX = 300, aspectY = 300, caretX = 0, caretY = 1;
  int32_t fontBoxLeft = 0, fontBoxTop = 0, fontBoxRight = 0, fontBoxBottom = 0;
  char vendId[4] = {'Z', 'V', ' ', ' '};
  uint32_t kerningPairs = 0, panoseCulture = 0;
  uint8_t panose[10] = {};
};

struct Font {
  // Names inside the metrics.
  std::u16string family, style, face, unique;
  Metrics metrics;
  // Names and values of the font record.
  std::u16string recordStyle, recordFace, postScriptName;
  std::string pclXlName;  // written as given (16 characters, no terminator, when it has 16)
  uint16_t typeface = 0, value60 = 0, value68 = 0, symbolSet = 0;
  uint32_t value76 = 0, value84 = 0;
  uint32_t glyphSet = 0;
  std::vector<uint16_t> widths;  // by glyph handle
  std::vector<uint8_t> block12{0}, block36{0}, block64{0};
};

struct File {
  uint32_t version = 5;
  std::vector<GlyphSet> glyphSets;
  std::vector<Font> fonts;
  std::vector<uint8_t> headerBlock36{0};
};

// Offsets of what Build placed, for tests that break a file on purpose.
struct Placement {
  std::vector<uint32_t> glyphSets;  // file offsets
  std::vector<uint32_t> records;    // file offsets
  std::vector<uint32_t> metrics;    // file offsets of each font's IFIMETRICS
};

std::vector<uint8_t> Build(const File& file, Placement* placement = nullptr);

// The 32-bit IFIMETRICS of a font as Build writes it (its fixed part, the
// character-set list and the names), cjThis bytes.
std::vector<uint8_t> BuildMetrics(const Font& font);

// Fonts that printers hold and that Ghostscript also has, with the widths of
// their standard metrics (1000 units to the em), on the ASCII glyph set 0.
Font Courier();
Font Helvetica();
Font TimesRoman();
// A Shift-JIS Gothic face whose names begin with a fullwidth capital D, on
// glyph set 1 (ASCII and Hiragana).
Font ShiftJisGothic();
GlyphSet AsciiGlyphSet();      // U+0020..U+007E, handles = codes
GlyphSet JapaneseGlyphSet();   // ASCII, then U+3041..U+3093 on handles 0x100..

// The demo model's file: Courier, Helvetica, Times-Roman.
File DemoFile();
// The combined Asian file: the demo fonts and, last, the Shift-JIS face.
File CombinedAsianFile();

// The files the build installs beside the driver, by name.
struct NamedFile {
  std::string name;
  File file;
};
std::vector<NamedFile> InstalledFiles();

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace fdf
