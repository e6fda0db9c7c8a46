// What the text and font hooks ask the PDEV: the glyph form of a font, the
// memory-DC test, installed and substituted face names, face-name indexes
// (and their move to a replacing PDEV), tagged data and IntegerHypot.
#include <gtest/gtest.h>

#include <limits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/strings.h"
#include "render/cache.h"
#include "render/printer.h"
#include "user_driver_test_support.h"

namespace {

constexpr char16_t kSubstValue[] = u"JtFontSubW";

// A 600-dpi font of 2048 units whose transform scales by s (pixels a unit).
std::shared_ptr<FONTOBJ> SizedFont(FLOAT s, FLONG fl = FO_TYPE_TRUETYPE, bool bVerticalScale = false) {
  zv::engine::FontSpec spec;
  spec.flFontType = fl;
  spec.metrics.fwdUnitsPerEm = 2048;
  spec.iXform = GX_SCALE;
  spec.xform = bVerticalScale ? XFORML{0.001f, 0, 0, s, 0, 0} : XFORML{s, 0, 0, 0.001f, 0, 0};
  auto font = zv::engine::MakeFont(spec);
  font->sizLogResPpi = SIZEL{600, 600};
  return font;
}

// 66-byte substitution entries: a name of 32 units and an index.
std::vector<BYTE> SubstTable(const std::vector<std::u16string>& names) {
  std::vector<BYTE> table(names.size() * 66, 0);
  for (size_t i = 0; i < names.size(); ++i) {
    std::memcpy(table.data() + 66 * i, names[i].data(), std::min<size_t>(names[i].size(), 32) * 2);
    table[66 * i + 64] = static_cast<BYTE>(i + 1);
  }
  return table;
}

class PdevFontServicesTest : public utest::UserDriverTest {
 protected:
  void TearDown() override {
    printer_.reset();
    UserDriverTest::TearDown();
  }
  CPrinter& Printer() {
    if (!printer_) printer_ = std::make_unique<CPrinter>(hPrinter, nullptr, rtest::kPrinter);
    return *printer_;
  }
  void SetSubst(const std::vector<BYTE>& table) {
    ASSERT_EQ(SetPrinterDataW(hPrinter, kSubstValue, REG_BINARY, table.data(), static_cast<DWORD>(table.size())),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  size_t InstalledNodes() {
    size_t n = 0;
    for (const InstalledFontNode* p = Printer().m_pInstalledFonts; p; p = p->pNext) ++n;
    return n;
  }

  std::unique_ptr<CPrinter> printer_;
};

class PdevFontServicesTable : public PdevFontServicesTest {
 public:  // the case table's steps reach the fixture
  using PdevFontServicesTest::driver;
  using PdevFontServicesTest::hPrinter;
  using PdevFontServicesTest::InstalledNodes;
  using PdevFontServicesTest::Model;
  using PdevFontServicesTest::Printer;
  using PdevFontServicesTest::SetSubst;
  using PdevFontServicesTest::Start;
};

// One case: what to do and what to see.
struct ServiceCase {
  const char* name;
  std::function<void(PdevFontServicesTable&)> run;
};

TEST_F(PdevFontServicesTable, Cases) {
  const ServiceCase cases[] = {
      {"glyph mode without a user driver is 1",
       [](PdevFontServicesTable& s) {
         auto font = SizedFont(100.0f / 2048);
         EXPECT_EQ(s.Printer().GetGlyphMode(font.get()), 1u);
         EXPECT_EQ(s.Printer().GetGlyphMode(nullptr), 1u);
       }},
      {"glyph mode: 600 points is 1 whatever the user driver says; 12 points the negation",
       [](PdevFontServicesTable& s) {
         s.Model(0, 0);
         CPrintJob* pJob = s.Start();
         ASSERT_NE(pJob, nullptr);
         CPrinter& printer = s.Printer();
         printer.m_pUserDriver = &s.driver;
         printer.m_pJob = pJob;
         auto large = SizedFont(5000.0f / 2048);  // 600 points at 600 dpi
         auto small = SizedFont(100.0f / 2048);   // 12 points
         auto tall = SizedFont(5000.0f / 2048, FO_TYPE_TRUETYPE | FO_VERT_FACE, true);
         auto wideOnly = SizedFont(5000.0f / 2048, FO_TYPE_TRUETYPE | FO_VERT_FACE);  // vertical face: eM22 counts
         for (auto [doc, answer] : {std::pair{u"Microsoft Word - a", 1u}, std::pair{u"Notes", 0u}}) {
           zv::StrCopy(pJob->GetDocumentName(), 260, doc);
           EXPECT_EQ(printer.GetGlyphMode(large.get()), 1u);
           EXPECT_EQ(printer.GetGlyphMode(tall.get()), 1u);
           EXPECT_EQ(printer.GetGlyphMode(small.get()), answer ? 0u : 1u);
           EXPECT_EQ(printer.GetGlyphMode(wideOnly.get()), answer ? 0u : 1u);
           EXPECT_EQ(printer.GetGlyphMode(nullptr), answer ? 0u : 1u);
         }
         printer.m_pUserDriver = nullptr;
         printer.m_pJob = nullptr;
       }},
      {"memory DC asked once",
       [](PdevFontServicesTable& s) {
         CPrinter& printer = s.Printer();
         EXPECT_TRUE(printer.CanCreateMemoryDC());
         EXPECT_EQ(printer.m_dwMemDcState, 1u);
         printer.m_dwMemDcState = 2;  // an earlier failure is kept
         EXPECT_FALSE(printer.CanCreateMemoryDC());
       }},
      {"installed faces: asked once each, in order of asking",
       [](PdevFontServicesTable& s) {
         CPrinter& printer = s.Printer();
         EXPECT_TRUE(printer.IsFontInstalled(u"Liberation Sans"));
         EXPECT_TRUE(printer.IsFontInstalled(u"Arial"));
         EXPECT_FALSE(printer.IsFontInstalled(u"No Such Face"));
         EXPECT_TRUE(printer.IsFontInstalled(u"Liberation Sans"));
         EXPECT_EQ(s.InstalledNodes(), 3u);
         EXPECT_EQ(std::u16string(printer.m_pInstalledFonts->pszFaceName), u"Liberation Sans");
         // A kept answer is the answer; the list compares names exactly, so
         // another spelling asks the system (which ignores case) again.
         printer.m_pInstalledFonts->bInstalled = FALSE;
         EXPECT_FALSE(printer.IsFontInstalled(u"Liberation Sans"));
         EXPECT_TRUE(printer.IsFontInstalled(u"liberation sans"));
         EXPECT_EQ(s.InstalledNodes(), 4u);
         EXPECT_TRUE(printer.IsFontInstalled(u"IPAGothic"));
         EXPECT_TRUE(printer.IsFontInstalled(u"MS Gothic"));
       }},
      {"no memory DC: nothing counts as installed",
       [](PdevFontServicesTable& s) {
         CPrinter& printer = s.Printer();
         printer.m_bNoDc = 1;
         EXPECT_FALSE(printer.IsFontInstalled(u"Liberation Sans"));
         EXPECT_EQ(printer.m_pInstalledFonts, nullptr);
       }},
      {"substituted faces: exact names within 32 units",
       [](PdevFontServicesTable& s) {
         const std::u16string full32(32, u'W');  // fills its 32 units, no terminator
         s.SetSubst(SubstTable({u"Arial", full32, u"Courier New"}));
         CPrinter& printer = s.Printer();
         EXPECT_TRUE(printer.IsSubstitutedFont(u"Arial"));
         EXPECT_TRUE(printer.IsSubstitutedFont(u"Courier New"));
         EXPECT_FALSE(printer.IsSubstitutedFont(u"arial"));
         EXPECT_FALSE(printer.IsSubstitutedFont(u"Arial Black"));
         EXPECT_FALSE(printer.IsSubstitutedFont(u"Aria"));
         EXPECT_TRUE(printer.IsSubstitutedFont(full32.c_str()));
         EXPECT_FALSE(printer.IsSubstitutedFont((full32 + u"W").c_str()));
         EXPECT_FALSE(printer.IsSubstitutedFont(full32.substr(0, 31).c_str()));
         EXPECT_EQ(printer.m_cSubstEntries, 3u);
       }},
      {"substitution table missing: false, and read again later",
       [](PdevFontServicesTable& s) {
         CPrinter& printer = s.Printer();
         EXPECT_FALSE(printer.IsSubstitutedFont(u"Arial"));
         s.SetSubst(SubstTable({u"Arial"}));
         EXPECT_TRUE(printer.IsSubstitutedFont(u"Arial"));
         // Read once per PDEV: a later change is not seen.
         s.SetSubst(SubstTable({u"Tahoma"}));
         EXPECT_FALSE(printer.IsSubstitutedFont(u"Tahoma"));
       }},
      {"a value of neither 66- nor 128-byte items is no table",
       [](PdevFontServicesTable& s) {
         std::vector<BYTE> table = SubstTable({u"Arial", u"Tahoma"});
         table.resize(66 + 20);
         s.SetSubst(table);
         EXPECT_FALSE(s.Printer().IsSubstitutedFont(u"Arial"));
         EXPECT_FALSE(s.Printer().IsSubstitutedFont(u"Tahoma"));
         EXPECT_EQ(s.Printer().m_cSubstEntries, 0u);
       }},
      {"128-byte records as the substitution list writes them",
       [](PdevFontServicesTable& s) {
         // Face name, then the device-font name, 64 bytes each; the device
         // name at 64 would be a face name of a 66-byte reading.
         std::vector<BYTE> table(2 * 128, 0);
         const std::u16string faces[] = {u"Arial", u"Courier New"};
         const std::u16string fonts[] = {u"Helvetica", u"Courier"};
         for (size_t i = 0; i < 2; ++i) {
           std::memcpy(&table[128 * i], faces[i].data(), 2 * faces[i].size());
           std::memcpy(&table[128 * i + 64], fonts[i].data(), 2 * fonts[i].size());
         }
         s.SetSubst(table);
         CPrinter& printer = s.Printer();
         EXPECT_TRUE(printer.IsSubstitutedFont(u"Arial"));
         EXPECT_TRUE(printer.IsSubstitutedFont(u"Courier New"));
         EXPECT_FALSE(printer.IsSubstitutedFont(u"Helvetica"));
         EXPECT_FALSE(printer.IsSubstitutedFont(u"Courier"));
         EXPECT_EQ(printer.m_cSubstEntries, 2u);
       }},
      {"a value of 33 x 128 = 64 x 66 bytes is 33 records",
       [](PdevFontServicesTable& s) {
         std::vector<BYTE> table(33 * 128, 0);
         const std::u16string last = u"Last Face";
         std::memcpy(&table[32 * 128], last.data(), 2 * last.size());
         s.SetSubst(table);
         EXPECT_TRUE(s.Printer().IsSubstitutedFont(u"Last Face"));
         EXPECT_EQ(s.Printer().m_cSubstEntries, 33u);
       }},
      {"face-name indexes follow first appearance",
       [](PdevFontServicesTable& s) {
         CPrinter& printer = s.Printer();
         ULONG index = 99;
         EXPECT_FALSE(printer.GetFaceNameIndex(u"Arial", &index));
         EXPECT_EQ(index, 1u);
         EXPECT_FALSE(printer.GetFaceNameIndex(u"Tahoma", &index));
         EXPECT_EQ(index, 2u);
         EXPECT_FALSE(printer.GetFaceNameIndex(u"arial", &index));
         EXPECT_EQ(index, 3u);
         EXPECT_TRUE(printer.GetFaceNameIndex(u"Arial", &index));
         EXPECT_EQ(index, 1u);
         EXPECT_EQ(printer.m_pFaceNames->GetCount(), 3u);
       }},
      {"face-name table moves to a replacing PDEV",
       [](PdevFontServicesTable& s) {
         CPrinter& old = s.Printer();
         ULONG index = 0;
         old.GetFaceNameIndex(u"Arial", &index);
         old.GetFaceNameIndex(u"Tahoma", &index);
         CPrinter fresh(s.hPrinter, nullptr, rtest::kPrinter);
         fresh.GetFaceNameIndex(u"Tahoma", &index);  // its own table gives way
         ASSERT_TRUE(fresh.ResetFrom(&old));
         EXPECT_EQ(old.m_pFaceNames, nullptr);
         EXPECT_TRUE(fresh.GetFaceNameIndex(u"Tahoma", &index));
         EXPECT_EQ(index, 2u);
         EXPECT_FALSE(fresh.GetFaceNameIndex(u"Symbol", &index));
         EXPECT_EQ(index, 3u);
         fresh.m_pJob = nullptr;
       }},
      {"tagged data: a block of the same id is replaced",
       [](PdevFontServicesTable& s) {
         CPrinter& printer = s.Printer();
         const BYTE a[] = {1, 2, 3};
         const BYTE b[] = {9};
         EXPECT_TRUE(printer.SetTaggedData(7, a, 3));
         EXPECT_TRUE(printer.SetTaggedData(8, a, 2));
         EXPECT_TRUE(printer.SetTaggedData(7, b, 1));
         EXPECT_EQ(printer.m_taggedData.GetSize(7), 1);
         EXPECT_EQ(printer.m_taggedData.GetSize(8), 2);
         EXPECT_EQ(printer.m_taggedData.Serialize(nullptr), 8u + 1u + 8u + 2u);
       }},
  };
  for (const ServiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    printer_.reset();
    DeletePrinterDataW(hPrinter, kSubstValue);
    c.run(*this);
  }
}

TEST(IntegerHypot, SmallestIntegerNotBelowTheLength) {
  constexpr LONG kMax = std::numeric_limits<LONG>::max();
  constexpr LONG kMin = std::numeric_limits<LONG>::min();
  struct Case {
    LONG a, b, expected;
  };
  const Case cases[] = {
      {3, 4, 5},           {1, 1, 2},           {0, -7, 7},          {-7, 0, 7},          {0, 0, 0},
      {5, 12, 13},         {-5, -12, 13},       {1, 2, 3},           {2, 2, 3},           {100, 1, 101},
      {46341, 46341, 65537},  // the squares no longer fit 32 bits
      {1000000, 1000000, 1414214},
      {kMax, kMax, kMax},  // the length is cut to the largest value
      {kMin, 0, kMax},
  };
  for (const Case& c : cases) EXPECT_EQ(IntegerHypot(c.a, c.b), c.expected) << c.a << "," << c.b;
}

}  // namespace
