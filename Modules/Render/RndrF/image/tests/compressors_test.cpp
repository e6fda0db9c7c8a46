// Raster-row compressors: the worked examples byte for byte, and random rows
// of every length from 1 to 512 through decoders written from the methods'
// definitions, never beyond the worst case.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "pdl/pclxl_decode/raster_decoders.h"
#include "rndr_image/fast_paths.h"
#include "rndr_image/image_utils.h"

using namespace rndr;
using Bytes = std::vector<BYTE>;

namespace {

// Checks the three row compressors by fixed examples, by decoding random rows back, by size limits
// and by comparing fast with plain output. Thin wrappers turn each pointer-and-length call into
// one from vector to vector, so the tests compare whole byte strings. The random tests use
// generators with fixed seeds, so a failure repeats, and adding a draw changes the rows that
// follow it. The fast-path switch is shared with the encoders, so the test that turns it off must
// turn it on again.
Bytes Repeat(size_t n, BYTE b) { return Bytes(n, b); }
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes RunLength(const Bytes& in) {
  // Twice the input covers the run-length worst case of two bytes per input byte. The filler makes
  // a byte that was counted but never written likely to show up in a comparison.
  Bytes out(2 * in.size() + 16, 0xEE);
  out.resize(static_cast<size_t>(CompressRunLength(in.data(), static_cast<INT>(in.size()), out.data())));
  return out;
}
Bytes PackBits(const Bytes& in) {
  Bytes out(2 * in.size() + 16, 0xEE);
  out.resize(static_cast<size_t>(CompressPackBits(in.data(), static_cast<INT>(in.size()), out.data())));
  return out;
}
// The seed must be at least as long as the row, because only the row's length is passed on.
Bytes DeltaRow(const Bytes& row, const Bytes& seed) {
  Bytes out(2 * row.size() + 16, 0xEE);
  out.resize(static_cast<size_t>(CompressDeltaRow(row.data(), seed.data(), static_cast<INT>(row.size()), out.data())));
  return out;
}

TEST(Compressors, WorkedExamples) {
  Bytes distinct(128);
  // Gives 1, 3, up to 255, with no equal neighbours, so all 128 bytes fit one literal stretch; the
  // 0x00 appended in a later case starts a second one.
  for (int i = 0; i < 128; ++i) distinct[i] = static_cast<BYTE>(i * 2 + 1);
  struct Case {
    const char* name;
    int method;
    Bytes in;
    Bytes out;
  } cases[] = {
      {"runs of 3 and 1", 1, {0x41, 0x41, 0x41, 0x42}, {0x02, 0x41, 0x00, 0x42}},
      {"257 equal bytes", 1, Repeat(257, 0x41), {0xFF, 0x41, 0x00, 0x41}},
      {"512 equal bytes", 1, Repeat(512, 0x41), {0xFF, 0x41, 0xFF, 0x41}},
      {"one byte", 1, {0x07}, {0x00, 0x07}},
      {"two literals", 2, {0x41, 0x42}, {0x01, 0x41, 0x42}},
      {"a pair", 2, {0x41, 0x41}, {0xFF, 0x41}},
      {"a pair and a literal", 2, {0x41, 0x41, 0x42}, {0xFF, 0x41, 0x00, 0x42}},
      {"128 equal bytes", 2, Repeat(128, 0x41), {0x82, 0x41, 0x00, 0x41}},
      {"129 equal bytes", 2, Repeat(129, 0x41), {0x82, 0x41, 0xFF, 0x41}},
      {"128 distinct bytes", 2, distinct, Cat({0x7F}, distinct)},
      {"129 distinct bytes", 2, Cat(distinct, {0x00}), Cat(Cat({0x7F}, distinct), {0x00, 0x00})},
      {"a pair inside literals", 2, {1, 2, 3, 3, 4}, {0x01, 1, 2, 0xFF, 3, 0x00, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.method == 1 ? RunLength(c.in) : PackBits(c.in), c.out);
  }
  // Lengths of zero or less must yield 0 bytes rather than read the input.
  EXPECT_EQ(CompressRunLength(cases[0].in.data(), 0, cases[0].out.data()), 0);
  EXPECT_EQ(CompressPackBits(cases[0].in.data(), -3, cases[0].out.data()), 0);
}

TEST(Compressors, DeltaRowExamples) {
  // 300 bytes leave room for offset 286 = 31 + 255, the first that needs a full 0xFF followed by a
  // closing 0x00.
  const Bytes seed(300, 0);
  auto with = [&](std::initializer_list<std::pair<int, BYTE>> changes) {
    Bytes row = seed;
    for (auto [at, v] : changes) row[static_cast<size_t>(at)] = v;
    return row;
  };
  Bytes ten = seed;
  // Ten changed bytes exceed the eight of one command: 0xE0 is (8 - 1) << 5 and 0x20 is (2 - 1) <<
  // 5, both at distance 0.
  for (int i = 0; i < 10; ++i) ten[i] = 1;
  struct Case {
    const char* name;
    Bytes row;
    Bytes out;
  } cases[] = {
      {"one byte at 40", with({{40, 7}}), {0x1F, 0x09, 0x07}},
      {"one byte at 286", with({{286, 7}}), {0x1F, 0xFF, 0x00, 0x07}},
      {"ten bytes at 0", ten, {0xE0, 1, 1, 1, 1, 1, 1, 1, 1, 0x20, 1, 1}},
      {"two close changes", with({{3, 5}, {5, 6}}), {0x03, 0x05, 0x01, 0x06}},
      {"one byte at 30", with({{30, 9}}), {0x1E, 0x09}},
      {"one byte at 31", with({{31, 9}}), {0x1F, 0x00, 0x09}},
      {"same row", seed, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DeltaRow(c.row, seed), c.out);
  }
}

// Rows of every length from 1 to 512 in several kinds: noise, long runs,
// pairs (the packing worst case) and rows close to their seed.
Bytes MakeRow(std::mt19937& rng, size_t n, int kind) {
  Bytes row(n);
  switch (kind) {
    case 0:
      for (BYTE& b : row) b = static_cast<BYTE>(rng());
      break;
    case 1:
      for (size_t i = 0; i < n;) {
        // Runs of up to 300 go past both the 256-byte run-length cap and the 127-byte PackBits
        // cap.
        const size_t run = 1 + rng() % 300;
        const BYTE v = static_cast<BYTE>(rng() % 3);
        for (size_t k = 0; k < run && i < n; ++k) row[i++] = v;
      }
      break;
    case 2:
      // Yields 11 11 55 AA AA 55 and so on: each pair costs two bytes and the lone 0x55 two more,
      // so three bytes become four.
      for (size_t i = 0; i < n; ++i) row[i] = static_cast<BYTE>(i % 3 == 2 ? 0x55 : (i / 3) % 2 ? 0xAA : 0x11);
      break;
    default:
      // About three bytes in four are zero, so a zero seed leaves short changed stretches between
      // equal ones.
      for (size_t i = 0; i < n; ++i) row[i] = static_cast<BYTE>(rng() % 4 == 0 ? rng() : 0);
      break;
  }
  return row;
}

TEST(Compressors, RandomRowsRoundTripWithinWorstCase) {
  std::mt19937 rng(2024);
  for (size_t n = 1; n <= 512; ++n)
    for (int kind = 0; kind < 4; ++kind) {
      SCOPED_TRACE(testing::Message() << "length " << n << " kind " << kind);
      const Bytes row = MakeRow(rng, n, kind);
      const Bytes rl = RunLength(row);
      ASSERT_LE(static_cast<long long>(rl.size()), RunLengthWorstCase(static_cast<long long>(n)));
      ASSERT_EQ(pxldec::DecodeRunLength(rl.data(), rl.size()), row);
      const Bytes pb = PackBits(row);
      ASSERT_LE(static_cast<long long>(pb.size()), PackBitsWorstCase(static_cast<long long>(n)));
      ASSERT_EQ(pxldec::DecodePackBits(pb.data(), pb.size()), row);
      for (int seedKind = 0; seedKind < 2; ++seedKind) {
        Bytes seed = seedKind ? MakeRow(rng, n, 3) : Bytes(n, 0);
        // Replaces the independent seed by the row itself with about one byte in eight raised by
        // 1, which wraps from 255 to 0.
        if (seedKind && kind == 3)  // a row close to its seed
          for (size_t i = 0; i < n; ++i) seed[i] = rng() % 8 ? row[i] : static_cast<BYTE>(row[i] + 1);
        const Bytes dr = DeltaRow(row, seed);
        ASSERT_LE(static_cast<long long>(dr.size()), DeltaRowWorstCase(static_cast<long long>(n)));
        // The decoder needs the same seed, since the encoded form holds only the differences.
        ASSERT_EQ(pxldec::DecodeDeltaRow(dr.data(), dr.size(), seed), row);
      }
    }
}

TEST(Compressors, WorstCasesAreReached) {
  // Pairs and a single byte: four bytes out for every three in.
  Bytes pairs;
  // i stays below 0xF0, so the third byte never extends a pair. The 100 triples take 400 bytes.
  for (int i = 0; i < 100; ++i) pairs.insert(pairs.end(), {BYTE(i), BYTE(i), BYTE(0xF0)});
  EXPECT_EQ(static_cast<long long>(PackBits(pairs).size()), PackBitsWorstCase(300));
  Bytes alternating(256);
  for (size_t i = 0; i < alternating.size(); ++i) alternating[i] = static_cast<BYTE>(i);
  // 256 different values make 256 runs of one, or 512 bytes.
  EXPECT_EQ(static_cast<long long>(RunLength(alternating).size()), RunLengthWorstCase(256));
  const Bytes zeros(64, 0), ones(64, 1);
  // 64 changed bytes split into eight commands of one control byte and eight data bytes: 8 * 9 =
  // 72.
  EXPECT_EQ(DeltaRow(ones, zeros).size(), 72u);
  EXPECT_LE(72, DeltaRowWorstCase(64));
}


// The word-at-a-time encoders give the plain ones' bytes: rows of every
// length up to 300 (so every tail of a word), of runs, literals, pairs,
// text-like rows (white with short dark stretches) and rows near their seed.
TEST(Compressors, FastPathsGiveThePlainBytes) {
  std::mt19937 rng(77);
  // A failed ASSERT returns from the test at once; the destructor still turns the fast paths back
  // on for the tests that follow.
  struct Restore {
    ~Restore() { SetFastPaths(true); }
  } restore;
  for (size_t n = 1; n <= 300; ++n)
    for (int kind = 0; kind < 6; ++kind) {
      SCOPED_TRACE(testing::Message() << "length " << n << " kind " << kind);
      Bytes row;
      if (kind < 4) {
        row = MakeRow(rng, n, kind);
      } else {
        // Kind 4 scatters random bytes over white, about one in nine; kind 5 redraws about one in
        // three as black or white, giving short runs.
        row.assign(n, 0xFF);
        for (size_t i = 0; i < n; ++i)
          if (rng() % (kind == 4 ? 9 : 3) == 0) row[i] = static_cast<BYTE>(kind == 4 ? rng() : rng() % 2 ? 0xFF : 0);
      }
      Bytes seed = row;
      // The higher the kind, the closer the seed stays to the row: about half the bytes are
      // redrawn for kind 0, one in seven for kind 5.
      for (size_t i = 0; i < n; ++i)
        if (rng() % (kind + 2) == 0) seed[i] = static_cast<BYTE>(rng());
      // The encoders look at the switch on each call, so the plain results must be complete before
      // it is turned on again.
      SetFastPaths(false);
      const Bytes pbPlain = PackBits(row), drPlain = DeltaRow(row, seed), drZero = DeltaRow(row, Bytes(n, 0));
      SetFastPaths(true);
      ASSERT_EQ(PackBits(row), pbPlain);
      ASSERT_EQ(DeltaRow(row, seed), drPlain);
      ASSERT_EQ(DeltaRow(row, Bytes(n, 0)), drZero);
    }
}

}  // namespace
