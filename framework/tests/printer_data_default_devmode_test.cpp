// The default DEVMODE: its public part from the model header, the setup
// record, the printer data and the languages; the empty private area that the
// control-set collections fill; the single-byte form and the TrueType-option
// mark the conversions carry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model_flag_words_support.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"

namespace {

using mdtest::CTestPrinterData;
using mdtest::ModelImage;

constexpr DWORD Bit(int n) { return 1u << n; }

// What the test model's header says; every other header byte is 0.
struct ModelSpec {
  // The h-numbers are byte offsets in the model header. A case sets whole flag words here, so bits
  // that belong to several features must be combined with | in one value.
  DWORD h190 = 0;
  DWORD h194 = 0;
  DWORD h198 = 0;
  // MakeModel shifts this left by 7 without masking it, so a value above 255 would spill past bit
  // 14 into neighbouring bits.
  DWORD deviceCode = 0;  // bits 7 to 14 of the word at 202
  DWORD h210 = 0;
  WORD wModelNumber = 0;  // model family when bit 30 of h198 is set
  WORD wEnergyStarV3 = 0;
  // This is a record number into resolutions, not a dpi value: 0 picks the 600 dpi record, and 5
  // names a record that does not exist.
  WORD defaultResolution = 0;  // W30
  std::vector<WORD> resolutions = {600, 300};  // square resolutions, depth 1
  BYTE depthOfFirst = 1;
  // An index into mediaTypes. The default of 1 selects 281, which is how the tests tell the
  // model's own default from the fixed 284 and 290.
  WORD mediaTypeIndex = 1;  // W24
  std::vector<WORD> mediaTypes = {280, 281};
};

// Writes the header first and then one record per media type and resolution. The positions are
// kept as offsets rather than pointers, so they still hold after further records are added to the
// image.
ModelImage MakeModel(const ModelSpec& spec) {
  ModelImage m;
  const size_t h = m.AddHeader();
  mdtest::PutFlagWords(m, h, spec);
  // Device code 5 becomes 5 << 7 = 640 in the word at 202, and code 16 becomes 2048.
  m.Put<DWORD>(h + 202, spec.deviceCode << 7);
  m.Put<WORD>(h + 24, spec.mediaTypeIndex);
  m.Put<WORD>(h + 30, spec.defaultResolution);
  m.Put<WORD>(h + 250, spec.wModelNumber);
  m.Put<WORD>(h + 318, spec.wEnergyStarV3);
  for (size_t i = 0; i < spec.mediaTypes.size(); ++i) {
    // The loop index becomes the record number, so mediaTypeIndex 1 refers to the record that
    // holds mediaTypes[1].
    const size_t at = m.Add(MD_SECTION_MEDIA_TYPE, static_cast<WORD>(i), MD_MEDIA_TYPE_SIZE);
    m.Put<WORD>(at + 14, spec.mediaTypes[i]);
  }
  for (size_t i = 0; i < spec.resolutions.size(); ++i) {
    const size_t at = m.Add(MD_SECTION_RESOLUTION, static_cast<WORD>(i), MD_RESOLUTION_SIZE);
    // The same value goes into both axes, which is why the table expects dmPrintQuality and
    // dmYResolution to agree at 600.
    m.Put<WORD>(at + 14, spec.resolutions[i]);
    m.Put<WORD>(at + 16, spec.resolutions[i]);
    // The depth under test goes into record 0 because defaultResolution 0 selects that record; the
    // remaining records keep depth 1.
    m.Put<BYTE>(at + 28, i == 0 ? spec.depthOfFirst : 1);
  }
  return m;
}

// A printer-data object whose verification stands in for the control-set
// collections: it notes what it found and writes pdMain as the main
// collection does.
class CDefaultPd : public CTestPrinterData {
 public:
  // Counting the calls lets a test tell a rebuilt default from a reused one, and a failure before
  // verification from one after it.
  int nVerifications = 0;
  bool bAreaWasEmpty = false;
  WORD wMainVersion = kPdMainVersion;

