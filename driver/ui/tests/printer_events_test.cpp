// The printer and driver events on a printer of the spooler stand-in: the
// throttled silent auto-configuration of configuration updates, the
// impersonation of the initialisation, the removal of a printer's data and
// the print service's installer program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "model_flag_words_support.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/identity.h"
#include "platform/loader.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/state.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "platform/winddiui.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"
#include "ui/convert_devmode.h"
#include "ui/entry_points.h"
#include "ui/printer_events.h"
#include "ui/process_state.h"

namespace {

constexpr INT kConfigurationUpdate = 8;

// The model header and setup switches of the event's printer-data object.
struct EventModel {
  mdtest::FlagList flags;  // the model's flags (kAutoConfigTool: it configures itself from the device)
  bool silentOnUpdate = false;  // setup +8 bit 17
  std::u16string userDuringBind;  // who the thread acted for while the printer was bound
  int autoConfigRuns = 0;         // device-option tables asked for (an auto-configuration starting)
};
EventModel g_model;

void SetValue(const std::u16string& key, const char16_t* name, DWORD type, const void* data, DWORD cb) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(k, name, 0, type, static_cast<const BYTE*>(data), cb), ERROR_SUCCESS);
  RegCloseKey(k);
}

bool GetDword(const std::u16string& key, const char16_t* name, DWORD* value) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  DWORD type = 0, cb = sizeof(DWORD);
  const bool ok = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<LPBYTE>(value), &cb) == ERROR_SUCCESS;
  RegCloseKey(k);
  return ok && type == REG_DWORD;
}

class EventPd : public mdtest::CTestPrinterData {
 public:
  EventPd() {
    std::memset(header_, 0, sizeof header_);
    auto* rec = reinterpret_cast<ModelDataRecord*>(header_);
    rec->wSection = 1;
    rec->dwLength = sizeof header_;
    const DWORD h210 = mdtest::WordOf(g_model.flags, 210);
    std::memcpy(header_ + 210, &h210, sizeof(DWORD));
  }
  ModelDataRecord* GetModelHeader() override {
    if (g_model.userDuringBind.empty()) g_model.userDuringBind = zv::identity::ImpersonatedUserName();
    return reinterpret_cast<ModelDataRecord*>(header_);
  }
  INT GetMDRecordCount(WORD wSection) override {
    if (wSection == MD_SECTION_DEVICE_OPTION) ++g_model.autoConfigRuns;
    return CPrinterData::GetMDRecordCount(wSection);
  }
  PRINTER_SETUP* GetPrinterSetup() override {
    PRINTER_SETUP* p = CPrinterData::GetPrinterSetup();
    if (p) p->dwOptionFlags = g_model.silentOnUpdate ? (p->dwOptionFlags | (1u << 17)) : (p->dwOptionFlags & ~(1u << 17));
    return p;
  }
  bool UpgradePrinter(bool) override { return true; }

 private:
  alignas(8) BYTE header_[MD_MODEL_HEADER_SIZE];
};

CPrinterData* MakeEventPd() { return new EventPd(); }

