// Print-policy manager settings through the settings object: installing with
// and without the policy module, the installed-only family, the user name and
// password in the setup record or in the user's own key, server, port,
// authentication and notification.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "framework/password_cipher.h"
#include "framework/setup_password_field.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "settings_printer_wide_fixture.h"

namespace {

using widetest::Get32;

// A caller's record holding a UTF-16 text.
std::vector<BYTE> Wide(const std::u16string& text) {
  // Room for the text, its terminator and 8 spare zero bytes; "bob" takes 16 bytes, 6 of them
  // text.
  std::vector<BYTE> r(2 * (text.size() + 1) + 8, 0);
  std::memcpy(r.data(), text.data(), 2 * text.size());
  return r;
}

class PolicyManager : public widetest::PrinterWideFixture {
 protected:
  void SetUp() override {
    PrinterWideFixture::SetUp();
    // The policy module is looked for beside the driver file.
    DriverControlTestAccess::SetDriverPath(*dc_, zv::spooler::DriverDirectory() + u"\\VQUC84RE.DLL");
  }
  // The module is removed after each test because the install test starts by expecting a refusal
  // without it. The result of the deletion is ignored, since a test may never have installed the
  // module or may have deleted it itself.
  void TearDown() override {
    DeleteFileW((zv::spooler::DriverDirectory() + u"\\VQPC84RE.DLL").c_str());
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
    PrinterWideFixture::TearDown();
  }
  // Puts the policy stand-in into the driver folder under the driver's name.
  void InstallPolicyModule() {
    // The process id keeps test processes running side by side out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() / ("zv-policy-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    std::filesystem::copy_file(ZV_FW_POLICY_STANDIN_PATH, folder_ / "VQPC84RE.DLL",
                               std::filesystem::copy_options::overwrite_existing);
    // A failed assertion leaves only this helper, not the test that called it; that test notices
    // through its own check on setting 10002.
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(pdtest::kDriverName, {folder_ / "VQPC84RE.DLL"}));
  }
  // Starts from -5, which no test expects, so a getter that reports success without writing is
  // caught. EXPECT is used because ASSERT cannot stand in a function that returns a value.
  INT Slot(CDriverControl& dc, INT id) {
    INT r[2] = {-5, 0};
    EXPECT_EQ(dc.GetData(id, r), 1) << id;
    return r[0];
  }
  // The buffer is filled with '#', so a text stored without its terminator comes back with a tail
  // and fails the comparison. Its 400 characters have to exceed the longest text read here, which
  // is 321.
  std::u16string Text(CDriverControl& dc, INT id) {
    std::vector<char16_t> r(400, u'#');
    EXPECT_EQ(dc.GetData(id, r.data()), 1) << id;
    return r.data();
  }
  std::filesystem::path folder_;
};

TEST_F(PolicyManager, InstallNeedsTheModuleOnce) {
  INT on[1] = {1}, off[1] = {0};
  EXPECT_EQ(dc_->SetData(10002, on), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 14u);
  EXPECT_EQ(setup_.bInstallVqpm, 0);
  // The family that needs the module installed refuses with 14 and changes nothing.
  setup_.bVqpm = 1;
  // The switch is on and the request is off, so a change made before the refusal would be visible.
  EXPECT_EQ(dc_->SetData(10003, off), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 14u);
  EXPECT_EQ(setup_.bVqpm, 1);
  EXPECT_EQ(dc_->SetData(10010, on), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 14u);

  InstallPolicyModule();
  ASSERT_EQ(dc_->SetData(10002, on), 1) << Recorded();
  EXPECT_EQ(setup_.bInstallVqpm, 1);
  // Once installed, off and on again need no module.
  ASSERT_TRUE(DeleteFileW((zv::spooler::DriverDirectory() + u"\\VQPC84RE.DLL").c_str()));
  ASSERT_EQ(dc_->SetData(10002, on), 1) << "on while on";
  ASSERT_EQ(dc_->SetData(10002, off), 1);
  EXPECT_EQ(setup_.bInstallVqpm, 0);
  EXPECT_EQ(dc_->SetData(10002, on), 0) << "on from off needs the module";
  EXPECT_EQ(dc_->GetLastErrorCode(), 14u);
  // The module file is gone by now and the flag is set by hand. That the next calls succeed shows
  // that this family goes by the flag in the setup record, not by the file.
  setup_.bInstallVqpm = 1;
  ASSERT_EQ(dc_->SetData(10003, off), 1);
  EXPECT_EQ(setup_.bVqpm, 0);
  ASSERT_EQ(dc_->SetData(10010, on), 1);
  EXPECT_EQ(setup_.bDisplayAccountInfoAfterPrint, 1);
  EXPECT_EQ(Slot(*dc_, 10010), 1);
  EXPECT_EQ(Slot(*dc_, 10002), 1);
}

