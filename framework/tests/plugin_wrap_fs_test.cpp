// The plug-in feature-set wrapper: the job's document and page events handed
// to a plug-in library built by the tests, in order and with the page number
// the helper reports; what the plug-in learns through the utility object;
// and the DEVMODE put back after the plug-in changed it in StartDoc.
#include "framework/plugin_wrap_fs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_print_job.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"

namespace {

namespace stdfs = std::filesystem;

using ConfigureFs = void (*)(DWORD, DWORD, DWORD);
using TakeLog = int (*)(char*, int);
using Counter = int (*)();

// The test plug-in's feature-set flags.
constexpr DWORD kFsAskUtil = 0x1;
constexpr DWORD kFsChangeDevMode = 0x2;
constexpr DWORD kFsWritePrivateData = 0x8;  // 8 bytes 1..8 in EndDoc phase 0
constexpr WORD kPlugInId = 42;

// A print job as far as the wrapper sees it.
struct FakeJob final : public CFakePrintJob {
  CApiPrinterData* pPrinterData = nullptr;
  int devModeChanged = 0;
  FakeJob(CApiPrinterData* p, int n) : pPrinterData(p), devModeChanged(n) {}
  CApiPrinterData* GetPrinterData() override { return pPrinterData; }
  void DevModeChanged() override { ++devModeChanged; }
};
CApiPrintJob* AsJob(FakeJob* pJob) { return pJob; }

// A printer-data object that counts DevModeChanged and answers a fixed A4
// record for the paper lookups.
class CJobPrinterData : public CPrinterData {
 public:
  int devModeChanged = 0;
  MDMediaSizeRecord media{};
  CJobPrinterData() {
    media.hdr = ModelDataRecord{MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE, MD_SIGNATURE};
    media.sWidth = 2100;
    media.sLength = 2970;
    media.sOffsetPort[0] = 50;
    media.sOffsetPort[1] = 40;
    media.wPrintablePort[0] = 4800;
    media.wPrintablePort[1] = 6800;
  }
  // Counted only: the object's own follow-up work would rewrite fields of the
  // DEVMODE that the tests compare.
  void DevModeChanged() override { ++devModeChanged; }
  ModelDataRecord* GetSourceMediaSize() override { return &media.hdr; }
  ModelDataRecord* GetDestMediaSize() override { return &media.hdr; }
};

// A DEVMODE of the current layout holding pdMain and the plug-in's block.
std::vector<BYTE> DevModeWithPlugInBlock(const std::vector<BYTE>& data) {
  std::vector<BYTE> dm = mdtest::MakeDevMode(9);
  BYTE* p = dm.data() + kDevModeWPublicSize + kMainBlockSize;
  const DWORD cb = kPrivateBlockHeaderSize + static_cast<DWORD>(data.size());
  const PrivateBlockHeader header{kPrivateBlockSignature, kBlockIdPlugIn, kPlugInId, kPrivateBlockVersion, 0, cb};
  std::memcpy(p, &header, sizeof(header));
  std::memcpy(p + sizeof(header), data.data(), data.size());
  return dm;
}

class PlugInWrapFSTest : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    pdtest::PrinterFixture::SetUp();
    const std::u16string path = zv::spooler::DriverDirectory() + u"\\ZvSdkPlugIn.DLL";
    stdfs::copy_file(ZV_FW_SDKPLUGIN_PATH, zv::fs::ToHostPath(path), stdfs::copy_options::overwrite_existing);
    module_ = LoadLibraryW(path.c_str());
    ASSERT_NE(module_, nullptr) << zv::loader::LastLoadError();
    getClass_ = reinterpret_cast<PFN_GETCLASS>(GetProcAddress(module_, kExportGetClass));
    configure_ = reinterpret_cast<ConfigureFs>(GetProcAddress(module_, "ZvSdkTestConfigureFeatureSet"));
    takeLog_ = reinterpret_cast<TakeLog>(GetProcAddress(module_, "ZvSdkTestTakeLog"));
    live_ = reinterpret_cast<Counter>(GetProcAddress(module_, "ZvSdkTestLiveObjects"));
    ASSERT_TRUE(getClass_ && configure_ && takeLog_ && live_);
    Log();  // start from an empty log
  }
  void TearDown() override {
    if (module_) {
      if (configure_) configure_(kPlugInSdkVersion, 0, 0);
      FreeLibrary(module_);
    }
    pdtest::PrinterFixture::TearDown();
  }

  // A wrapper around a new plug-in feature set, attached to job_.
  std::unique_ptr<CPlugInWrapFS> MakeWrapper(DWORD dwVersion, DWORD dwFlags, DWORD dwResult = 0) {
    configure_(dwVersion, dwFlags, dwResult);
    CApiPlugInFeatureSet_110* pPlugIn = CreatePlugInFeatureSet(getClass_);
    EXPECT_NE(pPlugIn, nullptr);
    auto wrap = std::make_unique<CPlugInWrapFS>();
    wrap->AttachPlugIn(pPlugIn);
    wrap->SetIndex(3);
    wrap->SetPrintJob(AsJob(&job_));
    return wrap;
  }

  std::string Log() {
    const int cb = takeLog_(nullptr, 0);
    std::string text(static_cast<size_t>(cb) + 1, '\0');
    takeLog_(text.data(), cb + 1);
    text.resize(static_cast<size_t>(cb));
    return text;
  }

  // All three phases of one event.
  template <typename F>
  static void Phases(F f) {
    for (DWORD phase = 0; phase < 3; ++phase) f(phase);
  }

  HMODULE module_ = nullptr;
  PFN_GETCLASS getClass_ = nullptr;
  ConfigureFs configure_ = nullptr;
  TakeLog takeLog_ = nullptr;
  Counter live_ = nullptr;
  CJobPrinterData pd_;
  FakeJob job_{&pd_, 0};
};

