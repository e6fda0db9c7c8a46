// The user settings dialog over a real printer: the language list and the
// override, the units with and without "IsUserSetChange", double quotes
// taken out of the names, the model class that empties them, and what OK
// and Cancel store.
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "admin/tests/admin_test_support.h"
#include "framework/printer_setup.h"
#include "modal_script.h"
#include "platform/settings.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_dialog.h"
#include "uifeat/user_dlg.h"
#include "vtable_slots.h"

namespace {

using zvtest::ModalScript;

// Each test seeds the live PRINTER_SETUP through setup_, drives one modal run of the dialog, and
// then reads the results from the same structure and from the printer's registry values. The
// dialog stores when its window is destroyed, so the results are complete once Run returns.
class UserDlgTest : public admintest::AdminHostTest {
 protected:
  void SetUp() override {
    AdminHostTest::SetUp();
    // These six locales give five list entries. 1049 has no name string and is skipped, and 2070
    // is not looked up itself: its entry is added together with the one for 1046.
    zv::settings::Set("InstalledLocales", "1033,1031,1040,1046,2070,1049");
    Reset();
  }
  void TearDown() override {
    zv::settings::Clear("InstalledLocales");
    AdminHostTest::TearDown();
  }
  // Takes the setup pointer anew, so it must be called again after Bind has replaced pd_;
  // otherwise setup_ would still point at the setup of the earlier printer.
  void Reset() {
    setup_ = pd_->GetPrinterSetup();
    setup_->bUserSetChange = 0;
    setup_->dwUserLangID = 0;
    setup_->sUnits = 0;
    std::memset(setup_->szUserName, 0, sizeof setup_->szUserName);
    std::memset(setup_->szDepartment, 0, sizeof setup_->szDepartment);
  }
  // The size check makes a value of any length other than four bytes count as a failed read.
  bool ReadDword(const char* name, DWORD* value) {
    DWORD cb = sizeof *value;
    return pd_->GetPrinterRegData(name, value, &cb) && cb == sizeof *value;
  }
  // The step runs inside the dialog's modal loop, and the click after it is what lets DoModal
  // return. The Pending check fails if the dialog never opened, because the step would then still
  // be waiting.
  INT_PTR Run(const std::function<void(HWND)>& step, bool ok) {
    CUserDlg dlg;
    ModalScript script;
    script.Then([&](HWND h) {
      step(h);
      zv::ui::Click(GetDlgItem(h, ok ? IDOK : IDCANCEL));
    });
    const INT_PTR rc = dlg.DoModal(nullptr, nullptr, &collection_);
    EXPECT_EQ(script.Pending(), 0u);
    return rc;
  }
  static std::vector<std::u16string> Items(HWND list) {
    std::vector<std::u16string> out;
    const LRESULT n = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      WCHAR text[128] = {};
      SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      out.push_back(text);
    }
    return out;
  }
  PRINTER_SETUP* setup_ = nullptr;
};

// Pins the position of a virtual function: one added ahead of LoadResString would shift it away
// from entry 2.
TEST(UserDlgSlots, DestructorAndLoadResString) { EXPECT_EQ((ZV_SLOT_OF(CUserDlg, LoadResString)).entry, 2u); }

