// The About box, the status-monitor settings and the legal notice, hosted
// headless over the stand-in resource module: which controls show, what is
// painted, what OK stores and what is started.
#include <gtest/gtest.h>

#include "platform/ui_calllog.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "modal_script.h"
#include "about/about_model.h"
#include "about/module_install.h"
#include "about/plugin_list_dlg.h"
#include "about/version_dlg.h"
#include "framework/module_mgr_impl.h"
#include "framework/module_record.h"
#include "platform/commctrl_listview.h"
#include "platform/msgbox.h"
#include "colour/dialog_kit.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "layout/dialogs/tests/layout_dialog_fixture.h"
#include "platform/commctrl_common.h"
#include "platform/fs.h"
#include "platform/function_discovery.h"
#include "platform/prsht.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/state.h"
#include "platform/strings.h"
#include "tests/recording_ui_manager.h"
#include "uifeat/about_dlg.h"

namespace {

using dlgtest::Checked;
using dlgtest::Enabled;
using dlgtest::ModalScript;

// The trailing backslash is needed: the ini path and the expected command lines are built by
// appending a file name to it.
constexpr char16_t kDriverDir[] = u"C:\\ZvAboutTest\\";

// Printer data with the driver folder, driver and printer information and
// printer-data writes of a test.
class AboutPrinterData : public dlgtest::DialogPrinterData {
 public:
  std::u16string driverDir = kDriverDir;
  // The quotation marks are deliberate, so that each command line made from this name must show
  // them as %22.
  std::u16string printerName = u"Office \"West\" Printer";
  std::u16string portName = u"IP_192.0.2.9";
  // Its base name gives the tag 84RE, which the pre-release cases match against the ini file's
  // DLLname.
  std::u16string configFile = u"C:\\ZvAboutTest\\VQUU84RE.DLL";
  BYTE bUniversal = 0;
  bool bHighDpi = false;

  std::u16string helpFile;  // empty: the model's
  LPCWSTR GetDriverDirectory() override { return driverDir.c_str(); }
  LPCWSTR GetHelpFileName() override {
    return helpFile.empty() ? dlgtest::DialogPrinterData::GetHelpFileName() : helpFile.c_str();
  }
  LPCWSTR GetPrinterName() override { return printerName.c_str(); }
  BYTE GetUniversalDriverFlag() override { return bUniversal; }
  bool IsHighDpiScreen() override { return bHighDpi; }
  // Writes go into the same map that the tests fill beforehand, so a later read by the dialog or
  // by Dword sees what was stored. The type argument is ignored.
  bool SetPrinterRegData(LPCSTR name, DWORD, LPCVOID pData, DWORD cb) override {
    const BYTE* p = static_cast<const BYTE*>(pData);
    values[name].assign(p, p + cb);
    return true;
  }
  // A record followed by its texts, each terminated.
  template <typename Info>
  bool Pack(const std::vector<std::u16string>& texts, std::vector<LPWSTR Info::*> fields, LPBYTE pBuffer, DWORD cb,
            LPDWORD pcbNeeded) {
    // Follows the spooler's two-call pattern: the needed size is reported even when the buffer is
    // missing or too small, and the call then returns false. Each text takes its length plus a
    // terminator, so "LPT1:" adds 12 bytes. texts and fields are paired by index and must be
    // equally long.
    DWORD need = sizeof(Info);
    for (const auto& t : texts) need += static_cast<DWORD>((t.size() + 1) * sizeof(WCHAR));
    if (pcbNeeded) *pcbNeeded = need;
    if (!pBuffer || cb < need) return false;
    // Zeroing the record leaves the pointers that no text fills as null, so code under test meets
    // null for those fields and not leftover bytes.
    std::memset(pBuffer, 0, need);
    auto* info = reinterpret_cast<Info*>(pBuffer);
    auto* at = reinterpret_cast<WCHAR*>(pBuffer + sizeof(Info));
    for (size_t i = 0; i < texts.size(); ++i) {
      // The copy goes by size and not up to the first null, so embedded terminators survive. A
      // list of terminated entries gets one more null from the added character, which forms the
      // double null that ends a multi-string.
      std::memcpy(at, texts[i].c_str(), (texts[i].size() + 1) * sizeof(WCHAR));
      info->*fields[i] = at;
      at += texts[i].size() + 1;
    }
    return true;
  }
  std::u16string driverName = u"Morvade About Test Driver";
  std::u16string dataFile = u"C:\\ZvAboutTest\\AB1234.XML";
  std::u16string dependentFiles;  // terminated entries
  LPCWSTR GetDriverName() override { return driverName.c_str(); }
  LPCWSTR GetFullPrinterName() override { return printerName.c_str(); }
  bool GetDriverInfo(DWORD dwLevel, LPBYTE pBuffer, DWORD cb, LPDWORD pcbNeeded) override {
    if (dwLevel != 3) return false;
    return Pack<DRIVER_INFO_3W>({driverName, configFile, dataFile, dependentFiles},
                                {&DRIVER_INFO_3W::pName, &DRIVER_INFO_3W::pConfigFile, &DRIVER_INFO_3W::pDataFile,
                                 &DRIVER_INFO_3W::pDependentFiles},
                                pBuffer, cb, pcbNeeded);
  }
  bool GetPrinterInfo(DWORD dwLevel, LPBYTE pBuffer, DWORD cb, LPDWORD pcbNeeded) override {
    if (dwLevel != 2) return false;
    return Pack<PRINTER_INFO_2W>({printerName, portName},
                                 {&PRINTER_INFO_2W::pPrinterName, &PRINTER_INFO_2W::pPortName}, pBuffer, cb,
                                 pcbNeeded);
  }
  // A missing value, or one that is not four bytes long, reads as 0xFFFFFFFF. A test that expects
  // 0 therefore fails when nothing was written at all.
  DWORD Dword(const std::string& name) const {
    auto it = values.find(name);
    DWORD v = 0xFFFFFFFFu;
    if (it != values.end() && it->second.size() == 4) std::memcpy(&v, it->second.data(), 4);
    return v;
  }
};

// One printer as the dialogs see it: a model header image, a DEVMODE, the printer data and the
// control sets that point to it. The tests adjust header and data first, then call Load(), then
// open a dialog. The control sets keep a pointer to pd, so the object must outlive the dialog.
struct Printer {
  // A model header of the given length (the PDL list follows the fixed
  // fields).
  explicit Printer(DWORD headerLength = MD_MODEL_HEADER_SIZE) {
    header = image.Add(MD_SECTION_HEADER, 0, headerLength);
    devmode = mdtest::MakeDevMode();
  }
  // Adds bits to the DWORD already in the image, so several calls on one offset add up. HBits(190,
  // {27}) sets 1 << 27 and leaves the other 31 bits alone.
  void HBits(DWORD offset, std::initializer_list<int> bits) {
    DWORD v = 0;
    std::memcpy(&v, image.Bytes().data() + header + offset, 4);
    for (int b : bits) v |= 1u << b;
    image.Put(header + offset, v);
  }
  // Replaces the whole value at the offset, unlike HBits, so bits set there earlier are lost. The
  // type argument decides how many bytes are written, which is why the calls spell it out. At
  // offset 194 the brand lies in the low bits and the class from bit 5: 3u << 5 is class 3 with
  // brand 0.
  template <typename T>
  void H(DWORD offset, T value) {
    image.Put(header + offset, value);
  }
  void Load() {
    pd.UseImage(image);
    pd.UseDevMode(devmode);
    sets.SetPrinterData(&pd);
    sets.SetModuleIndex(1);
  }
  PDMAIN* Main() { return pd.Main(); }

  mdtest::ModelImage image;
  size_t header = 0;
  std::vector<BYTE> devmode;
  AboutPrinterData pd;
  CMainControlSets sets{nullptr};
};

RECT ItemRect(HWND dlg, int id) { return zv::uifeat::DlgItemRect(dlg, id); }

// A user's click on a check box: it checks itself and tells the dialog.
void Click(HWND dlg, int id) {
  SendMessageW(GetDlgItem(dlg, id), BM_CLICK, 0, 0);
  zv::ui::PumpUntilIdle();
}

bool Visible(HWND dlg, int id) { return IsWindowVisible(GetDlgItem(dlg, id)) != FALSE; }

// Sends only the command, without touching the control, so a check box does not toggle itself as
// it does with Click. It also reaches hidden or disabled controls, which the consent and policy
// cases rely on.
void Press(HWND dlg, int id) {
  SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
  zv::ui::PumpUntilIdle();
}

// Writes <build>/snapshots/about/<name>.png.
void Snapshot(HWND dlg, const std::string& name) {
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(dlg, false, &pixels, &w, &h)) << name;
  const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  EXPECT_FALSE(zv::ui::WriteSnapshotForReview("about", name, view).empty()) << name;
}

