// The print-preview pipe server against the preview application's stand-in
// (zvpreview), and against an application played by the test where the
// stand-in cannot misbehave as asked.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "framework/preview_pipe.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/namedpipe.h"
#include "platform/state.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "preview/print_window2.h"
#include "zvpreview_process.h"

using preview_test::ZvPreview;

namespace {

// Runs CPrintWindow2 against a real message pipe whose other end is either the zvpreview child
// process or the test itself. The fixture connects to the instancing pipe first and passes that
// handle to the server. StartServer then announces the driver's pipe there and reaches the
// kPreviewServerAnnounced test point, where a hook holds the server until the other side has
// acted. After that, SendPage and WaitCommand are checked by their return codes and by the lines
// the child logs. Those lines form one stream that is read once, so the order of the reads is part
// of each test.
constexpr char16_t kInstancing[] = u"\\\\.\\pipe\\PrintPreviewInstancingPipe(0xff010310)";

HANDLE OpenMessageClient(const char16_t* name, DWORD access = GENERIC_READ | GENERIC_WRITE) {
  // Failure comes back as null, not INVALID_HANDLE_VALUE, so the plain null tests before
  // CloseHandle work. A client handle opens in byte read mode; without the switch to message mode,
  // one read could return parts of several messages.
  HANDLE h = CreateFileW(name, access, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  DWORD mode = PIPE_READMODE_MESSAGE;
  SetNamedPipeHandleState(h, &mode, nullptr, nullptr);
  return h;
}

// The length field is passed apart from the payload so that a test can make them disagree:
// Message(101, 10, 40, nine) claims 40 bytes but carries 20. The header is four DWORDs, 16 bytes,
// and the payload follows it directly.
std::vector<BYTE> Message(DWORD command, DWORD parameter, DWORD length, const std::vector<BYTE>& payload = {},
                          DWORD magic = kPreviewMagic) {
  std::vector<BYTE> m(16 + payload.size());
  const PreviewPipeMessage h{magic, command, parameter, length};
  std::memcpy(m.data(), &h, 16);
  if (!payload.empty()) std::memcpy(m.data() + 16, payload.data(), payload.size());
  return m;
}

std::vector<BYTE> Text(const std::u16string& s, bool terminate = true) {
  // The buffer is zero-filled, so the terminator is simply the two bytes left uncopied:
  // "abcdefghi" gives 20 bytes with it and 18 without.
  std::vector<BYTE> b((s.size() + (terminate ? 1 : 0)) * 2, 0);
  std::memcpy(b.data(), s.data(), s.size() * 2);
  return b;
}

// The job's connection to the application's instancing pipe, as the
// preview gets it from the job.
class PreviewServerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The hook captures the fixture or locals of the test, so it must be gone before a later test
    // can reach the same point.
    zv::testpoint::SetForTests(kPreviewServerAnnounced, nullptr);
    if (hInstancing_) CloseHandle(hInstancing_);
    zv::clock::UseRealClock();
  }
  // Starts zvpreview and connects to its instancing pipe; the server's
  // announcement point waits until the stand-in reaches one of `until`.
  void StartApp(std::vector<std::string> args, std::initializer_list<const char*> until = {"named", "closed"}) {
    app_ = std::make_unique<ZvPreview>(std::move(args));
    ASSERT_TRUE(app_->ok());
    ASSERT_EQ(app_->Next(), "ready");
    hInstancing_ = OpenMessageClient(kInstancing);
    ASSERT_NE(hInstancing_, nullptr);
    ASSERT_EQ(app_->Next(), "instancing connected");
    // The marks are copied because the array behind an initializer_list ends with the call to
    // StartApp, while the hook runs later, inside StartServer. The pointers themselves are to
    // string literals and stay valid.
    std::vector<const char*> marks(until);
    zv::testpoint::SetForTests(kPreviewServerAnnounced, [this, marks] {
      for (;;) {
        const std::string line = app_->Next();
        startLines_.push_back(line);
        // An empty line means the child's output has ended; without this return the loop would
        // never finish.
        if (line.empty()) return;
        for (const char* m : marks)
          if (line.rfind(m, 0) == 0) return;
      }
    });
  }
  // Looks only at the lines the hook took during StartServer; the test's own calls of Next never
  // see those again.
  bool StartLinesHave(const std::string& beginning) const {
    for (const std::string& l : startLines_)
      if (l.rfind(beginning, 0) == 0) return true;
    return false;
  }

  std::unique_ptr<ZvPreview> app_;
  HANDLE hInstancing_ = nullptr;
  std::vector<std::string> startLines_;
};

