// The list font of the application-profile dialogs (the binding list and the
// binding editor's profile list and drop-down) by the UI language.
#pragma once

#include "platform/types.h"
#include "platform/wingdi.h"

namespace profile_list_font {

struct Choice {
  BYTE bCharSet = 1;
  INT nPoints = 8;
  const char* pszFace = "Sans Serif";
};

// The font of the low byte of the UI language; bVistaFace: the default
// face is "Segoe UI" (Vista or later and a Vista-layout language), else
// "Sans Serif".
Choice Choose(BYTE bLanguage, bool bVistaFace);
// The drop-down of the binding editor: Thai takes the list's face at 9
// points with the default character set, every other language the list
// font itself.
Choice ChooseDropDown(BYTE bLanguage, bool bVistaFace);
// The font made from the 8-bit face at the screen's dpi; null when it
// cannot be made (the caller deletes it).
HFONT Create(const Choice& choice);

}  // namespace profile_list_font
