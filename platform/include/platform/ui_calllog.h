// A log of calls into stand-ins of outside user-interface components (the
// resource module's layout and help exports, ...): each stand-in records
// the call's name and its arguments as text; tests read the log. Safe to
// use from any thread; calls are kept in the order they were recorded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zv::ui {

struct LoggedCall {
  std::string name;  // e.g. "CallSmallHelp"
  std::string args;  // the arguments, e.g. "0x10004, 1071, 0x7f00c0de0000"
  bool operator==(const LoggedCall&) const = default;
};

void RecordCall(std::string_view name, std::string_view args);

// The calls recorded since the last ClearCallLog.
std::vector<LoggedCall> ReadCallLog();

void ClearCallLog();

}  // namespace zv::ui
