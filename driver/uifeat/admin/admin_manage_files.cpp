// The administrator dialog's management-code list files: the binary file
// with user-name blocks and the comma-separated file of the user-name
// variant, both ways. The formats and their readers are the store's
// (framework/manage_code_list.h); an import replaces the dialog's list only
// when the whole file was read.
#include <algorithm>
#include <string>

#include "framework/printer_data_api.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "uifeat/admin_dlg2.h"
#include "uifeat/list_file_dialog.h"
#include "uifeat/user_id_rows.h"

namespace {

constexpr UINT kDriverText = 2001;
constexpr UINT kCannotOpen = 1788, kInvalidFile = 1789, kCountOutOfRange = 1791, kFileExists = 1790;
constexpr UINT kImportTitle = 1783, kExportTitle = 1784, kBinaryFiles = 1782, kAllFiles = 1720;
constexpr INT kAddButton = 1778, kExportButton = 1780;

// The exported file is handed over read-only.
bool MarkReadOnly(LPCWSTR pszPath) {
  const DWORD dwAttributes = GetFileAttributesW(pszPath);
  if (dwAttributes == INVALID_FILE_ATTRIBUTES) return false;
  return SetFileAttributesW(pszPath, dwAttributes | FILE_ATTRIBUTE_READONLY) != FALSE;
}

}  // namespace

INT CAdminDlg2::FindCodeInList(const ManageCodeList& list, LPCWSTR pszCode) {
  if (!pszCode) return -1;
  const std::u16string code(pszCode);
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i]) continue;
    const WCHAR* p = list[i]->szCode;
    if (std::u16string(p, std::find(p, p + 9, WCHAR{0})) == code) return static_cast<INT>(i);
  }
  return -1;
}

void CAdminDlg2::TakeManageList(ManageCodeList* pList) {
  ClearManageList();
  m_pManageCodes->swap(*pList);
  m_nManageCodes = static_cast<INT>(m_pManageCodes->size());
  m_pCurManageCode = m_pManageCodes->empty() ? nullptr : m_pManageCodes->front().get();
}

bool CAdminDlg2::ExportManageListBinary(LPCWSTR pszPath) {
  ManageCodeBinaryFile::Form form;
  form.cbRecord = 42;
  form.bUserNames = true;
  form.nCapacity = m_nMaxManageCodes;
  return ManageCodeBinaryFile::Write(pszPath, form, *m_pManageCodes) && MarkReadOnly(pszPath);
}

INT CAdminDlg2::ImportManageListBinary(LPCWSTR pszPath) {
  ManageCodeBinaryFile::Form form;
  form.cbRecord = 42;
  form.bUserNames = true;
  form.nCapacity = m_nMaxManageCodes;
  ManageCodeList list;
  const INT rc = ManageCodeBinaryFile::Read(pszPath, form, &list);
  if (rc == kManageFileRead) TakeManageList(&list);
  return rc;
}

bool CAdminDlg2::ExportManageListText(LPCWSTR pszPath) {
  ManageCodeListFile::Form form;
  form.bUserNames = true;
  form.uCodePage = GetDialogCodePage();
  form.nCapacity = m_nMaxManageCodes;
  ManageCodeListFile::Heading heading;
  if (CApiPrinterData* pd = GetPrinterData()) {
    if (LPCWSTR pszDriver = pd->GetDriverName()) heading.driverName = pszDriver;
    WCHAR wszText[kResStringChars] = {};
    LoadDialogString(kDriverText, wszText, kResStringChars);
    heading.text2001 = wszText;
  }
  return ManageCodeListFile::Write(pszPath, form, heading, *m_pManageCodes) && MarkReadOnly(pszPath);
}

INT CAdminDlg2::ImportManageListText(LPCWSTR pszPath) {
  ManageCodeListFile::Form form;
  form.bUserNames = true;
  form.bFirstGenerationCodes = false;
  form.uCodePage = GetDialogCodePage();
  form.nCapacity = m_nMaxManageCodes;
  ManageCodeList list;
  const INT rc = ManageCodeListFile::Read(pszPath, form, &list);
  if (rc == kManageFileRead) TakeManageList(&list);
  return rc;
}