TEST_F(PolicyManager, ServerPortAuthenticationNotification) {
  struct Case {
    std::u16string port;
    bool bAccepted;
  } ports[] = {{u"08080", true}, {u"", true}, {u"+80", false}, {u"80a", false}, {std::u16string(17, u'1'), false},
               {std::u16string(16, u'1'), true}};
  // A port is text of at most 16 digits and may be empty. It is not converted to a number: "08080"
  // must come back with its leading zero.
  for (const Case& c : ports) {
    SCOPED_TRACE(std::string(c.port.begin(), c.port.end()));
    std::vector<BYTE> r = Wide(c.port);
    EXPECT_EQ(dc_->SetData(10007, r.data()), c.bAccepted ? 1 : 0);
    if (c.bAccepted) EXPECT_EQ(Text(*dc_, 10007), c.port);
    else EXPECT_EQ(dc_->GetLastErrorCode(), 4u);
  }
  // The limit is 260 characters without the terminator; one more is refused, not cut.
  std::vector<BYTE> server = Wide(std::u16string(260, u's'));
  ASSERT_EQ(dc_->SetData(10006, server.data()), 1);
  EXPECT_EQ(Text(*dc_, 10006).size(), 260u);
  server = Wide(std::u16string(261, u's'));
  EXPECT_EQ(dc_->SetData(10006, server.data()), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 4u);

  for (INT v : {0, 1}) {
    ASSERT_EQ(dc_->SetData(10008, &v), 1);
    EXPECT_EQ(setup_.dwPolicyManagerAuthentication, static_cast<DWORD>(v));
  }
  // The same 2 serves twice: it is refused for authentication, which knows 0 and 1, and accepted
  // further down for notification, which knows 1 to 3.
  INT bad = 2;
  EXPECT_EQ(dc_->SetData(10008, &bad), 0);
  for (INT v : {1, 2, 3}) {
    ASSERT_EQ(dc_->SetData(10009, &v), 1);
    EXPECT_EQ(Slot(*dc_, 10009), v);
  }
  // These two fields show what the last value of the loop, 3, leaves behind.
  EXPECT_EQ(setup_.bPolicyNotifyFixed, 1);
  EXPECT_EQ(setup_.dwPolicyNotifyRefuse, 1u);
  // Written past the setter to give the getter a state it cannot express as one of its values; it
  // then fails with 20.
  setup_.dwPolicyNotifyRefuse = 2;
  INT r[1] = {0};
  EXPECT_EQ(dc_->GetData(10009, r), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 20u);
  EXPECT_EQ(dc_->SetData(10009, &bad), 1) << "2 is a value of the setter";
  INT four = 4;
  EXPECT_EQ(dc_->SetData(10009, &four), 0);
}

TEST_F(PolicyManager, NameAndPasswordInTheSetupRecord) {
  // Set directly, so that name and password can be tested without installing the module.
  setup_.bInstallVqpm = 1;
  std::vector<BYTE> name = Wide(u"alice");
  ASSERT_EQ(dc_->SetData(10004, name.data()), 1) << Recorded();
  EXPECT_EQ(std::u16string(setup_.wszVqpmUserName), u"alice");
  EXPECT_EQ(Text(*dc_, 10004), u"alice");

  struct Case {
    WORD wExtUserLogin;
    size_t length;
    bool bAccepted;
  } cases[] = {{1, 64, true}, {1, 65, false}, {0, 16, true}, {0, 17, false}};
  // The model's word decides the longest password: 64 characters with 1, 16 with 0. Each limit is
  // tried exactly and one above.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wExtUserLogin << " " << c.length);
    UseModel({.wExtUserLogin = c.wExtUserLogin});
    std::vector<BYTE> pw = Wide(std::u16string(c.length, u'p'));
    // The setup record carries over from case to case, so a refused password is compared with the
    // one the case before it stored.
    const std::vector<BYTE> before(setup_.abVqpmPassword, setup_.abVqpmPassword + 130);
    EXPECT_EQ(dc_->SetData(10005, pw.data()), c.bAccepted ? 1 : 0);
    if (c.bAccepted) {
      EXPECT_EQ(ReadVqpmPasswordField(setup_.abVqpmPassword), std::u16string(c.length, u'p'));
      // The search covers all 130 bytes, so not even a single plain 'p' may remain.
      EXPECT_EQ(std::memchr(setup_.abVqpmPassword, 'p', 130), nullptr) << "never in clear";
    } else {
      EXPECT_EQ(dc_->GetLastErrorCode(), 15u);
      EXPECT_EQ(std::vector<BYTE>(setup_.abVqpmPassword, setup_.abVqpmPassword + 130), before);
    }
  }
  INT r[1] = {0};
  // The password can only be written; reading it fails with 3, even after a successful set.
  EXPECT_EQ(dc_->GetData(10005, r), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 3u);
}

