// Loading the current DEVMODE: the stored DEVMODEs in their order, stored
// DEVMODEs of other layouts, printing profiles bound to applications, the
// output tray a profile keeps as a bin id, and the printer's default DEVMODE
// prepared for the model.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "model_flag_words_support.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"

namespace {

using mdtest::CTestPrinterData;
using mdtest::Field;
using mdtest::ModelImage;

// The tests put DEVMODEs and profile lists where the spooler and registry keep them, bind a
// CLoadPd to the printer and let it load. The copy count serves as a tracer: each source carries
// its own number, so dmCopies tells which one was taken. CLoadPd replaces the collections'
// verification and conversion with small versions that count calls and can refuse the data. The
// remaining tests skip the printer and work on a DEVMODE placed directly into the object. In all
// of them the model, setup flags and stored data must be ready before the first call that loads.
constexpr DWORD Bit(int n) { return 1u << n; }

// A model with one 600 dpi resolution, output bins with the given ids and
// entry codes {installed options, available bins}.
ModelImage MakeModel(const std::vector<WORD>& binIds = {},
                     const std::vector<std::pair<DWORD, DWORD>>& entryCodes = {}, DWORD h190 = 1) {
  // The three parameters let a test vary bins, entry codes and the flag word at 190 alone; the
  // rest of the header is not filled in.
  ModelImage m;
  const size_t h = m.AddHeader();
  m.Put<DWORD>(h + 190, h190);
  const size_t r = m.Add(MD_SECTION_RESOLUTION, 0, MD_RESOLUTION_SIZE);
  m.Put<WORD>(r + 14, 600);
  m.Put<WORD>(r + 16, 600);
  for (size_t i = 0; i < binIds.size(); ++i) {
    // Bin i is record i and also bit i of the available-bins masks, so 0b0110 stands for bins 1
    // and 2.
    const size_t at = m.Add(MD_SECTION_OUTPUT_BIN, static_cast<WORD>(i), MD_OUTPUT_BIN_SIZE);
    m.Put<WORD>(at + 14, binIds[i]);
  }
  for (size_t i = 0; i < entryCodes.size(); ++i) {
    const size_t at = m.Add(MD_SECTION_ENTRY_CODE, static_cast<WORD>(i), MD_ENTRY_CODE_SIZE);
    m.Put<DWORD>(at + 12, entryCodes[i].first);
    m.Put<DWORD>(at + 20, entryCodes[i].second);
  }
  return m;
}

// A stored DEVMODE: 220 bytes and a private area of cbPrivate bytes that
// starts with pdMain (cbMain bytes of version wVersion).
std::vector<BYTE> StoredDevMode(SHORT copies, WORD cbPrivate = kPrivateAreaSize, WORD wVersion = kPdMainVersion,
                                DWORD cbMain = kPdMainSize) {
  // cbPrivate decides how many bytes really exist, while cbMain is merely what pdMain's header
  // declares. Callers combine them to imitate older layouts, for example 9216 private bytes with a
  // 4000-byte pdMain.
  std::vector<BYTE> bytes(kDevModeWPublicSize + cbPrivate, 0);
  auto* pDm = reinterpret_cast<DEVMODEW*>(bytes.data());
  pDm->dmSpecVersion = 0x401;
  pDm->dmSize = kDevModeWPublicSize;
  pDm->dmDriverExtra = cbPrivate;
  pDm->dmCopies = copies;
  pDm->dmPrintQuality = 600;
  pDm->dmYResolution = 600;
  const PrivateBlockHeader main{kPrivateBlockSignature, kPdMainId, 0, wVersion, 0, cbMain};
  std::memcpy(bytes.data() + kDevModeWPublicSize, &main, sizeof(main));
  return bytes;
}

// Offsets count from the start of pdMain, which is the start of the private area here. Callers
// name T explicitly because it fixes how many bytes are written.
template <typename T>
void PutMainOf(std::vector<BYTE>& devmode, size_t offset, T value) {
  std::memcpy(devmode.data() + kDevModeWPublicSize + offset, &value, sizeof(T));
}

// A printer-data object whose control-set collections are stood in for:
// verification writes pdMain when there is none and answers bAccept; a
// conversion takes the stored DEVMODE's copies into the default.
class CLoadPd : public CTestPrinterData {
 public:
  // The answer verification gives even after it has written pdMain, so a test can have well-formed
  // private data refused.
  bool bAccept = true;
  int nConversions = 0;
  int nNotifications = 0;

