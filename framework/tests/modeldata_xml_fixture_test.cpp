// The realistic model file framework/tests/data/models/ZV-C4535.xml compiled
// into a model-data image: every section's records against their layouts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/modeldata/image.h"
#include "framework/modeldata/model_cache.h"
#include "framework/modeldata/xml_parser.h"
#include "platform/strings.h"
#include "test_state_dir.h"

namespace {

std::filesystem::path FixturePath() {
  return std::filesystem::path(ZV_FRAMEWORK_TEST_DATA) / "models" / "ZV-C4535.xml";
}

// Binary mode keeps the line-end bytes as they are stored. A file that cannot be opened yields an
// empty string rather than an error, so the caller has to notice that itself.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A compiled image, its index table, and its records by section type.
struct Compiled {
  // Owns the bytes; the table, order and sections members hold pointers into this buffer, so it
  // must not be resized once they are filled. A move keeps the buffer and the pointers valid,
  // while a copy would leave the copy's pointers aimed at the original's bytes.
  std::vector<BYTE> image;
  const ModelDataRecord* table[MD_SECTION_TABLE_SIZE] = {};
  std::vector<const BYTE*> order;
  std::map<WORD, std::vector<const BYTE*>> sections;
};

// Fills pOut from a parser that has already loaded its XML. The ASSERT macros return from this
// function only, so after a failure the caller goes on with a partly filled result.
void Compile(CXMLParser& parser, Compiled* pOut) {
  ASSERT_TRUE(parser.BuildSections()) << zv::Utf16ToUtf8(parser.GetLastErrorText());
  BYTE* pImage = nullptr;
  DWORD cbImage = 0;
  ASSERT_TRUE(parser.GetModelData(&pImage, &cbImage, nullptr));
  ASSERT_NE(pImage, nullptr);
  // The parser hands over a buffer that is released with free, so the bytes are copied out first;
  // everything after this works on the copy.
  pOut->image.assign(pImage, pImage + cbImage);
  std::free(pImage);
  // Must pass before the walk below, which takes each dwLength on trust: a zero length would loop
  // forever, and one that is too large would carry the walk beyond the buffer.
  ASSERT_EQ(IndexMDImage(pOut->image.data(), cbImage, pOut->table), cbImage) << "the image is not sound";
  // Records lie back to back, so adding a record's length gives the start of the next one: the
  // header is 448 bytes long, which puts the first device option at offset 448.
  for (DWORD offset = 0; offset < cbImage;) {
    const BYTE* p = pOut->image.data() + offset;
    const auto* r = reinterpret_cast<const ModelDataRecord*>(p);
    pOut->order.push_back(p);
    pOut->sections[r->wSection].push_back(p);
    offset += r->dwLength;
  }
}

Compiled CompileFixture() {
  Compiled compiled;
  CXMLParser parser;
  // EXPECT is used because ASSERT needs a function that returns void. After a failed load Compile
  // still runs on the same parser and reports its own failure.
  EXPECT_EQ(parser.LoadXML(zv::Utf8ToUtf16(FixturePath().string()).c_str()), S_OK)
      << zv::Utf16ToUtf8(parser.GetLastErrorText()) << " line " << parser.GetLastErrorLine();
  Compile(parser, &compiled);
  return compiled;
}

const Compiled& Fixture() {
  // Compiled once, on first use, and shared read-only by the tests in this process. A compile
  // failure is reported in whichever test calls first; later tests see the same incomplete result.
  static const Compiled compiled = CompileFixture();
  return compiled;
}

// Reads an unsigned little-endian field of 1 to 8 bytes. Copying avoids misaligned access, since
// fields such as the 4-byte one at offset 54 are not aligned, and the zeroed upper bytes extend
// short values: bytes 58 02 with width 2 give 0x0258, or 600.
ULONGLONG Field(const BYTE* pRecord, DWORD offset, int width) {
  ULONGLONG value = 0;
  std::memcpy(&value, pRecord + offset, static_cast<size_t>(width));
  return value;
}

// One expected field: byte offset from the start of the record, width in bytes, and value. The
// comparison is unsigned, so an all-ones 2-byte field is written 0xFFFF, not -1.
struct FieldCase {
  DWORD offset;
  int width;
  ULONGLONG expected;
};

// Checks the fields of one record.
void ExpectFields(const BYTE* pRecord, std::initializer_list<FieldCase> cases, const std::string& what) {
  // A record that was not found comes in as null and fails here under its label instead of being
  // read. The loop uses EXPECT, so one run lists all the wrong fields of the record.
  ASSERT_NE(pRecord, nullptr) << what;
  for (const FieldCase& c : cases)
    EXPECT_EQ(Field(pRecord, c.offset, c.width), c.expected) << what << ", offset " << c.offset;
}

// Builds a flag word from bit numbers 0 to 31: Bits({0, 2, 3}) is 1 + 4 + 8 = 13. The unsigned 1u
// keeps bit 31 well defined.
DWORD Bits(std::initializer_list<int> bits) {
  DWORD value = 0;
  for (int b : bits) value |= 1u << b;
  return value;
}

// Finds a fixture record by its position within its section, which the first test shows to equal
// its wIndex. Returns null for an absent section or a position past its end, which ExpectFields
// turns into a failure.
const BYTE* Record(WORD section, size_t position) {
  const auto& s = Fixture().sections;
  auto it = s.find(section);
  if (it == s.end() || position >= it->second.size()) return nullptr;
  return it->second[position];
}

TEST(XmlModelFixture, SectionsComeInBuildOrderWithRisingIndexes) {
  const Compiled& c = Fixture();
  // Neighbouring records of the same type collapse into one entry, so 2, 2, 2, 2, 8 becomes 2, 8.
  // A section split in two would show up twice, so the comparison proves both the order and that
  // sections are contiguous.
  std::vector<WORD> runs;
  for (const BYTE* p : c.order) {
    WORD type = reinterpret_cast<const ModelDataRecord*>(p)->wSection;
    if (runs.empty() || runs.back() != type) runs.push_back(type);
  }
  EXPECT_EQ(runs, (std::vector<WORD>{1, 2, 8, 3, 21, 4, 5, 6, 7, 19, 15, 22, 16, 17, 11, 12, 13}));

  // Some counts follow from others: 4 device options give 2^4 = 16 entry codes in section 8, and
  // 11 media sizes times 5 PDLs give the 55 records of section 21.
  const std::map<WORD, size_t> counts = {{1, 1},  {2, 4},  {8, 16}, {3, 11}, {21, 55}, {4, 7},  {5, 6},  {6, 4}, {7, 3},
                                         {19, 4}, {15, 1}, {22, 1}, {16, 2}, {17, 5},  {11, 1}, {12, 2}, {13, 2}};
  for (const auto& [type, count] : counts) {
    // A missing section makes at() throw, which fails the test. A section that is present has at
    // least one record, so records[0] below is valid.
    const std::vector<const BYTE*>& records = c.sections.at(type);
    EXPECT_EQ(records.size(), count) << "section " << type;
    for (size_t i = 0; i < records.size(); ++i)
      EXPECT_EQ(reinterpret_cast<const ModelDataRecord*>(records[i])->wIndex, i) << "section " << type;
    EXPECT_EQ(c.table[type], reinterpret_cast<const ModelDataRecord*>(records[0]));
  }
  EXPECT_EQ(c.table[1], reinterpret_cast<const ModelDataRecord*>(c.image.data()));
  for (WORD absent : {0, 9, 10, 14, 18, 20}) EXPECT_EQ(c.table[absent], nullptr) << absent;
}

TEST(XmlModelFixture, ModelHeader) {
  const BYTE* h = Record(1, 0);
  // Cases read {offset, width, value}; offsets left out, such as 16 and 82, are not checked. The
  // last field, at 446 with width 2, ends at the record length of 448. In the flag words, 5u << 5
  // puts a multi-bit value into bits 5 to 7, giving 0xA0 on top of the single bits.
  ExpectFields(h,
               {
                   {0, 2, 1}, {2, 2, 0}, {4, 4, 448}, {8, 4, MD_SIGNATURE},
                   // defaults
                   {12, 2, 0}, {14, 2, 101}, {18, 2, 0}, {20, 2, 0}, {22, 2, 4}, {24, 2, 1}, {26, 2, 7}, {28, 2, 0},
                   // resolution records of the default, the quality levels and the kinds
                   {30, 2, 1}, {32, 2, 2}, {34, 2, 1}, {36, 2, 0}, {38, 2, 1},
                   {40, 2, 0}, {42, 2, 0}, {44, 2, 1}, {46, 2, 2},
                   {48, 2, 600}, {50, 2, 600}, {52, 2, 1024},
                   // colour adjustment x 10000 (the gamma values default to 1.0)
                   {54, 4, 9500}, {58, 4, 10200}, {62, 4, 1000}, {66, 4, 10000}, {70, 4, 9800}, {74, 4, 500},
                   {78, 4, 10500}, {90, 4, 9000}, {98, 4, 200}, {106, 4, 11000}, {122, 4, 300}, {134, 4, 0},
                   {138, 4, 10000}, {142, 4, 10000}, {146, 4, 10000}, {150, 4, 1200}, {154, 4, 200},
                   {158, 4, 800}, {162, 4, 1000}, {166, 4, 100}, {170, 4, 500},
                   {174, 2, 5}, {176, 2, 999}, {178, 2, 21}, {180, 4, 0x3F}, {184, 2, 2}, {186, 2, 100}, {188, 2, 999},
                   // flag words
                   {190, 4, Bits({0, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 16, 22, 25})},
                   {194, 4, Bits({0, 1, 13, 14, 16, 19, 28, 31}) | (5u << 5)},  // colour command level 4 at bits 26-29
                   {198, 4, Bits({0, 1, 5, 7, 8, 13, 15, 20, 23, 25, 26})},
                   {202, 4, Bits({6, 16, 17, 20, 21, 22, 23, 27})},
                   {206, 4, Bits({1, 6, 12, 13, 23, 24, 26, 29, 30})},
                   {210, 4, Bits({9, 12, 13, 21, 22, 23, 24, 25, 27, 29})},
                   {214, 4, Bits({0, 4, 12, 13, 14, 22, 23, 28, 31})},
                   {218, 4, Bits({0, 3, 13})},
                   {222, 4, Bits({2})},
                   {226, 2, 20}, {228, 2, 35}, {230, 2, 583}, {232, 2, 827}, {234, 2, 1169}, {236, 2, 1700},
                   {238, 4, 0x45544144 /* "DATE" */}, {242, 2, 0x0802}, {244, 2, 0x2013}, {246, 2, 0},
                   {248, 2, 1000}, {250, 2, 35}, {252, 2, 0}, {254, 2, 1024}, {256, 2, 0}, {258, 2, 1},
                   {260, 2, 3}, {262, 2, 1}, {264, 2, 40}, {266, 2, 1}, {268, 2, 30}, {270, 2, 148}, {272, 2, 432},
                   {274, 2, 0}, {276, 2, 50}, {278, 2, 1}, {280, 2, 1}, {282, 2, 2}, {284, 2, 35}, {286, 2, 36},
                   {288, 2, 32}, {290, 2, 1}, {292, 2, 1}, {294, 2, 17}, {296, 2, 5}, {298, 2, 4}, {300, 2, 5},
                   {302, 2, 50}, {304, 2, 30}, {306, 2, 100}, {308, 2, 0}, {310, 2, 0}, {312, 2, 0}, {314, 2, 1},
                   {316, 2, 1}, {318, 2, 1}, {320, 2, 7}, {322, 2, 0}, {436, 2, 9},
                   // PDL ids: PCL XL, PCL5c, PCL5e, TPDL, and PDF from "Output_to_PDF"
                   {438, 2, 0}, {440, 2, 1}, {442, 2, 2}, {444, 2, 3}, {446, 2, 7},
               },
               "header");
}

TEST(XmlModelFixture, DeviceOptionsAndEntryCodes) {
  struct Option {
    ULONGLONG description, name, path, conflicts, requirements;
  };
  const Option options[] = {{2101, 2021, 1, 0, 0}, {2102, 2022, 2, 0, 0}, {2103, 2023, 3, 0, 2}, {3, 2024, 4, 0, 0}};
  for (size_t i = 0; i < 4; ++i) {
    const Option& o = options[i];
    ExpectFields(Record(2, i),
                 {{0, 2, 2}, {2, 2, i}, {4, 4, 26}, {12, 2, o.description}, {14, 2, o.name}, {16, 2, o.path},
                  {18, 4, o.conflicts}, {22, 4, o.requirements}},
                 "option " + std::to_string(i));
  }
  // Option 0 is the only input unit; options 1 and 2 count for output, 3 for neither.
  struct Entry {
    ULONGLONG combination, input, output;
  };
  // The combination is a bit mask of installed options. The base is input 0x07 and output 0x3;
  // option 0 adds 0x18 to input, option 1 adds 0x4 and option 2 adds 0x8 to output. Combination 7
  // thus gives 0x1F and 0xF, while 8, with option 3 alone, stays at the base.
  const Entry entries[] = {{0, 0x07, 0x3}, {1, 0x1F, 0x3}, {2, 0x07, 0x7},  {3, 0x1F, 0x7},
                           {4, 0x07, 0xB}, {6, 0x07, 0xF}, {7, 0x1F, 0xF},  {8, 0x07, 0x3},
                           {9, 0x1F, 0x3}, {12, 0x07, 0xB}, {15, 0x1F, 0xF}};
  // The combination doubles as the record's position and wIndex, because section 8 holds one
  // record for each of the 16 masks in rising order. Only 11 of them are checked here.
  for (const Entry& e : entries)
    ExpectFields(Record(8, e.combination),
                 {{0, 2, 8}, {2, 2, e.combination}, {4, 4, 24}, {12, 4, e.combination}, {16, 4, e.input},
                  {20, 4, e.output}},
                 "entry code " + std::to_string(e.combination));
}

TEST(XmlModelFixture, MediaSizes) {
  // Paper sizes and margins are in tenths of a millimetre, printable sizes in dots. The printable
  // pair at 32 and 34 comes again at 40 and 42 with width and length swapped.
  ExpectFields(Record(3, 4),
               {{0, 2, 3},     {2, 2, 4},     {4, 4, 58},    {12, 2, 1105}, {14, 2, 1205}, {16, 2, 9},
                {18, 4, 0x3005}, {22, 2, 0}, {24, 2, 2100},  {26, 2, 2970}, {28, 2, 42},   {30, 2, 42},
                {32, 2, 4762}, {34, 2, 6817}, {36, 2, 42},   {38, 2, 42},   {40, 2, 6817}, {42, 2, 4762},
                {44, 1, 1},    {45, 1, 1},    {46, 2, 1},    {48, 2, 1},    {50, 2, 0},    {52, 2, 0},
                {54, 2, 0},    {56, 1, 0},    {57, 1, 0}},
               "A4");
  // Dots are rounded to the nearest whole number: 215.9 mm less 8.4 mm is 207.5 mm, or 4901.6 dots
  // at 600 dpi, stored as 4902.
  ExpectFields(Record(3, 0), {{16, 2, 1}, {24, 2, 2159}, {26, 2, 2794}, {32, 2, 4902}, {34, 2, 6402}}, "Letter");
  ExpectFields(Record(3, 3), {{16, 2, 8}, {50, 2, 0}, {52, 2, 1}, {54, 2, 1}, {56, 1, 1}}, "A3");
  ExpectFields(Record(3, 7), {{16, 2, 20}, {24, 2, 1048}, {26, 2, 2413}, {44, 1, 0}, {45, 1, 0}}, "Envelope #10");
  // Locale variants: string id 1995, the variant code as value id.
  for (size_t i = 8; i <= 10; ++i)
    ExpectFields(Record(3, i), {{12, 2, 1995}, {16, 2, 288 + (i - 8)}, {22, 2, 1}}, "variant " + std::to_string(i));

  // Per-PDL records of A4 (size 4): index 4 x 5 + PDL position. Printable
  // sizes are dots at 600 dpi: 210 mm less two margins of 4.2 mm is
  // 201.6 mm = 4762 dots, 297 mm less 8.4 mm 6817 dots; with 5.0 mm margins
  // 4724 x 6780; without margins 4961 x 7016.
  struct Pdl {
    ULONGLONG id, offset, width, length;
  };
  // Listed in the order of the PDL ids at the end of the header. Position and id part at the last
  // entry: record 20 + 4 = 24 belongs to id 7. The 9 at offset 14 repeats the value id of the A4
  // record in section 3.
  const Pdl pdls[] = {{0, 42, 4762, 6817}, {1, 50, 4724, 6780}, {2, 50, 4724, 6780}, {3, 42, 4762, 6817},
                      {7, 0, 4961, 7016}};
  for (size_t l = 0; l < 5; ++l) {
    const Pdl& p = pdls[l];
    ExpectFields(Record(21, 20 + l),
                 {{0, 2, 21}, {2, 2, 20 + l}, {4, 4, 32}, {12, 2, p.id}, {14, 2, 9}, {16, 2, p.offset},
                  {18, 2, p.offset}, {20, 2, p.width}, {22, 2, p.length}, {24, 2, p.offset}, {26, 2, p.offset},
                  {28, 2, p.length}, {30, 2, p.width}},
                 "A4 in PDL " + std::to_string(p.id));
  }
}

TEST(XmlModelFixture, MediaTypesPaperSourcesBinsFinishersAndMailBoxes) {
  ExpectFields(Record(4, 0),
               {{0, 2, 4}, {4, 4, 28}, {12, 2, 1301}, {14, 2, 256}, {16, 1, 1}, {17, 1, 1}, {18, 1, 1}, {19, 1, 0},
                {20, 2, 1}, {22, 2, 0}, {24, 2, 1}, {26, 1, 0}, {27, 1, 0}},
               "media type Unspecified");
  ExpectFields(Record(4, 2), {{12, 2, 1303}, {14, 2, 258}, {16, 1, 0}, {17, 1, 0}, {20, 2, 0}}, "media type 2");

  // The mask at offset 16 takes all 8 bytes: bit 63 is set together with bits 0 to 10, so a
  // narrower read would lose the top bit.
  ExpectFields(Record(5, 0),
               {{0, 2, 5}, {4, 4, 46}, {12, 2, 1401}, {14, 2, 4}, {16, 8, 0x80000000000007FFull}, {24, 4, 0x7F},
                {28, 4, 1}, {32, 2, 12200}, {34, 2, 1480}, {36, 2, 2970}, {38, 2, 700}, {40, 1, 1}, {41, 1, 1},
                {42, 1, 1}, {43, 1, 1}, {44, 1, 1}, {45, 1, 0}},
               "MP tray");
  ExpectFields(Record(5, 3),
               {{12, 2, 1404}, {14, 2, 2}, {16, 8, 0x047F}, {24, 4, 0x33}, {28, 4, 2}, {32, 2, 4320}, {34, 2, 1480},
                {36, 2, 2970}, {38, 2, 1050}, {40, 1, 1}, {41, 1, 0}, {42, 1, 0}, {43, 1, 1}, {44, 1, 1}, {45, 1, 1}},
               "cassette 3");

  ExpectFields(Record(6, 2),
               {{0, 2, 6}, {4, 4, 24}, {12, 2, 1503}, {14, 2, 259}, {16, 2, 1}, {18, 2, 1}, {20, 1, 0}, {22, 2, 0}},
               "finisher tray, no sorter bin");
  ExpectFields(Record(6, 3), {{12, 2, 1504}, {16, 2, 0}, {20, 1, 0}, {22, 2, 1}}, "mail-box bin");

  ExpectFields(Record(16, 1),
               {{0, 2, 16}, {4, 4, 36}, {12, 1, 1}, {13, 1, 1}, {14, 1, 1}, {15, 1, 0}, {16, 2, 3}, {18, 1, 1},
                {19, 1, 0}, {20, 2, 1}, {22, 4, 0x07DF}, {26, 4, 0x1F}, {30, 1, 1}, {31, 1, 0}, {32, 2, 50},
                {34, 2, 30}},
               "finisher 1");
  ExpectFields(Record(16, 0), {{12, 1, 0}, {13, 1, 0}, {14, 1, 1}, {22, 4, 0x07FF}}, "finisher 0");

  // String ids and value ids both run on by one per mail box, from 1601 and 261 up to 1605 and
  // 265.
  for (size_t i = 0; i < 5; ++i)
    ExpectFields(Record(17, i), {{0, 2, 17}, {4, 4, 16}, {12, 2, 1601 + i}, {14, 2, 261 + i}},
                 "mail box " + std::to_string(i));
}

TEST(XmlModelFixture, ResolutionsAndQualities) {
  ExpectFields(Record(7, 0),
               {{0, 2, 7}, {4, 4, 30}, {12, 2, 1701}, {14, 2, 1200}, {16, 2, 1200}, {18, 2, 4}, {20, 2, 4},
                {22, 2, 1}, {24, 2, 1}, {26, 2, 2}, {28, 1, 2}, {29, 1, 0}},
               "fine");
  ExpectFields(Record(7, 1), {{12, 2, 1702}, {14, 2, 600}, {16, 2, 600}, {18, 2, 3}}, "600 dpi");
  // The fields at 22, 24 and 26 hold 0xFFFF here where the fine record has small numbers, so a
  // change that wrote 0 instead would be caught.
  ExpectFields(Record(7, 2),
               {{14, 2, 300}, {16, 2, 300}, {18, 2, 2}, {22, 2, 0xFFFF}, {24, 2, 0xFFFF}, {26, 2, 0xFFFF}, {28, 1, 2}},
               "300 dpi");

  // The model has fine, 600 and 300 dpi (kind mask 13); PCL5c/PCL5e take
  // only 600 and 300 dpi.
  struct Quality {
    ULONGLONG pdl, slots, slot0, slot1, slot2, qualities, kinds, high, custom;
  };
  // The slots list the set bits of the kind mask in rising order: 13 has bits 0, 2 and 3, giving
  // three slots 0, 2, 3; 12 has bits 2 and 3, giving two slots 2, 3. The spare third slot reads 0,
  // which is also a valid kind, so only the slot count tells them apart. The rows follow record
  // order, with PDL 3 before 1 and 2.
  const Quality qualities[] = {{0, 3, 0, 2, 3, 15, 13, 0, 2},
                               {3, 3, 0, 2, 3, 15, 13, 0, 2},
                               {1, 2, 2, 3, 0, 7, 12, 2, 2},
                               {2, 2, 2, 3, 0, 7, 12, 2, 2}};
  for (size_t i = 0; i < 4; ++i) {
    const Quality& q = qualities[i];
    ExpectFields(Record(19, i),
                 {{0, 2, 19}, {2, 2, i}, {4, 4, 46}, {12, 2, q.pdl}, {14, 2, q.slots}, {16, 2, q.slot0},
                  {18, 2, q.slot1}, {20, 2, q.slot2}, {22, 8, 0}, {30, 2, 0}, {32, 2, q.qualities}, {34, 2, q.kinds},
                  {36, 2, 1}, {38, 2, q.high}, {40, 2, 2}, {42, 2, 2}, {44, 2, q.custom}},
                 "quality record " + std::to_string(i));
  }
}

TEST(XmlModelFixture, ValueListsFontsTablesAndCommands) {
  // A value list is a count at 12 followed by 2-byte values: four of them end at 14 + 8 = 22, the
  // record length. The three RAM disk values end at 20 in the same way.
  ExpectFields(Record(15, 0),
               {{0, 2, 15}, {4, 4, 22}, {12, 2, 4}, {14, 2, 1024}, {16, 2, 2048}, {18, 2, 3072}, {20, 2, 4096}},
               "memory");
  ExpectFields(Record(22, 0), {{0, 2, 22}, {4, 4, 20}, {12, 2, 3}, {14, 2, 64}, {16, 2, 128}, {18, 2, 256}},
               "RAM disk");

  // One font file: its name stands right behind the single entry, at 20.
  const BYTE* fonts = Record(11, 0);
  ExpectFields(fonts, {{0, 2, 11}, {4, 4, 44}, {12, 2, 1}, {14, 2, 1}, {16, 4, 20}}, "driver fonts");
  // The name is zero-terminated UTF-16: 11 characters and the terminator take 24 bytes, which from
  // offset 20 reach the record length of 44.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(fonts + 20)), u"VqAgfa1.fdf");

  // Two rows of four 1-byte values are compared as one 8-byte number. The low byte comes first, so
  // the constant stands for 00 40 80 FF, then 00 50 A0 FF.
  ExpectFields(Record(12, 0),
               {{0, 2, 12}, {4, 4, 38}, {12, 4, 4}, {16, 4, 2}, {20, 2, 1}, {22, 4, 8}, {26, 4, 8},
                {30, 8, 0xFFA05000FF804000ull}},
               "tone curves");
  // Three columns by two rows of 2-byte values need 12 bytes, as offset 26 says, but only five
  // values are given, as offset 22 says. The sixth place, at 40, must be filled with 0.
  ExpectFields(Record(12, 1),
               {{4, 4, 42}, {12, 4, 3}, {16, 4, 2}, {20, 2, 2}, {22, 4, 5}, {26, 4, 12}, {30, 2, 100}, {32, 2, 200},
                {34, 2, 300}, {36, 2, 400}, {38, 2, 500}, {40, 2, 0}},
               "16-bit table");

  const BYTE* tpdl = Record(13, 0);
  // Commands are 8-byte pairs of id and value from offset 18. A set top bit marks the value as the
  // offset of a string within the record; without it the value is the number itself, like 300. Two
  // pairs end at 18 + 16 = 34, where the first string starts.
  ExpectFields(tpdl,
               {{0, 2, 13}, {4, 4, 52}, {12, 2, 3}, {14, 2, 1}, {16, 2, 2}, {18, 4, 1}, {22, 4, 0x80000000u | 34},
                {26, 4, 2}, {30, 4, 300}},
               "TPDL commands");
  EXPECT_STREQ(reinterpret_cast<const char*>(tpdl + 34), "statusdict begin");
  const BYTE* xl = Record(13, 1);
  // Three pairs end at 18 + 24 = 42. The first string takes 25 characters and a terminator, so the
  // second begins at 68; its 24 bytes end at the record length of 92.
  ExpectFields(xl,
               {{4, 4, 92}, {12, 2, 0}, {14, 2, 2}, {16, 2, 3}, {18, 4, 10}, {22, 4, 0x80000000u | 42}, {26, 4, 11},
                {30, 4, 1}, {34, 4, 12}, {38, 4, 0x80000000u | 68}},
               "PCL XL commands");
  EXPECT_STREQ(reinterpret_cast<const char*>(xl + 42), "@PJL ENTER LANGUAGE=PCLXL");
  EXPECT_STREQ(reinterpret_cast<const char*>(xl + 68), "@PJL SET RESOLUTION=600");
}

// Whitespace-only text between elements is not model text: the file read
// without its line breaks and indentation compiles to the same bytes.
TEST(XmlModelFixture, IndentationDoesNotChangeTheImage) {
  std::string text = ReadFile(FixturePath());
  std::string flat;
  for (size_t i = 0; i < text.size();) {
    // Looks past the blanks that follow a '>'. If a '<' or the end of the text comes next they are
    // dropped; otherwise they belong to real text and are put back, so "> 12<" keeps its space.
    if (text[i] == '>') {
      size_t j = i + 1;
      while (j < text.size() && (text[j] == ' ' || text[j] == '\n' || text[j] == '\r' || text[j] == '\t')) ++j;
      flat += '>';
      if (j < text.size() && text[j] != '<') flat.append(text, i + 1, j - i - 1);
      i = j;
    } else {
      flat += text[i++];
    }
  }
  // Shows that more than 5000 bytes really went, as otherwise the comparison below would prove
  // little. It also stops the test when the file could not be read, since 5000 is not less than 0.
  ASSERT_LT(flat.size() + 5000, text.size());

  CXMLParser parser;
  ASSERT_EQ(parser.LoadXMLFromMemory(flat.data(), flat.size()), S_OK) << zv::Utf16ToUtf8(parser.GetLastErrorText());
  Compiled compiled;
  Compile(parser, &compiled);
  EXPECT_EQ(compiled.image, Fixture().image);
}

TEST(XmlModelFixture, ServesAsTheCompilerOfTheModelCache) {
  const std::u16string path = zv::Utf8ToUtf16(FixturePath().string());
  CModelDataImage image;
  std::u16string error;
  // Starts at -1 so that the later check for 0 proves that a successful compile writes the line
  // number.
  LONG line = -1;
  ASSERT_TRUE(CompileXMLModelFileEx(path.c_str(), &image, &error, &line)) << zv::Utf16ToUtf8(error);
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(line, 0);
  ASSERT_EQ(image.GetSize(), Fixture().image.size());
  EXPECT_EQ(std::memcmp(image.GetData(), Fixture().image.data(), image.GetSize()), 0);

  const std::u16string folder = zv::Utf8ToUtf16(zvtest::StateDir() + "/model-cache");
  const ModelCompileFn compile = CompileXMLModelFile;
  // The first pass must compile and the second must be served from the cache, so the folder may
  // not hold a cached image of this model beforehand. Both passes have to yield the same bytes as
  // the direct compile.
  for (bool expectCached : {false, true}) {
    CModelDataImage loaded;
    // Preset to the opposite of the expected value, so a call that left the flag unwritten would
    // fail the check.
    bool bFromCache = !expectCached;
    ASSERT_TRUE(LoadModelDataCached(folder, path.c_str(), compile, &loaded, MODEL_CACHE_OWNER_MDXDATA, &bFromCache));
    EXPECT_EQ(bFromCache, expectCached);
    ASSERT_EQ(loaded.GetSize(), Fixture().image.size());
    EXPECT_EQ(std::memcmp(loaded.GetData(), Fixture().image.data(), loaded.GetSize()), 0);
    EXPECT_EQ(loaded.Count(MD_SECTION_MEDIA_SIZE_PDL), 55);
  }
}

}  // namespace
