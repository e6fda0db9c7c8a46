// A print job for the job-name and job-information tests: a test printer
// whose per-user values and printer-data values live in tables, a model
// header, pdMain and setup record the test fills, and a fixed clock.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "../../../framework/tests/model_flag_words_support.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "pdl/pdl_init.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "test_print_job.h"
#include "value_table.h"

namespace jitest {

// The per-user key of the test printer "Job Info Printer".
inline constexpr char16_t kUserKey[] = u"SOFTWARE\\Morvade Quel\\Job Info Printer";

// Per-user values of the test printer in the registry (binary data).
inline void PutUserValue(const char16_t* name, const std::string& bytes) {
  // The bytes go in exactly as given, with no terminator added, so a caller storing text must
  // append its own. ASSERT_EQ in a void helper returns from the helper alone; the test that called
  // it runs on.
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kUserKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(hKey, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
  RegCloseKey(hKey);
}
inline bool HasUserValue(const char16_t* name) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kUserKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  // Null buffers turn the query into an existence test; the value's type and contents play no
  // part.
  const bool bFound = RegQueryValueExW(hKey, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(hKey);
  return bFound;
}
inline void EraseUserValue(const char16_t* name) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kUserKey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS) return;
  RegDeleteValueW(hKey, name);
  RegCloseKey(hKey);
}

class CJobInfoPrinterData : public mdtest::CTestPrinterData {
 public:
  std::u16string name = u"Job Info Printer";
  std::map<std::string, std::string> user;     // values of the printer data's per-user access
  std::map<std::string, std::string> printer;  // printer-data values
  bool bUserWritesFail = false;
  INT nPlatform = 2;

  // Answers from the user map alone: a value stored with PutUserValue is not seen through this
  // call, although DeleteUserReg clears both places.
  bool GetUserReg(LPCSTR name, LPVOID p, LPDWORD pcb) override { return valuetable::Answer(user, name, p, pcb); }
  bool SetUserReg(LPCSTR name, LPCVOID p, DWORD, DWORD cb) override {
    if (bUserWritesFail) return false;
    user[name] = std::string(static_cast<const char*>(p), cb);
    return true;
  }
  // Deletes from the map and from the printer's per-user key.
  bool DeleteUserReg(LPCSTR value) override {
    // Widening char by char is right for ASCII value names.
    const std::u16string wide(value, value + std::strlen(value));
    // The registry has to be asked before the erase, since EraseUserValue reports nothing back.
    const bool bFound = HasUserValue(wide.c_str());
    EraseUserValue(wide.c_str());
    // The map erase stands first in the ||: with bFound in front, a value present in the registry
    // would leave its copy in the map.
    return (user.erase(value) != 0) || bFound;
  }
  LPCWSTR GetFullPrinterName() override { return name.c_str(); }
  LPCWSTR GetConnectionName() override { return name.c_str(); }
  bool GetPrinterRegData(LPCSTR name, LPVOID p, LPDWORD pcb) override { return valuetable::Answer(printer, name, p, pcb); }
  INT GetPlatform() override { return nPlatform; }
};

class CJobInfoJob : public CTestPrintJob {
 public:
  CJobInfoPrinterData pd;
  CApiPrinterData* GetPrinterData() override { return &pd; }
};

struct ModelFields {
  DWORD h194 = 0, h198 = 0, h202 = 0, h206 = 0, h210 = 0;
  WORD wModelNumber = 0, wJobNameSize = 0;
};

// These shifts place a number in its field without masking it: CustomUi(7) is 7 << 7 = 896. A
// number too wide for its field would spill into the bits above.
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
  void TearDown() override {
    zv::clock::SetLocalOffsetMinutes(std::nullopt);
    // The registry outlives the fixture object, so per-user values left here would reach the next
    // test.
    RegDeleteTreeW(HKEY_CURRENT_USER, kUserKey);
  }

  static void SetTime(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s, WORD ms) {
    // SYSTEMTIME has the day of the week between month and day; SystemTimeToFileTime ignores it,
    // so 0 will do.
    SYSTEMTIME t{y, mo, 0, d, h, mi, s, ms};
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&t, &ft));
    zv::clock::SetSystemTime((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  }
  void Model(const ModelFields& m) {
    // Starting from an empty image means that fields not given in m fall back to zero; a second
    // call does not add to the first. The offsets 250 and 288 below are counted from the header's
    // place in the image.
    image = mdtest::ModelImage();
    const size_t at = image.AddHeader();
    mdtest::PutFlagWords(image, at, m);
    image.Put<WORD>(at + 250, m.wModelNumber);
    image.Put<WORD>(at + 288, m.wJobNameSize);
    job->pd.UseImage(image);
  }
  PDMAIN& Main() { return *reinterpret_cast<PDMAIN*>(job->pd.GetMainPrivateData()); }
  PRINTER_SETUP& SetupRecord() { return job->pd.setup; }
  void Document(const std::u16string& name) {
    document = name;
    // The job holds a bare pointer into document, and assigning may move the string's buffer, so
    // the pointer is renewed here.
    job->pszDocumentName = document.data();
  }
};

}  // namespace jitest
