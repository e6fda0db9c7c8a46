// `zvhost properties "Morvade Demo Printer" --document` on a virtual X
// server (run under xvfb-run by CTest), as a person uses it: the command
// runs on a thread of its own, as zvhost's main runs it; xdotool clicks the
// test tab's check box and then OK or Cancel. OK makes the changed DEVMODE
// the printer's default, Cancel leaves the default as it was, and the X
// window shows the picture the command wrote of the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/settings/driver_control.h"
#include "ghostscript_test_support.h"
#include "host_run.h"
#include "host_x11.h"
#include "platform/commctrl_tab.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/prsht.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/ui_present.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "spooler_defaults.h"

namespace {

using hosttest::Host;
using hosttest::Result;
using hostx::CentreOf;
using hostx::ClickAt;
using hostx::FindXWindowHolding;
using hostx::HostOnThread;
using hostx::PngPixels;
using hostx::WaitFor;
using hostx::XPixels;

const char kPrinter[] = "Morvade Demo Printer";
constexpr int kTestCheckBox = 32110;   // the first Basic tab's check box: the collate flag
constexpr int kTestNumberBox = 32113;  // the tab's number box, where the keyboard focus starts
constexpr int kLayoutNupBox = 1338;    // the Layout page's pages-per-sheet box
constexpr int kBasicLandscapePicture = 5170;  // the Basic page's landscape picture
constexpr int kBasicLongEdgePicture = 5173;   // and its long-edge duplex picture
constexpr int kLayoutNupCount = 1128;  // its count list
constexpr int kLayoutScaleEdit = 1508; // its scaling box

// Whether the default DEVMODE's pdMain has the collate flag; false without one.
bool DefaultCollates(const std::vector<BYTE>& devmode) {
  if (devmode.empty()) return false;
  std::vector<BYTE> copy = devmode;
  const PDMAIN* pMain = FindMainBlock(reinterpret_cast<DEVMODEW*>(copy.data()));
  return pMain && (pMain->dwFlags & kPdMainFlagCollate) != 0;
}

// The demo printer with the test tabs as a second feature-set module: the
// module file in the driver folder and its record, written here as another
// program would write it (properties_test.cpp installs the same module
// through `zvhost add-module`).
void AddTestTabs() {
  const std::filesystem::path folder = zv::fs::ToHostPath(zv::spooler::DriverDirectory());
  std::filesystem::copy_file(std::filesystem::path(ZV_TEST_MODULE_DIR) / "ZvTestTabs.DLL", folder / "ZvTestTabs.DLL",
                             std::filesystem::copy_options::overwrite_existing);
  std::string hex = "a0000000";
  auto text = [&](const std::string& s, size_t width) {
    static const char* digits = "0123456789abcdef";
    for (size_t i = 0; i < width; ++i) {
      const unsigned char c = i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
      hex += digits[c >> 4];
      hex += digits[c & 15];
    }
  };
  text("ZvTestTabs.DLL", 32);
  text("", 64);
  text("CZvTestTabs", 32);
  hex += "00000000" "00010000" "00000000" "0000000000000300" "00000000" "00000000";
  ASSERT_EQ(hex.size(), 320u);
  const Result r = Host({"set-data", kPrinter, "FeatureSet2", "--hex", hex});
  ASSERT_EQ(r.code, 0) << r.err;
}

// The sheet's top-level window once it shows the test tab: the one with an X
// window and the check box.
HWND FindSheet() { return FindXWindowHolding(kTestCheckBox); }

class ZvHostPropertiesOnX : public hostx::PropertiesOnX {};

TEST_F(ZvHostPropertiesOnX, TheCheckBoxAndOkStoreTheDevModeCancelStoresNothing) {
  struct Case {
    const char* name;
    int button;
    bool stored;
  } cases[] = {{"OK", IDOK, true}, {"Cancel", IDCANCEL, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path state = folder_ / c.name;
    std::filesystem::create_directories(state);
    Use(state);
    ASSERT_EQ(Host({"demo"}).code, 0);
    AddTestTabs();
    const std::vector<BYTE> before = hosttest::SpoolerDefaultDevMode(kPrinter);
    ASSERT_FALSE(before.empty()) << "the demo printer has a default DEVMODE";
    ASSERT_FALSE(DefaultCollates(before));
    const std::filesystem::path pictures = state / "pictures";

    // The test tab (the second page, after the Quick Print page) only.
    HostOnThread command({"properties", kPrinter, "--document", "--tab", "Basic", "--png", pictures.string()});
    std::atomic<bool>& ended = command.ended;
    const Result& result = command.result;

    // The picture comes first; then the sheet shows the test tab.
    HWND sheet = nullptr, box = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      if (ended) return true;
      if (!std::filesystem::exists(pictures / "page-02-Basic.png")) return false;
      sheet = FindSheet();
      if (!sheet || SendMessageW(PropSheet_GetTabControl(sheet), TCM_GETCURSEL, 0, 0) != 1) return false;
      HWND page = PropSheet_GetCurrentPageHwnd(sheet);
      box = page ? zv::ui::FindById(page, kTestCheckBox) : nullptr;
      return box && IsWindowVisible(box);
    })) << "the sheet never showed the test tab";
    ASSERT_FALSE(ended) << result.out << result.err;

