// The security tab: its control-set operations, working block, print
// constraints, help, texts, page template, lists, handlers and commands,
// driven through the headless window layer on a printer whose driver folder
// holds the built module (its templates, pictures and strings). Each page
// state is also written as a picture into snapshots/security/.
#include "security/security_tab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/ctrlset_collection_api.h"
#include "framework/page_list.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "framework/stored_password_value.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/password_dlg.h"
#include "flat_test_printer.h"
#include "module_library_test_support.h"
#include "modal_script.h"
#include "platform/commctrl_listview.h"
#include "platform/commctrl_toolbar.h"
#include "platform/commctrl_tooltip.h"
#include "platform/commctrl_updown.h"
#include "platform/htmlhelp.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/window.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser_metrics.h"
#include "security/ctrlset_coln_security_pkg.h"
#include "security/security_definition_store.h"
#include "security/security_dialogs.h"
#include "security_block_support.h"
#include "ui/ui_test_support.h"
#include "vtable_slots.h"

namespace {

using namespace sectab;

// The fixture passes this to its base class, and the Print Sample test passes its printer member
// to OpenPrinterW through pd.printerName. A different name in either place would make that test's
// job count read a queue that is not there and stay at 0.
constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade PCL XL Printer", u"Security Tab Laser", u"VQSP84RE.DLL",
                                            ZV_MODULE_DIR, "FeatureSet"};

// Reads at most 399 characters. The buffer starts zeroed, so a control that does not exist gives
// an empty string instead of stray memory. A test that expects an empty text should therefore
// first know that the control is there.
std::u16string Text(HWND h, int id) {
  WCHAR text[400] = {};
  GetDlgItemTextW(h, id, text, 400);
  return text;
}

// CB_GETLBTEXT takes no buffer length, so an entry has to be shorter than 400 characters. For an
// index outside the list, such as the -1 that CB_GETCURSEL gives when nothing is selected, the
// zeroed buffer comes back as an empty string.
std::u16string ComboItem(HWND h, int id, int n) {
  WCHAR text[400] = {};
  SendDlgItemMessageW(h, id, CB_GETLBTEXT, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(text));
  return text;
}

// Position i in the result is the combo's own index i. That is why tests can search this vector
// and pass the distance from begin() straight to Choose. The vector is a copy: after an entry is
// added or dropped, it has to be read again before its indices are used.
std::vector<std::u16string> ComboItems(HWND h, int id) {
  std::vector<std::u16string> items;
  const LRESULT n = SendDlgItemMessageW(h, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) items.push_back(ComboItem(h, id, static_cast<int>(i)));
  return items;
}

// A control that is not on the page also answers false here, because GetDlgItem then gives null
// and IsWindowEnabled(null) is FALSE. EXPECT_FALSE(Enabled(...)) thus covers both "disabled" and
// "not there".
bool Enabled(HWND h, int id) { return IsWindowEnabled(GetDlgItem(h, id)) != FALSE; }

// Writes the window's current pixels as a PNG and compares them with nothing. The ASSERT leaves
// only this helper, so the calling test goes on after a failed capture. Callers pump the message
// queue first, otherwise the picture could show a page with paint messages still waiting.
void Snap(HWND h, const std::string& name) {
  std::vector<uint32_t> pixels;
  int w = 0, hgt = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(h, true, &pixels, &w, &hgt));
  // The pixels are 32 bits each and the rows are packed, so one row takes w * 4 bytes; a picture
  // 600 wide has a stride of 2400.
  const zv::ui::SurfaceView view{w, hgt, static_cast<ptrdiff_t>(w) * 4,
                                 reinterpret_cast<const uint8_t*>(pixels.data())};
  // The error code is taken only to keep create_directories from throwing. If the folder really
  // cannot be made, the write below fails and reports the reason in its own error text.
  std::error_code ec;
  std::filesystem::create_directories(ZV_SNAPSHOT_DIR, ec);
  std::string error;
  EXPECT_TRUE(zv::ui::WriteSnapshotPng(std::filesystem::path(ZV_SNAPSHOT_DIR) / (name + ".png"), view, &error))
      << error;
}

// The printer data of the test printer: editable, with the security module
// reachable through its module manager, and a default DEVMODE of the test's.
class TabPrinterData : public sectest::SecurityPrinterData {
 public:
  // These switches are read at the moment of the call, not copied, so a test can flip one while a
  // page is open and see the next call change. The client test sets bClient together with
  // nPlatform = 1.
  bool bWrite = true;
  bool bClient = false;
  // Holds a whole DEVMODE as bytes: the public part, then the driver's private part at
  // kDevModeWPublicSize. GetDefaultSettingFromRegW hands out a pointer into this vector, so tests
  // change values in place; growing it would leave earlier pointers dangling. Empty means that
  // there are no defaults, and null is returned.
  std::vector<BYTE> defaults;
  // Values written through SetUserReg land here, apart from the printer values that SetPrinterReg
  // writes. Tests look for "Zv_IsPluginChanged" in this map to learn whether a change was
  // recorded, and clear it first so that an earlier record cannot count.
  std::map<std::string, std::vector<BYTE>> userValues;
  // While this is set, SetPrinterReg returns false before touching the stored values, so the lists
  // written earlier stay whole and a later retry starts from them. SetUserReg is not affected.
  bool bFailSaves = false;
  // The driver's resource module, for the framework's dialogs.
  HMODULE hResources = nullptr;
  HMODULE GetResourceModule() override { return hResources ? hResources : SecurityPrinterData::GetResourceModule(); }
  bool HasWritePermission() override { return bWrite; }
  bool IsThisClient() override { return bClient; }
  DEVMODEW* GetDefaultSettingFromRegW() override {
    return defaults.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(defaults.data());
  }
  // The spooler's name of the printer, when a test prints.
  std::u16string printerName;
  LPCWSTR GetPrinterName() override {
    return printerName.empty() ? sectest::SecurityPrinterData::GetPrinterName() : printerName.c_str();
  }
  // The printer's DEVMODE as a narrow host gets it (a DEVMODEA behind the
  // wide type).
  std::vector<BYTE> narrowDefaults;
  // Kept apart from the wide defaults so that a test can give the two different values and tell
  // from the restored setting which one was read. The cast only satisfies the return type: the
  // bytes have the narrow layout, and reading them through DEVMODEW fields would give wrong
  // offsets.
  DEVMODEW* GetPrinterInfoDevMode() override {
    return narrowDefaults.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(narrowDefaults.data());
  }
  // Replaces any earlier value of that name with exactly cb bytes. The registry type is dropped,
  // so a test can check the bytes but not the type they were written with.
  bool SetUserReg(LPCSTR name, LPCVOID pData, DWORD /*dwType*/, DWORD cb) override {
    userValues[name].assign(static_cast<const BYTE*>(pData), static_cast<const BYTE*>(pData) + cb);
    return true;
  }
  HANDLE GetOwnHandle() override { return reinterpret_cast<HANDLE>(1); }
  // The three texts of the save question, as the UI resource module words
  // them (that module is not loaded here).
  INT GetString(UINT id, LPWSTR pszBuffer, UINT cch, INT* pnForm, BYTE bEnglish) override {
    const char16_t* text = id == 8000   ? u"Security Watermark"
                           : id == 9003 ? u"%s"
                           : id == 9006 ? u"The security watermark was changed but not saved. Save it?"
                           : id == 1886 ? u"Ansi Song"
                           : id == 1888 ? u"Ansi Gulim"
                                        : nullptr;
    // Ids that are not in the short table above go to the base class, so the page's other texts
    // still come from there. The table is asked first, which lets it win when both know an id.
    if (!text) return sectest::SecurityPrinterData::GetString(id, pszBuffer, cch, pnForm, bEnglish);
    const std::u16string s(text);
    // The length check leaves room for the terminator: "Ansi Song" has 9 characters and needs cch
    // of at least 10, while 9 gives -1. On -1 the buffer is not touched. On success the result
    // counts the characters without the terminator.
    if (!pszBuffer || cch <= s.size()) return -1;
    s.copy(pszBuffer, s.size());
    pszBuffer[s.size()] = 0;
    return static_cast<INT>(s.size());
  }
  bool SetPrinterReg(LPCSTR name, DWORD /*dwType*/, LPCVOID pData, DWORD cb, HANDLE /*hPrinter*/) override {
    if (bFailSaves) return false;
    values[name].assign(static_cast<const BYTE*>(pData), static_cast<const BYTE*>(pData) + cb);
    return true;
  }
};

// Builds a DEVMODE whose private part is the main block followed directly by the security block at
// offset kMainBlockSize. With bOn false the type is 0 as well, yet mode, list and name are still
// written. Tests use that to have a switched-off block that names a definition, as SetUp does.
std::vector<BYTE> DevModeWithSecurity(bool bOn, INT nMode, const char* pszList, const char16_t* pszName) {
  std::vector<BYTE> dm = zvtest::MainDevMode();
  zvtest::PutPrivateBlock(dm, kMainBlockSize, kBlockIdSecurityPackage, kPrivateBlockVersion,
                          kSecurityPackageBlockSize);
  SecurityPackageBlock b = sectest::ReadBlock(zvtest::BlockAt(dm, kMainBlockSize));
  b.bSecurityOn = bOn ? 1 : 0;
  b.nSecurityType = bOn ? 1 : 0;
  b.nPageMode = nMode;
  // A list longer than the field is cut, and the last byte is left as the fresh block has it. The
  // test for a list without its terminator cannot use this path and fills the field with memset
  // instead.
  std::strncpy(b.szPageList, pszList, sizeof(b.szPageList) - 1);
  // At most 39 characters are written, so the last place of a 40-character name keeps what the
  // fresh block holds. A null name is allowed and leaves the whole field alone.
  for (size_t i = 0; pszName && pszName[i] && i < 39; ++i) b.wszDefinitionName[i] = pszName[i];
  // The edits above went to a copy of the block; without this write the DEVMODE would keep the
  // untouched one.
  std::memcpy(zvtest::BlockAt(dm, kMainBlockSize), &b, sizeof(b));
  return dm;
}

// Common ground for the page tests. The usual order is Use to choose the DEVMODE, then Tab for the
// bare control set or Open for a live page, then Choose, Type and Click to drive it. To start over
// inside one test, reset coln, call Use again, and destroy frame and set it to null before the
// next Open.
class SecurityTabTest : public zvtest::ModuleLibraryTest {
 protected:
  SecurityTabTest() : ModuleLibraryTest(kSetup) {}
  // The base class goes first, because mgr_ and the driver folder used below are its work. The
  // folder needs its trailing backslash: the help test expects the file path to be folder and file
  // name simply joined. Message boxes and the password script are global, so both are cleared here
  // in case another test left something.
  void SetUp() override {
    ModuleLibraryTest::SetUp();
    pd.pMgr = &*mgr_;
    pd.folder = zv::spooler::DriverDirectory() + u"\\";
    pd.UseSetup();
    pd.defaults = zvtest::MainDevMode();
    Use(DevModeWithSecurity(false, 0, "", u"Confidential 1"));
    zv::msgbox::Clear();
    secdlg::CIDTrkPsdConfDlg::SetScript(nullptr);
  }
  // The collection is released while pd, the frame window and the loaded module still exist, and
  // the base class, which set up the module, comes last. Tests that destroy the frame themselves
  // set it to null, which keeps this from destroying it twice.
  void TearDown() override {
    coln.reset();
    if (frame) DestroyWindow(frame);
    secdlg::CIDTrkPsdConfDlg::SetScript(nullptr);
    ModuleLibraryTest::TearDown();
  }
  // The bytes are first copied into the fixture's own vector, so a caller may pass a temporary
  // such as the result of DevModeWithSecurity. pd works on the member, which lives as long as the
  // fixture.
  void Use(const std::vector<BYTE>& dm) {
    devmode = dm;
    pd.UseDevMode(devmode);
  }
  // Created on first use and then shared: later calls return the same tab, even when pd's language
  // or flags have changed since. The collection owns the tab, so a pointer from here is dead after
  // coln.reset(), and the next call builds a new collection and a new tab.
  ApiCtrlSetSecurityPkg* Tab() {
    if (!coln) {
      coln = std::make_unique<CCtrlSetColnSecurityPkg>(reinterpret_cast<HINSTANCE>(module_));
      coln->SetPrinterData(&pd);
    }
    return static_cast<ApiCtrlSetSecurityPkg*>(coln->GetControlSet(0, kSheetDocument));
  }
  // Puts the tab on a parent window that imitates a property sheet, with OK and Cancel as children
  // of the frame, not of the page. Save moves the focus to that OK button, so the push-button test
  // needs it. The page sits 8 pixels in; 16 more in width gives the same margin on both sides. Any
  // earlier frame must be destroyed by the caller, as the member is overwritten.
  HWND Open() {
    ApiCtrlSetSecurityPkg* tab = Tab();
    SIZE size{};
    tab->GetSize(&size);
    EXPECT_GT(size.cx, 500);
    frame = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, size.cx + 16, size.cy + 48, nullptr,
                            nullptr, nullptr, nullptr);
    CreateWindowExW(0, u"Button", u"OK", WS_CHILD | WS_VISIBLE, size.cx - 150, size.cy + 14, 70, 24, frame,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), nullptr, nullptr);
    CreateWindowExW(0, u"Button", u"Cancel", WS_CHILD | WS_VISIBLE, size.cx - 70, size.cy + 14, 70, 24, frame,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), nullptr, nullptr);
    tab->SetPosition(8, 8);
    EXPECT_TRUE(tab->Show(frame));
    // Activation follows Show, as in a sheet. It matters later: OnApply records a change only for
    // a page that has been activated. The pump then lets waiting paint messages run before a test
    // reads or pictures the page.
    tab->Activate(0);
    zv::ui::PumpUntilIdle();
    return tab->GetWindow();
  }
  // Gives a copy of the block as the DEVMODE holds it now, which is what printing would get. The
  // page edits a separate working block, so the two differ until CanApply has copied the one over
  // the other.
  SecurityPackageBlock DevModeBlock() {
    return sectest::ReadBlock(pd.FindPrivateBlock(kBlockIdSecurityPackage, 0));
  }
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(pd.GetMainPrivateData()); }
  // CB_SETCURSEL from a program raises no CBN_SELCHANGE, so the notification a user's choice would
  // cause is sent by hand. Without it the list would show the new entry while the page still
  // worked with the old one.
  void Choose(HWND h, int id, int n) {
    SendDlgItemMessageW(h, id, CB_SETCURSEL, static_cast<WPARAM>(n), 0);
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
    zv::ui::PumpUntilIdle();
  }
  // Replaces the whole text instead of adding to it, then makes sure that the page hears
  // EN_CHANGE. Unlike Choose and Click it does not pump, so anything the handler posts is still
  // waiting when this returns.
  void Type(HWND h, int id, const char16_t* text) {
    SetDlgItemTextW(h, id, text);
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
  }
  // The command goes straight to the page and the button itself is not asked, so a disabled button
  // does not stop it. Tests check the enabled state separately, and a click on a disabled button
  // here shows what the handler does by itself.
  void Click(HWND h, int id) {
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
    zv::ui::PumpUntilIdle();
  }
  // Puts the stored form of the password directly into the printer values. It bypasses
  // SetPrinterReg, so bFailSaves has no influence. The field is 32 bytes, the same length the
  // matching functions are given later.
  void StorePassword(const char* text) {
    std::vector<BYTE> field(32, 0);
    ASSERT_TRUE(WriteStoredPassword(field.data(), 32, text));
    pd.values["IDTPassword"] = field;
  }

  // Declared before coln, and so destroyed after it: the tab keeps a pointer to this object. Keep
  // that order when adding members.
  TabPrinterData pd;
  std::vector<BYTE> devmode;
  std::unique_ptr<CCtrlSetColnSecurityPkg> coln;
  HWND frame = nullptr;
};

// ---------------------------------------------------------------------------
// The control set.

