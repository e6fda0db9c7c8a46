// The auto-configuration object and the readers of the outside tool's
// findings: a fresh object, the result key in the local-system hive or the
// user's, the summary, tray lists and model name read within what the values
// hold, and the refusal of models with more device options than the table
// keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "autoconfig_test_support.h"
#include "debug_switch_support.h"
#include "framework/autoconfig.h"
#include "platform/debug.h"
#include "platform/registry.h"

namespace {

namespace ac = zv::autoconfig;

constexpr char16_t kResultPath[] = u"Software\\Morvade Quel\\BIDI Support\\Net Laser";

class ToolResultValues : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kResultPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    RegCloseKey(key_);
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Morvade Quel\\BIDI Support");
    RegDeleteTreeW(HKEY_USERS, u".DEFAULT\\Software\\Morvade Quel\\BIDI Support");
  }
  void Put(const char* name, const std::vector<BYTE>& bytes, DWORD type = REG_BINARY) {
    ASSERT_EQ(RegSetValueExA(key_, name, 0, type, bytes.data(), static_cast<DWORD>(bytes.size())), ERROR_SUCCESS);
  }
  template <typename T>
  static void PutAt(std::vector<BYTE>* bytes, size_t at, T value) {
    std::memcpy(bytes->data() + at, &value, sizeof(T));
  }
  // Entries of the given size, each holding its name.
  static std::vector<BYTE> Entries(size_t size, const std::vector<std::string>& names, size_t extra = 0) {
    std::vector<BYTE> bytes(size * names.size() + extra, 0);
    for (size_t i = 0; i < names.size(); ++i)
      std::memcpy(bytes.data() + i * size, names[i].data(), std::min(names[i].size(), size));
    return bytes;
  }
  HKEY key_ = nullptr;
};

TEST_F(ToolResultValues, SummaryFieldsAtTheirOffsets) {
  // A summary written byte by byte at the tool's offsets.
  std::vector<BYTE> bytes(332, 0);
  bytes[16] = 1;
  bytes[17] = 1;
  bytes[18] = 3;
  PutAt<WORD>(&bytes, 20, 512);
  PutAt<DWORD>(&bytes, 24, 1024);
  PutAt<WORD>(&bytes, 104, 4);
  PutAt<WORD>(&bytes, 112, 2);
  PutAt<INT>(&bytes, 252, 1);
  PutAt<DWORD>(&bytes, 308, 2);
  PutAt<DWORD>(&bytes, 312, 2);
  PutAt<DWORD>(&bytes, 316, 3);
  bytes[320] = 1;
  bytes[321] = 1;
  PutAt<DWORD>(&bytes, 324, 20000);
  bytes[328] = 1;
  Put("ReturnVal", bytes);
  ReturnValRecord r;
  ASSERT_TRUE(ac::ReadToolReturnVal(key_, &r));
  EXPECT_EQ(r.bDuplex, 1);
  EXPECT_EQ(r.bHardDisk, 1);
  EXPECT_EQ(r.bRamDiskMode, 3);
  EXPECT_EQ(r.wRamDiskSize, 512);
  EXPECT_EQ(r.dwMemorySize, 1024u);
  EXPECT_EQ(r.wIntrayCount, 4);
  EXPECT_EQ(r.wOuttrayCount, 2);
  EXPECT_EQ(r.nColor, 1);
  EXPECT_EQ(r.dwPunchUnits, 2u);
  EXPECT_EQ(r.dwPunchHoles1, 2u);
  EXPECT_EQ(r.dwPunchHoles2, 3u);
  EXPECT_EQ(r.bBookletFolder, 1);
  EXPECT_EQ(r.bKind43, 1);
  EXPECT_EQ(r.dwHardDiskSize, 20000u);
  EXPECT_EQ(r.bKind46, 1);
}

