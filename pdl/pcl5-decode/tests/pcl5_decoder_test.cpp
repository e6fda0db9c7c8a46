// The reader on hand-written PCL 5 and HP-GL/2 streams: the framing, the
// escape syntax, data-carrying escapes and HP-GL/2, each against a listing
// written from the language's command tables.
#include <gtest/gtest.h>

#include <string>

#include "pcl5_streams.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"

namespace {

using pcl5test::Bytes;
using pcl5test::S;

// Decodes short hand-written streams and checks what comes back, either as text or field by field.
// The table-driven cases go from Decode through Listing to one exact string comparison; the later
// tests read items, pages and resolution directly, for values that need checking as numbers or
// flags. In the strings given to S, ~ stands for the escape byte, and Bytes supplies values that
// are awkward to type. Each test decodes its own streams, so no order between tests matters.
struct ListingCase {
  // Becomes the test's suffix through the lambda at the end of the table, so it must be unique
  // there and hold only letters, digits and underscores.
  const char* name;
  // A std::string because its length has to count zero bytes: the row in "rasters" is a single 0.
  std::string stream;
  // Compared exactly, including the line feed after the last item. Text appears only as a byte
  // count, so a case here does not check which characters were read.
  std::string listing;
};

class Listings : public testing::TestWithParam<ListingCase> {};

TEST_P(Listings, MatchTheCommandTables) {
  const ListingCase& c = GetParam();
  const pcl5dec::Result r = pcl5dec::Decode(c.stream);
  // A failed decode does not end the test, so the listing is still compared and the output shows
  // both the broken rule with its offset and the text difference.
  EXPECT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
  EXPECT_EQ(pcl5dec::Listing(r), c.listing);
}

// Some cases turn on reader state. In "display_functions" the escape between ESC Y and ESC Z is
// plain text: 2 letters, 5 bytes of ESC*b9W and a form feed make 8, and 9W takes no data. In
// "labels" DT makes byte 4 the terminator, so the 3 inside the first label is content; DT0 makes
// it the character 0, and IN puts 3 back. In "blocks" the space after the last EXIT; is already
// PCL text.
INSTANTIATE_TEST_SUITE_P(
    Framing, Listings,
    testing::Values(
        ListingCase{"two_jobs",
                    S("~%-12345X@PJL JOB NAME=\"a\"\r\n@PJL SET RESOLUTION=600\r\n@PJL ENTER LANGUAGE=PCL \r\n~E"
                      "!R! CMNT PaperSize=A4; EXIT;\f~%-12345X@PJL EOJ\r\n~%-12345X@PJL ENTER LANGUAGE=PCL\r\n~E~E"),
                    "UEL\nPJL @PJL JOB NAME=\"a\"\nPJL @PJL SET RESOLUTION=600\nPJL @PJL ENTER LANGUAGE=PCL\nESC E reset\n"
                    "!R! CMNT PaperSize=A4\nFF\nUEL\nPJL @PJL EOJ\nUEL\nPJL @PJL ENTER LANGUAGE=PCL\nESC E reset\nESC E reset\n"},
        ListingCase{"blocks", "!R!F_OF;EXIT;!R! RES; UNIT C; EXIT; ",
                    "!R! F_OF\n!R! RES; UNIT C\nTEXT 1 bytes\n"},
        ListingCase{"combined", S("~&l2x1S~*p100x200Y~&u600D"),
                    "ESC&l2X copies\nESC&l1S simplex/duplex (combined)\nESC*p100X cursor x\n"
                    "ESC*p200Y cursor y (combined)\nESC&u600D unit of measure\n"},
        ListingCase{"signed_and_decimal", S("~*p+10x-5Y~(s13.250000V~&l-180u36Z"),
                    "ESC*p+10X cursor x\nESC*p-5Y cursor y (combined)\nESC(s13.250000V height\n"
                    "ESC&l-180U left offset registration\nESC&l36Z top offset registration (combined)\n"},
        ListingCase{"two_character", S("~E~9~Y~Z~="),
                    "ESC E reset\nESC 9 clear horizontal margins\nESC Y display functions on\nESC Z display functions off\n"
                    "ESC = half line feed\n"},
        ListingCase{"display_functions", S("~Yab~*b9W\f~Z~*p1X"),
                    "ESC Y display functions on\nTEXT 8 bytes\nESC Z display functions off\nESC*p1X cursor x\n"},
        ListingCase{"symbol_sets_and_fonts", S("~(8U~(19U~(16384X~*c16384d2F"),
                    "ESC(8U symbol set\nESC(19U symbol set\nESC(16384X primary font by ID\nESC*c16384D font ID\n"
                    "ESC*c2F font control (combined)\n"},
        ListingCase{"text_and_controls", S("Hi\r\n\f"), "TEXT 2 bytes\nCR\nLF\nFF\n"},
        ListingCase{"rasters", S("~*r1s1T~*r0A~*b1W") + Bytes({0}) + S("~*rC"),
                    "ESC*r1S raster width\nESC*r1T raster height (combined)\nESC*r0A start raster graphics\n"
                    "ESC*b1W transfer raster row [data 1]\nESC*rC end raster graphics\n"},
        ListingCase{"compression_then_row", S("~*r1A~*b2m2W") + Bytes({0xFF, 0}) + S("~*rB"),
                    "ESC*r1A start raster graphics\nESC*b2M compression method\nESC*b2W transfer raster row (combined) [data 2]\n"
                    "ESC*rB end raster graphics\n"},
        ListingCase{"context_switches", S("~*c0T~%1BIN;SP1PA100,200;~%1A~*p0X"),
                    "ESC*c0T picture frame anchor\nESC%1B enter HP-GL/2\nIN\nSP1\nPA100,200\nESC%1A enter PCL\n"
                    "ESC*p0X cursor x\n"},
        ListingCase{"hpgl_numbers", S("~%1BSC0,1.693333,0,-1.693333,2IR0,100,0,100PW0.350000,1LT;~%0A"),
                    "ESC%1B enter HP-GL/2\nSC0,1.693333,0,-1.693333,2\nIR0,100,0,100\nPW0.350000,1\nLT\nESC%0A enter PCL\n"},
        ListingCase{"pe", S("~%1BPE<=") + pcl5dec::EncodePe(100) + pcl5dec::EncodePe(200) + pcl5dec::EncodePe(-32) +
                              pcl5dec::EncodePe(31) + "<" + Bytes({0xBF, 0xBF}) + S(";~%1A"),
                    "ESC%1B enter HP-GL/2\nPE <=100,200 -32,31 <0,0\nESC%1A enter PCL\n"},
        ListingCase{"labels", S("~%1BDT") + Bytes({4}) + ";LB" + Bytes({'a', 3, 'b', 4}) + ";DT0LBx0;PA1,2;IN;LBz" +
                                  Bytes({3}) + S(";~%1A"),
                    "ESC%1B enter HP-GL/2\nDT \"\\x04\"\nLB \"a\\x03b\"\nDT \"0\"\nLB \"x\"\nPA1,2\nIN\nLB \"z\"\n"
                    "ESC%1A enter PCL\n"},
        ListingCase{"polygons", S("~%1BPM;PE<=") + pcl5dec::EncodePe(0) + pcl5dec::EncodePe(0) + pcl5dec::EncodePe(10) +
                                    pcl5dec::EncodePe(0) + S(";PM1;PM2;FP;EP;RA10,10;EP;~%1A"),
                    "ESC%1B enter HP-GL/2\nPM\nPE <=0,0 10,0\nPM1\nPM2\nFP\nEP\nRA10,10\nEP\nESC%1A enter PCL\n"}),
    [](const testing::TestParamInfo<ListingCase>& info) { return std::string(info.param.name); });

// PE numbers of the writer's examples: 0 0xBF, 1 0xC1, -1 0xC2, 31 0xFD,
// 32 0x3F 0xC0, -32 0x40 0xC0, 100 0x47 0xC2, -100 0x48 0xC2, 1000 0x4F
// 0xDE, 65535 0x7D 0x7E 0xDE.
TEST(PeNumbers, EightBitFormOfTheExamples) {
  // Order matters: the decode below reads neighbours as x and y, so the number of entries must
  // stay even. The sign goes in the lowest bit of the doubled value: 100 gives 200 = 3 * 64 + 8,
  // written 63 + 8 = 0x47 and then 191 + 3 = 0xC2; -100 gives 201 and so 0x48, 0xC2.
  const std::pair<long, std::string> examples[] = {
      {0, Bytes({0xBF})},       {1, Bytes({0xC1})},       {-1, Bytes({0xC2})},
      {31, Bytes({0xFD})},      {32, Bytes({0x3F, 0xC0})}, {-32, Bytes({0x40, 0xC0})},
      {100, Bytes({0x47, 0xC2})}, {-100, Bytes({0x48, 0xC2})}, {1000, Bytes({0x4F, 0xDE})},
      {65535, Bytes({0x7D, 0x7E, 0xDE})}};
  std::string stream = S("~%1BPE=");
  for (const auto& [value, bytes] : examples) {
    EXPECT_EQ(pcl5dec::EncodePe(value), bytes) << value;
    // No separator is needed, because a number's last digit comes from a higher byte range than
    // the digits before it.
    stream += bytes;
  }
  const pcl5dec::Result r = pcl5dec::Decode(stream + ";");
  ASSERT_TRUE(r.ok) << r.error.rule;
  // The escape that enters HP-GL/2 is item 0 and the PE is item 1; stopping here on a mismatch
  // keeps the indexing below in range.
  ASSERT_EQ(r.items.size(), 2u);
  const auto& pe = r.items[1].pe;
  ASSERT_EQ(pe.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(pe[i].x, examples[2 * i].first);
    EXPECT_EQ(pe[i].y, examples[2 * i + 1].first);
  }
  // The = applies to the next pair only, so the second pair is relative again.
  EXPECT_TRUE(pe[0].absolute);
  EXPECT_FALSE(pe[1].absolute);
}

TEST(PeNumbers, SevenBitFormAndFlags) {
  // 7 switches to base 32 (63-94 and 95-126); ':' selects a pen and '>'
  // sets fractional bits.
  const std::string stream = S("~%1BPE7:") + pcl5dec::EncodePe(2, true) + ">" + pcl5dec::EncodePe(1, true) + "=" +
                             pcl5dec::EncodePe(100, true) + pcl5dec::EncodePe(-7, true) + ";";
  // 100 doubled is 200 = 6 * 32 + 8; the low digit comes first, from 63, and the last digit from
  // 95.
  EXPECT_EQ(pcl5dec::EncodePe(100, true), Bytes({63 + 8, 95 + 6}));
  const pcl5dec::Result r = pcl5dec::Decode(stream);
  ASSERT_TRUE(r.ok) << r.error.rule;
  const pcl5dec::Item& it = r.items[1];
  EXPECT_TRUE(it.sevenBit);
  EXPECT_EQ(it.pen, 2);
  ASSERT_EQ(it.pe.size(), 1u);
  // One fractional bit halves the coordinates, 100 to 50 and -7 to -3.5, but the pen number stays
  // 2.
  EXPECT_EQ(it.pe[0].x, 50);
  EXPECT_EQ(it.pe[0].y, -3.5);
}

TEST(TextParsing, TwoByteMethodsTakeTheTrailByteWhateverItIs) {
  // Under method 38 a byte from 0x80 leads a two-byte character, whose
  // trail byte may be ESC or a form feed without ending the text.
  const std::string stream = S("~&t38P") + Bytes({0x82, 0x1B, 0x41, 0x90, 0x0C}) + S("~&t0P") + Bytes({0x82, 0x0C});
  const pcl5dec::Result r = pcl5dec::Decode(stream);
  ASSERT_TRUE(r.ok) << r.error.rule;
  // Two method escapes, two texts and a form feed. The second text is one byte long because method
  // 0 takes 0x82 alone, which leaves 0x0C to act as a form feed.
  ASSERT_EQ(r.items.size(), 5u);
  EXPECT_EQ(r.items[1].kind, pcl5dec::Item::Kind::kText);
  EXPECT_EQ(r.items[1].dataLength, 5u);
  // The five bytes split as 0x82 0x1B, 0x41 and 0x90 0x0C.
  EXPECT_EQ(r.items[1].chars, 3);
  EXPECT_EQ(r.items[3].dataLength, 1u);
  EXPECT_EQ(r.items[4].kind, pcl5dec::Item::Kind::kFormFeed);
}

TEST(Pages, FormFeedsEndPagesAndCarryTheSetUp) {
  // The second page sends only an orientation and a fill, so its paper size and the 10 x 10
  // rectangle must carry over from the first. The third has no marks, but its form feed still
  // makes it a page.
  const std::string stream =
      S("~%-12345X@PJL ENTER LANGUAGE=PCL\r\n~E~&l26a0o0e1X~*c10a10b0P\f~&l1O~*c0P\f~&l2E~&l3A\f~E~%-12345X");
  const pcl5dec::Result r = pcl5dec::Decode(stream);
  ASSERT_TRUE(r.ok) << r.error.rule;
  ASSERT_GE(r.pages.size(), 2u);
  EXPECT_EQ(r.pages[0].pageSize, 26);
  EXPECT_EQ(r.pages[0].orientation, 0);
  EXPECT_EQ(r.pages[0].copies, 1);
  EXPECT_EQ(r.pages[0].fills, 1);
  EXPECT_EQ(r.pages[1].orientation, 1);
  EXPECT_TRUE(r.pages[1].ended);
  // The top margin holds until a page size or orientation puts the
  // printer's own back.
  EXPECT_EQ(r.pages[0].topMargin, 0);
  // -1 means the job has set no margin; PageListing prints it as a dash.
  EXPECT_EQ(r.pages[1].topMargin, -1);
  // The reset and exit after the last form feed add no fourth page.
  ASSERT_EQ(r.pages.size(), 3u);
  // Each part of a combined escape counts, but the reset does not: page 1 has four &l settings and
  // three *c ones, which makes 7. On page 3 the margin set by 2E is gone again because 3A follows
  // it.
  EXPECT_EQ(pcl5dec::PageListing(r),
            "page 1: job 1, page size 26, orientation 0, source -, duplex -, copies 1, units 300, top margin 0; 7 escapes, "
            "0 HP-GL/2, 0 rasters, 1 fills, 0 patterns, 0 font headers, 0 characters, 0 text bytes, 0 blocks\n"
            "page 2: job 1, page size 26, orientation 1, source -, duplex -, copies 1, units 300, top margin -; 2 escapes, "
            "0 HP-GL/2, 0 rasters, 1 fills, 0 patterns, 0 font headers, 0 characters, 0 text bytes, 0 blocks\n"
            "page 3: job 1, page size 3, orientation 1, source -, duplex -, copies 1, units 300, top margin -; 2 escapes, "
            "0 HP-GL/2, 0 rasters, 0 fills, 0 patterns, 0 font headers, 0 characters, 0 text bytes, 0 blocks\n");
}

TEST(Pages, ABlankJobHasNoPagesAndMarksWithoutFormFeedMakeOne) {
  // Page setup alone, with neither a mark nor a form feed, makes no page.
  EXPECT_TRUE(pcl5dec::Decode(S("~E~&l26A~E")).pages.empty());
  const pcl5dec::Result r = pcl5dec::Decode(S("~E~*c10a10b0P~E"));
  ASSERT_EQ(r.pages.size(), 1u);
  // The closing reset delivers the page, but ended stays false without a form feed.
  EXPECT_FALSE(r.pages[0].ended);
}

TEST(Resolution, FromPjlElseUnitsOfMeasure) {
  // The PJL value wins even though the unit of measure comes later in the stream.
  EXPECT_EQ(pcl5dec::Decode(S("~%-12345X@PJL SET RESOLUTION=1200\r\n@PJL ENTER LANGUAGE=PCL\r\n~E~&u600D")).resolution, 1200);
  EXPECT_EQ(pcl5dec::Decode(S("~E~&u600D")).resolution, 600);
  // With neither source the result is 0, not a default such as the 300 units the page listing
  // shows.
  EXPECT_EQ(pcl5dec::Decode(S("~E")).resolution, 0);
}

}  // namespace
