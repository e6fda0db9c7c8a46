// The application-profile list (app_profile_dlg.h).
#include "profile/app_profile_dlg.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "framework/debug.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/profile_app_links.h"
#include "platform/commctrl_listview.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "profile/app_profile_edit_dlg.h"
#include "profiles/jtprofzvp.h"
#include "profile/dialog_binding.h"

namespace {

constexpr INT kNote = 1069;
constexpr INT kList = 1068;
constexpr INT kAdd = 106;
constexpr INT kEdit = 108;
constexpr INT kDelete = 107;

constexpr UINT kStringNote = 3511;
constexpr UINT kStringReadOnly = 3507;
constexpr UINT kStringTitle = 3510;
constexpr UINT kStringDeleteQuestion = 3524;
constexpr DWORD kHelpDialog = 393;

constexpr zv::ui::DlgControlString kTexts[] = {
    {kNote, kStringNote}, {kAdd, 1752}, {kEdit, 1754}, {kDelete, 956}, {IDOK, 915}, {IDCANCEL, 916}};

// The columns: title string and width in pixels.
constexpr struct {
  UINT uTitle;
  INT cx;
} kColumns[] = {{3512, 100}, {3513, 100}, {11, 100}, {928, 200}};

// Profile lock: +1920 bit 4 with +16 bit 17; list lock: +16 bit 17.
constexpr DWORD kListLockBit = 1u << 17;
constexpr DWORD kProfileLockBit = 1u << 4;

constexpr size_t kTextChars = 260;

std::u16string Wide(UINT nCodePage, const char* psz, size_t cb) {
  std::string s(psz, strnlen(psz, cb));
  std::u16string out(s.size() + 1, u'\0');
  const int n = MultiByteToWideChar(nCodePage, 0, s.c_str(), -1, out.data(), static_cast<int>(out.size()));
  if (n <= 0) return {};
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  return out;
}

}  // namespace

CAppProfileDlg* CAppProfileDlg::s_pCurrent = nullptr;

CAppProfileDlg::CAppProfileDlg() : BaseDlg(BaseDlgVariant::kProfile) { s_pCurrent = this; }

CAppProfileDlg::~CAppProfileDlg() {
  if (s_pCurrent == this) s_pCurrent = nullptr;
}

bool CAppProfileDlg::ListLocked() const { return m_pSetup && (m_pSetup->sAdminFlags.dwFlags & kListLockBit); }

bool CAppProfileDlg::ProfileLocked() const {
  return ListLocked() && (m_pSetup->sAdminFlags3.dwFlags & kProfileLockBit);
}

INT CAppProfileDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pOwner, HANDLE hPrinter) {
  Init(hParent, pMain, pOwner);
  m_pMain = pMain;
  m_hPrinter = hPrinter;
  s_pCurrent = this;
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return -1;
  const WORD wLang = pd->GetLanguageId();
  const BYTE b = LOBYTE(wLang);
  const UINT uTemplate = (b == 1 || b == 13 || b == 41) ? kAppProfileListTemplateRtl : kAppProfileListTemplate;
  HINSTANCE hRes = InitResourceInstance();
  if (!hRes || !FindResourceW(hRes, MAKEINTRESOURCEW(uTemplate), RT_DIALOG)) return -1;
  const INT_PTR n = DialogBoxParamW(hRes, MAKEINTRESOURCEW(uTemplate), hParent, &CAppProfileDlg::DialogProc, 0);
  return n < 0 ? -1 : static_cast<INT>(n);
}

bool CAppProfileDlg::HasProfiles(bool bPrinterData) {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  JTPROFZVP store(nullptr, pd->GetFullPrinterName(), INVALID_HANDLE_VALUE, nullptr);
  ProfileTableRecord records[kMaxProfiles] = {};
  INT n = kMaxProfiles;
  const bool bRead = bPrinterData ? store.ReadProfileTableEx(records, &n, 0) : store.ReadProfileTable(records, &n);
  return bRead && n > 0;
}

