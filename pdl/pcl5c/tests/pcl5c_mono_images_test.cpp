// Monochrome images of the colour PCL5 emitter in a monochrome job, through
// the bit-block entries and the test print job with the real renderer: each
// image the decoder rebuilds is its source's ink (a black source pixel a 1
// bit), cut by the clip; the row compressors' choices as the listing shows
// them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "debug_switch_support.h"
#include "framework/draw_events.h"
#include "framework/drawing/obj_bitmap.h"
#include "framework/drawing/obj_brush.h"
#include "pcl5_draw_rig.h"
#include "pcl5_mono_forms.h"
#include "pcl5_test_bitmap.h"
#include "pdl/pclxl_decode/raster_decoders.h"
#include "platform/settings.h"

namespace {

using pcl5draw::Inked;
using pcl5test::MemoryBitmap;

constexpr DWORD kSrcCopy = 0x00CC0020;

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
size_t Count(const std::string& s, const std::string& part) {
  size_t n = 0;
  for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

// A 1-bit source: ink(x, y) black. Palette black then white unless asked.
struct MonoSource {
  MemoryBitmap bmp;
  std::function<bool(LONG, LONG)> ink;
  MonoSource(LONG w, LONG h, std::function<bool(LONG, LONG)> f, bool whiteFirst = false)
      : bmp(w, h, 1), ink(std::move(f)) {
    bmp.colors[whiteFirst ? 1 : 0] = RGBQUAD{0, 0, 0, 0};
    bmp.colors[whiteFirst ? 0 : 1] = RGBQUAD{255, 255, 255, 0};
    bmp.header.biClrUsed = 2;
    for (LONG y = 0; y < h; ++y)
      for (LONG x = 0; x < w; ++x) {
        // The bit of white: 1 for black-then-white, 0 for white-then-black.
        const bool white = !ink(x, y);
        if (white != whiteFirst) bmp.Row(y)[x / 8] = static_cast<BYTE>(bmp.Row(y)[x / 8] | (0x80 >> (x % 8)));
      }
  }
  // Ink rows of the part (x0, y0, w, h), (w + 7) / 8 bytes a row.
  std::string Expected(LONG x0, LONG y0, LONG w, LONG h) const {
    std::string out;
    for (LONG y = y0; y < y0 + h; ++y) {
      std::string row(static_cast<size_t>((w + 7) / 8), '\0');
      for (LONG x = 0; x < w; ++x)
        if (ink(x0 + x, y)) row[static_cast<size_t>(x / 8)] = static_cast<char>(row[static_cast<size_t>(x / 8)] | (0x80 >> (x % 8)));
      out += row;
    }
    return out;
  }
};

std::string Rows(const pcl5dec::Raster& r) { return std::string(r.rows.begin(), r.rows.end()); }

bool Checker(LONG x, LONG y) { return ((x / 3) + (y / 2)) % 2 == 0; }

// The bytes every PackBits or unencoded row code of the stream's raster
// transfers stands for (adaptive blocks walked row by row; delta rows and
// duplicates, which keep the seed's length, left out).
std::vector<size_t> CodedRowLengths(const std::string& stream) {
  const pcl5dec::Result r = pcl5dec::Decode(stream);
  EXPECT_TRUE(r.ok) << r.error.rule;
  std::vector<size_t> out;
  const auto* d = reinterpret_cast<const uint8_t*>(stream.data());
  auto add = [&](int mode, const uint8_t* p, size_t n) {
    if (mode == 0) out.push_back(n);
    if (mode != 2) return;
    const auto row = pxldec::DecodePackBits(p, n);
    EXPECT_TRUE(row.has_value());
    if (row) out.push_back(row->size());
  };
  int mode = 0;
  for (const pcl5dec::Item& it : r.items) {
    if (it.group == "*b" && it.terminator == 'M') mode = static_cast<int>(it.value);
    if (it.group == "*r" && it.terminator == 'C') mode = 0;
    if (!(it.hasData && it.group == "*b" && it.terminator == 'W')) continue;
    const uint8_t* p = d + it.dataOffset;
    if (mode != 5) {
      add(mode, p, it.dataLength);
      continue;
    }
    for (size_t i = 0; i + 3 <= it.dataLength;) {
      const size_t count = (static_cast<size_t>(p[i + 1]) << 8) | p[i + 2];
      if (p[i] == 5) {
        i += 3;
        continue;
      }
      add(p[i], p + i + 3, count);
      i += 3 + count;
    }
  }
  return out;
}

class Pcl5cMonoImages : public pcl5draw::DrawFixture {
 public:
  MemoryBitmap page{8, 8, 1};
  void SetUp() override {
    pcl5draw::DrawFixture::SetUp();
    M().Color.wColorMode = 2;  // colour mode: monochrome
  }
  std::string Blt(CApiObjBitmap* src, LONG x, LONG y, LONG w, LONG h, CApiObjRegion* clip = nullptr,
                  CApiObjBitmap* mask = nullptr) {
    return CopyBlt(&page, src, x, y, w, h, clip, mask);
  }
  // Source-copy records onto the page: the source's w x h at (x, y), or its
  // sw x sh stretched to dw x dh there.
  BitBltEvent BltRecord(CApiObjBitmap* src, LONG x, LONG y, LONG w, LONG h) {
    BitBltEvent e{};
    e.pTarget = &page;
    e.pSource = src;
    e.lDstLeft = x;
    e.lDstTop = y;
    e.lDstWidth = w;
    e.lDstHeight = h;
    e.dwForeRop = kSrcCopy;
    return e;
  }
  StretchBltEvent StretchRecord(CApiObjBitmap* src, LONG sw, LONG sh, LONG x, LONG y, LONG dw, LONG dh) {
    StretchBltEvent e{};
    e.pTarget = &page;
    e.pSource = src;
    e.lSrcWidth = sw;
    e.lSrcHeight = sh;
    e.lDstLeft = x;
    e.lDstTop = y;
    e.lDstWidth = dw;
    e.lDstHeight = dh;
    e.dwForeRop = kSrcCopy;
    return e;
  }
};

TEST_F(Pcl5cMonoImages, ClipFormsRebuildToTheSourceInk) {
  struct Part {
    LONG x0, y0, w, h;  // of the source
  };
  struct Case {
    const char* name;
    std::vector<RECT> rects;  // none: no clip
    LONG x;                   // destination x
    std::vector<Part> parts;
  };
  const std::vector<Case> cases = {
      {"no clip", {}, 100, {{0, 0, 40, 12}}},
      {"one rectangle cutting", {{110, 103, 130, 109}}, 100, {{10, 3, 20, 6}}},
      {"white-then-black palette, no clip", {}, 100, {{0, 0, 40, 12}}},
      {"several rectangles from a negative x: one-row images",
       {{-10, 100, 5, 102}, {20, 104, 25, 105}},
       -10,
       {{10, 0, 5, 1}, {10, 1, 5, 1}, {30, 4, 5, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    Open();
    MonoSource s(40, 12, Checker, std::string(c.name).find("white-then") != std::string::npos);
    CObjRegion clip;
    if (c.rects.size() == 1) clip.SetRects(&c.rects[0], 0, nullptr);
    RECT bounds{-10, 100, 130, 109};
    if (c.rects.size() > 1) clip.SetRects(&bounds, static_cast<DWORD>(c.rects.size()), c.rects.data());
    Blt(&s.bmp, c.x, 100, 40, 12, c.rects.empty() ? nullptr : &clip);
    const auto rasters = Rasters();
    ASSERT_EQ(rasters.size(), c.parts.size());
    for (size_t i = 0; i < c.parts.size(); ++i) {
      const Part& p = c.parts[i];
      EXPECT_EQ(rasters[i].width, p.w);
      EXPECT_EQ(rasters[i].height, p.h);
      EXPECT_EQ(Rows(rasters[i]), s.Expected(p.x0, p.y0, p.w, p.h)) << i;
    }
  }
}

// A page surface's rows that no writer marked are taken as the row before
// them where that one was unmarked too: they are never read. Scribbles in
// them (which no marking writer could leave) do not reach the stream; with
// the skip off they do.
TEST_F(Pcl5cMonoImages, UntouchedRowsOfAPageSurfaceAreNotRead) {
  constexpr LONG kW = 64, kH = 300;
  auto print = [&](bool bScribble) {
    CDocJobReset();
    Open();
    CObjBitmap src;
    src.AttachJob(&job, 0);
    src.InfoBlock()->dwFlags |= kBitmapFlagPageSurface;
    src.ResetFormat(kW, kH, 1, 1);
    src.GetBitmapInfo()->biClrUsed = 2;
    src.GetColorTable()[0] = RGBQUAD{0, 0, 0, 0};
    src.GetColorTable()[1] = RGBQUAD{255, 255, 255, 0};
    EXPECT_NE(src.CreateDIB(nullptr), nullptr);
    auto* pBits = static_cast<BYTE*>(src.GetUnmarkedBits());
    const size_t stride = src.GetStride();
    auto row = [&](LONG y) { return pBits + static_cast<size_t>(kH - 1 - y) * stride; };
    // Rows 100 to 119 drawn: the marks cover rows 96 to 127.
    src.MarkRows(100, 120);
    for (LONG y = 100; y < 120; ++y)
      for (LONG x = 0; x < kW; ++x)
        if (Checker(x, y)) row(y)[x / 8] = static_cast<BYTE>(row(y)[x / 8] & ~(0x80 >> (x % 8)));
    if (bScribble)
      for (LONG y = 1; y < kH; ++y)
        if (y < 96 || y > 128) row(y)[y % stride] = static_cast<BYTE>(y * 29);
    return Blt(&src, 100, 100, kW, kH);
  };
  const std::string clean = print(false);
  EXPECT_TRUE(Has(clean, "ESC*r64S")) << clean;
  EXPECT_TRUE(print(true) == clean);
  zv::settings::ScopedSetting off("PageRowSkip", "0");
  EXPECT_TRUE(print(false) == clean);
  EXPECT_FALSE(print(true) == clean);
}

TEST_F(Pcl5cMonoImages, MaskClipInTwoPasses) {
  Open();
  MonoSource s(16, 4, Checker);
  CObjRegion clip;
  const RECT parts[2] = {{100, 100, 104, 104}, {108, 100, 116, 102}};
  const RECT bounds{100, 100, 116, 104};
  clip.SetRects(&bounds, 2, parts);
  const std::string out = Blt(&s.bmp, 100, 100, 16, 4, &clip);
  // SRCCOPY: 0xCC & 0xCC | 0x22, then 0xCC & 0x33 | 0x88.
  EXPECT_TRUE(Has(out, "ESC*l238O")) << out;
  EXPECT_TRUE(Has(out, "ESC*l136O")) << out;
  const auto rasters = Rasters();
  ASSERT_EQ(rasters.size(), 2u);
  // A raster 1 bit is black to the logical operations: pass A (acting
  // where it is 0) is 0 only at the white pixels inside the clip, pass B
  // (acting where it is 1) is 1 only at the black ones.
  for (LONG y = 0; y < 4; ++y)
    for (LONG x = 0; x < 16; ++x) {
      const bool inside = (x < 4) || (x >= 8 && y < 2);
      const bool ink = Checker(x, y);
      const size_t at = static_cast<size_t>(y) * rasters[0].rowBytes + static_cast<size_t>(x / 8);
      const bool a = (rasters[0].rows[at] >> (7 - x % 8)) & 1;
      const bool b = (rasters[1].rows[at] >> (7 - x % 8)) & 1;
      EXPECT_EQ(a, !inside || ink) << x << "," << y;
      EXPECT_EQ(b, inside && ink) << x << "," << y;
    }
  // On the page: the clip's black pixels black, everything outside the clip
  // untouched (white), also where the source is black.
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(Inked(pages[0], 100, 100)) << "black inside";
  EXPECT_FALSE(Inked(pages[0], 103, 100)) << "white inside";
  ASSERT_TRUE(Checker(4, 2));
  EXPECT_FALSE(Inked(pages[0], 104, 102)) << "black source outside the clip";
  EXPECT_FALSE(Inked(pages[0], 110, 103)) << "outside";
}

TEST_F(Pcl5cMonoImages, RowCompressors) {
  Open();
  // A row repeated: delta row (mode 3) and an empty transfer for the repeat.
  MonoSource same(64, 3, [](LONG x, LONG) { return x % 5 == 0; });
  const std::string byRow = Blt(&same.bmp, 0, 0, 64, 3);
  EXPECT_TRUE(Has(byRow, "ESC*b0W")) << byRow;
  // Every row differs in most bytes from the one before: PackBits (mode 2).
  MonoSource noisy(64, 3, [](LONG x, LONG y) { return ((x * 7 + y * 13) ^ (x >> 1)) % 3 == 0; });
  const std::string packed = Blt(&noisy.bmp, 0, 200, 64, 3);
  EXPECT_TRUE(Has(packed, "ESC*b2M")) << packed;
  const auto rasters = Rasters();
  ASSERT_EQ(rasters.size(), 2u);
  EXPECT_EQ(Rows(rasters[0]), same.Expected(0, 0, 64, 3));
  EXPECT_EQ(Rows(rasters[1]), noisy.Expected(0, 0, 64, 3));
}

TEST_F(Pcl5cMonoImages, AdaptiveBlocksOnAModelThatTakesThem) {
  ModelBit(206, 0);
  Open();
  // Ten repeated rows at the end: one duplicate header {5, 0, 10}.
  MonoSource tail(32, 12, [](LONG x, LONG y) { return y < 1 ? (x + y) % 3 == 0 : x % 4 == 0; });
  const std::string out = Blt(&tail.bmp, 0, 0, 32, 12);
  EXPECT_TRUE(Has(out, "ESC*b5M")) << out;
  // 65536 rows of the same ink: a duplicate header at 65535 at once.
  MonoSource tall(8, 65537, [](LONG x, LONG) { return x == 3; });
  Blt(&tall.bmp, 0, 100, 8, 65537);
  const pcl5dec::Result r = pcl5dec::Decode(job.output);
  ASSERT_TRUE(r.ok) << r.error.rule;
  ASSERT_EQ(r.rasters.size(), 2u);
  EXPECT_EQ(Rows(r.rasters[0]), tail.Expected(0, 0, 32, 12));
  EXPECT_EQ(r.rasters[1].height, 65537);
  EXPECT_EQ(Rows(r.rasters[1]), tall.Expected(0, 0, 8, 65537));
  // The first image's block ends with {5, 0, 10}.
  const std::string tailBlock = std::string("\x05\x00\x0A", 3);
  bool found = false;
  for (const pcl5dec::Item& it : r.items)
    if (it.hasData && it.group == "*b" && it.terminator == 'W' && it.offset < job.output.size()) {
      const std::string d = job.output.substr(it.dataOffset, it.dataLength);
      if (d.size() >= 3 && d.compare(d.size() - 3, 3, tailBlock) == 0) found = true;
      if (found) break;
    }
  EXPECT_TRUE(found);
  // 65535 duplicates went out as one header, the last one as another.
  size_t dupHeaders = 0;
  for (const pcl5dec::Item& it : r.items)
    if (it.hasData && it.group == "*b" && it.terminator == 'W') {
      const std::string d = job.output.substr(it.dataOffset, it.dataLength);
      dupHeaders += Count(d, std::string("\x05\xFF\xFF", 3));
    }
  EXPECT_EQ(dupHeaders, 1u);
}

// The blocks of one transfer each, as the stream holds them.
std::vector<std::string> AdaptiveBlocks(const std::string& stream) {
  const pcl5dec::Result r = pcl5dec::Decode(stream);
  EXPECT_TRUE(r.ok) << r.error.rule;
  std::vector<std::string> out;
  for (const pcl5dec::Item& it : r.items)
    if (it.hasData && it.group == "*b" && it.terminator == 'W') out.push_back(stream.substr(it.dataOffset, it.dataLength));
  return out;
}

// An image's first row is coded against a blank row like any other row
// against the one before it: blank rows at the top are a run of
// duplicates from the start.
TEST_F(Pcl5cMonoImages, AdaptiveFirstRowsLeanOnABlankRow) {
  ModelBit(206, 0);
  Open();
  MonoSource s(32, 6, [](LONG x, LONG y) { return y >= 3 && (x + y) % 3 == 0; });
  Blt(&s.bmp, 0, 0, 32, 6);
  const auto blocks = AdaptiveBlocks(job.output);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].substr(0, 3), std::string("\x05\x00\x03", 3));
  const auto rasters = Rasters();
  ASSERT_EQ(rasters.size(), 1u);
  EXPECT_EQ(Rows(rasters[0]), s.Expected(0, 0, 32, 6));
}

// A later block's first row reads the same whether the printer starts the
// block from the row before it or from a blank row: blank and inked rows
// at random over many blocks rebuild to the source.
TEST_F(Pcl5cMonoImages, AdaptiveBlocksStartOnRowsOfTheirOwn) {
  ModelBit(206, 0);
  Open();
  std::vector<bool> blank(240);
  unsigned v = 12345;
  for (size_t y = 0; y < blank.size(); ++y) {
    v = v * 1103515245u + 12345u;
    blank[y] = (v >> 16) % 2 == 0;
  }
  MonoSource s(8000, static_cast<LONG>(blank.size()), [&](LONG x, LONG y) {
    return !blank[static_cast<size_t>(y)] && ((x * 7 + y * 3) ^ (x >> 2)) % 5 < 2;
  });
  Blt(&s.bmp, 0, 0, 8000, static_cast<LONG>(blank.size()));
  EXPECT_GT(AdaptiveBlocks(job.output).size(), 3u);
  const auto rasters = Rasters();
  ASSERT_EQ(rasters.size(), 1u);
  EXPECT_EQ(Rows(rasters[0]), s.Expected(0, 0, 8000, static_cast<LONG>(blank.size())));
}

// A black-and-white source goes out as it is, unless the model is a colour
// model and the setup asks for GDI mode: then the renderer converts it, with
// the job's brightness (full brightness turns every pixel white).
TEST_F(Pcl5cMonoImages, ColourModelInGdiModeConverts) {
  struct Case {
    const char* name;
    bool colourModel, gdiMode, bConverted;
  };
  const Case cases[] = {
      {"neither", false, false, false},
      {"colour model only", true, false, false},
      {"GDI mode only", false, true, false},
      {"colour model in GDI mode", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    if (c.colourModel) ModelBit(190, 0);
    if (c.gdiMode) S().dwRasterFlags |= 1u << 0;
    Open();
    pdl.SetBrightnessContrast(100, 0);
    MonoSource s(16, 4, Checker);
    Blt(&s.bmp, 100, 100, 16, 4);
    const auto rasters = Rasters();
    ASSERT_EQ(rasters.size(), 1u);
    EXPECT_EQ(Rows(rasters[0]) != s.Expected(0, 0, 16, 4), c.bConverted);
  }
}

TEST_F(Pcl5cMonoImages, RefusalsAndTheMonochromeRoute) {
  Open();
  MonoSource s(8, 8, Checker);
  BitBltEvent e{};
  e.pTarget = &page;
  e.pSource = &s.bmp;
  e.lDstWidth = 8;
  e.lDstHeight = 8;
  e.dwForeRop = 0x00AA0029;
  CApiPDL* api = &pdl;
  EXPECT_EQ(Step([&] { api->EmitBitBlt(1, &e); }), "");
  e.dwForeRop = kSrcCopy;
  e.lDstHeight = 0;
  EXPECT_EQ(Step([&] { api->EmitBitBlt(1, &e); }), "");
  // A stretch of a 24-bit source goes through the renderer's conversion.
  MemoryBitmap grey(4, 4, 24, 0x00);
  StretchBltEvent st{};
  st.pTarget = &page;
  st.pSource = &grey;
  st.lSrcWidth = 4;
  st.lSrcHeight = 4;
  st.lDstLeft = 50;
  st.lDstTop = 50;
  st.lDstWidth = 8;
  st.lDstHeight = 8;
  st.dwForeRop = kSrcCopy;
  const std::string out = Step([&] { api->EmitStretchBlt(1, &st, 0); });
  EXPECT_TRUE(Has(out, "ESC*r8S")) << out;
  const auto rasters = Rasters();
  ASSERT_EQ(rasters.size(), 1u);
  EXPECT_EQ(Rows(rasters[0]), std::string(8, '\xFF')) << "black converts to ink";
}

// Each clip form opens its own scope under this module's names; a single
// rectangle that the image crosses takes the bound clip, which sends the
// image itself.
constexpr char kTraceEnv[] = "ZV_PCL5C_MONO_TRACE_CHILD";

TEST(Pcl5cMonoImageTraces, InAChildProcess) {
  if (std::getenv(kTraceEnv)) GTEST_SKIP() << "parent process only";
  EXPECT_EQ(zvtest::RunDebugChild(kTraceEnv, "Pcl5cMonoImageTracesChild.*"), 0);
}

class Pcl5cMonoImageTracesChild : public Pcl5cMonoImages {};

TEST_F(Pcl5cMonoImageTracesChild, EachFormUnderItsName) {
  if (!std::getenv(kTraceEnv)) GTEST_SKIP() << "runs in a child process";
  const std::vector<std::vector<std::string>> expected = {
      {"CPdlPcl5C::SendImageMono()", "CPdlPcl5C::SendImageMonoNoClip()"},
      {"CPdlPcl5C::SendImageMono()", "CPdlPcl5C::SendImageMonoRectClip()"},
      {"CPdlPcl5C::BitBltClipMono()", "CPdlPcl5C::SendImageBoundClip()"},
      {"CPdlPcl5C::SendImageMono()", "CPdlPcl5C::SendImageMonoScanClip()"},
      {"CPdlPcl5C::SendImageMono()", "CPdlPcl5C::SendImageMonoMaskClip()", "CPdlPcl5C::SendImageMonoBlock()",
       "CPdlPcl5C::SendImageMonoBlock()"},
  };
  pcl5forms::ExpectFormTraces(*this, &page, expected, [this] {
    CDocJobReset();
    Open();
  });
}

// The bound clip sends the same image as the rectangle cut of the unclipped
// path: the part of the source under the rectangle, right and bottom edges
// excluded.
TEST_F(Pcl5cMonoImages, BoundClipSendsThePartUnderTheRectangle) {
  Open();
  MonoSource s(40, 12, Checker);
  CObjRegion clip;
  const RECT rc{110, 103, 130, 109};
  clip.SetRects(&rc, 0, nullptr);
  StretchBltEvent e{};
  e.pTarget = &page;
  e.pSource = &s.bmp;
  e.pClip = &clip;
  e.lSrcWidth = 40;
  e.lSrcHeight = 12;
  e.lDstLeft = 100;
  e.lDstTop = 100;
  e.lDstWidth = 40;
  e.lDstHeight = 12;
  e.dwForeRop = kSrcCopy;
  CApiPDL* api = &pdl;
  Step([&] { api->EmitStretchBlt(1, &e, 0); });
  const auto rasters = Rasters();
  ASSERT_EQ(rasters.size(), 1u);
  EXPECT_EQ(rasters[0].width, 20);
  EXPECT_EQ(rasters[0].height, 6);
  EXPECT_EQ(Rows(rasters[0]), s.Expected(10, 3, 20, 6));
  // The clip region keeps its rectangle.
  const RECT* pAfter = clip.GetRectangle();
  ASSERT_NE(pAfter, nullptr);
  EXPECT_EQ(pAfter->left, 110);
  EXPECT_EQ(pAfter->right, 130);
  // A rectangle beside the destination sends nothing and says so.
  RECT away{300, 300, 310, 310};
  EXPECT_EQ(pdl.StretchBltClipMono(&e, &away), 1);
  EXPECT_EQ(Rasters().size(), 1u);
}

// The rows of a block (the passes of the mask clip) go out whole, a byte
// longer than the width needs, under either compressor; the printer keeps
// the raster width's pixels.
TEST_F(Pcl5cMonoImages, BlockRowsGoOutWhole) {
  for (const bool bAdaptive : {false, true}) {
    SCOPED_TRACE(bAdaptive ? "adaptive" : "by row");
    CDocJobReset();
    if (bAdaptive) ModelBit(206, 0);
    Open();
    // 12 pixels: 2 bytes of pixels and 1 more; rows unlike each other.
    constexpr size_t kRow = 3;
    std::vector<BYTE> data(kRow * 4);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(0x5A ^ (i * 37));
    Step([&] { pdl.SendImageMonoBlock(100, 100, 12, 4, kRow, data.data()); });
    const std::vector<size_t> lengths = CodedRowLengths(job.output);
    ASSERT_FALSE(lengths.empty());
    for (size_t n : lengths) EXPECT_EQ(n, kRow);
    const auto rasters = Rasters();
    ASSERT_EQ(rasters.size(), 1u);
    EXPECT_EQ(rasters[0].width, 12);
    ASSERT_EQ(rasters[0].rowBytes, 2u);
    for (size_t r = 0; r < 4; ++r) {
      EXPECT_EQ(rasters[0].rows[r * 2], data[r * kRow]) << r;
      EXPECT_EQ(rasters[0].rows[r * 2 + 1] & 0xF0, data[r * kRow + 1] & 0xF0) << r;
    }
  }
}

// A one-row image (the rows of the scan clip) is PackBits-coded when that is
// not longer than the row, else sent unencoded; never a delta row.
TEST_F(Pcl5cMonoImages, OneRowImagesPackOrSendTheRow) {
  struct Case {
    const char* name;
    std::vector<BYTE> row;
    int mode;
  };
  std::vector<BYTE> sparse(64, 0);
  sparse[10] = 0x01;
  std::vector<BYTE> noisy(16);
  for (size_t i = 0; i < noisy.size(); ++i) noisy[i] = static_cast<BYTE>(i * 17 + 1);
  const Case cases[] = {
      {"mostly blank: packed", sparse, 2},
      {"packed as long as the row", {0xAA, 0xAA, 0xAA, 0x55}, 2},
      {"packing makes it longer: the row", noisy, 0},
  };
  Open();
  LONG y = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const INT width = static_cast<INT>(c.row.size() * 8);
    Step([&] { pdl.SendRasterRow(100, y++, width, c.row.size(), c.row.data()); });
    const auto rasters = Rasters();
    ASSERT_FALSE(rasters.empty());
    const pcl5dec::Raster& r = rasters.back();
    EXPECT_EQ(r.compressions, std::vector<int>{c.mode});
    EXPECT_EQ(r.height, 1);
    EXPECT_EQ(std::vector<BYTE>(r.rows.begin(), r.rows.end()), c.row);
  }
}

// The bound clip converts the part under its rectangle through the
// renderer, whatever the source, and ends its raster twice (one escape);
// a mirrored destination and a top-down source, which the renderer's
// conversion does not take, go the unclipped way under the rectangle.
TEST_F(Pcl5cMonoImages, BoundClipFormsRebuildToTheSourceInk) {
  struct Case {
    const char* name;
    LONG dw, dh;
    bool topDown;
    std::function<bool(LONG, LONG)> at;  // ink of destination pixel (x, y) from the image's corner
  };
  const Case cases[] = {
      {"1:1", 40, 12, false, [](LONG x, LONG y) { return Checker(x, y); }},
      {"twice the size", 80, 24, false, [](LONG x, LONG y) { return Checker(x / 2, y / 2); }},
      {"mirrored left to right", -40, 12, false, [](LONG x, LONG y) { return Checker(39 - x, y); }},
      {"top-down rows", 40, 12, true, [](LONG x, LONG y) { return Checker(x, y); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    Open();
    MonoSource s(40, 12, [&](LONG x, LONG y) { return Checker(x, c.topDown ? 11 - y : y); });
    if (c.topDown) s.bmp.header.biHeight = -12;
    const LONG left = c.dw < 0 ? 100 + c.dw : 100;
    RECT rc{left + 5, 103, left + 25, 109};
    StretchBltEvent e = StretchRecord(&s.bmp, 40, 12, 100, 100, c.dw, c.dh);
    const std::string out = Step([&] { pdl.StretchBltClipMono(&e, &rc); });
    const auto rasters = Rasters();
    ASSERT_EQ(rasters.size(), 1u);
    EXPECT_EQ(rasters[0].width, 20);
    EXPECT_EQ(rasters[0].height, 6);
    std::string expected;
    for (LONG y = 3; y < 9; ++y) {
      std::string row(3, '\0');
      for (LONG x = 0; x < 20; ++x)
        if (c.at(x + 5, y)) row[static_cast<size_t>(x / 8)] = static_cast<char>(row[static_cast<size_t>(x / 8)] | (0x80 >> (x % 8)));
      expected += row;
    }
    EXPECT_EQ(Rows(rasters[0]), expected);
    if (c.dw > 0 && !c.topDown) {
      EXPECT_EQ(Count(out, "end raster graphics"), 2u) << out;
    }
  }
}

// With a brightness set, a 1-bit source under the bound clip is converted
// with it like any other (black lifted to a dithered grey); copied as ROP3
// 0xE2 it is converted plain.
TEST_F(Pcl5cMonoImages, BoundClipConvertsWithTheJobsBrightness) {
  for (const DWORD rop : {kSrcCopy, 0x00E20746u}) {
    SCOPED_TRACE(rop);
    CDocJobReset();
    Open();
    pdl.SetBrightnessContrast(100, 0);
    MonoSource s(16, 4, [](LONG, LONG) { return true; });
    BitBltEvent e = BltRecord(&s.bmp, 100, 100, 16, 4);
    e.dwForeRop = rop;
    RECT rc{104, 100, 112, 104};
    Step([&] { pdl.BitBltClipMono(&e, &rc); });
    const auto rasters = Rasters();
    ASSERT_EQ(rasters.size(), 1u);
    EXPECT_EQ(Rows(rasters[0]) == std::string(4, '\xFF'), rop != kSrcCopy);
  }
}

// The conversion fall-backs convert into a work bitmap that stands in for
// the target (the target itself when it is a 1-bit bitmap large enough),
// send it at the destination (a mirrored stretch from its left edge) and
// give the record back as it came; no work bitmap outlives the call. A
// top-down source, which the renderer does not convert, sends nothing.
TEST_F(Pcl5cMonoImages, ConversionFallBacksThroughAWorkBitmap) {
  struct Case {
    const char* name;
    bool stretch;
    LONG w, h, dw;       // source size; destination width (the height is h)
    bool topDown;
    size_t rasters;
  };
  const Case cases[] = {
      {"bit block, work bitmap of the job", false, 40, 12, 40, false, 1},
      {"bit block into the target itself", false, 6, 6, 6, false, 1},
      {"mirrored stretch", true, 40, 12, -40, false, 1},
      {"top-down source", false, 40, 12, 40, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    Open();
    // White-then-black: no plain black-and-white source, so converted.
    MonoSource s(c.w, c.h, Checker, true);
    if (c.topDown) s.bmp.header.biHeight = -c.h;
    CObjBrush brush(nullptr);
    const int madeBefore = job.nBitmapsMade;
    if (c.stretch) {
      StretchBltEvent e = StretchRecord(&s.bmp, c.w, c.h, 140, 100, c.dw, c.h);
      e.pBrush = &brush;
      Step([&] { EXPECT_EQ(pdl.StretchBltMonoConverted(&e), 0); });
      EXPECT_EQ(e.pTarget, &page);
      EXPECT_EQ(e.pBrush, &brush);
      EXPECT_EQ(e.lDstLeft, 140);
      EXPECT_EQ(e.lDstTop, 100);
    } else {
      BitBltEvent e = BltRecord(&s.bmp, 100, 100, c.w, c.h);
      e.pBrush = &brush;
      Step([&] { EXPECT_EQ(pdl.BitBltMonoConverted(&e), 0); });
      EXPECT_EQ(e.pTarget, &page);
      EXPECT_EQ(e.pBrush, &brush);
      EXPECT_EQ(e.lDstLeft, 100);
    }
    if (c.w < 8) {
      EXPECT_EQ(job.nBitmapsMade, madeBefore) << "the target serves";
    }
    EXPECT_EQ(job.nBitmapsMade, job.nBitmapsFreed);
    const auto rasters = Rasters();
    ASSERT_EQ(rasters.size(), c.rasters);
    if (!c.rasters) continue;
    EXPECT_EQ(rasters[0].width, c.w);
    std::string expected;
    for (LONG y = 0; y < c.h; ++y) {
      std::string row(static_cast<size_t>((c.w + 7) / 8), '\0');
      for (LONG x = 0; x < c.w; ++x)
        if (Checker(c.dw < 0 ? c.w - 1 - x : x, y))
          row[static_cast<size_t>(x / 8)] = static_cast<char>(row[static_cast<size_t>(x / 8)] | (0x80 >> (x % 8)));
      expected += row;
    }
    EXPECT_EQ(Rows(rasters[0]), expected);
  }
}

// A row whose byte count does not fit the transfer's 16-bit count field is
// not sent at all (its count would wrap).
TEST_F(Pcl5cMonoImages, PackedRowLongerThanATransferIsNotSent) {
  Open();
  const std::vector<BYTE> row(65536, 0x55);
  EXPECT_EQ(Step([&] { pdl.SendPackedRow(row.size(), row.data()); }), "");
}

// The class of a 1-bit colour table by the grey (5 R + 9 G + 2 B) >> 4 of
// its two entries.
TEST(Pcl5MonoBits, PaletteClass) {
  struct Case {
    const char* name;
    RGBQUAD first, second;
    INT nColors, nClass;
  };
  const RGBQUAD black{0, 0, 0, 0}, white{255, 255, 255, 0};
  const Case cases[] = {
      {"black then white", black, white, 2, 0},
      {"white then black", white, black, 2, 1},
      {"grey 0 is (3, 0, 0) in red", RGBQUAD{0, 0, 3, 0}, white, 2, 0},
      {"grey 1 is not black", RGBQUAD{1, 1, 1, 0}, white, 2, 2},
      {"grey 254 is not white", black, RGBQUAD{255, 255, 254, 0}, 2, 2},
      {"red then white", RGBQUAD{0, 0, 255, 0}, white, 2, 2},
      {"white twice", white, white, 2, 2},
      {"one entry held", black, white, 1, 2},
  };
  for (const Case& c : cases) {
    const RGBQUAD table[2] = {c.first, c.second};
    EXPECT_EQ(CPdlPcl5::GetPaletteClass(table, c.nColors), c.nClass) << c.name;
  }
  EXPECT_EQ(CPdlPcl5::GetPaletteClass(nullptr, 0), 0) << "no table";
}

// Bits from an offset realigned to bit 0: the bytes the source holds from
// the offset's byte on, never more than the destination's count written.
TEST(Pcl5MonoBits, CopyBitsShifted) {
  // 10100101 00111100 11110000 00001111
  const BYTE src[4] = {0xA5, 0x3C, 0xF0, 0x0F};
  struct Case {
    size_t offset, cbSource, cbDest;
    std::vector<BYTE> expected;
  };
  const Case cases[] = {
      {1, 2, 2, {0x4A, 0x78}},   // 12 bits from bit 1: the last byte shifted alone
      {3, 2, 2, {0x29, 0xE0}},   // 13 bits from bit 3
      {7, 2, 2, {0x9E, 0x00}},   // 9 bits from bit 7
      {9, 3, 2, {0x79, 0xE0}},   // 16 bits from bit 9: three source bytes make two
      {13, 2, 1, {0x9E}},        // 5 bits from bit 13
      {16, 2, 2, {0xF0, 0x0F}},  // whole bytes copied
      {0, 4, 1, {0xA5}},         // a longer source: only the destination's bytes
      {5, 4, 2, {0xA7, 0x9E}},   // a longer source shifted: only the destination's bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    std::vector<BYTE> dst(c.cbDest + 1, 0x5A);
    CPdlPcl5::CopyBitsShifted(c.offset, c.cbSource, c.cbDest, src, dst.data());
    EXPECT_EQ(std::vector<BYTE>(dst.begin(), dst.begin() + static_cast<long>(c.cbDest)), c.expected);
    EXPECT_EQ(dst[c.cbDest], 0x5A) << "written past the destination";
  }
}

// A span ORs the source bits into plane A and ANDs them into plane B at
// its own bit positions only.
TEST(Pcl5MonoBits, MergeMaskSpan) {
  const BYTE src[3] = {0xF0, 0x0F, 0xAA};
  struct Case {
    const char* name;
    INT first, last;
    std::vector<BYTE> a, b;
  };
  const Case cases[] = {
      {"within one byte", 2, 5, {0x31, 0x22, 0x44}, {0xE2, 0xDD, 0xBB}},
      {"one bit", 6, 6, {0x11, 0x22, 0x44}, {0xEC, 0xDD, 0xBB}},
      {"one whole byte", 0, 7, {0xF1, 0x22, 0x44}, {0xE0, 0xDD, 0xBB}},
      {"across three bytes", 5, 17, {0x11, 0x2F, 0xC4}, {0xE8, 0x0D, 0xBB}},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> a = {0x11, 0x22, 0x44}, b = {0xEE, 0xDD, 0xBB};
    CPdlPcl5::MergeMaskSpan(c.first, c.last, src, a.data(), b.data());
    EXPECT_EQ(a, c.a) << c.name;
    EXPECT_EQ(b, c.b) << c.name;
  }
}

}  // namespace
