// The administrator password dialogs over a real printer: their operations'
// entries, the set dialog's checks, what it stores in "Password" (stored
// form only) and that it never removes the password, the confirmation's
// hand-over in memory (the setup record's +160 stays empty), their help and
// pictures.
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include "uifeat/admin_password_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "framework/printer_setup.h"
#include "framework/resource_module_api.h"
#include "admin/tests/admin_test_support.h"
#include "modal_script.h"
#include "platform/msgbox.h"
#include "platform/ui_calllog.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "ui/ui_test_support.h"
#include "vtable_slots.h"

namespace {

using admintest::Snapshot;
using zvtest::ModalScript;

TEST(AdminPasswordDlgSlots, DestructorAndLoadResString) {
  EXPECT_EQ((ZV_SLOT_OF(CPsdConfDlg, LoadResString)).entry, 2u);
  EXPECT_EQ((ZV_SLOT_OF(CPsdSetDlg, LoadResString)).entry, 2u);
}

void TypeInto(HWND dlg, int id, const std::u16string& text) {
  zv::ui::Click(GetDlgItem(dlg, id));
  zv::ui::Type(text);
}

class AdminPasswordDlgTest : public admintest::AdminHostTest {
 protected:
  std::vector<BYTE> Value() {
    DWORD cb = 0;
    pd_->GetPrinterRegData("Password", nullptr, &cb);
    std::vector<BYTE> v(cb);
    if (cb && !pd_->GetPrinterRegData("Password", v.data(), &cb)) v.clear();
    return v;
  }
};

TEST_F(AdminPasswordDlgTest, SetDialogChecksStoresAndNeverRemoves) {
  struct Case {
    const char* what;
    std::u16string typed, confirm;
    std::vector<int> answers;
    std::vector<UINT> messages;
    INT_PTR result;
    const char* after;  // the stored password afterwards ("old" kept)
  };
  const Case cases[] = {
      {"three characters", u"abc", u"abc", {}, {995}, 0, "old1"},
      {"four characters", u"abcd", u"abcd", {}, {}, 1, "abcd"},
      {"sixteen characters", u"ABCDEFGHIJKLMNOP", u"ABCDEFGHIJKLMNOP", {}, {}, 1, "ABCDEFGHIJKLMNOP"},
      {"confirmation differs", u"abcd", u"abcx", {}, {994}, 0, "old1"},
      {"both empty: close without change", u"", u"", {IDOK}, {993}, 0, "old1"},
      {"both empty: back to the field", u"", u"", {IDCANCEL}, {993}, 0, "old1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BYTE old[32] = {};
    ASSERT_TRUE(WriteStoredPassword(old, 32, "old1"));
    ASSERT_TRUE(pd_->SetPrinterRegData("Password", REG_SZ, old, 32));
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers(c.answers);
    bool stayed = false;
    ModalScript script;
    script.Then([&](HWND dlg) {
      TypeInto(dlg, zv::ui::kNewPasswordEdit, c.typed);
      TypeInto(dlg, zv::ui::kPasswordEdit, c.confirm);
      zv::ui::Click(GetDlgItem(dlg, IDOK));
      zv::ui::PumpUntilIdle();
      if (!IsWindowVisible(dlg)) return;
      stayed = true;
      zv::ui::Click(GetDlgItem(dlg, IDCANCEL));
    });
    CPsdSetDlg dlg;
    EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_), c.result);
    EXPECT_EQ(script.Pending(), 0u);
    const bool closes = c.result == 1 || c.answers == std::vector<int>{IDOK};
    EXPECT_EQ(stayed, !closes);
    std::vector<std::u16string> expected, shown;
    for (UINT id : c.messages) expected.push_back(Text(id));
    for (const auto& r : zv::msgbox::Shown()) shown.push_back(r.text);
    EXPECT_EQ(shown, expected);
    const std::vector<BYTE> v = Value();
    ASSERT_EQ(v.size(), 32u);
    EXPECT_TRUE(IsStoredForm(v.data(), 32));
    EXPECT_EQ(ReadStoredPassword(v.data(), 32), c.after);
    const auto* b = reinterpret_cast<const char*>(pd_->GetPrinterSetup());
    const std::string secret(c.after);
    EXPECT_EQ(std::search(b, b + sizeof(PRINTER_SETUP), secret.begin(), secret.end()), b + sizeof(PRINTER_SETUP));
  }
}

TEST_F(AdminPasswordDlgTest, ConfirmationHandsTheTypedTextOverInMemory) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    PRINTER_SETUP* s = pd_->GetPrinterSetup();
    std::memcpy(s->szAdminPasswordEntry, "left over", 10);
    IdtPasswordEntry entry;
    ModalScript script;
    script.Then([&](HWND dlg) {
      TypeInto(dlg, zv::ui::kPasswordEdit, u"admin42");
      zv::ui::Click(GetDlgItem(dlg, ok ? IDOK : IDCANCEL));
    });
    CPsdConfDlg dlg;
    EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_, &entry), ok ? 1 : 0);
    EXPECT_STREQ(entry.szTyped, ok ? "admin42" : "");
    for (char byte : s->szAdminPasswordEntry) ASSERT_EQ(byte, 0);
  }
}

TEST_F(AdminPasswordDlgTest, HelpGoesToTheResourceModuleWithTheTemplateId) {
  for (const bool set : {false, true}) {
    zv::ui::ClearCallLog();
    ModalScript script;
    script.Then([&](HWND dlg) {
      HELPINFO info{};
      info.cbSize = sizeof(info);
      info.iCtrlId = zv::ui::kPasswordEdit;
      info.hItemHandle = GetDlgItem(dlg, zv::ui::kPasswordEdit);
      SendMessageW(dlg, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
      SendMessageW(dlg, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(info.hItemHandle), 0);
      Snapshot(dlg, set ? "admin-password-set" : "admin-password-confirm");
      zv::ui::Click(GetDlgItem(dlg, IDCANCEL));
    });
    if (set) {
      CPsdSetDlg dlg;
      EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_), 0);
    } else {
      CPsdConfDlg dlg;
      EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_), 0);
    }
    const std::string id = set ? "253" : "254";
    int big = 0, small = 0, layout = 0;
    for (const zv::ui::LoggedCall& call : zv::ui::ReadCallLog()) {
      if (call.name == kCallBigHelpExport) big += call.args.find(", " + id + ",") != std::string::npos;
      if (call.name == kCallSmallHelpExport) small += call.args.find(", " + id + ",") != std::string::npos;
      if (call.name == kReLayOutDlgControlsExport) layout += call.args.find(id) != std::string::npos;
    }
    EXPECT_EQ(big, 1) << id;
    EXPECT_EQ(small, 1) << id;
    EXPECT_EQ(layout, 1) << id;
  }
}

}  // namespace