class PrinterEventsTest : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    PrinterFixture::SetUp();
    ASSERT_TRUE(zv::ui::LibraryMain(nullptr, DLL_PROCESS_ATTACH, nullptr));
    zv::ui::SetPrinterDataFactoryForTest(MakeEventPd);
    g_model = {};
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Morvade Quel\\JACTimer");
    // The install check and the setup record's first reading ask for the
    // device-option tables too: done here, before the tests count.
    ASSERT_TRUE(Event(PRINTER_EVENT_CACHE_REFRESH));
    ASSERT_TRUE(Event(kConfigurationUpdate));
    g_model = {};
  }
  void TearDown() override {
    zv::ui::SetPrinterDataFactoryForTest(nullptr);
    zv::ui::LibraryMain(nullptr, DLL_PROCESS_DETACH, nullptr);
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Morvade Quel\\JACTimer");
    PrinterFixture::TearDown();
  }
  static bool Event(INT event, LPARAM lParam = 0) {
    std::u16string name = pdtest::kLocalPrinter;
    return zv::ui::PrinterEvent(name.data(), event, 0, lParam) != FALSE;
  }
  // Whether the configuration update ran the auto-configuration.
  // Whether the update started the auto-configuration (which asks for the
  // device-option tables first).
  static bool UpdateRuns() {
    const int before = g_model.autoConfigRuns;
    EXPECT_TRUE(Event(kConfigurationUpdate));
    return g_model.autoConfigRuns > before;
  }
  static std::u16string TimerKey() { return std::u16string(u"Software\\Morvade Quel\\JACTimer\\") + pdtest::kLocalPrinter; }
  static bool ReadTimer(ULONGLONG* when) {
    DWORD high = 0, low = 0;
    if (!GetDword(TimerKey(), u"TimeH", &high) || !GetDword(TimerKey(), u"TimeL", &low)) return false;
    *when = (static_cast<ULONGLONG>(high) << 32) | low;
    return true;
  }
  static void WriteTimer(ULONGLONG when) {
    const DWORD high = static_cast<DWORD>(when >> 32), low = static_cast<DWORD>(when);
    SetValue(TimerKey(), u"TimeH", REG_DWORD, &high, sizeof high);
    SetValue(TimerKey(), u"TimeL", REG_DWORD, &low, sizeof low);
  }
  static void WriteInterval(DWORD interval) {
    SetValue(u"Software\\Morvade Quel\\JACTimer", u"ZvInterval", REG_DWORD, &interval, sizeof interval);
  }
};

// 100-ns units: the local time (no offset) the manual clock shows; the
// events read the time to the millisecond.
constexpr ULONGLONG kNoon = 133500000000000000ull;

TEST_F(PrinterEventsTest, ConfigurationUpdatesRunTheAutoConfigurationAtMostOncePerInterval) {
  zv::clock::ScopedManualClock manual;
  zv::clock::SetLocalOffsetMinutes(0);
  zv::clock::SetSystemTime(kNoon);
  // Without the setup switch nothing runs and nothing is stored.
  EXPECT_FALSE(UpdateRuns());
  ULONGLONG stored = 0;
  EXPECT_FALSE(ReadTimer(&stored));

  g_model.silentOnUpdate = true;
  EXPECT_TRUE(UpdateRuns());
  ASSERT_TRUE(ReadTimer(&stored));
  EXPECT_EQ(stored, kNoon);
  zv::clock::SetSystemTime(kNoon + 100000000);  // 10 s later
  EXPECT_FALSE(UpdateRuns()) << "within the 20-second default";
  zv::clock::SetSystemTime(kNoon + 200010000);
  EXPECT_TRUE(UpdateRuns());
  ASSERT_TRUE(ReadTimer(&stored));
  EXPECT_EQ(stored, kNoon + 200010000);

  // Interval 0: every later update runs, one at the stored time does not.
  WriteInterval(0);
  EXPECT_FALSE(UpdateRuns());
  zv::clock::SetSystemTime(kNoon + 200020000);
  EXPECT_TRUE(UpdateRuns());

  // A stored time after now (the clock was set back) runs and stores now.
  WriteInterval(200000000);
  WriteTimer(kNoon + 900000000);
  EXPECT_TRUE(UpdateRuns());
  ASSERT_TRUE(ReadTimer(&stored));
  EXPECT_EQ(stored, kNoon + 200020000);
  zv::clock::SetLocalOffsetMinutes(std::nullopt);
}

TEST_F(PrinterEventsTest, AModelThatAsksTheDeviceIsThrottledOnlyOnceTheDeviceNamedItsModel) {
  zv::clock::ScopedManualClock manual;
  zv::clock::SetLocalOffsetMinutes(0);
  zv::clock::SetSystemTime(kNoon);
  g_model.silentOnUpdate = true;
  g_model.flags = {model_header::kAutoConfigTool};
  EXPECT_TRUE(UpdateRuns());
  EXPECT_TRUE(UpdateRuns());
  ULONGLONG stored = 0;
  EXPECT_FALSE(ReadTimer(&stored)) << "no timer without a model name";
  const std::u16string bidi = std::u16string(u"Software\\Morvade Quel\\BIDI Support\\") + pdtest::kLocalPrinter;
  const std::u16string model = u"ZV-C4535";
  SetValue(bidi, u"ModelName", REG_SZ, model.c_str(), static_cast<DWORD>((model.size() + 1) * 2));
  EXPECT_TRUE(UpdateRuns());
  EXPECT_FALSE(UpdateRuns());
  EXPECT_TRUE(ReadTimer(&stored));
  RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Morvade Quel\\BIDI Support");
  zv::clock::SetLocalOffsetMinutes(std::nullopt);
}

