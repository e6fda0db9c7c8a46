// The call log that the test feature-set and PDL modules keep for the
// rendering core's tests. The test loads a module itself, hands it a log
// with the module's "ZvTestSetLog" export and keeps the library loaded while
// jobs use it.
#pragma once

#include <string>
#include <vector>

using ZvTestLog = std::vector<std::string>;
using PFN_ZV_TEST_SET_LOG = void (*)(ZvTestLog* pLog);
inline constexpr char kZvTestSetLogExport[] = "ZvTestSetLog";
