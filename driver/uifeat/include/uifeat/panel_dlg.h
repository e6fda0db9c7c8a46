// CPanelDlg: the preview panel under the printing-preferences sheet. A
// modeless dialog in a host window that the tab base makes: a picture tab
// with up to three pages (the device in 3-D, the layout of the printed
// sheet, a colour sample), the picture of the page-description language
// (clickable: it opens the PDL settings), the settings list, two profile
// buttons and the preview toggle (check box 5126).
//
// One panel per sheet: the tab base keeps it in the window property
// "pPanel" of the UI manager's sheet window (kPanelProperty); the first tab
// whose page is destroyed destroys and deletes it.
//
// Virtual operations in entry order (code built separately calls them by
// entry): the destructor, BaseDlg::LoadResString, UpdatePreviewToggle.
#pragma once

#include <memory>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_common_data.h"
#include "framework/transparent_bitmap.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "uifeat/layout_picture.h"

class CColorPreview;

namespace zv::uifeat {
class COutput3D;
class CPanel3D;
class CPanelSettingsList;
}

class CApiProfilLinkFromToReg;

class CPanelDlg : public BaseDlg, public CPrinterCommonData {
 public:
  static constexpr const char* kPanelProperty = "pPanel";

  // Control, template and picture ids.
  static constexpr INT kPdlPicture = 1009;
  static constexpr INT kProfileButton = 1016;
  static constexpr INT kSaveAsProfileButton = 1017;
  static constexpr INT kFrame = 1056;
  static constexpr INT kSettingsList = 1192;
  static constexpr INT kPictureArea = 2032;
  static constexpr INT kPreviewToggle = 5126;
  static constexpr INT kPictureTab = 5162;
  static constexpr INT kJobStorageMark = 1833;
  static constexpr UINT kJobStorageBitmap = 171;
  static constexpr UINT kSmallTemplate = 11709, kSmallTemplateOther = 11795;
  static constexpr UINT kFullTemplate = 11220, kFullTemplateOther = 11792;
  static constexpr UINT kPicturePageTemplate = 11222;
  static constexpr DWORD kPanelHelp = 11080;
  static constexpr UINT kTabItemPicture = 50280;

  // Pages of the picture tab.
  static constexpr INT kDevicePage = 0, kLayoutPage = 1, kImagePage = 2;

  // Colours of the pictures.
  static constexpr COLORREF kPaperColour = 0xFAFAFA;
  static constexpr COLORREF kShadowColour = 0xE6E6E6;
  static constexpr COLORREF kLineColour = 0xA0A0A0;
  static constexpr COLORREF kBackgroundColour = 0xFFFFFF;

  // Binds the dialog base to the host window, pdMain and the collection,
  // and the model tables to the collection's printer data.
  CPanelDlg(HWND hHost, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);
  /* 0, 1 */ ~CPanelDlg() override;
  // Brings check box 5126 in line with pMain: duplex on clears the toggle
  // and disables the box; else, unless the PDL class is 11, the box takes
  // the toggle byte (enabled with write permission). Nothing for null.
  /* 3 */ virtual void UpdatePreviewToggle(PDMAIN* pMain);

  // The sheet's panel switch: the panel in hSheet's "pPanel" property is
  // made and shown when it was not made yet, else hidden when shown and
  // shown when hidden. Nothing without the property. Always 0.
  static INT Switch(HWND hSheet, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);
  // The panel kept in the window's "pPanel" property, or null.
  static CPanelDlg* FromWindow(HWND hWnd);

  // Makes and initialises the panel window. 1 when it was made before or
  // its initialisation failed (the window is then destroyed), 0 when it was
  // made and shown now.
  INT Create(HWND hHost, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);
  void Show();
  void Hide();
  bool IsCreated() const { return m_bCreated != 0; }
  bool IsShown() const { return m_bShown != 0; }
  // The panel keeps its place while the sheet moves.
  void FollowSheet(HWND, LPARAM) {}
  void OnSheetMoveFinished() {}
  // Saves the settings list's expand state and destroys the window. 1; 0
  // without a collection (the window is left).
  INT OnDestroy(HWND, WPARAM, LPARAM);

