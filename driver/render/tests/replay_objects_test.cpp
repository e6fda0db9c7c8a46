// Object-setup records: bitmaps (header, bits, palette), regions, brushes,
// fonts, glyphs and TrueType fonts become the job's drawing objects; records whose counts, offsets
// or sizes do not fit their length are consumed and make nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/drawing/obj_font.h"
#include "framework/drawing/obj_ttf.h"
#include "replay_test_support.h"

namespace {

using namespace replaytest;

// Builds records byte by byte, feeds them to the replay and inspects the objects the job then
// holds. A table row pairs a record builder with a check and the list of record types that must be
// refused; the parameterized test runs them in that order and also requires that no record is left
// pending. Several refusal rows start from a well-formed record and overwrite one field, so that
// field alone is at fault. The separate tests after the table cover a header that stops the walk,
// bits spread over blocks, reuse of regions and fonts under a page scale.
Bytes Colors(std::initializer_list<BYTE> rgbx) { return Bytes(rgbx); }

// The parentheses select the count-and-value constructor; braces would be taken as a list of
// elements.
Bytes Repeat(size_t n, BYTE v) { return Bytes(n, v); }

// The bitmap is 9 x 3 at one bit a pixel, so a row needs 2 bytes and the whole 6. An outline, if
// asked for, follows the bits directly; otherwise its offset and size stay 0.
Bytes GlyphRecord(DWORD fontId, DWORD hGlyph, BYTE fill, bool outline) {
  JtHdGlyph g{};
  g.dwFontId = fontId;
  g.hGlyph = hGlyph;
  g.ptlOrigin = POINTL{-1, -7};
  g.sizlBitmap = SIZEL{9, 3};
  g.cbBits = 6;  // 2 bytes a row
  Bytes tail(6, fill);
  if (outline) {
    // Offsets count from the start of the record. This one must be taken before the outline is
    // appended, while the tail still ends where the outline begins.
    g.dpOutline = static_cast<DWORD>(sizeof g + tail.size());
    g.cbOutline = 4;
    Append(tail, Bytes{1, 2, 3, 4});
  }
  return Make(g, kJtHdGlyph, tail);
}

Bytes TtfRecord(DWORD id, const Bytes& tables) {
  JtHdTrueTypeFont t{};
  t.dwTrueTypeId = id;
  t.dwSfntVersion = 0x00010000;
  t.dpFaceName = sizeof t;
  Bytes tail = Name(u"Zv Sans");
  // The first table starts right behind the name, so the offset is computed from the tail before
  // the tables join it.
  t.dpFirstTable = static_cast<DWORD>(sizeof t + tail.size());
  Append(tail, tables);
  return Make(t, kJtHdTrueTypeFont, tail);
}

// An entry is 8 bytes of tag and size followed by the data without padding, so the entry after it
// may start at an odd offset.
Bytes TtfTable(DWORD tag, const Bytes& data) {
  Bytes b;
  Append(b, JtHdTrueTypeTable{tag, static_cast<DWORD>(data.size())});
  Append(b, data);
  return b;
}

Bytes TtfChar(DWORD id, DWORD glyph, const Bytes& data) {
  JtHdTrueTypeChar c{};
  c.dwTrueTypeId = id;
  c.dwGlyphIndex = glyph;
  return Make(c, kJtHdTrueTypeChar, data);
}

// A null name becomes a visible text, so a comparison fails with a readable message instead of
// building a string from a null pointer.
std::u16string Text(LPCWSTR p) { return p ? std::u16string(p) : std::u16string(u"(none)"); }

struct ObjectCase {
  const char* name;
  // A function rather than finished bytes, so the records are built when the test runs and not
  // while the table is initialized.
  std::function<Bytes()> records;
  std::function<void(ReplayTest&)> check;
  std::vector<BYTE> dropped;  // record types refused, in order
};

// The fixture already brings in the test base class, so the parameter comes from the interface
// class; TestWithParam would add a second test base.
class ObjectCases : public ReplayTest, public ::testing::WithParamInterface<ObjectCase> {};

TEST_P(ObjectCases, SetUpTheJobsObjects) {
  const ObjectCase& c = GetParam();
  // Feeding succeeds even in the rows that expect refusals: a refused record is passed over and
  // the walk goes on.
  EXPECT_TRUE(Feed(c.records()));
  // A failed ASSERT inside the check returns from that lambda only, so the two expectations below
  // still run.
  c.check(*this);
  EXPECT_EQ(dropped, c.dropped);
  EXPECT_EQ(job->PendingType(), 0u);
}

// Gives null for an unknown id, so rows assert on the result before they read its fields.
const BITMAPINFOHEADER* Header(ReplayTest& t, LONG id) {
  CObjBitmap* b = t.job->FindBitmap(id);
  return b ? b->GetBitmapInfo() : nullptr;
}

const ObjectCase kObjectCases[] = {
    {"RunLengthAndJpegFormats",
     [] { return Stream({BitmapHeader(3, 16, 8, kBitmapFormat4Rle), BitmapHeader(4, 16, 8, kBitmapFormatJpeg)}); },
     [](ReplayTest& t) {
       ASSERT_NE(Header(t, 3), nullptr);
       EXPECT_EQ(Header(t, 3)->biBitCount, 4);
       EXPECT_EQ(Header(t, 3)->biCompression, static_cast<DWORD>(BI_RLE4));
       ASSERT_NE(Header(t, 4), nullptr);
       EXPECT_EQ(Header(t, 4)->biBitCount, 0);
       EXPECT_EQ(Header(t, 4)->biCompression, static_cast<DWORD>(BI_JPEG));
     },
     {}},
    {"ColourTableIsStoredBlueFirst",  // red 10, green 20, blue 30 in the record
     [] {
       // 64 bytes are 16 entries of 4 bytes, the full table of a 4-bit bitmap, which is why the
       // used count is expected to be 16.
       Bytes table = Repeat(64, 0);
       table[0] = 10;
       table[1] = 20;
       table[2] = 30;
       // The fourth byte of an entry must not be carried over: the check wants rgbReserved to be
       // 0.
       table[3] = 99;
       return BitmapHeader(5, 8, 8, kBitmapFormat4Bpp, 0, table);
     },
     [](ReplayTest& t) {
       ASSERT_NE(Header(t, 5), nullptr);
       EXPECT_EQ(Header(t, 5)->biClrUsed, 16u);
       const RGBQUAD q = t.job->FindBitmap(5)->GetColorTable()[0];
       EXPECT_EQ((std::vector<int>{q.rgbBlue, q.rgbGreen, q.rgbRed, q.rgbReserved}), (std::vector<int>{30, 20, 10, 0}));
     },
     {}},
    {"SharedColourTableOfAnotherBitmap",
     [] {
       Bytes table(1024);
       // Entry i gets red = i, so reading entry 255 later proves that the table arrived up to its
       // end.
       for (size_t i = 0; i < 256; ++i) table[i * 4] = static_cast<BYTE>(i);
       // Bitmap 7 brings no table of its own and names bitmap 6 as the source, so 6 has to come
       // first in the stream.
       return Stream({BitmapHeader(6, 8, 8, kBitmapFormat8Bpp, 0, table), BitmapHeader(7, 8, 8, kBitmapFormat24Bpp, 6)});
     },
     [](ReplayTest& t) {
       ASSERT_NE(Header(t, 7), nullptr);
       EXPECT_EQ(Header(t, 7)->biClrUsed, 256u);
       EXPECT_EQ(t.job->FindBitmap(7)->GetColorTable()[255].rgbRed, 255);
     },
     {}},
    {"TableAbove256EntriesIsRefused",
     [] { return BitmapHeader(8, 8, 8, kBitmapFormat8Bpp, 0, Repeat(1028, 1)); },
     [](ReplayTest& t) { EXPECT_EQ(t.job->FindBitmap(8), nullptr); }, {kJtHdBitmapHeader}},
    {"TableOffsetPastTheRecordIsRefused",
     [] {
       Bytes r = BitmapHeader(9, 8, 8, kBitmapFormat8Bpp, 0, Repeat(8, 1));
       // The record holds 8 bytes of table, so an offset of 30000 points far beyond its end.
       const DWORD at = 30000;
       std::memcpy(r.data() + offsetof(JtHdBitmapHeader, dwTable), &at, 4);
       return r;
     },
     [](ReplayTest& t) { EXPECT_EQ(t.job->FindBitmap(9), nullptr); }, {kJtHdBitmapHeader}},
    {"SizesNoBitmapCanHaveAreRefused",
     [] {
       // INT32_MIN has no positive counterpart in 32 bits, so neither a width nor a top-down
       // height can take that value. -INT32_MAX can be negated, and bitmap 17 shows that it is
       // accepted for a JPEG image.
       return Stream({BitmapHeader(13, 8, INT32_MIN, kBitmapFormat24Bpp), BitmapHeader(14, INT32_MIN, 8, kBitmapFormat8Bpp),
                      // 40000 x 40000 at 24 bpp: 4.8 GB of bits, past any bits record's 32-bit count.
                      BitmapHeader(15, 40000, 40000, kBitmapFormat24Bpp),
                      BitmapHeader(16, 40000, -40000, kBitmapFormat1Bpp),
                      BitmapHeader(17, 8, -INT32_MAX, kBitmapFormatJpeg)});
     },
     [](ReplayTest& t) {
       EXPECT_EQ(t.job->FindBitmap(13), nullptr);
       EXPECT_EQ(t.job->FindBitmap(14), nullptr);
       EXPECT_EQ(t.job->FindBitmap(15), nullptr);
       ASSERT_NE(Header(t, 16), nullptr) << "a top-down bitmap of 200 MB is a bitmap";
       EXPECT_EQ(Header(t, 16)->biHeight, -40000);
       // 40000 one-bit pixels take 5000 bytes, already a multiple of 4. The size uses the height
       // without its sign, while biHeight keeps the minus.
       EXPECT_EQ(Header(t, 16)->biSizeImage, 5000u * 40000u);
       ASSERT_NE(Header(t, 17), nullptr) << "a JPEG image's size is its stream's";
     },
     {kJtHdBitmapHeader, kJtHdBitmapHeader, kJtHdBitmapHeader}},
    {"BitsLandInTheBitmap",
     [] {
       Bytes bits(4 * 4 * 3 + 4 * 0);  // 4 x 4 at 24 bpp: rows of 12 bytes
       // Each byte holds its own index, so finding 47 at index 47 shows that the last of the 48
       // bytes arrived in its place.
       for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<BYTE>(i);
       return Stream({BitmapHeader(10, 4, 4, kBitmapFormat24Bpp), BitmapBits(10, bits)});
     },
     [](ReplayTest& t) {
       CObjBitmap* b = t.job->FindBitmap(10);
       ASSERT_NE(b, nullptr);
       ASSERT_NE(b->GetBits(), nullptr);
       EXPECT_EQ(static_cast<const BYTE*>(b->GetBits())[47], 47);
     },
     {}},
    {"BitsWhoseCountDisagreesWithTheLengthAreSkipped",
     [] {
       Bytes r = BitmapBits(11, Repeat(40, 1));
       // The record carries 40 bytes but claims 1000. The region behind it must still be found, so
       // the skip has to follow the record's length and not this count.
       const DWORD cb = 1000;
       std::memcpy(r.data() + offsetof(JtHdBitmapBits, cbBits), &cb, 4);
       return Stream({BitmapHeader(11, 4, 4, kBitmapFormat24Bpp), r, RegionRects(12, Rl(0, 0, 4, 4), {})});
     },
     [](ReplayTest& t) { EXPECT_NE(t.job->DrawingObjects().FindRegionObject(12, nullptr), nullptr); },
     {kJtHdBitmapBits}},
    {"RegionOfRectanglesAndPath",
     [] {
       JtHdRegion h{};
       h.dwRegionId = 21;
       h.rclBounds = Rl(0, 0, 10, 10);
       // The path region is filled in by hand because its data is a path instead of rectangles;
       // cbData must equal the byte count of that path.
       const Bytes path = PathData({{0, 0}, {10, 0}, {10, 10}});
       h.cbData = static_cast<DWORD>(path.size());
       h.cCurves = 1;
       h.dwOptions = kPathOptionsBase;
       h.dwForm = kRegionFormPath;
       return Stream({RegionRects(20, Rl(0, 0, 30, 30), {Rl(0, 0, 10, 30), Rl(20, 0, 30, 30), Rl(10, 10, 20, 20)}),
                      Make(h, kJtHdRegion, path)});
     },
     [](ReplayTest& t) {
       CObjRegion* r = t.job->DrawingObjects().FindRegionObject(20, nullptr);
       ASSERT_NE(r, nullptr);
       EXPECT_EQ(r->GetRectCount(), 3u);
       CObjRegion* p = t.job->DrawingObjects().FindRegionObject(21, nullptr);
       ASSERT_NE(p, nullptr);
       EXPECT_TRUE(p->IsPath());
     },
     {}},
    {"RegionDataPastTheRecordIsRefused",
     [] {
       Bytes r = RegionRects(22, Rl(0, 0, 4, 4), {Rl(0, 0, 1, 1)});
       // 1600 bytes would be 100 rectangles of 16 bytes, while the record holds one.
       const DWORD cb = 1600;
       std::memcpy(r.data() + offsetof(JtHdRegion, cbData), &cb, 4);
       return r;
     },
     [](ReplayTest& t) { EXPECT_EQ(t.job->DrawingObjects().FindRegionObject(22, nullptr), nullptr); },
     {kJtHdRegion}},
    {"HatchAndPatternBrushes",
     [] {
       Bytes bits(32);  // 8 rows of 4 bytes at 1 bpp
       bits[0] = 0x81;
       return Stream({HatchBrush(0x1000001, BITMAP_MAIN, 3, 0x0000FF, 0xFFFFFF),
                      PatternBrush(0x1000002, BITMAP_MAIN, 1, 8, 8, Colors({1, 2, 3, 0, 4, 5, 6, 0}), bits)});
     },
     [](ReplayTest& t) {
       CObjBrush* hatch = t.job->FindBrush(0x1000001, t.job->GetTargetSurface());
       ASSERT_NE(hatch, nullptr);
       EXPECT_EQ(hatch->GetLogBrush()->lbStyle, static_cast<UINT>(BS_HATCHED));
       EXPECT_EQ(hatch->GetLogBrush()->lbHatch, 3u);
       EXPECT_EQ(hatch->GetBackColor(), 0xFFFFFFu);
       CObjBrush* pat = t.job->FindBrush(0x1000002, t.job->GetTargetSurface());
       ASSERT_NE(pat, nullptr);
       ASSERT_NE(pat->GetPatternDIB(), nullptr);
       EXPECT_EQ(pat->GetPatternDIB()->biWidth, 8);
       // Byte 4 is the first byte of the second colour and comes back as 4. Pattern tables keep
       // the record's byte order, unlike bitmap colour tables, where red and blue change places.
       EXPECT_EQ(static_cast<const BYTE*>(pat->GetPatternColorTable())[4], 4);
       EXPECT_EQ(static_cast<const BYTE*>(pat->GetPatternBits())[0], 0x81);
     },
     {}},
    {"PatternSizesThatDoNotFitAreRefused",
     [] {
       Bytes tooManyBits = PatternBrush(0x1000003, BITMAP_MAIN, 1, 8, 8, {}, Repeat(32, 0));
       // Near the top of the 32-bit range, so that adding an offset to it in 32 bits wraps:
       // 0xFFFFFFF0 + 0x20 is 0x10, which would pass a plain comparison with the record length.
       const DWORD cb = 0xFFFFFFF0;
       std::memcpy(tooManyBits.data() + offsetof(JtHdPatternBrush, cbBits), &cb, 4);
       // The other three fail for one reason each: a depth of 64 bits, a table of 1028 / 4 = 257
       // colours, and a hatch style of 9.
       return Stream({tooManyBits, PatternBrush(0x1000004, BITMAP_MAIN, 64, 8, 8, {}, Repeat(32, 0)),
                      PatternBrush(0x1000005, BITMAP_MAIN, 8, 8, 8, Repeat(1028, 0), Repeat(64, 0)),
                      HatchBrush(0x1000007, BITMAP_MAIN, 9, 0, 0)});
     },
     [](ReplayTest& t) {
       for (DWORD id : {0x1000003u, 0x1000004u, 0x1000005u, 0x1000007u})
         EXPECT_EQ(t.job->FindBrush(id, t.job->GetTargetSurface()), nullptr);
     },
     {kJtHdBrush, kJtHdBrush, kJtHdBrush, kJtHdBrush}},
    {"PatternLargerThanItsBitsTakesWhatTheRecordHolds",
     [] { return PatternBrush(0x1000006, BITMAP_MAIN, 8, 16, 16, {}, Repeat(10, 0x33)); },
     [](ReplayTest& t) {
       CObjBrush* pat = t.job->FindBrush(0x1000006, t.job->GetTargetSurface());
       ASSERT_NE(pat, nullptr);
       const BYTE* bits = static_cast<const BYTE*>(pat->GetPatternBits());
       // The pattern needs 16 * 16 = 256 bytes and the record has 10. Bytes 0 to 9 are copied, and
       // what follows must read as zero and not as leftover memory.
       EXPECT_EQ(bits[9], 0x33);
       EXPECT_EQ(bits[10], 0);
     },
     {}},
    {"PaletteRecord",
     [] {
       JtHdPalette h{};
       h.dwBitmapId = 30;
       h.cEntries = 2;
       JtHdPalette big = h;
       // 300 entries exceed the 256 an 8-bit bitmap can index. The 1200 bytes behind it match that
       // count, so the count itself is what gets refused.
       big.cEntries = 300;
       return Stream({BitmapHeader(30, 4, 4, kBitmapFormat8Bpp), Make(h, kJtHdPalette, Colors({1, 2, 3, 0, 7, 8, 9, 0})),
                      Make(big, kJtHdPalette, Repeat(1200, 0))});
     },
     [](ReplayTest& t) {
       ASSERT_NE(Header(t, 30), nullptr);
       // The used count is still 2 after the refused palette, so that record changed nothing
       // before it was dropped.
       EXPECT_EQ(Header(t, 30)->biClrUsed, 2u);
       EXPECT_EQ(t.job->FindBitmap(30)->GetColorTable()[1].rgbBlue, 9);
       EXPECT_EQ(t.job->FindBitmap(30)->GetColorTable()[1].rgbRed, 7);
     },
     {kJtHdPalette}},
    {"FontRecordFillsTheDescriptionAndASecondOfTheSameIdReplacesIt",
     [] {
       // Record flag bits 0, 4, 7 and 14: device, italic, simulated bold,
       // glyph-index text.
       return Stream({TtfRecord(9, {}), FontRecord(7, 400, 0x1, u"First", u"First", u"Regular"),
                      FontRecord(7, 700, (1u << 0) | (1u << 4) | (1u << 7) | (1u << 14), u"Zv Sans Bold",
                                 u"Zv Sans", u"Regular", 9)});
     },
     [](ReplayTest& t) {
       // Two records with id 7 leave one font: a later font record wins, whereas for glyphs and
       // TrueType fonts the first one stays.
       EXPECT_EQ(t.job->DrawingObjects().FontCount(), 1u);
       CObjFont* f = t.job->FindFontObject(7);
       ASSERT_NE(f, nullptr);
       const FontDescription* d = f->GetFontInfo();
       EXPECT_EQ(d->lWeight, 700);
       EXPECT_EQ(d->lUnitsPerEm, 2048);
       EXPECT_EQ(d->lAverageWidth, 41);
       EXPECT_EQ(d->bCharSet, 0xEE);
       EXPECT_EQ(d->bPitchAndFamily, 0x22);
       EXPECT_EQ(d->dwTtfId, 9u);
       // kFontWideName answers to none of the four record bits; the row with record flags 0 gets
       // it as well.
       EXPECT_EQ(d->dwFlags, kFontDevice | kFontItalic | kFontSimulatedBold | kFontGlyphIndexText | kFontWideName);
       // "Regular" above weight 400 with a face other than the family: the
       // family name becomes the face name.
       EXPECT_EQ(Text(d->pszFaceName), u"Zv Sans Bold");
       EXPECT_EQ(Text(d->pszFamilyName), u"Zv Sans Bold");
       EXPECT_EQ(Text(d->pszStyleName), u"Regular");
       EXPECT_EQ(d->pszUniqueName, nullptr);
       EXPECT_EQ(f->GetTtfObject(), t.job->FindTtfObject(9));
       // Needed beside the line above, which would also hold if both sides were null. The TrueType
       // record with id 9 precedes the font that refers to it.
       EXPECT_NE(f->GetTtfObject(), nullptr);
     },
     {}},
    {"AFontDownloadQueuedForAReplacedFontGoesWithItsSuccessor",
     [] {
       JtHdFontDownload dl{};
       dl.dwFontId = 7;
       dl.cbFile = 4;
       return Stream({FontRecord(7, 400, 0, u"A", u"A", u"Regular"), Make(dl, kJtHdFontDownload, Bytes{1, 2, 3, 4}),
                      FontRecord(7, 700, 0, u"B", u"B", u"Bold")});
     },
     [](ReplayTest& t) {
       ASSERT_EQ(t.job->QueuedFontDownloads().size(), 1u);
       ASSERT_NE(t.job->FindFontObject(7), nullptr);
       // The download was queued while the first font existed. Its event must be pointed at the
       // new font when that one is replaced, or it would keep the address of a font the job no
       // longer holds.
       EXPECT_EQ(t.job->QueuedFontDownloads()[0]->event.pFont, t.job->FindFontObject(7));
       EXPECT_EQ(t.job->FindFontObject(7)->GetFontInfo()->lWeight, 700);
     },
     {}},
    {"RegularAtWeight400KeepsTheFamilyName",
     [] { return FontRecord(8, 400, 0, u"Zv Sans Book", u"Zv Sans", u"Regular"); },
     [](ReplayTest& t) {
       ASSERT_NE(t.job->FindFontObject(8), nullptr);
       // The counterpart of the row with weight 700: at exactly 400 the family name stays,
       // although the face name differs here too.
       EXPECT_EQ(Text(t.job->FindFontObject(8)->GetFontInfo()->pszFamilyName), u"Zv Sans");
       EXPECT_EQ(t.job->FindFontObject(8)->GetFontInfo()->dwFlags, kFontWideName);
     },
     {}},
    {"FontNameWithoutItsEndIsRefused",
     [] {
       Bytes rec = FontRecord(4, 400, 0, u"Face", u"Family", u"Style");
       rec.resize(rec.size() - 2);  // the style name loses its terminating zero
       // The length is lowered with the cut, so the record still matches the bytes fed and the
       // unterminated name is its one defect.
       reinterpret_cast<JtHdRecord*>(rec.data())->dwLength = static_cast<DWORD>(rec.size());
       return Stream({rec});
     },
     [](ReplayTest& t) { EXPECT_EQ(t.job->FindFontObject(4), nullptr); }, {kJtHdFont}},
    {"GlyphRecordsMakeOneGlyphEachFontAndHandle",
     [] {
       // Font id and handle together identify a glyph: the second record repeats (5, 'A') and is
       // ignored, while (6, 'A') makes a glyph of its own.
       return Stream({GlyphRecord(5, 'A', 0xAA, true), GlyphRecord(5, 'A', 0x55, false), GlyphRecord(6, 'A', 0x0F, false)});
     },
     [](ReplayTest& t) {
       CObjGlyph* g = t.job->FindGlyphObject(5, 'A');
       ASSERT_NE(g, nullptr);
       EXPECT_EQ(g->GetGlyphHeader(0)->lOriginY, -7);
       EXPECT_EQ(g->GetGlyphHeader(0)->dwWidth, 9u);
       EXPECT_EQ(g->GetBitsSize(false), 6u);
       EXPECT_EQ(g->GetGlyphBits(0)[5], 0xAA) << "the second record of that glyph changed nothing";
       ASSERT_EQ(g->GetOutlineSize(), 4u);
       EXPECT_EQ(g->GetOutlineData()[3], 4);
       ASSERT_NE(t.job->FindGlyphObject(6, 'A'), nullptr);
       EXPECT_EQ(t.job->FindGlyphObject(6, 'A')->GetGlyphBits(0)[0], 0x0F);
     },
     {}},
    {"GlyphOutlineOverlappingTheFixedPartIsRefused",
     [] {
       Bytes rec = GlyphRecord(5, 'B', 0xAA, true);
       // Offset 8 still lies within the record, so a check against the end alone would accept it;
       // the lower bound, the end of the fixed part, has to catch it.
       reinterpret_cast<JtHdGlyph*>(rec.data())->dpOutline = 8;
       return Stream({rec});
     },
     [](ReplayTest& t) { EXPECT_EQ(t.job->FindGlyphObject(5, 'B'), nullptr); }, {kJtHdGlyph}},
    {"TrueTypeFontTablesAndCharacters",
     [] {
       // With sizes 54, 3 and 5 the second entry starts 62 bytes after the first and the third at
       // 62 + 8 + 3 = 73, an odd offset. A reader that rounds up to 4 would lose its place.
       Bytes tables = TtfTable(0x64616568, Bytes(54, 1));  // three unpadded tables
       Append(tables, TtfTable(0x78746D68, Bytes(3, 2)));
       Append(tables, TtfTable(0x70616D63, Bytes(5, 3)));
       return Stream({TtfRecord(11, tables), TtfRecord(11, TtfTable(0x64616568, Bytes(54, 9))),
                      TtfChar(11, 36, Bytes(10, 0x24)), TtfChar(11, 36, Bytes(12, 0x99)), TtfChar(12, 37, Bytes(4, 1))});
     },
     [](ReplayTest& t) {
       CObjTtf* ttf = t.job->FindTtfObject(11);
       ASSERT_NE(ttf, nullptr);
       EXPECT_EQ(Text(ttf->GetName()), u"Zv Sans");
       EXPECT_EQ(ttf->GetVersion(), 0x00010000u);
       EXPECT_EQ(ttf->GetTableCount(), 3u) << "the second record of that font changed nothing";
       DWORD cb = 0;
       const BYTE* cmap = ttf->FindTable(0x70616D63, &cb);
       ASSERT_NE(cmap, nullptr);
       EXPECT_EQ(cb, 5u);
       EXPECT_EQ(cmap[4], 3);
       const BYTE* glyph = ttf->FindGlyph(36, &cb);
       ASSERT_NE(glyph, nullptr);
       EXPECT_EQ(cb, 10u) << "a character the font holds changes nothing";
       EXPECT_EQ(glyph[0], 0x24);
       // The character for font 12 makes no object, yet this row's refused list is empty: an
       // unknown font id is not reported as a refusal.
       EXPECT_EQ(t.job->FindTtfObject(12), nullptr) << "a character of an unknown font is dropped";
     },
     {}},
    {"TrueTypeTableRunningPastTheRecordIsRefused",
     [] {
       Bytes tables = TtfTable(0x64616568, Bytes(54, 1));
       Bytes cut = TtfTable(0x78746D68, Bytes(100, 2));
       // The first table is complete, so this row also shows that one bad entry discards the whole
       // font and not just that table.
       cut.resize(20);  // the entry says 100 bytes, the record holds 12
       Append(tables, cut);
       return Stream({TtfRecord(13, tables)});
     },
     [](ReplayTest& t) { EXPECT_EQ(t.job->FindTtfObject(13), nullptr); }, {kJtHdTrueTypeFont}},
    {"FontGlyphAndTrueTypeRecordsThatRunPastThemselves",
     [] {
       JtHdFont font{};
       font.dpFaceName = 200;
       JtHdGlyph glyph{};
       glyph.cbBits = 100;
       JtHdTrueTypeFont ttf{};
       ttf.dpFaceName = sizeof ttf;
       ttf.dpFirstTable = sizeof ttf + 4;
       // These 4 bytes are the name "a" with its terminating zero. The name is therefore valid,
       // and the refusal comes from the table that claims 500 bytes.
       Bytes ttfTail = {'a', 0, 0, 0};
       Append(ttfTail, JtHdTrueTypeTable{0x676C7966, 500});
       // The last record is a bare record header typed as a TrueType character, too short for the
       // fields that type requires.
       return Stream({Make(font, kJtHdFont, Repeat(8, 0)), Make(glyph, kJtHdGlyph, Repeat(4, 0)),
                      Make(ttf, kJtHdTrueTypeFont, ttfTail), Make(JtHdRecord{}, kJtHdTrueTypeChar)});
     },
     [](ReplayTest&) {}, {kJtHdFont, kJtHdGlyph, kJtHdTrueTypeFont, kJtHdTrueTypeChar}},
};

INSTANTIATE_TEST_SUITE_P(Records, ObjectCases, ::testing::ValuesIn(kObjectCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReplayTest, BitmapHeaderForThePageSurfaceStopsTheWalk) {
  // Unlike a refused record, which is skipped, a header that names the page surface makes feeding
  // itself fail.
  EXPECT_FALSE(Feed(BitmapHeader(BITMAP_MAIN, 8, 8, kBitmapFormat24Bpp)));
}

// 300,000 bytes of bits for a 1000 x 100 24-bpp bitmap arrive over blocks;
// 310,000 declared: 300,000 stored, all consumed, the next record read.
TEST_F(ReplayTest, LargeBitsStreamOverBlocksAndExtraBytesAreDropped) {
  for (DWORD declared : {300000u, 310000u}) {
    SCOPED_TRACE(declared);
    Bytes bits(declared);
    // A period of 251 does not line up with power-of-two sizes: data stored 256 bytes off would
    // differ by 5 modulo 251 and be noticed.
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<BYTE>(i % 251);
    const Bytes stream = Stream({BitmapHeader(60, 1000, 100, kBitmapFormat24Bpp), BitmapBits(60, bits),
                                 RegionRects(61, Rl(0, 0, 1, 1), {})});
    // The stream is cut at block borders without regard to where records end, so the job has to
    // carry a half-read bits record from one call to the next.
    for (size_t at = 0; at < stream.size(); at += kJtHdBlockSize) {
      const size_t n = std::min<size_t>(kJtHdBlockSize, stream.size() - at);
      ASSERT_TRUE(Feed(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                             stream.begin() + static_cast<std::ptrdiff_t>(at + n))));
    }
    CObjBitmap* b = job->FindBitmap(60);
    ASSERT_NE(b, nullptr);
    const BYTE* stored = static_cast<const BYTE*>(b->GetBits());
    ASSERT_NE(stored, nullptr);
    // Index 299999 is the last byte the bitmap can hold. It must be right in both rounds, with or
    // without the 10,000 extra bytes.
    EXPECT_EQ(stored[299999], static_cast<BYTE>(299999 % 251));
    EXPECT_EQ(stored[150000], static_cast<BYTE>(150000 % 251));
    EXPECT_NE(job->DrawingObjects().FindRegionObject(61, nullptr), nullptr);
    EXPECT_EQ(job->PendingType(), 0u);
    // Bitmap 60 is removed so that the next round's header creates it afresh instead of meeting
    // the one filled here.
    job->DrawingObjects().RemoveDrawObject(b);
  }
}

TEST_F(ReplayTest, The129thRegionReusesTheLeastRecentlyUsedOne) {
  Bytes stream;
  // No region is looked up until all 129 are fed, so the least recently used one is the first,
  // 1001. Losing it and keeping 1002 shows that room was made for one region and no more.
  for (DWORD id = 1; id <= 129; ++id) Append(stream, Stream({RegionRects(1000 + id, Rl(0, 0, 1, 1), {})}));
  ASSERT_TRUE(Feed(stream));
  EXPECT_EQ(job->DrawingObjects().FindRegionObject(1001, nullptr), nullptr);
  EXPECT_NE(job->DrawingObjects().FindRegionObject(1002, nullptr), nullptr);
  EXPECT_NE(job->DrawingObjects().FindRegionObject(1129, nullptr), nullptr);
}

}  // namespace

