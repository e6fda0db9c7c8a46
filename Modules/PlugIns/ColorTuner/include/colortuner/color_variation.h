// The variation grid of the colour tuner: 11 x 11 variations of one target
// colour, two of hue, lightness and saturation varied in steps of -5 to +5
// (one along the rows, one along the columns); the centre cell is the target.
#pragma once

#include <optional>
#include <string>

namespace zv::colortuner {

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Rgb&) const = default;
};

struct Variation {
  Rgb color;             // the cell's colour; the target when invalid
  bool invalid = false;  // the cell cannot be printed or picked
};

inline constexpr int kGridCells = 11;  // rows and columns

// The cell of column 0-10 (second step column - 5) and row 0-10 (first step
// 5 - row) of the grid of kind 1 (lightness by hue), 2 (saturation by hue)
// or 3 (lightness by saturation). Any other kind gives no valid cell.
Variation ComputeVariation(Rgb target, int kind, int column, int row);

// A code character for a step: "A"-"E" for -1 to -5, the digit for 0 to 5.
char StepToCodeChar(int step);
// The step of a code character ("0"-"5", "A"-"E"); nullopt for any other.
std::optional<int> CodeCharToStep(char c);
// The two-character code of (first step, second step).
std::string VariationCode(int step1, int step2);

}  // namespace zv::colortuner
