// Common dialogs, help and themes: each call answered from the script and
// logged, cancelled without one; the OFN_ checks against real files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/commdlg.h"
#include "platform/fs.h"
#include "platform/htmlhelp.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "platform/uxtheme.h"
#include "platform/winuser.h"
#include "ui_commdlg_test_util.h"

namespace {

namespace stdfs = std::filesystem;

using UiCommDlg = uicommdlg_test::CommDlgTest;

// Keeps the order of the log, so one comparison checks both which calls were made and their
// sequence.
std::vector<std::string> Names(const std::vector<zv::ui::LoggedCall>& calls) {
  std::vector<std::string> out;
  for (const auto& c : calls) out.push_back(c.name);
  return out;
}

TEST_F(UiCommDlg, FileNamesAnsweredAndLogged) {
  char16_t file[MAX_PATH] = u"start.txt";
  OPENFILENAMEW o = Ofn(file, MAX_PATH, OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR);
  o.lpstrTitle = u"Pick";
  char16_t title[16];
  o.lpstrFileTitle = title;
  o.nMaxFileTitle = 16;
  // A script entry is whether it is accepted, the path, and optionally the filter index to write
  // back.
  zv::ui::ScriptFileDialogs({{true, u"C:\\dlg\\a.txt", 2}});
  ASSERT_TRUE(GetOpenFileNameW(&o));
  EXPECT_EQ(std::u16string(file), u"C:\\dlg\\a.txt");
  EXPECT_EQ(std::u16string(title), u"a.txt");
  // In C:\dlg\a.txt the name starts at index 7 and the extension, after the dot, at index 9.
  EXPECT_EQ(o.nFileOffset, 7);
  EXPECT_EQ(o.nFileExtension, 9);
  EXPECT_EQ(o.nFilterIndex, 2u);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  auto calls = zv::ui::ReadCallLog();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "GetOpenFileNameW");
  // The part before the arrow shows the values on entry, so "start.txt" appears although the
  // buffer has been overwritten by now. Flags 0x1008 are OFN_FILEMUSTEXIST with OFN_NOCHANGEDIR.
  EXPECT_EQ(calls[0].args, "owner 0x0, flags 0x1008, title \"Pick\", file \"start.txt\", dir \"\" -> \"C:\\dlg\\a.txt\"");

  // No script: cancelled, the buffer untouched, no error.
  zv::ui::ClearCallLog();
  // The same structure is used again, so the buffer still holds the path from the first call, and
  // that is what must survive the cancel.
  EXPECT_FALSE(GetSaveFileNameW(&o));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(std::u16string(file), u"C:\\dlg\\a.txt");
  calls = zv::ui::ReadCallLog();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "GetSaveFileNameW");
  EXPECT_NE(calls[0].args.find("-> cancel"), std::string::npos);

  // A scripted cancel, the ANSI form, a default extension, a small buffer,
  // a wrong structure size.
  zv::ui::ScriptFileDialogs({{false, u""}});
  EXPECT_FALSE(GetOpenFileNameW(&o));
  char afile[MAX_PATH] = "";
  OPENFILENAMEA a{};
  a.lStructSize = sizeof a;
  a.lpstrFile = afile;
  a.nMaxFile = MAX_PATH;
  a.lpstrDefExt = "txt";
  a.Flags = OFN_NOCHANGEDIR;
  zv::ui::ScriptFileDialogs({{true, u"C:\\dlg\\caf\u00E9"}});
  ASSERT_TRUE(GetSaveFileNameA(&a));
  // The answer is converted to a single-byte code page, where é is the one byte E9, and only then
  // is it measured: the extension starts at byte 12. In UTF-8 it would be 13.
  EXPECT_EQ(std::string(afile), "C:\\dlg\\caf\xE9.txt");
  EXPECT_EQ(a.nFileExtension, 12);
  // A default extension given with its dot is added once.
  a.lpstrDefExt = ".bmp";
  zv::ui::ScriptFileDialogs({{true, u"C:\\dlg\\pic"}});
  ASSERT_TRUE(GetSaveFileNameA(&a));
  EXPECT_EQ(std::string(afile), "C:\\dlg\\pic.bmp");
  // Six characters cannot hold the 12 of C:\dlg\a.txt with its terminator. The call then fails and
  // puts the size it needs, 12 + 1 = 13, into the first two bytes of the buffer in place of any
  // text.
  char16_t tiny[6];
  OPENFILENAMEW t = Ofn(tiny, 6, OFN_NOCHANGEDIR);
  zv::ui::ScriptFileDialogs({{true, u"C:\\dlg\\a.txt"}});
  EXPECT_FALSE(GetOpenFileNameW(&t));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  WORD need;
  std::memcpy(&need, tiny, 2);
  EXPECT_EQ(need, 13);
  // A copy, so that only the size is wrong and the rest of the structure is known to work.
  OPENFILENAMEW bad = o;
  bad.lStructSize = 40;
  EXPECT_FALSE(GetOpenFileNameW(&bad));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
}

