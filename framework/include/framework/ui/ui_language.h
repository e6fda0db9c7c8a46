// The operating-system and user-interface language tests every dialog, tab
// and page of the driver asks. One copy: the dialog bases, the tab base and
// the modules that do not link the tab library call these.
//
// A language id is a 16-bit Windows language id whose low byte is the
// primary language (1 Arabic, 7 German, 9 English, 12 French, 13 Hebrew,
// 22 Portuguese, 41 Farsi ...), with the driver's own 192 (Simplified
// Chinese) and 193 (Traditional Chinese).
#pragma once

#include "platform/types.h"

namespace zv::ui {

// The reported system's major version is above 4 (Windows 2000 or later),
// above 5 (Windows Vista or later), above 9 (Windows 10 or later).
bool IsWin2000OrLater();
bool IsWinVistaOrLater();
bool IsWin10OrLater();

// The languages laid out with the newer templates and the "Segoe UI" face:
// primary 7, 9, 10, 16, 19; 12 except the full id 0x0C0C; 22 except 0x0816.
bool IsVistaLayoutLanguage(WORD wLanguage);

// Right-to-left reading: primary language 1, 13 or 41.
bool IsRTLLanguage(WORD wLanguage);

// Languages whose narrow texts the dialog templates' own font serves: an
// ANSI dialog sets only the text of a control for primary 6, 7, 9, 10, 11,
// 12, 16, 19, 20, 22 and 29, and gives every other language its font.
bool KeepsTemplateFontForNarrowText(WORD wLanguage);

// Drops the ellipsis of a menu-like label, in place. In a right-to-left
// language (IsRTLLanguage) the first "..." is removed; in any other the
// text ends where the first "..." begins or, when there is none, at the
// first "?". A text with neither, and a null text, stay as they are. Only
// ever shortens the text; it reads no further than its terminator.
void TrimEllipsis(LPWSTR pszText, WORD wLanguage);

// The two-letter code in the name of a dialog's context-menu help file for
// the primary language byte (5 "CZ", 7 "DE", 9 "EN", 10 "SP", 12 "FR",
// 16 "IT", 17 "JP", 21 "PL", 22 "PT", 25 "RU", 192 "CS", 193 "CT"); null for
// any other language.
const char* ContextHelpCode(BYTE bLanguage);

}  // namespace zv::ui