TEST(SecurityTabSlots, ThirtyFiveOperationsInTheirOrder) {
  using T = ApiCtrlSetSecurityPkg;
  // Callers reach these functions by their place in the virtual table, not by name. A virtual
  // function inserted in the middle, or two swapped, would still compile here but send such a
  // caller into the wrong function. New ones belong at the end, in the class and in this list.
  zv::test::ExpectConsecutiveSlots(
      {ZV_SLOT_OF(T, GetVersion),       ZV_SLOT_OF(T, GetPageOrder),     ZV_SLOT_OF(T, GetTabId),
       ZV_SLOT_OF(T, GetPrivateDataId), ZV_SLOT_OF(T, GetTabName),       ZV_SLOT_OF(T, GetSize),
       ZV_SLOT_OF(T, GetDefaultExtent), ZV_SLOT_OF(T, SetPosition),      ZV_SLOT_OF(T, SetPageIndex),
       ZV_SLOT_OF(T, GetPageIndex),     ZV_SLOT_OF(T, GetSubIndex),      ZV_SLOT_OF(T, GetPageData),
       ZV_SLOT_OF(T, SetExpanded),      ZV_SLOT_OF(T, IsEnabled),        ZV_SLOT_OF(T, Show),
       ZV_SLOT_OF(T, Activate),         ZV_SLOT_OF(T, DeActivate),       ZV_SLOT_OF(T, IsChanged),
       ZV_SLOT_OF(T, CanApply),         ZV_SLOT_OF(T, SetUIManager),     ZV_SLOT_OF(T, GetUIManager),
       ZV_SLOT_OF(T, DevModeChanged),   ZV_SLOT_OF(T, OnCollectionNotify), ZV_SLOT_OF(T, IsStackable),
       ZV_SLOT_OF(T, SetState),         ZV_SLOT_OF(T, GetState),         ZV_SLOT_OF(T, GetPluginData),
       ZV_SLOT_OF(T, SetPluginData),    ZV_SLOT_OF(T, OnApply),          ZV_SLOT_OF(T, CheckControlAccess),
       ZV_SLOT_OF(T, Lock),             ZV_SLOT_OF(T, Unlock),           ZV_SLOT_OF(T, GetSettingNodes),
       ZV_SLOT_OF(T, LoadResString)},
      2);
}

// A tab built without a collection has no host, printer data or window. These answers must
// therefore come from constants or its own members, and calls that would need a host have to
// return quietly.
TEST(SecurityTabPlain, IdsAndAnswersWithoutAPage) {
  ApiCtrlSetSecurityPkg tab(nullptr);
  EXPECT_EQ(tab.GetVersion(), 2);
  EXPECT_EQ(tab.GetPageOrder(), 2500);
  EXPECT_EQ(tab.GetTabId(), 9u);
  EXPECT_EQ(tab.GetPrivateDataId(), 0u);
  EXPECT_EQ(std::u16string(tab.GetTabName()), u"Watermark");
  SIZE extent{};
  tab.GetDefaultExtent(&extent);
  EXPECT_EQ(extent.cx, 155);
  EXPECT_EQ(extent.cy, 150);
  EXPECT_TRUE(tab.IsChanged());
  EXPECT_TRUE(tab.IsStackable());
  EXPECT_TRUE(tab.IsEnabled());
  EXPECT_EQ(tab.GetPageData(nullptr), 0u);
  // Refused even for 60003, the very id that GetPluginData answers in the next test: the block can
  // be read through this interface but not set.
  EXPECT_EQ(tab.SetPluginData(60003, "x", 1), -1);
  EXPECT_EQ(tab.GetSettingNodes(), nullptr);
  tab.SetState(3);
  EXPECT_EQ(tab.GetState(), 3);
  tab.SetPageIndex(4, 2);
  EXPECT_EQ(tab.GetPageIndex(), 4);
  EXPECT_EQ(tab.GetSubIndex(), 2);
  WCHAR wide[260];
  char narrow[260];
  // Both buffers are required, the wide and the narrow one. Either of them null gives FALSE, which
  // is why later tests pass a narrow buffer they never read.
  EXPECT_FALSE(tab.LoadResString(8000, wide, nullptr));
  EXPECT_FALSE(tab.LoadResString(8000, nullptr, narrow));
  EXPECT_FALSE(tab.Show(nullptr));
  // Without a host nothing is refilled and nothing breaks.
  EXPECT_TRUE(tab.Activate(0));
  tab.DevModeChanged(nullptr);
  // Without an unlock picture no window can match, so even a made-up handle is answered TRUE and
  // is not used for anything.
  EXPECT_TRUE(tab.CheckControlAccess(reinterpret_cast<HWND>(0x1234)));
}

// A caller asks twice: first with no buffer to learn the size, then with a buffer of that size. A
// buffer too small gives the same 204 as a success, so the return value alone does not say whether
// data was written; the caller has to compare it with its own buffer length. Only an unknown id
// gives -1.
TEST(SecurityTabPlain, PluginDataIsTheEmptyBlockInABufferThatHoldsIt) {
  ApiCtrlSetSecurityPkg tab(nullptr);
  EXPECT_EQ(tab.GetPluginData(20000, nullptr, 0), -1);
  EXPECT_EQ(tab.GetPluginData(60003, nullptr, 0), 204);
  std::vector<BYTE> small(100, 0xAB);
  EXPECT_EQ(tab.GetPluginData(60003, small.data(), 100), 204);
  EXPECT_EQ(small, std::vector<BYTE>(100, 0xAB));  // too small: untouched
  // The filler is neither zero nor part of the header, so a byte the call failed to write would
  // show up. After the 16 header bytes, the other 188 of the 204 have to be zero.
  std::vector<BYTE> buffer(204, 0xCD);
  ASSERT_EQ(tab.GetPluginData(60003, buffer.data(), 204), 204);
  const SecurityPackageBlock b = sectest::ReadBlock(buffer.data());
  EXPECT_EQ(static_cast<DWORD>(b.header.dwSignature), kPrivateBlockSignature);
  EXPECT_EQ(static_cast<DWORD>(b.header.wMainID), 60003u);
  EXPECT_EQ(static_cast<DWORD>(b.header.wVersion), 346u);
  EXPECT_EQ(static_cast<DWORD>(b.header.dwSize), 204u);
  for (size_t i = 16; i < 204; ++i) ASSERT_EQ(buffer[i], 0) << i;
}

// Each text goes through both functions in turn, and the second works on what the first left.
// "&Unlock..." in language 9 becomes "Unlock..." and then "Unlock". In language 17 only the
// bracketed form "(&U)" is taken out, as a whole, while a bare "&" stays. A doubled "&&" becomes
// one, and an "&" before a space is kept as text.
TEST(SecurityTabTexts, MnemonicsAndEllipsesByLanguage) {
  struct Case {
    BYTE language;
    const char16_t* text;
    const char16_t* mnemonic;  // after StripSecurityMnemonic
    const char16_t* both;      // after both
  };
  const Case cases[] = {
      {9, u"&Unlock...", u"Unlock...", u"Unlock"},
      {9, u"Angle", u"Angle", u"Angle"},
      {9, u"Save && close", u"Save & close", u"Save & close"},
      {9, u"A & B", u"A & B", u"A & B"},
      {9, u"More\u2026", u"More\u2026", u"More"},
      {17, u"\u89e3\u9664(&U)...", u"\u89e3\u9664...", u"\u89e3\u9664"},
      {17, u"&Unlock", u"&Unlock", u"&Unlock"},
      {1, u"(&U)Open...", u"Open...", u"Open"},
      {13, u"Open... now", u"Open... now", u"Open now"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.language));
    WCHAR text[260] = {};
    // At most 259 characters are copied into 260 zeroed ones, so the text always ends properly;
    // u16string::copy writes no terminator of its own.
    std::u16string(c.text).copy(text, 259);
    StripSecurityMnemonic(text, c.language);
    EXPECT_EQ(std::u16string(text), c.mnemonic);
    // The flag is set for languages 1 and 13 and lets the dots go from inside the text as well:
    // "Open... now" becomes "Open now". This matters where the dots do not stand at the end of the
    // string in memory.
    StripSecurityEllipsis(text, c.language == 1 || c.language == 13);
    EXPECT_EQ(std::u16string(text), c.both);
  }
}

// The choice takes the full language id, not only the primary language: 0x040C gets template 2789
// but 0x0C0C gets 2790, and 0x0416 and 0x0816 differ in the same way. The system's major version
// counts too, as 0x0409 gives 2789, 2790 and 2783 for 6, 5 and 4. The code page stays 1252 in all
// three.
TEST(SecurityTabTexts, TemplateByLanguageAndSystem) {
  struct Case {
    WORD language;
    DWORD major;
    WORD tmpl;
    UINT codePage;
  };
  const Case cases[] = {
      {0x0409, 6, 2789, 1252}, {0x0409, 5, 2790, 1252}, {0x0409, 4, 2783, 1252}, {0x0411, 6, 2787, 932},
      {0x040D, 6, 2784, 1255}, {0x0401, 6, 2784, 1256}, {0x0429, 5, 2784, 1256}, {0x0412, 6, 2788, 949},
      {0x04C0, 6, 2785, 936},  {0x04C1, 6, 2786, 950},  {0x0419, 6, 2790, 1251}, {0x041E, 6, 2790, 874},
      {0x0427, 4, 2783, 1257}, {0x040C, 6, 2789, 1252}, {0x0C0C, 6, 2790, 1252}, {0x0407, 5, 2790, 1252},
      {0x0816, 6, 2790, 1252}, {0x0416, 6, 2789, 1252}, {0x0405, 6, 2790, 1252},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.language) + "/" + std::to_string(c.major));
    const SecurityTemplateChoice r = ChooseSecurityTemplate(c.language, c.major, IsSegoeLanguage(c.language));
    EXPECT_EQ(r.wTemplate, c.tmpl);
    EXPECT_EQ(r.uCodePage, c.codePage);
  }
}

// The language picks the two letters before "84", and languages 9 and 3 share EN. The flag changes
// only the letter before them: language 17 gives VQGKJP84.CHM without it and VQGOJP84.CHM with it.
TEST(SecurityTabTexts, HelpFileNamesByLanguage) {
  EXPECT_EQ(SecurityHelpFileName(9, false), "VQGKEN84.CHM");
  EXPECT_EQ(SecurityHelpFileName(3, false), "VQGKEN84.CHM");
  EXPECT_EQ(SecurityHelpFileName(17, false), "VQGKJP84.CHM");
  EXPECT_EQ(SecurityHelpFileName(17, true), "VQGOJP84.CHM");
  EXPECT_EQ(SecurityHelpFileName(193, false), "VQGKCT84.CHM");
  EXPECT_EQ(SecurityHelpFileName(31, true), "VQGOTU84.CHM");
}

// Two checks with different jobs. CheckPageList judges a finished list, so an empty one or a
// trailing comma fails. CheckPageListChars runs while the user types and has to let unfinished
// text through: empty passes, and so does "-0". It stops a number that begins with 0, as in "01"
// or "1,05", and a blank between digits.
TEST(SecurityTabTexts, PageListChecks) {
  struct Case {
    const char* list;
    bool valid;
  };
  // Some results are easy to break by accident. "1,10- " passes although "5-" fails, and "1, ,3"
  // passes although "1,,2" fails. A single number of 40 digits passes, but 34 digits after a comma
  // do not.
  const Case full[] = {{"1,3,5-12", true}, {"7", true},    {"1,10- ", true}, {"1, ,3", true},
                       {"1234567890123456789012345678901234567890", true},
                       {"1,", false},      {",1", false},  {"1,,2", false}, {"-5", false},
                       {"5-", false},      {"1-2-3", false}, {"a", false},  {"1,b", false},
                       {"", false},        {"1,1234567890123456789012345678901234", false}};
  for (const Case& c : full) {
    char text[100] = {};
    std::strncpy(text, c.list, sizeof(text) - 1);
    EXPECT_EQ(ApiCtrlSetSecurityPkg::CheckPageList(text), c.valid) << c.list;
  }
  const Case typing[] = {{"", true}, {"0", false}, {"01", false}, {"1 2", false}, {"1,05", false},
                         {"-0", true}, {"1-3,7", true}};
  for (const Case& c : typing) EXPECT_EQ(ApiCtrlSetSecurityPkg::CheckPageListChars(c.list), c.valid) << c.list;
}

// ---------------------------------------------------------------------------
// The collection hands out its tab.

TEST_F(SecurityTabTest, TheCollectionOwnsTheTabOnEitherSheet) {
  // Index 0 gives the one tab for the document sheet, the device sheet or both bits together, and
  // it is the same object each time. Another index, or a sheet mask with neither bit, gives null.
  // Until a UI manager is set, the tab names its own collection as one.
  ApiCtrlSetSecurityPkg* tab = Tab();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(coln->GetControlSet(0, kSheetDevice), tab);
  EXPECT_EQ(coln->GetControlSet(0, kSheetDevice | kSheetDocument), tab);
  EXPECT_EQ(coln->GetControlSet(1, kSheetDocument), nullptr);
  EXPECT_EQ(coln->GetControlSet(0, 0x10000), nullptr);
  EXPECT_EQ(tab->GetUIManager(), coln.get());
}

// ---------------------------------------------------------------------------
// The page.

TEST_F(SecurityTabTest, ThePageShowsTheTextsListsAndTheDefinitionOfTheBlock) {
  Use(DevModeWithSecurity(true, 0, "", u"Confidential 1"));
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  ApiCtrlSetSecurityPkg* tab = Tab();
  SIZE size{};
  tab->GetSize(&size);
  EXPECT_GT(size.cx, 500);
  EXPECT_EQ(Text(h, kDefinitionLabel), u"Select security watermark:");
  EXPECT_EQ(Text(h, kNew), u"&New");
  EXPECT_EQ(Text(h, kPrintOntoLabel), u"Print onto:");
  // The combo: [None], the user's definitions newest first, the built-ins last.
  const std::vector<std::u16string> combo = ComboItems(h, kDefinitions);
  // The next step reaches six entries back from the end, so the list must hold [None] and the six
  // built-in names at least. Stopping here keeps the iterator inside the vector when the list came
  // out short.
  ASSERT_GE(combo.size(), 7u);
  EXPECT_EQ(combo[0], u"[None]");
  const std::vector<std::u16string> builtIns(combo.end() - 6, combo.end());
  EXPECT_EQ(builtIns, (std::vector<std::u16string>{u"Do not copy [image]", u"Confidential [image]", u"Copy",
                                                    u"Sample", u"Confidential 2", u"Confidential 1"}));
  EXPECT_EQ(ComboItem(h, kDefinitions, static_cast<int>(SendDlgItemMessageW(h, kDefinitions, CB_GETCURSEL, 0, 0))),
            u"Confidential 1");
  EXPECT_EQ(tab->GetSecurityType(), 1);
  EXPECT_NE(tab->GetCurrentDefinition(), nullptr);
  EXPECT_EQ(Text(h, kName), u"Confidential 1");
  EXPECT_EQ(ComboItems(h, kPrintOnto),
            (std::vector<std::u16string>{u"All pages", u"First page only", u"All pages except first page",
                                         u"Only on specified pages"}));
  EXPECT_EQ(ComboItems(h, kDensity), (std::vector<std::u16string>{u"Light", u"Normal", u"Dark"}));
  EXPECT_EQ(ComboItems(h, kContrast).size(), 9u);
  EXPECT_EQ(ComboItems(h, kSize), (std::vector<std::u16string>{u"36 pt", u"48 pt", u"72 pt"}));
  EXPECT_EQ(ComboItems(h, kLineSource1).size(), 11u);
  EXPECT_EQ(ComboItem(h, kLineSource1, 0), u"[None]");
  EXPECT_EQ(ComboItem(h, kPattern, 0), u"Crystal");
  EXPECT_EQ(tab->Patterns().size(), 20u);
  EXPECT_TRUE(Enabled(h, kDefinitions));
  EXPECT_TRUE(Enabled(h, kNew));
  EXPECT_NE(tab->GetStyleToolbar(), nullptr);
  EXPECT_NE(tab->GetAlignToolbar(), nullptr);
  Snap(frame, "page-english");
  // One list is opened at a time and closed again before the next, with a pump after each step, so
  // each picture shows a single open list over a fully painted page.
  for (int id : {kDefinitions, kPattern, kLineSource1, kPrintOnto}) {
    SendDlgItemMessageW(h, id, CB_SHOWDROPDOWN, TRUE, 0);
    zv::ui::PumpUntilIdle();
    Snap(frame, "page-english-dropped-" + std::to_string(id));
    SendDlgItemMessageW(h, id, CB_SHOWDROPDOWN, FALSE, 0);
    zv::ui::PumpUntilIdle();
  }
}

