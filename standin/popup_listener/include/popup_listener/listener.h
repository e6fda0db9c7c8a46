// The popup manager's side of device popups, for tests and the demo: a
// listener that serves the popup mailslot of one printer, takes each popup
// record, reports it, and writes the chosen answer to the record's reply
// mailslot.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/popup_record.h"
#include "platform/types.h"

namespace zv::popup_listener {

struct Options {
  // The answer written back (1 OK, 2 Cancel, ...); nothing: no answer.
  std::optional<int32_t> answer = 1;
  // Bytes written back instead of the 4-byte answer (tests of answers of
  // another size); used when not empty.
  std::vector<BYTE> rawReply;
  // Platform milliseconds between taking a record and answering it.
  DWORD delayMs = 0;
  // Records to serve before stopping; 0 serves until Stop.
  size_t count = 0;
};

// One message taken from the popup mailslot.
struct Served {
  bool bRecord = false;  // a 1660-byte popup record (refused otherwise)
  size_t cbMessage = 0;
  zv::popup::ReceivedPopup popup;
  bool bAnswered = false;  // an answer was written to the reply path
};

// The lines that report a served message (style, flags, caption, text,
// reply path, and what was answered).
std::string Describe(const Served& served);

class Listener {
 public:
  Listener(std::u16string printerName, Options options);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // The mailslot the listener serves.
  const std::u16string& MailslotName() const { return name_; }

  // Creates the popup mailslot; false (last error set) when it cannot be
  // made. Senders reach the listener from here on.
  bool Open();
  // Takes one message (waiting up to `waitMs` platform milliseconds), refuses
  // it or answers it; false when none came or the mailslot is not open.
  bool ServeOne(DWORD waitMs, Served* out);
  // Serves on a thread of its own until `count` records were served or Stop.
  bool Start();
  void Stop();
  // Blocks until `n` records were served (or the listener stopped).
  void WaitForRecords(size_t n);

  // Called on the listener's thread for every served message, before its
  // answer is written.
  std::function<void(const Served&)> onServed;

  std::vector<Served> Records() const;
  size_t Refused() const;

 private:
  void Run();
  bool Answer(const std::u16string& replyPath);

  std::u16string name_;
  Options options_;
  HANDLE hSlot_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Served> served_;
  size_t refused_ = 0;
  bool finished_ = false;
};

}  // namespace zv::popup_listener
