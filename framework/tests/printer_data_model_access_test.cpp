// The model-data accessors of the printer-data object: the records of the
// current settings, media sizes with the printable area of the PDL in use,
// PDL commands, the bin reassignment, custom paper sizes and the fit scale.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/printer_data.h"
#include "platform/settings.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"

namespace {

using mdtest::CTestPrinterData;
using mdtest::Field;
using mdtest::GetMain;
using mdtest::ModelImage;
using mdtest::PutMain;

// pdMain offsets.
constexpr DWORD kDestGeometry = 22;
constexpr DWORD kSourceGeometry = 42;
constexpr DWORD kSourceIndex = 368;
constexpr DWORD kMediaTypeIndex = 370;
constexpr DWORD kPaperIndex = 372;
constexpr DWORD kPrintIndex = 376;
constexpr DWORD kBinIndex = 404;
constexpr DWORD kQualityIndex = 406;

struct Size {
  WORD id;
  WORD width;
  WORD length;
};
constexpr Size kSizes[] = {{9, 2100, 2970}, {1, 2159, 2794}, {8, 2970, 4200}, {12, 2570, 3640}};  // tenths of a mm

// A model: four media sizes, 20 media types, three paper sources, two
// output bins and resolutions, PDL commands, the per-PDL areas of A4 for
// PDL 0 and 6, and one memory, RAM-disk and command-order record.
ModelImage TestModel(DWORD header190 = 0, DWORD header194 = 0) {
  ModelImage m;
  size_t h = m.AddHeader();
  m.Put<DWORD>(h + 190, header190);
  m.Put<DWORD>(h + 194, header194);
  for (WORD i = 0; i < 4; ++i) {
    size_t at = m.Add(MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE);
    m.Put<WORD>(at + 16, kSizes[i].id);
    m.Put<WORD>(at + 24, kSizes[i].width);
    m.Put<WORD>(at + 26, kSizes[i].length);
    for (WORD k = 0; k < 8; ++k) m.Put<WORD>(at + 28 + 2 * k, static_cast<WORD>(900 + k));
  }
  for (WORD i = 0; i < 20; ++i) m.Put<WORD>(m.Add(MD_SECTION_MEDIA_TYPE, i, MD_MEDIA_TYPE_SIZE) + 14, 256 + i);
  const WORD sources[] = {257, 258, 259};
  for (WORD i = 0; i < 3; ++i) m.Put<WORD>(m.Add(MD_SECTION_PAPER_SOURCE, i, MD_PAPER_SOURCE_SIZE) + 14, sources[i]);
  for (WORD i = 0; i < 2; ++i) m.Put<WORD>(m.Add(MD_SECTION_OUTPUT_BIN, i, MD_OUTPUT_BIN_SIZE) + 14, 300 + i);
  for (WORD i = 0; i < 2; ++i) m.Put<WORD>(m.Add(MD_SECTION_RESOLUTION, i, MD_RESOLUTION_SIZE) + 14, 300 * (i + 1));

  // PDL 0, command type 1: code 4 a number, code 5 a text, code 6 a text
  // whose offset lies outside the record.
  const char text[] = "TRAY5";
  const DWORD length = MD_PDL_COMMAND_SIZE + 3 * 8 + sizeof(text);
  size_t c = m.Add(MD_SECTION_PDL_COMMAND, 0, length);
  m.Put<WORD>(c + 12, 0);
  m.Put<WORD>(c + 14, 1);
  m.Put<WORD>(c + 16, 3);
  const DWORD textAt = MD_PDL_COMMAND_SIZE + 3 * 8;
  const DWORD entries[3][2] = {{4, 2}, {5, 0x80000000u | textAt}, {6, 0x80000000u | 5000}};
  for (int i = 0; i < 3; ++i) {
    m.Put<DWORD>(c + 18 + 8 * i, entries[i][0]);
    m.Put<DWORD>(c + 22 + 8 * i, entries[i][1]);
  }
  m.PutBytes(c + textAt, text, sizeof(text));

  m.Put<WORD>(m.Add(MD_SECTION_COMMAND_ORDER, 0, MD_VALUE_LIST_SIZE) + 12, 0);
  size_t mem = m.Add(MD_SECTION_MEMORY, 0, MD_VALUE_LIST_SIZE + 2);
  m.Put<WORD>(mem + 12, 1);
  m.Put<WORD>(mem + 14, 512);
  // Per-PDL areas of A4: PDL 0 and PDL 6.
  const WORD pdls[] = {0, 6};
  for (WORD i = 0; i < 2; ++i) {
    size_t at = m.Add(MD_SECTION_MEDIA_SIZE_PDL, i, MD_MEDIA_SIZE_PDL_SIZE);
    m.Put<WORD>(at + 12, pdls[i]);
    m.Put<WORD>(at + 14, 9);
    for (WORD k = 0; k < 8; ++k) m.Put<WORD>(at + 16 + 2 * k, static_cast<WORD>(100 * (i + 1) + k));
  }
  size_t ram = m.Add(MD_SECTION_RAMDISK, 0, MD_VALUE_LIST_SIZE + 2);
  m.Put<WORD>(ram + 12, 1);
  return m;
}

class ModelAccessTest : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    pdtest::PrinterFixture::SetUp();
    ASSERT_TRUE(pd.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd.UseSetup();
    image = TestModel();
    pd.UseImage(image);
    pd.UseDevMode(mdtest::MakeDevMode());
  }
  CTestPrinterData pd;
  ModelImage image;
};

