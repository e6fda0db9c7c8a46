// The colour record in printer data, the per-user keys and the driver's
// colour settings, for the colour-tuner build.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "color_host_support.h"
#include "colortuner/color_record.h"
#include "colortuner/plugin_module.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/settings.h"

namespace {

using colortest::kPrinter;
using colortest::PutColor;
using Descriptor = zv::colortuner_build::CPlugInModulePlugInTest1;

// The two paths differ only in the case of their first word, but serve different purposes: the
// settings key takes the changed flag and, in per-user mode, the named values, while the copy key
// takes a copy of the whole record.
const std::u16string kSettingsKey = u"SOFTWARE\\Morvade Quel\\Colour Laser";
const std::u16string kCopyKey = u"Software\\Morvade Quel\\Colour Laser";

class ColorStorage : public colortest::ColorPrinterTest {
 protected:
  // Goes through the same two steps as a dialog being opened: BeginSettings takes the block, then
  // LoadColorData builds the working record. Whatever the load should see, such as a stored
  // record, host settings or denials, must be in place before this call.
  void Open() {
    module_.BeginSettings(&block_);
    ASSERT_TRUE(module_.LoadColorData(nullptr));
  }
  void Store(const ColorAdjustData& d) {
    ASSERT_TRUE(PutPrinterValue(kColorAdjustValueName, REG_BINARY, &d, sizeof(d)));
  }
  // Reads the printer again on each call, so a comparison with it tests what was really written
  // and not the module's working copy.
  ColorAdjustData Stored() {
    std::vector<BYTE> bytes;
    EXPECT_TRUE(PrinterValue(kColorAdjustValueName, &bytes));
    return AsRecord(bytes);
  }

  // Being a member of the derived fixture, the module is destroyed before the host_ and block_ it
  // was given.
  Descriptor module_{nullptr};
};

TEST_F(ColorStorage, PrinterWithoutRecordStartsFromTheDefaults) {
  Open();
  const ColorAdjustData* w = module_.WorkingRecord();
  // A fatal failure inside Open returns only from Open, so the pointer is checked here before it
  // is read.
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(static_cast<INT>(w->nSelected), 0);
  for (int a = 0; a < kColorAdjustSets; ++a) {
    EXPECT_EQ(static_cast<INT>(w->anCount[a]), 0);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(w->aszDescription[a])), u"Enter description here...");
  }
  // The comparison covers every byte, so the working record and the baseline must start out
  // identical in unused slots too.
  EXPECT_EQ(std::memcmp(w, module_.BaselineRecord(), sizeof(*w)), 0);
}

// Stored records of any length: a shorter one fills the start of the
// defaults, a longer one is cut; fields out of range are read in range.
TEST_F(ColorStorage, ShortLongAndDamagedStoredRecords) {
  ColorAdjustData d = zv::colortuner::DefaultColorAdjustData();
  d.nSelected = 2;
  // Profile 0 goes with the host's reproduction 0. A mismatch would make loading turn the
  // selection to 0 and hide what the cases below look for.
  d.anProfile[2] = 0;
  d.anCount[2] = 1;
  PutColor(&d, 2, 0, 200, 40, 40, 2, 1, -1);
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    INT selected;
    INT count2;
    INT kind;  // of slot 0 of Custom 2: past the end of the short record
    bool defaultDescriptions;
  };
  std::vector<BYTE> whole(reinterpret_cast<BYTE*>(&d), reinterpret_cast<BYTE*>(&d) + sizeof(d));
  // The cut has to fall after the count and red target of Custom 2 and before its kind: the short
  // case expects 1 and 200 from the stored bytes but kind 0 from the defaults. A change in the
  // record's layout moves this point.
  std::vector<BYTE> shortRecord(whole.begin(), whole.begin() + 1300);  // up to the counts
  std::vector<BYTE> longRecord = whole;
  longRecord.resize(4000, 0xEE);
  ColorAdjustData bad = d;
  // The two bad numbers are put right differently: selection 7 falls back to 0, while count 99 is
  // brought down to 10.
  bad.nSelected = 7;
  bad.anCount[2] = 99;
  // Filling the whole field leaves no room for a terminator, so the load has to put a zero in the
  // last character.
  for (auto& c : bad.aszDescription[1]) c = u'x';  // no terminator
  std::vector<BYTE> damaged(reinterpret_cast<BYTE*>(&bad), reinterpret_cast<BYTE*>(&bad) + sizeof(bad));
  const Case cases[] = {
      {"whole", whole, 2, 1, 2, true},
      {"short", shortRecord, 2, 1, 0, true},
      {"long", longRecord, 2, 1, 2, true},
      {"out of range", damaged, 0, 10, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(PutPrinterValue(kColorAdjustValueName, REG_BINARY, c.bytes.data(), static_cast<DWORD>(c.bytes.size())));
    Open();
    const ColorAdjustData* w = module_.WorkingRecord();
    EXPECT_EQ(static_cast<INT>(w->nSelected), c.selected);
    EXPECT_EQ(static_cast<INT>(w->anCount[2]), c.count2);
    EXPECT_EQ(static_cast<INT>(w->anTargetRed[ColorAdjustSlot(2, 0)]), 200);
    EXPECT_EQ(static_cast<INT>(w->anKind[ColorAdjustSlot(2, 0)]), c.kind);
    EXPECT_EQ(w->aszDescription[1][kColorAdjustDescriptionChars - 1], 0) << "terminated within its field";
    if (c.defaultDescriptions) {
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(w->aszDescription[3])),
                u"Enter description here...");
    }
    // Closes this round's session, so that the next case loads its own bytes through a new
    // BeginSettings.
    module_.EndSettings();
  }
}

