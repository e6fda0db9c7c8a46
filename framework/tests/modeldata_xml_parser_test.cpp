// CXMLParser: loading and its failures, the value readers, the model-header
// feature readers and the section builders, on small model files.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/model_header.h"
#include "framework/modeldata/image.h"
#include "framework/modeldata/xml_parser.h"
#include "platform/strings.h"
#include "platform/xml.h"
#include "test_state_dir.h"

namespace {

// The sections every model needs, in their smallest form.
const std::vector<std::pair<std::string, std::string>>& BaseSections() {
  // The list is built on the first call and shared by the tests, so it must not be changed. The
  // order here is the order in the model text. Mail_Box carries "", which keeps the name
  // replaceable through Model() while the plain model has no such element.
  static const std::vector<std::pair<std::string, std::string>> sections = {
      {"PDL", "<PDL><L>PCLXL</L></PDL>"},
      {"Device_Options", "<Device_Options/>"},
      {"Input_Entry_Code", "<Input_Entry_Code><C><MediaSource>1</MediaSource></C></Input_Entry_Code>"},
      {"Output_Entry_Code", "<Output_Entry_Code><C><OutputBin>1</OutputBin></C></Output_Entry_Code>"},
      {"Paper_Size_PCL-XL", "<Paper_Size_PCL-XL><S><ValueID>9</ValueID></S></Paper_Size_PCL-XL>"},
      {"Media_Type", "<Media_Type/>"},
      {"Paper_Source", "<Paper_Source/>"},
      {"Output", "<Output/>"},
      {"Resolution_or_Print_Quality", "<Resolution_or_Print_Quality/>"},
      {"Default_Resolution_or_Print_Quality_for_each_PDL",
       "<Default_Resolution_or_Print_Quality_for_each_PDL><E>PCLXL:HIGH</E>"
       "</Default_Resolution_or_Print_Quality_for_each_PDL>"},
      {"Memory", "<Memory><V>256</V></Memory>"},
      {"RAM_Disk_Size_Deducted", "<RAM_Disk_Size_Deducted/>"},
      {"Finisher", "<Finisher/>"},
      {"Mail_Box", ""},
      {"Driver_Fonts", "<Driver_Fonts/>"},
      {"Binary_Table", "<Binary_Table/>"},
      {"PDL_Command", "<PDL_Command/>"},
  };
  return sections;
}

// A small model: the base sections, some replaced ("" drops one), and more
// top-level elements.
std::string Model(const std::map<std::string, std::string>& replaced = {}, const std::string& extra = "") {
  std::string xml = "<ModelDataFile><Model>";
  for (const auto& [name, text] : BaseSections()) {
    auto it = replaced.find(name);
    xml += it == replaced.end() ? text : it->second;
  }
  return xml + extra + "</Model></ModelDataFile>";
}

std::string Element(const std::string& name, const std::string& content) {
  return "<" + name + ">" + content + "</" + name + ">";
}

std::string Utf8(const std::u16string& s) { return zv::Utf16ToUtf8(s); }

struct Built {
  // The parser is held by pointer, which makes Built movable but not copyable. That matters
  // because sections stores addresses inside image: a copy would still point into the first
  // object's buffer.
  std::unique_ptr<CXMLParser> parser = std::make_unique<CXMLParser>();
  bool ok = false;
  std::vector<BYTE> image;
  // Maps a section number to its records in image order. The pointers lead into image, so image
  // must not grow or be reassigned once Build() has filled this map.
  std::map<WORD, std::vector<const BYTE*>> sections;

