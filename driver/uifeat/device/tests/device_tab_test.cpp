// The Device tab on the monochrome model (ZV-M2130: paper feeder, optional
// duplex unit, hard disk, RAM disk) of an installed printer, with the 3-D
// drawer stand-in in the driver folder: the options tree, memory and RAM
// disk against the settings object's rules, the published duplex
// capability, "Setup" on OK, the picture mode, the cache file and values,
// the badge and the page snapshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/model_header_words.h"
#include "framework/password_cipher.h"
#include "framework/modeldata/mdx_data.h"
#include "framework/modeldata/xml_parser.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/profile_api.h"
#include "framework/resource_manager.h"
#include "framework/dll_cache.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/settings/driver_control.h"
#include "framework/universal_driver.h"
#include "modal_script.h"
#include "module_library_test_support.h"
#include "platform/commctrl_imagelist.h"
#include "platform/commctrl_progress.h"
#include "platform/testpoint.h"
#include "platform/threads.h"
#include "platform/handles.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/screen.h"
#include "platform/spooler.h"
#include "platform/state.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "printer_data_model_test_support.h"
#include "tests/recording_ui_manager.h"
#include "tests/bitmap_stream_pixels.h"
#include "settings_test_support.h"
#include "snmp_setting_test_support.h"
#include "snmpd_server.h"
#include "autoconfig_tool_test_support.h"
#include "framework/snmp_objects.h"
#include "device/auto_config_dlg.h"
#include "device/bin_reassign_dlg.h"
#include "device/control_set_device.h"
#include "uifeat/form_assign_dlg.h"
#include "uifeat/jact_dlg.h"
#include "uifeat/main_control_sets.h"
#include "uifeat/panel_3d.h"
#include "quickprint/quick_print_tab.h"
#include "vtable_slots.h"

namespace {

using zv::uifeat::DevicePictureFileName;

// Key under HKEY_LOCAL_MACHINE that holds the switches Show3D, Disable3D and RX3D_DLL. SetUp and
// TearDown delete the whole tree, so a test that depends on a switch has to write it itself with
// SetShared, before Open() builds the page.
constexpr char16_t kSharedFiles[] = u"SOFTWARE\\Morvade Quel\\Shared Files";
// The wording of the name matters beyond registration: the picture cache file takes its name from
// the second word, which gives "ZV-M2130Device1.bmp", and the tests of a failed automatic
// configuration compare the device's reported model with it.
constexpr char16_t kDriver[] = u"Morvade ZV-M2130";
constexpr char16_t kPrinter[] = u"Device Tab Printer";
constexpr char kModelFile[] = "ZV-M2130.xml";

// The option positions of the model file.
enum { kFeeder = 0, kDuplexUnit = 1, kHardDisk = 2, kRamDisk = 3 };

// Compiles the XML model the first time it is called and keeps the image for the rest of the
// process. Callers get a copy, so a test that patches header or option records cannot change what
// the next test starts from.
std::vector<BYTE> CompiledModel() {
  static std::vector<BYTE> image = [] {
    CXMLParser parser;
    const std::string path = (mdtest::TestDataFolder() / "models" / kModelFile).string();
    EXPECT_EQ(parser.LoadXML(zv::Utf8ToUtf16(path).c_str()), S_OK);
    EXPECT_TRUE(parser.BuildSections());
    BYTE* p = nullptr;
    DWORD cb = 0;
    EXPECT_TRUE(parser.GetModelData(&p, &cb, nullptr));
    // The parser hands out a buffer that the caller has to release with free, so the bytes are
    // copied into the vector before that.
    std::vector<BYTE> bytes(p, p + cb);
    std::free(p);
    return bytes;
  }();
  return image;
}

// The module is loaded on the first call and the handle is kept for the whole process, so all
// printer data objects of the tests share one handle and none of them releases it.
HMODULE ResourceModule() {
  static HMODULE h = LoadLibraryW(zv::Utf8ToUtf16(ZV_UIFEAT_RESMODULE_PATH).c_str());
  return h;
}

// The printer data of the installed printer, over the stand-in resource
// module; strings from the test's table.
class DevicePrinterData : public mdtest::CTestPrinterData {
 public:
  HMODULE GetResourceModule() override { return ResourceModule(); }
  // Counted: the command of button 1324 resets the cache after a run that
  // changed the setup, its hot key does not.
  bool ResetPrintTicketCache() override {
    ++nTicketResets;
    return mdtest::CTestPrinterData::ResetPrintTicketCache();
  }
  // Starts at 0 with each new printer data object. A test that counts resets across one command
  // sets it back to 0 right before the command, because opening the page or an earlier run may
  // already have counted.
  int nTicketResets = 0;
  // Looks the id up in three places in turn: the resource module's table for the automatic
  // configuration texts, the small table here, and the numbered trays. A hit returns the length
  // without the terminator; an unknown id returns -1 with an empty text.
  INT GetString(UINT uStringId, LPWSTR pszBuffer, UINT cchBuffer, INT*, BYTE) override {
    static const std::pair<UINT, const char16_t*> kTexts[] = {
        {90, u"Installed Options"}, {91, u"Device Settings"}, {92, u"&User Settings..."},
        {93, u"&Administrator..."}, {94, u"&Memory:"}, {96, u"&RAM Disk:"}, {97, u"Auto &Configuration"},
        {98, u"&Form Assignment..."}, {258, u"&PDL Settings..."}, {259, u"Output &Bin Reassignment..."},
        {6435, u"MB"}, {8520, u"&Client Settings..."}, {1032, u"Paper Feeder PF-4120"},
        {2024, u"Hard Disk HD-6"}, {2025, u"Duplex Unit DU-480"}, {2026, u"RAM Disk"},
    };
    // Without room for even the terminator nothing is written. The check also protects the
    // cchBuffer - 1 further down, which would wrap to a huge number for a size of 0.
    if (!pszBuffer || cchBuffer == 0) return 0;
    // The auto-configuration dialog's texts: the resource module's English
    // table.
    if (uStringId >= AutoConfigDlg::kTextFailed && uStringId <= AutoConfigDlg::kTextUnfinished) {
      // The string table is loaded on the first request and then kept, with the language set to
      // 0x409, US English, so that the expected texts do not depend on the language of the machine
      // running the tests.
      static CResourceManager texts;
      static const bool loaded = [] {
        const bool ok = texts.LoadStringTable(ResourceModule(), MAKEINTRESOURCEA(170), "Strings");
        texts.SelectLanguage(0x409);
        return ok;
      }();
      // The check stands outside the initializer, which runs once. That way a failed load is
      // reported in each test that asks for one of these texts and not just in the first.
      EXPECT_TRUE(loaded);
      return texts.GetString(uStringId, pszBuffer, static_cast<INT>(cchBuffer), nullptr);
    }
    for (const auto& [id, text] : kTexts) {
      if (id != uStringId) continue;
      const std::u16string s(text);
      // One character is kept back for the terminator. "MB" into a buffer of 2 copies one
      // character and ends the text at index 1; into a buffer of 5 it copies both and returns 2.
      const size_t n = std::min<size_t>(s.size(), cchBuffer - 1);
      std::memcpy(pszBuffer, s.data(), n * sizeof(char16_t));
      pszBuffer[n] = u'\0';
      return static_cast<INT>(n);
    }
    // Ids from 1400 up to 1499 are made up on the spot: 1402 gives "Tray 2". 1500 is outside the
    // range and falls through to the unknown-id answer.
    if (uStringId >= 1400 && uStringId < 1500) {
      // The model's paper sources.
      const std::u16string s = u"Tray " + zv::Utf8ToUtf16(std::to_string(uStringId - 1400));
      const size_t n = std::min<size_t>(s.size(), cchBuffer - 1);
      std::memcpy(pszBuffer, s.data(), n * sizeof(char16_t));
      pszBuffer[n] = u'\0';
      return static_cast<INT>(n);
    }
    // The buffer is emptied so that a caller ignoring the result shows no leftover text; the -1
    // tells an unknown id from a text that was found.
    pszBuffer[0] = u'\0';
    return -1;
  }
};

using PfnLog = const char* (*)();
using PfnClear = void (*)();

// A test works in a set order: UsePrinter() makes the printer data, the test edits its setup or
// model records, and Open() builds the control sets and the page on top. The page points to the
// control sets and these to the printer data, so they have to be released in the opposite order.
class DeviceTabTest : public ::testing::Test {
 protected:
  // Runs once for the suite. It registers the driver and copies the three drawing libraries into
  // the driver folder, from which UsePrinter() later loads the one a test names.
  static void SetUpTestSuite() {
    DLM_Initialize();
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"DEVICE.XML", u"VQUU84RE.DLL",
                                              {u"VQUC84RE.DLL", u"VQ3M84RE.DLL"}));
    for (const char16_t* m : {u"VQ3M84RE.DLL", u"VQ3MNL84.DLL", u"VQ3D84RE.DLL"})
      ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, m));
  }
  // Both registry trees are removed before the test as well as after it, so values left behind by
  // a run that was broken off cannot steer the picture mode or the cache of this one.
  void SetUp() override {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSharedFiles);
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
  }
  // The page goes first and the control sets next, because the page keeps a pointer to them. The
  // sheet window follows once no page needs it, then the libraries, and last the cache files,
  // which the page might still have used.
  void TearDown() override {
    tab.reset();
    sets.reset();
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSharedFiles);
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
    if (hSheet) DestroyWindow(hSheet);
    // UsePrinter() adds one handle per call, so the same library can stand in the list several
    // times. Windows counts the loads of a module, and each entry therefore needs a FreeLibrary of
    // its own.
    for (HMODULE h : loaded) FreeLibrary(h);
    // The names come from the page as Windows paths and have to be turned into host paths before
    // the C library can delete them. The result is ignored, so a name listed twice or already gone
    // does no harm.
    for (const std::string& f : cacheFiles) std::remove(zv::fs::ToHostPath(zv::Utf8ToUtf16(f)).string().c_str());
  }

  // A printer of a driver with the drawer (none: no drawer) and the model.
  void UsePrinter(const char16_t* drawer, const char16_t* driver = kDriver, const char16_t* port = u"LPT1:") {
    // The driver is registered again for each printer, so that its file list names exactly the
    // drawer of this case. With a null drawer just the driver module is listed and the page has no
    // drawing library to find.
    std::vector<std::u16string> files = {u"VQUC84RE.DLL"};
    if (drawer) files.push_back(drawer);
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(driver, u"VQUC84RE.DLL", u"DEVICE.XML", u"VQUU84RE.DLL", files));
    // This replaces and destroys the previous printer data. A PRINTER_SETUP pointer taken before
    // the call is no longer valid afterwards, which is why the tests fetch it again for each case.
    pd = std::make_unique<DevicePrinterData>();
    // The result is ignored on purpose: on the first use there is no such printer yet, and in a
    // loop of cases the one of the case before has to go.
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, driver, port));
    ASSERT_TRUE(pd->Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    const std::vector<BYTE> image = CompiledModel();
    ASSERT_TRUE(pd->SetModelDataForTest(image.data(), static_cast<DWORD>(image.size())));
    pd->UseDevMode(mdtest::MakeDevMode());
    ASSERT_NE(pd->GetPrinterSetup(), nullptr);
    // Cleared first, so that a printer without a drawer does not answer Calls() from the library
    // of an earlier case in the same test.
    log = nullptr;
    if (drawer) {
      // The library is loaded here from the same file in the driver folder. A process holds one
      // instance of a module, so the log functions found through this handle report the calls the
      // page makes.
      HMODULE h = LoadLibraryW(zvtest::DriverFolderFile(drawer).c_str());
      ASSERT_NE(h, nullptr);
      loaded.push_back(h);
      // The 3-D device view library itself keeps no call log.
      log = reinterpret_cast<PfnLog>(GetProcAddress(h, "ZvView3DLog"));
      clear = reinterpret_cast<PfnClear>(GetProcAddress(h, "ZvView3DClear"));
      // The log outlives a single printer, so it is emptied here. Expectations such as "exactly
      // one RX3Da_SetPicture" then count from this printer's page on.
      if (clear) clear();
    }
  }
  // The tab in a sheet window, shown and activated.
  void Open() {
    // The old page is dropped before its control sets are replaced, since it still points to them.
    // This lets a test call Open() several times to see what a newly built page reads.
    tab.reset();
    sets = std::make_unique<CMainControlSets>(nullptr);
    sets->SetPrinterData(pd.get());
    sets->SetModuleIndex(1);
    // The sheet window is made once per test and reused by later calls. It is visible because
    // focus, hit and pixel checks run on the real page inside it.
    if (!hSheet)
      hSheet = CreateWindowExW(WS_EX_CONTROLPARENT, u"Static", u"Sheet", WS_POPUP | WS_VISIBLE, 10, 10, 520, 520,
                               nullptr, nullptr, nullptr, nullptr);
    // The recording manager needs to know the window of the active page, here the sheet itself,
    // because the control sets and dialogs find their owner through it.
    manager.hActivePage = hSheet;
    tab = std::make_unique<CControlSetDevice>();
    tab->SetUIManager(sets.get());
    // Show() comes first because it makes the page window that Activate() then works on. The test
    // of the moved memory row relies on this split and measures the controls between the two
    // calls.
    ASSERT_TRUE(tab->Show(hSheet));
    ASSERT_TRUE(tab->Activate(0));
    // The name is empty when the page uses no cache file. Otherwise it is remembered for
    // TearDown(), so that a later test does not find a cached picture where it expects a first
    // drawing.
    if (tab->PictureFile()[0]) cacheFiles.push_back(tab->PictureFile());
  }
  // Splits the library's log into lines. With a name it keeps the lines starting with that name
  // and an opening parenthesis, so a function whose name merely begins the same is left out.
  // Without a library, or with one that keeps no log, the list is empty.
  std::vector<std::string> Calls(const char* name = nullptr) const {
    std::vector<std::string> lines;
    std::istringstream in(log ? log() : "");
    for (std::string l; std::getline(in, l);)
      if (!name || l.rfind(std::string(name) + "(", 0) == 0) lines.push_back(l);
    return lines;
  }
  // Makes the key if it is missing, because SetUp() has removed it. The value is stored as a
  // four-byte REG_DWORD, the form Shared() reads back.
  void SetShared(const char16_t* name, DWORD value) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSharedFiles, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
    RegCloseKey(h);
  }
  // Answers -1 when the key or the value is missing. The result is wider than a DWORD, so that a
  // stored 0xFFFFFFFF comes back as 4294967295 and cannot be taken for the missing value.
  long long Shared(const char16_t* name) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSharedFiles, 0, KEY_READ, &h) != ERROR_SUCCESS) return -1;
    DWORD v = 0, cb = 4, type = 0;
    const LONG rc = RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &cb);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS ? static_cast<long long>(v) : -1;
  }
  HWND Page() { return tab->GetPageWindow(); }
  // A fresh printer whose paper feeder (option 0) is an option of kind wKind.
  void UseFeederOfKind(WORD wKind) {
    // Page and control sets are released first, because UsePrinter() destroys the printer data
    // they point to.
    tab.reset();
    sets.reset();
    UsePrinter(nullptr);
    // Section 2 of the model holds the option records, indexed by option position. The two bytes
    // at +12 are the kind, and they have to be changed before Open(), when the page reads its
    // options.
    ModelDataRecord* r = pd->GetMDRecord(2, kFeeder);
    ASSERT_NE(r, nullptr);
    std::memcpy(reinterpret_cast<BYTE*>(r) + 12, &wKind, 2);
  }
  // The model's device class and family (the family from the family word).
  void SetModelClass(DWORD dwClass, WORD wFamily) {
    // Must run after UsePrinter(), which loads the model anew, and before the page is opened. The
    // words are copied out, changed and copied back, because their offsets in the header are not
    // multiples of four.
    BYTE* h = reinterpret_cast<BYTE*>(pd->GetMDRecord(MD_SECTION_HEADER, 0));
    ASSERT_NE(h, nullptr);
    DWORD w194 = 0, w198 = 0;
    std::memcpy(&w194, h + MDH_WORD_190 + 4, 4);
    std::memcpy(&w198, h + MDH_WORD_190 + 8, 4);
    // The class sits in four bits from bit 5 on; the other bits keep their value. Class 3 clears
    // 0x1E0 and sets 0x60.
    w194 = (w194 & ~(0xFu << 5)) | ((dwClass & 0xFu) << 5);
    // Bit 30 makes the family come from the separate word at +250. The families used here, such as
    // 61 and 94, do not fit into the five low bits that hold a small family number, which end at
    // 31.
    w198 |= 1u << 30;
    std::memcpy(h + MDH_WORD_190 + 4, &w194, 4);
    std::memcpy(h + MDH_WORD_190 + 8, &w198, 4);
    std::memcpy(h + offsetof(MDModelHeaderRecord, wDeviceView), &wFamily, 2);  // the family word (+250)
  }
  // A printer without drawer whose setup has no option installed, 2048 MB of
  // memory and a RAM disk of 64: the starting record of the round trips.
  PRINTER_SETUP* UsePlainSetup() {
    // The record is changed right after the printer is made and before any page exists, so the
    // values count as the state the page opened with. The returned pointer holds until the next
    // UsePrinter().
    UsePrinter(nullptr);
    PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
    pSetup->dwInstalledOptions = 0;
    // The low flags mirror installed units, bit 0 the duplex unit and bit 1 the hard disk. They
    // are cleared together with the installed mask so that the starting record does not contradict
    // itself.
    pSetup->dwOptionFlags &= ~0x7u;
    pSetup->dwInstalledMemory = 2048;
    pSetup->dwRamDiskSize = 64;
    return pSetup;
  }
  // The settings object on the same model and a copy of a setup record.
  struct Reference {
    // Gives a test an independent opinion: the same steps done through the settings object on a
    // private copy of the record. The object works on the address of the member setup, so a
    // Reference has to stay where it was built and must not be copied.
    CDriverControl dc;
    PRINTER_SETUP setup;
    explicit Reference(const PRINTER_SETUP& start) : setup(start) {
      auto* pModel = new CMDXData();
      const std::vector<BYTE> image = CompiledModel();
      const std::string file = mdtest::CompiledModelFile(image);
      EXPECT_TRUE(pModel->ReadMDXBytes(file.data(), file.size()));
      DriverControlTestAccess::SetModelData(dc, pModel);
      DriverControlTestAccess::SetSetup(dc, &setup);
    }
  };
  // Compares the four fields of interest first, which gives readable messages, and then the whole
  // record byte by byte. The second part catches a side effect on any other field, padding
  // included.
  static void ExpectSameRecord(const PRINTER_SETUP& a, const PRINTER_SETUP& b, const std::string& what) {
    EXPECT_EQ(a.dwOptionFlags, b.dwOptionFlags) << what;
    EXPECT_EQ(a.dwInstalledOptions, b.dwInstalledOptions) << what;
    EXPECT_EQ(a.dwInstalledMemory, b.dwInstalledMemory) << what;
    EXPECT_EQ(a.dwRamDiskSize, b.dwRamDiskSize) << what;
    // Collects the differing bytes as offset and both values, so " +36:1/0" means that byte 36 is
    // 1 in the first record and 0 in the second. An empty text means equal records.
    std::string offsets;
    for (size_t i = 0; i < sizeof(PRINTER_SETUP); ++i)
      if (reinterpret_cast<const BYTE*>(&a)[i] != reinterpret_cast<const BYTE*>(&b)[i])
        offsets += " +" + std::to_string(i) + ":" + std::to_string(reinterpret_cast<const BYTE*>(&a)[i]) + "/" +
                   std::to_string(reinterpret_cast<const BYTE*>(&b)[i]);
    EXPECT_EQ(offsets, "") << what;
  }
  void TypeAndLeave(INT nEdit, UINT value) {
    // Setting the text alone does not make the page take the number over. It does that when the
    // edit loses the focus, so the notification is sent by hand with the control's handle, as the
    // control itself would send it.
    SetDlgItemInt(Page(), nEdit, value, FALSE);
    SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(nEdit, EN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(GetDlgItem(Page(), nEdit)));
  }
  void Snapshot(const std::string& name) {
    // Pending messages are worked off first, so that paint requests still in the queue reach the
    // window before the picture is taken.
    zv::ui::PumpUntilIdle();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(zv::ui::SnapshotPixels(hSheet, false, &pixels, &w, &h)) << name;
    // The view borrows the memory of the pixel vector and copies nothing, so the vector has to
    // live until the file is written. A row has four bytes per pixel and no padding.
    const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4,
                                   reinterpret_cast<const uint8_t*>(pixels.data())};
    const std::filesystem::path file = std::filesystem::path(ZV_DEVICE_SNAPSHOT_DIR) / (name + ".png");
    std::filesystem::create_directories(file.parent_path());
    EXPECT_TRUE(zv::ui::WriteSnapshotPng(file, view)) << file;
  }
  // The colour of a page pixel in client coordinates (0x00RRGGBB).
  uint32_t PixelAt(int x, int y) {
    // Takes a picture of the sheet and reads one pixel of it. A failed picture or a point outside
    // answers 0xFFFFFFFF, which no real colour can be, since those are cut to 24 bits.
    zv::ui::PumpUntilIdle();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!zv::ui::SnapshotPixels(hSheet, false, &pixels, &w, &h)) return 0xFFFFFFFF;
    POINT pt{x, y};
    ClientToScreen(Page(), &pt);
    POINT origin{0, 0};
    ClientToScreen(hSheet, &origin);
    // The picture covers the whole sheet window. The page point is therefore turned into screen
    // coordinates and measured from the window's outer corner, not from its client area.
    RECT rcWindow{};
    GetWindowRect(hSheet, &rcWindow);
    const int px = pt.x - rcWindow.left, py = pt.y - rcWindow.top;
    if (px < 0 || py < 0 || px >= w || py >= h) return 0xFFFFFFFF;
    return pixels[static_cast<size_t>(py) * w + px] & 0xFFFFFF;
  }

  // Declared before the control sets and the page. Members are destroyed in reverse order, so the
  // printer data outlives both even if TearDown() did not run to its end.
  std::unique_ptr<DevicePrinterData> pd;
  std::unique_ptr<CMainControlSets> sets;
  tabtest::RecordingUIManager manager;
  std::unique_ptr<CControlSetDevice> tab;
  HWND hSheet = nullptr;
  PfnLog log = nullptr;
  PfnClear clear = nullptr;
  std::vector<HMODULE> loaded;
  // Windows paths in UTF-8, filled by Open() and by tests that place a file themselves; TearDown()
  // deletes them.
  std::vector<std::string> cacheFiles;
};

// ---- Options, memory and RAM disk ------------------------------------------------

