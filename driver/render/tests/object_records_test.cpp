// The object records of the PDEV: bitmaps, fonts, font downloads and
// regions written once per page through the cache, their ids, the bits of
// large bitmaps over several blocks, brush ids, and the intake walking what
// was written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "pdev_test_support.h"
#include "record_capture_test_support.h"
#include "platform/devmode.h"
#include "platform/registry.h"
#include "platform/winddi.h"
#include "render/cache.h"
#include "render/jthd_record.h"
#include "render/print_job.h"
#include "render/printer.h"
#include "render/user_driver.h"

namespace {

using namespace rcap;
class ObjectRecordsTest : public CaptureTest {};

// ---- Bitmaps ------------------------------------------------------------------

TEST_F(ObjectRecordsTest, SurfaceIdsComeFromTheCacheOncePerPage) {
  // A null surface and the device surface have fixed ids, so neither may write a record or use up
  // a number: the first real bitmap below still gets 1.
  EXPECT_EQ(printer_.GetSurfaceId(nullptr, nullptr, 1, 0, nullptr), kBitmapIdNone);
  SURFOBJ device{};
  device.iType = STYPE_DEVICE;
  EXPECT_EQ(printer_.GetSurfaceId(&device, nullptr, 1, 0, nullptr), BITMAP_MAIN);
  EXPECT_TRUE(TakeRecords().empty());

  bits_.assign(4 * 2, 0x11);
  // The two surfaces share size, format and bits and differ just in their last argument, the
  // uniqueness number. That alone must give them separate ids, and the third call, with a again,
  // must find id 1 without writing anything.
  SURFOBJ a = Bitmap(BMF_8BPP, 4, 2, 4, false, 7);
  SURFOBJ b = Bitmap(BMF_8BPP, 4, 2, 4, false, 8);
  EXPECT_EQ(printer_.GetSurfaceId(&a, nullptr, 1, 0, nullptr), 1u);
  EXPECT_EQ(printer_.GetSurfaceId(&b, nullptr, 1, 0, nullptr), 2u);
  EXPECT_EQ(printer_.GetSurfaceId(&a, nullptr, 1, 0, nullptr), 1u);
  EXPECT_EQ(Types(TakeRecords()), (std::vector<BYTE>{3, 4, 3, 4}));

  // A new page sends it again, numbered from 1.
  printer_.m_pCache->Reset();
  // b had id 2 before the reset. Getting 1 now shows that both the remembered surfaces and the
  // counter start over.
  EXPECT_EQ(printer_.GetSurfaceId(&b, nullptr, 1, 0, nullptr), 1u);
  EXPECT_EQ(Types(TakeRecords()), (std::vector<BYTE>{3, 4}));
}

// With a flag pointer passed, the first use sends the bitmap as id 1 but does not keep it. The
// second use therefore sends it again as id 2 and keeps it, and the third finds id 2 without a
// record. Bitmaps used once so take no lasting place in the cache.
TEST_F(ObjectRecordsTest, SeenLatelyFlagKeepsABitmapOnlyFromItsSecondUse) {
  bits_.assign(8, 0);
  SURFOBJ so = Bitmap(BMF_8BPP, 4, 2, 4, false, 21);
  std::vector<ULONG> ids;
  for (int i = 0; i < 3; ++i) {
    BOOL bSeen = FALSE;
    ids.push_back(printer_.GetSurfaceId(&so, nullptr, 1, 0, &bSeen));
  }
  EXPECT_EQ(ids, (std::vector<ULONG>{1, 2, 2}));
  EXPECT_EQ(Types(TakeRecords()), (std::vector<BYTE>{3, 4, 3, 4}));
}

// The header is 36 bytes with the colour table, if there is one, right behind it. The DWORD at +28
// is 36 when a table follows, the shared table number (the 9 passed in) for a trivial translation,
// or 0 for none; +32 is the table's size in bytes. The source vector case has 3 entries, so the
// record is 36 + 12 = 48 bytes with 36 at +28 and 12 at +32.
TEST_F(ObjectRecordsTest, HeaderCarriesTheColourTableTheTranslationGives) {
  struct Case {
    const char* name;
    ULONG iFormat;
    bool bXlate;
    zv::engine::XlateSpec spec;
    ULONG iKind;
    DWORD dwFlags;                // table flags of the format word
    DWORD dwTable;                // +28
    std::vector<ULONG> table;
  };
  // The cases also fix the precedence: a vector wins over the source palette, which serves when
  // the vector is empty. Kind 2 takes the destination palette even though a vector is present, and
  // marks it with the same flag as a source palette. Bit fields are sent for 16 bpp but not for 32
  // bpp.
  const std::vector<Case> cases = {
      {"24 bpp without translation", BMF_24BPP, false, Xlate(0, 0), 1, 0, 0, {}},
      {"trivial names the shared table", BMF_8BPP, true, Xlate(5, XO_TRIVIAL), 1, 0, 9, {}},
      {"source vector", BMF_8BPP, true, Xlate(6, XO_TABLE, {0x10, 0x20, 0x30}, {0xAA}), 1, 0, 36, {0x10, 0x20, 0x30}},
      {"destination palette", BMF_1BPP, true, Xlate(6, XO_TABLE, {0x10}, {}, {0xFF0000, 0x00FF00}), 2,
       kBitmapTableFromSourcePalette, 36, {0xFF0000, 0x00FF00}},
      {"source palette without vector", BMF_4BPP, true, Xlate(6, XO_TABLE, {}, {1, 2, 3, 4}), 1,
       kBitmapTableFromSourcePalette, 36, {1, 2, 3, 4}},
      {"16 bpp bit fields", BMF_16BPP, true, Xlate(6, XO_TABLE, {}, {}, {}, {0xF800, 0x07E0, 0x001F}), 1,
       kBitmapTableBitfields, 36, {0xF800, 0x07E0, 0x001F}},
      {"32 bpp has none", BMF_32BPP, true, Xlate(6, XO_TABLE, {}, {}, {}, {0xFF, 0xFF00, 0xFF0000}), 1, 0, 0, {}},
  };
  ULONG uniq = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto xlo = zv::engine::MakeXlate(c.spec);
    SURFOBJ so = Bitmap(c.iFormat, 2, 2, 8, false, ++uniq);
    so.fjBitmap = BMF_DONTCACHE;
    // Without the reset the ids would count on from case to case, and the check for id 1 would
    // hold for the first case only.
    printer_.m_pCache->Reset();
    ASSERT_EQ(printer_.GetSurfaceId(&so, c.bXlate ? xlo.get() : nullptr, c.iKind, 9, nullptr), 1u);
    const std::vector<Rec> recs = TakeRecords();
    ASSERT_EQ(recs.size(), 1u);  // no bits
    const Rec& h = recs[0];
    EXPECT_EQ(h.bytes.size(), 36 + 4 * c.table.size());
    EXPECT_EQ(h.At<DWORD>(12), 1u);
    EXPECT_EQ(h.At<LONG>(16), 2);
    // The format word packs four things: the format in the low byte, the surface type from bit 8,
    // the surface's own flags from bit 16, and the table flags on top.
    EXPECT_EQ(h.At<DWORD>(24), c.iFormat | (STYPE_BITMAP << 8) | (BMF_DONTCACHE << 16) | c.dwFlags);
    EXPECT_EQ(h.At<DWORD>(28), c.dwTable);
    EXPECT_EQ(h.At<DWORD>(32), 4 * c.table.size());
    for (size_t i = 0; i < c.table.size(); ++i) EXPECT_EQ(h.At<ULONG>(36 + 4 * i), c.table[i]);
  }
}