  DWORD NotifyPrivateDataChanged() override {
    ++nNotifications;
    return GetState();
  }

  // Adds pdMain when the DEVMODE has none, as in a new default, and leaves a stored one untouched
  // so that its contents can be checked afterwards.
  bool VerifyPrivateDevModeData() override {
    if (!GetDevModeW()) return false;
    if (!FindPrivateBlock(kPdMainId, 0)) {
      std::vector<BYTE> main(kPdMainSize, 0);
      const PrivateBlockHeader header{kPrivateBlockSignature, kPdMainId, 0, kPdMainVersion, 0, kPdMainSize};
      std::memcpy(main.data(), &header, sizeof(header));
      SetVerifyingForTest(true);
      AddPrivateBlock(reinterpret_cast<const PrivateBlockHeader*>(main.data()));
      SetVerifyingForTest(false);
    }
    return bAccept;
  }
  // Carries over the copies and nothing else. A result with the stored count and one conversion
  // therefore shows a default that was filled from the old DEVMODE.
  DWORD ConvertStoredDevMode(const DEVMODEW* pStored, DWORD, DEVMODEW* pTarget, LPDWORD) override {
    ++nConversions;
    pTarget->dmCopies = pStored->dmCopies;
    return 0;
  }
};

class DevModeLoadTest : public pdtest::PrinterFixture {
 protected:
  zv::settings::ScopedSetting systemLanguage{"SystemLanguage", "1033"};

  // The image is kept in the fixture, not in a local, so it is still there after Bind returns. An
  // ASSERT that fails in here ends Bind alone; the calling test goes on.
  void Bind(CLoadPd& pd, const char16_t* printer = pdtest::kLocalPrinter) {
    ASSERT_TRUE(pd.Setup(nullptr, printer, CPrinterData::kPlatformX64, true, true, nullptr, false));
    model = MakeModel();
    pd.UseImage(model);
  }
  // Stores a DEVMODE as the printer's default (level 8) or the user's (9).
  static void Store(DWORD level, std::vector<BYTE>& devmode) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(pdtest::kLocalPrinter, &h, &all));
    // The structures of levels 8 and 9 consist of a single DEVMODE pointer, so the address of p
    // can be passed as the structure itself.
    void* p = devmode.data();
    ASSERT_TRUE(SetPrinterW(h, level, reinterpret_cast<LPBYTE>(&p), 0));
    ClosePrinter(h);
  }

  ModelImage model;
};