void CAppProfileDlg::FillList() {
  if (!m_hList) return;
  SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);
  const UINT cp = m_uCodePage ? m_uCodePage : CP_ACP;
  INT nRow = 0;
  for (const ProfileAppLink& link : m_links) {
    const std::u16string texts[4] = {Wide(cp, link.szAppName, sizeof(link.szAppName)),
                                     Wide(cp, link.szAppFileName, sizeof(link.szAppFileName)),
                                     Wide(cp, link.szProfileName, sizeof(link.szProfileName)),
                                     Wide(cp, link.szProfileDescription, sizeof(link.szProfileDescription))};
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = nRow;
    item.pszText = const_cast<LPWSTR>(texts[0].c_str());
    const INT n = static_cast<INT>(SendMessageW(m_hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (n < 0) return;
    for (INT c = 1; c < 4; ++c) {
      LVITEMW sub{};
      sub.iSubItem = c;
      sub.pszText = const_cast<LPWSTR>(texts[c].c_str());
      SendMessageW(m_hList, LVM_SETITEMTEXTW, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&sub));
    }
    ++nRow;
  }
}

void CAppProfileDlg::EnableAdd() {
  CApiPrinterData* pd = GetPrinterData();
  const bool bClient = pd && pd->IsThisClient();
  const bool bOn = !m_bReadOnly && !ProfileLocked() && m_links.size() < profile_app_links::kMaxLinks &&
                   (!bClient || m_bUserStore);
  EnableWindow(GetDlgItem(m_hDlg, kAdd), bOn ? TRUE : FALSE);
}

void CAppProfileDlg::OnInitDialog(HWND hWnd) {
  // 1.
  m_hDlg = hWnd;
  WCHAR szTitle[kTextChars] = {};
  const zv::ui::DlgCaptionString captions[] = {{static_cast<WORD>(kStringTitle), szTitle, kTextChars}};
  LoadDlgStrings(hWnd, kTexts, static_cast<INT>(std::size(kTexts)), captions, 1);
  SetWindowTextW(hWnd, szTitle);
  m_hList = GetDlgItem(hWnd, kList);
  SendMessageW(m_hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  // 2 and 3.
  SetFocus(GetDlgItem(hWnd, IDOK));
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return;
  const bool bPersonal = m_pMain && m_pMain->bProfilesPerUser != 0;
  // 4. The store of the bindings, and whether they may be changed here.
  bool bProfiles = false;
  auto readOnly = [&] {
    m_bReadOnly = true;
    EnableWindow(GetDlgItem(hWnd, IDOK), FALSE);
    EnableWindow(GetDlgItem(hWnd, kAdd), FALSE);
    WCHAR sz[kTextChars] = {};
    pd->GetString(kStringReadOnly, sz, kTextChars, nullptr, 0);
    sz[kTextChars - 1] = 0;
    SetDlgItemTextW(hWnd, kNote, sz);
  };
  if (pd->IsThisClient() && ListLocked()) {
    bProfiles = HasProfiles(true);
    m_bUserStore = false;
    readOnly();
  } else if (pd->IsThisClient()) {
    bProfiles = HasProfiles(false);
    m_bUserStore = bPersonal;
    if (!bPersonal) readOnly();
  } else {
    bProfiles = HasProfiles(false);
    m_bUserStore = false;
  }
  if (!bProfiles) return;
  m_links = profile_app_links::Read(pd, m_bUserStore);
  // 6.
  for (size_t c = 0; c < std::size(kColumns); ++c) {
    WCHAR szColumn[kTextChars] = {};
    pd->GetString(kColumns[c].uTitle, szColumn, kTextChars, nullptr, 0);
    szColumn[kTextChars - 1] = 0;
    if (c == 1) StripMnemonic(szColumn);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = szColumn;
    column.cx = kColumns[c].cx;
    if (SendMessageW(m_hList, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column)) < 0) return;
  }
  m_bColumns = true;
  FillList();
  // 7 and 8.
  EnableWindow(GetDlgItem(hWnd, kDelete), FALSE);
  EnableWindow(GetDlgItem(hWnd, kEdit), FALSE);
  EnableAdd();
  // 9.
  ReLayOutControls(hWnd, kAppProfileListTemplate);
}

