// CControlSetPoster: the poster module's control-set collection. The
// printer data loads it whenever it validates or converts a DEVMODE, so it
// keeps block 50000 present and valid (a block that is not of the current
// version and size is replaced by the defaults) and converts it from one
// DEVMODE into another after repairing the source's fields. It owns the
// module's tab, the poster page of the document sheet.
//
// Block 50000 is outside input (any DEVMODE of any application): every
// field read or repaired lies within the block's dwSize and the private
// area, and every copy stays within the destination's room.
#pragma once

#include "framework/block_collection.h"
#include "framework/private_block.h"
#include "platform/types.h"

// The current layout is the only valid one: signature 'JtPd', sub-id 0,
// version 346 and 304 bytes.
bool IsPosterBlockValid(const PrivateBlockHeader* pHeader);

// The validity test of a source DEVMODE: false for a private area of a size
// the driver does not know, for a damaged header of block 50000, for a
// version the area cannot hold and for every field it had to repair (a
// tiling over 5 across or down, a print format, print range, overlap or
// tile count out of range, an unterminated page range). Negative flags
// become 0 without changing the answer. A DEVMODE without the block passes.
bool CheckPosterBlock(CApiPrinterData* pPrinterData, DEVMODEW* pDevMode);

// The block CheckPrivateData adds: no tiling, one tile, everything else 0.
PosterBlock MakeDefaultPosterBlock();

class CControlSetPoster : public CBlockCollection {
 public:
  explicit CControlSetPoster(HINSTANCE hModule);

  // Replaces a damaged or older block 50000 of the current DEVMODE by the
  // default block, or adds one. True when a valid block is present after.
  bool CheckPrivateData(CApiPrinterData* pPrinterData) override;
  // Refreshes the copy and tells the tab.
  void DevModeChanged(CApiPrinterData* pPrinterData) override;
  // Tests pInput's block, then copies it behind the header of pOutput's
  // block. True when bytes were copied.
  bool ConvertPrivateData(CApiPrinterData* pPrinterData, DEVMODEW* pInput, DEVMODEW* pOutput) override;

  // The copy refreshed by DevModeChanged.
  const PosterBlock& GetWorkingCopy() const { return m_working; }

 private:
  bool Convert(CApiPrinterData* pPrinterData, DEVMODEW* pInput, DEVMODEW* pOutput);
  PosterBlock m_working{};
};
