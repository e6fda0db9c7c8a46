// Loading the printer's model data: compiled model files, model text files,
// XML model files through the shared cache, damaged files, the universal
// model file and reloading in place.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/modeldata/model_cache.h"
#include "framework/printer_data.h"
#include "framework/universal_driver.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "printer_data_model_test_support.h"

namespace {

using mdtest::CompiledModelFile;
using mdtest::DriverFolder;
using mdtest::Field;
using mdtest::HostOf;
using mdtest::ModelImage;
using mdtest::WriteFile;

constexpr char16_t kDriver[] = u"Morvade MD-1 DN";
constexpr char16_t kPrinter[] = u"Model Printer";

// A model of a header (with its default indexes) and n media types.
ModelImage SmallModel(WORD mediaTypes, WORD defaultMediaType = 1) {
  // Tests tell models apart by the number of media types and by the default media type at offset
  // 24. Two calls with the same count give images of equal size, whatever the default is.
  ModelImage m;
  const size_t h = m.AddHeader();
  m.Put<WORD>(h + 22, 3);  // media size
  m.Put<WORD>(h + 24, defaultMediaType);
  m.Put<WORD>(h + 26, 2);  // paper source
  m.Put<DWORD>(h + 190, 0x1);
  // This bit comes back as bStapler, and the 45 below as dwPrintRate, when the defaults are read
  // from the header.
  m.Put<DWORD>(h + 198, 1u << 23);
  m.Put<WORD>(h + 228, 45);
  // Indexes run from 0 without a gap and the record bodies stay zero, so SmallModel(3) holds media
  // types 0, 1 and 2.
  for (WORD i = 0; i < mediaTypes; ++i) m.Add(MD_SECTION_MEDIA_TYPE, i, MD_MEDIA_TYPE_SIZE);
  return m;
}

// A test calls Install, writes the model file it wants into the driver folder and then binds a
// CPrinterData by calling SetUp(pd). That overload takes an argument, so gtest does not run it on
// its own. An ASSERT that fails in Install or SetUp(pd) leaves only that helper; the test body
// goes on.
class ModelLoadTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The printer goes before the driver it refers to.
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    zv::spooler::DeletePrinterDriver(kDriver);
  }
  // Installs the driver with the data file and adds the printer.
  void Install(const std::u16string& dataFile, const std::vector<std::u16string>& dependentFiles = {}) {
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"ZVDRV.DLL", dataFile, u"ZVUI.DLL", dependentFiles));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
    // The contents are no real library. What counts is that the file exists and has a time, which
    // the model text test moves forward to force a compile.
    WriteFile(DriverFolder() + u"ZVDRV.DLL", "driver");
  }
  void SetUp(CPrinterData& pd) {
    ASSERT_TRUE(pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  }
};

TEST_F(ModelLoadTest, XmlModelIsCompiledOnceAndThenReadFromItsCache) {
  Install(u"C4535.XML");
  const std::u16string model = DriverFolder() + u"C4535.XML";
  // This test leaves an edited copy behind at its end, and copy_file fails on an existing target
  // without the overwrite option.
  std::filesystem::copy_file(mdtest::FixtureModel(), HostOf(DriverFolder()) / "C4535.XML",
                             std::filesystem::copy_options::overwrite_existing);

  INT nSizes = 0;
  {
    CPrinterData pd;
    SetUp(pd);
    // There is no LoadModelData call before this, so the lookup has to come ahead of the question
    // whether the data came from the cache.
    const ModelDataRecord* pHeader = pd.GetModelHeader();
    ASSERT_NE(pHeader, nullptr) << "the first record lookup loads the model data";
    EXPECT_FALSE(pd.WasModelDataFromCache());
    nSizes = pd.GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
    EXPECT_GT(nSizes, 0);
    const CPrinterData::ModelDefaults& d = pd.GetModelDefaults();
    EXPECT_EQ(d.sDestMediaSize, static_cast<SHORT>(Field<WORD>(pHeader, 22)));
    // One header word, at offset 22, sets both the destination and the source size.
    EXPECT_EQ(d.sSourceMediaSize, d.sDestMediaSize);
    EXPECT_EQ(d.sQuality, static_cast<SHORT>(Field<WORD>(pHeader, 30)));
    EXPECT_EQ(d.bColorDevice, (Field<DWORD>(pHeader, 190) & 1) != 0);
  }
  std::u16string folder;
  ASSERT_TRUE(GetModelCacheFolder(&folder));
  EXPECT_TRUE(std::filesystem::exists(HostOf(folder + u"\\" + GetModelCacheFileName(model.c_str()))));

  {
    CPrinterData pd;
    SetUp(pd);
    EXPECT_TRUE(pd.LoadModelData());
    EXPECT_TRUE(pd.WasModelDataFromCache());
    EXPECT_EQ(pd.GetMDRecordCount(MD_SECTION_MEDIA_SIZE), nSizes);
  }

  {
    // The cache file of a model file on its own.
    CPrinterData pd;
    // This object is bound to no printer: the cache file is found from the model path alone.
    EXPECT_TRUE(pd.ReadModelDataFile(model.c_str()));
    EXPECT_EQ(pd.GetMDRecordCount(MD_SECTION_MEDIA_SIZE), nSizes);
    EXPECT_TRUE(pd.WriteModelDataFile(model.c_str()));
    EXPECT_FALSE(pd.ReadModelDataFile((DriverFolder() + u"NONE.XML").c_str()));
    CPrinterData empty;
    EXPECT_FALSE(empty.WriteModelDataFile(model.c_str())) << "no model data, no cache";
  }

  // A changed model file is compiled again: the cache belongs to the file
  // it was made from.
  std::string xml = mdtest::ReadHostFile(HostOf(model));
  // An XML comment leaves the model's elements as they were, so a cache miss below comes from the
  // change to the file and not from different model data.
  WriteFile(model, xml + "<!-- edited -->\n");
  CPrinterData pd;
  SetUp(pd);
  EXPECT_TRUE(pd.LoadModelData());
  EXPECT_FALSE(pd.WasModelDataFromCache());
}

