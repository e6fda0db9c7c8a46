// The Basic tab's destination and copy dialogs: the mailbox number, the
// carbon copies and the batch copies. Each edits fields of pdMain only when
// the user confirms with OK; Cancel changes nothing.
//
// Every dialog runs modally (DoModal) or, for a host that keeps its own
// message loop, modelessly (Create: the result is kept until the window is
// gone, see Result).
#pragma once

#include <vector>

#include "framework/pdmain.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"

class CApiCtrlSetCollection;
class CPanelDlg;

// Templates of the resource module.
inline constexpr UINT kMailboxDlgTemplate = 23101;
inline constexpr UINT kCarbonCopyDlgTemplate = 23102;
inline constexpr UINT kBatchCopyDlgTemplate = 23103;

// Controls of the mailbox dialog.
inline constexpr INT kMailboxNumber = 23151;  // edit, digits
inline constexpr INT kMailboxUpDown = 23152;

// Controls of the carbon-copy dialog.
inline constexpr INT kCarbonEntry = 23160;   // combo box: entries 1 to 16
inline constexpr INT kCarbonCopies = 23161;  // edits, digits
inline constexpr INT kCarbonSource = 23162;
inline constexpr INT kCarbonMedia = 23163;

// Controls of the batch-copy dialog.
inline constexpr INT kBatchCovers = 23170;     // check box: +2909
inline constexpr INT kBatchSetCount = 23171;   // edit: +2912, 0 to 10
inline constexpr INT kBatchJobName = 23172;    // edit: +2916, at most 259 characters
inline constexpr INT kBatchEntry = 23173;      // combo box: entries 1 to 10
inline constexpr INT kBatchEntryName = 23174;  // edit: at most 40 characters
inline constexpr INT kBatchValueFirst = 23175;  // five edits 23175 to 23179: 0 to 65535

// The mailbox numbers: bits 0-11 of pdMain +402; a mailbox parameter of 0
// allows every number up to 4095.
inline constexpr WORD kMailboxNumberMask = 0x0FFF;
inline constexpr INT kMailboxNumberMax = 4095;

// The carbon-copy entries (+2464) and the batch-copy entries (+3436).
inline constexpr INT kCarbonEntryCount = 16;
inline constexpr INT kBatchEntryCount = 10;
inline constexpr INT kBatchEntrySize = 92;
inline constexpr INT kBatchNameChars = 40;
inline constexpr INT kBatchValueCount = 5;
inline constexpr INT kBatchValuesAt = 82;  // after the name's 41 wide characters
inline constexpr INT kBatchJobNameChars = 259;

// What the three dialogs share: the modal or modeless run and the result.
class CBasicOptionDlg : public BaseDlg {
 public:
  ~CBasicOptionDlg() override;
  // IDOK (1) after OK, IDCANCEL (2) after Cancel or close, 0 while open.
  INT_PTR Result() const { return m_nResult; }
  HWND GetWindow() const { return m_hDlg; }

 protected:
  INT_PTR Run(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, UINT nTemplate, bool bModal);
  // Fills the controls; called once the window exists.
  virtual void OnInit(HWND hDlg) = 0;
  // Writes the fields into pdMain; false keeps the dialog open (a field
  // outside its limits: it gets the focus).
  virtual bool OnOk(HWND hDlg) = 0;
  virtual void OnCommand(HWND, INT, UINT) {}
  PDMAIN* Main() const { return m_pMain; }
  CApiCtrlSetCollection* Collection() const { return m_pCollection; }
  // The number in an edit when it lies in [nMin, nMax].
  static bool ReadNumber(HWND hDlg, INT nCtrlId, DWORD dwMin, DWORD dwMax, DWORD* pdwValue);
  static bool Refuse(HWND hDlg, INT nCtrlId);

 private:
  static INT_PTR Proc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void Finish(HWND hDlg, INT_PTR nResult);

  PDMAIN* m_pMain = nullptr;
  CApiCtrlSetCollection* m_pCollection = nullptr;
  HWND m_hDlg = nullptr;
  bool m_bModal = false;
  INT_PTR m_nResult = 0;
};

// The mailbox dialog: the chosen bin's type code and mailbox parameter (the
// highest mailbox number, 0 for 4095).
class CMailboxDlg : public CBasicOptionDlg {
 public:
  CMailboxDlg(WORD wBinType, INT nMailboxParam);
  ~CMailboxDlg() override;
  INT_PTR DoModal(HWND hPage, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel);
  HWND Create(HWND hPage, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel);
  INT MaxNumber() const { return m_nMax; }
  WORD BinType() const { return m_wBinType; }

 protected:
  void OnInit(HWND hDlg) override;
  bool OnOk(HWND hDlg) override;

 private:
  WORD m_wBinType;
  INT m_nMax;
  CPanelDlg* m_pPanel = nullptr;
};

// The carbon-copy dialog: copies, paper source and media type of each of
// the 16 entries, written through the carbon-copy accessor.
class CCarbonCopyDlg : public CBasicOptionDlg {
 public:
  CCarbonCopyDlg();
  ~CCarbonCopyDlg() override;
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);
  HWND Create(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);

 protected:
  void OnInit(HWND hDlg) override;
  bool OnOk(HWND hDlg) override;
  void OnCommand(HWND hDlg, INT nCtrlId, UINT nCode) override;

 private:
  bool Store(HWND hDlg);
  void Load(HWND hDlg);
  PDMAIN_CARBON_COPY m_entries[kCarbonEntryCount] = {};
  INT m_nShown = 0;
};

// The batch-copy dialog: the covers switch (+2909), the set count (+2912),
// the batch job name (+2916) and the 92-byte set entries from +3436.
class CBatchCopyDlg : public CBasicOptionDlg {
 public:
  CBatchCopyDlg();
  ~CBatchCopyDlg() override;
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);
  HWND Create(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);

 protected:
  void OnInit(HWND hDlg) override;
  bool OnOk(HWND hDlg) override;
  void OnCommand(HWND hDlg, INT nCtrlId, UINT nCode) override;

 private:
  bool Store(HWND hDlg);
  void Load(HWND hDlg);
  BYTE m_entries[kBatchEntryCount][kBatchEntrySize] = {};
  INT m_nShown = 0;
};
