// Arbitrary bytes as two private areas holding block 60003: the first is
// the current DEVMODE's, which the security collection checks, the second
// another DEVMODE's, converted from and into the checked one. The input
// starts with a flag byte (bit 0: the printer data offers blocks of any
// version and size by id, as another printer-data object may) and the
// length of the first area (little-endian 16 bits). Each DEVMODE lies in a
// buffer of exactly its size, so any copy beyond a block or an area is
// caught by the sanitizer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "../tests/raw_block_lookup.h"
#include "security/ctrlset_coln_security_pkg.h"

namespace {

class FuzzPrinterData : public CPrinterData {
 public:
  bool bRaw = false;
  PrivateBlockHeader* FindPrivateBlockById(DEVMODEW* pDevMode, WORD wMainID) override {
    if (!bRaw) return CPrinterData::FindPrivateBlockById(pDevMode, wMainID);
    return sectest::FindBlockByIdRaw(pDevMode, wMainID);
  }
};

std::vector<BYTE> MakeDevMode(const uint8_t* pArea, size_t cbArea) {
  std::vector<BYTE> dm(kDevModeWPublicSize + cbArea, 0);
  auto* p = reinterpret_cast<DEVMODEW*>(dm.data());
  p->dmSpecVersion = 0x401;
  p->dmSize = kDevModeWPublicSize;
  p->dmDriverExtra = static_cast<WORD>(cbArea);
  if (cbArea) std::memcpy(dm.data() + kDevModeWPublicSize, pArea, cbArea);
  return dm;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const bool bRaw = (data[0] & 1) != 0;
  WORD cbFirst = 0;
  std::memcpy(&cbFirst, data + 1, sizeof(cbFirst));
  data += 3;
  size -= 3;
  if (cbFirst > size) cbFirst = static_cast<WORD>(size);
  const size_t cbSecond = size - cbFirst;
  if (cbFirst > kPrivateAreaSize || cbSecond > kPrivateAreaSize) return 0;

  std::vector<BYTE> first = MakeDevMode(data, cbFirst);
  std::vector<BYTE> second = MakeDevMode(data + cbFirst, cbSecond);

  FuzzPrinterData pd;
  pd.bRaw = bRaw;
  if (!pd.SetCurrentDevModeWForTest(first.data(), first.size())) return 0;
  pd.SetVerifyingForTest(true);
  CCtrlSetColnSecurityPkg coln(nullptr);
  coln.SetPrinterData(&pd);
  coln.CheckPrivateData(&pd);
  DEVMODEW* pCurrent = pd.GetDevModeW();
  if (const PrivateBlockHeader* p = coln.GetBlockReference()) {
    if (!IsSecurityPackageBlockValid(p)) std::abort();
  }
  auto* pSecond = reinterpret_cast<DEVMODEW*>(second.data());
  coln.ConvertPrivateData(&pd, pSecond, pCurrent);
  coln.ConvertPrivateData(&pd, pCurrent, pSecond);
  coln.InvalidateDevMode();
  return 0;
}
