// Bringing the resolution of the current DEVMODEs into line with the model's
// resolution list and the quality table of the default PDL.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "printer_data_model_test_support.h"

namespace {

using mdtest::GetMain;
using mdtest::ModelImage;

// Builds a small model image, loads it into a test printer-data object with a setup record and two
// DEVMODEs, and calls SyncDevModeResolution. Each table case then reads back both DEVMODE forms
// and private fields at fixed offsets, so the wide and single-byte copies must end with the same
// resolution. A second test covers further inputs for which the call returns false: no DEVMODE, no
// model, and a DEVMODE that ends before its resolution fields.
struct Resolution {
  WORD x;
  WORD y;
};

// The PDL quality record of the test model (section 19, PDL 0).
struct PdlQuality {
  // At most eight codes fit: they start at record offset 16, two bytes apart, and a ninth would
  // land on offset 32, where modeFlags goes.
  std::vector<WORD> codes;
  WORD modeFlags;    // bits 0 to 2: modes 0 to 2 offered
  WORD modeCodes[3];
};

// The position in this list becomes the record index, so index 0 is 600 dpi, 1 is 300 and 2 is
// 1200. The expected index values in the cases depend on this order.
const std::vector<Resolution> kResolutions = {{600, 600}, {300, 300}, {1200, 1200}};

ModelImage MakeModel(WORD defaultIndex, WORD mediumIndex, const PdlQuality& quality) {
  ModelImage m;
  const size_t h = m.AddHeader();
  m.Put<WORD>(h + 30, defaultIndex);
  m.Put<WORD>(h + 34, mediumIndex);
  m.Put<WORD>(h + 36, 1);
  m.Put<WORD>(h + 38, 1);
  for (size_t i = 0; i < kResolutions.size(); ++i) {
    const size_t at = m.Add(MD_SECTION_RESOLUTION, static_cast<WORD>(i), MD_RESOLUTION_SIZE);
    m.Put<WORD>(at + 14, kResolutions[i].x);
    m.Put<WORD>(at + 16, kResolutions[i].y);
  }
  const size_t q = m.Add(MD_SECTION_PDL_QUALITY, 0, MD_PDL_QUALITY_SIZE);
  m.Put<WORD>(q + 12, 0);
  m.Put<WORD>(q + 14, static_cast<WORD>(quality.codes.size()));
  for (size_t i = 0; i < quality.codes.size(); ++i) m.Put<WORD>(q + 16 + 2 * i, quality.codes[i]);
  m.Put<WORD>(q + 32, quality.modeFlags);
  for (int i = 0; i < 3; ++i) m.Put<WORD>(q + 38 + 2 * i, quality.modeCodes[i]);
  return m;
}

class CResolutionPd : public mdtest::CTestPrinterData {
 public:
  bool bNoSetup = false;
  // Returning null is how a case runs without a setup record. The sync is then expected to fail,
  // put 300 x 300 into both DEVMODEs and leave the stored index alone.
  PRINTER_SETUP* GetPrinterSetup() override { return bNoSetup ? nullptr : CTestPrinterData::GetPrinterSetup(); }
};

TEST(ResolutionSyncTest, DevModesPdMainAndQualityModeAgreeWithTheModel) {
  // All three modes are offered, and codes 1 and 3 belong to modes 1 and 2. At 600 x 600 dpi a
  // DEVMODE in mode 2 is therefore expected to move to mode 1, whose code is 1.
  const PdlQuality k1And3{{1, 3}, 0b111, {0, 1, 3}};
  // Code 3 is listed, but the offered modes 0 and 1 carry codes 0 and 2. A 300 dpi request then
  // expects mode 3 with 300 as the custom dpi.
  const PdlQuality kNo300Mode{{3}, 0b011, {0, 2, 2}};
  struct Case {
    const char* name;
    SHORT q;
    SHORT y;
    BYTE pdl;
    WORD defaultIndex;
    WORD mediumIndex;
    PdlQuality quality;
    LONG mode;         // quality mode before
    bool noSetup;
    // Expected.
    bool result;
    SHORT outQ;
    SHORT outY;
    WORD index;        // pdMain +406
    LONG outMode;      // -2: not looked at
    DWORD customDpi;   // pdMain +536
  };
  const Case cases[] = {
      {"DMRES_MEDIUM takes the model's medium index", -3, 0, 0, 0, 1, k1And3, 1, false, true, 300, 300, 1, 1, 0},
      {"another symbolic value takes the default index", -4, 600, 0, 2, 1, k1And3, 1, false, true, 1200, 1200, 2, 1,
       0},
      {"a fitting mode stays (code 1 stands for 600 dpi)", 600, 600, 0, 0, 1, k1And3, 1, false, true, 600, 600, 0, 1,
       0},
      {"a mode that does not fit is replaced", 600, 600, 0, 0, 1, k1And3, 2, false, true, 600, 600, 0, 1, 0},
      {"a listed x with another y takes the record's y", 600, 300, 0, 0, 1, k1And3, 2, false, true, 600, 600, 0, 2,
       0},
      {"PCL5c caps at 600 dpi but pdMain keeps the 1200 record", 1200, 1200, 1, 0, 1, k1And3, 1, false, true, 600,
       600, 2, -2, 0},
      {"a code no mode offers: custom mode", 300, 300, 0, 0, 1, kNo300Mode, 0, false, true, 300, 300, 1, 3, 300},
      {"PDF prints at 600 dpi", 300, 300, 7, 0, 1, k1And3, 1, false, true, 600, 600, 1, -2, 0},
      {"an unknown resolution takes the default record", 720, 720, 0, 0, 1, k1And3, 1, false, true, 600, 600, 0, 1,
       0},
      {"no record at the default index", -4, 0, 0, 9, 1, k1And3, 1, false, false, 300, 300, 9, 1, 0},
      {"no setup record", 600, 600, 0, 0, 1, k1And3, 1, true, false, 300, 300, 5, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CResolutionPd pd;
    ModelImage model = MakeModel(c.defaultIndex, c.mediumIndex, c.quality);
    pd.UseImage(model);
    pd.UseSetup();
    pd.setup.bPdlId = c.pdl;
    pd.bNoSetup = c.noSetup;

    std::vector<BYTE> wide = mdtest::MakeDevMode();
    auto* pW = reinterpret_cast<DEVMODEW*>(wide.data());
    pW->dmPrintQuality = c.q;
    pW->dmYResolution = c.y;
    // The argument's type sets how many bytes are written, hence WORD{5} below: a plain 5 is an
    // int and would also overwrite offsets 408 and 409.
    auto put = [&wide](size_t offset, auto value) {
      std::memcpy(wide.data() + kDevModeWPublicSize + offset, &value, sizeof(value));
    };
    // No record has index 5, so a 5 found afterwards shows that the sync stored no index, as the
    // case without a setup record expects.
    put(406, WORD{5});
    // Both low bits start set; the case with PDL 7 expects bit 0 cleared, the others expect no
    // change.
    put(528, DWORD{0x3});
    put(540, LONG{c.mode});
    pd.UseDevMode(wide);
    // The single-byte form with the same settings.
    std::vector<BYTE> ansi(kDevModeASize, 0);
    auto* pA = reinterpret_cast<DEVMODEA*>(ansi.data());
    pA->dmSize = kDevModeAPublicSize;
    pA->dmDriverExtra = kPrivateAreaSize;
    pA->dmPrintQuality = c.q;
    pA->dmYResolution = c.y;
    // Copied after the puts, so that both forms start with the same private values.
    std::memcpy(ansi.data() + kDevModeAPublicSize, wide.data() + kDevModeWPublicSize, kPrivateAreaSize);
    ASSERT_TRUE(pd.SetCurrentDevModeAForTest(ansi.data(), ansi.size()));

    EXPECT_EQ(pd.SyncDevModeResolution(), c.result);
    const DEVMODEW* pDm = pd.GetDevModeW();
    const DEVMODEA* pDa = pd.GetDevModeA();
    ASSERT_NE(pDm, nullptr);
    ASSERT_NE(pDa, nullptr);
    EXPECT_EQ(pDm->dmPrintQuality, c.outQ);
    EXPECT_EQ(pDm->dmYResolution, c.outY);
    EXPECT_EQ(pDa->dmPrintQuality, c.outQ);
    EXPECT_EQ(pDa->dmYResolution, c.outY);
    EXPECT_EQ(GetMain<WORD>(pd, 406), c.index);
    if (c.outMode != -2) {
      EXPECT_EQ(GetMain<LONG>(pd, 540), c.outMode);
    }
    EXPECT_EQ(GetMain<DWORD>(pd, 536), c.customDpi);
    EXPECT_EQ(GetMain<DWORD>(pd, 528), c.pdl == 7 ? 0x2u : 0x3u);
  }
}

TEST(ResolutionSyncTest, WithoutDevModeOrModelNothingIsInAgreement) {
  CResolutionPd empty;
  EXPECT_FALSE(empty.SyncDevModeResolution());

  // A DEVMODE without a model: 300 x 300 dpi so that sizes stay defined.
  CResolutionPd noModel;
  std::vector<BYTE> wide = mdtest::MakeDevMode();
  reinterpret_cast<DEVMODEW*>(wide.data())->dmPrintQuality = 1200;
  noModel.UseDevMode(wide);
  EXPECT_FALSE(noModel.SyncDevModeResolution());
  EXPECT_EQ(noModel.GetDevModeW()->dmPrintQuality, 300);
  EXPECT_EQ(noModel.GetDevModeW()->dmYResolution, 300);

  // A public part too short for the resolution fields is left alone.
  CResolutionPd shortPublic;
  // In the Windows layout 72 bytes end just before dmFields, so dmPrintQuality at offset 90 and
  // dmYResolution at 96 lie outside.
  std::vector<BYTE> bytes(72, 0);
  auto* pShort = reinterpret_cast<DEVMODEW*>(bytes.data());
  pShort->dmSpecVersion = 0x400;
  pShort->dmSize = 72;
  ASSERT_TRUE(shortPublic.SetCurrentDevModeWForTest(bytes.data(), bytes.size()));
  EXPECT_FALSE(shortPublic.SyncDevModeResolution());
  EXPECT_EQ(std::memcmp(shortPublic.GetDevModeW(), bytes.data(), bytes.size()), 0);
}

}  // namespace
