// The one-page printer selection: binds a universal-driver printer to a
// device named by its last known port, a typed address or host name. On OK
// the device's Standard TCP/IP port is made when missing and given to the
// printer; on Cancel the user's settings record that the selection was
// cancelled. One such dialog runs in a process at a time.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "framework/autoconfig.h"
#include "framework/snmp_library.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CApiPrinterData;

namespace zv::selection {

inline constexpr int kIdSpsTitle = 1008;
inline constexpr int kIdSpsPrompt = 1009;
inline constexpr int kIdSpsLastKnown = 1014;
inline constexpr int kIdSpsLastKnownLine = 1037;
inline constexpr int kIdSpsAddress = 1010;
inline constexpr int kIdSpsAddressEdit = 1013;
inline constexpr int kIdSpsSearch = 1011;
inline constexpr int kIdSpsList = 1019;
inline constexpr int kIdSpsAddPrinter = 1036;
inline constexpr int kIdSpsProgress = 1025;
inline constexpr int kIdSpsRefresh = 3;
inline constexpr int kIdSpsInfoGroup = 1021;
inline constexpr int kIdSpsBitmap = 1942;
// The six Information lines.
inline constexpr int kSpsInfoLines[6] = {1020, 1022, 1024, 1026, 1027, 1028};
// The search's messages to the dialog: a device found by the IPv4 or the
// IPv6 pass (wParam its address, lParam its model, narrow texts), and the
// search's end.
inline constexpr UINT kSpsFoundIPv4 = WM_USER + 101;
inline constexpr UINT kSpsSearchEnded = WM_USER + 102;
inline constexpr UINT kSpsFoundIPv6 = WM_USER + 103;

class CSinglePageSelectDlg {
 public:
  enum Mode : UINT { kModeAddress = 0, kModeSearch = 1, kModeLastKnown = 2 };

  CSinglePageSelectDlg();
  ~CSinglePageSelectDlg();
  CSinglePageSelectDlg(const CSinglePageSelectDlg&) = delete;
  CSinglePageSelectDlg& operator=(const CSinglePageSelectDlg&) = delete;

  // 827 (right-to-left) for Arabic (1) and Hebrew (13), else 135 from
  // Windows Vista on and 134 before.
  static INT ChooseTemplate(WORD wLanguage, bool bVistaOrLater, bool* pbRightToLeft = nullptr);
  // The help page of the control that asked; null for none (OK, Cancel).
  static const char* HelpTopicFor(int nControlId);

  // Runs the dialog modally; the templates and bitmap 133 come from
  // hInstance. nCallerFlag 1 keeps Cancel from recording the cancel.
  // 1 after OK, 0 after Cancel.
  INT_PTR DoModal(HWND hParent, HINSTANCE hInstance, CApiPrinterData* pData, UINT nCallerFlag);

  // After DoModal: the port the printer was given after OK (empty else).
  const std::u16string& PortName() const { return m_portName; }
  // After DoModal: the printer "Add the selected printer" added (empty else).
  const std::u16string& AddedPrinter() const { return m_addedPrinter; }
  UINT CurrentMode() const { return m_nMode; }
  // A search runs: started and its end message not yet handled.
  bool Searching() const { return m_bProgress; }

  // Adds a printer for the device at the address, on the port, fixed to the
  // model the device names (when the model list names it): the maker prefix
  // (none for an OEM model), the model and " ZV", made unique. Needs the
  // printer data DoModal bound. True when a printer was added.
  bool AddSelectedPrinter(const std::u16string& address, const std::u16string& port);
  // The model data file of a model: the model list's file for it (field 8
  // for a Japanese UI) when that file is in the driver folder, else the
  // universal model data file of the OEM number.
  std::string ChooseModelDataFile(const std::string& model);
  // The six Information lines of a device that answers: its address, host
  // name, the model given, contact, location and serial number, each
  // asked once over SNMP with the usual read community.
  void ShowDeviceInformation(const std::u16string& model, const std::u16string& address);

 private:
  static INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void OnCommand(int nId, int nCode);
  void OnDestroy();
  void OnPaint(HDC hdc);
  void OnHelp(const HELPINFO* pInfo);
  bool CheckAndAccept();
  bool Reachable(const std::u16string& host);
  std::u16string String(UINT id) const;
  std::u16string EditText() const;
  std::u16string LabelLine(UINT idLabel, const std::u16string& value) const;
  void ClearInformation();
  void ClearListSelection();
  void ShowOfflineInformation(const std::u16string& name, const std::u16string& address);
  void SetOkFromEdit();
  void Warn(UINT idText);
  std::u16string LastKnownHost();
  // False when a column could not be made.
  bool SetupColumns();
  // The folder of the discovery library and the model list: a cluster
  // printer's is the cluster's driver path and "\\x64\\3\\".
  std::u16string DriverFolder() const;
  // Greek and Romanian texts are longer: the address box, the progress bar
  // and Refresh make room for them.
  void AdjustLayoutForLanguage();
  void StartProgress();
  void StopProgress();
  void StartSearch();
  void StopSearch();
  void WaitForWorker();
  static DWORD WorkerProc(LPVOID p);
  void OnDeviceFound(const char* pszAddress, const char* pszModel);
  void OnNotify(const NMHDR* pHeader);
  std::u16string RowText(int nRow, int nColumn) const;
  int ChosenRow() const;
  bool IsColorDevice(const std::string& address);
  static int CompareRows(LPARAM lItem1, LPARAM lItem2, LPARAM lColumn);
  void SetSortIndicator(int nColumn, bool bFlag);

  CApiPrinterData* m_pData = nullptr;
  HWND m_hWnd = nullptr;
  HWND m_hParent = nullptr;
  HINSTANCE m_hInstance = nullptr;
  // The header sort marks of common controls before version 6 (bitmaps
  // 138 and 137 of the instance).
  bool m_bOldHeaderMarks = false;
  // The dialog fonts (not with the right-to-left template): the texts' of
  // the second face, the address box's, last known line's, list's and
  // Information lines' of the first face.
  HFONT m_hTextFont = nullptr, m_hFieldFont = nullptr;
  void SetFieldFont(int nId);
  HBITMAP m_hSortAscending = nullptr, m_hSortDescending = nullptr;
  UINT m_bAccepted = 0;
  WORD m_wLanguage = 9;
  std::u16string m_caption;
  UINT m_nMode = kModeAddress;
  bool m_bAddPrinter = false;
  std::u16string m_lastName, m_lastPort;
  bool m_bRightToLeft = false;
  UINT m_nCallerFlag = 0;
  bool m_bLastReachable = false;
  bool m_bOem = false;
  std::u16string m_address;  // the checked address of OK
  std::u16string m_portName;
  std::u16string m_addedPrinter;
  // The search.
  std::vector<ModelListEntry> m_models;
  HMODULE m_hDiscover = nullptr;
  PFN_DiscoverSnmp m_pfnDiscover = nullptr;
  PFN_IsIPv6Supported m_pfnIPv6 = nullptr;
  PFN_StopDiscoverSnmp m_pfnStop = nullptr;
  HANDLE m_hWorker = nullptr;
  std::atomic<bool> m_bCancelled{false};
  bool m_bSearchStarted = false;
  bool m_bProgress = false;
  int m_nRows = 0;
  // Per column: the next sort of it is descending.
  bool m_bSortFlags[3] = {};
};

}  // namespace zv::selection
