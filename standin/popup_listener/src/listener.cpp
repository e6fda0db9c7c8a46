// The popup listener: serves one printer's popup mailslot.
#include "popup_listener/listener.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/mailslot.h"
#include "platform/strings.h"

namespace zv::popup_listener {
namespace {

constexpr DWORD kLargestMessage = 65536;
// How long the serving thread waits for a message before it looks at Stop.
constexpr DWORD kPollMs = 50;

}  // namespace

std::string Describe(const Served& s) {
  char sz[160];
  if (!s.bRecord) {
    std::snprintf(sz, sizeof sz, "refused: a message of %zu bytes is no popup record\n", s.cbMessage);
    return sz;
  }
  std::string out;
  std::snprintf(sz, sizeof sz, "style: 0x%08X\nflags: 0x%02X\n", static_cast<unsigned>(s.popup.dwStyle),
                static_cast<unsigned>(s.popup.bFlags));
  out += sz;
  out += "caption: " + zv::Utf16ToUtf8(s.popup.caption) + "\n";
  std::string text = zv::Utf16ToUtf8(s.popup.text);
  for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.replace(at, 1, "\\n");
  out += "text: " + text + "\n";
  out += "reply path: " + zv::Utf16ToUtf8(s.popup.replyPath) + "\n";
  return out;
}

Listener::Listener(std::u16string printerName, Options options)
    : name_(zv::popup::PopupMailslotName(zv::popup::NamesOfPrinter(std::move(printerName)), u"")), options_(std::move(options)) {}

Listener::~Listener() {
  Stop();
  if (hSlot_) CloseHandle(hSlot_);
}

bool Listener::Open() {
  if (hSlot_) return true;
  // Other users of the machine may send popups (the driver runs in the
  // spooler's process); records of another size are refused when read.
  HANDLE h = CreateMailslotW(name_.c_str(), 0, kPollMs, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  hSlot_ = h;
  return true;
}

bool Listener::Answer(const std::u16string& replyPath) {
  // Answers go only to a mailslot of this machine.
  if (!zv::popup::IsLocalMailslotPath(replyPath)) return false;
  std::vector<BYTE> reply = options_.rawReply;
  if (reply.empty()) {
    if (!options_.answer) return false;
    const int32_t answer = *options_.answer;
    reply.resize(sizeof answer);
    std::memcpy(reply.data(), &answer, sizeof answer);
  }
  HANDLE h = CreateFileW(replyPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD cbWritten = 0;
  const bool ok = WriteFile(h, reply.data(), static_cast<DWORD>(reply.size()), &cbWritten, nullptr) &&
                  cbWritten == reply.size();
  CloseHandle(h);
  return ok;
}

bool Listener::ServeOne(DWORD waitMs, Served* out) {
  if (!hSlot_) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  SetMailslotInfo(hSlot_, waitMs);
  std::vector<BYTE> message(kLargestMessage);
  DWORD cbRead = 0;
  if (!ReadFile(hSlot_, message.data(), kLargestMessage, &cbRead, nullptr)) return false;
  Served served;
  served.cbMessage = cbRead;
  if (std::optional<zv::popup::ReceivedPopup> popup = zv::popup::ReadRecord(message.data(), cbRead)) {
    served.bRecord = true;
    served.popup = std::move(*popup);
  }
  if (onServed) onServed(served);
  if (served.bRecord) {
    if (options_.delayMs) Sleep(options_.delayMs);
    served.bAnswered = Answer(served.popup.replyPath);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (served.bRecord)
      served_.push_back(served);
    else
      ++refused_;
  }
  changed_.notify_all();
  if (out) *out = std::move(served);
  return true;
}

void Listener::Run() {
  size_t records = 0;
  while (!stop_.load() && (options_.count == 0 || records < options_.count)) {
    Served served;
    if (ServeOne(kPollMs, &served) && served.bRecord) ++records;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
  }
  changed_.notify_all();
}

bool Listener::Start() {
  if (thread_.joinable()) return true;
  if (!Open()) return false;
  stop_ = false;
  finished_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void Listener::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void Listener::WaitForRecords(size_t n) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return served_.size() >= n || finished_; });
}

std::vector<Served> Listener::Records() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return served_;
}

size_t Listener::Refused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refused_;
}

}  // namespace zv::popup_listener
