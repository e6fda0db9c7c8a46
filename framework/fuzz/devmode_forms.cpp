// Arbitrary bytes as a stored DEVMODE that passed the entry check: made
// current, converted to the single-byte form and back, given the TrueType
// decision, the output tray of a profile and the model's resolution, and its
// private area set again; and as a stored list of application profiles.
// The DEVMODE lies in a buffer of exactly dmSize + dmDriverExtra bytes, so
// any read or write past it is a fault.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/devmode_check.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"

namespace {

// A model that takes every branch: a colour model past the device-font
// threshold, three resolutions, output bins with a repeated id, entry codes
// and a PDL quality table.
std::vector<BYTE> Model() {
  std::vector<BYTE> image;
  auto add = [&image](WORD section, WORD index, DWORD length) {
    const size_t at = image.size();
    image.resize(at + length, 0);
    const ModelDataRecord header{section, index, length, MD_SIGNATURE};
    std::memcpy(&image[at], &header, sizeof(header));
    return at;
  };
  auto put16 = [&image](size_t at, WORD v) { std::memcpy(&image[at], &v, 2); };
  auto put32 = [&image](size_t at, DWORD v) { std::memcpy(&image[at], &v, 4); };
  const size_t h = add(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE);
  put32(h + 190, 0x1);
  put32(h + 194, 1u << 5);
  put32(h + 198, 1u << 30);
  put16(h + 250, 40);
  put16(h + 34, 1);
  const WORD res[] = {600, 300, 1200};
  for (WORD i = 0; i < 3; ++i) {
    const size_t at = add(MD_SECTION_RESOLUTION, i, MD_RESOLUTION_SIZE);
    put16(at + 14, res[i]);
    put16(at + 16, res[i]);
  }
  const WORD bins[] = {7, 9, 7};
  for (WORD i = 0; i < 3; ++i) put16(add(MD_SECTION_OUTPUT_BIN, i, MD_OUTPUT_BIN_SIZE) + 14, bins[i]);
  const size_t e = add(MD_SECTION_ENTRY_CODE, 0, MD_ENTRY_CODE_SIZE);
  put32(e + 20, 0b110);
  const size_t q = add(MD_SECTION_PDL_QUALITY, 0, MD_PDL_QUALITY_SIZE);
  put16(q + 14, 2);
  put16(q + 16, 1);
  put16(q + 18, 3);
  put16(q + 32, 0b111);
  put16(q + 40, 1);
  return image;
}

class CFuzzPrinterData : public CPrinterData {
 public:
  PRINTER_SETUP setup{};
  PRINTER_SETUP* GetPrinterSetup() override { return &setup; }
  bool VerifyPrivateDevModeData() override { return true; }
  DWORD NotifyPrivateDataChanged() override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<BYTE> model = Model();

  DWORD dwIndex = 0;
  CPrinterData::FindProfileAppEntry(data, static_cast<DWORD>(size), static_cast<DWORD>(size / 616 + 2),
                                    "c:\\apps\\editor.exe", &dwIndex);

  DWORD cb = 0;
  if (!IsDevModeWithinBuffer(data, size, DevModeCharSet::kWide, &cb)) return 0;
  std::unique_ptr<BYTE[]> copy(new BYTE[cb]);
  std::memcpy(copy.get(), data, cb);

  CFuzzPrinterData pd;
  pd.setup.bPdlId = size > 0 ? static_cast<BYTE>(data[size - 1] % 14) : 0;
  if (!pd.SetModelDataForTest(model.data(), static_cast<DWORD>(model.size()))) std::abort();
  if (!pd.SetCurrentDevModeWForTest(copy.get(), cb)) std::abort();

  pd.ApplyTrueTypeOptionRule(pd.GetDevModeW());
  pd.ResolveOutputTrayId(pd.GetDevModeW());
  pd.ReleaseOutputBinTable();
  pd.SyncDevModeResolution();
  pd.IsCurrentPrivateDataValid();
  if (!pd.DevModeWToA()) return 0;
  pd.FreeDevModeW();
  if (!pd.DevModeAToW()) return 0;
  pd.SyncDevModeResolution();

  // The private area of the input as the new private data.
  const auto* pIn = reinterpret_cast<const DEVMODEW*>(copy.get());
  if (pIn->dmSize <= cb) pd.SetPrivateData(copy.get() + pIn->dmSize, cb - pIn->dmSize);
  pd.DevModeWToA();
  return 0;
}
