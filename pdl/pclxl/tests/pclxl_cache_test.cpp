// The download-cache callbacks of the PCL XL writer: raster patterns
// (hash, sameness, download) and fonts (hash, sameness, removal, names).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cache_fixture.h"
#include "pclxl_test_support.h"

namespace {

// Feeds small patterns and made-up fonts to the writer and checks what its caches keep, what they
// treat as equal and what reaches the output. A pattern goes through begin, data and end, and the
// answer of the end call tells a new pattern (1) from one already held (2). Fonts go through
// FindOrAddFont, with FontCount showing whether two of them shared an entry. Tests that compare
// output use a WriterRig, whose job collects the bytes; the others use a bare writer and look at
// answers, hashes and counts.
PclXlPatternHeader Header(WORD number, WORD width, WORD height, WORD destWidth = 64, WORD destHeight = 64) {
  PclXlPatternHeader h{};
  h.wPatternNumber = number;
  h.wSourceWidth = width;
  h.wSourceHeight = height;
  // In the decoded stream depth 0 reads as e1Bit and mapping 0 as eDirectPixel, and the
  // persistence 2 below as eSessionPattern. At one bit per pixel an 8 x 2 tile is two bytes, one
  // for each row.
  h.bColorDepth = 0;
  h.bColorMapping = 0;
  h.wDestWidth = destWidth;
  h.wDestHeight = destHeight;
  h.bPersistence = 2;
  return h;
}

// Begins, fills (one block of all lines) and ends a pattern; EndPattern's
// answer.
INT AddPattern(CPclXLPrinter& w, const PclXlPatternHeader& h, const std::string& data,
               const std::vector<BYTE>* pPalette = nullptr) {
  // A null pointer means no palette, which is a different call from passing an empty one. The
  // palette's size travels as a WORD, so it must stay below 65536 bytes.
  if (pPalette)
    w.BeginPatternWithData(reinterpret_cast<const BYTE*>(&h), static_cast<WORD>(pPalette->size()), pPalette->data());
  else
    w.BeginPattern(reinterpret_cast<const BYTE*>(&h));
  PclXlPatternBlockHeader b{};
  b.bCompressMode = 0;
  b.wStartLine = 0;
  b.wBlockHeight = h.wSourceHeight;
  b.dwDataLength = static_cast<DWORD>(data.size());
  w.AddPatternData(reinterpret_cast<const BYTE*>(&b), reinterpret_cast<const BYTE*>(data.data()));
  return w.EndPattern();
}

int CountOperator(const pxldec::Result& r, uint8_t op) {
  int n = 0;
  for (const auto& item : r.items)
    if (item.kind == pxldec::Item::Kind::kOperator && item.op == op) ++n;
  return n;
}

TEST(PclXlPatternCache, EqualTilesAreSentOnce) {
  xltest::WriterRig rig;
  rig.OpenPage();
  const std::string tile("\x01\x02", 2);
  EXPECT_EQ(AddPattern(rig.writer, Header(5, 8, 2), tile), 1);
  // Another number and destination size, the same pixels: not sent again.
  EXPECT_EQ(AddPattern(rig.writer, Header(6, 8, 2, 128, 128), tile), 2);
  EXPECT_EQ(AddPattern(rig.writer, Header(7, 8, 2), std::string("\x01\x03", 2)), 1);
  // Number 6 was never sent, because its tile equalled that of number 5. The brush must still
  // resolve to the pattern that was.
  rig.writer.SetPatternBrush(6, 0, 0, 64, 64);
  rig.ClosePage();
  pxldec::Result r;
  ASSERT_TRUE(xltest::DecodesStrictly(rig.job.output, &r));
  // Three patterns were added but two were new, so the begin, read and end operators appear twice
  // each.
  EXPECT_EQ(CountOperator(r, 0xB3), 2);
  EXPECT_EQ(CountOperator(r, 0xB4), 2);
  EXPECT_EQ(CountOperator(r, 0xB5), 2);
  const std::string listing = pxldec::Listing(r);
  EXPECT_NE(listing.find("BeginRastPattern ColorDepth=e1Bit ColorMapping=eDirectPixel SourceWidth=8 SourceHeight=2 "
                         "DestinationSize=(64,64) PatternDefineID=1 PatternPersistence=eSessionPattern\n"
                         "ReadRastPattern CompressMode=eNoCompression StartLine=0 BlockHeight=2 [data 2]\n"
                         "EndRastPattern\n"),
            std::string::npos)
      << listing;
  // The brush names the first pattern's printer id.
  EXPECT_NE(listing.find("SetBrushSource PatternSelectID=1 "), std::string::npos) << listing;
}

TEST(PclXlPatternCache, Hash) {
  struct Case {
    const char* name;
    std::vector<BYTE> palette;
    bool hasPalette;
    DWORD hash;
  };
  // The expected values fit together by exclusive or: the hash without a palette, the palette's
  // length and its leading bytes, low byte first. For six bytes 0x2010C ^ 6 ^ 0x04030201 gives
  // 0x401030B, with 5 and 6 left out. For three bytes 0x2010C ^ 3 ^ 0x030201 gives 0x1030E. An
  // empty palette adds nothing, so it hashes like none.
  const Case cases[] = {
      {"no palette", {}, false, 0x2010C},
      {"empty palette", {}, true, 0x2010C},
      {"three bytes", {1, 2, 3}, true, 0x1030E},
      {"six bytes, tail not hashed", {1, 2, 3, 4, 5, 6}, true, 0x401030B},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPclXLPrinter w;
    const PclXlPatternHeader h = Header(1, 8, 2);
    if (c.hasPalette)
      w.BeginPatternWithData(reinterpret_cast<const BYTE*>(&h), static_cast<WORD>(c.palette.size()),
                             c.palette.data());
    else
      w.BeginPattern(reinterpret_cast<const BYTE*>(&h));
    PclXlPatternBlockHeader b{};
    b.wBlockHeight = 2;
    b.dwDataLength = 2;
    const BYTE data[2] = {1, 2};
    w.AddPatternData(reinterpret_cast<const BYTE*>(&b), data);
    // EndPattern is not called, so the pattern is still pending and can be hashed directly.
    EXPECT_EQ(w.HashPattern(w.m_pPendingPattern), c.hash);
  }
}

TEST(PclXlPatternCache, PaletteTakesPartInSameness) {
  const std::string tile("\x10\x20", 2);
  const std::vector<BYTE> gray = {0, 255};
  const std::vector<BYTE> inverse = {255, 0};
  CPclXLPrinter w;
  EXPECT_EQ(AddPattern(w, Header(1, 8, 2), tile, &gray), 1);
  EXPECT_EQ(AddPattern(w, Header(2, 8, 2), tile, &gray), 2);
  EXPECT_EQ(AddPattern(w, Header(3, 8, 2), tile, &inverse), 1);
  // Without a palette the tile is none of those with one; a second one
  // without is the first again.
  EXPECT_EQ(AddPattern(w, Header(4, 8, 2), tile), 1);
  EXPECT_EQ(AddPattern(w, Header(5, 8, 2), tile), 2);
  // Five calls, of which two met an equal entry: gray, inverse and the tile without a palette
  // remain.
  EXPECT_EQ(w.PatternCount(), 3u);
}

// The cache tests' font object with a family and a style name.
class CFakeFont : public cachetest::CFakeFont {
 public:
  CFakeFont() : cachetest::CFakeFont(7) {
    face = u"Arial Bold";
    // desc holds bare pointers into the strings of this object. A test that assigns another string
    // must set the pointer again, and a copied font would still point into the one it was copied
    // from.
    desc.pszFaceName = face.data();
    desc.pszFamilyName = family.data();
    desc.pszStyleName = style.data();
    desc.fPointSize = 12.5f;
    desc.xform.eM11 = 1;
    desc.xform.eM22 = 1;
  }

