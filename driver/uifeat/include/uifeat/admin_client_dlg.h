// The client settings dialog: what a user of one computer sets beside the
// administrator's setup record, as far as the setup allows it. It shows at
// most one main part (the management code of job accounting, the user
// login, or the print-management product's panel alone) and the address
// for job e-mail notification. The Device page opens it; the Job tab opens
// it in Job-tab mode, which leaves the e-mail address alone.
//
// The code and the login are kept as overrides of the setup record: in the
// printer data on the computer that owns the printer, in the user's store
// on a client of a shared printer; an override equal to the setup record's
// value is removed. The login password is stored only in its stored form
// (sealed for the user in the user's store) and never traced; no code, login
// name or password reaches a debug line. The e-mail address is per user.
#pragma once

#include <string>

#include "framework/ui/base_dlg.h"
#include "platform/types.h"

class CApiPolicyMgr;
class CApiPrinterData;
struct PolicyLoginLimits;

class CAdminClientDlg : public BaseDlg {
 public:
  // Templates left-to-right / right-to-left.
  static constexpr WORD kAccountingTemplate = 11192, kAccountingTemplateRtl = 11193;
  static constexpr WORD kLoginTemplate = 11198, kLoginTemplateRtl = 11199;
  static constexpr WORD kAccountingPanelTemplate = 11210, kAccountingPanelTemplateRtl = 11211;
  static constexpr WORD kLoginPanelTemplate = 11212, kLoginPanelTemplateRtl = 11213;
  static constexpr WORD kPanelEmailTemplate = 5259, kPanelEmailTemplateRtl = 5260;
  static constexpr WORD kPanelTemplate = 2604, kPanelTemplateRtl = 2605;
  static constexpr WORD kEmailTemplate = 5257, kEmailTemplateRtl = 5258;
  // Controls.
  static constexpr INT kRestore = 11, kRestoreEmail = 5268, kEmailEdit = 5266, kEmailLabel = 5265;
  static constexpr INT kEmailTitle = 5156, kCodeEdit = 5128, kLoginEdit = 1508, kPasswordEdit = 1061;
  static constexpr INT kLine = 1042, kEmailFrame = 1039, kEmailFrameRtl = 1037;
  static constexpr size_t kEmailChars = 129, kEmailLongChars = 257;
  static constexpr size_t kCodeBytes = 16, kPasswordBytes = 129;
  // The login password's stored-form width in the printer data and the
  // user's store.
  static constexpr int kStoredPasswordWidth = 129;
  // Value ids of the print-management panel.
  enum : DWORD {
    kPolicyLoginName = 2, kPolicyDefaultName = 3, kPolicyPassword = 4, kPolicySetupPassword = 5, kPolicyServer = 6,
    kPolicyPort = 7, kPolicyRegPath = 8, kPolicyFinalName = 9, kPolicyFinalPassword = 10, kPolicyAccount = 11,
    kPolicyAccountPassword = 12, kPolicyAuthentication = 17, kPolicyLanguage = 21, kPolicyLimits = 22,
    kPolicyNoDomain = 30,
  };

  CAdminClientDlg();
  explicit CAdminClientDlg(bool bJobTabMode);
  ~CAdminClientDlg() override;

  // 1 after OK, 0 after Cancel, -1 when no part applies (no template) or
  // the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, void* pMain, CApiCtrlSetCollection* pCollection);
  static INT_PTR DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // The template by the setup record and the model (0: none) and the
  // panel's vertical offset (m_ptPanel.y).
  WORD SelectTemplate();
  // Whether the Job tab's button has anything to open: a main part of the
  // dialog (job accounting, user login or the print-management panel)
  // applies to the printer.
  static bool OffersJobTabPart(CApiPrinterData* pPrinterData);

  // The label text without its mnemonic, by the dialog language's rule.
  void StripMnemonic(LPWSTR pszText) const;

  // The character rule of the login ID and password (by model header word
  // +258); the two tests set m_bWideUtf8Seen and m_bCjkSeen.
  bool IsValidLoginText(const char* pszUtf8);
  bool CheckUtf8Upto2Bytes(const char* pszUtf8);
  bool IsCjkLoginText(const char* pszUtf8);
  // The per-user "in use" flags of a client (REG_DWORD 1); true when written.
  bool WriteUseJobAccountFlag();
  bool WriteUseUserLoginFlag();

  // What a stored value holds: its text ended within cbField bytes (at most
  // cbField - 1 characters), stopped at its first zero; the empty text for
  // no bytes.
  static std::string StoredText(const void* pValue, DWORD cbValue, size_t cbField);
  // A stored login password ("ZvUserLoginPassClient", any bytes): the empty
  // password for no bytes or an all-zero block, else the text of its stored
  // form (sealed, stored block or an older clear text), cut to
  // kPasswordBytes - 1 bytes on a whole UTF-8 character; empty when it
  // cannot be read.
  static std::string StoredLoginPassword(const void* pValue, DWORD cbValue);

