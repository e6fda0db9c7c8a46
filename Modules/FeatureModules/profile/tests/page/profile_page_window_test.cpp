// The Profile page of the installed profile module on the demo printer,
// through the headless window layer: the page as the modal dialog of the
// module's RunProfile export, its commands (save the current settings as a
// new profile through the add dialog, apply, view, delete, export), and
// RunSaveAsProfile. Each state is also written as a picture into
// snapshots/profile/ of the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/ctrlset_collection_api.h"
#include "framework/dll_cache.h"
#include "framework/module_exports.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/protected_password.h"
#include "framework/watermark_store.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/profile_api.h"
#include "framework/profile_app_links.h"
#include "ghostscript_test_support.h"
#include "modal_script.h"
#include "platform/commctrl_listview.h"
#include "platform/clock.h"
#include "platform/commctrl_tooltip.h"
#include "platform/commdlg.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_listbox.h"
#include "platform/winuser_metrics.h"
#include "profiles/jtprofzvp.h"
#include "../tab_ui_manager.h"

namespace {

constexpr char kPrinter[] = "Morvade Demo Printer";

bool Snap(HWND h, const std::string& name) {
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, hgt = 0;
  if (!zv::ui::SnapshotPixels(h, true, &pixels, &w, &hgt)) return false;
  const zv::ui::SurfaceView view{w, hgt, static_cast<ptrdiff_t>(w) * 4,
                                 reinterpret_cast<const uint8_t*>(pixels.data())};
  std::string error;
  std::filesystem::create_directories(ZV_SNAPSHOT_DIR);
  const bool bWritten =
      zv::ui::WriteSnapshotPng(std::filesystem::path(ZV_SNAPSHOT_DIR) / (name + ".png"), view, &error);
  EXPECT_TRUE(bWritten) << error;
  return bWritten;
}

std::u16string Text(HWND hDlg, int id) {
  WCHAR sz[600] = {};
  GetDlgItemTextW(hDlg, id, sz, 600);
  return sz;
}

// The pixels of control id's place in hDlg's surface (the window with its
// frame), as the page drew them.
std::vector<uint32_t> PixelsOfControlPlace(HWND hDlg, int id) {
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (!zv::ui::SnapshotPixels(hDlg, false, &pixels, &w, &h)) return {};
  RECT window{}, ctrl{};
  GetWindowRect(hDlg, &window);
  GetWindowRect(GetDlgItem(hDlg, id), &ctrl);
  std::vector<uint32_t> out;
  for (LONG y = ctrl.top - window.top; y < ctrl.bottom - window.top && y < h; ++y)
    for (LONG x = ctrl.left - window.left; x < ctrl.right - window.left && x < w; ++x)
      if (x >= 0 && y >= 0) out.push_back(pixels[static_cast<size_t>(y) * w + x]);
  return out;
}

// A surface pixel (0x00RRGGBB) of a colour.
uint32_t SurfaceColour(COLORREF c) {
  return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// The surface pixels of hDlg (with its frame) inside rc, given in hFrom's
// client coordinates.
std::vector<uint32_t> SurfaceRect(HWND hDlg, HWND hFrom, RECT rc) {
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (!zv::ui::SnapshotPixels(hDlg, false, &pixels, &w, &h)) return {};
  MapWindowPoints(hFrom, nullptr, reinterpret_cast<POINT*>(&rc), 2);
  RECT window{};
  GetWindowRect(hDlg, &window);
  std::vector<uint32_t> out;
  for (LONG y = std::min(rc.top, rc.bottom); y < std::max(rc.top, rc.bottom); ++y)
    for (LONG x = std::min(rc.left, rc.right); x < std::max(rc.left, rc.right); ++x) {
      const LONG sx = x - window.left, sy = y - window.top;
      if (sx >= 0 && sy >= 0 && sx < w && sy < h) out.push_back(pixels[static_cast<size_t>(sy) * w + sx]);
    }
  return out;
}

// A row of the profile list: its whole rectangle in the list.
RECT RowRect(HWND hList, int nRow) {
  RECT rc{};
  rc.left = LVIR_BOUNDS;
  SendMessageW(hList, LVM_GETITEMRECT, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&rc));
  return rc;
}

// The notifications a sheet's active page receives.
std::vector<std::pair<UINT_PTR, INT>> g_pageNotes;
LRESULT ActivePageProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_NOTIFY) {
    const auto* pHeader = reinterpret_cast<const NMHDR*>(l);
    g_pageNotes.emplace_back(pHeader->idFrom, static_cast<INT>(pHeader->code));
    return 0;
  }
  return DefWindowProcW(h, msg, w, l);
}

int Rows(HWND hDlg) { return static_cast<int>(SendDlgItemMessageW(hDlg, 1149, LVM_GETITEMCOUNT, 0, 0)); }

std::u16string Row(HWND hDlg, int n) {
  WCHAR sz[260] = {};
  LVITEMW item{};
  item.pszText = sz;
  item.cchTextMax = 260;
  SendDlgItemMessageW(hDlg, 1149, LVM_GETITEMTEXTW, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&item));
  return sz;
}

int FindRow(HWND hDlg, const std::u16string& name) {
  for (int i = 0; i < Rows(hDlg); ++i)
    if (Row(hDlg, i) == name) return i;
  return -1;
}

// A binding of the application to the factory default profile.
ProfileAppLink FactoryLink(const char* app, const char* file) {
  ProfileAppLink l{};
  std::strcpy(l.szProfileName, "Factory Defaults");
  std::strcpy(l.szAppName, app);
  std::strcpy(l.szAppFileName, file);
  return l;
}

void Press(HWND hDlg, int id) {
  HWND h = GetDlgItem(hDlg, id);
  ASSERT_NE(h, nullptr) << id;
  ASSERT_TRUE(IsWindowEnabled(h)) << id;
  zv::ui::Click(h);
  zv::ui::PumpUntilIdle();
}

// Exactly the rows given are selected, the first one focused.
void SelectOnlyRows(HWND hList, const std::vector<int>& rows) {
  LVITEMW none{};
  none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  for (size_t i = 0; i < rows.size(); ++i) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | (i == 0 ? LVIS_FOCUSED : 0u);
    SendMessageW(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(rows[i]), reinterpret_cast<LPARAM>(&state));
  }
  zv::ui::PumpUntilIdle();
}

class ProfilePageWindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(gstest::RunProgram({ZV_HOST_PATH, "demo"}), 0);
    DLM_Initialize();
  }

  void SetUp() override {
    pd_ = std::make_unique<CPrinterData>();
    name_ = zv::Utf8ToUtf16(kPrinter);
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name_.c_str()), &hPrinter_, &access));
    ASSERT_TRUE(pd_->Setup(hPrinter_, name_.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false));
    module_ = LoadLibraryA(ZV_MODULE_DIR "/VQPF84RE.DLL");
    ASSERT_NE(module_, nullptr);
    auto getClass = reinterpret_cast<PFN_GETCLASS>(GetProcAddress(module_, kExportGetClass));
    ASSERT_NE(getClass, nullptr);
    coln_ = static_cast<CApiCtrlSetCollection*>(getClass("CControlSetProfil", 14));
    ASSERT_NE(coln_, nullptr);
    coln_->SetPrinterData(pd_.get());
    ASSERT_TRUE(coln_->CheckPrivateData(pd_.get()));
    run_ = reinterpret_cast<PFN_RUN_PROFILE>(GetProcAddress(module_, "RunProfile"));
    saveAs_ = reinterpret_cast<PFN_RUN_SAVE_AS_PROFILE>(GetProcAddress(module_, "RunSaveAsProfile"));
    ASSERT_NE(run_, nullptr);
    ASSERT_NE(saveAs_, nullptr);
    zv::msgbox::Clear();
    zv::ui::ClearCommonDialogScripts();
  }
  void TearDown() override {
    delete coln_;
    if (hPrinter_) ClosePrinter(hPrinter_);
    zv::msgbox::Clear();
    zv::ui::ClearCommonDialogScripts();
  }
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(pd_->GetMainPrivateData()); }
  // The printer's stored profile table.
  std::vector<ProfileTableRecord> Table() {
    JTPROFZVP store(nullptr, name_.c_str(), INVALID_HANDLE_VALUE, nullptr);
    ProfileTableRecord records[kMaxProfiles] = {};
    INT n = kMaxProfiles;
    if (!store.ReadProfileTable(records, &n)) return {};
    return std::vector<ProfileTableRecord>(records, records + n);
  }
  const ProfileTableRecord* Find(const std::vector<ProfileTableRecord>& table, const char* name) {
    for (const auto& r : table)
      if (std::strcmp(r.szName, name) == 0) return &r;
    return nullptr;
  }
  // Runs the page as RunProfile does, with the steps on its window.
  INT RunPage(zvtest::ModalScript& script) {
    const INT n = run_(nullptr, coln_, module_, nullptr);
    EXPECT_EQ(script.Pending(), 0u) << "a step found no window";
    return n;
  }
  // The first step of a script that works in the application list: the
  // page's button 5103 opens it, the page closes after it.
  static void OpenTheApplicationList(zvtest::ModalScript& script) {
    script.Then([](HWND hPage) {
      Press(hPage, 5103);
      SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
    });
  }
  // Deletes every profile but the factory default one through the page.
  void KeepOnlyTheFactoryProfile() {
    zv::msgbox::ScriptAnswers({IDYES});
    zvtest::ModalScript script;
    script.Then([&](HWND hPage) {
      std::vector<int> rows;
      for (int i = 0; i < Rows(hPage); ++i)
        if (Row(hPage, i) != u"Factory Defaults") rows.push_back(i);
      if (!rows.empty()) {
        SelectOnlyRows(GetDlgItem(hPage, 1149), rows);
        SendMessageW(hPage, WM_COMMAND, 107, 0);
      }
      SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
    });
    RunPage(script);
    zv::msgbox::Clear();
    ASSERT_EQ(Table().size(), 1u);
  }
  // Saves the current settings as a profile through the page's add dialog.
  void SaveThroughThePage(const char16_t* name, const char16_t* description) {
    zvtest::ModalScript script;
    script.Then([&](HWND hPage) {
      Press(hPage, 106);
      EXPECT_GE(FindRow(hPage, name), 0);
      SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
    });
    script.Then([&](HWND hAdd) {
      SetDlgItemTextW(hAdd, 1038, name);
      SetDlgItemTextW(hAdd, 1037, description);
      zv::ui::PumpUntilIdle();
      Press(hAdd, IDOK);
    });
    RunPage(script);
  }

  std::unique_ptr<CPrinterData> pd_;
  std::u16string name_;
  HANDLE hPrinter_ = nullptr;
  HMODULE module_ = nullptr;
  CApiCtrlSetCollection* coln_ = nullptr;
  PFN_RUN_PROFILE run_ = nullptr;
  PFN_RUN_SAVE_AS_PROFILE saveAs_ = nullptr;
};

