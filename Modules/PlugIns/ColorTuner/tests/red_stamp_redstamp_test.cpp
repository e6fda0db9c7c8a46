// The red-stamp build: its record name, the red-stamp reproduction, and its
// one-colour dialog.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "color_host_support.h"
#include "colortuner/color_record.h"
#include "colortuner/color_variation.h"
#include "colortuner/plugin_module.h"
#include "modal_script.h"
#include "module_library_test_support.h"
#include "platform/msgbox.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"

// Checks what the red-stamp descriptor stores on a printer and what it asks of the driver, first
// by direct calls and then through its dialog. The fixture adds the VQCR84RE.DLL library to the
// shared colour printer, and the host object it brings along records the driver settings that are
// requested. A session runs from BeginSettings through LoadColorData, edits of the working record,
// SaveColorData and ApplyToDriverSettings to EndSettings. The last test needs no printer and works
// on DEVMODE bytes alone.
static_assert(ZV_RED_STAMP == 1, "compiled as the red-stamp build");

namespace {

using Descriptor = zv::redstamp::CPlugInModulePlugInRedStamp;

class RedStamp : public colortest::ColorPrinterTest {
 protected:
  void SetUp() override {
    // The base fixture comes first here and last in TearDown, so the library is loaded and freed
    // while the base setup is still in place.
    ColorPrinterTest::SetUp();
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(colortest::kDriver, u"VQUC84RE.DLL", u"COLOR.XML", u"VQUU84RE.DLL",
                                              {u"VQCR84RE.DLL"}));
    ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, u"VQCR84RE.DLL"));
    library_ = LoadLibraryW(zvtest::DriverFolderFile(u"VQCR84RE.DLL").c_str());
    ASSERT_NE(library_, nullptr);
    zv::msgbox::Clear();
  }
  void TearDown() override {
    zv::msgbox::Clear();
    if (library_) FreeLibrary(library_);
    ColorPrinterTest::TearDown();
  }
  // Without a stored value the result is just an empty record, so callers must look at pFound
  // before they trust a field.
  ColorAdjustData Stored(bool* pFound) {
    std::vector<BYTE> bytes;
    *pFound = PrinterValue(kRedStampColorValueName, &bytes);
    return *pFound ? AsRecord(bytes) : ColorAdjustData{};
  }
  HMODULE library_ = nullptr;
};

TEST_F(RedStamp, SavesAdjustmentOneAndAsksForTheRedStampReproduction) {
  // A null module handle is enough because this test opens no dialog.
  Descriptor module(nullptr);
  module.BeginSettings(&block_);
  ASSERT_TRUE(module.LoadColorData(nullptr));
  // Selecting 3 is deliberate: saving has to turn it into 1, which the check below would miss if
  // the record started at 1.
  module.WorkingRecord()->nSelected = 3;
  module.WorkingRecord()->anCount[1] = 1;
  colortest::PutColor(module.WorkingRecord(), 1, 0, 255, 0, 0, 2, 0, 1);
  module.SaveColorData();
  module.ApplyToDriverSettings(nullptr);
  bool found = false;
  const ColorAdjustData s = Stored(&found);
  ASSERT_TRUE(found) << "stored as RedStampColorData";
  std::vector<BYTE> other;
  // The colour tuner's own value must stay unwritten, or the two plug-ins would overwrite each
  // other on one printer.
  EXPECT_FALSE(PrinterValue(kColorAdjustValueName, &other));
  EXPECT_EQ(static_cast<INT>(s.nSelected), 1) << "always Custom 1";
  EXPECT_EQ(static_cast<INT>(s.anCount[1]), 1);
  const auto reprod = host_.SetsOf(53);
  ASSERT_EQ(reprod.size(), 1u);
  EXPECT_EQ(reprod[0].first, 15u) << "refused by the driver; the plug-in goes on";
  module.EndSettings();

  // Saved while the driver used the red-stamp reproduction (profile index
  // 10): still selected while the driver still uses it.
  ColorAdjustData d = s;
  d.anProfile[1] = 10;
  ASSERT_TRUE(PutPrinterValue(kRedStampColorValueName, REG_BINARY, &d, sizeof(d)));
  // Both rounds read the same stored bytes and differ only in what the driver reports. With 15 the
  // stored selection 1 stands; with 0 it falls back to 0, None.
  for (DWORD reproduction : {15u, 0u}) {
    host_.reproduction = reproduction;
    module.BeginSettings(&block_);
    ASSERT_TRUE(module.LoadColorData(nullptr));
    EXPECT_EQ(static_cast<INT>(module.WorkingRecord()->nSelected), reproduction == 15 ? 1 : 0) << reproduction;
    module.EndSettings();
  }
}

