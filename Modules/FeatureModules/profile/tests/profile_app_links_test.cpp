// The application bindings: the one reader's bounds (whole records, never
// more than the count), the order rule and the limit, the write of records
// and count in the printer's data, the upkeep against the profile table and
// the colour-data reset after an apply.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/profile_app_links.h"
#include "profile/profile_app_upkeep.h"
#include "profile_test_printer.h"

namespace {

using profiletest::ProfilePageTest;

// The record is zeroed before the names are copied without their terminators, so the zero fill is
// what ends each string. No length is checked: a name has to be shorter than its field, and the
// application file name has 32 bytes. The zero fill also makes two records with equal fields equal
// byte for byte, which the memcmp checks of the store test rely on.
ProfileAppLink Link(const char* app, const char* exe, const char* profile, INT number, INT flag = 0) {
  ProfileAppLink l{};
  std::memcpy(l.szAppName, app, std::strlen(app));
  std::memcpy(l.szAppFileName, exe, std::strlen(exe));
  std::memcpy(l.szProfileName, profile, std::strlen(profile));
  l.nProfileIndex = number;
  l.nFlag = flag;
  return l;
}

// Reduces a list to its application names in list order, with their case untouched, so that
// "Excel" and "excel" remain distinguishable in an order check.
std::vector<std::string> Apps(const std::vector<ProfileAppLink>& links) {
  std::vector<std::string> v;
  for (const ProfileAppLink& l : links) v.emplace_back(l.szAppName);
  return v;
}

TEST(ProfileAppLinks, TheReaderTakesWholeRecordsUpToTheCount) {
  std::vector<BYTE> value(3 * kProfileAppLinkSize, 0);
  for (int i = 0; i < 3; ++i) {
    ProfileAppLink l = Link("App", "app.exe", "P", i);
    std::memcpy(value.data() + i * kProfileAppLinkSize, &l, sizeof(l));
  }
  // An unterminated name in the last record.
  std::memset(value.data() + 2 * kProfileAppLinkSize + offsetof(ProfileAppLink, szAppFileName), 'x', 32);
  // The expected size is the smaller of the count and the whole records that fit in cb. One record
  // plus 300 bytes with count 3 gives 1, because the 300 bytes are no whole record; 615 bytes with
  // count 1 give 0, since one record is longer than that.
  struct Case {
    const char* name;
    size_t cb;
    DWORD count;
    size_t expected;
  } cases[] = {
      {"count 0", value.size(), 0, 0},
      {"count below the records", value.size(), 2, 2},
      {"a large count", value.size(), 1000, 3},
      {"a short value", kProfileAppLinkSize + 300, 3, 1},
      {"less than one record", 615, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<ProfileAppLink> links = profile_app_links::Parse(value.data(), c.cb, c.count);
    EXPECT_EQ(links.size(), c.expected);
    // The third stored record has 32 'x' bytes in this field and no terminator, so strnlen would
    // return 32 if the reader passed it on unchanged. The case that returns three records
    // therefore proves that the reader ends the string itself.
    for (const ProfileAppLink& l : links) EXPECT_LT(strnlen(l.szAppFileName, 32), 32u);
  }
  EXPECT_TRUE(profile_app_links::Parse(nullptr, 100, 1).empty());
}

TEST(ProfileAppLinks, OrderByApplicationNameCaseIgnoredAndTheLimit) {
  std::vector<ProfileAppLink> links;
  ASSERT_TRUE(profile_app_links::Insert(&links, Link("Excel", "excel.exe", "A", 1)));
  ASSERT_TRUE(profile_app_links::Insert(&links, Link("excel", "excel2.exe", "B", 2)));
  ASSERT_TRUE(profile_app_links::Insert(&links, Link("Acrobat", "acrord32.exe", "C", 3)));
  ASSERT_TRUE(profile_app_links::Insert(&links, Link("Word", "winword.exe", "D", 4)));
  EXPECT_EQ(Apps(links), (std::vector<std::string>{"Acrobat", "Excel", "excel", "Word"}));
  EXPECT_EQ(links[1].nProfileIndex, 1) << "equal names keep the order they were added in";
  // Four links are in the list already; the loop fills it up to the limit. The next insert must
  // return false and leave the 25 links as they are, although "Another" would sort near the front.
  while (links.size() < profile_app_links::kMaxLinks)
    ASSERT_TRUE(profile_app_links::Insert(&links, Link("Zed", "zed.exe", "E", 5)));
  EXPECT_FALSE(profile_app_links::Insert(&links, Link("Another", "a.exe", "F", 6)));
  EXPECT_EQ(links.size(), 25u);
}

class ProfileAppLinkStoreTest : public ProfilePageTest {
 protected:
  // The printer is bound and has a default DEVMODE before the profile data is initialised from it.
  // A failed ASSERT in SetUp keeps the test body from running, so the tests can use Page() and pd
  // without checking them again.
  void SetUp() override {
    ProfilePageTest::SetUp();
    ASSERT_TRUE(Bind(profiletest::kModelPrinter));
    ASSERT_TRUE(StoreDefaultDevMode());
    ASSERT_EQ(Page().InitProfileData(nullptr, true), 1);
  }
  // A failed read gives 0xFFFFFFFF, not 0, so a missing count value cannot pass for the stored
  // count 0 of an empty list.
  DWORD StoredCount() {
    DWORD n = 0xFFFFFFFFu, cb = sizeof(n);
    return pd.GetPrinterRegData(kProfileAppCountValue, &n, &cb) ? n : 0xFFFFFFFFu;
  }
  // The number given here is what a binding's nProfileIndex refers to. The zeroed record ends the
  // name. A failed ASSERT returns from this helper alone, and the calling test goes on.
  void AddTableProfile(const char* name, INT number) {
    ProfileTableRecord record{};
    std::memcpy(record.szName, name, std::strlen(name));
    record.nRegNum = number;
    ASSERT_NE(Page().GetStore()->AddProfile(&record, 0), nullptr);
    ASSERT_TRUE(Page().GetStore()->SaveProfiles());
  }
};

TEST_F(ProfileAppLinkStoreTest, WrittenRecordsReadBackAndAnEmptyListKeepsNone) {
  const std::vector<ProfileAppLink> links = {Link("Acrobat", "acrord32.exe", "Factory Default", 0, 1),
                                             Link("Excel", "excel.exe", "Landscape", 1)};
  ASSERT_TRUE(profile_app_links::Write(&pd, false, links));
  EXPECT_EQ(StoredCount(), 2u);
  const std::vector<ProfileAppLink> back = profile_app_links::Read(&pd, false);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(std::memcmp(&back[0], &links[0], kProfileAppLinkSize), 0);
  EXPECT_EQ(std::memcmp(&back[1], &links[1], kProfileAppLinkSize), 0);
  // Writing an empty list has to overwrite the count 2 from above; if the old count stayed, the
  // next read could bring the two old bindings back.
  ASSERT_TRUE(profile_app_links::Write(&pd, false, {}));
  EXPECT_EQ(StoredCount(), 0u);
  EXPECT_TRUE(profile_app_links::Read(&pd, false).empty());
  EXPECT_FALSE(profile_app_links::UsesUserStore(&pd)) << "a local printer keeps them in its data";
}

TEST_F(ProfileAppLinkStoreTest, TheUpkeepFollowsTheProfiles) {
  AddTableProfile("Landscape", 1);
  AddTableProfile("Duplex", 2);
  // The list is out of order and partly out of date on purpose. Number 1 is now "Landscape", so
  // "Old name" is corrected; number 7 has no profile, so Excel is dropped; numbers 0 and 2 still
  // match. The match goes by number, not by the stored name, or the renamed profile's binding
  // would be lost.
  std::vector<ProfileAppLink> stored = {Link("notepad", "notepad.exe", "Old name", 1),
                                        Link("Excel", "excel.exe", "Gone", 7),
                                        Link("Acrobat", "acrord32.exe", "Factory Default", 0, 1),
                                        Link("Word", "winword.exe", "Duplex", 2)};
  ASSERT_TRUE(profile_app_links::Write(&pd, false, stored));
  ASSERT_TRUE(Page().RefreshApplicationProfiles());
  std::vector<ProfileAppLink> links = profile_app_links::Read(&pd, false);
  EXPECT_EQ(Apps(links), (std::vector<std::string>{"Acrobat", "notepad", "Word"}))
      << "the binding of the deleted profile is dropped, the rest in order";
  ASSERT_EQ(links.size(), 3u);
  EXPECT_STREQ(links[1].szProfileName, "Landscape") << "the renamed profile's name";
  EXPECT_EQ(links[0].nFlag, 1) << "the flag carried through";

  // The factory default hidden: its binding goes too.
  pd.GetPrinterSetup()->dwProfileFlags |= 1u;
  // This second pass starts from the three bindings the first one wrote back. With bit 0 of
  // dwProfileFlags set, the binding to number 0 is removed and the other two stay.
  ASSERT_TRUE(Page().RefreshApplicationProfiles());
  EXPECT_EQ(Apps(profile_app_links::Read(&pd, false)), (std::vector<std::string>{"notepad", "Word"}));
}

TEST_F(ProfileAppLinkStoreTest, TheColourSelectionIsResetUnlessTheProfileKeepsItsOwn) {
  std::vector<BYTE> colour(64, 0x5A);
  const DWORD ids[2] = {7, 9};
  std::memcpy(colour.data(), ids, sizeof(ids));
  JTPROFZVP* pStore = Page().GetProfileStore();
  ASSERT_NE(pStore, nullptr);
  AddTableProfile("WithColour", 1);
  AddTableProfile("NoColour", 2);
  pStore->SetProfileValue("WithColour", 1, "ZVColorData2", colour.data(), 64, REG_BINARY);
  // This profile gets a value of its own too, but no ZVColorData2. The reset must therefore look
  // for the colour data itself, not merely for a profile that has values.
  pStore->SetProfileValue("NoColour", 2, "JtCPSCount", ids, 4, REG_BINARY);
  // The buffer is larger than the value and is cut to the size the read returns, so comparing
  // vectors checks the stored length as well as the bytes.
  auto stored = [&] {
    std::vector<BYTE> v(1728, 0);
    DWORD cb = 1728;
    EXPECT_TRUE(pd.GetPrinterRegData("ZVColorData2", v.data(), &cb));
    v.resize(cb);
    return v;
  };
  ASSERT_TRUE(pd.SetPrinterRegData("ZVColorData2", REG_BINARY, colour.data(), 64));
  pStore->ReadProfileTable(nullptr, nullptr);
  Page().ResetColorDataSelection("WithColour");
  EXPECT_EQ(stored(), colour) << "a profile with its own colour data";
  Page().ResetColorDataSelection("NoColour");
  std::vector<BYTE> expected = colour;
  // Bytes 0 to 7 held the words 7 and 9 and become zero; bytes 8 to 63 keep 0x5A, and the value
  // stays 64 bytes long.
  std::memset(expected.data(), 0, 8);
  EXPECT_EQ(stored(), expected) << "the two selection words cleared, the rest kept";
}

// The settings summary's one node: the current profile by name, or the text
// of string 562 for a name no profile has (which pdMain then keeps).
TEST_F(ProfileAppLinkStoreTest, TheSettingSummaryNamesTheCurrentProfile) {
  pd.strings[11] = u"Profile";
  pd.strings[562] = u"&Current Settings";
  PDMAIN* m = reinterpret_cast<PDMAIN*>(pd.GetMainPrivateData());
  std::memset(m->szProfileName, 0, sizeof(m->szProfileName));
  std::memcpy(m->szProfileName, "Factory Default", 15);
  CTreeList* pNodes = Page().GetSettingNodes();
  ASSERT_NE(pNodes, nullptr);
  ASSERT_NE(pNodes->GetHead(), nullptr);
  EXPECT_EQ(std::u16string(pNodes->GetHead()->szName), u"Profile");
  EXPECT_EQ(std::u16string(pNodes->GetHead()->szValue), u"Factory Default");
  // Nine bytes include the terminator. It is needed because the longer "Factory Default" is still
  // in the field, and without it the name would read "Nobody'sDefault".
  std::memcpy(m->szProfileName, "Nobody's", 9);
  pNodes = Page().GetSettingNodes();
  ASSERT_NE(pNodes, nullptr);
  // The ampersand of string 562 is gone from the node's value and from the name written to pdMain,
  // so the text is not used as it was loaded.
  EXPECT_EQ(std::u16string(pNodes->GetHead()->szValue), u"Current Settings");
  EXPECT_STREQ(m->szProfileName, "Current Settings");
  EXPECT_EQ(pNodes->GetHead()->pNext, nullptr) << "one node, made anew";
}

}  // namespace
