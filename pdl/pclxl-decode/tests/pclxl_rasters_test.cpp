// Images and raster patterns rebuilt from their blocks: every compression
// mode round-trips through the render module's encoders for every row
// length, the seed row of delta-row blocks carries across blocks, pixel
// layouts follow the colour space, and broken blocks are named.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "pdl/pclxl_decode/raster_decoders.h"
#include "rndr_image/dct_encoder.h"
#include "rndr_image/image_utils.h"
#include "stream_builder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using pxltest::Stream;

size_t Padded(size_t n) { return (n + 3) / 4 * 4; }

// A block of rows (each rowBytes long) in a compression mode, framed as the
// protocol wants it; the seed row carries the last row for mode 3.
std::string EncodeBlock(int mode, const std::vector<Bytes>& rows, size_t rowBytes, Bytes& seed) {
  const size_t padded = Padded(rowBytes);
  Bytes raw;
  for (const Bytes& row : rows) {
    Bytes p = row;
    p.resize(padded, 0);
    raw.insert(raw.end(), p.begin(), p.end());
  }
  std::string out;
  if (mode == 0) return std::string(raw.begin(), raw.end());
  if (mode == 1) {
    Bytes code(static_cast<size_t>(rndr::PackBitsWorstCase(static_cast<long long>(raw.size()))) + 1);
    const INT n = rndr::CompressPackBits(raw.data(), static_cast<INT>(raw.size()), code.data());
    return std::string(code.begin(), code.begin() + n);
  }
  seed.resize(padded, 0);
  for (size_t r = 0; r < rows.size(); ++r) {
    const uint8_t* row = raw.data() + r * padded;
    Bytes code(static_cast<size_t>(rndr::DeltaRowWorstCase(static_cast<long long>(padded))) + 2);
    const INT n = rndr::CompressDeltaRow(row, seed.data(), static_cast<INT>(padded), code.data());
    out.push_back(static_cast<char>(n & 0xFF));
    out.push_back(static_cast<char>(n >> 8));
    out.append(code.begin(), code.begin() + n);
    seed.assign(row, row + padded);
  }
  return out;
}

// Row contents: random, the run-length worst case (pairs and a single
// byte), a row that differs from the row before in every other byte (the
// delta-row worst case), and blank.
Bytes MakeRow(std::mt19937& rng, size_t n, int kind, size_t line) {
  Bytes row(n);
  for (size_t i = 0; i < n; ++i) {
    switch (kind) {
      case 0:
        row[i] = static_cast<uint8_t>(rng());
        break;
      case 1:
        row[i] = static_cast<uint8_t>(i % 3 == 2 ? 0xF0 : (i / 3) & 0x7F);
        break;
      case 2:
        row[i] = static_cast<uint8_t>(i % 2 ? 0 : (line % 2 ? 0x55 : 0xAA));
        break;
      default:
        row[i] = 0;
        break;
    }
  }
  return row;
}

pxldec::Raster RebuildOne(const std::string& stream) {
  const pxldec::Result r = pxldec::Decode(stream);
  EXPECT_TRUE(r.ok) << pxldec::Listing(r);
  const std::vector<pxldec::Raster> rasters = pxldec::Rasters(r, stream);
  EXPECT_EQ(rasters.size(), 1u);
  return rasters.empty() ? pxldec::Raster{} : rasters[0];
}

Bytes Concat(const std::vector<Bytes>& rows) {
  Bytes all;
  for (const Bytes& row : rows) all.insert(all.end(), row.begin(), row.end());
  return all;
}

