// The PDL settings dialogs' base: its operations' entries, code page and
// font by language and host, the texts it loads, its narrow copies and a
// modal run on the resource module's test dialog.
#include "framework/ui/pdl_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/printer_setup.h"
#include "platform/debug.h"
#include "platform/fs.h"
#include "platform/ui_calllog.h"
#include "platform/resources.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "ui_test_support.h"
#include "vtable_slots.h"

namespace {

using zv::settings::ScopedSetting;
using zv::ui::DlgCaptionString;
using zv::ui::DlgControlString;

// The dialog template and its label are looked up by these ids in the resource module that Bind()
// selects; the tests expect string 1001 to put "Hello" on the label.
constexpr WORD kTestDialog = 32102;
constexpr WORD kLabel = 32121;

// A minimal concrete dialog that closes itself. DoModal runs Init and the modal loop, Proc
// forwards messages to the object, OnInitDialog loads the texts and posts okCommand, and OnCommand
// ends the dialog. WM_DESTROY then reaches the base's SaveSettings.
class TestPdlDlg final : public CApiPDLDlg {
 public:
  INT_PTR DoModal(HWND hParent, HINSTANCE hInstance, void* pPrivateData, CApiCtrlSetCollection* pCollection) override {
    // Init comes first because OnInitDialog runs inside DialogBoxParamW and already loads strings
    // through the state set here.
    Init(nullptr, hParent, hInstance, pPrivateData, pCollection);
    return DialogBoxParamW(hInstance, MAKEINTRESOURCEW(kTestDialog), hParent, &Proc, reinterpret_cast<LPARAM>(this));
  }
  INT OnInitDialog(HWND hDlg, WPARAM wParam, LPARAM lParam) override {
    CApiPDLDlg::OnInitDialog(hDlg, wParam, lParam);
    const DlgControlString controls[] = {{kLabel, 1001}};
    const DlgCaptionString captions[] = {{1109, caption, 260}};
    LoadDlgStrings(hDlg, controls, 1, captions, 1);
    WCHAR text[64] = {};
    GetDlgItemTextW(hDlg, kLabel, text, 64);
    labelSeen = text;
    // Posted, not sent: the command waits in the queue until initialisation has returned, so it
    // passes through the modal loop and Proc like a click would, and the test needs no user.
    PostMessageW(hDlg, WM_COMMAND, okCommand, 0);
    return 1;
  }
  INT OnCommand(HWND hDlg, WPARAM wCommand, LPARAM) override {
    // Command 1 ends the dialog with result 1 and command 2 with result 0. Any other command
    // leaves it open.
    if (LOWORD(wCommand) == 1 || LOWORD(wCommand) == 2) EndDialog(hDlg, LOWORD(wCommand) == 1 ? 1 : 0);
    return 1;
  }
  // Overrides what the constructor took from the AnsiCodePage setting, so CopyString can be tested
  // with any code page, even one that does not exist.
  void SetCodePage(UINT cp) { m_uCodePage = cp; }

  // These are members because the window is already gone when DoModal returns; the test reads what
  // initialisation stored here.
  WCHAR caption[260] = {};
  std::u16string labelSeen;
  WPARAM okCommand = 1;

 private:
  static INT_PTR Proc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The object pointer arrives only with WM_INITDIALOG. Messages delivered earlier, such as
    // WM_SETFONT, find null user data and must return FALSE without touching the object.
    if (msg == WM_INITDIALOG) SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
    auto* self = reinterpret_cast<TestPdlDlg*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
    if (!self) return FALSE;
    switch (msg) {
      case WM_INITDIALOG:
        self->OnInitDialog(hDlg, wParam, lParam);
        // The 1 from OnInitDialog is dropped: FALSE tells the dialog manager not to set the
        // default focus.
        return FALSE;
      case WM_COMMAND:
        self->OnCommand(hDlg, wParam, lParam);
        return FALSE;
      case WM_DESTROY:
        self->SaveSettings(wParam, lParam);
        return FALSE;
      default:
        return FALSE;
    }
  }
};

