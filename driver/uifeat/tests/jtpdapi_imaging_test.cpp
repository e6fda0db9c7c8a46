// Layout, quality, colour, finishing, job storage and device settings through
// the flat settings interface, as another program uses it: the library is
// loaded by file and reached through its exported functions only; what one
// process saves as the printer's defaults, a new process reads back. This
// program links nothing but the platform library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/snmp_setting.h"
#include "platform/devmode.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "flat_test_printer.h"
#include "snmp_settings_component.h"
#include "test_state_dir.h"

namespace {

using PFN_OPENBYNAME = HANDLE (*)(LPCWSTR, INT);
using PFN_ONEHANDLE = INT (*)(HANDLE);
using PFN_DATA = INT (*)(HANDLE, INT, void*);

constexpr char16_t kDriver[] = u"Morvade FB-1 DN";
constexpr char16_t kPrinter[] = u"Imaging Laser";
// The parent sets this variable just before it starts the child and clears it afterwards. The
// tests use it to tell the two halves apart, and it keeps the child from adding the printer again.
constexpr char kChildEnv[] = "ZV_JTPDAPI_IMAGING_CHILD";
// The caller version given at each open; 125 and negative versions are refused by the interface.
constexpr INT kVersion = 124;

// Feature ids.
constexpr INT kBooklet = 23, kQuality = 40, kGrayscale = 41, kColorMode = 50;

class FlatImaging : public ::testing::Test {
 protected:
  // GoogleTest calls this once for each suite built on the fixture, so up to four times in one
  // process. The driver is registered each time, in the child too; the static flag keeps the
  // printer from being added twice.
  static void SetUpTestSuite() {
    zv::spooler::SetAdministrator(true);
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL", {}));
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(kDriver, {std::filesystem::path(ZV_TEST_MODEL_DIR) / "ZV-C4535.xml",
                                                          std::filesystem::path(ZV_MODULE_DIR) / "VQFS84RE.DLL"}));
    // The printer is made once, by the parent process.
    static bool installed = false;
    if (!installed && !std::getenv(kChildEnv)) {
      // The last argument gives the printer its "Setup" value; without one a save is refused with
      // code 5.
      ASSERT_TRUE(zvtest::AddBarePrinter(kPrinter, kDriver, u"LPT1:", true));
    }
    installed = true;
  }
  // Each test loads the library again and does not free it, so the module stays in the process
  // between tests.
  void SetUp() override {
    const std::u16string path = zv::spooler::DriverDirectory() + u"\\VQFS84RE.DLL";
    HMODULE module = LoadLibraryW(path.c_str());
    ASSERT_NE(module, nullptr) << zv::loader::LastLoadError();
    open_ = reinterpret_cast<PFN_OPENBYNAME>(GetProcAddress(module, "JTPDapi_OpenDeviceByName"));
    close_ = reinterpret_cast<PFN_ONEHANDLE>(GetProcAddress(module, "JTPDapi_CloseDevice"));
    set_ = reinterpret_cast<PFN_DATA>(GetProcAddress(module, "JTPDapi_SetData"));
    get_ = reinterpret_cast<PFN_DATA>(GetProcAddress(module, "JTPDapi_GetData"));
    save_ = reinterpret_cast<PFN_ONEHANDLE>(GetProcAddress(module, "JTPDapi_SaveSettingsAsDefault"));
    lastError_ = reinterpret_cast<PFN_ONEHANDLE>(GetProcAddress(module, "JTPDapi_GetLastError"));
    ASSERT_TRUE(open_ && close_ && set_ && get_ && save_ && lastError_);
  }
  // Slots not listed are sent as 0: {-20, 35} becomes -20, 35 and 62 zeros. The list may hold at
  // most 64 values. The library's answer is passed on unchecked, so that a test can also expect a
  // refusal.
  INT Set(HANDLE h, INT id, std::initializer_list<INT> slots) {
    INT record[64] = {};
    size_t i = 0;
    for (INT v : slots) record[i++] = v;
    return set_(h, id, record);
  }
  // The first n slots of a feature's record.
  std::vector<INT> Get(HANDLE h, INT id, size_t n) {
    INT record[64] = {};
    // This check does not stop the test: after a failed read the caller still gets n slots, zeros
    // where the library wrote nothing. n must not exceed 64.
    EXPECT_EQ(get_(h, id, record), 1) << "GetData " << id << " error " << lastError_(h);
    return std::vector<INT>(record, record + n);
  }

  PFN_OPENBYNAME open_ = nullptr;
  PFN_ONEHANDLE close_ = nullptr;
  PFN_DATA set_ = nullptr;
  PFN_DATA get_ = nullptr;
  PFN_ONEHANDLE save_ = nullptr;
  PFN_ONEHANDLE lastError_ = nullptr;
};

