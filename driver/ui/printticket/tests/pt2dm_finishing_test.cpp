// The finishing readers: hole punch, fold, staple count, binding with its
// feeding edge, booklet binding and gutters.
#include <gtest/gtest.h>

#include <string>

#include "pt2dm_rig.h"

using namespace ptrig;

namespace {

// These tests check how the finishing readers pack ticket options into bit fields shared with
// other settings. Model capabilities come from header values set with Head and HeadBit, which must
// be in place before Build(); a test that varies the model calls Reset() and builds anew for each
// row. Where the model stays the same, one build serves the whole table and each row first
// rewrites the fields it checks. Nested features and sibling parameters are put together as text
// and loaded along with the main feature.
class FinishingTest : public ReaderRig {
 protected:
  // The hole count is a feature nested inside the punch feature, so it is passed on as inner text;
  // left empty, the ticket has no hole count.
  HRESULT Punch(const std::string& option, const std::string& nested = "") {
    return LoadRun(&IZvPT2DM::ReadHolePunch, "psk:JobHolePunch", Feature("psk:JobHolePunch", option, "", nested));
  }
  WORD PunchWord() { return Main()->Punch.wPunch; }
  // The gutters by value (pdMain's doubles are not aligned).
  double Gutter() { return Main()->Binding.dGutter; }
  // Returned as copies because EXPECT_EQ binds its arguments by reference, which a misaligned
  // double does not allow.
  double GutterY() { return Main()->Binding.dGutterY; }
};

// With units 3 and 5 the code combines edge and hole count; with unit 0 it is the bare count of 2,
// 3 or 4, whatever the edge. Two holes are the default, also when the count comes from the wrong
// namespace, and ns0000:On means the left edge. RightEdge with ThreeHole thus gives 0xC009 on unit
// 3 and 0xC003 on unit 0.
TEST_F(FinishingTest, PunchOptionsByModel) {
  struct Case {
    const char* option;
    const char* holes;  // nested "HoleCount" option, null none
    WORD edgeCode, otherCode;  // bits 0-13 after; 0x1FFF: the code kept (off)
  } const cases[] = {
      {"psk:LeftEdge", nullptr, 5, 2},         {"psk:RightEdge", nullptr, 6, 2},
      {"psk:TopEdge", nullptr, 7, 2},          {"psk:BottomEdge", nullptr, 2, 2},
      {"ns0000:On", nullptr, 5, 2},            {"psk:None", nullptr, 0x1FFF, 0x1FFF},
      {"psk:Other", nullptr, 0x1FFF, 0x1FFF},  {"ns0000:LeftEdge", nullptr, 0x1FFF, 0x1FFF},
      {"psk:RightEdge", "ns0000:ThreeHole", 9, 3}, {"psk:TopEdge", "ns0000:ThreeHole", 10, 3},
      {"psk:LeftEdge", "ns0000:ThreeHole", 8, 3},  {"psk:RightEdge", "ns0000:FourHole", 12, 4},
      {"psk:TopEdge", "ns0000:FourHole", 13, 4},   {"psk:BottomEdge", "ns0000:FourHole", 11, 4},
      {"psk:LeftEdge", "ns0000:TwoHole", 5, 2},    {"psk:LeftEdge", "psk:ThreeHole", 5, 2},
  };
  for (WORD unit : {3, 5, 0}) {
    const bool edge = unit != 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.option << " " << (c.holes ? c.holes : "-") << " unit " << unit);
      Reset();
      HeadBit(190, 11);  // a punch unit
      Head<WORD>(184, unit);
      ASSERT_NO_FATAL_FAILURE(Build());
      // All code bits up to bit 12 are set beforehand, so a reader that merely ORs its code in
      // would leave 0x1FFF standing.
      Main()->Punch.wPunch = 0x1FFF | 0xC000;
      ASSERT_EQ(Punch(c.option, c.holes ? Feature("ns0000:HoleCount", c.holes) : ""), S_OK);
      const WORD code = edge ? c.edgeCode : c.otherCode;
      // 0x1FFF can serve as the marker for "off" because the real codes in the table end at 13.
      if (code == 0x1FFF)
        EXPECT_EQ(PunchWord(), 0x1FFF);  // off: bits 14 and 15 clear, the code kept
      else
        EXPECT_EQ(PunchWord(), 0xC000 | code);
    }
  }
}