TEST_F(ModelAccessTest, CurrentRecordsFollowTheIndexesOfPdMain) {
  struct Case {
    DWORD offset;
    ModelDataRecord* (CPrinterData::*get)();
    WORD index;
    WORD id;
  };
  const Case cases[] = {{kMediaTypeIndex, &CPrinterData::GetCurrentMediaTypeRecord, 5, 261},
                        {kSourceIndex, &CPrinterData::GetCurrentSourceRecord, 2, 259},
                        {kBinIndex, &CPrinterData::GetCurrentOutputBinRecord, 1, 301},
                        {kQualityIndex, &CPrinterData::GetCurrentQualityRecord, 1, 600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    const ModelDataRecord* pFirst = (pd.*c.get)();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->wIndex, 0);
    PutMain<WORD>(pd, c.offset, c.index);
    const ModelDataRecord* pRecord = (pd.*c.get)();
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(Field<WORD>(pRecord, 14), c.id);
    PutMain<WORD>(pd, c.offset, 99);  // no such record
    EXPECT_EQ((pd.*c.get)(), nullptr);
  }
  EXPECT_EQ(pd.GetMemoryRecord()->wSection, MD_SECTION_MEMORY);
  EXPECT_EQ(pd.GetRamDiskRecord()->wSection, MD_SECTION_RAMDISK);
  EXPECT_EQ(pd.GetSection14Record()->wSection, MD_SECTION_COMMAND_ORDER);

  CTestPrinterData noDevMode;
  noDevMode.UseImage(image);
  EXPECT_EQ(noDevMode.GetCurrentMediaTypeRecord(), nullptr);
  EXPECT_NE(noDevMode.GetModelHeader(), nullptr);
}

TEST_F(ModelAccessTest, RecordsAreTakenAgainFromNewModelData) {
  EXPECT_EQ(Field<DWORD>(pd.GetModelHeader(), 194), 0u);
  // New model data whose header lies elsewhere in its image.
  ModelImage other;
  other.Add(MD_SECTION_DEVICE_OPTION, 0, MD_DEVICE_OPTION_SIZE);
  other.Put<DWORD>(other.AddHeader() + 194, 0x5);
  pd.UseImage(other);
  const ModelDataRecord* pNew = pd.GetModelHeader();
  ASSERT_NE(pNew, nullptr);
  EXPECT_EQ(pNew->wSection, MD_SECTION_HEADER);
  EXPECT_EQ(Field<DWORD>(pNew, 194), 0x5u);
}

