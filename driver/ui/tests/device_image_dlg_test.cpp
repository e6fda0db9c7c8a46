// The envelope-mode prompt with the 3-D device picture, shown from the
// rendering core's templates with the drawer stand-in (VQ3M84RE.DLL, and a
// copy as VQ3D84RE.DLL) in the driver folder: which drawer is bound, the
// machine's switches, the "Universal" rule, the distances, motions, alerts
// and highlights it is given, the painted picture and the no-picture texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/module_mgr.h"
#include "job_dialog_fixture.h"
#include "job_dialog_script.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "ui/device_image_dlg.h"
#include "ui/print_option.h"

namespace {

using jobdlg_test::ClickButton;
using jobdlg_test::DialogScript;
using jobdlg_test::JobDialogTest;
using zv::settings::ScopedSetting;
using zv::ui::CDeviceImageDlg;

// The tests write RX3D_DLL, Show3D and Disable3D here. The key lives outside the fixture object,
// so it is deleted before and after each test, and again per case where a value must count as
// absent.
constexpr char16_t kSharedFiles[] = u"SOFTWARE\\Morvade Quel\\Shared Files";

using PfnLog = const char* (*)();
using PfnClear = void (*)();

// A loaded copy of the stand-in: its call log.
struct DrawerCopy {
  HMODULE module = nullptr;
  std::vector<std::string> Calls() const {
    // If the log export is missing, the log reads as empty instead of crashing, and a test that
    // expects calls then fails on its comparison.
    auto log = reinterpret_cast<PfnLog>(GetProcAddress(module, "ZvView3DLog"));
    std::vector<std::string> lines;
    std::istringstream in(log ? log() : "");
    // The log is one text block with a call per line, oldest first, so the vector index gives the
    // call order that the tests compare.
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  void Clear() const { reinterpret_cast<PfnClear>(GetProcAddress(module, "ZvView3DClear"))(); }
};

// Compares the whole line, arguments included: "RX3Da_CreateBmp(2)" is not found when the drawer
// was called with mode 1.
bool Has(const std::vector<std::string>& calls, const std::string& call) {
  for (const auto& c : calls)
    if (c == call) return true;
  return false;
}
// The calls that start with one of the names, in order.
std::vector<std::string> Only(const std::vector<std::string>& calls, std::initializer_list<const char*> names) {
  std::vector<std::string> out;
  // The "(" added to each name makes it match as a complete name, so a longer function name with
  // the same beginning is not picked up. rfind with position 0 only tests the start of the line.
  for (const auto& c : calls)
    for (const char* n : names)
      if (c.rfind(std::string(n) + "(", 0) == 0) out.push_back(c);
  return out;
}

// Loads the test drawer once per suite under two file names and gives each test a fresh registry
// key, empty call logs and an envelope job. Tests change the header, source or registry, call Run,
// then read what the dialog showed and what the drawer was asked to do.
class DeviceImageTest : public JobDialogTest {
 protected:
  static void SetUpTestSuite() {
    JobDialogTest::SetUpTestSuite();
    ASSERT_TRUE(jobdlg_test::InstallAs("VQ3M84RE.DLL", u"VQ3M84RE.DLL"));
    ASSERT_TRUE(jobdlg_test::InstallAs("VQ3M84RE.DLL", u"VQ3D84RE.DLL"));
    // These handles must name the same modules that the dialog loads from the driver folder. The
    // calls made by the dialog are read back through them.
    s_m.module = LoadLibraryW(zvtest::DriverFolderFile(u"VQ3M84RE.DLL").c_str());
    s_d.module = LoadLibraryW(zvtest::DriverFolderFile(u"VQ3D84RE.DLL").c_str());
    ASSERT_NE(s_m.module, nullptr) << zv::loader::LastLoadError();
    ASSERT_NE(s_d.module, nullptr) << zv::loader::LastLoadError();
    // Both files have the same content, so they must load as two modules with separate logs. With
    // a shared one, no test could tell which file name the dialog had chosen.
    ASSERT_NE(s_m.module, s_d.module);
  }
  void SetUp() override {
    JobDialogTest::SetUp();
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSharedFiles);
    // The modules stay loaded for the whole suite, so without this a test would see the calls of
    // the one before it.
    s_m.Clear();
    s_d.Clear();
    // Device class 1, model family 3 (word 194 bits 5-8 and 9-12).
    UseHeader({.h194 = (1u << 5) | (3u << 9)});
    UseSource(DMBIN_ENVELOPE);
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSharedFiles);
    JobDialogTest::TearDown();
  }
  // Creates the key when it is missing, so it works straight after RegDeleteTreeW. A failing
  // ASSERT leaves only this helper, not the test that called it.
  void SetShared(const char16_t* name, DWORD value) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSharedFiles, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
    RegCloseKey(h);
  }
  void UseSource(short source) {
    std::vector<BYTE> dm = mdtest::MakeDevMode(9);
    DEVMODEW head;
    // The header is copied out, changed and copied back because the vector holds plain bytes.
    // Whatever follows the DEVMODEW in the buffer is kept. The whole DEVMODE is replaced on each
    // call, so earlier changes to it are lost.
    std::memcpy(&head, dm.data(), sizeof head);
    head.dmDefaultSource = source;
    std::memcpy(dm.data(), &head, sizeof head);
    pd.UseDevMode(dm);
  }
  // Runs the dialog to its end with OK; what it showed.
  struct Shown {
    bool picture = false;
    std::u16string message, label, title;
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    RECT box{};  // the picture box in the dialog's client coordinates
    POINT client{};  // the client origin in the snapshot
    POINT clientSize{};
    INT_PTR result = 0;
  };
  // The script is set up before the dialog starts, because dlg.Run returns only once a button has
  // been pressed. The callback must read texts, positions and pixels before its click, while the
  // window still exists. Without pOther the fixture's own printer data is used.
  Shown Run(int button = 1, CPrinterData* pOther = nullptr) {
    Shown s;
    DialogScript script([&](HWND dlg) {
      s.message = zv::ui::Text(GetDlgItem(dlg, 1027));
      s.label = zv::ui::Text(GetDlgItem(dlg, 1028));
      s.title = zv::ui::Text(dlg);
      RECT r{};
      GetWindowRect(GetDlgItem(dlg, 1026), &r);
      POINT a{r.left, r.top}, b{r.right, r.bottom};
      ScreenToClient(dlg, &a);
      ScreenToClient(dlg, &b);
      s.box = RECT{a.x, a.y, b.x, b.y};
      const RECT w = zv::ui::WindowRect(dlg), c = zv::ui::ClientRect(dlg);
      // The snapshot covers the whole window with its frame, while the box is measured in client
      // coordinates. Pixel adds this offset to get from one to the other.
      s.client = POINT{c.left - w.left, c.top - w.top};
      s.clientSize = POINT{c.right - c.left, c.bottom - c.top};
      // Forces one more full paint and waits for it, so the snapshot holds a finished picture. It
      // also gives the render-once test a repaint to count against.
      InvalidateRect(dlg, nullptr, TRUE);
      zv::ui::PumpUntilIdle();
      zv::ui::SnapshotPixels(dlg, false, &s.pixels, &s.width, &s.height);
      ClickButton(dlg, button);
    });
    CDeviceImageDlg dlg;
    s.result = dlg.Run(nullptr, s_core, pOther ? pOther : &pd);
    s.picture = dlg.ShowsPicture();
    return s;
  }
  static uint32_t Pixel(const Shown& s, int x, int y) {
    const int px = s.client.x + x, py = s.client.y + y;
    // A point outside the snapshot gives a value with bits above the low 24. No masked pixel can
    // equal it, so the comparison fails instead of reading past the vector.
    if (px < 0 || py < 0 || px >= s.width || py >= s.height) return 0xDEADBEEF;
    return s.pixels[static_cast<size_t>(py) * s.width + px] & 0xFFFFFFu;
  }

  // A printer of another driver with these dependent files besides the
  // resource module and the rendering core, bound to `other` with the
  // current model header.
  void OtherPrinter(const char16_t* driver, std::vector<std::u16string> extra, jobdlg_test::JobPrinterData* other) {
    std::vector<std::u16string> files = {u"VQRc60_ENU.dll", u"VQUC84RE.DLL"};
    files.insert(files.end(), extra.begin(), extra.end());
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(driver, u"VQUC84RE.DLL", u"JOBDLG.XML", u"VQUU84RE.DLL", files));
    // Every caller uses the same printer name, so one left by an earlier test is removed first.
    // The result is ignored because there may be none.
    zv::spooler::DeletePrinter(std::u16string_view(u"Other Printer"));
    ASSERT_TRUE(zv::spooler::AddPrinter(u"Other Printer", driver, u"LPT1:"));
    ASSERT_TRUE(other->Setup(nullptr, u"Other Printer", CPrinterData::kPlatformX64, true, true, nullptr, false));
    // Shares the fixture's current header image, so UseHeader has to be called before this helper
    // if the other printer needs a different model.
    other->UseImage(image);
  }

  // One pair for the whole suite, filled in SetUpTestSuite. gtest makes a new fixture object per
  // test, but the loaded modules and their logs carry over.
  static inline DrawerCopy s_m, s_d;
};

