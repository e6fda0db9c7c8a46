// The exports of a feature module (watermark, poster, security) loaded from
// the driver folder: what their tests ask alike of the class factory,
// InstallModule and the module commands, with the record's placement among
// the "FeatureSet" records. Each module's test names its own values.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/plugin_api.h"
#include "module_library_test_support.h"
#include "platform/msgbox.h"

namespace zvtest {

// What a feature module's record and commands hold.
struct FeatureModuleFacts {
  DWORD ownKind;
  DWORD otherKind;                 // the kind of another module's records
  const char* moduleFile;          // "VQWM84RE.DLL"
  const char* oldPattern;          // what an older manager is given
  const char* featureSetClass;
  const char* controlSetClass;
  DWORD recordFlags;               // 0x300 active and standard, 0x100 active
  WORD blockId;
  BYTE standard;                   // the query's standard byte
  DWORD blockSize;                 // the answer of 605
};

// What "GetClass" makes of a name.
enum class MadeObject { kNone, kCollection, kDescriptor };

struct FeatureGetClassCase {
  const char* name;
  DWORD version;
  MadeObject made;
  const char16_t* box;
};

// A remove over records of the kinds at 1, 2, ...: the status and the kinds
// left at 1, 2, ...
struct RemoveCase {
  const char* name;
  std::vector<DWORD> kinds;
  DWORD status;
  std::vector<DWORD> kindsAfter;
};

class FeatureModuleEntryTest : public ModuleLibraryTest {
 protected:
  FeatureModuleEntryTest(const ModuleLibrarySetup& setup, const FeatureModuleFacts& facts)
      : ModuleLibraryTest(setup), facts_(facts) {}

  // Each case through "GetClass": a collection shows the one document tab,
  // a descriptor names the plug-in (descriptorName, cchName characters with
  // the terminator) and is freed through its own routine.
  void ExpectGetClassCases(const std::vector<FeatureGetClassCase>& cases, const char* descriptorName = nullptr,
                           INT cchName = 0) {
    EXPECT_NE(GetProcAddress(module_, "DllMain"), nullptr);
    for (const FeatureGetClassCase& c : cases) {
      SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + " " + std::to_string(c.version));
      zv::msgbox::Clear();
      void* pObject = getClass_(c.name, c.version);
      EXPECT_EQ(pObject != nullptr, c.made != MadeObject::kNone);
      if (pObject && c.made == MadeObject::kCollection) {
        auto* pSet = static_cast<CApiCtrlSetCollection*>(pObject);
        EXPECT_EQ(pSet->GetCount(kSheetDevice), 0);
        EXPECT_EQ(pSet->GetCount(kSheetDocument), 1);
        delete pSet;
      }
      if (pObject && c.made == MadeObject::kDescriptor) {
        auto* pModule = static_cast<CApiPlugInModule_110*>(pObject);
        char name[64] = {};
        EXPECT_EQ(pModule->GetString(kPlugInStringName, name), cchName);
        EXPECT_STREQ(name, descriptorName);
        PFN_PLUGIN_FREE_MODULE pfnFree = pModule->GetFreeRoutine();
        ASSERT_NE(pfnFree, nullptr);
        pfnFree(pModule);
      }
      ExpectVersionBox(c.box);
    }
  }

  // The module's record as InstallModule writes it.
  void ExpectOwnRecord(const ModuleRecord& record) {
    EXPECT_EQ(record.dwSize, kModuleRecordSize);
    EXPECT_STREQ(record.szModuleFile, facts_.moduleFile);
    EXPECT_STREQ(record.szFilePattern, facts_.moduleFile);
    EXPECT_STREQ(record.szFeatureSetClass, facts_.featureSetClass);
    EXPECT_STREQ(record.szControlSetClass, facts_.controlSetClass);
    EXPECT_EQ(record.dwFlags, facts_.recordFlags);
    EXPECT_EQ(record.dwReserved1, 0u);
    EXPECT_EQ(record.ullFileVersion, mgr_->GetFileVersion(ModulePath().c_str()));
    EXPECT_NE(record.ullFileVersion, 0u);
    EXPECT_EQ(record.wPrivateDataId, facts_.blockId);
    EXPECT_EQ(record.wPrivateDataSubId, 0);
    EXPECT_EQ(record.dwReserved2, 0u);
  }

  void ExpectInstallNumbersOfOwnRecord(const std::vector<InstallNumberCase>& cases) {
    ExpectInstallNumbers(cases, facts_.ownKind, [this](const ModuleRecord& record) { ExpectOwnRecord(record); });
  }

  // The module's record after the interface library's, after records of
  // other kinds (the second of kind thirdKind), over its own record at 3,
  // and not over a record of its kind at 1.
  std::vector<InstallNumberCase> FirstFreeNumberCases(DWORD thirdKind) const {
    const DWORD own = facts_.ownKind;
    const DWORD other = facts_.otherKind;
    return {
        {"after the interface library's record", {1}, 2},
        {"records 1 to 3 of other kinds", {1, other, thirdKind}, 4},
        {"over the module's own record at 3", {1, other, own}, 3},
        {"a record of the kind at 1 is not reused", {own, other}, 3},
    };
  }

