// Tests: turns the machine-wide debug switch on or off. A source file reads
// the switch once, so tests that need output on set it before starting a
// child process (zvtest::RunSelfInChild).
#pragma once

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/registry.h"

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

}  // namespace zvtest
