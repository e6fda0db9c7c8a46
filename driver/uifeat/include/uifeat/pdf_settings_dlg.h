// The output settings dialogs the PDL setting dialog opens for the PDF and
// XPS languages: whether a job is saved to a file, in which mode and into
// which fixed folder (and, for PDF, its encryption and passwords). Both edit
// the setup record's fields in place when OK is accepted (SaveSettings at
// the window's end); storing the record is the opener's business.
//
// The PDF passwords exist only in the stored-password form (32 bytes each)
// and are never logged.
#pragma once

#include "framework/ui/pdl_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CResourceHandler;

namespace zv::uifeat {

// The check of a fixed output folder: 0 the folder exists or was made with
// its parents; 1 empty; 2 its root (drive, or server and share) cannot be
// made the current folder; 3 a lone backslash, a forward slash, or a folder
// that cannot be made. The process's current folder is put back afterwards.
INT CheckFolderPath(LPCWSTR pszPath);
// A folder path as the dialogs keep it: a backslash appended when missing,
// at most 259 characters with it; false when it does not fit.
bool AppendFolderBackslash(LPWSTR pszPath, size_t cchPath);

}  // namespace zv::uifeat

class XPSSettingsDlg : public CApiPDLDlg {
 public:
  static constexpr UINT kTemplate = 50375, kTemplateRtl = 11791;
  static constexpr INT kSaveToFile = 1070, kModeAsk = 1071, kModeName = 1073, kModeLabel = 5421,
                       kModeList = 1065, kFixedFolder = 1081, kFolderLabel = 1076, kFolder = 1075,
                       kBrowse = 1077, kFolderOption = 1082;

  XPSSettingsDlg();
  ~XPSSettingsDlg() override;

  INT OnCommand(HWND hDlg, WPARAM wCommand, LPARAM lParam) override;
  INT OnInitDialog(HWND hDlg, WPARAM wParam, LPARAM lParam) override;
  INT SaveSettings(WPARAM wParam, LPARAM lParam) override;
  // 1 after OK, 0 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, HINSTANCE hInstance, void* pPrivateData, CApiCtrlSetCollection* pCollection) override;

  BYTE GetModeIndex() const { return m_bIndex; }

 private:
  static INT_PTR DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void LoadLanguage(HWND hDlg);
  void FillModeList();
  void ApplyModeIndex(BYTE bIndex);
  void UpdateModeButtons();
  void UpdateFolderControls();
  void BrowseFolder();

  BYTE m_bSaveToFile = 0, m_bSaveMode = 0, m_bFixedFolder = 0, m_bFolderOption = 0, m_bIndex = 0;
  WCHAR m_wszFolder[260] = {};
  WCHAR m_wszCaption[260] = {};
  INT m_nAccepted = 0;
};

class PDFSettingsDlg : public CApiPDLDlg {
 public:
  static constexpr UINT kTemplate = 61369, kTemplateRtl = 61370;
  // The PDF output module whose "Strings" tables hold the dialog's texts.
  static constexpr char kModulePattern[] = "VQPD60_%s.dll";
  static constexpr INT kOptionA = 1047, kSecurity = 1048, kOptionB = 1049, kLevelLabel = 1062, kLevelList = 1063,
                       kSecurityGroup = 1078, kOpenOn = 1052, kOpenLabel = 1068, kOpenConfirmLabel = 1066,
                       kOpen = 1053, kOpenConfirm = 1061, kPermOn = 1054, kPermLabel = 1069,
                       kPermConfirmLabel = 1067, kPerm = 1055, kPermConfirm = 1064, kSaveToFile = 1070,
                       kModeAsk = 1071, kModeName = 1073, kModeLabel = 5421, kModeList = 1065, kOption61371 = 61371,
                       kFixedFolder = 1081, kFolderLabel = 1076, kFolder = 1075, kBrowse = 1077,
                       kFolderOption = 1082;

  PDFSettingsDlg();
  ~PDFSettingsDlg() override;

  INT OnCommand(HWND hDlg, WPARAM wCommand, LPARAM lParam) override;
  INT OnInitDialog(HWND hDlg, WPARAM wParam, LPARAM lParam) override;
  INT SaveSettings(WPARAM wParam, LPARAM lParam) override;
  INT_PTR DoModal(HWND hParent, HINSTANCE hInstance, void* pPrivateData, CApiCtrlSetCollection* pCollection) override;

  BYTE GetModeIndex() const { return m_bIndex; }
  WORD GetLevel() const { return m_wLevel; }

 private:
  static INT_PTR DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  bool OpenStringSource();
  void ModuleString(UINT uId, LPWSTR pszText, size_t cchText);
  void LoadLanguage(HWND hDlg);
  void FillLevelList();
  void FillModeList();
  void ApplySecurityOn();
  void ApplySecurityOff();
  void ClearPermissionGroup();
  void UpdateModeButtons();
  void UpdateFolderControls();
  void ApplyOutputMode(BYTE bIndex);
  void ShowPasswords();
  void ReadEdit(INT nId, char* pszBuffer);
  void Message(UINT uText, UINT uCaption);
  void AdjustLayout();
  void Widen(INT n);

  INT m_nAccepted = 0;
  BYTE m_bOptionA = 1, m_bOptionB = 1, m_bSecurity = 0;
  WORD m_wLevel = 1;
  BYTE m_bOpenOn = 0, m_bPermOn = 0;
  WORD m_wKeptPasswordFlags = 0;  // bits 2 to 5 as read
  char m_szOpen[32] = {}, m_szOpenConfirm[32] = {}, m_szPerm[32] = {}, m_szPermConfirm[32] = {};
  BYTE m_bSaveToFile = 0, m_bSaveMode = 0, m_bFixedFolder = 0, m_bFolderOption = 0, m_bOption61371 = 0;
  WCHAR m_wszFolder[260] = {};
  WCHAR m_wszFullFolder[260] = {};
  BYTE m_bIndex = 0;
  bool m_bHighDpi = false, m_bMediumDpi = false;
  CResourceHandler* m_pStrings = nullptr;
  HFONT m_hPasswordFont = nullptr;
  WCHAR m_wszCaption[260] = {};
};
