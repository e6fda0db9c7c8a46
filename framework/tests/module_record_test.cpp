// Module records in a printer's printer data: written whole, read with
// resolved names, listed, enabled and disabled, deleted with renumbering and
// upgraded from the older, shorter layout.
#include "framework/module_record.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/module_exports.h"
#include "platform/debug.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "printer_data_test_printers.h"

namespace {

using Bytes = std::vector<BYTE>;

constexpr char16_t kDriverFolder[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

// The module manager's side for the tests: the printer data of the real
// spooler, the dependent files of a driver package, versions by path, and
// record writes that can be made to fail by value name.
class CTestRecordHost : public CSpoolerModuleRecordHost {
 public:
  explicit CTestRecordHost(LPCWSTR pszPrinter)
      : CSpoolerModuleRecordHost(pszPrinter, nullptr),
        files{"VQUU84RE.DLL", "VQUC84RE.DLL", "VQFS84RE.DLL", "VQRF84RE.DLL", "VQSP84RE.DLL"} {}

  bool SetPrinterRegData(LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData) override {
    if (cbData == kModuleRecordSize && failRecordWrites.count(pszValueName)) return false;
    return CSpoolerModuleRecordHost::SetPrinterRegData(pszValueName, dwType, pData, cbData);
  }
  // The first dependent file with the pattern's first four letters, else the
  // pattern itself.
  bool GetDLLNameFromEnvRegistry(LPCSTR pszPattern, LPSTR pszDest, DWORD cchDest) override {
    lstrcpynA(pszDest, Resolve(pszPattern, pszPattern).c_str(), static_cast<int>(cchDest));
    return true;
  }
  LPCSTR GetModNameA(LPCSTR pszPattern) override {
    modName = Resolve(pszPattern, std::string(pszPattern).substr(0, 4));
    return modName.c_str();
  }
  bool GetDriverFolder(LPWSTR pszFolder) override {
    if (!hasDriverFolder) return false;
    lstrcpynW(pszFolder, kDriverFolder, MAX_PATH);
    return true;
  }
  ULONGLONG GetFileVersion(LPCWSTR pszPath) override {
    auto it = versions.find(zv::Utf16ToUtf8(zv::U16(pszPath)));
    return it == versions.end() ? 0 : it->second;
  }

  std::vector<std::string> files;
  std::set<std::string> failRecordWrites;
  std::map<std::string, ULONGLONG> versions;
  bool hasDriverFolder = true;

 private:
  std::string Resolve(const std::string& pattern, const std::string& fallback) const {
    for (const std::string& file : files)
      if (pattern.size() >= 4 && lstrcmpiA(file.substr(0, 4).c_str(), pattern.substr(0, 4).c_str()) == 0)
        return file;
    return fallback;
  }
  std::string modName;
};

ModuleRecord MakeRecord(const char* file, const char* featureSet, const char* pattern, const char* controlSet,
                        DWORD kind, DWORD flags, WORD id = 0, WORD subId = 0, ULONGLONG version = 0) {
  ModuleRecord r{};
  r.dwSize = kModuleRecordSize;
  std::strncpy(r.szModuleFile, file, 31);
  std::strncpy(r.szFeatureSetClass, featureSet, 31);
  std::strncpy(r.szFilePattern, pattern, 31);
  std::strncpy(r.szControlSetClass, controlSet, 31);
  r.dwKind = kind;
  r.dwFlags = flags;
  r.ullFileVersion = version;
  r.wPrivateDataId = id;
  r.wPrivateDataSubId = subId;
  return r;
}

ModuleRecord Plain(const char* file, DWORD flags = kModuleFlagActive | kModuleFlagStandard, WORD id = 0) {
  return MakeRecord(file, "CFs", file, "CCs", 5000, flags, id);
}

Bytes BytesOf(const ModuleRecord& r) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&r);
  return Bytes(p, p + sizeof(r));
}