// SetUp's block names "Confidential 1" but is switched off, and the list then shows entry 0,
// [None]. The definition list itself stays enabled, since choosing from it is how the user turns
// the feature on again.
TEST_F(SecurityTabTest, WithTheFeatureOffTheDefinitionControlsAreDisabled) {
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(SendDlgItemMessageW(h, kDefinitions, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Tab()->GetSecurityType(), 0);
  EXPECT_TRUE(Enabled(h, kDefinitions));
  for (int id : {kName, kFont, kPattern, kPrintOnto, kPageList, kDelete, kSave}) EXPECT_FALSE(Enabled(h, id)) << id;
  Snap(frame, "page-feature-off");
}

TEST_F(SecurityTabTest, ChoosingNoneAndADefinitionWritesTheWorkingBlockAndOkTheDevMode) {
  HWND h = Open();
  ApiCtrlSetSecurityPkg* tab = Tab();
  const auto combo = ComboItems(h, kDefinitions);
  // Searched by name because user definitions stand before the built-in ones and would shift a
  // fixed number.
  const int nCopy = static_cast<int>(std::find(combo.begin(), combo.end(), u"Copy") - combo.begin());
  Choose(h, kDefinitions, nCopy);
  EXPECT_EQ(tab->GetWorkingBlock()->bSecurityOn, 1);
  EXPECT_EQ(tab->GetWorkingBlock()->nSecurityType, 1);
  // Definitions are counted from the end of the displayed list, which runs backwards. The last
  // entry, "Confidential 1", is 0, then come "Confidential 2" as 1, "Sample" as 2 and "Copy" as 3.
  // The combo's own index would change with each user definition; this one does not.
  EXPECT_EQ(static_cast<DWORD>(tab->GetWorkingBlock()->nSWMIndex), 3u);
  EXPECT_EQ(std::u16string(tab->GetWorkingBlock()->wszDefinitionName), u"Copy");
  // Entry 3 is "Only on specified pages", and the combo index is stored unchanged as nPageMode.
  // Only in this mode does the typed page list matter.
  Choose(h, kPrintOnto, 3);
  Type(h, kPageList, u"1,3");
  EXPECT_STREQ(tab->GetWorkingBlock()->szPageList, "1,3");
  // A refused character is taken back.
  Type(h, kPageList, u"1,3x");
  EXPECT_EQ(Text(h, kPageList), u"1,3");
  // The three calls a sheet makes on OK, in that order: DeActivate checks the page list, CanApply
  // writes the stored lists and copies the working block into the DEVMODE, and OnApply records
  // that something changed. The DEVMODE is read only after CanApply, because until then it still
  // holds the old block.
  EXPECT_TRUE(tab->DeActivate(0));
  EXPECT_TRUE(tab->CanApply());
  const SecurityPackageBlock b = DevModeBlock();
  EXPECT_EQ(b.bSecurityOn, 1);
  EXPECT_EQ(b.nPageMode, 3);
  EXPECT_STREQ(b.szPageList, "1,3");
  EXPECT_EQ(sectest::NameOf(b), u"Copy");
  EXPECT_EQ(static_cast<DWORD>(b.header.wVersion), 346u);
  // The stored lists were written.
  EXPECT_TRUE(pd.values.count(kSWMDataValue));
  // OnApply records the change (the page was activated, so changes count).
  EXPECT_TRUE(tab->IsPluginChanged());
  EXPECT_TRUE(tab->OnApply());
  ASSERT_TRUE(pd.userValues.count("Zv_IsPluginChanged"));
  EXPECT_EQ(pd.userValues["Zv_IsPluginChanged"], (std::vector<BYTE>{1, 0, 0, 0}));
  // [None] clears the block's choice.
  Choose(h, kDefinitions, 0);
  EXPECT_EQ(tab->GetWorkingBlock()->bSecurityOn, 0);
  EXPECT_EQ(tab->GetWorkingBlock()->nPageMode, 0);
  EXPECT_EQ(tab->GetWorkingBlock()->szPageList[0], 0);
  EXPECT_EQ(tab->GetWorkingBlock()->wszDefinitionName[0], 0);
}

// A refused page list stops both DeActivate and OnApply, and each of them shows the same message,
// hence two boxes for a refused case. With the feature off, the same "1," is left alone, as
// nothing will use it.
TEST_F(SecurityTabTest, ABadPageListRefusesLeavingOnlyWhileTheFeatureIsOn) {
  struct Case {
    bool bOn;
    const char* list;
    bool bLeaves;
  };
  for (const Case& c : {Case{true, "", false}, Case{true, "1,", false}, Case{true, "1-2-3", false},
                        Case{true, "2,4", true}, Case{false, "1,", true}}) {
    SCOPED_TRACE(c.list);
    // Each round needs a fresh tab, since the old one still holds the working block of the DEVMODE
    // before it.
    coln.reset();
    Use(DevModeWithSecurity(c.bOn, 3, c.list, u"Sample"));
    HWND h = Open();
    ASSERT_NE(h, nullptr);
    zv::msgbox::Clear();
    // A refusal marks the page in the sheet's UI manager.
    uitest::TestUIManager ui;
    // The flag starts at the opposite of what is expected afterwards, so a DeActivate that did not
    // touch it would fail in both directions. A refusal has to set it, and a successful leave has
    // to clear it.
    ui.bTabFlag = c.bLeaves;
    coln->SetUIManager(&ui);
    EXPECT_EQ(Tab()->DeActivate(0), c.bLeaves);
    EXPECT_EQ(ui.bTabFlag, !c.bLeaves);
    // The manager is a local of this round, so the collection must let go of it before the round
    // ends.
    coln->SetUIManager(nullptr);
    EXPECT_EQ(Tab()->OnApply(), c.bLeaves);
    const auto shown = zv::msgbox::Shown();
    if (c.bLeaves) {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 2u);
      EXPECT_EQ(shown[0].text, u"Please enter your specified pages.");
      EXPECT_EQ(shown[0].caption, u"Security Watermark");
      EXPECT_EQ(GetFocus(), GetDlgItem(h, kPageList));
      // Nor does the list reach the DEVMODE.
      const SecurityPackageBlock before = DevModeBlock();
      // Changes the working block so that it surely differs from the one in the DEVMODE. Without a
      // difference, the byte comparison below would pass even if CanApply had copied the block
      // before refusing.
      Tab()->WorkingBlock()->nPageMode = 3;
      Tab()->WorkingBlock()->nSWMIndex = 5;
      EXPECT_FALSE(Tab()->CanApply());
      EXPECT_EQ(std::memcmp(&before, pd.FindPrivateBlock(kBlockIdSecurityPackage, 0), sizeof(before)), 0);
    }
    DestroyWindow(frame);
    // TearDown destroys whatever frame still holds, and the next Open overwrites it, so it has to
    // be null once the window is gone.
    frame = nullptr;
  }
}

TEST_F(SecurityTabTest, AStoredPageListWithoutItsTerminatorIsReadWithinItsBytes) {
  std::vector<BYTE> dm = DevModeWithSecurity(true, 3, "", u"Sample");
  SecurityPackageBlock b = sectest::ReadBlock(zvtest::BlockAt(dm, kMainBlockSize));
  // Fills the list to its last byte, leaving no terminator. A reader that trusted the string to
  // end would run on into the following fields; the edit field has to show exactly kPageListChars
  // characters.
  std::memset(b.szPageList, '1', sizeof(b.szPageList));
  std::memcpy(zvtest::BlockAt(dm, kMainBlockSize), &b, sizeof(b));
  Use(dm);
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Text(h, kPageList).size(), static_cast<size_t>(kPageListChars));
}

TEST_F(SecurityTabTest, ADevModeWithoutTheBlockStartsFromTheEmptyBlockOrNothing) {
  // Only the main block is present, so looking for the security block finds nothing. CanApply must
  // still answer TRUE, otherwise the sheet could not be closed on such a DEVMODE.
  std::vector<BYTE> dm = zvtest::MainDevMode();
  Use(dm);
  ApiCtrlSetSecurityPkg* tab = Tab();
  // Without a UI manager there is no plug-in data to start from.
  EXPECT_FALSE(tab->LoadPrivateData());
  EXPECT_EQ(tab->GetWorkingBlock(), nullptr);
  EXPECT_TRUE(tab->CanApply());  // nothing to copy, nothing lost
}

TEST_F(SecurityTabTest, NewDefinitionsTakeTheFirstFreeSuffixUpToTheLimit) {
  Use(DevModeWithSecurity(true, 0, "", u"Confidential 1"));
  HWND h = Open();
  ApiCtrlSetSecurityPkg* tab = Tab();
  CSecurityPkgLinkFromToReg* store = tab->GetWatermarkStore();
  ASSERT_NE(store, nullptr);
  const INT nStart = store->GetCount();
  // New puts the definition into the store at once, so the count rises before anything is saved;
  // the pending flag is what tells it from a saved one. It also becomes entry 1 of the list, just
  // after [None].
  Click(h, kNew);
  EXPECT_TRUE(tab->IsNewPending());
  EXPECT_EQ(store->GetCount(), nStart + 1);
  EXPECT_EQ(Text(h, kName), u"Undefined_01");
  EXPECT_EQ(ComboItem(h, kDefinitions, 1), u"Undefined_01");
  // Saving it stores it under its name.
  Click(h, kSave);
  EXPECT_FALSE(tab->IsNewPending());
  // Up to the limit of 26 definitions New adds; then it is disabled and does nothing.
  for (int i = 0; i < 30 && store->GetCount() < kWatermarksMax; ++i) {
    Click(h, kNew);
    Click(h, kSave);
  }
  EXPECT_EQ(store->GetCount(), kWatermarksMax);
  EXPECT_FALSE(Enabled(h, kNew));
  // Calls the method itself, past the button. The limit is kept inside NewWatermark too and does
  // not rest on the button being disabled.
  tab->NewWatermark();
  EXPECT_EQ(store->GetCount(), kWatermarksMax);
  Snap(frame, "page-26-definitions");
  // A definition deleted frees a place.
  zv::msgbox::ScriptAnswers({IDYES});
  Choose(h, kDefinitions, 1);
  Click(h, kDelete);
  EXPECT_EQ(store->GetCount(), kWatermarksMax - 1);
  EXPECT_TRUE(Enabled(h, kNew));
  EXPECT_EQ(tab->GetWorkingBlock()->bSecurityOn, 0);
  EXPECT_EQ(SendDlgItemMessageW(h, kDefinitions, CB_GETCURSEL, 0, 0), 0);
}

TEST_F(SecurityTabTest, BuiltInAndImageDefinitionsAreNeverDeletedOrReplaced) {
  Use(DevModeWithSecurity(true, 0, "", u"Copy"));
  HWND h = Open();
  ApiCtrlSetSecurityPkg* tab = Tab();
  const INT nCount = tab->GetWatermarkStore()->GetCount();
  // A Yes is ready in case the method should ask, so that only the rule for built-in definitions,
  // and not an unanswered question, can keep the count unchanged.
  zv::msgbox::ScriptAnswers({IDYES});
  tab->DeleteWatermark(false);
  EXPECT_EQ(tab->GetWatermarkStore()->GetCount(), nCount);
  EXPECT_FALSE(Enabled(h, kDelete));
  // A new definition saved under a built-in's name is refused with 8026.
  Click(h, kNew);
  Type(h, kName, u"Sample");
  zv::msgbox::Clear();
  Click(h, kSave);
  auto shown = zv::msgbox::Shown();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].text, u"A default security watermark with this name already exists. You must use another name.");
  // The refused definition is not thrown away. It stays in the store as pending, one more than at
  // the start, so the user can give it another name and save again.
  EXPECT_EQ(tab->GetWatermarkStore()->GetCount(), nCount + 1);
  // An image definition shows its picture fields disabled.
  const auto combo = ComboItems(h, kDefinitions);
  const int nImage =
      static_cast<int>(std::find(combo.begin(), combo.end(), u"Confidential [image]") - combo.begin());
  zv::msgbox::ScriptAnswers({IDNO});  // drop the pending definition
  Choose(h, kDefinitions, nImage);
  zv::msgbox::Clear();
  // The list is read again because the answer No has dropped the pending definition that stood at
  // entry 1. Each entry below it moved up by one, so the index found earlier now points one place
  // too far.
  const auto combo2 = ComboItems(h, kDefinitions);
  const int nImage2 =
      static_cast<int>(std::find(combo2.begin(), combo2.end(), u"Confidential [image]") - combo2.begin());
  Choose(h, kDefinitions, nImage2);
  ASSERT_NE(tab->GetCurrentDefinition(), nullptr);
  // Type 2 is the image kind. Name and font belong to text definitions, so they are disabled here,
  // and Delete is too because this one is built in.
  EXPECT_EQ(tab->GetCurrentDefinition()->Watermark()->nType, 2u);
  EXPECT_FALSE(Enabled(h, kName));
  EXPECT_FALSE(Enabled(h, kFont));
  EXPECT_FALSE(Enabled(h, kDelete));
  Snap(frame, "page-image-definition");
}

TEST_F(SecurityTabTest, CanApplyAsksForAPendingDefinitionAndNoKeepsTheOldBlock) {
  Use(DevModeWithSecurity(true, 0, "", u"Sample"));
  HWND h = Open();
  ApiCtrlSetSecurityPkg* tab = Tab();
  Click(h, kNew);
  Type(h, kLine1, u"Secret");
  ASSERT_TRUE(tab->IsNewPending());
  const SecurityPackageBlock before = DevModeBlock();
  zv::msgbox::Clear();
  // No is not a refusal to close: CanApply returns TRUE and leaves the DEVMODE block byte for byte
  // as it was. The definition also stays pending, which is why the second call can ask again and
  // this time save it.
  zv::msgbox::ScriptAnswers({IDNO});
  EXPECT_TRUE(tab->CanApply());
  auto shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, u"Security Watermark");
  EXPECT_EQ(shown[0].text, u"The security watermark was changed but not saved. Save it?");
  EXPECT_EQ(std::memcmp(&before, pd.FindPrivateBlock(kBlockIdSecurityPackage, 0), sizeof(before)), 0);
  // Yes saves the definition and writes the block.
  zv::msgbox::ScriptAnswers({IDYES});
  EXPECT_TRUE(tab->CanApply());
  EXPECT_FALSE(tab->IsNewPending());
  // The name field was never edited, so the definition is saved under the name New gave it. The
  // block in the DEVMODE refers to it by that name.
  EXPECT_EQ(sectest::NameOf(DevModeBlock()), u"Undefined_01");
}

TEST_F(SecurityTabTest, AFailedSaveKeepsTheSheetOpen) {
  Use(DevModeWithSecurity(true, 0, "", u"Sample"));
  Open();
  // Saving the list now fails in SetPrinterReg. CanApply has to tell the user with one message and
  // return FALSE, so that the sheet stays open with the edits intact. Once saving works again, the
  // same call succeeds without any further step.
  pd.bFailSaves = true;
  zv::msgbox::Clear();
  EXPECT_FALSE(Tab()->CanApply());
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  pd.bFailSaves = false;
  EXPECT_TRUE(Tab()->CanApply());
}

TEST_F(SecurityTabTest, AClientOfPlatformOneCopiesTheBlockButSavesNoList) {
  pd.bClient = true;
  pd.nPlatform = 1;
  Use(DevModeWithSecurity(true, 0, "", u"Sample"));
  HWND h = Open();
  EXPECT_FALSE(Enabled(h, kNew));
  EXPECT_FALSE(Enabled(h, kDelete));
  // Removed beforehand so that, if the value is there at the end, only the steps below can have
  // written it. The choice itself still reaches the DEVMODE, since that belongs to the print job
  // and not to the printer's stored lists.
  pd.values.erase(kSWMDataValue);
  Choose(h, kDefinitions, 0);
  EXPECT_TRUE(Tab()->CanApply());
  EXPECT_EQ(DevModeBlock().bSecurityOn, 0);
  EXPECT_FALSE(pd.values.count(kSWMDataValue));
}

