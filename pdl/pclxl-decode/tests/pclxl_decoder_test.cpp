// The PCL XL stream reader: framing, tokens, the strict rules with the
// offsets of their errors, lenient reading, listings and page summaries.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pdl/pclxl_decode/pclxl_decoder.h"

namespace {

// Turns spaced hex digits into bytes: "C0" gives 12 * 16 + 0 = 192. Digits must be upper case,
// since letters are counted from 'A'; spaces may stand anywhere, and an odd last digit is dropped
// without notice.
std::string Hex(const char* pszHex) {
  std::string out;
  unsigned v = 0;
  int n = 0;
  for (const char* p = pszHex; *p; ++p) {
    if (*p == ' ') continue;
    v = v * 16 + static_cast<unsigned>(*p <= '9' ? *p - '0' : *p - 'A' + 10);
    if (++n == 2) {
      out.push_back(static_cast<char>(v));
      v = 0;
      n = 0;
    }
  }
  return out;
}

// The opening parenthesis gives the byte order: ")" announces low byte first, which the numbers in
// the hex strings below follow. The line break ends the header, so binary tokens start right after
// it.
const std::string kHeader = ") HP-PCL XL;2;0;Comment x\r\n";
// Values come before their identifiers: C0 00 F8 86 is the ubyte 0 for attribute 86, D1 58 02 58
// 02 F8 89 is the uint16 pair (600,600) for attribute 89, and the last byte, 41, is the operator
// that takes them all. The other strings are built the same way.
const std::string kSession = Hex("C0 00 F8 86 D1 58 02 58 02 F8 89 C0 00 F8 8F 41");
const std::string kSource = Hex("C0 00 F8 88 C0 01 F8 82 48");
// Sets orientation 0, media source 1, media size 2 and simplex mode 0, then BeginPage. The
// listings and page summaries expected further down repeat these values, so a change here must be
// made there too.
const std::string kPage = Hex("C0 00 F8 28 C0 01 F8 26 C0 02 F8 25 C0 00 F8 34 43");
const std::string kEndPage = Hex("44");
const std::string kClose = Hex("49 42");
const std::string kUel = "\x1B%-12345X";

// A stream with the given bytes inside one page.
std::string InPage(const std::string& ops) { return kHeader + kSession + kSource + kPage + ops + kEndPage + kClose; }
// Offset of the first byte that InPage takes from its argument: 27 + 16 + 9 + 17 = 69. It must add
// up the same strings that InPage puts before ops, or the offsets expected in the error cases
// shift.
size_t PageStart() { return kHeader.size() + kSession.size() + kSource.size() + kPage.size(); }

// One stream and the outcome wanted for it. The mode comes last and has a default, so that only
// the lenient rows need to name it.
struct ErrorCase {
  const char* name;
  std::string stream;
  const char* rule;  // a part of the rule; null: no error
  size_t offset;     // checked when a rule is given
  pxldec::Mode mode = pxldec::Mode::kStrict;
};

// Pins the place of each error as well as its rule. Attributes that don't fit their operator are
// reported at the first attribute, or at the operator if it has none; an operator that comes at
// the wrong time is reported at its own byte. Trouble with embedded data points at the data's tag,
// or at the operator when the data is missing. Several faulty streams stand next to a well-formed
// or lenient twin, which shows that the named fault alone causes the refusal.
TEST(PclXlDecoder, RulesAndOffsets) {
  // Rows add the bytes before the fault to p. In "line path length" the two attributes take 5 + 4
  // bytes and the operator one, so the data tag is at p + 10. Its two points need 8 bytes, as one
  // point takes 4 in the accepted row further down, but only 4 are sent.
  const size_t p = PageStart();
  const std::vector<ErrorCase> cases = {
      {"well formed", InPage(""), nullptr, 0},
      {"session left open", kHeader + kSession + kSource + Hex("49"), "stream ends with an open session",
       kHeader.size() + kSession.size() + kSource.size() + 1},
      {"page before data source", kHeader + kSession + kPage, "BeginPage outside the data source",
       kHeader.size() + kSession.size() + kPage.size() - 1},
      {"attributes out of order", kHeader + Hex("D1 58 02 58 02 F8 89 C0 00 F8 86 C0 00 F8 8F 41"),
       "BeginSession does not carry the attributes of its row", kHeader.size()},
      {"attribute of the wrong type", InPage(Hex("C3 04 00 F8 4B 7A")), "SetPenWidth does not carry", p},
      {"missing attribute", InPage(Hex("7A")), "SetPenWidth does not carry", p},
      {"extra attribute", InPage(Hex("C1 04 00 F8 4B C0 00 F8 4B 7A")), "SetPenWidth does not carry", p},
      {"operator this driver does not write", InPage(Hex("46")), "operator not written", p},
      {"the same in lenient mode", InPage(Hex("46")), nullptr, 0, pxldec::Mode::kLenient},
      {"value without identifier", InPage(Hex("C0 01 C0 02 F8 46 6E")), "value without attribute identifier", p + 2},
      {"value at the end", kHeader + Hex("C8 C1 05 00 41"), "value runs past the end", kHeader.size()},
      {"identifier without value", InPage(Hex("F8 46 6E")), "attribute identifier without a value", p},
      {"data after an operator without data", InPage(Hex("74 FB 00")), "embedded data not right after", p + 1},
      {"data cut short", kHeader + kSession + kSource + kPage + Hex("BF FB 05 01 02"), "embedded data runs past the end",
       p + 1},
      {"operator without its data", InPage(Hex("BF 74")), "PassThrough without its embedded data", p + 1},
      {"two-byte identifier", InPage(Hex("C0 01 F9 46 00 6E")), "two-byte attribute identifier", p + 2},
      {"two-byte identifier, lenient", InPage(Hex("C0 01 F9 46 00 6E")), nullptr, 0, pxldec::Mode::kLenient},
      {"white space", InPage(Hex("20 74")), "white space between tokens", p},
      {"line path length", InPage(Hex("C1 02 00 F8 4D C0 03 F8 50 9B FB 04 00 00 01 00")),
       "embedded data length differs", p + 10},
      {"image block order",
       InPage(Hex("C0 00 F8 62 C0 00 F8 64 C1 08 00 F8 6C C1 0A 00 F8 6B D1 08 00 0A 00 F8 67 B0 "
                  "C0 00 F8 65 C1 05 00 F8 6D C1 05 00 F8 63 B1 FB 00")),
       "block does not start at the next line", p + 26},
      {"image lines not covered",
       InPage(Hex("C0 00 F8 62 C0 00 F8 64 C1 08 00 F8 6C C1 0A 00 F8 6B D1 08 00 0A 00 F8 67 B0 "
                  "C0 00 F8 65 C1 00 00 F8 6D C1 05 00 F8 63 B1 FB 00 B2")),
       "blocks do not cover every line", p + 26 + 17},
      {"page end inside an image",
       InPage(Hex("C0 00 F8 62 C0 00 F8 64 C1 08 00 F8 6C C1 0A 00 F8 6B D1 08 00 0A 00 F8 67 B0")),
       "EndPage with an image", p + 26},
      {"drawing outside a page", kHeader + kSession + kSource + Hex("85"), "outside a page",
       kHeader.size() + kSession.size() + kSource.size()},
      {"comment outside a session", kHeader + Hex("C8 C1 01 00 41 F8 81 47"), "Comment outside a session",
       kHeader.size() + 7},
      {"exit inside a session", kHeader + kSession + kUel, "exit inside an open session",
       kHeader.size() + kSession.size()},
      {"big-endian binding", "( HP-PCL XL;2;0;\r\n", "binding other than", 0},
      {"unknown data type", InPage(Hex("E7")), "unknown data type", p},
      {"reserved byte", InPage(Hex("F0")), "no token", p},
      {"no token", InPage(Hex("30")), "no token", p},
      {"dash alternatives", InPage(Hex("C0 00 F8 4E 70 C8 C1 01 00 05 F8 4A C1 00 00 F8 43 70")), nullptr, 0},
      {"dash with both", InPage(Hex("C0 00 F8 4E C8 C1 01 00 05 F8 4A C1 00 00 F8 43 70")), "SetLineDash", p},
      {"brush alternatives", InPage(Hex("C0 00 F8 04 63 C0 80 F8 09 63")), nullptr, 0},
      // A pattern brush's origin and destination size may be left out.
      {"pattern brush alone", InPage(Hex("C3 01 00 F8 08 63")), nullptr, 0},
      {"pattern brush with its origin", InPage(Hex("C3 01 00 F8 08 D3 18 FF 18 FF F8 0C 63")), nullptr, 0},
      {"pattern brush with a colour", InPage(Hex("C3 01 00 F8 08 C0 80 F8 09 63")), "SetBrushSource", p},
      // A character's data size as a uint16 or a uint32 (as bitmap glyph
      // downloads send it), its embedded data as long as it says; no other
      // type, and no uint32 where its attribute takes a uint16 only.
      {"character size as uint16", InPage(Hex("C8 C1 01 00 46 F8 A8 52 C1 41 00 F8 A2 C1 02 00 F8 A3 53 FB 02 01 02 54")),
       nullptr, 0},
      {"character size as uint32",
       InPage(Hex("C8 C1 01 00 46 F8 A8 52 C1 41 00 F8 A2 C2 02 00 00 00 F8 A3 53 FA 02 00 00 00 01 02 54")), nullptr, 0},
      {"uint32 character size off its data",
       InPage(Hex("C8 C1 01 00 46 F8 A8 52 C1 41 00 F8 A2 C2 03 00 00 00 F8 A3 53 FA 02 00 00 00 01 02 54")),
       "embedded data length differs", p + 8 + 13},
      {"character size as ubyte", InPage(Hex("C8 C1 01 00 46 F8 A8 52 C1 41 00 F8 A2 C0 02 F8 A3 53 FB 02 01 02 54")),
       "ReadChar does not carry", p + 8},
      {"character code as uint32",
       InPage(Hex("C8 C1 01 00 46 F8 A8 52 C2 41 00 00 00 F8 A2 C1 02 00 F8 A3 53 FB 02 01 02 54")),
       "ReadChar does not carry", p + 8},
      {"pen width as uint32", InPage(Hex("C2 04 00 00 00 F8 4B 7A")), "SetPenWidth does not carry", p},
      // A pen width is a ubyte or a uint16; a line goes to one end point or
      // to the points of its data, never both.
      {"pen width as ubyte", InPage(Hex("C0 04 F8 4B 7A")), nullptr, 0},
      {"line to an end point", InPage(Hex("D3 10 00 20 00 F8 45 9B D3 01 00 FF FF F8 45 9D")), nullptr, 0},
      {"line to points of its data",
       InPage(Hex("C1 01 00 F8 4D C0 03 F8 50 9B FB 04 10 00 20 00")), nullptr, 0},
      {"line to an end point with data", InPage(Hex("D3 10 00 20 00 F8 45 9B FB 02 01 02")),
       "embedded data not right after", p + 8},
      {"line to points without data", InPage(Hex("C1 01 00 F8 4D C0 03 F8 50 9B")), "without its embedded data", p + 10},
  };
  // The trace adds the row's name to each failure message, as all rows share these lines.
  // ASSERT_FALSE leaves the whole test, so when a bad stream is accepted the rows after it are not
  // run.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const pxldec::Result r = pxldec::Decode(c.stream, c.mode);
    if (!c.rule) {
      EXPECT_TRUE(r.ok) << pxldec::Listing(r);
      continue;
    }
    ASSERT_FALSE(r.ok) << pxldec::Listing(r);
    // The rule is matched by a part of its text, so its wording may grow around that part, while
    // the offset must be exact.
    EXPECT_NE(r.error.rule.find(c.rule), std::string::npos) << r.error.rule;
    EXPECT_EQ(r.error.offset, c.offset) << r.error.rule;
  }
}