class ModuleRecordTest : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    pdtest::PrinterFixture::SetUp();
    host_.emplace(pdtest::kLocalPrinter);
    records_.emplace(*host_);
  }
  void TearDown() override {
    records_.reset();
    host_.reset();
    pdtest::PrinterFixture::TearDown();
  }

  static std::u16string DataKey(std::u16string_view printerKey = pdtest::kLocalPrinter) {
    return std::u16string(zv::spooler::kPrintersKey) + u"\\" + std::u16string(printerKey) + u"\\PrinterDriverData";
  }
  // Stores a value as it is, bypassing every check.
  static void Store(const char* name, const Bytes& bytes, std::u16string_view printerKey = pdtest::kLocalPrinter) {
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, DataKey(printerKey).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &hKey, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(hKey, name, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(hKey);
  }
  static void Store(const char* name, const ModuleRecord& r) { Store(name, BytesOf(r)); }
  // The value as stored, or nothing.
  static std::optional<Bytes> Stored(const char* name, DWORD* type = nullptr,
                                     std::u16string_view printerKey = pdtest::kLocalPrinter) {
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, DataKey(printerKey).c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
      return std::nullopt;
    Bytes data(1024);
    DWORD cb = static_cast<DWORD>(data.size());
    const LONG rc = RegQueryValueExA(hKey, name, nullptr, type, data.data(), &cb);
    RegCloseKey(hKey);
    if (rc != ERROR_SUCCESS) return std::nullopt;
    data.resize(cb);
    return data;
  }
  static std::string StoredFile(const char* name) {
    std::optional<Bytes> b = Stored(name);
    if (!b || b->size() < 36) return "(none)";
    const char* file = reinterpret_cast<const char*>(b->data() + 4);
    return std::string(file, strnlen(file, 32));
  }

  std::optional<CTestRecordHost> host_;
  std::optional<CModuleRecords> records_;
};

TEST_F(ModuleRecordTest, RecordsAreWrittenWholeAndReadBackWithResolvedNames) {
  const ModuleRecord written = MakeRecord("VQFS84RE.DLL", "CMainFeatureSet", "VQFs60_%s.dll", "CMainControlSets",
                                          kModuleKindUiFeatures, 0x300, 1, 0, 0x0002000200040025ull);
  ASSERT_TRUE(records_->SetModuleRegistryEntry("FeatureSet1", &written));
  DWORD type = 0;
  const std::optional<Bytes> stored = Stored("FeatureSet1", &type);
  ASSERT_TRUE(stored);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(*stored, BytesOf(written));
  EXPECT_EQ((*stored)[0], 160);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored->data() + 68)), "VQFs60_%s.dll");
  EXPECT_EQ((*stored)[137], 0x03) << "flags at 136";
  EXPECT_EQ((*stored)[144], 0x25) << "version at 144, least significant byte first";
  EXPECT_EQ((*stored)[151], 0x00);
  EXPECT_EQ((*stored)[150], 0x02);

  ModuleRecord read;
  ASSERT_TRUE(records_->GetModuleRegistryEntry("FeatureSet1", &read));
  ModuleRecord expected = written;
  std::strcpy(expected.szFilePattern, "VQFS84RE.DLL");  // the installed file of the pattern
  EXPECT_EQ(BytesOf(read), BytesOf(expected));

  EXPECT_FALSE(records_->SetModuleRegistryEntry(nullptr, &written));
  EXPECT_FALSE(records_->SetModuleRegistryEntry("FeatureSet2", nullptr));
  EXPECT_FALSE(records_->GetModuleRegistryEntry(nullptr, &read));
  EXPECT_FALSE(records_->GetModuleRegistryEntry("FeatureSet1", nullptr));
}

