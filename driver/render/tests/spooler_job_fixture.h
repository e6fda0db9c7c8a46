// A fixture for the job's tests against the spooler: a fresh printer with
// its driver and an open spooler job on it, its job information ready for a
// CPrintJob, and the printer's setup record stored on request.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/spooler.h"
#include "render/print_job.h"

class SpoolerJobTest : public ::testing::Test {
 protected:
  SpoolerJobTest(const char16_t* pszPrinter, const char16_t* pszDriver, std::u16string doc)
      : doc_(std::move(doc)), printer_(pszPrinter), driver_(pszDriver) {}

  void SetUp() override {
    zv::spooler::DeletePrinter(std::u16string_view(printer_));
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(driver_, u"VQUC84RE.DLL", u"A.XML", u"VQUU84RE.DLL", {}));
    ASSERT_TRUE(zv::spooler::AddPrinter(printer_, driver_, u"LPT1:"));
    ASSERT_TRUE(OpenPrinterW(printer_, &h_, nullptr));
    DOC_INFO_1W di{doc_.data(), nullptr, nullptr};
    id_ = StartDocPrinterW(h_, 1, reinterpret_cast<LPBYTE>(&di));
    ASSERT_NE(id_, 0u);
    info_.hPrinter = h_;
    info_.dwJobId = id_;
  }
  void TearDown() override {
    ClosePrinter(h_);
    zv::spooler::DeletePrinter(std::u16string_view(printer_));
  }

  // Stores the record (kPrinterSetupSize bytes) as the printer's setup record
  // and binds the printer-data object to the printer.
  void StoreSetupAndBind(CPrinterData& pd, const std::vector<BYTE>& record) {
    ASSERT_EQ(record.size(), size_t{kPrinterSetupSize});
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(printer_, &h, &defaults));
    ASSERT_EQ(SetPrinterDataW(h, u"Setup", REG_BINARY, record.data(), kPrinterSetupSize), ERROR_SUCCESS);
    ClosePrinter(h);
    ASSERT_TRUE(pd.Setup(nullptr, printer_, CPrinterData::kPlatformX64, true, true, nullptr, false));
  }

  zv::clock::ScopedManualClock clock_;  // the job's waits for feature sets cost no time
  std::u16string doc_;
  HANDLE h_ = nullptr;
  DWORD id_ = 0;
  PrintJobCreateInfo info_{};

 private:
  const char16_t* printer_;
  const char16_t* driver_;
};
