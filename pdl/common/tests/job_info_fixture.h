// A print job for the job-name and job-information tests: a test printer
// whose per-user values and printer-data values live in tables, a model
// header, pdMain and setup record the test fills, and a fixed clock.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "pdl/pdl_init.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "test_print_job.h"

namespace jitest {

class CJobInfoPrinterData : public mdtest::CTestPrinterData {
 public:
  std::map<std::string, std::string> user;     // per-user values
  std::map<std::string, std::string> printer;  // printer-data values
  bool bUserWritesFail = false;
  INT nPlatform = 2;

  static bool Answer(const std::map<std::string, std::string>& table, LPCSTR name, LPVOID p, LPDWORD pcb) {
    const auto it = table.find(name ? name : "");
    if (it == table.end() || !pcb) return false;
    const DWORD cb = static_cast<DWORD>(it->second.size());
    const DWORD given = *pcb;
    *pcb = cb;
    if (!p) return true;
    if (given < cb) return false;
    std::memcpy(p, it->second.data(), cb);
    return true;
  }
  bool GetUserReg(LPCSTR name, LPVOID p, LPDWORD pcb) override { return Answer(user, name, p, pcb); }
  bool SetUserReg(LPCSTR name, LPCVOID p, DWORD, DWORD cb) override {
    if (bUserWritesFail) return false;
    user[name] = std::string(static_cast<const char*>(p), cb);
    return true;
  }
  bool DeleteUserReg(LPCSTR name) override { return user.erase(name) != 0; }
  bool GetPrinterRegData(LPCSTR name, LPVOID p, LPDWORD pcb) override { return Answer(printer, name, p, pcb); }
  INT GetPlatform() override { return nPlatform; }
};

class CJobInfoJob : public CTestPrintJob {
 public:
  CJobInfoPrinterData pd;
  CApiPrinterData* GetPrinterData() override { return &pd; }
};

struct ModelFields {
  DWORD h194 = 0, h198 = 0, h202 = 0, h206 = 0, h210 = 0;
  WORD w250 = 0, w288 = 0;
};

inline DWORD Generation(DWORD g) { return g << 5; }
inline DWORD CustomUi(DWORD code) { return code << 7; }
constexpr DWORD kUnicodeOutput = 1u << 11;
constexpr DWORD kCustFrnMsg = 1u << 19;
constexpr DWORD kSupportJobLog = 1u << 29;
constexpr DWORD kCustomBox = 1u << 30;

// 13 March 2024, 11:35:15.123 local time (UTC offset 0).
class JobInfoTest : public ::testing::Test {
 protected:
  zv::clock::ScopedManualClock clock;
  std::unique_ptr<CJobInfoJob> job = std::make_unique<CJobInfoJob>();
  mdtest::ModelImage image;
  std::vector<BYTE> devmode = mdtest::MakeDevMode();
  std::u16string document = u"Report";

  void SetUp() override {
    zv::clock::SetLocalOffsetMinutes(0);
    SetTime(2024, 3, 13, 11, 35, 15, 123);
    Model(ModelFields{});
    job->pd.UseDevMode(devmode);
    job->pd.UseSetup();
    job->pszDocumentName = document.data();
  }
  void TearDown() override { zv::clock::SetLocalOffsetMinutes(std::nullopt); }

  static void SetTime(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s, WORD ms) {
    SYSTEMTIME t{y, mo, 0, d, h, mi, s, ms};
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&t, &ft));
    zv::clock::SetSystemTime((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  }
  void Model(const ModelFields& m) {
    image = mdtest::ModelImage();
    const size_t at = image.AddHeader();
    image.Put<DWORD>(at + 194, m.h194);
    image.Put<DWORD>(at + 198, m.h198);
    image.Put<DWORD>(at + 202, m.h202);
    image.Put<DWORD>(at + 206, m.h206);
    image.Put<DWORD>(at + 210, m.h210);
    image.Put<WORD>(at + 250, m.w250);
    image.Put<WORD>(at + 288, m.w288);
    job->pd.UseImage(image);
  }
  PDMAIN& Main() { return *reinterpret_cast<PDMAIN*>(job->pd.GetMainPrivateData()); }
  PRINTER_SETUP& SetupRecord() { return job->pd.setup; }
  void Document(const std::u16string& name) {
    document = name;
    job->pszDocumentName = document.data();
  }
};

}  // namespace jitest
