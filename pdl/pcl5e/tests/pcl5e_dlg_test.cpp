// The PCL5e settings dialog run modally from the module's own templates over
// a test printer: its operations' entries, the template by language and
// system, the texts it loads, OK and Cancel on both setup bits, and the help
// path and help calls its model's help file name chooses.
#include "pdl/pcl5e/pcl5e_dlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pcl5_dialog_fixture.h"
#include "pdl/pcl5e/pcl5e_control_set.h"
#include "platform/strings.h"

namespace {

TEST(Pcl5eDlgSlots, TheDialogsAndTheCollectionsOperationsInOrder) {
  pcl5test::ExpectDialogAndCollectionSlots<PCL5EDLG, CPdl5EControlSet>();
}

class Pcl5eDlgTest : public pcl5test::Pcl5DialogTest<PCL5EDLG> {
 protected:
  Pcl5eDlgTest() : Pcl5DialogTest(u"VQ5E84RE.DLL", ZV_MODULE_DIR "/VQ5E84RE.DLL") {}
};

TEST_F(Pcl5eDlgTest, TemplateByLanguageAndSystem) {
  ExpectTemplateChoice({{1, "10.0", 107}, {0x040d, "10.0", 107}, {41, "5.0", 107}, {17, "10.0", 102}, {18, "4.0", 103},
                        {192, "10.0", 104}, {193, "5.1", 105}, {9, "5.0", 106}, {9, "4.0", 101},
                        {0x0c0c, "10.0", 106}},
                       0x0412, 103);
}

TEST_F(Pcl5eDlgTest, EachTemplateOpensWithItsTexts) {
  ExpectTemplatesOpenWithTexts({{9, "10.0", "pcl5e-settings"}, {9, "4.0", nullptr}, {17, "10.0", nullptr},
                                {18, "10.0", nullptr}, {192, "10.0", "pcl5e-settings-zh"}, {193, "10.0", nullptr},
                                {13, "10.0", nullptr}},
                               "PCL5e Settings", 13);
}

// The module's templates as its resources hold them.
TEST_F(Pcl5eDlgTest, TheSettingsAndMailboxTemplates) {
  ExpectSettingsTemplates(101, 0x30400u);
  ExpectMailboxTemplates();
}

TEST_F(Pcl5eDlgTest, OkAndCancelOnBothSetupBits) {
  ExpectOkAndCancelOnBothBits(&PRINTER_SETUP::wPdlOptions224, &PRINTER_SETUP::wPdlOptions216);
}

// The help path and kind by the printer's help file name, and the calls each
// gives: the "EN" and "J" files always on the window the message names; any
// other file on the item window for F1; nothing without the model's help
// bit or without a model header.
TEST_F(Pcl5eDlgTest, HelpByTheModelsHelpFile) {
  struct Case {
    const char16_t* name;
    DWORD helpWord;  // the model header word at 198
    const char* file;  // after the driver folder; empty: no help path
    bool language;
    PCL5EDLG::HelpKind kind;
    bool shown;
  };
  using K = PCL5EDLG::HelpKind;
  const Case cases[] = {
      {u"VQGKEN84.CHM", 1, "RADUZE84.RIR", true, K::kWinHelp, true},
      {u"help_en.hlp", 1, "RADUZE84.RIR", true, K::kWinHelp, true},
      {u"VQGKJP84.CHM", 1, "VQWTJP84.HLP", true, K::kWinHelp, true},
      {u"VQGKDE84.CHM", 1, "VQGKDE84.CHM::/context.txt", false, K::kHtmlHelp, true},
      {u"VQGKDE84.chm", 1, "VQGKDE84.chm::/context.txt", false, K::kHtmlHelp, true},
      {u"VQGKDE84.Chm", 1, "VQGKDE84.Chm", false, K::kWinHelp, true},
      {u"VQGKDE84.HLP", 1, "VQGKDE84.HLP", false, K::kWinHelp, true},
      {u"VQGKDE84.CHM", 0x80000000u, "VQGKDE84.CHM::/context.txt", false, K::kHtmlHelp, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.name));
    Bind(9);
    pd_->helpFileName = c.name;
    pd_->SetHeaderWord(198, c.helpWord);
    const std::string dir = zv::Utf16ToUtf8(pd_->GetDriverDirectory());
    for (bool contextMenu : {false, true}) {
      SCOPED_TRACE(contextMenu ? "context menu" : "F1");
      zv::ui::ClearCallLog();
      HWND box = nullptr;
      PCL5EDLG dlg;
      Run(IDCANCEL, nullptr, [&](HWND h) {
        box = GetDlgItem(h, PCL5EDLG::kPrintTextAsBlack);
        AskForHelp(h, contextMenu);
      }, &dlg);
      EXPECT_EQ(dlg.GetHelpPath(), dir + c.file);
      EXPECT_EQ(dlg.IsLanguageHelpFile(), c.language);
      EXPECT_EQ(dlg.GetHelpKind(), c.kind);
      const auto calls = HelpCalls();
      ASSERT_EQ(calls.size(), c.shown ? 1u : 0u);
      if (!c.shown) continue;
      // F1's first parameter is no window: the language files take it as
      // it comes.
      const uintptr_t target = reinterpret_cast<uintptr_t>(c.language && !contextMenu ? nullptr : box);
      char window[32];
      std::snprintf(window, sizeof window, "0x%llx", static_cast<unsigned long long>(target));
      const bool html = c.kind == K::kHtmlHelp;
      EXPECT_EQ(calls[0].name, html ? "HtmlHelpA" : "WinHelpA");
      EXPECT_EQ(calls[0].args, std::string(html ? "caller " : "window ") + window + ", file \"" + dir + c.file +
                                   "\", command " + (html ? "0x10" : "0xa") + ", ids 1523:166 1277:4294967295");
    }
  }
  // Without a model header: no help path, and help messages show nothing.
  Bind(9);
  pd_->bNoModelHeader = true;
  zv::ui::ClearCallLog();
  PCL5EDLG dlg;
  Run(IDCANCEL, nullptr, [&](HWND h) {
    AskForHelp(h, false);
    AskForHelp(h, true);
  }, &dlg);
  EXPECT_EQ(dlg.GetHelpPath(), "");
  EXPECT_TRUE(HelpCalls().empty());
}

}  // namespace
