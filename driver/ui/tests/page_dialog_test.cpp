// The page dialog procedure as a user drives the sheet: the Apply button of
// a user-default sheet, page changes the control sets refuse, the control
// ids passed on with activation, the colour-data copy through Apply, OK and
// Cancel, and the About control on the Device tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "page_sheet_fixture.h"
#include "framework/model_header.h"
#include "model_flag_words_support.h"
#include "framework/module_mgr_impl.h"
#include "platform/loader.h"
#include "platform/prsht.h"
#include "platform/settings.h"
#include "platform/ui_test.h"
#include "ui/page_dialog.h"
#include "ui/ui_manager.h"

namespace {

using namespace zvtest::ui;
namespace mh = model_header;

class PageDialogTest : public PageSheetTest {
 protected:
  // The button places relative to the sheet, so that sheets opened one after another can be
  // compared.
  struct Buttons {
    RECT ok, cancel, apply;
    bool applyShown;
  };
  static Buttons ReadButtons(HWND sheet) {
    HWND apply = GetDlgItem(sheet, zv::ui::kApplyButtonId);
    return Buttons{RectIn(sheet, GetDlgItem(sheet, IDOK)), RectIn(sheet, GetDlgItem(sheet, IDCANCEL)),
                   RectIn(sheet, apply), IsWindowVisible(apply) != 0};
  }
  // The bytes of the text without its terminator, so "before" is stored as 6 bytes.
  static std::vector<BYTE> Bytes(const char* s) { return std::vector<BYTE>(s, s + std::strlen(s)); }
  // Sends a page the notification the property sheet would send, with the sheet as its source and
  // the id in both wParam and idFrom. The message is handled before the call returns, so the log
  // can be read at once.
  static LRESULT Notify(HWND page, UINT code, UINT_PTR id, LPARAM lParam = 0) {
    PSHNOTIFY n{};
    n.hdr.hwndFrom = GetParent(page);
    n.hdr.idFrom = id;
    n.hdr.code = code;
    n.lParam = lParam;
    return SendMessageW(page, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&n));
  }
};

// The device sheet serves as the reference: on the user-default sheet Cancel has to stand where
// Apply was, and OK where Cancel was. An application's sheet is opened in between to show that it
// is not affected.
TEST_F(PageDialogTest, AUserDefaultDocumentSheetHasNoApply) {
  AddTabs({6000, 6001});
  Buttons device{};
  RunSheet(false, 0, [&](HWND sheet) { device = ReadButtons(sheet); });
  ASSERT_TRUE(device.applyShown) << "a device sheet keeps Apply";
  Renew();
  AddTabs({6000, 6001});
  Buttons application{};
  RunSheet(true, 1, [&](HWND sheet) { application = ReadButtons(sheet); });
  EXPECT_TRUE(application.applyShown) << "an application's document sheet keeps Apply";
  Renew();
  AddTabs({6000, 6001});
  RunSheet(true, 0, [&](HWND sheet) {
    const Buttons b = ReadButtons(sheet);
    EXPECT_FALSE(b.applyShown);
    // Each button moved one place to the right, keeping its size.
    EXPECT_EQ(b.cancel.left, device.apply.left);
    EXPECT_EQ(b.cancel.top, device.apply.top);
    EXPECT_EQ(b.ok.left, device.cancel.left);
    EXPECT_EQ(b.cancel.right - b.cancel.left, device.cancel.right - device.cancel.left);
    EXPECT_EQ(b.ok.right - b.ok.left, device.ok.right - device.ok.left);
    // The second page leaves them where they are.
    ASSERT_TRUE(zv::ui::SelectSheetPage(sheet, 1));
    // The move is done once for the sheet. If each new page repeated it, the buttons would wander
    // one more place to the right.
    const Buttons after = ReadButtons(sheet);
    EXPECT_EQ(after.cancel.left, b.cancel.left);
    EXPECT_EQ(after.ok.left, b.ok.left);
  });
}

