// `zvhost properties "Morvade Demo Printer" --tab Device` in an X window on a
// virtual X server: the page shows the device picture the command wrote,
// xdotool checks the hard disk in the installed-options tree and presses
// OK, and the printer's saved setup then holds the hard disk. The Form
// Assignment button opens the form-to-tray dialog in a window of its own:
// a source clicked in its tree, a form in its list and its OK write
// "JtFormToTray". On a model whose Device page takes the older tool's
// route, a click on Auto Configuration runs the tool against snmpd and the
// tree then shows the units the device reported. The PDL button opens the
// PDL setting dialog: its X window shows what the window layer paints of
// it, and the first PDL chosen with the keyboard, its OK and the sheet's
// change the printer's PDL.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host_run.h"
#include "host_x11.h"
#include "older_tool_support.h"
#include "platform/strings.h"
#include "platform/commctrl_treeview.h"
#include "platform/msgbox.h"
#include "platform/prsht.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_listbox.h"

namespace {

using hosttest::Host;
using hosttest::Result;
using namespace hostx;

const char kPrinter[] = "Morvade Demo Printer";
constexpr int kOptionTree = 1214;    // the installed-options tree
constexpr int kPictureFrame = 1316;  // the frame of the device picture
constexpr int kHardDisk = 3;         // the demo model's hard disk: its fourth device option

// The tree's items from the top, in the order of the model's options.
std::vector<HTREEITEM> TreeItems(HWND tree) {
  std::vector<HTREEITEM> items;
  auto h = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  for (; h; h = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(h))))
    items.push_back(h);
  return items;
}

// The state image an item shows (1 not installed, 2 installed).
UINT StateImage(HWND tree, HTREEITEM item) {
  TVITEMW tvi{};
  tvi.mask = TVIF_STATE | TVIF_HANDLE;
  tvi.hItem = item;
  tvi.stateMask = TVIS_STATEIMAGEMASK;
  if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tvi))) return 0;
  return (tvi.state & TVIS_STATEIMAGEMASK) >> 12;
}

// The value the settings interface reads from the saved setup.
long long InstalledOptions() {
  const Result r = Host({"settings", kPrinter, "get", "installed-options"});
  const std::string key = "installed-options = ";
  const size_t at = r.out.find(key);
  return r.code == 0 && at != std::string::npos ? std::stoll(r.out.substr(at + key.size())) : -1;
}

class ZvHostDevicePageOnX : public PropertiesOnX {};

