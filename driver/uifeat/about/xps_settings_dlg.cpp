// The XPS settings dialog (uifeat/pdf_settings_dlg.h) and the folder rules
// it shares with the PDF settings dialog.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "about/output_dialogs.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/com.h"
#include "platform/commdlg.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "uifeat/pdf_settings_dlg.h"

namespace zv::uifeat {

INT CheckFolderPath(LPCWSTR pszPath) {
  if (!pszPath || !pszPath[0]) return 1;
  const std::u16string path(pszPath);
  if (path == u"\\") return 3;
  std::u16string root;
  if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') {
    const size_t server = path.find(u'\\', 2);
    const size_t share = server == std::u16string::npos ? server : path.find(u'\\', server + 1);
    root = share == std::u16string::npos ? path : path.substr(0, share);
  } else {
    const size_t colon = path.find(u':');
    root = colon == std::u16string::npos ? path : path.substr(0, colon + 1);
    // A drive's own root: the folder the drive letter names.
    if (!root.empty() && root.back() == u':') root += u'\\';
  }
  WCHAR wszCurrent[MAX_PATH] = {};
  const DWORD cchCurrent = GetCurrentDirectoryW(MAX_PATH, wszCurrent);
  const bool bRoot = SetCurrentDirectoryW(root.c_str()) != FALSE;
  if (cchCurrent > 0 && cchCurrent < MAX_PATH) SetCurrentDirectoryW(wszCurrent);
  if (!bRoot) return 2;
  if (path.find(u'/') != std::u16string::npos) return 3;
  HANDLE h = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    const DWORD attributes = GetFileAttributesW(pszPath);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    return 3;
  }
  return SHCreateDirectory(nullptr, pszPath) == ERROR_SUCCESS ? 0 : 3;
}

bool AppendFolderBackslash(LPWSTR pszPath, size_t cchPath) {
  if (!pszPath || cchPath == 0) return false;
  const size_t n = std::find(pszPath, pszPath + cchPath, u'\0') - pszPath;
  if (n >= cchPath) return false;
  if (n == 0 || pszPath[n - 1] == u'\\') return true;
  if (n + 1 > 259 || n + 2 > cchPath) return false;
  pszPath[n] = u'\\';
  pszPath[n + 1] = u'\0';
  return true;
}

void StripListMnemonic(LPWSTR pszText, size_t cchText, BYTE bLanguage) {
  if (!pszText || cchText == 0) return;
  std::u16string text(pszText, std::find(pszText, pszText + cchText, u'\0') - pszText);
  const BYTE far[] = {1, 13, 17, 18, 30, 41, 192, 193};
  const bool bParenthesised = std::find(std::begin(far), std::end(far), bLanguage) != std::end(far);
  const size_t paren = text.find(u"(&");
  if (bParenthesised && paren != std::u16string::npos) {
    text.erase(paren, 4);
  } else if (bParenthesised || text.find(u"&&") == std::u16string::npos) {
    const size_t amp = text.find(u'&');
    if (amp != std::u16string::npos) text.erase(amp, 1);
  }
  const size_t n = std::min(text.size(), cchText - 1);
  std::copy(text.begin(), text.begin() + static_cast<ptrdiff_t>(n), pszText);
  pszText[n] = u'\0';
}

INT BrowseCallback(HWND hWnd, UINT uMsg, LPARAM lParam, LPARAM /*lpData*/) {
  if (uMsg == BFFM_INITIALIZED) {
    SendMessageW(hWnd, BFFM_ENABLEOK, 0, 0);
  } else if (uMsg == BFFM_SELCHANGED) {
    WCHAR path[MAX_PATH] = {};
    const bool bPath = lParam && SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path) && path[0];
    SendMessageW(hWnd, BFFM_ENABLEOK, 0, bPath ? 1 : 0);
  }
  return 0;
}