TEST_F(UiCommDlg, FlagsAreCheckedAgainstRealFiles) {
  struct Case {
    const char* what;
    bool save;
    DWORD flags;
    // Taken in turn: when a check refuses one, the next is tried as if the person had chosen
    // again, and running out of answers means cancel.
    std::vector<zv::ui::FileAnswer> answers;
    // Holds replies only for the Yes/No question about overwriting. The cases with a missing file
    // or folder script none, though each shows a box.
    std::vector<int> boxAnswers;
    bool ok;
    std::u16string chosen;
    // How many message boxes the case must have shown, counted over all its answers.
    size_t boxes;
  };
  const Case cases[] = {
      {"a missing file refused, the next answer taken", false, OFN_FILEMUSTEXIST,
       {{true, u"C:\\dlg\\none.txt"}, {true, u"C:\\dlg\\a.txt"}}, {}, true, u"C:\\dlg\\a.txt", 1},
      {"a missing file and nothing more: cancelled", false, OFN_FILEMUSTEXIST, {{true, u"C:\\dlg\\none.txt"}}, {},
       false, u"", 1},
      {"a missing file is fine without the flag", false, 0, {{true, u"C:\\dlg\\none.txt"}}, {}, true,
       u"C:\\dlg\\none.txt", 0},
      {"a missing folder refused", true, OFN_PATHMUSTEXIST, {{true, u"C:\\dlg\\nofolder\\x.txt"}}, {}, false, u"", 1},
      {"an existing folder passes", true, OFN_PATHMUSTEXIST, {{true, u"C:\\dlg\\sub\\x.txt"}}, {}, true,
       u"C:\\dlg\\sub\\x.txt", 0},
      {"overwrite: No asks again", true, OFN_OVERWRITEPROMPT, {{true, u"C:\\dlg\\a.txt"}, {true, u"C:\\dlg\\b.txt"}},
       {IDNO}, true, u"C:\\dlg\\b.txt", 1},
      {"overwrite: Yes replaces", true, OFN_OVERWRITEPROMPT, {{true, u"C:\\dlg\\a.txt"}}, {IDYES}, true,
       u"C:\\dlg\\a.txt", 1},
      {"a new file needs no prompt", true, OFN_OVERWRITEPROMPT, {{true, u"C:\\dlg\\new.txt"}}, {}, true,
       u"C:\\dlg\\new.txt", 0},
  };
  for (const Case& c : cases) {
    zv::msgbox::Clear();
    // Drops answers that an earlier case did not use; otherwise they would be taken first here.
    zv::ui::ClearCommonDialogScripts();
    zv::msgbox::ScriptAnswers(c.boxAnswers);
    zv::ui::ScriptFileDialogs(c.answers);
    char16_t file[MAX_PATH] = u"";
    OPENFILENAMEW o = Ofn(file, MAX_PATH, c.flags | OFN_NOCHANGEDIR);
    const BOOL r = c.save ? GetSaveFileNameW(&o) : GetOpenFileNameW(&o);
    EXPECT_EQ(r != FALSE, c.ok) << c.what;
    if (c.ok) {
      // The path is compared only on success; for a cancelled case the table's text is just a
      // filler.
      EXPECT_EQ(std::u16string(file), c.chosen) << c.what;
    }
    EXPECT_EQ(zv::msgbox::Shown().size(), c.boxes) << c.what;
  }
  // The box a missing file shows.
  zv::msgbox::Clear();
  zv::ui::ScriptFileDialogs({{true, u"C:\\dlg\\none.txt"}});
  char16_t file[MAX_PATH] = u"";
  OPENFILENAMEW o = Ofn(file, MAX_PATH, OFN_FILEMUSTEXIST);
  o.lpstrTitle = u"Load";
  // The only answer is refused and none follows, so the call ends as a cancel after showing the
  // box once.
  EXPECT_FALSE(GetOpenFileNameW(&o));
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].text, u"none.txt\r\nFile not found.\r\nCheck the file name and try again.");
  // The box carries the dialog's own title, so a caller's lpstrTitle shows there too.
  EXPECT_EQ(zv::msgbox::Shown()[0].caption, u"Load");
}

