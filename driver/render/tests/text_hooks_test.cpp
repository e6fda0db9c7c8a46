// The text hooks: the records a text call leaves (glyph bitmaps, the
// TrueType font with its table list per PDL class, TrueType glyphs with their
// components, the font and the text record), checked field by field against
// the installed Liberation Sans and IPAGothic files; once-a-page sending;
// the blank-page rule; the bitmap path of GDI mode and clipped PCL5 text.
//
// Expected glyph indexes, lengths and metrics were read once from the font
// files with a separate table reader; a font package change that moves them
// fails here for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "platform/wingdi.h"
#include "platform/devmode.h"
#include "record_capture_test_support.h"
#include "render/cache.h"

namespace {

using namespace rcap;

// The table offsets, glyph indexes and metrics expected below hold for the installed files at
// these two paths. Tests that index into the file bytes assert the file size first.
constexpr char kLiberationSans[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr char kIpaGothic[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
// The engine's unique number for the test font. It comes back at offset 12 of glyph records, 16 of
// font records and 36 of text records.
constexpr ULONG kFontUniq = 0x4411;
constexpr ULONG kRed = 0x0000FF;
constexpr ULONG kWhite = 0xFFFFFF;
// Byte offsets into the raw printer setup, written through a byte pointer by SetGdiMode and
// SetPdl. GDI mode is bit 0 of the byte at 48, and the PDL class is the whole byte at 193.
constexpr size_t kSetupGdiFlags = 48;
constexpr size_t kSetupPdlClass = 193;

// A file that can't be opened gives an empty buffer, not an error, so a caller that reads at fixed
// offsets has to check the size before it does.
Bytes ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies the four characters as they lie in memory, so the value equals a DWORD read from a record
// holding the tag in file order. The array reference admits just four-character literals with
// their terminator.
DWORD Tag(const char (&t)[5]) {
  DWORD v;
  std::memcpy(&v, t, 4);
  return v;
}

// A table as the font file holds it: tag, file offset, length.
struct Table {
  // Has to point to a literal of exactly four characters, such as "cvt " with its space, because
  // ExpectTables casts it to a five-character array.
  const char* tag;
  DWORD offset;
  DWORD length;
};
// The tables of LiberationSans-Regular.ttf.
constexpr Table kLsCvt{"cvt ", 15400, 648}, kLsFpgm{"fpgm", 12592, 1972}, kLsHead{"head", 316, 54},
    kLsMaxp{"maxp", 408, 32}, kLsPrep{"prep", 14564, 835}, kLsHhea{"hhea", 372, 36}, kLsHmtx{"hmtx", 536, 10480},
    kLsOs2{"OS/2", 440, 96}, kLsName{"name", 301356, 2952}, kLsPost{"post", 304308, 27021},
    kLsCmap{"cmap", 11016, 1574}, kLsLoca{"loca", 16048, 10484};
// The tables of ipag.ttf that the PCL XL list names.
constexpr Table kIpCvt{"cvt ", 240116, 162}, kIpFpgm{"fpgm", 240280, 113}, kIpHead{"head", 5959844, 54},
    kIpMaxp{"maxp", 6061452, 32}, kIpPrep{"prep", 6184384, 10}, kIpVhea{"vhea", 6184396, 36},
    kIpVmtx{"vmtx", 6184432, 50910}, kIpHhea{"hhea", 5959900, 36}, kIpHmtx{"hmtx", 5959936, 50600},
    kIpOs2{"OS/2", 3852, 96}, kIpName{"name", 6061484, 2446};

// One glyph of a string: its engine bits (cx x cy, rows of whole bytes).
struct GlyphSpec {
  WCHAR ch;
  LONG cx, cy;
  // Offset from the glyph's position to the top left of its bitmap. With pos (100, 250) and origin
  // (1, -3) the bitmap starts at (101, 247).
  POINTL origin;
  POINTL pos;
};

// A string the way the engine hands it to the hook, with every glyph's bits.
class TextObject {
 public:
  // Builds the bit buffers first, then the definitions that point to them, then the positions that
  // point to the definitions. str_ ends up holding raw pointers into the members, so the object
  // has to outlive the hook call, and a copy would still point into its source.
  TextObject(const std::vector<GlyphSpec>& glyphs, FLONG flAccel = 0, ULONG ulCharInc = 0) {
    for (const GlyphSpec& g : glyphs) {
      // Rows are packed to whole bytes without further padding: 10 pixels take (10 + 7) / 8 = 2
      // bytes.
      const size_t cbRow = (static_cast<size_t>(g.cx) + 7) / 8;
      auto& store = bits_.emplace_back(sizeof(GLYPHBITS) + cbRow * g.cy, 0);
      auto* pgb = reinterpret_cast<GLYPHBITS*>(store.data());
      pgb->ptlOrigin = g.origin;
      pgb->sizlBitmap = SIZEL{g.cx, g.cy};
      // The high bit makes each byte nonzero, so glyph data can't be mistaken for zero padding,
      // and the character varies the pattern. For 'a' (0x61) the bytes run 0xE1, 0xE2, 0xE3 and so
      // on.
      for (size_t i = 0; i < cbRow * g.cy; ++i) pgb->aj[i] = static_cast<BYTE>(0x80 | (i + g.ch));
      text_.push_back(g.ch);
    }
    // Sized in full before the loop because pos_ stores addresses of the elements; growing the
    // vector later would leave those addresses dangling.
    defs_.resize(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
      defs_[i].pgb = reinterpret_cast<GLYPHBITS*>(bits_[i].data());
      // Handles are just 1, 2, 3 in string order. Glyph indexes such as 43 and 76 expected in the
      // records therefore can't have come from them and must be found through the font file.
      pos_.push_back(GLYPHPOS{static_cast<HGLYPH>(i + 1), &defs_[i], glyphs[i].pos});
    }
    // The terminator has to go in before the data pointer is taken below, since a push may move
    // the buffer. It isn't counted in cGlyphs.
    text_.push_back(0);
    str_.cGlyphs = static_cast<ULONG>(glyphs.size());
    str_.flAccel = flAccel;
    // Nonzero means a fixed advance: the glyphs after the first are placed from this value and not
    // from their own positions.
    str_.ulCharInc = ulCharInc;
    str_.pgp = pos_.data();
    str_.pwszOrg = text_.data();
    // A fixed background rectangle, unrelated to the glyph sizes. Tests find its edges again in
    // the text record, either whole or cut to the clip.
    str_.rclBkGround = R(100, 200, 400, 260);
  }
  STROBJ* get() { return &str_; }
  const GLYPHBITS* Bits(size_t i) const { return reinterpret_cast<const GLYPHBITS*>(bits_[i].data()); }

 private:
  std::vector<Bytes> bits_;
  std::vector<GLYPHDEF> defs_;
  std::vector<GLYPHPOS> pos_;
  std::u16string text_;
  STROBJ str_{};
};

// Gives each character the same 10 x 3 bitmap on baseline 250. With the defaults, glyph i stands
// at x = 100 + 30 * i, so the fourth is at 190.
std::vector<GlyphSpec> Glyphs(const std::u16string& text, LONG x0 = 100, LONG advance = 30) {
  std::vector<GlyphSpec> out;
  LONG x = x0;
  for (char16_t c : text) {
    out.push_back({c, 10, 3, POINTL{1, -3}, POINTL{x, 250}});
    x += advance;
  }
  return out;
}

// Drives DrvTextOut on a device surface of the fixture's printer. The helpers change the printer's
// state in place, so a test that loops over cases has to undo what the previous round left, above
// all the page cache.
class TextHooksTest : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    GiveMainBlock(printer_, main_, 1024);  // reaches the option word at 648
    device_ = DeviceSurface(printer_);
    red_ = zv::engine::MakeBrush({kRed});
    // Starts each test with the page marked blank, so that a test can tell whether the hook
    // cleared the mark.
    g_DocState.bBlankPage = TRUE;
  }
  void TearDown() override {
    // The header pointer may refer to header_, a member of this class that is destroyed before the
    // base class. Clearing it first keeps the base from seeing a dangling pointer.
    printer_.m_pModelHeader = nullptr;
    CaptureTest::TearDown();
  }

  void SetPdl(BYTE pdl) { reinterpret_cast<BYTE*>(&printer_.m_setup)[kSetupPdlClass] = pdl; }
  // Sets the bit and leaves the others alone. Nothing here clears it again, so a loop that mixes
  // modes has to reset m_setup first.
  void SetGdiMode() { reinterpret_cast<BYTE*>(&printer_.m_setup)[kSetupGdiFlags] |= 1; }
  void SetTrueTypeAsBitmap() {
    auto* pdm = static_cast<DEVMODEW*>(std::calloc(1, sizeof(DEVMODEW)));
    pdm->dmSize = sizeof(DEVMODEW);
    pdm->dmTTOption = DMTT_BITMAP;
    printer_.m_pDevMode = pdm;  // freed by the PDEV
  }
  // A model header whose device code (bits 7-14 of the word at 202) is given.
  void SetDeviceCode(DWORD code) {
    // Builds a zeroed 320-byte block whose leading record carries the signature and spans the
    // whole block. A later call refills the same member, which replaces the earlier header.
    header_.assign(320, 0);
    ModelDataRecord rec{};
    rec.wSection = 1;
    rec.dwLength = static_cast<DWORD>(header_.size());
    rec.dwTag = MD_SIGNATURE;
    std::memcpy(header_.data(), &rec, sizeof(rec));
    // Shifts the code to bit 7, so code 20 becomes 0xA00. Codes up to 255 stay within bits 7 to
    // 14. The word is copied in with memcpy because offset 202 isn't aligned for a DWORD.
    const DWORD word = code << 7;
    std::memcpy(header_.data() + 202, &word, 4);
    printer_.m_pModelHeader = reinterpret_cast<const ModelDataRecord*>(header_.data());
  }

  // A null path leaves the font without file data, and the hook then sends no TrueType records for
  // it. Tests use this to look at the other records by themselves. A leading '@' in the face asks
  // for the vertical form.
  std::shared_ptr<FONTOBJ> Font(const char* path, const std::u16string& face, ULONG iUniq = kFontUniq,
                                FLONG flType = FO_TYPE_TRUETYPE) {
    zv::engine::FontSpec spec;
    spec.iUniq = iUniq;
    spec.flFontType = flType;
    spec.metrics.fwdUnitsPerEm = 2048;
    spec.faceName = face;
    spec.familyName = face;
    if (path) spec.fontFile = ReadFile(path);
    return zv::engine::MakeFont(spec);
  }

  // The common call: red text brush, no extra rectangles and no opaque brush. Tests that need
  // either of the last two, or another text color, call DrvTextOut themselves.
  BOOL Text(TextObject& t, FONTOBJ* pfo, CLIPOBJ* pco = nullptr, RECTL* prclOpaque = nullptr) {
    return CNtKernel::DrvTextOut(&device_, t.get(), pfo, pco, nullptr, prclOpaque, red_.get(), nullptr, &org_,
                                 0x0D0D);
  }

  SURFOBJ device_{};
  std::shared_ptr<BRUSHOBJ> red_;
  // The brush origin. Its x value of 3 is looked for at offset 60 of text records and offset 80 of
  // blit records.
  POINTL org_{3, 4};
  Bytes header_;
};

// Records of a type, in order.
std::vector<Rec> OfType(const std::vector<Rec>& recs, BYTE type) {
  // Returns copies. An element taken from the result of a call has to be copied too, since a
  // reference to it would dangle once the temporary vector is gone.
  std::vector<Rec> out;
  for (const Rec& r : recs)
    if (r.type() == type) out.push_back(r);
  return out;
}

// Reads UTF-16 units up to a zero or the end of the record. It knows nothing of the field's
// length, so text without a terminator runs on into the next field.
std::u16string TextAt(const Rec& r, size_t off) {
  std::u16string s;
  for (; off + 2 <= r.bytes.size(); off += 2) {
    const char16_t c = r.At<char16_t>(off);
    if (!c) break;
    s.push_back(c);
  }
  return s;
}

// The TrueType font record carries exactly these tables, with the file's
// bytes.
void ExpectTables(const Rec& r, const Bytes& file, const std::vector<Table>& tables) {
  // The word at 24 gives the start of the list. Each entry is a tag, a length and the data, with
  // no padding between entries, so after 'prep' with its 835 bytes the next entry starts at an odd
  // distance.
  size_t at = r.At<DWORD>(24);
  for (const Table& t : tables) {
    ASSERT_LE(at + 8, r.bytes.size()) << t.tag;
    EXPECT_EQ(r.At<DWORD>(at), Tag(*reinterpret_cast<const char(*)[5]>(t.tag))) << t.tag;
    ASSERT_EQ(r.At<DWORD>(at + 4), t.length) << t.tag;
    EXPECT_EQ(std::memcmp(r.bytes.data() + at + 8, file.data() + t.offset, t.length), 0) << t.tag;
    at += 8 + t.length;
  }
  // Ending exactly at the record's size proves that no further table follows the expected ones.
  EXPECT_EQ(at, r.bytes.size());
}

struct Metrics {
  // Width, height, left, top and advance in font units. For 'H' they are 1144, 1409, 168, 1409 and
  // 1479 on an em of 2048.
  LONG w, h, x, y;
  DWORD adv;
};
void ExpectMetrics(const Rec& text, size_t i, const Metrics& m) {
  const DWORD n = text.At<DWORD>(48);
  // The offset at 84 leads to n two-byte glyph indexes, followed by n metrics of 20 bytes each.
  // With n = 4 and an offset of 128, the metrics start at 136 and the fourth set at 196.
  const size_t at = text.At<DWORD>(84) + 2 * n + 20 * i;
  EXPECT_EQ(text.At<LONG>(at), m.w) << i;
  EXPECT_EQ(text.At<LONG>(at + 4), m.h) << i;
  EXPECT_EQ(text.At<LONG>(at + 8), m.x) << i;
  EXPECT_EQ(text.At<LONG>(at + 12), m.y) << i;
  EXPECT_EQ(text.At<DWORD>(at + 16), m.adv) << i;
}
// Expects a text record that has TrueType data. When the offset at 84 is zero there are no
// indexes, and this would read from the record's start.
std::vector<WORD> GlyphIndexes(const Rec& text) {
  std::vector<WORD> out;
  const DWORD n = text.At<DWORD>(48);
  for (DWORD i = 0; i < n; ++i) out.push_back(text.At<WORD>(text.At<DWORD>(84) + 2 * i));
  return out;
}
// Lists the glyph indexes in the order sent, so a comparison also catches duplicates and a wrong
// order of composites and components.
std::vector<DWORD> TrueTypeGlyphs(const std::vector<Rec>& recs) {
  std::vector<DWORD> out;
  for (const Rec& r : OfType(recs, kJtHdTrueTypeChar)) out.push_back(r.At<DWORD>(16));
  return out;
}

// ---- Liberation Sans on the PDL classes ----------------------------------------------------

struct ClassCase {
  // What one PDL class should produce for the same text. The lists differ in their last tables,
  // and class 7 also sends glyph 0 ahead of the text's own glyphs.
  BYTE pdl;
  std::vector<Table> tables;
  std::vector<DWORD> glyphs;  // TrueType glyph records in order
};

TEST_F(TextHooksTest, LiberationSansRecordsPerPdlClass) {
  const Bytes file = ReadFile(kLiberationSans);
  // The table offsets hold for a file of this size. Without this check a changed or missing font
  // would make ExpectTables compare the wrong bytes or read past the buffer.
  ASSERT_EQ(file.size(), 410712u) << "font package changed";
  const std::vector<ClassCase> cases = {
      {0, {kLsCvt, kLsFpgm, kLsHead, kLsMaxp, kLsPrep, kLsHhea, kLsHmtx, kLsOs2, kLsName}, {43, 76, 36}},
      {3, {kLsCvt, kLsFpgm, kLsHead, kLsMaxp, kLsPrep, kLsHhea, kLsHmtx, kLsOs2, kLsLoca}, {43, 76, 36}},
      {7,
       {kLsCvt, kLsFpgm, kLsHead, kLsMaxp, kLsPrep, kLsHhea, kLsHmtx, kLsOs2, kLsName, kLsPost, kLsCmap, kLsLoca},
       {0, 43, 76, 36}},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.pdl));
    // Fonts and glyphs go out once a page, so without the reset the second class would find them
    // already sent and leave few records. The font's id survives the reset, which is why id 1 is
    // expected in each round.
    printer_.m_pCache->Reset();
    SetPdl(c.pdl);
    auto font = Font(kLiberationSans, u"Liberation Sans");
    TextObject text(Glyphs(u"Hi A"));
    ASSERT_TRUE(Text(text, font.get()));
    const std::vector<Rec> recs = TakeRecords();
    // Glyph bitmaps first, then the TrueType font and its glyphs, the font,
    // the text.
    std::vector<BYTE> expected(4, kJtHdGlyph);
    expected.push_back(kJtHdTrueTypeFont);
    // There is one bitmap record for each of the four characters but no TrueType record for the
    // space, which has no outline. Classes 0 and 3 thus give 10 records and class 7 gives 11.
    expected.insert(expected.end(), c.glyphs.size(), kJtHdTrueTypeChar);
    expected.push_back(kJtHdFont);
    expected.push_back(kJtHdTextOut);
    ASSERT_EQ(Types(recs), expected);

