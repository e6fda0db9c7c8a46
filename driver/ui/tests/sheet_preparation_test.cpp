// The routines the sheet runs after it was added: the model-data cache file
// kept in step with the installed model data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "platform/fs.h"
#include "platform/spooler.h"
#include "sheet_test_support.h"
#include "ui/sheet_preparation.h"

namespace {

constexpr char16_t kXmlDriver[] = u"Morvade Sheet Test XML";
constexpr char16_t kXmlPrinter[] = u"Model Cache Printer";

std::filesystem::path CacheFile() {
  WCHAR szFolder[MAX_PATH] = {};
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, reinterpret_cast<HANDLE>(-1),
                             SHGFP_TYPE_CURRENT, szFolder),
            S_OK);
  const std::filesystem::path folder = zv::fs::ToHostPath(std::u16string(szFolder) + u"\\Morvade");
  std::filesystem::create_directories(folder);
  return folder / "ZV-C4535.bin";
}

std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The model's series digit (header +194 bits 5 to 8) and number (+250).
void ModelNumbers(const char16_t* printer, int* pSeries, int* pNumber) {
  CPrinterData pd;
  ASSERT_TRUE(pd.Setup(nullptr, printer, CPrinterData::kPlatformX64, true, true, nullptr, false));
  ModelDataRecord* pHeader = pd.GetModelHeader();
  ASSERT_NE(pHeader, nullptr);
  const ModelHeader header(pHeader);
  *pSeries = static_cast<int>(header.DeviceClassNibble());
  *pNumber = header.ModelNumber();
}

std::u16string DatName(int series, int number) {
  std::string s = "ZVMD1" + std::to_string(series % 10) + (number < 10 ? "0" : "") + std::to_string(number % 100) +
                  "5.DAT";
  return std::u16string(s.begin(), s.end());
}

TEST(WriteModelData, TheCacheFileIsRenewedOnlyForXmlModelDataThatNoLongerMatches) {
  zv::spooler::SetAdministrator(true);
  const std::filesystem::path model = std::filesystem::path(ZV_TEST_MODEL_DIR) / "ZV-C4535.xml";
  const std::filesystem::path upper = std::filesystem::temp_directory_path() / "sheeta-model" / "ZV-C4535.XML";
  std::filesystem::create_directories(upper.parent_path());
  std::filesystem::copy_file(model, upper, std::filesystem::copy_options::overwrite_existing);

  int series = 0, number = 0;
  {
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kXmlDriver, u"VQUC84RE.DLL", u"ZV-C4535.XML", u"VQUU84RE.DLL", {}));
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(kXmlDriver, {upper}));
    ASSERT_TRUE(zvtest::AddBarePrinter(kXmlPrinter, kXmlDriver, u"LPT1:", true));
    ModelNumbers(kXmlPrinter, &series, &number);
  }
  struct Case {
    const char* name;
    const char16_t* dataFile;
    std::u16string dat;  // the DAT dependent file, empty for none
    bool renewed;
  } cases[] = {
      {"lower-case .xml is not XML model data", u"ZV-C4535.xml", DatName(series + 1, number), false},
      {"a DAT name that matches the model", u"ZV-C4535.XML", DatName(series, number), false},
      {"another series", u"ZV-C4535.XML", DatName(series + 1, number), true},
      {"another model number", u"ZV-C4535.XML", DatName(series, number + 1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::u16string> dependents;
    if (!c.dat.empty()) dependents.push_back(c.dat);
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kXmlDriver, u"VQUC84RE.DLL", c.dataFile, u"VQUU84RE.DLL", dependents));
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(kXmlDriver, {upper, model}));
    const std::filesystem::path cache = CacheFile();
    { std::ofstream(cache, std::ios::binary) << "stale"; }
    CPrinterData pd;
    ASSERT_TRUE(pd.Setup(nullptr, kXmlPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    ASSERT_NE(pd.GetModelHeader(), nullptr);
    EXPECT_TRUE(zv::ui::WriteModelData(&pd));
    EXPECT_EQ(Read(cache) != "stale", c.renewed);
  }
  zv::spooler::DeletePrinter(std::u16string_view(kXmlPrinter));
}

TEST(WriteModelData, FailsWithoutDriverInformation) {
  CPrinterData pd;
  EXPECT_FALSE(zv::ui::WriteModelData(&pd));
  EXPECT_FALSE(zv::ui::WriteModelData(nullptr));
}

}  // namespace
