// The tab base: its answers to the control-set operations, help ids,
// tooltip modes, texts and item layout; a test tab on the base hosted as the
// UI manager hosts tabs; and the collection's side of the tabs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/ui/picture_draw_log.h"
#include "framework/ui/tree_list.h"
#include "platform/commctrl_tooltip.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "platform/ui_calllog.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "tab_test_support.h"

namespace {

using tabtest::CTestTab;
using tabtest::RecordingUIManager;
using tabtest::TabPrinterData;
using tabtest::TestSheet;

// Gives a pointer in the form these tests compare with the help call log: "0x" and the digits, so
// that a null window reads "0x0". The 24 bytes hold the longest 64-bit case, 2 + 16 digits and the
// terminator.
std::string Hex(const void* p) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(p));
  return text;
}

// A collection with the test printer data and, when asked, the UI manager.
struct Host {
  // The member order matters: the collection is given the addresses of pd and manager, and members
  // are destroyed in reverse order, so sets goes first while both are still alive.
  TabPrinterData pd;
  RecordingUIManager manager;
  CMainControlSets sets{nullptr};
  // With bUI false the collection gets printer data but no UI manager, which is the state in which
  // it makes no tabs. A test that wants tabs must have its TabFactories in place before it asks
  // the collection for them.
  explicit Host(bool bUI = true) {
    sets.SetPrinterData(&pd);
    sets.SetModuleIndex(1);
    if (bUI) sets.SetUIManager(&manager);
  }
};

using tabtest::TabFactories;

// Factory for the collection. The new tab belongs to the collection, which destroys it together
// with its window; a test must not delete it.
CApiControlSet* MakeTestTab(CMainControlSets*) { return new CTestTab; }

// One plain function per tab id, so that its address fits the factory list. The id has to be one
// of the main tab table, because FindMainTab answers null for others (7000, for instance) and the
// entry is read straight away.
template <DWORD Id>
CApiControlSet* MakeBaseTab(CMainControlSets*) {
  const MainTabEntry* e = FindMainTab(Id);
  auto* tab = new CAPIMainControlSet(e->dwTabId, e->dwPrivateDataId, e->dwHelpContext, 32100);
  // The constructor takes no page order, so the table's value is set separately; tab 20 is the one
  // whose order, 2000, is checked through the collection.
  tab->SetPageOrder(e->nPageOrder);
  return tab;
}

// Sets the screen's dots per inch for the life of the object. It has to be declared ahead of the
// host and the sheet so that the windows are created under it, and the destructor clears the
// setting even when an ASSERT leaves the test early.
struct Dpi {
  explicit Dpi(int dpi) { zv::settings::Set(zv::screen::kDpiSetting, std::to_string(dpi)); }
  ~Dpi() { zv::settings::Clear(zv::screen::kDpiSetting); }
};

// ---- Base answers ------------------------------------------------------------

