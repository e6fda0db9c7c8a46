// The private-print PIN dialog over a real printer: the PIN it offers
// (stored, default setting, none), the OK rules with and without the
// print-time choice, the field's enabling, the three places "JobId" is
// stored in and that it is stored only enciphered, and what Cancel, a mode
// other than private print and a failed write leave.
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include <gtest/gtest.h>

#include <cctype>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "admin/tests/admin_test_support.h"
#include "debug_switch_support.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "modal_script.h"
#include "platform/debug.h"
#include "platform/settings.h"
#include "platform/state.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "uifeat/private_print_dlg.h"
#include "vtable_slots.h"

namespace {

using zvtest::ModalScript;
using D = CPrivatePrintDlg;

class PrivatePrintDlgTest : public admintest::AdminHostTest {
 protected:
  void SetUp() override {
    AdminHostTest::SetUp();
    main_.assign(sizeof(PDMAIN), 0);
    Main()->dwJobRetention = 3;  // private print
    pd_->DeletePrinterRegData("JobId");
    pd_->DeleteUserReg("JobId");
  }
  void TearDown() override {
    zv::settings::Clear(D::kDefaultPinSetting);
    AdminHostTest::TearDown();
  }
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(main_.data()); }
  INT_PTR Run(const std::function<void(HWND)>& step, bool ok) {
    D dlg;
    ModalScript script;
    script.Then([&](HWND h) {
      step(h);
      zv::ui::Click(GetDlgItem(h, ok ? IDOK : IDCANCEL));
    });
    const INT_PTR rc = dlg.DoModal(nullptr, Main(), &collection_);
    EXPECT_EQ(script.Pending(), 0u);
    return rc;
  }
  static void TypePin(HWND h, const std::u16string& text) {
    HWND edit = GetDlgItem(h, D::kPinEdit);
    zv::ui::Click(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    zv::ui::Press(VK_DELETE);
    zv::ui::Type(text);
  }
  std::vector<BYTE> Value(bool user) {
    DWORD cb = 0;
    if (user)
      pd_->GetUserReg("JobId", nullptr, &cb);
    else
      pd_->GetPrinterRegData("JobId", nullptr, &cb);
    std::vector<BYTE> v(cb);
    if (cb && !(user ? pd_->GetUserReg("JobId", v.data(), &cb) : pd_->GetPrinterRegData("JobId", v.data(), &cb)))
      v.clear();
    return v;
  }
  void StorePin(const char* pin, bool user) {
    BYTE stored[5] = {};
    Rc4State state;
    ASSERT_EQ(EncryptStoredPassword(&state, stored, pin, 5), 5);
    ASSERT_TRUE(user ? pd_->SetUserReg("JobId", stored, REG_SZ, 5) : pd_->SetPrinterRegData("JobId", REG_SZ, stored, 5));
  }
  std::vector<BYTE> main_;
};

TEST(PrivatePrintDlgSlots, DestructorAndLoadResString) {
  EXPECT_EQ((ZV_SLOT_OF(CPrivatePrintDlg, LoadResString)).entry, 2u);
}

TEST(PrivatePrintDlgDefault, TheDefaultPinIsASettingOfFourDigits) {
  const struct {
    const char* setting;
    const char* pin;
  } cases[] = {{nullptr, "0000"}, {"4821", "4821"}, {"482", "0000"}, {"48210", "0000"}, {"48a1", "0000"}, {"", "0000"}};
  for (const auto& c : cases) {
    if (c.setting)
      zv::settings::Set(D::kDefaultPinSetting, c.setting);
    else
      zv::settings::Clear(D::kDefaultPinSetting);
    EXPECT_EQ(D::DefaultPin(), c.pin) << (c.setting ? c.setting : "unset");
  }
  zv::settings::Clear(D::kDefaultPinSetting);
}

TEST_F(PrivatePrintDlgTest, FirstUseShowsTheDefaultPinAndOkStoresItEnciphered) {
  zv::settings::Set(D::kDefaultPinSetting, "2580");
  std::u16string shown;
  bool enabled = false;
  const INT_PTR rc = Run([&](HWND h) {
    EXPECT_EQ(zv::ui::Text(h), Text(7033));
    shown = zv::ui::Text(GetDlgItem(h, D::kPinEdit));
    enabled = IsWindowEnabled(GetDlgItem(h, D::kPinEdit)) && IsWindowEnabled(GetDlgItem(h, D::kPinLabel));
    EXPECT_EQ(IsDlgButtonChecked(h, D::kAskCheck), static_cast<UINT>(BST_UNCHECKED));
    admintest::Snapshot(h, "private-print-pin");
  }, true);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(shown, u"2580");
  EXPECT_TRUE(enabled);
  const std::vector<BYTE> stored = Value(false);
  ASSERT_EQ(stored.size(), 5u);
  EXPECT_TRUE(IsStoredForm(stored.data(), 5));
  EXPECT_EQ(ReadStoredPassword(stored.data(), 5), "2580");
  const std::string clear = "2580";
  EXPECT_EQ(std::search(stored.begin(), stored.end(), clear.begin(), clear.end()), stored.end()) << "never in clear";
  EXPECT_EQ(Main()->wAskJobId & 1, 0);
}

TEST_F(PrivatePrintDlgTest, AStoredPinIsShownDecryptedAndTypedOverIt) {
  StorePin("9A7z", false);
  std::u16string shown;
  const INT_PTR rc = Run([&](HWND h) {
    shown = zv::ui::Text(GetDlgItem(h, D::kPinEdit));
    TypePin(h, u"q#4\u00e9");
  }, true);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(shown, u"9A7z");
  // The characters are not restricted.
  const std::vector<BYTE> stored = Value(false);
  ASSERT_EQ(stored.size(), 5u);
  EXPECT_EQ(ReadStoredPassword(stored.data(), 5), "q#4\xe9");
}

// OK's rules: with the print-time choice off exactly four characters, with
// it on none or four. A refused PIN gives message 1100 and keeps the
// dialog, its field focused with the text selected.
TEST_F(PrivatePrintDlgTest, OkAcceptsFourCharactersOrNoneWhenAskedWhenPrinting) {
  const struct {
    bool ask;
    const char16_t* pin;
    bool accepted;
  } cases[] = {{false, u"123", false}, {false, u"", false},   {false, u"1234", true},
               {true, u"", true},      {true, u"12", false},  {true, u"4321", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ask ? "asked, " : "fixed, ") + std::to_string(std::u16string(c.pin).size()));
    zv::msgbox::Clear();
    Main()->wAskJobId = c.ask ? 1 : 0;
    std::vector<zv::msgbox::Record> boxes;
    bool open = false, focused = false;
    DWORD selStart = 9, selEnd = 0;
    D dlg;
    ModalScript script;
    script.Then([&](HWND h) {
      if (c.ask) {
        zv::ui::Click(GetDlgItem(h, D::kAskCheck));  // the field is enabled to type into
        TypePin(h, c.pin);
        zv::ui::Click(GetDlgItem(h, D::kAskCheck));
      } else {
        TypePin(h, c.pin);
      }
      zv::ui::Click(GetDlgItem(h, IDOK));
      boxes = zv::msgbox::Shown();
      // A refused PIN keeps the dialog: Cancel then ends it with 0.
      open = !boxes.empty();
      if (open) {
        focused = GetFocus() == GetDlgItem(h, D::kPinEdit);
        SendDlgItemMessageW(h, D::kPinEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
                            reinterpret_cast<LPARAM>(&selEnd));
        zv::ui::Click(GetDlgItem(h, IDCANCEL));
      }
    });
    const INT_PTR rc = dlg.DoModal(nullptr, Main(), &collection_);
    EXPECT_EQ(rc, c.accepted ? 1 : 0);
    EXPECT_EQ(open, !c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(Main()->wAskJobId & 1, c.ask ? 1 : 0);
      EXPECT_EQ(Value(false).size(), 5u);
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, Text(1100));
      EXPECT_EQ(boxes[0].caption, Text(478));
      EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
      EXPECT_TRUE(focused);
      EXPECT_EQ(selStart, 0u);
      EXPECT_EQ(selEnd, std::u16string(c.pin).size());
    }
  }
}