TEST_F(DevModeLoadTest, StoredDevModesAreTakenInTheirOrder) {
  enum Kind { kNone, kCurrent, kOlderSize, kForeign };
  struct Case {
    const char* name;
    Kind user;
    Kind printer;
    bool accept;  // the collections accept the private data
    SHORT copies;
    int conversions;
  };
  // Copies of 7 mean the user's DEVMODE, 5 the printer's and 1 a new default. In the older-size
  // row a current printer DEVMODE is available, yet the user's outdated one is converted rather
  // than passed over.
  const Case cases[] = {
      {"the user's default first", kCurrent, kCurrent, true, 7, 0},
      {"then the printer's default", kNone, kCurrent, true, 5, 0},
      {"otherwise a new default", kNone, kNone, true, 1, 0},
      {"an older size is converted into a default", kOlderSize, kCurrent, true, 7, 1},
      {"private data of another driver is converted", kForeign, kNone, true, 7, 1},
      {"refused private data is converted", kCurrent, kNone, false, 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto make = [](Kind kind, SHORT copies) {
      switch (kind) {
        case kCurrent:
          return StoredDevMode(copies);
        case kOlderSize:
          return StoredDevMode(copies, 9216, 330, 4000);
        case kForeign: {
          std::vector<BYTE> d = StoredDevMode(copies);
          // Overwrites the first eight bytes of the private area and with them the signature of
          // the first block.
          std::memcpy(d.data() + kDevModeWPublicSize, "FOREIGN!", 8);
          return d;
        }
        // No DEVMODE is expressed as an empty vector, which the checks below take as a reason not
        // to store anything.
        default:
          return std::vector<BYTE>{};
      }
    };
    // A fresh printer for each case.
    zv::spooler::DeletePrinter(std::u16string_view(pdtest::kLocalPrinter));
    // Deleting and adding the printer drops the DEVMODEs of the previous row, which would
    // otherwise win over a row that stores none.
    ASSERT_TRUE(zv::spooler::AddPrinter(pdtest::kLocalPrinter, pdtest::kDriverName, u"LPT1:"));
    std::vector<BYTE> user = make(c.user, 7);
    std::vector<BYTE> printer = make(c.printer, 5);
    if (!printer.empty()) Store(8, printer);
    if (!user.empty()) Store(9, user);

    CLoadPd pd;
    Bind(pd);
    // Set before GetDevModeW, because that call is what triggers loading and verification.
    pd.bAccept = c.accept;
    const DEVMODEW* pDm = pd.GetDevModeW();
    ASSERT_NE(pDm, nullptr);
    EXPECT_EQ(pDm->dmCopies, c.copies);
    EXPECT_EQ(pd.GetDevModeSizeW(), kDevModeWSize);
    EXPECT_EQ(pd.nConversions, c.conversions);
    // 0 says that no application profile supplied the DEVMODE; the profile test below expects 1.
    EXPECT_EQ(pd.GetLoadDevModeState(), 0);
    EXPECT_NE(pd.GetMainPrivateData(), nullptr);
  }
}

// The application-profile list: 616-byte entries, the application's file name
// at +576, the profile number at +608 and its flags at +612.
std::vector<BYTE> ProfileEntry(const char* name, const char* application, DWORD number, DWORD flags = 0) {
  // The strings are copied without a terminator and rely on the zeroed entry. The application name
  // must stay under 32 characters, or it would run into the number at 608.
  std::vector<BYTE> entry(616, 0);
  std::memcpy(entry.data(), name, std::strlen(name));
  std::memcpy(entry.data() + 576, application, std::strlen(application));
  std::memcpy(entry.data() + 608, &number, 4);
  std::memcpy(entry.data() + 612, &flags, 4);
  return entry;
}

TEST_F(DevModeLoadTest, ApplicationProfilesAreFoundByTheApplicationsFileName) {
  struct Case {
    const char* name;
    DWORD count;
    std::vector<std::vector<BYTE>> entries;
    bool hideFactoryProfile;
    const char* path;
    bool found;
    DWORD number;
  };
  // Covers letter case, the order of entries, the hidden factory profile number 0, and a count of
  // 50 over a single 616-byte entry, where the search has to make do with the data there is.
  const Case cases[] = {
      {"upper-case entry, lower-case path", 1, {ProfileEntry("Draft", "EDITOR.EXE", 3)}, false,
       "c:\\tools\\editor.exe", true, 3},
      {"the first matching entry", 2, {ProfileEntry("A", "calc.exe", 1), ProfileEntry("B", "editor.exe", 4)}, false,
       "c:\\tools\\editor.exe", true, 4},
      {"no entry names the application", 1, {ProfileEntry("A", "calc.exe", 1)}, false, "c:\\tools\\editor.exe",
       false, 0},
      {"factory profile hidden", 1, {ProfileEntry("Factory", "editor.exe", 0)}, true, "c:\\tools\\editor.exe",
       false, 0},
      {"factory profile shown", 1, {ProfileEntry("Factory", "editor.exe", 0)}, false, "c:\\tools\\editor.exe", true,
       0},
      {"a count beyond the stored entries", 50, {ProfileEntry("A", "editor.exe", 6)}, false,
       "c:\\tools\\editor.exe", true, 6},
      {"an entry without an application matches nothing", 1, {ProfileEntry("Empty", "", 2)}, false,
       "c:\\tools\\editor.exe", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLoadPd pd;
    Bind(pd);
    std::vector<BYTE> data;
    // Entries follow each other without gaps, so entry i starts at i * 616.
    for (const auto& e : c.entries) data.insert(data.end(), e.begin(), e.end());
    ASSERT_TRUE(pd.SetPrinterRegData("ZvProfileAppCount", REG_DWORD, &c.count, sizeof(c.count)));
    ASSERT_TRUE(pd.SetPrinterRegData("ZvProfileAppData", REG_BINARY, data.data(), static_cast<DWORD>(data.size())));
    PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
    ASSERT_NE(pSetup, nullptr);
    pSetup->dwProfileFlags = c.hideFactoryProfile ? 1 : 0;
    // 99 is a number no entry uses. Finding it again after a failed search shows that the previous
    // profile was left alone.
    pd.SetApplicationProfile(99, "none");

    EXPECT_EQ(pd.FindProfileForApplication(c.path), c.found);
    EXPECT_EQ(pd.GetApplicationProfileNumber(), c.found ? c.number : 99u);
  }

  // The entry's flag bit 0 becomes the setup's profile flag.
  CLoadPd pd;
  Bind(pd);
  const std::vector<BYTE> entry = ProfileEntry("Fine", "editor.exe", 2, 1);
  const DWORD one = 1;
  ASSERT_TRUE(pd.SetPrinterRegData("ZvProfileAppCount", REG_DWORD, &one, sizeof(one)));
  ASSERT_TRUE(pd.SetPrinterRegData("ZvProfileAppData", REG_BINARY, entry.data(), static_cast<DWORD>(entry.size())));
  // Fetches the setup record before the search, since the search is expected to write the entry's
  // flag into it.
  ASSERT_NE(pd.GetPrinterSetup(), nullptr);
  ASSERT_TRUE(pd.FindProfileForApplication("c:\\tools\\editor.exe"));
  EXPECT_STREQ(pd.GetApplicationProfileName(), "Fine");
  // Flag 1 of the entry is expected to arrive as bit 12 of the setup's admin flags.
  EXPECT_NE(pd.GetPrinterSetup()->sAdminFlags.dwFlags & Bit(12), 0u);
}

// Fills the same 40 bytes differently in the current DEVMODE (0xA5) and in the profile (0x11).
// After loading, the copies and pages per sheet must be the profile's and the 40 bytes the former
// ones.
TEST_F(DevModeLoadTest, AProfileDevModeReplacesTheCurrentOneButKeepsItsOwnFortyBytes) {
  CLoadPd pd;
  Bind(pd);
  ASSERT_NE(pd.GetDevModeW(), nullptr);
  BYTE* pMain = reinterpret_cast<BYTE*>(pd.GetMainPrivateData());
  ASSERT_NE(pMain, nullptr);
  std::memset(pMain + 956, 0xA5, 40);

  std::vector<BYTE> profile = StoredDevMode(9);
  std::vector<BYTE> marks(40, 0x11);
  std::memcpy(profile.data() + kDevModeWPublicSize + 956, marks.data(), marks.size());
  PutMainOf<WORD>(profile, 500, 4);  // pages per sheet
  ASSERT_TRUE(pd.SetPrinterRegData("ZVP_0003_Default DevMode", REG_BINARY, profile.data(),
                                   static_cast<DWORD>(profile.size())));

  ASSERT_TRUE(pd.LoadDevModeFromProfileReg("ZVP_0003_Default DevMode"));
  // One successful load, one notification.
  EXPECT_EQ(pd.nNotifications, 1);
  const DEVMODEW* pDm = pd.GetDevModeW();
  ASSERT_NE(pDm, nullptr);
  EXPECT_EQ(pDm->dmCopies, 9);
  EXPECT_EQ(pd.GetDevModeSizeW(), kDevModeWSize);
  // pdMain is looked up again because the DEVMODE was replaced, so the earlier pointer need not
  // point at the current block.
  const BYTE* pNewMain = reinterpret_cast<const BYTE*>(pd.GetMainPrivateData());
  ASSERT_NE(pNewMain, nullptr);
  EXPECT_EQ(Field<WORD>(pNewMain, 500), 4);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(pNewMain[956 + i], 0xA5) << i;

  // A stored value whose sizes promise more than it holds is not taken.
  std::vector<BYTE> damaged = StoredDevMode(8);
  // The header still declares the full private area, but just 100 bytes of it remain.
  damaged.resize(kDevModeWPublicSize + 100);
  ASSERT_TRUE(pd.SetPrinterRegData("ZVP_0004_Default DevMode", REG_BINARY, damaged.data(),
                                   static_cast<DWORD>(damaged.size())));
  EXPECT_FALSE(pd.LoadDevModeFromProfileReg("ZVP_0004_Default DevMode"));
  EXPECT_FALSE(pd.LoadDevModeFromProfileReg("ZVP_0005_Default DevMode"));
  // Neither the damaged value nor the missing one may disturb the DEVMODE that was loaded before.
  EXPECT_EQ(pd.GetDevModeW()->dmCopies, 9);
}

// Both applications are listed with the same profile 3, so the different result can come only from
// the host program: the editor gets the profile's 9 copies, Explorer the printer's 5.
TEST_F(DevModeLoadTest, TheApplicationsProfileIsLoadedExceptForThePrinterFolders) {
  struct Case {
    const char* hostImage;
    SHORT copies;
    BYTE state;
  };
  const Case cases[] = {
      {"C:\\Tools\\Editor.exe", 9, 1},
      {"C:\\Windows\\explorer.exe", 5, 0},
  };
  std::vector<BYTE> printerDefault = StoredDevMode(5);
  Store(8, printerDefault);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostImage);
    // Declared before pd so that the host image is known for as long as the object exists.
    zv::settings::ScopedSetting host("HostImage", c.hostImage);
    CLoadPd pd;
    Bind(pd);
    std::vector<BYTE> list = ProfileEntry("Draft", "editor.exe", 3);
    const std::vector<BYTE> second = ProfileEntry("Folder", "explorer.exe", 3);
    list.insert(list.end(), second.begin(), second.end());
    const DWORD two = 2;
    ASSERT_TRUE(pd.SetPrinterRegData("ZvProfileAppCount", REG_DWORD, &two, sizeof(two)));
    ASSERT_TRUE(pd.SetPrinterRegData("ZvProfileAppData", REG_BINARY, list.data(), static_cast<DWORD>(list.size())));
    std::vector<BYTE> profile = StoredDevMode(9);
    ASSERT_TRUE(pd.SetPrinterRegData("ZVP_0003_Default DevMode", REG_BINARY, profile.data(),
                                     static_cast<DWORD>(profile.size())));
    PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
    ASSERT_NE(pSetup, nullptr);
    // Set on the setup record before LoadDevMode runs. Bit 20 is expected afterwards for both
    // hosts, whether or not a profile was taken.
    pSetup->sAdminFlags.dwFlags |= Bit(11);

    ASSERT_TRUE(pd.LoadDevMode());
    ASSERT_NE(pd.GetDevModeW(), nullptr);
    EXPECT_EQ(pd.GetDevModeW()->dmCopies, c.copies);
    EXPECT_EQ(pd.GetLoadDevModeState(), c.state);
    EXPECT_NE(pd.GetPrinterSetup()->sAdminFlags.dwFlags & Bit(20), 0u);
  }
}