// Text before the stream, the exit, and a second job in the same stream.
TEST(PclXlDecoder, FramingOfTwoJobs) {
  const std::string job = kHeader + kSession + kSource + kPage + kEndPage + kClose;
  // "EXIT;" runs straight into the job's header with no line break, so the reader has to find the
  // header in the middle of a line and list the text before it separately. The second job follows
  // its ENTER LANGUAGE line directly.
  const std::string stream = kUel + "@PJL JOB NAME=\"a\"\r\n@PJL ENTER LANGUAGE=PCLXL\n!R! SEM 6; EXIT;" + job + kUel +
                             "@PJL EOJ\n" + kUel + "@PJL ENTER LANGUAGE=PCLXL\n" + job + kUel;
  const pxldec::Result r = pxldec::Decode(stream);
  ASSERT_TRUE(r.ok) << pxldec::Listing(r);
  EXPECT_EQ(r.jobs, 2);
  // Compares the whole listing, so an extra, missing or reordered line fails. Text and header
  // lines appear without their carriage returns, and both jobs list alike, since nothing of the
  // first session carries over.
  EXPECT_EQ(pxldec::Listing(r),
            "UEL\n"
            "TEXT @PJL JOB NAME=\"a\"\n"
            "TEXT @PJL ENTER LANGUAGE=PCLXL\n"
            "TEXT !R! SEM 6; EXIT;\n"
            "HEADER ) HP-PCL XL;2;0;Comment x\n"
            "BeginSession Measure=eInch UnitsPerMeasure=(600,600) ErrorReport=eNoReporting\n"
            "OpenDataSource SourceType=eDefaultDataSource DataOrg=eBinaryLowByteFirst\n"
            "BeginPage Orientation=ePortraitOrientation MediaSource=1 MediaSize=2 SimplexPageMode=eSimplexFrontSide\n"
            "EndPage\n"
            "CloseDataSource\n"
            "EndSession\n"
            "UEL\n"
            "TEXT @PJL EOJ\n"
            "UEL\n"
            "TEXT @PJL ENTER LANGUAGE=PCLXL\n"
            "HEADER ) HP-PCL XL;2;0;Comment x\n"
            "BeginSession Measure=eInch UnitsPerMeasure=(600,600) ErrorReport=eNoReporting\n"
            "OpenDataSource SourceType=eDefaultDataSource DataOrg=eBinaryLowByteFirst\n"
            "BeginPage Orientation=ePortraitOrientation MediaSource=1 MediaSize=2 SimplexPageMode=eSimplexFrontSide\n"
            "EndPage\n"
            "CloseDataSource\n"
            "EndSession\n"
            "UEL\n");
  // Page numbers run on across jobs, while the job number changes. The dash under copies stands
  // for an EndPage that carries no copy count, which differs from a count of 0.
  EXPECT_EQ(pxldec::PageListing(r),
            "page 1 job 1 media 2 orientation 0 source 1 simplex operators 0 copies -\n"
            "page 2 job 2 media 2 orientation 0 source 1 simplex operators 0 copies -\n");
}