// The mapping there and back loses detail on purpose of the tables: 2057 has primary language 9,
// gets string 711 and comes back as 1033, while 1040 comes back as the bare primary 16. String 0
// means that the language has no name, so there is no way back to check.
TEST(UserDlgLanguages, NamesAndStoredIds) {
  struct Case {
    WORD language;
    UINT string;
    WORD stored;
  } cases[] = {{1033, 711, 1033}, {2057, 711, 1033}, {1040, 715, 16},  {1046, 719, 1046}, {2070, 739, 2070},
               {2052, 729, 192}, {1028, 730, 193},   {3076, 730, 193}, {1041, 731, 1041}, {1049, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(CUserDlg::LanguageToStringId(c.language), c.string) << c.language;
    if (c.string) {
      EXPECT_EQ(CUserDlg::StringIdToLanguage(c.string), c.stored) << c.language;
    }
  }
  // 726 is found in the second table although no language leads to it; 742 is in neither table and
  // gets the 1033 fallback.
  EXPECT_EQ(CUserDlg::StringIdToLanguage(726), 1049);
  EXPECT_EQ(CUserDlg::StringIdToLanguage(742), 1033);
  EXPECT_TRUE(CUserDlg::IsSpecialLanguage(1041));
  EXPECT_TRUE(CUserDlg::IsSpecialLanguage(1049));
  EXPECT_FALSE(CUserDlg::IsSpecialLanguage(1040));
  WCHAR text[] = u"a\"b\u00e9\"";
  EXPECT_TRUE(CUserDlg::StripQuotes(text));
  EXPECT_EQ(std::u16string(text), u"ab\u00e9");
}

TEST_F(UserDlgTest, OkStoresNameUnitsAndLanguage) {
  std::vector<std::u16string> items;
  const INT_PTR rc = Run([&](HWND h) {
    EXPECT_EQ(zv::ui::Text(h), Text(973));
    HWND list = GetDlgItem(h, 1337);
    items = Items(list);
    // Italian from the list.
    for (LRESULT i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i)
      if (SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == 715) {
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        // CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so the notification is sent by hand;
        // without it the dialog would keep its earlier language and leave the override off.
        SendMessageW(h, WM_COMMAND, MAKEWPARAM(1337, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      }
    SetDlgItemTextW(h, 1164, u"Al\"ice");
    EXPECT_EQ(zv::ui::Text(GetDlgItem(h, 1164)), u"Alice") << "the double quote goes at once";
    SetDlgItemTextW(h, 1061, u"Sales");
    zv::ui::Click(GetDlgItem(h, 1796));
    admintest::Snapshot(h, "user-settings");
  }, true);
  EXPECT_EQ(rc, 1);
  // Russian has no name string; Portuguese (Portugal) follows Brazil's.
  EXPECT_EQ(items, (std::vector<std::u16string>{u"English", u"German", u"Italian", u"Portuguese (Brazil)",
                                                u"Portuguese (Portugal)"}));
  EXPECT_STREQ(setup_->szUserName, "Alice");
  EXPECT_STREQ(setup_->szDepartment, "Sales");
  EXPECT_EQ(setup_->sUnits, 2);
  EXPECT_EQ(setup_->bUserSetChange, 1);
  // Italian is stored as 16: item data 715 goes through StringIdToLanguage, which returns the
  // stored form and not 1040.
  EXPECT_EQ(setup_->dwUserLangID, 16u);
  DWORD value = 0;
  ASSERT_TRUE(ReadDword("IsUserSetChange", &value));
  EXPECT_EQ(value, 1u);
  ASSERT_TRUE(ReadDword("UserLangID", &value));
  EXPECT_EQ(value, 16u);
}

// With the registry value missing, the units come from the user interface language, and Cancel
// creates the value as 0. A later open therefore still takes the default, since only a stored 1
// makes sUnits count.
TEST_F(UserDlgTest, DefaultUnitsUntilOkAndCancelWritesZero) {
  pd_->DeletePrinterRegData("IsUserSetChange");
  setup_->sUnits = 0;
  bool inches = false;
  Run([&](HWND h) { inches = IsDlgButtonChecked(h, 1092) == BST_CHECKED; }, false);
  EXPECT_TRUE(inches) << "English: inches";
  // Starts at 7 so that the expected 0 must come from the registry read.
  DWORD value = 7;
  ASSERT_TRUE(ReadDword("IsUserSetChange", &value));
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(setup_->sUnits, 0);
  // A German user interface without the value: millimetres.
  pd_ = Bind("0x0407");
  Reset();
  pd_->DeletePrinterRegData("IsUserSetChange");
  bool mm = false;
  Run([&](HWND h) { mm = IsDlgButtonChecked(h, 1796) == BST_CHECKED; }, false);
  EXPECT_TRUE(mm);
}

// 0x0411 is 1041, whose primary language 17 is on the special list. Opening the dialog then drops
// the override, and OK writes the cleared flag over the 1 set here.
TEST_F(UserDlgTest, SpecialLanguagesHideTheListAndClearTheOverride) {
  pd_ = Bind("0x0411");
  Reset();
  setup_->bUserSetChange = 1;
  setup_->dwUserLangID = 1031;
  bool hidden = false;
  Run([&](HWND h) { hidden = !IsWindowVisible(GetDlgItem(h, 1337)); }, true);
  EXPECT_TRUE(hidden);
  EXPECT_EQ(setup_->bUserSetChange, 0);
}

TEST_F(UserDlgTest, ModelClassSevenEmptiesTheNames) {
  SetBit(202, 7, true);
  SetBit(202, 8, true);
  SetBit(202, 9, true);  // class 7 in bits 7 to 14
  // Class 7 needs bits 10 to 14 clear: bit 10 left on, for example, would make the field 7 + 8 =
  // 15.
  for (int b = 10; b <= 14; ++b) SetBit(202, b, false);
  // The lengths 4 and 3 include the terminating zero. OK must overwrite both texts with empty
  // ones, although the boxes are disabled.
  std::memcpy(setup_->szUserName, "Bob", 4);
  std::memcpy(setup_->szDepartment, "IT", 3);
  bool disabled = false;
  Run([&](HWND h) {
    disabled = !IsWindowEnabled(GetDlgItem(h, 1164)) && !IsWindowEnabled(GetDlgItem(h, 1061));
    EXPECT_EQ(zv::ui::Text(GetDlgItem(h, 1164)), u"");
  }, true);
  EXPECT_TRUE(disabled);
  EXPECT_STREQ(setup_->szUserName, "");
  EXPECT_STREQ(setup_->szDepartment, "");
}

}  // namespace
