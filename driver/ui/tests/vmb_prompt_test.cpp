// The virtual-mailbox selection of a document start: the stored list
// offered sorted by name with each entry leading back to its stored index,
// the selection set and per-user values after OK and Esc, a list that never
// ends up without a selection, templates and code pages by language, the
// PDL classes that have no mailboxes, and a prompt without its template
// module cancelling the job.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/virtual_mailbox_list.h"
#include "job_dialog_fixture.h"
#include "job_dialog_script.h"
#include "platform/htmlhelp.h"
#include "platform/loader.h"
#include "platform/state.h"
#include "platform/ui_calllog.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/ui_test.h"
#include "platform/version.h"
#include "platform/winuser.h"
#include "platform/winuser_listbox.h"
#include "ui/print_option.h"
#include "ui/vmb_prompt.h"

namespace {

using jobdlg_test::DialogScript;
using zv::ui::PrintOptionVMBDlg;

// Size in bytes of one stored mailbox record, as Records lays it out: a UTF-16 name in bytes 0 to
// 63, a narrow string in bytes 64 to 96 and one trailing byte left at zero.
constexpr size_t kRecord = 98;

// Builds the raw registry image of a mailbox list, one record after another, so record i starts at
// i * 98. The buffer starts zeroed, which supplies the terminator and padding of each name.
std::vector<BYTE> Records(const std::vector<std::u16string>& names) {
  std::vector<BYTE> bytes(names.size() * kRecord, 0);
  for (size_t i = 0; i < names.size(); ++i) {
    // At most 31 UTF-16 units are copied, 62 of the 64 name bytes, so even a longer name keeps a
    // zero terminator.
    std::memcpy(&bytes[i * kRecord], names[i].c_str(), std::min<size_t>(names[i].size(), 31) * 2);
    std::snprintf(reinterpret_cast<char*>(&bytes[i * kRecord + 64]), 33, "VOT%zu", i);
  }
  return bytes;
}

// The number is padded to three digits so that sorting by text gives numeric order: "Box 004"
// comes before "Box 010". Tests can therefore use a list position as the number in the name.
std::u16string Name(int i) {
  char sz[16];
  std::snprintf(sz, sizeof sz, "Box %03d", i);
  return zv::Utf8ToUtf16(sz);
}

// Fixture that puts a mailbox list into the printer's registry data, drives the dialog and reads
// back both the selection bits in PDMAIN and the per-user values. Positions in the shown list and
// indexes of stored records are different numbers here; ClickItem and Selected use positions, Bits
// uses stored indexes.
class VmbPromptTest : public jobdlg_test::JobDialogTest {
 protected:
  void SetUp() override {
    JobDialogTest::SetUp();
    devmode_ = mdtest::MakeDevMode();
    pd.UseDevMode(devmode_);
    pd.setup.bPdlId = 0;
    // This only places the template library in the driver folder. A test that wants a dialog must
    // also call LoadTemplates, and the test of the missing module depends on that step being
    // separate.
    ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, u"VQUU84RE.DLL"));
  }
  void TearDown() override {
    // Dropping the reference matters beyond this test:
    // WithoutItsTemplateModuleThePromptCancelsTheJob requires that the library is no longer loaded
    // in the process.
    if (module_) FreeLibrary(module_);
    zv::settings::Set(zv::version::kSetting, "");
    JobDialogTest::TearDown();
  }
  void LoadTemplates() {
    module_ = LoadLibraryW(zvtest::DriverFolderFile(u"VQUU84RE.DLL").c_str());
    ASSERT_NE(module_, nullptr) << zv::loader::LastLoadError();
  }
  // Writes the record count, then the first inFirst records to JtVMBData and the rest to
  // JtVMBData2. With 40 names and inFirst 20, each value gets 1960 bytes. inFirst must not exceed
  // the number of names, because it sets how many bytes are read from the buffer. When it equals
  // that number, JtVMBData2 is not written.
  void Store(const std::vector<std::u16string>& names, size_t inFirst) {
    const DWORD n = static_cast<DWORD>(names.size());
    ASSERT_TRUE(pd.SetPrinterRegData("JtVMBCount", REG_DWORD, &n, 4));
    const std::vector<BYTE> bytes = Records(names);
    ASSERT_TRUE(pd.SetPrinterRegData("JtVMBData", REG_BINARY, bytes.data(), static_cast<DWORD>(inFirst * kRecord)));
    if (inFirst < names.size()) {
      ASSERT_TRUE(pd.SetPrinterRegData("JtVMBData2", REG_BINARY, bytes.data() + inFirst * kRecord,
                                       static_cast<DWORD>((names.size() - inFirst) * kRecord)));
    }
  }
  // Gives a view into the private block held by pd, so tests can read what the dialog stored in
  // Vmb and also preset it before a showing.
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(pd.FindPrivateBlock(1, 0)); }
  // Turns the selection set, eight 32-bit words, into a list of stored record indexes. Index 35 is
  // bit 3 of word 1. The result is ascending whatever the order of the clicks was.
  std::vector<int> Bits() {
    std::vector<int> bits;
    for (int i = 0; i < 256; ++i)
      if (Main()->Vmb.dwBoxBits[i / 32] & (1u << (i % 32))) bits.push_back(i);
    return bits;
  }
  // Reads the names in display order. It needs a live dialog window, so it is called from inside a
  // script and the result is kept for checks after the dialog has closed.
  static std::vector<std::u16string> Items(HWND dlg) {
    HWND list = GetDlgItem(dlg, PrintOptionVMBDlg::kList);
    std::vector<std::u16string> items;
    const LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      WCHAR sz[64] = {};
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(sz));
      items.push_back(sz);
    }
    return items;
  }
  // Returns display positions, not stored indexes. LB_GETSEL answers a positive number for a
  // selected item, zero for an unselected one and a negative one on error, so the test for greater
  // than zero leaves errors out.
  static std::vector<int> Selected(HWND dlg) {
    HWND list = GetDlgItem(dlg, PrintOptionVMBDlg::kList);
    std::vector<int> sel;
    const LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
      if (SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) sel.push_back(static_cast<int>(i));
    return sel;
  }
  // A click on a list position, with Ctrl to add it to the selection.
  static void ClickItem(HWND dlg, int pos, bool bControl) {
    HWND list = GetDlgItem(dlg, PrintOptionVMBDlg::kList);
    RECT r{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(pos), reinterpret_cast<LPARAM>(&r));
    if (bControl) zv::ui::KeyDown(VK_CONTROL);
    // The click goes to the middle of the item's rectangle, in the list's client coordinates, so
    // the item has to be scrolled into view. The tests click positions 0 to 4 only.
    zv::ui::Click(list, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    if (bControl) zv::ui::KeyUp(VK_CONTROL);
    // Pumping lets the dialog handle the click before the caller looks at the selection.
    zv::ui::PumpUntilIdle();
  }
  // An absent value comes back as an empty vector, which is how tests check that nothing was
  // written. cb carries the buffer size in and the value's size out, so comparing with the result
  // checks the length too.
  std::vector<BYTE> UserValue(const char* name) {
    BYTE buf[64] = {};
    DWORD cb = sizeof buf;
    if (!pd.GetUserReg(name, buf, &cb)) return {};
    return std::vector<BYTE>(buf, buf + cb);
  }

  std::vector<BYTE> devmode_;
  HMODULE module_ = nullptr;
};

