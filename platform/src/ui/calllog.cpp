/*
 * Keeps one process-wide list of recorded calls behind a mutex. Recording appends in order of
 * arrival, and reading returns a copy made under the lock, so later records or a clear do not
 * change what a reader already holds.
 */
#include "platform/ui_calllog.h"

#include <mutex>

namespace zv::ui {
namespace {

struct Log {
  std::mutex mutex;
  std::vector<LoggedCall> calls;
};

Log& TheLog() {
  static Log* log = new Log;  // never destroyed: stand-ins may record while the process ends
  return *log;
}

}  // namespace

void RecordCall(std::string_view name, std::string_view args) {
  Log& log = TheLog();
  std::lock_guard<std::mutex> lock(log.mutex);
  log.calls.push_back({std::string(name), std::string(args)});
}

std::vector<LoggedCall> ReadCallLog() {
  Log& log = TheLog();
  std::lock_guard<std::mutex> lock(log.mutex);
  return log.calls;
}

void ClearCallLog() {
  Log& log = TheLog();
  std::lock_guard<std::mutex> lock(log.mutex);
  log.calls.clear();
}

}  // namespace zv::ui
