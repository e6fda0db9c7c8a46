// The page builder: what a property page gets when its dialog is made. The
// first main tab turns the sheet's tab control into the vertical strip and
// subclasses the sheet and the strip; every page gets its overlay window,
// the navigator of its sub-pages and its control sets; the first page makes
// the page font and the About control; the universal driver's caption names
// the selected model.
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/commctrl_tab.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/locale.h"
#include "platform/prsht.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/uxtheme.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_images.h"
#include "ui/page_template.h"
#include "ui/ui_manager.h"

namespace zv::ui {

namespace {

constexpr ModelHeaderFlag kAboutAsButton = model_header::kOemModel;  // an About button, no picture
constexpr DWORD kVerticalStripStyle = 0x3480;     // vertical, fixed width, focus on button down, owner-drawn
constexpr DWORD kOverlayStyle = 0x50010000;       // child, visible, tab stop
constexpr DWORD kOverlayExStyle = 0x10000;        // control parent
constexpr DWORD kPictureStyle = 0x5000010E;       // child, visible, notify, bitmap
constexpr DWORD kButtonStyle = 0x50010000;
constexpr UINT kFrameChangedFlags = 0x27;          // no size, no move, no z-order, frame changed
constexpr char kUniversalCancelValue[] = "UniversalDriverCancel";
constexpr char kUniversalModelNameValue[] = "UniversalModelName";
constexpr UINT kStringAbout = 19;
constexpr UINT kStringRomanianCaption = 8440;
constexpr size_t kCaptionChars = 260;

// The replaced procedures of the sheet and the strip, one slot each for the
// process (every sheet of the process shares them).
WNDPROC g_pfnSheetProc = nullptr;
WNDPROC g_pfnTabStripProc = nullptr;

bool IsMainTab(DWORD dwTabId) { return dwTabId >= kFirstMainTabId && dwTabId <= kLastMainTabId; }

RECT ChildRect(HWND hParent, HWND hChild) {
  RECT r{};
  // A missing child gives an all-zero rectangle, which the position arithmetic of the page builder
  // can work with.
  if (!hChild) return r;
  GetWindowRect(hChild, &r);
  // The two corners are mapped together from screen to the parent's client coordinates.
  MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::u16string Widen(const char* psz) {
  std::u16string out;
  if (!psz) return out;
  // Each byte becomes one unit without a code page. The cast through unsigned char prevents sign
  // extension: 0xE9 becomes 0x00E9 and not 0xFFE9.
  for (const char* p = psz; *p; ++p) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  return out;
}

std::string Narrow(const std::u16string& s) {
  std::string out;
  // Units from 0x80 up are lost as "?", so the result suits logs and plain ASCII names but cannot
  // be widened back.
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

std::u16string WindowText(HWND h, size_t cchMax) {
  std::u16string buf(cchMax + 1, u'\0');
  const int n = GetWindowTextW(h, buf.data(), static_cast<int>(cchMax + 1));
  // GetWindowTextW returns the length without the terminator, so the buffer shrinks to the text
  // itself; 0 gives an empty string.
  buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return buf;
}

// Subclasses a window unless its procedure is the subclass already; the
// replaced procedure is kept in *pSlot.
void Subclass(HWND hWnd, WNDPROC pfnNew, WNDPROC* pSlot, CUIManager* pUI) {
  const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hWnd, GWLP_WNDPROC));
  if (*pSlot == nullptr || current != pfnNew) {
    // If the subclass were stored as the procedure it replaced, it would call itself without end,
    // so the slot is left alone when the window is subclassed already.
    if (current != pfnNew) {
      *pSlot = current;
      SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pfnNew));
    }
  }
  // The manager is bound on every call, so the window's messages go to the manager that built a
  // page last.
  SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pUI));
}

CUIManager* BoundManager(HWND hWnd) {
  auto* pUI = reinterpret_cast<CUIManager*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  return pUI;
}

}  // namespace

