// Help of the job-time dialogs: one topic of the compiled help file that
// lies in the driver folder, offered first to the web-help program of the
// printer data and then to the HTML help viewer.
#pragma once

#include <cstddef>

#include "platform/types.h"

class CPrinterData;

namespace zv::ui {

// Room of a dialog's help-file name: 12 characters and the terminator.
inline constexpr size_t kJobHelpFileChars = 13;

// The help file of the series (GO when bGoSeries, else GK) for the low
// byte of a language id: "VQG" + series letter + language code + "84.CHM";
// English for a language the table does not name.
void SelectJobHelpFile(bool bGoSeries, BYTE bLanguage, char szName[kJobHelpFileChars]);

// The series of a model header: bit 27 of its flag word at 190 chooses GO.
bool IsGoHelpSeries(CPrinterData* pData);

// The steps every job-time dialog runs on a help request. The file is
// chosen by bFileLanguage and stored into szHelpFile; a missing file gives
// the English file of the same series. The web-help program is given
// bWebLanguage, the topic and the path; when it does not start, the HTML
// help viewer opens the topic without an owner window. uCodePage converts
// the driver folder (0: each character's low byte). True when the web help
// or the viewer took the topic; false without a topic, without printer
// data, or when neither opened.
bool ShowJobDialogHelp(CPrinterData* pData, BYTE bFileLanguage, BYTE bWebLanguage, LPCSTR pszTopic, UINT uCodePage,
                       char szHelpFile[kJobHelpFileChars]);

}  // namespace zv::ui
