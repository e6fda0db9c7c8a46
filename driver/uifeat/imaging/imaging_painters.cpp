// The Imaging page's picture buttons: the colour-mode, LeanPrint and
// dual-colour pictures drawn over their recorded rectangles at every paint,
// each in its disabled, normal or under-the-mouse form, and the lock icon.
#include "framework/model_header.h"
#include "imaging/imaging_bits.h"
#include "imaging/imaging_tab.h"
#include "platform/winuser_controls.h"

using namespace imaging;
using namespace imaging::bits;

namespace {

constexpr UINT kLockPicture = 2620;
constexpr UINT kAreaPicture = 50431, kAreaPictureReadOnly = 50433;

}  // namespace

// Hit test against the cursor position of the last retrieved message, not the live cursor. The
// position is in screen coordinates and is converted first, because the recorded rectangles are in
// client coordinates. The right and bottom edges count as outside, so two touching pictures can't
// both be hot.
bool CControlSetImagingv2::IsCursorOver(const RECT& rc) const {
  HWND h = GetPageWindow();
  if (!h) return false;
  const DWORD pos = GetMessagePos();
  // The halves are signed: on a monitor left of the primary one x may be -5, which arrives as
  // 65531 and would miss the rectangle without the cast.
  POINT pt{static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos))};
  ScreenToClient(h, &pt);
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

// Painting also sets the state: the button behind the picture is enabled or disabled here and the
// result is noted in *pbEnabled. A picture outside the clip region returns early, so its button
// and flag keep what the last visible paint gave them.
void CControlSetImagingv2::PaintPicture(HDC hdc, INT nPicture, INT nButton, bool bUnavailable,
                                        const PictureSet& pics, BYTE* pbEnabled) {
  HWND h = GetPageWindow();
  const RECT* rc = PictureRectOf(nPicture);
  if (!h || !rc || !RectVisible(hdc, rc)) return;
  *pbEnabled = 1;
  UINT uPicture = 0;
  if (bUnavailable) {
    DisableDlgItem(h, nButton);
    *pbEnabled = 0;
    uPicture = pics.uDisabled;
  } else {
    EnableDlgItem(h, nButton);
    uPicture = IsCursorOver(*rc) ? pics.uHot : pics.uNormal;
  }
  DrawPngInDlgItem(h, hdc, uPicture, nPicture);
}

// BeginPaint and EndPaint run even when the model data isn't there yet, since an update region
// left unvalidated would bring WM_PAINT back without end.
void CControlSetImagingv2::PaintPictures(HWND hWnd) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(hWnd, &ps);
  if (hdc && m_pdMain && m_pPrinterSetup && m_pModelHeader) {
    // The colour-mode area behind the pictures and buttons.
    if (const RECT* rc = PictureRectOf(kColorModeArea); rc && RectVisible(hdc, rc))
      DrawPngInDlgItem(hWnd, hdc, PdlClass() != 7 && m_bEditable ? kAreaPicture : kAreaPictureReadOnly, kColorModeArea);
    const WORD mode = ColorMode();
    const DWORD locks = m_pPrinterSetup->sAdminFlags.dwFlags;
    const bool bColourLocked =
        (locks & kLockBlackAndWhite) || (m_pdMain->Vqpm.dwPolicyFlags & kPolicyForceBlack) || !m_bEditable;
    if (m_bColorCapable) {
      PaintPicture(hdc, kPicColor, kColorButton, bColourLocked,
                   mode == kFullColor ? PictureSet{50426, 50732, 50733} : PictureSet{50427, 50730, 50731},
                   &m_bPictureEnabled[0]);
      if (HeaderHas(model_header::kAutoColorAndGrays))
        PaintPicture(hdc, kPicAutoColor, kAutoColorButton, bColourLocked,
                     mode == kAutoColor ? PictureSet{60065, 60064, 60066} : PictureSet{60061, 60062, 60063},
                     &m_bPictureEnabled[2]);
    }
    // A colour model has two disabled forms, for black and white chosen or not. A mono model shows
    // 50725 when the page is read-only and otherwise 50724, which is also its normal picture
    // outside black and white.
    UINT uMonoDisabled = 50724;
    if (m_bColorCapable) uMonoDisabled = mode == kBlackAndWhite ? 50726 : 50725;
    else if (!m_bEditable) uMonoDisabled = 50725;
    PaintPicture(hdc, kPicMono, kMonoButton, bColourLocked,
                 {uMonoDisabled, mode == kBlackAndWhite ? 50728u : 50724u, mode == kBlackAndWhite ? 50729u : 50727u},
                 &m_bPictureEnabled[1]);
    if (!HeaderHas(model_header::kQualityRecordLift)) {
      // The mask keeps the index within the four table entries; a quality of -1 would read entry
      // 3.
      const bool bLevel = m_quality[m_nQuality & 3].bLeanPrintLevel != 0;
      const bool bGenericColour = IsGenericModel() && HeaderHas(model_header::kColorDevice) && mode == kFullColor;
      const bool bLeanLocked = !LeanPrintButtonsUsable() || bGenericColour;
      PaintPicture(hdc, kPicLeanPrintOff, kLeanPrintOff, bLeanLocked,
                   bLevel ? PictureSet{50594, 50593, 50596} : PictureSet{50595, 50597, 50598}, &m_bPictureEnabled[3]);
      PaintPicture(hdc, kPicLeanPrintOn, kLeanPrintOn, bLeanLocked,
                   bLevel ? PictureSet{50601, 50603, 50604} : PictureSet{50600, 50599, 50602}, &m_bPictureEnabled[4]);
    }
    const BYTE pdl = PdlClass();
    if (HeaderHas(model_header::kDualColor) && pdl != 11 && m_bColorCapable) {
      // Dual colour can be chosen with PDL classes 0 and 1; with the others except 11 the picture
      // is still drawn, but disabled.
      const bool bDualLocked = bColourLocked || (pdl != 0 && pdl != 1);
      PaintPicture(hdc, kPicDualColor, kDualColorButton, bDualLocked,
                   mode == kDualColor ? PictureSet{61417, 61414, 61413} : PictureSet{61418, 61416, 61415},
                   &m_bPictureEnabled[5]);
    }
  }
  if (hdc && m_hwndLockIcon) DrawPngInDlgItem(hWnd, hdc, kLockPicture, kLockIcon);
  EndPaint(hWnd, &ps);
}