// The page as RunProfile shows it: the factory default profile the first
// set-up made; the current profile's row chosen ("Factory Default" names the
// row of string 1940), none for a name of no profile.
TEST_F(ProfilePageWindowTest, RunProfileShowsThePageWithTheFactoryDefaultProfile) {
  for (const char* current : {"", "Factory Default"}) {
    SCOPED_TRACE(current);
    std::memset(Main()->szProfileName, 0, sizeof(Main()->szProfileName));
    std::strcpy(Main()->szProfileName, current);
    const bool bNamed = current[0] != 0;
    zvtest::ModalScript script;
    script.Then([&](HWND hPage) {
      EXPECT_EQ(zv::ui::Text(hPage), u"Printing Profiles");
      ASSERT_GE(Rows(hPage), 1);
      const int nFactory = FindRow(hPage, u"Factory Defaults");
      EXPECT_GE(nFactory, 0);
      EXPECT_EQ(SendDlgItemMessageW(hPage, 1149, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED),
                bNamed ? nFactory : -1);
      EXPECT_EQ(Text(hPage, 106), u"&Save Current...");
      EXPECT_EQ(Text(hPage, 110), u"&Apply");
      EXPECT_EQ(Text(hPage, 2), u"Close");
      // The chosen profile's settings below the list, its description a row
      // of them; the field above says when none is chosen.
      EXPECT_EQ(SendDlgItemMessageW(hPage, 1074, LVM_GETITEMCOUNT, 0, 0) > 0, bNamed);
      EXPECT_EQ(Text(hPage, 1037), bNamed ? u"" : u"Select a profile to see its description.");
      if (bNamed) {
        const auto values = zv::ui::ListViewItems(GetDlgItem(hPage, 1074));
        bool bDescribed = false;
        for (int i = 0; i < static_cast<int>(values.size()); ++i)
          bDescribed = bDescribed ||
                       zv::ui::ListViewItemText(GetDlgItem(hPage, 1074), i, 0) == u"The printer's settings as delivered";
        EXPECT_TRUE(bDescribed);
      }
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(hPage, 1895)));
      // The factory default profile alone: edit and view, no delete or export.
      if (bNamed) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hPage, 108)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hPage, 107)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hPage, 111)));
      }
      Snap(hPage, bNamed ? "page" : "page-none-chosen");
      SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunPage(script), 0);
  }
  const auto table = Table();
  const ProfileTableRecord* pFactory = Find(table, "Factory Defaults");
  ASSERT_NE(pFactory, nullptr);
  EXPECT_EQ(pFactory->nRegNum, 0);
}

TEST_F(ProfilePageWindowTest, SavingTheCurrentSettingsStoresAProfileWithTheirDevMode) {
  Main()->szProfileName[0] = 0;
  pd_->GetDevModeW()->dmOrientation = DMORIENT_LANDSCAPE;
  SaveThroughThePage(u"Landscape", u"Turned sheets");
  const auto table = Table();
  const ProfileTableRecord* pSaved = Find(table, "Landscape");
  ASSERT_NE(pSaved, nullptr);
  EXPECT_STREQ(pSaved->szDescription, "Turned sheets");
  EXPECT_GT(pSaved->nRegNum, 0);
  JTPROFZVP store(nullptr, name_.c_str(), INVALID_HANDLE_VALUE, nullptr);
  std::vector<BYTE> stored(20000, 0);
  DWORD cb = static_cast<DWORD>(stored.size());
  DWORD type = 0;
  const DWORD got = store.GetProfileValue("Landscape", pSaved->nRegNum, kProfileDevModeValue, stored.data(), &cb, &type);
  const DEVMODEW* pCurrent = pd_->GetDevModeW();
  ASSERT_EQ(got, static_cast<DWORD>(pCurrent->dmSize + pCurrent->dmDriverExtra));
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(stored.data())->dmOrientation, DMORIENT_LANDSCAPE);
}

TEST_F(ProfilePageWindowTest, ApplyingAProfileMakesItTheCurrentSettings) {
  pd_->GetDevModeW()->dmOrientation = DMORIENT_LANDSCAPE;
  SaveThroughThePage(u"Turned", u"");
  pd_->GetDevModeW()->dmOrientation = DMORIENT_PORTRAIT;
  zvtest::ModalScript script;
  script.Then([&](HWND hPage) {
    const int nRow = FindRow(hPage, u"Turned");
    ASSERT_GE(nRow, 0);
    zv::ui::ClickListViewItem(GetDlgItem(hPage, 1149), nRow);
    zv::ui::PumpUntilIdle();
    // One stored profile: apply, delete, export and view; no edit.
    for (int id : {110, 107, 111, 113}) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hPage, id))) << id;
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hPage, 108)));
    Snap(hPage, "page-selected");
    Press(hPage, IDOK);
  });
  EXPECT_EQ(RunPage(script), 0);  // the export answers 0 whatever the page did
  EXPECT_EQ(pd_->GetDevModeW()->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_STREQ(Main()->szProfileName, "Turned");
}

// With the duplex lock the current duplex survives a profile that prints
// duplex; without it the profile's duplex is taken.
// A profile saved on the demo printer and applied again gives back the
// settings it stored, field by field, whatever the settings were between.
TEST_F(ProfilePageWindowTest, AProfileAppliedAgainGivesBackItsSettings) {
  DEVMODEW* dm = pd_->GetDevModeW();
  dm->dmOrientation = DMORIENT_LANDSCAPE;
  dm->dmCopies = 3;
  dm->dmCollate = DMCOLLATE_TRUE;
  SaveThroughThePage(u"Round Trip", u"");
  const std::vector<ProfileTableRecord> table = Table();
  const ProfileTableRecord* pSaved = Find(table, "Round Trip");
  ASSERT_NE(pSaved, nullptr);
  JTPROFZVP store(nullptr, name_.c_str(), INVALID_HANDLE_VALUE, nullptr);
  std::vector<BYTE> stored(20000, 0);
  DWORD cb = static_cast<DWORD>(stored.size()), type = 0;
  ASSERT_GT(store.GetProfileValue("Round Trip", pSaved->nRegNum, kProfileDevModeValue, stored.data(), &cb, &type), 0u);
  const DEVMODEW saved = *reinterpret_cast<const DEVMODEW*>(stored.data());
  dm = pd_->GetDevModeW();
  dm->dmOrientation = DMORIENT_PORTRAIT;
  dm->dmCopies = 1;
  dm->dmCollate = DMCOLLATE_FALSE;
  zvtest::ModalScript script;
  script.Then([&](HWND hPage) {
    const int nRow = FindRow(hPage, u"Round Trip");
    ASSERT_GE(nRow, 0);
    zv::ui::ClickListViewItem(GetDlgItem(hPage, 1149), nRow);
    zv::ui::PumpUntilIdle();
    Press(hPage, IDOK);
  });
  RunPage(script);
  const DEVMODEW& got = *pd_->GetDevModeW();
  const struct {
    const char* field;
    long want, have;
  } rows[] = {{"dmOrientation", saved.dmOrientation, got.dmOrientation},
              {"dmPaperSize", saved.dmPaperSize, got.dmPaperSize},
              {"dmCopies", saved.dmCopies, got.dmCopies},
              {"dmDefaultSource", saved.dmDefaultSource, got.dmDefaultSource},
              {"dmPrintQuality", saved.dmPrintQuality, got.dmPrintQuality},
              {"dmColor", saved.dmColor, got.dmColor},
              {"dmDuplex", saved.dmDuplex, got.dmDuplex},
              {"dmCollate", saved.dmCollate, got.dmCollate},
              {"dmMediaType", static_cast<long>(saved.dmMediaType), static_cast<long>(got.dmMediaType)},
              {"dmSize", saved.dmSize, got.dmSize},
              {"dmDriverExtra", saved.dmDriverExtra, got.dmDriverExtra}};
  for (const auto& r : rows) EXPECT_EQ(r.have, r.want) << r.field;
  EXPECT_EQ(got.dmOrientation, DMORIENT_LANDSCAPE);
}

TEST_F(ProfilePageWindowTest, TheDuplexLockKeepsTheCurrentDuplex) {
  PDMAIN* p = Main();
  p->Duplex.wFlags |= 1u;
  SetDuplexMode(*p, 2);
  SaveThroughThePage(u"Both Sides", u"");
  const struct {
    bool lock;
    WORD wantFlag;
  } rows[] = {{true, 0}, {false, 1}};
  for (const auto& row : rows) {
    p = Main();
    p->Duplex.wFlags &= static_cast<WORD>(~1u);
    SetDuplexMode(*p, 1);
    PRINTER_SETUP* pSetup = pd_->GetPrinterSetup();
    const DWORD before = pSetup->sAdminFlags.dwFlags;
    if (row.lock) pSetup->sAdminFlags.dwFlags |= 1u << 14;
    zvtest::ModalScript script;
    script.Then([&](HWND hPage) {
      const int nRow = FindRow(hPage, u"Both Sides");
      ASSERT_GE(nRow, 0);
      zv::ui::ClickListViewItem(GetDlgItem(hPage, 1149), nRow);
      zv::ui::PumpUntilIdle();
      Press(hPage, 110);
      // Apply is off until another profile is chosen.
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hPage, 110)));
      SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
    });
    RunPage(script);
    pd_->GetPrinterSetup()->sAdminFlags.dwFlags = before;
    p = Main();
    EXPECT_EQ(p->Duplex.wFlags & 1u, row.wantFlag) << "lock " << row.lock;
    EXPECT_STREQ(p->szProfileName, "Both Sides");
  }
}

// The first set-up after the driver's DEVMODE changed size makes the
// factory default DEVMODE again: the policy markers survive, the print
// management fields only with print management on.
TEST_F(ProfilePageWindowTest, AFactoryDefaultOfAnotherSizeIsMadeAgain) {
  for (const BYTE bVqpm : {BYTE{0}, BYTE{1}}) {
    const BYTE shortDevMode[100] = {};
    ASSERT_EQ(SetPrinterDataA(hPrinter_, "ZVP_0000_Default DevMode", REG_BINARY, shortDevMode, sizeof(shortDevMode)),
              static_cast<DWORD>(ERROR_SUCCESS));
    PDMAIN* p = Main();
    p->Vqpm.bPolicyMarkers[0] = 1;
    p->Vqpm.wPolicyPrintSize = 7;
    std::memcpy(p->Vqpm.wszUsernameVqpm, u"alice", sizeof(u"alice"));
    pd_->GetPrinterSetup()->bVqpm = bVqpm;
    zvtest::ModalScript script;
    script.Then([&](HWND hPage) { SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0); });
    RunPage(script);
    pd_->GetPrinterSetup()->bVqpm = 0;
    p = Main();
    EXPECT_EQ(p->Vqpm.bPolicyMarkers[0], 1) << int(bVqpm);
    EXPECT_EQ(p->Vqpm.wPolicyPrintSize, 7) << int(bVqpm);
    EXPECT_EQ(std::u16string(p->Vqpm.wszUsernameVqpm) == u"alice", bVqpm != 0) << int(bVqpm);
    DWORD type = 0, cb = 0;
    GetPrinterDataA(hPrinter_, "ZVP_0000_Default DevMode", &type, nullptr, 0, &cb);
    const DEVMODEW* pCurrent = pd_->GetDevModeW();
    EXPECT_EQ(cb, static_cast<DWORD>(pCurrent->dmSize + pCurrent->dmDriverExtra)) << int(bVqpm);
  }
}