TEST_F(ModuleRecordTest, ReadsNameTheRenderClassesAndStayWithinTheStoredBytes) {
  Store("Render1", MakeRecord("VQRF60_%s.dll", "COld", "vqrf60_%s.dll", "COldSets", kModuleKindRenderer, 0x300, 100));
  Store("Render3", MakeRecord("VQRG84RE.DLL", "COld", "VQRG60_%s.dll", "COldSets", kModuleKindRenderer, 0x300));
  Store("Render2", MakeRecord("x.dll", "crndrf", "vqrf84re.dll", "CRNDRFCONTROLSETS", kModuleKindRenderer, 0x300));
  ModuleRecord r;
  ASSERT_TRUE(records_->GetModuleRegistryEntry("Render1", &r));
  EXPECT_STREQ(r.szFeatureSetClass, "CRndrF");
  EXPECT_STREQ(r.szControlSetClass, "CRndrFControlSets");
  EXPECT_STREQ(r.szModuleFile, "VQRF84RE.DLL");
  EXPECT_STREQ(r.szFilePattern, "VQRF84RE.DLL");
  ASSERT_TRUE(records_->GetModuleRegistryEntry("Render3", &r));
  EXPECT_STREQ(r.szFilePattern, "VQRG60_%s.dll") << "no dependent file begins with VQRG here";
  EXPECT_STREQ(r.szFeatureSetClass, "COld") << "not the renderer's file";
  ASSERT_TRUE(records_->GetModuleRegistryEntry("Render2", &r));
  EXPECT_STREQ(r.szFeatureSetClass, "crndrf") << "equal but for letter case: kept";
  EXPECT_STREQ(r.szControlSetClass, "CRNDRFCONTROLSETS");

  // An older record of 144 bytes: the rest reads as zero.
  Bytes old = BytesOf(Plain("AAAA.DLL", kModuleFlagActive, 7));
  old[0] = 144;
  old.resize(144);
  Store("PDL1", old);
  std::memset(&r, 0xCC, sizeof(r));
  ASSERT_TRUE(records_->GetModuleRegistryEntry("PDL1", &r));
  EXPECT_EQ(r.dwSize, 144u);
  EXPECT_EQ(r.ullFileVersion, 0u);
  EXPECT_EQ(r.wPrivateDataId, 0u);
  EXPECT_EQ(r.dwReserved2, 0u);

  // Text fields without their terminator come back cut to 31 characters.
  Bytes unterminated = BytesOf(Plain("BBBB.DLL"));
  std::memset(unterminated.data() + 36, 'F', 32);
  std::memset(unterminated.data() + 100, 'C', 32);
  Store("PDL2", unterminated);
  ASSERT_TRUE(records_->GetModuleRegistryEntry("PDL2", &r));
  EXPECT_EQ(std::string(r.szFeatureSetClass), std::string(31, 'F'));
  EXPECT_EQ(std::string(r.szControlSetClass), std::string(31, 'C'));

  // Missing, empty and too long values are no records.
  Store("PDL3", Bytes{});
  Store("PDL4", Bytes(161, 1));
  for (const char* name : {"PDL3", "PDL4", "PDL5"}) {
    std::memset(&r, 0xCC, sizeof(r));
    EXPECT_FALSE(records_->GetModuleRegistryEntry(name, &r)) << name;
  }
}

TEST_F(ModuleRecordTest, DeletionMovesTheLaterRecordsDown) {
  for (const char* name : {"PDL1", "PDL2", "PDL3", "PDL4"}) {
    const std::string file = std::string(name) + ".DLL";
    Store(name, Plain(file.c_str()));
  }
  ASSERT_TRUE(records_->DeleteModuleRegistryEntry("PDL", 2));
  EXPECT_EQ(StoredFile("PDL1"), "PDL1.DLL");
  EXPECT_EQ(StoredFile("PDL2"), "PDL3.DLL");
  EXPECT_EQ(StoredFile("PDL3"), "PDL4.DLL");
  EXPECT_FALSE(Stored("PDL4"));

  // The last record: deleted, nothing moved.
  ASSERT_TRUE(records_->DeleteModuleRegistryEntry("PDL", 3));
  EXPECT_EQ(StoredFile("PDL2"), "PDL3.DLL");
  EXPECT_FALSE(Stored("PDL3"));

  // Number 0 and a null stem are no records.
  EXPECT_FALSE(records_->DeleteModuleRegistryEntry("PDL", 0));
  EXPECT_FALSE(records_->DeleteModuleRegistryEntry(nullptr, 1));
  EXPECT_EQ(StoredFile("PDL1"), "PDL1.DLL");
  EXPECT_EQ(StoredFile("PDL2"), "PDL3.DLL");
  EXPECT_FALSE(Stored("PDL0"));
}

