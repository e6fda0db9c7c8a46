// The modules' device-font tables: the operations' positions, the choice of
// the model's file, the answers per font and for the whole file, and files
// that give no fonts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fdf/fdf_writer.h"
#include "framework/byte_fields.h"
#include "framework/device_fonts.h"
#include "framework/devfont_file.h"
#include "printer_data_model_test_support.h"
#include "vtable_slots.h"

namespace {

using Bytes = std::vector<uint8_t>;
using zv::test::ExpectConsecutiveSlots;

constexpr char16_t kFolder[] = u"C:\\fontsdrv\\";

void PutFont(const std::string& name, const Bytes& bytes) {
  const std::filesystem::path folder = zv::fs::Root() / "fontsdrv";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(fdf::WriteFile(folder / name, bytes));
}

std::u16string Wide(LPCWSTR p) { return p ? std::u16string(p) : u"<null>"; }

// A file of n Courier fonts, so that its count tells which file was read.
Bytes FileOfFonts(size_t n) {
  fdf::File f;
  f.glyphSets = {fdf::AsciiGlyphSet()};
  f.fonts.assign(n, fdf::Courier());
  return fdf::Build(f);
}

// A printer-data object whose driver folder, model, settings, PDL class and
// language the test chooses.
class CFontsPrinterData : public mdtest::CTestPrinterData {
 public:
  LPCWSTR GetDriverDirectory() override { return kFolder; }
};

struct ModelChoice {
  std::vector<std::u16string> files;  // none: no device-font record
  bool bTwoFilesFlag = false;
};

mdtest::ModelImage BuildModel(const ModelChoice& m) {
  mdtest::ModelImage image;
  const size_t header = image.AddHeader();
  image.Put<DWORD>(header + 194, m.bTwoFilesFlag ? kModelHeaderTwoDevFontFiles : 0);
  if (!m.files.empty()) {
    // As the model compiler writes it: a count, entries of a number and a
    // u32 name offset, then the names.
    const size_t namesStart = 14 + 6 * m.files.size();
    std::u16string names;
    std::vector<size_t> at;
    for (const std::u16string& n : m.files) {
      at.push_back(namesStart + 2 * names.size());
      names += n;
      names.push_back(0);
    }
    const size_t rec = image.Add(11, 0, static_cast<DWORD>((namesStart + 2 * names.size() + 3) & ~size_t{3}));
    image.Put<WORD>(rec + 12, static_cast<WORD>(m.files.size()));
    for (size_t i = 0; i < m.files.size(); ++i) {
      image.Put<WORD>(rec + 14 + 6 * i, static_cast<WORD>(i + 1));
      image.Put<DWORD>(rec + 16 + 6 * i, static_cast<DWORD>(at[i]));
    }
    image.PutBytes(rec + namesStart, names.data(), 2 * names.size());
  }
  return image;
}

class DeviceFontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each file its own count: the count tells which one was read.
    PutFont("VqBitPCL.fdf", FileOfFonts(1));
    PutFont("VqBitPS.fdf", FileOfFonts(2));
    PutFont("VqPre2.fdf", FileOfFonts(3));
    PutFont("VqAgfa1.fdf", FileOfFonts(4));
    PutFont("VqJpns.fdf", FileOfFonts(5));
    PutFont("VQAGJP.fdf", FileOfFonts(6));
    PutFont("VqOne.fdf", FileOfFonts(7));
    PutFont("VqTwo.fdf", FileOfFonts(8));
  }
  // Reads the model's file as a printer with these settings would.
  ULONG CountRead(const ModelChoice& m, BYTE bPdl, bool bPcl5Only, WORD wLanguage = 0x0409) {
    CFontsPrinterData pd;
    mdtest::ModelImage image = BuildModel(m);
    pd.UseImage(image);
    std::vector<BYTE> devmode = mdtest::MakeDevMode();
    pd.UseDevMode(devmode);
    if (bPcl5Only) mdtest::PutMain<DWORD>(pd, 16, kMainFlagPcl5DevFontsOnly);
    pd.UseSetup();
    pd.setup.bPdlId = bPdl;
    pd.wLanguage = wLanguage;
    CDeviceFonts fonts(&pd);
    return fonts.GetFontCount();
  }
};

