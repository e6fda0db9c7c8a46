// Fitting a dialog's title to its text without cutting it: the framework's
// fit gives three quarters of the text's extent plus the margin, which cuts
// every title wider than four margins; the colour and quality dialogs give
// the whole extent plus the margin.
#pragma once

#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"

namespace zv::uifeat {

void FitLabelToWholeText(HWND hDlg, INT nCtrlId, INT nMargin);

}  // namespace zv::uifeat
