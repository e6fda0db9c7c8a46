// The exports of VQPF84RE.DLL, loaded from the driver folder as the driver
// loads it: the class factory and its four names, InstallModule and the
// module commands with the record's placement among the "FeatureSet"
// records, and the five profile exports bound by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "debug_switch_support.h"
#include "feature_module_entry_test_support.h"
#include "framework/feature_set_api.h"
#include "framework/profile_api.h"
#include "platform/debug.h"

namespace {

// The printer name in here is used twice: by the fixture, and by the test that builds its own
// manager from kSetup.printer. Both managers must work on the same printer for that test's look at
// record 2 to mean anything.
constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade PCL XL Printer", u"Profile Laser", u"VQPF84RE.DLL",
                                            ZV_MODULE_DIR, "FeatureSet"};
// Shared by kFacts and the record the query test writes by hand. The two must agree, because the
// query has to pick that record out from one of another kind.
constexpr DWORD kOwnKind = 1232;
// Active, a standard module; block 40000 (605 is not a command of this
// module: its size is never asked).
constexpr zvtest::FeatureModuleFacts kFacts{kOwnKind, 1231, "VQPF84RE.DLL", "VQPF60_%s.dll", "CProfil",
                                            "CControlSetProfil", 0x300, 40000, 1, 16};

class ProfileModuleEntryTest : public zvtest::FeatureModuleEntryTest {
 protected:
  ProfileModuleEntryTest() : FeatureModuleEntryTest(kSetup, kFacts) {}
};

// Tells the factory test which class to cast the returned void* to. kNone stands for an expected
// null pointer.
enum class Made { kNone, kFeatureSet, kCollection, kStore, kFileStore };

TEST_F(ProfileModuleEntryTest, GetClassMakesTheFourClassesByNameAndVersion14Only) {
  struct Case {
    const char* name;
    DWORD version;
    Made made;
    // Text of the version message, with the refused version as its minor number: 13 gives "0.13"
    // against the module's "0.14". It is null for an unknown name at version 14, which is refused
    // without that message.
    const char16_t* box;
  } cases[] = {
      {"cprofil", 14, Made::kFeatureSet, nullptr},
      {"CProfil", 14, Made::kFeatureSet, nullptr},
      {"CCONTROLSETPROFIL", 14, Made::kCollection, nullptr},
      {"CProfilLinkFromToReg", 14, Made::kStore, nullptr},
      {"JTPROFZVP", 14, Made::kFileStore, nullptr},
      {"jtprofzvp", 14, Made::kFileStore, nullptr},
      {"JTPROFZVP", 13, Made::kNone, u"Driver Version:\t0.13\nModule Version:\t0.14"},
      {"CApiCommonFeatureSet", 14, Made::kNone, nullptr},
      {"CApiCtrlSetCollection", 14, Made::kNone, nullptr},
      {"CControlSetWatermark", 14, Made::kNone, nullptr},
      {nullptr, 14, Made::kNone, nullptr},
      {"CProfil", 13, Made::kNone, u"Driver Version:\t0.13\nModule Version:\t0.14"},
      {"CProfilLinkFromToReg", 15, Made::kNone, u"Driver Version:\t0.15\nModule Version:\t0.14"},
  };
  EXPECT_NE(GetProcAddress(module_, "DllMain"), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + " " + std::to_string(c.version));
    // Emptied for each row, so that a message left by an earlier row cannot satisfy or spoil the
    // check at the end of the loop.
    zv::msgbox::Clear();
    void* p = getClass_(c.name, c.version);
    EXPECT_EQ(p != nullptr, c.made != Made::kNone);
    // EXPECT_EQ above does not stop the test, so each branch checks p again before using it. The
    // cast must name the type the row asked for, since a void* carries no type to check against.
    if (p && c.made == Made::kFeatureSet) {
      auto* pSet = static_cast<CApiCommonFeatureSet*>(p);
      EXPECT_TRUE(pSet->IsKind(4));
      EXPECT_FALSE(pSet->IsKind(2));
      EXPECT_EQ(pSet->GetEventTable(), nullptr);
      // The caller owns what the factory returns, so each branch deletes its object through the
      // interface type it was cast to.
      delete pSet;
    }
    if (p && c.made == Made::kCollection) {
      auto* pSet = static_cast<CApiCtrlSetCollection*>(p);
      // The counts hold without SetPrinterData having been called: a new collection already offers
      // one plug-in page and nothing for the document sheet.
      EXPECT_EQ(pSet->GetCount(kSheetPlugInPage), 1);
      EXPECT_EQ(pSet->GetCount(kSheetDocument), 0);
      delete pSet;
    }
    if (p && c.made == Made::kStore) {
      auto* pStore = static_cast<CApiProfilLinkFromToReg*>(p);
      EXPECT_EQ(pStore->GetListHead(), nullptr) << "unbound: no list yet";
      EXPECT_EQ(pStore->GetProfileCount(), 0);
      delete pStore;
    }
    if (p && c.made == Made::kFileStore) {
      auto* pStore = static_cast<CApiJTPROFZVP*>(p);
      // Unbound: no printer, the size every caller falls back on.
      EXPECT_EQ(pStore->GetProfileValue("Draft", -1, "Default DevMode", nullptr, nullptr, nullptr), 0u);
      delete pStore;
    }
    // Runs after the object is deleted, so a message raised by creating, using or destroying it is
    // covered too.
    zvtest::ExpectVersionBox(c.box);
  }
}