// Applying a profile writes the fixed client login again, its password in
// the sealed form only.
TEST_F(ProfilePageWindowTest, ApplyingWritesTheFixedLoginWithItsPasswordSealed) {
  SaveThroughThePage(u"Login", u"");
  auto* h = reinterpret_cast<BYTE*>(pd_->GetModelHeader());
  ASSERT_NE(h, nullptr);
  DWORD flags = 0;
  std::memcpy(&flags, h + 206, 4);
  const DWORD flagsBefore = flags;
  flags |= 1u << 23;
  std::memcpy(h + 206, &flags, 4);
  const WORD idLength = 8, extended = 0;
  WORD lengthBefore = 0, extendedBefore = 0;
  std::memcpy(&lengthBefore, h + 298, 2);
  std::memcpy(&extendedBefore, h + 258, 2);
  std::memcpy(h + 298, &idLength, 2);
  std::memcpy(h + 258, &extended, 2);
  PRINTER_SETUP* pSetup = pd_->GetPrinterSetup();
  const PRINTER_SETUP setupBefore = *pSetup;
  pSetup->sAdminFlags2.bUserLogin = 1;
  ASSERT_TRUE(WriteStoredPassword(pSetup->sAdminFlags2.szPassword, kSetupLoginPasswordWidth, "s3cret"));
  std::strcpy(pSetup->sAdminFlags3.szUserIDExt4, "kim");
  zvtest::ModalScript script;
  script.Then([&](HWND hPage) {
    const int nRow = FindRow(hPage, u"Login");
    ASSERT_GE(nRow, 0);
    zv::ui::ClickListViewItem(GetDlgItem(hPage, 1149), nRow);
    zv::ui::PumpUntilIdle();
    Press(hPage, 110);
    SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
  });
  RunPage(script);
  *pd_->GetPrinterSetup() = setupBefore;
  std::memcpy(h + 206, &flagsBefore, 4);
  std::memcpy(h + 298, &lengthBefore, 2);
  std::memcpy(h + 258, &extendedBefore, 2);
  BYTE value[1024] = {};
  DWORD type = 0, cb = 0;
  ASSERT_EQ(GetPrinterDataA(hPrinter_, "ZvUserLoginPassClient", &type, value, sizeof(value), &cb),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(ReadProtectedPassword(value, cb, kSetupLoginPasswordWidth), "s3cret");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(value), cb).find("s3cret"), std::string::npos);
  char id[64] = {};
  ASSERT_EQ(GetPrinterDataA(hPrinter_, "ZvUserLoginIDClient", &type, reinterpret_cast<BYTE*>(id), sizeof(id), &cb),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_STREQ(id, "kim");
}

// The Alt hot keys come with command 1895: Alt+U applies the chosen
// profile (English letters); a key of a disabled button does nothing.
TEST_F(ProfilePageWindowTest, TheHotKeysPostTheirCommands) {
  SaveThroughThePage(u"Hot", u"");
  std::memset(Main()->szProfileName, 0, sizeof(Main()->szProfileName));
  zvtest::ModalScript script;
  script.Then([&](HWND hPage) {
    const int nRow = FindRow(hPage, u"Hot");
    ASSERT_GE(nRow, 0);
    zv::ui::ClickListViewItem(GetDlgItem(hPage, 1149), nRow);
    zv::ui::PumpUntilIdle();
    // Before command 1895 no hot key is registered.
    zv::ui::Press('U', zv::ui::kAlt);
    zv::ui::PumpUntilIdle();
    EXPECT_STRNE(Main()->szProfileName, "Hot");
    SendMessageW(hPage, WM_COMMAND, 1895, 0);
    // Edit is off for a stored profile: Alt+E opens nothing.
    zv::ui::Press('E', zv::ui::kAlt);
    zv::ui::PumpUntilIdle();
    zv::ui::Press('U', zv::ui::kAlt);
    zv::ui::PumpUntilIdle();
    EXPECT_STREQ(Main()->szProfileName, "Hot");
    SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
  });
  RunPage(script);
}

// The application-profile list of button 5103: the stored bindings in
// application-name order; Delete asks and removes the chosen one; OK
// writes the list, Cancel leaves the stored bindings as they were.
TEST_F(ProfilePageWindowTest, TheApplicationListShowsDeletesAndWritesTheBindings) {
  std::vector<ProfileAppLink> links;
  ASSERT_TRUE(profile_app_links::Insert(&links, FactoryLink("Zeta", "zeta.exe")));
  ASSERT_TRUE(profile_app_links::Insert(&links, FactoryLink("alpha", "alpha.exe")));
  ASSERT_TRUE(profile_app_links::Insert(&links, FactoryLink("Beta", "beta.exe")));
  for (const int close : {IDCANCEL, IDOK}) {
    ASSERT_TRUE(profile_app_links::Write(pd_.get(), false, links));
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers({IDOK});
    zvtest::ModalScript script;
    script.Then([&](HWND hPage) {
      Press(hPage, 5103);
      SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
    });
    script.Then([&](HWND hList) {
      EXPECT_EQ(zv::ui::Text(hList), u"Application Profiles");
      HWND lv = GetDlgItem(hList, 1068);
      ASSERT_EQ(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 3);
      WCHAR sz[64] = {};
      LVITEMW item{};
      item.pszText = sz;
      item.cchTextMax = 64;
      SendMessageW(lv, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
      EXPECT_EQ(std::u16string(sz), u"alpha");
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hList, 107)));
      zv::ui::ClickListViewItem(lv, 1);
      zv::ui::PumpUntilIdle();
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hList, 107)));
      if (close == IDOK) Snap(hList, "applications");
      Press(hList, 107);
      EXPECT_EQ(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 2);
      SendMessageW(hList, WM_COMMAND, static_cast<WPARAM>(close), 0);
    });
    RunPage(script);
    const std::vector<ProfileAppLink> stored = profile_app_links::Read(pd_.get(), false);
    ASSERT_EQ(stored.size(), close == IDOK ? 2u : 3u);
    EXPECT_STREQ(stored[0].szAppName, "alpha");
    EXPECT_STREQ(stored[1].szAppName, close == IDOK ? "Zeta" : "Beta");
    ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
    EXPECT_EQ(zv::msgbox::Shown()[0].caption, u"Application Profiles");
  }
  ASSERT_TRUE(profile_app_links::Write(pd_.get(), false, {}));
}

// The application list under the setup's list lock: the lock icon is
// offered only with a stored "IDTPassword" and +16 bit 20; its tip reads
// the unlock text without mark and ellipsis; the right password (the one
// stored and kept by the setup) removes the password, lifts the locks and
// makes the list editable with the same rows; a wrong one is told twice
// (the prompt, then the list) and Cancel says nothing. No password is ever
// left in the setup record.
TEST_F(ProfilePageWindowTest, TheLockIconUnlocksTheApplicationList) {
  constexpr DWORD kListLock = 1u << 17, kIconAllowed = 1u << 20, kProfileLockWord = 1u << 4, kUnlockWord = 1u << 1;
  struct Case {
    const char* what;
    bool stored;        // "IDTPassword" and the setup's copy hold "tr4ck"
    DWORD bits;         // +16
    bool icon;          // offered
    const char16_t* typed;  // null: the icon is not clicked
    int button;
    bool unlocked;
    size_t messages;
  };
  const Case cases[] = {
      {"list lock, no password", false, kListLock | kIconAllowed, false, nullptr, IDOK, false, 0},
      {"password, bit 20 clear", true, kListLock, false, nullptr, IDOK, false, 0},
      {"password, no list lock", true, kIconAllowed, false, nullptr, IDOK, false, 0},
      {"the right password", true, kListLock | kIconAllowed, true, u"tr4ck", IDOK, true, 0},
      {"a wrong password", true, kListLock | kIconAllowed, true, u"track", IDOK, false, 2},
      {"Cancel", true, kListLock | kIconAllowed, true, u"tr4ck", IDCANCEL, false, 0},
  };
  std::vector<ProfileAppLink> links;
  ASSERT_TRUE(profile_app_links::Insert(&links, FactoryLink("alpha", "alpha.exe")));
  ASSERT_TRUE(profile_app_links::Insert(&links, FactoryLink("Beta", "beta.exe")));
  ASSERT_TRUE(profile_app_links::Write(pd_.get(), false, links));
  PRINTER_SETUP* pSetup = pd_->GetPrinterSetup();
  const DWORD flagsBefore = pSetup->sAdminFlags.dwFlags, lockWordBefore = pSetup->sAdminFlags3.dwFlags;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pd_->DeletePrinterRegData("IDTPassword");
    std::memset(pSetup->abGuiLockPassword, 0, sizeof(pSetup->abGuiLockPassword));
    if (c.stored) {
      BYTE stored[32] = {};
      ASSERT_TRUE(WriteStoredPassword(stored, 32, "tr4ck"));
      ASSERT_TRUE(pd_->SetPrinterRegData("IDTPassword", REG_SZ, stored, 32));
      ASSERT_TRUE(WriteStoredPassword(pSetup->abGuiLockPassword, 32, "tr4ck"));
    }
    pSetup->sAdminFlags.dwFlags = (flagsBefore & ~(kListLock | kIconAllowed)) | c.bits | (1u << 15);
    pSetup->sAdminFlags3.dwFlags = lockWordBefore | kProfileLockWord | kUnlockWord;
    Main()->bIdTrackingUnlocked = 0;
    zv::msgbox::Clear();
    std::u16string tip;
    bool bIconAfter = true, bAddBefore = true, bAddAfter = false;
    int rowsAfter = -1;
    zvtest::ModalScript script;
    script.Then([&](HWND hPage) {
      Press(hPage, 5103);
      SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
    });
    script.Then([&](HWND hList) {
      HWND hIcon = GetDlgItem(hList, 5204);
      EXPECT_EQ(hIcon != nullptr && IsWindowVisible(hIcon), c.icon);
      if (!c.stored || !(c.bits & kIconAllowed)) {
        EXPECT_TRUE(hIcon == nullptr || !IsWindowVisible(hIcon));
      }
      if (c.bits == kListLock) {
        EXPECT_EQ(hIcon, nullptr) << "bit 20 clear: the control goes";
      }
      bAddBefore = IsWindowEnabled(GetDlgItem(hList, 106)) != FALSE;
      if (c.icon && hIcon) {
        // The dialog draws the lock picture in the icon's place.
        const std::vector<uint32_t> place = PixelsOfControlPlace(hList, 5204);
        EXPECT_GT(std::count_if(place.begin(), place.end(), [&](uint32_t px) { return px != place.front(); }), 20)
            << "the lock picture";
        if (c.unlocked) Snap(hList, "applications-locked");
        // The first move makes the tip, the next ones show it.
        zv::clock::ScopedManualClock clock;
        zv::ui::Hover(hIcon, POINT{4, 4});
        zv::ui::Hover(hIcon, POINT{5, 5});
        zv::ui::AdvanceClock(600);
        for (HWND hTip : zv::controls::ShownTooltips()) {
          zv::controls::ShownTip shown;
          if (zv::controls::TooltipShown(hTip, &shown)) tip = shown.text;
        }
      }
      if (c.typed && hIcon) {
        zv::ui::Click(hIcon);
        zv::ui::PumpUntilIdle();
      }
      hIcon = GetDlgItem(hList, 5204);
      bIconAfter = hIcon != nullptr && IsWindowVisible(hIcon);
      bAddAfter = IsWindowEnabled(GetDlgItem(hList, 106)) != FALSE;
      rowsAfter = static_cast<int>(SendDlgItemMessageW(hList, 1068, LVM_GETITEMCOUNT, 0, 0));
      if (c.unlocked) Snap(hList, "applications-unlocked");
      SendMessageW(hList, WM_COMMAND, IDCANCEL, 0);
    });
    if (c.typed) {
      script.Then([&](HWND hPrompt) {
        EXPECT_EQ(zv::ui::Text(hPrompt), u"Unlock Password");
        zv::ui::Click(GetDlgItem(hPrompt, 1061));
        zv::ui::Type(c.typed);
        if (c.unlocked) Snap(hPrompt, "applications-unlock-password");
        zv::ui::Click(GetDlgItem(hPrompt, c.button));
      });
    }
    RunPage(script);
    const bool bListLock = (c.bits & kListLock) != 0;
    EXPECT_EQ(bAddBefore, !bListLock) << "the profile lock keeps Add off";
    if (c.icon) {
      EXPECT_EQ(tip, u"Unlock");
    }
    EXPECT_EQ(bIconAfter, c.icon && !c.unlocked);
    EXPECT_EQ(rowsAfter, 2);
    EXPECT_EQ(bAddAfter, c.unlocked || !bListLock);
    EXPECT_EQ(zv::msgbox::Shown().size(), c.messages);
    for (const auto& m : zv::msgbox::Shown()) EXPECT_EQ(m.caption, u"Unlock Password");
    DWORD cb = 32;
    BYTE after[32] = {};
    const bool bValue = pd_->GetPrinterRegData("IDTPassword", after, &cb);
    const bool bAnyByte = bValue && HasNonZeroByte(after, 32);
    EXPECT_EQ(bAnyByte, c.stored && !c.unlocked);
    EXPECT_EQ(HasNonZeroByte(pSetup->abGuiLockPassword, 32), c.stored && !c.unlocked);
    for (char b : pSetup->szIDTPasswordEntry) ASSERT_EQ(b, 0);
    EXPECT_EQ((pSetup->sAdminFlags.dwFlags & (kListLock | kIconAllowed | (1u << 15))) == 0, c.unlocked);
    EXPECT_EQ((pSetup->sAdminFlags3.dwFlags & kUnlockWord) == 0, c.unlocked);
    EXPECT_NE(pSetup->sAdminFlags3.dwFlags & kProfileLockWord, 0u) << "the unlock leaves +1920 bit 4";
    EXPECT_EQ(Main()->bIdTrackingUnlocked, c.unlocked ? 1 : 0);
    const auto* b = reinterpret_cast<const char*>(pSetup);
    const std::string secret = "tr4ck";
    EXPECT_EQ(std::search(b, b + sizeof(*pSetup), secret.begin(), secret.end()), b + sizeof(*pSetup));
  }
  pSetup->sAdminFlags.dwFlags = flagsBefore;
  pSetup->sAdminFlags3.dwFlags = lockWordBefore;
  pd_->DeletePrinterRegData("IDTPassword");
  std::memset(pSetup->abGuiLockPassword, 0, sizeof(pSetup->abGuiLockPassword));
  ASSERT_TRUE(profile_app_links::Write(pd_.get(), false, {}));
}

