// The plug-in installer behind GetUserPlugInInstaller(1): install, remove
// and query of a plug-in library built by the tests, both through the
// module manager's commands (which run the plug-in's "RunZVModuleCmd") and
// by calling the installer directly.
#include "framework/user_plugin_installer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "framework/module_mgr_impl.h"
#include "framework/plugin_api.h"
#include "framework/private_block.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"

namespace {

namespace stdfs = std::filesystem;

using Configure = void (*)(DWORD, WORD, BOOL);

constexpr char16_t kDriver[] = u"Morvade PI-1 DN";
constexpr char16_t kPrinter[] = u"PlugIn Laser";
constexpr DWORD kPlugInId = 4711;  // the test plug-in's id
constexpr WORD kSubId = 42;

constexpr char16_t kPlain[] = u"ZvSdkPlugIn.DLL";
constexpr char16_t kStandard[] = u"vqcrSdkPlug.DLL";
constexpr char16_t kName31[] = u"ZvSdkPlugIn_abcdefghijklmno.DLL";
constexpr char16_t kName32[] = u"ZvSdkPlugIn_abcdefghijklmnop.DLL";

ModuleRecord OtherRecord(DWORD kind) {
  ModuleRecord record{};
  record.dwSize = kModuleRecordSize;
  std::strcpy(record.szModuleFile, "VQOT84RE.DLL");
  record.dwKind = kind;
  record.dwFlags = kModuleFlagActive | kModuleFlagStandard;
  return record;
}

class UserPlugInInstallerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"PI1.XML", u"VQUU84RE.DLL", {}));
    for (const char16_t* name : {kPlain, kStandard, kName31, kName32}) {
      stdfs::copy_file(ZV_FW_SDKPLUGIN_PATH, zv::fs::ToHostPath(Path(name)), stdfs::copy_options::overwrite_existing);
    }
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
    mgr_.emplace(kPrinter);
    SetPlugInsOn(true);
    zv::msgbox::Clear();
  }
  void TearDown() override {
    for (HMODULE h : loaded_) FreeLibrary(h);
    mgr_.reset();
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    zv::msgbox::Clear();
  }

  static std::u16string Path(const char16_t* name) { return zv::spooler::DriverDirectory() + u"\\" + name; }

  void SetPlugInsOn(bool on) {
    const DWORD value = on ? 1 : 0;
    ASSERT_TRUE(mgr_->SetPrinterRegData("ZvPluginSupport", REG_DWORD, &value, sizeof(value)));
  }

  // Keeps the plug-in file loaded for the test so that its settings hold
  // while the manager loads and frees it for each command.
  HMODULE Load(const char16_t* name, DWORD sdkVersion = kPlugInSdkVersion) {
    HMODULE h = LoadLibraryW(Path(name).c_str());
    EXPECT_NE(h, nullptr) << zv::loader::LastLoadError();
    if (!h) return nullptr;
    loaded_.push_back(h);
    auto configure = reinterpret_cast<Configure>(GetProcAddress(h, "ZvSdkTestConfigure"));
    EXPECT_NE(configure, nullptr);
    if (configure) configure(sdkVersion, 100, TRUE);
    return h;
  }

  bool Record(DWORD n, ModuleRecord* pRecord) {
    return mgr_->GetModuleRegistryEntry(("FeatureSet" + std::to_string(n)).c_str(), pRecord);
  }
  void Write(DWORD n, const ModuleRecord& record) {
    ASSERT_TRUE(mgr_->SetModuleRegistryEntry(("FeatureSet" + std::to_string(n)).c_str(), &record));
  }
  void ClearRecords() {
    for (int n = 1; n <= 8; ++n) mgr_->DeletePrinterRegData(("FeatureSet" + std::to_string(n)).c_str());
  }

  std::optional<CModuleMgr> mgr_;
  std::vector<HMODULE> loaded_;
};

