// The applications list the binding editor offers: created with its six
// defaults, read up to "Total", the Outlook entry left out, and entries
// that do not fit skipped.
#include "profile/default_app_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/registry.h"
#include "printer_data_test_printers.h"

namespace {

// The helpers write the list's registry values directly, so a test can set up entries and totals
// that LoadDefaultAppList would not create itself.
class DefaultAppListTest : public pdtest::PrinterFixture {
 protected:
  // A failed ASSERT here leaves only the helper; the calling test runs on with the failure
  // recorded.
  void Put(const std::u16string& key, const std::u16string& value, const std::u16string& text) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the terminator: a three-character text is stored as 8
    // bytes.
    ASSERT_EQ(RegSetValueExW(h, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(h);
  }
  void PutTotal(const std::u16string& key, DWORD total) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(h, u"Total", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&total), 4), ERROR_SUCCESS);
    RegCloseKey(h);
  }
  static std::vector<std::u16string> Names(const std::vector<DefaultApp>& apps) {
    std::vector<std::u16string> v;
    for (const DefaultApp& a : apps) v.push_back(a.name);
    return v;
  }
};

TEST(DefaultAppListText, KeysValueNamesAndEntries) {
  // The printer's backslashes turn into commas, because a backslash inside the name would split it
  // into further registry keys.
  EXPECT_EQ(DefaultAppListKey(u"\\\\srv\\Office", 1252), u"SOFTWARE\\Morvade Quel\\,,srv,Office\\ABPAppList");
  EXPECT_EQ(DefaultAppValueName(1), u"001_ABP_APP");
  EXPECT_EQ(DefaultAppValueName(10), u"010_ABP_APP");
  EXPECT_EQ(DefaultAppValueName(100), u"100_ABP_APP");
  EXPECT_EQ(FormatAppRecord(u"Notepad", u"notepad.exe"), u"<AppName>Notepad</AppName><AppExe>notepad.exe</AppExe>");
  struct Case {
    const char16_t* text;
    bool offered;
    const char16_t* exe;
  } cases[] = {
      {u"<AppName>Notepad</AppName><AppExe>notepad.exe</AppExe>", true, u"notepad.exe"},
      {u"<AppExe>a.exe</AppExe><AppName>Reversed</AppName>", true, u"a.exe"},
      {u"<AppName>No file</AppName>", false, nullptr},
      {u"<AppExe>a.exe</AppExe>", false, nullptr},
      {u"<AppName>Open<AppExe>a.exe</AppExe>", false, nullptr},
      {u"", false, nullptr},
  };
  // A record needs both the name and the file, each with its closing tag, but their order is free.
  // The exe is compared only for records that are offered, since the refused cases have none.
  for (const Case& c : cases) {
    DefaultApp app;
    EXPECT_EQ(ParseAppRecord(c.text, &app), c.offered) << std::string(c.text, c.text + 10);
    if (c.offered) {
      EXPECT_EQ(app.exe, c.exe);
    }
  }
  DefaultApp app;
  // 260 characters leave no room for a terminator in a 260-character path buffer; the entry has to
  // be refused as a whole, as a shortened file name would name another program.
  const std::u16string longExe(260, u'x');
  EXPECT_FALSE(ParseAppRecord(FormatAppRecord(u"Long", longExe), &app)) << "a file name that would be cut";
  EXPECT_TRUE(IsExcludedAppRecord(u"<AppName>MS Office Outlook</AppName><AppExe>OUTLOOK.exe</AppExe>", 1252));
  EXPECT_FALSE(IsExcludedAppRecord(u"<AppName>MS Office Word</AppName><AppExe>WINWORD.exe</AppExe>", 1252));
}

TEST_F(DefaultAppListTest, AMissingListIsCreatedWithTheSixDefaults) {
  bool bCreated = false;
  std::vector<DefaultApp> apps = LoadDefaultAppList(u"Profile Laser", 1252, &bCreated);
  EXPECT_TRUE(bCreated);
  // The comparison covers the order as well as the names, so the defaults must come back in just
  // this sequence.
  EXPECT_EQ(Names(apps), (std::vector<std::u16string>{u"MS Office Word", u"MS Office Excel", u"MS Office PowerPoint",
                                                      u"Internet Explorer", u"Adobe Reader", u"Notepad"}));
  // Read back from the key the next time.
  apps = LoadDefaultAppList(u"Profile Laser", 1252, &bCreated);
  // The flag was true after the first load, so false here shows both that the list was stored and
  // that the call resets the flag.
  EXPECT_FALSE(bCreated);
  ASSERT_EQ(apps.size(), 6u);
  EXPECT_EQ(apps[5].exe, u"notepad.exe");
  HKEY h = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, DefaultAppListKey(u"Profile Laser", 1252).c_str(), 0, KEY_READ, &h),
            ERROR_SUCCESS);
  DWORD total = 0, cb = 4, type = 0;
  EXPECT_EQ(RegQueryValueExW(h, u"Total", nullptr, &type, reinterpret_cast<BYTE*>(&total), &cb), ERROR_SUCCESS);
  // Total has to match the entries written, because loading reads no further than it says.
  EXPECT_EQ(total, 6u);
  RegCloseKey(h);
}

TEST_F(DefaultAppListTest, TheTotalBoundsTheEntriesAndOutlookIsNeverOffered) {
  const std::u16string key = DefaultAppListKey(u"\\\\srv\\Office", 1252);
  // Writes App 1 to App 5 under 001_ABP_APP to 005_ABP_APP; the digit comes from adding i to the
  // character 0, which works up to 9.
  for (int i = 1; i <= 5; ++i)
    Put(key, DefaultAppValueName(i), FormatAppRecord(u"App " + std::u16string(1, u'0' + i), u"app.exe"));
  // Entries 2 and 3 are overwritten: one with the excluded program, one with a record that lacks
  // its file.
  Put(key, DefaultAppValueName(2), u"<AppName>MS Office Outlook</AppName><AppExe>OUTLOOK.exe</AppExe>");
  Put(key, DefaultAppValueName(3), u"<AppName>Broken</AppName>");
  // Starts as true so that the check for false below can only pass if the call sets it.
  bool bCreated = true;
  // The key exists, so the defaults are not created, and without a Total none of its five entries
  // counts.
  EXPECT_TRUE(LoadDefaultAppList(u"\\\\srv\\Office", 1252, &bCreated).empty()) << "no Total: none offered";
  EXPECT_FALSE(bCreated);
  PutTotal(key, 4);
  // With a Total of 4, entries 1 to 4 are looked at, 2 and 3 drop out, and App 5 lies beyond the
  // limit. The skipped entries do not extend the range to make up for the loss.
  EXPECT_EQ(Names(LoadDefaultAppList(u"\\\\srv\\Office", 1252, &bCreated)),
            (std::vector<std::u16string>{u"App 1", u"App 4"}));
  // Entry 100 under its three-digit name.
  PutTotal(key, 100);
  Put(key, u"100_ABP_APP", FormatAppRecord(u"Hundred", u"h.exe"));
  // Entries 6 to 99 do not exist; reaching the last one shows that a gap is stepped over and does
  // not end the reading.
  EXPECT_EQ(Names(LoadDefaultAppList(u"\\\\srv\\Office", 1252, &bCreated)).back(), u"Hundred");
}

}  // namespace
