// Model tables, the language list and localised strings of the settings
// object, on a printer whose driver carries the test resource modules.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/driver_control_api.h"
#include "framework/modeldata/record.h"
#include "framework/settings/driver_control.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "printer_data_model_test_support.h"
#include "settings_test_support.h"

namespace {

constexpr char16_t kTablesDriver[] = u"Morvade TB-1 DN";
constexpr char16_t kTablesPrinter[] = u"Tables Laser";
constexpr char16_t kBareDriver[] = u"Morvade TB-2 DN";
constexpr char16_t kBarePrinter[] = u"Bare Laser";

class ModelTables : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    pdtest::PrinterFixture::SetUp();
    zv::settings::Set("UserLanguage", "1033");
    const std::filesystem::path model = mdtest::FixtureModel();
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kTablesDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL",
                                              {u"VQRc60_ENU.dll", u"VQEM60_ENU.dll"}));
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(
        kTablesDriver, {model, ZV_FW_UIRESMODULE_PATH, ZV_FW_OEMRESMODULE_PATH}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kTablesPrinter, kTablesDriver, u"LPT1:"));
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kBareDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL", {}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kBarePrinter, kBareDriver, u"LPT1:"));
    for (const char16_t* printer : {kTablesPrinter, kBarePrinter}) {
      HANDLE h = settingstest::OpenWithAccess(printer, PRINTER_ALL_ACCESS);
      ASSERT_NE(h, nullptr);
      PRINTER_SETUP setup{};
      setup.dwSize = kPrinterSetupSize;
      setup.dwVersion = kPrinterSetupVersion;
      EXPECT_EQ(SetPrinterDataW(h, u"Setup", REG_BINARY, reinterpret_cast<BYTE*>(&setup), sizeof(setup)),
                static_cast<DWORD>(ERROR_SUCCESS));
      ClosePrinter(h);
    }
  }
  void TearDown() override {
    for (CDriverControl* p : opened_) DestroyDriverControl(p);
    for (HANDLE h : handles_) ClosePrinter(h);
    zv::spooler::DeletePrinter(std::u16string_view(kTablesPrinter));
    zv::spooler::DeletePrinter(std::u16string_view(kBarePrinter));
    zv::settings::Clear("UserLanguage");
    zv::settings::Clear("InstalledLocales");
    pdtest::PrinterFixture::TearDown();
  }
  CDriverControl* Open(const char16_t* printer = kTablesPrinter) {
    HANDLE h = settingstest::OpenWithAccess(printer, PRINTER_ALL_ACCESS);
    EXPECT_NE(h, nullptr);
    handles_.push_back(h);
    devModes_.push_back(mdtest::MakeDevMode(DMPAPER_A4));
    CDriverControl* p = CreateDriverControl(h, reinterpret_cast<DEVMODEW*>(devModes_.back().data()), nullptr);
    EXPECT_NE(p, nullptr);
    if (p) opened_.push_back(p);
    return p;
  }
  static BYTE* Header(CDriverControl* p) {
    return const_cast<BYTE*>(reinterpret_cast<const BYTE*>(p->GetModelData()->GetMDBase()));
  }
  static void SetBit(CDriverControl* p, DWORD offset, int bit) {
    DWORD w;
    std::memcpy(&w, Header(p) + offset, 4);
    w |= 1u << bit;
    std::memcpy(Header(p) + offset, &w, 4);
  }
  // GetData(1008) in a language; the text, or "<false>".
  static std::u16string Text(CDriverControl* p, WORD language, WORD id) {
    std::vector<BYTE> record(12 + 2 * 100, 0);
    std::memcpy(&record[0], &language, 2);
    std::memcpy(&record[4], &id, 2);
    const DWORD capacity = 100;
    std::memcpy(&record[8], &capacity, 4);
    if (p->GetData(1008, record.data()) != 1) return u"<false>";
    return std::u16string(reinterpret_cast<const char16_t*>(record.data() + 12));
  }

  std::vector<CDriverControl*> opened_;
  std::vector<HANDLE> handles_;
  std::vector<std::vector<BYTE>> devModes_;
};