TEST_F(ZvHostDevicePageOnX, CheckingTheHardDiskAndOkSaveItInTheSetup) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const long long before = InstalledOptions();
  ASSERT_GE(before, 0);
  ASSERT_EQ(before & (1 << kHardDisk), 0) << "the demo printer starts without its hard disk";
  const std::filesystem::path pictures = folder_ / "pictures";
  HostOnThread command({"properties", kPrinter, "--tab", "Device", "--png", pictures.string()});
  std::atomic<bool>& ended = command.ended;
  const Result& result = command.result;

  HWND sheet = nullptr, tree = nullptr;
  ASSERT_TRUE(WaitForPageControl(command, pictures / "page-01-Device.png", kOptionTree, &sheet, &tree,
                                 [](HWND h) { return TreeItems(h).size() > kHardDisk; }))
      << "the sheet never showed the Device page";
  ASSERT_FALSE(ended) << result.out << result.err;

  // The X window shows the device picture the command wrote of the page.
  std::vector<uint32_t> picture;
  int w = 0, h = 0;
  ASSERT_TRUE(PngPixels(pictures / "page-01-Device.png", &picture, &w, &h));
  const uint32_t xid = zv::ui::X11WindowOf(sheet);
  ASSERT_NE(xid, 0u);
  HWND page = GetParent(tree);
  HWND frame = zv::ui::FindById(page, kPictureFrame);
  ASSERT_NE(frame, nullptr);
  const RECT sheetRect = zv::ui::WindowRect(sheet);
  RECT area = zv::ui::WindowRect(frame);
  area = RECT{area.left - sheetRect.left, area.top - sheetRect.top, area.right - sheetRect.left,
              area.bottom - sheetRect.top};
  ASSERT_TRUE(area.left >= 0 && area.top >= 0 && area.right <= w && area.bottom <= h);
  // Not a blank area: the picture has colours of its own.
  std::vector<uint32_t> colours;
  for (LONG y = area.top; y < area.bottom; ++y)
    for (LONG x = area.left; x < area.right; ++x) {
      const uint32_t c = picture[static_cast<size_t>(y) * w + x];
      if (colours.size() < 4 && std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
    }
  EXPECT_GE(colours.size(), 3u) << "the picture area of the written page is blank";
  std::vector<uint32_t> shown;
  auto pictureShown = [&] {
    if (!XPixels(xid, w, h, &shown) || shown.size() != picture.size()) return false;
    for (LONG y = area.top; y < area.bottom; ++y)
      for (LONG x = area.left; x < area.right; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        if (shown[i] != picture[i]) return false;
      }
    return true;
  };
  const bool same = WaitFor(pictureShown, 300);
  if (!same && shown.size() == picture.size()) {
    const zv::ui::SurfaceView a{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(shown.data())};
    zv::ui::WriteSnapshotForReview("x11", "properties-device-x", a);
  }
  EXPECT_TRUE(same) << "the X window's device picture differs from " << (pictures / "page-01-Device.png").string();

  // A click on the hard disk's check box.
  const HTREEITEM disk = TreeItems(tree)[kHardDisk];
  ASSERT_EQ(StateImage(tree, disk), 1u);
  POINT box = zv::ui::TreeViewStateImagePoint(tree, disk);
  ASSERT_TRUE(ClientToScreen(tree, &box));
  ASSERT_TRUE(ClickAt(box));
  EXPECT_TRUE(WaitFor([&] { return StateImage(tree, disk) == 2u; })) << zv::ui::Dump(page);

  HWND ok = GetDlgItem(sheet, IDOK);
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(ClickAt(CentreOf(ok)));
  ASSERT_TRUE(WaitFor([&] { return ended.load(); })) << "OK did not end the sheet";
  EXPECT_EQ(result.code, 0) << result.out << result.err;
  // It says what it saved, as the printing preferences do.
  EXPECT_NE(result.out.find("The device settings of \"" + std::string(kPrinter) + "\" are saved in its setup record."),
            std::string::npos)
      << result.out;
  EXPECT_EQ(InstalledOptions(), before | (1 << kHardDisk));
}

TEST_F(ZvHostDevicePageOnX, TheFormAssignmentDialogWritesWhatWasClicked) {
  constexpr int kFormAssign = 1418, kSourceTree = 1503, kFormList = 1192;
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::filesystem::path pictures = folder_ / "pictures";
  HostOnThread command({"properties", kPrinter, "--tab", "Device", "--png", pictures.string()});
  HWND sheet = nullptr, button = nullptr;
  ASSERT_TRUE(WaitForPageControl(command, pictures / "page-01-Device.png", kFormAssign, &sheet, &button))
      << "the sheet never showed the Device page";
  ASSERT_FALSE(command.ended) << command.result.out << command.result.err;
  ASSERT_TRUE(ClickAt(CentreOf(button)));
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = FindXWindowHolding(kSourceTree)) != nullptr; }))
      << "the form assignment dialog did not show";
  HWND tree = GetDlgItem(dialog, kSourceTree);
  ASSERT_TRUE(WaitFor([&] { return TreeItems(tree).size() >= 2; }));
  POINT item = zv::ui::TreeViewItemPoint(tree, TreeItems(tree)[1]);
  ASSERT_TRUE(ClientToScreen(tree, &item));
  ASSERT_TRUE(ClickAt(item));
  HWND list = GetDlgItem(dialog, kFormList);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(list) && SendMessageW(list, LB_GETCOUNT, 0, 0) > 2; }));
  RECT third{};
  ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&third)), LB_ERR);
  POINT at{(third.left + third.right) / 2, (third.top + third.bottom) / 2};
  ASSERT_TRUE(ClientToScreen(list, &at));
  ASSERT_TRUE(ClickAt(at));
  ASSERT_TRUE(WaitFor([&] { return SendMessageW(list, LB_GETCURSEL, 0, 0) == 2; }));
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(dialog, IDOK))));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "OK did not close the dialog";
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(sheet, IDCANCEL))));
  ASSERT_TRUE(WaitFor([&] { return command.ended.load(); })) << "Cancel did not end the sheet";
  const Result data = Host({"data", kPrinter});
  EXPECT_NE(data.out.find("JtFormToTray                   REG_BINARY     20  00 00 00 00 01 00 02 00"),
            std::string::npos)
      << data.out;
}