TEST_F(ModelAccessTest, MediaTypesHiddenBySetupAreNotFound) {
  EXPECT_EQ(Field<WORD>(pd.FindMediaTypeRecord(256 + 15), 14), 256 + 15);
  pd.setup.sAdminFlags.dwFlags |= 0x2;  // the last eight are hidden: 12 of 20 are searched
  EXPECT_NE(pd.FindMediaTypeRecord(256 + 11), nullptr);
  EXPECT_EQ(pd.FindMediaTypeRecord(256 + 12), nullptr);
  EXPECT_EQ(pd.FindMediaTypeRecord(999), nullptr);
}

TEST_F(ModelAccessTest, PdlCommandsGiveNumbersAndTexts) {
  DWORD number = 0;
  char text[256] = "unchanged";
  EXPECT_EQ(pd.GetPdlCommand(0, 1, 4, &number, text), 1);
  EXPECT_EQ(number, 2u);
  EXPECT_EQ(pd.GetPdlCommand(0, 1, 5, &number, text), 2);
  EXPECT_STREQ(text, "TRAY5");
  EXPECT_EQ(pd.GetPdlCommand(0, 1, 5, nullptr, nullptr), 2);
  EXPECT_EQ(pd.GetPdlCommand(0, 1, 6, &number, text), 0) << "a text outside its record is no command";
  EXPECT_EQ(pd.GetPdlCommand(0, 1, 7, &number, text), 0);
  EXPECT_EQ(pd.GetPdlCommand(3, 1, 4, &number, text), 0);
}

TEST_F(ModelAccessTest, ReassignedSourceFollowsBinReassign) {
  EXPECT_EQ(pd.GetReassignedSource(7), -1) << "no reassignment table";

  // Entry 1 carries source 7: the answer is the id of paper source 1.
  const WORD table[] = {0, 3, 1, 7};
  ASSERT_TRUE(pd.SetPrinterRegData("BinReassign", REG_BINARY, table, sizeof(table)));
  EXPECT_EQ(pd.GetReassignedSource(7), 258);
  EXPECT_EQ(pd.GetReassignedSource(3), 257);
  EXPECT_EQ(pd.GetReassignedSource(9), 9) << "an id no tray carries stays";

  // Group-3 models with the reassignment flag know source 1 as 14.
  ModelImage special = TestModel(1u << 27, 3);
  pd.UseImage(special);
  EXPECT_EQ(pd.GetReassignedSource(1), 1);
  const WORD table14[] = {0, 14, 0, 2};
  ASSERT_TRUE(pd.SetPrinterRegData("BinReassign", REG_BINARY, table14, sizeof(table14)));
  EXPECT_EQ(pd.GetReassignedSource(1), 257);
}

TEST_F(ModelAccessTest, DestinationMediaSizeCarriesThePrintableAreaOfThePdl) {
  PutMain<WORD>(pd, kPrintIndex, 0);  // A4
  const ModelDataRecord* pA4 = pd.GetDestMediaSize();
  ASSERT_NE(pA4, nullptr);
  EXPECT_EQ(Field<WORD>(pA4, 16), 9);
  EXPECT_EQ(Field<WORD>(pA4, 28), 100) << "PDL 0's area replaces the record's";
  EXPECT_EQ(Field<WORD>(pA4, 42), 107);
  EXPECT_EQ(GetMain<WORD>(pd, kDestGeometry), 2100);
  EXPECT_EQ(GetMain<WORD>(pd, kDestGeometry + 4), 100);  // record +28
  const ModelDataRecord* pModelA4 = pd.GetMDRecord(MD_SECTION_MEDIA_SIZE, 0);
  EXPECT_EQ(Field<WORD>(pModelA4, 28), 900) << "the model data itself is left as it is";

  // PDL 6 applies to PCL XL with its own print area on models that ask.
  ModelImage pdl6 = TestModel();
  pdl6.Put<DWORD>(198, 0x80000000u);
  pd.UseImage(pdl6);
  pd.setup.wPclXlOptions = 0x10;
  EXPECT_EQ(Field<WORD>(pd.GetDestMediaSize(), 28), 200);
  pd.setup.bPdlId = 3;  // no area for PDL 3: the record's own
  EXPECT_EQ(Field<WORD>(pd.GetDestMediaSize(), 28), 900);

  PutMain<WORD>(pd, kPrintIndex, 1);
  EXPECT_EQ(Field<WORD>(pd.GetDestMediaSize(), 16), 1);
  EXPECT_EQ(GetMain<WORD>(pd, kDestGeometry), 2159);
}