// Values from 1000 up carry a bin id, smaller ones are already an index. 1007 means id 7, which
// bins 0 and 2 share; bin 2 is the available one, so the result is 2.
TEST_F(DevModeLoadTest, AProfilesOutputBinIdBecomesTheIndexOfAnAvailableBin) {
  struct Case {
    const char* name;
    WORD tray;
    WORD expected;
    bool flagsCleared;
  };
  // Bins: 0 id 7 (unavailable), 1 id 9, 2 id 7, 3 id 4 (unavailable).
  const Case cases[] = {
      {"a listed index stays", 3, 3, false},
      {"the available copy of a bin listed twice", 1007, 2, false},
      {"a bin listed once", 1009, 1, false},
      {"an unavailable bin keeps its index", 1004, 3, false},
      {"an id no bin has", 1012, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTestPrinterData pd;
    // Installed options 0x3 match the second entry code, whose mask 0b0110 makes bins 1 and 2
    // available.
    ModelImage m = MakeModel({7, 9, 7, 4}, {{0x1, 0b0011}, {0x3, 0b0110}});
    pd.UseImage(m);
    pd.UseSetup();
    pd.setup.dwInstalledOptions = 0x3;
    std::vector<BYTE> devmode = StoredDevMode(1);
    PutMainOf<WORD>(devmode, 404, c.tray);
    // Each word mixes bits that must go when no bin is found with one that must stay: bits 3 and
    // 10 go here while bit 5 remains, and the two words below keep 1 and 2.
    PutMainOf<DWORD>(devmode, 16, Bit(3) | Bit(10) | Bit(5));
    PutMainOf<WORD>(devmode, 430, Bit(9) | 1);
    PutMainOf<WORD>(devmode, 432, Bit(15) | 2);
    pd.UseDevMode(devmode);

    pd.ResolveOutputTrayId(pd.GetDevModeW());
    EXPECT_EQ(mdtest::GetMain<WORD>(pd, 404), c.expected);
    EXPECT_EQ(mdtest::GetMain<DWORD>(pd, 16), c.flagsCleared ? Bit(5) : Bit(3) | Bit(10) | Bit(5));
    EXPECT_EQ(mdtest::GetMain<WORD>(pd, 430), c.flagsCleared ? 1 : Bit(9) | 1);
    EXPECT_EQ(mdtest::GetMain<WORD>(pd, 432), c.flagsCleared ? 2 : Bit(15) | 2);
  }
}

TEST_F(DevModeLoadTest, AvailableOutputBinsFollowTheInstalledOptions) {
  CTestPrinterData pd;
  ModelImage m = MakeModel({1, 2, 3}, {{0x0, 0b111}, {0x4, 0b101}});
  pd.UseImage(m);
  pd.UseSetup();

  pd.setup.dwInstalledOptions = 0x4;
  // The table of bins is built first, then marked. Options 0x4 select the mask 0b101, so bin 1 is
  // the unavailable one.
  ASSERT_TRUE(pd.BuildOutputBinTable());
  ASSERT_TRUE(pd.MarkAvailableOutputBins());
  EXPECT_TRUE(pd.IsOutputBinAvailable(0));
  EXPECT_FALSE(pd.IsOutputBinAvailable(1));
  EXPECT_TRUE(pd.IsOutputBinAvailable(2));

  INT value = 2;
  EXPECT_EQ(pd.GetOutputBinPluginData(5, &value, 1001), -2) << "bin 1 (id 2) is not available";
  value = 3;
  // The value goes in as a bin id and comes back as an index: id 3 belongs to bin 2, so both the
  // return value and value are 2.
  EXPECT_EQ(pd.GetOutputBinPluginData(5, &value, 1001), 2);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(pd.GetOutputBinPluginData(4, &value, 1001), -1);
  EXPECT_EQ(pd.GetOutputBinPluginData(5, &value, 1000), -2);

  // Options without an entry code of their own use the first one.
  pd.setup.dwInstalledOptions = 0x8;
  // Marking again is enough after the options change. 0x8 has no entry code, so the first one
  // applies and its mask 0b111 brings bin 1 back.
  ASSERT_TRUE(pd.MarkAvailableOutputBins());
  EXPECT_TRUE(pd.IsOutputBinAvailable(1));

  CTestPrinterData noBins;
  ModelImage bare = MakeModel();
  noBins.UseImage(bare);
  // A model without output bin records has no table to build.
  EXPECT_FALSE(noBins.BuildOutputBinTable());
}

// Every row stores a DEVMODE that contradicts what is expected wherever possible, so that a
// preparation step that does nothing would fail.
TEST_F(DevModeLoadTest, ThePrinterDefaultIsPreparedForTheModel) {
  namespace mh = model_header;
  struct Case {
    const char* name;
    mdtest::FlagList flags;
    DWORD setupFlags;
    DWORD setupOptions;
    SHORT dmDuplex;
    WORD colorMode;
    WORD duplexFlags;  // expected bits 0 and 3 of +64
  };
  const Case cases[] = {
      {"monochrome model", {}, 0, 0, 1, 2, 0},
      {"administrator's monochrome", {mh::kColorDevice}, Bit(7), 0, 1, 2, 0},
      {"colour model", {mh::kColorDevice}, 0, 0, 1, 1, 0},
      {"standard duplexer", {mh::kColorDevice, mh::kDuplexStandard}, 0, 0, 3, 1, 0x9},
      {"optional duplexer installed", {mh::kColorDevice, mh::kDuplexUnit}, 0, 1, 2, 1, 0x9},
      {"optional duplexer missing", {mh::kColorDevice, mh::kDuplexUnit}, 0, 0, 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> stored = StoredDevMode(3);
    reinterpret_cast<DEVMODEW*>(stored.data())->dmDuplex = c.dmDuplex;
    PutMainOf<WORD>(stored, 408, 1);
    PutMainOf<DWORD>(stored, 16, Bit(30));
    // Stored as the opposite of the expected bits: a row that expects 0x9 starts from 0 and a row
    // that expects 0 starts from 0x9.
    PutMainOf<WORD>(stored, 64, c.duplexFlags ? 0 : 0x9);
    PutMainOf<WORD>(stored, 66, 1);
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(pdtest::kLocalPrinter, &h, &all));
    PRINTER_INFO_2W* pInfo = nullptr;
    DWORD cb = 0;
    // With no buffer this call just reports the size needed in cb; the second call fetches the
    // data.
    GetPrinterW(h, 2, nullptr, 0, &cb);
    std::vector<BYTE> info(cb);
    ASSERT_TRUE(GetPrinterW(h, 2, info.data(), cb, &cb));
    pInfo = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    // Only the DEVMODE pointer is exchanged; the printer's other level 2 settings go back as they
    // were read.
    pInfo->pDevMode = reinterpret_cast<DEVMODEW*>(stored.data());
    ASSERT_TRUE(SetPrinterW(h, 2, info.data(), 0));
    ClosePrinter(h);

    CLoadPd pd;
    Bind(pd);
    // Replaces the plain model that Bind installed with one that has this row's flags in the word
    // at 190.
    model = MakeModel({}, {}, mdtest::WordOf(c.flags, 190));
    pd.UseImage(model);
    PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
    ASSERT_NE(pSetup, nullptr);
    pSetup->sAdminFlags.dwFlags = c.setupFlags;
    // 1 marks the optional duplexer as installed, which is what separates the last two rows.
    pSetup->dwOptionFlags = c.setupOptions;

    const DEVMODEW* pDefault = pd.GetDefaultSettingFromRegW();
    ASSERT_NE(pDefault, nullptr);
    EXPECT_EQ(pDefault->dmCopies, 3);
    const BYTE* pMain = reinterpret_cast<const BYTE*>(pDefault) + kDevModeWPublicSize;
    // The low three bits hold the colour mode, 1 for colour and 2 for monochrome. Bit 30 of the
    // flag word is expected to be cleared along with the change to monochrome.
    EXPECT_EQ(Field<WORD>(pMain, 408) & 7, c.colorMode);
    EXPECT_EQ(Field<DWORD>(pMain, 16) & Bit(30), c.colorMode == 2 ? 0u : Bit(30));
    // Simplex rows say nothing about the duplex bits, so these are compared only where the stored
    // DEVMODE asks for duplex.
    if (c.dmDuplex != 1) {
      EXPECT_EQ(Field<WORD>(pMain, 64) & 0x9, c.duplexFlags);
      if (c.duplexFlags) {
        // The low 14 bits must have changed from the stored 1 to the public dmDuplex, for instance
        // 3 with the standard duplexer.
        EXPECT_EQ(Field<WORD>(pMain, 66) & 0x3FFF, c.dmDuplex);
      }
    }
    EXPECT_EQ(pd.GetDefaultSettingFromRegW(), pDefault) << "prepared once per object";
    const DEVMODEW* pInfoCopy = pd.GetPrinterInfoDevMode();
    ASSERT_NE(pInfoCopy, nullptr);
    EXPECT_EQ(pInfoCopy->dmDuplex, c.dmDuplex);
  }
}

// Size, pdMain version, signature and the collections' answer each fail alone in one row. The row
// with version 345 has the right private size, so the size check by itself would not catch it.
TEST_F(DevModeLoadTest, PrivateDataIsCurrentOnlyInTheCurrentLayout) {
  struct Case {
    const char* name;
    std::vector<BYTE> devmode;
    bool accept;
    bool valid;
  };
  std::vector<BYTE> foreign = StoredDevMode(1);
  // One wrong byte in the signature is enough.
  foreign[kDevModeWPublicSize] = 'X';
  const Case cases[] = {
      {"current layout, accepted", StoredDevMode(1), true, true},
      {"current layout, refused by the collections", StoredDevMode(1), false, false},
      {"an older private size", StoredDevMode(1, 9216, 330, 4000), true, false},
      {"an older pdMain first", StoredDevMode(1, kPrivateAreaSize, 345, 4000), true, false},
      {"no signature", foreign, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLoadPd pd;
    model = MakeModel();
    pd.UseImage(model);
    pd.bAccept = c.accept;
    pd.UseDevMode(c.devmode);
    EXPECT_EQ(pd.IsCurrentPrivateDataValid(), c.valid);
  }
}

TEST_F(DevModeLoadTest, PrivateDataReplacesThePrivateArea) {
  CLoadPd pd;
  model = MakeModel();
  pd.UseImage(model);
  pd.UseDevMode(StoredDevMode(2));

  // A shorter area.
  const std::vector<BYTE> full = StoredDevMode(2);
  // Takes pdMain and 16 bytes after it, which makes the area shorter than the one in place.
  std::vector<BYTE> area(full.begin() + kDevModeWPublicSize, full.begin() + kDevModeWPublicSize + kPdMainSize + 16);
  // Two bytes in little-endian order, so the word at 500 reads as 2.
  std::memcpy(area.data() + 500, "\x02\x00", 2);
  ASSERT_TRUE(pd.SetPrivateData(area.data(), static_cast<DWORD>(area.size())));
  EXPECT_EQ(pd.GetDevModeW()->dmDriverExtra, area.size());
  EXPECT_EQ(mdtest::GetMain<WORD>(pd, 500), 2);
  // The public part must survive the exchange of the private area.
  EXPECT_EQ(pd.GetDevModeW()->dmCopies, 2);

  // A longer one makes a DEVMODE of its size.
  std::vector<BYTE> longer(kPrivateAreaSize, 0);
  // The same pdMain at the front and zeros behind it. The DEVMODE was shortened by the call above,
  // so this area no longer fits in it and the size has to grow back to kDevModeWSize.
  std::memcpy(longer.data(), area.data(), area.size());
  ASSERT_TRUE(pd.SetPrivateData(longer.data(), static_cast<DWORD>(longer.size())));
  EXPECT_EQ(pd.GetDevModeSizeW(), kDevModeWSize);
  EXPECT_EQ(pd.GetDevModeW()->dmCopies, 2);
  EXPECT_EQ(mdtest::GetMain<WORD>(pd, 500), 2);
}

}  // namespace