// Checks how raw bytes become printed values: FF FF as a sint16 is -1, 01 00 01 00 as a 32-bit
// number is 0x00010001 = 65537, 00 00 40 41 as a real is 0x41400000 = 12, and 75 02 is 0x0275 =
// 629. Arrays carry a count of elements, not bytes: C9 C1 02 00 is followed by two uint16 values,
// 65 and 256.
TEST(PclXlDecoder, ValuesOfEveryWriterType) {
  // Pattern brush (sint16, sint16_xy, uint16_xy), a clip box, text of
  // 16-bit codes with signed advances, a character scale and a cursor in
  // 32-bit coordinates.
  const std::string ops = Hex(
      "C3 FF FF F8 08 D3 FE FF 02 00 F8 0C D1 10 00 20 00 F8 0D 63 "
      "C0 00 F8 53 E3 F6 FF 0A 00 64 00 C8 00 F8 42 68 "
      "D2 01 00 01 00 05 00 00 00 F8 4C 6B "
      "C8 C1 02 00 41 42 F8 A8 C5 00 00 40 41 F8 A6 C1 75 02 F8 AA 6F "
      "C9 C1 02 00 41 00 00 01 F8 AB CB C1 02 00 0A 00 F6 FF F8 AF A8 "
      "D5 00 00 00 3F 00 00 80 3F F8 A4 65");
  // InPage and the default mode are used on purpose of the test's name: each value must also have
  // a type that its operator's row accepts, or the decode fails before the listing is compared.
  const pxldec::Result r = pxldec::Decode(InPage(ops));
  ASSERT_TRUE(r.ok) << pxldec::Listing(r);
  const std::string listing = pxldec::Listing(r);
  // Every expected line ends in a line break, so a further attribute printed after the last one
  // would fail the search.
  for (const char* line : {
           "SetBrushSource PatternSelectID=-1 PatternOrigin=(-2,2) NewDestinationSize=(16,32)\n",
           "SetClipRectangle ClipRegion=eInterior BoundingBox=(-10,10,100,200)\n",
           "SetCursor Point=(65537,5)\n",
           "SetFont FontName=\"AB\" CharSize=12 SymbolSet=629\n",
           "Text TextData=[65 256] XSpacingData=[10 -10]\n",
           "SetCharScale CharScale=(0.5,1)\n",
       })
    EXPECT_NE(listing.find(line), std::string::npos) << line << listing;
}

