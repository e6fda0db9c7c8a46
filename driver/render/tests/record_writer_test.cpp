// The PDEV's record writer: block boundaries, alignment, records split over
// blocks, the pre-document queue and the senders built on WriteRecord.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/devmode.h"
#include "render/cache.h"
#include "render/jthd_record.h"
#include "render/print_job.h"
#include "render/printer.h"
#include "render/user_driver.h"

namespace {

using Block = std::vector<BYTE>;

// Collects the blocks the writer hands over; can refuse chosen blocks.
struct BlockCollector {
  std::vector<Block> blocks;
  std::vector<size_t> refuse;  // indexes (in hand-over order) to fail
  size_t calls = 0;

  static BOOL Sink(void* pContext, const BYTE* pBlock, DWORD cbBlock, DWORD* pcbWritten) {
    auto* self = static_cast<BlockCollector*>(pContext);
    const size_t index = self->calls++;
    for (size_t r : self->refuse) {
      if (r == index) {
        *pcbWritten = 0;
        return FALSE;
      }
    }
    self->blocks.emplace_back(pBlock, pBlock + cbBlock);
    *pcbWritten = cbBlock;
    return TRUE;
  }
};

// A PDEV with a collector attached and a small DEVMODE copy.
class RecordWriterTest : public ::testing::Test {
 protected:
  static constexpr WORD kDriverExtra = 40;

  void SetUp() override {
    printer_.SetBlockSink(&BlockCollector::Sink, &sink_);
    const size_t cb = sizeof(DEVMODEW) + kDriverExtra;
    printer_.m_pDevMode = static_cast<DEVMODEW*>(std::calloc(1, cb));
    ASSERT_NE(printer_.m_pDevMode, nullptr);
    printer_.m_pDevMode->dmSize = sizeof(DEVMODEW);
    printer_.m_pDevMode->dmDriverExtra = kDriverExtra;
    BYTE* p = reinterpret_cast<BYTE*>(printer_.m_pDevMode);
    for (size_t i = sizeof(DEVMODEW); i < cb; ++i) p[i] = static_cast<BYTE>(i);
  }

  void EnterDocumentMode() { printer_.m_dwFlags |= kPrinterFlagDocumentMode; }

  // Writes a record of `length` bytes (header + payload filled with a
  // pattern derived from `seed`) the way the senders do.
  void WriteTestRecord(BYTE type, DWORD length, BYTE seed, ULONG room = sizeof(JtHdRecord)) {
    Block rec(length);
    for (DWORD i = sizeof(JtHdRecord); i < length; ++i) rec[i] = static_cast<BYTE>(seed + i);
    const JtHdRecord hdr = MakeJtHdRecord(type, length);
    std::memcpy(rec.data(), &hdr, sizeof(hdr));
    printer_.WriteRecord(rec.data(), length, TRUE, FALSE, room);
  }

