// The Favorites page of the printer selection: the user's favourite printers
// of this printer in a tree (root, folders, printers) and the stored details
// of the selected printer. One object and window per selection dialog, the
// window reaching its object through its own window data.
#pragma once

#include <string>
#include <vector>

#include "framework/autoconfig.h"
#include "platform/commctrl_treeview.h"
#include "platform/types.h"
#include "platform/commctrl_imagelist.h"
#include "platform/winuser.h"
#include "ui/favorite_store.h"

class CApiPrinterData;

namespace zv::selection {

inline constexpr int kIdFavoritesHeading = 1062;
inline constexpr int kIdFavoritesTree = 1077;
inline constexpr int kIdNewFolder = 1045;
inline constexpr int kIdDeleteFavorite = 1044;

class CFavoritePrinterPage {
 public:
  CFavoritePrinterPage() = default;
  ~CFavoritePrinterPage();
  CFavoritePrinterPage(const CFavoritePrinterPage&) = delete;
  CFavoritePrinterPage& operator=(const CFavoritePrinterPage&) = delete;

  // 1145 (right-to-left) for Arabic (1) and Hebrew (13), else 833 from
  // Windows Vista on and 840 before.
  static INT ChooseTemplate(WORD wLanguage, bool bVistaOrLater, bool* pbRightToLeft = nullptr);
  static CFavoritePrinterPage* FromWindow(HWND hWnd);

  bool Create(HWND hHost, HINSTANCE hTemplates, CApiPrinterData* pData);
  void ShowPage(const SnmpSettings& snmp);
  void HidePage();
  void Destroy();

  HWND Window() const { return m_hWnd; }
  HWND Tooltips() const { return m_hTips; }
  const FavoriteTree& Tree() const { return m_tree; }
  // The printer last shown in the Information group.
  const DeviceEntry& CurrentDevice() const { return m_device; }
  // Selects the tree item of a printer by its path of labels (folder first,
  // or the printer's label alone under the root).
  bool SelectPrinter(const std::u16string& folder, const std::u16string& label);

  // A new folder under the root, named uniquely ("Name", "Name (1)", ...),
  // selected and in label editing.
  void NewFolder();
  // Deletes the selected item (never the root) with what it holds.
  void DeleteSelected();
  // The tree as the view holds it now, and its store.
  FavoriteTree CurrentTree() const;
  bool SaveFavorites();
  // A printer another page hands over (a record text), as the last printer
  // under the root, labelled uniquely; stored with the next SaveFavorites.
  bool AddFavorite(const std::u16string& record);
  // OK while this page is current: the shown printer's port is created when
  // missing and assigned to the printer, and the device goes to the head of
  // the recent list. False when the port could not be made or assigned.
  bool Apply();
  bool IsDragging() const { return m_bDragging; }
  // The tree's pictures (0 root and folders, 1 printers) and, while a
  // printer is dragged, the dragged picture.
  HIMAGELIST TreeImages() const { return m_hImages; }
  HIMAGELIST DragImages() const { return m_hDragImages; }
  // A UI text without its access key (a "(&X)" cut for languages that use
  // one, else each single '&').
  static std::u16string RemoveMnemonic(const std::u16string& text, WORD wLanguage);

 private:
  static INT_PTR DlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void FillTree();
  void OnSelectionChanged(LPARAM lItem);
  bool OnEndLabelEdit(HTREEITEM hItem, const char16_t* pszText);
  void OnBeginDrag(HTREEITEM hItem, POINT ptTree);
  void OnDragMove(POINT ptPage);
  void OnDragTimer();
  void OnDrop();
  void EndDrag();
  void Refuse(UINT uText);
  bool IsPrinterItem(HTREEITEM h) const;
  std::u16string ItemLabel(HTREEITEM h) const;
  HTREEITEM Next(HTREEITEM h, WPARAM how) const;
  bool FolderNameTaken(const std::u16string& name, HTREEITEM hExcept) const;
  bool PrinterLabelTaken(HTREEITEM hParent, const std::u16string& label, HTREEITEM hExcept) const;
  void ClearInformation();
  void WriteInformation();
  std::u16string String(UINT id) const;

  HWND m_hHost = nullptr;
  HWND m_hWnd = nullptr;
  HWND m_hTree = nullptr;
  HWND m_hTips = nullptr;  // the buttons' tooltips (owned by the page)
  HINSTANCE m_hTemplates = nullptr;
  CApiPrinterData* m_pData = nullptr;
  WORD m_wLanguage = 9;
  bool m_bRightToLeft = false;
  bool m_bInitialised = false;
  HFONT m_hFont = nullptr;
  HFONT m_hTreeFont = nullptr;
  bool m_bDragging = false;
  HIMAGELIST m_hImages = nullptr;
  HIMAGELIST m_hDragImages = nullptr;
  HTREEITEM m_hDragItem = nullptr;
  unsigned m_nTicks = 0;
  SnmpSettings m_snmp{};
  FavoriteTree m_tree;
  // The record of each printer item (its item data indexes here).
  std::vector<std::u16string> m_records;
  DeviceEntry m_device;
};

}  // namespace zv::selection
