// The PCL5c settings dialog run modally from the module's own templates over
// a test printer: its operations' entries, the template by language and
// system, the texts it loads, OK and Cancel on both setup bits, and the
// context help by language.
#include "pdl/pcl5c/pcl5c_dlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pcl5_dialog_fixture.h"
#include "pdl/pcl5c/pcl5c_control_set.h"
#include "platform/strings.h"

namespace {

TEST(Pcl5cDlgSlots, TheDialogsAndTheCollectionsOperationsInOrder) {
  pcl5test::ExpectDialogAndCollectionSlots<PCL5CDLG, CPdl5CControlSet>();
}

class Pcl5cDlgTest : public pcl5test::Pcl5DialogTest<PCL5CDLG> {
 protected:
  Pcl5cDlgTest() : Pcl5DialogTest(u"VQ5C84RE.DLL", ZV_MODULE_DIR "/VQ5C84RE.DLL") {}
};

TEST_F(Pcl5cDlgTest, TemplateByLanguageAndSystem) {
  ExpectTemplateChoice({{0x0401, "10.0", 108}, {13, "10.0", 108}, {41, "5.0", 108}, {0x0411, "10.0", 103},
                        {18, "4.0", 104}, {192, "10.0", 105}, {193, "5.1", 106}, {9, "5.0", 107}, {9, "4.0", 102},
                        {0x0c0c, "10.0", 107}, {7, "4.0", 102}},
                       0x0411, 103);
}

TEST_F(Pcl5cDlgTest, EachTemplateOpensWithItsTexts) {
  ExpectTemplatesOpenWithTexts({{9, "10.0", "pcl5c-settings"}, {9, "4.0", nullptr}, {17, "10.0", "pcl5c-settings-ja"},
                                {18, "10.0", nullptr}, {192, "10.0", nullptr}, {193, "10.0", nullptr},
                                {1, "10.0", "pcl5c-settings-rtl"}},
                               "PCL5c Settings", 1);
}

// The module's templates as its resources hold them.
TEST_F(Pcl5cDlgTest, TheSettingsAndMailboxTemplates) {
  ExpectSettingsTemplates(102, 0x32400u);
  ExpectMailboxTemplates();
}

TEST_F(Pcl5cDlgTest, OkAndCancelOnBothSetupBits) {
  ExpectOkAndCancelOnBothBits(&PRINTER_SETUP::wPdlOptions216, &PRINTER_SETUP::wPdlOptions224);
}

// A template the module lacks: the modal dialog function fails and its -1
// is the answer; nothing is written.
TEST_F(Pcl5cDlgTest, AMissingTemplateAnswersMinusOne) {
  Bind(9);
  pd_->setup.wPdlOptions216 = 0x8;
  PCL5CDLG dlg;
  HMODULE other = LoadLibraryW((std::u16string(pd_->GetDriverDirectory()) + u"VQRc60_ENU.dll").c_str());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(dlg.DoModal(nullptr, other, nullptr, &collection_), -1);
  FreeLibrary(other);
  EXPECT_EQ(pd_->setup.wPdlOptions216, 0x8);
}

// Context help from the language's help file of the driver folder, else the
// English one, else none; F1 names the item window, the context menu the
// window it came from; on platform 3 F1 shows nothing.
TEST_F(Pcl5cDlgTest, ContextHelpByLanguage) {
  struct Case {
    WORD language;
    bool override;  // the language comes from the setup record's override
    std::vector<std::u16string> files;
    std::u16string used;  // empty: no help
    INT platform = 0;
  };
  const Case cases[] = {
      {0x0411, false, {u"VQWTJP84.HLP", u"RADUZE84.RIR"}, u"VQWTJP84.HLP"},
      {0x0411, true, {u"VQWTJP84.HLP", u"RADUZE84.RIR"}, u"VQWTJP84.HLP"},
      {0x0401, false, {u"VQWTJP84.HLP", u"RADUZE84.RIR"}, u"RADUZE84.RIR"},
      {5, false, {u"RADUZE84.RIR"}, u"RADUZE84.RIR"},
      {5, false, {u"VQWTCZ84.HLP"}, u"VQWTCZ84.HLP"},
      {193, false, {}, u""},
      {9, false, {u"RADUZE84.RIR"}, u"RADUZE84.RIR", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.language << (c.override ? " by override" : "") << " platform "
                                    << c.platform);
    Bind(c.override ? 9 : c.language);
    if (c.override) {
      pd_->setup.bUserSetChange = 1;
      pd_->setup.dwUserLangID = c.language;
    }
    pd_->nPlatform = c.platform;
    for (const std::u16string& f : c.files) AddDriverFile(f);
    const std::string dir = zv::Utf16ToUtf8(pd_->GetDriverDirectory());
    for (bool contextMenu : {false, true}) {
      SCOPED_TRACE(contextMenu ? "context menu" : "F1");
      zv::ui::ClearCallLog();
      HWND box = nullptr;
      Run(IDCANCEL, nullptr, [&](HWND h) {
        box = GetDlgItem(h, PCL5CDLG::kPrintTextAsBlack);
        AskForHelp(h, contextMenu);
      });
      const auto calls = HelpCalls();
      const bool shown = !c.used.empty() && (contextMenu || c.platform != 3);
      ASSERT_EQ(calls.size(), shown ? 1u : 0u);
      if (!shown) continue;
      char window[32];
      std::snprintf(window, sizeof window, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(box)));
      EXPECT_EQ(calls[0].name, "WinHelpA");
      EXPECT_EQ(calls[0].args, std::string("window ") + window + ", file \"" + dir + zv::Utf16ToUtf8(c.used) +
                                   "\", command " + (contextMenu ? "0xa" : "0xc") +
                                   ", ids 1523:825 1277:4294967295 1:124 2:125");
    }
    for (const std::u16string& f : c.files) DeleteFileW((std::u16string(pd_->GetDriverDirectory()) + f).c_str());
  }
}

}  // namespace
