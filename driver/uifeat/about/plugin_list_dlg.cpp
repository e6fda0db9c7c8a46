// The plug-in list dialog: the printer's non-standard module records with
// their version texts, installing and removing plug-ins through the module
// manager, and the PDL repair after OK.
#include "about/plugin_list_dlg.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "about/about_model.h"
#include "about/module_install.h"
#include "colour/dialog_kit.h"
#include "framework/model_header.h"
#include "framework/module_exports.h"
#include "framework/module_mgr_impl.h"
#include "framework/module_record.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/help_files.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui_manager_api.h"
#include "layout/dialogs/layout_dialog_rules.h"
#include "platform/commctrl_common.h"
#include "platform/commctrl_listview.h"
#include "platform/commdlg.h"
#include "platform/fs.h"
#include "platform/htmlhelp.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/winuser_dialog.h"

using namespace zv::uifeat::pluginlist;

namespace {

constexpr char kOutputToPdf[] = "Output to PDF";
constexpr DWORD kSecurityLockBit = 1u << 18;

std::u16string Wide(const std::string& s) { return zv::Utf8ToUtf16(s); }

std::u16string LoadText(CApiPrinterData* pd, UINT uId) { return zv::uifeat::about::LoadFilled(pd, uId); }

}  // namespace

INT_PTR CAboutPlugInDlg::DoModal(HWND hParent, LPVOID pMainPrivateData, CApiCtrlSetCollection* pOwner) {
  Init(hParent, pMainPrivateData, pOwner);
  if (!GetPrinterData() || !GetResourceInstance()) return -1;
  return zv::uifeat::RunModalDialog(*this, hParent, GetTemplateId(), &DlgProc);
}

UINT CAboutPlugInDlg::GetTemplateId() {
  WORD wLanguage = 0;
  if (m_pSetup && m_pSetup->bUserSetChange)
    wLanguage = static_cast<WORD>(m_pSetup->dwUserLangID & 0xFFu);
  else if (CApiPrinterData* pd = GetPrinterData())
    wLanguage = static_cast<WORD>(pd->GetLanguageId() & 0xFFu);
  return wLanguage == 1 || wLanguage == 13 || wLanguage == 41 ? kTemplateRtl : kTemplate;
}

INT_PTR CAboutPlugInDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = zv::uifeat::layoutdlg::DialogOf<CAboutPlugInDlg>(hDlg, uMsg, lParam);
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnInitDialog(hDlg);
      return TRUE;
    case WM_COMMAND:
      self->OnCommand(LOWORD(wParam));
      return TRUE;
    case WM_NOTIFY:
      self->OnNotify(reinterpret_cast<const NMHDR*>(lParam));
      return TRUE;
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpContext);
      return TRUE;
    case WM_CONTEXTMENU:
      if (!self->IsWinVistaOrLater()) self->OnContextHelp(wParam, kHelpContext);
      return TRUE;
    case WM_DESTROY:
      self->OnDestroy();
      return TRUE;
    default:
      return FALSE;
  }
}

std::u16string CAboutPlugInDlg::DriverFolder() { return zv::uifeat::about::DriverFolderOf(GetPrinterData()); }

bool CAboutPlugInDlg::SecurityLocked() const { return m_pSetup && (m_pSetup->sAdminFlags.dwFlags & kSecurityLockBit); }
BYTE CAboutPlugInDlg::PdlClass() const { return m_pSetup ? m_pSetup->bPdlId : 0; }