TEST_F(ObjectRecordsTest, BitsAreWrittenBottomRowFirst) {
  // Three rows of 2 pixels at 24 bpp, 8 bytes a row; row r pixel p holds
  // red 10r+p, green 100+r, blue 200+p.
  bits_.assign(24, 0xEE);
  for (int r = 0; r < 3; ++r)
    for (int p = 0; p < 2; ++p) {
      bits_[8 * r + 3 * p] = static_cast<BYTE>(10 * r + p);
      bits_[8 * r + 3 * p + 1] = static_cast<BYTE>(100 + r);
      bits_[8 * r + 3 * p + 2] = static_cast<BYTE>(200 + p);
    }
  // Compares one bits record with bits_. memoryRows names, for each row in the record, the row of
  // bits_ it must come from; bSwapped says whether the first and third byte of each pixel trade
  // places. An ASSERT in here leaves just the lambda, so the test goes on to the next record.
  auto expectRows = [&](const Rec& bitsRec, std::vector<int> memoryRows, bool bSwapped) {
    ASSERT_EQ(bitsRec.type(), kJtHdBitmapBits);
    ASSERT_EQ(bitsRec.At<DWORD>(16), 24u);
    ASSERT_EQ(bitsRec.bytes.size(), 20u + 24);
    for (size_t i = 0; i < memoryRows.size(); ++i) {
      const BYTE* row = bitsRec.bytes.data() + 20 + 8 * i;
      const BYTE* src = bits_.data() + 8 * memoryRows[i];
      for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(row[3 * p], src[3 * p + (bSwapped ? 2 : 0)]) << "row " << i;
        EXPECT_EQ(row[3 * p + 1], src[3 * p + 1]);
        EXPECT_EQ(row[3 * p + 2], src[3 * p + (bSwapped ? 0 : 2)]);
      }
      EXPECT_EQ(row[6], bSwapped ? 0 : 0xEE) << "padding";
    }
  };
  // Direct colour: blue, green, red; padding zeroed.
  SURFOBJ topDown = Bitmap(BMF_24BPP, 2, 3, 8, true, 31);
  // Top-down memory has to be turned over, so the first row written is memory row 2. Its bytes 20
  // 102 200, 21 102 201 come out as 200 102 20, 201 102 21, and then zeros instead of the 0xEE
  // padding.
  printer_.GetSurfaceId(&topDown, nullptr, 1, 0, nullptr);
  SURFOBJ bottomUp = Bitmap(BMF_24BPP, 2, 3, 8, false, 32);
  // A bottom-up surface already has its bottom row first in memory. The rows keep their order and
  // just the colour bytes are swapped.
  printer_.GetSurfaceId(&bottomUp, nullptr, 1, 0, nullptr);
  // With a table translation: rows as they are.
  auto xlo = zv::engine::MakeXlate(Xlate(40, XO_TABLE));
  SURFOBJ topDownTable = Bitmap(BMF_24BPP, 2, 3, 8, true, 33);
  // The translation object is what switches the byte swap off here: the rows are still reversed,
  // but the pixels and even the 0xEE padding go out unchanged.
  printer_.GetSurfaceId(&topDownTable, xlo.get(), 1, 0, nullptr);

  const std::vector<Rec> recs = TakeRecords();
  ASSERT_EQ(Types(recs), (std::vector<BYTE>{3, 4, 3, 4, 3, 4}));
  expectRows(recs[1], {2, 1, 0}, true);
  expectRows(recs[3], {0, 1, 2}, true);
  expectRows(recs[5], {2, 1, 0}, false);
}

// Ten pixels of 4 bytes fill 40 of each row's 64 bytes. The record must hold 3 * 40 = 120 bytes,
// with rows taken from memory offsets 128, 64 and 0. The 192 test bytes all differ, so a wrong
// offset or a leftover piece of padding shows up.
TEST_F(ObjectRecordsTest, NarrowTopDown32BppRowsLoseTheirPadding) {
  bits_.assign(64 * 3, 0);
  for (size_t i = 0; i < bits_.size(); ++i) bits_[i] = static_cast<BYTE>(i);
  SURFOBJ so = Bitmap(BMF_32BPP, 10, 3, 64, true, 41);
  auto xlo = zv::engine::MakeXlate(Xlate(42, XO_TABLE));
  printer_.GetSurfaceId(&so, xlo.get(), 1, 0, nullptr);
  const std::vector<Rec> recs = TakeRecords();
  ASSERT_EQ(recs.size(), 2u);
  ASSERT_EQ(recs[1].At<DWORD>(16), 40u * 3);
  ASSERT_EQ(recs[1].bytes.size(), 20u + 120);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(0, std::memcmp(recs[1].bytes.data() + 20 + 40 * i, bits_.data() + 64 * (2 - i), 40)) << i;
}

