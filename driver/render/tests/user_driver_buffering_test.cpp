// Buffered documents in the user driver: the buffering file, the replay in
// page order, the questions on the way and the end of the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/dll_cache.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "popup_listener/listener.h"
#include "render/jthd_record.h"
#include "user_driver_test_support.h"

// What the send-page hook calls for a page it found empty.
namespace render_detail {
bool AppendBlankPage(CUserDriver* pUserDriver, ULONG ulPage);
}

namespace {

constexpr DWORD kReverse = 1u << 3;
constexpr DWORD kJobBuffered = 1u << 16;

using utest::StartDocRecord;

// The buffering files of this process's temporary folder.
size_t BufferingFiles() {
  WCHAR szDir[261] = {};
  GetTempPathW(260, szDir);
  size_t n = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(zv::fs::ToHostPath(szDir), ec))
    if (e.path().filename().string().rfind("buf", 0) == 0) ++n;
  return n;
}

using utest::ExpectPopup;
using utest::kBufferingError;
using utest::kMixedSizes;
using utest::kRemainingCopies;
using utest::kTurnSheets;
using utest::Popup;

class BufferingTest : public utest::UserDriverTest {
 protected:
  void SetUp() override {
    UserDriverTest::SetUp();
    utest::InstallUiStrings();
    // The questions' texts are read from the printer's resource module.
    DLM_Initialize();
    Model(0, 0);
    driver.m_onReplayPosition = [this](DWORD dwPage) { order.push_back(dwPage); };
    Answer(0);
  }
  void TearDown() override {
    listener.reset();
    UserDriverTest::TearDown();
    DLM_Dispose();
  }
  // The printer's popup manager from here on: a fresh listener that answers
  // every popup with `dwAnswer` (0: with nothing; the driver's wait then
  // ends at once).
  void Answer(DWORD dwAnswer, std::function<void(const zv::popup_listener::Served&)> onServed = nullptr) {
    listener.reset();
    zv::popup_listener::Options options;
    if (dwAnswer)
      options.answer = static_cast<int32_t>(dwAnswer);
    else
      options.answer.reset();
    wait.reset();
    if (!dwAnswer) wait.emplace("PopupWaitMilliseconds", "0");
    listener = std::make_unique<zv::popup_listener::Listener>(rtest::kPrinter, options);
    listener->onServed = std::move(onServed);
    ASSERT_TRUE(listener->Start());
  }
  // The popups the listener took so far (every record the driver sent has
  // arrived by the time the driver's call returns).
  std::vector<Popup> Popups() {
    listener->Stop();
    while (listener->ServeOne(0, nullptr)) {
    }
    std::vector<Popup> popups;
    for (const zv::popup_listener::Served& s : listener->Records())
      popups.push_back(Popup{s.popup.dwStyle, s.popup.text, s.popup.caption});
    EXPECT_TRUE(listener->Start());
    return popups;
  }
  std::vector<BYTE> DevMode(DWORD dwFlags, SHORT sPaper = 9, WORD wBooklet = 0) {
    std::vector<BYTE> devmode = rtest::BuildDevMode(600, 600, 1, 0);
    reinterpret_cast<DEVMODEW*>(devmode.data())->dmPaperSize = sPaper;
    rtest::PutMain<DWORD>(devmode, 16, dwFlags);
    rtest::PutMain<WORD>(devmode, 68, wBooklet);
    return devmode;
  }
  // Starts a job with the document settings; the job, or null.
  CPrintJob* StartDocument(const std::vector<BYTE>& devmode, const std::u16string& name = u"Report") {
    CPrintJob* pJob = Start();
    if (!pJob) return nullptr;
    const std::vector<BYTE> record = StartDocRecord(name, devmode);
    DWORD cbWritten = 0;
    EXPECT_TRUE(driver.DrvSplWritePrinter(pJob, record.data(), static_cast<DWORD>(record.size()), &cbWritten));
    return pJob;
  }
  void Pages(CPrintJob* pJob, int n) {
    for (int i = 0; i < n; ++i) {
      EXPECT_TRUE(driver.DrvSplStartPage(pJob));
      EXPECT_TRUE(driver.DrvSplEndPage(pJob));
    }
  }
  // A settings change between pages (another start-of-document record).
  void Change(CPrintJob* pJob, const std::vector<BYTE>& devmode, const std::u16string& name) {
    const std::vector<BYTE> record = StartDocRecord(name, devmode);
    DWORD cbWritten = 0;
    EXPECT_TRUE(driver.DrvSplWritePrinter(pJob, record.data(), static_cast<DWORD>(record.size()), &cbWritten));
  }

  // A buffered document of `pages` pages with its page order built, as the
  // end of document hands it to the preview; the job, or null.
  CPrintJob* PreviewDocument(const std::vector<BYTE>& devmode, int pages) {
    CPrintJob* pJob = StartDocument(devmode);
    UserJobData* pData = pJob ? driver.FindJobData(pJob) : nullptr;
    EXPECT_TRUE(pData && pData->bBuffering);
    if (!pData || !pData->bBuffering) return nullptr;
    Pages(pJob, pages);
    bool bWriteFailed = false;
    const bool bClosed = driver.CloseCurrentPageHeader(pJob, &bWriteFailed);
    EXPECT_TRUE(bClosed);
    pData->bBuffering = 0;
    const bool bOrdered = bClosed && driver.PreparePageOrder(pJob);
    EXPECT_TRUE(bOrdered);
    pData->bPageTableBuilt = 1;
    return bOrdered ? pJob : nullptr;
  }

  std::vector<DWORD> order;
  // No pauses between the driver's looks for an answer: on the fixture's
  // manual clock the wait then lasts until the listener has answered, or,
  // for a listener that does not answer, ends at the first look.
  zv::settings::ScopedSetting retry{"PopupRetryMilliseconds", "0"};
  std::optional<zv::settings::ScopedSetting> wait;
  std::unique_ptr<zv::popup_listener::Listener> listener;
};

