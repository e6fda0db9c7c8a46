#include "framework/ui/dialog_fonts.h"

#include "framework/ui/ui_language.h"
#include "platform/memory.h"
#include "platform/wingdi_text.h"
#include "platform/screen.h"
#include "platform/winuser.h"

namespace zv::ui {

DialogFontChoice ChooseDialogFont(WORD wEffective, WORD wPrinterData, bool bVista) {
  DialogFontChoice c;
  switch (wEffective & 0xFF) {
    case 1:
    case 41:
      c.bCharset = kArabicCharset;
      break;
    case 13:
      c.bCharset = kHebrewCharset;
      break;
    case 30:
      c.bCharset = kThaiCharset;
      break;
    case 17:
      c.bCharset = kShiftJisCharset;
      c.nPoints = 9;
      c.pszFace = u"Ms UI Gothic";
      c.pszNarrowFace = "Ms UI Gothic";
      break;
    case 18:
      c.bCharset = kHangulCharset;
      c.nPoints = 9;
      c.pszFace = u"Gulim";
      c.pszNarrowFace = "Gulim";
      break;
    case 192:
      c.bCharset = kGb2312Charset;
      c.nPoints = 9;
      c.pszFace = u"Simsun";
      c.pszNarrowFace = "Simsun";
      break;
    case 193:
      c.bCharset = kBig5Charset;
      c.nPoints = 9;
      c.pszFace = u"PMingliu";
      c.pszNarrowFace = "PMingliu";
      break;
    case 9:
      if (bVista) {
        c.pszFace = kFaceSegoeUi;
        c.pszNarrowFace = "Segoe UI";
      }
      break;
    default:
      // The layout test is asked on Vista or later only; asking it is what
      // brings the dialog back to the printer data's language.
      if (bVista) {
        c.bLanguageReset = true;
        if (IsVistaLayoutLanguage(wPrinterData)) {
          c.pszFace = kFaceSegoeUi;
          c.pszNarrowFace = "Segoe UI";
        }
      }
      break;
  }
  return c;
}

HFONT CreateDialogFont(const DialogFontChoice& choice, INT nDpiY, bool bNarrow) {
  const int nHeight = -MulDiv(choice.nPoints, nDpiY, 72);
  if (bNarrow) {
    return CreateFontA(nHeight, 0, 0, 0, 400, FALSE, FALSE, FALSE, choice.bCharset, OUT_TT_PRECIS, CLIP_EMBEDDED,
                       PROOF_QUALITY, 0, choice.pszNarrowFace);
  }
  return CreateFontW(nHeight, 0, 0, 0, 400, FALSE, FALSE, FALSE, choice.bCharset, OUT_TT_PRECIS, CLIP_EMBEDDED,
                     PROOF_QUALITY, 0, choice.pszFace);
}

HFONT CreateDialogFontForDC(const DialogFontChoice& choice, HDC hdc, bool bNarrow) {
  if (hdc) return CreateDialogFont(choice, GetDeviceCaps(hdc, LOGPIXELSY), bNarrow);
  HDC hScreen = GetDC(nullptr);
  const INT nDpiY = hScreen ? GetDeviceCaps(hScreen, LOGPIXELSY) : 96;
  if (hScreen) ReleaseDC(nullptr, hScreen);
  return CreateDialogFont(choice, nDpiY, bNarrow);
}

}  // namespace zv::ui
