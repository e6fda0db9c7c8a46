// What the security dialog tests share: pictures of windows written into
// the snapshot folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/window.h"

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

}  // namespace secdlgtest
