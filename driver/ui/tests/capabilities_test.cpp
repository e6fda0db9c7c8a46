// Device capabilities as applications ask for them: DeviceCapabilitiesW of
// the spooler, which loads VQUU84RE.DLL from the driver folder and calls its
// DrvDeviceCapabilities. Two models: the demo model (the XML model file the
// demo printers use) and a small compiled model whose records each test
// chooses (media types, paper sources, feeder configurations, resolutions,
// PDL ids).
//
// Expected values come from the records written here and from the rules of
// the capability answers:
//   - DC_PAPERS lists the model's paper ids, then 256 ("Custom"), then
//     541 + j for custom size j; DC_PAPERNAMES and DC_PAPERSIZE list the
//     same papers in the same order (custom sizes in tenths of a millimetre:
//     thousandths of an inch x 0.254, 8500 x 11000 -> 2159 x 2794);
//   - the "Custom" size is Letter (2159 x 2794) for US English, else A4;
//   - a media type offered as a bin is 10000 + its id (284 never, 290 only
//     for PDL classes 0-4, 7, 11, 13); the automatic source (7) is left out
//     then; the installed sources are those of the feeder configuration
//     whose id is the setup record's +36;
//   - resolutions: highest x first, equal x in record order; none of 1200
//     dpi for PDL classes 1, 2 and 7.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../../framework/tests/model_flag_words_support.h"
#include "../../../framework/tests/printer_data_model_test_support.h"
#include "framework/page_size_preferences.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "../../../framework/tests/debug_switch_support.h"
#include "module_library_test_support.h"
#include "platform/debug.h"
#include "platform/devcaps.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

constexpr char16_t kModule[] = u"VQUU84RE.DLL";
constexpr char16_t kResourceModule[] = u"VQRc60_ENU.dll";
constexpr char16_t kDemoDriver[] = u"Morvade Caps Demo";
constexpr char16_t kSmallDriver[] = u"Morvade Caps Small";
constexpr char16_t kPrinter[] = u"Caps Printer";
constexpr WORD kDcZvOutBins = 1001;

// Texts of the stand-in resource module (strings_en.txt) used as names.
constexpr UINT kNameIds[] = {1551, 1552, 1553, 1554};
constexpr const char16_t* kNameTexts[] = {u"Encode Before Printing", u"Set Encryption Key", u"Encryption key:",
                                          u"Confirm encryption key:"};
constexpr UINT kMediaPrefixId = 2820;

