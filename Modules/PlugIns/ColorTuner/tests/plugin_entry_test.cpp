// The plug-in libraries as the driver loads them: the class factory, the
// slots of the descriptor and of the feature set, the texts and pictures,
// and the module commands through a real module manager and its plug-in
// installer.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "colortuner/feature_set.h"
#include "colortuner/plugin_module.h"
#include "framework/module_exports.h"
#include "framework/module_mgr_impl.h"
#include "framework/module_record.h"
#include "framework/plugin_api.h"
#include "framework/private_block.h"
#include "platform/wingdi.h"
#include "module_library_test_support.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "vtable_slots.h"

namespace {

using Descriptor = zv::colortuner_build::CPlugInModulePlugInTest1;
using FeatureSet = zv::colortuner_build::CZVPlugIn1FS;

// Loads each of the two built plug-in libraries from a test printer's driver folder and reaches
// them through their exports and the objects these hand out. The parameterised fixture prepares
// the ground in a fixed order: driver, copied library, printer, module manager, plug-in switch,
// record 1, and last the load and the export lookups. The tests outside the fixture check vtable
// slots, or make the feature set and the descriptor directly. The printer name and the message box
// log are shared, so the tests that use them delete the printer and clear the log when they
// finish.
constexpr char16_t kDriver[] = u"Morvade Plug-in Test Driver";
constexpr char16_t kPrinter[] = u"Plug-in Laser";

TEST(ColorPlugInSlots, DescriptorAndFeatureSetSitWhereTheHostCallsThem) {
  using zv::test::ExpectConsecutiveSlots;
  // The list is in slot order and the last argument is the slot of its first entry, so these two
  // must sit at 0 and 1. Moving or inserting a virtual method in the class shifts the slots a host
  // calls by number.
  ExpectConsecutiveSlots({ZV_SLOT_OF(Descriptor, GetSDKVersion), ZV_SLOT_OF(Descriptor, GetFreeRoutine)}, 0);
  // Expected slots run from GetString at 4 to GetPicture at 9. One virtual destructor takes two
  // entries in this vtable layout, which is why the count doesn't go on at 2.
  ExpectConsecutiveSlots({ZV_SLOT_OF(Descriptor, GetString), ZV_SLOT_OF(Descriptor, GetBitmap),
                          ZV_SLOT_OF(Descriptor, Set), ZV_SLOT_OF(Descriptor, ShowSettings),
                          ZV_SLOT_OF(Descriptor, GetPrivateDataId), ZV_SLOT_OF(Descriptor, GetPicture)},
                         4);  // after the two destructor entries at 2 and 3
  ExpectConsecutiveSlots({ZV_SLOT_OF(FeatureSet, GetSDKVersion), ZV_SLOT_OF(FeatureSet, Reserved1),
                          ZV_SLOT_OF(FeatureSet, Reserved2), ZV_SLOT_OF(FeatureSet, GetFreeRoutine),
                          ZV_SLOT_OF(FeatureSet, SetHelper)},
                         0);
  // StartDoc is expected at 7 and OnForward, five entries on, at 11.
  ExpectConsecutiveSlots({ZV_SLOT_OF(FeatureSet, StartDoc), ZV_SLOT_OF(FeatureSet, StartPage),
                          ZV_SLOT_OF(FeatureSet, EndPage), ZV_SLOT_OF(FeatureSet, EndDoc),
                          ZV_SLOT_OF(FeatureSet, OnForward)},
                         7);  // after the two destructor entries at 5 and 6
}

// A library in the driver folder of a printer, loaded by path.
class ColorPlugInLibrary : public ::testing::TestWithParam<const char16_t*> {
 protected:
  void SetUp() override {
    file_ = GetParam();
    // The library file is listed with the driver before it is copied, and the printer comes after
    // its driver, since it names the driver.
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"LIB.XML", u"VQUU84RE.DLL", {file_}));
    ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, file_.c_str()));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
    // The manager is built on the printer name, so it can only be made once the printer exists;
    // the optional member allows this late start.
    mgr_.emplace(kPrinter);
    SetPlugInsOn(true);
    // Every printer carries its main feature set as record 1.
    const ModuleRecord main = zvtest::OtherRecord(1);
    ASSERT_TRUE(mgr_->SetModuleRegistryEntry("FeatureSet1", &main));
    module_ = LoadLibraryW(zvtest::DriverFolderFile(file_.c_str()).c_str());
    // A fatal failure here ends SetUp and skips the test body, but TearDown still runs, so it has
    // to cope with a null module.
    ASSERT_NE(module_, nullptr) << zv::loader::LastLoadError();
    getClass_ = reinterpret_cast<PFN_GETCLASS>(GetProcAddress(module_, kExportGetClass));
    command_ = reinterpret_cast<PFN_RUNZVMODULECMD>(GetProcAddress(module_, kExportRunModuleCmd));
    version_ = reinterpret_cast<PFN_GETZVPSDKVERSION>(GetProcAddress(module_, kExportGetPlugInSdkVersion));
    // The tests call these three pointers without checking them again, so a missing export has to
    // stop the test here.
    ASSERT_TRUE(getClass_ && command_ && version_);
    // Drops whatever the setup itself may have shown, so that a test counts only its own message
    // boxes.
    zv::msgbox::Clear();
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    // The manager goes before the printer it was made for.
    mgr_.reset();
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    zv::msgbox::Clear();
  }
  // Chooses between the two sets of expected values by file name; a name other than VQCR84RE.DLL
  // counts as the colour tuner.
  bool RedStamp() const { return file_ == u"VQCR84RE.DLL"; }
  // The value by which the tests look up the installed feature set in the manager; it differs per
  // library, so both can be told apart.
  DWORD Kind() const { return RedStamp() ? 0xF0000002u : 0xF0000001u; }
  WORD SubId() const { return RedStamp() ? 30002 : 30001; }
  // Writes the printer's plug-in switch through the manager, so mgr_ must be set. A failed ASSERT
  // leaves only this helper, not the calling test.
  void SetPlugInsOn(bool on) {
    const DWORD value = on ? 1 : 0;
    ASSERT_TRUE(mgr_->SetPrinterRegData("ZvPluginSupport", REG_DWORD, &value, sizeof(value)));
  }
  // The caller gives the object back with ReleasePlugInModule. Inside the fixture's tests this
  // name hides the type alias Descriptor declared at the top.
  CApiPlugInModule_110* Descriptor() {
    return static_cast<CApiPlugInModule_110*>(getClass_("CApiPlugInModule", kModuleInterfaceVersion));
  }

  std::u16string file_;
  std::optional<CModuleMgr> mgr_;
  HMODULE module_ = nullptr;
  // These point into the loaded library and are dead once TearDown has freed it.
  PFN_GETCLASS getClass_ = nullptr;
  PFN_RUNZVMODULECMD command_ = nullptr;
  PFN_GETZVPSDKVERSION version_ = nullptr;
};