TEST(PdlDlgSlots, FiveOperationsInOrder) {
  // The four operations must occupy consecutive vtable slots in this order. Reordering their
  // declarations in CApiPDLDlg, or adding a virtual between them, makes this fail.
  zv::test::ExpectConsecutiveSlots(
      {
          ZV_SLOT_OF(CApiPDLDlg, OnCommand),
          ZV_SLOT_OF(CApiPDLDlg, OnInitDialog),
          ZV_SLOT_OF(CApiPDLDlg, SaveSettings),
          ZV_SLOT_OF(CApiPDLDlg, DoModal),
      },
      2);
}

TEST(PdlDlgTest, ConstructorCodePageLanguageAndVista) {
  struct Case {
    const char* acp;
    UINT codePage;
  };
  // Code page 0 means that no conversion page is selected, and CopyString then keeps just the low
  // byte of each character. 1252, 1257, 1258 and 437 end up there; the other listed pages are kept
  // as they are.
  const Case cases[] = {{"874", 874},   {"932", 932},   {"936", 936},   {"949", 949},   {"950", 950},
                        {"1250", 1250}, {"1251", 1251}, {"1252", 0},    {"1253", 1253}, {"1254", 1254},
                        {"1255", 1255}, {"1256", 1256}, {"1257", 0},    {"1258", 0},    {"437", 0}};
  for (const Case& c : cases) {
    // The setting must exist before the dialog is constructed, since the code page is checked
    // without any call to Init. The language is still the constructor's 9, the primary id of
    // English.
    ScopedSetting acp("AnsiCodePage", c.acp);
    TestPdlDlg dlg;
    EXPECT_EQ(dlg.GetDialogCodePage(), c.codePage) << c.acp;
    EXPECT_EQ(dlg.GetLanguage(), 9);
  }
  {
    // The block ends this setting's lifetime before the next version is set.
    ScopedSetting version("OsVersion", "5.1.2600");
    EXPECT_FALSE(TestPdlDlg().IsWinVistaOrLater());
  }
  ScopedSetting version("OsVersion", "6.0.6000");
  EXPECT_TRUE(TestPdlDlg().IsWinVistaOrLater());
}

class PdlDlgHostTest : public uitest::PrinterHostTest {};

