// The Plug-ins page's option column: which rows exist and how the rows below
// an absent one close up, the status-monitor button by port, program and
// running monitor, the options written on activation, and the colour-list
// entry taken after the ColorTuner ran.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "framework/color_list_record.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "plug_fixture.h"
#include "test_state_dir.h"

using namespace plugins;
using plugtest::ChildRect;
using plugtest::World;

namespace {

constexpr char16_t kMonitors[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\";

// A port of the spooler under a monitor of its own, with its description.
void AddPort(const std::u16string& monitor, const std::u16string& port, const std::u16string& description) {
  const std::u16string path = kMonitors + monitor + u"\\Ports\\" + port;
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(h, u"Description", 0, REG_SZ, reinterpret_cast<const BYTE*>(description.c_str()),
                           static_cast<DWORD>((description.size() + 1) * sizeof(char16_t))),
            ERROR_SUCCESS);
  RegCloseKey(h);
}

// A driver folder of the test's own with the named (empty) files.
std::u16string DriverFolder(const std::string& name, std::initializer_list<const char*> files) {
  const std::filesystem::path dir = std::filesystem::path(zvtest::StateDir()) / ("drv-" + name);
  std::filesystem::create_directories(dir);
  for (const char* f : files) {
    FILE* p = std::fopen((dir / f).c_str(), "wb");
    EXPECT_NE(p, nullptr) << f;
    if (p) std::fclose(p);
  }
  return zv::Utf8ToUtf16(dir.string() + "/");
}

INT Top(World& w, INT id) { return ChildRect(w.Page(), w.Item(id)).top; }

bool InChild() {
  const char* v = std::getenv("ZV_TEST_STATE_INHERIT");
  return v && *v == '1';
}

}  // namespace

// The port test by status-monitor type: the description must carry one of
// the type's words; a port the printer does not use is not looked at.
TEST(PlugInsStatusMonitor, PortTestByTypeThroughTheSpoolersPorts) {
  AddPort(u"USB Monitor", u"ZVUSB001", u"Virtual printer port for USB");
  AddPort(u"Standard TCP/IP Port", u"ZV_10.0.0.5", u"Standard TCP/IP Port");
  struct Row {
    const char16_t* port;
    WORD type;
    bool passes;
  } rows[] = {
      {u"ZVUSB001", 3, false},    {u"ZVUSB001", 2, true},    {u"ZVUSB001", 4, true},
      {u"ZV_10.0.0.5", 3, true},  {u"ZV_10.0.0.5", 5, false},  // a type without words fails a matching port
      {u"ZVNOTHERE:", 3, true},   // not among the local ports
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(zv::Utf16ToUtf8(r.port) + " type " + std::to_string(r.type));
    World w;
    w.pd.port = r.port;
    w.pd.SetStatusMonitorType(r.type);
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.tab->IsStatusMonitorPort(), r.passes);
  }
}

// The button by program and permission: type 0 hides it, a missing program
// hides it, no write permission greys it, the newer monitor is not offered
// for PDL class 11, a print-management port greys it and clears the modes.
TEST(PlugInsStatusMonitor, ButtonByProgramTypeAndPermission) {
  AddPort(u"USB Monitor", u"ZVUSB002", u"USB Printer Port");
  struct Row {
    const char* what;
    WORD type;
    bool olderProgram, newerProgram, write;
    BYTE pdl;
    INT serverPort;
    bool visible, enabled;
  } rows[] = {
      {"older monitor installed", 2, true, false, true, 0, 0, true, true},
      {"no monitor type", 0, true, true, true, 0, 0, false, false},
      {"older program missing", 2, false, true, true, 0, 0, false, false},
      {"newer monitor installed", 4, false, true, true, 0, 0, true, true},
      {"newer monitor, PDL class 11", 4, false, true, true, 11, 0, false, false},
      {"read-only user", 2, true, false, false, 0, 0, true, false},
      {"print-management port", 2, true, false, true, 0, 1, true, false},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    World w;
    std::vector<const char*> files;
    if (r.olderProgram) files.push_back("VQSTMVM.EXE");
    if (r.newerProgram) files.push_back("XNRSTM.EXE");
    w.pd.folder = DriverFolder("sm" + std::to_string(n++), {});
    for (const char* f : files) DriverFolder("sm" + std::to_string(n - 1), {f});
    w.pd.port = u"ZVUSB002";
    w.pd.SetStatusMonitorType(r.type);
    w.pd.bWrite = r.write;
    w.pd.setup.bPdlId = r.pdl;
    w.pd.nServerPort = r.serverPort;
    w.Main()->wStatusMonitor = 3;
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.Visible(kStatusMonitor), r.visible);
    EXPECT_EQ(w.Enabled(kStatusMonitor), r.enabled);
    if (r.serverPort == 1) {
      EXPECT_EQ(w.Main()->wStatusMonitor & 3, 0);
    }
  }
}