    // A copy and not a reference, because the vector that OfType returns is gone at the end of
    // this statement.
    const Rec tt = OfType(recs, kJtHdTrueTypeFont)[0];
    EXPECT_EQ(tt.At<WORD>(8), kJtHdTrueTypeFont | kJtHdGlyphBits);
    const DWORD id = tt.At<DWORD>(12);
    EXPECT_EQ(id, 1u);  // the first key of the PDEV
    EXPECT_EQ(tt.At<DWORD>(16), kSfntVersionTrueType);
    EXPECT_EQ(tt.At<DWORD>(20), 28u);
    EXPECT_EQ(TextAt(tt, 28), u"Liberation Sans");
    // The name starts at 28 and takes 15 characters and a terminator, 32 bytes in all, so the
    // table list starts at 60.
    EXPECT_EQ(tt.At<DWORD>(24), 28u + 32u);
    ExpectTables(tt, file, c.tables);

    EXPECT_EQ(TrueTypeGlyphs(recs), c.glyphs);
    const std::vector<Rec> chars = OfType(recs, kJtHdTrueTypeChar);
    // Class 7 sends glyph 0 first, which moves 'H' to the second place.
    const Rec& h = chars[c.pdl == 7 ? 1 : 0];
    EXPECT_EQ(h.At<DWORD>(12), id);
    ASSERT_EQ(h.bytes.size(), 20u + 164u);  // 'H' is 164 bytes of 'glyf'
    if (c.pdl == 7) {
      EXPECT_EQ(chars[0].bytes.size(), 20u + 76u);  // glyph 0
    }