// The first page has two operators, 85 and 86, between BeginPage and EndPage, which are not
// counted themselves, and asks for 2 copies. The second gives its own media size, 34 08 and 9A 0B,
// which is 0x0834 = 2100 by 0x0B9A = 2970, and a copy count of 0 that must show as 0 and not as a
// dash.
TEST(PclXlDecoder, PageSummary) {
  const std::string page2 = Hex("C0 01 F8 28 C0 04 F8 26 D1 34 08 9A 0B F8 2F C0 02 F8 30 C0 01 F8 35 C0 00 F8 36 43");
  const std::string stream = kHeader + kSession + kSource + kPage + Hex("85 86 C1 02 00 F8 31 44") + page2 +
                             Hex("C1 00 00 F8 31 44") + kClose;
  const pxldec::Result r = pxldec::Decode(stream);
  ASSERT_TRUE(r.ok) << pxldec::Listing(r);
  EXPECT_EQ(pxldec::PageListing(r),
            "page 1 job 1 media 2 orientation 0 source 1 simplex operators 2 copies 2\n"
            "page 2 job 1 media custom (2100,2970) orientation 1 source 4 duplex 1 front operators 0 copies 0\n");
}

// Every prefix of a valid stream, and every single-byte change of it, is
// read without a crash and either accepted or refused with an offset
// inside the input.
TEST(PclXlDecoder, DamagedStreams) {
  // An image of 8 by 2 pixels with one block of data, so that cuts and changes hit values,
  // identifiers, a data length and the begin, read and end order of an image. The stream is 118
  // bytes long.
  const std::string stream =
      InPage(Hex("C0 00 F8 62 C0 00 F8 64 C1 08 00 F8 6C C1 02 00 F8 6B D1 08 00 02 00 F8 67 B0 "
                 "C0 00 F8 65 C1 00 00 F8 6D C1 02 00 F8 63 B1 FB 02 AA 55 B2"));
  // The undamaged stream must pass first; otherwise every damaged one could be refused for the
  // same early reason and the loops would prove little.
  ASSERT_TRUE(pxldec::Decode(stream).ok);
  for (size_t n = 0; n < stream.size(); ++n) {
    const pxldec::Result r = pxldec::Decode(stream.substr(0, n));
    if (!r.ok) {
      // The offset may equal n, because a stream that stops too soon is reported at its end.
      EXPECT_LE(r.error.offset, n);
    }
  }
  for (size_t i = 0; i < stream.size(); ++i) {
    // 1B opens the exit sequence, C9 tags a uint16 array and FA tags data with a four-byte length,
    // so one changed byte can turn a short token into one that claims far more than is left. With
    // 118 places, 6 values and 2 modes this makes 1416 reads.
    for (int b : {0x00, 0x1B, 0x7F, 0xC9, 0xFA, 0xFF}) {
      std::string damaged = stream;
      damaged[i] = static_cast<char>(b);
      for (auto mode : {pxldec::Mode::kStrict, pxldec::Mode::kLenient}) {
        const pxldec::Result r = pxldec::Decode(damaged, mode);
        if (!r.ok) {
          EXPECT_LE(r.error.offset, damaged.size());
        }
      }
    }
  }
}

}  // namespace