TEST_F(DeviceTabTest, OptionTogglesGiveTheSettingsObjectsRecord) {
  // Runs the same option toggles once through the page and once through the settings object and
  // expects identical records. In the on-and-off case the record ends as it began, so the page
  // must not count as changed.
  struct Case {
    const char* what;
    std::vector<INT> toggles;  // option positions, in order
    bool changed;
  };
  const Case cases[] = {
      {"paper feeder", {kFeeder}, true},
      {"duplex unit", {kDuplexUnit}, true},
      {"hard disk", {kHardDisk}, true},
      {"RAM disk", {kRamDisk}, true},
      {"duplex unit on and off again", {kDuplexUnit, kDuplexUnit}, false},
      {"feeder, hard disk, RAM disk", {kFeeder, kHardDisk, kRamDisk}, true},
  };
  for (const Case& c : cases) {
    UsePrinter(u"VQ3M84RE.DLL");
    PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
    pSetup->dwInstalledOptions = 0;
    pSetup->dwOptionFlags &= ~0x7u;
    pSetup->dwInstalledMemory = 1024;
    // The reference is copied before the page opens. If opening alone altered the record, the
    // comparison at the end would show it.
    Reference ref(*pSetup);
    Open();
    ASSERT_EQ(tab->OptionCount(), 4) << c.what;
    for (INT i : c.toggles) {
      // Action 2 toggles: a not installed option becomes installed and an installed one goes back.
      // That is why the same position twice in a case stands for on and off.
      ASSERT_TRUE(tab->SetOptionState(tab->OptionItem(i), 2, 1)) << c.what;
      const DeviceOptionEntry* e = tab->Option(i);
      // The settings object does not know the page's positions. It finds an option by its
      // description id and string id together, and both are read from the page's own entry.
      ASSERT_TRUE(ref.dc.SetDeviceCheckboxToggle(static_cast<INT>(e->dwDescriptionId), static_cast<INT>(e->dwStringId)))
          << c.what;
    }
    ExpectSameRecord(*tab->SetupRecord(), ref.setup, c.what);
    // The tree shows the engine's states.
    for (INT i = 0; i < tab->OptionCount(); ++i)
      EXPECT_EQ(tab->TreeStateOf(tab->OptionItem(i)), tab->OptionState(i)) << c.what << " option " << i;
    EXPECT_EQ(tab->IsChanged(), c.changed) << c.what;
  }
}

// Another page that saves the setup record (the Render page saves it when
// it is left) renews the record's save stamp: that is no change of the
// Device page's settings, whichever second the save fell in. A setting
// changed after it still is.
TEST_F(DeviceTabTest, ASaveByAnotherPageIsNoChange) {
  // The page decides on a change by comparing the live record with the one it opened with. The
  // steps below alter first the save stamp and then ordinary fields, to show where the ignored
  // part of the record ends.
  UsePlainSetup();
  Open();
  PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  ASSERT_FALSE(tab->IsChanged());
  ASSERT_TRUE(pd->SavePrinterSetup());
  // A save in another second than the one the page opened with.
  pSetup->dwSaveTime ^= 0x00000100u;
  // Flipping a bit makes the stamp differ from the stored one whatever its value is. Assigning a
  // number could by chance hit the same one.
  pSetup->dwSaveDate ^= 0x00000001u;
  EXPECT_FALSE(tab->IsChanged()) << "the save stamp alone";
  pSetup->dwInstalledMemory = 1024;
  EXPECT_TRUE(tab->IsChanged()) << "a setting";
  // The memory is put back first, so that the next expectation depends on the changed byte behind
  // the stamp and on nothing else.
  pSetup->dwInstalledMemory = 2048;
  pSetup->bJobEmail ^= 1;
  EXPECT_TRUE(tab->IsChanged()) << "the field after the stamp";
}

// The option tree's state images (1 not installed ... 5 installed and
// fixed) are each page's own: a second page has the same images after the
// first one is gone with its list.
std::vector<COLORREF> StateImagePixels(HIMAGELIST hList) {
  // Returns the pixels image after image and row by row, so pixel (x, y) of image i stands at i *
  // cx * cy + y * cx + x. A missing list or a failed size query gives an empty vector, which the
  // caller checks for.
  std::vector<COLORREF> pixels;
  int cx = 0, cy = 0;
  if (!hList || !ImageList_GetIconSize(hList, &cx, &cy) || cx <= 0 || cy <= 0) return pixels;
  const int count = ImageList_GetImageCount(hList);
  HDC hScreen = GetDC(nullptr);
  HDC hdc = CreateCompatibleDC(hScreen);
  // The bitmap is made from the screen's device context. One made from the new memory context
  // would be monochrome, since such a context starts with a one-bit bitmap, and the colours would
  // be lost.
  HBITMAP hBitmap = CreateCompatibleBitmap(hScreen, cx, cy);
  HGDIOBJ hOld = SelectObject(hdc, hBitmap);
  for (int i = 0; i < count; ++i) {
    if (!ImageList_Draw(hList, i, hdc, 0, 0, ILD_NORMAL)) return {};
    for (int y = 0; y < cy; ++y)
      for (int x = 0; x < cx; ++x) pixels.push_back(GetPixel(hdc, x, y));
  }
  // The bitmap must be taken out of the memory context before it is deleted, because GDI does not
  // delete an object that is still selected.
  SelectObject(hdc, hOld);
  DeleteObject(hBitmap);
  DeleteDC(hdc);
  ReleaseDC(nullptr, hScreen);
  return pixels;
}

TEST_F(DeviceTabTest, EachPageHasStateImagesOfItsOwn) {
  UsePrinter(nullptr);
  Open();
  // Asks the tree control of the current page for its list at each call. A stored handle would
  // still name the first page's list after the page has been replaced.
  auto stateList = [&] {
    return reinterpret_cast<HIMAGELIST>(
        SendMessageW(GetDlgItem(Page(), zv::uifeat::kDevOptionTree), TVM_GETIMAGELIST, TVSIL_STATE, 0));
  };
  const HIMAGELIST hFirst = stateList();
  ASSERT_NE(hFirst, nullptr);
  // Six images for five states: a tree view takes state image 0 as "no image", so the images in
  // use start at index 1 and index 0 is just a place holder.
  EXPECT_EQ(ImageList_GetImageCount(hFirst), 6);
  const std::vector<COLORREF> first = StateImagePixels(hFirst);
  ASSERT_FALSE(first.empty());
  // The check mark of "installed" (image 2) is where "not installed" (1) is white.
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(hFirst, &cx, &cy));
  // The pixel in column 4 of row 7 within one image. With images of 16 by 16 it is offset 116, so
  // it is read at 372 for image 1 and at 628 for image 2.
  const size_t at = static_cast<size_t>(7 * cx + 4);
  EXPECT_EQ(first[static_cast<size_t>(cx * cy) + at], RGB(255, 255, 255));
  EXPECT_NE(first[static_cast<size_t>(2 * cx * cy) + at], RGB(255, 255, 255));
  tab.reset();  // the first page and its list are gone
  Open();
  const HIMAGELIST hSecond = stateList();
  ASSERT_NE(hSecond, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(hSecond), 6);
  // The colours are compared and not the handles. A handle may be given out again by the system
  // and would say nothing about whether the images survived the first page.
  EXPECT_EQ(StateImagePixels(hSecond), first);
}

TEST_F(DeviceTabTest, SetOptionStateActions) {
  // Action, state before, state after (the engine's table).
  struct Case {
    INT action, before, after;
  };
  // Action 0 installs, 1 removes and 2 toggles, while 4, 5 and 6 put the option into the states 3,
  // 4 and 5. The last row shows that a toggle leaves an option in state 5 alone and still reports
  // success.
  const Case cases[] = {{0, 1, 2}, {1, 2, 1}, {2, 1, 2}, {2, 2, 1}, {4, 1, 3}, {5, 1, 4}, {6, 1, 5}, {2, 5, 5}};
  for (const Case& c : cases) {
    UsePrinter(nullptr);
    PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
    pSetup->dwInstalledOptions = 0;
    Open();
    HTREEITEM hFeeder = tab->OptionItem(kFeeder);
    // The state a case starts from is reached through the page's own actions, so that tree, entry
    // and setup mask agree before the action under test runs.
    if (c.before == 2) {
      ASSERT_TRUE(tab->SetOptionState(hFeeder, 0, 0));
    }
    if (c.before == 5) {
      ASSERT_TRUE(tab->SetOptionState(hFeeder, 6, 0));
    }
    ASSERT_EQ(tab->OptionState(kFeeder), c.before);
    EXPECT_TRUE(tab->SetOptionState(hFeeder, c.action, 1));
    EXPECT_EQ(tab->OptionState(kFeeder), c.after) << c.action << " from " << c.before;
    EXPECT_EQ(tab->TreeStateOf(hFeeder), c.after);
    // Bit 0 of the mask belongs to the feeder. It is set for state 2 and for state 5 and clear for
    // 1, 3 and 4.
    EXPECT_EQ((pd->GetPrinterSetup()->dwInstalledOptions & 1u) != 0, c.after == 2 || c.after == 5);
  }
  // A null tree item belongs to no option and is refused. The page of the last case is still open
  // for this call.
  EXPECT_FALSE(tab->SetOptionState(nullptr, 2, 1));
}

TEST_F(DeviceTabTest, MemoryAndRamDiskFollowSetMemoryAndSetRam) {
  struct Case {
    const char* what;
    bool ramDisk;      // the RAM disk installed first
    UINT memory;       // typed into the memory edit (0: not typed)
    UINT ram;          // typed into the RAM-disk edit (0: not typed)
  };
  const Case cases[] = {
      {"memory between two steps", false, 700, 0},
      {"memory below the first step", false, 100, 0},
      {"memory above the last step", false, 9000, 0},
      {"RAM disk within the maximum", true, 0, 100},
      {"RAM disk above the maximum", true, 0, 5000},
      {"RAM disk 0 becomes 1", true, 0, 0},
      {"less memory holds the RAM disk", true, 600, 400},
  };
  for (const Case& c : cases) {
    // Page and reference start from the same plain record with 2048 MB of memory and a RAM disk of
    // 64, so any difference at the end comes from the values typed.
    PRINTER_SETUP* pSetup = UsePlainSetup();
    Reference ref(*pSetup);
    Open();
    if (c.ramDisk) {
      ASSERT_TRUE(tab->SetOptionState(tab->OptionItem(kRamDisk), 2, 1));
      const DeviceOptionEntry* e = tab->Option(kRamDisk);
      // The RAM disk has to be installed on both sides before its size is set. On the page this
      // also enables the size edit, which is checked next.
      ASSERT_TRUE(ref.dc.SetDeviceCheckboxToggle(static_cast<INT>(e->dwDescriptionId), static_cast<INT>(e->dwStringId)));
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Page(), zv::uifeat::kDevRamEdit))) << c.what;
    } else {
      // Without a RAM disk its size edit must not accept input.
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Page(), zv::uifeat::kDevRamEdit))) << c.what;
    }
    // A size of 0 is typed as well when the RAM disk is installed, because that is the case in
    // which 0 becomes 1. Without the RAM disk a 0 just means that nothing is typed.
    if (c.ram || c.ramDisk) {
      TypeAndLeave(zv::uifeat::kDevRamEdit, c.ram);
      ref.dc.SetRam(static_cast<INT>(c.ram));
    }
    // The memory follows the RAM-disk size on both sides. In the last case 400 is entered first
    // and then 600 for the memory, so the lower memory has to deal with a size that was accepted
    // earlier; the other order would test something else.
    if (c.memory) {
      TypeAndLeave(zv::uifeat::kDevMemoryEdit, c.memory);
      ref.dc.SetMemory(static_cast<INT>(c.memory));
    }
    ExpectSameRecord(*tab->SetupRecord(), ref.setup, c.what);
    BOOL ok = FALSE;
    // The edit must show the value that was stored and not the one typed. For an entry such as
    // 700, between two steps, these may differ.
    EXPECT_EQ(GetDlgItemInt(Page(), zv::uifeat::kDevMemoryEdit, &ok, FALSE), ref.setup.dwInstalledMemory) << c.what;
  }
}

TEST_F(DeviceTabTest, TheDuplexUnitPublishesTheDuplexCapabilityAndOkWritesSetup) {
  UsePrinter(nullptr);
  PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  pSetup->dwInstalledOptions = 0;
  pSetup->dwOptionFlags &= ~1u;
  Open();
  const std::u16string key =
      std::u16string(u"SYSTEM\\currentcontrolset\\control\\print\\printers\\") + kPrinter + u"\\DsDriver\\";
  // Reads the published value and separates the failures: -1 means the key is missing, -2 that the
  // value is missing or is not a single binary byte. The start value 0xEE would show a byte that
  // was never written.
  auto published = [&]() -> int {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return -1;
    BYTE b = 0xEE;
    DWORD cb = 1, type = 0;
    const LONG rc = RegQueryValueExW(h, u"printDuplexSupported", nullptr, &type, &b, &cb);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS && type == REG_BINARY && cb == 1 ? b : -2;
  };
  // Removes what earlier steps may have published, so the 1 read afterwards can come from this
  // toggle alone.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
  ASSERT_TRUE(tab->SetOptionState(tab->OptionItem(kDuplexUnit), 2, 1));
  EXPECT_EQ(published(), 1);
  EXPECT_EQ(pd->GetPrinterSetup()->dwOptionFlags & 1u, 1u) << "the duplex unit's device flag";
  // OK stores the record as "Setup".
  ASSERT_TRUE(tab->OnApply());
  // The buffer is 64 bytes larger than the record. A longer stored value would then show up in cb
  // instead of just failing the read.
  std::vector<BYTE> stored(sizeof(PRINTER_SETUP) + 64);
  DWORD cb = static_cast<DWORD>(stored.size());
  ASSERT_TRUE(pd->GetPrinterRegData("Setup", stored.data(), &cb));
  ASSERT_GE(cb, sizeof(PRINTER_SETUP));
  // The bytes are compared with the live record, save stamp included, so saving has to update the
  // record in memory and the stored value alike.
  EXPECT_EQ(std::memcmp(stored.data(), pd->GetPrinterSetup(), sizeof(PRINTER_SETUP)), 0);
  PRINTER_SETUP read{};
  std::memcpy(&read, stored.data(), sizeof(read));
  EXPECT_EQ(read.dwInstalledOptions & (1u << kDuplexUnit), 1u << kDuplexUnit);
  EXPECT_FALSE(tab->IsChanged()) << "saved";
  // Removing the unit publishes 0.
  ASSERT_TRUE(tab->SetOptionState(tab->OptionItem(kDuplexUnit), 2, 1));
  // The 0 appears right after the toggle and without another OK: the capability follows the
  // option's state at once, while "Setup" waits for OnApply().
  EXPECT_EQ(published(), 0);
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
}

// A finisher option with a punch unit asks which unit is fitted when it is
// switched to installed (not when it is removed); the kind reaches the
// record the page saves.
TEST_F(DeviceTabTest, InstallingAPunchFinisherAsksForTheUnit) {
  struct Case {
    const char* what;
    WORD kind;
    // The punch-unit kind in the setup record before the option is installed; `after` is the kind
    // expected there once the dialog has been answered.
    WORD stored;
    INT click;  // radio of the punch-unit dialog (0: none)
    INT button;
    bool asked;
    WORD after;
  };
  // The radio buttons 1427, 1426 and 1741 lead to the kinds 3, 2 and 0. A cancelled dialog gives
  // 1, neither the stored 3 nor the kind of the radio clicked before. Where no dialog appears, the
  // stored 2 stays.
  const Case cases[] = {
      {"kind 13, four holes", 13, 0, 1427, IDOK, true, 3},
      {"kind 9, stored 3, cancelled", 9, 3, 1426, IDCANCEL, true, 1},
      {"kind 25, two and three holes", 25, 1, 1426, IDOK, true, 2},
      {"kind 42, none", 42, 2, 1741, IDOK, true, 0},
      {"kind 21 asks nothing on other models", 21, 2, 0, IDOK, false, 2},
      {"kind 21 on a class-3 family-61 model asks as kind 13", 21, 4, 1427, IDOK, true, 3},
      {"kind 21 on a class-2 family-94 model", 21, 0, 1426, IDOK, true, 2},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(UseFeederOfKind(c.kind));
    // The wording of the case decides which class and family the model gets. Renaming a case that
    // contains "family-61" or "family-94" therefore changes what is tested.
    if (std::string(c.what).find("family-61") != std::string::npos) SetModelClass(3, 61);
    if (std::string(c.what).find("family-94") != std::string::npos) SetModelClass(2, 94);
    PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
    pSetup->dwInstalledOptions = 0;
    pSetup->wFinisherType = c.stored;
    Open();
    zv::msgbox::Clear();
    // An answer is held ready so that a message box coming up on the way cannot stop the test.
    zv::msgbox::ScriptAnswers({IDOK});
    bool asked = false;
    // The script has to be filled before the option is switched, because SetOptionState() does not
    // return until the modal dialog is closed. Pending() later tells whether a prepared step was
    // left unused.
    zvtest::ModalScript script;
    if (c.asked) {
      script.Then([&](HWND dlg) {
        // The radio button is looked up to make sure that this is the punch-unit dialog and not
        // some other window.
        asked = GetDlgItem(dlg, 1427) != nullptr;
        if (c.click) zv::ui::Click(GetDlgItem(dlg, c.click));
        zv::ui::Click(GetDlgItem(dlg, c.button));
      });
    }
    ASSERT_TRUE(tab->SetOptionState(tab->OptionItem(kFeeder), 2, 1)) << c.what;
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(asked, c.asked) << c.what;
    EXPECT_EQ(script.Pending(), 0u) << c.what;
    EXPECT_TRUE(tab->OptionState(kFeeder) != 0) << c.what;
    EXPECT_EQ(pd->GetPrinterSetup()->wFinisherType, c.after) << c.what;
    // Saves the record and reads it back below, because the kind has to reach the stored setup and
    // not just the one in memory.
    ASSERT_TRUE(tab->OnApply()) << c.what;
    std::vector<BYTE> stored(sizeof(PRINTER_SETUP) + 64);
    DWORD cb = static_cast<DWORD>(stored.size());
    ASSERT_TRUE(pd->GetPrinterRegData("Setup", stored.data(), &cb)) << c.what;
    PRINTER_SETUP read{};
    std::memcpy(&read, stored.data(), sizeof(read));
    EXPECT_EQ(read.wFinisherType, c.after) << c.what;
    // Removing the option asks nothing.
    bool askedAgain = false;
    // This step is not expected to run. If a dialog does appear, it is cancelled and noted, so the
    // test fails with a message instead of waiting for input.
    zvtest::ModalScript none;
    none.Then([&](HWND dlg) {
      askedAgain = true;
      zv::ui::Click(GetDlgItem(dlg, IDCANCEL));
    });
    ASSERT_TRUE(tab->SetOptionState(tab->OptionItem(kFeeder), 2, 1)) << c.what;
    zv::ui::PumpUntilIdle();
    EXPECT_FALSE(askedAgain) << c.what;
    tab.reset();
    sets.reset();
  }
}

// The punch-unit dialog opened by name (zvhost's --dialog punch-unit): for
// the first installed option whose kind opens one, none when no such option
// is installed.
TEST_F(DeviceTabTest, PunchUnitDialogOfTheInstalledFinisher) {
  struct Case {
    const char* what;
    WORD kind;
    DWORD installed;
    // The expected answer of the call: -1 when no dialog opens, otherwise the kind chosen in it.
    INT answer;
  };
  const Case cases[] = {
      {"kind 13 installed", 13, 1, 1},
      {"kind 13 not installed", 13, 0, -1},
      {"kind 21 opens none", 21, 1, -1},
      {"kind 21 of a class-3 family-65 model", 21, 1, 1},
      {"kind 21 of a class-3 family-60 model opens none", 21, 1, -1},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(UseFeederOfKind(c.kind));
    // As in the test before, the class and family are picked from the words of the case, so the
    // text is part of the input.
    if (std::string(c.what).find("family-65") != std::string::npos) SetModelClass(3, 65);
    if (std::string(c.what).find("family-60") != std::string::npos) SetModelClass(3, 60);
    // The mask is written before the page opens. Bit 0 is the option whose kind was changed, so 1
    // means installed and 0 not installed.
    pd->GetPrinterSetup()->dwInstalledOptions = c.installed;
    pd->GetPrinterSetup()->wFinisherType = 0;
    Open();
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers({IDOK});
    bool asked = false;
    zvtest::ModalScript script;
    // Unlike in the test above, the step may stay unused here. Whether a dialog came up is read
    // from `asked`, which must agree with an answer of 0 or more.
    script.Then([&](HWND dlg) {
      asked = true;
      zv::ui::Click(GetDlgItem(dlg, 1011));
      zv::ui::Click(GetDlgItem(dlg, IDOK));
    });
    EXPECT_EQ(tab->RunPunchUnitDialogOfInstalled(), c.answer) << c.what;
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(asked, c.answer >= 0) << c.what;
    // The chosen radio 1011 stands for kind 1. Where no dialog opens the record keeps the 0 it was
    // given above.
    EXPECT_EQ(pd->GetPrinterSetup()->wFinisherType, c.answer > 0 ? 1 : 0) << c.what;
  }
}

// The Form Assignment button opens the form-to-tray dialog over the
// installed sources of the setup; OK writes one entry per listed source
// (the automatic source is not listed) and the button has the focus again.
TEST_F(DeviceTabTest, FormAssignmentButtonWritesTheSourcesForms) {
  struct Case {
    const char* what;
    DWORD installed;  // setup +36
    size_t sources;   // in the tree
    INT button;
    std::vector<WORD> stored;  // {record, form} pairs; empty: none written
  };
  // Both accepted cases store the same five pairs, records 0 to 4, although the tree lists three
  // sources in one case and five in the other. Record 1 has form 3 from the test's choice and the
  // others have 0.
  const Case cases[] = {
      {"without the feeder", 0, 3, IDOK, {0, 0, 1, 3, 2, 0, 3, 0, 4, 0}},
      {"with the feeder", 1, 5, IDOK, {0, 0, 1, 3, 2, 0, 3, 0, 4, 0}},
      {"cancelled", 1, 5, IDCANCEL, {}},
  };
  for (const Case& c : cases) {
    // The page and its control sets are released before UsePrinter() destroys the printer data of
    // the previous case.
    tab.reset();
    sets.reset();
    UsePrinter(nullptr);
    pd->GetPrinterSetup()->dwInstalledOptions = c.installed;
    Open();
    size_t sources = 0;
    zvtest::ModalScript script;
    script.Then([&](HWND dlg) {
      HWND tree = GetDlgItem(dlg, formassign::kSourceTree);
      sources = static_cast<size_t>(SendMessageW(tree, TVM_GETCOUNT, 0, 0));
      // The first top-level item and then its next sibling, which is the source with record number
      // 1 in the expected pairs.
      auto first = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
      auto second = reinterpret_cast<HTREEITEM>(
          SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(first)));
      // A real click and a round of messages, so that the dialog has switched its form list to
      // this source before a form is selected.
      zv::ui::ClickTreeViewItem(tree, second);  // Cassette 1
      zv::ui::PumpUntilIdle();
      EXPECT_TRUE(zv::ui::SelectListItem(GetDlgItem(dlg, formassign::kFormList), 3)) << c.what;
      zv::ui::Click(GetDlgItem(dlg, c.button));
    });
    // The click does not return while the dialog is open; the step prepared above runs inside it
    // and closes the dialog.
    zv::ui::Click(GetDlgItem(Page(), zv::uifeat::kDevFormAssign));
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(script.Pending(), 0u) << c.what;
    EXPECT_EQ(sources, c.sources) << c.what;
    EXPECT_EQ(GetFocus(), GetDlgItem(Page(), zv::uifeat::kDevFormAssign)) << c.what;
    std::vector<WORD> stored(32);
    DWORD cb = static_cast<DWORD>(stored.size() * 2);
    // The size is returned in bytes and the vector holds words, hence the division. A missing
    // value gives an empty vector, which is what the cancelled case expects.
    if (pd->GetPrinterRegData(formassign::kValueName, stored.data(), &cb))
      stored.resize(cb / 2);
    else
      stored.clear();
    EXPECT_EQ(stored, c.stored) << c.what;
  }
}

