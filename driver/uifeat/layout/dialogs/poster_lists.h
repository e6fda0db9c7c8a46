// The Layout tab's poster size list (1954) and poster mode list (1955): the
// tilings offered, the size of the finished poster in the user's unit, and
// reading the chosen tiling and mode into the poster block. The tab calls
// these on its page's two lists.
#pragma once

#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CApiPrinterData;

namespace zv::uifeat::posterlist {

inline constexpr INT kSizeList = 1954, kModeList = 1955;
inline constexpr UINT kUnitMm = 1376, kUnitInch = 8511;
inline constexpr UINT kModeStrings[3] = {3303, 3304, 3305};

inline constexpr DWORD Tiling(WORD wColumns, WORD wRows) { return (static_cast<DWORD>(wRows) << 16) | wColumns; }
inline constexpr WORD Columns(DWORD dwTiling) { return static_cast<WORD>(dwTiling & 0xFFFFu); }
inline constexpr WORD Rows(DWORD dwTiling) { return static_cast<WORD>(dwTiling >> 16); }

// The print size (pdMain +372) is an A4 record of the model and the model
// offers two- and eight-sheet posters on A3 (header word 194 bit 19).
bool IsA4WithA3Poster(CApiPrinterData* pPrinterData, const PDMAIN* pMain);
// The tilings of the size list, in order: 1 x 2 (2 x 1 in landscape), 2 x 2,
// 2 x 4 (4 x 2), 3 x 3, 4 x 4, 5 x 5 for an A4 document on such a model,
// else 2 x 2 to 5 x 5.
std::vector<DWORD> PosterTilings(bool bA4WithA3, SHORT dmOrientation);

// The entry text of a tiling: "<sheets> - <width> x <length> <unit>", the
// finished poster's size truncated to whole units (two- and eight-sheet
// posters print on A3, twice the size).
std::u16string PosterSizeText(CApiPrinterData* pPrinterData, const PDMAIN* pMain, const PRINTER_SETUP* pSetup,
                              SHORT dmOrientation, DWORD dwTiling);

// Fills the size list with the tilings and selects the one equal to
// *pdwTiles (the first when none is); with bPosterOn *pdwTiles becomes the
// selected entry's tiling. False without printer data, pdMain, setup record
// or model header, or when an entry cannot be added (the entries already
// added stay).
bool FillPosterSizeList(HWND hList, CApiPrinterData* pPrinterData, const PDMAIN* pMain, SHORT dmOrientation,
                        bool bPosterOn, DWORD* pdwTiles);
// The selected tiling (the first entry when none is selected) into *pdwTiles
// and the poster block (+28 the tiling, +300 the sheets).
bool ReadPosterSize(HWND hList, PosterBlock* pBlock, DWORD* pdwTiles);

// Fills the mode list (strings 3303 to 3305 for the modes 0 to 2) and
// selects wMode (the first when none matches); Bulgarian and Russian get a
// wider drop-down.
bool FillPosterModeList(HWND hList, CApiPrinterData* pPrinterData, WORD wMode);
// The selected mode (the first when none is) into *pwMode and block +32.
bool ReadPosterMode(HWND hList, PosterBlock* pBlock, WORD* pwMode);

}  // namespace zv::uifeat::posterlist
