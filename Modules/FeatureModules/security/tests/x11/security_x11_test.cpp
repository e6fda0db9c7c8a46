// The security page in an X window on a virtual X server, as a person uses
// it: an xdotool click opens the definition list, a second one picks "Copy",
// and the sheet's apply writes it into block 60003 of the DEVMODE.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/control_set_api.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/dll_cache.h"
#include "framework/module_exports.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "ghostscript_test_support.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/ui_present.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_listbox.h"
#include "security/security_tab.h"
#include "x11_window_test_support.h"

namespace {

// Drives the page with real pointer clicks and checks the choice twice: first in the tab's working
// block, then in the DEVMODE behind the printer data. Setup goes from the host program to the
// printer handle and its data, then the module's collection and tab, and last the presenter and
// the frame window. Clicks take effect asynchronously, so WaitForX11 stands between each click and
// the checks that depend on it.
constexpr char kPrinter[] = "Morvade PCL XL Printer";

using zvtest::PumpMessages;
using zvtest::WaitForX11;
using zvtest::Xdo;

// Clicks at the horizontal middle of a screen rectangle. A negative dy means the vertical middle,
// otherwise dy counts down from the top edge: with top 100 and bottom 120 the default gives y 110,
// and dy 15 gives 115.
bool ClickAt(const RECT& r, LONG dy = -1) {
  const LONG y = dy < 0 ? (r.top + r.bottom) / 2 : r.top + dy;
  return Xdo({"mousemove", std::to_string((r.left + r.right) / 2), std::to_string(y), "click", "1"});
}

TEST(SecurityX11, AClickedDefinitionIsTheBlocksChoiceAfterApply) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no DISPLAY: run under run_with_xvfb.sh (CTest's run does)";
  ASSERT_EQ(gstest::RunProgram({ZV_HOST_PATH, "demo"}), 0);
  ASSERT_EQ(gstest::RunProgram({ZV_HOST_PATH, "add-module", kPrinter, ZV_MODULE_DIR "/VQSP84RE.DLL"}), 0);
  DLM_Initialize();
  const std::u16string name = zv::Utf8ToUtf16(kPrinter);
  HANDLE hPrinter = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &hPrinter, &access));
  CPrinterData pd;
  ASSERT_TRUE(pd.Setup(hPrinter, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false));
  HMODULE module = LoadLibraryA(ZV_MODULE_DIR "/VQSP84RE.DLL");
  ASSERT_NE(module, nullptr);
  auto getClass = reinterpret_cast<PFN_GETCLASS>(GetProcAddress(module, kExportGetClass));
  ASSERT_NE(getClass, nullptr);
  auto* coln = static_cast<CApiCtrlSetCollection*>(getClass("CCtrlSetColnSecurityPkg", 14));
  ASSERT_NE(coln, nullptr);
  coln->SetPrinterData(&pd);
  coln->CheckPrivateData(&pd);
  auto* tab = static_cast<ApiCtrlSetSecurityPkg*>(coln->GetControlSet(0, 2));
  ASSERT_NE(tab, nullptr);

  std::string error;
  ASSERT_TRUE(zv::ui::StartX11Presenter(nullptr, &error)) << error;
  SIZE size{};
  tab->GetSize(&size);
  // The size passed is the outer one, so the extra 16 and 40 pixels must hold the frame and
  // caption as well as the 8-pixel offset of the tab.
  HWND frame = CreateWindowExW(0, u"Static", u"Security", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 40, 40,
                               size.cx + 16, size.cy + 40, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  tab->SetPosition(8, 8);
  ASSERT_TRUE(tab->Show(frame));
  tab->Activate(0);
  HWND page = tab->GetWindow();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitForX11([&] { return zv::ui::X11WindowOf(frame) != 0; })) << "the page never became an X window";

  HWND hList = GetDlgItem(page, sectab::kDefinitions);
  ASSERT_NE(hList, nullptr);
  int copy = -1;
  const LRESULT count = SendMessageW(hList, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    WCHAR text[260] = {};
    SendMessageW(hList, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    if (std::u16string(text) == u"Copy") copy = static_cast<int>(i);
  }
  // Fails for -1, when no entry reads "Copy", and also for index 0.
  ASSERT_GT(copy, 0);
  // A click opens the list; a click on its item picks it.
  ASSERT_TRUE(ClickAt(zv::ui::WindowRect(hList)));
  ASSERT_TRUE(WaitForX11([&] { return SendMessageW(hList, CB_GETDROPPEDSTATE, 0, 0) != 0; })) << "the list never opened";
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetComboBoxInfo(hList, &info));
  const LONG itemHeight = static_cast<LONG>(SendMessageW(info.hwndList, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(itemHeight, 0);
  const LONG top = static_cast<LONG>(SendMessageW(info.hwndList, LB_GETTOPINDEX, 0, 0));
  // Subtracting the top index allows for a scrolled list. With copy 3, top 1 and rows of 16 pixels
  // the offset is 2 * 16 + 8 + 1 = 41, inside the third visible row. The entry must not lie above
  // the top index, because ClickAt takes a negative offset as the middle.
  ASSERT_TRUE(ClickAt(zv::ui::WindowRect(info.hwndList), (copy - top) * itemHeight + itemHeight / 2 + 1));
  ASSERT_TRUE(WaitForX11([&] { return SendMessageW(hList, CB_GETCURSEL, 0, 0) == copy; }))
      << "chosen: " << SendMessageW(hList, CB_GETCURSEL, 0, 0);
  EXPECT_TRUE(WaitForX11([&] { return tab->GetWorkingBlock()->bSecurityOn == 1; }));
  EXPECT_EQ(std::u16string(tab->GetWorkingBlock()->wszDefinitionName), u"Copy");

  // The sheet's apply: the page lets go and the DEVMODE takes the block.
  EXPECT_TRUE(tab->DeActivate(0));
  EXPECT_TRUE(tab->CanApply());
  SecurityPackageBlock block{};
  // Looked up in the printer data and not in the tab, so the values below show what the apply
  // stored.
  const PrivateBlockHeader* p = pd.FindPrivateBlock(kBlockIdSecurityPackage, 0);
  ASSERT_NE(p, nullptr);
  ASSERT_GE(p->dwSize, sizeof(block));
  std::memcpy(&block, p, sizeof(block));
  EXPECT_EQ(block.bSecurityOn, 1);
  EXPECT_EQ(block.nSecurityType, 1);
  EXPECT_EQ(std::u16string(block.wszDefinitionName), u"Copy");

  DestroyWindow(frame);
  PumpMessages();
  zv::ui::StopX11Presenter();
  // The collection came from the module, so it is deleted while the module's code is still loaded.
  delete coln;
  FreeLibrary(module);
  ClosePrinter(hPrinter);
}

}  // namespace
