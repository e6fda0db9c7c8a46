// The platform's own common dialogs, shown when a person answers (here the
// test, through the driver, with the headless port pretending a presenter
// runs): what they list, how they move between folders, the caller's checks
// before they end, and the answers written back and logged.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/commdlg.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_listbox.h"
#include "ui_commdlg_test_util.h"
#include "ui_dialog_test_util.h"

namespace {

namespace stdfs = std::filesystem;

// The dialogs' items.
constexpr int kFolderEdit = 0x47E, kEntries = 0x460, kNameEdit = 0x480, kTypeList = 0x470;
// kBasic and kCustom are the first ids of two runs of swatches. The basic colours stand eight to a
// row, so row 1, column 5 is kBasic + 8 + 5; custom swatch n is kCustom + n and shows entry n of
// the caller's array.
constexpr int kBasic = 0x500, kCustom = 0x540, kRed = 0x561, kGreen = 0x562, kBlue = 0x563, kAddCustom = 0x564;
// kFaces has the same value as kTypeList above. Ids need to be unique only within one dialog, so
// each must be used with the dialog it belongs to.
constexpr int kFaces = 0x470, kStyles = 0x471, kSize = 0x472, kSizes = 0x473;
constexpr int kFolders = 0x3741, kStatus = 0x3743;

class UiCommDlgShown : public uicommdlg_test::CommDlgTest {
 protected:
  // C:\dlg holds b.log too, and sub holds c.txt; the tests start there.
  void SetUp() override {
    // The base comes first, because host_ is used right after it; files written there are what the
    // dialogs list under C:\dlg.
    CommDlgTest::SetUp();
    std::ofstream(host_ / "b.log") << "b";
    std::ofstream(host_ / "sub" / "c.txt") << "c";
    SetCurrentDirectoryW(u"C:\\dlg");
    // From here an unscripted call shows its dialog instead of being cancelled at once. TearDown
    // must switch this off again, or a later test with no script would wait for an answer.
    zv::ui::PretendPersonAnswers(true);
  }
  void TearDown() override {
    zv::ui::PretendPersonAnswers(false);
    CommDlgTest::TearDown();
  }

  // Runs `act` on the dialog of the caption once the call shows it, then
  // makes the call; a dialog `act` leaves open is cancelled so the test
  // never waits on it.
  template <class Call>
  auto WithDialog(const std::u16string& caption, std::function<void(HWND)> act, Call call) {
    // The call blocks in its own modal loop, so the work on the dialog has to be queued before the
    // call is made and runs from inside that loop.
    zv::ui::InLoop loop;
    bool shown = false;
    loop.Then([&] {
      HWND dlg = zv::ui::FindByCaption(caption);
      shown = dlg != nullptr;
      if (!dlg) return;
      // An ASSERT that fails in act returns from act alone, so control still reaches EndDialog and
      // the call can return.
      act(dlg);
      // This also runs after act has pressed OK. The tests then expect the call to succeed, so the
      // first result given to a dialog must stand against this later IDCANCEL.
      EndDialog(dlg, IDCANCEL);
    });
    auto result = call();
    // Without this check, a call that answered without showing anything would skip all the
    // expectations in act and could still pass.
    EXPECT_TRUE(shown) << "no dialog \"" << zv::Utf16ToUtf8(caption) << "\" came up";
    return result;
  }