TEST_F(PrivatePrintDlgTest, ThePrintTimeChoiceDisablesTheFieldAtOnceAndIsStoredOnOk) {
  Main()->wAskJobId = 1;
  std::vector<bool> states;
  std::u16string shown = u"x";
  const INT_PTR rc = Run([&](HWND h) {
    shown = zv::ui::Text(GetDlgItem(h, D::kPinEdit));
    auto state = [&] {
      const bool edit = IsWindowEnabled(GetDlgItem(h, D::kPinEdit)) != FALSE;
      EXPECT_EQ(edit, IsWindowEnabled(GetDlgItem(h, D::kPinLabel)) != FALSE);
      states.push_back(edit);
    };
    state();
    EXPECT_EQ(IsDlgButtonChecked(h, D::kAskCheck), static_cast<UINT>(BST_CHECKED));
    admintest::Snapshot(h, "private-print-pin-asked");
    zv::ui::Click(GetDlgItem(h, D::kAskCheck));
    state();
    TypePin(h, u"1357");
    zv::ui::Click(GetDlgItem(h, D::kAskCheck));
    state();
    zv::ui::Click(GetDlgItem(h, D::kAskCheck));
    state();
  }, true);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(shown, u"") << "no stored PIN and the choice on: no PIN";
  EXPECT_EQ(states, (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(Main()->wAskJobId & 1, 0);
  EXPECT_EQ(ReadStoredPassword(Value(false).data(), 5), "1357");
}

// The radio buttons set the choice without touching the field's state.
TEST_F(PrivatePrintDlgTest, TheRadioButtonsSetTheChoiceOnly) {
  const INT_PTR rc = Run([&](HWND h) {
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(D::kAskRadio, BN_CLICKED), 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, D::kPinEdit)));
    TypePin(h, u"");
  }, true);
  EXPECT_EQ(rc, 1) << "the choice is on: no PIN is accepted";
  EXPECT_EQ(Main()->wAskJobId & 1, 1);
}

