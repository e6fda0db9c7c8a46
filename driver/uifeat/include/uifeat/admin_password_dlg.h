// The administrator password dialogs of the device settings. CPsdConfDlg
// asks for the password before the administrator settings open and hands
// the typed text to the Device page in memory (the page compares it with
// the stored "Password"); CPsdSetDlg sets a new password from the
// administrator settings. They share the templates of the ID-tracking
// password dialogs (confirmation 254/653, set 253/652).
//
// "Password" holds only the stored form of 32 bytes; the setup record's
// +160 never receives the typed text; nothing is logged.
#pragma once

#include "framework/ui/password_dlg.h"
#include "platform/types.h"

struct PDMAIN;

// The confirmation (caption 983).
class CPsdConfDlg : public zv::ui::PasswordDlg<CPsdConfDlg> {
 public:
  CPsdConfDlg();
  ~CPsdConfDlg() override;

  // 1 after OK (the typed text in the entry, when one is given), 0 after
  // Cancel (the entry empty), -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, IdtPasswordEntry* pEntry = nullptr);

  INT OnInitDialog(HWND hDlg);
  void OnCommand(HWND hDlg, WPARAM wParam);
  void OnHelpMessage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnDestroy();

 private:
  char m_szTyped[zv::ui::kPasswordBufferBytes] = {};
  WCHAR m_wszCaption[kResStringChars] = {};
  IdtPasswordEntry* m_pEntry = nullptr;
};

// The set dialog (caption 980). It never removes the password: with both
// fields empty it only offers to close without change.
class CPsdSetDlg : public zv::ui::PasswordDlg<CPsdSetDlg> {
 public:
  CPsdSetDlg();
  ~CPsdSetDlg() override;

  // 1 after OK (the new password stored, unless the write failed), 0 after
  // Cancel or a close without change, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);

  INT OnInitDialog(HWND hDlg);
  void OnCommand(HWND hDlg, WPARAM wParam);
  void OnHelpMessage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnDestroy();

 private:
  char m_szNew[zv::ui::kPasswordBufferBytes] = {};
  char m_szConfirm[zv::ui::kPasswordBufferBytes] = {};
  WCHAR m_wszCaption[kResStringChars] = {};
};