TEST_F(UserPlugInInstallerTest, InstallQueryAndRemoveThroughThePlugInsCommand) {
  Load(kPlain);
  Write(1, OtherRecord(kModuleKindUiFeatures));
  const ULONGLONG version = mgr_->GetFileVersion(Path(kPlain).c_str());
  ASSERT_NE(version, 0u);

  ModuleAttributes attr{};
  ASSERT_EQ(mgr_->GetModuleAttr(kPlain, &attr), kModuleStatusOk);
  EXPECT_EQ(std::u16string(attr.szModulePath), Path(kPlain));
  EXPECT_EQ(attr.bStandard, 0);
  EXPECT_EQ(attr.ullFileVersion, version);
  EXPECT_EQ(attr.dwState, kModuleStateNotInstalled);
  EXPECT_EQ(attr.ullRecordVersion, 0u);

  for (int round = 0; round < 2; ++round) {  // a second install writes over the same record
    SCOPED_TRACE(round);
    ASSERT_EQ(mgr_->AddModule(kPlain, 1), kModuleStatusOk);
    ModuleRecord record{};
    ModuleRecord scratch{};
    ASSERT_TRUE(Record(2, &record));
    EXPECT_FALSE(Record(3, &scratch));
    EXPECT_EQ(record.dwSize, kModuleRecordSize);
    EXPECT_STREQ(record.szModuleFile, "ZvSdkPlugIn.DLL");
    EXPECT_STREQ(record.szFilePattern, "ZvSdkPlugIn.DLL");
    EXPECT_STREQ(record.szFeatureSetClass, "CApiPlugInFeatureSet");
    EXPECT_STREQ(record.szControlSetClass, "CApiPlugInModule");
    EXPECT_EQ(record.dwKind, kPlugInId);
    EXPECT_EQ(record.dwFlags, kModuleFlagActive);
    EXPECT_EQ(record.ullFileVersion, version);
    EXPECT_EQ(record.wPrivateDataId, kBlockIdPlugIn);
    EXPECT_EQ(record.wPrivateDataSubId, kSubId);
  }

  ASSERT_EQ(mgr_->GetModuleAttr(kPlain, &attr), kModuleStatusOk);
  EXPECT_EQ(attr.dwState, kModuleStateActive);
  EXPECT_EQ(attr.ullRecordVersion, version);
  ASSERT_EQ(mgr_->Records().SetModuleEnabled(kPlain, 0, kModuleDisable), kModuleStatusOk);
  ASSERT_EQ(mgr_->GetModuleAttr(kPlain, &attr), kModuleStatusOk);
  EXPECT_EQ(attr.dwState, kModuleStateInactive);

  EXPECT_EQ(mgr_->RemoveModule(kPlain, 1), kModuleStatusOk);
  ModuleRecord record{};
  EXPECT_FALSE(Record(2, &record));
  ASSERT_TRUE(Record(1, &record));
  EXPECT_EQ(record.dwKind, kModuleKindUiFeatures);
  EXPECT_EQ(mgr_->RemoveModule(kPlain, 1), kModuleStatusNoRecord);
}

TEST_F(UserPlugInInstallerTest, InstallResultsByLevelNameAndPrinter) {
  struct Case {
    const char* name;
    const char16_t* file;
    DWORD sdkVersion;
    bool plugInsOn;
    DWORD status;
    DWORD flags;  // of the record written; 0 for none
    bool tooLongBox;
  };
  const Case cases[] = {
      {"level 124 is accepted", kPlain, 124, true, kModuleStatusOk, kModuleFlagActive, false},
      {"level 125 is refused", kPlain, 125, true, kModuleStatusNotUsable, 0, false},
      {"a VQCR file is standard", kStandard, 122, true, kModuleStatusOk, kModuleFlagActive | kModuleFlagStandard,
       false},
      {"a name of 31 bytes fits", kName31, 122, true, kModuleStatusOk, kModuleFlagActive, false},
      {"a name of 32 bytes is refused", kName32, 122, true, kModuleStatusNotWritten, 0, true},
      {"a printer without plug-ins refuses", kPlain, 122, false, kModuleStatusPlugInsOff, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRecords();
    SetPlugInsOn(c.plugInsOn);
    zv::msgbox::Clear();
    Load(c.file, c.sdkVersion);

    EXPECT_EQ(mgr_->AddModule(c.file, 1), c.status);
    ModuleRecord record{};
    ModuleRecord scratch{};
    EXPECT_FALSE(Record(1, &scratch)) << "plug-ins are written from number 2 on";
    EXPECT_EQ(Record(2, &record), c.flags != 0);
    if (c.flags) {
      EXPECT_EQ(record.dwFlags, c.flags);
    }

    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), c.tooLongBox ? 1u : 0u);
    if (c.tooLongBox) {
      EXPECT_EQ(shown[0].text, u"Too long file name. It should be shorter than 32 bytes.");
      EXPECT_EQ(shown[0].caption, u"PlugIn Manager");
      EXPECT_EQ(shown[0].owner, nullptr);
    }

    ModuleAttributes attr{};
    const DWORD query = mgr_->GetModuleAttr(c.file, &attr);
    if (c.status == kModuleStatusNotUsable) {
      EXPECT_EQ(query, kModuleStatusNotUsable);
      EXPECT_EQ(mgr_->RemoveModule(c.file, 1), kModuleStatusNotUsable);
    } else {
      EXPECT_EQ(query, kModuleStatusOk);
      EXPECT_EQ(attr.bStandard, c.file == kStandard ? 1 : 0);
      EXPECT_EQ(attr.dwState, c.flags ? kModuleStateActive : kModuleStateNotInstalled);
    }
  }
}

