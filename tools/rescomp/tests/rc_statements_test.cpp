// Dialog, menu, accelerator, icon and bitmap statements: the bytes written
// are Windows' binary resource forms, computed here by hand from their
// documented layouts.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "description.h"
#include "platform/resources.h"

namespace {

using zv::rescomp::Description;
using zv::rescomp::Resource;

// "01 00 ff" -> bytes.
std::vector<uint8_t> Hex(const std::string& text) {
  // Blanks and line breaks are dropped before the digits are paired, so the spacing in a literal
  // only marks fields and has no effect: "0100 ffff" and "01 00 ff ff" both give 01 00 ff ff.
  // Digits are taken in file order, so a multi-byte number has to be typed low byte first.
  std::vector<uint8_t> out;
  std::string digits;
  for (char c : text)
    if (c != ' ' && c != '\n') digits += c;
  // Testing i + 1 rather than size() - 1 keeps the unsigned arithmetic from wrapping on an empty
  // text, which gives no bytes. A single digit left at the end forms no pair and adds nothing.
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

// Byte vectors are compared as this text, so that a failed EXPECT_EQ prints readable rows instead
// of a list of numbers.
std::string Dump(const std::vector<uint8_t>& v) {
  std::string s;
  // Room for two hex digits, the blank and the terminating NUL, which is exactly what "%02x "
  // writes for one byte.
  char b[4];
  for (size_t i = 0; i < v.size(); ++i) {
    std::snprintf(b, sizeof b, "%02x ", v[i]);
    s += b;
    // Sixteen bytes to a row, so row n, counted from 0, starts at offset 16 * n and a differing
    // row leads straight to the field at fault.
    if (i % 16 == 15) s += "\n";
  }
  return s;
}

// An in-memory folder stands in for the disk. The keys are whole paths, the folder "/res" that
// Parse passes joined with the name in the statement. In two.ico the first image starts at 38
// because the 6-byte header and two 16-byte entries come before it. bad.ico claims 255 bytes at
// offset 22 but holds only one there, and bad.bmp is shorter than the 14-byte file header.
const std::map<std::string, std::vector<uint8_t>>& Files() {
  static const std::map<std::string, std::vector<uint8_t>> files = {
      // Two images: 16 x 16 (4 bytes at 38) and 32 x 32 (3 bytes at 42).
      {"/res/two.ico", Hex("0000 0100 0200"
                           "10 10 00 00 0100 2000 04000000 26000000"
                           "20 20 00 00 0100 2000 03000000 2a000000"
                           "aabbccdd 112233")},
      // A file header, then a 12-byte core header and two bytes of pixels.
      {"/res/pic.bmp", Hex("424d 1c000000 0000 0000 1a000000"
                           "0c000000 0100 0100 0100 0100 ff00")},
      {"/res/bad.ico", Hex("0000 0100 0100 10 10 00 00 0100 2000 ff000000 16000000 00")},
      {"/res/bad.bmp", Hex("424d 00")},
  };
  return files;
}

// The reader handed to ParseDescription. It compares the exact path text and returns false for an
// unknown path, leaving *data as it was; the missing.ico case gets its "cannot read" message this
// way.
bool Read(const std::filesystem::path& path, std::vector<uint8_t>* data) {
  // Both calls to Files() return the same static map, which is what makes the iterator comparable
  // with end() on the next line.
  auto it = Files().find(path.string());
  if (it == Files().end()) return false;
  *data = it->second;
  return true;
}

// Fixes the source name and the folder for all tests, which is why the expected messages start
// with "test.zrc:" and the file paths with "/res/". The list of files read is optional, as only
// one test looks at it.
bool Parse(const std::string& text, Description* d, std::string* error,
           std::vector<std::filesystem::path>* files = nullptr) {
  return zv::rescomp::ParseDescription(text, "test.zrc", "/res", Read, d, error, files);
}

// Matches numeric types and names only and ignores the language, so the first of several language
// versions is returned. The pointer leads into d.resources and holds only while that vector is
// unchanged; null means no match.
const Resource* Find(const Description& d, uint16_t type, uint16_t name) {
  for (const Resource& r : d.resources)
    if (!r.type.isString && r.type.id == type && !r.name.isString && r.name.id == name) return &r;
  return nullptr;
}

// One description with every kind of statement, in both word orders (DIALOGEX 100, 101 DIALOG) and
// with both block forms (BEGIN and END, braces). LANGUAGE comes first so that it applies to
// everything after it.
TEST(RescompRc, WritesTheBinaryForms) {
  const std::string text =
      "LANGUAGE 0x407\n"
      "DIALOGEX 100 10, 20, 120, 60\n"
      "STYLE DS_SETFONT | WS_POPUP\n"
      "CAPTION \"Hi\"\n"
      "FONT 8, \"MS Shell Dlg\", 400, 0, 1\n"
      "BEGIN\n"
      "  DEFPUSHBUTTON \"OK\", 1, 5, 40, 50, 14\n"
      "  CONTROL \"\", 7, \"msctls_updown32\", 0x36, 60, 5, 10, 12, WS_EX_CLIENTEDGE, 99  // up-down\n"
      "  BEGIN\n"
      "    0x1234, 5L, \"ab\"\n"
      "  END\n"
      "END\n"
      "101 DIALOG 0, 0, 40, 20\n"
      "{\n"
      "  LTEXT \"A\", -1, 1, 2, 30, 8\n"
      "  AUTOCHECKBOX \"B\", 3, 1, 2, 30, 8, NOT WS_TABSTOP | BS_LEFTTEXT\n"
      "  CONTROL \"C\", 4, \"Button\", BS_AUTORADIOBUTTON, 1, 2, 3, 4\n"
      "}\n"
      "MENU 200\n"
      "BEGIN\n"
      "  POPUP \"&File\"\n"
      "  BEGIN\n"
      "    MENUITEM \"&Open\", 101, CHECKED\n"
      "    MENUITEM SEPARATOR\n"
      "  END\n"
      "  MENUITEM \"&Help\", 102, HELP\n"
      "END\n"
      "MENUEX 201\n"
      "BEGIN\n"
      "  POPUP \"F\", 10, MFT_STRING, MFS_ENABLED, 77\n"
      "  BEGIN\n"
      "    MENUITEM \"O\", 11, MFT_RADIOCHECK, MFS_CHECKED\n"
      "  END\n"
      "END\n"
      "ACCELERATORS 300\n"
      "BEGIN\n"
      "  \"^C\", 401\n"
      "  \"a\", 402\n"
      "  VK_F1, 403, VIRTKEY, SHIFT, CONTROL\n"
      "  \"x\", 404, VIRTKEY, ALT, NOINVERT\n"
      "END\n"
      "ICON 50 two.ico\n"
      "BITMAP 60 \"pic.bmp\"\n";
  Description d;
  std::string error;
  std::vector<std::filesystem::path> files;
  ASSERT_TRUE(Parse(text, &d, &error, &files)) << error;

  // Numbers are low byte first. The style of dialog 100, for example, is DS_SETFONT 0x40, WS_POPUP
  // 0x80000000 and the WS_CAPTION 0x00C00000 that CAPTION adds: 0x80C00040, written 40 00 c0 80.
  // The flags of the last accelerator are VIRTKEY 1, NOINVERT 2, ALT 0x10 and the end mark 0x80,
  // together 0x93; its "x" becomes the key 0x58, since a virtual key is the capital letter.
  const struct {
    uint16_t type, name;
    std::string bytes;
  } want[] = {
      // DLGTEMPLATEEX: version 1, 0xFFFF, help id, ex-style, style (the
      // caption adds WS_CAPTION), 2 items, 10 20 120 60, no menu, no class,
      // "Hi", 8 points, weight 400, not italic, charset 1, the face.
      {5, 100,
       "0100 ffff 00000000 00000000 4000c080 0200 0a00 1400 7800 3c00 0000 0000 4800 6900 0000"
       "0800 9001 00 01 4d00 5300 2000 5300 6800 6500 6c00 6c00 2000 4400 6c00 6700 0000"
       // item at 68: help 0, ex-style 0, WS_CHILD|WS_VISIBLE|WS_TABSTOP|BS_DEFPUSHBUTTON,
       // 5 40 50 14, id 1 (32 bits), class 0x80, "OK", no creation data.
       "00000000 00000000 01000150 0500 2800 3200 0e00 01000000 ffff 8000 4f00 4b00 0000 0000"
       // item at 104: help 99, WS_EX_CLIENTEDGE, 0x36 | child | visible, 60 5 10 12, id 7,
       // the class by name, no text, 8 bytes of creation data.
       "63000000 00020000 36000050 3c00 0500 0a00 0c00 07000000"
       "6d00 7300 6300 7400 6c00 7300 5f00 7500 7000 6400 6f00 7700 6e00 3300 3200 0000"
       "0000 0800 3412 05000000 6162"},
      // DLGTEMPLATE: WS_POPUP|WS_BORDER|WS_SYSMENU, 3 items, 0 0 40 20, no
      // menu, class or caption; items 4-aligned, 16-bit ids.
      {5, 101,
       "00008880 00000000 0300 0000 0000 2800 1400 0000 0000 0000"
       "00000250 00000000 0100 0200 1e00 0800 ffff ffff 8200 4100 0000 0000"
       // 0x50000003 without WS_TABSTOP, with BS_LEFTTEXT.
       "23000050 00000000 0100 0200 1e00 0800 0300 ffff 8000 4200 0000 0000"
       "09000050 00000000 0100 0200 0300 0400 0400 ffff 8000 4300 0000 0000"},
      // Header 0, 0; MF_POPUP "&File"; MF_CHECKED 101 "&Open"; MF_END 0 "";
      // MF_HELP|MF_END 102 "&Help".
      {4, 200,
       "0000 0000 1000 2600 4600 6900 6c00 6500 0000"
       "0800 6500 2600 4f00 7000 6500 6e00 0000 8000 0000 0000"
       "8040 6600 2600 4800 6500 6c00 7000 0000"},
      // Version 1, offset 4, help 0; the popup (bResInfo 0x81), its help id
      // 4-aligned; the item (0x80) MFT_RADIOCHECK MFS_CHECKED.
      {4, 201,
       "0100 0400 00000000 00000000 00000000 0a000000 8100 4600 0000 0000 4d000000"
       "00020000 08000000 0b000000 8000 4f00 0000"},
      // ACCEL entries: flags, key, command, padding; the last with 0x80.
      {9, 300,
       "0000 0300 9101 0000 0000 6100 9201 0000 0d00 7000 9301 0000 9300 5800 9401 0000"},
      // GRPICONDIR and its 14-byte entries, the images as RT_ICON 1 and 2.
      {14, 50, "0000 0100 0200 10 10 00 00 0100 2000 04000000 0100 20 20 00 00 0100 2000 03000000 0200"},
      {3, 1, "aabbccdd"},
      {3, 2, "112233"},
      {2, 60, "0c000000 0100 0100 0100 0100 ff00"},
  };
  // The loop below looks only for expected entries, so a surplus resource would show up here
  // alone. The one ICON statement accounts for three of them: the group and its two images.
  EXPECT_EQ(d.resources.size(), std::size(want));
  for (const auto& w : want) {
    // Names the entry in a failure message, such as "5/100" for dialog 100.
    SCOPED_TRACE(std::to_string(w.type) + "/" + std::to_string(w.name));
    const Resource* r = Find(d, w.type, w.name);
    // Has to stop the test, because r is dereferenced next.
    ASSERT_NE(r, nullptr);
    // The value of the LANGUAGE line, which differs from the default 0x409 and so proves that the
    // statement took effect.
    EXPECT_EQ(r->language, 0x407);
    EXPECT_EQ(Dump(r->data), Dump(Hex(w.bytes)));
  }
  // The files the ICON and BITMAP statements read, in statement order. The count is asserted first
  // because files[0] is indexed next.
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], std::filesystem::path("/res/two.ico"));

