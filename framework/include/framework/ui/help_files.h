// The help files of the settings dialogs that carry their own help (the PDL
// settings dialogs, the ID-tracking password dialogs, the virtual-mailbox
// prompt): context-menu help through WinHelp from a per-language file, and
// help topics from a per-language compiled HTML help file of the model's
// series. Both files lie in the driver folder.
#pragma once

#include <string>

#include "platform/types.h"

struct ModelDataRecord;

namespace zv::ui {

// The context-menu help file of the English UI, which every language without
// a file of its own ends at.
inline constexpr char16_t kEnglishContextHelpFile[] = u"RADUZE84.RIR";

// The context-menu help file of a primary language byte: "VQWT", the code of
// ContextHelpCode and "84.HLP"; kEnglishContextHelpFile for English and for
// every language without a code.
std::u16string ContextHelpFile(BYTE bLanguage);

// The context-menu help file to open in `folder` (which ends in a path
// separator): the language's file when it can be read, else the English one
// when it can; empty when neither can.
std::u16string ChooseContextHelpPath(const std::u16string& folder, BYTE bLanguage);

// Whether the model header (section 1 with its record header) selects the
// second series of compiled help files: bit 27 of its word at 190.
bool UsesSecondHelpSeries(const ModelDataRecord* pModelHeader);

// The compiled help file of a primary language byte: "VQGO" (second series)
// or "VQGK", a two-letter code (1 AR, 5 CZ, 6 DA, 7 DE, 8 GR, 10 ES, 11 FI,
// 12 FR, 13 HE, 14 HU, 16 IT, 17 JP, 18 KO, 19 NL, 20 NO, 21 PO, 22 PT,
// 24 RO, 25 RU, 29 SW, 31 TU, 192 CS, 193 CT; EN for every other byte) and
// "84.CHM".
std::u16string CompiledHelpFile(BYTE bLanguage, bool bSecondSeries);

// The compiled help file to open from `folder`: the language's file when it
// can be read there, else the English file of the series, taken untested.
std::u16string ChooseCompiledHelpFile(const std::u16string& folder, BYTE bLanguage, bool bSecondSeries);

// Starts the HTML Help viewer of the Windows folder (hh.exe, by its full
// path) on one argument, "<file>::<topic>" in the ANSI code page, shown
// normally: the fallback when HTML Help opens no window. False when the
// viewer cannot be started.
bool StartHtmlHelpViewer(const std::string& file, const char* pszTopic);

}  // namespace zv::ui
