// The PostScript-compatible settings dialog and its key dialog, run modally
// over a test printer: their operations' entries, the templates by language
// and system, each switch to its setup bit, OK against Cancel (but the
// smart-duplex clearing), pass-through only from the printer folder's
// process and its warnings, the key's checks and its 32 bytes, the layout
// by model and language, and the help they call.
#include "pdl/ps/tpdl_dlg.h"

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
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "vtable_slots.h"

namespace {

using zv::settings::ScopedSetting;
namespace mh = model_header;

// Model-header words: 190 bit 16 standard duplex unit; 198 bit 0 the key
// dialog's context help; 206 bit 9 encoding offered.
constexpr DWORD kDuplexStandard = 1u << 16;
constexpr DWORD kKeyHelp = 1u << 0;
constexpr DWORD kOffersEncoding = 1u << 9;

// As HostImage this makes the pass-through box 1522 usable; under another program, such as
// writer.exe below, the box is disabled.
constexpr char kExplorer[] = "C:\\Windows\\explorer.exe";

TEST(TpdlDlgSlots, FiveOperationsInOrder) {
  zv::test::ExpectConsecutiveSlots(
      {
          ZV_SLOT_OF(TPDLDLG, OnCommand),
          ZV_SLOT_OF(TPDLDLG, OnInitDialog),
          ZV_SLOT_OF(TPDLDLG, SaveSettings),
          ZV_SLOT_OF(TPDLDLG, DoModal),
      },
      2);
}

// A snapshot taken while the dialog is open, since its controls can't be queried once DoModal has
// returned. The three lists cover only the ids that Look visits, so Has says nothing about any
// other control.
struct Seen {
  std::u16string caption;
  std::vector<int> shown, enabled, checked;
  RECT window{}, ok{}, duplex{}, passThrough{}, encode{};
  bool Has(const std::vector<int>& v, int id) const { return std::find(v.begin(), v.end(), id) != v.end(); }
};

void Look(HWND dlg, Seen* seen) {
  seen->caption = zv::ui::Text(dlg);
  // 1522 is pass-through, 1524 encoding and 1529 duplex. A control that the template lacks ends up
  // in none of the lists.
  for (int id : {1522, 1027, 1524, 1529, 1001}) {
    HWND h = GetDlgItem(dlg, id);
    if (h && IsWindowVisible(h)) seen->shown.push_back(id);
    if (h && IsWindowEnabled(h)) seen->enabled.push_back(id);
    if (h && IsDlgButtonChecked(dlg, id) == BST_CHECKED) seen->checked.push_back(id);
  }
  // These are screen coordinates. Tests that compare ok.top or ok.left between two runs depend on
  // the dialog opening at the same top left corner each time.
  GetWindowRect(dlg, &seen->window);
  GetWindowRect(GetDlgItem(dlg, IDOK), &seen->ok);
  GetWindowRect(GetDlgItem(dlg, 1529), &seen->duplex);
  GetWindowRect(GetDlgItem(dlg, 1522), &seen->passThrough);
  GetWindowRect(GetDlgItem(dlg, 1524), &seen->encode);
}

// Types into an edit of the key dialog.
void TypeInto(HWND dlg, int id, const std::u16string& text) {
  // Type takes no window, so the click that moves the focus decides which edit receives the text.
  // Typed input also obeys an edit's length limit, which text set directly would pass by.
  zv::ui::Click(GetDlgItem(dlg, id));
  zv::ui::Type(text);
}

// Each test calls Prepare for a fresh binding, then changes setup or header values, then calls
// Run, which plays the user's part from inside the modal dialog.
class TpdlDlgTest : public pdltest::PdlDialogHostTest {
 protected:
  TpdlDlgTest() : PdlDialogHostTest(u"VQPS84RE.DLL", ZV_MODULE_DIR "/VQPS84RE.DLL") {}

