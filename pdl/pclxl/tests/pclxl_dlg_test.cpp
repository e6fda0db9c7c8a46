// The PCL XL settings dialog run modally from the module's templates over a
// test printer: its operations' entries, the template by language and
// system, each box to its setup bit, OK against Cancel, the layout for what
// the model lacks, the widening by language and the help it calls.
#include "pdl/pclxl/pclxl_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../../../framework/tests/model_flag_words_support.h"
#include "framework/model_header.h"
#include "framework/printer_setup.h"
#include "modal_dialog_script.h"
#include "pdl_dialog_host.h"
#include "platform/htmlhelp.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/ui_calllog.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "vtable_slots.h"

namespace {

using zv::settings::ScopedSetting;

// Model-header words: 190 bit 8 optional duplex unit (smart duplex); 198
// bit 31 compatible print area; 206 bit 15 nothing to disable for the media
// type.
constexpr DWORD kDuplexOptional = 1u << 8;
constexpr DWORD kOffersPrintArea = 1u << 31;
constexpr DWORD kNoAutoMediaType = 1u << 15;

TEST(PclXlDlgSlots, FiveOperationsInOrder) {
  zv::test::ExpectConsecutiveSlots(
      {
          ZV_SLOT_OF(PCLXLDLG, OnCommand),
          ZV_SLOT_OF(PCLXLDLG, OnInitDialog),
          ZV_SLOT_OF(PCLXLDLG, SaveSettings),
          ZV_SLOT_OF(PCLXLDLG, DoModal),
      },
      2);
}

// What a run saw of the dialog when it opened.
struct Seen {
  bool opened = false;
  std::u16string caption;
  std::vector<int> shown;    // visible boxes
  std::vector<int> enabled;  // enabled boxes
  std::vector<int> checked;  // checked boxes
  RECT window{};
  RECT ok{};
  std::u16string okText;
};

class PclXlDlgTest : public pdltest::PdlDialogHostTest {
 protected:
  PclXlDlgTest() : PdlDialogHostTest(u"VQXL84RE.DLL", ZV_MODULE_DIR "/VQXL84RE.DLL") {}

  // Binds the language, offers everything the model can offer unless told
  // otherwise, installs the duplex unit.
  void Prepare(WORD wLanguage, DWORD h190 = kDuplexOptional, DWORD h198 = kOffersPrintArea, DWORD h206 = 0) {
    Bind(wLanguage);
    pd_->SetHeaderWord(190, h190);
    pd_->SetHeaderWord(198, h198);
    pd_->SetHeaderWord(206, h206);
    pd_->setup.dwOptionFlags = 1;  // duplex unit installed
  }

