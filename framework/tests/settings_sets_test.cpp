// Settings sets of the printer-data object: saving, restoring, loading,
// deleting and exporting a set in its prefixed and sub-key forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/printer_data.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"

namespace {

// Replaces the change notification with a counter and does not call the base class, so the load
// test can tell whether and how often a change was announced.
class CountingPrinterData : public mdtest::CTestPrinterData {
 public:
  int notified = 0;
  DWORD NotifyPrivateDataChanged() override {
    ++notified;
    return 0;
  }
};

// A registry value with its type. Equality compares both members, so the same four bytes as
// REG_BINARY and as REG_DWORD are different values.
struct Value {
  DWORD type;
  std::vector<BYTE> data;
  bool operator==(const Value&) const = default;
};

// The number is copied in the machine's own byte order, so on a little-endian machine 5 becomes 05
// 00 00 00, the form the export test expects.
Value Dword(DWORD n) {
  Value v{REG_DWORD, std::vector<BYTE>(4)};
  std::memcpy(v.data.data(), &n, 4);
  return v;
}
Value Binary(std::vector<BYTE> b) { return Value{REG_BINARY, std::move(b)}; }

// A DEVMODE whose dmDriverExtra agrees with the length of the buffer. The copy count serves as a
// marker that shows which DEVMODE is in use.
std::vector<BYTE> DevModeBytes(SHORT copies, WORD cbPrivate = kPrivateAreaSize) {
  std::vector<BYTE> dm = mdtest::MakeDevMode();
  dm.resize(kDevModeWPublicSize + cbPrivate);
  auto* p = reinterpret_cast<DEVMODEW*>(dm.data());
  p->dmDriverExtra = cbPrivate;
  p->dmCopies = copies;
  return dm;
}

class SettingsSets : public pdtest::PrinterFixture {
 protected:
  // The fixture's printer must exist before Setup opens it. The DEVMODE with one copy gives a
  // known starting point, and clearing the message boxes lets a test count from zero.
  void SetUp() override {
    PrinterFixture::SetUp();
    ASSERT_TRUE(pd_.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd_.UseDevMode(DevModeBytes(1));
    zv::msgbox::Clear();
  }
  void TearDown() override {
    zv::msgbox::Clear();
    PrinterFixture::TearDown();
  }

  static std::u16string PrinterKey() {
    return std::u16string(zv::spooler::kPrintersKey) + u"\\" + pdtest::kLocalPrinter;
  }
  // An empty sub gives the driver-data key itself and "S" gives the key of the set S below it, so
  // one helper addresses both forms.
  static std::u16string DriverData(const std::u16string& sub = u"") {
    return PrinterKey() + u"\\PrinterDriverData" + (sub.empty() ? u"" : u"\\" + sub);
  }
  // Creates the key if it is missing, so a test needs no separate step for a new set. A failed
  // ASSERT here leaves only this helper; the test goes on with the failure noted.
  static void Put(const std::u16string& key, const std::u16string& name, const Value& v) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(h, name.c_str(), 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size())),
              ERROR_SUCCESS);
    RegCloseKey(h);
  }
  // False for a missing key as well as a missing value, and then pOut keeps its old contents. The
  // first query fetches type and size, the second the bytes.
  static bool Get(const std::u16string& key, const std::u16string& name, Value* pOut = nullptr) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    DWORD type = 0, cb = 0;
    LONG rc = RegQueryValueExW(h, name.c_str(), nullptr, &type, nullptr, &cb);
    Value v{type, std::vector<BYTE>(cb)};
    if (rc == ERROR_SUCCESS) rc = RegQueryValueExW(h, name.c_str(), nullptr, &type, v.data.data(), &cb);
    RegCloseKey(h);
    if (rc != ERROR_SUCCESS) return false;
    if (pOut) *pOut = v;
    return true;
  }
  // Sorted, because the registry promises no order for its values. A missing key gives an empty
  // list.
  static std::vector<std::u16string> Names(const std::u16string& key) {
    std::vector<std::u16string> names;
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
      WCHAR name[300];
      // Has to be set again on each pass: the call replaces it with the length of the name it
      // found, and a longer name after a short one would then no longer fit.
      DWORD cch = 300;
      if (RegEnumValueW(h, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name, cch);
    }
    RegCloseKey(h);
    std::sort(names.begin(), names.end());
    return names;
  }
  // Read in binary mode so that carriage returns and the form feed are compared exactly as
  // written.
  static std::string ReadFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  CountingPrinterData pd_;
};