// Run in a child process by the test below: the newer monitor of the
// printer, holding its mutex until the parent has looked.
TEST(PlugInsStatusMonitorChild, HoldsTheMonitorsMutex) {
  if (!InChild()) GTEST_SKIP() << "runs in a child process";
  HANDLE m = CreateMutexA(nullptr, TRUE, "morvade_xnrstm500_monitor___zvserver_Plug-ins Queue");
  ASSERT_NE(m, nullptr);
  HANDLE held = OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, u"ZvPlugMonitorHeld");
  HANDLE looked = OpenEventW(SYNCHRONIZE, FALSE, u"ZvPlugMonitorLooked");
  ASSERT_TRUE(held && looked);
  ASSERT_TRUE(SetEvent(held));
  EXPECT_EQ(WaitForSingleObject(looked, 60000), WAIT_OBJECT_0);
  ReleaseMutex(m);
  CloseHandle(m);
  CloseHandle(held);
  CloseHandle(looked);
}

// A newer monitor running for the printer (another process holds the
// printer's mutex) greys the button; without it the button is offered.
TEST(PlugInsStatusMonitor, ARunningNewerMonitorGreysTheButton) {
  AddPort(u"USB Monitor", u"ZVUSB003", u"USB Printer Port");
  auto open = [](World& w) {
    w.pd.folder = DriverFolder("running", {"XNRSTM.EXE"});
    w.pd.port = u"ZVUSB003";
    w.pd.fullName = u"\\\\zvserver\\Plug-ins Queue";
    w.pd.SetStatusMonitorType(4);
    return w.Open();
  };
  {
    World w;
    ASSERT_TRUE(open(w));
    EXPECT_FALSE(w.tab->IsStatusMonitorRunning());
    EXPECT_TRUE(w.Enabled(kStatusMonitor));
  }
  HANDLE held = CreateEventW(nullptr, FALSE, FALSE, u"ZvPlugMonitorHeld");
  HANDLE looked = CreateEventW(nullptr, TRUE, FALSE, u"ZvPlugMonitorLooked");
  ASSERT_TRUE(held && looked);
  int status = -1;
  std::thread child([&] { status = zvtest::RunSelfInChild("PlugInsStatusMonitorChild.HoldsTheMonitorsMutex"); });
  const bool bHeld = WaitForSingleObject(held, 60000) == WAIT_OBJECT_0;
  if (bHeld) {
    World w;
    EXPECT_TRUE(open(w));
    EXPECT_TRUE(w.tab->IsStatusMonitorRunning());
    EXPECT_TRUE(w.Visible(kStatusMonitor));
    EXPECT_FALSE(w.Enabled(kStatusMonitor));
  }
  SetEvent(looked);
  child.join();
  EXPECT_TRUE(bHeld);
  EXPECT_EQ(status, 0);
  CloseHandle(held);
  CloseHandle(looked);
}

