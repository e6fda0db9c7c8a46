// Settings enforced at render time: forced monochrome and the fixed settings
// of the ID-tracking option, over a printer-data object with the setup
// record, pdMain, the DEVMODE's watermark and security-package blocks and the
// model data a case gives.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "../../../framework/tests/model_flag_words_support.h"
#include "printer_data_model_test_support.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "src/enforced_settings.h"

namespace {

constexpr DWORD kForceMono = 1u << 7;
constexpr DWORD kIdTracking = 1u << 18;
constexpr DWORD kClass(DWORD c) { return c << 26; }

// A quality record of section 19: PDL class, kind (+14), offers of modes 0-3.
struct Quality {
  WORD wPdl;
  WORD wKind;
  std::array<WORD, 4> offers;
};

struct Case {
  const char* name;
  DWORD dwSetup = 0;
  BYTE bPdl = 0;
  bool bHeader = true;
  DWORD h194 = 0, h198 = 0, h202 = 0, h214 = 0;
  std::vector<Quality> quality = {};
  // pdMain before
  WORD wColorMode = 1;
  BYTE bLock1000 = 0;
  DWORD dwCorrection412 = 0;
  WORD wTable678 = 0;
  WORD wFlags428 = 0;
  LONG lQualityMode540 = 0;
  int nWatermark = -1;  // the watermark block's on flag, -1 no block
  int nSecurity = -1;   // the security-package block's on flag, -1 no block
  // after
  bool bMono = false;
  bool bId = false;
  bool bModelChooses = false;  // the quality record, not the fixed mode, decides +540
  WORD wColorMode_ = 1;
  WORD wFlags428_ = 0;
  DWORD dwCorrection412_ = 0;
  WORD wTable678_ = 0;
  LONG lQualityMode540_ = 0;
  DWORD dwWatermark_ = 0;
  SHORT dmPrintQuality_ = 300;
  SHORT dmYResolution_ = 300;
};

// Header quality values (+32, +34, +36, +38) and the ID-tracking one (+44).
constexpr WORD kHeaderQualities[] = {3, 4, 5, 6};
constexpr WORD kIdQualityIndex = 5;

std::vector<BYTE> DevModeWithBlocks(const Case& c) {
  std::vector<BYTE> bytes = mdtest::MakeDevMode();
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(bytes.data());
  pDevMode->dmPrintQuality = 300;
  pDevMode->dmYResolution = 300;
  pDevMode->dmICMMethod = 3;
  size_t at = kDevModeWPublicSize + kMainBlockSize;
  auto add = [&](WORD id, int on) {
    if (on < 0) return;
    const DWORD kSize = GetFixedPrivateBlockSize(id) ? GetFixedPrivateBlockSize(id) : 64;
    const PrivateBlockHeader header{kPrivateBlockSignature, id, 0, kPrivateBlockVersion, 0, kSize};
    std::memcpy(&bytes[at], &header, sizeof(header));
    const DWORD dwOn = static_cast<DWORD>(on);
    std::memcpy(&bytes[at + 20], &dwOn, sizeof(dwOn));
    at += kSize;
  };
  add(kBlockIdWatermark, c.nWatermark);
  add(kBlockIdSecurityPackage, c.nSecurity);
  return bytes;
}

TEST(EnforcedSettings, MonochromeAndIdTrackingAsTheSetupAndModelAsk) {
  const Case cases[] = {
      {.name = "nothing enforced", .wFlags428 = 0x38, .nWatermark = 1, .wFlags428_ = 0x38, .dwWatermark_ = 1},
      {.name = "forced monochrome, colour class 4, correction mode reset",
       .dwSetup = kForceMono, .h194 = kClass(4), .dwCorrection412 = 0xE, .wTable678 = 21, .wFlags428 = 0xB8,
       .bMono = true, .wColorMode_ = 2, .wFlags428_ = 0xC0, .dwCorrection412_ = 0x1, .wTable678_ = 0},
      {.name = "forced monochrome, class 5 without +214 bit 25: bit 4 set",
       .dwSetup = kForceMono, .h194 = kClass(5), .wTable678 = 21, .wFlags428 = 0x28,
       .bMono = true, .wColorMode_ = 2, .wFlags428_ = 0x50, .wTable678_ = 21},
      {.name = "forced monochrome, class 5 with +214 bit 25: bit 4 cleared",
       .dwSetup = kForceMono, .h194 = kClass(5), .h214 = 1u << 25, .wFlags428 = 0x10,
       .bMono = true, .wColorMode_ = 2, .wFlags428_ = 0x40},
      {.name = "forced monochrome, another class: bit 7 cleared, the colour table kept",
       .dwSetup = kForceMono, .h194 = kClass(1), .dwCorrection412 = 0x8, .wTable678 = 100, .wFlags428 = 0x88,
       .bMono = true, .wColorMode_ = 2, .wFlags428_ = 0x48, .dwCorrection412_ = 0x1, .wTable678_ = 100},
      {.name = "forced monochrome without model header",
       .dwSetup = kForceMono, .bHeader = false, .wFlags428 = 0x80,
       .bMono = true, .wColorMode_ = 2, .wFlags428_ = 0x40},
      {.name = "already monochrome", .dwSetup = kForceMono, .wColorMode = 2, .wFlags428 = 0x38,
       .wColorMode_ = 2, .wFlags428_ = 0x38},
      {.name = "colour lock released (+1000)", .dwSetup = kForceMono, .bLock1000 = 1, .wFlags428 = 0x38,
       .wFlags428_ = 0x38},
      {.name = "ID tracking, watermark without security package: off",
       .dwSetup = kIdTracking, .h194 = kClass(4), .dwCorrection412 = 0x6, .wTable678 = 100, .lQualityMode540 = 1,
       .nWatermark = 1, .bId = true, .dwCorrection412_ = 0x1, .wTable678_ = 0, .lQualityMode540_ = 3,
       .dwWatermark_ = 0, .dmPrintQuality_ = 600, .dmYResolution_ = 600},
      {.name = "ID tracking, watermark and security package on: off",
       .dwSetup = kIdTracking, .nWatermark = 1, .nSecurity = 1, .bId = true, .dwCorrection412_ = 0x1,
       .lQualityMode540_ = 3, .dwWatermark_ = 0, .dmPrintQuality_ = 600, .dmYResolution_ = 600},
      {.name = "ID tracking, security package off keeps the watermark",
       .dwSetup = kIdTracking, .nWatermark = 1, .nSecurity = 0, .bId = true, .dwCorrection412_ = 0x1,
       .lQualityMode540_ = 3, .dwWatermark_ = 1, .dmPrintQuality_ = 600, .dmYResolution_ = 600},
      {.name = "ID tracking, the model's kind-1 record of the PDL class keeps an offered mode",
       .dwSetup = kIdTracking, .bPdl = 3, .h194 = 0x80000000u, .h202 = 1u << 15,
       .quality = {{5, 0, {2, 2, 2, 2}}, {3, 1, {0, 2, 0, 2}}}, .lQualityMode540 = 3, .bId = true, .bModelChooses = true,
       .dwCorrection412_ = 0x1, .lQualityMode540_ = 3, .dmPrintQuality_ = 600, .dmYResolution_ = 600},
      {.name = "ID tracking, a mode the record does not offer becomes its first offered",
       .dwSetup = kIdTracking, .bPdl = 11, .h202 = 1u << 15, .quality = {{11, 1, {0, 0, 2, 2}}},
       .lQualityMode540 = 0, .bId = true, .bModelChooses = true, .dwCorrection412_ = 0x1, .lQualityMode540_ = 2,
       .dmPrintQuality_ = 600, .dmYResolution_ = 600},
      {.name = "ID tracking, a record that offers no mode: the model's default kind",
       .dwSetup = kIdTracking, .bPdl = 11, .h202 = 1u << 15, .quality = {{11, 1, {0, 0, 0, 0}}},
       .lQualityMode540 = 1, .bId = true, .bModelChooses = true, .dwCorrection412_ = 0x1, .lQualityMode540_ = -1,
       .dmPrintQuality_ = 600, .dmYResolution_ = 600},
      {.name = "ID tracking, PDL class 13 takes the record of class 0",
       .dwSetup = kIdTracking, .bPdl = 13, .h194 = 0x80000000u, .h202 = 1u << 15,
       .quality = {{7, 0, {2, 2, 2, 2}}, {0, 1, {0, 2, 0, 0}}}, .lQualityMode540 = 3, .bId = true, .bModelChooses = true,
       .dwCorrection412_ = 0x1, .lQualityMode540_ = 1, .dmPrintQuality_ = 600, .dmYResolution_ = 600},
      {.name = "ID tracking, a record of kind 0 leaves the fixed mode",
       .dwSetup = kIdTracking, .bPdl = 3, .h194 = 0x80000000u, .h202 = 1u << 15, .quality = {{3, 0, {2, 2, 2, 2}}},
       .lQualityMode540 = 1, .bId = true, .dwCorrection412_ = 0x1, .lQualityMode540_ = 3,
       .dmPrintQuality_ = 600, .dmYResolution_ = 600},
      {.name = "ID tracking, a model that would choose but has no quality record: the fixed mode",
       .dwSetup = kIdTracking, .bPdl = 11, .h202 = 1u << 15, .lQualityMode540 = 2, .bId = true,
       .dwCorrection412_ = 0x1, .lQualityMode540_ = 3, .dmPrintQuality_ = 600, .dmYResolution_ = 600},
      {.name = "ID tracking on symbolic qualities: the ID-tracking quality's symbol",
       .dwSetup = kIdTracking, .h198 = 1u << 21, .bId = true, .dwCorrection412_ = 0x1, .lQualityMode540_ = 3,
       .dmPrintQuality_ = -2, .dmYResolution_ = 300},
      {.name = "forced monochrome and ID tracking together",
       .dwSetup = kForceMono | kIdTracking, .h194 = kClass(6), .wTable678 = 21, .wFlags428 = 0x38,
       .nWatermark = 1, .bMono = true, .bId = true, .wColorMode_ = 2, .wFlags428_ = 0x40,
       .dwCorrection412_ = 0x1, .wTable678_ = 0, .lQualityMode540_ = 3, .dwWatermark_ = 0,
       .dmPrintQuality_ = 600, .dmYResolution_ = 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mdtest::ModelImage image;
    if (c.bHeader) {
      const size_t h = image.AddHeader();
      for (size_t i = 0; i < 4; ++i) image.Put<WORD>(h + 32 + 2 * i, kHeaderQualities[i]);
      image.Put<WORD>(h + 44, kIdQualityIndex);
      mdtest::PutFlagWords(image, h, c);
    }
    for (size_t i = 0; i < c.quality.size(); ++i) {
      const size_t q = image.Add(MD_SECTION_PDL_QUALITY, static_cast<WORD>(i), MD_PDL_QUALITY_SIZE);
      image.Put<WORD>(q + 12, c.quality[i].wPdl);
      image.Put<WORD>(q + 14, c.quality[i].wKind);
      for (size_t m = 0; m < 4; ++m) image.Put<WORD>(q + 38 + 2 * m, c.quality[i].offers[m]);
    }
    mdtest::CTestPrinterData pd;
    pd.UseSetup();
    pd.setup.sAdminFlags.dwFlags = c.dwSetup;
    pd.setup.bPdlId = c.bPdl;
    if (image.Size() > 0) pd.UseImage(image);
    pd.UseDevMode(DevModeWithBlocks(c));
    auto* pMain = reinterpret_cast<PDMAIN*>(pd.GetMainPrivateData());
    ASSERT_NE(pMain, nullptr);
    pMain->Color.wColorMode = c.wColorMode;
    pMain->bColorLockReleased = c.bLock1000;
    pMain->Color.dwColorCorrection = c.dwCorrection412;
    pMain->wColorTableId = c.wTable678;
    pMain->Color.wFlags = c.wFlags428;
    pMain->dwQualityMode = c.lQualityMode540;
    pMain->dwFlags = 0x00F00010u | 0x4u;
    pMain->dwResolution = 1200;
    pMain->dwResolutionIdx = 0xABCD0001u;  // +524 (16 bits) 1, the two bytes above it 0xABCD
    pMain->wQualityIdx = 1;
    pMain->MonitorSim.dwGamma = 10;
    pMain->ColorAdj.fLightness = 3.5f;

    EXPECT_EQ(enforced::ApplyForcedMonochrome(&pd), c.bMono);
    EXPECT_EQ(enforced::ApplyIdTrackingSettings(&pd), c.bId);

    EXPECT_EQ(pMain->Color.wColorMode, c.wColorMode_);
    EXPECT_EQ(pMain->Color.wFlags, c.wFlags428_);
    EXPECT_EQ(pMain->Color.dwColorCorrection, c.bId || c.bMono ? c.dwCorrection412_ : c.dwCorrection412);
    EXPECT_EQ(pMain->wColorTableId, c.bId || c.bMono ? c.wTable678_ : c.wTable678);
    EXPECT_EQ(pMain->dwQualityMode, c.bId ? c.lQualityMode540_ : c.lQualityMode540);
    const PrivateBlockHeader* pWatermark = pd.FindPrivateBlock(kBlockIdWatermark, 0);
    if (c.nWatermark >= 0) {
      ASSERT_NE(pWatermark, nullptr);
      EXPECT_EQ(mdtest::Field<DWORD>(pWatermark, 20), c.dwWatermark_);
    }
    const DEVMODEW* pDevMode = pd.GetDevModeW();
    ASSERT_NE(pDevMode, nullptr);
    EXPECT_EQ(pDevMode->dmPrintQuality, c.dmPrintQuality_);
    EXPECT_EQ(pDevMode->dmYResolution, c.dmYResolution_);
    EXPECT_EQ(pDevMode->dmICMMethod, c.bId ? 1u : 3u);
    if (c.bId) {
      EXPECT_EQ(pMain->dwFlags, 0x4u);
      EXPECT_EQ(pMain->dwResolution, 600u);
      EXPECT_EQ(mdtest::Field<WORD>(pMain, 524), 2);
      EXPECT_EQ(mdtest::Field<WORD>(pMain, 526), 0xABCD);  // not part of the value
      EXPECT_EQ(pMain->wQualityIdx, c.bHeader ? kIdQualityIndex : 1);
      EXPECT_EQ(pMain->MonitorSim.dwGamma, 22);
      EXPECT_EQ(pMain->MonitorSim.dwRedX, 640);
      EXPECT_EQ(pMain->ColorAdj.fLightness, 0.0f);
      EXPECT_EQ(pMain->ColorAdj.nSample, 2);
      EXPECT_EQ(pMain->ColorAdj.dwMode & 0x1Fu, 0x3u);
      EXPECT_EQ(pMain->dwCustomResolution, c.bModelChooses ? 0u : 600u);
    } else {
      EXPECT_EQ(pMain->dwResolution, 1200u);
      EXPECT_EQ(pMain->MonitorSim.dwGamma, 10);
    }
  }
}

}  // namespace