bool IsOnPage(CApiControlSet* pSet, INT nPageIndex) {
  // Both loops of the page builder use this test, so a dynamic group stays off the page even if
  // its page index matches.
  return pSet->GetTabId() != kTabIdDynamic && pSet->GetPageIndex() == nPageIndex;
}

WNDPROC SavedSheetProc() { return g_pfnSheetProc; }
WNDPROC SavedTabStripProc() { return g_pfnTabStripProc; }

// ---------------------------------------------------------------------------
// Layout tables

LPARAM TabStripItemSize(WORD wLanguage, DpiClass dpi) {
  struct Row {
    int len[3];  // high, medium, normal
    int width[3];
  };
  // This row serves the languages without a case of their own; the cases below replace it as a
  // whole.
  Row row{{60, 45, 40}, {155, 135, 122}};
  switch (wLanguage & 0xFF) {
    case 3: row = {{65, 50, 40}, {200, 160, 145}}; break;
    case 5: row = {{60, 50, 40}, {155, 135, 122}}; break;
    case 6: row = {{50, 50, 40}, {200, 160, 153}}; break;
    case 7: row = {{50, 45, 45}, {205, 165, 145}}; break;
    case 8: row = {{50, 45, 45}, {240, 180, 170}}; break;
    case 10:
    case 14:
    case 22:
    case 24: row = {{65, 50, 40}, {155, 135, 122}}; break;
    case 11:
    case 16:
    case 19:
    case 21:
    case 29: row = {{50, 45, 45}, {200, 160, 140}}; break;
    case 12:
    case 31: row = {{65, 50, 40}, {165, 145, 132}}; break;
    case 20: row = {{50, 45, 45}, {200, 167, 140}}; break;
    case 25: row = {{50, 45, 45}, {200, 160, 150}}; break;
    default: break;
  }
  // For language 0x0407 the low byte is 7, and at normal resolution the third column applies,
  // giving a length of 45 in the low word and a width of 145 in the high word.
  const int i = dpi == DpiClass::kHigh ? 0 : dpi == DpiClass::kMedium ? 1 : 2;
  return MAKELPARAM(row.len[i], row.width[i]);
}

INT StripPanelWidth(WORD wLanguage, DpiClass dpi) {
  // The default widths are 3 more than the item widths in TabStripItemSize (158 to 155, 138 to
  // 135, 125 to 122), so a change to one table calls for a look at the other.
  int w[3] = {158, 138, 125};  // high, medium, normal
  switch (wLanguage & 0xFF) {
    case 3: w[0] = 203, w[1] = 163, w[2] = 149; break;
    case 6: w[0] = 203, w[1] = 163, w[2] = 154; break;
    case 7: w[0] = 225, w[1] = 185, w[2] = 175; break;
    case 8: w[0] = 243, w[1] = 183, w[2] = 173; break;
    case 11:
    case 16:
    case 19:
    case 21:
    case 29: w[0] = 203, w[1] = 163, w[2] = 144; break;
    case 12:
    case 31: w[0] = 168, w[1] = 148, w[2] = 135; break;
    case 20: w[0] = 203, w[1] = 170, w[2] = 144; break;
    case 25: w[0] = 203, w[1] = 163, w[2] = 153; break;
    default: break;
  }
  return w[dpi == DpiClass::kHigh ? 0 : dpi == DpiClass::kMedium ? 1 : 2];
}

WORD CUIManager::EffectiveUILanguage() { return SheetUILanguage(m_pPrinterData); }

DpiClass CUIManager::GetDpiClass() {
  CApiPrinterData* pPd = m_pMainCollection ? m_pMainCollection->GetPrinterData() : nullptr;
  // The printer data of the main collection has precedence; the manager's own is the fallback, and
  // with neither the normal class applies.
  if (!pPd) pPd = m_pPrinterData;
  if (!pPd) return DpiClass::kNormal;
  // High is tested before medium, so a screen that answers to both counts as high.
  if (pPd->IsHighDpiScreen()) return DpiClass::kHigh;
  if (pPd->IsMediumDpiScreen()) return DpiClass::kMedium;
  return DpiClass::kNormal;
}