TEST_F(BufferingTest, ReversedDocumentIsReplayedLastPageFirst) {
  const size_t before = BufferingFiles();
  CPrintJob* pJob = StartDocument(DevMode(kReverse | kJobBuffered));
  ASSERT_NE(pJob, nullptr);
  UserJobData* pData = driver.FindJobData(pJob);
  ASSERT_TRUE(pData->bBuffering);
  EXPECT_EQ(BufferingFiles(), before + 1);
  Pages(pJob, 5);
  EXPECT_EQ(pData->dwBufferedPages, 5u);
  EXPECT_EQ(pJob->GetPageNumber(), 0);  // nothing reached the job yet
  EXPECT_TRUE(driver.DrvSplEndDoc(pJob));
  EXPECT_EQ(order, (std::vector<DWORD>{5, 4, 3, 2, 1}));
  EXPECT_TRUE(driver.GetJobs().empty());
  EXPECT_EQ(BufferingFiles(), before);  // no file outlives its job
}

TEST_F(BufferingTest, UnbufferedDocumentGoesPageByPage) {
  CPrintJob* pJob = StartDocument(DevMode(0));
  ASSERT_NE(pJob, nullptr);
  EXPECT_FALSE(driver.FindJobData(pJob)->bBuffering);
  Pages(pJob, 2);
  EXPECT_EQ(pJob->GetPageNumber(), 2);
  EXPECT_TRUE(driver.DrvSplEndDoc(pJob));
  EXPECT_TRUE(order.empty());
}

// The commands before a page: page 1's gap holds the start of the
// document; a settings change between pages 2 and 3 is the gap of pages 3
// and later.
TEST_F(BufferingTest, GapBeforePage) {
  CPrintJob* pJob = StartDocument(DevMode(kReverse | kJobBuffered), u"First");
  ASSERT_NE(pJob, nullptr);
  Pages(pJob, 2);
  Change(pJob, DevMode(kReverse | kJobBuffered), u"Second");
  Pages(pJob, 3);
  bool bWriteFailed = false;
  ASSERT_TRUE(driver.CloseCurrentPageHeader(pJob, &bWriteFailed));
  UserJobData* pData = driver.FindJobData(pJob);
  pData->bBuffering = 0;  // replay acts on the job
  struct Case {
    DWORD page;
    const char16_t* name;
  };
  for (const Case& c : {Case{1, u"First"}, Case{2, u"First"}, Case{3, u"Second"}, Case{5, u"Second"}}) {
    zv::StrCopy(pJob->GetDocumentName(), 260, u"none");
    driver.ReplayGapBeforePage(pJob, c.page, 0);
    EXPECT_EQ(std::u16string(pJob->GetDocumentName()), c.name) << c.page;
  }
  // Walked through the header chain instead of the index, the same.
  pData->headerIndex.clear();
  zv::StrCopy(pJob->GetDocumentName(), 260, u"none");
  driver.ReplayGapBeforePage(pJob, 2, 0);
  EXPECT_EQ(std::u16string(pJob->GetDocumentName()), u"First");
  zv::StrCopy(pJob->GetDocumentName(), 260, u"none");
  driver.ReplayGapBeforePage(pJob, 4, 0);
  EXPECT_EQ(std::u16string(pJob->GetDocumentName()), u"Second");
  // The headers as stored: page 1 and page 3 have commands before them.
  BufferPageHeader header{};
  HANDLE h = pData->hBufferFile;
  LARGE_INTEGER zero{};
  ASSERT_TRUE(SetFilePointerEx(h, zero, nullptr, FILE_BEGIN));
  std::vector<DWORD> gapFlags;
  for (DWORD i = 0; i <= 5; ++i) {
    DWORD cbRead = 0;
    ASSERT_TRUE(ReadFile(h, &header, sizeof(header), &cbRead, nullptr));
    ASSERT_EQ(cbRead, sizeof(header));
    EXPECT_EQ(header.dwPage, i);
    gapFlags.push_back(header.dwFlags & 1);
    LARGE_INTEGER next{};
    next.QuadPart = static_cast<LONGLONG>((static_cast<ULONGLONG>(header.dwNextHigh) << 32) | header.dwNextLow);
    ASSERT_TRUE(SetFilePointerEx(h, next, nullptr, FILE_BEGIN));
  }
  EXPECT_EQ(gapFlags, (std::vector<DWORD>{1, 1, 0, 1, 0, 0}));
}

TEST_F(BufferingTest, RecordOfAnotherJobIsRefused) {
  CPrintJob* pJob = StartDocument(DevMode(kReverse | kJobBuffered));
  ASSERT_NE(pJob, nullptr);
  BufferCommandRecord command{};
  command.wCommand = kBufferStartPage;
  command.qwJobIdentity = static_cast<ULONGLONG>(reinterpret_cast<uintptr_t>(pJob)) + 8;
  UserJobData* pData = driver.FindJobData(pJob);
  pData->bBuffering = 0;
  EXPECT_FALSE(driver.SendBufferData(pJob, command));
  EXPECT_EQ(pJob->GetPageNumber(), 0);
  command.qwJobIdentity = static_cast<ULONGLONG>(reinterpret_cast<uintptr_t>(pJob));
  EXPECT_TRUE(driver.SendBufferData(pJob, command));
  EXPECT_EQ(pJob->GetPageNumber(), 1);
}

