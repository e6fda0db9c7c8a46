// The poster tab and the advanced poster dialog of the installed module,
// on the demo PostScript printer's settings, through the headless window
// layer: the poster sizes, the enable states, the choices written into
// block 50000 and pdMain when the tab is left, the tile-list warning, and
// the dialog's width in the user's unit. Each state is also written as a
// picture into snapshots/poster/ of the build folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/control_set_api.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/dll_cache.h"
#include "framework/module_exports.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/profile_api.h"
#include "framework/private_block.h"
#include "ghostscript_test_support.h"
#include "modal_script.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "ui/test_ui_manager.h"

namespace {

constexpr char kPrinter[] = "Morvade Demo Printer";

void Snap(HWND h, const std::string& name) {
  std::vector<uint32_t> pixels;
  int w = 0, hgt = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(h, true, &pixels, &w, &hgt));
  const zv::ui::SurfaceView view{w, hgt, static_cast<ptrdiff_t>(w) * 4,
                                 reinterpret_cast<const uint8_t*>(pixels.data())};
  std::string error;
  EXPECT_TRUE(zv::ui::WriteSnapshotPng(std::filesystem::path(ZV_SNAPSHOT_DIR) / (name + ".png"), view, &error))
      << error;
}

std::u16string ItemText(HWND h, int nId) {
  WCHAR text[400] = {};
  GetDlgItemTextW(h, nId, text, 400);
  return text;
}

class PosterPageTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(gstest::RunProgram({ZV_HOST_PATH, "demo"}), 0); }

  void SetUp() override {
    const std::u16string name = zv::Utf8ToUtf16(kPrinter);
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &hPrinter_, &access));
    ASSERT_TRUE(pd_.Setup(hPrinter_, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false));
    module_ = LoadLibraryA(ZV_MODULE_DIR "/VQPO84RE.DLL");
    ASSERT_NE(module_, nullptr);
    auto getClass = reinterpret_cast<PFN_GETCLASS>(GetProcAddress(module_, kExportGetClass));
    ASSERT_NE(getClass, nullptr);
    coln_ = static_cast<CApiCtrlSetCollection*>(getClass("CControlSetPoster", 14));
    ASSERT_NE(coln_, nullptr);
    coln_->SetPrinterData(&pd_);
    ASSERT_TRUE(coln_->CheckPrivateData(&pd_));
    tab_ = coln_->GetControlSet(0, 2);
    ASSERT_NE(tab_, nullptr);
    // The settings start without a poster, whatever a print test left in
    // the printer's defaults.
    PosterBlock* b = Block();
    ASSERT_NE(b, nullptr);
    const PrivateBlockHeader header = b->header;
    std::memset(b, 0, sizeof(*b));
    b->header = header;
    b->dwTiling = kPosterNoTiling;
    b->dwTileCount = 1;
    Main()->dwFlags &= ~(1u << 28);
    zv::msgbox::Clear();
  }
  void TearDown() override {
    delete coln_;
    if (frame_) DestroyWindow(frame_);
    if (hPrinter_) ClosePrinter(hPrinter_);
  }
  PosterBlock* Block() { return reinterpret_cast<PosterBlock*>(pd_.FindPrivateBlock(kBlockIdPoster, 0)); }
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(pd_.GetMainPrivateData()); }
  HWND Open() {
    SIZE size{};
    tab_->GetSize(&size);
    EXPECT_GT(size.cx, 300);
    // The sheet's page area: a window of the page's size.
    frame_ = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, size.cx + 16, size.cy + 16, nullptr,
                             nullptr, nullptr, nullptr);
    EXPECT_NE(frame_, nullptr);
    tab_->SetPosition(8, 8);
    EXPECT_TRUE(tab_->Show(frame_));
    tab_->Activate(0);
    zv::ui::PumpUntilIdle();
    hWnd_ = GetWindow(frame_, GW_CHILD);
    EXPECT_NE(hWnd_, nullptr);
    EXPECT_NE(GetDlgItem(hWnd_, 1341), nullptr);
    return hWnd_;
  }
  // Chooses the size list's entry of a tiling; false when the list has none.
  bool ChooseTiling(DWORD dwTiling) {
    HWND hList = GetDlgItem(hWnd_, 1006);
    const LRESULT n = SendMessageW(hList, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
      if (static_cast<DWORD>(SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == dwTiling) {
        SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        SendMessageW(hWnd_, WM_COMMAND, MAKEWPARAM(1006, CBN_SELENDOK), reinterpret_cast<LPARAM>(hList));
        zv::ui::PumpUntilIdle();
        return true;
      }
    return false;
  }
  // A click on a button of the tab, as the user gives it.
  void Command(int nId) {
    zv::ui::Click(GetDlgItem(hWnd_, nId));
    zv::ui::PumpUntilIdle();
  }
  void TypeRange(const std::u16string& text) {
    HWND hEdit = GetDlgItem(hWnd_, 1022);
    SetFocus(hEdit);
    SendMessageW(hEdit, EM_SETSEL, 0, -1);
    zv::ui::Type(text);
    zv::ui::PumpUntilIdle();
  }

  // A 3 x 3 poster of the listed tiles ",1", and the tab left (its warning
  // answered): false when the tab stays.
  bool LeaveWithABadTileList() {
    if (!ChooseTiling(0x00030003)) return true;
    Command(1085);
    TypeRange(u",1");
    zv::msgbox::ScriptAnswers({IDOK});
    return tab_->DeActivate(0);
  }

  HANDLE hPrinter_ = nullptr;
  CPrinterData pd_;
  HMODULE module_ = nullptr;
  CApiCtrlSetCollection* coln_ = nullptr;
  CApiControlSet* tab_ = nullptr;
  HWND hWnd_ = nullptr;
  HWND frame_ = nullptr;
};

TEST_F(PosterPageTest, WithoutAPosterOnlyTheSizeListIsEnabled) {
  ASSERT_NE(Block(), nullptr);
  EXPECT_EQ(static_cast<DWORD>(Block()->dwTiling), kPosterNoTiling);
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  // The texts come from the resource module's strings when the printer
  // data reaches it, else the template's stay.
  WCHAR probe[64] = {};
  if (pd_.GetString(3301, probe, 64, nullptr, 0) > 0) {
    EXPECT_EQ(ItemText(h, 1074), u"Poster size:");
    EXPECT_EQ(ItemText(h, 1052), u"&All tiles");
  } else {
    EXPECT_EQ(ItemText(h, 1074), u"Poster Size:*");
  }
  HWND hList = GetDlgItem(h, 1006);
  const LRESULT n = SendMessageW(hList, CB_GETCOUNT, 0, 0);
  EXPECT_TRUE(n == 4 || n == 6) << n;
  EXPECT_EQ(SendMessageW(hList, CB_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(IsWindowEnabled(hList));
  for (int nId : {1053, 1086, 1087, 1052, 1085, 1022, 1007}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, nId))) << nId;
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, 1005)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, 1895)));
  Snap(frame_, "tab-no-poster");
  // Leaving without a choice keeps the block as it was.
  EXPECT_TRUE(tab_->DeActivate(0));
  EXPECT_EQ(static_cast<DWORD>(Block()->dwTiling), kPosterNoTiling);
}

