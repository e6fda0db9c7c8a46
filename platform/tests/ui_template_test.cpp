// The readers of dialog templates, menus and accelerator tables: good
// resources (from the resource compiler and made by hand) read into their
// parts; damaged ones fail with ERROR_INVALID_DATA and never read outside.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "description.h"
#include "platform/dlgtemplate.h"
#include "platform/errors.h"
#include "ui/dialog/template_reader.h"

namespace {

using zv::ui::DialogTemplate;
using zv::ui::NameOrOrdinal;

// The bytes in a block of exactly their size, 16-byte aligned, so that a
// read past the end is a sanitizer error.
struct Block {
  // Copies the smaller of the two sizes, so a size below bytes.size() gives a truncated resource:
  // size 10 of a longer template leaves its first 10 bytes and nothing readable after them. Size 0
  // still allocates one byte, while the size member stays 0, which is what the readers are told.
  explicit Block(const std::vector<uint8_t>& bytes, size_t size)
      : data(new uint8_t[size == 0 ? 1 : size]), size(size) {
    // An empty vector may give a null data(), which memcpy must not get even for a length of 0.
    if (!bytes.empty()) std::memcpy(data.get(), bytes.data(), std::min(size, bytes.size()));
  }
  explicit Block(const std::vector<uint8_t>& bytes) : Block(bytes, bytes.size()) {}
  std::unique_ptr<uint8_t[]> data;
  size_t size;
};

// The resource `type`/`name` the description compiles to.
std::vector<uint8_t> Compile(const std::string& text, uint16_t type, uint16_t name) {
  // Parses the text in memory and returns the first resource whose type and name are both numeric
  // and match; those named by strings are passed over. The tests use type 5 for dialogs, 4 for
  // menus and 9 for accelerators.
  zv::rescomp::Description d;
  std::string error;
  EXPECT_TRUE(zv::rescomp::ParseDescription(text, "t.zrc", "/", nullptr, &d, &error)) << error;
  for (const auto& r : d.resources)
    if (!r.type.isString && r.type.id == type && !r.name.isString && r.name.id == name) return r.data;
  // A fatal ASSERT needs a void function, so a miss is recorded as a failure and the caller runs
  // on with an empty vector.
  ADD_FAILURE() << "no resource " << type << "/" << name;
  return {};
}

// Writes each word low byte first, as resources store them: 0x5081 becomes 81 50. A 32-bit field
// is therefore given as two words, the low one first, so 0x0000, 0x8000 is the style 0x80000000.
std::vector<uint8_t> Words(std::initializer_list<uint16_t> words) {
  std::vector<uint8_t> out;
  for (uint16_t w : words) {
    out.push_back(static_cast<uint8_t>(w & 0xFF));
    out.push_back(static_cast<uint8_t>(w >> 8));
  }
  return out;
}

NameOrOrdinal Ord(uint16_t v) {
  NameOrOrdinal n;
  n.form = NameOrOrdinal::Form::Ordinal;
  n.ordinal = v;
  return n;
}
NameOrOrdinal Text(std::u16string s) {
  NameOrOrdinal n;
  n.form = NameOrOrdinal::Form::Text;
  n.text = std::move(s);
  return n;
}

// The leading 1 is the resource name and the rectangle begins at -3, so the reader must keep the
// sign of a 16-bit coordinate. Between them the controls have a class by ordinal and by name, a
// text by ordinal, a help id, creation data, and one position without a size.
const char kExDialog[] =
    "DIALOGEX 1 -3, 4, 240, 150, 77\n"
    "STYLE DS_SETFONT | DS_CONTROL | WS_CHILD\n"
    "EXSTYLE WS_EX_LAYOUTRTL\n"
    "CAPTION \"Page\"\n"
    "FONT 9, \"Segoe UI\", 700, 1, 128\n"
    "CLASS \"PageClass\"\n"
    "MENU 12\n"
    "BEGIN\n"
    "  AUTOCHECKBOX \"Check\", 32110, 7, 8, 100, 10\n"
    "  CONTROL \"\", 32114, \"msctls_updown32\", UDS_SETBUDDYINT, 50, 20, 11, 14, 0, 4242\n"
    "  BEGIN\n"
    "    1, 2L, \"xy\"\n"
    "  END\n"
    "  ICON 32100, 32116, 1, 2\n"
    "END\n";

const char kClassicDialog[] =
    "DIALOG 2 0, 0, 56, 17\n"
    "FONT 8, \"MS Sans Serif\"\n"
    "BEGIN\n"
    "  PUSHBUTTON \"->\", 1002, 37, 2, 14, 14\n"
    "  CTEXT \"1\", 1004, 21, 5, 12, 8\n"
    "END\n";

TEST(UiTemplate, ReadsGoodTemplates) {
  // A hand-made standard template: no font, menu and class by name, one
  // edit box whose text is an ordinal.
  std::vector<uint8_t> hand = Words({0x0000, 0x8000, 0x0000, 0x0000, 1, 5, 6, 70, 80,
                                     u'M', 0, u'C', u'l', 0, 0,  // menu "M", class "Cl", no title
                                     0,                          // to the item's 32-bit boundary
                                     // item at 32 (aligned): style, ex-style, rect, id
                                     0x0080, 0x5081, 0x0200, 0x0000, 1, 2, 3, 4, 9,
                                     0xFFFF, 0x0081, 0xFFFF, 0x0010, 0});
  // Each want is filled by a lambda called on the spot; a field it leaves out keeps its default
  // and is still compared below.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    DialogTemplate want;
  } cases[] = {
      {"extended", Compile(kExDialog, 5, 1),
       [] {
         DialogTemplate t;
         t.extended = true;
         t.helpId = 77;
         // DS_SETFONT, DS_CONTROL and WS_CHILD stand in the STYLE line; 0x00C00000 is WS_CAPTION,
         // which the CAPTION statement adds.
         t.style = 0x40 | 0x400 | 0x40000000 | 0x00C00000;
         t.exStyle = 0x00400000;
         t.x = -3, t.y = 4, t.cx = 240, t.cy = 150;
         t.menu = Ord(12);
         t.cls = Text(u"PageClass");
         t.title = u"Page";
         t.hasFont = true;
         t.font = {9, 700, true, 128, u"Segoe UI"};
         zv::ui::DialogItem a;
         a.style = 0x50010003;
         a.x = 7, a.y = 8, a.cx = 100, a.cy = 10;
         a.id = 32110;
         a.cls = Ord(0x80);
         a.text = Text(u"Check");
         zv::ui::DialogItem b;
         b.helpId = 4242;
         b.style = 0x50000002;
         b.x = 50, b.y = 20, b.cx = 11, b.cy = 14;
         b.id = 32114;
         b.cls = Text(u"msctls_updown32");
         // 1 takes two bytes, 2L four, and "xy" one per character without a terminator: 2 + 4 + 2
         // = 8, the count that DamagedTemplatesFail looks for.
         b.creationData = {1, 0, 2, 0, 0, 0, 'x', 'y'};
         zv::ui::DialogItem c;
         c.style = 0x50000003;
         c.x = 1, c.y = 2;
         c.id = 32116;
         c.cls = Ord(0x82);
         c.text = Ord(32100);
         t.items = {a, b, c};
         return t;
       }()},
      {"standard", Compile(kClassicDialog, 5, 2),
       [] {
         DialogTemplate t;
         // The text has no STYLE line: 0x80880000 is the default WS_POPUP | WS_BORDER |
         // WS_SYSMENU, and the FONT statement adds DS_SETFONT (0x40).
         t.style = 0x80880000 | 0x40;
         t.cx = 56, t.cy = 17;
         t.hasFont = true;
         // A standard template stores only the point size and the face; weight 0, no italic and
         // charset 1 (DEFAULT_CHARSET) are what the reader fills in.
         t.font = {8, 0, false, 1, u"MS Sans Serif"};
         zv::ui::DialogItem a;
         a.style = 0x50010000;
         a.x = 37, a.y = 2, a.cx = 14, a.cy = 14;
         a.id = 1002;
         a.cls = Ord(0x80);
         a.text = Text(u"->");
         zv::ui::DialogItem b;
         b.style = 0x50020001;
         b.x = 21, b.y = 5, b.cx = 12, b.cy = 8;
         b.id = 1004;
         b.cls = Ord(0x82);
         b.text = Text(u"1");
         t.items = {a, b};
         return t;
       }()},
      {"hand-made", hand,
       [] {
         DialogTemplate t;
         t.style = 0x80000000;
         t.x = 5, t.y = 6, t.cx = 70, t.cy = 80;
         t.menu = Text(u"M");
         t.cls = Text(u"Cl");
         zv::ui::DialogItem a;
         a.style = 0x50810080;
         a.exStyle = 0x200;
         a.x = 1, a.y = 2, a.cx = 3, a.cy = 4;
         a.id = 9;
         a.cls = Ord(0x81);
         a.text = Ord(0x10);
         t.items = {a};
         return t;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Block b(c.bytes);
    DialogTemplate t;
    ASSERT_TRUE(zv::ui::ReadDialogTemplate(b.data.get(), b.size, &t));
    const DialogTemplate& w = c.want;
    EXPECT_EQ(t.extended, w.extended);
    EXPECT_EQ(t.helpId, w.helpId);
    EXPECT_EQ(t.style, w.style);
    EXPECT_EQ(t.exStyle, w.exStyle);
    EXPECT_EQ((std::vector<int>{t.x, t.y, t.cx, t.cy}), (std::vector<int>{w.x, w.y, w.cx, w.cy}));
    EXPECT_TRUE(t.menu == w.menu);
    EXPECT_TRUE(t.cls == w.cls);
    EXPECT_EQ(t.title, w.title);
    EXPECT_EQ(t.hasFont, w.hasFont);
    EXPECT_EQ(t.font.points, w.font.points);
    EXPECT_EQ(t.font.weight, w.font.weight);
    EXPECT_EQ(t.font.italic, w.font.italic);
    EXPECT_EQ(t.font.charset, w.font.charset);
    EXPECT_EQ(t.font.face, w.font.face);
    ASSERT_EQ(t.items.size(), w.items.size());
    for (size_t i = 0; i < t.items.size(); ++i) {
      SCOPED_TRACE(i);
      const auto& a = t.items[i];
      const auto& e = w.items[i];
      EXPECT_EQ(a.helpId, e.helpId);
      EXPECT_EQ(a.style, e.style);
      EXPECT_EQ(a.exStyle, e.exStyle);
      EXPECT_EQ((std::vector<int>{a.x, a.y, a.cx, a.cy}), (std::vector<int>{e.x, e.y, e.cx, e.cy}));
      EXPECT_EQ(a.id, e.id);
      EXPECT_TRUE(a.cls == e.cls);
      EXPECT_TRUE(a.text == e.text);
      EXPECT_EQ(a.creationData, e.creationData);
    }
  }
}

TEST(UiTemplate, TheFixedHeadersMatchTheBytes) {
  // Code that edits a template in memory walks it through these structures.
  std::vector<uint8_t> bytes = Compile(kClassicDialog, 5, 2);
  Block b(bytes);
  // Only the standard form starts with this structure; an extended template begins with a version
  // and a signature word, so kExDialog could not be viewed this way.
  const auto* t = reinterpret_cast<const DLGTEMPLATE*>(b.data.get());
  EXPECT_EQ(t->cdit, 2);
  EXPECT_EQ(t->cx, 56);
  EXPECT_EQ(t->cy, 17);
  EXPECT_EQ(t->style, 0x80880040u);
}

TEST(UiTemplate, EveryCutTemplateFails) {
  for (const char* text : {kExDialog, kClassicDialog}) {
    // The loop variable holds the same pointer as the array, so this comparison tells the texts
    // apart and picks the name each is compiled under, 1 or 2.
    std::vector<uint8_t> bytes = Compile(text, 5, text == kExDialog ? 1 : 2);
    // n stops short of the full size, so each length is a strict prefix. Even the one lacking a
    // single byte must fail, so the reader cannot treat the tail of the last item as optional.
    for (size_t n = 0; n < bytes.size(); ++n) {
      Block b(bytes, n);
      DialogTemplate t;
      // Cleared each round, or the code left by the previous failure would satisfy the check.
      SetLastError(0);
      EXPECT_FALSE(zv::ui::ReadDialogTemplate(b.data.get(), n, &t)) << n;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << n;
    }
  }
}

TEST(UiTemplate, DamagedTemplatesFail) {
  const std::vector<uint8_t> ex = Compile(kExDialog, 5, 1);
  auto with = [](std::vector<uint8_t> v, size_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) v.at(at++) = b;
    return v;
  };
  // Offsets in the extended template: the item count at 16; the title
  // "Page" from 48 (after the menu ordinal at 26 and "PageClass" at 30).
  ASSERT_EQ(ex[16], 3);
  // Nine header words, a 0 each for menu and class, then the title letters A and B, with the data
  // ending before a terminator.
  std::vector<uint8_t> unterminated = Words({0x0000, 0x8000, 0, 0, 0, 0, 0, 0, 0, 0, 0, u'A', u'B'});
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"more items than bytes", with(ex, 16, {4})},
      {"a count far past the end", with(ex, 16, {0xFF, 0xFF})},
      {"a title that never ends", unterminated},
      // The up-down's creation-data count (8) grown past the end.
      {"creation data past the end", [&] {
         std::vector<uint8_t> v = ex;
         // The bytes 08 00 01 00 are the count followed by the first creation word, 1. Setting the
         // low byte to 0xF0 claims 240 bytes, more than remain in the template.
         for (size_t i = 0; i + 3 < v.size(); ++i)
           if (v[i] == 8 && v[i + 1] == 0 && v[i + 2] == 1 && v[i + 3] == 0) v[i] = 0xF0;
         return v;
       }()},
      {"empty", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Block b(c.bytes);
    DialogTemplate t;
    SetLastError(0);
    EXPECT_FALSE(zv::ui::ReadDialogTemplate(b.data.get(), b.size, &t));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  }
  // A template that does not start on a 32-bit boundary.
  std::vector<uint8_t> shifted(ex.size() + 4);
  Block b(shifted);
  // The block is 16-byte aligned, so offset 2 breaks the 32-bit boundary. It is 4 bytes longer
  // than ex, so reading ex.size() bytes from there stays inside it.
  std::memcpy(b.data.get() + 2, ex.data(), ex.size() - 2);
  DialogTemplate t;
  EXPECT_FALSE(zv::ui::ReadDialogTemplate(b.data.get() + 2, ex.size(), &t));
}