TEST_F(PrinterEventsTest, InitializeActsForTheCallersTokenOnlyWhileItRuns) {
  const std::u16string self = zv::identity::ImpersonatedUserName();
  HANDLE token = zv::identity::MakeUserToken(u"printer-admin");
  EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE, reinterpret_cast<LPARAM>(token)));
  EXPECT_EQ(g_model.userDuringBind, u"printer-admin");
  EXPECT_EQ(zv::identity::ImpersonatedUserName(), self);
  g_model.userDuringBind.clear();
  EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE, 0));
  EXPECT_EQ(g_model.userDuringBind, self) << "lParam 0 does not impersonate";
  CloseHandle(token);
}

// The initialisation of a new printer runs the first install: the marker,
// and for a printer of a universal driver (the word as written) the mark
// that its device is one of the maker's own, which the auto-configuration
// may clear later.
TEST_F(PrinterEventsTest, InitializeInstallsAndMarksAUniversalDriversDeviceAsOwn) {
  const struct {
    const char16_t* driver;
    bool own;
  } cases[] = {
      // Names no other test of this program registers: the spooler matches
      // driver names without regard to case and keeps the first one stored.
      {u"Morvade Universal Event Driver", true},
      {u"Morvade universal Event Laser", false},
      {pdtest::kDriverName, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.driver));
    constexpr char16_t kPrinter[] = u"New Laser";
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(c.driver, u"VQUC84RE.DLL", u"AB1234.XML", u"VQUU84RE.DLL", {}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, c.driver, u"LPT1:"));
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kPrinter, &h, &full));
    // As the spooler adds it: nothing installed yet.
    for (const char16_t* value : {u"UMDriverInstalled", u"UniversalMorvadeDevice"}) DeletePrinterDataW(h, value);
    std::u16string name = kPrinter;
    EXPECT_TRUE(zv::ui::PrinterEvent(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
    DWORD type = 0, value = 0, cb = 0;
    EXPECT_EQ(GetPrinterDataW(h, u"UMDriverInstalled", &type, reinterpret_cast<BYTE*>(&value), sizeof value, &cb),
              static_cast<DWORD>(ERROR_SUCCESS));
    value = 0;
    const DWORD rc =
        GetPrinterDataW(h, u"UniversalMorvadeDevice", &type, reinterpret_cast<BYTE*>(&value), sizeof value, &cb);
    if (c.own) {
      EXPECT_EQ(rc, static_cast<DWORD>(ERROR_SUCCESS));
      EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
      EXPECT_EQ(value, 1u);
    } else {
      EXPECT_NE(rc, static_cast<DWORD>(ERROR_SUCCESS));
    }
    ClosePrinter(h);
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
  }
}

TEST_F(PrinterEventsTest, DeleteRemovesThePrintersValuesItsUserKeyAndTheCachedModelData) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(pdtest::kLocalPrinter, &h, &full));
  const DWORD one = 1;
  ASSERT_EQ(SetPrinterDataW(h, u"SomeValue", REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
            static_cast<DWORD>(ERROR_SUCCESS));
  const std::u16string userKey = std::u16string(pdtest::kPerUserRoot) + u"\\" + pdtest::kLocalPrinter;
  SetValue(userKey, u"Kept", REG_DWORD, &one, sizeof one);
  WCHAR folder[260] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, reinterpret_cast<HANDLE>(-1), 0, folder),
            S_OK);
  // The driver's data file is AB1234.XML: its cache is AB1234.bin.
  const std::u16string cache = std::u16string(folder) + u"\\Morvade\\AB1234.bin";
  CreateDirectoryW((std::u16string(folder) + u"\\Morvade").c_str(), nullptr);
  HANDLE f = CreateFileW(cache.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);

  EXPECT_TRUE(Event(PRINTER_EVENT_DELETE));
  DWORD type = 0, cb = 0;
  EXPECT_NE(GetPrinterDataW(h, u"SomeValue", &type, nullptr, 0, &cb), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_NE(GetPrinterDataW(h, u"UMDriverInstalled", &type, nullptr, 0, &cb), static_cast<DWORD>(ERROR_SUCCESS));
  HKEY k = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, userKey.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
  EXPECT_EQ(GetFileAttributesW(cache.c_str()), INVALID_FILE_ATTRIBUTES);
  // The next install check sets the printer up again.
  EXPECT_TRUE(Event(PRINTER_EVENT_CACHE_REFRESH));
  EXPECT_EQ(GetPrinterDataW(h, u"UMDriverInstalled", &type, nullptr, 0, &cb), static_cast<DWORD>(ERROR_MORE_DATA));
  ClosePrinter(h);
}

