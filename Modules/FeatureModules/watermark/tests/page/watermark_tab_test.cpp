// The Watermark tab of the installed module on the demo printer's settings,
// through the headless window layer: the preview of the sheet with its pages
// and the selected watermark, and the colour list's names. Each state is also
// written as a picture into snapshots/watermark/ of the build folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/control_set_api.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/dll_cache.h"
#include "framework/module_exports.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "ghostscript_test_support.h"
#include "platform/loader.h"
#include "watermark/watermark_page.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/commctrl_updown.h"
#include "platform/winuser_dialog.h"

namespace {

constexpr char kPrinter[] = "Morvade Demo Printer";

bool Snap(HWND h, const std::string& name, std::vector<uint32_t>* pPixels = nullptr, int* pWidth = nullptr) {
  std::vector<uint32_t> pixels;
  int w = 0, hgt = 0;
  if (!zv::ui::SnapshotPixels(h, true, &pixels, &w, &hgt)) return false;
  const zv::ui::SurfaceView view{w, hgt, static_cast<ptrdiff_t>(w) * 4,
                                 reinterpret_cast<const uint8_t*>(pixels.data())};
  std::string error;
  const bool bWritten =
      zv::ui::WriteSnapshotPng(std::filesystem::path(ZV_SNAPSHOT_DIR) / (name + ".png"), view, &error);
  EXPECT_TRUE(bWritten) << error;
  if (pPixels) *pPixels = std::move(pixels);
  if (pWidth) *pWidth = w;
  return bWritten;
}

class WatermarkTabTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(gstest::RunProgram({ZV_HOST_PATH, "demo"}), 0);
    // The driver's entry opens the module cache that loads the resource
    // module, as the printer interface does.
    DLM_Initialize();
  }

  void SetUp() override {
    const std::u16string name = zv::Utf8ToUtf16(kPrinter);
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &hPrinter_, &access));
    ASSERT_TRUE(pd_.Setup(hPrinter_, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false));
    module_ = LoadLibraryA(ZV_MODULE_DIR "/VQWM84RE.DLL");
    ASSERT_NE(module_, nullptr);
    auto getClass = reinterpret_cast<PFN_GETCLASS>(GetProcAddress(module_, kExportGetClass));
    ASSERT_NE(getClass, nullptr);
    coln_ = static_cast<CApiCtrlSetCollection*>(getClass("CControlSetWatermark", 14));
    ASSERT_NE(coln_, nullptr);
    coln_->SetPrinterData(&pd_);
    ASSERT_TRUE(coln_->CheckPrivateData(&pd_));
    tab_ = coln_->GetControlSet(0, 2);
    ASSERT_NE(tab_, nullptr);
    zv::msgbox::Clear();
  }
  void TearDown() override {
    delete coln_;
    if (frame_) DestroyWindow(frame_);
    if (hPrinter_) ClosePrinter(hPrinter_);
  }
  WatermarkBlock* Block() { return reinterpret_cast<WatermarkBlock*>(pd_.FindPrivateBlock(kBlockIdWatermark, 0)); }
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(pd_.GetMainPrivateData()); }
  HWND Open() {
    SIZE size{};
    tab_->GetSize(&size);
    EXPECT_GT(size.cx, 300);
    frame_ = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, size.cx + 16, size.cy + 16, nullptr,
                             nullptr, nullptr, nullptr);
    EXPECT_NE(frame_, nullptr);
    tab_->SetPosition(8, 8);
    EXPECT_TRUE(tab_->Show(frame_));
    tab_->Activate(0);
    zv::ui::PumpUntilIdle();
    hWnd_ = GetWindow(frame_, GW_CHILD);
    EXPECT_NE(hWnd_, nullptr);
    return hWnd_;
  }
  // Chooses the list entry at nItem as the user does.
  void ChooseWatermark(LRESULT nItem) {
    HWND hList = GetDlgItem(hWnd_, 1006);
    SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(nItem), 0);
    SendMessageW(hWnd_, WM_COMMAND, MAKEWPARAM(1006, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hList));
    zv::ui::PumpUntilIdle();
  }

  HANDLE hPrinter_ = nullptr;
  CPrinterData pd_;
  HMODULE module_ = nullptr;
  CApiCtrlSetCollection* coln_ = nullptr;
  CApiControlSet* tab_ = nullptr;
  HWND hWnd_ = nullptr;
  HWND frame_ = nullptr;
};