TEST_F(ModelLoadTest, CompiledModelFilesAndTheirFallback) {
  struct Case {
    const char* name;
    bool langLine;         // the file starts with "*Lang"
    const char16_t* file;  // the file that exists, or null
    bool loads;
  };
  const Case cases[] = {
      {"records from byte 16", false, u"M1.MDX", true},
      {"records from byte 48", true, u"M1.MDX", true},
      {"the MDF file stands in", false, u"M1.MDF", true},
      {"no file", false, nullptr, false},
  };
  // The driver names M1.MDX in every case, so the case that writes M1.MDF loads only through the
  // fallback.
  Install(u"M1.MDX");
  ModelImage image = SmallModel(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A file left by the case before would be found in this one, so both names are cleared first.
    std::filesystem::remove(HostOf(DriverFolder() + u"M1.MDX"));
    std::filesystem::remove(HostOf(DriverFolder() + u"M1.MDF"));
    // Without the language line the records follow 16 zero bytes. With it they start at 32 + 16 =
    // 48, because CompiledModelFile pads the line to 32 bytes.
    if (c.file) WriteFile(DriverFolder() + c.file, CompiledModelFile(image.Bytes(), c.langLine));
    CPrinterData pd;
    SetUp(pd);
    EXPECT_EQ(pd.LoadModelData(), c.loads);
    // Asking for a count after a failed load gives 0.
    EXPECT_EQ(pd.GetMDRecordCount(MD_SECTION_MEDIA_TYPE), c.loads ? 3 : 0);
    if (c.loads) {
      EXPECT_EQ(pd.GetModelDefaults().sMediaType, 1);
      EXPECT_EQ(pd.GetModelDefaults().sPaperSource, 2);
      EXPECT_EQ(pd.GetModelDefaults().dwPrintRate, 45u);
      EXPECT_TRUE(pd.GetModelDefaults().bStapler);
    }
  }
}

TEST_F(ModelLoadTest, TheLastRecordOfATypeWithIndexZeroIsTheFirstOfItsSection) {
  Install(u"M2.MDX");
  ModelImage image = SmallModel(0);
  // Add has grown the image by the time Put writes, so the returned offset is valid. Both records
  // carry index 0; the 9 marks the first and the 1 marks the second.
  image.Put<WORD>(image.Add(MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE) + 16, 9);
  image.Put<WORD>(image.Add(MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE) + 16, 1);
  WriteFile(DriverFolder() + u"M2.MDX", CompiledModelFile(image.Bytes()));
  CPrinterData pd;
  SetUp(pd);
  // The later record wins: 1 is read, not 9.
  EXPECT_EQ(Field<WORD>(pd.GetMDRecord(MD_SECTION_MEDIA_SIZE, 0), 16), 1);
}