// Install and query look from number 2 on, remove from number 1; a removal
// moves the later records down.
TEST_F(UserPlugInInstallerTest, RecordNumbersOfInstallQueryAndRemove) {
  Load(kPlain);
  Write(1, OtherRecord(kModuleKindUiFeatures));
  Write(2, OtherRecord(kModuleKindWatermark));
  ASSERT_EQ(mgr_->AddModule(kPlain, 1), kModuleStatusOk);
  Write(4, OtherRecord(kModuleKindPoster));
  ModuleRecord record{};
  ASSERT_TRUE(Record(3, &record));
  EXPECT_EQ(record.dwKind, kPlugInId);

  ASSERT_EQ(mgr_->RemoveModule(kPlain, 1), kModuleStatusOk);
  ASSERT_TRUE(Record(3, &record));
  EXPECT_EQ(record.dwKind, kModuleKindPoster);
  EXPECT_FALSE(Record(4, &record));
  ASSERT_TRUE(Record(2, &record));
  EXPECT_EQ(record.dwKind, kModuleKindWatermark);

  // The plug-in's record alone, at number 1.
  ClearRecords();
  ModuleRecord own{};
  own.dwSize = kModuleRecordSize;
  std::strcpy(own.szModuleFile, "ZvSdkPlugIn.DLL");
  own.dwKind = kPlugInId;
  own.dwFlags = kModuleFlagActive;
  Write(1, own);
  ModuleAttributes attr{};
  ASSERT_EQ(mgr_->GetModuleAttr(kPlain, &attr), kModuleStatusOk);
  EXPECT_EQ(attr.dwState, kModuleStateNotInstalled);
  EXPECT_EQ(mgr_->RemoveModule(kPlain, 1), kModuleStatusOk);
  EXPECT_FALSE(Record(1, &record));
}

TEST_F(UserPlugInInstallerTest, DirectCallsAnswerEveryArgument) {
  EXPECT_EQ(mgr_->GetUserPlugInInstaller(0), nullptr);
  EXPECT_EQ(mgr_->GetUserPlugInInstaller(2), nullptr);
  CApiUserPlugInInstaller_110* pInstaller = mgr_->GetUserPlugInInstaller(kUserPlugInInstallerKind);
  ASSERT_NE(pInstaller, nullptr);

  const HMODULE plugIn = Load(kPlain);
  // A library without "GetZvpSDKVersion".
  const std::u16string other = zv::spooler::DriverDirectory() + u"\\VQTM84RE.DLL";
  stdfs::copy_file(stdfs::path(ZV_FW_MODMODULE_DIR) / "VQTM84RE.DLL", zv::fs::ToHostPath(other),
                   stdfs::copy_options::overwrite_existing);
  const HMODULE noVersion = LoadLibraryW(other.c_str());
  ASSERT_NE(noVersion, nullptr);
  loaded_.push_back(noVersion);

  const PlugInInstallDescriptor desc{kSubId, 0, kPlugInId};
  ModuleAttributes attr{};
  LPVOID block = &attr;
  LPVOID noBlock = nullptr;
  struct Case {
    const char* name;
    DWORD command;
    CApiModuleMgr* pMgr;
    const PlugInInstallDescriptor* pDesc;
    HMODULE hModule;
    LPVOID* ppData;
    DWORD status;
  } cases[] = {
      {"query", kModuleCmdQuery, &*mgr_, &desc, plugIn, &block, kModuleStatusOk},
      {"query without a block", kModuleCmdQuery, &*mgr_, &desc, plugIn, &noBlock, kModuleStatusFailed},
      {"query without a data argument", kModuleCmdQuery, &*mgr_, &desc, plugIn, nullptr, kModuleStatusFailed},
      {"unknown command", 603, &*mgr_, &desc, plugIn, &block, kModuleStatusUnknownCommand},
      {"size command", kModuleCmdPrivateSize, &*mgr_, &desc, plugIn, &block, kModuleStatusUnknownCommand},
      {"library without the level export", kModuleCmdInstall, &*mgr_, &desc, noVersion, nullptr,
       kModuleStatusNotUsable},
      {"no library", kModuleCmdQuery, &*mgr_, &desc, nullptr, &block, kModuleStatusNotUsable},
      {"no descriptor", kModuleCmdInstall, &*mgr_, nullptr, plugIn, nullptr, kModuleStatusFailed},
      {"no manager", kModuleCmdRemove, nullptr, &desc, plugIn, nullptr, kModuleStatusFailed},
      {"remove without a record", kModuleCmdRemove, &*mgr_, &desc, plugIn, nullptr, kModuleStatusNoRecord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pInstaller->RunPlugInCommand(c.command, c.pMgr, c.pDesc, c.hModule, 0, c.ppData), c.status);
  }
  ModuleRecord record{};
  EXPECT_FALSE(Record(2, &record)) << "nothing was installed";
  EXPECT_EQ(std::u16string(attr.szModulePath), Path(kPlain));
}

}  // namespace