// Makes a control set refuse, tries to leave, then allows it and tries again. The second half
// shows that a refusal does not stick.
TEST_F(PageDialogTest, AControlSetThatRefusesToLeaveKeepsThePage) {
  AddTabs({6000, 6001});
  RunSheet(true, 1, [&](HWND sheet) {
    sets[0]->refuseLeave_ = true;
    HWND page0 = zv::ui::SheetCurrentPage(sheet);
    // The result is not asserted, because this change is meant to fail; the page index and window
    // below show that it did.
    zv::ui::SelectSheetPage(sheet, 1);
    EXPECT_EQ(zv::ui::SheetPageIndex(sheet), 0);
    EXPECT_EQ(zv::ui::SheetCurrentPage(sheet), page0);
    // A dialog procedure answers PSN_KILLACTIVE through DWLP_MSGRESULT: a non-zero value tells the
    // sheet to stay on the page.
    EXPECT_EQ(GetWindowLongPtrW(page0, DWLP_MSGRESULT), 1);
    sets[0]->refuseLeave_ = false;
    ASSERT_TRUE(zv::ui::SelectSheetPage(sheet, 1));
    EXPECT_EQ(zv::ui::SheetPageIndex(sheet), 1);
    // The answer has to be written as 0 again, or the value left by the refusal would go on
    // holding the page.
    EXPECT_EQ(GetWindowLongPtrW(page0, DWLP_MSGRESULT), 0);
  });
}

// A notification's id reaches the control sets only if it is on the list for its kind; other ids
// arrive as 0. The two lists differ: 30000 and 1016 are passed on when a page is activated but
// become 0 when it is left.
TEST_F(PageDialogTest, ActivationPassesOnOnlyTheKnownControlIds) {
  AddTabs({6000});
  RunSheet(true, 1, [&](HWND sheet) {
    HWND page = zv::ui::SheetCurrentPage(sheet);
    struct Case {
      UINT code;
      UINT_PTR id;
      std::string expected;
    } cases[] = {
        {PSN_SETACTIVE, 30000, "set0.Activate(30000)"}, {PSN_SETACTIVE, 1009, "set0.Activate(1009)"},
        {PSN_SETACTIVE, 1016, "set0.Activate(1016)"},   {PSN_SETACTIVE, 1017, "set0.Activate(1017)"},
        {PSN_SETACTIVE, 5126, "set0.Activate(5126)"},   {PSN_SETACTIVE, 1001, "set0.Activate(0)"},
        {PSN_KILLACTIVE, 5126, "set0.DeActivate(5126)"}, {PSN_KILLACTIVE, 1009, "set0.DeActivate(1009)"},
        {PSN_KILLACTIVE, 30000, "set0.DeActivate(0)"},  {PSN_KILLACTIVE, 1016, "set0.DeActivate(0)"},
    };
    for (const Case& c : cases) {
      // Empties the log, so that neither the sheet's own activation nor the row before can satisfy
      // the check.
      Take();
      Notify(page, c.code, c.id);
      const auto l = Take();
      EXPECT_NE(std::find(l.begin(), l.end(), c.expected), l.end()) << c.expected;
    }
  });
}

// The value goes from "before" to "applied" to "changed" and back to "before": Cancel undoes what
// Apply had already accepted, because the copy dates from the opening of the sheet.
TEST_F(PageDialogTest, ApplyThenCancelRestoresTheColourDataOfBeforeTheSheet) {
  AddTabs({6000, 6001});
  pd->printerValues["ZVColorData2"] = Bytes("before");
  RunSheet(true, 1, [&](HWND sheet) {
    EXPECT_EQ(pd->printerValues["ZVColorData2_Backup"], Bytes("before"));
    pd->printerValues["ZVColorData2"] = Bytes("applied");
    // Marks the page as changed, which is what enables the Apply button; a disabled button could
    // not be pressed.
    PropSheet_Changed(sheet, zv::ui::SheetCurrentPage(sheet));
    ASSERT_TRUE(zv::ui::PressSheetButton(sheet, zv::ui::kApplyButtonId));
    // Another page's activation does not refresh the copy.
    ASSERT_TRUE(zv::ui::SelectSheetPage(sheet, 1));
    EXPECT_EQ(pd->printerValues["ZVColorData2_Backup"], Bytes("before"));
    pd->printerValues["ZVColorData2"] = Bytes("changed");
    ASSERT_TRUE(zv::ui::PressSheetButton(sheet, IDCANCEL));
  });
  EXPECT_EQ(pd->printerValues["ZVColorData2"], Bytes("before"));
  // Counted rather than read with [], which would itself create the missing entry.
  EXPECT_EQ(pd->printerValues.count("ZVColorData2_Backup"), 0u);
  EXPECT_EQ(pd->userValues.count("ZVColorData2"), 0u) << "a local printer keeps it in printer data";
}