  void SetUp() override {
    PdlDialogHostTest::SetUp();
    // The record of message boxes outlives a single test, so it is cleared both here and in
    // TearDown.
    zv::msgbox::Clear();
    std::memset(pdMain_, 0, sizeof(pdMain_));
    // One page per sheet is the neutral value: 2 and 4 bring up the pages-per-sheet warning when
    // pass-through is switched on.
    SetPagesPerSheet(1);
  }
  void TearDown() override {
    zv::msgbox::Clear();
    PdlDialogHostTest::TearDown();
  }
  void Prepare(WORD wLanguage, DWORD h190 = kDuplexStandard, DWORD h198 = kKeyHelp, DWORD h206 = kOffersEncoding) {
    Bind(wLanguage);
    pd_->SetHeaderWord(190, h190);
    pd_->SetHeaderWord(198, h198);
    pd_->SetHeaderWord(206, h206);
    // This overwrites the whole word, so a test that wants other option flags has to store them
    // after Prepare.
    pd_->setup.dwOptionFlags = 1;  // duplex unit installed
  }
  // The dialog gets pdMain_ as plain bytes, with the pages-per-sheet word at bytes 500 and 501;
  // memcpy writes it without any demand on alignment.
  void SetPagesPerSheet(WORD w) { std::memcpy(pdMain_ + 500, &w, 2); }

  // Runs the settings dialog: the first step sees it, later steps the key
  // dialogs it opens.
  INT_PTR Run(pdltest::ModalScript& script) {
    TPDLDLG dlg;
    const INT_PTR rc = dlg.DoModal(nullptr, hModule_, pdMain_, &collection_);
    // A step still pending means that a dialog the script expected never opened.
    EXPECT_EQ(script.Pending(), 0u);
    return rc;
  }
  // Plays one dialog in a single step: look, click the boxes in order, then close. The snapshot
  // comes before the clicks, so it shows the state loaded from the setup. Message boxes raised by
  // a click need their answers queued before this call.
  INT_PTR Run(const std::vector<int>& clicks, int closeWith, Seen* seen = nullptr) {
    pdltest::ModalScript script;
    script.Then([&](HWND dlg) {
      if (seen) Look(dlg, seen);
      for (int id : clicks) zv::ui::Click(GetDlgItem(dlg, id));
      zv::ui::Click(GetDlgItem(dlg, closeWith));
    });
    return Run(script);
  }
  std::vector<std::u16string> MessageTexts() {
    std::vector<std::u16string> texts;
    for (const auto& r : zv::msgbox::Shown()) texts.push_back(r.text);
    return texts;
  }

  BYTE pdMain_[1024] = {};
};

TEST_F(TpdlDlgTest, TemplatesByLanguageAndSystem) {
  struct Case {
    WORD language;
    const char* version;
    WORD settings;
    WORD key;
  };
  // Settings and key templates change at different versions. Language 9 gets 131 on 6.0, 110 on
  // 5.1 and 105 on 4.0, while its key dialog uses 115 for the first two and 121 only for the last.
  // 0x0c0c gets 110 even on 10.0, where 0x0407 gets 131.
  const Case cases[] = {
      {1, "10.0", 111, 120},      {13, "10.0", 111, 120}, {41, "5.1", 111, 120},     {17, "10.0", 106, 116},
      {18, "10.0", 107, 117},     {192, "5.1", 108, 118}, {193, "10.0", 109, 119},   {9, "6.0", 131, 115},
      {9, "5.1", 110, 115},       {9, "4.0", 105, 121},   {0x0407, "10.0", 131, 115}, {0x0c0c, "10.0", 110, 115},
      {0x0c0c, "4.0", 105, 121},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.language << " on " << c.version);
    ScopedSetting version("OsVersion", c.version);
    Bind(c.language);
    TPDLDLG dlg;
    // Init alone is enough for ChooseTemplate, so no window is opened in this test.
    dlg.Init(nullptr, nullptr, hModule_, nullptr, &collection_);
    EXPECT_EQ(dlg.ChooseTemplate(), c.settings);
    CKeySetDlg key;
    key.Init(nullptr, nullptr, &collection_);
    EXPECT_EQ(key.ChooseTemplate(), c.key);
  }
}

