// CAPIMainControlSet: the common base of the library's property-sheet tabs.
//
// A tab is a modeless child dialog made from a template of the outside
// resource module (the printer data's GetResourceModule). The collection
// that makes the tab hands itself to SetUIManager; through it the tab reaches
// the printer data and the sheet's UI manager. The base answers the control-
// set operations no tab needs to change (see each below) and offers the
// helpers the tabs share: texts, help, tooltips, item layout and model tests.
//
// The tab object lives in the page window's user data (DWLP_USER); the
// base's dialog procedure hands every message to OnPageMessage.
#pragma once

#include <memory>
#include <vector>

#include "framework/buffering_decision.h"
#include "framework/control_set_api.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_fonts.h"
#include "framework/ui/kept_pictures.h"
#include "framework/ui/ui_language.h"
#include "platform/devmode.h"
#include "platform/types.h"
#include "platform/winuser.h"
#include "uifeat/main_tabs.h"
#include "uifeat/tab_rules.h"

class CApiPrinterData;
class CApiUIManager;
struct PDMAIN;

// One entry of a text table: the control's text is string nStringId (0 an
// empty text).
struct TabTextEntry {
  INT nCtrlId;
  UINT nStringId;
};

// One caption buffer to fill with string nStringId, cchBuffer units with the
// terminator.
struct TabCaptionEntry {
  UINT nStringId;
  LPWSTR pszBuffer;
  INT cchBuffer;
};

// Sides of AttachControl.
enum class AttachSide : INT { kAbove = 0, kBelow = 1, kRight = 2, kLeft = 3 };

// The control-id help overrides of OnHelp (help id 0 means "no help").
inline constexpr DWORD kTabHelpQuickPrint = 11138;

class CPanelDlg;

class CAPIMainControlSet : public CApiControlSet {
 public:
  // The tab's ids, its help context and the id of its page template.
  CAPIMainControlSet(DWORD dwTabId, DWORD dwPrivateDataId, DWORD dwHelpContext, UINT nTemplateId);
  ~CAPIMainControlSet() override;

  // ---- The control-set operations, base answers ----------------------------
  INT GetVersion() override { return 2; }
  INT GetPageOrder() override { return m_nPageOrder; }
  DWORD GetTabId() override { return m_dwTabId; }
  DWORD GetPrivateDataId() override { return m_dwPrivateDataId; }
  LPCWSTR GetTabName() override { return nullptr; }
  // Creates the page hidden when it has none (in a hidden top-level window
  // of the tab's, owned by the desktop) and answers its size; 0 x 0 when it
  // cannot be made.
  void GetSize(SIZE* pSize) override;
  void GetDefaultExtent(SIZE* pExtent) override;
  void SetPosition(INT x, INT y) override;
  void SetPageIndex(INT nPageIndex, INT nSubIndex) override;
  INT GetPageIndex() override { return m_nPageIndex; }
  INT GetSubIndex() override { return m_nSubIndex; }
  ULONG_PTR GetPageData(BYTE* pbIsHandle) override;
  void SetExpanded(bool bExpanded) override { m_bExpanded = bExpanded; }
  bool IsEnabled() override { return true; }
  // With a parent: the page is made in it (or re-parented to it), moved to
  // its position and shown; true. Without: the page is hidden; false when
  // there is no page.
  bool Show(HWND hParent) override;
  // The result of UpdatePanel.
  bool Activate(UINT nCtrlId) override;
  bool DeActivate(UINT) override { return true; }
  bool IsChanged() override { return false; }
  bool CanApply() override { return true; }
  // Keeps the owner collection; the same owner again changes nothing.
  void SetUIManager(CApiCtrlSetCollection* pHost) override;
  CApiCtrlSetCollection* GetUIManager() override { return m_pControlSets; }
  // Re-fetches pdMain from the printer data's current DEVMODE.
  void DevModeChanged(CApiPrinterData* pPrinterData) override;
  void OnCollectionNotify(DWORD) override {}
  bool IsStackable() override { return false; }
  void SetState(INT nState) override { m_nState = nState; }
  INT GetState() override { return m_nState; }
  // Block 60004 answers with its 16-byte header (at most cbBuffer bytes are
  // copied; without a buffer the header's size), 0 while the DEVMODE has no
  // such block; -1 for any other id.
  INT GetPluginData(DWORD dwId, void* pBuffer, INT cbBuffer) override;
  INT SetPluginData(DWORD dwId, const void* pData, INT cbData) override;
  bool OnApply() override { return true; }
  bool CheckControlAccess(HWND) override { return false; }
  // Disables every control of the page, remembering which were enabled;
  // Unlock enables those again. A second Lock changes nothing.
  void Lock() override;
  void Unlock() override;
  CTreeList* GetSettingNodes() override { return nullptr; }