    // The X window shows what the command wrote of the page.
    std::vector<uint32_t> picture;
    int w = 0, h = 0;
    ASSERT_TRUE(PngPixels(pictures / "page-02-Basic.png", &picture, &w, &h));
    const uint32_t xid = zv::ui::X11WindowOf(sheet);
    ASSERT_NE(xid, 0u);
    std::vector<uint32_t> shown;
    // The picture was taken while the sheet held the keyboard focus, in the
    // tab's number box; on a server without a window manager the sheet holds
    // none, so that box alone may be drawn otherwise.
    const RECT sheetRect = zv::ui::WindowRect(sheet);
    HWND number = zv::ui::FindById(box ? GetParent(box) : nullptr, kTestNumberBox);
    ASSERT_NE(number, nullptr);
    RECT focus = zv::ui::WindowRect(number);
    focus = RECT{focus.left - sheetRect.left, focus.top - sheetRect.top, focus.right - sheetRect.left,
                 focus.bottom - sheetRect.top};
    // The tab strip's items grow each time a page of the main feature set is
    // built, and the document sheet's Job page is built after the first
    // page's picture was taken: the strip's column of items is left out too.
    HWND tabs = PropSheet_GetTabControl(sheet);
    RECT item{};
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item)));
    const RECT tabsRect = zv::ui::WindowRect(tabs);
    const RECT strip{tabsRect.left - sheetRect.left, tabsRect.top - sheetRect.top,
                     tabsRect.left - sheetRect.left + item.right + 2, tabsRect.bottom - sheetRect.top};
    auto outsideFocusSame = [&] {
      if (!XPixels(xid, w, h, &shown) || shown.size() != picture.size()) return false;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
          const bool inFocus = x >= focus.left && x < focus.right && y >= focus.top && y < focus.bottom;
          const bool inStrip = x >= strip.left && x < strip.right && y >= strip.top && y < strip.bottom;
          if (!inFocus && !inStrip && shown[i] != picture[i]) return false;
        }
      return true;
    };
    const bool same = WaitFor(outsideFocusSame, 300);
    if (!same && shown.size() == picture.size()) {
      const zv::ui::SurfaceView a{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(shown.data())};
      zv::ui::WriteSnapshotForReview("x11", std::string("properties-") + c.name + "-x", a);
    }
    EXPECT_TRUE(same) << "the X window differs from " << (pictures / "page-02-Basic.png").string();

    ASSERT_TRUE(IsWindowEnabled(box)) << zv::ui::Dump(sheet);
    ASSERT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    ASSERT_TRUE(ClickAt(CentreOf(box)));
    EXPECT_TRUE(WaitFor([&] { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; })) << "the check box";
    HWND button = GetDlgItem(sheet, c.button);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(ClickAt(CentreOf(button)));
    ASSERT_TRUE(WaitFor([&] { return ended.load(); })) << c.name << " did not end the sheet";

    // Cancel ends the command with 3 and says nothing was saved.
    EXPECT_EQ(result.code, c.stored ? 0 : 3) << result.out << result.err;
    EXPECT_EQ(result.out.find("were cancelled: nothing was saved") != std::string::npos, !c.stored) << result.out;
    const bool saved = result.out.find("are saved as its default") != std::string::npos;
    EXPECT_EQ(saved, c.stored) << result.out;
    const std::vector<BYTE> after = hosttest::SpoolerDefaultDevMode(kPrinter);
    EXPECT_EQ(DefaultCollates(after), c.stored) << "changed: " << (after != before);
    if (!c.stored) {
      EXPECT_TRUE(after == before) << "Cancel changed the default DEVMODE";
    }
  }
}

// The sheet's top-level window once it shows the Layout page.
HWND FindLayoutSheet() { return FindXWindowHolding(kLayoutNupBox); }