  std::u16string family = u"Arial";
  std::u16string style = u"Bold";
};

constexpr DWORD kDeviceFont = 1u << 0;
constexpr DWORD kBitmapFont = 1u << 17;
constexpr DWORD kSimulatedBold = 1u << 9;

TEST(PclXlFontCache, Hash) {
  CPclXLPrinter w;
  CFakeFont font;
  EXPECT_EQ(w.HashFont(&font), 0x7E0F5CEDu);
  font.desc.dwFlags = kBitmapFont | kSimulatedBold;
  EXPECT_EQ(w.HashFont(&font), 0x7E0C2B61u);
  font.desc.dwFlags = kDeviceFont;
  font.desc.dwDeviceFace = 12;
  // A device font hashes to its face number itself, here 12; the names and the size have no part
  // in the result.
  EXPECT_EQ(w.HashFont(&font), 12u);
}

TEST(PclXlFontCache, SizeMattersForBitmapFontsOnly) {
  struct Case {
    const char* name;
    DWORD flags;
    size_t entries;
  };
  // The two fonts differ in size alone, 12.5 against 20 points. Outline fonts share one entry for
  // both, while bitmap fonts need one for each size.
  const Case cases[] = {{"outline", 0, 1}, {"bitmap", kBitmapFont, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPclXLPrinter w;
    CFakeFont a;
    CFakeFont b;
    a.desc.dwFlags = b.desc.dwFlags = c.flags;
    b.desc.fPointSize = 20;
    CDownloadFont* pA = w.FindOrAddFont(&a, false);
    CDownloadFont* pB = w.FindOrAddFont(&b, false);
    ASSERT_TRUE(pA && pB);
    EXPECT_EQ(w.FontCount(), c.entries);
  }
  // Another style is another font.
  CPclXLPrinter w;
  CFakeFont a;
  CFakeFont b;
  b.face = u"Arial Italic";
  // Assigning the longer name may move the characters, so the pointer is refreshed. Family name,
  // style name and size stay equal, which leaves the face name to make the second entry.
  b.desc.pszFaceName = b.face.data();
  w.FindOrAddFont(&a, false);
  w.FindOrAddFont(&b, false);
  EXPECT_EQ(w.FontCount(), 2u);
}

TEST(PclXlFontCache, RemovalWritesOnlyDownloadedFonts) {
  xltest::WriterRig rig;
  CFakeFont outline;
  CFakeFont device;
  device.desc.dwFlags = kDeviceFont;
  device.desc.dwDeviceFace = 3;
  CDownloadFont* pOutline = rig.writer.FindOrAddFont(&outline, false);
  CDownloadFont* pDevice = rig.writer.FindOrAddFont(&device, false);
  ASSERT_TRUE(pOutline && pDevice);
  // The device font goes first, while the output is still empty, so the comparison below sees the
  // bytes of the outline font's removal and nothing else.
  rig.writer.RemoveFont(pDevice);
  EXPECT_TRUE(rig.job.output.empty());
  rig.writer.RemoveFont(pOutline);
  EXPECT_EQ(xltest::Hex(rig.job.output), "C8 C1 01 00 30 F8 A8 55");  // entry id 0: "0"
}

TEST(PclXlFontCache, SymbolSets) {
  // The last pair shows that the whole word is compared: 0x102 has the low byte 2 but gives 629,
  // as charset 0 does, and not the 621 of charset 2.
  const std::pair<WORD, WORD> cases[] = {{2, 621},   {128, 619}, {134, 611}, {162, 308},
                                          {178, 2},   {238, 293}, {0, 629},   {0x100 + 2, 629}};
  for (const auto& [charset, symbolSet] : cases) EXPECT_EQ(CPclXLPrinter::GetSymbolSet(charset), symbolSet) << charset;
}

}  // namespace
