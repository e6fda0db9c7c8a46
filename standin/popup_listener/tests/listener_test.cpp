// The popup listener: what it takes, what it refuses and where it answers;
// zvpopup as a child process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/popup_record.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/mailslot.h"
#include "platform/strings.h"
#include "popup_listener/listener.h"
#include "test_state_dir.h"

extern char** environ;

namespace {

using zv::popup_listener::Listener;
using zv::popup_listener::Options;
using zv::popup_listener::Served;

bool Send(const std::u16string& slot, const void* data, DWORD cb) {
  HANDLE h = CreateFileW(slot.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD cbWritten = 0;
  const bool ok = WriteFile(h, data, cb, &cbWritten, nullptr) && cbWritten == cb;
  CloseHandle(h);
  return ok;
}

// A reply mailslot of the test, and what arrived on it.
struct ReplySlot {
  explicit ReplySlot(std::u16string n) : name(std::move(n)) {
    h = CreateMailslotW(name.c_str(), 0, 0, nullptr);
  }
  ~ReplySlot() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  // The messages waiting, in order.
  std::vector<std::vector<BYTE>> Take() {
    std::vector<std::vector<BYTE>> out;
    BYTE buf[64];
    DWORD cb = 0;
    while (ReadFile(h, buf, sizeof buf, &cb, nullptr)) out.emplace_back(buf, buf + cb);
    return out;
  }
  std::u16string name;
  HANDLE h;
};

TEST(PopupListener, TakesRecordsAndRefusesOtherMessages) {
  Options options;
  options.answer = 2;
  Listener listener(u"Office", options);
  EXPECT_EQ(zv::Utf16ToUtf8(listener.MailslotName()), "\\\\.\\mailslot\\morvadequel\\vqpopupmanager\\popup\\Office");
  ASSERT_TRUE(listener.Open());
  ReplySlot reply(u"\\\\.\\mailslot\\Office\\test.1");
  ASSERT_NE(reply.h, INVALID_HANDLE_VALUE);
  const PopupMailslotRecord record = zv::popup::MakeRecord(0x50011, u"Caption", u"one\ntwo", reply.name);
  std::vector<BYTE> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);

  // Messages of another size, and a record whose size field is not 1660.
  std::vector<BYTE> longer = bytes;
  longer.push_back(0);
  std::vector<BYTE> badField = bytes;
  badField[0] = 0x7D;
  for (const std::vector<BYTE>* m : {&longer, &badField}) ASSERT_TRUE(Send(listener.MailslotName(), m->data(), static_cast<DWORD>(m->size())));
  ASSERT_TRUE(Send(listener.MailslotName(), bytes.data(), 1659));
  ASSERT_TRUE(Send(listener.MailslotName(), bytes.data(), static_cast<DWORD>(bytes.size())));
  Served served;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(listener.ServeOne(10000, &served));
    EXPECT_FALSE(served.bRecord);
    EXPECT_FALSE(served.bAnswered);
  }
  EXPECT_TRUE(reply.Take().empty());
  ASSERT_TRUE(listener.ServeOne(10000, &served));
  ASSERT_TRUE(served.bRecord);
  EXPECT_TRUE(served.bAnswered);
  EXPECT_EQ(listener.Refused(), 3u);
  EXPECT_EQ(served.popup.dwStyle, 0x50011u);
  EXPECT_EQ(zv::popup_listener::Describe(served),
            "style: 0x00050011\nflags: 0x00\ncaption: Caption\ntext: one\\ntwo\n"
            "reply path: \\\\.\\mailslot\\Office\\test.1\n");
  const auto answers = reply.Take();
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_EQ(answers[0].size(), 4u);
  int32_t answer = 0;
  std::memcpy(&answer, answers[0].data(), 4);
  EXPECT_EQ(answer, 2);
}