// The Layout page in the X window: xdotool clicks the pages-per-sheet box;
// the page comes to the state the test driver's click gives (count list and
// borders enabled, scaling fixed), the X window showed the command's picture
// of the page, and OK makes the interface read 2 pages per sheet.
TEST_F(ZvHostPropertiesOnX, ClickingPagesPerSheetOnTheLayoutPage) {
  const std::filesystem::path state = folder_ / "layout";
  std::filesystem::create_directories(state);
  Use(state);
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::filesystem::path pictures = state / "pictures";
  HostOnThread command({"properties", kPrinter, "--document", "--tab", "Layout", "--png", pictures.string()});
  std::atomic<bool>& ended = command.ended;
  const Result& result = command.result;

  HWND sheet = nullptr, box = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    if (ended) return true;
    if (!std::filesystem::exists(pictures / "page-03-Layout.png")) return false;
    sheet = FindLayoutSheet();
    HWND page = sheet ? PropSheet_GetCurrentPageHwnd(sheet) : nullptr;
    box = page ? zv::ui::FindById(page, kLayoutNupBox) : nullptr;
    return box && IsWindowVisible(box);
  })) << "the sheet never showed the Layout page";
  ASSERT_FALSE(ended) << result.out << result.err;

  // The X window shows the picture the command wrote of the page (the
  // focused control aside, as above).
  std::vector<uint32_t> picture;
  int w = 0, h = 0;
  ASSERT_TRUE(PngPixels(pictures / "page-03-Layout.png", &picture, &w, &h));
  const uint32_t xid = zv::ui::X11WindowOf(sheet);
  ASSERT_NE(xid, 0u);
  std::vector<uint32_t> shown;
  const RECT sheetRect = zv::ui::WindowRect(sheet);
  HWND focusWindow = zv::ui::Focus();
  RECT focus = focusWindow ? zv::ui::WindowRect(focusWindow) : RECT{0, 0, 0, 0};
  focus = RECT{focus.left - sheetRect.left, focus.top - sheetRect.top, focus.right - sheetRect.left,
               focus.bottom - sheetRect.top};
  auto outsideFocusSame = [&] {
    if (!XPixels(xid, w, h, &shown) || shown.size() != picture.size()) return false;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
        const bool inFocus = x >= focus.left && x < focus.right && y >= focus.top && y < focus.bottom;
        if (!inFocus && shown[i] != picture[i]) return false;
      }
    return true;
  };
  const bool same = WaitFor(outsideFocusSame, 300);
  if (!same && shown.size() == picture.size()) {
    const zv::ui::SurfaceView a{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(shown.data())};
    zv::ui::WriteSnapshotForReview("x11", "properties-layout-x", a);
  }
  EXPECT_TRUE(same) << "the X window differs from " << (pictures / "page-03-Layout.png").string();

  HWND page = GetParent(box);
  HWND count = zv::ui::FindById(page, kLayoutNupCount);
  HWND scale = zv::ui::FindById(page, kLayoutScaleEdit);
  ASSERT_NE(count, nullptr);
  ASSERT_NE(scale, nullptr);
  ASSERT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_FALSE(IsWindowEnabled(count));
  EXPECT_TRUE(IsWindowEnabled(scale));
  ASSERT_TRUE(ClickAt(CentreOf(box)));
  EXPECT_TRUE(WaitFor([&] { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; })) << "the check box";
  EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(count) && !IsWindowEnabled(scale); })) << zv::ui::Dump(page);
  EXPECT_EQ(zv::Utf16ToUtf8(zv::ui::Text(scale)), "100%");
  HWND ok = GetDlgItem(sheet, IDOK);
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(ClickAt(CentreOf(ok)));
  ASSERT_TRUE(WaitFor([&] { return ended.load(); })) << "OK did not end the sheet";
  EXPECT_EQ(result.code, 0) << result.out << result.err;
  EXPECT_NE(Host({"settings", kPrinter, "get", "nup"}).out.find("nup = 2"), std::string::npos);
}

// The sheet's top-level window once it shows the Basic page.
HWND FindBasicSheet() { return FindXWindowHolding(kBasicLandscapePicture); }