TEST(PclXlRasters, EveryRowLengthRoundTripsInEveryRowMode) {
  std::mt19937 rng(11);
  for (size_t n = 1; n <= 300; ++n)
    for (int kind = 0; kind < 4; ++kind)
      for (int mode : {0, 1, 3}) {
        SCOPED_TRACE(testing::Message() << "row bytes " << n << " kind " << kind << " mode " << mode);
        std::vector<Bytes> rows;
        for (size_t line = 0; line < 3; ++line) rows.push_back(MakeRow(rng, n, kind, line));
        Bytes seed;
        Stream s;
        s.Open().ColorSpace(1).BeginImage(2, 0, static_cast<unsigned>(n), 3)
            .ReadImage(static_cast<unsigned>(mode), 0, 3, EncodeBlock(mode, rows, n, seed)).Op(0xB2).Close();
        const pxldec::Raster img = RebuildOne(s.Str());
        ASSERT_TRUE(img.ok) << img.error.rule;
        ASSERT_EQ(img.rowBytes, n);
        ASSERT_EQ(img.pixels, Concat(rows));
      }
}

// The seed row of mode 3 is the last row of the block before: a 450-line
// image in three blocks of 200, 200 and 50 lines, whose rows all differ from
// zeros, rebuilds only when every block starts from the previous last row.
TEST(PclXlRasters, DeltaRowSeedCarriesAcrossBlocks) {
  const size_t n = 37;
  std::mt19937 rng(5);
  std::vector<Bytes> rows;
  for (size_t line = 0; line < 450; ++line) {
    Bytes row(n, 0x77);
    row[line % n] = static_cast<uint8_t>(rng());
    rows.push_back(row);
  }
  Bytes seed;
  Stream s;
  s.Open().ColorSpace(1).BeginImage(2, 0, n, 450);
  std::vector<std::string> blocks;
  for (size_t start = 0; start < 450; start += 200) {
    const size_t lines = std::min<size_t>(200, 450 - start);
    const std::vector<Bytes> part(rows.begin() + static_cast<long>(start), rows.begin() + static_cast<long>(start + lines));
    blocks.push_back(EncodeBlock(3, part, n, seed));
    s.ReadImage(3, static_cast<unsigned>(start), static_cast<unsigned>(lines), blocks.back());
  }
  s.Op(0xB2).Close();
  // The second block's first row is coded as a small change of the row
  // before, not as a whole row against zeros.
  ASSERT_LT(static_cast<uint8_t>(blocks[1][0]) + (static_cast<uint8_t>(blocks[1][1]) << 8), 8);
  const pxldec::Raster img = RebuildOne(s.Str());
  ASSERT_TRUE(img.ok) << img.error.rule;
  ASSERT_EQ(img.blocks.size(), 3u);
  EXPECT_EQ(img.blocks[2].startLine, 400);
  EXPECT_EQ(img.blocks[2].height, 50);
  EXPECT_EQ(img.pixels, Concat(rows));
  // Each image starts from a blank seed again.
  Stream two;
  two.Open().ColorSpace(1);
  for (int i = 0; i < 2; ++i) {
    Bytes fresh;
    two.BeginImage(2, 0, n, 2).ReadImage(3, 0, 2, EncodeBlock(3, {rows[0], rows[1]}, n, fresh)).Op(0xB2);
  }
  two.Close();
  const pxldec::Result r = pxldec::Decode(two.Str());
  for (const pxldec::Raster& img2 : pxldec::Rasters(r, two.Str())) {
    ASSERT_TRUE(img2.ok) << img2.error.rule;
    EXPECT_EQ(img2.pixels, Concat({rows[0], rows[1]}));
  }
}

