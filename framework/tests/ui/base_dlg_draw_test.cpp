// The dialog base's pictures: the PNG at the control's corner, enlarged on
// medium and high dpi screens but never beyond the control, the centred
// bitmap, and the combo box's list width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/ui/base_dlg.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/draw_log.h"
#include "framework/ui/kept_pictures.h"
#include "platform/msgbox.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_dialog.h"
#include "platform/ximage.h"
#include "ui_test_support.h"

namespace {

using zv::settings::ScopedSetting;

constexpr WORD kTestPage = 32100;  // the page template: a picture control and a combo box
constexpr WORD kTestDialog = 32102;
constexpr INT kList = 32120;
constexpr INT kLabel = 32121;
constexpr UINT kPng100x60 = 32101;
constexpr UINT kBitmap16 = 32100;
constexpr COLORREF kBack = RGB(255, 0, 255);

class TestDlg final : public BaseDlg {};

struct Canvas {
  HDC hdc = nullptr;
  HBITMAP hBmp = nullptr;
  HGDIOBJ hOld = nullptr;
  int cx, cy;
  Canvas(int w, int h) : cx(w), cy(h) {
    hdc = CreateCompatibleDC(nullptr);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    hBmp = CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    hOld = SelectObject(hdc, hBmp);
    HBRUSH br = CreateSolidBrush(kBack);
    RECT rc{0, 0, w, h};
    FillRect(hdc, &rc, br);
    DeleteObject(br);
  }
  ~Canvas() {
    SelectObject(hdc, hOld);
    DeleteObject(hBmp);
    DeleteDC(hdc);
  }
  // The bounding box of every pixel not of the background.
  RECT Painted() const {
    RECT box{cx, cy, 0, 0};
    for (int y = 0; y < cy; ++y) {
      for (int x = 0; x < cx; ++x) {
        if (GetPixel(hdc, x, y) == kBack) continue;
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
    }
    return box;
  }
};

class BaseDlgDrawTest : public uitest::PrinterHostTest {
 protected:
  HWND Open(TestDlg& dlg, WORD templateId) {
    dlg.Init(nullptr, nullptr, &collection_);
    return CreateDialogParamW(dlg.GetResourceInstance(), MAKEINTRESOURCEW(templateId), nullptr,
                              [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  }
};

TEST_F(BaseDlgDrawTest, PngAtTheControlCornerScaledByDpi) {
  struct Case {
    const char* dpi;
    LONG width, height;
  };
  for (const Case& c : {Case{"96", 100, 60}, Case{"120", 125, 75}, Case{"144", 150, 90}}) {
    SCOPED_TRACE(c.dpi);
    ScopedSetting dpi(zv::screen::kDpiSetting, c.dpi);
    Bind("0x0409");
    TestDlg dlg;
    HWND hDlg = Open(dlg, kTestDialog);
    ASSERT_NE(hDlg, nullptr);
    RECT rcCtrl{};
    ASSERT_TRUE(BaseDlg::GetDlgItemClientRect(hDlg, kList, &rcCtrl));
    ASSERT_GT(rcCtrl.right - rcCtrl.left, c.width);
    ASSERT_GT(rcCtrl.bottom - rcCtrl.top, c.height);
    RECT client{};
    GetClientRect(hDlg, &client);
    Canvas canvas(client.right, client.bottom);
    PAINTSTRUCT ps{};
    ps.hdc = canvas.hdc;
    zv::ui::ClearDrawLog();
    EXPECT_TRUE(dlg.DrawPngInDlgItem(hDlg, &ps, kPng100x60, kList));
    const RECT box = canvas.Painted();
    EXPECT_EQ(box.left, rcCtrl.left);
    EXPECT_EQ(box.top, rcCtrl.top);
    EXPECT_EQ(box.right - box.left, c.width);
    EXPECT_EQ(box.bottom - box.top, c.height);
    EXPECT_EQ(zv::ui::ReadDrawLog(), (std::vector<zv::ui::DrawNote>{{hDlg, kList, kPng100x60}}));

    // Into the label (a line high) it stays inside the label.
    Canvas small(client.right, client.bottom);
    ps.hdc = small.hdc;
    ASSERT_TRUE(BaseDlg::GetDlgItemClientRect(hDlg, kLabel, &rcCtrl));
    EXPECT_TRUE(dlg.DrawPngInDlgItem(hDlg, &ps, kPng100x60, kLabel));
    const RECT inLabel = small.Painted();
    EXPECT_GE(inLabel.left, rcCtrl.left);
    EXPECT_GE(inLabel.top, rcCtrl.top);
    EXPECT_LE(inLabel.right, rcCtrl.right);
    EXPECT_LE(inLabel.bottom, rcCtrl.bottom);
    DestroyWindow(hDlg);
  }
}

// A kept picture is its resource as decoding the resource gives it, each
// picture its own (the alpha one and the opaque one), the same kept one at
// each later asking; a module without the picture, or none, gives none.
// Pictures handed to another owner are that owner's, the same objects,
// and the one that handed them has none until it decodes again.
TEST_F(BaseDlgDrawTest, KeptPicturesAreTheirResourcesDecodedOnce) {
  Bind("0x0409");
  TestDlg dlg;
  dlg.Init(nullptr, nullptr, &collection_);
  HINSTANCE hModule = dlg.GetResourceInstance();
  ASSERT_NE(hModule, nullptr);
  struct Case {
    UINT id;
    DWORD width, height;
    bool bAlpha;
  };
  const Case cases[] = {{32100, 48, 48, true}, {kPng100x60, 100, 60, false}};
  zv::ui::KeptPictures kept;
  const CxImage* first[2] = {};
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < 2; ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(testing::Message() << "picture " << c.id << ", round " << round);
      const CxImage* p = kept.Png(hModule, c.id);
      ASSERT_NE(p, nullptr);
      if (round == 0) first[i] = p;
      EXPECT_EQ(p, first[i]);
      CxImage fresh;
      ASSERT_TRUE(fresh.LoadResource(FindResourceW(hModule, MAKEINTRESOURCEW(c.id), u"PNGS"), CXIMAGE_FORMAT_PNG,
                                     hModule));
      EXPECT_EQ(p->GetWidth(), c.width);
      EXPECT_EQ(p->GetHeight(), c.height);
      EXPECT_EQ(p->AlphaIsValid(), c.bAlpha);
      ASSERT_EQ(p->GetBitsSize(), fresh.GetBitsSize());
      EXPECT_EQ(std::memcmp(p->GetBits(), fresh.GetBits(), fresh.GetBitsSize()), 0);
      for (LONG y = 0; c.bAlpha && y < static_cast<LONG>(c.height); y += 7)
        for (LONG x = 0; x < static_cast<LONG>(c.width); x += 5) EXPECT_EQ(p->AlphaGet(x, y), fresh.AlphaGet(x, y));
    }
  }
  EXPECT_EQ(kept.Count(), 2u);
  EXPECT_EQ(kept.Png(hModule, 4242), nullptr);
  EXPECT_EQ(kept.Png(nullptr, 32100), nullptr);
  EXPECT_EQ(kept.Png(hModule, 0), nullptr);
  EXPECT_EQ(kept.Count(), 2u);

