// The small job-time list dialogs that the print-time option step shows:
// the job e-mail address (JobEmailListDlg) and the user-login name
// (UserLoginListDlg). Both run modally from the templates of the rendering
// core (its module instance is given to Run), choose their template and
// code page by the dialog language and, after a confirmed entry, append it
// to the user's recent list.
//
// The caller constructs the object on its stack, calls Run once and
// destroys it. Each class keeps one process-wide pointer to its current
// object, so a process shows at most one dialog of a class at a time.
#pragma once

#include <cstddef>

#include "framework/job_entry_lists.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CPrinterData;
struct ModelDataRecord;
struct PRINTER_SETUP;

namespace zv::ui {

// What the two list dialogs share: the printer data they run for, the
// dialog language and code page, the title, and the steps of choosing the
// template, starting the dialog and opening its help.
class JobListDialogBase {
 public:
  // State after Run, for the caller.
  INT Result() const { return m_nResult; }
  WORD DialogLanguage() const { return m_wLanguage; }
  LPCSTR HelpFileName() const { return m_szHelpFile; }

 protected:
  JobListDialogBase() = default;
  ~JobListDialogBase() = default;
  JobListDialogBase(const JobListDialogBase&) = delete;
  JobListDialogBase& operator=(const JobListDialogBase&) = delete;

  // Keeps the printer data, its setup and model record, the owner and the
  // template module.
  void InitData(HWND hOwner, HINSTANCE hTemplates, CPrinterData* pData);
  // Sets the dialog language and code page; the template by the language:
  // ids[] for the right-to-left and East Asian languages, else vistaWestern
  // or older.
  INT ChooseListTemplate(const INT (&ids)[5], INT vistaWestern, INT older);
  bool IsWesternUILanguage();
  // OK, Cancel and the title in the dialog language; the dialog shown on top.
  void ShowCommonTexts(HWND hDlg);
  bool OnHelp(LPCSTR pszTopic);
  // The messages both dialogs take, handed to dlg's handlers.
  template <typename Dlg>
  static INT_PTR Dispatch(Dlg* pDlg, HWND hDlg, UINT uMsg, WPARAM wParam, LPCSTR pszHelpTopic);

  HWND m_hDlg = nullptr;
  INT m_nResult = 0;
  CPrinterData* m_pData = nullptr;
  HWND m_hOwner = nullptr;
  HINSTANCE m_hTemplates = nullptr;
  PRINTER_SETUP* m_pSetup = nullptr;
  ModelDataRecord* m_pModel = nullptr;
  WCHAR m_szTitle[260] = {};
  bool m_bInitialised = false;
  UINT m_uCodePage = 0;
  WORD m_wLanguage = 9;
  char m_szHelpFile[13] = {};
};

// The job e-mail address prompt (templates 172-178).
class JobEmailListDlg : public JobListDialogBase {
 public:
  static constexpr INT kLabelId = 1032;
  static constexpr INT kAddressId = 1033;
  static constexpr size_t kShortChars = 129;  // 128 characters and the terminator
  static constexpr size_t kLongChars = 257;   // 256 characters and the terminator

  JobEmailListDlg();
  ~JobEmailListDlg();
  JobEmailListDlg(const JobEmailListDlg&) = delete;
  JobEmailListDlg& operator=(const JobEmailListDlg&) = delete;

  // 1 after a valid address, 2 after Cancel, else what the dialog box gave
  // (-1 when it could not be made).
  INT_PTR Run(HWND hOwner, HINSTANCE hTemplates, CPrinterData* pData);

  static INT_PTR DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  // The process-wide current dialog (null when none was made).
  static JobEmailListDlg* Current();

  // State after Run, for the caller.
  bool LongAddressMode() const { return m_bLongMode != 0; }
  UINT DialogCodePage() const { return m_uCodePage; }

  // Template id by the dialog language; sets the dialog language and code
  // page.
  INT ChooseTemplate();

 private:
  friend struct JobListDialogAccess;
  friend class JobListDialogBase;
  void Init(HWND hOwner, HINSTANCE hTemplates, CPrinterData* pData);
  INT_PTR OnInitDialog(HWND hDlg);
  INT_PTR OnCommand(HWND hDlg, WPARAM wParam);
  void OnDestroy();

  UINT m_uLimit = 128;
  WCHAR m_szShort[kShortChars] = {};
  char m_szShortA[kShortChars] = {};
  WCHAR m_szLong[kLongChars] = {};
  char m_szLongA[kLongChars] = {};
  CJobEmailList m_list;
  BYTE m_bLongMode = 0;
};

// The user-login name prompt (templates 105-110, 153).
class UserLoginListDlg : public JobListDialogBase {
 public:
  UserLoginListDlg();
  ~UserLoginListDlg();
  UserLoginListDlg(const UserLoginListDlg&) = delete;
  UserLoginListDlg& operator=(const UserLoginListDlg&) = delete;

  // 1 after a valid name, 2 after Cancel, else what the dialog box gave.
  INT_PTR Run(HWND hOwner, HINSTANCE hTemplates, CPrinterData* pData);

  static INT_PTR DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static UserLoginListDlg* Current();

  // The name rule of this dialog: 1 accepted; -1 empty or longer than
  // nMaxLength; -2 the measured part too long (64 characters with a long-name
  // value, else 16); -3 a misplaced at sign. No full stop is required.
  static INT CheckUserName(LPCWSTR pszName, UINT nMaxLength, WORD wExtUserLogin);

  // The accepted name (empty before OK or after Cancel).
  LPCWSTR Name() const { return m_pszName ? m_pszName : u""; }
  UINT NameLimit() const { return m_uNameLimit; }

  INT ChooseTemplate();

 private:
  friend struct JobListDialogAccess;
  friend class JobListDialogBase;
  void Init(HWND hOwner, HINSTANCE hTemplates, CPrinterData* pData);
  INT_PTR OnInitDialog(HWND hDlg);
  INT_PTR OnCommand(HWND hDlg, WPARAM wParam);
  void OnDestroy();

  CUserLoginList m_list;
  LPWSTR m_pszName = nullptr;  // m_uNameLimit + 1 characters, owned
  UINT m_uNameLimit = 16;
};

}  // namespace zv::ui