// Only the value 1 selects the second file name. 0, 2, 7 and an absent value all stay with the
// first, so the setting is compared with 1 and not treated as a yes/no flag. Both logs are
// checked, which proves that exactly one drawer got the call.
TEST_F(DeviceImageTest, TheDrawerPatternFollowsRx3dDll) {
  struct Case {
    int value;  // -1 absent
    bool second;
  };
  for (const Case& c : {Case{-1, false}, Case{0, false}, Case{2, false}, Case{1, true}, Case{7, false}}) {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSharedFiles);
    if (c.value >= 0) SetShared(u"RX3D_DLL", static_cast<DWORD>(c.value));
    s_m.Clear();
    s_d.Clear();
    const Shown s = Run();
    EXPECT_EQ(s.result, 1);
    EXPECT_TRUE(s.picture) << c.value;
    EXPECT_EQ(Has(s_d.Calls(), "RX3Da_CreateBmp(2)"), c.second) << c.value;
    EXPECT_EQ(Has(s_m.Calls(), "RX3Da_CreateBmp(2)"), !c.second) << c.value;
  }
}

// Show3D decides whenever it is present: 0 gives no picture, 1 gives mode 2 and 2 gives mode 1,
// even with Disable3D set (the 1/1 case). Disable3D counts only when Show3D is absent, and then 1
// switches the picture off.
TEST_F(DeviceImageTest, Show3DAndDisable3D) {
  struct Case {
    int show, disable;  // -1 absent
    bool picture;
    int mode;  // of RX3Da_CreateBmp, 0: not called
  };
  const Case cases[] = {{-1, -1, true, 2}, {1, -1, true, 2}, {2, -1, true, 1}, {0, 0, false, 0},
                        {0, -1, false, 0}, {-1, 1, false, 0}, {-1, 0, true, 2}, {1, 1, true, 2}};
  for (const Case& c : cases) {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSharedFiles);
    if (c.show >= 0) SetShared(u"Show3D", static_cast<DWORD>(c.show));
    if (c.disable >= 0) SetShared(u"Disable3D", static_cast<DWORD>(c.disable));
    s_m.Clear();
    const Shown s = Run();
    const std::string what = std::to_string(c.show) + "/" + std::to_string(c.disable);
    EXPECT_EQ(s.picture, c.picture) << what;
    const auto bmp = Only(s_m.Calls(), {"RX3Da_CreateBmp"});
    // With the picture off the drawer must not be asked for a bitmap at all, which is stricter
    // than merely not showing one.
    if (c.mode == 0) {
      EXPECT_TRUE(bmp.empty()) << what;
    } else {
      EXPECT_EQ(bmp, std::vector<std::string>{"RX3Da_CreateBmp(" + std::to_string(c.mode) + ")"}) << what;
    }
  }
}