// The 3-D view's ini file in the test's driver folder, removed afterwards.
class IniFile {
 public:
  // Creates the driver folder if needed and writes the keys to the section "Version Number". The
  // object has to live while the dialog opens; its destructor deletes the file but leaves the
  // folder.
  explicit IniFile(const std::vector<std::pair<std::u16string, std::u16string>>& keys) {
    CreateDirectoryW(kDriverDir, nullptr);
    for (const auto& [k, v] : keys) WritePrivateProfileStringW(u"Version Number", k.c_str(), v.c_str(), Path().c_str());
  }
  ~IniFile() { DeleteFileW(Path().c_str()); }
  static std::u16string Path() { return std::u16string(kDriverDir) + u"JtRX3D.ini"; }
};

}  // namespace

// ---- Pure rules.

TEST(AboutRules, PicturesByBrandAndUniversalDriver) {
  using zv::uifeat::about::PictureFor;
  using zv::uifeat::about::PictureSource;
  // Without the OEM flag the brand has no effect: brand 26 still gives the driver's own picture,
  // with the universal flag choosing 60207 over 2587. Among the OEM rows, brands 0 and 3 have a
  // second picture for the universal driver, and brand 31 gets the same id 145 as plain brand 0.
  struct Case {
    bool oem;
    DWORD brand;
    bool universal;
    PictureSource::Kind kind;
    UINT id;
  } cases[] = {
      {false, 0, false, PictureSource::kUiPng, 2587},   {false, 26, true, PictureSource::kUiPng, 60207},
      {true, 0, false, PictureSource::kOemPng, 145},    {true, 0, true, PictureSource::kOemPng, 149},
      {true, 1, true, PictureSource::kOemPng, 148},     {true, 2, false, PictureSource::kOemPng, 151},
      {true, 3, false, PictureSource::kOemPng, 4},      {true, 3, true, PictureSource::kOemPng, 144},
      {true, 4, false, PictureSource::kOemBitmap, 111}, {true, 5, true, PictureSource::kOemBitmap, 112},
      {true, 7, false, PictureSource::kOemBitmap, 115}, {true, 9, false, PictureSource::kOemPng, 150},
      {true, 26, false, PictureSource::kOemPng, 153},   {true, 31, true, PictureSource::kOemPng, 145},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.oem << " brand " << c.brand << " universal " << c.universal);
    const PictureSource s = PictureFor(c.oem, c.brand, c.universal);
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.uId, c.id);
  }
}

TEST(AboutRules, NoticePositions) {
  using zv::uifeat::about::NoticePosition;
  // The results are cut to whole pixels, not rounded: 133.5 gives 133. The first two rows differ
  // only in the notice flag, and the OEM brand 20 row lands at the same point as brand 2.
  struct Case {
    bool oem;
    DWORD brand;
    bool notice;
    LONG x, y;
  } cases[] = {
      // w 400, h 300: 0.43 w = 172, 0.445 h = 133.5.
      {false, 0, true, 100, 174}, {false, 0, false, 174, 133}, {true, 1, false, 179, 148},
      {true, 7, false, 179, 148}, {true, 4, false, 188, 133},  {true, 5, false, 107, 133},
      {true, 26, false, 142, 133}, {true, 2, false, 55, 133},  {true, 20, true, 55, 133},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.oem << " brand " << c.brand);
    const POINT pt = NoticePosition(c.oem, c.brand, c.notice, 400, 300);
    EXPECT_EQ(pt.x, c.x);
    EXPECT_EQ(pt.y, c.y);
  }
}

TEST(AboutRules, FileTagOfTheConfigurationFile) {
  using zv::uifeat::about::FileTagOf;
  // The tag is the base name without its first four characters and its extension. The shorter name
  // VQUU8 leaves just "8". A dot in a folder name must not be taken for the start of an extension,
  // and a name with nothing after the four characters gives an empty tag.
  EXPECT_EQ(FileTagOf(u"C:\\drv\\VQUU84RE.DLL"), u"84RE");
  EXPECT_EQ(FileTagOf(u"VQUU84RE.DLL"), u"84RE");
  EXPECT_EQ(FileTagOf(u"C:\\drv\\VQUU8.DLL"), u"8");
  EXPECT_EQ(FileTagOf(u"C:\\drv.x\\VQUU"), u"");
  EXPECT_EQ(FileTagOf(u""), u"");
}

// ---- The About box.

struct ShownControls {
  bool plugIns;
  RECT policy;
  RECT plugInsRect;
};

// Opens the About box and gathers its control states from inside the modal loop, since the window
// is gone once DoModal returns. more runs last, on the live window, after the checks common to all
// cases. Template 1143 and result 1 are expected whatever the printer is.
ShownControls RunAbout(Printer& p, std::function<void(HWND, CAboutDlg&)> more = nullptr) {
  ShownControls shown{};
  CAboutDlg dlg;
  ModalScript script([&](HWND h) {
    // After every initialisation these stay hidden and disabled.
    for (int id : {1195, 1192, 1193, 61408, 1016}) {
      SCOPED_TRACE(id);
      EXPECT_FALSE(Visible(h, id));
      EXPECT_FALSE(Enabled(h, id));
    }
    EXPECT_TRUE(Visible(h, 2019));
    shown.plugIns = Visible(h, 1191);
    shown.policy = ItemRect(h, 1016);
    shown.plugInsRect = ItemRect(h, 1191);
    if (more) more(h, dlg);
  });
  EXPECT_EQ(dlg.DoModal(script.Owner(), p.Main(), &p.sets), 1);
  EXPECT_TRUE(script.Ran());
  EXPECT_EQ(script.Template(), 1143);
  return shown;
}

