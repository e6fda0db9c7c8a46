// The text sequence and the character attributes of a run: scale, shear,
// angle and origin from the font's transform and escapement, the spacing
// arrays from positions or advances, and the operators that print the run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cache_fixture.h"
#include "framework/draw_events.h"
#include "framework/drawing/obj_font.h"
#include "pclxl_emitter_rig.h"

namespace {

using cachetest::CFakeFont;
using xltest::EmitterRig;
using Path = CPdlPclXL::XlTextPath;

// These two bits are or-ed into the font description's dwFlags. In the cases below the first turns
// on a bold value of 0.01 and the second a shear of 0.3162.
constexpr DWORD kSimulatedBold = 1u << 9;
constexpr DWORD kSimulatedItalic = 1u << 10;

// Keeps stream order and returns pointers into r.items, so the result must outlive the returned
// vector and stay unchanged while it is in use.
std::vector<const pxldec::Item*> Ops(const pxldec::Result& r, uint8_t op) {
  std::vector<const pxldec::Item*> out;
  for (const auto& item : r.items)
    if (item.kind == pxldec::Item::Kind::kOperator && item.op == op) out.push_back(&item);
  return out;
}

// A run of a fake font at 600 dpi: 12 points (character size 100).
struct FakeRun {
  // The event and the description point into this object's own members, so a FakeRun has to stay
  // where it was built; a copy would still refer to the first one's text, positions and font.
  CFakeFont font{1};
  std::u16string text;
  std::vector<POINT> positions;
  TextOutEvent ev{};

