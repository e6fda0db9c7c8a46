// Paint sources: raster operations of mixes, solid colours in grey and RGB
// output, hatch cells, pattern-bitmap brushes through the pattern cache.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pclxl_draw_rig.h"

namespace {

using namespace xltest;

// pdMain: the pattern mode (bits 11-13 of the word at 648).
constexpr DWORD kMainGraphicsFlags = 648;

// The embedded data of the first operator with the given name.
std::string DataOf(const std::string& stream, const pxldec::Result& r, uint8_t op) {
  for (const pxldec::Item& item : r.items)
    if (item.kind == pxldec::Item::Kind::kOperator && item.op == op && item.hasData)
      return stream.substr(item.dataOffset, item.dataLength);
  return "<none>";
}

TEST(PclXlRop, MixesAndRasterOperations) {
  // Every mix code gives the ROP3 of the table; R2_NOP is refused and
  // writes nothing; raster operations give their bits 16-23 and
  // "destination unchanged" is refused.
  const BYTE expected[17] = {0, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                             0xA0, 0xA5, 0,    0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
  for (DWORD mix = 1; mix <= 16; ++mix) {
    SCOPED_TRACE(mix);
    DrawRig rig;
    rig.W().SetROP(0x66);  // away from every value of the table
    const size_t before = rig.job.output.size();
    const INT r = rig.pdl.SendROP2To3(mix);
    if (mix == 11) {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(rig.job.output.size(), before);
    } else {
      EXPECT_EQ(r, 1);
      EXPECT_EQ(rig.W().m_bRop, expected[mix]);
    }
    rig.Close();
  }
  DrawRig rig;
  EXPECT_EQ(rig.pdl.SendROP(0x00AA0029), 0);
  EXPECT_EQ(rig.W().m_bRop, 252);
  EXPECT_EQ(rig.pdl.SendROP(0x00CC0020), 1);
  EXPECT_EQ(rig.W().m_bRop, 0xCC);
  EXPECT_EQ(rig.pdl.SendROP2To3(0), 0);  // no mix code
  EXPECT_EQ(rig.pdl.SendROP2To3(0x1D), 0);
  EXPECT_EQ(rig.W().m_bRop, 0xCC);
  rig.Close();
}

TEST(PclXlBrush, SolidColours) {
  struct Case {
    const char* name;
    BYTE bColorMode;
    COLORREF color;
    INT nContrast;
    INT nBrightness;
    const char* expected;
    bool bColorPage;
  } cases[] = {
      {"pure red in grey output", 1, 0x0000FF, 0, 0, "SetColorSpace ColorSpace=eGray\nSetBrushSource GrayLevel=79\n",
       false},
      {"white stays white", 1, 0xFFFFFF, 0, 0, "SetColorSpace ColorSpace=eGray\nSetBrushSource GrayLevel=255\n", false},
      {"contrast 100 takes grey 64 to 0", 1, 0x404040, 100, 0,
       "SetColorSpace ColorSpace=eGray\nSetBrushSource GrayLevel=0\n", false},
      {"brightness -100 takes white to 127", 1, 0xFFFFFF, 0, -100,
       "SetColorSpace ColorSpace=eGray\nSetBrushSource GrayLevel=127\n", false},
      {"grey in RGB output", 2, 0x808080, 0, 0, "SetColorSpace ColorSpace=eRGB\nSetBrushSource RGBColor=[128 128 128]\n",
       false},
      {"colour in RGB output", 2, 0x00FF00, 50, 50, "SetColorSpace ColorSpace=eRGB\nSetBrushSource RGBColor=[0 255 0]\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawRig rig(true, c.bColorMode);
    rig.pdl.m_bCountColorPages = 1;
    rig.pdl.SetBrightnessContrast(c.nBrightness, c.nContrast);
    auto brush = SolidBrush(&rig.job, c.color);
    rig.pdl.SendBrushFill(brush.get());
    EXPECT_EQ(rig.PageOps(), c.expected);
    EXPECT_EQ(rig.pdl.IsColorPage(), c.bColorPage);
  }
  // The pen form; a pen whose colour has no dithering brush is sent solid.
  DrawRig rig;
  CObjPen pen;
  pen.SetColorAndTarget(0x000000, nullptr);
  rig.pdl.SendPenBrushStroke(&pen);
  EXPECT_EQ(rig.PageOps(), "SetColorSpace ColorSpace=eGray\nSetPenSource GrayLevel=0\n");
}

TEST(PclXlBrush, HatchCellsAndPatternBitmaps) {
  struct Case {
    const char* name;
    WORD wPatternMode;
    BYTE bColorMode;
    std::vector<std::string> expected;
  } cases[] = {
      {"hatch: a 32 x 32 cell by default, drawn at its own size",
       0,
       1,
       {"BeginRastPattern ColorDepth=e1Bit ColorMapping=eIndexedPixel SourceWidth=32 SourceHeight=32 "
        "DestinationSize=(32,32)",
        "ReadRastPattern CompressMode=eNoCompression StartLine=0 BlockHeight=32 [data 128]",
        "NewDestinationSize=(32,32)"}},
      {"hatch: an 8 x 8 cell with pattern mode 3",
       3,
       1,
       {"SourceWidth=8 SourceHeight=8", "BlockHeight=8 [data 32]", "NewDestinationSize=(8,8)"}},
      {"hatch in RGB output: the palette carries both colours",
       0,
       2,
       {"SetColorSpace ColorSpace=eRGB PaletteDepth=2 PaletteData=[0 0 255 255 255 255]", "SourceWidth=32"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawRig rig(true, c.bColorMode);
    rig.Main<WORD>(kMainGraphicsFlags, static_cast<WORD>(c.wPatternMode << 11));
    auto brush = HatchBrush(&rig.job, 0xFF0000, 0);  // blue horizontal lines
    rig.pdl.SendBrushFill(brush.get());
    const std::string ops = rig.PageOps();
    for (const std::string& e : c.expected) EXPECT_NE(ops.find(e), std::string::npos) << e << "\n" << ops;
  }
}

TEST(PclXlBrush, PatternBitmapData) {
  // 8-bit indexed, 24-bit direct and 16-bit bit-field patterns: what the
  // device receives for the pattern and the selection that follows.
  struct Case {
    const char* name;
    BYTE bColorMode;
    WORD wBits;
    LONG w, h;
    DWORD dwHeader206;  // model header word 206 (bit 26: JPEG)
    std::vector<DWORD> table;
    std::vector<std::vector<BYTE>> rows;
    std::vector<std::string> expected;
    std::string data;  // ReadRastPattern data when not empty
  } cases[] = {
      {"8-bit indexed grey: rows as indices, grey palette",
       1, 8, 3, 2, 0,
       {0x0000FF, 0xFFFFFF, 0x000000},
       {{0, 1, 2, 0}, {2, 1, 0, 0}},
       {"ColorDepth=e8Bit ColorMapping=eIndexedPixel SourceWidth=3 SourceHeight=2",
        "SetColorSpace ColorSpace=eGray PaletteDepth=2 PaletteData=[79 255 0 0",
        "NewDestinationSize=(12,8)"},
       std::string("\x00\x01\x02\x00\x02\x01\x00\x00", 8)},
      {"24-bit direct in grey output: grey bytes top row first",
       1, 24, 2, 2, 0, {},
       {{0, 0, 255, 255, 255, 255, 0, 0}, {0, 0, 0, 128, 128, 128, 0, 0}},
       {"ColorDepth=e8Bit ColorMapping=eDirectPixel SourceWidth=2 SourceHeight=2", "SetColorSpace ColorSpace=eGray\n"},
       std::string("\x4F\xFF\x00\x00\x00\x80\x00\x00", 8)},
      {"24-bit 1 x 1 in colour output with JPEG: delta row, not JPEG",
       2, 24, 1, 1, 1u << 26, {},
       {{10, 20, 30, 0}},
       {"CompressMode=eDeltaRowCompression", "SetColorSpace ColorSpace=eRGB\n"},
       std::string("\x04\x00\x40\x1E\x14\x0A", 6)},
      {"24-bit 2 x 2 in colour output with JPEG",
       2, 24, 2, 2, 1u << 26, {},
       {{1, 2, 3, 4, 5, 6, 0, 0}, {7, 8, 9, 10, 11, 12, 0, 0}},
       {"CompressMode=eJPEGCompression"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawRig rig(true, c.bColorMode);
    rig.DevMode()->dmPrintQuality = 600;
    rig.image.Put<DWORD>(206, c.dwHeader206);
    rig.job.data.UseImage(rig.image);
    auto brush = PatternBrush(&rig.job, c.w, c.h, c.wBits, c.table, c.rows);
    rig.pdl.SendBrushFill(brush.get());
    pxldec::Result r = rig.Close();
    const std::string ops = OperatorLines(r);
    for (const std::string& e : c.expected) EXPECT_NE(ops.find(e), std::string::npos) << e << "\n" << ops;
    if (!c.data.empty()) {
      EXPECT_EQ(Hex(DataOf(rig.job.output, r, 0xB4)), Hex(c.data));
    }
  }
}

TEST(PclXlBrush, SixteenBitLayouts) {
  // A green 5-6-5 pixel (0x07E0) read with the 5-6-5 layout is full green
  // (grey 143); read as 5-5-5 it is red 8, green 255 (grey 145).
  struct Case {
    const char* name;
    DWORD dwCompression;
    std::vector<DWORD> masks;
    BYTE bGray;
  } cases[] = {
      {"bit fields 5-6-5", BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, 143},
      {"bit fields of another layout read as 5-5-5", BI_BITFIELDS, {0xF000, 0x0FE0, 0x001F}, 145},
      {"no bit fields: 5-5-5", BI_RGB, {}, 145},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawRig rig;
    CBlockBrush brush;
    brush.header->biWidth = brush.header->biHeight = 1;
    brush.header->biBitCount = 16;
    brush.header->biCompression = c.dwCompression;
    brush.masks = c.masks;
    brush.bits = {0xE0, 0x07, 0, 0};  // 0x07E0
    rig.pdl.SendBrushFill(&brush);
    pxldec::Result r = rig.Close();
    const std::string data = DataOf(rig.job.output, r, 0xB4);
    ASSERT_EQ(data.size(), 4u);
    EXPECT_EQ(static_cast<BYTE>(data[0]), c.bGray);
  }
}

TEST(PclXlBrush, PatternIdsAndTheCache) {
  DrawRig rig;
  auto a = PatternBrush(&rig.job, 8, 8, 1, {0x000000, 0xFFFFFF}, {{0xAA}, {0x55}});
  auto b = PatternBrush(&rig.job, 8, 8, 1, {0x000000, 0xFFFFFF}, {{0x0F}, {0xF0}});
  // Consecutive ids; after 65273 the next is 0.
  rig.pdl.SendBrushFill(a.get());
  EXPECT_EQ(rig.pdl.m_wLastPatternId, 1);
  rig.pdl.SendBrushFill(b.get());
  EXPECT_EQ(rig.pdl.m_wLastPatternId, 2);
  rig.pdl.m_wLastPatternId = 65272;
  rig.pdl.SendBrushFill(a.get());
  EXPECT_EQ(rig.pdl.m_wLastPatternId, 65273);
  rig.pdl.SendBrushFill(b.get());
  EXPECT_EQ(rig.pdl.m_wLastPatternId, 0);
  // Two contents, each defined once however often it is used.
  const std::string ops = rig.PageOps();
  EXPECT_EQ(Count(ops, "BeginRastPattern"), 2u) << ops;
}

TEST(PclXlBrush, ABrushOnEveryPageOfAThreePageJobIsDownloadedOnce) {
  DrawRig rig;
  auto brush = PatternBrush(&rig.job, 8, 8, 1, {0x0000FF, 0xFFFFFF}, {{0x81}, {0x42}, {0x24}, {0x18}});
  for (int page = 0; page < 3; ++page) {
    if (page) {
      rig.W().EndPage(1);
      rig.W().ResetState();
      rig.W().BeginPage(0, 1, 2, nullptr, -1, false, false);
    }
    rig.pdl.SendBrushFill(brush.get());
    const RECTL rc{0, 0, 100, 100};
    rig.pdl.SendRectPaint(&rc, 1);
  }
  const std::string ops = OperatorLines(rig.Close());
  EXPECT_EQ(Count(ops, "BeginRastPattern"), 1u) << ops;
  EXPECT_EQ(Count(ops, "SetBrushSource PatternSelectID="), 3u) << ops;
  EXPECT_EQ(Count(ops, "Rectangle "), 3u) << ops;
}

TEST(PclXlBrush, LandscapeMovesTheOriginRight) {
  for (short orientation : {1, 2}) {
    SCOPED_TRACE(orientation);
    DrawRig rig;
    rig.DevMode()->dmOrientation = orientation;
    auto brush = PatternBrush(&rig.job, 8, 8, 1, {0x000000, 0xFFFFFF}, {{0xAA}});
    brush->SetOrigin(5, 7);
    rig.pdl.SendBrushFill(brush.get());
    const std::string ops = rig.PageOps();
    const std::string origin = orientation == 2 ? "PatternOrigin=(6,7)" : "PatternOrigin=(5,7)";
    EXPECT_NE(ops.find(origin), std::string::npos) << ops;
  }
}

TEST(PclXlBrush, UnusablePatternsSetNothing) {
  DrawRig rig;
  // A pattern of an unsupported depth, a brush without description and
  // an unknown style leave the source as it was.
  auto odd = PatternBrush(&rig.job, 4, 4, 2, {}, {});
  rig.pdl.SendBrushFill(odd.get());
  auto none = std::make_unique<CObjBrush>(&rig.job);
  *none->GetLogBrush() = LOGBRUSH{3, 0, 0};
  rig.pdl.SendBrushFill(none.get());
  rig.pdl.SendBrushFill(nullptr);
  // A header that claims more bits than the pattern holds.
  auto big = PatternBrush(&rig.job, 8, 8, 8, std::vector<DWORD>(256, 0), {});
  big->GetPatternDIB()->biHeight = 4000;
  rig.pdl.SendBrushFill(big.get());
  EXPECT_EQ(rig.PageOps(), "");
}

}  // namespace

namespace {

using namespace xltest;

// The pixel of a source row as red, green, blue (16-bit 5-5-5, 24-bit
// blue-green-red, 32-bit blue-green-red-unused).
void SourceRgb(const std::vector<BYTE>& row, int x, WORD bits, BYTE* rgb) {
  if (bits == 16) {
    const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
    rgb[0] = static_cast<BYTE>(((v >> 10) & 31) * 255 / 31);
    rgb[1] = static_cast<BYTE>(((v >> 5) & 31) * 255 / 31);
    rgb[2] = static_cast<BYTE>((v & 31) * 255 / 31);
    return;
  }
  const int n = bits / 8;
  rgb[0] = row[n * x + 2];
  rgb[1] = row[n * x + 1];
  rgb[2] = row[n * x];
}

TEST(PclXlBrush, PatternsRebuildToTheirSource) {
  // For every source depth in grey and colour output the reader rebuilds
  // the pattern from the stream (uncompressed, or delta row in colour) and
  // it equals the source: indices with the table as palette, or each pixel
  // as grey (5 R + 9 G + 2 B) / 16 or as red, green, blue.
  constexpr LONG w = 7, h = 5;
  unsigned seed = 12345;
  auto next = [&] { return static_cast<BYTE>((seed = seed * 1103515245u + 12345u) >> 16); };
  for (BYTE mode : {1, 2}) {
    for (WORD bits : {1, 4, 8, 16, 24, 32}) {
      SCOPED_TRACE(std::to_string(bits) + (mode == 1 ? " bits, grey" : " bits, colour"));
      DrawRig rig(true, mode);
      const size_t stride = ((w * bits + 31) / 32) * 4;
      std::vector<std::vector<BYTE>> rows(h, std::vector<BYTE>(stride));
      for (auto& row : rows)
        for (BYTE& b : row) b = next();
      std::vector<DWORD> table;
      if (bits <= 8)
        for (unsigned i = 0; i < (1u << bits); ++i) table.push_back(next() | next() << 8 | next() << 16);
      auto brush = PatternBrush(&rig.job, w, h, bits, table, rows);
      rig.pdl.SendBrushFill(brush.get());
      pxldec::Result r = rig.Close();
      const std::vector<pxldec::Raster> rasters = pxldec::Rasters(r, rig.job.output);
      ASSERT_EQ(rasters.size(), 1u);
      const pxldec::Raster& p = rasters[0];
      ASSERT_TRUE(p.ok) << p.error.rule;
      EXPECT_TRUE(p.pattern);
      ASSERT_EQ(p.width, w);
      ASSERT_EQ(p.height, h);
      std::string expected;
      std::string palette;
      if (bits <= 8) {
        for (const auto& row : rows) expected.append(reinterpret_cast<const char*>(row.data()), (w * bits + 7) / 8);
        for (DWORD c : table) {
          const BYTE rgb[3] = {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16)};
          if (mode == 1) palette.push_back(static_cast<char>((5 * rgb[0] + 9 * rgb[1] + 2 * rgb[2]) >> 4));
          else palette.append(reinterpret_cast<const char*>(rgb), 3);
        }
        EXPECT_EQ(Hex(p.palette), Hex(palette));
      } else {
        for (const auto& row : rows) {
          for (int x = 0; x < w; ++x) {
            BYTE rgb[3];
            SourceRgb(row, x, bits, rgb);
            if (mode == 1) expected.push_back(static_cast<char>((5 * rgb[0] + 9 * rgb[1] + 2 * rgb[2]) >> 4));
            else expected.append(reinterpret_cast<const char*>(rgb), 3);
          }
        }
        EXPECT_EQ(p.blocks.at(0).compression, mode == 1 ? 0 : 3);
      }
      EXPECT_EQ(Hex(std::string(p.pixels.begin(), p.pixels.end())), Hex(expected));
    }
  }
}

TEST(PclXlBrush, WidePatternRowsRebuild) {
  // A colour pattern goes in delta row only while each row's code always
  // fits its 2-byte length (RGB rows up to 58252 bytes); wider rows go
  // uncompressed. Noise codes near the worst case.
  struct Case {
    LONG w;
    int compression;
  };
  const Case cases[] = {{19417, 3}, {19418, 0}, {20000, 0}};
  constexpr LONG h = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    DrawRig rig(true, 2);
    unsigned seed = 7;
    std::vector<std::vector<BYTE>> rows(h, std::vector<BYTE>(((c.w * 24 + 31) / 32) * 4));
    for (auto& row : rows)
      for (BYTE& b : row) b = static_cast<BYTE>((seed = seed * 1103515245u + 12345u) >> 16);
    auto brush = PatternBrush(&rig.job, c.w, h, 24, {}, rows);
    rig.pdl.SendBrushFill(brush.get());
    pxldec::Result r = rig.Close();
    ASSERT_TRUE(r.ok);
    const std::vector<pxldec::Raster> rasters = pxldec::Rasters(r, rig.job.output);
    ASSERT_EQ(rasters.size(), 1u);
    const pxldec::Raster& p = rasters[0];
    ASSERT_TRUE(p.ok) << p.error.rule;
    ASSERT_EQ(p.blocks.size(), 1u);
    EXPECT_EQ(p.blocks[0].compression, c.compression);
    std::string expected;
    for (const auto& row : rows) {
      for (int x = 0; x < c.w; ++x) {
        BYTE rgb[3];
        SourceRgb(row, x, 24, rgb);
        expected.append(reinterpret_cast<const char*>(rgb), 3);
      }
    }
    EXPECT_TRUE(std::string(p.pixels.begin(), p.pixels.end()) == expected);
  }
}

}  // namespace