namespace {

using namespace replaytest;

// Under a scaling page transform only a font drawn on the page surface
// (record flag bit 2) takes the scale into its transform.
TEST_F(ReplayTest, FontOnThePageSurfaceTakesThePageScale) {
  // The transform has to be set before the records are fed, because the scale goes into a font
  // while its record is replayed.
  SetTransform(kPageTransformScale, 0.5f, 0, 0);
  ASSERT_TRUE(Feed(Stream({FontRecord(1, 400, 1u << 2, u"A", u"A", u"Regular"),
                           FontRecord(2, 400, 0, u"A", u"A", u"Regular")})));
  ASSERT_NE(job->FindFontObject(1), nullptr);
  ASSERT_NE(job->FindFontObject(2), nullptr);
  // Font 2 shows the record's unscaled eM11 of 2.0; font 1 gets 2.0 * 0.5 = 1.0.
  EXPECT_FLOAT_EQ(job->FindFontObject(1)->GetFontInfo()->xform.eM11, 1.0f);
  EXPECT_FLOAT_EQ(job->FindFontObject(1)->GetFontInfo()->xform.eM22, 1.5f);
  EXPECT_FLOAT_EQ(job->FindFontObject(2)->GetFontInfo()->xform.eM11, 2.0f);
  // The flag has to agree with the matrix: set where the page scale was taken in, clear where it
  // was not.
  EXPECT_NE(job->FindFontObject(1)->GetFontInfo()->dwFlags & kFontXformScales, 0u);
  EXPECT_EQ(job->FindFontObject(2)->GetFontInfo()->dwFlags & kFontXformScales, 0u);
}

}  // namespace
