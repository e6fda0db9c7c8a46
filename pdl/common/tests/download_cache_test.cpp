// The font and pattern download caches: glyph codes, eviction, the memory
// budget, pattern reuse and the code pages of fonts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cache_fixture.h"

namespace {

using cachetest::CFakeFont;
using cachetest::CRecordingPrinter;
using cachetest::PutPattern;

constexpr DWORD kDeviceFontFlag = 1u << 0;   // description bit 0
constexpr DWORD kDoubleByteFlag = 1u << 4;   // description bit 4

// With c = block x 256 + index, the bytes sent are c / 224 + 128 and c % 224 + 32. The 256th code
// is block 1, index 1, so c = 257 and the bytes are 129 and 65. Index 0 is never handed out, which
// leaves the pair (0, 0) free to mean that a glyph has no code.
TEST(DownloadCache, GlyphCodesRunOneTo255PerBlock) {
  // (n-th code handed out, block, index, the two bytes the module sends)
  const struct {
    int n;
    BYTE block, index;
    BYTE lead, trail;
  } cases[] = {
      {1, 0, 1, 128, 33},     {224, 0, 224, 129, 32}, {255, 0, 255, 129, 63},
      {256, 1, 1, 129, 65},   {510, 1, 255, 130, 95}, {511, 2, 1, 130, 97},
  };
  CRecordingPrinter printer;
  CFakeFont font(1);
  CDownloadFont* pEntry = printer.FindOrAddFont(&font, false);
  ASSERT_NE(pEntry, nullptr);
  int n = 0;
  for (const auto& c : cases) {
    // The first block is 0, so a start value of 0 would hide an output that was never written.
    BYTE block = 0xEE, index = 0xEE;
    // The count goes on across the cases, so each case only assigns the codes missing up to its
    // own number.
    while (n < c.n) {
      ++n;
      ASSERT_EQ(pEntry->AssignGlyphCode(static_cast<WORD>(1000 + n), 10, &block, &index), 1);
    }
    EXPECT_EQ(block, c.block) << c.n;
    EXPECT_EQ(index, c.index) << c.n;
    BYTE stored[2] = {};
    EXPECT_EQ(pEntry->GetGlyphCode(static_cast<WORD>(1000 + n), &stored[0], &stored[1]), 1);
    EXPECT_EQ(stored[0], c.block);
    EXPECT_EQ(stored[1], c.index);
    BYTE bytes[2] = {};
    EXPECT_EQ(printer.GetDownloadCharCode(pEntry, static_cast<WORD>(1000 + n), bytes), 2);
    EXPECT_EQ(bytes[0], c.lead) << c.n;
    EXPECT_EQ(bytes[1], c.trail) << c.n;
  }
  // All 511 glyphs were charged 10 bytes each.
  EXPECT_EQ(pEntry->dwBytesSent, 5110u);
}

TEST(DownloadCache, GlyphStateOfAFont) {
  CRecordingPrinter printer;
  CFakeFont font(1);
  CDownloadFont* pEntry = printer.FindOrAddFont(&font, false);
  BYTE block = 0, index = 0;
  EXPECT_EQ(pEntry->GetGlyphCode(65, &block, &index), 0);  // no block yet
  EXPECT_FALSE(pEntry->IsGlyphDownloaded(65));
  ASSERT_EQ(pEntry->AssignGlyphCode(65, 1, &block, &index), 1);
  // A second glyph drawn with the same character shares its code.
  ASSERT_EQ(pEntry->AssignCurrentGlyphCode(66, 1, &block, &index), 1);
  BYTE b66 = 0, i66 = 0;
  EXPECT_EQ(pEntry->GetGlyphCode(66, &b66, &i66), 1);
  EXPECT_EQ(b66, 0);
  EXPECT_EQ(i66, 1);
  EXPECT_TRUE(pEntry->IsGlyphDownloaded(65));
  EXPECT_TRUE(pEntry->IsGlyphDownloaded(66));
  EXPECT_FALSE(pEntry->IsGlyphDownloaded(67));
  EXPECT_EQ(pEntry->GetGlyphCode(67, &block, &index), 0);  // same block, pair (0, 0)
  // Marking records a glyph as present and charges its bytes without handing out a code. 0xFFFF is
  // the highest glyph number, so this also checks the end of the table.
  ASSERT_EQ(pEntry->MarkGlyphDownloaded(0xFFFF, 7), 1);     // the last group
  EXPECT_TRUE(pEntry->IsGlyphDownloaded(0xFFFF));
  EXPECT_FALSE(pEntry->IsGlyphDownloaded(0xFFFE));
  // The glyph that shares a code is charged as well: 1 + 1 + 7 bytes.
  EXPECT_EQ(pEntry->dwBytesSent, 9u);

  // Device fonts are always present and get no codes.
  CFakeFont device(2, kDeviceFontFlag);
  CDownloadFont* pDevice = printer.FindOrAddFont(&device, false);
  EXPECT_EQ(pDevice->dwDownloadState, 2u);
  EXPECT_TRUE(pDevice->IsGlyphDownloaded(65));
  // For a device font both calls report success without doing anything, so callers need no special
  // case; the 5 bytes are not charged.
  EXPECT_EQ(pDevice->AssignGlyphCode(65, 5, &block, &index), 1);
  EXPECT_EQ(pDevice->GetGlyphCode(65, &block, &index), 1);
  EXPECT_EQ(pDevice->dwBytesSent, 0u);
}

TEST(DownloadCache, CodesEndBeforeTheLeadByteWouldOverflow) {
  CRecordingPrinter printer;
  CFakeFont font(1);
  CDownloadFont* pEntry = printer.FindOrAddFont(&font, false);
  BYTE block = 0, index = 0;
  // Counts the codes granted and serves as the glyph number too. The refusal comes at 28560, well
  // before the WORD cast would wrap to glyphs already coded. The next code would be (112, 1), c =
  // 28673, whose lead byte of 128 + 128 no longer fits.
  int n = 0;
  while (pEntry->AssignGlyphCode(static_cast<WORD>(n), 0, &block, &index) == 1) ++n;
  // Blocks 0 to 111 with 255 codes each; the last code is (111, 255),
  // c = 28671, whose lead byte is 255.
  EXPECT_EQ(n, 112 * 255);
  BYTE bytes[2] = {};
  printer.GetDownloadCharCode(pEntry, static_cast<WORD>(n - 1), bytes);
  EXPECT_EQ(bytes[0], 255);
  EXPECT_EQ(bytes[1], 28671 % 224 + 32);
}

TEST(DownloadCache, EvictionAt257FontsKeepsDeviceAndCurrentFonts) {
  CRecordingPrinter printer;
  std::vector<std::unique_ptr<CFakeFont>> fonts;
  for (DWORD id = 0; id < 258; ++id) fonts.push_back(std::make_unique<CFakeFont>(id, id == 0 ? kDeviceFontFlag : 0));
  // The first 257 fonts fit without an eviction; the limit acts when another one is added.
  // AddFontMemory charges the font in m_pDownloadFont, so that pointer is set before each charge.
  for (DWORD id = 0; id < 257; ++id) {
    CDownloadFont* pEntry = printer.FindOrAddFont(fonts[id].get(), false);
    ASSERT_NE(pEntry, nullptr);
    printer.m_pDownloadFont = pEntry;
    printer.AddFontMemory(100);
  }
  printer.m_pDownloadFont = nullptr;
  EXPECT_EQ(printer.FontCount(), 257u);
  // Font 1 is current; font 0 is a device font; font 2 is the oldest.
  printer.SelectFont(printer.FindOrAddFont(fonts[1].get(), false));
  EXPECT_EQ(printer.FontAt(0)->dwDownloadState, 2u);

  CDownloadFont* pNew = printer.FindOrAddFont(fonts[257].get(), false);
  ASSERT_NE(pNew, nullptr);
  // Font 1 is older by order of adding but was looked up and selected again, and font 0 belongs to
  // the device, so font 2 goes.
  EXPECT_EQ(printer.removed, std::vector<DWORD>{2});
  EXPECT_EQ(printer.FontCount(), 257u);
  EXPECT_EQ(printer.FontAt(0)->dwFontId, 0u);
  EXPECT_EQ(printer.FontAt(1)->dwFontId, 1u);
  EXPECT_EQ(printer.m_pCurrentFont->dwFontId, 1u);
  // The evicted font's 100 bytes are given back and the new font has none yet.
  EXPECT_EQ(printer.m_dwMemoryUsed, 256u * 100);
  EXPECT_EQ(pNew->dwId, 257u);

  // Adding with the keep flag evicts nothing.
  CFakeFont kept(999);
  printer.FindOrAddFont(&kept, true);
  EXPECT_EQ(printer.FontCount(), 258u);
  EXPECT_EQ(printer.removed.size(), 1u);
}

TEST(DownloadCache, EvictionFallsBackToTheCurrentFont) {
  CRecordingPrinter printer;
  CFakeFont a(1), b(2, kDeviceFontFlag);
  CDownloadFont* pA = printer.FindOrAddFont(&a, false);
  printer.FindOrAddFont(&b, false);
  printer.SelectFont(pA);
  // Nothing but the current font and a device font: the current font goes.
  EXPECT_EQ(printer.EvictLeastRecentFont(), 1);
  EXPECT_EQ(printer.removed, std::vector<DWORD>{1});
  // Evicting the current font must also clear the pointer to it, or it would name an entry that
  // has left the cache.
  EXPECT_EQ(printer.m_pCurrentFont, nullptr);
  // Only a device font left: nothing can go.
  EXPECT_EQ(printer.EvictLeastRecentFont(), 0);
  // The old entry pointer is of no use after the eviction, so the font is looked up again.
  CDownloadFont* pA2 = printer.FindOrAddFont(&a, false);
  printer.SelectFont(pA2);
  printer.m_pDownloadFont = pA2;
  EXPECT_EQ(printer.EvictLeastRecentFont(), 0);  // current and being downloaded
  // Clearing passes over the protection that just stopped the eviction. The result tells whether
  // there was anything to clear, and the download pointer is reset with the entries.
  EXPECT_EQ(printer.ClearFontCache(true), 1);
  EXPECT_EQ(printer.ClearFontCache(true), 0);
  EXPECT_EQ(printer.m_pDownloadFont, nullptr);
}

// A request fits while used + request + margin stays within the budget. Both fonts hold 1000
// bytes, so the largest fitting request is budget - margin - 2000, and one byte more costs the
// oldest font. A request of the whole budget empties the cache and still returns 1, so that result
// does not promise that the memory is there.
TEST(DownloadCache, ReserveMemoryKeepsTheMargin) {
  const struct {
    const char* name;
    DWORD request;
    std::vector<DWORD> removed;
  } cases[] = {
      {"fits exactly", CBasePrinter::kMemoryBudget - CBasePrinter::kReserveMargin - 2000, {}},
      {"one byte more", CBasePrinter::kMemoryBudget - CBasePrinter::kReserveMargin - 2000 + 1, {1}},
      {"room for nothing", CBasePrinter::kMemoryBudget, {1, 2}},
  };
  for (const auto& c : cases) {
    CRecordingPrinter printer;
    CFakeFont a(1), b(2);
    for (CFakeFont* pFont : {&a, &b}) {
      printer.m_pDownloadFont = printer.FindOrAddFont(pFont, false);
      EXPECT_EQ(printer.AddFontMemory(1000), 1);
    }
    // A font being downloaded is not evicted; without this reset the last case could not remove
    // font 2. It also leaves AddFontMemory nothing to charge, hence the 0.
    printer.m_pDownloadFont = nullptr;
    EXPECT_EQ(printer.AddFontMemory(5), 0);
    EXPECT_EQ(printer.ReserveFontMemory(c.request), 1) << c.name;
    EXPECT_EQ(printer.removed, c.removed) << c.name;
  }
}

TEST(DownloadCache, GlyphsToDownloadOfARun) {
  CRecordingPrinter printer;
  CFakeFont font(1), dbcs(2, kDoubleByteFlag), device(3, kDeviceFontFlag);
  CDownloadFont* pEntry = printer.FindOrAddFont(&font, false);
  pEntry->MarkGlyphDownloaded(66, 1);
  CDownloadFont* pDbcs = printer.FindOrAddFont(&dbcs, false);
  pDbcs->MarkGlyphDownloaded(66, 1);
  // Glyph 66 is already downloaded and 65 appears twice but counts once. That leaves 65, 67 and
  // 0x8140 for the single-byte font, and code 0 as a fourth for the double-byte one.
  const std::vector<WORD> run{0, 65, 66, 65, 67, 0, 0x8140};
  const struct {
    const char* name;
    CFakeFont* font;
    INT expected;
  } cases[] = {{"single-byte font skips code 0", &font, 3},
               {"double-byte font counts code 0", &dbcs, 4},
               {"device font needs nothing", &device, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(printer.CountGlyphsToDownload(c.font, static_cast<DWORD>(run.size()), run.data()), c.expected)
        << c.name;
  // The run's codes are forgotten between runs.
  EXPECT_EQ(printer.CountGlyphsToDownload(&font, static_cast<DWORD>(run.size()), run.data()), 3);
}

TEST(DownloadCache, CharacterCodesOfDoubleByteAndDeviceFonts) {
  CRecordingPrinter printer;
  CFakeFont dbcs(1, kDoubleByteFlag), device(2, kDeviceFontFlag, 204);
  BYTE bytes[2] = {};
  // 0x8140 = 147 x 224 + 160: lead 147 + 16, trail 160 + 32.
  EXPECT_EQ(printer.GetDownloadCharCode(printer.FindOrAddFont(&dbcs, false), 0x8140, bytes), 2);
  EXPECT_EQ(bytes[0], 163);
  EXPECT_EQ(bytes[1], 192);
  // A low row is lifted by 128 instead of 16: 300 = 1 x 224 + 76 gives the lead byte 129. With 16
  // it would be 17, which is no lead byte.
  EXPECT_EQ(printer.GetDownloadCharCode(printer.FindOrAddFont(&dbcs, false), 300, bytes), 2);
  EXPECT_EQ(bytes[0], 129);
  EXPECT_EQ(bytes[1], 76 + 32);
  // Every lead byte stays a lead byte (128 or more): the last row the sum
  // reaches, then the codes past it as themselves.
  struct {
    WORD wCode;
    BYTE bLead, bTrail;
  } const rows[] = {{53759, 255, 255}, {53760, 0xD2, 0x00}, {0xE01B, 0xE0, 0x1B}, {0xFFFF, 0xFF, 0xFF}};
  // 53759 is row 239, whose lead byte is 239 + 16 = 255. 53760 starts row 240, where the sum would
  // be 256, so from there the high and low byte of the code go out unchanged.
  for (const auto& row : rows) {
    EXPECT_EQ(printer.GetDownloadCharCode(printer.FindOrAddFont(&dbcs, false), row.wCode, bytes), 2);
    EXPECT_EQ(bytes[0], row.bLead) << row.wCode;
    EXPECT_EQ(bytes[1], row.bTrail) << row.wCode;
  }
  // A device font's code is the character in the font's code page (866).
  EXPECT_EQ(printer.GetDownloadCharCode(printer.FindOrAddFont(&device, false), 0x0416, bytes), 1);
  EXPECT_EQ(bytes[0], 0x86);
}

// The font's and the text's code page differ only for charset 2, the symbol fonts: 42 for the font
// but 1252 for its text. Both overloads, for a cache entry and for a font object, must agree.
TEST(DownloadCache, CodePagesOfFonts) {
  const struct {
    DWORD charset;
    UINT font;
    UINT text;
  } cases[] = {{2, 42, 1252},     {128, 932, 932},   {129, 949, 949},   {130, 1361, 1361}, {134, 936, 936},
               {136, 950, 950},   {161, 1252, 1252}, {162, 1254, 1254}, {163, 1258, 1258}, {177, 1252, 1252},
               {178, 1256, 1256}, {186, 1257, 1257}, {204, 866, 866},   {222, 874, 874},   {238, 1250, 1250},
               {0, 1252, 1252}};
  for (const auto& c : cases) {
    CRecordingPrinter printer;
    CFakeFont font(1, 0, static_cast<BYTE>(c.charset));
    const CDownloadFont* pEntry = printer.FindOrAddFont(&font, false);
    EXPECT_EQ(CBasePrinter::GetFontCodePage(pEntry), c.font) << c.charset;
    EXPECT_EQ(CBasePrinter::GetFontCodePage(&font), c.font) << c.charset;
    EXPECT_EQ(CBasePrinter::GetTextCodePage(pEntry), c.text) << c.charset;
  }
  // The cast picks the overload; a bare nullptr would fit both. Without a font the answer is 1252.
  EXPECT_EQ(CBasePrinter::GetFontCodePage(static_cast<const CDownloadFont*>(nullptr)), 1252u);

  char out[8] = {};
  const char16_t russian[] = u"\u041f\u0440";  // "Пр" in code page 866: 0x8F 0xE0
  EXPECT_EQ(CBasePrinter::WideToMultiByteCP(866, russian, 2, out, sizeof(out)), 2);
  EXPECT_EQ(static_cast<BYTE>(out[0]), 0x8F);
  EXPECT_EQ(static_cast<BYTE>(out[1]), 0xE0);
  const char16_t symbols[] = u"\uF041\uF0E0";
  // Code page 42 keeps the low byte of each character, so U+F041 becomes "A". A length of -1 takes
  // in the terminator, which makes the result 3.
  EXPECT_EQ(CBasePrinter::WideToMultiByteCP(42, symbols, -1, out, sizeof(out)), 3);
  EXPECT_EQ(std::string(out, 3), std::string("A\xE0\0", 3));
  // A buffer that is too small cuts the text and returns what was written, where a caller used to
  // the system's conversion would expect 0.
  EXPECT_EQ(CBasePrinter::WideToMultiByteCP(42, symbols, 2, out, 1), 1);
}

TEST(DownloadCache, FindOrAddRefreshesTheDescription) {
  CRecordingPrinter printer;
  CFakeFont font(1, (1u << 17) | (1u << 19), 0);
  CDownloadFont* pEntry = printer.FindOrAddFont(&font, false);
  // The description's bits are moved to other places in the entry: 17 to 1, 19 to 8 and, further
  // down, 20 to 9.
  EXPECT_EQ(pEntry->dwFlags, (1u << 1) | (1u << 8));
  EXPECT_EQ(pEntry->faceName, u"Liberation Sans Narrow");
  pEntry->dwFlags |= CDownloadFont::kDownloadStarted;
  font.desc.dwFlags = 1u << 20;
  font.desc.bCharSet = 204;
  const DWORD dwStamp = pEntry->dwUseStamp;
  EXPECT_EQ(printer.FindOrAddFont(&font, false), pEntry);
  // A second lookup replaces the bits that come from the description, so 1 and 8 vanish, but keeps
  // the entry's own download state. Losing that would start the download again.
  EXPECT_EQ(pEntry->dwFlags, CDownloadFont::kDownloadStarted | (1u << 9));
  EXPECT_EQ(pEntry->dwCharSet, 204u);
  EXPECT_GT(pEntry->dwUseStamp, dwStamp);
  EXPECT_EQ(printer.SelectFont(pEntry), 0);
  EXPECT_EQ(printer.SelectFont(pEntry), 2);
}

TEST(DownloadCache, Patterns) {
  CRecordingPrinter printer;
  EXPECT_EQ(PutPattern(printer, 10, {1, 2, 3}), 1);
  // A pattern costs its 14-byte header, 12 bytes for each chunk's header and the data.
  EXPECT_EQ(printer.m_dwMemoryUsed, 14u + 12 + 3);
  // An equal pattern under a new id: nothing sent, the cached one takes the id.
  EXPECT_EQ(PutPattern(printer, 11, {1, 2, 3}), 2);
  EXPECT_EQ(printer.m_dwMemoryUsed, 14u + 12 + 3);
  EXPECT_EQ(printer.downloaded, std::vector<WORD>{1});
  EXPECT_EQ(printer.PatternCount(), 1u);
  EXPECT_EQ(printer.GetPatternDownloadId(11), 1);
  // The entry knows only its latest pattern id, so the earlier id is no longer found although its
  // bytes are still cached.
  EXPECT_EQ(printer.GetPatternDownloadId(10), 0xFFFF);
  EXPECT_EQ(printer.SelectPattern(10), 0);
  EXPECT_EQ(printer.SelectPattern(11), 2);

  // The first two bytes of the header are the pattern id, low byte first, here 12.
  BYTE header[14] = {12, 0};
  const BYTE extra[4] = {9, 9, 9, 9};
  EXPECT_EQ(printer.BeginPatternWithData(header, 4, extra), 1);
  EXPECT_EQ(printer.EndPattern(), 1);
  // No chunk follows, so the header and its 4 extra bytes are all that is added.
  EXPECT_EQ(printer.m_dwMemoryUsed, 29u + 14 + 4);
  EXPECT_EQ(printer.GetPatternDownloadId(12), 2);
  EXPECT_EQ(printer.EndPattern(), 0);  // nothing pending

  EXPECT_EQ(printer.ClearPatternCache(), 1);
  EXPECT_EQ(printer.ClearPatternCache(), 0);
  EXPECT_EQ(printer.m_dwMemoryUsed, 0u);
}

TEST(DownloadCache, The301stPatternReusesTheLeastRecentlyUsedEntry) {
  CRecordingPrinter printer;
  // The id is spread over two data bytes because one would repeat after 256, and an equal pattern
  // would be reused instead of filling the cache.
  for (WORD i = 1; i <= 300; ++i)
    ASSERT_EQ(PutPattern(printer, i, {static_cast<BYTE>(i), static_cast<BYTE>(i >> 8)}), 1);
  // Pattern 1 is used again, so pattern 2 is now the least recently used.
  EXPECT_EQ(PutPattern(printer, 1, {1, 0}), 2);
  const DWORD dwUsed = printer.m_dwMemoryUsed;
  EXPECT_EQ(PutPattern(printer, 301, {0xAA, 0xBB, 0xCC}), 1);
  EXPECT_EQ(printer.PatternCount(), 300u);
  // The new pattern takes over the download id of the entry it replaces, so the ids in use stay
  // within 1 to 300.
  EXPECT_EQ(printer.GetPatternDownloadId(301), 2);
  EXPECT_EQ(printer.GetPatternDownloadId(2), 0xFFFF);
  EXPECT_EQ(printer.GetPatternDownloadId(1), 1);
  EXPECT_EQ(printer.downloaded.back(), 2);
  // The replaced pattern's 28 bytes are given back before the new 29 count, a net growth of one
  // byte.
  EXPECT_EQ(printer.m_dwMemoryUsed, dwUsed - (14 + 12 + 2) + (14 + 12 + 3));
}

TEST(DownloadCache, APatternBegunTwiceKeepsOnlyTheSecond) {
  CRecordingPrinter printer;
  BYTE header[14] = {5, 0};
  printer.BeginPattern(header);
  EXPECT_EQ(PutPattern(printer, 6, {1}), 1);
  EXPECT_EQ(printer.PatternCount(), 1u);
  EXPECT_EQ(printer.GetPatternDownloadId(5), 0xFFFF);
  // The abandoned pattern used up no download id: the second one still gets the first.
  EXPECT_EQ(printer.GetPatternDownloadId(6), 1);
  BYTE chunk[12] = {};
  EXPECT_EQ(printer.AddPatternData(chunk, nullptr), 0);  // nothing pending
}

}  // namespace
