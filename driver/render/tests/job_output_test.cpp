// The job's output path: the output buffer in front of the spooler, the
// diversions (suppressed output, batch collection, encode file), the capture
// of the start of document and the copy file, and encode-before-print with
// RC4 under the printer's key, checked against the spooler's job file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../../framework/tests/printer_data_model_test_support.h"
#include "framework/feature_set_api.h"
#include "framework/password_cipher.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "pdl/pdl_init.h"
#include "render/print_job.h"
#include "spooler_job_fixture.h"
#include "stub_main_feature_set.h"

namespace {

constexpr char16_t kPrinter[] = u"ZV Output Printer";
constexpr char16_t kDriver[] = u"ZV Output Driver";

using Bytes = std::vector<BYTE>;

Bytes Pattern(size_t n, BYTE seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(seed + i * 7 + (i >> 8));
  return b;
}

Bytes Concat(std::initializer_list<const Bytes*> parts) {
  Bytes all;
  for (const Bytes* p : parts) all.insert(all.end(), p->begin(), p->end());
  return all;
}

Bytes Rc4(const std::string& key, Bytes data) {
  Rc4State state;
  Rc4Init(&state, reinterpret_cast<const BYTE*>(key.data()), static_cast<int>(key.size()));
  Rc4Crypt(&state, data.data(), static_cast<int>(data.size()));
  return data;
}

// A hidden temporary file of the tests, deleted when closed.
HANDLE TempFile() {
  WCHAR dir[MAX_PATH] = {};
  WCHAR name[MAX_PATH] = {};
  if (!GetTempPathW(MAX_PATH, dir) || !GetTempFileNameW(dir, u"zvt", 0, name)) return INVALID_HANDLE_VALUE;
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

Bytes ReadAll(HANDLE h) {
  Bytes all;
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  BYTE buf[4096];
  DWORD cb = 0;
  while (ReadFile(h, buf, sizeof(buf), &cb, nullptr) && cb) all.insert(all.end(), buf, buf + cb);
  return all;
}

size_t TempFilesNamed(const char* prefix) {
  WCHAR dir[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, dir);
  size_t n = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(zv::fs::ToHostPath(dir), ec))
    if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
  return n;
}

class JobOutputTest : public SpoolerJobTest {
 protected:
  JobOutputTest() : SpoolerJobTest(kPrinter, kDriver, u"Output") {}
  Bytes JobBytes() { return zv::spooler::ReadJobBytes(id_); }

  // Stores a setup record (encode option, PDL class, clear key field, device
  // options) and
  // binds a printer-data object to it.
  void BindPrinterData(CPrinterData& pd, bool bEncode, BYTE pdlClass, const std::string& clearKey = "",
                       DWORD dwOptions = 0) {
    std::vector<BYTE> record(kPrinterSetupSize, 0);
    auto* ps = reinterpret_cast<PRINTER_SETUP*>(record.data());
    ps->dwSize = kPrinterSetupSize;
    ps->dwVersion = kPrinterSetupVersion;
    ps->wTpdlOptions = bEncode ? 0x2 : 0x4;
    ps->bPdlId = pdlClass;
    ps->dwOptionFlags = dwOptions;
    std::memcpy(ps->abOptions376, clearKey.data(), clearKey.size());
    StoreSetupAndBind(pd, record);
    ASSERT_NE(pd.GetPrinterSetup(), nullptr);
  }
};

std::vector<size_t> Sizes(const std::vector<Bytes>& chunks) {
  std::vector<size_t> sizes;
  for (const Bytes& c : chunks) sizes.push_back(c.size());
  return sizes;
}

}  // namespace