// The binding editor of the application list: a typed program file passes
// the OK rule only as a ".exe" name longer than 4 characters; the name is
// stored without its spaces; a program already bound is replaced once the
// user agrees.
TEST_F(ProfilePageWindowTest, TheBindingEditorAddsAndReplacesBindings) {
  ProfileAppLink zeta{};
  std::strcpy(zeta.szProfileName, "Factory Defaults");
  std::strcpy(zeta.szAppName, "Zeta");
  std::strcpy(zeta.szAppFileName, "zeta.exe");
  ASSERT_TRUE(profile_app_links::Write(pd_.get(), false, {zeta}));
  const struct {
    const char16_t* name;
    const char16_t* exe;
    int answer;  // of the replace question, 0: none asked
    const char* wantApp;
  } cases[] = {{u"  Notes  ", u"notepad.EXE", 0, "Notes"}, {u"Zeta Two", u"ZETA.exe", IDOK, "Zeta Two"}};
  for (const auto& c : cases) {
    zv::msgbox::Clear();
    if (c.answer) zv::msgbox::ScriptAnswers({c.answer});
    zvtest::ModalScript script;
    OpenTheApplicationList(script);
    script.Then([&](HWND hList) {
      Press(hList, 106);
      SendMessageW(hList, WM_COMMAND, IDOK, 0);
    });
    script.Then([&](HWND hEdit) {
      EXPECT_EQ(zv::ui::Text(hEdit), u"Add Application");
      SetDlgItemTextW(hEdit, 1508, c.name);
      Press(hEdit, 5249);
      for (const char16_t* refused : {u".exe", u"notepad.ex"}) {
        SetDlgItemTextW(hEdit, 1061, refused);
        zv::ui::PumpUntilIdle();
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hEdit, IDOK))) << zv::Utf16ToUtf8(refused);
      }
      // A browsed program keeps its file name only; one too long for the
      // binding would name another program and is refused.
      const std::filesystem::path program = zv::fs::Root() / "tools" / "a_program_file_name_far_too_long.exe";
      std::filesystem::create_directories(program.parent_path());
      std::ofstream(program) << "MZ";
      zv::ui::ScriptFileDialogs({{true, zv::fs::ToWindowsPath(program)}});
      Press(hEdit, 1016);
      EXPECT_EQ(Text(hEdit, 1061), u"a_program_file_name_far_too_long.exe");
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hEdit, IDOK)));
      SetDlgItemTextW(hEdit, 1061, c.exe);
      zv::ui::PumpUntilIdle();
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hEdit, IDOK)));
      if (!c.answer) Snap(hEdit, "application-edit");
      Press(hEdit, IDOK);
    });
    RunPage(script);
    const std::vector<ProfileAppLink> stored = profile_app_links::Read(pd_.get(), false);
    bool bFound = false;
    for (const auto& l : stored) bFound = bFound || std::strcmp(l.szAppName, c.wantApp) == 0;
    EXPECT_TRUE(bFound) << c.wantApp;
    EXPECT_EQ(zv::msgbox::Shown().size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_EQ(stored.size(), 2u);  // Notes and Zeta Two: the old Zeta binding is gone
    }
  }
  ASSERT_TRUE(profile_app_links::Write(pd_.get(), false, {}));
}

// A binding made in the application list reaches printing: the binding of
// "lander.exe" to a stored landscape profile, added in the binding editor
// and kept with OK, is the profile the printer data finds for a process
// whose path ends in that name, and the settings it then loads are the
// profile's landscape ones. Deleting the profile on the page drops the
// binding, and the same process gets the printer's own settings again.
TEST_F(ProfilePageWindowTest, ABindingMadeInTheListChoosesTheSettingsOfItsApplicationsJobs) {
  constexpr char kPath[] = "c:\\tools\\lander.exe";
  constexpr DWORD kAppProfilesOn = 1u << 11;  // setup: profiles per application
  ASSERT_TRUE(profile_app_links::Write(pd_.get(), false, {}));
  // What the printer gives a job of the application without a binding.
  auto load = [&](DWORD* pNumber, bool* pFound) {
    zv::settings::ScopedSetting host("HostImage", "C:\\Tools\\lander.exe");
    CPrinterData job;
    EXPECT_TRUE(job.Setup(hPrinter_, name_.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false));
    PRINTER_SETUP* pSetup = job.GetPrinterSetup();
    EXPECT_NE(pSetup, nullptr);
    if (!pSetup) return SHORT{0};
    pSetup->sAdminFlags.dwFlags |= kAppProfilesOn;
    *pFound = job.FindProfileForApplication(kPath);
    *pNumber = job.GetApplicationProfileNumber();
    EXPECT_TRUE(job.LoadDevMode());
    EXPECT_EQ(job.GetLoadDevModeState(), *pFound ? 1 : 0);
    return job.GetDevModeW() ? job.GetDevModeW()->dmOrientation : SHORT{0};
  };
  DWORD number = 0;
  bool bFound = true;
  const SHORT printersOwn = load(&number, &bFound);
  ASSERT_FALSE(bFound);
  ASSERT_EQ(printersOwn, DMORIENT_PORTRAIT) << "the demo printer's own settings";

  pd_->GetDevModeW()->dmOrientation = DMORIENT_LANDSCAPE;
  SaveThroughThePage(u"Lander", u"for the lander");
  pd_->GetDevModeW()->dmOrientation = DMORIENT_PORTRAIT;
  const std::vector<ProfileTableRecord> table = Table();
  const ProfileTableRecord* pLander = Find(table, "Lander");
  ASSERT_NE(pLander, nullptr);

  zv::msgbox::Clear();
  zvtest::ModalScript script;
  OpenTheApplicationList(script);
  script.Then([&](HWND hList) {
    Press(hList, 106);
    EXPECT_EQ(SendDlgItemMessageW(hList, 1068, LVM_GETITEMCOUNT, 0, 0), 1);
    Press(hList, IDOK);
  });
  script.Then([&](HWND hEdit) {
    SetDlgItemTextW(hEdit, 1508, u"Lander");
    Press(hEdit, 5249);
    SetDlgItemTextW(hEdit, 1061, u"lander.exe");
    HWND hProfiles = GetDlgItem(hEdit, 1068);
    int nRow = -1;
    for (int i = 0; i < static_cast<int>(SendMessageW(hProfiles, LVM_GETITEMCOUNT, 0, 0)); ++i) {
      WCHAR sz[64] = {};
      LVITEMW item{};
      item.pszText = sz;
      item.cchTextMax = 64;
      SendMessageW(hProfiles, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      if (std::u16string(sz) == u"Lander") nRow = i;
    }
    ASSERT_GE(nRow, 0);
    zv::ui::ClickListViewItem(hProfiles, nRow);
    zv::ui::PumpUntilIdle();
    Press(hEdit, IDOK);
  });
  RunPage(script);
  const std::vector<ProfileAppLink> stored = profile_app_links::Read(pd_.get(), false);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_STREQ(stored[0].szProfileName, "Lander");
  EXPECT_STREQ(stored[0].szAppFileName, "lander.exe");
  EXPECT_EQ(stored[0].nProfileIndex, pLander->nRegNum);

  EXPECT_EQ(load(&number, &bFound), DMORIENT_LANDSCAPE);
  EXPECT_TRUE(bFound);
  EXPECT_EQ(number, static_cast<DWORD>(pLander->nRegNum));

  // The profile deleted on the page takes its binding with it.
  zv::msgbox::ScriptAnswers({IDYES});
  zvtest::ModalScript remove;
  remove.Then([&](HWND hPage) {
    const int nRow = FindRow(hPage, u"Lander");
    ASSERT_GE(nRow, 0);
    SelectOnlyRows(GetDlgItem(hPage, 1149), {nRow});
    Press(hPage, 107);
    SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
  });
  RunPage(remove);
  zv::msgbox::Clear();
  EXPECT_EQ(Find(Table(), "Lander"), nullptr);
  EXPECT_TRUE(profile_app_links::Read(pd_.get(), false).empty());
  EXPECT_EQ(load(&number, &bFound), DMORIENT_PORTRAIT);
  EXPECT_FALSE(bFound);
}

TEST_F(ProfilePageWindowTest, TheAddDialogRefusesEmptyAndTheDefaultNameAndKeepsSpaces) {
  zvtest::ModalScript script;
  script.Then([&](HWND hPage) {
    Press(hPage, 106);
    SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
  });
  script.Then([&](HWND hAdd) {
    EXPECT_EQ(zv::ui::Text(hAdd), u"New Profile");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hAdd, IDOK)));
    SetDlgItemTextW(hAdd, 1038, u"   ");
    zv::ui::PumpUntilIdle();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hAdd, IDOK)));
    SetDlgItemTextW(hAdd, 1038, u"  Spaced  ");
    zv::ui::PumpUntilIdle();
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hAdd, IDOK)));
    // The 17 colours, white selected for a new record.
    EXPECT_EQ(SendDlgItemMessageW(hAdd, 181, CB_GETCOUNT, 0, 0), 17);
    EXPECT_EQ(SendDlgItemMessageW(hAdd, 181, CB_GETCURSEL, 0, 0), 1);
    Snap(hAdd, "add");
    Press(hAdd, IDOK);
  });
  RunPage(script);
  EXPECT_NE(Find(Table(), "  Spaced  "), nullptr);
}