TEST_F(SettingsSets, SaveTakesOnlyTheDriversValues) {
  Put(DriverData(), u"JtCPSData", Binary({1, 2, 3}));
  Put(DriverData(), u"JtCount", Dword(4));
  Put(DriverData(), u"Other", Dword(5));
  Put(DriverData(), u"jtLower", Dword(6));  // the prefix is compared as written

  // In the prefixed form the save takes the complete prefix with both underscores, while restore,
  // load and delete take the bare name "A" and add them. "_A_" and "JtCount" give "_A_JtCount".
  ASSERT_TRUE(pd_.SaveSettingsValues(HKEY_LOCAL_MACHINE, "_A_", true));
  Value v;
  ASSERT_TRUE(Get(DriverData(), u"_A_JtCPSData", &v));
  EXPECT_EQ(v, Binary({1, 2, 3}));
  ASSERT_TRUE(Get(DriverData(), u"_A_JtCount", &v));
  EXPECT_EQ(v, Dword(4));
  EXPECT_FALSE(Get(DriverData(), u"_A_Other"));
  EXPECT_FALSE(Get(DriverData(), u"_A_jtLower"));

  ASSERT_TRUE(pd_.SaveSettingsValues(HKEY_LOCAL_MACHINE, "S", false));
  // The sub-key form keeps the names as they are. The "_A_Jt..." values saved just before are not
  // among them, since their names no longer begin with "Jt".
  EXPECT_EQ(Names(DriverData(u"S")), (std::vector<std::u16string>{u"JtCPSData", u"JtCount"}));
  ASSERT_TRUE(Get(DriverData(u"S"), u"JtCPSData", &v));
  EXPECT_EQ(v, Binary({1, 2, 3}));

  // No driver-data key under the root: false, nothing written.
  EXPECT_FALSE(pd_.SaveSettingsValues(HKEY_CURRENT_USER, "S", false));
}

TEST_F(SettingsSets, RestoreOfEachForm) {
  Put(DriverData(), u"Default DevMode", Binary({9, 9}));
  Put(DriverData(), u"JtCount", Dword(1));
  Put(DriverData(), u"_A_Default DevMode", Binary({7, 7, 7}));
  Put(DriverData(), u"_A_JtCount", Dword(2));
  // A neighbour whose name also begins with "_A". Reading back 8 instead of 7, 7, 7 would mean the
  // set name was matched by its beginning only.
  Put(DriverData(), u"_AB_Default DevMode", Binary({8}));

  // The prefixed form writes back only the set's DEVMODE.
  ASSERT_TRUE(pd_.RestoreSettingsValues(HKEY_LOCAL_MACHINE, "A", true));
  Value v;
  ASSERT_TRUE(Get(DriverData(), u"Default DevMode", &v));
  EXPECT_EQ(v, Binary({7, 7, 7}));
  ASSERT_TRUE(Get(DriverData(), u"JtCount", &v));
  EXPECT_EQ(v, Dword(1));

  // The sub-key form writes back every "Jt" value, not its DEVMODE.
  Put(DriverData(u"S"), u"JtCount", Dword(3));
  // JtNew has no counterpart in the driver data, so the restore has to create values as well as
  // replace them.
  Put(DriverData(u"S"), u"JtNew", Dword(4));
  Put(DriverData(u"S"), u"Default DevMode", Binary({1}));
  ASSERT_TRUE(pd_.RestoreSettingsValues(HKEY_LOCAL_MACHINE, "S", false));
  ASSERT_TRUE(Get(DriverData(), u"JtCount", &v));
  EXPECT_EQ(v, Dword(3));
  ASSERT_TRUE(Get(DriverData(), u"JtNew", &v));
  EXPECT_EQ(v, Dword(4));
  ASSERT_TRUE(Get(DriverData(), u"Default DevMode", &v));
  // Still the bytes of the prefixed restore above, not the 1 held in the sub-key.
  EXPECT_EQ(v, Binary({7, 7, 7}));

  EXPECT_FALSE(pd_.RestoreSettingsValues(HKEY_LOCAL_MACHINE, "Missing", false));
}