BOOL CAboutPlugInDlg::OnInitDialog(HWND hDlg) {
  // 1.
  m_hDlg = hDlg;
  const zv::ui::DlgControlString controls[] = {
      {IDOK, 915}, {IDCANCEL, 169}, {kInstall, 1714}, {kRemove, 1700}, {kClose, 915},
  };
  LoadDlgStrings(hDlg, controls, static_cast<INT>(std::size(controls)), nullptr, 0);
  CApiPrinterData* pd = GetPrinterData();
  SetWindowTextW(hDlg, LoadText(pd, 161).c_str());
  // 2. The list and its columns.
  m_hList = GetDlgItem(hDlg, kList);
  SendMessageW(m_hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  const UINT headers[] = {2312, 164, 162};
  if (!zv::uifeat::about::InsertListColumns(m_hList, pd, headers, 3)) return TRUE;
  if (!FillList()) return TRUE;
  // 3. The buttons by sheet.
  CApiUIManager* pUi = GetUIManager();
  if (pUi && (pUi->GetSheetFlags() & 1)) {
    ShowDlgItem(hDlg, kRemove);
    ShowDlgItem(hDlg, kClose);
    HideDlgItem(hDlg, IDOK);
    HideDlgItem(hDlg, IDCANCEL);
    DWORD dwCtrl = 0, cb = sizeof(dwCtrl);
    if (!pd->GetPrinterRegData("ZvPluginCtrl", &dwCtrl, &cb) || cb != sizeof(dwCtrl)) dwCtrl = 0;
    if (dwCtrl == 1 || dwCtrl == 2) {
      ShowDlgItem(hDlg, kInstall);
    } else {
      const RECT rcInstall = zv::uifeat::DlgItemRect(hDlg, kInstall);
      const RECT rcRemove = zv::uifeat::DlgItemRect(hDlg, kRemove);
      zv::ui::MoveDlgItemBy(hDlg, kRemove, rcInstall.left - rcRemove.left, 0);
      DisableDlgItem(hDlg, kInstall);
    }
  } else {
    ShowDlgItem(hDlg, IDOK);
    m_bManage = false;
  }
  // 4.
  const INT nRow = SelectedRow();
  if (nRow < 0 || SecurityLocked())
    DisableDlgItem(hDlg, kRemove);
  else if (m_rows[static_cast<size_t>(nRow)].name == kOutputToPdf && PdlClass() == 7)
    DisableDlgItem(hDlg, kRemove);
  else
    EnableDlgItem(hDlg, kRemove);
  // 5.
  ShowWindow(hDlg, SW_SHOW);
  ReLayOutControls(hDlg, kTemplate);
  for (int i = 0; i < 3; ++i) SendMessageW(m_hList, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i), LVSCW_AUTOSIZE_USEHEADER);
  // 6.
  if (pd->IsThisClient() || !m_bManage) zv::uifeat::EnableDlgItems(hDlg, {kRemove, kInstall}, false);
  return TRUE;
}

bool CAboutPlugInDlg::FillList() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !pd->GetPrinterName()) return false;
  CModuleMgr mgr(pd->GetPrinterName());
  DWORD dwCount = 0;
  mgr.Records().GetInstalledModuleList(nullptr, &dwCount);
  if (dwCount == 0) return false;
  std::vector<ModuleListEntry> entries(dwCount);
  if (!mgr.Records().GetInstalledModuleList(entries.data(), &dwCount)) return false;
  entries.resize(dwCount);
  for (const ModuleListEntry& e : entries) {
    if (!e.bNotStandard) continue;
    WCHAR szName[33] = {};
    std::memcpy(szName, e.szFileName, sizeof(e.szFileName));
    m_records.push_back(zv::uifeat::about::MakeVersionRecord(zv::Utf16ToUtf8(szName)));
    m_active.push_back(e.bActive);
  }
  zv::uifeat::about::ReadVersions(&m_records, zv::Utf16ToUtf8(DriverFolder()));
  for (const ModuleVersionRecord& r : m_records) {
    Row row;
    row.name = r.szComments;
    row.description = r.szFileDescription;
    row.version = r.szFileVersion;
    const std::string file = r.szFileName;
    const size_t at = file.find_last_of('\\');
    row.fileName = at == std::string::npos ? file : file.substr(at + 1);
    m_rows.push_back(row);
  }
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const std::u16string texts[3] = {Wide(m_rows[i].name), Wide(m_rows[i].description), Wide(m_rows[i].version)};
    zv::uifeat::about::AppendListRow(m_hList, texts, 3, static_cast<LPARAM>(i));
  }
  return true;
}

void CAboutPlugInDlg::Refresh() {
  SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);
  m_rows.clear();
  m_records.clear();
  m_active.clear();
  FillList();
}

