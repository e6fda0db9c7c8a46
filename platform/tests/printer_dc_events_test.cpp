// A printer DC's document events: the driver's configuration library is
// asked for its filter on the all-ones DC, then called for the events it
// lists around the engine's own steps, in the order Windows calls them; the
// DEVMODE it hands back at creation and reset is the one the PDEV gets, and
// an event that fails fails the call with the library's last error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/winddiui.h"
#include "platform/wingdi_print.h"
#include "recording_driver.h"

namespace {

constexpr char16_t kDriver[] = u"Event Driver";
constexpr char16_t kPrinter[] = u"Event Printer";

using recording_driver::PFN_TAKE;
using PFN_EVENTS = void (*)(const DWORD*, size_t, BOOL, int, DWORD);

// Each test installs a driver that writes a line for every hook and event it receives. The
// driver's ZvTestDrvEvents export sets how its library answers: the events the filter lists, their
// count, whether the filter answers at all, the event that should fail, and the error that failure
// leaves.
class PrinterDcEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The driver file is its own configuration library.
    module_ = recording_driver::Install(kDriver, kPrinter, u"ZvTestDrv.DLL");
    // A failed ASSERT here skips the test body, but TearDown still runs, so the handles and
    // pointers start as null and are tested there.
    ASSERT_NE(module_, nullptr);
    take_ = reinterpret_cast<PFN_TAKE>(GetProcAddress(module_, "ZvTestDrvTakeLog"));
    events_ = reinterpret_cast<PFN_EVENTS>(GetProcAddress(module_, "ZvTestDrvEvents"));
    ASSERT_TRUE(take_ && events_);
    // Starts with no filter list and no failing event. These settings are held in the driver, not
    // in the fixture, and would otherwise carry over from one test to the next.
    events_(nullptr, 0, FALSE, 0, 0);
    devmode_.dmSize = sizeof(DEVMODEW);
    // Orientation marks whose DEVMODE arrived: 2 is the application's, while the library answers
    // with 7 at creation and 8 at a reset.
    devmode_.dmOrientation = 2;
    Log();
  }
  void TearDown() override {
    // Must run before FreeLibrary, because events_ points into the module.
    if (events_) events_(nullptr, 0, FALSE, 0, 0);
    if (module_) FreeLibrary(module_);
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
  }
  // Taking the log also empties it, so each expectation covers only the calls made since the
  // previous one.
  std::vector<std::string> Log() { return recording_driver::TakeLines(take_); }
  HDC Create() { return CreateDCW(u"WINSPOOL", kPrinter, nullptr, &devmode_); }

  HMODULE module_ = nullptr;
  PFN_TAKE take_ = nullptr;
  PFN_EVENTS events_ = nullptr;
  DEVMODEW devmode_{};
};

using Lines = std::vector<std::string>;

