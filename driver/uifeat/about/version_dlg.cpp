// The module version dialog: the list of the driver's files with their
// version texts, the legal notice, and installing or removing a standard
// module with the printer's point-and-print copy list.
#include "about/version_dlg.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "about/module_install.h"
#include "colour/dialog_kit.h"
#include "framework/module_entry.h"
#include "framework/module_exports.h"
#include "framework/module_mgr_impl.h"
#include "framework/printer_data_api.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui_manager_api.h"
#include "layout/dialogs/layout_dialog_rules.h"
#include "platform/commctrl_common.h"
#include "platform/commctrl_listview.h"
#include "platform/commdlg.h"
#include "platform/msgbox.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/setupapi.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_images.h"
#include "uifeat/about_dlg.h"

using namespace zv::uifeat::versions;
using zv::uifeat::about::LoadFilled;

namespace zv::uifeat::versions {

namespace {
bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return low(x) == low(y);
         });
}
}  // namespace

bool IsCoreModule(const std::string& name, const std::vector<std::string>& corePatterns) {
  return std::any_of(corePatterns.begin(), corePatterns.end(), [&](const std::string& p) { return SameNoCase(p, name); });
}

std::vector<std::u16string> SplitMultiString(const std::u16string& list) {
  std::vector<std::u16string> out;
  size_t at = 0;
  while (at < list.size()) {
    const size_t end = list.find(u'\0', at);
    std::u16string entry = list.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at);
    if (entry.empty()) break;
    out.push_back(entry);
    if (end == std::u16string::npos) break;
    at = end + 1;
  }
  return out;
}

}  // namespace zv::uifeat::versions

namespace {

constexpr const char* kCorePatterns[] = {"VQUC60_%s.dll", "VQ3D60_%s.dll", "VQ3M60_%s.dll",
                                         "VQFs60_%s.dll", "VQRc60_%s.dll", "VQUU60_%s.dll"};

std::string BaseNameA(const std::string& path) {
  const size_t at = path.find_last_of('\\');
  return at == std::string::npos ? path : path.substr(at + 1);
}

bool InList(const std::vector<std::u16string>& list, const std::string& name) {
  for (const auto& e : list)
    if (zv::uifeat::versions::IsCoreModule(name, {BaseNameA(zv::Utf16ToUtf8(e))})) return true;
  return false;
}

// A REG_MULTI_SZ value of an HKLM key; false when it cannot be read.
bool ReadMultiString(const std::u16string& key, LPCWSTR pszValue, std::u16string* pList, bool* pKeyExists) {
  HKEY hKey = nullptr;
  if (pKeyExists) *pKeyExists = false;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  if (pKeyExists) *pKeyExists = true;
  DWORD dwType = 0, cb = 0;
  bool bOk = RegQueryValueExW(hKey, pszValue, nullptr, &dwType, nullptr, &cb) == ERROR_SUCCESS &&
             dwType == REG_MULTI_SZ;
  if (bOk) {
    std::u16string buffer(cb / sizeof(WCHAR) + 1, u'\0');
    bOk = RegQueryValueExW(hKey, pszValue, nullptr, &dwType, reinterpret_cast<LPBYTE>(buffer.data()), &cb) ==
          ERROR_SUCCESS;
    buffer.resize(std::min<size_t>(buffer.size(), cb / sizeof(WCHAR)));
    if (bOk) *pList = buffer;
  }
  RegCloseKey(hKey);
  return bOk;
}

}  // namespace

INT_PTR CAboutVerDlg::DoModal(HWND hParent, LPVOID pMainPrivateData, CApiCtrlSetCollection* pOwner) {
  Init(hParent, pMainPrivateData, pOwner);
  if (!GetPrinterData() || !GetResourceInstance()) return -1;
  BuildModuleList();
  const INT_PTR r = zv::uifeat::RunModalDialog(*this, hParent, kTemplate, &DlgProc);
  return r < 0 ? r : m_nResult;
}

