// CControlSetJob2: the Job tab of the document sheet.
//
// The page edits the job settings the job ticket carries: job storage (mode,
// job ID, asking for the ID at print time), the custom job name, the user
// login (mode, user name and password) and job accounting (mode and code).
// Each setting is read and written through its accessor of the settings
// object (framework/settings/driver_control.h), bound for the moment of the
// call to the sheet's own working DEVMODE and setup record, so that the page
// gives the bytes the accessor gives. Only the settings the user changed are
// written, when the sheet applies.
//
// The PIN button opens the private-print PIN dialog (uifeat/private_print_dlg.h);
// the client button, shown when the setup gives this computer a code, a
// login or a print-management account of its own, the client settings
// dialog in Job-tab mode (uifeat/admin_client_dlg.h).
//
// The job ID, the login password and the accounting code are secrets: their
// edits hide what is typed, they never reach debug output, and the job ID is
// stored enciphered by the job-storage accessor. Buffers that held them are
// wiped.
//
// While the Job-tab lock group is locked (IsSettingGUILocked with the group
// mask 0x40) every control of the page is disabled. User login and job
// accounting are printer-wide settings: their controls are disabled too for
// a user who may not change the printer's shared settings, or while the
// administrator settings are locked, as their accessors would refuse them.
#pragma once

#include <memory>

#include "platform/types.h"
#include "uifeat/tab_base.h"

class CDriverControl;

// Tab, private data and help of the page; its template in the resource module.
inline constexpr DWORD kJobPrivateDataId = TabPrivateDataId(kTabIdJob);
inline constexpr DWORD kJobHelpContext = TabHelpContext(kTabIdJob);
inline constexpr UINT kJobPageTemplate = 23100;

// Controls of the page.
inline constexpr INT kJobStorageMode = 23110;    // combo box: item data the storage mode (4 off)
inline constexpr INT kJobStorageId = 23111;      // edit, hidden text, at most 32 characters
inline constexpr INT kJobStorageAsk = 23112;     // check box: ask for the ID when printing
inline constexpr INT kJobCustomName = 23113;     // check box: custom job name on
inline constexpr INT kJobNameText = 23114;       // edit, at most 79 bytes
inline constexpr INT kJobLoginMode = 23115;      // combo box: item data the login mode 0..4
inline constexpr INT kJobLoginUser = 23116;      // edit
inline constexpr INT kJobLoginPassword = 23117;  // edit, hidden text
inline constexpr INT kJobAccountMode = 23118;    // combo box: item data the accounting mode 0..5
inline constexpr INT kJobAccountCode = 23119;    // edit, hidden digits, at most 8
inline constexpr INT kJobPinButton = 23153;      // button: the private-print PIN dialog
inline constexpr INT kJobClientButton = 23154;   // button: the client settings dialog (shown when it applies)

// The Job-tab group of the GUI locks.
inline constexpr DWORD kJobTabLockGroup = 0x40;

class CControlSetJob2 : public CAPIMainControlSet {
 public:
  CControlSetJob2();
  ~CControlSetJob2() override;

  // Loads the controls from the settings and applies the lock; then the
  // base's answer.
  bool Activate(UINT nCtrlId) override;
  // A job ID, name or code that its accessor would refuse keeps the page.
  bool DeActivate(UINT nCtrlId) override;
  // The sheet's OK and Apply: the fields' check, then OnApply.
  bool CanApply() override;
  // Writes the changed settings through their accessors; false (nothing
  // more written) at the first accessor that refuses.
  bool OnApply() override;
  bool IsChanged() override { return m_dwChanged != 0; }

  // Whether the page's controls are disabled by the Job-tab lock.
  bool IsPageLocked() const { return m_bLocked; }
  // Whether the printer-wide controls (login, accounting) are disabled.
  bool ArePrinterWideSettingsLocked() const { return m_bPrinterWideLocked; }

  // The settings object bound to the sheet's working DEVMODE and setup
  // record (the printer data's); null when it cannot be made.
  static std::unique_ptr<CDriverControl> OpenSheetSettings(CApiPrinterData* pPrinterData);

 protected:
  void OnInitPage(HWND hWnd) override;
  INT_PTR OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

 private:
  enum : DWORD { kStorage = 1, kName = 2, kLogin = 4, kAccount = 8 };
  void FillLists(HWND hWnd);
  void LoadControls();
  void UpdateEnabling();
  bool FieldsAcceptable();
  bool WriteStorage(CDriverControl& dc);
  bool WriteName(CDriverControl& dc);
  bool WriteLogin(CDriverControl& dc);
  bool WriteAccount(CDriverControl& dc);
  void WipeSecretFields();
  // The private-print PIN dialog on the sheet's private block, a storage
  // choice made on the page written there first; after OK the job ID and
  // its ask box show what the dialog stored.
  void OnPinButton(HWND hWnd);
  void OnClientButton(HWND hWnd);
  void LoadStorageControls(HWND hWnd, CDriverControl* dc);

  DWORD m_dwChanged = 0;
  bool m_bLoading = false;
  bool m_bLocked = false;
  bool m_bPrinterWideLocked = false;
  bool m_bListsFilled = false;
};