// Sorting moves stored records 0, 1, 2 (Zeta, Alpha, Mid) to positions 2, 0, 1. Pressing OK on the
// initial selection at position 0 must therefore set bit 1 and not bit 0.
TEST_F(VmbPromptTest, TheListIsSortedAndEachNameSetsTheBitOfItsStoredIndex) {
  LoadTemplates();
  Store({u"Zeta", u"Alpha", u"Mid"}, 3);
  std::vector<std::u16string> shown;
  std::vector<int> firstSelection;
  // The script must exist before the prompt is opened, because OnVirtualMailboxDlg returns only
  // after the dialog has been closed.
  DialogScript script([&](HWND dlg) {
    shown = Items(dlg);
    firstSelection = Selected(dlg);
    jobdlg_test::ClickButton(dlg, IDOK);
  });
  zv::ui::CPrintOption option;
  EXPECT_EQ(option.OnVirtualMailboxDlg(&pd), 1);
  ASSERT_TRUE(script.Ran());
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"Alpha", u"Mid", u"Zeta"}));
  EXPECT_EQ(firstSelection, std::vector<int>{0}) << "the first item starts selected";
  EXPECT_EQ(Bits(), std::vector<int>{1}) << "Alpha is stored record 1";
  EXPECT_EQ(Main()->Vmb.bListGiven, 1);
  EXPECT_EQ(UserValue("ZvVMBisSelected"), std::vector<BYTE>{1});
  std::vector<BYTE> entry(32, 0);
  // ZvVMBEntry holds the same 256-bit set as 32 bytes; record 1 is bit 1 of the first byte, 0x02.
  entry[0] = 0x02;
  EXPECT_EQ(UserValue("ZvVMBEntry"), entry);
}