TEST_F(ModelTables, EachTableIsTheModels) {
  CDriverControl* p = Open();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->GetSetup(), nullptr);
  const CMDXData* pModel = p->GetModelData();
  ASSERT_NE(pModel, nullptr);
  INT slot[4] = {};

  const INT nSizes = pModel->GetMediaSizeCount();
  ASSERT_GT(nSizes, 0);
  EXPECT_EQ(p->GetData(1001, slot), nSizes);
  EXPECT_EQ(slot[0], nSizes);
  std::vector<MediaSizeEntry> sizes(static_cast<size_t>(nSizes) + 1);
  std::vector<BYTE> got(sizeof(MediaSizeEntry) * (nSizes + 1), 0xEE);
  ASSERT_EQ(p->GetData(1002, got.data()), 1);
  pModel->GetMediaSizeTable(sizes.data());
  EXPECT_EQ(std::memcmp(got.data(), sizes.data(), sizeof(MediaSizeEntry) * nSizes), 0);
  EXPECT_EQ(got[sizeof(MediaSizeEntry) * nSizes], 0xEE) << "nothing past the table";
  // Width and length of the first size in millimetres from its record.
  const ModelDataRecord* pFirst = pModel->GetMediaSize(0);
  ASSERT_NE(pFirst, nullptr);
  float width;
  std::memcpy(&width, got.data() + 4, 4);
  EXPECT_FLOAT_EQ(width, ReadMDField<WORD>(pFirst, 24) / 10.0f);

  std::vector<MediaSizeEntryEx> sizesExt(static_cast<size_t>(nSizes));
  std::vector<BYTE> gotExt(sizeof(MediaSizeEntryEx) * nSizes);
  ASSERT_EQ(p->GetData(1010, gotExt.data()), 1);
  pModel->GetMediaSizeTableExt(sizesExt.data());
  EXPECT_EQ(std::memcmp(gotExt.data(), sizesExt.data(), gotExt.size()), 0);

  const INT nBins = pModel->GetOutputBinCount();
  EXPECT_EQ(p->GetData(1003, slot), nBins);
  std::vector<OutputBinEntry> bins(static_cast<size_t>(nBins));
  std::vector<OutputBinEntryEx> binsExt(static_cast<size_t>(nBins));
  ASSERT_EQ(p->GetData(1004, bins.data()), 1);
  ASSERT_EQ(p->GetData(1009, binsExt.data()), 1);
  std::vector<OutputBinEntry> modelBins(static_cast<size_t>(nBins));
  pModel->GetOutputBinTable(modelBins.data());
  EXPECT_EQ(std::memcmp(bins.data(), modelBins.data(), sizeof(OutputBinEntry) * nBins), 0);

  const INT nSources = pModel->GetPaperSourceCount();
  EXPECT_EQ(p->GetData(1012, slot), nSources);
  std::vector<PaperSourceEntry> sources(static_cast<size_t>(nSources)), modelSources(static_cast<size_t>(nSources));
  ASSERT_EQ(p->GetData(1013, sources.data()), 1);
  pModel->GetPaperSourceTable(modelSources.data());
  EXPECT_EQ(std::memcmp(sources.data(), modelSources.data(), sizeof(PaperSourceEntry) * nSources), 0);

  EXPECT_EQ(p->GetData(1006, slot), 438);
  std::vector<BYTE> header(438);
  ASSERT_EQ(p->GetData(1007, header.data()), 1);
  EXPECT_EQ(std::memcmp(header.data(), pModel->GetMDBase(), 438), 0);

  p->GetMainBlock()->wPdlId = 3;
  p->GetSetup()->dwRasterFlags |= 1;
  ASSERT_EQ(p->GetData(1005, slot), 1);
  EXPECT_EQ(slot[0], 3);
  EXPECT_EQ(slot[1], 1);

  EXPECT_EQ(p->GetData(1002, nullptr), 0);
}

TEST_F(ModelTables, LocalisedStringsByLanguage) {
  CDriverControl* p = Open();
  ASSERT_NE(p, nullptr);
  const struct {
    WORD language;
    WORD id;
    const char16_t* text;
  } cases[] = {
      {1036, 1001, u"Bonjour é"},      {1036, 1001, u"Bonjour é"},     {2070, 1001, u"Olá Portugal"},
      {1046, 1001, u"Olá Brasil"},     {1027, 1001, u"Hello"},         {0xFFFE, 1001, u"Hello"},
      {0xFFFF, 1001, u"Hello"},        {1033, 9999, u"<false>"},
  };
  for (auto c : cases) EXPECT_EQ(Text(p, c.language, c.id), c.text) << c.language << " " << c.id;

  p->SetLastError("Mark", 77);
  EXPECT_EQ(Text(p, 1033, 9999), u"<false>");
  EXPECT_EQ(p->GetLastErrorCode(), 77u) << "a missing string records nothing";

  // The setup record's own language for 0xFFFE.
  p->GetSetup()->bUserSetChange = 1;
  p->GetSetup()->dwUserLangID = 1036;
  EXPECT_EQ(Text(p, 0xFFFE, 1001), u"Bonjour é");
}

TEST_F(ModelTables, OemTablesAndStringTwentyOneAsFifty) {
  CDriverControl* p = Open();
  ASSERT_NE(p, nullptr);
  SetBit(p, 190, 27);
  SetBit(p, 210, 15);
  EXPECT_EQ(Text(p, 1033, 1001), u"OEM Hello");
  EXPECT_EQ(Text(p, 1033, 21), u"OEM LeanPrint");
  EXPECT_EQ(Text(p, 1033, 1003), u"Version 60999 of 1001") << "not in the OEM table: the main table";
}

TEST_F(ModelTables, ResourceModuleMissing) {
  CDriverControl* p = Open(kBarePrinter);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->LoadResourceDlls());
  EXPECT_EQ(p->GetLastErrorCode(), 124u);
  EXPECT_EQ(Text(p, 1033, 1001), u"<false>");
  EXPECT_STREQ(p->GetLastCallName(), "GetLocalizedString");
  EXPECT_EQ(p->GetLastErrorCode(), 106u);
}

TEST_F(ModelTables, LanguageListOfInstalledLocales) {
  zv::settings::Set("InstalledLocales", "1049,2070,1036,1033,0x0407,1045");
  CDriverControl* p = Open();
  ASSERT_NE(p, nullptr);
  INT record[1 + 2 * 25] = {};
  EXPECT_EQ(p->GetData(1014, record), 0);
  EXPECT_EQ(p->GetLastErrorCode(), 4u);
  EXPECT_EQ(record[0], 5) << "Russian has no name string";
  record[0] = 4;
  EXPECT_EQ(p->GetData(1014, record), 0);
  record[0] = 25;
  ASSERT_EQ(p->GetData(1014, record), 1);
  const INT expected[] = {5, 1033, 711, 1031, 712, 1036, 713, 2070, 739, 1045, 723};
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(record[i], expected[i]) << i;
}

}  // namespace
