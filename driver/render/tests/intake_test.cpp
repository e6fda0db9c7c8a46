// The record intake: walking blocks of capture records, joining records
// split across blocks, skipping unknown types and the pass-through,
// font-download and tagged-data handlers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/jthd_record.h"
#include "render/print_job.h"
#include "render/user_driver.h"

namespace {

using Bytes = std::vector<BYTE>;

// Appends the value lowest byte first, so 0x12345678 becomes 78 56 34 12.
void Put32(Bytes& b, DWORD v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// A record of the type with the body after its header; lengthOverride
// replaces the length field.
Bytes Record(BYTE type, const Bytes& body, DWORD lengthOverride = 0) {
  // The header is 12 bytes: tag, length, type and three zero bytes, and the length counts the
  // header too. An override of 0 means none, so a record whose length field is 0 has to be patched
  // afterwards, at bytes 4 to 7.
  Bytes r;
  Put32(r, kJtHdTag);
  Put32(r, lengthOverride ? lengthOverride : static_cast<DWORD>(12 + body.size()));
  r.push_back(type);
  r.push_back(0);
  r.push_back(0);
  r.push_back(0);
  r.insert(r.end(), body.begin(), body.end());
  return r;
}

// Records back to back, each padded to a multiple of 4.
Bytes Stream(std::initializer_list<Bytes> records) {
  Bytes s;
  for (const Bytes& r : records) {
    // The padding follows the record and is not counted in its length field: a 13-byte record
    // keeps length 13 and takes 16 bytes of the stream.
    s.insert(s.end(), r.begin(), r.end());
    while (s.size() % 4) s.push_back(0);
  }
  return s;
}

// The step of 13 runs through all 256 byte values before it repeats, so a byte lost, doubled or
// shifted where two parts are joined shows up in a comparison.
Bytes Filler(size_t n, BYTE seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(seed + i * 13);
  return b;
}

// Three words (kind, id, size) precede the block, which therefore starts 24 bytes into the record.
Bytes TaggedData(INT id, const Bytes& block, DWORD kind = kTaggedDataPayloadList) {
  Bytes body;
  Put32(body, kind);
  Put32(body, static_cast<DWORD>(id));
  Put32(body, static_cast<DWORD>(block.size()));
  body.insert(body.end(), block.begin(), block.end());
  return Record(kJtHdTaggedData, body);
}

// The font id lies at byte 12 of the record, the file size at 16 and the file itself at 20; tests
// that patch or split such a record count on these offsets.
Bytes FontDownload(DWORD fontId, const Bytes& file) {
  Bytes body;
  Put32(body, fontId);
  Put32(body, static_cast<DWORD>(file.size()));
  body.insert(body.end(), file.begin(), file.end());
  return Record(kJtHdFontDownload, body);
}

// The chunk starts at byte 36, after six words. The override replaces just the second of the two
// size words, so the record's own length stays true while the chunk claims to be longer.
Bytes PassThrough(DWORD flags, const Bytes& chunk, DWORD cbChunkOverride = 0) {
  Bytes body;
  Put32(body, flags);
  Put32(body, 0);              // value
  Put32(body, 0);              // first word, zero
  Put32(body, static_cast<DWORD>(chunk.size()));
  Put32(body, cbChunkOverride ? cbChunkOverride : static_cast<DWORD>(chunk.size()));
  Put32(body, 0);              // chunk offset
  body.insert(body.end(), chunk.begin(), chunk.end());
  return Record(kJtHdPassThrough, body);
}

// The members are public because the split test's check functions reach them through an Intake
// reference, which protected access would refuse from the class a TEST_F derives.
class Intake : public ::testing::Test {
 public:
  void SetUp() override {
    job_ = new CPrintJob(nullptr, 2, nullptr);
    ASSERT_TRUE(driver_.RegisterJob(job_));
    font_ = job_->AddFontObject(nullptr);
    ASSERT_NE(font_, nullptr);
    // The one font the job knows has id 5; a download for another id finds no font.
    font_->GetFontInfo()->dwFontId = 5;
    // Keeps type and length of each record the driver reports as dropped. SetUp does not empty the
    // list, so a test that calls it again must do so itself.
    driver_.m_onDroppedRecord = [this](BYTE type, DWORD cb) { dropped_.push_back({type, cb}); };
  }
  void TearDown() override { driver_.DiscardJob(job_); }

  bool Walk(const Bytes& block, DWORD* written = nullptr) {
    // A start value no test block has as its size: a count the driver failed to write would be
    // noticed, even for an empty block, where 0 is expected.
    DWORD w = 0xDEAD;
    bool ok = driver_.DrvSplWritePrinter(job_, block.data(), static_cast<DWORD>(block.size()), &w);
    if (written) *written = w;
    return ok;
  }
  bool Walk(const BYTE* p, size_t n) {
    DWORD w;
    return driver_.DrvSplWritePrinter(job_, p, static_cast<DWORD>(n), &w);
  }
  Bytes Tagged(INT id) {
    // Asks twice: without a buffer the call returns the size, then the second call fills a buffer
    // of that size.
    Bytes out(job_->GetTaggedData(id, nullptr));
    job_->GetTaggedData(id, out.data());
    return out;
  }
  void ExpectNothingPending() {
    EXPECT_EQ(job_->PendingType(), 0u);
    EXPECT_EQ(job_->SkipRemainder(), 0u);
    EXPECT_EQ(job_->HoldBuffer(), nullptr);
  }

  CUserDriver driver_;
  CPrintJob* job_ = nullptr;
  CObjFont* font_ = nullptr;
  std::vector<std::pair<BYTE, DWORD>> dropped_;
};

// Cuts each record after every one of its bytes, walks the two parts as separate blocks and checks
// that the outcome is that of an unsplit record.
TEST_F(Intake, RecordSplitAtEveryPointIsJoinedAndTheWalkGoesOn) {
  const Bytes taggedBlock = Filler(41, 3);
  const Bytes fontFile = Filler(30, 9);
  // The record after it proves that the walk found the next header.
  const Bytes nextFile = {1, 2, 3};
  const Bytes next = FontDownload(5, nextFile);
  struct Kind {
    const char* name;
    Bytes record;
    std::function<void(Intake&)> check;
  } kinds[] = {
      {"tagged data", TaggedData(7, taggedBlock), [&](Intake& t) { EXPECT_EQ(t.Tagged(7), taggedBlock); }},
      {"font download", FontDownload(5, fontFile),
       [&](Intake& t) {
         // Two entries, since the record that follows is a font download as well; the joined one
         // must come first.
         ASSERT_EQ(t.job_->QueuedFontDownloads().size(), 2u);
         EXPECT_EQ(t.job_->QueuedFontDownloads()[0]->file, fontFile);
         EXPECT_EQ(t.job_->QueuedFontDownloads()[0]->event.pFont, t.font_);
       }},
      {"unknown type 23", Record(23, Filler(70, 1)), [](Intake& t) { EXPECT_TRUE(t.dropped_.empty()); }},
      {"TextOut whose offsets run past it", Record(kJtHdTextOut, Filler(288, 2)),
       [](Intake& t) {
         ASSERT_EQ(t.dropped_.size(), 1u);
         // The reported length is that of the whole record, 12 + 288 = 300, wherever the cut was.
         EXPECT_EQ(t.dropped_[0], (std::pair<BYTE, DWORD>{kJtHdTextOut, 300}));
       }},
  };
  for (Kind& kind : kinds) {
    const Bytes stream = Stream({kind.record, next});
    const size_t cbFirst = kind.record.size();
    for (size_t split = 1; split <= cbFirst; ++split) {
      SCOPED_TRACE(std::string(kind.name) + " split at " + std::to_string(split));
      // Every split needs a fresh job. The old one is discarded first, because SetUp overwrites
      // job_; the last one is left to the fixture's own TearDown.
      TearDown();
      dropped_.clear();
      SetUp();
      const bool ok1 = Walk(stream.data(), split);
      if (split < sizeof(JtHdRecord)) {  // a header is never split: damaged
        EXPECT_FALSE(ok1);
        ExpectNothingPending();
        continue;
      }
      ASSERT_TRUE(ok1);
      // A block cut at a record's end is followed by one that starts with
      // the next header (the writer pads only in front of a header).
      const size_t from = split == cbFirst ? (split + 3) / 4 * 4 : split;
      // With the 65-byte tagged record cut at its end, the second block starts at 68; cut at 40,
      // it starts at 40, in the middle of the record.
      ASSERT_TRUE(Walk(stream.data() + from, stream.size() - from));
      kind.check(*this);
      ASSERT_FALSE(job_->QueuedFontDownloads().empty());
      EXPECT_EQ(job_->QueuedFontDownloads().back()->file, nextFile);
      ExpectNothingPending();
    }
  }
}

// The second block holds neither the record's header nor its end, so it can only be added to what
// is held: nothing is queued yet and the type stays pending.
TEST_F(Intake, RecordOverThreeBlocksCompletesInTheThird) {
  const Bytes file = Filler(300 * 1024, 5);
  const Bytes stream = Stream({FontDownload(5, file), TaggedData(1, Bytes{9})});
  const size_t a = kJtHdBlockSize, b = 2 * kJtHdBlockSize;
  ASSERT_TRUE(Walk(stream.data(), a));
  ASSERT_TRUE(Walk(stream.data() + a, b - a));
  EXPECT_TRUE(job_->QueuedFontDownloads().empty());
  EXPECT_EQ(job_->PendingType(), kJtHdFontDownload);
  ASSERT_TRUE(Walk(stream.data() + b, stream.size() - b));
  ASSERT_EQ(job_->QueuedFontDownloads().size(), 1u);
  EXPECT_EQ(job_->QueuedFontDownloads()[0]->file, file);
  EXPECT_EQ(Tagged(1), Bytes{9});
  ExpectNothingPending();
}

TEST_F(Intake, HoldBufferGrowsByTheRule) {
  // 300 + 2048 is below the minimum, which gives 4096; 5000 no longer fits, which gives 5000 +
  // 2048 = 7048.
  EXPECT_EQ(job_->GetRecordBuffer(300) != nullptr, true);
  EXPECT_EQ(job_->HoldCapacity(), 4096u);
  job_->GetRecordBuffer(100);  // fits: kept
  EXPECT_EQ(job_->HoldCapacity(), 4096u);
  job_->GetRecordBuffer(5000);
  EXPECT_EQ(job_->HoldCapacity(), 7048u);
  job_->ReleaseRecordBuffer();
  EXPECT_EQ(job_->HoldCapacity(), 0u);
}

TEST_F(Intake, BlocksThatWalkOrStop) {
  const Bytes good = Stream({TaggedData(1, Bytes{1})});
  Bytes padded = Stream({Record(23, Bytes{1})});  // 13 bytes padded to 16
  Bytes badTag = good;
  badTag[0] ^= 0xFF;
  Bytes tooShort = Stream({Record(23, Bytes{}, 8)});
  Bytes zeroLength = Stream({Record(23, Bytes{}, 0xFFFFFFFF)});
  // Record takes an override of 0 as none, so the zero is written over a placeholder length.
  std::memset(zeroLength.data() + 4, 0, 4);
  Bytes strayBytes = good;
  // The good stream already ends on a multiple of 4 (25 bytes padded to 28), so two more bytes
  // cannot be alignment and count as the start of a header.
  strayBytes.push_back(0);
  strayBytes.push_back(0);
  struct Case {
    const char* what;
    Bytes block;
    bool ok;
  } cases[] = {
      {"empty block", {}, true},
      {"alignment bytes at the end", padded, true},
      {"wrong tag", badTag, false},
      {"record shorter than its header", tooShort, false},
      {"record of length 0", zeroLength, false},
      {"header cut by the block end", strayBytes, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DWORD written = 0;
    EXPECT_EQ(Walk(c.block, &written), c.ok);
    // The whole block is reported as written even when the walk stops with an error.
    EXPECT_EQ(written, c.block.size());
    ExpectNothingPending();
    // The next block starts with a header again.
    EXPECT_TRUE(Walk(good));
  }
}

TEST_F(Intake, OnlyTheOwnJobsWithTheirRecordsAreWalked) {
  CPrintJob stranger(nullptr, 2, nullptr);
  const Bytes block = Stream({TaggedData(3, Bytes{3})});
  DWORD written = 77;
  EXPECT_FALSE(driver_.DrvSplWritePrinter(&stranger, block.data(), static_cast<DWORD>(block.size()), &written));
  // A job that was never registered is refused before the count is touched.
  EXPECT_EQ(written, 77u);
  EXPECT_EQ(stranger.GetTaggedData(3, nullptr), 0);

  // While the document is buffered only a start-of-document record is
  // replayed: the walk stops at the first other record.
  driver_.FindJobData(job_)->bBuffering = 1;
  // The walk still returns true; the tagged data behind the first record is not reached.
  EXPECT_TRUE(Walk(Stream({Record(kJtHdTextOut, Filler(20, 0)), TaggedData(3, Bytes{3})})));
  EXPECT_EQ(job_->GetTaggedData(3, nullptr), 0);
  EXPECT_TRUE(dropped_.empty());
  // The start-of-document record goes to its own handler (never dropped);
  // the walk goes past it.
  EXPECT_TRUE(Walk(Stream({Record(kJtHdStartDoc, Filler(600, 0))})));
  EXPECT_TRUE(dropped_.empty());
}

TEST_F(Intake, PassThroughPayloadGoesToTheJob) {
  // On a first chunk the two leading bytes are not payload: AA BB is cut off and "data" is queued.
  // The chunk after it, without the flag, is queued in full.
  const DWORD first = kPassThroughSpclPassthrough2 | kPassThroughFirstChunk;
  ASSERT_TRUE(Walk(Stream({PassThrough(first, Bytes{0xAA, 0xBB, 'd', 'a', 't', 'a'}),
                           PassThrough(kPassThroughSpclPassthrough2, Bytes{'m', 'o', 'r', 'e'}),
                           // a chunk size past the record is held to the record
                           PassThrough(kPassThroughSpclPassthrough2, Bytes{'x'}, 5000),
                           PassThrough(kPassThroughEpsPrinting | kPassThroughEpsOn, Bytes{})})));
  const auto& queued = job_->QueuedPassThrough();
  // Four records but three entries: the EPS record has no payload and just switches the EPS state.
  ASSERT_EQ(queued.size(), 3u);
  EXPECT_EQ(queued[0], (Bytes{'d', 'a', 't', 'a'}));
  EXPECT_EQ(queued[1], (Bytes{'m', 'o', 'r', 'e'}));
  EXPECT_EQ(queued[2], Bytes{'x'});  // held to the record's end
  EXPECT_TRUE(job_->IsEps());
}

TEST_F(Intake, CountingPassKeepsPositionsButOnlyTaggedDataActs) {
  job_->SetDryReplay(1);
  const Bytes stream = Stream({FontDownload(5, Filler(10, 1)), PassThrough(kPassThroughSpclPassthrough2, Bytes{1}),
                               TaggedData(4, Bytes{4, 4}), FontDownload(99, Bytes{})});
  // Byte 20 is where the font file begins, so a record that will not be acted on must still be
  // held and joined, or the tagged data behind it would not be found.
  ASSERT_TRUE(Walk(stream.data(), 20));  // split inside the font download
  ASSERT_TRUE(Walk(stream.data() + 20, stream.size() - 20));
  EXPECT_TRUE(job_->QueuedFontDownloads().empty());
  EXPECT_TRUE(job_->QueuedPassThrough().empty());
  EXPECT_EQ(Tagged(4), (Bytes{4, 4}));
  ExpectNothingPending();
}

TEST_F(Intake, UnknownFontAndOversizedFileAreDropped) {
  Bytes lying = FontDownload(5, Filler(8, 0));
  // The size now reads 65535 with 8 bytes present. The header's length is untouched, so the walk
  // still finds the next record.
  std::memcpy(lying.data() + 16, "\xFF\xFF\x00\x00", 4);  // file size past the record
  ASSERT_TRUE(Walk(Stream({FontDownload(6, Filler(8, 0)), lying, TaggedData(2, Bytes{2})})));
  EXPECT_TRUE(job_->QueuedFontDownloads().empty());
  EXPECT_EQ(Tagged(2), Bytes{2});
}

// A kind other than the payload list is no error: the walk succeeds and nothing is stored under
// the id.
TEST_F(Intake, TaggedDataOfAnotherKindIsIgnored) {
  ASSERT_TRUE(Walk(Stream({TaggedData(1, Bytes{1}, 100)})));
  EXPECT_EQ(job_->GetTaggedData(1, nullptr), 0);
}

}  // namespace