TEST_F(DeviceImageTest, APictureIsBuiltRenderedOnceAndPainted) {
  const Shown s = Run();
  ASSERT_TRUE(s.picture);
  const auto calls = s_m.Calls();
  const std::string folder = zv::Utf16ToUtf8(pd.GetDriverDirectory());
  // The colours are passed as COLORREF, 0x00BBGGRR, while the snapshot holds 0x00RRGGBB. So
  // 0xC19762 comes back as pixel 0x6297C1 (the background) and 0xB4E119 as 0x19E1B4 (the
  // highlight).
  EXPECT_EQ(Only(calls, {"RX3Da_SetDataPath", "RX3Da_SetPicture", "RX3Da_SetColor", "RX3Da_SetOption"}),
            (std::vector<std::string>{"RX3Da_SetDataPath(null," + folder + ")", "RX3Da_SetPicture(null,1,3,0x0,0)",
                                      "RX3Da_SetColor(null,1,0xC19762)", "RX3Da_SetColor(null,2,0xB4E119)",
                                      "RX3Da_SetOption(null,16)"}));
  const int w = s.box.right - s.box.left, h = s.box.bottom - s.box.top;
  const std::string size = std::to_string(w) + "," + std::to_string(h);
  // The size of a 24-bit BMP: 54 header bytes, then rows of 3 bytes per pixel padded to a multiple
  // of 4. A width of 131 gives 393 bytes, padded to 396.
  const uint64_t need = 54 + static_cast<uint64_t>(h) * ((3ull * w + 3) & ~3ull);
  // The first call passes no buffer and only asks for the size, the second fills a buffer of that
  // size. A third entry would mean that a repaint had rendered again.
  EXPECT_EQ(Only(calls, {"RX3Da_GetBitmapStream"}),
            (std::vector<std::string>{"RX3Da_GetBitmapStream(" + size + ",null,0)",
                                      "RX3Da_GetBitmapStream(" + size + ",buffer," + std::to_string(need) + ")"}))
      << "rendered once, at the box's size, whatever the paints";
  // The envelope's part is highlighted: the middle of the box in the
  // highlight colour, its corner in the background colour (0x00RRGGBB).
  EXPECT_EQ(Pixel(s, s.box.left + w / 2, s.box.top + h / 2), 0x19E1B4u);
  EXPECT_EQ(Pixel(s, s.box.left + 2, s.box.top + 2), 0x6297C1u);
  EXPECT_EQ(s.title, Text(8912));
  EXPECT_EQ(s.label, Text(8910));
  EXPECT_EQ(s.message, Text(8911));
}