TEST_P(ColorPlugInLibrary, ClassNamesAreComparedWithoutCase) {
  EXPECT_EQ(version_(), 122u);
  EXPECT_NE(GetProcAddress(module_, "DllMain"), nullptr);
  struct Case {
    const char* name;
    int kind;  // 0 none, 1 feature set, 2 descriptor
  };
  // The near misses, one with an extra letter and one with a trailing space, show that the whole
  // name has to match and not just its beginning. Empty and null names must give null rather than
  // fail.
  const Case cases[] = {
      {"CApiPlugInFeatureSet", 1}, {"capiplugINFEATUREset", 1}, {"CApiPlugInFeatureSetX", 0},
      {"CApiPlugInModule", 2},     {"CAPIPLUGINMODULE", 2},     {"CApiPlugInModule ", 0},
      {"CApiCtrlSetCollection", 0}, {"", 0},                     {nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    void* p = getClass_(c.name, kModuleInterfaceVersion);
    EXPECT_EQ(p != nullptr, c.kind != 0);
    if (c.kind == 1) {
      auto* fs = static_cast<CApiPlugInFeatureSet_110*>(p);
      EXPECT_EQ(fs->GetSDKVersion(), 122u);
      // The object is handed out as the 110 interface, yet the query for the 111 one must succeed
      // on it too.
      ASSERT_NE(GetPlugInFeatureSet111(fs), nullptr);
      ReleasePlugInFeatureSet(fs);
    } else if (c.kind == 2) {
      auto* d = static_cast<CApiPlugInModule_110*>(p);
      EXPECT_EQ(d->GetSDKVersion(), 122u);
      ReleasePlugInModule(d);
    }
  }
  // Unknown names are refused silently, by the null result alone.
  EXPECT_TRUE(zv::msgbox::Shown().empty());
}

TEST_P(ColorPlugInLibrary, DescriptorTextsPicturesAndPrivateDataId) {
  CApiPlugInModule_110* d = Descriptor();
  ASSERT_NE(d, nullptr);
  char name[272];
  // With no zero byte left in the buffer, the terminator that EXPECT_STREQ relies on has to come
  // from GetString.
  std::memset(name, 'x', sizeof(name));
  const char* expected = RedStamp() ? "RedStamp" : "ColorTuner";
  // Kind 1 writes narrow characters and returns the length with the terminator: 9 for "RedStamp",
  // 11 for "ColorTuner". The wide texts of kinds 2 and 3 return 0 instead.
  EXPECT_EQ(d->GetString(1, name), static_cast<INT>(std::strlen(expected) + 1));
  EXPECT_STREQ(name, expected);

  struct Text {
    DWORD kind;
    WORD language;
    std::u16string want;
  };
  const std::u16string title = RedStamp() ? u"Red Stamp" : u"Color Tuner";
  const std::u16string tip = RedStamp() ? u"Adjusts the red of stamps and seals." : u"Overwrites current color settings.";
  const Text texts[] = {
      {2, 0, title},
      {3, 0, tip},
      {2, 0x0407, RedStamp() ? u"Roter Stempel" : u"Farbabstimmung"},
      {3, 0x0407, tip},  // not in the German table: the English text
      {2, 0x0411, title},
  };
  for (const Text& t : texts) {
    // Packs both values into one number for the failure text: kind 2 with language 0x0407 gives
    // 0x20407, printed as 132103.
    SCOPED_TRACE(t.kind * 0x10000 + t.language);
    WORD language = t.language;
    // The descriptor keeps the language between calls, so each row sets its own before it reads a
    // text.
    d->Set(kPlugInSetLanguage, &language);
    char16_t buffer[kPlugInTextChars];
    // The array starts uninitialised and could still hold the text of the row before, which would
    // hide a call that writes nothing.
    std::fill(std::begin(buffer), std::end(buffer), u'?');
    EXPECT_EQ(d->GetString(t.kind, buffer), 0);
    EXPECT_EQ(std::u16string(buffer), t.want);
  }
  char16_t untouched[8] = u"keep";
  // An unknown kind returns 0 just as the wide texts do, so only the unchanged buffer shows that
  // nothing was written.
  EXPECT_EQ(d->GetString(7, untouched), 0);
  EXPECT_EQ(std::u16string(untouched), u"keep");

  PlugInPrivateDataId id;
  // If only the low 16 bits were written, 30001 (0x7531) would read back as 0xFFFF7531 and fail
  // the comparison below.
  std::memset(&id, 0xFF, sizeof(id));
  EXPECT_TRUE(d->GetPrivateDataId(&id));
  DWORD whole = 0;
  std::memcpy(&whole, &id, sizeof(whole));
  EXPECT_EQ(whole, SubId()) << "a full 32-bit value";

  HBITMAP hBitmap = d->GetBitmap();
  ASSERT_NE(hBitmap, nullptr);
  BITMAP bm{};
  ASSERT_NE(GetObjectW(hBitmap, sizeof(bm), &bm), 0);
  EXPECT_EQ(bm.bmWidth, 32);
  // The caller owns both pictures and deletes them itself; GetPicture is the larger one, 64 pixels
  // wide against 32.
  DeleteObject(hBitmap);
  HBITMAP hPicture = d->GetPicture();
  ASSERT_NE(hPicture, nullptr);
  ASSERT_NE(GetObjectW(hPicture, sizeof(bm), &bm), 0);
  EXPECT_EQ(bm.bmWidth, 64);
  DeleteObject(hPicture);
  ReleasePlugInModule(d);
}

TEST_P(ColorPlugInLibrary, ModuleCommandsGoThroughTheInstaller) {
  ASSERT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), kModuleStatusOk);
  ModuleRecord record{};
  // The lookup returns 0 when there is no such record, so other values count as found.
  ASSERT_EQ(FindFeatureSetOfKind(*mgr_, Kind(), 2, &record, nullptr) != 0, true);
  // Copying through iterators narrows each UTF-16 unit to one char, which is exact here because
  // the file names are plain ASCII.
  EXPECT_EQ(std::string(record.szModuleFile), std::string(file_.begin(), file_.end()));
  EXPECT_STREQ(record.szFeatureSetClass, "CApiPlugInFeatureSet");
  EXPECT_STREQ(record.szControlSetClass, "CApiPlugInModule");
  EXPECT_EQ(static_cast<DWORD>(record.dwFlags) & kModuleFlagActive, kModuleFlagActive);
  EXPECT_EQ((static_cast<DWORD>(record.dwFlags) & kModuleFlagStandard) != 0, RedStamp())
      << "only the VQCR file is a standard module";
  // The cast hands the macro a temporary value instead of a reference to the record's field.
  EXPECT_EQ(static_cast<WORD>(record.wPrivateDataId), kBlockIdPlugIn);
  EXPECT_EQ(static_cast<WORD>(record.wPrivateDataSubId), SubId());

  ModuleAttributes attributes{};
  EXPECT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attributes), kModuleStatusOk);
  EXPECT_EQ(static_cast<DWORD>(attributes.dwState), kModuleStateActive);
  EXPECT_EQ(attributes.bStandard, RedStamp() ? 1 : 0);
  // The query needs somewhere to write its answer: without it the command fails even though the
  // record is there.
  EXPECT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, nullptr), kModuleStatusFailed);

  EXPECT_EQ(command_(kModuleCmdPrivateSize, &*mgr_, 0, nullptr), kModuleStatusUnknownCommand);
  EXPECT_EQ(command_(kModuleCmdRemove, &*mgr_, 1, nullptr), kModuleStatusOk);
  EXPECT_EQ(FindFeatureSetOfKind(*mgr_, Kind(), 2, nullptr, nullptr), 0u);
  // The first removal took the record away, so the second has nothing to remove and says so with a
  // status of its own.
  EXPECT_EQ(command_(kModuleCmdRemove, &*mgr_, 1, nullptr), kModuleStatusNoRecord);

  // Switched off only after the record is gone, so the empty lookup below proves that the refused
  // install wrote nothing.
  SetPlugInsOn(false);
  EXPECT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), kModuleStatusPlugInsOff);
  EXPECT_EQ(FindFeatureSetOfKind(*mgr_, Kind(), 2, nullptr, nullptr), 0u);
}