  // ---- Picture tab.
  void ShowDevicePage();
  void ShowLayoutPage();
  void ShowImagePage();
  void ShowLayoutImage(bool bPosterMode);
  // Repaints the picture page (on the layout page also the picture area and
  // the tab); 1 on the layout page or when nothing could be done. A page
  // that is not on the screen is left for the paint that comes when it is
  // shown (the layout page's picture area marked for it); what its drawing
  // settles (the layout picture's writes into pdMain, the PDL picture's
  // state) is settled now.
  INT UpdateDocumentView();
  void UpdateImagePreview();
  void RepaintPictureTab();
  // Index of the first tab item of the page; -1 when none or without a tab.
  INT FindTabIndex(INT nPage);
  // The picture tab's notifications: the page follows the data of the
  // tab's current item (on TCN_SELCHANGING the item being left, on
  // TCN_SELCHANGE the one entered). 0 without a picture page, else 1.
  INT OnPictureTabNotify(HWND hWnd, const NMHDR* pHeader);
  // WM_DRAWITEM of the owner-drawn picture tab: the item's background and
  // its picture by the item's data (0: 50280, 2: 50282, else 50281), the
  // focus rectangle. False for item -1 or when no image object can be made.
  bool DrawPictureTabItem(HWND hWnd, const DRAWITEMSTRUCT* pItem);

  // ---- The device page's 3-D pictures (the tabs call these when paper
  // source or output settings change; the integers are not read).
  void UpdateMediaSource3D();
  void OnMediaSourceChanged(INT) { UpdateMediaSource3D(); }
  void UpdatePaperSource3D(INT);
  void UpdateDestination3D(INT);
  // The environment picture of the model ("<model>EnvMode.bmp" in the
  // driver folder), made once when missing. True when it was written.
  bool PrepareEnvironmentPicture();

  // ---- The PDL picture and its dialog.
  void PaintPdlPicture(const PAINTSTRUCT* pPaint);
  // What a paint of the PDL picture settles besides its pixels (the
  // picture hidden for a single-PDL model, the PDL class, whether the
  // picture can be clicked); the picture to draw, or 0.
  UINT SettlePdlPicture(HWND hWnd);
  // Hides the PDL picture in hWnd for a single-PDL model (and makes it not
  // clickable); whether it did.
  bool HideSinglePdlPicture(HWND hWnd);
  // The same for the page's PDL picture while the page is not shown.
  void SettleHiddenPdlPicture();
  void OpenPdlSettings();
  void OnPdlPictureClick(POINT ptScreen);

  // ---- The job-storage mark of the device page.
  // Nothing without the picture page or before the device page was first
  // painted; else repaints the picture area (without erasing), whose paint
  // draws the mark when the printer stores jobs and storage is on.
  void UpdateJobStorageIcon();
  // Whether storage is on in pdMain: storage mode bit 20 or bit 30 of one
  // of the two storage switch words.
  static bool IsJobStorageOn(const PDMAIN* pMain);
  bool HasPaintedDevicePage() const { return m_bDevicePagePainted != 0; }
  // Set when the last device-page paint drew the mark.
  bool HasJobStorageMark() const { return m_bJobStorageMark != 0; }

  // ---- Paper sizes of the layout picture.
  // Takes copies of the model's paper-size records and the custom paper
  // list, so that the paint never asks the printer data; the tabs call it
  // when the paper settings may have changed, the panel at initialisation.
  // Nothing without a UI manager, printer data, DEVMODE or pdMain.
  void LoadPaperSizeRecords();
  const panel::PaperRecords& GetPaperRecords() const { return m_paper; }
  const CustomPaperList* GetCustomPaperList() const { return m_pCustomList.get(); }

  // ---- Layout by language and screen: moves and narrows the profile
  // buttons, the preview check box, the frame, the picture tab and the
  // settings list (uifeat/panel_layout_rules.h).
  void AdjustLayout(WORD wLanguage);

  // ---- Profile buttons.
  // The profile module ("VQPF60_%s.dll", resolved by the module manager) is
  // installed for this printer.
  bool IsProfileModuleInstalled();
  // Loads the profile module and its store of profiles (once) and sets the
  // save button's state; false when the module or the store cannot be had.
  bool InitProfileButtons();
  // The save button: enabled while fewer than 26 profiles are stored and
  // the user may save (not a client of a shared printer without per-user
  // profiles); left alone without write permission.
  void UpdateProfileButtons();
  // Buttons 1016 and 1017: the active page stores its controls
  // (PSN_KILLACTIVE), the dialog runs unless the page refuses to be left,
  // and the page shows the settings again (PSN_SETACTIVE with the button's
  // id). The save button keeps the two profile flags of pdMain as they were.
  void OnProfileButton();
  void OnSaveAsProfileButton();
  // The profile module's dialogs, each over a collection of its own.
  bool OnProfile();
  bool OnSaveAsProfile();
  // The buttons' subclass procedures: Return on a focused button runs its
  // action, Tab moves on.
  static LRESULT ProfileButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT SaveAsProfileButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  CApiProfilLinkFromToReg* GetProfileLinks() const { return m_pProfileLinks; }