TEST_F(DeviceImageTest, WithoutAPictureTheBoxIsBlackWithTwoGreyLines) {
  // The drawer switched off: the same painting as without a drawer.
  SetShared(u"Show3D", 0);
  const Shown s = Run();
  EXPECT_FALSE(s.picture);
  EXPECT_EQ(s.result, 1);
  EXPECT_EQ(Pixel(s, s.box.left + 2, s.box.top + 2), 0u) << "black";
  // Texts 25 (from y - 10) and 26 (from y + 10) in grey, centred on the
  // paint rectangle (the client area here): x is half its width, y half of
  // its height less the box's.
  const int boxHeight = s.box.bottom - s.box.top;
  // With a client area 200 high and a box 100 high, y is 50, so the two texts start at rows 40 and
  // 60.
  const int y = (s.clientSize.y - boxHeight) / 2, x = s.clientSize.x / 2;
  // Starting values for the bounds of the grey pixels: -1 means none found yet, and left starts
  // beyond any real window width so that the first hit replaces it.
  int top = -1, bottom = -1, left = 1 << 20, right = -1;
  for (int py = s.box.top + 2; py < s.box.bottom - 2; ++py)
    for (int px = s.box.left + 2; px < s.box.right - 2; ++px)
      if (Pixel(s, px, py) == 0x646464u) {
        if (top < 0) top = py;
        bottom = py;
        left = std::min(left, px);
        right = std::max(right, px);
      }
  ASSERT_GE(top, 0) << "texts 25 and 26 are drawn in grey";
  EXPECT_GE(top, y - 10);
  EXPECT_LT(top, y + 10) << "text 25 starts at y - 10";
  // The lowest grey row has to lie below the start of the second text. If only the first text were
  // drawn, the checks on top could still pass.
  EXPECT_GT(bottom, y + 10) << "text 26 starts at y + 10";
  // Allows a few pixels, because the outermost grey pixels of the glyphs need not lie evenly
  // around the centre of the text.
  EXPECT_NEAR((left + right) / 2, x, 3) << "centred";
  EXPECT_TRUE(s_m.Calls().empty() || !Has(s_m.Calls(), "RX3Da_CreateBmp(2)"));
}

TEST_F(DeviceImageTest, AMissingEntryPointOrAModelOfClassZeroGivesNoPicture) {
  // Another module in the drawer's place: nothing to bind.
  ASSERT_TRUE(jobdlg_test::InstallAs("ZvJobTpl.DLL", u"VQ3MXX84.DLL"));
  jobdlg_test::JobPrinterData other;
  OtherPrinter(u"Morvade Wrong Drawer", {u"VQ3MXX84.DLL"}, &other);
  const Shown missing = Run(1, &other);
  zv::spooler::DeletePrinter(std::u16string_view(u"Other Printer"));
  EXPECT_FALSE(missing.picture);
  EXPECT_EQ(missing.result, 1) << "the dialog works as before";
  s_m.Clear();
  // Family 3 stays set, so the class alone stops the picture. The drawer is still bound and asked
  // for its bitmap view, but is never given a model or asked to render.
  UseHeader({.h194 = 3u << 9});  // class 0
  const Shown noClass = Run();
  EXPECT_FALSE(noClass.picture);
  EXPECT_TRUE(Has(s_m.Calls(), "RX3Da_CreateBmp(2)")) << "bound";
  EXPECT_TRUE(Only(s_m.Calls(), {"RX3Da_SetPicture", "RX3Da_GetBitmapStream"}).empty());
}

TEST_F(DeviceImageTest, WithRx3dDllTheRealLibraryDrawsTheDevice) {
  // The 3-D device view built from Utility/view3d, bound through the
  // pattern of a driver that depends on it, with the demo device's model
  // file for class 1, family 3 and the marker file in the driver folder.
  ASSERT_TRUE(jobdlg_test::InstallAs("VQ3D84RE.DLL", u"VQ3DRL84.DLL"));
  for (const auto& [from, to] : {std::pair{"demo_device.dat", u"VQ310310.dat"}, {"Jt3DEX.dat", u"Jt3DEX.dat"}}) {
    // With an error_code a failed copy is reported by the ASSERT with the file's name instead of
    // throwing out of the test.
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(ZV_VIEW3D_DATA_DIR) / from,
                               zv::fs::ToHostPath(zvtest::DriverFolderFile(to)),
                               std::filesystem::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << from;
  }
  // Selects the second file name pattern, which the module in this driver's dependent files has to
  // match.
  SetShared(u"RX3D_DLL", 1);
  jobdlg_test::JobPrinterData other;
  OtherPrinter(u"Morvade 3-D Driver", {u"VQ3DRL84.DLL"}, &other);
  const Shown s = Run(1, &other);
  zv::spooler::DeletePrinter(std::u16string_view(u"Other Printer"));
  ASSERT_TRUE(s.picture);
  EXPECT_TRUE(s_m.Calls().empty()) << "the stand-in is not used";
  const int w = s.box.right - s.box.left, h = s.box.bottom - s.box.top;
  // The background colour the dialog sets at the corners, the device in the
  // middle, shaded: many colours, none of the stand-in's flat drawing.
  EXPECT_EQ(Pixel(s, s.box.left + 1, s.box.top + 1), 0x6297C1u);
  EXPECT_EQ(Pixel(s, s.box.right - 2, s.box.bottom - 2), 0x6297C1u);
  std::set<uint32_t> colours;
  int device = 0;
  for (int y = s.box.top; y < s.box.bottom; ++y)
    for (int x = s.box.left; x < s.box.right; ++x) {
      const uint32_t c = Pixel(s, x, y);
      colours.insert(c);
      // Counts pixels that differ from the background; the comparison adds 0 or 1. The test then
      // wants more than a tenth of the box covered and more than six colours, so a blank box or a
      // flat drawing fails.
      device += c != 0x6297C1u;
    }
  EXPECT_GT(device, w * h / 10);
  EXPECT_GT(colours.size(), 6u);
  // Pixel strips the top byte, so full opacity is put back before the picture is written as a PNG.
  std::vector<uint32_t> box;
  for (int y = s.box.top; y < s.box.bottom; ++y)
    for (int x = s.box.left; x < s.box.right; ++x) box.push_back(Pixel(s, x, y) | 0xFF000000u);
  // The view only points into the box vector, which must stay alive and unchanged until the file
  // is written. The stride is in bytes, 4 per pixel.
  zv::ui::SurfaceView view{w, h, w * 4, reinterpret_cast<const uint8_t*>(box.data())};
  EXPECT_TRUE(zv::ui::WriteSnapshotPng(zv::ui::DefaultSnapshotPaths().outputDir / "ui" / "device_image_real_3d.png",
                                       view));
}