void CUIManager::ChooseUIFont() {
  // The language stays 0 without a printer setup, which leads to the default case below.
  WORD wLanguage = 0;
  if (m_pPrinterData && m_pPrinterData->GetPrinterSetup()) wLanguage = EffectiveUILanguage();
  auto wide = [this](const char16_t* face) {
    // Clearing first and copying at most 31 units keeps the face name terminated and free of
    // remains from a longer earlier one.
    std::memset(m_szWideFace, 0, sizeof m_szWideFace);
    std::char_traits<char16_t>::copy(m_szWideFace, face,
                                     std::min<size_t>(std::char_traits<char16_t>::length(face), 31));
  };
  auto ansi = [this](const char* face) {
    std::memset(m_szAnsiFace, 0, sizeof m_szAnsiFace);
    std::strncpy(m_szAnsiFace, face, sizeof m_szAnsiFace - 1);
  };
  auto ansiString = [this, &ansi](UINT id) {
    WCHAR sz[260] = {};
    if (m_pPrinterData) m_pPrinterData->GetString(id, sz, 260, nullptr, false);
    sz[259] = 0;
    ansi(Narrow(sz).c_str());
  };
  // Just one of the two face buffers is filled, the wide or the narrow one. BuildPropertyPage
  // therefore has to create the font with the call that matches the platform.
  const bool bAnsi = m_nPlatform == kUIPlatformAnsi;
  switch (wLanguage & 0xFF) {
    case 17:
      m_nFontCharset = 128, m_nFontPoints = 9;
      bAnsi ? ansiString(1885) : wide(u"Ms UI Gothic");
      break;
    case 18:
      m_nFontCharset = 129, m_nFontPoints = 9;
      bAnsi ? ansiString(1888) : wide(u"Gulim");
      break;
    case 30:
      m_nFontCharset = 222, m_nFontPoints = 8;
      bAnsi ? ansi("Ms Sans Serif") : wide(u"Microsoft Sans Serif");
      break;
    case 192:
      m_nFontCharset = 134, m_nFontPoints = 9;
      bAnsi ? ansiString(1886) : wide(u"Simsun");
      break;
    case 193:
      m_nFontCharset = 136, m_nFontPoints = 9;
      bAnsi ? ansiString(1887) : wide(u"PMingliu");
      break;
    default: {
      m_nFontCharset = 1, m_nFontPoints = 8;
      const bool bSegoe = m_bVista && ((wLanguage & 0xFF) == 9 || IsWesternUILanguage());
      if (bSegoe)
        wide(u"Segoe UI");
      else if (bAnsi)
        ansi((wLanguage & 0xFF) == 9 ? "Sans Serif" : "Ms Sans Serif");
      else if (m_nPlatform == 1)
        wide(u"MS Sans Serif");
      else
        wide(u"Microsoft Sans Serif");
      break;
    }
  }
}

// ---------------------------------------------------------------------------
// The About picture

void CUIManager::DrawBrandPicture(HDC hdc) {
  const ModelDataRecord* pHeader = m_pPrinterData ? m_pPrinterData->GetModelHeader() : nullptr;
  // Models with an About button, and calls before the picture has been made, draw nothing.
  if (!pHeader || ModelHeader(pHeader).Has(kAboutAsButton) || !m_pBrandPicture) return;
  RECT rc{};
  GetClientRect(m_hAbout, &rc);
  // The brand picture sits at client point (2, 1) of its control.
  m_pBrandPicture->Draw(hdc, POINT{rc.left + 2, rc.top + 1});
}

