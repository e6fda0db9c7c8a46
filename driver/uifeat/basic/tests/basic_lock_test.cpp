// The Basic page's lock picture: shown while an ID-tracking password is
// stored; a click asks for it through the library's password dialog. The
// right password lifts the settings locks and takes the picture away, a
// wrong one gives message 3424, Cancel nothing; the typed text never reaches
// the setup record and its kept form (+1324) stays stored.
#include <algorithm>
#include <string>
#include <vector>

#include "basic_fixture.h"
#include "framework/password_cipher.h"
#include "framework/ui/password_dlg.h"
#include "layout/layout_tab.h"
#include "modal_script.h"
#include "platform/msgbox.h"

using namespace basictab;
using namespace basic;

namespace {

TEST(BasicLockPicture, ThePasswordDialogLiftsTheLocks) {
  struct Case {
    const char* what;
    std::u16string typed;
    int button;
    bool unlocked;
    size_t boxes;
  };
  const Case cases[] = {
      {"right password", u"idt-7", IDOK, true, 0},
      {"wrong password", u"idt-8", IDOK, false, 1},
      {"Cancel", u"idt-7", IDCANCEL, false, 0},
  };
  constexpr DWORD kLocks = (1u << 14) | (1u << 15) | (1u << 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    w.pd.idtPassword.assign(32, 0);
    ASSERT_TRUE(WriteStoredPassword(w.pd.idtPassword.data(), 32, "idt-7"));
    PRINTER_SETUP* s = w.pd.GetPrinterSetup();
    s->sAdminFlags.dwFlags |= kLocks;
    ASSERT_TRUE(WriteStoredPassword(s->abGuiLockPassword, kSetupGuiLockPasswordWidth, "idt-7"));
    const std::vector<BYTE> kept(s->abGuiLockPassword, s->abGuiLockPassword + 32);
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(IsWindowVisible(w.Item(kLockPicture)));
    layout::SetIdtPasswordDialog(&CIDTrkPsdConfDlg::Run);
    zv::msgbox::Clear();
    zvtest::ModalScript script;
    script.Then([&](HWND dlg) {
      zv::ui::Click(GetDlgItem(dlg, zv::ui::kPasswordEdit));
      zv::ui::Type(c.typed);
      zv::ui::Click(GetDlgItem(dlg, c.button));
    });
    w.Click(kLockPicture);
    layout::SetIdtPasswordDialog(nullptr);
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_EQ((s->sAdminFlags.dwFlags & kLocks) == 0, c.unlocked);
    EXPECT_EQ(IsWindowVisible(w.Item(kLockPicture)) == FALSE, c.unlocked);
    EXPECT_EQ(zv::msgbox::Shown().size(), c.boxes);
    EXPECT_EQ(std::vector<BYTE>(s->abGuiLockPassword, s->abGuiLockPassword + 32), kept);
    for (BYTE b : s->abReserved1356) ASSERT_EQ(b, 0);
    const std::string typed = zv::Utf16ToUtf8(c.typed);
    const auto* bytes = reinterpret_cast<const char*>(s);
    EXPECT_EQ(std::search(bytes, bytes + sizeof(*s), typed.begin(), typed.end()), bytes + sizeof(*s));
    zv::msgbox::Clear();
  }
}

}  // namespace