INT_PTR CAboutVerDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = zv::uifeat::layoutdlg::DialogOf<CAboutVerDlg>(hDlg, uMsg, lParam);
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnInitDialog(hDlg);
      return FALSE;
    case WM_COMMAND:
      self->OnCommand(LOWORD(wParam));
      return FALSE;
    case WM_NOTIFY: {
      const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam);
      if (pHdr && pHdr->idFrom == static_cast<UINT_PTR>(kList) && pHdr->code == static_cast<UINT>(NM_CLICK)) {
        const INT nRow = self->SelectedRow();
        const bool bRemovable =
            nRow >= 0 && self->IsRemovable(self->m_records[self->m_shown[static_cast<size_t>(nRow)]].szFileName);
        zv::uifeat::EnableDlgItems(hDlg, {kRemove}, bRemovable);
      }
      return FALSE;
    }
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kTemplate);
      return TRUE;
    default:
      return FALSE;
  }
}

std::u16string CAboutVerDlg::CopyListKey() {
  CApiPrinterData* pd = GetPrinterData();
  const std::u16string name = pd && pd->GetFullPrinterName() ? pd->GetFullPrinterName() : u"";
  return u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + name + u"\\CopyFiles\\AdditionalModules";
}

std::vector<std::u16string> CAboutVerDlg::RegistryDependentFiles(bool* pRead) {
  CApiPrinterData* pd = GetPrinterData();
  const std::u16string driver = pd && pd->GetDriverName() ? pd->GetDriverName() : u"";
  const std::u16string key =
      u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\" + driver;
  std::u16string list;
  *pRead = !driver.empty() && ReadMultiString(key, u"Dependent Files", &list, nullptr);
  return *pRead ? SplitMultiString(list) : std::vector<std::u16string>();
}

bool CAboutVerDlg::ReadCopyList(std::vector<std::u16string>* pFiles) {
  std::u16string list;
  if (!ReadMultiString(CopyListKey(), u"Files", &list, nullptr)) return false;
  *pFiles = SplitMultiString(list);
  return true;
}

void CAboutVerDlg::WriteCopyList(const std::vector<std::u16string>& files) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, CopyListKey().c_str(), 0, KEY_READ | KEY_WRITE, &hKey) != ERROR_SUCCESS) return;
  std::u16string data;
  for (const auto& f : files) data += f + u'\0';
  data += u'\0';
  RegSetValueExW(hKey, u"Files", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                 static_cast<DWORD>(data.size() * sizeof(WCHAR)));
  const auto setIfAbsent = [&](LPCWSTR pszName, const std::u16string& value) {
    DWORD dwType = 0, cb = 0;
    if (RegQueryValueExW(hKey, pszName, nullptr, &dwType, nullptr, &cb) == ERROR_SUCCESS) return;
    RegSetValueExW(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
  };
  setIfAbsent(u"Directory", u"x64\\3");
  setIfAbsent(u"Module", u"mscms.dll");
  RegCloseKey(hKey);
}

void CAboutVerDlg::BuildModuleList() {
  CApiPrinterData* pd = GetPrinterData();
  // 1. The driver information.
  DWORD cbNeeded = 0;
  pd->GetDriverInfo(3, nullptr, 0, &cbNeeded);
  if (cbNeeded < sizeof(DRIVER_INFO_3W)) return;
  std::vector<BYTE> info(cbNeeded);
  if (!pd->GetDriverInfo(3, info.data(), cbNeeded, &cbNeeded)) return;
  const auto* pInfo = reinterpret_cast<const DRIVER_INFO_3W*>(info.data());
  // 2-3. The dependent files, then the copy list.
  bool bRead = false;
  std::vector<std::u16string> entries = RegistryDependentFiles(&bRead);
  std::u16string copyList;
  bool bKeyExists = false;
  const bool bFiles = ReadMultiString(CopyListKey(), u"Files", &copyList, &bKeyExists);
  if (bFiles) {
    for (const auto& f : zv::uifeat::versions::SplitMultiString(copyList)) entries.push_back(f);
  }
  if ((bKeyExists && !bFiles) || (!bRead && !bFiles)) {
    entries.clear();
    if (pInfo->pDependentFiles)
      for (LPCWSTR p = pInfo->pDependentFiles; *p; p += std::char_traits<char16_t>::length(p) + 1) entries.push_back(p);
  }
  // 4. The data and configuration files when not among them.
  for (LPCWSTR pszFile : {pInfo->pDataFile, pInfo->pConfigFile}) {
    if (!pszFile || !*pszFile) continue;
    const std::string base = BaseNameA(zv::Utf16ToUtf8(pszFile));
    if (!InList(entries, base)) entries.push_back(pszFile);
  }
  // 5. The records and their versions.
  m_records.clear();
  for (const auto& e : entries) m_records.push_back(zv::uifeat::about::MakeVersionRecord(zv::Utf16ToUtf8(e)));
  zv::uifeat::about::ReadVersions(&m_records, zv::Utf16ToUtf8(zv::uifeat::about::DriverFolderOf(pd)));
}

