// The input of the fuzz targets of the feature modules' block collections
// (watermark, poster, security): arbitrary bytes as two private areas, the
// first the current DEVMODE's, which the collection checks, the second
// another DEVMODE's, converted from and into the checked one. The input
// starts with a flag byte (bit 0: the printer data offers blocks of any
// version and size by id, as another printer-data object may) and the
// length of the first area (little-endian 16 bits). Each DEVMODE lies in a
// buffer of exactly its size, so any copy beyond a block or an area is
// caught by the sanitizer.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "devmode_blocks_test_support.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"

namespace zvtest {

class FuzzPrinterData : public CPrinterData {
 public:
  bool bRaw = false;
  PrivateBlockHeader* FindPrivateBlockById(DEVMODEW* pDevMode, WORD wMainID) override {
    if (!bRaw) return CPrinterData::FindPrivateBlockById(pDevMode, wMainID);
    return FindPrivateBlockByIdRaw(pDevMode, wMainID);
  }
};

// The two DEVMODEs of an input and the lookup its flag asks for.
struct BlockFuzzInput {
  bool bRaw = false;
  std::vector<BYTE> first;
  std::vector<BYTE> second;
  DEVMODEW* Second() { return reinterpret_cast<DEVMODEW*>(second.data()); }
};

// False for an input too short for its flag and length, or with an area
// larger than the driver's.
inline bool ReadBlockFuzzInput(const uint8_t* data, size_t size, BlockFuzzInput* pInput) {
  if (size < 3) return false;
  pInput->bRaw = (data[0] & 1) != 0;
  WORD cbFirst = 0;
  std::memcpy(&cbFirst, data + 1, sizeof(cbFirst));
  data += 3;
  size -= 3;
  if (cbFirst > size) cbFirst = static_cast<WORD>(size);
  const size_t cbSecond = size - cbFirst;
  if (cbFirst > kPrivateAreaSize || cbSecond > kPrivateAreaSize) return false;
  pInput->first = DevModeWithArea(cbFirst);
  if (cbFirst) std::memcpy(pInput->first.data() + kDevModeWPublicSize, data, cbFirst);
  pInput->second = DevModeWithArea(static_cast<WORD>(cbSecond));
  if (cbSecond) std::memcpy(pInput->second.data() + kDevModeWPublicSize, data + cbFirst, cbSecond);
  return true;
}

// The first DEVMODE made current and checked by a collection of type Coln,
// whose block then passes isValid (else the target aborts); the block
// converted from the second DEVMODE and back, the collection told of the
// change and its reference dropped.
template <typename Coln>
void RunBlockCollection(FuzzPrinterData& pd, BlockFuzzInput& input, bool (*isValid)(const PrivateBlockHeader*)) {
  if (!pd.SetCurrentDevModeWForTest(input.first.data(), input.first.size())) return;
  pd.SetVerifyingForTest(true);
  Coln coln(nullptr);
  coln.SetPrinterData(&pd);
  coln.CheckPrivateData(&pd);
  DEVMODEW* pCurrent = pd.GetDevModeW();
  if (const PrivateBlockHeader* p = coln.GetBlockReference()) {
    if (!isValid(p)) std::abort();
  }
  coln.ConvertPrivateData(&pd, input.Second(), pCurrent);
  coln.ConvertPrivateData(&pd, pCurrent, input.Second());
  coln.DevModeChanged(&pd);
  coln.InvalidateDevMode();
}

}  // namespace zvtest
