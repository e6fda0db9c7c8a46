// A print job on an installed printer whose module records name the tests'
// own feature-set module (ZvTestFS.DLL) and PDL/render module
// (ZvTestPdl.DLL), copied into the driver folder. The fixture keeps both
// libraries loaded, so their call log outlives the jobs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/feature_set_api.h"
#include "framework/module_record.h"
#include "framework/pdl_module_api.h"
#include "framework/printer_data.h"
#include "modules/test_module_log.h"
#include "pdev_test_support.h"
#include "platform/clock.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "render/print_job.h"

namespace jobtest {

inline constexpr char kFsFile[] = "ZvTestFS.DLL";
inline constexpr char kPdlFile[] = "ZvTestPdl.DLL";
inline constexpr BYTE kPdlId = 3;

// Media-size records: index -> paper id.
inline constexpr WORD kPapers[] = {293, 1, 8, 9, 1, 9, 27};

// The render tests' model with 600-dpi resolutions and the media sizes of
// kPapers (printable area 4800 x 6800 dots at 600 dpi).
inline mdtest::ModelImage JobModel(const rtest::ModelOptions& o = {}) {
  mdtest::ModelImage image = rtest::BuildModel(o);
  for (size_t at = 0; at + sizeof(ModelDataRecord) <= image.Bytes().size();) {
    ModelDataRecord rec;
    std::memcpy(&rec, image.Bytes().data() + at, sizeof rec);
    if (rec.dwLength == 0) break;
    if (rec.wSection == MD_SECTION_RESOLUTION) {
      image.Put<SHORT>(at + 14, 600);
      image.Put<SHORT>(at + 16, 600);
    }
    at += rec.dwLength;
  }
  for (WORD i = 0; i < std::size(kPapers); ++i) {
    const size_t at = image.Add(MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE);
    image.Put<WORD>(at + 16, kPapers[i]);
    image.Put<WORD>(at + 32, 4800);  // printable width and height, portrait
    image.Put<WORD>(at + 34, 6800);
    image.Put<WORD>(at + 40, 6800);  // landscape
    image.Put<WORD>(at + 42, 4800);
  }
  return image;
}

// The job model of a colour printer (model header +190 bit 0) whose every
// quality draws in colour (resolution record +28 = 2).
inline mdtest::ModelImage ColourJobModel() {
  rtest::ModelOptions o;
  o.dwFlags190 = 1;
  mdtest::ModelImage image = JobModel(o);
  for (size_t at = 0; at + sizeof(ModelDataRecord) <= image.Bytes().size();) {
    ModelDataRecord rec;
    std::memcpy(&rec, image.Bytes().data() + at, sizeof rec);
    if (rec.dwLength == 0) break;
    if (rec.wSection == MD_SECTION_RESOLUTION) image.Put<BYTE>(at + 28, 2);
    at += rec.dwLength;
  }
  return image;
}

// A printer-data object whose connection kind and upgrade the tests steer.
class CJobPrinterData : public mdtest::CTestPrinterData {
 public:
  bool bLocal = true;
  int nUpgrades = 0;
  uint64_t sleptAtFirstUpgrade = 0;
  std::function<void()> onUpgrade;
  bool IsLocalConnection() override { return bLocal; }
  bool UpgradePrinter(bool) override {
    if (++nUpgrades == 1) sleptAtFirstUpgrade = zv::clock::SleptMilliseconds();
    if (onUpgrade) onUpgrade();
    return true;
  }
};

inline std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

class JobModuleTest : public rtest::RenderPrinterTest {
 protected:
  void SetUp() override {
    rtest::RenderPrinterTest::SetUp();
    setup.bPdlId = kPdlId;
    setup.bPdlModuleNo = 1;
    StoreSetup();
    mdtest::ModelImage image = JobModel();
    WriteModel(image);
    for (const char* file : {kFsFile, kPdlFile}) {
      const std::string host = std::string(file == kFsFile ? ZV_RENDER_TEST_FS_PATH : ZV_RENDER_TEST_PDL_PATH);
      // Written once per process: a library may stay mapped after its last
      // FreeLibrary, and rewriting its file would change it under the mapping.
      const std::u16string target = mdtest::DriverFolder() + std::u16string(file, file + std::strlen(file));
      if (!std::filesystem::exists(mdtest::HostOf(target))) mdtest::WriteFile(target, mdtest::ReadHostFile(host));
    }
    ASSERT_TRUE(pd.Setup(hPrinter, nullptr, CPrinterData::kPlatformX64, true, true, this, false));
    devmode = rtest::BuildDevMode(600, 600, 1, 0);
    pd.UseDevMode(devmode);
    for (const char* file : {kFsFile, kPdlFile}) {
      HMODULE h = LoadLibraryA(ModulePath(file).c_str());
      ASSERT_NE(h, nullptr) << file;
      auto set = reinterpret_cast<PFN_ZV_TEST_SET_LOG>(GetProcAddress(h, kZvTestSetLogExport));
      ASSERT_NE(set, nullptr);
      set(&log);
      libraries.push_back(h);
    }
  }
  void TearDown() override {
    for (HMODULE h : libraries) {
      reinterpret_cast<PFN_ZV_TEST_SET_LOG>(GetProcAddress(h, kZvTestSetLogExport))(nullptr);
      FreeLibrary(h);
    }
    rtest::RenderPrinterTest::TearDown();
  }

