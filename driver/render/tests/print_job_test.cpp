// The print job: its spooler binding and job information, the driver name
// it keeps, the slot order of its interface and the queue of font
// downloads held until the job starts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

#include "platform/clock.h"
#include "framework/printer_data_api.h"
#include "platform/spooler.h"
#include "render/print_job.h"
#include "vtable_slots.h"

namespace {

constexpr char16_t kPrinter[] = u"ZV Render Job Printer";

class PrintJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"ZV Job Driver", u"VQUC84RE.DLL", u"A.XML", u"VQUU84RE.DLL", {}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, u"ZV Job Driver", u"LPT1:"));
    ASSERT_TRUE(OpenPrinterW(kPrinter, &h_, nullptr));
  }
  void TearDown() override {
    ClosePrinter(h_);
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
  }
  static PrintJobCreateInfo Info(HANDLE h, DWORD id, const char16_t* driver) {
    PrintJobCreateInfo info{};
    info.hPrinter = h;
    info.dwJobId = id;
    std::memcpy(info.szDriverName, driver, std::char_traits<char16_t>::length(driver) * 2);
    return info;
  }
  zv::clock::ScopedManualClock clock_;  // the job's waits for feature sets cost no time
  HANDLE h_ = nullptr;
};

TEST_F(PrintJobTest, BindingDriverNameAndJobInformation) {
  std::u16string doc = u"Quarterly";
  DOC_INFO_1W di{doc.data(), nullptr, nullptr};
  const DWORD id = StartDocPrinterW(h_, 1, reinterpret_cast<LPBYTE>(&di));
  ASSERT_NE(id, 0u);
  PrintJobCreateInfo info = Info(h_, id, u"ZV Job Driver,3,Windows x64");
  CPrintJob job(&info, 2, nullptr);
  EXPECT_EQ(std::u16string(job.GetDriverName()), u"ZV Job Driver");
  EXPECT_EQ(job.GetPrinterHandleRef()->hPrinter, h_);
  EXPECT_EQ(job.GetPrinterHandleRef()->dwJobId, id);
  EXPECT_EQ(job.GetPrinterHandleRef()->qwReserved, 0u);

  ASSERT_TRUE(EndPagePrinter(h_));
  JOB_INFO_1W* one = job.GetJobInfo1();
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(std::u16string(one->pDocument), doc);
  EXPECT_EQ(one->TotalPages, 1u);
  JOB_INFO_2W* two = job.GetJobInfo2();
  ASSERT_NE(two, nullptr);
  EXPECT_TRUE(two->Status & JOB_STATUS_SPOOLING);
  EndDocPrinter(h_);

  // A job the spooler does not know: none, and the previous answer is gone.
  ASSERT_TRUE(SetJobW(h_, id, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_EQ(job.GetJobInfo1(), nullptr);
  CPrintJob unbound(nullptr, 2, nullptr);
  EXPECT_EQ(unbound.GetJobInfo2(), nullptr);
}

// The printer-data object of a universal driver reads the printer's
// information afresh; the driver's name says which one it is.
TEST_F(PrintJobTest, UniversalDriverStateFollowsTheDriverName) {
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"ZV Universal Job Driver", u"VQUC84RE.DLL", u"A.XML", u"VQUU84RE.DLL", {}));
  constexpr char16_t kUniversalPrinter[] = u"ZV Render Universal Printer";
  zv::spooler::DeletePrinter(std::u16string_view(kUniversalPrinter));
  ASSERT_TRUE(zv::spooler::AddPrinter(kUniversalPrinter, u"ZV Universal Job Driver", u"LPT1:"));
  HANDLE hUniversal = nullptr;
  ASSERT_TRUE(OpenPrinterW(kUniversalPrinter, &hUniversal, nullptr));
  for (const auto& [h, driver, state] : {std::tuple{hUniversal, u"ZV Universal Job Driver,3,Windows x64", 1},
                                         std::tuple{h_, u"ZV Job Driver,3,Windows x64", 0}}) {
    SCOPED_TRACE(state);
    PrintJobCreateInfo info = Info(h, 0, driver);
    CPrintJob job(&info, 2, nullptr);
    ASSERT_NE(job.GetPrinterData(), nullptr);
    EXPECT_EQ(job.GetPrinterData()->GetUniversalDriverFlag(), state);
  }
  ClosePrinter(hUniversal);
  zv::spooler::DeletePrinter(std::u16string_view(kUniversalPrinter));
}

