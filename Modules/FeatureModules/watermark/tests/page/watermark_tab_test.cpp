// The Watermark tab of the installed module on the demo printer's settings,
// through the headless window layer: the preview of the sheet with its pages
// and the selected watermark, and the colour list's names. Each state is also
// written as a picture into snapshots/watermark/ of the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/control_set_api.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/dll_cache.h"
#include "framework/module_exports.h"
#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "ghostscript_test_support.h"
#include "modal_script.h"
#include "platform/loader.h"
#include "watermark/watermark_page.h"
#include "watermark/watermark_preview.h"
#include "platform/ximage.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/spooler.h"
#include "platform/wingdi_raster.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/commctrl_updown.h"
#include "platform/commctrl_toolbar.h"
#include "platform/commdlg.h"
#include "platform/winuser_images.h"
#include "platform/winuser_dialog.h"
#include "platform/settings.h"
#include "platform/fs.h"
#include "ui/test_ui_manager.h"
#include "framework/password_cipher.h"
#include "framework/printer_setup.h"

namespace {

constexpr char kPrinter[] = "Morvade Demo Printer";

std::u16string Decimal(INT n) { return zv::Utf8ToUtf16(std::to_string(n)); }

bool Snap(HWND h, const std::string& name, std::vector<uint32_t>* pPixels = nullptr, int* pWidth = nullptr) {
  zv::ui::PumpUntilIdle();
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
    if (language_) scopedLanguage_ = std::make_unique<zv::settings::ScopedSetting>("UserLanguage", language_);
    pd_ = std::make_unique<CPrinterData>();
    const std::u16string name = zv::Utf8ToUtf16(kPrinter);
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &hPrinter_, &access));
    ASSERT_TRUE(pd_->Setup(hPrinter_, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false));
    module_ = LoadLibraryA(ZV_MODULE_DIR "/VQWM84RE.DLL");
    ASSERT_NE(module_, nullptr);
    auto getClass = reinterpret_cast<PFN_GETCLASS>(GetProcAddress(module_, kExportGetClass));
    ASSERT_NE(getClass, nullptr);
    coln_ = static_cast<CApiCtrlSetCollection*>(getClass("CControlSetWatermark", 14));
    ASSERT_NE(coln_, nullptr);
    coln_->SetPrinterData(pd_.get());
    ASSERT_TRUE(coln_->CheckPrivateData(pd_.get()));
    tab_ = coln_->GetControlSet(0, 2);
    ASSERT_NE(tab_, nullptr);
    zv::msgbox::Clear();
  }
  void TearDown() override {
    delete coln_;
    if (frame_) DestroyWindow(frame_);
    if (hPrinter_) ClosePrinter(hPrinter_);
  }
  WatermarkBlock* Block() { return reinterpret_cast<WatermarkBlock*>(pd_->FindPrivateBlock(kBlockIdWatermark, 0)); }
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(pd_->GetMainPrivateData()); }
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

  // The text of an edit.
  std::u16string Text(INT nId) {
    WCHAR sz[300] = {};
    GetDlgItemTextW(hWnd_, nId, sz, 300);
    return sz;
  }
  // Types a text into an edit as the user does (the edit tells the page).
  void Type(INT nId, const char16_t* text) {
    SetDlgItemTextW(hWnd_, nId, text);
    zv::ui::PumpUntilIdle();
  }
  bool Enabled(INT nId) { return IsWindowEnabled(GetDlgItem(hWnd_, nId)) != FALSE; }
  bool Visible(INT nId) { return IsWindowVisible(GetDlgItem(hWnd_, nId)) != FALSE; }
  PRINTER_SETUP* Rec() { return pd_->GetPrinterSetup(); }
  ApiControlSetWatermark* Page() { return static_cast<ApiControlSetWatermark*>(tab_); }
  LRESULT ListCount() { return SendDlgItemMessageW(hWnd_, 1006, CB_GETCOUNT, 0, 0); }

  const char* language_ = nullptr;  // the UI language the test sets up with
  std::unique_ptr<zv::settings::ScopedSetting> scopedLanguage_;
  HANDLE hPrinter_ = nullptr;
  std::unique_ptr<CPrinterData> pd_;  // made under the test's UI language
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
  page->InvalidatePreview();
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

// ---- Field operations ------------------------------------------------------------------------

// A new watermark of the user's own: every field may be edited.
WatermarkRecord* NewOwnWatermark(ApiControlSetWatermark* page) {
  EXPECT_EQ(page->NewWatermark(), 1);
  zv::ui::PumpUntilIdle();
  return page->GetCurrentDefinition();
}

// The page open with a new watermark of the user's own showing text.
#define OPEN_WITH_OWN_TEXT(text)                   \
  HWND h = Open();                                 \
  ASSERT_NE(h, nullptr);                           \
  WatermarkRecord* d = NewOwnWatermark(Page());    \
  ASSERT_NE(d, nullptr);                           \
  Type(1097, text)

// The preview's states on the page: a turned text whose new angle moves
// its offsets (shown in the fields after the paint), an image of ours, the
// fallback picture for a file that does not decode, and four pages a sheet.
TEST_F(WatermarkTabTest, ThePreviewShowsTextImageAndFallbackAndItsWriteBackReachesTheFields) {
  OPEN_WITH_OWN_TEXT(u"PROOF");
  d->crColor = RGB(0, 0, 0);
  d->bFlag320 = 0;  // the start point stays when the angle changes
  d->dwValue304 = 20;
  d->nAngle = 20;
  Page()->RefreshAllFields();
  // A new size places the watermark from its offsets again (the page's
  // module keeps the placement, so the test goes through the page).
  Type(1096, u"72");
  EXPECT_EQ(Text(1112), u"20") << d->dwValue304 << " " << d->nAngle;
  Type(1028, u"70");
  Page()->RefreshPreview();
  zv::ui::PumpUntilIdle();
  Snap(frame_, "tab-preview-text-rotated");
  EXPECT_NE(static_cast<INT>(d->dwValue304), 20) << "the turn about the start point moves the offsets";
  EXPECT_EQ(Text(1112), Decimal(static_cast<INT>(d->dwValue304))) << "and the field shows them";

  // An image of ours, fitted: the scale the fit gives is stored and shown.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zvtest.wm_preview";
  std::filesystem::create_directories(dir);
  CxImage picture;
  picture.Create(64, 48, 24, CXIMAGE_FORMAT_PNG);
  for (LONG y = 0; y < 48; ++y)
    for (LONG x = 0; x < 64; ++x) picture.SetPixelColor(x, y, RGBQUAD{40, static_cast<BYTE>(x * 4), 200, 0});
  const std::u16string path = zv::Utf8ToUtf16((dir / "ours.png").string());
  ASSERT_TRUE(picture.Save(path.c_str(), CXIMAGE_FORMAT_PNG));
  Type(1094, path.c_str());
  ASSERT_EQ(Page()->CheckImageFile(), 1);
  d->dwValue944 = 100;
  Page()->RefreshAllFields();
  Page()->UpdateControlStates();
  Page()->RefreshPreview();
  zv::ui::PumpUntilIdle();
  Snap(frame_, "tab-preview-image");
  EXPECT_GT(d->dwValue936, 1u) << d->dwValue936;
  EXPECT_EQ(Text(1392), Decimal(static_cast<INT>(d->dwValue936)));

  // A file that does not decode: the fallback picture, the offsets kept.
  { std::FILE* f = std::fopen((dir / "ours.png").c_str(), "wb"); ASSERT_NE(f, nullptr); std::fputs("no", f); std::fclose(f); }
  d->dwValue304 = 30;
  Page()->RefreshPreview();
  zv::ui::PumpUntilIdle();
  Snap(frame_, "tab-preview-image-fallback");
  EXPECT_EQ(static_cast<INT>(d->dwValue304), 30);
  std::filesystem::remove_all(dir);

  // Four pages a sheet with the text again.
  d->bImage = 0;
  Main()->Nup.wPagesPerSheet = 4;
  tab_->Activate(0);
  zv::ui::PumpUntilIdle();
  Snap(frame_, "tab-preview-text-4-up");
}

