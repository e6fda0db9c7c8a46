// Arbitrary bytes as a DEVMODE handed to the constraint checker. The bytes
// go through the entry check every DEVMODE from outside gets (its sizes must
// lie within the bytes received), then lie in a heap buffer of exactly the
// size the DEVMODE claims, so a read or write past it shows under
// AddressSanitizer. The printer is the demo-like small model built below;
// the first two bytes choose its PDL class and some setup bits.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/devmode_check.h"
#include "framework/dm_constraint.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"

namespace {

class FuzzPrinterData : public CPrinterData {
 public:
  alignas(8) PRINTER_SETUP setup{};
  PRINTER_SETUP* GetPrinterSetup() override { return &setup; }
  WORD GetLanguageId() override { return 1033; }
  bool GetPrinterRegData(LPCSTR, LPVOID, LPDWORD pcb) override {
    if (pcb) *pcb = 0;
    return false;
  }
  bool IsThisClient() override { return false; }
  DEVMODEW* GetDefaultSettingFromRegW() override { return nullptr; }
};

void AddRecord(std::vector<BYTE>& image, WORD section, WORD index, DWORD length,
               std::initializer_list<std::pair<DWORD, DWORD>> words) {
  const size_t at = image.size();
  image.resize(at + length, 0);
  const ModelDataRecord header{section, index, length, MD_SIGNATURE};
  std::memcpy(&image[at], &header, sizeof(header));
  for (const auto& [offset, value] : words) {
    if (offset + 2 <= length) std::memcpy(&image[at + offset], &value, offset + 4 <= length ? 4 : 2);
  }
}

std::vector<BYTE> SmallModel() {
  std::vector<BYTE> image;
  AddRecord(image, MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE,
            {{190, (1u << 16) | (1u << 11) | (1u << 13) | (1u << 3)}, {198, (1u << 7) | (1u << 29)}, {210, 1u << 17}});
  AddRecord(image, MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE, {{12, 380}, {16, 9}, {24, 2100}, {26, 2970}, {44, 0x0101}});
  AddRecord(image, MD_SECTION_MEDIA_SIZE, 1, MD_MEDIA_SIZE_SIZE, {{12, 385}, {16, 1}, {24, 2159}, {26, 2794}, {44, 0x0101}});
  AddRecord(image, MD_SECTION_MEDIA_TYPE, 0, MD_MEDIA_TYPE_SIZE, {{14, 1}, {16, 0x0101}});
  AddRecord(image, MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE, {{14, 1}, {16, 3}, {32, 4320}, {36, 2970}, {44, 0x0101}});
  AddRecord(image, MD_SECTION_OUTPUT_BIN, 0, MD_OUTPUT_BIN_SIZE, {});
  AddRecord(image, MD_SECTION_OUTPUT_BIN, 1, MD_OUTPUT_BIN_SIZE, {{14, 20}, {16, 1}, {18, 1}});
  AddRecord(image, MD_SECTION_ENTRY_CODE, 0, MD_ENTRY_CODE_SIZE, {{16, 1}, {20, 3}});
  AddRecord(image, MD_SECTION_FINISHER, 0, MD_FINISHER_SIZE, {});
  AddRecord(image, MD_SECTION_FINISHER, 1, MD_FINISHER_SIZE, {{12, 0x0100}, {16, 1}, {18, 0x0101}});
  AddRecord(image, MD_SECTION_PDL_QUALITY, 0, MD_PDL_QUALITY_SIZE, {{12, 5}, {36, 2}, {40, 1}, {42, 2}, {44, 3}});
  AddRecord(image, MD_SECTION_MEDIA_SIZE_PDL, 0, MD_MEDIA_SIZE_PDL_SIZE, {{12, 5}, {14, 9}, {20, 2000}, {22, 2800}});
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<BYTE> image = SmallModel();
  static FuzzPrinterData* pd = [] {
    auto* p = new FuzzPrinterData();
    p->setup.dwSize = kPrinterSetupSize;
    p->setup.dwVersion = kPrinterSetupVersion;
    if (!p->SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()))) std::abort();
    // The printer's current settings: a DEVMODE with pdMain only.
    std::vector<BYTE> current(kDevModeWSize, 0);
    auto* pCurrent = reinterpret_cast<DEVMODEW*>(current.data());
    pCurrent->dmSize = kDevModeWPublicSize;
    pCurrent->dmDriverExtra = kPrivateAreaSize;
    const PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
    std::memcpy(current.data() + kDevModeWPublicSize, &main, sizeof(main));
    if (!p->SetCurrentDevModeWForTest(current.data(), current.size())) std::abort();
    return p;
  }();
  if (size < 2) return 0;
  pd->setup.bPdlId = static_cast<BYTE>(data[0] % 14);
  pd->setup.dwOptionFlags = (data[1] & 1u) | ((data[1] & 2u) << 8) | ((data[1] & 4u) ? (1u << 21) : 0);
  data += 2;
  size -= 2;
  DWORD cbDevMode = 0;
  if (!IsDevModeWithinBuffer(data, size, DevModeCharSet::kWide, &cbDevMode)) return 0;
  // At least the public part, as the entry points ask.
  if (cbDevMode < sizeof(DEVMODEW)) return 0;
  auto buffer = std::make_unique<BYTE[]>(cbDevMode);
  std::memcpy(buffer.get(), data, cbDevMode);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(buffer.get());
  CDMConstraint checker(pd);
  const HRESULT hr = checker.ResolveConstraints(pDevMode);
  if (hr != S_OK && hr != S_FALSE) std::abort();
  if (hr == S_FALSE && std::memcmp(buffer.get(), data, cbDevMode) != 0) std::abort();
  checker.IsDuplexAvailable(nullptr, true);
  checker.IsStapleAvailable(pDevMode);
  checker.IsLongPaper();
  return 0;
}