// The Device page's auto setup by the older tool ("jact" in the folder its
// key names), the route of a model without the newer tool (+210 bit 20
// clear: the ZV-M4125 model with SupportJACT2 off). An xdotool click on
// Auto Configuration starts the tool on the port's device, snmpd here; the
// tree then shows the duplex unit and the hard disk it reported installed,
// and OK saves them. The page calls the setup without its waiting window
// (only an interactive run shows one): while the tool runs the sheet stays
// the active window.
TEST_F(ZvHostDevicePageOnX, AutoConfigurationByTheOlderToolInstallsWhatTheDeviceReports) {
  constexpr int kAutoConfig = 1324;
  constexpr char kRoutePrinter[] = "M4125 Older Tool";
  using oldtool::kDisk;
  using oldtool::kDuplex;
  zvtest::SnmpdServer agent;
  // The older tool asks with the standard read community.
  ZV_START_SNMPD(agent, "public", oldtool::DeviceAnswers());
  oldtool::AddPort(agent.Address());
  Result r = Host({"add-printer", kRoutePrinter, "--driver", "Morvade ZV-M4125", "--model",
                   oldtool::WriteModel(folder_).string(), "--port", zv::Utf16ToUtf8(oldtool::kPort)});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  oldtool::InstallTool(true);
  struct Cleanup {
    ~Cleanup() { oldtool::Remove(); }
  } cleanup;
  auto installed = [&] {
    const Result s = Host({"settings", kRoutePrinter, "get", "installed-options"});
    const std::string key = "installed-options = ";
    const size_t at = s.out.find(key);
    return s.code == 0 && at != std::string::npos ? std::stoll(s.out.substr(at + key.size())) : -1;
  };
  const long long before = installed();
  ASSERT_GE(before, 0);
  ASSERT_EQ(before & ((1 << kDuplex) | (1 << kDisk)), 0);
  oldtool::ToolFinishedWait wait;
  // The tool's record of how it was asked.
  const std::filesystem::path record = folder_ / "jact-record.txt";
  setenv("ZV_JACT_RECORD", record.c_str(), 1);
  struct RecordOff {
    ~RecordOff() { unsetenv("ZV_JACT_RECORD"); }
  } recordOff;

  const std::filesystem::path pictures = folder_ / "pictures";
  HostOnThread command({"properties", kRoutePrinter, "--tab", "Device", "--png", pictures.string()});
  HWND sheet = nullptr, button = nullptr;
  ASSERT_TRUE(WaitForPageControl(command, pictures / "page-01-Device.png", kAutoConfig, &sheet, &button))
      << "the sheet never showed the Device page";
  ASSERT_FALSE(command.ended) << command.result.out << command.result.err;
  ASSERT_TRUE(IsWindowEnabled(button));
  HWND tree = zv::ui::FindById(GetParent(button), kOptionTree);
  ASSERT_NE(tree, nullptr);
  ASSERT_GT(TreeItems(tree).size(), static_cast<size_t>(kDisk));
  ASSERT_EQ(StateImage(tree, TreeItems(tree)[kDuplex]), 1u);
  ASSERT_TRUE(ClickAt(CentreOf(button)));
  EXPECT_TRUE(WaitFor([&] {
    return StateImage(tree, TreeItems(tree)[kDuplex]) == 2u && StateImage(tree, TreeItems(tree)[kDisk]) == 2u;
  })) << zv::ui::Dump(GetParent(button));
  EXPECT_TRUE(wait.finished) << "the tool did not finish";
  EXPECT_EQ(wait.active, sheet) << "no window in front of the sheet while the tool runs";
  std::ifstream asked(record);
  std::stringstream lines;
  lines << asked.rdbuf();
  const std::vector<std::string> asks{"device=ip\n", "address=" + agent.Address() + "\n", "community=public\n",
                                      "printer-p=\n"};
  for (const std::string& line : asks) EXPECT_NE(lines.str().find(line), std::string::npos) << line << lines.str();
  // The page as the user now sees it, kept with the periphery's pictures.
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(sheet, true, &pixels, &w, &h));
  const std::filesystem::path kept = std::filesystem::path(ZV_TEST_MODULE_DIR).parent_path() / "snapshots" / "periphery";
  std::filesystem::create_directories(kept);
  const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  EXPECT_TRUE(zv::ui::WriteSnapshotPng(kept / "device-after-older-tool-x.png", view));

  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(sheet, IDOK))));
  ASSERT_TRUE(WaitFor([&] { return command.ended.load(); })) << "OK did not end the sheet";
  EXPECT_EQ(command.result.code, 0) << command.result.out << command.result.err;
  EXPECT_EQ(installed() & ((1 << kDuplex) | (1 << kDisk)), (1 << kDuplex) | (1 << kDisk));
}

