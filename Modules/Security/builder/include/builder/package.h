// The watermark package builder: its process-wide state, the cell layout
// and page grid, the cell mask, the PCL XL font download, footer, page
// fragment and calibration chart, and the two-call protocol of the export.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "background/opbackground.h"
#include "builder/glyphs.h"
#include "builder/pclxl_stream.h"
#include "framework/security_package_params.h"

namespace builder {

struct BuilderState {
  GlyphList glyphs;
  std::vector<IntPoint> cells;
  double cellWidth = 0;
  double cellHeight = 0;
  double blockWidth = 0;
  double blockHeight = 0;
  double tileWidth = 0;
  double tileHeight = 0;
  CPclXLStream main;
  CPclXLStream footer;
};

// The state of the loaded library.
BuilderState& ProcessState();

inline constexpr double kPixelsPerPoint = 600.0 / 72.0;
inline constexpr double kMinMargin = 600.0 / 72.0 * 10;
inline constexpr double kFragmentK = 600 * 0.013888888888888888;
inline constexpr int32_t kMaxFontSize = 1000;

// Cell layout.
double FitEvenTiles(double tile, double extent);
double FitTiles(double tile, double extent);
void SetupDesignTile(BuilderState& state, int32_t design, bool guard);
void BuildPageGrid(std::vector<IntPoint>& cells, double W, double H, int32_t left, int32_t right, int32_t top,
                   int32_t bottom, bool nudge);
// The text spec of the block (texts within their fields, size and angle
// within their bounds).
TextBlockSpec MakeTextBlockSpec(const SecurityPackageParams& p);
void LayoutCell(BuilderState& state, const SecurityPackageParams& p, bool nudge);
// The same; false when the block is empty (no line and no image).
bool LayoutCellChecked(BuilderState& state, const SecurityPackageParams& p, bool nudge);
// True when the block describes a usable image (sizes within cbImageBits).
bool ImageUsable(const SecurityPackageParams& p);

// Levels.
struct Levels {
  int32_t background;  // e
  int32_t text;        // d
};
Levels PatternSteps(const SecurityPackageParams& p);
int32_t LevelOf(int32_t step);  // floor(step * 2.55f + 0.5)

// Cell mask.
void ComposeCellMask(BuilderState& state, SecurityPackageParams& p);
int32_t ComposeSquarePatch(int32_t side, int32_t level, uint8_t* buffer, int screen);

// Fonts.
std::string MakeFontName(const GlyphRecord& r);
void ReadBitmapChar(CPclXLStream& s, const GlyphRecord& r);
void DownloadGlyphFonts(CPclXLStream& s, const GlyphList& list);

// Footer and text runs.
struct TextRun {
  std::vector<uint16_t> codes;  // n + 1, terminated
  std::vector<int16_t> xs;
  std::vector<int16_t> ys;
  double advance = 0;
  double tallest = 0;
};
bool BuildTextRun(const GlyphList& list, const char16_t* text, size_t maxLen, const char* face, int32_t size,
                  int32_t style, int32_t angle, int32_t type, TextRun& run);
void DrawFooter(CPclXLStream& s, const BuilderState& state, const SecurityPackageParams& p, bool colourSpace);
void BuildFooterFragment(BuilderState& state, const SecurityPackageParams& p);
void DownloadFooterGlyphs(CPclXLStream& s, const GlyphList& list);

// Page fragment.
struct PatternSizes {
  int32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
};
PatternSizes DefinePatterns(CPclXLStream& s, SecurityPackageParams& p, int32_t lb, int32_t lt);
void DrawFollowerRows(CPclXLStream& s, const BuilderState& state, int32_t x, int32_t y,
                      const SecurityPackageParams& p);
void BuildWatermarkFragment(BuilderState& state, SecurityPackageParams& p);

// Calibration chart.
void AddChartGlyphs(const SecurityPackageParams& p, GlyphList& list);
void BuildCalibrationChart(BuilderState& state, SecurityPackageParams& p);
void SetCalibrationDefaults(BuilderState& state, SecurityPackageParams& p);
// The chart's sample word "COPY" converted from the code page (the ANSI
// one for the chart); when that fails, an "Error" box and an empty line.
bool CalibrationSampleWord(UINT codePage, char16_t (&line)[64]);

// The export's work on one block, over the given state.
void CreatePackage(BuilderState& state, SecurityPackageParams& p);

}  // namespace builder