// Positions 1 and 2 are Mid and Zeta, stored as records 2 and 0, so the bits are 1 + 4 = 0x05. The
// return value alone tells OK (1) from Esc (2); the selection is stored in both cases.
TEST_F(VmbPromptTest, ChosenMailboxesAndEscTakeTheSelectionAndCancel) {
  LoadTemplates();
  Store({u"Zeta", u"Alpha", u"Mid"}, 3);
  DialogScript script([&](HWND dlg) {
    ClickItem(dlg, 1, false);  // Mid alone
    ClickItem(dlg, 2, true);   // and Zeta
    EXPECT_EQ(Selected(dlg), (std::vector<int>{1, 2}));
    zv::ui::Press(VK_ESCAPE);
  });
  zv::ui::CPrintOption option;
  EXPECT_EQ(option.OnVirtualMailboxDlg(&pd), 2) << "Esc cancels the job";
  ASSERT_TRUE(script.Ran());
  EXPECT_EQ(Bits(), (std::vector<int>{0, 2})) << "Zeta is record 0, Mid record 2";
  std::vector<BYTE> entry(32, 0);
  entry[0] = 0x05;
  EXPECT_EQ(UserValue("ZvVMBEntry"), entry) << "written for Cancel as well";
}

// The reselected item is the one last clicked, not the first in the list: falling back to position
// 0 would give Alpha and bit 1 instead of Zeta and bit 0.
TEST_F(VmbPromptTest, DeselectingEveryItemSelectsTheCaretItemAgain) {
  LoadTemplates();
  Store({u"Zeta", u"Alpha", u"Mid"}, 3);
  std::vector<int> after;
  DialogScript script([&](HWND dlg) {
    ClickItem(dlg, 2, false);
    ClickItem(dlg, 2, true);  // Ctrl+click takes the last one away
    after = Selected(dlg);
    jobdlg_test::ClickButton(dlg, IDOK);
  });
  zv::ui::CPrintOption option;
  EXPECT_EQ(option.OnVirtualMailboxDlg(&pd), 1);
  ASSERT_TRUE(script.Ran());
  EXPECT_EQ(after, std::vector<int>{2});
  EXPECT_EQ(Bits(), std::vector<int>{0}) << "Zeta, at the caret";
}

