// The ID-tracking password dialogs over a real printer: their operations'
// entries, the set dialog's checks and what it stores (value, copy, the
// setup record's kept form), the confirmation in page mode (the entry) and
// in administrator mode (removal, the wrong-password box), the clear-text
// fallback of an older value, the context help's file and pictures of both.
#include "framework/ui/password_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "framework/printer_setup.h"
#include "modal_script.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "ui_test_support.h"
#include "vtable_slots.h"

namespace {

using zvtest::ModalScript;

// Pins the place of LoadResString in both vtables. A virtual method added or moved ahead of it, in
// these classes or in a base, changes the entry and fails here.
TEST(PasswordDlgSlots, DestructorAndLoadResString) {
  EXPECT_EQ((ZV_SLOT_OF(CIDTrkPsdConfDlg, LoadResString)).entry, 2u);
  EXPECT_EQ((ZV_SLOT_OF(CIDTrkPsdSetDlg, LoadResString)).entry, 2u);
}

// The result is the id of the message to show, or 0 when the password may be stored. 995 stands
// for a length outside 4 to 16 characters and 994 for a confirmation that differs, where a
// trailing space already counts as a difference.
TEST(PasswordDlgRules, NewPasswordLengthAndConfirmation) {
  struct Case {
    const char* typed;
    const char* confirm;
    UINT message;
  };
  const Case cases[] = {
      {"abc", "abc", 995},       {"abcd", "abcd", 0}, {"0123456789abcdef", "0123456789abcdef", 0},
      {"0123456789abcdefg", "0123456789abcdefg", 995}, {"abcd", "abce", 994}, {"abcd", "", 994},
      {"abcd", "abcd ", 994},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zv::ui::PasswordDlgBase::CheckNewPassword(c.typed, c.confirm), c.message) << c.typed << "/" << c.confirm;
}

// The click comes first because it moves the focus, and the typed keys go to the control that has
// it.
void TypeInto(HWND dlg, int id, const std::u16string& text) {
  zv::ui::Click(GetDlgItem(dlg, id));
  zv::ui::Type(text);
}

std::u16string FieldText(HWND dlg, int id) {
  WCHAR text[64] = {};
  GetDlgItemTextW(dlg, id, text, 64);
  return text;
}

// Pending messages are handled first so that the picture shows the finished painting. The pixels
// take four bytes each, hence the row length of w * 4, and the view only points into the vector,
// which has to stay alive until the file is written. Nothing compares the picture with an expected
// one.
void Snapshot(HWND dlg, const std::string& name) {
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(dlg, false, &pixels, &w, &h)) << name;
  const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  EXPECT_FALSE(zv::ui::WriteSnapshotForReview("admin", name, view).empty()) << name;
}

class PasswordDlgTest : public uitest::PrinterHostTest {
 protected:
  // The base class has to be set up before Bind can be used. The message-box record outlives a
  // single test, so it is cleared here and again in TearDown, where it would otherwise pass shown
  // boxes or unused answers on to the next test.
  void SetUp() override {
    PrinterHostTest::SetUp();
    zv::msgbox::Clear();
    pd_ = Bind("0x0409");
  }
  void TearDown() override {
    zv::msgbox::Clear();
    PrinterHostTest::TearDown();
  }