TEST_F(PlugInWrapFSTest, RelaysTheDocumentAndPageEventsInOrderWithPageNumbers) {
  auto wrap = MakeWrapper(kPlugInSdkVersion, 0, 77);
  EXPECT_EQ(Log(), "SetHelper\n");
  EXPECT_EQ(wrap->GetIndex(), 3);
  EXPECT_TRUE(wrap->IsKind(10));
  EXPECT_FALSE(wrap->IsKind(2));
  EXPECT_FALSE(wrap->IsKind(0));
  const LONG* pTable = wrap->GetEventTable();
  ASSERT_NE(pTable, nullptr);
  const std::vector<LONG> table(pTable, pTable + kFsEventCount * kFsPhaseCount);
  std::vector<LONG> expected(kFsEventCount * kFsPhaseCount, 0);
  const LONG rows[4][3] = {{5000, 1000, 5000}, {5000, 1000, 5000}, {5000, 1000, 5000}, {9999, 1000, 1}};
  for (int e = 0; e < 4; ++e)
    for (int p = 0; p < 3; ++p) expected[e * 3 + p] = rows[e][p];
  EXPECT_EQ(table, expected);

  // The plug-in's results come back unchanged.
  Phases([&](DWORD p) { EXPECT_EQ(wrap->StartDoc(p), 77u); });
  EXPECT_EQ(Log(), "StartDoc 0 page 0\nStartDoc 1 page 0\nStartDoc 2 page 0\n");

  // Pages without a number, then one that sets it (bit 39), then one after it.
  const ULONGLONG pageWords[] = {0, 0, 0, (1ull << 39) | 7, 0};
  for (ULONGLONG word : pageWords) {
    Phases([&](DWORD p) { EXPECT_EQ(wrap->StartPage(p, word), 77u); });
    Phases([&](DWORD p) { EXPECT_EQ(wrap->EndPage(p, 0), 77u); });
  }
  Phases([&](DWORD p) { EXPECT_EQ(wrap->EndDoc(p), 77u); });
  std::string want;
  for (const char* page : {"1", "2", "3", "7", "8"}) {
    for (const char* event : {"StartPage", "EndPage"})
      for (const char* phase : {"0", "1", "2"}) want += std::string(event) + " " + phase + " page " + page + "\n";
  }
  for (const char* phase : {"0", "1", "2"}) want += std::string("EndDoc ") + phase + " page 8\n";
  EXPECT_EQ(Log(), want);
  EXPECT_EQ(wrap->GetPageInfo()->dwReserved, 0u);

  // Drawing events are not the plug-in's.
  EXPECT_EQ(wrap->TextOut(1, nullptr), 0u);
  EXPECT_EQ(Log(), "");
  wrap.reset();
  EXPECT_EQ(live_(), 0) << "the plug-in's feature set is released through its free routine";
}