// Three boxes, two starting states and two ways to close make twelve runs, each with one click on
// one box.
TEST_F(TpdlDlgTest, EachSwitchWritesItsBitOnOkOnly) {
  ScopedSetting host("HostImage", kExplorer);
  // The offset counts bytes from the start of setup. Using raw offsets rather than field names
  // pins the layout of the structure along with the bit.
  struct Case {
    int box;
    size_t offset;
    DWORD bit;
  };
  const Case cases[] = {{1522, 232, 1u << 2}, {1529, 8, 1u << 20}, {1001, 8, 1u << 22}};
  // Offset 232 holds a 2-byte word and offset 8 a 4-byte one. v starts at zero so that the short
  // copy leaves its upper half clear, and the low half is filled because the byte order is
  // little-endian.
  auto word = [&](size_t offset) {
    DWORD v = 0;
    std::memcpy(&v, reinterpret_cast<const BYTE*>(&pd_->setup) + offset, offset == 232 ? 2 : 4);
    return v;
  };
  auto setWord = [&](size_t offset, DWORD v) {
    std::memcpy(reinterpret_cast<BYTE*>(&pd_->setup) + offset, &v, offset == 232 ? 2 : 4);
  };
  for (const Case& c : cases) {
    for (bool initially : {false, true}) {
      for (int close : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(testing::Message() << c.box << " initially " << initially << " close " << close);
        Prepare(9);
        zv::msgbox::ScriptAnswers({IDOK, IDOK});
        // Other bits (not the encode bit: its box would ask for a key).
        const DWORD others = (c.offset == 232 ? 0xA5A1u : 0x5A5A5A5Bu) & ~c.bit;
        // The filler has bit 0 set in both words; in the flags at offset 8 that bit says the
        // duplex unit is installed, and without it box 1529 would be disabled and ignore the
        // click. For bit 20 starting off, the word is 0x5A5A5A5B without that bit, 0x5A4A5A5B.
        setWord(c.offset, others | (initially ? c.bit : 0u));
        const DWORD before = word(c.offset);
        Seen seen;
        EXPECT_EQ(Run({c.box}, close, &seen), close == IDOK ? 1 : 0);
        EXPECT_EQ(seen.Has(seen.checked, c.box), initially);
        // One click flips one bit, and the filler must come through unchanged. In the example
        // 0x5A4A5A5B becomes 0x5A5A5A5B after OK and stays as it was after Cancel.
        EXPECT_EQ(word(c.offset), close == IDOK ? before ^ c.bit : before);
        EXPECT_EQ(seen.caption, u"PostScript Settings");
      }
    }
  }
}

TEST_F(TpdlDlgTest, PassThroughOnlyFromTheFolderProcessAndItsWarnings) {
  {
    // The setting lives only in this block, so the cases further down start with their own host.
    ScopedSetting host("HostImage", "C:\\Program Files\\Writer\\writer.exe");
    Prepare(9);
    // The stored bit is on while the box is disabled: it must still show as checked, and OK must
    // write it back rather than drop it.
    pd_->setup.wTpdlOptions = 1u << 2;
    Seen seen;
    EXPECT_EQ(Run({}, IDOK, &seen), 1);
    EXPECT_TRUE(seen.Has(seen.checked, 1522));
    EXPECT_FALSE(seen.Has(seen.enabled, 1522));
    EXPECT_EQ(pd_->setup.wTpdlOptions, 1u << 2);
  }
  ScopedSetting host("HostImage", kExplorer);
  struct Case {
    WORD pages;
    bool vodir;
    bool initially;  // on: the click switches it off
    std::vector<std::u16string> messages;
  };
  const std::u16string nup = u"Pass-through printing ignores the pages-per-sheet setting.";
  const std::u16string port = u"Pass-through printing is not available on this port.";
  // Both warnings come in a fixed order, pages per sheet before port. The last case has the
  // conditions for both, yet shows none, because the click there switches pass-through off.
  const Case cases[] = {
      {2, true, false, {nup, port}}, {1, true, false, {port}}, {4, false, false, {nup}},
      {1, false, false, {}},         {2, true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pages << " " << c.vodir << " " << c.initially);
    Prepare(9);
    pd_->bVodirPort = c.vodir;
    pd_->setup.wTpdlOptions = c.initially ? (1u << 2) : 0;
    SetPagesPerSheet(c.pages);
    // Cleared for each case so that MessageTexts returns only what this run showed.
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers({IDOK, IDOK});
    EXPECT_EQ(Run({1522}, IDOK), 1);
    EXPECT_EQ(MessageTexts(), c.messages);
    for (const auto& r : zv::msgbox::Shown()) EXPECT_EQ(r.caption, u"PostScript Settings");
    // The warnings inform but do not refuse: once they are answered with OK, the bit is stored
    // even on a port that brought up the second one.
    EXPECT_EQ(pd_->setup.wTpdlOptions, c.initially ? 0u : (1u << 2));
  }
}