TEST(TabBase, AnswersTheOperationsNoTabChanges) {
  Host host;
  // The arguments are the tab id, the id of its private data, its help context and the dialog
  // template.
  CAPIMainControlSet tab(6003, 60003, 1074, 32100);
  // What a tab calls its UI manager is the collection, not the manager that hosts the page. The
  // tab reaches printer data and sheet manager through it, which the last two checks of this test
  // show.
  tab.SetUIManager(&host.sets);
  tab.SetPageOrder(1000);
  tab.SetDefaultExtent(240, 150);
  tab.SetPosition(12, 34);
  tab.SetPageIndex(3, 1);
  tab.SetState(5);
  SIZE extent{};
  tab.GetDefaultExtent(&extent);
  // Starts at 7 so that the row "icon flag cleared" can tell a written 0 from a byte that was left
  // alone.
  BYTE bHandle = 7;
  // The initialisers in the braces run from left to right, so GetPageData has already written
  // bHandle when the next row reads it; those two rows must keep their order. The tab has no
  // window here: Activate still answers 1, while Show(nullptr) answers 0 as there is no page to
  // hide. GetPluginData refuses even the tab's own id 60003 with -1.
  struct {
    const char* what;
    long long got, want;
  } rows[] = {
      {"GetVersion", tab.GetVersion(), 2},
      {"GetPageOrder", tab.GetPageOrder(), 1000},
      {"GetTabId", tab.GetTabId(), 6003},
      {"GetPrivateDataId", tab.GetPrivateDataId(), 60003},
      {"extent cx", extent.cx, 240},
      {"extent cy", extent.cy, 150},
      {"position x", tab.GetPosition().x, 12},
      {"position y", tab.GetPosition().y, 34},
      {"GetPageIndex", tab.GetPageIndex(), 3},
      {"GetSubIndex", tab.GetSubIndex(), 1},
      {"GetState", tab.GetState(), 5},
      {"GetPageData", static_cast<long long>(tab.GetPageData(&bHandle)), 0},
      {"icon flag cleared", bHandle, 0},
      {"IsEnabled", tab.IsEnabled(), 1},
      {"DeActivate", tab.DeActivate(0), 1},
      {"CanApply", tab.CanApply(), 1},
      {"OnApply", tab.OnApply(), 1},
      {"Activate (no panel)", tab.Activate(0), 1},
      {"IsChanged", tab.IsChanged(), 0},
      {"IsStackable", tab.IsStackable(), 0},
      {"CheckControlAccess", tab.CheckControlAccess(nullptr), 0},
      {"GetPluginData other id", tab.GetPluginData(60003, nullptr, 0), -1},
      {"SetPluginData", tab.SetPluginData(60004, nullptr, 0), -1},
      {"GetSettingNodes", tab.GetSettingNodes() != nullptr, 0},
      {"Show(none) without a page", tab.Show(nullptr), 0},
      {"GetTabName", tab.GetTabName() != nullptr, 0},
  };
  for (const auto& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
  // The pointers are compared on their own because the table holds integers.
  EXPECT_EQ(tab.GetUIManager(), &host.sets);
  EXPECT_EQ(tab.GetPrinterData(), &host.pd);
  EXPECT_EQ(tab.GetSheetManager(), &host.manager);
}

TEST(TabBase, PluginBlock60004AnswersItsHeaderWithinTheCallersSize) {
  Host host;
  CAPIMainControlSet tab(6004, 60004, 1075, 32100);
  tab.SetUIManager(&host.sets);
  // No block yet: nothing to hand out.
  EXPECT_EQ(tab.GetPluginData(60004, nullptr, 0), 0);
  // A bare 16-byte header with no data behind it. Its last field, 16, is also the count
  // GetPluginData answers when the caller has room for it.
  const PrivateBlockHeader block{kPrivateBlockSignature, 60004, 0, kPrivateBlockVersion, 0, 16};
  host.pd.SetVerifyingForTest(true);
  ASSERT_TRUE(host.pd.AddPrivateBlock(&block));
  // 8 bytes more than the header, filled with 0xEE, so that a write past byte 15 shows up in
  // buffer[16].
  BYTE buffer[24];
  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_EQ(tab.GetPluginData(60004, buffer, sizeof buffer), 16);
  EXPECT_EQ(std::memcmp(buffer, &block, 16), 0);
  EXPECT_EQ(buffer[16], 0xEE);  // nothing past the header
  std::memset(buffer, 0xEE, sizeof buffer);
  // The smaller of the two sizes counts: 6 bytes offered against 16 in the block gives 6 copied
  // and 6 answered, so bytes 0 to 5 change and byte 6 keeps its 0xEE.
  EXPECT_EQ(tab.GetPluginData(60004, buffer, 6), 6);
  EXPECT_EQ(buffer[6], 0xEE);  // the caller's size holds
}

TEST(TabBase, SetUIManagerKeepsTheOwnerAndDevModeChangedRefetchesPdMain) {
  Host host;
  CAPIMainControlSet tab(6000, 60000, 1071, 32100);
  // Without an owner the tab has no way to printer data, so both getters must answer null. The
  // null common data must not be remembered either: the same getter has to succeed after
  // SetUIManager.
  EXPECT_EQ(tab.GetMainBlock(), nullptr);
  EXPECT_EQ(tab.GetPrinterCommonData(), nullptr);  // no printer data yet
  tab.SetUIManager(&host.sets);
  // Setting the same owner a second time must change nothing.
  tab.SetUIManager(&host.sets);
  EXPECT_EQ(tab.GetUIManager(), &host.sets);
  EXPECT_EQ(tab.GetMainBlock(), host.pd.Main());
  CPrinterCommonData* pCommon = tab.GetPrinterCommonData();
  EXPECT_NE(pCommon, nullptr);
  EXPECT_EQ(tab.GetPrinterCommonData(), pCommon);  // made once

  // A new DEVMODE: the tab follows it.
  host.pd.UseDevMode(mdtest::MakeDevMode());
  // The tab has to fetch its main block again here. A pointer kept from SetUIManager would still
  // lead to the block of the DEVMODE that was in use before, and the comparison with pd.Main()
  // would no longer hold.
  tab.DevModeChanged(&host.pd);
  EXPECT_EQ(tab.GetMainBlock(), host.pd.Main());
}

TEST(TabBase, LoadDefaultSettingsKeepsACopyOfThePrintersDefault) {
  Host host;
  CAPIMainControlSet tab(6002, 60002, 1073, 32100);
  tab.SetUIManager(&host.sets);
  // The printer data has no default DEVMODE yet: the load fails and leaves the tab without a copy
  // instead of with an empty one.
  EXPECT_FALSE(tab.LoadDefaultSettings());
  EXPECT_EQ(tab.GetDefaultDevMode(), nullptr);
  host.pd.defaultDevMode = mdtest::MakeDevMode();
  // A value to recognise the copy by when it is read back below.
  reinterpret_cast<DEVMODEW*>(host.pd.defaultDevMode.data())->dmDuplex = 2;
  ASSERT_TRUE(tab.LoadDefaultSettings());
  const DEVMODEW* kept = tab.GetDefaultDevMode();
  ASSERT_NE(kept, nullptr);
  // The addresses must differ: the tab keeps its own bytes, so that a later change to the
  // printer's buffer does not reach them.
  EXPECT_NE(static_cast<const void*>(kept), static_cast<const void*>(host.pd.defaultDevMode.data()));
  EXPECT_EQ(kept->dmDuplex, 2);
  // Compares the full buffer, so a copy that stopped at the public DEVMODEW part and lost the
  // driver's data behind it would fail.
  EXPECT_EQ(std::memcmp(kept, host.pd.defaultDevMode.data(), host.pd.defaultDevMode.size()), 0);
}

// ---- Help --------------------------------------------------------------------

TEST(TabBase, HelpIdsFollowTheControlAndTheTab) {
  // The rows show the order of the choice. Controls 30000 to 30002 have fixed topics whatever the
  // tab is. Controls 1 and 2 (OK and Cancel) get none, even when a help id comes with them. After
  // that a help id of the control wins, as 1838 does over tab context 1071, except that 1074 on
  // the tab with context 1073 yields the tab's 1073. With help id 0 the tab's context answers, and
  // the context kTabHelpQuickPrint gives 11138.
  struct {
    INT ctrl;
    DWORD helpId;
    DWORD tabContext;
    DWORD want;  // 0: no help
  } rows[] = {
      {30001, 0, 1071, 4287},  {30000, 0, 1071, 1143},  {30002, 0, 1071, 11080}, {1, 0, 1071, 0},
      {2, 1073, 1073, 0},      {500, 1838, 1071, 1838}, {500, 5111, 1071, 5111}, {500, 10162, 1071, 10162},
      {500, 1074, 1073, 1073}, {32110, 0, 1071, 1071},  {32110, 0, kTabHelpQuickPrint, 11138},
  };
  for (const auto& r : rows) {
    CAPIMainControlSet tab(6000, 60000, r.tabContext, 32100);
    EXPECT_EQ(tab.HelpContextFor(r.ctrl, r.helpId), r.want) << r.ctrl << " " << r.helpId;
  }
}

TEST(TabBase, HelpCallsTheResourceModuleWithTheCollection) {
  Host host;
  CAPIMainControlSet tab(6002, 60002, 1073, 32100);
  tab.SetUIManager(&host.sets);
  ASSERT_TRUE(tab.InitResourceInstance());
  // Cleared after the resource module is loaded, so that the log holds just the calls made below.
  zv::ui::ClearCallLog();
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iCtrlId = 30000;
  tab.OnHelp(&info, 0);
  info.iCtrlId = 2;  // no help for OK and Cancel
  tab.OnHelp(&info, 0);
  // The handle is not a real window; it only has to come back unchanged as the first logged
  // argument.
  tab.OnContextHelp(reinterpret_cast<HWND>(0x1234), 1073);
  tab.ReLayOutControls(nullptr, 32100);
  const std::string owner = Hex(&host.sets);
  // Four calls go in and three come out, since the one for control 2 is dropped before the
  // resource module. 1143 is the fixed topic of control 30000. The last argument is the address of
  // the collection, not of the tab.
  const std::vector<zv::ui::LoggedCall> want = {
      {"CallBigHelp", "0x0, 1143, 30000, " + owner},
      {"CallSmallHelp", "0x1234, 1073, " + owner},
      {"ReLayOutDlg_Controls", "0x0, 32100, " + owner},
  };
  EXPECT_EQ(zv::ui::ReadCallLog(), want);
}

TEST(TabBase, ShowMessageReadsRightToLeftOnlyInRightToLeftLanguages) {
  // The languages are Windows primary language numbers. 1, 13 and 41 read from right to left; 9
  // and 17 stand for the others.
  struct {
    WORD language;
    bool rtl;
  } rows[] = {{9, false}, {1, true}, {13, true}, {41, true}, {17, false}};
  for (const auto& r : rows) {
    Host host;
    host.pd.wLanguage = r.language;
    host.pd.strings[700] = u"Apply the settings?";
    host.pd.strings[701] = u"Printing Preferences";
    CAPIMainControlSet tab(6000, 60000, 1071, 32100);
    tab.SetUIManager(&host.sets);
    zv::msgbox::Clear();
    // The scripted answer lets the message box return without a user. Clearing first, in each
    // round, keeps the record count at exactly one.
    zv::msgbox::ScriptAnswers({IDNO});
    EXPECT_EQ(tab.ShowMessage(nullptr, 700, 701, MB_YESNO | MB_ICONQUESTION), IDNO);
    const std::vector<zv::msgbox::Record> shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"Apply the settings?");
    EXPECT_EQ(shown[0].caption, u"Printing Preferences");
    // The two flags belong together: the masked type must equal both or 0, so a box with only one
    // of them fails.
    const UINT rtlFlags = MB_RTLREADING | MB_RIGHT;
    EXPECT_EQ(shown[0].type & rtlFlags, r.rtl ? rtlFlags : 0u) << r.language;
    // The right-to-left flags are added to the caller's flags and must not replace them.
    EXPECT_EQ(shown[0].type & (MB_YESNO | MB_ICONQUESTION), MB_YESNO | MB_ICONQUESTION);
  }
  zv::msgbox::Clear();
}

// ---- Texts -------------------------------------------------------------------

TEST(TabBase, StripMnemonicStaysInsideItsText) {
  // A lone marker goes, a doubled one becomes a single "&", and a marker with its letter in
  // brackets goes with the brackets: "File(&F)" becomes "File". The odd ends matter for staying
  // within the text: in "Open(&" and "End&" the marker is the last character, so there is no
  // letter to look at behind it, and "(&)" has no letter between the brackets, so these stay as
  // "()".
  struct {
    std::u16string in, want;
  } rows[] = {
      {u"&File", u"File"},          {u"Save &As", u"Save As"}, {u"A&&B", u"A&B"},   {u"File(&F)", u"File"},
      {u"(&F) first", u" first"},   {u"End&", u"End"},         {u"Open(&", u"Open("}, {u"(&)", u"()"},
      {u"", u""},                   {u"plain", u"plain"},
  };
  for (const auto& r : rows) {
    std::u16string text = r.in;
    // Works in place on the caller's buffer, which is possible because the result is never longer
    // than the input in these rules.
    CAPIMainControlSet::StripMnemonic(text.data());
    // The text is rebuilt from c_str() because the string object still has its old length after
    // the edit in place; comparing it directly would include the terminator and the leftovers
    // behind it.
    EXPECT_EQ(std::u16string(text.c_str()), r.want) << zv::Utf16ToUtf8(r.in);
  }
  // A null text must be accepted without a crash.
  CAPIMainControlSet::StripMnemonic(nullptr);
}