TEST(UiTemplate, ClampsSizesAndFonts) {
  // cx -5, cy -1; an item of size -2 x 3; 500 points at weight 5000.
  std::vector<uint8_t> bytes = Words({1, 0xFFFF, 0, 0, 0, 0, 0x40, 0, 1, 10, 20, 0xFFFB, 0xFFFF, 0, 0, 0,
                                      500, 5000, 0x0001, u'F', 0,
                                      0,  // to the item's 32-bit boundary
                                      0, 0, 0, 0, 0, 0x5000, 1, 2, 0xFFFE, 3, 5, 0, 0xFFFF, 0x82, 0, 0});
  Block b(bytes);
  DialogTemplate t;
  // Sizes and font values out of range do not count as damage: the read succeeds and the values
  // are brought into range.
  ASSERT_TRUE(zv::ui::ReadDialogTemplate(b.data.get(), b.size, &t));
  EXPECT_EQ((std::vector<int>{t.x, t.y, t.cx, t.cy}), (std::vector<int>{10, 20, 0, 0}));
  EXPECT_EQ(t.font.points, zv::ui::kMaxFontPoints);
  EXPECT_EQ(t.font.weight, zv::ui::kMaxFontWeight);
  // The word 0x0001 holds two bytes: italic 1 in the low one and charset 0 in the high one.
  EXPECT_TRUE(t.font.italic);
  ASSERT_EQ(t.items.size(), 1u);
  EXPECT_EQ((std::vector<int>{t.items[0].x, t.items[0].y, t.items[0].cx, t.items[0].cy}),
            (std::vector<int>{1, 2, 0, 3}));
}

