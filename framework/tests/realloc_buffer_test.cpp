/*
 * Checks how ReAllocBuffer grows, copies out, refuses impossible writes and starts over.
 * ExpectShape ties its three counters together after an operation, while Pattern supplies bytes
 * whose position can be recognized when they are read back through CopyTo or GetData.
 */
#include "framework/realloc_buffer.h"

#include "platform/debug.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <numeric>
#include <vector>

namespace {

// Has to equal the step by which the buffer grows, since the expected counts below are worked out
// from it.
constexpr DWORD kChunk = 16384;

void ExpectShape(const ReAllocBuffer& b, DWORD used, DWORD chunks) {
  EXPECT_EQ(b.GetUsed(), used);
  EXPECT_EQ(b.GetChunks(), chunks);
  // The free space follows from the other two: 20000 bytes used in 2 chunks leave 32768 - 20000 =
  // 12768.
  EXPECT_EQ(b.GetFree(), chunks * kChunk - used);
}

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  // Counts from 1 and wraps to 0 after 255, so the pattern repeats every 256 bytes.
  std::iota(v.begin(), v.end(), static_cast<uint8_t>(1));
  return v;
}

TEST(ReAllocBuffer, NewBufferHasOneEmptyChunk) {
  ReAllocBuffer b;
  ExpectShape(b, 0, 1);
  EXPECT_EQ(b.CopyTo(nullptr, 0), 0u);
}

// Growth is always to whole chunks: ceil((length - free) / 16 KB) more.
TEST(ReAllocBuffer, GrowsByWholeChunks) {
  struct Case {
    std::vector<DWORD> writes;
    DWORD chunks;
  };
  // The last two cases sit on either side of a boundary. After one byte 16383 are free: 49151 more
  // lack 32768, exactly two chunks, while 49152 lack one byte more and need a third.
  const Case cases[] = {
      {{16384}, 1},
      {{16385}, 2},
      {{40000}, 3},
      {{16384, 16384}, 2},
      {{10000, 10000}, 2},
      {{1, 49151}, 3},
      {{1, 49152}, 4},
  };
  for (const Case& c : cases) {
    ReAllocBuffer b;
    DWORD total = 0;
    for (DWORD n : c.writes) {
      std::vector<uint8_t> data = Pattern(n);
      EXPECT_EQ(b.WriteToBuffer(data.data(), n), n);
      total += n;
    }
    ExpectShape(b, total, c.chunks);
  }
}

TEST(ReAllocBuffer, SingleBytesGrowOneChunkWhenFull) {
  ReAllocBuffer b;
  std::vector<uint8_t> data = Pattern(kChunk);
  ASSERT_EQ(b.WriteToBuffer(data.data(), kChunk), kChunk);
  ExpectShape(b, kChunk, 1);
  // The cast selects the overload for a single byte. The exactly full buffer had not grown ahead
  // of need, so this byte brings the second chunk.
  EXPECT_EQ(b.WriteToBuffer(static_cast<BYTE>(0x5A)), 1u);
  ExpectShape(b, kChunk + 1, 2);
  EXPECT_EQ(b.GetData()[kChunk], 0x5A);
  EXPECT_EQ(b.GetData()[kChunk - 1], data.back());
}

TEST(ReAllocBuffer, EmptyOrNullWriteDoesNothing) {
  ReAllocBuffer b;
  uint8_t x = 1;
  EXPECT_EQ(b.WriteToBuffer(nullptr, 10), 0u);
  EXPECT_EQ(b.WriteToBuffer(&x, 0), 0u);
  ExpectShape(b, 0, 1);
}

TEST(ReAllocBuffer, CopyToCopiesOnlyIntoLargeEnoughDestination) {
  ReAllocBuffer b;
  std::vector<uint8_t> data = Pattern(40000);
  b.WriteToBuffer(data.data(), 20000);
  b.WriteToBuffer(data.data() + 20000, 20000);
  ASSERT_EQ(b.CopyTo(nullptr, 0), 40000u);

  std::vector<uint8_t> small(39999, 0xEE);
  // The return value is the size needed, not the number of bytes copied. A caller sees from a
  // result above its own size that nothing was written.
  EXPECT_EQ(b.CopyTo(small.data(), 39999), 40000u);
  EXPECT_EQ(small, std::vector<uint8_t>(39999, 0xEE));

  std::vector<uint8_t> out(40000);
  EXPECT_EQ(b.CopyTo(out.data(), 40000), 40000u);
  EXPECT_EQ(out, data);
}

// A write that would take the block to 4 GiB fails before it touches the
// source or the block; what was written stays.
TEST(ReAllocBuffer, WriteBeyondFourGiBFailsAndKeepsContent) {
  ReAllocBuffer b;
  const uint8_t head[3] = {7, 8, 9};
  ASSERT_EQ(b.WriteToBuffer(head, 3), 3u);
  const uint8_t dummy = 0;
  // 0xFFFFBFFE is the smallest length that reaches the limit: less the 16381 free bytes it needs
  // 0x3FFFF more chunks, which with the first make 0x40000, or 4 GiB. The source is a single byte,
  // so the refusal must come before any copying.
  for (DWORD len : {0xFFFFFFFFu, 0xFFFFC000u, 0xFFFFBFFEu}) {
    EXPECT_EQ(b.WriteToBuffer(&dummy, len), 0u) << len;
    ExpectShape(b, 3, 1);
  }
  uint8_t out[3] = {};
  EXPECT_EQ(b.CopyTo(out, 3), 3u);
  EXPECT_EQ(out[2], 9);
}

TEST(ReAllocBuffer, ResetStartsOver) {
  ReAllocBuffer b;
  std::vector<uint8_t> data = Pattern(40000);
  b.WriteToBuffer(data.data(), 40000);
  b.Reset();
  ExpectShape(b, 0, 1);
  EXPECT_EQ(b.CopyTo(nullptr, 0), 0u);
  EXPECT_EQ(b.WriteToBuffer(data.data(), 5), 5u);
  EXPECT_EQ(b.GetData()[4], data[4]);
}

// Run by DebugOutput.WithSwitchOn (debug_test.cpp) in a child process with
// the debug switch on.
TEST(ReAllocBufferDebugOnChild, FailedGrowthIsLogged) {
  const char* mode = std::getenv("ZV_DEBUG_TEST_MODE");
  if (!mode || std::string(mode) != "on") GTEST_SKIP() << "runs in a child process";
  // Must exist before the failing write, or the message would not be captured.
  zv::debug::ScopedCapture capture;
  ReAllocBuffer b;
  const uint8_t dummy = 0;
  EXPECT_EQ(b.WriteToBuffer(&dummy, 0xFFFFFFFFu), 0u);
  EXPECT_EQ(capture.Take(),
            std::vector<std::string>{"Jt User  : ReAllocBuffer::WriteToBuffer(): 'Memory reallocation failed!'\n"});
}

}  // namespace