TEST_F(ModelAccessTest, UserDefinedPaperWithoutSizeBecomesA4OrLetter) {
  struct Case {
    WORD language;
    SHORT width;
    SHORT length;
  };
  const Case cases[] = {{1031, 2100, 2970}, {1033, 2159, 2794}, {4105, 2159, 2794}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    pd.wLanguage = c.language;
    auto devmode = mdtest::MakeDevMode(256);
    pd.UseDevMode(devmode);
    pd.GetDestMediaSize();
    EXPECT_EQ(pd.GetDevModeW()->dmPaperWidth, c.width);
    EXPECT_EQ(pd.GetDevModeW()->dmPaperLength, c.length);
  }
}

TEST(ModelAccessAppTest, TheShellsUserDefinedPaperIsIgnored) {
  zv::settings::ScopedSetting host("HostImage", "C:\\Windows\\explorer.exe");
  CTestPrinterData pd;
  pd.UseSetup();
  ModelImage image = TestModel();
  pd.UseImage(image);
  pd.UseDevMode(mdtest::MakeDevMode(256));
  pd.GetDevModeW()->dmPaperWidth = 1000;
  pd.GetDevModeW()->dmPaperLength = 1500;
  // The size in the DEVMODE is not taken: the listed record of the index is.
  const ModelDataRecord* pRecord = pd.GetDestMediaSize();
  ASSERT_NE(pRecord, nullptr);
  EXPECT_EQ(Field<WORD>(pRecord, 16), 9);
  EXPECT_EQ(pd.GetDevModeW()->dmPaperWidth, 1000);
}

TEST_F(ModelAccessTest, SourceMediaSizeFollowsTheDevModePaper) {
  struct Case {
    SHORT paper;
    BYTE pdl;
    WORD index;  // pdMain +372 afterwards
    SHORT paperAfter;
  };
  const Case cases[] = {
      {1, 0, 1, 1},          // Letter is record 1
      {8, 0, 2, 8},          // A3
      {545, 0, 4 + 4, 545},  // custom size 4: the model's 4 sizes plus 4
      {545, 7, 0, 9},        // PDF takes no custom size: A4
      {600, 0, 4 + 59, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paper);
    pd.setup.bPdlId = c.pdl;
    pd.UseDevMode(mdtest::MakeDevMode(c.paper));
    const ModelDataRecord* pRecord = pd.GetSourceMediaSize();
    EXPECT_EQ(GetMain<WORD>(pd, kPaperIndex), c.index);
    EXPECT_EQ(pd.GetDevModeW()->dmPaperSize, c.paperAfter);
    if (c.index < 4) {
      ASSERT_NE(pRecord, nullptr);
      EXPECT_EQ(Field<WORD>(pRecord, 16), static_cast<WORD>(c.paperAfter));
      EXPECT_EQ(GetMain<WORD>(pd, kSourceGeometry), kSizes[c.index].width);
    }
  }
}

TEST_F(ModelAccessTest, FindPaperSizeIndexByPaperId) {
  EXPECT_EQ(pd.FindPaperSizeIndex(8), 2);
  EXPECT_EQ(pd.FindPaperSizeIndex(1), 1);
  EXPECT_EQ(pd.FindPaperSizeIndex(77), 0);
  // The lookup under it tells "none" from the first record.
  EXPECT_EQ(CPrinterData::FindPaperRecordIndex(&pd, 8), 2);
  EXPECT_EQ(CPrinterData::FindPaperRecordIndex(&pd, 77), -1);
  EXPECT_EQ(CPrinterData::FindPaperRecordIndex(nullptr, 8), -1);
}

