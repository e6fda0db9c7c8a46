// JPEG pass-through: the header scan, the trim after the end marker, the
// lines around the data, the three data forms (the application's bytes come
// out unchanged once the form is undone) and Ghostscript decoding the image.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/drawing/obj_region.h"
#include "framework/print_job_api.h"
#include "ps_job_reader.h"
#include "ps_test_support.h"

namespace {

using pstesting::Bytes;
using pstesting::CTestBitmap;
using pstesting::Emitter;

void RequireGhostscript() {
  if (pstesting::HaveGhostscript()) return;
  if (std::getenv("CI")) FAIL() << "Ghostscript (gs) is required under CI";
  GTEST_SKIP() << "Ghostscript is not installed";
}

// A JPEG header: SOI, an APP0 segment, a Huffman table segment and a frame
// header of the code, size and component count given, then EOI.
Bytes JpegHeader(BYTE frameCode, WORD width, WORD height, BYTE components) {
  Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x06, 'J', 'F', 'I', 'F', 0xFF, 0xC4, 0x00, 0x03, 0x00};
  const Bytes frame = {0xFF, frameCode, 0x00, 0x0B, 0x08, static_cast<BYTE>(height >> 8), static_cast<BYTE>(height),
                       static_cast<BYTE>(width >> 8), static_cast<BYTE>(width), components, 0x01, 0x11, 0x00};
  b.insert(b.end(), frame.begin(), frame.end());
  b.push_back(0xFF);
  b.push_back(0xD9);
  return b;
}

TEST(JpegPassThrough, HeaderScan) {
  struct Case {
    const char* name;
    Bytes data;
    INT bits;
    WORD w, h;
  } cases[] = {
      {"grey baseline", JpegHeader(0xC0, 64, 32, 1), 8, 64, 32},
      {"colour progressive", JpegHeader(0xC2, 300, 200, 3), 24, 300, 200},
      {"four components", JpegHeader(0xC1, 10, 20, 4), 24, 10, 20},
      {"no start-of-image marker", Bytes{0xFF, 0xD9, 0xFF, 0xC0}, 24, 0, 0},
      {"a byte where a marker belongs", Bytes{0xFF, 0xD8, 0x12, 0xC0, 0x00, 0x0B}, 24, 0, 0},
      {"no frame header", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0xFF, 0xD9}, 24, 0, 0},
      {"a frame header cut short", Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x20, 0x00}, 24, 0, 0},
      {"a segment longer than the data", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0x00}, 24, 0, 0},
      {"a lone marker byte at the end", Bytes{0xFF, 0xD8, 0xFF}, 24, 0, 0},
      {"two bytes", Bytes{0xFF, 0xD8}, 24, 0, 0},
  };
  for (const Case& c : cases) {
    // An exact-size copy, so that a read past the end is caught.
    std::vector<BYTE> exact(c.data.begin(), c.data.end());
    WORD w = 99, h = 99;
    EXPECT_EQ(CPdlTpdl::GetBitsPerComponent(exact.data(), static_cast<DWORD>(exact.size()), &w, &h), c.bits)
        << c.name;
    EXPECT_EQ(w, c.w) << c.name;
    EXPECT_EQ(h, c.h) << c.name;
  }
}

TEST(JpegPassThrough, TrimAfterTheLastEndMarker) {
  struct Case {
    Bytes data;
    DWORD expected;
  } cases[] = {
      {{0xFF, 0xD8, 0xFF, 0xD9, 0x00, 0x00, 0x0A}, 4},
      {{0xFF, 0xD8, 0xD9, 0x01, 0xFF, 0xD9, 0x20}, 6},
      {{0xFF, 0xD8, 0x01, 0x02}, 4},
      {{}, 0},
  };
  for (const Case& c : cases) {
    DWORD n = static_cast<DWORD>(c.data.size());
    CPdlTpdl::TrimJpegAfterEndMarker(c.data.data(), &n);
    EXPECT_EQ(n, c.expected);
  }
}

// A JPEG bitmap: the header's size and the JPEG bytes as bits.
struct JpegBitmap : CTestBitmap {
  JpegBitmap(LONG w, LONG h, const Bytes& jpeg) : CTestBitmap(w, h, 24) {
    header.biCompression = 4;
    header.biSizeImage = static_cast<DWORD>(jpeg.size());
    data = jpeg;
  }
};