bool BrowseForOutputFolder(HWND hOwner, LPCWSTR pszTitle, LPWSTR pszFolder, size_t cchFolder) {
  BROWSEINFOW info{};
  info.hwndOwner = hOwner;
  info.lpszTitle = pszTitle;
  info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS;
  info.lpfn = &BrowseCallback;
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&info);
  if (!pidl) return false;
  WCHAR path[MAX_PATH + 1] = {};
  const bool bPath = SHGetPathFromIDListW(pidl, path) && path[0];
  CoTaskMemFree(pidl);
  if (!bPath || !AppendFolderBackslash(path, std::size(path))) return false;
  const size_t n = std::find(path, path + MAX_PATH, u'\0') - path;
  if (n >= cchFolder) return false;
  std::copy(path, path + n + 1, pszFolder);
  return true;
}

INT_PTR RunOutputDialog(CApiPDLDlg* pDlg, HWND hParent, HINSTANCE hInstance, UINT uTemplate, UINT uTemplateRtl,
                        DLGPROC pfnProc) {
  const BYTE b = static_cast<BYTE>(pDlg->GetLanguage() & 0xFFu);
  const UINT uId = (b == 1 || b == 13 || b == 41) ? uTemplateRtl : uTemplate;
  const INT_PTR r = DialogBoxParamW(hInstance, MAKEINTRESOURCEW(uId), hParent, pfnProc, 0);
  return r < 0 ? -1 : (r == 1 ? 1 : 0);
}

INT_PTR OutputDialogMessage(CApiPDLDlg* pCurrent, const DWORD* pHelpIds, HWND hDlg, UINT uMsg, WPARAM wParam,
                            LPARAM lParam) {
  auto* self = reinterpret_cast<CApiPDLDlg*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  if (!self && pCurrent) {
    self = pCurrent;
    SetWindowLongPtrW(hDlg, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnInitDialog(hDlg, wParam, lParam);
      return FALSE;
    case WM_COMMAND:
      self->OnCommand(hDlg, wParam, lParam);
      return FALSE;
    case WM_DESTROY:
      self->SaveSettings(wParam, lParam);
      return FALSE;
    case WM_HELP:
      self->OnHelp("12518.html");
      return TRUE;
    case WM_CONTEXTMENU:
      self->OnContextHelp(reinterpret_cast<HWND>(wParam), pHelpIds);
      return TRUE;
    default:
      return FALSE;
  }
}

void SetCheck(HWND hDlg, INT nId, bool bOn) { CheckDlgButton(hDlg, nId, bOn ? BST_CHECKED : BST_UNCHECKED); }

void EnableIds(HWND hDlg, std::initializer_list<INT> ids, bool bEnable) {
  for (INT id : ids)
    if (HWND h = GetDlgItem(hDlg, id)) EnableWindow(h, bEnable ? TRUE : FALSE);
}

}  // namespace zv::uifeat

using namespace zv::uifeat;

namespace {

XPSSettingsDlg* g_pXpsDialog = nullptr;
constexpr DWORD kXpsHelpIds[] = {1042, static_cast<DWORD>(-1), IDOK, 124, IDCANCEL, 125, 0, 0};
constexpr WORD kXpsFolderFlag = 1u << 1;

}  // namespace

XPSSettingsDlg::XPSSettingsDlg() { g_pXpsDialog = this; }

XPSSettingsDlg::~XPSSettingsDlg() {
  if (g_pXpsDialog == this) g_pXpsDialog = nullptr;
}

INT_PTR XPSSettingsDlg::DoModal(HWND hParent, HINSTANCE hInstance, void* pPrivateData,
                                CApiCtrlSetCollection* pCollection) {
  g_pXpsDialog = this;
  Init(nullptr, hParent, hInstance, pPrivateData, pCollection);
  return RunOutputDialog(this, hParent, hInstance, kTemplate, kTemplateRtl, &DialogProc);
}

INT_PTR XPSSettingsDlg::DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return OutputDialogMessage(g_pXpsDialog, kXpsHelpIds, hDlg, uMsg, wParam, lParam);
}

void XPSSettingsDlg::LoadLanguage(HWND hDlg) {
  DebugPrint("JtPdlPdf, PdFDLG LoadLanguage()\n");
  static const zv::ui::DlgControlString kTexts[] = {
      {kSaveToFile, 5502}, {kModeAsk, 5503},   {kModeName, 5504},      {kModeLabel, 5519}, {kFixedFolder, 5505},
      {kFolderLabel, 5507}, {kBrowse, 5508},   {kFolderOption, 5506},  {IDOK, 915},        {IDCANCEL, 916}};
  zv::ui::DlgCaptionString captions[] = {{5501, m_wszCaption, static_cast<UINT>(std::size(m_wszCaption))}};
  LoadDlgStrings(hDlg, kTexts, static_cast<INT>(std::size(kTexts)), captions, 1);
}