TEST(TabBase, TrimEllipsisFollowsTheTabsLanguage) {
  // In language 9 the text ends at the first "." or "?", so "Why? Now" becomes "Why". In languages
  // 1 and 13 a run of three dots is taken out where it stands and the rest moves up: "...Settings"
  // gives "Settings", and "A...B..." gives "AB...", since one run is removed and the second stays.
  struct {
    WORD language;
    std::u16string in, want;
  } rows[] = {
      {9, u"Settings...", u"Settings"}, {9, u"Why? Now", u"Why"}, {9, u"Plain", u"Plain"},
      {1, u"...Settings", u"Settings"}, {13, u"A...B...", u"AB..."},
  };
  for (const auto& r : rows) {
    Host host;
    host.pd.wLanguage = r.language;
    CAPIMainControlSet tab(6000, 60000, 1071, 32100);
    tab.SetUIManager(&host.sets);
    std::u16string text = r.in;
    tab.TrimEllipsis(text.data());
    // Read up to the terminator, as the string object does not learn that its text became shorter.
    EXPECT_EQ(std::u16string(text.c_str()), r.want) << r.language << " " << zv::Utf16ToUtf8(r.in);
  }
}

TEST(TabBase, CopyStringKeepsToTheDestinationSize) {
  Host host;
  CAPIMainControlSet tab(6000, 60000, 1071, 32100);
  tab.SetUIManager(&host.sets);
  char narrow[8];
  // Filled with 'x' so that a missing terminator, or a write past the given size, is visible.
  std::memset(narrow, 'x', sizeof narrow);
  EXPECT_STREQ(tab.CopyString(narrow, 8, u"Paper"), "Paper");
  std::memset(narrow, 'x', sizeof narrow);
  // The size counts the terminator: 4 leaves room for three characters, "Lon", and the zero goes
  // into narrow[3]. narrow[4] must still be 'x', although the real buffer has 8 bytes.
  EXPECT_STREQ(tab.CopyString(narrow, 4, u"Longer text"), "Lon");  // cut, terminated
  EXPECT_EQ(narrow[4], 'x');
  // The cast picks the overload that copies from wide text; a bare nullptr would fit both. A null
  // source gives an empty string.
  EXPECT_STREQ(tab.CopyString(narrow, 8, static_cast<LPCWSTR>(nullptr)), "");
  WCHAR wide[6];
  // The overload in the other direction, narrow to wide. Its size is in characters, not bytes: 6
  // gives five letters and the terminator.
  tab.CopyString(wide, 6, "Letter size");
  EXPECT_EQ(std::u16string(wide), u"Lette");
  tab.CopyString(wide, 6, "A4");
  EXPECT_EQ(std::u16string(wide), u"A4");
}

TEST(TabBase, LoadDlgStringsKeepsEachTextWithinItsRoom) {
  Host host;
  host.pd.strings[600] = std::u16string(500, u'x');  // beyond the 400 a control takes
  host.pd.strings[601] = u"Paper size";
  host.pd.strings[602] = u"Paper size:";
  host.pd.strings[603] = u"A caption longer than its buffer";
  TestSheet sheet(&host.manager);
  CAPIMainControlSet tab(6000, 60000, 1071, 32100);
  tab.SetUIManager(&host.sets);
  // SetActive creates the page window. Before it there are no controls to put texts in, and
  // GetPageWindow has nothing useful to give.
  ASSERT_TRUE(sheet.SetActive(&tab));
  HWND page = tab.GetPageWindow();

  struct {
    WCHAR caption[8];
    WCHAR guard[4];  // right after the buffer: never written
  } room;
  // The guard follows the caption in the same struct, so a caption written too long lands in it
  // and overwrites a '#'.
  std::fill(std::begin(room.guard), std::end(room.guard), u'#');
  WCHAR* caption = room.caption;
  // Pairs of control id and string id. String 600 has 500 characters and arrives cut to 400,
  // string 0 empties the control, and control 4242 does not exist in the template and must be
  // passed over.
  const TabTextEntry texts[] = {{32117, 600}, {32110, 601}, {32111, 0}, {4242, 601}};
  // The caption's room is given in characters with the terminator: 8 leaves seven, hence "A
  // capti".
  const TabCaptionEntry captions[] = {{603, caption, 8}};
  tab.LoadDlgStrings(page, texts, 4, captions, 1);
  EXPECT_EQ(zv::ui::Text(GetDlgItem(page, 32117)), std::u16string(400, u'x'));
  EXPECT_EQ(zv::ui::Text(GetDlgItem(page, 32110)), u"Paper size");
  EXPECT_EQ(zv::ui::Text(GetDlgItem(page, 32111)), u"");  // string 0: empty
  EXPECT_EQ(std::u16string(caption), u"A capti");
  for (WCHAR g : room.guard) EXPECT_EQ(g, u'#');
  // The caption does not just fill the caller's buffer; it also becomes the page window's own
  // text, in its shortened form.
  EXPECT_EQ(zv::ui::Text(page), u"A capti");
  EXPECT_NE(SendMessageW(GetDlgItem(page, 32110), WM_GETFONT, 0, 0), 0);  // the tab font

  // Labels with the colon flag: one colon, never two.
  const TabTextEntry labels[] = {{32110, 601}, {32111, 602}, {32112, 0}};
  tab.SetLabelTexts(page, labels, 3, true);
  EXPECT_EQ(zv::ui::Text(GetDlgItem(page, 32110)), u"Paper size:");
  EXPECT_EQ(zv::ui::Text(GetDlgItem(page, 32111)), u"Paper size:");
  EXPECT_EQ(zv::ui::Text(GetDlgItem(page, 32112)), u"");
  // A count of 1 touches the first label only, and without the flag the text replaces the one with
  // the colon.
  tab.SetLabelTexts(page, labels, 1, false);
  EXPECT_EQ(zv::ui::Text(GetDlgItem(page, 32110)), u"Paper size");
}

TEST(TabBase, WrappedTextLosesItsMarkerAndMakesTheControlTaller) {
  Host host;
  host.pd.strings[610] = u"&Short";
  host.pd.strings[611] = u"A much longer explanation that cannot fit on one line of this label";
  TestSheet sheet(&host.manager);
  CAPIMainControlSet tab(6000, 60000, 1071, 32100);
  tab.SetUIManager(&host.sets);
  ASSERT_TRUE(sheet.SetActive(&tab));
  HWND page = tab.GetPageWindow();
  RECT before{}, after{};
  // Measured before the first text is set, as the template's size is what both results are
  // compared with.
  ASSERT_TRUE(tab.GetDlgItemClientRect(32117, &before));
  tab.SetItemTextWrapped(32117, 610);
  EXPECT_EQ(zv::ui::Text(GetDlgItem(page, 32117)), u"Short");
  ASSERT_TRUE(tab.GetDlgItemClientRect(32117, &after));
  // A text that fits on one line must leave the height alone; the control grows for a longer one
  // but does not shrink around a short one.
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  tab.SetItemTextWrapped(32117, 611);
  ASSERT_TRUE(tab.GetDlgItemClientRect(32117, &after));
  EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
  // Only the height may follow the text: the width is what the text is wrapped to.
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  tab.SetItemTextWrapped(4242, 611);  // no such control: nothing
}

