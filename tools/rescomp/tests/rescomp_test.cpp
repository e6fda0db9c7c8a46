#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "description.h"
#include "platform/resources.h"

namespace {

using zv::rescomp::Description;
using zv::rescomp::Resource;

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

std::string Utf16Bytes(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// Files FILE may name: "logo.png" in the folder "/res" only.
bool FakeRead(const std::filesystem::path& path, std::vector<uint8_t>* data) {
  if (path != std::filesystem::path("/res/logo.png")) return false;
  *data = {0x89, 'P', 'N', 'G', 0};
  return true;
}

bool Parse(const std::string& text, Description* d, std::string* error,
           std::vector<std::filesystem::path>* files = nullptr) {
  return zv::rescomp::ParseDescription(text, "test.zrc", "/res", FakeRead, d, error, files);
}

TEST(RescompParse, ReadsEveryStatement) {
  const std::string text =
      "# comment\r\n"
      "VERSION 2.2.4.37\n"
      "PRODUCTVERSION 4.1\n"
      "filetype 3\n"
      "FILESUBTYPE 0x1\n"
      "TRANSLATION 0x407 1252\n"
      "VALUE CompanyName \"Zv \" \"Ltd\"\n"
      "\n"
      "STRINGTABLE\n"
      "  101 \"Gr\\u00fc\\u00dfe\"\n"
      "END\n"
      "LANGUAGE 0x407\n"
      "RESOURCE RT_RCDATA 5 HEX 00ff 7f\n"
      "RESOURCE Strings 170 TEXT \"a\\x80\\tb\\n\" \"\\\"\\\\\"\n"
      "RESOURCE \"Pngs\" logo WTEXT \"A\\u00e9\"\n"
      "RESOURCE 300 \"two words\" FILE logo.png\n"
      "RESOURCE #12 \"#77\" TEXT \"\"\n"
      "RESOURCE XML 2528 BEGIN\n"
      "<a>\n"
      "  x\n"
      "  end \n"
      "RESOURCE XML 2529 BEGIN UTF16\n"
      "\xc3\xbc\n"
      "END\n";
  Description d;
  std::string error;
  std::vector<std::filesystem::path> files;
  ASSERT_TRUE(Parse(text, &d, &error, &files)) << error;

  const uint16_t file[4] = {2, 2, 4, 37}, product[4] = {4, 1, 0, 0};
  EXPECT_TRUE(std::equal(file, file + 4, d.version.file));
  EXPECT_TRUE(std::equal(product, product + 4, d.version.product));
  EXPECT_EQ(d.version.fileType, 3u);
  EXPECT_EQ(d.version.fileSubtype, 1u);
  EXPECT_EQ(d.version.language, 0x407);
  EXPECT_EQ(d.version.codePage, 1252);
  ASSERT_EQ(d.version.values.size(), 1u);
  EXPECT_EQ(d.version.values[0].second, u"Zv Ltd");

  ASSERT_EQ(d.strings.size(), 1u);
  EXPECT_EQ(d.strings[0].id, 101);
  EXPECT_EQ(d.strings[0].language, 0x409);
  EXPECT_EQ(d.strings[0].text, u"Gr\u00fc\u00dfe");

  ASSERT_EQ(d.resources.size(), 7u);
  struct Want {
    bool typeIsString;
    uint16_t typeId;
    std::u16string typeName;
    bool nameIsString;
    uint16_t nameId;
    std::u16string name;
    std::string data;
  };
  const Want want[] = {
      {false, 10, u"", false, 5, u"", std::string("\x00\xff\x7f", 3)},
      {true, 0, u"STRINGS", false, 170, u"", "a\x80\tb\n\"\\"},
      {true, 0, u"PNGS", true, 0, u"LOGO", Utf16Bytes(u"A\u00e9")},
      {false, 300, u"", true, 0, u"TWO WORDS", std::string("\x89PNG\0", 5)},
      {false, 12, u"", false, 77, u"", ""},
      {true, 0, u"XML", false, 2528, u"", "<a>\r\n  x\r\n"},
      {true, 0, u"XML", false, 2529, u"", Utf16Bytes(u"\uFEFF\u00fc\r\n")},
  };
  for (size_t i = 0; i < std::size(want); ++i) {
    const Resource& r = d.resources[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(r.type.isString, want[i].typeIsString);
    EXPECT_EQ(r.type.id, want[i].typeId);
    EXPECT_EQ(r.type.name, want[i].typeName);
    EXPECT_EQ(r.name.isString, want[i].nameIsString);
    EXPECT_EQ(r.name.id, want[i].nameId);
    EXPECT_EQ(r.name.name, want[i].name);
    EXPECT_EQ(r.language, 0x407);
    EXPECT_EQ(Bytes(r.data), want[i].data);
  }
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0], std::filesystem::path("/res/logo.png"));
}

TEST(RescompParse, ReportsErrorsWithTheirLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"FOO", "test.zrc:1: unknown statement \"FOO\""},
      {"\nVERSION 1.2.3.70000", "test.zrc:2: expected a version a.b.c.d"},
      {"VERSION 1.2.3.4.5", "test.zrc:1: expected a version a.b.c.d"},
      {"VERSION 1.2.3.4 x", "test.zrc:1: unexpected \"x\""},
      {"LANGUAGE 0x10000", "test.zrc:1: expected a language"},
      {"RESOURCE RT_BOGUS 1 TEXT \"x\"", "test.zrc:1: unknown resource type RT_BOGUS"},
      {"RESOURCE 10 0 TEXT \"x\"", "test.zrc:1: resource ids start at 1"},
      {"RESOURCE 10 12ab TEXT \"x\"", "test.zrc:1: bad id 12ab"},
      {"RESOURCE 10 #0 TEXT \"x\"", "test.zrc:1: bad id #0"},
      {"RESOURCE 10 \"a\\0b\" TEXT \"x\"", "test.zrc:1: resource names cannot hold NUL"},
      {"RESOURCE 10 1 TEXT x", "test.zrc:1: expected a quoted text, not \"x\""},
      {"RESOURCE 10 1 HEX 0g", "test.zrc:1: bad hex bytes \"0g\""},
      {"RESOURCE 10 1 HEX 012", "test.zrc:1: bad hex bytes \"012\""},
      {"RESOURCE 10 1 FILE missing.bin", "test.zrc:1: cannot read /res/missing.bin"},
      {"RESOURCE 10 1 COPY x", "test.zrc:1: expected FILE, TEXT, WTEXT, HEX or BEGIN"},
      {"RESOURCE 10 1", "test.zrc:1: expected RESOURCE <type> <name> <data>"},
      {"RESOURCE 10 1 BEGIN\nabc\n", "test.zrc:1: BEGIN without END"},
      {"VALUE A \"x", "test.zrc:1: unterminated string"},
      {"VALUE A \"\\q\"", "test.zrc:1: unknown escape \\q"},
      {"VALUE A \"\\x4\"", "test.zrc:1: bad \\x escape"},
      {"VALUE A \"a\\0b\"", "test.zrc:1: version texts cannot hold NUL"},
      {"STRINGTABLE\n1 \"a\"\n", "test.zrc:3: STRINGTABLE without END"},
      {"STRINGTABLE\n1 \"a\"\n1 \"b\"\nEND", "test.zrc:3: string 1 given twice"},
      {"STRINGTABLE\nx \"a\"\nEND", "test.zrc:2: expected a string id"},
  };
  for (const auto& c : cases) {
    Description d;
    std::string error;
    EXPECT_FALSE(Parse(c.text, &d, &error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
}

TEST(RescompTable, StringBlocksAndDuplicates) {
  Description d;
  std::string error;
  ASSERT_TRUE(Parse("STRINGTABLE\n1 \"ab\"\n3 \"c\"\n16 \"x\"\nEND\n", &d, &error)) << error;
  std::vector<uint8_t> table;
  ASSERT_TRUE(zv::rescomp::BuildTable(d, &table, &error)) << error;

  const BYTE* data = nullptr;
  DWORD size = 0;
  ASSERT_EQ(zv::res::FindInTable(table.data(), table.size(), RT_STRING, MAKEINTRESOURCEW(1), 0, &data, &size), 0u);
  // 16 entries: "ab" at 1, "c" at 3, the others empty.
  std::string want = std::string("\0\0\2\0a\0b\0\0\0\1\0c\0", 14) + std::string(24, '\0');
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), want);
  ASSERT_EQ(zv::res::FindInTable(table.data(), table.size(), RT_STRING, MAKEINTRESOURCEW(2), 0, &data, &size), 0u);
  EXPECT_EQ(size, 32u + 2u);
  // Every item is aligned and followed by padding.
  EXPECT_EQ(static_cast<size_t>(data - table.data()) % zv::res::kDataAlignment, 0u);
  EXPECT_GE(table.size() - static_cast<size_t>(data - table.data()), size + zv::res::kDataPadding);

  for (const char* text : {"RESOURCE X 1 TEXT \"a\"\nRESOURCE x 1 TEXT \"b\"\n",
                           "RESOURCE RT_VERSION 1 TEXT \"mine\"\n"}) {
    Description dup;
    ASSERT_TRUE(Parse(text, &dup, &error)) << error;
    EXPECT_FALSE(zv::rescomp::BuildTable(dup, &table, &error)) << text;
    EXPECT_NE(error.find("given twice"), std::string::npos) << error;
  }
}