  explicit FakeRun(std::u16string s, std::u16string face = u"Body") : text(std::move(s)) {
    font.face = std::move(face);
    FontDescription& d = font.desc;
    // Taken after face has received its final string, because the pointer refers to that string's
    // own buffer.
    d.pszFaceName = font.face.data();
    // 12 points at 600 dpi are 12 x 600 / 72 = 100 device units. With 100 units per em and an
    // identity transform, the expected scales come out as plain ones and twos.
    d.fPointSize = 12;
    d.lUnitsPerEm = 100;
    d.xform.eM11 = d.xform.eM22 = 1;
    // One position per code, 30 units apart on a level line: 200, 230, 260 for three codes. The
    // spacing expected later, {30, 30, 0}, follows from this.
    for (size_t i = 0; i < text.size(); ++i) positions.push_back(POINT{static_cast<LONG>(200 + 30 * i), 300});
    ev.pFont = &font;
    ev.pText = text.data();
    ev.dwTextLength = static_cast<DWORD>(text.size());
    ev.pPositions = positions.data();
    ev.dwGlyphCount = static_cast<DWORD>(positions.size());
    ev.rcBounds = RECT{200, 250, 400, 310};
    ev.dwForeMix = 13;
  }
};

// The vertical resolution stays at 600 whatever quality is asked for, so a caller passing 1200
// changes the print quality alone.
void At600(EmitterRig& rig, SHORT quality = 600) {
  rig.DevMode()->dmYResolution = 600;
  rig.DevMode()->dmPrintQuality = quality;
}

// Runs the attribute getters one by one on the same event, without sending anything, so a wrong
// value points at a single getter.
TEST(PclXlTextAttributes, FromTransformEscapementAndFlags) {
  struct Case {
    const char* name;
    FLOAT m11, m12, m21, m22;
    LONG escapement;
    DWORD flags;
    std::u16string text;
    std::u16string face;
    bool vertical;
    FLOAT scaleX, scaleY, shearX, shearY, angle, bold, stretch;
    POINT origin;  // from the first position (200, 300)
  };
  // Escapement is in tenths of a degree, so 450 gives 45. A vertical run swaps the axes: the
  // doubled eM11 shows up as scaleY 2, while the stretch stays 2. A full-width vertical run adds
  // 90 degrees, so escapement -900 ends at angle 0. Its origin moves by 88 and 12, which add up to
  // the character size of 100: unturned to (200 + 88, 300 + 12), and at -900 to (200 - 12, 300 +
  // 88).
  const Case cases[] = {
      {"identity", 1, 0, 0, 1, 0, 0, u"ab", u"Body", false, 1, 1, 0, 0, 0, 0, 1, {200, 300}},
      {"escapement 45", 1, 0, 0, 1, 450, 0, u"ab", u"Body", false, 1, 1, 0, 0, 45, 0, 1, {200, 300}},
      {"wide", 2, 0, 0, 1, 0, 0, u"ab", u"Body", false, 2, 1, 0, 0, 0, 0, 2, {200, 300}},
      {"wide vertical", 2, 0, 0, 1, 0, 0, u"ab", u"@Body", true, 1, 2, 0, 0, 0, 0, 2, {200, 300}},
      {"tiny entries are 0", 1.0005f, 0, 0, 1, 0, 0, u"ab", u"Body", false, 1, 1, 0, 0, 0, 0, 1, {200, 300}},
      {"bold and italic", 1, 0, 0, 1, 0, kSimulatedBold | kSimulatedItalic, u"ab", u"Body", false, 1, 1, 0.3162f, 0,
       0, 0.01f, 1, {200, 300}},
      // Full-width first code in a vertical font: turned a quarter, the
      // cursor moved by the character size less the 1/600 inch part.
      {"vertical full width", 1, 0, 0, 1, 0, kSimulatedItalic, u"\u3042", u"@Body", true, 1, 1, 0.3162f, 0, 90, 0,
       1, {288, 312}},
      {"vertical half width", 1, 0, 0, 1, 0, 0, u"\uFF70", u"@Body", true, 1, 1, 0, 0, 0, 0, 1, {200, 300}},
      {"vertical upright italic", 1, 0, 0, 1, -900, kSimulatedItalic, u"\u3042", u"@Body", true, 1, 1, 0, -0.3162f,
       0, 0, 1, {188, 388}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case keeps writer state from one case out of the next.
    EmitterRig rig;
    At600(rig);
    FakeRun run(c.text, c.face);
    // The constructor has already filled in an upright 12-point font; the case replaces just the
    // transform, the escapement and the flags.
    FontDescription& d = run.font.desc;
    d.xform.eM11 = c.m11;
    d.xform.eM12 = c.m12;
    d.xform.eM21 = c.m21;
    d.xform.eM22 = c.m22;
    d.lEscapement = c.escapement;
    d.dwFlags = c.flags;
    CPdlPclXL& x = rig.pdl;
    EXPECT_EQ(x.GetCharSize(&d), 100);
    EXPECT_FLOAT_EQ(x.GetCharScaleX(&run.ev, c.vertical), c.scaleX);
    EXPECT_FLOAT_EQ(x.GetCharScaleY(&run.ev, c.vertical), c.scaleY);
    EXPECT_FLOAT_EQ(x.GetCharShearX(&run.ev, c.vertical), c.shearX);
    EXPECT_FLOAT_EQ(x.GetCharShearY(&run.ev, c.vertical), c.shearY);
    EXPECT_FLOAT_EQ(x.GetCharAngle(&run.ev, c.vertical), c.angle);
    EXPECT_FLOAT_EQ(x.GetCharBoldValue(&d), c.bold);
    EXPECT_FLOAT_EQ(x.GetFontStretch(&run.ev), c.stretch);
    const POINT o = x.GetTextOrigin(&run.ev, c.vertical);
    EXPECT_EQ(o.x, c.origin.x);
    EXPECT_EQ(o.y, c.origin.y);
  }
}

// A TrueType font that only scales keeps its design size (2048 units, 245.76
// points at 600 dpi) and carries the text's size in its transform: a
// full-width vertical run of 12-point text moves its cursor by the 12-point
// character size, as for a font realised at that size.
TEST(PclXlTextAttributes, ScaleOnlyFontOriginFollowsItsEmHeight) {
  // The expected origins equal those of the full-width vertical cases in the table above, although
  // the font is described in quite different units.
  const struct {
    const char* name;
    LONG escapement;
    POINT origin;  // from the first position (200, 300)
  } cases[] = {
      {"upright", 0, {288, 312}},
      {"turned -90", -900, {188, 388}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmitterRig rig;
    At600(rig);
    FakeRun run(u"\u3042", u"@Body");
    FontDescription& d = run.font.desc;
    d.fPointSize = 245.76f;
    d.lUnitsPerEm = 2048;
    d.lHeight = 2048;
    // 245.76 points are 245.76 x 600 / 72 = 2048 units, and 2048 x 100 / 2048 brings them back to
    // the 100 units of 12-point text.
    d.xform.eM11 = d.xform.eM22 = 100.0f / 2048.0f;
    d.dwFlags = kFontXformScales;
    d.lEscapement = c.escapement;
    // The origin is derived from the character size, so a wrong size stops the case here instead
    // of showing up as a puzzling offset.
    ASSERT_EQ(rig.pdl.GetCharSize(&d), 100);
    const POINT o = rig.pdl.GetTextOrigin(&run.ev, true);
    EXPECT_EQ(o.x, c.origin.x);
    EXPECT_EQ(o.y, c.origin.y);
  }
}

// Pins the factor 0.01766 per degree where pi / 180 would be 0.01745. For 30 degrees it gives
// about 2.3177 against 2.3094 with the exact angle, a gap far wider than the 1e-5 tolerance, so a
// change to the exact factor fails here.
TEST(PclXlTextAttributes, StretchUsesTheOldDegreeFactor) {
  EmitterRig rig;
  At600(rig);
  FakeRun run(u"a");
  run.font.desc.xform.eM11 = 2;
  run.font.desc.lEscapement = 300;
  // 2 / cos(30 x 0.01766) x 100 / 100, not 2 / cos(30 degrees).
  EXPECT_NEAR(rig.pdl.GetFontStretch(&run.ev), 2.0 / std::cos(30 * 0.01766), 1e-5);
  EXPECT_NEAR(rig.pdl.GetCharScaleX(&run.ev, false), 2.0 / std::cos(30 * 0.01766), 1e-5);
}

// Spacing is the difference between neighbouring positions, with 0 for the last code: 25 - 10 =
// 15, 37 - 25 = 12, then 0. When there are fewer positions than codes, the advances in
// pReserved[0] are used instead.
TEST(PclXlTextSpacing, FromPositionsOrAdvances) {
  EmitterRig rig;
  FakeRun run(u"abc");
  run.positions = {{10, 0}, {25, 0}, {37, 5}};
  // Assigning a new list may move the vector's storage, so the event's pointer is set again.
  run.ev.pPositions = run.positions.data();
  std::vector<SHORT> x, y;
  ASSERT_TRUE(rig.pdl.GetTextSpacing(&run.ev, &x, &y));
  EXPECT_EQ(x, (std::vector<SHORT>{15, 12, 0}));
  EXPECT_EQ(y, (std::vector<SHORT>{0, 5, 0}));

  FakeRun two(u"ab");
  // The spacing entries are 16 bits wide, so 70000 wraps to 70000 - 65536 = 4464.
  INT advances[2] = {70000, 5};
  two.ev.dwGlyphCount = 1;
  two.ev.pReserved[0] = advances;
  ASSERT_TRUE(rig.pdl.GetTextSpacing(&two.ev, &x, &y));
  EXPECT_EQ(x, (std::vector<SHORT>{4464, 5}));
  // y still held three entries from the first call, so this also shows that the advance path
  // clears the array.
  EXPECT_TRUE(y.empty());

  // With one position for two codes and no advances there is nothing to derive spacing from, and
  // the call reports false.
  two.ev.pReserved[0] = nullptr;
  EXPECT_FALSE(rig.pdl.GetTextSpacing(&two.ev, &x, &y));
}

// Follows a whole run through the decoder: the font with its size and symbol set, the bold value,
// the cursor at the first position, then the text with its x spacing. The y spacing is left out
// because the run is level.
TEST(PclXlTextSequence, TrueTypeRunOperators) {
  EmitterRig rig;
  At600(rig);
  FakeRun run(u"Hi!");
  run.font.desc.dwFlags = kSimulatedBold;
  rig.OpenPage();
  rig.pdl.SendTextSequence(&run.ev, Path::kTrueType, false, 629);
  const pxldec::Result r = rig.Close();
  const auto fonts = Ops(r, 0x6F);
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0]->Value(0xA6), 100);
  EXPECT_EQ(fonts[0]->Value(0xAA), 629);
  EXPECT_EQ(Ops(r, 0x7D).size(), 1u);  // the bold value
  const auto cursor = Ops(r, 0x6B);
  ASSERT_EQ(cursor.size(), 1u);
  EXPECT_EQ(cursor[0]->Find(0x4C)->values, (std::vector<double>{200, 300}));
  const auto texts = Ops(r, 0xA8);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->Find(0xAB)->bytes, "Hi!");
  EXPECT_EQ(texts[0]->Find(0xAF)->values, (std::vector<double>{30, 30, 0}));
  EXPECT_EQ(texts[0]->Find(0xB0), nullptr);  // all zero
}

