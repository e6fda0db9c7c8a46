// The "Advanced Settings" template fitted to a dynamic group: dialog 113 is
// 186 x 95 dialog units with DS_SETFONT (8 point "MS Sans Serif"), OK at
// 84,74 and Cancel at 134,74 (45 x 14 each).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dlgtemplate.h"
#include "platform/winuser_dialog.h"
#include "ui/ui_manager.h"

namespace {

// Lays a dialog template out byte by byte, so the tests control the exact length and can cut it
// anywhere. The header comes first, then each item on a four-byte boundary counted from the start
// of the vector.
struct Builder {
  std::vector<BYTE> bytes;
  // Low byte first, as templates store words: 0xFFFF, 0x0080 becomes FF FF 80 00.
  void Word(WORD w) {
    bytes.push_back(static_cast<BYTE>(w & 0xFF));
    bytes.push_back(static_cast<BYTE>(w >> 8));
  }
  void Text(const std::u16string& s) {
    for (char16_t c : s) Word(c);
    Word(0);
  }
  void Align4() {
    while (bytes.size() % 4) bytes.push_back(0);
  }
  void Raw(const void* p, size_t n) {
    const BYTE* b = static_cast<const BYTE*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
};

// Offsets of the two items' headers in the built template.
struct Template {
  std::vector<BYTE> bytes;
  size_t items[2];
};

// The count goes only into the header; two items are written whatever it says. AdvancedSettings(3)
// therefore announces a third item that the bytes don't hold.
Template AdvancedSettings(WORD count = 2) {
  Builder b;
  DLGTEMPLATE t{};
  // DS_SETFONT promises the point size and face name after the title; without it a walk would take
  // them for the first item.
  t.style = DS_SETFONT | 0x80000000u;
  t.cdit = count;
  t.cx = 186;
  t.cy = 95;
  b.Raw(&t, sizeof t);
  b.Word(0);  // menu
  b.Word(0);  // class
  b.Text(u"Advanced Settings");
  b.Word(8);
  b.Text(u"MS Sans Serif");
  Template out;
  const struct {
    short x;
    WORD id;
    const char16_t* text;
  } items[] = {{84, 1, u"OK"}, {134, 2, u"Cancel"}};
  for (int i = 0; i < 2; ++i) {
    b.Align4();
    // Taken after the padding, so it points at the header itself, where ItemOf reads.
    out.items[i] = b.bytes.size();
    DLGITEMTEMPLATE it{};
    it.x = items[i].x;
    it.y = 74;
    it.cx = 45;
    it.cy = 14;
    it.id = items[i].id;
    b.Raw(&it, sizeof it);
    // 0xFFFF in place of a class name says that a predefined class number follows.
    b.Word(0xFFFF);
    b.Word(0x80);  // Button
    b.Text(items[i].text);
    b.Word(0);  // no creation data
  }
  out.bytes = b.bytes;
  return out;
}

DLGTEMPLATE HeaderOf(const Template& t) {
  DLGTEMPLATE h;
  std::memcpy(&h, t.bytes.data(), sizeof h);
  return h;
}

DLGITEMTEMPLATE ItemOf(const Template& t, int i) {
  DLGITEMTEMPLATE it;
  std::memcpy(&it, t.bytes.data() + t.items[i], sizeof it);
  return it;
}

TEST(DynamicPageTemplate, TheDialogGrowsOnlyAndTheButtonsFollowTheGroupsSize) {
  // Width is the larger of 186 and cx, but the buttons move by cx - 186 even when that is
  // negative: for 100, OK lands at 84 - 86 = -2 and Cancel at 48. Height 135 adds 135 - 95 = 40 to
  // y.
  struct Case {
    INT cx, cy;
    short dialogCx, dialogCy, okX, cancelX, buttonY;
  } cases[] = {
      {100, 95, 186, 95, 84 - 86, 134 - 86, 74},    // narrower: kept 186 wide, buttons 86 to the left
      {250, 95, 250, 95, 84 + 64, 134 + 64, 74},    // wider: 250 wide, buttons 64 to the right
      {250, 135, 250, 135, 148, 198, 74 + 40},      // taller too
  };
  for (const Case& c : cases) {
    // Built anew for each case, because the fit edits the bytes in place and shifts would add up.
    Template t = AdvancedSettings();
    ASSERT_TRUE(zv::ui::FitDynamicPageTemplate(t.bytes.data(), t.bytes.size(), c.cx, c.cy)) << c.cx;
    EXPECT_EQ(HeaderOf(t).cx, c.dialogCx) << c.cx;
    EXPECT_EQ(HeaderOf(t).cy, c.dialogCy) << c.cx;
    EXPECT_EQ(ItemOf(t, 0).x, c.okX) << c.cx;
    EXPECT_EQ(ItemOf(t, 1).x, c.cancelX) << c.cx;
    EXPECT_EQ(ItemOf(t, 0).y, c.buttonY) << c.cx;
    EXPECT_EQ(ItemOf(t, 1).y, c.buttonY) << c.cx;
    EXPECT_EQ(ItemOf(t, 1).id, 2) << "the walk found the second item";
  }
}

TEST(DynamicPageTemplate, OtherTemplatesAreRefusedUnchanged) {
  Template three = AdvancedSettings(3);
  const std::vector<BYTE> before = three.bytes;
  EXPECT_FALSE(zv::ui::FitDynamicPageTemplate(three.bytes.data(), three.bytes.size(), 250, 95));
  EXPECT_EQ(three.bytes, before);
  Template cut = AdvancedSettings();
  // The cuts end in turn at nothing, in the header, in the title, in the second item's header and
  // one byte short of the end. In the last two the first button is complete, so unchanged bytes
  // show that nothing is moved before the whole walk succeeds.
  for (size_t n : {size_t{0}, size_t{10}, size_t{40}, cut.items[1] + 4, cut.bytes.size() - 1}) {
    std::vector<BYTE> bytes(cut.bytes.begin(), cut.bytes.begin() + static_cast<std::ptrdiff_t>(n));
    const std::vector<BYTE> copy = bytes;
    EXPECT_FALSE(zv::ui::FitDynamicPageTemplate(bytes.data(), bytes.size(), 250, 95)) << n;
    EXPECT_EQ(bytes, copy) << n;
  }
  EXPECT_FALSE(zv::ui::FitDynamicPageTemplate(nullptr, 100, 250, 95));
}

}  // namespace
