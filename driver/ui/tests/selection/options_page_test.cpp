// The Options page over a real printer's data: the two stored options and
// their defaults, Apply, the templates, and the SNMP settings component.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/printer_setup.h"
#include "platform/msgbox.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "selection_fixture.h"
#include "snmp_settings_component.h"
#include "ui/options_page.h"
#include "ui/search_page.h"

namespace {

using namespace zv::selection;

class OptionsPageTest : public seltest::SelectionFixture {
 protected:
  void SetUp() override {
    seltest::SelectionFixture::SetUp();
    host_ = seltest::MakePageHost(u"ZvOptionsTestHost", &ok_);
    ASSERT_NE(host_, nullptr);
    zv::msgbox::Clear();
    zvtest::SnmpComponentCalls().Clear();
  }
  void TearDown() override {
    page_.reset();
    zvtest::UnregisterSnmpSettingsComponent();
    if (host_) DestroyWindow(host_);
    zv::msgbox::Clear();
    seltest::SelectionFixture::TearDown();
  }
  void Open() {
    page_ = std::make_unique<COptionsPage>();
    ASSERT_TRUE(page_->Create(host_, GetModuleHandleW(nullptr), pd_.get(), 0));
    page_->Show();
    zv::ui::PumpUntilIdle();
  }
  bool Checked(int id) { return IsDlgButtonChecked(page_->Window(), id) == BST_CHECKED; }
  bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(page_->Window(), id)) != FALSE; }
  void Click(int id) {
    zv::ui::Click(GetDlgItem(page_->Window(), id));
    zv::ui::PumpUntilIdle();
  }
  std::vector<BYTE> Dword(DWORD v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

  HWND host_ = nullptr, ok_ = nullptr;
  std::unique_ptr<COptionsPage> page_;
};

TEST(OptionsPageTemplate, TheLanguageAndTheSystemChooseTheTemplate) {
  struct Case {
    WORD language;
    bool vista;
    INT tmpl;
    bool rtl;
  } cases[] = {{9, true, 832, false}, {9, false, 839, false}, {0x0401, true, 1146, true}, {13, false, 1146, true}};
  for (const Case& c : cases) {
    bool rtl = !c.rtl;
    EXPECT_EQ(COptionsPage::ChooseTemplate(c.language, c.vista, &rtl), c.tmpl) << c.language;
    EXPECT_EQ(rtl, c.rtl);
  }
}

// Neither value stored: "only when not available" and "supported printers"
// are checked, the prompt default is stored at once, the search default
// not; the host's OK is off while the page shows; nothing else is stored
// until Apply, which stores both and turns itself off again.
TEST_F(OptionsPageTest, DefaultsAndApply) {
  Open();
  EXPECT_TRUE(Checked(kIdPromptWhenUnavailable));
  EXPECT_TRUE(Checked(kIdSearchSupported));
  EXPECT_EQ(Value("ZvUpdOptionsPrompt"), Dword(1));
  EXPECT_FALSE(Has("ZvUpdOptionsSearch"));
  EXPECT_FALSE(IsWindowEnabled(ok_));
  EXPECT_FALSE(Enabled(kIdOptionsApply));
  EXPECT_EQ(zv::ui::Text(GetDlgItem(page_->Window(), kIdPromptAlways)), String(8438));
  seltest::SnapshotForReview(host_, "options");
  Click(kIdSearchSupported);  // already checked
  EXPECT_FALSE(Enabled(kIdOptionsApply));
  Click(kIdSearchAll);
  Click(kIdPromptAlways);
  EXPECT_TRUE(Enabled(kIdOptionsApply));
  EXPECT_EQ(page_->GetSearchOption(), 1u);
  EXPECT_EQ(page_->GetPromptOption(), 0u);
  EXPECT_FALSE(Has("ZvUpdOptionsSearch")) << "nothing before Apply";
  Click(kIdOptionsApply);
  EXPECT_EQ(Value("ZvUpdOptionsSearch"), Dword(1));
  EXPECT_EQ(Value("ZvUpdOptionsPrompt"), Dword(0));
  EXPECT_FALSE(Enabled(kIdOptionsApply));
}

// Stored values: 7 checks "always" and stays stored (Apply is off); 2 is
// the third choice these templates do not show; search 1 checks "all".
TEST_F(OptionsPageTest, StoredValuesChooseTheButtons) {
  PutDword("ZvUpdOptionsPrompt", 7);
  PutDword("ZvUpdOptionsSearch", 1);
  Open();
  EXPECT_TRUE(Checked(kIdPromptAlways));
  EXPECT_FALSE(Checked(kIdPromptWhenUnavailable));
  EXPECT_TRUE(Checked(kIdSearchAll));
  EXPECT_FALSE(Enabled(kIdOptionsApply));
  EXPECT_EQ(page_->GetPromptOption(), 7u);
  page_.reset();
  EXPECT_EQ(Value("ZvUpdOptionsPrompt"), Dword(7));
  PutDword("ZvUpdOptionsPrompt", 2);
  Open();
  EXPECT_EQ(page_->GetPromptOption(), 2u);
  EXPECT_FALSE(Checked(kIdPromptAlways));
  EXPECT_FALSE(Checked(kIdPromptWhenUnavailable));
}

// The SNMP button: off without the component (and a message if it is
// pressed anyway); with it, the component is told the driver and the UI
// language and shows its dialog.
TEST_F(OptionsPageTest, TheSnmpSettingsComponent) {
  Open();
  EXPECT_FALSE(Enabled(kIdSnmpSettings));
  page_->OpenSnmpSettings();
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].text, String(8902));
  EXPECT_EQ(zv::msgbox::Shown()[0].caption, String(972));
  page_.reset();
  zvtest::RegisterSnmpSettingsComponent();
  Open();
  ASSERT_TRUE(Enabled(kIdSnmpSettings));
  Click(kIdSnmpSettings);
  EXPECT_EQ(zvtest::SnmpComponentCalls().shown, 1);
  EXPECT_EQ(zvtest::SnmpComponentCalls().driverName, seltest::kDriver);
  EXPECT_EQ(zvtest::SnmpComponentCalls().language, pd_->GetLanguageId());
}

// Arabic or Hebrew: template 1146, the controls keep the template's font.
TEST_F(OptionsPageTest, RightToLeftTemplate) {
  PRINTER_SETUP* pSetup = pd_->GetPrinterSetup();
  ASSERT_NE(pSetup, nullptr);
  pSetup->bUserSetChange = 1;
  pSetup->dwUserLangID = 0x0401;
  Open();
  EXPECT_TRUE(page_->IsRightToLeft());
  HWND apply = GetDlgItem(page_->Window(), kIdOptionsApply);
  HWND snmp = GetDlgItem(page_->Window(), kIdSnmpSettings);
  EXPECT_LT(zv::ui::WindowRect(apply).left, zv::ui::WindowRect(snmp).left) << "Apply at the left";
  EXPECT_EQ(SendMessageW(apply, WM_GETFONT, 0, 0), SendMessageW(page_->Window(), WM_GETFONT, 0, 0));
}

}  // namespace