TEST(PclXlTextSequence, TransparentTextIsRestored) {
  EmitterRig rig;
  At600(rig);
  FakeRun run(u"a");
  run.ev.dwForeMix = 0x00A803A9;
  rig.OpenPage();
  // Opening the page writes operators of its own, so the order check starts from this offset.
  const size_t from = rig.job.output.size();
  rig.pdl.SendTextSequence(&run.ev, Path::kTrueType, false, 629);
  const pxldec::Result r = rig.Close();
  std::vector<int> order;
  for (const auto& item : r.items)
    if (item.kind == pxldec::Item::Kind::kOperator && item.offset >= from &&
        (item.op == 0x7C || item.op == 0x78 || item.op == 0x7B || item.op == 0xA8))
      order.push_back(item.op);
  // The three mode operators come once before the text and once after it, so the run's mix does
  // not leak into whatever is drawn next.
  EXPECT_EQ(order, (std::vector<int>{0x7C, 0x78, 0x7B, 0xA8, 0x7C, 0x78, 0x7B}));
  const auto rops = Ops(r, 0x7B);
  // This list covers the whole stream, page setup included, so the run's two values are read from
  // the end: 0xA8, the third byte of 0x00A803A9, then 0xFC once the text is done.
  ASSERT_GE(rops.size(), 2u);
  EXPECT_EQ(rops[rops.size() - 2]->Value(0x2C), 0xA8);
  EXPECT_EQ(rops.back()->Value(0x2C), 0xFC);
}

