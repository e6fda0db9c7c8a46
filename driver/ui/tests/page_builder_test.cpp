// The page builder as the sheet runs it: the vertical strip of the first
// main tab, the overlay and the control sets of each page, the page font,
// the About picture or button, the universal driver's caption and the
// cancelled model choice; the layout tables by language and screen class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_sheet_fixture.h"
#include "platform/commctrl_tab.h"
#include "platform/loader.h"
#include "platform/prsht.h"
#include "platform/settings.h"
#include "platform/ui_test.h"
#include "ui/ui_manager.h"

namespace {

using namespace zvtest::ui;
using zv::ui::DpiClass;

// Checks each row for the three screen classes. The two numbers of a pair are packed into one
// value, the first in the low word: {65, 200} gives 200 * 65536 + 65 = 13107265.
TEST(PageLayoutTables, TabStripSizeByLanguageAndScreen) {
  struct Case {
    WORD lang;
    int high[2], medium[2], normal[2];
  } cases[] = {
      {0x0403, {65, 200}, {50, 160}, {40, 145}}, {0x0405, {60, 155}, {50, 135}, {40, 122}},
      {0x0406, {50, 200}, {50, 160}, {40, 153}}, {0x0407, {50, 205}, {45, 165}, {45, 145}},
      {0x0408, {50, 240}, {45, 180}, {45, 170}}, {0x040A, {65, 155}, {50, 135}, {40, 122}},
      {0x0418, {65, 155}, {50, 135}, {40, 122}}, {0x040B, {50, 200}, {45, 160}, {45, 140}},
      {0x041D, {50, 200}, {45, 160}, {45, 140}}, {0x040C, {65, 165}, {50, 145}, {40, 132}},
      {0x041F, {65, 165}, {50, 145}, {40, 132}}, {0x0414, {50, 200}, {45, 167}, {45, 140}},
      {0x0419, {50, 200}, {45, 160}, {45, 150}}, {0x0409, {60, 155}, {45, 135}, {40, 122}},
      {0x0411, {60, 155}, {45, 135}, {40, 122}}, {0x00C0, {60, 155}, {45, 135}, {40, 122}},
  };
  for (const Case& c : cases) {
    // A failing row prints its language as a decimal number, so 0x0409 shows up as 1033.
    EXPECT_EQ(zv::ui::TabStripItemSize(c.lang, DpiClass::kHigh), MAKELPARAM(c.high[0], c.high[1])) << c.lang;
    EXPECT_EQ(zv::ui::TabStripItemSize(c.lang, DpiClass::kMedium), MAKELPARAM(c.medium[0], c.medium[1])) << c.lang;
    EXPECT_EQ(zv::ui::TabStripItemSize(c.lang, DpiClass::kNormal), MAKELPARAM(c.normal[0], c.normal[1])) << c.lang;
  }
}

// The panel width is a table of its own and not the tab size plus a fixed margin: at normal
// resolution 0x0409 has tabs of 122 and a panel of 125, while 0x0407 has 145 and 175.
TEST(PageLayoutTables, StripPanelWidthByLanguageAndScreen) {
  struct Case {
    WORD lang;
    int high, medium, normal;
  } cases[] = {{0x0403, 203, 163, 149}, {0x0406, 203, 163, 154}, {0x0407, 225, 185, 175}, {0x0408, 243, 183, 173},
               {0x0410, 203, 163, 144}, {0x040C, 168, 148, 135}, {0x0414, 203, 170, 144}, {0x0419, 203, 163, 153},
               {0x0409, 158, 138, 125}, {0x0405, 158, 138, 125}};
  for (const Case& c : cases) {
    EXPECT_EQ(zv::ui::StripPanelWidth(c.lang, DpiClass::kHigh), c.high) << c.lang;
    EXPECT_EQ(zv::ui::StripPanelWidth(c.lang, DpiClass::kMedium), c.medium) << c.lang;
    EXPECT_EQ(zv::ui::StripPanelWidth(c.lang, DpiClass::kNormal), c.normal) << c.lang;
  }
}

class PageFontTest : public PageSheetTest {};

TEST_F(PageFontTest, FontByLanguageAndOverride) {
  struct Case {
    WORD lang;
    // Whether the language is given by the setup record instead of by pd->language.
    bool override_;
    int charset, points;
    std::u16string face;
  } cases[] = {
      {0x0409, false, 1, 8, u"Segoe UI"},  {0x0411, false, 128, 9, u"Ms UI Gothic"},
      {0x0412, false, 129, 9, u"Gulim"},   {0x041E, false, 222, 8, u"Microsoft Sans Serif"},
      {0x00C0, false, 134, 9, u"Simsun"},  {0x00C1, false, 136, 9, u"PMingliu"},
      {0x0407, false, 1, 8, u"Segoe UI"},  {0x0405, false, 1, 8, u"Microsoft Sans Serif"},
      {0x0C0C, false, 1, 8, u"Microsoft Sans Serif"},
      // The setup record's language wins over the UI language.
      {0x0411, true, 128, 9, u"Ms UI Gothic"},
  };
  for (const Case& c : cases) {
    if (c.override_) {
      // The UI language is set to one with a different font, so the expected face can only come
      // from the setup record's language.
      pd->language = 0x0409;
      pd->setup_.bUserSetChange = 1;
      pd->setup_.dwUserLangID = c.lang;
    } else {
      pd->language = c.lang;
      // The rows share one pd, so the flag has to be cleared or an earlier override would still
      // hold.
      pd->setup_.bUserSetChange = 0;
    }
    // The font getters below report what this call chose, so it must run after the languages are
    // set.
    ui->ChooseUIFont();
    EXPECT_EQ(ui->FontCharset(), c.charset) << std::hex << c.lang;
    EXPECT_EQ(ui->FontPoints(), c.points) << std::hex << c.lang;
    EXPECT_EQ(std::u16string(ui->WideFace()), c.face) << std::hex << c.lang;
  }
}

class PageBuilderTest : public PageSheetTest {};

// Opens a sheet that starts with a main tab and checks the strip's style, the two window
// procedures put in place, and the order of the size messages sent on the way.
TEST_F(PageBuilderTest, FirstMainTabTurnsTheStripVerticalWithTwoItemSizes) {
  AddTabs({6000, 6000, 6001});
  pd->language = 0x0409;
  std::vector<zv::ui::SpiedMessage> sizes;
  {
    // The spy must exist before the sheet is made, since the item sizes are set while the first
    // page is built. Its scope closes before the results are checked.
    zv::ui::MessageSpy spy;
    // The first two arguments choose the kind of sheet: true with 1 is an application's document
    // sheet, true with 0 the user-default document sheet, and false with 0 a device sheet. The
    // function passed in acts as the user while the sheet is open.
    RunSheet(true, 1, [&](HWND sheet) {
      HWND tab = PropSheet_GetTabControl(sheet);
      ASSERT_NE(tab, nullptr);
      // All bits of the mask have to be set, TCS_VERTICAL among them; further style bits do not
      // matter.
      EXPECT_EQ(GetWindowLongPtrW(tab, GWL_STYLE) & 0x3480, 0x3480);
      EXPECT_NE(GetWindowLongPtrW(sheet, GWL_EXSTYLE) & WS_EX_CONTEXTHELP, 0);
      EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(sheet, GWLP_WNDPROC)), zv::ui::SheetSubclassProc);
      EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(tab, GWLP_WNDPROC)), zv::ui::TabStripSubclassProc);
      EXPECT_EQ(GetWindowLongPtrW(sheet, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(ui.get()));
      for (const auto& m : spy.Take())
        if (m.msg == TCM_SETITEMSIZE) sizes.push_back(m);
    });
  }
  // English at normal resolution: 40 x 122, then tab item 1's height + 11
  // by its width (the strip's tabs are 40 long and 122 wide by then).
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0].lParam, MAKELPARAM(40, 122));
  EXPECT_EQ(sizes[1].lParam, MAKELPARAM(51, 122));
}