TEST_F(FlatImaging, SavedLayoutQualityAndColourReachANewProcess) {
  if (std::getenv(kChildEnv)) GTEST_SKIP() << "the parent's half";
  HANDLE h = open_(kPrinter, kVersion);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Set(h, kBooklet, {1}), 1) << lastError_(h);
  EXPECT_EQ(lastError_(h), 0);
  EXPECT_EQ(Set(h, kQuality, {1}), 1) << lastError_(h);
  EXPECT_EQ(Set(h, kColorMode, {2, 0}), 1) << lastError_(h);
  EXPECT_EQ(Set(h, kGrayscale, {-20, 35}), 1) << lastError_(h);
  // The refused values come after the accepted ones on purpose: the child must still read -20 and
  // 35, and colour mode 2, which shows that a refusal does not disturb the earlier change.
  EXPECT_EQ(Set(h, kGrayscale, {-101, 0}), 0) << "refused and left out of the save";
  EXPECT_EQ(Set(h, kColorMode, {1, 0}), 0);
  // The code belongs to the latest call on the handle, so it has to be read before the next one.
  EXPECT_EQ(lastError_(h), 4);
  EXPECT_EQ(save_(h), 1) << lastError_(h);
  EXPECT_EQ(close_(h), 1);

  ::setenv(kChildEnv, "1", 1);
  // The variable must be set by now. A skipped test counts as success, so a child started without
  // it would return 0 without having checked anything.
  const int status = zvtest::RunSelfInChild("FlatImagingChild.*");
  ::unsetenv(kChildEnv);
  EXPECT_EQ(status, 0);
}

// A suite name of its own lets the parent's filter start the reading half alone.
class FlatImagingChild : public FlatImaging {};

TEST_F(FlatImagingChild, ReadsTheSavedDefaults) {
  if (!std::getenv(kChildEnv)) GTEST_SKIP() << "runs in the child of SavedLayoutQualityAndColourReachANewProcess";
  HANDLE h = open_(kPrinter, kVersion);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Get(h, kBooklet, 1), std::vector<INT>{1});
  const std::vector<INT> quality = Get(h, kQuality, 2);
  EXPECT_EQ(quality[0], 1) << "preset 1";
  EXPECT_EQ(Get(h, kColorMode, 2), (std::vector<INT>{2, 0}));
  EXPECT_EQ(Get(h, kGrayscale, 2), (std::vector<INT>{-20, 35}));
  EXPECT_EQ(close_(h), 1);
}

// Installed options, stapling with a bin move, job storage with an ID, a
// custom box, the SNMP settings and an accounting code list, saved together
// by one process and read by the next.
constexpr INT kOutputBin = 60, kStaple = 64, kJobStorage = 80, kBoxList = 3006, kBoxAdd = 3007, kOptions = 3005;
constexpr INT kSnmpSettings = 3106, kAccountingMode = 3109, kCodeList = 3115;

// Works on the same printer as FlatImaging, so it can start from the defaults which that suite
// saved.
class FlatDevice : public FlatImaging {};

TEST_F(FlatDevice, SavedOptionsFinishingJobStorageAndBoxesReachANewProcess) {
  if (std::getenv(kChildEnv)) GTEST_SKIP() << "the parent's half";
  HANDLE h = open_(kPrinter, kVersion);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Set(h, kOptions, {2}), 1) << lastError_(h);  // the document finisher
  // The output bin is not set anywhere in this test; stapling moves it, and the child expects to
  // find bin 2.
  EXPECT_EQ(Set(h, kStaple, {1, 1}), 1) << lastError_(h);
  BYTE storage[72] = {};
  const INT mode = 2;
  std::memcpy(storage, &mode, 4);
  // The mode fills bytes 0 to 3 and the ID starts at byte 6 as UTF-16: four characters, 8 bytes,
  // ended by the zeros of the buffer.
  std::memcpy(storage + 6, u"ab12", 8);
  EXPECT_EQ(set_(h, kJobStorage, storage), 1) << lastError_(h);
  // A four-byte head, then one entry of 414 bytes: the wide name at 0 and two narrow texts at 388
  // and 393. The first of these has four characters, so byte 392 stays zero and ends it.
  std::vector<BYTE> box(4 + 414, 0);
  std::memcpy(box.data() + 4, u"Reports", 14);
  std::memcpy(box.data() + 4 + 388, "0042", 4);
  std::memcpy(box.data() + 4 + 393, "boxpw", 5);
  EXPECT_EQ(set_(h, kBoxAdd, box.data()), 1) << lastError_(h);
  SnmpSettingsRecord snmp{};
  snmp.dwVersion = 1;
  // Seven UTF-16 characters are 14 bytes; the zeroed record supplies the terminator.
  std::memcpy(snmp.szReadCommunity, u"dept-ro", 14);
  std::memcpy(snmp.szWriteCommunity, u"dept-rw", 14);
  EXPECT_EQ(set_(h, kSnmpSettings, &snmp), 1) << lastError_(h);
  std::vector<BYTE> codes = zvtest::CodeListRecord({{u"4711", u"Print room"}, {u"0815", u"Library"}});
  EXPECT_EQ(set_(h, kCodeList, codes.data()), 1) << lastError_(h);
  EXPECT_EQ(Set(h, kAccountingMode, {4}), 1) << lastError_(h);
  EXPECT_EQ(save_(h), 1) << lastError_(h);
  EXPECT_EQ(close_(h), 1);

  ::setenv(kChildEnv, "1", 1);
  const int status = zvtest::RunSelfInChild("FlatDeviceChild.*");
  ::unsetenv(kChildEnv);
  EXPECT_EQ(status, 0);
}

