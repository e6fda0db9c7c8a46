// The panel's 3-D pictures over the 3-D drawer stand-in: a printer of a
// driver whose folder holds the drawer (or one of its variants), a model
// header of the device class and family a test chooses, the drawer's call
// log, the machine-wide switches and the per-user values.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "framework/dll_cache.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "module_library_test_support.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/ui_snapshot.h"
#include "platform/wingdi_raster.h"
#include "printer_data_model_test_support.h"
#include "uifeat/panel_3d.h"

namespace {

constexpr char16_t kSharedFiles[] = u"SOFTWARE\\Morvade Quel\\Shared Files";

using PfnLog = const char* (*)();
using PfnClear = void (*)();

class Panel3DTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DLM_Initialize();
    // The driver folder comes with the first driver.
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"Morvade Panel3D Test", u"VQUC84RE.DLL", u"PANEL3D.XML", u"VQUU84RE.DLL",
                                              {u"VQUC84RE.DLL", u"VQ3M84RE.DLL"}));
    for (const char16_t* m : {u"VQ3M84RE.DLL", u"VQ3MNA84.DLL", u"VQ3MNK84.DLL", u"VQ3MCR84.DLL", u"VQ3MDM84.DLL"})
      ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, m));
  }
  void SetUp() override { RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSharedFiles); }
  void TearDown() override {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSharedFiles);
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
    for (HMODULE h : m_loaded) FreeLibrary(h);
    if (m_hPage) DestroyWindow(m_hPage);
  }
  // A printer of a driver whose 3-D drawer is `drawer` (none: no drawer).
  void UsePrinter(const char16_t* drawer, const char16_t* driver = u"Morvade Panel3D Test") {
    std::vector<std::u16string> files = {u"VQUC84RE.DLL"};
    if (drawer) files.push_back(drawer);
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(driver, u"VQUC84RE.DLL", u"PANEL3D.XML", u"VQUU84RE.DLL", files));
    // A new printer-data object: its module manager reads the driver's
    // files afresh.
    pd = std::make_unique<mdtest::CTestPrinterData>();
    zv::spooler::DeletePrinter(std::u16string_view(u"Panel3D Printer"));
    ASSERT_TRUE(zv::spooler::AddPrinter(u"Panel3D Printer", driver, u"LPT1:"));
    ASSERT_TRUE(pd->Setup(nullptr, u"Panel3D Printer", CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd->UseSetup();
    UseHeader((1u << 5) | (3u << 9));  // device class 1, model family 3
    if (drawer) {
      HMODULE h = LoadLibraryW(zvtest::DriverFolderFile(drawer).c_str());
      ASSERT_NE(h, nullptr);
      m_loaded.push_back(h);
      // The 3-D device view library itself keeps no call log.
      m_log = reinterpret_cast<PfnLog>(GetProcAddress(h, "ZvView3DLog"));
      if (const auto clear = reinterpret_cast<PfnClear>(GetProcAddress(h, "ZvView3DClear"))) clear();
    }
  }
  // Device class and model family go into bits 5-8 and 9-12 of the word at
  // 194; a family above 15 into the word at 250 (bit 30 of the word at 198).
  void UseModel(DWORD dwClass, DWORD dwFamily, DWORD h190 = 0) {
    if (dwFamily < 16) return UseHeader((dwClass << 5) | (dwFamily << 9), h190);
    UseHeader(dwClass << 5, h190, 0, 1u << 30, static_cast<WORD>(dwFamily));
  }
  void UseHeader(DWORD h194, DWORD h190 = 0, WORD wThreeDColour = 0, DWORD h198 = 0, WORD wModelNumber = 0) {
    image = mdtest::ModelImage();
    const size_t h = image.AddHeader();
    image.Put<DWORD>(h + 190, h190);
    image.Put<DWORD>(h + 194, h194);
    image.Put<DWORD>(h + 198, h198);
    image.Put<WORD>(h + 250, wModelNumber);
    image.Put<WORD>(h + 278, wThreeDColour);
    pd->UseImage(image);
  }
  void UseSource(short source) {
    std::vector<BYTE> dm = mdtest::MakeDevMode(9);
    DEVMODEW head;
    std::memcpy(&head, dm.data(), sizeof head);
    head.dmDefaultSource = source;
    std::memcpy(dm.data(), &head, sizeof head);
    pd->UseDevMode(dm);
  }
  // The 3-D device view library and the driver package's data of it in the
  // driver folder: the demo device's model file under `modelFile` (the name
  // of a device class and model family) and the alert marker.
  static void InstallDeviceView(const char16_t* modelFile) {
    ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, u"VQ3D84RE.DLL"));
    for (const auto& [from, to] : {std::pair{"demo_device.dat", modelFile}, {"Jt3DEX.dat", u"Jt3DEX.dat"}}) {
      std::error_code ec;
      std::filesystem::copy_file(std::filesystem::path(ZV_VIEW3D_DATA_DIR) / from,
                                 zv::fs::ToHostPath(zvtest::DriverFolderFile(to)),
                                 std::filesystem::copy_options::overwrite_existing, ec);
      ASSERT_FALSE(ec) << from;
    }
  }
  void ClearLog() { reinterpret_cast<PfnClear>(GetProcAddress(m_loaded.back(), "ZvView3DClear"))(); }
  std::vector<std::string> Calls() const {
    std::vector<std::string> lines;
    std::istringstream in(m_log ? m_log() : "");
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  static std::vector<std::string> Only(const std::vector<std::string>& calls, std::initializer_list<const char*> names) {
    std::vector<std::string> out;
    for (const auto& c : calls)
      for (const char* n : names)
        if (c.rfind(std::string(n) + "(", 0) == 0) out.push_back(c);
    return out;
  }
  void SetShared(const char16_t* name, DWORD value) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSharedFiles, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
    RegCloseKey(h);
  }
  // -1 when missing.
  long long Shared(const char16_t* name) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSharedFiles, 0, KEY_READ, &h) != ERROR_SUCCESS) return -1;
    DWORD v = 0, cb = 4, type = 0;
    const LONG rc = RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &cb);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS ? static_cast<long long>(v) : -1;
  }
  long long UserDword(const char* name) {
    DWORD v = 0, cb = 4;
    return pd->GetUserReg(name, &v, &cb) ? static_cast<long long>(v) : -1;
  }
  HWND Page() {
    if (!m_hPage)
      m_hPage = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 600, 600, nullptr, nullptr, nullptr, nullptr);
    return m_hPage;
  }

  std::unique_ptr<mdtest::CTestPrinterData> pd = std::make_unique<mdtest::CTestPrinterData>();
  mdtest::ModelImage image;
  PfnLog m_log = nullptr;
  std::vector<HMODULE> m_loaded;
  HWND m_hPage = nullptr;
};

using zv::uifeat::CPanel3D;

// The device page painted into a 32-bit top-down bitmap: one pixel, and the
// page written as build/<preset>/snapshots/panel/<name>.png for review.
COLORREF PaintAndRead(CPanel3D& panel, int x, int y, const char* name = nullptr) {
  constexpr int kW = 420, kH = 420;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = kW;
  bi.bmiHeader.biHeight = -kH;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  EXPECT_NE(bmp, nullptr);
  if (!bmp || !bits) {
    DeleteDC(mem);
    return CLR_INVALID;
  }
  HGDIOBJ old = SelectObject(mem, bmp);
  EXPECT_EQ(panel.PaintDevicePage(mem), 1);
  const uint8_t* px = static_cast<const uint8_t*>(bits) + (static_cast<size_t>(y) * kW + x) * 4;
  const COLORREF c = RGB(px[2], px[1], px[0]);
  if (name) {
    const zv::ui::SurfaceView view{kW, kH, kW * 4, static_cast<const uint8_t*>(bits)};
    EXPECT_FALSE(zv::ui::WriteSnapshotForReview("panel", name, view).empty()) << name;
  }
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  return c;
}

}  // namespace