  CPrinter printer_{nullptr, nullptr, u"Test"};
  BlockCollector sink_;
};

// One record as a reader sees it after joining its parts.
struct WalkedRecord {
  size_t block;   // block holding the header
  size_t offset;  // header offset in that block
  Block bytes;    // the whole record
};

// Walks blocks by the stream rules: headers at 4-byte boundaries and never
// split, padding zero, a record's rest continuing at offset 0 of the next
// block(s). Fails the test on any violation.
std::vector<WalkedRecord> Walk(const std::vector<Block>& blocks) {
  std::vector<WalkedRecord> out;
  size_t left = 0;  // bytes still owed to the last record
  for (size_t b = 0; b < blocks.size(); ++b) {
    const Block& blk = blocks[b];
    EXPECT_LE(blk.size(), kJtHdBlockSize);
    size_t pos = 0;
    if (left) {
      const size_t take = std::min(left, blk.size());
      out.back().bytes.insert(out.back().bytes.end(), blk.begin(), blk.begin() + static_cast<std::ptrdiff_t>(take));
      left -= take;
      pos = take;
    }
    while (pos < blk.size()) {
      const size_t aligned = JtHdAlignUp(pos);
      for (size_t i = pos; i < aligned && i < blk.size(); ++i) EXPECT_EQ(blk[i], 0) << "padding at " << i;
      pos = aligned;
      if (pos >= blk.size()) break;
      if (blk.size() - pos < sizeof(JtHdRecord)) {
        ADD_FAILURE() << "header split at block " << b << " offset " << pos;
        return out;
      }
      JtHdRecord hdr;
      std::memcpy(&hdr, blk.data() + pos, sizeof(hdr));
      EXPECT_EQ(hdr.dwTag, kJtHdTag) << "block " << b << " offset " << pos;
      EXPECT_EQ(hdr.wReserved, 0);
      if (hdr.dwLength < sizeof(JtHdRecord)) {
        ADD_FAILURE() << "length " << hdr.dwLength;
        return out;
      }
      const size_t take = std::min<size_t>(hdr.dwLength, blk.size() - pos);
      out.push_back({b, pos, Block(blk.begin() + static_cast<std::ptrdiff_t>(pos),
                                   blk.begin() + static_cast<std::ptrdiff_t>(pos + take))});
      left = hdr.dwLength - take;
      pos += take;
    }
  }
  EXPECT_EQ(left, 0u) << "last record cut short";
  return out;
}

BYTE TypeOf(const WalkedRecord& r) {
  JtHdRecord hdr;
  std::memcpy(&hdr, r.bytes.data(), sizeof(hdr));
  return JtHdRecordType(hdr);
}

template <class T>
T FixedPart(const WalkedRecord& r) {
  T v{};
  EXPECT_GE(r.bytes.size(), sizeof(T));
  std::memcpy(&v, r.bytes.data(), std::min(sizeof(T), r.bytes.size()));
  return v;
}

TEST_F(RecordWriterTest, ManyRecordsComeBackWholeInBlocksOfAtMost128K) {
  EnterDocumentMode();
  std::vector<DWORD> lengths;
  for (int i = 0; i < 6000; ++i) {
    const DWORD length = 12 + static_cast<DWORD>((i * 37) % 301);  // 12..312, all residues mod 4
    lengths.push_back(length);
    WriteTestRecord(static_cast<BYTE>(20 + i % 10), length, static_cast<BYTE>(i));
  }
  printer_.FlushBuffer();

  ASSERT_GE(sink_.blocks.size(), 6u);
  for (size_t b = 0; b + 1 < sink_.blocks.size(); ++b) EXPECT_GT(sink_.blocks[b].size(), kJtHdBlockSize - 16) << b;
  const auto recs = Walk(sink_.blocks);
  ASSERT_EQ(recs.size(), lengths.size());
  for (size_t i = 0; i < recs.size(); ++i) {
    ASSERT_EQ(recs[i].bytes.size(), lengths[i]) << i;
    EXPECT_EQ(TypeOf(recs[i]), 20 + i % 10);
    for (DWORD k = sizeof(JtHdRecord); k < lengths[i]; ++k)
      ASSERT_EQ(recs[i].bytes[k], static_cast<BYTE>(static_cast<BYTE>(i) + k)) << "record " << i << " byte " << k;
  }
}

// The intake walks what the writer produced: headers found at every
// boundary, records split over blocks joined, unassigned types skipped by
// their length, nothing left pending at the end.
TEST_F(RecordWriterTest, IntakeWalksTheWrittenBlocks) {
  EnterDocumentMode();
  const BYTE unassigned[] = {2, 15, 16, 17, 18, 19, 23};
  for (int i = 0; i < 3000; ++i) {
    const DWORD length = (i % 97 == 0) ? 70001 + static_cast<DWORD>(i) : 12 + static_cast<DWORD>((i * 53) % 257);
    WriteTestRecord(unassigned[i % 7], length, static_cast<BYTE>(i));
  }
  printer_.FlushBuffer();
  ASSERT_GT(sink_.blocks.size(), 10u);

  CUserDriver userDriver;
  CPrintJob job(nullptr, 0, nullptr);
  for (size_t b = 0; b < sink_.blocks.size(); ++b) {
    DWORD cbWritten = 0;
    EXPECT_TRUE(userDriver.ProcessRecords(&job, sink_.blocks[b].data(), static_cast<DWORD>(sink_.blocks[b].size()),
                                          &cbWritten, false))
        << "block " << b;
    EXPECT_EQ(cbWritten, sink_.blocks[b].size());
  }
  EXPECT_EQ(job.PendingType(), 0u);
  EXPECT_EQ(job.SkipRemainder(), 0u);
}

TEST_F(RecordWriterTest, HeaderAlignmentAndPadding) {
  EnterDocumentMode();
  WriteTestRecord(20, 30, 1);
  WriteTestRecord(21, 12, 2);
  printer_.FlushBuffer();
  ASSERT_EQ(sink_.blocks.size(), 1u);
  const Block& blk = sink_.blocks[0];
  ASSERT_EQ(blk.size(), 44u);
  EXPECT_EQ(blk[30], 0);
  EXPECT_EQ(blk[31], 0);
  JtHdRecord second;
  std::memcpy(&second, blk.data() + 32, sizeof(second));
  EXPECT_EQ(second.dwTag, kJtHdTag);
  EXPECT_EQ(std::memcmp(blk.data() + 32, "dHtJ", 4), 0);
  EXPECT_EQ(second.dwLength, 12u);
  EXPECT_EQ(second.wType, 21);
}

// Where a record starts relative to the end of the buffer decides whether it
// opens the next block or is split.
TEST_F(RecordWriterTest, RecordNearTheEndOfTheBuffer) {
  struct Case {
    DWORD freeBefore;    // free bytes at the aligned write position
    DWORD length;        // record written there
    ULONG room;          // room asked for the fixed part
    size_t firstBlock;   // expected size of the first block
    size_t headerBlock;  // block holding the header
    size_t secondBlock;  // expected size of the second block
  };
  const Case cases[] = {
      {12, 36, 12, kJtHdBlockSize, 0, 24},          // header ends the block, rest continues
      {8, 36, 12, kJtHdBlockSize - 8, 1, 36},       // flushed first, record opens the next block
      {20, 36, 12, kJtHdBlockSize, 0, 16},          // 20 bytes of the fixed part, then 16
      {16, 20 + 100, 20, kJtHdBlockSize - 16, 1, 120},  // bitmap bits reserve their 20 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "free " << c.freeBefore << " length " << c.length);
    sink_.blocks.clear();
    EnterDocumentMode();
    WriteTestRecord(9, kJtHdBlockSize - c.freeBefore, 7);
    ASSERT_TRUE(sink_.blocks.empty());
    WriteTestRecord(kJtHdBitmapBits, c.length, 3, c.room);
    printer_.FlushBuffer();
    ASSERT_EQ(sink_.blocks.size(), 2u);
    EXPECT_EQ(sink_.blocks[0].size(), c.firstBlock);
    EXPECT_EQ(sink_.blocks[1].size(), c.secondBlock);
    const auto recs = Walk(sink_.blocks);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[1].block, c.headerBlock);
    EXPECT_EQ(recs[1].bytes.size(), c.length);
  }
}

