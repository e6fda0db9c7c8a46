/*
 * Checks the Win32-style resource calls against two shared libraries, one with a resource table
 * and one without, and against the test program's own table. ResourcesTest copies both libraries
 * into the driver folder, loads them once and shares the handles between its tests. Many of these
 * pass the result of a find call to Data and compare the bytes or error text it returns. The
 * ResourceImage test needs no loaded module: it hands the bytes of a module file, whole or
 * damaged, to the table reader.
 */
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/strings.h"

namespace {

namespace stdfs = std::filesystem;

const char kFolder[] = "C:\\Windows\\System32\\spool\\drivers\\x64\\3";

// A file that cannot be opened yields an empty string rather than an error, so callers must check
// where it matters.
std::string FileBytes(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies a built module into the driver folder; returns its Windows path.
std::u16string Place(const stdfs::path& built, const std::string& fileName) {
  std::u16string folder = zv::Utf8ToUtf16(kFolder);
  stdfs::path host = zv::fs::ToHostPath(folder);
  stdfs::create_directories(host);
  stdfs::copy_file(built, host / fileName, stdfs::copy_options::overwrite_existing);
  return folder + u"\\" + zv::Utf8ToUtf16(fileName);
}

// Writes each unit low byte first, the layout of UTF-16LE text in a file: U+FEFF becomes FF FE and
// U+00FC becomes FC 00.
std::string Utf16Bytes(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// The modules are loaded once per suite, so the handles are static. A failed load is reported in
// SetUp, where the fatal assertion keeps every test body from running with a null handle.
class ResourcesTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    module_ = LoadLibraryW(Place(ZV_RESMODULE_PATH, "ZvResTest.DLL").c_str());
    plain_ = LoadLibraryW(Place(ZV_NORESMODULE_PATH, "ZvNoRes.DLL").c_str());
  }
  static void TearDownTestSuite() {
    FreeLibrary(module_);
    FreeLibrary(plain_);
  }
  void SetUp() override {
    ASSERT_NE(module_, nullptr) << zv::loader::LastLoadError();
    ASSERT_NE(plain_, nullptr) << zv::loader::LastLoadError();
  }

  // The data of a found resource, or "<error N>".
  static std::string Data(HMODULE module, HRSRC res) {
    // The caller's find call has just run as an argument, so the last error is still the one it
    // set. Nothing that could change it may come in between.
    if (!res) return "<error " + std::to_string(GetLastError()) + ">";
    HGLOBAL loaded = LoadResource(module, res);
    const char* p = static_cast<const char*>(LockResource(loaded));
    if (!p) return "<error " + std::to_string(GetLastError()) + ">";
    // The length comes from SizeofResource because the data may hold zero bytes: "png\0data" is 8
    // bytes, and a C string would end after 3.
    return std::string(p, SizeofResource(module, res));
  }

  static inline HMODULE module_ = nullptr;
  static inline HMODULE plain_ = nullptr;
};

// Types and names match in any case, and the string "#2528" means the integer id 2528. The type is
// part of the key: id 5 is six raw bytes as RT_RCDATA but "<five/>" as XML.
TEST_F(ResourcesTest, FindsByIdAndByNameWithoutCase) {
  const std::string strings170 = FileBytes(stdfs::path(ZV_RESMODULE_SOURCE_DIR) / "strings_en.txt");
  ASSERT_FALSE(strings170.empty());
  const struct {
    LPCWSTR type;
    LPCWSTR name;
    std::string data;
  } cases[] = {
      {RT_RCDATA, MAKEINTRESOURCEW(5), std::string("\x00\x01\x02\xff\x00\x7f", 6)},
      {u"xml", MAKEINTRESOURCEW(2528), "<a/>"},
      {u"XML", u"#2528", "<a/>"},
      {u"#10", u"#5", std::string("\x00\x01\x02\xff\x00\x7f", 6)},
      {u"pngs", u"tab ICON", std::string("png\0data", 8)},
      // One id, one name under two types: each type's own.
      {u"XML", MAKEINTRESOURCEW(5), "<five/>"},
      {u"xml", u"TAB icon", "<tab/>"},
      {u"Strings", MAKEINTRESOURCEW(170), strings170},
      {u"Strings", MAKEINTRESOURCEW(273),
       Utf16Bytes(u"\uFEFFCommon\r\n[0409]\r\n1 \"Gemeinsam \u00fc\"\r\n")},
  };
  for (const auto& c : cases) {
    HRSRC res = FindResourceW(module_, c.name, c.type);
    EXPECT_EQ(Data(module_, res), c.data);
    if (res) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(LockResource(LoadResource(module_, res))) % 4, 0u);
    }
  }
  // The narrow forms.
  EXPECT_EQ(Data(module_, FindResourceA(module_, MAKEINTRESOURCEA(170), "Strings")), strings170);
  // The Ex form takes the type before the name, the reverse of FindResourceA.
  EXPECT_EQ(Data(module_, FindResourceExA(module_, "pngs", "Tab Icon", 0)), std::string("png\0data", 8));
}

