// Helpers for the tests that run the auto-configuration tool: the tool and
// the SNMP library in the test driver's folder, the tool's record of its
// command line, the ports' monitor keys and the tool's result values.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "autoconfig_test_support.h"
#include "framework/snmp_setting.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/state.h"
#include "platform/strings.h"
#include "snmp_setting_test_support.h"
#include "tool_start_wait.h"

namespace actest {

inline constexpr char16_t kMonitorsKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\";

// The newer tool's model: tool support, the newer tool, its /P: switch.
inline Model NewerToolModel() {
  Model m;
  m.h198 = 1u << 16;
  m.h210 = (1u << 20) | (1u << 23);
  return m;
}

// Sets (or, for null, removes) an environment variable for the test's life.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

inline void SetText(HKEY root, const std::u16string& key, const char16_t* name, const std::u16string& text) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))),
            ERROR_SUCCESS);
  RegCloseKey(h);
}

inline void SetBytes(HKEY root, const std::u16string& key, const char* name, const std::vector<BYTE>& bytes) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(h, name, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())), ERROR_SUCCESS);
  RegCloseKey(h);
}

// A port monitor's key of a port.
inline std::u16string MonitorPortKey(const std::u16string& monitor, const std::u16string& port) {
  return std::u16string(kMonitorsKey) + monitor + u"\\Ports\\" + port;
}

// The tool's record of what it read from its command lines, one map per run.
inline std::vector<std::map<std::string, std::string>> ReadRecords(const std::filesystem::path& file) {
  std::vector<std::map<std::string, std::string>> runs(1);
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "end") {
      runs.emplace_back();
      continue;
    }
    const size_t eq = line.find('=');
    if (eq != std::string::npos) runs.back()[line.substr(0, eq)] = line.substr(eq + 1);
  }
  runs.pop_back();
  return runs;
}

// The tool's "ModelName" of a printer's result key ("<none>" without one).
inline std::string ToolModelName(const std::u16string& printer) {
  const std::u16string key = std::u16string(u"Software\\Morvade Quel\\BIDI Support\\") + printer;
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return "<none>";
  char buf[300] = {};
  DWORD cb = sizeof(buf) - 1;
  const LONG rc = RegQueryValueExA(h, "ModelName", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &cb);
  RegCloseKey(h);
  return rc == ERROR_SUCCESS ? std::string(buf) : "<none>";
}

// The first byte of the tool's "Status" under a key, -1 without one.
inline int ToolStatus(const std::u16string& key) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return -1;
  BYTE buf[8] = {};
  DWORD cb = sizeof(buf);
  const LONG rc = RegQueryValueExA(h, "Status", nullptr, nullptr, buf, &cb);
  RegCloseKey(h);
  return rc == ERROR_SUCCESS && cb ? buf[0] : -1;
}

// Waits (at most a minute) until the condition holds; false when it never did.
template <typename F>
bool WaitUntil(F condition) {
  for (int i = 0; i < 6000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

// A printer on a Standard TCP/IP port, with the tool and the SNMP library
// in its driver's folder and the tool's record file.
class ToolRunFixture : public AutoConfigFixture {
 protected:
  void SetUp() override {
    AutoConfigFixture::SetUp();
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(pdtest::kDriverName, {ZV_CONFIG_TOOL_PATH, ZV_VQDISCOVER_PATH}));
    record_ = zv::state::Folder() / "jact-record.txt";
    std::filesystem::remove(record_);
    env_ = std::make_unique<ScopedEnv>("ZV_JACT_RECORD", record_.c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Morvade Quel\\BIDI Support");
  }
  void TearDown() override {
    env_.reset();
    std::filesystem::remove(record_);
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Morvade Quel\\BIDI Support");
    for (const std::u16string& key : monitorKeys_) RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
    AutoConfigFixture::TearDown();
  }
  // The TCP/IP port's address as the monitor keeps it.
  void SetTcpAddress(const std::u16string& address, const std::u16string& port = kTcpPort) {
    SetMonitorText(u"Standard TCP/IP Port", port, u"IPAddress", address);
  }
  // A value of a port monitor's port key (removed after the test).
  void SetMonitorText(const std::u16string& monitor, const std::u16string& port, const char16_t* name,
                      const std::u16string& text) {
    monitorKeys_.push_back(MonitorPortKey(monitor, port));
    SetText(HKEY_LOCAL_MACHINE, monitorKeys_.back(), name, text);
  }
  // The printer's "SNMPSetting" naming a v1/v2c read community. A
  // connection may not write it: it goes straight into the spooler's key of
  // the printer ("\\server\printer" kept as ",,server,printer").
  void SetCommunity(const std::u16string& community, const std::u16string& connection = {}) {
    std::u16string enciphered;
    ASSERT_TRUE(zv::snmp::EncipherText(community, &enciphered));
    const std::u16string text = u"<SNMPVersion>v1v2c</SNMPVersion><ReadCommunity>" + enciphered +
                                u"</ReadCommunity><WriteCommunity>" + enciphered + u"</WriteCommunity>";
    if (connection.empty()) {
      snmptest::StoreSetting(*pd_, text);
      return;
    }
    std::u16string key = connection;
    for (char16_t& c : key)
      if (c == u'\\') c = u',';
    SetText(HKEY_LOCAL_MACHINE, std::u16string(zv::spooler::kPrintersKey) + u"\\" + key + u"\\PrinterDriverData",
            u"SNMPSetting", text);
  }
  std::vector<std::map<std::string, std::string>> Records() const { return ReadRecords(record_); }

  zvtest::ShortToolStartWait shortWait_;
  std::filesystem::path record_;
  std::unique_ptr<ScopedEnv> env_;
  std::vector<std::u16string> monitorKeys_;
};

}  // namespace actest
