// Per-language layout corrections of the printer selection dialogs (one
// table of operations by template and language) and their pictures.
#include <cstddef>
#include <vector>

#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/resources.h"
#include "platform/version.h"
#include "platform/wingdi.h"
#include "platform/ximage.h"

namespace {

struct Op {
  INT id;
  char kind;  // 'R' resize, 'M' move
  INT dx, dy;
  bool bVistaOnly;
};

struct Layout {
  INT nTemplate;
  BYTE bLanguage;
  const Op* ops;
  size_t count;
};

#define ZV_OPS(name, ...) constexpr Op name[] = {__VA_ARGS__}

ZV_OPS(k829Ja, {1, 'R', 20, 0, false}, {1, 'M', -37, 0, false}, {2, 'R', 20, 0, false}, {2, 'M', -20, 0, false},
       {3, 'R', 20, 0, false});
ZV_OPS(k829It, {3, 'R', 20, 0, false});
ZV_OPS(k830Ja, {1042, 'R', 18, 0, false}, {1042, 'M', -18, 0, false}, {1043, 'R', 18, 0, false},
       {1043, 'M', -18, 0, false}, {3, 'R', 18, 0, false}, {3, 'M', -18, 0, false}, {1019, 'R', -18, 0, false},
       {1025, 'R', -18, 0, false});
ZV_OPS(k830Th, {1043, 'R', 15, 0, false}, {1043, 'M', -15, 0, false}, {3, 'R', 15, 0, false}, {3, 'M', -15, 0, false},
       {1042, 'R', 15, 0, false}, {1042, 'M', -15, 0, false}, {1019, 'R', -20, 0, false}, {1025, 'R', -20, 0, false},
       {1020, 'R', 0, 3, true}, {1020, 'M', 0, -6, true}, {1022, 'R', 0, 4, true}, {1022, 'M', 0, -5, true},
       {1024, 'R', 0, 3, true}, {1024, 'M', 0, -4, true}, {1026, 'R', 0, 2, true}, {1026, 'M', 0, -4, true},
       {1027, 'R', 0, 3, true}, {1027, 'M', 0, -3, true}, {1028, 'R', 0, 2, true}, {1028, 'M', 0, -2, true},
       {1029, 'R', 0, 3, true}, {1030, 'R', 0, 2, true});
ZV_OPS(k831Ja, {1061, 'R', -18, 0, false}, {1042, 'R', 18, 0, false}, {1042, 'M', -18, 0, false},
       {1044, 'R', 18, 0, false}, {1044, 'M', -18, 0, false}, {1046, 'R', 18, 0, false}, {1046, 'M', -18, 0, false},
       {1043, 'R', 18, 0, false}, {1043, 'M', -18, 0, false});
ZV_OPS(k831Bg, {1061, 'R', -30, 0, false}, {1042, 'R', 30, 0, false}, {1042, 'M', -30, 0, false},
       {1044, 'R', 30, 0, false}, {1044, 'M', -30, 0, false}, {1046, 'R', 30, 0, false}, {1046, 'M', -30, 0, false},
       {1043, 'R', 30, 0, false}, {1043, 'M', -30, 0, false});
ZV_OPS(k831Pl, {1046, 'R', 30, 0, false}, {1046, 'M', -30, 0, false});
ZV_OPS(k831Th, {1042, 'R', 15, 0, false}, {1042, 'M', -15, 0, false}, {1044, 'R', 15, 0, false},
       {1044, 'M', -15, 0, false}, {1046, 'R', 15, 0, false}, {1046, 'M', -15, 0, false}, {1043, 'R', 15, 0, false},
       {1043, 'M', -15, 0, false}, {1061, 'R', -20, 0, false}, {1020, 'R', 0, 4, true}, {1020, 'M', 0, -4, true},
       {1022, 'R', 0, 4, true}, {1022, 'M', 0, -3, true}, {1024, 'R', 0, 4, true}, {1024, 'M', 0, -2, true},
       {1026, 'R', 0, 2, true}, {1027, 'R', 0, 2, true}, {1027, 'M', 0, 1, true}, {1028, 'R', 0, 2, true},
       {1028, 'M', 0, 3, true}, {1029, 'R', 0, 3, true}, {1029, 'M', 0, 3, true}, {1030, 'R', 0, 2, true},
       {1030, 'M', 0, 4, true}, {1021, 'R', 0, 10, true}, {1043, 'M', 0, 10, true});
ZV_OPS(k832Es, {1017, 'R', 20, 0, false});
ZV_OPS(k833Ja, {1045, 'R', 20, 0, false}, {1045, 'M', -20, 0, false}, {1044, 'R', 20, 0, false},
       {1044, 'M', -20, 0, false}, {1077, 'R', -20, 0, false});
ZV_OPS(k833Th, {1045, 'R', 15, 0, false}, {1045, 'M', -15, 0, false}, {1044, 'R', 15, 0, false},
       {1044, 'M', -15, 0, false}, {1077, 'R', -20, 0, false}, {1020, 'R', 0, 3, true}, {1020, 'M', 0, -4, true},
       {1022, 'R', 0, 4, true}, {1022, 'M', 0, -3, true}, {1024, 'R', 0, 4, true}, {1024, 'M', 0, -2, true},
       {1026, 'R', 0, 3, true}, {1026, 'M', 0, -1, true}, {1027, 'R', 0, 3, true}, {1028, 'R', 0, 2, true},
       {1028, 'M', 0, 1, true}, {1029, 'R', 0, 3, true}, {1029, 'M', 0, 1, true}, {1030, 'M', 0, 3, true});
ZV_OPS(k834Ja, {1, 'R', 20, 0, false}, {1, 'M', -37, 0, false}, {2, 'R', 20, 0, false}, {2, 'M', -20, 0, false});
ZV_OPS(k834Th, {1070, 'M', 0, -4, true}, {1070, 'R', 0, 4, true});

#undef ZV_OPS

template <size_t N>
constexpr Layout L(INT t, BYTE lang, const Op (&ops)[N]) {
  return Layout{t, lang, ops, N};
}

constexpr Layout kLayouts[] = {
    L(829, 17, k829Ja), L(829, 16, k829It), L(830, 17, k830Ja), L(830, 30, k830Th), L(831, 17, k831Ja),
    L(831, 2, k831Bg),  L(831, 21, k831Pl), L(831, 30, k831Th), L(832, 10, k832Es), L(833, 17, k833Ja),
    L(833, 30, k833Th), L(834, 17, k834Ja), L(834, 30, k834Th),
};

}  // namespace

