// The profile store on the spooler stand-in's printers: the table, value
// lists and values of the printer data and of the per-user store, the
// factory default's DEVMODE, the application links, the difference lists of
// an exported profile, the ".zvp" file written and read back, the import's
// allow-list and a profile's values written back into the printer.
#include "profiles/jtprofzvp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/spooler.h"
#include "platform/state.h"
#include "printer_data_test_printers.h"
#include "vtable_slots.h"
#include "../../tests/recording_ui_manager.h"

namespace {

using namespace zv::profiles;

// Counters filled by CountSleep and set to 0 before each store test.
int g_nSleeps = 0;
DWORD g_dwSlept = 0;
// Stands in for the real sleep, so tests of the retry loop run without waiting and can still check
// the number and the total length of the pauses.
void CountSleep(DWORD ms) {
  ++g_nSleeps;
  g_dwSlept += ms;
}

constexpr char16_t kSecondPrinter[] = u"Second Laser";

// One private block for MakeDevMode. size includes the block header, so it must not be smaller
// than that header; fill is the byte repeated after it.
struct Block {
  WORD id;
  WORD sub;
  DWORD size;
  BYTE fill;
};

// A DEVMODE of the driver's layout: the public part, pdMain and the given
// blocks after it.
std::vector<BYTE> MakeDevMode(const std::vector<Block>& blocks = {}, SHORT orientation = 1,
                              const char16_t* form = u"Letter") {
  // The sum must stay below 65536, because dmDriverExtra, set from it below, is a WORD.
  DWORD cbExtra = kMainBlockSize;
  for (const auto& b : blocks) cbExtra += b.size;
  std::vector<BYTE> bytes(kDevModeWPublicSize + cbExtra, 0);
  auto* pDm = reinterpret_cast<DEVMODEW*>(bytes.data());
  std::memcpy(pDm->dmDeviceName, u"Office Laser", sizeof(u"Office Laser"));
  pDm->dmSpecVersion = 0x401;
  pDm->dmDriverVersion = 0x0600;
  pDm->dmSize = kDevModeWPublicSize;
  pDm->dmDriverExtra = static_cast<WORD>(cbExtra);
  pDm->dmOrientation = orientation;
  pDm->dmCopies = 1;
  // Two bytes per character plus two for the closing zero: "A4" copies 6 bytes. The rest of the
  // field is already zero.
  std::memcpy(pDm->dmFormName, form, std::char_traits<char16_t>::length(form) * 2 + 2);
  BYTE* p = bytes.data() + kDevModeWPublicSize;
  // Only the header of pdMain is filled in; its settings stay 0, which the encoding tests below
  // rely on as their starting point.
  PrivateBlockHeader h{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  std::memcpy(p, &h, sizeof(h));
  p += kMainBlockSize;
  for (const auto& b : blocks) {
    PrivateBlockHeader bh{kPrivateBlockSignature, b.id, b.sub, kPrivateBlockVersion, 0, b.size};
    std::memcpy(p, &bh, sizeof(bh));
    std::memset(p + sizeof(bh), b.fill, b.size - sizeof(bh));
    p += b.size;
  }
  return bytes;
}

// These three point into the vector's storage, so they must be taken again after the vector is
// resized or assigned.
DEVMODEW* Dm(std::vector<BYTE>& v) { return reinterpret_cast<DEVMODEW*>(v.data()); }
BYTE* Main(std::vector<BYTE>& v) { return v.data() + kDevModeWPublicSize; }
PDMAIN* MainRec(std::vector<BYTE>& v) { return reinterpret_cast<PDMAIN*>(Main(v)); }

// A UI manager whose printer-data object is the test's.
class DataUIManager : public tabtest::RecordingUIManager {
 public:
  // Not owned: the test keeps the object alive for as long as the store uses this manager.
  CApiPrinterData* pData = nullptr;
  CApiPrinterData* GetPrinterData() override { return pData; }
};

// Gives each test two printers and a counted sleep. Tests import on the second printer, or give it
// a default of its own, without touching the first.
class ProfileStoreTest : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    pdtest::PrinterFixture::SetUp();
    ASSERT_TRUE(zv::spooler::AddPrinter(kSecondPrinter, pdtest::kDriverName, u"LPT2:"));
    g_nSleeps = 0;
    g_dwSlept = 0;
    SetSleepFunction(CountSleep);
  }
  // Undoes the process-wide settings before the printers go, so a test that stopped halfway leaves
  // no write fault or sleep function to the next one.
  void TearDown() override {
    SetSleepFunction(nullptr);
    zv::state::SetStoreWriteFaultForTests(0);
    zv::spooler::DeletePrinter(std::u16string_view(kSecondPrinter));
    pdtest::PrinterFixture::TearDown();
  }

