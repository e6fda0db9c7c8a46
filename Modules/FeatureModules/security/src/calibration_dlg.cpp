// The "Adjust Calibration" dialog of the security watermark
// (calibration_dlg.h).
#include "security/calibration_dlg.h"

#include <cstring>
#include <string>

#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/msgbox.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_images.h"
#include "platform/winuser_metrics.h"
#include "security/security_pkg.h"
#include "security_dialog_support.h"

namespace {

constexpr UINT kStrCaption = 8130;
constexpr UINT kStrSampleSent = 8031;
// An entry's position in this array is the value that gets stored, because FillList numbers the
// rows by index. The ids need not ascend: value 1 loads 8145 and value 2 loads 8144. Reordering
// them would change what existing settings mean.
constexpr UINT kShadingStrings[] = {8140, 8145, 8144};  // Light 0, Normal 1, Dark 2
constexpr UINT kContrastStrings[] = {8415, 8416, 8417, 8418, 8419, 8420, 8421, 8422, 8423};
constexpr DWORD kCyan = 1875;
constexpr DWORD kMagenta = 1877;
constexpr DWORD kBlack = 1870;

bool RightToLeftLanguage(WORD w) { return w == 1 || w == 13 || w == 41; }

// Hebrew, Arabic and their presentation forms.
bool HasRightToLeftText(const WCHAR* psz) {
  // A null or empty string gives false. One matching UTF-16 unit is enough, so a text that mixes
  // scripts counts as right-to-left.
  for (; psz && *psz; ++psz)
    if ((*psz >= 0x0590 && *psz <= 0x08FF) || (*psz >= 0xFB1D && *psz <= 0xFEFC)) return true;
  return false;
}

}  // namespace

// The two DWORDs belong to the caller and are changed while the dialog is open, so they must
// outlive it, as must the definition, of which just the pointer is kept. The values found here are
// what OnDestroy puts back. Either value pointer may be null and then counts as 0.
CalibrationDlg::CalibrationDlg(DWORD* pShading, DWORD* pContrast, DWORD /*dwUnused1*/, DWORD /*dwUnused2*/,
                               const SecurityWmarkDefinition* pDefinition)
    : BaseDlg(BaseDlgVariant::kSecurity),
      m_pShading(pShading),
      m_pContrast(pContrast),
      m_dwShadingAtStart(pShading ? *pShading : 0),
      m_dwContrastAtStart(pContrast ? *pContrast : 0),
      m_pDefinition(pDefinition) {}

CalibrationDlg::~CalibrationDlg() = default;

COLORREF CalibrationDlg::SwatchColor(DWORD dwColorNameId, DWORD dwLevel) {
  // Levels other than 0 and 2 fall to the middle shade, so a stray value such as 7 cannot index
  // past the three entries.
  const int n = dwLevel == 0 ? 0 : dwLevel == 2 ? 2 : 1;
  // A COLORREF is laid out as 0x00BBGGRR, so 0xFFFF00 is full cyan here, not yellow.
  static constexpr COLORREF kCyanShades[] = {0xFFFFD5, 0xFFFF95, 0xFFFF00};
  static constexpr COLORREF kMagentaShades[] = {0xFFD5FF, 0xFF95FF, 0xFF00FF};
  static constexpr COLORREF kBlackShades[] = {0xE2E2E2, 0x909090, 0x2C2C2C};
  if (dwColorNameId == kCyan) return kCyanShades[n];
  if (dwColorNameId == kMagenta) return kMagentaShades[n];
  return kBlackShades[n];
}

UINT CalibrationDlg::ContrastPicture(DWORD dwColorNameId, DWORD dwContrast) {
  // Caps the value at the last of the nine pictures: 12 is treated as 8.
  const DWORD v = dwContrast > 8 ? 8 : dwContrast;
  // Cyan needs a table because its picture ids do not run in order: contrast 4 is 2625 and
  // contrast 5 is 2624. The other two colours count up from a base, so magenta at contrast 3 is
  // 2632 and black at contrast 8 is 2619.
  static constexpr UINT kCyanPictures[] = {2620, 2621, 2622, 2623, 2625, 2624, 2626, 2627, 2628};
  if (dwColorNameId == kCyan) return kCyanPictures[v];
  if (dwColorNameId == kMagenta) return 2629 + v;
  return 2611 + v;
}

DWORD CalibrationDlg::ColorId() const {
  const DWORD dwColor = m_pDefinition ? m_pDefinition->dwColorNameId : kBlack;
  CApiPrinterData* pd = GetPrinterData();
  const PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  // Flag 0x80 of the administrator flags forces black for as long as bColorLockReleased is 0. This
  // is asked again for each row drawn, so a changed lock shows at the next repaint.
  if (pSetup && (pSetup->sAdminFlags.dwFlags & 0x80u) && m_pMain && m_pMain->bColorLockReleased == 0) return kBlack;
  return dwColor;
}

