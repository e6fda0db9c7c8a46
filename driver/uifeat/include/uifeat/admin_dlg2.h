// The administrator settings dialog the Device page opens: a tab control
// (1015) over up to five modeless pages (administrator options, lock
// settings, user login, accounting, the print-policy module's page), OK and
// Cancel. The frame creates the pages by model, switches between them with
// the check on leaving a page, gives help, routes keyboard commands to the
// page of the selected tab and checks the account ID and the default login
// before OK closes. The dialog edits the printer data's setup record in
// place; writing it back is the Device page's business.
//
// The pages' procedures and the check on leaving a page are kept here as
// the frame calls them; the pages' own work comes with their code.
#pragma once

#include <memory>
#include <string>

#include <vector>

#include "framework/manage_code_list.h"
#include "framework/ui/base_dlg.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/types.h"
#include "uifeat/user_id_rows.h"

class CApiPolicyMgr;
struct PolicyLoginLimits;
class CUserIDList;
struct NMHDR;
struct UserIDEntry;
struct UserIDFileLimits;
struct PDMAIN;

// One row of the management-code list view: its three texts (code,
// description, user names), answered through the text callback.
struct ManageCodeRow {
  WCHAR szCode[9] = {};
  WCHAR szDescription[33] = {};
  WCHAR szUsers[260] = {};
  LPCWSTR texts[3] = {szCode, szDescription, szUsers};
  zv::ui::ListViewItemTexts item{3, texts};
  ManageCodeRow() = default;
  ManageCodeRow(const ManageCodeRow&) = delete;
  ManageCodeRow& operator=(const ManageCodeRow&) = delete;
};

class CAdminDlg;

class CAdminDlg2 : public BaseDlg {
  // The one-page form keeps its values in this dialog's members and stores
  // them with its code.
  friend class CAdminDlg;

 public:
  // Templates: the main window, and the pages left-to-right / right-to-left.
  static constexpr WORD kMainTemplate = 2537;
  static constexpr WORD kOptionsTemplate = 2538, kOptionsTemplateRtl = 2543;
  static constexpr WORD kUserLoginTemplate = 2539, kUserLoginTemplateRtl = 2545;
  static constexpr WORD kLockTemplate = 2540, kLockTemplateRtl = 2544;
  static constexpr WORD kAccountingTemplate = 2541, kAccountingTemplateRtl = 2546;
  static constexpr WORD kJactAccountingTemplate = 11796, kJactAccountingTemplateRtl = 11797;
  static constexpr WORD kPolicyTemplate = 11208, kPolicyTemplateRtl = 11209;
  static constexpr INT kTabControl = 1015;
  static constexpr INT kTabTextChars = 800;
  static constexpr INT kPages = 5;

  CAdminDlg2();
  ~CAdminDlg2() override;

