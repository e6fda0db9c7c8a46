// The Device page's auto setup by the older tool, as the host's tests set
// it up: a model without the newer tool (the ZV-M4125 model with
// SupportJACT2 off), a Standard TCP/IP port on the device's address (snmpd
// here), the driver's tool as the older tool "jact" in the folder its key
// names, and a wait at the tool's start that lets the run go on once the
// tool has finished.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/snmp_objects.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "platform/ui_test.h"
#include "snmpd_server.h"

namespace oldtool {

inline constexpr char16_t kPort[] = u"IP_127.0.0.1";
inline constexpr char16_t kToolKey[] = u"Software\\Wow6432Node\\Morvade Quel\\BIDI Support";
inline constexpr char16_t kResultKey[] = u"Software\\Morvade Quel\\BIDI Support\\";
inline constexpr char16_t kToolFolder[] = u"C:\\Tools\\jact";
inline constexpr char kStartedPoint[] = "device-auto-setup-started";
// The model's options the device below reports.
inline constexpr int kDuplex = 1, kDisk = 3;

inline std::u16string MonitorKey() {
  return std::u16string(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\") + kPort;
}

// The device: a duplex unit (paper path 3 of type 4), a hard disk and 1 GB.
inline std::vector<zvtest::SnmpdServer::Answer> DeviceAnswers() {
  return {{zv::snmp::kModelName, "octet_str", "M4125"},   {zv::snmp::kMediaPath2Type, "integer", "3"},
          {zv::snmp::kMediaPath3Type, "integer", "4"},    {zv::snmp::kStorageKind, "integer", "7"},
          {zv::snmp::kStorageMedium, "integer", "4"},     {zv::snmp::kStorageState, "integer", "0"},
          {zv::snmp::kMemorySize, "integer", "1048576"}};
}

// The ZV-M4125 model with the newer tool off, written into the folder.
inline std::filesystem::path WriteModel(const std::filesystem::path& folder, const char* name = "ZV-M4125.xml") {
  std::ifstream in(ZV_SOURCE_DIR "/framework/tests/data/models/ZV-M4125.xml");
  std::stringstream text;
  text << in.rdbuf();
  std::string model = text.str();
  const std::string newer = "<SupportJACT2>Yes</SupportJACT2>";
  const size_t at = model.find(newer);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) model.replace(at, newer.size(), "<SupportJACT2>No</SupportJACT2>");
  const std::filesystem::path file = folder / name;
  std::ofstream(file) << model;
  return file;
}

inline void SetText(HKEY root, const std::u16string& key, const char16_t* name, const std::u16string& text) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))),
            ERROR_SUCCESS);
  RegCloseKey(h);
}

// The Standard TCP/IP port on the device's address.
inline void AddPort(const std::string& address) {
  ASSERT_TRUE(zv::spooler::AddPort(kPort, u"Standard TCP/IP Port", u"Standard TCP/IP Port"));
  SetText(HKEY_LOCAL_MACHINE, MonitorKey(), u"IPAddress", zv::Utf8ToUtf16(address));
}

// The driver's tool and SNMP library as the older tool in its folder; with
// bMove the driver folder keeps no tool, so that the newer route would
// find none.
inline void InstallTool(bool bMove) {
  const std::filesystem::path drivers = zv::fs::ToHostPath(zv::spooler::DriverDirectory());
  const std::filesystem::path tools = zv::fs::ToHostPath(kToolFolder);
  std::filesystem::create_directories(tools);
  if (bMove)
    std::filesystem::rename(drivers / "jact2.exe", tools / "jact");
  else
    std::filesystem::copy_file(drivers / "jact2.exe", tools / "jact", std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(drivers / "vqDiscover.dll", tools / "vqDiscover.dll",
                             std::filesystem::copy_options::overwrite_existing);
  SetText(HKEY_LOCAL_MACHINE, kToolKey, u"InstallPath", kToolFolder);
}

inline void Remove() {
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, kToolKey);
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, MonitorKey().c_str());
  std::error_code ec;
  std::filesystem::remove_all(zv::fs::ToHostPath(kToolFolder), ec);
}

// At the tool's start the page waits (on its own thread) until the tool's
// "Status" is no longer 0xFF, and notes the window in front meanwhile.
class ToolFinishedWait {
 public:
  ToolFinishedWait() {
    zv::testpoint::SetForTests(kStartedPoint, [this] {
      active = zv::ui::Active();
      for (int i = 0; i < 6000 && !finished; ++i) {
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kResultKey, 0, KEY_READ, &k) == ERROR_SUCCESS) {
          BYTE status[8] = {};
          DWORD cb = sizeof(status);
          finished = RegQueryValueExA(k, "Status", nullptr, nullptr, status, &cb) == ERROR_SUCCESS && cb &&
                     status[0] != 0xFF;
          RegCloseKey(k);
        }
        if (!finished) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  ~ToolFinishedWait() { zv::testpoint::SetForTests(kStartedPoint, {}); }
  ToolFinishedWait(const ToolFinishedWait&) = delete;
  ToolFinishedWait& operator=(const ToolFinishedWait&) = delete;

  HWND active = nullptr;
  bool finished = false;
};

}  // namespace oldtool
