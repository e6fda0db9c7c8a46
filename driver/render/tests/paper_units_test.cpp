// One paper size through every computation that meets its units: the media
// record of the printer data, the fit-to-page scale, the duplex policy and the
// PDEV's device description, on the realistic model ZV C4535 (PCL XL, 600
// dpi, reference resolution 600).
//
// Units (checked against the model file, not the code):
//   paper sizes and margins in tenths of a millimetre, printable sizes in
//   dots at 600 dpi, stored custom sizes in the unit of their entry (0:
//   thousandths of an inch, other values: tenths of a millimetre), the
//   model's limits of sizes printed on both sides in hundredths of an inch
//   ("5.83 x 8.27 - 11.69 x 17 in": 148.1 x 210.1 mm to 296.9 x 431.8 mm).
//
// Hand-computed values (x 600 / 254 rounded; PCL XL margin 4.2 mm):
//   A4      2100 x 2970: paper 4961 x 7016 dots, printable 4762 x 6817 (the
//           model's), 201.6 x 288.6 mm -> 202 x 289 mm;
//   Letter  2159 x 2794: paper 5100 x 6600, printable 4902 x 6402,
//           207.5 x 271.0 mm -> 208 x 271;
//   card    100 x 148.5 mm = 1000 x 1485 tenths = 3937 x 5846 thousandths of an
//           inch (back: 999.998 -> 1000, 1484.9 -> 1485): paper 2362 x 3508,
//           printable less 200 dots for PCL XL 2162 x 3308, 91.5 x 140.0 mm
//           -> 92 x 140; fit to A4 2100 / 1000 = 210 %, 2970 / 1485 = 200 %;
//           100 mm is below the 148.1 mm minimum width: never both sides;
//   A4 as a custom or user-defined size: paper 4961 x 7016, printable
//           4761 x 6816 (less 200), 201.55 x 288.54 mm -> 202 x 289; A4 in
//           thousandths of an inch 8268 x 11693 (back: 2100.07 -> 2100,
//           2970.02 -> 2970); within the limits of both sides;
//   fit Letter -> A4 (printable areas) 4762 / 4902 = 97 %, 6817 / 6402 = 106 %.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../../framework/tests/printer_data_model_test_support.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/spooler.h"
#include "platform/winddi.h"
#include "render/printer.h"