  // 1 when the dialog ended with OK, 0 after Cancel, -1 when it cannot be
  // made (no resource module).
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);
  WORD PrepareTemplate();

  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  HWND CreatePage(WORD wTemplate, HWND hParent, DLGPROC pProc);
  // The user-ID list view's sort comparison (column in lParamSort).
  static INT CompareUserIDItems(LPARAM lItem1, LPARAM lItem2, LPARAM lColumn);

  // The pages' procedures: each binds its window to g_pAdminDlg2.
  static INT_PTR OptionsPageProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  // The policy page: an empty window the policy module fills.
  static INT_PTR PolicyPageProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static INT_PTR LockPageProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static INT_PTR UserLoginPageProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static INT_PTR AccountingPageProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // Whether the page being left lets the tab change: the print-policy
  // module's verdict on its page, the stored e-mail address, the fixed
  // account ID and the default login.
  bool CanLeaveAdminPage(HWND hPage);
  // Whether the outside auto-configuration tool can be offered, and
  // whether the printer's port is local (true without printer data).
  bool ShouldJactBeEnabled();
  bool IsLocalPrinterPort();
  // A "(&X)" mnemonic group removed for the languages that write it so.
  void StripLabelMnemonic(LPWSTR pszText) const;
  // A trailing ':' or the language's own colon (string 2709) removed.
  void StripTrailingColon(LPSTR pszText);
  static void StripTrailingColonW(LPWSTR pszText);

  // What the tests and the pages read.
  HWND GetPage(INT nPosition) const;
  HWND GetTab() const { return m_hTab; }
  LPCWSTR GetTabText(INT nPosition) const { return m_wszTabText[nPosition]; }
  HFONT GetTabFont() const { return m_hTabFont; }
  INT GetTabFontPoints() const { return m_nTabFontPoints; }
  LPCWSTR GetTabFontFace() const { return m_wszTabFontFace; }
  UINT GetOK() const { return m_bOK; }
  // How the dialog ended, for the storing's fuzz target (the OK and Cancel
  // commands set it).
  void SetClosedWithOkForTest(bool bOk) { m_bOK = bOk ? 1 : 0; }
  INT GetRefusedTab() const { return m_nRefusedTab; }
  static constexpr INT kLoginNameMax = 129;

  // ---- Members of the pages the frame reads and writes -----------------------
  BYTE m_bAccounting = 0;
  BYTE m_bAcctFixedID = 0;
  char m_szAcctID[3][16] = {};
  BYTE m_bAcct8Digits = 0;
  BYTE m_bUserLogin = 0;
  BYTE m_bLoginUseIDList = 0;
  BYTE m_bLoginAtPrint = 0;
  INT m_nMaxLoginName = 0;
  char* m_pszLoginName = nullptr;
  char m_szLoginPassword[129] = {};
  HWND m_hUserIDList = nullptr;
  BYTE m_bAcctIDList = 0;
  BYTE m_bAcctNoID = 0;
  BYTE m_bAcctValidateUserName = 0;
  INT m_nManageCodes = 0;
  BYTE m_bFrontPanelMessage = 0;
  WORD m_wFrontPanelMessageMode = 0;
  BYTE m_bColorPageCount = 0;
  BYTE m_bQPTab = 0;
  BYTE m_bQPTabOnly = 0;
  BYTE m_bQPDefault = 0;
  BYTE m_bAssociateProfile = 0;
  BYTE m_bQPFlag = 0;
  BYTE m_bHideFactoryDefaultProfile = 0;
  BYTE m_bSendAppName = 0;
  BYTE m_bHideLowerPane = 0;
  BYTE m_bJobEmail = 0;
  BYTE m_bJobEmailMode1 = 0;
  BYTE m_bJobEmailMode2 = 0;
  BYTE m_bJobEmailOption = 0;
  BYTE m_bLongEmailAddress = 0;
  WCHAR m_szJobEmailAddress[129] = {};
  WCHAR m_szJobEmailAddressLong[257] = {};
  INT m_nSortOrder[2] = {};

  // Storing at close: what the pages edited goes into the setup record,
  // the main private block and the printer values after OK; after Cancel
  // only an inconsistent job-accounting state is repaired.
  INT_PTR OnDestroy(HWND hDlg, WPARAM wParam, LPARAM lParam);

  // The print-management product's policy module: bound at initialisation
  // when the product is installed (no module, export or object: no policy
  // page), handed the stored login settings, attached to its page on every
  // selection of tab 2 to 4, asked on OK, and its settings taken back at
  // close after OK; released at WM_DESTROY.
  void BindPolicyModule();
  void LoadPolicyTabText();
  void HandPolicyStartValues();
  void GetPolicyRegPath(LPWSTR pszPath, size_t cchPath);
  void AttachPolicyPage(HWND hPage);
  void FillPolicyLimits(PolicyLoginLimits* pLimits) const;
  BYTE ReadPolicyByte(DWORD dwId);
  DWORD ReadPolicyDword(DWORD dwId);
  void TakeBackPolicyValues(bool bAccountChanged);
  void ReleasePolicy();
  static std::u16string DomainPartOfUser();
  // Shared with the client settings dialog: the policy module of the
  // printer's driver folder and its object (null without either; *phModule
  // the loaded module, for FreeLibrary); the login limits of a model; the
  // Windows account to compare with the module's registered one.
  static CApiPolicyMgr* LoadPolicyObject(CApiPrinterData* pPrinterData, HMODULE* phModule);
  static void FillPolicyLimitsFor(const ModelDataRecord* pHeader, PolicyLoginLimits* pLimits);
  static std::u16string WindowsAccountName();
  bool HasPolicyObject() const { return m_pPolicy != nullptr; }
  HWND PolicyPageWindow() const { return m_hPolicyPage; }
  void SaveUserLogin();
  void SaveAccounting();
  void SaveFrontPanelMessage();
  // Command 1768 and every change of the code list: the account-ID choice
  // on the accounting page (m_hDlg) back to what the code list allows.
  void ResetAcctIDMode();

  // ---- The management-code list (admin_manage_list.cpp) ----------------------
  // The dialog's own copy of the printer's codes while it is open. Codes are
  // compared exactly; the operations on the current entry answer false on an
  // empty list.
  bool IsManageListEmpty() const { return m_nManageCodes <= 0; }
  void ClearManageList();
  // A copy of the source (user names up to the first empty one) at the end,
  // made current; false without memory.
  bool AppendManageCode(const ManageCodeRecordW& source);
  // The position of the code (made current), or -1 (the cursor then on the
  // last entry).
  INT FindManageCode(LPCWSTR pszCode);
  // Removes the current entry; the first becomes current.
  bool DeleteCurrentManageCode();
  bool SetCurrentDescription(LPCWSTR pszDescription);
  bool SetCurrentCodeAndDescription(LPCWSTR pszCode, LPCWSTR pszDescription);
  // Every non-null pointer i replaces user name i of the current entry.
  bool SetCurrentUserNames(const LPCWSTR* ppNames);
  const ManageCodeList& GetManageCodes() const { return *m_pManageCodes; }
  const ManageCodeRecordW* GetCurrentManageCode() const { return m_pCurManageCode; }

  // The stored count (cut to the model's capacity) and the first code into
  // m_szAcctID[2]; true when a list with a code is stored.
  bool ReadManageListSummary();
  // The stored list of the second / first generation into the dialog's list
  // (false for an empty or unreadable list).
  bool LoadManageList2();
  bool LoadManageList();
  // After OK the list goes back to the printer data (1), else nothing (0).
  INT SaveManageListOnClose();
  bool SaveManageList2();
  bool SaveManageList();
  BYTE m_bManageListWide = 1;
  INT m_nMaxManageCodes = kManageCodeDefaultCapacity;

  // ---- The list part of the accounting page (admin_manage_page.cpp) ----------
  void SetManageCodePageTexts(HWND hPage);
  bool InitManageListColumns(HWND hPage);
  void FillManageListView(HWND hPage);
  void AddManageCode(HWND hPage);
  void EditManageCode(HWND hPage);
  void DeleteSelectedManageCodes(HWND hPage);
  // The names up to the first empty one joined by ", ", at most 259
  // characters (a longer one ends in "...").
  static std::u16string ManageCodeUserSummary(const ManageCodeRecordW& entry);
  LPCWSTR GetCurrentCodeText() const { return m_szCurrentCode; }

  // ---- The accounting page's switches (admin_accounting_page.cpp) ------------
  // Mode 1 a specific code (1743), 2 a prompt (1769), 3 a prompt checked
  // against the code list (1767), 4 the list offered (1770), 5 the Windows
  // user name checked or a prompt (5421); the list modes need codes.
  BYTE m_bAcctPageReady = 0;
  INT m_nCodeHitItem = -1;
  INT m_nCodeHitSubItem = -1;
  HWND m_hManageCodeList = nullptr;
  void OnAccountingPageInit(HWND hPage);
  void OnAccountingPageCommand(HWND hPage, WPARAM wParam);
  void OnAccountingPageNotify(HWND hPage, const NMHDR* pHeader);
  void OnAccountingPageShow(HWND hPage);
  void LoadAccounting();
  void ShowAcctIDChoice();
  void ShowAccountingControls();
  void EnableAccountingControls();
  void HideUserLoginControls();

  // ---- Utilities of the pages (admin_utilities.cpp) -------------------------------
  // A stored "Password" (any non-zero byte; not deciphered).
  bool HasAdminPassword();
  // The named stored-password value deciphers to a non-empty text.
  bool HasStoredPassword(LPCSTR pszValueName);
  bool RunSetAdminPasswordDialog();
  bool IsSecurityModuleInstalled();
  // The LeanPrint lock (5130) and the Job-tab lock (5134) can be offered.
  bool IsColorLockAvailable();
  bool IsLock5134Available();
  // The same tests on the given records, for the lock settings dialog.
  static bool IsLeanPrintLockAvailable(const PRINTER_SETUP* pSetup, const PDMAIN* pMain,
                                       const ModelDataRecord* pHeader);
  static bool IsJobLockAvailable(const ModelDataRecord* pHeader);
  static bool IsSecurityModuleRegistered(CApiPrinterData* pPrinterData);
  bool HasNoIdTrackingLocks() const;
  // After a lock was toggled: false when the change is refused (the last
  // lock off while the ID-tracking password stays stored).
  bool ConfirmIdTrackingUnlock();
  // The colour-detail word of pdMain by the colour class and mode.
  void AdjustColorBitsForMode(PDMAIN* pMain);
  void SetIdTrackingPageTexts();
  void AdjustIdTrackingPageLayout();
  static bool IsUtf8UpToTwoBytes(const char* pszText, BYTE* pbWideCharSeen);
  bool IsJapaneseOrAsciiText(const char* pszText);
  // The same rule for a model's CJK maximum (0: never), for the user-ID
  // edit dialog.
  static bool IsJapaneseOrAsciiText(const char* pszText, WORD wCjkMax, BYTE* pbJapaneseSeen);
  BYTE m_bJapaneseSeen = 0;
  BYTE m_bWideCharSeen = 0;

  // ---- The options page (admin_options_page.cpp) -----------------------------------
  BYTE m_bAdminPassword = 0;
  BYTE m_bQPTableUsed = 0;
  BYTE m_bProfileModule = 0;
  void OnOptionsPageInit(HWND hPage);
  void OnOptionsPageCommand(HWND hPage, INT nId, INT nCode);
  void OnOptionsPageShow(HWND hPage);
  void AdjustAccountIdForLanguage(HWND hWnd);
  // The front-panel message and address controls of the current page
  // (m_hDlg): loaded from the setup (word 32, bit 3), shown or hidden.
  void LoadFrontPanelMessageControls();
  void SetFrontPanelMessageRadios();
  void ShowFrontPanelMessageControls();
  void HideFrontPanelMessageControls();
  void HideAddressControls();
  // The e-mail notification controls of the current page (m_hDlg).
  void LoadEmailNotifySettings();
  void UpdateEmailNotifyControls();
  void HideEmailNotifyGroup();
  // The e-mail group moved up into the hidden address group's place, by the
  // screen's resolution (German texts on a standard screen: their own
  // layout).
  void AdjustEmailGroupLayout();
  // A screen too small for the sheet's lower pane: the pane is hidden
  // whatever the switch (1922) says.
  bool IsLowerPaneAlwaysHidden();
  bool IsProfileModuleInstalled();
  // The outside print-management tool (admin_outside_tool.cpp): offered
  // when the model names it (W210.23) and its COM class can be created; the
  // tabbed dialog also wants a printer not on a server and the universal
  // driver's device rule. Start returns -1 when COM cannot start.
  bool IsOutsideToolOffered(bool bServerAndUniversalRules);
  INT StartOutsideTool(HWND hPage);
  bool IsPrinterOnServer();
  // The spooler's name of the printer when it names a server, else the
  // full printer name (cch wide characters with the terminator).
  bool GetSpoolerPrinterName(WCHAR* pszName, size_t cch);

  // ---- The lock settings page (admin_lock_page.cpp) --------------------------------
  BYTE m_bLockBlackNWhite = 0;
  BYTE m_bLockLeanPrint = 0;
  BYTE m_bLockDuplex = 0;
  BYTE m_bLockNUP = 0;
  BYTE m_bLockAssociateProfile = 0;
  BYTE m_bLockJobTab = 0;
  BYTE m_bLockSecurity = 0;
  BYTE m_bLock23 = 0;
  void OnLockPageInit(HWND hPage);
  void OnLockPageCommand(HWND hPage, INT nCtrlId);
  void OnLockPageDestroy(HWND hPage);

  // ---- The user-login page (admin_login_page.cpp) ---------------------------------
  // The login modes (m_bLoginAtPrint, m_bLoginUseIDList): 1011 the default
  // login, 1518 typed at print time, 1901 typed and checked against the
  // user-ID list, 1909 taken from the list by Windows user name. The list
  // modes are offered while the list has entries.
  INT m_nMaxLoginPassword = 16;
  INT m_nMaxUserIDs = 100;
  INT m_nUserIDCount = 0;
  INT m_nSortInfo = 0;
  INT m_nHitItem = -1;
  INT m_nHitSubItem = -1;
  void OnUserLoginInit(HWND hPage);
  void SetupUserLogin();
  void ReadUserIDCount();
  void InitLoginModeButtons();
  // The character check of a UTF-8 login name or password by the model's
  // login format (sets m_bJapaneseSeen / m_bWideCharSeen).
  bool IsValidLoginText(const char* pszText);
  void OnUserLoginCommand(HWND hPage, WPARAM wParam);
  void OnUserLoginShow(HWND hPage);
  void OnUserLoginDestroy(HWND hPage);
  void EnableUserLoginControls();
  void DisableUserLoginControls();
  void UpdateListModeButtons();
  // The accounting switches of the current page (m_hDlg) off or hidden.
  void DisableAccountingControls();
  void HideAccountingControls();
  // Job accounting or user login switched on: the print-policy login in
  // force and its override are switched off in the policy module.
  void ClearPolicyLogin();
  // The user-ID list view (1910).
  bool InsertUserIDColumns();
  void FillUserIDList();
  void AddUserID();
  void EditUserID();
  void DeleteSelectedUserIDs();
  void OnUserLoginNotify(HWND hPage, const NMHDR* pHeader);
  CUserIDList* GetUserIDList() const { return m_pUserIDList; }
  // The user-ID list files: the comma-separated file and the page's binary
  // file (21-byte user names); 0 read, 1 invalid, 2 count out of range.
  bool ExportUserIDsBinary(LPCWSTR pszPath);
  bool ExportUserIDsCsv(LPCWSTR pszPath);
  INT ImportUserIDsBinary(LPCWSTR pszPath);
  INT ImportUserIDsCsv(LPCWSTR pszPath);
  void OnImportUserIDs(HWND hPage);
  void OnExportUserIDs(HWND hPage);

  // ---- List files (admin_manage_files.cpp) --------------------------------------
  bool ExportManageListBinary(LPCWSTR pszPath);
  INT ImportManageListBinary(LPCWSTR pszPath);
  bool ExportManageListText(LPCWSTR pszPath);
  INT ImportManageListText(LPCWSTR pszPath);
  // The position of the code in the list, or -1.
  static INT FindCodeInList(const ManageCodeList& list, LPCWSTR pszCode);
  // The accounting page's commands 1779 and 1780: the whole list replaced
  // from a file, or written to one (made read-only); the form by the
  // extension ("csv" exactly: the comma-separated file, else the binary).
  void ImportManageCodes(HWND hPage);
  void ExportManageCodes(HWND hPage);
  // Command 61396: the device's accounts as the list (admin_device_accounts.cpp).
  void RetrieveManageCodes(HWND hPage);
  // The tool's tab-separated account IDs and names as a list: 0, 9055 (no
  // account, counts that differ, a code not of the model's digits, a code
  // twice, a name longer than 32 characters) or 1791 (more than nCapacity).
  static INT ParseDeviceAccounts(const std::string& ids, const std::string& names, INT nCapacity, bool b8Digits,
                                 ManageCodeList* pList);
  // The accounts of the results key into the list: 0 taken, -1 no key or
  // values (nothing shown), else the message shown and the list unchanged.
  INT TakeDeviceAccounts(HWND hPage);
  void RefreshAfterRetrieval(HWND hPage);

 private:
  INT_PTR OnInitDialog(HWND hDlg);
  // The members the pages edit, from the setup record as it stands.
  void LoadStoredValues();
  void ApplyLocksToMain();
  void InitTabFont(HWND hDlg);
  void ChooseTabFont();
  void InitMainControls(HWND hDlg);
  void LoadDlgTexts(HWND hDlg, bool bLongFormat);
  WORD ChooseAccountingTemplate();
  void GetDisplayRect(RECT* pRect) const;
  void OnNotify(const NMHDR* pHeader);
  void OnHelpMessage(const HELPINFO* pInfo);
  void OnCommand(HWND hDlg, WPARAM wParam, LPARAM lParam);
  void ForwardToPage(DLGPROC pProc, WPARAM wParam, LPARAM lParam);
  void OnOk(HWND hDlg);
  // The checks of OK on the page that holds the controls (the one-page
  // dialog also gives the failing login field the focus).
  bool CheckAccountID(HWND hPage);
  bool CheckDefaultLogin(HWND hPage, bool bFocusField = false);
  HWND AccountingPage() const;
  HWND UserLoginPage() const;
  bool HasUserLogin() const;
  bool HasJobAccounting() const;
  static CAdminDlg2* PageObject(HWND hDlg);
  void InitManageCodePage(HWND hPage);
  void ApplyQuickPrintGroup(HWND hPage, bool bFlagAllowed);
  void ApplyColorPageCount(HWND hPage);
  void ClearFrontPanelAndAddress();
  // The front-panel message group by the model: shown, or dropped (its
  // switch and the address switch cleared). The address group stays hidden.
  static void FrontPanelRule(const ModelDataRecord* pModelHeader, bool* pbShow, bool* pbDrop);
  // Add by the count against the capacity; Edit and Delete disabled.
  void EnableAcctButtonsByList(HWND hPage);
  void TurnUserLoginOffForAccounting();
  void SetAcctMode(BYTE bFixed, BYTE bList, BYTE bNoID, BYTE bUserName);
  void OnAcctCodeChange(HWND hPage);
  bool ChooseManageListFile(HWND hPage, bool bSave, WCHAR* pszPath);
  INT ShowTransferMessage(HWND hPage, UINT uText, UINT uCaption, UINT uStyle, bool bImportResult);
  void ClearManageRows(HWND hPage);
  ManageCodeGeneration ManageGeneration() const;
  bool ReadManageValues(bool bSecond);
  // Replaces the list with an imported one.
  void TakeManageList(ManageCodeList* pList);
  // Runs the edit dialog over the page in the mode; the buffers in and out.
  bool RunManageCodeEdit(HWND hPage, INT nMode, WCHAR* pszCode, WCHAR* pszDescription, WCHAR (*pNames)[21]);
  bool InsertManageRow(HWND hList, INT nPosition, const ManageCodeRecordW& entry);

  void OnLoginEditChange(HWND hPage, INT nId);
  void SetAddByCount(HWND hPage);
  void SetEditDeleteBySelection(HWND hPage);
  INT SelectedUserIDCount() const;
  void SelectUserIDItem(INT nItem, bool bFocus);
  void ClearUserIDItems();
  bool InsertUserIDItem(INT nPosition, const UserIDEntry& entry);
  bool RunUserIDEdit(HWND hPage, INT nMode, char* pszID, char* pszPassword, char* pszUser);
  UINT LoginMessageCaption(bool bEdit) const;
  INT ShowLoginMessage(HWND hPage, UINT uFormat0, UINT uFormat1, bool bEdit, UINT uStyle);
  void TakeUserIDs(std::vector<UserIDEntry>* pEntries);
  void FillFileLimits(UserIDFileLimits* pLimits) const;
  // The user-ID list view's rows.
  uifeat::UserIDRows m_userIDRows;
  WCHAR m_wszColumnTitle[2][kResStringChars] = {};
  std::unique_ptr<ManageCodeList> m_pManageCodes = std::make_unique<ManageCodeList>();
  ManageCodeRecordW* m_pCurManageCode = nullptr;
  WCHAR m_szCurrentCode[9] = {};
  std::vector<std::unique_ptr<ManageCodeRow>> m_manageRows;
  WCHAR m_wszManagePageCaption[kResStringChars] = {};
  WCHAR m_wszCodeHeading[kResStringChars] = {};
  WCHAR m_wszDescriptionHeading[kResStringChars] = {};
  WCHAR m_wszUsersHeading[kResStringChars] = {};

  UINT m_bOK = 0;
  PRINTER_SETUP* m_pPrinterSetup = nullptr;
  char m_szCaption[kResStringChars] = {};
  WCHAR m_wszCaption[kResStringChars] = {};
  UINT m_nLangID = 9;
  WCHAR m_wszTabText[kPages][kTabTextChars] = {};
  HFONT m_hTabFont = nullptr;
  INT m_nTabFontPoints = 0;
  INT m_nTabFontCharset = 0;
  WCHAR m_wszTabFontFace[32] = {};
  INT m_nTabFontHeight = 0;
  UINT m_nCodePage = 0;
  BYTE m_bLeftToRight = 1;
  CUserIDList* m_pUserIDList = nullptr;
  HWND m_hTab = nullptr;
  bool m_bLockPageMade = false;
  HWND m_hPage0 = nullptr, m_hPage1 = nullptr, m_hPage2 = nullptr, m_hPage3 = nullptr;
  BYTE m_bPolicyEnabled = 0;
  HWND m_hPage4 = nullptr;
  HWND m_hPolicyPage = nullptr;
  HMODULE m_hPolicyModule = nullptr;
  CApiPolicyMgr* m_pPolicy = nullptr;
  BYTE m_bPolicyOverride = 0;
  INT m_nRefusedTab = -1;
};

// The administrator dialog being shown (one at a time in a process).
extern CAdminDlg2* g_pAdminDlg2;
