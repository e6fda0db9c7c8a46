// The management-code list dialogs of the older administrator dialog: the
// printer's codes with their descriptions (no user names), added, edited,
// deleted, imported and exported; ManageCodeListDlg for a first-generation
// list (codes of 7 or 4 digits), ManageCodeListDlg2 for a second-generation
// one (1 to 8 digits). Nothing reaches the printer data unless the dialog
// closes with OK.
#pragma once

#include <memory>
#include <vector>

#include "framework/manage_code_list.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"

struct ManageCodeRow;
struct NMHDR;

class ManageCodeListDlgBase : public BaseDlg {
 public:
  static constexpr WORD kTemplate = 665, kTemplateRtl = 676;
  ~ManageCodeListDlgBase() override;

  // 1 after OK, 0 after Cancel.
  INT DoModal(HWND hParent, void* pMain, CApiCtrlSetCollection* pCollection);
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // The stored list (the count and the generation's chunks with their
  // fall-backs) into the dialog's list; false when none can be read.
  bool LoadList();
  // After OK: the list back to the printer data, in the narrow chunks, or
  // in the wide form when a wide value is stored (the readers take that
  // first), keeping each kept code's user names.
  bool SaveList();
  // The list files (the extension "csv" the comma-separated file, any other
  // the binary file): 0, 1 or 2 for an import; an export is made read-only.
  INT ImportFile(LPCWSTR pszPath);
  bool ExportFile(LPCWSTR pszPath);

  const ManageCodeList& GetList() const { return m_list; }
  INT GetCapacity() const { return m_nCapacity; }
  HWND GetWindow() const { return m_hDlg; }

 protected:
  ManageCodeListDlgBase(bool bSecond, LPSTR pszCode);

 private:
  INT_PTR OnInitDialog(HWND hDlg);
  void OnCommand(HWND hDlg, INT nId);
  void OnNotify(HWND hDlg, const NMHDR* pHeader);
  void OnListClick(HWND hDlg, INT nItem, INT nSubItem);
  void UpdateButtons(HWND hDlg, INT nAfter);
  void FillRows(HWND hDlg);
  bool InsertRow(HWND hList, INT nAt, const ManageCodeRecordW& entry);
  INT Find(const WCHAR* pszCode);
  void OnAdd(HWND hDlg);
  void OnEdit(HWND hDlg);
  void OnDelete(HWND hDlg);
  void OnImport(HWND hDlg);
  void OnExport(HWND hDlg);
  bool ChooseFile(HWND hDlg, bool bSave, WCHAR* pszPath);
  void ShowImportFailure(HWND hDlg, UINT uTextId);
  void AdjustLayoutForLanguage(HWND hDlg, bool bAfterLayout);
  ManageCodeGeneration Generation() const {
    return m_bSecond ? ManageCodeGeneration::kSecond : ManageCodeGeneration::kFirst;
  }
  size_t CodeBytes() const { return m_bSecond ? 9 : 8; }

  bool m_bSecond;
  LPSTR m_pszCode;
  INT m_nResult = 0;
  INT m_nCapacity = kManageCodeDefaultCapacity;
  ManageCodeList m_list;
  size_t m_nCurrent = 0;
  INT m_nHitRow = -1, m_nHitColumn = -1;
  // While a file dialog is open (the second dialog then ignores F1).
  bool m_bFileDialogOpen = false;
  std::vector<std::unique_ptr<ManageCodeRow>> m_rows;
};

class ManageCodeListDlg : public ManageCodeListDlgBase {
 public:
  // pszCode: the opener's code buffer of 8 bytes.
  explicit ManageCodeListDlg(LPSTR pszCode) : ManageCodeListDlgBase(false, pszCode) {}
};

class ManageCodeListDlg2 : public ManageCodeListDlgBase {
 public:
  // pszCode: the opener's code buffer of 9 bytes.
  explicit ManageCodeListDlg2(LPSTR pszCode) : ManageCodeListDlgBase(true, pszCode) {}
};