// Saving copies only the selected adjustment into what was last saved:
// edits of another adjustment are dropped.
TEST_F(ColorStorage, SaveStoresOnlyTheSelectedAdjustment) {
  Open();
  ColorAdjustData* w = module_.WorkingRecord();
  w->nSelected = 1;
  w->anCount[1] = 1;
  PutColor(w, 1, 0, 10, 200, 30, 1, 2, 3);
  module_.SaveColorData();
  // This first save sets what Custom 1 must return to below: a count of 1.
  EXPECT_EQ(static_cast<INT>(Stored().anCount[1]), 1);

  w = module_.WorkingRecord();
  w->anCount[1] = 2;  // edit Custom 1 ...
  PutColor(w, 1, 1, 90, 90, 200, 3, 0, 0);
  w->nSelected = 2;  // ... then save with Custom 2 selected
  w->anCount[2] = 1;
  PutColor(w, 2, 0, 250, 100, 0, 2, -1, -2);
  module_.SaveColorData();

  const ColorAdjustData s = Stored();
  EXPECT_EQ(static_cast<INT>(s.nSelected), 2);
  EXPECT_EQ(static_cast<INT>(s.anCount[2]), 1);
  EXPECT_EQ(static_cast<INT>(s.anTargetRed[ColorAdjustSlot(2, 0)]), 250);
  EXPECT_EQ(static_cast<INT>(s.anCount[1]), 1) << "the Custom 1 edit is not stored";
  // The save also resets the working record: Custom 1's count, edited from 1 to 2, is 1 again in
  // memory as well as in the printer data.
  EXPECT_EQ(static_cast<INT>(module_.WorkingRecord()->anCount[1]), 1) << "and the dialog shows the stored Custom 1";
  EXPECT_EQ(std::memcmp(module_.WorkingRecord(), &s, sizeof(s)), 0);

  std::vector<BYTE> copy;
  ASSERT_TRUE(KeyValue(kCopyKey, kColorAdjustValueName, &copy));
  EXPECT_EQ(std::memcmp(copy.data(), &s, sizeof(s)), 0) << "the copy key holds what was saved";
  std::vector<BYTE> changed;
  ASSERT_TRUE(KeyValue(kSettingsKey, u"Zv_IsPluginChanged", &changed));
  // The flag is stored as four bytes, with its value in the lowest.
  ASSERT_EQ(changed.size(), 4u);
  EXPECT_EQ(changed[0], 1);
}

TEST_F(ColorStorage, ProfileFourOnCustomThreeSetsReproductionTen) {
  Open();
  ColorAdjustData* w = module_.WorkingRecord();
  w->nSelected = 3;
  w->anProfile[3] = 4;
  // Save comes before apply, as in the other tests that use both; the call counts below cover the
  // two together.
  module_.SaveColorData();
  module_.ApplyToDriverSettings(nullptr);
  const ColorAdjustData s = Stored();
  EXPECT_EQ(static_cast<INT>(s.anProfile[3]), 4);
  EXPECT_EQ(static_cast<INT>(s.anProfile[0]), 4) << "None takes the profile too";
  const auto reprod = host_.SetsOf(53);
  ASSERT_EQ(reprod.size(), 1u);
  // The profile number is not sent as it stands: profile 4 becomes reproduction code 10, one of
  // the codes HostUtil accepts.
  EXPECT_EQ(reprod[0].first, 10u);
  const auto correct = host_.SetsOf(51);
  ASSERT_EQ(correct.size(), 1u);
  EXPECT_EQ(correct[0].first, 1u);
  EXPECT_EQ(correct[0].second, 2u);
  const auto adjust = host_.SetsOf(52);
  ASSERT_EQ(adjust.size(), 1u) << "a custom adjustment switches the driver's own adjustment off";
  EXPECT_EQ(adjust[0].first, 0u);
  // No colour list in the printer data: the list is marked in use with 4 entries.
  std::vector<BYTE> check, length;
  ASSERT_TRUE(PrinterValue(u"JtColorListCheck", &check));
  ASSERT_TRUE(PrinterValue(u"JtColorListLength", &length));
  EXPECT_EQ(check, (std::vector<BYTE>{1, 0, 0, 0}));
  // Both values are little-endian DWORDs, so these bytes read as 4.
  EXPECT_EQ(length, (std::vector<BYTE>{4, 0, 0, 0}));
}

