// A print job for the tests of the login, box, status and colour lines: the
// job-information test printer (per-user values in the registry, printer
// values in a table) with the answers these writers also ask for (client
// or server connection, spreadsheet box values, model capability, module
// manager and driver folder, policy values, the security block), a model
// header, pdMain and setup record the test fills, and the job's platform.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../../framework/tests/model_flag_words_support.h"
#include "framework/module_mgr_impl.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "framework/system_report.h"
#include "job_info_fixture.h"
#include "pdl/pdl_init.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "test_print_job.h"

namespace sltest {

class CTicketPrinterData : public jitest::CJobInfoPrinterData {
 public:
  bool bClient = false;
  bool bServerName = false;
  bool bLocalConnection = true;
  bool bCustomBoxInfo = false;
  bool bCapability = false;
  CModuleMgr* pModuleMgr = nullptr;
  std::u16string driverFolder;
  std::map<std::u16string, std::u16string> policyValues;  // the printer's policy key
  std::vector<BYTE> securityBlock;                        // private block 60003, when set
  std::optional<SystemReport> report;                     // a fixed system report; none: the system's own

  SystemReport* BuildSystemReport() override {
    return report ? &*report : jitest::CJobInfoPrinterData::BuildSystemReport();
  }

  bool IsThisClient() override { return bClient; }
  bool HasServerName() override { return bServerName; }
  bool IsLocalConnection() override { return bLocalConnection; }
  bool HasCustomBoxInfo() override { return bCustomBoxInfo; }
  bool CheckModelCapability() override { return bCapability; }
  CModuleMgr* GetModuleMgr() override { return pModuleMgr; }
  LPCWSTR GetDriverDirectory() override { return driverFolder.c_str(); }
  bool GetDeleteRegistryData(LPCWSTR pszName, LPVOID p, LPDWORD pcb, bool) override {
    const auto it = policyValues.find(pszName ? pszName : u"");
    if (it == policyValues.end() || !pcb) return false;
    const DWORD cb = static_cast<DWORD>((it->second.size() + 1) * sizeof(char16_t));
    const DWORD given = *pcb;
    *pcb = cb;
    if (!p || given < cb) return p == nullptr;
    std::memcpy(p, it->second.c_str(), cb);
    return true;
  }
  PrivateBlockHeader* FindPrivateBlock(WORD wMainID, WORD wSubID) override {
    if (wMainID == 60003) {
      return securityBlock.empty() ? nullptr : reinterpret_cast<PrivateBlockHeader*>(securityBlock.data());
    }
    return jitest::CJobInfoPrinterData::FindPrivateBlock(wMainID, wSubID);
  }
};

class CTicketJob : public CTestPrintJob {
 public:
  CTicketPrinterData pd;
  DWORD dwPlatform = 2;
  CApiPrinterData* GetPrinterData() override { return &pd; }
  DWORD GetPlatform() override { return dwPlatform; }
};

struct Model {
  DWORD h190 = 0, h194 = 0, h198 = 0, h206 = 0, h210 = 0, h214 = 0;
  WORD wModelNumber = 0, wExtUserLogin = 0, wMaxUserName = 0;
};

inline DWORD DeviceClass(DWORD c) { return c << 5; }
inline DWORD FamilyBits(DWORD f) { return f << 9; }
inline DWORD ColorLevel(DWORD l) { return l << 26; }

// A stored-form copy of a text for a field or value of `width` bytes.
inline std::string Stored(const char* text, int width) {
  std::string bytes(static_cast<size_t>(width), '\0');
  EXPECT_TRUE(WriteStoredPassword(bytes.data(), width, text));
  return bytes;
}

class TicketLinesTest : public ::testing::Test {
 protected:
  std::unique_ptr<CTicketJob> job;
  mdtest::ModelImage image;
  std::vector<BYTE> devmode;
  std::u16string document = u"Report";
  std::unique_ptr<zv::settings::ScopedSetting> hostImage;

  void SetUp() override { Reset(); }
  void TearDown() override { ClearValues(); }
  static void ClearValues() {
    RegDeleteTreeW(HKEY_CURRENT_USER, jitest::kUserKey);
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel", 0, KEY_ALL_ACCESS, &hKey) == ERROR_SUCCESS) {
      RegDeleteValueW(hKey, u"PrinterName");
      RegCloseKey(hKey);
    }
  }

  // A fresh job: empty pdMain and setup record, a model header of zeros,
  // no per-user values, the process a plain application.
  void Reset() {
    ClearValues();
    job = std::make_unique<CTicketJob>();
    devmode = mdtest::MakeDevMode();
    SetModel(Model{});
    job->pd.UseDevMode(devmode);
    job->pd.UseSetup();
    Document(u"Report");
    Process("C:\\Program Files\\Office\\winword.exe");
  }
  void SetModel(const Model& m) {
    image = mdtest::ModelImage();
    const size_t at = image.AddHeader();
    mdtest::PutFlagWords(image, at, m);
    image.Put<WORD>(at + 250, m.wModelNumber);
    image.Put<WORD>(at + 258, m.wExtUserLogin);
    image.Put<WORD>(at + 298, m.wMaxUserName);
    job->pd.UseImage(image);
  }
  void Process(const std::string& path) {
    hostImage.reset();
    hostImage = std::make_unique<zv::settings::ScopedSetting>("HostImage", path);
  }
  PDMAIN& Main() { return *reinterpret_cast<PDMAIN*>(job->pd.GetMainPrivateData()); }
  PRINTER_SETUP& SetupRecord() { return job->pd.setup; }
  void Document(const std::u16string& name) {
    document = name;
    job->pszDocumentName = document.data();
  }
  static void PutText(char* field, size_t cb, const std::string& text) {
    std::memset(field, 0, cb);
    std::memcpy(field, text.data(), std::min(cb, text.size()));
  }
  template <size_t N>
  static void PutText(char (&field)[N], const std::string& text) {
    PutText(field, N, text);
  }
  template <size_t N>
  static void PutBytes(BYTE (&field)[N], const std::string& bytes) {
    std::memset(field, 0, N);
    std::memcpy(field, bytes.data(), std::min(N, bytes.size()));
  }
  // A per-user value of the test printer (the registry).
  static void UserValue(const char16_t* name, const std::string& bytes) { jitest::PutUserValue(name, bytes); }
  static std::string Text(const std::string& text) { return text + '\0'; }
  static std::string Word(WORD w) { return std::string(reinterpret_cast<const char*>(&w), 2); }

  std::string Run(void (CPDLInit::*pfn)(CApiPrintJob*), CPDLInit& writer) {
    job->Take();
    (writer.*pfn)(job.get());
    return job->Take();
  }
};

}  // namespace sltest
