// The "Save to Printers" dialog of the printer selection: turns a device the
// user found into a new printer of this driver on a Standard TCP/IP port of
// its own. The page that opens it builds the object on its stack for one
// Run; the window reaches its object through its own window data.
#pragma once

#include <string>

#include "framework/autoconfig_network.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CApiPrinterData;

namespace zv::selection {

inline constexpr int kIdSaveHeading = 1068;
inline constexpr int kIdSaveNameLabel = 1070;
inline constexpr int kIdSaveRename = 1069;
inline constexpr int kIdSaveNameEdit = 1065;
inline constexpr int kSaveNameLimit = 128;

// What the opening page hands over. Of the SNMP values only the read
// community is used (a new port's agent community).
struct SavePrinterRequest {
  std::u16string address;       // the device address (also the port text)
  std::u16string proposedName;  // shown in the label
  std::u16string model;         // the device's model
  std::u16string readCommunity;
  int nHelpKind = 1;  // HelpKindSearchPrinter or HelpKindRecentlyUsed
  bool bColour = false;
};

class CSavePrinterDlg {
 public:
  // Which creation step failed (kNone: all went through).
  enum class Failure { kNone, kPort, kPrinter, kValues };

  CSavePrinterDlg();
  ~CSavePrinterDlg();
  CSavePrinterDlg(const CSavePrinterDlg&) = delete;
  CSavePrinterDlg& operator=(const CSavePrinterDlg&) = delete;

  // 1148 (right-to-left) for Arabic (1), Hebrew (13) and Farsi (41), else
  // 834 from Windows Vista on and 837 before.
  static INT ChooseTemplate(WORD wLanguage, bool bVistaOrLater, bool* pbRightToLeft = nullptr);
  // A printer name may hold none of '!', '\' and ','.
  static bool IsValidPrinterName(const std::u16string& name);
  static std::u16string TrimLeadingBlanks(const std::u16string& text);

  // Runs the dialog modally over the page. 1 when a printer was added
  // (after OK), 0 after Cancel and when no printer could be added; a failed
  // step is told to the user in a message box after the dialog closed.
  INT_PTR Run(HWND hOwner, HINSTANCE hTemplates, CApiPrinterData* pData, const SavePrinterRequest& request);

  // After Run: the printer made (empty when none), its port and the step
  // that failed.
  const std::u16string& AddedPrinter() const { return m_addedPrinter; }
  const std::u16string& PortName() const { return m_portName; }
  Failure LastFailure() const { return m_failure; }
  DWORD LastPortError() const { return m_dwPortError; }

 private:
  static INT_PTR DlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void OnCommand(int nId, int nCode);
  void OnDestroy();
  void OnHelp(const HELPINFO* pInfo);
  bool CreatePrinter();
  std::u16string PrinterNameFromModel();
  std::u16string ModelDataFile();
  bool WriteValues(HANDLE hPrinter);
  void CopyPrintManagement(HANDLE hPrinter);
  std::u16string EditText(int nChars) const;
  std::u16string String(UINT id) const;
  void ShowFailure();

  HWND m_hWnd = nullptr;
  HWND m_hOwner = nullptr;
  CApiPrinterData* m_pData = nullptr;
  SavePrinterRequest m_request;
  WORD m_wLanguage = 9;
  bool m_bRightToLeft = false;
  bool m_bOem = false;
  bool m_bRename = false;
  bool m_bOk = false;
  HFONT m_hLabelFont = nullptr;
  std::u16string m_caption;
  std::u16string m_newName;  // the typed name when renaming
  std::u16string m_portName;
  std::u16string m_addedPrinter;
  Failure m_failure = Failure::kNone;
  DWORD m_dwPortError = 0;
};

}  // namespace zv::selection
