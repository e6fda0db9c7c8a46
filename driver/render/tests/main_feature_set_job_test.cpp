// The job's main feature set, made by the user-interface feature library
// (VQFS84RE, record class "CMainFeatureSet", the library in the driver
// folder), driven by the print job with the tests' recording PDL module: the
// order of the PDL calls of a document in vector mode, what raster mode sends
// instead of the drawing, and a job whose record names no main feature set
// that the library makes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "job_module_test_support.h"
#include "user_driver_test_support.h"
#include "framework/draw_events.h"
#include "platform/wingdi_print.h"

namespace {

using Lines = std::vector<std::string>;

using jobtest::kMainPagesPerSheet;
using jobtest::kUiFeatureFile;

constexpr char kMainClass[] = "CMainFeatureSet";
constexpr DWORD kPageStateSheetBreak = 0x8;

// The calls of the start and the end of page n, as the PDL module logs them:
// the page number of the page descriptor (its low half) and the hooks' page
// number; the end-of-page value 0.
Lines PageStart(int n, int nDescriptor) {
  const std::string p = std::to_string(n);
  return {"Pdl.EmitStartPage(1," + std::to_string(nDescriptor) + ")", "Pdl.NotifyPlugInDraw(1," + p + ")", "Pdl.NotifyPlugInDraw3(0," + p + ")"};
}
Lines PageEnd(int n, bool bPhase0End = true) {
  const std::string p = std::to_string(n);
  Lines out;
  if (bPhase0End) out.push_back("Pdl.EmitEndPage(0,0)");
  for (const std::string& line : {"Pdl.NotifyPlugInDraw(2," + p + ")", "Pdl.NotifyPlugInDraw3(1," + p + ")",
                                  std::string("Pdl.EmitEndPage(1,0)")})
    out.push_back(line);
  return out;
}
// A zeroed drawing record, large enough for any event's record (the main
// feature set drops events without one).
struct AnyRecord {
  alignas(16) BYTE bytes[1024] = {};
};
static_assert(sizeof(TextOutEvent) <= sizeof(AnyRecord) && sizeof(StretchBltEvent) <= sizeof(AnyRecord) &&
              sizeof(BitBltEvent) <= sizeof(AnyRecord) && sizeof(PatBltEvent) <= sizeof(AnyRecord) &&
              sizeof(LineToEvent) <= sizeof(AnyRecord) && sizeof(FillRectEvent) <= sizeof(AnyRecord) &&
              sizeof(FillPathEvent) <= sizeof(AnyRecord) && sizeof(StrokePathEvent) <= sizeof(AnyRecord) &&
              sizeof(StrokeAndFillPathEvent) <= sizeof(AnyRecord) && sizeof(ScanLinesEvent) <= sizeof(AnyRecord));

Lines Join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

class MainFeatureSetJobTest : public jobtest::JobModuleTest {
 protected:
  void SetUp() override {
    jobtest::JobModuleTest::SetUp();
    if (HasFatalFailure()) return;
    CopyModuleOnce(kUiFeatureFile);
    Put("PDL1", Record(jobtest::kPdlFile, "CTestPdl", jobtest::kPdlId));
    Put("Render1", Record(jobtest::kPdlFile, "CTestRender"));
  }
  void UseMainFeatureSet() { Put("FeatureSet1", Record(kUiFeatureFile, kMainClass, kModuleFlagStandard)); }
  // A job whose main feature set is the library's, with its modules bound
  // and the log emptied.
  std::unique_ptr<CPrintJob> BoundJob() {
    UseMainFeatureSet();
    auto job = MakeJob();
    job->DevModeChanged();
    log.clear();
    return job;
  }

  // A one-page document after the settings change, the log emptied first.
  void PrintOnePage(CPrintJob& job) {
    log.clear();
    job.DevModeChanged();
    job.JobStartDoc(0);
    job.JobStartPage(1);
    job.JobEndPage(0);
    job.JobEndDoc();
  }