TEST_F(PrinterDcEventsTest, EveryEventRunsInTheWindowsOrderWhenTheFilterAnswersNothing) {
  HDC hdc = Create();
  ASSERT_NE(hdc, nullptr) << GetLastError();
  // The PDEV is enabled with the library's DEVMODE (orientation 7), whose
  // block the library frees in CREATEDCPOST.
  EXPECT_EQ(Log(), (Lines{"Event QUERYFILTER hdc=all-ones", "Event CREATEDCPRE hdc=null orientation=2",
                          "EnablePDEV orientation=7", "Event CREATEDCPOST hdc=dc freed=1"}));
  EXPECT_EQ(zv::engine::DocumentEventLibrary(hdc), u"ZvTestDrv.DLL");
  DOCINFOW doc{sizeof(DOCINFOW), u"Doc", nullptr, nullptr, 0};
  const int job = StartDocW(hdc, &doc);
  ASSERT_GT(job, 0);
  // The job number is known only at run time, so it is spliced into the expected lines.
  const std::string j = std::to_string(job);
  // STARTDOC comes before the driver's hook and knows only the document name; STARTDOCPOST follows
  // it and can carry the job number.
  EXPECT_EQ(Log(), (Lines{"Event STARTDOC hdc=dc doc=Doc", "StartDoc job=" + j, "Event STARTDOCPOST hdc=dc job=" + j}));
  EXPECT_EQ(StartPage(hdc), 1);
  EXPECT_EQ(EndPage(hdc), 1);
  // Page events have no counterpart after the hook: each comes once, just ahead of StartPage or
  // SendPage.
  EXPECT_EQ(Log(), (Lines{"Event STARTPAGE hdc=dc", "StartPage", "Event ENDPAGE hdc=dc", "SendPage"}));
  DEVMODEW portrait = devmode_;
  portrait.dmOrientation = 1;
  EXPECT_EQ(ResetDCW(hdc, &portrait), hdc);
  // The application asks for orientation 1 and the library's 8 reaches the new PDEV. As a document
  // is open, the driver gets StartDoc again with the same job number, before RESETDCPOST lets the
  // library free its block.
  EXPECT_EQ(Log(), (Lines{"Event RESETDCPRE hdc=dc orientation=1", "EnablePDEV orientation=8", "ResetPDEV",
                          "StartDoc job=" + j, "Event RESETDCPOST hdc=dc freed=1"}));
  WORD asked = QUERYESCSUPPORT;
  ExtEscape(hdc, QUERYESCSUPPORT, sizeof(asked), reinterpret_cast<LPCSTR>(&asked), 0, nullptr);
  // The escape asks about itself, and 8 is the value of QUERYESCSUPPORT. The event is the only
  // line logged.
  EXPECT_EQ(Log(), (Lines{"Event ESCAPE hdc=dc esc=8"}));
  EXPECT_EQ(EndDoc(hdc), 1);
  EXPECT_EQ(Log(), (Lines{"Event ENDDOC hdc=dc", "EndDoc", "Event ENDDOCPOST hdc=dc"}));
  const int second = StartDocW(hdc, &doc);
  ASSERT_GT(second, 0);
  Log();
  EXPECT_EQ(AbortDoc(hdc), 1);
  // An abort ends in the driver's EndDoc hook as well, but without an ENDDOCPOST.
  EXPECT_EQ(Log(), (Lines{"Event ABORTDOC hdc=dc", "EndDoc"}));
  zv::spooler::JobRecord rec;
  ASSERT_TRUE(zv::spooler::FindJob(static_cast<DWORD>(second), &rec));
  EXPECT_FALSE(rec.queued) << "an abandoned document is not printed";

  // The engine keeps its own record of the events in call order. The filter query is not among
  // them, so the list starts at CREATEDCPRE.
  std::vector<std::string> names;
  for (const zv::engine::DocumentEventCall& c : zv::engine::DocumentEventCalls(hdc)) {
    names.push_back(zv::engine::DocumentEventName(c.iEvent));
    EXPECT_EQ(c.iResult, 1) << names.back();
  }
  EXPECT_EQ(names, (Lines{"CREATEDCPRE", "CREATEDCPOST", "STARTDOC", "STARTDOCPOST", "STARTPAGE", "ENDPAGE",
                          "RESETDCPRE", "RESETDCPOST", "ESCAPE", "ENDDOC", "ENDDOCPOST", "STARTDOC", "STARTDOCPOST",
                          "ABORTDOC"}));
  EXPECT_TRUE(DeleteDC(hdc));
  const Lines last = Log();
  ASSERT_FALSE(last.empty());
  // Only the first line is fixed: the event has to come before whatever the driver logs while its
  // PDEV is taken down.
  EXPECT_EQ(last.front(), "Event DELETEDC hdc=dc");
}

