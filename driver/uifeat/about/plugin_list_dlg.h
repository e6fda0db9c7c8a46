// CAboutPlugInDlg: the plug-ins registered for the printer (every module
// record that is not one of the driver's standard modules) with the names,
// descriptions and versions of their files; on the printer-properties sheet
// plug-ins are installed and removed through the module manager. OK repairs
// the printer's PDL choice when its PDL module is no longer active.
#pragma once

#include <string>
#include <vector>

#include "about/module_versions.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CApiCtrlSetCollection;
class CModuleMgr;

namespace zv::uifeat::pluginlist {
inline constexpr UINT kTemplate = 220, kTemplateRtl = 624;
inline constexpr INT kList = 1192, kInstall = 10, kRemove = 1857, kClose = 1859;
inline constexpr DWORD kHelpContext = 270;
}  // namespace zv::uifeat::pluginlist

class CAboutPlugInDlg : public BaseDlg {
 public:
  struct Row {
    std::string name, description, version, fileName;
  };

  CAboutPlugInDlg() = default;
  ~CAboutPlugInDlg() override = default;

  // 1 after OK, 0 otherwise, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, LPVOID pMainPrivateData, CApiCtrlSetCollection* pOwner);
  UINT GetTemplateId();

  const std::vector<Row>& Rows() const { return m_rows; }
  bool ManageFlag() const { return m_bManage; }
  // Installs the plug-in file pszPath as command 10 does after the file
  // dialog; removes the row's plug-in as command 1857 does after Yes.
  void InstallFile(const std::u16string& path);
  void RemoveRow(size_t nRow);
  // The context help of a right click on the first row (models with the
  // legacy context help only): WinHelp's context menu for the list from
  // "RADUZE84.RIR" or "VQWTJP84.HLP" when the printer's help file names
  // English or Japanese, else a context popup of its compiled help file.
  void ShowContextHelp();

 private:
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog(HWND hDlg);
  void OnCommand(INT nId);
  void OnNotify(const NMHDR* pHdr);
  void OnDestroy();
  bool FillList();
  void Refresh();
  INT SelectedRow() const;
  void UpdateRemoveButton();
  void InstallPlugIn();
  void RemovePlugIn();
  std::u16string GetInitialFolder();
  std::u16string DriverFolder();
  bool SecurityLocked() const;
  BYTE PdlClass() const;

  INT m_nResult = 0;
  bool m_bManage = true;
  HWND m_hList = nullptr;
  std::vector<ModuleVersionRecord> m_records;
  std::vector<BYTE> m_active;
  std::vector<Row> m_rows;
};