TEST_F(RecordWriterTest, LargeTrailingDataContinuesOverBlocks) {
  EnterDocumentMode();
  JtHdBitmapBits bits{};
  bits.hdr = MakeJtHdRecord(kJtHdBitmapBits, 20 + 200000);
  bits.dwBitmapId = 1;
  bits.cbBits = 200000;
  Block data(200000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i * 7);
  EXPECT_EQ(printer_.WriteRecord(&bits, sizeof(bits), TRUE, FALSE, 20), sizeof(bits));
  EXPECT_EQ(printer_.WriteRecord(data.data(), 200000, FALSE, FALSE, 0), 200000u);
  ASSERT_EQ(sink_.blocks.size(), 1u);  // the filled block went at once
  EXPECT_EQ(sink_.blocks[0].size(), kJtHdBlockSize);
  EXPECT_EQ(printer_.m_cbRecordFill, 68948u);
  printer_.FlushBuffer();
  ASSERT_EQ(sink_.blocks.size(), 2u);
  EXPECT_EQ(sink_.blocks[1].size(), 68948u);
  const auto recs = Walk(sink_.blocks);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(std::memcmp(recs[0].bytes.data() + 20, data.data(), data.size()), 0);

  // A million bytes of bits: one record over eight or nine blocks.
  sink_.blocks.clear();
  bits.hdr.dwLength = 20 + 1000000;
  bits.cbBits = 1000000;
  data.assign(1000000, 0x5A);
  printer_.WriteRecord(&bits, sizeof(bits), TRUE, FALSE, 20);
  printer_.WriteRecord(data.data(), 1000000, FALSE, TRUE, 0);
  EXPECT_GE(sink_.blocks.size(), 8u);
  EXPECT_LE(sink_.blocks.size(), 9u);
  const auto big = Walk(sink_.blocks);
  ASSERT_EQ(big.size(), 1u);
  EXPECT_EQ(big[0].bytes.size(), 1000020u);
}