TEST_F(ObjectRecordsTest, LargeBitsContinueInTheNextBlock) {
  bits_.assign(200000, 0);
  for (size_t i = 0; i < bits_.size(); ++i) bits_[i] = static_cast<BYTE>(i * 7);
  SURFOBJ so = Bitmap(BMF_8BPP, 1000, 200, 1000, false, 51);
  // The block sizes checked below count from an empty buffer. Anything already waiting in it would
  // move the point where the bits are split.
  const DWORD before = printer_.m_cbRecordFill;
  // Calling SendSurface directly goes round the cache; the caller picks the id, here 1.
  CNtKernel::SendSurface(&printer_, &so, 1, nullptr, 1, 0);
  EXPECT_EQ(before, 0u);
  printer_.FlushBuffer();
  ASSERT_EQ(sink_.blocks.size(), 2u);
  EXPECT_EQ(sink_.blocks[0].size(), kJtHdBlockSize);
  // 36-byte header, 20-byte bits header, then 131016 bytes; 68984 follow.
  EXPECT_EQ(sink_.blocks[1].size(), 200000u - (kJtHdBlockSize - 56));
  const std::vector<Rec> recs = Walk(sink_.blocks);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[1].bytes.size(), 20u + 200000);
  EXPECT_EQ(0, std::memcmp(recs[1].bytes.data() + 20, bits_.data(), bits_.size()));
}

TEST_F(ObjectRecordsTest, TopDownRowsGoBottomFirstWhateverTheirSizeAndAcrossBlocks) {
  // 8-bit rows of 1000 bytes, each byte telling its row and column apart.
  bits_.assign(1000 * 100, 0);
  for (size_t i = 0; i < bits_.size(); ++i) bits_[i] = static_cast<BYTE>(i / 1000 * 31 + i % 1000 * 7);
  // 100 rows (above 64 KB), then 60 (below it) starting 100 KB into the
  // block, so that they run over into the next one, then 3.
  const LONG heights[] = {100, 60, 3};
  // The first bitmap takes 36 + 20 + 100000 = 100056 bytes, so the bits of the second start at
  // 100112. That leaves 30960 bytes of the 131072-byte block, which is 30 rows and part of the
  // 31st: the break falls inside a row that is also being reversed.
  for (ULONG k = 0; k < std::size(heights); ++k) {
    SURFOBJ so = Bitmap(BMF_8BPP, 1000, heights[k], 1000, true, 71 + k);
    // bits_ holds 100 rows for all three surfaces, so the size is cut to the rows this one has.
    // The 60-row bitmap must begin with memory row 59, not row 99.
    so.cjBits = 1000u * static_cast<ULONG>(heights[k]);
    CNtKernel::SendSurface(&printer_, &so, k + 1, nullptr, 1, 0);
  }
  printer_.FlushBuffer();
  ASSERT_GE(sink_.blocks.size(), 2u);
  const std::vector<Rec> recs = Walk(sink_.blocks);
  ASSERT_EQ(Types(recs), (std::vector<BYTE>{3, 4, 3, 4, 3, 4}));
  for (size_t k = 0; k < std::size(heights); ++k) {
    SCOPED_TRACE(heights[k]);
    // Every surface gives a header and a bits record, so the bits of surface k are at index 2k +
    // 1.
    const Rec& r = recs[2 * k + 1];
    ASSERT_EQ(r.bytes.size(), 20u + 1000u * heights[k]);
    for (LONG i = 0; i < heights[k]; ++i)
      ASSERT_EQ(0, std::memcmp(r.bytes.data() + 20 + 1000 * i, bits_.data() + 1000 * (heights[k] - 1 - i), 1000))
          << "row " << i;
  }
}

TEST_F(ObjectRecordsTest, RowsBeyondTheBitsAreNotRead) {
  // Three rows of 8 bytes claimed, 16 bytes given: header only.
  bits_.assign(16, 1);
  // The surface needs 3 * 8 = 24 bytes. The two rows that do exist are not sent either: bits go
  // out complete or not at all, while the header is still written.
  SURFOBJ so = Bitmap(BMF_24BPP, 2, 3, 8, true, 61);
  printer_.GetSurfaceId(&so, nullptr, 1, 0, nullptr);
  EXPECT_EQ(Types(TakeRecords()), (std::vector<BYTE>{3}));
}

// ---- Fonts --------------------------------------------------------------------

zv::engine::FontSpec TrueTypeFont(ULONG iUniq) {
  // The base font of the tests below, which change single fields. Its names fix the record sizes
  // they expect: "Sans" takes 10 bytes with its NUL and "Sans Bold Italic" 34, so a record with
  // both is 96 + 10 + 34 = 140 bytes.
  zv::engine::FontSpec f;
  f.iUniq = iUniq;
  f.flFontType = FO_TYPE_TRUETYPE;
  f.metrics.jWinCharSet = ANSI_CHARSET;
  f.metrics.fwdUnitsPerEm = 2048;
  f.metrics.fwdAveCharWidth = 904;
  f.metrics.jWinPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  f.metrics.usWinWeight = 700;
  f.metrics.fsSelection = FM_SEL_ITALIC | FM_SEL_STRIKEOUT;
  f.familyName = u"Sans";
  f.faceName = u"Sans Bold Italic";
  f.iXform = GX_SCALE;
  // The two scale factors differ so that swapped matrix fields are noticed. The transform starts
  // at +24 of the record, which puts the fourth float, 3.0, at +36.
  f.xform = XFORML{2.0f, 0, 0, 3.0f, 0, 0};
  return f;
}

// Reads a NUL-terminated UTF-16 name at byte offset dp. Characters are put together from two
// bytes, low byte first, so dp need not be aligned. Without a NUL the name ends with the record,
// and an offset past the end gives an empty string.
std::u16string NameAt(const Rec& r, DWORD dp) {
  std::u16string s;
  for (size_t at = dp; at + 1 < r.bytes.size(); at += 2) {
    const char16_t c = static_cast<char16_t>(r.bytes[at] | (r.bytes[at + 1] << 8));
    if (!c) break;
    s += c;
  }
  return s;
}