TEST_F(DeviceImageTest, AUniversalDriverNeverShowsThePicture) {
  struct Case {
    const char16_t* driver;
    bool picture;
  };
  // Both drivers list the same drawer file, so the driver's name alone decides. The second name
  // differs in letter case and lacks the word "Printer", and it keeps the picture.
  for (const Case& c : {Case{u"Morvade Universal Printer Driver", false}, Case{u"Morvade universal driver", true}}) {
    jobdlg_test::JobPrinterData other;
    OtherPrinter(c.driver, {u"VQ3M84RE.DLL"}, &other);
    const Shown s = Run(1, &other);
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.picture, c.picture) << zv::Utf16ToUtf8(c.driver);
    // Removed on each turn because the next case adds the same printer name with a different
    // driver.
    zv::spooler::DeletePrinter(std::u16string_view(u"Other Printer"));
  }
}

// The envelope prompt of a job on envelopes (media type 264) on a printer
// whose driver is not the universal one: the dialog with the drawer's
// picture (written for review under snapshots/jobdlg/), OK going on (1) and
// Cancel cancelling the document (2), with no message box.
TEST_F(DeviceImageTest, AnEnvelopeJobOnAnotherDriversPrinterShowsTheDrawersPictureAndItsButtonsDecide) {
  jobdlg_test::JobPrinterData other;
  OtherPrinter(u"Morvade Envelope Test Driver", {u"VQ3M84RE.DLL"}, &other);
  // A precondition for everything below: a driver that counts as universal would not show the
  // picture.
  ASSERT_FALSE(zv::ui::CPrintOption::IsUniversalDriver(&other));
  std::vector<BYTE> dm = mdtest::MakeDevMode(DMPAPER_ENV_10);
  DEVMODEW head;
  std::memcpy(&head, dm.data(), sizeof head);
  head.dmDefaultSource = DMBIN_ENVELOPE;
  head.dmMediaType = 264;
  // The flags mark the two members as set; a DEVMODE member without its dmFields bit is to be
  // ignored by whoever reads it.
  head.dmFields |= DM_MEDIATYPE | DM_DEFAULTSOURCE;
  std::memcpy(dm.data(), &head, sizeof head);
  other.UseDevMode(dm);
  struct Case {
    int button;
    int answer;
    const char* name;
  };
  for (const Case& c : {Case{IDOK, 1, "envelope-prompt-ok"}, Case{IDCANCEL, 2, "envelope-prompt-cancel"}}) {
    SCOPED_TRACE(c.name);
    s_m.Clear();
    zv::msgbox::Clear();
    // Stays 0 if the dialog never appears or the point falls outside the snapshot, and the
    // highlight comparison at the end then fails.
    uint32_t middle = 0;
    DialogScript script([&](HWND dlg) {
      EXPECT_EQ(zv::ui::Text(dlg), Text(8912));
      EXPECT_EQ(zv::ui::Text(GetDlgItem(dlg, 1027)), Text(8911));
      InvalidateRect(dlg, nullptr, TRUE);
      zv::ui::PumpUntilIdle();
      std::vector<uint32_t> pixels;
      int w = 0, h = 0;
      ASSERT_TRUE(zv::ui::SnapshotPixels(dlg, false, &pixels, &w, &h));
      const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4,
                                     reinterpret_cast<const uint8_t*>(pixels.data())};
      EXPECT_FALSE(zv::ui::WriteSnapshotForReview("jobdlg", c.name, view).empty());
      RECT r{};
      GetWindowRect(GetDlgItem(dlg, 1026), &r);
      const RECT win = zv::ui::WindowRect(dlg);
      // The box centre in screen coordinates less the window's origin gives a snapshot position
      // directly, so no client offset is needed here.
      const int x = (r.left + r.right) / 2 - win.left, y = (r.top + r.bottom) / 2 - win.top;
      if (x >= 0 && y >= 0 && x < w && y < h) middle = pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFFu;
      ClickButton(dlg, c.button);
    });
    EXPECT_EQ(zv::ui::CPrintOption().OnEnvelopeModeDlg(&other, nullptr), c.answer);
    // Shows that the answer came from the dialog and not from a path that returned without opening
    // it.
    EXPECT_TRUE(script.Ran());
    EXPECT_TRUE(zv::msgbox::Shown().empty()) << "no message box for this driver";
    // The drawer drew the envelope's part in its highlight colour.
    EXPECT_TRUE(Has(s_m.Calls(), "RX3Da_SetPicture(null,1,3,0x0,0)"));
    EXPECT_EQ(middle, 0x19E1B4u);
  }
  zv::spooler::DeletePrinter(std::u16string_view(u"Other Printer"));
}