    const Rec fontRec = OfType(recs, kJtHdFont)[0];
    EXPECT_EQ(fontRec.At<DWORD>(16), kFontUniq);
    EXPECT_EQ(fontRec.At<DWORD>(72), id);
    const Rec& t = recs.back();
    EXPECT_EQ(t.At<RECTL>(12).left, 100);
    EXPECT_EQ(t.At<RECTL>(12).bottom, 260);
    EXPECT_EQ(t.At<DWORD>(28), kTextOutPositionsFromGlyphs);
    EXPECT_EQ(t.At<DWORD>(32), BITMAP_MAIN);
    EXPECT_EQ(t.At<DWORD>(36), kFontUniq);
    EXPECT_EQ(t.At<DWORD>(40), kRegionIdNone);
    EXPECT_EQ(t.At<DWORD>(44), 0u);
    EXPECT_EQ(t.At<DWORD>(48), 4u);
    EXPECT_EQ(t.At<DWORD>(52), kRed);
    EXPECT_EQ(t.At<DWORD>(56), kBrushIdNone);  // no opaque brush
    EXPECT_EQ(t.At<LONG>(60), 3);
    EXPECT_EQ(t.At<DWORD>(68), 0x0D0Du);
    // The variable parts follow the 88-byte head without gaps: 8 bytes of text up to 96, four
    // positions of 8 bytes up to 128, then 22 bytes a glyph for index and metrics, which ends the
    // record at 216.
    EXPECT_EQ(t.At<DWORD>(72), 88u + 8u);
    // Offset 0 stands for an absent part, here the extra rectangles and, in the next field, the
    // opaque rectangle.
    EXPECT_EQ(t.At<DWORD>(76), 0u);
    EXPECT_EQ(t.At<DWORD>(80), 0u);
    EXPECT_EQ(t.At<DWORD>(84), 96u + 32u);
    EXPECT_EQ(t.bytes.size(), 128u + 4 * 22u);
    // The four characters have no terminator here, so TextAt runs into the first position and also
    // picks up its x of 100 as the letter 'd'. The cut drops it.
    EXPECT_EQ(TextAt(t, 88).substr(0, 4), u"Hi A");
    EXPECT_EQ(t.At<LONG>(96 + 8 * 3), 190);  // x of the fourth glyph
    // The space keeps its index 3 in the text record although no glyph record was sent for it.
    EXPECT_EQ(GlyphIndexes(t), (std::vector<WORD>{43, 76, 3, 36}));
    ExpectMetrics(t, 0, {1144, 1409, 168, 1409, 1479});
    ExpectMetrics(t, 1, {180, 1484, 137, 1484, 455});
    ExpectMetrics(t, 2, {0, 0, 0, 0, 0});  // a space has no outline
    ExpectMetrics(t, 3, {1358, 1409, 4, 1409, 1366});
  }
}

TEST_F(TextHooksTest, GlyphRecordsCarryTheEngineBits) {
  auto font = Font(kLiberationSans, u"Liberation Sans");
  TextObject text(Glyphs(u"aba"));
  ASSERT_TRUE(Text(text, font.get()));
  const std::vector<Rec> glyphs = OfType(Records(), kJtHdGlyph);
  ASSERT_EQ(glyphs.size(), 2u);  // 'a' once
  const Rec& g = glyphs[0];
  EXPECT_EQ(g.At<WORD>(8), kJtHdGlyph | kJtHdGlyphBits);
  EXPECT_EQ(g.At<DWORD>(12), kFontUniq);
  // Glyph bitmaps are keyed by the font's unique number and the character code, not by the
  // TrueType glyph index.
  EXPECT_EQ(g.At<DWORD>(16), DWORD{u'a'});
  EXPECT_EQ(g.At<LONG>(20), 1);
  EXPECT_EQ(g.At<LONG>(24), -3);
  EXPECT_EQ(g.At<LONG>(28), 10);
  EXPECT_EQ(g.At<LONG>(32), 3);
  EXPECT_EQ(g.At<DWORD>(36), 6u);  // 2 bytes a row, 3 rows
  EXPECT_EQ(g.At<DWORD>(40), 0u);
  EXPECT_EQ(g.At<DWORD>(44), 0u);
  ASSERT_EQ(g.bytes.size(), 48u + 6u);
  // The bits follow the 48-byte head in the engine's own packing, two bytes a row and not padded
  // to four as in bitmap records.
  EXPECT_EQ(std::memcmp(g.bytes.data() + 48, text.Bits(0)->aj, 6), 0);
}