void CAboutVerDlg::FillListView() {
  m_shown.clear();
  if (!m_hList) return;
  SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);
  for (size_t i = 0; i < m_records.size(); ++i) {
    const ModuleVersionRecord& r = m_records[i];
    if (std::string(r.szSpecialBuild) != "1") continue;
    const std::u16string texts[5] = {zv::Utf8ToUtf16(BaseNameA(r.szFileName)), zv::Utf8ToUtf16(r.szFileVersion),
                                     zv::Utf8ToUtf16(r.szFileDescription), zv::Utf8ToUtf16(r.szDate),
                                     zv::Utf8ToUtf16(r.szComments)};
    zv::uifeat::about::AppendListRow(m_hList, texts, 5, static_cast<LPARAM>(i));
    m_shown.push_back(i);
  }
  DisableDlgItem(m_hDlg, kRemove);
}

BOOL CAboutVerDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  CApiPrinterData* pd = GetPrinterData();
  // 1.
  const zv::ui::DlgControlString controls[] = {{kLegalNotice, 2051}, {kInstall, 1714}, {kRemove, 1700}, {IDOK, 915}};
  LoadDlgStrings(hDlg, controls, static_cast<INT>(std::size(controls)), nullptr, 0);
  // 2. Module management.
  DWORD dwCtrl = 0, cb = sizeof(dwCtrl);
  if (!pd->GetPrinterRegData("ZvPluginCtrl", &dwCtrl, &cb) || cb != sizeof(dwCtrl)) dwCtrl = 0;
  CApiUIManager* pUi = GetUIManager();
  const bool bManage = dwCtrl == 2 && !pd->IsThisClient() && pUi && (pUi->GetSheetFlags() & 1);
  if (bManage) {
    ShowDlgItem(hDlg, kRemove);
    ShowDlgItem(hDlg, kInstall);
    EnableDlgItem(hDlg, kInstall);
    DisableDlgItem(hDlg, kRemove);
  } else {
    for (INT id : {kRemove, kInstall}) {
      HideDlgItem(hDlg, id);
      DisableDlgItem(hDlg, id);
    }
  }
  // 3.
  SetWindowTextW(hDlg, LoadFilled(pd, 160).c_str());
  // 4. Columns and rows.
  m_hList = GetDlgItem(hDlg, kList);
  const UINT headers[] = {163, 162, 164, 165, 167};
  if (!zv::uifeat::about::InsertListColumns(m_hList, pd, headers, 5)) return TRUE;
  FillListView();
  // 5-6.
  ReLayOutControls(hDlg, kTemplate);
  if (HANDLE hBitmap =
          LoadImageW(GetResourceInstance(), MAKEINTRESOURCEW(zv::uifeat::about::kButtonBitmap), IMAGE_BITMAP, 0, 0, 0))
    SendDlgItemMessageW(hDlg, kLegalNotice, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap));
  ShowWindow(hDlg, SW_SHOW);
  return TRUE;
}