using Names = std::vector<std::u16string>;
struct Point {
  LONG x, y;
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

// ---- The small model ---------------------------------------------------------

struct PaperRecord {
  WORD nameId, paperId, width, length;
};
struct SourceRecord {
  WORD nameId, id;
  ULONGLONG paperMask;
  WORD maxLength, minLength, maxWidth, minWidth;
  BYTE custom;
};
struct SmallModel {
  std::vector<WORD> pdlIds{0, 3, 9, 11};
  WORD pdlCount = 4;          // the header's count (may exceed the ids held)
  DWORD headerIdsHeld = 4;    // PDL ids the header record has room for
  WORD maxCopies = 250;
  DWORD h190 = 1;             // colour
  DWORD h198 = 1u << 23;      // stapler
  DWORD h206 = 1u << 24;      // EMF compliant
  WORD speed = 42;
  std::vector<PaperRecord> papers{{1551, 1, 2159, 2794}, {1552, 9, 2100, 2970}, {1553, 5, 2159, 3556},
                                  {1554, 11, 1480, 2100}};
  std::vector<std::pair<WORD, WORD>> mediaTypes{{1551, 256}, {1552, 284}, {1553, 290}, {1554, 257}};  // text, id
  std::vector<SourceRecord> sources{{1551, 7, 0xF, 4318, 1480, 2970, 980, 1},
                                    {1552, 257, 0x3, 3556, 2100, 2159, 1480, 0},
                                    {1553, 258, 0x6, 3556, 2100, 2159, 1480, 1},
                                    {1554, 4, 0xF, 4318, 1270, 2970, 700, 1}};
  std::vector<WORD> outputBins{261, 262, 263};
  std::vector<std::pair<WORD, WORD>> resolutions{{600, 600}, {1200, 600}, {300, 300}, {1200, 1200}, {600, 300}};
  std::vector<std::pair<DWORD, DWORD>> feeders{{0, 0x3}, {5, 0xD}};  // configuration id, source mask
};

std::vector<BYTE> BuildSmallModel(const SmallModel& m) {
  mdtest::ModelImage image;
  const size_t h = image.Add(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE + 2 * m.headerIdsHeld);
  image.Put<WORD>(h + 174, m.pdlCount);
  image.Put<WORD>(h + 176, m.maxCopies);
  mdtest::PutFlagWords(image, h, m);
  image.Put<WORD>(h + 228, m.speed);
  for (size_t i = 0; i < m.pdlIds.size() && i < m.headerIdsHeld; ++i) image.Put<WORD>(h + 438 + 2 * i, m.pdlIds[i]);
  for (size_t i = 0; i < m.papers.size(); ++i) {
    const size_t r = image.Add(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(i), MD_MEDIA_SIZE_SIZE);
    image.Put<WORD>(r + 12, m.papers[i].nameId);
    image.Put<WORD>(r + 16, m.papers[i].paperId);
    image.Put<WORD>(r + 24, m.papers[i].width);
    image.Put<WORD>(r + 26, m.papers[i].length);
  }
  for (size_t i = 0; i < m.mediaTypes.size(); ++i) {
    const size_t r = image.Add(MD_SECTION_MEDIA_TYPE, static_cast<WORD>(i), MD_MEDIA_TYPE_SIZE);
    image.Put<WORD>(r + 12, m.mediaTypes[i].first);
    image.Put<WORD>(r + 14, m.mediaTypes[i].second);
  }
  for (size_t i = 0; i < m.sources.size(); ++i) {
    const SourceRecord& s = m.sources[i];
    const size_t r = image.Add(MD_SECTION_PAPER_SOURCE, static_cast<WORD>(i), MD_PAPER_SOURCE_SIZE);
    image.Put<WORD>(r + 12, s.nameId);
    image.Put<WORD>(r + 14, s.id);
    image.Put<ULONGLONG>(r + 16, s.paperMask);
    image.Put<WORD>(r + 32, s.maxLength);
    image.Put<WORD>(r + 34, s.minLength);
    image.Put<WORD>(r + 36, s.maxWidth);
    image.Put<WORD>(r + 38, s.minWidth);
    image.Put<BYTE>(r + 40, s.custom);
  }
  for (size_t i = 0; i < m.outputBins.size(); ++i) {
    const size_t r = image.Add(MD_SECTION_OUTPUT_BIN, static_cast<WORD>(i), MD_OUTPUT_BIN_SIZE);
    image.Put<WORD>(r + 14, m.outputBins[i]);
  }
  for (size_t i = 0; i < m.resolutions.size(); ++i) {
    const size_t r = image.Add(MD_SECTION_RESOLUTION, static_cast<WORD>(i), MD_RESOLUTION_SIZE);
    image.Put<WORD>(r + 14, m.resolutions[i].first);
    image.Put<WORD>(r + 16, m.resolutions[i].second);
  }
  for (size_t i = 0; i < m.feeders.size(); ++i) {
    const size_t r = image.Add(MD_SECTION_ENTRY_CODE, static_cast<WORD>(i), MD_ENTRY_CODE_SIZE);
    image.Put<DWORD>(r + 12, m.feeders[i].first);
    image.Put<DWORD>(r + 16, m.feeders[i].second);
  }
  return image.Bytes();
}

// ---- The fixture -------------------------------------------------------------

class CapabilitiesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDemoDriver, u"VQUC84RE.DLL", u"C4535.XML", kModule,
                                              {kResourceModule}));
    ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, kModule)) << "the library is built";
    ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, kResourceModule)) << "the resource module is built";
    std::filesystem::copy_file(mdtest::FixtureModel(), mdtest::HostOf(mdtest::DriverFolder()) / "C4535.XML",
                               std::filesystem::copy_options::overwrite_existing);
  }
  // British English: the "Custom" size is A4 unless a test asks for US English.
  zv::settings::ScopedSetting language_{"UserLanguage", "0x0809"};

  void TearDown() override {
    RemovePrinter();
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
  }

  // The printer on the demo model, or on the small model.
  void AddDemoPrinter() { AddPrinterOn(kDemoDriver); }
  void AddSmallPrinter(const SmallModel& model = SmallModel()) {
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kSmallDriver, u"VQUC84RE.DLL", u"CAPSMALL.MDX", kModule,
                                              {kResourceModule}));
    const std::vector<BYTE> records = BuildSmallModel(model);
    mdtest::WriteFile(mdtest::DriverFolder() + u"CAPSMALL.MDX", mdtest::CompiledModelFile(records));
    AddPrinterOn(kSmallDriver);
  }
  // A printer on the driver (one made before goes first), with a setup
  // record and a default DEVMODE whose pdMain the test may change.
  void AddPrinterOn(const char16_t* driver) {
    RemovePrinter();
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, driver, u"LPT1:"));
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kPrinter, &hPrinter_, &defaults));
    setup_.dwSize = kPrinterSetupSize;
    setup_.dwVersion = kPrinterSetupVersion;
    SaveSetup();
    SaveDefaultDevMode(DefaultDevMode());
  }
  void RemovePrinter() {
    if (hPrinter_) ClosePrinter(hPrinter_);
    hPrinter_ = nullptr;
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
  }
  // The printer's default DEVMODE: A4 from the automatic source.
  static std::vector<BYTE> DefaultDevMode(BYTE bListEnhancement = 0, SHORT sSource = 7) {
    std::vector<BYTE> bytes = mdtest::MakeDevMode(9);
    auto* pDm = reinterpret_cast<DEVMODEW*>(bytes.data());
    pDm->dmSpecVersion = DM_SPECVERSION;
    pDm->dmDriverVersion = 0x103;  // the driver's DEVMODE version
    pDm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_DEFAULTSOURCE;
    pDm->dmDefaultSource = sSource;
    bytes[kDevModeWPublicSize + 4636] = bListEnhancement;
    return bytes;
  }
  void SaveDefaultDevMode(std::vector<BYTE> devmode) {
    PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(devmode.data())};
    ASSERT_TRUE(SetPrinterW(hPrinter_, 8, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();
  }
  void SaveSetup() {
    ASSERT_EQ(SetPrinterDataW(hPrinter_, kPrinterSetupValueNameW, REG_BINARY, reinterpret_cast<const BYTE*>(&setup_),
                              sizeof(setup_)),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  void SetData(const char16_t* name, DWORD type, const void* data, DWORD cb) {
    ASSERT_EQ(SetPrinterDataW(hPrinter_, name, type, static_cast<const BYTE*>(data), cb),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  void SetCustomSizes(DWORD count, const std::vector<BYTE>& data) {
    SetData(u"JtCPSCount", REG_DWORD, &count, sizeof(count));
    SetData(u"JtCPSData", REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
  }
  // The per-user value of the printer.
  static void SetUserValue(const char16_t* name, const void* data, DWORD cb) {
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::u16string(u"SOFTWARE\\Morvade Quel\\") + kPrinter).c_str(), 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(hKey, name, 0, REG_BINARY, static_cast<const BYTE*>(data), cb), ERROR_SUCCESS);
    RegCloseKey(hKey);
  }

  // The answer without a buffer, then with one of that many entries (and
  // room to spare, which must stay untouched).
  int Count(WORD index, const DEVMODEW* pDevMode = nullptr) {
    return DeviceCapabilitiesW(kPrinter, nullptr, index, nullptr, pDevMode);
  }
  template <size_t kEntryBytes>
  std::vector<BYTE> Fetch(WORD index, int* pAnswer, const DEVMODEW* pDevMode = nullptr) {
    const int n = Count(index, pDevMode);
    EXPECT_GE(n, 0) << "index " << index;
    std::vector<BYTE> out(static_cast<size_t>(std::max(n, 0) + 4) * kEntryBytes, 0xAB);
    *pAnswer = DeviceCapabilitiesW(kPrinter, nullptr, index, reinterpret_cast<LPWSTR>(out.data()), pDevMode);
    for (size_t i = static_cast<size_t>(std::max(n, 0)) * kEntryBytes; i < out.size(); ++i)
      if (out[i] != 0xAB) {
        ADD_FAILURE() << "index " << index << " wrote beyond its count at byte " << i;
        break;
      }
    out.resize(static_cast<size_t>(std::max(*pAnswer, 0)) * kEntryBytes);
    return out;
  }
  std::vector<WORD> Words(WORD index, const DEVMODEW* pDevMode = nullptr) {
    int answer = 0;
    std::vector<BYTE> bytes = Fetch<2>(index, &answer, pDevMode);
    std::vector<WORD> out(bytes.size() / 2);
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
  }
  std::vector<DWORD> Dwords(WORD index) {
    int answer = 0;
    std::vector<BYTE> bytes = Fetch<4>(index, &answer);
    std::vector<DWORD> out(bytes.size() / 4);
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
  }
  std::vector<Point> Points(WORD index) {
    int answer = 0;
    std::vector<BYTE> bytes = Fetch<8>(index, &answer);
    std::vector<Point> out(bytes.size() / 8);
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 8);
    return out;
  }
  template <size_t kChars>
  Names NameList(WORD index, const DEVMODEW* pDevMode = nullptr) {
    int answer = 0;
    std::vector<BYTE> bytes = Fetch<kChars * 2>(index, &answer, pDevMode);
    Names out;
    for (size_t at = 0; at + kChars * 2 <= bytes.size(); at += kChars * 2) {
      std::u16string entry(kChars, u'\0');
      std::memcpy(entry.data(), bytes.data() + at, kChars * 2);
      EXPECT_EQ(entry.back(), u'\0') << "index " << index << ": an entry ends within its " << kChars << " characters";
      out.push_back(entry.substr(0, entry.find(u'\0')));
    }
    return out;
  }

  HANDLE hPrinter_ = nullptr;
  alignas(8) PRINTER_SETUP setup_{};
};

// A custom size entry of "JtCPSData".
void AddCustomSize(std::vector<BYTE>* pData, const char* name, DWORD width, DWORD length, DWORD unit) {
  BYTE entry[48] = {};
  std::memcpy(entry, name, std::min<size_t>(std::strlen(name), 32));
  std::memcpy(entry + 32, &width, 4);
  std::memcpy(entry + 36, &length, 4);
  std::memcpy(entry + 40, &unit, 4);
  pData->insert(pData->end(), entry, entry + sizeof(entry));
}

// ---- Every index -------------------------------------------------------------

TEST_F(CapabilitiesTest, EveryIndexOfTheDemoModelAnswers) {
  AddDemoPrinter();
  for (WORD index = DC_FIELDS; index <= DC_MEDIATYPES; ++index)
    EXPECT_NE(Count(index), -1) << "index " << index;
  EXPECT_NE(Count(kDcZvOutBins), -1);
  EXPECT_EQ(Count(1000), -1) << "an index not in the table";
  EXPECT_EQ(Count(36), -1);
}

TEST_F(CapabilitiesTest, EachAnswerWritesItsDebugLine) {
  AddSmallPrinter();
  zvtest::SetDebugSwitch(true);  // read by the library when it is loaded for the call
  std::vector<std::string> lines;
  {
    zv::debug::ScopedCapture capture;
    EXPECT_EQ(Count(1000), -1);
    EXPECT_EQ(Count(DC_NUP), 8);
    EXPECT_EQ(Count(DC_COPIES), 250);
    EXPECT_EQ(Count(DC_MAXEXTENT), 2970 | (4318 << 16));
    lines = zv::debug::TakeCaptured();
  }
  zvtest::SetDebugSwitch(false);
  auto has = [&](const std::string& text) {
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("VQUU84RE.dll: DrvDeviceCapabilities(): Not handled, iDevCap = 1000\n"));
  EXPECT_TRUE(has("VQUU84RE.dll: DrvDeviceCapabilities(): DC_NUP(33): 8\n"));
  EXPECT_TRUE(has("VQUU84RE.dll: DrvDeviceCapabilities(): DC_COPIES: 250\n"));
  EXPECT_TRUE(has("VQUU84RE.dll: DrvDeviceCapabilities(): DC_MIN/MAXEXTENT(idevcap=5): 10de0b9a\n"));
}

TEST_F(CapabilitiesTest, SingleValueAnswersOfTheSmallModel) {
  SmallModel model;
  AddSmallPrinter(model);
  setup_.dwOptionFlags = 1;  // duplex unit
  setup_.dwInstalledMemory = 512;
  SaveSetup();
  struct Case {
    WORD index;
    int answer;
  };
  const Case cases[] = {
      {DC_DUPLEX, 1},          {DC_SIZE, kDevModeWPublicSize}, {DC_EXTRA, kPrivateAreaSize},
      {DC_VERSION, DM_SPECVERSION}, {DC_FILEDEPENDENCIES, 0},  {DC_TRUETYPE, 7},
      {DC_ORIENTATION, 90},    {DC_COPIES, 250},               {DC_BINADJUST, 0},
      {DC_EMF_COMPLIANT, 1},   {DC_DATATYPE_PRODUCED, 0},      {DC_COLLATE, 1},
      {DC_MANUFACTURER, 0},    {DC_MODEL, 0},                  {DC_PRINTRATE, 42},
      {DC_PRINTRATEUNIT, 1},   {DC_PRINTERMEM, 512 * 1024},    {DC_STAPLE, 1},
      {DC_PRINTRATEPPM, 42},   {DC_COLORDEVICE, 1},            {DC_NUP, 8},
      {DC_MINEXTENT, 980 | (1480 << 16)}, {DC_MAXEXTENT, 2970 | (4318 << 16)},
  };
  for (const Case& c : cases) EXPECT_EQ(Count(c.index), c.answer) << "index " << c.index;
  EXPECT_EQ(static_cast<DWORD>(Count(DC_DRIVER)), static_cast<DWORD>(Count(DC_DRIVER))) << "stable";
  EXPECT_NE(Count(DC_FIELDS), -1);

  // The model flags off, no duplex unit.
  model.h190 = 0;
  model.h198 = 0;
  model.h206 = 1u << 12;
  AddSmallPrinter(model);
  setup_.dwOptionFlags = 0;
  SaveSetup();
  EXPECT_EQ(Count(DC_DUPLEX), 0);
  EXPECT_EQ(Count(DC_STAPLE), 0);
  EXPECT_EQ(Count(DC_COLORDEVICE), 0);
  EXPECT_EQ(Count(DC_EMF_COMPLIANT), 1) << "bit 12 marks an EMF-compliant model too";
}

TEST_F(CapabilitiesTest, AnswersThatNeedNoPrinterDataComeWithoutOne) {
  // No such printer: the spooler cannot open it.
  EXPECT_EQ(DeviceCapabilitiesW(u"Nobody's Printer", nullptr, DC_NUP, nullptr, nullptr), -1);
  // The export itself, without a printer.
  AddDemoPrinter();
  HMODULE m = LoadLibraryW(zvtest::DriverFolderFile(kModule).c_str());
  ASSERT_NE(m, nullptr) << zv::loader::LastLoadError();
  auto caps = reinterpret_cast<PFN_DrvDeviceCapabilities>(GetProcAddress(m, "DrvDeviceCapabilities"));
  ASSERT_NE(caps, nullptr);
  DWORD nup[8] = {};
  EXPECT_EQ(caps(nullptr, nullptr, DC_NUP, nup, nullptr), 8u);
  EXPECT_EQ(std::vector<DWORD>(nup, nup + 8), (std::vector<DWORD>{1, 2, 4, 6, 9, 12, 16, 25}));
  EXPECT_EQ(caps(nullptr, nullptr, DC_TRUETYPE, nullptr, nullptr), 7u);
  WCHAR files[4] = {u'x', u'y', 0, 0};
  EXPECT_EQ(caps(nullptr, nullptr, DC_FILEDEPENDENCIES, files, nullptr), 0u);
  EXPECT_EQ(files[0], u'\0');
  EXPECT_EQ(caps(nullptr, nullptr, DC_PAPERS, nullptr, nullptr), 0xFFFFFFFFu) << "no printer data";
  EXPECT_EQ(caps(nullptr, nullptr, 1000, nullptr, nullptr), 0xFFFFFFFFu);
  // With the printer's handle, as the spooler passes it.
  WCHAR name[] = u"Caps Printer";
  EXPECT_EQ(caps(hPrinter_, name, DC_COPIES, nullptr, nullptr), 999u) << "the demo model's Max_Copy";
  EXPECT_TRUE(FreeLibrary(m));
}

// ---- Papers ------------------------------------------------------------------

TEST_F(CapabilitiesTest, DemoPapersNamesAndSizesAgree) {
  AddDemoPrinter();
  const std::vector<WORD> papers = Words(DC_PAPERS);
  // The model file's sizes in their order (the three Oficio sizes are
  // variants of other locales), then "Custom".
  EXPECT_EQ(papers, (std::vector<WORD>{1, 5, 7, 8, 9, 11, 13, 20, 256}));
  const Names names = NameList<64>(DC_PAPERNAMES);
  const std::vector<Point> sizes = Points(DC_PAPERSIZE);
  ASSERT_FALSE(papers.empty());
  ASSERT_EQ(names.size(), papers.size());
  ASSERT_EQ(sizes.size(), papers.size());
  EXPECT_EQ(names.back(), u"Custom");
  EXPECT_EQ(sizes[0], (Point{2159, 2794})) << "Letter 215.9 x 279.4 mm";
  EXPECT_EQ(sizes[4], (Point{2100, 2970})) << "A4";
}

TEST_F(CapabilitiesTest, CustomSizesFollowTheCustomEntryInBothUnits) {
  AddSmallPrinter();
  std::vector<BYTE> data;
  AddCustomSize(&data, "Letter in inches", 8500, 11000, 0);
  AddCustomSize(&data, "Card", 1000, 1485, 1);
  AddCustomSize(&data, "Card in inches", 3937, 5846, 0);
  SetCustomSizes(3, data);

  EXPECT_EQ(Words(DC_PAPERS), (std::vector<WORD>{1, 9, 5, 11, 256, 541, 542, 543}));
  const Names names = NameList<64>(DC_PAPERNAMES);
  EXPECT_EQ(names, (Names{kNameTexts[0], kNameTexts[1], kNameTexts[2], kNameTexts[3], u"Custom", u"Letter in inches",
                          u"Card", u"Card in inches"}));
  const std::vector<Point> sizes = Points(DC_PAPERSIZE);
  const std::vector<Point> expected{{2159, 2794}, {2100, 2970}, {2159, 3556}, {1480, 2100}, {2100, 2970},
                                    {2159, 2794}, {1000, 1485}, {1000, 1485}};
  EXPECT_EQ(sizes, expected) << "the UI language is not US English: the Custom entry is A4";

  // A printer whose language is PDF offers no custom sizes.
  setup_.bPdlId = 7;
  SaveSetup();
  EXPECT_EQ(Words(DC_PAPERS), (std::vector<WORD>{1, 9, 5, 11, 256}));
  EXPECT_EQ(Count(DC_PAPERNAMES), 5);
  EXPECT_EQ(Count(DC_PAPERSIZE), 5);
}

TEST_F(CapabilitiesTest, AClientReadsTheUsersOwnCustomSizesWhenPdMainSaysSo) {
  AddSmallPrinter();
  std::vector<BYTE> printerSizes, userSizes;
  AddCustomSize(&printerSizes, "Printer's", 1000, 1500, 1);
  AddCustomSize(&userSizes, "Mine", 1100, 1600, 1);
  AddCustomSize(&userSizes, "Also mine", 1200, 1700, 1);
  SetCustomSizes(1, printerSizes);
  const DWORD two = 2;
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::u16string(u"SOFTWARE\\Morvade Quel\\") + kPrinter).c_str(), 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(hKey, u"JtCPSCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(hKey, u"JtCPSData", 0, REG_BINARY, userSizes.data(), static_cast<DWORD>(userSizes.size())),
            ERROR_SUCCESS);
  RegCloseKey(hKey);
  struct Case {
    const char* name;
    bool administrator;  // else a client: the printer cannot be opened for administration
    BYTE perUser;        // pdMain +4634
    Names custom;
  };
  const Case cases[] = {
      {"a client, sizes per user", false, 1, {u"Mine", u"Also mine"}},
      {"a client, the printer's sizes", false, 0, {u"Printer's"}},
      {"the printer's own computer", true, 1, {u"Printer's"}},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> dm = DefaultDevMode();
    dm[kDevModeWPublicSize + 4634] = c.perUser;
    SaveDefaultDevMode(dm);
    zv::spooler::SetAdministrator(c.administrator);
    const Names names = NameList<64>(DC_PAPERNAMES);
    zv::spooler::SetAdministrator(true);
    ASSERT_GE(names.size(), 5u) << c.name;
    EXPECT_EQ(Names(names.begin() + 5, names.end()), c.custom) << c.name;
  }
}

TEST_F(CapabilitiesTest, TheCustomCountStandsOnlyForWholeStoredEntries) {
  AddSmallPrinter();
  struct Case {
    const char* name;
    DWORD count;
    size_t bytes;     // of "JtCPSData"
    int expected;     // custom sizes listed
  };
  const Case cases[] = {
      {"count within the list", 1, 96, 1},
      {"count beyond the list", 5, 96, 2},
      {"a cut entry", 2, 48 + 20, 1},
      {"no list", 3, 0, 0},
      {"huge count", 0xFFFFFFFFu, 48, 1},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> data;
    AddCustomSize(&data, "First", 1000, 1500, 1);
    AddCustomSize(&data, "Second", 1200, 1800, 1);
    data.resize(c.bytes);
    if (c.bytes == 0) {
      DeletePrinterDataW(hPrinter_, u"JtCPSData");
      SetData(u"JtCPSCount", REG_DWORD, &c.count, 4);
    } else {
      SetCustomSizes(c.count, data);
    }
    const int total = 4 + 1 + c.expected;
    EXPECT_EQ(Count(DC_PAPERS), total) << c.name;
    EXPECT_EQ(Count(DC_PAPERNAMES), total) << c.name;
    EXPECT_EQ(Count(DC_PAPERSIZE), total) << c.name;
    EXPECT_EQ(Words(DC_PAPERS).size(), static_cast<size_t>(total)) << c.name;
    EXPECT_EQ(NameList<64>(DC_PAPERNAMES).size(), static_cast<size_t>(total)) << c.name;
    EXPECT_EQ(Points(DC_PAPERSIZE).size(), static_cast<size_t>(total)) << c.name;
  }
}

TEST_F(CapabilitiesTest, CustomNamesEndWithinTheirThirtyTwoBytes) {
  AddSmallPrinter();
  std::vector<BYTE> data;
  AddCustomSize(&data, "", 1000, 1500, 1);
  std::memset(data.data(), 'N', 32);  // no terminator within the name
  AddCustomSize(&data, "Next", 1000, 1500, 1);
  SetCustomSizes(2, data);
  const Names names = NameList<64>(DC_PAPERNAMES);
  ASSERT_EQ(names.size(), 7u);
  EXPECT_EQ(names[5], std::u16string(32, u'N'));
  EXPECT_EQ(names[6], u"Next");
}

TEST_F(CapabilitiesTest, TheCustomEntryIsLetterForUsEnglish) {
  zv::settings::ScopedSetting language("UserLanguage", "0x0409");
  AddSmallPrinter();
  EXPECT_EQ(Points(DC_PAPERSIZE).back(), (Point{2159, 2794}));
}

TEST_F(CapabilitiesTest, ListEnhancementOrdersThePapersByUseAndKeepsEveryPaper) {
  AddSmallPrinter();
  std::vector<BYTE> data;
  AddCustomSize(&data, "Mine", 1000, 1500, 1);
  SetCustomSizes(1, data);
  // Use counts: A5 (11) 9 times, A4 (9) and Legal (5) 4 times each (stored
  // in that order), a paper the model lacks (66) most of all. Letter (1) is
  // not named.
  const PaperSizeUseEntry preferences[] = {{9, 4}, {66, 100}, {5, 4}, {11, 9}};
  SetUserValue(u"PageSizePreference", preferences, sizeof(preferences));

  struct Case {
    const char* name;
    BYTE enhancement;
    std::vector<WORD> papers;
  };
  const Case cases[] = {
      {"record order without list enhancement", 0, {1, 9, 5, 11, 256, 541}},
      {"by use, then the papers the list lacks", 1, {11, 9, 5, 1, 256, 541}},
  };
  for (const Case& c : cases) {
    // The user's choice is pdMain's, in the printer's default DEVMODE.
    SaveDefaultDevMode(DefaultDevMode(c.enhancement));
    const DEVMODEW* pDm = nullptr;
    EXPECT_EQ(Words(DC_PAPERS, pDm), c.papers) << c.name;
    // Names and sizes list the same papers in the same order.
    Names names;
    std::vector<Point> sizes;
    for (WORD id : c.papers) {
      for (size_t i = 0; i < 4; ++i)
        if (SmallModel().papers[i].paperId == id) {
          names.push_back(kNameTexts[i]);
          sizes.push_back({SmallModel().papers[i].width, SmallModel().papers[i].length});
        }
    }
    names.push_back(u"Custom");
    names.push_back(u"Mine");
    sizes.push_back({2100, 2970});
    sizes.push_back({1000, 1500});
    EXPECT_EQ(NameList<64>(DC_PAPERNAMES, pDm), names) << c.name;
    int answer = 0;
    std::vector<BYTE> bytes = Fetch<8>(DC_PAPERSIZE, &answer, pDm);
    std::vector<Point> got(bytes.size() / 8);
    std::memcpy(got.data(), bytes.data(), bytes.size());
    EXPECT_EQ(got, sizes) << c.name;
  }
}

// ---- Media ready -------------------------------------------------------------

TEST_F(CapabilitiesTest, MediaReadyListsThePapersOfTheCurrentSource) {
  AddSmallPrinter();
  std::vector<BYTE> data;
  AddCustomSize(&data, "Mine", 1000, 1500, 1);
  SetCustomSizes(1, data);
  struct Case {
    const char* name;
    SHORT source;
    Names ready;  // the answer counts papers + custom sizes the source takes
    int answer;
  };
  const Case cases[] = {
      {"automatic source: every paper and the custom size", 7,
       {kNameTexts[0], kNameTexts[1], kNameTexts[2], kNameTexts[3], u"Mine"}, 5},
      {"tray 257 takes Letter and A4, no custom sizes", 257, {kNameTexts[0], kNameTexts[1], u"", u""}, 4},
      {"tray 258 takes A4 and Legal and custom sizes", 258, {kNameTexts[1], kNameTexts[2], u"Mine", u"", u""}, 5},
      {"a media type as the source stands for the automatic source", 10005,
       {kNameTexts[0], kNameTexts[1], kNameTexts[2], kNameTexts[3], u"Mine"}, 5},
      {"an unknown source takes the first source", 999,
       {kNameTexts[0], kNameTexts[1], kNameTexts[2], kNameTexts[3], u"Mine"}, 5},
  };
  for (const Case& c : cases) {
    const std::vector<BYTE> dm = DefaultDevMode(0, c.source);
    const auto* pDm = reinterpret_cast<const DEVMODEW*>(dm.data());
    EXPECT_EQ(Count(DC_MEDIAREADY, pDm), c.answer) << c.name;
    EXPECT_EQ(NameList<64>(DC_MEDIAREADY, pDm), c.ready) << c.name;
  }
}

TEST_F(CapabilitiesTest, MediaReadyIsZeroWhenTheDirectoryEntryHoldsTheMediaReady) {
  AddSmallPrinter();
  EXPECT_EQ(Count(DC_MEDIAREADY), 5 - 1) << "four papers, no custom sizes";
  const std::u16string key = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + std::u16string(kPrinter) +
                             u"\\DsDriver";
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  const WCHAR ready[] = u"A4\0";
  EXPECT_EQ(RegSetValueExW(hKey, u"printMediaReady", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(ready),
                           sizeof(ready)),
            ERROR_SUCCESS);
  RegCloseKey(hKey);
  EXPECT_EQ(Count(DC_MEDIAREADY), 0);
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
}

// ---- Bins --------------------------------------------------------------------

TEST_F(CapabilitiesTest, BinsAndBinNamesCorrespondOneToOne) {
  const std::u16string prefix = u"Media Type";
  auto media = [&](size_t i) { return prefix + u" (" + kNameTexts[i] + u")"; };
  auto cut = [](std::u16string s) { return s.substr(0, 23); };
  struct Case {
    const char* name;
    DWORD flags;      // setup +8
    DWORD feeder;     // setup +36
    BYTE pdl;         // setup +193
    bool feeders;     // the model has feeder configurations
    std::vector<WORD> bins;
    Names names;
  };
  const Case cases[] = {
      {"configuration 0: sources 0 and 1", 0, 0, 0, true, {7, 257}, {kNameTexts[0], kNameTexts[1]}},
      {"configuration 5: sources 0, 2 and 3", 0, 5, 0, true, {7, 258, 4},
       {kNameTexts[0], kNameTexts[2], kNameTexts[3]}},
      {"an unknown configuration takes the first", 0, 77, 0, true, {7, 257}, {kNameTexts[0], kNameTexts[1]}},
      {"media types as bins, no automatic source", 1u << 15, 5, 0, true, {10256, 10290, 10257, 258, 4},
       {cut(media(0)), cut(media(2)), cut(media(3)), kNameTexts[2], kNameTexts[3]}},
      {"type 290 is no bin for PDL class 5", 1u << 15, 5, 5, true, {10256, 10257, 258, 4},
       {cut(media(0)), cut(media(3)), kNameTexts[2], kNameTexts[3]}},
      {"no feeder configurations: every source", 0, 0, 0, false, {7, 257, 258, 4},
       {kNameTexts[0], kNameTexts[1], kNameTexts[2], kNameTexts[3]}},
  };
  for (const Case& c : cases) {
    SmallModel model;
    if (!c.feeders) model.feeders.clear();
    AddSmallPrinter(model);
    setup_.dwOptionFlags = c.flags;
    setup_.dwInstalledOptions = c.feeder;
    setup_.bPdlId = c.pdl;
    SaveSetup();
    EXPECT_EQ(Words(DC_BINS), c.bins) << c.name;
    EXPECT_EQ(NameList<24>(DC_BINNAMES), c.names) << c.name;
    if (c.feeders) {
      EXPECT_EQ(Count(DC_BINS), static_cast<int>(c.bins.size())) << c.name;
      EXPECT_EQ(Count(DC_BINNAMES), static_cast<int>(c.bins.size())) << c.name;
    }
  }
}

TEST_F(CapabilitiesTest, BinReassignGivesTheBinIdsWhenItFits) {
  AddSmallPrinter();
  setup_.dwOptionFlags = 1u << 8;
  setup_.dwInstalledOptions = 5;  // sources 0, 2, 3
  SaveSetup();
  struct Case {
    const char* name;
    std::vector<WORD> entries;  // pairs of words per source
    std::vector<WORD> bins;
  };
  const Case cases[] = {
      {"one entry per source", {0, 1001, 1, 1002, 2, 1003, 3, 1004}, {1001, 1003, 1004}},
      {"an entry short: the sources' own ids", {0, 1001, 1, 1002, 2, 1003}, {7, 258, 4}},
      {"an entry too many: the sources' own ids", {0, 1001, 1, 1002, 2, 1003, 3, 1004, 4, 1005}, {7, 258, 4}},
  };
  for (const Case& c : cases) {
    SetData(u"BinReassign", REG_BINARY, c.entries.data(), static_cast<DWORD>(c.entries.size() * 2));
    EXPECT_EQ(Words(DC_BINS), c.bins) << c.name;
    EXPECT_EQ(NameList<24>(DC_BINNAMES), (Names{kNameTexts[0], kNameTexts[2], kNameTexts[3]})) << c.name;
  }
  // A half entry at the end still fits: the whole entries are read.
  const std::vector<BYTE> odd = [] {
    std::vector<WORD> w{0, 2001, 1, 2002, 2, 2003, 3, 2004};
    std::vector<BYTE> b(w.size() * 2 + 2, 0);
    std::memcpy(b.data(), w.data(), w.size() * 2);
    return b;
  }();
  SetData(u"BinReassign", REG_BINARY, odd.data(), static_cast<DWORD>(odd.size()));
  EXPECT_EQ(Words(DC_BINS), (std::vector<WORD>{2001, 2003, 2004}));
}

// ---- Other lists -------------------------------------------------------------

TEST_F(CapabilitiesTest, ResolutionsHighestFirstWithoutTwelveHundredForSomeLanguages) {
  AddSmallPrinter();
  struct Case {
    BYTE pdl;
    std::vector<Point> resolutions;
  };
  const Case cases[] = {
      {0, {{1200, 600}, {1200, 1200}, {600, 600}, {600, 300}, {300, 300}}},
      {3, {{1200, 600}, {1200, 1200}, {600, 600}, {600, 300}, {300, 300}}},
      {1, {{600, 600}, {600, 300}, {300, 300}}},
      {2, {{600, 600}, {600, 300}, {300, 300}}},
      {7, {{600, 600}, {600, 300}, {300, 300}}},
  };
  for (const Case& c : cases) {
    setup_.bPdlId = c.pdl;
    SaveSetup();
    EXPECT_EQ(Points(DC_ENUMRESOLUTIONS), c.resolutions) << "PDL class " << int{c.pdl};
  }
}

TEST_F(CapabilitiesTest, PersonalitiesMediaTypesAndOutputBins) {
  AddSmallPrinter();
  // PDL 9 has no name: its entry is empty.
  EXPECT_EQ(NameList<32>(DC_PERSONALITY), (Names{u"PCL XL", u"PostScript", u"", u"XPS"}));
  EXPECT_EQ(NameList<64>(DC_MEDIATYPENAMES), (Names{kNameTexts[0], kNameTexts[1], kNameTexts[2], kNameTexts[3]}));
  EXPECT_EQ(Dwords(DC_MEDIATYPES), (std::vector<DWORD>{256, 284, 290, 257}));
  EXPECT_EQ(Words(kDcZvOutBins), (std::vector<WORD>{261, 262, 263}));
  EXPECT_EQ(Dwords(DC_NUP), (std::vector<DWORD>{1, 2, 4, 6, 9, 12, 16, 25}));
}

TEST_F(CapabilitiesTest, PersonalitiesClearEveryEntryAndStayWithinTheHeader) {
  struct Case {
    const char* name;
    WORD count;
    DWORD held;
    Names names;
  };
  const Case cases[] = {
      {"an id without a name leaves its entry empty", 4, 4, {u"PCL XL", u"PostScript", u"", u"XPS"}},
      {"a count beyond the ids the header holds", 40, 2, {u"PCL XL", u"PostScript"}},
      {"a count below the ids held", 1, 4, {u"PCL XL"}},
  };
  for (const Case& c : cases) {
    SmallModel model;
    model.pdlCount = c.count;
    model.headerIdsHeld = c.held;
    AddSmallPrinter(model);
    EXPECT_EQ(Count(DC_PERSONALITY), static_cast<int>(c.names.size())) << c.name;
    // The caller's buffer starts full of other bytes.
    std::vector<WCHAR> out((c.names.size() + 1) * 32, u'#');
    ASSERT_EQ(DeviceCapabilitiesW(kPrinter, nullptr, DC_PERSONALITY, out.data(), nullptr),
              static_cast<int>(c.names.size()));
    for (size_t i = 0; i < c.names.size(); ++i) {
      const std::u16string entry(out.data() + i * 32, 32);
      EXPECT_EQ(entry, c.names[i] + std::u16string(32 - c.names[i].size(), u'\0')) << c.name << ", entry " << i;
    }
    EXPECT_EQ(out[c.names.size() * 32], u'#') << c.name << ": nothing beyond the count";
  }
}

}  // namespace