TEST_F(ColorStorage, ApplyLeavesAStoredColourListAndTheNoneAdjustmentAlone) {
  const BYTE list[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The presence of a list is what counts: with one stored, JtColorListCheck is not written,
  // whereas the test above has none and finds it set to 1.
  ASSERT_TRUE(PutPrinterValue(u"JtColorList", REG_BINARY, list, sizeof(list)));
  Open();
  module_.ApplyToDriverSettings(nullptr);
  std::vector<BYTE> check;
  EXPECT_FALSE(PrinterValue(u"JtColorListCheck", &check));
  EXPECT_TRUE(host_.SetsOf(52).empty()) << "None leaves the driver's adjustment";
  // The reproduction is sent even with None selected; only the call for id 52 depends on a custom
  // adjustment.
  ASSERT_EQ(host_.SetsOf(53).size(), 1u);
  EXPECT_EQ(host_.SetsOf(53)[0].first, 0u);
}

// Opening the dialog checks the stored adjustment against the driver's
// colour settings.
TEST_F(ColorStorage, SyncWithTheDriverSettings) {
  struct Case {
    const char* name;
    DWORD adjust, watermark, correct, reproduction;
    const char* host;
    INT selected;
  };
  // The first row agrees with the stored record, and the next four each change one setting from
  // it, which is enough to turn the selection to 0. The last row takes its selection from
  // nSavedDefault, 3, instead of nSelected, 2.
  const Case cases[] = {
      {"matching settings keep Custom 2", 0, 0, 1, 2, nullptr, 2},
      {"Imaging-tab adjustment", 1, 0, 1, 2, nullptr, 0},
      {"security watermark on", 0, 1, 1, 2, nullptr, 0},
      {"colour correction off", 0, 0, 0, 2, nullptr, 0},
      {"another reproduction", 0, 0, 1, 10, nullptr, 0},
      {"printer folder: the adjustment saved there", 0, 0, 1, 0, "C:\\Windows\\explorer.exe", 3},
  };
  ColorAdjustData d = zv::colortuner::DefaultColorAdjustData();
  d.nSelected = 2;
  d.nSavedDefault = 3;
  d.anProfile[2] = 2;
  d.anProfile[3] = 0;
  // Stored once for all rows; no round calls SaveColorData.
  Store(d);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.colorAdjust = c.adjust;
    host_.watermark = c.watermark;
    host_.colorCorrect = c.correct;
    host_.reproduction = c.reproduction;
    // Lives to the end of the loop body, so the host image holds while the dialog opens and is
    // gone before the next row. Rows without a host leave it empty.
    std::optional<zv::settings::ScopedSetting> hostImage;
    if (c.host) hostImage.emplace(zv::loader::kHostImageSetting, c.host);
    Open();
    EXPECT_EQ(static_cast<INT>(module_.WorkingRecord()->nSelected), c.selected);
    // The selected entry's profile must match the driver's reproduction even after a fallback: in
    // the row with code 10 the selection is 0, and entry 0 holds the profile that 10 converts to.
    const INT profile = static_cast<INT>(module_.WorkingRecord()->anProfile[c.selected]);
    EXPECT_EQ(profile, zv::colortuner::ReproductionToProfile(static_cast<int>(c.reproduction), false));
    module_.EndSettings();
  }
}