TEST_F(TpdlDlgTest, LayoutByModelAndLanguage) {
  // The version is fixed because it selects the template; on 5.1 language 9 uses 110, and all
  // measurements below are differences from that layout.
  ScopedSetting version("OsVersion", "5.1");
  // Encoding not offered, duplex standard: the reference.
  Prepare(9, kDuplexStandard, kKeyHelp, 0);
  Seen plain;
  Run({}, IDCANCEL, &plain);
  EXPECT_FALSE(plain.Has(plain.shown, 1524));
  EXPECT_FALSE(plain.Has(plain.shown, 1027));
  EXPECT_FALSE(plain.Has(plain.enabled, 1027));
  // Encoding offered: 1524 shown four rows lower, OK two rows, the dialog
  // two rows taller (a row being the pass-through box's height).
  Prepare(9);
  Seen encode;
  Run({}, IDCANCEL, &encode);
  // One row here is the height of the box itself. With a height of 16, the encoding box sits 64
  // below pass-through, and both the OK button and the bottom edge move down by 32.
  const int h = plain.passThrough.bottom - plain.passThrough.top;
  EXPECT_TRUE(encode.Has(encode.shown, 1524));
  EXPECT_EQ(encode.encode.top - encode.passThrough.top, 4 * h);
  EXPECT_EQ(encode.ok.top - plain.ok.top, 2 * h);
  EXPECT_EQ((encode.window.bottom - encode.window.top) - (plain.window.bottom - plain.window.top), 2 * h);
  // No duplex bits: 1529 hidden, OK up and the dialog shorter by the
  // distance between the first two rows.
  Prepare(9, 0, kKeyHelp, 0);
  Seen noDuplex;
  Run({}, IDCANCEL, &noDuplex);
  // This row is the distance from top to top, including the gap between the boxes, so it is a
  // different measure from h above.
  const int row = plain.duplex.top - plain.passThrough.top;
  EXPECT_FALSE(noDuplex.Has(noDuplex.shown, 1529));
  EXPECT_EQ(plain.ok.top - noDuplex.ok.top, row);
  EXPECT_EQ((plain.window.bottom - plain.window.top) - (noDuplex.window.bottom - noDuplex.window.top), row);
  // Duplex unit optional and not installed: the stored bit goes even on
  // Cancel; the box unchecked and disabled.
  Prepare(9, 1u << 8, kKeyHelp, 0);
  // Replacing the whole word also removes bit 0, which Prepare had set, so the unit counts as not
  // installed while its duplex bit is still stored.
  pd_->setup.dwOptionFlags = 1u << 20;
  Seen noUnit;
  EXPECT_EQ(Run({}, IDCANCEL, &noUnit), 0);
  // The value goes from 0x00100000 to 0 although the dialog was cancelled. This is the one
  // exception to the rule that only OK writes.
  EXPECT_EQ(pd_->setup.dwOptionFlags, 0u);
  EXPECT_FALSE(noUnit.Has(noUnit.enabled, 1529));
  EXPECT_FALSE(noUnit.Has(noUnit.checked, 1529));
  // Russian and Bulgarian: 40 pixels wider with OK; Greek: only 1529.
  struct Case {
    WORD language;
    int dialogWider, duplexWider;
  };
  // Language 7 is the control case: being a language other than 9 does not change the layout by
  // itself.
  for (const Case& c : {Case{25, 40, 40}, Case{2, 40, 40}, Case{8, 0, 105}, Case{7, 0, 0}}) {
    SCOPED_TRACE(c.language);
    Prepare(c.language, kDuplexStandard, kKeyHelp, 0);
    Seen seen;
    Run({}, IDCANCEL, &seen);
    EXPECT_EQ(seen.window.right - seen.window.left, plain.window.right - plain.window.left + c.dialogWider);
    // OK moves right by the full widening, so its distance from the right edge stays the same.
    EXPECT_EQ(seen.ok.left, plain.ok.left + c.dialogWider);
    EXPECT_EQ(seen.duplex.right - seen.duplex.left, plain.duplex.right - plain.duplex.left + c.duplexWider);
  }
}

// Whether the model has a duplex unit or not, every control of the dialog
// lies whole inside it, with its text, and none over another.
TEST_F(TpdlDlgTest, EveryControlFitsWithOrWithoutTheDuplexRow) {
  ScopedSetting version("OsVersion", "5.1");
  // The zero is spelled as a DWORD because both elements of the braced list need one type for the
  // loop to deduce it.
  for (DWORD h190 : {kDuplexStandard, DWORD{0}}) {
    SCOPED_TRACE(h190);
    Prepare(9, h190, kKeyHelp, 0);
    std::vector<std::string> faults;
    pdltest::ModalScript script;
    script.Then([&](HWND dlg) {
      // The faults are gathered while the dialog exists and reported after it has closed, each as
      // its own failure, so one run lists them all.
      faults = zv::ui::LayoutFaults(dlg);
      zv::ui::Click(GetDlgItem(dlg, IDCANCEL));
    });
    Run(script);
    for (const std::string& f : faults) ADD_FAILURE() << f;
  }
}

