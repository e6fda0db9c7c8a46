// Help of the job-time dialogs: the compiled help file by language and
// series with the English fallback, the web-help program first (the
// recorder installed as ZvWebHelp.exe), then the HTML help viewer; and the
// help requests of the list dialogs and of the user-box, private-print and
// job-storage prompt.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../../framework/tests/debug_switch_support.h"
#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "job_dialog_fixture.h"
#include "job_dialog_script.h"
#include "platform/htmlhelp.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "ui/job_dialog_help.h"
#include "ui/job_list_dialogs.h"
#include "ui/print_option_ubox_dlg.h"

namespace {

using jobdlg_test::DialogScript;
using jobdlg_test::JobDialogTest;

// The GO series of help files.
constexpr ModelHeaderFlag kGoSeries = model_header::kSecondHelpSeries;

// The language part of the help file names. A name is "VQG", the series letter K or O, the code
// and "84.CHM": K and DE give VQGKDE84.CHM. With 24 codes and two series there are 48 files.
const char* const kCodes[] = {"AR", "CZ", "DA", "DE", "GR", "EN", "ES", "FI", "FR", "HE", "HU", "IT",
                              "JP", "KO", "NL", "NO", "PO", "PT", "RO", "RU", "SW", "TU", "CS", "CT"};

// Each test asks for help and then looks at two traces: Viewer reads the HTML help calls from the
// call log, and Started reads the lines the recorder wrote in place of the web-help program. Which
// of the two is filled shows the way the request took.
class JobHelpTest : public JobDialogTest {
 protected:
  // The base SetUp comes first because it creates the printer whose driver folder is filled here.
  // The help files are copied again for every test, since some tests remove a few or all of them.
  void SetUp() override {
    JobDialogTest::SetUp();
    for (const char* code : kCodes)
      for (const char* series : {"K", "O"}) {
        const std::string name = std::string("VQG") + series + code + "84.CHM";
        ASSERT_TRUE(jobdlg_test::InstallAs(("help/" + name).c_str(), zv::Utf8ToUtf16(name).c_str())) << name;
      }
    // Without the program, requests go to the viewer, which is the starting point of most tests.
    // InstallWebHelp brings it back where wanted. The recorder's log goes too, so Started finds no
    // lines of an earlier test.
    jobdlg_test::RemoveFromDriverFolder(u"ZvWebHelp.exe");
    std::filesystem::remove(Log());
    zv::ui::ClearCallLog();
    zv::ui::SetHtmlHelpOpensWindows(true);
  }
  // The program must not stay in the driver folder, where it would take the help requests of tests
  // that expect the viewer.
  void TearDown() override {
    zv::ui::SetHtmlHelpOpensWindows(false);
    jobdlg_test::RemoveFromDriverFolder(u"ZvWebHelp.exe");
    JobDialogTest::TearDown();
  }
  static std::filesystem::path Log() { return zv::state::Folder() / "started-programs.log"; }
  // Installs the program and stores a server address, from which the expected web addresses in the
  // tests are built. The size counts the terminator: 21 characters make 22 * 2 = 44 bytes.
  void InstallWebHelp() {
    ASSERT_TRUE(jobdlg_test::InstallAs("recorder.exe", u"ZvWebHelp.exe"));
    const std::u16string server = u"https://help.example/";
    ASSERT_TRUE(pd.SetPrinterRegData("ZvWebHelpStagingServer", REG_SZ, server.c_str(),
                                     static_cast<DWORD>((server.size() + 1) * 2)));
  }
  // The recorder's lines, once it has written a whole one (it runs on its
  // own: the file can exist before its first line is complete).
  std::vector<std::string> Started() {
    std::vector<std::string> lines;
    // Waits up to 1200 * 25 ms, about 30 seconds. If no complete line appears, the result is empty
    // and the caller's check for one line fails.
    for (int i = 0; i < 1200; ++i) {
      lines.clear();
      std::ifstream in(Log(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!text.empty() && text.back() == '\n') {
        std::istringstream lineStream(text);
        for (std::string l; std::getline(lineStream, l);) lines.push_back(l);
        return lines;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return lines;
  }
  // The HTML help calls: their arguments.
  static std::vector<std::string> Viewer() {
    std::vector<std::string> out;
    for (const auto& c : zv::ui::ReadCallLog())
      if (c.name.rfind("HtmlHelp", 0) == 0) out.push_back(c.args);
    return out;
  }
  // The tests append the file name directly, so they rely on the driver directory ending in a
  // separator.
  std::string Folder() { return zv::Utf16ToUtf8(pd.GetDriverDirectory()); }
};

TEST_F(JobHelpTest, TheFileFollowsTheLanguageAndTheSeriesWithTheEnglishFallback) {
  struct Case {
    mdtest::FlagList flags;
    BYTE language;
    const char16_t* missing;  // removed from the driver folder first
    const char* file;
  };
  // The language is a byte, the low part of a Windows language id: 0x0C0C gives 0x0C and so
  // French, whatever the country. 192 and 193 stand apart for the two Chinese files. The fallback
  // stays within the series: a missing GO file leads to the English GO file, not the GK one.
  const Case cases[] = {
      {{}, 0x0C, nullptr, "VQGKFR84.CHM"},  // 0x0C0C, French (Canada)
      {{}, 0x39, nullptr, "VQGKEN84.CHM"},  // 0x0439: not in the table
      {{}, 192, nullptr, "VQGKCS84.CHM"},
      {{}, 193, nullptr, "VQGKCT84.CHM"},
      {{}, 31, nullptr, "VQGKTU84.CHM"},
      {{kGoSeries}, 17, nullptr, "VQGOJP84.CHM"},
      {{kGoSeries}, 17, u"VQGOJP84.CHM", "VQGOEN84.CHM"},
      {{}, 7, u"VQGKDE84.CHM", "VQGKEN84.CHM"},
  };
  for (const Case& c : cases) {
    Header header;
    mdtest::SetFlags(header, c.flags);
    UseHeader(header);
    // Nothing puts the file back within this test, so the order of the cases matters: the one that
    // needs VQGOJP84.CHM comes before the one that removes it.
    if (c.missing) jobdlg_test::RemoveFromDriverFolder(c.missing);
    zv::ui::ClearCallLog();
    char name[zv::ui::kJobHelpFileChars] = {};
    EXPECT_TRUE(zv::ui::ShowJobDialogHelp(&pd, c.language, c.language, "74378.html", 0, name)) << c.file;
    const auto calls = Viewer();
    ASSERT_EQ(calls.size(), 1u) << c.file;
    // The quotes around folder and name make this a check of the full path, not of a part of it.
    // Command 0 is the viewer's plain request to display a topic.
    EXPECT_NE(calls[0].find("file \"" + Folder() + c.file + "\""), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find("command 0x0"), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find("74378.html"), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find("caller 0x0"), std::string::npos) << "no owner window: " << calls[0];
  }
}

TEST_F(JobHelpTest, NoTopicOrNoViewerOpensNothing) {
  char name[zv::ui::kJobHelpFileChars] = {};
  EXPECT_FALSE(zv::ui::ShowJobDialogHelp(&pd, 9, 9, "", 0, name));
  EXPECT_FALSE(zv::ui::ShowJobDialogHelp(&pd, 9, 9, nullptr, 0, name));
  EXPECT_TRUE(Viewer().empty());
  // The name is filled in although both calls returned false, so the choice of file does not
  // depend on the topic.
  EXPECT_STREQ(name, "VQGKEN84.CHM") << "the file is chosen all the same";
  zv::ui::SetHtmlHelpOpensWindows(false);
  EXPECT_FALSE(zv::ui::ShowJobDialogHelp(&pd, 9, 9, "74378.html", 0, name)) << "the viewer did not open";
  // The one call is from the last request: with the viewer unable to open, it is still asked and
  // logged, while the two requests without a topic never got that far.
  EXPECT_EQ(Viewer().size(), 1u);
}

TEST_F(JobHelpTest, TheWebHelpProgramTakesTheTopicBeforeTheViewer) {
  InstallWebHelp();
  char name[zv::ui::kJobHelpFileChars] = {};
  ASSERT_TRUE(zv::ui::ShowJobDialogHelp(&pd, 7, 7, "98536.html", 0, name));
  EXPECT_TRUE(Viewer().empty()) << "the viewer is not started";
  const auto started = Started();
  ASSERT_EQ(started.size(), 1u);
  // The recorded line holds the program, the web address and the path of the local help file.
  // Language 7 appears twice in it: as the folder "de" before the topic and as DE in the file
  // name.
  EXPECT_EQ(started[0], "ZvWebHelp.exe https://help.example/de/98536.html " + Folder() + "VQGKDE84.CHM")
      << started[0];
}

TEST_F(JobHelpTest, TheListDialogsAskForTheirTopicsAndIgnoreTheContextMenu) {
  struct Case {
    bool login;
    const char* topic;
  };
  for (const Case& c : {Case{false, "98536.html"}, Case{true, "88847.html"}}) {
    zv::ui::ClearCallLog();
    std::vector<std::string> afterMenu;
    LRESULT menuAnswer = 0;
    DialogScript script([&](HWND dlg) {
      menuAnswer = SendMessageW(dlg, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(dlg), 0);
      // The log is copied before F1 is pressed, so a call caused by the right click cannot be
      // confused with the one F1 makes.
      afterMenu = Viewer();
      // F1 on the field: the help request names it.
      HELPINFO hi{};
      hi.cbSize = sizeof hi;
      // Says that the request is about a window: iCtrlId then holds the control's id and
      // hItemHandle its handle. SendMessageW returns after the dialog has handled it, so the call
      // is logged by then.
      hi.iContextType = HELPINFO_WINDOW;
      hi.iCtrlId = c.login ? 1008 : 1033;
      hi.hItemHandle = reinterpret_cast<HANDLE>(GetDlgItem(dlg, hi.iCtrlId));
      SendMessageW(dlg, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
    });
    // The two dialogs take their templates from different modules: the login list from the test
    // template module, the e-mail list from the rendering core.
    if (c.login) {
      zv::ui::UserLoginListDlg dlg;
      dlg.Run(nullptr, s_templates, &pd);
      EXPECT_STREQ(dlg.HelpFileName(), "VQGKEN84.CHM");
    } else {
      zv::ui::JobEmailListDlg dlg;
      dlg.Run(nullptr, s_core, &pd);
      EXPECT_STREQ(dlg.HelpFileName(), "VQGKEN84.CHM");
    }
    EXPECT_TRUE(afterMenu.empty()) << "a right click opens nothing";
    const auto calls = Viewer();
    ASSERT_EQ(calls.size(), 1u) << c.topic;
    EXPECT_NE(calls[0].find(c.topic), std::string::npos) << calls[0];
  }
}

// ---- The user-box, private-print and job-storage prompt --------------------------

class BoxPromptHelpTest : public JobHelpTest {
 protected:
  // The prompt's source reads the debug switch at its first line; the
  // prompt's own tests read its debug lines, so it is on here too.
  static void SetUpTestSuite() {
    zvtest::SetDebugSwitch(true);
    JobHelpTest::SetUpTestSuite();
  }
  // Turns the switch off again so that suites run later in the same process do not inherit it.
  static void TearDownTestSuite() { zvtest::SetDebugSwitch(false); }
  // The prompt in a job-retention mode (10 user box, 3 private print, 2 job
  // storage) for a UI language; the script gets the dialog.
  void RunPrompt(DWORD dwMode, WORD wUiLanguage, const std::function<void(HWND)>& script,
                 zv::ui::PrintOptionUBoxDlg* pDlg) {
    pd.wLanguage = wUiLanguage;
    pd.UseDevMode(mdtest::MakeDevMode(9));
    // Fetched after UseDevMode, so the retention mode is written into the data of the devmode the
    // prompt will run with.
    auto* pMain = reinterpret_cast<PDMAIN*>(pd.GetMainPrivateData());
    ASSERT_NE(pMain, nullptr);
    // The mode sits in the low bits beside bit 20: user box gives 10 | 0x100000 = 0x10000A.
    pMain->dwJobRetention = dwMode | (1u << 20);
    pMain->UserBox.wUserBoxMode = 0;
    // The script has to exist before Run, which does not return until the dialog has ended, and it
    // must outlive it. Ran then catches the case in which no dialog ever came up.
    DialogScript run(script);
    EXPECT_EQ(pDlg->Run(nullptr, s_core, &pd), 2) << "the script leaves it to Cancel";
    EXPECT_TRUE(run.Ran());
  }
  static void PressF1(HWND dlg, int nCtrlId) {
    HELPINFO hi{};
    hi.cbSize = sizeof hi;
    hi.iContextType = HELPINFO_WINDOW;
    hi.iCtrlId = nCtrlId;
    hi.hItemHandle = reinterpret_cast<HANDLE>(GetDlgItem(dlg, nCtrlId));
    SendMessageW(dlg, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
  }
};

TEST_F(BoxPromptHelpTest, EachFormOpensItsTopicInTheFileOfItsLanguage) {
  struct Case {
    const char* name;
    DWORD mode;
    WORD uiLanguage;
    WORD driverLanguage;      // the setup's own language when not 0
    mdtest::FlagList flags;
    const char16_t* missing;  // removed from the driver folder first
    const char* file;
    const char* topic;
  };
  // The topic follows the mode alone (10, 3 and 2 give 59775, 10682 and 10694), while the file
  // follows language and series. In the fourth case the UI language 0x0407 would give DE, but the
  // setup's own 0x0411 wins and gives JP.
  const Case cases[] = {
      {"user box, German", 10, 0x0407, 0, {}, nullptr, "VQGKDE84.CHM", "59775.html"},
      {"private print, French", 3, 0x040C, 0, {}, nullptr, "VQGKFR84.CHM", "10682.html"},
      {"job storage, English", 2, 0x0409, 0, {}, nullptr, "VQGKEN84.CHM", "10694.html"},
      {"the driver's own language first", 10, 0x0407, 0x0411, {}, nullptr, "VQGKJP84.CHM", "59775.html"},
      {"simplified Chinese", 3, 192, 0, {}, nullptr, "VQGKCS84.CHM", "10682.html"},
      {"a language without a file of its own", 2, 0x0439, 0, {}, nullptr, "VQGKEN84.CHM", "10694.html"},
      {"GO series", 10, 0x0411, 0, {kGoSeries}, nullptr, "VQGOJP84.CHM", "59775.html"},
      {"GO series, Japanese missing", 10, 0x0411, 0, {kGoSeries}, u"VQGOJP84.CHM", "VQGOEN84.CHM", "59775.html"},
      {"GK series, Russian missing", 3, 0x0419, 0, {}, u"VQGKRU84.CHM", "VQGKEN84.CHM", "10682.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Header header;
    mdtest::SetFlags(header, c.flags);
    UseHeader(header);
    // Both fields are written in every case because pd is shared by them; a language left from the
    // case before would otherwise decide the file.
    pd.setup.bUserSetChange = c.driverLanguage ? 1 : 0;
    pd.setup.dwUserLangID = c.driverLanguage;
    if (c.missing) jobdlg_test::RemoveFromDriverFolder(c.missing);
    zv::ui::ClearCallLog();
    zv::ui::PrintOptionUBoxDlg dlg;
    RunPrompt(c.mode, c.uiLanguage, [&](HWND h) { PressF1(h, IDOK); }, &dlg);
    // In the cases with a removed file, the two names differ: the dialog keeps VQGOJP84.CHM as its
    // choice, while the viewer is called with VQGOEN84.CHM.
    EXPECT_STREQ(dlg.HelpFileName(), c.missing ? zv::Utf16ToUtf8(c.missing).c_str() : c.file)
        << "the file of the language is chosen, then looked for";
    const auto calls = Viewer();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("file \"" + Folder() + c.file + "\""), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find("command 0x0"), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find(c.topic), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find("caller 0x0"), std::string::npos) << "no owner window: " << calls[0];
    // Put a removed file back for the next case.
    if (c.missing) {
      ASSERT_TRUE(jobdlg_test::InstallAs(("help/" + zv::Utf16ToUtf8(c.missing)).c_str(), c.missing));
    }
  }
}

TEST_F(BoxPromptHelpTest, TheWebHelpTakesTheTopicBeforeTheViewer) {
  InstallWebHelp();
  zv::ui::PrintOptionUBoxDlg dlg;
  RunPrompt(3, 0x0407, [&](HWND h) { PressF1(h, IDOK); }, &dlg);
  EXPECT_TRUE(Viewer().empty()) << "the viewer is not started";
  const auto started = Started();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], "ZvWebHelp.exe https://help.example/de/10682.html " + Folder() + "VQGKDE84.CHM")
      << started[0];
}

TEST_F(BoxPromptHelpTest, TheFileLanguageIsReadAtEachRequestTheWebLanguageIsTheDialogs) {
  InstallWebHelp();
  zv::ui::PrintOptionUBoxDlg dlg;
  RunPrompt(10, 0x0407,
            [&](HWND h) {
              // The setup's own language is turned on while the prompt is up.
              pd.setup.bUserSetChange = 1;
              pd.setup.dwUserLangID = 0x040C;
              PressF1(h, IDOK);
            },
            &dlg);
  const auto started = Started();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], "ZvWebHelp.exe https://help.example/de/59775.html " + Folder() + "VQGKFR84.CHM")
      << started[0];
}

TEST_F(BoxPromptHelpTest, NoViewerNoFileOrARightClickShowNothingAndThePromptGoesOn) {
  // The viewer cannot start: the request is answered all the same and the
  // prompt stays usable.
  zv::ui::SetHtmlHelpOpensWindows(false);
  // Even the English files go, so the fallback has nothing to find either. The next SetUp copies
  // them back.
  for (const char* code : kCodes)
    for (const char* series : {"K", "O"})
      jobdlg_test::RemoveFromDriverFolder(zv::Utf8ToUtf16(std::string("VQG") + series + code + "84.CHM").c_str());
  struct Case {
    DWORD mode;
    bool menu;  // a right click instead of F1
  };
  for (const Case& c : {Case{10, false}, Case{3, false}, Case{2, false}, Case{10, true}, Case{3, true}}) {
    SCOPED_TRACE(testing::Message() << c.mode << (c.menu ? " right click" : " F1"));
    zv::ui::ClearCallLog();
    // Starts as false, so a script that never gets to the check fails the test too.
    bool stillOpen = false;
    zv::ui::PrintOptionUBoxDlg dlg;
    RunPrompt(c.mode, 0x0409,
              [&](HWND h) {
                if (c.menu)
                  SendMessageW(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), 0);
                else
                  PressF1(h, IDOK);
                // Handles messages still waiting, so a close that the help request had only posted
                // would take effect before the window is checked.
                zv::ui::PumpUntilIdle();
                stillOpen = IsWindow(h) && IsWindowVisible(h);
              },
              &dlg);
    EXPECT_TRUE(stillOpen);
    const auto calls = Viewer();
    if (c.menu) {
      EXPECT_TRUE(calls.empty()) << "a right click opens nothing";
    } else {
      // The viewer is still asked, with the English name, although no help file exists and no
      // window can open. What the test requires is that the prompt survives the failure.
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_NE(calls[0].find("file \"" + Folder() + "VQGKEN84.CHM\""), std::string::npos) << calls[0];
    }
  }
}

}  // namespace