  // ---- Life cycle ---------------------------------------------------------
  void SetPageOrder(INT nOrder) { m_nPageOrder = nOrder; }
  void SetDefaultExtent(INT cx, INT cy) { m_extent = SIZE{cx, cy}; }
  POINT GetPosition() const { return m_position; }
  // Moves the page window to its position, keeping its size, and shows it.
  void ShowPageAtPosition();
  // Show as the tabs answer it: with a parent, the page is made in it (or
  // moved to it), set up by init and shown at its position; without, it is
  // set up and hidden. False when the page cannot be made or set up.
  template <class Init>
  bool ShowSetUpPage(HWND hParent, Init init) {
    if (hParent) {
      if (HWND h = GetPageWindow()) {
        SetParent(h, hParent);
      } else if (!CreatePage(hParent)) {
        return false;
      }
      if (!init()) return false;
      ShowPageAtPosition();
      return true;
    }
    if (!init() || !GetPageWindow()) return false;
    ShowWindow(GetPageWindow(), SW_HIDE);
    return true;
  }

  // ---- The sheet's procedure while a page is active ---------------------------
  // The sheet's "Tab_Hwnd" property names the tab whose page is active; the
  // tab's own sheet procedure finds it there.
  void NameTabOnSheet(HWND hSheet);
  static CAPIMainControlSet* TabNamedBySheet(HWND hSheet);
  // Takes the property off the sheet when it names this tab.
  void ForgetTabOnSheet(HWND hSheet);
  // Puts pfnOurs on the sheet unless it is there already; *ppfnSaved takes
  // the procedure it replaced.
  static void HookSheetProcedure(HWND hSheet, WNDPROC pfnOurs, WNDPROC* ppfnSaved);
  // Gives the sheet *ppfnSaved back when pfnOurs is still its procedure;
  // *ppfnSaved is cleared either way.
  static void UnhookSheetProcedure(HWND hSheet, WNDPROC pfnOurs, WNDPROC* ppfnSaved);
  // What a sheet procedure without a saved procedure passes on to: the
  // sheet's current procedure unless that is pfnOurs itself (which would
  // call itself without end; the narrow read may answer a stand-in for the
  // wide procedure, so both reads are compared), else DefWindowProcW.
  static WNDPROC SheetFallbackProcedure(HWND hSheet, WNDPROC pfnOurs);
  // The resource module's instance from the printer data; false without.
  bool InitResourceInstance();
  HINSTANCE GetResourceInstance() const { return m_hResModule; }
  // Made once; null without printer data.
  CPrinterCommonData* GetPrinterCommonData();
  // Keeps the printer's default DEVMODE; false when there is none.
  bool LoadDefaultSettings();
  const DEVMODEW* GetDefaultDevMode() const { return m_pDefaultDevMode; }
  // The collection's printer data and its UI manager (null without).
  CApiPrinterData* GetPrinterData();
  CApiUIManager* GetSheetManager();
  PDMAIN* GetMainBlock() const { return m_pdMain; }
  HWND GetPageWindow() const { return m_hWnd; }
  // The PNG pictures the page decoded and keeps (a page made in place of
  // another may take that one's: KeptPictures::Swap).
  zv::ui::KeptPictures& KeptPngs() { return m_pictures; }
  // Makes the modeless page from the template in hParent, the tab object in
  // the window's user data; null when the template cannot be loaded.
  HWND CreatePage(HWND hParent);