TEST(UiMenu, ReadsBothForms) {
  const std::vector<uint8_t> standard = Compile(
      "MENU 1\nBEGIN\n  POPUP \"&File\"\n  BEGIN\n    MENUITEM \"&Open\", 101, CHECKED, GRAYED\n"
      "    MENUITEM SEPARATOR\n  END\n  MENUITEM \"&Help\", 102, HELP\nEND\n",
      4, 1);
  Block s(standard);
  zv::ui::MenuTemplate m;
  // The standard form has a single flags word per item, which the reader splits: CHECKED and
  // GRAYED land in state, HELP in type.
  ASSERT_TRUE(zv::ui::ReadMenuTemplate(s.data.get(), s.size, &m));
  EXPECT_FALSE(m.extended);
  ASSERT_EQ(m.items.size(), 2u);
  EXPECT_TRUE(m.items[0].popup);
  EXPECT_EQ(m.items[0].text, u"&File");
  ASSERT_EQ(m.items[0].children.size(), 2u);
  EXPECT_EQ(m.items[0].children[0].id, 101u);
  EXPECT_EQ(m.items[0].children[0].state, 0x8u | 0x1u);  // MFS_CHECKED, MF_GRAYED
  EXPECT_EQ(m.items[0].children[1].type, 0x800u);         // MFT_SEPARATOR
  EXPECT_EQ(m.items[1].id, 102u);
  EXPECT_EQ(m.items[1].type, 0x4000u);                    // MFT_RIGHTJUSTIFY

  const std::vector<uint8_t> extended = Compile(
      "MENUEX 1\nBEGIN\n  POPUP \"F\", 10, MFT_STRING, MFS_ENABLED, 77\n  BEGIN\n"
      "    MENUITEM \"O\", 11, MFT_RADIOCHECK, MFS_CHECKED\n    MENUITEM SEPARATOR\n  END\n"
      "  MENUITEM \"Q\", 12\nEND\n",
      4, 1);
  Block e(extended);
  // m still holds the standard menu here, so the read must replace its items; appending would give
  // 4 at the top level.
  ASSERT_TRUE(zv::ui::ReadMenuTemplate(e.data.get(), e.size, &m));
  EXPECT_TRUE(m.extended);
  ASSERT_EQ(m.items.size(), 2u);
  EXPECT_EQ(m.items[0].id, 10u);
  EXPECT_EQ(m.items[0].helpId, 77u);
  ASSERT_EQ(m.items[0].children.size(), 2u);
  EXPECT_EQ(m.items[0].children[0].type, 0x200u);
  EXPECT_EQ(m.items[0].children[0].state, 0x8u);
  EXPECT_EQ(m.items[0].children[1].type, 0x800u);
  EXPECT_EQ(m.items[1].text, u"Q");

  for (const auto* bytes : {&standard, &extended})
    for (size_t n = 0; n < bytes->size(); ++n) {
      Block b(*bytes, n);
      SetLastError(0);
      EXPECT_FALSE(zv::ui::ReadMenuTemplate(b.data.get(), n, &m)) << n;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    }
}