  // Has to inspect the private area before it adds pdMain, since its own block would make the area
  // non-zero. Without a DEVMODE it still counts the call but returns false.
  bool VerifyPrivateDevModeData() override {
    ++nVerifications;
    DEVMODEW* pDm = GetDevModeW();
    if (!pDm) return false;
    // The private area begins dmSize bytes into the DEVMODE, so the address comes from the field
    // and not from the size of the structure.
    const BYTE* pArea = reinterpret_cast<const BYTE*>(pDm) + pDm->dmSize;
    bAreaWasEmpty = pDm->dmSize == kDevModeWPublicSize && pDm->dmDriverExtra == kPrivateAreaSize;
    // The size check above guards this loop: with unexpected sizes it does not run at all.
    // Otherwise it stops at the first non-zero byte and leaves the flag false.
    for (DWORD i = 0; bAreaWasEmpty && i < pDm->dmDriverExtra; ++i) bAreaWasEmpty = pArea[i] == 0;
    std::vector<BYTE> main(kPdMainSize, 0);
    // Apart from this header the block stays zero. Its size field is what the test later reads
    // back through GetMainPrivateData.
    const PrivateBlockHeader header{kPrivateBlockSignature, kPdMainId, 0, wMainVersion, 0, kPdMainSize};
    std::memcpy(main.data(), &header, sizeof(header));
    // The verifying state covers just the one AddPrivateBlock call. The result is held in bAdded
    // so that the state is lowered again whether or not the block was added.
    SetVerifyingForTest(true);
    const bool bAdded = AddPrivateBlock(reinterpret_cast<const PrivateBlockHeader*>(main.data()));
    SetVerifyingForTest(false);
    return bAdded;
  }
};

class DefaultDevModeTest : public ::testing::Test {
 protected:
  // Pins the system language to US English for the length of each test, so the expected paper size
  // 1 (Letter) does not depend on the machine that runs it.
  zv::settings::ScopedSetting systemLanguage{"SystemLanguage", "1033"};
};

TEST_F(DefaultDevModeTest, PublicFieldsFollowTheModelTheSetupAndTheLanguages) {
  struct Case {
    const char* name;
    ModelSpec model;
    BYTE pdl;
    DWORD rasterFlags;
    WORD uiLanguage;
    const char* systemLanguage;
    // Expected.
    SHORT paperSize;
    // DEVMODE paper lengths are in tenths of a millimetre: 2970 by 2100 is A4 and 2794 by 2159 is
    // Letter. A 0 means the model leaves the dimensions unset.
    SHORT paperLength;
    SHORT paperWidth;
    // A negative value is one of the symbolic qualities, not a dpi figure; -4 is DMRES_HIGH,
    // expected where the model puts no resolution into the DEVMODE.
    SHORT printQuality;
    SHORT yResolution;
    DWORD fieldsAdded;    // beyond 0x1845F03 | DM_COLLATE
    DWORD mediaType;
    DWORD bitsPerPel;
    // The Windows values are 1 for bitmap, 2 for download and 3 for substituting device fonts.
    SHORT ttOption;
  };
  // DM_YRESOLUTION is not part of the fixed field mask, so the row without a resolution can expect
  // 0 here while the others expect this bit.
  const DWORD kBase = DM_YRESOLUTION;
  // With these two header words the dimensions follow the UI language, while dmPaperSize still
  // follows the system language. A German UI on a US system therefore gives size 1 with A4
  // measurements.
  ModelSpec group3;
  group3.h190 = Bit(27);
  group3.h194 = 3;
  ModelSpec noResolution;
  noResolution.h198 = Bit(21);
  ModelSpec plainPaper;
  plainPaper.h210 = Bit(27);
  ModelSpec device5;
  device5.deviceCode = 5;
  ModelSpec depth2;
  depth2.depthOfFirst = 2;
  ModelSpec depth3;
  depth3.depthOfFirst = 3;
  ModelSpec mediaField;
  mediaField.h190 = Bit(3);
  ModelSpec code16;
  code16.deviceCode = 16;
  // Sits exactly on the expected boundary for class 2. Bit 30 of h198 makes the family come from
  // wModelNumber; 2 << 5 puts the class into h194.
  ModelSpec threshold;  // colour, class 2, family 28
  threshold.h190 = Bit(0);
  threshold.h194 = 2u << 5;
  threshold.h198 = Bit(30);
  threshold.wModelNumber = 28;
  // One family lower than the case above and otherwise identical, so a change of the expected
  // option from 3 to 2 can come from the family number alone.
  ModelSpec thresholdFamily = threshold;
  thresholdFamily.wModelNumber = 27;
  // Bit 30 of h198 stays clear, so wModelNumber does not count. The word is (3 << 5) | (14 << 9) =
  // 96 + 7168 = 7264.
  ModelSpec thresholdShortFamily;  // class 3, family 14 from the 4-bit field of h194
  thresholdShortFamily.h190 = Bit(0);
  thresholdShortFamily.h194 = (3u << 5) | (14u << 9);

  std::vector<Case> cases = {
      {"US system, German UI, group-3 model: Letter but A4 dimensions", group3, 0, 0, 1031, "1033", 1, 2970, 2100,
       600, 600, kBase, 284, 1, 2},
      {"same model with an English (US) UI", group3, 0, 0, 1033, "1033", 1, 2794, 2159, 600, 600, kBase, 284, 1, 2},
      {"Canadian French system", {}, 0, 0, 1033, "3084", 1, 0, 0, 600, 600, kBase, 284, 1, 2},
      {"German system", {}, 0, 0, 1033, "1031", 9, 0, 0, 600, 600, kBase, 284, 1, 2},
      {"no resolution in the DEVMODE", noResolution, 0, 0, 1033, "1033", 1, 0, 0, -4, 0, 0, 284, 1, 2},
      {"device code 0, plain-paper bit, PDL 0", plainPaper, 0, 0, 1033, "1033", 1, 0, 0, 600, 600, kBase, 290, 1, 2},
      {"device code 0, plain-paper bit, PDL 5", plainPaper, 5, 0, 1033, "1033", 1, 0, 0, 600, 600, kBase, 284, 1, 2},
      {"device code 5: the model's default media type", device5, 0, 0, 1033, "1033", 1, 0, 0, 600, 600, kBase, 281,
       1, 2},
      {"depth code 2", depth2, 0, 0, 1033, "1033", 1, 0, 0, 600, 600, kBase, 284, 4, 2},
      {"depth code 3", depth3, 0, 0, 1033, "1033", 1, 0, 0, 600, 600, kBase, 284, 1, 2},
      {"media type offered", mediaField, 0, 0, 1033, "1033", 1, 0, 0, 600, 600, kBase | DM_MEDIATYPE, 284, 1, 2},
      {"XPS: paper length and width", {}, 11, 0, 1033, "1033", 1, 0, 0, 600, 600,
       kBase | DM_PAPERLENGTH | DM_PAPERWIDTH, 284, 1, 2},
      {"folded Chinese UI", {}, 0, 0, 0x04C0, "1033", 1, 0, 0, 600, 600, kBase, 284, 1, 1},
      {"Japanese UI", {}, 0, 0, 0x0411, "1033", 1, 0, 0, 600, 600, kBase, 284, 1, 1},
      {"custom-UI code 16", code16, 3, 0, 1033, "1033", 1, 0, 0, 600, 600, kBase, 281, 1, 1},
      {"threshold model with TPDL", threshold, 3, 0, 1033, "1033", 1, 0, 0, 600, 600, kBase, 284, 1, 3},
      {"threshold model in raster mode", threshold, 3, 1, 1033, "1033", 1, 0, 0, 600, 600, kBase, 284, 1, 2},
      {"threshold model with PCL XL", threshold, 0, 0, 1033, "1033", 1, 0, 0, 600, 600, kBase, 284, 1, 2},
      {"class 2 family 27: below the threshold", thresholdFamily, 3, 0, 1033, "1033", 1, 0, 0, 600, 600, kBase,
       284, 1, 2},
      {"class 3 family 14: below the threshold", thresholdShortFamily, 3, 0, 1033, "1033", 1, 0, 0, 600, 600, kBase,
       284, 1, 2},
  };
  // Everything is built anew for each row. A shared object would hand out the default of the row
  // before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Overrides the fixture's language for this row. It is declared before pd so that it is
    // already in force when pd is created and used.
    zv::settings::ScopedSetting system("SystemLanguage", c.systemLanguage);
    CDefaultPd pd;
    ModelImage model = MakeModel(c.model);
    pd.UseImage(model);
    pd.UseSetup();
    pd.setup.bPdlId = c.pdl;
    pd.setup.dwRasterFlags = c.rasterFlags;
    pd.wLanguage = c.uiLanguage;

    const DEVMODEW* pDm = pd.CreateDefaultDevMode();
    // A null result ends the whole test, not just this row, because ASSERT_NE returns from the
    // test body. The checks below may then dereference pDm.
    ASSERT_NE(pDm, nullptr);
    EXPECT_EQ(pDm->dmPaperSize, c.paperSize);
    EXPECT_EQ(pDm->dmPaperLength, c.paperLength);
    EXPECT_EQ(pDm->dmPaperWidth, c.paperWidth);
    EXPECT_EQ(pDm->dmPrintQuality, c.printQuality);
    EXPECT_EQ(pDm->dmYResolution, c.yResolution);
    // The whole mask is compared, so a field bit that appears without being expected fails the row
    // just as a missing one does.
    EXPECT_EQ(pDm->dmFields, 0x1845F03u | DM_COLLATE | c.fieldsAdded);
    EXPECT_EQ(pDm->dmMediaType, c.mediaType);
    EXPECT_EQ(pDm->dmBitsPerPel, c.bitsPerPel);
    EXPECT_EQ(pDm->dmTTOption, c.ttOption);
  }
}