INT CAboutVerDlg::SelectedRow() const {
  if (!m_hList) return -1;
  const LRESULT r = SendMessageW(m_hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  return r >= 0 && static_cast<size_t>(r) < m_shown.size() ? static_cast<INT>(r) : -1;
}

bool CAboutVerDlg::IsRemovable(const std::string& fileName) {
  const std::string name = BaseNameA(fileName);
  bool bRead = false;
  if (InList(RegistryDependentFiles(&bRead), name)) return false;
  std::vector<std::string> core;
  CApiPrinterData* pd = GetPrinterData();
  auto* pApi = pd ? reinterpret_cast<CApiModuleMgr*>(pd->GetModuleMgr()) : nullptr;
  for (const char* pattern : kCorePatterns) {
    LPCSTR resolved = pApi && ModuleMgrResolvesNames(pApi) ? pApi->GetModNameA(pattern) : nullptr;
    core.push_back(resolved ? resolved : pattern);
  }
  return !zv::uifeat::versions::IsCoreModule(name, core);
}

// Where the file-open dialog of an install starts: the first folder of the
// system's setup sources that holds the standard module of this driver, else
// the driver folder.
std::u16string CAboutVerDlg::InstallStartFolder(CModuleMgr* pMgr) {
  CApiPrinterData* pd = GetPrinterData();
  PCWSTR* list = nullptr;
  UINT n = 0;
  if (!SetupQuerySourceListW(SRCLIST_SYSTEM | SRCLIST_NOSTRIPPLATFORM, &list, &n))
    return zv::uifeat::about::DriverFolderOf(pd);
  std::u16string folder;
  if (!pMgr) folder = u"C:\\";
  LPCWSTR pszModule = pMgr ? pMgr->GetModNameW(u"VQUC60_%s.dll") : nullptr;
  for (UINT i = 0; pszModule && *pszModule && folder.empty() && i < n; ++i) {
    std::u16string candidate = list[i] ? list[i] : u"";
    if (candidate.empty()) continue;
    // A folder written with forward slashes keeps them.
    const bool bForward = candidate.find(u'/') != std::u16string::npos && candidate.find(u'\\') == std::u16string::npos;
    if (candidate.back() != u'\\' && candidate.back() != u'/') candidate += bForward ? u'/' : u'\\';
    const DWORD attributes = GetFileAttributesW((candidate + pszModule).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) folder = list[i];
  }
  SetupFreeSourceListW(&list, n);
  return folder.empty() ? zv::uifeat::about::DriverFolderOf(pd) : folder;
}

void CAboutVerDlg::OnCommand(INT nId) {
  switch (nId) {
    case IDOK:
    case IDCANCEL:
      m_nResult = nId == IDOK ? 1 : 0;
      EndDialog(m_hDlg, m_nResult);
      return;
    case kLegalNotice: {
      auto* pNotice = new (std::nothrow) CAboutLglNtcDlg();
      if (pNotice) pNotice->DoModal(m_hDlg, m_pData, m_pCtrlCollection);
      delete pNotice;
      return;
    }
    case kInstall: {
      CApiPrinterData* pd = GetPrinterData();
      CModuleMgr* pMgr = pd ? pd->GetModuleMgr() : nullptr;
      if (pMgr) {
        const std::u16string tag = pMgr->GetModuleFileTagW() ? pMgr->GetModuleFileTagW() : u"";
        const std::u16string pattern = u"VQ*60" + tag + u".dll";
        std::u16string filter = u"ZV Standard Module (" + pattern + u")" + u'\0' + pattern + u'\0' + u'\0';
        const std::u16string folder = InstallStartFolder(pMgr);
        WCHAR szFile[260] = {};
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = m_hDlg;
        ofn.lpstrFilter = filter.c_str();
        ofn.lpstrFile = szFile;
        ofn.nMaxFile = static_cast<DWORD>(std::size(szFile));
        ofn.lpstrInitialDir = folder.c_str();
        ofn.lpstrTitle = u"Locate ZV Standard Module";
        ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_LONGNAMES;
        if (GetOpenFileNameW(&ofn)) {
          szFile[std::size(szFile) - 1] = 0;
          // The picked file's folder joins the system's setup sources.
          const std::u16string picked(szFile);
          const size_t sep = picked.find_last_of(u"\\/");
          if (sep != std::u16string::npos && sep > 0)
            SetupAddToSourceListW(SRCLIST_SYSTEM, picked.substr(0, sep).c_str());
          InstallFile(szFile);
          return;
        }
      }
      BuildModuleList();
      FillListView();
      return;
    }
    case kRemove: {
      const INT nRow = SelectedRow();
      if (nRow >= 0) {
        const std::u16string name = zv::Utf8ToUtf16(BaseNameA(m_records[m_shown[static_cast<size_t>(nRow)]].szFileName));
        CApiPrinterData* pd = GetPrinterData();
        const std::u16string question = LoadFilled(pd, 2309, name), caption = LoadFilled(pd, 2310);
        if (MessageBoxW(m_hDlg, question.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) ==
            IDYES) {
          RemoveShownRow(static_cast<size_t>(nRow));
          return;
        }
      }
      BuildModuleList();
      FillListView();
      return;
    }
    default:
      return;
  }
}

void CAboutVerDlg::InstallFile(const std::u16string& path) {
  CApiPrinterData* pd = GetPrinterData();
  if (pd && pd->GetPrinterName()) {
    auto mgr = std::make_unique<CModuleMgr>(pd->GetPrinterName());
    ModuleAttributes attr{};
    const DWORD dwResult = mgr->GetModuleAttr(path.c_str(), &attr);
    if (dwResult == 2 || dwResult == 0xFFFF) {
      ShowMessage(m_hDlg, 2301, 2300, MB_ICONWARNING);
    } else if (dwResult == 9) {
      ShowMessage(m_hDlg, 2303, 2300, MB_ICONWARNING);
    } else if (dwResult == 0 && (attr.dwState != kModuleStateNotInstalled || !attr.bStandard)) {
      ShowMessage(m_hDlg, attr.bStandard ? 2302 : 2304, 2300, MB_ICONWARNING);
    } else if (dwResult == 0) {
      std::u16string dest;
      if (zv::uifeat::about::PlaceModuleFile(*this, m_hDlg, pd, *mgr, path, attr, &dest)) {
        mgr->AddModule(dest.c_str(), 0);
        pd->VerifyPrivateDevModeData();
      }
    }
    mgr.reset();
    // 7. The copy list names the file whenever the module manager knew it.
    std::vector<std::u16string> files;
    if (dwResult == 0 && ReadCopyList(&files)) {
      files.push_back(zv::uifeat::about::BaseName(path));
      WriteCopyList(files);
    }
  }
  BuildModuleList();
  FillListView();
}

void CAboutVerDlg::RemoveShownRow(size_t nRow) {
  CApiPrinterData* pd = GetPrinterData();
  if (pd && pd->GetPrinterName() && nRow < m_shown.size()) {
    const std::string name = BaseNameA(m_records[m_shown[nRow]].szFileName);
    CModuleMgr mgr(pd->GetPrinterName());
    const std::u16string path = zv::uifeat::about::DriverFolderOf(pd) + zv::Utf8ToUtf16(name);
    ModuleAttributes attr{};
    if (mgr.GetModuleAttr(path.c_str(), &attr) == 0 && attr.dwState != kModuleStateNotInstalled) {
      mgr.RemoveModule(path.c_str(), 0);
      pd->VerifyPrivateDevModeData();
      std::vector<std::u16string> files;
      if (ReadCopyList(&files)) {
        auto it = std::find_if(files.begin(), files.end(), [&](const std::u16string& f) {
          return zv::uifeat::versions::IsCoreModule(name, {zv::Utf16ToUtf8(f)});
        });
        if (it != files.end()) {
          files.erase(it);
          WriteCopyList(files);
        }
      }
    }
  }
  BuildModuleList();
  FillListView();
}