TEST(PreviewPipeName, IsThePrefixAndTwoHexNumbers) {
  // 3599999 is 36ee7f in hexadecimal. Neither number is padded, which is why two zeros give just
  // "00" in the next check.
  EXPECT_EQ(CPrintWindow2::MakePipeName(0x1234abcd, 3599999), u"\\\\.\\pipe\\PrintPreviewDriverPipe1234abcd36ee7f");
  EXPECT_EQ(CPrintWindow2::MakePipeName(0, 0), u"\\\\.\\pipe\\PrintPreviewDriverPipe00");
  // Two objects in one millisecond.
  EXPECT_NE(CPrintWindow2::MakePipeName(0x1000, 777), CPrintWindow2::MakePipeName(0x2000, 777));
}

// What a message on the driver's pipe is while the server waits for the
// application's pipe name: only the bytes that came are looked at.
TEST(PreviewPipeName, TheApplicationsNameIsTakenOnlyAsFarAsItCame) {
  using K = CPrintWindow2::NameMessage;
  const std::vector<BYTE> nine = Text(u"abcdefghi");
  // Parameter 10 gives the length in bytes and 9 in characters, so 20 and 10 both cover the 20
  // payload bytes, while 11 characters would need 22. The explicit length of 9 in the third case
  // keeps the embedded null and the text after it.
  struct Case {
    const char* what;
    std::vector<BYTE> message;
    K kind;
    std::u16string name;
  } cases[] = {
      {"bytes: 20 for 9 characters and the terminator", Message(101, 10, 20, nine), K::kName, u"abcdefghi"},
      {"characters: 10", Message(101, 9, 10, nine), K::kName, u"abcdefghi"},
      {"terminator before the count", Message(101, 10, 20, Text(std::u16string(u"abc\0defgh", 9))), K::kName, u"abc"},
      {"another kind", Message(101, 5, 4, {1, 0, 0, 0}), K::kBadText, u""},
      {"length past the message", Message(101, 10, 40, nine), K::kBadText, u""},
      {"characters past the message", Message(101, 9, 11, nine), K::kBadText, u""},
      {"no terminator within the count", Message(101, 10, 18, Text(u"abcdefghi", false)), K::kBadText, u""},
      {"empty", Message(101, 10, 0), K::kBadText, u""},
      {"another magic", Message(101, 10, 20, nine, kPreviewMagic ^ 1u), K::kIgnored, u""},
      {"another command", Message(104, 0, 0), K::kIgnored, u""},
  };
  for (const Case& c : cases) {
    // The name is compared for kName only; in the other rows the empty name is a filler and is not
    // checked.
    std::u16string name = u"unchanged";
    EXPECT_EQ(CPrintWindow2::TakeApplicationPipeName(c.message.data(), static_cast<DWORD>(c.message.size()), &name),
              c.kind)
        << c.what;
    if (c.kind == K::kName) {
      EXPECT_EQ(name, c.name) << c.what;
    }
  }
  const std::vector<BYTE> m = Message(101, 10, 20, nine);
  // 15 bytes are one short of the header. 30 bytes hold the header but only 14 of the 20 payload
  // bytes it promises. The result pointer may be null in these cases.
  EXPECT_EQ(CPrintWindow2::TakeApplicationPipeName(m.data(), 15, nullptr), K::kIgnored) << "a short header";
  EXPECT_EQ(CPrintWindow2::TakeApplicationPipeName(m.data(), 30, nullptr), K::kBadText) << "the payload cut short";
  EXPECT_EQ(CPrintWindow2::TakeApplicationPipeName(nullptr, 40, nullptr), K::kIgnored);
}