TEST_F(PrinterDcEventsTest, OnlyTheEventsTheFilterListsAreCalled) {
  // STARTDOC is listed without STARTDOCPOST, so the log also shows that the two are filtered
  // separately.
  const DWORD listed[] = {DOCUMENTEVENT_STARTDOC, DOCUMENTEVENT_DELETEDC};
  events_(listed, 2, TRUE, 0, 0);
  HDC hdc = Create();
  ASSERT_NE(hdc, nullptr) << GetLastError();
  // Without CREATEDCPRE the PDEV gets the application's DEVMODE.
  EXPECT_EQ(Log(), (Lines{"Event QUERYFILTER hdc=all-ones", "EnablePDEV orientation=2"}));
  DOCINFOW doc{sizeof(DOCINFOW), u"Doc", nullptr, nullptr, 0};
  const int job = StartDocW(hdc, &doc);
  ASSERT_GT(job, 0);
  EXPECT_EQ(StartPage(hdc), 1);
  EXPECT_EQ(EndPage(hdc), 1);
  EXPECT_EQ(EndDoc(hdc), 1);
  EXPECT_EQ(Log(), (Lines{"Event STARTDOC hdc=dc doc=Doc", "StartDoc job=" + std::to_string(job), "StartPage",
                          "SendPage", "EndDoc"}));
  EXPECT_TRUE(DeleteDC(hdc));
  const Lines last = Log();
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(last.front(), "Event DELETEDC hdc=dc");
}

TEST_F(PrinterDcEventsTest, AFailedEventFailsTheCallWithTheLibrarysLastError) {
  constexpr DWORD kError = 1234;
  DOCINFOW doc{sizeof(DOCINFOW), u"Doc", nullptr, nullptr, 0};
  struct Case {
    int iEvent;
    const char* call;
  };
  for (const Case& c : {Case{DOCUMENTEVENT_CREATEDCPRE, "CreateDCW"}, Case{DOCUMENTEVENT_STARTDOC, "StartDocW"},
                        Case{DOCUMENTEVENT_STARTPAGE, "StartPage"}, Case{DOCUMENTEVENT_ENDPAGE, "EndPage"},
                        Case{DOCUMENTEVENT_ENDDOC, "EndDoc"}, Case{DOCUMENTEVENT_ESCAPE, "ExtEscape"},
                        Case{DOCUMENTEVENT_RESETDCPRE, "ResetDCW"}}) {
    SCOPED_TRACE(c.call);
    // Only this event fails. The calls that lead up to it still succeed, which lets one loop bring
    // each case to its own call.
    events_(nullptr, 0, FALSE, c.iEvent, kError);
    SetLastError(ERROR_SUCCESS);
    HDC hdc = Create();
    // A failure here leaves no DC to go on with or to delete. The next pass replaces the driver's
    // settings.
    if (c.iEvent == DOCUMENTEVENT_CREATEDCPRE) {
      EXPECT_EQ(hdc, nullptr);
      EXPECT_EQ(GetLastError(), kError);
      const Lines log = Log();
      // Counts both marks, so a PDEV enabled with the library's DEVMODE or with the application's
      // would be noticed.
      EXPECT_EQ(std::count(log.begin(), log.end(), "EnablePDEV orientation=7") +
                    std::count(log.begin(), log.end(), "EnablePDEV orientation=2"),
                0)
          << "no PDEV after a failed CREATEDCPRE";
      continue;
    }
    ASSERT_NE(hdc, nullptr);
    int result = 0;
    SetLastError(ERROR_SUCCESS);
    if (c.iEvent == DOCUMENTEVENT_STARTDOC) {
      result = StartDocW(hdc, &doc);
    } else if (c.iEvent == DOCUMENTEVENT_ESCAPE) {
      result = ExtEscape(hdc, QUERYESCSUPPORT, 0, nullptr, 0, nullptr);
    } else if (c.iEvent == DOCUMENTEVENT_RESETDCPRE) {
      // ResetDCW reports failure as a null handle; it is mapped to SP_ERROR so that all cases
      // share the check below.
      result = ResetDCW(hdc, &devmode_) ? 1 : SP_ERROR;
    } else {
      ASSERT_GT(StartDocW(hdc, &doc), 0);
      if (c.iEvent != DOCUMENTEVENT_STARTPAGE) {
        ASSERT_EQ(StartPage(hdc), 1);
      }
      // Cleared again after the preparing calls, so that kError can only come from the call under
      // test.
      SetLastError(ERROR_SUCCESS);
      result = c.iEvent == DOCUMENTEVENT_STARTPAGE ? StartPage(hdc)
               : c.iEvent == DOCUMENTEVENT_ENDPAGE ? EndPage(hdc)
                                                    : EndDoc(hdc);
    }
    EXPECT_EQ(result, SP_ERROR);
    EXPECT_EQ(GetLastError(), kError);
    // Disarms the failure before the DC is deleted; the log is then emptied for the next case.
    events_(nullptr, 0, FALSE, 0, 0);
    EXPECT_TRUE(DeleteDC(hdc));
    Log();
  }
}