// Edit (offered for the factory default profile): the caption of an
// existing profile, a new description stored; a rename onto another
// profile's name asks first and, answered No, changes nothing.
TEST_F(ProfilePageWindowTest, EditingTheFactoryProfileStoresItsDescription) {
  SaveThroughThePage(u"Second", u"two");
  const struct {
    const char16_t* name;
    const char16_t* description;
    int answer;
    const char* wantDescription;
  } cases[] = {{u"Factory Defaults", u"as delivered, edited", 0, "as delivered, edited"},
               {u"Second", u"renamed", IDNO, "as delivered, edited"}};
  for (const auto& c : cases) {
    zv::msgbox::Clear();
    if (c.answer) zv::msgbox::ScriptAnswers({c.answer});
    zvtest::ModalScript script;
    script.Then([&](HWND hPage) {
      const int nRow = FindRow(hPage, u"Factory Defaults");
      ASSERT_GE(nRow, 0);
      zv::ui::ClickListViewItem(GetDlgItem(hPage, 1149), nRow);
      zv::ui::PumpUntilIdle();
      Press(hPage, 108);
      EXPECT_GE(FindRow(hPage, u"Factory Defaults"), 0);
      EXPECT_GE(FindRow(hPage, u"Second"), 0);
      SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
    });
    script.Then([&](HWND hEdit) {
      EXPECT_EQ(zv::ui::Text(hEdit), u"Edit Profile");
      EXPECT_EQ(Text(hEdit, 1038), u"Factory Defaults");
      EXPECT_GT(SendDlgItemMessageW(hEdit, 1074, LVM_GETITEMCOUNT, 0, 0), 0);
      if (!c.answer) Snap(hEdit, "edit");
      SetDlgItemTextW(hEdit, 1038, c.name);
      SetDlgItemTextW(hEdit, 1037, c.description);
      zv::ui::PumpUntilIdle();
      Press(hEdit, IDOK);
    });
    RunPage(script);
    const auto table = Table();
    const ProfileTableRecord* pFactory = Find(table, "Factory Defaults");
    ASSERT_NE(pFactory, nullptr);
    EXPECT_EQ(pFactory->nRegNum, 0);
    EXPECT_STREQ(pFactory->szDescription, c.wantDescription);
    ASSERT_NE(Find(table, "Second"), nullptr);
    EXPECT_STREQ(Find(table, "Second")->szDescription, "two");
    EXPECT_EQ(zv::msgbox::Shown().size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_EQ(zv::msgbox::Shown()[0].caption, u"Edit Profile");
    }
  }
}

// The custom colour entry: a chooser cancelled keeps the entry's colour,
// one confirmed takes the colour and stores the 16 custom colours.
TEST_F(ProfilePageWindowTest, TheCustomColourEntryOpensTheChooser) {
  SetPrinterDataA(hPrinter_, "ProfileCustomColor", REG_BINARY, nullptr, 0);
  zv::ui::ScriptColorDialogs({{false, 0}, {true, 0x123456}});
  zvtest::ModalScript script;
  script.Then([&](HWND hPage) {
    Press(hPage, 106);
    SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
  });
  script.Then([&](HWND hAdd) {
    HWND hCombo = GetDlgItem(hAdd, 181);
    for (int pass = 0; pass < 2; ++pass) {
      SendMessageW(hCombo, CB_SETCURSEL, 16, 0);
      SendMessageW(hAdd, WM_COMMAND, MAKEWPARAM(181, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hCombo));
      zv::ui::PumpUntilIdle();
      EXPECT_EQ(static_cast<DWORD>(SendMessageW(hCombo, CB_GETITEMDATA, 16, 0)), pass == 0 ? 0xFFFFFFu : 0x123456u);
    }
    SetDlgItemTextW(hAdd, 1038, u"Coloured");
    zv::ui::PumpUntilIdle();
    Press(hAdd, IDOK);
  });
  RunPage(script);
  const std::vector<ProfileTableRecord> table = Table();
  const ProfileTableRecord* pSaved = Find(table, "Coloured");
  ASSERT_NE(pSaved, nullptr);
  EXPECT_EQ(pSaved->dwIconColor, 0x123456u);
  DWORD type = 0, cb = 0;
  BYTE custom[64] = {};
  ASSERT_EQ(GetPrinterDataA(hPrinter_, "ProfileCustomColor", &type, custom, sizeof(custom), &cb),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(cb, 64u);
}

// An Arabic UI (the setup's language override) takes the right-to-left
// templates of the page and of the add dialog.
TEST_F(ProfilePageWindowTest, ArabicTakesTheRightToLeftTemplates) {
  PRINTER_SETUP* pSetup = pd_->GetPrinterSetup();
  pSetup->bUserSetChange = 1;
  pSetup->dwUserLangID = 0x0401;
  zvtest::ModalScript script;
  script.Then([&](HWND hPage) {
    EXPECT_NE(GetWindowLongW(hPage, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
    Snap(hPage, "page-arabic");
    Press(hPage, 106);
    SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
  });
  script.Then([&](HWND hAdd) {
    EXPECT_NE(GetWindowLongW(hAdd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
    Snap(hAdd, "add-arabic");
    SendMessageW(hAdd, WM_COMMAND, IDCANCEL, 0);
  });
  RunPage(script);
  pSetup = pd_->GetPrinterSetup();
  pSetup->bUserSetChange = 0;
  pSetup->dwUserLangID = 0;
}

// A printer the user may not change shows the page with every command off.
TEST_F(ProfilePageWindowTest, AReadOnlyPageOffersNoCommand) {
  const BYTE bPdl = pd_->GetPrinterSetup()->bPdlId;
  pd_->GetPrinterSetup()->bPdlId = 4;
  zvtest::ModalScript script;
  script.Then([&](HWND hPage) {
    for (int id : {106, 107, 108, 109, 110, 111, 113, 5103}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hPage, id))) << id;
    Snap(hPage, "page-read-only");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hPage, 5103)));
    SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
  });
  RunPage(script);
  pd_->GetPrinterSetup()->bPdlId = bPdl;
}

// A client of a shared printer. A connection that carries a copy of the
// server's printer data (as `zvhost connect` makes it): with the user's own
// profiles the page shows the user's store and offers saving, with the
// server's it offers nothing that would change them. A connection to a
// server that never set its printer up (no module records, no setup) has
// no profile module: its DEVMODE gets no profile block and the collection
// refuses it, so no sheet offers the page.
TEST_F(ProfilePageWindowTest, AClientsPageShowsTheUsersOrTheServersStore) {
  struct Case {
    const char* server;
    bool bServerData;
    BYTE bOwnProfiles;
    const char* snapshot;
  };
  for (const Case& c : {Case{"srv7", false, 1, nullptr}, Case{"srv8", true, 1, "page-per-user"},
                        Case{"srv8", true, 0, "page-client-server-store"}}) {
    SCOPED_TRACE(std::string(c.server) + " " + std::to_string(c.bOwnProfiles));
    const std::u16string connection = u"\\\\" + zv::Utf8ToUtf16(c.server) + u"\\Shared Demo";
    if (c.bServerData) {
      if (c.bOwnProfiles) {
        ASSERT_EQ(gstest::RunProgram({ZV_HOST_PATH, "connect", c.server, "Shared Demo", "--from", kPrinter}), 0);
      }
    } else {
      ASSERT_TRUE(zv::spooler::AddConnection(zv::Utf8ToUtf16(c.server), u"Shared Demo", u"Morvade Universal Driver",
                                             u"FILE:"));
    }
    CPrinterData client;
    ASSERT_TRUE(client.Setup(nullptr, connection.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false));
    ASSERT_TRUE(client.IsThisClient());
    auto getClass = reinterpret_cast<PFN_GETCLASS>(GetProcAddress(module_, kExportGetClass));
    std::unique_ptr<CApiCtrlSetCollection> owner(static_cast<CApiCtrlSetCollection*>(getClass("CControlSetProfil", 14)));
    ASSERT_NE(owner, nullptr);
    owner->SetPrinterData(&client);
    if (!c.bServerData) {
      EXPECT_EQ(client.GetMainPrivateData(), nullptr);
      EXPECT_FALSE(owner->CheckPrivateData(&client));
      continue;
    }
    ASSERT_TRUE(owner->CheckPrivateData(&client));
    PDMAIN* pMain = reinterpret_cast<PDMAIN*>(client.GetMainPrivateData());
    ASSERT_NE(pMain, nullptr);
    pMain->bProfilesPerUser = c.bOwnProfiles;
    zvtest::ModalScript script;
    script.Then([&](HWND hPage) {
      EXPECT_GE(FindRow(hPage, u"Factory Defaults"), 0);
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(hPage, 106)) != FALSE, c.bOwnProfiles != 0);
      if (c.snapshot) Snap(hPage, c.snapshot);
      SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
    });
    run_(nullptr, owner.get(), module_, nullptr);
    EXPECT_EQ(script.Pending(), 0u);
  }
}

TEST_F(ProfilePageWindowTest, ViewModeShowsOnlyTheSettingsList) {
  zvtest::ModalScript script;
  script.Then([&](HWND hPage) {
    const int nRow = FindRow(hPage, u"Factory Defaults");
    ASSERT_GE(nRow, 0);
    zv::ui::ClickListViewItem(GetDlgItem(hPage, 1149), nRow);
    zv::ui::PumpUntilIdle();
    Press(hPage, 113);
    EXPECT_EQ(Main()->bViewerViewMode, 0);
    SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
  });
  script.Then([&](HWND hView) {
    EXPECT_EQ(zv::ui::Text(hView), u"Profile Settings");
    for (int id : {1038, 1037, 1042, IDOK, IDCANCEL}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(hView, id))) << id;
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(hView, 1074)));
    EXPECT_GT(SendDlgItemMessageW(hView, 1074, LVM_GETITEMCOUNT, 0, 0), 0);
    Snap(hView, "view");
    SendMessageW(hView, WM_CLOSE, 0, 0);
  });
  RunPage(script);
}

TEST_F(ProfilePageWindowTest, DeletingTheCurrentProfileLeavesTheFactoryRowAndRenamesTheCurrent) {
  SaveThroughThePage(u"Gone", u"");
  zvtest::ModalScript script;
  script.Then([&](HWND hPage) {
    const int nRow = FindRow(hPage, u"Gone");
    ASSERT_GE(nRow, 0);
    std::strcpy(Main()->szProfileName, "Gone");
    zv::ui::ClickListViewItem(GetDlgItem(hPage, 1149), nRow);
    zv::ui::PumpUntilIdle();
    zv::msgbox::ScriptAnswers({IDYES});
    Press(hPage, 107);
    EXPECT_LT(FindRow(hPage, u"Gone"), 0);
    EXPECT_GE(FindRow(hPage, u"Factory Defaults"), 0);
    SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
  });
  RunPage(script);
  EXPECT_EQ(Find(Table(), "Gone"), nullptr);
  // String 562 without its mark.
  EXPECT_STRNE(Main()->szProfileName, "Gone");
  const auto shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, u"Delete the selected profiles?");
  EXPECT_EQ(shown[0].caption, u"Profile");
}

