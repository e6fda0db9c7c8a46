// Image output: the form, placement, blocks and compression of SendImage,
// judged by rebuilding each image from the stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/drawing/obj_bitmap.h"
#include "platform/settings.h"
#include "xl_image_fixture.h"

namespace xltest {
namespace {

struct Sent {
  pxldec::Result result;
  std::vector<XlImage> images;
  std::string stream;
};

Sent Finish(ImageRig& rig) {
  Sent s;
  s.result = rig.Close();
  s.stream = rig.job.output;
  s.images = Images(s.stream, s.result);
  return s;
}

// The source rectangle converted as the readers define it: grey bytes or
// RGB triples per pixel, rows top first, padded to 4.
std::vector<std::vector<uint8_t>> Expected(CMemBitmap& bm, int x0, int y0, int w, int h, bool bGrey, int layout = 0) {
  std::vector<std::vector<uint8_t>> rows;
  const size_t per = bGrey ? 1 : 3;
  for (int y = y0; y < y0 + h; ++y) {
    std::vector<uint8_t> row((per * w + 3) & ~size_t{3}, 0);
    for (int x = 0; x < w; ++x) {
      int r = 0, g = 0, b = 0;
      PixelRgb(bm, x0 + x, y, &r, &g, &b, layout);
      if (bGrey) {
        row[x] = Grey(r, g, b);
      } else {
        row[3 * x] = static_cast<uint8_t>(r);
        row[3 * x + 1] = static_cast<uint8_t>(g);
        row[3 * x + 2] = static_cast<uint8_t>(b);
      }
    }
    rows.push_back(row);
  }
  return rows;
}

void FillTable(CMemBitmap& bm) {
  for (int i = 0; i < 256; ++i) bm.colors[i] = RGBQUAD{BYTE(i * 5), BYTE(i * 11), BYTE(255 - i), 0};
}

// Every source depth in both output modes rebuilds to the converted source
// rectangle (indexed images through their palette).
TEST(PclXlImage, EveryDepthRebuildsInBothModes) {
  for (BYTE mode : {BYTE(1), BYTE(2)}) {
    for (WORD bits : {WORD(1), WORD(4), WORD(8), WORD(16), WORD(24), WORD(32)}) {
      for (INT sx : {0, 3}) {
        ImageRig rig(true, mode);
        CMemBitmap bm(37, 230, bits);
        bm.Fill(bits + sx);
        FillTable(bm);
        const int w = 29, h = 220, sy = 5;
        rig.pdl.SendImage(&bm, sx, sy, w, h, 100, 120, w, h);
        const Sent s = Finish(rig);
        ASSERT_EQ(s.images.size(), 1u) << bits << " " << int(mode);
        const XlImage& img = s.images[0];
        SCOPED_TRACE(testing::Message() << "bits " << bits << " mode " << int(mode) << " sx " << sx);
        EXPECT_TRUE(img.decoded);
        EXPECT_EQ(img.srcW, w);
        EXPECT_EQ(img.srcH, h);
        EXPECT_EQ(img.cursorX, 100);
        EXPECT_EQ(img.cursorY, 120);
        const auto want = Expected(bm, sx, sy, w, h, mode == 1);
        ASSERT_EQ(img.rows.size(), want.size());
        if (img.mapping == 1) {
          // Indexed: look every pixel up in the palette sent.
          std::string palette;
          for (const auto& it : s.result.items)
            if (it.op == pclxl::kSetColorSpace && it.Find(pclxl::kAttrPaletteData))
              palette = it.Find(pclxl::kAttrPaletteData)->bytes;
          const int per = mode == 1 ? 1 : 3;
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
              unsigned i = 0;
              const auto& row = img.rows[y];
              if (bits == 1) i = (row[x / 8] >> (7 - x % 8)) & 1;
              if (bits == 4) i = x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
              if (bits == 8) i = row[x];
              for (int k = 0; k < per; ++k) {
                ASSERT_EQ(static_cast<uint8_t>(palette[i * per + k]), want[y][x * per + k]) << x << "," << y;
              }
            }
        } else {
          EXPECT_EQ(img.depth, 2);
          for (int y = 0; y < h; ++y) ASSERT_EQ(img.rows[y], want[y]) << "row " << y;
        }
      }
    }
  }
}

TEST(PclXlImage, FormsAndBlocks) {
  struct Case {
    const char* name;
    BYTE mode;
    WORD bits;
    INT sx;
    int depth, mapping;
    std::vector<int> compress;
    bool noise;  // else half the rows are flat
  };
  // Run length is the mode of indexed and grey images; a block its code
  // would not shorten goes out uncompressed.
  const Case cases[] = {
      {"4-bit from column 0", 2, 4, 0, 1, 1, {1}, false},
      {"4-bit from column 1", 2, 4, 1, 2, 0, {3}, false},
      {"8-bit grey", 1, 8, 0, 2, 0, {1}, false},
      {"8-bit colour", 2, 8, 0, 2, 1, {1}, false},
      {"24-bit colour", 2, 24, 0, 2, 0, {3}, false},
      {"1-bit grey", 1, 1, 0, 0, 1, {1}, false},
      {"8-bit grey noise", 1, 8, 0, 2, 0, {0}, true},
      {"8-bit colour noise", 2, 8, 0, 2, 1, {0}, true},
      {"24-bit colour noise", 2, 24, 0, 2, 0, {3}, true},
  };
  for (const Case& c : cases) {
    ImageRig rig(true, c.mode);
    CMemBitmap bm(16, 8, c.bits);
    bm.Fill(1);
    if (!c.noise) std::memset(bm.data.data(), 0, bm.data.size() / 2);
    FillTable(bm);
    rig.pdl.SendImage(&bm, c.sx, 0, 8, 8, 0, 0, 8, 8);
    const Sent s = Finish(rig);
    ASSERT_EQ(s.images.size(), 1u) << c.name;
    EXPECT_EQ(s.images[0].depth, c.depth) << c.name;
    EXPECT_EQ(s.images[0].mapping, c.mapping) << c.name;
    EXPECT_EQ(s.images[0].modes, c.compress) << c.name;
    EXPECT_TRUE(s.images[0].decoded) << c.name;
    if (c.mapping == 0 && c.bits != 4) {
      EXPECT_EQ(s.images[0].rows, Expected(bm, c.sx, 0, 8, 8, c.mode == 1)) << c.name;
    }
  }
  // 450 rows: three blocks.
  ImageRig rig;
  CMemBitmap bm(3, 450, 24);
  bm.Fill(2);
  rig.pdl.SendImage(&bm, 0, 0, 3, 450, 0, 0, 3, 450);
  const Sent s = Finish(rig);
  ASSERT_EQ(s.images.size(), 1u);
  EXPECT_EQ(s.images[0].startLines, (std::vector<int>{0, 200, 400}));
  EXPECT_EQ(s.images[0].heights, (std::vector<int>{200, 200, 50}));
  EXPECT_EQ(s.images[0].rows, Expected(bm, 0, 0, 3, 450, false));
}

TEST(PclXlImage, RunLengthForLongRows) {
  // Delta row only while a row's code always fits its 2-byte length: a row
  // of n bytes can code to 9n / 8 + 1 bytes, so RGB rows of 58252 bytes
  // (19417 pixels) are the widest sent in delta row. Noise in the left half
  // codes near that worst case, a flat right half lets run length shorten
  // the rows; the decoder must rebuild every row.
  struct Case {
    LONG w;
    int mode;
  };
  const Case cases[] = {{19417, 3}, {19418, 1}, {20000, 1}, {21845, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    ImageRig rig;
    CMemBitmap bm(c.w, 3, 24);
    unsigned seed = 99;
    for (LONG y = 0; y < 3; ++y)
      for (LONG i = 0; i < 3 * c.w; ++i)
        bm.TopRow(y)[i] = i < 3 * c.w / 2 ? static_cast<BYTE>((seed = seed * 1103515245u + 12345u) >> 16) : 0x55;
    rig.pdl.SendImage(&bm, 0, 0, c.w, 3, 0, 0, 100, 3);
    const Sent s = Finish(rig);
    ASSERT_TRUE(s.result.ok);
    ASSERT_EQ(s.images.size(), 1u);
    EXPECT_EQ(s.images[0].modes, std::vector<int>{c.mode});
    EXPECT_TRUE(s.images[0].decoded);
    EXPECT_TRUE(s.images[0].rows == Expected(bm, 0, 0, c.w, 3, false));
    const std::vector<pxldec::Raster> rasters = pxldec::Rasters(s.result, s.stream);
    ASSERT_EQ(rasters.size(), 1u);
    EXPECT_TRUE(rasters[0].ok) << rasters[0].error.rule;
  }
}

// The most a sample of the smooth test image may move through the lossy
// compression; a swapped channel or a flipped image moves some by 80 and more.
constexpr int kJpegLoss = 12;

TEST(PclXlImage, JpegThresholdAndBlocks) {
  struct Case {
    LONG w, h;
    bool jpeg;
  };
  const Case cases[] = {{2, 80, false}, {2, 81, true}, {1, 1000, false}};
  for (const Case& c : cases) {
    ImageRig rig;
    rig.AllowJpeg();
    CMemBitmap bm(c.w, c.h, 24);
    // Smooth in every channel, so the lossy block stays close to its source,
    // and each channel different, so a swap or a flip shows.
    for (LONG y = 0; y < c.h; ++y)
      for (LONG x = 0; x < c.w; ++x) {
        BYTE* px = bm.TopRow(y) + 3 * x;
        px[0] = static_cast<BYTE>(90 + 8 * x);              // blue
        px[1] = static_cast<BYTE>(200 - y * 80 / c.h);      // green
        px[2] = static_cast<BYTE>(20 + y * 160 / c.h);      // red
      }
    rig.pdl.SendImage(&bm, 0, 0, c.w, c.h, 10, 10, c.w * 2, c.h * 2);
    const Sent s = Finish(rig);
    ASSERT_EQ(s.images.size(), 1u);
    EXPECT_EQ(s.images[0].modes == std::vector<int>{2}, c.jpeg) << c.w << "x" << c.h;
    if (c.jpeg) {
      // One block of every line, which libjpeg reads back as the converted
      // rows: the image's size in RGB, every sample within the loss of the
      // compression.
      EXPECT_EQ(s.images[0].heights, std::vector<int>{static_cast<int>(c.h)});
      const std::vector<pxldec::Raster> rasters = pxldec::Rasters(s.result, s.stream);
      ASSERT_EQ(rasters.size(), 1u);
      ASSERT_TRUE(rasters[0].ok) << rasters[0].error.rule;
      const auto rows = Expected(bm, 0, 0, c.w, c.h, false);
      ASSERT_EQ(rasters[0].pixels.size(), static_cast<size_t>(3 * c.w * c.h));
      int worst = 0;
      for (LONG y = 0; y < c.h; ++y)
        for (LONG i = 0; i < 3 * c.w; ++i)
          worst = std::max(worst, std::abs(int(rasters[0].pixels[3 * c.w * y + i]) - int(rows[y][i])));
      EXPECT_LE(worst, kJpegLoss);
    }
  }
  // No render module, so no encoder: the JPEG image goes out as
  // uncompressed 200-row blocks.
  ImageRig rig(false);
  rig.AllowJpeg();
  CMemBitmap bm(5, 260, 24);
  bm.Fill(6);
  rig.pdl.SendImage(&bm, 0, 0, 5, 260, 0, 0, 5, 260);
  const Sent s = Finish(rig);
  ASSERT_EQ(s.images.size(), 1u);
  EXPECT_EQ(s.images[0].modes, (std::vector<int>{0, 0}));
  EXPECT_EQ(s.images[0].rows, Expected(bm, 0, 0, 5, 260, false));
}

// A 24-bit band of a colour text page: white, glyph strokes in black with
// grey edges, and a red underline where bColour is set.
void DrawTextBand(CMemBitmap& bm, bool bColour) {
  std::memset(bm.data.data(), 0xFF, bm.data.size());
  const LONG w = bm.header.biWidth, h = bm.header.biHeight;
  for (LONG y = 8; y + 8 < h; y += 23)
    for (LONG x = 5; x + 9 < w; x += 11) {
      for (LONG k = 0; k < 14 && y + k < h; ++k) {
        BYTE* row = bm.TopRow(y + k);
        std::memset(row + 3 * (x + k % 5), 0, 9);           // a stroke 3 pixels wide
        std::memset(row + 3 * (x + k % 5 + 3), 0x9C, 3);   // its smoothed edge
      }
    }
  if (bColour)
    for (LONG x = 40; x < w - 40; ++x) {
      BYTE* px = bm.TopRow(h - 4) + 3 * x;
      px[0] = 0x10;  // blue
      px[1] = 0x20;  // green
      px[2] = 0xE0;  // red
    }
}

// A band of text goes out without loss as delta rows where the model takes
// no JPEG, and as the JPEG of its converted pixels where it does; either
// way the colour-page verdict is the band's.
TEST(PclXlImage, ColourTextBands) {
  constexpr LONG kW = 301, kH = 230;
  for (bool bJpeg : {false, true}) {
    for (bool bColour : {false, true}) {
      SCOPED_TRACE(testing::Message() << "jpeg " << bJpeg << " colour " << bColour);
      ImageRig rig;
      rig.pdl.m_bCountColorPages = 1;
      if (bJpeg) rig.AllowJpeg();
      CMemBitmap bm(kW, kH, 24);
      DrawTextBand(bm, bColour);
      rig.pdl.SendImage(&bm, 0, 0, kW, kH, 0, 600, kW, kH);
      EXPECT_EQ(rig.pdl.IsColorPage(), bColour);
      const Sent s = Finish(rig);
      ASSERT_EQ(s.images.size(), 1u);
      const XlImage& img = s.images[0];
      const auto want = Expected(bm, 0, 0, kW, kH, false);
      if (!bJpeg) {
        EXPECT_EQ(img.modes, (std::vector<int>{3, 3}));
        EXPECT_TRUE(img.decoded);
        EXPECT_EQ(img.rows, want);
        continue;
      }
      ASSERT_EQ(img.modes, std::vector<int>{2});
      std::vector<BYTE> packed;
      for (const auto& row : want) packed.insert(packed.end(), row.begin(), row.begin() + 3 * kW);
      BYTE* pJpeg = nullptr;
      const DWORD cb = rig.render.JpegEncodeRgb(kW, kH, packed.data(), &pJpeg);
      ASSERT_NE(pJpeg, nullptr);
      const std::string encoded(reinterpret_cast<const char*>(pJpeg), cb);
      std::free(pJpeg);
      EXPECT_TRUE(img.blocks[0] == encoded) << img.blocks[0].size() << " bytes against " << cb;
    }
  }
}

TEST(PclXlImage, WithoutRenderModuleBlocksAreRaw) {
  for (BYTE mode : {BYTE(1), BYTE(2)}) {
    ImageRig rig(false, mode);
    CMemBitmap bm(9, 7, 8);
    bm.Fill(8);
    FillTable(bm);
    rig.pdl.SendImage(&bm, 1, 0, 8, 7, 0, 0, 8, 7);
    const Sent s = Finish(rig);
    ASSERT_EQ(s.images.size(), 1u);
    EXPECT_EQ(s.images[0].modes, std::vector<int>{0});
    EXPECT_EQ(s.images[0].rows, Expected(bm, 1, 0, 8, 7, mode == 1));
  }
}

TEST(PclXlImage, MirroredDestination) {
  ImageRig rig;
  CMemBitmap bm(4, 3, 24);
  bm.Fill(9);
  rig.pdl.SendImage(&bm, 0, 0, 4, 3, 500, 50, -100, -30);
  const Sent s = Finish(rig);
  ASSERT_EQ(s.images.size(), 1u);
  EXPECT_EQ(s.images[0].cursorX, 400);
  EXPECT_EQ(s.images[0].cursorY, 20);
  EXPECT_EQ(s.images[0].dstW, 100);
  EXPECT_EQ(s.images[0].dstH, 30);
  const auto want = Expected(bm, 0, 0, 4, 3, false);
  ASSERT_EQ(s.images[0].rows.size(), 3u);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(s.images[0].rows[y][3 * x + k], want[2 - y][3 * (3 - x) + k]) << x << "," << y;
}

// A source rectangle reaching past the bitmap: only the part inside is
// read and drawn, at the place it would have had; nothing for sizes of 0 or
// a bitmap holding fewer bytes than its header needs.
TEST(PclXlImage, SourceOutsideTheBitmapAndEmptySizes) {
  {
    ImageRig rig;
    CMemBitmap bm(10, 10, 24);
    bm.Fill(10);
    rig.pdl.SendImage(&bm, -2, 6, 8, 8, 100, 200, 16, 16);  // scale 2
    const Sent s = Finish(rig);
    ASSERT_EQ(s.images.size(), 1u);
    EXPECT_EQ(s.images[0].srcW, 6);
    EXPECT_EQ(s.images[0].srcH, 4);
    EXPECT_EQ(s.images[0].cursorX, 104);
    EXPECT_EQ(s.images[0].cursorY, 200);
    EXPECT_EQ(s.images[0].dstW, 12);
    EXPECT_EQ(s.images[0].dstH, 8);
    EXPECT_EQ(s.images[0].rows, Expected(bm, 0, 6, 6, 4, false));
  }
  struct Case {
    const char* name;
    INT sx, sy, sw, sh, dw, dh;
    DWORD sizeImage;
  };
  const Case cases[] = {
      {"zero source width", 0, 0, 0, 4, 4, 4, 0},      {"zero destination height", 0, 0, 4, 4, 4, 0, 0},
      {"wholly outside", 12, 0, 4, 4, 4, 4, 0},       {"header needs more bytes", 0, 0, 4, 4, 4, 4, 100},
  };
  for (const Case& c : cases) {
    ImageRig rig;
    CMemBitmap bm(10, 10, 24);
    if (c.sizeImage) bm.header.biSizeImage = c.sizeImage;
    rig.pdl.SendImage(&bm, c.sx, c.sy, c.sw, c.sh, 0, 0, c.dw, c.dh);
    EXPECT_TRUE(Finish(rig).images.empty()) << c.name;
  }
}

TEST(PclXlImage, TopDownBitmapAndMirroringWithoutRenderModule) {
  {
    ImageRig rig;
    CMemBitmap bm(5, -4, 24);
    bm.Fill(11);
    rig.pdl.SendImage(&bm, 1, 1, 3, 2, 0, 0, 3, 2);
    const Sent s = Finish(rig);
    ASSERT_EQ(s.images.size(), 1u);
    EXPECT_EQ(s.images[0].rows, Expected(bm, 1, 1, 3, 2, false));
  }
  for (LONG height : {LONG(4), LONG(-4)}) {
    // Mirrored both ways, a top-down bitmap too, and no render module.
    ImageRig rig(false);
    CMemBitmap bm(5, height, 24);
    bm.Fill(12);
    rig.pdl.SendImage(&bm, 1, 1, 3, 2, 10, 10, -3, -2);
    const Sent s = Finish(rig);
    ASSERT_EQ(s.images.size(), 1u);
    const auto want = Expected(bm, 1, 1, 3, 2, false);
    ASSERT_EQ(s.images[0].rows.size(), 2u);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        for (int k = 0; k < 3; ++k)
          EXPECT_EQ(s.images[0].rows[y][3 * x + k], want[1 - y][3 * (2 - x) + k]) << height << " " << x << "," << y;
  }
}

TEST(PclXlImage, ObjectTypeComments) {
  ImageRig rig;
  rig.pdl.EmitMetadata(0, 2, 1);
  rig.pdl.EmitMetadata(1, 0, 0);
  const Sent s = Finish(rig);
  std::vector<std::string> comments;
  for (const auto& it : s.result.items)
    if (it.op == pclxl::kComment) comments.push_back(it.Find(pclxl::kAttrCommentData)->bytes);
  ASSERT_EQ(comments.size(), 2u);
  EXPECT_EQ(comments[0], "!R! CMNT OT r=t; EXIT;");
  EXPECT_EQ(comments[0].size(), 22u);
  EXPECT_EQ(comments[1], "!R! CMNT OT; EXIT;");
}

}  // namespace
// A page surface's blocks of rows that no writer marked are built from
// their first row alone, their encoding kept for the next such block: the
// other rows are never read. Here they hold scribbles no writer marked (a
// broken writer), and the stream is still the clean page's; with the skip
// off the scribbles reach it. Each page goes out twice, so the second image
// takes the kept encodings.
TEST(PclXlImage, UntouchedRowsOfAPageSurfaceAreNotRead) {
  constexpr LONG kW = 333, kH = 450;
  struct Case {
    const char* name;
    WORD wBits;
    BYTE bColorMode;
    bool bJpeg;
    bool bDrawn;  // rows 210 to 229 drawn (a JPEG strip is read whole then)
  };
  const Case cases[] = {{"1-bit, run length", 1, 1, false, true},
                        {"24-bit in grey, run length", 24, 1, false, true},
                        {"24-bit colour, delta rows", 24, 2, false, true},
                        {"24-bit colour, JPEG", 24, 2, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto send = [&](bool bScribble) {
      ImageRig rig(true, c.bColorMode);
      if (c.bJpeg) rig.AllowJpeg();
      CObjBitmap page;
      page.AttachJob(&rig.job, 0);
      page.InfoBlock()->dwFlags |= kBitmapFlagPageSurface;
      page.ResetFormat(kW, kH, c.wBits, 1);
      if (c.wBits == 1) {
        page.GetBitmapInfo()->biClrUsed = 2;
        page.GetColorTable()[0] = RGBQUAD{0, 0, 0, 0};
        page.GetColorTable()[1] = RGBQUAD{255, 255, 255, 0};
      }
      EXPECT_NE(page.CreateDIB(nullptr), nullptr);
      auto* pBits = static_cast<BYTE*>(page.GetUnmarkedBits());
      const size_t stride = page.GetStride();
      // Drawing row y is stored row kH - 1 - y (bottom-up).
      auto row = [&](LONG y) { return pBits + static_cast<size_t>(kH - 1 - y) * stride; };
      if (c.bDrawn) {
        page.MarkRows(210, 230);
        for (LONG y = 210; y < 230; ++y)
          for (size_t i = 0; i < stride; ++i) row(y)[i] = static_cast<BYTE>((i * 37 + static_cast<size_t>(y)) | 0x11);
      }
      if (bScribble) {
        // Every row of the untouched blocks but their first (0 and 400).
        for (LONG y = 1; y < kH; ++y) {
          if (y == 400 || (c.bDrawn && y >= 200 && y < 400)) continue;
          for (size_t i = 0; i < stride; ++i) row(y)[i] = static_cast<BYTE>(i * 13 + static_cast<size_t>(y) * 7);
        }
      }
      rig.pdl.SendImage(&page, 0, 0, kW, kH, 0, 0, kW, kH);
      rig.pdl.SendImage(&page, 0, 0, kW, kH, 0, 600, kW, kH);
      const Sent s = Finish(rig);
      EXPECT_EQ(s.images.size(), 2u);
      return s.stream;
    };
    const std::string clean = send(false);
    EXPECT_TRUE(send(true) == clean);
    zv::settings::ScopedSetting off("PageRowSkip", "0");
    EXPECT_TRUE(send(false) == clean);
    EXPECT_FALSE(send(true) == clean);
  }
}

}  // namespace xltest