TEST(AboutDialog, PlugInsButtonByModelAndSetup) {
  // Each row changes one condition from the plain model. The class and family rows come in
  // contrasting groups: class 2 with family 45 hides the button, class 1 with family 45 keeps it,
  // and class 1 with family 32 hides it. The last row repeats the hidden class 2 pair without bit
  // 8 at offset 214 and the button returns, so that bit is required.
  struct Case {
    const char* name;
    std::function<void(Printer&)> set;
    bool plugIns;
  } cases[] = {
      {"plain model", [](Printer&) {}, true},
      {"OEM brand 26", [](Printer& p) { p.HBits(190, {27}); p.H<DWORD>(194, 26); }, false},
      {"OEM brand 1", [](Printer& p) { p.HBits(190, {27}); p.H<DWORD>(194, 1); }, true},
      {"setup flag bit 14", [](Printer& p) { p.pd.setup.dwOptionFlags |= 1u << 14; }, false},
      {"PDL class 11", [](Printer& p) { p.pd.setup.bPdlId = 11; }, false},
      {"header 206 bit 31", [](Printer& p) { p.HBits(206, {31}); }, false},
      {"universal driver", [](Printer& p) { p.pd.bUniversal = 1; }, false},
      {"class 2 family 45", [](Printer& p) { p.HBits(198, {30}); p.HBits(214, {8}); p.H<DWORD>(194, 2u << 5); p.H<WORD>(250, 45); }, false},
      {"class 1 family 32", [](Printer& p) { p.HBits(198, {30}); p.HBits(214, {8}); p.H<DWORD>(194, 1u << 5); p.H<WORD>(250, 32); }, false},
      {"class 1 family 45", [](Printer& p) { p.HBits(198, {30}); p.HBits(214, {8}); p.H<DWORD>(194, 1u << 5); p.H<WORD>(250, 45); }, true},
      {"family 45 without 214 bit 8", [](Printer& p) { p.HBits(198, {30}); p.H<DWORD>(194, 2u << 5); p.H<WORD>(250, 45); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new printer for every case keeps the header bits of one row out of the next. set must run
    // before Load().
    Printer p;
    c.set(p);
    p.Load();
    const ShownControls shown = RunAbout(p);
    EXPECT_EQ(shown.plugIns, c.plugIns);
    // The policy button (hidden all the same) takes the plug-ins button's place.
    // (RECT is a packed record: its fields are read into values first.)
    const LONG policyLeft = shown.policy.left, plugInsLeft = shown.plugInsRect.left;
    if (c.plugIns) {
      EXPECT_NE(policyLeft, plugInsLeft);
    } else {
      EXPECT_EQ(policyLeft, plugInsLeft);
    }
  }
}

TEST(AboutDialog, PictureAndVersionLine) {
  struct Case {
    const char* snapshot;
    BYTE universal;
    bool notice;
  } cases[] = {{"about", 0, false}, {"about_universal_driver", 1, false}, {"about_notice", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.snapshot);
    Printer p;
    p.pd.bUniversal = c.universal;
    // Bit 18 at offset 206 is what makes the notice appear on a build that is not a pre-release.
    if (c.notice) p.HBits(206, {18});
    p.Load();
    RunAbout(p, [&](HWND h, CAboutDlg& dlg) {
      Snapshot(h, c.snapshot);
      EXPECT_TRUE(dlg.PictureMade());
      EXPECT_EQ(dlg.VersionText(), dlgtest::DialogPrinterData::EnglishTexts().at(2001));
      EXPECT_EQ(dlg.NoticeDrawn(), c.notice);
      EXPECT_FALSE(dlg.PreReleaseState().bPreRelease);
    });
  }
}

// Without the OEM module the OEM pictures cannot be made: nothing is painted
// and the buttons still work.
TEST(AboutDialog, OemBrandWithoutItsModulePaintsNothing) {
  Printer p;
  p.HBits(190, {27});
  p.H<DWORD>(194, 26);
  p.Load();
  RunAbout(p, [](HWND h, CAboutDlg& dlg) {
    zv::ui::PumpUntilIdle();
    // Marks the window as dirty and has it painted at once, so that the checks below follow a
    // completed paint and do not pass merely because none had happened.
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    EXPECT_FALSE(dlg.PictureMade());
    EXPECT_TRUE(dlg.VersionText().empty());
    // The module version dialog runs and closes.
    WORD nested = 0;
    {
      // This second script serves only the nested module version dialog, and its block ends before
      // the outer script continues. nested becomes 1194 only when that control exists, because
      // GetDlgCtrlID returns 0 for a null window.
      ModalScript inner([&](HWND v) { nested = static_cast<WORD>(GetDlgCtrlID(GetDlgItem(v, 1194))); });
      Press(h, 2019);
      EXPECT_TRUE(inner.Ran());
      EXPECT_EQ(inner.Template(), 219);
    }
    EXPECT_EQ(nested, 1194);
    EXPECT_TRUE(IsWindow(h));
  });
}

TEST(AboutDialog, PreReleaseFromTheIniFile) {
  // match says whether the ini tag equals the tag of the configuration file; the pre-release state
  // itself does not depend on it. The version text uses string 2001 when a side or custom name is
  // given, even with another tag, and 2000 when both are empty.
  struct Case {
    const char* name;
    std::u16string dllName, side, custName;
    bool match;
    UINT versionString;
  } cases[] = {
      {"matching tag", u"84RE", u"-Side B", u"Custom Build", true, 2001},
      {"other tag", u"77XX", u"-Side B", u"Custom Build", false, 2001},
      {"no side nor name", u"84RE", u"", u"", true, 2000},
      // The name is cut to its 4 characters before it is compared.
      {"long texts cut", u"84REXX", u"123456789012345678901234", u"", true, 2001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The ini file has to be on disk before the box opens, and it is deleted at the end of each
    // pass, so no case reads the keys of the one before.
    IniFile ini({{u"IsPreRelease", u"1"}, {u"DLLname", c.dllName}, {u"DLLside", c.side}, {u"DLLcustname", c.custName}});
    Printer p;
    p.Load();
    RunAbout(p, [&](HWND h, CAboutDlg& dlg) {
      InvalidateRect(h, nullptr, TRUE);
      UpdateWindow(h);
      zv::ui::PumpUntilIdle();
      const auto& pr = dlg.PreReleaseState();
      EXPECT_TRUE(pr.bPreRelease);
      EXPECT_EQ(pr.bIniMatch, c.match);
      EXPECT_LE(pr.tag.size(), 4u);
      EXPECT_LE(pr.side.size(), 20u);
      std::u16string expected = dlgtest::DialogPrinterData::EnglishTexts().at(c.versionString);
      // The side text is appended only when the tag matches, and is cut to 20 characters: the
      // 24-digit text ends at its twentieth digit. The custom name never shows up in
      // VersionText().
      if (c.match) expected += c.side.substr(0, 20);
      EXPECT_EQ(dlg.VersionText(), expected);
      EXPECT_TRUE(dlg.NoticeDrawn());
      if (c.match && !c.side.empty()) Snapshot(h, "about_pre_release");
    });
  }
}

TEST(AboutDialog, PreReleaseFromTheRegistry) {
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Morvade Quel\\Shared Files", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  // Only the exact value 1 marks a pre-release; 2 is read without error but does not count. No ini
  // file exists in this test, so the registry alone decides.
  for (DWORD value : {1u, 2u}) {
    SCOPED_TRACE(value);
    ASSERT_EQ(RegSetValueExW(hKey, u"IsPreRelease", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
              ERROR_SUCCESS);
    Printer p;
    p.Load();
    RunAbout(p, [&](HWND, CAboutDlg& dlg) { EXPECT_EQ(dlg.PreReleaseState().bPreRelease, value == 1); });
  }
  // The value is machine-wide for the test process's registry, so leaving it behind would turn
  // later About boxes into pre-release ones.
  RegDeleteValueW(hKey, u"IsPreRelease");
  RegCloseKey(hKey);
}

// The consent is read from "ZvTelemetry" and its box stays hidden; its
// command writes the value and both bytes of pdMain.
TEST(AboutDialog, ConsentCommandWritesTheValueAndPdMain) {
  Printer p;
  // A stored 5 is reported as consent 1, so the raw number is not passed on. The first command
  // then writes 0 and the second writes 1, not 5 again.
  p.pd.SetDword("ZvTelemetry", 5);
  p.Load();
  RunAbout(p, [&](HWND h, CAboutDlg& dlg) {
    EXPECT_EQ(dlg.Consent(), 1);
    EXPECT_TRUE(Checked(h, 61408));
    Press(h, 61408);
    EXPECT_EQ(dlg.Consent(), 0);
    EXPECT_EQ(p.pd.Dword("ZvTelemetry"), 0u);
    // Press leaves the box itself alone, so this shows that the dialog updates the check mark from
    // its own state.
    EXPECT_FALSE(Checked(h, 61408));
    EXPECT_EQ(p.Main()->bUsageConsent[0], 0);
    EXPECT_EQ(p.Main()->bUsageConsent[1], 0);
    Press(h, 61408);
    EXPECT_EQ(p.pd.Dword("ZvTelemetry"), 1u);
    EXPECT_EQ(p.Main()->bUsageConsent[0], 1);
    EXPECT_EQ(p.Main()->bUsageConsent[1], 1);
    // The policy button opens the usage-statistics consent dialog; Cancel
    // there changes nothing.
    zvtest::ModalScript script;
    int opened = 0;
    // Four steps are queued, but one that meets a window without a Cancel button returns without
    // counting. The total of exactly one shows that the policy button opened a single dialog.
    for (int i = 0; i < 4; ++i)
      script.Then([&](HWND dlg) {
        if (!GetDlgItem(dlg, IDCANCEL)) return;
        ++opened;
        SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDCANCEL)));
      });
    Press(h, 1016);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(p.pd.Dword("ZvTelemetry"), 1u);
  });
}

// Closing refreshes the current page with PSN_SETACTIVE from control 30000,
// except on the Device tab.
class PageUIManager : public tabtest::RecordingUIManager {
 public:
  INT nPage = 6000;
  INT GetHelpPageId() override { return nPage; }
};

TEST(AboutDialog, ClosingRefreshesThePageUnlessTheDeviceTab) {
  // The window procedure is a lambda without captures, as a plain function pointer must be, so it
  // can reach only static storage. The list therefore lasts across passes and is cleared at the
  // start of each one.
  static std::vector<std::pair<UINT_PTR, INT>> notes;
  // A static initialiser runs once, which keeps the class from being registered a second time
  // under the same name; that call would fail.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpszClassName = u"ZvAboutTestPage";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_NOTIFY) {
        const auto* nm = reinterpret_cast<const NMHDR*>(l);
        notes.emplace_back(nm->idFrom, static_cast<INT>(nm->code));
        EXPECT_EQ(w, 30000u);
        return 0;
      }
      return DefWindowProcW(h, m, w, l);
    };
    return RegisterClassExW(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  // 6000 stands for an ordinary page and 15 for the Device tab. The first expects exactly one
  // PSN_SETACTIVE notification, the second none and RefreshSent() false.
  for (INT page : {6000, 15}) {
    SCOPED_TRACE(page);
    notes.clear();
    HWND hPage = CreateWindowExW(0, u"ZvAboutTestPage", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    PageUIManager ui;
    ui.hActivePage = hPage;
    ui.nPage = page;
    Printer p;
    p.Load();
    p.sets.SetUIManager(&ui);
    CAboutDlg dlg;
    ModalScript script([](HWND h) { Press(h, IDOK); });
    EXPECT_EQ(dlg.DoModal(script.Owner(), p.Main(), &p.sets), 1);
    if (page == 15) {
      EXPECT_TRUE(notes.empty());
      EXPECT_FALSE(dlg.RefreshSent());
    } else {
      ASSERT_EQ(notes.size(), 1u);
      EXPECT_EQ(notes[0].first, 30000u);
      EXPECT_EQ(notes[0].second, PSN_SETACTIVE);
    }
    p.sets.SetUIManager(nullptr);
    DestroyWindow(hPage);
  }
}

// Without a DEVMODE the box still opens with its labels and closes with 1.
TEST(AboutDialog, NoDevModeStopsInitialisation) {
  Printer p;
  // These are the steps of Load() without UseDevMode, so the dialog finds no private block behind
  // the printer data.
  p.pd.UseImage(p.image);
  p.sets.SetPrinterData(&p.pd);
  p.sets.SetModuleIndex(1);
  CAboutDlg dlg;
  ModalScript script([&](HWND h) {
    EXPECT_EQ(dlgtest::ItemText(h, 2019), dlgtest::DialogPrinterData::EnglishTexts().at(86));
    Press(h, 61408);  // nothing without a private block
    EXPECT_EQ(dlg.Consent(), 0);
  });
  EXPECT_EQ(dlg.DoModal(script.Owner(), p.Main(), &p.sets), 1);
  // Checks that the entry is absent instead of reading it through Dword, so a write of any value
  // or size would be caught.
  EXPECT_TRUE(p.pd.values.find("ZvTelemetry") == p.pd.values.end());
}

// ---- The status-monitor settings.

namespace {

using namespace zv::uifeat::statusmonitor;

// The state of the dialog as it opened, taken before the script acts, plus the modal result and
// the template used. It is returned by value because the window and the dialog object both end
// inside RunMonitor.
struct MonitorRun {
  INT_PTR result = 0;
  bool monitorChecked = false, notifyChecked = false, notifyEnabled = false, notifyShown = false;
  WORD template_ = 0;
};

MonitorRun RunMonitor(Printer& p, std::function<void(HWND, CAboutStatusMonitorDlg&)> script) {
  MonitorRun run;
  CAboutStatusMonitorDlg dlg;
  ModalScript modal([&](HWND h) {
    run.monitorChecked = Checked(h, 5106);
    run.notifyChecked = Checked(h, 5107);
    run.notifyEnabled = Enabled(h, 5107);
    run.notifyShown = Visible(h, 5107);
    if (script) script(h, dlg);
  });
  run.result = dlg.DoModal(modal.Owner(), p.Main(), &p.sets);
  run.template_ = modal.Template();
  return run;
}

}  // namespace

TEST(StatusMonitorDialog, UndecidedValuesComeFromPrinterData) {
  // In the last row 5 & 3 is 1, so the monitor is on, while 6 & 3 is 2: the notification box shows
  // unchecked and OK stores 2 again. With the monitor value missing, the notification box is
  // disabled but keeps its check mark and its 1.
  struct Case {
    const char* name;
    int monitorValue;  // "StatusMonitor", -1 missing
    int notifyValue;   // "PrintNotify", -1 missing
    bool notifications;
    bool monitorChecked, notifyChecked, notifyEnabled, notifyShown;
    WORD storedMonitor, storedNotify;
  } cases[] = {
      {"both on", 1, 1, true, true, true, true, true, 1, 1},
      {"monitor on, notify missing", 1, -1, true, true, false, true, true, 1, 0},
      {"monitor missing", -1, 1, true, false, true, false, true, 0, 1},
      {"no print notifications", 1, 1, false, true, false, false, false, 1, 0},
      {"high bits of the value ignored", 5, 6, true, true, false, true, true, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Printer p;
    if (c.notifications) p.HBits(214, {16});
    // Level 1 is below 4, so the settings dialog opens instead of the newer program being started.
    p.H<WORD>(282, 1);
    if (c.monitorValue >= 0) p.pd.SetDword("StatusMonitor", static_cast<DWORD>(c.monitorValue));
    if (c.notifyValue >= 0) p.pd.SetDword("PrintNotify", static_cast<DWORD>(c.notifyValue));
    p.Load();
    p.Main()->wStatusMonitor = 0x0102;  // bits 0-1 undecided, other bits kept
    // 0x0406 is 0x0404 plus the undecided 2. After OK the 0x0404 must remain, with only the low
    // two bits replaced: the first row ends at 0x0405.
    p.Main()->wPrintNotify = 0x0406;
    const MonitorRun run = RunMonitor(p, [](HWND h, CAboutStatusMonitorDlg&) { Press(h, IDOK); });
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.template_, 400);
    EXPECT_EQ(run.monitorChecked, c.monitorChecked);
    EXPECT_EQ(run.notifyChecked, c.notifyChecked);
    EXPECT_EQ(run.notifyEnabled, c.notifyEnabled);
    EXPECT_EQ(run.notifyShown, c.notifyShown);
    EXPECT_EQ(p.Main()->wStatusMonitor, 0x0100 | c.storedMonitor);
    // Without print notifications the word is not resolved and OK stores 0.
    EXPECT_EQ(p.Main()->wPrintNotify, 0x0404 | c.storedNotify);
  }
}

TEST(StatusMonitorDialog, ChecksAndCancel) {
  Printer p;
  p.HBits(214, {16});
  p.H<WORD>(282, 2);
  p.Load();
  // Both words are already decided, so the printer data is not asked and the boxes open checked.
  p.Main()->wStatusMonitor = 1;
  p.Main()->wPrintNotify = 1;
  // Unchecking the monitor clears and disables the notifications; checking
  // it again enables them unchecked.
  RunMonitor(p, [](HWND h, CAboutStatusMonitorDlg& dlg) {
    // Click is used here and not Press because the check mark itself is tested, and only BM_CLICK
    // makes the box toggle.
    Click(h, 5106);
    EXPECT_FALSE(Enabled(h, 5107));
    EXPECT_FALSE(Checked(h, 5107));
    EXPECT_EQ(dlg.NotifyValue(), 0);
    Click(h, 5106);
    EXPECT_TRUE(Enabled(h, 5107));
    EXPECT_FALSE(Checked(h, 5107));
    Snapshot(h, "status_monitor");
    Press(h, IDOK);
  });
  EXPECT_EQ(p.Main()->wStatusMonitor, 1);
  EXPECT_EQ(p.Main()->wPrintNotify, 0);
  // Cancel stores nothing, but an undecided value resolved at opening stays.
  p.Main()->wStatusMonitor = 2;
  // Opening turns the undecided 2 into 1 in pdMain at once. The click then switches only the
  // dialog's own copy to 0, which Cancel drops, so the word ends at 1 and not at 0 or 2.
  p.pd.SetDword("StatusMonitor", 1);
  const MonitorRun run = RunMonitor(p, [](HWND h, CAboutStatusMonitorDlg&) {
    Click(h, 5106);
    Press(h, IDCANCEL);
  });
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(p.Main()->wStatusMonitor, 1);
  EXPECT_EQ(p.Main()->wPrintNotify, 0);
}

TEST(StatusMonitorDialog, RightToLeftTemplate) {
  // Plain primary languages are passed, which the mask leaves unchanged. Language 9 is the control
  // case that must keep the left-to-right template.
  for (auto [language, expected] : {std::pair<WORD, WORD>{1, 11119}, {13, 11119}, {41, 11119}, {9, 400}}) {
    SCOPED_TRACE(language);
    Printer p;
    p.H<WORD>(282, 1);
    p.pd.wLanguage = language;
    p.Load();
    EXPECT_EQ(RunMonitor(p, nullptr).template_, expected);
  }
}

TEST(StatusMonitorDialog, CommandLines) {
  ModelCodes codes;
  codes.dwClass = 3;
  codes.wFamily = 12;
  // The word that was not set is 0 and still gets its digit: 3, 12 and 0 join to 3120. The address
  // is present here and the brand is not, while the next check has it the other way round.
  EXPECT_EQ(FirstProgramCommandLine(u"C:\\drv\\", codes, u"192.0.2.7", u"Office"),
            u"C:\\drv\\VQSTMVM.exe /O:-1 /T:300 /M:3120 /A:192.0.2.7 /P:\"Office\"");
  codes.bOemBrand = true;
  codes.dwBrand = 26;
  codes.bGdi = true;
  codes.wWord278 = 7;
  EXPECT_EQ(FirstProgramCommandLine(u"C:\\drv\\", codes, u"", u"A \"B\""),
            u"C:\\drv\\VQSTMVM.exe /O:26 /GDI /T:300 /M:3127 /P:\"A %22B%22\"");
  EXPECT_EQ(NewerProgramCommandLine(u"C:\\drv\\", u"\"Q\""), u"C:\\drv\\XNRSTM.exe /P:\"%22Q%22\" /C");
}

// The start button builds the first program's line from the model and the
// printer; a WSD port (any case) adds the device's address.
TEST(StatusMonitorDialog, StartButtonStartsTheFirstProgram) {
  // Registers the device before any dialog opens, under the same port name that the cases use, so
  // that the search can turn wsd-0042 into 192.0.2.7. It is removed at the end of the test.
  ASSERT_TRUE(zv::fd::AddPnpInstance(u"ZvAboutTestDevice", u"wsd-0042", {u"192.0.2.7"}));
  const std::u16string kName = u"/P:\"Office %22West%22 Printer\"";
  // The lower-case port checks that the WSD prefix is matched in any case. The second port is not
  // a WSD one, so its line has no /A: although a device is registered. At level 0 the dialog still
  // opens but its button starts nothing.
  struct Case {
    std::u16string port;
    WORD level;
    std::u16string expected;  // after the driver folder
  } cases[] = {
      {u"wsd-0042", 1, u"VQSTMVM.exe /O:-1 /T:300 /M:3120 /A:192.0.2.7 " + kName},
      {u"IP_192.0.2.9", 3, u"VQSTMVM.exe /O:-1 /T:300 /M:3120 " + kName},
      {u"wsd-0042", 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.port));
    Printer p;
    p.H<WORD>(282, c.level);
    // Shifting by 5 puts 3 into the class and leaves the brand bits at 0. Together with family 12
    // and an unset model word this gives /M:3120.
    p.H<DWORD>(194, 3u << 5);
    p.H<WORD>(250, 12);
    p.pd.portName = c.port;
    p.Load();
    std::u16string line;
    RunMonitor(p, [&](HWND h, CAboutStatusMonitorDlg& dlg) {
      Press(h, 1016);
      // The line is copied out here because the dialog object is local to RunMonitor and ends with
      // it.
      line = dlg.LastCommandLine();
      EXPECT_TRUE(IsWindow(h));  // a failed start leaves the dialog open
    });
    // An empty expectation means that nothing was started, so the folder must not be put in front
    // of it.
    EXPECT_EQ(line, c.expected.empty() ? c.expected : std::u16string(kDriverDir) + c.expected);
  }
  zv::fd::RemovePnpInstance(u"ZvAboutTestDevice");
}

