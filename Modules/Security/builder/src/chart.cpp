/*
 * Collects the glyphs of the calibration chart and writes the chart into the main PCL XL stream.
 * SetCalibrationDefaults comes first: it puts the sample word and its font into the parameter
 * block, then fills the state's glyph list. BuildCalibrationChart downloads that list as fonts and
 * draws texts by looking their glyphs up in it, so both passes must see the same texts, sizes,
 * styles and faces. Chart positions are scaled by kFragmentK, and y is subtracted from the page
 * height because chart y grows upwards.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "builder/package.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

namespace builder {
namespace {

// Truncates towards zero (-2.7 gives -2), turns NaN into 0 and clamps at the int32_t limits. A
// plain cast of a double outside that range would be undefined behaviour.
int32_t T32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

// Bounds how far Own reads in a text that has no terminator, and is also the length limit
// DrawChartText gives to BuildTextRun.
constexpr size_t kMaxChartText = 1024;

// Clamps the magnitude and keeps the sign: 5000 becomes 1000 and -5000 becomes -1000. Both glyph
// collection and drawing use the bounded size, so their font keys agree.
int32_t BoundSize(int32_t size) { return size > kMaxFontSize ? kMaxFontSize : (size < -kMaxFontSize ? -kMaxFontSize : size); }

// Common form of chart items and cell labels, so that one pair of functions collects and draws
// both. The text pointer is borrowed from the layout.
struct Text {
  const char16_t* text;
  int32_t x, y, size, style, align;
};

Text FromItem(const CalibrationTextItem& item) {
  return Text{item.pText, item.x, item.y, BoundSize(item.nFontSize), item.nStyle, item.nAlign};
}

// nZero is passed on as the alignment, so a cell holding 1 or 2 there gets its label centred on
// xLabel or ending at it.
Text FromCell(const CalibrationCell& cell) {
  return Text{cell.pLabel, cell.xLabel, cell.yLabel, BoundSize(cell.nFontSize), cell.nStyle, cell.nZero};
}

// The chart's own copy of a text, terminated, at most kMaxChartText units.
std::u16string Own(const char16_t* text) {
  std::u16string s;
  // A null text becomes an empty one, which DrawChartText skips.
  if (text == nullptr) return s;
  while (s.size() < kMaxChartText && text[s.size()] != 0) s.push_back(text[s.size()]);
  return s;
}

void ChartFace(const CalibrationLayout& layout, char* face32) {
  SetFace(face32, layout.pszFontName, 31);
}

// Size, style, angle 0, face and type must stay equal to those DrawChartText looks up, so a change
// here has to be made there too.
void AddText(GlyphList& list, const Text& t, const char* face) {
  const std::u16string s = Own(t.text);
  FontSpec spec;
  spec.size = t.size;
  spec.style = t.style;
  spec.angle = 0;
  SetFace(spec.face, face, 32);
  AddTextGlyphs(list, s.c_str(), spec, kGlyphChart, nullptr, 0);
}


// Holds references to the stream and glyph list, so it must not outlive the builder state. phi is
// the page height cut to whole units; texts, rules and frames are flipped against it.
struct ChartContext {
  CPclXLStream& s;
  const char* face;
  int32_t phi;
  double ph;
  bool leftToRight;
  uint32_t colorClass;
  const GlyphList& list;
};

// Picks gray or RGB by the same colour class test that chooses the colour space, since the brush
// operands have to suit the current space.
void BlackBrush(ChartContext& c) {
  if (c.colorClass == 0) {
    c.s.SetBrushGray(0);
  } else {
    c.s.SetBrushRGB(0, 0, 0);
  }
}

void BlackPen(ChartContext& c) {
  if (c.colorClass == 0) {
    c.s.SetPenGray(0);
  } else {
    c.s.SetPenRGB(0, 0, 0);
  }
}

// Turns left-to-right advances into leftward ones by moving each entry down one place and negating
// it: {10, 20, 30} becomes {-20, -30, 0}. The old first entry is lost, so callers read it
// beforehand for the cursor.
void Reverse(std::vector<int16_t>& xs) {
  const size_t n = xs.size();
  for (size_t i = 0; i + 1 < n; ++i) xs[i] = static_cast<int16_t>(-xs[i + 1]);
  if (n > 0) xs[n - 1] = 0;
}

// Alignment 1 centres the text on x, 2 ends it there, and other values start at x. With xd 1000,
// first advance 5 and total advance 200, left-to-right text starts at 905 when centred and at 805
// when end-aligned; right-to-left text starts at 1095 and 1195.
void DrawChartText(ChartContext& c, const Text& t) {
  const std::u16string s = Own(t.text);
  if (s.empty()) return;
  GlyphRecord key;
  key.size = t.size;
  key.style = t.style;
  key.angle = 0;
  key.type = kGlyphChart;
  SetFace(key.face, c.face, 32);
  c.s.SetFont(MakeFontName(key), 611);
  TextRun run;
  // A failed run leaves just the font selection in the stream. Later texts select their own font,
  // so they do not depend on it.
  if (!BuildTextRun(c.list, s.c_str(), kMaxChartText, c.face, t.size, t.style, 0, kGlyphChart, run)) return;
  const int32_t xd = T32(kFragmentK * t.x);
  const int32_t yd = T32(kFragmentK * t.y);
  int32_t x = xd;
  const int32_t first = run.xs.empty() ? 0 : run.xs[0];
  if (t.align == 1) {
    // The sums are made in double so that extreme positions cannot overflow int32_t before T32
    // clamps them.
    x = T32(c.leftToRight ? static_cast<double>(xd) + first - T32(run.advance / 2) : static_cast<double>(xd) - first + T32(run.advance / 2));
  } else if (t.align == 2) {
    x = T32(c.leftToRight ? static_cast<double>(xd) + first - T32(run.advance) : static_cast<double>(xd) + T32(run.advance) - first);
  }
  if (!c.leftToRight) Reverse(run.xs);
  c.s.SetCursor(x, T32(static_cast<double>(c.phi) - yd));
  c.s.Text(run.codes.data(), static_cast<uint16_t>(run.xs.size()), run.xs.data(), run.ys.data());
}

// Takes both x values and then both y values, unlike Rectangle, which takes corner pairs. The
// caller sets brush and pen first; they decide whether the shape is filled, outlined or both.
void DrawChartRect(ChartContext& c, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  c.s.Rectangle(T32(kFragmentK * x0), T32(c.phi - kFragmentK * y0), T32(kFragmentK * x1), T32(c.phi - kFragmentK * y1));
  c.s.PaintPath();
}

void DrawChartLine(ChartContext& c, const CalibrationRule& r) {
  c.s.LinePath(T32(kFragmentK * r.x1), T32(c.phi - kFragmentK * r.y1), T32(kFragmentK * r.x2),
               T32(c.phi - kFragmentK * r.y2));
  c.s.PaintPath();
}

void DrawCellSample(ChartContext& c, const CalibrationCell& cell, const char16_t* text, const char* face,
                    int32_t size, int32_t style, int32_t angle) {
  if (text == nullptr || text[0] == 0) return;
  GlyphRecord key;
  key.size = size;
  key.style = style;
  key.angle = angle;
  key.type = kGlyphChart;
  SetFace(key.face, face, 32);
  c.s.SetFont(MakeFontName(key), 611);
  TextRun run;
  if (!BuildTextRun(c.list, text, 64, face, size, style, angle, kGlyphChart, run)) return;
  // Adding as unsigned keeps the sum of two large coordinates defined where a signed addition
  // would overflow. Cell edges 100 and 201 give the midpoint 150.
  const uint32_t sx = (static_cast<uint32_t>(cell.x1) + static_cast<uint32_t>(cell.x2)) >> 1;
  const uint32_t sy = (static_cast<uint32_t>(cell.y1) + static_cast<uint32_t>(cell.y2)) >> 1;
  const int32_t cx = T32(kFragmentK * static_cast<double>(sx));
  const int32_t cy = T32(kFragmentK * static_cast<double>(sy));
  const int32_t first = run.xs.empty() ? 0 : run.xs[0];
  const int32_t x = T32(c.leftToRight ? static_cast<double>(cx) - T32(run.advance / 2)
                                      : static_cast<double>(cx) - first + T32(run.advance / 2));
  // Chart y grows upwards, so half the tallest glyph is taken off to centre the text vertically:
  // middle 1000 and height 300 give 850 before the flip.
  const int32_t y = T32(static_cast<double>(cy) - T32(run.tallest / 2));
  if (!c.leftToRight) Reverse(run.xs);
  c.s.SetCursor(x, T32(static_cast<double>(c.phi) - y));
  c.s.Text(run.codes.data(), static_cast<uint16_t>(run.xs.size()), run.xs.data(), run.ys.data());
}

}  // namespace

// Without a layout, the sample line's glyphs alone are added. The sample keeps the block's own
// size, style and angle, which BuildCalibrationChart reads again through MakeTextBlockSpec, so the
// block's text settings must not change in between.
void AddChartGlyphs(const SecurityPackageParams& p, GlyphList& list) {
  const CalibrationLayout* layout = p.wm.pCalibrationSample;
  char face[32] = {};
  const TextBlockSpec spec = MakeTextBlockSpec(p);
  if (layout != nullptr) {
    ChartFace(*layout, face);
    for (const CalibrationCell& cell : layout->cells) AddText(list, FromCell(cell), face);
  }
  // One unit longer than the field, so a line that fills all 64 units is still terminated.
  char16_t line1[65] = {};
  std::memcpy(line1, spec.lines[0], sizeof spec.lines[0]);
  AddTextGlyphs(list, line1, spec.text, kGlyphChart, nullptr, 0);
  if (layout != nullptr) {
    const CalibrationTextItem* items[] = {&layout->title,        &layout->printerName, &layout->heading,
                                          &layout->dateLine,     &layout->versionLine, &layout->noteLine1,
                                          &layout->noteLine2,    &layout->settingsCaption, &layout->colourLabel,
                                          &layout->colourName,   &layout->patternLabel, &layout->patternName,
                                          &layout->shadingLabel, &layout->shadingName, &layout->selectionCaption};
    for (const CalibrationTextItem* item : items) AddText(list, FromItem(*item), face);
  }
  RenderGlyphBitmaps(list, 0, list.records.size(), GetPlatformClass());
}

bool CalibrationSampleWord(UINT codePage, char16_t (&line)[64]) {
  std::memset(line, 0, sizeof line);
  // The limit of 63 leaves the last unit of the cleared array at zero.
  if (MultiByteToWideChar(codePage, 0, "COPY", -1, reinterpret_cast<LPWSTR>(line), 63) > 0) return true;
  // The chart prints without the word, after telling the user.
  std::memset(line, 0, sizeof line);
  MessageBoxA(nullptr, "Error", "Error", MB_OK);
  return false;
}

// Overwrites the caller's text and font settings. This has to precede AddChartGlyphs, which reads
// them from the block. If the word cannot be converted, the line stays empty and DrawCellSample
// draws nothing.
void SetCalibrationDefaults(BuilderState& state, SecurityPackageParams& p) {
  char16_t line[64];
  CalibrationSampleWord(CP_ACP, line);
  // Copies the whole array, zeros included, so no tail of a longer earlier text survives. The font
  // name below is handled the same way.
  std::memcpy(reinterpret_cast<char*>(&p) + offsetof(SecurityPackageParams, wm.wszLine1), line, sizeof line);
  char face[35] = "Arial";
  std::memcpy(reinterpret_cast<char*>(&p) + offsetof(SecurityPackageParams, wm.szFontName), face, sizeof face);
  p.wm.nFontSize = 40;
  p.wm.nFontStyle = 0;
  p.wm.nAngle = 0;
  p.wm.bNoOutline = 0;
  AddChartGlyphs(p, state.glyphs);
  SetupDesignTile(state, static_cast<int32_t>(p.wm.nDesign), p.nKind == kSecurityPackageWatermarkGuard);
}

// Expects the glyph list to be complete. The order of drawing matters, because later marks cover
// earlier ones: samples come before the white design rows, and the selection frame comes after
// both.
void BuildCalibrationChart(BuilderState& state, SecurityPackageParams& p) {
  CPclXLStream& s = state.main;
  const CalibrationLayout* layoutPtr = p.wm.pCalibrationSample;
  const double pw = (static_cast<double>(p.nPageRight) - p.nPageLeft) * kFragmentK;
  const double ph = (static_cast<double>(p.nPageBottom) - p.nPageTop) * kFragmentK;
  int64_t c = p.wm.nDeviceContrast;
  // The minimum of 4 balances the 4 subtracted from each cell's step further down, so a cell with
  // nCell 0 still gets a step of at least 0.
  if (static_cast<uint32_t>(c) < 4) c = 4;
  c += p.wm.nShading == 0 ? 0 : (p.wm.nShading == 2 ? 2 : 1);
  // Contrast 2 is raised to 4, and shading 2 makes it 6. LevelOf(6) is 15, so the background gray
  // is 240.
  const int32_t lb = 255 - LevelOf(static_cast<int32_t>(c > 1000000 ? 1000000 : c));
  s.Append(kCharAttributeReset, sizeof kCharAttributeReset);
  s.PushGS();
  s.SetColorSpace(p.nColorClass == 0 ? 1 : 2);
  char face[32] = {};
  if (layoutPtr != nullptr) ChartFace(*layoutPtr, face);
  // Text runs left to right when bFilled is 1 or there is no layout; other values mirror the
  // advances and alignment.
  ChartContext cc{s, face, T32(ph), ph, layoutPtr == nullptr || layoutPtr->bFilled == 1, p.nColorClass, state.glyphs};
  BlackBrush(cc);
  s.SetNullPen();
  s.SetClipRectangle(0, 0, T32(pw), T32(ph));
  // The fonts must be in the stream before the first SetFont that names them.
  DownloadGlyphFonts(s, state.glyphs);
  if (layoutPtr == nullptr) {
    // Without a chart description the sample page carries the downloads only.
    s.PopGS();
    return;
  }
  const CalibrationLayout& layout = *layoutPtr;
  DrawChartText(cc, FromItem(layout.title));
  DrawChartText(cc, FromItem(layout.printerName));
  DrawChartText(cc, FromItem(layout.heading));
  s.NewPath();
  // With no brush the heading frame is an outline and does not cover the heading. Text is painted
  // with the brush, so black is set again afterwards.
  s.SetNullBrush();
  BlackPen(cc);
  // nKind serves as the frame's line thickness here, scaled like a coordinate: 2 gives a pen width
  // of 16.
  s.SetPenWidth(static_cast<uint8_t>(T32(kFragmentK * layout.headingFrame.nKind)));
  DrawChartRect(cc, layout.headingFrame.x1, layout.headingFrame.x2, layout.headingFrame.y1, layout.headingFrame.y2);
  BlackBrush(cc);
  for (const CalibrationTextItem* item :
       {&layout.dateLine, &layout.versionLine, &layout.noteLine1, &layout.noteLine2, &layout.settingsCaption}) {
    DrawChartText(cc, FromItem(*item));
  }
  s.NewPath();
  BlackBrush(cc);
  s.SetPenWidth(0);
  BlackPen(cc);
  DrawChartLine(cc, layout.ruleAbove);
  s.SetNullPen();
  for (const CalibrationTextItem* item : {&layout.colourLabel, &layout.colourName, &layout.patternLabel,
                                          &layout.patternName, &layout.shadingLabel, &layout.shadingName}) {
    DrawChartText(cc, FromItem(*item));
  }
  s.NewPath();
  BlackBrush(cc);
  BlackPen(cc);
  s.SetPenWidth(0);
  DrawChartLine(cc, layout.ruleBelow);
  s.SetNullPen();
  PatternSizes sizes = DefinePatterns(s, p, lb, 0);
  for (const CalibrationCell& cell : layout.cells) {
    // Ties the pattern's origin to the cell's own corner, so the pattern does not shift in phase
    // from cell to cell.
    s.SelectPatternBrush(1, static_cast<uint16_t>(sizes.w1), static_cast<uint16_t>(sizes.h1),
                         static_cast<int16_t>(T32(kFragmentK * cell.x1)), static_cast<int16_t>(T32(ph - kFragmentK * cell.y2)));
    s.NewPath();
    s.Rectangle(T32(kFragmentK * cell.x1), T32(ph - kFragmentK * cell.y1), T32(kFragmentK * cell.x2),
                T32(ph - kFragmentK * cell.y2));
  }
  s.SetColorSpace(p.nColorClass == 0 ? 1 : 2);
  // Replaces the pattern brush, so that the labels come out in solid black.
  BlackBrush(cc);
  s.SetNullPen();
  for (const CalibrationCell& cell : layout.cells) DrawChartText(cc, FromCell(cell));
  const TextBlockSpec spec = MakeTextBlockSpec(p);
  char16_t sample[65] = {};
  std::memcpy(sample, spec.lines[0], 128);
  // Saves the page-wide clip, since the loop sets a new clip rectangle for each cell. The matching
  // PopGS brings it back.
  s.PushGS();
  for (const CalibrationCell& cell : layout.cells) {
    // nCell 4 stands for the contrast itself, and its neighbours are one step lighter or darker.
    // With c at 6, nCell 5 gives step 7, level 18 and text gray 237 against a background of 240.
    // The 64-bit sum and the clamp keep the narrowing in range.
    const int64_t step = c + static_cast<int64_t>(cell.nCell) - 4;
    const int32_t ln = 255 - LevelOf(static_cast<int32_t>(std::clamp<int64_t>(step, -1000000, 1000000)));
    // The text level differs per cell, so the patterns are defined again before brush 2 is
    // selected.
    sizes = DefinePatterns(s, p, lb, ln);
    s.SelectPatternBrush(2, static_cast<uint16_t>(sizes.w2), static_cast<uint16_t>(sizes.h2), 0, 0);
    s.SetClipRectangle(T32(kFragmentK * cell.x1), T32(ph - kFragmentK * cell.y1), T32(kFragmentK * cell.x2),
                       T32(ph - kFragmentK * cell.y2));
    DrawCellSample(cc, cell, sample, spec.text.face, spec.text.size, spec.text.style, spec.text.angle);
  }
  s.PopGS();
  const bool guard = p.nKind == kSecurityPackageWatermarkGuard;
  const double sx = guard ? 224.0 : 252.0;
  const double sy = guard ? 280.0 : 252.0;
  // The first cell's width sets the tile count for all cells, so they are expected to be equally
  // wide. A width of 500 with 252-unit tiles gives 3; starting half a tile to the left, they reach
  // from -126 to 630.
  const int32_t n = T32((static_cast<double>(layout.cells[0].x2) - layout.cells[0].x1) * kFragmentK / sx + 2);
  if (n <= 0 || n > 0xFFFF) return;
  std::vector<uint16_t> codes(static_cast<size_t>(n), kDesignTileCode);
  std::vector<int16_t> xs(static_cast<size_t>(n), static_cast<int16_t>(T32(sx)));
  if (p.nColorClass == 0) {
    s.SetColorSpace(1);
    s.SetBrushGray(255);
  } else {
    s.SetColorSpace(2);
    // The tiles are painted white over background and sample, so the design appears as gaps in
    // both.
    s.SetBrushRGB(255, 255, 255);
  }
  // Selected outside the loop because each PopGS returns to the state before its PushGS, which
  // already includes this font.
  s.SetFont("PCLXLPATTERNFONT", 611);
  for (const CalibrationCell& cell : layout.cells) {
    s.PushGS();
    s.SetClipRectangle(T32(kFragmentK * cell.x1), T32(ph - kFragmentK * cell.y1), T32(kFragmentK * cell.x2),
                       T32(ph - kFragmentK * cell.y2));
    const double stop = T32(kFragmentK * cell.y2 - sy / 2);
    // Rows at most as many as fit the cell with a tile to spare each side.
    int guardRows = 0;
    // Rows step downwards from half a tile above y1, the upper edge. With scaled edges 500 and 0
    // and 252-unit tiles, y takes 626, 374 and 122, then stops at -130, which is below the limit
    // of -126. The row count bounds the output for extremely tall cells.
    for (double y = T32(kFragmentK * cell.y1 + sy / 2); y > stop && guardRows < 4096; y = T32(y - sy), ++guardRows) {
      s.SetCursor(T32(kFragmentK * cell.x1 - sx / 2), T32(ph - y));
      s.Text(codes.data(), static_cast<uint16_t>(n), xs.data(), nullptr);
    }
    s.PopGS();
  }
  s.NewPath();
  // The selection frame is hollow, so the cell inside it stays visible.
  s.SetNullBrush();
  BlackPen(cc);
  s.SetPenWidth(0);
  DrawChartRect(cc, layout.selX1, layout.selX2, layout.selY1, layout.selY2);
  BlackBrush(cc);
  s.SetNullPen();
  DrawChartText(cc, FromItem(layout.selectionCaption));
  s.NewPath();
  BlackBrush(cc);
  BlackPen(cc);
  s.SetPenWidth(0);
  DrawChartLine(cc, layout.closingRule);
  s.SetNullPen();
  s.PopGS();
}

}  // namespace builder