TEST(TabBase, FitLabelAndAttachPutsTheFieldBehindTheLabelInBothDirections) {
  for (WORD language : {9, 1}) {
    Host host;
    host.pd.wLanguage = language;
    TestSheet sheet(&host.manager);
    CTestTab tab;  // template 32101, mirrored, in a right-to-left language
    tab.SetUIManager(&host.sets);
    ASSERT_TRUE(sheet.SetActive(&tab));
    HWND page = tab.GetPageWindow();
    // Checks that the page is really mirrored in language 1 and not in 9; without this the second
    // round could pass or fail for the wrong reason.
    EXPECT_EQ((GetWindowLongPtrW(page, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0, language == 1);
    ASSERT_TRUE(tab.FitLabelAndAttach(32117, 32115));
    // Measured as window rectangles, where x grows to the right in both rounds. Client coordinates
    // of a mirrored page run from its right edge and would hide which side the field is on.
    RECT label = zv::ui::WindowRect(GetDlgItem(page, 32117));
    RECT field = zv::ui::WindowRect(GetDlgItem(page, 32115));
    if (language == 1)
      EXPECT_EQ(field.right, label.left - 5) << "mirrored: the field left of the label";
    else
      EXPECT_EQ(field.left, label.right + 5);
    // A label that does not exist gives false, even though the field does.
    EXPECT_FALSE(tab.FitLabelAndAttach(4242, 32115));
  }
}

TEST(TabBase, TabFontFollowsTheLanguageAndTheSetupOverride) {
  // The first five rows choose by the printer's language. In the last two the setup data says that
  // the user changed the language, so 192 and 193 decide the font while the language itself stays
  // 9. The East Asian fonts take 9 points, the others 8.
  struct {
    WORD language;
    bool bOverride;
    WORD overrideLanguage;
    BYTE charset;
    INT points;
    std::u16string face;
  } rows[] = {
      {9, false, 0, zv::ui::kDefaultCharset, 8, u"Segoe UI"},
      {1, false, 0, zv::ui::kArabicCharset, 8, u"Microsoft Sans Serif"},
      {13, false, 0, zv::ui::kHebrewCharset, 8, u"Microsoft Sans Serif"},
      {17, false, 0, zv::ui::kShiftJisCharset, 9, u"Ms UI Gothic"},
      {18, false, 0, zv::ui::kHangulCharset, 9, u"Gulim"},
      {9, true, 192, zv::ui::kGb2312Charset, 9, u"Simsun"},
      {9, true, 193, zv::ui::kBig5Charset, 9, u"PMingliu"},
  };
  for (const auto& r : rows) {
    Host host;
    host.pd.wLanguage = r.language;
    // The override needs both fields: the flag turns it on and dwUserLangID says which language to
    // use.
    host.pd.setup.bUserSetChange = r.bOverride ? 1 : 0;
    host.pd.setup.dwUserLangID = r.overrideLanguage;
    CAPIMainControlSet tab(6000, 60000, 1071, 32100);
    tab.SetUIManager(&host.sets);
    // Asked of a tab without a page window: the choice rests on the printer data alone.
    const zv::ui::DialogFontChoice font = tab.ChooseTabFont();
    EXPECT_EQ(font.bCharset, r.charset) << r.language << "/" << r.overrideLanguage;
    EXPECT_EQ(font.nPoints, r.points) << r.language << "/" << r.overrideLanguage;
    EXPECT_EQ(std::u16string(font.pszFace), r.face) << r.language << "/" << r.overrideLanguage;
  }
}

// ---- Tooltips ----------------------------------------------------------------

TEST(TabBase, TooltipShowsInModeTwoAndNotWithoutPrinterData) {
  Host host;
  host.pd.strings[500] = u"Collate";
  host.pd.strings[501] = u"Sorts the copies";
  TestSheet sheet(&host.manager);
  CAPIMainControlSet tab(6000, 60000, 1071, 32100);
  tab.SetUIManager(&host.sets);
  ASSERT_TRUE(sheet.SetActive(&tab));
  HWND box = GetDlgItem(tab.GetPageWindow(), tabtest::kCollateBox);
  ASSERT_NE(box, nullptr);

  EXPECT_EQ(tab.GetToolTipMode(), 2);
  // String 500 is the title and 501 the text; they appear in one tip, joined by a colon and a
  // blank.
  ASSERT_TRUE(tab.ShowTitledToolTip(500, 501, box));
  // The tip is shown through window messages, so the queue is emptied before it is read. The same
  // goes for the check that it has gone.
  zv::ui::PumpUntilIdle();
  zv::ui::ShownTooltip tip;
  ASSERT_TRUE(zv::ui::ReadTooltip(&tip));
  EXPECT_EQ(tip.text, u"Collate: Sorts the copies");
  EXPECT_TRUE(tip.balloon);
  EXPECT_EQ(tip.tooltip, tab.GetToolTipWindow());
  tab.DeactivateToolTip();
  zv::ui::PumpUntilIdle();
  EXPECT_FALSE(zv::ui::ReadTooltip(&tip));

  // Mode 0: no printer data, no tip.
  host.sets.SetPrinterData(nullptr);
  // The data was taken from the collection, not from the tab. The mode follows at once because the
  // tab asks its owner for the printer data instead of keeping its own answer.
  EXPECT_EQ(tab.GetToolTipMode(), 0);
  // The control and the string are the same as when the tip worked; the mode alone makes this
  // fail.
  EXPECT_FALSE(tab.ShowToolTip(501, box));
  zv::ui::PumpUntilIdle();
  EXPECT_FALSE(zv::ui::ReadTooltip(&tip));
}

// ---- Items -------------------------------------------------------------------

TEST(TabBase, ItemOperationsActOnlyOnControlsThatExist) {
  Host host;
  TestSheet sheet(&host.manager);
  CAPIMainControlSet tab(6000, 60000, 1071, 32100);
  tab.SetUIManager(&host.sets);
  ASSERT_TRUE(sheet.SetActive(&tab));
  HWND page = tab.GetPageWindow();
  // An id that the template does not contain. Disable and Hide have no result and must simply
  // return; the operations that have one answer false.
  const INT kMissing = 4242;
  CAPIMainControlSet::DisableDlgItem(page, kMissing);
  CAPIMainControlSet::HideDlgItem(page, kMissing);
  EXPECT_FALSE(CAPIMainControlSet::MoveDlgItem(page, kMissing, 1, 1));
  EXPECT_FALSE(CAPIMainControlSet::ResizeDlgItem(page, kMissing, 1, 1));
  RECT r{};
  EXPECT_FALSE(tab.GetDlgItemClientRect(kMissing, &r));
  // The anchor is the missing one here; the control to be moved exists and the call still has to
  // refuse.
  EXPECT_FALSE(tab.AttachControl(kMissing, 32113, AttachSide::kBelow));

  CAPIMainControlSet::DisableDlgItem(page, 32113);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 32113)));
  CAPIMainControlSet::EnableDlgItem(page, 32113);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 32113)));
  CAPIMainControlSet::HideDlgItem(page, 32115);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 32115)));
  CAPIMainControlSet::ShowDlgItem(page, 32115);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 32115)));

  RECT before{}, after{};
  ASSERT_TRUE(tab.GetDlgItemClientRect(32113, &before));
  // Both calls take differences, not new values: left grows by 3 and top shrinks by 2, then the
  // width grows by 10 and the height by 4. Checking after both shows that moving keeps the size
  // and that resizing keeps the corner.
  ASSERT_TRUE(CAPIMainControlSet::MoveDlgItem(page, 32113, 3, -2));
  ASSERT_TRUE(CAPIMainControlSet::ResizeDlgItem(page, 32113, 10, 4));
  ASSERT_TRUE(tab.GetDlgItemClientRect(32113, &after));
  EXPECT_EQ(after.left, before.left + 3);
  EXPECT_EQ(after.top, before.top - 2);
  EXPECT_EQ(after.right - after.left, before.right - before.left + 10);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 4);

  // Each side leaves 5 pixels between the anchor (the group box) and the
  // control.
  RECT anchor{}, control{};
  // Read once ahead of the loop, since AttachControl moves its second control and leaves the
  // anchor where it is.
  ASSERT_TRUE(tab.GetDlgItemClientRect(32118, &anchor));
  struct {
    AttachSide side;
    const char* name;
  } sides[] = {{AttachSide::kBelow, "below"},
               {AttachSide::kAbove, "above"},
               {AttachSide::kRight, "right"},
               {AttachSide::kLeft, "left"}};
  // The same control is moved from side to side, so each round starts where the last one left it;
  // the result must depend on the anchor and not on the starting place.
  for (const auto& s : sides) {
    ASSERT_TRUE(tab.AttachControl(32118, 32117, s.side)) << s.name;
    ASSERT_TRUE(tab.GetDlgItemClientRect(32117, &control));
    // The edge facing the anchor is the one checked: for "above" that is the control's bottom,
    // which depends on its height as well, so setting the top alone to the anchor would fail.
    switch (s.side) {
      case AttachSide::kBelow:
        EXPECT_EQ(control.top, anchor.bottom + 5) << s.name;
        break;
      case AttachSide::kAbove:
        EXPECT_EQ(control.bottom, anchor.top - 5) << s.name;
        break;
      case AttachSide::kRight:
        EXPECT_EQ(control.left, anchor.right + 5) << s.name;
        break;
      case AttachSide::kLeft:
        EXPECT_EQ(control.right, anchor.left - 5) << s.name;
        break;
    }
  }
}