TEST_F(ProfileModuleEntryTest, InstallWritesTheRecordAtTheFirstFreeNumberFrom2) {
  ExpectInstallNumbersOfOwnRecord(FirstFreeNumberCases(1238));
}

TEST_F(ProfileModuleEntryTest, InstallTwiceKeepsOneRecordAndItsRefusals) {
  ExpectInstallTwiceKeepsOneRecordAndItsRefusals();
}

TEST_F(ProfileModuleEntryTest, RemoveDeletesTheFirstRecordOfTheKind) {
  ExpectRemoveCases(FirstOfTheKindRemoveCases());
}

TEST_F(ProfileModuleEntryTest, QueryAndTheCommandsTheModuleDoesNotKnow) {
  const ULONGLONG version = mgr_->GetFileVersion(ModulePath().c_str());
  ClearRecords();
  // A record of another kind at number 1 makes the query search by kind; taking the first record
  // would give the wrong versions and state.
  Write(1, zvtest::OtherRecord(1));
  ModuleRecord own = zvtest::OtherRecord(kOwnKind, 0x0001000200030004ull);
  own.dwFlags = 0x200;  // registered, not active
  Write(2, own);
  ModuleAttributes attr;
  // Filled with a non-zero pattern so that a field the query leaves unwritten shows up as a wrong
  // value instead of passing as zero.
  std::memset(&attr, 0xCC, sizeof(attr));
  ASSERT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attr), kModuleStatusOk);
  EXPECT_EQ(std::u16string(attr.szModulePath), ModulePath());
  EXPECT_EQ(attr.bStandard, 1);
  // Two versions are reported separately: this one is read from the DLL file, while
  // ullRecordVersion below is the number stored in the record, here 0x0001000200030004.
  EXPECT_EQ(attr.ullFileVersion, version);
  EXPECT_EQ(attr.dwState, 902u);
  EXPECT_EQ(attr.ullRecordVersion, 0x0001000200030004ull);
  // A query without a place for its answer is refused with 0xFFFF.
  EXPECT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, nullptr), 0xFFFFu);

  // 605 and 603 are not commands of this module: the size is left alone.
  DWORD size = 7;
  for (DWORD command : {0u, 600u, 603u, 605u, 606u}) {
    EXPECT_EQ(command_(command, &*mgr_, 0, &size), kModuleStatusUnknownCommand) << command;
  }
  EXPECT_EQ(size, 7u);

  // Drops the module's own record written above. Only the other kind's record remains, so Remove
  // must report that there is none instead of deleting number 1.
  ClearRecords();
  Write(1, zvtest::OtherRecord(1));
  EXPECT_EQ(command_(kModuleCmdRemove, &*mgr_, 1, nullptr), kModuleStatusNoRecord);
}