  // A section with no records and a position past the last one both give nullptr, so callers can
  // ask for a record that may not exist and let ExpectFields() report it.
  const BYTE* Get(WORD section, size_t position) const {
    auto it = sections.find(section);
    return it == sections.end() || position >= it->second.size() ? nullptr : it->second[position];
  }
  size_t Count(WORD section) const {
    auto it = sections.find(section);
    return it == sections.end() ? 0 : it->second.size();
  }
  std::string Error() const { return Utf8(parser->GetLastErrorText()); }
};

// Runs load, build and read-out for one model and indexes the records by section. Loading has to
// succeed, but the result of the build is only stored in ok, so tests can use the same helper for
// models that load and then fail to build.
std::unique_ptr<Built> Build(const std::string& xml) {
  auto b = std::make_unique<Built>();
  EXPECT_EQ(b->parser->LoadXMLFromMemory(xml.data(), xml.size()), S_OK) << b->Error();
  b->ok = b->parser->BuildSections();
  BYTE* pImage = nullptr;
  DWORD cbImage = 0;
  // GetModelData() is expected to return TRUE after a failed build too; it then hands out no
  // image, and both image and sections stay empty.
  EXPECT_TRUE(b->parser->GetModelData(&pImage, &cbImage, nullptr));
  if (pImage) b->image.assign(pImage, pImage + cbImage);
  // The image is a malloc-style block that belongs to the caller, so it is copied into the vector
  // and released with free, not delete. Freeing a null pointer does nothing, which covers the
  // failed build.
  std::free(pImage);
  // Records lie back to back without an index, so the only way to the next one is to add the
  // current dwLength, which counts the whole record with its head. A wrong length would therefore
  // shift all records after it.
  for (DWORD offset = 0; offset < b->image.size();) {
    const BYTE* p = b->image.data() + offset;
    const auto* r = reinterpret_cast<const ModelDataRecord*>(p);
    b->sections[r->wSection].push_back(p);
    offset += r->dwLength;
  }
  return b;
}

// Reads an integer of width bytes, at most 8, at a byte offset in a record. memcpy is needed
// because fields are packed: the tests read 8 bytes at offset 54 and 4 at 190, which a cast
// pointer could not do portably. The low bytes of value are filled, so this assumes a
// little-endian machine. A null record reads as 0. In the records read here, offset 0 holds the
// section, 2 the position within it and 4 the length.
ULONGLONG Field(const BYTE* p, DWORD offset, int width) {
  ULONGLONG value = 0;
  if (p) std::memcpy(&value, p + offset, static_cast<size_t>(width));
  return value;
}

struct FieldCase {
  // Byte offset from the start of the record, head included, so payload fields begin at 12.
  DWORD offset;
  int width;
  ULONGLONG expected;
};

void ExpectFields(const BYTE* p, std::initializer_list<FieldCase> cases, const std::string& what) {
  // ASSERT_NE leaves this helper but not the test that called it, and it compiles only in a
  // function returning void. Without this check a missing record would read as zeros and could
  // match expected zeros.
  ASSERT_NE(p, nullptr) << what;
  for (const FieldCase& c : cases) EXPECT_EQ(Field(p, c.offset, c.width), c.expected) << what << ", offset " << c.offset;
}

// Section 1 has the model header as its first record. A flag is a byte offset of a 32-bit word
// plus a bit in it: offset 190 and bit 13, for example, would give (word at 190 >> 13) & 1.
bool HeaderHas(const Built& b, ModelHeaderFlag flag) { return (Field(b.Get(1, 0), flag.offset, 4) >> flag.bit) & 1; }

// Gives a parser with a loaded document and no build. The value readers need no more than that, so
// the content can leave out the sections that BuildSections() requires. The content becomes the
// children of M, the model element.
std::unique_ptr<CXMLParser> Loaded(const std::string& modelContent) {
  auto parser = std::make_unique<CXMLParser>();
  std::string xml = "<R><M>" + modelContent + "</M></R>";
  EXPECT_EQ(parser->LoadXMLFromMemory(xml.data(), xml.size()), S_OK);
  return parser;
}

// ---- Loading -------------------------------------------------------------------

// A failed build names the line of the element that failed: the element
// whose value is wrong, or the model element that lacks a required one.
TEST(XmlModelBuild, ErrorsNameTheLineOfTheirElement) {
  // Lines count from 1: the newlines before the first occurrence of what, plus one. The text
  // passed as what has to occur in xml and should be unique up to the place meant.
  auto lineOf = [](const std::string& xml, const std::string& what) {
    const size_t at = xml.find(what);
    return static_cast<LONG>(std::count(xml.begin(), xml.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1);
  };
  std::string sections;
  for (const auto& [name, text] : BaseSections()) sections += text + "\n";
  // The wrong word stands one line below its start tag. Expecting the line of <Max_Copy> therefore
  // shows that the element's line is reported, not the line of the text or of the end tag.
  const std::string wrong = "<ModelDataFile>\n<Model>\n" + sections + "<Max_Copy>\nmany</Max_Copy>\n</Model></ModelDataFile>";
  auto b = Build(wrong);
  EXPECT_FALSE(b->ok);
  EXPECT_EQ(b->parser->GetLastErrorLine(), lineOf(wrong, "<Max_Copy>")) << b->Error();

  // Memory is spread over lines of its own, with a good value before the bad one. The expected
  // line is that of the second V, which differs from both the line of Memory and that of the first
  // V.
  std::string listed;
  for (const auto& [name, text] : BaseSections())
    if (name == "Memory") listed += "<Memory>\n<V>512</V>\n<V>lots</V></Memory>\n";
    else listed += text + "\n";
  const std::string inList = "<ModelDataFile>\n<Model>\n" + listed + "</Model></ModelDataFile>";
  b = Build(inList);
  EXPECT_FALSE(b->ok);
  EXPECT_EQ(b->parser->GetLastErrorLine(), lineOf(inList, "<V>lots")) << b->Error();

  std::string without;
  for (const auto& [name, text] : BaseSections())
    if (name != "Device_Options") without += text + "\n";
  const std::string missing = "<ModelDataFile>\n\n<Model>\n" + without + "</Model></ModelDataFile>";
  b = Build(missing);
  EXPECT_FALSE(b->ok);
  EXPECT_NE(b->Error().find("Device_Options"), std::string::npos) << b->Error();
  EXPECT_EQ(b->parser->GetLastErrorLine(), 3);
}

TEST(XmlModelLoad, MalformedFilesFailWithReasonAndLine) {
  struct Case {
    const char* xml;
    // Expected line of the error, or 0 where the line is not checked.
    LONG line;
  };
  const Case cases[] = {
      {"<R>\n<M>\n<Max_Copy>5</Max_Copy>\n<Memory>\n</M>\n</R>\n", 5},  // unclosed element
      {"<R><M>\n\n<A></B></M></R>", 3},                                  // mismatched end tag
      {"<R><M><A x=1/></M></R>", 1},                                      // unquoted attribute
      {"not xml at all", 1},
      {"", 0},
  };
  for (const Case& c : cases) {
    CXMLParser parser;
    // S_FALSE is a success code to the SUCCEEDED macro, so a caller has to compare with S_OK to
    // notice text that could not be parsed.
    EXPECT_EQ(parser.LoadXMLFromMemory(c.xml, std::strlen(c.xml)), S_FALSE) << c.xml;
    EXPECT_FALSE(parser.HasDocument());
    EXPECT_FALSE(parser.GetLastErrorText().empty()) << c.xml;
    if (c.line) {
      EXPECT_EQ(parser.GetLastErrorLine(), c.line) << c.xml;
    }
    // The reason survives the build that cannot run.
    std::u16string reason = parser.GetLastErrorText();
    EXPECT_FALSE(parser.BuildSections());
    EXPECT_EQ(parser.GetLastErrorText(), reason);
    // Both outputs start with values that cannot be right, a non-null pointer and size 1. The
    // checks below then prove that GetModelData() really writes null and 0 and does not just leave
    // the arguments alone.
    BYTE* pImage = reinterpret_cast<BYTE*>(&parser);
    DWORD cbImage = 1;
    EXPECT_TRUE(parser.GetModelData(&pImage, &cbImage, nullptr));
    EXPECT_EQ(pImage, nullptr);
    EXPECT_EQ(cbImage, 0u);
  }

  // A file that cannot be opened is reported the same way as malformed text: S_FALSE and a reason.
  CXMLParser missing;
  std::u16string path = zv::Utf8ToUtf16(zvtest::StateDir() + "/no such model.xml");
  EXPECT_EQ(missing.LoadXML(path.c_str()), S_FALSE);
  EXPECT_FALSE(missing.GetLastErrorText().empty());
}

TEST(XmlModelLoad, LoadsFromAFilePathOnce) {
  std::filesystem::path path = std::filesystem::path(zvtest::StateDir()) / "first.xml";
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file, so LoadXML() below sees the whole text.
  std::ofstream(path) << Model({}, "<Max_Copy>7</Max_Copy>");
  CXMLParser parser;
  ASSERT_EQ(parser.LoadXML(zv::Utf8ToUtf16(path.string()).c_str()), S_OK);
  // A second load is refused and keeps the first document.
  std::string other = Model({}, "<Max_Copy>9</Max_Copy>");
  // The refused load still returns S_OK, so the return value does not tell which document is in
  // use. The two models differ in Max_Copy, and reading 7 instead of 9 proves that the first one
  // stayed.
  EXPECT_EQ(parser.LoadXMLFromMemory(other.data(), other.size()), S_OK);
  WORD copies = 0;
  EXPECT_TRUE(parser.ReadWord(u"Max_Copy", &copies, 0, 0));
  EXPECT_EQ(copies, 7);
}

TEST(XmlModelLoad, DocumentClassesAreTriedInOrder) {
  // The failure switches set by FailClass() outlive a single parser. This guard clears them when
  // the test ends, also when an ASSERT returns early; otherwise tests that run later in the same
  // process could not load a document.
  struct Failing {
    ~Failing() {
      for (const CLSID* c : {&CLSID_DOMDocument60, &CLSID_DOMDocument30, &CLSID_DOMDocument}) zv::xml::FailClass(*c, false);
    }
  } restore;
  std::string xml = Model();
  // Clears all three switches before setting the ones asked for, so the calls below do not build
  // on each other. The load result is dropped because the tests look at GetDocumentClass()
  // instead.
  auto loadWith = [&](std::initializer_list<const CLSID*> failing) {
    for (const CLSID* c : {&CLSID_DOMDocument60, &CLSID_DOMDocument30, &CLSID_DOMDocument}) zv::xml::FailClass(*c, false);
    for (const CLSID* c : failing) zv::xml::FailClass(*c, true);
    auto parser = std::make_unique<CXMLParser>();
    parser->LoadXMLFromMemory(xml.data(), xml.size());
    return parser;
  };

  EXPECT_EQ(*loadWith({})->GetDocumentClass(), CLSID_DOMDocument60);
  // The later classes fail here and nothing changes, because the search stops at the first class
  // that can be created.
  EXPECT_EQ(*loadWith({&CLSID_DOMDocument30, &CLSID_DOMDocument})->GetDocumentClass(), CLSID_DOMDocument60);
  EXPECT_EQ(*loadWith({&CLSID_DOMDocument60})->GetDocumentClass(), CLSID_DOMDocument30);
  auto last = loadWith({&CLSID_DOMDocument60, &CLSID_DOMDocument30});
  ASSERT_NE(last->GetDocumentClass(), nullptr);
  EXPECT_EQ(*last->GetDocumentClass(), CLSID_DOMDocument);
  EXPECT_TRUE(last->BuildSections());

  auto none = std::make_unique<CXMLParser>();
  for (const CLSID* c : {&CLSID_DOMDocument60, &CLSID_DOMDocument30, &CLSID_DOMDocument}) zv::xml::FailClass(*c, true);
  // No usable class is a real error HRESULT, unlike the S_FALSE for text that cannot be parsed, so
  // a caller can tell a problem of the system from a problem of the file.
  EXPECT_EQ(none->LoadXMLFromMemory(xml.data(), xml.size()), REGDB_E_CLASSNOTREG);
  EXPECT_FALSE(none->HasDocument());
  EXPECT_NE(Utf8(none->GetLastErrorText()).find("document class"), std::string::npos);
  EXPECT_FALSE(none->BuildSections());
}

TEST(XmlModelLoad, ModelElementIsTheRootsFirstChildBesideComments) {
  std::string commented = Model();
  // The insert position is the length of the root's start tag, so the comment and the processing
  // instruction become the root's first two children, ahead of <Model>.
  commented.insert(std::string("<ModelDataFile>").size(), "<!-- model follows --><?pi x?>");
  EXPECT_TRUE(Build(commented)->ok);

  // Three well-formed documents, so they load and fail only in the build. In the first, the
  // leading text is the root's first child that is not a comment, and the M after it is not
  // searched for.
  for (const char* xml : {"<R>text<M><Memory/></M></R>", "<R><!-- only a comment --></R>", "<R/>"}) {
    auto b = Build(xml);
    EXPECT_FALSE(b->ok) << xml;
    EXPECT_NE(b->Error().find("model element"), std::string::npos) << b->Error();
    EXPECT_TRUE(b->image.empty());
  }
}

TEST(XmlModelLoad, ModelDataIsHandedOutAsIndependentCopies) {
  CXMLParser parser;
  std::string xml = Model();
  ASSERT_EQ(parser.LoadXMLFromMemory(xml.data(), xml.size()), S_OK);
  ASSERT_TRUE(parser.BuildSections());

  // Indexed by section number. GetModelData() fills it with pointers to the first record of a
  // section, or null where the section has none.
  const ModelDataRecord* table[MD_SECTION_TABLE_SIZE] = {};
  BYTE* first = nullptr;
  BYTE* second = nullptr;
  DWORD cbFirst = 0, cbSecond = 0;
  ASSERT_TRUE(parser.GetModelData(&first, &cbFirst, table));
  ASSERT_TRUE(parser.GetModelData(&second, &cbSecond, nullptr));
  ASSERT_EQ(cbFirst, cbSecond);
  EXPECT_NE(first, second);
  EXPECT_EQ(std::memcmp(first, second, cbFirst), 0);
  // The table points into the copy returned by the same call, so its entries are valid only until
  // first is freed. The model header is the first record of the image, hence the equal addresses.
  EXPECT_EQ(table[1], reinterpret_cast<const ModelDataRecord*>(first));
  // 438 bytes of fixed header plus 2 bytes for the one PDL id.
  EXPECT_EQ(table[1]->dwLength, 440u);  // one PDL
  EXPECT_EQ(table[9], nullptr);
  EXPECT_NE(table[15], nullptr);
  std::free(first);
  std::free(second);

  DWORD cbOnly = 0;
  // A null image pointer asks for the size alone; no copy is handed out, so there is nothing to
  // free.
  EXPECT_TRUE(parser.GetModelData(nullptr, &cbOnly, nullptr));
  EXPECT_EQ(cbOnly, cbFirst);
}

// ---- Failures of the build --------------------------------------------------------

TEST(XmlModelBuild, EveryRequiredElementIsNamedWhenMissing) {
  for (const auto& [name, text] : BaseSections()) {
    // These two may be missing: a model without PDL builds with an empty PDL list, and Mail_Box
    // depends on the output bins, as the second half of the test shows.
    if (name == "PDL" || name == "Mail_Box") continue;
    auto b = Build(Model({{name, ""}}));
    EXPECT_FALSE(b->ok) << name;
    // The name is searched together with its quotes because some names are part of others: Output
    // also occurs in Output_Entry_Code, and a bare search would accept a message about the wrong
    // element.
    EXPECT_NE(b->Error().find("\"" + name + "\""), std::string::npos) << b->Error();
    EXPECT_TRUE(b->image.empty()) << name;
  }
  // "Mail_Box" is required only when an output bin leads to a mail box.
  const std::string mailboxBin = "<Output><B><Mailbox>1</Mailbox></B></Output>";
  EXPECT_FALSE(Build(Model({{"Output", mailboxBin}}))->ok);
  auto withBoxes = Build(Model({{"Output", mailboxBin}, {"Mail_Box", "<Mail_Box><X><ValueID>3</ValueID></X></Mail_Box>"}}));
  ASSERT_TRUE(withBoxes->ok) << withBoxes->Error();
  ExpectFields(withBoxes->Get(17, 0), {{0, 2, 17}, {4, 4, 16}, {14, 2, 3}}, "mail box");
  // With no bin leading to a mail box, a Mail_Box element is accepted but produces no records.
  auto unused = Build(Model({{"Mail_Box", "<Mail_Box><X><ValueID>3</ValueID></X></Mail_Box>"}}));
  ASSERT_TRUE(unused->ok);
  EXPECT_EQ(unused->Count(17), 0u);

  // Lists that must not be empty.
  EXPECT_FALSE(Build(Model({{"Memory", "<Memory/>"}}))->ok);
  EXPECT_FALSE(Build(Model({{"Default_Resolution_or_Print_Quality_for_each_PDL",
                             "<Default_Resolution_or_Print_Quality_for_each_PDL/>"}}))
                   ->ok);
}

TEST(XmlModelBuild, WrongValueTypesFailAndSayWhere) {
  struct Case {
    std::map<std::string, std::string> replaced;
    std::string extra;
    // Part of the message: the path to the wrong value, with list positions counted from 0, so
    // Memory[1] is the second V.
    std::string where;
  };
  // In a comma list only the wrong field is quoted: "210,long" is reported as "long". The last two
  // tables fail on their size, before any row is read: one has a negative side, the other has
  // 70000 * 70000 = 4,900,000,000 values, more than a 32-bit record length can express.
  const Case cases[] = {
      {{}, "<Max_Copy>many</Max_Copy>", "Max_Copy: \"many\" is not a number"},
      {{{"Paper_Size_PCL-XL", "<Paper_Size_PCL-XL><S/><S><PageSize>210,long</PageSize></S></Paper_Size_PCL-XL>"}},
       "",
       "Paper_Size_PCL-XL[1]/PageSize: \"long\""},
      {{{"Memory", "<Memory><V>512</V><V>lots</V></Memory>"}}, "", "Memory[1]"},
      {{{"PDL", "<PDL><L>PCLXL</L><L>PostScript</L></PDL>"}}, "", "PDL[1]"},
      {{{"Paper_Source", "<Paper_Source><S><Duplex>Yes</Duplex></S></Paper_Source>"}}, "", "Paper_Source[0]/Duplex"},
      {{{"Binary_Table", "<Binary_Table><T><SizeXY>2,1</SizeXY><Row0>1,x</Row0></T></Binary_Table>"}},
       "",
       "Binary_Table[0]/Row0: \"x\""},
      {{{"Binary_Table", "<Binary_Table><T><SizeXY>-1,2</SizeXY></T></Binary_Table>"}}, "", "Binary_Table[0]"},
      {{{"Binary_Table", "<Binary_Table><T><SizeXY>70000,70000</SizeXY></T></Binary_Table>"}}, "", "Binary_Table[0]"},
  };
  for (const Case& c : cases) {
    auto b = Build(Model(c.replaced, c.extra));
    EXPECT_FALSE(b->ok) << c.where;
    EXPECT_NE(b->Error().find(c.where), std::string::npos) << b->Error();
    EXPECT_EQ(b->parser->GetLastErrorLine(), 1) << "the whole model stands on line 1";
    EXPECT_TRUE(b->image.empty());
  }
  // Empty values are values not given, not wrong ones; so is a word where a
  // yes/no value may also be a number.
  EXPECT_TRUE(Build(Model({}, "<Max_Copy/><Job_Storage_AlphaNumeric>Yes</Job_Storage_AlphaNumeric>"))->ok);
}

TEST(XmlModelBuild, DeviceOptionsAreBounded) {
  std::string options;
  // Combinations double with each option: three options give 8 records in section 8. Seventeen
  // would give 131,072, more than the 2-byte position at offset 2 can number, and the build
  // refuses them.
  for (int i = 0; i < 17; ++i) options += "<O><DeviceAttr>1</DeviceAttr></O>";
  auto b = Build(Model({{"Device_Options", Element("Device_Options", options)}}));
  EXPECT_FALSE(b->ok);
  EXPECT_NE(b->Error().find("Device_Options"), std::string::npos);
}

// ---- Value readers ------------------------------------------------------------------

TEST(XmlModelReaders, Numbers) {
  struct Case {
    const char* text;
    int field;
    LONG expected;
  };
  // A text without a comma answers for any field, so field 1 of "77" is 77. A prefix with no
  // digits, "0B", is 0. Hex and binary values keep their low 32 bits, so 0xFFFFFFFF becomes -1,
  // while a decimal that is too large stops at 0x7FFFFFFF. Fullwidth digits count as digits.
  const Case cases[] = {{"0x1F", 0, 31},     {"0b1011", 0, 11}, {"0B", 0, 0},   {"12,34", 0, 12},
                        {"12,34", 1, 34},    {"-5", 0, -5},     {"77", 1, 77},  {"0xFFFFFFFF", 0, -1},
                        {"99999999999", 0, 0x7FFFFFFF},         {"\xEF\xBC\x91\xEF\xBC\x92", 0, 12},  // fullwidth 12
                        {"0b111111111111111111111111111111111", 0, -1}};
  for (const Case& c : cases) {
    auto parser = Loaded(Element("V", c.text));
    LONG value = 0;
    // The default -7 is not an expected value in the table, so a reader that fell back to it would
    // be noticed.
    EXPECT_TRUE(parser->ReadInt(u"V", &value, -7, c.field)) << c.text;
    EXPECT_EQ(value, c.expected) << c.text << " field " << c.field;
  }
  auto parser = Loaded("<V>none</V>");
  LONG value = 0;
  EXPECT_TRUE(parser->ReadInt(u"V", &value, -7, 0));  // found, no number: the default stays
  EXPECT_EQ(value, -7);
  // FALSE means that the element does not exist; the default is still stored, so the caller can
  // use the value without looking at the result.
  EXPECT_FALSE(parser->ReadInt(u"Missing", &value, 5, 0));
  EXPECT_EQ(value, 5);
  WORD word = 0;
  auto big = Loaded("<V>70000</V>");
  big->ReadWord(u"V", &word, 0, 0);
  // ReadWord() keeps the low 16 bits without complaint: 70000 - 65536 = 4464.
  EXPECT_EQ(word, 4464);
}

TEST(XmlModelReaders, YesNoWords) {
  struct Case {
    const char* text;
    // True asks for the star test, in which the * marks the preset choice in a list.
    bool star;
    BYTE expected;
  };
  // Without the star test the text is judged as a whole, and a number is cut to a byte: 300 - 256
  // = 44. "OFF" gives 1 there, so on/off lists need the star test. With it, a list without a star
  // gives 0, and so does one that begins with OFF*; the other starred lists give 1, including
  // "ON,OFF*".
  const Case cases[] = {{"yes", false, 1},     {"Y E S", false, 1},    {"A3", false, 1},       {"A4", false, 0},
                        {"", false, 0},        {"300", false, 44},     {"NOTAVAILABLE", false, 0},
                        {"Standard", false, 1}, {"OFF", false, 1},     {"ON*,OFF", true, 1},   {"OFF,ON*", true, 1},
                        {"ON,OFF*", true, 1},  {"OFF*,ON", true, 0},   {"OFF*", true, 0},      {"ON,OFF", true, 0}};
  for (const Case& c : cases) {
    auto parser = Loaded(Element("V", c.text));
    // Neither the start value nor the default 9 is expected anywhere, so an empty element is shown
    // to give 0 and not the default.
    BYTE value = 9;
    EXPECT_TRUE(parser->ReadBool(u"V", &value, 9, 0, c.star)) << c.text;
    EXPECT_EQ(value, c.expected) << c.text << (c.star ? " (star test)" : "");
  }
}

TEST(XmlModelReaders, ChildReadersFindByKeyAndSkipFields) {
  // A key matches when it is contained in the element name, with case ignored, and the first match
  // in document order wins. The order of elements in a model file therefore affects what is read,
  // and a new element whose name contains an existing key can take its place.
  auto parser = Loaded(
      "<E><StringID>0</StringID><Command10>ten</Command10><Command1>one</Command1>"
      "<Pair> 5, 0x10</Pair><Big>0x123456789A</Big><Size>210.5, 297</Size></E>");
  // Top-level node 0 is the first child of the model element, here E; its children are the list
  // that the readers search.
  auto list = CXmlNodeList::ChildrenOf(parser->GetTopLevelNode(0));
  ASSERT_NE(list, nullptr);

  WORD word = 0;
  EXPECT_FALSE(parser->ReadChildWord(list.get(), u"ID", &word, 42, 0));  // "ID" finds StringID, whose "0" is no value
  EXPECT_EQ(word, 42);
  LONG value = 0;
  // Field 1 of " 5, 0x10": the blank after the comma is skipped and the hex prefix is understood
  // within a list too, which gives 16.
  EXPECT_TRUE(parser->ReadChildLong(list.get(), u"pair", &value, 0, 1));
  EXPECT_EQ(value, 16);
  ULONGLONG wide = 0;
  EXPECT_TRUE(parser->ReadChildInt64(list.get(), u"Big", &wide, 0, 0));
  EXPECT_EQ(wide, 0x123456789Aull);
  DWORD dword = 0;
  parser->ReadChildDword(list.get(), u"Big", &dword, 0, 0);
  // The same text as above read into 32 bits: 0x123456789A loses its top byte, 0x12.
  EXPECT_EQ(dword, 0x3456789Au);
  std::u16string text;
  EXPECT_TRUE(parser->ReadChildString(list.get(), u"Command1", &text, u"none"));
  EXPECT_EQ(text, u"ten");  // Command10 comes first and contains the key
  FLOAT f = 0;
  EXPECT_TRUE(parser->ReadChildFloat(list.get(), u"Size", &f, 1.0f, 1));
  EXPECT_EQ(f, 297.0f);
  EXPECT_FALSE(parser->ReadChildFloat(list.get(), u"Width", &f, 80.0f, 0));
  EXPECT_EQ(f, 80.0f);
}

TEST(XmlModelReaders, CommaListsAndLanguageNames) {
  std::u16string list = u"12, \"Font, Name\", 3";
  LONG number = 0;
  std::u16string field;
  // Both parsers take their field off the front of the list and leave the rest, so they are called
  // in the order of the fields. Here 12 is consumed first, then the quoted name, whose inner comma
  // does not split it, and " 3" remains.
  EXPECT_TRUE(CXMLParser::ParseFirstInt(&list, &number, 0));
  EXPECT_EQ(number, 12);
  EXPECT_TRUE(CXMLParser::NextCsvField(&list, &field, nullptr));
  EXPECT_EQ(field, u"Font, Name");
  EXPECT_EQ(list, u" 3");

  struct Case {
    std::u16string list, field, rest;
    BOOL result;
  };
  // A blank list is the one case that returns FALSE and takes the default. An empty field before a
  // comma is a valid field, so ",a,b" gives "" and TRUE. Text between a quote in mid-field and the
  // next comma is dropped: "cd" is lost from the last case.
  const Case cases[] = {
      {u"plain", u"plain", u"", TRUE},       {u"a,b", u"a", u"b", TRUE},         {u"\"q\"", u"q", u"", TRUE},
      {u"  ", u"dflt", u"", FALSE},          {u"\"\"\"", u"", u"", TRUE},        {u",a,b", u"", u"a,b", TRUE},
      {u"ab\"cd\",x", u"ab", u"x", TRUE},
  };
  for (const Case& c : cases) {
    std::u16string l = c.list;
    std::u16string f;
    EXPECT_EQ(CXMLParser::NextCsvField(&l, &f, u"dflt"), c.result) << Utf8(c.list);
    EXPECT_EQ(f, c.field) << Utf8(c.list);
    EXPECT_EQ(l, c.rest) << Utf8(c.list);
  }
  std::u16string noNumber = u"abc,\"X\"";
  EXPECT_FALSE(CXMLParser::ParseFirstInt(&noNumber, &number, -1));
  EXPECT_EQ(number, -1);
  // A failed parse also changes the list: the quoted part is gone and "abc" remains. A caller that
  // needs the whole text has to keep its own copy.
  EXPECT_EQ(noNumber, u"abc");

  // The match looks for known parts of the text and case counts: "pdf" is not recognised as PDF
  // and ends at 0, the id of PCL XL, still with TRUE. Where two names occur, as in "XPS,PDF", XPS
  // wins.
  const std::pair<std::u16string, WORD> names[] = {{u"PCL XL", 0}, {u"PCLXL2.0", 0}, {u"TPDL3", 3},   {u"PCL5C", 1},
                                                   {u"PCL5E", 2},  {u"XPS,PDF", 11}, {u"pdf", 0},    {u"CANON", 6}};
  for (const auto& [text, id] : names) {
    WORD got = 99;
    EXPECT_TRUE(CXMLParser::PdlNameToId(text, &got));
    EXPECT_EQ(got, id) << Utf8(text);
  }
  std::u16string name;
  // No name above maps to 9; such an id comes back as PCLXL.
  CXMLParser::PdlIdToName(9, &name);
  EXPECT_EQ(name, u"PCLXL");
  CXMLParser::PdlIdToName(11, &name);
  EXPECT_EQ(name, u"XPS");
}

// ---- Model header --------------------------------------------------------------------

TEST(XmlModelHeader, PdlListAndPdfProbe) {
  struct Case {
    std::string pdl, extra;
    std::vector<WORD> ids;
    // The version drops the point: "2.1" becomes 21 and "1.7" becomes 17.
    WORD version, tpdlLevel, pdfVersion;
  };
  // TPDL without a digit counts as level 2. Output_to_PDF with a version appends id 7 to the list
  // and stores the version, and "NO" does neither. When the list already names PDF, the id is not
  // added a second time and the version stays 0.
  const Case cases[] = {
      {"<L>PCL XL 2.1</L><L>TPDL3</L><L>PCL5E</L>", "", {0, 3, 2}, 21, 3, 0},
      {"<L>TPDL</L>", "", {3}, 0, 2, 0},
      {"<L>PCLXL</L><L>TPDL</L>", "<Output_to_PDF>1.7</Output_to_PDF>", {0, 3, 7}, 0, 2, 17},
      {"<L>PCLXL</L><L>TPDL</L>", "<Output_to_PDF>NO</Output_to_PDF>", {0, 3}, 0, 2, 0},
      {"<L>PCLXL</L><L>PDF</L>", "<Output_to_PDF>1.4</Output_to_PDF>", {0, 7}, 0, 0, 0},
      {"", "", {}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto b = Build(Model({{"PDL", c.pdl.empty() ? "" : Element("PDL", c.pdl)}}, c.extra));
    ASSERT_TRUE(b->ok) << b->Error();
    const BYTE* h = b->Get(1, 0);
    // The ids follow the fixed 438 bytes, 2 bytes each, so three PDLs give a length of 444. Offset
    // 174 holds their number.
    EXPECT_EQ(Field(h, 4, 4), 438 + 2 * c.ids.size()) << c.pdl;
    EXPECT_EQ(Field(h, 174, 2), c.ids.size());
    for (size_t i = 0; i < c.ids.size(); ++i) EXPECT_EQ(Field(h, 438 + 2 * static_cast<DWORD>(i), 2), c.ids[i]) << c.pdl;
    EXPECT_EQ(Field(h, 178, 2), c.version) << c.pdl;
    EXPECT_EQ((Field(h, 202, 4) >> 16) & 0xF, c.tpdlLevel) << c.pdl;
    EXPECT_EQ(Field(h, 294, 2), c.pdfVersion) << c.pdl;
  }
}

TEST(XmlModelHeader, FeatureElements) {
  struct Case {
    std::string extra;
    DWORD offset;
    int width;
    ULONGLONG mask;
    // Compared after masking but without shifting, so the expected bits stand at their place in
    // the word: a 5 in bits 5 to 8 is written 5 << 5.
    ULONGLONG expected;
  };
  // Many elements touch several header words and therefore have several rows. Rows without an
  // element pin the defaults, such as 600 by 600 at offset 48. Some values are scaled: 0.95 is
  // stored as 9500, and 3.5 x 5 as 350 and 500. Others are cut to their field: a BPP of 300 leaves
  // 44 in 8 bits, and a UI type of 17 leaves 1 in 4 bits.
  const Case cases[] = {
      {"<Color_mode><M>Full Color</M><M>2-Color</M></Color_mode>", 190, 4, 1, 1},
      {"<Color_mode><M>Full Color</M><M>2-Color</M></Color_mode>", 214, 4, 1u << 29, 1u << 29},
      {"<Color_mode><M>Black and White</M></Color_mode>", 190, 4, 1, 0},
      {"<Duplex_Unit>Standard</Duplex_Unit>", 190, 4, 0x10100, 0x10100},
      {"<Duplex_Unit>Standard</Duplex_Unit>", 198, 4, 1u << 9, 0},
      {"<Duplex_Unit/>", 198, 4, 1u << 9, 1u << 9},
      {"<Duplex_Unit/>", 190, 4, 1u << 8, 0},
      {"<Max._Job_Account_Management_code_support><I>YES</I><I>MAX 999</I></Max._Job_Account_Management_code_support>",
       248, 2, 0xFFFF, 999},
      {"<Max._Job_Account_Management_code_support><I>NO</I></Max._Job_Account_Management_code_support>", 248, 2, 0xFFFF,
       1000},
      {"<Lean_Print>ON, OFF</Lean_Print>", 202, 4, 1u << 15, 0},
      {"<Lean_Print>ON, OFF</Lean_Print>", 210, 4, 1u << 25, 0},
      {"<Lean_Print>LEVELS 1-5</Lean_Print>", 296, 2, 0xFFFF, 5},
      {"<Lean_Print>LEVELS 1-5</Lean_Print>", 210, 4, 1u << 25, 1u << 25},
      {"<Trapping><I>Off</I><I>Light*</I><I>Heavy</I></Trapping>", 280, 2, 0xFFFF, 1},
      {"<User_Login><I>No</I><I>Multidomain 8</I></User_Login>", 206, 4, 1u << 23, 0},
      {"<User_Login><I>Yes</I><I>Multidomain 8</I></User_Login>", 298, 2, 0xFFFF, 8},
      {"<Default_PDL_ID>PDF</Default_PDL_ID>", 256, 2, 0xFFFF, 3},
      {"<Default_PDL_ID>PCL5e</Default_PDL_ID>", 256, 2, 0xFFFF, 3},  // case counts
      {"<Default_PDL_ID>XPS</Default_PDL_ID>", 256, 2, 0xFFFF, 11},
      {"<Continuous_tone><I>On*</I><I>Off</I></Continuous_tone>", 214, 4, 1u << 25, 0},
      {"<Continuous_tone><I>On*</I><I>Off</I></Continuous_tone>", 198, 4, 1u << 13, 1u << 13},
      {"", 214, 4, 1u << 25, 1u << 25},
      {"<Color_Adjust_Table><T><ChromaRed>0.95, 1.02, 0.1</ChromaRed></T></Color_Adjust_Table>", 54, 8, ~0ull,
       (10200ull << 32) | 9500},
      {"<Color_Adjust_Table><T><ChromaRed>0.95, 1.02, 0.1</ChromaRed></T></Color_Adjust_Table>", 62, 4, ~0ull, 1000},
      {"<Color_Adjust_Table><T><ChromaRed>0.95, 1.02, 0.1</ChromaRed></T></Color_Adjust_Table>", 138, 4, ~0ull, 10000},
      {"<ThreeD-Data>C4535.v2.dat</ThreeD-Data>", 250, 2, 0xFFFF, 35},
      {"<ThreeD-Data>C4535.v2.dat</ThreeD-Data>", 194, 4, 0xF << 5, 5 << 5},
      {"<Print_Speed>45 ppm</Print_Speed>", 228, 2, 0xFFFF, 45},
      {"<Duplex_allowed_from_MP_Tray_or_Bypass>3.5 x 5 - 8.5 x 14</Duplex_allowed_from_MP_Tray_or_Bypass>", 230, 8,
       ~0ull, (1400ull << 48) | (850ull << 32) | (500ull << 16) | 350},
      {"<Fold><I>Half Z Fold</I></Fold>", 218, 4, 0x18, 0x18},
      {"<Printer_profile_Color_Reproduction_Mode><M>Custom Table</M><M>CUSTOM TABLE</M>"
       "</Printer_profile_Color_Reproduction_Mode>",
       292, 2, 0xFFFF, 2},
      {"<RefResolution>600,1200</RefResolution>", 48, 4, ~0ull, (1200ull << 16) | 600},
      {"", 48, 4, ~0ull, (600ull << 16) | 600},
      {"<Color_UI_Type>17</Color_UI_Type>", 194, 4, 0xFu << 26, 1u << 26},
      {"<Default_BPP>300</Default_BPP>", 202, 4, 0xFFu << 24, 44u << 24},
      {"<Print_text_as_black>ON*,OFF</Print_text_as_black>", 206, 4, 1u << 13, 1u << 13},
      {"<Print_text_as_black>OFF*,ON</Print_text_as_black>", 206, 4, 1u << 13, 0},
      {"<EMFcheckBox>YES</EMFcheckBox>", 206, 4, (1u << 12) | (1u << 24), (1u << 12) | (1u << 24)},
      {"<Booklet>YES</Booklet>", 190, 4, 1u << 13, 1u << 13},
      {"<Booklet>YES</Booklet>", 198, 4, 1u << 7, 1u << 7},
      {"<Envelope_Mode>YES</Envelope_Mode><SupportStatusMonitor>YES</SupportStatusMonitor>", 282, 2, 0xFFFF, 2},
      {"<SupportStatusMonitor>Yes</SupportStatusMonitor>", 282, 2, 0xFFFF, 1},
      {"<SupportStatusMonitor>Yes (V5)</SupportStatusMonitor>", 282, 2, 0xFFFF, 4},
      {"<SMX>Yes</SMX><Gutter_Settings>Yes</Gutter_Settings>", 194, 4, 1u << 31, 0},
      {"<Dummy153>Yes</Dummy153><Dummy199>Yes</Dummy199>", 218, 4, 1u << 6, 1u << 6},
      {"<Dummy153>Yes</Dummy153><Dummy199>Yes</Dummy199>", 222, 4, 1u << 20, 1u << 20},
      {"<ExtDummy041>3</ExtDummy041>", 320, 2, 0xFFFF, 3},
  };
  for (const Case& c : cases) {
    // Each row gets a model of its own, so a bit set by one element cannot make another row pass.
    auto b = Build(Model({}, c.extra));
    ASSERT_TRUE(b->ok) << c.extra << ": " << b->Error();
    EXPECT_EQ(Field(b->Get(1, 0), c.offset, c.width) & c.mask, c.expected) << c.extra << " at " << c.offset;
  }
}

// ---- Sections ------------------------------------------------------------------------

TEST(XmlModelSections, EntryCodesFollowTheOptionKinds) {
  std::string codes;
  for (int i = 0; i < 8; ++i) codes += "<C><MediaSource>" + std::to_string(100 + i) + "</MediaSource></C>";
  std::string bins;
  for (int i = 0; i < 8; ++i) bins += "<C><OutputBin>" + std::to_string(200 + i) + "</OutputBin></C>";
  auto b = Build(Model({{"Device_Options",
                         "<Device_Options><O><DeviceAttr>1</DeviceAttr></O><O><DeviceAttr>2</DeviceAttr></O>"
                         "<O><DeviceAttr>3</DeviceAttr></O></Device_Options>"},
                        {"Input_Entry_Code", Element("Input_Entry_Code", codes)},
                        {"Output_Entry_Code", Element("Output_Entry_Code", bins)}}));
  ASSERT_TRUE(b->ok) << b->Error();
  // Three options that can be on or off give 2 * 2 * 2 = 8 combinations, one record each.
  ASSERT_EQ(b->Count(8), 8u);
  // Input weights 1, 0, 2; output weights 0, 1, 2.
  const std::pair<DWORD, std::pair<DWORD, DWORD>> expected[] = {
      {0, {100, 200}}, {1, {101, 200}}, {2, {100, 201}}, {5, {103, 202}}, {7, {103, 203}}};
  // Bit i of the combination number says whether option i is on, and the weights of the options
  // that are on add up to the position in the code list. Combination 5 has options 0 and 2 on:
  // input 1 + 2 = 3 gives code 103, output 0 + 2 = 2 gives 202.
  for (const auto& [c, in_out] : expected)
    ExpectFields(b->Get(8, c), {{2, 2, c}, {12, 4, c}, {16, 4, in_out.first}, {20, 4, in_out.second}},
                 "combination " + std::to_string(c));

  // No options: two combinations with the first codes; a code "0" or a
  // missing position gives 0; an option of neither kind repeats the codes.
  auto none = Build(Model({{"Input_Entry_Code", "<Input_Entry_Code><C><MediaSource>0xF</MediaSource></C>"
                                                "</Input_Entry_Code>"}}));
  ASSERT_EQ(none->Count(8), 2u);
  ExpectFields(none->Get(8, 1), {{16, 4, 15}, {20, 4, 1}}, "no options");
  auto neither = Build(Model({{"Device_Options", "<Device_Options><O><DeviceAttr>1</DeviceAttr></O><O/></Device_Options>"},
                              {"Input_Entry_Code", "<Input_Entry_Code><C><MediaSource>0</MediaSource></C>"
                                                   "<C><MediaSource>0xF</MediaSource></C></Input_Entry_Code>"}}));
  // Two options give 4 combinations even though the second is of neither kind and adds no weight.
  // Combinations 2 and 3 therefore repeat 0 and 1: position 0 holds code 0 and position 1 holds
  // 0xF, which is 15.
  ASSERT_EQ(neither->Count(8), 4u);
  ExpectFields(neither->Get(8, 0), {{16, 4, 0}}, "code 0");
  ExpectFields(neither->Get(8, 3), {{16, 4, 15}}, "combination 3");
  ExpectFields(neither->Get(8, 2), {{16, 4, 0}}, "combination 2");
}

TEST(XmlModelSections, MediaSizesPerPdlAndKeyMatching) {
  // ZStaple and ZFold stand before Staple and Fold because the keys match parts of names. The
  // record gets 1 and 3 from the Z elements, not the 0 and 1 of the exact names.
  const std::string sizes =
      "<Paper_Size_PCL-XL>"
      "<S><ValueID>9</ValueID><PageSize>210.0,297.0</PageSize><PageOffsetPort>4.25</PageOffsetPort>"
      "<PrintablePort><PCLXL>1180,1770</PCLXL><TPDL>1160,1750</TPDL></PrintablePort>"
      "<ZStaple>1</ZStaple><Staple>0</Staple><ZFold>3</ZFold><Fold>1</Fold></S>"
      "<S/>"
      "<S><ValueID>1</ValueID></S>"
      "</Paper_Size_PCL-XL>";
  auto b = Build(Model({{"PDL", "<PDL><L>PCLXL</L><L>TPDL</L></PDL>"}, {"Paper_Size_PCL-XL", sizes}}));
  ASSERT_TRUE(b->ok) << b->Error();
  ASSERT_EQ(b->Count(3), 3u);
  // Three sizes times two PDLs.
  ASSERT_EQ(b->Count(21), 6u);
  // Lengths are stored in tenths, rounded: 210.0 becomes 2100 and 4.25 becomes 43. The single
  // offset value serves both offset fields, 28 and 30.
  ExpectFields(b->Get(3, 0),
               {{16, 2, 9}, {24, 2, 2100}, {26, 2, 2970}, {28, 2, 43}, {30, 2, 43}, {44, 1, 1}, {48, 2, 3},
                {36, 2, 50}, {40, 2, 1200}, {42, 2, 1800}},
               "size 0");
  ExpectFields(b->Get(3, 1), {{24, 2, 2000}, {26, 2, 2000}, {32, 2, 1200}, {34, 2, 1800}}, "empty size");
  struct PerPdl {
    size_t index;
    ULONGLONG pdl, valueId, width, length;
  };
  // The PDL runs fastest, so the position is size * 2 + PDL position: record 3 is size 1 with the
  // second PDL, id 3. Only size 0 gives printable areas per PDL; the others fall back to 1200 by
  // 1800.
  const PerPdl perPdl[] = {{0, 0, 9, 1180, 1770}, {1, 3, 9, 1160, 1750}, {2, 0, 0, 1200, 1800},
                           {3, 3, 0, 1200, 1800}, {4, 0, 1, 1200, 1800}, {5, 3, 1, 1200, 1800}};
  for (const PerPdl& p : perPdl)
    ExpectFields(b->Get(21, p.index),
                 {{2, 2, p.index}, {12, 2, p.pdl}, {14, 2, p.valueId}, {16, 2, 50}, {20, 2, p.width}, {22, 2, p.length}},
                 "per-PDL record " + std::to_string(p.index));
}

TEST(XmlModelSections, MediaTypesSourcesBinsAndFinishers) {
  auto b = Build(Model(
      {{"Media_Type", "<Media_Type><T name=\"Plain\"><ValueID>257</ValueID></T><T name=\"Unspecified\"/></Media_Type>"},
       {"Paper_Source",
        "<Paper_Source><S/><S><MaxPageSize>297.0,431.8</MaxPageSize><MediaSize>0x123456789ABCDEF0</MediaSize></S>"
        "</Paper_Source>"},
       {"Finisher", "<Finisher><F><StapleCount>1</StapleCount><Staple>0</Staple><Sorter>1</Sorter><Sort>0</Sort>"
                    "<Punch>3</Punch><Offset>1</Offset></F></Finisher>"},
       {"Output", "<Output><B><Finisher>0</Finisher><Sorter>1</Sorter></B><B><Finisher>0</Finisher></B></Output>"}}));
  ASSERT_TRUE(b->ok) << b->Error();
  EXPECT_TRUE(HeaderHas(*b, model_header::kMediaTypeSelection));
  EXPECT_TRUE(HeaderHas(*b, model_header::kUnspecifiedMediaType));
  ExpectFields(b->Get(4, 0), {{14, 2, 257}}, "plain");
  ExpectFields(b->Get(5, 0), {{32, 2, 1000}, {34, 2, 1000}, {36, 2, 800}, {38, 2, 800}}, "source defaults");
  // The record holds the second number of MaxPageSize first: 431.8 goes to offset 32 as 4318 and
  // 297.0 to offset 36 as 2970. MediaSize needs all 64 bits.
  ExpectFields(b->Get(5, 1), {{16, 8, 0x123456789ABCDEF0ull}, {32, 2, 4318}, {36, 2, 2970}}, "source 1");
  // Staple and Sort are 0 in the model, yet both bytes are 1: StapleCount and Sorter come earlier
  // and contain those keys.
  ExpectFields(b->Get(16, 0), {{13, 1, 1}, {12, 1, 1}, {16, 2, 3}, {18, 1, 1}}, "finisher");
  ExpectFields(b->Get(6, 0), {{16, 2, 0}, {20, 1, 1}, {21, 1, 0}, {22, 2, 0}}, "sorter bin");
  ExpectFields(b->Get(6, 1), {{20, 1, 0}}, "bin without a sorter");

  auto empty = Build(Model());
  // An empty Media_Type still counts as a media type selection; the second flag needs an entry
  // named "Unspecified".
  EXPECT_TRUE(HeaderHas(*empty, model_header::kMediaTypeSelection));
  EXPECT_FALSE(HeaderHas(*empty, model_header::kUnspecifiedMediaType));
  EXPECT_EQ(empty->Count(4), 0u);
}

TEST(XmlModelSections, ResolutionGroups) {
  struct Case {
    std::string group;
    std::vector<std::string> names;
    std::vector<WORD> records;  // resolution x of each record
    std::vector<WORD> header;   // header 32 to 46
  };
  const Case cases[] = {
      {"0", {"FINE", "FAST", "600", "300*"}, {1200, 300, 302}, {2, 1, 0, 1, 0, 1, 1, 2}},
      {"2", {"1200*", "600"}, {1200, 300}, {1, 1, 0, 1, 0, 0, 1, 0}},
      {"3", {"1200", "600*"}, {300}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"1", {"FINE", "600"}, {}, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::string entries;
    // Gives the entries the resolutions 1200, 300, 301 and 302 in turn, so the value in a record
    // tells which entry it came from. Group 0 yields 1200, 300 and 302, which means that its third
    // entry, "600", was left out; group 3 keeps only its second entry, "600*".
    WORD x = 1200;
    for (const std::string& name : c.names) {
      entries += "<R name=\"" + name + "\"><Resolution>" + std::to_string(x) + "</Resolution></R>";
      x = x == 1200 ? 300 : static_cast<WORD>(x + 1);
    }
    auto b = Build(Model({{"Resolution_or_Print_Quality", Element("Resolution_or_Print_Quality", entries)}},
                         Element("NewResolutionGroupID", c.group)));
    ASSERT_TRUE(b->ok) << b->Error();
    ASSERT_EQ(b->Count(7), c.records.size()) << "group " << c.group;
    for (size_t i = 0; i < c.records.size(); ++i)
      EXPECT_EQ(Field(b->Get(7, i), 14, 2), c.records[i]) << "group " << c.group << " record " << i;
    for (size_t k = 0; k < 8; ++k)
      EXPECT_EQ(Field(b->Get(1, 0), 32 + 2 * static_cast<DWORD>(k), 2), c.header[k])
          << "group " << c.group << " offset " << 32 + 2 * k;
  }

  // Dither values "0" count as absent; an entry without a name is of no kind
  // (it is not taken for the kind of the entry before it).
  auto b = Build(Model({{"Resolution_or_Print_Quality",
                         "<Resolution_or_Print_Quality><R name=\"FINE\"><DitherCOThresh>0</DitherCOThresh>"
                         "<Resolution>0</Resolution></R><R/></Resolution_or_Print_Quality>"}}));
  ASSERT_TRUE(b->ok);
  ASSERT_EQ(b->Count(7), 2u);
  ExpectFields(b->Get(7, 0), {{14, 2, 300}, {16, 2, 300}, {18, 2, 0xFFFF}, {28, 1, 1}}, "fine");
  EXPECT_EQ(Field(b->Get(1, 0), 40, 2), 0u);  // fine is record 0, not 1
}

TEST(XmlModelSections, QualityRecordsAndTheDefaultResolution) {
  const std::string resolutions =
      "<Resolution_or_Print_Quality><R name=\"FINE\"/><R name=\"FAST\"/><R name=\"300\"/></Resolution_or_Print_Quality>";
  auto b = Build(Model({{"Resolution_or_Print_Quality", resolutions},
                        {"Default_Resolution_or_Print_Quality_for_each_PDL",
                         "<Default_Resolution_or_Print_Quality_for_each_PDL><E/>"
                         "<E>PCLXL,QUILLCODE:HIGH,PROOF,DRAFT,CUSTOM,FAST1200(DEFAULT)</E>"
                         "</Default_Resolution_or_Print_Quality_for_each_PDL>"}}));
  ASSERT_TRUE(b->ok) << b->Error();
  // The empty E adds no records. In the other entry the names before the colon are the PDLs, and
  // each gets a record of its own with the qualities after the colon.
  ASSERT_EQ(b->Count(19), 2u);
  // Kind mask 11: fine, fast, 300 dpi.
  ExpectFields(b->Get(19, 0),
               {{12, 2, 0}, {14, 2, 3}, {16, 2, 0}, {18, 2, 1}, {20, 2, 3}, {32, 2, 15}, {34, 2, 11}, {36, 2, 0},
                {38, 2, 0}, {40, 2, 1}, {42, 2, 3}, {44, 2, 1}},
               "PCL XL");
  // The mask 8 leaves 300 dpi as the one kind for this PDL. Offset 14 agrees with the number of
  // bits in the mask: one here, three for the 11 above.
  ExpectFields(b->Get(19, 1), {{12, 2, 4}, {14, 2, 1}, {16, 2, 3}, {18, 2, 0}, {34, 2, 8}, {38, 2, 3}, {44, 2, 3}},
               "QUILLCODE");
  // FAST1200(DEFAULT) selects the model's default resolution, stored as a record position counted
  // from 0.
  EXPECT_EQ(Field(b->Get(1, 0), 30, 2), 1u);  // the fast record
}

TEST(XmlModelSections, MemoryAndRamDiskLists) {
  struct Case {
    std::string memory, ramDisk;
    std::vector<WORD> values;
    size_t ramRecords;
    WORD deduction;
  };
  // Memory values are kept as 16 bits: 70000 becomes 4464 and -1 becomes 0xFFFF. The header can
  // hold one deduction, so a single RAM disk value is copied there, an empty list gives 0 and a
  // list of two gives the marker 999.
  const Case cases[] = {
      {"<V>0</V><V>256</V><V>512</V>", "<V>64</V>", {0, 256, 512}, 1, 64},
      {"<V>70000</V>", "<V>32</V><V>64</V>", {4464}, 1, 999},
      {"<V>-1</V>", "", {0xFFFF}, 0, 0},
  };
  for (const Case& c : cases) {
    auto b = Build(Model({{"Memory", Element("Memory", c.memory)},
                          {"RAM_Disk_Size_Deducted", Element("RAM_Disk_Size_Deducted", c.ramDisk)}}));
    ASSERT_TRUE(b->ok) << b->Error();
    const BYTE* m = b->Get(15, 0);
    // 14 bytes up to and including the count, then 2 bytes per value: three values give 20.
    EXPECT_EQ(Field(m, 4, 4), 14 + 2 * c.values.size());
    EXPECT_EQ(Field(m, 12, 2), c.values.size());
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(Field(m, 14 + 2 * static_cast<DWORD>(i), 2), c.values[i]);
    EXPECT_EQ(b->Count(22), c.ramRecords);
    EXPECT_EQ(Field(b->Get(1, 0), 188, 2), c.deduction);
  }
}

TEST(XmlModelSections, DriverFonts) {
  auto b = Build(Model({{"Driver_Fonts", "<Driver_Fonts><F><FontFile0>12,\"Arial Narrow\"</FontFile0>"
                                         "<FontFile1>15,\"Courier\"</FontFile1><Note>x</Note></F></Driver_Fonts>"}}));
  ASSERT_TRUE(b->ok) << b->Error();
  const BYTE* f = b->Get(11, 0);
  // Font entries of 6 bytes, a number and a 4-byte text offset, follow the count at 12. Two of
  // them end at 14 + 12 = 26, where the first name starts. "Arial Narrow" with its terminator
  // takes 13 * 2 = 26 bytes, so the second starts at 52 and its 16 bytes end at 68. Note is not a
  // font and is not counted.
  ExpectFields(f, {{4, 4, 68}, {12, 2, 2}, {14, 2, 12}, {16, 4, 26}, {20, 2, 15}, {22, 4, 52}}, "two fonts");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(f + 26)), u"Arial Narrow");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(f + 52)), u"Courier");
  EXPECT_FALSE(HeaderHas(*b, model_header::kNoDriverFonts));