// An answer goes only to a mailslot of this machine: a reply path that names
// a file is left alone.
TEST(PopupListener, AnswersOnlyToLocalMailslots) {
  Listener listener(u"Office", Options{});
  ASSERT_TRUE(listener.Open());
  WCHAR szTemp[261] = {};
  ASSERT_NE(GetTempPathW(260, szTemp), 0u);
  const std::u16string file = std::u16string(szTemp) + u"answer.bin";
  const std::u16string paths[] = {file, u"\\\\.\\pipe\\Office", u"\\\\srv\\mailslot\\Office"};
  for (const std::u16string& path : paths) {
    const PopupMailslotRecord record = zv::popup::MakeRecord(0x30, u"C", u"T", path);
    ASSERT_TRUE(Send(listener.MailslotName(), &record, sizeof record));
    Served served;
    ASSERT_TRUE(listener.ServeOne(10000, &served));
    EXPECT_TRUE(served.bRecord);
    EXPECT_FALSE(served.bAnswered) << zv::Utf16ToUtf8(path);
  }
  EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Starts zvpopup with the arguments, its output going to `out`, and waits
// until it serves `slot` (a writing end sends nothing); its process id.
pid_t StartProgram(std::vector<const char*> args, const std::string& out, const std::u16string& slot) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  args.insert(args.begin(), ZV_ZVPOPUP_PATH);
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, ZV_ZVPOPUP_PATH, &actions, nullptr, const_cast<char**>(args.data()), environ) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int i = 0; pid && i < 100000 && h == INVALID_HANDLE_VALUE; ++i) {
    h = CreateFileW(slot.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
    if (h == INVALID_HANDLE_VALUE) usleep(1000);
  }
  if (h == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(h);
  return pid;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// zvpopup as the popup manager of a printer: it prints the record and
// answers as told.
TEST(PopupListener, ProgramAnswersAndReports) {
  const std::string out = zvtest::StateDir() + "/zvpopup.out";
  const std::u16string slot = u"\\\\.\\mailslot\\morvadequel\\vqpopupmanager\\popup\\\\\\srv\\Office";
  const pid_t pid = StartProgram({"\\\\srv\\Office", "--answer", "2", "--count", "1"}, out, slot);
  ASSERT_NE(pid, 0);
  ReplySlot reply(u"\\\\.\\mailslot\\\\\\srv\\Office\\1.2.3.4");
  ASSERT_NE(reply.h, INVALID_HANDLE_VALUE);
  SetMailslotInfo(reply.h, MAILSLOT_WAIT_FOREVER);
  const PopupMailslotRecord record = zv::popup::MakeRecord(0x50011, u"Mixed Paper Sizes", u"a\nb", reply.name);
  ASSERT_TRUE(Send(slot, &record, sizeof record));
  int32_t answer = 0;
  DWORD cb = 0;
  ASSERT_TRUE(ReadFile(reply.h, &answer, sizeof answer, &cb, nullptr));
  EXPECT_EQ(cb, 4u);
  EXPECT_EQ(answer, 2);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(FileText(out),
            "serving \\\\.\\mailslot\\morvadequel\\vqpopupmanager\\popup\\\\\\srv\\Office\n"
            "style: 0x00050011\nflags: 0x00\ncaption: Mixed Paper Sizes\ntext: a\\nb\n"
            "reply path: \\\\.\\mailslot\\\\\\srv\\Office\\1.2.3.4\nanswered: 2\n");
}

// --no-answer takes the record and writes nothing back.
TEST(PopupListener, ProgramWithoutAnswer) {
  const std::string out = zvtest::StateDir() + "/zvpopup-none.out";
  const std::u16string slot = u"\\\\.\\mailslot\\morvadequel\\vqpopupmanager\\popup\\Lab";
  const pid_t pid = StartProgram({"Lab", "--no-answer", "--delay", "1", "--count", "1"}, out, slot);
  ASSERT_NE(pid, 0);
  ReplySlot reply(u"\\\\.\\mailslot\\Lab\\9");
  ASSERT_NE(reply.h, INVALID_HANDLE_VALUE);
  const PopupMailslotRecord record = zv::popup::MakeRecord(0x30, u"C", u"T", reply.name);
  ASSERT_TRUE(Send(slot, &record, sizeof record));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(reply.Take().empty());
  const std::string text = FileText(out);
  EXPECT_NE(text.find("caption: C\n"), std::string::npos) << text;
  EXPECT_NE(text.find("answered: none\n"), std::string::npos) << text;
}

}  // namespace
