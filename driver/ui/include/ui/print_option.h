// CPrintOption: the short-lived object behind the prompts and checks that
// run in the printing process while a document starts. The caller makes one
// object for one operation, runs it and destroys the object.
//
// The object owns working copies of the per-user recent-entry lists its
// prompts extend, and the code page of its text conversions. The
// print-policy module and its policy object are held only during the
// print-policy step; the destructor leaves them alone.
//
// Every prompt answers 2 when the user cancels the job; the caller then
// cancels the document.
#pragma once

#include <string>

#include "framework/job_entry_lists.h"
#include "framework/printer_setup.h"
#include "framework/user_box_list.h"
#include "platform/devmode.h"
#include "platform/spooler.h"
#include "platform/wingdi_print.h"
#include "platform/types.h"

class CPrinterData;
class CApiPolicyMgr;
struct PrivateBlockHeader;

namespace zv::ui {

// Test point (platform/testpoint.h) of the user-login list's append: the
// list is loaded, the new entry not yet stored.
inline constexpr char kLoginListAppendPoint[] = "login-list-append";

class CPrintOption {
 public:
  // The code page is the system ANSI code page when it is one of the
  // multi-byte or non-Western pages below, else 0 (one byte per character).
  CPrintOption();
  ~CPrintOption();
  CPrintOption(const CPrintOption&) = delete;
  CPrintOption& operator=(const CPrintOption&) = delete;

  static constexpr UINT kCodePages[] = {874, 932, 936, 949, 950, 1250, 1251, 1253, 1254, 1255, 1256};
  UINT GetCodePage() const { return m_uCodePage; }

  // ---- Text and system functions ---------------------------------------
  // Narrow to wide into pszDest (cchDest characters): with a code page the
  // whole source converted with it, else each byte widened. The destination
  // is emptied first and stays empty when the text does not fit or cannot
  // be converted (logged). Returns pszDest.
  LPWSTR CopyString(LPWSTR pszDest, size_t cchDest, LPCSTR pszSource);
  // Wide to narrow into pszDest (cbDest bytes, at most 16384 are used):
  // with the force flag or a code page converted (the system ANSI page when
  // the object's is 0), else each character's low byte. Emptied first;
  // empty when it does not fit or cannot be converted (logged).
  LPSTR CopyString(LPSTR pszDest, size_t cbDest, LPCWSTR pszSource, bool bForce);
  // Drops the keyboard-mnemonic marker of a caption (at most 260
  // characters are looked at) by the UI language of the printer data.
  void RemoveMnemonic(CPrinterData* pData, LPWSTR pszCaption);
  // The language-free rule: unchanged with a doubled ampersand, else the
  // first ampersand dropped.
  static void RemoveAmpersand(LPWSTR pszCaption);
  // A per-user value of the printer (HKEY_CURRENT_USER "SOFTWARE\Morvade
  // Quel\<registry name>"): with a null buffer only its size. In the print
  // bridge (splwow64.exe) the printer's name is the one stored in
  // "SOFTWARE\Morvade Quel" "PrinterName" when there is one.
  bool QueryUserRegValue(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData, CPrinterData* pPrinterData);
  static bool IsWin7();
  static bool IsWin8OrLater();

  // ---- Directory print policies ----------------------------------------
  // Reads the group-policy values of the key (HKEY_CURRENT_USER) into the
  // Vqpm block of the DEVMODE's pdMain and enforces them on the DEVMODE,
  // as at the start of a document (the Outlook page limit in mail
  // programs, no Quick Print policy). Nothing without printer data, setup
  // record, DEVMODE, key or pdMain.
  void ApplyDirectoryPolicies(CPrinterData* pData, LPCWSTR pszPolicyKey, PRINTER_SETUP* pSetup, DEVMODEW* pDevMode);

  // ---- Management code and user login at print time --------------------
  // Settles the job-accounting code and the user login the setup asks for:
  // by the Windows user's entry in the managed lists, else with the
  // job-time print-option dialog; records them in the per-user recent
  // lists, runs the print-policy step or the directory policies, then the
  // job e-mail or the user-login list prompt. 2 cancels the job; otherwise
  // the last prompt's result (1 accepted) or 0.
  int OnManageCodeDlg(CPrinterData* pData, const DOCINFOW* pDocInfo);
  // The calibration print's twin (no policy steps): the management code
  // goes into pszManageCode (10 bytes). 0 without setup record or module
  // manager.
  int OnManageCodeDlgForCal(HANDLE hPrinter, CPrinterData* pData, LPSTR pszManageCode);