// The Basic page in the X window: xdotool clicks the landscape picture and
// the long-edge duplex picture, then OK; the interface reads orientation 2
// and duplex 2.
// The longest runs of dark pixels along a row and down a column of an RGB
// page picture: the document's rules run along its lines, so the longer of
// the two tells which way the page is laid out on the sheet.
struct InkRuns {
  unsigned across = 0, down = 0;
};
InkRuns LongestInkRuns(const gstest::PngRgb& page) {
  auto dark = [&](unsigned x, unsigned y) {
    const unsigned char* p = &page.pixels[(static_cast<size_t>(y) * page.width + x) * 3];
    return p[0] + p[1] + p[2] < 3 * 128;
  };
  InkRuns runs;
  for (unsigned y = 0; y < page.height; ++y)
    for (unsigned x = 0, run = 0; x < page.width; ++x) {
      run = dark(x, y) ? run + 1 : 0;
      runs.across = std::max(runs.across, run);
    }
  for (unsigned x = 0; x < page.width; ++x)
    for (unsigned y = 0, run = 0; y < page.height; ++y) {
      run = dark(x, y) ? run + 1 : 0;
      runs.down = std::max(runs.down, run);
    }
  return runs;
}

// The test document printed on the printer with its default settings
// (zvgdi, as a program of its own on this state folder), the PostScript
// part rendered by Ghostscript at a low resolution: the first page.
gstest::PngRgb PrintedFirstPage(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  const std::filesystem::path job = dir / "job.prn", ps = dir / "job.ps", png = dir / "page%d.png";
  if (gstest::RunProgram({ZV_GDI_PATH, "print", "-d", kPrinter, "--output", job.string()}) != 0) return {};
  if (gstest::RunProgram({ZV_GDI_PATH, "--postscript-part", job.string(), ps.string()}) != 0) return {};
  if (gstest::RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r20",
                          "-dTextAlphaBits=1", "-dGraphicsAlphaBits=1", "-sOutputFile=" + png.string(),
                          ps.string()}) != 0)
    return {};
  return gstest::ReadPngRgb(dir / "page1.png");
}

TEST_F(ZvHostPropertiesOnX, ClickingLandscapeAndLongEdgeOnTheBasicPage) {
  const std::filesystem::path state = folder_ / "basic";
  std::filesystem::create_directories(state);
  Use(state);
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::filesystem::path pictures = state / "pictures";
  HostOnThread command({"properties", kPrinter, "--document", "--tab", "Basic", "--png", pictures.string()});
  std::atomic<bool>& ended = command.ended;
  const Result& result = command.result;

  HWND sheet = nullptr, landscape = nullptr, longEdge = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    if (ended) return true;
    if (!std::filesystem::exists(pictures / "page-02-Basic.png")) return false;
    sheet = FindBasicSheet();
    HWND page = sheet ? PropSheet_GetCurrentPageHwnd(sheet) : nullptr;
    landscape = page ? zv::ui::FindById(page, kBasicLandscapePicture) : nullptr;
    longEdge = page ? zv::ui::FindById(page, kBasicLongEdgePicture) : nullptr;
    return landscape && longEdge && IsWindowVisible(landscape);
  })) << "the sheet never showed the Basic page";
  ASSERT_FALSE(ended) << result.out << result.err;
  HWND page = GetParent(landscape);
  ASSERT_TRUE(ClickAt(CentreOf(landscape)));
  EXPECT_TRUE(WaitFor([&] { return IsDlgButtonChecked(page, 1518) == BST_CHECKED; })) << zv::ui::Dump(page);
  ASSERT_TRUE(ClickAt(CentreOf(longEdge)));
  EXPECT_TRUE(WaitFor([&] { return IsDlgButtonChecked(page, 1702) == BST_CHECKED; })) << zv::ui::Dump(page);
  HWND ok = GetDlgItem(sheet, IDOK);
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(ClickAt(CentreOf(ok)));
  ASSERT_TRUE(WaitFor([&] { return ended.load(); })) << "OK did not end the sheet";
  EXPECT_EQ(result.code, 0) << result.out << result.err;
  EXPECT_NE(Host({"settings", kPrinter, "get", "orientation"}).out.find("orientation = 2"), std::string::npos);
  EXPECT_NE(Host({"settings", kPrinter, "get", "duplex"}).out.find("duplex = 2"), std::string::npos);

  // The job printed now asks the printer for both sides and lays its pages
  // across the sheet.
  ZV_REQUIRE_GHOSTSCRIPT();
  const gstest::PngRgb printed = PrintedFirstPage(state / "printed");
  ASSERT_GT(printed.width, 0u) << "the job printed after OK does not render";
  std::ifstream job(state / "printed" / "job.prn", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(job)), std::istreambuf_iterator<char>());
  // The PostScript-compatible job carries both sides in its feature block;
  // its job header's information line says so too.
  EXPECT_NE(bytes.find("DUPLEX ON;"), std::string::npos);
  EXPECT_NE(bytes.find("%%BeginFeature: *Duplex DuplexNoTumble"), std::string::npos);
  const InkRuns runs = LongestInkRuns(printed);
  EXPECT_GT(runs.down, runs.across) << "the landscape page's rules run down the sheet";
}


