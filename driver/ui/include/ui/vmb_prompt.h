// PrintOptionVMBDlg: the virtual-mailbox selection of a document start
// ("Virtual Mailbox Selection"). Its multi-select list offers the
// mailboxes stored for the printer (sorted by name); the chosen ones become
// the mailbox bit set of the job's main private block (+444, bit i = stored
// record i) with its selected byte (+477). CPrintOption::OnVirtualMailboxDlg
// runs it and hands a selection to the rendering core through the per-user
// values "ZvVMBisSelected" and "ZvVMBEntry".
//
// One object per showing: constructed, Run once, destroyed. Its templates
// (125 to 132) are resources of the printer-interface library itself. A
// process-wide pointer names the object being run: one mailbox dialog at a
// time in a process.
#pragma once

#include <vector>

#include "platform/types.h"
#include "platform/winuser.h"

class CPrinterData;
struct PDMAIN;
struct PRINTER_SETUP;

namespace zv::ui {

class PrintOptionVMBDlg {
 public:
  static constexpr int kLabel = 1009, kList = 1008;
  static constexpr WORD kTemplateDefault = 125, kTemplateTraditionalChinese = 126, kTemplateSimplifiedChinese = 127,
                        kTemplateRightToLeft = 128, kTemplateKorean = 129, kTemplateJapanese = 130,
                        kTemplateAnsi = 131, kTemplateSegoe = 132;

  PrintOptionVMBDlg();
  ~PrintOptionVMBDlg();
  PrintOptionVMBDlg(const PrintOptionVMBDlg&) = delete;
  PrintOptionVMBDlg& operator=(const PrintOptionVMBDlg&) = delete;

  // The modal dialog from module's template: 1 OK, 2 Cancel, -1 when it
  // cannot be made (no module, no template).
  INT_PTR Run(HWND parent, HINSTANCE module, CPrinterData* pPrinterData);
  static INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // Reads the stored mailbox list into the records; false (and no records)
  // when it is missing or not held whole by its values. At most 256 records
  // are taken: the selection set has no bit for any further one.
  bool LoadVMBList();

  // The template for a language id (the override or the UI language), the
  // UI language, ANSI mode and a system of Vista or later.
  static WORD ChooseTemplate(WORD wLanguage, WORD wUiLanguage, bool bAnsi, bool bVistaOrLater);
  // The code page of the narrow texts for a primary language byte.
  static UINT CodePageOf(BYTE bLanguage);

  // The state, for the tests.
  int RecordCount() const { return m_nRecords; }
  const BYTE* Record(int i) const { return m_records.data() + static_cast<size_t>(i) * 98; }
  WORD LanguageId() const { return m_wLanguage; }
  WORD TemplateId() const { return m_wTemplate; }
  UINT CodePage() const { return m_uCodePage; }
  static PrintOptionVMBDlg* Running() { return s_pRunning; }

 private:
  bool OnInitDialog(HWND hWnd);
  void OnCommand(WPARAM wParam);
  void OnDestroy();
  void OnHelp();
  void OnContextMenu(WPARAM wParam);
  void SetText(int nId, UINT uStringId);
  void Widen();

  static inline PrintOptionVMBDlg* s_pRunning = nullptr;

  WORD m_wLanguage = 9;
  char m_szHelpFile[260] = {};
  char m_szCaptionA[260] = {};
  WCHAR m_szCaption[260] = {};
  HWND m_hWnd = nullptr;
  bool m_bClosedByButton = false;
  CPrinterData* m_pPrinterData = nullptr;
  PDMAIN* m_pMain = nullptr;
  HWND m_hParent = nullptr;
  HINSTANCE m_hModule = nullptr;
  PRINTER_SETUP* m_pSetup = nullptr;
  std::vector<BYTE> m_records;  // m_nRecords records of 98 bytes
  std::vector<bool> m_marks;    // the selection of each record, taken when the dialog closes
  int m_nRecords = 0;
  UINT m_uCodePage = 0;
  bool m_bAnsi = false;
  bool m_bRightToLeft = false;
  WORD m_wTemplate = 0;
};

}  // namespace zv::ui
