// Arbitrary bytes as two private areas holding block 20000: the first is
// the current DEVMODE's, which the watermark collection checks, the second
// another DEVMODE's, converted from and into the checked one. The input
// starts with a flag byte (bit 0: the printer data offers blocks of any
// version and size by id, as another printer-data object may) and the
// length of the first area (little-endian 16 bits). Each DEVMODE lies in a
// buffer of exactly its size, so any copy beyond a block or an area is
// caught by the sanitizer; every field the check repairs is then in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "devmode_blocks_test_support.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "watermark/control_set_watermark.h"

namespace {

class FuzzPrinterData : public CPrinterData {
 public:
  bool bRaw = false;
  PrivateBlockHeader* FindPrivateBlockById(DEVMODEW* pDevMode, WORD wMainID) override {
    if (!bRaw) return CPrinterData::FindPrivateBlockById(pDevMode, wMainID);
    return zvtest::FindPrivateBlockByIdRaw(pDevMode, wMainID);
  }
};

std::vector<BYTE> MakeDevMode(const uint8_t* pArea, size_t cbArea) {
  std::vector<BYTE> dm = zvtest::DevModeWithArea(static_cast<WORD>(cbArea));
  if (cbArea) std::memcpy(dm.data() + kDevModeWPublicSize, pArea, cbArea);
  return dm;
}

// After a check that passed, the fields it repairs are in range.
void ExpectRepaired(FuzzPrinterData& pd, DEVMODEW* pDevMode) {
  PrivateBlockHeader* p = pd.FindPrivateBlockById(pDevMode, kBlockIdWatermark);
  if (!p) return;
  PrivateBlockHeader h;
  std::memcpy(&h, p, sizeof(h));
  if (h.dwSize < kWatermarkBlockSize || BytesLeftInPrivateArea(pDevMode, p) < kWatermarkBlockSize) return;
  WatermarkBlock b;
  std::memcpy(&b, p, sizeof(b));
  if (b.PageMode < 0 || b.PageMode > 3 || b.Enabled < 0 || b.OnCover < 0) std::abort();
  if (h.wVersion >= 333 && (b.ImageColor < 0 || b.ImageScale < 0 || b.ImageScale > 1000 || b.ImageOpacity < 0 ||
                            b.ImageOpacity > 100))
    std::abort();
  if (h.wVersion >= 309 && (!std::memchr(b.PageList, 0, sizeof(b.PageList))))
    std::abort();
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
  auto* pSecond = reinterpret_cast<DEVMODEW*>(second.data());
  if (CheckWatermarkBlock(&pd, pSecond)) ExpectRepaired(pd, pSecond);
  if (!pd.SetCurrentDevModeWForTest(first.data(), first.size())) return 0;
  pd.SetVerifyingForTest(true);
  CControlSetWatermark coln(nullptr);
  coln.SetPrinterData(&pd);
  coln.CheckPrivateData(&pd);
  DEVMODEW* pCurrent = pd.GetDevModeW();
  if (const PrivateBlockHeader* p = coln.GetBlockReference()) {
    if (!IsWatermarkBlockValid(p)) std::abort();
  }
  coln.ConvertPrivateData(&pd, pSecond, pCurrent);
  coln.ConvertPrivateData(&pd, pCurrent, pSecond);
  coln.DevModeChanged(&pd);
  coln.InvalidateDevMode();
  return 0;
}