  // Text directly in the element counts as one font. With a single entry its name starts at 14 + 6
  // = 20.
  auto text = Build(Model({{"Driver_Fonts", "<Driver_Fonts>3,\"Line Printer\"</Driver_Fonts>"}}));
  ASSERT_TRUE(text->ok);
  ExpectFields(text->Get(11, 0), {{12, 2, 1}, {14, 2, 3}, {16, 4, 20}}, "text only");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text->Get(11, 0) + 20)), u"Line Printer");

  auto empty = Build(Model());
  ExpectFields(empty->Get(11, 0), {{4, 4, 16}, {12, 2, 0}}, "no fonts");
  EXPECT_TRUE(HeaderHas(*empty, model_header::kNoDriverFonts));
}

TEST(XmlModelSections, BinaryTables) {
  struct Case {
    std::string table;
    // 30 bytes before the data plus the data rounded up to a multiple of 4: six 1-byte values take
    // 8 bytes, which gives 38.
    DWORD length;
    std::vector<ULONGLONG> data;  // values of the value size
    int size;
  };
  // UsedEntries limits what is filled, so 4 of 6 leaves two zeros; a count above the table size, 9
  // for 2, is held to the table. A row with one number repeats it in every column, as in 16, 16. A
  // value size of 3 reserves its space but writes no values, and an empty table is one 1-byte
  // zero.
  const Case cases[] = {
      {"<ByteSize>2</ByteSize><SizeXY>3,2</SizeXY><UsedEntries>4</UsedEntries><Row0>1,2,3</Row0><Row1>4,5,6</Row1>",
       42, {1, 2, 3, 4, 0, 0}, 2},
      {"<ByteSize>1</ByteSize><SizeXY>3,2</SizeXY><Row0>1,2,3</Row0><Row1>4,5,6</Row1>", 38, {1, 2, 3, 4, 5, 6}, 1},
      {"<ByteSize>4</ByteSize><SizeXY>2,1</SizeXY><UsedEntries>9</UsedEntries><Row0>0x10</Row0>", 38, {16, 16}, 4},
      {"<ByteSize>3</ByteSize><SizeXY>2,1</SizeXY><Row0>7,7</Row0>", 38, {0, 0}, 3},
      {"", 34, {0}, 1},
  };
  for (const Case& c : cases) {
    auto b = Build(Model({{"Binary_Table", Element("Binary_Table", Element("T", c.table))}}));
    ASSERT_TRUE(b->ok) << b->Error();
    const BYTE* t = b->Get(12, 0);
    EXPECT_EQ(Field(t, 4, 4), c.length) << c.table;
    for (size_t i = 0; i < c.data.size(); ++i)
      EXPECT_EQ(Field(t, 30 + static_cast<DWORD>(i * c.size), c.size), c.data[i]) << c.table << " value " << i;
  }
}