// OK keeps the value chosen in the sheet and removes the copy. The copy in the per-user store goes
// as well, although this printer keeps its own data in the other store.
TEST_F(PageDialogTest, OkDropsTheCopyFromBothStores) {
  AddTabs({6000});
  pd->printerValues["ZVColorData2"] = Bytes("before");
  pd->userValues["ZVColorData2_Backup"] = Bytes("stale per-user copy");
  RunSheet(true, 1, [&](HWND sheet) {
    pd->printerValues["ZVColorData2"] = Bytes("chosen");
    Take();
    ASSERT_TRUE(zv::ui::PressSheetButton(sheet, IDOK));
  });
  EXPECT_EQ(pd->printerValues["ZVColorData2"], Bytes("chosen"));
  EXPECT_EQ(pd->printerValues.count("ZVColorData2_Backup"), 0u);
  EXPECT_EQ(pd->userValues.count("ZVColorData2_Backup"), 0u);
}

// The rows separate three outcomes: the value stays as it was, is set to 1, or is deleted. Setting
// needs mode 2, the shell as host, the colour flag and a generation from 33 for family 1, 28 for
// family 2 or 30 for family 3. With these met, another PDL or raster mode deletes the value
// instead.
TEST_F(PageDialogTest, OkKeepsTheSubDeviceValueOnlyForTheShellsSheetOfANewColourModel) {
  enum Result { kUntouched, kSet, kDeleted };
  struct Case {
    const char* name;
    DWORD mode;
    // The path of the program that shows the sheet. Only the shell's file name counts, in upper or
    // lower case.
    const char* image;
    mdtest::FlagList flags;
    DWORD family, generation;
    bool generationIn250;
    BYTE pdl;
    // Only bit 0 matters: 1 deletes the value, while 0xFFFE has the other low bits set and still
    // sets it.
    DWORD rasterFlags;
    Result result;
  } cases[] = {
      {"family 1 gen 33", 2, "C:\\Windows\\Explorer.EXE", {mh::kColorDevice}, 1, 33, true, 3, 0, kSet},
      {"family 1 gen 32", 2, "C:\\Windows\\explorer.exe", {mh::kColorDevice}, 1, 32, true, 3, 0, kUntouched},
      {"family 2 gen 28", 2, "C:\\Windows\\explorer.exe", {mh::kColorDevice}, 2, 28, true, 3, 0, kSet},
      {"family 2 gen 27", 2, "C:\\Windows\\explorer.exe", {mh::kColorDevice}, 2, 27, true, 3, 0, kUntouched},
      {"family 3 gen 30", 2, "C:\\Windows\\explorer.exe", {mh::kColorDevice}, 3, 30, true, 3, 0, kSet},
      {"family 3 gen 29", 2, "C:\\Windows\\explorer.exe", {mh::kColorDevice}, 3, 29, true, 3, 0, kUntouched},
      // Four bits of +194 hold at most 15: only +250 reaches the thresholds.
      {"family 1 gen 15 in +194", 2, "C:\\Windows\\explorer.exe", {mh::kColorDevice}, 1, 15, false, 3, 0, kUntouched},
      {"family 4", 2, "C:\\Windows\\explorer.exe", {mh::kColorDevice}, 4, 60, true, 3, 0, kUntouched},
      {"not bit 0 of +190", 2, "C:\\Windows\\explorer.exe", {mdtest::kUnassignedFlag}, 1, 40, true, 3, 0, kUntouched},
      {"another program", 2, "C:\\Program Files\\Writer\\writer.exe", {mh::kColorDevice}, 1, 40, true, 3, 0,
       kUntouched},
      {"mode 0", 0, "C:\\Windows\\explorer.exe", {mh::kColorDevice}, 1, 40, true, 3, 0, kUntouched},
      {"mode 1", 1, "C:\\Windows\\explorer.exe", {mh::kColorDevice}, 1, 40, true, 3, 0, kUntouched},
      {"another PDL", 2, "C:\\Windows\\explorer.exe", {mh::kColorDevice}, 1, 40, true, 2, 0, kDeleted},
      {"raster mode", 2, "C:\\Windows\\explorer.exe", {mh::kColorDevice}, 1, 40, true, 3, 1, kDeleted},
      {"other raster bits", 2, "C:\\Windows\\explorer.exe", {mh::kColorDevice}, 1, 40, true, 3, 0xFFFE, kSet},
  };
  // The value starts as 7, so a row that leaves it alone can be told from one that writes 1 and
  // from one that deletes it.
  const std::vector<BYTE> earlier{7, 0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Renew();
    AddTabs({6000});
    zv::settings::ScopedSetting host("HostImage", c.image);
    // Renew has made a new manager, so the mode is set for each row, before the sheet opens.
    ui->SetSubDeviceMode(c.mode);
    pd->SetHeaderDword(190, mdtest::WordOf(c.flags, 190));
    // The generation sits in bits 9 to 12 of +194, or in +250 when bit 30
    // of +198 says so; the other place holds one that fails.
    pd->SetHeaderDword(194, (c.family << 5) | ((c.generationIn250 ? 1 : c.generation) << 9));
    pd->SetHeaderDword(198, c.generationIn250 ? (1u << 30) : 0);
    // With bit 30 clear, +250 holds 40, which would pass family 1's limit of 33 if it were read.
    // The untouched value in that row shows that the 15 in +194 was used. In the other rows +194
    // holds a generation of 1, too low for any family.
    pd->SetHeaderDword(250, c.generationIn250 ? c.generation : 40);
    pd->setup_.bPdlId = c.pdl;
    pd->setup_.dwRasterFlags = c.rasterFlags;
    pd->userValues["TPDLSubDevSet"] = earlier;
    RunSheet(true, 1, [&](HWND sheet) { ASSERT_TRUE(zv::ui::PressSheetButton(sheet, IDOK)); });
    switch (c.result) {
      case kUntouched:
        EXPECT_EQ(pd->userValues["TPDLSubDevSet"], earlier);
        break;
      case kSet:
        EXPECT_EQ(pd->userValues["TPDLSubDevSet"], (std::vector<BYTE>{1, 0, 0, 0}));
        break;
      case kDeleted:
        EXPECT_EQ(pd->userValues.count("TPDLSubDevSet"), 0u);
        break;
    }
    EXPECT_EQ(pd->printerValues.count("TPDLSubDevSet"), 0u) << "a per-user value only";
  }
}

