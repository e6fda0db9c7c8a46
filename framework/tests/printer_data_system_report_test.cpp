// The system report: what it says about the computer, the driver, the setup
// record and the current settings.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/system_report.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"

namespace {

using mdtest::ModelImage;
using zv::settings::ScopedSetting;

// A printer-data object whose UI strings the test gives.
class CReportPrinterData : public mdtest::CTestPrinterData {
 public:
  // Looked up at each call, so a test can rename an option between two reports by replacing its
  // entry.
  std::map<UINT, std::u16string> strings;
  // An unknown id or a zero capacity gives 0 and leaves the buffer untouched, so the caller must
  // not read it then. Otherwise the result is the length of the whole string, even if the buffer
  // takes less of it.
  INT GetString(UINT uStringId, LPWSTR pszBuffer, UINT cchBuffer, INT*, BYTE) override {
    auto it = strings.find(uStringId);
    if (it == strings.end() || cchBuffer == 0) return 0;
    zv::StrCopy(pszBuffer, cchBuffer, it->second);
    return static_cast<INT>(it->second.size());
  }
};

// Device options 0 to 2 named by strings 2100 to 2102; sizes, a media type
// and a paper source named by 1100, 1101, 1300 and 1400.
ModelImage ReportModel() {
  // The entries hold string ids, not names. The ids have to agree with the strings given in SetUp,
  // or the report finds no name for an entry.
  ModelImage m;
  m.AddHeader();
  // The name id of a device option is at offset 14, so option 1 gets 2101. The size, media type
  // and paper source entries below have theirs at offset 12.
  for (WORD i = 0; i < 3; ++i)
    m.Put<WORD>(m.Add(MD_SECTION_DEVICE_OPTION, i, MD_DEVICE_OPTION_SIZE) + 14, static_cast<WORD>(2100 + i));
  for (WORD i = 0; i < 2; ++i)
    m.Put<WORD>(m.Add(MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE) + 12, static_cast<WORD>(1100 + i));
  m.Put<WORD>(m.Add(MD_SECTION_MEDIA_TYPE, 0, MD_MEDIA_TYPE_SIZE) + 12, 1300);
  m.Put<WORD>(m.Add(MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE) + 12, 1400);
  return m;
}

// Each test starts with a complete object: strings, setup record, model image and DEVMODE. It then
// changes single inputs and builds the report again.
class SystemReportTest : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    pdtest::PrinterFixture::SetUp();
    pd = std::make_unique<CReportPrinterData>();
    ASSERT_TRUE(pd->Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd->strings = {{2001, u"Version 6.2.1"}, {2100, u"Side Feeder"}, {2101, u"Multi Finisher"},
                   {2102, u"Hard Disk"},     {1100, u"Letter"},      {1101, u"A4"},
                   {1300, u"Plain"},         {1400, u"Tray 1"}};
    pd->UseSetup();
    image = ReportModel();
    pd->UseImage(image);
    // Filled before it is handed over, because this vector ends with SetUp. Tests change settings
    // later through GetDevModeW() or Main().
    std::vector<BYTE> devmode = mdtest::MakeDevMode(9);
    auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
    zv::StrCopy(pDevMode->dmDeviceName, CCHDEVICENAME, u"ZV C4535");
    // Orientation 2 is landscape, and TrueType option 2 is reported as outline, not bitmap.
    pDevMode->dmOrientation = 2;
    pDevMode->dmYResolution = 600;
    pDevMode->dmTTOption = 2;
    pd->UseDevMode(devmode);
  }
  void TearDown() override {
    // These keys are machine-wide and would outlive the test that wrote them, so a later report
    // would show a server or a browser version it did not set. Deleting keys that were never made
    // does no harm, as the result is ignored.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Internet Explorer");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\ProductOptions");
    pd.reset();
    pdtest::PrinterFixture::TearDown();
  }
  static void SetMachineText(const char16_t* key, const char16_t* value, const std::u16string& text) {
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    // The byte count includes the terminator: "ServerNT" has 8 characters and is written as 18
    // bytes.
    RegSetValueExW(hKey, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(hKey);
  }
  // Gives a reference into the object's own private data, so what a test writes is what the next
  // report reads. It may be used only when the DEVMODE has a main block, as the one from SetUp
  // does.
  PDMAIN& Main() { return *reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData()); }

  std::unique_ptr<CReportPrinterData> pd;
  ModelImage image;
};