TEST_F(ObjectRecordsTest, FontRecordCarriesMetricsTransformAndNames) {
  auto font = zv::engine::MakeFont(TrueTypeFont(77));
  STROBJ text{};
  text.flAccel = SO_GLYPHINDEX_TEXTOUT | 0x2;
  // The last two arguments show up in the record as well: 4 is the DWORD at +72, and BITMAP_MAIN
  // as the target sets kFontFlagPageSurface. The glyph index flag comes from the text's flAccel.
  printer_.SendFont(font.get(), &text, 4, BITMAP_MAIN);
  const std::vector<Rec> recs = TakeRecords();
  ASSERT_EQ(recs.size(), 1u);
  const Rec& r = recs[0];
  EXPECT_EQ(r.type(), kJtHdFont);
  EXPECT_EQ(r.At<DWORD>(12), text.flAccel);
  EXPECT_EQ(r.At<DWORD>(16), 77u);
  EXPECT_EQ(r.At<DWORD>(20), 0u);
  EXPECT_EQ(r.At<FLOAT>(24), 2.0f);
  EXPECT_EQ(r.At<FLOAT>(36), 3.0f);
  EXPECT_EQ(r.At<LONG>(48), 2048);
  EXPECT_EQ(r.At<DWORD>(52), 0u);
  EXPECT_EQ(r.At<LONG>(56), 904);
  EXPECT_EQ(r.At<DWORD>(60), static_cast<DWORD>(VARIABLE_PITCH | FF_SWISS));
  EXPECT_EQ(r.At<DWORD>(64), 700u);
  EXPECT_EQ(r.At<DWORD>(72), 4u);
  EXPECT_EQ(r.At<DWORD>(76), kFontFlagTrueType | kFontFlagItalic | kFontFlagStrikeOut | kFontFlagPageSurface |
                                 kFontFlagXformScale | kFontFlagGlyphIndex);
  // Family and face follow in order; style and unique name are absent.
  EXPECT_EQ(r.At<DWORD>(80), 96u);
  EXPECT_EQ(r.At<DWORD>(84), 0u);
  EXPECT_EQ(r.At<DWORD>(88), 96u + 10);
  EXPECT_EQ(r.At<DWORD>(92), 0u);
  EXPECT_EQ(NameAt(r, 96), u"Sans");
  EXPECT_EQ(NameAt(r, 106), u"Sans Bold Italic");
  EXPECT_EQ(r.bytes.size(), 96u + 10 + 34);
  EXPECT_EQ(r.At<DWORD>(4), r.bytes.size());
}

TEST_F(ObjectRecordsTest, FontFlagsCharacterSetAndDeviceFaces) {
  struct Case {
    const char* name;
    FLONG flFontType;
    BYTE jWinCharSet;
    std::vector<BYTE> charSets;
    ULONG iXform;
    DWORD dwCharSet;
    DWORD dwFlags;
  };
  // The second entry of the character set list replaces jWinCharSet when it is a known, non-zero
  // set: {0, 204, 1} gives 204. An unknown 77 or a 0 falls back to jWinCharSet, and a symbol font
  // keeps its own set whatever the list says. The raster case gets the glyph index flag from its
  // font type, as no text object is passed.
  const std::vector<Case> cases = {
      {"second list entry", FO_TYPE_TRUETYPE, ANSI_CHARSET, {0, 204, 1}, GX_IDENTITY, 204, kFontFlagTrueType},
      {"unknown list entry", FO_TYPE_TRUETYPE, GREEK_CHARSET, {0, 77}, GX_OFFSET, GREEK_CHARSET,
       kFontFlagTrueType | kFontFlagXformOffset},
      {"zero list entry", FO_TYPE_TRUETYPE, 238, {0, 0}, GX_GENERAL, 238, kFontFlagTrueType | kFontFlagXformGeneral},
      {"symbol keeps its set", FO_TYPE_TRUETYPE | FO_SIM_BOLD, SYMBOL_CHARSET, {0, 204}, GX_IDENTITY, SYMBOL_CHARSET,
       kFontFlagTrueType | kFontFlagSimBold},
      {"raster, glyph-index type", FO_TYPE_RASTER | FO_SIM_ITALIC | 0x20, 0, {}, GX_IDENTITY, 0,
       kFontFlagRaster | kFontFlagSimItalic | kFontFlagGlyphIndex},
      {"device font", FO_TYPE_DEVICE, SHIFTJIS_CHARSET, {}, GX_IDENTITY, SHIFTJIS_CHARSET, kFontFlagDevice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zv::engine::FontSpec spec = TrueTypeFont(5);
    spec.flFontType = c.flFontType;
    spec.iFace = 3;
    spec.metrics.jWinCharSet = c.jWinCharSet;
    spec.metrics.fsSelection = 0;
    spec.charSets = c.charSets;
    spec.iXform = c.iXform;
    auto font = zv::engine::MakeFont(spec);
    printer_.SendFont(font.get(), nullptr, 0, 2);
    const std::vector<Rec> recs = TakeRecords();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].At<DWORD>(12), kFontTextFlagsNoText);
    EXPECT_EQ(recs[0].At<DWORD>(52), c.dwCharSet);
    EXPECT_EQ(recs[0].At<DWORD>(76), c.dwFlags);
    // Every case sets iFace to 3, but just the device font reports it at +20. The device font also
    // goes without names, which leaves the bare 96 bytes.
    const bool bDevice = c.flFontType & FO_TYPE_DEVICE;
    EXPECT_EQ(recs[0].At<DWORD>(20), bDevice ? 3u : 0u);
    EXPECT_EQ(recs[0].bytes.size(), bDevice ? 96u : 96u + 10 + 34);
  }

  // A font the engine does not know: no metrics, an unknown transform.
  FONTOBJ stranger{};
  stranger.iUniq = 9;
  // The font is still sent. The transform flag is the only one set, since flFontType is zero and
  // there are no metrics to take a style from.
  printer_.SendFont(&stranger, nullptr, 0, 2);
  const std::vector<Rec> recs = TakeRecords();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].At<DWORD>(76), kFontFlagXformUnknown);
  EXPECT_EQ(recs[0].bytes.size(), 96u);
}

