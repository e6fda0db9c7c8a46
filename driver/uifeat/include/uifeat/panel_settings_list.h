// The preview panel's settings list: a report list view (control 1192 of the
// panel) that shows the setting trees of every loaded control-set collection
// as one small tree of group rows and setting rows, keeps the expand state of
// the groups per user and printer under "Display", and the row operations the
// tabs call after each change of a setting.
//
// The panel window owns one CPanelSettingsList and forwards the list's
// notifications (WM_NOTIFY from control 1192) to OnNotify. Every operation
// does nothing (or answers false, -1 or null) while the list view does not
// exist, so callers never test for it.
#pragma once

#include <string>
#include <vector>

#include "framework/ui/tree_list.h"
#include "platform/commctrl.h"
#include "platform/types.h"
#include "platform/winuser.h"

class BaseDlg;
class CApiPrinterData;
class CApiUIManager;
struct ModelDataRecord;
struct PDMAIN;
struct PRINTER_SETUP;

namespace zv::uifeat {

// The document paper's width or length in the user's unit (millimetres when
// the setup's unit word +234 is non-zero, else inches), times nCount: the
// section-3 record of the print size (+372) when there is one, else the
// custom size of pdMain (+272/+276 with the unit of +284; the wide fields
// +1852/+1856/+1864 under UI language 0x2A). dmOrientation 1 takes the
// record's (or custom) width for the width; any other value the length.
float GetPosterWidth(CApiPrinterData* pData, const PDMAIN* pMain, const PRINTER_SETUP* pSetup, SHORT dmOrientation,
                     INT nCount);
float GetPosterHeight(CApiPrinterData* pData, const PDMAIN* pMain, const PRINTER_SETUP* pSetup, SHORT dmOrientation,
                      INT nCount);

class CPanelSettingsList {
 public:
  static constexpr INT kListId = 1192;
  static constexpr UINT kTitleChars = 260;

  // pDlg converts texts in the dialog's code page (the panel itself);
  // pManager gives the collections and the platform; pData the strings,
  // model data, pdMain and the setup record.
  CPanelSettingsList(BaseDlg* pDlg, CApiUIManager* pManager, CApiPrinterData* pData);
  ~CPanelSettingsList();
  CPanelSettingsList(const CPanelSettingsList&) = delete;
  CPanelSettingsList& operator=(const CPanelSettingsList&) = delete;

  // Makes the list view at rc of hParent and initialises it (Init). Null
  // when either fails (a list view that failed Init is destroyed).
  HWND Create(HWND hParent, const RECT& rc);
  // Takes an existing list view (the panel template's control 1192): glyph
  // images, columns 1918 and 1919, the rows, full-row selection and the menu
  // colour as background. False when the columns or the rows fail.
  bool Init(HWND hList);
  // Forgets the list view (the panel destroys it with its children).
  void Detach();

  HWND GetListView() const { return m_hList; }
  const RECT& GetListRect() const { return m_rcList; }
  TreeListNode* GetHead() const { return m_pHead; }

  // The panel's facts the rows read; the language is 1033 until set.
  void SetLanguage(WORD wLanguage) { m_wLanguage = wLanguage; }
  WORD GetLanguage() const { return m_wLanguage; }
  void SetMainBlock(PDMAIN* pMain) { m_pMain = pMain; }
  void SetDevModeOrientation(SHORT dmOrientation) { m_dmOrientation = dmOrientation; }
  void SetFinisherClass(DWORD dwClass) { m_dwFinisherClass = dwClass; }
  void SetDeviceFamily(DWORD dwDeviceClass, DWORD dwModelFamily) {
    m_dwDeviceClass = dwDeviceClass;
    m_dwModelFamily = dwModelFamily;
  }

  // ---- The list ----------------------------------------------------------
  void RebuildSettingsList();
  // Writes the expand state of every group under "Display"; false when the
  // store refused a key or value.
  bool SaveTreeState();
  bool BuildSettingsList();
  void GetTreeListViewItems();
  void CleanNodeTexts(TreeListNode* pFirst);
  bool InsertColumns();
  void CreateExpandImages();
  INT InsertRow(TreeListNode* pNode, INT nPosition);
  void InsertRows(TreeListNode* pFirst);
  INT InsertRowsAt(TreeListNode* pFirst, INT nPosition);
  void DeleteRows(TreeListNode* pFirst, INT nPosition);
  INT FindRow(const TreeListNode* pNode) const;
  TreeListNode* FindGroupNodeAbove(INT nRow) const;
  TreeListNode* NodeOfRow(INT nRow) const;

  // WM_NOTIFY from the list view (LVN_GETDISPINFOW, NM_CLICK, NM_DBLCLK,
  // NM_RETURN); true when it was the list's.
  bool OnNotify(const NMHDR* pHeader);
  void OnRowClick(const NMITEMACTIVATE* pInfo, bool bDoubleClick);
  void OnRowReturn();
  void ToggleRow(INT nRow);
  void ExpandRow(INT nRow, TreeListNode* pNode);
  void CollapseRow(INT nRow, TreeListNode* pNode);