class FlatDeviceChild : public FlatImaging {};

TEST_F(FlatDeviceChild, ReadsTheSavedDefaults) {
  if (!std::getenv(kChildEnv)) GTEST_SKIP() << "runs in the child of the device settings test";
  HANDLE h = open_(kPrinter, kVersion);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Get(h, kOptions, 1), std::vector<INT>{2});
  EXPECT_EQ(Get(h, kStaple, 2), (std::vector<INT>{1, 1}));
  EXPECT_EQ(Get(h, kOutputBin, 1), std::vector<INT>{2}) << "moved to the finisher tray";
  BYTE storage[72] = {};
  ASSERT_EQ(get_(h, kJobStorage, storage), 1);
  INT mode = 0;
  std::memcpy(&mode, storage, 4);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(storage + 6)), u"ab12");
  std::vector<BYTE> list(4 + 414 * 4, 0);
  // The head goes in as the number of entries there is room for and comes back as the number
  // filled in: 4 in, 1 out. Setting the low byte is enough for counts below 256.
  list[0] = 4;
  ASSERT_EQ(get_(h, kBoxList, list.data()), 1) << lastError_(h);
  EXPECT_EQ(list[0], 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(list.data() + 4 + 388), "0042");
  EXPECT_STREQ(reinterpret_cast<const char*>(list.data() + 4 + 393), "boxpw");
  // The SNMP settings apply where the outside SNMP settings component exists.
  zvtest::RegisterSnmpSettingsComponent();
  SnmpSettingsRecord snmp{};
  // An EXPECT, not an ASSERT, so that a failed read still reaches the unregistering below.
  EXPECT_EQ(get_(h, kSnmpSettings, &snmp), 1) << lastError_(h);
  zvtest::UnregisterSnmpSettingsComponent();
  EXPECT_EQ(snmp.dwVersion, 1u);
  EXPECT_EQ(std::u16string(snmp.szReadCommunity), u"dept-ro");
  EXPECT_EQ(std::u16string(snmp.szWriteCommunity), u"dept-rw");
  EXPECT_EQ(Get(h, kAccountingMode, 1), std::vector<INT>{4});
  // Room for 8 entries of 96 bytes, each with its code at 0 and its name at 18. The second entry
  // thus starts at byte 100 and its name at 118.
  std::vector<BYTE> codes(4 + 96 * 8, 0);
  codes[0] = 8;
  ASSERT_EQ(get_(h, kCodeList, codes.data()), 1) << lastError_(h);
  // Stops here on a wrong count, before the entries are compared.
  ASSERT_EQ(codes[0], 2);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(&codes[4])), u"4711");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(&codes[4 + 18])), u"Print room");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(&codes[4 + 96])), u"0815");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(&codes[4 + 96 + 18])), u"Library");
  EXPECT_EQ(close_(h), 1);

  // The job ID is kept enciphered in the printer's data.
  HANDLE hPrinter = nullptr;
  ASSERT_TRUE(OpenPrinterW(kPrinter, &hPrinter, nullptr));
  BYTE stored[64] = {};
  DWORD type = 0, needed = 0;
  ASSERT_EQ(GetPrinterDataW(hPrinter, u"JobId", &type, stored, sizeof(stored), &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(needed, 5u);
  // Five bytes cannot hold the ID as UTF-16, which takes 8, so comparing with the narrow form is
  // enough.
  EXPECT_NE(std::memcmp(stored, "ab12", 4), 0);
  // Neither are the communities in clear.
  needed = 0;
  std::vector<BYTE> snmpText(2048, 0);
  ASSERT_EQ(GetPrinterDataW(hPrinter, u"SNMPSetting", &type, snmpText.data(), static_cast<DWORD>(snmpText.size()),
                            &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  // The size comes back in bytes, hence the halving for UTF-16 characters.
  const std::u16string text(reinterpret_cast<const char16_t*>(snmpText.data()), needed / 2);
  // Without this check an empty value would pass the next one.
  EXPECT_NE(text.find(u"<ReadCommunity>"), std::u16string::npos) << "the settings were saved";
  // The text searched for is the beginning both communities share, so one search covers the two.
  EXPECT_EQ(text.find(u"dept-r"), std::u16string::npos) << "never in clear";
  ClosePrinter(hPrinter);
}

}  // namespace