// What the page writes after OK is what the settings object writes: the
// stored "Setup" bytes of option toggles, memory and RAM disk equal the
// record the settings object's setters make from the same start.
TEST_F(DeviceTabTest, AfterOkTheStoredSetupIsTheSettingsObjectsRecord) {
  struct Case {
    const char* what;
    std::vector<INT> toggles;
    UINT memory, ram;  // typed (0: not typed)
  };
  const Case cases[] = {
      {"duplex unit and hard disk", {kDuplexUnit, kHardDisk}, 0, 0},
      {"feeder, memory", {kFeeder}, 1536, 0},
      {"RAM disk with its size and less memory", {kRamDisk}, 1024, 300},
      {"duplex unit on and off, RAM disk", {kDuplexUnit, kDuplexUnit, kRamDisk}, 0, 120},
  };
  for (const Case& c : cases) {
    // Each case begins with the same plain record, and the reference copies it before the page
    // opens.
    PRINTER_SETUP* pSetup = UsePlainSetup();
    Reference ref(*pSetup);
    Open();
    for (INT i : c.toggles) {
      ASSERT_TRUE(tab->SetOptionState(tab->OptionItem(i), 2, 1)) << c.what;
      const DeviceOptionEntry* e = tab->Option(i);
      ASSERT_TRUE(ref.dc.SetDeviceCheckboxToggle(static_cast<INT>(e->dwDescriptionId), static_cast<INT>(e->dwStringId)))
          << c.what;
    }
    // As in the memory test the RAM-disk size goes first on both sides, so a smaller memory
    // entered afterwards meets the same size in both records.
    if (c.ram) {
      TypeAndLeave(zv::uifeat::kDevRamEdit, c.ram);
      ref.dc.SetRam(static_cast<INT>(c.ram));
    }
    if (c.memory) {
      TypeAndLeave(zv::uifeat::kDevMemoryEdit, c.memory);
      ref.dc.SetMemory(static_cast<INT>(c.memory));
    }
    // The page is left before it is applied, the order in which a sheet is used, so values still
    // sitting in the edits are taken over by then.
    ASSERT_TRUE(tab->DeActivate(0)) << c.what;
    ASSERT_TRUE(tab->OnApply()) << c.what;
    std::vector<BYTE> stored(sizeof(PRINTER_SETUP) + 64);
    DWORD cb = static_cast<DWORD>(stored.size());
    ASSERT_TRUE(pd->GetPrinterRegData("Setup", stored.data(), &cb)) << c.what;
    // The stored value must have exactly the record's size here, since the whole record is
    // compared next.
    ASSERT_EQ(cb, sizeof(PRINTER_SETUP)) << c.what;
    PRINTER_SETUP read{};
    std::memcpy(&read, stored.data(), sizeof(read));
    // Saved by OK, the record carries the save stamp of its time.
    PRINTER_SETUP stamped = ref.setup;
    // The reference never went through a save, so the eight bytes of the stamp are taken over from
    // the stored record. All other bytes have to match without this help.
    std::memcpy(reinterpret_cast<BYTE*>(&stamped) + offsetof(PRINTER_SETUP, dwSaveDate),
                reinterpret_cast<const BYTE*>(&read) + offsetof(PRINTER_SETUP, dwSaveDate), 8);
    ExpectSameRecord(read, stamped, c.what);
  }
}

// The other way: a record the settings object's setters made, stored as the
// printer's setup, shows on the page: the tree's states, memory and RAM disk.
TEST_F(DeviceTabTest, ASetupMadeByTheSettingsObjectShowsOnThePage) {
  struct Case {
    const char* what;
    std::vector<INT> toggles;
    INT memory, ram;  // set (0: not set)
  };
  const Case cases[] = {
      {"duplex unit", {kDuplexUnit}, 0, 0},
      {"feeder and hard disk, memory", {kFeeder, kHardDisk}, 1536, 0},
      {"RAM disk with its size", {kRamDisk}, 0, 200},
  };
  for (const Case& c : cases) {
    PRINTER_SETUP* pSetup = UsePlainSetup();
    // The option ids of the page, read from a page on the starting record.
    Open();
    // The entries are copied by value because the page that owns them is closed before their ids
    // are used.
    std::vector<DeviceOptionEntry> options;
    for (INT i = 0; i < tab->OptionCount(); ++i) options.push_back(*tab->Option(i));
    // The page is closed before the record changes beneath it. The second Open() then has to build
    // its view from the new record alone.
    tab.reset();
    Reference ref(*pSetup);
    for (INT i : c.toggles)
      ASSERT_TRUE(ref.dc.SetDeviceCheckboxToggle(static_cast<INT>(options[static_cast<size_t>(i)].dwDescriptionId),
                                                 static_cast<INT>(options[static_cast<size_t>(i)].dwStringId)))
          << c.what;
    if (c.memory) ref.dc.SetMemory(c.memory);
    if (c.ram) ref.dc.SetRam(c.ram);
    *pSetup = ref.setup;
    Open();
    // All options are checked, also those the case did not toggle, so a wrong option shown as
    // installed is caught as well.
    for (INT i = 0; i < tab->OptionCount(); ++i) {
      const bool bSet = std::find(c.toggles.begin(), c.toggles.end(), i) != c.toggles.end();
      // Installed options show state 2 (or 5, installed with what the
      // engine adds); the tree shows the engine's state.
      const INT state = tab->TreeStateOf(tab->OptionItem(i));
      EXPECT_EQ(state == 2 || state == 5, bSet) << c.what << " option " << i << " state " << state;
      EXPECT_EQ(state, tab->OptionState(i)) << c.what << " option " << i;
    }
    BOOL ok = FALSE;
    EXPECT_EQ(GetDlgItemInt(Page(), zv::uifeat::kDevMemoryEdit, &ok, FALSE), ref.setup.dwInstalledMemory) << c.what;
    if (c.ram) {
      EXPECT_EQ(GetDlgItemInt(Page(), zv::uifeat::kDevRamEdit, &ok, FALSE), ref.setup.dwRamDiskSize) << c.what;
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Page(), zv::uifeat::kDevRamEdit))) << c.what;
    }
    // The record differs from the plain one, but it is the one this page was opened with, so
    // nothing counts as changed.
    EXPECT_FALSE(tab->IsChanged()) << c.what;
  }
}

// The monochrome model's optional duplex unit: installed on the Device page
// and stored with OK, the Quick Print page of the printer offers its Duplex
// tile (before: shown, not installed, no click).
TEST_F(DeviceTabTest, InstallingTheDuplexUnitEnablesTheQuickPrintDuplexTile) {
  UsePrinter(nullptr);
  PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  pSetup->dwInstalledOptions = 0;
  pSetup->dwOptionFlags &= ~1u;
  // The Quick Print page below uses a printer data object of its own, which reads the setup from
  // the stored value. Without this line it would not see the record edited here in memory.
  ASSERT_TRUE(pd->SetPrinterRegData("Setup", REG_BINARY, pSetup, sizeof(PRINTER_SETUP)));
  // The Quick Print page of a printer data opened on the stored setup.
  auto quickPrintDuplex = [&](const char* when) {
    // Builds a complete second printer data with its own control sets and page, independent of the
    // fixture's. It returns how the Duplex tile looked before the click and whether the click
    // switched duplex on.
    DevicePrinterData qpd;
    EXPECT_TRUE(qpd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false)) << when;
    const std::vector<BYTE> image = CompiledModel();
    EXPECT_TRUE(qpd.SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()))) << when;
    qpd.UseDevMode(mdtest::MakeDevMode());
    tabtest::RecordingUIManager qpManager;
    CMainControlSets qpSets(nullptr);
    qpSets.SetPrinterData(&qpd);
    qpSets.SetModuleIndex(1);
    qpSets.SetUIManager(&qpManager);
    HWND hQpSheet = CreateWindowExW(WS_EX_CONTROLPARENT, u"Static", u"Quick Print", WS_POPUP | WS_VISIBLE, 10, 10, 500,
                                    430, nullptr, nullptr, nullptr, nullptr);
    HWND hQpPage = CreateWindowExW(WS_EX_CONTROLPARENT, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 500, 390,
                                   hQpSheet, nullptr, nullptr, nullptr);
    qpManager.hActivePage = hQpPage;
    CControlSetQuickPrint* qp = nullptr;
    // The collection already holds its own Quick Print tab; it is looked up by its tab id because
    // its position in the sheet is not a fixed number.
    for (INT i = 0; i < qpSets.GetCount(kSheetDocument); ++i)
      if (CApiControlSet* s = qpSets.GetControlSet(i, kSheetDocument); s && s->GetTabId() == kTabIdQuickPrint)
        qp = static_cast<CControlSetQuickPrint*>(s);
    CControlSetQuickPrint::TileLook look;
    bool duplexOn = false;
    // A plain expectation and a condition are used here, since a fatal assertion needs a function
    // without a result and this one returns a pair.
    EXPECT_NE(qp, nullptr) << when;
    if (qp) {
      qp->SetState(1);
      EXPECT_TRUE(qp->Show(hQpPage)) << when;
      EXPECT_TRUE(qp->Activate(0)) << when;
      zv::ui::PumpUntilIdle();
      // The look is taken before the click, because the click itself can change the tile.
      look = qp->TileLookOf(kQpDuplex);
      qp->OnDuplexClick(FALSE);
      // The effect of the click is read from the document's private data, bit 0 of the duplex
      // flags, and not from the tile's picture.
      duplexOn = (reinterpret_cast<PDMAIN*>(qpd.GetMainPrivateData())->Duplex.wFlags & 1u) != 0;
      qp->DeActivate(0);
    }
    // The page goes with the sheet while the manager still names it, so that
    // the page's end finds the sheet and frees the panel it holds.
    DestroyWindow(hQpSheet);
    // The window is gone, so its handle is cleared before the control sets are destroyed at the
    // end of the function and might ask the manager for it.
    qpManager.hActivePage = nullptr;
    return std::make_pair(look, duplexOn);
  };
  const auto [before, clickedBefore] = quickPrintDuplex("before");
  EXPECT_EQ(before.nPicture, 50588) << "the unit is not installed";
  EXPECT_FALSE(before.bEnabled);
  EXPECT_TRUE(before.bOverlay);
  EXPECT_FALSE(clickedBefore) << "the tile takes no click";

  Open();
  ASSERT_TRUE(tab->SetOptionState(tab->OptionItem(kDuplexUnit), 2, 1));
  ASSERT_TRUE(tab->DeActivate(0));
  // Storing the record is the step that counts: the next Quick Print page opens on the stored
  // setup and would otherwise still find no duplex unit.
  ASSERT_TRUE(tab->OnApply());
  const auto [after, clickedAfter] = quickPrintDuplex("after");
  EXPECT_TRUE(after.bEnabled) << "the unit is installed";
  EXPECT_FALSE(after.bOverlay);
  EXPECT_NE(after.nPicture, 50588);
  EXPECT_TRUE(clickedAfter) << "the click switches duplex on";
}

// ---- The picture ------------------------------------------------------------------

TEST_F(DeviceTabTest, PictureModeFromTheSwitchesTheLibraryAndTheDriver) {
  struct Case {
    const char* what;
    const char16_t* drawer;
    const char16_t* driver;
    long long show, disable;  // -1 missing
    INT mode;
    // The value of Show3D expected after the page has opened, which shows where the page writes
    // its decision back.
    long long showAfter;
  };
  // With both switches missing the page picks mode 1 and stores it. Disable3D 1 and a library
  // without RX3Da_ShowLeftSide both end as a stored Show3D 0. The universal driver gives mode 0
  // too, but its stored 1 stays.
  const Case cases[] = {
      {"first run", u"VQ3M84RE.DLL", kDriver, -1, -1, 1, 1},
      {"Show3D 0", u"VQ3M84RE.DLL", kDriver, 0, -1, 0, 0},
      {"Show3D 2", u"VQ3M84RE.DLL", kDriver, 2, -1, 2, 2},
      {"Disable3D 1", u"VQ3M84RE.DLL", kDriver, -1, 1, 0, 0},
      {"a library without RX3Da_ShowLeftSide", u"VQ3MNL84.DLL", kDriver, -1, -1, 0, 0},
      {"the universal driver", u"VQ3M84RE.DLL", u"Morvade ZV Universal", 1, -1, 0, 1},
  };
  for (const Case& c : cases) {
    // Cleared for each case, because the page itself writes Show3D and the first-run case needs a
    // registry without it.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSharedFiles);
    if (c.show >= 0) SetShared(u"Show3D", static_cast<DWORD>(c.show));
    if (c.disable >= 0) SetShared(u"Disable3D", static_cast<DWORD>(c.disable));
    UsePrinter(c.drawer, c.driver);
    // As the sheet's printer data learns it: from the driver's name.
    TakeUniversalDriverFlagFromName(pd.get());
    Open();
    EXPECT_EQ(tab->Show3D(), c.mode) << c.what;
    EXPECT_EQ(tab->Is3DActive(), c.mode != 0) << c.what;
    EXPECT_EQ(Shared(u"Show3D"), c.showAfter) << c.what;
    // The value is gone afterwards even in the case that set it to 1, since its meaning has been
    // moved into Show3D.
    EXPECT_EQ(Shared(u"Disable3D"), -1) << c.what;
    if (c.mode == 0) {
      EXPECT_TRUE(Calls("RX3Da_SetPicture").empty()) << c.what;
      EXPECT_TRUE(Calls("RX3Da_GetBitmapStream").empty()) << c.what;
    } else {
      // The page's mode is not the argument the library gets: mode 2 calls RX3Da_CreateBmp with 1
      // and mode 1 calls it with 2.
      EXPECT_EQ(Calls("RX3Da_CreateBmp"), std::vector<std::string>{c.mode == 2 ? "RX3Da_CreateBmp(1)" : "RX3Da_CreateBmp(2)"})
          << c.what;
      EXPECT_TRUE(tab->PictureReady()) << c.what;
      ASSERT_NE(tab->Picture(), nullptr) << c.what;
    }
  }
}

TEST_F(DeviceTabTest, TheModuleGetsTheModelOptionsColoursAndDistance) {
  UsePrinter(u"VQ3M84RE.DLL");
  pd->GetPrinterSetup()->dwInstalledOptions = 0;
  Open();
  // The expected calls below are written for class 1 and family 30. Checking this first makes a
  // changed model file fail here and not in a puzzling text comparison.
  const ModelHeaderWords words(pd->GetModelHeader());
  ASSERT_EQ(words.DeviceClass(), 1u);
  ASSERT_EQ(words.Family(), 30u);
  const std::vector<std::string> pictures = Calls("RX3Da_SetPicture");
  ASSERT_EQ(pictures.size(), 1u);
  char expected[96];
  // The colour word is the model file's Select_ThreeD_Color (1).
  std::snprintf(expected, sizeof expected, "RX3Da_SetPicture(null,1,%u,0x%X,1)", words.Family(), tab->PictureOptions());
  EXPECT_EQ(pictures[0], expected);
  // The log keeps the order of the calls, so this also requires that picture colour 1 is set
  // before colour 2.
  EXPECT_EQ(Calls("RX3Da_SetColor"),
            (std::vector<std::string>{"RX3Da_SetColor(null,1,0xC19762)", "RX3Da_SetColor(null,2,0xB4E119)"}));
  EXPECT_EQ(Calls("RX3Da_SetOption"), std::vector<std::string>{"RX3Da_SetOption(null,16)"});
  // The library is asked for a picture of exactly the size the page has for it, so the expected
  // text is put together from the area's rectangle.
  const RECT rc = tab->PictureArea();
  const std::string stream = "RX3Da_GetBitmapStream(" + std::to_string(rc.right - rc.left) + "," +
                             std::to_string(rc.bottom - rc.top) + ",null,0)";
  // The first call of a drawing passes no buffer and a size of 0. A second call follows it, which
  // is why one more drawing further down adds two lines.
  ASSERT_FALSE(Calls("RX3Da_GetBitmapStream").empty());
  EXPECT_EQ(Calls("RX3Da_GetBitmapStream")[0], stream);
  // Installing the feeder draws a new picture of the new options.
  const DWORD before = tab->PictureOptions();
  const size_t nStreams = Calls("RX3Da_GetBitmapStream").size();
  ASSERT_TRUE(tab->SetOptionState(tab->OptionItem(kFeeder), 2, 1));
  EXPECT_NE(tab->PictureOptions(), before);
  ASSERT_EQ(Calls("RX3Da_SetPicture").size(), 2u);
  EXPECT_NE(Calls("RX3Da_SetPicture")[1], Calls("RX3Da_SetPicture")[0]);
  EXPECT_EQ(Calls("RX3Da_GetBitmapStream").size(), nStreams + 2);
  // Class 1 family 30: distance 1.5, no turn to the left side.
  EXPECT_EQ(Calls("RX3Da_SetDistance").back(), "RX3Da_SetDistance(null,1.50)");
  EXPECT_TRUE(Calls("RX3Da_ShowLeftSide").empty());
}

TEST(DevicePicture, Distances) {
  struct Case {
    DWORD c, f;
    bool found;
    float distance;
    bool left;
  };
  // The rows stand on both sides of a limit. Class 2 has no entry for family 5 and one from 6 on;
  // families 6 and 7 share the distance 2.0 but differ in the turn to the left, as do 16 and 30 in
  // class 1.
  const Case cases[] = {
      {1, 8, false, 0, false},  {2, 5, false, 0, false},  {2, 6, true, 2.0f, false}, {2, 7, true, 2.0f, true},
      {2, 8, true, 1.75f, true}, {1, 16, true, 1.5f, true}, {1, 30, true, 1.5f, false}, {3, 37, false, 0, false},
      {4, 1, false, 0, false},  {1, 101, false, 0, false},
  };
  for (const Case& k : cases) {
    // The start values are ones that no found row expects together, -1 and true, so a function
    // that left its outputs untouched would be noticed for the distance in every found row.
    float f = -1;
    bool left = true;
    EXPECT_EQ(zv::uifeat::DevicePictureDistance(k.c, k.f, &f, &left), k.found) << k.c << "/" << k.f;
    // For an unknown pair just the result counts; what the outputs hold then is not laid down
    // here.
    if (!k.found) continue;
    EXPECT_FLOAT_EQ(f, k.distance) << k.c << "/" << k.f;
    EXPECT_EQ(left, k.left) << k.c << "/" << k.f;
  }
}