// A custom size record of "JtCPSData".
std::vector<BYTE> CustomSizes(std::initializer_list<std::array<DWORD, 3>> sizes) {
  std::vector<BYTE> data;
  for (const auto& s : sizes) {
    BYTE record[48] = {};
    std::memcpy(record + 32, &s[0], 4);
    std::memcpy(record + 36, &s[1], 4);
    std::memcpy(record + 40, &s[2], 4);
    data.insert(data.end(), record, record + 48);
  }
  return data;
}

TEST_F(ModelAccessTest, CustomPaperSizesAreReadFromPrinterData) {
  BYTE record[48] = {};
  EXPECT_FALSE(pd.ReadCustomPaperSize(0, record)) << "no custom sizes";
  std::vector<BYTE> data = CustomSizes({{100, 200, 1}, {850, 1100, 0}});
  const DWORD count = 2;
  ASSERT_TRUE(pd.SetPrinterRegData("JtCPSCount", REG_DWORD, &count, 4));
  ASSERT_TRUE(pd.SetPrinterRegData("JtCPSData", REG_BINARY, data.data(), static_cast<DWORD>(data.size())));
  ASSERT_TRUE(pd.ReadCustomPaperSize(1, record));
  EXPECT_EQ(Field<DWORD>(record, 32), 850u);
  EXPECT_FALSE(pd.ReadCustomPaperSize(2, record));

  // A count larger than the data: the missing record reads as zeros.
  const DWORD more = 5;
  ASSERT_TRUE(pd.SetPrinterRegData("JtCPSCount", REG_DWORD, &more, 4));
  std::memset(record, 0xAB, sizeof(record));
  ASSERT_TRUE(pd.ReadCustomPaperSize(4, record));
  EXPECT_EQ(Field<DWORD>(record, 32), 0u);
}

TEST_F(ModelAccessTest, FitScaleBetweenSizes) {
  DWORD w = 1, h = 1;
  // Paper A4 (210 x 297) to A3 (297 x 420), paper sizes compared.
  PutMain<WORD>(pd, kPaperIndex, 0);
  EXPECT_EQ(pd.ComputeFitScale(2, &w, &h, true), 141u);
  EXPECT_EQ(w, 141u);
  EXPECT_EQ(h, 141u);
  // Landscape takes the swapped sizes.
  pd.GetDevModeW()->dmOrientation = 2;
  EXPECT_EQ(pd.ComputeFitScale(1, &w, &h, true), 94u);  // 2794/2970 and 2159/2100
  EXPECT_EQ(w, 94u);
  EXPECT_EQ(h, 102u);
  pd.GetDevModeW()->dmOrientation = 1;

  // A custom paper of 8500 x 11000 thousandths of an inch (unit 0) is 2159 x
  // 2794 tenths of a millimetre: Letter.
  std::vector<BYTE> data = CustomSizes({{8500, 11000, 0}});
  const DWORD count = 1;
  ASSERT_TRUE(pd.SetPrinterRegData("JtCPSCount", REG_DWORD, &count, 4));
  ASSERT_TRUE(pd.SetPrinterRegData("JtCPSData", REG_BINARY, data.data(), static_cast<DWORD>(data.size())));
  PutMain<WORD>(pd, kPaperIndex, 4);                      // custom size 0
  EXPECT_EQ(pd.ComputeFitScale(1, &w, &h, false), 100u);  // to Letter
  EXPECT_EQ(w, 100u);
  EXPECT_EQ(h, 100u);
  EXPECT_EQ(pd.ComputeFitScale(0, &w, &h, false), 97u);  // to A4: 2100 / 2159 and 2970 / 2794
  EXPECT_EQ(w, 97u);
  EXPECT_EQ(h, 106u);

  // Without pdMain nothing is computed.
  CTestPrinterData bare;
  EXPECT_EQ(bare.ComputeFitScale(1, &w, &h, false), 0u);
  EXPECT_EQ(w, 0u);
}

}  // namespace