// Uses a model with no flag bits set, so the values checked are the ones that do not depend on
// special model features.
TEST_F(DefaultDevModeTest, SizesFixedFieldsAndTheEmptyPrivateAreaForTheCollections) {
  CDefaultPd pd;
  ModelImage model = MakeModel({});
  pd.UseImage(model);
  pd.UseSetup();

  DEVMODEW* pDm = pd.CreateDefaultDevMode();
  ASSERT_NE(pDm, nullptr);
  EXPECT_EQ(pd.GetDevModeSizeW(), kDevModeWSize);
  EXPECT_EQ(pDm->dmSize, kDevModeWPublicSize);
  EXPECT_EQ(pDm->dmDriverExtra, kPrivateAreaSize);
  EXPECT_EQ(pDm->dmSpecVersion, 0x401);
  EXPECT_EQ(pDm->dmDriverVersion, 0x103);
  EXPECT_EQ(pDm->dmOrientation, 1);
  EXPECT_EQ(pDm->dmScale, 100);
  EXPECT_EQ(pDm->dmCopies, 1);
  EXPECT_EQ(pDm->dmDefaultSource, 7);
  // This is DMCOLOR_COLOR, expected although the model's colour bit, bit 0 of h190, is clear.
  EXPECT_EQ(pDm->dmColor, 2);
  EXPECT_EQ(pDm->dmDuplex, 1);
  EXPECT_EQ(pDm->dmCollate, 1);
  EXPECT_EQ(pDm->dmICMMethod, 1u);
  EXPECT_EQ(pDm->dmICMIntent, 3u);
  EXPECT_EQ(pDm->dmFormName[0], u'\0');

  // The collections were asked once, and found a zeroed private area.
  EXPECT_EQ(pd.nVerifications, 1);
  EXPECT_TRUE(pd.bAreaWasEmpty);
  const PrivateBlockHeader* pMain = pd.GetMainPrivateData();
  ASSERT_NE(pMain, nullptr);
  EXPECT_EQ(pMain->dwSize, kPdMainSize);

  // A complete default is handed out again as it is.
  EXPECT_EQ(pd.CreateDefaultDevMode(), pDm);
  EXPECT_EQ(pd.GetDefaultDevModeSize(), kDevModeWSize);
  // An unchanged count shows that the second CreateDefaultDevMode call did not run the
  // verification again.
  EXPECT_EQ(pd.nVerifications, 1);

  // The single-byte form carries the same private area.
  const DEVMODEA* pA = pd.GetDevModeA();
  ASSERT_NE(pA, nullptr);
  EXPECT_EQ(pd.GetDevModeSizeA(), kDevModeASize);
  EXPECT_EQ(pA->dmSize, kDevModeAPublicSize);
  EXPECT_EQ(pA->dmDriverExtra, kPrivateAreaSize);
  EXPECT_EQ(pA->dmSpecVersion, 0x401);
  EXPECT_EQ(pA->dmPrintQuality, 600);
  EXPECT_EQ(pA->dmFields, pDm->dmFields);
  EXPECT_EQ(pA->dmICMIntent, 3u);
  // The two public parts differ in length, so each side skips its own before the private bytes are
  // compared.
  EXPECT_EQ(std::memcmp(reinterpret_cast<const BYTE*>(pA) + kDevModeAPublicSize,
                        reinterpret_cast<const BYTE*>(pDm) + kDevModeWPublicSize, kPrivateAreaSize),
            0);
}

