// The default printer setup record built from the model header, the
// printer-data values "ZvTabOptions" and "ZvQPDefault", the system and the
// UI language; and the defaults that a record converted from an older
// layout gets.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/spooler.h"
#include "platform/version.h"
#include "printer_data_test_printers.h"

namespace {

using pdtest::kLocalPrinter;

// The shifted value is unsigned, so bit 31 is valid too; n must lie between 0 and 31.
constexpr DWORD Bit(int n) { return 1u << n; }

// A model image: the header with the given words, the device options with
// the given ids and, when memoryId is not 0, a memory record.
struct Model {
  // Offsets count from the start of the header record, its own record header included. The case
  // names below use the same numbers: H202 is the DWORD at 202, W246 the WORD at 246. A value must
  // end within MD_MODEL_HEADER_SIZE.
  std::vector<std::pair<DWORD, DWORD>> dwords;  // {offset, value}
  std::vector<std::pair<DWORD, WORD>> words;
  // Each id becomes one device-option record, with its position here as the record's index.
  std::vector<WORD> optionIds;
  WORD memoryId;

  Model(std::vector<std::pair<DWORD, DWORD>> d = {}, std::vector<std::pair<DWORD, WORD>> w = {},
        std::vector<WORD> ids = {}, WORD memory = 0)
      : dwords(std::move(d)), words(std::move(w)), optionIds(std::move(ids)), memoryId(memory) {}

  // Lays the records end to end: model header, device options in order, then the memory record if
  // there is one. Bytes not set by the test stay zero, so a test names just the words that matter
  // to it.
  std::vector<BYTE> Image() const {
    std::vector<BYTE> image;
    // Returns an offset and not a pointer, because the next append may move the vector's storage.
    // The length covers the whole record with its header.
    auto append = [&image](WORD section, WORD index, DWORD length) {
      size_t at = image.size();
      image.resize(at + length, 0);
      const ModelDataRecord header{section, index, length, MD_SIGNATURE};
      std::memcpy(&image[at], &header, sizeof(header));
      return at;
    };
    size_t h = append(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE);
    for (auto [offset, value] : dwords) std::memcpy(&image[h + offset], &value, 4);
    for (auto [offset, value] : words) std::memcpy(&image[h + offset], &value, 2);
    for (size_t i = 0; i < optionIds.size(); ++i) {
      size_t at = append(MD_SECTION_DEVICE_OPTION, static_cast<WORD>(i), MD_DEVICE_OPTION_SIZE);
      std::memcpy(&image[at + 14], &optionIds[i], 2);
    }
    if (memoryId) {
      // The 16 bytes end with the two words written here: a count of 1 at offset 12 and the memory
      // id at 14.
      size_t at = append(MD_SECTION_MEMORY, 0, 16);
      const WORD count = 1;
      std::memcpy(&image[at + 12], &count, 2);
      std::memcpy(&image[at + 14], &memoryId, 2);
    }
    return image;
  }
};

// A printer-data object with a model, a UI language and an answer for the
// default PDL chosen by the test.
class CDefaultsPrinterData : public CPrinterData {
 public:
  // When false, GetModelHeader returns null although the model data stays loaded, which lets a
  // test take the header away after a successful run.
  bool bModel = true;
  WORD wLanguage = 1033;
  DWORD dwPdl = 11;
  BYTE bPdlModuleNo = 0;  // written only when not 0