// Where "JobId" goes: printer data for a local printer unless this is a
// client of a shared printer; the user's key otherwise.
TEST_F(PrivatePrintDlgTest, ThePinIsStoredInThePlaceOfTheConnection) {
  const struct {
    int local;
    int client;
    bool user;
  } cases[] = {{1, 0, false}, {1, 1, true}, {0, 0, true}, {0, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.local) + "/" + std::to_string(c.client));
    pd_->localConnection = c.local;
    pd_->thisClient = c.client;
    pd_->DeletePrinterRegData("JobId");
    pd_->DeleteUserReg("JobId");
    StorePin("8642", c.user);
    std::u16string shown;
    ASSERT_EQ(Run([&](HWND h) {
      shown = zv::ui::Text(GetDlgItem(h, D::kPinEdit));
      TypePin(h, u"7531");
    }, true), 1);
    EXPECT_EQ(shown, u"8642") << "read back from the same place";
    EXPECT_TRUE(Value(!c.user).empty());
    const std::vector<BYTE> stored = Value(c.user);
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(ReadStoredPassword(stored.data(), 5), "7531");
  }
}

constexpr char kDebugChildEnv[] = "ZV_PIN_DLG_DEBUG_CHILD";

// Debug output is on only in a child process started with the debug switch.
TEST(PrivatePrintDlgDebug, ThePinStaysOutOfTheDebugOutputOfAChildWithDebugOn) {
  if (std::getenv(kDebugChildEnv)) GTEST_SKIP() << "parent process only";
  EXPECT_EQ(zvtest::RunDebugChild(kDebugChildEnv, "PrivatePrintDlgTest.CancelOtherModes*"), 0);
}

// Run again with debug output on by the test above: the failed write is
// noted by its call, never with the PIN.
TEST_F(PrivatePrintDlgTest, CancelOtherModesAndAFailedWriteLeaveWhatWasStored) {
  const bool bDebugOn = std::getenv(kDebugChildEnv) != nullptr;
  zv::debug::ScopedCapture capture;
  StorePin("1111", false);
  const std::vector<BYTE> before = Value(false);
  // Cancel.
  EXPECT_EQ(Run([&](HWND h) {
    TypePin(h, u"2222");
    zv::ui::Click(GetDlgItem(h, D::kAskCheck));
  }, false), 0);
  EXPECT_EQ(Value(false), before);
  EXPECT_EQ(Main()->wAskJobId & 1, 0);
  // Not private print: only the print-time bit.
  Main()->dwJobRetention = 2;
  EXPECT_EQ(Run([&](HWND h) {
    TypePin(h, u"3333");
    zv::ui::Click(GetDlgItem(h, D::kAskCheck));
  }, true), 1);
  EXPECT_EQ(Value(false), before);
  EXPECT_EQ(Main()->wAskJobId & 1, 1);
  // A write that fails leaves the PIN and the bit.
  Main()->dwJobRetention = 3 | (1u << 20);
  Main()->wAskJobId = 0;
  zv::state::SetStoreWriteFaultForTests(ERROR_DISK_FULL);
  const INT_PTR rc = Run([&](HWND h) {
    TypePin(h, u"4444");
    zv::ui::Click(GetDlgItem(h, D::kAskCheck));
  }, true);
  zv::state::SetStoreWriteFaultForTests(0);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(Value(false), before);
  EXPECT_EQ(Main()->wAskJobId & 1, 0);
  bool bNoted = false;
  for (const std::string& line : zv::debug::TakeCaptured()) {
    bNoted = bNoted || line.find("SetPrinterRegData(REG_PRIVATEPRINT_PIN_ID) failed") != std::string::npos;
    // A PIN standing alone: not four digits inside a longer number (a
    // logged time may hold "3333").
    for (const std::string pin : {"1111", "2222", "3333", "4444"})
      for (size_t at = line.find(pin); at != std::string::npos; at = line.find(pin, at + 1)) {
        const bool bBefore = at > 0 && std::isdigit(static_cast<unsigned char>(line[at - 1]));
        const bool bAfter = at + pin.size() < line.size() && std::isdigit(static_cast<unsigned char>(line[at + pin.size()]));
        EXPECT_TRUE(bBefore || bAfter) << line;
      }
  }
  EXPECT_EQ(bNoted, bDebugOn);
}

}  // namespace