TEST_F(DeviceImageTest, DistancesByClassAndFamily) {
  struct Case {
    DWORD cls, family;
    std::vector<std::string> calls;
  };
  // Class and family count together: family 8 gets no call in class 1, but the left side and 1.75
  // in class 2. An empty list means that neither function may be called.
  const Case cases[] = {
      {1, 16, {"RX3Da_ShowLeftSide(null)", "RX3Da_SetDistance(null,1.50)"}},
      {1, 8, {}},
      {1, 18, {"RX3Da_SetDistance(null,2.80)"}},
      {1, 7, {"RX3Da_SetDistance(null,1.25)"}},
      {1, 60, {"RX3Da_SetDistance(null,2.00)"}},
      {1, 101, {}},
      {2, 8, {"RX3Da_ShowLeftSide(null)", "RX3Da_SetDistance(null,1.75)"}},
      {2, 6, {"RX3Da_ShowLeftSide(null)", "RX3Da_SetDistance(null,2.00)"}},
      {2, 75, {"RX3Da_SetDistance(null,1.35)"}},
      {2, 5, {}},
      {2, 32, {"RX3Da_SetDistance(null,3.20)"}},
      {3, 30, {"RX3Da_SetDistance(null,1.50)"}},
      {3, 61, {"RX3Da_SetDistance(null,3.00)"}},
      {3, 40, {}},
      {4, 30, {}},
  };
  // The class goes into bits 5-8 of word 194, so class 2 is 64. The family field there has only
  // four bits and could not hold 16 or more.
  for (const Case& c : cases) {
    // Families above 15 come from word 250 (bit 30 of word 198).
    UseHeader({.h194 = c.cls << 5, .h198 = 1u << 30, .wModelNumber = static_cast<WORD>(c.family)});
    s_m.Clear();
    const Shown s = Run();
    // Stops here without a picture; otherwise the cases with an empty list would pass just because
    // the drawer was never used.
    ASSERT_TRUE(s.picture) << c.cls << "/" << c.family;
    EXPECT_EQ(Only(s_m.Calls(), {"RX3Da_ShowLeftSide", "RX3Da_SetDistance"}), c.calls) << c.cls << "/" << c.family;
  }
}

TEST_F(DeviceImageTest, MotionsAlertsAndMessagesByModelCode) {
  struct Case {
    WORD model;
    DWORD cls;
    std::vector<std::string> calls;
    UINT message;
  };
  // Each row expects either a motion with its camera or an alert, never both. The class matters
  // too: model 41 moves in class 2 but only gets alert 0 in class 1. The message is chosen
  // separately, as model 38 has an alert together with text 8916.
  const Case cases[] = {
      {41, 2, {"RX3Da_SetMotionID(null,27)", "RX3Da_SetCameraID(null,5)"}, 8916},
      {41, 1, {"RX3Da_SetAlert(window,0)"}, 8911},
      {49, 2, {"RX3Da_SetMotionID(null,27)", "RX3Da_SetCameraID(null,5)"}, 8916},
      {44, 1, {"RX3Da_SetMotionID(null,18)", "RX3Da_SetCameraID(null,5)"}, 8917},
      {62, 2, {"RX3Da_SetMotionID(null,18)", "RX3Da_SetCameraID(null,5)"}, 8917},
      {66, 2, {"RX3Da_SetMotionID(null,29)", "RX3Da_SetCameraID(null,12)"}, 8911},
      {33, 1, {"RX3Da_SetAlert(window,60001)"}, 8911},
      {38, 3, {"RX3Da_SetAlert(window,40034)"}, 8916},
      {12, 1, {"RX3Da_SetAlert(window,0)"}, 8911},
  };
  for (const Case& c : cases) {
    // The model code is word 250; the family stays in word 194.
    UseHeader({.h194 = (c.cls << 5) | (3u << 9), .wModelNumber = c.model});
    s_m.Clear();
    const Shown s = Run();
    ASSERT_TRUE(s.picture) << c.model;
    EXPECT_EQ(Only(s_m.Calls(), {"RX3Da_SetMotionID", "RX3Da_SetCameraID", "RX3Da_SetAlert"}), c.calls)
        << c.model << "/" << c.cls;
    EXPECT_EQ(s.message, Text(c.message)) << c.model << "/" << c.cls;
  }
}