TEST_F(UiCommDlg, TheCurrentDirectoryFollowsUnlessNoChangeDir) {
  char16_t file[MAX_PATH] = u"";
  char16_t cwd[MAX_PATH];
  SetCurrentDirectoryW(u"C:\\dlg");
  OPENFILENAMEW o = Ofn(file, MAX_PATH, OFN_NOCHANGEDIR);
  // x.txt does not exist, but no flag asks for a check, so the answer passes and only the folder
  // matters.
  zv::ui::ScriptFileDialogs({{true, u"C:\\dlg\\sub\\x.txt"}});
  ASSERT_TRUE(GetSaveFileNameW(&o));
  GetCurrentDirectoryW(MAX_PATH, cwd);
  EXPECT_EQ(std::u16string(cwd), u"C:\\dlg");
  // The flag is the only thing changed between the two calls, so the move into sub can come from
  // nothing else.
  o.Flags = 0;
  zv::ui::ScriptFileDialogs({{true, u"C:\\dlg\\sub\\x.txt"}});
  ASSERT_TRUE(GetSaveFileNameW(&o));
  GetCurrentDirectoryW(MAX_PATH, cwd);
  EXPECT_EQ(std::u16string(cwd), u"C:\\dlg\\sub");
}

TEST_F(UiCommDlg, ColoursAndFonts) {
  COLORREF custom[16] = {};
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof cc;
  cc.lpCustColors = custom;
  cc.rgbResult = RGB(1, 2, 3);
  cc.Flags = CC_RGBINIT | CC_ANYCOLOR;
  zv::ui::ScriptColorDialogs({{true, RGB(10, 20, 30)}});
  ASSERT_TRUE(ChooseColorW(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30));
  EXPECT_FALSE(ChooseColorW(&cc));  // no script: cancelled
  // The cancel leaves the colour of the accepted call before it, not the initial RGB(1, 2, 3).
  EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30));
  CHOOSECOLORA ca{};
  ca.lStructSize = sizeof ca;
  // Everything but the size is zero, so lpCustColors is null, which is refused even though no
  // custom colours are asked for.
  EXPECT_FALSE(ChooseColorA(&ca));  // no custom colours
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));

  LOGFONTW lf{};
  // Twelve bytes are the five letters and the terminator, at two bytes each.
  std::memcpy(lf.lfFaceName, u"Arial", 12);
  CHOOSEFONTW cf{};
  cf.lStructSize = sizeof cf;
  cf.lpLogFont = &lf;
  cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
  // In order: accepted, face, height, size in tenths of a point, weight, italic, colour. Each
  // shows up in one of the checks below, the colour through CF_EFFECTS.
  zv::ui::ScriptFontDialogs({{true, u"Courier New", -16, 120, 700, true, RGB(255, 0, 0)}});
  ASSERT_TRUE(ChooseFontW(&cf));
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(lf.lfFaceName)), u"Courier New");
  EXPECT_EQ(lf.lfHeight, -16);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(cf.iPointSize, 120);
  EXPECT_EQ(cf.rgbColors, RGB(255, 0, 0));
  EXPECT_FALSE(ChooseFontW(&cf));
  const auto calls = zv::ui::ReadCallLog();
  // Four names for five calls: the ChooseColorA that failed its check is not logged, while
  // cancelled dialogs are.
  EXPECT_EQ(Names(calls), (std::vector<std::string>{"ChooseColorW", "ChooseColorW", "ChooseFontW", "ChooseFontW"}));
  // The colours print with blue in the high byte, so RGB(10, 20, 30) is 0x1e140a. Flags 0x101 are
  // CC_RGBINIT with CC_ANYCOLOR.
  EXPECT_EQ(calls[0].args, "owner 0x0, flags 0x101, initial 0x30201 -> 0x1e140a");
  EXPECT_EQ(calls[2].args, "owner 0x0, flags 0x141, initial \"Arial\" -> \"Courier New\" 120");
  EXPECT_NE(calls[3].args.find("-> cancel"), std::string::npos);
}