  // Asks for the size with a null buffer first, then reads that many bytes. A missing value and a
  // failed read both give an empty vector, which differs from a value made of zero bytes.
  std::vector<BYTE> Value(const char* name) {
    DWORD cb = 0;
    pd_->GetPrinterRegData(name, nullptr, &cb);
    std::vector<BYTE> v(cb);
    if (cb && !pd_->GetPrinterRegData(name, v.data(), &cb)) v.clear();
    return v;
  }
  // The value is always 32 bytes in the stored form, written as REG_SZ although the bytes are not
  // readable text.
  void StorePassword(const char* text) {
    BYTE stored[32] = {};
    ASSERT_TRUE(WriteStoredPassword(stored, 32, text));
    ASSERT_TRUE(pd_->SetPrinterRegData("IDTPassword", REG_SZ, stored, 32));
  }
  // A missing value and one of 32 zero bytes both come back as an empty text. Tests that have to
  // tell them apart compare the raw bytes from Value instead.
  std::string StoredText(const char* name) {
    const std::vector<BYTE> v = Value(name);
    return v.empty() ? std::string() : ReadStoredPassword(v.data(), static_cast<int>(std::min<size_t>(v.size(), 32)));
  }
  // No password text anywhere in the setup record.
  void ExpectNoClearText(const std::string& secret) {
    // Searches the raw bytes of the whole record, not only its password fields, and goes on past
    // zero bytes. The secret must not be empty: std::search finds an empty sequence at once and
    // the check would fail.
    const PRINTER_SETUP* s = pd_->GetPrinterSetup();
    ASSERT_NE(s, nullptr);
    const auto* b = reinterpret_cast<const char*>(s);
    EXPECT_EQ(std::search(b, b + sizeof(*s), secret.begin(), secret.end()), b + sizeof(*s)) << secret;
  }
  std::vector<std::u16string> Messages() {
    std::vector<std::u16string> texts;
    for (const auto& r : zv::msgbox::Shown()) texts.push_back(r.text);
    return texts;
  }
  // Expected texts are loaded by id through the same printer data, so the tests check which
  // message appeared and do not depend on its wording.
  std::u16string Text(UINT id) {
    WCHAR text[512] = {};
    pd_->GetString(id, text, 512, nullptr, 0);
    return text;
  }

  uitest::TestPrinterData* pd_ = nullptr;
};