TEST(TabBase, LockDisablesThePageAndUnlockRestoresEachControlsState) {
  Host host;
  TestSheet sheet(&host.manager);
  CAPIMainControlSet tab(6000, 60000, 1071, 32100);
  tab.SetUIManager(&host.sets);
  ASSERT_TRUE(sheet.SetActive(&tab));
  HWND page = tab.GetPageWindow();
  // The control that shows whether Unlock restores the state from before the lock or just enables
  // everything.
  CAPIMainControlSet::DisableDlgItem(page, 32115);  // disabled before the lock
  tab.Lock();
  // A second Lock must not record the states again: it would find the controls disabled already,
  // and Unlock would then leave them so.
  tab.Lock();  // twice: the second changes nothing
  for (INT id : {32110, 32111, 32113, 32115}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id))) << id;
  // One Unlock ends both locks; they are not counted.
  tab.Unlock();
  for (INT id : {32110, 32111, 32113}) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, id))) << id;
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 32115)));
}

// ---- Registry -------------------------------------------------------------------

class RegPrinterData : public TabPrinterData {
 public:
  // Has to be the same name as the printer the test adds to the spooler, since the fallback finds
  // the printer by the name from the printer data.
  LPCWSTR GetPrinterName() override { return u"Tab Registry Printer"; }
};

// Asks for the presence of the value without fetching it, so neither its type nor its size
// matters. A key that does not open counts as "no value".
bool HklmValueExists(const char* path, const char* name) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  const bool have = RegQueryValueExA(h, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(h);
  return have;
}

// Opens the printer with default access, which is enough for reading. The 8 bytes hold the DWORD
// stored by the test; a value too long for them would be reported as absent.
bool PrinterValueExists(const char16_t* printer, const char* name) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(printer, &h, nullptr)) return false;
  DWORD type = 0, needed = 0;
  BYTE data[8];
  const DWORD rc = GetPrinterDataA(h, name, &type, data, sizeof data, &needed);
  ClosePrinter(h);
  return rc == ERROR_SUCCESS;
}