  // Runs the dialog: notes what it shows, clicks the boxes, then OK or Cancel.
  INT_PTR Run(const std::vector<int>& clicks, int closeWith, Seen* seen = nullptr) {
    pdltest::ModalScript script;
    script.Then([&](HWND dlg) {
      if (seen) {
        seen->opened = true;
        seen->caption = zv::ui::Text(dlg);
        for (int id : {1000, 1001, 1524, 1529}) {
          HWND h = GetDlgItem(dlg, id);
          if (h && IsWindowVisible(h)) seen->shown.push_back(id);
          if (h && IsWindowEnabled(h)) seen->enabled.push_back(id);
          if (h && IsDlgButtonChecked(dlg, id) == BST_CHECKED) seen->checked.push_back(id);
        }
        GetWindowRect(dlg, &seen->window);
        GetWindowRect(GetDlgItem(dlg, IDOK), &seen->ok);
        seen->okText = zv::ui::Text(GetDlgItem(dlg, IDOK));
      }
      for (int id : clicks) zv::ui::Click(GetDlgItem(dlg, id));
      zv::ui::Click(GetDlgItem(dlg, closeWith));
    });
    PCLXLDLG dlg;
    const INT_PTR rc = dlg.DoModal(nullptr, hModule_, nullptr, &collection_);
    EXPECT_EQ(script.Pending(), 0u);
    return rc;
  }
};

TEST_F(PclXlDlgTest, TemplateByLanguageAndSystem) {
  struct Case {
    WORD language;
    const char* version;
    WORD expected;
  };
  const Case cases[] = {
      {1, "10.0", 107},   {13, "10.0", 107}, {41, "6.1", 107},  {17, "10.0", 102},  {18, "10.0", 103},
      {192, "10.0", 104}, {193, "5.1", 105}, {9, "6.0", 131},   {9, "5.1", 106},    {9, "4.0", 101},
      {7, "10.0", 131},   {7, "5.0", 106},   {0x0c0c, "10.0", 106}, {0x0c0c, "4.0", 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.language << " on " << c.version);
    ScopedSetting version("OsVersion", c.version);
    Bind(c.language);
    PCLXLDLG dlg;
    dlg.Init(nullptr, nullptr, hModule_, nullptr, &collection_);
    EXPECT_EQ(dlg.ChooseTemplate(), c.expected);
  }
  // Only the Japanese template has the Compatible Print Area box.
  for (WORD language : {17, 9}) {
    Prepare(language);
    Seen seen;
    EXPECT_EQ(Run({}, IDCANCEL, &seen), 0);
    EXPECT_EQ(GetDlgItem(nullptr, 1000), nullptr);
    const bool hasArea = std::find(seen.shown.begin(), seen.shown.end(), 1000) != seen.shown.end();
    EXPECT_EQ(hasArea, language == 17) << language;
    EXPECT_EQ(seen.caption, u"PCL XL Settings");
    EXPECT_EQ(seen.okText, u"OK");
  }
}

TEST_F(PclXlDlgTest, EachBoxWritesItsBitOnOkOnly) {
  struct Case {
    int box;
    size_t offset;  // in the setup record
    DWORD bit;
  };
  const Case cases[] = {
      {1000, 208, 1u << 4},
      {1524, 212, 1u << 2},
      {1001, 8, 1u << 18},
      {1529, 8, 1u << 19},
  };
  auto word = [&](size_t offset) {
    DWORD v = 0;
    std::memcpy(&v, reinterpret_cast<const BYTE*>(&pd_->setup) + offset, offset == 208 ? 2 : 4);
    return v;
  };
  auto setWord = [&](size_t offset, DWORD v) {
    std::memcpy(reinterpret_cast<BYTE*>(&pd_->setup) + offset, &v, offset == 208 ? 2 : 4);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    for (bool initially : {false, true}) {
      for (int close : {IDOK, IDCANCEL}) {
        Prepare(17);  // the template with every box
        const DWORD others = (c.offset == 208 ? 0xA5A5u : 0xA5A5A5A5u) & ~c.bit;
        setWord(c.offset, (others | (initially ? c.bit : 0)) | (c.offset == 8 ? 1u : 0u));
        const DWORD before = word(c.offset);
        Seen seen;
        EXPECT_EQ(Run({c.box}, close, &seen), close == IDOK ? IDOK : 0);
        const bool shownChecked = std::find(seen.checked.begin(), seen.checked.end(), c.box) != seen.checked.end();
        EXPECT_EQ(shownChecked, initially);
        if (close == IDOK) {
          EXPECT_EQ(word(c.offset), before ^ c.bit) << "initially " << initially;
        } else {
          EXPECT_EQ(word(c.offset), before) << "initially " << initially;
        }
      }
    }
  }
}

TEST_F(PclXlDlgTest, WhatTheModelLacks) {
  // Compatible print area not offered: unchecked, disabled, and written as 0.
  Prepare(17, kDuplexOptional, 0);
  pd_->setup.wPclXlOptions = 1u << 4;
  Seen seen;
  EXPECT_EQ(Run({}, IDOK, &seen), IDOK);
  EXPECT_EQ(std::count(seen.enabled.begin(), seen.enabled.end(), 1000), 0);
  EXPECT_EQ(std::count(seen.checked.begin(), seen.checked.end(), 1000), 0);
  EXPECT_EQ(pd_->setup.wPclXlOptions & (1u << 4), 0u);

  // Smart duplex offered but the unit is not installed: the bit goes at once,
  // even when the dialog is cancelled; the box is unchecked and disabled.
  Prepare(9);
  pd_->setup.dwOptionFlags = 1u << 19;
  Seen noUnit;
  EXPECT_EQ(Run({}, IDCANCEL, &noUnit), 0);
  EXPECT_EQ(pd_->setup.dwOptionFlags, 0u);
  EXPECT_EQ(std::count(noUnit.enabled.begin(), noUnit.enabled.end(), 1529), 0);
  EXPECT_EQ(std::count(noUnit.checked.begin(), noUnit.checked.end(), 1529), 0);

  // Neither media-type switching nor smart duplex: both boxes hidden, OK up
  // twice and the dialog shorter twice; the hidden box writes 0 on OK.
  Prepare(9);
  Seen full;
  Run({}, IDCANCEL, &full);
  Prepare(9, 0, kOffersPrintArea, kNoAutoMediaType);
  pd_->setup.dwPclXlOptionsEx = 1u << 2;
  Seen bare;
  EXPECT_EQ(Run({}, IDOK, &bare), IDOK);
  EXPECT_EQ(bare.shown, std::vector<int>{1001});
  const int upOk = full.ok.top - bare.ok.top;
  const int shorter = (full.window.bottom - full.window.top) - (bare.window.bottom - bare.window.top);
  EXPECT_GT(upOk, 0);
  EXPECT_EQ(upOk, shorter);
  // The two moves: the media-type box's height and gap, then one row.
  Prepare(9, kDuplexOptional, kOffersPrintArea, kNoAutoMediaType);
  pd_->setup.dwPclXlOptionsEx = 1u << 2;
  Seen noMedia;
  Run({}, IDCANCEL, &noMedia);
  EXPECT_GT(full.ok.top - noMedia.ok.top, 0);
  EXPECT_GT(noMedia.ok.top - bare.ok.top, 0);
  EXPECT_EQ(pd_->setup.dwPclXlOptionsEx, 1u << 2);  // cancelled: kept
  Prepare(9, 0, kOffersPrintArea, kNoAutoMediaType);
  pd_->setup.dwPclXlOptionsEx = 1u << 2;
  Run({}, IDOK);
  EXPECT_EQ(pd_->setup.dwPclXlOptionsEx, 0u);
}

TEST_F(PclXlDlgTest, WiderForLongLanguages) {
  ScopedSetting version("OsVersion", "5.1");  // template 106 for each
  Prepare(9);
  Seen english;
  Run({}, IDCANCEL, &english);
  struct Case {
    WORD language;
    int wider;
  };
  for (const Case& c : {Case{2, 150}, Case{8, 100}, Case{25, 100}, Case{7, 80}, Case{19, 80}}) {
    Prepare(c.language);
    Seen seen;
    Run({}, IDCANCEL, &seen);
    EXPECT_EQ(seen.window.right - seen.window.left, english.window.right - english.window.left + c.wider)
        << c.language;
    EXPECT_EQ(seen.ok.left, english.ok.left + c.wider) << c.language;
  }
}

TEST_F(PclXlDlgTest, NoModelHeaderSetsNothingAndOkWritesZeros) {
  Prepare(9);
  pd_->bNoModelHeader = true;
  pd_->setup.dwOptionFlags = 1u | (1u << 18) | (1u << 19);
  pd_->setup.wPclXlOptions = 1u << 4;
  pd_->setup.dwPclXlOptionsEx = 1u << 2;
  Seen seen;
  EXPECT_EQ(Run({}, IDOK, &seen), IDOK);
  EXPECT_EQ(seen.okText, u"OK*");  // the template's text
  EXPECT_EQ(pd_->setup.dwOptionFlags, 1u);
  EXPECT_EQ(pd_->setup.wPclXlOptions, 0u);
  EXPECT_EQ(pd_->setup.dwPclXlOptionsEx, 0u);
}

// The help calls: F1 through the web help, else HTML Help on the CHM of the
// language and set (the English one when missing); context help on the
// language's help file, else the common one, else none.
TEST_F(PclXlDlgTest, HelpFilesByLanguage) {
  struct Case {
    WORD language;
    mdtest::FlagList flags;
    std::vector<std::u16string> files;
    std::u16string chm;          // the F1 file
    std::u16string contextFile;  // empty: no context help
  };
  const Case cases[] = {
      {10, {}, {u"VQGKES84.CHM", u"VQWTSP84.HLP"}, u"VQGKES84.CHM", u"VQWTSP84.HLP"},
      {10, {model_header::kSecondHelpSeries}, {u"VQGOES84.CHM"}, u"VQGOES84.CHM", u""},
      {10, {model_header::kSecondHelpSeries}, {u"RADUZE84.RIR"}, u"VQGOEN84.CHM", u"RADUZE84.RIR"},
      {19, {}, {u"VQGKNL84.CHM", u"RADUZE84.RIR"}, u"VQGKNL84.CHM", u"RADUZE84.RIR"},
      {21, {}, {u"VQGKPO84.CHM", u"VQWTPL84.HLP"}, u"VQGKPO84.CHM", u"VQWTPL84.HLP"},
      {19, {}, {}, u"VQGKEN84.CHM", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.language << " " << zv::Utf16ToUtf8(c.chm));
    Prepare(c.language, mdtest::WordOf(c.flags, 190) | kDuplexOptional);
    for (const std::u16string& f : c.files) AddDriverFile(f);
    const std::string dir = zv::Utf16ToUtf8(pd_->GetDriverDirectory());
    for (bool web : {true, false}) {
      pd_->bWebHelpAnswer = web;
      pd_->webHelpCalls.clear();
      zv::ui::ClearCallLog();
      pdltest::ModalScript script;
      std::u16string helpName;
      script.Then([&](HWND dlg) {
        HELPINFO info{};
        info.cbSize = sizeof(info);
        info.iCtrlId = 1001;
        SendMessageW(dlg, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        SendMessageW(dlg, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetDlgItem(dlg, 1524)), MAKELPARAM(10, 10));
        zv::ui::Click(GetDlgItem(dlg, IDCANCEL));
      });
      PCLXLDLG dlg;
      dlg.DoModal(nullptr, hModule_, nullptr, &collection_);
      EXPECT_EQ(std::u16string(dlg.GetHelpFileName()), c.chm);
      ASSERT_EQ(pd_->webHelpCalls.size(), 1u);
      EXPECT_EQ(pd_->webHelpCalls[0], std::to_string(c.language) + ", 64814.html, " + dir + zv::Utf16ToUtf8(c.chm));
      bool html = false, winHelp = false;
      for (const zv::ui::LoggedCall& call : zv::ui::ReadCallLog()) {
        if (call.name == "HtmlHelpW") {
          html = true;
          EXPECT_NE(call.args.find(zv::Utf16ToUtf8(c.chm)), std::string::npos) << call.args;
        }
        if (call.name == "WinHelpW") {
          winHelp = true;
          EXPECT_NE(call.args.find(dir + zv::Utf16ToUtf8(c.contextFile)), std::string::npos) << call.args;
          EXPECT_NE(call.args.find("1524"), std::string::npos) << call.args;
          EXPECT_NE(call.args.find("826"), std::string::npos) << call.args;
        }
      }
      EXPECT_EQ(html, !web);
      EXPECT_EQ(winHelp, !c.contextFile.empty());
    }
    for (const std::u16string& f : c.files) DeleteFileW((std::u16string(pd_->GetDriverDirectory()) + f).c_str());
  }
}

}  // namespace