// The header bit for a punch unit is not set here. Even a valid edge then clears bits 14 and 15
// and keeps the code, just as psk:None does, and the reader still reports S_OK.
TEST_F(FinishingTest, ModelWithoutPunchUnitSwitchesPunchingOff) {
  ASSERT_NO_FATAL_FAILURE(Build());
  Main()->Punch.wPunch = 0xC000 | 5;
  EXPECT_EQ(Punch("psk:LeftEdge"), S_OK);
  EXPECT_EQ(PunchWord(), 5);
}

struct FoldCase {
  const char* option;
  const char* face;   // null: no nested feature
  const char* order;
  const char* sheets;  // "JobFoldSheetCount", null none
  DWORD before, after;
};

// Bits 0 and 1 hold the kind, 1 for bi-fold and 2 for tri-fold. The bi-fold sheet count sits in
// the six bits from bit 2, so 70 wraps to 6; the tri-fold count starts at bit 8. Face and order
// use bits 14 and 15 and are read for tri-fold only: FaceInside on a bi-fold sets nothing. Names
// from the wrong namespace leave those two bits alone, while an unknown fold clears the kind.
TEST_F(FinishingTest, FoldOptions) {
  HeadBit(214, 14);  // tri-fold
  const FoldCase cases[] = {
      {"ns0000:TriFold", "ns0000:FaceInside", "ns0000:LeftUp", "5", 0, 0x2 | (5u << 8) | 0xC000},
      {"ns0000:TriFold", "ns0000:FaceOutside", "ns0000:RightUp", nullptr, 0xC000, 0x2},
      {"ns0000:TriFold", "psk:FaceOutside", "psk:RightUp", nullptr, 0xC000, 0xC002},
      {"ns0000:BiFold", nullptr, nullptr, "70", 0x3, 0x1 | (6u << 2)},
      {"ns0000:BiFold", "ns0000:FaceInside", nullptr, "3", 0, 0x1 | (3u << 2)},
      {"psk:BiFold", nullptr, nullptr, "3", 0x3, 0},
      {"ns0000:Off", nullptr, nullptr, nullptr, 0x3 | 0xC000, 0xC000},
  };
  for (const FoldCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.option << " " << (c.face ? c.face : "-") << " " << (c.order ? c.order : "-"));
    if (!built) {
      ASSERT_NO_FATAL_FAILURE(Build());
    }
    Main()->Fold.dwFold = c.before;
    std::string nested;
    if (c.face) nested += Feature("ns0000:JobFoldFace", c.face);
    if (c.order) nested += Feature("ns0000:JobFoldOrder", c.order);
    const std::string sheets = c.sheets ? Param("ns0000:JobFoldSheetCount", c.sheets, "xsd:integer") : "";
    // The sheet count is a parameter beside the fold feature, not inside it, unlike face and
    // order.
    LoadRun(&IZvPT2DM::ReadFold, "ns0000:JobFold", Feature("ns0000:JobFold", c.option, "", nested) + sheets);
    EXPECT_EQ(Main()->Fold.dwFold, c.after);
  }
}

// Without the tri-fold header bit the kind is still stored as 2, but face and order are ignored,
// so bits 14 and 15 stay clear.
TEST_F(FinishingTest, FoldFaceAndOrderNeedAFoldingModel) {
  ASSERT_NO_FATAL_FAILURE(Build());
  Main()->Fold.dwFold = 0;
  LoadRun(&IZvPT2DM::ReadFold, "ns0000:JobFold",
          Feature("ns0000:JobFold", "ns0000:TriFold", "",
                  Feature("ns0000:JobFoldFace", "ns0000:FaceInside") + Feature("ns0000:JobFoldOrder", "ns0000:LeftUp")));
  EXPECT_EQ(Main()->Fold.dwFold, 0x2u);
}