  // Installs twice through 601 after the interface library's record: one
  // record of the module at 2; then the refusals below.
  void ExpectInstallTwiceKeepsOneRecordAndItsRefusals() {
    ClearRecords();
    Write(1, OtherRecord(1));
    EXPECT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), kModuleStatusOk);
    EXPECT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), kModuleStatusOk);
    ModuleRecord record{};
    ASSERT_TRUE(Record(2, &record));
    EXPECT_EQ(record.dwKind, facts_.ownKind);
    EXPECT_FALSE(Record(3, &record));
    ExpectOlderManagerAndPlugInsOff();
  }

  // No record of the kind; the module's record at 2 removed (the next moves
  // down); a record of the kind at 1 is the one removed.
  std::vector<RemoveCase> FirstOfTheKindRemoveCases() const {
    const DWORD own = facts_.ownKind;
    const DWORD other = facts_.otherKind;
    return {
        {"no record of the kind", {1, other}, kModuleStatusNoRecord, {1, other}},
        {"record 2 removed, record 3 moves to 2", {1, own, other}, kModuleStatusOk, {1, other}},
        {"a record of the kind at 1 is the one removed", {own, other, own}, kModuleStatusOk, {other, own}},
    };
  }

  // After an install at 2: an older manager (no signature) gets the pattern
  // itself; with plug-ins off neither InstallModule nor 601 writes a record.
  void ExpectOlderManagerAndPlugInsOff() {
    ModuleRecord record{};
    mgr_->m_dwSignature = 0;
    ASSERT_EQ(install_(&*mgr_, 0), kModuleStatusOk);
    ASSERT_TRUE(Stored(2, &record));
    EXPECT_STREQ(record.szModuleFile, facts_.oldPattern);
    EXPECT_STREQ(record.szFilePattern, facts_.oldPattern);
    mgr_->m_dwSignature = kModuleMgrSignature;

    ClearRecords();
    SetPlugInsOn(false);
    EXPECT_EQ(install_(&*mgr_, 0), 1u);
    EXPECT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), 1u);
    EXPECT_FALSE(Record(2, &record));
  }

  // Command 602 over each case's records; before runs after the records are
  // written, after once the records are checked.
  void ExpectRemoveCases(const std::vector<RemoveCase>& cases, const std::function<void()>& before = nullptr,
                         const std::function<void(const RemoveCase&)>& after = nullptr) {
    for (const RemoveCase& c : cases) {
      SCOPED_TRACE(c.name);
      ClearRecords();
      for (size_t i = 0; i < c.kinds.size(); ++i) Write(static_cast<DWORD>(i + 1), OtherRecord(c.kinds[i]));
      if (before) before();
      EXPECT_EQ(command_(kModuleCmdRemove, &*mgr_, 1, nullptr), c.status);
      for (size_t i = 0; i < c.kindsAfter.size(); ++i) {
        ModuleRecord record{};
        ASSERT_TRUE(Record(static_cast<DWORD>(i + 1), &record));
        EXPECT_EQ(record.dwKind, c.kindsAfter[i]) << i + 1;
      }
      ModuleRecord record{};
      EXPECT_FALSE(Record(static_cast<DWORD>(c.kindsAfter.size() + 1), &record));
      if (after) after(c);
    }
  }

  // Command 604 over records with and without the module's, then 605 and
  // commands the module does not know.
  void ExpectQueryPrivateSizeAndOtherCommands() {
    const ULONGLONG version = mgr_->GetFileVersion(ModulePath().c_str());
    const DWORD own = facts_.ownKind;
    const DWORD other = facts_.otherKind;
    struct Case {
      const char* name;
      std::vector<DWORD> kinds;
      DWORD flags;  // flags of the module's record, where kinds holds one
      DWORD state;
      bool recordVersion;
    };
    const Case cases[] = {
        {"not installed", {1, other}, 0, 903, false},
        {"installed and active", {1, own}, facts_.recordFlags, 901, true},
        {"installed, not active", {1, other, own}, 0x200, 902, true},
        {"a record of the kind at 1 only is not found", {own}, facts_.recordFlags, 903, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      ClearRecords();
      for (size_t i = 0; i < c.kinds.size(); ++i) {
        ModuleRecord record = OtherRecord(c.kinds[i], 0x0001000200030004ull);
        if (c.kinds[i] == own) record.dwFlags = c.flags;
        Write(static_cast<DWORD>(i + 1), record);
      }
      ModuleAttributes attr;
      std::memset(&attr, 0xCC, sizeof(attr));
      ASSERT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attr), kModuleStatusOk);
      EXPECT_EQ(std::u16string(attr.szModulePath), ModulePath());
      EXPECT_EQ(attr.bStandard, facts_.standard);
      EXPECT_EQ(attr.ullFileVersion, version);
      EXPECT_EQ(attr.dwState, c.state);
      EXPECT_EQ(attr.ullRecordVersion, c.recordVersion ? 0x0001000200030004ull : 0u);
    }
    EXPECT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, nullptr), 0xFFFFu);

    DWORD size = 7;
    EXPECT_EQ(command_(kModuleCmdPrivateSize, &*mgr_, 0, &size), kModuleStatusOk);
    EXPECT_EQ(size, facts_.blockSize);
    EXPECT_EQ(command_(kModuleCmdPrivateSize, &*mgr_, 0, nullptr), kModuleStatusOk);
    for (DWORD command : {0u, 600u, 603u, 606u}) {
      EXPECT_EQ(command_(command, &*mgr_, 0, &size), kModuleStatusUnknownCommand) << command;
    }
  }

  FeatureModuleFacts facts_;
};

}  // namespace zvtest
