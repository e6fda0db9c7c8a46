// PrintOptionUBoxDlg: the job-time prompt for a user box (its number and
// password, one of the user's own boxes, or a new box), a private-print
// access code or a job-storage code.
//
// The print-time code makes one object per showing, calls Run once and
// destroys the object. The job-retention mode of the job's main private
// block chooses the form: 3 private print, 2 job storage, anything else the
// user-box form, whose own variant follows the block's user-box mode (0 box
// number and password, 2 a box from the printer's list, 3 the user's own
// boxes or a new box). The dialog never writes the DEVMODE: after OK it
// hands the box or code over through the per-user lists that the rendering
// core takes at the start of the document ("UserBoxList",
// "PrivatePrintList", "JobStorageList"), and records a box created at print
// time in the printer's user-box list ("JtUBOXCount", "JtUBOXData").
//
// Run answers 1 (OK: the job goes on) or 2 (Cancel). A prompt that cannot
// be shown (no template module, no template, no printer data) also ends
// with 2, so that no job starts without the box or code it needs.
//
// No debug line carries a box password, an access code or a job code.
// Source files: print_option_ubox_dlg.cpp (forms, filters, OK rules),
// print_option_ubox_lists.cpp (the printer's box list and the hand-over).
#pragma once

#include <string>

#include "framework/job_entry_lists.h"
#include "framework/user_box_list.h"
#include "platform/types.h"
#include "platform/wingdi.h"
#include "ui/job_dialog_help.h"

class CPrinterData;
struct PDMAIN;
struct PRINTER_SETUP;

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

  // ---- Control and template ids ------------------------------------------
  static constexpr int kSharedLine = 1005, kSharedBox = 1012, kNumberLabel = 1013, kPasswordLabel = 1014,
                       kNumberEdit = 1015, kNumberCombo = 1016, kPasswordEdit = 1017, kNameLabel = 1018,
                       kNameEdit = 1019, kUserLabel = 1020, kUserEdit = 1021, kListLabel = 1022, kBoxList = 1023,
                       kRequirePassword = 1024, kLongCodeEdit = 1030;

  // ---- The parts the procedures use (public for the tests) --------------
  // The template of the user-box form: loads the box list and counts the
  // user's own boxes first.
  WORD GetLocalizedDlgID();
  // The code forms' template (169, 170, 171).
  WORD GetCodeDlgID() const;
  static bool IsSegoeUILanguage(WORD wLanguageId);
  // Private print may go without a code: device class 3 or more and model
  // family 62 or more, not 70.
  bool AllowsEmptyCode() const;
  // Reads the printer's user-box list; true when records were read.
  bool LoadBoxList();
  void ClearBoxList();
  bool AppendBoxRecord(const UserBoxRecord& record);
  void CountOwnBoxes();
  // The first box whose number has the integer value of the text becomes
  // the cursor; the text becomes the box number and, in mode 2 for a box
  // without a password, its stored password the box password.
  bool FindBox(const std::u16string& number);
  // The current user's name (GetUserNameW, else Winlogon's DefaultUserName).
  std::u16string CurrentUserName() const;

  DWORD OwnBoxCount() const { return m_dwOwnBoxes; }
  DWORD BoxCount() const { return m_dwBoxCount; }
  const UserBoxNode* BoxListHead() const { return m_pBoxHead; }
  BYTE DialogLanguageByte() const { return static_cast<BYTE>(m_wLanguage & 0xFF); }
  UINT CodePage() const { return m_uCodePage; }
  const std::u16string& BoxNumber() const { return m_boxNumber; }
  static PrintOptionUBoxDlg* Running() { return s_pRunning; }
  // The help file the last help request chose ("" before the first).
  const char* HelpFileName() const { return m_szHelpFile; }

 private:
  static INT_PTR PrintOptionUBoxDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static INT_PTR PrintOptionPrivatePrintDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static INT_PTR PrintOptionJobStorageDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static INT_PTR CodeDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, bool bPrivatePrint);

  // The user-box form.
  void OnInitDialog(HWND hDlg);
  void SetDialogTexts();
  void InitBoxControls();
  bool InsertBoxColumns();
  void FillBoxListView();
  void OnCommand(WPARAM wParam);
  void OnNotify(LPARAM lParam);
  void OnOk();
  void OnDestroy();
  void FilterBoxNumber();
  void FilterPasswordText();
  HFONT GetPasswordFont();
  bool IsOwnBox(const UserBoxRecord& record, const std::u16string& upperUser) const;
  bool ListsBox(const UserBoxRecord& record, const std::u16string& upperUser) const;
  UserBoxNode* SelectedBox(std::u16string* pNumber);
  void EnablePassword(bool bEnable);
  static int CompareBoxItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

  // The code forms.
  void OnInitCode(HWND hDlg, bool bPrivatePrint);
  void OnCommandCode(WPARAM wParam, bool bPrivatePrint);
  void OnOkCode(bool bPrivatePrint);
  void OnDestroyCode(bool bPrivatePrint);
  void ShowCodeField();

  // Shared.
  void AdjustLayoutForLanguage(int nCodeField);
  bool ShowHelp(HWND hWnd, const char* pszTopic);
  BYTE HelpFileLanguageByte() const;
  int Message(UINT uTextId, UINT uCaptionId, bool bRtlAllowed, int nFocusId);
  std::u16string LoadText(UINT uId) const;
  std::u16string ItemText(int nId, size_t cchMax) const;
  void SetItemText(int nId, const std::u16string& text);
  std::u16string Widen(const std::string& text) const;
  std::string Narrow(const std::u16string& text) const;
  void EndWith(int nResult);
  WORD UserBoxMode() const;
  DWORD RetentionMode() const;
  void ChooseLanguage();
  void RecordNewBox();

  static PrintOptionUBoxDlg* s_pRunning;

  HWND m_hWnd = nullptr;
  DWORD m_dwResult = 0;
  CPrinterData* m_pPrinterData = nullptr;
  PDMAIN* m_pMain = nullptr;
  HWND m_hwndParent = nullptr;
  HINSTANCE m_hinstResource = nullptr;
  PRINTER_SETUP* m_pSetup = nullptr;
  std::u16string m_title;
  bool m_bInitialised = false;
  bool m_bBoxListLoaded = false;
  std::u16string m_boxNumber;    // at most 4 characters
  std::u16string m_boxPassword;  // at most 16 characters
  UserBoxNode* m_pBoxHead = nullptr;
  UserBoxNode* m_pBoxCursor = nullptr;
  DWORD m_dwBoxCount = 0;
  UINT m_uCodePage = 0;
  std::u16string m_passwordEcho;
  DWORD m_dwOwnBoxes = 0;
  DWORD m_dwSort[3] = {1, 1, 1};
  std::string m_shortCode;  // 4 digits
  bool m_bLongCodes = false;
  std::string m_longCode;         // up to 32 letters and digits
  std::string m_storageShort;     // job storage, 4 digits
  std::string m_storageLong;      // job storage, up to 32 characters
  WORD m_wLanguage = 9;
  HFONT m_hPasswordFont = nullptr;
  HFONT m_hListFont = nullptr;
  char m_szHelpFile[kJobHelpFileChars] = {};  // 12 characters and the terminator
  bool m_bSharedChecked = false;
  bool m_bRequirePassword = false;
  std::u16string m_boxName;
  CPrivatePrintList m_PrivatePrintList;
  CUserBoxList m_UserBoxList;
  CJobStorageList m_JobStorageList;
};

}  // namespace zv::ui
