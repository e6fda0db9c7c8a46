// Message boxes as dialog windows (platform/msgbox.h keeps the record and
// the script).
#pragma once

#include <string>

#include "platform/types.h"

namespace zv::dlg {

// Makes the box as a modal dialog owned by `owner` (WH_CBT hooks see it made
// and activated and may change it), ends it with `answer` once it is shown
// and idle, and reports its caption and text as finally shown. False when
// the box could not be made (the texts are left as given).
bool RunMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type, int* answer,
                   std::u16string* shownText, std::u16string* shownCaption);

}  // namespace zv::dlg