// The strip's items get their size with the first page: the pages built
// later leave them as they are, so the tabs' texts stay where they are from
// page to page.
TEST_F(PageBuilderTest, TheStripKeepsItsItemSizeFromPageToPage) {
  AddTabs({6000, 6001, 6002});
  pd->language = 0x0409;
  RunSheet(true, 1, [&](HWND sheet) {
    HWND tab = PropSheet_GetTabControl(sheet);
    ASSERT_NE(tab, nullptr);
    RECT first{};
    // Tab 1's rectangle as the first page left it is the reference for the later page changes.
    ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&first)));
    // Pages 1 and 2 are built on their first visit; the way back to 0 and the second visit to 2
    // cover pages that exist already.
    for (int page : {1, 2, 0, 2}) {
      ASSERT_TRUE(zv::ui::SelectSheetPage(sheet, page));
      RECT now{};
      ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&now)));
      EXPECT_EQ(now.bottom - now.top, first.bottom - first.top) << page;
      EXPECT_EQ(now.top, first.top) << page;
    }
  });
}

// Neither tab is a main one, so the strip stays horizontal and the sheet keeps its own window
// procedure. The overlay and the About control must not depend on that change.
TEST_F(PageBuilderTest, ADeviceSheetOfOtherTabsKeepsItsHorizontalTabs) {
  AddTabs({15, 20});
  RunSheet(false, 0, [&](HWND sheet) {
    HWND tab = PropSheet_GetTabControl(sheet);
    EXPECT_EQ(GetWindowLongPtrW(tab, GWL_STYLE) & TCS_VERTICAL, 0);
    EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(sheet, GWLP_WNDPROC)), zv::ui::SheetSubclassProc);
    // The rest of the page is built all the same.
    EXPECT_NE(ui->Pages()[0].hOverlay, nullptr);
    EXPECT_NE(GetDlgItem(sheet, zv::ui::kAboutControlId), nullptr);
  });
}

