// Dialogs opened over the Basic page on a virtual X server, as a person uses
// them: `zvhost properties "Morvade Demo Printer" --document --tab Basic
// --dialog NAME` without actions, the dialog in an X window of its own over
// the sheet, xdotool moving the pointer and typing. The advanced colour
// dialog's X window shows what the command wrote as its picture, and a drag
// of the hue slider by xdotool gives the values the test driver's drag gives;
// a gamma typed into the colour correction values dialog is the printer's
// default after both OKs; the sheet's About button opens the About box, which
// shows what the window layer paints of it and opens the module versions
// over itself.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "host_run.h"
#include "host_x11.h"
#include "platform/commctrl.h"
#include "platform/commctrl_trackbar.h"
#include "platform/prsht.h"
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
using hostx::ExpectXWindowShows;
using hostx::FocusOfThreadOf;
using hostx::ClickAt;
using hostx::FindXWindowHolding;
using hostx::HostOnThread;
using hostx::WaitFor;
using hostx::Xdo;

const char kPrinter[] = "Morvade Demo Printer";
// The advanced colour dialog: the page choice, the hue page's slider and its
// edit, the reset button.
constexpr INT kListChoice = 1690, kHuePage = 1651, kHueSlider = 1566, kHueEdit = 1658, kReset = 8;
// The colour correction values dialog: the gamma edit.
constexpr INT kGammaEdit = 1514;
// The sheet's About button, the About box's module versions button and the
// versions dialog's list.
constexpr INT kAboutControl = 30000, kVersionsButton = 2019, kVersionsList = 1194;

// A top-level X window holding the control that is not the sheet: the dialog.
HWND FindDialogHolding(INT nCtrlId) {
  HWND h = FindXWindowHolding(nCtrlId);
  return h && !PropSheet_GetTabControl(h) && GetWindow(h, GW_OWNER) ? h : nullptr;
}

// The window holding the mouse capture on the thread of `h` (GetCapture
// answers for the calling thread only).
HWND CaptureOfThreadOf(HWND h) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(h, nullptr), &info) ? info.hwndCapture : nullptr;
}

std::string TextOf(HWND h) { return zv::Utf16ToUtf8(zv::ui::Text(h)); }

LRESULT SliderPos(HWND slider) { return SendMessageW(slider, TBM_GETPOS, 0, 0); }

// The centre of the slider's thumb, in the slider's client coordinates.
POINT ThumbCentre(HWND slider) {
  RECT thumb{};
  SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  return POINT{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
}

POINT ToScreen(HWND h, POINT p) {
  ClientToScreen(h, &p);
  return p;
}

// Opens the dialog over the Basic page; the dialog's window comes back.
HWND OpenDialog(const HostOnThread& command, INT nCtrlId) {
  HWND dialog = nullptr;
  const bool shown = WaitFor([&] {
    if (command.ended) return true;
    dialog = FindDialogHolding(nCtrlId);
    return dialog && IsWindowVisible(dialog) && zv::ui::X11WindowOf(dialog) != 0;
  });
  return shown && !command.ended ? dialog : nullptr;
}

// The sheet the dialog is shown over.
HWND SheetOf(HWND dialog) {
  HWND sheet = GetWindow(dialog, GW_OWNER);
  while (sheet && !PropSheet_GetTabControl(sheet)) sheet = GetWindow(sheet, GW_OWNER);
  return sheet;
}

// After the dialog has gone, the sheet enabled again, then its OK.
void CloseSheetWithOk(HostOnThread& command, HWND sheet) {
  ASSERT_TRUE(WaitFor([&] { return command.ended || IsWindowEnabled(sheet); })) << "the sheet did not come back";
  ASSERT_FALSE(command.ended) << command.result.out << command.result.err;
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(sheet, IDOK))));
  ASSERT_TRUE(WaitFor([&] { return command.ended.load(); })) << "OK did not end the sheet";
  EXPECT_EQ(command.result.code, 0) << command.result.out << command.result.err;
}

class ZvHostPageDialogsOnX : public hostx::PropertiesOnX {};

