// The management-code edit dialog: one management code (job-accounting
// code) added (mode 0) or edited (mode 1) with its description and the user
// names assigned to it. The opener hands in its buffers and, for the check
// that a user name belongs to no other code, its code list; it stores the
// result itself after OK. The dialog reads and writes no printer data.
//
// The device-login modes of the job-accounting retrieval: mode 2 asks for a
// user name, a password and whether login authentication is on, mode 3 for
// an account ID. OK has the auto-configuration tool log in to the device
// with them, checks the model and the result the tool left in its results
// key, and only then stores the login in printer data ("PrinterLoginUName",
// "PrinterLoginPass" in the stored-password form, "PrinterLoginAuth";
// "PrinterLoginAccountID"). The password is never logged or kept in clear;
// every copy is wiped.
#pragma once

#include <string>
#include <vector>

#include "framework/manage_code_list.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"

struct DRAWITEMSTRUCT;

class ManageCodeEditDlg : public BaseDlg {
 public:
  static constexpr INT kAddMode = 0, kEditMode = 1, kUserLoginMode = 2, kAccountIdMode = 3;
  static constexpr INT kUserNames = 100;
  static constexpr size_t kCodeChars = 9, kDescriptionChars = 33, kUserNameChars = 21;
  static constexpr WORD kTemplate = 666, kTemplateRtl = 677;
  // Controls.
  static constexpr INT kCodeEdit = 1508, kDescriptionEdit = 1061, kUserNameEdit = 5423, kUserNameList = 1063;
  static constexpr INT kAddButton = 3, kDeleteButton = 4;
  // Messages and captions.
  static constexpr UINT kAddCaption = 923, kEditCaption = 924, kNameTakenText = 3474;
  static constexpr UINT k8DigitsText = 988, k47DigitsText = 974, k47DigitsCaption = 975;
  // The device-login modes.
  static constexpr WORD kUserLoginTemplate = 11798, kUserLoginTemplateRtl = 11799;
  static constexpr WORD kAccountIdTemplate = 11800, kAccountIdTemplateRtl = 11801;
  static constexpr INT kLoginUserEdit = 61401, kLoginPasswordEdit = 61402, kLoginAuthOn = 61399,
                       kLoginAuthOff = 61400, kLoginAccountEdit = 61405;
  static constexpr INT kLoginNameChars = 64, kLoginAccountChars = 15, kLoginBufferChars = 255;
  static constexpr UINT kLoginCaption = 9060, kNoUserNameText = 3447, kNoAccountText = 9062,
                        kNoModelNameText = 1954, kNoModelNameText2 = 1956, kOtherModelText = 9065,
                        kUserRefusedText = 9064, kAccountRefusedText = 9061;
  // The printer-data values of the device login; the password field's bytes.
  static constexpr char kLoginUserValue[] = "PrinterLoginUName", kLoginPassValue[] = "PrinterLoginPass",
                        kLoginAuthValue[] = "PrinterLoginAuth", kLoginAccountValue[] = "PrinterLoginAccountID";
  static constexpr int kLoginPassBytes = 256;

  using UserNameBuffers = WCHAR (*)[kUserNameChars];

  // Wide form: the code (kCodeChars), the description (kDescriptionChars;
  // null shows a single space) and kUserNames user-name buffers.
  ManageCodeEditDlg(INT nMode, LPWSTR pszCode, LPWSTR pszDescription, UserNameBuffers pUserNames);
  // Narrow form of the list dialogs: a code of cbCode bytes (8 or 9, the
  // terminator included) and a description of 33 bytes, in the dialog's code
  // page; no user names.
  ManageCodeEditDlg(INT nMode, LPSTR pszCode, size_t cbCode, LPSTR pszDescription);
  // The device-login modes: the login text (user name or account ID), the
  // password (mode 2), no user names, the authentication value (1 on).
  ManageCodeEditDlg(INT nMode, LPCWSTR pszLogin, LPCWSTR pszPassword, UserNameBuffers pUserNames, DWORD dwAuth);
  ~ManageCodeEditDlg() override;

  // The opener's list, for the user-name check against the other codes.
  void SetCodeList(const ManageCodeList* pList, INT nRecords);
  // True when the dialog ended with OK (the buffers then hold the result).
  bool DoModal(HWND hParent, void* pMain, CApiCtrlSetCollection* pCollection);
  WORD GetTemplateId() const;
  INT GetResult() const { return m_nResult; }