// The change hangs on the building of a main page, not on the opening of the sheet: page 20 comes
// up first and leaves the strip horizontal, and the first visit to page 6000 turns it.
TEST_F(PageBuilderTest, TheStripTurnsVerticalOnlyWhenAMainTabIsFirstBuilt) {
  AddTabs({20, 6000});
  RunSheet(true, 1, [&](HWND sheet) {
    HWND tab = PropSheet_GetTabControl(sheet);
    EXPECT_EQ(GetWindowLongPtrW(tab, GWL_STYLE) & TCS_VERTICAL, 0) << "the Render page came first";
    ASSERT_TRUE(zv::ui::SelectSheetPage(sheet, 1));
    EXPECT_EQ(GetWindowLongPtrW(tab, GWL_STYLE) & 0x3480, 0x3480);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(sheet, GWLP_WNDPROC)), zv::ui::SheetSubclassProc);
  });
}

TEST_F(PageBuilderTest, EachPageGetsItsOverlayAndItsControlSets) {
  // Three control sets but two pages: the sets with the same number next to each other share a
  // page, so pages[0] holds sets 0 and 1 and pages[1] holds set 2.
  AddTabs({6000, 6000, 6001});
  RunSheet(true, 1, [&](HWND sheet) {
    const auto& pages = ui->Pages();
    ASSERT_EQ(pages.size(), 2u);
    HWND page0 = zv::ui::SheetCurrentPage(sheet);
    HWND overlay = pages[0].hOverlay;
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(GetParent(overlay), page0);
    EXPECT_EQ(ClassOf(overlay), u"JtPropOverlay32");
    EXPECT_EQ(zv::ui::Text(overlay), u"JtPropPage0");
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(overlay, GWL_STYLE)) & 0x50010000u, 0x50010000u);
    EXPECT_EQ(GetWindowLongPtrW(overlay, GWL_EXSTYLE) & 0x10000, 0x10000);
    EXPECT_EQ(sets[0]->shownIn_, overlay);
    EXPECT_EQ(sets[1]->shownIn_, overlay);
    EXPECT_EQ(sets[2]->shownIn_, nullptr) << "page 1 is not made yet";
    EXPECT_EQ(ui->GetSheetWindow(), sheet);
    EXPECT_EQ(ui->GetPageMode(), 1);
    // A page's overlay and control sets are made on its first visit, so set 2 has a parent window
    // only from here on.
    ASSERT_TRUE(zv::ui::SelectSheetPage(sheet, 1));
    EXPECT_EQ(sets[2]->shownIn_, pages[1].hOverlay);
    EXPECT_EQ(zv::ui::Text(pages[1].hOverlay), u"JtPropPage1");
  });
  // Each set learned the sheet kind before it was shown.
  const auto l = Take();
  // Gives the place of a call's first entry in the log. A call that is not there gets the log's
  // length, so a missing SetState fails the comparison below.
  auto at = [&l](const std::string& s) { return std::find(l.begin(), l.end(), s) - l.begin(); };
  EXPECT_LT(at("set0.SetState(1)"), at("set0.Show"));
  EXPECT_LT(at("set2.SetState(1)"), at("set2.Show"));
}