// The mouse in the preview: a press and a move of the selected watermark
// change its offsets by the cell's percent; the rotate button turns it
// about its anchor, a vertical move turns nothing; the fitted image cannot
// be dragged; the rotate button is there for one page a sheet only.
TEST_F(WatermarkTabTest, DraggingInThePreviewMovesAndTurnsTheWatermark) {
  OPEN_WITH_OWN_TEXT(u"MOVE");
  d->bWorking = 1;  // centred
  d->dwValue304 = d->dwValue308 = 0;
  d->nAngle = 0;
  d->bFlag320 = 1;
  Page()->RefreshAllFields();
  Page()->UpdateControlStates();
  Page()->RefreshPreview();
  zv::ui::PumpUntilIdle();
  ASSERT_NE(GetDlgItem(h, 5082), nullptr) << "the move button";
  ASSERT_NE(GetDlgItem(h, 5081), nullptr) << "the rotate button";
  EXPECT_TRUE(Visible(5082));
  Snap(frame_, "tab-preview-drag-buttons");
  EXPECT_EQ(Page()->GetDragMode(), 1);
  const SIZE cell = Page()->GetPreviewCell();
  ASSERT_GT(cell.cx, 10);
  RECT rc{};
  ASSERT_TRUE(Page()->GetPreviewRect(&rc));
  const POINT a = Page()->GetPreviewAnchor();
  auto mouse = [&](UINT msg, LONG x, LONG y) {
    SendMessageW(h, msg, msg == WM_MOUSEMOVE ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
  };
  // Move: a tenth of the cell right, a fifth down.
  mouse(WM_LBUTTONDOWN, a.x, a.y);
  EXPECT_TRUE(Page()->IsDragging());
  mouse(WM_MOUSEMOVE, a.x + cell.cx / 10, a.y + cell.cy / 5);
  mouse(WM_LBUTTONUP, a.x + cell.cx / 10, a.y + cell.cy / 5);
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(static_cast<INT>(d->dwValue304), 100 * (cell.cx / 10) / cell.cx);
  EXPECT_EQ(static_cast<INT>(d->dwValue308), 100 * (cell.cy / 5) / cell.cy);
  EXPECT_EQ(d->bWorking, 0) << "a dragged watermark is no longer centred";
  EXPECT_EQ(Text(1112), Decimal(static_cast<INT>(d->dwValue304)));
  EXPECT_TRUE(Enabled(1061)) << "Save";
  // A move out of the range of 150 % is ignored.
  const INT nX = static_cast<INT>(d->dwValue304);
  mouse(WM_LBUTTONDOWN, rc.left + 1, rc.top + 1);
  mouse(WM_MOUSEMOVE, rc.right - 1, rc.top + 1);
  mouse(WM_LBUTTONUP, rc.right - 1, rc.top + 1);
  if (100 * (rc.right - rc.left - 2) / cell.cx + nX > 150) {
    EXPECT_EQ(static_cast<INT>(d->dwValue304), nX);
  }

  // Rotate: the button's click chooses the mode.
  HWND hRotate = GetDlgItem(h, 5081);
  SendMessageW(hRotate, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(hRotate, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(Page()->GetDragMode(), 2);
  zv::ui::PumpUntilIdle();
  Snap(frame_, "tab-preview-rotate-mode");
  d->nAngle = 0;
  Page()->RefreshPreview();
  zv::ui::PumpUntilIdle();
  const POINT b = Page()->GetPreviewAnchor();
  // Straight down from the anchor: no horizontal change, no turn.
  mouse(WM_LBUTTONDOWN, b.x, b.y + 5);
  mouse(WM_MOUSEMOVE, b.x, b.y + 15);
  EXPECT_EQ(d->nAngle, 0);
  mouse(WM_LBUTTONUP, b.x, b.y + 15);
  // From right of the anchor to above it: a quarter turn counter-clockwise.
  mouse(WM_LBUTTONDOWN, b.x + 20, b.y);
  mouse(WM_MOUSEMOVE, b.x + 1, b.y - 20);
  mouse(WM_LBUTTONUP, b.x + 1, b.y - 20);
  zv::ui::PumpUntilIdle();
  EXPECT_NEAR(d->nAngle, 87, 3);
  EXPECT_EQ(Text(1028), Decimal(d->nAngle));
  Snap(frame_, "tab-preview-dragged-turned");

  // A fitted image cannot be dragged.
  d->bImage = 1;
  d->bFlag940 = 1;
  const INT nAngle = d->nAngle;
  mouse(WM_LBUTTONDOWN, b.x + 20, b.y);
  mouse(WM_MOUSEMOVE, b.x + 1, b.y + 20);
  mouse(WM_LBUTTONUP, b.x + 1, b.y + 20);
  EXPECT_EQ(d->nAngle, nAngle);
}

// A text typed into an image definition makes it a text definition with
// the defaults and its own name; the access letter of New makes a new
// watermark, that of Delete does nothing while Delete is disabled; the
// list drops as wide as its widest name; the page's labels take the
// page's font.
TEST_F(WatermarkTabTest, TextIntoAnImageHotKeysAndTheListsDropWidth) {
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  // Access letters: with no watermark chosen Delete is disabled and its
  // letter does nothing; the letter of New makes a new entry.
  ChooseWatermark(0);
  const LRESULT nNone = ListCount();
  const wmpage::KeyLetters keys = Page()->GetKeyLetters();
  ASSERT_NE(keys.cNew, 0);
  EXPECT_FALSE(Enabled(1058));
  SendMessageW(h, WM_HOTKEY, 0, MAKELPARAM(0, static_cast<WORD>(keys.cDelete)));
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(ListCount(), nNone);
  SendMessageW(h, WM_HOTKEY, 0, MAKELPARAM(0, static_cast<WORD>(keys.cNew)));
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(ListCount(), nNone + 1);
  EXPECT_TRUE(Page()->IsNewPending());
  EXPECT_EQ(GetFocus(), GetDlgItem(h, 1093)) << "New gives the name edit the focus";

  WatermarkRecord* d = Page()->GetCurrentDefinition();
  ASSERT_NE(d, nullptr);
  const std::u16string name = d->szName;
  d->bImage = 1;
  d->szText[0] = 0;
  d->dwValue304 = 40;
  d->nAngle = 33;
  const std::u16string path = u"/tmp/none.png";
  std::memcpy(d->szImagePath, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  Page()->RefreshAllFields();
  Type(1097, u"TEXT");
  EXPECT_EQ(d->bImage, 0);
  EXPECT_EQ(std::u16string(d->szText), u"TEXT");
  EXPECT_EQ(std::u16string(d->szName), name);
  EXPECT_EQ(d->szImagePath[0], 0);
  EXPECT_EQ(d->dwValue304, 0u);
  EXPECT_EQ(d->nAngle, 0);
  EXPECT_EQ(Text(1112), u"0");
  EXPECT_TRUE(Enabled(1100)) << "the font list of a text definition";

  // The drop-down of the list.
  HWND hList = GetDlgItem(h, 1006);
  SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A rather long watermark name, wider than the list"));
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(1006, CBN_DROPDOWN), reinterpret_cast<LPARAM>(hList));
  RECT rc{};
  GetWindowRect(hList, &rc);
  EXPECT_GT(SendMessageW(hList, CB_GETDROPPEDWIDTH, 0, 0), rc.right - rc.left + 40);

  // The outline's extent of a text grows with the text.
  const INT nShort = Page()->MeasureTextExtent(hList, u"ab");
  const INT nLong = Page()->MeasureTextExtent(hList, u"abababab");
  EXPECT_GT(nShort, 4);
  EXPECT_GT(nLong, 3 * nShort);
  EXPECT_EQ(Page()->MeasureTextExtent(hList, u""), 0);

  // The labels' font is the page's own.
  const HFONT hLabel = reinterpret_cast<HFONT>(SendDlgItemMessageW(h, 1779, WM_GETFONT, 0, 0));
  EXPECT_NE(hLabel, nullptr);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageW(h, 1074, WM_GETFONT, 0, 0)), hLabel);
  Snap(frame_, "tab-text-after-image");
}

// The style buttons store 6 for bold and italic, 2 once bold is cleared; a
// key on the tool bar toggles its hot button. The spacing spin snaps the
// shown value before it steps.
TEST_F(WatermarkTabTest, StyleButtonsAndTheSpacingSpin) {
  Rec()->sUnits = 1;  // millimetres
  OPEN_WITH_OWN_TEXT(u"STYLE");
  HWND hBar = Page()->GetToolbar();
  ASSERT_NE(hBar, nullptr);
  d->dwValue292 = 0;
  Page()->UpdateStyleButtons();
  auto click = [&](INT nId, bool bChecked) {
    SendMessageW(hBar, TB_CHECKBUTTON, static_cast<WPARAM>(nId), bChecked ? 1 : 0);
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), reinterpret_cast<LPARAM>(hBar));
  };
  click(5428, true);
  EXPECT_EQ(d->dwValue292, 4u);
  click(5429, true);
  EXPECT_EQ(d->dwValue292, 6u);
  click(5428, false);
  EXPECT_EQ(d->dwValue292, 2u);
  // The spacing: 13 mm shown, a step of 10 snaps to 10 first, then 0.
  d->dwValue324 = 3;
  Page()->RefreshAllFields();
  Page()->UpdateControlStates();
  SetDlgItemInt(h, 1128, 13, TRUE);
  ASSERT_EQ(d->dwLength, 13u);
  NMUPDOWN step{};
  step.hdr.hwndFrom = GetDlgItem(h, 1129);
  step.hdr.idFrom = 1129;
  step.hdr.code = static_cast<UINT>(UDN_DELTAPOS);
  step.iDelta = -10;
  SendMessageW(h, WM_NOTIFY, 1129, reinterpret_cast<LPARAM>(&step));
  EXPECT_EQ(d->dwLength, 20u) << "13 snapped to 10, then 10 more";
  step.iDelta = 1;
  SendMessageW(h, WM_NOTIFY, 1129, reinterpret_cast<LPARAM>(&step));
  EXPECT_EQ(d->dwLength, 19u);
}

