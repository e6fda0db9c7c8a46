// The private-print PIN dialog of the Job page: the four-character PIN the
// printer asks for before it prints a private job (storage mode 3), or the
// choice that the PIN is given when printing.
//
// The PIN is a secret: it is kept only in the stored form of
// EncryptStoredPassword (the 5-byte value "JobId", in printer data for a
// local printer, else in the user's per-printer key), its buffers are wiped,
// and no debug line carries it. The field hides what is typed.
//
// The dialog edits the caller's private DEVMODE block in memory (bit 0 of
// the private-print options) and writes "JobId" itself, both only after OK
// and only when the PIN could be stored.
#pragma once

#include <string>

#include "framework/ui/base_dlg.h"
#include "platform/types.h"

struct PDMAIN;

class CPrivatePrintDlg : public BaseDlg {
 public:
  static constexpr WORD kTemplate = 11261;
  static constexpr UINT kLayoutId = 11260;
  static constexpr DWORD kHelpContext = 1076;  // the Job page's
  static constexpr INT kPinChars = 4;
  static constexpr DWORD kStoredPinBytes = kPinChars + 1;

  // Controls of the template.
  static constexpr INT kPinEdit = 5228, kFixedPinRadio = 5229, kAskRadio = 5230, kPinLabel = 5231;
  static constexpr INT kNoteLabel = 5232, kAskCheck = 5233;

  // The setting that holds the PIN offered when none is stored, and its
  // default. A setting that is not four digits counts as unset.
  static constexpr char kDefaultPinSetting[] = "PrivatePrintDefaultPin";
  static constexpr char kDefaultPin[] = "0000";
  static std::string DefaultPin();

  CPrivatePrintDlg();
  ~CPrivatePrintDlg() override;

  // The dialog over hParent on the private block pMain (which must not be
  // null) for the collection's printer: 1 after OK, 0 after Cancel, -1
  // when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // The print-time choice as the dialog holds it.
  bool IsAskedWhenPrinting() const { return m_bAskWhenPrinting; }

 private:
  void OnInitDialog(HWND hDlg);
  void OnCommand(HWND hDlg, WPARAM wParam);
  void OnDestroy();
  void UpdatePinControls(HWND hDlg);
  // The field's text (at most four characters) in the dialog's code page.
  void TakePin(HWND hDlg);
  // Writes the stored form of the PIN as "JobId" where the printer keeps
  // it; false (the debug line naming the call) when the write fails.
  bool StorePin();

  static CPrivatePrintDlg* s_pInstance;

  PDMAIN* m_pMain = nullptr;
  char m_szPin[kPinChars + 1] = {};
  WCHAR m_wszPin[kPinChars + 1] = {};
  bool m_bAskWhenPrinting = false;
  INT m_nResult = 0;
  bool m_bInitialised = false;
  WCHAR m_wszCaption[kResStringChars] = {};
};
