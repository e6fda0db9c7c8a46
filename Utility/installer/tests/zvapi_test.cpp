/*
 * Calls the installer's file and registry helpers with Windows paths and keys, then checks the
 * outcome by another route: files through their host path, registry data through direct registry
 * calls or values written beforehand. The file tests share the global g_pZVAPI object, which must
 * exist before they run, and start from a fresh C:\zvapi tree with empty src and dst folders.
 * Compressed() supplies the packed input for both the copy test and the expansion test. The
 * registry tests first write the values they expect to read, in the default or the 64-bit view.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "installer_support.h"
#include "platform/fs.h"
#include "platform/lzexpand.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "zvapi.h"

namespace {

using installer_test::ReadHost;
using installer_test::WriteHost;

std::filesystem::path Host(const char16_t* path) { return zv::fs::ToHostPath(path); }

// `missing` is the last letter of the real file name, which the compressed name replaces with an
// underscore and the SZDD header keeps: 'l' for Log4net.dl_, 't' for b.tx_. The result is built
// from iterators because the bytes may include NULs.
std::string Compressed(const std::string& bytes, char missing) {
  const std::vector<BYTE> c = zv::lz::CompressSzdd(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), missing);
  return std::string(c.begin(), c.end());
}

class ZvApiTest : public testing::Test {
 protected:
  // Also called directly from a test body to get empty folders again between cases.
  void SetUp() override {
    ASSERT_NE(g_pZVAPI, nullptr) << "made before the entry";
    std::filesystem::remove_all(Host(u"C:\\zvapi"));
    ASSERT_TRUE(g_pZVAPI->CreateDirectory(u"C:\\zvapi\\src"));
    ASSERT_TRUE(g_pZVAPI->CreateDirectory(u"C:\\zvapi\\dst"));
  }
};

TEST_F(ZvApiTest, CopyOrExpandTakesThePlainFileOrItsCompressedTwin) {
  // Differs from "plain" and "old", so the target's text alone tells which source was used.
  const std::string content = "Log4net library bytes, Log4net library bytes, Log4net library bytes, 0123456789";
  struct Case {
    const char* name;
    const char* plain;   // the source itself, or null
    bool twin;           // a compressed Log4net.dl_
    const char* target;  // an existing target, or null
    bool result;
    const char* after;   // the target's content afterwards (null: missing)
  } cases[] = {
      {"plain onto nothing", "plain", false, nullptr, true, "plain"},
      {"plain onto an existing target", "plain", false, "old", false, "old"},
      {"twin onto nothing", nullptr, true, nullptr, true, content.c_str()},
      {"twin replaces an existing target", nullptr, true, "old", true, content.c_str()},
      {"the plain file wins over its twin", "plain", true, nullptr, true, "plain"},
      {"neither", nullptr, false, nullptr, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A target left by the case before would turn "onto nothing" into "onto an existing target"
    // and change the expected result.
    SetUp();
    if (c.plain) {
      ASSERT_TRUE(WriteHost(Host(u"C:\\zvapi\\src\\Log4net.dll"), c.plain));
    }
    if (c.twin) {
      ASSERT_TRUE(WriteHost(Host(u"C:\\zvapi\\src\\Log4net.dl_"), Compressed(content, 'l')));
    }
    if (c.target) {
      ASSERT_TRUE(WriteHost(Host(u"C:\\zvapi\\dst\\Log4net.dll"), c.target));
    }
    // Cleared so that an error left by an earlier call can't pass for the one checked below.
    SetLastError(0);
    EXPECT_EQ(g_pZVAPI->CopyOrExpandFile(u"C:\\zvapi\\src\\Log4net.dll", u"C:\\zvapi\\dst\\Log4net.dll") != FALSE,
              c.result);
    // True only for the "neither" case. The refusal to overwrite an existing target also fails,
    // but its error code is not checked.
    if (!c.result && !c.plain && !c.twin) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
    const std::filesystem::path target = Host(u"C:\\zvapi\\dst\\Log4net.dll");
    if (c.after) {
      EXPECT_EQ(ReadHost(target), c.after);
    } else {
      EXPECT_FALSE(std::filesystem::exists(target));
    }
  }
  // A twin that is not compressed is copied as it is; one whose stream is
  // cut fails.
  SetUp();
  // There is no a.txt in src, so the copy has to find a.tx_ by putting an underscore in place of
  // the last letter.
  ASSERT_TRUE(WriteHost(Host(u"C:\\zvapi\\src\\a.tx_"), "plain bytes"));
  EXPECT_TRUE(g_pZVAPI->CopyOrExpandFile(u"C:\\zvapi\\src\\a.txt", u"C:\\zvapi\\dst\\a.txt"));
  EXPECT_EQ(ReadHost(Host(u"C:\\zvapi\\dst\\a.txt")), "plain bytes");
  const std::string cut = Compressed(content, 't');
  // The header still states the full length while the last three bytes are gone, so the expansion
  // runs out of input.
  ASSERT_TRUE(WriteHost(Host(u"C:\\zvapi\\src\\b.tx_"), cut.substr(0, cut.size() - 3)));
  EXPECT_FALSE(g_pZVAPI->CopyOrExpandFile(u"C:\\zvapi\\src\\b.txt", u"C:\\zvapi\\dst\\b.txt"));
}

TEST(LzExpandTest, CompressedFilesExpandToTheirBytes) {
  std::string data;
  // An 11-character pattern in which each 97th character is raised by one: index 0 gives 'b'
  // instead of 'a', index 97 '!' instead of a space. The data repeats, but long matches are broken
  // up again and again.
  for (int i = 0; i < 5000; ++i) data += static_cast<char>("abcdefgh  \n"[i % 11] + (i % 97 == 0 ? 1 : 0));
  const std::string c = Compressed(data, 'x');
  EXPECT_LT(c.size(), data.size() / 2) << "repeats become matches";
  std::vector<BYTE> out;
  ASSERT_TRUE(zv::lz::ExpandSzdd(reinterpret_cast<const BYTE*>(c.data()), c.size(), &out));
  EXPECT_EQ(std::string(out.begin(), out.end()), data);
  // A hand-made stream: "abc", then 6 bytes from ring position 4080 (the
  // "abc" just written), then 3 of the window's initial spaces.
  const BYTE stream[] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', 'x', 12, 0, 0, 0,
                         0x07, 'a', 'b', 'c', 0xF0, 0xF3, 0x00, 0x00};
  // The flag byte 0x07 marks three literals, then two matches. F0 F3 is position 0xFF0 (4080) and
  // length 3 + 3 = 6: it reads past the three bytes written so far into its own output, giving
  // "abcabc". 00 00 is position 0 and length 3. Together 3 + 6 + 3 = 12, the size in the header.
  // `out` still holds the earlier data, which must be replaced, not extended.
  ASSERT_TRUE(zv::lz::ExpandSzdd(stream, sizeof stream, &out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "abcabcabc   ");
}

// The Win32 call of this name makes only the last level; this one has to make A, B and C in one
// go. A folder that already exists counts as success, so callers needn't check first.
TEST_F(ZvApiTest, CreateDirectoryMakesEveryLevel) {
  EXPECT_TRUE(g_pZVAPI->CreateDirectory(u"C:\\zvapi\\A\\B\\C"));
  for (const char16_t* p : {u"C:\\zvapi\\A", u"C:\\zvapi\\A\\B", u"C:\\zvapi\\A\\B\\C"})
    EXPECT_TRUE(std::filesystem::is_directory(Host(p)));
  EXPECT_TRUE(g_pZVAPI->CreateDirectory(u"C:\\zvapi\\A\\B\\C")) << "an existing folder";
  EXPECT_TRUE(g_pZVAPI->CreateDirectory(u"C:\\zvapi\\A\\B\\D\\")) << "a trailing backslash";
  EXPECT_TRUE(std::filesystem::is_directory(Host(u"C:\\zvapi\\A\\B\\D")));
  EXPECT_TRUE(g_pZVAPI->CreateDirectory(u"nofolder")) << "nothing to make";
  // A level that is a file: not made.
  ASSERT_TRUE(WriteHost(Host(u"C:\\zvapi\\file"), "x"));
  EXPECT_FALSE(g_pZVAPI->CreateDirectory(u"C:\\zvapi\\file\\sub"));
}

constexpr char16_t kSessionManager[] = u"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
// Windows works through this list of moves at the next start, before the files are in use again.
constexpr char16_t kPending[] = u"PendingFileRenameOperations";

// Removes the whole value, not one entry. A missing key means there is nothing to clear.
void ClearPending() {
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return;
  RegDeleteValueW(k, kPending);
  RegCloseKey(k);
}

// The answer 1 means the file is gone, including one that was never there or whose folder is
// missing. The answer 2 means it is in use and its removal has been put off.
TEST_F(ZvApiTest, DeleteFileAnswersGoneOrInUse) {
  EXPECT_EQ(g_pZVAPI->DeleteFile(u"C:\\zvapi\\missing.dll"), 1);
  EXPECT_EQ(g_pZVAPI->DeleteFile(u"C:\\zvapi\\nofolder\\missing.dll"), 1);
  ASSERT_TRUE(WriteHost(Host(u"C:\\zvapi\\a.dll"), "x"));
  EXPECT_EQ(g_pZVAPI->DeleteFile(u"C:\\zvapi\\a.dll"), 1);
  EXPECT_FALSE(std::filesystem::exists(Host(u"C:\\zvapi\\a.dll")));
  // Held open without delete sharing: in use.
  ASSERT_TRUE(WriteHost(Host(u"C:\\zvapi\\b.dll"), "x"));
  // Share mode 0 refuses every other open, including the one a delete needs.
  HANDLE h = CreateFileW(u"C:\\zvapi\\b.dll", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The list is compared as a whole below, so entries from elsewhere have to go first.
  ClearPending();
  EXPECT_EQ(g_pZVAPI->DeleteFile(u"C:\\zvapi\\b.dll"), 2);
  CloseHandle(h);
  EXPECT_TRUE(std::filesystem::exists(Host(u"C:\\zvapi\\b.dll")));
  // The delete waits for the next restart: a move to no new name.
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, &k), ERROR_SUCCESS);
  char16_t list[128] = {};
  DWORD type = 0, cb = sizeof list;
  EXPECT_EQ(RegQueryValueExW(k, kPending, nullptr, &type, reinterpret_cast<BYTE*>(list), &cb), ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  EXPECT_EQ(std::u16string(list, cb / 2), std::u16string(u"\\??\\C:\\zvapi\\b.dll\0\0\0", 21));
  ClearPending();
}

// A backslash takes precedence: "C:\a\b/c" gives "b/c", although a slash comes later. The slash
// counts only in a path without backslashes. A path that ends in a separator gives an empty name.
TEST(FileNamePartTest, TheTextAfterTheLastSeparator) {
  struct Case {
    const char16_t* path;
    const char16_t* part;
  } cases[] = {{u"C:\\a\\b\\XNRInst.exe", u"XNRInst.exe"}, {u"/a/b/x.exe", u"x.exe"}, {u"a/b\\c", u"c"},
               {u"C:\\a\\b/c", u"b/c"}, {u"plain", u"plain"}, {u"C:\\dir\\", u""}};
  for (const Case& c : cases) EXPECT_EQ(GetFileNamePart(c.path), c.part) << zv::Utf16ToUtf8(c.path);
}

class RegistryValuesTest : public testing::Test {
 protected:
  // RegCreateKeyExW opens the key if it exists, so several values can be set under one key. `view`
  // is added to the access rights; 0 means the default view.
  static void Set(const char16_t* key, const char16_t* name, DWORD type, const void* data, DWORD cb, REGSAM view) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(h, name, 0, type, static_cast<const BYTE*>(data), cb), ERROR_SUCCESS);
    RegCloseKey(h);
  }
  static void SetString(const char16_t* key, const char16_t* name, const std::u16string& text, REGSAM view = 0) {
    // The size is in bytes and includes the terminator: 23 characters are stored as (23 + 1) x 2 =
    // 48.
    Set(key, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2), view);
  }
};

TEST_F(RegistryValuesTest, ProgramFilesFoldersAndTheirLimits) {
  const char16_t* kKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
  SetString(kKey, u"ProgramFilesDir", u"C:\\Program Files (x86)");
  SetString(kKey, u"ProgramW6432Dir", std::u16string(261, u'p'));
  char16_t out[260] = u"unchanged";
  ASSERT_NE(GetProgramFilesDir(out, 0), nullptr);
  EXPECT_EQ(std::u16string(out), u"C:\\Program Files (x86)");
  zv::StrCopy(out, 260, u"unchanged");
  EXPECT_EQ(GetProgramFilesDir(out, 2), nullptr) << "261 characters";
  EXPECT_EQ(std::u16string(out), u"unchanged");
  EXPECT_EQ(GetProgramFilesDir(out, 1), nullptr) << "missing";
  EXPECT_EQ(std::u16string(out), u"unchanged");
  // The longest text that fits: 259 characters and the terminator fill the 260 of `out`.
  SetString(kKey, u"ProgramW6432Dir", std::u16string(259, u'q'));
  ASSERT_NE(GetProgramFilesDir(out, 2), nullptr);
  EXPECT_EQ(std::u16string(out), std::u16string(259, u'q'));
  // Under WOW64 the 64-bit view is read.
  SetString(kKey, u"ProgramFilesDir", u"C:\\Program Files", KEY_WOW64_64KEY);
  {
    // The default view still holds the (x86) path, so the result can change only if the 64-bit
    // view is read.
    zv::settings::ScopedSetting wow("Wow64", "1");
    ASSERT_NE(GetProgramFilesDir(out, 0), nullptr);
    EXPECT_EQ(std::u16string(out), u"C:\\Program Files");
  }
}

TEST_F(RegistryValuesTest, DwordsAndStrings) {
  const char16_t* kKey = u"Software\\Microsoft\\NET Framework Setup\\NDP\\v4\\Full";
  const DWORD release = 528040;
  Set(kKey, u"Release", REG_DWORD, &release, sizeof release, 0);
  EXPECT_EQ(GetRegValueLong(kKey, u"Release"), 528040u);
  // 0 stands for a missing value and for a missing key alike, so a caller can't tell either from a
  // stored 0.
  EXPECT_EQ(GetRegValueLong(kKey, u"Install"), 0u) << "a missing DWORD";
  EXPECT_EQ(GetRegValueLong(u"Software\\Nothing", u"Install"), 0u);
  const char16_t* kCpu = u"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
  SetString(kCpu, u"Identifier", u"ARMv8 (64-bit) Family 8");
  char16_t out[260] = u"unchanged";
  // Counts bytes with the terminator, not characters.
  EXPECT_EQ(GetRegValueString(out, kCpu, u"Identifier"), 48u);
  EXPECT_EQ(std::u16string(out), u"ARMv8 (64-bit) Family 8");
  EXPECT_EQ(GetRegValueString(out, kCpu, u"Missing"), 0u);
  EXPECT_EQ(out[0], 0) << "a value that can't be read empties the buffer";
  // Filled again because the failed read before emptied it. The two failures differ only in the
  // buffer, as both return 0.
  zv::StrCopy(out, 260, u"unchanged");
  EXPECT_EQ(GetRegValueString(out, u"HARDWARE\\Nothing", u"Identifier"), 0u);
  EXPECT_EQ(std::u16string(out), u"unchanged") << "a key that can't be opened leaves it";
}

}  // namespace