  void UseModel(const Model& model) {
    std::vector<BYTE> image = model.Image();
    ASSERT_TRUE(SetModelDataForTest(image.data(), static_cast<DWORD>(image.size())));
  }
  ModelDataRecord* GetModelHeader() override { return bModel ? GetMDRecord(MD_SECTION_HEADER, 0) : nullptr; }
  WORD GetLanguageId() override { return wLanguage; }
  // The PDL id is the return value and the module number comes back through the pointer. With
  // bPdlModuleNo at 0 the caller's variable is not touched, so the caller's own default shows in
  // the record.
  DWORD GetDefaultPDL(LPBYTE pbModuleNumber) override {
    if (bPdlModuleNo && pbModuleNumber) *pbModuleNumber = bPdlModuleNo;
    return dwPdl;
  }
};

class PrinterSetupDefaultTest : public pdtest::PrinterFixture {
 protected:
  // The tests bind first and set the model afterwards, so the model built by the test is the one
  // in use when the record is made.
  static void Bind(CPrinterData& pd) {
    ASSERT_TRUE(pd.Setup(nullptr, kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  }
  static void PutDword(const char16_t* name, DWORD value) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kLocalPrinter, &h, &defaults));
    // EXPECT and not ASSERT, so that a failed write still reaches ClosePrinter and the handle is
    // not left open.
    EXPECT_EQ(SetPrinterDataW(h, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
    ClosePrinter(h);
  }
};

// Bit 17 of the option flags is expected from major version 6 on, so the expectation follows the
// system the tests run on. It is worked out once, before the tests start.
const DWORD kVista17 = zv::version::Current().major > 5 ? Bit(17) : 0;

}  // namespace

// The fixed fields and the sources of the others, on a plain model.
TEST_F(PrinterSetupDefaultTest, PlainModelGetsTheFixedDefaults) {
  CDefaultsPrinterData pd;
  Bind(pd);
  // The memory record's id, 256, must come back as dwInstalledMemory.
  pd.UseModel(Model{{{210, Bit(20)}}, {}, {}, 256});
  PRINTER_SETUP* s = pd.CreateDefaultSetup();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->dwSize, kPrinterSetupSize);
  EXPECT_EQ(s->dwVersion, kPrinterSetupVersion);
  EXPECT_EQ(s->dwOptionFlags, Bit(4) | Bit(11) | Bit(12) | kVista17);
  EXPECT_EQ(s->wFinisherType, 1);
  // Bit 8 is what a printer without the "ZvTabOptions" value gets; a test below stores that value
  // and expects other bits in its place.
  EXPECT_EQ(s->sAdminFlags.dwFlags, Bit(5) | Bit(6) | Bit(8) | Bit(11) | Bit(21));
  EXPECT_EQ(s->sAdminFlags.bFixedCode, 1);
  EXPECT_EQ(s->dwInstalledOptions, 0u);
  EXPECT_EQ(s->dwInstalledMemory, 256u);
  EXPECT_EQ(s->dwRamDiskSize, 0u);
  EXPECT_EQ(s->dwRasterFlags, 0u);
  EXPECT_EQ(s->dwPdlOptionFlags, 1u);
  EXPECT_EQ(s->bPdlModuleNo, 0);
  EXPECT_EQ(s->bPdlId, 11);
  EXPECT_EQ(s->bRenderModuleNo, 1);
  EXPECT_EQ(s->dwPdlFeatures, 0x240007FFu);
  EXPECT_EQ(s->wPclXlOptions, Bit(2));
  EXPECT_EQ(s->wPdlOptions216, Bit(2));
  EXPECT_EQ(s->wPdlOptions224, Bit(2));
  EXPECT_EQ(s->wTpdlOptions, Bit(2));
  EXPECT_EQ(s->sUnits, 0);
  EXPECT_EQ(s->wOptions236, 3);
  EXPECT_EQ(s->wOptions240, 1);
  EXPECT_EQ(s->bOption242, 100);
  EXPECT_EQ(s->bUserSetChange, 0);
  // The primary language of 1033: 0x409 without its sublanguage bits is 9. The full id goes to
  // wSetupLangID.
  EXPECT_EQ(s->dwUserLangID, 9u);
  EXPECT_EQ(s->wSetupLangID, 1033);
  EXPECT_EQ(s->wJobStorageFlags, Bit(3) | Bit(2));
  EXPECT_EQ(s->wPdfFlags, 5);
  EXPECT_EQ(s->wPdfMarker, 1);
  EXPECT_EQ(s->wPdfEncryption, 1);
  EXPECT_EQ(s->dwPdfSaveOptions, 0x100u);
  EXPECT_EQ(s->dwOptions1316, 1u);
  EXPECT_EQ(std::u16string(s->wPort), u"9094");
  EXPECT_EQ(s->bPolicyNotifyFixed, 1);
  EXPECT_EQ(s->bJobEmailOption, 1);
  EXPECT_EQ(s->dwProfileFlags, Bit(1));
  EXPECT_EQ(s->dwXpsSaveOptions, 0x100u);
  // Every field not named stays zero: count the non-zero bytes.
  const BYTE* p = reinterpret_cast<const BYTE*>(s);
  size_t nonZero = 0;
  for (DWORD i = 0; i < kPrinterSetupSize; ++i) nonZero += p[i] != 0;
  // An upper bound, because the exact number depends on the system: bit 17 of the option flags
  // makes one more byte non-zero where it is set.
  EXPECT_LE(nonZero, 60u);
  // The record is the object's record and its loaded copy.
  EXPECT_EQ(pd.GetPrinterSetup(), s);
  ASSERT_NE(pd.GetLoadedPrinterSetup(), nullptr);
  EXPECT_EQ(std::memcmp(pd.GetLoadedPrinterSetup(), s, kPrinterSetupSize), 0);
}