TEST_F(DeviceImageTest, HighlightsByPaperSource) {
  struct Case {
    DWORD cls, family, entryCode;
    short source;
    const char* call;  // null: no highlight call
  };
  // The same source can map to different parts. Source 2 gives 4 on class 1, family 18, but 8 once
  // the installed options are 0xA. Source 257 gives 16 with those options and no call without
  // them.
  const Case cases[] = {
      {1, 3, 0, DMBIN_ENVELOPE, "RX3Da_SetHighlight(null,0,4096)"},
      {2, 13, 0, DMBIN_ENVELOPE, "RX3Da_SetHighlight(null,0,4096)"},
      {1, 3, 0, DMBIN_AUTO, "RX3Da_SetHighlight(null,0,0)"},
      {1, 3, 0, 1, nullptr},
      {1, 18, 0xA, 2, "RX3Da_SetHighlight(null,0,8)"},
      {1, 18, 0xA, 257, "RX3Da_SetHighlight(null,0,16)"},
      {1, 18, 0, 257, nullptr},
      {1, 18, 0, 2, "RX3Da_SetHighlight(null,0,4)"},
      {2, 4, 0, 2, "RX3Da_SetHighlight(null,0,8)"},  // a small model
      {2, 13, 0, 11, "RX3Da_SetHighlight(null,0,512)"},
      {1, 3, 0x10, 264, "RX3Da_SetHighlight(null,0,256)"},
      {1, 3, 0, 4, "RX3Da_SetHighlight(null,0,2048)"},
      {1, 15, 0, 4, "RX3Da_SetHighlight(null,0,4096)"},
      {1, 3, 0, 267, "RX3Da_SetHighlight(null,0,1024)"},
  };
  for (const Case& c : cases) {
    UseHeader({.h194 = c.cls << 5, .h198 = 1u << 30, .wModelNumber = static_cast<WORD>(c.family)});
    pd.setup.dwInstalledOptions = c.entryCode;
    UseSource(c.source);
    s_m.Clear();
    const Shown s = Run();
    ASSERT_TRUE(s.picture);
    const auto calls = Only(s_m.Calls(), {"RX3Da_SetHighlight"});
    const std::string what = std::to_string(c.cls) + "/" + std::to_string(c.family) + " source " +
                             std::to_string(c.source);
    // No call and a call with 0 are different results: source 1 expects the first, DMBIN_AUTO the
    // second.
    if (!c.call) {
      EXPECT_TRUE(calls.empty()) << what;
    } else {
      EXPECT_EQ(calls, std::vector<std::string>{c.call}) << what;
    }
  }
  pd.setup.dwInstalledOptions = 0;
}

TEST_F(DeviceImageTest, TemplatesByLanguageAndHelpShowsNothing) {
  // The first argument is the primary language, the low 10 bits of a language ID: 0x040D gives 13.
  // Of the two languages tried with both flag values, the flag changes the template for 9 (163 or
  // 161) but not for 13.
  EXPECT_EQ(CDeviceImageDlg::TemplateFor(13, true), 164);
  EXPECT_EQ(CDeviceImageDlg::TemplateFor(13, false), 164);
  EXPECT_EQ(CDeviceImageDlg::TemplateFor(1, true), 164);
  EXPECT_EQ(CDeviceImageDlg::TemplateFor(9, true), 163);
  EXPECT_EQ(CDeviceImageDlg::TemplateFor(9, false), 161);
  EXPECT_EQ(CDeviceImageDlg::TemplateFor(18, true), 161);
  EXPECT_EQ(CDeviceImageDlg::TemplateFor(17, true), 162);
  EXPECT_EQ(CDeviceImageDlg::TemplateFor(25, true), 161);
  // Hebrew through the dialog: template 164 puts OK left of Cancel.
  pd.wLanguage = 0x040D;
  // Emptied just before the dialog, so anything in the log at the end was caused by it.
  zv::ui::ClearCallLog();
  LONG okLeft = 0, cancelLeft = 0;
  DialogScript script([&](HWND dlg) {
    okLeft = zv::ui::WindowRect(GetDlgItem(dlg, 1)).left;
    cancelLeft = zv::ui::WindowRect(GetDlgItem(dlg, 2)).left;
    HELPINFO hi{};
    hi.cbSize = sizeof hi;
    hi.iContextType = HELPINFO_WINDOW;
    hi.iCtrlId = 1027;
    // Both messages are sent, not posted, so they have been handled before the Cancel click and
    // any help or menu call would already be logged.
    SendMessageW(dlg, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
    SendMessageW(dlg, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(dlg), 0);
    ClickButton(dlg, 2);
  });
  CDeviceImageDlg dlg;
  EXPECT_EQ(dlg.Run(nullptr, s_core, &pd), 2) << "Cancel";
  EXPECT_GT(okLeft, cancelLeft);
  EXPECT_TRUE(zv::ui::ReadCallLog().empty()) << "no help, no menu";
}

// Spanish and French texts need 30 more pixels, Greek and Russian 40: the
// dialog and the prompt grow, OK and Cancel move down. Each is measured
// against a language of the same template that keeps the layout.
TEST_F(DeviceImageTest, ThePromptGrowsForFourLanguages) {
  struct Geometry {
    LONG height = 0, okTop = 0, cancelTop = 0, promptHeight = 0, promptTop = 0;
  };
  // Runs the dialog once and returns its layout, with tops taken relative to the window so that
  // its place on the screen does not matter. With viaSetup the printer data says English (0x0409)
  // and the wanted language comes only from the user's setup.
  auto measure = [&](WORD language, bool viaSetup) {
    Geometry g;
    pd.wLanguage = viaSetup ? 0x0409 : language;
    // Reset before and after, so that a case that uses its own setup does not affect the next
    // measurement.
    pd.bOwnSetup = false;
    if (viaSetup) {
      pd.UseSetup();
      pd.setup.bUserSetChange = 1;
      pd.setup.dwUserLangID = language;
    }
    DialogScript script([&](HWND dlg) {
      const RECT w = zv::ui::WindowRect(dlg), ok = zv::ui::WindowRect(GetDlgItem(dlg, 1)),
                 cancel = zv::ui::WindowRect(GetDlgItem(dlg, 2)), prompt = zv::ui::WindowRect(GetDlgItem(dlg, 1027));
      g = {w.bottom - w.top, ok.top - w.top, cancel.top - w.top, prompt.bottom - prompt.top, prompt.top - w.top};
      ClickButton(dlg, 1);
    });
    CDeviceImageDlg dlg;
    EXPECT_EQ(dlg.Run(nullptr, s_core, &pd), 1);
    pd.bOwnSetup = false;
    return g;
  };
  struct Case {
    WORD language, sameTemplate;
    bool viaSetup;
    LONG grow;
  };
  // 0x0410 is the control case that must not grow. 0x0C0C has the same primary language as 0x040C
  // (0x0C in the low 10 bits), so it grows by 30 as well, and it also covers the language taken
  // from the setup.
  const Case cases[] = {
      {0x040A, 0x0407, false, 30}, {0x040C, 0x0407, false, 30}, {0x0408, 0x0415, false, 40},
      {0x0419, 0x0415, false, 40}, {0x0410, 0x0407, false, 0},  {0x0C0C, 0x0407, true, 30},
  };
  for (const Case& c : cases) {
    const Geometry base = measure(c.sameTemplate, false);
    const Geometry g = measure(c.language, c.viaSetup);
    // Subtracting the base layout leaves only the growth. Window, prompt and both buttons must
    // change by the same amount, and with the prompt's top fixed it can only grow downwards.
    EXPECT_EQ(g.height - base.height, c.grow) << std::hex << c.language;
    EXPECT_EQ(g.okTop - base.okTop, c.grow) << std::hex << c.language;
    EXPECT_EQ(g.cancelTop - base.cancelTop, c.grow) << std::hex << c.language;
    EXPECT_EQ(g.promptHeight - base.promptHeight, c.grow) << std::hex << c.language;
    EXPECT_EQ(g.promptTop, base.promptTop) << "the prompt keeps its place";
  }
}

}  // namespace

