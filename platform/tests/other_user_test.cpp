// What another user of the machine may do with named events and mailslots,
// as their security descriptors allow. Needs root to act as that user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/mailslot.h"
#include "platform/memory.h"
#include "platform/security.h"
#include "platform/threads.h"
#include "test_state_dir.h"

namespace {

constexpr uid_t kNobody = 65534;

SECURITY_ATTRIBUTES Attributes(const char16_t* sddl, PSECURITY_DESCRIPTOR* sd) {
  EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, sd, nullptr));
  return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), *sd, FALSE};
}

// Runs this test program again as user nobody with the gtest filter; the
// child's exit status (0: its tests passed).
int AsNobody(const char* filter) {
  pid_t pid = fork();
  if (pid == 0) {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(100);
    setenv("ZV_TEST_STATE_INHERIT", "1", 1);
    setenv("ZV_TEST_AS_OTHER", "1", 1);
    unsetenv("GTEST_TOTAL_SHARDS");
    unsetenv("GTEST_SHARD_INDEX");
    std::string arg = std::string("--gtest_filter=") + filter;
    execl("/proc/self/exe", "child", arg.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

bool AsOther() {
  const char* v = std::getenv("ZV_TEST_AS_OTHER");
  return v && *v == '1';
}

TEST(OtherUserChild, Events) {
  if (!AsOther()) GTEST_SKIP() << "runs as another user";
  // Port events: others may wait, not set.
  HANDLE wait = OpenEventW(SYNCHRONIZE, FALSE, u"ZvUserPortEvent");
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(WaitForSingleObject(wait, 0), WAIT_OBJECT_0);  // set by its owner
  EXPECT_EQ(OpenEventW(EVENT_MODIFY_STATE, FALSE, u"ZvUserPortEvent"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // An event with default security is its owner's alone.
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, u"ZvUserPrivateEvent"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(OtherUserChild, Slots) {
  if (!AsOther()) GTEST_SKIP() << "runs as another user";
  HANDLE w = CreateFileW(u"\\\\.\\mailslot\\zv\\user\\open", GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(w, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(w, "hi", 2, &n, nullptr));
  CloseHandle(w);
  EXPECT_EQ(CreateFileW(u"\\\\.\\mailslot\\zv\\user\\private", GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                        OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

class OtherUser : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // Let the other user reach the state folder (its files keep their modes).
    ::chmod(zvtest::StateDir().c_str(), 0711);
  }
  void TearDown() override { ::chmod(zvtest::StateDir().c_str(), 0700); }
};

TEST_F(OtherUser, WaitsOnPortEventsButCannotSetThemOrOpenPrivateOnes) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  SECURITY_ATTRIBUTES sa = Attributes(u"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x00100000;;;IU)", &sd);
  HANDLE port = CreateEventW(&sa, TRUE, TRUE, u"ZvUserPortEvent");
  HANDLE mine = CreateEventW(nullptr, TRUE, TRUE, u"ZvUserPrivateEvent");
  ASSERT_NE(port, nullptr);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(AsNobody("OtherUserChild.Events"), 0);
  CloseHandle(port);
  CloseHandle(mine);
  LocalFree(sd);
}

TEST_F(OtherUser, WritesOnlyToSlotsThatLetInteractiveUsersWrite) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  SECURITY_ATTRIBUTES sa = Attributes(u"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;GW;;;IU)", &sd);
  HANDLE open = CreateMailslotW(u"\\\\.\\mailslot\\zv\\user\\open", 0, 0, &sa);
  HANDLE mine = CreateMailslotW(u"\\\\.\\mailslot\\zv\\user\\private", 0, 0, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  ASSERT_NE(mine, INVALID_HANDLE_VALUE);
  EXPECT_EQ(AsNobody("OtherUserChild.Slots"), 0);
  char b[8];
  DWORD n = 0;
  zv::mailslot::Sender sender;
  ASSERT_TRUE(zv::mailslot::ReadMessage(open, b, sizeof b, &n, &sender));
  EXPECT_EQ(sender.uid, kNobody);  // the reader knows who wrote
  CloseHandle(open);
  CloseHandle(mine);
  LocalFree(sd);
}

}  // namespace