  static OPENFILENAMEW Ofn(char16_t* file, DWORD flags) {
    // OFN_NOCHANGEDIR keeps the current directory at C:\dlg, so each case of a table starts in the
    // same folder. Filters are pairs of label and pattern, numbered from 1, so "Logs and text" is
    // 2. Its *.TXT in capitals must still match a.txt.
    return CommDlgTest::Ofn(file, MAX_PATH, flags | OFN_NOCHANGEDIR,
                            u"Text\0*.txt\0Logs and text\0*.log;*.TXT\0All\0*.*\0");
  }
};

HWND Item(HWND dlg, int id) { return GetDlgItem(dlg, id); }

// Replaces an edit's text as a person does: a click into it, the old text
// gone, the new one typed.
void TypeInto(HWND edit, const std::u16string& text) {
  // The click gives the edit the focus, and typed characters go to the focused window, so it must
  // precede Type.
  zv::ui::Click(edit);
  SetWindowTextW(edit, u"");
  zv::ui::Type(text);
}

void DoubleClickListItem(HWND list, const std::u16string& text) {
  const int i = zv::ui::FindListItem(list, text);
  // A missing item ends only this helper; the calling test carries on, with the failure recorded.
  ASSERT_GE(i, 0) << zv::Utf16ToUtf8(text);
  RECT r{};
  // The rectangle comes back in the list's client coordinates; its middle is the point clicked.
  SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
  zv::ui::DoubleClick(list, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// A key through the dialog's keys, as its modal loop takes it.
void Key(HWND dlg, BYTE vk) {
  zv::ui::KeyDown(vk);
  zv::ui::KeyUp(vk);
  // Pumping through the dialog is what turns Enter into the default button and Escape into Cancel.
  uidlg_test::PumpDialog(dlg);
}

// Lets an expected list be written inside a macro: the commas sit within the parentheses of the
// call, so the preprocessor does not split them into separate arguments.
std::vector<std::u16string> Texts(std::initializer_list<const char16_t*> l) { return {l.begin(), l.end()}; }

TEST_F(UiCommDlgShown, SaveListsTheFolderByTypeAndTakesTheTypedName) {
  char16_t file[MAX_PATH] = u"";
  OPENFILENAMEW o = Ofn(file, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
  o.lpstrDefExt = u"txt";
  const BOOL ok = WithDialog(u"Save As", [](HWND dlg) {
    EXPECT_EQ(zv::ui::Text(Item(dlg, kFolderEdit)), u"C:\\dlg");
    // Folders come first, in brackets, and the parent counts as one. b.log is in the folder too,
    // but the first filter hides it until the type is changed below.
    EXPECT_EQ(zv::ui::ListItems(Item(dlg, kEntries)), Texts({u"[..]", u"[sub]", u"a.txt"}));
    EXPECT_EQ(zv::ui::ListItems(Item(dlg, kTypeList)), Texts({u"Text", u"Logs and text", u"All"}));
    EXPECT_EQ(zv::ui::Focus(), Item(dlg, kNameEdit));
    ASSERT_TRUE(zv::ui::SelectListItem(Item(dlg, kTypeList), u"Logs and text"));
    EXPECT_EQ(zv::ui::ListItems(Item(dlg, kEntries)), Texts({u"[..]", u"[sub]", u"a.txt", u"b.log"}));
    TypeInto(Item(dlg, kNameEdit), u"report");
    zv::ui::Click(Item(dlg, IDOK));
  }, [&] { return GetSaveFileNameW(&o); });
  ASSERT_TRUE(ok);
  // "report" has no extension, so lpstrDefExt supplies .txt, although the filter then selected
  // begins with *.log.
  EXPECT_EQ(std::u16string(file), u"C:\\dlg\\report.txt");
  // The offset of the name in the full path: "C:\dlg\" is 7 characters long, so "report.txt"
  // starts at 7.
  EXPECT_EQ(o.nFileOffset, 7);
  EXPECT_EQ(o.nFilterIndex, 2u);
  // OFN_OVERWRITEPROMPT is set, but no report.txt exists, so nothing is asked.
  EXPECT_TRUE(zv::msgbox::Shown().empty());
  const auto calls = zv::ui::ReadCallLog();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "GetSaveFileNameW");
  EXPECT_NE(calls[0].args.find("-> \"C:\\dlg\\report.txt\""), std::string::npos) << calls[0].args;
}

// Each case types its names one after the other into a single dialog. Every name but the last must
// leave the dialog open, and the last must close it with the chosen path.
TEST_F(UiCommDlgShown, OkRunsTheCallersChecksAndKeepsTheDialogOpenOnARefusal) {
  struct Case {
    const char* what;
    bool save;
    DWORD flags;
    std::vector<std::u16string> typed;  // each typed as the name, then OK
    // One answer for each message box the case should raise; an answer left over fails the case.
    std::vector<int> boxAnswers;
    std::u16string chosen;
    std::vector<std::u16string> boxTexts;
  };
  const Case cases[] = {
      {"a missing file is refused, an existing one taken", false, OFN_FILEMUSTEXIST,
       {u"none.txt", u"a.txt"}, {IDOK}, u"C:\\dlg\\a.txt",
       {u"none.txt\r\nFile not found.\r\nCheck the file name and try again."}},
      {"No to replacing keeps it open", true, OFN_OVERWRITEPROMPT, {u"a.txt", u"new.txt"}, {IDNO},
       u"C:\\dlg\\new.txt", {u"a.txt already exists.\r\nDo you want to replace it?"}},
      {"Yes replaces", true, OFN_OVERWRITEPROMPT, {u"a.txt"}, {IDYES}, u"C:\\dlg\\a.txt",
       {u"a.txt already exists.\r\nDo you want to replace it?"}},
      {"a missing folder is refused", true, OFN_PATHMUSTEXIST, {u"nofolder\\x.txt", u"sub\\x.txt"}, {IDOK},
       u"C:\\dlg\\sub\\x.txt",
       {u"C:\\dlg\\nofolder\\x.txt\r\nPath does not exist.\r\nCheck the path and try again."}},
      {"a folder's name goes into it", false, OFN_FILEMUSTEXIST, {u"sub", u"c.txt"}, {}, u"C:\\dlg\\sub\\c.txt", {}},
      {"a full path is taken as it is", false, OFN_FILEMUSTEXIST, {u"C:\\dlg\\sub\\c.txt"}, {},
       u"C:\\dlg\\sub\\c.txt", {}},
  };
  for (const Case& c : cases) {
    zv::msgbox::Clear();
    zv::ui::ClearCallLog();
    // Boxes and answers are cleared before the new answers go in, so that a case that went wrong
    // cannot hand its leftovers to the next.
    zv::msgbox::ScriptAnswers(c.boxAnswers);
    char16_t file[MAX_PATH] = u"";
    OPENFILENAMEW o = Ofn(file, c.flags);
    std::vector<bool> openAfter;
    const BOOL ok = WithDialog(c.save ? u"Save As" : u"Open", [&](HWND dlg) {
      for (const std::u16string& name : c.typed) {
        TypeInto(Item(dlg, kNameEdit), name);
        Key(dlg, VK_RETURN);  // the default button, OK
        // Noted straight after each Enter, while the dialog's loop is still running; once the call
        // has returned, there would be no telling which name closed it.
        openAfter.push_back(IsWindowVisible(dlg) != FALSE);
      }
    }, [&] { return c.save ? GetSaveFileNameW(&o) : GetOpenFileNameW(&o); });
    EXPECT_TRUE(ok) << c.what;
    EXPECT_EQ(std::u16string(file), c.chosen) << c.what;
    // For two typed names the expected record is {true, false}; for one it is just {false}.
    std::vector<bool> wantOpen(c.typed.size(), true);
    wantOpen.back() = false;
    EXPECT_EQ(openAfter, wantOpen) << c.what;
    std::vector<std::u16string> boxes;
    for (const auto& r : zv::msgbox::Shown()) boxes.push_back(r.text);
    EXPECT_EQ(boxes, c.boxTexts) << c.what;
    EXPECT_EQ(zv::msgbox::PendingAnswers(), 0u) << c.what;
  }
}

TEST_F(UiCommDlgShown, FoldersAreEnteredByDoubleClickOrPathAndCancelAnswersFalse) {
  // The buffer's text goes in as the first name shown, and must come back unchanged after the
  // cancel, whatever was clicked in between.
  char16_t file[MAX_PATH] = u"start.txt";
  OPENFILENAMEW o = Ofn(file, OFN_FILEMUSTEXIST);
  // The caller's title replaces the standard caption, so WithDialog has to look for "Load".
  o.lpstrTitle = u"Load";
  zv::msgbox::ScriptAnswers({IDOK});  // the person's answer to the missing folder's box
  const BOOL ok = WithDialog(u"Load", [](HWND dlg) {
    EXPECT_EQ(zv::ui::Text(Item(dlg, kNameEdit)), u"start.txt");
    HWND list = Item(dlg, kEntries);
    DoubleClickListItem(list, u"[sub]");
    EXPECT_EQ(zv::ui::Text(Item(dlg, kFolderEdit)), u"C:\\dlg\\sub");
    EXPECT_EQ(zv::ui::ListItems(list), Texts({u"[..]", u"c.txt"}));
    // A click on a file names it.
    ASSERT_TRUE(zv::ui::SelectListItem(list, u"c.txt"));
    EXPECT_EQ(zv::ui::Text(Item(dlg, kNameEdit)), u"c.txt");
    DoubleClickListItem(list, u"[..]");
    EXPECT_EQ(zv::ui::Text(Item(dlg, kFolderEdit)), u"C:\\dlg");
    // A path typed where the folder shows, then Enter.
    TypeInto(Item(dlg, kFolderEdit), u"C:\\dlg\\sub");
    // With the focus in the folder edit, Enter moves to the typed folder and does not act as OK on
    // the file name.
    Key(dlg, VK_RETURN);
    EXPECT_EQ(zv::ui::ListItems(list), Texts({u"[..]", u"c.txt"}));
    // One that does not exist is refused; the folder shown stays.
    TypeInto(Item(dlg, kFolderEdit), u"C:\\nowhere");
    Key(dlg, VK_RETURN);
    EXPECT_EQ(zv::ui::Text(Item(dlg, kFolderEdit)), u"C:\\dlg\\sub");
    // A pattern typed as the name lists what it matches.
    TypeInto(Item(dlg, kNameEdit), u"*.nothing");
    Key(dlg, VK_RETURN);
    // The pattern narrows the files only; the way up to the parent stays listed.
    EXPECT_EQ(zv::ui::ListItems(list), Texts({u"[..]"}));
    EXPECT_TRUE(IsWindowVisible(dlg));
    zv::ui::Click(Item(dlg, IDCANCEL));
  }, [&] { return GetOpenFileNameW(&o); });
  EXPECT_FALSE(ok);
  // The refused folder was handled inside the dialog, so the call as a whole counts as a plain
  // cancel with no error code.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(std::u16string(file), u"start.txt");
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].text, u"C:\\nowhere\r\nPath does not exist.\r\nCheck the path and try again.");
  const auto calls = zv::ui::ReadCallLog();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].args.find("-> cancel"), std::string::npos);
}