// Subpaths {flags, count, points} filling exactly cb bytes, the last one
// marked last.
void ExpectOutline(const Rec& r, size_t at, size_t cb) {
  size_t end = at + cb;
  DWORD flags = 0;
  size_t subpaths = 0;
  while (at < end) {
    ASSERT_LE(at + 8, end);
    flags = r.At<DWORD>(at);
    const DWORD count = r.At<DWORD>(at + 4);
    if (subpaths++ == 0) {
      EXPECT_NE(flags & kSubpathBegin, 0u);
    }
    // A subpath takes 8 bytes of head and 8 for each point, so 4 points take 40. The product is
    // formed in size_t so that a huge count can't wrap in 32 bits; it overshoots the end and fails
    // the check below.
    at += 8 + 8 * size_t{count};
  }
  EXPECT_EQ(at, end);
  EXPECT_NE(flags & kSubpathLast, 0u);
}

TEST_F(TextHooksTest, InstalledFontGlyphsWithOutlinesForTpdlAndPdf) {
  LOGFONTW lf{};
  lf.lfHeight = -100;  // 12 points at 600 dpi
  const std::u16string face = u"Liberation Sans";
  // The zeroed structure supplies the terminator, since the copy brings just the 15 characters.
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  auto font = zv::engine::MakeInstalledFont(lf, SIZEL{600, 600}, 0x5151);
  ASSERT_NE(font, nullptr);
  for (BYTE pdl : {BYTE{0}, BYTE{3}, BYTE{7}}) {
    SCOPED_TRACE(static_cast<int>(pdl));
    printer_.m_pCache->Reset();
    SetPdl(pdl);
    zv::engine::StringSpec spec;
    // Unlike TextObject, this string carries real glyph indexes of the installed font, with the
    // text beside them.
    spec.glyphs = {43, 76};
    spec.positions = {POINTL{100, 250}, POINTL{160, 250}};
    spec.text = u"Hi";
    spec.rclBkGround = R(100, 170, 200, 260);
    spec.withPgp = false;  // positions enumerated, glyph images asked of the engine
    // With two glyphs, a run of one makes the hook enumerate more than once and put the positions
    // together from several batches.
    spec.enumRun = 1;
    auto str = zv::engine::MakeString(font.get(), spec);
    ASSERT_NE(str, nullptr);
    ASSERT_TRUE(CNtKernel::DrvTextOut(&device_, str.get(), font.get(), nullptr, nullptr, nullptr, red_.get(), nullptr,
                                      &org_, 0x0D0D));
    const std::vector<Rec> recs = TakeRecords();
    const std::vector<Rec> glyphs = OfType(recs, kJtHdGlyph);
    ASSERT_EQ(glyphs.size(), 2u);
    for (const Rec& g : glyphs) {
      const LONG cx = g.At<LONG>(28), cy = g.At<LONG>(32);
      EXPECT_GT(cx, 0);
      EXPECT_GT(cy, 0);
      const DWORD cbBits = g.At<DWORD>(36);
      EXPECT_EQ(cbBits, static_cast<DWORD>((cx + 7) / 8 * cy));
      const DWORD dpOutline = g.At<DWORD>(40), cbOutline = g.At<DWORD>(44);
      // Class 0 gets the bitmap alone, with offset and length zero. Classes 3 and 7 get the
      // outline right behind the bits.
      if (pdl == 0) {
        EXPECT_EQ(dpOutline, 0u);
        EXPECT_EQ(cbOutline, 0u);
        EXPECT_EQ(g.bytes.size(), 48u + cbBits);
      } else {
        EXPECT_EQ(dpOutline, 48u + cbBits);
        // A subpath with a single point takes 8 + 8 = 16 bytes, so a real outline has to be
        // longer.
        EXPECT_GT(cbOutline, 16u);
        EXPECT_EQ(g.bytes.size(), 48u + cbBits + cbOutline);
        ExpectOutline(g, dpOutline, cbOutline);
      }
    }
    const Rec t = recs.back();
    ASSERT_EQ(t.type(), kJtHdTextOut);
    EXPECT_EQ(t.At<DWORD>(28), 0u);  // positions were enumerated
    // Two characters take 4 bytes, so the positions start at 88 + 4 = 92 and the second one at
    // 100.
    EXPECT_EQ(t.At<LONG>(92), 100);
    EXPECT_EQ(t.At<LONG>(100), 160);
    EXPECT_EQ(GlyphIndexes(t), (std::vector<WORD>{43, 76}));
    EXPECT_EQ(TrueTypeGlyphs(recs), pdl == 7 ? (std::vector<DWORD>{0, 43, 76}) : (std::vector<DWORD>{43, 76}));
  }
}

// ---- Once a page -------------------------------------------------------------------------------

TEST_F(TextHooksTest, FontAndGlyphsGoOnceAPageUnderTheSameId) {
  auto font = Font(kLiberationSans, u"Liberation Sans");
  TextObject first(Glyphs(u"HA"));
  TextObject second(Glyphs(u"AiH"));
  ASSERT_TRUE(Text(first, font.get()));
  std::vector<Rec> recs = TakeRecords();
  EXPECT_EQ(TrueTypeGlyphs(recs), (std::vector<DWORD>{43, 36}));
  // 'A' and 'H' went out with the first string, so this call has just 'i' to add, and the font
  // record isn't repeated either.
  ASSERT_TRUE(Text(second, font.get()));
  recs = TakeRecords();
  // Only what is new on this page: the bitmap and TrueType glyph of 'i'.
  EXPECT_EQ(Types(recs), (std::vector<BYTE>{kJtHdGlyph, kJtHdTrueTypeChar, kJtHdTextOut}));
  EXPECT_EQ(TrueTypeGlyphs(recs), (std::vector<DWORD>{76}));

  printer_.m_pCache->Reset();  // end of page
  ASSERT_TRUE(Text(second, font.get()));
  recs = TakeRecords();
  ASSERT_EQ(OfType(recs, kJtHdTrueTypeFont).size(), 1u);
  EXPECT_EQ(OfType(recs, kJtHdTrueTypeFont)[0].At<DWORD>(12), 1u);
  // After the reset all the glyphs go again, now in the order of the second string "AiH". The font
  // keeps id 1 because ids belong to the printer and not to the page.
  EXPECT_EQ(TrueTypeGlyphs(recs), (std::vector<DWORD>{36, 76, 43}));
  EXPECT_EQ(OfType(recs, kJtHdFont).size(), 1u);
  EXPECT_EQ(recs.back().At<DWORD>(84) != 0, true);

  // Another face (or the same face from a file of another size) gets the
  // next id; the first keeps its own.
  auto other = Font(kIpaGothic, u"IPAGothic", kFontUniq + 1);
  TextObject third(Glyphs(u"A"));
  ASSERT_TRUE(Text(third, other.get()));
  EXPECT_EQ(OfType(TakeRecords(), kJtHdTrueTypeFont)[0].At<DWORD>(12), 2u);
  ULONG id = 0;
  // The key is the face name, an '@' and the file size in hexadecimal: 410712 bytes is 64458, and
  // 6235344 bytes is 5f24d0. Two files of one face with different sizes thus get separate ids.
  EXPECT_TRUE(printer_.GetFaceNameIndex(u"Liberation Sans@64458", &id));
  EXPECT_EQ(id, 1u);
  EXPECT_TRUE(printer_.GetFaceNameIndex(u"IPAGothic@5f24d0", &id));
  EXPECT_EQ(id, 2u);
}