  // ---- PDF and XPS save to file ------------------------------------------
  // When the printer's PDL is PDF (XPS) and the settings ask for a file:
  // the Save dialog or the output folder, the name and the state left in
  // the per-user values "ZvPDFFile"/"ZvPDFFileState" ("ZvXPSFile",
  // "ZvXPSFileState"). 1 goes on (also when nothing applies), 2 cancels.
  int OnPDFSaveToFile(CPrinterData* pData, const DOCINFOW* pDocInfo);
  int OnXPSSaveToFile(CPrinterData* pData, const DOCINFOW* pDocInfo);
  // Writes a value under HKEY_CURRENT_USER pszKey (created when missing;
  // in the print bridge and the print isolation host through the user's
  // own hive when the plain key cannot be opened). True when written.
  bool SetRegistryData(LPCWSTR pszKey, LPCWSTR pszValueName, DWORD dwType, const void* pData, DWORD cbData);
  // The name proposed for the saved file, from the document name: the
  // application prefix of Word and PowerPoint dropped (bWholeName keeps
  // the whole name), characters a file name cannot hold made "_", the last
  // extension replaced by pszExtension (".pdf"), at most cchMax - 1
  // characters.
  static std::u16string ProposedFileName(LPCWSTR pszDocName, LPCWSTR pszExtension, bool bWholeName,
                                         size_t cchMax);

  // ---- User box, private print, job storage, envelope mode --------------
  // The user box of a job kept in a box (retention mode 10): chosen without
  // asking when the Windows user owns exactly one suitable box without a
  // password (recorded in the per-user "UserBoxList"), else asked with the
  // box dialog, else refused. 0 goes on without a dialog, 2 cancels, else
  // the dialog's answer. A template module that cannot be loaded or a dialog
  // that cannot be shown answers 2.
  int OnUserBoxCodeDlg(CPrinterData* pData, const DOCINFOW* pDocInfo);
  // The access code of a private-print job (retention mode 3) and the code
  // of a stored job (mode 2), asked with the code dialog after the
  // remembered codes "JobId" and "JobJSId" are deleted. 0 when the mode is
  // another one or retention is off.
  int OnPrivatePrintDlg(CPrinterData* pData, const DOCINFOW* pDocInfo);
  int OnJobStorageDlg(CPrinterData* pData, const DOCINFOW* pDocInfo);
  // Asks the user to switch the device's envelope mode on: a message box
  // under the universal driver, else the device-picture dialog. 1 goes on,
  // 2 cancels; 0 without a module manager.
  int OnEnvelopeModeDlg(CPrinterData* pData, const DOCINFOW* pDocInfo);
  // The virtual mailbox of a mailbox job, chosen from the stored list with
  // the mailbox dialog (vmb_prompt.cpp); 2 cancels the job.
  int OnVirtualMailboxDlg(CPrinterData* pData);

  // The device's user-box list (emptied first); true when records were read.
  static bool LoadDeviceUserBoxes(CPrinterData* pData, UserBoxNode** ppHead);
  // The boxes of the user (owner equal without letter case; only shared
  // boxes unless the setup's user login makes every box count).
  static DWORD CountUserBoxes(CPrinterData* pData, LPCWSTR pszUserName, const UserBoxNode* pHead);
  static UserBoxNode* FindUserBox(CPrinterData* pData, UserBoxNode* pHead, LPCWSTR pszUserName);
  // The driver's name holds "Universal" (letter case as written).
  static bool IsUniversalDriver(CPrinterData* pData);
  // Deletes the remembered private-print and job-storage codes: per user on
  // a connection or a client of a shared printer, else in printer data.
  void ForgetStoredCodes(CPrinterData* pData);

  // ---- Print-policy login and verdict -----------------------------------
  // The print-policy login of a document start: loads the policy module,
  // hands it the settings, logs the user in (the given login when the
  // printer asks for a user login from its list, else the setup's) or falls
  // back to the offline cache, reads the policies into pdMain of the
  // current DEVMODE and decides. Returns 5 when the user is not
  // authenticated (or the module or its object is missing), 0 without a
  // module manager, else the verdict: 8, 7, 6, 4 or the restriction
  // prompt's answer (3, 2, 1, 0).
  INT RunPrintPolicy(CPrinterData* pData, LPCWSTR pszLoginUserId, LPCWSTR pszLoginPassword);
  // The registry path the policy module keeps its values under
  // ("HKEY_CURRENT_USER\SOFTWARE\Morvade Quel\<printer>\PolicyManager"),
  // at most cchPath - 1 characters, always terminated.
  void GetPolicyRegPath(CPrinterData* pData, LPWSTR pszPath, size_t cchPath);
  // The policies of the logged-in user into pdMain of the current DEVMODE,
  // enforced on it (the Outlook limit in mail programs).
  void ReadPolicyValues(CPrinterData* pData);
  // The accounting limits of the policies into pdMain.
  void ReadPolicyLimits(CPrinterData* pData);
  // 8 (limit reached, warn), 7 (refused by the limits) or the restriction
  // prompt's answer.
  INT GetPolicyVerdict(CPrinterData* pData);
  // Tells the user what the policies change: 4 nothing to tell, 3 told
  // nothing (fixed notification), 2 refused, 1 yes, 0 no.
  INT ShowPolicyRestrictions(CPrinterData* pData);