TEST_F(UiCommDlgShown, TheColourChooserTakesSwatchesAndTypedValues) {
  COLORREF custom[16] = {};
  // One entry differs from black at an index other than 0, so that reading swatch 5 proves the
  // array is mapped in order.
  custom[5] = RGB(9, 8, 7);
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof cc;
  cc.lpCustColors = custom;
  cc.rgbResult = RGB(1, 2, 3);
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  const BOOL ok = WithDialog(u"Color", [](HWND dlg) {
    // Reads the three edits afresh at each call, so it can be used after every click to see what
    // the swatch put there.
    auto values = [dlg] {
      return std::vector<std::u16string>{zv::ui::Text(Item(dlg, kRed)), zv::ui::Text(Item(dlg, kGreen)),
                                         zv::ui::Text(Item(dlg, kBlue))};
    };
    EXPECT_EQ(values(), Texts({u"1", u"2", u"3"}));
    zv::ui::Click(Item(dlg, kBasic + 8 + 5));  // the second row's blue
    EXPECT_EQ(values(), Texts({u"0", u"0", u"255"}));
    // Loads 9, 8, 7. Only red and blue are typed over below, so green keeps its 8 from this
    // swatch.
    zv::ui::Click(Item(dlg, kCustom + 5));
    EXPECT_EQ(values(), Texts({u"9", u"8", u"7"}));
    TypeInto(Item(dlg, kRed), u"128");
    TypeInto(Item(dlg, kBlue), u"999");  // three digits at most, 255 at most
    // The first colour added goes into custom entry 0, and entry 5 must not move.
    zv::ui::Click(Item(dlg, kAddCustom));
    zv::ui::Click(Item(dlg, IDOK));
  }, [&] { return ChooseColorW(&cc); });
  ASSERT_TRUE(ok);
  // The typed 999 has been brought down to 255, while 128 and 8 pass as they are.
  EXPECT_EQ(cc.rgbResult, RGB(128, 8, 255));
  EXPECT_EQ(custom[0], RGB(128, 8, 255));
  EXPECT_EQ(custom[5], RGB(9, 8, 7));
  // Cancel: nothing changes.
  const BOOL again = WithDialog(u"Color", [](HWND dlg) {
    zv::ui::Click(Item(dlg, kBasic));
    // Changes the dialog's own custom colours only. The caller's array may be written on OK alone,
    // so entry 0 must still hold the earlier colour after Escape.
    zv::ui::Click(Item(dlg, kAddCustom));
    Key(dlg, VK_ESCAPE);
  }, [&] { return ChooseColorW(&cc); });
  EXPECT_FALSE(again);
  EXPECT_EQ(cc.rgbResult, RGB(128, 8, 255));
  EXPECT_EQ(custom[0], RGB(128, 8, 255));
  const auto calls = zv::ui::ReadCallLog();
  ASSERT_EQ(calls.size(), 2u);
  // A COLORREF holds blue, green, red from the high byte down: RGB(1, 2, 3) prints as 0x30201 and
  // RGB(128, 8, 255) as 0xff0880. Flags 0x3 are CC_RGBINIT with CC_FULLOPEN.
  EXPECT_EQ(calls[0].args, "owner 0x0, flags 0x3, initial 0x30201 -> 0xff0880");
  EXPECT_NE(calls[1].args.find("-> cancel"), std::string::npos);
}