// A user without write access keeps name and password in his own key.
TEST_F(PolicyManager, UserKeepsNameAndPasswordToHimself) {
  setup_.bInstallVqpm = 1;
  // Six characters and the terminator in UTF-16 make 14 bytes.
  std::memcpy(setup_.wszVqpmUserName, u"shared", 14);
  CDriverControl user;
  // The second object works on the same setup record as the first, so a write that went to the
  // shared record in place of the user's key would show there.
  const HANDLE hUse = OpenAsUser(user);
  // UseModel serves only the fixture's own object, so the user's object is given a model of its
  // own.
  DriverControlTestAccess::SetModelData(user, widetest::BuildWideModel({}));
  EXPECT_EQ(Text(user, 10004), u"shared") << "without a value of his own";

  std::vector<BYTE> name = Wide(u"bob");
  ASSERT_EQ(user.SetData(10004, name.data()), 1) << user.GetLastErrorCode();
  EXPECT_EQ(std::u16string(setup_.wszVqpmUserName), u"shared");
  char16_t stored[400] = {};
  DWORD cb = sizeof(stored);
  ASSERT_EQ(user.GetUserRegValueW(u"ZvVqpmIDClient", stored, &cb, "PolicyManager"), ERROR_SUCCESS);
  EXPECT_EQ(cb, 6u) << "written without terminator";
  EXPECT_EQ(Text(user, 10004), u"bob");

  // A value of 321 characters without terminator reads whole.
  const std::u16string longName(321, u'n');
  // 642 bytes are exactly 321 characters of 2 bytes, so the getter has to add the end of the text
  // itself.
  ASSERT_EQ(user.SetUserRegValueW(u"ZvVqpmIDClient", REG_SZ, longName.data(), 642, "PolicyManager"), ERROR_SUCCESS);
  EXPECT_EQ(Text(user, 10004), longName);

  std::vector<BYTE> pw = Wide(u"secret");
  ASSERT_EQ(user.SetData(10005, pw.data()), 1);
  BYTE block[300] = {};
  cb = sizeof(block);
  ASSERT_EQ(user.GetUserRegValueW(u"ZvVqpmPassClient", block, &cb, "PolicyManager"), ERROR_SUCCESS);
  // Six characters take 7 bytes here. In the user's key the password is read back as a narrow
  // string, unlike the UTF-16 field of the setup record.
  EXPECT_EQ(cb, 7u);
  EXPECT_EQ(ReadStoredPassword(block, static_cast<int>(cb)), "secret");
  EXPECT_EQ(std::memchr(block, 's', cb), nullptr);

  // Installing is the printer's business.
  INT on[1] = {1};
  // The flag is already 1, and the first object may repeat "on" without the module, so this
  // refusal comes from the user's lack of access. It has its own code, 17, not the 14 for a
  // missing module.
  EXPECT_EQ(user.SetData(10002, on), 0);
  EXPECT_EQ(user.GetLastErrorCode(), 17u);

  // A per-user write that fails is reported.
  zv::registry::DenyAccess(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel", true);
  // The same name was accepted above, so only the denied key can make this call fail.
  EXPECT_EQ(user.SetData(10004, name.data()), 0);
  EXPECT_EQ(user.GetLastErrorCode(), 7u);
  // The denial is lifted before the test ends, so that it does not reach tests that write to the
  // user's key later.
  zv::registry::ClearDenials();
  Detach(user, hUse);
}

}  // namespace