TEST_F(ObjectRecordsTest, NamesOutsideTheMetricsAreLeftOut) {
  zv::engine::FontSpec spec = TrueTypeFont(6);
  auto font = zv::engine::MakeFont(spec);
  // The offsets are changed in the font's own metrics, so SendFont meets them as if the font had
  // come that way. Each one breaks a different bound: start at the end, second byte outside, and
  // text running out of the block.
  IFIMETRICS* pifi = FONTOBJ_pifi(font.get());
  ASSERT_NE(pifi, nullptr);
  pifi->dpwszFamilyName = static_cast<LONG>(pifi->cjThis);  // just past the end
  pifi->dpCharSets = static_cast<LONG>(pifi->cjThis) - 1;   // second byte outside
  pifi->dpwszFaceName = static_cast<LONG>(pifi->cjThis) - 4;  // no NUL before the end
  // Overwrites the last four bytes so that no zero left there can end the face name by chance. A
  // name without its NUL inside cjThis has to be dropped, not cut short.
  std::memset(reinterpret_cast<BYTE*>(pifi) + pifi->cjThis - 4, 'x', 4);
  printer_.SendFont(font.get(), nullptr, 0, 2);
  const std::vector<Rec> recs = TakeRecords();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].bytes.size(), 96u);
  EXPECT_EQ(recs[0].At<DWORD>(80), 0u);
  EXPECT_EQ(recs[0].At<DWORD>(88), 0u);
}

TEST_F(ObjectRecordsTest, FontDownloadSendsTheFontOnceAndTheFile) {
  zv::engine::FontSpec spec = TrueTypeFont(88);
  spec.flFontType = FO_TYPE_TRUETYPE | FO_POSTSCRIPT;
  spec.fontFile = {0, 1, 0, 0, 'g', 'l', 'y', 'f', 9};
  auto font = zv::engine::MakeFont(spec);
  EXPECT_TRUE(CNtKernel::SendTpdlFont(&printer_, font.get()));
  // The font record goes through the cache and is written once; the file does not and is written
  // on each call. That gives 5, 10, 10 for two calls.
  EXPECT_TRUE(CNtKernel::SendTpdlFont(&printer_, font.get()));
  std::vector<Rec> recs = TakeRecords();
  ASSERT_EQ(Types(recs), (std::vector<BYTE>{5, 10, 10}));
  EXPECT_EQ(recs[0].At<DWORD>(72), 0u);
  EXPECT_NE(recs[0].At<DWORD>(76) & kFontFlagPageSurface, 0u);
  EXPECT_EQ(recs[1].At<DWORD>(12), 88u);
  EXPECT_EQ(recs[1].At<DWORD>(16), spec.fontFile.size());
  // The file starts at +20 and is compared up to the record's end, so no padding may follow its
  // nine bytes.
  EXPECT_EQ(Bytes(recs[1].bytes.begin() + 20, recs[1].bytes.end()), spec.fontFile);

  // Not a PostScript font (or an OpenType one): no file.
  for (FLONG fl : {FLONG{FO_TYPE_TRUETYPE}, FLONG{FO_TYPE_OPENTYPE | FO_POSTSCRIPT}}) {
    // A new uniqueness number keeps the cache from recognising the font. Otherwise the font
    // record, type 5, would be missing from the list below.
    spec.iUniq++;
    spec.flFontType = fl;
    auto other = zv::engine::MakeFont(spec);
    EXPECT_TRUE(CNtKernel::SendTpdlFont(&printer_, other.get()));
    recs = TakeRecords();
    ASSERT_EQ(Types(recs), (std::vector<BYTE>{5, 10}));
    // The type 10 record is still written, as a 20-byte header with length 0, and the call counts
    // as a success. This differs from the PostScript font further down whose file cannot be had:
    // that one gets no such record and returns false.
    EXPECT_EQ(recs[1].bytes.size(), 20u);
    EXPECT_EQ(recs[1].At<DWORD>(16), 0u);
  }

  // A PostScript font without its file: the font record only, false.
  spec.iUniq++;
  spec.flFontType = FO_TYPE_TRUETYPE | FO_POSTSCRIPT;
  spec.fontFile.clear();
  auto missing = zv::engine::MakeFont(spec);
  EXPECT_FALSE(CNtKernel::SendTpdlFont(&printer_, missing.get()));
  EXPECT_EQ(Types(TakeRecords()), (std::vector<BYTE>{5}));
  EXPECT_FALSE(CNtKernel::SendTpdlFont(&printer_, nullptr));
  EXPECT_FALSE(CNtKernel::SendTpdlFont(nullptr, font.get()));
}

// ---- Regions ----------------------------------------------------------------------