// The picture appears only when there is a model header and the flag in dword 190 is clear; a set
// flag or a missing header gives a button with text. Both kinds share the place and the parent and
// differ in size.
TEST_F(PageBuilderTest, AboutPictureOrButtonByModelFlag) {
  struct Case {
    bool header;
    DWORD flags190;
    WORD lang;
    std::u16string cls;
    std::u16string text;
    // Pixels by which the button is wider than Cancel; only the right-to-left language 0x0401 has
    // any.
    int extraWidth;
  } cases[] = {
      {true, 0, 0x0409, u"Static", u"", 0},
      {true, 0x08000000u, 0x0409, u"Button", u"About...", 0},
      {false, 0, 0x0409, u"Button", u"About...", 0},
      {true, 0x08000000u, 0x0401, u"Button", u"...About", 10},
      {true, 0x08000000u, 0x0407, u"Button", u"About...", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lang) + " " + std::to_string(c.flags190));
    // Starts the row afresh, so the settings on pd have to be written after this call.
    Renew();
    pd->hasHeader = c.header;
    pd->SetHeaderDword(190, c.flags190);
    pd->language = c.lang;
    AddTabs({6000});
    RunSheet(true, 1, [&](HWND sheet) {
      HWND about = GetDlgItem(sheet, zv::ui::kAboutControlId);
      ASSERT_NE(about, nullptr);
      // The control is a child of the sheet and not of a page, so it does not go away with the
      // page it was made for.
      EXPECT_EQ(GetParent(about), sheet);
      EXPECT_EQ(ClassOf(about), c.cls);
      EXPECT_EQ(zv::ui::Text(about), c.text);
      EXPECT_EQ(ui->GetAboutWindow(), about);
      EXPECT_TRUE(IsWindowVisible(about));
      const RECT ok = RectIn(sheet, GetDlgItem(sheet, IDOK));
      const RECT cancel = RectIn(sheet, GetDlgItem(sheet, IDCANCEL));
      const RECT a = RectIn(sheet, about);
      // The left margin repeats the gap between OK and Cancel: if OK ends at 200 and Cancel begins
      // at 206, the control starts at 6.
      EXPECT_EQ(a.left, cancel.left - ok.right);
      EXPECT_EQ(a.top, cancel.top);
      if (c.cls == u"Static") {
        // The About picture is 48 x 20 (one column more for the control).
        EXPECT_EQ(a.right - a.left, 49);
        EXPECT_EQ(a.bottom - a.top, 20);
        EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(about, GWLP_WNDPROC)), zv::ui::BrandPictureProc);
        ASSERT_NE(ui->BrandPicture(), nullptr);
        // Its bottom-right colour is the see-through one: black in the
        // image, set in the mask.
        const ::CTransparentBitmap* picture = ui->BrandPicture();
        ASSERT_NE(picture->Image(), nullptr);
        ASSERT_NE(picture->Mask(), nullptr);
        EXPECT_EQ(picture->Size().bmWidth, 48);
        EXPECT_EQ(picture->Size().bmHeight, 20);
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, picture->Mask());
        // Pixels count from 0, so (47, 19) is the bottom-right one of a 48 x 20 bitmap.
        EXPECT_EQ(GetPixel(mem, 47, 19), RGB(255, 255, 255));
        SelectObject(mem, picture->Image());
        EXPECT_EQ(GetPixel(mem, 47, 19), RGB(0, 0, 0));
        // The DC's own bitmap goes back in before the DC is deleted, because the image and the
        // mask belong to the picture and must not stay selected here.
        SelectObject(mem, old);
        DeleteDC(mem);
      } else {
        EXPECT_EQ(a.right - a.left, cancel.right - cancel.left + c.extraWidth);
        EXPECT_EQ(a.bottom - a.top, cancel.bottom - cancel.top);
      }
    });
  }
}