// A manager that resolves the module's pattern to a name longer than a
// record field: cut, the record would name another file, so none is written.
class CLongNameMgr : public CModuleMgr {
 public:
  using CModuleMgr::CModuleMgr;
  // Answers every pattern with the same 39-character name. It is a string literal, so the returned
  // pointer stays valid after the call.
  LPCSTR GetModNameA(LPCSTR) override { return "VQPF84RE_with_a_name_past_the_field.DLL"; }
};

TEST_F(ProfileModuleEntryTest, InstallRefusesAFileNameThatDoesNotFit) {
  ClearRecords();
  Write(1, zvtest::OtherRecord(1));
  CLongNameMgr mgr(kSetup.printer);
  std::vector<std::string> lines;
  // Switched on before the install so that its failure line is written and can be captured;
  // switched off again once the capture has ended.
  zvtest::SetDebugSwitch(true);
  {
    zv::debug::ScopedCapture capture;
    // EXPECT rather than ASSERT, because an early return here would skip the call that turns the
    // debug switch off again.
    EXPECT_EQ(install_(&mgr, 0), 5u);
    lines = capture.Take();
  }
  zvtest::SetDebugSwitch(false);
  ModuleRecord record{};
  // Number 1 is taken, so 2 is where a record would have gone; finding nothing there shows that
  // the refused install left no record.
  EXPECT_FALSE(Record(2, &record));
  // Looks for the message anywhere in any captured line, so a prefix or other debug output around
  // it does not matter.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("ZuVovadu, InstallModule(): SetModuleRegistryEntry() failed!\n") != std::string::npos;
  }));
}

TEST_F(ProfileModuleEntryTest, TheFiveProfileExportsAreBoundByName) {
  auto* pfnRun = reinterpret_cast<PFN_RUN_PROFILE>(GetProcAddress(module_, "RunProfile"));
  auto* pfnSaveAs = reinterpret_cast<PFN_RUN_SAVE_AS_PROFILE>(GetProcAddress(module_, "RunSaveAsProfile"));
  auto* pfnRestoreReg =
      reinterpret_cast<PFN_RESTORE_PROFILE_PRINTER_REG>(GetProcAddress(module_, "RestoreProfilePrinterReg"));
  auto* pfnRestoreDm =
      reinterpret_cast<PFN_RESTORE_DEVMODE_FROM_PROFILE>(GetProcAddress(module_, "RestoreDevModeFromProfile"));
  auto* pfnEdit = reinterpret_cast<PFN_EDIT_PROFILE_DIALOG>(GetProcAddress(module_, "EditProfileDialog"));
  // Stops the test if one name is missing, since the calls below would go through a null pointer.
  ASSERT_TRUE(pfnRun && pfnSaveAs && pfnRestoreReg && pfnRestoreDm && pfnEdit);
  // Without an owner nothing is shown, saved or applied.
  EXPECT_EQ(pfnRun(nullptr, nullptr, module_, nullptr), 0);
  EXPECT_EQ(pfnSaveAs(nullptr, nullptr, module_), 0);
  EXPECT_EQ(pfnRestoreReg(nullptr, HKEY_LOCAL_MACHINE, "Landscape"), 0);
  EXPECT_EQ(pfnRestoreDm(nullptr, HKEY_LOCAL_MACHINE, "Landscape"), 0);
  char replaced[32];
  // Filled with 'x' so that the zero checked below must come from the export: it empties the
  // caller's buffer even when it returns 0 without showing a dialog.
  std::memset(replaced, 'x', sizeof(replaced));
  EXPECT_EQ(pfnEdit(nullptr, nullptr, nullptr, "Landscape", replaced, sizeof(replaced)), 0);
  EXPECT_EQ(replaced[0], 0);
}

}  // namespace
