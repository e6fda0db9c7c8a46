// Arbitrary bytes as a stored or handed-in profile DEVMODE, merged block by
// block into a fresh default: as a profile the profile module hands in (a
// buffer of exactly its size), and as a stored default in a buffer of the
// current DEVMODE's size. The merged DEVMODE must describe no more bytes
// than its buffer holds, and its block chain must stay within its private
// area.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/devmode_check.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"

namespace {

constexpr WORD kV = kPrivateBlockVersion;

std::vector<BYTE> Default() {
  std::vector<BYTE> bytes(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(bytes.data());
  pDevMode->dmSpecVersion = 0x401;
  pDevMode->dmDriverVersion = 0x103;
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  const struct {
    WORD id;
    WORD sub;
    DWORD size;
  } blocks[] = {{kBlockIdMain, 0, kMainBlockSize},   {kBlockIdPdlSetting, 0, kPdlSettingBlockSize},
                {kBlockIdPrologEpilog, 0, 64},        {kBlockIdWatermark, 0, kWatermarkBlockSize},
                {kBlockIdSecurityPackage, 0, 204},    {kBlockIdPlugIn, 7, 40},
                {kBlockIdPlugIn, 9, 40}};
  size_t at = kDevModeWPublicSize;
  for (const auto& b : blocks) {
    const PrivateBlockHeader header{kPrivateBlockSignature, b.id, b.sub, kV, 0, b.size};
    std::memcpy(&bytes[at], &header, sizeof(header));
    at += b.size;
  }
  return bytes;
}

std::vector<BYTE> Model() {
  std::vector<BYTE> image;
  auto add = [&image](WORD section, WORD index, DWORD length) {
    const size_t at = image.size();
    image.resize(at + length, 0);
    const ModelDataRecord header{section, index, length, MD_SIGNATURE};
    std::memcpy(&image[at], &header, sizeof(header));
    return at;
  };
  add(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE);
  const WORD ids[] = {9, 5, 1};
  for (WORD i = 0; i < 3; ++i) std::memcpy(&image[add(MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE) + 16], &ids[i], 2);
  return image;
}

class CFuzzPrinterData : public CPrinterData {
 public:
  PRINTER_SETUP setup{};
  DEVMODEW* CreateDefaultDevMode() override {
    if (GetDevModeSizeW() != kDevModeWSize) {
      static const std::vector<BYTE> kDefault = Default();
      SetCurrentDevModeWForTest(kDefault.data(), kDefault.size());
    }
    return GetDevModeW();
  }
  bool ConvertPrivateData(DEVMODEW*, DEVMODEW*) override { return true; }
  DWORD NotifyPrivateDataChanged() override { return 0; }
  PRINTER_SETUP* GetPrinterSetup() override { return &setup; }
};

// The DEVMODE in the buffer describes no more than the buffer and its block
// chain ends within its private area.
void CheckSound(const std::vector<BYTE>& buffer, bool bWasSound) {
  DWORD cb = 0;
  const bool bSound = IsDevModeWithinBuffer(buffer.data(), buffer.size(), DevModeCharSet::kWide, &cb);
  if (bWasSound && !bSound) std::abort();
  if (!bSound) return;
  const auto* pDevMode = reinterpret_cast<const DEVMODEW*>(buffer.data());
  if (GetPrivateAreaUsedSize(buffer.data() + pDevMode->dmSize, pDevMode->dmDriverExtra) > pDevMode->dmDriverExtra)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<BYTE> kModel = Model();
  CFuzzPrinterData pd;
  pd.SetModelDataForTest(kModel.data(), static_cast<DWORD>(kModel.size()));
  pd.setup.bPdlId = size % 2 ? 7 : 0;
  pd.SetApplicationProfile(1, "Fuzz");

  // A profile handed in: a buffer of exactly the input's size.
  std::vector<BYTE> profile(data, data + size);
  const bool bSound = IsDevModeWithinBuffer(profile.data(), profile.size(), DevModeCharSet::kWide);
  pd.RestorePlugInsProfile(reinterpret_cast<DEVMODEW*>(profile.data()), static_cast<DWORD>(profile.size()));
  CheckSound(profile, bSound);
  if (bSound) pd.GetPlugInAddr(reinterpret_cast<DEVMODEW*>(profile.data()), kBlockIdWatermark);

  // A stored default, read into a buffer of the current size.
  if (!pd.CreateDefaultDevMode()) std::abort();
  std::vector<BYTE> stored(kDevModeWSize, 0);
  if (size) std::memcpy(stored.data(), data, size < stored.size() ? size : stored.size());
  pd.RestorePlugIns(reinterpret_cast<DEVMODEW*>(stored.data()), static_cast<DWORD>(stored.size()), 1);
  CheckSound(stored, true);
  return 0;
}
