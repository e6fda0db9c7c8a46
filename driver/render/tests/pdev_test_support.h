// A printer for the PDEV's tests: an installed driver whose data file is a
// compiled model file the test writes, the printer's setup record, and
// DEVMODEs with pdMain filled for the device description.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../../framework/tests/printer_data_model_test_support.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/spooler.h"
#include "platform/winddi.h"
#include "render/printer.h"

namespace rtest {

inline constexpr char16_t kDriver[] = u"Morvade RC-1 DN";
inline constexpr char16_t kPrinter[] = u"Render Laser";
inline constexpr char16_t kModelFile[] = u"ZVRC1.MDX";

// pdMain values of the test DEVMODE (portrait A4).
inline constexpr WORD kPaperWidth = 2100;   // tenths of a millimetre
inline constexpr WORD kPaperHeight = 2970;
inline constexpr WORD kOffset = 50;         // printable-area offset, tenths of a millimetre
inline constexpr WORD kAreaWidth = 4800;    // printable area at the base resolution 600
inline constexpr WORD kAreaHeight = 6800;
inline constexpr WORD kLandOffsetX = 60;
inline constexpr WORD kLandOffsetY = 40;
inline constexpr WORD kLandAreaWidth = 6700;
inline constexpr WORD kLandAreaHeight = 4700;

// The model: base resolution 600 x 600, resolution 0 monochrome (kind 1),
// resolution 1 colour (kind 2).
struct ModelOptions {
  DWORD dwFlags190 = 0;     // bit 0: colour device
  DWORD dwFlags194 = 0;
  DWORD dwSpooling206 = 0;
  std::vector<std::u16string> fontFiles;  // 1 or 2 device-font file names
};

inline mdtest::ModelImage BuildModel(const ModelOptions& o = {}) {
  mdtest::ModelImage image;
  const size_t header = image.AddHeader();
  image.Put<WORD>(header + 48, 600);
  image.Put<WORD>(header + 50, 600);
  for (size_t i = 0; i < sizeof(COLORINFO); ++i) image.Put<BYTE>(header + 54 + i, static_cast<BYTE>(i + 1));
  image.Put<DWORD>(header + 190, o.dwFlags190);
  image.Put<DWORD>(header + 194, o.dwFlags194);
  image.Put<DWORD>(header + 206, o.dwSpooling206);
  const size_t mono = image.Add(7, 0, MD_RESOLUTION_SIZE);
  image.Put<BYTE>(mono + 28, 1);
  const size_t colour = image.Add(7, 1, MD_RESOLUTION_SIZE);
  image.Put<BYTE>(colour + 28, 2);
  if (!o.fontFiles.empty()) {
    // Names behind a 24-byte fixed part; offsets of the two names at +16 and
    // +22, the single name at +20.
    std::u16string names;
    std::vector<size_t> at;
    const size_t fixed = o.fontFiles.size() == 1 ? 20 : 24;
    for (const auto& n : o.fontFiles) {
      at.push_back(fixed + names.size() * 2);
      names += n;
      names.push_back(0);
    }
    const size_t rec = image.Add(11, 0, static_cast<DWORD>(fixed + names.size() * 2));
    image.PutBytes(rec + fixed, names.data(), names.size() * 2);
    if (o.fontFiles.size() == 2) {
      image.Put<BYTE>(rec + 16, static_cast<BYTE>(at[0]));
      image.Put<BYTE>(rec + 22, static_cast<BYTE>(at[1]));
    }
  }
  return image;
}

// A DEVMODE with pdMain; quality and y resolution in dpi.
inline std::vector<BYTE> BuildDevMode(SHORT quality, SHORT yres, SHORT orientation, WORD wQualityIndex) {
  std::vector<BYTE> bytes = mdtest::MakeDevMode();
  auto* pdm = reinterpret_cast<DEVMODEW*>(bytes.data());
  pdm->dmPrintQuality = quality;
  pdm->dmYResolution = yres;
  pdm->dmOrientation = orientation;
  pdm->dmScale = 100;
  auto put = [&](size_t offset, WORD w) { std::memcpy(bytes.data() + kDevModeWPublicSize + offset, &w, 2); };
  put(42, kPaperWidth);
  put(44, kPaperHeight);
  put(46, kOffset);
  put(48, kOffset);
  put(50, kAreaWidth);
  put(52, kAreaHeight);
  put(54, kLandOffsetX);
  put(56, kLandOffsetY);
  put(58, kLandAreaWidth);
  put(60, kLandAreaHeight);
  put(406, wQualityIndex);
  return bytes;
}

template <typename T>
void PutMain(std::vector<BYTE>& devmode, size_t offset, T value) {
  std::memcpy(devmode.data() + reinterpret_cast<DEVMODEW*>(devmode.data())->dmSize + offset, &value, sizeof(T));
}

class RenderPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", kModelFile, u"VQUU84RE.DLL", {}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kPrinter, &hPrinter, &defaults));
    setup.dwSize = kPrinterSetupSize;
    setup.dwVersion = kPrinterSetupVersion;
    StoreSetup();
    WriteModel(BuildModel());
  }
  void TearDown() override {
    for (SURFOBJ* pso : locked) EngUnlockSurface(pso);
    for (DHPDEV dhpdev : pdevs) CNtKernel::DrvDisableSurface(dhpdev);
    for (DHPDEV dhpdev : pdevs) CNtKernel::DrvDisablePDEV(dhpdev);
    pdevs.clear();
    for (HDEV hdev : devices) zv::engine::DeleteDevice(hdev);
    if (hPrinter) ClosePrinter(hPrinter);
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
  }

  void StoreSetup() {
    ASSERT_EQ(SetPrinterDataW(hPrinter, kPrinterSetupValueNameW, REG_BINARY, reinterpret_cast<const BYTE*>(&setup),
                              sizeof(setup)),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  void WriteModel(mdtest::ModelImage image, bool bLangLine = false) {
    mdtest::WriteFile(mdtest::DriverFolder() + kModelFile, mdtest::CompiledModelFile(image.Bytes(), bLangLine));
  }

  // DrvEnablePDEV as the engine calls it; the PDEV is disabled after the test.
  CPrinter* Enable(std::vector<BYTE>& devmode, LPCWSTR pszName = kPrinter) {
    gdi = {};
    dev = {};
    DHPDEV dhpdev = CNtKernel::DrvEnablePDEV(reinterpret_cast<DEVMODEW*>(devmode.data()), const_cast<LPWSTR>(pszName),
                                             0, nullptr, sizeof(gdi), reinterpret_cast<ULONG*>(&gdi), sizeof(dev),
                                             &dev, nullptr, nullptr, hPrinter);
    if (dhpdev) pdevs.push_back(dhpdev);
    return reinterpret_cast<CPrinter*>(dhpdev);
  }

  // The driver's waits (setup-record retries, a job's retries while no
  // feature set loads) move a manual clock instead of taking real time.
  zv::clock::ScopedManualClock clock_;
  // Enable, complete, surface: what the engine does for a device context.
  // The surface stays locked, and everything is undone after the test.
  SURFOBJ* OpenDevice(std::vector<BYTE>& devmode, CPrinter** ppPrinter) {
    HDEV hdev = zv::engine::CreateDevice();
    devices.push_back(hdev);
    DHPDEV dhpdev = CNtKernel::DrvEnablePDEV(reinterpret_cast<DEVMODEW*>(devmode.data()),
                                             const_cast<LPWSTR>(kPrinter), 0, nullptr, sizeof(gdi),
                                             reinterpret_cast<ULONG*>(&gdi), sizeof(dev), &dev, hdev, nullptr,
                                             hPrinter);
    if (!dhpdev) return nullptr;
    pdevs.push_back(dhpdev);
    zv::engine::BindDevice(hdev, dhpdev);
    CNtKernel::DrvCompletePDEV(dhpdev, hdev);
    HSURF hsurf = CNtKernel::DrvEnableSurface(dhpdev);
    if (!hsurf) return nullptr;
    *ppPrinter = reinterpret_cast<CPrinter*>(dhpdev);
    SURFOBJ* pso = EngLockSurface(hsurf);
    locked.push_back(pso);
    return pso;
  }

  HANDLE hPrinter = nullptr;
  alignas(8) PRINTER_SETUP setup{};
  GDIINFO gdi{};
  DEVINFO dev{};
  std::vector<DHPDEV> pdevs;
  std::vector<HDEV> devices;
  std::vector<SURFOBJ*> locked;
};

}  // namespace rtest