TEST(StatusMonitorDialog, LevelFourStartsTheNewerProgramWithoutDialog) {
  for (WORD level : {4, 5}) {
    Printer p;
    p.H<WORD>(282, level);
    p.Load();
    CAboutStatusMonitorDlg dlg;
    // The script has no steps; its only purpose is to show through Ran() that no dialog was
    // opened. The result is 1 all the same.
    ModalScript script(nullptr);
    EXPECT_EQ(dlg.DoModal(script.Owner(), p.Main(), &p.sets), 1);
    EXPECT_FALSE(script.Ran());
    // The test does not need the program to exist, because the line is recorded before the process
    // is created.
    EXPECT_EQ(dlg.LastCommandLine(), std::u16string(kDriverDir) + u"XNRSTM.exe /P:\"Office %22West%22 Printer\" /C");
  }
  // Without a printer name nothing starts.
  Printer p;
  p.H<WORD>(282, 4);
  p.pd.printerName.clear();
  p.Load();
  CAboutStatusMonitorDlg dlg;
  // The owner may be null here since this level returns before a window is made. The result is
  // still 1, which shows that it does not report a successful start.
  EXPECT_EQ(dlg.DoModal(nullptr, p.Main(), &p.sets), 1);
  EXPECT_TRUE(dlg.LastCommandLine().empty());
}