// ---- The Quick Print page --------------------------------------------------

constexpr int kQuickPrintOrientationTile = 1944;

// The pixels of a control's rectangle in its top-level X window.
std::vector<uint32_t> ShownPixelsOf(HWND top, HWND control) {
  const RECT topRect = zv::ui::WindowRect(top);
  const RECT r = zv::ui::WindowRect(control);
  const int w = topRect.right - topRect.left, h = topRect.bottom - topRect.top;
  std::vector<uint32_t> all, part;
  if (!XPixels(zv::ui::X11WindowOf(top), w, h, &all)) return {};
  const int left = std::max(0, static_cast<int>(r.left - topRect.left));
  const int right = std::min(w, static_cast<int>(r.right - topRect.left));
  const int top0 = std::max(0, static_cast<int>(r.top - topRect.top));
  const int bottom = std::min(h, static_cast<int>(r.bottom - topRect.top));
  for (int y = top0; y < bottom; ++y)
    for (int x = left; x < right; ++x) part.push_back(all[static_cast<size_t>(y) * static_cast<size_t>(w) + x]);
  return part;
}

// The Quick Print page in the X window: xdotool clicks the orientation
// tile, the tile shows its next state, and OK makes the interface read
// orientation 2; the test document printed before runs down the sheet in
// portrait, printed after across it in landscape, as Ghostscript renders it.
TEST_F(ZvHostPropertiesOnX, ClickingTheOrientationTileOnTheQuickPrintPage) {
  ZV_REQUIRE_GHOSTSCRIPT();
  const std::filesystem::path state = folder_ / "quickprint";
  std::filesystem::create_directories(state);
  Use(state);
  ASSERT_EQ(Host({"demo"}).code, 0);
  ASSERT_NE(Host({"settings", kPrinter, "get", "orientation"}).out.find("orientation = 1"), std::string::npos);
  const gstest::PngRgb before = PrintedFirstPage(state / "before");
  ASSERT_GT(before.width, 0u) << "the job printed before does not render";
  const InkRuns portrait = LongestInkRuns(before);
  EXPECT_GT(portrait.across, portrait.down) << "the portrait page's rules run across the sheet";

  const std::filesystem::path pictures = state / "pictures";
  HostOnThread command({"properties", kPrinter, "--document", "--tab", "Quick Print", "--png", pictures.string()});
  std::atomic<bool>& ended = command.ended;
  const Result& result = command.result;

  HWND sheet = nullptr, tile = nullptr;
  ASSERT_TRUE(WaitForPageControl(command, pictures / "page-01-Quick_Print.png", kQuickPrintOrientationTile, &sheet,
                                 &tile))
      << "the sheet never showed the Quick Print page";
  ASSERT_FALSE(ended) << result.out << result.err;

  // The tile as the X window shows it before the click, once drawn.
  std::vector<uint32_t> shownBefore;
  ASSERT_TRUE(WaitFor([&] {
    shownBefore = ShownPixelsOf(sheet, tile);
    return !shownBefore.empty() &&
           std::any_of(shownBefore.begin(), shownBefore.end(), [&](uint32_t p) { return p != shownBefore[0]; });
  }, 300)) << "the orientation tile is not drawn in the X window";
  ASSERT_TRUE(ClickAt(CentreOf(tile)));
  EXPECT_TRUE(WaitFor([&] { return ShownPixelsOf(sheet, tile) != shownBefore; }, 300))
      << "the orientation tile did not change its picture";
  HWND ok = GetDlgItem(sheet, IDOK);
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(ClickAt(CentreOf(ok)));
  ASSERT_TRUE(WaitFor([&] { return ended.load(); })) << "OK did not end the sheet";
  EXPECT_EQ(result.code, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("are saved as its default"), std::string::npos) << result.out;
  EXPECT_NE(Host({"settings", kPrinter, "get", "orientation"}).out.find("orientation = 2"), std::string::npos);

  const gstest::PngRgb after = PrintedFirstPage(state / "after");
  ASSERT_EQ(after.width, before.width) << "the job printed after does not render on the same sheet";
  ASSERT_EQ(after.height, before.height);
  const InkRuns landscape = LongestInkRuns(after);
  EXPECT_GT(landscape.down, landscape.across) << "the landscape page's rules run down the sheet";
}

}  // namespace