// A page of 3,000,000 bytes: its messages in order; the application's file
// holds the pixels sent; print ends the preview.
TEST_F(PreviewServerTest, APageGoesOutInItsMessagesAndPrintEndsThePreview) {
  const std::string folder = (zv::state::Folder() / "pages-big").string();
  ASSERT_TRUE(std::filesystem::create_directories(folder));
  StartApp({"--pages", folder, "--commands", "print"});
  CPrintWindow2 server(hInstancing_);
  ASSERT_EQ(server.StartServer(), 0u);
  EXPECT_TRUE(std::regex_match(zv::Utf16ToUtf8(server.PipeName()),
                               std::regex(R"(\\\\\.\\pipe\\PrintPreviewDriverPipe[0-9a-f]+)")));
  // The hook has already consumed the announcement while it waited for "named", so it is looked up
  // in the kept lines.
  EXPECT_TRUE(StartLinesHave("announce " + zv::Utf16ToUtf8(server.PipeName())));
  EXPECT_TRUE(server.HasApplicationPipe());
  EXPECT_EQ(server.StartServer(), 1u) << "started already";

  // A row is 1000 pixels of 3 bytes, 3000 bytes, and 1000 rows make the 3000000.
  const PreviewPageInfo info{1000, 1000, 24, 3000, 3000000};
  std::vector<BYTE> pixels(info.dwImageSize);
  // The i / 3000 term adds the row number, so neighbouring rows differ: row 1 starts with 21000 +
  // 1, which is 9 as a byte, and row 0 starts with 0.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<BYTE>(i * 7 + i / 3000);
  ASSERT_EQ(server.SendPage(0x30, u"Page 1 (letter)", &info, pixels.data()), 0u);
  // Skips whatever was logged before the connection; from here on each Next must match exactly one
  // expected line.
  EXPECT_EQ(app_->Until({"application pipe connected"}), "application pipe connected");
  struct Expected {
    const char* command;
    const char* key;
    const char* value;
  } expected[] = {
      {"207", "page", "1000x1000x24"}, {"205", "text", "..."},   {"208", "chunk", "0+3000000"},
      {"205", "text", "...."},         {"209", "size", "16"},    {"205", "text", "Page 1 (letter)"},
      {"204", "value", "48"},          {"203", "size", "16"},    {"211", "size", "16"},
  };
  for (const Expected& e : expected) {
    const std::string line = app_->Next();
    EXPECT_EQ(ZvPreview::Command(line), e.command) << line;
    // The text is taken as the rest of the line because it can hold spaces, as in "Page 1
    // (letter)". The mask 0x30 appears in the log as decimal 48.
    const std::string key = std::string(e.key) == "text" ? line.substr(line.find(" text=") + 6)
                                                          : ZvPreview::Field(line, e.key);
    EXPECT_EQ(key, e.value) << line;
  }
  EXPECT_EQ(app_->Next(), "page 1 " + folder + "/page1.bmp");
  EXPECT_EQ(app_->Next(), "sent print");

  INT command = 0;
  ASSERT_EQ(server.WaitCommand(&command), 0u);
  EXPECT_EQ(command, CPrintWindow2::kPrint);
  std::string line = app_->Next();
  EXPECT_EQ(ZvPreview::Command(line), "204") << line;
  EXPECT_EQ(ZvPreview::Field(line, "value"), "0") << line;
  EXPECT_EQ(ZvPreview::Command(app_->Next()), "206");
  EXPECT_EQ(app_->Next(), "end");

  std::ifstream file(folder + "/page1.bmp", std::ios::binary);
  const std::vector<char> bmp((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A 24-bit BMP has a 14-byte file header and a 40-byte info header with no palette, and rows of
  // 3000 bytes need no padding to a multiple of 4. The pixels can therefore be compared as one
  // block from byte 54.
  ASSERT_EQ(bmp.size(), 54u + pixels.size());
  EXPECT_EQ(std::memcmp(bmp.data() + 54, pixels.data(), pixels.size()), 0);
  // 87 is ERROR_INVALID_PARAMETER, here for a null caption and then for a null command pointer.
  EXPECT_EQ(server.SendPage(0x30, nullptr, &info, pixels.data()), 87u);
  EXPECT_EQ(server.WaitCommand(nullptr), 87u);
}

// The navigation commands are answered with 204 0; another magic is
// ignored; a keep-alive question is answered; cancel ends with 206.
TEST_F(PreviewServerTest, EveryCommandIsAnsweredAndTaken) {
  StartApp({"--commands", "first,prev,next,last,cancel", "--junk", "--ping", "--name-kind", "9"});
  CPrintWindow2 server(hInstancing_);
  ASSERT_EQ(server.StartServer(), 0u);
  ASSERT_TRUE(server.HasApplicationPipe()) << "a name counted in characters";
  const PreviewPageInfo info{4, 2, 8, 4, 8};
  const BYTE pixels[8] = {0, 64, 128, 255, 1, 2, 3, 4};
  const INT want[] = {CPrintWindow2::kFirst, CPrintWindow2::kPrevious, CPrintWindow2::kNext, CPrintWindow2::kLast,
                      CPrintWindow2::kCancel};
  for (INT w : want) {
    ASSERT_EQ(server.SendPage(0x3F, u"Page", &info, pixels), 0u);
    // Starts at -1, which is not an expected command, so a value left untouched fails the
    // comparison.
    INT command = -1;
    ASSERT_EQ(server.WaitCommand(&command), 0u);
    EXPECT_EQ(command, w);
    std::vector<std::string> lines;
    // The size of 20 is the 16-byte header plus the 4-byte value. The lines passed on the way are
    // collected, since the 302 answer to the keep-alive question comes before this one.
    ASSERT_FALSE(app_->Until({"message command=204 parameter=5 length=4 size=20 value=0"}, &lines).empty());
    // The keep-alive question before the command got its answer.
    bool bAnswered = false;
    for (const std::string& l : lines) bAnswered = bAnswered || ZvPreview::Command(l) == "302";
    EXPECT_TRUE(bAnswered);
  }
  EXPECT_EQ(ZvPreview::Command(app_->Next()), "206");
}

// 101 with a text of another kind: the server fails with 13 and the
// document prints without a preview.
TEST_F(PreviewServerTest, ANameOfAnotherKindFailsTheStart) {
  StartApp({"--name-kind", "bad"});
  CPrintWindow2 server(hInstancing_);
  // 13 is ERROR_INVALID_DATA. This is a failed start, unlike the silent application below, where
  // StartServer returns 0 without an application pipe.
  EXPECT_EQ(server.StartServer(), 13u);
  EXPECT_FALSE(server.HasApplicationPipe());
}

// The application closes after naming its pipe: the next waits end, the
// last with 6, and pages are no longer sent.
TEST_F(PreviewServerTest, ABrokenConnectionEndsTheWaits) {
  StartApp({"--broken"});
  CPrintWindow2 server(hInstancing_);
  ASSERT_EQ(server.StartServer(), 0u);
  const PreviewPageInfo info{4, 1, 8, 4, 4};
  const BYTE pixels[4] = {};
  DWORD rc = 0;
  INT command = 0;
  // The break may not show in the first round, so a second is allowed and the loop stops at the
  // first failing wait. The result of SendPage is left unchecked here for the same reason.
  for (int i = 0; i < 2 && rc == 0; ++i) {
    server.SendPage(0x30, u"Page", &info, pixels);
    rc = server.WaitCommand(&command);
  }
  EXPECT_EQ(rc, 6u);
  EXPECT_EQ(command, 0);
  EXPECT_EQ(server.SendPage(0x30, u"Page", &info, pixels), 6u);
}

// An application that connects but never names its pipe: the server waits
// 30 seconds for it, then every wait fails.
TEST_F(PreviewServerTest, ASilentApplicationIsWaitedFor30Seconds) {
  StartApp({"--silent"}, {"silent"});
  // Switched only after StartApp, so the child starts in real time and the slept total counts just
  // the server's wait. The mark is "silent" because this application never logs "named".
  zv::clock::UseManualClock();
  CPrintWindow2 server(hInstancing_);
  ASSERT_EQ(server.StartServer(), 0u);
  EXPECT_EQ(zv::clock::SleptMilliseconds(), 30000u);
  EXPECT_FALSE(server.HasApplicationPipe());
  INT command = 0;
  EXPECT_EQ(server.WaitCommand(&command), 6u);
  EXPECT_EQ(command, 0);
}

// A user who does not answer: five keep-alive questions five seconds apart,
// then the wait ends without a command.
TEST_F(PreviewServerTest, AnUnansweredWaitEndsAfterFivePings) {
  StartApp({});
  CPrintWindow2 server(hInstancing_);
  ASSERT_EQ(server.StartServer(), 0u);
  const PreviewPageInfo info{4, 1, 8, 4, 4};
  const BYTE pixels[4] = {};
  ASSERT_EQ(server.SendPage(0x30, u"Page", &info, pixels), 0u);
  // The page must be fully handled in real time before the clock turns manual; then the only lines
  // left to read below are the five questions.
  EXPECT_EQ(app_->Until({"idle"}), "idle");
  zv::clock::UseManualClock();
  INT command = 0;
  EXPECT_EQ(server.WaitCommand(&command), 0u);
  // A return of 0 with command 0 means that nobody answered, whereas a lost connection returns 6.
  EXPECT_EQ(command, 0);
  // 30000 is six spans of 5000, one more than the number of questions.
  EXPECT_EQ(zv::clock::SleptMilliseconds(), 30000u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ZvPreview::Command(app_->Next()), "301");
}

// No application connects within 5 seconds; mode 2 switches the pipe off.
TEST_F(PreviewServerTest, NoApplicationAndModeTwo) {
  zv::clock::UseManualClock();
  {
    CPrintWindow2 server(nullptr);
    // 258 is WAIT_TIMEOUT. The inner scope destroys this server before the next one is made.
    EXPECT_EQ(server.StartServer(), 258u);
    EXPECT_EQ(zv::clock::SleptMilliseconds(), 5000u);
  }
  HANDLE hServer = CreateNamedPipeW(kInstancing, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, 1, 0,
                                    0, 0, nullptr);
  ASSERT_NE(hServer, INVALID_HANDLE_VALUE);
  hInstancing_ = OpenMessageClient(kInstancing);
  ASSERT_NE(hInstancing_, nullptr);
  // The client is opened first because one thread plays both ends and a blocking ConnectNamedPipe
  // would otherwise wait forever. With the client already there, it returns false with
  // ERROR_PIPE_CONNECTED, which counts as success.
  ASSERT_TRUE(ConnectNamedPipe(hServer, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
  // With PIPE_NOWAIT, the read of an empty pipe below fails at once with ERROR_NO_DATA and does
  // not block. The read mode is repeated because the call sets both modes together.
  DWORD noWait = PIPE_READMODE_MESSAGE | PIPE_NOWAIT;
  ASSERT_TRUE(SetNamedPipeHandleState(hServer, &noWait, nullptr, nullptr));
  CPrintWindow2 server(hInstancing_);
  server.SetMode(2);
  // Mode 2 still reports success; the empty pipe name and the 6 from SendPage and WaitCommand show
  // that nothing was opened.
  EXPECT_EQ(server.StartServer(), 0u);
  EXPECT_TRUE(server.PipeName().empty());
  const PreviewPageInfo info{4, 1, 8, 4, 4};
  const BYTE pixels[4] = {};
  INT command = 0;
  EXPECT_EQ(server.SendPage(0x30, u"Page", &info, pixels), 6u);
  EXPECT_EQ(server.WaitCommand(&command), 6u);
  BYTE buffer[64];
  DWORD read = 0;
  EXPECT_FALSE(ReadFile(hServer, buffer, sizeof buffer, &read, nullptr)) << "nothing announced";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));
  CloseHandle(hServer);
}

// The application names a file where a pipe belongs: the server opens
// nothing but a pipe for writing, and the file stays as it was.
TEST_F(PreviewServerTest, ANameThatIsNoPipeIsNotOpened) {
  HANDLE hServer = CreateNamedPipeW(kInstancing, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, 1, 0,
                                    0, 0, nullptr);
  ASSERT_NE(hServer, INVALID_HANDLE_VALUE);
  hInstancing_ = OpenMessageClient(kInstancing);
  ASSERT_NE(hInstancing_, nullptr);
  ASSERT_TRUE(ConnectNamedPipe(hServer, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
  const std::string target = (zv::state::Folder() / "precious.txt").string();
  {
    // The temporary stream is destroyed at the end of the statement, so the text is on disk and
    // the file closed before the server hears its name.
    std::ofstream(target) << "keep";
  }
  const std::u16string targetName = zv::Utf8ToUtf16(target);
  HANDLE hDriver = nullptr;
  // Runs on the test's own thread inside StartServer, after the announcement was written and
  // before the server looks for an answer, so the read has a message waiting.
  zv::testpoint::SetForTests(kPreviewServerAnnounced, [&] {
    BYTE buffer[1024];
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(hServer, buffer, sizeof buffer, &read, nullptr)) << GetLastError();
    ASSERT_GE(read, 16u);
    // 18 is the 16-byte header plus the 2-byte terminator. For a name of 33 characters, 84 bytes
    // arrive and (84 - 18) / 2 gives 33.
    std::u16string name(reinterpret_cast<const char16_t*>(buffer + 16), (read - 18) / 2);
    hDriver = OpenMessageClient(name.c_str());
    ASSERT_NE(hDriver, nullptr);
    const std::vector<BYTE> m = Message(101, 10, static_cast<DWORD>((targetName.size() + 1) * 2), Text(targetName));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(hDriver, m.data(), static_cast<DWORD>(m.size()), &written, nullptr));
  });
  CPrintWindow2 server(hInstancing_);
  // The message itself is well formed, so the start succeeds; the refusal shows only in
  // HasApplicationPipe and in the 6 from SendPage.
  EXPECT_EQ(server.StartServer(), 0u);
  EXPECT_FALSE(server.HasApplicationPipe());
  const PreviewPageInfo info{4, 1, 8, 4, 4};
  const BYTE pixels[4] = {9, 9, 9, 9};
  EXPECT_EQ(server.SendPage(0x30, u"Page", &info, pixels), 6u);
  // Read after SendPage, so that a page written into the file would show up here.
  std::ifstream in(target);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "keep");
  // The test's end of the driver's pipe stays open until all checks are done, so the results above
  // do not come from a closed connection.
  if (hDriver) CloseHandle(hDriver);
  CloseHandle(hServer);
}

}  // namespace