TEST_F(ObjectRecordsTest, RegionsAsRectangles) {
  auto trivial = zv::engine::MakeClip({}, 1);
  EXPECT_EQ(CNtKernel::ManageRegion(&printer_, trivial.get()), kRegionIdNone);
  EXPECT_EQ(CNtKernel::ManageRegion(&printer_, nullptr), kRegionIdNone);

  auto one = zv::engine::MakeClip({R(10, 20, 30, 40)}, 500);
  // These wider bounds must not reach the record. A single rectangle is sent in the bounds field
  // at +16 with no rectangle data behind it, so +32 is 0 and the record stays at 48 bytes.
  one->rclBounds = R(0, 0, 100, 100);  // the single rectangle replaces the bounds
  std::vector<RECTL> many;
  for (LONG i = 0; i < 7; ++i) many.push_back(R(i, 2 * i, i + 5, 2 * i + 1));
  auto complex = zv::engine::MakeClip(many, 300);
  // A region's id is the clip's own uniqueness number, not a counter as with bitmaps. Four calls
  // on two clips leave two records.
  EXPECT_EQ(CNtKernel::ManageRegion(&printer_, one.get()), 500u);
  EXPECT_EQ(CNtKernel::ManageRegion(&printer_, complex.get()), 300u);
  EXPECT_EQ(CNtKernel::ManageRegion(&printer_, one.get()), 500u);
  EXPECT_EQ(CNtKernel::ManageRegion(&printer_, complex.get()), 300u);

  std::vector<Rec> recs = TakeRecords();
  ASSERT_EQ(Types(recs), (std::vector<BYTE>{6, 6}));
  EXPECT_EQ(recs[0].bytes.size(), 48u);
  EXPECT_EQ(recs[0].At<DWORD>(12), 500u);
  EXPECT_EQ(recs[0].At<RECTL>(16).top, 20);
  EXPECT_EQ(recs[0].At<RECTL>(16).right, 30);
  EXPECT_EQ(recs[0].At<DWORD>(32), 0u);
  EXPECT_EQ(recs[0].At<DWORD>(40), kPathOptionsBase);
  EXPECT_EQ(recs[0].At<DWORD>(44), kRegionFormRects);
  // Seven rectangles of 16 bytes follow the 48-byte header. The last one is R(6, 12, 11, 13),
  // which is why the bounds checked below end at 11 on the right.
  EXPECT_EQ(recs[1].At<DWORD>(32), 7u * 16);
  EXPECT_EQ(recs[1].bytes.size(), 48u + 7 * 16);
  EXPECT_EQ(recs[1].At<RECTL>(16).right, 11);  // the bounds stay
  for (size_t i = 0; i < many.size(); ++i) EXPECT_EQ(recs[1].At<RECTL>(48 + 16 * i).top, many[i].top);

  // Clips without a uniqueness number are sent every time, numbered down.
  auto anonymous = zv::engine::MakeClip({R(1, 1, 2, 2), R(3, 3, 4, 4)}, 0);
  // With number 0 there is nothing to recognise the clip by, so the same object gets a new id and
  // a new record on each call.
  EXPECT_EQ(CNtKernel::ManageRegion(&printer_, anonymous.get()), static_cast<ULONG>(-2));
  EXPECT_EQ(CNtKernel::ManageRegion(&printer_, anonymous.get()), static_cast<ULONG>(-3));
  recs = TakeRecords();
  ASSERT_EQ(Types(recs), (std::vector<BYTE>{6, 6}));
  EXPECT_EQ(recs[1].At<DWORD>(12), static_cast<DWORD>(-3));
}

TEST_F(ObjectRecordsTest, ComplexRegionAsPathWhenThePdlTakesPaths) {
  const std::vector<zv::engine::PathRun> path = {
      {PD_BEGINSUBPATH | PD_RESETSTYLE, {{0, 0}, {160, 0}}},
      {PD_BEZIERS, {{160, 16}, {160, 32}, {160, 48}}},
      {PD_ENDSUBPATH | PD_CLOSEFIGURE, {{0, 48}}},
  };
  auto clip = zv::engine::MakeClip({R(0, 0, 10, 1), R(0, 1, 5, 3)}, 600, path);
  // Sets the DWORD at byte 92 of the setup to 1, which selects the path form. The next test clears
  // the same four bytes to return to rectangles.
  std::memcpy(reinterpret_cast<BYTE*>(&printer_.m_setup) + 92, "\x01\0\0\0", 4);
  EXPECT_EQ(CNtKernel::ManageRegion(&printer_, clip.get()), 600u);
  // The path obtained from the clip has to be given back before ManageRegion returns.
  EXPECT_EQ(zv::engine::PathCount(), 0u);
  std::vector<Rec> recs = TakeRecords();
  ASSERT_EQ(recs.size(), 1u);
  const Rec& r = recs[0];
  EXPECT_EQ(r.At<DWORD>(44), kRegionFormPath);
  EXPECT_EQ(r.At<DWORD>(36), 3u);  // as the path reports it
  const DWORD expectFlags[] = {kSubpathBegin | kSubpathResetStyle, kSubpathBezier,
                               kSubpathEnd | kSubpathCloseFigure | kSubpathLast};
  size_t at = 48;
  // Each run is a flag DWORD, a point count and 8 bytes per point. The runs here have 2, 3 and 1
  // points, so they take 24 + 32 + 16 = 72 bytes, the value expected at +32. The final run also
  // carries kSubpathLast, which none of the path's own flags supplies.
  for (size_t i = 0; i < path.size(); ++i) {
    EXPECT_EQ(r.At<DWORD>(at), expectFlags[i]) << i;
    ASSERT_EQ(r.At<DWORD>(at + 4), path[i].points.size());
    EXPECT_EQ(r.At<POINTFIX>(at + 8).x, path[i].points[0].x);
    at += 8 + 8 * path[i].points.size();
  }
  EXPECT_EQ(r.bytes.size(), at);
  EXPECT_EQ(r.At<DWORD>(32), at - 48);

  // pdMain can insist on rectangles.
  const DWORD noPath = 0x10000000;
  std::memcpy(main_.data() + 16, &noPath, 4);
  // Clip 600 is already in the cache. Without the reset the call would return its id and write
  // nothing, and the changed form could not be seen.
  printer_.m_pCache->Reset();
  EXPECT_EQ(CNtKernel::ManageRegion(&printer_, clip.get()), 600u);
  recs = TakeRecords();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].At<DWORD>(44), kRegionFormRects);
  EXPECT_EQ(recs[0].At<DWORD>(32), 32u);
}