// ---- The legal notice.

TEST(LegalNoticeDialog, TextCaptionAndResult) {
  Printer p;
  p.Load();
  // Each button gets a new dialog object: OK must give 1 and Cancel 0, and the text and caption
  // must be the same both ways.
  for (int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    CAboutLglNtcDlg dlg;
    std::u16string text, caption;
    ModalScript script([&](HWND h) {
      text = dlgtest::ItemText(h, 1508);
      caption = zv::ui::Text(h);
      if (button == IDOK) Snapshot(h, "legal_notice");
      // No help handling.
      EXPECT_EQ(SendMessageW(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), 0), 0);
      Press(h, button);
    });
    EXPECT_EQ(dlg.DoModal(script.Owner(), p.Main(), &p.sets), button == IDOK ? 1 : 0);
    EXPECT_EQ(text, dlgtest::DialogPrinterData::EnglishTexts().at(2050));
    EXPECT_EQ(caption, dlgtest::DialogPrinterData::EnglishTexts().at(2052));
  }
}

// A notice longer than the 8614-character buffer is cut to it.
class LongNoticePrinterData : public AboutPrinterData {
 public:
  // Stands in for a 9000-character resource text and behaves like a string load: it fills at most
  // cchBuffer - 1 characters, terminates them and returns the count. Other string ids go to the
  // base class, so the remaining labels stay as usual. cchBuffer must not be 0, because the
  // subtraction is unsigned.
  INT GetString(UINT uStringId, LPWSTR pszBuffer, UINT cchBuffer, INT* p, BYTE b) override {
    if (uStringId != 2050) return AboutPrinterData::GetString(uStringId, pszBuffer, cchBuffer, p, b);
    const UINT n = cchBuffer - 1 < 9000 ? cchBuffer - 1 : 9000;
    for (UINT i = 0; i < n; ++i) pszBuffer[i] = static_cast<WCHAR>(u'a' + i % 26);
    pszBuffer[n] = 0;
    return static_cast<INT>(n);
  }
};

TEST(LegalNoticeDialog, LongTextIsCutToTheBuffer) {
  // The parts are put together by hand because Printer holds an AboutPrinterData member and could
  // not carry this derived class.
  mdtest::ModelImage image;
  image.AddHeader();
  LongNoticePrinterData pd;
  pd.UseImage(image);
  pd.UseDevMode(mdtest::MakeDevMode());
  CMainControlSets sets{nullptr};
  sets.SetPrinterData(&pd);
  sets.SetModuleIndex(1);
  CAboutLglNtcDlg dlg;
  size_t length = 0;
  ModalScript script([&](HWND h) { length = dlgtest::ItemText(h, 1508).size(); });
  dlg.DoModal(script.Owner(), pd.Main(), &sets);
  // One character of the buffer belongs to the terminator, so 8614 leaves 8613 characters of the
  // 9000 in the control.
  EXPECT_EQ(length, zv::uifeat::legalnotice::kTextChars - 1);
}

// ---- The plug-in list.

namespace {

constexpr char16_t kPlugInPrinter[] = u"Plug-in List Test Printer";
constexpr char16_t kPlugInDriver[] = u"Morvade About Test Driver";

// A spooler printer whose module records the test writes; the plug-in files
// lie in the module folder.
class PlugInListTest : public ::testing::Test {
 protected:
  // The printer and its driver must exist in the spooler because CModuleMgr is opened by printer
  // name and keeps its records there. The driver folder points at the built modules, so the
  // version resource of the test plug-in can be read from a real file.
  void SetUp() override {
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kPlugInDriver, u"VQUC84RE.DLL", u"AB1234.XML", u"VQUU84RE.DLL", {}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPlugInPrinter, kPlugInDriver, u"LPT1:"));
    p.pd.printerName = kPlugInPrinter;
    p.pd.driverDir = zv::Utf8ToUtf16(std::string(ZV_MODULE_DIR) + "/");
  }
  void TearDown() override { zv::spooler::DeletePrinter(std::u16string_view(kPlugInPrinter)); }
  // Writes one module record under a name such as FeatureSet1 or PDL1. The manager is local and
  // ends with the call, so the dialog later reads the record through a manager of its own. Records
  // must be written before the dialog opens, since the list is filled from them.
  void Record(const char* name, const char* file, DWORD flags) {
    ModuleRecord rec{};
    rec.dwSize = sizeof(rec);
    std::snprintf(rec.szModuleFile, sizeof(rec.szModuleFile), "%s", file);
    rec.dwFlags = flags;
    CModuleMgr mgr(kPlugInPrinter);
    ASSERT_TRUE(mgr.Records().SetModuleRegistryEntry(name, &rec));
  }
  Printer p;
};

