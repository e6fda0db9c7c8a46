// Tests: turns the machine-wide debug switch on or off. A source file reads
// the switch once, so tests that need output on set it before starting a
// child process (zvtest::RunSelfInChild).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/errors.h"
#include "platform/registry.h"
#include "test_state_dir.h"

namespace zvtest {

inline void SetDebugSwitch(bool on) {
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Morvade\\ZvDriver", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  if (on) {
    const DWORD one = 1;
    EXPECT_EQ(RegSetValueExW(hKey, u"Debug", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one)),
              ERROR_SUCCESS);
  } else {
    RegDeleteValueW(hKey, u"Debug");
  }
  RegCloseKey(hKey);
}

// Runs the tests matching the filter in a child process with the debug
// switch on and the environment variable set to the value (the child's
// tests run only where it is set); the child's exit status.
inline int RunDebugChild(const char* pszEnv, const std::string& gtestFilter, const char* pszValue = "1") {
  SetDebugSwitch(true);
  setenv(pszEnv, pszValue, 1);
  const int status = RunSelfInChild(gtestFilter);
  unsetenv(pszEnv);
  SetDebugSwitch(false);
  return status;
}

}  // namespace zvtest