  // ---- Operating system and language ---------------------------------------
  static bool IsWin2000OrLater() { return zv::ui::IsWin2000OrLater(); }
  static bool IsWinVistaOrLater() { return zv::ui::IsWinVistaOrLater(); }
  static bool IsWin10OrLater() { return zv::ui::IsWin10OrLater(); }
  // The tab's UI language: the setup record's override when it is on, else
  // the printer data's language (9 without printer data).
  WORD GetUILanguage();
  bool IsRTLLanguage();
  bool IsVistaLayoutLanguage();
  // The tab font's charset, size and face: the dialog font table for the
  // tab's language (framework/ui/dialog_fonts.h).
  zv::ui::DialogFontChoice ChooseTabFont();
  // The tab font, made once per tab for hWnd's screen.
  HFONT CreateTabFont(HWND hWnd);
  // The code page of the tab's texts: the printer data's (0 without).
  UINT GetCodePage();

  // ---- Texts --------------------------------------------------------------
  // Each control gets its string (at most 400 units) and the tab font; each
  // caption buffer its string, never more than its capacity.
  void LoadDlgStrings(HWND hWnd, const TabTextEntry* pTexts, INT nTexts, const TabCaptionEntry* pCaptions = nullptr,
                      INT nCaptions = 0);
  // As LoadDlgStrings; with bColon a ":" is appended to a text without one.
  void SetLabelTexts(HWND hWnd, const TabTextEntry* pTexts, INT nTexts, bool bColon);
  // The control's text without its access-key marker; the control grows
  // downwards by whole lines when the text is wider than it.
  void SetItemTextWrapped(INT nCtrlId, UINT nStringId);
  // A string of the printer data, at most cchBuffer units with the
  // terminator; an empty text for id 0 or a missing string.
  void LoadTabString(UINT nStringId, LPWSTR pszBuffer, INT cchBuffer);
  // Removes the access-key "&" of a label in place ("&&" stays one "&"),
  // and the "(&X)" group of the Asian languages.
  static void StripMnemonic(LPWSTR pszText);
  void TrimEllipsis(LPWSTR pszText);
  // Converts in the tab's code page into a destination of cchDest bytes;
  // cut on a character boundary; emptied (and logged) on failure.
  LPSTR CopyString(LPSTR pszDest, INT cchDest, LPCWSTR pszSource);
  LPWSTR CopyString(LPWSTR pszDest, INT cchDest, LPCSTR pszSource);

  // ---- Help and messages --------------------------------------------------
  // The help context of a control: 4287, 1143, 11080 for 30001, 30000,
  // 30002; 0 (none) for 1 and 2; 1838, 5111, 10162 as given; else the tab's
  // context.
  DWORD HelpContextFor(INT nCtrlId, DWORD dwHelpId) const;
  // The resource module's CallBigHelp(item, context, control, collection).
  void OnHelp(const HELPINFO* pInfo, DWORD dwHelpId);
  // The resource module's CallSmallHelp(window, help id, collection).
  void OnContextHelp(HWND hWnd, DWORD dwHelpId);
  // The resource module's ReLayOutDlg_Controls(window, id, collection).
  bool ReLayOutControls(HWND hWnd, UINT nLayoutId);
  INT ShowMessage(HWND hOwner, UINT nTextId, UINT nCaptionId, UINT uStyle);

  // ---- Tooltips -----------------------------------------------------------
  // 2: tooltips shown (the printer data keeps no mode of its own); 0 without
  // printer data.
  INT GetToolTipMode();
  // Shows string nStringId in the tab's balloon tooltip at a control; only
  // in modes 2 and 3. ShowTitledToolTip shows "title: text".
  bool ShowToolTip(UINT nStringId, HWND hControl);
  bool ShowTitledToolTip(UINT nTitleId, UINT nStringId, HWND hControl);
  // The same with a text of the caller's.
  bool ShowToolTipText(LPCWSTR pszText, HWND hControl);
  void DeactivateToolTip();
  HWND GetToolTipWindow() const { return m_hToolTip; }