namespace zv::ui {

void AdjustDialogLayoutFor(HWND hWnd, INT nTemplate, BYTE bLanguage, bool bVista) {
  for (const Layout& l : kLayouts) {
    if (l.nTemplate != nTemplate || l.bLanguage != bLanguage) continue;
    for (size_t i = 0; i < l.count; ++i) {
      const Op& op = l.ops[i];
      if (op.bVistaOnly && !bVista) continue;
      if (!GetDlgItem(hWnd, op.id)) continue;
      if (op.kind == 'R')
        zv::ui::ResizeDlgItemBy(hWnd, op.id, op.dx, op.dy);
      else
        zv::ui::MoveDlgItemBy(hWnd, op.id, op.dx, op.dy);
    }
  }
}

void AdjustDialogLayout(HWND hWnd, INT nTemplate, CApiPrinterData* pPrinterData) {
  if (!pPrinterData) return;
  DWORD dwLanguage = pPrinterData->GetLanguageId();
  if (const PRINTER_SETUP* s = pPrinterData->GetPrinterSetup(); s && s->bUserSetChange) dwLanguage = s->dwUserLangID;
  AdjustDialogLayoutFor(hWnd, nTemplate, static_cast<BYTE>(dwLanguage & 0xFF), zv::version::Current().major >= 6);
}

}  // namespace zv::ui

// ---- Pictures -------------------------------------------------------------------

namespace zv::ui {

HBITMAP LoadPngAsBitmap(HMODULE hModule, UINT uPictureId) {
  HRSRC hRes = FindResourceW(hModule, MAKEINTRESOURCEW(uPictureId), u"PNGS");
  if (!hRes) return nullptr;
  CxImage image;
  if (!image.LoadResource(hRes, CXIMAGE_FORMAT_PNG, hModule) || !image.IsValid()) return nullptr;
  return image.MakeBitmap(nullptr);
}

HBITMAP CreateMaskFromCorner(HBITMAP hBitmap) {
  if (!hBitmap) return nullptr;
  BITMAP bm{};
  if (!GetObjectW(hBitmap, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return nullptr;
  HDC hdc = CreateCompatibleDC(nullptr);
  if (!hdc) {
    DeleteObject(hBitmap);
    return nullptr;
  }
  // The pixels bottom-up in 32 bits: the first one read is the bottom-left.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = bm.bmWidth;
  bi.bmiHeader.biHeight = bm.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> pixels(static_cast<size_t>(bm.bmWidth) * static_cast<size_t>(bm.bmHeight));
  if (!GetDIBits(hdc, hBitmap, 0, static_cast<UINT>(bm.bmHeight), pixels.data(), &bi, DIB_RGB_COLORS)) {
    DeleteDC(hdc);
    DeleteObject(hBitmap);
    return nullptr;
  }
  const DWORD first = pixels[0];
  const COLORREF key = RGB((first >> 16) & 0xFF, (first >> 8) & 0xFF, first & 0xFF);
  HBITMAP hMask = CreateBitmapMask(hdc, hBitmap, key, false);
  DeleteDC(hdc);
  return hMask;
}

}  // namespace zv::ui
