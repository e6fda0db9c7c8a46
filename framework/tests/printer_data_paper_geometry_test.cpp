// The paper a caller chooses through the settings object reaches pdMain's
// source paper geometry (+42 to +61: size and page offsets in tenths of a
// millimetre, printable areas in dots of the model's 600 dpi reference
// resolution) when the DEVMODE is processed, as every DEVMODE handed to a new
// device context is before the rendering core sees it. The rendering core
// takes its page from those words alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "framework/driver_control_api.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/settings/driver_control.h"
#include "platform/spooler.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"
#include "settings_test_support.h"

namespace {

constexpr char16_t kGeometryDriver[] = u"Morvade GE-1 DN";
constexpr char16_t kGeometryPrinter[] = u"Geometry Laser";

// The fixture model's PCL XL values of a paper, in pdMain's order.
struct Paper {
  const char* name;
  INT code;  // DEVMODE paper code
  WORD width, length;
  WORD portOffsetX, portOffsetY, portWidth, portLength;
  WORD landOffsetX, landOffsetY, landWidth, landLength;
};
constexpr Paper kPapers[] = {
    {"Letter", 1, 2159, 2794, 42, 42, 4902, 6402, 42, 42, 6402, 4902},
    {"Legal", 5, 2159, 3556, 42, 42, 4902, 8202, 42, 42, 8202, 4902},
    {"A4", 9, 2100, 2970, 42, 42, 4762, 6817, 42, 42, 6817, 4762},
    {"A3", 8, 2970, 4200, 42, 42, 6817, 9723, 42, 42, 9723, 6817},
};

class PaperGeometryTest : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    pdtest::PrinterFixture::SetUp();
    ASSERT_TRUE(
        zv::spooler::AddPrinterDriver(kGeometryDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL", {}));
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(kGeometryDriver, {mdtest::FixtureModel()}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kGeometryPrinter, kGeometryDriver, u"LPT1:"));
    h_ = settingstest::OpenWithAccess(kGeometryPrinter, PRINTER_ALL_ACCESS);
    ASSERT_NE(h_, nullptr);
    PRINTER_SETUP setup{};  // PCL XL
    setup.dwSize = kPrinterSetupSize;
    setup.dwVersion = kPrinterSetupVersion;
    ASSERT_EQ(SetPrinterDataW(h_, u"Setup", REG_BINARY, reinterpret_cast<BYTE*>(&setup), sizeof(setup)),
              static_cast<DWORD>(ERROR_SUCCESS));
    // The printer's default: Letter at 600 dpi, its geometry not yet filled.
    std::vector<BYTE> stored = mdtest::MakeDevMode(DMPAPER_LETTER);
    auto* pStored = reinterpret_cast<DEVMODEW*>(stored.data());
    pStored->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE | DM_PRINTQUALITY | DM_YRESOLUTION;
    pStored->dmScale = 100;
    pStored->dmPrintQuality = 600;
    pStored->dmYResolution = 600;
    DWORD cb = 0;
    GetPrinterW(h_, 2, nullptr, 0, &cb);
    std::vector<BYTE> info(cb);
    ASSERT_TRUE(GetPrinterW(h_, 2, info.data(), cb, &cb));
    reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode = pStored;
    ASSERT_TRUE(SetPrinterW(h_, 2, info.data(), 0));
  }
  void TearDown() override {
    if (h_) ClosePrinter(h_);
    zv::spooler::DeletePrinter(std::u16string_view(kGeometryPrinter));
    pdtest::PrinterFixture::TearDown();
  }

  // The DEVMODE as a new device context's processing hands it on (the
  // printer's default for an empty input).
  static std::vector<BYTE> Processed(const std::vector<BYTE>& input, bool bConvert) {
    CPrinterData pd;
    EXPECT_TRUE(pd.Setup(nullptr, kGeometryPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    const DEVMODEW* pIn = input.empty() ? pd.GetDevModeW() : reinterpret_cast<const DEVMODEW*>(input.data());
    if (!pIn) return {};
    const std::vector<BYTE> in(reinterpret_cast<const BYTE*>(pIn),
                               reinterpret_cast<const BYTE*>(pIn) + pIn->dmSize + pIn->dmDriverExtra);
    std::vector<BYTE> out(std::max<size_t>(pd.GetDevModeSizeW(), in.size()), 0);
    if (!pd.ProcessDevMode(reinterpret_cast<const DEVMODEW*>(in.data()), static_cast<DWORD>(in.size()),
                           reinterpret_cast<DEVMODEW*>(out.data()), static_cast<DWORD>(out.size()),
                           DM_IN_BUFFER | DM_OUT_BUFFER, bConvert))
      return {};
    return out;
  }
  // Paper (id 1) and print size 0 (the page's) through the settings object.
  void ChoosePaper(std::vector<BYTE>* pDevMode, INT code) {
    CDriverControl* p = CreateDriverControl(h_, reinterpret_cast<DEVMODEW*>(pDevMode->data()), nullptr);
    ASSERT_NE(p, nullptr);
    std::vector<INT> record(256, 0);
    record[0] = code;
    EXPECT_EQ(DriverControl_SetData(p, 1, record.data()), 1);
    record[0] = 0;
    EXPECT_EQ(DriverControl_SetData(p, 2, record.data()), 1);
    DestroyDriverControl(p);
  }
  static void ExpectGeometry(std::vector<BYTE> devmode, const Paper& paper) {
    ASSERT_FALSE(devmode.empty());
    auto* pdm = reinterpret_cast<DEVMODEW*>(devmode.data());
    EXPECT_EQ(pdm->dmPaperSize, paper.code);
    const PDMAIN* pMain = FindMainBlock(pdm);
    ASSERT_NE(pMain, nullptr);
    const WORD expected[10] = {paper.width,       paper.length,      paper.portOffsetX, paper.portOffsetY,
                               paper.portWidth,   paper.portLength,  paper.landOffsetX, paper.landOffsetY,
                               paper.landWidth,   paper.landLength};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(pMain->wSourceGeometry[i], expected[i]) << "pdMain +" << 42 + 2 * i;
  }

  HANDLE h_ = nullptr;
};

TEST_F(PaperGeometryTest, TheDefaultDevModeCarriesTheModelsDefaultPaper) {
  ExpectGeometry(Processed({}, true), kPapers[0]);
}

TEST_F(PaperGeometryTest, ThePaperChosenThroughTheSettingsObjectGivesItsGeometryOnceProcessed) {
  for (const bool bConvert : {false, true}) {
    for (const Paper& paper : kPapers) {
      SCOPED_TRACE(testing::Message() << paper.name << (bConvert ? ", converting" : ""));
      std::vector<BYTE> devmode = Processed({}, true);
      ASSERT_FALSE(devmode.empty());
      ChoosePaper(&devmode, paper.code);
      ExpectGeometry(Processed(devmode, bConvert), paper);
    }
  }
}

}  // namespace
