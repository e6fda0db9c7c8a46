// The user-ID edit dialog over a real printer: the character rules of its
// boxes by login type, the user name that follows the ID while adding, the
// checks of OK, and the buffers it fills.
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "admin/tests/admin_test_support.h"
#include "modal_script.h"
#include "platform/msgbox.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/manage_user_id_dlg.h"
#include "vtable_slots.h"

namespace {

using zvtest::ModalScript;

// Each test sets the login type and limits in the printer data, then calls Run, which lends the
// dialog three local buffers and returns what they hold after it has closed.
class UserIDEditDlgTest : public admintest::AdminHostTest {
 protected:
  void SetUp() override {
    AdminHostTest::SetUp();
    // The bit lets OK do its work. Words 258, 298 and 312 start at 0, so a test raises just the
    // login type or the maximum it is about.
    SetBit(206, 23, true);
    SetWord(258, 0);
    SetWord(298, 0);
    SetWord(312, 0);
  }
  struct Result {
    bool ok = false;
    std::string id, password, user;
  };
  // Runs the dialog in the mode over the buffers' starting texts; the step
  // acts on it and closes it (or the dialog is cancelled after it).
  Result Run(int mode, const std::function<void(HWND)>& step, const char* id = "", const char* password = "",
             const char* user = "") {
    char bid[ManageUserIDEditDlg::kUserIDBytes] = {};
    char bpw[ManageUserIDEditDlg::kPasswordBytes] = {};
    char bus[ManageUserIDEditDlg::kUserNameBytes] = {};
    // The buffers are zeroed and the copy stops one byte short, so a starting text that is too
    // long is cut and still terminated.
    std::strncpy(bid, id, sizeof bid - 1);
    std::strncpy(bpw, password, sizeof bpw - 1);
    std::strncpy(bus, user, sizeof bus - 1);
    ManageUserIDEditDlg dlg(mode, bid, bpw, bus);
    ModalScript script;
    script.Then([&](HWND h) {
      step(h);
      zv::ui::PumpUntilIdle();
      // An accepted OK has already closed the window by now. In the other cases, a refused OK
      // included, this click ends the modal loop; without it DoModal would not return.
      if (IsWindow(h)) zv::ui::Click(GetDlgItem(h, IDCANCEL));
    });
    Result r;
    r.ok = dlg.DoModal(nullptr, nullptr, &collection_);
    r.id = bid;
    r.password = bpw;
    r.user = bus;
    return r;
  }
  // Pumps after setting the text so that work the dialog has posted to itself is done before the
  // test reads a box.
  static void Set(HWND h, int id, const std::u16string& text) {
    SetDlgItemTextW(h, id, text.c_str());
    zv::ui::PumpUntilIdle();
  }
  static std::u16string Get(HWND h, int id) { return zv::ui::Text(GetDlgItem(h, id)); }
};

// A refused character puts the box back to its last accepted text: "12a" becomes "12" again, not
// an empty box. Type 0 does this silently in the password box, hence the check that no balloon is
// shown.
TEST_F(UserIDEditDlgTest, TypeZeroTakesBackLettersInBothBoxes) {
  Run(ManageUserIDEditDlg::kAddMode, [&](HWND h) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDOK))) << "add mode starts with OK off";
    EXPECT_EQ(zv::ui::Text(h), Text(3407));
    Set(h, 1508, u"12");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDOK)));
    Set(h, 1508, u"12a");
    EXPECT_EQ(Get(h, 1508), u"12");
    Set(h, 1061, u"3");
    Set(h, 1061, u"3b");
    EXPECT_EQ(Get(h, 1061), u"3");
    zv::controls::Balloon balloon;
    EXPECT_FALSE(zv::controls::ShownBalloon(GetDlgItem(h, 1061), &balloon));
    admintest::Snapshot(h, "admin-user-id-edit");
  });
}

