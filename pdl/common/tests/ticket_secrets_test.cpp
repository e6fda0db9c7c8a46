// With the debug switch on, the access codes and accounting codes of the
// job-storage and accounting lines reach the device and never the debug
// output. The switch is read once per process, so the cases run in a child
// process started with the switch on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "debug_switch_support.h"
#include "framework/password_cipher.h"
#include "platform/debug.h"
#include "test_state_dir.h"
#include "ticket_lines_fixture.h"

namespace {

constexpr const char* kModeEnv = "ZV_TICKET_SECRETS_TEST_CHILD";

bool InChild() { return std::getenv(kModeEnv) != nullptr; }

bool Mentions(const std::vector<std::string>& lines, const std::string& secret) {
  for (const std::string& line : lines)
    if (line.find(secret) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(TicketSecrets, CodesStayOutOfTheDebugOutput) {
  if (InChild()) GTEST_SKIP() << "parent process only";
  zvtest::SetDebugSwitch(true);
  setenv(kModeEnv, "1", 1);
  const int status = zvtest::RunSelfInChild("TicketSecretsChild.*");
  unsetenv(kModeEnv);
  zvtest::SetDebugSwitch(false);
  EXPECT_EQ(status, 0);
}

class TicketSecretsChild : public tltest::TicketTest {};

TEST_F(TicketSecretsChild, Cases) {
  if (!InChild()) GTEST_SKIP() << "runs in a child process";
  zv::debug::ScopedCapture capture;
  std::string sent;

  // Stored job with a private key: a one-shot code refused for its control
  // byte, then the remembered code in stored form.
  tltest::Model m;
  m.h214 = 1u << 31;
  m.h190 = 1u << 12;
  Build(m);
  Main().dwJobRetention = (1u << 20) | (1u << 21) | 2;
  Main().wPrintNotify = 4;
  SetupRecord().dwOptionFlags = 1u << 1;
  jitest::PutUserValue(u"ZvJobStorageAccessCode", std::string("Quiet\x07Otter\0", 12));
  std::string stored(33, '\0');
  ASSERT_TRUE(WriteStoredPassword(stored.data(), 33, "Amber-Lantern-88"));
  jitest::PutUserValue(u"JobJStorageId", stored);
  CPDLInit base;
  base.SendPJL_JOBSTORAGE(job.get());
  sent += job->Take();

  // Accounting codes: a refused one, then one that is sent.
  SetupRecord().sAdminFlags.dwFlags = 1u << 2;
  std::strcpy(SetupRecord().sAdminFlags.szManageCode, "31415");
  SetupRecord().sAdminFlags.bFixedCode = 1;
  job->pd.printer["ZvJobAccountClient"] = std::string("Cedar\"Grove", 12);
  base.SendPJL_MJOBMANAGERCODE(job.get());
  job->pd.bClient = true;
  jitest::PutUserValue(u"ZvJobAccountClient", std::string("Maple77\0", 8));
  base.SendPJL_MJOBMANAGERCODE(job.get());
  sent += job->Take();

  EXPECT_NE(sent.find("HOLDKEY=\"Amber-Lantern-88\""), std::string::npos) << sent;
  EXPECT_NE(sent.find("MJOBMANAGERCODE=Maple77"), std::string::npos) << sent;
  const std::vector<std::string> debug = capture.Take();
  EXPECT_FALSE(debug.empty()) << "the debug switch is on";
  for (const char* secret : {"Quiet", "Otter", "Amber-Lantern-88", "Cedar", "Grove", "Maple77", "31415"})
    EXPECT_FALSE(Mentions(debug, secret)) << secret;
}
