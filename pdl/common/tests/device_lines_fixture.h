// A job for the device-line, token and job-information tests: the job
// information fixture's printer (per-user and printer values in tables, a
// fixed clock) with the model words these writers read, a scripted adapter
// list, a driver folder and a system report the test sets.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../../framework/tests/model_flag_words_support.h"
#include "framework/system_report.h"
#include "job_info_fixture.h"
#include "platform/fs.h"
#include "platform/iphlpapi.h"
#include "platform/loader.h"
#include "platform/spooler.h"

namespace dltest {

struct ModelWords {
  DWORD h190 = 0, h194 = 0, h198 = 0, h202 = 0, h206 = 0, h210 = 0, h214 = 0;
  WORD wModelNumber = 0, wResolutionGroup = 0;
};

constexpr DWORD kColorDevice = 1u << 0;  // +190 bit 0

inline DWORD ColorLevel(DWORD level) { return level << 26; }  // +194 bits 26-29
inline DWORD DeviceClass(DWORD c) { return c << 5; }         // +194 bits 5-8
inline DWORD Family(DWORD f) { return f << 9; }              // +194 bits 9-12
inline DWORD ModelCode(DWORD c) { return c << 7; }           // +202 bits 7-14

class CDevicePrinterData : public jitest::CJobInfoPrinterData {
 public:
  bool bGeneric = false;
  std::u16string driverDir;
  std::optional<SystemReport> report;  // nothing: the report cannot be built

  bool IsGenericDriver() override { return bGeneric; }
  LPCWSTR GetDriverDirectory() override { return driverDir.c_str(); }
  SystemReport* BuildSystemReport() override { return report ? &*report : nullptr; }
};

class CDeviceJob : public CTestPrintJob {
 public:
  CDevicePrinterData pd;
  CApiPrinterData* GetPrinterData() override { return &pd; }
};

inline zv::netif::Adapter Ethernet(const std::string& name, std::array<BYTE, 4> v4, DWORD type = kIfTypeEthernet) {
  zv::netif::Adapter a;
  a.name = a.description = name;
  a.type = type;
  a.ipv4.push_back({v4, {255, 255, 255, 0}});
  return a;
}

// 13 March 2024, 11:35:15.123 local time; one Ethernet adapter 192.168.1.10
// after the loopback adapter.
class DeviceLinesTest : public ::testing::Test {
 public:
  zv::clock::ScopedManualClock clock;
  std::unique_ptr<CDeviceJob> job = std::make_unique<CDeviceJob>();
  mdtest::ModelImage image;
  std::vector<BYTE> devmode = mdtest::MakeDevMode();
  std::u16string document = u"Report";
  CPDLInit base;
  std::optional<zv::netif::ScopedAdapters> adapters;

  void SetUp() override {
    zv::clock::SetLocalOffsetMinutes(0);
    SetTime(2024, 3, 13, 11, 35, 15, 123);
    Model(ModelWords{});
    job->pd.UseDevMode(devmode);
    job->pd.UseSetup();
    job->pszDocumentName = document.data();
    job->pd.driverDir = zv::spooler::DriverDirectory();
    Adapters({Ethernet("lo", {127, 0, 0, 1}, kIfTypeLoopback), Ethernet("eth0", {192, 168, 1, 10})});
  }
  void TearDown() override { zv::clock::SetLocalOffsetMinutes(std::nullopt); }

  void Adapters(std::vector<zv::netif::Adapter> list) {
    adapters.reset();
    adapters.emplace(std::move(list));
  }
  static void SetTime(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s, WORD ms) {
    SYSTEMTIME t{y, mo, 0, d, h, mi, s, ms};
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&t, &ft));
    zv::clock::SetSystemTime((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  }
  void Model(const ModelWords& m) {
    image = mdtest::ModelImage();
    const size_t at = image.AddHeader();
    mdtest::PutFlagWords(image, at, m);
    image.Put<WORD>(at + 250, m.wModelNumber);
    image.Put<WORD>(at + 308, m.wResolutionGroup);
    job->pd.UseImage(image);
  }
  PDMAIN& Main() { return *reinterpret_cast<PDMAIN*>(job->pd.GetMainPrivateData()); }
  PRINTER_SETUP& SetupRecord() { return job->pd.setup; }
  DEVMODEW& DevMode() { return *job->pd.GetDevModeW(); }

  // Installs the IPv6 address library in the driver folder.
  void InstallIpv6Library() {
    const std::filesystem::path host = zv::fs::ToHostPath(job->pd.driverDir);
    std::filesystem::create_directories(host);
    std::filesystem::copy_file(ZV_VQPLSWIP_PATH, host / "VQPLSWIP.DLL",
                               std::filesystem::copy_options::overwrite_existing);
  }
};

// Takes the system folder's IP helper library away (or puts the build
// without the address-table function in its place) for the lifetime of the
// object. The library must not be loaded meanwhile.
class ScopedSystemLibrary {
 public:
  enum Kind { kRemoved, kWithoutAddressTable };
  explicit ScopedSystemLibrary(Kind kind) {
    HMODULE h = LoadLibraryW(u"iphlpapi");  // makes sure the platform placed it
    if (h) FreeLibrary(h);
    lib_ = zv::fs::ToHostPath(zv::fs::SystemDirectory() + u"\\iphlpapi.dll");
    kept_ = lib_.parent_path() / "iphlpapi.kept";
    std::filesystem::rename(lib_, kept_);
    if (kind == kWithoutAddressTable) std::filesystem::copy_file(ZV_IPHLPAPI_PARTIAL_PATH, lib_);
  }
  ~ScopedSystemLibrary() {
    std::error_code ec;
    std::filesystem::remove(lib_, ec);
    std::filesystem::rename(kept_, lib_, ec);
  }
  ScopedSystemLibrary(const ScopedSystemLibrary&) = delete;
  ScopedSystemLibrary& operator=(const ScopedSystemLibrary&) = delete;

 private:
  std::filesystem::path lib_, kept_;
};

}  // namespace dltest