TEST_F(PrintJobTest, SmallOperationsKeepTheirValues) {
  CPrintJob job(nullptr, 3, nullptr);
  EXPECT_EQ(job.GetPlatform(), 3u);
  EXPECT_EQ(*job.GetPageState(), 0x13u);
  EXPECT_FLOAT_EQ(job.GetPageTransform()->fScale, 1.0f);
  EXPECT_FALSE(job.IsPageTransformed());
  job.GetPageTransform()->dwFlags = kPageTransformOffset;
  EXPECT_TRUE(job.IsPageTransformed());
  EXPECT_EQ(job.SetPassThroughMode(3) & kJobFlagPassThrough, kJobFlagPassThrough);
  EXPECT_EQ(job.GetPassThroughMode(), 1u);
  job.SetPassThroughMode(2);
  EXPECT_EQ(job.GetPassThroughMode(), 0u);
  EXPECT_EQ(job.SetDryReplay(0x1FF), 0xFF);
  auto* surface = reinterpret_cast<CObjBitmap*>(uintptr_t{0x4000});
  job.SetOverrideSurface(surface);
  EXPECT_EQ(job.GetTargetSurface(), surface);
  job.SetOverrideSurface(nullptr);
  EXPECT_EQ(job.GetTargetSurface(), job.GetPageSurface());
}

// Modules call the job by position: a few fixed points of the table.
TEST_F(PrintJobTest, InterfaceSlotsStayInPlace) {
  CPrintJob job(nullptr, 2, nullptr);
  auto vtable = *reinterpret_cast<void* const* const*>(&job);
  using zv::test::SlotOf;
  EXPECT_EQ(SlotOf(&CApiPrintJob::WritePrinterData), 2u);
  EXPECT_EQ(SlotOf(&CApiPrintJob::GetPrinterData), 18u);
  EXPECT_EQ(SlotOf(&CApiPrintJob::CreateBitmapObject), 30u);
  EXPECT_EQ(SlotOf(&CApiPrintJob::GetTaggedData), 48u);
  EXPECT_EQ(SlotOf(&CApiPrintJob::GetMonoPageCount), static_cast<size_t>(kApiPrintJobOperationCount));
  EXPECT_NE(vtable, nullptr);
}

TEST_F(PrintJobTest, QueuedFontDownloadOwnsItsFile) {
  CPrintJob job(nullptr, 2, nullptr);
  {
    std::vector<BYTE> record = {1, 2, 3, 4, 5};
    FontDownloadEvent e{reinterpret_cast<CApiObjFont*>(uintptr_t{0x10}), 5, record.data()};
    job.DispatchDownloadTpdlFont(&e);
  }  // the record is gone
  ASSERT_EQ(job.QueuedFontDownloads().size(), 1u);
  const auto& q = *job.QueuedFontDownloads()[0];
  EXPECT_EQ(q.event.pFile, q.file.data());
  EXPECT_EQ(std::vector<BYTE>(q.event.pFile, q.event.pFile + q.event.cbFile), (std::vector<BYTE>{1, 2, 3, 4, 5}));
}

// The job's replayed fonts end with a started page unless a queued download
// refers to them; glyphs and TrueType fonts end with every page; the job
// interface finds them until then.
TEST_F(PrintJobTest, FontsOfQueuedDownloadsOutliveThePage) {
  CPrintJob job(nullptr, 2, nullptr);
  CObjFont* queued = job.AddFontObject(nullptr);
  CObjFont* other = job.AddFontObject(nullptr);
  ASSERT_TRUE(queued && other);
  queued->GetFontInfo()->dwFontId = 1;
  other->GetFontInfo()->dwFontId = 2;
  job.AddGlyphObject(nullptr)->GetGlyphHeader(0)->dwFontId = 1;
  job.AddTtfObject(nullptr)->SetName(5, u"T");
  CApiPrintJob& api = job;
  EXPECT_NE(api.FindGlyphObject(1, 0), nullptr);
  EXPECT_NE(api.FindTtfObject(5), nullptr);
  CApiObjFont* made = api.CreateFontObject(1);
  ASSERT_NE(made, nullptr);

  BYTE file[] = {1, 2};
  FontDownloadEvent e{queued, sizeof(file), file};
  job.DispatchDownloadTpdlFont(&e);
  ASSERT_EQ(job.QueuedFontDownloads().size(), 1u);
  job.JobStartPage(1);
  job.JobEndPage(0);
  EXPECT_EQ(job.FindFontObject(1), queued);
  EXPECT_EQ(job.FindFontObject(2), nullptr);
  EXPECT_EQ(api.FindGlyphObject(1, 0), nullptr);
  EXPECT_EQ(api.FindTtfObject(5), nullptr);
  EXPECT_EQ(job.DrawingObjects().PooledCount(), 0u);
}

}  // namespace