TEST_F(SystemReportTest, DescribesComputerDriverAndSettings) {
  // The settings are in bytes and the report in units of 1024: 8589934592 / 1024 gives "8388608
  // K", and 1073741824 / 1024 gives "1048576 K".
  ScopedSetting total("TotalPhysicalMemory", "8589934592");
  ScopedSetting avail("AvailablePhysicalMemory", "1073741824");
  ScopedSetting language("SystemLanguage", "0x0407");
  // This value decides both computer fields: with "ServerNT" the report has nServer 1 and
  // nWorkstation 0.
  SetMachineText(u"SYSTEM\\CurrentControlSet\\Control\\ProductOptions", u"ProductType", u"ServerNT");
  SetMachineText(u"SOFTWARE\\Microsoft\\Internet Explorer", u"Version", u"11.0.19041");
  pd->setup.bPdlId = 3;
  pd->setup.dwRasterFlags = 1;
  pd->setup.dwOptionFlags = 0x4;  // RAM disk, no hard disk
  // Bit 2 switches job accounting on. Without it the fixed code below would not show up in the
  // report.
  pd->setup.sAdminFlags.dwFlags = 0x4;
  pd->setup.sAdminFlags.bFixedCode = 1;
  // Bit n stands for device option n: 0x1 installs option 0, the side feeder, and leaves the
  // finisher, option 1, out.
  pd->setup.dwInstalledOptions = 0x1;
  PDMAIN& main = Main();
  // The two indexes select model entries: 0 leads to string 1100, "Letter", for the page size and
  // 1 to string 1101, "A4", for the print size. Different values show that the report keeps the
  // two apart.
  main.Paper.wPaperSizeIdx = 0;
  main.Paper.wDestPaperSizeIdx = 1;
  main.Nup.wPagesPerSheet = 4;
  main.Scale.wScalePercent = 80;
  main.Duplex.wFlags = 1;
  main.Binding.dGutter = 0.25;
  main.Binding.dGutterY = 0.5;
  main.dwFlags = (1u << 2) | (1u << 3) | (1u << 7) | (1u << 17);
  main.Graphics.wFlags = 0x5;
  main.wCopies = 3;

  const SystemReport* r = pd->BuildSystemReport();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::u16string(r->szOsVersion), u"version 10.0 \n");
  // The newline belongs to the text. The service pack line consists of it alone when there is
  // nothing to name, while fields such as the regional setting have none, so each comparison has
  // to be exact.
  EXPECT_EQ(std::u16string(r->szServicePack), u"\n");
  EXPECT_EQ(std::u16string(r->szRegionalSetting), u"German");
  EXPECT_EQ(std::u16string(r->szDriverVersion), u"Version 6.2.1\n");
  EXPECT_EQ(std::u16string(r->szPrinterModel), u"ZV C4535\n");
  EXPECT_EQ(r->nServer, 1);
  EXPECT_EQ(r->nWorkstation, 0);
  EXPECT_EQ(std::u16string(r->szTotalMemory), u"8388608 K");
  EXPECT_EQ(std::u16string(r->szAvailMemory), u"1048576 K");
  EXPECT_EQ(std::u16string(r->szBrowserVersion), u"11.0.19041\n");
  EXPECT_EQ(r->nUserModeDriver, 1);
  EXPECT_EQ(r->nKernelModeDriver, 0);
  EXPECT_EQ(std::u16string(r->szPrintingPort), u"LPT1:");
  EXPECT_EQ(std::u16string(r->szPdlSelection), u"Tpdl");
  EXPECT_EQ(r->dwGdiMode, 1u);
  EXPECT_EQ(r->dwHardDisk, 0u);
  EXPECT_EQ(r->dwRamDisk, 1u);
  EXPECT_EQ(r->dwJobAccounting, 1u);
  EXPECT_EQ(std::u16string(r->szManagementCode), u"Use Specific Code");
  EXPECT_EQ(std::u16string(r->szPageSize), u"Letter\n");
  EXPECT_EQ(std::u16string(r->szPrintSize), u"A4\n");
  EXPECT_EQ(std::u16string(r->szOrientation), u"Landscape");
  EXPECT_EQ(r->dwRotated, 1u);
  EXPECT_EQ(std::u16string(r->szMediaSource), u"Tray 1");
  EXPECT_EQ(std::u16string(r->szMediaType), u"Plain");
  EXPECT_EQ(r->sPagesPerSheet, 4);
  EXPECT_EQ(r->sScaling, 80);
  EXPECT_EQ(r->dwDuplex, 1u);
  EXPECT_EQ(r->dwBooklet, 0u);
  // The gutters are doubles in the main block and floats in the report. The values 0.25 and 0.5
  // are exact in both.
  EXPECT_FLOAT_EQ(r->fGutterLongEdge, 0.25f);
  EXPECT_FLOAT_EQ(r->fGutterShortEdge, 0.5f);
  EXPECT_EQ(r->dwReduceImageToFit, 0u);
  EXPECT_EQ(r->nResolution, 600);
  EXPECT_EQ(r->dwTrueTypeAsOutline, 1u);
  EXPECT_EQ(r->dwTrueTypeAsBitmap, 0u);
  EXPECT_EQ(r->dwTextAsBlack, 1u);
  EXPECT_EQ(r->dwReverseImage, 0u);
  EXPECT_EQ(r->dwMirrorPrinting, 1u);
  EXPECT_EQ(r->sCopies, 3);
  EXPECT_EQ(r->dwCollate, 1u);
  EXPECT_EQ(r->dwReverseOrder, 1u);
  EXPECT_EQ(r->dwWatermark, 0u) << "no watermark block";
  EXPECT_EQ(r->dwPrologueEpilogue, 0u);
  EXPECT_EQ(r->dwSideFeeder, 1u);
  EXPECT_EQ(r->dwMultiFinisher, 0u);
}