// ---------------------------------------------------------------------------
// Locks and the unlock picture.

const char* g_typed = nullptr;
// The prompt's script is a plain function pointer without a context argument, so the text it
// should type travels in the global g_typed. Null means that the user cancelled and returns 0;
// otherwise up to cch - 1 characters are copied and 1 stands for OK.
INT ScriptedPrompt(char* pszTyped, size_t cch) {
  if (!g_typed) return 0;
  std::strncpy(pszTyped, g_typed, cch - 1);
  return 1;
}

// The picture needs all three: a stored password, the lock bit and the password bit. In the second
// case the page is locked but no password is stored, so the controls are disabled and no picture
// is offered. In the third there is a password but no lock, so nothing is disabled on its account.
TEST_F(SecurityTabTest, TheLockPictureComesWithAPasswordAndBit18) {
  struct Case {
    bool bPassword;
    DWORD flags;
    bool bPicture;
  };
  for (const Case& c : {Case{true, kAdminFlagSecurityLock | kAdminFlagIdtPassword, true},
                        Case{false, kAdminFlagSecurityLock | kAdminFlagIdtPassword, false},
                        Case{true, kAdminFlagIdtPassword, false}}) {
    SCOPED_TRACE(std::to_string(c.bPassword) + " " + std::to_string(c.flags));
    // The flags and the password are changed between rounds, so a new tab is made to read them.
    // The password value is erased each time, because pd keeps its values for the whole test.
    coln.reset();
    pd.values.erase("IDTPassword");
    if (c.bPassword) StorePassword("abc");
    pd.setup.sAdminFlags.dwFlags = c.flags;
    HWND h = Open();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Tab()->GetUnlockButton() != nullptr, c.bPicture);
    if (c.flags & kAdminFlagSecurityLock) {
      EXPECT_FALSE(Enabled(h, kDefinitions));
      EXPECT_FALSE(Enabled(h, kNew));
      EXPECT_NE(GetFocus(), GetDlgItem(h, kDefinitions));
    }
    if (c.bPicture) Snap(frame, "page-locked");
    DestroyWindow(frame);
    frame = nullptr;
  }
}

// All bits are set before each attempt, so clearing one too many or one too few shows in the
// comparison. A cancelled or wrong attempt has to leave both flag words as they were. A cancel
// stays silent, while a wrong password gives a message.
TEST_F(SecurityTabTest, UnlockingComparesInMemoryAndClearsExactlyTheLockBits) {
  struct Case {
    const char* typed;  // null: cancelled
    BYTE state;
    bool bUnlocked;
    bool bMessage;
  };
  const DWORD kAll = 0xFFFFFFFFu;
  for (const Case& c : {Case{nullptr, 0, false, false}, Case{"wrong", 0, false, true}, Case{"abc", 0, true, false},
                        Case{"abc", 1, true, false}}) {
    SCOPED_TRACE(c.typed ? c.typed : "cancel");
    coln.reset();
    StorePassword("abc");
    pd.setup.sAdminFlags.dwFlags = kAll;
    pd.setup.sAdminFlags3.dwFlags = kAll;
    // Puts old text, with its terminator, into the record's password field. After any attempt, a
    // cancelled one included, each byte of that field has to be zero, so that no typed password
    // stays in memory that is passed around.
    std::memcpy(pd.setup.szIDTPasswordEntry, "left over", 10);
    // The state has to be set before Open, on the new tab. It changes the result of an unlock:
    // with state 1, bit 0x80 is cleared as well and IsUnlocked stays false, although the lock bits
    // are gone and the controls are enabled.
    Tab()->SetState(c.state);
    Open();
    ApiCtrlSetSecurityPkg* tab = Tab();
    HWND hUnlock = tab->GetUnlockButton();
    ASSERT_NE(hUnlock, nullptr);
    g_typed = c.typed;
    secdlg::CIDTrkPsdConfDlg::SetScript(ScriptedPrompt);
    zv::msgbox::Clear();
    // Another window changes nothing.
    EXPECT_TRUE(tab->CheckControlAccess(frame));
    EXPECT_EQ(pd.setup.sAdminFlags.dwFlags, kAll);
    EXPECT_TRUE(tab->CheckControlAccess(hUnlock));
    // The setup record never keeps a typed password.
    for (BYTE byte : pd.setup.szIDTPasswordEntry) ASSERT_EQ(byte, 0);
    const auto shown = zv::msgbox::Shown();
    EXPECT_EQ(!shown.empty(), c.bMessage);
    if (c.bMessage) {
      EXPECT_EQ(shown[0].text, u"The password is incorrect. Please try again.");
    }
    if (c.bUnlocked) {
      // Starts from all bits set and removes what an unlock may clear. In the second flag word
      // that is only bit 1, the value 2.
      DWORD expected = kAll & ~kSecurityUnlockClearedFlags;
      if (c.state) expected &= ~0x80u;
      EXPECT_EQ(pd.setup.sAdminFlags.dwFlags, expected);
      EXPECT_EQ(pd.setup.sAdminFlags3.dwFlags, kAll & ~2u);
      EXPECT_EQ(tab->GetUnlockButton(), nullptr);
      EXPECT_EQ(tab->IsUnlocked(), c.state == 0);
      EXPECT_TRUE(Enabled(tab->GetWindow(), kDefinitions));
    } else {
      EXPECT_EQ(pd.setup.sAdminFlags.dwFlags, kAll);
      EXPECT_NE(tab->GetUnlockButton(), nullptr);
    }
    DestroyWindow(frame);
    frame = nullptr;
  }
}

// Here the framework's real dialog is driven, in place of the scripted prompt of the test before.
// SetUp has cleared that script, which is what lets the dialog appear.
TEST_F(SecurityTabTest, UnlockAsksThroughThePasswordPrompt) {
  // The framework's prompt over the page of the document sheet, with the
  // driver's resource module.
  const std::u16string folder = zv::spooler::DriverDirectory();
  std::filesystem::copy_file(ZV_FW_UIRESMODULE_PATH, zv::fs::ToHostPath(folder) / "VQRc60_ENU.dll",
                             std::filesystem::copy_options::overwrite_existing);
  pd.hResources = LoadLibraryW((folder + u"\\VQRc60_ENU.dll").c_str());
  ASSERT_NE(pd.hResources, nullptr);
  uitest::TestUIManager ui;
  struct Case {
    const char* what;
    std::u16string typed;
    bool ok;
    bool unlocked;
    bool message;
    INT page = 6003;
  };
  const Case cases[] = {
      {"right password", u"abc", true, true, false},
      // A page id outside the document pages (the security page is not one
      // of their tab ids): still an unlock, never a removal.
      {"right password, page 6007", u"abc", true, true, false, 6007},
      {"right password, administrator page", u"abc", true, true, false, 9999},
      {"cancelled", u"abc", false, false, false},
      {"wrong password", u"abd", true, false, true},
      {"sixteen characters", u"abcdefghijklmnop", true, false, true},
      // The field takes sixteen characters: the rest is never typed.
      {"the stored sixteen and more", u"ABCDEFGHIJKLMNOPQRST", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.nHelpPageId = c.page;
    coln.reset();
    // The stored password depends on the row. For the long row it is 16 letters, A to P; 20 are
    // typed, the field keeps the first 16, and they match. For the others it is "abc", so the row
    // that types 16 small letters fills the field completely and still fails.
    StorePassword(c.typed.size() > 16 ? "ABCDEFGHIJKLMNOP" : "abc");
    pd.setup.sAdminFlags.dwFlags = 0xFFFFFFFFu;
    pd.setup.sAdminFlags3.dwFlags = 0xFFFFFFFFu;
    Tab()->SetState(0);
    coln->SetUIManager(&ui);
    Open();
    ApiCtrlSetSecurityPkg* tab = Tab();
    const HWND hUnlock = tab->GetUnlockButton();
    ASSERT_NE(hUnlock, nullptr);
    zv::msgbox::Clear();
    bool prompt = false;
    zvtest::ModalScript script;
    // CheckControlAccess does not return until the dialog has closed, so these steps are queued
    // beforehand and run inside the dialog's own message loop. The click on the edit field gives
    // it the focus before anything is typed.
    script.Then([&](HWND dlg) {
      prompt = GetDlgItem(dlg, zv::ui::kPasswordEdit) != nullptr;
      zv::ui::Click(GetDlgItem(dlg, zv::ui::kPasswordEdit));
      zv::ui::Type(c.typed);
      zv::ui::Click(GetDlgItem(dlg, c.ok ? IDOK : IDCANCEL));
    });
    EXPECT_TRUE(tab->CheckControlAccess(hUnlock));
    // Shows that the queued steps really ran. If no prompt had come up, they would still be
    // waiting, and the checks for the cancelled row could pass for the wrong reason.
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_TRUE(prompt);
    EXPECT_EQ(tab->GetUnlockButton() == nullptr, c.unlocked);
    EXPECT_EQ(!zv::msgbox::Shown().empty(), c.message);
    // The prompt never removes the stored password from the page.
    EXPECT_TRUE(HasStoredPassword(&pd, "IDTPassword"));
    for (BYTE byte : pd.setup.szIDTPasswordEntry) ASSERT_EQ(byte, 0);
    // The manager is a local of the test and is gone before TearDown releases the collection, so
    // the pointer to it is taken back here.
    coln->SetUIManager(nullptr);
    DestroyWindow(frame);
    frame = nullptr;
  }
}

TEST_F(SecurityTabTest, WithoutAStoredPasswordTheUnlockAsksNothing) {
  EXPECT_FALSE(HasStoredPassword(&pd, "IDTPassword"));
  pd.values["IDTPassword"] = std::vector<BYTE>(32, 0);
  EXPECT_FALSE(HasStoredPassword(&pd, "IDTPassword"));
  StorePassword("abc");
  EXPECT_TRUE(HasStoredPassword(&pd, "IDTPassword"));
  EXPECT_TRUE(MatchesStoredPassword(&pd, "IDTPassword", "abc", 32));
  EXPECT_FALSE(MatchesStoredPassword(&pd, "IDTPassword", "abd", 32));
  // An empty entry must not match a stored password, so pressing OK in an empty prompt cannot
  // unlock the page.
  EXPECT_FALSE(MatchesStoredPassword(&pd, "IDTPassword", "", 32));
}

TEST_F(SecurityTabTest, TooltipsLoseTheirMnemonicAndAreNotSetTwice) {
  HWND h = Open();
  ApiCtrlSetSecurityPkg* tab = Tab();
  HWND hAngle = GetDlgItem(h, kAnglePicture);
  // The first call creates the tooltip window and adds the picture as a tool; the second changes
  // the text of that same tool. The count of 1 at the end shows this: adding it again would leave
  // two texts for one control.
  tab->ShowToolTip(4286, hAngle);
  ASSERT_NE(tab->GetToolTipWindow(), nullptr);
  TOOLINFOW ti{};
  WCHAR text[100] = {};
  ti.cbSize = sizeof(ti);
  ti.hwnd = h;
  // A tool is looked up by its owner window together with its id, and here the id is the control's
  // window handle. Both have to be filled in before TTM_GETTOOLINFOW, which then writes the text
  // into the buffer behind lpszText.
  ti.uId = reinterpret_cast<UINT_PTR>(hAngle);
  ti.lpszText = text;
  ASSERT_TRUE(SendMessageW(tab->GetToolTipWindow(), TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti)));
  EXPECT_EQ(std::u16string(text), u"Angle");
  tab->ShowToolTip(8034, hAngle);
  ASSERT_TRUE(SendMessageW(tab->GetToolTipWindow(), TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti)));
  EXPECT_EQ(std::u16string(text), u"Unlock");
  EXPECT_EQ(SendMessageW(tab->GetToolTipWindow(), TTM_GETTOOLCOUNT, 0, 0), 1);
}

// ---------------------------------------------------------------------------
// Print constraints.

TEST_F(SecurityTabTest, TheFeatureForcesThePrintSettingsAndGivesThemBack) {
  Use(DevModeWithSecurity(true, 0, "", u"Sample"));
  PDMAIN* m = Main();
  // Each starting value differs from the forced one, so that each check below proves a change:
  // 1200 dpi goes to 600, quality mode 0 to 3, and gamma 10 to 22.
  m->dwResolution = 1200;
  m->dwQualityMode = 0;
  m->ColorAdj.fHueRed = 3.0f;
  m->MonitorSim.dwGamma = 10;
  m->sMonoBrightness = 40;
  ApiCtrlSetSecurityPkg* tab = Tab();
  // Loading the working block is enough for the constraints, and no window is needed. They follow
  // this block, not the one in the DEVMODE, which is why the test can switch the feature off by
  // editing it.
  ASSERT_TRUE(tab->LoadPrivateData());
  tab->ApplyPrintConstraints();
  EXPECT_EQ(static_cast<DWORD>(m->dwResolution), 600u);
  EXPECT_EQ(static_cast<LONG>(m->dwQualityMode), 3);
  EXPECT_EQ(static_cast<DWORD>(m->dwCustomResolution), 600u);
  EXPECT_EQ(static_cast<DWORD>(m->dwResolutionIdx), 2u);
  EXPECT_EQ(static_cast<float>(m->ColorAdj.fHueRed), 0.0f);
  EXPECT_EQ(static_cast<INT>(m->sMonoBrightness), 0);
  const LONG expected[7] = {640, 330, 300, 600, 150, 60, 22};
  // Reads seven LONG fields as an array from dwRedX on, so it rests on those fields lying next to
  // each other without gaps. The last of the seven is the gamma, the 22 that the later tests
  // compare with.
  const LONG* got = &m->MonitorSim.dwRedX;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i], expected[i]) << i;
  const DEVMODEW* dm = pd.GetDevModeW();
  EXPECT_EQ(static_cast<DWORD>(dm->dmICMMethod), 1u);
  EXPECT_EQ(static_cast<INT>(dm->dmPrintQuality), 600);
  // Off again: the defaults come back.
  tab->WorkingBlock()->bSecurityOn = 0;
  // The defaults now get values that are neither the forced nor the original ones. Gamma 18 and
  // brightness -5 can then only have come from here; had the tab remembered the settings from
  // before, 10 and 40 would return.
  PDMAIN* d = reinterpret_cast<PDMAIN*>(pd.defaults.data() + kDevModeWPublicSize);
  d->MonitorSim.dwGamma = 18;
  d->sMonoBrightness = -5;
  d->dwCustomResolution = 600;
  tab->ApplyPrintConstraints();
  EXPECT_EQ(static_cast<LONG>(m->MonitorSim.dwGamma), 18);
  EXPECT_EQ(static_cast<INT>(m->sMonoBrightness), -5);
  // Bits 18 and 19 of the setup force the settings whatever the block says.
  for (DWORD bit : {1u << 18, 1u << 19}) {
    pd.setup.sAdminFlags.dwFlags = bit;
    // Set to something other than 22 in each round, as the round before has already forced it. The
    // block is still switched off here, so the bit alone has to bring the 22 back.
    m->MonitorSim.dwGamma = 30;
    tab->ApplyPrintConstraints();
    EXPECT_EQ(static_cast<LONG>(m->MonitorSim.dwGamma), 22);
  }
}