  // The colour group's two views.
  void UpdateColorAdjustmentGroup(const PDMAIN* pMain);
  void UpdateBrightnessContrastGroup(INT nBrightness, INT nContrast);

  // ---- Texts (in place) ----------------------------------------------------
  void StripTrailingColonA(LPSTR pszText);
  // StripTrailingColonA's rule on wide text, with no code-page round trip
  // (which would lose the characters of a language the code page lacks):
  // only a label's last colon, ASCII or the language's (string 2709), goes.
  void StripTrailingColon(LPWSTR pszText);
  void StripMnemonicA(LPSTR pszText) const;
  void StripMnemonicW(LPWSTR pszText) const;
  static void RemoveToken(LPWSTR pszText, LPCWSTR pszToken);
  void TrimLabelColon(LPWSTR pszText);

  float GetPosterWidth(INT nCount);
  float GetPosterHeight(INT nCount);

  // ---- Row core and direct access -------------------------------------------
  // Returns the number of rows whose value was stored (0: no row of that
  // title has a list item, or the panel is not there).
  INT UpdateTreeListItem(LPCWSTR pszTitle, LPCWSTR pszValue, bool bSelect, const TreeListNode* pGroup,
                         bool bFinalValue);
  void SelectListItem(INT nItem);
  void UpdateOnOffRow(UINT uTitleId, bool bOn, const TreeListNode* pGroup);
  void UpdateNumberRow(UINT uTitleId, LONG lNumber, const TreeListNode* pGroup);
  TreeListNode* SetRowValueById(TreeListNode* pStart, UINT uTitleId, LPCWSTR pszValue, bool bRedraw);
  void HideRowById(TreeListNode* pStart, UINT uTitleId);
  void ShowRow6141();
  void HideRow6141();

  // ---- Rows of plain choices -----------------------------------------------
  void UpdatePaperSize(LPCSTR pszName);
  void UpdateScaling(LPCSTR pszText, const TreeListNode* pGroup);
  void UpdateCopies(LONG lCopies, bool bSelect);
  void UpdateDuplex(LONG lMode, bool bSelect, const TreeListNode* pGroup);
  void UpdateColor(LONG lMode, const TreeListNode* pGroup);
  void UpdateN_Up(LONG lPages, const TreeListNode* pGroup);
  void UpdateOrientation(LONG lOrientation, LONG lUnused, const TreeListNode* pGroup);
  bool SetOrientationRow(const TreeListNode* pGroup, SHORT sOrientation, bool bRotated);
  void UpdateDestination(LONG lBin, const TreeListNode* pGroup);
  void UpdateCarbonCopy(bool bOn, const TreeListNode* pGroup);
  void UpdateRow9100(bool bOn, const TreeListNode* pGroup);
  void UpdateCollate(bool bCollate, bool bReverse, const TreeListNode* pGroup);
  void UpdateRow6141(bool bOn, const TreeListNode* pGroup);
  void UpdateGlossMode(bool bOn, const TreeListNode* pGroup);
  void UpdateRow8516(bool bOn, const TreeListNode* pGroup);
  void UpdateTrapping(WORD wLevel, const TreeListNode* pGroup);
  void UpdateMirrorImage(bool bOn, const TreeListNode* pGroup);
  void UpdateNegativeImage(bool bOn, const TreeListNode* pGroup);
  void UpdatePrintGrays(bool bOn, const TreeListNode* pGroup);
  void UpdateRow8985(bool bOn, const TreeListNode* pGroup);
  void UpdateSuperResolution(bool bOn, const TreeListNode* pGroup);
  void UpdateBiFold(bool bOn, const TreeListNode* pGroup);
  void UpdateBiFoldEx(bool bOn, bool bFace, const TreeListNode* pGroup);
  void UpdateTriFold(bool bOn, bool bDirection, const TreeListNode* pGroup);
  void UpdateZFold(bool bOn, const TreeListNode* pGroup);
  void UpdateRow9162(bool bOn, const TreeListNode* pGroup);
  void UpdateRow986(bool bOn, const TreeListNode* pGroup);
  void UpdateJobSpoolPrint(bool bOn, const TreeListNode* pGroup);
  void UpdateJobName(bool bCustom, const TreeListNode* pGroup);
  void UpdateCover(bool bOn, bool bSecond, bool bThird, const TreeListNode* pGroup);
  void UpdatePageInsert(bool bOn, const TreeListNode* pGroup);
  void UpdateTransparencyInterleave(bool bOn, const TreeListNode* pGroup);
  void UpdateRow61000(bool bOn, const TreeListNode* pGroup);
  void UpdateChapterInsert(bool bOn, const TreeListNode* pGroup);
  void UpdateColorCombination(LONG lCombination, const TreeListNode* pGroup, bool bSelect);
  void UpdateListEnhancement(bool bOn, const TreeListNode* pGroup, bool bSelect);

