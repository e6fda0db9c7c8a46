// The sheet skin: the background pictures of the subclassed property sheet,
// the owner-drawn tabs of the vertical strip and the strip's tooltip with
// the description of the main tab under the pointer.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/printer_data.h"
#include "platform/commctrl_common.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/commctrl_tab.h"
#include "platform/commctrl_tooltip.h"
#include "platform/prsht.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/uxtheme.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_metrics.h"
#include "platform/ximage.h"
#include "ui/ui_manager.h"

namespace zv::ui {

namespace {

constexpr COLORREF kSelectedFill = RGB(10, 155, 205);
constexpr COLORREF kSeparator = RGB(255, 255, 255);
constexpr COLORREF kSelectedText = RGB(255, 255, 255);
constexpr COLORREF kText = RGB(40, 40, 40);
constexpr COLORREF kTipBack = RGB(190, 230, 253);
constexpr COLORREF kTipText = RGB(55, 50, 17);
constexpr UINT kTabDescriptionBase = 54000;
constexpr UINT kTabTextChars = 260;
constexpr DWORD kTipStyle = 0x80000001u;  // popup, always tip
constexpr DWORD kTipExStyle = 0x8;        // topmost
constexpr DWORD kTipExStyleRtl = 0x401008;
constexpr UINT kTipFlags = TTF_SUBCLASS | TTF_CENTERTIP;
constexpr UINT kRtlSingleLine = 0x20022;   // right-to-left reading, single line, right
constexpr UINT kRtlCentredLine = 0x20026;  // the same, centred vertically

// The UI manager of a subclassed window: its user data, else the most
// recently made one (kept there for the next message).
CUIManager* Bound(HWND hWnd) {
  auto* pUI = reinterpret_cast<CUIManager*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (!pUI) {
    pUI = CUIManager::LastConstructed();
    if (pUI) SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pUI));
  }
  return pUI;
}