INT CAboutPlugInDlg::SelectedRow() const {
  if (!m_hList) return -1;
  const LRESULT r = SendMessageW(m_hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  return r >= 0 && static_cast<size_t>(r) < m_rows.size() ? static_cast<INT>(r) : -1;
}

void CAboutPlugInDlg::UpdateRemoveButton() {
  const INT nRow = SelectedRow();
  if (nRow < 0) {
    DisableDlgItem(m_hDlg, kRemove);
    return;
  }
  const bool bPdfRow = m_rows[static_cast<size_t>(nRow)].name == kOutputToPdf;
  if ((SecurityLocked() && !bPdfRow) || (bPdfRow && PdlClass() == 7)) {
    DisableDlgItem(m_hDlg, kRemove);
    return;
  }
  CApiPrinterData* pd = GetPrinterData();
  if (pd && !pd->IsThisClient() && m_bManage) EnableDlgItem(m_hDlg, kRemove);
}

void CAboutPlugInDlg::OnNotify(const NMHDR* pHdr) {
  if (!pHdr || pHdr->idFrom != static_cast<UINT_PTR>(kList)) return;
  if (pHdr->code == static_cast<UINT>(LVN_ITEMCHANGED) || pHdr->code == static_cast<UINT>(NM_CLICK))
    UpdateRemoveButton();
  if (pHdr->code == static_cast<UINT>(NM_RCLICK) && reinterpret_cast<const NMITEMACTIVATE*>(pHdr)->iItem == 0)
    ShowContextHelp();
}

void CAboutPlugInDlg::ShowContextHelp() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !ModelHeader(pd->GetModelHeader()).Has(model_header::kPdlDialogHelp)) return;
  static const DWORD kHelpIds[] = {static_cast<DWORD>(kList), 435, IDOK, 332, IDCANCEL, 333, 0, 0};
  const std::u16string folder = DriverFolder();
  const std::u16string name = pd->GetHelpFileName() ? pd->GetHelpFileName() : u"";
  std::u16string upper = name;
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  const auto dwIds = reinterpret_cast<ULONG_PTR>(kHelpIds);
  if (upper.find(u"EN") != std::u16string::npos) {
    WinHelpW(m_hList, (folder + zv::ui::kEnglishContextHelpFile).c_str(), HELP_CONTEXTMENU, dwIds);
  } else if (upper.find(u'J') != std::u16string::npos) {
    WinHelpW(m_hList, (folder + u"VQWTJP84.HLP").c_str(), HELP_CONTEXTMENU, dwIds);
  } else {
    HtmlHelpW(GetFocus(), (folder + name + u"::/context.txt").c_str(), HH_TP_HELP_CONTEXTMENU, dwIds);
  }
}

void CAboutPlugInDlg::OnCommand(INT nId) {
  switch (nId) {
    case IDOK:
      m_nResult = 1;
      EndDialog(m_hDlg, 1);
      return;
    case IDCANCEL:
      m_nResult = 0;
      EndDialog(m_hDlg, 0);
      return;
    case kClose:
      m_nResult = 0;
      EndDialog(m_hDlg, 1);
      return;
    case kInstall:
      InstallPlugIn();
      DisableDlgItem(m_hDlg, kRemove);
      Refresh();
      return;
    case kRemove:
      RemovePlugIn();
      DisableDlgItem(m_hDlg, kRemove);
      Refresh();
      return;
    default:
      return;
  }
}

std::u16string CAboutPlugInDlg::GetInitialFolder() {
  // The setup source list has no folders on this system: the driver folder.
  return DriverFolder();
}

void CAboutPlugInDlg::InstallPlugIn() {
  std::u16string folder = GetInitialFolder();
  WCHAR szFile[520] = {};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = m_hDlg;
  ofn.lpstrFilter = u"ZV Plug-in (*.dll)\0*.dll\0";
  ofn.lpstrFile = szFile;
  ofn.nMaxFile = static_cast<DWORD>(std::size(szFile));
  ofn.lpstrInitialDir = folder.c_str();
  ofn.lpstrTitle = u"Locate ZV Plug-in";
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_LONGNAMES;
  if (!GetOpenFileNameW(&ofn)) return;
  szFile[std::size(szFile) - 1] = 0;
  InstallFile(szFile);
}

