// CControlSetImagingv2: the Imaging tab of the printing-preferences sheet.
//
// The page edits pdMain in place: the colour mode (full colour, black and
// white, auto colour, dual colour with its colours) at once, the working
// copies of print text as black, image option 2, print grays and the colour
// reproduction when it is left. Every change is shown on the sheet's
// preview panel. While the page is active its own procedure sits on the
// sheet window (MyPropSheetProc_Imaging) for the panel and About buttons.
// While a stored ID-tracking password protects the colour locks, the lock
// icon beside Default asks for it and lifts the locks.
//
// Not offered yet by this page: print quality and LeanPrint, the colour
// settings, colour reproduction, trapping and CMYK lists, the detail
// dialogs, the red-colour plug-in button and the restore of the defaults
// (button 5123 stays disabled).
#pragma once

#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "platform/types.h"
#include "platform/winuser.h"
#include "uifeat/tab_base.h"

namespace imaging {

enum : INT {
  kColorModeTitle = 1975,
  kTextAsBlackCheck = 1523,
  kImageOption2Check = 1524,
  kMonoButton = 1525,
  kColorButton = 1526,
  kPrintGraysCheck = 5142,
  kDefaultButton = 5123,
  kPicColor = 5164,
  kPicMono = 5165,
  kPicAutoColor = 5433,
  kAutoColorButton = 5434,
  kLockIcon = 5204,
  kPicDualColor = 61409,
  kDualColorButton = 61410,
  kPlaneList = 61411,
  kPlaneLabel = 61412,
};

inline constexpr DWORD kTabId = kTabIdImaging;
inline constexpr DWORD kPrivateDataId = TabPrivateDataId(kTabId);
inline constexpr DWORD kHelpContext = TabHelpContext(kTabId);

// Colour modes of pdMain +408 bits 0-2.
enum : WORD { kFullColor = 0, kBlackAndWhite = 2, kAutoColor = 4, kDualColor = 5 };

// The colours of dual colour (pdMain +4620) by their place in list 61411:
// the code of a place (0 for a place outside the list) and the place of a
// code (-1 for a code outside the list).
DWORD DualColorPlaneCode(INT nPosition);
INT DualColorPlanePosition(DWORD dwCode);

// The colour reproduction: the code of pdMain +678 for an index of the
// reproduction list (index 6, colour correction, has none: -1), and the
// index that pdMain's +412 bit 0 and +678 stand for (-1 for a code outside
// the table, which the page keeps as it is).
INT ColorReproductionCode(INT nIndex);
INT ColorReproductionIndex(DWORD dwColorCorrection, WORD wCode);
inline constexpr INT kColorCorrectionIndex = 6;

// The page template for the UI language's low byte.
UINT ImagingTemplateFor(BYTE bLanguage, bool bVistaOrLater, bool bWin2000OrLater, bool bWin10OrLater);

}  // namespace imaging

class CControlSetImagingv2 : public CAPIMainControlSet {
 public:
  CControlSetImagingv2();
  ~CControlSetImagingv2() override;

  void GetSize(SIZE* pSize) override;
  bool Show(HWND hParent) override;
  bool Activate(UINT nCtrlId) override;
  bool DeActivate(UINT nFlag) override;
  bool IsChanged() override { return m_bInitialized; }
  bool CanApply() override { return true; }
  void DevModeChanged(CApiPrinterData* pPrinterData) override;
  void OnCollectionNotify(DWORD) override {}
  void Lock() override {}
  void Unlock() override {}
  CTreeList* GetSettingNodes() override { return nullptr; }
  // The lock icon: true when hCtrl is the icon and the ID-tracking password
  // was typed right (the locks of the setup record are then lifted).
  bool CheckControlAccess(HWND hCtrl) override;

  bool InitPage();
  bool IsInitialized() const { return m_bInitialized; }
  bool OnCommand(WPARAM wParam, LPARAM lParam);
  bool IsColorCapable() const { return m_bColorCapable; }
  bool Editable() const { return m_bEditable; }
  bool TextAsBlack() const { return m_bTextAsBlack; }
  bool PrintGrays() const { return m_bPrintGrays; }
  bool ImageOption2() const { return m_bImageOption2; }
  INT ColorReproduction() const { return m_nColorRepro; }
  WORD ColorMode() const { return m_pdMain ? static_cast<WORD>(m_pdMain->Color.wColorMode & 7u) : 0; }
  HWND LockIcon() const { return m_hwndLockIcon; }
  static LRESULT MyPropSheetProc_Imaging(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  WNDPROC SheetProc() const { return m_pfnSheetProc; }

 protected:
  UINT GetTemplateId() override;
  INT_PTR OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnDestroyPage(HWND hWnd) override;

 private:
  bool OnSheetCommand(HWND hCtrl);
  bool ColorModeCommandsAllowed() const;
  void SetColorMode(WORD wMode);
  void OnTextAsBlackOrGrays(bool bGrays);
  void UpdateColorModeButtons();
  void RefreshChecks();
  void RefreshPanel();
  void MarkChanged();
  void BindLockIcon();
  void UpdateDualColorControls();
  void FillDualColorPlaneList();
  void SetDualColorPlane(INT nPosition);
  void PaintLockIcon(HWND hWnd);

  CApiPrinterData* m_pPrinterData = nullptr;
  DEVMODEW* m_pDevMode = nullptr;
  PDMAIN* m_pdMain = nullptr;
  WORD m_wLanguage = 0x0409;
  bool m_bInitialized = false;
  bool m_bEditable = false;
  bool m_bColorCapable = false;
  bool m_bPantone = false;
  bool m_bTextAsBlack = false, m_bImageOption2 = false, m_bPrintGrays = false;
  bool m_bRestoreEnabled = false;
  bool m_bImageOption2Shown = true;  // as the template has it
  BYTE m_bPageState = 0;
  BYTE m_bPrevPdl = 0;
  WNDPROC m_pfnSheetProc = nullptr;
  HWND m_hwndLockIcon = nullptr;
  INT m_nColorRepro = -1;  // index of the reproduction list, -1 a code kept as stored
};