TEST(TabBase, DeleteRegValueFallsBackToThePrinterDataWhenTheKeyDoesNotOpen) {
  const char16_t* printer = u"Tab Registry Printer";
  zv::spooler::AddPrinter(std::u16string_view(printer), u"Tab Test Driver", u"LPT1:");
  HANDLE hPrinter = nullptr;
  PRINTER_DEFAULTSW admin{};
  // Writing printer data needs administrative access, which a handle opened with default rights
  // does not carry.
  admin.DesiredAccess = PRINTER_ALL_ACCESS;
  ASSERT_TRUE(OpenPrinterW(printer, &hPrinter, &admin));
  const DWORD one = 1;
  // Two values, so that the test can show that deleting "TabValue" leaves "TabOther" alone.
  for (const char* name : {"TabValue", "TabOther"})
    ASSERT_EQ(SetPrinterDataA(hPrinter, name, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              static_cast<DWORD>(ERROR_SUCCESS));
  ClosePrinter(hPrinter);
  const char* kPath = "SOFTWARE\\Morvade\\TabTest";
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  // The registry key gets a value of the same name as the printer's. That way it can be seen which
  // of the two places a deletion went to.
  ASSERT_EQ(RegSetValueExA(hKey, "TabValue", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
  RegCloseKey(hKey);

  // Built by hand instead of with Host because the printer name is needed and no UI manager is.
  // The tab comes last and is destroyed first, ahead of the collection and the data it leads to.
  RegPrinterData pd;
  CMainControlSets sets(nullptr);
  sets.SetPrinterData(&pd);
  CAPIMainControlSet tab(6000, 60000, 1071, 32100);
  tab.SetUIManager(&sets);
  // The key opens: its value goes, the printer's stays.
  tab.DeleteRegValue(kPath, "TabValue");
  EXPECT_FALSE(HklmValueExists(kPath, "TabValue"));
  // The printer's value must survive here: it is the fallback for a key that does not open, not a
  // second place to clean up.
  EXPECT_TRUE(PrinterValueExists(printer, "TabValue"));
  // It does not: the printer's value of that name goes, nothing else.
  tab.DeleteRegValue("SOFTWARE\\Morvade\\NoSuchKey", "TabValue");
  EXPECT_FALSE(PrinterValueExists(printer, "TabValue"));
  EXPECT_TRUE(PrinterValueExists(printer, "TabOther"));
}

// ---- Drawing -----------------------------------------------------------------

// A rectangle the checks may bind to (RECT is packed).
struct Box {
  LONG left = 0, top = 0, right = 0, bottom = 0;
};
Box ToBox(const RECT& r) { return Box{r.left, r.top, r.right, r.bottom}; }

// The box of pixels a drawing changed in a white memory picture of the page.
struct DrawnBox {
  // The answer of the drawing call. It is kept apart from the box, which is found from the pixels,
  // so a test can notice a call that reports success but draws nothing.
  bool drawn = false;
  Box box{};
};

// Draws a picture into an off-screen bitmap of the page's client size and finds the smallest box
// around the pixels that are no longer white. White parts at a picture's edge do not count, so the
// box can be smaller than the picture; comparisons between two boxes of the same picture are not
// affected by that.
DrawnBox DrawIntoPage(CAPIMainControlSet& tab, UINT picture, INT ctrl, CAPIMainControlSet::PngAlign align,
                      INT topOffset = 0) {
  DrawnBox out;
  HWND page = tab.GetPageWindow();
  RECT client{};
  GetClientRect(page, &client);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = client.right;
  // A negative height makes the first row in memory the top one, so the pixel at x, y is px[y *
  // width + x]. With 32 bits to a pixel the rows have no padding.
  bi.bmiHeader.biHeight = -client.bottom;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dc || !bmp || !bits) return out;
  // The old bitmap is kept to be selected again below, as GDI does not delete a bitmap that is
  // still selected into a device context.
  HGDIOBJ old = SelectObject(dc, bmp);
  auto* px = static_cast<uint32_t*>(bits);
  const size_t count = static_cast<size_t>(client.right) * static_cast<size_t>(client.bottom);
  // White with the top byte 0. The search masks that byte out, so drawing that changes only it
  // does not count as a changed pixel.
  for (size_t i = 0; i < count; ++i) px[i] = 0x00FFFFFFu;
  out.drawn = tab.DrawPngInDlgItem(page, dc, picture, ctrl, align, topOffset);
  // RECT is packed: the box is found in locals and stored once.
  LONG left = client.right, top = client.bottom, right = -1, bottom = -1;
  // Right and bottom lie one past the last changed pixel: a single one at 10, 20 gives the box 10,
  // 20, 11, 21. If nothing changed, the start values remain, with left at the page's width and
  // right at -1.
  for (LONG y = 0; y < client.bottom; ++y)
    for (LONG x = 0; x < client.right; ++x)
      if ((px[static_cast<size_t>(y) * static_cast<size_t>(client.right) + static_cast<size_t>(x)] & 0xFFFFFFu) !=
          0xFFFFFFu) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
      }
  out.box = Box{left, top, right, bottom};
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  return out;
}

TEST(TabBase, PicturesGrowWithTheScreenButNeverBeyondTheirControl) {
  struct Drawn {
    int dpi;
    DrawnBox box;
    Box control;
  };
  // The results are collected over the three rounds because the growth from one resolution to the
  // next can only be compared after the loop.
  std::vector<Drawn> drawn;
  for (int dpi : {96, 120, 144}) {
    // Must come before the host and the sheet, so that the page and its controls are created at
    // this resolution.
    Dpi screen(dpi);
    Host host;
    // A larger sheet than the default, to leave room for the page at 144 dpi.
    TestSheet sheet(&host.manager, 800, 600);
    CAPIMainControlSet tab(6000, 60000, 1071, 32100);
    tab.SetUIManager(&host.sets);
    ASSERT_TRUE(sheet.SetActive(&tab));
    RECT controlRect{};
    ASSERT_TRUE(tab.GetDlgItemClientRect(32116, &controlRect));
    const Box control = ToBox(controlRect);
    drawn.push_back({dpi, DrawIntoPage(tab, 32100, 32116, CAPIMainControlSet::PngAlign::kLeft), control});
    // The reference stays good for the rest of the round, since nothing more is added to the
    // vector until the next one.
    const Drawn& d = drawn.back();
    ASSERT_TRUE(d.box.drawn) << dpi;
    EXPECT_GE(d.box.box.left, control.left) << dpi;
    EXPECT_GE(d.box.box.top, control.top) << dpi;
    EXPECT_LE(d.box.box.right, control.right) << dpi;
    EXPECT_LE(d.box.box.bottom, control.bottom) << dpi;

    // The wide picture (100 x 60) is made smaller to fit the control.
    const DrawnBox wide = DrawIntoPage(tab, 32101, 32116, CAPIMainControlSet::PngAlign::kCentre);
    ASSERT_TRUE(wide.drawn) << dpi;
    EXPECT_LE(wide.box.right - wide.box.left, control.right - control.left) << dpi;
    EXPECT_GE(wide.box.left, control.left) << dpi;
    EXPECT_LE(wide.box.right, control.right) << dpi;

    // The top offset lowers the picture; right alignment puts it at the right.
    const DrawnBox lowered = DrawIntoPage(tab, 32100, 32116, CAPIMainControlSet::PngAlign::kRight, 10);
    ASSERT_TRUE(lowered.drawn) << dpi;
    EXPECT_EQ(lowered.box.top, d.box.box.top + 10) << dpi;
    // Picture 32100 is 48 x 48: drawn 48, 60 or 72 pixels wide.
    const LONG cx = 48 * (dpi >= 144 ? 6 : dpi >= 120 ? 5 : 4) / 4;
    // From left to right alignment the picture travels the control's width less its own. In a
    // control 200 wide a picture of 48 would move by 152. A white margin in the picture cancels
    // out, being the same in both boxes.
    EXPECT_EQ(lowered.box.left - d.box.box.left, (control.right - control.left) - cx) << dpi;
  }
  // x1.25 at 120 dpi and x1.5 at 144: the drawn box grows with the picture.
  const LONG w96 = drawn[0].box.box.right - drawn[0].box.box.left;
  const LONG w120 = drawn[1].box.box.right - drawn[1].box.box.left;
  const LONG w144 = drawn[2].box.box.right - drawn[2].box.box.left;
  // One pixel of tolerance, as scaling may round the visible edge of the picture either way.
  EXPECT_NEAR(w120, w96 * 5 / 4, 1);
  EXPECT_NEAR(w144, w96 * 3 / 2, 1);
}

TEST(TabBase, DrawingNotesEveryCallAndFailsWithoutPictureOrControl) {
  Host host;
  TestSheet sheet(&host.manager);
  CAPIMainControlSet tab(6000, 60000, 1071, 32100);
  tab.SetUIManager(&host.sets);
  ASSERT_TRUE(sheet.SetActive(&tab));
  HWND page = tab.GetPageWindow();
  // The log is shared by all drawing in the process, so notes made while the page was shown are
  // removed first.
  zv::ui::ClearPictureDrawLog();
  EXPECT_TRUE(DrawIntoPage(tab, 32100, 32116, CAPIMainControlSet::PngAlign::kCentre).drawn);
  const DrawnBox missing = DrawIntoPage(tab, 9999, 32116, CAPIMainControlSet::PngAlign::kCentre);
  EXPECT_FALSE(missing.drawn);
  // A failed call must also leave the bitmap untouched: -1 is the start value of the search for
  // the right edge.
  EXPECT_EQ(missing.box.right, -1);  // nothing drawn
  EXPECT_FALSE(DrawIntoPage(tab, 32100, 4242, CAPIMainControlSet::PngAlign::kCentre).drawn);
  // Drawing straight into a window, with null for the device context. It fails, and its note
  // carries 0 where the others have a control id.
  EXPECT_FALSE(tab.DrawPngInWindow(page, nullptr, nullptr, 32100, true, false));
  // Window, control, picture and outcome, in the order of the calls. Failures are noted like
  // successes, with the ids that were asked for.
  const std::vector<zv::ui::PictureDrawNote> want = {
      {page, 32116, 32100, true},
      {page, 32116, 9999, false},
      {page, 4242, 32100, false},
      {page, 0, 32100, false},
  };
  EXPECT_EQ(zv::ui::ReadPictureDrawLog(), want);
}

// ---- The test tab in the sheet -------------------------------------------------

class TestTabInSheet : public ::testing::Test {
 protected:
  // Runs after the members are built but before a tab is activated, so the page reads these values
  // on activation: collate off and a scale of 100.
  void SetUp() override {
    host.pd.Main()->dwFlags &= ~tabtest::kCollateBit;
    host.pd.Main()->Scale.wScalePercent = 100;
  }
  // The cast holds because the fixture registers a factory for tab 6000 alone, and that one makes
  // a CTestTab.
  CTestTab* Tab() { return static_cast<CTestTab*>(host.sets.GetControlSet(0, kSheetDocument)); }

  // Declared ahead of the host: members are built in this order, and the factory has to be in
  // place before the collection is given its UI manager.
  TabFactories factories{{6000, MakeTestTab}};
  Host host;
};

TEST_F(TestTabInSheet, IsOfferedShownActivatedEditedRefusedAppliedAndDestroyed) {
  ASSERT_EQ(host.sets.GetCount(kSheetDocument), 1);
  CTestTab* tab = Tab();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->GetUIManager(), &host.sets);
  TestSheet sheet(&host.manager);
  tab->SetPosition(7, 9);
  // 5126 is handed on to the tab's activation and is read back through ActivatedBy below.
  ASSERT_TRUE(sheet.SetActive(tab, 5126));
  HWND page = tab->GetPageWindow();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(GetParent(page), sheet.Page());
  EXPECT_TRUE(IsWindowVisible(page));
  RECT r{};
  GetWindowRect(page, &r);
  // The page's position is relative to the sheet page's client area, while GetWindowRect answers
  // in screen coordinates. The client corner in screen coordinates is subtracted to compare the
  // two.
  POINT origin{0, 0};
  ClientToScreen(sheet.Page(), &origin);
  EXPECT_EQ(r.left - origin.x, 7);
  EXPECT_EQ(r.top - origin.y, 9);
  EXPECT_EQ(tab->ActivatedBy(), 5126u);
  // The page window carries its tab as a CAPIMainControlSet pointer. It has to be read back as
  // that same type before it is compared with the derived one.
  EXPECT_EQ(reinterpret_cast<CAPIMainControlSet*>(GetWindowLongPtrW(page, DWLP_USER)), tab);
  EXPECT_EQ(zv::ui::Text(GetDlgItem(page, tabtest::kCollateBox)), u"S32110");
  EXPECT_EQ(tab->ReadScale(), 100);
  EXPECT_FALSE(tab->IsChanged());

  // A click on the check box: changed, the sheet told; pdMain waits for Apply.
  zv::ui::Click(GetDlgItem(page, tabtest::kCollateBox));
  EXPECT_EQ(IsDlgButtonChecked(page, tabtest::kCollateBox), static_cast<UINT>(BST_CHECKED));
  EXPECT_TRUE(tab->IsChanged());
  EXPECT_NE(std::find(host.manager.calls.begin(), host.manager.calls.end(), "PostRefresh"),
            host.manager.calls.end());
  // The edit lives in the dialog only; the bit in pdMain must stay clear until Apply, or leaving
  // the sheet by Cancel could not undo it.
  EXPECT_EQ(host.pd.Main()->dwFlags & tabtest::kCollateBit, 0u);

  // Typing a scale beyond 500: refused when leaving and when applying.
  HWND edit = GetDlgItem(page, tabtest::kScaleEdit);
  // The click gives the edit field the focus, which the typing that follows depends on.
  zv::ui::Click(edit);
  // Selects the old text, so that the typed digits replace it instead of being added to it.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  zv::ui::Type(u"600");
  // Reading does not limit the value; the range is checked when the tab is left or applied.
  EXPECT_EQ(tab->ReadScale(), 600);
  EXPECT_FALSE(sheet.KillActive(tab));
  EXPECT_FALSE(sheet.Apply(tab));
  // A refused Apply must write nothing, so the scale in pdMain is still the 100 from SetUp.
  EXPECT_EQ(host.pd.Main()->Scale.wScalePercent, 100);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  // The other end of the range: 19 is too small and is refused as 600 was.
  zv::ui::Type(u"19");
  EXPECT_FALSE(sheet.Apply(tab));

  // In range, then one step up with the up-down: applied.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  zv::ui::Type(u"150");
  // The up-down takes its start from the typed text: one step from 150 gives 151.
  zv::ui::StepUpDown(GetDlgItem(page, tabtest::kScaleUpDown), 1);
  EXPECT_EQ(tab->ReadScale(), 151);
  EXPECT_TRUE(sheet.KillActive(tab));
  EXPECT_TRUE(sheet.Apply(tab));
  // The collate click from the beginning arrives now, together with the scale. The refused
  // attempts in between must not have lost it.
  EXPECT_NE(host.pd.Main()->dwFlags & tabtest::kCollateBit, 0u);
  EXPECT_EQ(host.pd.Main()->Scale.wScalePercent, 151);
  EXPECT_FALSE(tab->IsChanged());

  // Hidden by Show(none), shown again and refreshed from pdMain.
  EXPECT_TRUE(tab->Show(nullptr));
  EXPECT_FALSE(IsWindowVisible(page));
  // Changed behind the hidden page. Activating it again must read pdMain afresh and not show the
  // 151 still standing in the edit field.
  host.pd.Main()->Scale.wScalePercent = 480;
  ASSERT_TRUE(sheet.SetActive(tab));
  EXPECT_EQ(tab->ReadScale(), 480);
}

