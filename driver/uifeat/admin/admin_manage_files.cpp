// The administrator dialog's management-code list files: the binary file
// with user-name blocks and the comma-separated file of the user-name
// variant, both ways. The formats and their readers are the store's
// (framework/manage_code_list.h); an import replaces the dialog's list only
// when the whole file was read.
#include <algorithm>
#include <string>

#include "framework/printer_data_api.h"
#include "platform/fs.h"
#include "uifeat/admin_dlg2.h"

namespace {

constexpr UINT kDriverText = 2001;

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
