// The setup source list: queries of the system and user lists with and
// without the platform folder, adding first and last, an entry that moves,
// an unreadable list, bad arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/setupapi.h"

namespace {

// Exercises the source list calls against the registry value that holds the lists, under the
// machine root for the system list and the user root for the user list. Store writes a raw list
// straight into the value and Query reads one back through the API, so parsing can be checked
// without relying on the add call. The fixture removes the value under both roots before and after
// a test, because a leftover entry would change the order the next test expects.
constexpr char16_t kKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Setup";

class SetupSourceList : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  // Denials go first: Clear skips a root it cannot open without reporting it, so a denial still in
  // force could leave the stored value behind.
  void TearDown() override {
    zv::registry::ClearDenials();
    Clear();
  }
  // Removes the value but leaves the key. A key that does not exist yet is no error here, as on a
  // first run.
  static void Clear() {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      HKEY h = nullptr;
      if (RegOpenKeyExW(root, kKey, 0, KEY_SET_VALUE, &h) == ERROR_SUCCESS) {
        RegDeleteValueW(h, u"Installation Sources");
        RegCloseKey(h);
      }
    }
  }
  // Takes the list with its NULs already in place and stores it as it is. The size is in bytes, so
  // 38 characters are written as 76.
  static void Store(HKEY root, const std::u16string& multi) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(h, u"Installation Sources", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi.data()),
                             static_cast<DWORD>(multi.size() * sizeof(char16_t))),
              ERROR_SUCCESS);
    RegCloseKey(h);
  }
  // Copies the strings out before the list is freed, since the pointers belong to the API's
  // allocation. Freeing must also reset the caller's pointer to null.
  static std::vector<std::u16string> Query(DWORD flags) {
    PCWSTR* list = nullptr;
    UINT n = 0;
    EXPECT_TRUE(SetupQuerySourceListW(flags, &list, &n));
    std::vector<std::u16string> out;
    for (UINT i = 0; i < n; ++i) out.emplace_back(list[i]);
    EXPECT_TRUE(SetupFreeSourceListW(&list, n));
    EXPECT_EQ(list, nullptr);
    return out;
  }
};

using List = std::vector<std::u16string>;

TEST_F(SetupSourceList, QueriesByListWithAndWithoutThePlatformFolder) {
  EXPECT_EQ(Query(SRCLIST_SYSTEM), List{}) << "no value: an empty list";
  // The explicit length is needed because the constructor would otherwise stop at the first NUL.
  // Here it is 8 + 19 + 11 = 38, the last part counting the NUL that ends the list.
  Store(HKEY_LOCAL_MACHINE, std::u16string(u"D:\\I386\0\\\\srv\\share\\amd64\\\0/media/cd\0\0", 38));
  Store(HKEY_CURRENT_USER, std::u16string(u"E:\\drivers\0\0", 12));
  struct Case {
    DWORD flags;
    List expected;
  };
  // Without the no-strip flag a trailing I386 or amd64 goes and the separator before it stays, so
  // D:\I386 becomes D:\. Folders with other names come back whole. With neither list named, the
  // user's entries come before the system's.
  const Case cases[] = {
      {SRCLIST_SYSTEM | SRCLIST_NOSTRIPPLATFORM, {u"D:\\I386", u"\\\\srv\\share\\amd64\\", u"/media/cd"}},
      {SRCLIST_SYSTEM, {u"D:\\", u"\\\\srv\\share\\", u"/media/cd"}},
      {SRCLIST_USER, {u"E:\\drivers"}},
      {SRCLIST_NOSTRIPPLATFORM, {u"E:\\drivers", u"D:\\I386", u"\\\\srv\\share\\amd64\\", u"/media/cd"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Query(c.flags), c.expected) << c.flags;
}

TEST_F(SetupSourceList, AddingPutsTheFolderFirstOrLastAndMovesAnEntryThatIsThere) {
  ASSERT_TRUE(SetupAddToSourceListW(SRCLIST_SYSTEM, u"C:\\one"));
  ASSERT_TRUE(SetupAddToSourceListW(SRCLIST_SYSTEM, u"C:\\two"));
  ASSERT_TRUE(SetupAddToSourceListW(SRCLIST_SYSTEM | SRCLIST_APPEND, u"C:\\three"));
  EXPECT_EQ(Query(SRCLIST_SYSTEM), (List{u"C:\\two", u"C:\\one", u"C:\\three"}));
  // The match ignores case, and the entry takes the new spelling as it moves from last to first,
  // so the list still has three entries.
  ASSERT_TRUE(SetupAddToSourceListW(SRCLIST_SYSTEM, u"c:\\THREE"));
  EXPECT_EQ(Query(SRCLIST_SYSTEM), (List{u"c:\\THREE", u"C:\\two", u"C:\\one"}));
  ASSERT_TRUE(SetupAddToSourceListW(SRCLIST_USER, u"C:\\mine"));
  EXPECT_EQ(Query(SRCLIST_USER), List{u"C:\\mine"});
  // No list named: the system's for an administrator, else the user's.
  zv::settings::Set("Administrator", "0");
  ASSERT_TRUE(SetupAddToSourceListW(0, u"C:\\plain"));
  // The setting has to be back to normal before the SRCLIST_SYSIFADMIN call below, which is
  // expected to reach the system list.
  zv::settings::Clear("Administrator");
  EXPECT_EQ(Query(SRCLIST_USER), (List{u"C:\\plain", u"C:\\mine"}));
  ASSERT_TRUE(SetupAddToSourceListW(SRCLIST_SYSIFADMIN, u"C:\\admin"));
  EXPECT_EQ(Query(SRCLIST_SYSTEM).front(), u"C:\\admin");
}

TEST_F(SetupSourceList, BadArgumentsAndAListThatCannotBeRead) {
  PCWSTR* list = nullptr;
  // Starts at a value other than zero, so the zero checked at the end must have been written by a
  // query.
  UINT n = 7;
  EXPECT_FALSE(SetupQuerySourceListW(SRCLIST_SYSTEM, nullptr, &n));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SetupQuerySourceListW(SRCLIST_SYSTEM, &list, nullptr));
  EXPECT_FALSE(SetupAddToSourceListW(SRCLIST_SYSTEM, u""));
  EXPECT_FALSE(SetupAddToSourceListW(SRCLIST_SYSTEM, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(SetupFreeSourceListW(&list, 0));
  EXPECT_FALSE(SetupFreeSourceListW(nullptr, 0));
  // The value is stored before access is denied, so the query fails on a list that does exist and
  // not on an absent one, which would give an empty list and succeed.
  Store(HKEY_LOCAL_MACHINE, std::u16string(u"D:\\\0\0", 5));
  zv::registry::DenyAccess(HKEY_LOCAL_MACHINE, std::u16string_view(kKey), false);
  EXPECT_FALSE(SetupQuerySourceListW(SRCLIST_SYSTEM, &list, &n));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(list, nullptr);
}

}  // namespace