  // The table holds them where FindResource looks.
  std::vector<uint8_t> table;
  ASSERT_TRUE(zv::rescomp::BuildTable(d, &table, &error)) << error;
  const BYTE* data = nullptr;
  DWORD size = 0;
  ASSERT_EQ(zv::res::FindInTable(table.data(), table.size(), RT_ACCELERATOR, MAKEINTRESOURCEW(300), 0x407, &data,
                                 &size),
            0u);
  // Four accelerators of 8 bytes each, padding included.
  EXPECT_EQ(size, 32u);
}

TEST(RescompRc, NamesAndDefaults) {
  Description d;
  std::string error;
  ASSERT_TRUE(Parse("DIALOGEX \"Page\" 0, 0, 1, 1\n"
                    "CLASS \"MyClass\"\n"
                    "MENU 7\n"
                    "BEGIN\n"
                    "  ICON 32100, 5, 1, 2\n"
                    "  ICON logo, 6, 1, 2, 3, 4\n"
                    "END\n",
                    &d, &error))
      << error;
  // Asserted because element 0 is taken by reference right after.
  ASSERT_EQ(d.resources.size(), 1u);
  const Resource& r = d.resources[0];
  EXPECT_TRUE(r.name.isString);
  // The resource name "Page" is stored in capitals, whereas the class name "MyClass" and the icon
  // name "logo" keep their case in the bytes below.
  EXPECT_EQ(r.name.name, u"PAGE");
  // Without a LANGUAGE statement the default applies.
  EXPECT_EQ(r.language, 0x409);
  // No caption or font: the default style alone; menu 7 by ordinal; the
  // class by name; ICON is a static SS_ICON with its picture by ordinal or
  // by name.
  EXPECT_EQ(Dump(r.data), Dump(Hex("0100 ffff 00000000 00000000 00008880 0200 0000 0000 0100 0100"
                                   "ffff 0700 4d00 7900 4300 6c00 6100 7300 7300 0000 0000"
                                   "00000000 00000000 03000050 0100 0200 0000 0000 05000000 ffff 8200 ffff 647d 0000 0000"
                                   "00000000 00000000 03000050 0100 0200 0300 0400 06000000 ffff 8200"
                                   "6c00 6f00 6700 6f00 0000 0000")));
}

