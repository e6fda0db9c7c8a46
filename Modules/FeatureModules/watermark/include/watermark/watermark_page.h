// The Watermark tab of the document sheet: one watermark of the printer's
// list (or none) for the document, the editing of the list's definitions and
// the pages that get the watermark. The page edits a working copy of block
// 20000 and the selected definition of the list store; CanApply writes the
// copy into the DEVMODE (and switches a poster off), OnApply records that the
// user changed the page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/control_set_api.h"
#include "framework/private_block.h"
#include "framework/watermark_store.h"
#include "platform/types.h"

struct NMHDR;
struct PDMAIN;
struct PRINTER_SETUP;

namespace wmpage {
// Controls of the page template.
inline constexpr INT kList = 1006;
inline constexpr INT kPageList = 1022;
inline constexpr INT kAngle = 1028;
inline constexpr INT kPageListLabel = 1040;
inline constexpr INT kNew = 1057;
inline constexpr INT kDelete = 1058;
inline constexpr INT kSave = 1061;
inline constexpr INT kBrowse = 1062;
inline constexpr INT kPageModeLabel = 1075;
inline constexpr INT kCover = 1087;
inline constexpr INT kName = 1093;
inline constexpr INT kImagePath = 1094;
inline constexpr INT kFontSize = 1096;
inline constexpr INT kText = 1097;
inline constexpr INT kFontList = 1100;
inline constexpr INT kPageMode = 1102;
inline constexpr INT kImageColor = 1103;
inline constexpr INT kOffsetX = 1112;
inline constexpr INT kOffsetY = 1113;
inline constexpr INT kManualPlacement = 1122;
inline constexpr INT kFit = 1123;
inline constexpr INT kRepeatCount = 1125;
inline constexpr INT kRepeatSpacing = 1128;
inline constexpr INT kPreview = 1341;
inline constexpr INT kImageScale = 1392;
inline constexpr INT kOpacity = 1394;
inline constexpr INT kHelp = 1895;
inline constexpr INT kDefault = 5123;
inline constexpr INT kColorList = 61352;
inline constexpr UINT kTemplateId = 61354;
// Spins beside the numeric edits.
inline constexpr INT kSpinOffsetX = 1114;
inline constexpr INT kSpinOffsetY = 1115;
inline constexpr INT kSpinRepeatCount = 1126;
inline constexpr INT kSpinImageScale = 1393;
inline constexpr INT kSpinOpacity = 1395;
inline constexpr INT kSpinAngle = 1875;
inline constexpr INT kSpinFontSize = 5017;
// The value a spin step gives: the current value less the step; a step of
// more than one snaps the value to tens (to fives for a step of five).
INT SpinStepValue(INT nCurrent, INT nDelta, bool bSnap);
// The page-list edit holds one character less than the block's PageList, so
// that a typed list keeps its terminator.
inline constexpr INT kPageListChars = 39;
}  // namespace wmpage

class ApiControlSetWatermark : public CApiModuleControlSet {
 public:
  ApiControlSetWatermark();
  ~ApiControlSetWatermark() override;

  INT GetVersion() override { return 2; }
  INT GetPageOrder() override { return 2500; }
  DWORD GetTabId() override { return 9; }
  DWORD GetPrivateDataId() override { return 0; }
  LPCWSTR GetTabName() override { return u"Watermark"; }
  void GetSize(SIZE* pSize) override;
  void GetDefaultExtent(SIZE* pExtent) override;
  void SetPosition(INT x, INT y) override;
  void SetPageIndex(INT nPageIndex, INT nSubIndex) override;
  INT GetPageIndex() override { return m_nPageIndex; }
  INT GetSubIndex() override { return m_nSubIndex; }
  ULONG_PTR GetPageData(BYTE* /*pbIsHandle*/) override { return 0; }
  void SetExpanded(bool /*bExpanded*/) override {}
  bool IsEnabled() override { return true; }
  bool Show(HWND hParent) override;
  bool Activate(UINT nCtrlId) override;
  bool DeActivate(UINT nCtrlId) override;
  bool IsChanged() override { return true; }
  bool CanApply() override;
  void SetUIManager(CApiCtrlSetCollection* pHost) override { m_pHost = pHost; }
  CApiCtrlSetCollection* GetUIManager() override { return m_pHost; }
  void DevModeChanged(CApiPrinterData* pPrinterData) override;
  void OnCollectionNotify(DWORD /*dwValue*/) override {}
  bool IsStackable() override { return true; }
  void SetState(INT nState) override { m_bState = static_cast<BYTE>(nState); }
  INT GetState() override { return m_bState; }
  INT GetPluginData(DWORD /*dwId*/, void* /*pBuffer*/, INT /*cbBuffer*/) override { return -1; }
  INT SetPluginData(DWORD dwId, const void* pData, INT cbData) override;
  bool OnApply() override;
  bool CheckControlAccess(HWND hControl) override;
  void Lock() override {}
  void Unlock() override {}
  CTreeList* GetSettingNodes() override { return nullptr; }
  bool LoadResString(UINT nStringId, LPWSTR pszWide, LPSTR pszNarrow) override;