TEST(XmlModelSections, PdlCommands) {
  auto b = Build(Model({{"PDL_Command",
                         "<PDL_Command><C><PdlID>3</PdlID><TypeID>2</TypeID><Command0>1,\"PCL\"</Command0>"
                         "<Command1>2,300</Command1><Command2>0</Command2><Command3>4,4</Command3></C>"
                         "<C><Command10>10,\"ten\"</Command10><Command0>0x5,1</Command0><Command1>1,2</Command1></C>"
                         "</PDL_Command>"}}));
  ASSERT_TRUE(b->ok) << b->Error();
  const BYTE* c = b->Get(13, 0);
  // Command2 is "0", which counts as no value and ends the list, so Command3 is not read and the
  // count is 2. Each command is a 4-byte code and a 4-byte value. A text value is stored as its
  // offset in the record with the top bit set: the texts start at 18 + 2 * 8 = 34. The bytes there
  // read as 0x004C4350, "PCL" and its terminator in little-endian order.
  ExpectFields(c,
               {{4, 4, 40}, {12, 2, 3}, {14, 2, 2}, {16, 2, 2}, {18, 4, 1}, {22, 4, 0x80000000u | 34}, {26, 4, 2},
                {30, 4, 300}, {34, 4, 0x004C4350}},
               "commands");
  // "Command1" finds "Command10" first; "0x5" holds no decimal code.
  const BYTE* d = b->Get(13, 1);
  ExpectFields(d, {{16, 2, 2}, {18, 4, 0}, {22, 4, 1}, {26, 4, 10}, {30, 4, 0x80000000u | 34}}, "second");
  // The commands' texts are narrow characters ending in 0, unlike the 16-bit font names, and their
  // offsets count from the start of the record.
  EXPECT_STREQ(reinterpret_cast<const char*>(d + 34), "ten");
}

}  // namespace