struct ListRun {
  std::vector<CAboutPlugInDlg::Row> rows;
  bool installShown = false, installEnabled = false, removeShown = false, removeEnabled = false;
  bool okShown = false, closeShown = false;
  RECT remove{}, install{};
  INT_PTR result = 0;
};

// Takes the rows and button states before more runs, so they describe the dialog as it opened;
// later changes have to be recorded by the caller. The rows are copied because they belong to the
// dialog object, which ends with this function.
ListRun RunList(Printer& p, std::function<void(HWND, CAboutPlugInDlg&)> more = nullptr) {
  ListRun run;
  CAboutPlugInDlg dlg;
  ModalScript script([&](HWND h) {
    run.rows = dlg.Rows();
    run.installShown = Visible(h, 10);
    run.installEnabled = Enabled(h, 10);
    run.removeShown = Visible(h, 1857);
    run.removeEnabled = Enabled(h, 1857);
    run.okShown = Visible(h, IDOK);
    run.closeShown = Visible(h, 1859);
    run.remove = ItemRect(h, 1857);
    run.install = ItemRect(h, 10);
    if (more) more(h, dlg);
  });
  run.result = dlg.DoModal(script.Owner(), p.Main(), &p.sets);
  return run;
}

// The printer-properties sheet (sheet flag bit 0).
class PropertiesUIManager : public tabtest::RecordingUIManager {
 public:
  INT GetSheetFlags() override { return 1; }
};

// A selection made as the user's click makes it.
void SelectRow(HWND h, int row) {
  HWND list = GetDlgItem(h, 1192);
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED;
  item.state = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  // Setting the state by message does not produce the click notification that a mouse would, so it
  // is sent separately. Without it the dialog would not be told to update its remove button.
  NMHDR nm{list, 1192, static_cast<UINT>(NM_CLICK)};
  SendMessageW(h, WM_NOTIFY, 1192, reinterpret_cast<LPARAM>(&nm));
  zv::ui::PumpUntilIdle();
}

}  // namespace

TEST_F(PlugInListTest, StandardModulesAreNotListedAndPlugInsShowTheirVersionTexts) {
  // Three records are written and two rows expected: the standard flag drops the first. The PDL1
  // record has only its class 3 and no active flag, which shows that inactive modules are listed
  // as well and that a missing file leaves a row with just its file name.
  Record("FeatureSet1", "VQFS84RE.DLL", kModuleFlagActive | kModuleFlagStandard);
  Record("FeatureSet2", "VQCRTEST.DLL", kModuleFlagActive);
  Record("PDL1", "VQNOVER.DLL", 3);  // no such file: empty texts
  p.Load();
  const ListRun run = RunList(p, [](HWND h, CAboutPlugInDlg&) { Snapshot(h, "plugin_list_preferences"); });
  ASSERT_EQ(run.rows.size(), 2u);
  EXPECT_EQ(run.rows[0].name, "Red Stamp");
  EXPECT_EQ(run.rows[0].description, "Red stamp test plug-in");
  EXPECT_EQ(run.rows[0].version, "1.2.3.4");
  EXPECT_EQ(run.rows[0].fileName, "VQCRTEST.DLL");
  EXPECT_EQ(run.rows[1].name, "");
  EXPECT_EQ(run.rows[1].fileName, "VQNOVER.DLL");
  // The printing-preferences sheet: OK, no installing or removing.
  EXPECT_TRUE(run.okShown);
  EXPECT_FALSE(run.closeShown);
  EXPECT_FALSE(run.installEnabled);
  EXPECT_FALSE(run.removeEnabled);
}

TEST_F(PlugInListTest, ButtonsOnThePropertiesSheet) {
  Record("FeatureSet1", "VQCRTEST.DLL", kModuleFlagActive);
  // Values 1 and 2 both allow installing here. With 0 or no value the install button is hidden and
  // the remove button moves into its place. On a client the install button stays visible but
  // disabled, and selecting a row does not enable the remove button either.
  struct Case {
    const char* name;
    int pluginCtrl;  // -1 missing
    bool client;
    bool installShown, installEnabled, removeAtInstall;
  } cases[] = {
      {"ZvPluginCtrl 2", 2, false, true, true, false},
      {"ZvPluginCtrl 1", 1, false, true, true, false},
      {"ZvPluginCtrl missing", -1, false, false, false, true},
      {"ZvPluginCtrl 0", 0, false, false, false, true},
      {"client", 2, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Printer q;
    q.pd.printerName = kPlugInPrinter;
    q.pd.driverDir = p.pd.driverDir;
    q.pd.bClient = c.client;
    if (c.pluginCtrl >= 0) q.pd.SetDword("ZvPluginCtrl", static_cast<DWORD>(c.pluginCtrl));
    q.Load();
    PropertiesUIManager ui;
    q.sets.SetUIManager(&ui);
    bool removeAfterClick = false;
    const ListRun run = RunList(q, [&](HWND h, CAboutPlugInDlg&) {
      // Wrapped in std::string so that the texts are compared; comparing the two pointers would
      // depend on how literals are stored.
      if (std::string(c.name) == "ZvPluginCtrl 2") Snapshot(h, "plugin_list_properties");
      SelectRow(h, 0);
      // Read after the selection and before the dialog closes. RunList has already taken the
      // opening state, where the button is still disabled.
      removeAfterClick = Enabled(h, 1857);
      Press(h, 1859);
    });
    // ui is declared after q and so is destroyed first; detaching it keeps the control sets from
    // holding a pointer to a dead object.
    q.sets.SetUIManager(nullptr);
    EXPECT_EQ(run.result, 1);  // 1859 ends with 1 but runs no PDL repair
    EXPECT_FALSE(run.okShown);
    EXPECT_TRUE(run.closeShown);
    EXPECT_TRUE(run.removeShown);
    EXPECT_EQ(run.installShown, c.installShown);
    EXPECT_EQ(run.installEnabled, c.installEnabled);
    EXPECT_EQ(run.remove.left == run.install.left, c.removeAtInstall);
    EXPECT_FALSE(run.removeEnabled);  // nothing selected yet
    EXPECT_EQ(removeAfterClick, !c.client);
  }
}

// A right click on the first row shows the list's context help on models
// with the legacy context help: WinHelp's context menu from the English or
// Japanese file, else a popup of the printer's compiled help file.
TEST_F(PlugInListTest, ARightClickOnTheFirstRowShowsTheContextHelp) {
  Record("FeatureSet2", "VQCRTEST.DLL", kModuleFlagActive);
  Record("PDL1", "VQNOVER.DLL", 3);
  // The letters EN or JP in the help file name choose the WinHelp file, in either case as the
  // second row shows. Another language goes to HtmlHelpW with the printer's own file. The last two
  // rows remove one condition each, the legacy bit and the first row, and expect no call.
  struct Case {
    bool bLegacy;
    const char16_t* help;
    int row;
    const char* call;  // null: no help
    const char* file;
  } cases[] = {
      {true, u"VQGKEN84.CHM", 0, "WinHelpW", "RADUZE84.RIR"},
      {true, u"vqgkjp84.chm", 0, "WinHelpW", "VQWTJP84.HLP"},
      {true, u"VQGKDA84.CHM", 0, "HtmlHelpW", "VQGKDA84.CHM::/context.txt"},
      {false, u"VQGKEN84.CHM", 0, nullptr, nullptr},
      {true, u"VQGKEN84.CHM", 1, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.help) + " row " + std::to_string(c.row) + (c.bLegacy ? " legacy" : ""));
    Printer q;
    if (c.bLegacy) q.HBits(198, {0});
    q.pd.printerName = kPlugInPrinter;
    q.pd.driverDir = p.pd.driverDir;
    q.pd.helpFile = c.help;
    q.Load();
    std::vector<zv::ui::LoggedCall> calls;
    RunList(q, [&](HWND h, CAboutPlugInDlg&) {
      // Emptied after the dialog has opened, so that only calls caused by the right click are
      // examined.
      zv::ui::ClearCallLog();
      NMITEMACTIVATE nm{};
      nm.hdr = NMHDR{GetDlgItem(h, 1192), 1192, static_cast<UINT>(NM_RCLICK)};
      nm.iItem = c.row;
      SendMessageW(h, WM_NOTIFY, 1192, reinterpret_cast<LPARAM>(&nm));
      calls = zv::ui::ReadCallLog();
      Press(h, IDCANCEL);
    });
    int found = 0;
    for (const zv::ui::LoggedCall& call : calls) {
      if (call.name != "WinHelpW" && call.name != "HtmlHelpW") continue;
      ++found;
      // When no help is expected the comparison is with an empty name, so any help call fails here
      // as well as in the count below.
      EXPECT_EQ(call.name, c.call ? c.call : "");
      if (c.file) {
        EXPECT_NE(call.args.find(c.file), std::string::npos) << call.args;
      }
      EXPECT_NE(call.args.find("435"), std::string::npos) << call.args;
      EXPECT_NE(call.args.find("333"), std::string::npos) << call.args;
    }
    EXPECT_EQ(found, c.call ? 1 : 0);
  }
}

