// The writer's font operations: header pieces, character download and the
// cache it keeps informed, SetFont's cache, Text splitting and the current
// point, and the glyph collection of the text paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cache_fixture.h"
#include "pclxl_test_support.h"

namespace {

using cachetest::CFakeFont;
using xltest::WriterRig;

// These numbers are the operator and attribute bytes of the stream itself, so the tests find items
// by what was written and not through the writer's own constants.
constexpr uint8_t kOpReadFontHeader = 0x50;
constexpr uint8_t kOpReadChar = 0x53;
constexpr uint8_t kOpSetFont = 0x6F;
constexpr uint8_t kOpText = 0xA8;
constexpr uint16_t kAttrFontHeaderLength = 0xA7;
constexpr uint16_t kAttrTextData = 0xAB;
constexpr uint16_t kAttrXSpacing = 0xAF;

// Keeps stream order, so index 0 is the first such operator written. The pointers lead into
// r.items, so r must outlive them: pass a named result, not the temporary a call returns.
std::vector<const pxldec::Item*> Ops(const pxldec::Result& r, uint8_t op) {
  std::vector<const pxldec::Item*> out;
  for (const auto& item : r.items)
    if (item.kind == pxldec::Item::Kind::kOperator && item.op == op) out.push_back(&item);
  return out;
}

// The page has to be closed before decoding, because the strict reader wants a complete stream. A
// gtest ASSERT cannot be used in a function that returns a value, so after a decoding failure the
// caller still goes on with whatever was decoded.
pxldec::Result Closed(WriterRig& rig) {
  rig.ClosePage();
  pxldec::Result r;
  EXPECT_TRUE(xltest::DecodesStrictly(rig.job.output, &r));
  return r;
}

TEST(PclXlFontOps, HeaderPiecesAndDownloadState) {
  struct Case {
    DWORD cbHeader;
    std::vector<double> pieces;
  };
  // 65532 is the largest piece: 70000 bytes go out as 65532 + 4468, while exactly 65532 stay whole
  // with no empty piece after them. 255 and 256 lie on both sides of the change from the one-byte
  // to the four-byte length form of embedded data.
  for (const Case& c : {Case{70000, {65532, 4468}}, Case{65532, {65532}}, Case{255, {255}}, Case{256, {256}}}) {
    WriterRig rig;
    CFakeFont font(7);
    rig.OpenPage();
    const std::vector<BYTE> header(c.cbHeader, 0x5A);
    // 1 means the header is still to be sent; the same call answers 2 once the font is down, and a
    // caller then has no header to write.
    ASSERT_EQ(rig.writer.BeginFontHeader(&font), 1);
    rig.writer.ReadFontHeader(c.cbHeader, header.data());
    rig.writer.EndFontHeader();
    EXPECT_EQ(rig.writer.GetFontDownloadState(&font), 2);
    // Memory is counted by the header bytes alone, without the attributes and operators around
    // each piece.
    EXPECT_EQ(rig.writer.m_dwMemoryUsed, c.cbHeader);
    // A font already downloaded writes nothing more.
    const size_t before = rig.job.output.size();
    EXPECT_EQ(rig.writer.BeginFontHeader(&font), 2);
    EXPECT_EQ(rig.job.output.size(), before);
    const pxldec::Result r = Closed(rig);
    std::vector<double> pieces;
    size_t cbData = 0;
    // The announced length and the embedded bytes are gathered separately, so a piece whose
    // attribute disagrees with its data shows up in one of the two checks.
    for (const auto* p : Ops(r, kOpReadFontHeader)) {
      pieces.push_back(p->Value(kAttrFontHeaderLength));
      cbData += p->dataLength;
    }
    EXPECT_EQ(pieces, c.pieces) << c.cbHeader;
    EXPECT_EQ(cbData, c.cbHeader);
  }
}

TEST(PclXlFontOps, CharactersMarkTheFontBeingDownloaded) {
  WriterRig rig;
  CFakeFont font(3);
  rig.OpenPage();
  const BYTE data[10] = {1, 0, 0, 8, 0, 36, 0, 0, 0, 0};
  // With no font being downloaded there is no glyph set to look in, so the answer is false and not
  // an error.
  EXPECT_FALSE(rig.writer.IsGlyphInDownloadFont('A'));
  rig.writer.BeginChar(&font);
  rig.writer.ReadChar('A', sizeof(data), data);
  EXPECT_TRUE(rig.writer.IsGlyphInDownloadFont('A'));
  EXPECT_FALSE(rig.writer.IsGlyphInDownloadFont('B'));
  rig.writer.EndChar();
  EXPECT_FALSE(rig.writer.IsGlyphInDownloadFont('A'));  // no font is being downloaded
  EXPECT_EQ(rig.writer.m_dwMemoryUsed, sizeof(data));
  // Finds the entry that BeginChar made and not a new one, which is why the mark on 'A' is still
  // there after EndChar.
  CDownloadFont* pEntry = rig.writer.FindOrAddFont(&font, false);
  ASSERT_NE(pEntry, nullptr);
  EXPECT_TRUE(pEntry->IsGlyphDownloaded('A'));
  // Characters alone bring the font to state 2; no header was sent in this test.
  EXPECT_EQ(pEntry->dwDownloadState, 2u);
  // Without a font being downloaded ReadChar counts nothing (its bytes are
  // dropped again: the reader wants characters inside BeginChar).
  const size_t cbKept = rig.job.output.size();
  rig.writer.ReadChar('B', sizeof(data), data);
  EXPECT_GT(rig.job.output.size(), cbKept);
  rig.job.output.resize(cbKept);
  EXPECT_EQ(rig.writer.m_dwMemoryUsed, sizeof(data));
  const pxldec::Result r = Closed(rig);
  const auto chars = Ops(r, kOpReadChar);
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0]->Value(0xA2), 'A');
  EXPECT_EQ(chars[0]->Value(0xA3), 10);
  EXPECT_EQ(chars[0]->dataLength, 10u);
  // dataOffset counts from the start of job.output. It still fits because the stray character was
  // cut off the end, behind these bytes.
  EXPECT_EQ(rig.job.output.substr(chars[0]->dataOffset, 10), std::string(reinterpret_cast<const char*>(data), 10));
}