  // Printer data written through the spooler, as another program would.
  static void PutData(const char16_t* printer, const char* name, DWORD type, const void* p, DWORD cb) {
    HANDLE h = nullptr;
    // Writing printer data needs this access; GetData below opens without defaults because it only
    // reads.
    PRINTER_DEFAULTSW d{nullptr, nullptr, PRINTER_ALL_ACCESS};
    // A failed ASSERT leaves only this helper. The test goes on and fails again where it misses
    // the value.
    ASSERT_TRUE(OpenPrinterW(printer, &h, &d));
    ASSERT_EQ(SetPrinterDataA(h, name, type, static_cast<const BYTE*>(p), cb), static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(h);
  }
  // An empty result can mean a missing value or an empty one. *pThere tells them apart: it becomes
  // true only after the second, real read succeeded.
  static std::vector<BYTE> GetData(const char16_t* printer, const char* name, bool* pThere = nullptr) {
    HANDLE h = nullptr;
    std::vector<BYTE> out;
    if (pThere) *pThere = false;
    if (!OpenPrinterW(printer, &h, nullptr)) return out;
    DWORD type = 0, cb = 0;
    // The call without a buffer gives the size. ERROR_MORE_DATA is the usual answer for a value
    // with content, so it counts as found here.
    DWORD rc = GetPrinterDataA(h, name, &type, nullptr, 0, &cb);
    if (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
      out.resize(cb);
      if (GetPrinterDataA(h, name, &type, out.data(), cb, &cb) == ERROR_SUCCESS && pThere) *pThere = true;
    }
    ClosePrinter(h);
    return out;
  }
  static void PutDefault(const char16_t* printer, std::vector<BYTE> devMode) {
    // Values of a profile are stored as "ZVP_", the index in four digits, "_" and the value's
    // name. Index 0 is the factory default.
    PutData(printer, "ZVP_0000_Default DevMode", REG_BINARY, devMode.data(), static_cast<DWORD>(devMode.size()));
  }
  std::string TempFile(const char* name) {
    // The folder carries the test's name, so two tests can use the same file name. A file left by
    // an earlier run is removed, because opening with flag 1 would append to it.
    const auto dir = std::filesystem::temp_directory_path() /
                     (std::string("zvprof_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    const auto path = dir / name;
    std::filesystem::remove(path);
    return path.string();
  }
};

TEST(ProfileStoreInterface, SlotsFollowTheInterface) {
  using S = CApiJTPROFZVP;
  // A caller that holds only the interface reaches these methods by their position in the vtable,
  // so a method moved or inserted between them would send its calls to the wrong one.
  zv::test::ExpectConsecutiveSlots({ZV_SLOT_OF(S, Init), ZV_SLOT_OF(S, DeletePrinterRegValue),
                                    ZV_SLOT_OF(S, GetPrinterRegDataSize), ZV_SLOT_OF(S, GetDefaultDevModeSize),
                                    ZV_SLOT_OF(S, GetProfileValue), ZV_SLOT_OF(S, SetProfileValue)},
                                   2);
  // The override must take the interface's slot. With a changed signature it would get a slot of
  // its own and the interface's would not lead to it.
  EXPECT_EQ(zv::test::SlotOf(&JTPROFZVP::SetProfileValue), zv::test::SlotOf(&S::SetProfileValue));
}

TEST(ProfileStoreRules, LanguageCodesAndKeyNames) {
  // Most codes are the low 10 bits of the language id: 0x0411 gives 0x11, which is 17. Chinese
  // depends on the region as well: 0x0804 and 0x1004 give 192, while 0x0404, 0x0C04 and 0x1404
  // give 193.
  const struct {
    DWORD lang;
    DWORD code;
  } langs[] = {{0x0409, 9}, {0x0411, 17}, {0x0804, 192}, {0x0404, 193}, {0x0C04, 193},
               {0x1004, 192}, {0x1404, 193}, {0x0412, 18}, {0x042A, 42}};
  for (const auto& l : langs) EXPECT_EQ(LanguageCodeFromLangId(l.lang), l.code) << std::hex << l.lang;

  const struct {
    const char16_t* printer;
    const char16_t* port;
    const char16_t* key;
  } keys[] = {
      {u"\\\\server\\Office", u"LPT1:", u"Office"},
      {u"\\\\server\\Office", u"\\\\server\\Office", u",,server,Office"},
      {u"Local\\Name", u"http://host/ipp", u"Local,Name"},
      {u"Local\\Name", u"ipp://host", u"Local,Name"},
      {u"Local\\Name", u"HTTP://host", u"Local\\Name"},  // compared with case
      {u"Office Laser", u"LPT1:", u"Office Laser"},
  };
  for (const auto& k : keys) EXPECT_EQ(PrinterKeyName(k.printer, k.port), k.key);

  // The slash, the quote, the angle brackets and the bar become underscores; the colon stays.
  char name[] = "a/b\"c<d>e|f:g";
  SanitizeFileName(name);
  EXPECT_STREQ(name, "a_b_c_d_e_f:g");
}

TEST_F(ProfileStoreTest, AnEmptyPrinterAnswersTheFactoryDefault) {
  // Only the factory default's DEVMODE exists; there is no profile table yet.
  PutDefault(pdtest::kLocalPrinter, MakeDevMode());
  JTPROFZVP store(nullptr, pdtest::kLocalPrinter, INVALID_HANDLE_VALUE, nullptr);
  EXPECT_EQ(store.GetProfileList(nullptr, nullptr), 0);
  // 0 means "not in the table" as well as "the factory default"; the import relies on this to see
  // whether a name is still free.
  EXPECT_EQ(store.FindProfileIndex("Anything"), 0);
  EXPECT_EQ(store.FindFreeProfileIndex(), 1);
  // Any name resolves to index 0 and reads the factory default's DEVMODE.
  EXPECT_EQ(store.GetProfileValue("Draft", -1, kProfileDevModeValue, nullptr, nullptr, nullptr),
            MakeDevMode().size());
  EXPECT_EQ(store.GetDefaultDevModeSize(), static_cast<INT>(MakeDevMode().size()));
  // The value was there on the first try, so the retry loop never paused.
  EXPECT_EQ(g_nSleeps, 0);
  EXPECT_EQ(store.KeyName(), u"Office Laser");
}

TEST_F(ProfileStoreTest, AnUnreachablePrinterGets2268AfterFiveCountedTries) {
  JTPROFZVP store(nullptr, u"No Such Printer", INVALID_HANDLE_VALUE, nullptr);
  // Five pauses of 1000 ms each, 5000 in all, come before the fixed fallback size is returned.
  EXPECT_EQ(store.GetDefaultDevModeSize(), kFallbackDevModeSize);
  EXPECT_EQ(g_nSleeps, 5);
  EXPECT_EQ(g_dwSlept, 5000u);
  // Cached: no further tries.
  EXPECT_EQ(store.GetDefaultDevModeSize(), kFallbackDevModeSize);
  EXPECT_EQ(g_nSleeps, 5);
  // No handle: writes and deletes fail, reads give nothing.
  EXPECT_FALSE(store.SetPrinterRegData(nullptr, "JtCPSCount", "\1\0\0\0", 4, REG_DWORD));
  EXPECT_FALSE(store.DeletePrinterRegValue(nullptr, "JtCPSCount"));
  EXPECT_EQ(store.GetPrinterRegDataSize(nullptr, "JtCPSCount"), 0u);
}

TEST_F(ProfileStoreTest, ValuesAreListedOnceAndOnlyWhenWritten) {
  PutDefault(pdtest::kLocalPrinter, MakeDevMode());
  JTPROFZVP store(nullptr, pdtest::kLocalPrinter, INVALID_HANDLE_VALUE, nullptr);
  const BYTE four[4] = {1, 2, 3, 4};
  const BYTE eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // With an explicit index the profile's name is not needed and may be null.
  store.SetProfileValue(nullptr, 3, "JtCPSData", four, 4, REG_BINARY);
  // The second write changes the size in the existing list entry from 4 to 8 and adds no second
  // entry.
  store.SetProfileValue(nullptr, 3, "JtCPSData", eight, 8, REG_BINARY);
  char names[4][32] = {};
  DWORD sizes[4] = {};
  ASSERT_EQ(store.GetProfileValueNames(nullptr, 3, names, sizes), 1);
  EXPECT_STREQ(names[0], "JtCPSData");
  EXPECT_EQ(sizes[0], 8u);
  // The list of profile 3 is a value of its own, "ZVP_0003", made of one ProfileValueEntry for
  // each stored value.
  std::vector<BYTE> list = GetData(pdtest::kLocalPrinter, "ZVP_0003");
  ASSERT_EQ(list.size(), sizeof(ProfileValueEntry));
  ProfileValueEntry e;
  std::memcpy(&e, list.data(), sizeof(e));
  EXPECT_EQ(static_cast<DWORD>(e.dwSize), 8u);
  EXPECT_EQ(static_cast<DWORD>(e.dwType), static_cast<DWORD>(REG_BINARY));

  // A name holding "ZVP_" is never stored.
  store.SetProfileValue(nullptr, 3, "ZVP_0001", four, 4, REG_BINARY);
  bool bThere = true;
  GetData(pdtest::kLocalPrinter, "ZVP_0003_ZVP_0001", &bThere);
  EXPECT_FALSE(bThere);

  // A value that cannot be written is not listed.
  zv::state::SetStoreWriteFaultForTests(ERROR_DISK_FULL);
  store.SetProfileValue(nullptr, 3, "JtWMarkData", four, 4, REG_BINARY);
  zv::state::SetStoreWriteFaultForTests(0);
  EXPECT_EQ(store.GetProfileValueNames(nullptr, 3, nullptr, nullptr), 1);

  // cb goes in as the buffer's size. The type starts at 99 so that a call that leaves it alone is
  // noticed.
  DWORD cb = sizeof(eight);
  BYTE back[8] = {};
  DWORD type = 99;
  EXPECT_EQ(store.GetProfileValue(nullptr, 3, "JtCPSData", back, &cb, &type), 8u);
  EXPECT_EQ(std::memcmp(back, eight, 8), 0);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));  // read from the spooler: its type

  store.DeleteProfileData(nullptr, 3);
  // The value list goes together with the values it names.
  EXPECT_EQ(store.GetProfileValueNames(nullptr, 3, nullptr, nullptr), 0);
  GetData(pdtest::kLocalPrinter, "ZVP_0003_JtCPSData", &bThere);
  EXPECT_FALSE(bThere);
}

TEST_F(ProfileStoreTest, DeletesGoThroughTheHandleAndMissingCountsAsDeleted) {
  PutDefault(pdtest::kLocalPrinter, MakeDevMode());
  PutData(pdtest::kLocalPrinter, "JtOverlayCount", REG_DWORD, "\2\0\0\0", 4);
  JTPROFZVP store(nullptr, pdtest::kLocalPrinter, INVALID_HANDLE_VALUE, nullptr);
  EXPECT_TRUE(store.DeletePrinterRegValue(nullptr, "JtOverlayCount"));
  bool bThere = true;
  GetData(pdtest::kLocalPrinter, "JtOverlayCount", &bThere);
  EXPECT_FALSE(bThere);
  // A value that is already missing counts as success: the caller wants it gone, not to know who
  // removed it.
  EXPECT_TRUE(store.DeletePrinterRegValue(nullptr, "JtOverlayCount"));  // already gone

  // A user who may not administer the printer: the delete is refused.
  PutData(pdtest::kLocalPrinter, "JtOverlayCount", REG_DWORD, "\2\0\0\0", 4);
  zv::spooler::SetAdministrator(false);
  // A new object is made after the switch, so nothing it opens dates from the time with
  // administrator rights.
  JTPROFZVP user(nullptr, pdtest::kLocalPrinter, INVALID_HANDLE_VALUE, nullptr);
  EXPECT_FALSE(user.DeletePrinterRegValue(nullptr, "JtOverlayCount"));
  // The setting is process-wide, so it is put back before the checks.
  zv::spooler::SetAdministrator(true);
  GetData(pdtest::kLocalPrinter, "JtOverlayCount", &bThere);
  EXPECT_TRUE(bThere);
}

TEST_F(ProfileStoreTest, RecordsStartWithTheFactoryDefaultAndStopAt26) {
  PutDefault(pdtest::kLocalPrinter, MakeDevMode());
  JTPROFZVP store(nullptr, pdtest::kLocalPrinter, INVALID_HANDLE_VALUE, nullptr);
  ASSERT_TRUE(store.AddProfileRecord("Draft", "fast", 3, 0x00FF00, store.FindFreeProfileIndex()));
  INT n = 0;
  ASSERT_TRUE(store.ReadProfileTable(nullptr, &n));
  // Two records after one call: the first record added to an empty table brings the factory
  // default in front of it.
  ASSERT_EQ(n, 2);
  ProfileTableRecord records[kMaxProfiles] = {};
  // In: the records the buffer can hold. Out: the records read. The call above, without a buffer,
  // only asked for the number.
  n = kMaxProfiles;
  ASSERT_TRUE(store.ReadProfileTable(records, &n));
  EXPECT_STREQ(records[0].szName, kFactoryDefaultProfileName);
  EXPECT_EQ(static_cast<INT>(records[0].nRegNum), 0);
  EXPECT_STREQ(records[1].szName, "Draft");
  EXPECT_EQ(static_cast<INT>(records[1].nRegNum), 1);
  EXPECT_EQ(static_cast<INT>(records[1].nIcon), 3);
  EXPECT_EQ(store.FindProfileIndex("Draft"), 1);
  EXPECT_EQ(store.FindFreeProfileIndex(), 2);

  // The free index does not help; the name alone decides.
  EXPECT_FALSE(store.AddProfileRecord("Draft", "again", 0, 0, 2));  // the name is taken
  // These 24 profiles, "Draft" and the factory default make 26 records, the most the table takes.
  for (int i = 2; i <= 25; ++i) {
    const std::string name = "P" + std::to_string(i);
    ASSERT_TRUE(store.AddProfileRecord(name.c_str(), "", 0, 0, store.FindFreeProfileIndex())) << i;
  }
  EXPECT_FALSE(store.AddProfileRecord("One too many", "", 0, 0, 26));
  std::vector<BYTE> count = GetData(pdtest::kLocalPrinter, kProfileCountValue);
  ASSERT_EQ(count.size(), 4u);
  // The count is stored as a DWORD; 26 fits its lowest byte.
  EXPECT_EQ(count[0], 26);
  EXPECT_EQ(GetData(pdtest::kLocalPrinter, kProfileDataValue).size(), 26u * sizeof(ProfileTableRecord));
  // The next index after 25 is given even though the table is full. ImportProfile recognises a
  // full store by exactly this.
  EXPECT_EQ(store.FindFreeProfileIndex(), 26);

  // The list a new object reads; the first object keeps the table it read.
  JTPROFZVP other(nullptr, pdtest::kLocalPrinter, INVALID_HANDLE_VALUE, nullptr);
  char names[kMaxProfiles][32] = {};
  EXPECT_EQ(other.GetProfileList(names, nullptr), 26);
  // The factory default is at 0 and "Draft" at 1, so "P2" is at 2 and "P25" at 25.
  EXPECT_STREQ(names[25], "P25");
}

TEST_F(ProfileStoreTest, TheTableIsReadWithinItsStoredSize) {
  PutDefault(pdtest::kLocalPrinter, MakeDevMode());
  ProfileTableRecord r{};
  std::memset(&r, 'x', sizeof(r));  // unterminated texts
  // Set after the fill: four bytes of 'x' would make a meaningless index.
  r.nRegNum = 0;
  // Room for one record and 100 bytes more, while the count written below says 40. Only whole
  // records inside the stored size may be read, so one is expected.
  std::vector<BYTE> bytes(sizeof(r) + 100);
  std::memcpy(bytes.data(), &r, sizeof(r));
  PutData(pdtest::kLocalPrinter, kProfileDataValue, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
  const DWORD count = 40;
  PutData(pdtest::kLocalPrinter, kProfileCountValue, REG_DWORD, &count, 4);
  JTPROFZVP store(nullptr, pdtest::kLocalPrinter, INVALID_HANDLE_VALUE, nullptr);
  char names[kMaxProfiles][32] = {};
  char descriptions[kMaxProfiles][512] = {};
  ASSERT_EQ(store.GetProfileList(names, descriptions), 1);
  // The stored texts have no closing zero, so they are cut to the field size less one: 31 and 511
  // characters.
  EXPECT_EQ(std::strlen(names[0]), 31u);
  EXPECT_EQ(std::strlen(descriptions[0]), 511u);
}

TEST_F(ProfileStoreTest, AClientKeepsItsProfilesInThePerUserStore) {
  CPrinterData pd;
  // The printer is a connection to a share, where a client's profiles go to the per-user store and
  // not to the printer data.
  ASSERT_TRUE(pd.Setup(nullptr, pdtest::kConnection, CPrinterData::kPlatformX64, true, true, nullptr, false));
  DataUIManager ui;
  ui.pData = &pd;
  JTPROFZVP store(nullptr, pdtest::kConnection, INVALID_HANDLE_VALUE, &ui);
  ASSERT_TRUE(store.UsesUserStore());
  // The stand-in's connection reports the share as its port: commas.
  EXPECT_EQ(store.KeyName(), u",,srv,Shared Laser");
  ASSERT_TRUE(store.AddProfileRecord("Mine", "", 0, 0, 1));
  // The index -1 asks the store to find the index by name. "Mine" is at 1, so the value becomes
  // "ZVP_0001_JtCPSData".
  store.SetProfileValue("Mine", -1, "JtCPSData", "abcd", 4, REG_BINARY);
  DWORD cb = 0;
  EXPECT_TRUE(pd.GetUserReg(kProfileDataValue, nullptr, &cb));
  // "Mine" and the factory default that comes with the first record.
  EXPECT_EQ(cb, 2u * sizeof(ProfileTableRecord));
  EXPECT_TRUE(pd.GetUserReg("ZVP_0001_JtCPSData", nullptr, &cb));
  EXPECT_EQ(cb, 4u);
  EXPECT_EQ(store.GetProfileValue("Mine", -1, "JtCPSData", nullptr, nullptr, nullptr), 4u);
  EXPECT_TRUE(store.DeletePrinterRegValue(nullptr, "ZVP_0001_JtCPSData"));
  EXPECT_TRUE(store.DeletePrinterRegValue(nullptr, "ZVP_0001_JtCPSData"));  // gone: still deleted
  EXPECT_EQ(store.GetProfileValue("Mine", -1, "JtCPSData", nullptr, nullptr, nullptr), 0u);
}

TEST_F(ProfileStoreTest, AppLinksAreAddedOncePerApplicationFile) {
  PutDefault(pdtest::kLocalPrinter, MakeDevMode());
  JTPROFZVP store(nullptr, pdtest::kLocalPrinter, INVALID_HANDLE_VALUE, nullptr);
  ASSERT_TRUE(store.AddAppLink("Writer", "writer.exe", "Draft", "fast", 1));
  // Refused although the application name, the profile and the index differ: the application's
  // file name is the key.
  EXPECT_FALSE(store.AddAppLink("Writer 2", "writer.exe", "Other", "", 2));
  ASSERT_TRUE(store.AddAppLink("Sheets", "sheets.exe", "Other", "", 2));
  ProfileAppLink links[4] = {};
  INT n = 4;
  ASSERT_TRUE(store.ReadAppLinkTable(links, &n));
  ASSERT_EQ(n, 2);
  // In order of the application name.
  EXPECT_STREQ(links[1].szAppFileName, "writer.exe");
  // "Sheets" was added last but sorts before "Writer", so its link is the first one.
  EXPECT_STREQ(links[0].szProfileName, "Other");
  EXPECT_EQ(static_cast<INT>(links[0].nProfileIndex), 2);
  EXPECT_EQ(static_cast<INT>(links[0].nFlag), 0);
  // The landed print-time reader finds the link in the same layout.
  std::vector<BYTE> data = GetData(pdtest::kLocalPrinter, kProfileAppDataValue);
  DWORD index = 99;
  // The printer data class searches the raw bytes of the table. This ties the two classes to the
  // same record layout: a field moved on one side only would make the lookup fail.
  EXPECT_TRUE(CPrinterData::FindProfileAppEntry(data.data(), static_cast<DWORD>(data.size()), 2, "sheets.exe", &index));
  EXPECT_EQ(index, 0u);
}

// ---- Difference lists ------------------------------------------------------------

class DifferenceListTest : public ::testing::Test {
 protected:
  // The reference each profile is compared with. It carries one watermark block, so section 2 is
  // never empty in the tests that encode against it.
  std::vector<BYTE> def = MakeDevMode({{kBlockIdWatermark, 0, kWatermarkBlockSize, 0x11}});
  // Lists the item codes of an encoded section. A fixed item is a code and a value, 8 bytes; a
  // variable item is a code, a length n and n bytes of data, so the next one starts 8 + n bytes
  // on.
  std::vector<DWORD> Codes(const std::vector<BYTE>& s, bool bFixed) {
    std::vector<DWORD> codes;
    size_t off = 0;
    while (off + 8 <= s.size()) {
      DWORD code = 0, n = 0;
      std::memcpy(&code, s.data() + off, 4);
      std::memcpy(&n, s.data() + off + 4, 4);
      codes.push_back(code);
      off += bFixed ? 8 : 8 + n;
    }
    return codes;
  }
  // Runs the encoder as the export does: once for the size, once for the data. Both calls must
  // give the same size, and the filler 0xEE shows up as a wrong code or value where the encoder
  // leaves a gap.
  std::vector<BYTE> Encode(std::vector<BYTE>& profile, bool bFixed) {
    auto fn = bFixed ? EncodeFixedItems : EncodeVariableItems;
    const DWORD cb = fn(Dm(def), Dm(profile), nullptr);
    std::vector<BYTE> out(cb, 0xEE);
    EXPECT_EQ(fn(Dm(def), Dm(profile), out.data()), cb);
    return out;
  }
};

TEST_F(DifferenceListTest, AnUnchangedProfileCarriesOnlyItsBlocks) {
  std::vector<BYTE> profile = def;
  EXPECT_EQ(Encode(profile, true).size(), 0u);
  std::vector<BYTE> s2 = Encode(profile, false);
  // Private blocks are written without comparing them, so even an unchanged profile carries its
  // watermark block: 8 bytes of item header and the block itself.
  EXPECT_EQ(Codes(s2, false), std::vector<DWORD>{kItemPrivateBlock});
  EXPECT_EQ(s2.size(), 8u + kWatermarkBlockSize);
}

// Changes one setting at a time and expects exactly one item with that row's code. Two rows that
// cover the same bits, or a wrong offset or width in the table, would fail here.
TEST_F(DifferenceListTest, EachFixedItemEncodesAndApplies) {
  size_t n = 0;
  const FixedItemRow* rows = FixedItemTable(&n);
  // The number is fixed on purpose: a row added or lost must be noticed.
  ASSERT_EQ(n, 55u);
  for (size_t i = 0; i < n; ++i) {
    const FixedItemRow& row = rows[i];
    if (row.kind == FixedItemKind::kNotApplied) continue;
    std::vector<BYTE> profile = def;
    BYTE* p = (row.area == ItemArea::kPublic ? profile.data() : Main(profile)) + row.wOffset;
    // A value the reading rule keeps: the lowest bit of the masked bits, or 1.
    DWORD v = row.kind == FixedItemKind::kBits ? row.dwMask & (~row.dwMask + 1) : 1;
    DWORD current = 0;
    std::memcpy(&current, p, row.cbWidth);
    // Orientation and copies are already 1 in the default, and writing 1 again would make no
    // difference to encode; 2 does.
    if (row.kind != FixedItemKind::kBits && current == 1) v = 2;  // orientation, copies
    std::memcpy(p, &v, row.cbWidth);
    const std::vector<BYTE> s1 = Encode(profile, true);
    ASSERT_EQ(Codes(s1, true), std::vector<DWORD>{row.dwCode}) << row.dwCode;
    INT value = 0;
    std::memcpy(&value, s1.data() + 4, 4);
    EXPECT_EQ(value, row.kind == FixedItemKind::kBits ? 1 : static_cast<INT>(v)) << row.dwCode;
    std::vector<BYTE> target = def;
    ApplyDifferenceLists(Dm(target), static_cast<DWORD>(target.size()), s1.data(), static_cast<DWORD>(s1.size()),
                         nullptr, 0);
    // Some items are written to section 1, but their setting travels in section 2. With section 1
    // alone the target must stay as it was.
    if (row.bSection2Applies) {
      EXPECT_EQ(target, def) << row.dwCode << " is applied by section 2";
    } else {
      EXPECT_EQ(target, profile) << row.dwCode;
    }
  }
}

TEST_F(DifferenceListTest, SignedFieldsAreSignExtended) {
  std::vector<BYTE> profile = def;
  // A negative number must arrive as the same INT. If a 16-bit -5 were extended with zeros, it
  // would come out as 65531.
  MainRec(profile)->sMonoBrightness = -5;
  const std::vector<BYTE> s1 = Encode(profile, true);
  ASSERT_EQ(Codes(s1, true), std::vector<DWORD>{89});
  INT value = 0;
  std::memcpy(&value, s1.data() + 4, 4);
  EXPECT_EQ(value, -5);
}

TEST_F(DifferenceListTest, EachVariableItemEncodesAndApplies) {
  size_t n = 0;
  const VariableItemRow* rows = VariableItemTable(&n);
  ASSERT_EQ(n, 65u);
  for (size_t i = 0; i < n; ++i) {
    const VariableItemRow& row = rows[i];
    std::vector<BYTE> profile = def;
    // Flipping only the last byte proves that the row's whole length is compared; a length one
    // byte short would miss it. An XOR with a constant other than 0 always changes the byte.
    Main(profile)[row.wOffset + row.cbLength - 1] ^= 0x5A;  // the last byte of the range
    const std::vector<BYTE> s2 = Encode(profile, false);
    const std::vector<DWORD> codes = Codes(s2, false);
    // At least two: the changed item and the watermark block that is always there. The item comes
    // first because the blocks follow the settings.
    ASSERT_GE(codes.size(), 2u) << row.dwCode;
    EXPECT_EQ(codes[0], row.dwCode);
    DWORD len = 0;
    std::memcpy(&len, s2.data() + 4, 4);
    EXPECT_EQ(len, row.cbLength) << row.dwCode;
    std::vector<BYTE> target = def;
    ApplyDifferenceLists(Dm(target), static_cast<DWORD>(target.size()), nullptr, 0, s2.data(),
                         static_cast<DWORD>(s2.size()));
    EXPECT_EQ(target, profile) << row.dwCode;
  }
}

TEST_F(DifferenceListTest, OrientationFormNameAndFlagBit27) {
  std::vector<BYTE> profile = MakeDevMode({{kBlockIdWatermark, 0, kWatermarkBlockSize, 0x11}}, 2, u"A4");
  MainRec(profile)->dwFlags |= 1u << 27;
  const std::vector<BYTE> s1 = Encode(profile, true);
  // Item 6 is the orientation. Item 115 is bit 27 of dwFlags.
  EXPECT_EQ(Codes(s1, true), (std::vector<DWORD>{6, 115}));
  INT v = 0;
  std::memcpy(&v, s1.data() + 4, 4);
  EXPECT_EQ(v, 2);
  const std::vector<BYTE> s2 = Encode(profile, false);
  // The changed flag appears in this section too, as item 31, which carries all of dwFlags.
  EXPECT_EQ(Codes(s2, false), (std::vector<DWORD>{kItemFormName, 31, kItemPrivateBlock}));
  DWORD len = 0;
  std::memcpy(&len, s2.data() + 4, 4);
  // The form name goes with its closing zero: two characters and the zero, 2 bytes each.
  EXPECT_EQ(len, 6u);
  std::vector<BYTE> target = def;
  // The junk stops one character before the end of the field, so the field still has a closing
  // zero.
  std::memset(Dm(target)->dmFormName, 0x7F, sizeof(Dm(target)->dmFormName) - 2);  // "Letter" with junk after it
  std::memcpy(Dm(target)->dmFormName, u"Letter", sizeof(u"Letter"));
  ApplyDifferenceLists(Dm(target), static_cast<DWORD>(target.size()), s1.data(), static_cast<DWORD>(s1.size()),
                       s2.data(), static_cast<DWORD>(s2.size()));
  EXPECT_EQ(std::u16string(Dm(target)->dmFormName), u"A4");
  // Index 3 lies behind the zero of "A4" and held the second "t" of "Letter". It must be 0 now, so
  // applying clears the rest of the field and does not just copy 6 bytes.
  EXPECT_EQ(Dm(target)->dmFormName[3], 0);
  EXPECT_EQ(Dm(target)->dmOrientation, 2);
  EXPECT_EQ(static_cast<DWORD>(MainRec(target)->dwFlags) >> 27 & 1, 1u);
}

TEST_F(DifferenceListTest, BlocksReplaceOnlyTheirOwnIdSubIdAndSize) {
  const std::vector<Block> targetBlocks = {{kBlockIdPlugIn, 1, 64, 0x00},
                                           {kBlockIdPlugIn, 2, 64, 0x00},
                                           {kBlockIdPoster, 0, 200, 0x00},  // of another size
                                           {kBlockIdWatermark, 0, kWatermarkBlockSize, 0x00}};
  // The plug-in blocks stand in the opposite order to the target's, so matching by position
  // instead of by id and sub-id would swap their contents.
  std::vector<BYTE> profile = MakeDevMode({{kBlockIdPlugIn, 2, 64, 0xB2},
                                           {kBlockIdPlugIn, 1, 64, 0xB1},
                                           {kBlockIdPoster, 0, kPosterBlockSize, 0xCC},
                                           {kBlockIdSecurityPackage, 0, kSecurityPackageBlockSize, 0xDD}});
  std::vector<BYTE> reference = MakeDevMode(targetBlocks);
  const DWORD cb = EncodeVariableItems(Dm(reference), Dm(profile), nullptr);
  std::vector<BYTE> s2(cb);
  EncodeVariableItems(Dm(reference), Dm(profile), s2.data());
  // Each of the profile's blocks is written, including those the target has no place for; whether
  // a block fits is decided when it is applied.
  EXPECT_EQ(Codes(s2, false), std::vector<DWORD>(4, kItemPrivateBlock));
  std::vector<BYTE> target = MakeDevMode(targetBlocks);
  const DifferenceResult r = ApplyDifferenceLists(Dm(target), static_cast<DWORD>(target.size()), nullptr, 0,
                                                  s2.data(), cb);
  // The two plug-in blocks. The poster block has another size in the target, and the target has no
  // security package block.
  EXPECT_EQ(r.nVariableApplied, 2u);
  // The target's blocks start at 0, 64, 128 and 328 from here. Offset 16 in each one lies in the
  // part that was filled, behind the block header.
  BYTE* p = Main(target) + kMainBlockSize;
  EXPECT_EQ(p[16], 0xB1);       // sub-id 1 from the item of sub-id 1
  EXPECT_EQ(p[64 + 16], 0xB2);  // sub-id 2 from its own
  EXPECT_EQ(p[128 + 16], 0x00);  // the poster block of another size keeps its content
  // The watermark block comes after the 200 bytes of the poster block. The profile has none, so it
  // keeps its 0x00.
  EXPECT_EQ(p[128 + 200 + 16], 0x00);
}

TEST_F(DifferenceListTest, ItemsOutsideTheirSectionOrTargetAreNotApplied) {
  std::vector<BYTE> target = def;
  // Section 2: an item whose length runs past the section ends the walk.
  const BYTE s2[] = {31, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,  // whole
                     72, 0, 0, 0, 200, 0, 0, 0, 9, 9};                  // claims 200 bytes
  DifferenceResult r = ApplyDifferenceLists(Dm(target), static_cast<DWORD>(target.size()), nullptr, 0, s2,
                                            sizeof(s2));
  EXPECT_EQ(r.nVariableApplied, 1u);
  EXPECT_TRUE(r.bSectionTruncated);
  EXPECT_EQ(static_cast<DWORD>(MainRec(target)->dwFlags), 0xFFFFFFFFu);
  EXPECT_EQ(static_cast<WORD>(MainRec(target)->Color.wColorMode), 0);
  // A longer item copies only its field's length; a section 1 tail of 5
  // bytes is no item.
  const BYTE s1[] = {6, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 9};
  // Item 81 with 40 bytes of data, more than its field holds. The staple field must take its own
  // length and the punch field must stay untouched.
  BYTE s2b[8 + 40] = {81, 0, 0, 0, 40, 0, 0, 0};
  std::memset(s2b + 8, 0x33, 40);
  target = def;
  r = ApplyDifferenceLists(Dm(target), static_cast<DWORD>(target.size()), s1, sizeof(s1), s2b, sizeof(s2b));
  EXPECT_EQ(r.nFixedApplied, 1u);
  EXPECT_EQ(static_cast<WORD>(MainRec(target)->Staple.wStaple), 0x3333);
  EXPECT_EQ(static_cast<WORD>(MainRec(target)->Punch.wPunch), 0);
  // A target without pdMain takes only the public items.
  std::vector<BYTE> bare(kDevModeWPublicSize, 0);
  Dm(bare)->dmSize = kDevModeWPublicSize;
  r = ApplyDifferenceLists(Dm(bare), static_cast<DWORD>(bare.size()), s1, sizeof(s1), s2b, sizeof(s2b));
  EXPECT_EQ(r.nFixedApplied, 1u);
  EXPECT_EQ(r.nVariableApplied, 0u);
  EXPECT_EQ(Dm(bare)->dmOrientation, 2);
  // A DEVMODE that claims more than its buffer is left alone.
  std::vector<BYTE> shortDm = def;
  // dmSize and dmDriverExtra still describe the full length, but only 100 bytes of the private
  // part are left. The size check must refuse the whole DEVMODE, public items included.
  shortDm.resize(kDevModeWPublicSize + 100);
  r = ApplyDifferenceLists(Dm(shortDm), static_cast<DWORD>(shortDm.size()), s1, sizeof(s1), s2b, sizeof(s2b));
  EXPECT_EQ(r.nFixedApplied + r.nVariableApplied, 0u);
}

TEST(GetPlugInAddrWalk, StopsAtAZeroSizeAndAtTheAreaEnd) {
  // The order matters: the poster block is reached only by stepping over the plug-in block, whose
  // size is changed below.
  std::vector<BYTE> dm = MakeDevMode({{kBlockIdPlugIn, 7, 64, 0x01}, {kBlockIdPoster, 0, kPosterBlockSize, 0}});
  DWORD cb = 0;
  EXPECT_NE(GetPlugInAddr(Dm(dm), static_cast<DWORD>(dm.size()), kBlockIdPoster, 0, &cb), nullptr);
  EXPECT_EQ(cb, kPosterBlockSize);
  // The plug-in block's size becomes 0: the walk stops there.
  BYTE* p = Main(dm) + kMainBlockSize;
  // A step of 0 would stay on the same block for ever, so the walk has to end there, and the
  // poster block behind it is no longer found.
  const DWORD zero = 0;
  std::memcpy(p + offsetof(PrivateBlockHeader, dwSize), &zero, 4);
  EXPECT_EQ(GetPlugInAddr(Dm(dm), static_cast<DWORD>(dm.size()), kBlockIdPoster, 0, &cb), nullptr);
  // One that runs past dmDriverExtra is not found.
  const DWORD huge = 0x10000;
  std::memcpy(p + offsetof(PrivateBlockHeader, dwSize), &huge, 4);
  EXPECT_EQ(GetPlugInAddr(Dm(dm), static_cast<DWORD>(dm.size()), kBlockIdPlugIn, 7, &cb), nullptr);
}

// ---- The export file and the import ------------------------------------------------

class ProfileFileTest : public ProfileStoreTest {
 protected:
  // The two printers get defaults that differ in copies, quality and watermark fill. An imported
  // profile shows by these whether its unchanged settings came from the file or from the importing
  // printer.
  void SetUp() override {
    ProfileStoreTest::SetUp();
    PutDefault(pdtest::kLocalPrinter, MakeDevMode({{kBlockIdWatermark, 0, kWatermarkBlockSize, 0x11}}));
    std::vector<BYTE> second = MakeDevMode({{kBlockIdWatermark, 0, kWatermarkBlockSize, 0x22}});
    Dm(second)->dmCopies = 3;  // the importing printer's own default
    MainRec(second)->wQualityIdx = 4;
    PutDefault(kSecondPrinter, second);
  }
  // A profile "Draft" on the first printer: landscape, duplex, 2 pages per sheet.
  void AddDraft(JTPROFZVP& store, const char* name = "Draft") {
    std::vector<BYTE> dm = MakeDevMode({{kBlockIdWatermark, 0, kWatermarkBlockSize, 0x11}}, 2);
    // These two, with the orientation set above, are the only settings that differ from the first
    // printer's default; the tests count the exported items by that.
    Dm(dm)->dmDuplex = 2;
    MainRec(dm)->Nup.wPagesPerSheet = 2;
    const INT index = store.FindFreeProfileIndex();
    ASSERT_TRUE(store.AddProfileRecord(name, "quick drafts", 5, 0x123456, index));
    store.SetProfileValue(name, index, kProfileDevModeValue, dm.data(), static_cast<DWORD>(dm.size()), REG_BINARY);
    std::vector<BYTE> setup(kPrinterSetupSize, 0x5E);
    store.SetProfileValue(name, index, kProfileSetupValue, setup.data(), kPrinterSetupSize, REG_BINARY);
    store.SetProfileValue(name, index, "JtCPSCount", "\1\0\0\0", 4, REG_DWORD);
  }
};

TEST_F(ProfileFileTest, ExportedProfilesImportOnAnotherPrinter) {
  const std::string path = TempFile("draft.zvp");
  {
    JTPROFZVP store(nullptr, pdtest::kLocalPrinter, INVALID_HANDLE_VALUE, nullptr);
    AddDraft(store);
    AddDraft(store, "Second");
    char names[kMaxProfiles][32] = {};
    ASSERT_EQ(store.GetProfileList(names, nullptr), 3);
    // Flags 1 and 4 together: write, and replace a file that is there.
    ASSERT_TRUE(store.OpenProfileFile(path.c_str(), 5));
    // The first name is the factory default, which is left out of the export.
    store.ExportProfiles(names + 1, 2);
    store.CloseProfileFile();
  }
  JTPROFZVP reader(nullptr, kSecondPrinter, INVALID_HANDLE_VALUE, nullptr);
  ASSERT_TRUE(reader.OpenProfileFile(path.c_str(), 2));
  ProfileFileHeader h{};
  ASSERT_TRUE(reader.GetFileHeader(&h));
  // Four bytes are compared, so the zero after "ZVP" is part of the check.
  EXPECT_EQ(std::memcmp(h.szSignature, "ZVP", 4), 0);
  EXPECT_EQ(static_cast<SHORT>(h.nCount), 2);
  EXPECT_EQ(static_cast<WORD>(h.wDriverVersion), 0x0600);
  EXPECT_STREQ(h.szModelName, "Morvade AB-1234 DN");
  char names[4][32] = {};
  char descriptions[4][512] = {};
  char models[4][128] = {};
  ASSERT_EQ(reader.ReadProfileFileIndexEx(names, descriptions, models), 2);
  EXPECT_STREQ(names[0], "Draft");
  EXPECT_STREQ(descriptions[1], "quick drafts");
  EXPECT_STREQ(models[1], "Morvade AB-1234 DN");
  ProfileFileEntry e{};
  ASSERT_EQ(reader.FindProfileInFile("Draft", &e), 1);
  // Two fixed items of 8 bytes. Pages per sheet is not among them, so it travels in section 2.
  EXPECT_EQ(static_cast<DWORD>(e.adwSectionLength[0]), 2u * 8);  // orientation and duplex
  EXPECT_EQ(static_cast<DWORD>(e.adwSectionLength[2]), sizeof(ProfileValueEntry) + 4);  // JtCPSCount only
  EXPECT_EQ(static_cast<DWORD>(e.adwSectionLength[3]), sizeof(ProfileValueEntry) + kPrinterSetupSize);
  // ImportProfiles opens and closes the file by itself and needs no file left open here.
  reader.CloseProfileFile();

  std::vector<std::string> skipped;
  const char wanted[1][32] = {"Draft"};
  EXPECT_EQ(reader.ImportProfiles(path.c_str(), wanted, 1, 0, &skipped), 1);
  EXPECT_TRUE(skipped.empty()) << skipped.front();
  // A new object reads the table from the printer, so the checks see what was stored and not what
  // the importing object remembers.
  JTPROFZVP check(nullptr, kSecondPrinter, INVALID_HANDLE_VALUE, nullptr);
  ASSERT_EQ(check.FindProfileIndex("Draft"), 1);
  std::vector<BYTE> dm(check.GetProfileValue("Draft", -1, kProfileDevModeValue, nullptr, nullptr, nullptr));
  DWORD cb = static_cast<DWORD>(dm.size());
  ASSERT_GT(check.GetProfileValue("Draft", -1, kProfileDevModeValue, dm.data(), &cb, nullptr), 0u);
  EXPECT_EQ(Dm(dm)->dmOrientation, 2);
  EXPECT_EQ(Dm(dm)->dmDuplex, 2);
  EXPECT_EQ(static_cast<WORD>(MainRec(dm)->Nup.wPagesPerSheet), 2);
  // The exported profile had 1 copy, the same as its own printer's default, so no item was written
  // and the importer's 3 stays.
  EXPECT_EQ(Dm(dm)->dmCopies, 3);                             // the importer's default
  EXPECT_EQ(static_cast<WORD>(MainRec(dm)->wQualityIdx), 4);  // the importer's default
  EXPECT_EQ(check.GetProfileValue("Draft", -1, "JtCPSCount", nullptr, nullptr, nullptr), 4u);
  // Section 4 is skipped by the import.
  EXPECT_EQ(check.GetProfileValue("Draft", -1, kProfileSetupValue, nullptr, nullptr, nullptr), 0u);
}

TEST_F(ProfileFileTest, AppendingCountsOnAndReplacingStartsAgain) {
  const std::string path = TempFile("append.zvp");
  JTPROFZVP store(nullptr, pdtest::kLocalPrinter, INVALID_HANDLE_VALUE, nullptr);
  AddDraft(store);
  char names[kMaxProfiles][32] = {};
  ASSERT_EQ(store.GetProfileList(names, nullptr), 2);
  // The first round creates the file. The second opens it without flag 4, reads the old count of 1
  // and adds a block, which makes 2.
  for (DWORD flags : {5u, 1u}) {
    ASSERT_TRUE(store.OpenProfileFile(path.c_str(), flags));
    store.ExportProfiles(names + 1, 1);
    store.CloseProfileFile();
  }
  ASSERT_TRUE(store.OpenProfileFile(path.c_str(), 2));
  EXPECT_EQ(store.ReadProfileFileIndex(nullptr, nullptr), 2);
  store.CloseProfileFile();
  // With flag 4 the old file is deleted first, so the count starts at 0 again and one export gives
  // 1.
  ASSERT_TRUE(store.OpenProfileFile(path.c_str(), 5));
  store.ExportProfiles(names + 1, 1);
  // An unknown name writes nothing, and the count read back below stays at 1.
  EXPECT_EQ(store.ExportProfile("Not in the table"), 0);
  store.CloseProfileFile();
  ASSERT_TRUE(store.OpenProfileFile(path.c_str(), 2));
  EXPECT_EQ(store.ReadProfileFileIndex(nullptr, nullptr), 1);
  store.CloseProfileFile();
  // -1 stands for no open file, apart from the 0 for a file without blocks.
  EXPECT_EQ(store.ReadProfileFileIndex(nullptr, nullptr), -1);
}

// A file of one block: a DEVMODE difference (landscape) and the given value
// records in section 3.
std::vector<BYTE> CraftedFile(const std::vector<std::pair<std::string, std::vector<BYTE>>>& values, SHORT count = 1) {
  ProfileFileHeader h{};
  std::memcpy(h.szSignature, "ZVP", 4);
  h.nCount = count;
  ProfileFileEntry e{};
  std::strcpy(e.szName, "Crafted");
  // One fixed item: code 6, the orientation, with the value 2.
  const BYTE s1[] = {6, 0, 0, 0, 2, 0, 0, 0};
  std::vector<BYTE> s3;
  for (const auto& [name, data] : values) {
    ProfileValueEntry v{};
    // The record was zeroed and the copy stops one byte short, so the name ends with a zero even
    // when it is cut.
    std::strncpy(v.szName, name.c_str(), sizeof(v.szName) - 1);
    v.dwType = REG_BINARY;
    v.dwSize = static_cast<DWORD>(data.size());
    const BYTE* pv = reinterpret_cast<const BYTE*>(&v);
    s3.insert(s3.end(), pv, pv + sizeof(v));
    s3.insert(s3.end(), data.begin(), data.end());
  }
  // Only a record header with a size of 0, as the export writes for a profile without a setup
  // record. Section 2 stays at length 0.
  ProfileValueEntry setup{};
  std::strcpy(setup.szName, "_Setup");
  e.adwSectionLength[0] = sizeof(s1);
  e.adwSectionLength[2] = static_cast<DWORD>(s3.size());
  e.adwSectionLength[3] = sizeof(setup);
  std::vector<BYTE> file;
  auto put = [&](const void* p, size_t n) { file.insert(file.end(), static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n); };
  put(&h, sizeof(h));
  put(&e, sizeof(e));
  put(s1, sizeof(s1));
  put(s3.data(), s3.size());
  put(&setup, sizeof(setup));
  return file;
}

// The stream closes at the end of the function, so the bytes are on disk before the test opens the
// file.
void WriteFileBytes(const std::string& path, const std::vector<BYTE>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(ProfileFileTest, TheImportStoresOnlyProfileValues) {
  const std::string path = TempFile("crafted.zvp");
  const std::vector<BYTE> four = {1, 0, 0, 0};
  // Six values, of which only the last may be stored. "Default DevMode" is refused as a value
  // because the import builds the DEVMODE from sections 1 and 2.
  WriteFileBytes(path, CraftedFile({{"FeatureSet1", four},
                                    {"IDTPassword", four},
                                    {"PDL1", four},
                                    {"Default DevMode", four},
                                    {"_Setup", four},  // not a setup record's size
                                    {"JtCPSCount", four}}));
  JTPROFZVP store(nullptr, kSecondPrinter, INVALID_HANDLE_VALUE, nullptr);
  std::vector<std::string> skipped;
  const char wanted[1][32] = {"Crafted"};
  ASSERT_EQ(store.ImportProfiles(path.c_str(), wanted, 1, 0, &skipped), 1);
  // One message for each refused value.
  EXPECT_EQ(skipped.size(), 5u);
  for (const char* name : {"FeatureSet1", "IDTPassword", "PDL1"}) {
    EXPECT_TRUE(std::any_of(skipped.begin(), skipped.end(),
                            [&](const std::string& s) { return s.find(name) != std::string::npos; }))
        << name;
  }
  JTPROFZVP check(nullptr, kSecondPrinter, INVALID_HANDLE_VALUE, nullptr);
  const INT index = check.FindProfileIndex("Crafted");
  ASSERT_EQ(index, 1);
  char names[8][32] = {};
  // The import stores the DEVMODE before it reads section 3, so that value is listed first.
  ASSERT_EQ(check.GetProfileValueNames(nullptr, index, names, nullptr), 2);
  EXPECT_STREQ(names[0], kProfileDevModeValue);
  EXPECT_STREQ(names[1], "JtCPSCount");
  std::vector<BYTE> dm(check.GetProfileValue(nullptr, index, kProfileDevModeValue, nullptr, nullptr, nullptr));
  DWORD cb = static_cast<DWORD>(dm.size());
  check.GetProfileValue(nullptr, index, kProfileDevModeValue, dm.data(), &cb, nullptr);
  EXPECT_EQ(Dm(dm)->dmOrientation, 2);
  bool bThere = true;
  // Looks both under the profile's prefix and under the plain name, where a value would act on the
  // printer itself.
  for (const char* name : {"ZVP_0001_FeatureSet1", "ZVP_0001_IDTPassword", "FeatureSet1", "IDTPassword"}) {
    GetData(kSecondPrinter, name, &bThere);
    EXPECT_FALSE(bThere) << name;
  }
  // Applying it writes back only the profile values.
  check.ApplyProfileToPrinter("Crafted", -1);
  GetData(kSecondPrinter, "JtCPSCount", &bThere);
  EXPECT_TRUE(bThere);
}

TEST_F(ProfileFileTest, DamagedFilesAreReadOnlyAsFarAsTheyHold) {
  const std::string path = TempFile("damaged.zvp");
  JTPROFZVP store(nullptr, kSecondPrinter, INVALID_HANDLE_VALUE, nullptr);
  // Nine counted, one present: the index must stop at the end of the file and return 1.
  std::vector<BYTE> file = CraftedFile({{"JtCPSCount", {1, 0, 0, 0}}}, 9);  // the header counts 9 blocks
  WriteFileBytes(path, file);
  ASSERT_TRUE(store.OpenProfileFile(path.c_str(), 2));
  EXPECT_EQ(store.ReadProfileFileIndex(nullptr, nullptr), 1);
  store.CloseProfileFile();

  // Section 3 claims more than the file holds: the block ends the walk.
  ProfileFileEntry e;
  std::memcpy(&e, file.data() + sizeof(ProfileFileHeader), sizeof(e));
  // The header and the entry alone take more than 256 bytes, so a 32-bit sum with this length
  // would wrap to a small offset inside the file. In 64 bits it lies far past the end.
  e.adwSectionLength[2] = 0xFFFFFF00u;
  std::memcpy(file.data() + sizeof(ProfileFileHeader), &e, sizeof(e));
  WriteFileBytes(path, file);
  ASSERT_TRUE(store.OpenProfileFile(path.c_str(), 2));
  EXPECT_EQ(store.ReadProfileFileIndex(nullptr, nullptr), 0);
  EXPECT_EQ(store.FindProfileInFile("Crafted", nullptr), 0);
  store.CloseProfileFile();
  const char wanted[1][32] = {"Crafted"};
  EXPECT_EQ(store.ImportProfiles(path.c_str(), wanted, 1, 0), 0);

  // A value record whose size runs past its section is not stored.
  file = CraftedFile({{"JtCPSCount", {1, 0, 0, 0}}});
  ProfileValueEntry v;
  // Skips the header, the entry and the 8 bytes of section 1, so this is the first value record of
  // section 3.
  const size_t at = sizeof(ProfileFileHeader) + sizeof(ProfileFileEntry) + 8;
  std::memcpy(&v, file.data() + at, sizeof(v));
  // Only 4 bytes follow the record in its section. The block as a whole still fits the file, so
  // the profile itself is imported and just this value is dropped.
  v.dwSize = 1000;
  std::memcpy(file.data() + at, &v, sizeof(v));
  WriteFileBytes(path, file);
  std::vector<std::string> skipped;
  EXPECT_EQ(store.ImportProfiles(path.c_str(), wanted, 1, 0, &skipped), 1);
  JTPROFZVP check(nullptr, kSecondPrinter, INVALID_HANDLE_VALUE, nullptr);
  EXPECT_EQ(check.GetProfileValue("Crafted", -1, "JtCPSCount", nullptr, nullptr, nullptr), 0u);

  // Not a profile file.
  WriteFileBytes(path, std::vector<BYTE>(200, 'A'));
  ASSERT_TRUE(store.OpenProfileFile(path.c_str(), 2));
  EXPECT_EQ(store.ReadProfileFileIndex(nullptr, nullptr), 0);
  store.CloseProfileFile();
}

TEST_F(ProfileFileTest, AFullStoreAndTheFactoryDefaultMode) {
  const std::string path = TempFile("full.zvp");
  WriteFileBytes(path, CraftedFile({{"JtCPSCount", {7, 0, 0, 0}}}));
  JTPROFZVP store(nullptr, kSecondPrinter, INVALID_HANDLE_VALUE, nullptr);
  const char wanted[1][32] = {"Crafted"};
  // Mode 1: into the factory default, no record added.
  ASSERT_EQ(store.ImportProfiles(path.c_str(), wanted, 1, 1), 1);
  // 0 here means that "Crafted" is not in the table; its settings went to index 0.
  EXPECT_EQ(store.FindProfileIndex("Crafted"), 0);
  EXPECT_EQ(store.GetProfileValue(nullptr, 0, "JtCPSCount", nullptr, nullptr, nullptr), 4u);
  std::vector<BYTE> dm(store.GetProfileValue(nullptr, 0, kProfileDevModeValue, nullptr, nullptr, nullptr));
  DWORD cb = static_cast<DWORD>(dm.size());
  store.GetProfileValue(nullptr, 0, kProfileDevModeValue, dm.data(), &cb, nullptr);
  EXPECT_EQ(Dm(dm)->dmOrientation, 2);
  // Mode 1 adds no record, so the table value does not even exist yet.
  EXPECT_EQ(GetData(kSecondPrinter, kProfileDataValue).size(), 0u);

  // 25 profiles and the factory default that comes with the first of them fill the table.
  for (int i = 1; i <= 25; ++i) {
    const std::string name = "P" + std::to_string(i);
    ASSERT_TRUE(store.AddProfileRecord(name.c_str(), "", 0, 0, i));
  }
  EXPECT_EQ(store.ImportProfiles(path.c_str(), wanted, 1, 0), 0);
  // The size is still that of 26 records, so the refused import left the table alone.
  EXPECT_EQ(GetData(kSecondPrinter, kProfileDataValue).size(), 26u * sizeof(ProfileTableRecord));
}

TEST_F(ProfileFileTest, ListsTheFolderProfileFiles) {
  const std::string a = TempFile("one.zvp");
  const std::string b = TempFile("Two.ZVP");
  const std::string c = TempFile("three.txt");
  for (const auto& p : {a, b, c}) WriteFileBytes(p, {1});
  // The three files share one folder because TempFile names it after the running test.
  const std::string folder = std::filesystem::path(a).parent_path().string();
  char names[8][260] = {};
  const INT n = JTPROFZVP::ListProfileFiles(folder.c_str(), names, 8);
  // The count can be larger than the array, so it is limited before the names are read.
  std::vector<std::string> found(names, names + std::min(n, 8));
  EXPECT_NE(std::find(found.begin(), found.end(), "one.zvp"), found.end());
  EXPECT_EQ(std::find(found.begin(), found.end(), "three.txt"), found.end());
}

TEST_F(ProfileFileTest, ApplyingWritesOnlyAllowListedValuesBack) {
  JTPROFZVP store(nullptr, pdtest::kLocalPrinter, INVALID_HANDLE_VALUE, nullptr);
  ASSERT_TRUE(store.AddProfileRecord("Values", "", 0, 0, 1));
  std::vector<BYTE> setup(kPrinterSetupSize, 0x5E);
  store.SetProfileValue("Values", 1, kProfileSetupValue, setup.data(), kPrinterSetupSize, REG_BINARY);
  store.SetProfileValue("Values", 1, "JtWMarkCount", "\3\0\0\0", 4, REG_DWORD);
  // SetProfileValue takes these names; the allow-list is checked only when the profile is applied
  // to the printer.
  store.SetProfileValue("Values", 1, "FeatureSet1", "evil", 4, REG_BINARY);
  store.SetProfileValue("Values", 1, "PDL1", "evil", 4, REG_BINARY);
  store.ApplyProfileToPrinter("Values", -1);
  bool bThere = false;
  std::vector<BYTE> wm = GetData(pdtest::kLocalPrinter, "JtWMarkCount", &bThere);
  EXPECT_TRUE(bThere);
  EXPECT_EQ(wm, (std::vector<BYTE>{3, 0, 0, 0}));
  // The profile keeps this record under kProfileSetupValue; applying writes it to the printer
  // under the name "Setup".
  EXPECT_EQ(GetData(pdtest::kLocalPrinter, "Setup").size(), kPrinterSetupSize);
  for (const char* name : {"FeatureSet1", "PDL1"}) {
    GetData(pdtest::kLocalPrinter, name, &bThere);
    EXPECT_FALSE(bThere) << name;
  }
}

TEST(CopyProfileSettingsRanges, CopiesItems31To114ButNotTheOutputTray) {
  std::vector<BYTE> source = MakeDevMode();
  std::vector<BYTE> target = MakeDevMode();
  // The block header is left out, so the source remains a valid pdMain. Each setting becomes
  // 0x4444 while the target starts at 0, which shows for each field whether it was copied.
  std::memset(Main(source) + kPrivateBlockHeaderSize, 0x44, kMainBlockSize - kPrivateBlockHeaderSize);
  JTPROFZVP::CopyProfileSettings(Main(target), kMainBlockSize, Main(source), kMainBlockSize);
  // The output tray lies among the copied items and is the one held back, so it keeps the target's
  // 0.
  EXPECT_EQ(static_cast<WORD>(MainRec(target)->wOutputBin), 0);
  EXPECT_EQ(static_cast<WORD>(MainRec(target)->Staple.wStaple), 0x4444);
  EXPECT_EQ(static_cast<WORD>(MainRec(target)->BackCover.wMediaType), 0x4444);  // item 216
  EXPECT_EQ(static_cast<WORD>(MainRec(target)->Trapping.wLevel), 0);            // item 117: not copied
}

}  // namespace
