/*
 * Exercises the registry calls against a store that is kept in a database and shared between
 * processes. Most tests run in a fixture that gives each its own empty key and removes it
 * afterwards; tests that write to user hives or the 32-bit view delete those keys themselves. The
 * cross-process tests start this same program again with the name of one RegistryChild test, and
 * those tests skip themselves in an ordinary run. Parent and child meet only in the registry,
 * through agreed key and value names. The last test arms one event again and again to check which
 * changes are reported.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/settings.h"
#include "platform/state.h"
#include "platform/threads.h"
#include "test_state_dir.h"

namespace {

using Bytes = std::vector<BYTE>;

// Widens char by char, which is right for ASCII only; it serves test names and decimal numbers.
std::u16string U16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The length comes from the array type, not from a search for a NUL, so inner NULs are kept:
// u"a\0bc\0" has 6 units with its terminator and gives 12 bytes.
template <size_t N>
Bytes WideBytes(const char16_t (&s)[N]) {  // includes the terminating NUL
  const auto* p = reinterpret_cast<const BYTE*>(s);
  return Bytes(p, p + N * sizeof(char16_t));
}

// The outcome of one query. The data is filled only when the call succeeded and had a buffer.
struct Query {
  LONG rc;
  DWORD type;
  DWORD size;
  Bytes data;
};

// RegQueryValueExW with a buffer of `capacity` bytes (null buffer for -1).
Query QueryW(HKEY key, const char16_t* name, int capacity) {
  // A type that the call leaves alone remains 0xFFFF and so fails a comparison.
  Query q{0, 0xFFFF, 0xFFFFFFFFu, {}};
  // At least one byte, so that a capacity of 0 still passes a non-null pointer: a null buffer asks
  // for the size only, which is a different case. The 0xCC fill makes bytes that were not written
  // stand out.
  Bytes buf(capacity > 0 ? capacity : 1, 0xCC);
  q.size = capacity < 0 ? 0 : static_cast<DWORD>(capacity);
  q.rc = RegQueryValueExW(key, name, nullptr, &q.type, capacity < 0 ? nullptr : buf.data(), &q.size);
  // On success the size is the number of bytes written, so the unused rest of a larger buffer is
  // cut off.
  if (q.rc == ERROR_SUCCESS && capacity >= 0) q.data.assign(buf.begin(), buf.begin() + q.size);
  return q;
}

// An unset variable, or one that does not begin with 1, means an ordinary run.
bool IsChild() {
  const char* v = std::getenv("ZV_TEST_STATE_INHERIT");
  return v && *v == '1';
}

// Each test works below its own key HKLM\SOFTWARE\ZvTest\<test name>.
class Registry : public ::testing::Test {
 protected:
  // Deletes what an interrupted run may have left before creating the key. The result is ignored
  // because the key is normally absent.
  void SetUp() override {
    base_ = u"SOFTWARE\\ZvTest\\" + U16(::testing::UnitTest::GetInstance()->current_test_info()->name());
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, base_.c_str());
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, base_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key_, nullptr),
              ERROR_SUCCESS);
  }
  // The denials go first: a denied key below base_ would make the tree deletion fail and leave the
  // key for the next run.
  void TearDown() override {
    zv::registry::ClearDenials();
    RegCloseKey(key_);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, base_.c_str());
  }

  // A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
  void Set(HKEY key, const char16_t* name, DWORD type, const Bytes& data) {
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
  }
  // Makes the missing keys along a path too, and opens a key that already exists. The caller
  // closes the handle, which is null after a failure.
  HKEY Create(HKEY parent, const char16_t* sub, REGSAM sam = KEY_ALL_ACCESS) {
    HKEY h = nullptr;
    EXPECT_EQ(RegCreateKeyExW(parent, sub, 0, nullptr, 0, sam, nullptr, &h, nullptr), ERROR_SUCCESS);
    return h;
  }

  // The path below HKEY_LOCAL_MACHINE, without the hive's name.
  std::u16string base_;
  // Open with all rights for the whole test; TearDown closes it.
  HKEY key_ = nullptr;
};

// Each value is asked for with no buffer, one byte too few, the exact size and 16 bytes more.
TEST_F(Registry, QueryFollowsTheSizeRules) {
  struct Case {
    const char16_t* name;
    DWORD type;
    Bytes data;
  };
  const Case cases[] = {
      {u"Text", REG_SZ, WideBytes(u"hello")},
      {u"Binary", REG_BINARY, Bytes{1, 2, 0, 4, 5}},
      {u"Number", REG_DWORD, Bytes{0x78, 0x56, 0x34, 0x12}},
      {u"List", REG_MULTI_SZ, WideBytes(u"a\0bc\0")},
      {u"Empty", REG_BINARY, Bytes{}},
  };
  for (const Case& c : cases) Set(key_, c.name, c.type, c.data);

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    DWORD size = static_cast<DWORD>(c.data.size());
    Query noBuffer = QueryW(key_, c.name, -1);
    EXPECT_EQ(noBuffer.rc, ERROR_SUCCESS);
    EXPECT_EQ(noBuffer.type, c.type);
    EXPECT_EQ(noBuffer.size, size);
    // The empty value has no shorter buffer to try; it goes on to the exact case with a capacity
    // of 0.
    if (size > 0) {
      // For "hello", 12 bytes with its NUL, 11 are offered: the call fails but still reports the
      // type and the full 12.
      Query shortBuf = QueryW(key_, c.name, static_cast<int>(size) - 1);
      EXPECT_EQ(shortBuf.rc, ERROR_MORE_DATA);
      EXPECT_EQ(shortBuf.size, size);
      EXPECT_EQ(shortBuf.type, c.type);
    }
    Query exact = QueryW(key_, c.name, static_cast<int>(size));
    EXPECT_EQ(exact.rc, ERROR_SUCCESS);
    EXPECT_EQ(exact.data, c.data);
    Query larger = QueryW(key_, c.name, static_cast<int>(size) + 16);
    EXPECT_EQ(larger.rc, ERROR_SUCCESS);
    EXPECT_EQ(larger.size, size);
  }

  EXPECT_EQ(QueryW(key_, u"Missing", -1).rc, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(QueryW(key_, u"Missing", 64).rc, ERROR_FILE_NOT_FOUND);
  BYTE buf[4];
  // A buffer without a size cannot be filled, since its length is unknown.
  EXPECT_EQ(RegQueryValueExW(key_, u"Text", nullptr, nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExW(key_, u"Text", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);  // existence only
  HKEY missing = nullptr;
  EXPECT_EQ(RegOpenKeyExW(key_, u"NoSuchKey", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  // A failed open leaves no handle behind.
  EXPECT_EQ(missing, nullptr);
}

TEST_F(Registry, NamesIgnoreCaseButKeepTheirSpelling) {
  HKEY sub = Create(key_, u"Mixed\\\u00C4rger");
  Set(sub, u"SomeValue", REG_DWORD, Bytes{1, 0, 0, 0});
  Set(sub, u"SOMEVALUE", REG_DWORD, Bytes{2, 0, 0, 0});  // the same value
  RegCloseKey(sub);

  HKEY again = nullptr;
  // The capital and small A umlaut must match as well, so ignoring case reaches beyond ASCII.
  ASSERT_EQ(RegOpenKeyExW(key_, u"MIXED\\\u00E4RGER", 0, KEY_READ, &again), ERROR_SUCCESS);
  Query q = QueryW(again, u"somevalue", 4);
  EXPECT_EQ(q.rc, ERROR_SUCCESS);
  EXPECT_EQ(q.data, (Bytes{2, 0, 0, 0}));
  WCHAR name[32];
  // On entry the count is the buffer's room including the NUL, on return the name's length without
  // it.
  DWORD cch = 32;
  ASSERT_EQ(RegEnumValueW(again, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  // The first write settles the spelling; the later SOMEVALUE replaced only the data.
  EXPECT_EQ(std::u16string(name, cch), u"SomeValue");
  cch = 32;
  // No second entry: both writes went to one value.
  EXPECT_EQ(RegEnumValueW(again, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(again);

  cch = 32;
  ASSERT_EQ(RegEnumKeyExW(key_, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name, cch), u"Mixed");

  // Backslashes around and doubled inside a path do not make another key.
  ASSERT_EQ(RegOpenKeyExW(key_, u"mixed\\\\\u00C4RGER\\", 0, KEY_READ, &again), ERROR_SUCCESS);
  RegCloseKey(again);
}

TEST_F(Registry, ValuesRoundTripAndSurviveReopening) {
  // Each possible byte value once, so a conversion or an early stop at a zero byte would show.
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<BYTE>(i);
  Bytes large(64 * 1024);
  // The factor 7 is odd, so the pattern runs through all 256 byte values before it repeats.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<BYTE>(i * 7 + 3);
  // With the literal's own terminator this ends in three NULs, and they must come back as stored.
  Bytes multi = WideBytes(u"first\0second\0\0");
  Bytes qword{1, 2, 3, 4, 5, 6, 7, 8};
  Set(key_, u"All", REG_BINARY, all);
  Set(key_, u"Large", REG_BINARY, large);
  Set(key_, u"Multi", REG_MULTI_SZ, multi);
  Set(key_, u"Q", REG_QWORD, qword);
  Set(key_, nullptr, REG_SZ, WideBytes(u"default"));

  zv::state::ResetForTests();  // read back from the database, not from memory

  // key_ was opened before the reset and has to work after it without being opened again.
  EXPECT_EQ(QueryW(key_, u"All", 256).data, all);
  EXPECT_EQ(QueryW(key_, u"Large", static_cast<int>(large.size())).data, large);
  Query m = QueryW(key_, u"Multi", static_cast<int>(multi.size()));
  EXPECT_EQ(m.type, REG_MULTI_SZ);
  EXPECT_EQ(m.data, multi);
  EXPECT_EQ(QueryW(key_, u"Q", 8).data, qword);
  EXPECT_EQ(QueryW(key_, u"", 64).data, WideBytes(u"default"));  // "" and null name the default value
}

TEST_F(Registry, EnumeratesKeysByNameAndValuesByFirstWrite) {
  // The keys are made in the order b, A, cc and must be listed as A, b, cc. Create returns an open
  // handle, closed at once because only the key is needed.
  for (const char16_t* sub : {u"b", u"A", u"cc"}) RegCloseKey(Create(key_, sub));
  Set(key_, u"zeta", REG_DWORD, Bytes(4, 0));
  Set(key_, u"alpha", REG_BINARY, Bytes(10, 1));
  Set(key_, u"mu", REG_SZ, WideBytes(u"x"));
  Set(key_, u"ALPHA", REG_BINARY, Bytes(3, 2));  // rewriting keeps the place

  std::vector<std::u16string> keys;
  WCHAR name[64];
  DWORD cch;
  for (DWORD i = 0;; ++i) {
    // Set again in each round, because the call replaces it with the length of the name it
    // returned.
    cch = 64;
    LONG rc = RegEnumKeyExW(key_, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    keys.emplace_back(name, cch);
  }
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"A", u"b", u"cc"}));

  std::vector<std::u16string> values;
  for (DWORD i = 0;; ++i) {
    cch = 64;
    LONG rc = RegEnumValueW(key_, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    values.emplace_back(name, cch);
  }
  // Values are not sorted: they come in the order of their first writing, and alpha keeps its
  // first spelling too.
  EXPECT_EQ(values, (std::vector<std::u16string>{u"zeta", u"alpha", u"mu"}));

  cch = 4;  // "alpha" does not fit with its NUL
  EXPECT_EQ(RegEnumValueW(key_, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  cch = 5;  // the name fills the buffer: no room for the NUL
  EXPECT_EQ(RegEnumValueW(key_, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  cch = 6;  // exactly the name and its NUL
  ASSERT_EQ(RegEnumValueW(key_, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(cch, 5u);
  EXPECT_EQ(std::u16string(name), u"alpha");
  cch = 64;
  BYTE data[2];
  DWORD cb = sizeof(data), type = 0;
  // The value now has 3 bytes and the buffer 2. The call fails, yet the needed size and the type
  // are set.
  EXPECT_EQ(RegEnumValueW(key_, 1, name, &cch, nullptr, &type, data, &cb), ERROR_MORE_DATA);
  EXPECT_EQ(cb, 3u);
  EXPECT_EQ(type, REG_BINARY);

  DWORD subKeys = 0, maxSub = 0, count = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &count, &maxName, &maxData,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 3u);
  // The longest sub-key name is "cc".
  EXPECT_EQ(maxSub, 2u);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(maxName, 5u);
  // zeta and mu take 4 bytes each and alpha 3. The 10 bytes alpha held before its rewriting no
  // longer count.
  EXPECT_EQ(maxData, 4u);
}

// The sibling names test the border of a tree: [ and ] are the characters just before and after
// the backslash, 0x5B and 0x5D around 0x5C, so a deletion by a carelessly chosen name range would
// take them along.
TEST_F(Registry, DeletingKeysAndTrees) {
  HKEY tree = Create(key_, u"Tree\\Inner\\Deep");
  Set(tree, u"v", REG_DWORD, Bytes(4, 1));
  // Siblings whose names sort right around "Tree\..." must survive.
  for (const char16_t* sibling : {u"Tree2", u"Tree[", u"Tree]x", u"Tre"}) RegCloseKey(Create(key_, sibling));

  EXPECT_EQ(RegDeleteKeyW(key_, u"Tree\\Inner"), ERROR_ACCESS_DENIED);  // has a sub-key
  EXPECT_EQ(RegDeleteKeyW(key_, u"Tree\\Nope"), ERROR_FILE_NOT_FOUND);
  // The tree call removes the key with everything below it, where the plain delete above refused.
  EXPECT_EQ(RegDeleteTreeW(key_, u"tree"), ERROR_SUCCESS);

  // A handle to a deleted key stays dead, even when the key is made again.
  EXPECT_EQ(QueryW(tree, u"v", 4).rc, ERROR_KEY_DELETED);
  RegCloseKey(Create(key_, u"Tree\\Inner\\Deep"));
  // Otherwise an old handle could write into a new key that merely has the same path.
  EXPECT_EQ(RegSetValueExW(tree, u"v", 0, REG_DWORD, Bytes(4, 2).data(), 4), ERROR_KEY_DELETED);
  RegCloseKey(tree);

  DWORD subKeys = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  // Tree2, Tree[, Tree]x, Tre and the Tree that was made again.
  EXPECT_EQ(subKeys, 5u);
  // Deep has no sub-keys, so the plain delete works on it.
  EXPECT_EQ(RegDeleteKeyW(key_, u"Tree\\Inner\\Deep"), ERROR_SUCCESS);

  // Without a sub-key name the tree call empties the key itself.
  Set(key_, u"x", REG_DWORD, Bytes(4, 0));
  // Sub-keys and values go but key_ itself stays, which is why the query below still succeeds.
  EXPECT_EQ(RegDeleteTreeW(key_, nullptr), ERROR_SUCCESS);
  // Starts at 1 so that the 0 expected below has to come from the call.
  DWORD values = 1;
  ASSERT_EQ(RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 0u);
  EXPECT_EQ(values, 0u);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u""), ERROR_ACCESS_DENIED);  // a hive root stays
}

// Two separate limits are checked: the rights a handle was opened with, and denials set by the
// test, which also act on handles that are already open.
TEST_F(Registry, AccessRightsAndTestDenials) {
  RegCloseKey(Create(key_, u"Locked\\Inner"));
  RegCloseKey(Create(key_, u"Locked2"));
  HKEY readOnly = nullptr, writable = nullptr;
  ASSERT_EQ(RegOpenKeyExW(key_, u"Locked", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExW(key_, u"Locked", 0, KEY_WRITE, &writable), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(readOnly, u"v", 0, REG_DWORD, Bytes(4, 0).data(), 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegSetValueExW(writable, u"v", 0, REG_DWORD, Bytes(4, 0).data(), 4), ERROR_SUCCESS);
  // KEY_WRITE does not include the right to query, so the handle that has just written the value
  // cannot read it.
  EXPECT_EQ(QueryW(writable, u"v", 4).rc, ERROR_ACCESS_DENIED);

  zv::registry::DenyAccess(HKEY_LOCAL_MACHINE, base_ + u"\\Locked", /*forWrite=*/true);
  HKEY h = nullptr;
  // KEY_ALL_ACCESS includes writing, so a denial of writing refuses the whole open.
  EXPECT_EQ(RegOpenKeyExW(key_, u"Locked", 0, KEY_ALL_ACCESS, &h), ERROR_ACCESS_DENIED);
  // The denial covers keys below the denied one, and its path is matched without regard to case.
  EXPECT_EQ(RegOpenKeyExW(key_, u"LOCKED\\Inner", 0, KEY_SET_VALUE, &h), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegSetValueExW(writable, u"v", 0, REG_DWORD, Bytes(4, 1).data(), 4), ERROR_ACCESS_DENIED);
  // Asking for KEY_READ does not help, because creating a key is itself a change to the denied
  // one.
  EXPECT_EQ(RegCreateKeyExW(key_, u"Locked\\New", 0, nullptr, 0, KEY_READ, nullptr, &h, nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTreeW(key_, u"Locked"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, base_.c_str()), ERROR_ACCESS_DENIED);  // the denied key is below
  // It also shows that the refused deletions left the key in place: a deleted key would answer
  // ERROR_KEY_DELETED.
  EXPECT_EQ(QueryW(readOnly, u"v", 4).rc, ERROR_SUCCESS);                              // reading is still allowed
  ASSERT_EQ(RegOpenKeyExW(key_, u"Locked2", 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);   // only a name prefix
  RegCloseKey(h);

  // The narrow-string form. The path is the one base_ gives for this test's name, written out, so
  // it must change if the test is renamed.
  zv::registry::DenyAccess(HKEY_LOCAL_MACHINE, std::string("SOFTWARE\\ZvTest\\AccessRightsAndTestDenials\\Locked"),
                           /*forWrite=*/false);
  EXPECT_EQ(RegOpenKeyExW(key_, u"Locked", 0, KEY_READ, &h), ERROR_ACCESS_DENIED);
  // The handle was opened with KEY_READ before the denial and is refused all the same.
  EXPECT_EQ(QueryW(readOnly, u"v", 4).rc, ERROR_ACCESS_DENIED);

  zv::registry::ClearDenials();
  // The old handle works again as soon as the denials are gone; it was not invalidated.
  EXPECT_EQ(RegSetValueExW(writable, u"v", 0, REG_DWORD, Bytes(4, 1).data(), 4), ERROR_SUCCESS);
  RegCloseKey(readOnly);
  RegCloseKey(writable);
  // A second close of the same handle is reported and not ignored.
  EXPECT_EQ(RegCloseKey(writable), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, CurrentUserIsTheUsersOwnHive) {
  {
    // The setting chooses whose hive HKEY_CURRENT_USER means, and it holds for this block only.
    zv::settings::ScopedSetting user("User", "alice");
    HKEY h = Create(HKEY_CURRENT_USER, u"Software\\ZvTest\\Hive");
    Set(h, u"Who", REG_SZ, WideBytes(u"alice"));
    RegCloseKey(h);
    HKEY direct = nullptr;
    // The same key is reached through HKEY_USERS by user name, in other letter case.
    ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, u"ALICE\\Software\\ZvTest\\Hive", 0, KEY_READ, &direct), ERROR_SUCCESS);
    EXPECT_EQ(QueryW(direct, u"Who", 64).data, WideBytes(u"alice"));
    RegCloseKey(direct);
    HKEY mine = nullptr;
    // RegOpenCurrentUser has to give the same hive while nobody is impersonated.
    ASSERT_EQ(RegOpenCurrentUser(KEY_READ | KEY_WOW64_64KEY, &mine), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(mine, u"Software\\ZvTest\\Hive", 0, KEY_READ, &direct), ERROR_SUCCESS);
    RegCloseKey(direct);
    RegCloseKey(mine);
  }
  {
    zv::settings::ScopedSetting user("User", "bob");
    HKEY h = nullptr;
    // What alice stored must not appear for bob.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\ZvTest\\Hive", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
  }
  HKEY def = nullptr;
  // The .Default hive is there without the test having made it.
  ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, u".Default", 0, KEY_READ, &def), ERROR_SUCCESS);
  RegCloseKey(def);
  // These keys lie outside base_, so TearDown would not remove them.
  EXPECT_EQ(RegDeleteTreeW(HKEY_USERS, u"alice\\Software\\ZvTest"), ERROR_SUCCESS);
}

