// The application-profile dialogs' list font by UI language: character set,
// points and face, and the binding editor's drop-down (Thai alone differs).
#include <gtest/gtest.h>

#include <string>

#include "profile/profile_list_font.h"

namespace {

// The rows run the choice for each language with one value of the Vista flag. Rows 7 and 9 share
// character set 1 and 8 points and differ in face: "Segoe UI" with the flag, "Sans Serif" without
// it.
TEST(ProfileListFont, CharacterSetPointsAndFaceByLanguage) {
  const struct {
    BYTE bLanguage;
    bool bVista;
    BYTE bCharSet;
    INT nPoints;
    const char* face;
  } cases[] = {
      {1, true, 178, 9, "Segoe UI"},      {41, false, 178, 9, "Sans Serif"}, {2, false, 204, 8, "Sans Serif"},
      {25, false, 204, 8, "Sans Serif"},  {5, false, 238, 8, "Sans Serif"},  {14, false, 238, 8, "Sans Serif"},
      {21, false, 238, 8, "Sans Serif"},  {24, false, 238, 8, "Sans Serif"}, {8, false, 161, 9, "Sans Serif"},
      {13, false, 177, 9, "Sans Serif"},  {17, true, 128, 9, "Ms UI Gothic"}, {18, true, 129, 9, "Gulim"},
      {30, false, 222, 9, "Sans Serif"},  {31, false, 162, 9, "Sans Serif"}, {192, true, 134, 9, "Simsun"},
      {193, true, 136, 9, "PMingliu"},    {7, true, 1, 8, "Segoe UI"},       {9, false, 1, 8, "Sans Serif"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.bLanguage));
    const profile_list_font::Choice got = profile_list_font::Choose(c.bLanguage, c.bVista);
    EXPECT_EQ(got.bCharSet, c.bCharSet);
    EXPECT_EQ(got.nPoints, c.nPoints);
    // The face is compared as a std::string because EXPECT_EQ on two char pointers would compare
    // addresses, not text.
    EXPECT_EQ(std::string(got.pszFace), c.face);
  }
}

// For Thai (30) the list uses character set 222, but the drop-down gets set 1 at 9 points.
TEST(ProfileListFont, OnlyThaiGivesTheDropDownAFontOfItsOwn) {
  const profile_list_font::Choice thai = profile_list_font::ChooseDropDown(30, true);
  EXPECT_EQ(thai.bCharSet, 1);
  EXPECT_EQ(thai.nPoints, 9);
  EXPECT_EQ(std::string(thai.pszFace), "Segoe UI");
  // For these languages the drop-down must follow the list, so the expected values come from
  // Choose itself and stay right when its table changes.
  for (BYTE b : {BYTE{1}, BYTE{17}, BYTE{25}, BYTE{9}}) {
    const profile_list_font::Choice list = profile_list_font::Choose(b, false);
    const profile_list_font::Choice drop = profile_list_font::ChooseDropDown(b, false);
    EXPECT_EQ(drop.bCharSet, list.bCharSet) << static_cast<int>(b);
    EXPECT_EQ(drop.nPoints, list.nPoints) << static_cast<int>(b);
  }
}

}  // namespace