TEST_F(ModuleRecordTest, AFailedDeletionLosesNoRecord) {
  for (const char* name : {"PDL1", "PDL2", "PDL3", "PDL4"}) {
    const std::string file = std::string(name) + ".DLL";
    Store(name, Plain(file.c_str()));
  }
  // Writes refused: nothing changes.
  zv::spooler::DenyPrinterData(pdtest::kLocalPrinter, true);
  EXPECT_FALSE(records_->DeleteModuleRegistryEntry("PDL", 2));
  zv::spooler::ClearDenials();
  for (const char* name : {"PDL1", "PDL2", "PDL3", "PDL4"}) EXPECT_EQ(StoredFile(name), std::string(name) + ".DLL");

  // Record 3 cannot be moved to 2: it stays, and so does record 4.
  host_->failRecordWrites = {"PDL2"};
  EXPECT_FALSE(records_->DeleteModuleRegistryEntry("PDL", 2));
  EXPECT_EQ(StoredFile("PDL1"), "PDL1.DLL");
  EXPECT_FALSE(Stored("PDL2"));
  EXPECT_EQ(StoredFile("PDL3"), "PDL3.DLL");
  EXPECT_EQ(StoredFile("PDL4"), "PDL4.DLL");
}

TEST_F(ModuleRecordTest, ListsCountAndFillWithinTheirRoom) {
  Store("FeatureSet1", MakeRecord("VQFS84RE.DLL", "CMainFeatureSet", "VQFS84RE.DLL", "CMainControlSets", 1, 0x300, 1,
                                  0, 0x0002000200040025ull));
  Store("FeatureSet2", MakeRecord("PLUGX.DLL", "CApiPlugInFeatureSet", "PLUGX.DLL", "CApiPlugInModule", 4711, 0x000,
                                  60001, 5));
  Store("PDL1", Plain("PCLX.DLL"));
  Store("Render1", MakeRecord("VQRF84RE.DLL", "CRndrF", "VQRF84RE.DLL", "CRndrFControlSets", 1224, 0x300, 100));
  Store("Render3", Plain("GAP.DLL"));  // after a gap: not a record of the list

  DWORD count = 99;
  EXPECT_TRUE(records_->ListModuleIds(kModuleStemFeatureSet, 1, nullptr, &count));
  EXPECT_EQ(count, 2u);
  DWORD one[2] = {0, 0xEEEEEEEE};
  count = 1;
  EXPECT_TRUE(records_->ListModuleIds(kModuleStemFeatureSet, 1, one, &count));
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(one[0], 1u << 16);
  EXPECT_EQ(one[1], 0xEEEEEEEEu) << "no room, not written";
  count = 5;
  EXPECT_TRUE(records_->ListModuleIds(kModuleStemFeatureSet, 2, one, &count));
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(one[0], (60001u << 16) | 5u);

  count = 0;
  EXPECT_FALSE(records_->GetModuleIdList(nullptr, &count));
  EXPECT_EQ(count, 4u);
  DWORD ids[5] = {0, 0, 0, 0xEEEEEEEE, 0xEEEEEEEE};
  count = 3;
  EXPECT_FALSE(records_->GetModuleIdList(ids, &count));
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(ids[0], 0u) << "too little room: nothing filled";
  count = 4;
  EXPECT_TRUE(records_->GetModuleIdList(ids, &count));
  EXPECT_EQ(count, 4u);
  const DWORD expectedIds[5] = {1u << 16, (60001u << 16) | 5u, 0, 100u << 16, 0xEEEEEEEE};
  EXPECT_EQ(std::vector<DWORD>(ids, ids + 5), std::vector<DWORD>(expectedIds, expectedIds + 5));

  ModuleListEntry entries[4] = {};
  count = 4;
  EXPECT_TRUE(records_->GetInstalledModuleList(entries, &count));
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(zv::U16(entries[0].szFileName), u"VQFS84RE.DLL");
  EXPECT_EQ(entries[0].bNotStandard, 0);
  EXPECT_EQ(entries[0].bActive, 1);
  EXPECT_EQ(entries[0].ullFileVersion, 0x0002000200040025ull);
  EXPECT_EQ(zv::U16(entries[1].szFileName), u"PLUGX.DLL");
  EXPECT_EQ(entries[1].bNotStandard, 1);
  EXPECT_EQ(entries[1].bActive, 0);
  EXPECT_EQ(zv::U16(entries[2].szFileName), u"PCLX.DLL");
  EXPECT_EQ(zv::U16(entries[3].szFileName), u"VQRF84RE.DLL");
  count = 0;
  EXPECT_FALSE(records_->GetInstalledModuleList(nullptr, &count));
  EXPECT_EQ(count, 4u);
}