void CAppProfileDlg::RunEditor(bool bEdit) {
  if (m_bReadOnly) return;
  std::string app, exe, profile;
  BYTE bFlag = 0;
  if (bEdit) {
    const INT n =
        static_cast<INT>(SendMessageW(m_hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED | LVNI_FOCUSED));
    if (n < 0 || n >= static_cast<INT>(m_links.size())) return;
    const ProfileAppLink& link = m_links[static_cast<size_t>(n)];
    app.assign(link.szAppName, strnlen(link.szAppName, sizeof(link.szAppName)));
    exe.assign(link.szAppFileName, strnlen(link.szAppFileName, sizeof(link.szAppFileName)));
    profile.assign(link.szProfileName, strnlen(link.szProfileName, sizeof(link.szProfileName)));
    bFlag = link.nFlag ? 1 : 0;
  }
  CAppProfileAddEditDlg editor(bEdit ? 1 : 0, app.c_str(), exe.c_str(), profile.c_str(), bFlag);
  editor.DoModal(m_hDlg, m_pMain, m_pCtrlCollection, m_hPrinter, &m_links);
  s_pCurrent = this;
  FillList();
  EnableWindow(GetDlgItem(m_hDlg, kDelete), FALSE);
  EnableWindow(GetDlgItem(m_hDlg, kEdit), FALSE);
  EnableAdd();
}

void CAppProfileDlg::DeleteSelected() {
  std::vector<INT> rows;
  for (INT i = static_cast<INT>(SendMessageW(m_hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); i >= 0;
       i = static_cast<INT>(SendMessageW(m_hList, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED)))
    rows.push_back(i);
  // The rows are the list's bindings in order.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (*it < static_cast<INT>(m_links.size())) m_links.erase(m_links.begin() + *it);
  }
  FillList();
  EnableWindow(GetDlgItem(m_hDlg, kDelete), FALSE);
  EnableWindow(GetDlgItem(m_hDlg, kEdit), FALSE);
  EnableAdd();
  SetFocus(GetDlgItem(m_hDlg, IDOK));
}

INT_PTR CAppProfileDlg::OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG:
      OnInitDialog(hWnd);
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          m_nResult = 1;
          EndDialog(hWnd, IDOK);
          break;
        case IDCANCEL:
          m_nResult = 0;
          EndDialog(hWnd, 0);
          break;
        case kAdd:
        case kEdit:
          RunEditor(LOWORD(wParam) == kEdit);
          break;
        case kDelete:
          if (ShowMessage(hWnd, kStringDeleteQuestion, kStringTitle, MB_OKCANCEL | MB_ICONWARNING) == IDOK)
            DeleteSelected();
          break;
        default:
          break;
      }
      return FALSE;
    case WM_NOTIFY: {
      const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
      if (!pHeader || pHeader->idFrom != static_cast<UINT_PTR>(kList) || m_bReadOnly || ListLocked()) return FALSE;
      if (pHeader->code == NM_DBLCLK && IsWindowEnabled(GetDlgItem(hWnd, kEdit))) RunEditor(true);
      if (pHeader->code == LVN_ITEMCHANGED) {
        const LRESULT n = SendMessageW(m_hList, LVM_GETSELECTEDCOUNT, 0, 0);
        EnableWindow(GetDlgItem(hWnd, kDelete), n > 0 ? TRUE : FALSE);
        EnableWindow(GetDlgItem(hWnd, kEdit), n == 1 ? TRUE : FALSE);
      }
      return FALSE;
    }
    case WM_HELP:
      OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpDialog);
      return TRUE;
    case WM_DESTROY:
      if (m_nResult == 1 && !m_bReadOnly) {
        if (!profile_app_links::Write(GetPrinterData(), m_bUserStore, m_links))
          DebugPrint("CAppProfileDlg: the bindings were not written\n");
      }
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CAppProfileDlg::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return DispatchToDialog(s_pCurrent, hWnd, uMsg, wParam, lParam);
}