TEST_F(ModelLoadTest, ADamagedRecordFailsTheLoadAndKeepsTheRecordsBeforeIt) {
  struct Case {
    const char* name;
    DWORD length;
    DWORD tag;
  };
  const Case cases[] = {
      {"length 0", 0, MD_SIGNATURE}, {"another tag", 28, 0x12345678}, {"past the end", 4000, MD_SIGNATURE}};
  Install(u"M3.MDX");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelImage image = SmallModel(2);
    // The damage goes into the last record, so the header and media types 0 and 1 in front of it
    // are what has to survive.
    const size_t bad = image.Add(MD_SECTION_MEDIA_TYPE, 2, MD_MEDIA_TYPE_SIZE);
    // A record opens with a section WORD and an index WORD, which puts its length at byte 4 and
    // its tag at byte 8.
    image.Put<DWORD>(bad + 4, c.length);
    image.Put<DWORD>(bad + 8, c.tag);
    WriteFile(DriverFolder() + u"M3.MDX", CompiledModelFile(image.Bytes()));
    CPrinterData pd;
    SetUp(pd);
    EXPECT_FALSE(pd.LoadModelData());
    EXPECT_NE(pd.GetModelHeader(), nullptr);
    EXPECT_EQ(pd.GetMDRecordCount(MD_SECTION_MEDIA_TYPE), 2);
    // The records kept count as loaded model data: a sound file now is not
    // read until the model data is loaded again.
    ModelImage sound = SmallModel(5);
    WriteFile(DriverFolder() + u"M3.MDX", CompiledModelFile(sound.Bytes()));
    EXPECT_EQ(pd.GetMDRecordCount(MD_SECTION_MEDIA_TYPE), 2);
    // An explicit load starts over instead of adding to the records kept: the count is 5, not 2 +
    // 5.
    EXPECT_TRUE(pd.LoadModelData());
    EXPECT_EQ(pd.GetMDRecordCount(MD_SECTION_MEDIA_TYPE), 5);
  }
}

// A model text file (UTF-16 with its byte-order mark).
std::string ModelText(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : zv::Utf8ToUtf16(text)) {
    // The low byte goes first to match the FF FE mark: '[' becomes 5B 00.
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

void Touch(const std::filesystem::path& path, int secondsLater) {
  // The step is counted from the file's own time, not from the clock, so the result does not
  // depend on how fast the test runs.
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(secondsLater));
}

TEST_F(ModelLoadTest, ModelTextIsCompiledWhenItOrTheDriverChanges) {
  Install(u"M4.MDS");
  const std::u16string text = DriverFolder() + u"M4.MDS";
  const std::u16string compiled = DriverFolder() + u"M4.MDx";
  WriteFile(text, ModelText("[MEM_SIZE]\r\nSize0 = 64\r\nSize1 = 128\r\n"));
  // A new object for each call makes the value come from a new load, not from data already held.
  auto firstMemory = [&]() {
    CPrinterData pd;
    SetUp(pd);
    EXPECT_TRUE(pd.LoadModelData());
    EXPECT_EQ(pd.GetModelHeader(), nullptr) << "a model without a header loads";
    EXPECT_EQ(pd.GetModelDefaults().dwPrintRate, 0u);
    return Field<WORD>(pd.GetMemoryRecord(), 14);
  };
  EXPECT_EQ(firstMemory(), 64);
  ASSERT_TRUE(std::filesystem::exists(HostOf(compiled)));

  // Unchanged sources: the compiled file is read as it is.
  std::string bytes = mdtest::ReadHostFile(HostOf(compiled));
  // The file ends in two WORDs, 64 and 128, stored as 40 00 80 00. Four bytes from the end is
  // therefore the low byte of the first value.
  const size_t at = bytes.size() - 4;  // the first memory value
  ASSERT_EQ(static_cast<BYTE>(bytes[at]), 64);
  // The patched value tells the two paths apart: 65 can only come from the compiled file, while
  // compiling the text gives 64.
  bytes[at] = 65;
  std::filesystem::path host = HostOf(compiled);
  // Writing gives the file a new time. Putting the old one back leaves the contents as the only
  // difference.
  auto stamp = std::filesystem::last_write_time(host);
  WriteFile(compiled, bytes);
  std::filesystem::last_write_time(host, stamp);
  EXPECT_EQ(firstMemory(), 65);

  Touch(HostOf(text), 5);
  EXPECT_EQ(firstMemory(), 64) << "a newer text file is compiled";
  // The compile has replaced the file, so its bytes are read again. The offset still holds because
  // the text has the same two values.
  bytes = mdtest::ReadHostFile(host);
  bytes[at] = 66;
  // This time the file's own time is not put back, and the patched 66 is still read: a new time on
  // the compiled file alone does not bring a compile.
  WriteFile(compiled, bytes);
  EXPECT_EQ(firstMemory(), 66) << "the compiled file keeps its stamps";
  Touch(HostOf(DriverFolder() + u"ZVDRV.DLL"), 5);
  EXPECT_EQ(firstMemory(), 64) << "a newer driver file compiles again";
}