LRESULT BrandPictureProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CUIManager* pUI = BoundManager(hWnd);
  WNDPROC pfnPrev = pUI ? pUI->BrandPicturePrevProc() : nullptr;
  // The replaced procedure sees each message first, so the control does its own painting before
  // the picture goes on top. Without a bound manager that procedure is unknown and the result is
  // 0.
  const LRESULT lr = pfnPrev ? CallWindowProcW(pfnPrev, hWnd, uMsg, wParam, lParam) : 0;
  if (!pUI) return lr;
  CPrinterData* pPd = static_cast<CPrinterData*>(pUI->GetPrinterData());
  const ModelDataRecord* pHeader = pPd ? pPd->GetModelHeader() : nullptr;
  const bool bPicture = pHeader && !ModelHeader(pHeader).Has(kAboutAsButton);
  switch (uMsg) {
    case WM_PAINT:
      if (bPicture) {
        // The replaced procedure has already validated the update region, so BeginPaint would be
        // clipped to nothing here; GetDC gives the whole client area.
        HDC hdc = GetDC(hWnd);
        if (hdc) {
          pUI->DrawBrandPicture(hdc);
          ReleaseDC(hWnd, hdc);
        }
      }
      return lr;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wParam) == hWnd && bPicture) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        // TRUE stops further cursor handling, which would otherwise put the arrow back.
        return TRUE;
      }
      return FALSE;
    case WM_HELP: return TRUE;
    default: return lr;
  }
}

INT_PTR SubPageNavProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM /*lParam*/) {
  if (uMsg != WM_COMMAND) return 0;
  CUIManager* pUI = BoundManager(hDlg);
  // The manager is bound only after the dialog has been created, so commands that come earlier are
  // dropped.
  if (!pUI) return 0;
  if (LOWORD(wParam) == kSubPagePrevId) pUI->OnPrevSubPage();
  if (LOWORD(wParam) == kSubPageNextId) pUI->OnNextSubPage();
  return 0;
}

// ---------------------------------------------------------------------------
// The page builder