TEST_F(ToolResultValues, SummaryOfAnyStoredSize) {
  struct Case {
    size_t size;
    bool bMemoryKept;  // the memory size at +24 lies within the value
  };
  const Case cases[] = {{332, true}, {400, true}, {70000, true}, {20, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::vector<BYTE> bytes(c.size, 0xFF);
    if (c.size >= 28) PutAt<DWORD>(&bytes, 24, 256);
    if (c.size > 332) bytes[332] = 0x5A;
    Put("ReturnVal", bytes);
    ReturnValRecord r;
    ASSERT_TRUE(ac::ReadToolReturnVal(key_, &r));
    EXPECT_EQ(r.dwMemorySize, c.bMemoryKept ? 256u : 0u);
    // Bytes the value does not hold read as zero.
    EXPECT_EQ(r.bKind46, c.size > 328 ? 0xFF : 0);
  }
  RegDeleteValueA(key_, "ReturnVal");
  ReturnValRecord r;
  EXPECT_FALSE(ac::ReadToolReturnVal(key_, &r));
}

TEST_F(ToolResultValues, TrayListsHoldOnlyTheWholeEntriesOfTheValue) {
  struct Case {
    WORD count;
    size_t names;
    size_t extra;
    size_t kept;
  };
  const Case cases[] = {
      {3, 3, 0, 3},      // as counted
      {5, 2, 100, 2},    // more counted than stored: the half entry is dropped
      {1, 3, 0, 1},      // fewer counted than stored
      {0, 2, 0, 0},      // none counted
      {65535, 1, 0, 1},  // a count far beyond the value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<std::string> names;
    for (size_t i = 0; i < c.names; ++i) names.push_back("Cassette " + std::to_string(i + 1));
    Put("IntrayVal", Entries(sizeof(IntrayEntry), names, c.extra));
    Put("OuttrayVal", Entries(sizeof(OuttrayEntry), names, c.extra));
    std::vector<IntrayEntry> in;
    std::vector<OuttrayEntry> out;
    ASSERT_TRUE(ac::ReadToolIntrays(key_, c.count, &in));
    ASSERT_TRUE(ac::ReadToolOuttrays(key_, c.count, &out));
    ASSERT_EQ(in.size(), c.kept);
    ASSERT_EQ(out.size(), c.kept);
    for (size_t i = 0; i < c.kept; ++i) {
      EXPECT_EQ(ac::UnitName(in[i]), names[i]);
      EXPECT_EQ(ac::UnitName(out[i]), names[i]);
    }
  }
  RegDeleteValueA(key_, "IntrayVal");
  std::vector<IntrayEntry> in;
  EXPECT_FALSE(ac::ReadToolIntrays(key_, 1, &in));
}

TEST_F(ToolResultValues, UnitNamesEndWithinTheirEntry) {
  // Names that fill their entry without a terminator, the next entry's name
  // right behind.
  const std::string longIn(176, 'A'), longOut(112, 'B');
  Put("IntrayVal", Entries(176, {longIn, "Next"}));
  Put("OuttrayVal", Entries(112, {longOut, "Next"}));
  std::vector<IntrayEntry> in;
  std::vector<OuttrayEntry> out;
  ASSERT_TRUE(ac::ReadToolIntrays(key_, 2, &in));
  ASSERT_TRUE(ac::ReadToolOuttrays(key_, 2, &out));
  EXPECT_EQ(ac::UnitName(in[0]), longIn);
  EXPECT_EQ(ac::UnitName(out[0]), longOut);
  EXPECT_EQ(ac::UnitName(in[1]), "Next");
}

TEST_F(ToolResultValues, ModelNameWithin255Bytes) {
  struct Case {
    std::vector<BYTE> bytes;
    bool bRead;
    std::string name;
  };
  const std::string full(255, 'M');
  const Case cases[] = {
      {{'M', '4', '1', '2', '5', 0}, true, "M4125"},
      {{0}, true, ""},
      {std::vector<BYTE>(full.begin(), full.end()), true, full},  // no terminator
      {std::vector<BYTE>(300, 'M'), false, ""},                    // longer than the tool writes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    Put("ModelName", c.bytes, REG_SZ);
    std::string name = "old";
    EXPECT_EQ(ac::ReadToolModelName(key_, &name), c.bRead);
    EXPECT_EQ(name, c.name);
  }
  RegDeleteValueA(key_, "ModelName");
  std::string name;
  EXPECT_FALSE(ac::ReadToolModelName(key_, &name));
}

// Which hive the result key was opened in: the key's "Hive" value.
std::string HiveOf(HKEY hKey) {
  if (!hKey) return "none";
  char buf[32] = {};
  DWORD cb = sizeof(buf) - 1;
  RegQueryValueExA(hKey, "Hive", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &cb);
  RegCloseKey(hKey);
  return buf;
}

TEST_F(ToolResultValues, LocalSystemHiveFirstThenTheUsersOwn) {
  ASSERT_EQ(RegSetValueExA(key_, "Hive", 0, REG_SZ, reinterpret_cast<const BYTE*>("user"), 5), ERROR_SUCCESS);
  EXPECT_EQ(HiveOf(OpenLocalSystemUserRegW(kResultPath)), "user");

  HKEY hSystem = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_USERS, (std::u16string(u".DEFAULT\\") + kResultPath).c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &hSystem, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(hSystem, "Hive", 0, REG_SZ, reinterpret_cast<const BYTE*>("system"), 7), ERROR_SUCCESS);
  RegCloseKey(hSystem);
  EXPECT_EQ(HiveOf(OpenLocalSystemUserRegW(kResultPath)), "system");

  EXPECT_EQ(HiveOf(OpenLocalSystemUserRegW(u"Software\\Morvade Quel\\BIDI Support\\Nobody")), "none");
}