TEST_F(ModuleRecordTest, ModulesAreEnabledAndDisabledByFileName) {
  Store("FeatureSet1", MakeRecord("VQFS84RE.DLL", "CMainFeatureSet", "VQFs60_%s.dll", "CMainControlSets", 1, 0x300, 1));
  Store("FeatureSet2", Plain("PLUGX.DLL", 0));
  Store("PDL1", Plain("PCLX.DLL"));
  const Bytes before = *Stored("FeatureSet1");

  struct Step {
    const char16_t* file;
    DWORD command;
    DWORD status;
  };
  const Step steps[] = {
      {u"VQFS84RE.DLL", kModuleEnable, kModuleStatusFailed},  // already active: nothing written
      {u"PLUGX.DLL", kModuleDisable, kModuleStatusFailed},    // already inactive
      {u"plugx.dll", kModuleEnable, kModuleStatusOk},
      {u"PLUGX.DLL", kModuleEnable, kModuleStatusFailed},
      {u"PCLX.DLL", 903, kModuleStatusFailed},
      {u"NONE.DLL", kModuleEnable, kModuleStatusNoRecord},
      {nullptr, kModuleEnable, kModuleStatusFailed},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(records_->SetModuleEnabled(s.file, 0, s.command), s.status)
        << (s.file ? zv::Utf16ToUtf8(zv::U16(s.file)) : "null") << " " << s.command;
  }
  EXPECT_EQ(*Stored("FeatureSet1"), before);
  EXPECT_TRUE(records_->IsModuleRecordActive(kModuleStemFeatureSet, 2));

  EXPECT_EQ(records_->SetModuleEnabled(u"VQFS84RE.DLL", 0, kModuleDisable), kModuleStatusOk);
  EXPECT_FALSE(records_->IsModuleRecordActive(kModuleStemFeatureSet, 1));

  zv::spooler::DenyPrinterData(pdtest::kLocalPrinter, true);
  EXPECT_EQ(records_->SetModuleEnabled(u"PCLX.DLL", 0, kModuleDisable), kModuleStatusFailed);
  zv::spooler::ClearDenials();
  EXPECT_TRUE(records_->IsModuleRecordActive(kModuleStemPdl, 1));

  EXPECT_FALSE(records_->IsModuleRecordActive(kModuleStemPdl, 0));
  EXPECT_FALSE(records_->IsModuleRecordActive(nullptr, 1));
  EXPECT_FALSE(records_->IsModuleRecordActive(kModuleStemRender, 1));

  ModuleRecord found;
  char name[kModuleValueNameSize] = {};
  EXPECT_TRUE(records_->FindModuleRecordByFile(kModuleStemFeatureSet, 1, "plugx.dll", &found, name, sizeof(name)));
  EXPECT_STREQ(name, "FeatureSet2");
  EXPECT_FALSE(records_->FindModuleRecordByFile(kModuleStemPdl, 1, "PLUGX.DLL", &found, name, sizeof(name)));
}

