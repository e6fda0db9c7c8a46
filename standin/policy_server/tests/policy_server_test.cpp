#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <utility>
#include <string>

#include <gtest/gtest.h>

#include "policy_server/policy_server_process.h"
#include "policy_server/users.h"

namespace {

TEST(PolicyServerUsersTest, LinesGiveUsersValuesAndFaults) {
  policy_server::Users users;
  std::string error;
  ASSERT_TRUE(users.Parse("# users\nalice s3cret 2=1 8=4 31=1 32=24\n\nbob pw windows # comment\n", &error));
  ASSERT_EQ(users.Count(), 2u);
  const policy_server::User* a = users.Check("alice", "s3cret");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->values.size(), 4u);
  EXPECT_EQ(a->values[1].first, "8");
  EXPECT_EQ(a->values[1].second, "4");
  EXPECT_EQ(users.Check("alice", "S3cret"), nullptr);
  EXPECT_EQ(users.FindWindows("alice"), nullptr);
  EXPECT_NE(users.FindWindows("bob"), nullptr);

  struct Case {
    const char* text;
    const char* fault;
  } bad[] = {{"alice\n", "line 1: no password"},
             {"a b\nc d x=1\n", "line 2: not a policy number: x"},
             {"a b =1\n", "line 1: not ID=VALUE: =1"},
             {"a b 12\n", "line 1: not ID=VALUE: 12"}};
  for (const Case& c : bad) {
    EXPECT_FALSE(users.Parse(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.fault);
  }
}

TEST(PolicyServerProcessTest, ListensOnAFreePortWritesItsCertificateAndStopsOnSigterm) {
  const std::string folder = testing::TempDir();
  policy_server::PolicyServerProcess server(ZV_ZVPOLICYD_PATH, folder, "alice pw\n");
  ASSERT_TRUE(server.Running());
  EXPECT_GT(server.Port(), 0);
  EXPECT_TRUE(std::filesystem::file_size(server.CertFile()) > 0);
  const int status = server.Stop();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(PolicyServerProcessTest, ABadUsersFileStopsItWithAMessage) {
  policy_server::PolicyServerProcess server(ZV_ZVPOLICYD_PATH, testing::TempDir(), "alice\n");
  EXPECT_FALSE(server.Running());
  EXPECT_NE(server.Log().find("line 1: no password"), std::string::npos);
}

// Runs zvpolicyd with `args` (no server starts: usage answers only); its
// standard output and exit status.
std::pair<std::string, int> RunProgram(const std::string& args) {
  const std::string command = std::string(ZV_ZVPOLICYD_PATH) + " " + args + " 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return {"", -1};
  std::string out;
  char buffer[512];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  const int status = pclose(p);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(PolicyServerProcessTest, HelpListsTheHostOptionsAndBadHostNamesAreRefused) {
  const auto [help, status] = RunProgram("--help");
  EXPECT_EQ(status, 0);
  for (const char* option : {"--users FILE", "--fail MODE", "--name HOST", "--only-host HOST"})
    EXPECT_NE(help.find(option), std::string::npos) << option << "\n" << help;
  for (const char* args : {"--users x --name 'a,DNS:b'", "--users x --only-host ''", "--users x --name 'a b'",
                           "--users x --only-host"})
    EXPECT_EQ(RunProgram(args).second, 2) << args;
}

}  // namespace