TEST_F(ProfilePageWindowTest, ExportingOnlyTheFactoryProfileAsksAndWritesAFileWithoutProfiles) {
  const std::filesystem::path file = zv::fs::Root() / "profile_export" / "factory.zvp";
  std::filesystem::create_directories(file.parent_path());
  std::filesystem::remove(file);
  zvtest::ModalScript script;
  script.Then([&](HWND hPage) {
    const int nRow = FindRow(hPage, u"Factory Defaults");
    ASSERT_GE(nRow, 0);
    zv::ui::ClickListViewItem(GetDlgItem(hPage, 1149), nRow);
    zv::ui::PumpUntilIdle();
    zv::ui::ScriptFileDialogs({{true, zv::fs::ToWindowsPath(file)}});
    zv::msgbox::ScriptAnswers({IDYES});
    // The button rule keeps Export off for the factory default profile; the
    // command itself still asks.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hPage, 111)));
    SendMessageW(hPage, WM_COMMAND, 111, 0);
    SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
  });
  RunPage(script);
  ASSERT_TRUE(std::filesystem::exists(file));
  JTPROFZVP store(nullptr, name_.c_str(), INVALID_HANDLE_VALUE, nullptr);
  ASSERT_TRUE(store.OpenProfileFile(zv::Utf16ToUtf8(zv::fs::ToWindowsPath(file)).c_str(), 2));
  ProfileFileHeader header{};
  ASSERT_TRUE(store.GetFileHeader(&header));
  store.CloseProfileFile();
  EXPECT_EQ(header.nCount, 0);
  // The question was string 1920.
  const auto shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find(u"factory default profile cannot be exported"), std::u16string::npos);
  EXPECT_EQ(shown[0].caption, u"Export Profiles");

  // A stored profile goes into the file; the file exists, so its
  // replacement is asked first.
  SaveThroughThePage(u"Exported", u"");
  zv::msgbox::Clear();
  zvtest::ModalScript again;
  again.Then([&](HWND hPage) {
    const int nRow = FindRow(hPage, u"Exported");
    ASSERT_GE(nRow, 0);
    zv::ui::ClickListViewItem(GetDlgItem(hPage, 1149), nRow);
    zv::ui::PumpUntilIdle();
    zv::ui::ScriptFileDialogs({{true, zv::fs::ToWindowsPath(file)}});
    zv::msgbox::ScriptAnswers({IDYES});
    Press(hPage, 111);
    SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
  });
  RunPage(again);
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].text, u"The file exists already. Replace it?");
  ASSERT_TRUE(store.OpenProfileFile(zv::Utf16ToUtf8(zv::fs::ToWindowsPath(file)).c_str(), 2));
  char names[1][32] = {};
  ASSERT_EQ(store.ReadProfileFileIndex(nullptr, nullptr), 1);
  store.ReadProfileFileIndex(names, nullptr);
  store.CloseProfileFile();
  EXPECT_STREQ(names[0], "Exported");
}

// Import: a file that is no profile file says so and changes nothing; a
// profile of a stored name is asked about (Yes and No only for the file's
// last profile) and replaces the stored one on Yes.
TEST_F(ProfilePageWindowTest, ImportAsksBeforeReplacingAStoredProfile) {
  SaveThroughThePage(u"Travel", u"to be exported");
  const std::filesystem::path dir = zv::fs::Root() / "profile_import";
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "travel.zvp";
  const std::filesystem::path junk = dir / "junk.zvp";
  std::ofstream(junk, std::ios::binary) << "not a profile file, but long enough to be read as a header of one....";
  {
    JTPROFZVP store(nullptr, name_.c_str(), INVALID_HANDLE_VALUE, nullptr);
    store.GetProfileList(nullptr, nullptr);
    std::filesystem::remove(file);
    ASSERT_TRUE(store.OpenProfileFile(zv::Utf16ToUtf8(zv::fs::ToWindowsPath(file)).c_str(), 5));
    ASSERT_EQ(store.ExportProfile("Travel"), 0);
    store.CloseProfileFile();
    ASSERT_TRUE(store.OpenProfileFile(zv::Utf16ToUtf8(zv::fs::ToWindowsPath(file)).c_str(), 2));
    ASSERT_EQ(store.ReadProfileFileIndex(nullptr, nullptr), 1);
    store.CloseProfileFile();
  }
  const size_t nBefore = Table().size();
  struct Case {
    std::filesystem::path file;
    int answer;
    const char16_t* text;  // the start of the message shown
    UINT buttons;
  } cases[] = {{junk, IDOK, u"The file is not of the kind", MB_OK},
               {file, IDNO, u"A profile named Travel exists already", MB_YESNO},
               {file, IDYES, u"A profile named Travel exists already", MB_YESNO}};
  for (const Case& c : cases) {
    zv::msgbox::Clear();
    zv::ui::ScriptFileDialogs({{true, zv::fs::ToWindowsPath(c.file)}});
    zv::msgbox::ScriptAnswers({c.answer});
    zvtest::ModalScript script;
    script.Then([&](HWND hPage) {
      Press(hPage, 109);
      EXPECT_GE(FindRow(hPage, u"Travel"), 0);
      SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
    });
    RunPage(script);
    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), 1u) << c.file;
    EXPECT_EQ(shown[0].text.rfind(c.text, 0), 0u) << zv::Utf16ToUtf8(shown[0].text);
    EXPECT_EQ(shown[0].caption, u"Import Profiles");
    EXPECT_EQ(shown[0].type & 0xFu, c.buttons);
    const auto table = Table();
    EXPECT_EQ(table.size(), nBefore);
    ASSERT_NE(Find(table, "Travel"), nullptr);
    EXPECT_STREQ(Find(table, "Travel")->szDescription, "to be exported");
  }
}

// The stored order of the profiles (the table's names in order).
std::vector<std::string> Order(const std::vector<ProfileTableRecord>& table) {
  std::vector<std::string> names;
  for (const auto& r : table) names.emplace_back(r.szName);
  return names;
}

// A point of a row of the list: its label or its icon, in list coordinates.
POINT RowPoint(HWND hList, int nRow, int nPart) {
  RECT rc{};
  rc.left = nPart;
  SendMessageW(hList, LVM_GETITEMRECT, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&rc));
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// Reordering by dragging with the mouse: the rows move and the store's
// order is written at once; a drop on a row's icon or where no row is (the
// rows, as tall as their pictures, may fill the list: beside the list)
// moves nothing; the drag always ends with the button.
TEST_F(ProfilePageWindowTest, DraggingProfilesReordersAndStoresThemAtOnce) {
  KeepOnlyTheFactoryProfile();
  for (const char16_t* name : {u"Alpha", u"Bravo", u"Charlie"}) SaveThroughThePage(name, u"");
  ASSERT_EQ(Order(Table()), (std::vector<std::string>{"Factory Defaults", "Alpha", "Bravo", "Charlie"}));
  struct Case {
    const char* what;
    std::vector<int> rows;  // selected, the first is pressed
    int target;             // -1: beside the list, where no row is
    int part;               // LVIR_LABEL or LVIR_ICON
    std::vector<std::string> order;
  } cases[] = {
      {"the first onto the third", {1}, 3, LVIR_LABEL, {"Factory Defaults", "Bravo", "Charlie", "Alpha"}},
      {"the third onto the first", {3}, 1, LVIR_LABEL, {"Factory Defaults", "Alpha", "Bravo", "Charlie"}},
      {"two rows onto the third", {1, 2}, 3, LVIR_LABEL, {"Factory Defaults", "Charlie", "Alpha", "Bravo"}},
      {"onto a row's icon", {1}, 3, LVIR_ICON, {"Factory Defaults", "Charlie", "Alpha", "Bravo"}},
      {"where no row is", {1}, -1, LVIR_LABEL, {"Factory Defaults", "Charlie", "Alpha", "Bravo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zvtest::ModalScript script;
    script.Then([&](HWND hPage) {
      HWND hList = GetDlgItem(hPage, 1149);
      SelectOnlyRows(hList, c.rows);
      const POINT from = RowPoint(hList, c.rows[0], LVIR_LABEL);
      POINT to{};
      if (c.target >= 0) {
        to = RowPoint(hList, c.target, c.part);
      } else {
        RECT rc{};
        GetClientRect(hList, &rc);
        to = POINT{rc.right + 20, from.y};
      }
      zv::ui::Drag(hList, from, to);
      EXPECT_EQ(GetCapture(), nullptr) << "the drag ended";
      std::vector<std::string> rows;
      for (int i = 0; i < Rows(hPage); ++i) rows.push_back(zv::Utf16ToUtf8(Row(hPage, i)));
      EXPECT_EQ(rows, c.order);
      if (c.rows.size() == 2) Snap(hPage, "page-dragged");
      SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
    });
    RunPage(script);
    EXPECT_EQ(Order(Table()), c.order) << "stored at once";
  }
  // A button release while no drag runs changes nothing.
  zvtest::ModalScript script;
  script.Then([&](HWND hPage) {
    SendMessageW(hPage, WM_LBUTTONUP, 0, 0);
    SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
  });
  RunPage(script);
  EXPECT_EQ(Order(Table()), cases[4].order);
}

// EditProfileDialog: the caller's store, its profile edited in the add
// dialog; a new name of another profile is asked about (string 2121,
// caption 1930); No leaves both, Yes removes the other and its values.
TEST_F(ProfilePageWindowTest, EditProfileDialogEditsTheCallersProfileAndAsksBeforeReplacing) {
  KeepOnlyTheFactoryProfile();
  SaveThroughThePage(u"Home", u"at home");
  SaveThroughThePage(u"Office", u"at work");
  auto edit = reinterpret_cast<PFN_EDIT_PROFILE_DIALOG>(GetProcAddress(module_, "EditProfileDialog"));
  ASSERT_NE(edit, nullptr);
  auto getClass = reinterpret_cast<PFN_GETCLASS>(GetProcAddress(module_, kExportGetClass));
  auto* pLinks = static_cast<CApiProfilLinkFromToReg*>(getClass("CProfilLinkFromToReg", 14));
  ASSERT_NE(pLinks, nullptr);
  pLinks->Init(Main(), pd_->GetDevModeW(), pd_.get(), coln_, 0);
  ASSERT_TRUE(pLinks->LoadProfiles());
  struct Case {
    const char* what;
    const char16_t* newName;
    const char16_t* description;
    int answer;  // to the replace question; 0: none asked
    INT result;
    const char* replaced;
    std::vector<std::string> order;
    const char* homeDescription;  // of the record named "Home" afterwards (null: none)
  } cases[] = {
      {"a new description", u"Home", u"at home, edited", 0, 1, "", {"Factory Defaults", "Home", "Office"},
       "at home, edited"},
      {"renamed onto Office, No", u"Office", u"moved", IDNO, 1, "", {"Factory Defaults", "Home", "Office"},
       "at home, edited"},
      {"renamed onto Office, Yes", u"Office", u"moved", IDYES, 1, "Office", {"Factory Defaults", "Office"}, nullptr},
  };
  const auto table = Table();  // kept: the record points into it
  const ProfileTableRecord* pOffice = Find(table, "Office");
  ASSERT_NE(pOffice, nullptr);
  std::string officeList = std::to_string(pOffice->nRegNum);
  officeList = "ZVP_" + std::string(4 - std::min<size_t>(4, officeList.size()), '0') + officeList;
  auto officeValues = [&] {
    DWORD cb = 0;
    pd_->GetPrinterRegData(officeList.c_str(), nullptr, &cb);
    return cb;
  };
  ASSERT_GT(officeValues(), 0u) << "Office's stored values";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zv::msgbox::Clear();
    if (c.answer) zv::msgbox::ScriptAnswers({c.answer});
    zvtest::ModalScript script;
    script.Then([&](HWND hAdd) {
      SetDlgItemTextW(hAdd, 1038, c.newName);
      SetDlgItemTextW(hAdd, 1037, c.description);
      zv::ui::PumpUntilIdle();
      Press(hAdd, IDOK);
    });
    char szReplaced[64];
    std::memset(szReplaced, 'x', sizeof(szReplaced));
    EXPECT_EQ(edit(nullptr, coln_, pLinks, "Home", szReplaced, sizeof(szReplaced)), c.result);
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_STREQ(szReplaced, c.replaced);
    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_EQ(shown[0].text.rfind(u"A profile named Office exists already", 0), 0u) << zv::Utf16ToUtf8(shown[0].text);
      EXPECT_EQ(shown[0].type & 0xFu, static_cast<UINT>(MB_YESNO));
    }
    const auto table = Table();
    EXPECT_EQ(Order(table), c.order);
    const ProfileTableRecord* pHome = Find(table, "Home");
    if (c.homeDescription) {
      ASSERT_NE(pHome, nullptr);
      EXPECT_STREQ(pHome->szDescription, c.homeDescription);
    } else {
      EXPECT_EQ(pHome, nullptr);
      ASSERT_NE(Find(table, "Office"), nullptr);
      EXPECT_STREQ(Find(table, "Office")->szDescription, "moved");
      EXPECT_EQ(officeValues(), 0u) << "the replaced profile's values went with it";
    }
  }
  // A profile the store lacks: nothing shown, 0.
  char szReplaced[8] = {};
  EXPECT_EQ(edit(nullptr, coln_, pLinks, "Nobody", szReplaced, sizeof(szReplaced)), 0);
  delete pLinks;
}