TEST_F(ObjectRecordsTest, RegionThatCouldNotBeSentIsNotCached) {
  auto clip = zv::engine::MakeClip({R(0, 0, 10, 1), R(0, 1, 5, 3)}, 700);
  // The same clip's public part, which the engine never made: it gets no
  // path.
  CLIPOBJ foreign = *clip;
  // Both failures use number 700, the copy having taken it over from the clip. Had either one been
  // remembered, the last call would return 700 without writing the record that is expected there.
  printer_.m_pMain = nullptr;
  EXPECT_EQ(CNtKernel::ManageRegion(&printer_, clip.get()), kRegionIdNone);
  printer_.m_pMain = reinterpret_cast<PrivateBlockHeader*>(main_.data());
  std::memcpy(reinterpret_cast<BYTE*>(&printer_.m_setup) + 92, "\x01\0\0\0", 4);
  EXPECT_EQ(CNtKernel::ManageRegion(&printer_, &foreign), kRegionIdNone);  // path form, no path
  EXPECT_TRUE(TakeRecords().empty());
  std::memset(reinterpret_cast<BYTE*>(&printer_.m_setup) + 92, 0, 4);
  EXPECT_EQ(CNtKernel::ManageRegion(&printer_, clip.get()), 700u);
  EXPECT_EQ(Types(TakeRecords()), (std::vector<BYTE>{6}));
}

// ---- Brushes -----------------------------------------------------------------------

int g_realized = 0;
// Realizes a brush by storing its id in the first ULONG of the realization, which is where
// GetBrushId finds it. Hatch 99 plays a brush that cannot be realized. g_realized counts the
// calls, refused ones included, so a test can tell a reused realization from a new one.
BOOL RealizeWithId(BRUSHOBJ* pbo, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG iHatch) {
  ++g_realized;
  if (iHatch == 99) return FALSE;
  auto* p = static_cast<ULONG*>(BRUSHOBJ_pvAllocRbrush(pbo, 24));
  if (!p) return FALSE;
  p[0] = kBrushIdFirstRealized + iHatch;
  return TRUE;
}

TEST_F(ObjectRecordsTest, BrushIds) {
  EXPECT_EQ(printer_.GetBrushId(nullptr, nullptr), 0u);
  zv::engine::BrushSpec solidSpec;
  solidSpec.iSolidColor = 0x123456;
  auto solid = zv::engine::MakeBrush(solidSpec);
  // A solid brush needs no realization: its colour is the id.
  EXPECT_EQ(printer_.GetBrushId(solid.get(), nullptr), 0x123456u);

  g_realized = 0;
  zv::engine::BrushSpec spec;
  spec.pfnRealize = &RealizeWithId;
  spec.iHatch = 3;
  auto pattern = zv::engine::MakeBrush(spec);
  EXPECT_EQ(printer_.GetBrushId(pattern.get(), nullptr), kBrushIdFirstRealized + 3);
  EXPECT_EQ(printer_.GetBrushId(pattern.get(), nullptr), kBrushIdFirstRealized + 3);
  // The second call has to reuse the realization kept with the brush object.
  EXPECT_EQ(g_realized, 1);

  spec.iHatch = 99;
  auto refused = zv::engine::MakeBrush(spec);
  EXPECT_EQ(printer_.GetBrushId(refused.get(), nullptr), kBrushIdNone);
  BRUSHOBJ stranger{};
  // 0xFFFFFFFF marks a brush as not solid. As the engine did not make this one, no realization can
  // be had for it, and the id is kBrushIdNone.
  stranger.iSolidColor = 0xFFFFFFFF;
  EXPECT_EQ(printer_.GetBrushId(&stranger, nullptr), kBrushIdNone);
  // Without a user driver colours pass unchanged.
  EXPECT_EQ(printer_.AdjustColor(0x00C80000), 0x00C80000u);
}

// ---- The intake walks what the senders wrote --------------------------------------

TEST_F(ObjectRecordsTest, IntakeWalksTheObjectRecords) {
  // The bits alone exceed one block, so the first block ends in the middle of them. The records
  // add up to 150064 bytes for the bitmap, 140 for the font, 5020 for its file and 112 for the
  // region, which makes two blocks.
  bits_.assign(150000, 3);
  SURFOBJ so = Bitmap(BMF_8BPP, 500, 300, 500, true, 91);
  auto xlo = zv::engine::MakeXlate(Xlate(92, XO_TABLE, {0, 1}));
  printer_.GetSurfaceId(&so, xlo.get(), 1, 0, nullptr);
  zv::engine::FontSpec spec = TrueTypeFont(93);
  spec.flFontType |= FO_POSTSCRIPT;
  spec.fontFile.assign(5000, 0x42);
  auto font = zv::engine::MakeFont(spec);
  CNtKernel::SendTpdlFont(&printer_, font.get());
  auto clip = zv::engine::MakeClip({R(0, 0, 1, 1), R(2, 2, 3, 3), R(4, 4, 5, 5), R(6, 6, 7, 7)}, 94);
  CNtKernel::ManageRegion(&printer_, clip.get());
  printer_.FlushBuffer();
  ASSERT_EQ(sink_.blocks.size(), 2u);

  CUserDriver driver;
  CPrintJob* job = new CPrintJob(nullptr, 2, nullptr);
  ASSERT_TRUE(driver.RegisterJob(job));
  std::vector<BYTE> dropped;
  driver.m_onDroppedRecord = [&dropped](BYTE type, DWORD) { dropped.push_back(type); };
  // The blocks must go in the order they were written, for the same job: the second begins with
  // the rest of the bitmap's bits, which mean something only after the first.
  for (const Bytes& block : sink_.blocks) {
    DWORD written = 0;
    EXPECT_TRUE(driver.ProcessRecords(job, block.data(), static_cast<DWORD>(block.size()), &written, false));
    EXPECT_EQ(written, block.size());
  }
  // The bitmap and the region are the job's objects now; nothing was
  // refused.
  EXPECT_TRUE(dropped.empty());
  const std::vector<Rec> records = Walk(sink_.blocks);
  ASSERT_FALSE(records.empty());
  // The id is read from +12 of the bitmap header, the first record. The region is the last record
  // and has its id at the same place.
  CObjBitmap* pBm = job->FindBitmap(records[0].At<LONG>(12));
  ASSERT_NE(pBm, nullptr);
  EXPECT_EQ(pBm->GetBitmapInfo()->biWidth, 500);
  EXPECT_EQ(pBm->GetBitmapInfo()->biHeight, 300);
  EXPECT_EQ(pBm->GetBitmapInfo()->biBitCount, 8);
  EXPECT_NE(job->DrawingObjects().FindRegionObject(records.back().At<LONG>(12), nullptr), nullptr);
  // Zero means that no record is left half received after the last block.
  EXPECT_EQ(job->PendingType(), 0u);
  // pBm belongs to the job and must not be used after this. The test does not delete the job
  // itself.
  driver.DiscardJob(job);
  EXPECT_EQ(Types(Walk(sink_.blocks)), (std::vector<BYTE>{3, 4, 5, 10, 6}));
}