// A wide model keeps the count in the low byte of wStapleCount, others in the six bits from bit 10
// of wStaple; the other word must not change. 300 is 0x12C, and both widths cut it to 0x2C, which
// is 44. Fractions are dropped, so 2.9 gives 2. On the wide model -1 becomes 0xFF without spilling
// into the high byte, and text or a number far out of range leaves the count at 0.
TEST_F(FinishingTest, StapleCountByModel) {
  const struct {
    const char* value;
    bool wide;
    WORD count, staple;  // +1036 and +430 after (from 0xAB00 and 0x0312)
  } cases[] = {
      {"300", true, 0xAB00 | 44, 0x0312},     {"300", false, 0xAB00, 0x0312 | (44u << 10)},
      {"2.9", false, 0xAB00, 0x0312 | (2u << 10)}, {"1e20", true, 0xAB00, 0x0312},
      {"abc", true, 0xAB00, 0x0312},          {"-1", true, 0xABFF, 0x0312},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " wide " << c.wide);
    Reset();
    if (c.wide) Head<WORD>(302, 1);
    ASSERT_NO_FATAL_FAILURE(Build());
    Main()->wStapleCount = 0xAB00;
    Main()->Staple.wStaple = 0x0312;
    LoadRun(&IZvPT2DM::ReadStapleCount, "ns0000:JobStapleCount", Param("ns0000:JobStapleCount", c.value));
    EXPECT_EQ(Main()->wStapleCount, c.count);
    EXPECT_EQ(Main()->Staple.wStaple, c.staple);
  }
}

// The low byte is the edge: left, right, top and bottom are 0 to 3 in portrait, and landscape
// swaps the pairs, so BindLeft becomes 2 and BindTop 0. Mixed feeding is 4 in the row tested. In
// the high byte 0x4 means portrait, 0x8 landscape, and 0x3 is set when an edge was chosen. An
// unknown edge clears 0x3 and keeps the low byte. A nested edge without a base orientation returns
// S_FALSE, yet the booklet bits have been written by then.
TEST_F(FinishingTest, BindingAndFeedingEdge) {
  HeadBit(210, 17);
  struct Case {
    const char* option;
    const char* edge;         // nested feeding-edge option, null none
    const char* orientation;  // base orientation, null none
    HRESULT hr;
    WORD booklet, feedingEdge;  // from 0 and 0x00FF
  } const cases[] = {
      {"psk:Booklet", "psk:BindLeft", "Landscape", S_OK, 0x3, 0x0B02},
      {"psk:Booklet", "psk:BindLeft", "Portrait", S_OK, 0x3, 0x0700},
      {"psk:None", "psk:BindRight", "Portrait", S_OK, 0, 0x0701},
      {"psk:None", "psk:BindRight", "Landscape", S_OK, 0, 0x0B03},
      {"psk:None", "psk:BindTop", "Portrait", S_OK, 0, 0x0702},
      {"psk:None", "psk:BindTop", "Landscape", S_OK, 0, 0x0B00},
      {"psk:None", "psk:BindBottom", "Portrait", S_OK, 0, 0x0703},
      {"psk:None", "psk:BindBottom", "Landscape", S_OK, 0, 0x0B01},
      {"psk:None", "ns0000:MixedFeeding", "Landscape", S_OK, 0, 0x0B04},
      {"psk:None", "psk:None", "Landscape", S_OK, 0, 0x08FF},
      {"psk:None", "ns0000:BindLeft", "Landscape", S_OK, 0, 0x08FF},
      {"psk:Booklet", "psk:BindLeft", nullptr, S_FALSE, 0x3, 0x00FF},
      {"psk:Booklet", nullptr, nullptr, S_OK, 0x3, 0x00FF},
      {"ns0000:Booklet", nullptr, nullptr, S_OK, 0, 0x00FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.option << " " << (c.edge ? c.edge : "-") << " "
                                    << (c.orientation ? c.orientation : "-"));
    if (!built) {
      ASSERT_NO_FATAL_FAILURE(Build());
    }
    Main()->Booklet.wFlags = 0;
    Main()->wFeedingEdge = 0x02FF;  // bit 9 set before
    const std::string nested = c.edge ? Feature("ns0000:JobBindAllDocumentsFeedingEdge", c.edge) : "";
    const std::string param =
        c.orientation ? Param("ns0000:JobBindAllDocumentsBaseOrientation", c.orientation) : "";
    EXPECT_EQ(LoadRun(&IZvPT2DM::ReadBinding, "psk:JobBindAllDocuments",
                      Feature("psk:JobBindAllDocuments", c.option, "", nested) + param),
              c.hr);
    EXPECT_EQ(Main()->Booklet.wFlags, c.booklet);
    // Without the nested feature the feeding edge stays as it was.
    EXPECT_EQ(Main()->wFeedingEdge, c.edge ? c.feedingEdge : 0x02FF);
  }
}