  // For the tests.
  LONG GetPanelOffset() const { return m_ptPanel.y; }
  bool IsAccountingMode() const { return m_bAcctMode != 0; }
  bool IsUserLoginMode() const { return m_bUserLoginMode != 0; }
  bool IsLongEmail() const { return m_bLongEmail != 0; }
  INT GetMaxLoginName() const { return m_nMaxLoginName; }
  const char* GetManageCode() const { return m_szManageCode; }
  // The help topic of WM_HELP on the control.
  DWORD HelpTopicFor(INT nCtrlId) const;

 private:
  // The frame.
  void OnInitDialog(HWND hDlg);
  void OnCommand(HWND hDlg, WPARAM wParam);
  void OnDestroy();
  void OnOk(HWND hDlg);
  bool CheckEmail(HWND hDlg);
  void InitEmailPart(HWND hDlg);
  void OnEmailChange(HWND hDlg);
  void RestoreSetupEmail(HWND hDlg);
  bool EmailDiffersFromSetup() const;
  void SaveEmail();
  void HideEmailGroup(HWND hDlg);
  void SetTexts(HWND hDlg, const zv::ui::DlgControlString* pTexts, INT nTexts);
  void SetJobAccountingTexts(HWND hDlg);
  void SetUserLoginTexts(HWND hDlg);
  void SetUserLoginTextsLong(HWND hDlg);
  void SetPanelTexts(HWND hDlg);
  void SetEmailTexts(HWND hDlg);
  void SetLabelWithoutMnemonic(HWND hDlg, INT nCtrlId, UINT uStringId);
  bool UsesEmailPart() const { return m_bEmailAvailable && !m_bJobTabMode; }
  std::u16string SetupEmail() const;
  std::u16string ShownEmail() const;

  // Job accounting and user login.
  void InitAccountingPart(HWND hDlg);
  void InitJobAccounting(HWND hDlg);
  bool InitUserLoginPart(HWND hDlg);
  void InitUserLogin(HWND hDlg);
  void OnCodeChange(HWND hDlg);
  void OnLoginIdChange(HWND hDlg);
  void OnPasswordChange(HWND hDlg);
  void RestoreMainPart(HWND hDlg);
  bool CheckCode(HWND hDlg);
  // -1 allocation failure (the dialog stays, no warning), 0 refused, 1 passed.
  INT CheckLogin(HWND hDlg);
  void SaveCode();
  void SaveLogin();
  bool MainPartDiffersFromStored() const;
  bool LoginDiffersFromSetup() const;
  // The login kind: 0 16 characters, 1 64 characters, 2 long IDs.
  INT LoginKind() const;
  std::string SetupLoginId() const;
  std::string SetupLoginPassword(bool bExt) const;
  std::string SetupPasswordOfKind() const;
  bool IsLocalPrinter() const;
  // A value of the user's store (bPerUser) or the printer data, bounded;
  // false when it is absent, empty or cannot be read.
  bool ReadValue(bool bPerUser, const char* pszName, std::string* pBytes) const;
  bool ReadClientValue(const char* pszName, std::string* pBytes) const;
  bool WriteClientValue(const char* pszName, const void* pData, DWORD cbData) const;
  void DeleteClientValue(const char* pszName) const;
  bool WriteClientPassword(const char* pszPassword) const;

  // The print-management panel.
  void LoadPolicyModule();
  void InitPolicyPanel();
  std::u16string GetPolicyRegPath();
  std::u16string DomainPrefix() const;
  void FillPolicyLimits(PolicyLoginLimits* pLimits) const;
  bool ValidatePolicy();
  void SavePolicyAccount();
  bool HasPanel() const { return m_pPolicy && m_bPolicyOn; }
  void ReleasePolicy();

  INT m_bOK = 0;
  PRINTER_SETUP* m_pPrinterSetup = nullptr;
  WCHAR m_wszTitle[kResStringChars] = {};
  DWORD m_nLangID = 9;
  BYTE m_bInitDone = 0;
  BYTE m_bAcct8Digits = 0;
  char m_szManageCode[kCodeBytes] = {};
  HMODULE m_hPolicyModule = nullptr;
  CApiPolicyMgr* m_pPolicy = nullptr;
  POINT m_ptPanel{0, 0};
  BYTE m_bPolicyOn = 0;
  BYTE m_bUserLoginMode = 0;
  BYTE m_bAcctMode = 1;
  WCHAR m_wszEmail[kEmailChars] = {};
  char m_szEmail[kEmailChars] = {};
  BYTE m_bEmailAvailable = 0;
  WCHAR m_wszEmailLong[kEmailLongChars] = {};
  char m_szEmailLong[kEmailLongChars] = {};
  BYTE m_bJobTabMode = 0;
  char* m_pszLoginID = nullptr;
  INT m_nMaxLoginName = 0;
  char m_szLoginPassword[kPasswordBytes] = {};
  HWND m_hPasswordEdit = nullptr;
  BYTE m_bCjkSeen = 0;
  BYTE m_bWideUtf8Seen = 0;
  BYTE m_bLongEmail = 0;
  // Which part WM_INITDIALOG laid out (the panel-only part: neither flag).
  bool m_bPanelOnly = false;
  // A text the dialog sets itself is not checked as typed.
  bool m_bSettingText = false;
};