TEST_F(PosterPageTest, ChoicesAreWrittenWhenTheTabIsLeft) {
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(ChooseTiling(0x00020002));
  for (int nId : {1053, 1086, 1087, 1052, 1085, 1007}) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, nId))) << nId;
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, 1022)));
  Command(1087);
  Command(1085);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, 1022)));
  EXPECT_EQ(IsDlgButtonChecked(h, 1087), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(h, 1085), static_cast<UINT>(BST_CHECKED));
  // A letter never reaches the list.
  TypeRange(u"1,x3,");
  EXPECT_EQ(ItemText(h, 1022), u"1,3,");
  Snap(frame_, "tab-2x2-range");
  // Nothing is written before the tab is left.
  EXPECT_EQ(static_cast<DWORD>(Block()->dwTiling), kPosterNoTiling);
  Main()->Nup.wPagesPerSheet = 4;
  Main()->wFitScale = 150;
  ASSERT_TRUE(tab_->DeActivate(0));
  const PosterBlock* b = Block();
  EXPECT_EQ(static_cast<DWORD>(b->dwTiling), 0x00020002u);
  EXPECT_EQ(static_cast<DWORD>(b->dwTileCount), 4u);
  EXPECT_EQ(static_cast<DWORD>(b->wPrintFormat), 2u);
  EXPECT_EQ(static_cast<DWORD>(b->wPrintRange), 1u);
  EXPECT_STREQ(b->szPageRange, "1,3");
  const PDMAIN* m = Main();
  EXPECT_EQ(static_cast<DWORD>(m->Nup.wPagesPerSheet), 1u);
  EXPECT_EQ(static_cast<DWORD>(m->wFitScale), 100u);
  EXPECT_EQ(static_cast<DWORD>(m->Scale.wScalePercent), 100u);
  EXPECT_EQ(static_cast<DWORD>(m->Paper.wDestPaperSizeIdx), static_cast<DWORD>(m->Paper.wPaperSizeIdx));
  EXPECT_NE(static_cast<DWORD>(m->dwPrintSize) & (1u << 31), 0u);
  EXPECT_EQ(static_cast<DWORD>(pd_.GetDevModeW()->dmDuplex), 1u);

  // The proof sheet alone prints every tile.
  Command(1086);
  EXPECT_EQ(ItemText(h, 1022), u"");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, 1085)));
  Snap(frame_, "tab-2x2-proof");
}

TEST_F(PosterPageTest, ATileListThatFailsKeepsTheUserOnTheTab) {
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(LeaveWithABadTileList());
  const std::vector<zv::msgbox::Record> boxes = zv::msgbox::Shown();
  ASSERT_EQ(boxes.size(), 1u);
  WCHAR probe[64] = {};
  if (pd_.GetString(520, probe, 64, nullptr, 0) > 0) {
    EXPECT_EQ(boxes[0].caption, u"Poster");
    EXPECT_NE(boxes[0].text.find(u"tile list is not valid"), std::u16string::npos);
  }
  EXPECT_NE(boxes[0].type & MB_ICONWARNING, 0u);
  EXPECT_EQ(ItemText(h, 1022), u",1");
  EXPECT_EQ(static_cast<DWORD>(Block()->dwTiling), kPosterNoTiling);
  Snap(frame_, "tab-3x3");
}

