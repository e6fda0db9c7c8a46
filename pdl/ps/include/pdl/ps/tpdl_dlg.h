// The PostScript-compatible module's settings dialogs. TPDLDLG holds four
// per-printer switches of the printer-setup record: allow pass-through,
// encode before printing, smart duplex printing and skip printing blank
// pages; switching encoding on asks for the key in CKeySetDlg ("Set
// Encryption Key"), which keeps it in the record. Neither stores the record:
// that is the business of the PDL settings dialog that opened them.
#pragma once

#include "framework/ui/base_dlg.h"
#include "framework/ui/pdl_dlg.h"
#include "platform/types.h"

class TPDLDLG : public CApiPDLDlg {
 public:
  static constexpr INT kPassThrough = 1522;
  static constexpr INT kTrueTypeDownload = 1027;
  static constexpr INT kEncode = 1524;
  static constexpr INT kSmartDuplex = 1529;
  static constexpr INT kSkipBlankPages = 1001;

  TPDLDLG();
  ~TPDLDLG() override;

  INT OnCommand(HWND hDlg, WPARAM wCommand, LPARAM lParam) override;
  // TRUE, or FALSE without a model header (the controls keep the template's
  // state then).
  INT OnInitDialog(HWND hDlg, WPARAM wParam, LPARAM lParam) override;
  // After OK, the four switches into their setup bits; 0.
  INT SaveSettings(WPARAM wParam, LPARAM lParam) override;
  // 1 after OK, 0 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, HINSTANCE hInstance, void* pPrivateData, CApiCtrlSetCollection* pCollection) override;

  WORD ChooseTemplate() const;
  // The key dialog over this one; true only when it ended with OK.
  bool OpenKeyDialog();

 private:
  static INT_PTR DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

  LPWSTR m_wszCaption = nullptr;  // 260 characters
  BYTE m_bPassThrough = 0;
  BYTE m_bSmartDuplex = 0;
  BYTE m_bSkipBlankPages = 0;
  BYTE m_bEncode = 0;
};

class CKeySetDlg : public BaseDlg {
 public:
  static constexpr INT kKeyLabel = 1525;
  static constexpr INT kKey = 1526;
  static constexpr INT kConfirmLabel = 1527;
  static constexpr INT kConfirm = 1528;
  static constexpr size_t kKeyBytes = 32;

  CKeySetDlg();
  ~CKeySetDlg() override;

  // From the resource module's templates: 1 after OK, 0 after Cancel, -1
  // when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, void* pPrivateData, CApiCtrlSetCollection* pCollection);
  WORD ChooseTemplate() const;

  INT OnInitDialog(HWND hDlg);
  INT OnCommand(HWND hDlg, WPARAM wCommand);
  INT OnDestroy();
  INT OnHelp(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

 private:
  static INT_PTR DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

  INT m_bOk = 0;
  LPWSTR m_wszCaption = nullptr;  // 260 characters
  char m_szKey[kKeyBytes + 2] = {};
  char m_szKeyConfirm[kKeyBytes + 2] = {};
};