// Profiles exported and imported again through the page: their DEVMODE
// and the values a profile keeps come back (a watermark whose angle
// follows the paper at 52 degrees), a crafted "FeatureSet1" does not; a
// Cancel to the replace question of the second profile ends the import
// and keeps the first.
TEST_F(ProfilePageWindowTest, ImportedProfilesComeBackWithTheirSettingsAndOnlyTheValuesAProfileKeeps) {
  KeepOnlyTheFactoryProfile();
  pd_->GetDevModeW()->dmOrientation = DMORIENT_LANDSCAPE;
  SaveThroughThePage(u"Away", u"turned");
  pd_->GetDevModeW()->dmOrientation = DMORIENT_PORTRAIT;
  SaveThroughThePage(u"Between", u"");
  SaveThroughThePage(u"Closing", u"");
  const auto before = Table();  // kept: the record points into it
  const ProfileTableRecord* pAway = Find(before, "Away");
  ASSERT_NE(pAway, nullptr);
  const INT nAway = pAway->nRegNum;
  {
    JTPROFZVP store(nullptr, name_.c_str(), INVALID_HANDLE_VALUE, nullptr);
    store.GetProfileList(nullptr, nullptr);
    WatermarkRecord mark{};
    mark.bAngleFollowsPaper = 1;
    const BYTE one = 1;
    store.SetProfileValue("Away", nAway, "JtWMarkCount", &one, sizeof(one), REG_BINARY);
    store.SetProfileValue("Away", nAway, "JtWMarkData", &mark, sizeof(mark), REG_BINARY);
    const char crafted[] = "crafted";
    store.SetProfileValue("Away", nAway, "FeatureSet1", crafted, sizeof(crafted), REG_BINARY);
  }
  const std::filesystem::path file = zv::fs::Root() / "profile_import" / "three.zvp";
  std::filesystem::create_directories(file.parent_path());
  std::filesystem::remove(file);
  auto onPage = [&](std::function<void(HWND)> step) {
    zvtest::ModalScript script;
    script.Then([&](HWND hPage) {
      step(hPage);
      SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
    });
    RunPage(script);
  };
  auto rowsNamed = [&](HWND hPage, std::initializer_list<const char16_t*> names) {
    std::vector<int> rows;
    for (const char16_t* n : names) rows.push_back(FindRow(hPage, n));
    return rows;
  };
  onPage([&](HWND hPage) {
    SelectOnlyRows(GetDlgItem(hPage, 1149), rowsNamed(hPage, {u"Away", u"Between", u"Closing"}));
    zv::ui::ScriptFileDialogs({{true, zv::fs::ToWindowsPath(file)}});
    Press(hPage, 111);
  });
  ASSERT_TRUE(std::filesystem::exists(file));
  zv::msgbox::ScriptAnswers({IDYES});
  onPage([&](HWND hPage) {
    SelectOnlyRows(GetDlgItem(hPage, 1149), rowsNamed(hPage, {u"Away", u"Closing"}));
    SendMessageW(hPage, WM_COMMAND, 107, 0);
  });
  ASSERT_EQ(Table().size(), 2u);
  zv::msgbox::Clear();
  zv::msgbox::ScriptAnswers({IDCANCEL});
  onPage([&](HWND hPage) {
    zv::ui::ScriptFileDialogs({{true, zv::fs::ToWindowsPath(file)}});
    Press(hPage, 109);
    EXPECT_GE(FindRow(hPage, u"Away"), 0);
    EXPECT_LT(FindRow(hPage, u"Closing"), 0);
  });
  const auto shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text.rfind(u"A profile named Between exists already", 0), 0u);
  EXPECT_EQ(shown[0].type & 0xFu, static_cast<UINT>(MB_YESNOCANCEL)) << "not the file's last profile";
  const auto table = Table();
  EXPECT_EQ(Order(table), (std::vector<std::string>{"Factory Defaults", "Between", "Away"}));
  pAway = Find(table, "Away");
  ASSERT_NE(pAway, nullptr);
  EXPECT_STREQ(pAway->szDescription, "turned");
  JTPROFZVP store(nullptr, name_.c_str(), INVALID_HANDLE_VALUE, nullptr);
  store.GetProfileList(nullptr, nullptr);
  WatermarkRecord back{};
  DWORD cb = sizeof(back);
  ASSERT_EQ(store.GetProfileValue("Away", pAway->nRegNum, "JtWMarkData", &back, &cb, nullptr), sizeof(back));
  EXPECT_EQ(back.bAngleFollowsPaper, 0);
  EXPECT_EQ(back.nAngle, 52);
  char crafted[16] = {};
  cb = sizeof(crafted);
  EXPECT_EQ(store.GetProfileValue("Away", pAway->nRegNum, "FeatureSet1", crafted, &cb, nullptr), 0u);
  std::vector<BYTE> dm(65536);
  cb = static_cast<DWORD>(dm.size());
  ASSERT_GT(store.GetProfileValue("Away", pAway->nRegNum, "Default DevMode", dm.data(), &cb, nullptr), 0u);
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(dm.data())->dmOrientation, DMORIENT_LANDSCAPE);
}