TEST_F(TextHooksTest, CompositeGlyphBringsItsComponents) {
  auto font = Font(kLiberationSans, u"Liberation Sans");
  TextObject text(Glyphs(u"\u00C4A\u00E9"));
  ASSERT_TRUE(Text(text, font.get()));
  const std::vector<Rec> recs = Records();
  // Ä (134) = A (36) + dieresis (2338); é (171) = e (72) + acute (118).
  EXPECT_EQ(TrueTypeGlyphs(recs), (std::vector<DWORD>{134, 36, 2338, 171, 72, 118}));
  EXPECT_EQ(OfType(recs, kJtHdTrueTypeChar)[0].bytes.size(), 20u + 52u);
  // Components appear as glyph records but not in the text record, which has one index for each
  // character.
  EXPECT_EQ(GlyphIndexes(recs.back()), (std::vector<WORD>{134, 36, 171}));
}

// ---- Vertical faces, glyph indexes, fixed advances, bitmap TrueType -------------------------------

TEST_F(TextHooksTest, VerticalFaceIsKeyedWithoutAtAndMappedToVerticalSubstitutes) {
  const Bytes file = ReadFile(kIpaGothic);
  ASSERT_EQ(file.size(), 6235344u) << "font package changed";
  auto font = Font(kIpaGothic, u"@IPAGothic");
  // The first and last of these characters have vertical substitutes and the middle one doesn't,
  // so both outcomes show in one string.
  TextObject text(Glyphs(u"\u3001\u3042\u30FC"));
  ASSERT_TRUE(Text(text, font.get()));
  const std::vector<Rec> recs = Records();
  const Rec tt = OfType(recs, kJtHdTrueTypeFont)[0];
  // The '@' is dropped from the name in the record and from the key checked below, so both forms
  // of the face share one download.
  EXPECT_EQ(TextAt(tt, 28), u"IPAGothic");
  ExpectTables(tt, file, {kIpCvt, kIpFpgm, kIpHead, kIpMaxp, kIpPrep, kIpVhea, kIpVmtx, kIpHhea, kIpHmtx, kIpOs2, kIpName});
  // 、 (389) and ー (415) have vertical forms; あ (598) has none.
  EXPECT_EQ(GlyphIndexes(recs.back()), (std::vector<WORD>{7368, 598, 7372}));
  // These are the metrics of the substitute glyph 7368, not of glyph 389 that the character maps
  // to at first.
  ExpectMetrics(recs.back(), 0, {477, 518, 1462, 1714, 2048});
  ExpectMetrics(recs.back(), 2, {164, 1671, 942, 1614, 2048});
  ULONG id = 0;
  EXPECT_TRUE(printer_.GetFaceNameIndex(u"IPAGothic@5f24d0", &id));
}

TEST_F(TextHooksTest, GlyphIndexTextUsesTheIndexesAsTheyAre) {
  auto font = Font(kLiberationSans, u"Liberation Sans");
  TextObject text(Glyphs(std::u16string{char16_t{43}, char16_t{3}, char16_t{134}}), SO_GLYPHINDEX_TEXTOUT);
  ASSERT_TRUE(Text(text, font.get()));
  const std::vector<Rec> recs = Records();
  EXPECT_EQ(GlyphIndexes(recs.back()), (std::vector<WORD>{43, 3, 134}));
  // Index 3 is the space and has no outline, so it brings no record. Glyph 134 still brings its
  // components 36 and 2338.
  EXPECT_EQ(TrueTypeGlyphs(recs), (std::vector<DWORD>{43, 134, 36, 2338}));
}

TEST_F(TextHooksTest, SixHundredGlyphsAtAFixedAdvance) {
  auto font = Font(kLiberationSans, u"Liberation Sans");
  // The other glyphs all sit at (0, 0), so taking any of those positions by mistake would show at
  // once.
  std::vector<GlyphSpec> glyphs(600, GlyphSpec{u'x', 8, 2, POINTL{0, -2}, POINTL{0, 0}});
  glyphs[0].pos = POINTL{120, 500};  // only the first position counts
  TextObject text(glyphs, 0, 25);
  ASSERT_TRUE(Text(text, font.get()));
  const Rec t = Records().back();
  ASSERT_EQ(t.type(), kJtHdTextOut);
  ASSERT_EQ(t.At<DWORD>(48), 600u);
  const DWORD dp = t.At<DWORD>(72);
  EXPECT_EQ(dp, 88u + 1200u);
  for (DWORD i = 0; i < 600; ++i) {
    // The positions are worked out from the first one: glyph 1 is at 145 and glyph 599 at 120 + 25
    // * 599 = 15095.
    ASSERT_EQ(t.At<LONG>(dp + 8 * i), static_cast<LONG>(120 + 25 * i)) << i;
    ASSERT_EQ(t.At<LONG>(dp + 8 * i + 4), 500) << i;
  }
  // Each glyph takes 2 bytes of text, 8 of position, 2 of index and 20 of metrics. The whole
  // record is 88 + 6000 + 13200 = 19288 bytes.
  EXPECT_EQ(t.bytes.size(), 88u + 600 * 10u + 600 * 22u);
}

TEST_F(TextHooksTest, TrueTypeAsBitmapSuppressesTheDownloadExceptForPdf) {
  // Set once for all rounds, since the device mode isn't touched by the cache reset or by SetPdl.
  SetTrueTypeAsBitmap();
  auto font = Font(kLiberationSans, u"Liberation Sans");
  for (BYTE pdl : {BYTE{0}, BYTE{3}, BYTE{7}}) {
    SCOPED_TRACE(static_cast<int>(pdl));
    printer_.m_pCache->Reset();
    SetPdl(pdl);
    TextObject text(Glyphs(u"Hi"));
    ASSERT_TRUE(Text(text, font.get()));
    const std::vector<Rec> recs = TakeRecords();
    const bool bDownload = pdl == 7;
    EXPECT_EQ(OfType(recs, kJtHdTrueTypeFont).size(), bDownload ? 1u : 0u);
    // Without a download the text record has no index and metrics part, and its offset at 84 is
    // zero.
    EXPECT_EQ(recs.back().At<DWORD>(84) != 0, bDownload);
    const Rec f = OfType(recs, kJtHdFont)[0];
    EXPECT_EQ(f.bytes.size() > 0, true);
  }
}

TEST_F(TextHooksTest, FontWithoutFileGoesWithoutTrueTypeData) {
  auto font = Font(nullptr, u"Liberation Sans");
  TextObject text(Glyphs(u"Hi"));
  ASSERT_TRUE(Text(text, font.get()));
  const std::vector<Rec> recs = Records();
  EXPECT_EQ(Types(recs), (std::vector<BYTE>{kJtHdGlyph, kJtHdGlyph, kJtHdFont, kJtHdTextOut}));
  EXPECT_EQ(recs.back().At<DWORD>(84), 0u);
  // Each glyph takes 2 bytes of text and 8 of position and nothing more, so two glyphs end the
  // record at 108.
  EXPECT_EQ(recs.back().bytes.size(), 88u + 2 * 10u);
}

