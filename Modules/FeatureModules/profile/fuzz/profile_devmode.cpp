// Arbitrary bytes as a stored profile DEVMODE, in a buffer of exactly their
// size: the restore steps turn its codes into a small model's indexes and
// the conversion turns them back, all within the bytes held; a pdMain found
// lies wholly inside the private area; then its blocks are rebuilt on the
// current layout within the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/modeldata/record.h"
#include "printer_data_model_test_support.h"
#include "profile/profile_devmode.h"

namespace {

mdtest::CTestPrinterData& Printer() {
  static std::unique_ptr<mdtest::CTestPrinterData> pd = [] {
    static mdtest::ModelImage image;
    const size_t h = image.AddHeader();
    image.Put<DWORD>(h + 202, 1u << 22);
    const WORD sizes[] = {1, 9, 11, 70};
    for (WORD i = 0; i < 4; ++i) {
      const size_t r = image.Add(MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE);
      image.Put<WORD>(r + offsetof(MDMediaSizeRecord, wValueId), sizes[i]);
      const size_t s = image.Add(MD_SECTION_PAPER_SOURCE, i, MD_PAPER_SOURCE_SIZE);
      image.Put<WORD>(s + offsetof(MDPaperSourceRecord, wValueId), static_cast<WORD>(i + 1));
      const size_t b = image.Add(MD_SECTION_OUTPUT_BIN, i, MD_OUTPUT_BIN_SIZE);
      image.Put<WORD>(b + offsetof(MDOutputBinRecord, wValueId), static_cast<WORD>(260 + i));
    }
    auto p = std::make_unique<mdtest::CTestPrinterData>();
    if (!p->SetModelDataForTest(image.Bytes().data(), image.Size())) std::abort();
    return p;
  }();
  return *pd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // As read from the store: used only when it fits its bytes, grown to
  // the current size when shorter.
  {
    static const std::vector<BYTE> current = [] {
      std::vector<BYTE> dm(kDevModeWPublicSize + kMainBlockSize, 0);
      auto* p = reinterpret_cast<DEVMODEW*>(dm.data());
      p->dmSize = kDevModeWPublicSize;
      p->dmDriverExtra = static_cast<WORD>(kMainBlockSize);
      return dm;
    }();
    bool bGrown = false;
    const std::vector<BYTE> ready =
        ReadyStoredDevMode(data, static_cast<DWORD>(size), static_cast<DWORD>(current.size()),
                           reinterpret_cast<const DEVMODEW*>(current.data()), &bGrown);
    if (!ready.empty()) {
      const auto* p = reinterpret_cast<const DEVMODEW*>(ready.data());
      if (static_cast<size_t>(p->dmSize) + p->dmDriverExtra > ready.size()) std::abort();
    }
  }
  std::vector<BYTE> bytes(data, data + size);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(bytes.data());
  const DWORD cb = static_cast<DWORD>(bytes.size());
  if (PDMAIN* pMain = ProfileMain(size ? pDevMode : nullptr, cb)) {
    const BYTE* p = reinterpret_cast<const BYTE*>(pMain);
    if (p < bytes.data() || p + sizeof(PDMAIN) > bytes.data() + bytes.size()) std::abort();
  }
  if (size < offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD)) return 0;
  mdtest::CTestPrinterData& pd = Printer();
  CProfileDevModeConverter converter(&pd, pd.GetModelHeader(), nullptr);
  converter.RestorePrintSize(pDevMode, cb);
  converter.RestoreOutputBin(pDevMode, cb);
  converter.RestorePaperSize(pDevMode, cb);
  converter.RestoreLeanPrint(pDevMode, cb);
  converter.ConvertDevMode(pDevMode, cb);

  // The current layout: pdMain, a watermark-sized block and a 16-byte one.
  static std::vector<BYTE> current = [] {
    std::vector<BYTE> dm(kDevModeWPublicSize + kMainBlockSize + 836 + 16, 0);
    auto* p = reinterpret_cast<DEVMODEW*>(dm.data());
    p->dmSize = kDevModeWPublicSize;
    p->dmDriverExtra = static_cast<WORD>(kMainBlockSize + 836 + 16);
    const PrivateBlockHeader blocks[] = {{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize},
                                         {kPrivateBlockSignature, kBlockIdWatermark, 0, kPrivateBlockVersion, 0, 836},
                                         {kPrivateBlockSignature, kBlockIdProfile, 0, 256, 0, 16}};
    DWORD at = kDevModeWPublicSize;
    for (const PrivateBlockHeader& h : blocks) {
      std::memcpy(dm.data() + at, &h, sizeof(h));
      at += h.dwSize;
    }
    return dm;
  }();
  bool bFromTabs = false;
  if (RestorePlugInBlocks(pDevMode, cb, reinterpret_cast<DEVMODEW*>(current.data()),
                          static_cast<DWORD>(current.size()), nullptr, &bFromTabs)) {
    if (static_cast<DWORD>(pDevMode->dmSize) + pDevMode->dmDriverExtra > cb) std::abort();
  }
  return 0;
}
