// The settings dialog both PCL5 modules make through GetClass("PDLDLG", 14):
// one check box, "Print Text As Black", kept in the printer's setup record
// (the module's own copy and the common bit 1 of the word at +196). The PDL
// setting dialog opens it from its Settings button with DoModal; OK changes
// the printer data's copy of the setup record when the window goes, storing
// it is the caller's business. Each module gives its templates, its caption
// string, its copy of the setting and its help.
#pragma once

#include <string>

#include "framework/ui/pdl_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

class CPcl5SettingsDlg : public CApiPDLDlg {
 public:
  // Control ids of the templates.
  static constexpr INT kGroup = 1277;
  static constexpr INT kPrintTextAsBlack = 1523;
  // The bit of the module's copy and of the common word at +196.
  static constexpr WORD kModuleCopyBit = 1u << 3;
  static constexpr DWORD kTextAsBlackBit = 1u << 1;
  static constexpr UINT kCaptionChars = 260;

  // The templates of a module, which follow one another from the first:
  // English before Windows 2000, Japanese, Korean, simplified Chinese,
  // traditional Chinese, English from Windows 2000 on, right to left.
  struct Templates {
    WORD wFirst;
  };

  ~CPcl5SettingsDlg() override;

  // OK: result 1 and the dialog ends with 1; Cancel: result 0 and 0; the
  // check box: the setting flips. 1.
  INT OnCommand(HWND hDlg, WPARAM wCommand, LPARAM lParam) override;
  // The texts, the caption, the check box from the setting; the module's
  // help preparation; shown at once when the printer has a model header.
  INT OnInitDialog(HWND hDlg, WPARAM wParam, LPARAM lParam) override;
  // After OK, the setting into both setup bits (the others stay); 0.
  INT SaveSettings(WPARAM wParam, LPARAM lParam) override;
  // 1 after OK, 0 after Cancel, -1 when the template cannot be loaded.
  INT_PTR DoModal(HWND hParent, HINSTANCE hInstance, void* pPrivateData, CApiCtrlSetCollection* pCollection) override;

  // The template for the dialog language and the system's version.
  WORD ChooseTemplate() const;
  INT GetResult() const { return m_nResult; }
  bool GetSetting() const { return m_bPrintTextAsBlack; }
  LPCSTR GetNarrowCaption() const { return m_pszCaption; }
  LPCWSTR GetWideCaption() const { return m_pwszCaption; }

 protected:
  CPcl5SettingsDlg(Templates templates, WORD wCaptionString);

  // The module's copy of the setting in the setup record.
  virtual WORD* ModuleSettingWord() = 0;
  // The narrow caption from the wide one (m_pwszCaption into m_pszCaption).
  virtual void MakeNarrowCaption() = 0;
  // Called at WM_INITDIALOG after the check box is set.
  virtual void PrepareHelp() {}
  // WM_HELP and WM_CONTEXTMENU: the window of the message's first
  // parameter and its HELPINFO. True when help was shown.
  virtual bool ShowHelp(HWND hWnd, const HELPINFO* pInfo, UINT uMsg) = 0;

  // The ANSI form of a wide path (the dialog's code page, forced).
  std::string Narrow(LPCWSTR pszWide);

  LPWSTR m_pwszCaption = nullptr;  // 260 characters
  LPSTR m_pszCaption = nullptr;    // 260 bytes

 private:
  static INT_PTR DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

  Templates m_templates;
  WORD m_wCaptionString;
  INT m_nResult = 0;
  bool m_bPrintTextAsBlack = false;
};
