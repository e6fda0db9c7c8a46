// The dialogs of the finishing subsystem that other pages open, run over
// the layout dialogs' printer (a small model image, the stand-in resource
// module and its English texts); their PNG snapshots go to
// <build>/snapshots/periphery/.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "layout/dialogs/tests/layout_dialog_fixture.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser_controls.h"

namespace dlgtest {

inline std::u16string StandinText(UINT uStringId) {
  const auto& table = DialogPrinterData::EnglishTexts();
  auto it = table.find(uStringId);
  return it == table.end() ? std::u16string() : it->second;
}

}  // namespace dlgtest

namespace fintest {

inline void DialogSnapshot(HWND dlg, const std::string& name) {
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(dlg, false, &pixels, &w, &h)) << name;
  const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  const std::filesystem::path dir = std::filesystem::path(ZV_FINISHING_SNAPSHOT_DIR) / "periphery";
  std::filesystem::create_directories(dir);
  std::string error;
  EXPECT_TRUE(zv::ui::WriteSnapshotPng(dir / (name + ".png"), view, &error)) << name << ": " << error;
}

}  // namespace fintest