// The rows close up: d is one row upwards (the top of 1921 minus the top of
// 1064 as the template has them).
TEST(PlugInsOptionRows, AbsentRowsMoveTheRowsBelowUp) {
  struct Row {
    const char* what;
    bool quiet, emf, client;
    INT rowsUp1017, rowsUp1064;
  } rows[] = {
      {"every row", true, true, true, 0, 0},
      {"no quiet mode, not a client", false, true, false, 2, 1},
      {"no EMF spooling", true, false, true, 1, 1},
      {"no quiet mode, no EMF spooling, not a client", false, false, false, 3, 2},
  };
  INT base1017 = 0, base1064 = 0, d = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    World w;
    w.pd.SetHeaderBit(214, 23, r.quiet);
    w.pd.SetHeaderBit(206, 24, r.emf);
    w.pd.bClient = r.client;
    w.pd.SetStatusMonitorType(2);
    w.pd.folder = DriverFolder("rows", {"VQSTMVM.EXE"});
    ASSERT_TRUE(w.Open());
    EXPECT_TRUE(w.Visible(kStatusMonitor));
    if (r.rowsUp1017 == 0) {
      base1017 = Top(w, kStatusMonitor);
      base1064 = Top(w, kUserProfiles);
      d = Top(w, kEmfSpooling) - base1064;
      ASSERT_LT(d, 0);
      EXPECT_TRUE(w.Visible(kQuietMode));
      w.Snapshot("plugins-rows-all");
      continue;
    }
    EXPECT_EQ(Top(w, kStatusMonitor), base1017 + r.rowsUp1017 * d);
    EXPECT_EQ(Top(w, kUserProfiles), base1064 + r.rowsUp1064 * d);
    EXPECT_EQ(w.Visible(kQuietMode), r.quiet);
    if (!r.quiet && !r.emf && !r.client) w.Snapshot("plugins-rows-closed-up");
  }
}

// A model without the EMF-spooling option hides 1921 and the restore
// button even where the page offers restore defaults.
TEST(PlugInsOptions, NoEmfOptionHidesTheBoxAndTheRestoreButton) {
  World w;
  w.pd.SetHeaderBit(206, 24, false);
  w.manager.bPageMode = 1;
  ASSERT_TRUE(w.Open());
  EXPECT_FALSE(w.Visible(kEmfSpooling));
  EXPECT_FALSE(w.Visible(kDefaultButton));
  EXPECT_FALSE(w.Enabled(kDefaultButton));
}

