// The lock settings dialog of the administrator dialogs (their lock-settings
// button): seven groups of tab settings locked behind the ID-tracking
// password, and the password itself set or removed. It edits the lock bits
// of the printer data's setup record in memory (both bits of each lock
// alike at OK; bit 7 of the lock word is carried unchanged) and clears
// "IDTPassword" itself when no lock is left.
#pragma once

#include "framework/ui/base_dlg.h"
#include "platform/types.h"

struct PDMAIN;

class LockSettingDlg : public BaseDlg {
 public:
  static constexpr WORD kTemplate = 5138, kTemplateRtl = 11196;
  static constexpr INT kLocks = 7;

  LockSettingDlg();
  ~LockSettingDlg() override;

  // 1 after OK, 0 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, void* pMain, CApiCtrlSetCollection* pCollection);
  WORD GetTemplateId();
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

  bool IsLeanPrintAvailable();
  bool IsJobLockAvailable();
  bool HasStoredPassword();
  // After a lock was toggled: false when the last lock may not go (the
  // password stays stored).
  bool ConfirmLockRemoval(HWND hDlg);
  BYTE GetFlag(INT nIndex) const { return nIndex >= 0 && nIndex <= kLocks ? m_bFlags[nIndex] : 0; }

 private:
  void OnInitDialog(HWND hDlg);
  void OnCommand(HWND hDlg, INT nId);
  void OnDestroy();
  void SetDlgTexts(HWND hDlg);
  void ClearPassword();
  bool AnyFlag() const;
  void HideRow(HWND hDlg, INT nBox, INT nPitch);

  // The seven locks in row order, and bit 7 of the lock word.
  BYTE m_bFlags[kLocks + 1] = {};
  bool m_bOK = false;
  PDMAIN* m_pMain = nullptr;
  PRINTER_SETUP* m_pPrinterSetup = nullptr;
  WCHAR m_wszCaption[kResStringChars] = {};
};