// A JPEG block from the render module's encoder rebuilds to its rows
// within the loss of the coding.
TEST(PclXlRasters, JpegBlocks) {
  const int w = 48, h = 20;
  Bytes rgb(static_cast<size_t>(w * h * 3));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) rgb[static_cast<size_t>((y * w + x) * 3 + c)] = static_cast<uint8_t>(x * 2 + y * 3 + c * 30);
  BYTE* pJpeg = nullptr;
  const DWORD cb = rndr::JpegEncodeRgb(w, h, rgb.data(), &pJpeg);
  ASSERT_GT(cb, 0u);
  const std::string jpeg(reinterpret_cast<const char*>(pJpeg), cb);
  std::free(pJpeg);
  Stream s;
  s.Open().ColorSpace(2).BeginImage(2, 0, w, 2 * h).ReadImage(2, 0, h, jpeg).ReadImage(2, h, h, jpeg).Op(0xB2).Close();
  const pxldec::Raster img = RebuildOne(s.Str());
  ASSERT_TRUE(img.ok) << img.error.rule;
  ASSERT_EQ(img.pixels.size(), rgb.size() * 2);
  long worst = 0;
  for (size_t i = 0; i < img.pixels.size(); ++i)
    worst = std::max(worst, std::labs(static_cast<long>(img.pixels[i]) - rgb[i % rgb.size()]));
  EXPECT_LE(worst, 12);

  // The JPEG must match the block: its height, the image's width and
  // colour space.
  struct Case {
    const char* name;
    unsigned space, width, height, lines;
    const char* rule;
  };
  for (const Case& c : {Case{"block taller than the JPEG", 2, w, 2 * h, 2 * h, "JPEG block of 48x20"},
                        Case{"other width", 2, w + 1, h, h, "JPEG block of 48x20"},
                        Case{"grey image", 1, w, h, h, "JPEG block of 48x20 pixels of 3"},
                        Case{"bilevel image", 0, w, h, h, "not direct 8-bit"}}) {
    SCOPED_TRACE(c.name);
    Stream bad;
    bad.Open().ColorSpace(c.space).BeginImage(2, 0, c.width, c.height).ReadImage(2, 0, c.lines, jpeg).Op(0xB2).Close();
    const pxldec::Result r = pxldec::Decode(bad.Str(), pxldec::Mode::kLenient);
    const auto rasters = pxldec::Rasters(r, bad.Str());
    ASSERT_EQ(rasters.size(), 1u);
    EXPECT_FALSE(rasters[0].ok);
    EXPECT_NE(rasters[0].error.rule.find(c.rule), std::string::npos) << rasters[0].error.rule;
  }
}

// Pixels per row follow the colour space, mapping and depth; patterns carry
// their id and the palette of their colour space.
TEST(PclXlRasters, PixelLayoutsAndPatterns) {
  struct Case {
    unsigned space, depth, mapping, width;
    size_t rowBytes;
  };
  for (const Case& c : {Case{0, 0, 0, 33, 5}, Case{1, 0, 0, 10, 2}, Case{1, 1, 0, 3, 2}, Case{1, 2, 0, 5, 5},
                        Case{2, 2, 0, 5, 15}, Case{2, 0, 0, 3, 2}, Case{2, 1, 1, 3, 2}, Case{2, 2, 1, 7, 7}}) {
    SCOPED_TRACE(testing::Message() << "space " << c.space << " depth " << c.depth << " mapping " << c.mapping);
    std::vector<Bytes> rows;
    for (int line = 0; line < 2; ++line) {
      Bytes row(c.rowBytes);
      for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(line * 16 + i + 1);
      rows.push_back(row);
    }
    Bytes seed;
    // Mode 0 rows are padded with bytes the reader drops.
    std::string raw;
    for (const Bytes& row : rows) {
      raw.append(row.begin(), row.end());
      raw.append(Padded(c.rowBytes) - c.rowBytes, '\xEE');
    }
    Stream s;
    s.Open().ColorSpace(c.space, c.mapping ? std::string("\x00\xFF", 2) : std::string())
        .BeginPattern(c.depth, c.mapping, c.width, 2, 7).ReadPattern(0, 0, 1, raw.substr(0, Padded(c.rowBytes)))
        .ReadPattern(1, 1, 1, EncodeBlock(1, {rows[1]}, c.rowBytes, seed)).Op(0xB5).Close();
    const pxldec::Raster pat = RebuildOne(s.Str());
    ASSERT_TRUE(pat.ok) << pat.error.rule;
    EXPECT_TRUE(pat.pattern);
    EXPECT_EQ(pat.patternId, 7);
    EXPECT_EQ(pat.persistence, 2);
    EXPECT_EQ(pat.page, 1);
    EXPECT_EQ(pat.palette, c.mapping ? std::string("\x00\xFF", 2) : std::string());
    EXPECT_EQ(pat.rowBytes, c.rowBytes);
    EXPECT_EQ(pat.pixels, Concat(rows));
  }
}

