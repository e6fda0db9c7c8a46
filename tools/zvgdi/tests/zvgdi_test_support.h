// What the zvgdi tests share: a file's bytes, the raster demo printer
// (added in raster mode when it is not), a demo printer of the demo driver,
// a printer a test adds for itself, a printer's own-device mark for one
// scope, and the bytes of the one job a session spools.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "demo_driver.h"
#include "gdi_host.h"
#include "install_step.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace zvgditest {

// The whole file ("" when it cannot be read), copied by the stream buffer
// in blocks: a byte at a time it took seconds a megabyte under the sanitizers.
inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();
  return bytes.str();
}

// The raster demo printer in raster mode (added with --raster when it is
// not); a fatal failure when it cannot be added.
inline void EnsureRasterDemoPrinter() {
  if (zvhost::IsRasterMode(zvhost::kDemoPrinterRaster)) return;
  std::ostringstream out, err;
  ASSERT_EQ(zvhost::Run({"add-printer", zvhost::kDemoPrinterRaster, "--port", "FILE:", "--raster"}, out, err), 0)
      << err.str();
}

// Installs the demo driver of the model file, the printer on the file port
// unless it is there, and the printer's data.
inline void InstallDemoPrinter(const char* pszDriver, const char* pszModel, const char* pszPrinter) {
  std::ostringstream out, err;
  ASSERT_TRUE(zvhost::InstallDemoDriver(pszDriver, pszModel, out, err)) << out.str() << err.str();
  HANDLE h = nullptr;
  const std::u16string name = zv::Utf8ToUtf16(pszPrinter);
  if (OpenPrinterW(name.c_str(), &h, nullptr))
    ClosePrinter(h);
  else
    ASSERT_TRUE(zv::spooler::AddPrinter(pszPrinter, pszDriver, "FILE:"));
  ASSERT_TRUE(zvhost::InstallPrinterData(pszPrinter, out, err)) << out.str() << err.str();
}

// A printer a test adds for itself: it goes with its data and jobs when the
// test (or the loop step that added it) ends, however it ends, so that no
// later test sees it and the same test runs again in the same process.
class OwnPrinter {
 public:
  explicit OwnPrinter(std::string name) : name_(std::move(name)) {}
  ~OwnPrinter() { zv::spooler::DeletePrinter(name_); }
  OwnPrinter(const OwnPrinter&) = delete;
  OwnPrinter& operator=(const OwnPrinter&) = delete;

 private:
  std::string name_;
};

// Marks the printer's device as the maker's own (or not) for one scope, as
// the auto-configuration stores it, then puts the printer data back as it
// was.
class OwnDevice {
 public:
  OwnDevice(const char* pszPrinter, bool bOwn) : m_name(zv::Utf8ToUtf16(pszPrinter)) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(m_name.c_str(), &h, &full)) return;
    DWORD type = 0, cb = 0;
    m_bHad = GetPrinterDataW(h, kValue, &type, reinterpret_cast<BYTE*>(&m_old), sizeof m_old, &cb) == ERROR_SUCCESS &&
             cb == sizeof m_old;
    const DWORD v = bOwn ? 1 : 0;
    m_bSet = SetPrinterDataW(h, kValue, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) == ERROR_SUCCESS;
    ClosePrinter(h);
  }
  ~OwnDevice() {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(m_name.c_str(), &h, &full)) return;
    if (m_bHad)
      SetPrinterDataW(h, kValue, REG_DWORD, reinterpret_cast<const BYTE*>(&m_old), 4);
    else
      DeletePrinterDataW(h, kValue);
    ClosePrinter(h);
  }
  OwnDevice(const OwnDevice&) = delete;
  OwnDevice& operator=(const OwnDevice&) = delete;
  bool Set() const { return m_bSet; }

 private:
  static constexpr const char16_t* kValue = u"UniversalMorvadeDevice";
  const std::u16string m_name;
  bool m_bHad = false, m_bSet = false;
  DWORD m_old = 0;
};

// Runs the session, which must spool one job; that job's bytes.
inline void SpoolOneJob(const zvgdi::SessionOptions& options, std::vector<BYTE>* bytes) {
  zvgdi::SessionReport report;
  std::ostringstream out, err;
  ASSERT_TRUE(zvgdi::RunSession(options, &report, out, err)) << out.str() << err.str();
  ASSERT_EQ(report.jobIds.size(), 1u);
  *bytes = zv::spooler::ReadJobBytes(static_cast<DWORD>(report.jobIds[0]));
}

// The demo setup, then a printer of the demo driver on the file port (with
// the extra add-printer options) given the settings (the "set" words) and
// saved; a fatal failure when a step fails.
inline void AddPrinterWithSettings(const std::string& printer, const std::vector<std::string>& settings,
                                   const std::vector<std::string>& addOptions = {}) {
  std::ostringstream out, err;
  ASSERT_EQ(zvhost::Run({"demo"}, out, err), 0) << err.str();
  std::vector<std::string> add{"add-printer", printer, "--port", "FILE:"};
  add.insert(add.end(), addOptions.begin(), addOptions.end());
  ASSERT_EQ(zvhost::Run(add, out, err), 0) << err.str();
  std::vector<std::string> set{"settings", printer};
  set.insert(set.end(), settings.begin(), settings.end());
  set.push_back("save");
  ASSERT_EQ(zvhost::Run(set, out, err), 0) << err.str();
}

// The job's PCL XL stream (from its stream header on) in a file of its own,
// read by the zvgdi option (one that takes a PCL XL file); what that printed.
// The file goes again afterwards.
inline void RunOnPclXlStream(const std::string& job, const char* option, const std::string& stem,
                             std::string* printed) {
  const size_t at = job.find(") HP-PCL XL");
  ASSERT_NE(at, std::string::npos);
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(::getpid()) + ".pxl");
  std::ofstream(file, std::ios::binary) << job.substr(at);
  std::ostringstream out, err;
  EXPECT_EQ(zvgdi::Run({option, file.string()}, out, err), 0) << err.str();
  std::filesystem::remove(file);
  *printed = out.str();
}

}  // namespace zvgditest