TEST_F(ZvHostPageDialogsOnX, TheAdvancedColourDialogShowsItsPictureAndTheHueSliderDragsAsTheTestDriverDoes) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  ASSERT_EQ(Host({"settings", kPrinter, "set", "color-adjustment", "0", "save"}).code, 0);
  const std::filesystem::path pictures = folder_ / "pictures";
  HostOnThread command(
      {"properties", kPrinter, "--document", "--tab", "Basic", "--dialog", "advanced-colour", "--png", pictures.string()});
  HWND dialog = OpenDialog(command, kListChoice);
  ASSERT_NE(dialog, nullptr) << command.result.out << command.result.err;
  HWND sheet = SheetOf(dialog);
  ASSERT_NE(sheet, nullptr);
  const std::filesystem::path picture = pictures / "dialog-advanced-colour.png";
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(picture); }));

  ExpectXWindowShows(dialog, picture, "advanced-colour-x");

  // The hue page, then the slider's thumb dragged 40 pixels to the right.
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(dialog, kHuePage))));
  HWND slider = GetDlgItem(dialog, kHueSlider);
  HWND edit = GetDlgItem(dialog, kHueEdit);
  ASSERT_NE(slider, nullptr);
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(slider) != FALSE; })) << zv::ui::Dump(dialog);
  const LRESULT start = SliderPos(slider);
  const std::string startText = TextOf(edit);
  const POINT from = ThumbCentre(slider);
  const POINT to{from.x + 40, from.y};
  const POINT a = ToScreen(slider, from), b = ToScreen(slider, to);
  ASSERT_TRUE(Xdo({"mousemove", "--sync", std::to_string(a.x), std::to_string(a.y)}));
  ASSERT_TRUE(Xdo({"mousedown", "1"}));
  for (int step = 1; step <= 4; ++step)
    ASSERT_TRUE(Xdo({"mousemove", "--sync", std::to_string(a.x + (b.x - a.x) * step / 4), std::to_string(b.y)}));
  ASSERT_TRUE(Xdo({"mouseup", "1"}));
  LRESULT dragged = start;
  std::string draggedText;
  // The drag is over once the dialog's thread has let the capture go: the
  // release comes after every move, so the position read after it is the
  // last one (read before it, it may be one of the moves').
  ASSERT_TRUE(WaitFor([&] {
    if (CaptureOfThreadOf(slider) == slider) return false;
    dragged = SliderPos(slider);
    draggedText = TextOf(edit);
    return dragged != start && draggedText != startText;
  })) << "the drag moved nothing: " << dragged << " " << draggedText;
  EXPECT_GT(dragged, start) << "a drag to the right raises the hue";

  // Reset puts the page back; the test driver's drag over the same points
  // gives the same position and text.
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(dialog, kReset))));
  ASSERT_TRUE(WaitFor([&] { return SliderPos(slider) == start && TextOf(edit) == startText; }))
      << SliderPos(slider) << " " << TextOf(edit);
  zv::ui::Drag(slider, from, to, 4);
  EXPECT_TRUE(WaitFor([&] { return SliderPos(slider) == dragged && TextOf(edit) == draggedText; }))
      << "test driver: " << SliderPos(slider) << " \"" << TextOf(edit) << "\", xdotool: " << dragged << " \""
      << draggedText << "\"";

  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(dialog, IDCANCEL))));
  ASSERT_TRUE(WaitFor([&] { return command.ended || !IsWindow(dialog); })) << "Cancel did not end the dialog";
  CloseSheetWithOk(command, sheet);
}

TEST_F(ZvHostPageDialogsOnX, AGammaTypedIntoTheCorrectionValuesIsTheDefaultAfterBothOks) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::optional<PDMAIN> before = hosttest::SpoolerDefaultMain(kPrinter);
  ASSERT_TRUE(before);
  ASSERT_NE(before->MonitorSim.dwGamma, 25);
  HostOnThread command({"properties", kPrinter, "--document", "--tab", "Basic", "--dialog", "correction-values"});
  HWND dialog = OpenDialog(command, kGammaEdit);
  ASSERT_NE(dialog, nullptr) << command.result.out << command.result.err;
  HWND sheet = SheetOf(dialog);
  ASSERT_NE(sheet, nullptr);

  // A click into the gamma edit, its text selected and 2.5 typed over it (an
  // emptied edit is set back to the lowest gamma at once, 1.0).
  HWND edit = GetDlgItem(dialog, kGammaEdit);
  ASSERT_TRUE(ClickAt(CentreOf(edit)));
  ASSERT_TRUE(WaitFor([&] { return FocusOfThreadOf(edit) == edit; })) << "the edit takes the focus";
  ASSERT_TRUE(Xdo({"key", "End", "shift+Home"}));
  ASSERT_TRUE(Xdo({"type", "--delay", "1", "2.5"}));
  ASSERT_TRUE(WaitFor([&] { return TextOf(edit) == "2.5"; })) << TextOf(edit);

  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(dialog, IDOK))));
  ASSERT_TRUE(WaitFor([&] { return command.ended || !IsWindow(dialog); })) << "OK did not end the dialog";
  CloseSheetWithOk(command, sheet);
  const std::optional<PDMAIN> after = hosttest::SpoolerDefaultMain(kPrinter);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->MonitorSim.dwGamma, 25);
  EXPECT_EQ(after->MonitorSim.wTemperature & 0xFu, 5u) << "a gamma of no standard makes the values custom";
}

