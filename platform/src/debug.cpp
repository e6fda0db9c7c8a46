/*
 * Sends debug strings to an optional mirror, which is stderr or a file named by a setting, and
 * queues them in memory while capture is on. Both output functions end in Emit, which locks the
 * one process-wide sink, mirrors the text and then stores it. The capture functions take the same
 * lock, so they may run while other threads emit. That lock is not recursive, so nothing called
 * under it may produce debug output itself.
 */
#include "platform/debug.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/strings.h"

namespace {

struct Sink {
  std::mutex mutex;
  bool capturing = false;
  std::deque<std::string> captured;
  std::string mirrorPath;  // the file that mirrorFd is open on
  int mirrorFd = -1;
};

Sink& TheSink() {
  static Sink* sink = new Sink;  // never destroyed: output during exit still works
  return *sink;
}

void WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    // A write may take only part of the text, so the loop goes on from where it stopped. Errors
    // other than an interruption drop the rest silently.
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

// Called with the sink locked.
void Mirror(Sink& s, const std::string& text) {
  std::optional<std::string> target = zv::settings::Get(zv::debug::kMirrorSetting);
  if (!target || target->empty()) return;
  if (*target == "stderr") {
    WriteAll(STDERR_FILENO, text);
    return;
  }
  // The setting is read for each output, so a new path takes effect with the next string. After a
  // failed open mirrorFd stays negative, and the open is tried again each time.
  if (s.mirrorFd < 0 || s.mirrorPath != *target) {
    if (s.mirrorFd >= 0) ::close(s.mirrorFd);
    s.mirrorFd = ::open(target->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    s.mirrorPath = *target;
    if (s.mirrorFd < 0) return;
  }
  WriteAll(s.mirrorFd, text);
}

void Emit(std::string text) {
  // The debug output must not disturb the caller's last error.
  DWORD savedError = GetLastError();
  Sink& s = TheSink();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Must come before the push below, which moves the text away.
    Mirror(s, text);
    if (s.capturing) {
      // When the queue is full the oldest string gives way to the new one.
      if (s.captured.size() >= zv::debug::kMaxCaptured) s.captured.pop_front();
      s.captured.push_back(std::move(text));
    }
  }
  SetLastError(savedError);
}

}  // namespace

void OutputDebugStringA(LPCSTR lpOutputString) {
  if (lpOutputString == nullptr) return;
  Emit(std::string(lpOutputString));
}

void OutputDebugStringW(LPCWSTR lpOutputString) {
  if (lpOutputString == nullptr) return;
  Emit(zv::Utf16ToUtf8(lpOutputString));
}

namespace zv::debug {

void StartCapture() {
  Sink& s = TheSink();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.capturing = true;
}

// Strings already captured stay queued for TakeCaptured.
void StopCapture() {
  Sink& s = TheSink();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.capturing = false;
}

bool IsCapturing() {
  Sink& s = TheSink();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.capturing;
}

std::vector<std::string> TakeCaptured() {
  Sink& s = TheSink();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::vector<std::string> out(std::make_move_iterator(s.captured.begin()),
                               std::make_move_iterator(s.captured.end()));
  s.captured.clear();
  return out;
}

void ClearCaptured() {
  Sink& s = TheSink();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.captured.clear();
}

ScopedCapture::ScopedCapture() {
  ClearCaptured();
  StartCapture();
}

// Scopes do not nest: the end of an inner one also stops the outer capture and drops its strings.
ScopedCapture::~ScopedCapture() {
  StopCapture();
  ClearCaptured();
}

}  // namespace zv::debug