// A copy found on opening comes from a sheet that did not finish, so it holds the older state and
// must not be overwritten with the current value. The rows repeat this for the two stores: printer
// data for a local printer, user data for a client.
TEST_F(PageDialogTest, ALeftOverCopyIsNotRefreshedAndCancelRestoresIt) {
  struct Case {
    bool client;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.client);
    Renew();
    AddTabs({6000});
    pd->client = c.client;
    // Bound after Renew and after the client switch is set, so that it refers to the store this
    // row's sheet uses.
    auto& store = c.client ? pd->userValues : pd->printerValues;
    store["ZVColorData2"] = Bytes("current");
    store["ZVColorData2_Backup"] = Bytes("older");
    RunSheet(true, 1, [&](HWND sheet) {
      EXPECT_EQ(store["ZVColorData2_Backup"], Bytes("older"));
      ASSERT_TRUE(zv::ui::PressSheetButton(sheet, IDCANCEL));
    });
    EXPECT_EQ(store["ZVColorData2"], Bytes("older"));
    EXPECT_EQ(store.count("ZVColorData2_Backup"), 0u);
  }
}

// Leaving the first tab, 15, sends the About control a hide and then a show; leaving tab 20 sends
// it neither. The control ends up visible both times, so only the messages reveal the difference.
TEST_F(PageDialogTest, LeavingTheDeviceTabHidesTheAboutControlUntilTheNextPageShows) {
  AddTabs({15, 20});
  RunSheet(false, 0, [&](HWND sheet) {
    HWND about = GetDlgItem(sheet, zv::ui::kAboutControlId);
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(IsWindowVisible(about));
    // Watches the About control alone and starts after the sheet is open, so the showing at the
    // start is not recorded.
    zv::ui::MessageSpy spy(about);
    ASSERT_TRUE(zv::ui::SelectSheetPage(sheet, 1));
    std::vector<WPARAM> shows;
    for (const auto& m : spy.Take())
      if (m.msg == WM_SHOWWINDOW) shows.push_back(m.wParam);
    // WM_SHOWWINDOW carries FALSE for hiding and TRUE for showing, so this fixes the order as well
    // as the number of changes.
    EXPECT_EQ(shows, (std::vector<WPARAM>{FALSE, TRUE}));
    EXPECT_TRUE(IsWindowVisible(about));
    // Leaving another tab leaves it alone.
    ASSERT_TRUE(zv::ui::SelectSheetPage(sheet, 0));
    shows.clear();
    for (const auto& m : spy.Take())
      if (m.msg == WM_SHOWWINDOW) shows.push_back(m.wParam);
    EXPECT_TRUE(shows.empty());
  });
}