TEST_F(UiCommDlg, BrowseForFolderTellsTheCallback) {
  uicommdlg_test::BrowseLog log;
  char16_t name[MAX_PATH];
  BROWSEINFOW bi{};
  bi.lpszTitle = u"Where?";
  bi.pszDisplayName = name;
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  bi.lpfn = uicommdlg_test::Browse;
  bi.lParam = reinterpret_cast<LPARAM>(&log);
  // The scripted folder is announced to the callback as a selection before the call returns, as a
  // person's click would be.
  zv::ui::ScriptFolderDialogs({{true, u"C:\\dlg\\sub"}});
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
  ASSERT_NE(pidl, nullptr);
  char16_t path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListW(pidl, path));
  EXPECT_EQ(std::u16string(path), u"C:\\dlg\\sub");
  EXPECT_EQ(std::u16string(name), u"sub");
  CoTaskMemFree(pidl);
  EXPECT_EQ(log.seen, (std::vector<std::string>{"INITIALIZED", "SELCHANGED C:\\dlg\\sub"}));
  // Without a script: told of the start only, and null.
  log.seen.clear();
  // The callback must still hear that the dialog started, because it may set up its state there;
  // no selection follows, since nothing was picked.
  EXPECT_EQ(SHBrowseForFolderW(&bi), nullptr);
  EXPECT_EQ(log.seen, (std::vector<std::string>{"INITIALIZED"}));
  const auto calls = zv::ui::ReadCallLog();
  ASSERT_EQ(calls.size(), 2u);
  // The selection in the log is the folder the callback asked for at the start, a different one
  // from the folder answered.
  EXPECT_EQ(calls[0].args, "owner 0x0, flags 0x41, title \"Where?\", selection \"C:\\dlg\" -> \"C:\\dlg\\sub\"");
  EXPECT_NE(calls[1].args.find("-> cancel"), std::string::npos);
  // Item lists not of ours are refused.
  const BYTE foreign[] = {4, 0, 1, 2, 0, 0};
  EXPECT_FALSE(SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(foreign), path));
}

