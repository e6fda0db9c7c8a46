// A printer whose driver folder holds one of the driver's module libraries,
// loaded through LoadLibraryW and GetProcAddress as the driver loads it:
// its class factory, InstallModule and module commands, and a module
// manager for the printer to check the records they write.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/ctrlset_collection_api.h"
#include "framework/module_exports.h"
#include "framework/module_mgr_impl.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"

namespace zvtest {

using PFN_INSTALLMODULE = DWORD (*)(CApiModuleMgr*, INT);

struct ModuleLibrarySetup {
  const char16_t* driver;   // the printer's driver, which lists the module
  const char16_t* printer;
  const char16_t* module;   // the module's file name in the driver folder
  const char* builtDir;     // the folder the build wrote the module to
  const char* stem;         // the stem of the module's records
  // The model file (host path) installed as the driver's data file, so that
  // the module manager knows the model; none: the model is unknown.
  const char* modelFile = nullptr;
};

inline std::u16string DriverFolderFile(const char16_t* file) {
  return zv::spooler::DriverDirectory() + u"\\" + file;
}

// Copies the built module into the driver folder. The copy is written
// beside the module and renamed over it: a process that has the module
// loaded (a parent test program whose child copies it again into the shared
// state folder) keeps its own file, since a loaded library that is rewritten
// in place loses its relocated pages and crashes.
inline bool CopyBuiltModule(const char* builtDir, const char16_t* module) {
  std::error_code ec;
  const std::u16string name(module);
  const std::filesystem::path target = zv::fs::ToHostPath(DriverFolderFile(module));
  std::filesystem::path temp = target;
  temp += ".copy" + std::to_string(::getpid());
  std::filesystem::copy_file(std::filesystem::path(builtDir) / std::string(name.begin(), name.end()), temp,
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (!ec) std::filesystem::rename(temp, target, ec);
  std::error_code ignored;
  if (ec) std::filesystem::remove(temp, ignored);
  return !ec;
}

// Copies a built module into the driver folder under another name (a
// stand-in installed under the name of the library it stands in for).
inline bool CopyBuiltModuleAs(const char* builtDir, const char* builtName, const char16_t* installedName) {
  std::error_code ec;
  const std::filesystem::path target = zv::fs::ToHostPath(DriverFolderFile(installedName));
  std::filesystem::path temp = target;
  temp += ".copy" + std::to_string(::getpid());
  std::filesystem::copy_file(std::filesystem::path(builtDir) / builtName, temp,
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (!ec) std::filesystem::rename(temp, target, ec);
  std::error_code ignored;
  if (ec) std::filesystem::remove(temp, ignored);
  return !ec;
}

// An active standard record of another module of the given kind.
inline ModuleRecord OtherRecord(DWORD kind, ULONGLONG version = 0) {
  ModuleRecord record{};
  record.dwSize = kModuleRecordSize;
  std::strcpy(record.szModuleFile, "VQOT84RE.DLL");
  record.dwKind = kind;
  record.dwFlags = kModuleFlagActive | kModuleFlagStandard;
  record.ullFileVersion = version;
  return record;
}

// What "GetClass" showed since the message boxes were last cleared: the
// "Driver version mismatch!" box (error icon) with this text, or no box
// for a null text.
inline void ExpectVersionBox(const char16_t* text) {
  const auto shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), text ? 1u : 0u);
  if (!text) return;
  EXPECT_EQ(shown[0].text, text);
  EXPECT_EQ(shown[0].caption, u"Driver version mismatch!");
  EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONERROR);
}

// A request to the module's "GetClass": the class name and interface
// version asked for, whether an object comes back, and the version box it
// shows (none for a null text).
struct GetClassCase {
  const char* name;
  DWORD version;
  bool object;
  const char16_t* box;
};

// An install over records of other kinds at numbers 1, 2, ...: the module's
// record is expected at number `expected`.
struct InstallNumberCase {
  const char* name;
  std::vector<DWORD> kinds;
  DWORD expected;
};

// A control-set collection that offers no pages and no block: the rest of
// its interface answers nothing, and it keeps no printer data.
inline void ExpectCollectionAnswersNothing(CApiCtrlSetCollection* pSet, CApiPrinterData* pData) {
  EXPECT_EQ(pSet->GetCount(kSheetDevice | kSheetDocument), 0);
  EXPECT_EQ(pSet->GetControlSet(0, kSheetDevice), nullptr);
  EXPECT_EQ(pSet->GetUIManager(), nullptr);
  pSet->SetPrinterData(pData);
  EXPECT_EQ(pSet->GetPrinterData(), nullptr);
  EXPECT_EQ(pSet->GetSettingNodes(), nullptr);
}

class ModuleLibraryTest : public testing::Test {
 protected:
  explicit ModuleLibraryTest(const ModuleLibrarySetup& setup) : setup_(setup) {}