TEST(PclXlFontOps, SetFontWritesOnlyWhatThePrinterLacks) {
  WriterRig rig;
  CFakeFont font(1), other(2);
  rig.OpenPage();
  struct Step {
    CFakeFont* pFont;
    FLOAT fSize;
    WORD wSymbolSet;
    bool bNewPage;
    bool bWrites;
  };
  // The writer remembers just the last font, size and symbol set. A change in one of the three
  // writes again, and so does going back to a font used earlier, although its cache entry still
  // exists.
  const Step steps[] = {
      {&font, 100, 629, false, true},   // first on the page
      {&font, 100, 629, false, false},  // the same again
      {&font, 120, 629, false, true},   // another size
      {&font, 120, 2, false, true},     // another symbol set
      {&other, 120, 2, false, true},    // another font
      {&font, 120, 2, false, true},     // back to the first
      {&font, 120, 2, true, true},      // a new page
  };
  size_t expected = 0;
  for (const Step& s : steps) {
    // Forgets the font last set. Without this the last step would match the one before it and
    // write nothing, leaving a new page without a font.
    if (s.bNewPage) rig.writer.ResetState();
    rig.writer.SetFont(s.pFont, s.fSize, s.wSymbolSet);
    expected += s.bWrites ? 1 : 0;
  }
  const pxldec::Result r = Closed(rig);
  const auto sets = Ops(r, kOpSetFont);
  ASSERT_EQ(sets.size(), expected);
  EXPECT_EQ(sets[0]->Find(0xA8)->bytes, "0");  // entry id 0
  EXPECT_EQ(sets[0]->Value(0xA6), 100);
  EXPECT_EQ(sets[0]->Value(0xAA), 629);
  // The second step wrote nothing, so sets[3] is the fifth step, the first with the other font.
  // That font was the second to enter the cache and has entry id 1.
  EXPECT_EQ(sets[3]->Find(0xA8)->bytes, "1");
}