TEST_F(RecordWriterTest, RecordsBeforeTheDocumentArriveFirstInOrder) {
  // Before the document: two full blocks' worth plus a tail, all queued.
  for (int i = 0; i < 2100; ++i) WriteTestRecord(22, 96 + 4 * (i % 16), static_cast<BYTE>(i));
  printer_.FlushBuffer();  // e.g. a reset of the PDEV
  WriteTestRecord(24, 60, 0xEE);
  EXPECT_TRUE(sink_.blocks.empty());
  ASSERT_EQ(printer_.m_preDocQueue.GetCount(), 3);
  const std::vector<Block> queued = [&] {
    std::vector<Block> v;
    for (INT i = 0; i < printer_.m_preDocQueue.GetCount(); ++i)
      v.emplace_back(printer_.m_preDocQueue.GetAt(i),
                     printer_.m_preDocQueue.GetAt(i) + printer_.m_preDocQueue.GetElementSize(i));
    return v;
  }();

  const int payload = 0x11223344;
  printer_.m_taggedData.Set(7, &payload, sizeof(payload));
  printer_.SendStartDocRecord(u"Report");

  ASSERT_EQ(sink_.blocks.size(), queued.size() + 2);
  for (size_t i = 0; i < queued.size(); ++i) EXPECT_EQ(sink_.blocks[i], queued[i]) << i;
  EXPECT_EQ(printer_.m_preDocQueue.GetCount(), 0);

  const auto recs = Walk(sink_.blocks);
  ASSERT_GE(recs.size(), 3u);
  // The record written last before the document, then the tagged data, in one block.
  const WalkedRecord& lineTo = recs[recs.size() - 3];
  const WalkedRecord& tagged = recs[recs.size() - 2];
  EXPECT_EQ(TypeOf(lineTo), kJtHdLineTo);
  EXPECT_EQ(lineTo.block, queued.size());
  EXPECT_EQ(TypeOf(tagged), kJtHdTaggedData);
  EXPECT_EQ(tagged.block, queued.size());
  ASSERT_EQ(tagged.bytes.size(), 16u + 12u);
  EXPECT_EQ(FixedPart<JtHdTaggedData>(tagged).dwPayloadKind, kTaggedDataPayloadList);
  CTaggedDataList back;
  ASSERT_TRUE(back.Deserialize(tagged.bytes.data() + 16, 12));
  int got = 0;
  EXPECT_EQ(back.Get(7, &got), 4);
  EXPECT_EQ(got, payload);

  // The start of document fills the last block alone.
  const WalkedRecord& start = recs.back();
  EXPECT_EQ(TypeOf(start), kJtHdStartDoc);
  EXPECT_EQ(start.offset, 0u);
  const size_t cbDevMode = sizeof(DEVMODEW) + kDriverExtra;
  EXPECT_EQ(sink_.blocks.back().size(), 536 + cbDevMode);
  const auto fixed = FixedPart<JtHdStartDoc>(start);
  EXPECT_EQ(fixed.hdr.dwLength, 536 + cbDevMode);
  EXPECT_EQ(std::u16string(fixed.szDocName), u"Report");
  EXPECT_EQ(std::memcmp(start.bytes.data() + 536, printer_.m_pDevMode, cbDevMode), 0);
  EXPECT_EQ(printer_.m_cbRecordFill, 0u);
}