// The resource module lays the page out by template 61353, whichever
// template the page was made from.
TEST_F(WatermarkTabTest, TheResourceModuleLaysThePageOutByTheOlderTemplate) {
  zv::ui::ClearCallLog();
  ASSERT_NE(Open(), nullptr);
  bool bFound = false;
  for (const auto& call : zv::ui::ReadCallLog())
    if (call.name == "ReLayOutDlg_Controls") {
      bFound = true;
      EXPECT_NE(call.args.find(", 61353, "), std::string::npos) << call.args;
    }
  EXPECT_TRUE(bFound);
}

// Tab and settings agree: a predefined watermark chosen on the page and
// applied gives block 20000 the fields the PrintTicket provider writes for
// a ticket of the same choice.
TEST_F(WatermarkTabTest, TheTabAndAPrintTicketOfTheSameChoiceGiveTheSameBlock) {
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  ChooseWatermark(1);
  const WatermarkRecord* d = Page()->GetCurrentDefinition();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(tab_->CanApply());
  const WatermarkBlock tab = *Block();
  ASSERT_EQ(tab.Enabled, 1);

  const std::string text = zv::Utf16ToUtf8(std::u16string(tab.Text));
  char colour[16];
  std::snprintf(colour, sizeof(colour), "#FF%02X%02X%02X", GetRValue(tab.Color), GetGValue(tab.Color),
                GetBValue(tab.Color));
  const char* style = tab.FontStyle == 6 ? "BoldItalic" : tab.FontStyle == 4 ? "Bold" : tab.FontStyle == 2 ? "Italic"
                                                                                                             : "Regular";
  auto parameter = [](const char* name, const char* type, const std::string& value) {
    return std::string("<psf:ParameterInit name=\"") + name + "\"><psf:Value xsi:type=\"xsd:" + type + "\">" +
           value + "</psf:Value></psf:ParameterInit>\n";
  };
  const std::string ticket =
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/"
                  "printschemaframework\"\n"
                  " xmlns:k=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\"\n"
                  " xmlns:p=\"http://schemas.morvadequel.example/printers/ZvDriver/v_1_0_\"\n"
                  " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                  "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" version=\"1\">\n") +
      "<psf:Feature name=\"k:PageWatermark\"><psf:Option name=\"k:Text\"/></psf:Feature>\n" +
      "<psf:Feature name=\"p:PageWatermarkPageSelection\"><psf:Option name=\"p:AllPages\"/></psf:Feature>\n" +
      parameter("k:PageWatermarkTextColor", "string", colour) +
      parameter("k:PageWatermarkTextFontSize", "integer", std::to_string(tab.FontSize)) +
      parameter("k:PageWatermarkTextText", "string", text) +
      parameter("k:PageWatermarkTextAngle", "integer", std::to_string(tab.Angle)) +
      parameter("p:PageWatermarkTextFontName", "string", std::string(tab.FontName)) +
      parameter("p:PageWatermarkTextFontStyle", "string", style) +
      parameter("p:PageWatermarkTextCount", "integer", std::to_string(tab.RepeatCount)) +
      "</psf:PrintTicket>\n";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zvtest.wm_agree";
  std::filesystem::create_directories(dir);
  {
    std::FILE* f = std::fopen((dir / "ticket.xml").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(ticket.data(), 1, ticket.size(), f), ticket.size());
    std::fclose(f);
  }
  ASSERT_EQ(gstest::RunProgram({ZV_HOST_PATH, "printticket", kPrinter, "--to-devmode", (dir / "ticket.xml").string(),
                                "--output", (dir / "devmode.bin").string()}),
            0);
  std::vector<BYTE> bytes;
  {
    std::FILE* f = std::fopen((dir / "devmode.bin").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    BYTE buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
  }
  std::filesystem::remove_all(dir);
  ASSERT_GE(bytes.size(), sizeof(DEVMODEW));
  auto* pFromTicket = reinterpret_cast<const WatermarkBlock*>(
      pd_->FindPrivateBlockIn(reinterpret_cast<DEVMODEW*>(bytes.data()), kBlockIdWatermark, 0));
  ASSERT_NE(pFromTicket, nullptr);
  const WatermarkBlock pt = *pFromTicket;
  EXPECT_EQ(pt.Enabled, tab.Enabled);
  EXPECT_EQ(pt.IsImage, tab.IsImage);
  EXPECT_EQ(pt.PageMode, tab.PageMode);
  EXPECT_EQ(std::u16string(pt.Text), std::u16string(tab.Text));
  EXPECT_STREQ(pt.FontName, tab.FontName);
  EXPECT_EQ(pt.Color, tab.Color);
  EXPECT_EQ(pt.FontSize, tab.FontSize);
  EXPECT_EQ(pt.Angle, tab.Angle);
  EXPECT_EQ(pt.FontStyle, tab.FontStyle);
  EXPECT_EQ(pt.RepeatCount, tab.RepeatCount);
}