TEST(DevicePicture, CacheFileNames) {
  struct Case {
    const char* folder;
    const char* driver;
    INT n;
    const char* name;
  };
  // The table keeps a pointer into this string, so it has to be declared before the table and live
  // as long. With it the complete name would have 137 characters, and an empty name is expected.
  const std::string longFolder(120, 'f');
  // The name part is the driver name's second word. "Quel" in that place is skipped for the third
  // word, or gives "VQ-" if there is none; "Morvade ZV Universal" gives "Morvade" and a single
  // word stands for itself. A word with path characters or an empty driver name gives an empty
  // result, and a trailing backslash of the folder is not doubled.
  const Case cases[] = {
      {"C:\\drv", "Morvade C4535 Series", 1, "C:\\drv\\C4535Device1.bmp"},
      {"C:\\drv\\", "Morvade ZV Universal", 2, "C:\\drv\\MorvadeDevice2.bmp"},
      {"C:\\drv", "Morvade Quel M2130 PCL", 1, "C:\\drv\\M2130Device1.bmp"},
      {"C:\\drv", "Morvade Quel", 1, "C:\\drv\\VQ-Device1.bmp"},
      {"C:\\drv", "Single", 3, "C:\\drv\\SingleDevice3.bmp"},
      {"C:\\drv", "Morvade ..\\x", 1, ""},
      {"C:\\drv", "", 1, ""},
      {longFolder.c_str(), "Morvade C4535", 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DevicePictureFileName(c.folder, c.driver, c.n), c.name) << c.driver;
}

TEST(DevicePicture, StreamCheck) {
  // Builds a small bitmap file: 14 bytes of file header, 40 of info header, then the rows. Each
  // row is rounded up to four bytes: 20 pixels of 24 bits are 480 bits, which makes 60 bytes, so
  // ten rows give 654 bytes in all. `off` lets a case name another start of the pixels.
  auto bmp = [](LONG w, LONG h, WORD bpp, DWORD off = 54) {
    const DWORD stride = ((static_cast<DWORD>(w) * bpp + 31) / 32) * 4;
    std::vector<BYTE> b(54 + stride * static_cast<DWORD>(h), 0);
    // Writes the low byte first, the order bitmap headers use, whatever the byte order of the
    // machine.
    auto put = [&](size_t at, DWORD v, int n) {
      for (int i = 0; i < n; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(10, off, 4);
    put(14, 40, 4);
    put(18, static_cast<DWORD>(w), 4);
    put(22, static_cast<DWORD>(h), 4);
    put(26, 1, 2);
    put(28, bpp, 2);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    long long expected;  // -1: the stream's own size
    bool ok;
  };
  // Each refused row breaks one rule. 101 and 81 are one pixel over the area of 100 by 80. With a
  // pixel start of 60 the 600 bytes of rows would end at 660, beyond the 654 there are.
  const Case cases[] = {
      {"24-bit of the stored size", bmp(20, 10, 24), -1, true},
      {"a size other than the stored one", bmp(20, 10, 24), 10, false},
      {"32-bit", bmp(20, 10, 32), -1, false},
      {"wider than the area", bmp(101, 10, 24), -1, false},
      {"taller than the area", bmp(20, 81, 24), -1, false},
      {"bits past the end", bmp(20, 10, 24, 60), -1, false},
  };
  for (const Case& c : cases) {
    // A case with -1 uses the true length of the stream as the stored size; the second case gives
    // 10 and so stands for a file that no longer matches its record.
    const DWORD expected = c.expected < 0 ? static_cast<DWORD>(c.bytes.size()) : static_cast<DWORD>(c.expected);
    EXPECT_EQ(zv::uifeat::IsDevicePictureStreamUsable(c.bytes.data(), c.bytes.size(), expected, 100, 80, nullptr), c.ok)
        << c.what;
  }
}

TEST_F(DeviceTabTest, TheCacheIsWrittenAndReadBackWhileTheOptionsStayTheSame) {
  UsePrinter(u"VQ3M84RE.DLL");
  Open();
  const std::string file = tab->PictureFile();
  ASSERT_FALSE(file.empty());
  EXPECT_NE(file.find("\\ZV-M2130Device1.bmp"), std::string::npos) << file;
  const DWORD size = tab->PictureSize();
  const DWORD options = tab->PictureOptions();
  // A bitmap file has 54 bytes of headers, so a larger size means that there are pixels.
  ASSERT_GT(size, 54u);
  DWORD v = 0, cb = 4;
  // The size and the options word are stored for the user beside the file. A later page compares
  // them with the file and with its own options before it trusts the cached picture.
  ASSERT_TRUE(pd->GetUserReg("Device3DBmpSize", &v, &cb));
  EXPECT_EQ(v, size);
  // The call overwrites the size with the number of bytes returned, so it is set again before each
  // read.
  cb = 4;
  ASSERT_TRUE(pd->GetUserReg("Device3DOptions", &v, &cb));
  EXPECT_EQ(v, options);
  // Copied out because the page's buffer goes away with the page, and the comparison follows after
  // a second page has been opened.
  const std::vector<BYTE> first(tab->Picture(), tab->Picture() + size);
  ASSERT_TRUE(tab->DeActivate(0));

  // A new sheet with the same options reads the cache: no rendering.
  clear();
  tab.reset();
  Open();
  EXPECT_TRUE(Calls("RX3Da_GetBitmapStream").empty());
  ASSERT_NE(tab->Picture(), nullptr);
  EXPECT_EQ(std::vector<BYTE>(tab->Picture(), tab->Picture() + tab->PictureSize()), first);
  EXPECT_EQ(tab->PictureFile(), file);
  ASSERT_TRUE(tab->DeActivate(0));

  // A cache file of another size is not taken: the picture is drawn again.
  {
    // Five more bytes at the end are enough: the pixels are still intact, but the file no longer
    // has the stored length and is refused for that reason.
    std::ofstream out(zv::fs::ToHostPath(zv::Utf8ToUtf16(file)), std::ios::binary | std::ios::app);
    out << "extra";
  }
  clear();
  tab.reset();
  Open();
  // Two stream calls are one complete drawing, the one without a buffer and the one that fetches
  // the picture.
  EXPECT_EQ(Calls("RX3Da_GetBitmapStream").size(), 2u);
  ASSERT_NE(tab->Picture(), nullptr);
}

TEST_F(DeviceTabTest, ANewNameTakesTheNextFreeNumberAndAForeignStoredNameIsReplaced) {
  UsePrinter(u"VQ3M84RE.DLL");
  // The folder is converted the way the page's file names are written, in narrow characters, so
  // that the expected names below can be compared with PictureFile() directly.
  const std::string folder = [&] {
    char s[260] = {};
    zv::ui::CopyString(s, sizeof s, pd->GetDriverDirectory(), 0, false);
    return std::string(s);
  }();
  // Number 1 is occupied by a file made here, so the page has to move on to number 2.
  const std::string one = DevicePictureFileName(folder.c_str(), "Morvade ZV-M2130", 1);
  ASSERT_FALSE(one.empty());
  { std::ofstream(zv::fs::ToHostPath(zv::Utf8ToUtf16(one)), std::ios::binary) << "x"; }
  // The page does not report this file as its own, so it is put on the list for TearDown() by
  // hand.
  cacheFiles.push_back(one);
  // A stored name outside the driver folder is not written to.
  const std::u16string foreign = u"C:\\Windows\\evil.bmp";
  // The length is given in bytes and includes the terminator: two bytes for each character of the
  // name plus one.
  ASSERT_TRUE(pd->SetUserReg("Device3DBmpName", foreign.c_str(), REG_SZ,
                             static_cast<DWORD>((foreign.size() + 1) * 2)));
  Open();
  EXPECT_EQ(std::string(tab->PictureFile()), DevicePictureFileName(folder.c_str(), "Morvade ZV-M2130", 2));
  WCHAR stored[260] = {};
  DWORD cb = sizeof(stored);
  // The page's own choice has to replace the stored name, so that the next page finds the file
  // that was really written.
  ASSERT_TRUE(pd->GetUserReg("Device3DBmpName", stored, &cb));
  EXPECT_EQ(zv::Utf16ToUtf8(stored), tab->PictureFile());
}

TEST_F(DeviceTabTest, ACachedPictureSmallerThanTheAreaIsDrawnAtItsOwnSize) {
  UsePrinter(u"VQ3M84RE.DLL");
  Open();
  const std::string file = tab->PictureFile();
  ASSERT_FALSE(file.empty());
  // The page is left before its cache file is replaced, so it does not write the file again behind
  // the test's back.
  ASSERT_TRUE(tab->DeActivate(0));
  // A 12 x 10 picture in one colour (blue 0x20, green 0x40, red 0x80).
  const LONG w = 12, h = 10;
  // Rows are rounded up to four bytes: (3 * 12 + 3) & ~3 is 36, which needs no padding. Ten rows
  // and 54 header bytes make 414 bytes.
  const DWORD stride = (3 * w + 3) & ~3u;
  std::vector<BYTE> bmp(54 + stride * h, 0);
  auto put = [&](size_t at, DWORD v, int n) {
    for (int i = 0; i < n; ++i) bmp[at + i] = static_cast<BYTE>(v >> (8 * i));
  };
  // The fields follow the bitmap format: file size at 2, pixel start at 10, header length at 14,
  // width and height at 18 and 22, planes at 26 and bits per pixel at 28. A positive height means
  // rows from bottom to top, which makes no difference for one colour.
  bmp[0] = 'B';
  bmp[1] = 'M';
  put(2, static_cast<DWORD>(bmp.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, w, 4);
  put(22, h, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x) {
      // Bitmap pixels are stored blue first, so 20 40 80 in the file is the 0x804020 that
      // PixelAt() reports as red, green and blue.
      bmp[54 + stride * y + 3 * x] = 0x20;
      bmp[54 + stride * y + 3 * x + 1] = 0x40;
      bmp[54 + stride * y + 3 * x + 2] = 0x80;
    }
  {
    std::ofstream out(zv::fs::ToHostPath(zv::Utf8ToUtf16(file)), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  }
  const DWORD size = static_cast<DWORD>(bmp.size());
  // The stored size has to be changed along with the file. Otherwise the page would refuse the
  // file as in the test before and draw a new picture.
  ASSERT_TRUE(pd->SetUserReg("Device3DBmpSize", &size, REG_DWORD, 4));
  tab.reset();
  // The log is not emptied here. Its length before and after opening is compared instead, and an
  // equal count means the file was used.
  const size_t nStreams = Calls("RX3Da_GetBitmapStream").size();
  Open();
  EXPECT_EQ(Calls("RX3Da_GetBitmapStream").size(), nStreams) << "read from the cache";
  ASSERT_EQ(tab->PictureSize(), size);
  InvalidateRect(Page(), nullptr, TRUE);
  const RECT rc = tab->PictureArea();
  // The point (2, 2) lies inside the 12 by 10 picture and (40, 40) far outside. Black at the
  // second one shows that the picture is neither stretched nor repeated.
  EXPECT_EQ(PixelAt(rc.left + 2, rc.top + 2), 0x804020u) << "the picture at the area's top left";
  EXPECT_EQ(PixelAt(rc.left + 40, rc.top + 40), 0u) << "black beyond the picture";
}

// ---- Badge, buttons, page --------------------------------------------------------

// The job-storage marker (bitmap 171 in control 1833) is drawn when the
// model stores jobs (header +190 bit 6), the hard disk is installed (setup
// +8 bit 1) and the document stores its job (pdMain +240 bit 20, +256 bit
// 30 or +252 bit 30); any one missing: no marker.
TEST_F(DeviceTabTest, TheJobStorageMarkerNeedsModelDiskAndAStoringDocument) {
  struct Case {
    const char* what;
    bool model, disk;
    size_t offset;  // pdMain field whose bit makes the document store (0: none)
    int bit;
    bool marker;
  };
  const Case cases[] = {
      {"storage mode on", true, true, 240, 20, true},
      {"+256 bit 30", true, true, 256, 30, true},
      {"+252 bit 30", true, true, 252, 30, true},
      {"the document does not store", true, true, 0, 0, false},
      {"no hard disk", true, false, 240, 20, false},
      {"a model that stores no jobs", false, true, 240, 20, false},
  };
  for (const Case& c : cases) {
    UsePrinter(nullptr);
    BYTE* header = reinterpret_cast<BYTE*>(pd->GetModelHeader());
    ASSERT_NE(header, nullptr);
    constexpr ModelHeaderFlag kDisk = model_header::kDiskStorage;
    DWORD word = 0;
    // The header word is changed by copying it out and back, because its offset is not a multiple
    // of four. It has to happen before the page opens on this model.
    std::memcpy(&word, header + kDisk.offset, 4);
    word = c.model ? (word | (1u << kDisk.bit)) : (word & ~(1u << kDisk.bit));
    std::memcpy(header + kDisk.offset, &word, 4);
    PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
    pSetup->dwOptionFlags = c.disk ? (pSetup->dwOptionFlags | (1u << 1)) : (pSetup->dwOptionFlags & ~(1u << 1));
    // The installed mask is brought in line with the flag. Otherwise the page, which works the
    // flags out from the installed options, could turn the case around when it opens.
    if (c.disk) pSetup->dwInstalledOptions |= 1u << kHardDisk;
    else pSetup->dwInstalledOptions &= ~(1u << kHardDisk);
    Open();
    BYTE* main = reinterpret_cast<BYTE*>(pd->GetMainPrivateData());
    ASSERT_NE(main, nullptr);
    // All three places that can make the document store its job are cleared first. Each case then
    // sets at most one of them, so the marker can be traced to that bit.
    for (size_t offset : {size_t{240}, size_t{252}, size_t{256}}) {
      DWORD v = 0;
      std::memcpy(&v, main + offset, 4);
      v &= offset == 240 ? ~(1u << 20) : ~(1u << 30);
      std::memcpy(main + offset, &v, 4);
    }
    if (c.offset) {
      DWORD v = 0;
      std::memcpy(&v, main + c.offset, 4);
      v |= 1u << c.bit;
      std::memcpy(main + c.offset, &v, 4);
    }
    // The option flags as the page leaves them after its set-up.
    pSetup->dwOptionFlags = c.disk ? (pSetup->dwOptionFlags | (1u << 1)) : (pSetup->dwOptionFlags & ~(1u << 1));
    HDC hdc = GetDC(Page());
    // The picture is painted directly into the page's device context, since StorageMarker()
    // reports what the last painting decided.
    tab->PaintDevicePicture(hdc);
    ReleaseDC(Page(), hdc);
    EXPECT_EQ(tab->StorageMarker(), c.marker) << c.what;
  }
}

TEST_F(DeviceTabTest, ThePdlBadgeByClass) {
  struct Case {
    BYTE pdl;
    bool bit18;
    bool before;  // a class-0 badge painted before, else a hidden class-9 one
    bool active, visible;
  };
  // The ids 0 and 13 show the badge and 9 hides it. Id 5 leaves it as the painting before left it,
  // which is why it appears with both start states, unless bit 18 is set: then 5 is treated as 0
  // and the badge is shown.
  const Case cases[] = {
      {0, false, false, true, true}, {9, false, true, false, false}, {5, false, true, true, true},
      {5, false, false, false, false}, {5, true, false, true, true}, {13, false, false, true, true},
  };
  for (const Case& c : cases) {
    UsePrinter(nullptr);
    Open();
    PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
    // The state before: a class-0 badge painted, or none.
    pSetup->bPdlId = c.before ? 0 : 9;
    pSetup->sAdminFlags.dwFlags &= ~(1u << 18);
    HDC hdc = GetDC(Page());
    tab->PaintDevicePicture(hdc);
    pSetup->bPdlId = c.pdl;
    if (c.bit18) pSetup->sAdminFlags.dwFlags |= 1u << 18;
    tab->PaintDevicePicture(hdc);
    ReleaseDC(Page(), hdc);
    EXPECT_EQ(tab->BadgeActive(), c.active) << int(c.pdl) << " " << c.bit18 << " " << c.before;
    EXPECT_EQ(IsWindowVisible(GetDlgItem(Page(), zv::uifeat::kDevPdlBadge)) != FALSE, c.visible) << int(c.pdl);
    if (c.bit18) {
      // With bit 18 the painting changes the record itself: the id is set to 0 and not merely read
      // as 0.
      EXPECT_EQ(pSetup->bPdlId, 0);
    }
  }
}

TEST_F(DeviceTabTest, TabOnAFocusedButtonClearsItsFocusFlag) {
  UsePrinter(nullptr);
  Open();
  HWND hButton = GetDlgItem(Page(), zv::uifeat::kDevUser);
  ASSERT_NE(hButton, nullptr);
  EXPECT_FALSE(CControlSetDevice::ButtonFocusFlag(hButton));
  // Sending the message runs the button's own handling without moving the keyboard focus, so the
  // flag can be tested apart from the real focus.
  SendMessageW(hButton, WM_SETFOCUS, 0, 0);
  EXPECT_TRUE(CControlSetDevice::ButtonFocusFlag(hButton));
  SendMessageW(hButton, WM_KEYDOWN, VK_TAB, 0);
  EXPECT_FALSE(CControlSetDevice::ButtonFocusFlag(hButton));
  // The other buttons keep their own flags.
  HWND hAdmin = GetDlgItem(Page(), zv::uifeat::kDevAdmin);
  SendMessageW(hAdmin, WM_SETFOCUS, 0, 0);
  // The Tab key goes to the first button while the second one has its flag set. The second flag
  // must survive, so the flags cannot be one shared variable.
  SendMessageW(hButton, WM_KEYDOWN, VK_TAB, 0);
  EXPECT_TRUE(CControlSetDevice::ButtonFocusFlag(hAdmin));
}

// With an administrator password stored, the Administrator button asks for
// it first: a wrong one gives the warning box and the focus goes back to the
// button; the typed text never reaches the setup record.
TEST_F(DeviceTabTest, TheAdministratorButtonAsksForAStoredPassword) {
  struct Case {
    const char* what;
    const char* stored;  // null: no "Password"; "=clear": an older clear-text value
    std::u16string typed;
    int button;
    size_t boxes;
    bool asked;
    bool opened;  // the administrator settings opened
  };
  const Case cases[] = {
      {"right password", "admin42", u"admin42", IDOK, 0, true, true},
      {"right password, clear-text value", "=admin42", u"admin42", IDOK, 0, true, true},
      {"wrong password", "admin42", u"admin24", IDOK, 1, true, false},
      {"Cancel", "admin42", u"admin42", IDCANCEL, 0, true, false},
      {"no password", nullptr, u"", IDOK, 0, false, true},
  };
  UsePrinter(nullptr);
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The page is opened once for all cases, so the value of the case before has to be removed.
    // The last case needs it to be missing altogether.
    pd->DeletePrinterRegData("Password");
    // The leading "=" belongs to the table and not to the value. It marks a text that is stored as
    // it is, in a 32-byte field filled up with zeros.
    if (c.stored && c.stored[0] == '=') {
      char clear[32] = {};
      std::strcpy(clear, c.stored + 1);
      ASSERT_TRUE(pd->SetPrinterRegData("Password", REG_SZ, clear, 32));
    } else if (c.stored) {
      BYTE stored[32] = {};
      // The other form goes through the driver's own routine, so the stored bytes are whatever the
      // button's check expects.
      ASSERT_TRUE(WriteStoredPassword(stored, 32, c.stored));
      ASSERT_TRUE(pd->SetPrinterRegData("Password", REG_SZ, stored, 32));
    }
    zv::msgbox::Clear();
    bool asked = false, opened = false;
    zvtest::ModalScript script;
    // A std::function, because the step may have to queue itself again. It captures the script by
    // reference, so both have to live until the click on the button has returned.
    std::function<void(HWND)> settings = [&](HWND dlg) {
      // The administrator settings (their tab control); Cancel closes them.
      // The sheet, active again after the password dialog, waits for them.
      if (!GetDlgItem(dlg, 1015)) {
        script.Then(settings);
        return;
      }
      opened = true;
      zv::ui::Click(GetDlgItem(dlg, IDCANCEL));
    };
    if (c.asked) {
      script.Then([&](HWND dlg) {
        // Control 1061 is the password edit, and finding it shows that the dialog is the right
        // one. The click gives it the focus, so that the typed keys go there.
        asked = GetDlgItem(dlg, 1061) != nullptr;
        zv::ui::Click(GetDlgItem(dlg, 1061));
        zv::ui::Type(c.typed);
        zv::ui::Click(GetDlgItem(dlg, c.button));
      });
    }
    // The steps run in the order they were queued, so the password dialog is answered before the
    // one for the settings is expected.
    if (c.opened) script.Then(settings);
    zv::ui::Click(GetDlgItem(Page(), zv::uifeat::kDevAdmin));
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(script.Pending(), 0u);
    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), c.boxes);
    if (c.boxes) {
      // The box type also carries the buttons, so the icon bits are cut out before the comparison.
      EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONWARNING);
    }
    EXPECT_EQ(GetFocus(), GetDlgItem(Page(), zv::uifeat::kDevAdmin));
    // Checks the whole entry field of the record, so even a single leftover character of the typed
    // text is noticed, also after Cancel.
    for (char b : pd->GetPrinterSetup()->szAdminPasswordEntry) ASSERT_EQ(b, 0);
  }
}

TEST_F(DeviceTabTest, PageTemplatesByLanguage) {
  struct Case {
    WORD ui;
    // Whether the setup asks for another page language; it is stored in the byte at 252 of the
    // record. `overrideAfter` is that byte after the template was chosen, since the choice can
    // switch it off.
    bool overrideOn;
    WORD overrideLang;
    UINT templateId;
    BYTE overrideAfter;
  };
  // Language 7 overridden by 17 and 17 overridden by 7 both take template 213, but the first keeps
  // its override while the second loses it. Languages without an override leave the byte at 0.
  const Case cases[] = {
      {9, false, 0, 11100, 0},  {7, true, 17, 213, 1}, {17, true, 7, 213, 0},
      {192, false, 0, 216, 0},  {13, false, 0, 217, 0}, {1, false, 0, 217, 0},
  };
  for (const Case& c : cases) {
    UsePrinter(nullptr);
    pd->wLanguage = c.ui;
    PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
    reinterpret_cast<BYTE*>(pSetup)[252] = c.overrideOn ? 1 : 0;
    pSetup->dwUserLangID = c.overrideLang;
    sets = std::make_unique<CMainControlSets>(nullptr);
    sets->SetPrinterData(pd.get());
    // No window is needed: the template is chosen from the language and the setup alone. The tab
    // lives in the loop body and is gone before the next pass replaces the control sets.
    CControlSetDevice t;
    t.SetUIManager(sets.get());
    EXPECT_EQ(t.SelectPageTemplate(), c.templateId) << c.ui;
    EXPECT_EQ(reinterpret_cast<BYTE*>(pSetup)[252], c.overrideAfter) << c.ui;
  }
}

// The host calls the tab through the interface's table: the tab's answers
// sit in the interface's entries (the destructor takes entries 0 and 1).
TEST(DeviceTabSlots, TheOverridesSitInTheInterfacesEntries) {
  // The numbers are part of the agreement with the host. Adding, removing or moving a virtual
  // method in the interface shifts them and makes the host call the wrong method, so a failure
  // here means the interface changed.
  EXPECT_EQ((ZV_SLOT_OF(CControlSetDevice, GetTabId)).entry, 4u);
  EXPECT_EQ((ZV_SLOT_OF(CControlSetDevice, GetPrivateDataId)).entry, 5u);
  EXPECT_EQ((ZV_SLOT_OF(CControlSetDevice, Activate)).entry, 17u);
  EXPECT_EQ((ZV_SLOT_OF(CControlSetDevice, DeActivate)).entry, 18u);
  EXPECT_EQ((ZV_SLOT_OF(CControlSetDevice, IsChanged)).entry, 19u);
  EXPECT_EQ((ZV_SLOT_OF(CControlSetDevice, OnApply)).entry, 30u);
  EXPECT_EQ((ZV_SLOT_OF(CControlSetDevice, GetSettingNodes)).entry, 34u);
  // Deleting through the interface runs the tab's destructor.
  CApiControlSet* p = new CControlSetDevice();
  delete p;
}

TEST_F(DeviceTabTest, TheCollectionMakesTheTabForTheDeviceSheet) {
  const MainTabEntry* e = FindMainTab(15);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->dwSheets, kSheetDevice);
  EXPECT_EQ(e->dwHelpContext, 199u);
  ASSERT_NE(e->pfnCreate, nullptr);
  // The table entry found by id 15 has to create a tab that itself answers 15; otherwise a page
  // looked up by its id would show another tab.
  std::unique_ptr<CApiControlSet> t(e->pfnCreate(nullptr));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetTabId(), 15u);
  EXPECT_EQ(t->GetPrivateDataId(), 0u);
  EXPECT_EQ(t->GetSettingNodes(), nullptr);
}

TEST_F(DeviceTabTest, TheUniversalDriverPutsTheMemoryRowInTheAutoConfigurationButtonsPlace) {
  // The ordinary driver runs first as the control case, where nothing moves, and then the
  // universal driver with the same model.
  for (const bool bUniversal : {false, true}) {
    UsePrinter(nullptr, bUniversal ? u"Morvade ZV Universal" : kDriver);
    TakeUniversalDriverFlagFromName(pd.get());
    sets = std::make_unique<CMainControlSets>(nullptr);
    sets->SetPrinterData(pd.get());
    tab = std::make_unique<CControlSetDevice>();
    tab->SetUIManager(sets.get());
    if (!hSheet)
      hSheet = CreateWindowExW(WS_EX_CONTROLPARENT, u"Static", u"Sheet", WS_POPUP | WS_VISIBLE, 10, 10, 520, 520,
                               nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(tab->Show(hSheet));
    RECT button{}, edit{}, ram{};
    // The positions are taken after Show() and before Activate(), because the row is moved while
    // the page is being activated.
    ASSERT_TRUE(tab->GetControlRect(Page(), zv::uifeat::kDevAutoConfig, &button));
    ASSERT_TRUE(tab->GetControlRect(Page(), zv::uifeat::kDevMemoryEdit, &edit));
    ASSERT_TRUE(tab->GetControlRect(Page(), zv::uifeat::kDevRamEdit, &ram));
    ASSERT_TRUE(tab->Activate(0));
    RECT editAfter{}, ramAfter{};
    ASSERT_TRUE(tab->GetControlRect(Page(), zv::uifeat::kDevMemoryEdit, &editAfter));
    ASSERT_TRUE(tab->GetControlRect(Page(), zv::uifeat::kDevRamEdit, &ramAfter));
    HWND hButton = GetDlgItem(Page(), zv::uifeat::kDevAutoConfig);
    EXPECT_EQ(IsWindowVisible(hButton) != FALSE, !bUniversal);
    EXPECT_EQ(IsWindowEnabled(hButton) != FALSE, !bUniversal);
    // The shift is the distance from the memory edit up to the button. With the button at 200 and
    // the edit at 230, for instance, it is -30, and the RAM-disk edit has to move by the same
    // amount.
    const LONG dy = bUniversal ? button.top - edit.top : 0;
    EXPECT_EQ(editAfter.top, edit.top + dy) << bUniversal;
    EXPECT_EQ(ramAfter.top, ram.top + dy) << bUniversal;
    // The edit is moved and not resized, so its width has to stay.
    EXPECT_EQ(editAfter.right - editAfter.left, edit.right - edit.left);
    // The middle of the button counts as inside even when the button is hidden, while its right
    // border already counts as outside.
    const POINT inside{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    EXPECT_TRUE(tab->IsPointInControl(Page(), inside, zv::uifeat::kDevAutoConfig));
    EXPECT_FALSE(tab->IsPointInControl(Page(), POINT{button.right, button.top}, zv::uifeat::kDevAutoConfig));
    // The page is released before the next pass makes new printer data and control sets.
    tab.reset();
  }
}

TEST_F(DeviceTabTest, ClientSettingsTestsOnTheLocalPrinter) {
  // The printer is not a client's: only the tests that allow a local
  // printer can pass.
  struct Case {
    const char* what;
    DWORD adminFlags;
    // The numbers in the field names are byte offsets in the setup record, where the loop writes
    // the values.
    BYTE b20, b21, b1020, b1021, pdl;
    bool jobAccounting, userLogin;
  };
  const Case cases[] = {
      {"nothing on", 0, 0, 0, 0, 0, 0, false, false},
      {"job accounting on, model without code 17", 1u << 2, 1, 0, 0, 0, 0, false, false},
      {"user login on", 0, 0, 0, 1, 0, 0, false, false},
      {"user login with a switch that excludes it", 0, 0, 0, 1, 1, 0, false, false},
  };
  for (const Case& c : cases) {
    UsePrinter(nullptr);
    Open();
    PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
    BYTE* p = reinterpret_cast<BYTE*>(pSetup);
    // The record is changed after the page has opened, since the tests for a client read the live
    // record at each call.
    pSetup->sAdminFlags.dwFlags = c.adminFlags;
    p[20] = c.b20;
    p[21] = c.b21;
    p[1020] = c.b1020;
    p[1021] = c.b1021;
    // The byte next to the two of the case is cleared, so that it cannot influence the answer.
    p[1022] = 0;
    pSetup->bPdlId = c.pdl;
    EXPECT_EQ(tab->IsClientJobAccounting(), c.jobAccounting) << c.what;
    EXPECT_EQ(tab->IsClientUserLogin(), c.userLogin) << c.what;
    EXPECT_FALSE(tab->IsClientPrintManagement()) << c.what;
    EXPECT_FALSE(tab->IsClientJobEmail()) << c.what;
  }
}

// A printer whose model keeps the code on the computer (code class 17)
// with job accounting by a fixed code: the administrator button opens the
// client settings, not the administrator dialog.
TEST_F(DeviceTabTest, TheAdministratorButtonOpensTheClientSettingsWhereTheyApply) {
  UsePrinter(nullptr);
  BYTE* h = reinterpret_cast<BYTE*>(pd->GetModelHeader());
  DWORD w202 = 0;
  std::memcpy(&w202, h + 202, 4);
  // The code class takes the eight bits from bit 7 on. Class 17 becomes 0x880, and together with
  // bit 0 the word gets 0x881; its remaining bits keep their value.
  w202 = (w202 & ~(0xFFu << 7)) | (17u << 7) | 1u;
  std::memcpy(h + 202, &w202, 4);
  Open();
  PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  // Bit 2 switches job accounting on. The two bytes after it choose the fixed code in place of a
  // code list, the combination this test needs.
  pSetup->sAdminFlags.dwFlags = 1u << 2;
  pSetup->sAdminFlags.bFixedCode = 1;
  pSetup->sAdminFlags.bCodeList = 0;
  std::memcpy(pSetup->sAdminFlags.szManageCode, "1234567", 8);
  pSetup->bPdlId = 0;
  // The condition for the client settings is checked by itself first. If the record were set up
  // wrongly, the test would stop here and not at an unexpected dialog.
  ASSERT_TRUE(tab->IsClientJobAccounting());
  bool bClientDialog = false;
  zvtest::ModalScript script;
  script.Then([&](HWND dlg) {
    // The two dialogs are told apart by their controls: 5128 belongs to the client settings, and
    // 1015 is the tab control of the administrator settings, which must be missing.
    bClientDialog = GetDlgItem(dlg, 5128) != nullptr && GetDlgItem(dlg, 1015) == nullptr;
    zv::ui::Click(GetDlgItem(dlg, IDCANCEL));
  });
  EXPECT_FALSE(tab->RunAdminDialog()) << "cancelled";
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_TRUE(bClientDialog);
}

TEST_F(DeviceTabTest, WhileActiveTheSheetWindowAsksTheDeviceTabsHelp) {
  UsePrinter(nullptr);
  sets = std::make_unique<CMainControlSets>(nullptr);
  sets->SetPrinterData(pd.get());
  sets->SetUIManager(&manager);
  // This test needs two windows, a frame and a host page inside it, because the tab hooks into the
  // parent of the active page. The fixture's single sheet window has no such parent.
  HWND hFrame = CreateWindowExW(WS_EX_CONTROLPARENT, u"Static", u"Frame", WS_POPUP | WS_VISIBLE, 10, 10, 520, 520,
                                nullptr, nullptr, nullptr, nullptr);
  HWND hHost = CreateWindowExW(WS_EX_CONTROLPARENT, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 500, 500, hFrame,
                               nullptr, nullptr, nullptr);
  tab = std::make_unique<CControlSetDevice>();
  tab->SetUIManager(sets.get());
  ASSERT_TRUE(tab->Show(hHost));
  // The manager's sheet window is the parent of its active page.
  manager.hActivePage = hHost;
  ASSERT_TRUE(tab->Activate(0));
  ASSERT_TRUE(tab->InitResourceInstance());
  zv::ui::ClearCallLog();
  HWND hClick = GetDlgItem(Page(), zv::uifeat::kDevUser);
  // The message goes to the frame and not to the page, with the clicked control in its first
  // parameter. An answer from the tab therefore shows that it listens on the frame.
  SendMessageW(hFrame, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hClick), 0);
  std::vector<zv::ui::LoggedCall> log = zv::ui::ReadCallLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].name, "CallSmallHelp");
  // 199 is the tab's help context, the same number the collection's entry for this tab carries.
  EXPECT_NE(log[0].args.find(", 199, "), std::string::npos) << log[0].args;
  // Left, the sheet window answers on its own again.
  ASSERT_TRUE(tab->DeActivate(0));
  zv::ui::ClearCallLog();
  SendMessageW(hFrame, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hClick), 0);
  EXPECT_TRUE(zv::ui::ReadCallLog().empty());
  // The page goes before its windows, and the manager's page is cleared before the frame is
  // destroyed, so no later step finds a handle to a dead window.
  tab.reset();
  manager.hActivePage = nullptr;
  DestroyWindow(hFrame);
}