// A host of platform 3 hands the printer's DEVMODE narrow: the page widens
// its copy, and switching the feature off gives back that copy's settings.
TEST_F(SecurityTabTest, ANarrowHostRestoresFromTheWidenedPrinterDevMode) {
  Use(DevModeWithSecurity(true, 0, "", u"Sample"));
  pd.nPlatform = 3;
  // The narrow form of the defaults, with gamma 18 where the wide defaults say 12.
  PDMAIN* wideMain = reinterpret_cast<PDMAIN*>(pd.defaults.data() + kDevModeWPublicSize);
  wideMain->MonitorSim.dwGamma = 12;
  const size_t cbPrivate = pd.defaults.size() - kDevModeWPublicSize;
  constexpr size_t kNarrowPublic = 156;
  pd.narrowDefaults.assign(kNarrowPublic + cbPrivate, 0);
  BYTE* n = pd.narrowDefaults.data();
  const BYTE* w = pd.defaults.data();
  std::memcpy(n, "Security Laser", 14);
  // A narrow DEVMODE stores its two 32-character names in 32 bytes each instead of 64, which moves
  // the fields behind them. The 36 bytes between the names go from 66 to 34, and the 54 bytes
  // after the form name from 166 to 102. The public part ends at 102 + 54 = 156, which is
  // kNarrowPublic.
  std::memcpy(n + 34, w + 66, 36);
  std::memcpy(n + 102, w + 166, 54);
  // The copied fields still carry the wide sizes, so these two are written after the copy, not
  // before. The driver's part is found by the public size, and its length comes from the second
  // value.
  const WORD wSize = kNarrowPublic, wExtra = static_cast<WORD>(cbPrivate);
  std::memcpy(n + 36, &wSize, 2);
  std::memcpy(n + 38, &wExtra, 2);
  std::memcpy(n + kNarrowPublic, w + kDevModeWPublicSize, cbPrivate);
  reinterpret_cast<PDMAIN*>(n + kNarrowPublic)->MonitorSim.dwGamma = 18;

  PDMAIN* m = Main();
  ApiCtrlSetSecurityPkg* tab = Tab();
  ASSERT_TRUE(tab->LoadPrivateData());
  tab->ApplyPrintConstraints();
  // Confirms that the settings were really forced before the feature goes off; otherwise the 18 at
  // the end might never have been replaced.
  EXPECT_EQ(static_cast<LONG>(m->MonitorSim.dwGamma), 22);
  tab->WorkingBlock()->bSecurityOn = 0;
  tab->ApplyPrintConstraints();
  EXPECT_TRUE(tab->HasPageDevMode());
  EXPECT_EQ(static_cast<LONG>(m->MonitorSim.dwGamma), 18);
}

// The block is off and gamma 22 looks like a forced value, so it is replaced by the default 14.
// The resolution of 300 is not the 600 the feature sets, so it counts as the user's own choice and
// stays, although the default says 1200.
TEST_F(SecurityTabTest, AnotherResolutionChosenMeanwhileKeepsIt) {
  Use(DevModeWithSecurity(false, 0, "", u"Sample"));
  PDMAIN* m = Main();
  m->dwResolution = 300;
  m->MonitorSim.dwGamma = 22;
  PDMAIN* d = reinterpret_cast<PDMAIN*>(pd.defaults.data() + kDevModeWPublicSize);
  d->dwResolution = 1200;
  d->MonitorSim.dwGamma = 14;
  ApiCtrlSetSecurityPkg* tab = Tab();
  ASSERT_TRUE(tab->LoadPrivateData());
  tab->ApplyPrintConstraints();
  EXPECT_EQ(static_cast<DWORD>(m->dwResolution), 300u);
  EXPECT_EQ(static_cast<LONG>(m->MonitorSim.dwGamma), 14);
}

TEST_F(SecurityTabTest, OkBeforeTheDestroyAppliesTheConstraintsCancelDoesNot) {
  Use(DevModeWithSecurity(true, 0, "", u"Sample"));
  HWND h = Open();
  ApiCtrlSetSecurityPkg* tab = Tab();
  // A gamma of 30 shows clearly whether the constraints ran, since they would make it 22. OK and
  // Cancel only note how the sheet is closing; the work happens in OnDestroy, which is called
  // directly here so that the same page can be tried both ways.
  Main()->MonitorSim.dwGamma = 30;
  SendMessageW(h, WM_COMMAND, IDCANCEL, 0);
  tab->OnDestroy();
  EXPECT_EQ(static_cast<LONG>(Main()->MonitorSim.dwGamma), 30);
  SendMessageW(h, WM_COMMAND, IDOK, 0);
  tab->OnDestroy();
  EXPECT_EQ(static_cast<LONG>(Main()->MonitorSim.dwGamma), 22);
}

// ---------------------------------------------------------------------------
// Help and languages.

TEST_F(SecurityTabTest, HelpTopicsByControl) {
  HWND h = Open();
  zv::ui::SetHtmlHelpOpensWindows(true);
  HELPINFO info{};
  info.cbSize = sizeof(info);
  info.iCtrlId = kEdit;
  EXPECT_TRUE(Tab()->OpenHelpTopic(h, "59232.html"));
  Tab()->OnHelp(h, &info);
  EXPECT_EQ(Tab()->GetHelpFile(), "VQGKEN84.CHM");
  // An empty topic opens nothing and answers FALSE, even though a help window could be opened at
  // this point.
  EXPECT_FALSE(Tab()->OpenHelpTopic(h, ""));

  // Each control asks HTML Help for its topic: the Edit button 59232, the
  // others 59190.
  const std::string file = zv::U16ToMultiByte(CP_ACP, pd.folder) + "VQGKEN84.CHM";
  auto htmlHelpCalls = [] {
    std::vector<std::string> out;
    for (const auto& c : zv::ui::ReadCallLog())
      if (c.name.rfind("HtmlHelp", 0) == 0) out.push_back(c.args);
    return out;
  };
  for (const auto& [id, topic] : {std::pair{kEdit, "59232.html"}, std::pair{kFont, "59190.html"},
                                  std::pair{kPageList, "59190.html"}}) {
    zv::ui::ClearCallLog();
    info.iCtrlId = id;
    Tab()->OnHelp(h, &info);
    const auto calls = htmlHelpCalls();
    ASSERT_EQ(calls.size(), 1u) << id;
    EXPECT_EQ(calls[0], "caller 0x0, file \"" + file + "\", command 0x0, topic \"" + topic + "\"") << id;
  }

  // Without a help window the viewer of the Windows folder is started on
  // "<file>::<topic>"; without a viewer nothing starts and no help is shown.
  zv::ui::SetHtmlHelpOpensWindows(false);
  WCHAR windows[MAX_PATH] = {};
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  const std::u16string viewer = std::u16string(windows) + u"\\hh.exe";
  const std::filesystem::path viewerFile = zv::fs::ToHostPath(viewer);
  zv::process::ClearStartRecords();
  EXPECT_FALSE(Tab()->OpenHelpTopic(h, "59190.html"));
  EXPECT_TRUE(zv::process::StartRecords().empty());
  {
    std::ofstream out(viewerFile);
    // A harmless script takes the viewer's place, so a start can succeed without any help program.
    // It needs the execute permission set below, as creating the file alone does not give it.
    out << "#!/bin/sh\nexit 0\n";
  }
  std::filesystem::permissions(viewerFile, std::filesystem::perms::owner_all);
  EXPECT_TRUE(Tab()->OpenHelpTopic(h, "59190.html"));
  const auto starts = zv::process::StartRecords();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].application, viewer);
  // File and topic form one argument inside one pair of quotes, and the viewer has its own pair.
  // Without quotes, a blank in the driver folder's path would split the argument in two.
  EXPECT_EQ(starts[0].commandLine,
            u"\"" + viewer + u"\" \"" + zv::MultiByteToU16(CP_ACP, file) + u"::59190.html\"");
  zv::process::ClearStartRecords();
  std::error_code ec;
  // Removed again so that later tests find the Windows folder without a viewer.
  std::filesystem::remove(viewerFile, ec);
}

TEST_F(SecurityTabTest, JapaneseAndHebrewPages) {
  struct Case {
    WORD language;
    UINT codePage;
    const char* snapshot;
  };
  for (const Case& c : {Case{0x0411, 932, "page-japanese"}, Case{0x040D, 1255, "page-hebrew"}}) {
    coln.reset();
    pd.wLanguage = c.language;
    // Set again in each round, because opening the page clears it. The override asks for 0x0409,
    // so a page that obeyed it would come up in the wrong language and with another code page than
    // the row expects.
    pd.setup.bUserSetChange = 1;
    pd.setup.dwUserLangID = 0x0409;
    Use(DevModeWithSecurity(true, 0, "", u"Sample"));
    HWND h = Open();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Tab()->GetCodePage(), c.codePage);
    EXPECT_EQ(pd.setup.bUserSetChange, 0);  // the script languages drop the override
    RECT rc{};
    GetClientRect(h, &rc);
    EXPECT_GT(rc.bottom, 0);
    Snap(frame, c.snapshot);
    DestroyWindow(frame);
    frame = nullptr;
  }
  // The Japanese built-in names carry no number.
  pd.wLanguage = 0x0411;
  coln.reset();
  Use(DevModeWithSecurity(true, 0, "", u"Sample"));
  HWND h = Open();
  const auto combo = ComboItems(h, kDefinitions);
  EXPECT_NE(std::find(combo.begin(), combo.end(), u"Confidential"), combo.end());
  EXPECT_NE(std::find(combo.begin(), combo.end(), u"Strictly confidential"), combo.end());
}

// One tab serves all rows and no page is opened: both calls read the printer data's language each
// time they run. 0x0407 shows that the button letters depend on the language (H, L, B), and 0x0403
// falls back to Microsoft Sans Serif while the letters stay A, D, E.
TEST_F(SecurityTabTest, FontsAndLettersByLanguage) {
  struct Case {
    WORD language;
    INT charset, points;
    const char16_t* face;
    char n, d, e;
  };
  const Case cases[] = {{0x0412, 129, 9, u"Gulim", 'A', 'D', 'E'},
                        {0x0407, 1, 8, u"Segoe UI", 'H', 'L', 'B'},
                        {0x0409, 1, 8, u"Segoe UI", 'A', 'D', 'E'},
                        {0x0403, 1, 8, u"Microsoft Sans Serif", 'A', 'D', 'E'}};
  for (const Case& c : cases) {
    pd.wLanguage = c.language;
    ApiCtrlSetSecurityPkg* tab = Tab();
    tab->SelectDialogFont();
    tab->SetButtonLetters();
    INT cs = 0, pt = 0, n = 0, d = 0, e = 0;
    std::u16string face;
    tab->GetPageFont(&cs, &pt, &face);
    tab->GetButtonLetters(&n, &d, &e);
    EXPECT_EQ(cs, c.charset);
    EXPECT_EQ(pt, c.points);
    EXPECT_EQ(face, c.face);
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(d, c.d);
    EXPECT_EQ(e, c.e);
  }
}

TEST_F(SecurityTabTest, FontListCharsetsTranslatedNamesAndTheDropDownWidth) {
  struct Charset {
    UINT codePage;
    INT charset;
  };
  // Code pages without an entry of their own, such as 437 and 65001, give 1, which is
  // DEFAULT_CHARSET and leaves the choice to the system.
  for (const Charset& c : {Charset{1252, 163}, Charset{932, 128}, Charset{1361, 130}, Charset{1, 255},
                           Charset{1250, 238}, Charset{437, 1}, Charset{65001, 1}})
    EXPECT_EQ(ApiCtrlSetSecurityPkg::CodePageToCharset(c.codePage), c.charset) << c.codePage;

  Use(DevModeWithSecurity(true, 0, "", u"Sample"));
  HWND h = Open();
  ApiCtrlSetSecurityPkg* tab = Tab();
  // Both passes list each face once, in byte order.
  const std::vector<std::string>& fonts = tab->Fonts();
  ASSERT_FALSE(fonts.empty());
  EXPECT_TRUE(std::is_sorted(fonts.begin(), fonts.end()));
  // In a sorted list equal names would be neighbours, so comparing each with the one before is
  // enough to show that none comes twice. The order also matters because the loop would miss
  // duplicates that stand apart.
  for (size_t i = 1; i < fonts.size(); ++i) EXPECT_NE(fonts[i - 1], fonts[i]);
  EXPECT_EQ(ComboItems(h, kFont).size(), fonts.size());

  // The drop-down width: the list's width, 13 more (25 for Japanese and
  // Simplified Chinese), 2 and the scroll bar.
  RECT rc{};
  ASSERT_TRUE(zv::ui::GetDlgItemClientRect(h, kFont, &rc));
  const LONG cx = rc.right - rc.left;
  const LONG scroll = std::max(GetSystemMetrics(SM_CXVSCROLL), 0);
  EXPECT_EQ(SendDlgItemMessageW(h, kFont, CB_GETDROPPEDWIDTH, 0, 0), cx + 13 + 2 + scroll);
  // Only the language changes and the page stays open, so the control's width and the scroll bar
  // are the same as before. The result has to grow by exactly 25 - 13 = 12.
  pd.wLanguage = 0x0411;
  tab->SetDroppedWidth(h, kFont);
  EXPECT_EQ(SendDlgItemMessageW(h, kFont, CB_GETDROPPEDWIDTH, 0, 0), cx + 25 + 2 + scroll);

  // The default East-Asian faces under their localised names.
  struct Name {
    WORD language;
    const char* name;
    bool replaced;
    const char* after;
  };
  // A name is replaced only when language and spelling both fit. "simsun" fails by its small
  // letters, language 9 has no replacement at all, and "SimSun" in language 18 belongs to another
  // language. Where nothing is replaced, the buffer must come back unchanged.
  const Name names[] = {{192, "SimSun", true, "Ansi Song"}, {18, "Gulim", true, "Ansi Gulim"},
                        {192, "simsun", false, "simsun"},   {9, "SimSun", false, "SimSun"},
                        {18, "SimSun", false, "SimSun"}};
  for (const Name& n : names) {
    pd.wLanguage = n.language;
    char face[40] = {};
    std::strcpy(face, n.name);
    EXPECT_EQ(tab->TranslateFontName(face, sizeof face), n.replaced) << n.language << " " << n.name;
    EXPECT_STREQ(face, n.after);
  }
}

// The layout rows by language and screen class: the adjustment applied once
// more moves and grows the controls by exactly its row, whatever template
// and font the language has.
TEST_F(SecurityTabTest, LayoutRowsForNormalMediumAndHighDpiScreens) {
  struct Delta {
    INT id;
    LONG dx, dy, dw, dh;  // position and size
    LONG dropped;         // the drop-down width set, or 0 when unchanged
  };
  struct Row {
    const char* dpi;
    WORD language;
    std::vector<Delta> deltas;
  };
  // Neighbouring rows belong together. In the first group kLineSource1 grows by 5, so kLine1 moves
  // right by 5 and shrinks by 5, which keeps its right edge in place. kFooter grows by 80, and the
  // alignment toolbar behind it moves by the same 80. When one number changes, its neighbour has
  // to follow.
  const Row rows[] = {
      {"96", 0x0403,
       {{kLineSource1, 0, 0, 5, 0, 0},
        {kLine1, 5, 0, -5, 0, 0},
        {kPrintOnto, 0, 0, 33, 0, 130},
        {kPageList, 0, 0, 33, 0, 0},
        {kPattern, 0, 0, 15, 0, 0},
        {kColor, 15, 0, 15, 0, 0},
        {kFooter, 0, 0, 80, 0, 0},
        {kAlignToolbar, 80, 0, 0, 0, 0}}},
      {"120", 0x040C,
       {{kLineSource1, 0, 0, 0, 0, 200}, {kPrintOnto, 0, 0, 0, 0, 250}, {kFooter, 0, 0, 0, 0, 0}}},
      {"144", 0x041E, {{kGuard, 0, -10, 25, 15, 0}, {kFooter, 0, 0, 70, 0, 0}, {kAlignToolbar, 70, 0, 0, 0, 0}}},
      // A language without a row keeps the template's layout.
      {"144", 0x0409, {{kGuard, 0, 0, 0, 0, 0}, {kFooter, 0, 0, 0, 0, 0}}},
  };
  for (const Row& row : rows) {
    // Set before the page is opened, because the screen class is read from it, and undone at the
    // end of each round. The old tab and frame are dropped next, so that nothing measured at the
    // former setting is reused.
    zv::settings::ScopedSetting dpi(zv::screen::kDpiSetting, row.dpi);
    pd.wLanguage = row.language;
    coln.reset();
    if (frame) DestroyWindow(frame);
    frame = nullptr;
    HWND h = Open();
    auto rectOf = [&](INT id) {
      RECT rc{};
      EXPECT_TRUE(zv::ui::GetDlgItemClientRect(h, id, &rc)) << id;
      return rc;
    };
    std::vector<RECT> before;
    // Measured after Open, so language and font have already had their effect on the template's
    // layout. The differences taken later then hold just the one extra adjustment.
    for (const Delta& d : row.deltas) before.push_back(rectOf(d.id));
    Tab()->AdjustLayoutForLanguage();
    for (size_t i = 0; i < row.deltas.size(); ++i) {
      const Delta& d = row.deltas[i];
      const RECT a = before[i], b = rectOf(d.id);
      EXPECT_EQ(b.left - a.left, d.dx) << row.dpi << " " << row.language << " " << d.id;
      EXPECT_EQ(b.top - a.top, d.dy) << row.dpi << " " << row.language << " " << d.id;
      EXPECT_EQ((b.right - b.left) - (a.right - a.left), d.dw) << row.dpi << " " << row.language << " " << d.id;
      EXPECT_EQ((b.bottom - b.top) - (a.bottom - a.top), d.dh) << row.dpi << " " << row.language << " " << d.id;
      // A drop-down list is never narrower than its combo box.
      if (d.dropped) {
        EXPECT_EQ(SendDlgItemMessageW(h, d.id, CB_GETDROPPEDWIDTH, 0, 0), std::max(d.dropped, b.right - b.left))
            << row.dpi << " " << row.language << " " << d.id;
      }
    }
  }
}