// Activation by PDL class without write permission: 13 and 9 clear the
// stored EMF spooling, 0, 1 and 2 keep it.
TEST(PlugInsOptions, ActivationByPdlClassWithoutWritePermission) {
  constexpr DWORD kEmf = 1u << 27;
  struct Row {
    BYTE pdl;
    bool keeps;
  } rows[] = {{13, false}, {9, false}, {0, true}, {1, true}, {2, true}, {7, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE("PDL class " + std::to_string(r.pdl));
    World w;
    w.pd.SetHeaderBit(206, 24, true);
    w.pd.bWrite = false;
    w.pd.setup.bPdlId = r.pdl;
    w.Main()->dwFlags |= kEmf;
    ASSERT_TRUE(w.Open());
    EXPECT_EQ((w.Main()->dwFlags & kEmf) != 0, r.keeps);
    EXPECT_EQ(w.Checked(kEmfSpooling), r.keeps);
  }
}

// Restore defaults when only the print-preview flag differs: the flag is
// back, the button ends disabled and the sheet's OK is the default button.
TEST(PlugInsOptions, RestoreDefaultsWhenOnlyThePreviewFlagDiffers) {
  World w;
  w.pd.SetHeaderBit(206, 24, true);
  w.manager.bPageMode = 1;
  w.pd.KeepDefaultDevMode();
  w.Main()->bPreview = w.Main()->bPreview ? 0 : 1;
  const BYTE stored = w.Main()->bPreview;
  ASSERT_TRUE(w.Open());
  EXPECT_TRUE(w.Enabled(kDefaultButton));
  zv::msgbox::ScriptAnswers({IDOK});
  w.Command(kDefaultButton);
  EXPECT_EQ(zv::msgbox::PendingAnswers(), 0u);
  EXPECT_NE(w.Main()->bPreview, stored);
  EXPECT_FALSE(w.Enabled(kDefaultButton));
  // Cancel leaves everything as it is.
  w.Main()->bPreview = stored;
  ASSERT_TRUE(w.tab->Activate(0));
  ASSERT_TRUE(w.Enabled(kDefaultButton));
  zv::msgbox::ScriptAnswers({IDCANCEL});
  w.Command(kDefaultButton);
  EXPECT_EQ(w.Main()->bPreview, stored);
  EXPECT_TRUE(w.Enabled(kDefaultButton));
}

// Without plug-in buttons the restore button keeps its place in the tab
// order; with buttons it comes right behind the last one.
TEST(PlugInsOptions, RestoreButtonInTheTabOrder) {
  {
    World w;
    w.pd.SetHeaderBit(206, 24, true);
    ASSERT_TRUE(w.Open());
    ASSERT_EQ(w.tab->ButtonCount(), 0);
    HWND hPrev = GetWindow(w.Item(kDefaultButton), GW_HWNDPREV);
    HWND hNext = GetWindow(w.Item(kDefaultButton), GW_HWNDNEXT);
    EXPECT_TRUE(hPrev == nullptr || GetDlgCtrlID(hPrev) != 0) << "a template control before it";
    (void)hNext;
  }
  World w;
  w.pd.SetHeaderBit(206, 24, true);
  w.pd.files = {"ZvPlugDlg.dll", "ZvPlug0.dll"};
  ASSERT_TRUE(w.Open());
  ASSERT_EQ(w.tab->ButtonCount(), 2);
  EXPECT_EQ(GetWindow(w.tab->ButtonWindow(1), GW_HWNDNEXT), w.Item(kDefaultButton));
}

// After the ColorTuner ran, the entry pdMain selects is taken from the
// stored colour list: the "Jt" list with its own entry size, or the older
// "ColorList" with 104-byte entries.
TEST(PlugInsColourList, TheSelectedEntryIsTakenAfterTheColorTunerRan) {
  struct Row {
    const char* what;
    bool legacy;
    size_t stride;
  } rows[] = {{"JtColorList, 120-byte entries", false, 120}, {"ColorList only", true, 104}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    World w;
    w.pd.files = {"ZvPlugCT.dll"};
    std::vector<BYTE> list(2 * r.stride, 0);
    for (INT i = 0; i < 2; ++i) {
      ColorAdjEntry e{};
      e.nId = i == 0 ? 5 : 7;
      e.nMode = 1;
      e.nHue = 4;
      e.nSample = i == 0 ? 0 : 2;
      e.values.nHueRotation = i == 0 ? -10 : 30;
      e.values.fBrightness = i == 0 ? 0.0f : 0.5f;
      std::memcpy(list.data() + i * r.stride, &e, sizeof e);
    }
    const DWORD one = 1, two = 2;
    auto put = [&](const char* name, const void* p, size_t cb) {
      const BYTE* b = static_cast<const BYTE*>(p);
      w.pd.printer[name].assign(b, b + cb);
    };
    put(r.legacy ? kLegacyColorListCheckName : kColorListCheckName, &one, 4);
    put(r.legacy ? kLegacyColorListLengthName : kColorListLengthName, &two, 4);
    put(r.legacy ? kLegacyColorListName : kColorListName, list.data(), list.size());
    w.Main()->ColorAdj.nCustomId = 7;
    ASSERT_TRUE(w.Open());
    HWND hTuner = w.tab->FindButtonByName(kColorTuner);
    ASSERT_NE(hTuner, nullptr);
    EXPECT_EQ(GetDlgCtrlID(hTuner), kColorTunerButton);
    w.Press(hTuner);
    EXPECT_EQ(w.Main()->ColorAdj.nSample, 2);
    EXPECT_EQ(w.Main()->ColorAdj.nHue, 30);
    EXPECT_FLOAT_EQ(w.Main()->ColorAdj.fLightness, 0.5f);
    EXPECT_EQ(w.Main()->ColorAdj.dwMode & 0x1Fu, 1u | (4u << 2));
    EXPECT_EQ(w.Main()->ColorAdj.nCustomId, 7);
  }
}

namespace {

// A client printer with the profile module installed, whose default DEVMODE
// is made again as a fresh one (the print-policy fields cleared).
class ProfilePrinterData : public plugtest::PlugPrinterData {
 public:
  INT nSaved = 0, nCreated = 0;
  bool IsModuleInstalled(LPCSTR) override { return true; }
  bool ProfileSaveDefaultDevMode(INT) override {
    ++nSaved;
    return true;
  }
  DEVMODEW* CreateDefaultDevMode() override {
    ++nCreated;
    PDMAIN* m = Main();
    if (m) {
      std::memset(&m->Vqpm, 0, sizeof m->Vqpm);
      m->bProfilesPerUser = 0;
    }
    return GetDevModeW();
  }
};

struct ProfileWorld : tabtest::TabWorld<ProfilePrinterData, pubtest::PubUIManager, CControlSetPlugins> {
  ProfileWorld() : TabWorld({u"ZvPlugTestSheet", u"ZvPlugTestPage", 560, 440, 400, 404, false}, kTabIdPlugIns) {}
};

}  // namespace

// Turning per-user profiles on at a client without stored per-user profiles
// makes the default DEVMODE again and keeps the print policy's user name
// and flags (under print management) and the box's own value; with stored
// profiles, or not on a client, nothing is made again.
TEST(PlugInsOptions, PerUserProfilesOnAClientMakeTheDefaultAgainKeepingThePolicy) {
  struct Row {
    const char* what;
    bool client;
    DWORD storedProfiles;
    bool remade;
  } rows[] = {{"client without per-user profiles", true, 0, true},
              {"client with per-user profiles", true, 2, false},
              {"not a client", false, 0, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ProfileWorld w;
    w.pd.bClient = r.client;
    if (r.storedProfiles) w.pd.SetUserDword("ZvProfileCount", r.storedProfiles);
    w.pd.setup.bVqpm = 1;
    const std::u16string user = u"alice";
    std::memcpy(w.Main()->Vqpm.wszUsernameVqpm, user.c_str(), (user.size() + 1) * sizeof(char16_t));
    w.Main()->Vqpm.dwPolicyFlags = 0x105;
    w.Main()->bProfilesPerUser = 0;
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(w.Visible(kUserProfiles));
    ASSERT_FALSE(w.Checked(kUserProfiles));
    SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(kUserProfiles, BN_CLICKED),
                 reinterpret_cast<LPARAM>(w.Item(kUserProfiles)));
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(w.pd.nCreated, r.remade ? 1 : 0);
    EXPECT_EQ(w.pd.nSaved, r.remade ? 1 : 0);
    EXPECT_TRUE(w.Checked(kUserProfiles));
    EXPECT_EQ(w.Main()->bProfilesPerUser, 1);
    EXPECT_EQ(std::u16string(w.Main()->Vqpm.wszUsernameVqpm), user);
    EXPECT_EQ(w.Main()->Vqpm.dwPolicyFlags & 0x1FFu, 0x105u);
  }
}

// Duplex memory on activation: with the lock (setup +16 bit 14) or the
// policy's forced duplex (+1816 bit 6) and +1001 set, duplex that is
// available but off comes back on with the remembered mode, or mode 2 when
// none is remembered; without the memory nothing changes.
TEST(PlugInsOptions, ActivationBringsRememberedDuplexBack) {
  struct Row {
    const char* what;
    bool lock, policy;
    BYTE keep;
    WORD remembered;
    bool on;
    WORD mode;
  } rows[] = {
      {"lock, remembered mode 1", true, false, 1, 1, true, 1},
      {"policy, nothing remembered", false, true, 1, 0, true, 2},
      {"lock without +1001", true, false, 0, 1, false, 0},
      {"no lock, no policy", false, false, 1, 1, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    World w;
    if (r.lock) w.pd.setup.sAdminFlags.dwFlags |= 1u << 14;
    if (r.policy) w.Main()->Vqpm.dwPolicyFlags |= 1u << 6;
    w.Main()->bKeepDuplex = r.keep;
    w.Main()->wRememberedDuplex = r.remembered;
    w.Main()->Duplex.wFlags &= static_cast<WORD>(~1u);
    w.Main()->Duplex.wDuplex = 0x8000;
    ASSERT_TRUE(w.Open());
    EXPECT_EQ((w.Main()->Duplex.wFlags & 1u) != 0, r.on);
    if (r.on) {
      EXPECT_EQ(w.Main()->Duplex.wDuplex & 0x3FFF, r.mode);
      EXPECT_EQ(w.Main()->Duplex.wDuplex & 0xC000, 0x8000) << "the top two bits are kept";
    }
  }
}
