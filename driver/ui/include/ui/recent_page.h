// The "Recently Used" page of the printer selection: the devices last
// chosen for this printer in a combo box with pictures, what is known of
// the selected one, a reachability test (Update), Save, Add, Clear All, and
// on OK the printer's port switched to the device. One object and window
// per selection dialog; the window reaches its object through its own data.
#pragma once

#include <string>

#include "framework/autoconfig.h"
#include "platform/commctrl_imagelist.h"
#include "platform/types.h"
#include "platform/winuser.h"
#include "ui/recent_list.h"

class CApiPrinterData;

namespace zv::selection {

class CFavoritePrinterPage;

inline constexpr int kIdRecentLabel = 1049;
inline constexpr int kIdRecentHiddenCombo = 1050;
inline constexpr int kIdRecentCombo = 1061;
inline constexpr int kIdRecentSave = 1042;
inline constexpr int kIdRecentAdd = 1044;
inline constexpr int kIdRecentClearAll = 1046;
inline constexpr int kIdRecentUpdate = 1043;
// The combo pictures: a listed model (answered or not tested), one that did
// not answer; a model that is not listed, one that did not answer.
inline constexpr int kImageListed = 1;
inline constexpr int kImageListedSilent = 3;
inline constexpr int kImageUnlisted = 2;
inline constexpr int kImageUnlistedSilent = 0;

class CRecentPrinterPage {
 public:
  CRecentPrinterPage() = default;
  ~CRecentPrinterPage();
  CRecentPrinterPage(const CRecentPrinterPage&) = delete;
  CRecentPrinterPage& operator=(const CRecentPrinterPage&) = delete;

  // 1147 (right-to-left) for Arabic (1) and Hebrew (13), else 831 from
  // Windows Vista on and 838 before.
  static INT ChooseTemplate(WORD wLanguage, bool bVistaOrLater, bool* pbRightToLeft = nullptr);
  static CRecentPrinterPage* FromWindow(HWND hWnd);

  bool CreatePage(HWND hHost, HINSTANCE hTemplates, CApiPrinterData* pData, int nCallerValue,
                  CFavoritePrinterPage* pFavorites);
  // Shows the page with the host's SNMP settings; the host's OK follows
  // whether the list has a device.
  void ShowPage(const SnmpSettings& snmp);
  void HidePage();
  void Destroy();
  bool HasRecentList() const { return m_list.HasEntries(); }
  void FreeRecentList() { m_list.Free(); }
  // After the host ended with OK while this page was shown: the printer's
  // port becomes the device's (made when missing) and the device heads the
  // recent list. Returns 0.
  int Apply();

  HWND Window() const { return m_hWnd; }
  HWND Tooltips() const { return m_hTips; }
  const RecentList& List() const { return m_list; }
  const DeviceEntry& CurrentDevice() const { return m_device; }
  const std::u16string& PortText() const { return m_portText; }
  bool IsRightToLeft() const { return m_bRightToLeft; }

  // The buttons and the combo box.
  void OnUpdate();
  bool OnSave();
  bool OnAddFavorite();
  void OnClearAll();
  void OnSelectionChange(bool bQueryStatus);
  // The item text and picture of a device (without a reachability answer:
  // bAnswered true with bTested false).
  std::u16string ItemText(const DeviceEntry& entry) const;
  int ItemImage(const DeviceEntry& entry, bool bTested, bool bAnswered) const;

 private:
  static INT_PTR DlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void OnCommand(int nId, int nCode);
  void OnHelp(const HELPINFO* pInfo);
  void BuildImageList();
  void RefreshRecentList(bool bReachability);
  void ShowEntryInformation(int nMode, DeviceEntry* pNode);
  bool IsListedModel(const std::u16string& model, std::string* pPrefix) const;
  void EnableHostOk(bool bEnable);
  void EnableControls(bool bEnable);
  std::u16string String(UINT id) const;
  std::string Narrow(const std::u16string& text) const;
  std::u16string ProposedName() const;

  HWND m_hHost = nullptr;
  HWND m_hWnd = nullptr;
  HWND m_hCombo = nullptr;
  HWND m_hTips = nullptr;  // the buttons' tooltips (owned by the page)
  HINSTANCE m_hTemplates = nullptr;
  CApiPrinterData* m_pData = nullptr;
  CFavoritePrinterPage* m_pFavorites = nullptr;
  int m_nCallerValue = 0;
  HIMAGELIST m_hImages = nullptr;
  HFONT m_hFont = nullptr;
  HFONT m_hLineFont = nullptr;
  WORD m_wLanguage = 9;
  bool m_bRightToLeft = false;
  bool m_bOem = false;
  bool m_bInitialised = false;
  std::u16string m_title;
  RecentList m_list;
  // Per combo item: whether its device answered the last reachability test.
  SnmpSettings m_snmp{};
  DeviceEntry m_device;
  std::u16string m_portText;
};

}  // namespace zv::selection
