// Pages, end of document and abort in the user driver, and the
// start-of-document record that starts the job.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "platform/window.h"
#include "render/jthd_record.h"
#include "user_driver_test_support.h"

namespace {

using UserDriverPagesTest = utest::UserDriverTest;

using utest::StartDocRecord;

TEST_F(UserDriverPagesTest, GlyphModeFollowsTheDocumentName) {
  Model(0, 0);
  CPrintJob* pJob = Start();
  ASSERT_NE(pJob, nullptr);
  const std::pair<const char16_t*, DWORD> cases[] = {
      {u"Microsoft Word - report.docx", 1}, {u"MICROSOFT WORD", 1}, {u"Word document", 0}, {u"microsoftword", 0}};
  for (auto [name, mode] : cases) {
    zv::StrCopy(pJob->GetDocumentName(), 260, name);
    EXPECT_EQ(driver.DrvGetGlyphMode(pJob), mode) << zv::Utf16ToUtf8(name);
  }
  EXPECT_EQ(driver.DrvGetGlyphMode(nullptr), 0u);
}

TEST_F(UserDriverPagesTest, PagesAndEndOfDocument) {
  Model(0, 0);
  CPrintJob* pJob = Start();
  ASSERT_NE(pJob, nullptr);
  const std::vector<BYTE> record = StartDocRecord(u"Two pages");
  ASSERT_EQ(driver.DataStartDoc(pJob, record.data(), static_cast<DWORD>(record.size())), record.size());
  EXPECT_STREQ(zv::Utf16ToUtf8(pJob->GetDocumentName()).c_str(), "Two pages");
  EXPECT_TRUE(driver.FindJobData(pJob)->bStartDocHandled);
  for (int page = 0; page < 2; ++page) {
    EXPECT_TRUE(driver.DrvSplStartPage(pJob));
    EXPECT_TRUE(driver.DrvSplEndPage(pJob));
  }
  EXPECT_EQ(pJob->GetPageNumber(), 2);
  EXPECT_TRUE(driver.DrvSplEndDoc(pJob));
  EXPECT_TRUE(driver.GetJobs().empty());
  // Pages of a job the user driver does not know fail.
  EXPECT_FALSE(driver.DrvSplStartPage(pJob));
}

// A write of the job's output the spooler refused (a full disk): the rest
// of the page's drawing is refused, the page ends with the write's cause, no
// later page starts and the end of the document fails with the same cause;
// the job is gone then.
TEST_F(UserDriverPagesTest, ALostWriteFailsEveryLaterPageAndTheEndOfDocument) {
  Model(0, 0);
  CPrintJob* pJob = Start();
  ASSERT_NE(pJob, nullptr);
  const std::vector<BYTE> record = StartDocRecord(u"Lost write");
  ASSERT_EQ(driver.DataStartDoc(pJob, record.data(), static_cast<DWORD>(record.size())), record.size());
  ASSERT_TRUE(driver.DrvSplStartPage(pJob));
  ASSERT_TRUE(driver.DrvSplEndPage(pJob));
  ASSERT_TRUE(driver.DrvSplStartPage(pJob));
  const std::vector<BYTE> bytes(9000, 0x55);
  {
    zv::testpoint::ScopedFailure full(zv::testpoint::kSpoolWrite);
    EXPECT_FALSE(pJob->WritePrinterData(bytes.data(), static_cast<DWORD>(bytes.size())));
  }
  const DWORD dwCause = pJob->OutputError();
  ASSERT_EQ(dwCause, 112u);  // ERROR_DISK_FULL
  // The rest of the page's drawing is refused.
  const std::vector<BYTE> drawing(64, 0);
  DWORD cbWritten = 1;
  SetLastError(0);
  EXPECT_FALSE(driver.DrvSplWritePrinter(pJob, drawing.data(), static_cast<DWORD>(drawing.size()), &cbWritten));
  EXPECT_EQ(cbWritten, 0u);
  EXPECT_EQ(GetLastError(), dwCause);
  SetLastError(0);
  EXPECT_FALSE(driver.DrvSplEndPage(pJob));
  EXPECT_EQ(GetLastError(), dwCause);
  for (int page = 0; page < 2; ++page) {
    SetLastError(0);
    EXPECT_FALSE(driver.DrvSplStartPage(pJob)) << page;
    EXPECT_EQ(GetLastError(), dwCause) << page;
  }
  EXPECT_EQ(pJob->GetPageNumber(), 2);
  SetLastError(0);
  EXPECT_FALSE(driver.DrvSplEndDoc(pJob));
  EXPECT_EQ(GetLastError(), dwCause);
  EXPECT_TRUE(driver.GetJobs().empty());
}

// A batch-copy document is collected whole and sent once per set as the
// job finishes; the end of the document reports the first lost write after
// those copies were written: a spooler that takes every page but refuses
// the copies (a full disk) fails the end of the document with that cause.
TEST_F(UserDriverPagesTest, BatchCopiesRefusedAsTheJobFinishesFailTheEndOfDocument) {
  Model(0, 0);
  CPrintJob* pJob = StartCollectingJob(2);
  ASSERT_NE(pJob, nullptr);
  ASSERT_TRUE(pJob->IsBatchCollecting());
  const std::string page = "<PAGE>";
  for (int n = 0; n < 2; ++n) {
    ASSERT_TRUE(driver.DrvSplStartPage(pJob));
    ASSERT_TRUE(pJob->WritePrinterData(page.data(), static_cast<DWORD>(page.size())));
    ASSERT_TRUE(driver.DrvSplEndPage(pJob));
  }
  ASSERT_EQ(pJob->OutputError(), 0u);
  bool bEnded = true;
  DWORD dwError = 0;
  {
    zv::testpoint::ScopedFailure full(zv::testpoint::kSpoolWrite);
    SetLastError(0);
    bEnded = driver.DrvSplEndDoc(pJob);
    dwError = GetLastError();
  }
  EXPECT_FALSE(bEnded);
  EXPECT_EQ(dwError, 112u);  // ERROR_DISK_FULL
  EXPECT_TRUE(driver.GetJobs().empty());
}

TEST_F(UserDriverPagesTest, FailingEndOfDocumentCancelsAndDiscards) {
  Model(0, 0);
  CPrintJob* pJob = Start();
  ASSERT_NE(pJob, nullptr);
  driver.FindJobData(pJob)->bBuffering = 1;
  driver.FindJobData(pJob)->bFailed = 1;
  SetLastError(0);
  EXPECT_FALSE(driver.DrvSplEndDoc(pJob));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_TRUE(driver.GetJobs().empty());
}

// A printer-data object without a setup record: abort then keeps the job
// registered but frees its record.
class CNoSetupPrinterData : public mdtest::CTestPrinterData {
 public:
  PRINTER_SETUP* GetPrinterSetup() override { return nullptr; }
};

TEST_F(UserDriverPagesTest, EndOfDocumentWithoutTheJobsRecordDiscardsTheJob) {
  Model(0, 0);
  CNoSetupPrinterData noSetup;
  ASSERT_TRUE(noSetup.Setup(hPrinter, rtest::kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  PrintJobCreateInfo info{};
  info.hPrinter = hPrinter;
  auto* pJob = new CPrintJob(&info, 2, &noSetup);
  ASSERT_TRUE(driver.RegisterJob(pJob));
  driver.DrvSplAbort(pJob);
  ASSERT_EQ(driver.GetJobs().size(), 1u);
  ASSERT_EQ(driver.FindJobData(pJob), nullptr);
  SetLastError(0);
  EXPECT_FALSE(driver.DrvSplEndDoc(pJob));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_TRUE(driver.GetJobs().empty());
}

// ---- The start-of-document record: what a new DEVMODE keeps ------------------

template <typename T>
T JobMain(CPrintJob* pJob, size_t offset) {
  T value{};
  if (const PrivateBlockHeader* pMain = pJob->GetPrinterData()->GetMainPrivateData())
    std::memcpy(&value, reinterpret_cast<const BYTE*>(pMain) + offset, sizeof(T));
  return value;
}

// A DEVMODE with pages per sheet, the quality bits of the word at 430 and,
// when tab is not 0, an index-tab block (60004) whose data bytes are tab.
std::vector<BYTE> LayoutDevMode(WORD wPagesPerSheet, WORD wQuality, BYTE tab) {
  std::vector<BYTE> devmode = rtest::BuildDevMode(600, 600, 1, 0);
  rtest::PutMain<WORD>(devmode, 500, wPagesPerSheet);
  rtest::PutMain<WORD>(devmode, 430, static_cast<WORD>(wQuality << 10));
  if (tab) {
    const PrivateBlockHeader header{kPrivateBlockSignature, 60004, 0, kPrivateBlockVersion, 0, 64};
    BYTE* pBlock = devmode.data() + kDevModeWPublicSize + kMainBlockSize;
    std::memcpy(pBlock, &header, sizeof header);
    std::memset(pBlock + sizeof header, tab, 64 - sizeof header);
  }
  return devmode;
}

TEST_F(UserDriverPagesTest, KeptLayoutKeepsTheQualityAndTheIndexTabs) {
  Model(0, 0);
  CPrintJob* pJob = Start();
  ASSERT_NE(pJob, nullptr);
  const std::vector<BYTE> first = StartDocRecord(u"Tabs", LayoutDevMode(2, 5, 0x5A));
  ASSERT_EQ(driver.DataStartDoc(pJob, first.data(), static_cast<DWORD>(first.size())), first.size());
  ASSERT_EQ(JobMain<WORD>(pJob, 430) >> 10, 5);
  // A DEVMODE change inside the 2-up document: no quality, no tabs.
  const std::vector<BYTE> second = StartDocRecord(u"Tabs", LayoutDevMode(2, 0, 0));
  ASSERT_EQ(driver.DataStartDoc(pJob, second.data(), static_cast<DWORD>(second.size())), second.size());
  EXPECT_EQ(JobMain<WORD>(pJob, 430) >> 10, 5);
  const PrivateBlockHeader* pTab = pJob->GetPrinterData()->FindPrivateBlock(60004, 0);
  ASSERT_NE(pTab, nullptr);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(pTab)[sizeof(PrivateBlockHeader)], 0x5A);

  // With one page per sheet nothing is kept.
  const std::vector<BYTE> third = StartDocRecord(u"Tabs", LayoutDevMode(1, 0, 0));
  ASSERT_EQ(driver.DataStartDoc(pJob, third.data(), static_cast<DWORD>(third.size())), third.size());
  const std::vector<BYTE> fourth = StartDocRecord(u"Tabs", LayoutDevMode(1, 3, 0));
  ASSERT_EQ(driver.DataStartDoc(pJob, fourth.data(), static_cast<DWORD>(fourth.size())), fourth.size());
  EXPECT_EQ(JobMain<WORD>(pJob, 430) >> 10, 3);
  EXPECT_EQ(pJob->GetPrinterData()->FindPrivateBlock(60004, 0), nullptr);
  driver.DiscardJob(pJob);
}

TEST_F(UserDriverPagesTest, StorageMarkKeepsTheUserBoxWord) {
  Model(0, 0);
  CPrintJob* pJob = Start();
  ASSERT_NE(pJob, nullptr);
  auto* pPd = dynamic_cast<CPrinterData*>(pJob->GetPrinterData());
  ASSERT_NE(pPd, nullptr);
  EXPECT_FALSE(pPd->IsStorageMark());
  auto record = [&](DWORD dwStorage, WORD wUserBox) {
    std::vector<BYTE> devmode = rtest::BuildDevMode(600, 600, 1, 0);
    rtest::PutMain<DWORD>(devmode, 240, dwStorage);
    rtest::PutMain<WORD>(devmode, 850, wUserBox);
    const std::vector<BYTE> rec = StartDocRecord(u"Boxes", devmode);
    ASSERT_EQ(driver.DataStartDoc(pJob, rec.data(), static_cast<DWORD>(rec.size())), rec.size());
  };
  // Without the mark the record's user-box word is taken; a mode other than
  // the box mode sets no mark.
  record((1u << 20) | 9, 7);
  EXPECT_EQ(JobMain<WORD>(pJob, 850), 7);
  EXPECT_FALSE(pPd->IsStorageMark());
  record((1u << 20) | 10, 3);
  EXPECT_EQ(JobMain<WORD>(pJob, 850), 3);
  EXPECT_TRUE(pPd->IsStorageMark());
  // From now on every DEVMODE keeps it, and the mark stays.
  record(0, 0);
  EXPECT_EQ(JobMain<WORD>(pJob, 850), 3);
  record(0, 5);
  EXPECT_EQ(JobMain<WORD>(pJob, 850), 3);
  EXPECT_TRUE(pPd->IsStorageMark());
  driver.DiscardJob(pJob);
}

TEST_F(UserDriverPagesTest, DrawingApplicationsOnClassTenDevices) {
  struct Case {
    WORD wClass;
    const char16_t* title;
    const char16_t* parent;  // null: the active window has no parent
    bool bBit;
    bool bBox;
  };
  const Case cases[] = {
      {10, u"Print", u"AutoCAD 2024 - [plan.dwg]", true, false},
      {10, u"AutoCAD", u"Report - Writer", false, false},  // the parent's title counts
      {10, u"Drawing1", nullptr, true, false},
      {10, u"autocad", nullptr, false, false},  // case-sensitive
      {20, u"AutoCAD", nullptr, false, false},
      {200, u"Nesting", nullptr, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.title));
    mdtest::ModelImage image = rtest::BuildModel();
    image.Put<DWORD>(202, DWORD{c.wClass} << 7);
    WriteModel(image);
    if (c.parent)
      zv::window::SetActiveWindowTitles(c.title, c.parent);
    else
      zv::window::SetActiveWindowTitles(c.title);
    zv::msgbox::Clear();
    CPrintJob* pJob = Start();
    ASSERT_NE(pJob, nullptr);
    const std::vector<BYTE> rec = StartDocRecord(u"Plan");
    ASSERT_EQ(driver.DataStartDoc(pJob, rec.data(), static_cast<DWORD>(rec.size())), rec.size());
    EXPECT_EQ((JobMain<WORD>(pJob, 648) & (1u << 10)) != 0, c.bBit) << "class " << c.wClass;
    const std::vector<zv::msgbox::Record> boxes = zv::msgbox::Shown();
    ASSERT_EQ(boxes.size(), c.bBox ? 1u : 0u);
    if (c.bBox) {
      EXPECT_EQ(boxes[0].caption, u"Application name");
      EXPECT_EQ(boxes[0].text, c.title);
    }
    driver.DiscardJob(pJob);
  }
  // Without a window the program's file name is the application's name.
  zv::window::ClearActiveWindow();
  zv::msgbox::Clear();
  mdtest::ModelImage image = rtest::BuildModel();
  image.Put<DWORD>(202, DWORD{200} << 7);
  WriteModel(image);
  CPrintJob* pJob = Start();
  ASSERT_NE(pJob, nullptr);
  const std::vector<BYTE> rec = StartDocRecord(u"Plan");
  ASSERT_EQ(driver.DataStartDoc(pJob, rec.data(), static_cast<DWORD>(rec.size())), rec.size());
  const std::vector<zv::msgbox::Record> boxes = zv::msgbox::Shown();
  ASSERT_EQ(boxes.size(), 1u);
  WCHAR szPath[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, szPath, MAX_PATH);
  const std::u16string path(szPath);
  EXPECT_EQ(boxes[0].text, path.substr(path.find_last_of(u"\\/") + 1));
  EXPECT_NE(boxes[0].text.find(u".exe"), std::u16string::npos);
  driver.DiscardJob(pJob);
  zv::msgbox::Clear();
}

TEST_F(UserDriverPagesTest, PdfOutputDeletesTheSpoolerJobUnlessThePortIsAFile) {
  setup.bPdlId = 7;
  setup.wPdfSaveToFile = 1;
  StoreSetup();
  Model(0, 0);
  for (const char16_t* port : {u"LPT1:", u"FILE:"}) {
    std::vector<BYTE> info;
    DWORD cb = 0;
    GetPrinterW(hPrinter, 2, nullptr, 0, &cb);
    info.resize(cb);
    ASSERT_TRUE(GetPrinterW(hPrinter, 2, info.data(), cb, &cb));
    reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pPortName = const_cast<LPWSTR>(port);
    ASSERT_TRUE(SetPrinterW(hPrinter, 2, info.data(), 0));
    // The user's answer to the file prompt: a port that is no file port
    // keeps save-to-file only with it.
    const char16_t file[] = u"C:\\out.pdf";
    ASSERT_TRUE(pd->SetUserReg("ZvPDFFile", file, REG_BINARY, sizeof(file)));

    CPrintJob* pJob = Start();
    ASSERT_NE(pJob, nullptr);
    EXPECT_TRUE(driver.DrvSplEndDoc(pJob));
    zv::spooler::JobRecord job;
    ASSERT_TRUE(zv::spooler::FindJob(jobId, &job));
    EXPECT_EQ((job.status & JOB_STATUS_DELETED) != 0, port[0] == u'L') << zv::Utf16ToUtf8(port);
    if (port[0] == u'L') {
      // A new spooler job for the next round.
      EndDocPrinter(hJobPrinter);
      DOC_INFO_1W doc{const_cast<LPWSTR>(u"doc"), nullptr, nullptr};
      jobId = StartDocPrinterW(hJobPrinter, 1, reinterpret_cast<LPBYTE>(&doc));
      ASSERT_NE(jobId, 0u);
    }
  }
}

TEST_F(UserDriverPagesTest, AbortGivesTheJobUp) {
  Model(0, 0);
  CPrintJob* pJob = Start();
  ASSERT_NE(pJob, nullptr);
  driver.DrvSplAbort(pJob);
  EXPECT_TRUE(driver.GetJobs().empty());
  EXPECT_EQ(driver.FindJobData(pJob), nullptr);
}

// The custom-settings file of a document name is read only from the user's
// temporary folder, and only that file is deleted.
class CustomSettingsTest : public utest::UserDriverTest {
 protected:
  std::filesystem::path TempFolder() {
    WCHAR szTemp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, szTemp);
    std::filesystem::path temp = zv::fs::ToHostPath(std::u16string(szTemp));
    if (!temp.has_filename()) temp = temp.parent_path();
    std::filesystem::create_directories(temp);
    return temp;
  }
  // A settings file whose media type (+40) is 77 and whose bytes count up.
  static void WriteSettings(const std::filesystem::path& path, size_t size) {
    std::vector<BYTE> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>(i * 7);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // Runs a start-of-document record; the job's custom block.
  std::vector<BYTE> Run(const std::u16string& name, std::u16string* pTitle) {
    CPrintJob* pJob = Start();
    if (!pJob) return {};
    const std::vector<BYTE> record = StartDocRecord(name);
    driver.DataStartDoc(pJob, record.data(), static_cast<DWORD>(record.size()));
    *pTitle = pJob->GetDocumentName();
    std::vector<BYTE> block = driver.FindJobData(pJob)->customBlock;
    driver.DiscardJob(pJob);
    return block;
  }
};

TEST_F(CustomSettingsTest, NamesThatCarryASettingsFile) {
  Model(0, 0);
  const std::filesystem::path temp = TempFolder();
  const std::u16string tempWin = zv::fs::ToWindowsPath(temp);
  const std::filesystem::path other = temp.parent_path() / "elsewhere";
  std::filesystem::create_directories(other);
  const std::u16string otherWin = zv::fs::ToWindowsPath(other);

  struct Case {
    std::u16string name;
    std::filesystem::path file;  // written before the run
    size_t fileSize;
    bool read;
    const char16_t* title;
    bool fileGone;
  };
  const Case cases[] = {
      {u"1024" + tempWin + u"\\job.cfg#Quarterly report#VQJ#", temp / "job.cfg", 1024, true, u"Quarterly report", true},
      {u"4096" + tempWin + u"\\job.cfg#Big#VQJ#", temp / "job.cfg", 3000, true, u"Big", true},
      {u"0" + tempWin + u"\\job.cfg#Title#VQJ#", temp / "job.cfg", 1024, false, nullptr, false},
      {u"Report" + tempWin + u"\\job.cfg#Title#VQJ#", temp / "job.cfg", 1024, false, nullptr, false},
      {u"X#JavaPellan#", {}, 0, false, nullptr, false},
      {u"1024" + tempWin + u"\\missing.cfg#Missing#VQJ#", {}, 0, false, u"Missing", false},
      {u"1024" + otherWin + u"\\job.cfg#Outside#VQJ#", other / "job.cfg", 1024, false, u"Outside", false},
      {u"1024" + tempWin + u"\\sub\\job.cfg#Deeper#VQJ#", temp / "sub" / "job.cfg", 1024, false, u"Deeper", false},
      {u"1024" + tempWin + u"\\..\\elsewhere\\job.cfg#Dots#VQJ#", other / "job.cfg", 1024, false, u"Dots", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.name));
    if (!c.file.empty()) {
      std::filesystem::create_directories(c.file.parent_path());
      WriteSettings(c.file, c.fileSize);
    }
    std::u16string title;
    const std::vector<BYTE> block = Run(c.name, &title);
    EXPECT_EQ(title, c.title ? std::u16string(c.title) : c.name);
    if (c.read) {
      ASSERT_EQ(block.size(), 1024u);
      EXPECT_EQ(block[1023], static_cast<BYTE>(1023 * 7));
    } else {
      EXPECT_TRUE(block.empty());
    }
    if (!c.file.empty()) {
      EXPECT_EQ(!std::filesystem::exists(c.file), c.fileGone);
    }
    std::error_code ec;
    std::filesystem::remove(c.file, ec);
  }
}

TEST_F(CustomSettingsTest, ALinkInTheTemporaryFolderIsNotFollowed) {
  Model(0, 0);
  const std::filesystem::path temp = TempFolder();
  const std::filesystem::path target = temp.parent_path() / "precious.cfg";
  WriteSettings(target, 1024);
  const std::filesystem::path link = temp / "link.cfg";
  std::filesystem::remove(link);
  std::filesystem::create_symlink(target, link);
  std::u16string title;
  EXPECT_TRUE(Run(u"1024" + zv::fs::ToWindowsPath(link) + u"#Linked#VQJ#", &title).empty());
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  std::filesystem::remove(link);
  std::filesystem::remove(target);
}

}  // namespace