namespace {

constexpr char16_t kDriver[] = u"Morvade C4535 Units";
constexpr char16_t kPrinter[] = u"Units Printer";
constexpr WORD kLetterIndex = 0;
constexpr WORD kA4Index = 4;
constexpr SHORT kPaperUser = 256;
constexpr SHORT kPaperCustom0 = 541;
constexpr DWORD kPolicyDuplex = 1u << 6;

struct Record {
  WORD width, length, margin, printWidth, printLength;
};
struct Fit {
  DWORD width, length;
};
struct Gdi {
  ULONG horzRes, vertRes, horzMm, vertMm;
  LONG physWidth, physLength;
};
struct Case {
  const char* name;
  SHORT paper;                        // the document's paper code
  SHORT userWidth, userLength;        // dmPaperWidth / dmPaperLength (256 and custom codes)
  DWORD storedW, storedL, storedUnit;  // the stored custom size 0, when the paper is custom
  Record record;                      // the print size's media record
  Fit fit;                            // to A4
  bool bothSides;
  Gdi gdi;
};

class PaperUnitsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"C4535.XML", u"VQUU84RE.DLL", {}));
    std::filesystem::copy_file(mdtest::FixtureModel(), mdtest::HostOf(mdtest::DriverFolder()) / "C4535.XML",
                               std::filesystem::copy_options::overwrite_existing);
  }
  static void TearDownTestSuite() { zv::spooler::DeletePrinterDriver(kDriver); }
  void SetUp() override {
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kPrinter, &hPrinter, &defaults));
    setup.dwSize = kPrinterSetupSize;
    setup.dwVersion = kPrinterSetupVersion;
    setup.bPdlId = 0;  // PCL XL
    ASSERT_EQ(SetPrinterDataW(hPrinter, kPrinterSetupValueNameW, REG_BINARY, reinterpret_cast<const BYTE*>(&setup),
                              sizeof(setup)),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  void TearDown() override {
    for (DHPDEV dhpdev : pdevs) CNtKernel::DrvDisablePDEV(dhpdev);
    if (hPrinter) ClosePrinter(hPrinter);
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
  }

  // A printer-data object on the printer with the case's document.
  void Start(mdtest::CTestPrinterData& pd, const Case& c) {
    ASSERT_TRUE(pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd.UseSetup();
    pd.setup = setup;
    std::vector<BYTE> devmode = mdtest::MakeDevMode(c.paper);
    auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
    pDevMode->dmPrintQuality = 600;
    pDevMode->dmYResolution = 600;
    pDevMode->dmScale = 100;
    pDevMode->dmPaperWidth = c.userWidth;
    pDevMode->dmPaperLength = c.userLength;
    PDMAIN* pMain = reinterpret_cast<PDMAIN*>(devmode.data() + kDevModeWPublicSize);
    pMain->Nup.wPagesPerSheet = 1;
    pd.UseDevMode(devmode);
    const DWORD count = c.storedUnit != kNoStoredSize ? 1 : 0;
    BYTE entry[48] = {};
    std::memcpy(entry + 32, &c.storedW, 4);
    std::memcpy(entry + 36, &c.storedL, 4);
    std::memcpy(entry + 40, &c.storedUnit, 4);
    ASSERT_TRUE(pd.SetPrinterRegData("JtCPSCount", REG_DWORD, &count, 4));
    ASSERT_TRUE(pd.SetPrinterRegData("JtCPSData", REG_BINARY, entry, sizeof(entry)));
    ASSERT_NE(pd.GetModelHeader(), nullptr) << "the model file compiles";
    modelSizes = static_cast<WORD>(pd.GetMDRecordCount(MD_SECTION_MEDIA_SIZE));
    ASSERT_GT(modelSizes, kA4Index);
  }
  static PDMAIN& Main(CPrinterData& pd) { return *reinterpret_cast<PDMAIN*>(pd.GetMainPrivateData()); }
  // The index of the case's paper among the model's sizes and the custom ones.
  WORD IndexOf(const Case& c) const {
    if (c.paper == 9) return kA4Index;
    if (c.paper == 1) return kLetterIndex;
    return modelSizes;  // custom size 0; the user-defined paper needs none
  }

  static constexpr DWORD kNoStoredSize = 0xFFFFFFFFu;
  HANDLE hPrinter = nullptr;
  WORD modelSizes = 0;  // media-size records of the model
  alignas(8) PRINTER_SETUP setup{};
  std::vector<DHPDEV> pdevs;
  zv::clock::ScopedManualClock clock_;
};

TEST_F(PaperUnitsTest, OneSizeInEveryUnitThroughRecordFitDuplexAndPdev) {
  constexpr DWORD kNone = kNoStoredSize;
  constexpr Record kCardRecord{1000, 1485, 42, 2162, 3308};
  constexpr Gdi kCardGdi{2162, 3308, 92, 140, 2362, 3508};
  constexpr Record kA4CustomRecord{2100, 2970, 42, 4761, 6816};
  constexpr Gdi kA4CustomGdi{4761, 6816, 202, 289, 4961, 7016};
  const Case cases[] = {
      {"A4", 9, 0, 0, 0, 0, kNone, {2100, 2970, 42, 4762, 6817}, {100, 100}, true,
       {4762, 6817, 202, 289, 4961, 7016}},
      {"Letter", 1, 0, 0, 0, 0, kNone, {2159, 2794, 42, 4902, 6402}, {97, 106}, true,
       {4902, 6402, 208, 271, 5100, 6600}},
      {"card, thousandths of an inch", kPaperCustom0, 1000, 1485, 3937, 5846, 0, kCardRecord, {210, 200}, false,
       kCardGdi},
      {"card, unit 1 (tenths of a millimetre)", kPaperCustom0, 1000, 1485, 1000, 1485, 1, kCardRecord, {210, 200},
       false, kCardGdi},
      {"card, tenths of a millimetre", kPaperCustom0, 1000, 1485, 1000, 1485, 2, kCardRecord, {210, 200}, false,
       kCardGdi},
      {"A4 stored in thousandths of an inch", kPaperCustom0, 2100, 2970, 8268, 11693, 0, kA4CustomRecord, {100, 100},
       true, kA4CustomGdi},
      {"A4 stored with unit 1", kPaperCustom0, 2100, 2970, 2100, 2970, 1, kA4CustomRecord, {100, 100}, true,
       kA4CustomGdi},
      {"A4 stored in tenths of a millimetre", kPaperCustom0, 2100, 2970, 2100, 2970, 2, kA4CustomRecord, {100, 100},
       true, kA4CustomGdi},
      {"user-defined A4", kPaperUser, 2100, 2970, 0, 0, kNone, kA4CustomRecord, {100, 100}, true, kA4CustomGdi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mdtest::CTestPrinterData pd;
    Start(pd, c);
    const WORD wIndex = IndexOf(c);

    // The print size's media record: a stored custom size is read from its
    // entry, in the entry's unit.
    Main(pd).Paper.wDestPaperSizeIdx = wIndex;
    const ModelDataRecord* pDest = pd.GetDestMediaSize();
    ASSERT_NE(pDest, nullptr);
    EXPECT_EQ(mdtest::Field<WORD>(pDest, 24), c.record.width);
    EXPECT_EQ(mdtest::Field<WORD>(pDest, 26), c.record.length);
    EXPECT_EQ(mdtest::Field<WORD>(pDest, 28), c.record.margin);
    EXPECT_EQ(mdtest::Field<WORD>(pDest, 32), c.record.printWidth);
    EXPECT_EQ(mdtest::Field<WORD>(pDest, 34), c.record.printLength);

    // Fit to A4: from the paper (the stored entry for a custom size).
    Main(pd).Paper.wPaperSizeIdx = wIndex;
    DWORD w = 0, h = 0;
    EXPECT_EQ(pd.ComputeFitScale(kA4Index, &w, &h, false), std::min(c.fit.width, c.fit.length));
    EXPECT_EQ(w, c.fit.width);
    EXPECT_EQ(h, c.fit.length);

    // Both sides, with and without a duplex policy. The custom print size
    // echoes the stored entry in pdMain.
    for (const bool bPolicy : {false, true}) {
      SCOPED_TRACE(bPolicy ? "duplex policy" : "no policy");
      PDMAIN& main = Main(pd);
      main.Paper.wDestPaperSizeIdx = wIndex;
      main.DestCustomPaper.dwWidth = c.storedW;
      main.DestCustomPaper.dwLength = c.storedL;
      main.DestCustomPaper.dwUnit = c.storedUnit == kNone ? 2 : c.storedUnit;
      main.Vqpm.dwPolicyFlags = bPolicy ? kPolicyDuplex : 0;
      main.Duplex.wFlags = bPolicy ? 0 : 0x9;  // the policy turns duplex on; without it the user did
      pd.GetDevModeW()->dmDuplex = bPolicy ? 1 : 2;
      pd.ApplyDuplexPolicy(pd.GetDevModeW());
      EXPECT_EQ(pd.GetDevModeW()->dmDuplex, c.bothSides ? 2 : 1);
      EXPECT_EQ(Main(pd).Duplex.wFlags & 0x9, c.bothSides ? 0x9 : 0);
    }

    // The PDEV of the document's paper: pdMain's source geometry as the
    // printer data leaves it.
    ASSERT_NE(pd.GetSourceMediaSize(), nullptr);
    const DEVMODEW* pDevMode = pd.GetDevModeW();
    std::vector<BYTE> devmode(reinterpret_cast<const BYTE*>(pDevMode),
                              reinterpret_cast<const BYTE*>(pDevMode) + pDevMode->dmSize + pDevMode->dmDriverExtra);
    GDIINFO gdi{};
    DEVINFO dev{};
    DHPDEV dhpdev = CNtKernel::DrvEnablePDEV(reinterpret_cast<DEVMODEW*>(devmode.data()), const_cast<LPWSTR>(kPrinter),
                                             0, nullptr, sizeof(gdi), reinterpret_cast<ULONG*>(&gdi), sizeof(dev), &dev,
                                             nullptr, nullptr, hPrinter);
    ASSERT_NE(dhpdev, nullptr);
    pdevs.push_back(dhpdev);
    EXPECT_EQ(gdi.ulHorzRes, c.gdi.horzRes);
    EXPECT_EQ(gdi.ulVertRes, c.gdi.vertRes);
    EXPECT_EQ(gdi.ulHorzSize, c.gdi.horzMm);
    EXPECT_EQ(gdi.ulVertSize, c.gdi.vertMm);
    EXPECT_EQ(gdi.szlPhysSize.cx, c.gdi.physWidth);
    EXPECT_EQ(gdi.szlPhysSize.cy, c.gdi.physLength);
    EXPECT_EQ(gdi.ptlPhysOffset.x, 99);  // 4.2 mm
    EXPECT_EQ(gdi.ptlPhysOffset.y, 99);
  }
}

}  // namespace
