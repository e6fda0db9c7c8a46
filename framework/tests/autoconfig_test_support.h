// Helpers for the auto-configuration object's tests: a printer on a network
// port, a model image with chosen header words, device options and memory
// sizes, and the tool's folder value.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model_flag_words_support.h"
#include "framework/autoconfig.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"
#include "platform/registry.h"
#include "platform/spooler.h"

namespace actest {

inline constexpr char16_t kNetPrinter[] = u"Net Laser";
inline constexpr char16_t kTcpPort[] = u"IP_192.0.2.10";
inline constexpr char16_t kToolKey[] = u"Software\\Wow6432Node\\Morvade Quel\\BIDI Support";

struct Option {
  WORD kind;
  WORD stringId;
  WORD path;
  DWORD conflicts = 0;
  DWORD requirements = 0;
};

struct Model {
  DWORD h190 = 0, h194 = 0, h198 = 1u << 16, h202 = 0, h210 = 0, h214 = 0;
  WORD wModelNumber = 0;
  WORD minRamDiskMemory = 0;  // +52
  std::vector<Option> options = {};
  std::vector<WORD> memory = {};  // section 15
  bool bMemory = true;
};

inline mdtest::ModelImage BuildImage(const Model& m) {
  mdtest::ModelImage image;
  const size_t h = image.AddHeader();
  image.Put<WORD>(h + 52, m.minRamDiskMemory);
  mdtest::PutFlagWords(image, h, m);
  image.Put<WORD>(h + 250, m.wModelNumber);
  for (size_t i = 0; i < m.options.size(); ++i) {
    const size_t at = image.Add(MD_SECTION_DEVICE_OPTION, static_cast<WORD>(i), MD_DEVICE_OPTION_SIZE);
    image.Put<WORD>(at + 12, m.options[i].kind);
    image.Put<WORD>(at + 14, m.options[i].stringId);
    image.Put<WORD>(at + 16, m.options[i].path);
    image.Put<DWORD>(at + 18, m.options[i].conflicts);
    image.Put<DWORD>(at + 22, m.options[i].requirements);
  }
  if (m.bMemory) {
    const size_t at =
        image.Add(MD_SECTION_MEMORY, 0, MD_VALUE_LIST_SIZE + static_cast<DWORD>(2 * m.memory.size()));
    image.Put<WORD>(at + 12, static_cast<WORD>(m.memory.size()));
    for (size_t i = 0; i < m.memory.size(); ++i) image.Put<WORD>(at + 14 + 2 * i, m.memory[i]);
  }
  return image;
}

// The older tool's folder value in HKLM, recorded or removed.
inline void SetToolFolder(bool on) {
  if (!on) {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kToolKey);
    return;
  }
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kToolKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  const char16_t path[] = u"C:\\Tools\\jact";
  ASSERT_EQ(RegSetValueExW(hKey, u"InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof(path)),
            ERROR_SUCCESS);
  RegCloseKey(hKey);
}

// The printer data of the tests: it counts the saves of its setup record.
class CAutoConfigPrinterData : public mdtest::CTestPrinterData {
 public:
  int nSetupSaves = 0;
  bool SavePrinterSetup() override {
    ++nSetupSaves;
    return mdtest::CTestPrinterData::SavePrinterSetup();
  }
};

// A printer on a Standard TCP/IP port (or the port given), with the tool's
// folder recorded, a setup record, a DEVMODE and a model of the test's.
class AutoConfigFixture : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    pdtest::PrinterFixture::SetUp();
    ASSERT_TRUE(zv::spooler::AddPort(kTcpPort, u"Standard TCP/IP Port", u"Standard TCP/IP Port"));
    ASSERT_TRUE(zv::spooler::AddPrinter(kNetPrinter, pdtest::kDriverName, kTcpPort));
    SetToolFolder(true);
  }
  void TearDown() override {
    pd_.reset();
    zv::spooler::DeletePrinter(std::u16string_view(kNetPrinter));
    zv::spooler::DeletePort(kTcpPort);
    SetToolFolder(false);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Net Laser\\DsDriver");
    pdtest::PrinterFixture::TearDown();
  }
  static void SetToolFolder(bool on) { actest::SetToolFolder(on); }
  // The printer-data object of the printer with the model; its setup record
  // holds the installed mask and memory size given.
  void Open(const Model& m, DWORD installed = 0, DWORD memory = 0, const char16_t* printer = kNetPrinter) {
    pd_ = std::make_unique<CAutoConfigPrinterData>();
    ASSERT_TRUE(pd_->Setup(nullptr, printer, CPrinterData::kPlatformX64, true, true, nullptr, false));
    image_ = BuildImage(m);
    pd_->UseImage(image_);
    pd_->UseDevMode(mdtest::MakeDevMode());
    pd_->UseSetup();
    pd_->setup.dwInstalledOptions = installed;
    pd_->setup.dwInstalledMemory = memory;
  }
  PRINTER_SETUP& SetupRecord() { return pd_->setup; }
  // The saves of the setup record by the printer data Open made (-1 for
  // another one).
  int SetupSaves() const {
    const auto* p = dynamic_cast<const CAutoConfigPrinterData*>(pd_.get());
    return p ? p->nSetupSaves : -1;
  }

  std::unique_ptr<mdtest::CTestPrinterData> pd_;
  mdtest::ModelImage image_;
};

}  // namespace actest
