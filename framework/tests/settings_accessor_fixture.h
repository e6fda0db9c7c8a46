// A settings object on a working DEVMODE (pdMain and a poster block), a setup
// record and a model built field by field, for the tests of the layout,
// cover, quality and colour accessors.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model_flag_words_support.h"
#include "framework/modeldata/mdx_data.h"
#include "framework/modeldata/record.h"
#include "framework/private_block.h"
#include "framework/settings/driver_control.h"
#include "printer_data_model_test_support.h"
#include "settings_test_support.h"

namespace accessortest {

// A section-19 record: the PDL, its resolution codes, the modes it offers
// (bit per mode) and the quality types of presets 0 to 3. The word at 14 is
// the number of resolution codes the resolution lookup reads, and the
// presets take a value of 1 there as the restriction marker.
struct QualitySpec {
  WORD wPdl = 0;
  std::vector<WORD> resolutions = {0, 1, 2, 3};
  WORD wModes = 0xF;
  WORD types[4] = {0, 1, 2, 3};
  WORD wAt14 = 4;
};

// Model-header fields the accessors read.
struct ModelSpec {
  DWORD h190 = 0;  // bit 0 colour model
  DWORD h194 = 0;  // bits 26-29 colour class, bit 31 quality restriction
  DWORD h198 = 0;  // bit 21 DEVMODE quality classes
  DWORD h202 = 0;  // bit 15 single-level economy, bit 22 multi-level economy
  WORD wLeanPrintLevels = 0;   // economy levels taken as given
  WORD wResolutionGroup = 0;
  WORD classIdx[4] = {0, 0, 0, 0};      // W32..W38
  WORD typeIdx[4] = {11, 12, 13, 14};  // W40..W46
  std::vector<QualitySpec> qualities = {QualitySpec{}};
};

inline CMDXData* BuildModel(const ModelSpec& spec) {
  mdtest::ModelImage m;
  const size_t h = m.AddHeader();
  mdtest::PutFlagWords(m, h, spec);
  m.Put<WORD>(h + 296, spec.wLeanPrintLevels);
  m.Put<WORD>(h + 308, spec.wResolutionGroup);
  for (int i = 0; i < 4; ++i) {
    m.Put<WORD>(h + 32 + 2 * i, spec.classIdx[i]);
    m.Put<WORD>(h + 40 + 2 * i, spec.typeIdx[i]);
  }
  WORD index = 0;
  for (const QualitySpec& q : spec.qualities) {
    const size_t at = m.Add(MD_SECTION_PDL_QUALITY, index++, MD_PDL_QUALITY_SIZE);
    m.Put<WORD>(at + 12, q.wPdl);
    m.Put<WORD>(at + 14, q.wAt14);
    for (size_t k = 0; k < q.resolutions.size() && k < 8; ++k) m.Put<WORD>(at + 16 + 2 * k, q.resolutions[k]);
    m.Put<WORD>(at + 32, q.wModes);
    for (int k = 0; k < 4; ++k) m.Put<WORD>(at + 38 + 2 * k, q.types[k]);
  }
  auto* pModel = new CMDXData();
  const std::string file = mdtest::CompiledModelFile(m.Bytes());
  EXPECT_TRUE(pModel->ReadMDXBytes(file.data(), file.size()));
  return pModel;
}

class AccessorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    devMode_ = mdtest::MakeDevMode(DMPAPER_A4);
    // A poster block behind pdMain, as the poster module adds it.
    PrivateBlockHeader poster{kPrivateBlockSignature, kBlockIdPoster, 0, kPrivateBlockVersion, 0, kPosterBlockSize};
    std::memcpy(devMode_.data() + kDevModeWPublicSize + kMainBlockSize, &poster, sizeof(poster));
    DriverControlTestAccess::SetDevMode(dc_, Dev());
    ASSERT_NE(dc_.GetMainBlock(), nullptr);
    Poster()->dwTiling = kPosterNoTiling;
    Main().Scale.wScalePercent = 100;
    Main().Nup.wPagesPerSheet = 1;
    std::memset(&setup_, 0, sizeof(setup_));
    DriverControlTestAccess::SetSetup(dc_, &setup_);
    UseModel(ModelSpec{});
  }
  void UseModel(const ModelSpec& spec) { DriverControlTestAccess::SetModelData(dc_, BuildModel(spec)); }
  void RemovePosterBlock() {
    std::memset(devMode_.data() + kDevModeWPublicSize + kMainBlockSize, 0, sizeof(PrivateBlockHeader));
  }

  DEVMODEW* Dev() { return reinterpret_cast<DEVMODEW*>(devMode_.data()); }
  PDMAIN& Main() { return *dc_.GetMainBlock(); }
  PosterBlock* Poster() {
    return reinterpret_cast<PosterBlock*>(devMode_.data() + kDevModeWPublicSize + kMainBlockSize);
  }

  // Marks the last-error record so that a refusal recording nothing shows.
  void Mark() { dc_.SetLastError("Mark", 77); }
  void ExpectUnrecorded(const std::string& where = "") {
    EXPECT_STREQ(dc_.GetLastCallName(), "Mark") << where;
    EXPECT_EQ(dc_.GetLastErrorCode(), 77u) << where;
  }
  void ExpectRecorded(const char* name, DWORD code, const std::string& where = "") {
    EXPECT_STREQ(dc_.GetLastCallName(), name) << where;
    EXPECT_EQ(dc_.GetLastErrorCode(), code) << where;
  }
  // Slot 0 of a getter's record.
  INT Slot0(BOOL (CDriverControl::*get)(void*)) {
    INT record[64] = {};
    record[0] = -12345;
    EXPECT_TRUE((dc_.*get)(record));
    return record[0];
  }
  // The locks of the black-and-white (0x02), economy (0x04) and duplex
  // (0x08) groups.
  void LockGroup(DWORD dwMask) {
    if (dwMask & 0x08) {
      setup_.sAdminFlags.dwFlags |= 1u << 14;
      setup_.sAdminFlags3.dwFlags |= 0x4;
    }
    if (dwMask & 0x02) {
      setup_.sAdminFlags.dwFlags |= 1u << 7;
      setup_.sAdminFlags3.dwFlags |= 0x1;
    }
    if (dwMask & 0x04) {
      setup_.sAdminFlags.dwFlags |= 1u << 19;
      setup_.sAdminFlags3.dwFlags |= 0x2;
    }
  }

  std::vector<BYTE> devMode_;
  PRINTER_SETUP setup_;
  CDriverControl dc_;
};

}  // namespace accessortest
