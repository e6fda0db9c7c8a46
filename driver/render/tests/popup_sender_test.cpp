// The device popups of a job against the popup manager's listener: the
// mailslot names, the answers and their absence, and two jobs at once.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/popup_record.h"
#include "framework/printer_data.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/mailslot.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "platform/threads.h"
#include "popup_listener/listener.h"
#include "render/user_driver.h"

namespace {

using zv::popup_listener::Listener;
using zv::popup_listener::Options;
using zv::popup_listener::Served;

constexpr DWORD kQuestion = MB_OKCANCEL | MB_ICONHAND | MB_SETFOREGROUND | MB_TOPMOST;  // 0x50011

std::string U8(const std::u16string& s) { return zv::Utf16ToUtf8(s); }

// A printer-data object with the spooler information of a local printer or
// of a connection to a server.
class NamedPrinterData : public CPrinterData {
 public:
  NamedPrinterData(std::u16string name, std::optional<std::u16string> server)
      : name_(std::move(name)), server_(std::move(server)) {}
  LPCWSTR GetPrinterName() override { return name_.c_str(); }
  LPCWSTR GetConnectionName() override { return u""; }
  bool GetPrinterInfo(DWORD dwLevel, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded) override {
    LPWSTR pServer = server_ ? server_->data() : nullptr;
    PRINTER_INFO_4W info4{name_.data(), pServer, 0};
    PRINTER_INFO_2W info2{};
    info2.pServerName = pServer;
    info2.pPrinterName = name_.data();
    const void* pInfo = dwLevel == 4 ? static_cast<const void*>(&info4) : &info2;
    const DWORD cb = dwLevel == 4 ? sizeof info4 : sizeof info2;
    if (dwLevel != 2 && dwLevel != 4) return false;
    if (pcbNeeded) *pcbNeeded = cb;
    if (!pBuffer || cbBuffer < cb) return false;
    std::memcpy(pBuffer, pInfo, cb);
    return true;
  }