// The device and storage flags and the installed-options mask, model by
// model.
TEST_F(PrinterSetupDefaultTest, DeviceFlagsAndOptionMaskFollowTheModel) {
  // The flags of the plain model without bit 17. The case with H190 bits 9 and 16 spells out its
  // flags instead, because bit 12 is missing there.
  const DWORD always = Bit(4) | Bit(11) | Bit(12);
  struct Case {
    const char* what;
    Model model;
    DWORD flags8;
    short finisher;
    DWORD mask;
    DWORD ramDisk;
    WORD jobStorage;
  } cases[] = {
      {"H202 bit 5", {{{202, Bit(5)}}}, always | Bit(0) | Bit(1) | Bit(6), 0, 1, 0, Bit(3) | Bit(1)},
      {"H202 bit 5 and H194 bit 16: added, not OR-ed",
       {{{202, Bit(5)}, {194, Bit(16)}}},
       always | Bit(0) | Bit(1) | Bit(6),
       0,
       2,
       0,
       Bit(3) | Bit(1)},
      {"H202 bit 4", {{{202, Bit(4)}}}, always, 0, 874, 0, Bit(3) | Bit(2)},
      {"W246 = 1", {{}, {{246, 1}}}, always | Bit(2), 1, 32, 0, Bit(3) | Bit(1)},
      {"W246 = 1, H194 bit 16", {{{194, Bit(16)}}, {{246, 1}}}, always | Bit(2), 1, 33, 0, Bit(3) | Bit(1)},
      {"W246 = 2", {{}, {{246, 2}}}, always | Bit(1), 1, 64, 0, Bit(3) | Bit(1)},
      {"RAM disk, W254 = 0", {{{190, Bit(7)}}}, always, 1, 0, 12, Bit(3) | Bit(2)},
      {"RAM disk, W254 = 20", {{{190, Bit(7)}}, {{254, 20}}}, always, 1, 0, 20, Bit(3) | Bit(2)},
      {"H190 bits 9 and 16, H206 bit 16, H210 bit 9",
       {{{190, Bit(9) | Bit(16)}, {206, Bit(16)}, {210, Bit(9)}}},
       Bit(0) | Bit(4) | Bit(5) | Bit(11) | Bit(18),
       1,
       0,
       0,
       Bit(3) | Bit(2)},
      {"W252 replaces the mask, bit 0 from H202 bit 21",
       {{{190, Bit(16)}, {202, Bit(21)}}, {{252, 0x5}}, {1024, 7, 1023}},
       always | Bit(0) | Bit(1) | Bit(2),
       1,
       5,
       0,
       Bit(3) | Bit(1)},
      {"W252 without H202 bit 21 clears bit 0",
       {{{190, Bit(16)}}, {{252, 0x2}}, {1024, 6814}},
       always | Bit(21),
       1,
       2,
       0,
       Bit(3) | Bit(1)},
      {"option 6813 on a model with H214 bit 26",
       {{{214, Bit(26)}}, {{252, 0x1}}, {6813}},
       always | Bit(21),
       1,
       1,
       0,
       Bit(3) | Bit(1)},
      {"option 6813 without H214 bit 26", {{}, {{252, 0x1}}, {6813}}, always | Bit(1), 1, 1, 0, Bit(3) | Bit(1)},
      {"option 7021 not installed clears the storage bit of W246",
       {{}, {{246, 2}}, {7021}},
       always,
       1,
       64,
       0,
       Bit(3) | Bit(2)},
  };
  // Mask bit n goes with the n-th option record, counted from 0: W252 = 0x2 over {1024, 6814}
  // installs 6814 alone, which brings flag bit 21. Without W252 the mask is a sum: H202 bit 5
  // gives 1 and H194 bit 16 adds 1, so 2, where OR would leave 1. In the same way 32 becomes 33.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDefaultsPrinterData pd;
    Bind(pd);
    pd.UseModel(c.model);
    PRINTER_SETUP* s = pd.CreateDefaultSetup();
    ASSERT_NE(s, nullptr);
    // Bit 17 depends on the system and not on the model, so it is taken out before comparing.
    EXPECT_EQ(s->dwOptionFlags & ~Bit(17), c.flags8);
    EXPECT_EQ(s->wFinisherType, c.finisher);
    EXPECT_EQ(s->dwInstalledOptions, c.mask);
    // A RAM disk takes its size from W254, with 12 when that word is 0; without H190 bit 7 the
    // size stays 0.
    EXPECT_EQ(s->dwRamDiskSize, c.ramDisk);
    // Follows from the option flags: with bit 1, 2 or 21 set the value is bits 3 and 1, otherwise
    // bits 3 and 2. Option 7021 shows the link, as it clears flag bit 1 and the storage value
    // changes with it.
    EXPECT_EQ(s->wJobStorageFlags, c.jobStorage);
  }
}