// A run longer than 65535 codes is cut into pieces: 70000 = 65535 + 4465. The cursor is still set
// once, since the second piece carries on where the first one stopped.
TEST(PclXlTextSequence, CursorFormAndLongRuns) {
  struct Case {
    const char* name;
    SHORT quality;
    size_t count;
    uint8_t pointType;
    std::vector<size_t> pieces;
  };
  const Case cases[] = {
      {"600 dpi", 600, 3, 0xD3, {3}},
      {"1200 dpi", 1200, 3, 0xD2, {3}},
      {"over 65535 codes", 600, 70000, 0xD3, {65535, 4465}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmitterRig rig;
    At600(rig, c.quality);
    FakeRun run(std::u16string(c.count, u'a'));
    run.ev.dwGlyphCount = 1;  // the printer advances by the font's widths
    rig.OpenPage();
    rig.pdl.SendTextSequence(&run.ev, Path::kBitmap, false, 629);
    const pxldec::Result r = rig.Close();
    const auto cursor = Ops(r, 0x6B);
    ASSERT_EQ(cursor.size(), 1u);
    EXPECT_EQ(cursor[0]->Find(0x4C)->type, c.pointType);
    std::vector<size_t> pieces;
    for (const auto* t : Ops(r, 0xA8)) {
      pieces.push_back(t->Find(0xAB)->bytes.size());
      // With a single position there is no spacing to send, in any of the pieces.
      EXPECT_EQ(t->Find(0xAF), nullptr);
    }
    EXPECT_EQ(pieces, c.pieces);
  }
}

// The same turned, slanted run goes down each path. The bitmap path sends neither angle nor shear,
// and the resident path drops the shear when bit 6 of the flags is set.
TEST(PclXlTextSequence, PathsSetTheirOwnAttributes) {
  struct Case {
    const char* name;
    Path path;
    LONG escapement;
    DWORD flags;
    FLOAT angle;
    FLOAT shearX;
  };
  const Case cases[] = {
      {"TrueType", Path::kTrueType, 300, kSimulatedItalic, 30, 0.3162f},
      {"resident", Path::kResident, 300, kSimulatedItalic, 30, 0.3162f},
      {"resident italic face", Path::kResident, 300, kSimulatedItalic | (1u << 6), 30, 0},
      {"bitmap", Path::kBitmap, 300, kSimulatedItalic, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmitterRig rig;
    At600(rig);
    FakeRun run(u"x");
    run.font.desc.lEscapement = c.escapement;
    run.font.desc.dwFlags = c.flags;
    rig.OpenPage();
    rig.pdl.SendTextSequence(&run.ev, c.path, false, 277);
    // The writer remembers the symbol set on each of the paths, including the bitmap one.
    EXPECT_EQ(rig.W().m_nSymbolSet, 277);
    const pxldec::Result r = rig.Close();
    // The last value sent (the page starts from angle 0 and no shear).
    const auto Last = [&](uint8_t op, uint16_t attr) {
      const auto ops = Ops(r, op);
      // An operator that was not sent counts as 0, the page's starting value, so an expected 0
      // holds both for an attribute left out and for one sent as 0.
      return ops.empty() ? 0.0 : ops.back()->Value(attr);
    };
    EXPECT_FLOAT_EQ(static_cast<FLOAT>(Last(0x64, 0xA1)), c.angle);
    EXPECT_FLOAT_EQ(static_cast<FLOAT>(Last(0x66, 0xA5)), c.shearX);
  }
}

}  // namespace
