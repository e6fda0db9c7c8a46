// The application-profile dialogs' list font (profile_list_font.h).
#include "profile/profile_list_font.h"

#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/wingdi_text.h"

namespace profile_list_font {

// Choose picks a face, character set and point size from a language byte, and Create turns such a
// Choice into a GDI font at the screen's vertical resolution. ChooseDropDown runs Choose first and
// then changes the result for language 30. Fields that no case sets keep the values Choice starts
// with.
Choice Choose(BYTE bLanguage, bool bVistaFace) {
  Choice c;
  c.pszFace = bVistaFace ? "Segoe UI" : "Sans Serif";
  switch (bLanguage) {
    case 1:
    case 41: c.bCharSet = 178; c.nPoints = 9; break;
    case 2:
    case 25: c.bCharSet = 204; break;
    case 5:
    case 14:
    case 21:
    case 24: c.bCharSet = 238; break;
    case 8: c.bCharSet = 161; c.nPoints = 9; break;
    case 13: c.bCharSet = 177; c.nPoints = 9; break;
    case 17: c.bCharSet = 128; c.nPoints = 9; c.pszFace = "Ms UI Gothic"; break;
    case 18: c.bCharSet = 129; c.nPoints = 9; c.pszFace = "Gulim"; break;
    case 30: c.bCharSet = 222; c.nPoints = 9; break;
    case 31: c.bCharSet = 162; c.nPoints = 9; break;
    case 192: c.bCharSet = 134; c.nPoints = 9; c.pszFace = "Simsun"; break;
    case 193: c.bCharSet = 136; c.nPoints = 9; c.pszFace = "PMingliu"; break;
    default: break;
  }
  return c;
}

Choice ChooseDropDown(BYTE bLanguage, bool bVistaFace) {
  Choice c = Choose(bLanguage, bVistaFace);
  if (bLanguage == 30) {
    c.nPoints = 9;
    // Replaces the 222 that Choose gave; the 9 points are the ones it had already set.
    c.bCharSet = 1;
  }
  return c;
}

HFONT Create(const Choice& choice) {
  INT nDpi = 96;
  if (HDC hScreen = GetDC(nullptr)) {
    nDpi = GetDeviceCaps(hScreen, LOGPIXELSY);
    ReleaseDC(nullptr, hScreen);
  }
  // The negative height asks for character height, not cell height: 9 points at 96 dpi give
  // MulDiv(9, 96, 72) = 12, passed as -12. The caller owns the font and must delete it.
  return CreateFontA(-MulDiv(choice.nPoints, nDpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, choice.bCharSet,
                     OUT_TT_PRECIS, CLIP_EMBEDDED, PROOF_QUALITY, DEFAULT_PITCH, choice.pszFace);
}

}  // namespace profile_list_font