// The one model whose default mask applies only outside the Chinese UI,
// and which keeps bit 0 of the flag word.
TEST_F(PrinterSetupDefaultTest, ExceptionModelKeepsItsMaskInChineseUi) {
  const Model model{{{194, 2u << 5}, {190, Bit(16)}}, {{250, 19}, {228, 20}, {252, 0x6}}, {}, 0};
  // 0xC0 is the language value that counts as the Chinese UI here: the mask is then 0 and not the
  // 6 from W252.
  for (WORD language : {WORD{1033}, WORD{0xC0}}) {
    SCOPED_TRACE(language);
    CDefaultsPrinterData pd;
    Bind(pd);
    pd.wLanguage = language;
    pd.UseModel(model);
    PRINTER_SETUP* s = pd.CreateDefaultSetup();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->dwInstalledOptions, language == 0xC0 ? 0u : 6u);
    // H202 bit 21 is not set in this model. For the models above that clears bit 0 once W252 gives
    // the mask; here the bit has to survive.
    EXPECT_NE(s->dwOptionFlags & Bit(0), 0u);  // from H190 bit 16, left alone
  }
}

// The second flag word from the model and the two printer-data values; the
// PDL and raster defaults; the units and language from the UI language.
TEST_F(PrinterSetupDefaultTest, ValuesPdlAndLanguageShapeTheRecord) {
  {
    SCOPED_TRACE("tab options 6, quick-print default 1, device code 17, German UI");
    // Both values must be stored before the record is created. They stay in the printer data for
    // the cases further down, which compare just PDL, raster and feature fields.
    PutDword(u"ZvTabOptions", 6);
    PutDword(u"ZvQPDefault", 1);
    CDefaultsPrinterData pd;
    Bind(pd);
    pd.wLanguage = 1031;
    pd.UseModel(Model{{{202, 17u << 7}}});
    PRINTER_SETUP* s = pd.CreateDefaultSetup();
    ASSERT_NE(s, nullptr);
    // The stored 6, binary 110, appears as bits 9 and 10 in place of the default bit 8. Bit 2 is
    // also new compared with the plain model.
    EXPECT_EQ(s->sAdminFlags.dwFlags, Bit(2) | Bit(5) | Bit(6) | Bit(9) | Bit(10) | Bit(11) | Bit(21));
    EXPECT_EQ(s->sUnits, 2);
    EXPECT_EQ(s->wSetupLangID, 1031);
  }
  struct Case {
    const char* what;
    Model model;
    DWORD pdl;
    BYTE moduleNo;
    DWORD raster;
    DWORD features;
    WORD pclXl;
  } cases[] = {
      {"active PDL 3 in record 2", {}, 3, 2, 0, 0x240007FF, Bit(2)},
      {"PDL 8 switches raster mode on", {}, 8, 1, 1, 0x200005FC, Bit(2)},
      {"PDL 9 likewise", {}, 9, 1, 1, 0x200005FC, Bit(2)},
      {"H198 bit 3", {{{198, Bit(3)}}}, 11, 0, 1, 0x200005FC, Bit(2) | Bit(8)},
      {"H198 bits 5 and 6 read as 2", {{{198, 2u << 5}}}, 11, 0, 1, 0x200005FC, Bit(2)},
      {"H198 bits 5 and 6 read as 3", {{{198, 3u << 5}}}, 11, 0, 0, 0x240007FF, Bit(2)},
  };
  // Raster flag and feature word change together: with raster mode on, 0x240007FF loses bits 0, 1,
  // 9 and 26 and becomes 0x200005FC. H198 bits 5 and 6 are read as one number, so 2 switches the
  // mode on and 3 does not, although bit 6 is set in both.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDefaultsPrinterData pd;
    Bind(pd);
    pd.dwPdl = c.pdl;
    pd.bPdlModuleNo = c.moduleNo;
    pd.UseModel(c.model);
    PRINTER_SETUP* s = pd.CreateDefaultSetup();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->bPdlId, c.pdl);
    EXPECT_EQ(s->bPdlModuleNo, c.moduleNo);
    EXPECT_EQ(s->dwRasterFlags, c.raster);
    EXPECT_EQ(s->dwPdlFeatures, c.features);
    EXPECT_EQ(s->wPclXlOptions, c.pclXl);
  }
}

