// The watermark and security-watermark selections (features 110 and 120),
// EMF spooling and the status monitor (130, 131) over an arbitrary private
// area and an arbitrary 168-byte record. The DEVMODE lies in a buffer of
// exactly its size and the record in one of exactly 168 bytes, so that any
// access past either is a fault; every block keeps its header and size.
//
// Input: a byte choosing the accessor, 168 bytes of record, then the private
// area (at most kPrivateAreaSize bytes).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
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
  constexpr size_t kRecord = 168;
  if (size < 1 + kRecord || size > 1 + kRecord + kPrivateAreaSize) return 0;
  const size_t cbArea = size - 1 - kRecord;
  const size_t cbDevMode = kDevModeWPublicSize + cbArea;
  std::unique_ptr<BYTE[]> devmode(new BYTE[cbDevMode]);
  std::memset(devmode.get(), 0, kDevModeWPublicSize);
  auto* pDm = reinterpret_cast<DEVMODEW*>(devmode.get());
  pDm->dmSpecVersion = 0x401;
  pDm->dmSize = kDevModeWPublicSize;
  pDm->dmDriverExtra = static_cast<WORD>(cbArea);
  std::memcpy(devmode.get() + kDevModeWPublicSize, data + 1 + kRecord, cbArea);
  std::unique_ptr<BYTE[]> record(new BYTE[kRecord]);
  std::memcpy(record.get(), data + 1, kRecord);
  const std::vector<BYTE> before(devmode.get(), devmode.get() + cbDevMode);

  CDriverControl dc;
  DriverControlTestAccess::SetDevMode(dc, pDm);
  BOOL flag = FALSE;
  bool read = false;
  switch (data[0] % 8) {
    case 0: dc.SetWMarkSelection(record.get()); break;
    case 1: read = dc.GetWMarkSelection(record.get()) != FALSE; break;
    case 2: dc.SetSWMarkSelection(record.get()); break;
    case 3: read = dc.GetSWMarkSelection(record.get()) != FALSE; break;
    case 4: dc.SetEMFSpooling(record[0]); break;
    case 5: dc.GetEMFSpooling(&flag); break;
    case 6: dc.SetStatusMonitor(record[0]); break;
    default: dc.GetStatusMonitor(&flag); break;
  }
  // Headers and the public part stay as they were: the accessors move
  // fields only.
  if (std::memcmp(devmode.get(), before.data(), kDevModeWPublicSize) != 0) std::abort();
  for (WORD id : {kBlockIdWatermark, kBlockIdSecurityWatermark, kBlockIdSecurityPackage, kBlockIdMain}) {
    const PrivateBlockHeader* p = FindDevModeBlock(pDm, id, 0);
    if (!p) continue;
    const size_t at = reinterpret_cast<const BYTE*>(p) - devmode.get();
    if (std::memcmp(devmode.get() + at, before.data() + at, sizeof(PrivateBlockHeader)) != 0) std::abort();
  }
  // A selection read is terminated within its fields (a refused read leaves
  // the caller's record as it was).
  if (read) {
    if (std::memchr(record.get() + 8, 0, 80) == nullptr || std::memchr(record.get() + 88, 0, 80) == nullptr)
      std::abort();
  }
  return 0;
}
