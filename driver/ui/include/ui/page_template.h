// The dialog template every page of a sheet is made from: one per sheet,
// chosen from the sheet kind, the UI language, the screen and the system.
#pragma once

#include "platform/types.h"

class CPrinterData;

namespace zv::ui {

// The page templates of the library (dialog resources).
inline constexpr WORD kPageTemplateIds[] = {110,  1150, 1151, 1153, 1154, 1155, 1156, 1157, 1158, 1159, 1160,
                                            1161, 1162, 1163, 1164, 1165, 1166, 1167, 1168, 1169, 1170, 1171};

enum class ScreenClass { kNormal, kMedium, kHigh };

// What the choice depends on.
struct TemplateFacts {
  INT nSheetKind = 2;        // 1 device, 2 document
  BYTE bLanguage = 9;        // low byte of the effective UI language
  ScreenClass screen = ScreenClass::kNormal;
  bool bSmallDesktop = false;   // right edge <= 1280 and bottom edge <= 1024
  INT nDesktopHeight96 = 1080;  // desktop height at 96 dots per inch
  LANGID wSystemLanguage = 0x409;
  bool bServer2003OrLater = true;
  bool bVistaOrLater = true;
  bool bNt5Family = false;
  bool bWin10OrLater = true;
};

WORD ChoosePageTemplate(const TemplateFacts& facts);
// The facts of the printer data's screen, language and system.
TemplateFacts GatherTemplateFacts(CPrinterData* pPrinterData, INT nSheetKind);

// The sheet's UI language: the setup record's user choice when it is on,
// else the printer data's language; 0 without printer data.
WORD SheetUILanguage(CPrinterData* pPrinterData);

}  // namespace zv::ui
