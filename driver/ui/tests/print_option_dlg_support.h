// A printer for the print-option dialog tests: a real printer-data object
// on a spooler printer, with a model header and a setup record the test
// fills, and helpers that write and read the printer's driver data as
// another program would.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../../framework/tests/model_flag_words_support.h"
#include "../../../framework/tests/printer_data_model_test_support.h"
#include "framework/printer_setup.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "ui/print_option_dlg.h"

namespace podtest {

inline constexpr char16_t kPrinter[] = u"Option Dialog Printer";
inline constexpr char16_t kDriver[] = u"Morvade Option Dialog";

// Model-header words the dialog reads.
struct ModelWords {
  WORD wMaxCodes = 0;      // +248
  WORD wLoginKind = 0;     // +258
  WORD wMaxUserName = 0;   // +298
  WORD wLoginMaxLength = 0;           // +312
  DWORD h194 = 0;          // device class (bits 5-8), family (bits 9-12)
};

// Printer data that reports a platform kind of the test's choice (1 x86,
// 2 x64, 3 other such as cluster or remote paths); 0 reports what Setup was
// given. Setup itself takes only the x64 driver folder of the tests.
class PlatformPrinterData : public mdtest::CTestPrinterData {
 public:
  INT nReportedPlatform = 0;
  INT GetPlatform() override { return nReportedPlatform ? nReportedPlatform : CPrinterData::GetPlatform(); }
};

class PrintOptionPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    zv::spooler::SetAdministrator(true);
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"OPTDLG.XML", u"VQUU84RE.DLL", {}));
    ASSERT_TRUE(zv::spooler::AddPrinter(std::u16string_view(kPrinter), kDriver, u"LPT1:"));
    Bind(ModelWords{});
  }
  void TearDown() override {
    pd.reset();
    zv::spooler::ClearDenials();
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
  }

  // A fresh printer-data object with these model words and an empty setup;
  // nPlatform, when not 0, is the platform kind it reports.
  void Bind(const ModelWords& w, INT nPlatform = 0) {
    auto data = std::make_unique<PlatformPrinterData>();
    data->nReportedPlatform = nPlatform;
    pd = std::move(data);
    ASSERT_TRUE(pd->Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    image = mdtest::ModelImage();
    const size_t at = image.AddHeader();
    mdtest::PutFlagWords(image, at, w);
    image.Put<WORD>(at + 248, w.wMaxCodes);
    image.Put<WORD>(at + 258, w.wLoginKind);
    image.Put<WORD>(at + 298, w.wMaxUserName);
    image.Put<WORD>(at + 312, w.wLoginMaxLength);
    ASSERT_NO_FATAL_FAILURE(pd->UseImage(image));
    pd->UseSetup();
  }
  PRINTER_SETUP& Rec() { return pd->setup; }

  // The printer's driver data, as another program writes and reads it.
  static void PutValue(const std::string& name, DWORD type, const void* p, DWORD cb) {
    HANDLE h = Open();
    ASSERT_EQ(SetPrinterDataW(h, zv::Utf8ToUtf16(name).c_str(), type, static_cast<const BYTE*>(p), cb),
              static_cast<DWORD>(ERROR_SUCCESS))
        << name;
    ClosePrinter(h);
  }
  static void PutCount(const std::string& name, DWORD count) { PutValue(name, REG_DWORD, &count, sizeof(count)); }
  static bool GetValue(const std::string& name, std::vector<BYTE>* pData) {
    HANDLE h = Open();
    DWORD type = 0, cb = 0;
    GetPrinterDataW(h, zv::Utf8ToUtf16(name).c_str(), &type, nullptr, 0, &cb);
    pData->assign(cb, 0);
    const DWORD rc = GetPrinterDataW(h, zv::Utf8ToUtf16(name).c_str(), &type, pData->empty() ? nullptr : pData->data(),
                                     cb, &cb);
    ClosePrinter(h);
    return rc == ERROR_SUCCESS;
  }
  static bool HasValue(const std::string& name) {
    std::vector<BYTE> data;
    return GetValue(name, &data);
  }
  static HANDLE Open() {
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(kPrinter, &h, &all));
    return h;
  }

  // Narrow records of 56 bytes (or a stride of the test's choice).
  static std::vector<BYTE> NarrowRecords(const std::vector<std::pair<std::string, std::string>>& recs, size_t codeBytes,
                                         size_t stride = kLegacyManageCodeSize) {
    std::vector<BYTE> out(recs.size() * stride, 0);
    for (size_t i = 0; i < recs.size(); ++i) {
      std::memcpy(&out[i * stride], recs[i].first.data(), std::min(recs[i].first.size(), codeBytes));
      std::memcpy(&out[i * stride + codeBytes], recs[i].second.data(), std::min(recs[i].second.size(), 56 - codeBytes - 1));
    }
    return out;
  }
  static ManageCodeRecordW Entry(const std::u16string& code, const std::u16string& desc,
                               const std::vector<std::u16string>& users = {}) {
    ManageCodeRecordW e{};
    std::copy(code.begin(), code.end(), e.szCode);
    std::copy(desc.begin(), desc.end(), e.szDescription);
    for (size_t i = 0; i < users.size(); ++i) std::copy(users[i].begin(), users[i].end(), e.szUserNames[i]);
    return e;
  }
  static std::vector<BYTE> WideRecords(const std::vector<ManageCodeRecordW>& recs, size_t stride = kManageCodeEntrySize) {
    std::vector<BYTE> out(recs.size() * stride, 0);
    for (size_t i = 0; i < recs.size(); ++i)
      std::memcpy(&out[i * stride], &recs[i], std::min<size_t>(stride, sizeof(ManageCodeRecordW)));
    return out;
  }
  static std::vector<std::u16string> Codes(const PrintOptionDlgBase& dlg) {
    std::vector<std::u16string> codes;
    for (INT i = 0; i < dlg.GetManageEntryCount(); ++i) codes.push_back(dlg.GetManageEntry(i)->szCode);
    return codes;
  }

  std::unique_ptr<mdtest::CTestPrinterData> pd;
  mdtest::ModelImage image;
};

}  // namespace podtest