// The names come from the index because test names may not contain the dot of a file name. The
// order of the values therefore matters: index 0 must stay the colour tuner.
INSTANTIATE_TEST_SUITE_P(BothBuilds, ColorPlugInLibrary, ::testing::Values(u"VQCO84RE.DLL", u"VQCR84RE.DLL"),
                         [](const auto& info) { return info.index == 0 ? "ColorTuner" : "RedStamp"; });

// A plug-in file under a name of 32 bytes or more cannot be recorded.
TEST(ColorPlugInLongName, InstallRefusesAFileNameOf32Bytes) {
  // 36 characters, four more than the shortest name that is refused.
  const char16_t kLong[] = u"VQCO84RE_WITH_A_VERY_LONG_NAME_X.DLL";
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"LIB.XML", u"VQUU84RE.DLL", {kLong}));
  const std::filesystem::path target = zv::fs::ToHostPath(zvtest::DriverFolderFile(kLong));
  std::error_code ec;
  // The error_code form reports a failed copy instead of throwing, and overwriting lets a file
  // left by an earlier run stay in place without failing the test.
  std::filesystem::copy_file(std::filesystem::path(ZV_MODULE_DIR) / "VQCO84RE.DLL", target,
                             std::filesystem::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec);
  ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
  {
    // The inner block ends the manager's life before the printer is deleted below.
    CModuleMgr mgr(kPrinter);
    const DWORD on = 1;
    ASSERT_TRUE(mgr.SetPrinterRegData("ZvPluginSupport", REG_DWORD, &on, sizeof(on)));
    HMODULE h = LoadLibraryW(zvtest::DriverFolderFile(kLong).c_str());
    ASSERT_NE(h, nullptr);
    auto command = reinterpret_cast<PFN_RUNZVMODULECMD>(GetProcAddress(h, kExportRunModuleCmd));
    zv::msgbox::Clear();
    EXPECT_EQ(command(kModuleCmdInstall, &mgr, 1, nullptr), kModuleStatusNotWritten);
    const auto shown = zv::msgbox::Shown();
    // The refusal is shown to the user exactly once, and the check after it makes sure that no
    // half-made record stays behind.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, u"PlugIn Manager");
    EXPECT_EQ(FindFeatureSetOfKind(mgr, 0xF0000001u, 2, nullptr, nullptr), 0u);
    FreeLibrary(h);
  }
  zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
  zv::msgbox::Clear();
}