  // List and editing.
  void FillWatermarkList();
  void SelectWatermark(INT nItem);
  INT FindWatermarkIndex(LPCWSTR pszName);
  INT NewWatermark();
  INT SaveWatermark();
  INT CommitWatermark(bool bReplace);
  void DeleteWatermark(bool bDrop);
  void BrowseImage();
  void UpdatePageModeControls();
  // Colour list: the string id that names a colour and the colour of a name.
  static UINT ColorToStringId(COLORREF cr);
  static COLORREF ColorFromStringId(UINT uStringId);
  void FillColorList();
  void OnColorSelChange();
  bool IsColourDevice() const;
  // Font list: the screen's families, each once and in order.
  void AddFaceName(const WCHAR* pszFace);
  bool SortFaceNames();
  void FillFontList();
  void OnFontSelChange();
  void SetFontName(const WCHAR* pszFace);
  const std::vector<std::u16string>& GetFaceNames() const { return m_faceNames; }

  // What the tests look at.
  HWND GetWindow() const { return m_hWnd; }
  const WatermarkBlock* GetWorkingCopy() const { return m_pWorking.get(); }
  WatermarkRecord* GetCurrentDefinition() const { return m_pCurrent; }
  CWMarkLinkFromToReg* GetStore() const { return m_pStore.get(); }
  bool IsNewPending() const { return m_bNewPending; }
  bool IsPluginChanged() const { return m_bPluginChanged; }
  // The preview's page cell and the watermark's anchor of the last paint.
  SIZE GetPreviewCell() const { return SIZE{m_nPreviewCellWidth, m_nPreviewCellHeight}; }
  POINT GetPreviewAnchor() const { return m_ptPreviewAnchor; }
  void PaintPreview(HDC hdc, const RECT& rcItem);
  void InvalidatePreview();

 private:
  static INT_PTR PageProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  INT_PTR OnCommand(WORD wId, WORD wCode, HWND hControl);
 public:
  INT_PTR OnNotify(const NMHDR* pHeader);
 private:
  CApiPrinterData* PrinterData() const;
  HINSTANCE ResourceInstance();
  bool TakeViews();
  bool LoadWorkingBlock();
  void InitPage();
  void RefreshPage(bool bFull);
  void SetLabelTexts();
  void FillFixedLists();
  void RefreshAllFields();
  void UpdateControlStates();
  void OnListSelChange();
  void MarkChanged();
  bool CheckPageListEdit();
  bool ReadTrimmed(INT nCtrlId, LPWSTR pszText, INT cch);
  bool CheckEditsBeforeSave();
  INT Message(UINT uTextId, UINT uCaptionId, UINT uStyle);
  INT AskSavePending(UINT uStyle);
  void SetItemText(INT nCtrlId, LPCWSTR pszText);
  void SetItemNumber(INT nCtrlId, INT nValue);
  INT GetItemNumber(INT nCtrlId, INT nMin, INT nMax, INT nFallback);
  void PredefinedName(INT nIndex, LPWSTR pszName);

  CApiCtrlSetCollection* m_pHost = nullptr;
  HWND m_hWnd = nullptr;
  HINSTANCE m_hResource = nullptr;
  HWND m_hHolder = nullptr;
  std::vector<std::u16string> m_faceNames;
  INT m_x = 0;
  INT m_y = 0;
  INT m_nPageIndex = 0;
  INT m_nSubIndex = 0;
  BYTE m_bState = 0;
  DEVMODEW* m_pDevMode = nullptr;
  PDMAIN* m_pMain = nullptr;
  PRINTER_SETUP* m_pSetup = nullptr;
  std::unique_ptr<WatermarkBlock> m_pWorking;
  std::unique_ptr<CWMarkLinkFromToReg> m_pStore;
  WatermarkRecord m_pending{};  // the definition of a new watermark until it is saved
  WatermarkRecord* m_pCurrent = nullptr;
  INT m_nStoreIndex = 0;
  INT m_nPrevItem = 0;
  bool m_bOn = false;
  INT m_nPreviewCellWidth = 0;
  INT m_nPreviewCellHeight = 0;
  POINT m_ptPreviewAnchor{};
  bool m_bNewPending = false;
  bool m_bClient = false;
  bool m_bMayChange = false;
  bool m_bInitialised = false;
  bool m_bFirstLoad = true;
  bool m_bPluginChanged = false;
  bool m_bUpdate = true;
  LONG m_cxText = 0;
  LONG m_cyText = 0;
};