// Removing the red-colour plug-in sets "RedStampEnabled" to 0, also when the
// module manager does not unregister it.
TEST_F(PlugInListTest, RemovingTheRedStampPlugInClearsTheStamp) {
  Record("FeatureSet1", "VQCRTEST.DLL", kModuleFlagActive);
  p.pd.SetDword("RedStampEnabled", 1);
  p.Load();
  // RemoveRow is called directly, which leaves out the question that command 1857 puts first. Row
  // 0 is the Red Stamp plug-in, the only one recorded.
  RunList(p, [](HWND, CAboutPlugInDlg& dlg) { dlg.RemoveRow(0); });
  EXPECT_EQ(p.pd.Dword("RedStampEnabled"), 0u);
}

// A plug-in file the module manager does not know is refused with message
// 2301 and nothing is copied.
TEST_F(PlugInListTest, InstallingAFileThatIsNoModuleIsRefused) {
  Record("FeatureSet1", "VQCRTEST.DLL", kModuleFlagActive);
  p.Load();
  // Drops messages left by earlier tests, so the check below can be met only by a box from this
  // installation. InstallFile is called directly, without the file dialog.
  zv::msgbox::Clear();
  RunList(p, [](HWND, CAboutPlugInDlg& dlg) { dlg.InstallFile(u"C:\\ZvAboutTest\\NOTAMODULE.DLL"); });
  ASSERT_FALSE(zv::msgbox::Shown().empty());
}

// OK on the printing-preferences sheet with the setup on an inactive PDL
// record moves the setup, and the stored "Setup", to the first active PDL
// record of the model's PDL list; Cancel leaves it.
TEST_F(PlugInListTest, OkRepairsThePdlChoice) {
  Record("FeatureSet1", "VQCRTEST.DLL", kModuleFlagActive);
  Record("PDL1", "VQPS84RE.DLL", 3);                      // class 3, inactive
  Record("PDL2", "VQXL84RE.DLL", 0 | kModuleFlagActive);  // class 0, active
  for (int button : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(button);
    // The four extra bytes hold a list of two WORD entries after the fixed fields. The count of 2
    // is written at offset 174 and the entries 3 and 0 at 438 and 440.
    Printer q(MD_MODEL_HEADER_SIZE + 4);
    q.pd.printerName = kPlugInPrinter;
    q.pd.driverDir = p.pd.driverDir;
    q.H<WORD>(174, 2);
    q.H<WORD>(438, 3);
    q.H<WORD>(440, 0);
    q.pd.setup.bPdlModuleNo = 1;
    q.pd.setup.bPdlId = 3;
    // The stored block agrees with the live setup at first: module 1 and PDL 3. OK goes through
    // the list: class 3 belongs to the inactive PDL1, class 0 to the active PDL2, so both copies
    // end with module 2 and PDL 0.
    std::vector<BYTE> stored(sizeof(PRINTER_SETUP), 0);
    stored[offsetof(PRINTER_SETUP, bPdlModuleNo)] = 1;
    stored[offsetof(PRINTER_SETUP, bPdlId)] = 3;
    q.pd.values["Setup"] = stored;
    q.Load();
    const ListRun run = RunList(q, [&](HWND h, CAboutPlugInDlg&) { Press(h, button); });
    EXPECT_EQ(run.result, button == IDOK ? 1 : 0);
    const BYTE module = button == IDOK ? 2 : 1, pdl = button == IDOK ? 0 : 3;
    EXPECT_EQ(q.pd.setup.bPdlModuleNo, module);
    EXPECT_EQ(q.pd.setup.bPdlId, pdl);
    EXPECT_EQ(q.pd.values["Setup"][offsetof(PRINTER_SETUP, bPdlModuleNo)], module);
    EXPECT_EQ(q.pd.values["Setup"][offsetof(PRINTER_SETUP, bPdlId)], pdl);
    // The repair must change fields inside the stored block and keep its full length, not write
    // back a shorter value.
    EXPECT_EQ(q.pd.values["Setup"].size(), sizeof(PRINTER_SETUP));
  }
}

// ---- The module versions.

namespace {

constexpr char16_t kEnvKey[] =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\Morvade About Test Driver";

std::u16string CopyKeyOf(const std::u16string& printer) {
  return u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + printer + u"\\CopyFiles\\AdditionalModules";
}

// Builds the REG_MULTI_SZ layout: every entry with its own null, then one more to end the list.
// {"EXTRA.DLL"} takes 9 + 1 + 1 = 11 characters, written as 22 bytes.
void WriteMulti(const std::u16string& key, LPCWSTR value, const std::vector<std::u16string>& entries) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  std::u16string data;
  for (const auto& e : entries) data += e + u'\0';
  data += u'\0';
  ASSERT_EQ(RegSetValueExW(h, value, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size() * 2)),
            ERROR_SUCCESS);
  RegCloseKey(h);
}

// An absent key or value, or one that does not fit the buffer, gives an empty list, so a caller
// that expects entries fails on any of them.
std::vector<std::u16string> ReadMulti(const std::u16string& key, LPCWSTR value) {
  HKEY h = nullptr;
  std::vector<std::u16string> out;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return out;
  WCHAR buf[512] = {};
  // Holds back four of the 1024 bytes, so the last two characters of the zeroed buffer stay null.
  // The query returns the size in bytes, hence the division by 2 below.
  DWORD type = 0, cb = sizeof(buf) - 4;
  if (RegQueryValueExW(h, value, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &cb) == ERROR_SUCCESS)
    out = zv::uifeat::versions::SplitMultiString(std::u16string(buf, cb / 2));
  RegCloseKey(h);
  return out;
}

class ModuleVersionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p.pd.driverDir = zv::Utf8ToUtf16(std::string(ZV_MODULE_DIR) + "/");
    // Written in lower case and with a folder on purpose, while the dependent files list the same
    // module in upper case without one; the duplicate check has to see through both differences.
    p.pd.configFile = u"C:\\ZvAboutTest\\vqcrtest.dll";
    WriteMulti(kEnvKey, u"Dependent Files", {u"VQCRTEST.DLL", u"VQRc60_ENU.dll"});
  }
  void TearDown() override {
    // Both keys are machine-wide, so they are removed to keep one test's dependent files and copy
    // list away from the next.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kEnvKey);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, CopyKeyOf(p.pd.printerName).c_str());
  }
  Printer p;
};

}  // namespace

TEST_F(ModuleVersionTest, RecordsRowsAndTheCopyList) {
  WriteMulti(CopyKeyOf(p.pd.printerName), u"Files", {u"EXTRA.DLL"});
  p.Load();
  CAboutVerDlg dlg;
  std::vector<std::string> names;
  size_t shown = 0;
  std::vector<std::u16string> rows;
  ModalScript script([&](HWND h) {
    for (const auto& r : dlg.Records()) names.push_back(r.szFileName);
    shown = dlg.ShownRows().size();
    for (int row = 0; row < 2; ++row) {
      // The texts are read back from the list control itself, column 0 with the file name and
      // column 2 with the description, which checks what is displayed and not only what the dialog
      // holds.
      for (int column : {0, 2}) {
        LVITEMW item{};
        WCHAR text[64] = {};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 64;
        SendDlgItemMessageW(h, 1194, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        rows.push_back(text);
      }
    }
    // Not on the printer-properties sheet: no installing or removing.
    EXPECT_FALSE(Visible(h, 10));
    EXPECT_FALSE(Visible(h, 1857));
    Snapshot(h, "module_versions");
    Press(h, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(script.Owner(), p.Main(), &p.sets), 1);
  // The configuration file is among the dependent files (by base name, any
  // case): listed once; the data file is added with its path.
  EXPECT_EQ(names, (std::vector<std::string>{"VQCRTEST.DLL", "VQRc60_ENU.dll", "EXTRA.DLL", "C:\\ZvAboutTest\\AB1234.XML"}));
  // Only the files whose SpecialBuild is "1" are shown: the test plug-in's
  // and the resource module's (every module of the driver says so); the
  // files without a version resource are not.
  EXPECT_EQ(shown, 2u);
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"VQCRTEST.DLL", u"Red stamp test plug-in", u"VQRc60_ENU.dll",
                                                u"English user-interface resources"}));
}