TEST_F(BufferingTest, WriteErrorGivesAFreshFileAndEndOfDocumentAborts) {
  const size_t before = BufferingFiles();
  CPrintJob* pJob = StartDocument(DevMode(kReverse | kJobBuffered));
  ASSERT_NE(pJob, nullptr);
  UserJobData* pData = driver.FindJobData(pJob);
  Pages(pJob, 1);
  // The file cannot be written any more.
  const HANDLE hGood = pData->hBufferFile;
  WCHAR szDir[261] = {};
  GetTempPathW(260, szDir);
  const std::u16string readOnly = std::u16string(szDir) + u"ro-file";
  HANDLE hMake = CreateFileW(readOnly.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(hMake, INVALID_HANDLE_VALUE);
  const std::vector<BYTE> zeros(1 << 20, 0);  // headers read, writes fail
  DWORD cbWritten = 0;
  ASSERT_TRUE(WriteFile(hMake, zeros.data(), static_cast<DWORD>(zeros.size()), &cbWritten, nullptr));
  CloseHandle(hMake);
  pData->hBufferFile = CreateFileW(readOnly.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(pData->hBufferFile, INVALID_HANDLE_VALUE);
  CloseHandle(hGood);
  driver.DrvSplStartPage(pJob);
  EXPECT_TRUE(pData->bFailed);
  EXPECT_NE(pData->hBufferFile, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(driver.DrvSplEndPage(pJob));  // stored in the fresh file
  EXPECT_TRUE(Popups().empty());
  DeleteFileW(readOnly.c_str());
  SetLastError(0);
  EXPECT_FALSE(driver.DrvSplEndDoc(pJob));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  const std::vector<Popup> popups = Popups();
  ASSERT_EQ(popups.size(), 1u);  // the error popup
  ExpectPopup(popups[0], kBufferingError, "buffering error");
  EXPECT_TRUE(order.empty());
  EXPECT_TRUE(driver.GetJobs().empty());
  EXPECT_EQ(BufferingFiles(), before);
}

// A booklet whose pages change the paper size: OK drops the booklet,
// Cancel aborts, and a question nobody answered prints as set.
TEST_F(BufferingTest, MixedPaperSizesInABooklet) {
  struct Case {
    DWORD answer;
    bool bPrinted;
    bool bDropped;
  };
  for (const Case& c : {Case{IDOK, true, true}, Case{IDCANCEL, false, false}, Case{0, true, false}}) {
    order.clear();
    Answer(c.answer);
    CPrintJob* pJob = StartDocument(DevMode(kJobBuffered, 9, 1));
    ASSERT_NE(pJob, nullptr);
    UserJobData* pData = driver.FindJobData(pJob);
    ASSERT_TRUE(pData->bBuffering);
    Pages(pJob, 1);
    Change(pJob, DevMode(kJobBuffered, 8, 1), u"A3");
    Pages(pJob, 1);
    bool bDropped = false;
    driver.m_onReplayPosition = [&](DWORD dwPage) {
      order.push_back(dwPage);
      if (UserJobData* p = driver.FindJobData(pJob)) bDropped = p->bBookletDropped;
    };
    EXPECT_EQ(driver.DrvSplEndDoc(pJob), c.bPrinted) << c.answer;
    const std::vector<Popup> popups = Popups();
    ASSERT_EQ(popups.size(), 1u) << c.answer;
    ExpectPopup(popups[0], kMixedSizes, "answer " + std::to_string(c.answer));
    // A dropped booklet prints its two pages as they are; a kept one lays
    // them out on one booklet sheet (four positions: blank, 1, 2, blank).
    const std::vector<DWORD> expected = !c.bPrinted  ? std::vector<DWORD>{}
                                        : c.bDropped ? std::vector<DWORD>{1, 2}
                                                     : std::vector<DWORD>{0, 1, 2, 0};
    EXPECT_EQ(order, expected) << c.answer;
    EXPECT_EQ(bDropped, c.bDropped) << c.answer;
    EXPECT_TRUE(driver.GetJobs().empty());
    driver.m_onReplayPosition = [this](DWORD dwPage) { order.push_back(dwPage); };
  }
}

TEST_F(BufferingTest, PageRecordsFollowTheSettings) {
  UserJobData data;
  DEVMODEW dm{};
  auto add = [&](SHORT sSource, SHORT sSize) {
    dm.dmDefaultSource = sSource;
    dm.dmPaperSize = sSize;
    driver.AddPageMedia(&data, &dm);
  };
  add(1, 9);
  data.dwBufferedPages = 3;
  add(2, 8);  // after three pages: pages 1 to 3 share the first record
  ASSERT_EQ(data.pageRecords.size(), 4u);
  EXPECT_EQ(data.pageRecords[1], data.pageRecords[0]);
  EXPECT_EQ(data.pageRecords[2], data.pageRecords[0]);
  EXPECT_EQ(data.pageRecords[3]->wPaperSource, 2);
  data.dwBufferedPages = 4;
  BYTE marks[4] = {};
  EXPECT_TRUE(CUserDriver::MarkSourceChanges(marks, &data));
  EXPECT_EQ(std::vector<BYTE>(marks, marks + 4), (std::vector<BYTE>{0, 0, 0, 1}));
  BYTE sizes[4] = {};
  EXPECT_TRUE(CUserDriver::MarkSizeChanges(sizes, &data));
  INT sources[4] = {};
  driver.GetPageSources(&data, sources);
  EXPECT_EQ(std::vector<INT>(sources, sources + 4), (std::vector<INT>{1, 1, 1, 2}));
  driver.FillPageSources(&data, true);
  driver.GetPageSources(&data, sources);
  EXPECT_EQ(std::vector<INT>(sources, sources + 4), (std::vector<INT>{1, 1, 1, 1}));
}

}  // namespace

namespace {

// The buffering decision on the job's settings.
TEST_F(BufferingTest, BufferingDecision) {
  struct Case {
    const char* name;
    DWORD dwFlags;       // pdMain +16
    WORD wDuplex;        // pdMain +64
    BYTE bPreview;       // pdMain +997
    DWORD dwSetup;       // setup option flags
    SHORT sCopies;
    SHORT sCollate;      // DEVMODE
    bool bBuffer;
    bool bPageWork;
  };
  constexpr DWORD kCollate = 1u << 7, kFaceUp = 1u << 12, kSetupCollation = 1u << 12, kFaceUpOff = 1u << 9;
  const Case cases[] = {
      {"nothing set", 0, 0, 0, 0, 1, 0, false, false},
      {"preview", 0, 0, 1, 0, 1, 0, true, true},
      {"collated duplex copies, no storage", 0, 1, 0, 0, 2, 1, true, true},
      {"collated duplex copies, device storage", 0, 1, 0, 1u << 1, 2, 1, false, false},
      {"DEVMODE collation only, two copies", 0, 0, 0, 0, 2, 1, true, false},
      {"one copy, collate, setup collation", kCollate, 0, 0, kSetupCollation, 1, 0, false, false},
      {"face-up reverse on, bit 9 clear", kFaceUp | kReverse, 0, 0, 0, 1, 0, false, false},
      {"face-up, reverse off", kFaceUp, 0, 0, 0, 1, 0, true, true},
      {"face-up, reverse off, reversal off", kFaceUp | kJobBuffered, 0, 0, kFaceUpOff, 1, 0, false, false},
      {"reverse, face down, job buffered", kReverse | kJobBuffered, 0, 0, 0, 1, 0, true, true},
      {"manual duplex", kJobBuffered, 2, 0, 0, 1, 0, true, true},
  };
  CPrintJob* pJob = StartDocument(DevMode(0));
  ASSERT_NE(pJob, nullptr);
  CApiPrinterData* pPd = pJob->GetPrinterData();
  for (const Case& c : cases) {
    BYTE* pMain = reinterpret_cast<BYTE*>(pPd->GetMainPrivateData());
    ASSERT_NE(pMain, nullptr);
    std::memcpy(pMain + 16, &c.dwFlags, 4);
    std::memcpy(pMain + 64, &c.wDuplex, 2);
    pMain[997] = c.bPreview;
    JobSetup(pJob)->dwOptionFlags = c.dwSetup;
    pPd->GetDevModeW()->dmCopies = c.sCopies;
    pPd->GetDevModeW()->dmCollate = c.sCollate;
    bool bWork = !c.bPageWork;
    EXPECT_EQ(driver.IsBufferingRequired(pJob, &bWork), c.bBuffer) << c.name;
    EXPECT_EQ(bWork, c.bPageWork) << c.name;
  }
  EXPECT_FALSE(driver.IsBufferingRequired(nullptr, nullptr));
  driver.DiscardJob(pJob);

  // Job buffered with two uncollated duplex copies: a model that says so
  // (190 bit 19) takes the job-buffered switch back, and nothing is
  // buffered; other models keep it.
  for (DWORD dw190 : {0u, 1u << 19}) {
    mdtest::ModelImage image = rtest::BuildModel();
    image.Put<DWORD>(190, dw190);
    WriteModel(image);
    pJob = StartDocument(DevMode(0));
    ASSERT_NE(pJob, nullptr);
    pPd = pJob->GetPrinterData();
    BYTE* pMain = reinterpret_cast<BYTE*>(pPd->GetMainPrivateData());
    ASSERT_NE(pMain, nullptr);
    const DWORD dwFlags = kJobBuffered;
    const WORD wDuplex = 1;
    std::memcpy(pMain + 16, &dwFlags, 4);
    std::memcpy(pMain + 64, &wDuplex, 2);
    pMain[997] = 0;
    JobSetup(pJob)->dwOptionFlags = 0;
    pPd->GetDevModeW()->dmCopies = 2;
    pPd->GetDevModeW()->dmCollate = 0;
    bool bWork = true;
    EXPECT_EQ(driver.IsBufferingRequired(pJob, &bWork), dw190 == 0) << dw190;
    DWORD dwAfter = 0;
    std::memcpy(&dwAfter, reinterpret_cast<BYTE*>(pPd->GetMainPrivateData()) + 16, 4);
    EXPECT_EQ((dwAfter & kJobBuffered) != 0, dw190 == 0) << dw190;
    driver.DiscardJob(pJob);
  }
}

// Job-storage models: the one test of the model's flags, and the device
// collation it implies.
TEST_F(BufferingTest, ModelJobStorage) {
  for (DWORD dw190 : {0u, 1u << 17, 1u << 18}) {
    mdtest::ModelImage image = rtest::BuildModel();
    image.Put<DWORD>(190, dw190);
    WriteModel(image);
    CPrintJob* pJob = StartDocument(DevMode(0));
    ASSERT_NE(pJob, nullptr);
    JobSetup(pJob)->dwOptionFlags = 0;
    EXPECT_EQ(CUserDriver::ModelHasJobStorage(pJob->GetPrinterData()->GetModelHeader()), dw190 != 0) << dw190;
    EXPECT_EQ(driver.DeviceCollates(pJob), dw190 != 0) << dw190;
    JobSetup(pJob)->dwOptionFlags = 1u << 21;
    EXPECT_TRUE(driver.DeviceCollates(pJob));
    driver.DiscardJob(pJob);
  }
  EXPECT_FALSE(CUserDriver::ModelHasJobStorage(nullptr));
}

// The blank pages the send-page hook reports are left out of a duplex
// order when the setup says so.
TEST_F(BufferingTest, ReportedBlankPagesAreLeftOut) {
  CPrintJob* pJob = StartDocument(DevMode(kJobBuffered));
  ASSERT_NE(pJob, nullptr);
  JobSetup(pJob)->bPdlId = 3;
  JobSetup(pJob)->dwOptionFlags = 1u << 24;
  BYTE* pMain = reinterpret_cast<BYTE*>(pJob->GetPrinterData()->GetMainPrivateData());
  const WORD wDuplex = 1;
  std::memcpy(pMain + 64, &wDuplex, 2);
  UserJobData* pData = driver.FindJobData(pJob);
  pData->dwBufferedPages = 4;
  pJob->BlankPages() = {2};
  ASSERT_TRUE(driver.PreparePageOrder(pJob));
  ASSERT_EQ(pData->dwEntryCount, 3u);
  EXPECT_EQ(pData->pPageTable[0].dwPage, 1u);
  EXPECT_EQ(pData->pPageTable[1].dwPage, 3u);
  EXPECT_EQ(pData->pPageTable[2].dwPage, 4u);
  EXPECT_EQ(pJob->GetPageList(), pData->pPageTable);
}

}  // namespace

namespace {

TEST_F(BufferingTest, PagesPerSheetReversedWithEmptyPositions) {
  std::vector<BYTE> devmode = DevMode(kReverse | kJobBuffered);
  rtest::PutMain<WORD>(devmode, 500, 2);
  CPrintJob* pJob = StartDocument(devmode);
  ASSERT_NE(pJob, nullptr);
  ASSERT_TRUE(driver.FindJobData(pJob)->bBuffering);
  Pages(pJob, 5);
  EXPECT_TRUE(driver.DrvSplEndDoc(pJob));
  EXPECT_EQ(order, (std::vector<DWORD>{5, 0, 3, 4, 1, 2}));
}

TEST_F(BufferingTest, ManualDuplexInstructionBeforeTheSecondPass) {
  mdtest::ModelImage image = rtest::BuildModel();
  image.Put<DWORD>(198, 1u << 9);  // the model has the instruction
  WriteModel(image);
  std::vector<BYTE> devmode = DevMode(kJobBuffered);
  rtest::PutMain<WORD>(devmode, 64, 2);
  CPrintJob* pJob = StartDocument(devmode);
  ASSERT_NE(pJob, nullptr);
  // The replayed pages and the popup's arrival in one sequence (0 stands
  // for the popup), and the job's first-pass count at the page after it.
  std::mutex mutex;
  std::vector<DWORD> events;
  std::vector<DWORD> firstPass;
  Answer(IDOK, [&](const zv::popup_listener::Served&) {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(0);
  });
  driver.m_onReplayPosition = [&](DWORD dwPage) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!events.empty() && events.back() == 0) firstPass.push_back(pJob->GetFirstPassPageCount());
    events.push_back(dwPage);
  };
  Pages(pJob, 3);
  EXPECT_TRUE(driver.DrvSplEndDoc(pJob));
  const std::vector<Popup> popups = Popups();
  ASSERT_EQ(popups.size(), 1u);
  ExpectPopup(popups[0], kTurnSheets, "instruction");
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(events, (std::vector<DWORD>{2, 0, 1, 3}));  // after page 2, before page 1
  EXPECT_EQ(firstPass, (std::vector<DWORD>{1}));         // the second pass starts at index 1
}

// Carbon copies in sets 1 and 3: three job documents, the access code
// back before each further one.
TEST_F(BufferingTest, CarbonCopiesPutTheCodesBack) {
  // The values each job document's ticket reads (and deletes): the access
  // code of private print, or box number and box password of box mode.
  struct Value {
    const char* pszName;
    std::vector<BYTE> bytes;
  };
  struct Case {
    const char* pszName;
    DWORD dwStorage;   // pdMain +240
    WORD wCodeSwitch;  // pdMain +2012
    DWORD dwOptionFlags;
    std::vector<Value> values;
  };
  const Case cases[] = {
      {"private print", 3, 1, 0, {{"ZvPrivatePrintAccessCode", {'1', '2', '3', '4', 0}}}},
      {"box mode",
       10 | (1u << 20),
       0,
       2,
       {{"ZvBoxNumber", {0x34, 0x12, 0, 0}},
        {"ZvBoxPassword", {'b', 'o', 'x', '-', 'p', 'a', 's', 's', 'w', 'o', 'r', 'd', '-', '1', '6', 'c', 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    order.clear();
    std::vector<BYTE> devmode = DevMode(0);
    rtest::PutMain<BYTE>(devmode, 2460, 1);
    rtest::PutMain<DWORD>(devmode, 2464, 2);           // set 1: 2 copies
    rtest::PutMain<DWORD>(devmode, 2464 + 2 * 12, 1);  // set 3: 1 copy
    rtest::PutMain<DWORD>(devmode, 240, c.dwStorage);
    rtest::PutMain<WORD>(devmode, 2012, c.wCodeSwitch);
    CPrintJob* pJob = StartDocument(devmode);
    ASSERT_NE(pJob, nullptr);
    ASSERT_TRUE(driver.FindJobData(pJob)->bBuffering);
    JobSetup(pJob)->dwOptionFlags |= c.dwOptionFlags;
    CApiPrinterData* pPd = pJob->GetPrinterData();
    for (const Value& v : c.values)
      ASSERT_TRUE(pPd->SetUserReg(v.pszName, v.bytes.data(), REG_BINARY, static_cast<DWORD>(v.bytes.size())));
    Pages(pJob, 2);
    std::vector<std::vector<std::vector<BYTE>>> seen;  // per job document, per value
    std::vector<DWORD> sets;
    driver.m_onReplayPosition = [&](DWORD dwPage) {
      order.push_back(dwPage);
      if (dwPage != 1) return;
      sets.push_back(driver.GetCarbonCopyIndex());
      seen.emplace_back();
      for (const Value& v : c.values) {
        std::vector<BYTE> value(64, 0);
        DWORD cb = static_cast<DWORD>(value.size());
        value.resize(pPd->GetUserReg(v.pszName, value.data(), &cb) ? cb : 0);
        seen.back().push_back(value);
        pPd->DeleteUserReg(v.pszName);
      }
    };
    EXPECT_TRUE(driver.DrvSplEndDoc(pJob));
    driver.m_onReplayPosition = [this](DWORD dwPage) { order.push_back(dwPage); };
    EXPECT_EQ(order, (std::vector<DWORD>{1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(sets, (std::vector<DWORD>{0, 1, 3}));
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& document : seen) {
      ASSERT_EQ(document.size(), c.values.size());
      for (size_t i = 0; i < document.size(); ++i) EXPECT_EQ(document[i], c.values[i].bytes) << c.values[i].pszName;
    }
  }
}

}  // namespace

namespace {

// At the single-sheet limit the pages buffered so far go to the job and
// the document is captured from then on.
TEST_F(BufferingTest, SwitchToCaptureAtTheSingleSheetLimit) {
  const size_t before = BufferingFiles();
  CPrintJob* pJob = StartDocument(DevMode(kReverse | kJobBuffered));
  ASSERT_NE(pJob, nullptr);
  UserJobData* pData = driver.FindJobData(pJob);
  pData->dwSingleSheetLimit = 2;
  Pages(pJob, 2);
  EXPECT_EQ(pJob->GetPageNumber(), 0);
  ASSERT_TRUE(driver.DrvSplStartPage(pJob));
  EXPECT_TRUE(pData->bCapturing);
  EXPECT_FALSE(pData->bBuffering);
  EXPECT_EQ(pData->hBufferFile, nullptr);
  EXPECT_EQ(pJob->GetPageNumber(), 3);  // pages 1 and 2 replayed, page 3 direct
  EXPECT_TRUE(driver.DrvSplEndPage(pJob));
  Pages(pJob, 3);
  EXPECT_EQ(pJob->GetPageNumber(), 6);
  EXPECT_TRUE(driver.DrvSplEndDoc(pJob));
  EXPECT_EQ(BufferingFiles(), before);
}

// Copies of a buffered document are the driver's: one copy per job
// document, the copies-by-driver bit set.
TEST_F(BufferingTest, CopiesOfABufferedDocument) {
  std::vector<BYTE> devmode = DevMode(kReverse | kJobBuffered);
  reinterpret_cast<DEVMODEW*>(devmode.data())->dmCopies = 3;
  CPrintJob* pJob = StartDocument(devmode);
  ASSERT_NE(pJob, nullptr);
  JobSetup(pJob)->dwOptionFlags = 0;
  EXPECT_TRUE(pJob->IsCopiesByDriver());
  EXPECT_EQ(pJob->GetPrinterData()->GetDevModeW()->dmCopies, 1);
  EXPECT_EQ(driver.FindJobData(pJob)->nPasses, 3);
  Pages(pJob, 2);
  EXPECT_TRUE(driver.DrvSplEndDoc(pJob));
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0], 2u);
  EXPECT_EQ(order[1], 1u);
}

TEST_F(BufferingTest, SendPageHookReportsBlankPages) {
  CPrintJob* pJob = StartDocument(DevMode(0));
  ASSERT_NE(pJob, nullptr);
  EXPECT_TRUE(render_detail::AppendBlankPage(&driver, 2));
  EXPECT_TRUE(render_detail::AppendBlankPage(&driver, 5));
  EXPECT_EQ(pJob->BlankPages(), (std::vector<DWORD>{2, 5}));
  CUserDriver empty;
  EXPECT_TRUE(render_detail::AppendBlankPage(&empty, 1));
}

}  // namespace

namespace {

// The preview's walk: sheets of a 2-up document, empty positions, the
// sheet list's end.
TEST_F(BufferingTest, PreviewSheetList) {
  std::vector<BYTE> devmode = DevMode(kJobBuffered);
  rtest::PutMain<WORD>(devmode, 500, 2);
  rtest::PutMain<BYTE>(devmode, 997, 1);
  CPrintJob* pJob = PreviewDocument(devmode, 5);
  ASSERT_NE(pJob, nullptr);
  UserJobData* pData = driver.FindJobData(pJob);
  CApiUserDriver* pApi = &driver;
  EXPECT_EQ(pApi->GetPageCount(pJob), 5u);
  SheetList sheets;
  BYTE bLast = 0;
  EXPECT_EQ(pApi->BuildSheetList(pJob, &sheets, &bLast), 3);
  std::vector<std::pair<INT, INT>> ranges;
  for (INT i = 0; i < sheets.GetCount(); ++i) ranges.emplace_back(sheets.GetAt(i)->nFirst, sheets.GetAt(i)->nLast);
  EXPECT_EQ(ranges, (std::vector<std::pair<INT, INT>>{{0, 1}, {2, 3}, {4, 4}}));
  EXPECT_EQ(bLast, 1);
  EXPECT_FALSE(pJob->IsDryReplay());
  EXPECT_EQ(pApi->ReleaseSheetList(&sheets), 0);
  EXPECT_EQ(sheets.GetCount(), 0);
  EXPECT_EQ(pApi->ReleaseSheetList(&sheets), 0);
  EXPECT_EQ(pApi->ReleaseSheetList(nullptr), -1);
  EXPECT_EQ(pApi->BuildSheetList(nullptr, &sheets, &bLast), -1);
  // An empty position gives an empty page and is marked done.
  pData->pPageTable[1].dwPage = 0;
  const INT nPagesBefore = pJob->GetPageNumber();
  pApi->ReplayPage(1, pJob);
  EXPECT_TRUE(pData->pPageTable[1].dwFlags & kEntryBlankDone);
  EXPECT_EQ(pJob->GetPageNumber(), nPagesBefore + 1);
  EXPECT_FALSE(pData->bEmptyPagePending);
  // Jobs that are not the user driver's are not walked.
  CUserDriver other;
  EXPECT_EQ(static_cast<CApiUserDriver&>(other).GetPageCount(pJob), 0u);
  EXPECT_EQ(static_cast<CApiUserDriver&>(other).IsBookletDropped(pJob), 0);
}

// A page repeated in the page order (the interleave after a transparency)
// joins no sheet and starts none while interleaves are printed (bit 1 of
// pdMain +148); without them every position is a sheet of its own.
TEST_F(BufferingTest, PreviewSheetListSkipsRepeatedPagesOfPrintedInterleaves) {
  struct Case {
    DWORD dwTransparency;  // pdMain +148
    std::vector<std::pair<INT, INT>> ranges;
  };
  for (const Case& c : {Case{0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}}, Case{2, {{0, 0}, {2, 2}, {3, 3}}},
                        Case{3, {{0, 0}, {2, 2}, {3, 3}}}}) {
    std::vector<BYTE> devmode = DevMode(kJobBuffered);
    rtest::PutMain<WORD>(devmode, 500, 1);
    rtest::PutMain<BYTE>(devmode, 997, 1);
    rtest::PutMain<DWORD>(devmode, 148, c.dwTransparency);
    CPrintJob* pJob = PreviewDocument(devmode, 3);
    ASSERT_NE(pJob, nullptr);
    UserJobData* pData = driver.FindJobData(pJob);
    // The order: page 1, page 1 again, pages 2 and 3.
    ASSERT_GE(pData->dwEntryCount, 3u);
    const DWORD pages[] = {1, 1, 2, 3};
    std::vector<PageOrderEntry> table(4, pData->pPageTable[0]);
    for (DWORD i = 0; i < 4; ++i) {
      table[i].dwPage = pages[i];
      table[i].dwFlags = 0;
    }
    PageOrderEntry* pOld = pData->pPageTable;
    const DWORD dwOldCount = pData->dwEntryCount;
    pData->pPageTable = table.data();
    pData->dwEntryCount = 4;
    pJob->SetPageList(table.data());
    CApiUserDriver* pApi = &driver;
    SheetList sheets;
    BYTE bLast = 0;
    EXPECT_EQ(pApi->BuildSheetList(pJob, &sheets, &bLast), static_cast<INT>(c.ranges.size())) << c.dwTransparency;
    std::vector<std::pair<INT, INT>> ranges;
    for (INT i = 0; i < sheets.GetCount(); ++i) ranges.emplace_back(sheets.GetAt(i)->nFirst, sheets.GetAt(i)->nLast);
    EXPECT_EQ(ranges, c.ranges) << c.dwTransparency;
    EXPECT_EQ(bLast, 1);
    pApi->ReleaseSheetList(&sheets);
    pData->pPageTable = pOld;
    pData->dwEntryCount = dwOldCount;
    pJob->SetPageList(pOld);
    driver.DiscardJob(pJob);
  }
}

}  // namespace

namespace {

// The page list the job hands to the modules ends with its end entry, also
// after the spreadsheet step has remade the table for a workbook printed on
// transparencies.
TEST_F(BufferingTest, PageListEndsWithItsEndEntry) {
  for (const char16_t* pszName : {u"Report", u"Budget.xls"}) {
    SCOPED_TRACE(zv::Utf16ToUtf8(pszName));
    std::vector<BYTE> devmode = DevMode(kJobBuffered);
    rtest::PutMain<DWORD>(devmode, 148, 1);  // transparencies with backing sheets
    CPrintJob* pJob = StartDocument(devmode, pszName);
    ASSERT_NE(pJob, nullptr);
    Pages(pJob, 2);
    std::vector<DWORD> flags;
    driver.m_onReplayPosition = [&](DWORD) {
      UserJobData* p = driver.FindJobData(pJob);
      const PageOrderEntry* pList = pJob->GetPageList();
      if (!flags.empty() || !p || !pList || pList != p->pPageTable) return;
      // (The replay's own last-of-pass mark is left out of the positions.)
      for (DWORD i = 0; i < p->dwEntryCount; ++i) flags.push_back(pList[i].dwFlags & ~kEntryLastOfPass);
      flags.push_back(pList[p->dwEntryCount].dwFlags);
      EXPECT_EQ(pList[p->dwEntryCount].dwPage, kPageListEndPage);
    };
    EXPECT_TRUE(driver.DrvSplEndDoc(pJob));
    const DWORD dwMark = pszName[0] == u'B' ? 0x1000u : 0u;
    EXPECT_EQ(flags, (std::vector<DWORD>{dwMark, dwMark | 0x10, kPageListEndFlags}));
  }
}

// Rules of the order that need the job: its document name and its
// booklet-sheets value.
TEST_F(BufferingTest, OrderRulesThatAskTheJob) {
  CPrintJob* pJob = StartDocument(DevMode(kJobBuffered));
  ASSERT_NE(pJob, nullptr);
  UserJobData* pData = driver.FindJobData(pJob);
  pData->dwBufferedPages = 2;
  BYTE* pMain = reinterpret_cast<BYTE*>(pJob->GetPrinterData()->GetMainPrivateData());
  auto table = [&] {
    std::vector<DWORD> pages;
    for (DWORD i = 0; i < pData->dwEntryCount; ++i) pages.push_back(pData->pPageTable[i].dwPage);
    return pages;
  };
  const DWORD dwInterleaves = 3;
  std::memcpy(pMain + 148, &dwInterleaves, 4);
  struct Case {
    const char16_t* name;
    std::vector<DWORD> pages;
  };
  for (const Case& c : {Case{u"Slides", {1, 1, 2, 2}}, Case{u"Budget.xlsx", {1, 2}}}) {
    zv::StrCopy(pJob->GetDocumentName(), 260, c.name);
    ASSERT_TRUE(driver.PreparePageOrder(pJob));
    EXPECT_EQ(table(), c.pages) << zv::Utf16ToUtf8(c.name);
  }
  const DWORD dwNone = 0;
  std::memcpy(pMain + 148, &dwNone, 4);
  // A booklet the device finishes, fold mode 0: its sheets per set.
  const WORD wBooklet = 1 | (5u << 4) | (1u << 14);
  std::memcpy(pMain + 68, &wBooklet, 2);
  ASSERT_TRUE(driver.PreparePageOrder(pJob));
  EXPECT_EQ(pJob->GetBookletSheets(), 5);
  EXPECT_EQ(table(), (std::vector<DWORD>{1, 2}));
}

}  // namespace

namespace {

// How the copies of a buffered document are made at its end.
TEST_F(BufferingTest, CopyPaths) {
  struct Case {
    const char* name;
    BYTE bClass;
    WORD wPdlFlags;  // setup +232, bit 2: the device makes copies
    WORD wDuplex;
    int pages;
    DWORD answer;  // to the remaining-copies question
    std::vector<DWORD> order;
    SHORT sCopiesSeen;  // the DEVMODE's copies while the first page replays
    bool bAsked;        // the remaining-copies question was put
    // The copies-by-driver bit at the first page of each replay: set while
    // the driver makes one copy of several, clear for the last.
    std::vector<bool> byDriver;
  };
  const Case cases[] = {
      {"one sheet, device copies", 0, 4, 0, 1, 0, {1}, 3, false, {false}},
      {"PDL class 9: three replays", 9, 0, 0, 2, 0, {2, 1, 2, 1, 2, 1}, 1, false, {true, true, false}},
      {"manual duplex, remaining copies declined", 0, 0, 2 | 4, 3, IDCANCEL, {2, 0, 1, 3}, 1, true, {true}},
      {"manual duplex, remaining copies printed", 0, 0, 2 | 4, 3, IDOK, {2, 0, 1, 3, 2, 1, 3, 2, 1, 3}, 1, true,
       {true, true, false}},
      {"manual duplex, question not answered", 0, 0, 2 | 4, 3, 0, {2, 0, 1, 3}, 1, true, {true}},
  };
  for (const Case& c : cases) {
    order.clear();
    Answer(c.answer);
    setup.bPdlId = c.bClass;
    std::vector<BYTE> devmode = DevMode(kReverse | kJobBuffered);
    reinterpret_cast<DEVMODEW*>(devmode.data())->dmCopies = 3;
    rtest::PutMain<WORD>(devmode, 64, c.wDuplex);
    rtest::PutMain<WORD>(devmode, 500, 1);
    CPrintJob* pJob = Start();
    ASSERT_NE(pJob, nullptr);
    JobSetup(pJob)->dwOptionFlags = 0;
    JobSetup(pJob)->bPdlId = c.bClass;
    std::memcpy(reinterpret_cast<BYTE*>(JobSetup(pJob)) + 232, &c.wPdlFlags, 2);
    const std::vector<BYTE> record = StartDocRecord(u"Copies", devmode);
    DWORD cbWritten = 0;
    ASSERT_TRUE(driver.DrvSplWritePrinter(pJob, record.data(), static_cast<DWORD>(record.size()), &cbWritten));
    ASSERT_TRUE(driver.FindJobData(pJob)->bBuffering) << c.name;
    JobSetup(pJob)->dwOptionFlags = 0;
    JobSetup(pJob)->bPdlId = c.bClass;
    std::memcpy(reinterpret_cast<BYTE*>(JobSetup(pJob)) + 232, &c.wPdlFlags, 2);
    Pages(pJob, c.pages);
    SHORT sSeen = 0;
    std::vector<bool> byDriver;
    driver.m_onReplayPosition = [&](DWORD dwPage) {
      if (order.empty()) sSeen = pJob->GetPrinterData()->GetDevModeW()->dmCopies;
      if (dwPage == c.order[0]) byDriver.push_back(pJob->IsCopiesByDriver());
      order.push_back(dwPage);
    };
    EXPECT_TRUE(driver.DrvSplEndDoc(pJob)) << c.name;
    EXPECT_EQ(byDriver, c.byDriver) << c.name;
    EXPECT_EQ(order, c.order) << c.name;
    EXPECT_EQ(sSeen, c.sCopiesSeen) << c.name;
    const std::vector<Popup> popups = Popups();
    ASSERT_EQ(popups.size(), c.bAsked ? 1u : 0u) << c.name;
    if (c.bAsked) ExpectPopup(popups[0], kRemainingCopies, c.name);
  }
}

}  // namespace

namespace {

// A spreadsheet whose third page asks for transparencies with printed
// interleaves: known only once the commands before that page have been
// replayed, so the table gets the interleave when the document is replayed.
TEST_F(BufferingTest, SpreadsheetPageWithTransparencies) {
  CPrintJob* pJob = StartDocument(DevMode(kJobBuffered), u"Budget.xlsx");
  ASSERT_NE(pJob, nullptr);
  Pages(pJob, 2);
  std::vector<BYTE> slides = DevMode(kJobBuffered);
  rtest::PutMain<DWORD>(slides, 148, 3);
  Change(pJob, slides, u"Budget.xlsx");
  Pages(pJob, 1);
  std::vector<DWORD> flags;
  driver.m_onReplayPosition = [&](DWORD dwPage) {
    order.push_back(dwPage);
    UserJobData* p = driver.FindJobData(pJob);
    flags.push_back(p ? p->pPageTable[order.size() - 1].dwFlags & kEntryTransparency : 0xFFFF);
  };
  EXPECT_TRUE(driver.DrvSplEndDoc(pJob));
  EXPECT_EQ(order, (std::vector<DWORD>{1, 2, 3, 3}));
  EXPECT_EQ(flags, (std::vector<DWORD>{0, 0, kEntryTransparency, 0}));
}

}  // namespace
