// CCtrlSetColnSecurityPkg: the security module's control-set collection.
// The printer data loads it in every process that validates or converts a
// DEVMODE, so it keeps block 60003 present, current and valid: it upgrades
// blocks of versions 284 to 345, replaces a missing or damaged block by the
// default one, and converts the block from one DEVMODE into another. It owns
// the module's tab, ApiCtrlSetSecurityPkg, handed out on either sheet.
//
// Block 60003 is outside input (any DEVMODE of any application): every copy
// stays within both blocks and within the bytes left in each private area.
#pragma once

#include "framework/block_collection.h"
#include "framework/private_block.h"
#include "platform/types.h"

class CResourceHandler;

// The block's current layout is the only valid one: signature 'JtPd',
// version 346 and 204 bytes.
bool IsSecurityPackageBlockValid(const PrivateBlockHeader* pHeader);

class CCtrlSetColnSecurityPkg : public CBlockCollection {
 public:
  explicit CCtrlSetColnSecurityPkg(HINSTANCE hSetModule);
  ~CCtrlSetColnSecurityPkg() override;

  // Finds, upgrades, validates or creates block 60003 in the printer data's
  // current DEVMODE. True when a valid block is present afterwards.
  bool CheckPrivateData(CApiPrinterData* pPrinterData) override;
  // Looks the block up again and, when there is one, tells the tab.
  void DevModeChanged(CApiPrinterData* pPrinterData) override;
  // Copies block 60003 of pInput behind the header of pOutput's block 60003
  // (no more than either block holds) and brings versions 284 to 293 to the
  // later name rule. True when bytes were copied.
  bool ConvertPrivateData(CApiPrinterData* pPrinterData, DEVMODEW* pInput, DEVMODEW* pOutput) override;

  bool HasStringLoader() const { return m_pStrings != nullptr; }

 private:
  // Step 5.2 of the check: the loader over the module's "Strings" tables.
  bool OpenStrings(CApiPrinterData* pPrinterData);
  // String 8016 into the block's name field (cut to 39 characters).
  void SetDefaultName(BYTE* pBlock, bool bSuffix, CApiPrinterData* pPrinterData);
  bool AddDefaultBlock(CApiPrinterData* pPrinterData);
  bool Convert(CApiPrinterData* pPrinterData, DEVMODEW* pInput, DEVMODEW* pOutput);

  CResourceHandler* m_pStrings = nullptr;
};