// ---- Bin reassignment ------------------------------------------------------------

TEST_F(DeviceTabTest, BinReassignmentStoresTheSettingsObjectsValue) {
  UsePrinter(nullptr);
  PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  pSetup->dwInstalledOptions = 1u << kFeeder;  // the feeder's trays are installed
  // Bit 8 says that a reassignment list is stored. It is cleared and the stored value deleted, so
  // that the dialog starts without any reassignment.
  pSetup->dwOptionFlags &= ~(1u << 8);
  pd->DeletePrinterRegData("BinReassign");
  // The dialog object is used without a window: LoadRows() and StoreRows() carry the whole rule,
  // and the window merely edits the rows between them.
  CBinReassignDlg dlg(pd.get());
  ASSERT_TRUE(dlg.LoadRows());
  ASSERT_GE(dlg.Rows().size(), 2u);
  std::vector<CBinReassignDlg::Row>& rows = dlg.MutableRows();
  // Without a stored list each source is assigned to itself.
  for (const auto& r : rows) EXPECT_EQ(r.wAssigned, r.wOwnId);
  // Two sources swap their ids: stored, flag on.
  std::swap(rows[0].wAssigned, rows[1].wAssigned);
  ASSERT_TRUE(dlg.StoreRows());
  EXPECT_EQ(pSetup->dwOptionFlags & (1u << 8), 1u << 8);
  std::vector<BYTE> stored(64);
  DWORD cb = static_cast<DWORD>(stored.size());
  ASSERT_TRUE(pd->GetPrinterRegData("BinReassign", stored.data(), &cb));
  // The stored list has four bytes per source, a word with the position and a word with the
  // assigned id. All sources are stored and not just the two that changed.
  ASSERT_EQ(cb, 4 * rows.size());
  WORD w[2];
  std::memcpy(w, stored.data(), 4);
  EXPECT_EQ(w[0], rows[0].wPosition);
  EXPECT_EQ(w[1], rows[1].wOwnId);
  // The same list through the settings object's rule: accepted.
  {
    // The settings object expects the same entries with their number as a DWORD in front, while
    // the registry value leaves it out and gives it through its size. The record is therefore four
    // bytes longer.
    std::vector<BYTE> record(4 + cb);
    const DWORD n = cb / 4;
    std::memcpy(record.data(), &n, 4);
    std::memcpy(record.data() + 4, stored.data(), cb);
    CDriverControl dc;
    EXPECT_TRUE(dc.CheckBinReassignList(record.data()));
  }
  // The reassignment reads back, and the printer data answers with it.
  CBinReassignDlg again(pd.get());
  ASSERT_TRUE(again.LoadRows());
  EXPECT_EQ(again.Rows()[0].wAssigned, rows[1].wOwnId);
  // The question goes the other way round: which source now answers to the second source's id.
  // After the swap that is the first one.
  EXPECT_EQ(pd->GetReassignedSource(rows[1].wOwnId), static_cast<INT>(rows[0].wOwnId));
  // One id for two sources is refused and changes nothing.
  rows[1].wAssigned = rows[0].wAssigned;
  EXPECT_FALSE(dlg.StoreRows());
  cb = static_cast<DWORD>(stored.size());
  ASSERT_TRUE(pd->GetPrinterRegData("BinReassign", stored.data(), &cb));
  // Byte 4 is the start of the second entry, which must still carry the id from the accepted swap.
  std::memcpy(w, stored.data() + 4, 4);
  EXPECT_EQ(w[1], rows[0].wOwnId) << "the stored choice stays";
  // Every source on its own id again: value and flag go.
  for (auto& r : rows) r.wAssigned = r.wOwnId;
  ASSERT_TRUE(dlg.StoreRows());
  EXPECT_EQ(pSetup->dwOptionFlags & (1u << 8), 0u);
  cb = static_cast<DWORD>(stored.size());
  EXPECT_FALSE(pd->GetPrinterRegData("BinReassign", stored.data(), &cb)) << "the value is gone";
}

// The reassignment both ways against the settings object: the list
// SetBinReassignList stores for a choice is byte for byte the one the dialog
// stores for it, with the same setup flag; the list the dialog stored is the
// one GetBinReassignList answers, and a list the setter stored is the one
// the dialog shows.
TEST_F(DeviceTabTest, BinReassignmentBothWaysWithTheSettingsObject) {
  UsePrinter(nullptr);
  PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  pSetup->dwInstalledOptions = 1u << kFeeder;
  pSetup->dwOptionFlags &= ~(1u << 8);
  pd->DeletePrinterRegData("BinReassign");
  HANDLE hPrinter = nullptr;
  // Full access is asked for because the settings object later writes the printer's data through
  // this handle.
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(kPrinter, &hPrinter, &defaults));
  // The record from before the dialog is kept, so the setter can later start from exactly the same
  // state.
  const PRINTER_SETUP start = *pSetup;
  // Returns the stored list or an empty vector if there is none. 256 bytes have room for 64
  // sources.
  auto stored = [&]() {
    std::vector<BYTE> v(256);
    DWORD cb = static_cast<DWORD>(v.size());
    if (!pd->GetPrinterRegData("BinReassign", v.data(), &cb)) return std::vector<BYTE>{};
    v.resize(cb);
    return v;
  };
  // The choice: the first source takes the second's bin and the second the
  // first's.
  CBinReassignDlg dlg(pd.get());
  ASSERT_TRUE(dlg.LoadRows());
  // A copy and not a reference, since the rows of the dialog are changed right below and the own
  // ids are compared at the end.
  const std::vector<CBinReassignDlg::Row> own = dlg.Rows();
  ASSERT_GE(own.size(), 2u);
  std::vector<CBinReassignDlg::Row>& rows = dlg.MutableRows();
  std::swap(rows[0].wAssigned, rows[1].wAssigned);
  ASSERT_TRUE(dlg.StoreRows());
  const std::vector<BYTE> byDialog = stored();
  ASSERT_EQ(byDialog.size(), 4 * rows.size());
  const DWORD dialogFlags = pSetup->dwOptionFlags;

  // The settings object reads the dialog's list.
  {
    Reference ref(*pSetup);
    DriverControlTestAccess::Attach(ref.dc, hPrinter, "Device Tab Printer");
    // The caller states the capacity in the first DWORD and gets the actual number back in the
    // same place. For 32 entries the record needs 4 + 128 bytes.
    std::vector<BYTE> record(4 + 4 * 32, 0);
    const DWORD capacity = 32;
    std::memcpy(record.data(), &capacity, 4);
    ASSERT_TRUE(ref.dc.GetBinReassignList(record.data()));
    DWORD n = 0;
    std::memcpy(&n, record.data(), 4);
    ASSERT_EQ(n, rows.size());
    EXPECT_EQ(std::vector<BYTE>(record.begin() + 4, record.begin() + 4 + 4 * n), byDialog);
  }

  // The setter stores the same choice from the start: the same bytes.
  pd->DeletePrinterRegData("BinReassign");
  *pSetup = start;
  ASSERT_TRUE(stored().empty());
  {
    Reference ref(*pSetup);
    DriverControlTestAccess::Attach(ref.dc, hPrinter, "Device Tab Printer");
    std::vector<BYTE> record(4 + 4 * rows.size());
    const DWORD n = static_cast<DWORD>(rows.size());
    std::memcpy(record.data(), &n, 4);
    for (size_t i = 0; i < rows.size(); ++i) {
      // An entry consists of the source's position and the id assigned to it, in the layout
      // StoreRows() writes.
      const WORD entry[2] = {rows[i].wPosition, rows[i].wAssigned};
      std::memcpy(record.data() + 4 + 4 * i, entry, 4);
    }
    ASSERT_TRUE(ref.dc.SetBinReassignList(record.data()));
    // The setter only holds the list ready in the object. It reaches the registry with this call,
    // so reading it back before would still find nothing.
    ASSERT_TRUE(ref.dc.CommitPendingRegData(hPrinter));
    EXPECT_EQ(stored(), byDialog);
    EXPECT_EQ(ref.setup.dwOptionFlags, dialogFlags);
    *pSetup = ref.setup;
  }
  // The dialog shows the setter's choice.
  CBinReassignDlg again(pd.get());
  ASSERT_TRUE(again.LoadRows());
  ASSERT_EQ(again.Rows().size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(again.Rows()[i].wAssigned, rows[i].wAssigned) << i;
    // The own ids come from the model and must not be touched by the reassignment, which changes
    // just the assigned ones.
    EXPECT_EQ(again.Rows()[i].wOwnId, own[i].wOwnId) << i;
  }
  ClosePrinter(hPrinter);
}

// The dialog itself: shown over the page from button 1340, the first two
// sources' lists swapped by the test and OK pressed. The test acts from a
// message posted before the dialog's loop starts.
struct DialogDriver {
  // The window procedure has no object to refer to, so the action is a static member. One action
  // can be waiting at a time.
  static inline std::function<void()> action;
  static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_APP && action) {
      // The action is moved out and cleared before it runs. It pumps messages itself, and a second
      // WM_APP arriving then must not start it again.
      auto a = std::move(action);
      action = nullptr;
      a();
      return 0;
    }
    return DefWindowProcW(h, m, w, l);
  }
  HWND hWnd = nullptr;
  DialogDriver() {
    // A window class can be registered once per process under a name, so later drivers reuse the
    // first registration.
    static const bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = &Proc;
      wc.lpszClassName = u"ZvDeviceDialogDriver";
      return RegisterClassExW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    hWnd = CreateWindowExW(0, u"ZvDeviceDialogDriver", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  }
  ~DialogDriver() { DestroyWindow(hWnd); }
};

TEST_F(DeviceTabTest, TheBinReassignmentDialogFromItsButton) {
  UsePrinter(nullptr);
  PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  pSetup->dwInstalledOptions = 1u << kFeeder;
  pSetup->dwOptionFlags &= ~(1u << 8);
  pd->DeletePrinterRegData("BinReassign");
  Open();
  DialogDriver driver;
  bool acted = false;
  // The action runs while RunBinReassignDialog() is on the stack, so the local variables it
  // captures by reference are still alive.
  DialogDriver::action = [&] {
    zv::ui::PumpUntilIdle();
    // The dialog is found by its caption, because the call that opened it has not returned and
    // gives the test no handle.
    HWND hDlg = zv::ui::FindByCaption(u"Output Bin Reassignment");
    ASSERT_NE(hDlg, nullptr);
    acted = true;
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (zv::ui::SnapshotPixels(hDlg, false, &pixels, &w, &h)) {
      const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4,
                                     reinterpret_cast<const uint8_t*>(pixels.data())};
      const std::filesystem::path file = std::filesystem::path(ZV_DEVICE_SNAPSHOT_DIR) / "device-bin-reassign.png";
      std::filesystem::create_directories(file.parent_path());
      EXPECT_TRUE(zv::ui::WriteSnapshotPng(file, view));
    }
    const LRESULT a = SendDlgItemMessageW(hDlg, CBinReassignDlg::kFirstList, CB_GETCURSEL, 0, 0);
    const LRESULT b = SendDlgItemMessageW(hDlg, CBinReassignDlg::kFirstList + 1, CB_GETCURSEL, 0, 0);
    // The two selections are exchanged. CB_SETCURSEL sends no notification to the dialog, so the
    // dialog has to read the lists when OK is pressed.
    SendDlgItemMessageW(hDlg, CBinReassignDlg::kFirstList, CB_SETCURSEL, static_cast<WPARAM>(b), 0);
    SendDlgItemMessageW(hDlg, CBinReassignDlg::kFirstList + 1, CB_SETCURSEL, static_cast<WPARAM>(a), 0);
    // The unused rows are hidden.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(hDlg, CBinReassignDlg::kFirstList + CBinReassignDlg::kRows - 1)));
    SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  };
  // The message waits in this thread's queue until the dialog's own loop runs and delivers it to
  // the driver window. Posted after the next call it would come too late, as that call returns
  // when the dialog is closed.
  PostMessageW(driver.hWnd, WM_APP, 0, 0);
  EXPECT_TRUE(tab->RunBinReassignDialog());
  EXPECT_TRUE(acted);
  EXPECT_EQ(pSetup->dwOptionFlags & (1u << 8), 1u << 8);
  BYTE stored[64] = {};
  DWORD cb = sizeof(stored);
  EXPECT_TRUE(pd->GetPrinterRegData("BinReassign", stored, &cb));
  // At least two sources with four bytes each must have been stored.
  EXPECT_GE(cb, 8u);
}

// ---- Snapshots -----------------------------------------------------------------

TEST_F(DeviceTabTest, Snapshots) {
  // With the drawer's picture, a feeder and the RAM disk installed.
  UsePrinter(u"VQ3M84RE.DLL");
  pd->GetPrinterSetup()->dwInstalledOptions = 0;
  pd->GetPrinterSetup()->dwInstalledMemory = 1024;
  pd->GetPrinterSetup()->dwRamDiskSize = 128;
  Open();
  // The options are switched through the page, so the picture is drawn again with them before the
  // snapshot is taken.
  ASSERT_TRUE(tab->SetOptionState(tab->OptionItem(kFeeder), 2, 1));
  ASSERT_TRUE(tab->SetOptionState(tab->OptionItem(kRamDisk), 2, 1));
  EXPECT_EQ(tab->OptionState(kRamDisk), 2);
  InvalidateRect(Page(), nullptr, TRUE);
  Snapshot("device-3d");
  const RECT rc = tab->PictureArea();
  // The stand-in paints the first colour (0xC19762, blue C1, green 97, red
  // 62) outside the middle of the picture.
  EXPECT_EQ(PixelAt(rc.left + 2, rc.bottom - 3), 0x6297C1u);

  // Without 3-D: the tab's own picture on black.
  SetShared(u"Show3D", 0);
  UsePrinter(nullptr);
  pd->GetPrinterSetup()->dwInstalledOptions = (1u << kFeeder) | (1u << kDuplexUnit);
  Open();
  InvalidateRect(Page(), nullptr, TRUE);
  Snapshot("device-no3d");
  const RECT area = tab->PictureArea();
  EXPECT_EQ(PixelAt(area.left + 1, area.top + 1), 0u) << "black around the picture";
  // A point in the middle and a third of the way down lies on the device, while the corner checked
  // before it shows the background.
  EXPECT_NE(PixelAt((area.left + area.right) / 2, area.top + (area.bottom - area.top) / 3), 0u) << "the body";
}

// ---- With the 3-D device view library --------------------------------------------

// With "RX3D_DLL" 1 the tab binds the library built from Utility/view3d and
// shows its drawing of the driver package's model file for the model's
// device class 1 and family 30: the first picture colour around a shaded
// device; installing the feeder draws the device again.
TEST_F(DeviceTabTest, WithRx3dDllTheLibraryDrawsTheDeviceAndItsOptions) {
  // The library draws from data files in the driver folder. They are copied there by the test, the
  // model's file under the name that belongs to this class and family.
  const std::filesystem::path model = zv::fs::ToHostPath(zvtest::DriverFolderFile(u"VQ313010.dat"));
  for (const auto& [from, to] : {std::pair{"VQ313010.dat", model},
                                 {"Jt3DEX.dat", zv::fs::ToHostPath(zvtest::DriverFolderFile(u"Jt3DEX.dat"))}}) {
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(ZV_VIEW3D_DATA_DIR) / from, to,
                               std::filesystem::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << from;
  }
  // Has to be set before Open(), because the page chooses the library it binds when it is built.
  SetShared(u"RX3D_DLL", 1);
  UsePrinter(u"VQ3D84RE.DLL");
  pd->GetPrinterSetup()->dwInstalledOptions = 0;
  Open();
  ASSERT_TRUE(tab->Is3DActive());
  ASSERT_NE(tab->Picture(), nullptr);
  const std::vector<uint32_t> bare = uifeattest::StreamPixels(tab->Picture(), tab->PictureSize());
  const RECT rc = tab->PictureArea();
  // There is one pixel for each point of the page's area, so the picture was made in the right
  // size and is not scaled.
  ASSERT_EQ(bare.size(), static_cast<size_t>((rc.right - rc.left) * (rc.bottom - rc.top)));
  constexpr uint32_t kBackground = 0x6297C1u;  // the first colour, 0xC19762
  EXPECT_EQ(bare.front(), kBackground);
  // Counts the pixels that are not background. More than a tenth of the area has to be covered,
  // and there must be more than six colours, which a flat filled shape would not have.
  const auto device = std::count_if(bare.begin(), bare.end(), [](uint32_t c) { return c != kBackground; });
  EXPECT_GT(device, static_cast<std::ptrdiff_t>(bare.size() / 10)) << "the device is drawn";
  EXPECT_GT(std::set<uint32_t>(bare.begin(), bare.end()).size(), 6u) << "shaded, not flat";
  InvalidateRect(Page(), nullptr, TRUE);
  Snapshot("device-real-3d");
  EXPECT_EQ(PixelAt(rc.left + 2, rc.bottom - 3), kBackground) << "the picture is on the page";

  // Installing the feeder draws the picture again with the feeder's bits
  // (0x20 and 0x1000 on this model): the model's own file (the package
  // data's "VQ313010.dat") has the feeder below the body for 0x1000, so the
  // new picture shows it; removing it again gives back the first picture.
  const DWORD before = tab->PictureOptions();
  ASSERT_TRUE(tab->SetOptionState(tab->OptionItem(kFeeder), 2, 1));
  // The feeder adds the two bits 0x20 and 0x1000, together 0x1020, and leaves the other bits of
  // the options word alone.
  EXPECT_EQ(tab->PictureOptions(), before | 0x1020u);
  ASSERT_NE(tab->Picture(), nullptr);
  const std::vector<uint32_t> feeder = uifeattest::StreamPixels(tab->Picture(), tab->PictureSize());
  ASSERT_EQ(feeder.size(), bare.size());
  // Counts the pixels in which at least one colour channel differs by more than 24; smaller
  // differences of shading are let through. It walks along the first picture, so the other one
  // must have the same size.
  auto differing = [&](const std::vector<uint32_t>& other) {
    size_t n = 0;
    for (size_t i = 0; i < bare.size(); ++i)
      for (int s = 0; s < 24; s += 8)
        if (std::abs(static_cast<int>((bare[i] >> s) & 0xFF) - static_cast<int>((other[i] >> s) & 0xFF)) > 24) {
          ++n;
          // One channel is enough. Leaving the inner loop here keeps a pixel from being counted up
          // to three times.
          break;
        }
    return n;
  };
  // The new feeder has to change more than two percent of the picture. After its removal less than
  // one pixel in a thousand may differ from the first picture.
  EXPECT_GT(differing(feeder), bare.size() / 50) << "the feeder is drawn";
  InvalidateRect(Page(), nullptr, TRUE);
  Snapshot("device-real-3d-feeder");
  ASSERT_TRUE(tab->SetOptionState(tab->OptionItem(kFeeder), zv::devopts::kActionUncheck, 1));
  EXPECT_EQ(tab->PictureOptions(), before);
  ASSERT_NE(tab->Picture(), nullptr);
  EXPECT_LT(differing(uifeattest::StreamPixels(tab->Picture(), tab->PictureSize())), bare.size() / 1000)
      << "without the feeder: the first picture";
  // The page is closed before the model file is deleted, and the file is deleted so that later
  // tests do not find it in the driver folder.
  tab.reset();
  std::filesystem::remove(model);
}

// ---- The auto-configuration dialog ---------------------------------------------