  zv::ui::KeptPictures taken;
  taken.Swap(kept);
  EXPECT_EQ(taken.Count(), 2u);
  EXPECT_EQ(kept.Count(), 0u);
  EXPECT_EQ(taken.Png(hModule, kPng100x60), first[1]);
  EXPECT_EQ(taken.Png(hModule, 32100), first[0]);
  EXPECT_EQ(taken.Count(), 2u);
  const CxImage* again = kept.Png(hModule, 32100);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, first[0]);
  EXPECT_EQ(again->GetBitsSize(), first[0]->GetBitsSize());
  EXPECT_EQ(std::memcmp(again->GetBits(), first[0]->GetBits(), again->GetBitsSize()), 0);
  EXPECT_EQ(kept.Count(), 1u);
}

TEST_F(BaseDlgDrawTest, MissingPictureControlOrPrinterDataDrawsNothing) {
  Bind("0x0409");
  TestDlg dlg;
  HWND hDlg = Open(dlg, kTestDialog);
  ASSERT_NE(hDlg, nullptr);
  Canvas canvas(400, 300);
  PAINTSTRUCT ps{};
  ps.hdc = canvas.hdc;
  zv::ui::ClearDrawLog();
  EXPECT_FALSE(dlg.DrawPngInDlgItem(hDlg, &ps, 4242, kList));
  EXPECT_FALSE(dlg.DrawPngInDlgItem(hDlg, &ps, kPng100x60, 4242));
  EXPECT_FALSE(dlg.DrawPngInDlgItem(hDlg, nullptr, kPng100x60, kList));
  TestDlg unbound;
  EXPECT_FALSE(unbound.DrawPngInDlgItem(hDlg, &ps, kPng100x60, kList));
  EXPECT_FALSE(dlg.DrawBitmapInDlgItem(hDlg, canvas.hdc, 4242, kList));
  EXPECT_EQ(canvas.Painted().right, 0);
  EXPECT_TRUE(zv::ui::ReadDrawLog().empty());
  DestroyWindow(hDlg);
}

TEST_F(BaseDlgDrawTest, BitmapCentredInTheControl) {
  Bind("0x0409");
  TestDlg dlg;
  HWND hDlg = Open(dlg, kTestDialog);
  ASSERT_NE(hDlg, nullptr);
  RECT client{};
  GetClientRect(hDlg, &client);
  Canvas canvas(client.right, client.bottom);
  RECT rcCtrl{};
  ASSERT_TRUE(BaseDlg::GetDlgItemClientRect(hDlg, kList, &rcCtrl));
  EXPECT_TRUE(dlg.DrawBitmapInDlgItem(hDlg, canvas.hdc, kBitmap16, kList));
  const RECT box = canvas.Painted();
  // A 16 x 16 bitmap in the middle of the control's inner area.
  const LONG innerW = rcCtrl.right - rcCtrl.left - 2, innerH = rcCtrl.bottom - rcCtrl.top - 2;
  EXPECT_EQ(box.left, rcCtrl.left + 1 + (innerW - 16) / 2);
  EXPECT_EQ(box.top, rcCtrl.top + 1 + (innerH - 16) / 2);
  EXPECT_LE(box.right - box.left, 16);
  EXPECT_LE(box.bottom - box.top, 16);
  DestroyWindow(hDlg);
}

TEST_F(BaseDlgDrawTest, ComboDropWidthFitsTheWidestItem) {
  Bind("0x0409");
  TestDlg dlg;
  dlg.Init(nullptr, nullptr, &collection_);
  HWND hHost = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  HWND hPage = CreateDialogParamW(dlg.GetResourceInstance(), MAKEINTRESOURCEW(kTestPage), hHost,
                                  [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_NE(hPage, nullptr);
  HWND hCombo = GetDlgItem(hPage, 32115);
  ASSERT_NE(hCombo, nullptr);
  const LRESULT before = SendMessageW(hCombo, CB_GETDROPPEDWIDTH, 0, 0);
  SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A"));
  BaseDlg::AdjustComboDropWidth(hPage, 32115);
  EXPECT_EQ(SendMessageW(hCombo, CB_GETDROPPEDWIDTH, 0, 0), before);  // already wide enough
  const std::u16string wide(120, u'W');
  SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  BaseDlg::AdjustComboDropWidth(hPage, 32115);
  HDC hdc = GetDC(hCombo);
  HGDIOBJ old = SelectObject(hdc, reinterpret_cast<HFONT>(SendMessageW(hCombo, WM_GETFONT, 0, 0)));
  SIZE sz{};
  GetTextExtentPoint32W(hdc, wide.c_str(), static_cast<int>(wide.size()), &sz);
  SelectObject(hdc, old);
  ReleaseDC(hCombo, hdc);
  EXPECT_GT(SendMessageW(hCombo, CB_GETDROPPEDWIDTH, 0, 0), sz.cx);
  BaseDlg::AdjustComboDropWidth(hPage, 4242);
  DestroyWindow(hHost);
}

TEST_F(BaseDlgDrawTest, TransparentBitmapPixels) {
  Bind("0x0409");
  TestDlg dlg;
  HWND hDlg = Open(dlg, kTestDialog);
  ASSERT_NE(hDlg, nullptr);
  RECT client{};
  GetClientRect(hDlg, &client);
  RECT rc{};
  ASSERT_TRUE(BaseDlg::GetDlgItemClientRect(hDlg, kList, &rc));
  const LONG cw = rc.right - rc.left, ch = rc.bottom - rc.top;
  ASSERT_GT(ch, 40);
  struct Case {
    bool round;
    bool cap;
  };
  for (const Case& c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << c.round << c.cap);
    Canvas canvas(client.right, client.bottom);
    ASSERT_TRUE(zv::ui::DrawDlgItemBitmap(hDlg, canvas.hdc, kBitmap16, kList, c.round, c.cap));
    // The 16 x 16 checkerboard of 4-pixel squares, its top-left grey
    // transparent: centred, at most 7 down with the cap.
    const LONG x = rc.left + (cw - 16) / 2;
    const LONG y = rc.top + (c.cap ? 7 : (ch - 16) / 2);
    const COLORREF behind = c.round ? zv::ui::kRoundBackgroundFill : kBack;
    EXPECT_EQ(GetPixel(canvas.hdc, x, y), behind);
    EXPECT_EQ(GetPixel(canvas.hdc, x + 4, y), RGB(0x40, 0x40, 0x40));
    EXPECT_EQ(GetPixel(canvas.hdc, x + 3, y + 4), RGB(0x40, 0x40, 0x40));
    EXPECT_EQ(GetPixel(canvas.hdc, x + 4, y + 4), behind);
    EXPECT_EQ(GetPixel(canvas.hdc, x + 16, y), behind);
    // The rounded background: its pen at the control's left edge, its fill
    // inside.
    EXPECT_EQ(GetPixel(canvas.hdc, rc.left, rc.top + ch / 2), c.round ? zv::ui::kRoundBackgroundPen : kBack);
    EXPECT_EQ(GetPixel(canvas.hdc, rc.left + 2, rc.top + ch / 2), behind);
    EXPECT_EQ(GetPixel(canvas.hdc, rc.left - 1, rc.top + ch / 2), kBack);
  }
  Canvas canvas(client.right, client.bottom);
  EXPECT_FALSE(zv::ui::DrawDlgItemBitmap(hDlg, canvas.hdc, 4242, kList, true, false));
  EXPECT_FALSE(zv::ui::DrawDlgItemBitmap(hDlg, canvas.hdc, kBitmap16, 4242, true, false));
  EXPECT_EQ(canvas.Painted().right, 0);
  DestroyWindow(hDlg);
}

}  // namespace

namespace {

// A modal dialog on the base: Init, the template from the resource module,
// texts on WM_INITDIALOG, ended by the command posted there.
class ModalDlg final : public BaseDlg {
 public:
  WPARAM command = IDOK;
  std::u16string label;
  WCHAR caption[260] = {};
  INT_PTR DoModal(HWND hParent, CApiCtrlSetCollection* pCollection) {
    Init(hParent, nullptr, pCollection);
    return DialogBoxParamW(GetResourceInstance(), MAKEINTRESOURCEW(kTestDialog), hParent, &Proc,
                           reinterpret_cast<LPARAM>(this));
  }