WORD CalibrationDlg::PrimaryLanguage() const { return secui::PrimaryUiLanguage(GetPrinterData()); }

// Answers -1 if Init fails and no dialog was run, otherwise the result of the dialog run. The
// window holds the bare address of this object, so the object must stay alive until the call
// returns.
INT CalibrationDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  m_pMain = pMain;
  m_pCollection = pCollection;
  if (!Init(hParent, pMain, pCollection)) return -1;
  const UINT uTemplate = RightToLeftLanguage(PrimaryLanguage()) ? kTemplateRightToLeft : kTemplate;
  HINSTANCE hInstance = GetResourceInstance();
  // The object rides with its window (its user data), so that a message of
  // another dialog or a late one never reaches an object that is gone.
  const LPARAM lParam = reinterpret_cast<LPARAM>(this);
  const INT_PTR nResult = secui::RunDialogTemplate(IsAnsiHost(), hInstance, uTemplate, hParent, DialogProc, lParam);
  return static_cast<INT>(nResult);
}

INT_PTR CalibrationDlg::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // Stored before the read below, so that WM_INITDIALOG itself already finds the object. Messages
  // that come earlier, such as WM_SETFONT, see a null pointer and are left to the default
  // handling.
  if (uMsg == WM_INITDIALOG) SetWindowLongPtrW(hWnd, GWLP_USERDATA, lParam);
  auto* pDlg = reinterpret_cast<CalibrationDlg*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (!pDlg) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      pDlg->OnInitDialog(hWnd);
      return TRUE;
    case WM_COMMAND:
      pDlg->OnCommand(wParam);
      return TRUE;
    case WM_DRAWITEM:
      pDlg->OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_MEASUREITEM:
      if (auto* p = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)) p->itemHeight = 16;
      return TRUE;
    case WM_DESTROY:
      pDlg->OnDestroy();
      // Cleared after OnDestroy, which still needs the object. Later messages such as WM_NCDESTROY
      // then stop at the null test.
      SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
      return TRUE;
    case WM_HELP:
      return pDlg->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpGroup) ? TRUE : FALSE;
    case WM_CONTEXTMENU:
      return pDlg->OnContextHelp(wParam, kHelpGroup) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

void CalibrationDlg::OnInitDialog(HWND hWnd) {
  m_hWnd = hWnd;
  static constexpr zv::ui::DlgControlString kTexts[] = {
      {kShadingLabel, 8131}, {kContrastLabel, 8132}, {kHint, 8133}, {kPrintSample, 8134}, {IDOK, 915},
      {IDCANCEL, 916}};
  zv::ui::DlgCaptionString caption{kStrCaption, m_wszCaption, 260};
  LoadDlgStrings(hWnd, kTexts, static_cast<INT>(sizeof kTexts / sizeof kTexts[0]), &caption, 1);
  // The narrow caption is made from the wide one, so this has to follow the load that is given
  // m_wszCaption as its buffer.
  CopyString(m_szCaption, sizeof m_szCaption, m_wszCaption);
  if (IsAnsiHost())
    SetWindowTextA(hWnd, m_szCaption);
  else
    SetWindowTextW(hWnd, m_wszCaption);
  if (HFONT hFont = GetSmallFont()) {
    SendDlgItemMessageW(hWnd, kShading, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
    SendDlgItemMessageW(hWnd, kContrast, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
  }
  GetDlgItemClientRect(hWnd, kContrast, &m_rcContrast);
  FillList(kShading, &m_shadings, kShadingStrings, 3, m_pShading ? *m_pShading : 0);
  FillList(kContrast, &m_contrasts, kContrastStrings, 9, m_pContrast ? *m_pContrast : 0);
  const WORD wLanguage = PrimaryLanguage();
  // Makes room for longer hint texts. For languages 2 and 7 the window grows by 20 and the buttons
  // move down by as much; for 25 the window keeps its size and the hint starts 10 higher instead.
  if (wLanguage == 2 || wLanguage == 7) {
    zv::ui::ResizeWindowBy(hWnd, 0, 20);
    for (INT id : {kPrintSample, IDOK, IDCANCEL}) MoveDlgItemBy(hWnd, id, 0, 20);
    ResizeDlgItemBy(hWnd, kHint, 0, 20);
  } else if (wLanguage == 25) {
    MoveDlgItemBy(hWnd, kHint, 0, -10);
    ResizeDlgItemBy(hWnd, kHint, 0, 20);
  }
  ShowWindow(hWnd, SW_SHOW);
}

// Keeps the list rows and pEntries in the same order, because OnDrawItem uses the row number as an
// index into the vector. A dwCurrent outside 0 to nCount - 1 leaves no row selected.
void CalibrationDlg::FillList(INT nCtrlId, std::vector<Entry>* pEntries, const UINT* pStrings, INT nCount,
                              DWORD dwCurrent) {
  HWND hList = GetDlgItem(m_hWnd, nCtrlId);
  if (!hList) return;
  SendMessageW(hList, CB_RESETCONTENT, 0, 0);
  pEntries->clear();
  for (INT i = 0; i < nCount; ++i) {
    Entry e{};
    CHAR narrow[kResStringChars] = {};
    WCHAR wide[kResStringChars] = {};
    LoadResString(pStrings[i], wide, narrow);
    CopyWideString(e.wszName, 40, wide);
    e.dwValue = static_cast<DWORD>(i);
    // Stored before the row is added, so that a paint caused by the insertion already finds its
    // entry.
    pEntries->push_back(e);
    const LRESULT n = IsAnsiHost() ? SendMessageA(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(narrow))
                                   : SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.wszName));
    // CB_ADDSTRING reports failure with a negative number, and such a row must get neither item
    // data nor the selection.
    if (n >= 0) SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(n), static_cast<LPARAM>(e.dwValue));
    if (n >= 0 && e.dwValue == dwCurrent) SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(n), 0);
  }
}