// ---- Blank page, refusals, clip and extras ------------------------------------------------------

TEST_F(TextHooksTest, FirstCharacterDecidesTheBlankPage) {
  auto font = Font(kLiberationSans, u"Liberation Sans");
  struct Case {
    std::u16string text;
    FLONG flAccel;
    bool bStaysBlank;
  };
  for (const Case& c : {Case{u" A", 0, true}, Case{u"A ", 0, false},
                        Case{std::u16string{char16_t{0x20}}, SO_GLYPHINDEX_TEXTOUT, false}}) {
    // Text clears the mark but nothing in the loop sets it again, so without this line the outcome
    // of one case would leak into the next.
    g_DocState.bBlankPage = TRUE;
    TextObject text(Glyphs(c.text), c.flAccel);
    ASSERT_TRUE(Text(text, font.get()));
    EXPECT_EQ(g_DocState.bBlankPage != FALSE, c.bStaysBlank);
  }
}

TEST_F(TextHooksTest, NoTextOrIgnoredOutputRecordsNothing) {
  auto font = Font(kLiberationSans, u"Liberation Sans");
  TextObject text(Glyphs(u"A"));
  // Both calls report success although they draw nothing: the first string has no text and the
  // second meets a printer that ignores output. The blank mark stays set as well.
  text.get()->pwszOrg = nullptr;
  EXPECT_TRUE(Text(text, font.get()));
  TextObject text2(Glyphs(u"A"));
  printer_.m_dwFlags |= kPrinterFlagIgnorePostScript;
  EXPECT_TRUE(Text(text2, font.get()));
  EXPECT_TRUE(Records().empty());
  EXPECT_TRUE(g_DocState.bBlankPage);
}

TEST_F(TextHooksTest, ClipOpaqueAndExtraRectangles) {
  auto font = Font(nullptr, u"Liberation Sans");
  // The bounds of the two rectangles are (0, 0, 300, 250). Cutting the background (100, 200, 400,
  // 260) to them gives (100, 200, 300, 250).
  auto clip = zv::engine::MakeClip({R(0, 0, 300, 240), R(0, 240, 150, 250)}, 0x31);
  TextObject text(Glyphs(u"ab"));
  // The empty rectangle ends the list, as GDI expects. It isn't sent, so the record counts two.
  RECTL extras[] = {R(100, 255, 160, 257), R(100, 230, 160, 232), R(0, 0, 0, 0)};
  RECTL opaque = R(90, 190, 410, 270);
  auto back = zv::engine::MakeBrush({kWhite});
  ASSERT_TRUE(CNtKernel::DrvTextOut(&device_, text.get(), font.get(), clip.get(), extras, &opaque, red_.get(),
                                    back.get(), &org_, 0x0D0D));
  const std::vector<Rec> recs = Records();
  ASSERT_EQ(Types(recs).back(), kJtHdTextOut);
  EXPECT_EQ(OfType(recs, kJtHdRegion).size(), 1u);
  const Rec& t = recs.back();
  EXPECT_EQ(t.At<RECTL>(12).left, 100);  // background cut to the clip bounds
  EXPECT_EQ(t.At<RECTL>(12).right, 300);
  EXPECT_EQ(t.At<RECTL>(12).bottom, 250);
  EXPECT_EQ(t.At<DWORD>(40), 0x31u);
  EXPECT_EQ(t.At<DWORD>(44), 2u);
  EXPECT_EQ(t.At<DWORD>(56), kWhite);
  const DWORD dpExtra = t.At<DWORD>(76);
  // Two characters take 4 bytes and two positions 16, so the extras start at 108. They take 32
  // bytes, which puts the opaque rectangle at 140 and the end at 156.
  EXPECT_EQ(dpExtra, 88u + 4 + 16);
  EXPECT_EQ(t.At<RECTL>(dpExtra + 16).top, 230);
  EXPECT_EQ(t.At<DWORD>(80), dpExtra + 32);
  // The opaque rectangle goes out as given, with its right edge at 410, although the background
  // was cut to 300.
  EXPECT_EQ(t.At<RECTL>(dpExtra + 32).right, 410);
  EXPECT_EQ(t.bytes.size(), 88u + 4 + 16 + 32 + 16);
}

// ---- Text as glyph bitmaps ---------------------------------------------------------------

struct BitmapPathCase {
  // One way into or past the bitmap path. bBitmaps tells whether the text should arrive as one
  // blit per glyph or as an ordinary text record.
  const char* name;
  BYTE pdl;
  bool bGdi;
  bool bClipped;
  const char16_t* face;
  bool bBitmaps;
};

TEST_F(TextHooksTest, GdiModeAndClippedPcl5TextBecomeGlyphBitmaps) {
  const BitmapPathCase cases[] = {
      {"GDI mode", 0, true, false, u"Liberation Sans", true},
      {"PCL5c clipped", 1, false, true, u"Liberation Sans", true},
      {"PCL5e clipped", 2, false, true, u"Liberation Sans", true},
      {"PCL5e unclipped stays text", 2, false, false, u"Liberation Sans", false},
      {"the command font stays text", 1, false, true, u"QUILLCODE", false},
      {"PCL XL clipped stays text", 0, false, true, u"Liberation Sans", false},
  };
  for (const BitmapPathCase& c : cases) {
    SCOPED_TRACE(c.name);
    printer_.m_pCache->Reset();
    // Drops the GDI bit of an earlier case, which SetPdl wouldn't clear. It has to come before
    // SetPdl, or it would wipe the class just set.
    printer_.m_setup = PRINTER_SETUP{};
    SetPdl(c.pdl);
    if (c.bGdi) SetGdiMode();
    auto font = Font(nullptr, c.face);
    auto clip = zv::engine::MakeClip({R(0, 0, 300, 240), R(0, 240, 150, 250)}, 0x32);
    TextObject text(Glyphs(u"ab"));
    ASSERT_TRUE(Text(text, font.get(), c.bClipped ? clip.get() : nullptr));
    const std::vector<Rec> recs = TakeRecords();
    EXPECT_EQ(OfType(recs, kJtHdTextOut).empty(), c.bBitmaps);
    EXPECT_EQ(OfType(recs, kJtHdBitBlt).size(), c.bBitmaps ? 2u : 0u);
    if (!c.bBitmaps) continue;

    const std::vector<Rec> blts = OfType(recs, kJtHdBitBlt);
    const std::vector<Rec> heads = OfType(recs, kJtHdBitmapHeader);
    const std::vector<Rec> bits = OfType(recs, kJtHdBitmapBits);
    ASSERT_EQ(heads.size(), 2u);
    ASSERT_EQ(bits.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      const Rec& h = heads[i];
      EXPECT_EQ(h.At<LONG>(16), 10);
      EXPECT_EQ(h.At<LONG>(20), 3);
      EXPECT_EQ(h.At<DWORD>(24) & 0xFF, DWORD{BMF_1BPP});
      // The color table holds two entries of 4 bytes, black for 0 bits and white for 1 bits.
      ASSERT_EQ(h.At<DWORD>(32), 8u);
      EXPECT_EQ(h.At<DWORD>(36), 0x000000u);
      EXPECT_EQ(h.At<DWORD>(40), kWhite);
      // Rows padded to 4 bytes, bottom row first.
      const Rec& b = bits[i];
      ASSERT_EQ(b.At<DWORD>(16), 12u);
      const BYTE* pGlyph = text.Bits(i)->aj;
      for (int row = 0; row < 3; ++row) {
        // The bits follow a 20-byte head with the last row first, so the glyph's row 0 is found at
        // 28 and row 2 at 20.
        const size_t at = 20 + 4 * static_cast<size_t>(2 - row);
        EXPECT_EQ(b.bytes[at], pGlyph[2 * row]);
        EXPECT_EQ(b.bytes[at + 1], pGlyph[2 * row + 1]);
        EXPECT_EQ(b.bytes[at + 2], 0);
        EXPECT_EQ(b.bytes[at + 3], 0);
      }
      const Rec& r = blts[i];
      EXPECT_EQ(r.At<WORD>(8), kJtHdBitBlt | kJtHdGlyphBits);
      EXPECT_EQ(r.At<DWORD>(28), BITMAP_MAIN);
      // The blit names its source by the id in the bitmap header, which ties each glyph's three
      // records together.
      EXPECT_EQ(r.At<DWORD>(32), h.At<DWORD>(12));
      EXPECT_EQ(r.At<DWORD>(36), 0u);
      EXPECT_EQ(r.At<DWORD>(40), kRed);
      EXPECT_EQ(r.At<DWORD>(44), c.bClipped ? 0x32u : kRegionIdNone);
      const RECTL dest = r.At<RECTL>(48);
      // The position plus the bitmap's origin: the second glyph starts at 100 + 30 + 1 = 131 and,
      // below, at 250 - 3 = 247 from the top.
      EXPECT_EQ(dest.left, static_cast<LONG>(100 + 30 * i + 1));
      EXPECT_EQ(dest.top, 250 - 3);
      EXPECT_EQ(dest.right, dest.left + 10);
      EXPECT_EQ(dest.bottom, 250);
      EXPECT_EQ(r.At<LONG>(80), 3);
      // Raster operation 0xE2 paints the brush where the source bit is 1 and keeps the destination
      // where it is 0, so just the glyph's shape takes the text color.
      EXPECT_EQ(r.At<DWORD>(88), 0xE2E2u);
      EXPECT_EQ(r.At<DWORD>(92), 0u);
    }
  }
}

