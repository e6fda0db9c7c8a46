// Start of document in the user driver: the job and its record, the
// printer's job-level switches and the hand-over of the print-time entries
// that the job-time dialogs queued for the user.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/job_entry_lists.h"
#include "framework/password_cipher.h"
#include "framework/printer_data.h"
#include "user_driver_test_support.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "render/print_job.h"
#include "render/user_driver.h"

namespace {

using UserDriverDocTest = utest::UserDriverTest;

TEST_F(UserDriverDocTest, RegistersTheJobWithItsRecord) {
  Model(0, 0);
  CPrintJob* pJob = Start();
  ASSERT_NE(pJob, nullptr);
  EXPECT_TRUE(driver.IsOwnJob(pJob));
  UserJobData* pData = driver.FindJobData(pJob);
  ASSERT_NE(pData, nullptr);
  EXPECT_EQ(pData->wModelWord, 0x1234);
  EXPECT_EQ(driver.GetNewestJobSetup(), JobSetup(pJob));
  zv::spooler::JobRecord job;
  ASSERT_TRUE(zv::spooler::FindJob(jobId, &job));
  EXPECT_EQ(job.status & JOB_STATUS_PAUSED, 0u);
}

TEST_F(UserDriverDocTest, KioskSessionStartsTheJobPaused) {
  Model(0, 0);
  const DWORD on = 1;
  ASSERT_EQ(SetPrinterDataW(hPrinter, u"ZVKioskSessionActive", REG_DWORD, reinterpret_cast<const BYTE*>(&on), 4),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_NE(Start(), nullptr);
  zv::spooler::JobRecord job;
  ASSERT_TRUE(zv::spooler::FindJob(jobId, &job));
  EXPECT_NE(job.status & JOB_STATUS_PAUSED, 0u);
}

TEST_F(UserDriverDocTest, WithoutModelHeaderTheJobPrintsNothingAndEndsWell) {
  WriteModel(mdtest::ModelImage{});
  CPrintJob* pJob = Start();
  ASSERT_NE(pJob, nullptr);
  EXPECT_FALSE(driver.IsOwnJob(pJob));
  EXPECT_FALSE(driver.DrvSplStartPage(pJob));
  EXPECT_FALSE(driver.DrvSplEndPage(pJob));
  EXPECT_TRUE(driver.DrvSplEndDoc(pJob));  // and the job is gone (checked by the leak checker)
}

TEST_F(UserDriverDocTest, LoginEntryOrderDependsOnTheProcess) {
  Model(0, 0);
  setup.sAdminFlags2.bUserLogin = 1;
  StoreSetup();
  struct Case {
    const char16_t* image;
    const char* user;
  };
  const Case cases[] = {
      {u"C:\\Windows\\SysWOW64\\splwow64.exe", "first"},
      {u"C:\\Program Files\\App\\app.exe", "third"},
  };
  for (const Case& c : cases) {
    zv::settings::ScopedSetting image(zv::loader::kHostImageSetting, zv::Utf16ToUtf8(c.image));
    QueueLogins({{u"first", u"pw1"}, {u"second", u"pw2"}, {u"third", u"pw3"}});
    CPrintJob* pJob = Start();
    ASSERT_NE(pJob, nullptr);
    PRINTER_SETUP* pSetup = JobSetup(pJob);
    EXPECT_STREQ(pSetup->sAdminFlags2.szUserID, c.user);
    CUserLoginList left;
    ASSERT_TRUE(pd->LoadUserLoginList(&left));
    EXPECT_EQ(left.GetCount(), 2);
    driver.DiscardJob(pJob);
  }
}

TEST_F(UserDriverDocTest, LoginPasswordIsWrittenInStoredFormAndCut) {
  Model(0, 0);
  setup.sAdminFlags2.bUserLogin = 1;
  StoreSetup();
  const std::u16string longUser(40, u'u');
  const std::u16string longPassword(30, u'p');
  QueueLogins({{longUser.c_str(), longPassword.c_str()}});
  CPrintJob* pJob = Start();
  ASSERT_NE(pJob, nullptr);
  const PRINTER_SETUP* pSetup = JobSetup(pJob);
  // The user id is cut to its 17-byte field, the password to 16 characters
  // and kept only in stored form.
  EXPECT_EQ(std::string(pSetup->sAdminFlags2.szUserID, 16), std::string(16, 'u'));
  EXPECT_EQ(pSetup->sAdminFlags2.szUserID[16], 0);
  EXPECT_TRUE(IsStoredForm(pSetup->sAdminFlags2.szPassword, kSetupLoginPasswordWidth));
  EXPECT_EQ(ReadStoredPassword(pSetup->sAdminFlags2.szPassword, kSetupLoginPasswordWidth), std::string(16, 'p'));
  // One entry only: both values are gone.
  DWORD count = 0, cb = 4;
  EXPECT_FALSE(pd->GetUserReg(CUserLoginList::kLengthValueName, &count, &cb));
  EXPECT_FALSE(pd->GetUserReg(CUserLoginList::kValueName, &count, &cb));
}

TEST_F(UserDriverDocTest, PrintManagementLoginGoesToTheUserValues) {
  Model(0, 0);
  setup.bVqpm = 1;
  StoreSetup();
  QueueLogins({{u"jane", u"secret"}});
  ASSERT_NE(Start(), nullptr);
  std::vector<BYTE> user, password;
  ASSERT_TRUE(UserValue("ZvQNPMUserID", &user, 1040));
  EXPECT_STREQ(reinterpret_cast<const char*>(user.data()), "jane");
  ASSERT_TRUE(UserValue("ZvQNPMPassword", &password, 260));
  EXPECT_TRUE(IsStoredForm(password.data(), 260));
  EXPECT_EQ(ReadStoredPassword(password.data(), 260), "secret");
}

TEST_F(UserDriverDocTest, ExtendedLoginFields) {
  Model(0, 1);
  setup.sAdminFlags2.bUserLogin = 1;
  StoreSetup();
  QueueLogins({{u"jane", u"secret"}});
  CPrintJob* pJob = Start();
  ASSERT_NE(pJob, nullptr);
  const PRINTER_SETUP* pSetup = JobSetup(pJob);
  EXPECT_STREQ(pSetup->sAdminFlags3.szUserIDExt3, "jane");
  EXPECT_EQ(ReadStoredPassword(pSetup->sAdminFlags3.szPasswordExt3, kSetupLoginPasswordExtWidth), "secret");
  EXPECT_EQ(pSetup->sAdminFlags2.szUserID[0], 0);
}

TEST_F(UserDriverDocTest, CodesAndBoxesBecomeUserValues) {
  Model(0, 0, 0x80000000u);  // long codes
  CPrivatePrintList pp;
  ASSERT_TRUE(pp.AddTailLong("12345678", 1));
  ASSERT_TRUE(pd->SavePrivatePrintList(&pp));
  CUserBoxList boxes;
  ASSERT_TRUE(boxes.AddTail(7, "boxpw", 0));
  ASSERT_TRUE(pd->SaveUserBoxList(&boxes));
  ASSERT_NE(Start(), nullptr);

  std::vector<BYTE> value;
  EXPECT_FALSE(UserValue("JobPPId", &value, 33));
  ASSERT_TRUE(UserValue("ZvPrivatePrintAccessCode", &value, 33));
  // The code as the list holds it: the long field in stored form.
  EXPECT_EQ(ReadStoredPassword(value.data(), 33), "12345678");
  std::vector<BYTE> number;
  ASSERT_TRUE(UserValue("ZvBoxNumber", &number, 4));
  DWORD dw = 0;
  std::memcpy(&dw, number.data(), 4);
  EXPECT_EQ(dw, 7u);
  EXPECT_TRUE(UserValue("ZvBoxPassword", &value, 17));
  EXPECT_FALSE(UserValue("CustomBoxNum", &value, 4));
}

TEST_F(UserDriverDocTest, EmptyQueuedListHandsOverAnEmptyEntry) {
  Model(0, 0);
  const DWORD zero = 0;
  ASSERT_TRUE(pd->SetUserReg(CJobAccountingIDList::kLengthValueName, &zero, REG_DWORD, 4));
  CPrintJob* pJob = Start();
  ASSERT_NE(pJob, nullptr);
  EXPECT_EQ(JobSetup(pJob)->sAdminFlags.szManageCode[0], 0);
  DWORD count = 0, cb = 4;
  EXPECT_FALSE(pd->GetUserReg(CJobAccountingIDList::kLengthValueName, &count, &cb));
}

}  // namespace