// A thread that impersonates another user reaches that user's hive through
// RegOpenCurrentUser; HKEY_CURRENT_USER stays the process's own.
TEST_F(Registry, OpenCurrentUserGivesTheImpersonatedUsersHive) {
  zv::settings::ScopedSetting user("User", "spooler");
  {
    // Fills carol's hive by being carol for this block. Afterwards the outer setting applies again
    // and the process belongs to spooler.
    zv::settings::ScopedSetting other("User", "carol");
    HKEY h = Create(HKEY_CURRENT_USER, u"Software\\ZvTest\\Imp");
    Set(h, u"Who", REG_SZ, WideBytes(u"carol"));
    RegCloseKey(h);
  }
  zv::settings::ScopedSetting impersonated("ImpersonatedUser", "carol");
  HKEY h = nullptr;
  // HKEY_CURRENT_USER still means spooler's hive, which has no Imp key.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\ZvTest\\Imp", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
  HKEY hive = nullptr;
  // The same moment, but this call follows the impersonated user, so the key is found and holds
  // carol's value.
  ASSERT_EQ(RegOpenCurrentUser(KEY_ALL_ACCESS | KEY_WOW64_64KEY, &hive), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExW(hive, u"Software\\ZvTest\\Imp", 0, KEY_READ, &h), ERROR_SUCCESS);
  EXPECT_EQ(QueryW(h, u"Who", 64).data, WideBytes(u"carol"));
  RegCloseKey(h);
  RegCloseKey(hive);
  {
    // Impersonating nobody: the own hive again.
    zv::settings::ScopedSetting none("ImpersonatedUser", "");
    ASSERT_EQ(RegOpenCurrentUser(KEY_READ, &hive), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(hive, u"Software\\ZvTest\\Imp", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    RegCloseKey(hive);
  }
  // carol's hive is outside base_ and has to be tidied here.
  EXPECT_EQ(RegDeleteTreeW(HKEY_USERS, u"carol\\Software\\ZvTest"), ERROR_SUCCESS);
}

TEST_F(Registry, AnsiCallsConvertThroughTheAnsiCodePage) {
  // Fixes the code page, because the expected bytes hold only there: in 1252, E9 is e acute, C4
  // and E4 are the large and small A umlaut.
  zv::settings::ScopedSetting acp("AnsiCodePage", "1252");
  const char cafe[] = "caf\xE9";  // 5 bytes with the NUL
  ASSERT_EQ(RegSetValueExA(key_, "\xC4rger", 0, REG_SZ, reinterpret_cast<const BYTE*>(cafe), sizeof(cafe)),
            ERROR_SUCCESS);
  // Both the name and the text were stored in wide form: 5 characters, 10 bytes.
  EXPECT_EQ(QueryW(key_, u"\u00C4rger", 64).data, WideBytes(u"caf\u00E9"));

  DWORD size = 0, type = 0;
  EXPECT_EQ(RegQueryValueExA(key_, "\xE4RGER", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  // The size is counted in ANSI bytes, 5 with the NUL, and not in the 10 bytes stored.
  EXPECT_EQ(size, 5u);
  char buf[8] = {};
  // Room for the four letters but not for the NUL, which counts as too small.
  size = 4;
  EXPECT_EQ(RegQueryValueExA(key_, "\xC4rger", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 5u);
  // The failed call set the size to 5, so it has to be given the real room again.
  size = sizeof(buf);
  ASSERT_EQ(RegQueryValueExA(key_, "\xC4rger", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::string(buf, size), std::string(cafe, sizeof(cafe)));

  // Binary data passes unchanged; multi-strings keep their inner NULs.
  Set(key_, u"Multi", REG_MULTI_SZ, WideBytes(u"a\0\u00E9\0"));
  Set(key_, u"Bin", REG_BINARY, Bytes{0xE9, 0, 0xFF});
  size = sizeof(buf);
  ASSERT_EQ(RegQueryValueExA(key_, "Multi", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  // Five stored characters give five bytes: a, NUL, E9 and the two closing NULs.
  EXPECT_EQ(std::string(buf, size), std::string("a\0\xE9\0\0", 5));
  size = sizeof(buf);
  ASSERT_EQ(RegQueryValueExA(key_, "Bin", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  // E9 comes back as the same single byte, because only text types go through the code page.
  EXPECT_EQ(std::string(buf, size), std::string("\xE9\0\xFF", 3));

  HKEY sub = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(key_, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(sub);
  // Another spelling of the same name opens the key instead of making a second one; the
  // disposition tells the two cases apart.
  ASSERT_EQ(RegCreateKeyExA(key_, "SUB", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(sub);
  EXPECT_EQ(RegDeleteValueA(key_, "Bin"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key_, "Bin"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(key_, "sub"), ERROR_SUCCESS);
}

TEST_F(Registry, The32BitViewOfSoftwareIsWow6432Node) {
  // Created through the 32-bit view, the key lands below Wow6432Node, although the path passed
  // does not say so.
  HKEY h = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ZvTestWow\\Tool", KEY_ALL_ACCESS | KEY_WOW64_32KEY);
  RegCloseKey(h);
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Wow6432Node\\ZvTestWow\\Tool", 0, KEY_READ, &h),
            ERROR_SUCCESS);
  RegCloseKey(h);
  // Without the flag the same path means the other view, where nothing was made.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ZvTestWow", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Wow6432Node\\ZvTestWow"), ERROR_SUCCESS);
}

// ---- across processes ------------------------------------------------------

constexpr char16_t kShared[] = u"SOFTWARE\\ZvTest\\Shared";
// Shared by both writers, so that the parent can work out the expected total.
constexpr int kWritesPerProcess = 400;

// The parent writes, the child checks and changes, and the parent reads again through the handle
// it has kept open.
TEST(RegistryAcrossProcesses, ValuesSurviveAndChangesOfOthersAreSeen) {
  HKEY key = nullptr;
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, kShared);
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kShared, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"FromParent", 0, REG_BINARY, Bytes{1, 2, 3}.data(), 3), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"Changed", 0, REG_DWORD, Bytes{1, 0, 0, 0}.data(), 4), ERROR_SUCCESS);
  ASSERT_EQ(QueryW(key, u"Changed", 4).data, (Bytes{1, 0, 0, 0}));  // now held in this process's cache

  // Returns after the child has ended, so its writes are complete before the checks below.
  ASSERT_EQ(zvtest::RunSelfInChild("RegistryChild.ReadsAndChanges"), 0);

  // The parent had cached 1, so getting 2 shows that it notices another process's change.
  EXPECT_EQ(QueryW(key, u"Changed", 4).data, (Bytes{2, 0, 0, 0}));
  EXPECT_EQ(QueryW(key, u"FromChild", 16).data, WideBytes(u"child"));
  EXPECT_EQ(QueryW(key, u"Gone", -1).rc, ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, kShared);
}

// Registered like any other test so that the child can be told to run it by name; an ordinary run
// skips it.
TEST(RegistryChild, ReadsAndChanges) {
  if (!IsChild()) GTEST_SKIP() << "runs in a child process of RegistryAcrossProcesses";
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kShared, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  EXPECT_EQ(QueryW(key, u"FromParent", 3).data, (Bytes{1, 2, 3}));
  ASSERT_EQ(RegSetValueExW(key, u"Changed", 0, REG_DWORD, Bytes{2, 0, 0, 0}.data(), 4), ERROR_SUCCESS);
  // "child" with its NUL is 6 characters, 12 bytes.
  ASSERT_EQ(RegSetValueExW(key, u"FromChild", 0, REG_SZ, WideBytes(u"child").data(), 12), ERROR_SUCCESS);
  RegCloseKey(key);
}

// The two processes write different names, p0 to p399 and c0 to c399, into one key. A missing name
// would mean that one writer had overwritten the other's state.
TEST(RegistryAcrossProcesses, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr char16_t kKey[] = u"SOFTWARE\\ZvTest\\Concurrent";
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  int childStatus = -1;
  // RunSelfInChild returns only when the child is done, so it gets its own thread while this one
  // writes.
  std::thread child([&] { childStatus = zvtest::RunSelfInChild("RegistryChild.WritesMany"); });
  // Start writing once the child has begun, so that the two really overlap.
  for (int i = 0; i < 2000 && QueryW(key, u"c0", -1).rc != ERROR_SUCCESS; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The wait above ends after 2000 rounds of 5 ms, about 10 seconds, even if c0 never appears. A
  // child that failed is then caught by its status.
  for (int i = 0; i < kWritesPerProcess; ++i) {
    std::u16string name = u"p" + U16(std::to_string(i));
    DWORD v = static_cast<DWORD>(i);
    ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
  }
  // Joining comes before childStatus is read: the other thread writes it, and the child's values
  // are complete only then.
  child.join();
  ASSERT_EQ(childStatus, 0);

  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  // 400 from each side, 800 in all.
  EXPECT_EQ(values, 2u * kWritesPerProcess);
  for (int i = 0; i < kWritesPerProcess; ++i) {
    for (const char* who : {"p", "c"}) {
      std::u16string name = U16(who + std::to_string(i));
      DWORD v = 0, size = 4;
      ASSERT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
                ERROR_SUCCESS);
      // Each value holds its own index, so data stored under a wrong name shows as well.
      EXPECT_EQ(v, static_cast<DWORD>(i));
    }
  }
  RegCloseKey(key);
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
}

TEST(RegistryChild, WritesMany) {
  if (!IsChild()) GTEST_SKIP() << "runs in a child process of RegistryAcrossProcesses";
  HKEY key = nullptr;
  // Only the right to set values is asked for, since this side never reads.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ZvTest\\Concurrent", 0, KEY_SET_VALUE, &key),
            ERROR_SUCCESS);
  for (int i = 0; i < kWritesPerProcess; ++i) {
    // The parent watches for c0 to learn that this loop has begun.
    std::u16string name = u"c" + U16(std::to_string(i));
    DWORD v = static_cast<DWORD>(i);
    ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
  }
  RegCloseKey(key);
}

}  // namespace

namespace {

// Value-change notifications: a set, a change, a deletion of a value, the
// key's deletion and closing the watching handle each set the event once;
// rewriting the same value and values of a subkey do not.
TEST_F(Registry, NotificationsTellOfValueChanges) {
  // Auto-reset and unset at first: a successful wait clears the event, so each round starts
  // without a leftover signal.
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  const Bytes one{1, 0, 0, 0}, two{2, 0, 0, 0};
  Set(key_, u"StatusChange", REG_DWORD, one);
  HKEY sub = Create(key_, u"Sub");
  // Watches the key alone, without its sub-keys, and returns at once because the call is
  // asynchronous. One call reports one change, so each round has to arm again.
  auto arm = [&](HKEY k) {
    return RegNotifyChangeKeyValue(k, FALSE, REG_NOTIFY_CHANGE_LAST_SET, event, TRUE);
  };
  // Each change, after StatusChange is written again as it stands.
  struct Change {
    const char* what;
    // What StatusChange holds when this row begins, so the rows depend on their order: the second
    // row changes the data to two and the third the type to REG_BINARY, and the rows after each
    // repeat the new state.
    DWORD sameType;
    Bytes sameData;
    std::function<void()> change;
  } changes[] = {
      {"a new value", REG_DWORD, one, [&] { Set(key_, u"StatusRaw", REG_BINARY, Bytes{'@', 'P'}); }},
      {"a changed value", REG_DWORD, one, [&] { Set(key_, u"StatusChange", REG_DWORD, two); }},
      {"a changed type", REG_DWORD, two, [&] { Set(key_, u"StatusChange", REG_BINARY, two); }},
      {"a deleted value", REG_BINARY, two, [&] { EXPECT_EQ(RegDeleteValueW(key_, u"StatusRaw"), ERROR_SUCCESS); }},
  };
  for (const Change& c : changes) {
    ASSERT_EQ(arm(key_), ERROR_SUCCESS) << c.what;
    Set(key_, u"StatusChange", c.sameType, c.sameData);
    Set(sub, u"Other", REG_DWORD, one);
    // Neither writing the same type and data again nor a value in the sub-key may have set the
    // event.
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << c.what;
    c.change();
    // The watch armed before those two writes is still in force and reports the real change.
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0)) << c.what;
  }

  // Closing the watching handle and deleting the key end the watch.
  HKEY watched = Create(key_, u"Watched", KEY_READ);
  // KEY_READ includes the right to be notified, so a handle opened for reading can be armed.
  ASSERT_EQ(arm(watched), ERROR_SUCCESS);
  RegCloseKey(watched);
  EXPECT_EQ(WaitForSingleObject(event, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  // Now the sub-key itself is watched, through a handle that stays open while the key is deleted.
  ASSERT_EQ(arm(sub), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteTreeW(key_, u"Sub"), ERROR_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(event, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  // The handle outlives its key and still has to be closed.
  RegCloseKey(sub);

  // What is not watched, and a key opened without the right to watch.
  EXPECT_EQ(RegNotifyChangeKeyValue(key_, TRUE, REG_NOTIFY_CHANGE_LAST_SET, event, TRUE), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegNotifyChangeKeyValue(key_, FALSE, REG_NOTIFY_CHANGE_NAME, event, TRUE), ERROR_INVALID_PARAMETER);
  // An asynchronous call without an event would have no way to report.
  EXPECT_EQ(RegNotifyChangeKeyValue(key_, FALSE, REG_NOTIFY_CHANGE_LAST_SET, nullptr, TRUE), ERROR_INVALID_PARAMETER);
  HKEY writeOnly = Create(key_, u"WriteOnly", KEY_SET_VALUE);
  // KEY_SET_VALUE alone does not carry the right to be notified.
  EXPECT_EQ(arm(writeOnly), ERROR_ACCESS_DENIED);
  RegCloseKey(writeOnly);
  CloseHandle(event);
}

}  // namespace
