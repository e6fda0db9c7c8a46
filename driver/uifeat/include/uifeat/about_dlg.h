// CAboutDlg: the About box of the printing-preferences and printer-properties
// sheets, opened through the library's RunAbout export or made by GetClass
// ("CAboutDlg").
//
// This build carries no About template yet: the dialog shows nothing, and its
// modal run returns at once as a box closed with Cancel.
#pragma once

#include "platform/types.h"

class CApiCtrlSetCollection;

class CAboutDlg {
 public:
  CAboutDlg() = default;
  CAboutDlg(const CAboutDlg&) = delete;
  CAboutDlg& operator=(const CAboutDlg&) = delete;
  // The owner of an object from GetClass deletes it through this destructor.
  virtual ~CAboutDlg() = default;

  // Runs the box modally for the owner window, the main private block
  // (pdMain) and the control-set collection that owns it; returns when the
  // box is closed, with the command that closed it (IDCANCEL).
  virtual INT_PTR DoModal(HWND hParent, LPVOID pMainPrivateData, CApiCtrlSetCollection* pOwner);

  // The values of the last DoModal.
  HWND Parent() const { return m_hParent; }
  LPVOID MainPrivateData() const { return m_pMainPrivateData; }
  CApiCtrlSetCollection* Owner() const { return m_pOwner; }

 private:
  HWND m_hParent = nullptr;
  LPVOID m_pMainPrivateData = nullptr;
  CApiCtrlSetCollection* m_pOwner = nullptr;
};

// CAboutStatusMonitorDlg: the status-monitor settings dialog the Plug-ins
// page opens. Until its own dialog is built it answers as the About box
// placeholder does (closed with IDCANCEL, nothing changed).
class CAboutStatusMonitorDlg : public CAboutDlg {};