void CAboutPlugInDlg::InstallFile(const std::u16string& path) {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !pd->GetPrinterName()) return;
  auto mgr = std::make_unique<CModuleMgr>(pd->GetPrinterName());
  ModuleAttributes attr{};
  // 3-5. What the module manager says of the file.
  const DWORD dwResult = mgr->GetModuleAttr(path.c_str(), &attr);
  if (dwResult == 2 || dwResult == 0xFFFF) {
    ShowMessage(m_hDlg, 2301, 2300, MB_ICONWARNING);
    return;
  }
  if (dwResult == 9) {
    ShowMessage(m_hDlg, 2303, 2300, MB_ICONWARNING);
    return;
  }
  if (dwResult != 0) return;
  if (attr.bStandard || attr.dwState != kModuleStateNotInstalled) {
    ShowMessage(m_hDlg, attr.bStandard ? 2304 : 2302, 2300, MB_ICONWARNING);
    return;
  }
  // 6.1-6.4
  std::u16string dest;
  if (!zv::uifeat::about::PlaceModuleFile(*this, m_hDlg, pd, *mgr, path, attr, &dest)) return;
  mgr->AddModule(dest.c_str(), 0);
  pd->VerifyPrivateDevModeData();
}

void CAboutPlugInDlg::RemovePlugIn() {
  const INT nRow = SelectedRow();
  if (nRow < 0) return;
  CApiPrinterData* pd = GetPrinterData();
  const std::u16string file = Wide(m_rows[static_cast<size_t>(nRow)].fileName);
  const std::u16string question = zv::uifeat::about::LoadFilled(pd, 2309, file);
  const std::u16string caption = LoadText(pd, 2310);
  if (MessageBoxW(m_hDlg, question.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return;
  RemoveRow(static_cast<size_t>(nRow));
}

void CAboutPlugInDlg::RemoveRow(size_t nRow) {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || nRow >= m_rows.size() || !pd->GetPrinterName()) return;
  const std::u16string file = Wide(m_rows[nRow].fileName);
  CModuleMgr mgr(pd->GetPrinterName());
  const std::u16string path = DriverFolder() + file;
  ModuleAttributes attr{};
  if (mgr.GetModuleAttr(path.c_str(), &attr) == 0 && attr.dwState != kModuleStateNotInstalled && !attr.bStandard) {
    mgr.RemoveModule(path.c_str(), 0);
    pd->VerifyPrivateDevModeData();
  }
  // The red-colour plug-in's stamp goes with it, removed or not.
  if (m_rows[nRow].fileName.compare(0, 4, "VQCR") == 0) {
    const DWORD dwZero = 0;
    pd->SetPrinterRegData("RedStampEnabled", REG_DWORD, &dwZero, sizeof(dwZero));
  }
}

void CAboutPlugInDlg::OnDestroy() {
  if (m_nResult != 1) return;
  CApiPrinterData* pd = GetPrinterData();
  PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  if (!pSetup || !pd->GetPrinterName()) return;
  CModuleMgr mgr(pd->GetPrinterName());
  const DWORD n = pd->FindPdlModuleNumber(pSetup->bPdlId);
  if (mgr.Records().IsModuleRecordActive("PDL", n)) return;
  // The first active PDL record of the model's PDL classes, in their order.
  const zv::uifeat::about::AboutModel model(m_pModelHeader);
  const WORD wCount = model.PdlCount();
  for (WORD i = 0; i < wCount; ++i) {
    const WORD wClass = model.PdlClassAt(i);
    for (DWORD k = 1;; ++k) {
      ModuleRecord rec{};
      char szName[16];
      std::snprintf(szName, sizeof(szName), "PDL%lu", static_cast<unsigned long>(k));
      if (!mgr.Records().GetModuleRegistryEntry(szName, &rec)) break;
      if ((rec.dwFlags & 0xFFu) != wClass || !(rec.dwFlags & kModuleFlagActive)) continue;
      pSetup->bPdlModuleNo = static_cast<BYTE>(k);
      pSetup->bPdlId = static_cast<BYTE>(wClass);
      // The stored record follows.
      DWORD cb = 0;
      pd->GetPrinterRegData("Setup", nullptr, &cb);
      if (cb > offsetof(PRINTER_SETUP, bPdlId)) {
        std::vector<BYTE> stored(cb);
        if (pd->GetPrinterRegData("Setup", stored.data(), &cb) && cb == stored.size()) {
          stored[offsetof(PRINTER_SETUP, bPdlModuleNo)] = pSetup->bPdlModuleNo;
          stored[offsetof(PRINTER_SETUP, bPdlId)] = pSetup->bPdlId;
          pd->SetPrinterRegData("Setup", REG_BINARY, stored.data(), cb);
        }
      }
      return;
    }
  }
}