TEST_F(UiCommDlgShown, TheFontChooserListsTheInstalledFacesAndKeepsToTheSizeLimits) {
  // The faces the platform lists.
  std::vector<std::u16string> faces;
  {
    HDC dc = GetDC(nullptr);
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(
        dc, &all,
        [](const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM l) {
          auto* out = reinterpret_cast<std::vector<std::u16string>*>(l);
          std::u16string f(reinterpret_cast<const char16_t*>(lf->lfFaceName));
          // Names starting with @ are the variants for vertical text, which the test does not
          // require the dialog to list.
          if (f[0] != u'@') out->push_back(f);
          // Any value but zero goes on with the enumeration; zero would stop it at the first face.
          return 1;
        },
        reinterpret_cast<LPARAM>(&faces), 0);
    ReleaseDC(nullptr, dc);
  }
  // The test starts on the first face and picks the last, so it needs at least two entries.
  ASSERT_GE(faces.size(), 2u);
  const std::u16string first = faces.front(), chosen = faces.back();
  LOGFONTW lf{};
  // lfFaceName holds 32 characters. At most 31 are copied, two bytes each, and the zeroed
  // structure supplies the terminator.
  std::memcpy(lf.lfFaceName, first.c_str(), std::min<size_t>(first.size(), 31) * 2);
  lf.lfHeight = -13;  // 10 points at 96 dpi
  CHOOSEFONTW cf{};
  cf.lStructSize = sizeof cf;
  cf.lpLogFont = &lf;
  cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE | CF_EFFECTS;
  // With CF_LIMITSIZE both ends count as allowed: the size list must run from 8 to 12, and 12
  // itself is accepted below.
  cf.nSizeMin = 8;
  cf.nSizeMax = 12;
  cf.rgbColors = RGB(0, 0, 128);
  zv::msgbox::ScriptAnswers({IDOK});  // the person's answer to the size's box
  const BOOL ok = WithDialog(u"Font", [&](HWND dlg) {
    HWND faceList = Item(dlg, kFaces);
    const std::vector<std::u16string> listed = zv::ui::ListItems(faceList);
    for (const auto& f : faces)
      EXPECT_NE(std::find(listed.begin(), listed.end(), f), listed.end()) << zv::Utf16ToUtf8(f);
    EXPECT_EQ(zv::ui::ListSelection(faceList), std::vector<int>{zv::ui::FindListItem(faceList, first)});
    EXPECT_EQ(zv::ui::Text(Item(dlg, kSize)), u"10");
    EXPECT_EQ(zv::ui::ListItems(Item(dlg, kSizes)), Texts({u"8", u"9", u"10", u"11", u"12"}));
    ASSERT_TRUE(zv::ui::SelectListItem(faceList, chosen));
    ASSERT_TRUE(zv::ui::SelectListItem(Item(dlg, kStyles), u"Bold Italic"));
    TypeInto(Item(dlg, kSize), u"14");
    zv::ui::Click(Item(dlg, IDOK));
    // The refused size raises the box scripted above and leaves the dialog up, so the same call
    // can go on to a valid size.
    EXPECT_TRUE(IsWindowVisible(dlg)) << "14 points is past the limit";
    ASSERT_TRUE(zv::ui::SelectListItem(Item(dlg, kSizes), u"12"));
    EXPECT_EQ(zv::ui::Text(Item(dlg, kSize)), u"12");
    zv::ui::Click(Item(dlg, IDOK));
  }, [&] { return ChooseFontW(&cf); });
  ASSERT_TRUE(ok);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(lf.lfFaceName)), chosen.substr(0, 31));
  // 12 points at 96 dpi are 12 * 96 / 72 = 16 pixels; the minus sign means character height.
  // iPointSize below counts tenths of a point, hence 120.
  EXPECT_EQ(lf.lfHeight, -16);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(cf.iPointSize, 120);
  // The test never touches the colour, so the one passed in has to come back.
  EXPECT_EQ(cf.rgbColors, RGB(0, 0, 128));
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].text, u"Size must be between 8 and 12 points.");
}