// Two ways to fail, a default resolution without a record and an object without any model, must
// both return null and leave a size of 0.
TEST_F(DefaultDevModeTest, NothingIsKeptWhenTheDefaultCannotBeBuilt) {
  ModelSpec badResolution;
  badResolution.defaultResolution = 5;  // no such record
  CDefaultPd pd;
  ModelImage model = MakeModel(badResolution);
  pd.UseImage(model);
  pd.UseSetup();
  EXPECT_EQ(pd.CreateDefaultDevMode(), nullptr);
  EXPECT_EQ(pd.GetDevModeSizeW(), 0u);
  // Zero calls show that the missing resolution stops the build before the control-set collections
  // are asked.
  EXPECT_EQ(pd.nVerifications, 0);
  EXPECT_EQ(pd.GetDefaultDevModeSize(), 0u);

  CDefaultPd noModel;
  EXPECT_EQ(noModel.CreateDefaultDevMode(), nullptr);
  EXPECT_EQ(noModel.GetDevModeSizeW(), 0u);
}

// The printer name and the duplex default, which come from the printer.
class DefaultDevModePrinterTest : public pdtest::PrinterFixture {
 protected:
  // Repeated here because this fixture derives from the printer fixture and does not inherit the
  // language set above.
  zv::settings::ScopedSetting systemLanguage{"SystemLanguage", "1033"};
};

