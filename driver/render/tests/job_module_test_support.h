// A print job on an installed printer whose module records name the tests'
// own feature-set module (ZvTestFS.DLL) and PDL/render module
// (ZvTestPdl.DLL), copied into the driver folder. The fixture keeps both
// libraries loaded, so their call log outlives the jobs.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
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
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "modules/test_module_log.h"
#include "pdev_test_support.h"
#include "platform/clock.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/wingdi_print.h"
#include "render/print_job.h"

namespace jobtest {

inline constexpr char kFsFile[] = "ZvTestFS.DLL";
inline constexpr char kPdlFile[] = "ZvTestPdl.DLL";
inline constexpr BYTE kPdlId = 3;
// The driver's own libraries: the rendering core, the user-interface
// feature library and the render module.
inline constexpr char kCoreFile[] = "VQUC84RE.DLL";
inline constexpr char kUiFeatureFile[] = "VQFS84RE.DLL";
inline constexpr char kRenderFile[] = "VQRF84RE.DLL";

// pdMain's colour mode and pages per sheet words.
inline constexpr size_t kMainColorMode = offsetof(PDMAIN, Color.wColorMode);
inline constexpr size_t kMainPagesPerSheet = offsetof(PDMAIN, Nup.wPagesPerSheet);

// Media-size records: index -> paper id.
inline constexpr WORD kPapers[] = {293, 1, 8, 9, 1, 9, 27};

// Calls edit(at) with the offset of each resolution record of the image.
template <typename Edit>
void ForEachResolutionRecord(mdtest::ModelImage& image, Edit edit) {
  for (size_t at = 0; at + sizeof(ModelDataRecord) <= image.Bytes().size();) {
    ModelDataRecord rec;
    std::memcpy(&rec, image.Bytes().data() + at, sizeof rec);
    if (rec.dwLength == 0) break;
    if (rec.wSection == MD_SECTION_RESOLUTION) edit(at);
    at += rec.dwLength;
  }
}

// The render tests' model with 600-dpi resolutions and the media sizes of
// kPapers (printable area 4800 x 6800 dots at 600 dpi).
inline mdtest::ModelImage JobModel(const rtest::ModelOptions& o = {}) {
  mdtest::ModelImage image = rtest::BuildModel(o);
  ForEachResolutionRecord(image, [&](size_t at) {
    image.Put<SHORT>(at + 14, 600);
    image.Put<SHORT>(at + 16, 600);
  });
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
  ForEachResolutionRecord(image, [&](size_t at) { image.Put<BYTE>(at + 28, 2); });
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
    CopyModuleOnce(kFsFile, ZV_RENDER_TEST_FS_PATH);
    CopyModuleOnce(kPdlFile, ZV_RENDER_TEST_PDL_PATH);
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

  // Copies a host file into the driver folder under the file name, once per
  // process: a library may stay mapped after its last FreeLibrary, and
  // rewriting its file would change it under the mapping.
  static void CopyModuleOnce(const char* file, const std::string& from) {
    const std::u16string target = mdtest::DriverFolder() + std::u16string(file, file + std::strlen(file));
    if (!std::filesystem::exists(mdtest::HostOf(target))) mdtest::WriteFile(target, mdtest::ReadHostFile(from));
  }
#ifdef ZV_MODULE_DIR
  // A library of the build, by its file name.
  static void CopyModuleOnce(const char* file) { CopyModuleOnce(file, std::string(ZV_MODULE_DIR) + "/" + file); }
#endif

  // Every quality of the model draws in colour, on a colour device, and
  // the settings ask for colour.
  void UseColour() {
    WriteModel(ColourJobModel());
    rtest::PutMain<WORD>(devmode, kMainColorMode, 1);
  }

  // A printer DC of the test printer with the job's settings.
  HDC OpenDc() {
    return CreateDCW(u"WINSPOOL", rtest::kPrinter, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
  }
  // The bytes of the spooler job.
  static std::string JobBytes(DWORD id) {
    const std::vector<BYTE> bytes = zv::spooler::ReadJobBytes(id);
    return std::string(bytes.begin(), bytes.end());
  }
  // Prints a document of the pages on a new printer DC, the log emptied once
  // the DC is made; draw(hdc, page) draws each page. Each step is expected
  // to succeed. The document's job id, 0 when no DC was made.
  int PrintOnDc(const char16_t* title, int pages, const std::function<void(HDC, int)>& draw) {
    HDC hdc = OpenDc();
    EXPECT_NE(hdc, nullptr);
    if (!hdc) return 0;
    log.clear();
    DOCINFOW doc{sizeof(DOCINFOW), title, nullptr, nullptr, 0};
    const int id = StartDocW(hdc, &doc);
    EXPECT_GT(id, 0);
    for (int p = 0; p < pages; ++p) {
      EXPECT_GT(StartPage(hdc), 0);
      if (draw) draw(hdc, p);
      EXPECT_GT(EndPage(hdc), 0);
    }
    EXPECT_GT(EndDoc(hdc), 0);
    DeleteDC(hdc);
    return id;
  }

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