TEST_F(SettingsSets, DeleteKeepsOtherSets) {
  Put(DriverData(), u"_A_JtOne", Dword(1));
  Put(DriverData(), u"_A_JtTwo", Dword(2));
  Put(DriverData(), u"_A_Default DevMode", Binary({1}));
  // Begins with "_A" but not with "_A_", so a match without the closing underscore would delete it
  // too.
  Put(DriverData(), u"_AB_JtOne", Dword(3));
  Put(DriverData(), u"JtOne", Dword(4));
  ASSERT_TRUE(pd_.DeleteSavedSettings(HKEY_LOCAL_MACHINE, "A", true));
  // JtOne comes first because the list is sorted by character code, where "J" is below "_".
  EXPECT_EQ(Names(DriverData()), (std::vector<std::u16string>{u"JtOne", u"_AB_JtOne"}));

  Put(DriverData(u"S"), u"JtOne", Dword(1));
  ASSERT_TRUE(pd_.DeleteSavedSettings(HKEY_LOCAL_MACHINE, "S", false));
  HKEY h = nullptr;
  // The key itself has to be gone, not just its values.
  EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, DriverData(u"S").c_str(), 0, KEY_READ, &h), ERROR_SUCCESS);
  EXPECT_FALSE(pd_.DeleteSavedSettings(HKEY_LOCAL_MACHINE, "S", false)) << "already gone";
  // An empty name would name the driver data itself.
  EXPECT_FALSE(pd_.DeleteSavedSettings(HKEY_LOCAL_MACHINE, "", false));
  EXPECT_FALSE(pd_.DeleteSavedSettings(HKEY_LOCAL_MACHINE, nullptr, false));
  // Repeated after the empty and the null name, to show that neither call removed anything from
  // the driver data.
  EXPECT_EQ(Names(DriverData()), (std::vector<std::u16string>{u"JtOne", u"_AB_JtOne"}));
}

TEST_F(SettingsSets, SetNamesMustFitTheValueNames) {
  // "_" name "_Default DevMode": 243 characters of name fit 260.
  const std::string fits(243, 'n');
  // The fixed parts take 17 characters, "_" in front and "_Default DevMode" behind: 243 + 17 is
  // 260, and 244 gives 261.
  const std::string tooLong(244, 'n');
  Put(DriverData(), u"JtOne", Dword(1));
  // The limit holds for the sub-key form too, though the set name is no part of its value names. A
  // set saved in one form therefore never has a name the other form refuses.
  EXPECT_TRUE(pd_.SaveSettingsValues(HKEY_LOCAL_MACHINE, fits.c_str(), false));
  EXPECT_FALSE(pd_.SaveSettingsValues(HKEY_LOCAL_MACHINE, tooLong.c_str(), false));
  EXPECT_FALSE(pd_.RestoreSettingsValues(HKEY_LOCAL_MACHINE, tooLong.c_str(), true));
  EXPECT_FALSE(pd_.DeleteSavedSettings(HKEY_LOCAL_MACHINE, tooLong.c_str(), true));
  // A backslash separates keys, so this would name a key b inside a key a.
  EXPECT_FALSE(pd_.SaveSettingsValues(HKEY_LOCAL_MACHINE, "a\\b", false));
}

