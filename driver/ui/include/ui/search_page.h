// The "Search Printer" page of the printer selection: a network search whose
// results fill a list, or an address typed by the user; the device picked is
// asked over SNMP and its answers fill the Information group. One object and
// one window per selection dialog; the window reaches its object through its
// own window data (two dialogs in one process keep two pages).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/autoconfig.h"
#include "platform/types.h"
#include "platform/winuser.h"
#include "ui/recent_list.h"
#include "ui/search_worker.h"

class CApiPrinterData;

namespace zv::selection {
class CFavoritePrinterPage;
}

namespace zv::selection {

// Control ids of the page templates.
inline constexpr int kIdSearchRadio = 1011;
inline constexpr int kIdAddressRadio = 1010;
inline constexpr int kIdResultList = 1019;
inline constexpr int kIdProgress = 1025;
inline constexpr int kIdAddressEdit = 1013;
inline constexpr int kIdSave = 1042;
inline constexpr int kIdAdd = 1043;
inline constexpr int kIdRefresh = 3;
inline constexpr int kIdCheckConnection = 1080;
inline constexpr int kIdUseHostName = 1076;
inline constexpr int kIdInfoGroup = 1021;
inline constexpr int kIdHostFrame = 1044;  // the host's page frame
// The Information lines, in the order of their labels.
inline constexpr int kInfoLines[8] = {1020, 1022, 1024, 1026, 1027, 1028, 1029, 1030};
inline constexpr UINT kInfoLabels[8] = {8420, 8415, 8421, 8422, 8423, 8424, 8443, 8432};
inline constexpr UINT kStrTypeColour = 8427;
inline constexpr UINT kStrTypeMono = 8428;

// Lays a page over the host's page frame (control kIdHostFrame).
void PlaceOnHostFrame(HWND hPage, HWND hHost);

class CSearchPrinterPage {
 public:
  CSearchPrinterPage();
  ~CSearchPrinterPage();
  CSearchPrinterPage(const CSearchPrinterPage&) = delete;
  CSearchPrinterPage& operator=(const CSearchPrinterPage&) = delete;

  // The template of a UI language: 1149 (right-to-left) for Arabic (1) and
  // Hebrew (13), else 830 from Windows 6 on and 836 before.
  static INT ChooseTemplate(WORD wLanguage, DWORD dwWindowsMajor, bool* pbRightToLeft = nullptr);
  // The page of an existing window (null for another window).
  static CSearchPrinterPage* FromWindow(HWND hWnd);

  // Creates the page as a modeless child of the host, over the host's frame
  // 1044. The run mode is kept for the host; the page does not use it.
  bool CreatePage(HWND hHost, HINSTANCE hTemplates, CApiPrinterData* pData, int nRunMode,
                  CFavoritePrinterPage* pFavorites);
  // Shows the page with the host's current model filter and SNMP settings;
  // the first show in search mode starts the search.
  void ShowPage(bool bShowAllModels, const SnmpSettings& snmp);
  void HidePage();
  void Destroy();

  HWND Window() const { return m_hWnd; }
  HWND Tooltips() const { return m_hTips; }
  bool IsSearchMode() const { return m_bSearchMode; }
  bool IsOkAllowed() const { return m_bOkAllowed; }
  bool IsRightToLeft() const { return m_bRightToLeft; }
  bool UsesHostNames() const { return m_bUseHostNames; }
  bool FirstSearchStarted() const { return m_bFirstSearch; }
  int SortedColumn() const { return m_nSortColumn; }
  bool IsDescending(int nColumn) const { return nColumn >= 0 && nColumn < 3 && m_bDescending[nColumn]; }
  // The device last shown in the Information group (portName: the port
  // address, the host name when host names are used).
  const DeviceEntry& CurrentDevice() const { return m_device; }
  CSearchWorker* Worker() { return m_pWorker.get(); }
  const std::vector<ModelListEntry>& Models() const { return m_models; }

  // Asks the device and fills the Information group.
  void ShowDeviceInformation(const std::u16string& model, const std::u16string& address, bool bColour);
  // The row texts (column 0 model, 1 name, 2 type) in list order.
  std::vector<std::vector<std::u16string>> Rows() const;
  // The sort comparison of two rows by their item data.
  int CompareRows(LPARAM lItem1, LPARAM lItem2, int nColumn) const;