TEST_F(ModuleVersionTest, ManagementButtonsAndRemovableModules) {
  // Only the first row meets all three conditions, and each other row breaks one. Here
  // ZvPluginCtrl must be 2; the value 1, which is enough for installing in the plug-in list, hides
  // the buttons.
  struct Case {
    const char* name;
    DWORD ctrl;
    bool client, properties, shown;
  } cases[] = {
      {"allowed", 2, false, true, true},     {"ZvPluginCtrl 1", 1, false, true, false},
      {"client", 2, true, true, false},      {"document sheet", 2, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Printer q;
    q.pd.driverDir = p.pd.driverDir;
    q.pd.configFile = p.pd.configFile;
    q.pd.bClient = c.client;
    q.pd.SetDword("ZvPluginCtrl", c.ctrl);
    q.Load();
    PropertiesUIManager props;
    tabtest::RecordingUIManager document;
    q.sets.SetUIManager(c.properties ? static_cast<CApiUIManager*>(&props) : &document);
    CAboutVerDlg dlg;
    ModalScript script([&](HWND h) {
      EXPECT_EQ(Visible(h, 10), c.shown);
      EXPECT_EQ(Visible(h, 1857), c.shown);
      EXPECT_EQ(Enabled(h, 10), c.shown);
      EXPECT_FALSE(Enabled(h, 1857));
      // The driver's dependent files and the core modules are never removable.
      EXPECT_FALSE(dlg.IsRemovable("VQCRTEST.DLL"));
      EXPECT_FALSE(dlg.IsRemovable("c:\\x\\vqrc60_enu.dll"));
      EXPECT_FALSE(dlg.IsRemovable("VQUC60_%s.dll"));
      EXPECT_TRUE(dlg.IsRemovable("EXTRA.DLL"));
      // A click on the shown row: a dependent file, so remove stays disabled.
      SelectRow(h, 0);
      EXPECT_FALSE(Enabled(h, 1857));
    });
    dlg.DoModal(script.Owner(), q.Main(), &q.sets);
    q.sets.SetUIManager(nullptr);
  }
}

// A file the module manager refuses shows 2301 and the copy list keeps what
// it had.
TEST_F(ModuleVersionTest, RefusedInstallKeepsTheCopyList) {
  // Gives the copy list a known entry, so that the final check can tell an untouched list from one
  // that was emptied or extended.
  WriteMulti(CopyKeyOf(p.pd.printerName), u"Files", {u"EXTRA.DLL"});
  p.Load();
  CAboutVerDlg dlg;
  zv::msgbox::Clear();
  ModalScript script([&](HWND) { dlg.InstallFile(u"C:\\ZvAboutTest\\VQXX60NONE.DLL"); });
  dlg.DoModal(script.Owner(), p.Main(), &p.sets);
  EXPECT_FALSE(zv::msgbox::Shown().empty());
  EXPECT_EQ(ReadMulti(CopyKeyOf(p.pd.printerName), u"Files"), std::vector<std::u16string>{u"EXTRA.DLL"});
}

// Where the install's file dialog starts: the first setup source holding the
// driver's standard module (a source without it is passed over), else the
// driver folder, also when the list cannot be read; "C:\\" without a
// module manager.
TEST_F(ModuleVersionTest, TheInstallStartsInTheSetupSourceThatHoldsTheStandardModule) {
  p.Load();
  // The printer data's manager, as the dialog's install takes it.
  CModuleMgr mgr(p.pd.GetPrinterName());
  CModuleMgr* pMgr = &mgr;
  const LPCWSTR pszModule = pMgr->GetModNameW(u"VQUC60_%s.dll");
  ASSERT_NE(pszModule, nullptr);
  const std::u16string module = pszModule;
  const std::filesystem::path root = std::filesystem::path(zv::state::Folder()) / "setup-sources";
  std::filesystem::create_directories(root / "without");
  std::filesystem::create_directories(root / "with");
  // Only the name matters: the file is a dummy with a few characters in it, so finding it depends
  // on its presence and not on a module that can be loaded.
  std::ofstream((root / "with" / zv::Utf16ToUtf8(module)).string()) << "module";
  const std::u16string without = zv::Utf8ToUtf16((root / "without").string());
  const std::u16string with = zv::Utf8ToUtf16((root / "with").string());
  constexpr char16_t kSetupKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Setup";
  // Replaces the whole list of setup sources on every call, so each question below is asked
  // against exactly the folders named just before it.
  auto sources = [&](const std::vector<std::u16string>& folders) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSetupKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    std::u16string multi;
    for (const auto& f : folders) multi += f + u'\0';
    multi += u'\0';
    RegSetValueExW(h, u"Installation Sources", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi.data()),
                   static_cast<DWORD>(multi.size() * 2));
    RegCloseKey(h);
  };
  const std::u16string driverFolder = zv::uifeat::about::DriverFolderOf(&p.pd);
  std::vector<std::u16string> answers;
  CAboutVerDlg dlg;
  ModalScript script([&](HWND) {
    // The order of these questions matches the expected answers at the end. The folder without the
    // module comes first, so the first answer also shows that the search goes on past it.
    sources({without, with});
    answers.push_back(dlg.InstallStartFolder(pMgr));
    sources({without});
    answers.push_back(dlg.InstallStartFolder(pMgr));
    sources({with});
    answers.push_back(dlg.InstallStartFolder(nullptr));
    // Access is denied while the list would lead to the right folder, which makes the fallback to
    // the driver folder a result of the failed read. The denial is lifted again before the key is
    // deleted.
    zv::registry::DenyAccess(HKEY_LOCAL_MACHINE, std::u16string_view(kSetupKey), false);
    answers.push_back(dlg.InstallStartFolder(pMgr));
    zv::registry::ClearDenials();
  });
  dlg.DoModal(script.Owner(), p.Main(), &p.sets);
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSetupKey);
  std::filesystem::remove_all(root);
  EXPECT_EQ(answers, (std::vector<std::u16string>{with, driverFolder, u"C:\\", driverFolder}));
}

TEST(ModuleVersionRules, MultiStringsAndCoreNames) {
  using zv::uifeat::versions::SplitMultiString;
  // The explicit length of 7 keeps the embedded nulls, which a plain literal would lose. The empty
  // entry after B ends the list, so C is ignored. The next check shows that a last entry without a
  // terminator is still returned.
  EXPECT_EQ(SplitMultiString(std::u16string(u"A\0B\0\0C\0", 7)), (std::vector<std::u16string>{u"A", u"B"}));
  EXPECT_EQ(SplitMultiString(std::u16string(u"A", 1)), std::vector<std::u16string>{u"A"});
  EXPECT_TRUE(SplitMultiString(u"").empty());
  EXPECT_TRUE(zv::uifeat::versions::IsCoreModule("vqrc60_enu.dll", {"VQRc60_ENU.dll"}));
  // The shortened name checks that the whole name must match and a common beginning is not enough.
  EXPECT_FALSE(zv::uifeat::versions::IsCoreModule("VQRc60_ENU.dl", {"VQRc60_ENU.dll"}));
}

TEST(ModuleVersionRules, VersionTextsAreCutToTheirFields) {
  ModuleVersionRecord r = zv::uifeat::about::MakeVersionRecord(std::string(300, 'n'));
  // One character of each field is kept for the terminator: 300 characters are cut to 259, and 40
  // are cut to 31 in the date field.
  EXPECT_EQ(std::string(r.szFileName).size(), 259u);
  zv::uifeat::about::CopyField(r.szDate, sizeof(r.szDate), std::string(40, '1'));
  EXPECT_EQ(std::string(r.szDate).size(), 31u);
}