// The password box refuses kana in both passes, with an error balloon, while the ID box depends on
// word 312.
TEST_F(UserIDEditDlgTest, TypeOneKanaAndWideCharacters) {
  SetWord(258, 1);
  for (WORD cjk : {0, 10}) {
    SCOPED_TRACE(cjk);
    SetWord(312, cjk);
    Run(ManageUserIDEditDlg::kAddMode, [&](HWND h) {
      Set(h, 1061, u"p\u00e9");
      EXPECT_EQ(Get(h, 1061), u"p\u00e9") << "Latin-1 passes";
      Set(h, 1061, u"p\u00e9\u3042");
      EXPECT_EQ(Get(h, 1061), u"p\u00e9");
      zv::controls::Balloon balloon;
      ASSERT_TRUE(zv::controls::ShownBalloon(GetDlgItem(h, 1061), &balloon));
      EXPECT_EQ(balloon.title, Text(3478));
      EXPECT_EQ(balloon.icon, TTI_ERROR);
      Set(h, 1508, u"\u3042");
      // One comparison serves both passes: with 0 the kana must be gone, with 10 it must still be
      // there.
      EXPECT_EQ(Get(h, 1508) == u"\u3042", cjk != 0) << "kana in the ID only with the CJK maximum";
    });
  }
}

// The sample ID has 23 characters, so the name box receives the first 20, up to "t". From then on
// the two boxes are no longer in step, and "zed" does not reach the name.
TEST_F(UserIDEditDlgTest, TheUserNameFollowsTheIDWhileAdding) {
  SetWord(258, 1);
  Run(ManageUserIDEditDlg::kAddMode, [&](HWND h) {
    Set(h, 1508, u"maria");
    EXPECT_EQ(Get(h, 1509), u"maria");
    Set(h, 1508, u"abcdefghijklmnopqrstuvw");
    EXPECT_EQ(Get(h, 1509), u"abcdefghijklmnopqrst") << "cut to 20 characters";
    Set(h, 1508, u"zed");
    EXPECT_EQ(Get(h, 1509), u"abcdefghijklmnopqrst") << "a longer ID stopped the following";
  });
  Run(ManageUserIDEditDlg::kEditMode, [&](HWND h) {
    EXPECT_EQ(zv::ui::Text(h), Text(3437));
    EXPECT_EQ(Get(h, 1509), u"old");
    Set(h, 1508, u"new");
    EXPECT_EQ(Get(h, 1509), u"old") << "never in edit mode";
  }, "x", "pw", "old");
}

// The name is set last because typing the ID in add mode also fills the name box; set earlier, "
// Ann " would be overwritten.
TEST_F(UserIDEditDlgTest, OkTrimsTheIDAndPasswordAndFillsTheBuffers) {
  SetWord(258, 1);
  const Result r = Run(ManageUserIDEditDlg::kAddMode, [&](HWND h) {
    Set(h, 1508, u"  ann ");
    Set(h, 1061, u" pw ");
    Set(h, 1509, u" Ann ");
    zv::ui::Click(GetDlgItem(h, IDOK));
  });
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.id, "ann");
  EXPECT_EQ(r.password, "pw");
  EXPECT_EQ(r.user, " Ann ") << "the user name keeps its blanks";
}

TEST_F(UserIDEditDlgTest, OkChecksAndRefusals) {
  // Without the user-login flag OK does nothing.
  SetBit(206, 23, false);
  // OK is clicked with a usable ID, yet neither a result nor a message box follows; the dialog is
  // then ended by the Cancel in Run.
  Result r = Run(ManageUserIDEditDlg::kEditMode, [&](HWND h) { zv::ui::Click(GetDlgItem(h, IDOK)); }, "12", "", "u");
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(zv::msgbox::Shown().empty());
  SetBit(206, 23, true);
  // The account form with a maximum: a domain without a dot.
  SetWord(258, 1);
  SetWord(298, 40);
  r = Run(ManageUserIDEditDlg::kAddMode, [&](HWND h) {
    // At 8 characters the text is far below the maximum of 40, so the refusal is about the form of
    // the domain and not the length.
    Set(h, 1508, u"ann@corp");
    zv::ui::Click(GetDlgItem(h, IDOK));
  });
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].text, Text(3452));
  EXPECT_EQ(zv::msgbox::Shown()[0].caption, Text(3436));
  EXPECT_EQ(r.id, "") << "the buffers are written only on an accepted OK";
}

// Guards the virtual function order of this class: LoadResString has to stay at entry 2.
TEST(UserIDEditDlgSlots, DestructorAndLoadResString) {
  EXPECT_EQ((ZV_SLOT_OF(ManageUserIDEditDlg, LoadResString)).entry, 2u);
}

}  // namespace