  // ---- Items --------------------------------------------------------------
  // Each acts only when the control exists.
  static void EnableDlgItem(HWND hWnd, INT nCtrlId);
  static void DisableDlgItem(HWND hWnd, INT nCtrlId);
  static void ShowDlgItem(HWND hWnd, INT nCtrlId);
  static void HideDlgItem(HWND hWnd, INT nCtrlId);
  // The control's rectangle in hWnd's client coordinates (the page's when
  // hWnd is null); false when the control does not exist.
  bool GetDlgItemClientRect(INT nCtrlId, RECT* pRect, HWND hWnd = nullptr);
  static void ScreenRectToClient(HWND hWnd, RECT* pRect);
  static bool ResizeDlgItem(HWND hWnd, INT nCtrlId, INT dx, INT dy);
  static bool MoveDlgItem(HWND hWnd, INT nCtrlId, INT dx, INT dy);
  static bool OffsetControl(HWND hPage, HWND hControl, INT dx, INT dy);
  // The control's width becomes its text's extent plus nMargin.
  bool FitDlgItemToText(HWND hWnd, INT nCtrlId, INT nMargin);
  // Fits the label to its text and puts the field 5 pixels behind it
  // (before it, mirrored, in a right-to-left language).
  bool FitLabelAndAttach(INT nLabelId, INT nFieldId);
  // Moves the control so that it lies 5 pixels from the anchor's side.
  bool AttachControl(INT nAnchorId, INT nCtrlId, AttachSide side);
  // Per-language fixes of the templates: none are known.
  void AdjustControlForLanguage(HWND, INT) {}

  // ---- Drawing ------------------------------------------------------------
  // Each call notes (window, control, picture id, drawn) in the picture draw
  // log (framework/ui/picture_draw_log.h).
  enum class PngAlign : INT { kCentre = 0, kLeft = 1, kRight = 2 };
  // Draws "PNGS" picture nPictureId of the resource module into control
  // nCtrlId's rectangle of hWnd (hdc draws hWnd's client area), the top of
  // the rectangle lowered by nTopOffset: enlarged 1.5 times at 144 dpi and
  // above and 1.25 times at 120, and never beyond the rectangle (made
  // smaller in proportion). False when the control is missing or the
  // picture cannot be loaded.
  bool DrawPngInDlgItem(HWND hWnd, HDC hdc, UINT nPictureId, INT nCtrlId, PngAlign align = PngAlign::kCentre,
                        INT nTopOffset = 0);
  struct PngPlacement {
    UINT nPictureId;
    bool bTransparent;  // pixels of colour 0x008080 are left
    RECT rect;          // where, in hWnd's client area
    INT nTopOffset;     // lowers the top of rect
    SIZE size;          // drawn size; 0 x 0: the picture's own
  };
  bool DrawPngResource(HWND hWnd, HDC hdc, const PngPlacement& placement);
  // DrawPngInDlgItem for a control given by its window.
  bool DrawPngInWindow(HWND hWnd, HWND hControl, HDC hdc, UINT nPictureId, bool bCentred, bool bRightAligned);

