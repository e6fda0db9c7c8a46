// PrintOptionUBoxDlg: the job-time prompt for a user box (its number and
// password, one of the user's own boxes, or a new box), a private-print
// access code or a job-storage code.
//
// The print-time code makes one object per showing, calls Run once and
// destroys the object. The job-retention mode of the job's main private
// block chooses the form: 3 private print, 2 job storage, anything else the
// user-box form. The dialog never writes the DEVMODE: after OK it hands the
// box or code over through the per-user lists that the rendering core takes
// at the start of the document ("UserBoxList", "PrivatePrintList",
// "JobStorageList"), and records a box created at print time in the
// printer's user-box list.
#pragma once

#include "platform/types.h"

class CPrinterData;

namespace zv::ui {

class PrintOptionUBoxDlg {
 public:
  PrintOptionUBoxDlg();
  ~PrintOptionUBoxDlg();
  PrintOptionUBoxDlg(const PrintOptionUBoxDlg&) = delete;
  PrintOptionUBoxDlg& operator=(const PrintOptionUBoxDlg&) = delete;

  // Shows the form modally with its template from templateModule, owned by
  // parent. 1 OK (the job goes on), 2 Cancel (the job is cancelled).
  INT_PTR Run(HWND parent, HINSTANCE templateModule, CPrinterData* pPrinterData);
};

}  // namespace zv::ui