TEST_F(UiCommDlgShown, TheFolderBrowserTellsTheCallbackOfEachSelection) {
  // Starts the process in sub, away from the folder expected first, so the opening list shows that
  // the callback's choice wins over the current directory.
  SetCurrentDirectoryW(u"C:\\dlg\\sub");
  uicommdlg_test::BrowseLog log;
  char16_t name[MAX_PATH];
  BROWSEINFOW bi{};
  bi.lpszTitle = u"Where?";
  bi.pszDisplayName = name;
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
  bi.lpfn = uicommdlg_test::Browse;
  // Handed back to the callback with each message; this is how it finds the log to write to.
  bi.lParam = reinterpret_cast<LPARAM>(&log);
  PIDLIST_ABSOLUTE pidl = WithDialog(u"Browse For Folder", [](HWND dlg) {
    EXPECT_EQ(zv::ui::Text(Item(dlg, IDOK)), u"&Use");
    EXPECT_EQ(zv::ui::Text(Item(dlg, kStatus)), u"Pick a folder");
    EXPECT_NE(zv::ui::FindByText(dlg, u"Where?"), nullptr);
    HWND list = Item(dlg, kFolders);
    EXPECT_EQ(zv::ui::ListItems(list), Texts({u"..", u"sub"})) << "the callback's selection is listed";
    ASSERT_TRUE(zv::ui::SelectListItem(list, u"sub"));
    // The list shows what is inside C:\dlg, so ".." leads to C:\, where "dlg" is the entry that
    // leads back.
    DoubleClickListItem(list, u"..");
    DoubleClickListItem(zv::ui::FindById(dlg, kFolders), u"dlg");
    zv::ui::Click(Item(dlg, IDOK));
  }, [&] { return SHBrowseForFolderW(&bi); });
  ASSERT_NE(pidl, nullptr);
  char16_t path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListW(pidl, path));
  EXPECT_EQ(std::u16string(path), u"C:\\dlg");
  EXPECT_EQ(std::u16string(name), u"dlg");
  // The caller owns the returned item list and has to free it with the COM allocator.
  CoTaskMemFree(pidl);
  // One entry per step: selecting sub, going up to C:\, going down into dlg. The folder chosen by
  // the callback at the start is not reported back to it.
  EXPECT_EQ(log.seen, (std::vector<std::string>{"INITIALIZED", "SELCHANGED C:\\dlg\\sub", "SELCHANGED C:\\",
                                                "SELCHANGED C:\\dlg"}));
  const auto calls = zv::ui::ReadCallLog();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, "owner 0x0, flags 0x5, title \"Where?\" -> \"C:\\dlg\"");
}