// Without a model header there is no default and no current record.
TEST_F(PrinterSetupDefaultTest, NoModelHeaderNoRecord) {
  CDefaultsPrinterData pd;
  Bind(pd);
  pd.UseModel(Model{});
  // The first call must succeed, so that the null afterwards can be put down to the missing header
  // and not to the printer or the model data.
  ASSERT_NE(pd.CreateDefaultSetup(), nullptr);
  pd.bModel = false;
  EXPECT_EQ(pd.CreateDefaultSetup(), nullptr);
}

// The defaults a converted record gets depend on the version it had.
TEST_F(PrinterSetupDefaultTest, UpgradeFillsTheFieldsAddedSinceTheOldVersion) {
  CDefaultsPrinterData pd;
  Bind(pd);
  pd.wLanguage = 1036;
  pd.UseModel(Model{{{206, Bit(16)}, {210, Bit(9)}}});

  // A converted record: every byte set, so that what the upgrade clears
  // and what it leaves can both be seen.
  auto converted = [] {
    // A field that reads 0xFF afterwards was left alone. The two admin flag words start at zero
    // instead, so that bits the upgrade sets become visible. The old version is passed as an
    // argument, as dwVersion already holds the current one.
    PRINTER_SETUP s;
    std::memset(&s, 0xFF, sizeof(s));
    s.dwVersion = kPrinterSetupVersion;
    // The byte counts include the end mark: 8 characters and a zero here, and five 2-byte units
    // for the port.
    std::memcpy(s.szUserNameOld, "Old Name", 9);
    std::memcpy(s.szDepartmentOld, "Old Dept", 9);
    std::memcpy(s.wPort, u"8080", 10);
    s.sAdminFlags.dwFlags = 0;
    s.sAdminFlags3.dwFlags = 0;
    return s;
  };

  {
    SCOPED_TRACE("version 289");
    PRINTER_SETUP s = converted();
    pd.UpgradeSetupDefaults(&s, 289);
    EXPECT_EQ(s.wPort[0], u'\0');  // the policy-manager port is emptied
    EXPECT_EQ(s.wServername[0], u'\0');
    EXPECT_EQ(s.bInstallVqpm, 0);
    EXPECT_EQ(s.bPolicyNotifyFixed, 1);
    EXPECT_EQ(s.dwPolicyNotifyRefuse, 0u);
    for (BYTE b : s.abVqpmPassword) EXPECT_EQ(b, 0);
    EXPECT_EQ(s.bDisplayAccountInfoAfterPrint, 0);
    EXPECT_EQ(s.bCustomMediaNames, 0);
    // The low word is replaced by 0x0100, the value of a new record, and the high word is kept. In
    // the next field just bits 0 and 1 are cleared.
    EXPECT_EQ(s.dwXpsSaveOptions, 0xFFFF0100u);
    EXPECT_EQ(s.wXpsSaveFlags, 0xFFFC);
    EXPECT_EQ(s.wszXpsFolder[0], u'\0');
    // The names are taken over from the older fields; the current ones held nothing but 0xFF
    // before.
    EXPECT_EQ(std::string(s.szUserName), "Old Name");
    EXPECT_EQ(std::string(s.szDepartment), "Old Dept");
    EXPECT_EQ(s.bAutoDetectSiteServer, 0);
    EXPECT_EQ(s.sAdminFlags.dwFlags, kAdminFlagIdtChecked);  // no "IDTPassword"
    EXPECT_EQ(s.dwOptionFlags & (Bit(14) | Bit(18)), Bit(18));
    EXPECT_EQ(s.wSetupLangID, 1036);
    EXPECT_EQ(s.wOptions236, 0xFFFF);  // only records of 264 or older
  }
  {
    SCOPED_TRACE("version 290");
    PRINTER_SETUP s = converted();
    // One version later the port and the policy fields count as already present, so they must come
    // through unchanged.
    pd.UpgradeSetupDefaults(&s, 290);
    EXPECT_EQ(std::u16string(s.wPort), u"8080");
    EXPECT_EQ(s.bInstallVqpm, 0xFF);
  }
  {
    SCOPED_TRACE("version 264");
    PRINTER_SETUP s = converted();
    pd.UpgradeSetupDefaults(&s, 264);
    // The low byte gets the new record's 3 while the high byte keeps its 0xFF.
    EXPECT_EQ(s.wOptions236, 0xFF03);
    EXPECT_EQ(s.wOptions238, 0);
    EXPECT_EQ(s.wOptions240, 1);
    EXPECT_EQ(s.bOption242, 100);
    EXPECT_EQ(s.dwOptionFlags & (Bit(10) | Bit(12) | Bit(13)), 0u);  // H206 bit 16 set
    EXPECT_EQ(s.wJobStorageFlags, 0xFFC0 | Bit(3) | Bit(1));         // storage flags set
    EXPECT_EQ(s.wTpdlOptions & Bit(1), 0u);
    EXPECT_EQ(s.dwOptions408, 0u);
    EXPECT_EQ(s.sAdminFlags.dwFlags & (Bit(8) | Bit(9) | Bit(10)), Bit(8));  // no "ZvTabOptions"
    EXPECT_EQ(s.sAdminFlags.dwFlags & (Bit(5) | Bit(6)), Bit(5) | Bit(6));
  }
  {
    SCOPED_TRACE("version 306 keeps what later layouts have");
    PRINTER_SETUP s = converted();
    // The older field still holds "Old Name", so this shows that a version 306 record keeps its
    // current name and is not overwritten from it.
    std::memcpy(s.szUserName, "Current", 8);
    pd.UpgradeSetupDefaults(&s, 306);
    EXPECT_EQ(std::string(s.szUserName), "Current");
    EXPECT_EQ(s.wPort[0], u'8');
    EXPECT_EQ(s.dwOptionFlags & Bit(14), 0u);  // cleared from 272 on
    EXPECT_EQ(s.dwOptionFlags & Bit(13), Bit(13));
  }
}