// ---- The accounting page's import and export commands --------------------------------

bool CAdminDlg2::ChooseManageListFile(HWND hPage, bool bSave, WCHAR* pszPath) {
  WCHAR wszBinary[kResStringChars] = {}, wszAll[kResStringChars] = {}, wszTitle[kResStringChars] = {};
  LoadDialogString(kBinaryFiles, wszBinary, kResStringChars);
  LoadDialogString(kAllFiles, wszAll, kResStringChars);
  LoadDialogString(bSave ? kExportTitle : kImportTitle, wszTitle, kResStringChars);
  LPCWSTR pszInitial = bSave && IsWinVistaOrLater() ? u"C:\\Users\\Public\\" : nullptr;
  return uifeat::ChooseListFile(hPage, bSave, wszBinary, wszAll, wszTitle, pszInitial, pszPath);
}

INT CAdminDlg2::ShowTransferMessage(HWND hPage, UINT uText, UINT uCaption, UINT uStyle, bool bImportResult) {
  WCHAR wszText[kResStringChars] = {}, wszCaption[kResStringChars] = {};
  LoadDialogString(uText, wszText, kResStringChars);
  LoadDialogString(uCaption, wszCaption, kResStringChars);
  std::u16string text = wszText;
  const UINT uLang = m_nLangID & 0xFF;
  UINT uRtl = IsRTLLanguage() ? (MB_RTLREADING | MB_RIGHT) : 0u;
  if (bImportResult) {
    // The file-result messages: ten blanks for French, right-to-left for
    // Arabic and Hebrew only.
    if (uLang == 12) text += u"          ";
    uRtl = (uLang == 1 || uLang == 13) ? (MB_RTLREADING | MB_RIGHT) : 0u;
  }
  return MessageBoxW(hPage, text.c_str(), wszCaption, uStyle | uRtl);
}

void CAdminDlg2::ImportManageCodes(HWND hPage) {
  WCHAR wszPath[MAX_PATH + 1] = {};
  if (!ChooseManageListFile(hPage, false, wszPath)) return;
  HANDLE h = CreateFileW(wszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    ShowTransferMessage(hPage, kCannotOpen, kImportTitle, MB_OK | MB_ICONWARNING, false);
    return;
  }
  CloseHandle(h);
  const INT rc = uifeat::IsCsvFileName(wszPath) ? ImportManageListText(wszPath) : ImportManageListBinary(wszPath);
  if (rc == kManageFileRead) {
    ClearManageRows(hPage);
    FillManageListView(hPage);
  } else {
    ShowTransferMessage(hPage, rc == kManageFileCountOutOfRange ? kCountOutOfRange : kInvalidFile, kImportTitle,
                        MB_OK | MB_ICONWARNING, true);
  }
  ResetAcctIDMode();
  if (m_nManageCodes > 0) EnableWindow(GetDlgItem(hPage, kExportButton), TRUE);
  EnableWindow(GetDlgItem(hPage, kAddButton), m_nManageCodes < m_nMaxManageCodes ? TRUE : FALSE);
}

void CAdminDlg2::ExportManageCodes(HWND hPage) {
  WCHAR wszPath[MAX_PATH + 1] = {};
  if (!ChooseManageListFile(hPage, true, wszPath)) return;
  WCHAR wszQuestion[kResStringChars] = {}, wszTitle[kResStringChars] = {};
  LoadDialogString(kFileExists, wszQuestion, kResStringChars);
  LoadDialogString(kExportTitle, wszTitle, kResStringChars);
  if (!uifeat::MayWriteListFile(hPage, wszPath, wszQuestion, wszTitle,
                                IsRTLLanguage() ? (MB_RTLREADING | MB_RIGHT) : 0u))
    return;
  if (uifeat::IsCsvFileName(wszPath))
    ExportManageListText(wszPath);
  else
    ExportManageListBinary(wszPath);
  uifeat::MarkListFileReadOnly(wszPath);
  ResetAcctIDMode();
}