// A user without full printer rights keeps the named values in the
// per-user settings key of the printer.
TEST_F(ColorStorage, PerUserModeReadsAndWritesTheUserKey) {
  ColorAdjustData printerRecord = zv::colortuner::DefaultColorAdjustData();
  // The printer record counts 3 and the user's save below counts 1, so the number read back tells
  // which of the two was used.
  printerRecord.anCount[1] = 3;
  Store(printerRecord);
  // Rights are dropped only after Store, which needs a handle with full access, and before
  // BeginSettings, after which the module must report per-user mode.
  zv::spooler::SetAdministrator(false);
  module_.BeginSettings(&block_);
  EXPECT_TRUE(module_.IsPerUserMode());
  ASSERT_TRUE(module_.LoadColorData(nullptr));
  EXPECT_EQ(static_cast<INT>(module_.WorkingRecord()->anCount[1]), 3) << "printer data without a user value";

  ColorAdjustData* w = module_.WorkingRecord();
  w->nSelected = 1;
  w->anCount[1] = 1;
  PutColor(w, 1, 0, 1, 2, 3, 1, 0, 0);
  module_.SaveColorData();
  module_.ApplyToDriverSettings(nullptr);
  std::vector<BYTE> user;
  ASSERT_TRUE(KeyValue(kSettingsKey, kColorAdjustValueName, &user));
  EXPECT_EQ(static_cast<INT>(AsRecord(user).anCount[1]), 1);
  EXPECT_EQ(static_cast<INT>(Stored().anCount[1]), 3) << "the printer data is not written";
  std::vector<BYTE> check;
  // With full rights this value goes to the printer data; here it has to turn up in the user's
  // settings key.
  EXPECT_TRUE(KeyValue(kSettingsKey, u"JtColorListCheck", &check));
  module_.EndSettings();

  // The next dialog reads the user's value first.
  module_.BeginSettings(&block_);
  ASSERT_TRUE(module_.LoadColorData(nullptr));
  EXPECT_EQ(static_cast<INT>(module_.WorkingRecord()->anCount[1]), 1);
}

// The settings key turns each backslash of the name into a comma, so the name stays a single key
// level. The copy key keeps them: one separator and the name's own two give three in a row, and
// the name spans several levels.
TEST_F(ColorStorage, PerUserKeyOfAPrinterNameWithBackslashes) {
  EXPECT_EQ(Descriptor::PerUserSettingsKey(u"\\\\srv\\Shared Laser"), u"SOFTWARE\\Morvade Quel\\,,srv,Shared Laser");
  EXPECT_EQ(Descriptor::PerUserCopyKey(u"\\\\srv\\Shared Laser"), u"Software\\Morvade Quel\\\\\\srv\\Shared Laser");
}

// Printer data that cannot be read for lack of rights: the per-user copy
// takes its place, made from the defaults on first use; a refused write
// still reaches the copy key.
TEST_F(ColorStorage, RefusedPrinterDataFallsBackToTheCopyKey) {
  zv::spooler::DenyPrinterData(kPrinter, false);
  Open();
  std::vector<BYTE> copy;
  ASSERT_TRUE(KeyValue(kCopyKey, kColorAdjustValueName, &copy)) << "the copy key is made from the defaults";
  // The copy must equal the working record byte for byte, although nothing has been saved yet.
  EXPECT_EQ(std::memcmp(copy.data(), module_.WorkingRecord(), sizeof(ColorAdjustData)), 0);
  ColorAdjustData* w = module_.WorkingRecord();
  w->nSelected = 1;
  w->anCount[1] = 1;
  PutColor(w, 1, 0, 40, 50, 60, 2, 0, 1);
  module_.SaveColorData();
  module_.EndSettings();
  // The denial is lifted before the check, so that a false result means the value is absent and
  // not merely unreadable.
  zv::spooler::ClearDenials();
  std::vector<BYTE> stored;
  EXPECT_FALSE(PrinterValue(kColorAdjustValueName, &stored)) << "the printer data was refused";

  // Denied again, so the count of 1 and the blue of 60 can come only from the per-user copy.
  zv::spooler::DenyPrinterData(kPrinter, false);
  Open();
  EXPECT_EQ(static_cast<INT>(module_.WorkingRecord()->anCount[1]), 1) << "the same user sees the save";
  EXPECT_EQ(static_cast<INT>(module_.WorkingRecord()->anTargetBlue[ColorAdjustSlot(1, 0)]), 60);
}

TEST_F(ColorStorage, NoPrinterHandleShowsAccessDenied) {
  host_.printerA = "No Such Printer";
  host_.printerW = u"No Such Printer";
  // The block still points at the old text of printerW, so it is set again after the rename.
  block_.pszPrinterName = host_.printerW.c_str();
  // Messages left from earlier would spoil the count of one below.
  zv::msgbox::Clear();
  // Open is not used here because it asserts that loading succeeds.
  module_.BeginSettings(&block_);
  EXPECT_FALSE(module_.LoadColorData(nullptr));
  const auto shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, u"Access Denied");
  // After a failed load there is no working record, so callers must check LoadColorData's result
  // before using the pointer.
  EXPECT_EQ(module_.WorkingRecord(), nullptr);
}

}  // namespace