TEST_F(SettingsSets, LoadTakesOnlyAFittingDevMode) {
  struct Case {
    const char* what;
    std::vector<BYTE> stored;
    bool ok;
  } cases[] = {
      {"the current layout", DevModeBytes(7), true},
      {"a smaller private area", DevModeBytes(7, 2048), false},
      {"sizes beyond the stored bytes",
       [] {
         std::vector<BYTE> dm = DevModeBytes(7);
         // dmDriverExtra still states the full size, so the header now promises one byte more than
         // is stored.
         dm.resize(dm.size() - 1);
         return dm;
       }(),
       false},
      {"a few bytes", std::vector<BYTE>(10, 0xFF), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from one copy again, so the 7 of an accepted case cannot carry over into a
    // refused one.
    pd_.UseDevMode(DevModeBytes(1));
    pd_.notified = 0;
    Put(DriverData(u"S"), u"Default DevMode", Binary(c.stored));
    Put(DriverData(), u"_P_Default DevMode", Binary(c.stored));
    for (bool prefixed : {false, true}) {
      EXPECT_EQ(pd_.LoadSettingsDevMode(HKEY_LOCAL_MACHINE, prefixed ? "P" : "S", prefixed), c.ok);
      // After an accepted sub-key load the count is already 7 when the prefixed load runs, so for
      // that second load the notification count is the telling check.
      EXPECT_EQ(pd_.GetDevModeW()->dmCopies, c.ok ? 7 : 1);
      EXPECT_EQ(pd_.GetDevModeSizeW(), kDevModeWSize);
      // The counter is reset once per case and not per form: an accepted DEVMODE gives 1 after the
      // sub-key load and 2 after the prefixed one, a refused one stays at 0.
      EXPECT_EQ(pd_.notified, c.ok ? (prefixed ? 2 : 1) : 0);
    }
  }
  EXPECT_FALSE(pd_.LoadSettingsDevMode(HKEY_LOCAL_MACHINE, "Missing", false));
  EXPECT_FALSE(pd_.LoadSettingsDevMode(HKEY_LOCAL_MACHINE, "Missing", true));
}

TEST_F(SettingsSets, CopyOfThePrintersDefaultDevMode) {
  EXPECT_FALSE(pd_.CopyDevModeToProfileData(HKEY_LOCAL_MACHINE, "S")) << "no default DEVMODE yet";
  // The source is the printer's own key, one level above the driver data. The three bytes are no
  // valid DEVMODE: the copy passes them on unchecked, and it is the load that tests size and
  // layout.
  Put(PrinterKey(), u"Default DevMode", Binary({4, 5, 6}));
  ASSERT_TRUE(pd_.CopyDevModeToProfileData(HKEY_LOCAL_MACHINE, "S"));
  Value v;
  // No set S existed before, so the copy also has to create its key.
  ASSERT_TRUE(Get(DriverData(u"S"), u"Default DevMode", &v));
  EXPECT_EQ(v, Binary({4, 5, 6}));
}

TEST_F(SettingsSets, ExportWritesTheTextForm) {
  Put(DriverData(u"S"), u"JtFive", Dword(5));
  // "A" and its terminator as UTF-16, four bytes. The export writes a string as the hex of its
  // bytes too, here 41000000, and not as readable text.
  Put(DriverData(u"S"), u"JtText", Value{REG_SZ, {'A', 0, 0, 0}});
  Put(DriverData(u"S"), u"JtQuad", Value{11, {0xAB, 0xCD}});  // a type without a type line
  // A value without data still gets its name and type line, followed by an empty data line.
  Put(DriverData(u"S"), u"JtEmpty", Value{REG_BINARY, {}});
  ASSERT_TRUE(pd_.ExportSettingsToFile(HKEY_LOCAL_MACHINE, "S", 12, "Office", "C:\\export.txt"));
  const std::string file = zv::fs::ToHostPath(u"C:\\export.txt").string();

  // The values in the order the registry lists them.
  std::string expected = "ZVDriver\r\nS\r\n12\r\nOffice\r\n\f";
  HKEY h = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, DriverData(u"S").c_str(), 0, KEY_READ, &h), ERROR_SUCCESS);
  // The expected text is built by the same enumeration the registry offers, since no fixed order
  // can be assumed. Nothing may change the key between the export and this loop.
  for (DWORD i = 0;; ++i) {
    WCHAR name[300];
    DWORD cch = 300;
    if (RegEnumValueW(h, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::u16string n(name, cch);
    // Narrowing character by character is enough here because the value names are plain ASCII.
    expected += std::string(n.begin(), n.end()) + "\r\n";
    if (n == u"JtFive") expected += "REG_DWORD\r\n05000000\r\n";
    if (n == u"JtText") expected += "REG_SZ\r\n41000000\r\n";
    if (n == u"JtQuad") expected += "ABCD\r\n";
    if (n == u"JtEmpty") expected += "REG_BINARY\r\n\r\n";
  }
  RegCloseKey(h);
  // One more empty line closes the list, after the last value's data line.
  expected += "\r\n";
  EXPECT_EQ(ReadFile(file), expected);
  EXPECT_TRUE(zv::msgbox::Shown().empty());
  std::remove(file.c_str());
}

TEST_F(SettingsSets, ExportFailures) {
  Put(DriverData(u"S"), u"JtFive", Dword(5));
  // A folder that does not exist: the box names the file.
  const char* bad = "C:\\no such folder\\out.txt";
  EXPECT_FALSE(pd_.ExportSettingsToFile(HKEY_LOCAL_MACHINE, "S", 1, "", bad));
  const auto shown = zv::msgbox::Shown();
  // An ASSERT, since the lines below index the first box.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, u"Error Opening File for Writing");
  EXPECT_EQ(shown[0].caption, u"C:\\no such folder\\out.txt");

  // A set that does not exist: the header is written, the result is false.
  EXPECT_FALSE(pd_.ExportSettingsToFile(HKEY_LOCAL_MACHINE, "Missing", 1, "t", "C:\\missing.txt"));
  // Still the one box from the bad path: a missing set is reported through the result alone.
  EXPECT_EQ(zv::msgbox::Shown().size(), 1u);
  // The failed export has left a file with the header behind, so it is removed here.
  std::remove(zv::fs::ToHostPath(u"C:\\missing.txt").c_str());
}

}  // namespace