// Versions up to 5.2 are given with a product name, those from 6.1 on with the number alone. The
// build number is dropped: "5.1.2600" is shown as 5.1.
TEST_F(SystemReportTest, OperatingSystemNames) {
  struct Case {
    const char* version;
    const char16_t* text;
  };
  const Case cases[] = {
      {"4.0.1381", u"Microsoft Windows NT version 4.0 \n"},
      {"5.0.2195", u"Microsoft Windows 2000 version 5.0 \n"},
      {"5.1.2600", u"Microsoft Windows XP version 5.1 \n"},
      {"5.2.3790", u"Microsoft Windows Server 2003 family version 5.2 \n"},
      {"6.1.7601", u"version 6.1 \n"},
      {"10.0.19045", u"version 10.0 \n"},
  };
  for (const Case& c : cases) {
    ScopedSetting version("OsVersion", c.version);
    // The version is read anew for each report, so one object can serve all rows.
    const SystemReport* r = pd->BuildSystemReport();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::u16string(r->szOsVersion), c.text) << c.version;
  }
}

TEST_F(SystemReportTest, RegionalSettingComparesTheLanguageIdAsText) {
  struct Case {
    const char* language;
    const char16_t* name;
  };
  // The system gives the id in lower case: the row written "041D" never
  // matches.
  const Case cases[] = {{"0x0409", u"English"},   {"0x0419", u"Russion"},  {"0x0401", u"Arabicn"},
                        {"0x0804", u"Chinese (Simplified)"}, {"0x041d", u""}, {"0x0436", u""}};
  // Ids of digits only, such as 0x0409, match whatever the case of letters. 0x041d has a row that
  // is never met and 0x0436 has no name, and both give an empty text, not a default language.
  for (const Case& c : cases) {
    ScopedSetting language("SystemLanguage", c.language);
    const SystemReport* r = pd->BuildSystemReport();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::u16string(r->szRegionalSetting), c.name) << c.language;
  }
}