TEST(AutoConfigDialogText, AFailedRunIsExplainedByTheToolsResults) {
  using O = AutoConfigDlg::Outcome;
  // The inputs are what the tool left behind: whether there was a status and a model name at all,
  // and what they were. An empty model name and a missing one are kept apart by hasModel.
  struct Case {
    bool hasStatus;
    BYTE status;
    bool hasModel;
    const char* model;
    O expected;
  };
  // The status is looked at first: 0xFF means unfinished, with or without a model. Then an absent
  // status or an empty model counts as no answer. A model that does not fit the driver's name is
  // another model, and "M2130" alone does fit, so its run failed for some later reason.
  const Case cases[] = {
      {true, 0xFF, true, "ZV-M2130", O::kUnfinished},  // the tool was still at work
      {true, 0xFF, false, "", O::kUnfinished},
      {false, 0, false, "", O::kNoAnswer},  // the tool left nothing
      {true, 0, true, "", O::kNoAnswer},    // the device did not answer
      {true, 0, true, "ZZ-9", O::kOtherModel},
      {true, 0, true, "A4-ZZ-9", O::kOtherModel},
      {true, 0, true, "A4-ZV-M2130", O::kFailed},  // the engine drops the prefix
      {true, 0, true, "ZV-M2130", O::kFailed},     // the driver's model: failed later
      {true, 0, true, "M2130", O::kFailed},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AutoConfigDlg::ExplainFailure(c.hasStatus, c.status, c.hasModel, c.model, "Morvade ZV-M2130"),
              c.expected)
        << c.model << " status " << int(c.status);
}

// The Device tab's Auto Configuration button on a printer whose Standard
// TCP/IP port leads to snmpd playing the device; the configuration tool and
// the SNMP library sit in the driver's folder.
class DeviceAutoConfigTest : public DeviceTabTest {
 protected:
  static constexpr char16_t kPort[] = u"IP_127.0.0.1";
  static constexpr char kCommunity[] = "device-ro";
  // The key ends with the name of the port, so it has to be changed together with kPort.
  static constexpr char16_t kMonitorKey[] =
      u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\IP_127.0.0.1";

  void SetUp() override {
    // The base class clears the registry trees first; the port is added afterwards and taken away
    // again in TearDown().
    DeviceTabTest::SetUp();
    ASSERT_TRUE(zv::spooler::AddPort(kPort, u"Standard TCP/IP Port", u"Standard TCP/IP Port"));
  }
  void TearDown() override {
    // The test points hold functions that refer to local variables of RunAutoConfiguration(). They
    // are removed here too, in case a test ended before that function could do it.
    zv::testpoint::SetForTests(AutoConfigDlg::kRunStartedPoint, {});
    zv::testpoint::SetForTests(AutoConfigDlg::kRunEndedPoint, {});
    zv::msgbox::Clear();
    DeviceTabTest::TearDown();
    // The printer is deleted before its port, since it prints to that port, and after the base
    // class has closed the page that uses the printer.
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    zv::spooler::DeletePort(kPort);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kMonitorKey);
  }
  // The printer on the agent's address with the community in its SNMP
  // setting; the setup record holds no option and 256 MB.
  void UseAgent(const zvtest::SnmpdServer& agent) {
    // UsePrinter() registers the driver with a new file list, so the tool and the discovery
    // library are installed after it.
    UsePrinter(nullptr, kDriver, kPort);
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(kDriver, {ZV_CONFIG_TOOL_PATH, ZV_VQDISCOVER_PATH}));
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kMonitorKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    // The address of the running agent is written into the port's key, so the tool finds the agent
    // just as it would find a real device on that port.
    const std::u16string address = zv::Utf8ToUtf16(agent.Address());
    ASSERT_EQ(RegSetValueExW(h, u"IPAddress", 0, REG_SZ, reinterpret_cast<const BYTE*>(address.c_str()),
                             static_cast<DWORD>((address.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
    RegCloseKey(h);
    // The setting keeps the community in enciphered form, so the test stores it that way and the
    // driver's reading side is exercised too.
    const std::u16string secret = snmptest::Enciphered(zv::Utf8ToUtf16(kCommunity));
    snmptest::StoreSetting(*pd, u"<SNMPVersion>v1v2c</SNMPVersion><ReadCommunity>" + secret +
                                    u"</ReadCommunity><WriteCommunity>" + secret + u"</WriteCommunity>");
    PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
    // The record starts without the units and with less memory than the device reports, so a
    // successful run has something to change.
    pSetup->dwInstalledOptions = 0;
    pSetup->dwOptionFlags &= ~0x7u;
    pSetup->dwInstalledMemory = 256;
  }
  // The device: a duplex unit (paper path 3 of type 4), a hard disk
  // (storage medium 4) and 1 GB of memory (in KB).
  static std::vector<zvtest::SnmpdServer::Answer> Device(const std::string& model) {
    // The memory is reported in KB: 1048576 / 1024 is 1024, the number of MB expected in the setup
    // record and in the memory edit. A test for a foreign or silent device changes just the model
    // name.
    return {{zv::snmp::kModelName, "octet_str", model},
            {zv::snmp::kMediaPath2Type, "integer", "3"},
            {zv::snmp::kMediaPath3Type, "integer", "4"},
            {zv::snmp::kStorageKind, "integer", "7"},
            {zv::snmp::kStorageMedium, "integer", "4"},
            {zv::snmp::kStorageState, "integer", "0"},
            {zv::snmp::kMemorySize, "integer", "1048576"}};
  }

  // What the dialog showed while its worker was held before the engine,
  // and after the worker's completion message.
  struct Seen {
    // Several start values are the opposite of what a good run shows, such as marqueeAfter true
    // and closeEnabledAfter false. If the dialog step never ran, the expectations fail and do not
    // pass by accident.
    bool shown = false;
    std::u16string runningText, doneText;
    bool marqueeRunning = false, marqueeAfter = true;
    bool closeEnabledWhileRunning = true, closeEnabledAfter = false;
    bool openAfterEscape = false;
  };
  // Presses Auto Configuration as a user does and closes the dialog with
  // its button once the run has ended; snapshots under the names given.
  Seen PressAutoConfiguration(const char* runningPng = nullptr, const char* donePng = nullptr) {
    return RunAutoConfiguration([this] { zv::ui::Click(GetDlgItem(Page(), zv::uifeat::kDevAutoConfig)); },
                                runningPng, donePng);
  }
  // The same with any way of starting it; a dialog that does not open
  // leaves `shown` false.
  Seen RunAutoConfiguration(const std::function<void()>& start, const char* runningPng = nullptr,
                            const char* donePng = nullptr) {
    // Three events keep the worker and the dialog step in line: the worker reports that it has
    // started and waits, the step looks at the running dialog and lets it go on, and the end is
    // reported back. Without this the run could be over before anything was looked at.
    Seen seen;
    // Manual-reset events stay set, so it does not matter whether the waiting side arrives before
    // or after the other one has set them.
    HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    zv::testpoint::SetForTests(AutoConfigDlg::kRunStartedPoint, [&] {
      SetEvent(started);
      WaitForSingleObject(go, INFINITE);
    });
    zv::testpoint::SetForTests(AutoConfigDlg::kRunEndedPoint, [&] { SetEvent(ended); });
    // The tool's own waiting box stays up until the engine takes it down.
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers({zv::msgbox::kStayOpen});
    zvtest::ModalScript script;
    script.Then([&](HWND hDlg) {
      // If another window comes up first, the worker is let go and the step gives up. Otherwise
      // the worker would wait for a signal that nobody sends.
      if (zv::ui::Text(hDlg) != u"Auto Configuration") {
        SetEvent(go);
        return;
      }
      seen.shown = true;
      HWND hClose = GetDlgItem(hDlg, IDOK);
      HWND hBar = GetDlgItem(hDlg, AutoConfigDlg::kProgress);
      // From here the worker is known to stand at its first test point, so text, progress bar and
      // button show the running state and cannot change meanwhile.
      WaitForSingleObject(started, INFINITE);
      zv::ui::PumpUntilIdle();
      seen.runningText = zv::ui::Text(GetDlgItem(hDlg, AutoConfigDlg::kStatusText));
      // An offset of 0 or more means that the moving bar is running; a negative one means that it
      // has stopped.
      seen.marqueeRunning = zv::controls::ProgressMarqueeOffset(hBar) >= 0;
      seen.closeEnabledWhileRunning = IsWindowEnabled(hClose);
      zv::ui::Press(VK_ESCAPE);  // refused while the run lasts
      seen.openAfterEscape = IsWindow(hDlg) && IsWindowVisible(hDlg);
      if (runningPng) DialogSnapshot(hDlg, runningPng);
      SetEvent(go);
      // The worker signals its end, but the dialog learns of it through a message. The messages
      // are therefore worked off next, before the final state is read.
      WaitForSingleObject(ended, INFINITE);
      zv::ui::PumpUntilIdle();  // the completion message
      seen.doneText = zv::ui::Text(GetDlgItem(hDlg, AutoConfigDlg::kStatusText));
      seen.marqueeAfter = zv::controls::ProgressMarqueeOffset(hBar) >= 0;
      seen.closeEnabledAfter = IsWindowEnabled(hClose);
      if (donePng) DialogSnapshot(hDlg, donePng);
      zv::ui::Click(hClose);
    });
    start();
    // Set once more for the cases in which no dialog appeared, so that a worker that did start is
    // not left waiting. Setting an event that is already set changes nothing.
    SetEvent(go);
    // The test points use the event handles, so they are removed before the handles are closed.
    zv::testpoint::SetForTests(AutoConfigDlg::kRunStartedPoint, {});
    zv::testpoint::SetForTests(AutoConfigDlg::kRunEndedPoint, {});
    for (HANDLE e : {started, go, ended}) CloseHandle(e);
    EXPECT_EQ(zv::ui::FindByCaption(u"Auto Configuration"), nullptr) << "the dialog is closed";
    return seen;
  }
  static void DialogSnapshot(HWND hDlg, const char* name) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(zv::ui::SnapshotPixels(hDlg, false, &pixels, &w, &h)) << name;
    const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4,
                                   reinterpret_cast<const uint8_t*>(pixels.data())};
    const std::filesystem::path file = std::filesystem::path(ZV_DEVICE_SNAPSHOT_DIR) / (std::string(name) + ".png");
    std::filesystem::create_directories(file.parent_path());
    EXPECT_TRUE(zv::ui::WriteSnapshotPng(file, view)) << file;
  }
  // The expected texts come from the same table as the dialog's, so the tests do not repeat their
  // wording. An unknown id gives an empty text, and one test checks that its text is not empty.
  std::u16string Text(UINT id) {
    WCHAR sz[512] = {};
    pd->GetString(id, sz, 512, nullptr, 0);
    return sz;
  }
};

TEST_F(DeviceAutoConfigTest, TheDevicesOptionsReachThePageAndASecondRunChangesNothing) {
  zvtest::SnmpdServer agent;
  ZV_START_SNMPD(agent, kCommunity, Device("ZV-M2130"));
  UseAgent(agent);
  Open();
  // Both units are missing at first, so state 2 after the run can come from the device's answers
  // alone.
  ASSERT_EQ(tab->OptionState(kDuplexUnit), 1);
  ASSERT_EQ(tab->OptionState(kHardDisk), 1);
  const Seen first = PressAutoConfiguration("device-autoconfig-running", "device-autoconfig");
  ASSERT_TRUE(first.shown);
  EXPECT_EQ(first.runningText, Text(AutoConfigDlg::kTextRunning));
  EXPECT_FALSE(first.runningText.empty());
  EXPECT_TRUE(first.marqueeRunning);
  EXPECT_FALSE(first.closeEnabledWhileRunning);
  EXPECT_TRUE(first.openAfterEscape);
  EXPECT_EQ(first.doneText, Text(AutoConfigDlg::kTextChanged));
  EXPECT_FALSE(first.marqueeAfter);
  EXPECT_TRUE(first.closeEnabledAfter);

  // The setup record, the tree and the memory row show the device.
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  EXPECT_EQ(pSetup->dwInstalledOptions & ((1u << kDuplexUnit) | (1u << kHardDisk)),
            (1u << kDuplexUnit) | (1u << kHardDisk));
  EXPECT_EQ(pSetup->dwOptionFlags & 0x3u, 0x3u) << "duplex and hard-disk flags";
  EXPECT_EQ(pSetup->dwInstalledMemory, 1024u);
  for (INT i : {kDuplexUnit, kHardDisk}) {
    EXPECT_EQ(tab->OptionState(i), 2) << i;
    EXPECT_EQ(tab->TreeStateOf(tab->OptionItem(i)), 2) << i;
  }
  BOOL ok = FALSE;
  EXPECT_EQ(GetDlgItemInt(Page(), zv::uifeat::kDevMemoryEdit, &ok, FALSE), 1024u);
  // The engine saved the record with its new installed mask.
  std::vector<BYTE> stored(sizeof(PRINTER_SETUP) + 64);
  DWORD cb = static_cast<DWORD>(stored.size());
  ASSERT_TRUE(pd->GetPrinterRegData("Setup", stored.data(), &cb));
  PRINTER_SETUP read{};
  // The copy is limited to the record's size, since the stored value may have another length than
  // the buffer.
  std::memcpy(&read, stored.data(), std::min<size_t>(cb, sizeof(read)));
  EXPECT_EQ(read.dwInstalledOptions, pSetup->dwInstalledOptions);
  // The engine has already saved the record, but the page compares with the one it was opened
  // with. The run therefore still counts as a change until the page itself is applied.
  EXPECT_TRUE(tab->IsChanged()) << "against the record the page opened with";

  // The same device again: the options already match.
  const PRINTER_SETUP before = *pSetup;
  const Seen second = PressAutoConfiguration();
  EXPECT_EQ(second.doneText, Text(AutoConfigDlg::kTextUnchanged));
  // The complete records are compared, save stamp included, so a run that finds nothing new has to
  // leave every byte as it was.
  EXPECT_EQ(std::memcmp(&before, pd->GetPrinterSetup(), sizeof(PRINTER_SETUP)), 0);
}

TEST(DeviceHotKey, TheLetterTheButtonTextMarks) {
  // The key is the character after a single "&", given in upper case as a virtual-key code, for
  // letters and digits. "&&" stands for a plain ampersand and is passed over, as in "A && B &Run"
  // with R. A mark at the end, before a blank or before a letter outside the Latin alphabet gives
  // 0, as does a null text.
  const struct {
    const char16_t* text;
    UINT vk;
  } cases[] = {
      {u"Auto &Configuration", 'C'}, {u"&auto", 'A'}, {u"Step &2", '2'}, {u"A && B &Run", 'R'},
      {u"No mark", 0},               {u"Trailing &", 0}, {u"&&Only", 0},    {u"& Space", 0},
      {u"\u0391&\u03b2", 0},          {nullptr, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CControlSetDevice::HotKeyOfText(c.text), c.vk) << (c.text ? zv::Utf16ToUtf8(c.text) : "null");
}

TEST_F(DeviceAutoConfigTest, TheHotKeyRunsTheButtonsAutoConfigurationWhileTheTabIsActive) {
  zvtest::SnmpdServer agent;
  ZV_START_SNMPD(agent, kCommunity, Device("ZV-M2130"));
  UseAgent(agent);
  Open();
  HWND hButton = GetDlgItem(Page(), zv::uifeat::kDevAutoConfig);
  ASSERT_EQ(zv::ui::Text(hButton), u"Auto &Configuration");
  // The key comes from the button's text, so a translation that marks another letter moves the key
  // with it.
  ASSERT_EQ(tab->AutoConfigHotKey(), static_cast<UINT>('C'));
  ASSERT_EQ(tab->OptionState(kDuplexUnit), 1);
  auto altC = [] { zv::ui::Press('C', zv::ui::kAlt); };

  // Left: the key is free and starts nothing.
  tab->DeActivate(0);
  EXPECT_EQ(tab->AutoConfigHotKey(), 0u);
  EXPECT_FALSE(RunAutoConfiguration(altC).shown);
  EXPECT_EQ(tab->OptionState(kDuplexUnit), 1);

  // Active again with the button disabled: nothing either.
  ASSERT_TRUE(tab->Activate(0));
  // The key stands for the button, so it does nothing while the button is disabled.
  EnableWindow(hButton, FALSE);
  EXPECT_FALSE(RunAutoConfiguration(altC).shown);
  EnableWindow(hButton, TRUE);

  // The key on the page runs what the button runs: the device's options
  // reach the setup record and the tree; the focus is back on the button.
  SetFocus(GetDlgItem(Page(), zv::uifeat::kDevOptionTree));
  pd->nTicketResets = 0;
  const Seen seen = RunAutoConfiguration(altC);
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.doneText, Text(AutoConfigDlg::kTextChanged));
  EXPECT_EQ(pd->GetPrinterSetup()->dwInstalledOptions & ((1u << kDuplexUnit) | (1u << kHardDisk)),
            (1u << kDuplexUnit) | (1u << kHardDisk));
  EXPECT_EQ(tab->OptionState(kDuplexUnit), 2);
  EXPECT_EQ(tab->TreeStateOf(tab->OptionItem(kDuplexUnit)), 2);
  EXPECT_EQ(GetFocus(), hButton);
  // Only the button's command resets the print-ticket cache afterwards.
  EXPECT_EQ(pd->nTicketResets, 0);
  // The mask is cleared so that the second run finds a difference again. With matching options it
  // would report "unchanged", and the cache is reset just after a run that changed something.
  pd->GetPrinterSetup()->dwInstalledOptions = 0;
  const Seen byButton = PressAutoConfiguration();
  ASSERT_TRUE(byButton.shown);
  EXPECT_EQ(byButton.doneText, Text(AutoConfigDlg::kTextChanged));
  EXPECT_EQ(pd->nTicketResets, 1);
}

TEST_F(DeviceAutoConfigTest, FailedRunsSayWhyAndLeaveThePage) {
  struct Case {
    const char* what;
    bool agentAnswers;      // the agent knows the printer's community
    const char* model;      // the model the device reports
    bool networkPort;       // else the printer prints to LPT1:
    UINT text;
    std::string shownModel;  // expected in the text in place of %s
  };
  const Case cases[] = {
      {"silent device", false, "ZV-M2130", true, AutoConfigDlg::kTextNoAnswer, ""},
      {"another model", true, "ZZ-9", true, AutoConfigDlg::kTextOtherModel, "ZZ-9"},
      {"local port", true, "ZV-M2130", false, AutoConfigDlg::kTextNotAvailable, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zvtest::SnmpdServer agent;
    // An agent that knows another community does not answer the driver's requests, which looks
    // like a silent device from outside.
    ZV_START_SNMPD(agent, c.agentAnswers ? kCommunity : "other-ro", Device(c.model));
    UseAgent(agent);
    if (!c.networkPort) {
      // The printer is made again on the local port, because UseAgent() always sets it up on the
      // network port.
      zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
      ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
    }
    Open();
    const PRINTER_SETUP before = *pd->GetPrinterSetup();
    const Seen seen = PressAutoConfiguration();
    ASSERT_TRUE(seen.shown);
    std::u16string expected = Text(c.text);
    // The text for another model has a "%s" where the device's model goes. Texts without it are
    // compared as they are.
    if (const size_t at = expected.find(u"%s"); at != std::u16string::npos)
      expected.replace(at, 2, zv::Utf8ToUtf16(c.shownModel));
    EXPECT_EQ(seen.doneText, expected);
    EXPECT_FALSE(seen.marqueeAfter);
    EXPECT_TRUE(seen.closeEnabledAfter);
    // A failed run must not touch the record at all, so the whole record is compared and not just
    // the installed options.
    EXPECT_EQ(std::memcmp(&before, pd->GetPrinterSetup(), sizeof(PRINTER_SETUP)), 0);
    EXPECT_EQ(tab->OptionState(kDuplexUnit), 1);
    EXPECT_FALSE(tab->IsChanged());
  }
}


// ---- Application links to profiles -------------------------------------------------

class DeviceProfileLinkTest : public DeviceTabTest {
 protected:
  static void SetUpTestSuite() {
    // A static function of this name hides the one of the base class, so the base class's version
    // is called by name; without it there would be no driver.
    DeviceTabTest::SetUpTestSuite();
    ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, u"VQPF84RE.DLL"));
  }
  // The printer of a driver whose files name the profile module, so that
  // the module manager resolves its pattern.
  void UseProfilePrinter() {
    // UsePrinter() registers the driver with its own file list. The second registration adds the
    // profile module and has to come after it.
    UsePrinter(nullptr);
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"DEVICE.XML", u"VQUU84RE.DLL",
                                              {u"VQUC84RE.DLL", u"VQPF84RE.DLL"}));
  }
  static ProfileTableRecord Profile(const char* name, INT index) {
    // The record is cleared first, so the bytes after the texts are zero and the stored table does
    // not depend on chance. nRegNum is the number by which a link finds its profile.
    ProfileTableRecord r{};
    std::snprintf(r.szName, sizeof(r.szName), "%s", name);
    std::snprintf(r.szDescription, sizeof(r.szDescription), "about %s", name);
    r.nRegNum = index;
    return r;
  }
  static ProfileAppLink Link(const char* app, const char* file, const char* profile, INT index, INT flag = 0) {
    // A link carries both the profile's number and a copy of its name. The number is what binds
    // it, and the copied name may be out of date, which the tests use. The description stays
    // empty.
    ProfileAppLink l{};
    std::snprintf(l.szAppName, sizeof(l.szAppName), "%s", app);
    std::snprintf(l.szAppFileName, sizeof(l.szAppFileName), "%s", file);
    std::snprintf(l.szProfileName, sizeof(l.szProfileName), "%s", profile);
    l.nProfileIndex = index;
    l.nFlag = flag;
    return l;
  }
  void Store(const std::vector<ProfileTableRecord>& table, const std::vector<ProfileAppLink>& links,
             DWORD count = 0xFFFFFFFF, DWORD cbExtra = 0) {
    // Writes the table and the links with their counts. A count of 0xFFFFFFFF stands for the true
    // number of links; any other value is stored as given, even if it does not match the data, and
    // cbExtra adds filler bytes behind the last record.
    const DWORD nTable = static_cast<DWORD>(table.size());
    ASSERT_TRUE(pd->SetPrinterRegData(kProfileCountValue, REG_DWORD, &nTable, 4));
    ASSERT_TRUE(pd->SetPrinterRegData(kProfileDataValue, REG_BINARY, table.data(),
                                      static_cast<DWORD>(table.size() * sizeof(ProfileTableRecord))));
    std::vector<BYTE> data(links.size() * sizeof(ProfileAppLink) + cbExtra, 0x41);
    // An empty list has no memory to copy from, so the copy is left out.
    if (!links.empty()) std::memcpy(data.data(), links.data(), links.size() * sizeof(ProfileAppLink));
    const DWORD n = count == 0xFFFFFFFF ? static_cast<DWORD>(links.size()) : count;
    ASSERT_TRUE(pd->SetPrinterRegData(kProfileAppCountValue, REG_DWORD, &n, 4));
    ASSERT_TRUE(pd->SetPrinterRegData(kProfileAppDataValue, REG_BINARY, data.data(), static_cast<DWORD>(data.size())));
  }
  std::vector<ProfileAppLink> StoredLinks(DWORD* pCount = nullptr) {
    // Reads the stored count and the stored records separately, so that a test can see when they
    // disagree. The data is asked for its size first and then read; the number of links is the
    // number of whole records in it.
    DWORD count = 0, cb = 4;
    pd->GetPrinterRegData(kProfileAppCountValue, &count, &cb);
    if (pCount) *pCount = count;
    DWORD cbData = 0;
    pd->GetPrinterRegData(kProfileAppDataValue, nullptr, &cbData);
    std::vector<BYTE> data(cbData);
    pd->GetPrinterRegData(kProfileAppDataValue, data.data(), &cbData);
    std::vector<ProfileAppLink> links(cbData / sizeof(ProfileAppLink));
    if (!links.empty()) std::memcpy(links.data(), data.data(), links.size() * sizeof(ProfileAppLink));
    return links;
  }
  static std::vector<std::string> Apps(const std::vector<ProfileAppLink>& links) {
    std::vector<std::string> apps;
    for (const auto& l : links) apps.push_back(std::string(l.szAppName) + ">" + l.szProfileName);
    return apps;
  }
};

