// CJactDlg: the wait window shown while the outside auto-configuration tool
// reads the device's options.
//
// The Device page creates it once the tool reports that it runs and closes
// it when the tool has finished, its time ran out or its status can no
// longer be read. It is modeless and the user cannot close it: Enter, Esc
// and its buttons do nothing. One window at a time: the window binds itself
// to the current instance (the one made or created last) at its first
// message.
#pragma once

#include "framework/pdmain.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CApiCtrlSetCollection;

namespace jactdlg {

inline constexpr UINT kTemplate = 825;
inline constexpr UINT kTemplateRtl = 1056;
enum : INT {
  kIcon = 825,
  kText = 1805,
};

}  // namespace jactdlg

class CJactDlg : public BaseDlg {
 public:
  CJactDlg();
  ~CJactDlg() override;

  // The new window over hParent (the Device page), or null when it cannot
  // be made.
  HWND Create(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);
  // Destroys the window Create gave; a failure is only written to the debug
  // output.
  void Close(HWND hWnd);
  // The template the last Create chose.
  UINT GetTemplateId();
  HWND Window() const { return m_hCreated; }

 private:
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog(HWND hDlg);

  HINSTANCE m_hTemplateInstance = nullptr;
  HWND m_hParentWindow = nullptr;
  HWND m_hDlgWindow = nullptr;
  WCHAR m_szTitle[260] = {};
  HWND m_hCreated = nullptr;
};