// SetUp has already turned on the pretended person, so both ways of answering are open here, and
// the script has to win for an accepted dialog and for a cancelled one.
TEST_F(UiCommDlgShown, AScriptedAnswerStillComesFirst) {
  zv::ui::ScriptFileDialogs({{true, u"C:\\dlg\\a.txt"}});
  zv::ui::ScriptColorDialogs({{false, 0}});
  // A dialog shown would be cancelled here.
  zv::ui::InLoop loop;
  bool shown = false;
  loop.Then([&] {
    // Looks for both dialogs. Should one come up after all, it is ended here, so the test fails at
    // the last check instead of hanging.
    for (const char16_t* caption : {u"Open", u"Color"})
      if (HWND d = zv::ui::FindByCaption(caption)) {
        shown = true;
        EndDialog(d, IDCANCEL);
      }
  });
  char16_t file[MAX_PATH] = u"";
  OPENFILENAMEW o = Ofn(file, OFN_FILEMUSTEXIST);
  EXPECT_TRUE(GetOpenFileNameW(&o));
  EXPECT_EQ(std::u16string(file), u"C:\\dlg\\a.txt");
  COLORREF custom[16] = {};
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof cc;
  cc.lpCustColors = custom;
  EXPECT_FALSE(ChooseColorW(&cc));
  EXPECT_FALSE(shown);
}

}  // namespace
