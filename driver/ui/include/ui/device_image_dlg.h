// CDeviceImageDlg: the job-time envelope-mode prompt. It asks the user to
// turn on the device's envelope mode and shows, above the message, a 3-D
// picture of the device model with the part that holds the job's paper
// source highlighted. The picture comes from the 3-D drawer module, bound
// by name at run time; without it (absent, switched off by the machine's
// settings, or unable to draw the model) the box shows two lines of text.
//
// The caller constructs the object, calls Run with the desktop as owner,
// the rendering core's module (the templates) and its printer data, and
// destroys the object: 1 (OK) lets the job go on, 2 (Cancel) cancels it.
#pragma once

#include <cstddef>

#include "platform/devmode.h"
#include "platform/types.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

class CPrinterData;
class CPrinterCommonData;
struct PRINTER_SETUP;

namespace zv::ui {

class CDeviceImageDlg {
 public:
  CDeviceImageDlg();
  ~CDeviceImageDlg();
  CDeviceImageDlg(const CDeviceImageDlg&) = delete;
  CDeviceImageDlg& operator=(const CDeviceImageDlg&) = delete;

  // 1 OK, 2 Cancel, -1 when the dialog cannot be created.
  INT_PTR Run(HWND hOwner, HINSTANCE hResources, CPrinterData* pData);

  static INT_PTR DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static CDeviceImageDlg* Current();

 private:
  friend struct DeviceImageDlgAccess;

  CPrinterData* m_pData = nullptr;
  HWND m_hOwner = nullptr;
  HINSTANCE m_hResources = nullptr;
};

}  // namespace zv::ui