// The glyph records carry what the surface sender writes for each glyph as a
// 1-bpp top-down bitmap of rows padded to four bytes (black 0, white 1),
// whatever the glyph's width and height, empty ones included.
TEST_F(TextHooksTest, GlyphBitmapRecordsAreThoseOfTheSurfaceSender) {
  // Rows of 1 to 25 bytes, each after a longer one that leaves its bytes behind.
  const SIZEL sizes[] = {{10, 3}, {32, 2}, {33, 5}, {1, 1},  {0, 4},    {7, 0},   {64, 40},
                         {25, 1}, {17, 6}, {100, 3}, {72, 2}, {200, 2}, {120, 1}, {9, 4}};
  // Glyphs stand 210 apart, wider than the largest bitmap of 200, so no two overlap.
  std::vector<GlyphSpec> specs;
  for (size_t i = 0; i < std::size(sizes); ++i)
    specs.push_back({static_cast<WCHAR>(u'a' + i), sizes[i].cx, sizes[i].cy, POINTL{1, -2},
                     POINTL{static_cast<LONG>(100 + 210 * i), 250}});
  SetGdiMode();
  auto font = Font(nullptr, u"Liberation Sans");
  TextObject text(specs);
  ASSERT_TRUE(Text(text, font.get()));
  // Takes the glyph records before SendSurface is called below, so that each later take holds just
  // one surface's header and bits.
  const std::vector<Rec> recs = TakeRecords();
  const std::vector<Rec> heads = OfType(recs, kJtHdBitmapHeader);
  const std::vector<Rec> bits = OfType(recs, kJtHdBitmapBits);
  ASSERT_EQ(heads.size(), std::size(sizes));
  ASSERT_EQ(bits.size(), std::size(sizes));

  zv::engine::XlateSpec spec;
  spec.flXlate = XO_TABLE;
  spec.vector = {0x000000, kWhite};
  spec.srcPalette = spec.vector;
  auto xlo = zv::engine::MakeXlate(spec);
  for (size_t i = 0; i < std::size(sizes); ++i) {
    SCOPED_TRACE(testing::Message() << sizes[i].cx << "x" << sizes[i].cy);
    const GLYPHBITS* pgb = text.Bits(i);
    const size_t cbRow = sizes[i].cx > 0 ? (static_cast<size_t>(sizes[i].cx) + 7) / 8 : 0;
    // Rounds the row up to four bytes: width 33 takes 5 bytes and becomes 8, while width 25 takes
    // 4 and stays 4.
    const size_t cbPadded = (cbRow + 3) & ~size_t{3};
    const size_t cy = static_cast<size_t>(std::max<LONG>(sizes[i].cy, 0));
    // Keeps at least 4 bytes so that a glyph of no width or height still has a valid buffer to
    // point to.
    Bytes padded(std::max<size_t>(cbPadded * cy, 4), 0);
    // The engine's rows are packed and the surface's are padded, so they have to be copied row by
    // row. A single copy would shift each row after the first.
    for (size_t r = 0; r < cy; ++r) std::memcpy(padded.data() + r * cbPadded, pgb->aj + r * cbRow, cbRow);
    SURFOBJ so{};
    so.iType = STYPE_BITMAP;
    so.iBitmapFormat = BMF_1BPP;
    so.fjBitmap = BMF_TOPDOWN;
    so.sizlBitmap = sizes[i];
    so.lDelta = static_cast<LONG>(cbPadded);
    so.cjBits = static_cast<ULONG>(cbPadded * cy);
    so.pvBits = padded.data();
    so.pvScan0 = padded.data();
    // Reuses the id of the glyph's own header, so the records can be compared byte for byte with
    // no field left out.
    CNtKernel::SendSurface(&printer_, &so, heads[i].At<DWORD>(12), xlo.get(), XO_SRCPALETTE, 0);
    const std::vector<Rec> expected = TakeRecords();
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(heads[i].bytes, expected[0].bytes);
    EXPECT_EQ(bits[i].bytes, expected[1].bytes);
  }
}

TEST_F(TextHooksTest, GlyphBitmapsDrawTheOpaqueRectangleFirst) {
  SetGdiMode();
  auto font = Font(nullptr, u"Liberation Sans");
  auto back = zv::engine::MakeBrush({0x00FF00});
  TextObject text(Glyphs(u"a"));
  RECTL opaque = R(90, 190, 410, 270);
  ASSERT_TRUE(CNtKernel::DrvTextOut(&device_, text.get(), font.get(), nullptr, nullptr, &opaque, red_.get(),
                                    back.get(), &org_, 0x0D0D));
  const std::vector<Rec> blts = OfType(Records(), kJtHdBitBlt);
  ASSERT_EQ(blts.size(), 2u);
  // 0xF0 is a plain pattern fill with the opaque brush. It has to come before the glyph's blit, or
  // it would cover the glyph.
  EXPECT_EQ(blts[0].At<DWORD>(88), 0xF0F0u);
  EXPECT_EQ(blts[0].At<DWORD>(40), 0x00FF00u);
  EXPECT_EQ(blts[0].At<RECTL>(48).right, 410);
  EXPECT_EQ(blts[1].At<RECTL>(12).right, 410);  // no clip: the opaque rectangle bounds the glyphs
}