TEST_F(TestTabInSheet, F1AndContextHelpReachTheResourceModuleWithTheTabsContext) {
  CTestTab* tab = Tab();
  ASSERT_NE(tab, nullptr);
  TestSheet sheet(&host.manager);
  ASSERT_TRUE(sheet.SetActive(tab));
  HWND page = tab->GetPageWindow();
  HWND box = GetDlgItem(page, tabtest::kCollateBox);
  zv::ui::ClearCallLog();
  // F1 becomes WM_HELP in the dialog loop of the sheet, which this test
  // sheet has not: the help message the dialog manager sends for the focused
  // check box.
  SetFocus(box);
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  // The focused control's id, which the log shows as 32110. It has no topic of its own, so the
  // tab's context 1071 is what must arrive.
  info.iCtrlId = tabtest::kCollateBox;
  info.hItemHandle = box;
  SendMessageW(box, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  // The right click goes to the page itself and takes the other path, to the small help.
  zv::ui::RightClick(page, POINT{5, 140});
  const std::string owner = Hex(&host.sets);
  std::vector<zv::ui::LoggedCall> log = zv::ui::ReadCallLog();
  // An ASSERT because the entries are read by index below.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], (zv::ui::LoggedCall{"CallBigHelp", Hex(page) + ", 1071, 32110, " + owner}));
  EXPECT_EQ(log[1].name, "CallSmallHelp");
  // Only the end of the arguments is compared: the context and the owner are fixed, while the
  // window in front of them is not what this test is about.
  EXPECT_NE(log[1].args.find(", 1071, " + owner), std::string::npos) << log[1].args;
}

TEST_F(TestTabInSheet, LockedAndUnlockedThroughTheOperations) {
  CTestTab* tab = Tab();
  ASSERT_NE(tab, nullptr);
  TestSheet sheet(&host.manager);
  ASSERT_TRUE(sheet.SetActive(tab));
  HWND box = GetDlgItem(tab->GetPageWindow(), tabtest::kCollateBox);
  // Called through the base class, as the host of the tabs does, so the virtual functions are what
  // is tested.
  CApiControlSet* set = tab;
  set->Lock();
  EXPECT_FALSE(IsWindowEnabled(box));
  // A click on the locked box must not reach it: the check mark stays off.
  zv::ui::Click(box);
  EXPECT_EQ(IsDlgButtonChecked(tab->GetPageWindow(), tabtest::kCollateBox), static_cast<UINT>(BST_UNCHECKED));
  set->Unlock();
  EXPECT_TRUE(IsWindowEnabled(box));
}

// Golden pictures of the test tab in its sheet page.
struct GoldenCase {
  // Serves both as the name of the recorded picture and as the suffix of the test, so it must be
  // unique and made of letters, digits or underscores.
  const char* name;
  int dpi;
  WORD language;
};

class TestTabGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(TestTabGolden, LooksAsRecorded) {
  const GoldenCase& c = GetParam();
  // Stands first so that everything created below, and the size asked for, follows this
  // resolution.
  Dpi dpi(c.dpi);
  TabFactories factories{{6000, MakeTestTab}};
  Host host;
  host.pd.wLanguage = c.language;
  host.pd.Main()->dwFlags |= tabtest::kCollateBit;
  // Language, collate and scale are set before the tab is activated, as activation is when the
  // page reads them.
  host.pd.Main()->Scale.wScalePercent = 125;
  CApiControlSet* tab = host.sets.GetControlSet(0, kSheetDocument);
  ASSERT_NE(tab, nullptr);
  SIZE size{};
  tab->GetSize(&size);
  ASSERT_GT(size.cx, 0);
  // The tab's size plus 10 and a position of 5, 5 leave a border of 5 pixels on every side in the
  // picture.
  TestSheet sheet(&host.manager, size.cx + 10, size.cy + 10);
  tab->SetPosition(5, 5);
  ASSERT_TRUE(sheet.SetActive(tab));
  zv::ui::PumpUntilIdle();
  // With this variable set, the window tree is printed as well, which helps to find out why a
  // picture differs.
  if (std::getenv("ZV_TAB_DUMP")) std::printf("%s\n", zv::ui::Dump(sheet.Page()).c_str());
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(sheet.Page(), false, &pixels, &w, &h));
  // The view points into the pixel vector and does not copy it, so the vector must outlive the
  // comparison. A row is w pixels of 4 bytes.
  zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  zv::ui::SnapshotPaths paths = zv::ui::DefaultSnapshotPaths();
  // A directory given in the environment wins; otherwise the pictures come from the directory
  // fixed at build time.
  if (!std::getenv("ZV_GOLDEN_DIR")) paths.goldenDir = ZV_UIFEAT_GOLDEN_DIR;
  const zv::ui::SnapshotResult result = zv::ui::CompareSnapshot("test_tab", c.name, view, paths);
  EXPECT_TRUE(result.ok()) << result.message;
}

