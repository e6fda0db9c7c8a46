#include "framework/ui/dialog_helpers.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <cstring>
#include <string>

#include "dialog_strings.h"
#include "framework/debug.h"
#include "framework/ui/ui_language.h"
#include "platform/commctrl.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/memory.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_images.h"

namespace zv::ui {
namespace {

template <size_t N>
void SetFace(WCHAR (&dst)[N], const char16_t* src) {
  size_t i = 0;
  for (; src[i] && i + 1 < N; ++i) dst[i] = src[i];
  dst[i] = 0;
}

HFONT MakeHelperFont(HWND, const void* pContext) {
  return CreateFontFromDesc(*static_cast<const DialogFontDesc*>(pContext));
}

}  // namespace

void GetDialogFont(WORD wLanguage, bool bVista, DialogFontDesc* pDesc) {
  if (!pDesc) return;
  pDesc->nPoints = 8;
  pDesc->bCharset = 1;
  SetFace(pDesc->szFirstFace, u"Sans Serif");
  if (bVista && IsVistaLayoutLanguage(wLanguage)) {
    SetFace(pDesc->szFirstFace, u"Segoe UI");
    SetFace(pDesc->szSecondFace, u"Segoe UI");
  } else {
    SetFace(pDesc->szSecondFace, u"Microsoft Sans Serif");
  }
  const char16_t* pszFarEast = nullptr;
  switch (wLanguage & 0xFF) {
    case 1:
    case 41:
      pDesc->nPoints = 9;
      pDesc->bCharset = 178;
      break;
    case 2:
    case 25:
      pDesc->bCharset = 204;
      break;
    case 8:
      pDesc->nPoints = 9;
      pDesc->bCharset = 161;
      break;
    case 13:
      pDesc->nPoints = 9;
      pDesc->bCharset = 177;
      break;
    case 30:
      pDesc->nPoints = 9;
      pDesc->bCharset = 222;
      break;
    case 17:
      pDesc->nPoints = 9;
      pDesc->bCharset = 128;
      pszFarEast = u"Ms UI Gothic";
      break;
    case 18:
      pDesc->nPoints = 9;
      pDesc->bCharset = 129;
      pszFarEast = u"Gulim";
      break;
    case 192:
      pDesc->nPoints = 9;
      pDesc->bCharset = 134;
      pszFarEast = u"Simsun";
      break;
    case 193:
      pDesc->nPoints = 9;
      pDesc->bCharset = 136;
      pszFarEast = u"PMingliu";
      break;
    default:
      break;
  }
  if (pszFarEast) {
    SetFace(pDesc->szFirstFace, pszFarEast);
    SetFace(pDesc->szSecondFace, pszFarEast);
  }
}

HFONT CreateFontFromDesc(const DialogFontDesc& desc) {
  HDC hdc = GetDC(nullptr);
  const INT nDpiY = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
  if (hdc) ReleaseDC(nullptr, hdc);
  return CreateFontW(-MulDiv(desc.nPoints, nDpiY, 72), 0, 0, 0, 400, FALSE, FALSE, FALSE, desc.bCharset, OUT_TT_PRECIS,
                     CLIP_EMBEDDED, PROOF_QUALITY, 0, desc.szSecondFace);
}

bool IsComCtl6OrLater() {
  HMODULE h = LoadLibraryW(u"comctl32.dll");
  if (!h) return false;
  bool bResult = false;
  if (auto pfn = reinterpret_cast<DLLGETVERSIONPROC>(GetProcAddress(h, "DllGetVersion"))) {
    DLLVERSIONINFO info{};
    info.cbSize = sizeof(info);
    bResult = pfn(&info) >= 0 && info.dwMajorVersion > 5;
  }
  FreeLibrary(h);
  return bResult;
}

void LoadDlgStrings(HWND hDlg, CApiPrinterData* pPrinterData, const DlgControlString* pControls, INT nControls,
                    const DlgCaptionString* pCaptions, INT nCaptions, const HelperStringsFont& font) {
  DialogFontDesc desc{};
  GetDialogFont(font.wLanguage, font.bVista, &desc);
  HFONT hGiven = font.hFont;
  detail::DlgStringsPlan plan;
  plan.pPrinterData = pPrinterData;
  plan.bLog = false;
  plan.bSetCaption = false;
  plan.bFontForControls = !font.bRightToLeft;
  if (hGiven) {
    plan.phFont = &hGiven;
  } else if (font.phFont) {
    plan.phFont = font.phFont;
    plan.pfnMakeFont = &MakeHelperFont;
    plan.pFontContext = &desc;
  }
  detail::ApplyDlgStrings(hDlg, pControls, nControls, pCaptions, nCaptions, plan);
}

LPWSTR CopyString(LPWSTR pszDst, size_t cchDst, LPCSTR pszSrc, UINT uCodePage, bool bForce) {
  if (!WidenText(pszDst, std::min<size_t>(cchDst, kDlgTextChars), pszSrc, uCodePage, bForce || uCodePage != 0)) {
    DebugPrint("BaseDlg::CopyString(): Error - Could not convert the string!\n");
  }
  return pszDst;
}

LPSTR CopyString(LPSTR pszDst, size_t cbDst, LPCWSTR pszSrc, UINT uCodePage, bool bForce) {
  if (!NarrowText(pszDst, cbDst, pszSrc, uCodePage, bForce || uCodePage != 0)) {
    DebugPrint("BaseDlg::CopyString(): Error - Could not convert the string!\n");
  }
  return pszDst;
}

LPSTR StrCopyA(LPSTR pszDst, size_t cbDst, LPCSTR pszSrc) {
  if (!pszDst || cbDst == 0) return nullptr;
  const size_t n = pszSrc ? strnlen(pszSrc, cbDst - 1) : 0;
  if (n) std::memcpy(pszDst, pszSrc, n);
  pszDst[n] = '\0';
  return pszDst;
}

LPWSTR StrCopyW(LPWSTR pszDst, size_t cchDst, LPCWSTR pszSrc) {
  if (!pszDst || cchDst == 0) return nullptr;
  size_t n = 0;
  if (pszSrc) {
    while (n + 1 < cchDst && pszSrc[n]) ++n;
    std::copy(pszSrc, pszSrc + n, pszDst);
  }
  pszDst[n] = 0;
  return pszDst;
}

bool AllocGlobalBlock(void** ppBlock, HGLOBAL* phBlock, SIZE_T cb) {
  if (ppBlock) *ppBlock = nullptr;
  if (phBlock) *phBlock = nullptr;
  if (!ppBlock || !phBlock || cb == 0) return false;
  HGLOBAL h = GlobalAlloc(GHND, cb);
  if (!h) return false;
  void* p = GlobalLock(h);
  if (!p) {
    GlobalFree(h);
    return false;
  }
  *ppBlock = p;
  *phBlock = h;
  return true;
}

void FreeGlobalBlock(HGLOBAL hBlock) {
  if (!hBlock) return;
  GlobalUnlock(hBlock);
  GlobalFree(hBlock);
}

void OnListViewGetDispInfo(HWND, NMLVDISPINFOW* pInfo) {
  if (!pInfo || !(pInfo->item.mask & LVIF_TEXT) || !pInfo->item.pszText || pInfo->item.cchTextMax <= 0) return;
  LPCWSTR pszText = nullptr;
  const auto* pTexts = reinterpret_cast<const ListViewItemTexts*>(pInfo->item.lParam);
  const int i = pInfo->item.iSubItem;
  if (pTexts && pTexts->ppTexts && i >= 0 && i < pTexts->nCount) pszText = pTexts->ppTexts[i];
  StrCopyW(pInfo->item.pszText, static_cast<size_t>(pInfo->item.cchTextMax), pszText);
}

bool SameWindowBitmap(HBITMAP hBitmap, bool bWindow, HDC hdc, INT w, INT h) {
  if (!hBitmap || !bWindow || !WindowFromDC(hdc)) return false;
  BITMAP bm{};
  if (GetObjectW(hBitmap, sizeof(bm), &bm) != sizeof(bm)) return false;
  return bm.bmWidth == w && bm.bmHeight == h && bm.bmBitsPixel == 32 && bm.bmPlanes == 1;
}

bool IsValidHostName(LPCSTR pszName) {
  if (!pszName) return false;
  size_t n = 0;
  for (; pszName[n]; ++n) {
    if (n >= 15) return false;
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(pszName[n])));
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
  }
  return true;
}