TEST_F(SystemReportTest, ManagementCodeSettingAndInstalledOptions) {
  struct Case {
    const char* name;
    DWORD adminFlags;
    BYTE fixed, list;
    const char16_t* text;
  };
  // The rows follow the order of the decision. Without bit 2 the text is a single space, whatever
  // else is set. After that a fixed code wins over a code list, bit 4 tells a shown list from a
  // checked one, and bit 24 counts only when there is neither a fixed code nor a list.
  const Case cases[] = {
      {"job accounting off", 0, 1, 1, u" "},
      {"specific code", 0x4, 1, 1, u"Use Specific Code"},
      {"code list shown", 0x4 | 0x10, 0, 1, u"Display Code List"},
      {"code list checked", 0x4, 0, 1, u"Prompt for Code and Validate"},
      {"user name", 0x4 | (1u << 24), 0, 0, u"Validate user name (computer) or prompt for account ID"},
      {"prompt", 0x4, 0, 0, u"Prompt for Code"},
  };
  for (const Case& c : cases) {
    // All three fields are written in every row, so no row depends on the one before.
    pd->setup.sAdminFlags.dwFlags = c.adminFlags;
    pd->setup.sAdminFlags.bFixedCode = c.fixed;
    pd->setup.sAdminFlags.bCodeList = c.list;
    const SystemReport* r = pd->BuildSystemReport();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::u16string(r->szManagementCode), c.text) << c.name;
  }

  struct Options {
    DWORD installed;
    const char16_t* option1Name;  // the name of option 1 in the UI language
    DWORD feeder, finisher;
  };
  // The finisher is recognised by its name in the UI strings and not by its index. With 0x3 both
  // options are installed, but "Finisseur" is not the name looked for, so only the feeder is
  // reported.
  const Options options[] = {
      {0x1, u"Multi Finisher", 1, 0},   // the feeder is, the finisher is not installed
      {0x2, u"Multi Finisher", 0, 1},
      {0x3, u"Finisseur", 1, 0},        // another language: the name does not match
      {0x0, u"Multi Finisher", 0, 0},
  };
  for (const Options& o : options) {
    pd->setup.dwInstalledOptions = o.installed;
    // The new name stays in the map for later rows, which is why each row gives its own.
    pd->strings[2101] = o.option1Name;
    const SystemReport* r = pd->BuildSystemReport();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->dwSideFeeder, o.feeder) << o.installed;
    EXPECT_EQ(r->dwMultiFinisher, o.finisher) << o.installed;
  }
}

TEST_F(SystemReportTest, ModuleBlocksAndRebuilding) {
  const SystemReport* first = pd->BuildSystemReport();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->dwWatermark, 0u);

  // A watermark block with its switch on, a prologue block with it off.
  for (auto [id, size, offset, value] : {std::tuple<WORD, DWORD, DWORD, DWORD>{kBlockIdWatermark, 836, 20, 1},
                                         std::tuple<WORD, DWORD, DWORD, DWORD>{kBlockIdPrologEpilog, 24, 16, 0}}) {
    // All zero except for the header and one switch: offset 20 in the watermark block, offset 16
    // in the prologue block. The same size is used for the buffer and the header field, so the two
    // agree.
    std::vector<BYTE> block(size, 0);
    const PrivateBlockHeader header{kPrivateBlockSignature, id, 0, kPrivateBlockVersion, 0, size};
    // Header and switch are copied as bytes because the buffer is a plain byte vector.
    std::memcpy(block.data(), &header, sizeof(header));
    std::memcpy(block.data() + offset, &value, sizeof(value));
    // The flag is on only while the block is added and is off again before the next report is
    // built.
    pd->SetVerifyingForTest(true);
    ASSERT_TRUE(pd->AddPrivateBlock(reinterpret_cast<PrivateBlockHeader*>(block.data())));
    pd->SetVerifyingForTest(false);
  }
  // Changes the object's current DEVMODE, so "Portrait" in the second report shows that the
  // settings were read again and not taken from the first one.
  pd->GetDevModeW()->dmOrientation = 1;
  const SystemReport* second = pd->BuildSystemReport();
  ASSERT_NE(second, nullptr);
  // The old pointer is only compared here. Its contents are not read after the second call.
  EXPECT_NE(second, first);
  EXPECT_EQ(second->dwWatermark, 1u);
  // A block that is present does not count by itself: its switch is 0, so the report says 0 as it
  // does without a block.
  EXPECT_EQ(second->dwPrologueEpilogue, 0u);
  EXPECT_EQ(std::u16string(second->szOrientation), u"Portrait");
}

TEST_F(SystemReportTest, StopsWithoutMainBlock) {
  // A separate object is used because the one from SetUp already has a DEVMODE with a main block.
  CReportPrinterData bare;
  ASSERT_TRUE(bare.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  bare.UseImage(image);
  // Only the two sizes are filled in. The private area has its full length but holds zeros, so
  // there is no block header in it to find.
  std::vector<BYTE> noMain(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(noMain.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  bare.UseDevMode(noMain);
  // Image and setup record are given as in SetUp, which leaves the missing main block as the
  // reason for the null report.
  bare.UseSetup();
  EXPECT_EQ(bare.BuildSystemReport(), nullptr) << "no pdMain";
}

}  // namespace
