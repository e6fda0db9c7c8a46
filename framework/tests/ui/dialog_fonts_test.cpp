#include "framework/ui/dialog_fonts.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/wingdi.h"
#include "platform/wingdi_text.h"

namespace {

using zv::ui::ChooseDialogFont;
using zv::ui::DialogFontChoice;

const std::u16string kSegoe = u"Segoe UI";
const std::u16string kMss = u"Microsoft Sans Serif";

TEST(DialogFontsTest, TableByLanguage) {
  struct Case {
    WORD effective;
    WORD printerData;
    bool vista;
    BYTE charset;
    INT points;
    std::u16string face;
    bool reset;
  };
  const Case cases[] = {
      {0x0401, 0x0401, true, 178, 8, kMss, false},
      {0x0429, 0x0429, true, 178, 8, kMss, false},
      {0x040D, 0x040D, true, 177, 8, kMss, false},
      {0x041E, 0x041E, true, 222, 8, kMss, false},
      {0x0411, 0x0411, true, 128, 9, u"Ms UI Gothic", false},
      {0x0411, 0x0411, false, 128, 9, u"Ms UI Gothic", false},
      {0x0412, 0x0412, true, 129, 9, u"Gulim", false},
      {0x00C0, 0x00C0, true, 134, 9, u"Simsun", false},
      {0x00C1, 0x00C1, true, 136, 9, u"PMingliu", false},
      {0x0409, 0x0409, true, 1, 8, kSegoe, false},
      {0x0409, 0x0411, true, 1, 8, kSegoe, false},  // English: no layout test
      {0x0409, 0x0409, false, 1, 8, kMss, false},
      {0x0407, 0x0407, true, 1, 8, kSegoe, true},
      {0x0407, 0x0407, false, 1, 8, kMss, false},
      {0x040C, 0x040C, true, 1, 8, kSegoe, true},
      {0x0C0C, 0x0C0C, true, 1, 8, kMss, true},
      {0x0416, 0x0416, true, 1, 8, kSegoe, true},
      {0x0816, 0x0816, true, 1, 8, kMss, true},
      {0x0419, 0x0419, true, 1, 8, kMss, true},  // Russian: default charset here
      {0x0408, 0x0408, true, 1, 8, kMss, true},
      // An override language the printer data does not share: the face
      // follows the printer data's language.
      {0x0407, 0x0405, true, 1, 8, kMss, true},
      {0x0405, 0x0407, true, 1, 8, kSegoe, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.effective << " " << c.printerData << " " << c.vista);
    DialogFontChoice f = ChooseDialogFont(c.effective, c.printerData, c.vista);
    EXPECT_EQ(f.bCharset, c.charset);
    EXPECT_EQ(f.nPoints, c.points);
    EXPECT_EQ(std::u16string(f.pszFace), c.face);
    EXPECT_EQ(f.bLanguageReset, c.reset);
  }
}

TEST(DialogFontsTest, NarrowFaces) {
  EXPECT_STREQ(ChooseDialogFont(0x0409, 0x0409, false).pszNarrowFace, "Sans Serif");
  EXPECT_STREQ(ChooseDialogFont(0x0409, 0x0409, true).pszNarrowFace, "Segoe UI");
  EXPECT_STREQ(ChooseDialogFont(0x0401, 0x0401, true).pszNarrowFace, "Sans Serif");
  EXPECT_STREQ(ChooseDialogFont(0x0412, 0x0412, true).pszNarrowFace, "Gulim");
}

TEST(DialogFontsTest, FontDescription) {
  struct Case {
    WORD language;
    INT dpi;
    LONG height;
  };
  const Case cases[] = {{0x0409, 96, -11}, {0x0409, 120, -13}, {0x0409, 144, -16}, {0x0412, 96, -12}, {0x0412, 144, -18}};
  for (const Case& c : cases) {
    DialogFontChoice choice = ChooseDialogFont(c.language, c.language, true);
    HFONT hFont = zv::ui::CreateDialogFont(choice, c.dpi);
    ASSERT_NE(hFont, nullptr);
    LOGFONTW lf{};
    ASSERT_EQ(GetObjectW(hFont, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    EXPECT_EQ(lf.lfHeight, c.height) << c.dpi;
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfCharSet, choice.bCharset);
    EXPECT_EQ(lf.lfOutPrecision, OUT_TT_PRECIS);
    EXPECT_EQ(lf.lfClipPrecision, CLIP_EMBEDDED);
    EXPECT_EQ(lf.lfQuality, PROOF_QUALITY);
    EXPECT_EQ(lf.lfItalic, 0);
    EXPECT_EQ(lf.lfUnderline, 0);
    EXPECT_EQ(std::u16string(lf.lfFaceName), std::u16string(choice.pszFace));
    DeleteObject(hFont);
  }
}

}  // namespace