// Each row types into the set dialog, presses OK with the message boxes
// answered as given, then (when the dialog stays) Cancel.
TEST_F(PasswordDlgTest, SetDialogChecksAndStores) {
  struct Case {
    const char* what;
    const char* before;  // stored before (null: none)
    std::u16string typed, confirm;
    std::vector<int> answers;
    std::vector<UINT> messages;
    INT_PTR result;
    const char* after;  // the stored text afterwards (null: unchanged bytes)
  };
  // Message 992 asks before a stored password is removed, and 999 appears when both fields are
  // empty and there is nothing to remove. In the row with 17 characters the edit field drops the
  // X, so the two entries match and the password is stored. A confirmation on its own is refused
  // without a message.
  const Case cases[] = {
      {"three characters", nullptr, u"abc", u"abc", {}, {995}, 0, nullptr},
      {"four characters", nullptr, u"abcd", u"abcd", {}, {}, 1, "abcd"},
      {"sixteen characters", "old1", u"0123456789abcdef", u"0123456789abcdef", {}, {}, 1, "0123456789abcdef"},
      {"a 17th character cannot be typed", nullptr, u"0123456789abcdefX", u"0123456789abcdef", {}, {}, 1,
       "0123456789abcdef"},
      {"confirmation differs", "keep", u"abcd", u"abcf", {}, {994}, 0, nullptr},
      {"both empty, stored: remove", "gone", u"", u"", {IDOK}, {992}, 1, ""},
      {"both empty, stored: keep", "kept", u"", u"", {IDCANCEL}, {992}, 0, nullptr},
      {"both empty, none stored: close", nullptr, u"", u"", {IDCANCEL}, {999}, 0, nullptr},
      {"both empty, none stored: type again", nullptr, u"", u"", {IDOK}, {999}, 0, nullptr},
      {"only a confirmation", nullptr, u"", u"abcd", {}, {}, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row has to start without traces of the one before. The text "entry" is a marker: it
    // shows later whether the dialog left that field alone or emptied it.
    pd_->DeletePrinterRegData("IDTPassword");
    pd_->DeletePrinterRegData("IDTPasswordCopy");
    PRINTER_SETUP* s = pd_->GetPrinterSetup();
    std::memset(s->abGuiLockPassword, 0, 32);
    std::memcpy(s->szAdminPasswordEntry, "entry", 6);
    if (c.before) StorePassword(c.before);
    const std::vector<BYTE> bytesBefore = Value("IDTPassword");
    zv::msgbox::Clear();
    // The answers have to be in place before the dialog runs, because the boxes open while DoModal
    // is still busy.
    zv::msgbox::ScriptAnswers(c.answers);
    bool stayed = false;
    ModalScript script;
    // DoModal returns only when the dialog closes, so the user's actions are handed over in
    // advance and run while it is open.
    script.Then([&](HWND dlg) {
      TypeInto(dlg, zv::ui::kNewPasswordEdit, c.typed);
      TypeInto(dlg, zv::ui::kPasswordEdit, c.confirm);
      zv::ui::Click(GetDlgItem(dlg, IDOK));
      zv::ui::PumpUntilIdle();
      // When OK was accepted the dialog is already gone, and its controls must not be used any
      // more.
      if (!IsWindow(dlg) || !IsWindowVisible(dlg)) return;
      stayed = true;
      // After a wrong length or a differing confirmation both fields are emptied and the focus
      // goes back to the first, so that the user types the pair again.
      if (!c.messages.empty() && (c.messages[0] == 995 || c.messages[0] == 994)) {
        EXPECT_EQ(FieldText(dlg, zv::ui::kNewPasswordEdit), u"");
        EXPECT_EQ(FieldText(dlg, zv::ui::kPasswordEdit), u"");
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, zv::ui::kNewPasswordEdit));
      }
      // A refused entry leaves the dialog open; without this click DoModal would not return.
      // Cancel also gives the result 0 expected for these rows.
      zv::ui::Click(GetDlgItem(dlg, IDCANCEL));
    });
    CIDTrkPsdSetDlg dlg;
    EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_), c.result);
    // No step left over means that the dialog really opened and ran the script.
    EXPECT_EQ(script.Pending(), 0u);
    // Cancel on message 999 closes the dialog; every other refusal keeps it.
    const bool closedBy999 = c.messages == std::vector<UINT>{999} && c.answers == std::vector<int>{IDCANCEL};
    EXPECT_EQ(stayed, c.result == 0 && !closedBy999);
    std::vector<std::u16string> expected;
    for (UINT id : c.messages) expected.push_back(Text(id));
    EXPECT_EQ(Messages(), expected);
    // A refusal must not write anything: the value keeps its exact bytes, no copy appears, and the
    // marker in the entry field survives.
    if (!c.after) {
      EXPECT_EQ(Value("IDTPassword"), bytesBefore);
      EXPECT_TRUE(Value("IDTPasswordCopy").empty());
      EXPECT_EQ(std::string(s->szAdminPasswordEntry), "entry");
      continue;
    }
    EXPECT_EQ(StoredText("IDTPassword"), c.after);
    // Holds for a removal as well: the value is not deleted but stays with its 32 bytes, which
    // read as an empty text. The copy has to follow the value in both cases.
    EXPECT_EQ(Value("IDTPassword").size(), 32u);
    EXPECT_EQ(Value("IDTPasswordCopy"), Value("IDTPassword"));
    if (c.after[0]) {
      // The registry value and the field in the setup record both have to hold the stored form,
      // and the field has to read back as the new password.
      EXPECT_TRUE(IsStoredForm(Value("IDTPassword").data(), 32));
      EXPECT_TRUE(IsStoredForm(s->abGuiLockPassword, kSetupGuiLockPasswordWidth));
      EXPECT_EQ(ReadStoredPassword(s->abGuiLockPassword, kSetupGuiLockPasswordWidth), c.after);
      ExpectNoClearText(c.after);
    } else {
      // After a removal the kept password is plain zero bytes, not the stored form of an empty
      // text.
      EXPECT_FALSE(HasNonZeroByte(s->abGuiLockPassword, 32));
      EXPECT_FALSE(HasNonZeroByte(s->szAdminPasswordEntry, 32)) << "the removal empties the entry field";
    }
  }
}

