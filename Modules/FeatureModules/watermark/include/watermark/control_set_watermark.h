// CControlSetWatermark: the watermark module's control-set collection. The
// printer data loads it whenever it validates or converts a DEVMODE, so it
// keeps block 20000 present, current and valid: it upgrades blocks of
// versions 284 to 345, replaces a missing or damaged block by the default
// one, repairs fields out of range and converts the block from one DEVMODE
// into another. It owns the module's tab (none yet: GetControlSet answers
// null).
//
// Block 20000 is outside input (any DEVMODE of any application): every
// field read or repaired lies within the block's dwSize and the private
// area, and every copy stays within the destination block's room.
#pragma once

#include "framework/block_collection.h"
#include "framework/private_block.h"
#include "platform/types.h"

// The current layout is the only valid one: signature 'JtPd', version 346
// and 836 bytes.
bool IsWatermarkBlockValid(const PrivateBlockHeader* pHeader);

// The block check of a source DEVMODE: false for a private area of a size
// the driver does not know, for a damaged header of block 20000 or for a
// version whose layout the area cannot hold. Fields out of range are
// repaired in place in any case. A DEVMODE without the block passes.
bool CheckWatermarkBlock(CApiPrinterData* pPrinterData, DEVMODEW* pDevMode);

class CControlSetWatermark : public CBlockCollection {
 public:
  explicit CControlSetWatermark(HINSTANCE hModule);

  // Upgrades, replaces or creates block 20000 in the printer data's current
  // DEVMODE. True when a valid block is present afterwards.
  bool CheckPrivateData(CApiPrinterData* pPrinterData) override;
  // Refreshes the working copy and tells the tab.
  void DevModeChanged(CApiPrinterData* pPrinterData) override;
  // Checks pInput's block, then copies it behind the header of pOutput's
  // block and brings older versions to the current field rules. True when
  // bytes were copied.
  bool ConvertPrivateData(CApiPrinterData* pPrinterData, DEVMODEW* pInput, DEVMODEW* pOutput) override;

  // The copy refreshed by DevModeChanged.
  const WatermarkBlock& GetWorkingCopy() const { return m_working; }

 private:
  bool AddDefaultBlock(CApiPrinterData* pPrinterData);
  bool Convert(CApiPrinterData* pPrinterData, DEVMODEW* pInput, DEVMODEW* pOutput);
  WatermarkBlock m_working{};
};

// The default name into a 40-character field: string 1910 of the printer
// data, followed by " 1" unless the user interface is Japanese, cut to 39
// characters and terminated.
void MakeDefaultWatermarkName(CApiPrinterData* pPrinterData, WCHAR (&name)[40]);