  // Device-login modes: true when OK stored a login the tool accepted. A run
  // the engine could not set up also ends with OK, without any login.
  bool DeviceLoggedIn() const { return m_bLoggedIn; }
  bool IsLoginMode() const { return m_nMode == kUserLoginMode || m_nMode == kAccountIdMode; }

  // "PrinterLoginPass" of the printer as text: the stored form deciphered,
  // an older clear value as it is; empty when missing.
  static std::u16string ReadLoginPassword(CApiPrinterData* pPrinterData);
  // The same from the value's bytes (any count), at most 255 units.
  static std::u16string LoginPasswordFromBytes(const BYTE* pBytes, size_t cb);
  // A login text value ("PrinterLoginUName", "PrinterLoginAccountID"),
  // ending within 255 units; empty when missing.
  static std::u16string ReadLoginText(CApiPrinterData* pPrinterData, LPCSTR pszValue);
  // Whether the model logs in by account ID (mode 3; device class 1 of
  // model 28) rather than by user name (mode 2).
  static bool IsAccountIdLogin(const ModelDataRecord* pHeader);
  // The tool's results key of the printer under HKEY_CURRENT_USER, opened
  // for reading: the per-printer key on models with one, for a printer of
  // another computer also its full name with commas; null when none opens.
  static HKEY OpenDeviceResultsKey(CApiPrinterData* pPrinterData, const ModelDataRecord* pHeader);

  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

 private:
  INT_PTR OnInitDialog(HWND hDlg);
  void OnCommand(HWND hDlg, WPARAM wParam);
  void OnCodeChange(HWND hDlg);
  void OnDescriptionChange(HWND hDlg);
  void OnUserNameChange(HWND hDlg);
  void OnAdd(HWND hDlg);
  void OnDelete(HWND hDlg);
  void OnSelChange(HWND hDlg);
  void OnOk(HWND hDlg);
  void OnDrawItem(const DRAWITEMSTRUCT* pItem);
  bool Is8Digits() const;
  bool IsNameRefused(const std::u16string& name) const;
  bool IsNameInList(const std::u16string& name) const;
  bool IsNameInOtherCodes(const std::u16string& name) const;
  std::u16string FieldText(HWND hDlg, INT nCtrlId, INT cchMax) const;
  std::u16string ListText(HWND hDlg, INT nIndex) const;
  INT UserCount(HWND hDlg) const;
  void SelectFieldText(HWND hDlg, INT nCtrlId);
  void AfterListChange(HWND hDlg);
  void SortUserNames(HWND hDlg);
  WORD Caption() const { return static_cast<WORD>(m_nMode == kAddMode ? kAddCaption : kEditCaption); }
  // The device-login modes (manage_code_login.cpp).
  INT_PTR OnInitLogin(HWND hDlg);
  void OnLoginCommand(HWND hDlg, WPARAM wParam);
  void OnLoginOk(HWND hDlg);
  // The tool's run and the check of its results; the message to show, 0
  // when the login was accepted, -1 to stay open silently.
  INT RunDeviceLogin(bool* pbEngineFailed);
  INT CheckToolResults(HKEY hKey);
  bool StoreLogin();
  HKEY OpenResultsKey();
  void WipeLogin();
  void LoginWarning(HWND hDlg, UINT uTextId);

  INT m_nMode = kAddMode;
  LPWSTR m_pszCode = nullptr;
  LPWSTR m_pszDescription = nullptr;
  UserNameBuffers m_pUserNames = nullptr;
  // The narrow form's own buffers and the caller's.
  WCHAR m_wszCode[kCodeChars] = {};
  WCHAR m_wszDescription[kDescriptionChars] = {};
  LPSTR m_pszCodeA = nullptr;
  size_t m_cbCodeA = 0;
  LPSTR m_pszDescriptionA = nullptr;

  std::u16string m_workingCode;
  std::u16string m_openedCode;
  INT m_nUserCount = 0;
  bool m_bPendingRename = false;
  INT m_nLastSelected = -1;
  std::u16string m_lastDeleted;
  const ManageCodeList* m_pCodeList = nullptr;
  INT m_nCodeRecords = 0;
  INT m_nResult = 0;
  bool m_bUpdating = false;
  // The device-login modes' own copies (wiped by the destructor).
  WCHAR m_wszLogin[kLoginBufferChars + 1] = {};
  WCHAR m_wszPassword[kLoginBufferChars + 1] = {};
  DWORD m_dwAuth = 0;
  bool m_bLoggedIn = false;
};
