#include "platform/mailslot.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/memory.h"
#include "platform/security.h"
#include "platform/threads.h"
#include "test_state_dir.h"

namespace {

HANDLE OpenWriter(const char16_t* name) {
  return CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

bool Post(const char16_t* name, const std::string& text) {
  HANDLE w = OpenWriter(name);
  if (w == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(w, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(w);
  return ok && written == text.size();
}

TEST(Mailslots, MessagesArriveWholeInOrderWithTheirSender) {
  const char16_t* name = u"\\\\.\\mailslot\\zv\\test\\order";
  HANDLE slot = CreateMailslotW(name, 100, 0, nullptr);
  ASSERT_NE(slot, INVALID_HANDLE_VALUE);
  DWORD max = 0, next = 0, count = 0, timeout = 1;
  ASSERT_TRUE(GetMailslotInfo(slot, &max, &next, &count, &timeout));
  EXPECT_EQ(max, 100u);
  EXPECT_EQ(next, MAILSLOT_NO_MESSAGE);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(timeout, 0u);

  struct Case {
    std::string text;
    bool delivered;
  } cases[] = {{"first", true}, {std::string(100, 'x'), true}, {std::string(101, 'y'), false}, {"", true},
               {"last", true}};
  for (const Case& c : cases) EXPECT_TRUE(Post(u"\\\\.\\MAILSLOT\\ZV\\Test\\Order", c.text)) << c.text.size();
  ASSERT_TRUE(GetMailslotInfo(slot, nullptr, &next, &count, nullptr));
  EXPECT_EQ(count, 4u);  // the over-long one was dropped
  EXPECT_EQ(next, 5u);
  for (const Case& c : cases) {
    if (!c.delivered) continue;
    char buffer[200];
    DWORD read = 99;
    zv::mailslot::Sender sender;
    ASSERT_TRUE(zv::mailslot::ReadMessage(slot, buffer, sizeof buffer, &read, &sender));
    EXPECT_EQ(std::string(buffer, read), c.text);
    EXPECT_EQ(sender.pid, getpid());
    EXPECT_EQ(sender.uid, getuid());
  }
  char buffer[8];
  DWORD read = 1;
  EXPECT_FALSE(ReadFile(slot, buffer, sizeof buffer, &read, nullptr));  // time-out 0, nothing waiting
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SEM_TIMEOUT));
  EXPECT_EQ(read, 0u);

  // A message larger than the caller's buffer stays for the next read.
  ASSERT_TRUE(Post(name, "0123456789"));
  EXPECT_FALSE(ReadFile(slot, buffer, 4, &read, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_TRUE(ReadFile(slot, buffer, 8, &read, nullptr) == FALSE);
  char big[16];
  ASSERT_TRUE(ReadFile(slot, big, sizeof big, &read, nullptr));
  EXPECT_EQ(read, 10u);
  zv::mailslot::Sender last;
  EXPECT_TRUE(zv::mailslot::LastSender(slot, &last));
  EXPECT_EQ(last.pid, getpid());
  EXPECT_TRUE(CloseHandle(slot));
}

TEST(Mailslots, NamesLiveReadersDeadReadersAndVanishedReaders) {
  const char16_t* name = u"\\\\.\\mailslot\\zv\\test\\life";
  HANDLE slot = CreateMailslotW(name, 0, MAILSLOT_WAIT_FOREVER, nullptr);
  ASSERT_NE(slot, INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateMailslotW(name, 0, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE writer = OpenWriter(name);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  size_t readers = zv::mailslot::OpenReaders();
  EXPECT_TRUE(CloseHandle(slot));
  EXPECT_EQ(zv::mailslot::OpenReaders(), readers - 1);
  DWORD written = 7;
  EXPECT_FALSE(WriteFile(writer, "late", 4, &written, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
  EXPECT_EQ(written, 0u);
  CloseHandle(writer);
  EXPECT_EQ(OpenWriter(name), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // A socket file left by a reader that died is replaced.
  std::string path = zv::mailslot::SocketPath(name);
  int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  slot = CreateMailslotW(name, 0, 0, nullptr);
  ASSERT_NE(slot, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(Post(name, "again"));
  CloseHandle(slot);
  struct stat st;
  EXPECT_NE(::stat(path.c_str(), &st), 0);  // the reader's socket went with it
}

TEST(Mailslots, BadNamesAndWrongEnds) {
  struct Case {
    const char16_t* name;
    DWORD error;
  } cases[] = {{u"\\\\.\\pipe\\x", ERROR_BAD_PATHNAME}, {u"\\\\.\\mailslot\\", ERROR_INVALID_NAME},
               {u"mailslot\\x", ERROR_BAD_PATHNAME}};
  for (const Case& c : cases) {
    EXPECT_EQ(CreateMailslotW(c.name, 0, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }
  std::u16string longName = u"\\\\.\\mailslot\\" + std::u16string(260, u'a');
  EXPECT_EQ(CreateMailslotW(longName.c_str(), 0, 0, nullptr), INVALID_HANDLE_VALUE);
  HANDLE slot = CreateMailslotW(u"\\\\.\\mailslot\\zv\\ends", 0, 0, nullptr);
  ASSERT_NE(slot, INVALID_HANDLE_VALUE);
  DWORD n;
  EXPECT_FALSE(WriteFile(slot, "x", 1, &n, nullptr));  // the reading end does not write
  HANDLE w = OpenWriter(u"\\\\.\\mailslot\\zv\\ends");
  char b[4];
  EXPECT_FALSE(ReadFile(w, b, 4, &n, nullptr));
  EXPECT_FALSE(GetMailslotInfo(w, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(w);
  CloseHandle(slot);
}

TEST(Mailslots, DescriptorsGiveTheSocketItsModeOrRefuseTheSlot) {
  struct Case {
    const char16_t* sddl;
    bool created;
    mode_t mode;
  } cases[] = {
      {nullptr, true, 0600},
      {u"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;GW;;;IU)", true, 0622},
      {u"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;GRGW;;;IU)", true, 0666},
      {u"D:(A;;GA;;;WD)", false, 0},
      {u"D:NO_ACCESS_CONTROL", false, 0},
  };
  const char16_t* name = u"\\\\.\\mailslot\\zv\\test\\mode";
  for (const Case& c : cases) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (c.sddl) {
      ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.sddl, SDDL_REVISION_1, &sd, nullptr));
    }
    SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
    HANDLE slot = CreateMailslotW(name, 0, 0, &sa);
    EXPECT_EQ(slot != INVALID_HANDLE_VALUE, c.created) << (&c - cases);
    if (slot != INVALID_HANDLE_VALUE) {
      struct stat st;
      ASSERT_EQ(::stat(zv::mailslot::SocketPath(name).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, c.mode) << (&c - cases);
      CloseHandle(slot);
    } else {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SECURITY_DESCR));
    }
    LocalFree(sd);
  }
}

bool InChild() {
  const char* v = std::getenv("ZV_TEST_STATE_INHERIT");
  return v && *v == '1';
}

TEST(MailslotsChild, PostsToTheParent) {
  if (!InChild()) GTEST_SKIP() << "runs in a child process";
  ASSERT_TRUE(Post(u"\\\\.\\mailslot\\zv\\test\\cross", "from child " + std::to_string(getpid())));
}

TEST(Mailslots, TheReaderLearnsTheSendingProcess) {
  HANDLE slot = CreateMailslotW(u"\\\\.\\mailslot\\zv\\test\\cross", 512, 20000, nullptr);
  ASSERT_NE(slot, INVALID_HANDLE_VALUE);
  ASSERT_EQ(zvtest::RunSelfInChild("MailslotsChild.*"), 0);
  char buffer[512];
  DWORD read = 0;
  zv::mailslot::Sender sender;
  ASSERT_TRUE(zv::mailslot::ReadMessage(slot, buffer, sizeof buffer, &read, &sender));
  std::string text(buffer, read);
  EXPECT_NE(sender.pid, getpid());
  EXPECT_EQ(text, "from child " + std::to_string(sender.pid));
  EXPECT_EQ(sender.uid, getuid());
  CloseHandle(slot);
}

}  // namespace