void XPSSettingsDlg::FillModeList() {
  HWND hList = GetDlgItem(m_hDlg, kModeList);
  if (!hList) return;
  SendMessageW(hList, CB_RESETCONTENT, 0, 0);
  CApiPrinterData* pd = GetPrinterData();
  for (UINT id : {5518u, 5503u, 5504u}) {
    WCHAR text[400] = {};
    if (pd) pd->GetString(id, text, 400, nullptr, 0);
    StripListMnemonic(text, std::size(text), static_cast<BYTE>(GetLanguage() & 0xFFu));
    SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  SendMessageW(hList, CB_SETCURSEL, m_bIndex, 0);
}

void XPSSettingsDlg::UpdateFolderControls() {
  EnableIds(m_hDlg, {kFolderLabel, kFolder, kBrowse, kFolderOption}, m_bFixedFolder != 0);
}

void XPSSettingsDlg::UpdateModeButtons() {
  if (m_bSaveToFile) EnableIds(m_hDlg, {kModeName}, true);
  SetCheck(m_hDlg, kModeAsk, m_bSaveMode == 0);
  SetCheck(m_hDlg, kModeName, m_bSaveMode == 1);
  SetCheck(m_hDlg, kFixedFolder, m_bFixedFolder != 0);
}

void XPSSettingsDlg::ApplyModeIndex(BYTE bIndex) {
  m_bIndex = bIndex;
  if (bIndex == 0) {
    m_bSaveToFile = 0;
    EnableIds(m_hDlg, {kModeAsk, kModeName, kFixedFolder, kFolderLabel, kFolder, kBrowse, kFolderOption}, false);
    FillModeList();
    return;
  }
  m_bSaveToFile = 1;
  m_bSaveMode = bIndex == 2 ? 1 : 0;
  EnableIds(m_hDlg, {kFixedFolder}, true);
  UpdateFolderControls();
}

INT XPSSettingsDlg::OnInitDialog(HWND hDlg, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  DebugPrint("XPSSettingsDlg OnInitDialog() Begin\n");
  m_hDlg = hDlg;
  LoadLanguage(hDlg);
  SetWindowTextW(hDlg, m_wszCaption);
  if (m_pSetup) {
    m_bSaveToFile = m_pSetup->wXpsSaveFlags & 1u;
    m_bFixedFolder = (m_pSetup->wXpsSaveFlags & kXpsFolderFlag) ? 1 : 0;
    m_bSaveMode = static_cast<BYTE>(m_pSetup->dwXpsSaveOptions & 0xFFu);
    m_bFolderOption = static_cast<BYTE>((m_pSetup->dwXpsSaveOptions >> 8) & 0xFFu);
    const size_t n = std::find(m_pSetup->wszXpsFolder, m_pSetup->wszXpsFolder + 259, u'\0') - m_pSetup->wszXpsFolder;
    std::copy(m_pSetup->wszXpsFolder, m_pSetup->wszXpsFolder + n, m_wszFolder);
    m_wszFolder[n] = u'\0';
    AppendFolderBackslash(m_wszFolder, std::size(m_wszFolder));
  }
  SetCheck(hDlg, kSaveToFile, m_bSaveToFile != 0);
  m_bIndex = !m_bSaveToFile ? 0 : (m_bSaveMode ? 2 : 1);
  FillModeList();
  ApplyModeIndex(m_bIndex);
  UpdateModeButtons();
  SetDlgItemTextW(hDlg, kFolder, m_wszFolder);
  SetCheck(hDlg, kFolderOption, m_bFolderOption != 0);
  SetFocus(GetDlgItem(hDlg, IDOK));
  ShowWindow(hDlg, SW_SHOW);
  return 1;
}

INT XPSSettingsDlg::OnCommand(HWND hDlg, WPARAM wCommand, LPARAM /*lParam*/) {
  DebugPrint("XPSSettingsDlg OnCommand() Begin\n");
  const WORD id = LOWORD(wCommand), code = HIWORD(wCommand);
  CApiPrinterData* pd = GetPrinterData();
  switch (id) {
    case kModeList:
      if (code == CBN_SELCHANGE || code == CBN_SELENDOK) {
        const LRESULT sel = SendDlgItemMessageW(hDlg, kModeList, CB_GETCURSEL, 0, 0);
        if (sel >= 0 && sel <= 2 && static_cast<BYTE>(sel) != m_bIndex) ApplyModeIndex(static_cast<BYTE>(sel));
      }
      break;
    case kSaveToFile:
      m_bSaveToFile = !m_bSaveToFile;
      if (m_bSaveToFile) {
        EnableIds(hDlg, {kModeAsk, kModeName, kFixedFolder}, true);
        UpdateFolderControls();
      } else {
        EnableIds(hDlg, {kModeAsk, kModeName, kFixedFolder, kFolderLabel, kFolder, kBrowse, kFolderOption}, false);
      }
      UpdateModeButtons();
      break;
    case kModeAsk:
      m_bSaveMode = 0;
      break;
    case kModeName:
      m_bSaveMode = 1;
      break;
    case kBrowse: {
      WCHAR title[400] = {};
      if (pd) pd->GetString(5513, title, 400, nullptr, 0);
      if (BrowseForOutputFolder(hDlg, title, m_wszFolder, std::size(m_wszFolder)))
        SetDlgItemTextW(hDlg, kFolder, m_wszFolder);
      break;
    }
    case kFixedFolder:
      m_bFixedFolder = !m_bFixedFolder;
      UpdateFolderControls();
      break;
    case kFolderOption:
      m_bFolderOption = !m_bFolderOption;
      break;
    case IDOK: {
      m_nAccepted = 1;
      // At most 258 characters are taken, so that the backslash fits.
      GetDlgItemTextW(hDlg, kFolder, m_wszFolder, 259);
      AppendFolderBackslash(m_wszFolder, std::size(m_wszFolder));
      const INT nCheck = CheckFolderPath(m_wszFolder);
      if (m_bFixedFolder && nCheck != 0) {
        WCHAR text[400] = {}, caption[400] = {};
        if (pd) {
          pd->GetString(nCheck == 2 ? 5511u : nCheck == 3 ? 5512u : 5510u, text, 400, nullptr, 0);
          pd->GetString(5509, caption, 400, nullptr, 0);
        }
        MessageBoxW(hDlg, text, caption, MB_OK | MB_ICONWARNING);
        SetFocus(GetDlgItem(hDlg, kFolder));
        break;
      }
      if (nCheck != 0) m_wszFolder[0] = u'\0';
      EndDialog(hDlg, 1);
      break;
    }
    case IDCANCEL:
      m_nAccepted = 0;
      EndDialog(hDlg, 0);
      break;
    default:
      break;
  }
  SetCheck(hDlg, kModeAsk, m_bSaveMode == 0);
  SetCheck(hDlg, kModeName, m_bSaveMode == 1);
  SetCheck(hDlg, kFixedFolder, m_bFixedFolder != 0);
  return 1;
}

INT XPSSettingsDlg::SaveSettings(WPARAM /*wParam*/, LPARAM /*lParam*/) {
  if (m_nAccepted != 1 || !m_pSetup) return 0;
  PRINTER_SETUP& s = *m_pSetup;
  s.wXpsSaveFlags = static_cast<WORD>((s.wXpsSaveFlags & ~3u) | (m_bSaveToFile ? 1u : 0u) |
                                      (m_bFixedFolder ? kXpsFolderFlag : 0u));
  s.dwXpsSaveOptions = (s.dwXpsSaveOptions & ~0xFFFFu) | m_bSaveMode | (static_cast<DWORD>(m_bFolderOption) << 8);
  std::memset(s.wszXpsFolder, 0, sizeof(s.wszXpsFolder));
  const size_t n = std::find(m_wszFolder, m_wszFolder + 259, u'\0') - m_wszFolder;
  std::copy(m_wszFolder, m_wszFolder + n, s.wszXpsFolder);
  return 0;
}