TEST_F(VmbPromptTest, FortyRecordsInTwoValuesAreAllOfferedWithTheirStoredIndex) {
  LoadTemplates();
  std::vector<std::u16string> names;
  // Record i gets the name with number 39 - i, so position p in the sorted list is stored record
  // 39 - p.
  for (int i = 0; i < 40; ++i) names.push_back(Name(39 - i));  // stored in reverse order
  Store(names, 20);
  std::vector<std::u16string> shown;
  DialogScript script([&](HWND dlg) {
    shown = Items(dlg);
    ClickItem(dlg, 4, false);  // "Box 004": stored record 35
    jobdlg_test::ClickButton(dlg, IDOK);
  });
  zv::ui::CPrintOption option;
  EXPECT_EQ(option.OnVirtualMailboxDlg(&pd), 1);
  ASSERT_EQ(shown.size(), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(shown[i], Name(i));
  EXPECT_EQ(Bits(), std::vector<int>{35});
  // Record 35 is 32 + 3, hence bit 3 of the second word. It also comes from the second registry
  // value, since the first holds records 0 to 19, so the index must run on across both values.
  EXPECT_EQ(Main()->Vmb.dwBoxBits[1], 1u << 3);
}

// The selection set has 256 bits, so of the 300 stored records just 256 may appear. Selecting
// everything then fills the set exactly.
TEST_F(VmbPromptTest, RecordsBeyondTheSelectionSetAreNotOffered) {
  LoadTemplates();
  std::vector<std::u16string> names;
  for (int i = 0; i < 300; ++i) names.push_back(Name(i));
  Store(names, 150);
  size_t shown = 0;
  DialogScript script([&](HWND dlg) {
    shown = Items(dlg).size();
    HWND list = GetDlgItem(dlg, PrintOptionVMBDlg::kList);
    // An index of -1 makes LB_SETSEL apply to every item of a multiple-selection list.
    SendMessageW(list, LB_SETSEL, TRUE, -1);  // everything offered
    jobdlg_test::ClickButton(dlg, IDOK);
  });
  zv::ui::CPrintOption option;
  EXPECT_EQ(option.OnVirtualMailboxDlg(&pd), 1);
  EXPECT_EQ(shown, 256u);
  EXPECT_EQ(Bits().size(), 256u);
}

TEST_F(VmbPromptTest, AMissingOrBrokenListShowsAnEmptyListAndOkWritesNothing) {
  LoadTemplates();
  struct Case {
    const char* name;
    DWORD count;
    size_t cb1, cb2;  // bytes of the two values (0: absent)
    int expected;     // records loaded
  };
  // The sizes are in bytes, with 98 to a record. In "values beyond the count", 98 + 196 = 294
  // bytes make three records against a count of 2, and nothing is loaded. In "half a record", 147
  // bytes hold one whole record and 49 spare bytes, and the whole one is kept although the count
  // says 2.
  const Case cases[] = {
      {"no list", 0, 0, 0, 0},
      {"count 0", 0, 98, 0, 0},
      {"count without data", 2, 0, 0, 0},
      {"one value holds all", 2, 196, 0, 2},
      {"values beyond the count", 2, 98, 196, 0},
      {"half a record", 2, 147, 0, 1},
  };
  for (const Case& c : cases) {
    // All three values are removed first, so a case that leaves one out does not see the one from
    // the case before.
    for (const char* v : {"JtVMBCount", "JtVMBData", "JtVMBData2"}) pd.DeletePrinterRegData(v);
    const std::vector<BYTE> bytes = Records({u"A", u"B", u"C"});
    if (c.count || c.cb1) {
      ASSERT_TRUE(pd.SetPrinterRegData("JtVMBCount", REG_DWORD, &c.count, 4));
    }
    if (c.cb1) {
      ASSERT_TRUE(pd.SetPrinterRegData("JtVMBData", REG_BINARY, bytes.data(), static_cast<DWORD>(c.cb1)));
    }
    if (c.cb2) {
      ASSERT_TRUE(pd.SetPrinterRegData("JtVMBData2", REG_BINARY, bytes.data() + c.cb1, static_cast<DWORD>(c.cb2)));
    }
    PrintOptionVMBDlg dlg;
    // Without a module Run shows nothing and returns -1, after which the loader can be called on
    // its own with the printer data that Run was given.
    ASSERT_EQ(dlg.Run(nullptr, nullptr, &pd), -1) << "no module";
    EXPECT_EQ(dlg.LoadVMBList(), c.expected > 0) << c.name;
    EXPECT_EQ(dlg.RecordCount(), c.expected) << c.name;
  }
  for (const char* v : {"JtVMBCount", "JtVMBData", "JtVMBData2"}) pd.DeletePrinterRegData(v);
  // A leftover selection is planted so that the checks below can tell clearing from never having
  // been set.
  Main()->Vmb.dwBoxBits[0] = 0xFF;
  Main()->Vmb.bListGiven = 1;
  // The start value 99 makes the later check for zero fail if the script never ran.
  size_t shown = 99;
  DialogScript script([&](HWND dlg) {
    shown = Items(dlg).size();
    jobdlg_test::ClickButton(dlg, IDOK);
  });
  zv::ui::CPrintOption option;
  EXPECT_EQ(option.OnVirtualMailboxDlg(&pd), 1);
  EXPECT_EQ(shown, 0u);
  EXPECT_TRUE(Bits().empty()) << "OK clears the selection";
  EXPECT_EQ(Main()->Vmb.bListGiven, 0);
  EXPECT_TRUE(UserValue("ZvVMBisSelected").empty());
  EXPECT_TRUE(UserValue("ZvVMBEntry").empty());
}

TEST_F(VmbPromptTest, TheTemplateAndCodePageFollowTheLanguage) {
  struct Case {
    WORD language, uiLanguage;
    bool ansi, vista;
    WORD tpl;
  };
  // Languages with a layout of their own come first: 0x0411 gives 130 with ansi set or not. Among
  // the others, ansi selects 131 for 0x0409, while 132 needs vista and a suitable UI language; 125
  // is the answer for the rest.
  const Case cases[] = {
      {0x0C0C, 0x0C0C, false, true, 125},  // French (Canada): no Segoe layout
      {0x040C, 0x040C, false, true, 132},  // French
      {0x0411, 0x0411, false, true, 130},  {0x0412, 0x0412, false, true, 129},
      {0x00C0, 0x00C0, false, true, 127},  {0x00C1, 0x00C1, false, true, 126},
      {0x0401, 0x0401, false, true, 128},  {0x040D, 0x040D, false, true, 128},
      {0x0429, 0x0429, false, true, 128},  {0x0409, 0x0409, true, true, 131},
      {0x0411, 0x0411, true, true, 130},   {0x0409, 0x0409, false, false, 125},
      {0x0816, 0x0816, false, true, 125},  {0x0416, 0x0416, false, true, 132},
      {0x0C0C, 0x0409, false, true, 132},  // the Segoe test asks the UI language
      {0x0409, 0x0C0C, false, true, 125},  {0x0405, 0x0405, false, true, 125},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PrintOptionVMBDlg::ChooseTemplate(c.language, c.uiLanguage, c.ansi, c.vista), c.tpl)
        << std::hex << c.language << " ui " << c.uiLanguage << " ansi " << c.ansi;
  // The key is the low byte of a language id: 0x0411 gives 17 and so 932, 0x00C0 gives 192 and so
  // 936. Values without an entry, such as 99, get the system's ANSI code page.
  const std::pair<BYTE, UINT> pages[] = {{1, 1256},  {41, 1256}, {2, 1251}, {25, 1251}, {9, 1252}, {29, 1252},
                                         {5, 1250},  {21, 1250}, {8, 1253}, {13, 1255}, {17, 932}, {18, 949},
                                         {27, 852},  {30, 874},  {31, 1254}, {39, 1257}, {42, 1258}, {192, 936},
                                         {193, 950}, {24, GetACP()}, {99, GetACP()}};
  for (const auto& [b, cp] : pages) EXPECT_EQ(PrintOptionVMBDlg::CodePageOf(b), cp) << int(b);
}

TEST_F(VmbPromptTest, TheShownDialogUsesTheLanguagesTemplateAndTheOverride) {
  LoadTemplates();
  Store({u"Alpha"}, 1);
  struct Case {
    WORD ui;
    bool override_;
    DWORD overrideId;
    WORD tpl;
    UINT cp;
  };
  // In the second case the override replaces the language, so the code page follows 0x0C0C, yet
  // template 132 is still chosen because the UI language stays 0x0409.
  const Case cases[] = {
      {0x0411, false, 0, 130, 932},
      {0x0409, true, 0x0C0C, 132, 1252},  // override 0x0C0C, Segoe by the UI language
      {0x0C0C, false, 0, 125, 1252},
      {0x040D, false, 0, 128, 1255},
  };
  for (const Case& c : cases) {
    pd.wLanguage = c.ui;
    pd.setup.bUserSetChange = c.override_ ? 1 : 0;
    pd.setup.dwUserLangID = c.overrideId;
    std::u16string caption;
    // Both start with the value the checks reject, so a script that did not run cannot pass.
    bool okVisible = false, cancelVisible = true;
    DialogScript script([&](HWND dlg) {
      caption = zv::ui::Text(dlg);
      okVisible = IsWindowVisible(GetDlgItem(dlg, IDOK));
      cancelVisible = IsWindowVisible(GetDlgItem(dlg, IDCANCEL));
      jobdlg_test::ClickButton(dlg, IDOK);
    });
    PrintOptionVMBDlg dlg;
    EXPECT_EQ(dlg.Run(nullptr, module_, &pd), 1) << c.tpl;
    EXPECT_EQ(dlg.TemplateId(), c.tpl);
    EXPECT_EQ(dlg.CodePage(), c.cp);
    EXPECT_EQ(caption, Text(194)) << "the caption comes from the resource module";
    EXPECT_TRUE(okVisible);
    // Hiding the button does not take cancelling away: Esc still ends the prompt with 2, as the
    // test with Esc above shows.
    EXPECT_FALSE(cancelVisible) << "the Cancel button is hidden";
  }
}

// The answer 0 means that no prompt took place, as distinct from 1 for OK and 2 for cancel.
TEST_F(VmbPromptTest, PdlClassesWithoutMailboxesAnswerZeroWithoutADialog) {
  LoadTemplates();
  Store({u"Alpha"}, 1);
  for (BYTE pdl : {4, 5, 7, 12, 14}) {
    pd.setup.bPdlId = pdl;
    zvtest::ModalScript never;
    bool shown = false;
    // This step would run only if a dialog appeared, so the flag records an unwanted showing.
    never.Then([&](HWND) { shown = true; });
    zv::ui::CPrintOption option;
    EXPECT_EQ(option.OnVirtualMailboxDlg(&pd), 0) << int(pdl);
    EXPECT_FALSE(shown);
  }
  // Class 13 lies between 12 and 14, which are both refused, yet it does get the prompt. The
  // classes have to be matched one by one and not as a range.
  pd.setup.bPdlId = 13;
  DialogScript script([&](HWND dlg) { jobdlg_test::ClickButton(dlg, IDOK); });
  zv::ui::CPrintOption option;
  EXPECT_EQ(option.OnVirtualMailboxDlg(&pd), 1);
  EXPECT_TRUE(script.Ran());
}

// SetUp has copied the library file, but LoadTemplates is not called. A file in the driver folder
// is not enough; the prompt needs the module loaded already.
TEST_F(VmbPromptTest, WithoutItsTemplateModuleThePromptCancelsTheJob) {
  ASSERT_EQ(GetModuleHandleW(u"VQUU84RE.DLL"), nullptr) << "another test left the library loaded";
  Store({u"Alpha"}, 1);
  zv::ui::CPrintOption option;
  EXPECT_EQ(option.OnVirtualMailboxDlg(&pd), 2);
  EXPECT_EQ(Main()->Vmb.bListGiven, 0);
}

// Adds a known set of installed help files and reads the help calls from the call log. Since the
// outcome depends on which files exist, SetUp also removes the ones whose absence the tests rely
// on.
class VmbHelpTest : public VmbPromptTest {
 protected:
  void SetUp() override {
    // The base SetUp has to run first, because it copies the library that LoadTemplates then
    // loads.
    VmbPromptTest::SetUp();
    for (const char* name : {"VQGKEN84.CHM", "VQGKFR84.CHM", "VQGOEN84.CHM"})
      ASSERT_TRUE(jobdlg_test::InstallAs((std::string("help/") + name).c_str(), zv::Utf8ToUtf16(name).c_str()));
    jobdlg_test::RemoveFromDriverFolder(u"RADUZE84.RIR");
    jobdlg_test::RemoveFromDriverFolder(u"VQGKDE84.CHM");  // German falls back to English
    zv::ui::SetHtmlHelpOpensWindows(true);
    LoadTemplates();
    Store({u"Alpha"}, 1);
  }
  void TearDown() override {
    zv::ui::SetHtmlHelpOpensWindows(false);
    jobdlg_test::RemoveFromDriverFolder(u"RADUZE84.RIR");
    VmbPromptTest::TearDown();
  }
  // The help calls of one showing, the script's messages sent first.
  std::vector<std::string> Calls(const char* prefix, std::function<void(HWND)> act) {
    // The log is emptied first so that the result holds the calls of this showing only.
    zv::ui::ClearCallLog();
    DialogScript script([&](HWND dlg) {
      act(dlg);
      jobdlg_test::ClickButton(dlg, IDOK);
    });
    PrintOptionVMBDlg dlg;
    EXPECT_EQ(dlg.Run(nullptr, module_, &pd), 1);
    std::vector<std::string> out;
    // rfind with position 0 tests for a leading prefix; an empty result means that no such call
    // was made.
    for (const auto& c : zv::ui::ReadCallLog())
      if (c.name.rfind(prefix, 0) == 0) out.push_back(c.args);
    return out;
  }
  // Tests append a file name directly to this, so they count on the driver directory ending in a
  // separator.
  std::string Folder() { return zv::Utf16ToUtf8(pd.GetDriverDirectory()); }
};

TEST_F(VmbHelpTest, F1OpensTheMailboxTopicOfTheLanguagesHelpFile) {
  struct Case {
    WORD language;
    mdtest::FlagList flags;
    const char* file;
  };
  const ModelHeaderFlag kGoSeries = model_header::kSecondHelpSeries;  // the GO series of help files
  const Case cases[] = {{0x040C, {}, "VQGKFR84.CHM"},
                        {0x0407, {}, "VQGKEN84.CHM"},  // no German file installed: English
                        {0x0409, {kGoSeries}, "VQGOEN84.CHM"}};
  for (const Case& c : cases) {
    // Language and header are both set anew for each case, so the flag of the GO series affects
    // its own case only.
    pd.wLanguage = c.language;
    Header header;
    mdtest::SetFlags(header, c.flags);
    UseHeader(header);
    const auto calls = Calls("HtmlHelp", [](HWND dlg) {
      HELPINFO info{};
      info.cbSize = sizeof info;
      info.iCtrlId = PrintOptionVMBDlg::kList;
      SendMessageW(dlg, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    });
    ASSERT_EQ(calls.size(), 1u) << c.file;
    // The closing quote is part of the search text, so the whole path has to match and not just
    // its beginning.
    EXPECT_NE(calls[0].find("file \"" + Folder() + c.file + "\""), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find("topic \"21845.html\""), std::string::npos) << calls[0];
    // A zero caller means that the help window is opened without the dialog as its owner.
    EXPECT_NE(calls[0].find("caller 0x0"), std::string::npos) << calls[0];
  }
}

TEST_F(VmbHelpTest, TheContextMenuShowsTheControlTopicsOnlyWhenTheFileIsThere) {
  auto act = [](HWND dlg) {
    SendMessageW(dlg, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetDlgItem(dlg, PrintOptionVMBDlg::kList)), 0);
  };
  EXPECT_TRUE(Calls("WinHelp", act).empty()) << "no context-help file";
  // Any file will do under this name, because the test depends on its presence and not on its
  // content.
  ASSERT_TRUE(jobdlg_test::InstallAs("help/VQGKEN84.CHM", u"RADUZE84.RIR"));
  const auto calls = Calls("WinHelp", act);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].find("file \"" + Folder() + "RADUZE84.RIR\""), std::string::npos) << calls[0];
  // 0xa is HELP_CONTEXTMENU, the WinHelp command that takes an array of control and topic pairs.
  EXPECT_NE(calls[0].find("command 0xa"), std::string::npos) << calls[0];
  // Each pair is a control id and its topic. Ids 1009 and 1008 share topic 628, while 1 and 2 are
  // IDOK and IDCANCEL.
  EXPECT_NE(calls[0].find("ids 1009:628 1008:628 1:124 2:125"), std::string::npos) << calls[0];
  // Here npos is the wanted result: the logged window must not be zero.
  EXPECT_EQ(calls[0].find("window 0x0,"), std::string::npos) << "the window under the mouse";
  EXPECT_TRUE(Calls("WinHelp", [](HWND dlg) { SendMessageW(dlg, WM_CONTEXTMENU, 0, 0); }).empty())
      << "no window under the mouse";

  // A language with a context-help file of its own uses it when it is there.
  pd.wLanguage = 0x040C;
  // RADUZE84.RIR is still installed at this point, so the check proves that the language's own
  // file is preferred over it.
  ASSERT_TRUE(jobdlg_test::InstallAs("help/VQGKEN84.CHM", u"VQWTFR84.HLP"));
  const auto french = Calls("WinHelp", act);
  // The file is removed before the assertions, so a failing check cannot leave it behind for later
  // tests.
  jobdlg_test::RemoveFromDriverFolder(u"VQWTFR84.HLP");
  ASSERT_EQ(french.size(), 1u);
  EXPECT_NE(french[0].find("file \"" + Folder() + "VQWTFR84.HLP\""), std::string::npos) << french[0];
  pd.wLanguage = 0x0407;  // German has one too, but it is not there: English
  const auto german = Calls("WinHelp", act);
  ASSERT_EQ(german.size(), 1u);
  EXPECT_NE(german[0].find("file \"" + Folder() + "RADUZE84.RIR\""), std::string::npos) << german[0];
}

}  // namespace
