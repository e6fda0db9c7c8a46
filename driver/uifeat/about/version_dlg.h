// CAboutVerDlg: the driver's own module files with their file version,
// description, date and comments. On the printer-properties sheet of a
// machine that is not a client of a shared printer, with "ZvPluginCtrl" 2,
// a further standard module is installed (copied into the driver folder,
// registered and added to the point-and-print copy list) or removed. Its
// legal-notice button opens the legal notice.
#pragma once

#include <string>
#include <vector>

#include "about/module_versions.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CApiCtrlSetCollection;
class CModuleMgr;

namespace zv::uifeat::versions {
inline constexpr UINT kTemplate = 219;
inline constexpr INT kList = 1194, kLegalNotice = 1193, kInstall = 10, kRemove = 1857;
// Whether name is one of the driver's core modules (patterns already
// resolved; letter case ignored).
bool IsCoreModule(const std::string& name, const std::vector<std::string>& corePatterns);
// Splits a list of terminated texts up to its first empty one.
std::vector<std::u16string> SplitMultiString(const std::u16string& list);
}  // namespace zv::uifeat::versions

class CAboutVerDlg : public BaseDlg {
 public:
  CAboutVerDlg() = default;
  ~CAboutVerDlg() override = default;

  // 1 after OK, 0 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, LPVOID pMainPrivateData, CApiCtrlSetCollection* pOwner);

  // The module list: every file's record, and those shown (SpecialBuild "1").
  const std::vector<ModuleVersionRecord>& Records() const { return m_records; }
  const std::vector<size_t>& ShownRows() const { return m_shown; }
  bool IsRemovable(const std::string& name);
  // Installs as command 10 does after the file dialog; removes the shown
  // row as command 1857 does after Yes.
  void InstallFile(const std::u16string& path);
  void RemoveShownRow(size_t nRow);
  // Where command 10's file dialog starts: the first folder of the system's
  // setup sources holding the driver's standard module, else the driver
  // folder ("C:\\" with a readable list and no module manager).
  std::u16string InstallStartFolder(CModuleMgr* pMgr);

 private:
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog(HWND hDlg);
  void OnCommand(INT nId);
  void BuildModuleList();
  void FillListView();
  std::vector<std::u16string> RegistryDependentFiles(bool* pRead);
  bool ReadCopyList(std::vector<std::u16string>* pFiles);
  void WriteCopyList(const std::vector<std::u16string>& files);
  std::u16string CopyListKey();
  INT SelectedRow() const;

  INT m_nResult = 0;
  HWND m_hList = nullptr;
  std::vector<ModuleVersionRecord> m_records;
  std::vector<size_t> m_shown;
};