TEST_F(PasswordDlgTest, ConfirmationInPageModeHandsTheEntryOver) {
  struct Case {
    const char* what;
    INT page;
    const char* kept;  // +1324's password (null: none)
    bool ok;
    const char* typed;
    const char* confirmed;
  };
  // On OK the entry gets two texts. szTyped is what the user typed; szConfirmed is the password
  // kept in the setup record, or the typed one when none is kept. In the second row "secret1" is
  // typed, "session" is kept, and the entry holds both. Cancel leaves the two empty.
  const Case cases[] = {
      {"OK, nothing kept", 6001, nullptr, true, "secret1", "secret1"},
      {"OK, the session's password kept", 5999, "session", true, "secret1", "session"},
      {"Cancel", 6006, nullptr, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StorePassword("secret1");
    uiManager_.nHelpPageId = c.page;
    PRINTER_SETUP* s = pd_->GetPrinterSetup();
    std::memset(s->abGuiLockPassword, 0, 32);
    if (c.kept) {
      ASSERT_TRUE(WriteStoredPassword(s->abGuiLockPassword, 32, c.kept));
    }
    // Fills the record's entry field with an old text, terminator included. It has to be wiped on
    // OK and on Cancel alike.
    std::memcpy(s->szIDTPasswordEntry, "left over", 10);
    const std::vector<BYTE> keptBefore(s->abGuiLockPassword, s->abGuiLockPassword + 32);
    IdtPasswordEntry entry;
    // An old text in the caller's structure must not survive a Cancel, or it could be taken for a
    // fresh entry.
    std::memcpy(entry.szTyped, "stale", 6);
    ModalScript script;
    script.Then([&](HWND dlg) {
      TypeInto(dlg, zv::ui::kPasswordEdit, u"secret1");
      zv::ui::Click(GetDlgItem(dlg, c.ok ? IDOK : IDCANCEL));
    });
    EXPECT_EQ(CIDTrkPsdConfDlg::Run(nullptr, nullptr, &collection_, &entry), c.ok ? 1 : 0);
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_STREQ(entry.szTyped, c.typed);
    EXPECT_STREQ(entry.szConfirmed, c.confirmed);
    // Compared byte by byte, since a string comparison would stop at the first zero and miss the
    // rest of an old text behind it.
    for (char b : s->szIDTPasswordEntry) ASSERT_EQ(b, 0);
    EXPECT_EQ(std::vector<BYTE>(s->abGuiLockPassword, s->abGuiLockPassword + 32), keptBefore);
    EXPECT_EQ(StoredText("IDTPassword"), "secret1") << "page mode never removes";
    EXPECT_TRUE(zv::msgbox::Shown().empty());
    ExpectNoClearText("secret1");
  }
}

TEST_F(PasswordDlgTest, ConfirmationInAdministratorModeRemovesTheRightPassword) {
  struct Case {
    const char* what;
    bool clearValue;  // an older version's clear-text value
    std::u16string typed;
    int button;
    bool removed;
    bool warned;
  };
  // The right password is accepted against a ciphered value and against one in clear text. A wrong
  // one brings up the warning and removes nothing, and Cancel does neither.
  const Case cases[] = {
      {"right password", false, u"admin42", IDOK, true, false},
      {"right password, clear-text value", true, u"admin42", IDOK, true, false},
      {"wrong password", false, u"admin43", IDOK, false, true},
      {"Cancel", false, u"admin42", IDCANCEL, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zv::msgbox::Clear();
    // The page id selects the mode: this one makes the dialog check and remove the password, where
    // the ids of the page-mode test only hand the entry over.
    uiManager_.nHelpPageId = 11001;  // the Device tab's
    if (c.clearValue) {
      // The array's remaining bytes are zero, so the value has the usual 32 bytes but holds the
      // password itself. It is written directly because StorePassword would cipher it.
      char clear[32] = "admin42";
      ASSERT_TRUE(pd_->SetPrinterRegData("IDTPassword", REG_SZ, clear, 32));
    } else {
      StorePassword("admin42");
    }
    PRINTER_SETUP* s = pd_->GetPrinterSetup();
    ASSERT_TRUE(WriteStoredPassword(s->abGuiLockPassword, 32, "admin42"));
    const std::vector<BYTE> before = Value("IDTPassword");
    ModalScript script;
    script.Then([&](HWND dlg) {
      TypeInto(dlg, zv::ui::kPasswordEdit, c.typed);
      zv::ui::Click(GetDlgItem(dlg, c.button));
    });
    CIDTrkPsdConfDlg dlg;
    // The result tells only which button closed the dialog. A wrong password also gives 1, so a
    // caller cannot take 1 as proof that the password was removed.
    EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_), c.button == IDOK ? 1 : 0);
    EXPECT_TRUE(dlg.IsAdministratorMode());
    if (c.removed) {
      // Removing overwrites the value with zeros of the same length instead of deleting it.
      EXPECT_EQ(Value("IDTPassword"), std::vector<BYTE>(before.size(), 0));
      EXPECT_FALSE(HasNonZeroByte(s->abGuiLockPassword, 32));
    } else {
      EXPECT_EQ(Value("IDTPassword"), before);
      EXPECT_TRUE(IsStoredForm(s->abGuiLockPassword, 32)) << "+1324 keeps its stored form";
    }
    const auto shown = zv::msgbox::Shown();
    // The ASSERT stops the test before shown[0] is read from an empty list.
    ASSERT_EQ(shown.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(shown[0].text, Text(3424));
      EXPECT_EQ(shown[0].caption, Text(8957));
      // The type also carries the button and layout flags, so the icon bits are cut out before
      // comparing.
      EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONWARNING);
    }
    ExpectNoClearText("admin42");
  }
}