TEST_F(UiCommDlg, HelpCallsAreRecorded) {
  // Pairs of control id and help id, ended by a pair of zeros. The log prints them as 1001:5001
  // 1002:5002 and leaves out the end.
  const DWORD ids[] = {1001, 5001, 1002, 5002, 0, 0};
  // A made-up handle: the call is recorded with its value, and no such window has to exist.
  HWND ctl = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
  EXPECT_TRUE(WinHelpW(ctl, u"C:\\h\\drv.hlp", HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(ids)));
  EXPECT_TRUE(WinHelpA(nullptr, "drv.hlp", HELP_CONTEXT, 77));
  // No help window is opened unless a test asks for it, so HtmlHelp returns null here, and callers
  // must be able to live with that.
  EXPECT_EQ(HtmlHelpW(nullptr, u"C:\\h\\drv.chm", HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>(u"page.htm")),
            nullptr);
  EXPECT_EQ(HtmlHelpA(nullptr, "drv.chm", HH_HELP_CONTEXT, 15), nullptr);
  HH_POPUPW pop{};
  // The structure states its own size, and the command reads it through the last argument as a
  // pointer, not as an id.
  pop.cbStruct = sizeof pop;
  pop.pszText = u"Tip";
  HtmlHelpW(nullptr, nullptr, HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&pop));
  const std::vector<zv::ui::LoggedCall> want = {
      {"WinHelpW", "window 0x1234, file \"C:\\h\\drv.hlp\", command 0xc, ids 1001:5001 1002:5002"},
      {"WinHelpA", "window 0x0, file \"drv.hlp\", command 0x1, id 77"},
      {"HtmlHelpW", "caller 0x0, file \"C:\\h\\drv.chm\", command 0x0, topic \"page.htm\""},
      {"HtmlHelpA", "caller 0x0, file \"drv.chm\", command 0xf, id 15"},
      {"HtmlHelpW", "caller 0x0, file \"\", command 0xe, popup id 0 text \"Tip\""},
  };
  // Compares the whole log, so a call recorded twice or out of order fails as well as a wrong
  // text.
  EXPECT_EQ(zv::ui::ReadCallLog(), want);
  // A test may say a help window opens.
  zv::ui::SetHtmlHelpOpensWindows(true);
  HWND w = HtmlHelpW(nullptr, u"drv.chm", HH_DISPLAY_TOPIC, 0);
  EXPECT_TRUE(IsWindow(w));
  EXPECT_EQ(HtmlHelpW(nullptr, nullptr, HH_CLOSE_ALL, 0), nullptr);
  // The switch is shared by the process, so it goes back to false before the next test counts on
  // null.
  zv::ui::SetHtmlHelpOpensWindows(false);
  // The test got a real window and ends it itself, without relying on HH_CLOSE_ALL to have done
  // so.
  DestroyWindow(w);
}

TEST_F(UiCommDlg, ThemesFollowTheSettingAndAreRecorded) {
  EXPECT_TRUE(IsAppThemed());
  EXPECT_TRUE(IsThemeActive());
  // The setting is changed between the queries, so the answer must be looked up each time and not
  // kept from the first call.
  zv::settings::Set("UiThemed", "0");
  EXPECT_FALSE(IsAppThemed());
  EXPECT_FALSE(IsThemeActive());
  zv::settings::Set("UiThemed", "true");
  EXPECT_TRUE(IsAppThemed());
  // Removes the override, so later tests see the default again.
  zv::settings::Clear("UiThemed");
  HWND h = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x20));
  // Zero is S_OK: the theme calls succeed for a handle that is no real window.
  EXPECT_EQ(SetWindowTheme(h, u"Explorer", nullptr), 0);
  // ETDT_ENABLETAB is two flags joined, 0x2 to enable and 0x4 for the tab texture, and is logged
  // as 0x6.
  EXPECT_EQ(EnableThemeDialogTexture(h, ETDT_ENABLETAB), 0);
  EXPECT_TRUE(MessageBeep(MB_ICONWARNING));
  const std::vector<zv::ui::LoggedCall> want = {
      {"SetWindowTheme", "0x20, \"Explorer\", null"},
      {"EnableThemeDialogTexture", "0x20, 0x6"},
      {"MessageBeep", "0x30"},
  };
  // Only the calls that would change or sound something are listed; the queries IsAppThemed and
  // IsThemeActive leave no entry.
  EXPECT_EQ(zv::ui::ReadCallLog(), want);
}

}  // namespace
