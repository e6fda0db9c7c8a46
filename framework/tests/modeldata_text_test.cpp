/*
 * Checks how CModelData parses a model text, turns its sections into binary records and keeps a
 * compiled copy on disk. Most tests pass text through Parsed or Build, which encode it with
 * TextFile: Parsed leaves a model to be queried, Build returns the finished records as plain
 * bytes. Lookups depend on state, since a FindSection call picks the section that the Get calls
 * after it read. The ModelTextCompile tests work on real files instead, and only those files carry
 * over from one CompileIfChanged call to the next.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/modeldata/model_text.h"
#include "platform/strings.h"
#include "test_state_dir.h"

namespace {

using Bytes = std::vector<BYTE>;
namespace stdfs = std::filesystem;

// A model text file's bytes: the byte-order mark and UTF-16LE, lines CR LF.
Bytes TextFile(const std::string& text) {
  Bytes b{0xFF, 0xFE};
  for (char16_t c : zv::Utf8ToUtf16(text)) {
    // Only \n gains a CR, so a lone \r in a test text stays a lone CR in the bytes.
    if (c == u'\n') {
      b.push_back('\r');
      b.push_back(0);
    }
    // Low byte first, as UTF-16LE needs: u'[' (0x5B) becomes 5B 00.
    b.push_back(static_cast<BYTE>(c & 0xFF));
    b.push_back(static_cast<BYTE>(c >> 8));
  }
  return b;
}

// A refused text is recorded with EXPECT, so the calling test still runs on. The byte buffer ends
// with this call, while the callers go on querying m.
CModelData& Parsed(CModelData& m, const std::string& text) {
  Bytes b = TextFile(text);
  EXPECT_TRUE(m.SetText(b.data(), b.size()));
  return m;
}

// The records built from a text, each as its bytes.
std::vector<Bytes> Build(const std::string& text, bool expectOk = true) {
  // The record bytes are copied out because m ends with this call. They are collected after a
  // failed build too, so that a caller can check that none were left.
  CModelData m;
  Parsed(m, text);
  EXPECT_EQ(m.BuildSections(), expectOk);
  std::vector<Bytes> out;
  const auto& r = m.GetRecords();
  for (INT i = 0; i < r.GetCount(); ++i) out.emplace_back(r.GetAt(i), r.GetAt(i) + r.GetElementSize(i));
  return out;
}

// The reference points into b, so it holds only while that vector lives and keeps its size.
// Nothing checks the length: the record must reach the field that is read.
template <typename T>
const T& As(const Bytes& b) {
  return *reinterpret_cast<const T*>(b.data());
}

// Little endian, so the bytes 00 01 give 256. Nothing checks that at + 1 lies inside b.
WORD U16At(const Bytes& b, size_t at) { return static_cast<WORD>(b[at] | (b[at + 1] << 8)); }

TEST(ModelText, SectionsAreFoundAtLineStartsWithoutCase) {
  CModelData m;
  Parsed(m, "// [MEDIA_TYPE 5] in a comment\n"
            "x [MEDIA_TYPE 1]\n"
            "[media_type 0]\nValueID = 4\n"
            "// comment\r[MEDIA_TYPE 2]\n");
  EXPECT_TRUE(m.FindSection(u"MEDIA_TYPE 0"));
  WORD w = 0;
  // The section is written in lower case and asked for in upper case, the key the other way round,
  // and both must match. FindSection comes first, since GetUShort takes no section name.
  EXPECT_TRUE(m.GetUShort(u"valueid", &w, 0));
  EXPECT_EQ(w, 4);
  EXPECT_FALSE(m.FindSection(u"MEDIA_TYPE 1"));  // not at a line start
  EXPECT_FALSE(m.FindSection(u"MEDIA_TYPE 5"));  // inside a comment
  EXPECT_FALSE(m.FindSection(u"MEDIA_TYPE 2"));  // a CR inside a comment starts no line
  EXPECT_FALSE(m.FindSection(std::u16string(62, u'A').c_str()));
}

TEST(ModelText, KeysAndNumericFields) {
  CModelData m;
  Parsed(m, "[S]\n"
            "Resolution = 600, 1200\n"
            "Single = 600\n"
            "Next = 5\n"
            "Size10 = 10\n"
            "Hex = 0x1F\nBin = 0b11111 // binary\nDec = 31\nNeg = -7\nBad = abc\nNoHex = 0x\n"
            "Wide = 0x123456789\nBig = 99999999999\n"
            "Big64 = 0xFFFFFFFFFFFFFFFF\nFloat = 2.5e1\nFloatBad = x1\n"
            "  Indented = 1\n"
            "// Commented = 1\n");
  ASSERT_TRUE(m.FindSection(u"S"));

  WORD w = 0;
  // Fields count from 0, so field 1 of "600, 1200" is 1200. The 300 is stored when the field
  // cannot be read.
  EXPECT_TRUE(m.GetUShort(u"Resolution", &w, 300, 1));
  EXPECT_EQ(w, 1200);
  // Field 1 of a line without one meets the next key's "=" first.
  EXPECT_FALSE(m.GetUShort(u"Single", &w, 300, 1));
  EXPECT_EQ(w, 300);
  // Size1 does not match the line of Size10.
  EXPECT_FALSE(m.GetUShort(u"Size1", &w, 7));
  EXPECT_EQ(w, 7);
  // A key counts only at the very start of its line, so two leading spaces are enough to hide it.
  EXPECT_FALSE(m.GetUShort(u"Indented", &w, 7));
  EXPECT_FALSE(m.GetUShort(u"Commented", &w, 7));

  // found tells whether the key has a line, not whether its number was readable. Bad and NoHex
  // return true and still store the default -1.
  struct Case {
    const char16_t* key;
    bool found;
    INT value;
  };
  // 0x1F and 0b11111 are both 31. Overflow depends on the notation: hexadecimal 0x123456789 keeps
  // its low 32 bits, 0x23456789, while decimal 99999999999 stops at the largest INT.
  const Case cases[] = {
      {u"Hex", true, 31},         {u"Bin", true, 31},   {u"Dec", true, 31},
      {u"Neg", true, -7},         {u"Bad", true, -1},   {u"NoHex", true, -1},
      {u"Wide", true, 0x23456789}, {u"Big", true, 0x7FFFFFFF}, {u"Missing", false, -1},
  };
  for (const Case& c : cases) {
    // No case expects 0, so a call that leaves v alone is noticed.
    INT v = 0;
    EXPECT_EQ(m.GetInt(c.key, &v, -1), c.found) << zv::Utf16ToUtf8(c.key);
    EXPECT_EQ(v, c.value) << zv::Utf16ToUtf8(c.key);
  }
  // Sixteen F digits fill all 64 bits and read as -1. Big, which GetInt cuts off at 0x7FFFFFFF,
  // comes back whole here.
  LONGLONG big = 0;
  EXPECT_TRUE(m.GetInt64(u"Big64", &big, 0));
  EXPECT_EQ(big, -1);
  EXPECT_TRUE(m.GetInt64(u"Big", &big, 0));
  EXPECT_EQ(big, 99999999999ll);
  FLOAT f = 0;
  EXPECT_TRUE(m.GetFloat(u"Float", &f, 0));
  EXPECT_FLOAT_EQ(f, 25.0f);
  // f still holds 25 at this point, so the check shows that the default is written over it.
  EXPECT_TRUE(m.GetFloat(u"FloatBad", &f, 1.5f));
  EXPECT_FLOAT_EQ(f, 1.5f);
  bool b = false;
  EXPECT_TRUE(m.GetBool(u"Neg", &b, false));
  EXPECT_TRUE(b);
}

TEST(ModelText, StringValuesJoinContinuedLines) {
  CModelData m;
  Parsed(m, "[S]\n"
            "Plain =  some text  \n"
            "Quoted = 1,\"a\n b\"\n"
            "Comma = 1,\n 2\n"
            "Joined = \"ab\"  \n  \"cd\"\n"
            "Two = first\nTwo = second\n"
            "Next = x\n");
  ASSERT_TRUE(m.FindSection(u"S"));
  WCHAR out[64];
  struct Case {
    const char16_t* key;
    // Counts the lines with the same key from 0, so 1 picks the second Two.
    int occurrence;
    const char16_t* value;
  };
  // A value runs on past a line end in three ways: inside open quotes, after a trailing comma, and
  // when a quoted part is followed by another on the next line. In the last case the parts merge,
  // "ab" and "cd" giving "abcd". Spaces before text continued after a comma stay, as in "1, 2".
  const Case cases[] = {
      {u"Plain", 0, u"some text"},
      {u"Quoted", 0, u"1,\"a b\""},  // the line end inside quotes is dropped
      {u"Comma", 0, u"1, 2"},
      {u"Joined", 0, u"\"abcd\""},
      {u"Two", 1, u"second"},
  };
  for (const Case& c : cases) {
    INT n = m.GetString(c.key, out, 64, c.occurrence, nullptr);
    EXPECT_EQ(std::u16string(out), c.value) << zv::Utf16ToUtf8(c.key);
    EXPECT_EQ(n, static_cast<INT>(std::u16string(c.value).size()));
  }
  // The result 0 marks a key that was not found, although the four characters of the default were
  // stored.
  EXPECT_EQ(m.GetString(u"Missing", out, 64, 0, u"dflt"), 0);
  EXPECT_EQ(std::u16string(out), u"dflt");
  // Five units hold four characters and the terminator, so "some text" becomes "some".
  EXPECT_EQ(m.GetString(u"Plain", out, 5, 0, nullptr), 4);  // cut to the buffer
  EXPECT_EQ(std::u16string(out), u"some");
}

TEST(ModelText, SplitNumberAndField) {
  std::u16string text = u" 5,\"ABC\", 9";
  INT n = 0;
  // Each Split call takes its field and the comma behind it off the front of text, so the calls
  // must follow the order of the fields. Once the 5 is gone, "ABC" is next, and it is returned
  // without its quotes.
  EXPECT_TRUE(CModelData::SplitNumber(text, &n, -1));
  EXPECT_EQ(n, 5);
  std::u16string field;
  EXPECT_TRUE(CModelData::SplitField(text, &field));
  EXPECT_EQ(field, u"ABC");
  EXPECT_EQ(text, u" 9");
  EXPECT_TRUE(CModelData::SplitField(text, &field));
  EXPECT_EQ(field, u"9");
  EXPECT_EQ(text, u"");
  EXPECT_FALSE(CModelData::SplitField(text, &field));

  text = u"x,1";
  // A field that is no number is taken off all the same: "x," is gone, n holds the default and the
  // next call could go on with the 1.
  EXPECT_FALSE(CModelData::SplitNumber(text, &n, -1));
  EXPECT_EQ(n, -1);
  EXPECT_EQ(text, u"1");
}

TEST(ModelText, NumberedSectionsStopAtTheFirstGap) {
  // The sections are numbered 0, 1 and 3. The search ends at the absent 2, so section 3 gives no
  // record.
  auto records = Build("[MEDIA_TYPE 0]\nValueID = 1\n[MEDIA_TYPE 1]\nValueID = 2\nStaple = 1\n"
                       "[MEDIA_TYPE 3]\nValueID = 4\n");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(As<MDMediaTypeRecord>(records[1]).hdr.wIndex, 1);
  EXPECT_EQ(As<MDMediaTypeRecord>(records[1]).hdr.dwLength, 28u);
  EXPECT_EQ(As<MDMediaTypeRecord>(records[1]).wValueId, 2);
  EXPECT_EQ(As<MDMediaTypeRecord>(records[1]).bStaple, 1);
}

TEST(ModelText, ValueListsNeedSize0) {
  // Size3 is absent, so the list ends after three values and Size4 is not read.
  auto records = Build("[MEM_SIZE]\nSize0 = 0\nSize1 = 256\nSize2 = 512\nSize4 = 9\n");
  ASSERT_EQ(records.size(), 1u);
  // 12 bytes of record header, 2 of count and 3 * 2 of values make 20. The values start at 14, so
  // the second one is at 16.
  EXPECT_EQ(records[0].size(), 20u);
  EXPECT_EQ(As<MDValueListRecord>(records[0]).hdr.dwLength, 20u);
  EXPECT_EQ(As<MDValueListRecord>(records[0]).wCount, 3);
  EXPECT_EQ(U16At(records[0], 16), 256);

  // A section without Size0 fails the whole build, even after good sections.
  EXPECT_TRUE(Build("[MEDIA_TYPE 0]\n[MAX_RAM_SIZE]\nSize1 = 4\n", false).empty());
  // A missing section adds nothing.
  EXPECT_TRUE(Build("[OTHER]\nSize0 = 1\n").empty());
}

TEST(ModelText, PdlCommandsAndCommandOrders) {
  auto records = Build("[PDL_COMMAND 0]\nPdlID = 3\nTypeID = 9\ncommand0 = 5,\"ABC\"\ncommand1 = 7,300\n"
                       "command3 = 1,1\n"
                       "[COMMAND_ORDER 0]\nX = 1\n"
                       "[COMMAND_ORDER 1]\nC0 = 12, 1\nC1 = 0x7FFF\n");
  ASSERT_EQ(records.size(), 2u);
  const Bytes& cmd = records[0];
  const auto& hdr = As<MDPdlCommandRecord>(cmd);
  EXPECT_EQ(hdr.hdr.wSection, MD_SECTION_PDL_COMMAND);
  EXPECT_EQ(hdr.wPdlId, 3);
  EXPECT_EQ(hdr.wTypeId, 9);
  ASSERT_EQ(hdr.wCount, 2);  // command2 is missing: command3 is not read
  EXPECT_EQ(cmd.size(), 40u);  // 18 + 16 + "ABC\0", rounded up to 4
  MDPdlCommand c[2];
  // The commands begin at offset 18, which is not a multiple of 4, so they are copied into aligned
  // structs instead of being read in place.
  std::memcpy(c, cmd.data() + 18, sizeof(c));
  EXPECT_EQ(c[0].dwCode, 5u);
  // The string lies 34 bytes from the start of the record, behind 18 + 2 * 8. The flag tells such
  // an offset from a plain number like the 300 below.
  EXPECT_EQ(c[0].dwValue, MD_PDL_COMMAND_STRING | 34u);
  EXPECT_EQ(std::memcmp(cmd.data() + 34, "ABC", 4), 0);
  EXPECT_EQ(c[1].dwCode, 7u);
  EXPECT_EQ(c[1].dwValue, 300u);

  // COMMAND_ORDER 0 has no C0: no record, and the scan goes on.
  const Bytes& order = records[1];
  EXPECT_EQ(As<MDValueListRecord>(order).hdr.wSection, MD_SECTION_COMMAND_ORDER);
  // The index counts the records made, not the section numbers: section 1 becomes record 0.
  EXPECT_EQ(As<MDValueListRecord>(order).hdr.wIndex, 0);
  ASSERT_EQ(As<MDValueListRecord>(order).wCount, 2);
  // The second field, 1, sets bit 15: 12 is 0x000C and becomes 0x800C. C1 has no second field and
  // stays as it is.
  EXPECT_EQ(U16At(order, 14), 0x800C);
  EXPECT_EQ(U16At(order, 16), 0x7FFF);
}

TEST(ModelText, ResolutionDefaults) {
  auto records = Build("[RESOLUTION 0]\nResolution = 600\nDitherDOThresh = 4\n"
                       "[DEFAULT_RESOLUTION 0]\nNumRes = 12\nRangeRes = 1\n");
  ASSERT_EQ(records.size(), 2u);
  const auto& res = As<MDResolutionRecord>(records[0]);
  EXPECT_EQ(res.wResolutionX, 600);
  // The second field has its own default, 300, and does not follow the 600 of the first.
  EXPECT_EQ(res.wResolutionY, 300);
  EXPECT_EQ(res.sDitherCOThresh, -1);
  EXPECT_EQ(res.sDitherDOThresh, 4);
  EXPECT_EQ(res.bColorFormat, 1);
  const auto& q = As<MDPdlQualityRecord>(records[1]);
  EXPECT_EQ(q.wSlotCount, 8);  // no more slots than the record holds
  EXPECT_EQ(q.wSlots[0], 1);
  EXPECT_EQ(q.wSlots[1], 2);  // a missing field keeps its default
}

TEST(ModelText, TextNeedsTheByteOrderMark) {
  CModelData m;
  EXPECT_FALSE(m.SetText("[A]", 3));
  const BYTE odd[] = {0xFF, 0xFE, '[', 0, 'A', 0, ']', 0, 'x'};  // an odd byte is ignored
  EXPECT_TRUE(m.SetText(odd, sizeof(odd)));
  EXPECT_TRUE(m.FindSection(u"A"));
}

// Gives each test a folder named after it, with a newly written model.txs and a three-byte
// driver.dll, from which CompileIfChanged makes model.txx.
class ModelTextCompile : public testing::Test {
 protected:
  void SetUp() override {
    m_dir = stdfs::path(zvtest::StateDir()) / "text_test" /
            testing::UnitTest::GetInstance()->current_test_info()->name();
    stdfs::create_directories(m_dir);
    Write(m_dir / "model.txs", TextFile("[MAILBOX 0]\nValueID = 5\n"));
    Write(m_dir / "driver.dll", Bytes{1, 2, 3});
  }
  static void Write(const stdfs::path& p, const Bytes& b) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before the next step reads it or its time.
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()), b.size());
  }
  static Bytes Read(const stdfs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  bool CompileIfChanged() {
    CModelData m;
    return m.CompileIfChanged(W(m_dir / "driver.dll").c_str(), W(m_dir / "model.txs").c_str(),
                              W(m_dir / "model.txx").c_str());
  }
  static std::u16string W(const stdfs::path& p) { return zv::Utf8ToUtf16(p.string()); }

  stdfs::path m_dir;
};

TEST_F(ModelTextCompile, CompilesOnlyWhenASourceChanged) {
  ASSERT_TRUE(CompileIfChanged());
  Bytes compiled = Read(m_dir / "model.txx");
  // 16 bytes of file header and one MAILBOX record of 16, so the records start at offset 16.
  ASSERT_EQ(compiled.size(), 16u + 16u);
  EXPECT_EQ(U16At(compiled, 16), MD_SECTION_MAILBOX);

  // Unchanged sources: the compiled file is taken as it is (here, marked).
  Bytes marked = compiled;
  // The mark shows whether the file was written again: a new compilation would bring the first
  // bytes back.
  marked.back() = 0x77;
  Write(m_dir / "model.txx", marked);
  ASSERT_TRUE(CompileIfChanged());
  EXPECT_EQ(Read(m_dir / "model.txx"), marked);

  // Touching either source compiles again.
  for (const char* source : {"model.txs", "driver.dll"}) {
    SCOPED_TRACE(source);
    Write(m_dir / "model.txx", marked);
    // The time is moved by hand, because a rewrite within one tick of the file clock could leave
    // it the same.
    stdfs::last_write_time(m_dir / source, stdfs::last_write_time(m_dir / source) + std::chrono::seconds(3));
    ASSERT_TRUE(CompileIfChanged());
    Bytes again = Read(m_dir / "model.txx");
    // Only the records are compared. The header before them may differ once a source has changed.
    EXPECT_EQ(Bytes(again.begin() + 16, again.end()), Bytes(compiled.begin() + 16, compiled.end()));
  }
  // A missing source fails.
  stdfs::remove(m_dir / "driver.dll");
  EXPECT_FALSE(CompileIfChanged());
}

TEST_F(ModelTextCompile, FailedCompilationLeavesTheCompiledFile) {
  ASSERT_TRUE(CompileIfChanged());
  const Bytes good = Read(m_dir / "model.txx");
  struct Case {
    const char* name;
    Bytes text;
  };
  // The first text is refused when it is loaded. The second fails later, in the build, after a
  // good MAILBOX section.
  const Case cases[] = {
      {"no byte-order mark", Bytes{'[', 'A', ']'}},
      {"MEM_SIZE without Size0", TextFile("[MAILBOX 0]\n[MEM_SIZE]\nSize1 = 1\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(m_dir / "model.txs", c.text);
    stdfs::last_write_time(m_dir / "model.txs", stdfs::last_write_time(m_dir / "model.txs") + std::chrono::seconds(7));
    EXPECT_FALSE(CompileIfChanged());
    EXPECT_FALSE(CompileIfChanged());  // still fails: no stamp of the failure was kept
    EXPECT_EQ(Read(m_dir / "model.txx"), good);
  }
  // A failed compilation must not leave a temporary file behind either.
  for (const auto& e : stdfs::directory_iterator(m_dir))
    EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

}  // namespace