DWORD ReadFileLine(HANDLE hFile, LPSTR pszBuffer, DWORD cbBuffer) {
  if (!hFile || hFile == INVALID_HANDLE_VALUE || !pszBuffer || cbBuffer == 0) return 0;
  pszBuffer[0] = '\0';
  DWORD n = 0;
  for (;;) {
    // Room for this byte and the terminator.
    if (n + 1 >= cbBuffer) {
      pszBuffer[0] = '\0';
      return 0;
    }
    char c = 0;
    DWORD got = 0;
    if (!ReadFile(hFile, &c, 1, &got, nullptr) || got != 1) {
      pszBuffer[0] = '\0';
      return 0;
    }
    pszBuffer[n++] = c;
    if (n >= 2 && pszBuffer[n - 2] == '\r' && c == '\n') {
      pszBuffer[n] = '\0';
      return n;
    }
  }
}

bool ReadHKLMValueA(LPCSTR pszSubKey, LPCSTR pszValue, BYTE* pBuffer, DWORD* pcbBuffer) {
  if (!pszSubKey || !pcbBuffer) return false;
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, pszSubKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  DWORD dwType = 0;
  const LONG rc = RegQueryValueExA(hKey, pszValue, nullptr, &dwType, pBuffer, pcbBuffer);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

const char* GetRX3DDllPattern() {
  BYTE buffer[8] = {};
  DWORD cb = sizeof(buffer);
  DWORD dw = 0;
  if (ReadHKLMValueA("SOFTWARE\\Morvade Quel\\Shared Files", "RX3D_DLL", buffer, &cb) && cb == 4)
    std::memcpy(&dw, buffer, 4);
  return dw == 1 ? "VQ3D60_%s.dll" : "VQ3M60_%s.dll";
}

bool WriteHKLMValueA(LPCSTR pszSubKey, LPCSTR pszValue, DWORD dwType, const BYTE* pData, DWORD cbData) {
  if (!pszSubKey) return false;
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, pszSubKey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS &&
      RegCreateKeyExA(HKEY_LOCAL_MACHINE, pszSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &hKey, nullptr) != ERROR_SUCCESS)
    return false;
  const LONG rc = RegSetValueExA(hKey, pszValue, 0, dwType, pData, cbData);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

bool DeleteHKLMValueA(LPCSTR pszSubKey, LPCSTR pszValue) {
  if (!pszSubKey) return false;
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, pszSubKey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS) return false;
  const LONG rc = RegDeleteValueA(hKey, pszValue);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

bool IsNotExplorerProcess() {
  WCHAR szPath[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, szPath, MAX_PATH);
  std::u16string path(szPath, std::min<DWORD>(n, MAX_PATH));
  for (auto& c : path) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return path.find(u"explorer.exe") == std::u16string::npos;
}

HBITMAP CreateBitmapMask(HDC hdc, HBITMAP hBitmap, COLORREF crKey, bool bCopy) {
  if (!hBitmap) return nullptr;
  BITMAP bm{};
  if (GetObjectW(hBitmap, sizeof(bm), &bm) != static_cast<int>(sizeof(bm)) || bm.bmWidth <= 0 || bm.bmHeight <= 0) {
    return nullptr;
  }
  HBITMAP hMask = CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr);
  if (!hMask) return nullptr;
  HDC hSrc = CreateCompatibleDC(hdc);
  HDC hDst = CreateCompatibleDC(hdc);
  if (!hSrc || !hDst) {
    if (hSrc) DeleteDC(hSrc);
    if (hDst) DeleteDC(hDst);
    DeleteObject(hMask);
    return nullptr;
  }
  HGDIOBJ hOldSrc = SelectObject(hSrc, hBitmap);
  HGDIOBJ hOldDst = SelectObject(hDst, hMask);
  // Colour to monochrome: the background colour becomes 1 (white).
  const COLORREF crOldBk = SetBkColor(hSrc, crKey);
  BitBlt(hDst, 0, 0, bm.bmWidth, bm.bmHeight, hSrc, 0, 0, SRCCOPY);
  SetBkColor(hSrc, crOldBk);
  if (bCopy) {
    // The mask over the bitmap: key pixels in the key colour, the rest black.
    const COLORREF crOldText = SetTextColor(hSrc, RGB(0, 0, 0));
    SetBkColor(hSrc, crKey);
    BitBlt(hSrc, 0, 0, bm.bmWidth, bm.bmHeight, hDst, 0, 0, SRCCOPY);
    SetTextColor(hSrc, crOldText);
    SetBkColor(hSrc, crOldBk);
  } else {
    // Key pixels black: XOR with the key colour where the mask is 1.
    const COLORREF crOldText = SetTextColor(hSrc, RGB(0, 0, 0));
    SetBkColor(hSrc, crKey);
    BitBlt(hSrc, 0, 0, bm.bmWidth, bm.bmHeight, hDst, 0, 0, SRCINVERT);
    SetTextColor(hSrc, crOldText);
    SetBkColor(hSrc, crOldBk);
  }
  SelectObject(hSrc, hOldSrc);
  SelectObject(hDst, hOldDst);
  DeleteDC(hSrc);
  DeleteDC(hDst);
  return hMask;
}

