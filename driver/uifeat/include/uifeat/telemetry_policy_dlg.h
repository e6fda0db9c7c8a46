// CZVTelemetryPolicy: the usage-statistics consent.
//
// The About box opens it (its command 1016) with the About window, pdMain
// and the collection. It shows the current answer from "ZvTelemetry" (only
// 1 is an agreement) and OK stores the chosen one through
// zv::fw::StoreUsageConsent: the printer-data value and both consent bytes
// of pdMain together. Cancel, Esc and the close box store nothing.
#pragma once

#include "framework/pdmain.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

class CApiCtrlSetCollection;

namespace telemetrypolicy {

inline constexpr UINT kTemplate = 11802;
inline constexpr UINT kTemplateRtl = 11811;
enum : INT {
  kAgree = 1011,
  kDecline = 1518,
  kIntro = 5422,
  kQuestion = 5423,
  kBody = 5424,
  kHeading = 5425,
};
// Each text buffer of the dialog, in characters.
inline constexpr UINT kTextChars = 2048;

}  // namespace telemetrypolicy

class CZVTelemetryPolicy : public BaseDlg {
 public:
  CZVTelemetryPolicy();
  ~CZVTelemetryPolicy() override;

  // 1 after OK, 0 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);
  // The template the last DoModal ran on, and whether as a Unicode dialog.
  UINT TemplateUsed() const { return m_uTemplate; }
  bool RanAsUnicode() const { return m_bUnicode; }

 private:
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog(HWND hDlg);
  void SaveConsent();
  void SetHeadingFont(INT nCtrlId);

  HWND m_hDlg = nullptr;
  INT m_nResult = 0;
  WCHAR m_szTitle[telemetrypolicy::kTextChars] = {};
  WCHAR m_szBody[telemetrypolicy::kTextChars] = {};
  WCHAR m_szParagraph2[telemetrypolicy::kTextChars] = {};
  WCHAR m_szParagraph3[telemetrypolicy::kTextChars] = {};
  WCHAR m_szParagraph4[telemetrypolicy::kTextChars] = {};
  PDMAIN* m_pMain = nullptr;
  CApiCtrlSetCollection* m_pCollection = nullptr;
  HFONT m_hHeadingFont = nullptr;
  UINT m_uTemplate = 0;
  bool m_bUnicode = true;
};