// The preview's paper and print sizes past the model's records are the
// stored custom sizes: thousandths of an inch without the metric flag,
// tenths of a millimetre with it.
TEST_F(WatermarkTabTest, ThePreviewTakesCustomSizesInTheirUnits) {
  struct Entry {
    char szName[32];
    DWORD dwWidth, dwLength, dwMetric, dwSelected;
  };
  static_assert(sizeof(Entry) == 48);
  Entry entries[2] = {{"Letter-ish", 8500, 11000, 0, 0}, {"Metric", 1500, 2500, 1, 0}};
  const DWORD dwCount = 2;
  ASSERT_TRUE(pd_->SetPrinterRegData("JtCPSCount", REG_DWORD, &dwCount, sizeof(dwCount)));
  ASSERT_TRUE(pd_->SetPrinterRegData("JtCPSData", REG_BINARY, entries, sizeof(entries)));
  const INT n = pd_->GetMDRecordCount(3);
  ASSERT_GT(n, 0);
  Main()->Paper.wPaperSizeIdx = static_cast<WORD>(n);
  Main()->Paper.wDestPaperSizeIdx = static_cast<WORD>(n + 1);
  CDrawPreview preview(nullptr, Main(), pd_.get(), pd_->GetDevModeW(), nullptr, false);
  EXPECT_EQ(preview.GetPrintSize().cx, 2159);
  EXPECT_EQ(preview.GetPrintSize().cy, 2794);
  EXPECT_EQ(preview.GetPaperSize().cx, 1500);
  EXPECT_EQ(preview.GetPaperSize().cy, 2500);
  const DWORD dwNone = 0;
  pd_->SetPrinterRegData("JtCPSCount", REG_DWORD, &dwNone, sizeof(dwNone));
}

// The preview's colour rules on the demo printer's data: a coloured text
// shows in 0x4D4D4D while the setup's colour lock holds (+16 bit 7 without
// pdMain +1000); an image of a device that may not print colour is made
// grey and so is its definition's image colour.
TEST_F(WatermarkTabTest, ThePreviewFollowsTheColourRules) {
  WatermarkRecord def{};
  const std::u16string text = u"LOCK";
  std::memcpy(def.szText, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  std::strcpy(def.szFontName, "Arial");
  def.crColor = RGB(255, 0, 0);
  def.dwSize = 150;
  def.dwValue324 = 1;
  def.bFlag320 = 1;
  HDC hdcScreen = GetDC(nullptr);
  HDC hdc = CreateCompatibleDC(hdcScreen);
  auto count = [&](CDrawPreview& p, COLORREF cr) {
    p.Draw(hdc, hdcScreen, 204, 127);
    HGDIOBJ hOld = SelectObject(hdc, p.GetBitmap());
    int n = 0;
    for (int y = 0; y < 127; ++y)
      for (int x = 0; x < 204; ++x) n += GetPixel(hdc, x, y) == cr;
    SelectObject(hdc, hOld);
    return n;
  };
  Main()->bColorLockReleased = 0;
  Rec()->sAdminFlags.dwFlags &= ~0x80u;
  CDrawPreview free(nullptr, Main(), pd_.get(), pd_->GetDevModeW(), &def, true);
  EXPECT_GT(count(free, RGB(255, 0, 0)), 10);
  Rec()->sAdminFlags.dwFlags |= 0x80u;
  CDrawPreview locked(nullptr, Main(), pd_.get(), pd_->GetDevModeW(), &def, true);
  EXPECT_EQ(count(locked, RGB(255, 0, 0)), 0);
  EXPECT_GT(count(locked, 0x4D4D4D), 10);
  Main()->bColorLockReleased = 1;
  CDrawPreview released(nullptr, Main(), pd_.get(), pd_->GetDevModeW(), &def, true);
  EXPECT_GT(count(released, RGB(255, 0, 0)), 10);
  // The image colour of an image definition goes to 0 under the lock.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zvtest.wm_colour";
  std::filesystem::create_directories(dir);
  CxImage picture;
  picture.Create(40, 40, 24, CXIMAGE_FORMAT_PNG);
  for (LONG y = 0; y < 40; ++y)
    for (LONG x = 0; x < 40; ++x) picture.SetPixelColor(x, y, RGBQUAD{0, 0, 255, 0});
  const std::u16string path = zv::Utf8ToUtf16((dir / "red.png").string());
  ASSERT_TRUE(picture.Save(path.c_str(), CXIMAGE_FORMAT_PNG));
  std::memcpy(def.szImagePath, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  def.bImage = 1;
  def.bFlag940 = 1;
  def.dwValue944 = 100;
  def.dwChoiceIndex = 1;
  Main()->bColorLockReleased = 1;
  Rec()->sAdminFlags.dwFlags &= ~0x80u;
  CDrawPreview colour(nullptr, Main(), pd_.get(), pd_->GetDevModeW(), &def, true);
  const int nRed = count(colour, RGB(255, 0, 0));
  const ModelHeader mh(pd_->GetMDRecord(1, 0));
  if (mh.IsColorDevice()) {
    EXPECT_GT(nRed, 10);
    EXPECT_EQ(def.dwChoiceIndex, 1u);
  }
  Main()->bColorLockReleased = 0;
  Rec()->sAdminFlags.dwFlags |= 0x80u;
  CDrawPreview grey(nullptr, Main(), pd_.get(), pd_->GetDevModeW(), &def, true);
  EXPECT_EQ(count(grey, RGB(255, 0, 0)), 0);
  EXPECT_EQ(def.dwChoiceIndex, 0u) << "the image colour follows the device";
  std::filesystem::remove_all(dir);
  Rec()->sAdminFlags.dwFlags &= ~0x80u;
  DeleteDC(hdc);
  ReleaseDC(nullptr, hdcScreen);
}

TEST_F(WatermarkTabTest, FourPagesASheetOfferOnlyTheMoveButton) {
  Main()->Nup.wPagesPerSheet = 4;
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  EXPECT_NE(GetDlgItem(h, 5082), nullptr);
  EXPECT_EQ(GetDlgItem(h, 5081), nullptr);
}

TEST_F(WatermarkTabTest, TypedNumbersAreCheckedClampedAndStored) {
  Rec()->sUnits = 0;  // inches
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  WatermarkRecord* d = NewOwnWatermark(Page());
  ASSERT_NE(d, nullptr);
  // Above the range: the bound, caret at its end.
  Type(1096, u"400");
  EXPECT_EQ(Text(1096), u"300");
  EXPECT_EQ(d->dwSize, 300u);
  DWORD start = 0, end = 0;
  SendDlgItemMessageW(h, 1096, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 3u);  // position 4 asked, the text has 3 characters
  Type(1096, u"0");
  EXPECT_EQ(Text(1096), u"1");
  EXPECT_EQ(d->dwSize, 1u);
  // "-" is a number in the making: its value 0 is stored.
  Type(1112, u"13");
  ASSERT_EQ(static_cast<INT>(d->dwValue304), 13);
  Type(1112, u"-");
  EXPECT_EQ(Text(1112), u"-");
  EXPECT_EQ(static_cast<INT>(d->dwValue304), 0);
  Type(1112, u"-200");
  EXPECT_EQ(Text(1112), u"-150");
  EXPECT_EQ(static_cast<INT>(d->dwValue304), -150);
  // Not a number: the stored angle comes back.
  Type(1028, u"45");
  ASSERT_EQ(d->nAngle, 45);
  Type(1028, u"1a");
  EXPECT_EQ(Text(1028), u"45");
  EXPECT_EQ(d->nAngle, 45);
  // An emptied edit keeps the stored value.
  Type(1028, u"");
  EXPECT_EQ(d->nAngle, 45);
  // The spacing in tenths of an inch: 127 mm shows as 50, 60 stores 152 mm.
  d->dwLength = 127;
  Page()->RefreshAllFields();
  EXPECT_EQ(Text(1128), u"50");
  Type(1128, u"60");
  EXPECT_EQ(d->dwLength, 152u);
  Type(1128, u"900");
  EXPECT_EQ(Text(1128), u"200");
  EXPECT_EQ(d->dwLength, 508u);
  // The units label names tenths of an inch.
  EXPECT_EQ(Text(1138), u"1/10 in");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, 1061)));
}

