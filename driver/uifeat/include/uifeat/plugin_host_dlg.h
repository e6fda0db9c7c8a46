// CPlugInHostDlg: the modal dialog in which the Plug-ins page shows the
// property page of a feature module that brings its own control-set
// collection. The dialog places the page in its client area, sizes itself
// around it, puts OK and Cancel under it and closes on OK only when the
// page accepts its values.
#pragma once

#include "platform/types.h"
#include "platform/winuser_dialog.h"

class CApiControlSet;
class CApiPlugInModule_110;
class CApiPrinterData;

// Filled by the Plug-ins page, alive for the call of DoModal.
struct PlugInDialogRecord {
  INT codePage = 0;
  CApiPrinterData* printerData = nullptr;  // not owned
  CApiControlSet* controlSet = nullptr;    // the hosted page, the module collection's
  CApiPlugInModule_110* module = nullptr;  // the module whose page is shown
  HWND window = nullptr;
  bool vista = false;
  HFONT font = nullptr;
  WORD pointSize = 8;
  INT charset = 1;
  WCHAR faceName[32] = {};
};

class CPlugInHostDlg {
 public:
  static constexpr UINT kTemplateId = 3101;
  static constexpr INT kPictureId = 5080;

  static void Init(PlugInDialogRecord* pRecord);
  static UINT GetTemplateId() { return kTemplateId; }
  // Runs the dialog over the parent; the result is the dialog's.
  static INT_PTR DoModal(PlugInDialogRecord* pRecord, HINSTANCE hResource, HWND hParent);
  static INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // The extra height below the page by the screen's vertical resolution.
  static INT ExtraHeight(INT nDpiY);
  // Whether the language (whole id) takes "Segoe UI" on Vista or later.
  static bool UsesSegoeUi(WORD wLanguage);
  // The dialog font by the low byte of the UI language.
  static void ChooseFont(PlugInDialogRecord* pRecord, WORD wLanguage);

 private:
  static INT_PTR OnMessage(PlugInDialogRecord* pRecord, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static void Layout(PlugInDialogRecord* pRecord);
  static void Close(PlugInDialogRecord* pRecord, bool bOk);
  static void OnHelp(PlugInDialogRecord* pRecord, const HELPINFO* pInfo);
  static void SetItemTexts(PlugInDialogRecord* pRecord, WORD wLanguage);
};