// A refused tile list marks the page in the sheet's UI manager; the profile
// page and the save-as command, run as the preview panel runs them (a
// profile collection given the sheet's UI manager), show nothing until the
// tab accepts its list and is left.
TEST_F(PosterPageTest, ARefusedTileListKeepsTheProfileCommandsClosed) {
  uitest::TestUIManager ui;
  coln_->SetUIManager(&ui);
  // The driver's module cache, which finds the resource module for the page.
  DLM_Initialize();
  HMODULE hProfile = LoadLibraryA(ZV_MODULE_DIR "/VQPF84RE.DLL");
  ASSERT_NE(hProfile, nullptr);
  auto getClass = reinterpret_cast<PFN_GETCLASS>(GetProcAddress(hProfile, kExportGetClass));
  auto run = reinterpret_cast<PFN_RUN_PROFILE>(GetProcAddress(hProfile, "RunProfile"));
  auto saveAs = reinterpret_cast<PFN_RUN_SAVE_AS_PROFILE>(GetProcAddress(hProfile, "RunSaveAsProfile"));
  ASSERT_NE(getClass, nullptr);
  ASSERT_NE(run, nullptr);
  ASSERT_NE(saveAs, nullptr);
  auto* profiles = static_cast<CApiCtrlSetCollection*>(getClass("CControlSetProfil", 14));
  ASSERT_NE(profiles, nullptr);
  profiles->SetUIManager(&ui);
  profiles->SetPrinterData(&pd_);
  // The sheet's DEVMODE carries the profile module's block too.
  ASSERT_TRUE(profiles->CheckPrivateData(&pd_));

  HWND h = Open();
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(LeaveWithABadTileList());
  EXPECT_TRUE(ui.bTabFlag);
  // No page and no name dialog: a window that opened would take the step.
  {
    zvtest::ModalScript script;
    script.Then([](HWND hDlg) { SendMessageW(hDlg, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(run(nullptr, profiles, hProfile, nullptr), 0);
    EXPECT_EQ(saveAs(nullptr, profiles, hProfile), 0);
    EXPECT_EQ(script.Pending(), 1u);
  }
  // A list the tab takes clears the mark; the page opens again.
  TypeRange(u"1,3");
  EXPECT_TRUE(tab_->DeActivate(0));
  EXPECT_FALSE(ui.bTabFlag);
  {
    bool bShown = false;
    zvtest::ModalScript script;
    script.Then([&](HWND hDlg) {
      bShown = GetDlgItem(hDlg, 1149) != nullptr;
      SendMessageW(hDlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(run(nullptr, profiles, hProfile, nullptr), 0);
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_TRUE(bShown);
  }
  delete profiles;
  FreeLibrary(hProfile);
  coln_->SetUIManager(nullptr);
}

TEST_F(PosterPageTest, AdvancedDialogShowsAndStoresTheOverlap) {
  Block()->dwOverlap = 1200;
  Block()->bOverlap = 0;
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(ChooseTiling(0x00020002));
  std::u16string shown, unit;
  bool bWidthEnabledBefore = true, bWidthEnabledAfter = false;
  {
    zvtest::ModalScript script;
    script.Then([&](HWND dlg) {
      shown = ItemText(dlg, 1508);
      unit = ItemText(dlg, 1789);
      bWidthEnabledBefore = IsWindowEnabled(GetDlgItem(dlg, 1508)) != FALSE;
      zv::ui::Click(GetDlgItem(dlg, 1825));
      zv::ui::Click(GetDlgItem(dlg, 1826));
      zv::ui::PumpUntilIdle();
      bWidthEnabledAfter = IsWindowEnabled(GetDlgItem(dlg, 1508)) != FALSE;
      Snap(dlg, "advanced");
      zv::ui::Click(GetDlgItem(dlg, IDOK));
    });
    Command(1007);
    EXPECT_EQ(script.Pending(), 0u);
  }
  // The printer's language decides the unit: inches for US English.
  if (unit.rfind(u"in.", 0) == 0)
    EXPECT_EQ(shown, u"01.20");
  else
    EXPECT_EQ(shown, u"030.4");
  EXPECT_FALSE(bWidthEnabledBefore);
  EXPECT_TRUE(bWidthEnabledAfter);
  const PosterBlock* b = Block();
  EXPECT_EQ(static_cast<DWORD>(b->bOverlap), 1u);
  EXPECT_EQ(static_cast<DWORD>(b->bCropMarks), 1u);
  EXPECT_EQ(static_cast<DWORD>(b->dwOverlap), unit.rfind(u"in.", 0) == 0 ? 1200u : 1196u);
}

}  // namespace
