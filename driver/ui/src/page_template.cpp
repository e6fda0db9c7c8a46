/*
 * Picks the dialog template number for a property page from the sheet kind, language, Windows
 * version and screen. GatherTemplateFacts does the system and printer queries and fills a
 * TemplateFacts; ChoosePageTemplate then decides from those facts alone, handing medium screens to
 * MediumTemplate. SheetUILanguage supplies the language whose low byte the rules compare.
 */
#include "ui/page_template.h"

#include <initializer_list>

#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/ui/ui_language.h"
#include "platform/locale.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/winuser.h"
#include "ui/sheet_preparation.h"

namespace zv::ui {

namespace {

bool In(BYTE b, std::initializer_list<int> set) {
  for (int v : set)
    if (b == v) return true;
  return false;
}

// The tests run in order and the first match returns. A document sheet in language 7 gets 1161
// from Vista on, 1157 on the older NT 5 family and 1160 otherwise.
WORD MediumTemplate(const TemplateFacts& f) {
  const BYTE l = f.bLanguage;
  if (f.nSheetKind == 1) {
    if (In(l, {1, 13, 17, 192})) return 110;
    if (l == 18) return 1167;
    if (l == 193) return f.bWin10OrLater ? 1167 : 110;
    return f.bVistaOrLater ? 1167 : 110;
  }
  if (In(l, {1, 13, 192, 193})) return 1160;
  if (l == 6) return 1170;
  if (l == 17) return 1158;
  if (l == 18) return f.bWin10OrLater ? 1160 : 1166;
  if (In(l, {3, 7, 8, 11, 19, 20, 21, 25, 29})) return f.bVistaOrLater ? 1161 : (f.bNt5Family ? 1157 : 1160);
  if (In(l, {5, 9, 10, 12, 14, 16, 22, 24, 30, 31, 42})) return f.bVistaOrLater ? 1159 : 1160;
  return f.bVistaOrLater ? 1161 : 1160;
}

}  // namespace

// A base number is chosen by language, then adjusted for the screen. Sheet kind 1 keeps 110 on
// high and normal screens, since no adjustment there applies to it.
WORD ChoosePageTemplate(const TemplateFacts& f) {
  const BYTE l = f.bLanguage;
  const bool bDocument = f.nSheetKind != 1;
  WORD t = 110;
  if (bDocument) {
    if (In(l, {3, 7, 8, 11, 19}))
      t = 1171;
    else if (l == 6)
      t = 1169;
    else if (In(l, {16, 20, 21, 25, 29}))
      t = 1150;
    else if (l == 17)
      t = (f.wSystemLanguage == 0x411 && f.bServer2003OrLater) ? 1153 : 1151;
    else
      t = 1153;
  }
  switch (f.screen) {
    case ScreenClass::kHigh:
      if (t == 1150)
        t = f.bSmallDesktop ? 1164 : 1162;
      else if (t == 1151)
        t = 1163;
      else if (t == 1153)
        t = 1164;
      // These languages override the mapping above. Language 20 starts at 1150, becomes 1162 or
      // 1164, and ends at 1168; language 16 keeps the mapped number.
      if (bDocument) {
        if (In(l, {3, 6, 7, 8, 11, 19, 20, 21, 25, 29}))
          t = 1168;
        else if (l == 18)
          t = f.bWin10OrLater ? 1164 : 1165;
      }
      break;
    case ScreenClass::kNormal:
      if (f.nDesktopHeight96 < 700) {
        if (t == 1150)
          t = 1154;
        else if (t == 1151)
          t = 1155;
        else if (t == 1153)
          t = 1156;
      }
      break;
    case ScreenClass::kMedium:
      // Replaces the base number entirely.
      t = MediumTemplate(f);
      break;
  }
  return t;
}

TemplateFacts GatherTemplateFacts(CPrinterData* pPrinterData, INT nSheetKind) {
  TemplateFacts f;
  f.nSheetKind = nSheetKind;
  f.wSystemLanguage = GetSystemDefaultLangID();
  f.bServer2003OrLater = IsServer2003OrLater();
  f.bVistaOrLater = IsWinVistaOrLater();
  f.bNt5Family = IsNt5Family();
  f.bSmallDesktop = GetDesktopRight() <= 1280 && GetDesktopBottom() <= 1024;
  RECT rc{};
  GetWindowRect(GetDesktopWindow(), &rc);
  HDC hdc = GetDC(nullptr);
  const int dpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
  if (hdc) ReleaseDC(nullptr, hdc);
  // Scales the height to 96 dpi: 1080 pixels at 144 dpi count as 720, just above the limit of 700
  // for the low templates.
  f.nDesktopHeight96 = MulDiv(rc.bottom - rc.top, 96, dpi);
  // Without printer data the version flag, screen class and language keep their initial values.
  if (!pPrinterData) return f;
  f.bWin10OrLater = pPrinterData->IsWin10OrLater();
  f.screen = pPrinterData->IsHighDpiScreen()     ? ScreenClass::kHigh
             : pPrinterData->IsMediumDpiScreen() ? ScreenClass::kMedium
                                                 : ScreenClass::kNormal;
  // A language id of 0x0411 becomes 17, the form the template lists use.
  f.bLanguage = static_cast<BYTE>(SheetUILanguage(pPrinterData) & 0xFF);
  return f;
}

// A language the user has set wins over the printer data's own.
WORD SheetUILanguage(CPrinterData* pPrinterData) {
  if (!pPrinterData) return 0;
  const PRINTER_SETUP* pSetup = pPrinterData->GetPrinterSetup();
  if (pSetup && pSetup->bUserSetChange) return LOWORD(pSetup->dwUserLangID);
  return pPrinterData->GetLanguageId();
}

}  // namespace zv::ui