 private:
  std::u16string name_;
  std::optional<std::u16string> server_;
};

class PopupSenderTest : public ::testing::Test {
 protected:
  BOOL Send(CApiPrinterData* pPd, DWORD* pdwAnswer, const std::u16string& text = u"line one\nline two",
            const std::u16string& caption = u"Question") {
    return driver.SendModelessPopupMsgToVQPopupManager(pPd, 0, pdwAnswer, text.c_str(), caption.c_str());
  }
  // The pause between the attempts; the wait for an answer keeps its
  // length unless a test shortens it.
  zv::settings::ScopedSetting retry{"PopupRetryMilliseconds", "1"};
  CUserDriver driver;
  NamedPrinterData office{u"Office", std::nullopt};
};

// The Part's printers: a local one and a connection, each reaching the
// popup manager started with its name.
TEST_F(PopupSenderTest, NamesReachThePopupManagerOfThePrinter) {
  struct Case {
    std::u16string name;
    std::optional<std::u16string> server;
    std::u16string replyStart;
  };
  const Case cases[] = {{u"Office", std::nullopt, u"\\\\.\\mailslot\\Office\\"},
                        {u"\\\\srv\\Office", u"\\\\srv", u"\\\\.\\mailslot\\\\\\srv\\Office\\"}};
  for (const Case& c : cases) {
    NamedPrinterData pd(c.name, c.server);
    Listener listener(c.name, Options{});
    ASSERT_TRUE(listener.Start());
    DWORD answer = kQuestion;
    EXPECT_TRUE(Send(&pd, &answer)) << U8(c.name);
    EXPECT_EQ(answer, static_cast<DWORD>(IDOK)) << U8(c.name);
    listener.Stop();
    const std::vector<Served> got = listener.Records();
    ASSERT_EQ(got.size(), 1u) << U8(c.name);
    const zv::popup::ReceivedPopup& r = got[0].popup;
    EXPECT_EQ(r.dwStyle, kQuestion);
    EXPECT_EQ(r.bFlags, 0u);
    EXPECT_EQ(U8(r.caption), "Question");
    EXPECT_EQ(U8(r.text), "line one\nline two");
    EXPECT_EQ(U8(r.replyPath.substr(0, c.replyStart.size())), U8(c.replyStart)) << U8(c.name);
    EXPECT_GT(r.replyPath.size(), c.replyStart.size());
  }
}

TEST_F(PopupSenderTest, AnswersReachTheCaller) {
  for (int32_t button : {IDOK, IDCANCEL, IDYES}) {
    Options options;
    options.answer = button;
    Listener listener(u"Office", options);
    ASSERT_TRUE(listener.Start());
    DWORD answer = kQuestion;
    EXPECT_TRUE(Send(&office, &answer)) << button;
    EXPECT_EQ(answer, static_cast<DWORD>(button));
  }
}

// No answer: the style stays after 0.003472 day on the tick count, whatever
// the local time does meanwhile.
TEST_F(PopupSenderTest, NoAnswerKeepsTheStyle) {
  Options options;
  options.answer.reset();
  Listener listener(u"Office", options);
  ASSERT_TRUE(listener.Start());
  zv::settings::ScopedSetting step{"PopupRetryMilliseconds", "500"};
  zv::clock::ScopedManualClock manual;
  bool bMoved = false;
  zv::testpoint::SetForTests("popup-answer-look", [&] {
    if (bMoved) return;
    bMoved = true;
    zv::clock::SetSystemTime(zv::clock::NowFileTime() - 36000000000ull);  // an hour back
  });
  DWORD answer = kQuestion;
  EXPECT_TRUE(Send(&office, &answer));
  zv::testpoint::SetForTests("popup-answer-look", nullptr);
  EXPECT_EQ(answer, kQuestion);
  // One pause after opening and one after writing, then the looks until
  // 299981 ms (0.003472 day) have passed.
  EXPECT_EQ(zv::clock::SleptMilliseconds(), 500u + 500u + 600u * 500u);
  listener.WaitForRecords(1);
  EXPECT_EQ(listener.Records().size(), 1u);
}

TEST_F(PopupSenderTest, ShortenedWaitEndsWithoutAnAnswer) {
  zv::settings::ScopedSetting wait{"PopupWaitMilliseconds", "20"};
  Options options;
  options.answer.reset();
  Listener listener(u"Office", options);
  ASSERT_TRUE(listener.Start());
  DWORD answer = kQuestion;
  EXPECT_TRUE(Send(&office, &answer));
  EXPECT_EQ(answer, kQuestion);
}

TEST_F(PopupSenderTest, NoListenerFailsAfterTheRetries) {
  zv::settings::ScopedSetting step{"PopupRetryMilliseconds", "500"};
  zv::clock::ScopedManualClock manual;
  const size_t readers = zv::mailslot::OpenReaders();
  DWORD answer = kQuestion;
  EXPECT_FALSE(Send(&office, &answer));
  EXPECT_EQ(answer, kQuestion);
  EXPECT_EQ(zv::clock::SleptMilliseconds(), 20u * 500u);
  EXPECT_EQ(zv::mailslot::OpenReaders(), readers);  // the reply mailslot is closed
}

// Only an answer of exactly four bytes counts.
TEST_F(PopupSenderTest, AnswersOfAnotherSizeFail) {
  for (size_t size : {size_t{3}, size_t{8}}) {
    Options options;
    options.rawReply.assign(size, 1);
    Listener listener(u"Office", options);
    ASSERT_TRUE(listener.Start());
    DWORD answer = kQuestion;
    EXPECT_FALSE(Send(&office, &answer)) << size;
    EXPECT_EQ(answer, kQuestion) << size;
  }
}

TEST_F(PopupSenderTest, CaptionsAndTextsAreCutToTheirFields) {
  struct Case {
    size_t caption, text, captionSent, textSent;
  };
  for (const Case& c : {Case{259, 299, 259, 299}, Case{260, 300, 259, 299}}) {
    Listener listener(u"Office", Options{});
    ASSERT_TRUE(listener.Start());
    std::u16string caption(c.caption, u'c');
    caption.back() = u'!';
    DWORD answer = kQuestion;
    EXPECT_TRUE(Send(&office, &answer, std::u16string(c.text, u't'), caption));
    listener.Stop();
    ASSERT_EQ(listener.Records().size(), 1u);
    const zv::popup::ReceivedPopup r = listener.Records()[0].popup;
    EXPECT_EQ(r.caption.size(), c.captionSent) << c.caption;
    EXPECT_EQ(r.text.size(), c.textSent) << c.text;
    EXPECT_EQ(r.caption.back() == u'!', c.caption == c.captionSent) << c.caption;  // 260 loses its last character
  }
}

// Two jobs of the printer on two threads wait at the same time, each on a
// reply mailslot of its own that only the printing user can open.
TEST_F(PopupSenderTest, TwoJobsAtOnce) {
  Options options;
  options.answer.reset();  // the test answers itself
  Listener listener(u"Office", options);
  ASSERT_TRUE(listener.Open());
  DWORD answers[2] = {kQuestion, kQuestion};
  BOOL results[2] = {FALSE, FALSE};
  DWORD threadIds[2] = {0, 0};
  std::vector<std::thread> jobs;
  for (int i = 0; i < 2; ++i)
    jobs.emplace_back([&, i] {
      threadIds[i] = GetCurrentThreadId();
      CUserDriver job;
      results[i] = job.SendModelessPopupMsgToVQPopupManager(&office, 0, &answers[i], u"T", u"C");
    });
  // Both records taken: both jobs are waiting now.
  std::vector<std::u16string> replies;
  while (replies.size() < 2) {
    Served served;
    ASSERT_TRUE(listener.ServeOne(60000, &served));
    ASSERT_TRUE(served.bRecord);
    replies.push_back(served.popup.replyPath);
  }
  EXPECT_NE(replies[0], replies[1]);
  for (const std::u16string& reply : replies) {
    struct stat st {};
    ASSERT_EQ(::stat(zv::mailslot::SocketPath(reply.c_str()).c_str(), &st), 0) << U8(reply);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << U8(reply);
  }
  // Each answer goes to the job whose thread its reply path names.
  std::map<std::u16string, int32_t> sent;
  for (size_t i = 0; i < 2; ++i) {
    const int32_t button = i == 0 ? IDOK : IDCANCEL;
    HANDLE h = CreateFileW(replies[i].c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD cb = 0;
    EXPECT_TRUE(WriteFile(h, &button, sizeof button, &cb, nullptr));
    CloseHandle(h);
    sent[replies[i]] = button;
  }
  for (std::thread& t : jobs) t.join();
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(results[i]);
    for (const auto& [reply, button] : sent) {
      if (reply.find(u"." + zv::Utf8ToUtf16(std::to_string(threadIds[i])) + u".") != std::u16string::npos) {
        EXPECT_EQ(answers[i], static_cast<DWORD>(button)) << i;
      }
    }
  }
  EXPECT_NE(answers[0], answers[1]);
}

}  // namespace