TEST(PclXlFontOps, TextSplitsShortWideRuns) {
  struct Case {
    const char* name;
    size_t count;
    bool bWide;  // one code above 255
    std::vector<size_t> pieces;
    uint8_t type;  // of the first TextData
  };
  // In these cases a run of 16 to 31 codes with a wide one among them is cut into pieces of 15 and
  // a rest, so 31 gives 15 + 15 + 1. Runs of 15 or 32 codes stay whole, as do narrow ones. Type
  // 0xC9 is an array of 16-bit values, 0xC8 one of bytes.
  const Case cases[] = {
      {"20 with a wide code", 20, true, {15, 5}, 0xC9},
      {"31 with a wide code", 31, true, {15, 15, 1}, 0xC9},
      {"16 with a wide code", 16, true, {15, 1}, 0xC9},
      {"32 with a wide code", 32, true, {32}, 0xC9},
      {"15 with a wide code", 15, true, {15}, 0xC9},
      {"20 narrow", 20, false, {20}, 0xC8},
  };
  for (const Case& c : cases) {
    WriterRig rig;
    rig.OpenPage();
    std::vector<WORD> codes(c.count, 'a');
    // The advances must not all be zero: the writer leaves out a spacing array of zeros, and the
    // lookup of the spacing below would then find nothing.
    std::vector<SHORT> advances(c.count, 20);
    // Index 3 lies in the first piece, the one whose array type is checked.
    if (c.bWide) codes[3] = 0x3042;
    rig.writer.Text(static_cast<WORD>(c.count), codes.data(), advances.data(), nullptr);
    const pxldec::Result r = Closed(rig);
    const auto texts = Ops(r, kOpText);
    std::vector<size_t> pieces;
    for (const auto* t : texts) {
      pieces.push_back(t->Find(kAttrTextData)->values.size());
      // Each piece has to carry its own share of the advances, one for each of its codes.
      EXPECT_EQ(t->Find(kAttrXSpacing)->values.size(), pieces.back()) << c.name;
    }
    EXPECT_EQ(pieces, c.pieces) << c.name;
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0]->Find(kAttrTextData)->type, c.type) << c.name;
  }
}

TEST(PclXlFontOps, TextAdvancesTheKnownCurrentPoint) {
  WriterRig rig;
  rig.OpenPage();
  const WORD codes[2] = {'a', 'b'};
  const SHORT advances[2] = {10, 20};
  // Text can only move a point it knows, so the cursor is set first: 100 + 10 + 20 gives 130, and
  // y stays at 50 without y advances.
  rig.writer.SetCursor(100, 50);
  rig.writer.Text(2, codes, advances, nullptr);
  EXPECT_EQ(rig.writer.m_nCurX, 130);
  EXPECT_EQ(rig.writer.m_nCurY, 50);
  const SHORT wrap[2] = {32767, 10};  // sums wrap as 16-bit numbers
  rig.writer.Text(2, codes, wrap, wrap);
  // 130 + 32777 is 32907, which as a SHORT is -32629.
  EXPECT_EQ(rig.writer.m_nCurX, static_cast<SHORT>(130 + 32777));
  // A new path leaves the current point unknown. Text must then keep the marker as it is; adding
  // 30 to it would make it look like a real position.
  rig.writer.NewPath();
  rig.writer.Text(2, codes, advances, nullptr);
  EXPECT_EQ(rig.writer.m_nCurX, CPclXLPrinter::kUnknownPosition);
  Closed(rig);
}