// Here only bits 8 and 9 of the feeding edge are cleared, although edge and orientation are both
// given: 0x0FFF becomes 0x0CFF. The booklet part works as usual, adds 0x3 and keeps the 0x4 that
// was set before.
TEST_F(FinishingTest, BindingOnAModelWithoutFeedingEdge) {
  ASSERT_NO_FATAL_FAILURE(Build());
  Main()->wFeedingEdge = 0x0FFF;
  Main()->Booklet.wFlags = 0x4;
  EXPECT_EQ(LoadRun(&IZvPT2DM::ReadBinding, "psk:DocumentBinding",
                    Feature("psk:DocumentBinding", "psk:Booklet", "",
                            Feature("ns0000:JobBindAllDocumentsFeedingEdge", "psk:BindLeft")) +
                        Param("ns0000:JobBindAllDocumentsBaseOrientation", "Landscape")),
            S_OK);
  EXPECT_EQ(Main()->wFeedingEdge, 0x0CFF);
  EXPECT_EQ(Main()->Booklet.wFlags, 0x7);
}

// Bits 2 and 3 form one field, 0 for left and 1 for right, so starting from 0xFFFF bit 3 is
// cleared either way. Only the exact text "BindLeft" selects left; an empty value or other letter
// case ends up as right.
TEST_F(FinishingTest, BookletBindingSide) {
  const struct {
    const char* value;
    WORD flags;  // from 0xFFF3 | 0x4
  } cases[] = {{"BindLeft", 0xFFF3}, {"BindRight", 0xFFF7}, {"", 0xFFF7}, {"bindleft", 0xFFF7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    if (!built) {
      ASSERT_NO_FATAL_FAILURE(Build());
    }
    Main()->Booklet.wFlags = 0xFFFF;
    LoadRun(&IZvPT2DM::ReadBookletBinding, "ns0000:JobBindAllDocumentsBookletBinding",
            Param("ns0000:JobBindAllDocumentsBookletBinding", c.value));
    EXPECT_EQ(Main()->Booklet.wFlags, c.flags);
  }
}

// The ticket gives microns and the field holds inches less an offset of 5080, that is (value -
// 5080) / 25400: 17780 gives 12700 / 25400 = 0.5. A fraction is kept even in a parameter typed as
// integer, and text counts as 0, which gives -0.2.
TEST_F(FinishingTest, Gutters) {
  const struct {
    const char* value;
    double inches;
  } cases[] = {{"5080", 0.0}, {"0", -0.2}, {"17780", 0.5}, {"5080.5", 0.5 / 25400}, {"abc", -0.2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    if (!built) {
      ASSERT_NO_FATAL_FAILURE(Build());
    }
    Main()->Binding.dGutter = 9;
    Main()->Binding.dGutterY = 9;
    LoadRun(&IZvPT2DM::ReadGutter, "psk:JobBindAllDocumentsGutter",
            Param("psk:JobBindAllDocumentsGutter", c.value, "xsd:integer"));
    EXPECT_DOUBLE_EQ(Gutter(), c.inches);
    // Still the planted 9, which shows that the first reader leaves the other gutter alone.
    EXPECT_EQ(GutterY(), 9);
    LoadRun(&IZvPT2DM::ReadGutterY, "ns0000:JobBindAllDocumentsGutterY",
            Param("ns0000:JobBindAllDocumentsGutterY", c.value, "xsd:integer"));
    EXPECT_DOUBLE_EQ(GutterY(), c.inches);
  }
  // A value that is no finite number changes nothing.
  Main()->Binding.dGutter = 9;
  // 1e999 is too large for a double. Unlike "abc" it is not taken as 0, so the old gutter stays.
  LoadRun(&IZvPT2DM::ReadGutter, "psk:JobBindAllDocumentsGutter", Param("psk:JobBindAllDocumentsGutter", "1e999"));
  EXPECT_EQ(Gutter(), 9);
}

}  // namespace