bool CUIManager::BuildPropertyPage(HWND hPage, INT nPageIndex) {
  ZV_TRACE_SCOPE("CUIManager::InitPropertyPage");
  const WORD wLanguage = EffectiveUILanguage();
  const BYTE bLanguage = LOBYTE(wLanguage);
  // Three languages are in play: the effective one picks strip sizes and font, this one the font
  // weight and the side of the dots in the About text, and the system's, read further down, the
  // side of the About control.
  const BYTE bUILanguage = m_pPrinterData ? LOBYTE(m_pPrinterData->GetLanguageId()) : 0;
  const DpiClass dpi = GetDpiClass();
  // Nothing has been created or stored at this point, so a bad index or a null page leaves the
  // manager unchanged.
  if (nPageIndex < 0 || nPageIndex >= static_cast<INT>(m_pages.size()) || !hPage) return false;
  PageRecord& page = m_pages[static_cast<size_t>(nPageIndex)];

  HWND hSheet = GetParent(hPage);
  // The sheet is taken again from each page, since later steps, among them the About control, use
  // it as their parent.
  m_hSheet = hSheet;
  if (IsAppThemed()) EnableThemeDialogTexture(hPage, ETDT_ENABLETAB);

  // The strip: turned vertical by the first main tab of the sheet.
  if (hSheet && IsMainTab(page.dwTabId)) {
    HWND hTab = PropSheet_GetTabControl(hSheet);
    if (hTab) {
      const LONG_PTR style = GetWindowLongPtrW(hTab, GWL_STYLE);
      // The style bits set below include TCS_VERTICAL, so only the first main tab finds the bit
      // missing; later ones skip the conversion and keep the item sizes.
      const bool bMadeVertical = !(style & TCS_VERTICAL);
      if (bMadeVertical) {
        SetWindowLongPtrW(hTab, GWL_STYLE, style | kVerticalStripStyle);
        SendMessageW(hTab, TCM_SETITEMSIZE, 0, TabStripItemSize(wLanguage, dpi));
        // The strip has moved from the top to the side, so the sheet has to work out the place and
        // size of its pages anew.
        PropSheet_RecalcPageSizes(hSheet);
      }
      Subclass(hSheet, SheetSubclassProc, &g_pfnSheetProc, this);
      m_bBackgroundPending = true;
      if (!m_hTooltip) Subclass(hTab, TabStripSubclassProc, &g_pfnTabStripProc, this);
      // The items get their room once, with the strip: grown again on every
      // page, the tabs' texts would move from page to page.
      if (m_bBackgroundPending && bMadeVertical) {
        RECT item{};
        // Index 1 is the second tab. A measured item 40 high and 122 wide is set to 51 by 122,
        // that is, 11 longer at the same width.
        if (SendMessageW(hTab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item)) && item.right && item.bottom) {
          SendMessageW(hTab, TCM_SETITEMSIZE, 0,
                       MAKELPARAM(item.bottom - item.top + 11, item.right - item.left));
        } else {
          // Without a second tab to measure, fixed sizes apply. They are the default lengths of
          // TabStripItemSize plus the same 11: 60, 45 and 40 become 71, 56 and 51.
          const int len = dpi == DpiClass::kHigh ? 71 : dpi == DpiClass::kMedium ? 56 : 51;
          const int width = dpi == DpiClass::kHigh ? 155 : dpi == DpiClass::kMedium ? 135 : 122;
          SendMessageW(hTab, TCM_SETITEMSIZE, 0, MAKELPARAM(len, width));
        }
      }
    }
  }

  if (hSheet) {
    // The style adds the question mark to the title bar, and the existing extended bits are kept.
    SetWindowLongPtrW(hSheet, GWL_EXSTYLE, GetWindowLongPtrW(hSheet, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
    if (m_bFrameRefreshPending && m_pPrinterData && !m_pPrinterData->IsWin8OrLater()) {
      if (HWND hFrame = GetParent(hSheet)) SetWindowPos(hFrame, nullptr, 0, 0, 0, 0, kFrameChangedFlags);
    }
  }
  m_hSheetCopy = hSheet;
  m_hActivePage = hSheet;

  // The overlay the control sets are shown in.
  RECT rcPage{};
  GetWindowRect(hPage, &rcPage);
  const int cxPage = rcPage.right - rcPage.left;
  const int cyPage = rcPage.bottom - rcPage.top;
  char szName[32];
  std::snprintf(szName, sizeof szName, "JtPropPage%d", nPageIndex);
  if (m_nPlatform == kUIPlatformAnsi) {
    // The overlay is a child of the page and covers it from (0, 0), so it moves with the page and
    // is destroyed with it.
    page.hOverlay = CreateWindowExA(kOverlayExStyle, kOverlayClassA, szName, kOverlayStyle, 0, 0, cxPage, cyPage,
                                    hPage, nullptr, m_hInstance, nullptr);
  } else {
    const std::u16string name = Widen(szName);
    page.hOverlay = CreateWindowExW(kOverlayExStyle, kOverlayClassW, name.c_str(), kOverlayStyle, 0, 0, cxPage,
                                    cyPage, hPage, nullptr, m_hInstance, nullptr);
  }
  DebugPrint("**** VISTA WIDTH right = %d ****\n", static_cast<int>(rcPage.right));
  DebugPrint("**** VISTA WIDTH right = %d ****\n", static_cast<int>(rcPage.left));
  DebugPrint("**** VISTA WIDTH = %d ****\n", cxPage);

  // A page with a single sub-page has nothing to navigate, and without an overlay the navigator
  // would have no parent.
  if (page.nSubPageCount > 1 && page.hOverlay) {
    HWND hNav = CreateDialogParamW(m_hInstance, MAKEINTRESOURCEW(kSubPageNavDialogId), page.hOverlay, SubPageNavProc, 0);
    if (hNav) {
      RECT rcNav{};
      GetWindowRect(hNav, &rcNav);
      const int cyNav = rcNav.bottom - rcNav.top;
      // The navigator sits 2 pixels from the left and bottom edges: a page 400 high and a
      // navigator 30 high give y = 368. The zero sizes are ignored because of SWP_NOSIZE.
      SetWindowPos(hNav, nullptr, 2, cyPage - cyNav - 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
      // SubPageNavProc finds the manager through this value, so the buttons work only from here
      // on.
      SetWindowLongPtrW(hNav, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      ShowWindow(hNav, SW_SHOW);
      page.hSubPageNav = hNav;
    }
  }

  // The dynamic groups belong to the "Advanced Settings" dialog, never to a
  // page, whatever page index they were made with.
  for (CApiControlSet* pSet : m_controlSets)
    if (IsOnPage(pSet, nPageIndex) && pSet->GetSubIndex() != page.nCurrentSubPage) pSet->Show(nullptr);
  // This is a second pass on purpose: the sets of the other sub-pages have all had their null call
  // before the first set of the current one goes onto the overlay.
  for (CApiControlSet* pSet : m_controlSets) {
    if (!IsOnPage(pSet, nPageIndex) || pSet->GetSubIndex() != page.nCurrentSubPage) continue;
    // The state is passed on before the set is shown.
    pSet->SetState(m_bPageMode);
    pSet->Show(page.hOverlay);
  }

  HWND hOk = hSheet ? GetDlgItem(hSheet, IDOK) : nullptr;
  HWND hCancel = hSheet ? GetDlgItem(hSheet, IDCANCEL) : nullptr;
  // With no sheet or no such button these rectangles are all zero.
  const RECT rcOk = ChildRect(hSheet, hOk);
  const RECT rcCancel = ChildRect(hSheet, hCancel);

  // The font creation below reads the charset, the point size and the face that this call fills
  // in.
  ChooseUIFont();
  if (!m_hPageFont) {
    HDC hdc = GetDC(hSheet);
    const int dpiY = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
    if (hdc) ReleaseDC(hSheet, hdc);
    // The negative height asks for the em size rather than the cell height: 9 points at 96 dpi
    // give -12, and 8 points give -11 after rounding.
    const int height = -MulDiv(m_nFontPoints, dpiY, 72);
    if (m_nPlatform == kUIPlatformAnsi) {
      // Three languages get a heavier weight, and only in the narrow branch; the wide font has a
      // fixed weight of 400.
      const int weight = (bUILanguage == 1 || bUILanguage == 41 || bUILanguage == 13) ? 500 : 400;
      m_hPageFont = CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, static_cast<DWORD>(m_nFontCharset), OUT_TT_PRECIS,
                                0x80, PROOF_QUALITY, DEFAULT_PITCH, m_szAnsiFace);
    } else {
      m_hPageFont = CreateFontW(height, 0, 0, 0, 400, 0, 0, 0, static_cast<DWORD>(m_nFontCharset), OUT_TT_PRECIS,
                                0x80, PROOF_QUALITY, DEFAULT_PITCH, m_szWideFace);
    }
  }

  const ModelDataRecord* pHeader = m_pPrinterData ? m_pPrinterData->GetModelHeader() : nullptr;
  const ModelHeader header(pHeader);
  const bool bPicture = pHeader && !header.Has(kAboutAsButton);
  BITMAP bm{};
  // The About control belongs to the sheet and is made once. Later pages find m_hAbout set and go
  // straight on to using it.
  if (!m_hAbout && hSheet) {
    HBITMAP hBitmap = nullptr;
    if (bPicture) {
      hBitmap = static_cast<HBITMAP>(
          LoadImageW(m_hInstance, MAKEINTRESOURCEW(kAboutBitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
      if (hBitmap) GetObjectW(hBitmap, sizeof bm, &bm);
      // A top-down bitmap has a negative height, but the control's height must be positive.
      if (bm.bmHeight < 0) bm.bmHeight = -bm.bmHeight;
    }
    WCHAR szAbout[260] = {};
    if (m_pPrinterData) m_pPrinterData->GetString(kStringAbout, szAbout, 260, nullptr, false);
    szAbout[259] = 0;
    // For these languages the dots go before the word, for the others after it.
    const std::u16string about = (bUILanguage == 41 || bUILanguage == 13 || bUILanguage == 1)
                                     ? u"..." + std::u16string(szAbout)
                                     : std::u16string(szAbout) + u"...";
    // The gap between OK and Cancel serves as the left margin: with OK ending at 175 and Cancel
    // starting at 181, the control is placed at x = 6.
    const int x = rcCancel.left - rcOk.right;
    const int y = rcCancel.top;
    HWND hAbout = nullptr;
    if (bPicture) {
      hAbout = CreateWindowExW(0, u"STATIC", nullptr, kPictureStyle, x, y, bm.bmWidth + 1, bm.bmHeight, hSheet,
                               nullptr, m_hInstance, nullptr);
    } else {
      // The button is as wide as Cancel, with 10 more for the languages listed, so a Cancel button
      // of 75 gives 85.
      int cx = rcCancel.right - rcCancel.left;
      switch (bLanguage) {
        case 17:
        case 25:
        case 8:
        case 1:
        case 12:
        case 16: cx += 10; break;
        default: break;
      }
      hAbout = CreateWindowExW(0, u"BUTTON", nullptr, kButtonStyle, x, y, cx, rcCancel.bottom - rcCancel.top, hSheet,
                               nullptr, m_hInstance, nullptr);
      if (hAbout) {
        SendMessageW(hAbout, WM_SETFONT, reinterpret_cast<WPARAM>(m_hPageFont), TRUE);
        SendMessageW(hAbout, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(about.c_str()));
      }
    }
    // The sheet's own buttons change to the page font together with the making of the About
    // control, so this too happens once.
    if (hOk) SendMessageW(hOk, WM_SETFONT, reinterpret_cast<WPARAM>(m_hPageFont), TRUE);
    if (hCancel) SendMessageW(hCancel, WM_SETFONT, reinterpret_cast<WPARAM>(m_hPageFont), TRUE);
    if (!hAbout) {
      DebugPrint("CUIManager::InitPropertyPage(): Failed to create About or Profile buttons!! Error = %d\n",
                 static_cast<int>(GetLastError()));
    } else {
      // The control was created without an id, so it gets the one by which its messages are told
      // apart here.
      SetWindowLongPtrW(hAbout, GWL_ID, kAboutControlId);
      if (bPicture) {
        m_pBrandPicture = std::make_unique<::CTransparentBitmap>();
        m_pBrandPicture->CreateFromBitmap(hBitmap);
        // The replaced procedure and the manager are stored before the new procedure goes in.
        // BrandPictureProc needs both from its first message on and would otherwise answer with 0
        // instead of passing the message along.
        m_pfnBrandPrevProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hAbout, GWLP_WNDPROC));
        SetWindowLongPtrW(hAbout, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtrW(hAbout, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BrandPictureProc));
      }
      m_hAbout = hAbout;
    }
    // The loaded bitmap belongs to this block and is deleted whether or not the control could be
    // created.
    if (hBitmap) DeleteObject(hBitmap);
  }

  // The page records share the one About window, so no record owns it.
  page.hAboutWindow = m_hAbout;
  page.hSecondButton = nullptr;
  page.wReserved = 0;
  m_hReserved2 = nullptr;
  ShowAboutWindow(nPageIndex);

  // The universal driver names the selected model in the caption.
  CPrinterData* pPd = m_pPrinterData;
  if (pPd && hSheet && pPd->GetSelectionState() && !pPd->IsUniversalDriverOff() && !pPd->HasServerName()) {
    std::u16string model;
    if (LPCWSTR pszModel = pPd->GetSelectedUniversalModel()) model = pszModel;
    if (model.empty()) {
      // The stored name is the fallback when no model is selected in memory. The first call only
      // asks for the size, and a name over 520 bytes (260 units) is not read.
      DWORD cb = 0;
      pPd->GetPrinterRegData(kUniversalModelNameValue, nullptr, &cb);
      WCHAR szModel[kCaptionChars] = {};
      if (cb > 0 && cb <= sizeof szModel && pPd->GetPrinterRegData(kUniversalModelNameValue, szModel, &cb)) {
        // Registry text need not be terminated, so the last unit is set to zero before the buffer
        // is used as a string.
        szModel[kCaptionChars - 1] = 0;
        model = szModel;
      }
    }
    std::u16string prefix;
    if (pHeader && !header.Has(kAboutAsButton)) prefix = Widen(pPd->FindModelInListFile(Narrow(model).c_str()));
    // The fixed prefix for this number replaces one found in the list file.
    if (header.OemNumber() == 1) prefix = u"Palvenor ";
    std::u16string text = prefix + model;
    if (!pPd->GetUniversalModelFile()) text += u" ZV";
    const std::u16string caption = WindowText(hSheet, kCaptionChars);
    std::u16string printer;
    if (LPCWSTR pszPrinter = pPd->GetFullPrinterName()) printer = pszPrinter;
    DebugPrint(" *** LOG FriendlyPrinterName %s\n", Narrow(model).c_str());
    // This is the length to cut from the front. Printer "Office", text "M1 ZV" and caption "Office
    // Properties" cut 6 and give "M1 ZV Properties". On the next page the caption already contains
    // the text, 5 are cut, and the caption stays the same.
    const size_t n = caption.find(text) != std::u16string::npos ? text.size() : printer.size();
    // substr throws when its start lies beyond the end, so a caption shorter than the cut gives an
    // empty tail.
    auto tail = [&caption](size_t from) { return from <= caption.size() ? caption.substr(from) : std::u16string(); };
    std::u16string newCaption;
    if (caption.compare(0, printer.size(), printer) == 0) {
      // An empty printer name matches any caption; if the caption does not contain the text yet,
      // the text is then put before the whole of it.
      newCaption = text + tail(n);
    } else if (LOBYTE(GetSystemDefaultLangID()) == 24) {
      // For this system language the caption is built from the string and the text alone, and
      // nothing of the old caption is kept.
      WCHAR szPrefix[260] = {};
      pPd->GetString(kStringRomanianCaption, szPrefix, 260, nullptr, false);
      szPrefix[259] = 0;
      newCaption = std::u16string(szPrefix) + u" " + text;
    } else if (!printer.empty() && caption.find(printer) != std::u16string::npos) {
      // Here the name is taken to end the caption: "Properties of Office" loses its last 6
      // characters and becomes "Properties of M1 ZV".
      newCaption = caption.substr(0, caption.size() - printer.size()) + text;
    } else {
      newCaption = text + tail(n);
    }
    SetWindowTextW(hSheet, newCaption.c_str());
  }

  // Right-to-left systems put the About control on the other side.
  const BYTE bSystemLanguage = LOBYTE(GetSystemDefaultLangID());
  // This runs for each page and not only when the control is made; for other system languages the
  // control stays where it was created.
  if (m_hAbout && hSheet && (bSystemLanguage == 1 || bSystemLanguage == 13)) {
    if (bPicture) {
      const RECT rcAbout = ChildRect(hSheet, m_hAbout);
      if (rcAbout.left >= 10)
        MoveWindow(m_hAbout, bm.bmWidth / 3, rcCancel.top, rcCancel.left - rcCancel.right,
                   rcCancel.bottom - rcCancel.top, TRUE);
    } else {
      MoveWindow(m_hAbout, rcCancel.left - rcOk.right, rcCancel.top, rcCancel.right - rcCancel.left + 10,
                 rcCancel.bottom - rcCancel.top, TRUE);
    }
  }

  // A universal-driver model choice cancelled before the sheet was built
  // closes the sheet.
  if (pPd && hSheet && pPd->GetSelectionState()) {
    DWORD dwCancel = 0;
    DWORD cb = sizeof dwCancel;
    // Only a value of exactly four bytes counts as read, so a damaged or differently typed one
    // does not close the sheet.
    const bool bRead = pPd->GetUserReg(kUniversalCancelValue, &dwCancel, &cb) && cb == sizeof dwCancel;
    // The value works once: it is deleted whatever it held, so that the next opening of the sheet
    // is not closed by an old cancel.
    pPd->DeleteUserReg(kUniversalCancelValue);
    if (bRead && dwCancel == 1) {
      // The close is posted, not sent, so this method and the rest of the sheet's setup finish
      // first. Until the message is handled, the sheet is kept out of sight by minimising it.
      PostMessageW(hSheet, WM_CLOSE, 0, 0);
      ShowWindow(hSheet, m_bPageMode ? SW_SHOWMINIMIZED : SW_SHOWMINNOACTIVE);
    }
  }
  return true;
}

}  // namespace zv::ui