TEST(DeviceFontSlots, InTheirOrder) {
  ExpectConsecutiveSlots(
      {ZV_SLOT_OF(CApiDeviceFonts, GetFontCount),      ZV_SLOT_OF(CApiDeviceFonts, GetFontRecord),
       ZV_SLOT_OF(CApiDeviceFonts, GetIfiMetrics),     ZV_SLOT_OF(CApiDeviceFonts, GetBlock12),
       ZV_SLOT_OF(CApiDeviceFonts, GetStyleName),      ZV_SLOT_OF(CApiDeviceFonts, GetFaceName),
       ZV_SLOT_OF(CApiDeviceFonts, GetBlock36),        ZV_SLOT_OF(CApiDeviceFonts, GetPclXlFontName),
       ZV_SLOT_OF(CApiDeviceFonts, GetTypefaceNumber), ZV_SLOT_OF(CApiDeviceFonts, GetPostScriptName),
       ZV_SLOT_OF(CApiDeviceFonts, GetBlock64),        ZV_SLOT_OF(CApiDeviceFonts, GetValue68),
       ZV_SLOT_OF(CApiDeviceFonts, GetSymbolSet),      ZV_SLOT_OF(CApiDeviceFonts, GetValue76),
       ZV_SLOT_OF(CApiDeviceFonts, GetValue84),        ZV_SLOT_OF(CApiDeviceFonts, GetWidthTable),
       ZV_SLOT_OF(CApiDeviceFonts, GetGlyphSet),       ZV_SLOT_OF(CApiDeviceFonts, GetPitchAndFamily),
       ZV_SLOT_OF(CApiDeviceFonts, GetMaxValue84),     ZV_SLOT_OF(CApiDeviceFonts, GetMaxGlyphSetSize),
       ZV_SLOT_OF(CApiDeviceFonts, GetHeaderBlock36),  ZV_SLOT_OF(CApiDeviceFonts, IsDeviceFontEnabled)},
      2);
}

TEST_F(DeviceFontsTest, TheModelAndTheSettingsChooseTheFile) {
  struct Case {
    const char* name;
    ModelChoice model;
    BYTE bPdl;
    bool bPcl5Only;
    WORD wLanguage;
    ULONG expected;  // the count of the file read (0: none)
  };
  const Case cases[] = {
      {"one file", {{u"VqOne.fdf"}}, 0, false, 0x0409, 7},
      {"bitmap fonts, PCL XL", {{u"VqBitPCL.fdf"}}, 0, false, 0x0409, 1},
      {"bitmap fonts, PostScript-compatible", {{u"VqBitPCL.fdf"}}, 3, false, 0x0409, 2},
      {"PCL5 only, class 1", {{u"VqBitPCL.fdf"}}, 1, true, 0x0409, 3},
      {"PCL5 only, class 2", {{u"VqOne.fdf"}}, 2, true, 0x0409, 3},
      {"PCL5 only, class 3: no fonts at all", {{u"VqOne.fdf"}}, 3, true, 0x0409, 0},
      {"Asian pair", {{u"VqAgfa1.fdf", u"VqJpns.fdf"}, true}, 0, false, 0x0409, 6},
      {"Asian pair reversed", {{u"VqJpns.fdf", u"VqAgfa1.fdf"}, true}, 0, false, 0x0411, 6},
      {"two files, Japanese interface", {{u"VqOne.fdf", u"VqTwo.fdf"}, true}, 0, false, 0x0411, 7},
      {"two files, other interface", {{u"VqOne.fdf", u"VqTwo.fdf"}, true}, 0, false, 0x0409, 8},
      {"second name not a font file", {{u"VqOne.fdf", u"VqTwo.ttf"}, true}, 0, false, 0x0409, 7},
      {"second name without extension", {{u"VqOne.fdf", u"VqTwo"}, true}, 0, false, 0x0409, 7},
      {"no driver-font record", {{}}, 0, false, 0x0409, 0},
      {"a file that is not there", {{u"VqNone.fdf"}}, 0, false, 0x0409, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CountRead(c.model, c.bPdl, c.bPcl5Only, c.wLanguage), c.expected);
  }
}

TEST(DeviceFontFile, NamesAreReadWithinTheRecord) {
  // A one-file name that runs to the record's end without its terminator.
  mdtest::ModelImage image;
  const size_t rec = image.Add(11, 0, 28);
  const char16_t name[4] = {u'V', u'q', u'A', u'B'};
  image.PutBytes(rec + 20, name, sizeof(name));
  const auto* pRecord = reinterpret_cast<const ModelDataRecord*>(image.Bytes().data() + rec);
  EXPECT_EQ(ChooseDeviceFontFile(pRecord, false, true, 0, false), u"");
  // Offsets into the record header or past its end give no name.
  image.Put<DWORD>(rec + 16, 4);
  image.Put<DWORD>(rec + 22, 400);
  EXPECT_EQ(ChooseDeviceFontFile(pRecord, true, true, 0, false), u"");
  EXPECT_EQ(ChooseDeviceFontFile(nullptr, false, true, 0, false), u"");
}