TEST_F(TextHooksTest, PrintTextAsBlackByDeviceCode) {
  // The device code decides which option bit counts and whether white is spared. Code 20 with bit
  // 0 turns red black but leaves white, code 10 looks at bit 10, and code 0 with bit 0 turns even
  // white black.
  struct Case {
    DWORD code;
    WORD options;  // pdMain +648
    ULONG color;
    ULONG expected;
  };
  const Case cases[] = {
      {20, 1, kRed, 0},          {20, 1, kWhite, kWhite},  {20, 0, kRed, kRed},
      {10, 1, kRed, kRed},       {10, 1 << 10, kRed, 0},   {0, 1, kWhite, 0},
      {0, 0, kRed, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << "/" << c.options << "/" << c.color);
    printer_.m_pCache->Reset();
    SetGdiMode();
    SetDeviceCode(c.code);
    // Writes the two-byte option word into the main block, which SetUp made long enough for it.
    // Each case overwrites the previous one.
    std::memcpy(main_.data() + 648, &c.options, 2);
    auto font = Font(nullptr, u"Liberation Sans");
    auto brush = zv::engine::MakeBrush({c.color});
    TextObject text(Glyphs(u"a"));
    ASSERT_TRUE(CNtKernel::DrvTextOut(&device_, text.get(), font.get(), nullptr, nullptr, nullptr, brush.get(),
                                      nullptr, &org_, 0x0D0D));
    const std::vector<Rec> blts = OfType(TakeRecords(), kJtHdBitBlt);
    ASSERT_EQ(blts.size(), 1u);
    EXPECT_EQ(blts[0].At<DWORD>(40), c.expected);
  }
}

TEST_F(TextHooksTest, GlyphWithoutBitsFailsTheBitmapPath) {
  SetGdiMode();
  auto font = Font(nullptr, u"Liberation Sans");
  TextObject text(Glyphs(u"ab"));
  // pgp points at the object's own position array, so this takes the definition from the second
  // glyph alone. One missing glyph is enough to make the whole call return FALSE.
  text.get()->pgp[1].pgdf = nullptr;  // and the engine has none either
  EXPECT_FALSE(Text(text, font.get()));
}

// ---- Composite walks of hostile fonts ----------------------------------------------------------

// A TrueType file of 'head', 'loca' (long offsets) and 'glyf' from glyph
// byte strings.
Bytes BuildFont(const std::vector<Bytes>& glyphs) {
  // TrueType data is big-endian, so numbers go in byte by byte, high byte first.
  auto be16 = [](Bytes& b, unsigned v) {
    b.push_back(static_cast<BYTE>(v >> 8));
    b.push_back(static_cast<BYTE>(v));
  };
  auto be32 = [&](Bytes& b, uint32_t v) {
    be16(b, v >> 16);
    be16(b, v & 0xFFFF);
  };
  Bytes head(54, 0);
  // The offset format is a 16-bit field at 50, so its low byte is at 51. The value 1 selects
  // 32-bit offsets.
  head[51] = 1;  // long 'loca' offsets
  Bytes loca, glyf;
  for (const Bytes& g : glyphs) {
    be32(loca, static_cast<uint32_t>(glyf.size()));
    glyf.insert(glyf.end(), g.begin(), g.end());  // unpadded: each glyph ends where its bytes end
  }
  // 'loca' needs one entry more than there are glyphs, because a glyph's length is the difference
  // between its offset and the next.
  be32(loca, static_cast<uint32_t>(glyf.size()));
  const std::vector<std::pair<const char*, Bytes*>> tables = {{"glyf", &glyf}, {"head", &head}, {"loca", &loca}};
  Bytes file;
  be32(file, 0x00010000);
  be16(file, static_cast<unsigned>(tables.size()));
  // The three search fields of the directory head are left zero, as are the table checksums
  // further down.
  be16(file, 0);
  be16(file, 0);
  be16(file, 0);
  // The 12-byte head and three entries of 16 bytes put the first table at offset 60.
  uint32_t offset = static_cast<uint32_t>(12 + 16 * tables.size());
  for (const auto& [tag, data] : tables) {
    file.insert(file.end(), tag, tag + 4);
    be32(file, 0);
    be32(file, offset);
    be32(file, static_cast<uint32_t>(data->size()));
    // Steps by the padded size while the entry keeps the true length. This has to match the zero
    // bytes added after each table below, or the later offsets would be wrong.
    offset += static_cast<uint32_t>((data->size() + 3) & ~size_t{3});
  }
  for (const auto& [tag, data] : tables) {
    file.insert(file.end(), data->begin(), data->end());
    while (file.size() % 4) file.push_back(0);
  }
  return file;
}

// A composite glyph naming the components, each with byte arguments; the
// last entry may claim more bytes than the glyph has.
Bytes Composite(const std::vector<WORD>& components, bool bTruncateLast = false) {
  // A contour count of -1 (0xFFFF) marks a composite glyph. The bounding box from (0, 0) to (10,
  // 10) follows.
  Bytes g = {0xFF, 0xFF, 0, 0, 0, 0, 0, 10, 0, 10};
  for (size_t i = 0; i < components.size(); ++i) {
    // Flag 0x0020 says that another component follows, so the last entry goes without it. With the
    // word-argument flag clear, an entry takes 6 bytes: flags, index and two byte arguments.
    const WORD flags = i + 1 < components.size() ? 0x0020 : 0;
    g.insert(g.end(), {static_cast<BYTE>(flags >> 8), static_cast<BYTE>(flags), static_cast<BYTE>(components[i] >> 8),
                       static_cast<BYTE>(components[i]), 0, 0});
  }
  // Cuts one byte of the last entry: two components make 10 + 12 = 22 bytes, and 21 remain.
  if (bTruncateLast) g.resize(g.size() - 1);
  return g;
}
// One contour and a 5 x 5 box, which is enough for the walk to see a glyph that isn't composite.
Bytes Simple() { return {0, 1, 0, 0, 0, 0, 0, 5, 0, 5, 0, 0, 0, 0}; }

TEST_F(TextHooksTest, CompositeWalkStopsAtSelfReferenceChainsAndShortEntries) {
  // A glyph's number is its place in this vector, and the composites below name each other by it,
  // so the order of the pushes matters.
  std::vector<Bytes> glyphs;
  glyphs.push_back(Simple());              // 0
  glyphs.push_back(Composite({1, 1}));     // 1 names itself
  for (WORD g = 2; g < 200; ++g) glyphs.push_back(Composite({static_cast<WORD>(g + 1)}));  // 2 -> 3 -> ... -> 200
  glyphs.push_back(Simple());              // 200
  glyphs.push_back(Composite({0, 200}, true));  // 201: its last entry runs past its bytes
  zv::engine::FontSpec spec;
  spec.iUniq = 77;
  spec.faceName = u"Hostile";
  spec.fontFile = BuildFont(glyphs);
  auto font = zv::engine::MakeFont(spec);

  struct Case {
    WORD glyph;
    std::vector<DWORD> sent;
  };
  std::vector<DWORD> chain;
  for (DWORD g = 2; g <= 2 + 16; ++g) chain.push_back(g);  // components followed 16 levels deep
  // Glyph 1 goes once although it names itself twice. The chain stops after glyph 18, long before
  // its end at 200. Glyph 201 brings component 0, but its cut entry for 200 isn't followed.
  for (const Case& c : {Case{1, {1}}, Case{2, chain}, Case{201, {201, 0}}}) {
    SCOPED_TRACE(c.glyph);
    printer_.m_pCache->Reset();
    // The built font has no character map, so the text passes glyph indexes directly.
    TextObject text(Glyphs(std::u16string{static_cast<char16_t>(c.glyph)}), SO_GLYPHINDEX_TEXTOUT);
    // A broken composite costs just the components that can't be followed; the text call itself
    // still succeeds.
    ASSERT_TRUE(Text(text, font.get()));
    EXPECT_EQ(TrueTypeGlyphs(TakeRecords()), c.sent);
  }
}

}  // namespace
