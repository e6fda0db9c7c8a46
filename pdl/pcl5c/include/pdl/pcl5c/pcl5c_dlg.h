// PCL5CDLG: the PCL5c module's settings dialog ("Print Text As Black", the
// module's copy at bit 3 of the setup word at +216), templates 102 to 108,
// caption string 66, context help from the language's help file of the
// driver folder.
#pragma once

#include "pdl/pcl5/pcl5_settings_dlg.h"

class PCL5CDLG : public CPcl5SettingsDlg {
 public:
  // The context-help map: {control, context} pairs ending with two zeros.
  static const DWORD kHelpIds[];

  PCL5CDLG();
  ~PCL5CDLG() override;

 protected:
  WORD* ModuleSettingWord() override;
  // Through the system's ANSI code page, at most 260 bytes.
  void MakeNarrowCaption() override;
  // WM_HELP (not on platform 3) on the item window the help info names,
  // WM_CONTEXTMENU on the window: WinHelp on the language's context-help
  // file, else the English one; false when neither opens or there is no
  // window.
  bool ShowHelp(HWND hWnd, const HELPINFO* pInfo, UINT uMsg) override;
};