// The installer program: a script that logs its arguments and, with
// "stay", keeps running until it is ended.
class InstallerTest : public PrinterEventsTest {
 protected:
  void SetUp() override {
    PrinterEventsTest::SetUp();
    WCHAR system[260] = {};
    ASSERT_GT(GetSystemDirectoryW(system, 260), 0u);
    const std::u16string folder = std::u16string(system) + u"\\spool\\drivers\\x64\\3";
    windowsPath_ = folder + u"\\XnrInst.exe";
    program_ = zv::fs::ToHostPath(windowsPath_);
    log_ = zv::state::Folder() / "installer.log";
    std::filesystem::create_directories(program_.parent_path());
    std::filesystem::remove(log_);
    std::ofstream(program_) << "#!/bin/sh\necho \"$@\" >> '" << log_.string()
                            << "'\nif [ \"$1\" = stay ]; then while :; do sleep 1; done; fi\n";
    std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
  }
  void TearDown() override {
    std::filesystem::remove(program_);
    PrinterEventsTest::TearDown();
  }
  // The log's lines, once it holds `count` of them (each program appends
  // one line as it starts; the test waits for the process to end first).
  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // Runs the program as the library does and waits for its line.
  void WaitForLines(size_t count) {
    for (int i = 0; i < 6000 && Log().size() < count; ++i) Sleep(10);
  }
  std::u16string windowsPath_;
  std::filesystem::path program_, log_;
};

TEST_F(InstallerTest, DriverEventsStartTheInstallerWithTheirCommandWords) {
  EXPECT_TRUE(zv::ui::DriverEvent(DRIVER_EVENT_INITIALIZE, 3, nullptr, 0));
  WaitForLines(1);
  EXPECT_TRUE(zv::ui::DriverEvent(3, 3, nullptr, 0)) << "other events start nothing";
  EXPECT_TRUE(zv::ui::DriverEvent(DRIVER_EVENT_DELETE, 3, nullptr, 0));
  WaitForLines(2);
  EXPECT_EQ(Log(), (std::vector<std::string>{"ADDXNSERVICE", "REMOVEXNSERVICE"}));
}

TEST_F(InstallerTest, TheUpgradeEndsRunningInstallersBeforeStartingItsOwn) {
  std::vector<PROCESS_INFORMATION> running(2);
  for (auto& pi : running) {
    std::u16string line = u"XnrInst.exe stay";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    ASSERT_TRUE(CreateProcessW(windowsPath_.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  }
  WaitForLines(2);
  std::u16string name = pdtest::kLocalPrinter;
  DRIVER_UPGRADE_INFO_1 info{name.data(), nullptr};
  EXPECT_TRUE(zv::ui::UpgradePrinter(1, reinterpret_cast<LPBYTE>(&info)));
  for (auto& pi : running) {
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), static_cast<DWORD>(WAIT_OBJECT_0)) << "ended before the upgrade returned";
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  WaitForLines(3);
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2], "-r") << "a local printer's server name is empty";
  SetLastError(0);
  EXPECT_FALSE(zv::ui::UpgradePrinter(1, nullptr));
  EXPECT_EQ(GetLastError(), 6u);
}

}  // namespace