TEST_F(PlugInWrapFSTest, ForwardReachesOnlyPlugInsAboveLevel110) {
  for (DWORD level : {110u, 111u, 122u}) {
    SCOPED_TRACE(level);
    auto wrap = MakeWrapper(level, 0);
    Log();
    EXPECT_TRUE(wrap->ForwardToPlugIn(1, 2, 3, nullptr));
    EXPECT_EQ(Log(), level > 110 ? "Forward 1 2 3\n" : "");
  }
  EXPECT_EQ(live_(), 0);
}

// The PDL modules' job-control hook hands the PDL class, the phase and the
// reserved number on (never the main block), only to plug-ins above 110.
TEST_F(PlugInWrapFSTest, JobControlReachesOnlyPlugInsAboveLevel110) {
  const BYTE main[16] = {0xAA};
  for (DWORD level : {110u, 111u, 122u}) {
    SCOPED_TRACE(level);
    auto wrap = MakeWrapper(level, 0);
    Log();
    EXPECT_TRUE(wrap->SendJobControl(3, main, 1, 0xFFFFFFFFu));
    EXPECT_TRUE(wrap->SendJobControl(0, nullptr, 2, 0xFFFFFFFFu));
    EXPECT_EQ(Log(), level > 110 ? "Forward 3 1 4294967295\nForward 0 2 4294967295\n" : "");
  }
  EXPECT_EQ(live_(), 0);
}

