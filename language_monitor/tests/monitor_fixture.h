// Shared set-up of the monitor tests: the monitor key and its values.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "error_log.h"
#include "mail_server.h"
#include "monitor.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/threads.h"

namespace monitor_test {

// Prepares the process and the registry for a monitor test. The attach sits in a static
// initializer and so happens once per process, however many tests run, while the fixture empties
// and recreates the monitor key before each test. The small helpers open and close the key on
// every call, so no handle outlives them. Derived fixtures call the base SetUp first, since it
// wipes settings written earlier.
inline void EnsureAttached() {
  static bool attached = [] {
    MonitorProcessAttach(nullptr);
    return true;
  }();
  (void)attached;
}

// Creates the key if it is missing, so the helpers also work right after the tree was deleted. The
// caller closes the handle.
inline HKEY OpenKey() {
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, kMonitorKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  return key;
}

inline void SetDword(const char16_t* name, DWORD v) {
  HKEY key = OpenKey();
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
  RegCloseKey(key);
}

inline void SetText(const char16_t* name, const std::u16string& v) {
  HKEY key = OpenKey();
  // The size counts the terminating zero: nine characters are stored as 20 bytes.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                 static_cast<DWORD>((v.size() + 1) * 2));
  RegCloseKey(key);
}

inline void DeleteValue(const char16_t* name) {
  HKEY key = OpenKey();
  RegDeleteValueW(key, name);
  RegCloseKey(key);
}

// Callers preset the variable, so that a missing value can be told from a stored one.
inline bool GetDword(const char16_t* name, DWORD* v) {
  HKEY key = OpenKey();
  DWORD cb = 4;
  LONG r = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(v), &cb);
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

inline std::string ReadHostFile(const std::u16string& windowsPath) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(zv::fs::ToHostPath(windowsPath), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline bool HostFileExists(const std::u16string& windowsPath) {
  return std::filesystem::exists(zv::fs::ToHostPath(windowsPath));
}

// True in a child process started by zvtest::RunSelfInChild.
inline bool InChild() {
  const char* v = std::getenv("ZV_TEST_STATE_INHERIT");
  return v && *v == '1';
}

// The monitor key saved, the settings of a previous test removed.
class MonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureAttached();
    HKEY root = nullptr;
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors", 0, KEY_ALL_ACCESS,
                  &root);
    if (root) {
      RegDeleteTreeW(root, u"VQ Language Monitor");
      RegCloseKey(root);
    }
    RegCloseKey(OpenKey());
    SetMonitorKeyPath(kMonitorKeyPath);
  }
  void TearDown() override {
    // The server has to stop before the named objects it may be using are purged.
    StopMailServer();
    zv::threads::PurgeNamedObjects();
  }
};

}  // namespace monitor_test