LRESULT PassOn(WNDPROC pfn, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return pfn ? CallWindowProcW(pfn, hWnd, uMsg, wParam, lParam) : DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// A "PNGS" picture of a module; invalid when it is missing or bad.
bool LoadPicture(HMODULE hModule, WORD wId, CxImage* pImage) {
  if (!hModule) return false;
  HRSRC hRes = FindResourceW(hModule, MAKEINTRESOURCEW(wId), u"PNGS");
  return hRes && pImage->LoadResource(hRes, CXIMAGE_FORMAT_PNG, hModule) && pImage->IsValid();
}

// The imaging kit draws into memory DCs: a picture meant for another DC is
// drawn over a copy of the area and copied back. bOpaque stretches without
// alpha; otherwise the picture is blended over what is there, inside
// pClip (target coordinates).
void DrawPicture(const CxImage& image, HDC hdc, int x, int y, int cx, int cy, bool bOpaque,
                 const RECT* pClip = nullptr) {
  if (cx <= 0 || cy <= 0) return;
  HDC hMem = CreateCompatibleDC(hdc);
  HBITMAP hBitmap = hMem ? CreateCompatibleBitmap(hdc, cx, cy) : nullptr;
  if (!hBitmap) {
    if (hMem) DeleteDC(hMem);
    return;
  }
  HGDIOBJ hOld = SelectObject(hMem, hBitmap);
  BitBlt(hMem, 0, 0, cx, cy, hdc, x, y, SRCCOPY);
  if (bOpaque) {
    image.Draw2(hMem, 0, 0, cx, cy);
  } else {
    RECT clip{0, 0, cx, cy};
    if (pClip) clip = RECT{pClip->left - x, pClip->top - y, pClip->right - x, pClip->bottom - y};
    image.Draw(hMem, 0, 0, cx, cy, &clip);
  }
  int w = cx, h = cy;
  int dx = x, dy = y, sx = 0, sy = 0;
  if (pClip && !bOpaque) {
    // Only the clipped part goes back.
    const int l = std::max<int>(x, pClip->left), t = std::max<int>(y, pClip->top);
    const int r = std::min<int>(x + cx, pClip->right), b = std::min<int>(y + cy, pClip->bottom);
    w = r - l, h = b - t, dx = l, dy = t, sx = l - x, sy = t - y;
  }
  if (w > 0 && h > 0) BitBlt(hdc, dx, dy, w, h, hMem, sx, sy, SRCCOPY);
  SelectObject(hMem, hOld);
  DeleteObject(hBitmap);
  DeleteDC(hMem);
}

void FillRow(HDC hdc, int left, int y, int right, COLORREF colour) {
  if (right <= left) return;
  HBRUSH hBrush = CreateSolidBrush(colour);
  const RECT row{left, y, right, y + 1};
  FillRect(hdc, &row, hBrush);
  DeleteObject(hBrush);
}

bool EqualNoCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  auto fold = [](char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

}  // namespace

LRESULT SheetSubclassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CUIManager* pUI = Bound(hWnd);
  switch (uMsg) {
    case WM_PAINT: {
      // The sheet's own painting (its erase included) goes first, so the
      // pictures lie over it.
      const LRESULT lr = PassOn(SavedSheetProc(), hWnd, uMsg, wParam, lParam);
      if (pUI) pUI->PaintSheetBackground(hWnd);
      return lr;
    }
    case WM_SHOWWINDOW:
      if (HWND hTab = PropSheet_GetTabControl(hWnd)) SetFocus(hTab);
      break;
    case WM_DRAWITEM:
      if (pUI) pUI->DrawTabItem(hWnd, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      break;
    case WM_CTLCOLORSTATIC:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    default: break;
  }
  return PassOn(SavedSheetProc(), hWnd, uMsg, wParam, lParam);
}

LRESULT TabStripSubclassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CUIManager* pUI = Bound(hWnd);
  switch (uMsg) {
    case WM_ERASEBKGND:
      if (pUI) {
        HDC hdc = reinterpret_cast<HDC>(wParam);
        pUI->EraseStrip(hWnd, hdc);
        SetBkMode(hdc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
      }
      break;
    case WM_MOUSEMOVE:
      if (pUI) pUI->UpdateTabToolTip(lParam);
      break;
    default: break;
  }
  return PassOn(SavedTabStripProc(), hWnd, uMsg, wParam, lParam);
}

bool CUIManager::IsRightToLeftLanguage() {
  if (!m_pPrinterData) return false;
  const BYTE b = LOBYTE(m_pPrinterData->GetLanguageId());
  return b == 1 || b == 13 || b == 41;
}

RECT CUIManager::MainTabRect(DWORD dwTabId) const {
  if (dwTabId < kFirstMainTabId || dwTabId > kLastMainTabId) return RECT{};
  return m_tabRects[dwTabId - kFirstMainTabId];
}

void CUIManager::EraseStrip(HWND hTab, HDC hdc) {
  if (!m_hBackgroundDC || !hdc) return;
  RECT rc{};
  GetClientRect(hTab, &rc);
  BitBlt(hdc, 0, 0, rc.right - rc.left, rc.bottom - rc.top, m_hBackgroundDC, 0, 0, SRCCOPY);
}

void CUIManager::PaintSheetBackground(HWND hSheet) {
  if (!m_bBackgroundPending) return;
  m_bBackgroundPending = false;
  CxImage background;
  CxImage panel;
  if (!LoadPicture(m_hInstance, kSheetBackgroundPictureId, &background) ||
      !LoadPicture(m_hInstance, kStripPanelPictureId, &panel)) {
    DebugPrint("CUIManager::PaintSheetBackground(): no sheet pictures\n");
    return;
  }
  HWND hTab = PropSheet_GetTabControl(hSheet);
  HWND hOk = GetDlgItem(hSheet, IDOK);
  RECT rcSheet{}, rcTab{}, rcOk{};
  GetWindowRect(hSheet, &rcSheet);
  if (hTab) GetWindowRect(hTab, &rcTab);
  if (hOk) GetWindowRect(hOk, &rcOk);
  const int cxSheet = rcSheet.right - rcSheet.left;
  const int cyStrip = rcTab.bottom - rcSheet.top;
  const int height = cyStrip - (rcOk.bottom - rcOk.top) - 7;
  HDC hdc = GetDC(hSheet);
  if (!hdc) return;
  DrawPicture(background, hdc, 0, 0, cxSheet, height, true);
  const int width = StripPanelWidth(EffectiveUILanguage(), GetDpiClass());
  DrawPicture(panel, hdc, 7, 7, width, height - 7, true);
  if (m_hBackgroundDC) {
    SelectObject(m_hBackgroundDC, m_hBackgroundOld);
    DeleteDC(m_hBackgroundDC);
    m_hBackgroundDC = nullptr;
  }
  if (m_hBackgroundBitmap) DeleteObject(m_hBackgroundBitmap);
  m_hBackgroundBitmap = nullptr;
  m_hBackgroundDC = CreateCompatibleDC(hdc);
  if (m_hBackgroundDC && cxSheet > 0 && cyStrip > 0) {
    m_hBackgroundBitmap = CreateCompatibleBitmap(hdc, cxSheet, cyStrip);
    m_hBackgroundOld = SelectObject(m_hBackgroundDC, m_hBackgroundBitmap);
    const int d = (cxSheet - (rcTab.right - rcTab.left)) / 4;
    BitBlt(m_hBackgroundDC, 0, 0, rcTab.right - rcTab.left, rcTab.bottom - rcTab.top, hdc, d, d, SRCCOPY);
  }
  ReleaseDC(hSheet, hdc);
}

bool CUIManager::DrawTabItem(HWND hSheet, const DRAWITEMSTRUCT* pItem) {
  if (!pItem || pItem->itemID == static_cast<UINT>(-1)) return false;
  HWND hTab = PropSheet_GetTabControl(hSheet);
  if (pItem->CtlType != ODT_TAB || pItem->hwndItem != hTab) return true;
  if (pItem->itemAction == ODA_FOCUS && !(pItem->itemState & ODS_FOCUS)) {
    InvalidateRect(hSheet, nullptr, TRUE);
    UpdateWindow(hSheet);
    return true;
  }
  if (!(pItem->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return true;
  HDC hdc = pItem->hDC;
  RECT rc = pItem->rcItem;
  const bool bSelected = (pItem->itemState & ODS_SELECTED) != 0;
  const int cyItem = rc.bottom - rc.top;
  if (bSelected) {
    for (int row = 0; row <= cyItem - 3; ++row)
      FillRow(hdc, 0, rc.top + row, rc.right - 2, row <= cyItem - 4 ? kSelectedFill : kSeparator);
  } else {
    rc.left = 0;
    rc.right += 2;
    FillRow(hdc, rc.left, rc.bottom + 1, rc.right, kSeparator);
  }

  char16_t szText[kTabTextChars + 1] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT | TCIF_IMAGE;
  item.pszText = szText;
  item.cchTextMax = kTabTextChars;
  if (!SendMessageW(hTab, TCM_GETITEMW, pItem->itemID, reinterpret_cast<LPARAM>(&item))) return true;
  szText[kTabTextChars] = 0;
  std::u16string text = item.pszText ? std::u16string(item.pszText) : std::u16string();
  if (text.empty()) text = u"No text";

  const PageRecord* pPage = nullptr;
  for (const PageRecord& page : m_pages) {
    WCHAR szTitle[kTabTextChars] = {};
    if (!m_pPrinterData || m_pPrinterData->GetString(page.dwTabId, szTitle, kTabTextChars, nullptr, false) == -1)
      return false;
    szTitle[kTabTextChars - 1] = 0;
    if (EqualNoCase(szTitle, text)) {
      pPage = &page;
      break;
    }
  }

  const DWORD dwBase = pPage ? pPage->dwPrivateDataId : 0;
  int cxIcon = 0;
  HMODULE hResources = m_pPrinterData ? m_pPrinterData->GetResourceModule() : nullptr;
  if (dwBase && hResources) {
    CxImage icon;
    const WORD wId = static_cast<WORD>(dwBase + (bSelected ? 200 : 100));
    if (LoadPicture(hResources, wId, &icon)) {
      cxIcon = static_cast<int>(icon.GetWidth());
      const int cyIcon = static_cast<int>(icon.GetHeight());
      DrawPicture(icon, hdc, rc.left + 7, rc.top + (cyItem - cyIcon) / 2 + 1, cxIcon, cyIcon, false, &rc);
    }
  }

  RECT rcText = rc;
  rcText.left += cxIcon + 14;
  rcText.right -= 2;
  rcText.bottom -= 2;

  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  LOGFONTW lf{};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) lf = metrics.lfMenuFont;
  if (!m_szWideFace[0]) ChooseUIFont();
  std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
  std::char_traits<char16_t>::copy(lf.lfFaceName, m_szWideFace,
                                   std::min<size_t>(std::char_traits<char16_t>::length(m_szWideFace), 31));
  lf.lfCharSet = static_cast<BYTE>(m_nFontCharset);
  lf.lfWeight = 500;
  lf.lfHeight = -MulDiv(m_nFontPoints + 1, GetDeviceCaps(hdc, LOGPIXELSY), 72);
  HFONT hFont = CreateFontIndirectW(&lf);
  HGDIOBJ hOldFont = hFont ? SelectObject(hdc, hFont) : nullptr;
  SetTextColor(hdc, bSelected ? kSelectedText : kText);
  SetBkMode(hdc, TRANSPARENT);

  SIZE extent{0, 0};
  GetTextExtentPoint32W(hdc, text.c_str(), static_cast<int>(text.size()), &extent);
  const int cyFont = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
  UINT uFormat = DT_SINGLELINE;
  int cyBlock = cyFont;
  if (extent.cx > rcText.right - rcText.left) {
    uFormat = DT_WORDBREAK;
    cyBlock = 2 * cyFont + 5;
  }
  rcText.top = std::max<LONG>(rc.top, rc.top + (cyItem - cyBlock) / 2);
  if (IsRightToLeftLanguage()) uFormat = dwBase ? kRtlSingleLine : kRtlCentredLine;
  DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &rcText, uFormat);
  if (hOldFont) SelectObject(hdc, hOldFont);
  if (hFont) DeleteObject(hFont);

  // The focus rectangle first, then the item (and two rows above and below)
  // is kept out of whatever the strip paints on this DC afterwards.
  if ((pItem->itemState & ODS_FOCUS) && !DrawFocusRect(hdc, &rc))
    DebugPrint("CUIManager::DrawTabItem(): no focus rectangle\n");
  if (ExcludeClipRect(hdc, rc.left, rc.top - 2, rc.right, rc.bottom + 2) == ERROR)
    DebugPrint("CUIManager::DrawTabItem(): the item stays in the clipping\n");
  if (pPage && pPage->dwTabId >= kFirstMainTabId && pPage->dwTabId <= kLastMainTabId)
    m_tabRects[pPage->dwTabId - kFirstMainTabId] = rc;
  return true;
}

void CUIManager::UpdateTabToolTip(LPARAM lParam) {
  const UINT y = HIWORD(lParam);
  int nFound = -1;
  for (int i = 0; i < kMainTabCount; ++i) {
    const RECT& r = m_tabRects[i];
    if (r.right <= r.left || r.bottom <= r.top) continue;  // never drawn
    if (static_cast<LONG>(y) <= r.bottom) {
      nFound = i;
      break;
    }
  }
  if (nFound < 0 || !m_pPrinterData) return;
  const RECT& rcTab = m_tabRects[nFound];
  WCHAR szDescription[kTabTextChars] = {};
  m_pPrinterData->GetString(kFirstMainTabId + static_cast<UINT>(nFound) + kTabDescriptionBase, szDescription,
                            kTabTextChars, nullptr, false);
  szDescription[kTabTextChars - 1] = 0;
  HWND hTab = PropSheet_GetTabControl(m_hSheet);
  if (!hTab) return;
  if (!m_hTooltip) {
    m_hTooltip = CreateWindowExW(IsRightToLeftLanguage() ? kTipExStyleRtl : kTipExStyle, TOOLTIPS_CLASSW, nullptr,
                                 kTipStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hTab, nullptr,
                                 m_hInstance, nullptr);
    if (!m_hTooltip) return;
    SendMessageW(m_hTooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 7000);
    if (IsAppThemed()) SetWindowTheme(m_hTooltip, u" ", u" ");
    SendMessageW(m_hTooltip, TTM_SETTIPBKCOLOR, kTipBack, 0);
    SendMessageW(m_hTooltip, TTM_SETTIPTEXTCOLOR, kTipText, 0);
    RECT margin{5, 5, 5, 5};
    SendMessageW(m_hTooltip, TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&margin));
    SendMessageW(m_hTooltip, TTM_SETMAXTIPWIDTH, 0, rcTab.right - rcTab.left);
  }
  char16_t szShown[400] = {};  // 800 bytes
  TOOLINFOW shown{};
  shown.cbSize = sizeof shown;
  shown.hwnd = hTab;
  shown.uId = reinterpret_cast<UINT_PTR>(hTab);
  shown.lpszText = szShown;
  const bool bExists = SendMessageW(m_hTooltip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&shown)) != 0;
  szShown[399] = 0;
  const std::u16string description(szDescription);
  if (bExists && description == szShown) return;
  std::memset(m_szTipText, 0, sizeof m_szTipText);
  description.copy(m_szTipText, std::min<size_t>(description.size(), 259));
  m_toolInfo = TOOLINFOW{};
  m_toolInfo.cbSize = sizeof m_toolInfo;
  m_toolInfo.uFlags = kTipFlags;
  m_toolInfo.hwnd = hTab;
  m_toolInfo.uId = reinterpret_cast<UINT_PTR>(hTab);
  m_toolInfo.rect = rcTab;
  m_toolInfo.hinst = m_hInstance;
  m_toolInfo.lpszText = m_szTipText;
  if (bExists) {
    SendMessageW(m_hTooltip, TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&m_toolInfo));
    SendMessageW(m_hTooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&m_toolInfo));
  } else {
    SendMessageW(m_hTooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&m_toolInfo));
  }
}

}  // namespace zv::ui