  static std::string ModulePath(const char* file) { return Narrow(mdtest::DriverFolder()) + file; }

  // A record for the file and class; flags 0x100 (active) plus extra; the
  // file version is the library's own.
  ModuleRecord Record(const char* file, const char* cls, DWORD dwExtraFlags = 0) {
    ModuleRecord rec{};
    rec.dwSize = kModuleRecordSize;
    std::strncpy(rec.szModuleFile, file, sizeof rec.szModuleFile - 1);
    std::strncpy(rec.szFeatureSetClass, cls, sizeof rec.szFeatureSetClass - 1);
    rec.dwFlags = kModuleFlagActive | dwExtraFlags;
    rec.ullFileVersion = pd.GetFileVersionMSLS(ModulePath(file).c_str());
    return rec;
  }
  void Put(const char* name, const ModuleRecord& rec) { ASSERT_TRUE(pd.SetModuleRegistryEntry(name, &rec)); }
  // The usual records: the main feature set, "PDL1" for the setup's PDL
  // and "Render1".
  void PutStandardRecords() {
    Put("FeatureSet1", Record(kFsFile, "CTestMainFS", kModuleFlagStandard));
    Put("PDL1", Record(kPdlFile, "CTestPdl", kPdlId));
    Put("Render1", Record(kPdlFile, "CTestRender"));
  }

  // A job bound to a spooler document of the printer (id in jobId).
  std::unique_ptr<CPrintJob> MakeJob(bool bSpooler = false) {
    PrintJobCreateInfo info{};
    info.hPrinter = hPrinter;
    if (bSpooler) {
      DOC_INFO_1W doc{const_cast<LPWSTR>(u"Job test"), nullptr, nullptr};
      jobId = StartDocPrinterW(hPrinter, 1, reinterpret_cast<BYTE*>(&doc));
      EXPECT_NE(jobId, 0u);
      info.dwJobId = jobId;
    }
    const std::u16string driverPath = mdtest::DriverFolder() + u"VQUC84RE.DLL";
    std::memcpy(info.szDriverPath, driverPath.c_str(), (driverPath.size() + 1) * sizeof(char16_t));
    return std::make_unique<CPrintJob>(&info, 2, &pd);
  }
  std::string JobFile() {
    EndDocPrinter(hPrinter);
    const std::vector<BYTE> bytes = zv::spooler::ReadJobBytes(jobId);
    return std::string(bytes.begin(), bytes.end());
  }
  // The log lines that start with the prefix, in order.
  std::vector<std::string> Calls(const std::string& prefix = "") const {
    std::vector<std::string> out;
    for (const auto& line : log)
      if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
  }
  template <typename T>
  void SetMain(size_t offset, T value) {
    std::memcpy(reinterpret_cast<BYTE*>(pd.GetMainPrivateData()) + offset, &value, sizeof(T));
  }
  template <typename T>
  T GetMain(size_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<BYTE*>(pd.GetMainPrivateData()) + offset, sizeof(T));
    return value;
  }

  CJobPrinterData pd;
  std::vector<BYTE> devmode;
  std::vector<HMODULE> libraries;
  ZvTestLog log;
  DWORD jobId = 0;
};

}  // namespace jobtest