TEST_F(PlugInWrapFSTest, HelperPermissionsFollowEventAndPhase) {
  auto wrap = MakeWrapper(kPlugInSdkVersion, 0);
  struct Step {
    const char* name;
    std::function<void()> call;
    bool mayBegin, mayDraw;
  };
  const Step steps[] = {
      {"StartDoc 0", [&] { wrap->StartDoc(0); }, false, false},
      {"StartDoc 1", [&] { wrap->StartDoc(1); }, true, false},
      {"StartDoc 2", [&] { wrap->StartDoc(2); }, true, false},
      {"StartPage 0", [&] { wrap->StartPage(0, 0); }, true, false},
      {"StartPage 1", [&] { wrap->StartPage(1, 0); }, false, false},
      {"StartPage 2", [&] { wrap->StartPage(2, 0); }, false, true},
      {"EndPage 0", [&] { wrap->EndPage(0, 0); }, false, true},
      {"EndPage 1", [&] { wrap->EndPage(1, 0); }, false, false},
      {"EndPage 2", [&] { wrap->EndPage(2, 0); }, true, false},
      {"EndDoc 2", [&] { wrap->EndDoc(2); }, true, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.call();
    EXPECT_EQ(wrap->MayBeginPage(), s.mayBegin);
    EXPECT_EQ(wrap->MayDraw(), s.mayDraw);
  }
}

TEST_F(PlugInWrapFSTest, PlugInReadsTheJobThroughTheUtilityObject) {
  ASSERT_TRUE(pd_.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  const std::vector<BYTE> dm = DevModeWithPlugInBlock({10, 20, 30, 40, 50});
  ASSERT_TRUE(pd_.SetCurrentDevModeWForTest(dm.data(), dm.size()));
  auto wrap = MakeWrapper(kPlugInSdkVersion, kFsAskUtil);
  Log();
  wrap->StartDoc(1);
  EXPECT_EQ(Log(),
            "StartDoc 1 page 0\n"
            "PrinterNameA Office Laser\n"
            "DriverNameA Morvade AB-1234 DN\n"
            "PrinterNameW Office Laser\n"
            "DriverNameW Morvade AB-1234 DN\n"
            "DevMode paper 9 orientation 1\n"
            "SourcePaper 210.0x297.0+5.0,4.0/4800,6800\n"
            "DestPaper 210.0x297.0+5.0,4.0/4800,6800\n"
            "PrivateData 5 10 20 30 40\n");

  // A new utility object after the settings changed: the plug-in reads the
  // paper afresh.
  pd_.media.sWidth = 1480;
  pd_.media.sLength = 2100;
  wrap->DevModeChanged();
  wrap->StartDoc(1);
  EXPECT_NE(Log().find("SourcePaper 148.0x210.0"), std::string::npos);
}

TEST_F(PlugInWrapFSTest, DevModeChangedInStartDocIsPutBackAndAnnounced) {
  const std::vector<BYTE> dm = DevModeWithPlugInBlock({10, 20, 30, 40});
  ASSERT_TRUE(pd_.SetCurrentDevModeWForTest(dm.data(), dm.size()));
  auto wrap = MakeWrapper(kPlugInSdkVersion, kFsChangeDevMode);
  Log();
  const auto* pBefore = reinterpret_cast<const BYTE*>(pd_.GetDevModeW());
  ASSERT_NE(pBefore, nullptr);
  const std::vector<BYTE> before(pBefore, pBefore + pd_.GetDevModeSizeW());
  wrap->StartDoc(0);
  EXPECT_EQ(Log(), "StartDoc 0 page 0\nchanged DevMode\n");
  ASSERT_NE(pd_.GetDevModeW(), nullptr);
  const auto* pAfter = reinterpret_cast<const BYTE*>(pd_.GetDevModeW());
  for (size_t i = 0; i < before.size(); ++i)
    ASSERT_EQ(pAfter[i], before[i]) << "the DEVMODE is as before the event; first difference at " << i;
  EXPECT_EQ(pd_.devModeChanged, 1);
  EXPECT_EQ(job_.devModeChanged, 1);

  // Changes outside StartDoc stay.
  configure_(kPlugInSdkVersion, kFsWritePrivateData, 0);
  wrap->EndDoc(0);
  EXPECT_EQ(Log(), "EndDoc 0 page 0\nSetPlugInPrivateData yes\n");
  const PrivateBlockHeader* pBlock = pd_.FindPrivateBlock(kBlockIdPlugIn, kPlugInId);
  ASSERT_NE(pBlock, nullptr);
  ASSERT_EQ(pBlock->dwSize, kPrivateBlockHeaderSize + 8);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(pBlock)[kPrivateBlockHeaderSize + 7], 8);
}

TEST_F(PlugInWrapFSTest, WithoutAJobThereIsNoUtilityObjectAndNothingBreaks) {
  configure_(kPlugInSdkVersion, kFsAskUtil | kFsChangeDevMode, 0);
  CPlugInWrapFS wrap;
  wrap.AttachPlugIn(CreatePlugInFeatureSet(getClass_));
  Log();
  wrap.StartDoc(0);
  wrap.StartDoc(1);
  EXPECT_EQ(Log(), "StartDoc 0 page 0\nStartDoc 1 page 0\nno util\n");
  EXPECT_EQ(job_.devModeChanged, 0);
}

}  // namespace