// ---- Colour adjustment of bitmap bits ------------------------------------------------

// A PDEV whose user driver has a job with a colour list moving (200, 0, 0)
// towards (255, 0, 0).
class AdjustedBitsTest : public rtest::RenderPrinterTest {
 protected:
  // The order matters: the colour list is stored in the printer first, then the printer data is
  // set up, the job is built on that data, and the driver gets the job. The check of
  // IsColorAdjustActive makes sure the list was really taken up, as otherwise the tests would
  // compare unadjusted colours.
  void SetUp() override {
    RenderPrinterTest::SetUp();
    std::vector<BYTE> list(1728, 0);
    // Writes by DWORD index, not by byte. Words that are not set stay zero, among them the other
    // channels of both colours.
    auto put = [&](size_t word, int value) { std::memcpy(list.data() + 4 * word, &value, 4); };
    put(0, 1);                          // set 1
    put(2 + 10, 200);                   // source red
    put(122 + 10, 255);                 // target red
    put(323, 1);                        // one entry
    ASSERT_EQ(SetPrinterDataW(hPrinter, u"ZVColorData2", REG_BINARY, list.data(), static_cast<DWORD>(list.size())),
              static_cast<DWORD>(ERROR_SUCCESS));
    pd_ = std::make_unique<mdtest::CTestPrinterData>();
    ASSERT_TRUE(pd_->Setup(hPrinter, rtest::kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    devmode_ = rtest::BuildDevMode(600, 600, 1, 0);
    pd_->UseDevMode(devmode_);
    PrintJobCreateInfo info{};
    info.hPrinter = hPrinter;
    job_ = new CPrintJob(&info, 2, pd_.get());
    driver_ = new CUserDriver();
    ASSERT_TRUE(driver_->RegisterJob(job_));
    ASSERT_TRUE(driver_->IsColorAdjustActive());
    printer_.m_pUserDriver = driver_;
    printer_.m_dwFlags |= kPrinterFlagDocumentMode;
    printer_.SetBlockSink(&Collector::Sink, &sink_);
    // A global switch that outlives the fixture, so TearDown has to turn it off for the tests that
    // follow.
    g_DocState.bColorAdjust = TRUE;
  }
  // Undoes SetUp from the outside in: the printer lets go of the driver, the driver discards the
  // job before it is deleted, and the printer data goes after the job that was built on it.
  void TearDown() override {
    g_DocState.bColorAdjust = FALSE;
    printer_.m_pUserDriver = nullptr;
    driver_->DiscardJob(job_);
    delete driver_;
    pd_.reset();
    RenderPrinterTest::TearDown();
  }
  // Returns just the bits sent for a surface, without the 20-byte header. It goes round the cache,
  // so the same surface can be sent again after a setting has changed. Anything other than one
  // header and one bits record gives an empty result, which fails the caller's comparison.
  Bytes BitsOf(SURFOBJ* pso, XLATEOBJ* pxlo) {
    sink_.blocks.clear();
    CNtKernel::SendSurface(&printer_, pso, 1, pxlo, 1, 0);
    printer_.FlushBuffer();
    const std::vector<Rec> recs = Walk(sink_.blocks);
    if (recs.size() != 2) return {};
    return Bytes(recs[1].bytes.begin() + 20, recs[1].bytes.end());
  }

  std::unique_ptr<mdtest::CTestPrinterData> pd_;
  std::vector<BYTE> devmode_;
  CPrintJob* job_ = nullptr;
  CUserDriver* driver_ = nullptr;
  CPrinter printer_{nullptr, nullptr, u"Test"};
  Collector sink_;
};

TEST_F(AdjustedBitsTest, PixelsPassThroughTheUserDriversAdjustment) {
  // The colour (190, 10, 0) is near the listed (200, 0, 0) but not equal to it, so red moves by 44
  // instead of the full 55. Green and blue stay as they are.
  EXPECT_EQ(printer_.AdjustColor(0x000ABE), 0x000AEAu);  // red 190 -> 234
  EXPECT_EQ(printer_.AdjustColor(0x123456), 0x123456u);  // no entry near it

  // 24 bpp direct colour (red, green, blue in the surface): blue, green, red.
  Bytes direct = {190, 10, 0, 1, 2, 3, 0, 0};
  SURFOBJ so{};
  so.sizlBitmap = SIZEL{2, 1};
  so.iBitmapFormat = BMF_24BPP;
  so.lDelta = 8;
  so.cjBits = 8;
  so.pvBits = direct.data();
  // Adjustment and byte swap both apply: 190 10 0 becomes 0 10 234. The second pixel is far from
  // the entry and is just swapped.
  EXPECT_EQ(BitsOf(&so, nullptr), (Bytes{0, 10, 234, 3, 2, 1, 0, 0}));

  // 32 bpp top-down with a table: blue, green, red, fourth kept in place.
  Bytes bgrx = {0, 10, 190, 9, 3, 2, 1, 8};
  so.sizlBitmap = SIZEL{2, 1};
  so.iBitmapFormat = BMF_32BPP;
  so.fjBitmap = BMF_TOPDOWN;
  so.pvBits = bgrx.data();
  auto xlo = zv::engine::MakeXlate(Xlate(5, XO_TABLE));
  // Here red is the third byte, so the adjustment has to follow the surface's byte order. The
  // bytes 9 and 8 are not colour and must come through untouched.
  EXPECT_EQ(BitsOf(&so, xlo.get()), (Bytes{0, 10, 234, 9, 3, 2, 1, 8}));

  // Without the flag the bits stay as they are.
  g_DocState.bColorAdjust = FALSE;
  EXPECT_EQ(BitsOf(&so, xlo.get()), bgrx);
}

}  // namespace
