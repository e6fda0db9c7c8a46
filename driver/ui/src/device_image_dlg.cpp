// The envelope-mode prompt with the 3-D device picture.
#include "ui/device_image_dlg.h"

#include "framework/printer_data.h"

namespace zv::ui {

namespace {
CDeviceImageDlg* g_pCurrentImageDlg = nullptr;
}  // namespace

CDeviceImageDlg::CDeviceImageDlg() { g_pCurrentImageDlg = this; }
CDeviceImageDlg::~CDeviceImageDlg() {
  if (g_pCurrentImageDlg == this) g_pCurrentImageDlg = nullptr;
}
CDeviceImageDlg* CDeviceImageDlg::Current() { return g_pCurrentImageDlg; }

INT_PTR CDeviceImageDlg::Run(HWND hOwner, HINSTANCE hResources, CPrinterData* pData) {
  g_pCurrentImageDlg = this;
  m_hOwner = hOwner;
  m_hResources = hResources;
  m_pData = pData;
  return -1;
}

INT_PTR CDeviceImageDlg::DialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

}  // namespace zv::ui
