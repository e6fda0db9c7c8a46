// CPoster: the poster feature set of a job (kind 6). It takes no job
// events: the document replay asks it for the print format, the tiling and
// the tile order and replays each page once per tile (and reduced onto a
// proof sheet), and the main feature set has it compute, at the start of
// every sheet, the sheet rectangle, the crop outline, the scale and the
// shift of the current tile, which it writes into the job's page transform.
// At the end of a sheet it draws the crop marks and the assembly marks
// (the seam numbers) through the PDL module, or the render module in raster
// mode.
//
// Every operation looks block 50000 up afresh, since the replay changes the
// DEVMODE between pages. The block is outside input: it is used only when
// its dwSize holds the whole current layout; tiling counts above 5 are
// never used, and a tile order that cannot be made answers as one sheet.
#pragma once

#include <memory>

#include "framework/poster_api.h"
#include "framework/private_block.h"
#include "platform/devmode.h"
#include "platform/types.h"
#include "platform/wingdi.h"

class CApiPrinterData;
class CApiPDL;
struct PDMAIN;

// One entry of a tile order: the column and the row, both from 0.
struct PosterTile {
  DWORD dwColumn;
  DWORD dwRow;
};
static_assert(sizeof(PosterTile) == 8);

// Whether tile number n (from 1, row by row) is printed with print range
// wPrintRange and the list in the first cchMax bytes of pszRange (read up to
// its terminator): range 0 prints every tile, another range than 0 and 1
// none; with range 1 an empty list prints every tile, numbers and ranges
// such as "1,3,5-12" or "5-" the tiles they name.
bool IsPosterTileSelected(DWORD dwTile, WORD wPrintRange, const char* pszRange, size_t cchMax);

// The seam number on each side of tile (c, r) of tiling dwTiling, in the
// order top, right, bottom, left, 0 where that side gets none. The bottom
// number of some rows of the tilings 2 across x 4 down and 4 x 2 stands
// right at the crop outline (bBottomPlain), every other one is moved off it.
struct PosterSeamNumbers {
  DWORD dwTop, dwRight, dwBottom, dwLeft;
  bool bBottomPlain;
};
PosterSeamNumbers PosterSeamNumbersOf(DWORD dwTiling, DWORD dwColumn, DWORD dwRow);

// The measuring font of the crop margin: 11 points times a size factor at
// the DEVMODE's resolution, Arial, selected into a DC for one measurement.
class CPosterFont {
 public:
  CPosterFont(float fSizeFactor, const DEVMODEW* pDevMode);
  ~CPosterFont();
  CPosterFont(const CPosterFont&) = delete;
  CPosterFont& operator=(const CPosterFont&) = delete;

  // The description made at construction.
  const LOGFONTA& GetLogFont() const { return m_lf; }
  // Makes the font and selects it into hdc; false when it cannot be made.
  bool Select(HDC hdc);
  // Selects the previous font back and deletes this one.
  void Restore();

 private:
  LOGFONTA m_lf{};
  HDC m_hdc = nullptr;
  HFONT m_hFont = nullptr;
  HGDIOBJ m_hPrevious = nullptr;
};

class CPoster : public CApiPoster {
 public:
  CPoster();
  ~CPoster() override;
  CPoster(const CPoster&) = delete;
  CPoster& operator=(const CPoster&) = delete;

  void SetPrintJob(CApiPrintJob* pJob) override;
  void SetIndex(INT nIndex) override { m_nIndex = nIndex; }
  INT GetIndex() override { return m_nIndex; }
  const LONG* GetEventTable() override { return nullptr; }
  bool IsKind(DWORD dwKind) override { return dwKind == kPosterFeatureSetKind; }

  bool Init(CApiPrintJob* pJob) override;
  bool Init2(CApiPrintJob* pJob) override;
  bool IsPoster() override;
  bool IsModeOneOrTwo() override;
  bool IsModeZeroOrTwo() override;
  DWORD GetTiling() override;
  DWORD GetTileCount() override;
  DWORD GetSelectedTileCount() override;
  bool GetCropOutline(RECT* pOut) override;
  bool IsFlag20Set() override;
  bool IsFlag24Set() override;
  bool SetTileIndex(DWORD dwIndex) override;
  bool SetProofSheet(DWORD dwOn) override;
  bool ComputeScale(BYTE bCell, RECT* pSheet) override;
  bool ComputeTileShift(BYTE bCell, RECT* pSheet) override;
  bool ComputePageRect(BYTE bCell, RECT* pSheet) override;
  bool IntersectRect(RECT* pOut, const RECT* pFirst, const RECT* pSecond) override;
  bool DrawMarks(const RECT* pRect) override;
  bool DrawAssemblyMarks() override;

  // The measured size of the digit "0" (0 before the first ComputePageRect).
  LONG GetMeasuredDigitSize() const { return m_lDigitSize; }
  // The centring offsets of the last ComputeScale.
  POINT GetCentring() const { return m_ptCentring; }
  // Whether the last Init2 could not make its tile orders (the poster then
  // prints as one sheet).
  bool OrdersLost() const { return m_bOrdersLost; }

 protected:
  // The size g of the digit "0" in the measuring font selected into hdc
  // (the larger of its width and height), or the fallback 67 when it
  // cannot be measured.
  virtual LONG MeasureDigitZero(HDC hdc);
  // Makes a tile order of n entries, or none (n 0, or no memory).
  virtual PosterTile* AllocateOrder(DWORD dwEntries);

 private:
  CApiPrinterData* PrinterData();
  // Block 50000 of the current DEVMODE when its size holds the layout.
  PosterBlock* Block();
  // The tiling the geometry uses: the block's, one sheet when the orders
  // are lost or a count is 0 or above 5 (the settings never hold more).
  DWORD UsedTiling(const PosterBlock* pBlock) const;
  void FreeOrders();
  bool BuildOrders(const PosterBlock* pBlock);
  // The entry at the current tile index of the all-tiles order (bAll) or
  // the printed order; false when there is none.
  bool CurrentTile(bool bAll, PosterTile* pTile) const;
  bool IsRasterMode();
  bool DrawLine(CApiObjBitmap* pTarget, CApiObjBrush* pBrush, const RECT& rcBounds, POINT ptFrom, POINT ptTo,
                bool bRaster);
  bool DrawNumber(DWORD dwNumber, LONG x, LONG y, bool bAcross, bool bRaster);

  CApiPrintJob* m_pJob = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  PrivateBlockHeader* m_pMain = nullptr;
  PosterBlock* m_pBlock = nullptr;
  DEVMODEW* m_pDevMode = nullptr;
  CApiPDL* m_pPdl = nullptr;
  INT m_nIndex = 0;
  RECT m_rcCrop{0, 0, 0, 0};
  POINT m_ptCentring{0, 0};
  PosterTile* m_pAllTiles = nullptr;
  PosterTile* m_pPrinted = nullptr;
  DWORD m_dwAllCount = 0;
  DWORD m_dwPrintedCount = 0;
  DWORD m_dwTileIndex = 0;
  DWORD m_bProofSheet = 0;
  bool m_bOrdersLost = false;
  LONG m_lDigitSize = 0;
  HDC m_hdcMeasure = nullptr;
  float m_fFontFactor = 1.0f;
};
