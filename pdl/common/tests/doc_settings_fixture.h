// The printer settings of an emitter's document tests: a model header with
// the standard duplex unit, pdMain, a setup record and a DEVMODE at 600 dpi,
// held beside the test job of type Job; helpers set them by offset before
// the test hands them to the job's printer data.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/record_fields.h"
#include "test_print_job.h"

namespace pdltest {

// Members are public: the case tables arrange them through lambdas.
template <typename Job>
class DocSettingsFixture : public ::testing::Test {
 public:
  mdtest::ModelImage image;
  size_t header = 0;
  std::vector<BYTE> devmode = mdtest::MakeDevMode();
  std::u16string documentName = u"Report";
  Job job;

  DocSettingsFixture() { NewModel(); }

  // A fresh model header: a model with the standard duplex unit.
  void NewModel() {
    image = mdtest::ModelImage();
    header = image.AddHeader();
    ModelBit(190, 16);
  }

  DEVMODEW* Dm() { return reinterpret_cast<DEVMODEW*>(devmode.data()); }
  // Model header bits and fields.
  void ModelBit(DWORD word, unsigned bit) {
    DWORD v;
    std::memcpy(&v, &image.Bytes()[header + word], 4);
    image.Put<DWORD>(header + word, v | (1u << bit));
  }
  template <typename T>
  void Model(DWORD offset, T value) {
    image.Put<T>(header + offset, value);
  }
  // pdMain fields.
  template <typename T>
  void Main(DWORD offset, T value) {
    std::memcpy(devmode.data() + kDevModeWPublicSize + offset, &value, sizeof(T));
  }
  // pdMain and the setup record by their named fields.
  PDMAIN& M() { return *MainFields(devmode.data() + kDevModeWPublicSize); }
  PRINTER_SETUP& S() { return *SetupFields(&job.printerData.setup); }
  // Setup record fields and bits.
  template <typename T>
  void Setup(size_t offset, T value) {
    std::memcpy(reinterpret_cast<BYTE*>(&job.printerData.setup) + offset, &value, sizeof(T));
  }
  void SetupBit(size_t offset, unsigned bit) {
    DWORD v;
    std::memcpy(&v, reinterpret_cast<BYTE*>(&job.printerData.setup) + offset, 4);
    Setup<DWORD>(offset, v | (1u << bit));
  }
  // The setup's option bit that skips blank pages (+8 bit 18), and its
  // administrator bit that counts colour and monochrome pages (+16 bit 6).
  static constexpr unsigned kSkipBlankPagesBit = 18, kColourCountingBit = 6;
  void SkipBlankPages() { S().dwOptionFlags |= 1u << kSkipBlankPagesBit; }
  void CountColourPages() { S().sAdminFlags.dwFlags |= 1u << kColourCountingBit; }
  // Print management installed and switched on.
  void PrintManagementOn() {
    S().bInstallVqpm = 1;
    S().bVqpm = 1;
  }

  void SetUp() override {
    Dm()->dmPrintQuality = 600;
    Dm()->dmYResolution = 600;
    Dm()->dmCopies = 1;
    Main<WORD>(offsetof(PDMAIN, wCopies), 1);
    Main<WORD>(offsetof(PDMAIN, Nup.wPagesPerSheet), 1);
    // The job name is the document's name, without a time stamp.
    Main<BYTE>(offsetof(PDMAIN, bJobNameOverwrite), 1);
    job.pszDocumentName = documentName.data();
    job.printerData.UseSetup();
    // Every logical page ends its sheet side unless a test says otherwise.
    job.pageState[0] |= 1u;
  }
};

}  // namespace pdltest