TEST_F(SecurityTabTest, ABitmapIsDrawnCentredInItsControl) {
  HWND h = Open();
  RECT rc{};
  ASSERT_TRUE(zv::ui::GetDlgItemClientRect(h, kPreview, &rc));
  RECT page{};
  GetClientRect(h, &page);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's device context, not from the memory one: a new memory context holds a
  // one-pixel monochrome bitmap, and a bitmap compatible with that would have no colours.
  HBITMAP target = CreateCompatibleBitmap(screen, page.right, page.bottom);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, target);
  // A colour unlikely to occur in the picture, used to mark what has not been drawn on. A pixel
  // that still has it counts as untouched, wherever it lies.
  const COLORREF fill = RGB(255, 0, 255);
  HBRUSH brush = CreateSolidBrush(fill);
  FillRect(dc, &page, brush);
  DeleteObject(brush);
  // The 14 x 14 state picture: its box centred in the control, nothing
  // drawn outside it.
  ASSERT_TRUE(ApiCtrlSetSecurityPkg::DrawDlgItemBitmap(h, dc, 2749, kPreview));
  // The space left over is halved as an integer: a control 100 pixels wide puts the picture at
  // (100 - 14) / 2 = 43 from its left edge. With an odd rest the extra pixel falls to the right or
  // the bottom, and the drawing code has to round the same way.
  const LONG x0 = rc.left + (rc.right - rc.left - 14) / 2, y0 = rc.top + (rc.bottom - rc.top - 14) / 2;
  int changed = 0, outside = 0;
  for (LONG y = rc.top; y < rc.bottom; ++y)
    for (LONG x = rc.left; x < rc.right; ++x) {
      const bool bInBox = x >= x0 && x < x0 + 14 && y >= y0 && y < y0 + 14;
      if (GetPixel(dc, x, y) == fill) continue;
      if (bInBox) ++changed;
      else ++outside;
    }
  EXPECT_GT(changed, 0);
  EXPECT_EQ(outside, 0);
  // A missing picture or control draws nothing.
  EXPECT_FALSE(ApiCtrlSetSecurityPkg::DrawDlgItemBitmap(h, dc, 9998, kPreview));
  EXPECT_FALSE(ApiCtrlSetSecurityPkg::DrawDlgItemBitmap(h, dc, 2749, 9997));
  // A bitmap must not be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
}

// Print Sample runs the calibration job: after it was sent the page says so
// (8031 with caption 8135); a cancelled code prompt sends nothing and says
// nothing.
TEST_F(SecurityTabTest, PrintSampleSaysTheSampleWasSentUnlessThePromptWasCancelled) {
  ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, u"VQPLSW01.DLL"));
  ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_SECURITY_TEST_PROMPT_DIR, u"VQUU84RE.DLL"));
  pd.printerName = kSetup.printer;
  Use(DevModeWithSecurity(true, 0, "", u"Sample"));
  HWND h = Open();
  ASSERT_NE(Tab()->GetCurrentDefinition(), nullptr);
  // Asks EnumJobsW twice: first with no buffer, which gives the needed size, then with one of that
  // size, which gives the count. An empty queue needs no bytes, so the second call is left out and
  // the count stays 0. A printer that cannot be opened also reads as 0 jobs.
  auto jobs = [&] {
    HANDLE hPrinter = nullptr;
    if (!OpenPrinterW(pd.printerName.c_str(), &hPrinter, nullptr)) return DWORD{0};
    DWORD needed = 0, count = 0;
    EnumJobsW(hPrinter, 0, 100, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buf(needed + 1);
    if (needed) EnumJobsW(hPrinter, 0, 100, 1, buf.data(), needed, &needed, &count);
    ClosePrinter(hPrinter);
    return count;
  };
  struct Row {
    const char* answer;
    DWORD newJobs;
    size_t boxes;
  };
  // Answer 1 lets the prompt go through: one more job and one message. Answer 2 cancels it, with
  // neither. Jobs from an earlier row stay in the queue, so each row compares with the count taken
  // just before its click.
  for (const Row& row : {Row{"1", 1, 1}, Row{"2", 0, 0}}) {
    setenv("ZV_TEST_PROMPT_RESULT", row.answer, 1);
    zv::msgbox::Clear();
    const DWORD before = jobs();
    Click(h, kPrintSample);
    EXPECT_EQ(jobs(), before + row.newJobs) << row.answer;
    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), row.boxes) << row.answer;
    if (row.boxes) {
      WCHAR text[260] = {}, caption[260] = {};
      CHAR narrow[260] = {};
      // The expected texts are loaded the same way the page loads them, so the test does not
      // depend on their wording. The narrow buffer is never looked at, but the call refuses to
      // work without it.
      ASSERT_TRUE(Tab()->LoadResString(8031, text, narrow));
      ASSERT_TRUE(Tab()->LoadResString(8135, caption, narrow));
      EXPECT_EQ(shown[0].text, std::u16string(text));
      EXPECT_EQ(shown[0].caption, std::u16string(caption));
      EXPECT_FALSE(shown[0].text.empty());
    }
  }
  // The answer belongs to the process and the prompt module to the shared driver folder, so both
  // are taken away again before other tests run.
  unsetenv("ZV_TEST_PROMPT_RESULT");
  std::error_code ec;
  std::filesystem::remove(zv::fs::ToHostPath(zvtest::DriverFolderFile(u"VQUU84RE.DLL")), ec);
}

// The definition list drops down as wide as its widest name (measured from
// its outline, plus 20), never narrower than the list with its button.
TEST_F(SecurityTabTest, TheDefinitionListDropsDownAsWideAsItsWidestName) {
  Use(DevModeWithSecurity(true, 0, "", u"Confidential 1"));
  HWND h = Open();
  ApiCtrlSetSecurityPkg* tab = Tab();
  HWND hList = GetDlgItem(h, kDefinitions);
  ASSERT_NE(hList, nullptr);
  EXPECT_EQ(tab->MeasureTextOutline(hList, u""), 0);
  const INT nShort = tab->MeasureTextOutline(hList, u"Copy");
  const INT nLong = tab->MeasureTextOutline(hList, u"Copy Copy Copy Copy");
  EXPECT_GT(nShort, 10);
  // Four times the word plus three blanks must be more than three times as wide. This shows that
  // the whole string is measured and not just its first part.
  EXPECT_GT(nLong, 3 * nShort);
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetComboBoxInfo(hList, &info));
  // The width available inside the closed list: the text area and the arrow button, without the
  // borders. The page uses it as the lower limit for the drop-down.
  const LONG cxList = (info.rcItem.right - info.rcItem.left) + (info.rcButton.right - info.rcButton.left);
  // Sends the notification without opening the list. The page's handler sets the width at that
  // moment, from the names as they are then, so it has to be sent again after a name was added.
  auto dropDown = [&] {
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(kDefinitions, CBN_DROPDOWN), reinterpret_cast<LPARAM>(hList));
    return static_cast<LONG>(SendMessageW(hList, CB_GETDROPPEDWIDTH, 0, 0));
  };
  // The built-in names fit the list (a drop-down is never narrower than
  // the combo box's window).
  RECT rcList{};
  GetWindowRect(hList, &rcList);
  EXPECT_EQ(dropDown(), std::max(cxList, rcList.right - rcList.left));
  // A long name saved: the list drops down as wide as that name needs.
  CSecurityPkgLinkFromToReg* store = tab->GetWatermarkStore();
  const INT nStart = store->GetCount();
  Click(h, kNew);
  EXPECT_EQ(store->GetCount(), nStart + 1) << "new";
  const std::u16string name = u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
  Type(h, kName, name.c_str());
  EXPECT_EQ(store->GetCount(), nStart + 1) << "typed";
  Click(h, kSave);
  // Saved under the typed name, no second definition made or replaced.
  EXPECT_EQ(store->GetCount(), nStart + 1) << "saved";
  EXPECT_TRUE(zv::msgbox::Shown().empty());
  const std::vector<std::u16string> items = ComboItems(h, kDefinitions);
  ASSERT_NE(std::find(items.begin(), items.end(), name), items.end());
  const INT nName = tab->MeasureTextOutline(hList, name.c_str());
  // Makes sure that the name really is wider than the list. If it were not, the lower limit would
  // decide the width and the last check would say nothing about the measured name.
  ASSERT_GT(nName + 20, cxList);
  EXPECT_EQ(dropDown(), nName + 20);
}

TEST_F(SecurityTabTest, PushButtonsActOnReturnAndTheirAccessLetters) {
  Use(DevModeWithSecurity(true, 0, "", u"Confidential 1"));
  HWND h = Open();
  ApiCtrlSetSecurityPkg* tab = Tab();
  CSecurityPkgLinkFromToReg* store = tab->GetWatermarkStore();
  ASSERT_NE(store, nullptr);
  const INT nStart = store->GetCount();
  HWND hNew = GetDlgItem(h, kNew);
  HWND hSave = GetDlgItem(h, kSave);
  HWND hDelete = GetDlgItem(h, kDelete);
  ASSERT_TRUE(hNew && hSave && hDelete);

  // The New letter ("A" in English) on New makes a definition.
  SetFocus(hNew);
  SendMessageW(hNew, WM_KEYDOWN, 'A', 0);
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(store->GetCount(), nStart + 1);
  EXPECT_TRUE(tab->IsNewPending());
  EXPECT_EQ(GetFocus(), hNew);
  // Another letter does nothing.
  SendMessageW(hNew, WM_KEYDOWN, 'Q', 0);
  EXPECT_EQ(store->GetCount(), nStart + 1);

  // Return on the focused Save button saves, moves to the sheet's OK button
  // and keeps that Return from applying the sheet once.
  EnableWindow(hSave, TRUE);
  SetFocus(hSave);
  // While a dialog handles keys, it asks the focused control with WM_GETDLGCODE and passes the
  // message in lParam. The Save button finds Return there and acts during the question itself, so
  // no WM_KEYDOWN follows in this test.
  MSG msg{};
  msg.hwnd = hSave;
  msg.message = WM_KEYDOWN;
  msg.wParam = VK_RETURN;
  SendMessageW(hSave, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&msg));
  zv::ui::PumpUntilIdle();
  EXPECT_FALSE(tab->IsNewPending());
  EXPECT_EQ(store->GetCount(), nStart + 1);
  EXPECT_EQ(GetFocus(), GetDlgItem(frame, IDOK));
  // The Return that saved could otherwise go on to the OK button, which now has the focus, and
  // close the sheet. CanApply therefore refuses once and uses up that refusal, so a second OK
  // works as usual.
  EXPECT_FALSE(tab->CanApply());
  EXPECT_TRUE(tab->CanApply());

  // Return reaches the Delete button as a key: it asks and deletes.
  Choose(h, kDefinitions, 1);
  SetFocus(hDelete);
  // Delete behaves differently from Save: at this point it only claims the key with
  // DLGC_WANTMESSAGE, and the store is unchanged. It acts when the key itself arrives, and the
  // confirmation has to be scripted by then.
  EXPECT_EQ(SendMessageW(hDelete, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&msg)),
            static_cast<LRESULT>(DLGC_WANTMESSAGE));
  EXPECT_EQ(store->GetCount(), nStart + 1);
  zv::msgbox::ScriptAnswers({IDYES});
  SendMessageW(hDelete, WM_KEYDOWN, VK_RETURN, 0);
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(store->GetCount(), nStart);

  // A disabled button takes no letter.
  EnableWindow(hNew, FALSE);
  SendMessageW(hNew, WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(store->GetCount(), nStart);
  EnableWindow(hNew, TRUE);

  // Tab moves the focus on: the key the button sends goes through the
  // sheet's dialog keys.
  SetFocus(hNew);
  SendMessageW(hNew, WM_KEYDOWN, VK_TAB, 0);
  MSG m{};
  // Tab is not handled in the button but sent on as a posted message. Only IsDialogMessageW turns
  // it into a change of focus, so the loop has to offer each message to it before dispatching.
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
    if (!IsDialogMessageW(h, &m)) DispatchMessageW(&m);
  EXPECT_NE(GetFocus(), hNew);
  EXPECT_TRUE(IsChild(h, GetFocus()));
}

// ---------------------------------------------------------------------------
// Commands.

TEST_F(SecurityTabTest, CommandsChangeTheDefinition) {
  Use(DevModeWithSecurity(true, 0, "", u"Sample"));
  HWND h = Open();
  ApiCtrlSetSecurityPkg* tab = Tab();
  SecurityDefinitionNode* cur = tab->GetCurrentDefinition();
  ASSERT_NE(cur, nullptr);
  // Points at the definition inside the store, not at a copy, so each command's effect can be read
  // at once and without saving. The pointer holds as long as the page keeps this definition.
  SecurityWmarkDefinition* d = cur->Watermark();
  Choose(h, kSize, 0);
  EXPECT_EQ(d->nFontSize, 36u);
  Choose(h, kDensity, 2);
  EXPECT_EQ(d->nShading, 2u);
  Choose(h, kContrast, 8);
  EXPECT_EQ(d->nContrast, 8u);
  Type(h, kAngle, u"37");
  EXPECT_EQ(d->nAngle, 37);
  Type(h, kAngle, u"400");  // out of range: not taken
  EXPECT_EQ(d->nAngle, 37);
  NMUPDOWN ud{};
  ud.hdr.hwndFrom = GetDlgItem(h, kAngleUpDown);
  ud.hdr.idFrom = kAngleUpDown;
  ud.hdr.code = UDN_DELTAPOS;
  ud.iDelta = 5;
  SendMessageW(h, WM_NOTIFY, kAngleUpDown, reinterpret_cast<LPARAM>(&ud));
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(kAngle, EN_CHANGE), 0);
  // The arrows do not simply add iDelta: from 37 with a delta of 5 the angle lands on 30, not 42.
  // The EN_CHANGE sent before this is the path by which a new angle reaches the definition.
  EXPECT_EQ(d->nAngle, 30);
  // The guard setting takes over two others: it puts pattern 21 in place, switches overprint on
  // and disables both controls, so that the user cannot undo one alone. The second click gives
  // pattern 14 and enables the pattern list again.
  Click(h, kGuard);
  EXPECT_EQ(d->nPattern, 21u);
  EXPECT_EQ(d->bOverprint, 1);
  EXPECT_FALSE(Enabled(h, kPattern));
  EXPECT_FALSE(Enabled(h, kOverprint));
  Click(h, kGuard);
  EXPECT_EQ(d->nPattern, 14u);
  EXPECT_TRUE(Enabled(h, kPattern));
  Click(h, kFooter);
  EXPECT_EQ(d->bFooter, 1);
  // A typed name marks the definition edited; it is written when saved.
  Type(h, kName, u"Renamed");
  EXPECT_EQ(std::u16string(d->wszName), u"Sample");
  EXPECT_TRUE(tab->IsEdited());
  EXPECT_TRUE(Enabled(h, kSave));
  // The hidden controls of the older layouts do nothing.
  for (int id : {kEdit, kSecurityOption, kIdtList, kIdtItems, kWatermarkListView, kListLabel, kIdtGroupLabel,
                 kIdtGroupLine, kOptionLabel, 2554, 1021})
    EXPECT_FALSE(tab->OnCommand(MAKEWPARAM(id, BN_CLICKED), 0)) << id;
}

