// Whole sheets over the test module ZvTestTabs.DLL, loaded as the UI
// manager loads the printer's modules: which pages the document, device and
// lite sheets offer (the poster and the plug-in skipped), the tab's check
// box that asks for Apply, the sub-page of a tab too wide for a row, and the
// dynamic group's "Advanced Settings" dialog.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "page_sheet_fixture.h"
#include "platform/loader.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser_controls.h"
#include "ui/ui_manager.h"

namespace {

using namespace zvtest::ui;

// Loads the records' files from the build's module folder.
struct BuildModuleLoader final : zv::ui::ModuleLoader {
  // Keeps only what follows the last backslash and looks for it in ZV_MODULE_DIR, so a
  // driver-folder path ending in "\ZvTestTabs.DLL" loads ZV_MODULE_DIR + "/ZvTestTabs.DLL". A path
  // without a backslash is kept whole, because npos + 1 wraps to 0. Characters are widened one by
  // one, so the path must be ASCII.
  HMODULE Load(const std::string& path) override {
    const std::string file = path.substr(path.find_last_of('\\') + 1);
    const std::string full = std::string(ZV_MODULE_DIR) + "/" + file;
    const std::u16string wide(full.begin(), full.end());
    return LoadLibraryW(wide.c_str());
  }
};

// The record starts zeroed and strncpy stops one byte short of each array, so both names stay
// terminated even when cut.
ModuleRecord Record(const char* file, const char* cls) {
  ModuleRecord r{};
  r.dwSize = kModuleRecordSize;
  std::strncpy(r.szModuleFile, file, sizeof r.szModuleFile - 1);
  std::strncpy(r.szControlSetClass, cls, sizeof r.szControlSetClass - 1);
  r.dwFlags = kModuleFlagActive;
  r.ullFileVersion = 0x0003000000000000ull;
  return r;
}

class TestTabsSheet : public PageSheetTest {
 protected:
  void SetUp() override {
    PageSheetTest::SetUp();
    const std::string path = ZV_UI_RESMODULE_PATH;
    resModule_ = LoadLibraryW(std::u16string(path.begin(), path.end()).c_str());
    ASSERT_NE(resModule_, nullptr) << zv::loader::LastLoadError();
    // Comes last because Prepare works on the ui and pd of the base fixture and passes on the
    // resource module loaded just above.
    Prepare();
  }
  void TearDown() override {
    // The base goes first, since pd still refers to the resource module until then; only
    // afterwards may the library be freed.
    PageSheetTest::TearDown();
    if (resModule_) FreeLibrary(resModule_);
  }
  // Kept apart from SetUp because a test that calls Renew has to apply all of this again before
  // its next sheet.
  void Prepare() {
    ui->SetModuleLoader(std::make_unique<BuildModuleLoader>());
    pd->resModule = resModule_;
    pd->pdmain.assign(sizeof(PDMAIN), 0);
    // The header is laid over the vector's bytes, so the vector must have its full size before
    // this and must not be resized while main is in use.
    auto* main = reinterpret_cast<PrivateBlockHeader*>(pd->pdmain.data());
    main->dwSignature = kPrivateBlockSignature;
    main->wMainID = kBlockIdMain;
    main->wVersion = 346;
    main->dwSize = sizeof(PDMAIN);
    // The numbers run without a gap because the manager's walk stops at the first missing one.
    // Records 1 and 4 give the main and the lite tabs; 2 names the poster class and 3 the
    // plug-in's file, and both are to be skipped.
    pd->records["FeatureSet1"] = Record("ZvTestTabs.DLL", "CZvTestTabs");
    pd->records["FeatureSet2"] = Record("ZvTestTabs.DLL", "CControlSetPoster");
    pd->records["FeatureSet3"] = Record("ZvTestPlugIn.DLL", "CZvTestTabs");
    pd->records["FeatureSet4"] = Record("ZvTestTabs.DLL", "CLiteControlSets");
  }
  std::vector<std::u16string> Titles() const {
    std::vector<std::u16string> out;
    for (DWORD i = 0; i < record.dwPageCount; ++i) out.push_back(record.szTitles[i]);
    return out;
  }
  HMODULE resModule_ = nullptr;
};

TEST_F(TestTabsSheet, EachSheetOffersItsPagesAndSkipsThePosterAndThePlugIn) {
  struct Case {
    bool document;
    bool lite;
    std::vector<std::u16string> titles;
  } cases[] = {
      {true, false, {u"Basic", u"Layout"}},
      {false, false, {u"Device", u"Render"}},
      {true, true, {u"Quick Print"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.document) + std::to_string(c.lite));
    Renew();
    Prepare();
    // Bit 14 (0x4000) switches the manager to the lite tabs. It has to be set before RunSheet,
    // because the choice is made while the control sets are loaded.
    if (c.lite) pd->setup_.dwOptionFlags |= 1u << 14;
    RunSheet(c.document, 1, [&](HWND sheet) {
      // Every page can be shown.
      for (size_t i = 0; i < c.titles.size(); ++i) ASSERT_TRUE(zv::ui::SelectSheetPage(sheet, static_cast<int>(i)));
    });
    EXPECT_EQ(Titles(), c.titles);
    EXPECT_EQ(ui->GetCollectionCount(), 2) << "the main tabs and the lite ones are kept, not the poster";
  }
}

TEST_F(TestTabsSheet, TheTestCheckBoxAsksForApplyAndTheWideTabGetsASubPage) {
  pd->language = 0x0409;
  RunSheet(true, 1, [&](HWND sheet) {
    HWND apply = GetDlgItem(sheet, zv::ui::kApplyButtonId);
    // The starting state matters: only because Apply is disabled here does its being enabled after
    // the click show that the tab reported a change.
    ASSERT_FALSE(IsWindowEnabled(apply));
    HWND overlay = ui->Pages()[0].hOverlay;
    HWND box = zv::ui::FindById(overlay, 32110);
    ASSERT_NE(box, nullptr) << zv::ui::Dump(sheet);
    ASSERT_TRUE(IsWindowEnabled(box)) << "the first Basic tab's check box";
    // Only the first Basic tab is shown: its stackable twin waits on the
    // second sub-page, the dynamic group for its own dialog.
    int shown = 0;
    // Walks the overlay's direct children and leaves out the sub-page navigation, which is a child
    // as well but not a tab.
    for (HWND child = GetWindow(overlay, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (child != ui->Pages()[0].hSubPageNav && IsWindowVisible(child)) ++shown;
    EXPECT_EQ(shown, 1) << zv::ui::Dump(overlay);
    zv::ui::Click(box);
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(IsWindowEnabled(apply)) << "the tab told the sheet it changed";

    // Layout: the second tab does not fit beside or below the first one.
    ASSERT_TRUE(zv::ui::SelectSheetPage(sheet, 1));
    const zv::ui::PageRecord& layout = ui->Pages()[1];
    EXPECT_EQ(layout.nSubPageCount, 2) << zv::ui::Dump(layout.hOverlay);
    ASSERT_NE(layout.hSubPageNav, nullptr);
    EXPECT_EQ(GetParent(layout.hSubPageNav), layout.hOverlay);
    HWND next = GetDlgItem(layout.hSubPageNav, zv::ui::kSubPageNextId);
    HWND prev = GetDlgItem(layout.hSubPageNav, zv::ui::kSubPagePrevId);
    EXPECT_FALSE(IsWindowVisible(prev));
    zv::ui::Click(next);
    // The index counts from 0 and the displayed number from 1, so sub-page 1 reads "2". As the
    // last of two it hides the next button and shows the previous one.
    EXPECT_EQ(ui->Pages()[1].nCurrentSubPage, 1);
    EXPECT_TRUE(IsWindowVisible(prev));
    EXPECT_FALSE(IsWindowVisible(next));
    EXPECT_EQ(zv::ui::Text(GetDlgItem(layout.hSubPageNav, zv::ui::kSubPageNumberId)), u"2");
    ASSERT_TRUE(zv::ui::PressSheetButton(sheet, IDOK));
  });
}

TEST_F(TestTabsSheet, TheBasicPageLooksAsRecorded) {
  pd->language = 0x0409;
  caption = u"Page Test Printer Printing Preferences";
  RunSheet(true, 1, [&](HWND sheet) {
    // Lets queued messages, painting among them, run out first, so that the comparison sees a
    // settled sheet. Setting ZV_SHEET_DUMP prints the window tree for a look at a mismatch.
    zv::ui::PumpUntilIdle();
    if (std::getenv("ZV_SHEET_DUMP")) std::fprintf(stderr, "%s\n", zv::ui::Dump(sheet).c_str());
    ExpectSheetLooksAsRecorded(sheet, "test_tabs_basic");
  });
}

class DynamicPageTest : public PageSheetTest {};

TEST_F(DynamicPageTest, TheAdvancedSettingsDialogShowsTheGroupAndTellsItHowItClosed) {
  struct Case {
    int button;
    std::string expanded;
  } cases[] = {{IDOK, "SetExpanded(1)"}, {IDCANCEL, "SetExpanded(0)"}};
  for (const Case& c : cases) {
    Renew();
    // Puts sets 1 and 2 into private group 7. With the tab ids below, set 0 is the ordinary 6000
    // page and the two sets with tab id 200 form the dynamic group that LayoutDynamicPage(sheet,
    // 7) opens.
    privateIds = {{1, 7}, {2, 7}};
    AddTabs({6000, 200, 200});
    RunSheet(true, 1, [&](HWND sheet) {
      HWND dialog = nullptr;
      std::u16string title;
      // LayoutDynamicPage returns only when the dialog has closed, so the closing command must
      // come from inside it. It is posted, not sent, so that set 2 is still shown before the
      // dialog handles the button.
      sets[1]->onShow_ = [&](HWND h) {
        dialog = h;
        title = zv::ui::Text(h);
        PostMessageW(h, WM_COMMAND, c.button, 0);
      };
      // Drops what was logged while the sheet was built; the Take after the dialog then holds only
      // the dialog's own calls.
      Take();
      EXPECT_TRUE(ui->LayoutDynamicPage(sheet, 7));
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(sets[2]->shownIn_, dialog);
      EXPECT_EQ(title, u"Advanced Settings");
      const auto l = Take();
      EXPECT_NE(std::find(l.begin(), l.end(), "set1." + c.expanded), l.end());
      EXPECT_NE(std::find(l.begin(), l.end(), "set2." + c.expanded), l.end());
    });
  }
}

}  // namespace
