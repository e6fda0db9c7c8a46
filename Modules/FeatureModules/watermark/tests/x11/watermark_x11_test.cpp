// The Watermark tab in an X window on a virtual X server, as a person uses
// it: xdotool clicks into the font size and types "400"; the page holds the
// size to 300 and the field shows "300". Then it drags the watermark in the
// preview: the offsets follow the mouse and the x offset field shows them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/control_set_api.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/dll_cache.h"
#include "framework/module_exports.h"
#include "framework/printer_data.h"
#include "ghostscript_test_support.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/ui_present.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "watermark/watermark_page.h"
#include "x11_window_test_support.h"

namespace {

constexpr char kPrinter[] = "Morvade Demo Printer";

using zvtest::PumpMessages;
using zvtest::WaitForX11;
using zvtest::Xdo;

// One chain of steps, each resting on the one before: a printer is opened, the module's exported
// getter supplies the control set collection, and the tab from it is shown in a bare frame while
// the X11 presenter runs. Input then arrives through the X server, and results are read both from
// the controls' text and from the current definition.
TEST(WatermarkX11, TypingFourHundredIntoTheFontSizeShowsThreeHundred) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no DISPLAY: run under run_with_xvfb.sh (CTest's run does)";
  ASSERT_EQ(gstest::RunProgram({ZV_HOST_PATH, "demo"}), 0);
  DLM_Initialize();
  const std::u16string name = zv::Utf8ToUtf16(kPrinter);
  HANDLE hPrinter = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &hPrinter, &access));
  CPrinterData pd;
  ASSERT_TRUE(pd.Setup(hPrinter, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false));
  HMODULE module = LoadLibraryA(ZV_MODULE_DIR "/VQWM84RE.DLL");
  ASSERT_NE(module, nullptr);
  auto getClass = reinterpret_cast<PFN_GETCLASS>(GetProcAddress(module, kExportGetClass));
  ASSERT_NE(getClass, nullptr);
  auto* coln = static_cast<CApiCtrlSetCollection*>(getClass("CControlSetWatermark", 14));
  ASSERT_NE(coln, nullptr);
  // The collection gets a pointer to the local pd, so it has to be deleted before this function
  // returns.
  coln->SetPrinterData(&pd);
  ASSERT_TRUE(coln->CheckPrivateData(&pd));
  CApiControlSet* tab = coln->GetControlSet(0, 2);
  ASSERT_NE(tab, nullptr);

  std::string error;
  ASSERT_TRUE(zv::ui::StartX11Presenter(nullptr, &error)) << error;
  SIZE size{};
  tab->GetSize(&size);
  HWND frame = CreateWindowExW(0, u"Static", u"Watermark", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 40, 40,
                               size.cx + 16, size.cy + 40, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  tab->SetPosition(8, 8);
  ASSERT_TRUE(tab->Show(frame));
  tab->Activate(0);
  // The frame was created empty, so its first child is the window that Show put there.
  HWND page = GetWindow(frame, GW_CHILD);
  ASSERT_NE(page, nullptr);
  // The first watermark of the list, as the user picks it.
  HWND hList = GetDlgItem(page, 1006);
  SendMessageW(hList, CB_SETCURSEL, 1, 0);
  // CB_SETCURSEL sends no CBN_SELCHANGE of its own, so the page is notified by hand, as a real
  // pick would do.
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(1006, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hList));
  ASSERT_TRUE(WaitForX11([&] { return zv::ui::X11WindowOf(frame) != 0; })) << "the page never became an X window";
  auto* wm = static_cast<ApiControlSetWatermark*>(tab);
  ASSERT_NE(wm->GetCurrentDefinition(), nullptr);
  HWND hSize = GetDlgItem(page, 1096);
  // Emptied first, so that the typed digits don't join the size already there.
  SetWindowTextW(hSize, u"");
  const RECT r = zv::ui::WindowRect(hSize);
  ASSERT_TRUE(Xdo({"mousemove", std::to_string((r.left + r.right) / 2), std::to_string((r.top + r.bottom) / 2),
                   "click", "1"}));
  // Keystrokes go to the focused window, so typing waits until the click has taken effect.
  EXPECT_TRUE(WaitForX11([&] { return zv::ui::Focus() == hSize; })) << "the size takes the focus";
  ASSERT_TRUE(Xdo({"type", "--delay", "1", "400"}));
  // 4 and 40 stay below the limit; only the third digit, making 400, goes over it.
  EXPECT_TRUE(WaitForX11([&] { return zv::ui::Text(hSize) == u"300"; }))
      << "shown: " << zv::Utf16ToUtf8(zv::ui::Text(hSize));
  EXPECT_EQ(wm->GetCurrentDefinition()->dwSize, 300u);

  // Dragging the watermark a fifth of the page cell to the right.
  WatermarkRecord* d = wm->GetCurrentDefinition();
  // From zero, a positive x offset can only come from the drag. The record is written directly, so
  // the fields and the preview are refreshed before the anchor is read.
  d->dwValue304 = d->dwValue308 = 0;
  wm->RefreshAllFields();
  wm->RefreshPreview();
  PumpMessages();
  const RECT rp = zv::ui::WindowRect(page);
  const POINT a = wm->GetPreviewAnchor();
  const LONG step = wm->GetPreviewCell().cx / 5;
  ASSERT_GT(step, 2);
  // The anchor is relative to the page while xdotool takes screen positions: with the page at 48
  // and the anchor at 100, the press lands at 148.
  const std::string x0 = std::to_string(rp.left + a.x), y0 = std::to_string(rp.top + a.y);
  ASSERT_TRUE(Xdo({"mousemove", x0, y0, "mousedown", "1"}));
  // The button stays down between the two xdotool calls; the move waits until the page has seen
  // the press.
  EXPECT_TRUE(WaitForX11([&] { return wm->IsDragging(); })) << "the press starts a drag";
  ASSERT_TRUE(Xdo({"mousemove", std::to_string(rp.left + a.x + step), y0, "mouseup", "1"}));
  // The offset is stored unsigned, so without the cast a drag to the left would also count as
  // greater than zero.
  EXPECT_TRUE(WaitForX11([&] { return !wm->IsDragging() && static_cast<INT>(d->dwValue304) > 0; }))
      << "x offset " << static_cast<INT>(d->dwValue304);
  // Both mouse positions share y0, so the vertical offset must not change.
  EXPECT_EQ(static_cast<INT>(d->dwValue308), 0);
  EXPECT_TRUE(WaitForX11([&] { return zv::ui::Text(GetDlgItem(page, 1112)) == zv::Utf8ToUtf16(std::to_string(
                                                                                     static_cast<INT>(d->dwValue304))); }));

  // The window goes while the presenter still runs to handle the messages, and the collection that
  // supplied the tab is deleted only after that.
  DestroyWindow(frame);
  PumpMessages();
  zv::ui::StopX11Presenter();
  delete coln;
  ClosePrinter(hPrinter);
}

}  // namespace