TEST_F(SecurityTabTest, ADefinitionMadeAndSavedIsReadBackByAFreshStore) {
  Use(DevModeWithSecurity(true, 0, "", u"Sample"));
  HWND h = Open();
  ApiCtrlSetSecurityPkg* tab = Tab();
  Click(h, kNew);
  Type(h, kName, u"Mine");
  Type(h, kLine1, u"Private");
  // The face as the font list spells it (a new definition's default face,
  // "ARIAL", is selected case-insensitively and kept as it is; a load puts
  // the installed spelling in its place).
  const auto faces = ComboItems(h, kFont);
  const auto arial = std::find(faces.begin(), faces.end(), u"Arial");
  ASSERT_NE(arial, faces.end());
  Choose(h, kFont, static_cast<int>(arial - faces.begin()));
  Click(h, kSave);
  EXPECT_TRUE(zv::msgbox::Shown().empty());
  EXPECT_TRUE(tab->CanApply());
  // Read only after CanApply, which has copied the name into the DEVMODE. The fresh store keeps a
  // pointer to this local copy, so the copy has to be declared before it and outlive it.
  SecurityPackageBlock block = DevModeBlock();
  CSecurityPkgLinkFromToReg fresh(Main(), &block, &pd);
  ASSERT_TRUE(fresh.LoadSWMList());
  SecurityWmarkDefinition* mine = fresh.FindSWMDefinition(u"Mine");
  ASSERT_NE(mine, nullptr);
  // Compares all bytes of the definition, including those behind the end of each string. Saving
  // and loading must therefore keep or clear unused bytes in the same way; a difference the user
  // could not see would still fail.
  EXPECT_EQ(std::memcmp(mine, tab->GetWatermarkStore()->FindSWMDefinition(u"Mine"), sizeof(*mine)), 0);
  EXPECT_EQ(sectest::NameOf(block), u"Mine");
}

// A custom watermark renamed in the properties dialog that the tab's Edit
// opens is filed under the new name and the old one goes; the page lets go
// of the removed definition it was showing. A cancelled edit files nothing.
TEST_F(SecurityTabTest, AWatermarkRenamedInItsDialogReplacesTheOldName) {
  Use(DevModeWithSecurity(true, 0, "", u"Sample"));
  HWND h = Open();
  ApiCtrlSetSecurityPkg* tab = Tab();
  // A custom definition after the six built-in ones, shown on the page.
  SecurityWmarkDefinition custom = *tab->GetWatermarkStore()->FindSWMDefinition(u"Sample");
  // The whole field is cleared first, because the copies below bring no terminator: 8 bytes are
  // just the four characters of "Mine", and 14 bytes the seven of "Private".
  std::memset(custom.wszName, 0, sizeof custom.wszName);
  std::memcpy(custom.wszName, u"Mine", 8);
  std::memset(custom.wszLine[0], 0, sizeof custom.wszLine[0]);
  std::memcpy(custom.wszLine[0], u"Private", 14);
  custom.dwNameId = 0;
  tab->GetWatermarkStore()->AddSWMEntry(&custom, 0);
  // The script is queued first, since EditWatermark returns only after the dialog has closed. Its
  // result is 1 for an accepted edit and 0 for a cancelled one; the lambda adds -1 for the case
  // that "Mine" is no longer in the store.
  auto editThrough = [&](const char16_t* name, bool bAccept) {
    zv::ui::InLoop loop;
    loop.Then([&] {
      HWND dlg = zv::ui::FindByCaption(u"Edit Security Watermark");
      ASSERT_NE(dlg, nullptr);
      SetDlgItemTextW(dlg, CSecurityWmarkPropertiesDlg::kName, name);
      SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(CSecurityWmarkPropertiesDlg::kName, EN_CHANGE), 0);
      SendMessageW(dlg, WM_COMMAND, bAccept ? IDOK : IDCANCEL, 0);
    });
    SecurityWmarkDefinition* mine = tab->GetWatermarkStore()->FindSWMDefinition(u"Mine");
    EXPECT_NE(mine, nullptr);
    if (!mine) return -1;
    // The dialog works on its own copy of the definition. That is how a cancelled edit can leave
    // the store alone, and why the tab still knows under which old name to remove the entry.
    CSPKGSettings settings(kSPKGKindWatermark);
    std::memcpy(settings.GetWatermark(), mine, sizeof(SecurityWmarkDefinition));
    const INT r = tab->EditWatermark(&settings, nullptr);
    zv::ui::PumpUntilIdle();
    return r;
  };
  pd.userValues.clear();
  // The printer values are compared as a whole, so a cancelled edit may not write anything at all,
  // not even the same list again under another name.
  const auto before = pd.values;
  EXPECT_EQ(editThrough(u"Other", false), 0);
  EXPECT_EQ(pd.values, before);
  EXPECT_EQ(pd.userValues.count("Zv_IsPluginChanged"), 0u);
  EXPECT_EQ(editThrough(u"Renamed", true), 1);
  EXPECT_EQ(pd.userValues.count("Zv_IsPluginChanged"), 1u);
  SecurityPackageBlock block = DevModeBlock();
  CSecurityPkgLinkFromToReg fresh(Main(), &block, &pd);
  ASSERT_TRUE(fresh.LoadSWMList());
  std::vector<const void*> entries;
  // The result holds pointers to definitions that the fresh store owns. They are good only while
  // that store exists, so the checks below stay within its scope.
  fresh.CopyEntriesTo(&entries, kSPKGKindWatermark);
  std::vector<std::u16string> names;
  const SecurityWmarkDefinition* renamed = nullptr;
  for (const void* p : entries) {
    const auto* d = static_cast<const SecurityWmarkDefinition*>(p);
    names.emplace_back(d->wszName);
    if (names.back() == u"Renamed") renamed = d;
  }
  EXPECT_EQ(std::count(names.begin(), names.end(), u"Mine"), 0);
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(std::u16string(renamed->wszLine[0]), u"Private");
  // The six built-in definitions and the renamed one. Eight would mean that the old entry was left
  // behind.
  EXPECT_EQ(names.size(), 7u);
  // The page goes on working on what it shows.
  InvalidateRect(h, nullptr, TRUE);
  zv::ui::PumpUntilIdle();
  EXPECT_TRUE(tab->CanApply());
}

// Security on, with ID tracking as the security type.
std::vector<BYTE> DevModeWithIDTracking() {
  std::vector<BYTE> dm = DevModeWithSecurity(true, 0, "", u"");
  SecurityPackageBlock b = sectest::ReadBlock(zvtest::BlockAt(dm, kMainBlockSize));
  // DevModeWithSecurity writes type 1 for a switched-on block, so the type is changed to 2
  // afterwards. The name was left empty on purpose: the page then has to pick the definition by
  // its index.
  b.nSecurityType = 2;
  std::memcpy(zvtest::BlockAt(dm, kMainBlockSize), &b, sizeof(b));
  return dm;
}

// The ID-tracking list (1048), its item list view (1055) and the
// security-option list (2526) of the older layouts: on these templates
// their fillers find nothing and do nothing; where a page has them (made
// here on the live page) they show what the definitions hold.
TEST_F(SecurityTabTest, TheOlderLayoutsListsWhereAPageHasThem) {
  Use(DevModeWithIDTracking());
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  ApiCtrlSetSecurityPkg* tab = Tab();
  for (int id : {kIdtList, kIdtItems, kSecurityOption}) EXPECT_EQ(GetDlgItem(h, id), nullptr) << id;
  tab->FillIDTrackingCombo();
  tab->RefreshIDTrackingItems();
  tab->FillSecurityOptionCombo();
  EXPECT_TRUE(tab->ItemRecords().empty());
  ASSERT_EQ(tab->GetSecurityType(), 2);

  // Creates a control on the open page under one of the ids that the template does not have. The
  // fillers look their control up by id at each call, so the same calls that did nothing before
  // now find it.
  auto make = [&](const char16_t* cls, DWORD style, int id) {
    HWND c = CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 120, h,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    EXPECT_NE(c, nullptr) << id;
    return c;
  };
  HWND list = make(u"ComboBox", CBS_DROPDOWNLIST, kIdtList);
  HWND items = make(u"SysListView32", LVS_REPORT, kIdtItems);
  HWND option = make(u"ComboBox", CBS_DROPDOWNLIST, kSecurityOption);

  // The definitions from the first on after "[None]", the built-in names
  // written into the store; no name in the block chooses the built-in of
  // nIDTIndex.
  tab->FillIDTrackingCombo();
  const auto names = ComboItems(h, kIdtList);
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], u"[None]");
  EXPECT_EQ(names[1], u"Sample 1");
  EXPECT_EQ(names[2], u"Sample 2");
  // Each entry carries the index of its definition, one less than its position because [None]
  // comes first. "Sample 2" at position 2 is definition 1, and that is the number expected in
  // nIDTIndex further down.
  for (size_t i = 1; i < names.size(); ++i)
    EXPECT_EQ(SendMessageW(list, CB_GETITEMDATA, i, 0), static_cast<LRESULT>(i - 1));
  EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 1);
  ASSERT_NE(tab->GetCurrentDefinition(), nullptr);
  EXPECT_EQ(std::u16string(tab->GetCurrentDefinition()->IDTracking()->wszName), u"Sample 1");
  EXPECT_EQ(std::u16string(tab->GetWorkingBlock()->wszDefinitionName), u"Sample 1");
  // A name in the block chooses its entry.
  std::memcpy(tab->WorkingBlock()->wszDefinitionName, u"Sample 2", sizeof(u"Sample 2"));
  tab->FillIDTrackingCombo();
  EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(tab->GetWorkingBlock()->nIDTIndex, 1u);

  // The item list: the user's text (cut to 40 characters), no job name, the
  // printer's address of now written into item 7.
  IDTrackingDefinition* d = tab->GetCurrentDefinition()->IDTracking();
  // Items 4, 5 and 6 become the rows 0, 1 and 2. One gets a text source, one kind 0, which means
  // that it is not embedded, and one the address, so each way of filling a row is tried.
  d->nItemKind[4] = kSPKGSourceText;
  const std::u16string longText = u"Desk 7 in the east wing, second floor, by the window";
  std::memset(d->wszItem[4], 0, sizeof(d->wszItem[4]));
  // Writes 39 characters into the field cleared just before, leaving the last place as terminator.
  longText.copy(d->wszItem[4], 39);
  d->nItemKind[5] = 0;
  d->nItemKind[6] = kSPKGSourceIPAddress;
  // An old address, to prove that the refresh looks it up anew. The new one has to appear in the
  // row and also in the definition itself.
  std::memcpy(d->wszItem[6], u"stale", sizeof(u"stale"));
  tab->RefreshIDTrackingItems();
  ASSERT_EQ(SendMessageW(items, LVM_GETITEMCOUNT, 0, 0), 3);
  ASSERT_EQ(tab->ItemRecords().size(), 3u);
  ASSERT_NE(SendMessageW(items, LVM_GETIMAGELIST, LVSIL_STATE, 0), 0);
  auto text = [&](int row, int column) {
    WCHAR buffer[260] = {};
    LVITEMW it{};
    it.iSubItem = column;
    it.pszText = buffer;
    it.cchTextMax = 260;
    SendMessageW(items, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
    return std::u16string(buffer);
  };
  // The state image number stands in bits 12 to 15 of the item state, so it has to be moved down:
  // 0x4000 becomes 4.
  auto stateImage = [&](int row) {
    return static_cast<UINT>(SendMessageW(items, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK)) >>
           12;
  };
  EXPECT_EQ(text(0, 0), u"User-defined");
  EXPECT_EQ(text(0, 1), longText.substr(0, 39));
  EXPECT_EQ(stateImage(0), 4u);  // embedded: 2749
  EXPECT_EQ(text(1, 0), u"Job name");
  EXPECT_EQ(text(1, 1), u"");
  EXPECT_EQ(stateImage(1), 3u);  // not embedded: 2748
  EXPECT_EQ(text(2, 0), u"IP address");
  WCHAR address[kSPKGIPAddressChars] = {};
  // The expected address is taken from the same printer data through a separate object. The test
  // therefore holds on any machine, whatever address it reports.
  CSPKGSettings now(kSPKGKindIDTracking);
  now.SetPrinterData(&pd);
  now.GetIPAddress(address);
  EXPECT_EQ(text(2, 1), std::u16string(address));
  EXPECT_EQ(std::u16string(d->wszItem[6]), std::u16string(address));
  EXPECT_EQ(stateImage(2), 4u);
  for (const auto& record : tab->ItemRecords()) {
    EXPECT_EQ(record->bFlag1, 1);
    EXPECT_EQ(record->bFlag2, 1);
  }
  // A display request never writes past the asker's buffer.
  WCHAR small[6] = {};
  NMLVDISPINFOW info{};
  info.item.mask = LVIF_TEXT;
  info.item.iSubItem = 1;
  info.item.pszText = small;
  info.item.cchTextMax = 6;
  info.item.lParam = reinterpret_cast<LPARAM>(tab->ItemRecords()[0].get());
  ApiCtrlSetSecurityPkg::GetIDTrackingItemText(&info);
  EXPECT_EQ(std::u16string(small), u"Desk ");
  // The columns, and a rebuild keeps three rows.
  WCHAR heading[260] = {};
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT;
  column.pszText = heading;
  column.cchTextMax = 260;
  ASSERT_TRUE(SendMessageW(items, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)));
  EXPECT_EQ(std::u16string(heading), u"Optional embedded information");
  ASSERT_TRUE(SendMessageW(items, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)));
  EXPECT_EQ(std::u16string(heading), u"Value");
  // A second run has to clear what the first one made. Without that, there would be six rows and
  // four columns; asking for column 2 below shows that only 0 and 1 exist.
  tab->RefreshIDTrackingItems();
  EXPECT_EQ(SendMessageW(items, LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(tab->ItemRecords().size(), 3u);
  EXPECT_FALSE(SendMessageW(items, LVM_GETCOLUMNW, 2, reinterpret_cast<LPARAM>(&column)));

  tab->FillSecurityOptionCombo();
  EXPECT_EQ(ComboItems(h, kSecurityOption),
            (std::vector<std::u16string>{u"[None]", u"Security Watermark", u"Traceline Tracker"}));
  (void)option;
  // The tab goes with the records and the list's pictures.
  coln.reset();
}

// The page's preview of an ID-tracking definition: the sheet with its dot
// pattern and position picture.
TEST_F(SecurityTabTest, ThePreviewShowsTheIDTrackingSheet) {
  Use(DevModeWithIDTracking());
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  // Forces a repaint so that the preview is drawn with the definition the page has settled on. The
  // result is only written as a picture and compared with nothing.
  InvalidateRect(h, nullptr, TRUE);
  zv::ui::PumpUntilIdle();
  Snap(frame, "page-idtracking-preview");
}

// An ID-tracking definition made in the properties dialog that the tab's
// Add opens is filed by the tab and read back by a fresh store with the
// bytes the dialog set; a cancelled dialog changes nothing.
TEST_F(SecurityTabTest, AnIDTrackingDefinitionAddedInItsDialogIsFiledAndReadBack) {
  Use(DevModeWithSecurity(true, 0, "", u"Sample"));
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  ApiCtrlSetSecurityPkg* tab = Tab();
  // AddIDTracking blocks until its dialog is closed, so the input is queued first. Setting a text
  // or a selection from code is followed by the matching notification, as the dialog reads its
  // controls when it hears one. OK has its own id in this dialog, kOk, while Cancel is the usual
  // IDCANCEL.
  auto addThrough = [&](bool bAccept) {
    zv::ui::InLoop loop;
    loop.Then([&] {
      HWND dlg = zv::ui::FindByCaption(u"Add ID");
      ASSERT_NE(dlg, nullptr);
      SetDlgItemTextW(dlg, CSecurityIDTrackPropertiesDlg::kName, u"Desk 7");
      SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(CSecurityIDTrackPropertiesDlg::kName, EN_CHANGE), 0);
      SendDlgItemMessageW(dlg, CSecurityIDTrackPropertiesDlg::kDotSize, CB_SETCURSEL, 1, 0);
      SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(CSecurityIDTrackPropertiesDlg::kDotSize, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(GetDlgItem(dlg, CSecurityIDTrackPropertiesDlg::kDotSize)));
      SendMessageW(dlg, WM_COMMAND, bAccept ? CSecurityIDTrackPropertiesDlg::kOk : IDCANCEL, 0);
    });
    tab->AddIDTracking();
    zv::ui::PumpUntilIdle();
  };
  pd.userValues.clear();
  const auto before = pd.values;
  // The cancelled run comes first, with the same input as the accepted one. Had it filed anything,
  // the name "Desk 7" would already be taken when the second run tries to add it.
  addThrough(false);
  EXPECT_EQ(pd.values, before);
  EXPECT_EQ(pd.userValues.count("Zv_IsPluginChanged"), 0u);
  addThrough(true);
  EXPECT_EQ(pd.userValues.count("Zv_IsPluginChanged"), 1u);
  SecurityPackageBlock block = DevModeBlock();
  CSecurityPkgLinkFromToReg fresh(Main(), &block, &pd);
  ASSERT_TRUE(fresh.LoadIDTList());
  SecurityDefinitionNode* desk = fresh.FindEntry(u"Desk 7");
  ASSERT_NE(desk, nullptr);
  EXPECT_EQ(desk->IDTracking()->wDotSize, 1);
  EXPECT_EQ(std::u16string(desk->IDTracking()->wszName), u"Desk 7");
}