  // ---- Model tests, constraints and rules ---------------------------------
  // These forward to the shared rule functions (uifeat/tab_rules.h) with the
  // tab's printer data, common data, DEVMODE and pdMain.
  tabrules::TabRuleData RuleData();
  bool IsGenericModel() { return tabrules::IsGenericModel(GetPrinterData()); }
  bool IsNewerModelFamily() { return tabrules::IsNewerModelFamily(GetPrinterData()); }
  bool HasJobStorage() {
    CApiPrinterData* pd = GetPrinterData();
    return pd && tabrules::HasJobStorage(pd->GetModelHeader(), pd->GetPrinterSetup());
  }
  bool HasStoredPassword(LPCSTR pszValueName) { return tabrules::HasStoredPassword(GetPrinterData(), pszValueName); }
  bool GetOptionRecords(ModelDataRecord*** pppRecords, INT* pnCount) {
    return tabrules::GetOptionRecords(GetPrinterCommonData(), pppRecords, pnCount);
  }
  void ScanInstalledOptions(tabrules::InstalledOptions* pOptions) {
    tabrules::ScanInstalledOptions(GetPrinterCommonData(), pOptions);
  }
  bool ApplyConstraints() { return tabrules::ApplyConstraints(RuleData()); }
  bool IsDuplexAvailable() { return tabrules::IsDuplexAvailable(RuleData()); }
  bool IsBookletAvailable() { return tabrules::IsBookletAvailable(RuleData()); }
  bool IsStapleAvailable() { return tabrules::IsStapleAvailable(RuleData()); }
  bool IsStapleAllowedForPaperSize() { return tabrules::IsStapleAllowedForPaperSize(RuleData()); }
  bool IsPunchAvailable() { return tabrules::IsPunchAvailable(RuleData()); }
  bool IsFeedEdgeAvailable() { return tabrules::IsFeedEdgeAvailable(RuleData()); }
  bool IsBiFoldAvailable() { return tabrules::IsBiFoldAvailable(RuleData()); }
  bool IsTriFoldAvailable() { return tabrules::IsTriFoldAvailable(RuleData()); }
  bool IsRotateCollateAvailable() { return tabrules::IsRotateCollateAvailable(RuleData()); }
  bool IsRotatablePaperSize() { return tabrules::IsRotatablePaperSize(RuleData()); }
  bool IsLongPaper() { return tabrules::IsLongPaper(RuleData()); }
  bool IsSaddleItemAllowed() { return tabrules::IsSaddleItemAllowed(RuleData()); }
  bool HasFoldingOutputTray() { return tabrules::HasFoldingOutputTray(RuleData()); }
  bool IsCarbonCopyAvailable() { return tabrules::IsCarbonCopyAvailable(RuleData()); }
  bool IsHostBufferingAvailable() { return tabrules::IsHostBufferingAvailable(RuleData()); }
  bool IsColorModeOptionAvailable() { return tabrules::IsColorModeOptionAvailable(RuleData()); }
  INT IsReverseOrderAvailable() { return tabrules::IsReverseOrderAvailable(RuleData()); }
  void UpdateFeedEdgeOrientation() { tabrules::UpdateFeedEdgeOrientation(RuleData()); }
  void ResolveNupPublishingConflict(PRINTER_SETUP* pSetup, PDMAIN* pMain, INT nFlag) {
    tabrules::ResolveNupPublishingConflict(pSetup, pMain, nFlag);
  }
  void CheckPosterConflicts(PRINTER_SETUP* pSetup, PDMAIN* pMain) { tabrules::CheckPosterConflicts(pSetup, pMain); }
  bool IsLeanPrintRestricted(CApiPrinterData* pPrinterData, const PDMAIN* pMain) {
    return tabrules::IsLeanPrintRestricted(pPrinterData, pMain);
  }
  void ResolveLeanPrintConflicts(CApiPrinterData* pPrinterData, PDMAIN* pMain) {
    tabrules::ResolveLeanPrintConflicts(pPrinterData, pMain);
  }
  void AdjustQualityForPdl() { tabrules::AdjustQualityForPdl(RuleData()); }
  void ApplyPdlQualityDefaults() { tabrules::ApplyPdlQualityDefaults(RuleData()); }
  void AdjustStorageMode() { tabrules::AdjustStorageMode(RuleData()); }
  void UpdateBasicDefaultFlag() { tabrules::UpdateBasicDefaultFlag(RuleData()); }
  void UpdateImagingDefaultFlag() { tabrules::UpdateImagingDefaultFlag(RuleData()); }
  void ApplyImagingDefaults() { tabrules::ApplyImagingDefaults(RuleData()); }
  // The one buffering decision of the driver (framework/buffering_decision.h).
  static bool CheckBufferingReq(const ModelDataRecord* pHeader, const PDMAIN* pMain, const PRINTER_SETUP* pSetup) {
    return buffering::CheckBufferingReq(pHeader, pMain, pSetup);
  }
  bool IsBufferingReq(const ModelDataRecord* pHeader, const PDMAIN* pMain, const PRINTER_SETUP* pSetup) {
    return tabrules::IsBufferingReq(pHeader, pMain, pSetup, GetPrinterData());
  }

  // ---- Misc ----------------------------------------------------------------
  // Deletes value pszValueName of the key pszKeyPath under HKEY_LOCAL_MACHINE
  // when the key opens with full access; when it does not, on Windows Vista
  // or later, the printer-data value of that name through a printer handle
  // with administering rights (the printer data's own handle when that
  // cannot be opened). Reports nothing.
  void DeleteRegValue(LPCSTR pszKeyPath, LPCSTR pszValueName);
  void ReleaseCipherContext() {}