  // ---- Rows with derived values ----------------------------------------------
  void UpdatePaperSource(LONG lSource, LONG lMediaType, const TreeListNode* pGroup);
  void UpdatePaperSource(LPCWSTR pszName, const TreeListNode* pGroup);
  void UpdatePaperSource(LPCSTR pszName, const TreeListNode* pGroup);
  void UpdateFeedEdge(LONG lEdge, const TreeListNode* pGroup);
  void UpdateFeedEdgeByOrientation(LONG lEdge, LONG lOrientation);
  void UpdateStaple(LONG lCode, const TreeListNode* pGroup);
  void UpdateStapleInfoFromDevmode(const PDMAIN* pBlock);
  void UpdatePunch(LONG lCode, const TreeListNode* pGroup);
  void UpdatePunch(LPCSTR pszText, const TreeListNode* pGroup);
  void UpdatePunchByCode(LONG lCode);
  void UpdatePunchInfoFromDevmode();
  void UpdatePoster(DWORD dwTiling, const TreeListNode* pGroup);
  bool CanTilePosterUnevenly();
  void SetPosterMode(BYTE bMode) { m_bPosterMode = bMode; }
  BYTE GetPosterMode() const { return m_bPosterMode; }
  DWORD GetPosterTiling() const { return m_dwPosterTiling; }
  void SetPosterTiling(DWORD dw) { m_dwPosterTiling = dw; }
  void UpdateJobStorage(DWORD dwMode, const TreeListNode* pGroup);
  void UpdateColorAdjustment(BYTE bOn, WORD wAdjustment, const TreeListNode* pGroup);
  void ClearColorRows();
  void UpdateColorSettings(const PDMAIN* pBlock, const TreeListNode* pGroup);
  void UpdateBrightnessContrast(LONG lBrightness, LONG lContrast, const TreeListNode* pGroup);
  // Row 6483: its level under PDL class 3 in colour (not while the class-3
  // colour option is in force), else reset to "not available".
  void UpdateRow6483(WORD wLevel, const TreeListNode* pGroup);
  void ResetRow6483();
  void UpdateLeanPrint(LONG lLevel, const TreeListNode* pGroup);
  void UpdateProfile(DWORD dwKind, LPCSTR pszName);
  BYTE GetFactoryDefault() const { return m_bFactoryDefault; }
  void SetFactoryDefault(BYTE b) { m_bFactoryDefault = b; }

  // The number of row updates that found no row to change since the last
  // call (each logged as "CPanelDlg::UpdateTreeListItem - no row: <title>").
  INT TakeMissedUpdates() {
    const INT n = m_nMissedUpdates;
    m_nMissedUpdates = 0;
    return n;
  }

 private:
  bool Ready() const { return m_hPanel && m_hList; }
  // Calls fn(chain index, node) for every top-level node of every
  // collection's chain, in order, until it answers false.
  template <typename Fn>
  void ForEachTop(Fn fn) {
    for (size_t c = 0; c < m_chains.size(); ++c)
      for (TreeListNode* p = m_chains[c]; p; p = p->pNext)
        if (!fn(c, p)) return;
  }
  // FindItem from pStart (in chain nChain), then from the heads of the
  // later chains.
  TreeListNode* FindFrom(size_t nChain, TreeListNode* pStart, LPCWSTR pszName, bool bHidden) const;
  SHORT Orientation();
  PDMAIN* Main();
  PRINTER_SETUP* Setup();
  const ModelDataRecord* Header();
  void LoadTitle(UINT uId, LPWSTR pszBuffer, UINT cch);
  void CleanTitle(LPWSTR pszText);
  void FillColorAdjustmentRows(TreeListNode* pGroup, const PDMAIN* pMain, bool bRedraw);
  void FillBrightnessContrastRows(TreeListNode* pGroup, INT nBrightness, INT nContrast, bool bRedraw);
  template <typename Fill>
  void WalkColorGroups(UINT uSubTitle, Fill fill);
  void UpdateRowById(UINT uTitleId, UINT uValueId, bool bSelect, const TreeListNode* pGroup);
  void UpdateRowText(UINT uTitleId, LPCWSTR pszValue, bool bSelect, const TreeListNode* pGroup, bool bFinal);
  void UpdateStapleText(UINT uText, bool bSelect, const TreeListNode* pGroup);
  bool PanelStoresJobs();

  BaseDlg* m_pDlg;
  CApiUIManager* m_pManager;
  CApiPrinterData* m_pData;
  HWND m_hPanel = nullptr;
  HWND m_hList = nullptr;
  RECT m_rcList{};
  HIMAGELIST m_hImages = nullptr;
  TreeListNode* m_pHead = nullptr;
  TreeListNode* m_ptrTail = nullptr;
  std::vector<TreeListNode*> m_chains;  // the collections' top-level chains, in order
  WORD m_wLanguage = 1033;
  PDMAIN* m_pMain = nullptr;
  PRINTER_SETUP* m_pSetup = nullptr;
  SHORT m_dmOrientation = 1;
  DWORD m_dwFinisherClass = 0;
  DWORD m_dwDeviceClass = 0, m_dwModelFamily = 0;
  DWORD m_dwPosterTiling = 0x00010001u;
  BYTE m_bPosterMode = 0;
  BYTE m_bFactoryDefault = 0;
  INT m_nMissedUpdates = 0;
};

}  // namespace zv::uifeat