// An accepted edit of an ID-tracking definition is filed: a preset keeps
// its name and takes the new dot size, a custom one renamed replaces the
// old name, and a name refused on Add is asked for again in the Edit
// dialog and filed as typed there. A cancelled edit files nothing.
TEST_F(SecurityTabTest, AnAcceptedIDTrackingEditIsFiled) {
  Use(DevModeWithIDTracking());
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  ApiCtrlSetSecurityPkg* tab = Tab();
  auto stored = [&] {
    SecurityPackageBlock block = DevModeBlock();
    auto store = std::make_unique<CSecurityPkgLinkFromToReg>(Main(), &block, &pd);
    EXPECT_TRUE(store->LoadIDTList());
    return store;
  };
  // What a user does in an ID-tracking dialog once it is shown: a name
  // (when given), a dot size, then OK or Cancel. The script waits for the
  // dialog's own loop, as one that ends may still be dispatching.
  zv::ui::InLoop loop;
  // When the dialog is not up yet, this puts itself back into the queue and tries again on a later
  // turn, 100 times at most, so that a dialog that never comes fails the test instead of hanging
  // it. It calls itself through fill, which has to be captured by reference, and the text pointers
  // have to stay valid until it has run.
  std::function<void(const char16_t*, const char16_t*, WPARAM, bool, int)> fill =
      [&](const char16_t* caption, const char16_t* name, WPARAM size, bool bAccept, int nTries) {
        HWND dlg = zv::ui::FindByCaption(caption);
        if (!dlg && nTries > 0) {
          loop.Then([=, &fill] { fill(caption, name, size, bAccept, nTries - 1); });
          return;
        }
        ASSERT_NE(dlg, nullptr);
        if (name) {
          SetDlgItemTextW(dlg, CSecurityIDTrackPropertiesDlg::kName, name);
          SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(CSecurityIDTrackPropertiesDlg::kName, EN_CHANGE), 0);
        }
        SendDlgItemMessageW(dlg, CSecurityIDTrackPropertiesDlg::kDotSize, CB_SETCURSEL, size, 0);
        SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(CSecurityIDTrackPropertiesDlg::kDotSize, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dlg, CSecurityIDTrackPropertiesDlg::kDotSize)));
        SendMessageW(dlg, WM_COMMAND, bAccept ? CSecurityIDTrackPropertiesDlg::kOk : IDCANCEL, 0);
      };
  auto when = [&](const char16_t* caption, const char16_t* name, WPARAM size, bool bAccept) {
    loop.Then([=, &fill] { fill(caption, name, size, bAccept, 100); });
  };
  // The dialog gets a copy of the node's definition, so the node given here is not changed by the
  // edit. Whether it was filed can be seen only in a store that is loaded afterwards.
  auto edit = [&](SecurityDefinitionNode* node, const char16_t* name, WPARAM size, bool bAccept) {
    CSPKGSettings settings(kSPKGKindIDTracking);
    std::memcpy(settings.GetIDTracking(), node->abDefinition, sizeof(IDTrackingDefinition));
    when(u"Edit ID", name, size, bAccept);
    const INT r = tab->EditIDTracking(&settings, nullptr);
    zv::ui::PumpUntilIdle();
    return r;
  };

  // A preset, size changed, kept under its name.
  std::u16string preset;
  WORD wPresetSize = 0;
  {
    auto store = stored();
    SecurityDefinitionNode* first = store->GetEntry(0);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->IDTracking()->bBuiltIn);
    preset = first->IDTracking()->wszName;
    wPresetSize = first->IDTracking()->wDotSize;
    const auto before = pd.values;
    // The size is switched between 0 and 1, so the new value surely differs from the stored one.
    // The cancelled run uses the same change, so a dialog that filed in spite of Cancel would be
    // noticed.
    EXPECT_EQ(edit(first, nullptr, wPresetSize ? 0 : 1, false), 0);
    EXPECT_EQ(pd.values, before);
    EXPECT_EQ(edit(first, nullptr, wPresetSize ? 0 : 1, true), 1);
  }
  {
    auto store = stored();
    SecurityDefinitionNode* first = store->FindEntry(preset.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->IDTracking()->wDotSize, wPresetSize ? 0 : 1);
  }

  // A custom definition, renamed.
  {
    // Added with dot size 0 and later edited to 1. The check after the rename can then tell that
    // the new size was filed together with the new name.
    when(u"Add ID", u"Desk 7", 0, true);
    tab->AddIDTracking();
    zv::ui::PumpUntilIdle();
  }
  {
    auto store = stored();
    SecurityDefinitionNode* desk = store->FindEntry(u"Desk 7");
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(edit(desk, u"Desk 8", 1, true), 1);
  }
  {
    auto store = stored();
    EXPECT_EQ(store->FindEntry(u"Desk 7"), nullptr);
    SecurityDefinitionNode* renamed = store->FindEntry(u"Desk 8");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->IDTracking()->wDotSize, 1);
  }

  // Add under the preset's name: refused, then typed again in the Edit
  // dialog.
  {
    zv::msgbox::Clear();
    // Two dialogs follow each other within one AddIDTracking call. The steps for the Edit dialog
    // are queued only after OK was sent in the Add dialog, so they cannot be spent on the first
    // one.
    loop.Then([&] {
      fill(u"Add ID", preset.c_str(), 1, true, 100);
      when(u"Edit ID", u"Desk 9", 1, true);
    });
    tab->AddIDTracking();
    zv::ui::PumpUntilIdle();
    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"A default Traceline Tracker with this name already exists. You must use another name.");
  }
  {
    auto store = stored();
    SecurityDefinitionNode* typed = store->FindEntry(u"Desk 9");
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->IDTracking()->wDotSize, 1);
    // The refused name belonged to a preset. The entry filed under the new name has to be an
    // ordinary one, or the user could not delete it later.
    EXPECT_FALSE(typed->IDTracking()->bBuiltIn);
  }
}

}  // namespace

namespace {

// The model rules of the forced settings, on model images of the test's.
struct ModelCase {
  const char* name;
  // The numbers in these names are byte offsets in the model image's header record, where UseModel
  // writes each value. A row fills the fields by position, so a new field has to be added to each
  // row in the same place.
  DWORD flags190, flags194, flags198, flags202, flags210;
  WORD model250;
  bool bQualityRecord;  // a section-19 record of class 0 with flag 1 and codes 0, 1, 2, 3
  LONG nModeBefore;
  DWORD dwRetentionBefore;
  WORD wTableBefore;
  // Expected.
  LONG nMode;
  DWORD dwCustom;
  // Signed, because dmPrintQuality holds either a resolution such as 600 or a negative quality
  // code such as -2.
  SHORT nPrintQuality;
  DWORD dwRetention;
  WORD wTable;
};

class SecurityTabModelTest : public SecurityTabTest {
 protected:
  // Appends the records to an image that has to be empty at this point; the test replaces it at
  // the start of each round. The image is handed to pd last, once it has its final size and
  // content.
  void UseModel(const ModelCase& c) {
    const size_t at = image.AddHeader();
    image.Put<WORD>(at + 36, 7);  // the quality code -2 stands for
    image.Put<WORD>(at + 44, 7);  // the 600 dpi quality id
    image.Put<DWORD>(at + 190, c.flags190);
    image.Put<DWORD>(at + 194, c.flags194);
    image.Put<DWORD>(at + 198, c.flags198);
    image.Put<DWORD>(at + 202, c.flags202);
    image.Put<DWORD>(at + 210, c.flags210);
    image.Put<WORD>(at + 250, c.model250);
    if (c.bQualityRecord) {
      const size_t q = image.Add(19, 0, 48);
      image.Put<WORD>(q + 12, 0);
      image.Put<WORD>(q + 14, 1);
      // The four codes are WORDs at offsets 38, 40, 42 and 44, all within the record's 48 bytes.
      for (WORD k = 0; k < 4; ++k) image.Put<WORD>(q + 38 + 2 * k, k);
    }
    pd.UseImage(image);
  }
  mdtest::ModelImage image;
};

TEST_F(SecurityTabModelTest, TheForcedSettingsFollowTheModel) {
  const DWORD kLevel5 = 5u << 26;
  // Each row differs from "plain" in what it names. "lifted" gives mode 2 and no custom resolution
  // in place of 3 and 600. "quality codes" reports -2 where the others say 600. Colour table 21
  // becomes 11 with bit 21 of flags210 and 0 without it. Retention (1 << 20) | 10 drops to 1,
  // except where flags194 and model 42 let it stay.
  const ModelCase cases[] = {
      {"plain", 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 3, 600, 600, 0, 0},
      {"lifted", 0, 1u << 31, 0, 1u << 15, 0, 0, true, 0, 0, 0, 2, 0, 600, 0, 0},
      {"quality codes", 0, 0, 1u << 21, 0, 0, 0, false, 0, 0, 0, 3, 600, -2, 0, 0},
      {"colour table 11", 0, kLevel5, 0, 0, 1u << 21, 0, false, 0, 0, 21, 3, 600, 600, 0, 11},
      {"colour table cleared", 0, kLevel5, 0, 0, 0, 0, false, 0, 0, 21, 3, 600, 600, 0, 0},
      {"storage ten dropped", 1u << 9, 0, 0, 0, 0, 0, false, 0, (1u << 20) | 10, 0, 3, 600, 600, 1, 0},
      {"storage ten kept", 1u << 9, 2u << 5, 0, 0, 0, 42, false, 0, (1u << 20) | 10, 0, 3, 600, 600,
       (1u << 20) | 10, 0},
  };
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(c.name);
    coln.reset();
    image = mdtest::ModelImage();
    std::vector<BYTE> dm = DevModeWithSecurity(true, 0, "", u"Sample");
    // A text watermark chosen in block 20000: the package switches it off.
    zvtest::PutPrivateBlock(dm, kMainBlockSize + kSecurityPackageBlockSize, 20000, kPrivateBlockVersion, 836);
    const DWORD one = 1;
    // Sets the DWORD at offset 20 of the second block to 1. It must read 0 after the constraints
    // have run, because the other watermark may not print together with this one.
    std::memcpy(zvtest::BlockAt(dm, kMainBlockSize + kSecurityPackageBlockSize) + 20, &one, 4);
    Use(dm);
    UseModel(c);
    PDMAIN* m = Main();
    m->dwQualityMode = c.nModeBefore;
    m->dwJobRetention = c.dwRetentionBefore;
    m->wColorTableId = c.wTableBefore;
    ApiCtrlSetSecurityPkg* tab = Tab();
    ASSERT_TRUE(tab->LoadPrivateData());
    tab->ApplyPrintConstraints();
    EXPECT_EQ(static_cast<LONG>(m->dwQualityMode), c.nMode);
    EXPECT_EQ(static_cast<DWORD>(m->dwCustomResolution), c.dwCustom);
    EXPECT_EQ(static_cast<INT>(pd.GetDevModeW()->dmPrintQuality), c.nPrintQuality);
    EXPECT_EQ(static_cast<DWORD>(m->dwJobRetention), c.dwRetention);
    EXPECT_EQ(static_cast<DWORD>(m->wColorTableId), static_cast<DWORD>(c.wTable));
    // Both ids in the header were set to 7, so this index is 7 in each row, whether the quality
    // was given as 600 or as a code.
    EXPECT_EQ(static_cast<DWORD>(m->wQualityIdx), 7u);
    // Starts at a value that is neither the 1 put in nor the 0 expected, so the check depends on
    // what is really read from the block.
    DWORD wm = 9;
    std::memcpy(&wm, reinterpret_cast<BYTE*>(pd.FindPrivateBlock(20000, 0)) + 20, 4);
    EXPECT_EQ(wm, 0u);
  }
}

}  // namespace

namespace {

TEST_F(SecurityTabTest, TheCoverRuleAndTheFirstPage) {
  // A list the typing filter refuses still answers the membership test.
  EXPECT_TRUE(IsPageInList(1, "0-2", 80));
  EXPECT_FALSE(IsPageInList(1, "8-5", 80));
  struct Case {
    INT nMode;
    const char* list;
    bool bFirst;
  };
  // Mode 3 asks the list: "1-3,7" and "0-2" contain page 1, while the open "5-", the reversed
  // "3-1" and plain letters do not. The other modes ignore it: all pages (0) and first page only
  // (1) include page 1, all except the first (2) does not.
  for (const Case& c : {Case{3, "5-", false}, Case{3, "1-3,7", true}, Case{3, "0-2", true}, Case{3, "3-1", false},
                        Case{3, "abc", false}, Case{0, "", true}, Case{1, "", true}, Case{2, "", false}}) {
    SCOPED_TRACE(std::to_string(c.nMode) + " " + c.list);
    coln.reset();
    Use(DevModeWithSecurity(true, c.nMode, c.list, u"Sample"));
    PDMAIN* m = Main();
    // The cover is switched on, printed on its front and taken from a chosen source. Then the user
    // has no choice about the cover, and the check box has to follow whether page 1 gets the
    // watermark.
    m->Cover.dwFlags = 1;
    m->Cover.dwPrintSides = 1u << 2;  // the front cover is printed on
    m->Cover.wSource = static_cast<WORD>((5u << 1) | 1u);
    HWND h = Open();
    ApiCtrlSetSecurityPkg* tab = Tab();
    if (c.nMode == 3) {
      EXPECT_EQ(tab->IsFirstPageListed(), c.bFirst) << tab->GetWorkingBlock()->szPageList;
    }
    EXPECT_FALSE(tab->IsCoverChoiceFree());
    EXPECT_EQ(tab->GetForcedCoverState(), c.bFirst);
    tab->UpdateCoverCheckbox(true);
    EXPECT_EQ(IsDlgButtonChecked(h, kCover) == BST_CHECKED, c.bFirst);
    // The forced state is also written to the working block, so that what is printed agrees with
    // the box. The box is disabled as well, since a click could otherwise separate the two.
    EXPECT_EQ(tab->GetWorkingBlock()->bPrintOnCover, c.bFirst ? 1 : 0);
    EXPECT_FALSE(Enabled(h, kCover));
    // A cover not printed on, from no chosen source, leaves the choice free.
    m->Cover.dwPrintSides = 0;
    m->Cover.wSource = 0;
    EXPECT_TRUE(tab->IsCoverChoiceFree());
    DestroyWindow(frame);
    frame = nullptr;
  }
}

}  // namespace