TEST_F(DefaultDevModePrinterTest, DuplexDefaultAndDeviceName) {
  ModelSpec duplexModel;
  // The word at header offset 318. The value 2 makes the model duplex by default, and the two
  // blocks below share it so that they differ in the printer alone.
  duplexModel.wEnergyStarV3 = 2;

  {
    // A local printer whose model duplexes by default records that it did.
    CDefaultPd pd;
    ASSERT_TRUE(pd.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    ModelImage model = MakeModel(duplexModel);
    pd.UseImage(model);
    const DEVMODEW* pDm = pd.CreateDefaultDevMode();
    ASSERT_NE(pDm, nullptr);
    // 2 is DMDUP_VERTICAL, binding on the long edge; 1 is simplex.
    EXPECT_EQ(pDm->dmDuplex, 2);
    EXPECT_EQ(std::u16string(pDm->dmDeviceName), pdtest::kLocalPrinter);
    DWORD dwValue = 0;
    EXPECT_TRUE(ReadDriverData(pdtest::kLocalPrinter, u"ZvDuplexDefault", nullptr, &dwValue));
    EXPECT_EQ(dwValue, 1u);
  }
  {
    // A connection to a server's printer does not.
    CDefaultPd pd;
    ASSERT_TRUE(pd.Setup(nullptr, pdtest::kConnection, CPrinterData::kPlatformX64, true, true, nullptr, false));
    ModelImage model = MakeModel(duplexModel);
    pd.UseImage(model);
    const DEVMODEW* pDm = pd.CreateDefaultDevMode();
    ASSERT_NE(pDm, nullptr);
    EXPECT_EQ(pDm->dmDuplex, 1);
  }

  // The universal driver takes the stored choice.
  for (auto [value, expected] : {std::pair<DWORD, SHORT>{0, 1}, {5, 2}}) {
    // The model here does not ask for duplex, so the result 2 can come only from the stored value.
    // The 5 shows that a value other than 1 also counts as duplex.
    SCOPED_TRACE(value);
    CDefaultPd pd;
    ASSERT_TRUE(pd.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    ModelImage model = MakeModel({});
    pd.UseImage(model);
    pd.SetSelectionState(1);
    ASSERT_TRUE(pd.SetUniversalDriverInstalled(true));
    // Written before the default is built, and in both passes, since the first block of this test
    // left the value at 1.
    ASSERT_TRUE(pd.SetPrinterRegData("ZvDuplexDefault", REG_DWORD, &value, sizeof(value)));
    const DEVMODEW* pDm = pd.CreateDefaultDevMode();
    ASSERT_NE(pDm, nullptr);
    EXPECT_EQ(pDm->dmDuplex, expected);
  }
}

// The name has 49 characters. dmDeviceName holds 32 including the terminator, so "A printer with a
// rather long na" is what remains.
TEST_F(DefaultDevModePrinterTest, DeviceNameIsCutAt31Characters) {
  const std::u16string longName = u"A printer with a rather long name for its DEVMODE";
  ASSERT_TRUE(zv::spooler::AddPrinter(longName, pdtest::kDriverName, u"LPT1:"));
  {
    // The inner block ends the life of pd before the printer it is bound to is deleted.
    CDefaultPd pd;
    ASSERT_TRUE(pd.Setup(nullptr, longName.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false));
    ModelImage model = MakeModel({});
    pd.UseImage(model);
    const DEVMODEW* pDm = pd.CreateDefaultDevMode();
    ASSERT_NE(pDm, nullptr);
    EXPECT_EQ(std::u16string(pDm->dmDeviceName), longName.substr(0, 31));
  }
  zv::spooler::DeletePrinter(longName);
}

// The TrueType option is decided once per DEVMODE: an older pdMain keeps the
// mark in the DEVMODE's last byte, a current one in its flag word.
TEST_F(DefaultDevModeTest, ConversionsMarkTheTrueTypeDecisionOnce) {
  ModelSpec threshold;  // colour, class 1, family 40
  threshold.h190 = Bit(0);
  threshold.h194 = 1u << 5;
  threshold.h198 = Bit(30);
  threshold.wModelNumber = 40;
  ModelImage model = MakeModel(threshold);

  // A single-byte DEVMODE with a 2048-byte private area and a version-326
  // pdMain whose DEVMODE's last byte is 0.
  auto makeAnsi = [](WORD wVersion, DWORD dwFlags) {
    // pdMain declares 1024 of the 2048 private bytes, so the last byte of the DEVMODE lies outside
    // pdMain and can serve as a separate mark.
    std::vector<BYTE> bytes(kDevModeAPublicSize + 2048, 0);
    auto* pA = reinterpret_cast<DEVMODEA*>(bytes.data());
    pA->dmSize = kDevModeAPublicSize;
    pA->dmDriverExtra = 2048;
    // Starting from 2 makes the decision visible: the conversion either raises it to 3 or leaves
    // it.
    pA->dmTTOption = 2;
    // Six characters are copied without a terminator; the zeroed buffer supplies it.
    std::memcpy(pA->dmDeviceName, "Office", 6);
    const PrivateBlockHeader header{kPrivateBlockSignature, kPdMainId, 0, wVersion, 0, 1024};
    std::memcpy(bytes.data() + kDevModeAPublicSize, &header, sizeof(header));
    // The flag word follows the 16-byte block header directly, which is why the checks read pdMain
    // at offset 16.
    std::memcpy(bytes.data() + kDevModeAPublicSize + 16, &dwFlags, sizeof(dwFlags));
    return bytes;
  };

  {
    CDefaultPd pd;
    pd.UseImage(model);
    pd.UseSetup();
    pd.setup.bPdlId = 3;
    const std::vector<BYTE> ansi = makeAnsi(326, 0);
    ASSERT_TRUE(pd.SetCurrentDevModeAForTest(ansi.data(), ansi.size()));
    DEVMODEW* pW = pd.DevModeAToW();
    ASSERT_NE(pW, nullptr);
    EXPECT_EQ(pd.GetDevModeSizeW(), kDevModeWPublicSize + 2048u);
    EXPECT_EQ(std::u16string(pW->dmDeviceName), u"Office");
    EXPECT_EQ(pW->dmTTOption, 3);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(pW)[pd.GetDevModeSizeW() - 1], 1);
    const PrivateBlockHeader* pMain = pd.FindMainPrivateData(pW);
    ASSERT_NE(pMain, nullptr);
    // Bit 31 is expected as well as the last byte, even though pdMain is of version 326.
    EXPECT_NE(mdtest::Field<DWORD>(pMain, 16) & Bit(31), 0u);

    // The user's later choice stays: the single-byte copy and a second
    // conversion leave it alone.
    pW->dmTTOption = 2;
    DEVMODEA* pA = pd.DevModeWToA();
    ASSERT_NE(pA, nullptr);
    EXPECT_EQ(pA->dmTTOption, 2);
    // The marked copy goes through DevModeAToW again. Without the mark this call would turn the 2
    // into 3, as the first conversion did.
    EXPECT_EQ(pd.DevModeAToW()->dmTTOption, 2);
  }
  {
    // With another PDL the mark is cleared and the option left alone.
    CDefaultPd pd;
    pd.UseImage(model);
    pd.UseSetup();
    pd.setup.bPdlId = 0;
    // Starts with the mark set, so the final check proves that it was removed and not merely left
    // unset.
    const std::vector<BYTE> ansi = makeAnsi(330, Bit(31));
    ASSERT_TRUE(pd.SetCurrentDevModeAForTest(ansi.data(), ansi.size()));
    DEVMODEW* pW = pd.DevModeAToW();
    ASSERT_NE(pW, nullptr);
    EXPECT_EQ(pW->dmTTOption, 2);
    const PrivateBlockHeader* pMain = pd.FindMainPrivateData(pW);
    ASSERT_NE(pMain, nullptr);
    EXPECT_EQ(mdtest::Field<DWORD>(pMain, 16) & Bit(31), 0u);
  }
  {
    // From version 327 on only bit 31 marks: a last byte of 1 is not a mark.
    CDefaultPd pd;
    pd.UseImage(model);
    pd.UseSetup();
    pd.setup.bPdlId = 3;
    std::vector<BYTE> ansi = makeAnsi(327, 0);
    ansi.back() = 1;
    ASSERT_TRUE(pd.SetCurrentDevModeAForTest(ansi.data(), ansi.size()));
    DEVMODEW* pW = pd.DevModeAToW();
    ASSERT_NE(pW, nullptr);
    EXPECT_EQ(pW->dmTTOption, 3);
    const PrivateBlockHeader* pMain = pd.FindMainPrivateData(pW);
    ASSERT_NE(pMain, nullptr);
    EXPECT_NE(mdtest::Field<DWORD>(pMain, 16) & Bit(31), 0u);
  }
  {
    // Below 327 the last byte alone marks: the option is left as it is.
    CDefaultPd pd;
    pd.UseImage(model);
    pd.UseSetup();
    pd.setup.bPdlId = 3;
    std::vector<BYTE> ansi = makeAnsi(326, 0);
    ansi.back() = 1;
    ASSERT_TRUE(pd.SetCurrentDevModeAForTest(ansi.data(), ansi.size()));
    DEVMODEW* pW = pd.DevModeAToW();
    ASSERT_NE(pW, nullptr);
    EXPECT_EQ(pW->dmTTOption, 2);
  }
  {
    // A private area below 2048 bytes is not marked.
    CDefaultPd pd;
    pd.UseImage(model);
    pd.UseSetup();
    pd.setup.bPdlId = 3;
    std::vector<BYTE> ansi = makeAnsi(326, 0);
    // The buffer and dmDriverExtra must shrink together, or the DEVMODE would promise more bytes
    // than it has. pdMain's 1024 bytes still fit exactly, which leaves the area size as the one
    // reason not to mark.
    ansi.resize(kDevModeAPublicSize + 1024);
    reinterpret_cast<DEVMODEA*>(ansi.data())->dmDriverExtra = 1024;
    ASSERT_TRUE(pd.SetCurrentDevModeAForTest(ansi.data(), ansi.size()));
    DEVMODEW* pW = pd.DevModeAToW();
    ASSERT_NE(pW, nullptr);
    EXPECT_EQ(pW->dmTTOption, 2);
  }
}

}  // namespace