// A block that does not rebuild names the reason at its operator; the other
// images of the stream still rebuild.
TEST(PclXlRasters, BrokenBlocks) {
  const std::string row8(8, '\x11');  // one padded row of an 8-pixel grey image
  struct Case {
    const char* name;
    unsigned mode;
    unsigned lines;  // of the one block; the image has 2
    std::string data;
    const char* rule;
  };
  const std::vector<Case> cases = {
      {"uncompressed, a byte short", 0, 2, row8 + row8.substr(1), "uncompressed block of 15 bytes for 16"},
      {"run-length, short", 1, 2, std::string("\x07") + row8, "run-length code gives 8 bytes for 16"},
      {"run-length, long", 1, 2, "\x07" + row8 + "\xF0\x00", "longer than the block's rows"},
      {"run-length, cut", 1, 2, std::string("\x07\x01", 2), "cut short"},
      {"delta row, length missing", 3, 2, std::string("\x00\x00", 2), "delta-row length of row 1 missing"},
      {"delta row, code past the block", 3, 2, std::string("\x00\x00\x05\x00\x01", 5), "runs past the block"},
      {"delta row, bytes left", 3, 2, std::string("\x00\x00\x00\x00\x07", 5), "1 bytes after the block's last"},
      {"delta row, command cut", 3, 2, std::string("\x00\x00\x01\x00\x1F", 5), "cut short"},
      {"JPEG garbage", 2, 2, "not a jpeg", "JPEG data refused"},
      {"unknown mode", 4, 2, row8 + row8, "compression mode 4"},
      {"lines missing", 0, 1, row8, "blocks do not cover every line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stream s;
    s.Open().ColorSpace(1).BeginImage(2, 0, 8, 2);
    const size_t at = s.Size();
    s.ReadImage(c.mode, 0, c.lines, c.data).Op(0xB2);
    s.BeginImage(2, 0, 8, 1).ReadImage(0, 0, 1, row8).Op(0xB2).Close();
    const pxldec::Result r = pxldec::Decode(s.Str(), pxldec::Mode::kLenient);
    ASSERT_TRUE(r.ok) << pxldec::Listing(r);
    const auto rasters = pxldec::Rasters(r, s.Str());
    ASSERT_EQ(rasters.size(), 2u);
    EXPECT_FALSE(rasters[0].ok);
    EXPECT_TRUE(rasters[0].pixels.empty());
    EXPECT_NE(rasters[0].error.rule.find(c.rule), std::string::npos) << rasters[0].error.rule;
    if (std::string(c.rule) != "blocks do not cover every line") {
      EXPECT_EQ(rasters[0].error.offset, at);
    }
    EXPECT_TRUE(rasters[1].ok) << rasters[1].error.rule;
  }
}

TEST(PclXlRasters, UnknownLayoutsLimitsAndOpenEnds) {
  {  // A palette depth of 3 is no ColorDepth.
    Stream s;
    s.Open().BeginImage(3, 0, 8, 1).ReadImage(0, 0, 1, std::string(8, '\0')).Op(0xB2).Close();
    const auto r = pxldec::Decode(s.Str(), pxldec::Mode::kLenient);
    const auto rasters = pxldec::Rasters(r, s.Str());
    ASSERT_EQ(rasters.size(), 1u);
    EXPECT_NE(rasters[0].error.rule.find("pixel layout unknown"), std::string::npos);
  }
  {  // Without SetColorSpace a page is grey; a 65535 x 65535 RGB image is
     // over the rebuild limit.
    Stream s;
    s.Open().BeginImage(2, 0, 8, 1).ReadImage(0, 0, 1, std::string(8, '\x40')).Op(0xB2);
    s.ColorSpace(2).BeginImage(2, 0, 65535, 65535).Op(0xB2).Close();
    const auto r = pxldec::Decode(s.Str(), pxldec::Mode::kLenient);
    const auto rasters = pxldec::Rasters(r, s.Str());
    ASSERT_EQ(rasters.size(), 2u);
    EXPECT_TRUE(rasters[0].ok);
    EXPECT_EQ(rasters[0].colorSpace, 1);
    EXPECT_EQ(rasters[0].pixels, Bytes(8, 0x40));
    EXPECT_NE(rasters[1].error.rule.find("rebuild limit"), std::string::npos);
  }
  {  // Limits per image and per stream: of two 8 x 10 grey images (80
     // bytes each) under a total of 150, the second fails; an image of 104
     // bytes is over a limit of 100 for one.
    Stream s;
    s.Open().ColorSpace(1);
    for (int i = 0; i < 2; ++i) s.BeginImage(2, 0, 8, 10).ReadImage(0, 0, 10, std::string(80, '\x01')).Op(0xB2);
    s.BeginImage(2, 0, 8, 13).ReadImage(0, 0, 13, std::string(104, '\x01')).Op(0xB2).Close();
    const auto r = pxldec::Decode(s.Str());
    pxldec::RasterOptions options;
    options.maxBytes = 100;
    options.maxTotalBytes = 150;
    auto rasters = pxldec::Rasters(r, s.Str(), options);
    ASSERT_EQ(rasters.size(), 3u);
    EXPECT_TRUE(rasters[0].ok);
    EXPECT_NE(rasters[1].error.rule.find("rebuild limit"), std::string::npos);
    EXPECT_NE(rasters[2].error.rule.find("rebuild limit"), std::string::npos);
    options.maxTotalBytes = 160;
    rasters = pxldec::Rasters(r, s.Str(), options);
    EXPECT_TRUE(rasters[1].ok);
    EXPECT_FALSE(rasters[2].ok);
  }
  {  // A stream that ends inside an image.
    Stream s;
    s.Open().BeginImage(2, 0, 8, 2).ReadImage(0, 0, 1, std::string(8, '\0'));
    const auto r = pxldec::Decode(s.Str(), pxldec::Mode::kLenient);
    const auto rasters = pxldec::Rasters(r, s.Str());
    ASSERT_EQ(rasters.size(), 1u);
    EXPECT_NE(rasters[0].error.rule.find("the stream ends before the image"), std::string::npos);
  }
}

// One line per image and pattern: number, page, size, layout, destination
// and each block's compression, lines and bytes.
TEST(PclXlRasters, ContentListing) {
  Bytes seed;
  Stream s;
  s.Open().ColorSpace(2).BeginImage(2, 0, 3, 3).ReadImage(0, 0, 2, std::string(24, 'a'))
      .ReadImage(3, 2, 1, EncodeBlock(3, {Bytes(9, 1)}, 9, seed)).Op(0xB2);
  s.ColorSpace(1, std::string("\x00\xFF", 2)).BeginPattern(0, 1, 8, 1, 300).ReadPattern(1, 0, 1, std::string("\xFD\x00", 2)).Op(0xB5);
  s.Op(0x44).Page().ColorSpace(1).BeginImage(0, 0, 16, 1);
  // The short block's error names where its ReadImage begins: its first
  // attribute.
  const size_t shortBlock = s.Size();
  s.ReadImage(0, 0, 1, "ab").Op(0xB2).Close();
  const pxldec::Result r = pxldec::Decode(s.Str());
  ASSERT_TRUE(r.ok) << pxldec::Listing(r);
  const auto rasters = pxldec::Rasters(r, s.Str());
  EXPECT_EQ(pxldec::ContentListing(rasters, {}),
            "image 1 page 1: 3x3 rgb 24 bits to 3x3, 2 blocks none:0+2:24 delta:2+1:13\n"
            "pattern 1 id 300 page 1: 8x1 indexed 1 bits to 8x1, 1 blocks rle:0+1:2\n"
            "image 2 page 2: 16x1 grey 1 bits to 16x1, 1 blocks none:0+1:2 ERROR at " +
                std::to_string(shortBlock) + ": uncompressed block of 2 bytes for 4\n");
}

// The moved row decoders themselves on the cases their rules name.
TEST(PclXlRasters, RowDecoders) {
  const uint8_t rl[] = {2, 'a', 0, 'b'};
  EXPECT_EQ(pxldec::DecodeRunLength(rl, 4), Bytes({'a', 'a', 'a', 'b'}));
  EXPECT_FALSE(pxldec::DecodeRunLength(rl, 3));
  const uint8_t pb[] = {0xFE, 'x', 0x80, 0x01, 'y', 'z'};
  EXPECT_EQ(pxldec::DecodePackBits(pb, 6), Bytes({'x', 'x', 'x', 'y', 'z'}));
  EXPECT_FALSE(pxldec::DecodePackBits(pb, 6, 4));
  EXPECT_FALSE(pxldec::DecodePackBits(pb, 5));
  // Offset 31 with extension bytes 255 and 2: 288 unchanged bytes, then 2
  // replaced (the second past the row's end is dropped).
  const uint8_t dr[] = {0x3F, 0xFF, 0x02, 'p', 'q'};
  Bytes seed(289, 0);
  Bytes want = seed;
  want[288] = 'p';
  EXPECT_EQ(pxldec::DecodeDeltaRow(dr, 5, seed), want);
  EXPECT_FALSE(pxldec::DecodeDeltaRow(dr, 2, seed));
}

}  // namespace

