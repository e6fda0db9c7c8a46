// The job e-mail and user-login list dialogs.
#include "ui/job_list_dialogs.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <memory>
#include <vector>

#include "framework/debug.h"
#include "framework/language_code_page.h"
#include "framework/model_header_words.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/ui_language.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/transaction.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "ui/job_dialog_help.h"

#include "job_queue_lists.h"

namespace zv::ui {

namespace {

JobEmailListDlg* g_pCurrentEmailDlg = nullptr;
UserLoginListDlg* g_pCurrentLoginDlg = nullptr;

constexpr UINT kTextTitle = 959;
constexpr UINT kTextOk = 915;
constexpr UINT kTextCancel = 916;

// The language of the dialog: the setup's override when it is on, else the
// UI language of the printer data.
WORD EffectiveLanguage(CPrinterData* pData, const PRINTER_SETUP* pSetup) {
  if (pSetup && pSetup->bUserSetChange) return static_cast<WORD>(pSetup->dwUserLangID & 0xFFFFu);
  return pData ? pData->GetLanguageId() : 9;
}

// The dialogs' code page: the shared language table, except that 24 and 39
// take the process ANSI code page.
UINT DialogCodePageFor(BYTE b) { return (b == 24 || b == 39) ? GetACP() : zv::fw::CodePageOfLanguage(b); }

// Template by the low byte; `others` is the any-other pair (Vista western,
// older).
INT TemplateFor(BYTE b, const INT (&ids)[5], INT vistaWestern, INT older, bool bVistaWestern) {
  switch (b) {
    case 1: case 13: case 41: return ids[0];
    case 17: return ids[1];
    case 18: return ids[2];
    case 192: return ids[3];
    case 193: return ids[4];
    default: return bVistaWestern ? vistaWestern : older;
  }
}

bool IsRtlMessageLanguage(WORD wLanguage) {
  const BYTE b = static_cast<BYTE>(wLanguage & 0xFF);
  return b == 1 || b == 13;
}

UINT MessageStyle(WORD wLanguage) {
  return IsRtlMessageLanguage(wLanguage) ? (MB_ICONEXCLAMATION | MB_RIGHT | MB_RTLREADING) : MB_ICONEXCLAMATION;
}

std::u16string LoadText(CPrinterData* pData, UINT uId) {
  WCHAR sz[512] = {};
  LoadUiString(pData, uId, sz, 512);
  return std::u16string(sz);
}

void SetItemText(HWND hDlg, INT nId, CPrinterData* pData, UINT uId) {
  SetDlgItemTextW(hDlg, nId, LoadText(pData, uId).c_str());
}

void ShowOnTop(HWND hDlg, LPCWSTR pszTitle) {
  SetWindowTextW(hDlg, pszTitle);
  ShowWindow(hDlg, SW_SHOW);
  SetWindowPos(hDlg, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetFocus(hDlg);
  SetForegroundWindow(hDlg);
}

void SelectAllAndFocus(HWND hDlg, INT nId) {
  HWND hField = GetDlgItem(hDlg, nId);
  SetFocus(hField);
  SendMessageW(hField, EM_SETSEL, 0, -1);
}

// Runs fn inside one store transaction, so that two processes appending to
// the same list do not lose an entry; a failure is logged.
template <typename Fn>
void InListTransaction(const char* pszWhat, Fn fn) {
  zv::state::StoreTransaction transaction;
  if (transaction.Status() != ERROR_SUCCESS)
    DebugPrint("%s: the store transaction did not begin (%ld)\n", pszWhat, static_cast<long>(transaction.Status()));
  const bool bSaved = fn();
  if (transaction.Status() == ERROR_SUCCESS) {
    if (!bSaved) {
      DebugPrint("%s: the list was not saved\n", pszWhat);
    } else if (const LONG rc = transaction.Commit(); rc != ERROR_SUCCESS) {
      DebugPrint("%s: the list was not saved (%ld)\n", pszWhat, static_cast<long>(rc));
    }
  } else if (!bSaved) {
    DebugPrint("%s: the list was not saved\n", pszWhat);
  }
}

}  // namespace

// ---- JobListDialogBase --------------------------------------------------------

void JobListDialogBase::InitData(HWND hOwner, HINSTANCE hTemplates, CPrinterData* pData) {
  m_pData = pData;
  m_pSetup = pData ? pData->GetPrinterSetup() : nullptr;
  m_pModel = pData ? pData->GetModelHeader() : nullptr;
  m_hOwner = hOwner;
  m_hTemplates = hTemplates;
}

bool JobListDialogBase::IsWesternUILanguage() {
  m_wLanguage = m_pData ? m_pData->GetLanguageId() : 9;
  return IsVistaLayoutLanguage(m_wLanguage);
}

INT JobListDialogBase::ChooseListTemplate(const INT (&ids)[5], INT vistaWestern, INT older) {
  m_wLanguage = EffectiveLanguage(m_pData, m_pSetup);
  const BYTE b = static_cast<BYTE>(m_wLanguage & 0xFF);
  m_uCodePage = DialogCodePageFor(b);
  switch (b) {
    case 1: case 13: case 41: case 17: case 18: case 192: case 193:
      return TemplateFor(b, ids, vistaWestern, older, false);
    default: {
      const bool bWestern = IsWinVistaOrLater() && IsWesternUILanguage();
      return TemplateFor(b, ids, vistaWestern, older, bWestern);
    }
  }
}

void JobListDialogBase::ShowCommonTexts(HWND hDlg) {
  SetItemText(hDlg, IDOK, m_pData, kTextOk);
  SetItemText(hDlg, IDCANCEL, m_pData, kTextCancel);
  StrCopyW(m_szTitle, 260, LoadText(m_pData, kTextTitle).c_str());
  ShowOnTop(hDlg, m_szTitle);
}

bool JobListDialogBase::OnHelp(LPCSTR pszTopic) {
  const bool bGo = IsGoHelpSeries(m_pData);
  const WORD wFile = bGo ? m_wLanguage : EffectiveLanguage(m_pData, m_pSetup);
  return ShowJobDialogHelp(m_pData, static_cast<BYTE>(wFile & 0xFF), static_cast<BYTE>(m_wLanguage & 0xFF), pszTopic,
                           m_uCodePage, m_szHelpFile);
}

template <typename Dlg>
INT_PTR JobListDialogBase::Dispatch(Dlg* pDlg, HWND hDlg, UINT uMsg, WPARAM wParam, LPCSTR pszHelpTopic) {
  switch (uMsg) {
    case WM_INITDIALOG:
      return pDlg->OnInitDialog(hDlg);
    case WM_COMMAND:
      return pDlg->OnCommand(hDlg, wParam);
    case WM_DESTROY:
      pDlg->OnDestroy();
      return FALSE;
    case WM_HELP:
      pDlg->OnHelp(pszHelpTopic);
      return TRUE;
    case WM_CONTEXTMENU:
      return TRUE;
    default:
      return FALSE;
  }
}

// ---- JobEmailListDlg ----------------------------------------------------------

JobEmailListDlg::JobEmailListDlg() { g_pCurrentEmailDlg = this; }
JobEmailListDlg::~JobEmailListDlg() {
  if (g_pCurrentEmailDlg == this) g_pCurrentEmailDlg = nullptr;
}
JobEmailListDlg* JobEmailListDlg::Current() { return g_pCurrentEmailDlg; }

void JobEmailListDlg::Init(HWND hOwner, HINSTANCE hTemplates, CPrinterData* pData) {
  InitData(hOwner, hTemplates, pData);
  const ModelHeaderWords words(m_pModel);
  const DWORD dwClass = words.DeviceClass();
  const DWORD dwSeries = words.Family();
  m_bLongMode = (dwClass == 3 && dwSeries == 36) ? 1 : 0;
  m_uLimit = m_bLongMode ? 256 : 128;
}

INT_PTR JobEmailListDlg::Run(HWND hOwner, HINSTANCE hTemplates, CPrinterData* pData) {
  Init(hOwner, hTemplates, pData);
  g_pCurrentEmailDlg = this;
  const INT nTemplate = ChooseTemplate();
  return DialogBoxParamW(m_hTemplates, MAKEINTRESOURCEW(nTemplate), m_hOwner, &JobEmailListDlg::DialogProc, 0);
}

INT JobEmailListDlg::ChooseTemplate() {
  static constexpr INT kIds[5] = {174, 175, 176, 177, 178};
  return ChooseListTemplate(kIds, 173, 172);
}

INT_PTR JobEmailListDlg::DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM) {
  JobEmailListDlg* p = g_pCurrentEmailDlg;
  if (!p) return FALSE;
  if (GetWindowLongPtrW(hDlg, GWLP_USERDATA) == 0) {
    SetWindowLongPtrW(hDlg, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
    if (IsRtlMessageLanguage(p->m_wLanguage))
      SetWindowLongPtrW(hDlg, GWL_EXSTYLE, GetWindowLongPtrW(hDlg, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
  }
  return Dispatch(p, hDlg, uMsg, wParam, "98536.html");
}

INT_PTR JobEmailListDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  SetItemText(hDlg, kLabelId, m_pData, 8594);
  ShowCommonTexts(hDlg);
  SendDlgItemMessageW(hDlg, kAddressId, EM_LIMITTEXT, m_uLimit, 0);
  const BYTE b = static_cast<BYTE>(m_wLanguage & 0xFF);
  if (b == 3 || b == 5 || b == 10 || b == 11 || b == 25) {
    ResizeDlgItemBy(hDlg, kLabelId, 0, 15);
    MoveDlgItemBy(hDlg, kLabelId, 0, -5);
  } else if (m_wLanguage == 2070) {
    ResizeDlgItemBy(hDlg, kLabelId, 10, 15);
    MoveDlgItemBy(hDlg, kLabelId, -5, -5);
    ResizeDlgItemBy(hDlg, kAddressId, -5, 0);
    MoveDlgItemBy(hDlg, kAddressId, 5, 0);
  }
  m_bInitialised = true;
  return TRUE;
}

INT_PTR JobEmailListDlg::OnCommand(HWND hDlg, WPARAM wParam) {
  const WORD wId = LOWORD(wParam), wCode = HIWORD(wParam);
  if (wId == IDOK) {
    INT nCheck;
    if (m_bLongMode) {
      std::memset(m_szLong, 0, sizeof(m_szLong));
      GetDlgItemTextW(hDlg, kAddressId, m_szLong, kLongChars);
      nCheck = ValidateEmailAddress2(m_szLong, m_uCodePage);
    } else {
      std::memset(m_szShort, 0, sizeof(m_szShort));
      GetDlgItemTextW(hDlg, kAddressId, m_szShort, kShortChars);
      nCheck = ValidateEmailAddress(m_szShort, m_uCodePage);
    }
    if (nCheck > 0) {
      m_nResult = 1;
      EndDialog(hDlg, 1);
      return TRUE;
    }
    UINT uText = 0;
    switch (nCheck) {
      case -1: uText = 8595; break;
      case -3: uText = 8596; break;
      case -4: uText = 8600; break;
      case -5: uText = 8601; break;
      default: break;
    }
    MessageBoxW(hDlg, uText ? LoadText(m_pData, uText).c_str() : u"", LoadText(m_pData, kTextTitle).c_str(),
                MessageStyle(m_wLanguage));
    SelectAllAndFocus(hDlg, kAddressId);
    m_szShortA[0] = '\0';
    m_szLongA[0] = '\0';
    return TRUE;
  }
  if (wId == IDCANCEL) {
    m_nResult = 0;
    EndDialog(hDlg, 2);
    return TRUE;
  }
  if (wId == kAddressId && (wCode == EN_CHANGE || wCode == EN_KILLFOCUS) && m_bInitialised) {
    if (m_bLongMode) {
      GetDlgItemTextW(hDlg, kAddressId, m_szLong, kLongChars);
      CopyString(m_szLongA, kLongChars, m_szLong, m_uCodePage, false);
    } else {
      GetDlgItemTextW(hDlg, kAddressId, m_szShort, kShortChars);
      CopyString(m_szShortA, kShortChars, m_szShort, m_uCodePage, false);
    }
  }
  return FALSE;
}

void JobEmailListDlg::OnDestroy() {
  if (m_nResult != 1 || !m_pData) return;
  InListTransaction("JobEmailListDlg", [&] {
    DeleteListWhenQueueEmpty(m_pData, "JobEmailList", "JobEmailListLength");
    m_pData->LoadJobEmailList(&m_list);
    if (m_bLongMode) {
      m_list.AddTailSecond(m_szLong);
    } else {
      m_list.AddTail(m_szShort);
    }
    return m_pData->SaveJobEmailList(&m_list);
  });
  if (m_pSetup) {
    // The field of the mode in use gets the address, the other one the
    // empty text.
    StrCopyW(m_pSetup->wszJobEmailExt, kLongChars, m_bLongMode ? m_szLong : u"");
    StrCopyW(m_pSetup->wszJobEmail, kShortChars, m_bLongMode ? u"" : m_szShort);
  }
}

// ---- UserLoginListDlg ---------------------------------------------------------

namespace {
constexpr INT kCodeLabel = 1001, kCodeList = 1002, kCodeField = 1003;
constexpr INT kLoginLabel = 1006, kLoginField = 1008, kPasswordLabel = 1007, kPasswordField = 1009;

// Top of a control in the dialog's client coordinates (0 without it).
LONG ClientTop(HWND hDlg, INT nId) {
  RECT r{};
  if (!GetDlgItemClientRect(hDlg, nId, &r)) return 0;
  return r.top;
}
}  // namespace

UserLoginListDlg::UserLoginListDlg() { g_pCurrentLoginDlg = this; }
UserLoginListDlg::~UserLoginListDlg() {
  delete[] m_pszName;
  if (g_pCurrentLoginDlg == this) g_pCurrentLoginDlg = nullptr;
}
UserLoginListDlg* UserLoginListDlg::Current() { return g_pCurrentLoginDlg; }

void UserLoginListDlg::Init(HWND hOwner, HINSTANCE hTemplates, CPrinterData* pData) {
  InitData(hOwner, hTemplates, pData);
  const WORD wMax = m_pModel ? ReadMDField<WORD>(m_pModel, 298) : 0;
  const WORD wExt = m_pModel ? ReadMDField<WORD>(m_pModel, 258) : 0;
  m_uNameLimit = wMax ? wMax : (wExt ? 64 : 16);
  delete[] m_pszName;
  m_pszName = new WCHAR[m_uNameLimit + 1]();
}

INT_PTR UserLoginListDlg::Run(HWND hOwner, HINSTANCE hTemplates, CPrinterData* pData) {
  Init(hOwner, hTemplates, pData);
  g_pCurrentLoginDlg = this;
  const INT nTemplate = ChooseTemplate();
  return DialogBoxParamW(m_hTemplates, MAKEINTRESOURCEW(nTemplate), m_hOwner, &UserLoginListDlg::DialogProc, 0);
}

INT UserLoginListDlg::ChooseTemplate() {
  static constexpr INT kIds[5] = {105, 106, 107, 108, 109};
  return ChooseListTemplate(kIds, 153, 110);
}

INT_PTR UserLoginListDlg::DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM) {
  UserLoginListDlg* p = g_pCurrentLoginDlg;
  if (!p) return FALSE;
  return Dispatch(p, hDlg, uMsg, wParam, "88847.html");
}

INT_PTR UserLoginListDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  const BYTE b = static_cast<BYTE>(m_wLanguage & 0xFF);
  SetItemText(hDlg, kLoginLabel, m_pData, b == 17 ? 3400 : 3442);
  ShowCommonTexts(hDlg);
  // Only the login row: the code row goes, the login rows move up into
  // its place, then the password row goes and the buttons follow.
  for (INT id : {kCodeList, kCodeLabel, kCodeField}) HideDlgItem(hDlg, id);
  for (INT id : {kLoginLabel, kLoginField, kPasswordLabel, kPasswordField}) ShowDlgItem(hDlg, id);
  const LONG d1 = ClientTop(hDlg, kCodeList) - ClientTop(hDlg, kLoginField);
  for (INT id : {kLoginLabel, kLoginField, kPasswordLabel, kPasswordField, IDOK, IDCANCEL})
    MoveDlgItemBy(hDlg, id, 0, d1);
  ResizeWindowBy(hDlg, 0, d1);
  HideDlgItem(hDlg, kPasswordLabel);
  HideDlgItem(hDlg, kPasswordField);
  const LONG d2 = ClientTop(hDlg, kPasswordField) - ClientTop(hDlg, IDOK);
  MoveDlgItemBy(hDlg, IDOK, 0, d2);
  MoveDlgItemBy(hDlg, IDCANCEL, 0, d2);
  ResizeWindowBy(hDlg, 0, d2);
  m_bInitialised = true;
  return TRUE;
}

INT UserLoginListDlg::CheckUserName(LPCWSTR pszName, UINT nMaxLength, WORD wExtUserLogin) {
  if (!pszName || !*pszName) return -1;
  if (nMaxLength == 0) return 1;
  // The name is examined within 322 characters.
  const size_t nLength = zv::StrLenN(pszName, 322);
  if (nLength > nMaxLength) return -1;
  size_t nMeasured = nLength;
  for (size_t i = 0; i < nLength; ++i) {
    if (pszName[i] != u'@') continue;
    if (i == 0 || i + 1 == nLength) return -3;
    for (size_t j = i + 1; j < nLength; ++j)
      if (pszName[j] == u'@') return -3;
    if (pszName[i - 1] == u'.') return -3;
    nMeasured = i;
    break;
  }
  return nMeasured < (wExtUserLogin ? 65u : 17u) ? 1 : -2;
}

INT_PTR UserLoginListDlg::OnCommand(HWND hDlg, WPARAM wParam) {
  const WORD wId = LOWORD(wParam), wCode = HIWORD(wParam);
  if (wId == IDOK) {
    if (!m_pszName) return TRUE;
    // The whole text is read, so that the length rules see a name longer
    // than the limit; the accepted name is cut to the limit.
    const INT nField = GetWindowTextLengthW(GetDlgItem(hDlg, kLoginField));
    const size_t cchRead = std::max<size_t>(m_uNameLimit, nField > 0 ? static_cast<size_t>(nField) : 0) + 1;
    std::unique_ptr<WCHAR[]> name(new (std::nothrow) WCHAR[cchRead]());
    if (!name) return TRUE;
    GetDlgItemTextW(hDlg, kLoginField, name.get(), static_cast<INT>(cchRead));
    TrimSpacesW(name.get(), 1);
    const WORD wMax = m_pModel ? ReadMDField<WORD>(m_pModel, 298) : 0;
    const WORD wExt = m_pModel ? ReadMDField<WORD>(m_pModel, 258) : 0;
    const size_t nLength = zv::StrLenN(name.get(), cchRead);
    UINT uText = 0, uCaption = 3432;
    bool bRtlRule = true;
    if (wMax != 0) {
      switch (CheckUserName(name.get(), wMax, wExt)) {
        case 1: break;
        case -1: uText = 3447; break;
        case -2: uText = wExt == 0 ? 3419 : 3447; break;
        default: uText = 3452; break;
      }
    } else if (nLength < 1 || nLength > 16) {
      if (wExt == 0) {
        uText = 3419;
        uCaption = 3402;
        bRtlRule = false;
      } else if (nLength == 0 || (nLength >= 65 && wExt == 1)) {
        uText = 3447;
      }
    }
    if (uText == 0) {
      StrCopyW(m_pszName, m_uNameLimit + 1, name.get());
      m_nResult = 1;
      EndDialog(hDlg, 1);
      return TRUE;
    }
    MessageBoxW(hDlg, LoadText(m_pData, uText).c_str(), LoadText(m_pData, uCaption).c_str(),
                bRtlRule ? MessageStyle(m_wLanguage) : MB_ICONEXCLAMATION);
    SelectAllAndFocus(hDlg, kLoginField);
    return TRUE;
  }
  if (wId == IDCANCEL) {
    if (m_pszName) m_pszName[0] = u'\0';
    m_nResult = 0;
    EndDialog(hDlg, 2);
    return TRUE;
  }
  if (wId == kLoginField && wCode == EN_CHANGE && m_bInitialised && m_pszName)
    GetDlgItemTextW(hDlg, kLoginField, m_pszName, static_cast<INT>(m_uNameLimit + 1));
  return FALSE;
}

void UserLoginListDlg::OnDestroy() {
  if (m_nResult != 1 || !m_pData || !m_pszName) return;
  InListTransaction("UserLoginListDlg", [&] {
    DeleteListWhenQueueEmpty(m_pData, "UserLoginList", "UserLoginListLength");
    m_pData->LoadUserLoginList(&m_list);
    m_list.AddTail(m_pszName, u"");
    return m_pData->SaveUserLoginList(&m_list);
  });
}

}  // namespace zv::ui