INSTANTIATE_TEST_SUITE_P(Pages, TestTabGolden,
                         ::testing::Values(GoldenCase{"dpi96", 96, 9}, GoldenCase{"dpi144", 144, 9},
                                           GoldenCase{"rtl", 96, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The collection's tabs ------------------------------------------------------

TEST(MainControlSetsTabs, TableHoldsTheTenTabsInSheetOrder) {
  struct {
    DWORD id, privateId, help;
    INT order;
    DWORD sheets;
  } want[] = {
      {15, 0, 199, 0, kSheetDevice},        {20, 0, 0, 2000, kSheetDevice},
      {5999, 59999, 11138, 1000, kSheetDocument}, {6000, 60000, 1071, 1000, kSheetDocument},
      {6001, 60001, 1072, 1000, kSheetDocument},  {6002, 60002, 1073, 1000, kSheetDocument},
      {6003, 60003, 1074, 1000, kSheetDocument},  {6004, 60004, 1075, 1000, kSheetDocument},
      {6005, 60005, 1076, 1000, kSheetDocument},  {6006, 60006, 1077, 1000, kSheetDocument},
  };
  const MainTabEntry* table = MainTabTable();
  // Both tables are read with the same index, so this one needs a row for each of the
  // kMainTabCount entries, in the same order. A tab added to the main table needs its row here
  // too.
  for (INT i = 0; i < kMainTabCount; ++i) {
    EXPECT_EQ(table[i].dwTabId, want[i].id) << i;
    EXPECT_EQ(table[i].dwPrivateDataId, want[i].privateId) << i;
    EXPECT_EQ(table[i].dwHelpContext, want[i].help) << i;
    EXPECT_EQ(table[i].nPageOrder, want[i].order) << i;
    EXPECT_EQ(table[i].dwSheets, want[i].sheets) << i;
  }
  // An unknown id is answered with null, not with a neighbouring entry.
  EXPECT_EQ(FindMainTab(7000), nullptr);
}

TEST(MainControlSetsTabs, CountsAndOrderPerSheetFlagOfTheBuiltTabs) {
  // Registered out of order on purpose of the check: the tabs must come out in the order of the
  // main table, whatever the order of the factories.
  TabFactories factories{{6003, MakeBaseTab<6003>}, {15, MakeBaseTab<15>}, {6000, MakeBaseTab<6000>},
                         {20, MakeBaseTab<20>}};
  Host host;
  // With both flags the result is the union in table order, the two device tabs before the
  // document ones. The index counts within the chosen tabs, so index 0 is tab 15 for the device
  // sheet and tab 6000 for the document sheet.
  struct {
    DWORD flags;
    std::vector<DWORD> ids;
  } rows[] = {
      {kSheetDevice, {15, 20}},
      {kSheetDocument, {6000, 6003}},
      {kSheetDevice | kSheetDocument, {15, 20, 6000, 6003}},
      {kSheetPlugInPage, {}},
  };
  for (const auto& r : rows) {
    ASSERT_EQ(host.sets.GetCount(r.flags), static_cast<INT>(r.ids.size())) << r.flags;
    for (size_t i = 0; i < r.ids.size(); ++i) {
      CApiControlSet* set = host.sets.GetControlSet(static_cast<INT>(i), r.flags);
      ASSERT_NE(set, nullptr);
      EXPECT_EQ(set->GetTabId(), r.ids[i]) << r.flags << " " << i;
      EXPECT_EQ(set->GetUIManager(), &host.sets);
    }
    // One past the end and -1 are both answered with null; for the sheet without tabs the first of
    // these is index 0.
    EXPECT_EQ(host.sets.GetControlSet(static_cast<INT>(r.ids.size()), r.flags), nullptr);
    EXPECT_EQ(host.sets.GetControlSet(-1, r.flags), nullptr);
  }
  EXPECT_EQ(host.sets.GetControlSet(1, kSheetDevice)->GetPageOrder(), 2000);
}

TEST(MainControlSetsTabs, NoTabAndNoWindowWithoutAUIManager) {
  TabFactories factories{{6000, MakeTestTab}};
  Host host(false);
  // The list of shown windows is taken before the calls, since other windows may be there already;
  // the test asks that none is added.
  const std::vector<HWND> before = zv::ui::ShownTopLevelWindows();
  // These are the calls a driver makes without a user interface. They must work on the data and
  // leave the tabs unmade.
  ASSERT_TRUE(host.sets.CheckPrivateData(&host.pd));
  host.sets.DevModeChanged(&host.pd);
  EXPECT_EQ(host.sets.GetCount(kSheetDocument), 0);
  EXPECT_EQ(host.sets.GetControlSet(0, kSheetDocument), nullptr);
  EXPECT_FALSE(host.sets.TabsMade());
  EXPECT_EQ(zv::ui::ShownTopLevelWindows(), before);
  // The UI path makes them.
  host.sets.SetUIManager(&host.manager);
  // The earlier count of 0 must not stick: once there is a UI manager, the same question makes the
  // tabs.
  EXPECT_EQ(host.sets.GetCount(kSheetDocument), 1);
  EXPECT_TRUE(host.sets.TabsMade());
}

TEST(MainControlSetsTabs, SetUIManagerTwiceKeepsTheTabsAndTheirOwner) {
  TabFactories factories{{6000, MakeTestTab}};
  Host host;
  CApiControlSet* first = host.sets.GetControlSet(0, kSheetDocument);
  ASSERT_NE(first, nullptr);
  // If this made the tabs a second time, pointers already handed out would be left dangling or the
  // count would become 2; the checks below cover both.
  host.sets.SetUIManager(&host.manager);
  EXPECT_EQ(host.sets.GetUIManager(), &host.manager);
  EXPECT_EQ(host.sets.GetControlSet(0, kSheetDocument), first);
  EXPECT_EQ(host.sets.GetCount(kSheetDocument), 1);
  EXPECT_EQ(first->GetUIManager(), &host.sets);
}

TEST(MainControlSetsTabs, DeletingTheCollectionDestroysTheTabsAndTheirWindows) {
  TabFactories factories{{6000, MakeTestTab}};
  TabPrinterData pd;
  RecordingUIManager manager;
  // Held by pointer instead of in a Host, so that it can be deleted in the middle of the test
  // while the manager, the sheet and the printer data are still there.
  auto sets = std::make_unique<CMainControlSets>(nullptr);
  sets->SetPrinterData(&pd);
  sets->SetUIManager(&manager);
  auto* tab = static_cast<CAPIMainControlSet*>(sets->GetControlSet(0, kSheetDocument));
  ASSERT_NE(tab, nullptr);
  TestSheet sheet(&manager);
  ASSERT_TRUE(sheet.SetActive(tab));
  // The handle is copied because the tab can no longer be asked for it after the collection is
  // gone.
  HWND page = tab->GetPageWindow();
  ASSERT_TRUE(IsWindow(page));
  sets.reset();
  EXPECT_FALSE(IsWindow(page));
}

// A tab whose settings summary is one group with one setting, made anew on
// every call as the tabs do.
template <DWORD Id>
class CTreeTab : public CAPIMainControlSet {
 public:
  // Adding 54000 gives the private data id that goes with the tab id: 6000 leads to 60000 and 6003
  // to 60003.
  CTreeTab() : CAPIMainControlSet(Id, Id + 54000, 0, 32100) {}
  // Emptying the list first frees the nodes of the previous call, so a caller must not keep them
  // across calls. The list stays the property of the tab; the collection only gets its address.
  CTreeList* GetSettingNodes() override {
    m_tree.RemoveAll();
    const std::u16string tag = zv::Utf8ToUtf16(std::to_string(Id));
    TreeListNode* group = m_tree.Insert(nullptr, (u"Group " + tag).c_str(), u"", kTreeNodeExpanded, 0);
    m_tree.Insert(group, (u"Setting " + tag).c_str(), (u"Value " + tag).c_str(), kTreeNodeSetting, 1);
    return &m_tree;
  }

 private:
  CTreeList m_tree;
};

template <DWORD Id>
CApiControlSet* MakeTreeTab(CMainControlSets*) {
  return new CTreeTab<Id>;
}

TEST(MainControlSetsTabs, SettingNodesOfTwoTabsAreOneChainFoundByName) {
  // 6003 is registered first, yet the chain must start with 6000, the order of the main table. Tab
  // 6001 has no setting nodes and must be passed over without breaking the chain.
  TabFactories factories{{6003, MakeTreeTab<6003>}, {6000, MakeTreeTab<6000>}, {6001, MakeBaseTab<6001>}};
  Host host;
  ASSERT_EQ(host.sets.GetCount(kSheetDocument), 3);
  // Declared outside the loop because the last check of the test looks at the head once more.
  TreeListNode* head = nullptr;
  for (int round = 0; round < 2; ++round) {  // asked again: the same chain, nothing doubled
    CTreeList* nodes = host.sets.GetSettingNodes();
    ASSERT_NE(nodes, nullptr);
    // Fetched again in each round, as the tabs build their lists anew and the old head is gone.
    head = nodes->GetHead();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(std::u16string(head->szName), u"Group 6000");
    ASSERT_NE(head->pNext, nullptr);
    EXPECT_EQ(std::u16string(head->pNext->szName), u"Group 6003");
    // The chain must end after the second group. A collection that appended to its earlier result
    // would show more groups in the second round.
    EXPECT_EQ(head->pNext->pNext, nullptr);
    // The search starts at the first tab's group and has to do two things: follow pNext into the
    // second tab's list and go down to the setting below the group.
    TreeListNode* found = CTreeList::FindItem(head, u"Setting 6003", false);
    ASSERT_NE(found, nullptr) << round;
    EXPECT_EQ(std::u16string(found->szValue), u"Value 6003");
    EXPECT_NE(CTreeList::FindItem(head, u"Setting 6000", false), nullptr);
  }
  // A DEVMODE change cuts the chain before the tabs hear of it; each list is
  // its own again.
  host.sets.DevModeChanged(&host.pd);
  // The nodes are still there, as no list has been rebuilt since, but the link between the two
  // tabs' groups has been cut. Left in place, it would point into another tab's list when that one
  // frees its nodes.
  EXPECT_EQ(head->pNext, nullptr);
}

TEST(MainControlSetsTabs, DevModeChangedReachesEveryTab) {
  TabFactories factories{{6000, MakeTestTab}, {6003, MakeBaseTab<6003>}};
  Host host;
  ASSERT_EQ(host.sets.GetCount(kSheetDocument), 2);
  // Replaces the DEVMODE after the tabs were made, so main blocks they already hold are out of
  // date until the collection passes the change on.
  host.pd.UseDevMode(mdtest::MakeDevMode());
  host.sets.DevModeChanged(&host.pd);
  for (INT i = 0; i < 2; ++i) {
    auto* tab = static_cast<CAPIMainControlSet*>(host.sets.GetControlSet(i, kSheetDocument));
    // Checked for a derived tab and for one straight from the base class, so that an override
    // which forgets the base's part would be noticed.
    EXPECT_EQ(tab->GetMainBlock(), host.pd.Main()) << i;
  }
}

}  // namespace