// The fixture's printer data leads to no feature library here. The click must then end without
// locking the page, since there would be no closing box to unlock it again.
TEST_F(PageDialogTest, AnAboutClickWithoutTheFeatureLibraryIsIgnored) {
  pd->hasHeader = true;
  pd->SetHeaderDword(190, 0x08000000u);  // an About button
  AddTabs({6000});
  RunSheet(true, 1, [&](HWND sheet) {
    HWND about = GetDlgItem(sheet, zv::ui::kAboutControlId);
    ASSERT_NE(about, nullptr);
    Take();
    zv::ui::Click(about);
    EXPECT_FALSE(ui->IsAboutRunning());
    const auto l = Take();
    EXPECT_EQ(std::find(l.begin(), l.end(), "set0.Lock"), l.end()) << "nothing locked without the About box";
    EXPECT_TRUE(IsWindow(sheet));
  });
}

}  // namespace

namespace {

// The module manager of a printer whose UI feature library is VQFS84RE.DLL.
class FeatureModuleMgr final : public CModuleMgr {
 public:
  FeatureModuleMgr() : CModuleMgr(u"Page Test Printer") {}
  // Gives the same library name whichever module is asked for.
  LPCSTR GetModNameA(LPCSTR) override { return "VQFS84RE.DLL"; }
};

// Printer data that holds the module manager as a member, so the manager lives exactly as long as
// the data.
class AboutPrinterData final : public PagePrinterData {
 public:
  CModuleMgr* GetModuleMgr() override { return &features; }
  FeatureModuleMgr features;
};

// The counterpart with the library present: the control sets are locked before the box runs and
// unlocked after it, and the running flag is clear again once the click returns.
TEST_F(PageDialogTest, AnAboutClickRunsTheFeatureLibrarysAboutBoxWithThePageLocked) {
  const std::string path = std::string(ZV_MODULE_DIR) + "/VQFS84RE.DLL";
  HMODULE features = LoadLibraryW(std::u16string(path.begin(), path.end()).c_str());
  ASSERT_NE(features, nullptr) << zv::loader::LastLoadError();
  // The manager goes first because it is attached to the printer data deleted on the next line.
  ui.reset();
  delete pd;
  ui = std::make_unique<PageUIManager>();
  pd = new AboutPrinterData;
  // The new printer data starts without the fixture's texts, so the page title and the About text
  // are supplied here.
  pd->strings = {{6000, u"Basic"}, {19, u"About"}};
  pd->SetHeaderDword(190, 0x08000000u);  // an About button
  ui->AttachPrinterData(pd);
  AddTabs({6000});
  RunSheet(true, 1, [&](HWND sheet) {
    HWND about = GetDlgItem(sheet, zv::ui::kAboutControlId);
    ASSERT_NE(about, nullptr);
    Take();
    zv::ui::Click(about);
    EXPECT_FALSE(ui->IsAboutRunning()) << "only while the box runs";
    const auto l = Take();
    auto at = [&l](const std::string& s) { return std::find(l.begin(), l.end(), s) - l.begin(); };
    // A call missing from the log gets the log's length as its place. This assertion therefore
    // makes sure that Lock was logged before its order against Unlock is compared.
    ASSERT_LT(at("set0.Lock"), static_cast<long>(l.size()));
    EXPECT_LT(at("set0.Lock"), at("set0.Unlock"));
  });
  // Released before the library is unloaded, so that the manager's destructor still runs with the
  // library in place.
  ui.reset();
  FreeLibrary(features);
}

}  // namespace