  // The recent-entry lists (working copies).
  CJobAccountingIDList& JobAccountingIds() { return m_jobAccountingIds; }
  CUserLoginList& UserLogins() { return m_userLogins; }
  // The queue-empty reset of the user-login list and the append of one
  // login to it, in one store transaction (the list's working copy is
  // reloaded): true when the list was stored. Reaches the test point
  // kLoginListAppendPoint between the list's load and its save.
  bool AppendLogin(CPrinterData* pData, LPCWSTR pszUser, LPCWSTR pszPassword);
  // The same for one code of the job-accounting list.
  bool AppendAccount(CPrinterData* pData, LPCWSTR pszCode);
  CUserBoxList& UserBoxes() { return m_userBoxes; }

 private:
  int SaveToFile(CPrinterData* pData, const DOCINFOW* pDocInfo, bool bXps);
  // The Windows user name (GetUserNameW, else the Winlogon default user).
  std::u16string WindowsUserName();
  // The refusal after a failed lookup: 2 when the user may not administer
  // the printer (the box shown), else 0.
  int RefuseLookup(CPrinterData* pData, LPCWSTR pszCaption, LPCWSTR pszText, DWORD dwAccess = PRINTER_ALL_ACCESS);
  // The retention prompts' shared steps for one retention mode.
  int RetentionPrompt(CPrinterData* pData, DWORD dwWantedMode, const char* pszPrompt);
  // Appends a box chosen without asking to the per-user box list (the
  // queue-empty reset, load, append and save in one store transaction).
  void RecordChosenBox(CPrinterData* pData, const UserBoxRecord& box);
  // RefuseLookup with the caption cut to a string's length and without its
  // mnemonic.
  int RefuseLookupWith(CPrinterData* pData, std::u16string caption, const std::u16string& text);
  // The account of the Windows user's entry in the management list (of the
  // second dialog's list with bDlg2) into the setup's code and *pCode: 1
  // when found; 2 when none is found and the user may not administer the
  // printer (told so); else 0.
  int TakeAccountOfWindowsUser(CPrinterData* pData, PRINTER_SETUP& setup, bool bDlg2, WORD wExtUserLogin,
                               std::u16string* pCode);
  void ResetAccountsWhenQueueEmpty(CPrinterData* pData);
  void ClearOneTimeValues(CPrinterData* pData, bool bLogin);

  UINT m_uCodePage = 0;
  HMODULE m_hPolicyModule = nullptr;  // the print-policy module, during the policy step only
  CApiPolicyMgr* m_pPolicyObject = nullptr;  // its "GetClass" object, during the policy step only
  CJobAccountingIDList m_jobAccountingIds;
  CUserLoginList m_userLogins;
  CUserBoxList m_userBoxes;
};

// The twin of the printing preferences: the same policies on the DEVMODE
// being edited, with the Quick Print policy and without the Outlook limit.
void ApplyDirectoryPoliciesAtSheet(CPrinterData* pData, LPCWSTR pszPolicyKey, PRINTER_SETUP* pSetup,
                                   DEVMODEW* pDevMode);

// ---- Print-policy login of the printing preferences --------------------
// The sheet-time twins of the print-policy step, on the DEVMODE being
// edited. The login runs with the setup's login; true when the user was
// authenticated online or from the offline cache, false at once for a
// DEVMODE without the driver's private area or without a module manager.
bool RunPrintPolicyAtSheet(CPrinterData* pData, DEVMODEW* pDevMode);
void GetPolicyRegPathAtSheet(CPrinterData* pData, LPWSTR pszPath, size_t cchPath);
// The policies of the logged-in user into the DEVMODE's pdMain and the
// setup record (Quick Print, restrict print, LeanPrint locks).
void ReadPolicyValuesAtSheet(CPrinterData* pData, PRINTER_SETUP* pSetup, DEVMODEW* pDevMode);
// The cached policies of an offline login enforced again on the DEVMODE.
void ApplyCachedPolicies(CPrinterData* pData, DEVMODEW* pDevMode, PrivateBlockHeader* pMain);

}  // namespace zv::ui