TEST_F(RecordWriterTest, StartOfDocumentNameIsCutTo259Characters) {
  std::u16string longName(300, u'x');
  for (size_t i = 0; i < longName.size(); ++i) longName[i] = static_cast<char16_t>(u'A' + i % 26);
  printer_.SendStartDocRecord(longName.c_str());
  EXPECT_EQ(std::u16string(printer_.m_szDocName), longName.substr(0, 259));
  ASSERT_EQ(sink_.blocks.size(), 1u);  // no tagged data: the start record alone
  const auto fixed = FixedPart<JtHdStartDoc>(Walk(sink_.blocks).at(0));
  EXPECT_EQ(std::u16string(fixed.szDocName), longName.substr(0, 259));
  EXPECT_EQ(fixed.szDocName[260], 0);
  EXPECT_EQ(fixed.szDocName[261], 0);

  // Without a name the field stays empty.
  sink_.blocks.clear();
  printer_.SendStartDocRecord(nullptr);
  EXPECT_EQ(printer_.m_szDocName[0], 0);
  EXPECT_EQ(FixedPart<JtHdStartDoc>(Walk(sink_.blocks).at(0)).szDocName[0], 0);
}

TEST_F(RecordWriterTest, StartOfDocumentNeedsTheDevModeCopy) {
  std::free(printer_.m_pDevMode);
  printer_.m_pDevMode = nullptr;
  WriteTestRecord(20, 40, 1);
  printer_.SendStartDocRecord(u"Doc");
  EXPECT_FALSE(printer_.m_dwFlags & kPrinterFlagDocumentMode);
  EXPECT_TRUE(sink_.blocks.empty());
}

TEST_F(RecordWriterTest, FailedHandOverDropsThatBlockOnly) {
  WriteTestRecord(20, 100, 1);
  printer_.FlushBuffer();  // queued block 0
  WriteTestRecord(21, 100, 2);
  printer_.FlushBuffer();  // queued block 1
  WriteTestRecord(22, 100, 3);
  EnterDocumentMode();
  sink_.refuse = {0};
  printer_.FlushBuffer();
  ASSERT_EQ(sink_.blocks.size(), 2u);  // block 1 and the buffer still went
  const auto recs = Walk(sink_.blocks);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(TypeOf(recs[0]), 21);
  EXPECT_EQ(TypeOf(recs[1]), 22);
  EXPECT_EQ(printer_.m_preDocQueue.GetCount(), 0);
  EXPECT_EQ(printer_.m_cbRecordFill, 0u);
}

TEST_F(RecordWriterTest, WithoutUserDriverBlocksAreDropped) {
  printer_.SetBlockSink(nullptr, nullptr);
  EnterDocumentMode();
  WriteTestRecord(20, 64, 1);
  EXPECT_EQ(printer_.FlushBuffer(), 0u);
  EXPECT_EQ(printer_.m_cbRecordFill, 0u);
}