// The check against "IDTPassword" runs once per record: a record that
// carries the marker keeps its bits even when a password is stored.
TEST_F(PrinterSetupDefaultTest, UpgradeMarksTheIdTrackingCheckOnce) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(kLocalPrinter, &h, &defaults));
  const BYTE password[4] = {9, 8, 7, 6};
  ASSERT_EQ(SetPrinterDataW(h, u"IDTPassword", REG_BINARY, password, 4), ERROR_SUCCESS);
  ClosePrinter(h);

  CDefaultsPrinterData pd;
  Bind(pd);
  pd.UseModel(Model{});
  // A zeroed record has no marker, so the stored password is looked up: the marker and the
  // security lock are set, and the lock is entered in the third flag word as well.
  PRINTER_SETUP s{};
  pd.UpgradeSetupDefaults(&s, 307);
  EXPECT_EQ(s.sAdminFlags.dwFlags & (kAdminFlagIdtChecked | kAdminFlagSecurityLock),
            kAdminFlagIdtChecked | kAdminFlagSecurityLock);
  EXPECT_EQ(s.sAdminFlags3.dwFlags, kLockWordSecurityLock);

  // The password is still stored, so the marker alone keeps the lock from being set again. Without
  // it, each upgrade would bring back a lock that had been removed.
  PRINTER_SETUP checked{};
  checked.sAdminFlags.dwFlags = kAdminFlagIdtChecked;
  pd.UpgradeSetupDefaults(&checked, 307);
  EXPECT_EQ(checked.sAdminFlags.dwFlags & kAdminFlagSecurityLock, 0u);
  EXPECT_EQ(checked.sAdminFlags3.dwFlags, 0u);
  pd.UpgradeSetupDefaults(nullptr, 300);  // ignored
}