TEST_F(RedStamp, DialogOkChecksTheCodeFirst) {
  Descriptor module(library_);
  // The script has to be set up before ShowSettings, which returns only after the dialog has
  // closed; the step runs inside that call.
  zvtest::ModalScript script;
  bool ran = false;
  script.Then([&](HWND dlg) {
    ran = true;
    EXPECT_EQ(zv::ui::Text(dlg), u"Red Stamp");
    EXPECT_EQ(zv::ui::Text(GetDlgItem(dlg, 1031)), u"255") << "an empty target shows pure red";
    EXPECT_EQ(zv::ui::Text(GetDlgItem(dlg, 1035)), u"0");
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 1030));
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (zv::ui::SnapshotPixels(dlg, true, &pixels, &w, &h)) {
      zv::ui::SurfaceView view{w, h, w * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
      EXPECT_FALSE(zv::ui::WriteSnapshotForReview("colorplugins", "red_stamp", view).empty());
    }
    EXPECT_TRUE(zv::ui::LayoutFaults(dlg).empty());
    // The letters A to E stand for -1 to -5, so this code is step 5 with step -5, the first cell
    // of the grid.
    SetWindowTextW(GetDlgItem(dlg, 1030), u"5E");  // more saturated than pure red: out of range
    zv::msgbox::Clear();
    zv::ui::Click(GetDlgItem(dlg, 1));
    const auto shown = zv::msgbox::Shown();
    // A failed ASSERT in here leaves only the lambda, not the test.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, u"Red Stamp");
    EXPECT_NE(shown[0].text.find(u"invalid or out of range"), std::u16string::npos);
    ASSERT_TRUE(IsWindow(dlg)) << "the dialog stays open";
    SetWindowTextW(GetDlgItem(dlg, 1030), u"A1");
    zv::ui::Click(GetDlgItem(dlg, 1));
  });
  module.ShowSettings(&block_, 0, 0);
  EXPECT_TRUE(ran);
  bool found = false;
  const ColorAdjustData s = Stored(&found);
  ASSERT_TRUE(found);
  EXPECT_EQ(static_cast<INT>(s.nSelected), 1);
  EXPECT_EQ(static_cast<INT>(s.anCount[1]), 1);
  const size_t slot = ColorAdjustSlot(1, 0);
  EXPECT_EQ(static_cast<INT>(s.anTargetRed[slot]), 255);
  EXPECT_EQ(static_cast<INT>(s.anKind[slot]), 2);
  EXPECT_EQ(static_cast<INT>(s.anStep1[slot]), -1);
  EXPECT_EQ(static_cast<INT>(s.anStep2[slot]), 1);
  // Code A1 is step1 -1 and step2 1. The column is step2 + 5 = 6 and the row is 5 - step1 = 6,
  // hence the two sixes.
  const zv::colortuner::Variation v = zv::colortuner::ComputeVariation({255, 0, 0}, 2, 6, 6);
  ASSERT_FALSE(v.invalid);
  EXPECT_EQ(static_cast<INT>(s.anReplaceRed[slot]), v.color.red);
  EXPECT_EQ(static_cast<INT>(s.anReplaceGreen[slot]), v.color.green);
}

}  // namespace

#include "colortuner/color_table.h"
#include "devmode_blocks_test_support.h"
#include "framework/pdmain.h"

namespace {

TEST(RedStampTablePage, SelectsTheRedStampRecord) {
  std::vector<BYTE> dm = zvtest::DevModeWithArea(kPrivateAreaSize);
  zvtest::PutPrivateBlock(dm, 0, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
  ASSERT_TRUE(zv::redstamp::PrepareColorTableDevMode(&dm, nullptr, 0, 3));
  // Looked up after the call, which gets the vector by pointer and could move its bytes.
  const BYTE* m = zvtest::BlockAt(dm, 0);
  WORD code = 0;
  std::memcpy(&code, m + offsetof(PDMAIN, wColorTableId), sizeof(code));
  // The same 15 that ApplyToDriverSettings asks the driver for in the first test; memcpy reads it
  // without needing an aligned address.
  EXPECT_EQ(code, 15);
  EXPECT_EQ(m[offsetof(PDMAIN, bRedStamp)], 1);
  EXPECT_EQ(std::u16string(zv::redstamp::TableReproductionName(3)), u"Red Stamp");
}

}  // namespace