namespace {

// Attribute values far outside what a page summary holds (a 32-bit
// orientation, a real copy count of 1e30, a NaN media size) are clamped
// rather than converted out of range.
TEST(PclXlDecoder, PageSummaryClampsValuesOutOfRange) {
  // The orientation is the uint32 4294967295, above the largest int, and 00 00 C0 7F is the real
  // 0x7FC00000, a NaN. Converting a NaN or a real outside the range to int is undefined in C++, so
  // the summary has to clamp before it converts.
  const std::string page = Hex("C2 FF FF FF FF F8 28 C0 01 F8 26 C5 00 00 C0 7F F8 25 C0 00 F8 34 43");
  const std::string stream =
      kHeader + kSession + kSource + page + Hex("C5 CA F2 49 71 F8 31 44") + kClose;
  const pxldec::Result r = pxldec::Decode(stream, pxldec::Mode::kLenient);
  const std::string listing = pxldec::PageListing(r);
  // 2147483647 is the largest 32-bit int, where both large values must end. The NaN has no
  // expected text here; it only has to pass through the summary.
  EXPECT_NE(listing.find("orientation 2147483647"), std::string::npos) << listing;
  EXPECT_NE(listing.find("copies 2147483647"), std::string::npos) << listing;
}

}  // namespace