bool DrawTransparentBitmap(HWND hDlg, HDC hdc, const TransparentPlacement& placement, DWORD dwRop) {
  if (!hdc || placement.size.cx <= 0 || placement.size.cy <= 0) return false;
  HINSTANCE hInstance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hDlg, GWLP_HINSTANCE));
  auto hSrc = static_cast<HBITMAP>(
      LoadImageW(hInstance, MAKEINTRESOURCEW(placement.uBitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!hSrc) return false;
  bool bDrawn = false;
  BITMAP bm{};
  GetObjectW(hSrc, sizeof(bm), &bm);
  HDC hMem = CreateCompatibleDC(hdc);
  HDC hStretch = CreateCompatibleDC(hdc);
  HBITMAP hSized = CreateCompatibleBitmap(hdc, placement.size.cx, placement.size.cy);
  if (hMem && hStretch && hSized && bm.bmWidth > 0 && bm.bmHeight > 0) {
    HGDIOBJ hOldMem = SelectObject(hMem, hSrc);
    HGDIOBJ hOldStretch = SelectObject(hStretch, hSized);
    StretchBlt(hStretch, 0, 0, placement.size.cx, placement.size.cy, hMem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    const COLORREF crKey = GetPixel(hStretch, 0, 0);
    SelectObject(hStretch, hOldStretch);
    HBITMAP hMask = CreateBitmapMask(hdc, hSized, crKey, false);
    if (hMask) {
      if (placement.bRoundBackground) {
        HBRUSH hBrush = CreateSolidBrush(kRoundBackgroundFill);
        HPEN hPen = CreatePen(PS_SOLID, 1, kRoundBackgroundPen);
        HGDIOBJ hOldBrush = SelectObject(hdc, hBrush);
        HGDIOBJ hOldPen = SelectObject(hdc, hPen);
        RoundRect(hdc, placement.rcItem.left, placement.rcItem.top, placement.rcItem.right, placement.rcItem.bottom, 5,
                  5);
        SelectObject(hdc, hOldBrush);
        SelectObject(hdc, hOldPen);
        DeleteObject(hBrush);
        DeleteObject(hPen);
      }
      const int x = placement.rcItem.left + placement.ptOffset.x;
      const int y = placement.rcItem.top + placement.ptOffset.y;
      HGDIOBJ hOldMask = SelectObject(hMem, hMask);
      // Where the mask is 1 the background stays; then the picture (its key
      // pixels now black) is added.
      const COLORREF crOldText = SetTextColor(hdc, RGB(0, 0, 0));
      const COLORREF crOldBk = SetBkColor(hdc, RGB(255, 255, 255));
      BitBlt(hdc, x, y, placement.size.cx, placement.size.cy, hMem, 0, 0, SRCAND);
      SelectObject(hMem, hSized);
      bDrawn = BitBlt(hdc, x, y, placement.size.cx, placement.size.cy, hMem, 0, 0, dwRop ? dwRop : SRCPAINT) != FALSE;
      SetTextColor(hdc, crOldText);
      SetBkColor(hdc, crOldBk);
      SelectObject(hMem, hOldMask);
      DeleteObject(hMask);
    }
    SelectObject(hMem, hOldMem);
  }
  if (hSized) DeleteObject(hSized);
  if (hStretch) DeleteDC(hStretch);
  if (hMem) DeleteDC(hMem);
  DeleteObject(hSrc);
  return bDrawn;
}

bool DrawDlgItemBitmap(HWND hDlg, HDC hdc, UINT uBitmapId, INT nCtrlId, bool bRoundBackground, bool bCap) {
  void* pBlock = nullptr;
  HGLOBAL hBlock = nullptr;
  if (!AllocGlobalBlock(&pBlock, &hBlock, 96)) return false;
  static_assert(sizeof(TransparentPlacement) <= 96, "the work record fits its block");
  auto* pPlacement = new (pBlock) TransparentPlacement{};
  bool bDrawn = false;
  if (GetDlgItemClientRect(hDlg, nCtrlId, &pPlacement->rcItem)) {
    HINSTANCE hInstance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hDlg, GWLP_HINSTANCE));
    if (auto hBmp = static_cast<HBITMAP>(LoadImageW(hInstance, MAKEINTRESOURCEW(uBitmapId), IMAGE_BITMAP, 0, 0, 0))) {
      BITMAP bm{};
      GetObjectW(hBmp, sizeof(bm), &bm);
      DeleteObject(hBmp);
      const LONG cw = pPlacement->rcItem.right - pPlacement->rcItem.left;
      const LONG ch = pPlacement->rcItem.bottom - pPlacement->rcItem.top;
      pPlacement->uBitmapId = uBitmapId;
      pPlacement->bRoundBackground = bRoundBackground;
      pPlacement->size = SIZE{std::min<LONG>(bm.bmWidth, std::max<LONG>(cw - 2, 0)),
                              std::min<LONG>(bm.bmHeight, std::max<LONG>(ch - 2, 0))};
      LONG dx = std::max<LONG>(1, (cw - pPlacement->size.cx) / 2);
      LONG dy = std::max<LONG>(1, (ch - pPlacement->size.cy) / 2);
      if (bCap) dy = std::min<LONG>(dy, 7);
      pPlacement->ptOffset = POINT{dx, dy};
      bDrawn = DrawTransparentBitmap(hDlg, hdc, *pPlacement, SRCPAINT);
    }
  }
  FreeGlobalBlock(hBlock);
  return bDrawn;
}

}  // namespace zv::ui
