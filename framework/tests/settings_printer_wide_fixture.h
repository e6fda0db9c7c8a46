// A settings object attached to the local test printer with a working DEVMODE,
// its own setup record and a model built from header fields, for the tests of
// the printer-wide accessors (accounting, login lists, policy manager, PDL
// and output options).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "model_flag_words_support.h"
#include "framework/modeldata/mdx_data.h"
#include "framework/printer_setup.h"
#include "printer_data_model_test_support.h"
#include "settings_test_support.h"

// Tests name only the model fields they need ({.h190 = 1}); the others keep
// their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace widetest {

// Model-header fields the printer-wide accessors read.
struct WideModel {
  DWORD h190 = 0;  // bit 0 colour, bit 12 code dialog
  DWORD h198 = 0;  // bit 22 lockdown option, bit 26 code dialog
  DWORD h206 = 0;  // bit 23 user login
  WORD wExtUserLogin = 0;   // 1: extended login
  WORD wPdfEncryption = 0;   // encryption levels 3 and 5
  WORD wMaxUserName = 0;   // long-id length
  std::vector<WORD> pdls = {0, 3, 7};
  std::vector<WORD> paperSourceBins;  // one paper source per entry, its bin id at +14
};

inline CMDXData* BuildWideModel(const WideModel& spec) {
  mdtest::ModelImage m;
  // A header long enough for the language list at +438.
  const size_t h = m.Add(MD_SECTION_HEADER, 0, std::max<DWORD>(MD_MODEL_HEADER_SIZE, 438 + 2 * 16));
  mdtest::PutFlagWords(m, h, spec);
  m.Put<WORD>(h + 258, spec.wExtUserLogin);
  m.Put<WORD>(h + 294, spec.wPdfEncryption);
  m.Put<WORD>(h + 298, spec.wMaxUserName);
  m.Put<WORD>(h + 174, static_cast<WORD>(spec.pdls.size()));
  for (size_t i = 0; i < spec.pdls.size(); ++i) m.Put<WORD>(h + 438 + 2 * i, spec.pdls[i]);
  WORD index = 0;
  for (WORD bin : spec.paperSourceBins) {
    const size_t at = m.Add(MD_SECTION_PAPER_SOURCE, index++, MD_PAPER_SOURCE_SIZE);
    m.Put<WORD>(at + 14, bin);
  }
  auto* pModel = new CMDXData();
  const std::string file = mdtest::CompiledModelFile(m.Bytes());
  EXPECT_TRUE(pModel->ReadMDXBytes(file.data(), file.size()));
  return pModel;
}

inline constexpr ULONGLONG kVersion63 = (6ull << 48) | (3ull << 32);
inline constexpr ULONGLONG kVersion62 = (6ull << 48) | (2ull << 32);

class PrinterWideFixture : public settingstest::AttachedControlFixture {
 protected:
  void SetUp() override {
    settingstest::AttachedControlFixture::SetUp();
    devMode_ = mdtest::MakeDevMode(DMPAPER_A4);
    DriverControlTestAccess::SetDevMode(*dc_, Dev());
    std::memset(&setup_, 0, sizeof(setup_));
    DriverControlTestAccess::SetSetup(*dc_, &setup_);
    UseModel(WideModel{});
    DriverControlTestAccess::DriverFileVersion(*dc_) = kVersion63;
  }
  void TearDown() override {
    DriverControlTestAccess::SetSetup(*dc_, nullptr);
    settingstest::AttachedControlFixture::TearDown();
  }
  void UseModel(const WideModel& spec) { DriverControlTestAccess::SetModelData(*dc_, BuildWideModel(spec)); }
  DEVMODEW* Dev() { return reinterpret_cast<DEVMODEW*>(devMode_.data()); }

  void Mark() { dc_->SetLastError("Mark", 77); }
  // The call's result and the recorded (name, code); "Mark"/77 when nothing
  // was recorded.
  std::string Recorded() { return std::string(dc_->GetLastCallName()) + "/" + std::to_string(dc_->GetLastErrorCode()); }

  // The queued write of a value, or nothing; whether a deletion is queued.
  bool Queued(const char16_t* name, std::vector<BYTE>* pData = nullptr) {
    for (const PendingRegEntry& e : dc_->GetPendingWrites())
      if (std::u16string(e.pszName) == name) {
        if (pData) pData->assign(e.pData, e.pData + e.cbData);
        return true;
      }
    return false;
  }
  bool QueuedDeletion(const char16_t* name) {
    for (const PendingRegEntry& e : dc_->GetPendingDeletes())
      if (std::u16string(e.pszName) == name) return true;
    return false;
  }
  // A printer-data value as stored (after a save).
  std::vector<BYTE> Stored(const char16_t* name) {
    DWORD type = 0, needed = 0;
    GetPrinterDataW(h_, name, &type, nullptr, 0, &needed);
    std::vector<BYTE> data(needed);
    if (needed && GetPrinterDataW(h_, name, &type, data.data(), needed, &needed) != ERROR_SUCCESS) data.clear();
    return data;
  }

  // A second settings object on the same printer for a user who may not
  // change its shared data; ClosePrinter is left to the caller.
  HANDLE OpenAsUser(CDriverControl& user) {
    zv::spooler::SetAdministrator(false);
    HANDLE hUse = settingstest::OpenWithAccess(pdtest::kLocalPrinter, PRINTER_ACCESS_USE);
    EXPECT_NE(hUse, nullptr);
    DriverControlTestAccess::Attach(user, hUse, "Office Laser");
    DriverControlTestAccess::SetDevMode(user, Dev());
    DriverControlTestAccess::SetSetup(user, &setup_);
    return hUse;
  }
  static void Detach(CDriverControl& user, HANDLE hUse) {
    DriverControlTestAccess::SetSetup(user, nullptr);
    DriverControlTestAccess::Attach(user, nullptr, nullptr);
    ClosePrinter(hUse);
  }

  std::vector<BYTE> devMode_;
  PRINTER_SETUP setup_;
};

inline DWORD Get32(const void* p, size_t at) {
  DWORD v;
  std::memcpy(&v, static_cast<const BYTE*>(p) + at, 4);
  return v;
}
inline void Put32(void* p, size_t at, DWORD v) { std::memcpy(static_cast<BYTE*>(p) + at, &v, 4); }

}  // namespace widetest