  void SetUp() override {
    const std::u16string dataFile =
        setup_.modelFile ? std::filesystem::path(setup_.modelFile).filename().u16string() : u"LIB.XML";
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(setup_.driver, u"VQUC84RE.DLL", dataFile, u"VQUU84RE.DLL",
                                              {setup_.module}));
    if (setup_.modelFile) {
      ASSERT_TRUE(zv::spooler::InstallDriverFiles(setup_.driver, {std::filesystem::path(setup_.modelFile)}));
    }
    ASSERT_TRUE(CopyBuiltModule(setup_.builtDir, setup_.module));
    ASSERT_TRUE(zv::spooler::AddPrinter(setup_.printer, setup_.driver, u"LPT1:"));
    mgr_.emplace(setup_.printer);
    SetPlugInsOn(true);
    zv::msgbox::Clear();
    module_ = LoadLibraryW(ModulePath().c_str());
    ASSERT_NE(module_, nullptr) << zv::loader::LastLoadError();
    getClass_ = reinterpret_cast<PFN_GETCLASS>(GetProcAddress(module_, kExportGetClass));
    command_ = reinterpret_cast<PFN_RUNZVMODULECMD>(GetProcAddress(module_, kExportRunModuleCmd));
    install_ = reinterpret_cast<PFN_INSTALLMODULE>(GetProcAddress(module_, "InstallModule"));
    ASSERT_TRUE(getClass_ && command_ && install_);
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    mgr_.reset();
    zv::spooler::DeletePrinter(std::u16string_view(setup_.printer));
    zv::msgbox::Clear();
  }

  std::u16string ModulePath() const { return DriverFolderFile(setup_.module); }
  std::string Name(DWORD n) const { return setup_.stem + std::to_string(n); }
  void SetPlugInsOn(bool on) {
    const DWORD value = on ? 1 : 0;
    ASSERT_TRUE(mgr_->SetPrinterRegData("ZvPluginSupport", REG_DWORD, &value, sizeof(value)));
  }
  // Record n as the record reader gives it (the pattern resolved).
  bool Record(DWORD n, ModuleRecord* pRecord) { return mgr_->GetModuleRegistryEntry(Name(n).c_str(), pRecord); }
  // Record n as stored.
  bool Stored(DWORD n, ModuleRecord* pRecord) {
    DWORD cb = sizeof(*pRecord);
    return mgr_->GetPrinterRegData(Name(n).c_str(), pRecord, &cb) && cb == kModuleRecordSize;
  }
  void Write(DWORD n, const ModuleRecord& record) {
    ASSERT_TRUE(mgr_->SetModuleRegistryEntry(Name(n).c_str(), &record));
  }
  void ClearRecords() {
    for (DWORD n = 1; n <= 8; ++n) mgr_->DeletePrinterRegData(Name(n).c_str());
  }

  // Asks "GetClass" for each case; an object that comes back, taken as a T,
  // is handed to use and then deleted.
  template <typename T>
  void ExpectGetClass(const std::vector<GetClassCase>& cases, const std::function<void(T*)>& use) {
    EXPECT_NE(GetProcAddress(module_, "DllMain"), nullptr);
    for (const GetClassCase& c : cases) {
      SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + " " + std::to_string(c.version));
      zv::msgbox::Clear();
      auto* pObject = static_cast<T*>(getClass_(c.name, c.version));
      EXPECT_EQ(pObject != nullptr, c.object);
      if (pObject) {
        use(pObject);
        delete pObject;
      }
      ExpectVersionBox(c.box);
    }
  }

  // InstallModule, run twice over each case's records: the second install
  // writes the same record again. The module's record (of kind ownKind, and
  // passing checkOwn when given) stands at the expected number, the others
  // keep their kinds and no record follows them.
  void ExpectInstallNumbers(const std::vector<InstallNumberCase>& cases, DWORD ownKind,
                            const std::function<void(const ModuleRecord&)>& checkOwn = nullptr) {
    for (const InstallNumberCase& c : cases) {
      SCOPED_TRACE(c.name);
      ClearRecords();
      for (size_t i = 0; i < c.kinds.size(); ++i) Write(static_cast<DWORD>(i + 1), OtherRecord(c.kinds[i], 1));
      ASSERT_EQ(install_(&*mgr_, 0), kModuleStatusOk);
      ASSERT_EQ(install_(&*mgr_, 0), kModuleStatusOk);
      const size_t total = std::max<size_t>(c.kinds.size(), c.expected);
      for (DWORD n = 1; n <= total; ++n) {
        ModuleRecord record{};
        ASSERT_TRUE(Record(n, &record)) << n;
        EXPECT_EQ(record.dwKind, n == c.expected ? ownKind : c.kinds[n - 1]) << n;
        if (n == c.expected && checkOwn) checkOwn(record);
      }
      ModuleRecord record{};
      EXPECT_FALSE(Record(static_cast<DWORD>(total + 1), &record)) << "no second record of the module";
    }
  }

  // An older manager (no signature) is given the module's file pattern
  // itself, stored as the record's file and pattern.
  void ExpectOlderManagerStoresThePattern(const char* pattern) {
    mgr_->m_dwSignature = 0;
    ASSERT_EQ(install_(&*mgr_, 0), kModuleStatusOk);
    ModuleRecord record{};
    ASSERT_TRUE(Stored(1, &record));
    EXPECT_STREQ(record.szModuleFile, pattern);
    EXPECT_STREQ(record.szFilePattern, pattern);
    mgr_->m_dwSignature = kModuleMgrSignature;
  }

  ModuleLibrarySetup setup_;
  std::optional<CModuleMgr> mgr_;
  HMODULE module_ = nullptr;
  PFN_GETCLASS getClass_ = nullptr;
  PFN_RUNZVMODULECMD command_ = nullptr;
  PFN_INSTALLMODULE install_ = nullptr;
};

}  // namespace zvtest