TEST_F(PdlDlgHostTest, FontByLanguageHostAndVersion) {
  struct Case {
    const char* language;
    WORD overrideLanguage;  // 0: none
    const char* version;
    INT platform;
    WORD expectLanguage;
    BYTE charset;
    INT points;
    std::u16string faceW;
    std::string faceA;
    bool rtl;
  };
  const std::u16string mss = u"Microsoft Sans Serif";
  // Version 10.0 gives Segoe UI to 0x0409 and 0x0407, while 0x0c0c, 0x0816 and 0x0405 stay with
  // Microsoft Sans Serif. Japanese and Korean use 9 points and their own charsets, 128 and 129.
  // Platform 3 changes just the narrow face name: for 0x0411 "Ms UI Gothic" becomes "MS PGothic",
  // while the wide name stays.
  const Case cases[] = {
      {"0x0409", 0, "10.0", 2, 0x0409, 1, 8, u"Segoe UI", "Segoe UI", false},
      {"0x0409", 0, "5.1", 2, 0x0409, 1, 8, mss, "Sans Serif", false},
      {"0x0409", 0, "5.1", 3, 0x0409, 1, 8, mss, "Sans Serif", false},
      {"0x0407", 0, "10.0", 2, 0x0407, 1, 8, u"Segoe UI", "Segoe UI", false},
      {"0x0c0c", 0, "10.0", 2, 0x0c0c, 1, 8, mss, "Sans Serif", false},
      {"0x0816", 0, "10.0", 2, 0x0816, 1, 8, mss, "Sans Serif", false},
      {"0x0405", 0, "10.0", 2, 0x0405, 1, 8, mss, "Sans Serif", false},
      {"0x0411", 0, "10.0", 2, 0x0411, 128, 9, u"Ms UI Gothic", "Ms UI Gothic", false},
      {"0x0411", 0, "10.0", 3, 0x0411, 128, 9, u"Ms UI Gothic", "MS PGothic", false},
      {"0x0412", 0, "10.0", 3, 0x0412, 129, 9, u"Gulim", "Ansi Gulim", false},
      {"0x0409", 0x0412, "10.0", 2, 0x0412, 129, 9, u"Gulim", "Gulim", false},
      // Arabic and Hebrew: right to left, no charset of their own here;
      // Farsi is not right to left for these dialogs.
      {"0x0401", 0, "10.0", 2, 0x0401, 1, 8, mss, "Sans Serif", true},
      {"0x040d", 0, "10.0", 2, 0x040d, 1, 8, mss, "Sans Serif", true},
      {"0x0429", 0, "10.0", 2, 0x0429, 1, 8, mss, "Sans Serif", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.language << " override " << c.overrideLanguage << " " << c.version << " "
                                    << c.platform);
    ScopedSetting version("OsVersion", c.version);
    CPrinterData* pd = Bind(c.language);
    PRINTER_SETUP* setup = pd->GetPrinterSetup();
    ASSERT_NE(setup, nullptr);
    // The user's language counts when the flag is set. With 0x0409 bound and 0x0412 as override,
    // the dialog reports 0x0412 and takes Gulim, 9 points, charset 129.
    setup->bUserSetChange = c.overrideLanguage ? 1 : 0;
    setup->dwUserLangID = c.overrideLanguage;
    // Set before Init, which takes the platform from the UI manager; 3 is the value that turns
    // ANSI mode on.
    uiManager_.nPlatform = c.platform;
    TestPdlDlg dlg;
    EXPECT_EQ(dlg.Init(nullptr, nullptr, nullptr, nullptr, &collection_), 1);
    EXPECT_EQ(dlg.GetLanguage(), c.expectLanguage);
    EXPECT_EQ(dlg.IsAnsiMode(), c.platform == 3);
    EXPECT_EQ(dlg.GetFontCharset(), c.charset);
    EXPECT_EQ(dlg.GetFontPoints(), c.points);
    EXPECT_EQ(std::u16string(dlg.GetFaceW()), c.faceW);
    EXPECT_EQ(std::string(dlg.GetFaceA()), c.faceA);
    EXPECT_EQ(dlg.IsRightToLeft(), c.rtl);
  }
}