TEST_F(TpdlDlgTest, NoModelHeaderKeepsTheTemplateAndOkWritesZeros) {
  ScopedSetting host("HostImage", kExplorer);
  Prepare(9);
  // Set after Prepare, which still fills in header words; from here on the dialog must manage
  // without them.
  pd_->bNoModelHeader = true;
  pd_->setup.wTpdlOptions = (1u << 1) | (1u << 2) | 1u;
  pd_->setup.dwOptionFlags = 1u | (1u << 20) | (1u << 22);
  Seen seen;
  EXPECT_EQ(Run({}, IDOK, &seen), 1);
  EXPECT_TRUE(seen.Has(seen.shown, 1529));
  // Without a header the boxes are not loaded from the setup. They stay unchecked although all
  // three bits are stored, and that is the state OK then writes.
  EXPECT_TRUE(seen.checked.empty());
  // Only the dialog's own bits are cleared: 7 becomes 1 here, and 0x00500001 becomes 1 in the
  // flags below. Bit 0 belongs to neither box and survives.
  EXPECT_EQ(pd_->setup.wTpdlOptions, 1u);
  EXPECT_EQ(pd_->setup.dwOptionFlags, 1u);
}

// The key dialog from the encode box: refused entries keep it open with
// both edits emptied; a good key reaches the 32 bytes at 376 when the key
// dialog ends with OK; Cancel switches encoding off again.
TEST_F(TpdlDlgTest, EncodeAsksForTheKey) {
  // Exactly as long as the field, so the stored form has no room for a terminator.
  const std::u16string key32 = u"0123456789abcdefABCDEF0123456789";
  struct Case {
    const char* name;
    std::vector<std::pair<std::u16string, std::u16string>> tries;  // key, confirmation
    bool cancelKey;
    std::vector<UINT> messages;  // string ids shown
    std::string stored;          // the 32 bytes' text
    bool encode;
  };
  // An earlier key makes both outcomes visible: a cancelled dialog must leave it alone, and a
  // shorter new key must not leave its tail behind.
  const std::string kStoredBefore = "old-key";
  // In the fourth case the two entries differ only in their 33rd character. That no mismatch is
  // reported shows that both edits stopped at 32.
  const Case cases[] = {
      {"short, then good", {{u"abc", u"abc"}, {u"abcd", u"abcd"}}, false, {1555}, "abcd", true},
      {"mismatch, then cancel", {{u"abcdef", u"abcdeg"}}, true, {1557}, kStoredBefore, false},
      {"32 characters", {{key32, key32}}, false, {}, zv::Utf16ToUtf8(key32), true},
      {"33 typed, 32 kept", {{key32 + u"X", key32 + u"Y"}}, false, {}, zv::Utf16ToUtf8(key32), true},
      {"cancelled", {}, true, {}, kStoredBefore, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(9);
    std::memset(pd_->setup.abOptions376, 0, 32);
    std::memcpy(pd_->setup.abOptions376, kStoredBefore.data(), kStoredBefore.size());
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers({IDOK, IDOK, IDOK});
    pdltest::ModalScript script;
    bool encodeChecked = true;
    std::u16string keyShown, keyCaption;
    std::vector<std::u16string> afterRefusal;
    script.Then([&](HWND dlg) {
      // This click returns only after the key dialog has closed; the second step runs inside it.
      // The state read on the next line is therefore the one the key dialog left behind.
      zv::ui::Click(GetDlgItem(dlg, 1524));
      encodeChecked = IsDlgButtonChecked(dlg, 1524) == BST_CHECKED;
      zv::ui::Click(GetDlgItem(dlg, IDOK));
    });
    script.Then([&](HWND key) {
      keyCaption = zv::ui::Text(key);
      keyShown = zv::ui::Text(GetDlgItem(key, 1526));
      for (const auto& t : c.tries) {
        // The edits open with the stored key in them, so they are emptied before anything is
        // typed.
        SetDlgItemTextW(key, 1526, u"");
        SetDlgItemTextW(key, 1528, u"");
        TypeInto(key, 1526, t.first);
        TypeInto(key, 1528, t.second);
        zv::ui::Click(GetDlgItem(key, IDOK));
        // An accepted key closes the dialog, and the handle may then no longer be used. Only a
        // refused entry gets past this check.
        if (IsWindow(key) && IsWindowVisible(key)) {
          afterRefusal.push_back(zv::ui::Text(GetDlgItem(key, 1526)) + u"|" + zv::ui::Text(GetDlgItem(key, 1528)));
        }
      }
      if (c.cancelKey && IsWindow(key) && IsWindowVisible(key)) zv::ui::Click(GetDlgItem(key, IDCANCEL));
    });
    // The result is 1 in every case, because cancelling the key dialog only unchecks the box; the
    // settings dialog stays open and is closed with OK.
    EXPECT_EQ(Run(script), 1);
    EXPECT_EQ(keyCaption, u"Set Encryption Key");
    EXPECT_EQ(keyShown, zv::Utf8ToUtf16(kStoredBefore));
    std::vector<std::u16string> expectedTexts;
    for (UINT id : c.messages) {
      expectedTexts.push_back(id == 1555 ? u"The encryption key must have at least 4 characters."
                                         : u"The two encryption keys are not the same.");
    }
    EXPECT_EQ(MessageTexts(), expectedTexts);
    for (const auto& r : zv::msgbox::Shown()) EXPECT_EQ(r.caption, u"Encryption Key");
    EXPECT_EQ(afterRefusal.size(), c.messages.size());
    // The separator alone means that both edits were empty after the refusal, not just the second
    // one.
    for (const auto& s : afterRefusal) EXPECT_EQ(s, u"|");
    EXPECT_EQ(encodeChecked, c.encode);
    // The length is bounded at 32 because a full key is not terminated.
    const std::string stored(reinterpret_cast<const char*>(pd_->setup.abOptions376),
                             strnlen(reinterpret_cast<const char*>(pd_->setup.abOptions376), 32));
    EXPECT_EQ(stored, c.stored);
    // The rest of the field must be zero. Writing abcd over old-key without clearing would leave
    // abcdkey.
    for (size_t i = c.stored.size(); i < 32; ++i) EXPECT_EQ(pd_->setup.abOptions376[i], 0) << i;
    EXPECT_EQ((pd_->setup.wTpdlOptions & (1u << 1)) != 0, c.encode);
  }
  // A 32-character key is read back whole, without a terminator, even with
  // letters in the bytes after it.
  Prepare(9);
  std::memcpy(pd_->setup.abOptions376, zv::Utf16ToUtf8(key32).data(), 32);
  // This field starts at 376 + 32 = 408, directly after the key. Its bytes are the letter A, so a
  // read past the end would show up as extra letters in the edit.
  pd_->setup.dwOptions408 = 0x41414141;
  pdltest::ModalScript script;
  std::u16string shown, confirm;
  script.Then([&](HWND dlg) {
    zv::ui::Click(GetDlgItem(dlg, 1524));
    zv::ui::Click(GetDlgItem(dlg, IDCANCEL));
  });
  script.Then([&](HWND key) {
    shown = zv::ui::Text(GetDlgItem(key, 1526));
    confirm = zv::ui::Text(GetDlgItem(key, 1528));
    zv::ui::Click(GetDlgItem(key, IDCANCEL));
  });
  EXPECT_EQ(Run(script), 0);
  EXPECT_EQ(shown, key32);
  EXPECT_EQ(confirm, key32);
}

// F1 through the web help, else HTML Help on the language's CHM of the
// model's series (the English one when missing); context help on the
// language's file, else the common one, else none; the key dialog's help
// only when the model offers it.
TEST_F(TpdlDlgTest, HelpFilesByLanguage) {
  struct Case {
    WORD language;
    mdtest::FlagList flags;
    std::vector<std::u16string> files;
    std::u16string chm;
    std::u16string contextFile;  // empty: none
  };
  // The third case adds no CHM, so the name falls back to VQGOEN84.CHM, which is expected although
  // that file isn't there either. The last case has a CHM but no context file, so context help
  // must stay silent.
  const Case cases[] = {
      {21, {mh::kDuplexStandard}, {u"VQGKPO84.CHM", u"VQWTPL84.HLP"}, u"VQGKPO84.CHM", u"VQWTPL84.HLP"},
      {10, {mh::kDuplexStandard}, {u"VQGKES84.CHM", u"VQWTSP84.HLP"}, u"VQGKES84.CHM", u"VQWTSP84.HLP"},
      {10, {mh::kDuplexStandard, mh::kSecondHelpSeries}, {u"RADUZE84.RIR"}, u"VQGOEN84.CHM", u"RADUZE84.RIR"},
      {19, {mh::kDuplexStandard, mh::kSecondHelpSeries}, {u"VQGONL84.CHM"}, u"VQGONL84.CHM", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.language << " " << zv::Utf16ToUtf8(c.chm));
    Prepare(c.language, mdtest::WordOf(c.flags, 190));
    for (const std::u16string& f : c.files) AddDriverFile(f);
    const std::string dir = zv::Utf16ToUtf8(pd_->GetDriverDirectory());
    // The web help is asked in both passes; its answer decides whether HTML Help follows.
    for (bool web : {true, false}) {
      pd_->bWebHelpAnswer = web;
      pd_->webHelpCalls.clear();
      zv::ui::ClearCallLog();
      pdltest::ModalScript script;
      script.Then([&](HWND dlg) {
        HELPINFO info{};
        info.cbSize = sizeof(info);
        info.iCtrlId = 1522;
        // SendMessageW returns after the handler has run, so both help requests are finished
        // before the click on Cancel.
        SendMessageW(dlg, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        SendMessageW(dlg, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetDlgItem(dlg, 1522)), MAKELPARAM(10, 10));
        zv::ui::Click(GetDlgItem(dlg, IDCANCEL));
      });
      Run(script);
      // An assertion rather than an expectation, because the next line reads the first element.
      ASSERT_EQ(pd_->webHelpCalls.size(), 1u);
      // The path is joined without a separator, since the driver directory already ends with one.
      EXPECT_EQ(pd_->webHelpCalls[0], std::to_string(c.language) + ", 64814.html, " + dir + zv::Utf16ToUtf8(c.chm));
      bool html = false, winHelp = false;
      for (const zv::ui::LoggedCall& call : zv::ui::ReadCallLog()) {
        if (call.name == "HtmlHelpW") {
          html = true;
          EXPECT_NE(call.args.find(zv::Utf16ToUtf8(c.chm)), std::string::npos) << call.args;
        }
        if (call.name == "WinHelpW") {
          winHelp = true;
          EXPECT_NE(call.args.find(zv::Utf16ToUtf8(c.contextFile)), std::string::npos) << call.args;
          EXPECT_NE(call.args.find("825"), std::string::npos) << call.args;
        }
      }
      EXPECT_EQ(html, !web);
      EXPECT_EQ(winHelp, !c.contextFile.empty());
    }
    // The files are removed so that the next case can't find a help file left by this one.
    for (const std::u16string& f : c.files) DeleteFileW((std::u16string(pd_->GetDriverDirectory()) + f).c_str());
  }
  // The key dialog: context help only with the model's bit.
  for (DWORD h198 : {kKeyHelp, 0u}) {
    Prepare(9, kDuplexStandard, h198);
    zv::ui::ClearCallLog();
    pdltest::ModalScript script;
    script.Then([&](HWND dlg) {
      zv::ui::Click(GetDlgItem(dlg, 1524));
      zv::ui::Click(GetDlgItem(dlg, IDCANCEL));
    });
    script.Then([&](HWND key) {
      RECT rc{};
      GetWindowRect(GetDlgItem(key, 1525), &rc);
      // The message names the dialog itself as its window, so only the screen point, two pixels
      // inside control 1525, tells which control is meant.
      SendMessageW(key, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(key), MAKELPARAM(rc.left + 2, rc.top + 2));
      zv::ui::Click(GetDlgItem(key, IDCANCEL));
    });
    Run(script);
    size_t helpCalls = 0;
    for (const zv::ui::LoggedCall& call : zv::ui::ReadCallLog()) {
      if (call.name == "WinHelpW" || call.name == "HtmlHelpW") {
        ++helpCalls;
        EXPECT_NE(call.args.find("151"), std::string::npos) << call.args;
      }
    }
    // Either help function will do, and the number of calls is left open; what counts is that
    // there are none without the model's bit.
    EXPECT_EQ(helpCalls > 0, h198 != 0) << h198;
  }
}

}  // namespace
