// The page template of a sheet: by sheet kind, UI language, screen class,
// desktop and system; and the choice as a sheet makes it from the screen
// settings.
#include <gtest/gtest.h>

#include "platform/screen.h"
#include "platform/settings.h"
#include "sheet_test_support.h"
#include "ui/page_template.h"
#include "ui/ui_manager.h"

namespace {

using zv::ui::ChoosePageTemplate;
using zv::ui::ScreenClass;
using zv::ui::TemplateFacts;

// The same two values that PageSheetTest::RunSheet passes to CreateUI: 1 for the device sheet, 2
// for the document sheet.
constexpr INT kDevice = 1, kDocument = 2;

// Sets only the three facts that each row names and leaves the rest at the defaults of
// TemplateFacts. The rows depend on those defaults: English on a medium screen expects 1159 as
// built here and 1160 once bVistaOrLater is cleared, so a changed default moves the expected
// number of rows that never mention it.
TemplateFacts Facts(INT kind, BYTE language, ScreenClass screen) {
  TemplateFacts f;
  f.nSheetKind = kind;
  f.bLanguage = language;
  f.screen = screen;
  return f;
}

TEST(PageTemplate, EachSheetLanguageAndScreenGetsItsTemplate) {
  struct Case {
    const char* name;
    TemplateFacts facts;
    WORD expected;
  };
  // Takes the facts by value and returns the changed copy, so a row can adjust one inside the
  // initializer list. The lambda passed in must take its parameter by reference, or its change is
  // lost. It is generic because every lambda has its own type.
  auto with = [](TemplateFacts f, auto change) {
    change(f);
    return f;
  };
  // A variant row differs from its plain row only in what its lambda sets, so a failure points at
  // one rule. The height limit is pinned from both sides: English on a normal screen keeps 1153 at
  // 700 and drops to 1156 at 699.
  const Case cases[] = {
      {"device, normal", Facts(kDevice, 9, ScreenClass::kNormal), 110},
      {"device, high", Facts(kDevice, 7, ScreenClass::kHigh), 110},
      {"device, medium, English", Facts(kDevice, 9, ScreenClass::kMedium), 1167},
      {"device, medium, before Vista", with(Facts(kDevice, 9, ScreenClass::kMedium), [](auto& f) { f.bVistaOrLater = false; }), 110},
      {"device, medium, Arabic", Facts(kDevice, 1, ScreenClass::kMedium), 110},
      {"device, medium, Hebrew", Facts(kDevice, 13, ScreenClass::kMedium), 110},
      {"device, medium, Japanese", Facts(kDevice, 17, ScreenClass::kMedium), 110},
      {"device, medium, simplified Chinese", Facts(kDevice, 192, ScreenClass::kMedium), 110},
      {"device, medium, Korean", Facts(kDevice, 18, ScreenClass::kMedium), 1167},
      {"device, medium, traditional Chinese", Facts(kDevice, 193, ScreenClass::kMedium), 1167},
      {"device, medium, traditional Chinese before 10",
       with(Facts(kDevice, 193, ScreenClass::kMedium), [](auto& f) { f.bWin10OrLater = false; }), 110},
      {"German, normal", Facts(kDocument, 7, ScreenClass::kNormal), 1171},
      {"German, high", Facts(kDocument, 7, ScreenClass::kHigh), 1168},
      {"German, medium", Facts(kDocument, 7, ScreenClass::kMedium), 1161},
      {"German, medium, NT 5", with(Facts(kDocument, 7, ScreenClass::kMedium), [](auto& f) {
         // Both flags have to change, since the defaults describe a later system and setting
         // bNt5Family alone would give contradictory facts. Together they turn the German medium
         // result from 1161 into 1157.
         f.bVistaOrLater = false;
         f.bNt5Family = true;
       }), 1157},
      {"Danish, normal", Facts(kDocument, 6, ScreenClass::kNormal), 1169},
      {"Danish, high", Facts(kDocument, 6, ScreenClass::kHigh), 1168},
      {"Danish, medium", Facts(kDocument, 6, ScreenClass::kMedium), 1170},
      {"Italian, normal", Facts(kDocument, 16, ScreenClass::kNormal), 1150},
      {"Italian, normal, low desktop", with(Facts(kDocument, 16, ScreenClass::kNormal), [](auto& f) { f.nDesktopHeight96 = 699; }), 1154},
      {"Italian, high", Facts(kDocument, 16, ScreenClass::kHigh), 1162},
      {"Italian, high, small desktop", with(Facts(kDocument, 16, ScreenClass::kHigh), [](auto& f) { f.bSmallDesktop = true; }), 1164},
      {"Polish, high", Facts(kDocument, 21, ScreenClass::kHigh), 1168},
      {"English, normal", Facts(kDocument, 9, ScreenClass::kNormal), 1153},
      {"English, normal, desktop 700 high", with(Facts(kDocument, 9, ScreenClass::kNormal), [](auto& f) { f.nDesktopHeight96 = 700; }), 1153},
      {"English, normal, low desktop", with(Facts(kDocument, 9, ScreenClass::kNormal), [](auto& f) { f.nDesktopHeight96 = 699; }), 1156},
      {"English, high", Facts(kDocument, 9, ScreenClass::kHigh), 1164},
      {"English, medium", Facts(kDocument, 9, ScreenClass::kMedium), 1159},
      {"English, medium, before Vista", with(Facts(kDocument, 9, ScreenClass::kMedium), [](auto& f) { f.bVistaOrLater = false; }), 1160},
      {"Japanese on a Japanese server", with(Facts(kDocument, 17, ScreenClass::kNormal), [](auto& f) { f.wSystemLanguage = 0x411; }), 1153},
      {"Japanese elsewhere", Facts(kDocument, 17, ScreenClass::kNormal), 1151},
      {"Japanese elsewhere, low desktop", with(Facts(kDocument, 17, ScreenClass::kNormal), [](auto& f) { f.nDesktopHeight96 = 600; }), 1155},
      {"Japanese elsewhere, high", Facts(kDocument, 17, ScreenClass::kHigh), 1163},
      {"Japanese, medium", Facts(kDocument, 17, ScreenClass::kMedium), 1158},
      {"Korean, high", Facts(kDocument, 18, ScreenClass::kHigh), 1164},
      {"Korean, high, before 10", with(Facts(kDocument, 18, ScreenClass::kHigh), [](auto& f) { f.bWin10OrLater = false; }), 1165},
      {"Korean, medium", Facts(kDocument, 18, ScreenClass::kMedium), 1160},
      {"Korean, medium, before 10", with(Facts(kDocument, 18, ScreenClass::kMedium), [](auto& f) { f.bWin10OrLater = false; }), 1166},
      {"Arabic, medium", Facts(kDocument, 1, ScreenClass::kMedium), 1160},
      {"Thai, medium", Facts(kDocument, 30, ScreenClass::kMedium), 1159},
      {"unknown code, normal", Facts(kDocument, 77, ScreenClass::kNormal), 1153},
      {"unknown code, high", Facts(kDocument, 77, ScreenClass::kHigh), 1164},
      {"unknown code, medium", Facts(kDocument, 77, ScreenClass::kMedium), 1161},
      {"unknown code, medium, before Vista", with(Facts(kDocument, 77, ScreenClass::kMedium), [](auto& f) { f.bVistaOrLater = false; }), 1160},
  };
  // EXPECT lets the remaining rows run after a mismatch. The name is printed because many rows
  // share a number such as 110, which alone would not tell them apart.
  for (const Case& c : cases) EXPECT_EQ(ChoosePageTemplate(c.facts), c.expected) << c.name;
}

// Adds nothing to SheetTest; it gives these tests a suite name of their own.
class SheetTemplate : public sheettest::SheetTest {};

// The sheet reads the screen settings: 120 dpi is a medium screen, 144 a
// high one; a 1366 x 650 desktop at 96 dpi is low.
TEST_F(SheetTemplate, TheSheetChoosesFromTheScreenItRunsOn) {
  constexpr char16_t kPrinter[] = u"Template Printer";
  HANDLE h = AddPrinter(kPrinter);
  // The expected numbers are those of the English rows in the table above. For example, a height
  // of 650 at 96 dpi is under the limit of 700, which gives 1156 instead of 1153.
  struct Case {
    const char* dpi;
    const char* width;
    const char* height;
    bool document;
    WORD expected;
  } cases[] = {{"96", "1920", "1080", true, 1153},  {"96", "1366", "650", true, 1156},
               {"144", "1920", "1080", true, 1164}, {"120", "1920", "1080", true, 1159},
               {"120", "1920", "1080", false, 1167}, {"96", "1920", "1080", false, 110}};
  for (const Case& k : cases) {
    // These are named objects so that they last for the whole pass; a temporary would end at its
    // own semicolon, before the sheet reads the screen.
    zv::settings::ScopedSetting dpi(zv::screen::kDpiSetting, k.dpi);
    zv::settings::ScopedSetting width(zv::screen::kWidthSetting, k.width);
    zv::settings::ScopedSetting height(zv::screen::kHeightSetting, k.height);
    // Collects the pages the sheet adds. A new one per case keeps the previous sheet's pages out
    // of the check below.
    sheettest::Compstui c;
    sheettest::DevModeBuffer out;
    // Both headers are built on each pass, but only the one matching the sheet kind is handed
    // over.
    DOCUMENTPROPERTYHEADER doc = DocHeader(h, kPrinter, DM_IN_PROMPT | DM_OUT_BUFFER, nullptr, out.get());
    DEVICEPROPERTYHEADER dev{sizeof(DEVICEPROPERTYHEADER), 0, h, const_cast<LPWSTR>(kPrinter)};
    PROPSHEETUI_INFO info =
        Info(&c, PROPSHEETUI_REASON_INIT, k.document ? reinterpret_cast<LPARAM>(&doc) : reinterpret_cast<LPARAM>(&dev));
    // Must follow the same condition as the header chosen above: the header travels as a plain
    // LPARAM, so a mismatched pair would still compile and be read as the wrong structure.
    auto entry = k.document ? s_doc : s_dev;
    ASSERT_EQ(entry(&info, info.lParamInit), 1);
    // The INIT call leaves its sheet record in UserData, which is how the test reaches the choice.
    auto* pRecord = reinterpret_cast<zv::ui::SheetRecord*>(info.UserData);
    ASSERT_NE(pRecord, nullptr);
    // Checks the choice in the record, then in the pages handed to the collector, so a page built
    // with another template is caught too.
    EXPECT_EQ(pRecord->wPageTemplate, k.expected) << k.dpi << " " << k.width << "x" << k.height;
    for (const DLGPAGE& p : c.pages) EXPECT_EQ(p.DlgTemplateID, k.expected);
    // Reuses the same info so that UserData reaches the closing call; the record has to be read
    // before this point.
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    EXPECT_EQ(entry(&info, TRUE), 1);
  }
}

}  // namespace