  // ---- The settings list.
  void RebuildSettingsList();
  void SaveTreeState();

  // ---- Tests of the printer and the system.
  bool IsLocalPrinter();
  bool HasJobStorageDevice();
  bool IsGenericDriver();
  bool IsLowerPanelHidden();
  static bool IsWindowsXPFamily();
  static bool IsPointInItem(HWND hWnd, POINT ptClient, INT nCtrlId);
  static bool GetItemClientRect(HWND hWnd, INT nCtrlId, RECT* pRect);
  // Chooses the template (and the UI language); run by Create.
  UINT SelectTemplate();
  static bool IsSmallTemplate(UINT uTemplate) { return uTemplate == kSmallTemplate || uTemplate == kSmallTemplateOther; }

  // ---- State.
  HWND GetPanelWindow() const { return m_hPanel; }
  HWND GetPicturePageWindow() const { return m_hPicturePage; }
  HWND GetTabWindow() const { return m_hTab; }
  UINT GetTemplateId() const { return m_uTemplateId; }
  WORD GetUILanguage() const { return m_wUILanguage; }
  INT GetPicturePage() const { return m_nPicturePage; }
  bool IsPosterMode() const { return m_bPosterMode != 0; }
  bool IsHovering() const { return m_bHover != 0; }
  bool IsPdlClickable() const { return m_bPdlClickable != 0; }
  bool GetPreviewToggle() const { return m_bPreviewToggle != 0; }
  bool IsApplicationHost() const { return m_bApplicationHost != 0; }
  bool IsLowerPanelHiddenFlag() const { return m_bLowerPanelHidden != 0; }
  // The poster tiling: one value, the settings list's while there is one.
  DWORD GetPosterTiling() const;
  DWORD GetShownPosterTiling() const { return m_dwShownPosterTiling; }
  void SetPosterTiling(DWORD dw);
  zv::uifeat::CPanelSettingsList* GetSettingsList() const { return m_pSettingsList.get(); }
  zv::uifeat::CPanel3D* GetPanel3D() const { return m_pPanel3D.get(); }
  zv::uifeat::COutput3D* GetOutput3D() const { return m_pOutput3D.get(); }

  // While set, UpdateDocumentView draws nothing and a change of the picture
  // page only marks the picture for the next paint (the Layout tab sets it
  // while it changes several settings at once).
  BYTE m_bHoldView = 0;

 private:
  bool OnInitDialog(HWND hDlg);
  void InitPictureTab();
  INT OnCommand(HWND hDlg, WPARAM wCommand);
  bool OnNotify(HWND hDlg, const NMHDR* pHeader);
  void SelectPage(INT nPage, bool bRepaint);
  void InvalidatePictureArea(BOOL bErase);
  void InvalidatePdlPicture(HWND hWnd);
  void PaintPicturePage();
  bool PaintDueAbovePicturePage() const;
  // Draws the layout picture over the picture area; true when it was drawn.
  bool ShowLayoutBmp(HDC hdc);
  // The layout picture's input as pdMain and the page's settings are now
  // (without the poster's sample picture); false when there is none.
  bool MakeLayoutInput(panel::LayoutInput* pIn);
  // Writes into pdMain what a drawing of the layout picture writes, drawing
  // nothing (m_bLayoutRewritten set when pdMain changed).
  void ApplyLayoutPicture();
  void PaintDevicePage(HDC hdc);
  void PaintImagePage(const PAINTSTRUCT* pPaint);
  void NotifyActivePage(INT nCtrlId, INT nCode, LPARAM lParam);
  bool LoadPaperSourceTable();
  bool HasImagePreview() const;
  bool IsUniversal();
  HWND PdlWindow() const { return m_hPicturePage ? m_hPicturePage : m_hPanel; }
  bool OnPictureAreaMessage(HWND hCtrl, UINT uMsg, LRESULT* pResult);

  static INT_PTR PanelDlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static INT_PTR PanelPageDlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT PictureAreaWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT PdlPictureWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  PDMAIN* Main() const { return static_cast<PDMAIN*>(m_pData); }