void CalibrationDlg::OnCommand(WPARAM wParam) {
  const INT nId = LOWORD(wParam);
  const UINT uCode = HIWORD(wParam);
  if (nId == IDOK || nId == IDCANCEL) {
    // The first of OK and Cancel decides; the window may still take
    // messages until its modal loop has ended.
    if (m_bEnded) return;
    m_bEnded = true;
    // Must be set before EndDialog, since OnDestroy reads it to decide whether the caller's values
    // stay.
    m_nAccepted = nId == IDOK ? 1 : 0;
    EndDialog(m_hWnd, m_nAccepted);
    return;
  }
  if (nId == kPrintSample) {
    PrintSample();
    return;
  }
  if ((nId == kShading || nId == kContrast) && uCode == CBN_SELCHANGE) {
    const LRESULT n = SendDlgItemMessageW(m_hWnd, nId, CB_GETCURSEL, 0, 0);
    if (n < 0) return;
    const auto v = static_cast<DWORD>(SendDlgItemMessageW(m_hWnd, nId, CB_GETITEMDATA, static_cast<WPARAM>(n), 0));
    if (nId == kShading) {
      // Written straight to the caller's value, so drawing and PrintSample use the new choice
      // before OK is pressed.
      if (m_pShading) *m_pShading = v;
      // The contrast swatches take the new shade at once.
      HWND hContrast = GetDlgItem(m_hWnd, kContrast);
      InvalidateRect(hContrast, nullptr, TRUE);
      UpdateWindow(hContrast);
    } else if (m_pContrast) {
      *m_pContrast = v;
    }
  }
}

void CalibrationDlg::PrintSample() {
  INT nDone = 0;
  {
    // Prints with the values chosen at the moment, accepted or not. The inner scope destroys the
    // package object before the message box opens, and a result of 0 ends without any message.
    CSecurityPkg pkg;
    nDone = pkg.PrintCalibrationSample(GetPrinterData(), m_pDefinition, static_cast<INT>(m_pContrast ? *m_pContrast : 0),
                                       static_cast<INT>(m_pShading ? *m_pShading : 0));
  }
  if (!nDone) return;
  const WORD wLanguage = PrimaryLanguage();
  const UINT uStyle = MB_OK | ((wLanguage == 13 || wLanguage == 1) ? (MB_RIGHT | MB_RTLREADING) : 0u);
  ShowMessage(m_hWnd, kStrSampleSent, kStrCaption, uStyle);
}

