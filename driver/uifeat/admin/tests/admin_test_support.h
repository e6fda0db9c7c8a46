// What the administrator dialogs' tests share: a printer host in English
// with the message boxes recorded, the stand-in's texts, and snapshots under
// <build>/snapshots/admin.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "ui/ui_test_support.h"

namespace admintest {

inline void Snapshot(HWND dlg, const std::string& name) {
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(dlg, false, &pixels, &w, &h)) << name;
  const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  EXPECT_FALSE(zv::ui::WriteSnapshotForReview("admin", name, view).empty()) << name;
}

class AdminHostTest : public uitest::PrinterHostTest {
 protected:
  void SetUp() override {
    PrinterHostTest::SetUp();
    zv::msgbox::Clear();
    pd_ = Bind("0x0409");
  }
  void TearDown() override {
    zv::msgbox::Clear();
    PrinterHostTest::TearDown();
  }
  // The model's flag bit (offset of its 32-bit word) or 16-bit word.
  void SetBit(UINT offset, UINT bit, bool on) {
    BYTE* h = reinterpret_cast<BYTE*>(pd_->GetModelHeader());
    DWORD v = 0;
    std::memcpy(&v, h + offset, 4);
    v = on ? (v | (1u << bit)) : (v & ~(1u << bit));
    std::memcpy(h + offset, &v, 4);
  }
  void SetWord(UINT offset, WORD value) { std::memcpy(reinterpret_cast<BYTE*>(pd_->GetModelHeader()) + offset, &value, 2); }
  std::u16string Text(UINT id) {
    WCHAR text[512] = {};
    pd_->GetString(id, text, 512, nullptr, 0);
    return text;
  }
  uitest::TestPrinterData* pd_ = nullptr;
};

}  // namespace admintest