 private:
  static INT_PTR Proc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
    auto* self = reinterpret_cast<ModalDlg*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
    if (!self) return FALSE;
    if (msg == WM_INITDIALOG) {
      const zv::ui::DlgControlString controls[] = {{kLabel, 1001}};
      const zv::ui::DlgCaptionString captions[] = {{1109, self->caption, 260}};
      self->LoadDlgStrings(hDlg, controls, 1, captions, 1);
      WCHAR text[32] = {};
      GetDlgItemTextW(hDlg, kLabel, text, 32);
      self->label = text;
      PostMessageW(hDlg, WM_COMMAND, self->command, 0);
      return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
      EndDialog(hDlg, LOWORD(wParam) == IDOK ? 1 : 0);
      return TRUE;
    }
    return FALSE;
  }
};

TEST_F(BaseDlgDrawTest, ModalDialogOnTheBase) {
  Bind("0x0409");
  for (WPARAM command : {WPARAM{IDOK}, WPARAM{IDCANCEL}}) {
    ModalDlg dlg;
    dlg.command = command;
    EXPECT_EQ(dlg.DoModal(nullptr, &collection_), command == IDOK ? 1 : 0);
    EXPECT_EQ(dlg.label, u"Hello");
    EXPECT_EQ(std::u16string(dlg.caption), u"Manual Duplex Printing");
  }
}

TEST_F(BaseDlgDrawTest, UiFontAndVistaLayoutTest) {
  for (const char* version : {"5.1", "10.0"}) {
    ScopedSetting v("OsVersion", version);
    Bind("0x0c0c");
    TestDlg dlg;
    dlg.Init(nullptr, nullptr, &collection_);
    HFONT h = dlg.GetUIFont();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(dlg.GetUIFont(), h);  // made once
    LOGFONTW lf{};
    ASSERT_EQ(GetObjectW(h, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    EXPECT_EQ(std::u16string(lf.lfFaceName), version[0] == '5' ? u"Microsoft Sans Serif" : u"Segoe UI");
    EXPECT_EQ(lf.lfHeight, -11);
    EXPECT_FALSE(dlg.IsVistaLayoutLanguage());  // French of Canada
  }
  Bind("0x080c");
  TestDlg dlg;
  dlg.Init(nullptr, nullptr, &collection_);
  EXPECT_TRUE(dlg.IsVistaLayoutLanguage());
  EXPECT_EQ(dlg.GetLanguage(), 0x080c);
}

TEST_F(BaseDlgDrawTest, HelperLoadDlgStringsFonts) {
  CPrinterData* pd = Bind("0x0409");
  TestDlg dlg;
  HWND hDlg = Open(dlg, kTestDialog);
  ASSERT_NE(hDlg, nullptr);
  const HFONT templateFont = reinterpret_cast<HFONT>(SendDlgItemMessageW(hDlg, kLabel, WM_GETFONT, 0, 0));
  const zv::ui::DlgControlString controls[] = {{kLabel, 1001}};
  WCHAR caption[8] = {};
  const zv::ui::DlgCaptionString captions[] = {{1109, caption, 8}};
  WCHAR title[64] = {};
  GetWindowTextW(hDlg, title, 64);
  const std::u16string before = title;

  // Right to left: texts, no font.
  zv::ui::HelperStringsFont rtl;
  rtl.bRightToLeft = true;
  HFONT kept = nullptr;
  rtl.phFont = &kept;
  zv::ui::LoadDlgStrings(hDlg, pd, controls, 1, captions, 1, rtl);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageW(hDlg, kLabel, WM_GETFONT, 0, 0)), templateFont);
  WCHAR text[32] = {};
  GetDlgItemTextW(hDlg, kLabel, text, 32);
  EXPECT_EQ(std::u16string(text), u"Hello");
  EXPECT_EQ(std::u16string(caption), u"Manual ");  // cut to its 8 units with the end
  GetWindowTextW(hDlg, title, 64);
  EXPECT_EQ(std::u16string(title), before);  // the caption is the dialog's business

  // The About dialog's kept font: made once into the slot.
  zv::ui::HelperStringsFont about;
  about.phFont = &kept;
  zv::ui::LoadDlgStrings(hDlg, pd, controls, 1, nullptr, 0, about);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageW(hDlg, kLabel, WM_GETFONT, 0, 0)), kept);
  HFONT first = kept;
  zv::ui::LoadDlgStrings(hDlg, pd, controls, 1, nullptr, 0, about);
  EXPECT_EQ(kept, first);
  // The status dialog's own font.
  zv::ui::HelperStringsFont status;
  status.hFont = templateFont;
  zv::ui::LoadDlgStrings(hDlg, pd, controls, 1, nullptr, 0, status);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageW(hDlg, kLabel, WM_GETFONT, 0, 0)), templateFont);
  DestroyWindow(hDlg);
  DeleteObject(kept);
}

}  // namespace

// Past 10000 notes the oldest go, and the rest still read oldest first,
// across any number of turns of the log.
TEST(DrawLog, KeepsTheLastNotesOldestFirst) {
  constexpr UINT kKept = 10000;
  for (UINT extra : {0u, 1u, 7u, kKept + 3u}) {
    SCOPED_TRACE(extra);
    zv::ui::ClearDrawLog();
    for (UINT i = 0; i < kKept + extra; ++i) zv::ui::NoteDraw(nullptr, 1, i);
    const std::vector<zv::ui::DrawNote> log = zv::ui::ReadDrawLog();
    ASSERT_EQ(log.size(), kKept);
    for (UINT i = 0; i < kKept; ++i) ASSERT_EQ(log[i].uPictureId, extra + i) << i;
  }
  zv::ui::ClearDrawLog();
  zv::ui::NoteDraw(nullptr, 2, 7);
  EXPECT_EQ(zv::ui::ReadDrawLog(), (std::vector<zv::ui::DrawNote>{{nullptr, 2, 7}}));
  zv::ui::ClearDrawLog();
}
