// Block 60003 for the tests: DEVMODEs holding it, its fields, and a
// printer-data object that reaches the security module's own strings
// through the printer's module manager.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/module_mgr_impl.h"
#include "framework/private_block.h"
#include "devmode_blocks_test_support.h"
#include "printer_data_values_test_support.h"

namespace sectest {

// DEVMODEs and blocks in them: the feature modules' own helpers.
using zvtest::DevModeWithArea;
using zvtest::PutPrivateBlock;

// The fields of a block a user has set (offsets of SecurityPackageBlock).
inline void PutUserFields(std::vector<BYTE>& dm, DWORD blockOffset, DWORD cbBlock) {
  SecurityPackageBlock b{};
  b.nPageMode = 3;
  b.bSecurityOn = 1;
  std::memcpy(b.wszDefinitionName, u"Mine", sizeof(u"Mine"));
  std::strcpy(b.szPageList, "1,3");
  b.dwReserved = 5;
  b.bPrintOnCover = 1;
  b.nSecurityType = 2;
  b.nSWMIndex = 7;
  b.nIDTIndex = 1;
  const DWORD cb = std::min<DWORD>(cbBlock, sizeof(b)) - kPrivateBlockHeaderSize;
  std::memcpy(dm.data() + kDevModeWPublicSize + blockOffset + kPrivateBlockHeaderSize,
              reinterpret_cast<const BYTE*>(&b) + kPrivateBlockHeaderSize, cb);
}

inline SecurityPackageBlock ReadBlock(const void* p) {
  SecurityPackageBlock b;
  std::memcpy(&b, p, sizeof(b));
  return b;
}

inline std::u16string NameOf(const SecurityPackageBlock& b) {
  size_t n = 0;
  while (n < 40 && b.wszDefinitionName[n]) ++n;
  return std::u16string(b.wszDefinitionName, n);
}

// The printer data of the printer the module was installed for: the driver
// folder and module manager the security module's strings are found
// through, the language and setup record the test sets.
class SecurityPrinterData : public mdtest::CValuesPrinterData {
 public:
  CModuleMgr* pMgr = nullptr;
  std::u16string folder;
  INT nPlatform = 0;
  CModuleMgr* GetModuleMgr() override { return pMgr; }
  LPCWSTR GetDriverDirectory() override { return folder.c_str(); }
  INT GetPlatform() override { return nPlatform; }
};

}  // namespace sectest