class DeviceFontTablesTest : public ::testing::Test {
 protected:
  // The tables of a file image, as a module sees them.
  static void Adopt(CDeviceFonts* pFonts, const Bytes& bytes) {
    auto* p = static_cast<BYTE*>(std::malloc(bytes.size()));
    std::memcpy(p, bytes.data(), bytes.size());
    pFonts->AdoptImage(p, static_cast<DWORD>(bytes.size()));
  }
};

TEST_F(DeviceFontTablesTest, AnswersPerFontInTheFilesOwnLayout) {
  fdf::File file = fdf::CombinedAsianFile();
  file.fonts[1].value76 = 0x12345;
  file.fonts[1].value84 = 0xABCD0003;
  file.fonts[1].value68 = 77;
  file.fonts[1].block12 = {0x12, 0x34};
  file.fonts[1].block36 = {0x36};
  file.fonts[1].block64 = {0x64, 0x65};
  file.headerBlock36 = {0xAB, 0xCD};
  fdf::Placement where;
  const Bytes bytes = fdf::Build(file, &where);
  CDeviceFonts fonts(nullptr);
  Adopt(&fonts, bytes);
  ASSERT_EQ(fonts.GetFontCount(), 4u);
  EXPECT_TRUE(fonts.IsDeviceFontEnabled());

  BYTE* pRecord = fonts.GetFontRecord(1);
  ASSERT_NE(pRecord, nullptr);
  EXPECT_EQ(zv::ReadAt<DWORD>(pRecord, 88), 0u);
  const BYTE* pIfi = fonts.GetIfiMetrics(1);
  ASSERT_NE(pIfi, nullptr);
  // The metrics as the file holds them (no conversion).
  const Bytes written = fdf::BuildMetrics(file.fonts[1]);
  EXPECT_EQ(Bytes(pIfi, pIfi + written.size()), written);
  EXPECT_EQ(Wide(fonts.GetStyleName(1)), u"Regular");
  EXPECT_EQ(Wide(fonts.GetFaceName(1)), u"Helvetica");
  EXPECT_EQ(Wide(fonts.GetPostScriptName(2)), u"Times-Roman");
  EXPECT_EQ(fonts.GetTypefaceNumber(0), 4099);
  EXPECT_EQ(fonts.GetTypefaceNumber(1), 24580);
  EXPECT_EQ(fonts.GetBlock12(1)[0], 0x12);
  EXPECT_EQ(fonts.GetBlock12(1)[1], 0x34);
  EXPECT_EQ(fonts.GetBlock36(1)[0], 0x36);
  EXPECT_EQ(fonts.GetBlock64(1)[1], 0x65);
  EXPECT_EQ(fonts.GetValue68(1), 77);
  EXPECT_EQ(fonts.GetValue76(1), 0x2345 / 2);
  EXPECT_EQ(fonts.GetValue76(0), 0x40 / 2);
  EXPECT_EQ(fonts.GetValue84(1), 3);
  // Reading a full-length PCL XL name leaves the symbol set behind it whole.
  EXPECT_EQ(std::string(fonts.GetPclXlFontName(1)), "Helvetica       ");
  ASSERT_NE(fonts.GetSymbolSet(1), nullptr);
  EXPECT_EQ(fonts.GetSymbolSet(1)[0], 629);  // 19U
  EXPECT_EQ(fonts.GetSymbolSet(3)[0], 19 * 32 + 'K' - 64);
  EXPECT_EQ(fonts.GetWidthTable(1)['W'], 944);
  EXPECT_EQ(fonts.GetWidthTable(3)[0x100], 1000);
  EXPECT_EQ(fonts.GetPitchAndFamily(0), 0x31);
  EXPECT_EQ(fonts.GetPitchAndFamily(2), 0x12);
  // The glyph set in the file's form.
  const BYTE* pSet = fonts.GetGlyphSet(3);
  ASSERT_NE(pSet, nullptr);
  const BYTE* pImage = fonts.GetFontRecord(0) - where.records[0];
  EXPECT_EQ(pSet, pImage + where.glyphSets[1]);
  EXPECT_EQ(zv::ReadAt<DWORD>(pSet, 12), 2u);
  EXPECT_EQ(zv::ReadAt<WORD>(pSet, 24), 0x3041);
  EXPECT_EQ(fonts.GetHeaderBlock36()[0], 0xAB);
  // The largest values leave the Shift-JIS font out.
  EXPECT_EQ(fonts.GetMaxValue84(), 3);
  EXPECT_EQ(fonts.GetMaxGlyphSetSize(), 16 + 8 + 4 * 95);
  // Past the count, nothing.
  EXPECT_EQ(fonts.GetFontRecord(4), nullptr);
  EXPECT_EQ(fonts.GetFaceName(4), nullptr);
  EXPECT_EQ(fonts.GetPclXlFontName(4), nullptr);
  EXPECT_EQ(fonts.GetGlyphSet(4), nullptr);
  EXPECT_EQ(fonts.GetTypefaceNumber(4), 0);
}