TEST(UiMenu, DamagedMenusFail) {
  // 40 nested popups, each "", never ended.
  std::vector<uint16_t> deep = {0, 0};
  // 0x10 marks a popup and 0x80 the last entry of its level; the 0 after them is the empty text. A
  // popup has no id word in the standard form.
  for (int i = 0; i < 40; ++i) deep.insert(deep.end(), {0x10 | 0x80, 0});
  // One ordinary last item with id 1 closes the innermost level, so the depth is what the reader
  // has to object to.
  deep.insert(deep.end(), {0x80, 1, 0});
  std::vector<uint8_t> deepBytes;
  for (uint16_t w : deep) deepBytes.insert(deepBytes.end(), {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)});
  // The first word is the version, 0 or 1, the second the offset from the header to the items. An
  // extended menu keeps a 32-bit help id in between, so its offset must be at least 4 and 2 fails;
  // 0x100 points 256 bytes on in a block of 10.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"no end flag", Words({0, 0, 0, 1, u'a', 0, 0, 2, u'b', 0})},
      {"unknown version", Words({2, 4, 0, 0})},
      {"extended offset below the help id", Words({1, 2, 0, 0, 0, 0})},
      {"offset past the end", Words({0, 0x100, 0x80, 1, 0})},
      {"nested too deeply", deepBytes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Block b(c.bytes);
    zv::ui::MenuTemplate m;
    SetLastError(0);
    EXPECT_FALSE(zv::ui::ReadMenuTemplate(b.data.get(), b.size, &m));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  }
}