TEST(PclXlFontOps, CollectGlyphsKeepsNewCodesOnce) {
  WriterRig rig;
  // The second argument sets the font's flags: bit 0 marks a font resident in the device, bit 4 a
  // double-byte font.
  CFakeFont font(4), device(5, 1), wide(6, 1u << 4);
  rig.OpenPage();
  rig.writer.BeginChar(&font);
  const BYTE data[4] = {};
  // Marks 'B' as downloaded, so both collectors below have to leave it out.
  rig.writer.ReadChar('B', sizeof(data), data);
  rig.writer.EndChar();

  // The list is packed in place and ended with 0 again: 'B' is already down and the second 'A' is
  // a repeat, so A B C A B becomes A C.
  WORD list[] = {'A', 'B', 'C', 'A', 'B', 0};
  EXPECT_EQ(rig.writer.CollectGlyphsToDownload(&font, list), 2);
  EXPECT_EQ(list[0], 'A');
  EXPECT_EQ(list[1], 'C');
  EXPECT_EQ(list[2], 0);

  const WORD src[] = {'C', 'B', 'C', 'D'};
  WORD result[8] = {};
  INT positions[8] = {};
  // 'C' is reported again, since collecting a code does not mark it as downloaded; ReadChar does
  // that. A position is the index of the first appearance in src: 0 for 'C', 3 for 'D'.
  EXPECT_EQ(rig.writer.CollectGlyphsToDownloadEx(&font, src, 4, result, positions), 2);
  EXPECT_EQ(result[0], 'C');
  EXPECT_EQ(positions[0], 0);
  EXPECT_EQ(result[1], 'D');
  EXPECT_EQ(positions[1], 3);
  EXPECT_EQ(result[2], 0);

  WORD deviceList[] = {'A', 0};
  // A resident font needs no download, so the caller's list is emptied as well.
  EXPECT_EQ(rig.writer.CollectGlyphsToDownload(&device, deviceList), 0);
  EXPECT_EQ(deviceList[0], 0);

  // An empty list of a double-byte font counts as the code 0.
  const WORD empty[] = {0};
  EXPECT_EQ(rig.writer.CollectGlyphsToDownloadEx(&wide, empty, 0, result, positions), 1);
  EXPECT_EQ(result[0], 0);
  EXPECT_EQ(rig.writer.CollectGlyphsToDownloadEx(&font, empty, 0, result, positions), 0);
  Closed(rig);
}

TEST(PclXlFontOps, DownloadFormatMarksTheFontAndSeparatesCacheEntries) {
  WriterRig rig;
  CFakeFont font(9);
  font.desc.dwFlags = 1u << 3;
  CBasePrinter::SetFontDownloadFormat(&font, true);
  // Bits 17 and 18 exclude each other: setting one format clears the other, while unrelated flags
  // such as bit 3 stay.
  EXPECT_EQ(font.desc.dwFlags, (1u << 3) | (1u << 17));
  CDownloadFont* pBitmap = rig.writer.FindOrAddFont(&font, false);
  CBasePrinter::SetFontDownloadFormat(&font, false);
  EXPECT_EQ(font.desc.dwFlags, (1u << 3) | (1u << 18));
  CDownloadFont* pOutline = rig.writer.FindOrAddFont(&font, false);
  // The format is part of what identifies a cache entry, so one font object gets two entries, each
  // with its own download state.
  EXPECT_NE(pBitmap, pOutline);
  EXPECT_EQ(rig.writer.FontCount(), 2u);
  // The download state adds the entry it asks about.
  CFakeFont fresh(10);
  EXPECT_EQ(rig.writer.GetFontDownloadState(&fresh), 0);
  EXPECT_EQ(rig.writer.FontCount(), 3u);
  CFakeFont residentFont(11, 1);
  // A resident font counts as downloaded from the start, with no header or character sent.
  EXPECT_EQ(rig.writer.GetFontDownloadState(&residentFont), 2);
}

}  // namespace