TEST_F(RecordWriterTest, PassThroughChunksNeverSplit) {
  EnterDocumentMode();
  Block data(300000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i ^ (i >> 8));
  EXPECT_EQ(CNtKernel::SendPassThrough(&printer_, 19, data.data(), 300000, nullptr, 5),
            static_cast<ULONG>(data[0] | data[1] << 8));
  printer_.FlushBuffer();

  const auto recs = Walk(sink_.blocks);
  ASSERT_EQ(recs.size(), 3u);
  DWORD expectedOffset = 0;
  Block joined;
  for (size_t i = 0; i < recs.size(); ++i) {
    const auto pt = FixedPart<JtHdPassThrough>(recs[i]);
    EXPECT_EQ(TypeOf(recs[i]), kJtHdPassThrough);
    EXPECT_EQ(recs[i].bytes.size(), pt.hdr.dwLength);
    // Whole inside its block.
    EXPECT_LE(recs[i].offset + pt.hdr.dwLength, sink_.blocks[recs[i].block].size()) << i;
    EXPECT_EQ(pt.hdr.dwLength, 36 + pt.cbChunk);
    EXPECT_EQ(pt.cbTotal, 300000u);
    EXPECT_EQ(pt.dwChunkOffset, expectedOffset);
    EXPECT_EQ(pt.dwValue, 5u);
    EXPECT_EQ(pt.dwEscapeFlags & kPassThroughPassthrough, kPassThroughPassthrough);
    EXPECT_EQ((pt.dwEscapeFlags & kPassThroughFirstChunk) != 0, i == 0);
    EXPECT_EQ((pt.dwEscapeFlags & kPassThroughLastChunk) != 0, i + 1 == recs.size());
    expectedOffset += pt.cbChunk;
    joined.insert(joined.end(), recs[i].bytes.begin() + 36, recs[i].bytes.end());
  }
  EXPECT_EQ(FixedPart<JtHdPassThrough>(recs[0]).cbChunk, 131036u);
  EXPECT_EQ(joined, data);
}

TEST_F(RecordWriterTest, PassThroughStartsANewBlockWhenLittleRoomIsLeft) {
  EnterDocumentMode();
  WriteTestRecord(20, kJtHdBlockSize - 124, 1);  // 124 bytes left: below the minimum
  const BYTE data[200] = {1, 2};
  CNtKernel::SendPassThrough(&printer_, 19, data, sizeof(data), nullptr, 0);
  printer_.FlushBuffer();
  ASSERT_EQ(sink_.blocks.size(), 2u);
  EXPECT_EQ(sink_.blocks[0].size(), kJtHdBlockSize - 124);
  const auto recs = Walk(sink_.blocks);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[1].block, 1u);
  EXPECT_EQ(FixedPart<JtHdPassThrough>(recs[1]).dwEscapeFlags & 0x60, 0x60u);
}

TEST_F(RecordWriterTest, PassThroughFlagsAndResults) {
  struct Case {
    ULONG iEsc;
    std::vector<BYTE> data;
    DWORD flags;       // escape flags of the (single) record
    WORD firstWord;    // +20
    ULONG result;
  };
  const Case cases[] = {
      {19, {}, kPassThroughPassthrough | 0x60, 0, 0},
      {33, {1, 0}, kPassThroughEpsPrinting | kPassThroughEpsOn | 0x60, 0, 1},
      {33, {0, 0}, kPassThroughEpsPrinting | 0x60, 0, 0},
      {4111, {0x34, 0x12, 9}, kPassThroughDownloadHeader | 0x60, 0x1234, 1},
      {4118, {7}, kPassThroughPostScriptInjection | 0x60, 0, 7},  // one byte: nothing read past it
      {4568, {5, 1, 2, 3}, kPassThroughSpclPassthrough2 | 0x60, 0, 0x105},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iEsc);
    sink_.blocks.clear();
    EnterDocumentMode();
    char name[16];
    std::memset(name, '#', sizeof(name));
    const ULONG result = CNtKernel::SendPassThrough(&printer_, c.iEsc, c.data.empty() ? nullptr : c.data.data(),
                                                    static_cast<ULONG>(c.data.size()), name, 0);
    EXPECT_EQ(result, c.result);
    if (c.iEsc == 4111) {
      EXPECT_STREQ(name, "TPDLBASE");
    } else {
      EXPECT_EQ(name[0], '#');
    }
    printer_.FlushBuffer();
    const auto recs = Walk(sink_.blocks);
    ASSERT_EQ(recs.size(), 1u);
    const auto pt = FixedPart<JtHdPassThrough>(recs[0]);
    EXPECT_EQ(pt.dwEscapeFlags, c.flags);
    EXPECT_EQ(pt.wFirstWord, c.firstWord);
    EXPECT_EQ(pt.hdr.dwLength, 36 + c.data.size());
    EXPECT_EQ(pt.cbTotal, c.data.size());
  }
}

