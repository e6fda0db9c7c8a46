// CEditQuickPrintDlg: the Quick Print page's customise dialog. The user
// picks which of the page's tiles are shown (five at most) and in which
// order: a list of the tiles that are not shown, a list of the shown ones,
// four arrow buttons (add, remove, up, down) and a button that brings the
// default choice back. Every change works on a copy of the page's items;
// OK writes the choice back into the items (the shown ones first, in
// order) and the ids of the shown tiles into pdMain's quick-print control
// list (+956, 20 ids, -1 behind the last). Cancel writes nothing.
//
// The page makes the dialog on its stack, runs DoModal and shows its tiles
// again unless the answer is 0.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"
#include "uifeat/xml_gui.h"

struct PDMAIN;

// The working copy of one item (entry i belongs to item i of the list).
#pragma pack(push, 1)
struct QuickPrintEditEntry {
  INT nPosition;         // -1 when not shown
  INT nDefaultPosition;
  INT bShown;            // 0 or 1
  INT nStringId;
  INT nKind;
  INT bAvailable;        // 0 or 1
  INT nStyle;
  INT nId;
};
#pragma pack(pop)
static_assert(sizeof(QuickPrintEditEntry) == 32);
static_assert(offsetof(QuickPrintEditEntry, nStringId) == 12);
static_assert(offsetof(QuickPrintEditEntry, nId) == 28);

class CEditQuickPrintDlg : public BaseDlg {
 public:
  static constexpr UINT kTemplate = 11760, kTemplateRtl = 11761;
  // The id under which the controls are laid out again and help is found.
  static constexpr UINT kLayoutId = 11182;
  static constexpr INT kDefault = 11, kAdd = 1016, kRemove = 1017, kUp = 1018, kDown = 1019;
  static constexpr INT kAvailableList = 1192, kShownList = 1117;
  static constexpr INT kAvailableLabel = 5125, kShownLabel = 5123;
  static constexpr UINT kTitle = 5931;
  static constexpr INT kMaxShown = 5;
  static constexpr INT kStoredIds = 20;
  // The row picture whose height (plus 5) is every list row's height.
  static constexpr UINT kRowPicture = 6057;

  CEditQuickPrintDlg();
  /* 0 */ ~CEditQuickPrintDlg() override;

  // 1 after OK, 0 after Cancel, -1 when the list is missing or empty, the
  // entries cannot be made or the dialog cannot be created.
  INT DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, DynamicGUIItemList* pItems);
  static INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // 11761 for the right-to-left languages (low byte 1, 13, 41), else 11760.
  static UINT TemplateFor(WORD wLanguage);
  // The "PNGS" picture of a list row by the entry's string id.
  static UINT PictureFor(INT nStringId);
  // The label of an entry as a list shows it (bShownList: the shown list's
  // rule for Japanese).
  std::u16string FormLabel(INT nStringId, bool bShownList);

  // The steps that need no window (the dialog's own and the fuzz target's).
  // The working copy of the items (entry i of item i; a missing item gives
  // an entry not shown and not available); false when memory runs out.
  static bool CopyEntries(const DynamicGUIItemList& items, std::vector<QuickPrintEditEntry>* pEntries);
  // The shown list's rows: for each position from 0 upward the first shown
  // entry with it, five at most; a shown entry found after the fifth is
  // marked not shown (its position kept). The entries' indexes in row order.
  static std::vector<INT> ChooseShownRows(std::vector<QuickPrintEditEntry>* pEntries);
  // OK: the entries back into their items (not the default position), the
  // items sorted with the shown ones first in position order, and the ids
  // of the first items with a position (20 at most) into ids, the rest -1.
  static void WriteChoice(const std::vector<QuickPrintEditEntry>& entries, DynamicGUIItemList* pItems,
                          SHORT (&ids)[kStoredIds]);

  // State, for the page and tests.
  const std::vector<QuickPrintEditEntry>& Entries() const { return m_entries; }
  INT ShownCount() const { return m_nShown; }
  // The picture an arrow button shows now (kAdd .. kDown), -1 before the
  // dialog is initialised.
  INT ArrowBitmap(INT nCtrlId) const;
  WORD Language() const { return m_wLang; }

 private:
  enum Arrow { kArrowAdd, kArrowRemove, kArrowUp, kArrowDown, kArrows };
  struct ArrowButton {
    INT nCtrlId;
    UINT uEnabled, uDisabled;
    INT nBitmap = -1;
    RECT rc{};
    WNDPROC pfnPrevious = nullptr;
  };

  bool OnInitDialog(HWND hDlg);
  void OnCommand(WORD wId, WORD wCode);
  bool OnDrawItem(const DRAWITEMSTRUCT* pItem);
  void OnMeasureItem(MEASUREITEMSTRUCT* pItem);
  void FillAvailableList();
  void FillChosenList();
  void ApplyJapaneseIds();
  void OnAvailableSelection();
  void OnShownSelection();
  void OnAdd();
  void OnRemove();
  void OnMove(bool bUp);
  void OnDefault();
  void OnOk();
  void RenumberFromShownList();
  // The entry index of the list row (by its string id), -1 for none.
  INT EntryOfRow(HWND hList, INT nRow) const;
  std::vector<INT> SelectedRows(HWND hList) const;
  INT AddRow(HWND hList, INT nEntry, bool bShownList, LPARAM lLow, INT nAt = -1);
  void SetArrow(Arrow a, bool bEnabled);
  void RepaintArrows();
  bool IsDefaultChoice() const;
  HINSTANCE PictureModule() const;
  static LRESULT ArrowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  DynamicGUIItemList* m_pItems = nullptr;
  PDMAIN* m_pMain = nullptr;
  std::vector<QuickPrintEditEntry> m_entries;
  HWND m_hAvailable = nullptr, m_hShown = nullptr;
  INT m_nShown = 0;
  ArrowButton m_arrows[kArrows];
  BYTE m_bResult = 0;
  WORD m_wLang = 9;
};
