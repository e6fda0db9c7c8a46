// The byte encoders of image and pass-through data (run-length, ASCII85,
// binary quoting, text lines) against fixed vectors and against the job-file
// reader's decoders, with their worst-case bounds.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pdl/ps/pdl_tpdl.h"
#include "ps_job_reader.h"
#include "ps_test_support.h"

namespace {

using Bytes = std::vector<BYTE>;

// The buffer has 16 bytes beyond the bound, so an output slightly over it stays inside the vector
// and fails the size comparison in the round trip test.
Bytes Rle(const Bytes& in) {
  Bytes out(CPdlTpdl::RunLengthBound(in.size()) + 16, 0xEE);
  out.resize(CPdlTpdl::RunLengthEncode(in.data(), in.size(), out.data()));
  return out;
}

// No slack here: the bound has to cover the text, the ~> marker and the zero byte after it. The
// final resize drops that zero, which the returned length does not count.
std::string A85(const Bytes& in) {
  std::string out(CPdlTpdl::Ascii85Bound(in.size()), '\xEE');
  out.resize(CPdlTpdl::Ascii85Encode(in.data(), in.size(), out.data()));
  return out;
}

Bytes Quote(const Bytes& in) {
  Bytes out(CPdlTpdl::TbcpBound(in.size()));
  out.resize(CPdlTpdl::TbcpQuote(in.data(), in.size(), out.data()));
  return out;
}

TEST(RunLength, FixedVectors) {
  struct Case {
    const char* name;
    Bytes in;
    Bytes lengthBytes;  // the length bytes in order, the 128 end included
  } cases[] = {
      {"200 equal bytes: 127 then 73", Bytes(200, 7), {130, 184, 128}},
      {"three equal bytes are a run", Bytes{5, 5, 5}, {254, 128}},
      {"two equal bytes stay literal", Bytes{5, 5}, {1, 128}},
      {"empty input is the end byte alone", Bytes{}, {128}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes out = Rle(c.in);
    Bytes lengths;
    for (size_t i = 0; i < out.size();) {
      const BYTE n = out[i++];
      lengths.push_back(n);
      if (n == 128) break;
      // Below 128 the length byte n is followed by n + 1 literals, above it by one byte repeated
      // 257 - n times: 130 stands for 127 copies and 184 for 73, together 200.
      i += n < 128 ? n + 1 : 1;
    }
    EXPECT_EQ(lengths, c.lengthBytes);
  }
  // 300 bytes without repeats: literals of 127, 127 and 46.
  Bytes ramp(300);
  // Neighbours differ by 7, or by 8 where i / 256 steps up, modulo 256, so no run can form. The
  // length bytes then sit 1 + 127 apart, at 0, 128 and 256.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<BYTE>(i * 7 + i / 256);
  const Bytes out = Rle(ramp);
  ASSERT_EQ(out.size(), 300u + 3 + 1);
  EXPECT_EQ(out[0], 126);
  EXPECT_EQ(out[128], 126);
  EXPECT_EQ(out[256], 45);
  EXPECT_EQ(out.back(), 128);
}

// A full group of four zero bytes shortens to z. The pair 0, 1 is padded to 00 01 00 00 = 65536,
// whose base 85 digits are 0 0 9 6 1; two bytes keep three digits, giving !!*.
TEST(Ascii85, FixedVectors) {
  struct Case {
    Bytes in;
    std::string out;
  } cases[] = {
      {{0, 0, 0, 0}, "z~>"},
      {{0, 1}, "!!*~>"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, "s8W-!~>"},
      {{}, "~>"},
      {{'M', 'a', 'n', ' '}, "9jqo^~>"},
  };
  for (const Case& c : cases) EXPECT_EQ(A85(c.in), c.out);
  // The text ends with a zero byte after the marker.
  Bytes in{1, 2, 3};
  // Filled with x, so the zero found at buf[n] must come from the encoder.
  std::string buf(CPdlTpdl::Ascii85Bound(3), 'x');
  const size_t n = CPdlTpdl::Ascii85Encode(in.data(), in.size(), buf.data());
  EXPECT_EQ(buf[n], '\0');
}

TEST(BinaryQuoting, EscapesTheControlBytes) {
  EXPECT_EQ(Quote({0x04, 0x41}), (Bytes{0x01, 0x44, 0x41}));
  const Bytes special{0x01, 0x03, 0x04, 0x05, 0x11, 0x13, 0x14, 0x1B, 0x1C};
  const Bytes q = Quote(special);
  ASSERT_EQ(q.size(), 2 * special.size());
  for (size_t i = 0; i < special.size(); ++i) {
    EXPECT_EQ(q[2 * i], 0x01);
    EXPECT_EQ(q[2 * i + 1], special[i] ^ 0x40);
  }
  EXPECT_EQ(Quote({0x00, 0x02, 0x06, 0x1A, 0x80}), (Bytes{0x00, 0x02, 0x06, 0x1A, 0x80}));
}

// Random data of every size from 1 to 512, with runs, through each encoder
// and back through the reader's decoders; each output within its bound.
TEST(Encoders, RoundTripsWithinTheirBounds) {
  std::mt19937 rng(1234);
  for (size_t n = 1; n <= 512; ++n) {
    SCOPED_TRACE(n);
    Bytes in(n);
    for (size_t i = 0; i < n;) {
      // About one pick in four starts a run of up to 200 bytes, long enough to be split, and zeros
      // are favoured so that z groups turn up.
      const size_t run = rng() % 4 == 0 ? 1 + rng() % 200 : 1;
      const BYTE v = static_cast<BYTE>(rng() % 6 == 0 ? 0 : rng());
      for (size_t k = 0; k < run && i < n; ++k) in[i++] = v;
    }
    const Bytes rle = Rle(in);
    EXPECT_LE(rle.size(), CPdlTpdl::RunLengthBound(n));
    const auto back = pstest::DecodeRunLength(rle.data(), rle.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(Bytes(back->begin(), back->end()), in);

    const std::string a85 = A85(in);
    // The extra 1 is the zero byte that A85 has cut off.
    EXPECT_LE(a85.size() + 1, CPdlTpdl::Ascii85Bound(n));
    const auto a85back = pstest::DecodeAscii85(a85);
    ASSERT_TRUE(a85back);
    EXPECT_EQ(Bytes(a85back->begin(), a85back->end()), in);

    const Bytes q = Quote(in);
    EXPECT_LE(q.size(), CPdlTpdl::TbcpBound(n));
    const auto unq = pstest::UnquoteBinary(std::string(q.begin(), q.end()));
    ASSERT_TRUE(unq);
    EXPECT_EQ(Bytes(unq->begin(), unq->end()), in);
  }
  // The run-length worst case is reached: no byte repeats.
  Bytes noRuns(512);
  for (size_t i = 0; i < noRuns.size(); ++i) noRuns[i] = static_cast<BYTE>(i * 7);
  // 512 = 4 * 127 + 4, so there are five literal blocks with a length byte each, and the end byte.
  EXPECT_EQ(Rle(noRuns).size(), 512u + 5 + 1);
  EXPECT_LE(Rle(noRuns).size(), CPdlTpdl::RunLengthBound(512));
}

// 161 gives 80 and then 81, as 81 left is not more than 81; with 162 there are 82 left, so another
// 80 is cut and 2 remain.
TEST(TextLines, EightyCharactersWhileMoreThan81Remain) {
  struct Case {
    size_t n;
    std::vector<size_t> lines;
  } cases[] = {{81, {81}}, {82, {80, 2}}, {161, {80, 81}}, {162, {80, 80, 2}}, {1, {1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    pstesting::Emitter e;
    const std::string text(c.n, 'a');
    e.pdl.WriteTextLines(text.c_str());
    const std::string out = e.Take();
    std::vector<size_t> got;
    size_t start = 0;
    for (size_t i = 0; i < out.size(); ++i)
      if (out[i] == '\n') {
        got.push_back(i - start);
        start = i + 1;
      }
    // Holds when the output ends with a line feed, so the last line is closed too.
    EXPECT_EQ(start, out.size());
    EXPECT_EQ(got, c.lines);
  }
}

TEST(JobReader, KeepsThePostScriptPartAndRefusesBrokenData) {
  EXPECT_EQ(pstest::ExtractPostScript("\x1b%-12345X@PJL\r\n%!PS-Adobe-3.0\nX\n%%EOF\n\x1b%-12345X"),
            "%!PS-Adobe-3.0\nX\n%%EOF\n");
  EXPECT_EQ(pstest::ExtractPostScript("no program"), "");
  EXPECT_FALSE(pstest::UnquoteBinary(std::string("ab\x01", 3)));
  // 5 announces six literals, but two follow.
  const uint8_t cut[] = {5, 1, 2};
  EXPECT_FALSE(pstest::DecodeRunLength(cut, sizeof(cut)));
  const uint8_t noEnd[] = {0, 1};
  EXPECT_FALSE(pstest::DecodeRunLength(noEnd, sizeof(noEnd)));
  EXPECT_FALSE(pstest::DecodeAscii85("!!*"));
  // A z inside a group already begun.
  EXPECT_FALSE(pstest::DecodeAscii85("!z~>"));
  EXPECT_FALSE(pstest::DecodeAscii85("s8W-\"~>"));  // above 2^32 - 1
  // The blank is skipped, and the odd last digit B is filled up with a zero to B0.
  EXPECT_EQ(*pstest::DecodeHex("0a B>"), (std::vector<uint8_t>{0x0A, 0xB0}));
  EXPECT_FALSE(pstest::DecodeHex("0g>"));
}

}  // namespace