TEST_F(WatermarkTabTest, MetricSpacingIsShownInMillimetres) {
  Rec()->sUnits = 1;
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  WatermarkRecord* d = NewOwnWatermark(Page());
  ASSERT_NE(d, nullptr);
  d->dwLength = 127;
  Page()->RefreshAllFields();
  EXPECT_EQ(Text(1128), u"127");
  EXPECT_EQ(Text(1138), u"mm");
  Type(1128, u"600");
  EXPECT_EQ(Text(1128), u"508");
  EXPECT_EQ(d->dwLength, 508u);
}

TEST_F(WatermarkTabTest, OpacityIsFixedForPdlClassThree) {
  Rec()->bPdlId = 3;
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  WatermarkRecord* d = NewOwnWatermark(Page());
  ASSERT_NE(d, nullptr);
  d->bImage = 1;
  Page()->RefreshAllFields();
  EXPECT_EQ(Text(1394), u"100");
  const DWORD before = d->dwValue944;
  EXPECT_EQ(Page()->CheckNumericEdit(EN_CHANGE, 1394), 0);
  Type(1394, u"50");
  EXPECT_EQ(d->dwValue944, before);
}

TEST_F(WatermarkTabTest, TheRepeatCountEnablesTheSpacing) {
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  WatermarkRecord* d = NewOwnWatermark(Page());
  ASSERT_NE(d, nullptr);
  Type(1125, u"1");
  EXPECT_FALSE(Enabled(1128));
  EXPECT_FALSE(Enabled(1129));
  Type(1125, u"3");
  EXPECT_EQ(d->dwValue324, 3u);
  EXPECT_TRUE(Enabled(1128));
  EXPECT_TRUE(Enabled(1138));
  Type(1125, u"25");
  EXPECT_EQ(Text(1125), u"20");
}

TEST_F(WatermarkTabTest, TheOwnColourComesFromTheColourDialog) {
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  WatermarkRecord* d = NewOwnWatermark(Page());
  ASSERT_NE(d, nullptr);
  if (!Page()->IsColourDevice()) GTEST_SKIP() << "the demo printer prints grey";
  HWND hColours = GetDlgItem(h, 61352);
  ASSERT_EQ(SendMessageW(hColours, CB_GETCOUNT, 0, 0), 9);
  // Cancelled: the colour last chosen stays.
  d->crLastChosen = 0x00AA00;
  zv::ui::ScriptColorDialogs({{false, 0}});
  SendMessageW(hColours, CB_SETCURSEL, 8, 0);
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(61352, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hColours));
  EXPECT_EQ(d->crColor, 0x00AA00u);
  // Chosen: the colour, the dialog's memory and the name "Custom".
  zv::ui::ScriptColorDialogs({{true, 0x123456}});
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(61352, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hColours));
  EXPECT_EQ(d->crColor, 0x123456u);
  EXPECT_EQ(d->crLastChosen, 0x123456u);
  EXPECT_EQ(std::u16string(d->szColorName), u"Custom");
  EXPECT_EQ(ApiControlSetWatermark::ColorToStringId(d->crColor), 1878u);
  zv::ui::ClearCommonDialogScripts();
  // Re-selecting a named colour that is set already changes nothing.
  SendMessageW(hColours, CB_SETCURSEL, 2, 0);
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(61352, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hColours));
  EXPECT_EQ(d->crColor, 0x0000FFu);
  d->szColorName[0] = u'X';
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(61352, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hColours));
  EXPECT_EQ(d->szColorName[0], u'X');
}

TEST_F(WatermarkTabTest, TheFaceListKeepsAtMost1024DistinctSortedNames) {
  ApiControlSetWatermark page;
  for (int i = 1025; i >= 0; --i) {
    const std::string name = "Face " + std::to_string(10000 + i);
    page.AddFaceName(zv::Utf8ToUtf16(name).c_str());
    page.AddFaceName(zv::Utf8ToUtf16(name).c_str());  // each once
  }
  EXPECT_EQ(page.GetFaceNames().size(), 1024u);
  ASSERT_TRUE(page.SortFaceNames());
  const auto& names = page.GetFaceNames();
  for (size_t i = 1; i < names.size(); ++i) EXPECT_LT(names[i - 1], names[i]);
  // The first 1024 enumerated (11025 down to 10002) are kept.
  EXPECT_EQ(names.front(), u"Face 10002");
  EXPECT_EQ(names.back(), u"Face 11025");
  ApiControlSetWatermark empty;
  EXPECT_FALSE(empty.SortFaceNames());
}

