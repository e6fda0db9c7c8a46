// ApiControlSetPoster: the poster module's tab of the document sheet (tab
// 12, order 2500). The user picks the poster size (sheets across and down),
// the print format (poster pages, a proof sheet or both) and the print
// range (all tiles or a list), opens the advanced settings and sees the
// page cut into its tiles. The tab keeps a working copy and writes it into
// block 50000 when it is left, switching off the pdMain settings a poster
// cannot be combined with. Its templates are the module's own resources;
// its texts are the resource module's strings.
#pragma once

#include <string>
#include <vector>

#include "framework/control_set_api.h"
#include "framework/private_block.h"
#include "platform/devmode.h"
#include "platform/types.h"

class CApiCtrlSetCollection;
class CApiPrinterData;
struct ModelDataRecord;
struct PDMAIN;
struct PRINTER_SETUP;

// The full check of a tile list typed on the tab: no leading comma, every
// item between commas non-empty, at most 33 characters and a number or a
// range; a trailing comma is cut off (the text then passes). The text is
// changed in place only by that cut and by trimming a list without commas.
bool CheckPosterRangeText(char* pszText);

// The entries of the poster-size list: tilings in their order, for a
// portrait page (bPortrait) and with or without the large sheets.
std::vector<DWORD> PosterSizeList(bool bLargeSheets, bool bPortrait);
// An entry's text: "<sheets> - <width> x <height> in." (the poster's size
// in inches from 8.5 x 11 sheets).
std::string PosterSizeText(DWORD dwTiling);

class ApiControlSetPoster : public CApiModuleControlSet {
 public:
  ApiControlSetPoster(CApiCtrlSetCollection* pCollection, HINSTANCE hModule);
  ~ApiControlSetPoster() override;

  INT GetVersion() override { return 2; }
  INT GetPageOrder() override { return 2500; }
  DWORD GetTabId() override { return 12; }
  DWORD GetPrivateDataId() override { return 0; }
  LPCWSTR GetTabName() override { return u"Poster"; }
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
  bool CanApply() override { return true; }
  void SetUIManager(CApiCtrlSetCollection* pHost) override { m_pCollection = pHost; }
  CApiCtrlSetCollection* GetUIManager() override { return m_pCollection; }
  void DevModeChanged(CApiPrinterData* pPrinterData) override;
  void OnCollectionNotify(DWORD /*dwValue*/) override {}
  bool IsStackable() override { return true; }
  void SetState(INT nState) override { m_nState = nState; }
  INT GetState() override { return m_nState; }
  INT GetPluginData(DWORD, void*, INT) override { return -1; }
  INT SetPluginData(DWORD, const void*, INT) override { return -1; }
  bool OnApply() override { return true; }
  bool CheckControlAccess(HWND /*hControl*/) override { return true; }
  void Lock() override {}
  void Unlock() override {}
  CTreeList* GetSettingNodes() override { return nullptr; }
  bool LoadResString(UINT nStringId, LPWSTR pszWide, LPSTR pszNarrow) override;

  HWND GetWindow() const { return m_hWnd; }
  HINSTANCE GetModuleInstance() const { return m_hModule; }
  // The working copy.
  DWORD GetWorkingTiling() const { return m_dwTiling; }
  WORD GetWorkingFormat() const { return m_wFormat; }
  WORD GetWorkingRange() const { return m_wRange; }
  const char* GetWorkingRangeText() const { return m_szRange; }
  // The template the tab's language chooses.
  UINT ChooseTemplate();

  // Dialog procedure of the tab (the window's user data names the tab).
  static INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

 private:
  CApiPrinterData* PrinterData();
  bool TakeSettings(CApiPrinterData* pData);
  bool InitOnce();
  void LoadControls();
  void FillSizeList();
  void UpdateEnableStates();
  void OnCommand(WORD wId, WORD wCode);
  void OnRangeChanged();
  bool Apply();
  void ApplyPosterToMain();
  void ReadPaperSizes();
  void PaintPreview(HDC hdc, const RECT& rc);
  void PaintLogo(HDC hdc, const RECT& rc);
  void Redraw();
  WORD UiLanguage();
  void SetText(int nId, UINT nStringId);

  CApiCtrlSetCollection* m_pCollection = nullptr;
  HINSTANCE m_hModule = nullptr;
  HWND m_hWnd = nullptr;
  HWND m_hHolder = nullptr;  // holds the page until the sheet shows it
  INT m_x = 0, m_y = 0;
  INT m_nPageIndex = 0, m_nSubIndex = 0;
  INT m_nState = 0;
  UINT m_uCodePage = 1252;
  bool m_bInitialized = false;
  bool m_bUpdating = false;

  DWORD m_dwTiling = kPosterNoTiling;
  WORD m_wFormat = 0;
  WORD m_wRange = 0;
  char m_szRange[260] = {};

  DEVMODEW* m_pDevMode = nullptr;
  PDMAIN* m_pMain = nullptr;
  PRINTER_SETUP* m_pSetup = nullptr;
  const ModelDataRecord* m_pModelHeader = nullptr;
  PosterBlock* m_pBlock = nullptr;

  LONG m_lPrintWidth = 2100, m_lPrintHeight = 2970;
  LONG m_lPaperWidth = 2100, m_lPaperHeight = 2970;
};