namespace {

// The kind and offset of each item, to compare what a read a page at a time
// handed on with the stream decoded whole.
std::vector<std::pair<int, size_t>> Shape(const std::vector<pxldec::Item>& items) {
  // Items that are not operators, such as headers and text, count as -1, so they are still
  // compared by place and number.
  std::vector<std::pair<int, size_t>> out;
  for (const pxldec::Item& it : items) out.emplace_back(it.kind == pxldec::Item::Kind::kOperator ? it.op : -1, it.offset);
  return out;
}

// Uses two jobs of two pages each, so that pages meet both another page and a job boundary.
// Joining what was handed on with what is left over must give the whole decode again, with offsets
// counted from the start of the stream and not of the page. The session and text items before a
// page therefore arrive with that page.
TEST(PclXlDecoder, EachPageIsHandedOnAloneAfterItsEndPage) {
  const std::string job = kHeader + kSession + kSource + kPage + Hex("C1 02 00 F8 31 44") + kPage + kEndPage + kClose;
  const std::string stream = kUel + "@PJL ENTER LANGUAGE=PCLXL\n" + job + kUel + "@PJL ENTER LANGUAGE=PCLXL\n" + job + kUel;
  const pxldec::Result whole = pxldec::Decode(stream);
  ASSERT_TRUE(whole.ok) << pxldec::Listing(whole);
  std::vector<std::pair<int, size_t>> handed;
  std::vector<int> copies;
  // The handler returns true to go on. It uses EXPECT only, since ASSERT returns without a value
  // and would not compile in a lambda that returns bool.
  const pxldec::Result rest =
      pxldec::DecodeEachPage(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), [&](const pxldec::Result& r) {
        const std::vector<pxldec::PageSummary> pages = pxldec::Pages(r);
        EXPECT_EQ(pages.size(), 1u);
        EXPECT_EQ(r.items.back().op, 0x44);
        if (!pages.empty()) copies.push_back(pages[0].copies);
        const auto shape = Shape(r.items);
        handed.insert(handed.end(), shape.begin(), shape.end());
        return true;
      });
  ASSERT_TRUE(rest.ok) << rest.error.rule;
  EXPECT_EQ(rest.jobs, 2);
  // In each job the first page asks for 2 copies and the second gives none, which the summary
  // holds as -1.
  EXPECT_EQ(copies, (std::vector<int>{2, -1, 2, -1}));
  // Every item once, in order: the pages' and, left over, what followed
  // the last page.
  const auto tail = Shape(rest.items);
  EXPECT_EQ(tail.size(), 3u) << "CloseDataSource, EndSession and the exit";
  handed.insert(handed.end(), tail.begin(), tail.end());
  EXPECT_EQ(handed, Shape(whole.items));
}