TEST_F(WatermarkTabTest, EnterOnSaveSavesAndTabMovesOn) {
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  ASSERT_NE(NewOwnWatermark(Page()), nullptr);
  ASSERT_TRUE(Page()->IsNewPending());
  const LRESULT before = ListCount();
  HWND hSave = GetDlgItem(h, 1061);
  ASSERT_TRUE(IsWindowEnabled(hSave));
  SetFocus(hSave);
  EXPECT_EQ(SendMessageW(hSave, WM_GETDLGCODE, VK_RETURN, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
  SendMessageW(hSave, WM_KEYDOWN, VK_RETURN, 0);
  zv::ui::PumpUntilIdle();
  EXPECT_FALSE(Page()->IsNewPending());
  EXPECT_EQ(ListCount(), before);
  EXPECT_EQ(GetFocus(), GetDlgItem(h, 1006));
  // Tab: the button lets the dialog manager have the keys again (the Tab
  // is sent anew for it).
  HWND hNew = GetDlgItem(h, 1057);
  SetFocus(hNew);
  EXPECT_EQ(SendMessageW(hNew, WM_GETDLGCODE, VK_RETURN, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
  SendMessageW(hNew, WM_KEYDOWN, VK_TAB, 0);
  EXPECT_EQ(SendMessageW(hNew, WM_GETDLGCODE, VK_RETURN, 0) & DLGC_WANTALLKEYS, 0);
}

// ---- Control states ------------------------------------------------------------------------

TEST_F(WatermarkTabTest, ControlStatesFollowTheEntryAndTheLocks) {
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  struct Expect {
    INT id;
    bool on;
  };
  auto check = [&](const char* what, std::initializer_list<Expect> list) {
    for (const Expect& e : list) EXPECT_EQ(Enabled(e.id), e.on) << what << ": control " << e.id;
  };
  // No watermark: the list and the new button only.
  ChooseWatermark(0);
  Snap(frame_, "state-none");
  check("none", {{1006, true}, {1057, true}, {1058, false}, {1093, false}, {1097, false}, {1100, false},
                 {1112, false}, {1094, false}, {1392, false}, {1394, false}, {1061, false}, {1341, false}});
  // A predefined text watermark: format and placement, not its name or text.
  ChooseWatermark(1);
  Snap(frame_, "state-predefined");
  check("predefined", {{1006, true}, {1057, true}, {1058, false}, {1093, false}, {1097, false}, {1094, false},
                       {1100, true}, {1096, true}, {61352, true}, {1112, true}, {1028, true}, {1122, true},
                       {1392, false}, {1103, false}, {1394, false}, {1341, true}});
  const LRESULT nBold = SendMessageW(Page()->GetToolbar(), TB_GETSTATE, 5428, 0);
  EXPECT_TRUE(nBold >= 0 && (nBold & TBSTATE_ENABLED)) << nBold;
  // The user's own text watermark: everything of text.
  WatermarkRecord* d = NewOwnWatermark(Page());
  ASSERT_NE(d, nullptr);
  Snap(frame_, "state-own-text");
  check("own text", {{1058, true}, {1093, true}, {1097, true}, {1094, true}, {1062, true}, {1100, true},
                     {1392, false}, {1394, false}});
  // Both lock bits: everything off; one bit alone locks nothing.
  for (DWORD bits : {0x100000u, 0x800000u, 0x900000u}) {
    Rec()->sAdminFlags.dwFlags = (Rec()->sAdminFlags.dwFlags & ~0x900000u) | bits;
    Page()->UpdateControlStates();
    const bool bLocked = bits == 0x900000u;
    check(bLocked ? "locked" : "one lock bit", {{1006, !bLocked}, {1057, !bLocked}, {1093, !bLocked},
                                                {1100, !bLocked}, {1112, !bLocked}, {1341, !bLocked}});
    if (bLocked) {
      Snap(frame_, "state-locked");
      check("locked, drawn", {{1057, false}, {1058, false}, {1779, false}, {1061, false}});
    }
  }
  Rec()->sAdminFlags.dwFlags &= ~0x900000u;
  Page()->UpdateControlStates();
}

TEST_F(WatermarkTabTest, AnImageWatermarkFollowsItsFileAndFit) {
  Rec()->bPdlId = 0;  // a language that prints the image's opacity
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  WatermarkRecord* d = NewOwnWatermark(Page());
  ASSERT_NE(d, nullptr);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zvtest.wm_image";
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "logo.bmp";
  { std::FILE* f = std::fopen(file.c_str(), "wb"); ASSERT_NE(f, nullptr); std::fputs("BM", f); std::fclose(f); }
  Type(1094, zv::Utf8ToUtf16(file.string()).c_str());
  ASSERT_EQ(Page()->CheckImageFile(), 1);
  // Becoming an image: no text, fit on, opacity 25, no angle or offsets.
  EXPECT_EQ(d->bImage, 1);
  EXPECT_EQ(d->szText[0], 0);
  EXPECT_EQ(d->bFlag940, 1);
  EXPECT_EQ(d->dwValue944, 25u);
  EXPECT_EQ(d->nAngle, 0);
  EXPECT_EQ(d->dwValue304, 0u);
  Page()->RefreshAllFields();
  Page()->UpdateControlStates();
  Snap(frame_, "state-image-fit");
  EXPECT_FALSE(Enabled(1100));
  EXPECT_TRUE(Enabled(1392));
  EXPECT_TRUE(Enabled(1112));
  EXPECT_TRUE(Enabled(1394));
  EXPECT_FALSE(Enabled(1341)) << "fit on: the preview cannot be dragged";
  // Fit off by hand: the preview again.
  HWND hFit = GetDlgItem(h, 1123);
  CheckDlgButton(h, 1123, BST_UNCHECKED);
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(1123, BN_CLICKED), reinterpret_cast<LPARAM>(hFit));
  EXPECT_EQ(d->bFlag940, 0);
  EXPECT_TRUE(Enabled(1341));
  // An edited scale switches fit off; a 0 typed as angle does not.
  d->bFlag940 = 1;
  Page()->RefreshAllFields();
  Type(1028, u"0");
  EXPECT_EQ(d->bFlag940, 1);
  Type(1392, u"150");
  EXPECT_EQ(d->bFlag940, 0);
  EXPECT_EQ(d->bFlag320, 1);
  EXPECT_EQ(IsDlgButtonChecked(h, 1122), static_cast<UINT>(BST_CHECKED));
  // The file deleted: placement and image off, opacity stays.
  std::filesystem::remove_all(dir);
  Page()->UpdateControlStates();
  Snap(frame_, "state-image-missing");
  EXPECT_FALSE(Enabled(1112));
  EXPECT_FALSE(Enabled(1392));
  EXPECT_TRUE(Enabled(1394));
  EXPECT_TRUE(Enabled(1094));
  EXPECT_FALSE(Enabled(1341));
}

TEST_F(WatermarkTabTest, TheImageCheckNamesBadTypesAndMissingFiles) {
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  WatermarkRecord* d = NewOwnWatermark(Page());
  ASSERT_NE(d, nullptr);
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "zvtest.wm_check";
  const std::filesystem::path png = root / "pics.PNG";
  std::filesystem::create_directories(png);
  for (const char* name : {"pics.PNG/logo.BMP", "photo.jpeg", "scan.tif"}) {
    std::FILE* f = std::fopen((root / name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  const struct {
    const char* name;
    INT result;
    const char16_t* message;
  } cases[] = {{"pics.PNG/logo.BMP", 1, nullptr},  // a ".PNG" folder: type PNG, the file opens
               {"photo.jpeg", 1, nullptr},
               {"scan.tif", 0, u"The file is not a picture"},
               {"gone.png", 0, u"The picture file cannot be opened."}};
  for (const auto& c : cases) {
    zv::msgbox::Clear();
    Type(1094, zv::Utf8ToUtf16((root / c.name).string()).c_str());
    EXPECT_EQ(Page()->CheckImageFile(), c.result) << c.name;
    const auto shown = zv::msgbox::Shown();
    if (c.message) {
      ASSERT_EQ(shown.size(), 1u) << c.name;
      EXPECT_EQ(shown[0].text.rfind(c.message, 0), 0u) << c.name;
      EXPECT_EQ(shown[0].caption, u"Watermark");
      EXPECT_EQ(GetFocus(), GetDlgItem(h, 1094));
    } else {
      EXPECT_TRUE(shown.empty()) << c.name;
      EXPECT_EQ(std::u16string(d->szImagePath), zv::Utf8ToUtf16((root / c.name).string()));
    }
  }
  std::filesystem::remove_all(root);
}

TEST_F(WatermarkTabTest, APageListIsCheckedBeforeTheUserLeaves) {
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  ChooseWatermark(1);
  HWND hModes = GetDlgItem(h, 1102);
  SendMessageW(hModes, CB_SETCURSEL, 3, 0);
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(1102, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hModes));
  ASSERT_EQ(Page()->GetWorkingCopy()->PageMode, 3);
  const struct {
    const char16_t* list;
    bool ok;
  } cases[] = {{u"1,3-5", true}, {u"2", true}, {u",1", false}, {u"1,,3", false}, {u"1,", false}, {u"", false},
               {u"3", true}};
  // A refused list marks the page in the sheet's UI manager until a list
  // is taken.
  uitest::TestUIManager ui;
  coln_->SetUIManager(&ui);
  for (const auto& c : cases) {
    zv::msgbox::Clear();
    SetDlgItemTextW(h, 1022, c.list);
    EXPECT_EQ(tab_->DeActivate(0), c.ok) << zv::Utf16ToUtf8(c.list);
    EXPECT_EQ(zv::msgbox::Shown().size(), c.ok ? 0u : 1u) << zv::Utf16ToUtf8(c.list);
    EXPECT_EQ(ui.bTabFlag, !c.ok) << zv::Utf16ToUtf8(c.list);
  }
  coln_->SetUIManager(nullptr);
}

TEST_F(WatermarkTabTest, TheCoverCheckFollowsTheCoverSource) {
  PDMAIN* m = Main();
  ASSERT_NE(m, nullptr);
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  ChooseWatermark(1);
  const struct {
    WORD source;
    DWORD sides;
    INT pageMode;
    bool checked;
    bool enabled;
  } cases[] = {
      {static_cast<WORD>(279 << 1 | 1), 4, 0, false, false},  // source 279: never on the cover
      {static_cast<WORD>(280 << 1 | 1), 0, 0, false, false},
      {static_cast<WORD>(279 << 1 | 1), 0, 3, false, false},
      {static_cast<WORD>(5 << 1 | 1), 4, 0, true, false},     // the cover is printed: forced on
      {static_cast<WORD>(5 << 1 | 1), 4, 2, false, false},    // all but page 1
      {static_cast<WORD>(5 << 1 | 1), 0, 0, false, true},     // a free choice
  };
  for (const auto& c : cases) {
    m->Cover.dwFlags = 1;
    m->Cover.wSource = c.source;
    m->Cover.dwPrintSides = c.sides;
    const_cast<WatermarkBlock*>(Page()->GetWorkingCopy())->PageMode = c.pageMode;
    const_cast<WatermarkBlock*>(Page()->GetWorkingCopy())->OnCover = 0;
    Page()->UpdateCoverCheck(true);
    const std::string what = std::to_string(c.source >> 1) + "/" + std::to_string(c.sides) + "/" +
                             std::to_string(c.pageMode);
    EXPECT_EQ(IsDlgButtonChecked(h, 1087) == BST_CHECKED, c.checked) << what;
    EXPECT_EQ(Enabled(1087), c.enabled) << what;
    if (!c.enabled) {
      EXPECT_EQ(Page()->GetWorkingCopy()->OnCover, c.checked ? 1 : 0) << what;
    }
  }
}

TEST_F(WatermarkTabTest, TheNewButtonStopsAtTwentyFiveEntries) {
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  CWMarkLinkFromToReg* store = Page()->GetStore();
  ASSERT_NE(store, nullptr);
  WatermarkRecord r = store->GetAt(0)->record;
  r.bFlag335 = 0;
  // 1 + 4 predefined + the others: 24 entries, then 25.
  for (int i = static_cast<int>(store->GetCount()); i < 23; ++i) {
    const std::u16string name = u"Own " + zv::Utf8ToUtf16(std::to_string(i));
    std::memset(r.szName, 0, sizeof(r.szName));
    std::memcpy(r.szName, name.data(), name.size() * 2);
    ASSERT_NE(store->AddTail(&r, 0), nullptr);
  }
  Page()->FillWatermarkList();
  ASSERT_EQ(ListCount(), 24);
  ChooseWatermark(0);
  EXPECT_TRUE(Enabled(1057));
  std::memcpy(r.szName, u"Own last", 18);
  ASSERT_NE(store->AddTail(&r, 0), nullptr);
  Page()->FillWatermarkList();
  ASSERT_EQ(ListCount(), 25);
  ChooseWatermark(0);
  EXPECT_FALSE(Enabled(1057));
}

// New proposes the default name with the first free suffix of _01 to _20 at
// item 1; Save under a predefined definition's name shows 1819 and keeps
// the list; under an own definition's name 1818 asks: Cancel returns to the
// name, No keeps the old name, Yes replaces the other definition.
TEST_F(WatermarkTabTest, NewNamesAndTheQuestionsOfSave) {
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  auto click = [&](INT nId) {
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, nId)));
    zv::ui::PumpUntilIdle();
  };
  auto item = [&](LRESULT i) {
    WCHAR sz[100] = {};
    SendDlgItemMessageW(h, 1006, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(sz));
    return std::u16string(sz);
  };
  std::vector<std::u16string> names;
  for (const char16_t* text : {u"First", u"Second", u"Third"}) {
    click(1057);
    EXPECT_EQ(SendDlgItemMessageW(h, 1006, CB_GETCURSEL, 0, 0), 1);
    names.push_back(Text(1093));
    EXPECT_EQ(item(1), names.back());
    Type(1097, text);
    click(1061);
    EXPECT_TRUE(zv::msgbox::Shown().empty()) << zv::Utf16ToUtf8(names.back());
  }
  ASSERT_EQ(names.size(), 3u);
  const std::u16string base = names[0].substr(0, names[0].size() - 3);
  EXPECT_EQ(names[0], base + u"_01");
  EXPECT_EQ(names[1], base + u"_02");
  EXPECT_EQ(names[2], base + u"_03");
  const LRESULT nCount = ListCount();

  // The third definition (item 1) renamed to a predefined name.
  ChooseWatermark(1);
  ASSERT_EQ(Text(1093), names[2]);
  const std::u16string predefined = item(nCount - 1);
  Type(1093, predefined.c_str());
  click(1061);
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].type & 0xF, static_cast<UINT>(MB_OK));
  EXPECT_EQ(ListCount(), nCount);
  EXPECT_EQ(Text(1093), names[2]);

  // Renamed to the first one's name: Cancel, No, then Yes.
  struct Case {
    int answer;
    LRESULT count;
    std::u16string name;  // the name edit's text after the answer
  } cases[] = {{IDCANCEL, nCount, names[0]}, {IDNO, nCount, names[2]}, {IDYES, nCount - 1, names[0]}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    zv::msgbox::Clear();
    Type(1093, names[0].c_str());
    zv::msgbox::ScriptAnswers({c.answer});
    click(1061);
    ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
    EXPECT_EQ(zv::msgbox::Shown()[0].type & 0xF, static_cast<UINT>(MB_YESNOCANCEL));
    EXPECT_EQ(ListCount(), c.count);
    EXPECT_EQ(Text(1093), c.name);
  }
}