TEST_F(DeviceProfileLinkTest, ApplyingRebuildsTheLinksFromTheProfileTable) {
  // The number decides: a link named "Old name" with number 2 ends as "Renamed" because profile 2
  // now has that name, and a link to number 1 disappears when the table has no such profile. The
  // expected entries read "application>profile".
  struct Case {
    const char* what;
    std::vector<ProfileTableRecord> table;
    std::vector<ProfileAppLink> links;
    bool hideFactory;
    std::vector<std::string> expected;
  } cases[] = {
      {"a deleted profile loses its link, a renamed one passes its name on",
       {Profile("Factory Default", 0), Profile("Renamed", 2)},
       {Link("Writer", "writer.exe", "Gone", 1), Link("Sheets", "sheets.exe", "Old name", 2)},
       false,
       {"Sheets>Renamed"}},
      {"ordered by application name without case, equal names in stored order",
       {Profile("Factory Default", 0), Profile("Draft", 1)},
       {Link("Word", "w1.exe", "Draft", 1), Link("excel", "x.exe", "Draft", 1), Link("word", "w2.exe", "Draft", 1)},
       false,
       {"excel>Draft", "Word>Draft", "word>Draft"}},
      {"the factory default hidden by the setup",
       {Profile("Factory Default", 0), Profile("Draft", 1)},
       {Link("Writer", "writer.exe", "Factory Default", 0), Link("Sheets", "sheets.exe", "Draft", 1)},
       true,
       {"Sheets>Draft"}},
      {"the factory default kept",
       {Profile("Factory Default", 0), Profile("Draft", 1)},
       {Link("Writer", "writer.exe", "Factory Default", 0)},
       false,
       {"Writer>Factory Default"}},
      {"a record without a name attracts no link",
       {Profile("Factory Default", 0), Profile("", 3)},
       {Link("Writer", "writer.exe", "Nameless", 3)},
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseProfilePrinter();
    // Bit 0 of the profile flags hides the factory default, and a link to a hidden profile has to
    // go as well.
    if (c.hideFactory) pd->GetPrinterSetup()->dwProfileFlags |= 1u;
    Open();
    Store(c.table, c.links);
    {
      CApiJTPROFZVP* pStore = tab->CreateProfileStore();
      ASSERT_NE(pStore, nullptr);
      // The size is asked through the profile module's own object, which proves that the module
      // was found and reads the same printer. The caller has to delete the object.
      EXPECT_EQ(pStore->GetPrinterRegDataSize(nullptr, kProfileDataValue), c.table.size() * sizeof(ProfileTableRecord));
      delete pStore;
      EXPECT_TRUE(tab->LoadProfileTable());
    }
    // The links are rebuilt inside CanApply(), the question the sheet asks before it applies its
    // pages.
    EXPECT_TRUE(tab->CanApply());
    DWORD count = 99;
    const std::vector<ProfileAppLink> links = StoredLinks(&count);
    EXPECT_EQ(Apps(links), c.expected);
    EXPECT_EQ(count, c.expected.size());
    // The links were stored without a description, so the text found now was taken from the
    // profile table.
    for (const auto& l : links) EXPECT_EQ(std::string(l.szProfileDescription), "about " + std::string(l.szProfileName));
  }
}

TEST_F(DeviceProfileLinkTest, StoredLinksAreReadWithinTheirSizeAndAFailedWriteKeepsThem) {
  UseProfilePrinter();
  Open();
  const std::vector<ProfileTableRecord> table = {Profile("Factory Default", 0), Profile("Draft", 1)};
  // A count over the records stored: only the whole records are read.
  Store(table, {Link("Writer", "writer.exe", "Draft", 1)}, 50, 300);
  EXPECT_TRUE(tab->CanApply());
  DWORD count = 0;
  EXPECT_EQ(Apps(StoredLinks(&count)), std::vector<std::string>{"Writer>Draft"});
  EXPECT_EQ(count, 1u);
  // A count below them: only that many.
  Store(table, {Link("B", "b.exe", "Draft", 1), Link("A", "a.exe", "Draft", 1)}, 1);
  EXPECT_TRUE(tab->CanApply());
  EXPECT_EQ(Apps(StoredLinks(&count)), std::vector<std::string>{"B>Draft"});
  // The store refuses the write: the count and the records stay as they were.
  Store(table, {Link("Writer", "writer.exe", "Gone", 7), Link("Sheets", "sheets.exe", "Draft", 1)});
  // From here on writes to the store fail. CanApply() still answers yes, so a failed clean-up of
  // links does not keep the user from applying the page.
  zv::state::SetStoreWriteFaultForTests(ERROR_DISK_FULL);
  EXPECT_TRUE(tab->CanApply());
  // Taken back right away, since the next steps have to store values again.
  zv::state::SetStoreWriteFaultForTests(0);
  EXPECT_EQ(Apps(StoredLinks(&count)), (std::vector<std::string>{"Writer>Gone", "Sheets>Draft"}));
  EXPECT_EQ(count, 2u);
  // Without stored links nothing is written.
  ASSERT_TRUE(pd->SetPrinterRegData(kProfileAppCountValue, REG_DWORD, "\0\0\0\0", 4));
  EXPECT_TRUE(tab->CanApply());
  // The count says there are no links, but the data still has its two records. That they are still
  // there shows that the data was not rewritten.
  EXPECT_EQ(StoredLinks().size(), 2u);
}


// ---- Auto setup through the older tool: the findings onto the entries ----------------

namespace ac = zv::autoconfig;

// Findings as the tool leaves them: the input and output lists and the
// summary's fields a case sets.
ac::ToolResults Findings(const std::vector<std::string>& in, const std::vector<std::string>& out = {}) {
  // Builds the tool's results in memory, so the rules for taking them over can be tested without
  // starting a tool.
  ac::ToolResults r;
  for (const std::string& n : in) {
    IntrayEntry e{};
    // The entry is cleared and the copy stops one byte before the end, so a name that is too long
    // is cut and still terminated.
    std::memcpy(e.szName, n.data(), std::min(n.size(), sizeof(e.szName) - 1));
    r.intrays.push_back(e);
  }
  for (const std::string& n : out) {
    OuttrayEntry e{};
    std::memcpy(e.szName, n.data(), std::min(n.size(), sizeof(e.szName) - 1));
    r.outtrays.push_back(e);
  }
  // The summary carries the lengths of the two lists. They have to match the vectors, because the
  // rules go by these numbers.
  r.ret.wIntrayCount = static_cast<WORD>(in.size());
  r.ret.wOuttrayCount = static_cast<WORD>(out.size());
  r.ret.dwMemorySize = 1024;
  return r;
}

class DeviceDetectedUnits : public DeviceTabTest {
 protected:
  // What a case gives one of the four options: its position, its kind, its name id, and the path.
  // The cases use path 1 for input units, 2 for output units and 3 for storage.
  struct Shape {
    INT position;
    WORD kind, stringId, path;
  };
  // The model's four options given other kinds, name ids and paths, and its
  // header the storage rule and RAM-disk minimum; then the page.
  void OpenWith(const std::vector<Shape>& shapes, bool bStorageBySize, WORD wRamMinimum) {
    // The old page is released before UsePlainSetup() destroys its printer data. The records are
    // changed between that call and Open(), because the page builds its entries from the model
    // when it opens.
    tab.reset();
    sets.reset();
    UsePlainSetup();
    for (const Shape& sh : shapes) {
      auto* r = reinterpret_cast<MDDeviceOptionRecord*>(pd->GetMDRecord(2, static_cast<WORD>(sh.position)));
      ASSERT_NE(r, nullptr);
      r->wDescriptionId = sh.kind;
      r->wStringId = sh.stringId;
      r->wPath = sh.path;
      // Without conflicts and requirements the entries do not influence each other, so each state
      // in the table comes from the findings and not from a neighbour.
      r->dwConflicts = 0;
      r->dwRequirements = 0;
    }
    BYTE* h = reinterpret_cast<BYTE*>(pd->GetMDRecord(MD_SECTION_HEADER, 0));
    ASSERT_NE(h, nullptr);
    DWORD flags214 = 0;
    std::memcpy(&flags214, h + MDH_WORD_190 + 24, 4);
    // Bit 26 of this header word switches on the rule that decides on a hard disk by its size. It
    // is cleared for the other cases so that the model file's own setting does not matter.
    flags214 = bStorageBySize ? (flags214 | (1u << 26)) : (flags214 & ~(1u << 26));
    std::memcpy(h + MDH_WORD_190 + 24, &flags214, 4);
    std::memcpy(h + offsetof(MDModelHeaderRecord, wMinRAMMemory), &wRamMinimum, 2);
    // 5 is a kind that no finding produces in these cases. If it is still there afterwards, the
    // record was left alone; the pattern nobody knows is such a case.
    pd->GetPrinterSetup()->wFinisherType = 5;
    Open();
  }
};

TEST_F(DeviceDetectedUnits, EveryEntryFollowsTheFindings) {
  struct Case {
    const char* what;
    std::vector<Shape> shapes;
    std::vector<std::string> in, out;
    ReturnValRecord ret;  // the fields a case sets; the lists' counts and memory come from Findings
    bool storageBySize = false;
    WORD ramMinimum = 0;
    // Positions put into state 5 before the findings are applied.
    std::vector<INT> fixed = {};
    std::vector<INT> states;  // of positions 0 to 3 afterwards
    WORD punchKind = 0;       // no pattern reported: 0; the setup starts at 5
  };
  // Makes a summary with 1024 MB of memory and lets the case set its own fields. The memory is
  // above the minimum used in the RAM-disk cases, so only a case that lowers it meets that rule.
  auto ret = [](auto set) {
    ReturnValRecord r{};
    r.dwMemorySize = 1024;
    set(r);
    return r;
  };
  auto none = [](ReturnValRecord&) {};
  // Shapes used by several cases, in the order position, kind, name id and path: two input feeders
  // at position 0 that differ in their name id, and a unit of kind 2 at position 1.
  const Shape kInput{0, 1, 1032, 1}, k1080{0, 1, 1080, 1}, kKind2{1, 2, 2025, 2};
  // The states stand in the order feeder, duplex unit, hard disk, RAM disk: 1 not installed, 2
  // installed, 4 unavailable, 5 fixed. Many rows come in pairs around one limit. A disk of 16384
  // is not counted as a hard disk and one of 16385 is; holes of 3 and 2 give kind 2, and 4 and 2
  // give kind 3.
  const Case cases[] = {
      {"Cassette 1 first: the feeder's models are searched from entry 1",
       {kInput}, {"Cassette 1", "ZV-PF101"}, {}, ret(none), false, 0, {}, {2, 1, 1, 1}},
      {"MP Tray, Cassette 1: the search starts at entry 2 and finds the page's \"Cassette 2\"",
       {kInput}, {"MP Tray", "Cassette 1", "Cassette 2"}, {}, ret(none), false, 0, {}, {2, 1, 1, 1}},
      {"Cassette 1 second: a model before entry 2 is not found",
       {kInput}, {"ZV-PF101", "Cassette 1"}, {}, ret(none), false, 0, {}, {1, 1, 1, 1}},
      {"1080 skips Cassette 3 beside Cassette 4",
       {k1080}, {"Cassette 1", "Cassette 3", "Cassette 4"}, {}, ret(none), false, 0, {}, {1, 1, 1, 1}},
      {"1080 takes Cassette 3 without Cassette 4",
       {k1080}, {"Cassette 1", "Cassette 3"}, {}, ret(none), false, 0, {}, {2, 1, 1, 1}},
      {"the feeder of 6806 from entry 5",
       {{0, 1, 6806, 1}}, {"Cassette 1", "Cassette 2", "Cassette 3", "Cassette 4", "Cassette 5", "ZV-TT06"}, {},
       ret(none), false, 0, {}, {2, 1, 1, 1}},
      {"a tandem feeder standing before it rules the feeder of 6806 out",
       {{0, 1, 6806, 1}},
       {"Cassette 1", "Cassette 2", "Cassette 3", "Cassette 4", "Cassette 5", "ZV-TT60", "ZV-TT06"}, {}, ret(none),
       false, 0, {}, {1, 1, 1, 1}},
      {"kind 2 without its units follows the duplex byte",
       {kKind2}, {}, {"Inner Tray"}, ret([](ReturnValRecord& r) { r.bDuplex = 1; }), false, 0, {}, {1, 2, 1, 1}},
      {"kind 2 without its units and no duplex byte",
       {kKind2}, {}, {"Inner Tray"}, ret(none), false, 0, {}, {1, 1, 1, 1}},
      {"two punch units of 3 and 2 holes: id 1084 installed, kind 2",
       {{1, 7, 1084, 2}}, {}, {},
       ret([](ReturnValRecord& r) { r.dwPunchUnits = 2, r.dwPunchHoles1 = 3, r.dwPunchHoles2 = 2; }), false, 0, {},
       {1, 2, 1, 1}, 2},
      {"two punch units of 4 and 2 holes: id 1085 installed, kind 3",
       {{1, 7, 1085, 2}}, {}, {},
       ret([](ReturnValRecord& r) { r.dwPunchUnits = 2, r.dwPunchHoles1 = 4, r.dwPunchHoles2 = 2; }), false, 0, {},
       {1, 2, 1, 1}, 3},
      {"one punch unit of 2 holes: id 1083 installed, kind 1",
       {{1, 7, 1083, 2}}, {}, {},
       ret([](ReturnValRecord& r) { r.dwPunchUnits = 1, r.dwPunchHoles1 = 2; }), false, 0, {}, {1, 2, 1, 1}, 1},
      {"no punch unit: kind 0, the entry unchanged",
       {{1, 7, 1083, 2}}, {}, {}, ret(none), false, 0, {}, {1, 1, 1, 1}, 0},
      {"another pattern keeps the kind",
       {{1, 7, 1083, 2}}, {}, {},
       ret([](ReturnValRecord& r) { r.dwPunchUnits = 1, r.dwPunchHoles1 = 3; }), false, 0, {}, {1, 1, 1, 1}, 5},
      {"storage rule, 16384: no hard disk, the second storage kind installed",
       {{3, 43, 2026, 3}}, {}, {}, ret([](ReturnValRecord& r) { r.bHardDisk = 1, r.dwHardDiskSize = 16384; }), true, 0,
       {}, {1, 1, 1, 2}},
      {"storage rule, 16385: the hard disk installed",
       {{3, 43, 2026, 3}}, {}, {}, ret([](ReturnValRecord& r) { r.bHardDisk = 1, r.dwHardDiskSize = 16385; }), true, 0,
       {}, {1, 1, 2, 2}},
      {"without the storage rule the byte at 321 gives the second storage kind",
       {{3, 43, 2026, 3}}, {}, {}, ret([](ReturnValRecord& r) { r.bHardDisk = 1, r.bKind43 = 0; }), false, 0, {},
       {1, 1, 2, 1}},
      {"memory below the RAM-disk minimum: unavailable whatever the RAM-disk state",
       {}, {}, {}, ret([](ReturnValRecord& r) { r.dwMemorySize = 256, r.bRamDiskMode = 3, r.wRamDiskSize = 32; }),
       false, 512, {}, {1, 1, 1, 4}},
      {"the RAM disk in use: installed",
       {}, {}, {}, ret([](ReturnValRecord& r) { r.bRamDiskMode = 3, r.wRamDiskSize = 32; }), false, 512, {},
       {1, 1, 1, 2}},
      {"fixed entries keep state 5 but for the RAM-disk rule of too little memory",
       {}, {}, {}, ret([](ReturnValRecord& r) { r.dwMemorySize = 256; }), false, 512, {0, 1, 3}, {5, 5, 1, 4}},
      {"two optional trays for three tray options, in both passes",
       {{0, 1, 1088, 1}, {1, 1, 1088, 1}, {2, 1, 1088, 1}}, {"MP Tray", "Cassette 1", "Cassette 2"}, {}, ret(none),
       false, 0, {}, {2, 2, 1, 1}},
      {"no input list: the input options end not installed",
       {{0, 1, 1088, 1}, {1, 1, 1032, 1}}, {}, {}, ret(none), false, 0, {}, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenWith(c.shapes, c.storageBySize, c.ramMinimum);
    // Done through the page and before the findings arrive, as the rule says that a fixed entry is
    // not changed by them.
    for (INT i : c.fixed) ASSERT_TRUE(tab->SetOptionState(tab->OptionItem(i), zv::devopts::kActionFix, 0));
    ac::ToolResults r = Findings(c.in, c.out);
    // The case's summary replaces the whole record, so the two list lengths are kept aside and put
    // back afterwards. Without them the rules would see empty lists.
    const WORD nIn = r.ret.wIntrayCount, nOut = r.ret.wOuttrayCount;
    r.ret = c.ret;
    r.ret.wIntrayCount = nIn;
    r.ret.wOuttrayCount = nOut;
    tab->ApplyDetectedUnits(r);
    std::vector<INT> states;
    for (INT i = 0; i < 4; ++i) states.push_back(tab->OptionState(i));
    EXPECT_EQ(states, c.states);
    for (INT i = 0; i < 4; ++i) EXPECT_EQ(tab->TreeStateOf(tab->OptionItem(i)), c.states[i]) << i;
    // The punch kind is expected in the setup record in every case, also where it is not the
    // subject: without a reported pattern it goes from 5 to 0.
    EXPECT_EQ(pd->GetPrinterSetup()->wFinisherType, c.punchKind);
    // The setup's installed mask follows the entries.
    for (INT i = 0; i < 4; ++i)
      EXPECT_EQ((pd->GetPrinterSetup()->dwInstalledOptions >> i) & 1u, zv::devopts::IsInstalledState(c.states[i]) ? 1u : 0u)
          << i;
  }
}

// Findings that change no entry still leave the record's installed mask as
// the entries show it: a bit of an option the model lacks (the model has
// four) and the bit of the feeder the installed duplex unit excludes go.
TEST_F(DeviceDetectedUnits, FindingsThatChangeNoEntryLeaveTheMaskOfTheEntries) {
  PRINTER_SETUP* pSetup = UsePlainSetup();
  auto* pDuplex = reinterpret_cast<MDDeviceOptionRecord*>(pd->GetMDRecord(2, kDuplexUnit));
  ASSERT_NE(pDuplex, nullptr);
  // The conflicts are a mask over option positions, so bit 0 means that the installed duplex unit
  // excludes the feeder.
  pDuplex->dwConflicts = 1u << kFeeder;
  BYTE* h = reinterpret_cast<BYTE*>(pd->GetMDRecord(MD_SECTION_HEADER, 0));
  ASSERT_NE(h, nullptr);
  // Without a minimum the RAM disk cannot become unavailable, and its state stays 1.
  const WORD wNoRamMinimum = 0;
  std::memcpy(h + offsetof(MDModelHeaderRecord, wMinRAMMemory), &wNoRamMinimum, 2);
  // Bits 0, 1 and 5, together 0x23. The model's positions end at 3, so bit 5 belongs to no entry,
  // and bit 0 contradicts the conflict set above.
  pSetup->dwInstalledOptions = (1u << kFeeder) | (1u << kDuplexUnit) | (1u << 5);
  Open();
  ASSERT_EQ(tab->OptionState(kFeeder), zv::devopts::kStateExcluded);
  ASSERT_EQ(tab->OptionState(kDuplexUnit), zv::devopts::kStateInstalled);
  ac::ToolResults r = Findings({});
  // The findings confirm the duplex unit that is already installed. No entry changes its state,
  // and still the mask has to shrink from 0x23 to 0x02.
  r.ret.bDuplex = 1;
  tab->ApplyDetectedUnits(r);
  const std::vector<INT> states = {tab->OptionState(0), tab->OptionState(1), tab->OptionState(2), tab->OptionState(3)};
  EXPECT_EQ(states, (std::vector<INT>{3, 2, 1, 1}));
  EXPECT_EQ(pd->GetPrinterSetup()->dwInstalledOptions, 1u << kDuplexUnit);
}

TEST_F(DeviceDetectedUnits, OneTryMarksTheEntryByWhatItFound) {
  OpenWith({}, false, 0);
  const ac::ToolResults r = Findings({"Cassette 1", "ZV-PF101"}, {"ZV-DU01"});
  // The arguments are the option, the list to search (1 input, 2 output), the findings, the unit's
  // name and the first entry to look at. The unit is entry 1, so a search starting at 2 misses it.
  EXPECT_FALSE(tab->MatchOptionUnit(kFeeder, 1, r, "ZV-PF101", 2)) << "found only before the start";
  EXPECT_EQ(tab->OptionState(kFeeder), 1);
  EXPECT_TRUE(tab->MatchOptionUnit(kFeeder, 1, r, "zv-pf101", 1)) << "the letter case does not count";
  EXPECT_EQ(tab->OptionState(kFeeder), 2);
  // A failed try also takes the entry back to not installed, so the last try made for an option
  // decides its state.
  EXPECT_FALSE(tab->MatchOptionUnit(kFeeder, 2, r, "ZV-PF101", 0)) << "not in the output list";
  EXPECT_EQ(tab->OptionState(kFeeder), 1);
  // Position 9 is beyond the model's four options and is refused.
  EXPECT_FALSE(tab->MatchOptionUnit(9, 1, r, "ZV-PF101", 0)) << "no such entry";
}


// ---- Auto setup through the older tool: its start, its wait, its findings ---------

// The older tool "jact" in the folder its installation value names, the
// printer's model without the newer tool (the older route of the Auto
// Configuration button), and the tool's record of its command lines.
class DeviceAutoSetupTest : public DeviceAutoConfigTest {
 protected:
  // Names the folder of the older tool; it is read from HKEY_LOCAL_MACHINE. The results below are
  // written by the tool under HKEY_CURRENT_USER.
  static constexpr char16_t kToolKey[] = u"Software\\Wow6432Node\\Morvade Quel\\BIDI Support";
  static constexpr char16_t kResultKey[] = u"Software\\Morvade Quel\\BIDI Support\\";
  void SetUp() override {
    DeviceAutoConfigTest::SetUp();
    folder_ = zv::fs::ToHostPath(u"C:\\Tools\\jact");
    std::filesystem::create_directories(folder_);
    // The tool gets a folder of its own, so a test can take it away or misname the folder without
    // touching the driver's files.
    std::filesystem::copy_file(ZV_CONFIG_TOOL_PATH, folder_ / "jact", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(ZV_VQDISCOVER_PATH, folder_ / "vqDiscover.dll",
                               std::filesystem::copy_options::overwrite_existing);
    actest::SetText(HKEY_LOCAL_MACHINE, kToolKey, u"InstallPath", u"C:\\Tools\\jact");
    record_ = zv::state::Folder() / "jact-record.txt";
    // The record file is appended to by the tool's runs, so an old one is removed first; the tests
    // count its entries.
    std::filesystem::remove(record_);
    // The tool is a separate process and learns the record's place from its environment. The
    // variable is set for the length of the test and taken back in TearDown().
    env_ = std::make_unique<actest::ScopedEnv>("ZV_JACT_RECORD", record_.string().c_str());
  }
  void TearDown() override {
    zv::testpoint::SetForTests(CControlSetDevice::kAutoSetupStartedPoint, {});
    // A test that stops at a fatal assertion may leave the manual clock on. The real one is
    // restored here, so that later tests do not inherit it.
    zv::clock::UseRealClock();
    env_.reset();
    std::filesystem::remove(record_);
    std::filesystem::remove_all(folder_);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kToolKey);
    // Keys and ports are added by UsePort() as the cases go along and are removed here all at
    // once.
    for (const std::u16string& k : keys_) RegDeleteTreeW(HKEY_LOCAL_MACHINE, k.c_str());
    for (const std::u16string& port : ports_) zv::spooler::DeletePort(port);
    DeviceAutoConfigTest::TearDown();
  }
  // The model's header: the newer tool off (the older route), and the
  // family code and the printer-name bit as a case needs them.
  void SetHeader(bool bNewerTool, bool bPrinterName, DWORD family) {
    // Has to follow every call that loads the model, and precede Open(). The family goes into the
    // five low bits, the bit for the newer tool is 20 and the one for the printer's name is 23 of
    // another word.
    BYTE* h = reinterpret_cast<BYTE*>(pd->GetMDRecord(MD_SECTION_HEADER, 0));
    ASSERT_NE(h, nullptr);
    DWORD w194 = 0, w210 = 0;
    std::memcpy(&w194, h + MDH_WORD_190 + 4, 4);
    std::memcpy(&w210, h + MDH_WORD_190 + 20, 4);
    w194 = (w194 & ~0x1Fu) | (family & 0x1Fu);
    w210 = bNewerTool ? (w210 | (1u << 20)) : (w210 & ~(1u << 20));
    w210 = bPrinterName ? (w210 | (1u << 23)) : (w210 & ~(1u << 23));
    std::memcpy(h + MDH_WORD_190 + 4, &w194, 4);
    std::memcpy(h + MDH_WORD_190 + 20, &w210, 4);
  }
  // The printer on the agent's device through the older route; family 0.
  void UseAgentOlderRoute(const zvtest::SnmpdServer& agent, DWORD family = 0, bool bPrinterName = false) {
    // The header is changed last, because UseAgent() makes the printer and loads the model anew.
    UseAgent(agent);
    SetHeader(false, bPrinterName, family);
  }
  // A printer on a port of a monitor with values in the monitors' keys.
  struct MonitorText {
    const char16_t* monitor;
    const char16_t* name;
    std::u16string text;
  };
  void UsePort(const std::u16string& port, const char16_t* monitor, const std::vector<MonitorText>& texts) {
    // A null monitor stands for a port that exists anyway, such as LPT1:, which is neither added
    // nor deleted by the test.
    if (monitor) {
      ASSERT_TRUE(zv::spooler::AddPort(port, monitor, monitor));
      ports_.push_back(port);
    }
    UsePrinter(nullptr, kDriver, port.c_str());
    for (const MonitorText& t : texts) {
      // One port can have values under the keys of several monitors; that is how a case gives a
      // port two kinds at once.
      keys_.push_back(actest::MonitorPortKey(t.monitor, port));
      actest::SetText(HKEY_LOCAL_MACHINE, keys_.back(), t.name, t.text);
    }
    SetHeader(false, false, 0);
  }
  // The tool's start: the run goes on once the condition holds.
  template <typename F>
  void AfterTheStart(F condition) {
    // Holds the run right after the tool was started until the tool has really done what the
    // condition asks for. On the manual clock the waiting time passes at once, so without this the
    // run could be over before the other process had written anything. The condition is captured
    // by value because the test point outlives this call.
    zv::testpoint::SetForTests(CControlSetDevice::kAutoSetupStartedPoint,
                               [condition] { EXPECT_TRUE(actest::WaitUntil(condition)); });
  }
  // The status the tool leaves: 0xFF while it works, 0 when it is finished, and -1 here when there
  // is no value at all.
  static int Status() { return actest::ToolStatus(kResultKey); }
  std::vector<std::map<std::string, std::string>> Records() const { return actest::ReadRecords(record_); }
  bool RecordWritten() const { return !Records().empty(); }

  std::filesystem::path folder_, record_;
  std::unique_ptr<actest::ScopedEnv> env_;
  std::vector<std::u16string> keys_, ports_;
};

TEST_F(DeviceAutoSetupTest, TheOlderRouteInstallsTheDevicesUnitsAsTheAutoConfigurationDialogDoes) {
  zvtest::SnmpdServer agent;
  // The device also has a finisher in its output list; the model's first
  // option is that finisher here (a multi finisher, kind 25).
  auto answers = Device("ZV-M2130");
  answers.push_back({std::string(zv::snmp::kInputNamePrefix) + "1", "octet_str", "Cassette 1"});
  answers.push_back({std::string(zv::snmp::kOutputNamePrefix) + "1", "octet_str", "Inner Tray"});
  answers.push_back({std::string(zv::snmp::kOutputNamePrefix) + "2", "octet_str", "ZV-MF02"});
  // The older tool asks with the standard read community.
  ZV_START_SNMPD(agent, "public", answers);
  UseAgentOlderRoute(agent);
  auto* pFinisher = reinterpret_cast<MDDeviceOptionRecord*>(pd->GetMDRecord(2, kFeeder));
  ASSERT_NE(pFinisher, nullptr);
  // Turned into an output unit of kind 25 before the page opens, so that the name in the device's
  // output list has an option it can match.
  pFinisher->wDescriptionId = 25;
  pFinisher->wPath = 2;
  // A kind other than the expected 0, so the end of the test shows that the route wrote it and did
  // not just find it.
  pd->GetPrinterSetup()->wFinisherType = 2;
  Open();
  ASSERT_EQ(tab->OptionState(kDuplexUnit), 1);
  ASSERT_EQ(tab->OptionState(kFeeder), 1);
  std::vector<BYTE> before(sizeof(PRINTER_SETUP) + 64);
  DWORD cbBefore = static_cast<DWORD>(before.size());
  // There may be no stored setup at all at this point. The test remembers which it was and expects
  // the same answer after the run, since this route must not save.
  const bool bStored = pd->GetPrinterRegData("Setup", before.data(), &cbBefore);
  pd->nTicketResets = 0;
  zv::msgbox::Clear();
  zv::ui::Click(GetDlgItem(Page(), zv::uifeat::kDevAutoConfig));
  EXPECT_EQ(zv::msgbox::Shown().size(), 0u) << "no box on this route";
  EXPECT_EQ(zv::ui::FindByCaption(u"Auto Configuration"), nullptr) << "no dialog on this route";

  // The bytes the dialog's route gives for the same device answers: the
  // duplex unit and the hard disk with their flags, 1 GB of memory.
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  EXPECT_EQ(pSetup->dwInstalledOptions & ((1u << kDuplexUnit) | (1u << kHardDisk)),
            (1u << kDuplexUnit) | (1u << kHardDisk));
  EXPECT_EQ(pSetup->dwOptionFlags & 0x3u, 0x3u) << "duplex and hard-disk flags";
  EXPECT_EQ(pSetup->dwInstalledMemory, 1024u);
  // The finisher, installed without asking for its punch unit: the kind
  // comes from the reported hole patterns (none: 0).
  EXPECT_EQ(pSetup->dwInstalledOptions & (1u << kFeeder), 1u << kFeeder);
  EXPECT_EQ(pSetup->wFinisherType, 0);
  for (INT i : {kFeeder, kDuplexUnit, kHardDisk}) {
    EXPECT_EQ(tab->OptionState(i), 2) << i;
    EXPECT_EQ(tab->TreeStateOf(tab->OptionItem(i)), 2) << i;
  }
  BOOL ok = FALSE;
  EXPECT_EQ(GetDlgItemInt(Page(), zv::uifeat::kDevMemoryEdit, &ok, FALSE), 1024u);
  // This route edits the page's record; the sheet's Apply saves it.
  EXPECT_TRUE(tab->IsChanged());
  std::vector<BYTE> after(sizeof(PRINTER_SETUP) + 64);
  DWORD cbAfter = static_cast<DWORD>(after.size());
  EXPECT_EQ(pd->GetPrinterRegData("Setup", after.data(), &cbAfter), bStored);
  // The bytes are compared only if there was a stored record; the shorter length is used so that
  // the comparison stays within both values.
  if (bStored) {
    EXPECT_EQ(std::memcmp(before.data(), after.data(), std::min(cbBefore, cbAfter)), 0);
  }
  // The click goes through the button's command, which resets the print-ticket cache once after a
  // run that changed the setup.
  EXPECT_EQ(pd->nTicketResets, 1);
  HWND hButton = GetDlgItem(Page(), zv::uifeat::kDevAutoConfig);
  EXPECT_TRUE(IsWindowEnabled(hButton));
  EXPECT_EQ(GetFocus(), hButton);
  // The tool was asked for the device on the port's address.
  const auto runs = Records();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].at("device"), "ip");
  EXPECT_EQ(runs[0].at("address"), agent.Address());
  EXPECT_EQ(runs[0].at("community"), "public");
  EXPECT_EQ(runs[0].at("result-key"), "HKEY_CURRENT_USER\\Software\\Morvade Quel");
  EXPECT_EQ(runs[0].at("form"), "");
}

