// The preview panel's host window under the printing-preferences sheet:
// the template by language and screen, the sheet grown by the panel's
// height and kept inside the work area, the panel placed where the sheet's
// OK button was and the OK and Cancel buttons moved below it. The tab base
// and the Quick Print tab make the host through this one function.
#pragma once

#include "platform/types.h"
#include "platform/winuser.h"

class CApiPrinterData;

namespace zv::uifeat {

// Host templates: full and small form for the languages of the first
// group (Catalan, Danish, German, Greek, Finnish, Dutch, Norwegian, Polish,
// Russian, Swedish), then for every other language.
inline constexpr UINT kHostTemplateFull = 11221, kHostTemplateSmall = 11708;
inline constexpr UINT kHostTemplateOtherFull = 11793, kHostTemplateOtherSmall = 11794;

// The lower half of the panel is hidden: the printer value
// "ZvHideLowerPanel" (4 bytes) when it can be read, else bit 25 of the setup
// flags (+16). False without printer data.
bool IsLowerPanelHidden(CApiPrinterData* pPrinterData);
// The desktop is lower than 864 pixels at 96 dots per inch.
bool IsLowScreen();
// The host template for a UI language (its low byte the primary language)
// and the small form (a generic model, a low screen or a hidden lower
// panel).
UINT PanelHostTemplate(WORD wLanguage, bool bSmall);
// The gap between the panel and the sheet's buttons, in pixels.
INT PanelHostGap(bool bLowScreen, bool bHighDpi);
// The desktop less the edge that a shown task bar covers.
RECT PanelWorkArea();
// Makes the host from template uTemplate of hInstance as a child of the
// sheet, grows and places the sheet, moves the host and the OK and Cancel
// buttons. Null when the template cannot be made.
HWND CreatePanelHost(HWND hSheet, HINSTANCE hInstance, UINT uTemplate, INT nGap);

}  // namespace zv::uifeat
