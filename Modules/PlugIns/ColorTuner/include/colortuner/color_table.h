// The colour table page: the 11 x 11 variations of a target colour printed
// through the printer's own driver, with the settings the adjustment will
// print with and every layout, finishing and security feature switched off.
#pragma once

#include <string>
#include <vector>

#include "colortuner/build.h"
#include "colortuner/color_variation.h"
#include "platform/devmode.h"
#include "platform/types.h"

namespace zv::ZV_COLOR_NS {

class ZV_COLOR_DESCRIPTOR;

inline constexpr char16_t kColorTableDocument[] = u"XNR_CO_COLOR_TABLE";

// The colour-reproduction code the page uses for a profile list position
// (1-3 as they are, 4 to 10, 5 to 11, any other 0).
WORD TableReproduction(int position);
// The name on the reproduction line for a profile list position.
const char16_t* TableReproductionName(int position);
// The text of the code of a cell: row 0-10, column 0-10.
void CellCode(int row, int column, char16_t out[3]);

// Changes a copy of the printer's DEVMODE (devMode, whole, with its
// private area) for the page: the main block's fields of the table, the
// security-package and watermark blocks off, the PDL time-stamp block taken
// from the host's DEVMODE (may be null). False, nothing printed, without a
// main block large enough for the red-stamp flag.
bool PrepareColorTableDevMode(std::vector<BYTE>* pDevMode, const DEVMODEW* pHostDevMode, DWORD dwColorMode,
                              int profilePosition);

// Draws the page on a DC: the header centred at cx, the centre frame and,
// for kinds 1 to 3, the cells with their labels and codes.
void DrawColorTable(HDC hdc, int cx, colortuner::Rgb target, int kind, int profilePosition,
                    const std::u16string& driver);

// Prints the page for the target and kind (the red-stamp build uses kind 2
// whatever is given) with the profile position of the selected
// adjustment. Returns whether a page was sent.
bool PrintColorTable(ZV_COLOR_DESCRIPTOR* pModule, colortuner::Rgb target, int kind, int profilePosition);

}  // namespace zv::ZV_COLOR_NS