// ---- Defaults, restore, the security watermark ------------------------------------------------------

TEST_F(WatermarkTabTest, RestoreCopiesTheDefaultBlock) {
  tab_->SetState(1);
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(Page()->IsBlockAtDefault());
  EXPECT_FALSE(Enabled(5123));
  ChooseWatermark(1);
  tab_->Activate(0);
  EXPECT_FALSE(Page()->IsBlockAtDefault());
  EXPECT_TRUE(Page()->IsRestoreOffered());
  EXPECT_TRUE(Enabled(5123));
  Snap(frame_, "restore-offered");
  HWND hDefault = GetDlgItem(h, 5123);
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(5123, BN_CLICKED), reinterpret_cast<LPARAM>(hDefault));
  zv::ui::PumpUntilIdle();
  EXPECT_TRUE(Page()->IsBlockAtDefault());
  EXPECT_FALSE(Enabled(5123));
  EXPECT_EQ(Page()->GetWorkingCopy()->Enabled, 0);
  EXPECT_EQ(SendDlgItemMessageW(h, 1006, CB_GETCURSEL, 0, 0), 0);
}

TEST_F(WatermarkTabTest, AWatermarkSwitchesTheSecurityPackageOff) {
  auto* pkg = pd_->FindPrivateBlock(kBlockIdSecurityPackage, 0);
  auto* old = pd_->FindPrivateBlock(kBlockIdSecurityWatermark, 0);
  if (!pkg || !old) GTEST_SKIP() << "the demo printer's DEVMODE has no security blocks";
  auto on = [](PrivateBlockHeader* b) { return reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(b) + 20); };
  *on(pkg) = 1;
  *on(old) = 1;
  PDMAIN* m = Main();
  m->dwResolution = 1200;  // no resolution part at 1200 dpi
  m->sMonoBrightness = 33;
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  ChooseWatermark(1);
  ASSERT_TRUE(tab_->CanApply());
  EXPECT_EQ(*on(pd_->FindPrivateBlock(kBlockIdSecurityPackage, 0)), 0);
  EXPECT_EQ(*on(pd_->FindPrivateBlock(kBlockIdSecurityWatermark, 0)), 1);
  EXPECT_EQ(Main()->dwResolution, 1200u);
  EXPECT_NE(Main()->sMonoBrightness, 33) << "the colour part comes from the default";
}

// ---- Tips, pictures and the stored password ------------------------------------------------------

TEST_F(WatermarkTabTest, TheToolBarTipsSwitchAtTwentyThree) {
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  ChooseWatermark(1);
  HWND hBar = Page()->GetToolbar();
  ASSERT_NE(hBar, nullptr);
  EXPECT_EQ(SendMessageW(hBar, TB_BUTTONCOUNT, 0, 0), 2);
  const struct {
    int x;
    const char16_t* tip;
  } moves[] = {{5, u"Bold"}, {22, u"Bold"}, {23, u"Italic"}, {45, u"Italic"}, {60, u"Italic"}, {10, u"Bold"}};
  for (const auto& mv : moves) {
    SendMessageW(hBar, WM_MOUSEMOVE, 0, MAKELPARAM(mv.x, 5));
    EXPECT_EQ(Page()->GetLastTipText(), mv.tip) << mv.x;
  }
  EXPECT_NE(Page()->GetToolTipWindow(), nullptr);
  Snap(frame_, "tip-bold");
}