TEST_F(ZvHostPageDialogsOnX, TheAboutButtonOpensTheAboutBoxWhichOpensTheModuleVersionsOverItself) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  HostOnThread command({"properties", kPrinter, "--document", "--tab", "Basic"});
  HWND sheet = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    if (command.ended) return true;
    sheet = FindXWindowHolding(kAboutControl);
    return sheet && PropSheet_GetTabControl(sheet) && IsWindowVisible(GetDlgItem(sheet, kAboutControl));
  })) << "the sheet never showed its About button";
  ASSERT_FALSE(command.ended) << command.result.out << command.result.err;
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(sheet, kAboutControl))));
  HWND about = OpenDialog(command, kVersionsButton);
  ASSERT_NE(about, nullptr) << "the About button opened nothing";
  EXPECT_EQ(SheetOf(about), sheet);
  EXPECT_EQ(TextOf(about), "About");
  // The X window shows what the window layer paints of the box.
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(about, true, &pixels, &w, &h));
  const std::filesystem::path picture = folder_ / "about.png";
  const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  ASSERT_TRUE(zv::ui::WriteSnapshotPng(picture, view));
  ExpectXWindowShows(about, picture, "about-x");

  // Module Versions: a dialog of its own over the About box, listing the
  // driver's modules; Escape closes it.
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(about, kVersionsButton))));
  HWND versions = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    versions = FindDialogHolding(kVersionsList);
    return versions && versions != about && IsWindowVisible(versions) && zv::ui::X11WindowOf(versions) != 0;
  })) << "the module versions did not show";
  EXPECT_NE(zv::ui::X11WindowOf(versions), zv::ui::X11WindowOf(about));
  EXPECT_EQ(GetWindow(versions, GW_OWNER), about);
  EXPECT_FALSE(IsWindowEnabled(about)) << "the versions dialog is modal";
  EXPECT_GT(SendMessageW(GetDlgItem(versions, kVersionsList), LVM_GETITEMCOUNT, 0, 0), 0);
  ASSERT_TRUE(Xdo({"key", "Escape"}));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(versions) && IsWindowEnabled(about); })) << "Escape kept the versions";

  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(about, IDOK))));
  ASSERT_TRUE(WaitFor([&] { return command.ended || !IsWindow(about); })) << "OK did not end the About box";
  CloseSheetWithOk(command, sheet);
}

}  // namespace

// The Profile page through the preview panel's profile button in an X
// window: its X window equals the picture the command wrote; a click on the
// factory default profile's row lists its settings with its description,
// Close ends the page and the sheet's OK ends the command.
TEST_F(ZvHostPageDialogsOnX, TheProfilePageOpensFromThePanelAndClosesWithItsButton) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::filesystem::path pictures = folder_ / "pictures";
  HostOnThread command({"properties", kPrinter, "--document", "--tab", "Profile", "--png", pictures.string()});
  constexpr INT kProfileList = 1149, kDescription = 1037, kSettings = 1074;
  HWND page = OpenDialog(command, kProfileList);
  ASSERT_NE(page, nullptr) << command.result.out << command.result.err;
  HWND sheet = SheetOf(page);
  ASSERT_NE(sheet, nullptr);
  const std::filesystem::path picture = pictures / "page-Profile.png";
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(picture); }));
  ExpectXWindowShows(page, picture, "profile-page-x");

  HWND list = GetDlgItem(page, kProfileList);
  ASSERT_TRUE(ClickAt(ToScreen(list, zv::ui::ListViewItemPoint(list, 0))));
  // The description is a row of the chosen profile's settings; the field
  // above them is emptied.
  ASSERT_TRUE(WaitFor([&] {
    HWND settings = GetDlgItem(page, kSettings);
    const int nRows = static_cast<int>(SendMessageW(settings, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < nRows; ++i)
      if (zv::ui::ListViewItemText(settings, i, 0) == u"The printer's settings as delivered") return true;
    return false;
  })) << "no settings row describes the factory profile";
  EXPECT_EQ(TextOf(GetDlgItem(page, kDescription)), "");
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(page, IDCANCEL))));
  ASSERT_TRUE(WaitFor([&] { return command.ended || !IsWindow(page); })) << "Close did not end the page";
  CloseSheetWithOk(command, sheet);
}
