// Arbitrary records of the index-tab accessors (features 12 to 14) on a
// working DEVMODE: the setters clamp what they store, the getters read the
// list back, and block 60004 always fits the private area.
//
// Input: a byte choosing the accessor, then its record (zero-padded to the
// largest record, at most 50 entries).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "framework/settings/driver_control.h"
#include "platform/devmode.h"

struct DriverControlTestAccess {
  static void SetDevMode(CDriverControl& dc, DEVMODEW* pDevMode) {
    dc.m_pDevMode = pDevMode;
    dc.m_pInitialDevMode = pDevMode;
    dc.m_pMainBlock = FindMainBlock(pDevMode);
  }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kRecord = 16 + 1700 * 50;
  if (size < 1 || size > kRecord + 1) return 0;
  static std::vector<BYTE> devmode = [] {
    std::vector<BYTE> d(kDevModeWSize, 0);
    auto* pDm = reinterpret_cast<DEVMODEW*>(d.data());
    pDm->dmSize = kDevModeWPublicSize;
    pDm->dmDriverExtra = kPrivateAreaSize;
    const PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
    std::memcpy(d.data() + kDevModeWPublicSize, &main, sizeof(main));
    return d;
  }();
  static CDriverControl* pControl = [] {
    auto* p = new CDriverControl();
    DriverControlTestAccess::SetDevMode(*p, reinterpret_cast<DEVMODEW*>(devmode.data()));
    return p;
  }();
  std::vector<BYTE> record(kRecord, 0);
  std::memcpy(record.data(), data + 1, size - 1);
  // The entry count stays within the record.
  INT count;
  std::memcpy(&count, record.data() + 12, 4);
  if (count > 50) count = 50;
  std::memcpy(record.data() + 12, &count, 4);
  switch (data[0] % 6) {
    case 0: pControl->SetTabInsert(record.data()); break;
    case 1: pControl->GetTabInsert(record.data()); break;
    case 2: pControl->SetTabInsertCustomSettings(record.data()); break;
    case 3: pControl->GetTabInsertCustomSettings(record.data()); break;
    case 4: pControl->SetTabInsertCustomTabs(record.data()); break;
    default: pControl->GetTabInsertCustomTabs(record.data()); break;
  }
  const PDMAIN* pMain = pControl->GetMainBlock();
  if (!pMain) std::abort();
  const auto& tab = pMain->TabPrintSettings;
  if (tab.szFaceName[31] != 0 && (data[0] % 6) == 2) std::abort();
  if ((data[0] % 6) == 2 && (tab.sFontSize < 1 || tab.sFontSize > 72 || !(tab.fTextShift >= 0 && tab.fTextShift <= 4)))
    std::abort();
  if ((data[0] % 6) == 4 && (tab.sPositions < 1 || tab.sPositions > 15 || !(tab.fExtension >= 1 && tab.fExtension <= 20)))
    std::abort();
  if (tab.sStoredEntries < 0 || tab.sStoredEntries > 50) std::abort();
  return 0;
}
