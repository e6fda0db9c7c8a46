// The user-ID list dialog: the printer's user-login entries (login user ID,
// password, Windows user name) shown in a two-column list, added, edited
// and deleted through the user-ID edit dialog, imported from and exported
// to the list files, and stored with the chosen sort only after OK.
// Passwords stay in memory; the list stores them in stored form.
#pragma once

#include <memory>
#include <string>

#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "uifeat/user_id_rows.h"

class CUserIDList;
struct NMHDR;
struct UserIDEntry;

class ManageUserIDListDlg : public BaseDlg {
 public:
  static constexpr WORD kTemplate = 1067, kTemplateRtl = 1069;
  static constexpr INT kListView = 1910, kAddButton = 1914, kEditButton = 1693, kDeleteButton = 3;
  static constexpr INT kImportButton = 1915, kExportButton = 1916;

  // The selection buffer receives the UTF-8 user ID of the row last clicked
  // or added, cut to its size.
  ManageUserIDListDlg(char* pszSelection, size_t cbSelection);
  ~ManageUserIDListDlg() override;

  // 1 after OK, 0 after Cancel (or when the dialog cannot be made).
  INT DoModal(HWND hParent, void* pMain, CApiCtrlSetCollection* pCollection);
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  // The view's comparison: the sorted column's texts, A-Z lower-cased.
  static INT CompareRows(LPARAM lItem1, LPARAM lItem2, LPARAM lColumn);

  CUserIDList* GetList() const { return m_pList.get(); }
  INT GetSortInfo() const { return m_nSortInfo; }
  INT GetCapacity() const { return m_nCapacity; }

 private:
  void OnInitDialog(HWND hDlg);
  void OnCommand(HWND hDlg, INT nId);
  void OnNotify(HWND hDlg, const NMHDR* pHeader);
  void OnDestroy();
  void RestoreSort();
  void Sort(INT nColumn);
  void Rebuild();
  bool AppendRow(const UserIDEntry& entry);
  void SelectRow(INT nItem);
  INT SelectedCount() const;
  std::string RowID(INT nItem) const;
  void OnSelection(INT nItem);
  void Add(HWND hDlg);
  void Edit(HWND hDlg);
  void Delete(HWND hDlg);
  void Import(HWND hDlg);
  void Export(HWND hDlg);
  void AfterEdit(HWND hDlg);
  void AfterDelete(HWND hDlg);
  bool IsLong() const;
  INT Ask(HWND hDlg, UINT uShort, UINT uLong, bool bEdit, UINT uStyle);
  void LoadPair(UINT uShort, UINT uLong, LPWSTR pszText);
  void SetEnabled(INT nId, bool bEnable) const;

  char* m_pszSelection;
  size_t m_cbSelection;
  std::unique_ptr<CUserIDList> m_pList;
  uifeat::UserIDRows m_rows;
  HWND m_hDlg = nullptr;
  HWND m_hList = nullptr;
  INT m_nMaxID = 16;
  INT m_nCapacity = 100;
  INT m_nSortOrder[2] = {1, 1};
  INT m_nSortInfo = 0;
  INT m_nCurrentRow = -1;
  INT m_nResult = 0;
  BYTE m_bFileDialogOpen = 0;
};

// The one list dialog open in the process (the row comparison reaches it).
extern ManageUserIDListDlg* g_pManageUserIDListDlg;