namespace {

// An image carries the cursor and the page origin in effect when it began;
// a new page starts them at 0 again.
TEST(PclXlRasters, ImagesCarryWhereTheyAreDrawn) {
  const std::string row(4, '\x80');
  Stream s;
  s.Open();
  s.SInt16XY(0x2A, 100, 120).Op(0x75);  // SetPageOrigin
  s.SInt16XY(0x4C, 30, 40).Op(0x6B);    // SetCursor
  s.BeginImage(2, 0, 1, 1).ReadImage(0, 0, 1, row).Op(0xB2);
  s.SInt16XY(0x4C, -5, 7).Op(0x6B);
  s.BeginImage(2, 0, 1, 1).ReadImage(0, 0, 1, row).Op(0xB2);
  s.Op(0x44).Page().BeginImage(2, 0, 1, 1).ReadImage(0, 0, 1, row).Op(0xB2).Close();
  const pxldec::Result r = pxldec::Decode(s.Str());
  ASSERT_TRUE(r.ok) << pxldec::Listing(r);
  const std::vector<pxldec::Raster> rasters = pxldec::Rasters(r, s.Str());
  ASSERT_EQ(rasters.size(), 3u);
  struct Place {
    double x, y, originX, originY;
    int page;
  };
  const Place expected[] = {{30, 40, 100, 120, 1}, {-5, 7, 100, 120, 1}, {0, 0, 0, 0, 2}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(rasters[i].ok) << rasters[i].error.rule;
    EXPECT_EQ(rasters[i].x, expected[i].x);
    EXPECT_EQ(rasters[i].y, expected[i].y);
    EXPECT_EQ(rasters[i].originX, expected[i].originX);
    EXPECT_EQ(rasters[i].originY, expected[i].originY);
    EXPECT_EQ(rasters[i].page, expected[i].page);
  }
}

}  // namespace
