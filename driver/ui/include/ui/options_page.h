// The "Options" page of the printer selection: when the selection is shown
// ("ZvUpdOptionsPrompt") and which printers a search lists
// ("ZvUpdOptionsSearch"), stored on Apply, and the button that opens the
// outside SNMP settings component. One object and window per selection
// dialog; the window reaches its object through its own window data.
#pragma once

#include <string>

#include "platform/types.h"
#include "platform/winuser.h"

class CApiPrinterData;

namespace zv::selection {

inline constexpr int kIdOptionsGroup = 1055;
inline constexpr int kIdPromptLabel = 1084;
inline constexpr int kIdPromptAlways = 1057;
inline constexpr int kIdPromptWhenUnavailable = 1058;
inline constexpr int kIdPromptThird = 1062;
inline constexpr int kIdSearchLabel = 1085;
inline constexpr int kIdSearchSupported = 1059;
inline constexpr int kIdSearchAll = 1060;
inline constexpr int kIdOptionsApply = 1072;
inline constexpr int kIdNetworkGroup = 1061;
inline constexpr int kIdSnmpSettings = 1017;

class COptionsPage {
 public:
  COptionsPage() = default;
  ~COptionsPage();
  COptionsPage(const COptionsPage&) = delete;
  COptionsPage& operator=(const COptionsPage&) = delete;

  // 1146 (right-to-left) for Arabic (1) and Hebrew (13), else 832 from
  // Windows Vista on and 839 before.
  static INT ChooseTemplate(WORD wLanguage, bool bVistaOrLater, bool* pbRightToLeft = nullptr);
  static COptionsPage* FromWindow(HWND hWnd);

  bool Create(HWND hHost, HINSTANCE hTemplates, CApiPrinterData* pData, int nCallerMode);
  // Shows the page; the host's OK is off while it is shown.
  void Show();
  void Hide();
  void Destroy();

  HWND Window() const { return m_hWnd; }
  // 0 supported printers only, 1 all printers.
  DWORD GetSearchOption() const { return m_dwSearchOption; }
  // 0 always, 1 only when the last printer used is not available, 2 the
  // third choice.
  DWORD GetPromptOption() const { return m_dwPromptOption; }
  bool IsRightToLeft() const { return m_bRightToLeft; }

  // "Apply": both values are stored.
  void Apply();
  // "SNMP...": the SNMP settings component's dialog.
  void OpenSnmpSettings();

 private:
  static INT_PTR DlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void OnCommand(int nId);
  void Choose(DWORD* pOption, DWORD dwValue);
  std::u16string String(UINT id) const;

  HWND m_hHost = nullptr;
  HWND m_hWnd = nullptr;
  HWND m_hTips = nullptr;
  HINSTANCE m_hTemplates = nullptr;
  CApiPrinterData* m_pData = nullptr;
  int m_nCallerMode = 0;
  WORD m_wLanguage = 9;
  bool m_bRightToLeft = false;
  bool m_bInitialised = false;
  bool m_bOem = false;
  DWORD m_dwSearchOption = 0;
  DWORD m_dwPromptOption = 1;
  std::u16string m_title;
  HFONT m_hFont = nullptr;
};

}  // namespace zv::selection