// The three uses of the one confirmation dialog, each on an administrator
// page: the main tabs keep its defaults; the watermark page sets its
// options (no right-to-left template for Persian, the wrong-password box
// left to right in every language); the profile module runs it on its
// variant of the base with the same template and box rules and removes a
// right password only when it is also the one the setup record keeps
// (+1324). Japanese and Chinese fields get the 8-point Latin font.
TEST_F(PasswordDlgTest, TheThreeUsesChooseTemplateWarningAndCheck) {
  enum Use { kMain, kWatermark, kProfile };
  struct Case {
    const char* what;
    Use use;
    const char* language;
    const char* stored;  // "IDTPassword" (null: none)
    const char* kept;    // +1324's password (null: zero bytes)
    std::u16string typed;
    int button;
    bool rtlTemplate;
    bool removed;
    bool warned;
    bool rtlWarning;
  };
  // The main tab compares the typed text with the registry value alone: "admin42" is removed there
  // although the setup record keeps "other". With the same three values the profile module warns
  // and removes nothing. With nothing stored, nothing kept and nothing typed, the empty texts
  // match and the profile run counts as a removal, while any typed text is then wrong.
  const Case cases[] = {
      {"main tab, Arabic", kMain, "0x0401", "admin42", nullptr, u"admin43", IDOK, true, false, true, true},
      {"main tab, Persian", kMain, "0x0429", "admin42", nullptr, u"admin43", IDOK, true, false, true, true},
      {"main tab, English", kMain, "0x0409", "admin42", nullptr, u"admin43", IDOK, false, false, true, false},
      {"main tab, right without the setup's copy", kMain, "0x0409", "admin42", "other", u"admin42", IDOK, false, true,
       false, false},
      {"watermark, Arabic", kWatermark, "0x0401", "admin42", nullptr, u"admin43", IDOK, true, false, true, false},
      {"watermark, Hebrew", kWatermark, "0x040d", "admin42", nullptr, u"admin43", IDOK, true, false, true, false},
      {"watermark, Persian", kWatermark, "0x0429", "admin42", nullptr, u"admin43", IDOK, false, false, true, false},
      {"watermark, English", kWatermark, "0x0409", "admin42", nullptr, u"admin43", IDOK, false, false, true, false},
      {"profile, Arabic, wrong", kProfile, "0x0401", "admin42", "admin42", u"admin43", IDOK, true, false, true, false},
      {"profile, Hebrew, right", kProfile, "0x040d", "admin42", "admin42", u"admin42", IDOK, true, true, false, false},
      {"profile, Persian, wrong", kProfile, "0x0429", "admin42", "admin42", u"x", IDOK, false, false, true, false},
      {"profile, English, right", kProfile, "0x0409", "admin42", "admin42", u"admin42", IDOK, false, true, false,
       false},
      {"profile, the setup keeps another", kProfile, "0x0409", "admin42", "other", u"admin42", IDOK, false, false, true,
       false},
      {"profile, the setup keeps none", kProfile, "0x0409", "admin42", nullptr, u"admin42", IDOK, false, false, true,
       false},
      {"profile, Cancel", kProfile, "0x0409", "admin42", "admin42", u"admin42", IDCANCEL, false, false, false, false},
      {"profile, nothing stored, nothing typed", kProfile, "0x0409", nullptr, nullptr, u"", IDOK, false, true, false,
       false},
      {"profile, nothing stored, a text typed", kProfile, "0x0409", nullptr, nullptr, u"admin42", IDOK, false, false,
       true, false},
      {"profile, Japanese, right", kProfile, "0x0411", "admin42", "admin42", u"admin42", IDOK, false, true, false,
       false},
      {"profile, Traditional Chinese, right", kProfile, "0x0404", "admin42", "admin42", u"admin42", IDOK, false, true,
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The language belongs to the binding, so each row binds again, and what follows has to go
    // through the new pd_.
    pd_ = Bind(c.language);
    zv::msgbox::Clear();
    uiManager_.nHelpPageId = 11001;
    // Rows without a stored password need the value to be missing, not left over from the row
    // before.
    pd_->DeletePrinterRegData("IDTPassword");
    if (c.stored) StorePassword(c.stored);
    PRINTER_SETUP* s = pd_->GetPrinterSetup();
    std::memset(s->abGuiLockPassword, 0, 32);
    if (c.kept) {
      ASSERT_TRUE(WriteStoredPassword(s->abGuiLockPassword, 32, c.kept));
    }
    const std::vector<BYTE> keptBefore(s->abGuiLockPassword, s->abGuiLockPassword + 32);
    // The low byte of a language id is the primary language: 0x0411 gives 0x11 = 17 for Japanese,
    // and 0x0404 gives 4 for Chinese. These two are the rows whose field font is checked.
    const BYTE bLanguage = static_cast<BYTE>(std::stoi(c.language, nullptr, 16) & 0xFF);
    const bool bLatinField = bLanguage == 17 || bLanguage == 4;
    bool bRtlWindow = false;
    LOGFONTW fieldFont{};
    ModalScript script;
    script.Then([&](HWND dlg) {
      // Window style and font are read inside the script, because the window exists only while
      // DoModal runs.
      bRtlWindow = (GetWindowLongW(dlg, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
      HFONT hFont = reinterpret_cast<HFONT>(SendDlgItemMessageW(dlg, zv::ui::kPasswordEdit, WM_GETFONT, 0, 0));
      // WM_GETFONT returns null for a control that uses the system font, and then there is no font
      // object to ask.
      if (hFont) GetObjectW(hFont, sizeof(fieldFont), &fieldFont);
      TypeInto(dlg, zv::ui::kPasswordEdit, c.typed);
      zv::ui::Click(GetDlgItem(dlg, c.button));
    });
    // The base variant is fixed when the dialog is constructed, while the options are set
    // afterwards. Both have to be in place before DoModal, which chooses the template.
    std::unique_ptr<CIDTrkPsdConfDlg> dlg = c.use == kProfile ? std::make_unique<CIDTrkPsdConfDlg>(BaseDlgVariant::kProfile)
                                                              : std::make_unique<CIDTrkPsdConfDlg>();
    if (c.use == kWatermark) dlg->SetOptions(CIDTrkPsdConfDlg::WatermarkOptions());
    if (c.use == kProfile) dlg->SetOptions(CIDTrkPsdConfDlg::ProfileOptions());
    EXPECT_EQ(dlg->DoModal(nullptr, nullptr, &collection_), c.button == IDOK ? 1 : 0);
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_EQ(bRtlWindow, c.rtlTemplate);
    if (bLatinField) {
      // Either Latin face is accepted. Japanese is the telling row, since the dialog font table
      // would give it Ms UI Gothic.
      const std::u16string face(fieldFont.lfFaceName);
      EXPECT_TRUE(face == u"Segoe UI" || face == u"Microsoft Sans Serif") << zv::Utf16ToUtf8(face);
    }
    if (c.removed) {
      EXPECT_EQ(StoredText("IDTPassword"), "");
      EXPECT_FALSE(HasNonZeroByte(s->abGuiLockPassword, 32)) << "+1324 emptied";
    } else {
      // A missing value and an empty text look the same here, which suits the rows with nothing
      // stored.
      EXPECT_EQ(StoredText("IDTPassword"), c.stored ? c.stored : "");
      // The kept password must survive a refusal and a Cancel byte for byte, also where it differs
      // from the stored one.
      EXPECT_EQ(std::vector<BYTE>(s->abGuiLockPassword, s->abGuiLockPassword + 32), keptBefore);
    }
    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONWARNING);
      // One of the two right-to-left flags is enough to count as a right-to-left box, so a
      // left-to-right one must have neither.
      EXPECT_EQ((shown[0].type & (MB_RTLREADING | MB_RIGHT)) != 0, c.rtlWarning);
    }
    for (char b : s->szIDTPasswordEntry) ASSERT_EQ(b, 0);
    ExpectNoClearText("admin42");
  }
}

// A stored value that cannot be deciphered matches no typed text, not even
// an empty one: it is left as it is.
TEST_F(PasswordDlgTest, AValueThatCannotBeReadMatchesNothing) {
  uiManager_.nHelpPageId = 11001;
  // Far longer than the 32 bytes of a stored password, so the value cannot be read as one.
  std::vector<BYTE> huge(5000, 0x41);
  ASSERT_TRUE(pd_->SetPrinterRegData("IDTPassword", REG_BINARY, huge.data(), static_cast<DWORD>(huge.size())));
  char text[zv::ui::kPasswordBufferBytes + 1] = {};
  // The text is empty here just as when no password is stored; only the return value separates the
  // two. Code that ignored it would take an empty entry for the right password and remove the
  // value.
  EXPECT_FALSE(zv::ui::ReadStoredPasswordValue(pd_, "IDTPassword", text));
  EXPECT_EQ(text[0], '\0');
  ModalScript script;
  // OK is pressed with nothing typed, the one entry that would match if the unreadable value
  // counted as empty.
  script.Then([&](HWND dlg) { zv::ui::Click(GetDlgItem(dlg, IDOK)); });
  CIDTrkPsdConfDlg dlg;
  EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_), 1);
  EXPECT_EQ(Value("IDTPassword"), huge);
  EXPECT_EQ(zv::msgbox::Shown().size(), 1u);
  pd_->DeletePrinterRegData("IDTPassword");
  // Nothing stored and zero bytes both read as no password.
  EXPECT_TRUE(zv::ui::ReadStoredPasswordValue(pd_, "IDTPassword", text));
  BYTE zeros[32] = {};
  ASSERT_TRUE(pd_->SetPrinterRegData("IDTPassword", REG_SZ, zeros, 32));
  EXPECT_TRUE(zv::ui::ReadStoredPasswordValue(pd_, "IDTPassword", text));
  EXPECT_EQ(text[0], '\0');
}