  HWND m_hPanel = nullptr;
  BYTE m_bCreated = 0;
  BYTE m_bShown = 0;
  UINT m_uTemplateId = 0;
  WORD m_wUILanguage = 1033;
  CApiPrinterData* m_pPrinterData = nullptr;
  DEVMODEW* m_pCurrentDevMode = nullptr;
  BYTE m_bWritePermission = 0;
  BYTE m_bIsClient = 0;
  BYTE m_bLowerPanelHidden = 0;
  BYTE m_bApplicationHost = 0;
  CommonRecordEntry* m_pPaperSources = nullptr;
  INT m_nPaperSources = 0;
  HWND m_hTab = nullptr;
  HWND m_hPicturePage = nullptr;
  HWND m_hPictureControl = nullptr;
  RECT m_rcPictureArea{0, 0, 0, 0};
  RECT m_rcPdlPicture{0, 0, 0, 0};
  HWND m_hList = nullptr;
  RECT m_rcList{0, 0, 0, 0};
  INT m_nPicturePage = kDevicePage;
  BYTE m_bPosterMode = 0;
  DWORD m_dwPosterTiling = 0x00010001;
  DWORD m_dwShownPosterTiling = 0;
  BYTE m_bHover = 0;
  BYTE m_bPdlClickable = 0;
  BYTE m_bPreviewToggle = 0;
  HFONT m_hPanelFont = nullptr;
  std::unique_ptr<zv::uifeat::CPanelSettingsList> m_pSettingsList;
  std::unique_ptr<zv::uifeat::CPanel3D> m_pPanel3D;
  // The output-device picture of the last output-device update.
  std::unique_ptr<zv::uifeat::COutput3D> m_pOutput3D;
  // The image page's colour sample, made on the page's first paint.
  std::unique_ptr<CColorPreview> m_pColourPreview;
  HBITMAP m_hLayoutBitmap = nullptr;
  bool m_bLayoutBitmapOfWindow = false;  // made for a window's paint
  // What the layout bitmap holds since the paint that drew it: that paint's
  // picture and the rows filled below it, drawn with that paint's menu font
  // (when the metrics could be had) and resolution. A paint of the same on
  // the same bitmap draws what is there already.
  struct KeptLayoutPaint {
    bool bKept = false;
    panel::LayoutPicture picture;
    RECT rcRest{0, 0, 0, 0};
    bool bMetrics = false;
    LOGFONTW menuFont{};
    INT nDpi = 0;
  };
  KeptLayoutPaint m_keptLayoutPaint;
  // The picture tab's item pictures, found when first drawn and kept while
  // the panel lives. A picture is made once a thread from the bytes of its
  // resource: the thread's panels share it, however many are made.
  struct TabPicture {
    HINSTANCE hInstance = nullptr;
    UINT uId = 0;
    LONG nWidth = 0, nHeight = 0;
    std::shared_ptr<const CTransparentBitmap> picture;
  };
  std::vector<TabPicture> m_tabPictures;
  const TabPicture* FindTabPicture(HDC hdc, UINT uPicture);
  // The tab items as a window's paint last showed them: the item's
  // background with its picture over it, kept by everything the pixels
  // come from (the picture, the item's size, the picture's place in it,
  // the fill, background and text colours). The panel owns the bitmaps.
  struct KeptTabItem {
    std::shared_ptr<const CTransparentBitmap> picture;
    LONG cx = 0, cy = 0;
    POINT offset{0, 0};
    COLORREF crFill = 0, crBack = 0, crText = 0;
    HBITMAP hBitmap = nullptr;
  };
  static constexpr size_t kKeptTabItems = 8;
  std::vector<KeptTabItem> m_keptTabItems;
  bool DrawKeptTabItem(HDC hdc, const RECT& rc, POINT pt, const TabPicture& picture, HBRUSH hFill,
                       COLORREF crBack);
  BYTE m_bLayoutRewritten = 0;  // a paint of the layout picture changed pdMain
  BYTE m_bDevicePagePainted = 0;
  BYTE m_bJobStorageMark = 0;
  std::vector<BYTE> m_paperRecordBytes;
  std::unique_ptr<CustomPaperList> m_pCustomList;
  panel::PaperRecords m_paper;
  // The profile module and its store, from the first InitProfileButtons to
  // the panel's end (the store goes first).
  HMODULE m_hProfileModule = nullptr;
  CApiProfilLinkFromToReg* m_pProfileLinks = nullptr;
  INT m_nProfileCount = 0;
  // The page answered PSN_KILLACTIVE with a refusal.
  bool LeaveActivePage();
  void SubclassProfileButtons();
};