TEST_F(PdlDlgHostTest, InitWithoutUIManagerIsWideMode) {
  Bind("0x0409");
  collection_.pUIManager = nullptr;
  TestPdlDlg dlg;
  EXPECT_EQ(dlg.Init(nullptr, nullptr, nullptr, nullptr, &collection_), 1);
  EXPECT_FALSE(dlg.IsAnsiMode());
  // A null collection is accepted too: Init still returns 1 and the language keeps the
  // constructor's 9.
  TestPdlDlg unbound;
  EXPECT_EQ(unbound.Init(nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(unbound.GetLanguage(), 9);
}

// A modeless window from the same template, for calling LoadDlgStrings directly without a modal
// loop. Tests declare it after the dialog object, so the window is destroyed first, while the
// object whose font its controls may use still exists.
struct OpenDialog {
  HWND hDlg = nullptr;
  OpenDialog(HINSTANCE hInstance) {
    hDlg = CreateDialogParamW(hInstance, MAKEINTRESOURCEW(kTestDialog), nullptr,
                              [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  }
  ~OpenDialog() {
    if (hDlg) DestroyWindow(hDlg);
  }
  RECT ItemRect(int id) const {
    // Screen coordinates, which is enough because the tests compare widths and heights, not
    // positions.
    RECT rc{};
    GetWindowRect(GetDlgItem(hDlg, id), &rc);
    return rc;
  }
};

TEST_F(PdlDlgHostTest, LoadDlgStringsTextsFontsCaptionsAndGrowth) {
  struct Case {
    const char* language;
    INT platform;
    bool fontOnControls;
    int growth;
  };
  // Growth is the pixels added to the label's height. Korean gains 2 on both platforms; English
  // gains none, even where the new font is set.
  const Case cases[] = {
      {"0x0409", 2, true, 0},
      {"0x0409", 3, false, 0},  // ANSI English keeps the template font
      {"0x0412", 2, true, 2},
      {"0x0412", 3, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.language << " " << c.platform);
    CPrinterData* pd = Bind(c.language);
    uiManager_.nPlatform = c.platform;
    TestPdlDlg dlg;
    dlg.Init(nullptr, nullptr, nullptr, nullptr, &collection_);
    OpenDialog open(reinterpret_cast<HINSTANCE>(pd->GetResourceModule()));
    ASSERT_NE(open.hDlg, nullptr);
    // Measured before LoadDlgStrings, which may resize the control.
    const RECT before = open.ItemRect(kLabel);
    WCHAR first[260];
    WCHAR second[16];
    // The filler shows any write past the stated capacity: second has 16 elements but is passed as
    // 8.
    std::fill(std::begin(second), std::end(second), u'#');
    // String id 0 leaves its control with empty text, as checked on control 1 below.
    const DlgControlString controls[] = {{kLabel, 1001}, {1, 0}, {4242, 1001}};
    // The second caption's buffer holds 8 characters: the text is cut there
    // and the rest of the buffer is not written.
    const DlgCaptionString captions[] = {{1109, first, 260}, {1114, second, 8}};
    dlg.LoadDlgStrings(open.hDlg, controls, 3, captions, 2);

    WCHAR text[64] = {};
    GetDlgItemTextW(open.hDlg, kLabel, text, 64);
    EXPECT_EQ(std::u16string(text), u"Hello");
    GetDlgItemTextW(open.hDlg, 1, text, 64);
    EXPECT_EQ(std::u16string(text), u"");
    EXPECT_EQ(std::u16string(first), u"Manual Duplex Printing");
    // Seven characters plus the terminator fill the capacity of 8, so element 8 must still hold
    // the filler.
    EXPECT_EQ(std::u16string(second), u"Printin");
    EXPECT_EQ(second[8], u'#');
    // The window title comes from the last caption entry, and in its cut form, not from "Manual
    // Duplex Printing".
    GetWindowTextW(open.hDlg, text, 64);
    EXPECT_EQ(std::u16string(text), u"Printin");

    // The font is created in every case, even for ANSI English, where the label does not receive
    // it.
    ASSERT_NE(dlg.GetSmallFont(), nullptr);
    const auto font = reinterpret_cast<HFONT>(SendDlgItemMessageW(open.hDlg, kLabel, WM_GETFONT, 0, 0));
    EXPECT_EQ(font == dlg.GetSmallFont(), c.fontOnControls);
    const RECT after = open.ItemRect(kLabel);
    EXPECT_EQ((after.bottom - after.top) - (before.bottom - before.top), c.growth);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
  }
}

TEST_F(PdlDlgHostTest, SmallFontMadeOnceWithTheDialogFont) {
  ScopedSetting dpi("ScreenDpi", "144");
  CPrinterData* pd = Bind("0x0412");
  TestPdlDlg dlg;
  dlg.Init(nullptr, nullptr, nullptr, nullptr, &collection_);
  OpenDialog open(reinterpret_cast<HINSTANCE>(pd->GetResourceModule()));
  ASSERT_NE(open.hDlg, nullptr);
  const DlgControlString controls[] = {{kLabel, 1001}, {1, 915}};
  // A null caption list is fine with a count of 0.
  dlg.LoadDlgStrings(open.hDlg, controls, 2, nullptr, 0);
  HFONT first = dlg.GetSmallFont();
  dlg.LoadDlgStrings(open.hDlg, controls, 2, nullptr, 0);
  // A second load must reuse the handle; creating a new font would leave controls holding the old
  // one.
  EXPECT_EQ(dlg.GetSmallFont(), first);
  LOGFONTW lf{};
  ASSERT_EQ(GetObjectW(first, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
  // Korean uses 9 points, and 9 * 144 / 72 = 18 pixels. The negative sign asks for character
  // height rather than cell height.
  EXPECT_EQ(lf.lfHeight, -18);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_EQ(lf.lfCharSet, 129);
  EXPECT_EQ(lf.lfOutPrecision, OUT_TT_PRECIS);
  EXPECT_EQ(lf.lfClipPrecision, CLIP_EMBEDDED);
  EXPECT_EQ(lf.lfQuality, PROOF_QUALITY);
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"Gulim");
}

TEST(PdlDlgCopyTest, CopyStringBothWays) {
  struct Case {
    UINT codePage;
    bool force;
    std::u16string wide;
    size_t cbDst;
    std::string narrow;
    bool logged;
  };
  // cbDst counts bytes including the terminator, and a double-byte character is never split. In
  // code page 932 each of the two characters takes 2 bytes: 4 bytes hold one plus the terminator,
  // 2 bytes hold none, so the result is empty.
  const Case cases[] = {
      {0, false, u"Caf\u00e9", 32, "Caf\xe9", false},            // low bytes
      {0, false, u"\u0410B", 32, std::string("\x10" "B"), false},  // low byte of U+0410
      {1251, false, u"\u0410B", 32, "\xc0" "B", false},
      {0, true, u"\u0410", 32, "?", false},  // forced through the ANSI code page 1252
      {932, false, u"\u65e5\u672c", 32, "\x93\xfa\x96\x7b", false},
      {932, false, u"\u65e5\u672c", 4, "\x93\xfa", false},  // cut before the second character
      {932, false, u"\u65e5\u672c", 2, "", false},
      {0, false, u"abcdef", 4, "abc", false},
      {12345, false, u"abc", 32, "", true},  // no such code page: empty, logged
  };
  for (const Case& c : cases) {
    TestPdlDlg dlg;
    dlg.SetCodePage(c.codePage);
    // One byte more than CopyString is told about; it must still be '#' afterwards, whether the
    // text was cut, converted or refused.
    std::vector<char> dst(c.cbDst + 1, '#');
    // Capturing starts before the call so that a conversion error is caught. Only the code page
    // 12345 case may log one.
    zv::debug::ScopedCapture capture;
    EXPECT_EQ(dlg.CopyString(dst.data(), c.cbDst, c.wide.c_str(), c.force), dst.data());
    EXPECT_EQ(std::string(dst.data()), c.narrow) << c.codePage;
    EXPECT_EQ(dst[c.cbDst], '#');
    const auto lines = capture.Take();
    const bool logged = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find("BaseDlg::CopyString(): Error - Could not convert the string!\n") != std::string::npos;
    });
    EXPECT_EQ(logged, c.logged) << c.codePage;
  }
  TestPdlDlg dlg;
  dlg.SetCodePage(1251);
  WCHAR wide[8];
  // In the narrow to wide direction the size counts WCHARs. Byte 0xC0 becomes U+0410 under 1251
  // but U+00C0 under page 0, where bytes are widened unchanged; a size of 4 keeps three
  // characters.
  EXPECT_EQ(std::u16string(dlg.CopyString(wide, 8, "\xc0" "B")), u"\u0410B");
  dlg.SetCodePage(0);
  EXPECT_EQ(std::u16string(dlg.CopyString(wide, 8, "\xc0" "B")), u"\u00c0B");
  EXPECT_EQ(std::u16string(dlg.CopyString(wide, 4, "abcdef")), u"abc");
}

TEST_F(PdlDlgHostTest, ModalRunEndsWithTheCommand) {
  CPrinterData* pd = Bind("0x0409");
  for (WPARAM command : {WPARAM{1}, WPARAM{2}}) {
    TestPdlDlg dlg;
    dlg.okCommand = command;
    const INT_PTR result =
        dlg.DoModal(nullptr, reinterpret_cast<HINSTANCE>(pd->GetResourceModule()), nullptr, &collection_);
    // The result is what OnCommand gave to EndDialog, so both ways of closing are covered.
    EXPECT_EQ(result, command == 1 ? 1 : 0);
    EXPECT_EQ(dlg.labelSeen, u"Hello");
    EXPECT_EQ(std::u16string(dlg.caption), u"Manual Duplex Printing");
  }
  TestPdlDlg dlg;
  // Without the resource module the template is not found, and DialogBoxParamW's -1 comes back
  // unchanged, distinct from the 0 of command 2.
  EXPECT_EQ(dlg.DoModal(nullptr, nullptr, nullptr, &collection_), -1);
}

}  // namespace

namespace {

// The settings dialogs' own help: the context-help file of the language
// (Danish has none: the English one), the compiled help of the language and
// series (the English one when missing), and no help without a control
// window, a file or a topic.
TEST_F(PdlDlgHostTest, HelpFromTheDriverFolder) {
  CPrinterData* pd = Bind("0x0406");
  TestPdlDlg dlg;
  ASSERT_EQ(dlg.Init(nullptr, nullptr, nullptr, nullptr, &collection_), 1);
  ASSERT_EQ(LOBYTE(dlg.GetLanguage()), 6);
  const std::u16string folder = pd->GetDriverDirectory();
  // WinHelp's form: pairs of control id and topic id, ended by two zeros. Topic 826 must show up
  // in the logged call.
  static const DWORD kIds[] = {1000, 826, 0, 0};
  OpenDialog open(reinterpret_cast<HINSTANCE>(pd->GetResourceModule()));
  HWND hControl = open.hDlg;
  ASSERT_NE(hControl, nullptr);
  // Clears earlier entries, because the calls are counted at the end.
  zv::ui::ClearCallLog();
  EXPECT_FALSE(dlg.OnContextHelp(hControl, kIds)) << "no file";
  const std::filesystem::path english = zv::fs::ToHostPath(folder + u"RADUZE84.RIR");
  const std::filesystem::path danishChm = zv::fs::ToHostPath(folder + u"VQGKDA84.CHM");
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // next call looks for it.
  std::ofstream(english) << "help";
  EXPECT_FALSE(dlg.OnContextHelp(nullptr, kIds)) << "no control window";
  EXPECT_TRUE(dlg.OnContextHelp(hControl, kIds));
  EXPECT_FALSE(dlg.OnHelp(nullptr));
  // The name is resolved even though the call failed for lack of a topic. The Danish file does not
  // exist yet, so the English name is chosen.
  EXPECT_EQ(std::u16string(dlg.GetHelpFileName()), u"VQGKEN84.CHM");
  std::ofstream(danishChm) << "help";
  dlg.OnHelp("12518.html");
  // The same object now picks the Danish file, so the choice is made again on each call and not
  // remembered.
  EXPECT_EQ(std::u16string(dlg.GetHelpFileName()), u"VQGKDA84.CHM");
  int winHelp = 0, htmlHelp = 0;
  for (const zv::ui::LoggedCall& call : zv::ui::ReadCallLog()) {
    if (call.name == "WinHelpW") {
      ++winHelp;
      EXPECT_NE(call.args.find("RADUZE84.RIR"), std::string::npos) << call.args;
      EXPECT_NE(call.args.find("826"), std::string::npos) << call.args;
    }
    if (call.name == "HtmlHelpW") {
      ++htmlHelp;
      EXPECT_NE(call.args.find("VQGKDA84.CHM"), std::string::npos) << call.args;
      EXPECT_NE(call.args.find("12518.html"), std::string::npos) << call.args;
    }
  }
  // Of the three context-help calls, just the one with both a file and a control window may reach
  // WinHelp.
  EXPECT_EQ(winHelp, 1);
  EXPECT_LE(htmlHelp, 1);
  // A file left behind would break the "no file" check on the next run. The ASSERTs all come
  // before the files are created, so none of them can skip this removal.
  std::filesystem::remove(english);
  std::filesystem::remove(danishChm);
}

}  // namespace