StretchBltEvent Blt(CApiObjBitmap* pSource, RECT src, RECT dst, DWORD rop = 0xCC0020) {
  StretchBltEvent e{};
  e.pSource = pSource;
  e.lSrcLeft = src.left, e.lSrcTop = src.top, e.lSrcWidth = src.right, e.lSrcHeight = src.bottom;
  e.lDstLeft = dst.left, e.lDstTop = dst.top, e.lDstWidth = dst.right, e.lDstHeight = dst.bottom;
  e.dwForeRop = e.dwBackRop = rop;
  return e;
}

// The text of the output up to the data (everything before the jDP line's end).
std::string Lines(const std::string& out) {
  const size_t at = out.find("jDP\n");
  return at == std::string::npos ? out : out.substr(0, at + 4);
}

TEST(JpegPassThrough, LinesAroundTheData) {
  const Bytes grey = JpegHeader(0xC0, 64, 32, 1), rgb = JpegHeader(0xC0, 64, 32, 3);
  PageTransform turned{};
  turned.dwFlags = kPageTransformCapture;
  struct Case {
    const char* name;
    const Bytes* jpeg;
    LONG hdrW, hdrH;
    RECT src, dst;  // x, y, width, height
    DWORD rop;
    DWORD clrUsed;
    bool turned, appClip;
    const char* expected;
  } cases[] = {
      {"grey at its own size: no clip", &grey, 64, 32, {0, 0, 64, 32}, {10, 20, 64, 32}, 0xCC0020, 0, false, false,
       "G\nSCG\n10 20 T 64 32 S\nf [0 1] 8 64 32 jDP\n"},
      {"inverted colour", &rgb, 64, 32, {0, 0, 64, 32}, {10, 20, 64, 32}, 0x330008, 0, false, false,
       "G\nSCR\n10 20 T 64 32 S\nf [1 0 1 0 1 0] 8 64 32 jDP\n"},
      {"inverted grey", &grey, 64, 32, {0, 0, 64, 32}, {10, 20, 64, 32}, 0x330008, 0, false, false,
       "G\nSCG\n10 20 T 64 32 S\nf [1 0] 8 64 32 jDP\n"},
      {"a header of a thumbnail's size: the frame's size scales", &rgb, 16, 8, {0, 0, 16, 8}, {100, 100, 32, 16},
       0xCC0020, 0, false, false, "G\n100 100 32 16 rcl\nSCR\n100 100 T 32 16 S\nf [0 1 0 1 0 1] 8 64 32 jDP\n"},
      {"part of the image: placed whole, clipped to the destination", &rgb, 64, 32, {16, 8, 32, 16},
       {200, 300, 64, 32}, 0xCC0020, 0, false, false,
       "G\n200 300 64 32 rcl\nSCR\n168 284 T 128 64 S\nf [0 1 0 1 0 1] 8 64 32 jDP\n"},
      {"part of a top-down image: placed as the bottom-up one", &rgb, 64, -32, {16, 8, 32, 16},
       {200, 300, 64, 32}, 0xCC0020, 0, false, false,
       "G\n200 300 64 32 rcl\nSCR\n168 284 T 128 64 S\nf [0 1 0 1 0 1] 8 64 32 jDP\n"},
      {"a palette in the header: no colour space", &rgb, 64, 32, {0, 0, 64, 32}, {10, 20, 64, 32}, 0xCC0020, 2, false,
       false, "G\n10 20 T 64 32 S\nf [0 1 0 1 0 1] 8 64 32 jDP\n"},
      {"a turned page", &rgb, 64, 32, {0, 0, 64, 32}, {10, 20, 64, 32}, 0xCC0020, 0, true, false,
       "G\nSCR\n10 52 T 64 32 S -90 rotate\nf [0 1 0 1 0 1] 8 64 32 jDP\n"},
      {"an application clip wraps the image", &rgb, 64, 32, {0, 0, 64, 32}, {10, 20, 64, 32}, 0xCC0020, 0, false,
       true, "G\nG\nSCR\n10 20 T 64 32 S\nf [0 1 0 1 0 1] 8 64 32 jDP\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emitter e;
    e.pdl.m_bBinaryOutput = 1;
    if (c.turned) e.job.pPageTransform = &turned;
    if (c.appClip) e.pdl.m_dwState |= CPdlTpdl::kStateAppClip;
    JpegBitmap bm(c.hdrW, std::abs(c.hdrH), *c.jpeg);
    bm.header.biHeight = c.hdrH;  // negative: a top-down bitmap
    bm.header.biClrUsed = c.clrUsed;
    StretchBltEvent blt = Blt(&bm, c.src, c.dst, c.rop);
    e.pdl.EmitStretchBlt(1, &blt, 0);
    const std::string out = e.Take();
    EXPECT_EQ(Lines(out), c.expected);
    const std::string tail = c.appClip ? "H\nH\n" : "H\n";
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_EQ(e.pdl.m_rcDrawn.left, c.dst.left);
    EXPECT_EQ(e.pdl.m_rcDrawn.bottom, c.dst.top + c.dst.bottom);
  }
}

TEST(JpegPassThrough, DataFormsCarryTheApplicationsBytes) {
  // Bytes the quoting escapes, and trailing bytes after the end marker.
  Bytes jpeg = JpegHeader(0xC0, 8, 8, 3);
  jpeg.insert(jpeg.end() - 2, {0x04, 0x01, 0x1B, 0x00, 0x00, 0x00, 0x00, 0x7F});
  const Bytes sent = jpeg;
  jpeg.insert(jpeg.end(), {0x00, 0x13, 0x37});
  const std::string expected(sent.begin(), sent.end());
  for (int form = 0; form < 3; ++form) {
    SCOPED_TRACE(form);
    Emitter e;
    e.pdl.m_bBinaryOutput = form == 0;
    e.pdl.m_bAscii85 = form == 1;
    JpegBitmap bm(8, 8, jpeg);
    StretchBltEvent blt = Blt(&bm, {0, 0, 8, 8}, {0, 0, 8, 8});
    e.pdl.EmitStretchBlt(1, &blt, 0);
    const std::string out = e.Take();
    const size_t at = out.find("jDP\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(out[out.rfind('\n', at) + 1], form == 1 ? 't' : 'f');
    std::string data = out.substr(at + 4);
    ASSERT_GE(data.size(), 2u);
    ASSERT_EQ(data.substr(data.size() - 2), "H\n");
    data.resize(data.size() - 2);
    if (form == 0) {
      EXPECT_EQ(data, expected);
    } else if (form == 1) {
      const auto decoded = pstest::DecodeAscii85(data);
      ASSERT_TRUE(decoded);
      EXPECT_EQ(std::string(decoded->begin(), decoded->end()), expected);
      for (size_t from = 0, nl; (nl = data.find('\n', from)) != std::string::npos; from = nl + 1)
        EXPECT_LE(nl - from, 81u);
    } else {
      EXPECT_NE(data.find("\x01\x44\x01\x41\x01\x5B"), std::string::npos);
      ASSERT_EQ(data.back(), '\n');
      data.pop_back();
      const auto raw = pstest::UnquoteBinary(data);
      ASSERT_TRUE(raw);
      EXPECT_EQ(*raw, expected);
    }
  }
}

TEST(JpegPassThrough, NothingWithoutBitsOrSize) {
  Emitter e;
  CObjRegion clip;
  RECT r{0, 0, 100, 100};
  clip.SetRects(&r, 1, &r);
  // No bits: only the clip is selected.
  JpegBitmap empty(8, 8, Bytes{});
  empty.data.clear();
  StretchBltEvent blt = Blt(&empty, {0, 0, 8, 8}, {0, 0, 8, 8});
  blt.pClip = &clip;
  e.pdl.EmitStretchBlt(1, &blt, 0);
  std::string out = e.Take();
  EXPECT_EQ(out.find("jDP"), std::string::npos);
  EXPECT_NE(out.find("rcl"), std::string::npos);
  // No size in the frame nor in the header: nothing to scale from, and the
  // application clip's save is closed again.
  Emitter fresh;
  JpegBitmap nosize(0, 0, Bytes{0xFF, 0xD8, 0xFF, 0xD9});
  StretchBltEvent blt2 = Blt(&nosize, {0, 0, 0, 0}, {0, 0, 8, 8});
  fresh.pdl.m_dwState |= CPdlTpdl::kStateAppClip;
  fresh.pdl.EmitStretchBlt(1, &blt2, 0);
  EXPECT_EQ(fresh.Take(), "G\nH\n");
}

// A JPEG made by the render object's DCT encoder from top-down RGB rows.
Bytes EncodeJpeg(CApiRender& render, INT w, INT h, INT components, const Bytes& pixels) {
  Bytes out(2 * pixels.size() + 4096);
  render.InitDctEncoder(w, h, components, nullptr, nullptr, nullptr, 1.0f, nullptr, nullptr, 0);
  const INT n =
      render.DctEncode(pixels.data(), static_cast<INT>(pixels.size()), out.data(), static_cast<INT>(out.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// A binary PPM's pixel at (x, y).
struct Ppm {
  int w = 0, h = 0;
  std::string px;
  bool Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(in >> magic) || magic != "P6") return false;
    // Header numbers, with comment lines between them.
    auto number = [&in](int* pValue) {
      while (in >> std::ws && in.peek() == '#') in.ignore(1 << 16, '\n');
      return static_cast<bool>(in >> *pValue);
    };
    if (!number(&w) || !number(&h) || !number(&maxval) || maxval != 255) return false;
    in.get();
    px.assign(static_cast<size_t>(w) * h * 3, '\0');
    return static_cast<bool>(in.read(px.data(), static_cast<std::streamsize>(px.size())));
  }
  std::array<int, 3> At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * w + x) * 3;
    return {static_cast<BYTE>(px[i]), static_cast<BYTE>(px[i + 1]), static_cast<BYTE>(px[i + 2])};
  }
};

TEST(JpegPassThrough, GhostscriptDecodesThePassedImage) {
  RequireGhostscript();
  // 32 x 32: left half red, right half blue; a grey one: top black, bottom white.
  Emitter e;
  Bytes rgb(32 * 32 * 3), grey(32 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      BYTE* p = &rgb[(y * 32 + x) * 3];
      p[0] = x < 16 ? 255 : 0;
      p[2] = x < 16 ? 0 : 255;
      grey[y * 32 + x] = y < 16 ? 0 : 255;
    }
  const Bytes jpegRgb = EncodeJpeg(e.job.render, 32, 32, 3, rgb);
  const Bytes jpegGrey = EncodeJpeg(e.job.render, 32, 32, 1, grey);
  ASSERT_FALSE(jpegRgb.empty());
  ASSERT_FALSE(jpegGrey.empty());
  const std::filesystem::path dir = zv::fs::Root() / "gs";
  std::filesystem::create_directories(dir);
  for (int form = 0; form < 3; ++form) {
    SCOPED_TRACE(form);
    e.pdl.m_bBinaryOutput = form == 0;
    e.pdl.m_bAscii85 = form == 1;
    JpegBitmap a(32, 32, jpegRgb), b(32, 32, jpegGrey);
    // 300 dpi device pixels: the colour image at (300, 300) 600 wide, the
    // grey one inverted at (300, 1200) 600 high.
    StretchBltEvent ba = Blt(&a, {0, 0, 32, 32}, {300, 300, 600, 600});
    StretchBltEvent bb = Blt(&b, {0, 0, 32, 32}, {300, 1200, 600, 600}, 0x330008);
    e.pdl.EmitStretchBlt(1, &ba, 0);
    e.pdl.EmitStretchBlt(1, &bb, 0);
    std::string body = e.Take();
    if (form == 2) body = pstest::UnquoteBinary(body).value_or("");
    const std::string ppm = (dir / ("jpeg" + std::to_string(form) + ".ppm")).string();
    const pstesting::GsResult r = pstesting::RunGhostscript(
        pstesting::TestProlog() + pstesting::PageStart() + body + pstesting::PageEnd(),
        "-sDEVICE=ppmraw -r30 -sOutputFile=" + ppm);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");
    Ppm page;
    ASSERT_TRUE(page.Load(ppm));
    auto near = [](std::array<int, 3> got, std::array<int, 3> want) {
      for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > 40) return false;
      return true;
    };
    // At 30 dpi the colour image spans (30..90, 30..90), the grey one
    // (30..90, 120..180).
    EXPECT_TRUE(near(page.At(45, 60), {255, 0, 0}));
    EXPECT_TRUE(near(page.At(75, 60), {0, 0, 255}));
    EXPECT_TRUE(near(page.At(60, 130), {255, 255, 255}));
    EXPECT_TRUE(near(page.At(60, 170), {0, 0, 0}));
    EXPECT_TRUE(near(page.At(20, 20), {255, 255, 255}));
  }
}

}  // namespace