// The feature set answers every job event with 0 and holds the helper it
// is given; its free routine gives the storage back.
TEST(ColorPlugInFeatureSet, EveryPhaseAnswersZero) {
  FeatureSet* fs = FeatureSet::Create();
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(fs->GetSDKVersion(), 122u);
  EXPECT_EQ(fs->Reserved1(), 0u);
  EXPECT_EQ(fs->Reserved2(), 0u);
  auto* helper = reinterpret_cast<CApiPlugInFSHelper_110*>(fs);  // any pointer: it is only kept
  EXPECT_EQ(fs->SetHelper(helper), 0u);
  EXPECT_EQ(fs->GetHelper(), helper);
  for (DWORD phase : {kPlugInPhaseBefore, kPlugInPhaseWith, kPlugInPhaseAfter}) {
    EXPECT_EQ(fs->StartDoc(phase), 0u);
    EXPECT_EQ(fs->StartPage(phase), 0u);
    EXPECT_EQ(fs->EndPage(phase), 0u);
    EXPECT_EQ(fs->EndDoc(phase), 0u);
  }
  EXPECT_EQ(fs->OnForward(1, 2, 3), 0u);
  // Fetched while the object is still alive, because the call two lines below ends its life.
  PFN_PLUGIN_FREE_FEATURESET pfnFree = fs->GetFreeRoutine();
  ASSERT_NE(pfnFree, nullptr);
  pfnFree(fs);  // under the address checker a second free or a leak fails
}

TEST(ColorPlugInDescriptor, MissingPictureGivesNull) {
  Descriptor d(GetModuleHandleW(nullptr));  // the test program has no picture 6500
  EXPECT_EQ(d.GetPicture(), nullptr);
}

}  // namespace