void CalibrationDlg::OnDrawItem(const DRAWITEMSTRUCT* p) {
  if (!p || (p->CtlID != static_cast<UINT>(kShading) && p->CtlID != static_cast<UINT>(kContrast))) return;
  // An owner-drawn combo box sends item -1 when it has no row to show.
  if (p->itemID == static_cast<UINT>(-1)) return;
  if (!(p->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  const bool bContrast = p->CtlID == static_cast<UINT>(kContrast);
  const std::vector<Entry>& entries = bContrast ? m_contrasts : m_shadings;
  if (p->itemID >= entries.size()) return;
  const Entry& e = entries[p->itemID];
  HDC hdc = p->hDC;
  // The early exits all lie above this call: from here on the code must reach EndListItem with the
  // font returned here.
  const HGDIOBJ hOldFont = secui::BeginListItem(p);
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  // With a base unit width of 8, b is 2: the swatch covers 2 to 18 and left-to-right text starts
  // at 20. In a right-to-left wide host x is 136 and marks the right end of the text, left of the
  // swatch at 155.
  const INT b = LOWORD(GetDialogBaseUnits()) / 4;
  const INT y = (p->rcItem.top + p->rcItem.bottom - tm.tmHeight) / 2;
  const bool bRtl = RightToLeftLanguage(PrimaryLanguage());
  INT x = 2 * b + 16;
  UINT uOptions = ETO_CLIPPED | ETO_OPAQUE;
  if (bRtl && IsAnsiHost()) {
    x = 28 * b + 16;
  } else if (bRtl) {
    x = 60 * b + 16;
    // Right-to-left reading only for a text of a right-to-left script: an
    // English fallback text keeps its letters' order.
    SetTextAlign(hdc, HasRightToLeftText(e.wszName) ? (TA_RIGHT | TA_RTLREADING) : TA_RIGHT);
    if (HasRightToLeftText(e.wszName)) uOptions |= ETO_RTLREADING;
  }
  const INT n = static_cast<INT>(std::char_traits<char16_t>::length(e.wszName));
  // ETO_OPAQUE fills the whole row with the background colour, so the text must be drawn before
  // the swatch, which it would otherwise cover.
  ExtTextOutW(hdc, x, y, uOptions, &p->rcItem, e.wszName, static_cast<UINT>(n), nullptr);
  if (bRtl && !IsAnsiHost()) SetTextAlign(hdc, TA_LEFT);
  // The swatch: the watermark colour at the item's shading level.
  const DWORD dwColor = ColorId();
  // Each contrast row shows the shading chosen now, while a shading row shows its own level.
  const DWORD dwLevel = bContrast ? (m_pShading ? *m_pShading : 1) : e.dwValue;
  const INT sx = bRtl ? 155 : b;
  const RECT rcSwatch{sx, p->rcItem.top + 1, sx + 16, p->rcItem.top + 17};
  HBRUSH hBrush = CreateSolidBrush(SwatchColor(dwColor, dwLevel));
  if (hBrush) {
    FillRect(hdc, &rcSwatch, hBrush);
    DeleteObject(hBrush);
  }
  if (bContrast) {
    // The contrast picture over the swatch, its pixel (0, 0) see-through.
    HINSTANCE hInstance = GetResourceInstance();
    const UINT uPicture = ContrastPicture(dwColor, e.dwValue);
    HBITMAP hPicture = secui::LoadModuleBitmap(hInstance, uPicture);
    if (hPicture) {
      HDC hPic = CreateCompatibleDC(hdc);
      HGDIOBJ hOld = hPic ? SelectObject(hPic, hPicture) : nullptr;
      const COLORREF crKey = hPic ? GetPixel(hPic, 0, 0) : 0;
      // The bitmap is taken out of this DC before the mask is made, because a bitmap can be
      // selected into just one DC at a time.
      if (hPic) SelectObject(hPic, hOld);
      HBITMAP hMask = zv::ui::CreateBitmapMask(hdc, hPicture, crKey, false);
      HDC hMask_ = CreateCompatibleDC(hdc);
      if (hPic && hMask && hMask_) {
        HGDIOBJ o1 = SelectObject(hPic, hPicture);
        HGDIOBJ o2 = SelectObject(hMask_, hMask);
        // When a monochrome bitmap is copied to a colour DC, its 0 bits take the text colour and
        // its 1 bits the background colour. Black and white thus make SRCAND clear the swatch or
        // keep it, and SRCPAINT then adds the picture.
        const COLORREF crText = SetTextColor(hdc, RGB(0, 0, 0));
        const COLORREF crBk = SetBkColor(hdc, RGB(255, 255, 255));
        BitBlt(hdc, rcSwatch.left, rcSwatch.top, 16, 16, hMask_, 0, 0, SRCAND);
        BitBlt(hdc, rcSwatch.left, rcSwatch.top, 16, 16, hPic, 0, 0, SRCPAINT);
        SetTextColor(hdc, crText);
        SetBkColor(hdc, crBk);
        // The old objects go back first, since a bitmap still selected into a DC cannot be
        // deleted.
        SelectObject(hPic, o1);
        SelectObject(hMask_, o2);
      }
      // Each handle is tested by itself: if one could not be created, the plain swatch remains and
      // the others are still freed.
      if (hMask_) DeleteDC(hMask_);
      if (hMask) DeleteObject(hMask);
      if (hPic) DeleteDC(hPic);
      DeleteObject(hPicture);
    }
  }
  secui::EndListItem(p, hOldFont);
}

// Takes back the changes made while the dialog was open unless OK was pressed: shading 1 at the
// start, switched to 2 and cancelled, is 1 again.
void CalibrationDlg::OnDestroy() {
  if (m_nAccepted == 0) {
    if (m_pShading) *m_pShading = m_dwShadingAtStart;
    if (m_pContrast) *m_pContrast = m_dwContrastAtStart;
  }
}