// The DEVMODE of a job as the spooler reports it (GetJobW level 2); empty
// when it has none.
std::vector<BYTE> JobDevMode(DWORD job) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(kPrinter, &h, nullptr)) return {};
  DWORD cb = 0;
  // Called without a buffer to learn the size. If that fails, cb stays 0 and the function returns
  // an empty vector.
  GetJobW(h, job, 2, nullptr, 0, &cb);
  std::vector<BYTE> info(cb);
  std::vector<BYTE> out;
  if (cb >= sizeof(JOB_INFO_2W) && GetJobW(h, job, 2, info.data(), cb, &cb)) {
    if (const DEVMODEW* dm = reinterpret_cast<const JOB_INFO_2W*>(info.data())->pDevMode) {
      const auto* b = reinterpret_cast<const BYTE*>(dm);
      // The DEVMODE lies inside info, which ends with this function, so its public part and the
      // driver's extra bytes are copied out together.
      out.assign(b, b + dm->dmSize + dm->dmDriverExtra);
    }
  }
  ClosePrinter(h);
  return out;
}

TEST_F(PrinterDcEventsTest, AJobKeepsTheDevModeTheDcPrintsWith) {
  HDC hdc = Create();
  ASSERT_NE(hdc, nullptr) << GetLastError();
  DOCINFOW doc{sizeof(DOCINFOW), u"Doc", nullptr, nullptr, 0};
  // The library's DEVMODE of CREATEDCPRE (orientation 7), not the
  // application's (2) nor the printer's default.
  const int first = StartDocW(hdc, &doc);
  ASSERT_GT(first, 0);
  std::vector<BYTE> dm = JobDevMode(static_cast<DWORD>(first));
  // Equal sizes mean the DEVMODE has no driver extra, and they make sure there is a whole
  // structure behind the cast below.
  ASSERT_EQ(dm.size(), sizeof(DEVMODEW));
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(dm.data())->dmOrientation, 7);
  // A reset during the document leaves the job's DEVMODE as it started.
  DEVMODEW portrait = devmode_;
  portrait.dmOrientation = 1;
  ASSERT_EQ(ResetDCW(hdc, &portrait), hdc);
  dm = JobDevMode(static_cast<DWORD>(first));
  ASSERT_EQ(dm.size(), sizeof(DEVMODEW));
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(dm.data())->dmOrientation, 7);
  EXPECT_EQ(EndDoc(hdc), 1);
  // The next document starts with the reset's (the library's 8).
  const int second = StartDocW(hdc, &doc);
  ASSERT_GT(second, 0);
  dm = JobDevMode(static_cast<DWORD>(second));
  ASSERT_EQ(dm.size(), sizeof(DEVMODEW));
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(dm.data())->dmOrientation, 8);
  EXPECT_EQ(EndDoc(hdc), 1);
  EXPECT_TRUE(DeleteDC(hdc));
}

}  // namespace