TEST_F(ZvHostDevicePageOnX, ThePdlDialogShowsItsPictureAndItsChoiceChangesThePdl) {
  constexpr int kPdlButton = 1341, kPdlList = 1046;
  ASSERT_EQ(Host({"demo"}).code, 0);
  ASSERT_EQ(Host({"settings", kPrinter, "get", "pdl"}).out, "pdl = 3\n");
  const std::filesystem::path pictures = folder_ / "pictures";
  HostOnThread command({"properties", kPrinter, "--tab", "Device", "--png", pictures.string()});
  HWND sheet = nullptr, button = nullptr;
  ASSERT_TRUE(WaitForPageControl(command, pictures / "page-01-Device.png", kPdlButton, &sheet, &button))
      << "the sheet never showed the Device page";
  ASSERT_FALSE(command.ended) << command.result.out << command.result.err;
  ASSERT_TRUE(ClickAt(CentreOf(button)));
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    dialog = FindXWindowHolding(kPdlList);
    return dialog && dialog != sheet && IsWindowVisible(dialog) && zv::ui::X11WindowOf(dialog) != 0;
  })) << "the PDL setting dialog did not show";
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), sheet);
  HWND list = GetDlgItem(dialog, kPdlList);
  EXPECT_EQ(zv::ui::Text(list), u"PostScript");
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(dialog, true, &pixels, &w, &h));
  const std::filesystem::path picture = folder_ / "pdl-setting.png";
  const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  ASSERT_TRUE(zv::ui::WriteSnapshotPng(picture, view));
  ExpectXWindowShows(dialog, picture, "pdl-setting-x");

  // The list takes the keyboard: Home chooses its first PDL.
  ASSERT_TRUE(ClickAt(CentreOf(list)));
  ASSERT_TRUE(Xdo({"key", "Home"}));
  ASSERT_TRUE(Xdo({"key", "Return"}));
  ASSERT_TRUE(WaitFor([&] { return SendMessageW(list, CB_GETCURSEL, 0, 0) == 0; })) << zv::ui::Dump(dialog);
  EXPECT_EQ(zv::ui::Text(list), u"PCL XL");
  ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(zv::ui::DroppedList(list)); }));
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(dialog, IDOK))));
  ASSERT_TRUE(WaitFor([&] { return command.ended || !IsWindow(dialog); })) << "OK did not close the dialog";
  ASSERT_TRUE(WaitFor([&] { return command.ended || IsWindowEnabled(sheet); })) << "the sheet did not come back";
  ASSERT_FALSE(command.ended) << command.result.out << command.result.err;
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(sheet, IDOK))));
  ASSERT_TRUE(WaitFor([&] { return command.ended.load(); })) << "OK did not end the sheet";
  EXPECT_EQ(command.result.code, 0) << command.result.out << command.result.err;
  EXPECT_EQ(Host({"settings", kPrinter, "get", "pdl"}).out, "pdl = 0\n");
}

}  // namespace