TEST_F(DeviceAutoSetupTest, TheFindingsMustBelongToTheModel) {
  struct Case {
    const char* what;
    const char* model;  // reported
    DWORD family;
    bool printerNameBit;
    const char* env;  // a tool switch, or null
    const char* envValue;
    bool done;
    UINT message;  // 0: none
  };
  // With family 3 a leading "A4-" or "A3-" is dropped before the names are compared; with family 2
  // it stays and the model counts as another one. If nothing is left after the prefix, it is
  // treated like a missing name. Missing result values end the run without a box.
  const Case cases[] = {
      {"no model name", "", 0, false, nullptr, nullptr, false, 1954},
      {"no model name, printer-name models", "", 0, true, nullptr, nullptr, false, 1956},
      {"another model", "ZZ-9", 0, false, nullptr, nullptr, false, 1953},
      {"family 3 drops \"A4-\"", "A4-ZV-M2130", 3, false, nullptr, nullptr, true, 0},
      {"family 3 drops \"A3-\"", "A3-ZV-M2130", 3, false, nullptr, nullptr, true, 0},
      {"other families keep it", "A4-ZV-M2130", 2, false, nullptr, nullptr, false, 1953},
      {"the prefix alone names no model", "A4-", 3, false, nullptr, nullptr, false, 1954},
      {"a summary of 400 bytes: its first 332", "ZV-M2130", 0, false, "ZV_JACT_RETURNVAL_BYTES", "400", true, 0},
      {"no summary: no box, nothing taken", "ZV-M2130", 0, false, "ZV_JACT_OMIT", "ReturnVal", false, 0},
      {"no output list", "ZV-M2130", 0, false, "ZV_JACT_OMIT", "OuttrayVal", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zvtest::SnmpdServer agent;
    ZV_START_SNMPD(agent, "public", Device(c.model));
    std::unique_ptr<actest::ScopedEnv> env;
    // The switch is passed to the tool through the environment, so it has to be set before the run
    // and is taken back at the end of the case.
    if (c.env) env = std::make_unique<actest::ScopedEnv>(c.env, c.envValue);
    UseAgentOlderRoute(agent, c.family, c.printerNameBit);
    Open();
    const PRINTER_SETUP before = *pd->GetPrinterSetup();
    zv::msgbox::Clear();
    EXPECT_EQ(tab->OnAutoSetup(false), c.done);
    // The button is disabled during the run and must be usable again after every outcome.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Page(), zv::uifeat::kDevAutoConfig)));
    const auto boxes = zv::msgbox::Shown();
    if (c.message) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, Text(c.message));
      EXPECT_EQ(boxes[0].caption, Text(1950));
      EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    } else {
      EXPECT_EQ(boxes.size(), 0u);
    }
    if (c.done) {
      EXPECT_EQ(tab->OptionState(kDuplexUnit), 2);
      EXPECT_EQ(pd->GetPrinterSetup()->dwInstalledMemory, 1024u);
    } else {
      // Unless the run succeeds, not one byte of the record may differ and the duplex unit stays
      // uninstalled.
      EXPECT_EQ(std::memcmp(&before, pd->GetPrinterSetup(), sizeof(PRINTER_SETUP)), 0);
      EXPECT_EQ(tab->OptionState(kDuplexUnit), 1);
    }
  }
}

TEST_F(DeviceAutoSetupTest, TheToolsLineByPortKind) {
  struct Case {
    const char* what;
    std::u16string port;
    const char16_t* monitor;
    std::vector<MonitorText> texts;
    std::string device, address, community, localPort, printer;
  };
  // The address wins over the host name, and the port's own name is the last resort. A port that
  // also has values of the Lorvet monitor is asked by that host. An address with a blank in it is
  // not passed on at all, so its text cannot add a switch to the tool's line.
  const Case cases[] = {
      {"local port", u"LPT1:", nullptr, {}, "local", "", "", "LPT1:", "Device Tab Printer"},
      {"tcp/ip host name when the address is empty", u"IP_H1", u"Standard TCP/IP Port",
       {{u"Standard TCP/IP Port", u"IPAddress", u""}, {u"Standard TCP/IP Port", u"HostName", u"printer-host"}},
       "ip", "printer-host", "public", "", ""},
      {"tcp/ip: the port name when both are empty", u"IP_H2", u"Standard TCP/IP Port",
       {{u"Standard TCP/IP Port", u"IPAddress", u""}, {u"Standard TCP/IP Port", u"HostName", u""}},
       "ip", "IP_H2", "public", "", ""},
      {"port set up URL in capitals: host and port in lower case", u"PSU_9", u"Port Set Up Port",
       {{u"Port Set Up Port", u"URL", u"IPP://HOST.EXAMPLE:631/IPP/PRINT"}}, "host", "host.example:631", "", "", ""},
      {"both a tcp/ip and a Lorvet port: Lorvet's host", u"IP_H3", u"Standard TCP/IP Port",
       {{u"Standard TCP/IP Port", u"IPAddress", u"10.0.0.3"}, {u"Lorvet Port", u"HostName", u"lorvet-host"}},
       "host", "lorvet-host", "", "", ""},
      {"an address with a blank and a switch gives no device", u"IP_H4", u"Standard TCP/IP Port",
       {{u"Standard TCP/IP Port", u"IPAddress", u"10.0.0.4 /O:HKEY_LOCAL_MACHINE\\X"}}, "none", "", "", "", ""},
      {"USB port: no device", u"USB009", u"USB Monitor", {}, "none", "", "", "", ""},
  };
  // The tool writes nothing: the run waits its time on the manual clock.
  actest::ScopedEnv quiet("ZV_JACT_NO_WRITE", "1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UsePort(c.port, c.monitor, c.texts);
    Open();
    std::filesystem::remove(record_);
    // The record file is written by the tool when it has read its command line. Waiting for it
    // makes sure that there is something to read after the run.
    AfterTheStart([this] { return RecordWritten(); });
    zv::clock::UseManualClock();
    // The return value says that the tool was started, while AutoSetupResult() says whether it
    // finished well. Here the first is true and the second false, as the tool leaves no status.
    EXPECT_TRUE(tab->W9xAutoSetup(false));
    EXPECT_FALSE(tab->AutoSetupResult());
    zv::clock::UseRealClock();
    const auto runs = Records();
    ASSERT_EQ(runs.size(), 1u);
    // The switch for the device has to be on the line also when the device is "none", as with the
    // USB port.
    EXPECT_EQ(runs[0].at("device-switch"), "1");
    EXPECT_EQ(runs[0].at("device"), c.device);
    EXPECT_EQ(runs[0].at("address"), c.address);
    EXPECT_EQ(runs[0].at("community"), c.community);
    EXPECT_EQ(runs[0].at("local-port"), c.localPort);
    EXPECT_EQ(runs[0].at("printer"), c.printer);
    EXPECT_EQ(runs[0].at("result-key"), "HKEY_CURRENT_USER\\Software\\Morvade Quel");
  }
}

TEST_F(DeviceAutoSetupTest, TheWaitByTheToolsStatus) {
  // Plays the part of a tool that fails, by writing its status byte directly.
  auto writeStatus = [](BYTE b) {
    actest::SetBytes(HKEY_CURRENT_USER, kResultKey, "Status", {b});
  };
  struct Case {
    const char* what;
    const char* env;  // a tool switch, or null
    std::function<bool()> afterStart;
    bool result;
    bool waited;  // the 240 s ran out
  };
  // In the second case the test first waits for the tool's own 0 and then writes the 2. The other
  // way round the tool could overwrite it. In the third case the tool keeps its working status, so
  // the run has to give up by itself.
  const Case cases[] = {
      {"finished before the first read", nullptr, [] { return Status() == 0; }, true, false},
      {"failed before the first read",
       nullptr, [&] { return Status() == 0 && (writeStatus(2), Status() == 2); }, false, false},
      {"still working after 240 s", "ZV_JACT_KEEP_RUNNING", [] { return Status() == 0xFF; }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<actest::ScopedEnv> env;
    if (c.env) env = std::make_unique<actest::ScopedEnv>(c.env, "1");
    UsePort(u"LPT1:", nullptr, {});
    Open();
    AfterTheStart(c.afterStart);
    zv::clock::UseManualClock();
    EXPECT_TRUE(tab->W9xAutoSetup(false));
    EXPECT_EQ(tab->AutoSetupResult(), c.result);
    if (c.waited) {
      // The manual clock adds up the time slept. The limit is 240 seconds, and up to five more are
      // allowed for the last steps of the wait.
      EXPECT_GE(zv::clock::SleptMilliseconds(), 240000u);
      EXPECT_LT(zv::clock::SleptMilliseconds(), 245000u);
    } else {
      // A status that is already final must end the wait almost at once, without going through the
      // long interval.
      EXPECT_LT(zv::clock::SleptMilliseconds(), 2000u);
    }
    zv::clock::UseRealClock();
  }
}

TEST_F(DeviceAutoSetupTest, AnEarlierRunsFindingsAreNotTakenAsNew) {
  UsePort(u"LPT1:", nullptr, {});
  Open();
  // A finished earlier run, then a tool that never writes.
  actest::SetBytes(HKEY_CURRENT_USER, kResultKey, "Status", {0});
  actest::SetText(HKEY_CURRENT_USER, kResultKey, u"ModelName", u"ZV-M2130");
  actest::ScopedEnv quiet("ZV_JACT_NO_WRITE", "1");
  AfterTheStart([this] { return RecordWritten(); });
  zv::clock::UseManualClock();
  EXPECT_FALSE(tab->OnAutoSetup(false));
  EXPECT_GE(zv::clock::SleptMilliseconds(), 240000u) << "the run waited for this tool";
  zv::clock::UseRealClock();
  // No status value is left, because the old one was deleted and this tool wrote none.
  EXPECT_EQ(Status(), -1) << "the earlier findings were removed before the start";
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Page(), zv::uifeat::kDevAutoConfig)));
}

TEST_F(DeviceAutoSetupTest, AToolThatCannotStartOrALineTooLongRunsNothing) {
  // No tool in the folder the value names.
  UsePort(u"LPT1:", nullptr, {});
  Open();
  std::filesystem::remove(folder_ / "jact");
  // Starting the tool fails, so here the return value itself is false, unlike in the cases where
  // the tool runs and finds nothing.
  EXPECT_FALSE(tab->W9xAutoSetup(false));
  EXPECT_FALSE(tab->AutoSetupResult());
  // A folder name that makes the line longer than its 1024 bytes.
  std::filesystem::copy_file(ZV_CONFIG_TOOL_PATH, folder_ / "jact", std::filesystem::copy_options::overwrite_existing);
  // The tool is back in its folder, so the length is the reason for the refusal: a folder name
  // with 1100 extra characters cannot fit into a line of 1024 bytes.
  actest::SetText(HKEY_LOCAL_MACHINE, kToolKey, u"InstallPath", u"C:\\Tools\\jact\\" + std::u16string(1100, u'x'));
  EXPECT_FALSE(tab->W9xAutoSetup(false));
  EXPECT_TRUE(Records().empty()) << "nothing was started";
  // No installation value: no box in this mode.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, kToolKey);
  zv::msgbox::Clear();
  EXPECT_FALSE(tab->W9xAutoSetup(false));
  EXPECT_EQ(zv::msgbox::Shown().size(), 0u);
}


TEST_F(DeviceAutoSetupTest, TheNewerToolGetsThePrintersNameWithItsQuotesEscaped) {
  const std::u16string name = u"Quote \"Q\" Printer";
  ASSERT_TRUE(zv::spooler::AddPort(u"USB010", u"USB Monitor", u"Virtual printer port for USB"));
  ports_.push_back(u"USB010");
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"DEVICE.XML", u"VQUU84RE.DLL", {u"VQUC84RE.DLL"}));
  ASSERT_TRUE(zv::spooler::InstallDriverFiles(kDriver, {ZV_CONFIG_TOOL_PATH, ZV_VQDISCOVER_PATH}));
  zv::spooler::DeletePrinter(std::u16string_view(name));
  ASSERT_TRUE(zv::spooler::AddPrinter(name, kDriver, u"USB010"));
  // The printer data is set up by hand, because UsePrinter() works with the fixture's printer name
  // and this test needs its own.
  pd = std::make_unique<DevicePrinterData>();
  ASSERT_TRUE(pd->Setup(nullptr, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false));
  const std::vector<BYTE> image = CompiledModel();
  ASSERT_TRUE(pd->SetModelDataForTest(image.data(), static_cast<DWORD>(image.size())));
  pd->UseDevMode(mdtest::MakeDevMode());
  // The newer tool is switched on, and with it the bit that makes it take the printer's name.
  SetHeader(true, true, 0);
  Open();
  actest::ScopedEnv quiet("ZV_JACT_NO_WRITE", "1");
  AfterTheStart([this] { return RecordWritten(); });
  zv::clock::UseManualClock();
  EXPECT_TRUE(tab->W9xAutoSetup(false));
  zv::clock::UseRealClock();
  const auto runs = Records();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].at("form"), "JACT2");
  // The name arrives with its quotes and blanks as one argument. Quotes that were not escaped
  // would end the argument early and cut the name.
  EXPECT_EQ(runs[0].at("printer-p"), "Quote \"Q\" Printer");
  EXPECT_EQ(runs[0].at("device"), "none");
  tab.reset();
  sets.reset();
  // TearDown() deletes the fixture's printer by its own name, so this one has to be removed here,
  // after the page that uses it is gone.
  zv::spooler::DeletePrinter(std::u16string_view(name));
}


TEST_F(DeviceAutoSetupTest, OnlyAnInteractiveWaitShowsTheWaitingWindow) {
  actest::ScopedEnv keep("ZV_JACT_KEEP_RUNNING", "1");
  UsePort(u"LPT1:", nullptr, {});
  Open();
  // The quiet run comes first. The page keeps its waiting-window object after an interactive run,
  // so in the other order the check for null would fail.
  for (bool bInteractive : {false, true}) {
    SCOPED_TRACE(bInteractive ? "interactive" : "not interactive");
    AfterTheStart([] { return Status() == 0xFF; });
    zv::clock::UseManualClock();
    EXPECT_TRUE(tab->W9xAutoSetup(bInteractive));
    EXPECT_FALSE(tab->AutoSetupResult());
    zv::clock::UseRealClock();
    CJactDlg* pWait = tab->JactProgress();
    ASSERT_EQ(pWait != nullptr, bInteractive);
    if (pWait) {
      EXPECT_EQ(pWait->GetTemplateId(), 825u);
      // The object is still there after the wait, but its window has to be closed.
      EXPECT_FALSE(IsWindow(pWait->Window())) << "closed when the wait ended";
    }
  }
  // Shown by hand: a window over the page, closed again.
  HWND hWait = tab->ShowJactProgress(Page());
  ASSERT_NE(hWait, nullptr);
  EXPECT_TRUE(IsWindowVisible(hWait));
  EXPECT_TRUE(tab->CloseJactProgress(hWait));
  EXPECT_FALSE(IsWindow(hWait));
}

}  // namespace