TEST_F(PasswordDlgTest, PageModeOnlyNeverRemovesThePassword) {
  // On the administrator settings' page id, a prompt asked for page mode
  // hands the typed text over and leaves the stored password.
  uiManager_.nHelpPageId = 11001;
  StorePassword("admin42");
  const std::vector<BYTE> before = Value("IDTPassword");
  zv::msgbox::Clear();
  IdtPasswordEntry entry;
  ModalScript script;
  script.Then([&](HWND dlg) {
    TypeInto(dlg, zv::ui::kPasswordEdit, u"admin42");
    zv::ui::Click(GetDlgItem(dlg, IDOK));
  });
  // The page id and the right password are the same as in the administrator test, where DoModal
  // removes the value. Only the call differs, so RunPageMode has to override the mode that the
  // page id would select.
  EXPECT_EQ(CIDTrkPsdConfDlg::RunPageMode(nullptr, nullptr, &collection_, &entry), 1);
  EXPECT_STREQ(entry.szTyped, "admin42");
  EXPECT_EQ(Value("IDTPassword"), before);
  EXPECT_TRUE(zv::msgbox::Shown().empty());
}

TEST_F(PasswordDlgTest, ContextHelpFallsBackToTheEnglishFile) {
  pd_ = Bind("0x040c");
  const std::u16string folder = pd_->GetDriverDirectory();
  // The driver folder is a path of the emulated platform and has to be turned into one of the host
  // before the standard library can create the file.
  const std::filesystem::path english = zv::fs::ToHostPath(folder + u"RADUZE84.RIR");
  std::ofstream(english) << "help";
  // Cleared so that the count below covers only this dialog's calls.
  zv::ui::ClearCallLog();
  ModalScript script;
  script.Then([&](HWND dlg) {
    // WM_CONTEXTMENU names the control in wParam, which is how the dialog learns what the help was
    // asked for.
    SendMessageW(dlg, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetDlgItem(dlg, zv::ui::kPasswordEdit)), 0);
    zv::ui::Click(GetDlgItem(dlg, IDCANCEL));
  });
  CIDTrkPsdSetDlg dlg;
  EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_), 0);
  int winHelp = 0;
  for (const zv::ui::LoggedCall& call : zv::ui::ReadCallLog()) {
    if (call.name != "WinHelpW") continue;
    ++winHelp;
    EXPECT_NE(call.args.find("RADUZE84.RIR"), std::string::npos) << call.args;
  }
  // Exactly one call: the request opens the help once, and closing the dialog adds no further
  // WinHelpW call.
  EXPECT_EQ(winHelp, 1);
  std::filesystem::remove(english);
}