  // ---- The page's actions (its buttons, and what the host calls) ----------
  // Check Connection: the typed address is resolved, tested and asked for
  // its model; true when the Information group shows the device.
  bool OnCheckConnection();
  // Save: the device as a new printer through the Save dialog; true when one
  // was added.
  bool OnSave();
  // Add: the device to the Favorites page (or, without one, to the store).
  bool OnAddFavorite();
  void OnUseHostNameAsPort();
  void OnRefresh();
  // The current device at the head of the favourite data list.
  bool AddCurrentToFavoriteData();
  // The host's OK and Cancel: the sweep is stopped and the library released.
  void StopSearch();
  // The host's OK while this page is shown: false keeps the host open.
  bool ValidateEntry();
  // After the host ended with OK: the chosen device's port is made when
  // missing and given to the printer, and the device heads the recent list.
  // False when no port could be made or assigned.
  bool Apply();
  // The name a device gets on Save and Add (maker prefix and " ZV" for a
  // listed model; the OEM series keeps the reported name).
  std::u16string ModelNameFor(const std::u16string& address);
  std::u16string BuildFavoriteRecord(const std::u16string& modelName) const;
  // The port named by an address: "IP_" before a dotted IPv4 address on
  // Windows before Vista.
  static std::u16string PortNameForAddress(const std::u16string& address);

 private:
  static INT_PTR DlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  int Warn(UINT uText);
  bool IsAddressOrHostName(const std::u16string& text);
  std::u16string SelectedRowText(int nColumn) const;
  void OnCommand(int nId, int nCode);
  void OnNotify(const NMHDR* pHdr);
  void OnResult(SearchResultRecord* pRecord);
  void OnSearchDone();
  void EnterSearchMode();
  void EnterAddressMode();
  void EntryTest(bool bChange);
  void OnSelectionChanged();
  void SortByColumn(int nColumn);
  void SetSortIndicator();
  void StartProgress();
  void StopProgress();
  void ClearInformation();
  void WriteInformation();
  void InsertRow(const std::u16string& model, const std::u16string& name, UINT uType);
  bool CreateColumns();
  void EnableHostOk(bool bEnable);
  void Enable(int nId, bool bEnable);
  std::u16string String(UINT id) const;
  std::u16string ItemText(int nId) const;
  std::u16string RowText(int nRow, int nColumn) const;
  std::u16string Widen(const std::string& text) const;
  std::string Narrow(const std::u16string& text) const;

  HWND m_hHost = nullptr;
  HWND m_hWnd = nullptr;
  HWND m_hList = nullptr;
  HWND m_hProgress = nullptr;
  HWND m_hTips = nullptr;  // the buttons' tooltips (owned by the page)
  HINSTANCE m_hTemplates = nullptr;
  CApiPrinterData* m_pData = nullptr;
  CFavoritePrinterPage* m_pFavorites = nullptr;
  int m_nRunMode = 0;
  WORD m_wLanguage = 9;
  UINT m_uCodePage = 0;
  HFONT m_hFont = nullptr;
  // The header sort marks of common controls before version 6 (bitmaps
  // 138 and 137 of the template module).
  bool m_bOldHeaderMarks = false;
  HBITMAP m_hSortAscending = nullptr, m_hSortDescending = nullptr;
  std::u16string m_title;

  bool m_bRightToLeft = false;
  bool m_bSearchMode = true;
  bool m_bFirstSearch = false;
  bool m_bSearching = false;
  bool m_bOkAllowed = false;
  bool m_bOem = false;
  bool m_bShowAllModels = false;
  bool m_bUseHostNames = true;
  bool m_bInitialised = false;
  int m_nRowCounter = 0;
  int m_nSortColumn = 10;  // none
  bool m_bDescending[3] = {false, false, false};

  SnmpSettings m_snmp{};
  std::vector<ModelListEntry> m_models;
  std::unique_ptr<CSearchWorker> m_pWorker;
  DeviceEntry m_device;
};

}  // namespace zv::selection