// Which writes reach the spooler as one chunk, and when: the capture list
// holds each spooler write as it happened.
TEST_F(JobOutputTest, BufferGathersUpTo8191BytesAndSendsLargeWritesAtOnce) {
  struct Row {
    const char* what;
    std::vector<size_t> writes;
    std::vector<size_t> sentBeforeFlush;
  };
  const Row rows[] = {
      {"small writes stay", {10, 20, 30}, {}},
      {"up to 8191 buffered", {8000, 191}, {}},
      {"8192nd byte flushes first", {8191, 1}, {8191}},
      {"4095 after 5000 is buffered", {5000, 4095}, {5000}},
      {"4096 after 5000 goes at once", {5000, 4096}, {5000, 4096}},
      {"large write into an empty buffer", {9000}, {9000}},
      {"exactly 8192 goes at once", {8192}, {8192}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Bytes before = JobBytes();
    CPrintJob job(&info_, 2, nullptr);
    job.SetCapture(true);
    Bytes all;
    BYTE seed = 1;
    for (size_t n : row.writes) {
      Bytes b = Pattern(n, seed++);
      ASSERT_TRUE(job.WritePrinterData(b.data(), static_cast<DWORD>(n)));
      all.insert(all.end(), b.begin(), b.end());
    }
    EXPECT_EQ(Sizes(job.CaptureList()), row.sentBeforeFlush);
    ASSERT_TRUE(job.FlushPrinterData());
    ASSERT_TRUE(job.FlushPrinterData());  // empty: nothing more
    Bytes sent;
    for (const Bytes& c : job.CaptureList()) sent.insert(sent.end(), c.begin(), c.end());
    EXPECT_EQ(sent, all);
    const Bytes after = JobBytes();
    ASSERT_GE(after.size(), before.size());
    EXPECT_EQ(Bytes(after.begin() + static_cast<long>(before.size()), after.end()), all);
  }
}

// A job that buffers on the host (a hard disk) with batch copy on collects
// its document from the start of the document: suppressed output is dropped
// everywhere, the rest goes to the collection file, neither to the encode
// file nor to the spooler.
TEST_F(JobOutputTest, SuppressedOutputAndBatchCollectionBypassTheSpooler) {
  CPrinterData pd;
  BindPrinterData(pd, true, 1, "key1", 0x2);
  const std::vector<BYTE> devmode = mdtest::MakeDevMode();
  ASSERT_TRUE(pd.SetCurrentDevModeWForTest(devmode.data(), devmode.size()));
  PrivateBlockHeader* pMain = pd.GetMainPrivateData();
  ASSERT_NE(pMain, nullptr);
  reinterpret_cast<BYTE*>(pMain)[2908] = 1;
  CPrintJob job(&info_, 2, &pd);
  job.CreateEncodeTempFile();
  ASSERT_TRUE(job.IsEncoding());
  job.JobStartDoc(0);
  ASSERT_TRUE(job.IsBatchCollecting());
  const HANDLE batch = job.GetBatchFile();
  ASSERT_NE(batch, INVALID_HANDLE_VALUE);

  const Bytes hidden = Pattern(5000, 9);
  job.SetOutputSuppressed(1);
  EXPECT_TRUE(job.WritePrinterData(hidden.data(), 5000));  // dropped everywhere
  job.SetOutputSuppressed(0);
  const Bytes collected = Pattern(9000, 5);
  EXPECT_TRUE(job.WritePrinterData(collected.data(), 4000));
  EXPECT_TRUE(job.WritePrinterData(collected.data() + 4000, 5000));
  EXPECT_EQ(ReadAll(batch), collected);
  EXPECT_EQ(GetFileSize(job.GetEncodeFile(), nullptr), 0u);

  // A second job of these settings collects too, but before its start of
  // document it has no file: the write fails.
  CPrintJob early(&info_, 2, &pd);
  EXPECT_FALSE(early.WritePrinterData(collected.data(), 10));
  EXPECT_TRUE(early.IsBatchCollecting());

  EXPECT_TRUE(job.SendEncodedFile());  // the encode file is empty: nothing goes out
  EXPECT_TRUE(JobBytes().empty());
}

TEST_F(JobOutputTest, FailedWritesReportAndLaterWritesAreTriedAgain) {
  CPrintJob job(&info_, 2, nullptr);
  const Bytes small = Pattern(300, 1);
  const Bytes big = Pattern(5000, 2);
  ASSERT_TRUE(job.WritePrinterData(small.data(), 300));
  ASSERT_TRUE(SetJobW(h_, id_, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_FALSE(job.FlushPrinterData());
  EXPECT_TRUE(job.FlushPrinterData());  // the failed bytes are gone
  ASSERT_TRUE(job.WritePrinterData(small.data(), 300));
  EXPECT_FALSE(job.WritePrinterData(big.data(), 8000));  // flush fails, then the direct write fails
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_TRUE(job.FlushPrinterData());
}

// A small write that finds the buffer full and cannot send it fails too,
// and the job keeps the cause of its first lost write for the end of page,
// also once later writes go out again.
TEST_F(JobOutputTest, AWriteWhoseFlushFailsFailsAndTheJobKeepsTheCause) {
  CPrintJob job(&info_, 2, nullptr);
  const Bytes held = Pattern(8000, 1);
  const Bytes small = Pattern(300, 2);
  ASSERT_TRUE(job.WritePrinterData(held.data(), 8000));
  EXPECT_EQ(job.OutputError(), 0u);
  ASSERT_TRUE(SetJobW(h_, id_, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_FALSE(job.WritePrinterData(small.data(), 300));  // the 8000 held could not go
  EXPECT_EQ(job.OutputError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_TRUE(job.FlushPrinterData());  // nothing of the failed write was kept
  EXPECT_EQ(job.OutputError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
}

TEST_F(JobOutputTest, CopyFileStartsWithTheCapturedStartOfDocument) {
  CPrintJob job(&info_, 2, nullptr);
  const Bytes header = Pattern(6000, 1), more = Pattern(3000, 2), page = Pattern(4500, 3), tail = Pattern(20, 4);
  job.SetCapture(true);
  ASSERT_TRUE(job.WritePrinterData(header.data(), 6000));
  ASSERT_TRUE(job.WritePrinterData(more.data(), 3000));
  ASSERT_TRUE(job.FlushPrinterData());
  job.SetCapture(false);
  EXPECT_EQ(Sizes(job.CaptureList()), (std::vector<size_t>{6000, 3000}));

  // Not captured, not mirrored yet: goes to the spooler only.
  const Bytes before = Pattern(10, 8);
  ASSERT_TRUE(job.WritePrinterData(before.data(), 10));

  HANDLE copy = TempFile();
  ASSERT_NE(copy, INVALID_HANDLE_VALUE);
  job.SetCopyFile(copy);  // flushes the 10 bytes first
  EXPECT_TRUE(job.CaptureList().empty());
  EXPECT_FALSE(job.IsCapturing());
  ASSERT_TRUE(job.WritePrinterData(page.data(), 4500));
  ASSERT_TRUE(job.WritePrinterData(tail.data(), 20));
  ASSERT_TRUE(job.FlushPrinterData());
  EXPECT_EQ(ReadAll(copy), Concat({&header, &more, &page, &tail}));
  EXPECT_EQ(JobBytes(), Concat({&header, &more, &before, &page, &tail}));

  // A failed copy-file write is the write's result; the spooler has the
  // bytes, and the job keeps the cause (the copies sent from the file would
  // be cut).
  CloseHandle(copy);
  const Bytes large = Pattern(9000, 6);
  EXPECT_EQ(job.OutputError(), 0u);
  EXPECT_FALSE(job.WritePrinterData(large.data(), 9000));
  EXPECT_NE(job.OutputError(), 0u);
  ASSERT_TRUE(job.WritePrinterData(tail.data(), 20));
  EXPECT_FALSE(job.FlushPrinterData());
  EXPECT_EQ(JobBytes(), Concat({&header, &more, &before, &page, &tail, &large, &tail}));
}

// Encoding straight to the spooler (any PDL class but 3): the job file is
// the plain head, the RC4 body and the plain tail.
TEST_F(JobOutputTest, EncodedBodyDeciphersBackToThePlainStream) {
  CPrinterData pd;
  BindPrinterData(pd, true, 1);
  ASSERT_TRUE(pd.WriteEncodeKey("s3cret-key"));
  const size_t tempsBefore = TempFilesNamed("tmp");
  CPrintJob job(&info_, 2, &pd);
  const Bytes head = Pattern(200, 1), tail = Pattern(14, 9);
  Bytes body;
  ASSERT_TRUE(job.WritePrinterData(head.data(), 200));
  job.CreateEncodeTempFile();
  ASSERT_TRUE(job.IsEncoding());
  EXPECT_EQ(JobBytes(), head);  // flushed before collecting
  for (size_t n : {3000u, 7000u, 9000u, 17u}) {
    Bytes b = Pattern(n, static_cast<BYTE>(n));
    ASSERT_TRUE(job.WritePrinterData(b.data(), static_cast<DWORD>(n)));
    body.insert(body.end(), b.begin(), b.end());
  }
  EXPECT_EQ(JobBytes(), head);  // nothing of the body in clear
  EXPECT_NE(job.SendEncodedFile(), 0);
  EXPECT_FALSE(job.IsEncoding());
  EXPECT_EQ(TempFilesNamed("tmp"), tempsBefore);  // the temporary file is gone
  ASSERT_TRUE(job.WritePrinterData(tail.data(), 14));
  ASSERT_TRUE(job.FlushPrinterData());

  const Bytes file = JobBytes();
  ASSERT_EQ(file.size(), head.size() + body.size() + tail.size());
  const Bytes cipher(file.begin() + 200, file.end() - 14);
  EXPECT_NE(cipher, body);
  EXPECT_EQ(Rc4("s3cret-key", cipher), body);
  EXPECT_EQ(Bytes(file.end() - 14, file.end()), tail);
  EXPECT_EQ(job.SendEncodedFile(), 0);  // no longer encoding
}

// PDL class 3: the enciphered file goes to the pass-through event in blocks
// of 8192 data bytes, one RC4 stream across the blocks.
TEST_F(JobOutputTest, PostScriptClassGetsPassThroughBlocks) {
  struct Block {
    DWORD flags, total, length, offset;
  };
  struct Row {
    size_t size;
    std::vector<Block> blocks;
  };
  const Row rows[] = {
      {16384, {{0x2020, 16384, 8192, 0}, {0x2000, 16384, 8192, 8192}, {0x2040, 16384, 0, 16384}}},
      {10000, {{0x2020, 10000, 8192, 0}, {0x2040, 10000, 1808, 8192}}},
      {100, {{0x2060, 100, 100, 0}}},
      {0, {}},
  };
  CPrinterData pd;
  BindPrinterData(pd, true, 3, "clearkey");  // an older record's key, read only
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    CPrintJob job(&info_, 2, &pd);
    std::vector<Block> seen;
    Bytes cipher;
    job.SetPassThroughSink([&](PassThroughBlock* b) {
      seen.push_back({b->dwFlags, b->cbTotal, b->cbData, b->dwOffset});
      EXPECT_EQ(b->dwReserved, 0u);
      const BYTE* data = reinterpret_cast<const BYTE*>(b + 1);
      cipher.insert(cipher.end(), data, data + b->cbData);
    });
    job.CreateEncodeTempFile();
    const Bytes body = Pattern(row.size, 4);
    if (!body.empty()) {
      ASSERT_TRUE(job.WritePrinterData(body.data(), static_cast<DWORD>(body.size())));
    }
    EXPECT_NE(job.SendEncodedFile(), 0);
    ASSERT_EQ(seen.size(), row.blocks.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(seen[i].flags, row.blocks[i].flags);
      EXPECT_EQ(seen[i].total, row.blocks[i].total);
      EXPECT_EQ(seen[i].length, row.blocks[i].length);
      EXPECT_EQ(seen[i].offset, row.blocks[i].offset);
    }
    EXPECT_EQ(Rc4("clearkey", cipher), body);
  }
  EXPECT_TRUE(JobBytes().empty());  // nothing went to the spooler directly
  // The job only read the key: the record keeps its field, no value appeared.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pd.GetPrinterSetup()->abOptions376)), "clearkey");
  BYTE stored[64];
  DWORD cb = sizeof(stored);
  EXPECT_FALSE(pd.GetPrinterRegData(kEncodeKeyValueName, stored, &cb));
}

TEST_F(JobOutputTest, EncodingWithoutAKeyFailsTheJobAndSendsNothingInClear) {
  CPrinterData pd;
  BindPrinterData(pd, true, 1);
  CPrintJob job(&info_, 2, &pd);
  const Bytes head = Pattern(50, 1), body = Pattern(9000, 2);
  ASSERT_TRUE(job.WritePrinterData(head.data(), 50));
  job.CreateEncodeTempFile();
  EXPECT_TRUE(job.IsEncoding());
  EXPECT_FALSE(job.WritePrinterData(body.data(), 9000));
  ASSERT_TRUE(job.WritePrinterData(body.data(), 100));
  EXPECT_FALSE(job.FlushPrinterData());
  job.SendEncodedFile();
  job.WritePrinterData(body.data(), 100);
  job.FlushPrinterData();

  zv::spooler::JobRecord rec;
  ASSERT_TRUE(zv::spooler::FindJob(id_, &rec));
  EXPECT_EQ(rec.status & JOB_STATUS_DELETED, JOB_STATUS_DELETED);
  EXPECT_EQ(rec.size, head.size());

  // Nor does the cipher run with an empty key.
  EXPECT_EQ(job.EncodeFile(INVALID_HANDLE_VALUE, reinterpret_cast<const BYTE*>(""), 0, false), 0u);
}

namespace {

// A main feature set that records its finish-pending-sheet calls.
class CSheetFeatureSet final : public CStubMainFeatureSet {
 public:
  explicit CSheetFeatureSet(bool bAnswer, std::vector<bool>* calls) : m_bAnswer(bAnswer), m_calls(calls) {}
  bool FlushSheet(bool bSeveralCells) override {
    m_calls->push_back(bSeveralCells);
    return m_bAnswer;
  }

 private:
  bool m_bAnswer;
  std::vector<bool>* m_calls;
};

void AddFeatureSet(CPrintJob& job, CApiCommonFeatureSet* pFs) {
  CApiCommonFeatureSet** ppCell = job.GetFeatureSets()->Add(0);
  ASSERT_NE(ppCell, nullptr);
  *ppCell = pFs;
}

}  // namespace

TEST(JobPendingSheetTest, MainFeatureSetFinishesTheSheetOnceTheDocumentStarted) {
  for (bool bAnswer : {true, false}) {
    SCOPED_TRACE(bAnswer);
    std::vector<bool> calls, otherCalls;
    CPrintJob job(nullptr, 2, nullptr);
    AddFeatureSet(job, nullptr);  // empty entries are skipped
    AddFeatureSet(job, new CSheetFeatureSet(bAnswer, &calls));
    AddFeatureSet(job, new CSheetFeatureSet(true, &otherCalls));  // the walk stops at the first
    EXPECT_EQ(job.FlushPendingPage(true), 0);  // no document yet
    EXPECT_TRUE(calls.empty());
    *job.GetFlagsWord() |= kJobFlagStarted;
    EXPECT_EQ(job.FlushPendingPage(true), bAnswer ? 1 : 0);
    EXPECT_EQ(job.FlushPendingPage(false), bAnswer ? 1 : 0);
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    EXPECT_TRUE(otherCalls.empty());
    EXPECT_EQ(job.GetPagesPrinted(), bAnswer ? 2u : 0u);
  }
}

// The PDL modules' command writers go through a real print job into the
// spooler's job file, in the order they were called.
TEST_F(JobOutputTest, PdlCommandWritersReachTheSpoolerJobFile) {
  CPrinterData pd;
  BindPrinterData(pd, false, 3);
  CPrintJob job(&info_, 2, &pd);
  struct CWriters : CPDLInit {
  } writers;
  const Bytes before = JobBytes();
  writers.SendQuillcode_Begin(&job);
  writers.SendQuillcode_SCG(&job);
  writers.SendQuillcode_JOBT(&job);
  writers.SendQuillcode_End(&job);
  writers.SendQuillcode_F_OF(&job);
  writers.SendPJL_PrintManagementUserName(&job);
  ASSERT_TRUE(job.FlushPrinterData());
  const Bytes after = JobBytes();
  ASSERT_GE(after.size(), before.size());
  const std::string sent(after.begin() + static_cast<long>(before.size()), after.end());
  EXPECT_EQ(sent, "!R!SCG;JOBT;EXIT;!R!F_OF;EXIT;@PJL SET USERNAME=\"\"\r\n");
}