TEST_F(ProfilePageWindowTest, RunSaveAsProfileStoresTheSettingsWithoutThePage) {
  zvtest::ModalScript script;
  script.Then([&](HWND hAdd) {
    SetDlgItemTextW(hAdd, 1038, u"Quick");
    zv::ui::PumpUntilIdle();
    Press(hAdd, IDOK);
  });
  EXPECT_EQ(saveAs_(nullptr, coln_, module_), 1);
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_NE(Find(Table(), "Quick"), nullptr);
  // Cancelled: nothing stored.
  zvtest::ModalScript cancelled;
  cancelled.Then([&](HWND hAdd) { SendMessageW(hAdd, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(saveAs_(nullptr, coln_, module_), 0);
}

// The page's picture (bitmap 1066) fills the place of control 1346, also in
// a right-to-left page, unless the model's header says its pages show no
// pictures (+190 bit 27).
TEST_F(ProfilePageWindowTest, ThePagesPictureTakesItsControlsPlaceUnlessTheModelShowsNone) {
  auto* h = reinterpret_cast<BYTE*>(pd_->GetModelHeader());
  ASSERT_NE(h, nullptr);
  DWORD flags = 0;
  std::memcpy(&flags, h + 190, 4);
  const DWORD flagsBefore = flags;
  const struct {
    bool bNoPictures;
    DWORD dwLanguage;  // 0: the printer's own
  } rows[] = {{false, 0}, {true, 0}, {false, 0x0401}};
  for (const auto& row : rows) {
    const bool bNoPictures = row.bNoPictures;
    flags = bNoPictures ? (flagsBefore | (1u << 27)) : (flagsBefore & ~(1u << 27));
    std::memcpy(h + 190, &flags, 4);
    PRINTER_SETUP* pSetup = pd_->GetPrinterSetup();
    pSetup->bUserSetChange = row.dwLanguage ? 1 : 0;
    pSetup->dwUserLangID = row.dwLanguage;
    size_t nInk = 0, nPlace = 0;
    zvtest::ModalScript script;
    script.Then([&](HWND hPage) {
      const std::vector<uint32_t> place = PixelsOfControlPlace(hPage, 1346);
      nPlace = place.size();
      // The place's corner keeps the page's ground: the picture lies inside.
      nInk = place.empty() ? 0 : static_cast<size_t>(std::count_if(place.begin(), place.end(), [&](uint32_t c) {
        return c != place.front();
      }));
      if (!bNoPictures && !row.dwLanguage) Snap(hPage, "page-picture");
      SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
    });
    RunPage(script);
    pSetup = pd_->GetPrinterSetup();
    pSetup->bUserSetChange = 0;
    pSetup->dwUserLangID = 0;
    SCOPED_TRACE(bNoPictures ? "no pictures" : row.dwLanguage ? "pictures, right to left" : "pictures");
    EXPECT_GT(nPlace, 1000u);
    if (bNoPictures) {
      EXPECT_EQ(nInk, 0u);
    } else {
      EXPECT_GT(nInk, 1000u);
    }
  }
  std::memcpy(h + 190, &flagsBefore, 4);
}

// Under the security lock a profile's quality and imaging fields give way
// to the lock's values (the mono brightness to 0, the resolution to 600);
// without it the profile's own values come back.
TEST_F(ProfilePageWindowTest, TheSecurityLockResetsTheImagingFieldsOfAnAppliedProfile) {
  PDMAIN* p = Main();
  const PDMAIN before = *p;
  p->sMonoBrightness = 7;
  SaveThroughThePage(u"Bright", u"");
  const struct {
    bool lock;
    SHORT wantBrightness;
  } rows[] = {{false, 7}, {true, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.lock ? "security lock" : "no lock");
    Main()->sMonoBrightness = 3;
    PRINTER_SETUP* pSetup = pd_->GetPrinterSetup();
    const DWORD flagsBefore = pSetup->sAdminFlags.dwFlags;
    if (row.lock) pSetup->sAdminFlags.dwFlags |= 1u << 18;
    zvtest::ModalScript script;
    script.Then([&](HWND hPage) {
      const int nRow = FindRow(hPage, u"Bright");
      ASSERT_GE(nRow, 0);
      zv::ui::ClickListViewItem(GetDlgItem(hPage, 1149), nRow);
      zv::ui::PumpUntilIdle();
      Press(hPage, IDOK);
    });
    RunPage(script);
    pd_->GetPrinterSetup()->sAdminFlags.dwFlags = flagsBefore;
    EXPECT_EQ(Main()->sMonoBrightness, row.wantBrightness);
    EXPECT_STREQ(Main()->szProfileName, "Bright");
    if (row.lock) {
      EXPECT_EQ(Main()->dwResolution, 600u);
    }
  }
  Main()->sMonoBrightness = before.sMonoBrightness;
}

// While a tab of the sheet's current page holds an entry it refused, the page
// and the save-as command show nothing, answer 0 and store nothing.
TEST_F(ProfilePageWindowTest, RunProfileUnderAnInputErrorShowsNothing) {
  profiletest::TabUIManager ui;
  ui.bTabFlag = true;
  coln_->SetUIManager(&ui);
  const size_t nBefore = Table().size();
  zvtest::ModalScript script;
  script.Then([](HWND hDlg) { SendMessageW(hDlg, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(run_(nullptr, coln_, module_, nullptr), 0);
  EXPECT_EQ(saveAs_(nullptr, coln_, module_), 0);
  EXPECT_EQ(script.Pending(), 1u);
  EXPECT_EQ(Table().size(), nBefore);
  coln_->SetUIManager(nullptr);
}

// Saving through RunSaveAsProfile refreshes the Quick Print page when that is
// the sheet's current page, and no other; Apply refreshes the current page
// with the server-set id and unlocks the current tab's control sets.
TEST_F(ProfilePageWindowTest, SaveAsAndApplyTellTheCurrentPage) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ActivePageProc;
  wc.lpszClassName = u"ZvProfileTestActivePage";
  RegisterClassW(&wc);
  HWND hActive = CreateWindowExW(0, u"ZvProfileTestActivePage", u"Page", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(hActive, nullptr);
  profiletest::TabUIManager ui;
  ui.hActivePage = hActive;
  coln_->SetUIManager(&ui);
  const struct {
    INT tab;
    size_t wantSaveNotes;
  } rows[] = {{5999, 1}, {6001, 0}};
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tab);
    ui.nCurrentTab = row.tab;
    ui.groups.clear();
    g_pageNotes.clear();
    const std::u16string name = u"Told " + zv::Utf8ToUtf16(std::to_string(n++));
    zvtest::ModalScript script;
    script.Then([&](HWND hAdd) {
      SetDlgItemTextW(hAdd, 1038, name.c_str());
      zv::ui::PumpUntilIdle();
      Press(hAdd, IDOK);
    });
    EXPECT_EQ(saveAs_(nullptr, coln_, module_), 1);
    EXPECT_EQ(script.Pending(), 0u);
    ASSERT_EQ(g_pageNotes.size(), row.wantSaveNotes);
    if (row.wantSaveNotes) {
      EXPECT_EQ(g_pageNotes[0], (std::pair<UINT_PTR, INT>{0, -200}));
    }
    g_pageNotes.clear();
    zvtest::ModalScript apply;
    apply.Then([&](HWND hPage) {
      const int nRow = FindRow(hPage, name);
      ASSERT_GE(nRow, 0);
      zv::ui::ClickListViewItem(GetDlgItem(hPage, 1149), nRow);
      zv::ui::PumpUntilIdle();
      Press(hPage, 110);
      SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
    });
    RunPage(apply);
    ASSERT_FALSE(g_pageNotes.empty());
    EXPECT_EQ(g_pageNotes.front(), (std::pair<UINT_PTR, INT>{1016, -200}));
    EXPECT_NE(std::find(ui.groups.begin(), ui.groups.end(), std::pair<INT, bool>{row.tab, true}), ui.groups.end());
  }
  coln_->SetUIManager(nullptr);
  DestroyWindow(hActive);
}

// The list's rows are the page's drawing: each row's profile picture (by
// its icon; a name the store does not hold gets the first picture) and its
// name; the selected row on light grey (0xDDDDDD), the others on the window
// colour; a read-only page's rows all on the inactive-border colour.
TEST_F(ProfilePageWindowTest, TheRowsShowTheirPicturesAndTheSelectionInLightGrey) {
  KeepOnlyTheFactoryProfile();
  {
    zvtest::ModalScript script;
    script.Then([&](HWND hPage) {
      Press(hPage, 106);
      SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
    });
    script.Then([&](HWND hAdd) {
      SetDlgItemTextW(hAdd, 1038, u"Iconic");
      SendDlgItemMessageW(hAdd, 1042, LB_SETCURSEL, 3, 0);
      zv::ui::PumpUntilIdle();
      Press(hAdd, IDOK);
    });
    RunPage(script);
  }
  // A row's picture: the place of a 32 x 32 picture, 2 pixels in.
  auto picture = [](HWND hPage, HWND hList, int nRow) {
    const RECT row = RowRect(hList, nRow);
    return SurfaceRect(hPage, hList, RECT{row.left + 2, row.top + 2, row.left + 34, row.top + 34});
  };
  // A row's ground, at its right end where no text is.
  auto ground = [](HWND hPage, HWND hList, int nRow) {
    const RECT row = RowRect(hList, nRow);
    const std::vector<uint32_t> px = SurfaceRect(hPage, hList, RECT{row.right - 6, row.top + 4, row.right - 4, row.top + 6});
    return px.empty() ? 0xFFFFFFFFu : px.front();
  };
  const uint32_t white = SurfaceColour(GetSysColor(COLOR_WINDOW));
  zvtest::ModalScript script;
  script.Then([&](HWND hPage) {
    HWND hList = GetDlgItem(hPage, 1149);
    const int nFactory = FindRow(hPage, u"Factory Defaults"), nIconic = FindRow(hPage, u"Iconic");
    ASSERT_GE(nFactory, 0);
    ASSERT_GE(nIconic, 0);
    SelectOnlyRows(hList, {});
    EXPECT_NE(picture(hPage, hList, nIconic), picture(hPage, hList, nFactory)) << "icon 3 against icon 0";
    EXPECT_EQ(ground(hPage, hList, nIconic), white);
    SelectOnlyRows(hList, {nIconic});
    EXPECT_EQ(ground(hPage, hList, nIconic), 0xDDDDDDu);
    EXPECT_EQ(ground(hPage, hList, nFactory), white);
    Snap(hPage, "page-rows");
    // A name the store does not hold shows the first picture.
    SelectOnlyRows(hList, {});
    LVITEMW text{};
    text.pszText = const_cast<LPWSTR>(u"Nobody");
    SendMessageW(hList, LVM_SETITEMTEXTW, static_cast<WPARAM>(nIconic), reinterpret_cast<LPARAM>(&text));
    InvalidateRect(hList, nullptr, TRUE);
    EXPECT_EQ(picture(hPage, hList, nIconic), picture(hPage, hList, nFactory));
    SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
  });
  RunPage(script);
  // Read-only: every row grey on the inactive-border colour, selected or not.
  const BYTE bPdl = pd_->GetPrinterSetup()->bPdlId;
  pd_->GetPrinterSetup()->bPdlId = 4;
  zvtest::ModalScript readOnly;
  readOnly.Then([&](HWND hPage) {
    HWND hList = GetDlgItem(hPage, 1149);
    SelectOnlyRows(hList, {0});
    const uint32_t inactive = SurfaceColour(GetSysColor(COLOR_INACTIVEBORDER));
    for (int i = 0; i < Rows(hPage); ++i) EXPECT_EQ(ground(hPage, hList, i), inactive) << i;
    SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
  });
  RunPage(readOnly);
  pd_->GetPrinterSetup()->bPdlId = bPdl;
}

// The application list and the binding editor give their lists (and the
// editor its drop-down) the list font of the dialog's language: character
// set and point size by language, at the screen's dpi.
TEST_F(ProfilePageWindowTest, TheApplicationDialogsListsTakeTheirLanguagesFont) {
  INT nDpi = 96;
  if (HDC hScreen = GetDC(nullptr)) {
    nDpi = GetDeviceCaps(hScreen, LOGPIXELSY);
    ReleaseDC(nullptr, hScreen);
  }
  auto font = [](HWND hCtrl) {
    LOGFONTW lf{};
    auto hFont = reinterpret_cast<HFONT>(SendMessageW(hCtrl, WM_GETFONT, 0, 0));
    if (!hFont || GetObjectW(hFont, sizeof(lf), &lf) != sizeof(lf)) lf.lfCharSet = 0xEE, lf.lfHeight = 0;
    return lf;
  };
  const struct {
    DWORD dwLanguage;
    BYTE bCharSet;
    INT nPoints;
  } cases[] = {{0x0407, 1, 8}, {0x0415, 238, 8}, {0x041F, 162, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dwLanguage);
    // The user's interface language, which the printer data reads when it
    // is set up.
    std::string hexLanguage = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) hexLanguage += "0123456789ABCDEF"[(c.dwLanguage >> shift) & 0xFu];
    zv::settings::ScopedSetting language("UserLanguage", hexLanguage);
    coln_->SetPrinterData(nullptr);
    pd_ = std::make_unique<CPrinterData>();
    ASSERT_TRUE(pd_->Setup(hPrinter_, name_.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false));
    coln_->SetPrinterData(pd_.get());
    ASSERT_EQ(pd_->GetLanguageId(), c.dwLanguage);
    const LONG lHeight = -MulDiv(c.nPoints, nDpi, 72);
    zvtest::ModalScript script;
    script.Then([&](HWND hPage) {
      Press(hPage, 5103);
      SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
    });
    script.Then([&](HWND hList) {
      const LOGFONTW lf = font(GetDlgItem(hList, 1068));
      EXPECT_EQ(lf.lfCharSet, c.bCharSet);
      EXPECT_EQ(lf.lfHeight, lHeight);
      Press(hList, 106);
      SendMessageW(hList, WM_COMMAND, IDCANCEL, 0);
    });
    script.Then([&](HWND hEdit) {
      for (int id : {1068, 5251}) {
        const LOGFONTW lf = font(GetDlgItem(hEdit, id));
        EXPECT_EQ(lf.lfCharSet, c.bCharSet) << id;
        EXPECT_EQ(lf.lfHeight, lHeight) << id;
      }
      SendMessageW(hEdit, WM_COMMAND, IDCANCEL, 0);
    });
    RunPage(script);
  }
}

// On an ANSI host (platform code 3) the add dialog runs in its ANSI form:
// narrow texts in its fields, its caption and its colour list; the name
// typed as narrow text is the profile's name; the icons are one row of
// columns.
TEST_F(ProfilePageWindowTest, TheAddDialogOfAnAnsiHostIsAnAnsiDialog) {
  KeepOnlyTheFactoryProfile();
  profiletest::TabUIManager ui;
  ui.nPlatform = 3;
  coln_->SetUIManager(&ui);
  zvtest::ModalScript script;
  script.Then([&](HWND hAdd) {
    char szCaption[260] = {};
    GetWindowTextA(hAdd, szCaption, sizeof(szCaption));
    EXPECT_STRNE(szCaption, "");
    EXPECT_EQ(SendDlgItemMessageA(hAdd, 181, CB_GETCOUNT, 0, 0), 17);
    char szEntry[260] = {};
    SendDlgItemMessageA(hAdd, 181, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(szEntry));
    EXPECT_STRNE(szEntry, "");
    SetDlgItemTextA(hAdd, 1038, "Narrow Name");
    SetDlgItemTextA(hAdd, 1037, "typed as narrow text");
    // The icons lie side by side, one picture a column: a click on the
    // fifth chooses icon 4.
    HWND hIcons = GetDlgItem(hAdd, 1042);
    RECT first{}, fifth{};
    SendMessageW(hIcons, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    SendMessageW(hIcons, LB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&fifth));
    EXPECT_EQ(fifth.top, first.top);
    EXPECT_EQ(fifth.left, first.left + 4 * (first.right - first.left));
    zv::ui::Click(hIcons, POINT{(fifth.left + fifth.right) / 2, (fifth.top + fifth.bottom) / 2});
    zv::ui::PumpUntilIdle();
    Snap(hAdd, "add-ansi");
    Press(hAdd, IDOK);
  });
  EXPECT_EQ(saveAs_(nullptr, coln_, module_), 1);
  EXPECT_EQ(script.Pending(), 0u);
  coln_->SetUIManager(nullptr);
  const std::vector<ProfileTableRecord> table = Table();
  const ProfileTableRecord* pSaved = Find(table, "Narrow Name");
  ASSERT_NE(pSaved, nullptr);
  EXPECT_STREQ(pSaved->szDescription, "typed as narrow text");
  EXPECT_EQ(pSaved->nIcon, 4);
}

// A second WM_INITDIALOG for the same page changes nothing but the page
// window: the rows, the labels and the stored profiles stay as they were.
TEST_F(ProfilePageWindowTest, ASecondInitDialogChangesNothing) {
  size_t nStored = 0;
  zvtest::ModalScript script;
  script.Then([&](HWND hPage) {
    nStored = Table().size();
    std::vector<std::u16string> before, after;
    for (int i = 0; i < Rows(hPage); ++i) before.push_back(Row(hPage, i));
    const std::u16string label = Text(hPage, 1010), title = zv::ui::Text(hPage);
    SendMessageW(hPage, WM_INITDIALOG, 0, 0);
    zv::ui::PumpUntilIdle();
    for (int i = 0; i < Rows(hPage); ++i) after.push_back(Row(hPage, i));
    EXPECT_EQ(after, before);
    EXPECT_EQ(Text(hPage, 1010), label);
    EXPECT_EQ(zv::ui::Text(hPage), title);
    SendMessageW(hPage, WM_COMMAND, IDCANCEL, 0);
  });
  RunPage(script);
  EXPECT_EQ(Table().size(), nStored);
}

}  // namespace