TEST(RescompTable, SourceHoldsTheBytes) {
  std::string src = zv::rescomp::TableSource({'Z', '"', '\\', '?', 0, 0x80, '7'});
  EXPECT_NE(src.find("PlatformResources[8]"), std::string::npos);
  EXPECT_NE(src.find("\"Z\\042\\134\\077\\000\\2007\";"), std::string::npos) << src;
}

}  // namespace

namespace {

// The texts every table gets: the version and file-name ones, then the
// maker's texts of the build, each only where the description gives none.
TEST(RescompVersion, DefaultTextsGiveWayToTheDescriptions) {
  Description d;
  std::string error;
  ASSERT_TRUE(Parse("VERSION 1.2.3.4\nVALUE FileDescription \"Own words\"\n", &d, &error)) << error;
  zv::rescomp::AddVersionDefaults(&d.version, "VQXX84RE.DLL",
                                  {{u"CompanyName", u"Morvade Quel"}, {u"FileDescription", u"A module"},
                                   {u"SpecialBuild", u"1"}});
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"FileVersion", u"1.2.3.4"},      {u"ProductVersion", u"1.2.3.4"}, {u"OriginalFilename", u"VQXX84RE.DLL"},
      {u"InternalName", u"VQXX84RE"},     {u"CompanyName", u"Morvade Quel"}, {u"SpecialBuild", u"1"},
      {u"FileDescription", u"Own words"},
  };
  EXPECT_EQ(d.version.values, expected);
}

}  // namespace
