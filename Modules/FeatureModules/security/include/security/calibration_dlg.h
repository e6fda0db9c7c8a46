// CalibrationDlg: "Adjust Calibration", the pattern shading and text
// contrast of a security watermark, with a sample page printed through the
// security package engine. The caller passes two variables that hold the
// shading and the contrast: every selection is written into them at once,
// and Cancel puts their values from construction back when the window
// goes. The caller stores them into its definition itself.
#pragma once

#include <vector>

#include "framework/security_package_settings.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CApiCtrlSetCollection;
struct PDMAIN;

class CalibrationDlg : public BaseDlg {
 public:
  // Controls of templates 2502 and 2702 (right to left).
  static constexpr INT kShadingLabel = 2537;
  static constexpr INT kShading = 2573;
  static constexpr INT kContrastLabel = 2538;
  static constexpr INT kContrast = 2574;
  static constexpr INT kHint = 2545;
  static constexpr INT kPrintSample = 2526;
  static constexpr UINT kTemplate = 2502;
  static constexpr UINT kTemplateRightToLeft = 2702;
  static constexpr DWORD kHelpGroup = 2502;

  // The two unused values are kept for the callers' argument order.
  CalibrationDlg(DWORD* pShading, DWORD* pContrast, DWORD dwUnused1, DWORD dwUnused2,
                 const SecurityWmarkDefinition* pDefinition);
  ~CalibrationDlg() override;
  // 1 after OK, 0 after Cancel, -1 when the dialog cannot be made.
  INT DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);

  HWND GetWindow() const { return m_hWnd; }
  // The swatch colour of a watermark colour id and a shading level.
  static COLORREF SwatchColor(DWORD dwColorNameId, DWORD dwLevel);
  // The contrast picture of a colour id and a contrast value (0 to 8).
  static UINT ContrastPicture(DWORD dwColorNameId, DWORD dwContrast);

 private:
  struct Entry {
    WCHAR wszName[40];
    DWORD dwValue;
  };
  static INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog(HWND hWnd);
  void OnCommand(WPARAM wParam);
  void OnDrawItem(const DRAWITEMSTRUCT* pItem);
  void OnDestroy();
  void FillList(INT nCtrlId, std::vector<Entry>* pEntries, const UINT* pStrings, INT nCount, DWORD dwCurrent);
  void PrintSample();
  DWORD ColorId() const;
  WORD PrimaryLanguage() const;

  HWND m_hWnd = nullptr;
  CHAR m_szCaption[260] = {};
  WCHAR m_wszCaption[260] = {};
  INT m_nAccepted = 0;
  bool m_bEnded = false;
  DWORD* m_pShading;
  DWORD* m_pContrast;
  DWORD m_dwShadingAtStart;
  DWORD m_dwContrastAtStart;
  const SecurityWmarkDefinition* m_pDefinition;
  RECT m_rcContrast{};
  std::vector<Entry> m_shadings;
  std::vector<Entry> m_contrasts;
  PDMAIN* m_pMain = nullptr;
  CApiCtrlSetCollection* m_pCollection = nullptr;
};