class AutoConfigObject : public actest::AutoConfigFixture {};

TEST_F(AutoConfigObject, AFreshObjectAnswersAllowsNoToolAndHasNoTable) {
  Open(actest::Model{.options = {{5, 1, 2}}});
  CJSACT act(pd_.get());
  EXPECT_TRUE(act.DeviceAnswers());
  EXPECT_FALSE(act.IsToolAllowed());
  EXPECT_FALSE(act.HasOptionTable());
  EXPECT_EQ(act.Snmp().szReadCommunity[0], '\0');
  // Destroyed through the one virtual operation.
  std::unique_ptr<CJSACT> p = std::make_unique<CJSACT>(pd_.get());
  p.reset();
}

TEST_F(AutoConfigObject, InitRefusesMoreOptionsThanTheStateMirrorHolds) {
  struct Case {
    size_t options;
    bool bInit;
  };
  for (const Case& c : {Case{1, true}, Case{20, true}, Case{21, false}, Case{33, false}}) {
    SCOPED_TRACE(c.options);
    actest::Model m;
    for (size_t i = 0; i < c.options; ++i) m.options.push_back({1, 1032, 1});
    Open(m, 0x1u);
    CJSACT act(pd_.get());
    EXPECT_EQ(act.Init(), c.bInit);
    EXPECT_EQ(act.IsToolAllowed(), c.bInit);
    EXPECT_EQ(act.HasOptionTable(), c.bInit);
    if (c.bInit) {
      EXPECT_EQ(act.OptionState(0), OptionInstalled);
    }
  }
}

TEST_F(AutoConfigObject, InitNeedsToolSupportAToolAndANetworkPort) {
  actest::Model m{.options = {{5, 1, 2}}};
  Open(m);
  EXPECT_TRUE(CJSACT(pd_.get()).Init());

  m.h198 = 0;  // the model supports no tool
  Open(m);
  EXPECT_FALSE(CJSACT(pd_.get()).Init());

  m.h198 = 1u << 16;
  SetToolFolder(false);  // the older tool is not installed
  Open(m);
  EXPECT_FALSE(CJSACT(pd_.get()).Init());

  SetToolFolder(true);  // a local printer
  Open(m, 0, 0, pdtest::kLocalPrinter);
  EXPECT_FALSE(CJSACT(pd_.get()).Init());
}

constexpr char kDebugChildEnv[] = "ZV_AUTOCONFIG_DEBUG_CHILD";

TEST(AutoConfigDebug, TheRefusalOfTooManyOptionsIsWrittenAsADebugLine) {
  if (std::getenv(kDebugChildEnv)) GTEST_SKIP() << "parent process only";
  EXPECT_EQ(zvtest::RunDebugChild(kDebugChildEnv, "AutoConfigDebugChild.*"), 0);
}

class AutoConfigDebugChild : public actest::AutoConfigFixture {
 protected:
  void SetUp() override {
    if (!std::getenv(kDebugChildEnv)) GTEST_SKIP() << "runs in a child process";
    actest::AutoConfigFixture::SetUp();
  }
};

TEST_F(AutoConfigDebugChild, InitNamesTheOptionCount) {
  actest::Model m;
  for (int i = 0; i < 21; ++i) m.options.push_back({1, 1032, 1});
  Open(m);
  zv::debug::ScopedCapture capture;
  EXPECT_FALSE(CJSACT(pd_.get()).Init());
  bool bFound = false;
  for (const std::string& line : capture.Take())
    if (line.find("CJSACT::Init() - FAILED - 21 device options, at most 20 handled - Net Laser") != std::string::npos)
      bFound = true;
  EXPECT_TRUE(bFound);
}

}  // namespace