TEST_F(RecordWriterTest, ScratchBufferGrowsWithSlack) {
  BYTE* p = printer_.GetScratchBuffer(10);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(printer_.m_cbScratch, 4096u);
  EXPECT_EQ(printer_.GetScratchBuffer(4096), p);
  BYTE* q = printer_.GetScratchBuffer(5000);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(printer_.m_cbScratch, 7048u);
  q[7047] = 1;  // the whole size is usable
  EXPECT_EQ(printer_.GetScratchBuffer(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(printer_.m_cbScratch, 0u);
}

TEST_F(RecordWriterTest, RecentSurfaceRingHoldsFourPairs) {
  EXPECT_FALSE(printer_.CheckRecentSurface(1, 10));
  EXPECT_TRUE(printer_.CheckRecentSurface(1, 10));
  EXPECT_FALSE(printer_.CheckRecentSurface(1, 11));  // other translation
  EXPECT_FALSE(printer_.CheckRecentSurface(2, 10));
  // Ring now: (1,10) (1,10) (1,11) (2,10); two more pairs push both (1,10) out.
  EXPECT_FALSE(printer_.CheckRecentSurface(3, 10));
  EXPECT_FALSE(printer_.CheckRecentSurface(4, 10));
  EXPECT_FALSE(printer_.CheckRecentSurface(1, 10));
  EXPECT_EQ(printer_.m_iRecentNext, 3u);

  // The start of the document clears the ring.
  printer_.SendStartDocRecord(u"");
  EXPECT_EQ(printer_.m_iRecentNext, 0u);
  EXPECT_FALSE(printer_.CheckRecentSurface(4, 10));
}

TEST_F(RecordWriterTest, UncachedBitmapIsComparedByContent) {
  std::vector<BYTE> bits(64, 0x33);
  SURFOBJ so{};
  so.hsurf = reinterpret_cast<HSURF>(uintptr_t{0x500});
  so.iUniq = 42;
  so.iType = STYPE_BITMAP;
  so.fjBitmap = BMF_DONTCACHE;
  so.iBitmapFormat = BMF_8BPP;
  so.sizlBitmap = {8, 8};
  so.lDelta = 8;
  so.cjBits = 64;
  so.pvBits = bits.data();
  so.pvScan0 = bits.data();

  EXPECT_FALSE(printer_.IsSameBitmapContent(&so));  // new uniqueness number
  EXPECT_FALSE(printer_.IsSameBitmapContent(&so));  // saved now
  ASSERT_NE(printer_.m_pSavedBits, nullptr);
  EXPECT_EQ(printer_.m_pvSavedScan0, printer_.m_pSavedBits);
  EXPECT_FALSE(printer_.IsSameBitmapContent(&so));  // number seen again after the save
  EXPECT_TRUE(printer_.IsSameBitmapContent(&so));   // same bits
  EXPECT_TRUE(printer_.IsSameBitmapContent(&so));

  // Changed bits: not the same, and the surface is dropped from the cache.
  LONG id = 0;
  printer_.m_pCache->FindOrAddSurface(&so, nullptr, &id, nullptr);
  bits[10] = 0x44;
  EXPECT_FALSE(printer_.IsSameBitmapContent(&so));
  EXPECT_TRUE(printer_.m_pCache->Bitmaps().empty());
  EXPECT_TRUE(printer_.IsSameBitmapContent(&so));  // the new bits were kept

  // Too large to keep a copy.
  std::vector<BYTE> big(kSavedBitmapMaxBytes + 4);
  so.iUniq = 43;
  so.cjBits = static_cast<ULONG>(big.size());
  so.pvBits = so.pvScan0 = big.data();
  EXPECT_FALSE(printer_.IsSameBitmapContent(&so));
  EXPECT_FALSE(printer_.IsSameBitmapContent(&so));
  EXPECT_EQ(printer_.m_pSavedBits, nullptr);

  printer_.ReleaseSavedBitmap();
  EXPECT_EQ(printer_.m_ulLastUniq, 0u);
}

}  // namespace
