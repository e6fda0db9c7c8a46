// The dialog font of the driver's dialogs and tabs: character set, point
// size and face by user-interface language, and the font made from them.
// The dialog base (BaseDlg::InitDialogFont) and the tab base (its tab font)
// take the same table.
#pragma once

#include "platform/types.h"
#include "platform/wingdi.h"

namespace zv::ui {

inline constexpr BYTE kDefaultCharset = 1;
inline constexpr BYTE kShiftJisCharset = 128;
inline constexpr BYTE kHangulCharset = 129;
inline constexpr BYTE kGb2312Charset = 134;
inline constexpr BYTE kBig5Charset = 136;
inline constexpr BYTE kHebrewCharset = 177;
inline constexpr BYTE kArabicCharset = 178;
inline constexpr BYTE kThaiCharset = 222;

inline constexpr const WCHAR* kFaceSegoeUi = u"Segoe UI";
inline constexpr const WCHAR* kFaceMicrosoftSansSerif = u"Microsoft Sans Serif";
inline constexpr const WCHAR* kFaceMsSansSerif = u"MS Sans Serif";

struct DialogFontChoice {
  BYTE bCharset = kDefaultCharset;
  INT nPoints = 8;
  LPCWSTR pszFace = kFaceMicrosoftSansSerif;  // the wide face
  LPCSTR pszNarrowFace = "Sans Serif";        // the face of an ANSI font
  // The "Vista layout" test of a language without an entry of its own ran:
  // the dialog's effective language becomes the printer data's language.
  bool bLanguageReset = false;
};

// The dialog font for a dialog whose effective language (the setup record's
// override applied) is wEffective, on a printer whose own UI language is
// wPrinterData, on Windows Vista or later when bVista. By the effective
// language's low byte:
//   1, 41  Arabic charset, 8 pt;   13 Hebrew, 8;   30 Thai, 8
//   17 Shift-JIS, 9, "Ms UI Gothic";   18 Hangul, 9, "Gulim"
//   192 GB2312, 9, "Simsun";   193 Big5, 9, "PMingliu"
//   9 default charset, 8, "Segoe UI" on Vista or later
//   any other: default charset, 8, "Segoe UI" on Vista or later when the
//   printer data's language is a Vista-layout language (that test resets
//   the effective language, see bLanguageReset)
// Faces not named are "Microsoft Sans Serif" (narrow "Sans Serif"); a named
// face is also the narrow face.
DialogFontChoice ChooseDialogFont(WORD wEffective, WORD wPrinterData, bool bVista);

// Makes the font of a choice for a device whose LOGPIXELSY is nDpiY:
// height -MulDiv(points, nDpiY, 72), weight 400, no italic, underline or
// strike-out, the choice's charset, OUT_TT_PRECIS, CLIP_EMBEDDED,
// PROOF_QUALITY, default pitch and the wide (or, with bNarrow, the narrow)
// face. Null when the font cannot be made. The caller deletes it.
HFONT CreateDialogFont(const DialogFontChoice& choice, INT nDpiY, bool bNarrow = false);

// The same, for the device context's LOGPIXELSY (the screen without one).
HFONT CreateDialogFontForDC(const DialogFontChoice& choice, HDC hdc, bool bNarrow = false);

}  // namespace zv::ui
