// PCL5EDLG: the PCL5e module's settings dialog ("Print Text As Black", the
// module's copy at bit 3 of the setup word at +224), templates 101 to 107,
// caption string 67, and the context help the model's help file names.
#pragma once

#include <string>

#include "pdl/pcl5/pcl5_settings_dlg.h"

class PCL5EDLG : public CPcl5SettingsDlg {
 public:
  enum class HelpKind { kWinHelp, kHtmlHelp };
  // The context-help map: {control, context} pairs ending with two zeros.
  static const DWORD kHelpIds[];

  PCL5EDLG();
  ~PCL5EDLG() override;

  // What WM_INITDIALOG chose: the help path (empty without a model header),
  // whether it is the WinHelp file of the "EN" or "J" name, and its kind.
  const std::string& GetHelpPath() const { return m_helpPath; }
  bool IsLanguageHelpFile() const { return m_bLanguageHelpFile; }
  HelpKind GetHelpKind() const { return m_helpKind; }

 protected:
  WORD* ModuleSettingWord() override;
  // Through the dialog's code page (CopyString).
  void MakeNarrowCaption() override;
  // The help path from the driver folder and the printer's help file name:
  // a name with "EN" (any case) gives "RADUZE84.RIR", one with "J"
  // "VQWTJP84.HLP"; any other name is taken as it is, as HTML Help with
  // "::/context.txt" when it ends in "CHM" or "chm".
  void PrepareHelp() override;
  // Nothing without the model's help bit (bit 0 of its word at 198);
  // otherwise WinHelp or HTML Help with the dialog's map. Always true.
  bool ShowHelp(HWND hWnd, const HELPINFO* pInfo, UINT uMsg) override;

 private:
  std::string m_helpPath;  // at most 259 bytes
  bool m_bLanguageHelpFile = false;
  HelpKind m_helpKind = HelpKind::kWinHelp;
};
