// Every strict rule of the reader with an input that breaks it: the error
// names the byte offset and the rule; lenient mode reads what a printer
// would read past the rules of this driver.
#include <gtest/gtest.h>

#include <string>

#include "pcl5_streams.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"

namespace {

using pcl5test::Bytes;
using pcl5test::S;
using pcl5test::WithData;

struct StrictCase {
  const char* name;
  std::string stream;
  size_t offset;
  const char* rule;      // a part of the rule's text
  bool lenientOk;        // lenient mode reads the stream to its end
};

class StrictRules : public testing::TestWithParam<StrictCase> {};

TEST_P(StrictRules, FailAtTheirOffset) {
  const StrictCase& c = GetParam();
  const pcl5dec::Result r = pcl5dec::Decode(c.stream);
  ASSERT_FALSE(r.ok) << pcl5dec::Listing(r);
  EXPECT_EQ(r.error.offset, c.offset) << r.error.rule;
  EXPECT_NE(r.error.rule.find(c.rule), std::string::npos) << r.error.rule;
  EXPECT_NE(pcl5dec::Listing(r).find("ERROR at " + std::to_string(c.offset) + ": "), std::string::npos);
  const pcl5dec::Result lenient = pcl5dec::Decode(c.stream, pcl5dec::Mode::kLenient);
  EXPECT_EQ(lenient.ok, c.lenientOk) << lenient.error.offset << ": " << lenient.error.rule;
}

// An 8 x 8 format 0 pattern: 8-byte header and 8 rows of one byte.
std::string Pattern0(int extra = 0) {
  std::string p = Bytes({0, 0, 1, 0, 0, 8, 0, 8}) + std::string(static_cast<size_t>(8 + extra), '\x55');
  return p;
}

const std::string kFontId = S("~*c16384D");

// The bitmap header with the checksum that makes all its 90 bytes sum to 0
// (from byte 0, not from byte 64 as the font format defines it).
std::string BitmapHeaderSummedFromByte0() {
  std::string h = pcl5test::BitmapHeader().substr(0, 89);
  unsigned sum = 0;
  for (char c : h) sum += static_cast<uint8_t>(c);
  return h + static_cast<char>((256 - sum % 256) % 256);
}

// The TrueType header with its checksum one too high.
std::string TrueTypeHeaderOffByOne() {
  std::string h = pcl5test::TrueTypeHeader({});
  h.back() = static_cast<char>(static_cast<uint8_t>(h.back()) + 1);
  return h;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, StrictRules,
    testing::Values(
        // Data counts within the bytes left, and equal to what the content needs.
        StrictCase{"count_past_the_end", S("~E~*b10W") + "abc", 2, "10 data bytes, 3 left", false},
        StrictCase{"pattern_count_short", WithData("~*c", 'W', Pattern0(-1)), 0, "pattern count 15", true},
        StrictCase{"pattern_count_long", WithData("~*c", 'W', Pattern0(1)), 0, "need 16", true},
        StrictCase{"pattern_format", WithData("~*c", 'W', Bytes({7, 0, 1, 0, 0, 1, 0, 1, 0})), 0, "pattern format 7", true},
        StrictCase{"pattern_format20_header", S("~E") + WithData("~*c", 'W', Bytes({20, 0, 1, 0, 0, 8, 0, 8, 2, 88}) + std::string(8, 'x')),
                   2, "pattern count 18", true},
        StrictCase{"cid_count", WithData("~*v", 'W', Bytes({0, 3, 0, 8, 8, 8, 1})), 0, "7 bytes for colour space 0", true},
        StrictCase{"cid_space", WithData("~*v", 'W', Bytes({9, 3, 0, 8, 8, 8})), 0, "colour space 9", true},
        StrictCase{"driver_configuration", WithData("~*o", 'W', Bytes({6, 5, 1})), 0, "function 5 of 3 bytes", true},
        // A printer refuses a header whose checksum is wrong, in either mode.
        StrictCase{"header_checksum", kFontId + WithData("~)s", 'W', pcl5test::BitmapHeader().substr(0, 89) + "\x01"), 9 + 6 + 89,
                   "checksum", false},
        StrictCase{"header_checksum_from_byte_0", kFontId + WithData("~)s", 'W', BitmapHeaderSummedFromByte0()), 9 + 6 + 89,
                   "bytes 64 to the end sum to", false},
        StrictCase{"truetype_header_checksum", kFontId + WithData("~)s", 'W', TrueTypeHeaderOffByOne()), 9 + 7 + 259,
                   "bytes 64 to the end sum to 1", false},
        StrictCase{"truetype_header_without_checksum",
                   kFontId + WithData("~)s", 'W', pcl5test::TrueTypeHeader({}).substr(0, 258)), 9 + 7 + 258,
                   "0 bytes after the null segment (2: reserved and checksum)", false},
        StrictCase{"header_after_null", kFontId + WithData("~)s", 'W', pcl5test::BitmapHeader() + "x"), 9 + 5 + 1 + 88,
                   "3 bytes after the null segment", false},
        StrictCase{"header_segment_past_end",
                   kFontId + WithData("~)s", 'W', pcl5test::Descriptor(254) + pcl5test::Bytes({'B', 'R', 0, 0, 0, 9, 0})), 9 + 5 + 1 + 72,
                   "runs past the header", false},
        StrictCase{"header_without_null", kFontId + WithData("~)s", 'W', pcl5test::Descriptor(1)), 9, "null segment", false},
        StrictCase{"gt_directory_past_segment",
                   kFontId + WithData("~)s", 'W', pcl5test::Descriptor(1) + pcl5test::Segment("GT", Bytes({0, 1, 0, 0, 0, 8, 0, 64, 0, 2, 0, 32})) +
                                                      pcl5test::NullSegment()),
                   9 + 5 + 1 + 72, "directory of 8 tables", false},
        StrictCase{"char_class1_size", kFontId + WithData("~)s", 'W', pcl5test::BitmapHeader()) + S("~*c65E") +
                                           WithData("~(s", 'W', pcl5test::Format4(8, 2, "\xFF")),
                   9 + 6 + 90 + 6, "need 18", false},
        StrictCase{"char_checksum", kFontId + WithData("~)s", 'W', pcl5test::TrueTypeHeader({})) + S("~*c65E") +
                                        WithData("~(s", 'W', pcl5test::Format15(3, "abcd", false)),
                   9 + 7 + 260 + 6 + 13, "checksum", false},
        StrictCase{"char_without_header", kFontId + S("~*c65E") + WithData("~(s", 'W', pcl5test::Format4(8, 1, "\xFF")), 15,
                   "whose header did not come first", true},
        StrictCase{"char_after_delete", kFontId + WithData("~)s", 'W', pcl5test::BitmapHeader()) + S("~*c2F~*c65E") +
                                            WithData("~(s", 'W', pcl5test::Format4(8, 1, "\xFF")),
                   9 + 6 + 90 + 5 + 6, "whose header did not come first", true},
        StrictCase{"continuation_without_char", kFontId + WithData("~)s", 'W', pcl5test::BitmapHeader()) +
                                                    WithData("~(s", 'W', Bytes({4, 1, 0})),
                   9 + 6 + 90, "continuation block without", true},
        // Values a printer does not take.
        StrictCase{"units_not_taken", S("~E~&u601D"), 2, "unit of measure 601", true},
        StrictCase{"raster_presentation", S("~E~*r2F"), 2, "raster presentation 2 (0 or 3)", true},
        StrictCase{"orientation", S("~E~&l4O"), 2, "orientation 4 (0 to 3)", true},
        // Raster transfers between start and end.
        StrictCase{"row_outside_raster", S("~E~*b1W") + Bytes({0}), 2, "outside raster graphics", true},
        StrictCase{"row_after_end", S("~*r0A~*rC~*b0W"), 9, "outside raster graphics", true},
        StrictCase{"raster_started_twice", S("~*r1A~*r1A"), 5, "started again", true},
        StrictCase{"packbits_cut_short", S("~*r1A~*b2m3W") + Bytes({5, 1, 2}), 10, "PackBits row cut short", false},
        StrictCase{"adaptive_row_past_transfer", S("~*r1A~*b5m4W") + Bytes({0, 0, 9, 1}), 12, "runs past its transfer", false},
        StrictCase{"raster_width_limit", S("~*r70000S~*r1A"), 9, "raster width 70000", false},
        // Context.
        StrictCase{"pcl_in_hpgl", S("~%1BIN;~*p0X"), 7, "PCL escape ESC*p0X in HP-GL/2 context", true},
        StrictCase{"reset_keeps_two_char_rule", S("~%1BIN;~9"), 7, "in HP-GL/2 context", true},
        // ESC E ends HP-GL/2: commands after it are text, and the switch back is out of place.
        StrictCase{"hpgl_after_reset", S("~%1BIN;SP1~E") + "SP1;" + S("~%1A~&l1X"), 16, "ESC%1A outside HP-GL/2 context", true},
        StrictCase{"unknown_mnemonic", S("~%1BIN;QQ1;"), 7, "unknown HP-GL/2 mnemonic QQ", true},
        StrictCase{"unknown_escape", S("~E~&l5Q"), 2, "unknown escape ESC&l5Q", true},
        StrictCase{"unknown_two_char", S("~E~Q"), 2, "unknown two-character escape", true},
        StrictCase{"bad_terminator", S("~&l5\x01"), 4, "needs its terminator", false},
        // Polygon mode nesting; FP and EP after a polygon.
        StrictCase{"pm1_without_pm0", S("~%1BIN;PM1;"), 7, "PM1 outside polygon mode", true},
        StrictCase{"pm0_twice", S("~%1BPM0;PM0;"), 8, "PM0 inside polygon mode", true},
        StrictCase{"fp_without_polygon", S("~%1BIN;FP;"), 7, "FP without a polygon", true},
        StrictCase{"ep_inside_polygon", S("~%1BIN;PM0;EP;"), 11, "EP without a polygon", true},
        StrictCase{"pm_never_ended", S("~%1BIN;PM0;PA1,1;"), 7, "never ended", true},
        StrictCase{"pm_left_by_escape", S("~%1BPM0;~%1A"), 8, "left inside polygon mode", true},
        // "!R!" closed; PE numbers below 2^30; PE ends with ';'.
        StrictCase{"block_not_closed", S("~E!R! CMNT x; "), 2, "not closed", true},
        StrictCase{"pe_too_large", S("~%1BPE=") + pcl5dec::EncodePe(1L << 30) + pcl5dec::EncodePe(0) + ";", 7, "2^30 or more", true},
        StrictCase{"pe_without_semicolon", S("~%1BPE=") + pcl5dec::EncodePe(1) + pcl5dec::EncodePe(2) + S("~%1A"), 4,
                   "not ended by ';'", true},
        StrictCase{"pe_lone_coordinate", S("~%1BPE") + pcl5dec::EncodePe(1) + ";", 4, "without its pair", true},
        StrictCase{"pe_cut_short", S("~%1BPE") + Bytes({0x40}), 6, "cut short", false},
        StrictCase{"label_not_ended", S("~%1BLBabc"), 4, "label not ended", false},
        StrictCase{"no_parameters_without_semicolon", S("~%1BIN;PMPA1,1;"), 7, "PM without parameters not ended by ';'", true},
        StrictCase{"no_parameters_at_escape", S("~%1BIN;EP~%1A"), 7, "EP without parameters not ended by ';'", true},
        StrictCase{"too_many_parameters", S("~%1BSP1,2;"), 8, "more than 1 parameters", true},
        StrictCase{"esc_at_end", S("~E~"), 2, "ESC at the end", false}),
    [](const testing::TestParamInfo<StrictCase>& info) { return std::string(info.param.name); });

TEST(StrictRules, TheWritersFormsPass) {
  // A job of the forms the driver writes, through every rule.
  const std::string stream =
      S("~%-12345X@PJL ENTER LANGUAGE=PCL\r\n~E~&l1x0S~*t600R~&u600D~*r0F~&l0O~&a0P~*p0x0Y~*p0R~*c0T~*c5760x7920Y") +
      S("~%1BIN;SP1SC0,1.693333,0,-1.693333,2IR0,100,0,100AC0,0PA10,10PM;PE<=") + pcl5dec::EncodePe(10) + pcl5dec::EncodePe(10) +
      pcl5dec::EncodePe(100) + pcl5dec::EncodePe(0) + S(";PM2;FP;EP;~%1A~*v1N") + S("~*c102g") +
      WithData("", 'W', Bytes({20, 0, 1, 0, 0, 8, 0, 8, 2, 88, 2, 88}) + std::string(8, '\x0F')) + S("~*c102G~*v4T") +
      S("~*p100x100Y~*c50a50b102g4P~*r8s2T~*r1A~*b3m2W") + Bytes({0, 0xFF}) + S("~*b0W~*rC") +
      S("~*c16384D") + WithData("~)s", 'W', pcl5test::BitmapHeader()) + S("~*c16384d65E") +
      WithData("~(s", 'W', pcl5test::Format4(8, 1, "\xFF")) + S("~(16384X~&t38PA\f~E~%-12345X");
  const pcl5dec::Result r = pcl5dec::Decode(stream);
  EXPECT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule << "\n" << pcl5dec::Listing(r);
  ASSERT_EQ(r.rasters.size(), 1u);
  EXPECT_EQ(r.rasters[0].height, 2);
  ASSERT_EQ(r.patterns.size(), 1u);
  EXPECT_EQ(r.patterns[0].id, 102);
  ASSERT_EQ(r.fonts.size(), 1u);
  EXPECT_EQ(r.fonts[0].chars.size(), 1u);
  EXPECT_EQ(r.pages.size(), 1u);
}

}  // namespace

namespace {

TEST(StrictRules, RasterMarksAndDoubleEndsPass) {
  // The one-dot marks at the page end and at 500, 500, and two raster
  // ends combined (ESC*rcC): the second ends nothing and is no error.
  const std::string stream = S("~E~*p500x500Y~*r1s1T~*r1A~*b1W") + std::string(1, '\0') + S("~*rC") + S("~*r1s1T~*r0A~*b1W") +
                             std::string(1, '\0') + S("~*rC~*r1A~*b0W~*rcC\f");
  const pcl5dec::Result r = pcl5dec::Decode(stream);
  ASSERT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
  ASSERT_EQ(r.rasters.size(), 3u);
  EXPECT_EQ(r.rasters[0].width, 1);
  EXPECT_EQ(r.rasters[0].height, 1);
  EXPECT_EQ(r.rasters[1].startMode, 0);
  EXPECT_EQ(pcl5dec::Listing(r).find("ERROR"), std::string::npos);
}

}  // namespace