TEST(RescompRc, ReportsErrorsWithTheirLine) {
  const struct {
    const char* text;
    // The whole message, compared exactly, so rewording one in the parser means changing it here
    // as well.
    const char* message;
  } cases[] = {
      {"DIALOGEX 1 0, 0, 1\nBEGIN\nEND", "test.zrc:1: expected x, y, cx, cy [, help id]"},
      {"DIALOG 1 0, 0, 1, 1, 5\nBEGIN\nEND", "test.zrc:1: expected x, y, cx, cy"},
      {"DIALOGEX 1 0, 0, 40000, 1\nBEGIN\nEND", "test.zrc:1: cx out of range"},
      {"DIALOGEX 0 0, 0, 1, 1\nBEGIN\nEND", "test.zrc:1: bad id 0"},
      {"DIALOGEX 1 0, 0, 1, 1\nSTYLE WS_BOGUS\nBEGIN\nEND", "test.zrc:2: unknown style WS_BOGUS"},
      {"DIALOGEX 1 0, 0, 1, 1\nSTYLE WS_CHILD WS_VISIBLE\nBEGIN\nEND",
       "test.zrc:2: expected \"|\" between styles"},
      {"DIALOGEX 1 0, 0, 1, 1\nSTYLE WS_CHILD |\nBEGIN\nEND", "test.zrc:2: expected a style"},
      {"DIALOGEX 1 0, 0, 1, 1\nSTYLE DS_SETFONT\nBEGIN\nEND", "test.zrc:4: DS_SETFONT without FONT"},
      {"DIALOGEX 1 0, 0, 1, 1\nFONT 8\nBEGIN\nEND",
       "test.zrc:2: expected FONT points, \"face\" [, weight, italic, charset]"},
      {"DIALOG 1 0, 0, 1, 1\nFONT 8, \"x\", 400\nBEGIN\nEND", "test.zrc:2: expected FONT points, \"face\""},
      {"DIALOGEX 1 0, 0, 1, 1\nCAPTION x\nBEGIN\nEND", "test.zrc:2: expected a quoted caption"},
      {"DIALOGEX 1 0, 0, 1, 1\nSIZE 3\nBEGIN\nEND", "test.zrc:2: unknown dialog option \"SIZE\""},
      {"DIALOGEX 1 0, 0, 1, 1\nBEGIN\n  SLIDER 1, 2\nEND", "test.zrc:3: unknown control \"SLIDER\""},
      {"DIALOGEX 1 0, 0, 1, 1\nBEGIN\n  LTEXT \"a\", 1, 2, 3\nEND", "test.zrc:3: too few arguments for LTEXT"},
      {"DIALOG 1 0, 0, 1, 1\nBEGIN\n  LTEXT \"a\", 1, 2, 3, 4, 5, 0, 0, 9\nEND",
       "test.zrc:3: too many arguments for LTEXT"},
      {"DIALOG 1 0, 0, 1, 1\nBEGIN\n  LTEXT \"a\", 70000, 2, 3, 4, 5\nEND", "test.zrc:3: a control id out of range"},
      {"DIALOGEX 1 0, 0, 1, 1\nBEGIN\n  CONTROL \"a\", 1, \"\", 0, 1, 2, 3, 4\nEND", "test.zrc:3: expected a class"},
      {"DIALOGEX 1 0, 0, 1, 1\nBEGIN\n  LTEXT \"a\", , 2, 3, 4, 5\nEND", "test.zrc:3: empty argument"},
      {"DIALOGEX 1 0, 0, 1, 1\nBEGIN\n  LTEXT \"a\\0b\", 1, 2, 3, 4, 5\nEND", "test.zrc:3: texts cannot hold NUL"},
      {"DIALOGEX 1 0, 0, 1, 1\nBEGIN\n  LTEXT \"a\", 1, 2, 3, 4, 5\n  BEGIN\n  0x10000\n  END\nEND",
       "test.zrc:5: number out of range"},
      {"DIALOGEX 1 0, 0, 1, 1\nBEGIN\n  LTEXT \"a\", 1, 2, 3, 4, 5\n", "test.zrc:3: DIALOG without END"},
      {"MENU 1\nBEGIN\n  MENUITEM \"a\"\nEND", "test.zrc:3: expected a menu id"},
      {"MENU 1\nBEGIN\n  MENUITEM \"a\", 1, BOLD\nEND", "test.zrc:3: unknown menu flag BOLD"},
      {"MENU 1\nBEGIN\n  POPUP \"a\"\n  MENUITEM \"b\", 2\nEND", "test.zrc:4: expected BEGIN"},
      {"MENU 1\nBEGIN\n  ITEM \"a\", 1\nEND", "test.zrc:3: expected POPUP, MENUITEM or END"},
      {"MENU 1\nBEGIN\n", "test.zrc:2: MENU without END"},
      {"MENU 1\nBEGIN\nEND", "test.zrc:3: a menu or popup needs an item"},
      {"MENUEX 1\nBEGIN\n  POPUP \"a\"\n  BEGIN\n  END\nEND", "test.zrc:5: a menu or popup needs an item"},
      {"ACCELERATORS 1\nBEGIN\n  \"ab\", 1\nEND", "test.zrc:3: expected one character"},
      {"ACCELERATORS 1\nBEGIN\n  \"a\", 1, SHIFT\nEND", "test.zrc:3: SHIFT and CONTROL need VIRTKEY"},
      {"ACCELERATORS 1\nBEGIN\n  \"a\", 1, VIRTKEY, ASCII\nEND", "test.zrc:3: VIRTKEY and ASCII together"},
      {"ACCELERATORS 1\nBEGIN\n  \"^C\", 1, VIRTKEY\nEND", "test.zrc:3: a control character is no virtual key"},
      {"ACCELERATORS 1\nBEGIN\nEND", "test.zrc:3: an accelerator table needs an entry"},
      {"ICON 1 missing.ico", "test.zrc:1: cannot read /res/missing.ico"},
      {"ICON 1 bad.ico", "test.zrc:1: /res/bad.ico: icon image 1 lies outside the file"},
      {"BITMAP 1 bad.bmp", "test.zrc:1: /res/bad.bmp: not a bitmap"},
      {"BITMAP", "test.zrc:1: unknown statement \"BITMAP\""},
      {"BITMAP 1", "test.zrc:1: expected BITMAP <name> <file>"},
      {"BITMAP 1 a b", "test.zrc:1: expected BITMAP <name> <file>"},
  };
  for (const auto& c : cases) {
    // A new description and error for each case, so that nothing left by an earlier failure can
    // satisfy a later one.
    Description d;
    std::string error;
    EXPECT_FALSE(Parse(c.text, &d, &error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
}

// The same two-image file is used under two languages. The groups may share the name 1 because
// their languages differ, but the image ids run on across statements: 1 and 2 for the first, 3 and
// 4 for the second.
TEST(RescompRc, IconIdsDoNotRepeat) {
  Description d;
  std::string error;
  ASSERT_TRUE(Parse("ICON 1 two.ico\nLANGUAGE 0x40c\nICON 1 two.ico\n", &d, &error)) << error;
  std::vector<uint16_t> ids;
  // Type 3 is RT_ICON, so the two RT_GROUP_ICON entries are passed over. The ids are kept in
  // resource order, which the comparison checks too.
  for (const Resource& r : d.resources)
    if (r.type.id == 3) ids.push_back(r.name.id);
  EXPECT_EQ(ids, (std::vector<uint16_t>{1, 2, 3, 4}));
  std::vector<uint8_t> table;
  // Building the table shows that two groups with equal type and name but different languages are
  // accepted together.
  EXPECT_TRUE(zv::rescomp::BuildTable(d, &table, &error)) << error;
}

}  // namespace