namespace {

using PfnCreateBmp = uint32_t (*)(uint32_t);
using PfnGetBitmapStream = uint32_t (*)(uint32_t, uint32_t, uint8_t*, uint32_t*);

// The drawer stand-in's picture sizes and codes, as the drawer's own.
TEST_F(DeviceImageTest, TheStandInDrawerSizesItsPictureAsTheDrawerDoes) {
  auto createBmp = reinterpret_cast<PfnCreateBmp>(GetProcAddress(s_m.module, "RX3Da_CreateBmp"));
  auto stream = reinterpret_cast<PfnGetBitmapStream>(GetProcAddress(s_m.module, "RX3Da_GetBitmapStream"));
  ASSERT_TRUE(createBmp && stream);
  uint32_t size = 0;
  // Has to come before createBmp. The module is shared with the other tests, so this also expects
  // earlier dialogs to have left no view behind.
  EXPECT_EQ(stream(10, 10, nullptr, &size), 0u) << "no off-screen view yet";
  createBmp(2);
  struct Case {
    uint32_t width, height;
    uint32_t code, need;
  };
  // 54 + height x (3 x width rounded up to a multiple of 4).
  for (const Case& c : {Case{1, 1, 8, 58}, Case{3, 2, 8, 78}, Case{4, 3, 8, 90}, Case{131, 123, 8, 54 + 123 * 396},
                        Case{0, 5, 87, 0}, Case{5, 0, 87, 0}}) {
    // Reset on each turn, so the 0 expected for an empty width or height cannot be confused with a
    // size left from the case before. A 3x2 picture needs 54 + 2 x 12 = 78 bytes, as 9 bytes per
    // row are padded to 12.
    size = 0;
    EXPECT_EQ(stream(c.width, c.height, nullptr, &size), c.code) << c.width << "x" << c.height;
    EXPECT_EQ(size, c.need) << c.width << "x" << c.height;
  }
  std::vector<uint8_t> image(78);
  // The size goes in as the buffer's length and comes back as the length needed. The refused call
  // with 77 sets it to 78, which is why the next call succeeds without setting it again.
  size = 77;
  EXPECT_EQ(stream(3, 2, image.data(), &size), 8u) << "one byte short";
  EXPECT_EQ(size, 78u);
  EXPECT_EQ(stream(3, 2, image.data(), &size), 0u);
  EXPECT_EQ(image[0], 'B');
  EXPECT_EQ(image[1], 'M');
  uint32_t total = 0, offset = 0, header = 0;
  int32_t height = 0;
  uint16_t bits = 0;
  // Fixed offsets in the BMP headers: file size at 2, pixel data at 10, info header size at 14,
  // height at 22, bit depth at 28. They are copied out because the fields are not aligned in the
  // byte vector.
  std::memcpy(&total, &image[2], 4);
  std::memcpy(&offset, &image[10], 4);
  std::memcpy(&header, &image[14], 4);
  std::memcpy(&height, &image[22], 4);
  std::memcpy(&bits, &image[28], 2);
  EXPECT_EQ(total, 78u);
  EXPECT_EQ(offset, 54u);
  EXPECT_EQ(header, 40u);
  EXPECT_EQ(height, 2) << "bottom-up rows";
  EXPECT_EQ(bits, 24);
  s_m.Clear();
}

}  // namespace