// With no bitmap the picture control is still made, so code that looks it up by its id finds a
// window.
TEST_F(PageBuilderTest, WithoutTheAboutBitmapThePictureControlIsOneByNothing) {
  // A library instance without the pictures: the stand-in resource module.
  const std::string path = ZV_UI_RESMODULE_PATH;
  // The path is widened character by character, which holds for plain ASCII paths only.
  HMODULE other = LoadLibraryW(std::u16string(path.begin(), path.end()).c_str());
  ASSERT_NE(other, nullptr);
  // The manager of the fixture is replaced by one that takes its resources from the other module;
  // pd outlives it and is attached to the new one.
  ui.reset();
  ui = std::make_unique<PageUIManager>(reinterpret_cast<HINSTANCE>(other));
  ui->AttachPrinterData(pd);
  AddTabs({6000});
  RunSheet(true, 1, [&](HWND sheet) {
    HWND about = GetDlgItem(sheet, zv::ui::kAboutControlId);
    ASSERT_NE(about, nullptr);
    const RECT a = RectIn(sheet, about);
    // The same extra column as for the real picture: 48 becomes 49 there, and 0 becomes 1 here.
    EXPECT_EQ(a.right - a.left, 1);
    EXPECT_EQ(a.bottom - a.top, 0);
  });
  // The manager takes its resources from the library, so it has to go before the library is
  // unloaded.
  ui.reset();
  FreeLibrary(other);
}

// Only the stored value 1 closes the sheet; 0 and 2 let it open. The value is removed in all three
// rows, so a cancelled choice cannot close the next sheet too.
TEST_F(PageBuilderTest, ACancelledUniversalModelChoiceClosesTheSheet) {
  struct Case {
    DWORD value;
    bool closes;
  } cases[] = {{1, true}, {0, false}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Renew();
    pd->universal = true;
    const BYTE* p = reinterpret_cast<const BYTE*>(&c.value);
    // The value is stored as the four raw bytes of a DWORD.
    pd->userValues["UniversalDriverCancel"].assign(p, p + 4);
    AddTabs({6000});
    bool ran = false;
    // The last argument is false for the row whose sheet is expected to close by itself before the
    // user's part runs.
    RunSheet(true, 1, [&](HWND) { ran = true; }, 110, !c.closes);
    EXPECT_EQ(pd->userValues.count("UniversalDriverCancel"), 0u) << "deleted whatever its value";
    // A closed sheet ends before the user could do anything in it.
    EXPECT_EQ(ran, !c.closes);
  }
}