// The error tells how far the lookup got: no such module, no table in it, no such type, or no such
// name under a type that exists. "#170x" is not a number after the #, so it does not find id 170.
TEST_F(ResourcesTest, FailuresSayWhatIsMissing) {
  const struct {
    HMODULE module;
    LPCWSTR type;
    LPCWSTR name;
    DWORD error;
  } cases[] = {
      {module_, RT_DIALOG, MAKEINTRESOURCEW(1), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {module_, u"Strings2", MAKEINTRESOURCEW(170), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {module_, RT_RCDATA, MAKEINTRESOURCEW(99), ERROR_RESOURCE_NAME_NOT_FOUND},
      {module_, u"Strings", u"170", ERROR_RESOURCE_NAME_NOT_FOUND},  // a string, not the id
      {module_, u"Strings", u"#170x", ERROR_RESOURCE_NAME_NOT_FOUND},
      {plain_, RT_VERSION, MAKEINTRESOURCEW(1), ERROR_RESOURCE_DATA_NOT_FOUND},
      {reinterpret_cast<HMODULE>(0x1234), RT_RCDATA, MAKEINTRESOURCEW(5), ERROR_MOD_NOT_FOUND},
      {module_, nullptr, MAKEINTRESOURCEW(5), ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    // Clearing the last error keeps a code left by the previous row from passing for this one's.
    SetLastError(0);
    EXPECT_EQ(FindResourceW(c.module, c.name, c.type), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(ResourcesTest, ChoosesTheLanguage) {
  // Resource 7: neutral and German; resource 8: British and American.
  const struct {
    int name;
    WORD language;
    const char* data;
  } cases[] = {
      {7, 0, "neutral"},
      {7, 0x0407, "deutsch"},
      {7, 0x0807, "neutral"},  // Swiss German: no 0x0007 either, so neutral
      {7, 0x040c, "neutral"},
      {8, 0, "american"},
      {8, 0x0409, "american"},
      {8, 0x0809, "british"},
      {8, 0x0407, "<error 1815>"},
  };
  // An exact language wins; failing that, the neutral entry serves. The low ten bits of a language
  // are its primary language, so 0x0807 and 0x0407 share primary language 0x07, yet the German
  // entry is not taken for Swiss German. Resource 8 has no neutral entry: language 0 settles on
  // American English there, but an explicit 0x0407 does not fall back that far and fails with
  // 1815, the missing-language error.
  for (const auto& c : cases) {
    HRSRC res = FindResourceExW(module_, RT_RCDATA, MAKEINTRESOURCEW(c.name), c.language);
    EXPECT_EQ(Data(module_, res), c.data) << c.name << " " << c.language;
  }
  EXPECT_EQ(Data(module_, FindResourceW(module_, MAKEINTRESOURCEW(7), RT_RCDATA)), "neutral");
}

// A resource handle is valid only with the module it was found in. A null module stands for the
// host program, whose table lacks this entry.
TEST_F(ResourcesTest, HandlesBelongToTheirModule) {
  HRSRC res = FindResourceW(module_, MAKEINTRESOURCEW(5), RT_RCDATA);
  ASSERT_NE(res, nullptr);
  SetLastError(0);
  EXPECT_EQ(LoadResource(nullptr, res), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(SizeofResource(module_, reinterpret_cast<HRSRC>(reinterpret_cast<BYTE*>(res) + 4)), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(LoadResource(module_, nullptr), nullptr);
  // FreeResource reports success as FALSE, as in Win32.
  EXPECT_EQ(FreeResource(LoadResource(module_, res)), FALSE);
}

// Strings sit in blocks of 16: id n is in block n / 16 + 1 at slot n % 16, so 17 is slot 1 of
// block 2 and 4095 is slot 15 of block 256. The return value leaves out the terminator, which is
// why a capacity of 4 yields 3.
TEST_F(ResourcesTest, LoadsStringsFromStringTables) {
  WCHAR buf[64];
  EXPECT_EQ(LoadStringW(module_, 17, buf, 64), 9);
  EXPECT_EQ(zv::U16(buf), u"Seventeen");
  // English (United States) wins over German, which comes first in the table.
  EXPECT_EQ(LoadStringW(module_, 1, buf, 64), 3);
  EXPECT_EQ(zv::U16(buf), u"One");
  EXPECT_EQ(LoadStringW(module_, 4095, buf, 64), 17);
  EXPECT_EQ(zv::U16(buf), u"Last of block 256");
  // Cut to the buffer.
  EXPECT_EQ(LoadStringW(module_, 17, buf, 4), 3);
  EXPECT_EQ(zv::U16(buf), u"Sev");
  // No buffer: a pointer to the text itself.
  const WCHAR* text = nullptr;
  // With capacity 0 the buffer argument is really the address of a pointer, hence the cast. String
  // table entries are counted, not zero-terminated, so the text must be read by the returned
  // length, here 5.
  EXPECT_EQ(LoadStringW(module_, 101, reinterpret_cast<LPWSTR>(&text), 0), 5);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text, 5), u"Gr\u00fc\u00dfe");
  // Missing: in a block that exists (2), in one that does not (5000), and in
  // a module without resources.
  for (auto [module, id] : {std::pair{module_, 2u}, {module_, 5000u}, {plain_, 1u}}) {
    // The marker shows that a failed load still writes a terminator, leaving an empty string
    // instead of old text.
    buf[0] = u'x';
    SetLastError(0);
    EXPECT_EQ(LoadStringW(module, id, buf, 64), 0);
    EXPECT_EQ(buf[0], 0);
    EXPECT_NE(GetLastError(), 0u);
  }
  // The module's own instance handle works from inside it.
  using OwnString = int (*)(UINT, LPWSTR, int);
  // The export uses the handle that DllMain stored on process attach. The function type must match
  // the export's signature, since GetProcAddress cannot check it.
  auto own = reinterpret_cast<OwnString>(GetProcAddress(module_, "ZvResTestOwnString"));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own(17, buf, 64), 9);
}

TEST_F(ResourcesTest, LoadsStringsInTheAnsiCodePage) {
  char buf[16];
  EXPECT_EQ(LoadStringA(module_, 101, buf, 16), 5);
  // The literal is split because e is a hex digit and would otherwise be read as part of the \xdf
  // escape.
  EXPECT_EQ(std::string(buf), "Gr\xfc\xdf" "e");  // code page 1252
  EXPECT_EQ(LoadStringA(module_, 101, buf, 3), 2);
  EXPECT_EQ(std::string(buf), "Gr");
  SetLastError(0);
  // Unlike LoadStringW, the narrow form has no pointer variant for capacity 0 and rejects it.
  EXPECT_EQ(LoadStringA(module_, 101, buf, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(ResourcesTest, HostProgramHasItsOwnTable) {
  EXPECT_EQ(Data(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_RCDATA)), "host program");
  HMODULE host = GetModuleHandleW(nullptr);
  EXPECT_EQ(Data(host, FindResourceW(host, MAKEINTRESOURCEW(1), RT_RCDATA)), "host program");
  WCHAR buf[32];
  EXPECT_EQ(LoadStringW(nullptr, 7, buf, 32), 11);
  EXPECT_EQ(zv::U16(buf), u"host string");
  // The module's resources are not the host's.
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(5), RT_RCDATA), nullptr);
}

TEST_F(ResourcesTest, EnumeratesNamesOnce) {
  std::vector<std::u16string> names;
  auto collect = [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
    auto* out = reinterpret_cast<std::vector<std::u16string>*>(param);
    // For an integer id the name argument is the number itself, not a pointer, so this test must
    // come before reading it as text.
    out->push_back(IS_INTRESOURCE(name) ? u"#" + zv::Utf8ToUtf16(std::to_string(reinterpret_cast<uintptr_t>(name)))
                                        : zv::U16(name));
    return out->size() < 10;
  };
  ASSERT_TRUE(EnumResourceNamesW(module_, RT_RCDATA, collect, reinterpret_cast<LONG_PTR>(&names)));
  // Ids 7 and 8 exist in two languages each but are reported once.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"#5", u"#7", u"#8"}));
  names.clear();
  ASSERT_TRUE(EnumResourceNamesW(module_, u"pngs", collect, reinterpret_cast<LONG_PTR>(&names)));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"TAB ICON"}));

  auto stop = [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR param) -> BOOL {
    ++*reinterpret_cast<int*>(param);
    return FALSE;
  };
  int calls = 0;
  EXPECT_FALSE(EnumResourceNamesW(module_, RT_RCDATA, stop, reinterpret_cast<LONG_PTR>(&calls)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_ENUM_USER_STOP));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(EnumResourceNamesW(module_, RT_DIALOG, stop, reinterpret_cast<LONG_PTR>(&calls)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

// Each language of one name once, in table order; the string table blocks
// count as names of RT_STRING.
TEST_F(ResourcesTest, EnumeratesTheLanguagesOfAName) {
  auto collect = [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) -> BOOL {
    reinterpret_cast<std::vector<WORD>*>(param)->push_back(language);
    return TRUE;
  };
  struct Row {
    LPCWSTR type;
    LPCWSTR name;
    std::vector<WORD> languages;
  };
  const Row rows[] = {
      {RT_RCDATA, MAKEINTRESOURCEW(7), {0, 0x407}},
      {RT_RCDATA, MAKEINTRESOURCEW(8), {0x809, 0x409}},
      {RT_RCDATA, MAKEINTRESOURCEW(5), {0x409}},
      {RT_STRING, MAKEINTRESOURCEW(1), {0x409, 0x407}},  // strings 0-15
      {u"PNGS", u"tab icon", {0x409}},
  };
  for (const Row& row : rows) {
    std::vector<WORD> languages;
    EXPECT_TRUE(EnumResourceLanguagesW(module_, row.type, row.name, collect, reinterpret_cast<LONG_PTR>(&languages)));
    // Both lists are sorted, so the comparison ignores order; a language reported twice still
    // fails, because the lengths then differ.
    std::sort(languages.begin(), languages.end());
    std::vector<WORD> expected = row.languages;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(languages, expected);
  }

  auto stop = [](HMODULE, LPCWSTR, LPCWSTR, WORD, LONG_PTR param) -> BOOL {
    ++*reinterpret_cast<int*>(param);
    return FALSE;
  };
  int calls = 0;
  EXPECT_FALSE(EnumResourceLanguagesW(module_, RT_RCDATA, MAKEINTRESOURCEW(7), stop, reinterpret_cast<LONG_PTR>(&calls)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_ENUM_USER_STOP));
  EXPECT_EQ(calls, 1);
  // A missing name or type fails before the callback is reached, so the count stays at 1.
  EXPECT_FALSE(EnumResourceLanguagesW(module_, RT_RCDATA, MAKEINTRESOURCEW(9), stop, reinterpret_cast<LONG_PTR>(&calls)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_FALSE(EnumResourceLanguagesW(module_, RT_DIALOG, MAKEINTRESOURCEW(7), stop, reinterpret_cast<LONG_PTR>(&calls)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  EXPECT_EQ(calls, 1);
}

// Reading tables out of module files, intact and damaged.
TEST(ResourceImage, ReadsTheTableOfAModuleFile) {
  const std::string image = FileBytes(ZV_RESMODULE_PATH);
  std::vector<BYTE> table;
  ASSERT_EQ(zv::res::ReadImageTable(image.data(), image.size(), &table), 0u);
  std::vector<BYTE> fromFile;
  ASSERT_EQ(zv::res::ReadFileTable(ZV_RESMODULE_PATH, &fromFile), 0u);
  EXPECT_EQ(fromFile, table);
  const BYTE* data = nullptr;
  DWORD size = 0;
  ASSERT_EQ(zv::res::FindInTable(table.data(), table.size(), u"xml", MAKEINTRESOURCEW(2528), 0, &data, &size), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "<a/>");

  // The table's place in the file, found by its header.
  const std::string magic("ZVRT\x01\x00\x18\x00", 8);
  // The damaged copies below are changed at offsets from this position, so the magic must occur
  // exactly once; with a second match the wrong bytes might be altered.
  const size_t at = image.find(magic);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(image.find(magic, at + 1), std::string::npos);

  const std::string plain = FileBytes(ZV_NORESMODULE_PATH);
  std::string notElf = image;
  notElf[1] = 'X';
  std::string badMagic = image;
  badMagic[at] = 'X';
  std::string badEntry = image;  // the first entry's data runs past the table
  badEntry[at + 24 + 16 + 3] = '\x7f';
  const struct {
    const char* what;
    std::string bytes;
    DWORD error;
  } cases[] = {
      {"no table", plain, ERROR_RESOURCE_DATA_NOT_FOUND},
      {"not ELF", notElf, ERROR_BAD_EXE_FORMAT},
      {"empty", std::string(), ERROR_BAD_EXE_FORMAT},
      {"header only", image.substr(0, 64), ERROR_BAD_EXE_FORMAT},
      {"bad magic", badMagic, ERROR_INVALID_DATA},
      {"bad entry", badEntry, ERROR_INVALID_DATA},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zv::res::ReadImageTable(c.bytes.data(), c.bytes.size(), &table), c.error) << c.what;
    // On the first row table still holds the good data read above, so this shows that a failure
    // empties the output.
    EXPECT_TRUE(table.empty()) << c.what;
  }
  // Cut anywhere, the image is refused without reading past its end.
  for (size_t cut = 0; cut < image.size(); cut += 997) {
    // Each prefix gets its own block of exactly cut bytes, so a read past the end leaves the block
    // instead of landing in the rest of the image. 997 is one more than a multiple of 4, so the
    // cuts 0, 997, 1994 and 2991 cover all four alignments.
    std::vector<char> part(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_NE(zv::res::ReadImageTable(part.data(), part.size(), &table), 0u) << cut;
  }
  EXPECT_EQ(zv::res::ReadFileTable("/nonexistent/file.dll", &table), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