TEST(UiAccelerators, ReadsUpToTheEndFlag) {
  std::vector<uint8_t> bytes = Compile(
      "ACCELERATORS 1\nBEGIN\n  \"^C\", 401\n  VK_F1, 403, VIRTKEY, SHIFT\nEND\n", 9, 1);
  // Bytes after the flagged entry are not read.
  bytes.insert(bytes.end(), {1, 2, 3});
  Block b(bytes);
  std::vector<zv::ui::Accelerator> table;
  ASSERT_TRUE(zv::ui::ReadAcceleratorTable(b.data.get(), b.size, &table));
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].fVirt, 0);
  EXPECT_EQ(table[0].key, 3);
  EXPECT_EQ(table[0].cmd, 401);
  // FVIRTKEY (1) | FSHIFT (4); the 0x80 that marks the last entry in the bytes is not passed on.
  EXPECT_EQ(table[1].fVirt, 0x05);
  EXPECT_EQ(table[1].key, 0x70);
  EXPECT_EQ(table[1].cmd, 403);

  // An entry is four words. The first table is whole but has no end flag, the second has the flag
  // but only three words, and the third has no entry at all.
  for (const auto& bad : {Words({0, 3, 401, 0}), Words({0x80, 3, 401}), std::vector<uint8_t>{}}) {
    Block c(bad);
    SetLastError(0);
    EXPECT_FALSE(zv::ui::ReadAcceleratorTable(c.data.get(), c.size, &table));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    // Before the first round table still holds the two good entries, so a failed read has to clear
    // it.
    EXPECT_TRUE(table.empty());
  }
}

}  // namespace