TEST_F(DeviceFontTablesTest, PclXlNamesEndAtSixteenCharactersInsideTheImage) {
  fdf::File file;
  file.glyphSets = {fdf::AsciiGlyphSet()};
  fdf::Font twenty = fdf::Courier();
  twenty.pclXlName = "ABCDEFGHIJKLMNOPQRST";
  fdf::Font sixteen = fdf::Helvetica();  // 16 characters, no terminator in the file
  file.fonts = {twenty, sixteen};
  CDeviceFonts fonts(nullptr);
  Adopt(&fonts, fdf::Build(file));
  ASSERT_EQ(fonts.GetFontCount(), 2u);
  EXPECT_EQ(std::string(fonts.GetPclXlFontName(0)), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(std::string(fonts.GetPclXlFontName(1)), "Helvetica       ");

  // A short name at the very end of the image keeps its own terminator and
  // nothing is written past the image.
  fdf::Placement where;
  Bytes bytes = fdf::Build(file, &where);
  const DWORD nameAt = static_cast<DWORD>(bytes.size());
  bytes.insert(bytes.end(), {'S', 'H', 'O', 'R', 'T', 0, 0, 0});
  const DWORD dp = nameAt - where.records[1];
  std::memcpy(bytes.data() + where.records[1] + 48, &dp, 4);
  CDeviceFonts tail(nullptr);
  Adopt(&tail, bytes);
  ASSERT_EQ(tail.GetFontCount(), 2u);
  EXPECT_EQ(std::string(tail.GetPclXlFontName(1)), "SHORT");
}

TEST_F(DeviceFontTablesTest, RefusedFilesOfferNoFonts) {
  fdf::Placement where;
  const Bytes good = fdf::Build(fdf::DemoFile(), &where);
  std::vector<Bytes> bad(4, good);
  bad[0][12] = 6;  // six glyph sets
  std::memset(bad[1].data() + where.records[2] + 80, 0xFF, 4);  // width table far away
  bad[2].resize(bad[2].size() / 2);
  std::memset(bad[3].data() + 40, 0x7F, 4);  // first record outside
  for (const Bytes& b : bad) {
    CDeviceFonts fonts(nullptr);
    Adopt(&fonts, b);
    EXPECT_EQ(fonts.GetFontCount(), 0u);
    EXPECT_EQ(fonts.GetFontRecord(0), nullptr);
    EXPECT_EQ(fonts.GetIfiMetrics(0), nullptr);
    EXPECT_EQ(fonts.GetPclXlFontName(0), nullptr);
    EXPECT_EQ(fonts.GetHeaderBlock36(), nullptr);
    EXPECT_EQ(fonts.GetMaxValue84(), 0);
    EXPECT_EQ(fonts.GetMaxGlyphSetSize(), 0);
  }
  // The version is not looked at here.
  Bytes version4 = good;
  version4[8] = 4;
  CDeviceFonts fonts(nullptr);
  Adopt(&fonts, version4);
  EXPECT_EQ(fonts.GetFontCount(), 3u);
}

// The printer-data object makes the tables once and keeps them.
TEST_F(DeviceFontsTest, ThePrinterDataObjectKeepsOneTable) {
  CFontsPrinterData pd;
  mdtest::ModelImage image = BuildModel({{u"VqAgfa1.fdf"}});
  pd.UseImage(image);
  std::vector<BYTE> devmode = mdtest::MakeDevMode();
  pd.UseDevMode(devmode);
  pd.UseSetup();
  CDeviceFonts* pFonts = pd.GetDeviceFonts();
  ASSERT_NE(pFonts, nullptr);
  EXPECT_EQ(pd.GetDeviceFonts(), pFonts);
  EXPECT_EQ(pFonts->GetFontCount(), 4u);
}

}  // namespace