  // ---- Preview panel -------------------------------------------------------
  // The sheet's one panel, kept in the window property "pPanel" of the UI
  // manager's sheet window; with bCreate, when there is none yet, a new one
  // in a new host window below the sheet (uifeat/panel_host.h), created and
  // kept in that property. Null without a sheet window.
  // The control set whose page is hWnd or a window inside hWnd (searched in
  // the children too); null for a window that holds no page of this kind.
  static CAPIMainControlSet* FromPageWindow(HWND hWnd);
  CPanelDlg* GetPanel(bool bCreate = false);
  // On the destruction of the page: the sheet's panel saves its state and
  // destroys its window, leaves the property and is deleted.
  void DestroyPanel();
  // Pushes the current settings to the sheet's panel, when there is one:
  // its settings list is filled again, the preview toggle follows pdMain
  // and the picture is drawn again. True.
  bool UpdatePanel(DEVMODEW* pDevMode, PDMAIN* pMain);
  // Whether the sheet's panel is shown, as the page last took it from the
  // panel (pages take it when they activate) or toggled it itself.
  bool IsPanelShown() const { return m_bPanelShown != 0; }
  void SetPanelShown(bool bShown) { m_bPanelShown = bShown ? 1 : 0; }

 protected:
  // The page procedure of the tab: called for every message of the page
  // after WM_INITDIALOG stored the object; answers as a dialog procedure.
  // The base answers WM_HELP and WM_CONTEXTMENU with the tab's help.
  virtual INT_PTR OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  // Called once the page window exists (from WM_INITDIALOG).
  virtual void OnInitPage(HWND) {}
  // Called from WM_DESTROY, before the base forgets the window.
  virtual void OnDestroyPage(HWND) {}
  // The template the page is made from (the constructor's by default).
  virtual UINT GetTemplateId() { return m_nTemplateId; }

  DWORD HelpContext() const { return m_dwHelpContext; }

  // The model header's field at an offset: 0 without a header or past its
  // end.
  DWORD HeaderDword(DWORD dwOffset) const { return ReadMDField<DWORD>(m_pModelHeader, dwOffset); }
  WORD HeaderWord(DWORD dwOffset) const { return ReadMDField<WORD>(m_pModelHeader, dwOffset); }
  // The model header by its named fields and flags.
  ModelHeader Header() const { return ModelHeader(m_pModelHeader); }
  bool HeaderHas(ModelHeaderFlag flag) const { return Header().Has(flag); }
  // The setup record's PDL class: 0 without a record.
  BYTE PdlClass() const { return m_pPrinterSetup ? m_pPrinterSetup->bPdlId : 0; }

  // The model header and the printer's setup record as the tab last read
  // them from its printer data (null until then).
  ModelDataRecord* m_pModelHeader = nullptr;
  PRINTER_SETUP* m_pPrinterSetup = nullptr;

 private:
  static INT_PTR PageProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  bool EnsureToolTip(HWND hControl);
  void ForgetWindow();

  DWORD m_dwTabId;
  DWORD m_dwPrivateDataId;
  DWORD m_dwHelpContext;
  UINT m_nTemplateId;
  INT m_nPageOrder = 1000;
  SIZE m_extent{240, 150};
  POINT m_position{0, 0};
  INT m_nPageIndex = 0;
  INT m_nSubIndex = 0;
  INT m_nState = 0;
  bool m_bExpanded = false;
  CApiCtrlSetCollection* m_pControlSets = nullptr;
  HINSTANCE m_hResModule = nullptr;
  // The PNG pictures the page drew, kept for its life.
  zv::ui::KeptPictures m_pictures;
  HWND m_hWnd = nullptr;
  HWND m_hToolTip = nullptr;
  HWND m_hHolder = nullptr;  // hidden parent of a page made before it is shown
  UINT_PTR m_toolId = 0;  // the one tool of the page's tooltip
  HFONT m_hTabFont = nullptr;
  PDMAIN* m_pdMain = nullptr;
  DEVMODEW* m_pDefaultDevMode = nullptr;
  std::unique_ptr<CPrinterCommonData> m_pCommonData;
  // Lock: the controls that were enabled when the page was locked.
  std::vector<HWND> m_locked;
  bool m_bLocked = false;
  BYTE m_bPanelShown = 0;
};
