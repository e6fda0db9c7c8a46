// What the security dialog tests share: pictures of windows written into
// the snapshot folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flat_test_printer.h"
#include "module_library_test_support.h"

#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/window.h"
#include "security/ctrlset_coln_security_pkg.h"
#include "security_block_support.h"

namespace secdlgtest {

// Pixels (B, G, R, X) of w x h into snapshots/security/<name>.png.
inline void WritePixels(const std::vector<uint32_t>& pixels, int w, int h, const std::string& name) {
  const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  std::error_code ec;
  std::filesystem::create_directories(ZV_SNAPSHOT_DIR, ec);
  std::string error;
  EXPECT_TRUE(zv::ui::WriteSnapshotPng(std::filesystem::path(ZV_SNAPSHOT_DIR) / (name + ".png"), view, &error))
      << error;
}

// The window (and, with popups, its drop-downs) as a picture.
inline void Snap(HWND h, const std::string& name, bool popups = false) {
  std::vector<uint32_t> pixels;
  int w = 0, hgt = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(h, popups, &pixels, &w, &hgt));
  WritePixels(pixels, w, hgt, name);
}

// A dialog's surroundings: the printer data (PD, a SecurityPrinterData)
// with its setup and DEVMODE, the module's control-set collection and a
// parent window of nWidth x nHeight.
template <class PD>
class DialogFixture : public zvtest::ModuleLibraryTest {
 protected:
  DialogFixture(const zvtest::ModuleLibrarySetup& setup, int nWidth, int nHeight)
      : ModuleLibraryTest(setup), m_nWidth(nWidth), m_nHeight(nHeight) {}
  void SetUp() override {
    ModuleLibraryTest::SetUp();
    pd.pMgr = &*mgr_;
    pd.folder = mdtest::DriverFolder();
    pd.UseSetup();
    pd.UseDevMode(zvtest::MainDevMode());
  }
  // The collection and the parent window, once the printer data is ready.
  void OpenParent() {
    coln = std::make_unique<CCtrlSetColnSecurityPkg>(Instance());
    coln->SetPrinterData(&pd);
    parent = CreateWindowExW(0, u"Static", u"Security", WS_POPUP | WS_VISIBLE, 0, 0, m_nWidth, m_nHeight, nullptr,
                             nullptr, Instance(), nullptr);
  }
  void TearDown() override {
    coln.reset();
    if (parent) DestroyWindow(parent);
    ModuleLibraryTest::TearDown();
  }
  HINSTANCE Instance() { return reinterpret_cast<HINSTANCE>(module_); }

  PD pd;
  std::unique_ptr<CCtrlSetColnSecurityPkg> coln;
  HWND parent = nullptr;

 private:
  int m_nWidth;
  int m_nHeight;
};

}  // namespace secdlgtest