TEST_F(ModuleRecordTest, OlderRecordsAreUpgradedWhenTheFirstOneIsShort) {
  auto old = [](const char* file, const char* pattern) {
    Bytes b = BytesOf(MakeRecord(file, "CFs", pattern, "CCs", 5000, kModuleFlagActive));
    b[0] = 144;
    b.resize(144);
    return b;
  };
  const std::string folder = zv::Utf16ToUtf8(kDriverFolder);
  host_->versions[folder + "VQFS84RE.DLL"] = 0x0002000200040025ull;
  host_->versions[folder + "VQSP84RE.DLL"] = 0x0004000200000000ull;
  const ModuleRecord current = MakeRecord("VQRF84RE.DLL", "CRndrF", "VQRF84RE.DLL", "CRndrFControlSets", 1224, 0x100,
                                          100, 0, 0x0001000000000000ull);

  // A current first record: nothing is touched.
  Store("FeatureSet1", BytesOf(Plain("VQFS84RE.DLL")));
  Store("PDL1", old("VQPX84RE.DLL", "VQPX60_%s.dll"));
  records_->UpgradeModuleRecords();
  EXPECT_EQ(Stored("PDL1")->size(), 144u);

  Store("FeatureSet1", old("VQFS84RE.DLL", "VQFs60_%s.dll"));
  Store("FeatureSet2", old("VQSP84RE.DLL", "VQSP60_%s.dll"));
  Store("Render1", current);
  records_->UpgradeModuleRecords();

  ModuleRecord r;
  ASSERT_TRUE(records_->GetModuleRegistryEntry("FeatureSet1", &r));
  EXPECT_EQ(Stored("FeatureSet1")->size(), 160u);
  EXPECT_EQ(r.dwSize, 160u);
  EXPECT_EQ(r.dwFlags, 0x300u);
  EXPECT_EQ(r.ullFileVersion, 0x0002000200040025ull);
  EXPECT_EQ(r.wPrivateDataId, 1);
  ASSERT_TRUE(records_->GetModuleRegistryEntry("FeatureSet2", &r));
  EXPECT_EQ(r.dwFlags, 0x100u) << "the security package is not standard";
  EXPECT_EQ(r.wPrivateDataId, 60003);
  EXPECT_EQ(r.ullFileVersion, 0x0004000200000000ull);
  ASSERT_TRUE(records_->GetModuleRegistryEntry("PDL1", &r));
  EXPECT_EQ(r.dwSize, 160u);
  EXPECT_EQ(r.dwFlags, 0x300u);
  EXPECT_EQ(r.wPrivateDataId, 0) << "not a module of the table";
  EXPECT_EQ(r.ullFileVersion, 0u);
  EXPECT_EQ(*Stored("Render1"), BytesOf(current)) << "current records stay as stored";

  // Without the driver folder nothing is upgraded.
  Store("PDL1", old("VQPX84RE.DLL", "VQPX60_%s.dll"));
  host_->hasDriverFolder = false;
  records_->FixModRegEntry(kModuleStemPdl);
  EXPECT_EQ(Stored("PDL1")->size(), 144u);
}

TEST_F(ModuleRecordTest, ValuesOfAConnectionAreDeletedInItsOwnKey) {
  const std::u16string connectionKey = u",,srv,Shared Laser";
  Store("Render1", Bytes(160, 1), connectionKey);
  CTestRecordHost host(pdtest::kConnection);
  EXPECT_TRUE(host.DeletePrinterRegData("Render1"));
  EXPECT_FALSE(Stored("Render1", nullptr, connectionKey));
  EXPECT_FALSE(host.DeletePrinterRegData("Render1"));
}

// Run by DebugOutput.WithSwitchOn (debug_test.cpp) in a child process with
// the debug switch on.
class ModuleRecordDebugOnChild : public ModuleRecordTest {
 protected:
  void SetUp() override {
    const char* mode = std::getenv("ZV_DEBUG_TEST_MODE");
    if (!mode || std::string(mode) != "on") GTEST_SKIP() << "runs in a child process";
    ModuleRecordTest::SetUp();
  }
};

TEST_F(ModuleRecordDebugOnChild, RefusedWritesAreLogged) {
  zv::debug::ScopedCapture capture;
  const ModuleRecord r = Plain("VQFS84RE.DLL");
  zv::spooler::DenyPrinterData(pdtest::kLocalPrinter, true);
  EXPECT_FALSE(records_->SetModuleRegistryEntry("FeatureSet1", &r));
  EXPECT_FALSE(records_->SetModuleRegistryEntry("FeatureSet1", nullptr));
  const std::vector<std::string> expected = {
      "Jt User  : Enter -->> CModuleMgr::SetModuleRegistryEntry  \n",
      "Jt User  :  szEntryName - FeatureSet1, szCoreFileName - VQFS84RE.DLL\n",
      "Jt User  : CModuleMgr::SetModuleRegistryEntry(): Registry Entry FeatureSet1 not set\n",
      "Jt User  : Leave <<-- CModuleMgr::SetModuleRegistryEntry \n",
      "Jt User  : Enter -->> CModuleMgr::SetModuleRegistryEntry  \n",
      "Jt User  :  szEntryName - FeatureSet1, szCoreFileName - blank!!!\n",
      "Jt User  : Leave <<-- CModuleMgr::SetModuleRegistryEntry \n",
  };
  EXPECT_EQ(capture.Take(), expected);
}

}  // namespace