// A fault and a handler's refusal end the read differently: after a fault the result carries the
// same rule and offset as a whole decode, while a refusal leaves the result ok. Pages completed
// before either have already been handed on.
TEST(PclXlDecoder, EachPageStopsAtAFaultOrWhenTold) {
  // Strict: white space inside the third page.
  const std::string stream = kHeader + kSession + kSource + kPage + kEndPage + kPage + kEndPage + kPage + " " +
                             kEndPage + kClose;
  const pxldec::Result whole = pxldec::Decode(stream);
  ASSERT_FALSE(whole.ok);
  const auto* data = reinterpret_cast<const uint8_t*>(stream.data());
  int handed = 0;
  // This handler always returns true, as the count is at least 1 after the increment, so the fault
  // alone stops the read after two pages.
  pxldec::Result rest = pxldec::DecodeEachPage(data, stream.size(), [&](const pxldec::Result&) { return ++handed > 0; });
  EXPECT_EQ(handed, 2);
  EXPECT_FALSE(rest.ok);
  EXPECT_EQ(rest.error.offset, whole.error.offset);
  EXPECT_EQ(rest.error.rule, whole.error.rule);
  // Lenient, the same stream reads whole; a handler that says no ends it.
  handed = 0;
  // Returns true for the first page and false for the second, so the third is never handed on
  // although the lenient read accepts it.
  rest = pxldec::DecodeEachPage(data, stream.size(), [&](const pxldec::Result&) { return ++handed < 2; },
                                pxldec::Mode::kLenient);
  EXPECT_TRUE(rest.ok);
  EXPECT_EQ(handed, 2);
}

// The data comes after EndPage, so the reader must look past that operator before it hands the
// page on; otherwise the two bytes would be lost or end up with the next page.
TEST(PclXlDecoder, EmbeddedDataAfterEndPageStaysWithItInALenientRead) {
  const std::string stream = kHeader + kSession + kSource + kPage + kEndPage + Hex("FB 02 AA BB") + kPage + kEndPage + kClose;
  const pxldec::Result whole = pxldec::Decode(stream, pxldec::Mode::kLenient);
  ASSERT_TRUE(whole.ok) << whole.error.rule;
  std::vector<size_t> lengths;
  const pxldec::Result rest = pxldec::DecodeEachPage(
      reinterpret_cast<const uint8_t*>(stream.data()), stream.size(),
      [&](const pxldec::Result& r) {
        // The last item is the page's EndPage. Its length counts the bytes AA BB alone, without
        // the tag and the length byte, so it is 2 for the first page and 0 for the second.
        lengths.push_back(r.items.back().dataLength);
        return true;
      },
      pxldec::Mode::kLenient);
  ASSERT_TRUE(rest.ok);
  EXPECT_EQ(lengths, (std::vector<size_t>{2, 0}));
}

}  // namespace