TEST_F(WatermarkTabTest, OnlyAStoredPasswordOfSomeTextCounts) {
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  BYTE zeros[32] = {};
  ASSERT_TRUE(pd_->SetPrinterRegData("IDTPassword", REG_BINARY, zeros, sizeof(zeros)));
  EXPECT_FALSE(Page()->IsStoredPasswordSet("IDTPassword"));
  BYTE stored[32] = {};
  ASSERT_TRUE(WriteStoredPassword(stored, sizeof(stored), "tracking"));
  ASSERT_TRUE(pd_->SetPrinterRegData("IDTPassword", REG_BINARY, stored, sizeof(stored)));
  EXPECT_TRUE(Page()->IsStoredPasswordSet("IDTPassword"));
  EXPECT_FALSE(Page()->IsStoredPasswordSet("NoSuchValue"));
  ASSERT_TRUE(pd_->SetPrinterRegData("IDTPassword", REG_BINARY, zeros, sizeof(zeros)));
}

// The lock picture asks for the ID-tracking password; the right one lifts
// the locks (and, as the dialog does on this page, removes the stored
// password), a wrong one or Cancel leaves the page locked.
TEST_F(WatermarkTabTest, TheLockPictureUnlocksWithTheRightPassword) {
  const struct {
    const char* what;
    const char16_t* typed;
    int button;
    bool unlocked;
    size_t messages;
  } cases[] = {{"wrong password", u"idt2", IDOK, false, 1},
               {"Cancel", u"idt1", IDCANCEL, false, 0},
               {"right password", u"idt1", IDOK, true, 0}};
  BYTE stored[32] = {};
  ASSERT_TRUE(WriteStoredPassword(stored, sizeof(stored), "idt1"));
  ASSERT_TRUE(pd_->SetPrinterRegData("IDTPassword", REG_BINARY, stored, sizeof(stored)));
  Rec()->sAdminFlags.dwFlags |= 0x900000u;
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  HWND hLock = GetDlgItem(h, 9999);
  ASSERT_NE(hLock, nullptr);
  EXPECT_FALSE(Enabled(1006));
  Snap(frame_, "state-locked-picture");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zv::msgbox::Clear();
    zvtest::ModalScript script;
    script.Then([&](HWND dlg) {
      zv::ui::Click(GetDlgItem(dlg, 1061));
      zv::ui::Type(c.typed);
      zv::ui::Click(GetDlgItem(dlg, c.button));
    });
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(9999, STN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, 9999)));
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(zv::msgbox::Shown().size(), c.messages);
    for (const auto& m : zv::msgbox::Shown()) EXPECT_EQ(m.type & (MB_RTLREADING | MB_RIGHT), 0u);
    EXPECT_EQ(Enabled(1006), c.unlocked);
    EXPECT_EQ((Rec()->sAdminFlags.dwFlags & 0x900000u) == 0, c.unlocked);
    EXPECT_EQ(GetDlgItem(h, 9999) == nullptr, c.unlocked);
    EXPECT_EQ(Page()->IsStoredPasswordSet("IDTPassword"), !c.unlocked);
    const char* secret = "idt1";
    const auto* b = reinterpret_cast<const char*>(Rec());
    EXPECT_EQ(std::search(b, b + sizeof(PRINTER_SETUP), secret, secret + 4), b + sizeof(PRINTER_SETUP));
  }
  Snap(frame_, "state-unlocked");
}

// ---- Languages -----------------------------------------------------------------------------

struct LanguageCase {
  WORD language;
  const char* name;
  UINT templateId;
  bool rtl;
};

// Snapshots taken meanwhile list their layout faults without failing.
class ScopedLayoutReport {
 public:
  ScopedLayoutReport() {
    if (const char* v = std::getenv("ZV_LAYOUT_CHECK")) {
      m_saved = v;
      m_bSet = true;
    }
    setenv("ZV_LAYOUT_CHECK", "report", 1);
  }
  ~ScopedLayoutReport() {
    if (m_bSet)
      setenv("ZV_LAYOUT_CHECK", m_saved.c_str(), 1);
    else
      unsetenv("ZV_LAYOUT_CHECK");
  }
  ScopedLayoutReport(const ScopedLayoutReport&) = delete;
  ScopedLayoutReport& operator=(const ScopedLayoutReport&) = delete;

 private:
  std::string m_saved;
  bool m_bSet = false;
};

bool KnownLanguageFault(const std::string& language, const std::string& fault) {
  if (language == "japanese") return fault == "ComboBox 61352 \"Light Grey\": text needs 60 x 13, has 57 x 21";
  if (language != "korean") return false;
  // A label as wide as its text, one font height (16) above its own (14).
  static const std::regex kTaller(R"(Static \d+ ".*": text needs (\d+) x 16, has (\d+) x 14)");
  std::smatch m;
  return std::regex_match(fault, m, kTaller) && std::stoi(m[1].str()) <= std::stoi(m[2].str());
}

class WatermarkLanguageTest : public WatermarkTabTest, public testing::WithParamInterface<LanguageCase> {};

TEST_P(WatermarkLanguageTest, ThePageTakesTheLanguagesTemplate) {
  const LanguageCase& c = GetParam();
  // The setup's language override: the page takes it (the resource module
  // is the English one, whose texts stand in for every language).
  Rec()->bUserSetChange = 1;
  Rec()->dwUserLangID = c.language;
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Page()->GetTemplateId(), c.templateId);
  EXPECT_EQ((GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0, c.rtl);
  ChooseWatermark(1);
  SendMessageW(Page()->GetToolbar(), WM_MOUSEMOVE, 0, MAKELPARAM(30, 5));
  zv::ui::PumpUntilIdle();
  HWND hTip = Page()->GetToolTipWindow();
  ASSERT_NE(hTip, nullptr);
  EXPECT_EQ((GetWindowLongW(hTip, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0, c.rtl && std::string(c.name) != "persian");
  // A language without texts of its own shows the language-neutral ones.
  EXPECT_EQ(Text(1074), u"Select a watermark:") << c.name;
  std::vector<uint32_t> pixels;
  int w = 0;
  {
    // The English texts stand in for the translations, and some do not fit
    // the Asian pages' 9-point fonts: on the Japanese page "Light Grey" is
    // wider than the colour list, and the Korean page's font is taller than
    // the 8-unit labels of the template it shares with the older systems.
    // Those faults are listed here; any other fails the test.
    ScopedLayoutReport report;
    ASSERT_TRUE(Snap(frame_, std::string("language-") + c.name, &pixels, &w));
  }
  for (const std::string& fault : zv::ui::LayoutFaults(frame_))
    EXPECT_TRUE(KnownLanguageFault(c.name, fault)) << c.name << ": " << fault;
  // The preview is drawn where its control is, also on a right-to-left
  // page: its grey ground and the white sheet.
  RECT rc{};
  ASSERT_TRUE(GetWindowRect(GetDlgItem(h, 1341), &rc));
  RECT rcFrame{};
  ASSERT_TRUE(GetWindowRect(frame_, &rcFrame));
  int nGrey = 0, nWhite = 0;
  for (LONG y = rc.top + 4; y < rc.bottom - 4; ++y)
    for (LONG x = rc.left + 4; x < rc.right - 4; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y - rcFrame.top) * static_cast<size_t>(w) +
                                static_cast<size_t>(x - rcFrame.left)] & 0xFFFFFFu;
      nGrey += p == 0x808080u;
      nWhite += p == 0xFFFFFFu;
    }
  EXPECT_GT(nGrey, 1000) << c.name;
  EXPECT_GT(nWhite, 500) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Templates, WatermarkLanguageTest,
                         testing::Values(LanguageCase{0x0411, "japanese", 61356, false},
                                         LanguageCase{0x0401, "arabic", 61360, true},
                                         LanguageCase{0x0429, "persian", 61360, true},
                                         LanguageCase{0x0412, "korean", 61353, false}),
                         [](const testing::TestParamInfo<LanguageCase>& i) { return std::string(i.param.name); });

}  // namespace