  // The PDL calls of the document after the job's modules are bound, without
  // the object's own life-cycle lines.
  Lines PdlCalls() const {
    Lines out;
    for (const std::string& line : Calls("Pdl."))
      if (line != "Pdl.~" && line != "Pdl.SetPrintJob" && line != "Pdl.DevModeChanged" &&
          line.rfind("Pdl.SetPdlIndex", 0) != 0)
        out.push_back(line);
    return out;
  }
};

TEST_F(MainFeatureSetJobTest, DocumentAndPagesReachThePdlObjectInTheirOrder) {
  auto job = BoundJob();
  job->JobStartDoc(0);
  job->JobStartPage(1);
  AnyRecord fill, line;
  job->NotifyFeatureSets(kFsEventFillRect, fill.bytes);
  job->JobEndPage(0);
  job->JobStartPage(2);
  job->NotifyFeatureSets(kFsEventLineTo, line.bytes);
  job->JobEndPage(0);
  job->JobEndDoc();
  EXPECT_EQ(PdlCalls(), Join({{"Pdl.PrepareStartDoc()", "Pdl.EmitStartDoc(1)"},
                              PageStart(1, 1),
                              {"Pdl.EmitFillRect(1)"},
                              PageEnd(1),
                              PageStart(2, 2),
                              {"Pdl.EmitLineTo(1)"},
                              PageEnd(2),
                              {"Pdl.EmitEndDoc(1)"}}));
}

// A pending sheet break takes the place of the phase-0 end of page: the page
// ends in phase 1 only, and the sheet is ended in the job's page state.
TEST_F(MainFeatureSetJobTest, NoPhaseZeroEndOfPageWhileASheetBreakIsPending) {
  auto job = BoundJob();
  job->JobStartDoc(0);
  job->JobStartPage(1);
  job->JobEndPage(0);
  job->JobStartPage(2);
  *job->GetPageState() = (*job->GetPageState() & ~0x3u) | kPageStateSheetBreak;
  job->JobEndPage(0);
  EXPECT_EQ(*job->GetPageState() & (kPageStateSheetBreak | 0x3u), 0x3u);
  job->JobStartPage(3);
  job->JobEndPage(0);
  job->JobEndDoc();
  EXPECT_EQ(PdlCalls(), Join({{"Pdl.PrepareStartDoc()", "Pdl.EmitStartDoc(1)"},
                              PageStart(1, 1),
                              PageEnd(1),
                              PageStart(2, 2),
                              PageEnd(2, false),
                              PageStart(3, 3),
                              PageEnd(3),
                              {"Pdl.EmitEndDoc(1)"}}));
}

// The end of the document closes the security hook's page only for a sheet
// still pending; a page that was started and never ended has none.
TEST_F(MainFeatureSetJobTest, APageStillOpenAtTheEndOfTheDocumentGetsNoEndOfPageCalls) {
  auto job = BoundJob();
  job->JobStartDoc(0);
  job->JobStartPage(1);
  job->JobEndDoc();
  EXPECT_EQ(PdlCalls(), Join({{"Pdl.PrepareStartDoc()", "Pdl.EmitStartDoc(1)"}, PageStart(1, 1), {"Pdl.EmitEndDoc(1)"}}));
}

// The document replay's planning pass (a dry replay) gets the document and
// page calls without the hooks and the job-start hook.
TEST_F(MainFeatureSetJobTest, APlanningPassLeavesOutTheHooks) {
  auto job = BoundJob();
  job->SetDryReplay(1);
  job->JobStartDoc(0);
  job->JobStartPage(1);
  job->JobEndPage(0);
  job->JobStartPage(2);
  job->JobEndDoc();
  EXPECT_EQ(PdlCalls(), (Lines{"Pdl.EmitStartDoc(1)", "Pdl.EmitStartPage(1,1)", "Pdl.EmitEndPage(0,0)",
                               "Pdl.EmitEndPage(1,0)", "Pdl.EmitStartPage(1,2)", "Pdl.EmitEndDoc(1)"}));
}

// Every drawing and data event goes to its PDL operation in vector mode; in
// raster mode none does: the drawing goes to the render object, pass-through
// data and font downloads are refused, and the end of the page sends the
// page bitmap (8-bit grey here, 6800 rows) as 27 halftoned strips between
// the page's hooks.
TEST_F(MainFeatureSetJobTest, DrawingAndDataEventsGoToThePdlObjectInVectorModeOnly) {
  struct Event {
    int event;
    const char* call;
  };
  const Event events[] = {
      {kFsEventTextOut, "Pdl.EmitTextOut(1)"},
      {kFsEventStretchBlt, "Pdl.EmitStretchBlt(1)"},
      {kFsEventBitBlt, "Pdl.EmitBitBlt(1)"},
      {kFsEventPatBlt, "Pdl.EmitPatBlt(1)"},
      {kFsEventLineTo, "Pdl.EmitLineTo(1)"},
      {kFsEventFillRect, "Pdl.EmitFillRect(1)"},
      {kFsEventFillPath, "Pdl.EmitFillPath(1)"},
      {kFsEventStrokePath, "Pdl.EmitStrokePath(1)"},
      {kFsEventStrokeAndFillPath, "Pdl.EmitStrokeAndFillPath(1)"},
      {kFsEventPassThrough, "Pdl.EmitPassThrough(1)"},
      {kFsEventDownloadTpdlFont, "Pdl.EmitDownloadTpdlFont(1)"},
      {kFsEventScanLines, "Pdl.EmitScanLines(1)"},
  };
  UseMainFeatureSet();
  for (bool raster : {false, true}) {
    SCOPED_TRACE(raster ? "raster" : "vector");
    auto job = MakeJob();
    PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
    ASSERT_NE(pSetup, nullptr);
    pSetup->dwRasterFlags = raster ? 1 : 0;
    // One page per sheet: the job sizes its page bitmap to the page.
    SetMain<WORD>(kMainPagesPerSheet, 1);
    job->DevModeChanged();
    job->JobStartDoc(0);
    job->JobStartPage(1);
    log.clear();
    Lines expected;
    for (const Event& e : events) {
      AnyRecord record;
      job->NotifyFeatureSets(e.event, record.bytes);
      if (!raster) expected.push_back(e.call);
    }
    EXPECT_EQ(PdlCalls(), expected);
    log.clear();
    job->JobEndPage(0);
    job->JobEndDoc();
    Lines end = PageEnd(1);
    if (raster) {
      Lines strips;
      for (int n = 0; n < 27; ++n)
        for (const char* line : {"Pdl.SetBrightnessContrast(0,0)", "Pdl.EmitBitBlt(1)"}) strips.push_back(line);
      end.insert(end.begin() + 2, strips.begin(), strips.end());
    }
    EXPECT_EQ(PdlCalls(), Join({end, {"Pdl.EmitEndDoc(1)"}}));
  }
}

// A document printed on a printer DC: the graphics engine's calls reach the
// PDL object between the start and the end of their page.
TEST_F(MainFeatureSetJobTest, APrintedDocumentDrawsThroughThePdlObjectPageByPage) {
  CopyModuleOnce(jobtest::kCoreFile);
  UseMainFeatureSet();
  utest::SetDefaultDevMode(hPrinter);
  PrintOnDc(u"Vector pages", 2, [](HDC hdc, int p) {
    const RECT r{100, 100 + 200 * p, 900, 300 + 200 * p};
    FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    MoveToEx(hdc, 100, 1000, nullptr);
    LineTo(hdc, 2000, 1500);
  });
  // The page calls in their order, with the drawing between them.
  Lines pages, drawing;
  bool bInPage = false;
  for (const std::string& line : PdlCalls()) {
    const bool bDrawing = line.rfind("Pdl.EmitStartPage", 0) != 0 && line.rfind("Pdl.EmitEndPage", 0) != 0 &&
                          line.rfind("Pdl.Emit", 0) == 0 && line.rfind("Pdl.EmitStartDoc", 0) != 0 &&
                          line.rfind("Pdl.EmitEndDoc", 0) != 0;
    if (!bDrawing) {
      pages.push_back(line);
      if (line.rfind("Pdl.NotifyPlugInDraw3(0", 0) == 0) bInPage = true;
      if (line == "Pdl.EmitEndPage(0,0)") bInPage = false;
      continue;
    }
    EXPECT_TRUE(bInPage) << line;
    drawing.push_back(line);
  }
  // Pages that do not come from a planned page order carry 0 in their
  // descriptor.
  EXPECT_EQ(pages, Join({{"Pdl.PrepareStartDoc()", "Pdl.EmitStartDoc(1)"},
                         PageStart(1, 0),
                         PageEnd(1),
                         PageStart(2, 0),
                         PageEnd(2),
                         {"Pdl.EmitEndDoc(1)"}}));
  EXPECT_GE(drawing.size(), 4u);
}

// The job's main feature set is the one the library makes for the record's
// class; it is the job's only feature set.
TEST_F(MainFeatureSetJobTest, TheLibrarysMainFeatureSetIsTheJobsMainFeatureSet) {
  UseMainFeatureSet();
  auto job = MakeJob();
  CPointerArray<CApiCommonFeatureSet*>* pList = job->GetFeatureSets();
  ASSERT_EQ(pList->GetCount(), 1);
  CApiCommonFeatureSet* pMain = *pList->GetAt(0);
  ASSERT_NE(pMain, nullptr);
  EXPECT_TRUE(pMain->IsKind(kFeatureSetKindMain));
  EXPECT_EQ(pMain->GetIndex(), 1);
  EXPECT_NE(dynamic_cast<CApiMainFeatureSet*>(pMain), nullptr);
  PrintOnePage(*job);
  EXPECT_EQ(PdlCalls(), Join({{"Pdl.PrepareStartDoc()", "Pdl.EmitStartDoc(1)"},
                              PageStart(1, 1),
                              PageEnd(1),
                              {"Pdl.EmitEndDoc(1)"}}));
}

// Without a main feature set from the library the job has none and a
// document reaches the PDL object not at all: the stand-in's former class
// name, and its former library, which the driver no longer has.
TEST_F(MainFeatureSetJobTest, WithoutTheLibrarysMainFeatureSetTheJobHasNone) {
  struct Case {
    const char* file;
    const char* cls;
  };
  for (const Case& c : {Case{kUiFeatureFile, "CStandInMainFS"}, Case{"ZvStandInFS.DLL", kMainClass}}) {
    SCOPED_TRACE(std::string(c.file) + " " + c.cls);
    ModuleRecord rec = Record(kUiFeatureFile, c.cls, kModuleFlagStandard);
    std::strncpy(rec.szModuleFile, c.file, sizeof rec.szModuleFile - 1);
    Put("FeatureSet1", rec);
    auto job = MakeJob();
    EXPECT_EQ(job->GetFeatureSets()->GetCount(), 0);
    PrintOnePage(*job);
    EXPECT_EQ(PdlCalls(), Lines{});
  }
}

}  // namespace