TEST_F(WatermarkTabTest, ThePreviewShowsTheSheetAndTheSelectedWatermark) {
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  auto* page = static_cast<ApiControlSetWatermark*>(tab_);
  HWND hList = GetDlgItem(h, 1006);
  ASSERT_GE(SendMessageW(hList, CB_GETCOUNT, 0, 0), 2);
  Snap(frame_, "tab-none");
  RECT rcPreview{};
  ASSERT_TRUE(GetWindowRect(GetDlgItem(h, 1341), &rcPreview));
  POINT tl{rcPreview.left, rcPreview.top}, br{rcPreview.right, rcPreview.bottom};
  ScreenToClient(h, &tl);
  ScreenToClient(h, &br);

  ChooseWatermark(1);
  WatermarkRecord* d = page->GetCurrentDefinition();
  ASSERT_NE(d, nullptr);
  d->crColor = RGB(255, 0, 0);
  d->bImage = 0;
  InvalidateRect(GetDlgItem(h, 1341), nullptr, FALSE);
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0;
  ASSERT_TRUE(Snap(frame_, "tab-red-watermark", &pixels, &w));
  // The preview holds the white sheet and the red text; the anchor (the
  // page's centre) lies inside the preview.
  int nWhite = 0, nRed = 0;
  for (LONG y = tl.y + 8; y < br.y + 8; ++y)
    for (LONG x = tl.x + 8; x < br.x + 8; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      nWhite += r == 255 && g == 255 && b == 255;
      nRed += r > 180 && g < 120 && b < 120;
    }
  EXPECT_GT(nWhite, 1000);
  EXPECT_GT(nRed, 20);
  const POINT anchor = page->GetPreviewAnchor();
  EXPECT_GT(anchor.x, tl.x);
  EXPECT_LT(anchor.x, br.x);
  EXPECT_GT(anchor.y, tl.y);
  EXPECT_LT(anchor.y, br.y);
  EXPECT_GT(page->GetPreviewCell().cx, 20);

  // Four pages a sheet: four cells with their numbers.
  Main()->Nup.wPagesPerSheet = 4;
  tab_->Activate(0);
  zv::ui::PumpUntilIdle();
  Snap(frame_, "tab-4-up");
  EXPECT_LT(page->GetPreviewCell().cx, 70);
}

TEST_F(WatermarkTabTest, TheColourListNamesTheDevicesColours) {
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  ChooseWatermark(1);
  HWND hColours = GetDlgItem(h, 61352);
  const LRESULT n = SendMessageW(hColours, CB_GETCOUNT, 0, 0);
  // Nine names on a colour device, black and nine greys otherwise.
  EXPECT_TRUE(n == 9 || n == 10) << n;
  for (LRESULT i = 0; i < n; ++i) {
    WCHAR text[80] = {};
    SendMessageW(hColours, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    EXPECT_NE(text[0], 0) << "entry " << i;
  }
  // Choosing a name gives the definition its colour and name.
  WatermarkRecord* d = static_cast<ApiControlSetWatermark*>(tab_)->GetCurrentDefinition();
  ASSERT_NE(d, nullptr);
  SendMessageW(hColours, CB_SETCURSEL, 0, 0);
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(61352, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hColours));
  EXPECT_EQ(d->crColor, RGB(0, 0, 0));
  EXPECT_EQ(std::u16string(d->szColorName), u"Black");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, 1061)));
}

TEST_F(WatermarkTabTest, TheFontListOffersTheScreensFamilies) {
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  ChooseWatermark(1);
  WatermarkRecord* d = static_cast<ApiControlSetWatermark*>(tab_)->GetCurrentDefinition();
  ASSERT_NE(d, nullptr);
  HWND hFonts = GetDlgItem(h, 1100);
  const LRESULT n = SendMessageW(hFonts, CB_GETCOUNT, 0, 0);
  ASSERT_GT(n, 1);
  std::vector<std::u16string> names;
  for (LRESULT i = 0; i < n; ++i) {
    WCHAR text[64] = {};
    SendMessageW(hFonts, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    names.emplace_back(text);
  }
  for (size_t i = 1; i < names.size(); ++i) EXPECT_LT(names[i - 1], names[i]) << i;
  // The definition's face stands selected.
  const LRESULT k = SendMessageW(hFonts, CB_GETCURSEL, 0, 0);
  ASSERT_GE(k, 0);
  EXPECT_EQ(zv::Utf16ToUtf8(names[static_cast<size_t>(k)]), std::string(d->szFontName));
  // Another family becomes the definition's face.
  const LRESULT other = k == 0 ? 1 : 0;
  SendMessageW(hFonts, CB_SETCURSEL, static_cast<WPARAM>(other), 0);
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(1100, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hFonts));
  EXPECT_EQ(zv::Utf16ToUtf8(names[static_cast<size_t>(other)]), std::string(d->szFontName));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, 1061)));
  zv::ui::PumpUntilIdle();
  Snap(frame_, "tab-other-font");
}

TEST_F(WatermarkTabTest, ASpinStepChangesItsValue) {
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  ChooseWatermark(1);
  WatermarkRecord* d = static_cast<ApiControlSetWatermark*>(tab_)->GetCurrentDefinition();
  ASSERT_NE(d, nullptr);
  for (int nId : {1114, 1115, 1875, 1393, 1395, 5017, 1126}) EXPECT_NE(GetDlgItem(h, nId), nullptr) << nId;
  SetDlgItemInt(h, 1112, 13, TRUE);
  ASSERT_EQ(static_cast<INT>(d->dwValue304), 13);
  NMUPDOWN step{};
  step.hdr.hwndFrom = GetDlgItem(h, 1114);
  step.hdr.idFrom = 1114;
  step.hdr.code = static_cast<UINT>(UDN_DELTAPOS);
  step.iDelta = 5;
  SendMessageW(h, WM_NOTIFY, 1114, reinterpret_cast<LPARAM>(&step));
  EXPECT_EQ(static_cast<INT>(d->dwValue304), 10);
  // The edit's check holds the offset to 150.
  SetDlgItemInt(h, 1112, 148, TRUE);
  step.iDelta = -10;
  SendMessageW(h, WM_NOTIFY, 1114, reinterpret_cast<LPARAM>(&step));
  EXPECT_EQ(static_cast<INT>(d->dwValue304), 150);
  zv::ui::PumpUntilIdle();
  WCHAR shown[16] = {};
  GetDlgItemTextW(h, 1112, shown, 16);
  EXPECT_EQ(std::u16string(shown), u"150");
  Snap(frame_, "tab-spins");
}

}  // namespace