TEST_F(PasswordDlgTest, Pictures) {
  struct Case {
    const char* language;
    const char* name;
    bool set;
  };
  for (const Case& c : {Case{"0x0409", "idt-password-confirm", false}, Case{"0x0409", "idt-password-set", true},
                        Case{"0x040d", "idt-password-confirm-rtl", false}, Case{"0x040d", "idt-password-set-rtl", true}}) {
    SCOPED_TRACE(c.name);
    // The stand-in module has no Hebrew texts: the English ones stand in.
    std::map<UINT, std::u16string> english;
    // The texts are read before Bind replaces pd_. The first two rows run in English, so the
    // Hebrew rows still get English texts from the binding before them.
    for (UINT id : {8957u, 8959u, 984u, 981u, 982u, 915u, 916u}) english[id] = Text(id);
    pd_ = Bind(c.language);
    pd_->strings = english;
    ModalScript script;
    script.Then([&](HWND dlg) {
      TypeInto(dlg, c.set ? zv::ui::kNewPasswordEdit : zv::ui::kPasswordEdit, u"abcd");
      Snapshot(dlg, c.name);
      // Cancel closes the dialog once the picture is taken, so the typed "abcd" is not stored or
      // checked.
      zv::ui::Click(GetDlgItem(dlg, IDCANCEL));
    });
    if (c.set) {
      CIDTrkPsdSetDlg dlg;
      EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_), 0);
    } else {
      CIDTrkPsdConfDlg dlg;
      EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_), 0);
    }
  }
}

}  // namespace