// Each row puts the model's name where the caption has the printer's name. The rows differ in
// where the name comes from, what is put before it and whether an addition follows it.
TEST_F(PageBuilderTest, TheUniversalCaptionNamesTheSelectedModel) {
  struct Case {
    std::u16string selected;
    // Used when no model is selected; the selected name is empty in the one row that fills this.
    std::u16string stored;  // "UniversalModelName"
    // Put before the model's name, unless flag 0x08000000 in dword 190 suppresses it or dword 194
    // selects another word.
    std::string prefix;
    DWORD flags190, word194;
    // Without a model file the name gets " ZV" behind it.
    bool modelFile;
    // For the last row, the caption has 29 characters and the printer's name 17, so the first 12,
    // "Settings of ", stay and the model's name follows them.
    std::u16string caption, expected;
  } cases[] = {
      {u"Quel 5200", u"", "", 0, 0, true, u"Page Test Printer Printing Preferences",
       u"Quel 5200 Printing Preferences"},
      {u"Quel 5200", u"", "", 0, 0, false, u"Page Test Printer Printing Preferences",
       u"Quel 5200 ZV Printing Preferences"},
      {u"Quel 5200", u"", "Morvade ", 0, 0, true, u"Page Test Printer Printing Preferences",
       u"Morvade Quel 5200 Printing Preferences"},
      {u"Quel 5200", u"", "Morvade ", 0x08000000u, 0, true, u"Page Test Printer Printing Preferences",
       u"Quel 5200 Printing Preferences"},
      {u"Quel 5200", u"", "Morvade ", 0, 1, true, u"Page Test Printer Printing Preferences",
       u"Palvenor Quel 5200 Printing Preferences"},
      {u"", u"Quel 7100", "", 0, 0, true, u"Page Test Printer Printing Preferences",
       u"Quel 7100 Printing Preferences"},
      // The printer's name later in the caption: the caption's head, then
      // the model (as many characters as the name cut from the end).
      {u"Quel 5200", u"", "", 0, 0, true, u"Settings of Page Test Printer", u"Settings of Quel 5200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.expected.begin(), c.expected.end()));
    Renew();
    pd->universal = true;
    pd->selectedModel = c.selected;
    pd->printerValues.clear();
    if (!c.stored.empty()) {
      const BYTE* p = reinterpret_cast<const BYTE*>(c.stored.c_str());
      // The name is stored as UTF-16 together with its terminator: nine characters take (9 + 1) *
      // 2 = 20 bytes.
      pd->printerValues["UniversalModelName"].assign(p, p + (c.stored.size() + 1) * 2);
    }
    pd->listPrefix = c.prefix;
    pd->SetHeaderDword(190, c.flags190);
    pd->SetHeaderDword(194, c.word194);
    pd->modelFile = c.modelFile;
    // The caption is given to the sheet when it is made, so it has to be set before RunSheet.
    caption = c.caption;
    AddTabs({6000});
    RunSheet(true, 1, [&](HWND sheet) { EXPECT_EQ(zv::ui::Text(sheet), c.expected); });
  }
}

}  // namespace

namespace {

// Sets the system language for the life of the object. The destructor removes the setting rather
// than putting an earlier value back, so two of these must not be nested.
struct SystemLanguage {
  explicit SystemLanguage(const char* id) { zv::settings::Set("SystemLanguage", id); }
  ~SystemLanguage() { zv::settings::Clear("SystemLanguage"); }
};

// Here the system's language decides, not pd->language. The head of the old caption, "Settings
// of", is dropped, and string 8440, a space and the model's name take its place.
TEST_F(PageBuilderTest, ARomanianSystemPutsItsCaptionBeforeTheModel) {
  SystemLanguage romanian("0x0418");
  pd->strings[8440] = u"Preferin\u021Be";
  pd->universal = true;
  pd->selectedModel = u"Quel 5200";
  caption = u"Settings of Page Test Printer";
  AddTabs({6000});
  RunSheet(true, 1, [&](HWND sheet) { EXPECT_EQ(zv::ui::Text(sheet), u"Preferin\u021Be Quel 5200"); });
}

// Only the system language is set to 0x0401 here, which is enough to widen the button by 10
// pixels. Its left edge still follows the gap between OK and Cancel, so the extra width goes to
// the right.
TEST_F(PageBuilderTest, ARightToLeftSystemMovesTheAboutButton) {
  SystemLanguage arabic("0x0401");
  pd->SetHeaderDword(190, 0x08000000u);  // an About button
  AddTabs({6000});
  RunSheet(true, 1, [&](HWND sheet) {
    HWND about = GetDlgItem(sheet, zv::ui::kAboutControlId);
    ASSERT_NE(about, nullptr);
    const RECT ok = RectIn(sheet, GetDlgItem(sheet, IDOK));
    const RECT cancel = RectIn(sheet, GetDlgItem(sheet, IDCANCEL));
    const RECT a = RectIn(sheet, about);
    EXPECT_EQ(a.left, cancel.left - ok.right);
    EXPECT_EQ(a.right - a.left, cancel.right - cancel.left + 10);
    EXPECT_EQ(a.bottom - a.top, cancel.bottom - cancel.top);
  });
}

}  // namespace