TEST_F(ModelLoadTest, ReloadKeepsRecordPointersReadable) {
  Install(u"M5.MDX");
  const std::u16string file = DriverFolder() + u"M5.MDX";
  WriteFile(file, CompiledModelFile(SmallModel(2, 1).Bytes()));
  CPrinterData pd;
  SetUp(pd);
  const ModelDataRecord* pHeader = pd.GetModelHeader();
  ASSERT_NE(pHeader, nullptr);

  // Fresh data of the same size goes where the old data was.
  WriteFile(file, CompiledModelFile(SmallModel(2, 7).Bytes()));
  // The two images differ in one word and not in size, so the pointer taken before the reload
  // stays the current header and now shows 7 instead of 1.
  EXPECT_TRUE(pd.ReloadModelData());
  EXPECT_EQ(pd.GetModelHeader(), pHeader);
  EXPECT_EQ(Field<WORD>(pHeader, 24), 7);
  EXPECT_EQ(pd.GetModelDefaults().sMediaType, 7);

  // Larger fresh data: the old memory stays readable.
  WriteFile(file, CompiledModelFile(SmallModel(40, 9).Bytes()));
  EXPECT_TRUE(pd.ReloadModelData());
  // A pointer from before a growing reload reads the old values: 7 here, while the current header
  // says 9. Callers that need fresh data must look the record up again.
  EXPECT_EQ(Field<WORD>(pHeader, 24), 7);
  EXPECT_EQ(Field<WORD>(pd.GetModelHeader(), 24), 9);

  std::filesystem::remove(HostOf(file));
  // A failed reload drops the records, so the count below is 0, yet the old header can still be
  // read.
  EXPECT_FALSE(pd.ReloadModelData());
  EXPECT_EQ(pd.GetMDRecordCount(MD_SECTION_MEDIA_TYPE), 0);
  EXPECT_EQ(Field<WORD>(pHeader, 24), 7);
}

TEST(ModelLoadWithoutPrinterTest, NoDriverNoModelData) {
  CPrinterData pd;
  EXPECT_FALSE(pd.LoadModelData());
  EXPECT_EQ(pd.GetModelHeader(), nullptr);
}

// The universal driver's model file comes from the work folder only.
TEST_F(ModelLoadTest, UniversalModelFileIsReadFromTheWorkFolder) {
  Install(u"VQUPD10.MDX");
  CPrinterData setup;
  SetUp(setup);
  const DWORD one = 1;
  ASSERT_TRUE(setup.SetPrinterRegData("UniversalDriverInstalled", REG_DWORD, &one, 4));
  const std::u16string elsewhere = u"C:\\Elsewhere\\ZVC2.MDX";
  // The size is in bytes and includes the terminator: 21 characters give (21 + 1) * 2 = 44.
  ASSERT_TRUE(setup.SetPrinterRegData("UniversalMDXFile", REG_SZ, elsewhere.c_str(),
                                      static_cast<DWORD>((elsewhere.size() + 1) * 2)));
  // The folder must exist before WriteFile, which can resolve a new file only through its folder.
  std::filesystem::create_directories(HostOf(u"C:\\") / "Elsewhere");
  WriteFile(elsewhere, CompiledModelFile(SmallModel(11).Bytes()));
  // The counts show which file was read: 11 for the stored path, 10 for the driver folder and 12
  // for the work folder. No load below gives 11.
  WriteFile(DriverFolder() + u"VQUPD10.MDX", CompiledModelFile(SmallModel(10).Bytes()));

  std::u16string work;
  ASSERT_TRUE(GetUniversalWorkFolder(&work));
  {
    // Not in the work folder: the default model file of the driver folder.
    CPrinterData pd;
    SetUp(pd);
    EXPECT_TRUE(pd.LoadModelData());
    EXPECT_EQ(pd.GetMDRecordCount(MD_SECTION_MEDIA_TYPE), 10);
    EXPECT_FALSE(std::filesystem::exists(HostOf(work) / "ZVC2.MDX")) << "the probe file is removed";
  }
  // Only the file name of the stored path matters for the lookup; its folder is ignored.
  WriteFile(work + u"ZVC2.MDX", CompiledModelFile(SmallModel(12).Bytes()));
  CPrinterData pd;
  SetUp(pd);
  EXPECT_TRUE(pd.LoadModelData());
  EXPECT_EQ(pd.GetMDRecordCount(MD_SECTION_MEDIA_TYPE), 12);
  EXPECT_EQ(std::u16string(pd.GetUniversalModelPath()), elsewhere) << "the stored value names the file";
  // TearDown does not touch the work folder, and a file left there would make the first block of a
  // later run read 12 media types instead of 10.
  std::filesystem::remove(HostOf(work + u"ZVC2.MDX"));
}

}  // namespace
