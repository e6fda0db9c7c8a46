// The Job tab: job storage, custom job name, user login and job accounting,
// each through its accessor of the settings object.
#include "job/job_tab.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/settings/driver_control.h"
#include "framework/ui_manager_api.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_dialog.h"
#include "uifeat/admin_client_dlg.h"
#include "uifeat/private_print_dlg.h"

namespace {

// The job-storage record of the accessor: mode, ask byte, wide ID (32
// characters and the terminator).
#pragma pack(push, 1)
struct JobStorageRecord {
  INT nMode;
  BYTE bAsk;
  BYTE bReserved;
  char16_t szId[33];
};
#pragma pack(pop)
static_assert(sizeof(JobStorageRecord) == 72);

constexpr INT kStorageOff = 4;
constexpr INT kStorageModes = 11;  // 0 to 10
constexpr INT kJobIdChars = 32;
constexpr INT kJobIdBytes = 32;  // the ID's UTF-8 text, terminator not counted
constexpr INT kJobNameBytes = 79;
constexpr INT kAccountCodeChars = 8;
constexpr INT kLoginNameChars = 321;
constexpr INT kLoginPasswordChars = 64;
constexpr INT kLoginModes = 5;
constexpr INT kAccountModes = 6;

// Texts of the page.
constexpr UINT kStrStorageGroup = 23120, kStrStorageMode = 23121, kStrJobId = 23122, kStrAsk = 23123;
constexpr UINT kStrNameGroup = 23124, kStrCustomName = 23125, kStrLoginGroup = 23126, kStrLoginMode = 23127;
constexpr UINT kStrUser = 23128, kStrPassword = 23129, kStrAccountGroup = 23130, kStrAccountMode = 23131;
constexpr UINT kStrCode = 23132, kStrOff = 23133, kStrStorageNumbered = 23134, kStrPin = 23153, kStrClient = 23154;
constexpr UINT kStrLoginModeFirst = 23135;    // modes 1 to 4: 23135 to 23138
constexpr UINT kStrAccountModeFirst = 23139;  // modes 1 to 5: 23139 to 23143

// Labels and groups of the template (their ids are their strings').
constexpr TabTextEntry kPageTexts[] = {
    {23120, kStrStorageGroup}, {23121, kStrStorageMode}, {23122, kStrJobId},      {kJobStorageAsk, kStrAsk},
    {23124, kStrNameGroup},    {kJobCustomName, kStrCustomName}, {23126, kStrLoginGroup}, {23127, kStrLoginMode},
    {23128, kStrUser},         {23129, kStrPassword},     {23130, kStrAccountGroup}, {23131, kStrAccountMode},
    {23132, kStrCode},         {kJobPinButton, kStrPin},  {kJobClientButton, kStrClient},
};

constexpr INT kPageControls[] = {kJobStorageMode, kJobStorageId,  kJobStorageAsk,    kJobCustomName, kJobNameText,
                                 kJobLoginMode,   kJobLoginUser,  kJobLoginPassword, kJobAccountMode, kJobAccountCode,
                                 kJobPinButton,   kJobClientButton, 23120, 23121, 23122, 23124, 23126, 23127, 23128, 23129, 23130, 23131, 23132};

void AddItem(HWND hCombo, const std::u16string& text, INT nData) {
  const LRESULT i = SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (i >= 0) SendMessageW(hCombo, CB_SETITEMDATA, static_cast<WPARAM>(i), nData);
}

// Selects the item whose data is nData (the first item when none).
void SelectData(HWND hWnd, INT nCtrlId, INT nData) {
  HWND hCombo = GetDlgItem(hWnd, nCtrlId);
  const LRESULT n = SendMessageW(hCombo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    if (static_cast<INT>(SendMessageW(hCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == nData) {
      SendMessageW(hCombo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
  SendMessageW(hCombo, CB_SETCURSEL, 0, 0);
}

INT SelectedData(HWND hWnd, INT nCtrlId, INT nDefault) {
  HWND hCombo = GetDlgItem(hWnd, nCtrlId);
  const LRESULT i = SendMessageW(hCombo, CB_GETCURSEL, 0, 0);
  if (i < 0) return nDefault;
  return static_cast<INT>(SendMessageW(hCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
}

// The control's text; the caller wipes it when it is a secret.
std::u16string ControlText(HWND hWnd, INT nCtrlId, INT cchMax) {
  std::u16string text(static_cast<size_t>(cchMax) + 1, u'\0');
  const INT n = GetDlgItemTextW(hWnd, nCtrlId, text.data(), cchMax + 1);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

void WipeText(std::u16string& text) {
  WipeSecret(text.data(), text.size() * sizeof(char16_t));
  text.clear();
}

void WipeText(std::string& text) {
  WipeSecret(text.data(), text.size());
  text.clear();
}

bool IsDigits(const std::u16string& text) {
  for (char16_t c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

bool StorageHasId(INT nMode) { return nMode == 2 || nMode == 3; }

// Notes a refusal: the call and its code, never a value.
bool Refused(CDriverControl& dc) {
  DebugPrint("CControlSetJob2::OnApply() - %s refused (%u)\n", dc.GetLastCallName(), dc.GetLastErrorCode());
  return false;
}

}  // namespace

CControlSetJob2::CControlSetJob2()
    : CAPIMainControlSet(kTabIdJob, kJobPrivateDataId, kJobHelpContext, kJobPageTemplate) {}

CControlSetJob2::~CControlSetJob2() = default;

std::unique_ptr<CDriverControl> CControlSetJob2::OpenSheetSettings(CApiPrinterData* pPrinterData) {
  if (!pPrinterData || !pPrinterData->GetPrinterHandle() || !pPrinterData->GetDevModeW()) return nullptr;
  auto dc = std::make_unique<CDriverControl>();
  if (!dc->Initialize(pPrinterData->GetPrinterHandle(), pPrinterData->GetDevModeW(), pPrinterData)) {
    DebugPrint("CControlSetJob2::OpenSheetSettings() - the settings object cannot be made (%u)\n",
               dc->GetLastErrorCode());
    return nullptr;
  }
  return dc;
}

void CControlSetJob2::OnInitPage(HWND hWnd) {
  LoadDlgStrings(hWnd, kPageTexts, static_cast<INT>(sizeof(kPageTexts) / sizeof(kPageTexts[0])));
  SendDlgItemMessageW(hWnd, kJobStorageId, EM_LIMITTEXT, kJobIdChars, 0);
  SendDlgItemMessageW(hWnd, kJobNameText, EM_LIMITTEXT, kJobNameBytes, 0);
  SendDlgItemMessageW(hWnd, kJobLoginUser, EM_LIMITTEXT, kLoginNameChars, 0);
  SendDlgItemMessageW(hWnd, kJobLoginPassword, EM_LIMITTEXT, kLoginPasswordChars, 0);
  SendDlgItemMessageW(hWnd, kJobAccountCode, EM_LIMITTEXT, kAccountCodeChars, 0);
  FillLists(hWnd);
  if (!CAdminClientDlg::OffersJobTabPart(GetPrinterData())) ShowWindow(GetDlgItem(hWnd, kJobClientButton), SW_HIDE);
  LoadControls();
}

void CControlSetJob2::FillLists(HWND hWnd) {
  if (m_bListsFilled) return;
  m_bListsFilled = true;
  WCHAR szOff[128] = {}, szNumbered[128] = {};
  LoadTabString(kStrOff, szOff, 128);
  LoadTabString(kStrStorageNumbered, szNumbered, 128);
  HWND hStorage = GetDlgItem(hWnd, kJobStorageMode);
  AddItem(hStorage, szOff, kStorageOff);
  for (INT m = 0; m < kStorageModes; ++m) {
    if (m == kStorageOff) continue;
    std::u16string text = szNumbered;
    text += zv::Utf8ToUtf16(std::to_string(m));
    AddItem(hStorage, text, m);
  }
  const struct {
    INT nCtrlId;
    UINT nFirst;
    INT nModes;
  } kModeLists[] = {{kJobLoginMode, kStrLoginModeFirst, kLoginModes},
                    {kJobAccountMode, kStrAccountModeFirst, kAccountModes}};
  for (const auto& list : kModeLists) {
    HWND hCombo = GetDlgItem(hWnd, list.nCtrlId);
    AddItem(hCombo, szOff, 0);
    for (INT m = 1; m < list.nModes; ++m) {
      WCHAR szText[128] = {};
      LoadTabString(list.nFirst + static_cast<UINT>(m - 1), szText, 128);
      AddItem(hCombo, szText, m);
    }
  }
}

void CControlSetJob2::LoadControls() {
  HWND hWnd = GetPageWindow();
  if (!hWnd) return;
  m_bLoading = true;
  std::unique_ptr<CDriverControl> dc = OpenSheetSettings(GetPrinterData());
  INT nNameSetting = 1, nLogin = 0, nAccount = 0;
  char szName[kJobNameBytes + 1] = {};
  std::vector<CHAR> user(kLoginNameChars + 2, 0);
  char szCode[16] = {};
  m_bLocked = false;
  m_bPrinterWideLocked = !dc;
  if (dc) {
    if (!dc->GetJobnameSetting(&nNameSetting)) nNameSetting = 1;
    if (nNameSetting == 2 && !dc->GetJobnameCustomString(szName)) szName[0] = 0;
    if (!dc->GetUserLogin(&nLogin, nullptr)) nLogin = 0;
    if (nLogin == 1 && !dc->GetUserLoginSpecificUsername(user.data())) user[0] = 0;
    if (!dc->GetJobAccounting(&nAccount, nullptr)) nAccount = 0;
    // A fixed code is read without the code dialog, which only the prompting
    // modes show.
    if (nAccount == 1 && !dc->GetJobAccountingCode(szCode)) szCode[0] = 0;
    m_bLocked = dc->IsSettingGUILocked(kJobTabLockGroup);
    m_bPrinterWideLocked = dc->UseUserRegistry() || dc->IsAdminSettingsLocked();
  }
  LoadStorageControls(hWnd, dc.get());

  CheckDlgButton(hWnd, kJobCustomName, nNameSetting == 2 ? BST_CHECKED : BST_UNCHECKED);
  WCHAR szWide[kLoginNameChars + 2] = {};
  CopyString(szWide, kJobNameBytes + 1, szName);
  SetDlgItemTextW(hWnd, kJobNameText, szWide);

  SelectData(hWnd, kJobLoginMode, nLogin);
  CopyString(szWide, kLoginNameChars + 1, user.data());
  SetDlgItemTextW(hWnd, kJobLoginUser, szWide);
  SetDlgItemTextW(hWnd, kJobLoginPassword, u"");

  SelectData(hWnd, kJobAccountMode, nAccount);
  CopyString(szWide, 16, szCode);
  SetDlgItemTextW(hWnd, kJobAccountCode, szWide);
  WipeSecret(szCode, sizeof(szCode));
  WipeSecret(szWide, sizeof(szWide));

  m_dwChanged = 0;
  m_bLoading = false;
  UpdateEnabling();
}

void CControlSetJob2::LoadStorageControls(HWND hWnd, CDriverControl* dc) {
  JobStorageRecord storage{};
  storage.nMode = kStorageOff;
  if (dc && !dc->GetJobStorage(&storage)) storage.nMode = kStorageOff;
  SelectData(hWnd, kJobStorageMode, storage.nMode);
  storage.szId[32] = 0;
  SetDlgItemTextW(hWnd, kJobStorageId, storage.szId);
  CheckDlgButton(hWnd, kJobStorageAsk, storage.bAsk ? BST_CHECKED : BST_UNCHECKED);
  WipeSecret(&storage, sizeof(storage));
}

void CControlSetJob2::OnPinButton(HWND hWnd) {
  PDMAIN* pMain = GetMainBlock();
  if (m_bLocked || !pMain) return;
  // The dialog stores the PIN for private print, the mode of the sheet's
  // block: a storage choice made on the page is written there first (the
  // PIN's place is the job ID's), as the page's apply would.
  if ((m_dwChanged & kStorage) && FieldsAcceptable()) {
    std::unique_ptr<CDriverControl> dc = OpenSheetSettings(GetPrinterData());
    if (!dc || !WriteStorage(*dc) || !dc->CommitPendingRegData(GetPrinterData()->GetPrinterHandle())) return;
    m_dwChanged &= ~kStorage;
  }
  CPrivatePrintDlg dlg;
  if (dlg.DoModal(hWnd, pMain, GetUIManager()) != 1) return;
  // The PIN and the print-time choice are the page's job ID and its ask
  // box: they show what the dialog stored.
  std::unique_ptr<CDriverControl> dc = OpenSheetSettings(GetPrinterData());
  m_bLoading = true;
  LoadStorageControls(hWnd, dc.get());
  m_bLoading = false;
  UpdateEnabling();
}

void CControlSetJob2::OnClientButton(HWND hWnd) {
  if (m_bLocked) return;
  // The dialog keeps its values itself (the printer data of a local
  // printer, else the user's store); the page has nothing to reload.
  CAdminClientDlg dlg(true);
  dlg.DoModal(hWnd, GetMainBlock(), GetUIManager());
  SetFocus(GetDlgItem(hWnd, kJobClientButton));
}

void CControlSetJob2::UpdateEnabling() {
  HWND hWnd = GetPageWindow();
  if (!hWnd) return;
  if (m_bLocked) {
    for (INT id : kPageControls)
      if (HWND h = GetDlgItem(hWnd, id)) EnableWindow(h, FALSE);
    return;
  }
  for (INT id : kPageControls)
    if (HWND h = GetDlgItem(hWnd, id)) EnableWindow(h, TRUE);
  const INT nStorage = SelectedData(hWnd, kJobStorageMode, kStorageOff);
  const bool bId = StorageHasId(nStorage);
  const bool bAsk = IsDlgButtonChecked(hWnd, kJobStorageAsk) == BST_CHECKED;
  EnableWindow(GetDlgItem(hWnd, kJobStorageAsk), bId);
  EnableWindow(GetDlgItem(hWnd, kJobStorageId), bId && !bAsk);
  EnableWindow(GetDlgItem(hWnd, kJobNameText), IsDlgButtonChecked(hWnd, kJobCustomName) == BST_CHECKED);
  const bool bSpecific = SelectedData(hWnd, kJobLoginMode, 0) == 1;
  EnableWindow(GetDlgItem(hWnd, kJobLoginUser), bSpecific);
  EnableWindow(GetDlgItem(hWnd, kJobLoginPassword), bSpecific);
  EnableWindow(GetDlgItem(hWnd, kJobAccountCode), SelectedData(hWnd, kJobAccountMode, 0) == 1);
  if (m_bPrinterWideLocked) {
    for (INT id : {kJobLoginMode, kJobLoginUser, kJobLoginPassword, kJobAccountMode, kJobAccountCode})
      EnableWindow(GetDlgItem(hWnd, id), FALSE);
  }
}

bool CControlSetJob2::Activate(UINT nCtrlId) {
  LoadControls();
  return CAPIMainControlSet::Activate(nCtrlId);
}

bool CControlSetJob2::FieldsAcceptable() {
  HWND hWnd = GetPageWindow();
  if (!hWnd) return true;
  if ((m_dwChanged & kStorage) && StorageHasId(SelectedData(hWnd, kJobStorageMode, kStorageOff)) &&
      IsDlgButtonChecked(hWnd, kJobStorageAsk) != BST_CHECKED) {
    // The stored ID field holds 32 bytes of UTF-8 and its terminator.
    std::u16string id = ControlText(hWnd, kJobStorageId, kJobIdChars);
    std::string utf8 = zv::Utf16ToUtf8(id);
    const bool bFits = utf8.size() <= static_cast<size_t>(kJobIdBytes);
    WipeText(id);
    WipeText(utf8);
    if (!bFits) return false;
  }
  if ((m_dwChanged & kAccount) && SelectedData(hWnd, kJobAccountMode, 0) == 1) {
    std::u16string code = ControlText(hWnd, kJobAccountCode, kAccountCodeChars);
    const bool bDigits = IsDigits(code);
    WipeText(code);
    if (!bDigits) return false;
  }
  return true;
}

bool CControlSetJob2::DeActivate(UINT) { return FieldsAcceptable(); }

// The sheet asks every page CanApply on OK and on Apply and calls no
// OnApply: the page stores its changes here, and refuses when a field is not
// acceptable or a change cannot be stored.
bool CControlSetJob2::CanApply() { return FieldsAcceptable() && OnApply(); }

bool CControlSetJob2::WriteStorage(CDriverControl& dc) {
  HWND hWnd = GetPageWindow();
  JobStorageRecord r{};
  r.nMode = SelectedData(hWnd, kJobStorageMode, kStorageOff);
  if (StorageHasId(r.nMode)) {
    r.bAsk = IsDlgButtonChecked(hWnd, kJobStorageAsk) == BST_CHECKED ? 1 : 0;
    if (!r.bAsk) {
      std::u16string id = ControlText(hWnd, kJobStorageId, kJobIdChars);
      std::memcpy(r.szId, id.data(), id.size() * sizeof(char16_t));
      WipeText(id);
    }
  }
  const bool bOk = dc.SetJobStorage(&r) != FALSE;
  WipeSecret(&r, sizeof(r));
  return bOk || Refused(dc);
}

bool CControlSetJob2::WriteName(CDriverControl& dc) {
  HWND hWnd = GetPageWindow();
  const bool bCustom = IsDlgButtonChecked(hWnd, kJobCustomName) == BST_CHECKED;
  if (!dc.SetJobnameSetting(bCustom ? 2 : 1)) return Refused(dc);
  if (!bCustom) return true;
  const std::u16string text = ControlText(hWnd, kJobNameText, kJobNameBytes);
  char szName[kJobNameBytes + 1] = {};
  CopyString(szName, kJobNameBytes + 1, text.c_str());
  return dc.SetJobnameCustomString(szName) || Refused(dc);
}

bool CControlSetJob2::WriteLogin(CDriverControl& dc) {
  HWND hWnd = GetPageWindow();
  const INT nMode = SelectedData(hWnd, kJobLoginMode, 0);
  if (nMode != 1) return dc.SetUserLogin(nMode, nullptr) || Refused(dc);
  // The accessor's record: the user name, its terminator, one byte, then the
  // password and its terminator.
  std::u16string user = ControlText(hWnd, kJobLoginUser, kLoginNameChars);
  std::u16string password = ControlText(hWnd, kJobLoginPassword, kLoginPasswordChars);
  std::vector<char> record(4 * (kLoginNameChars + kLoginPasswordChars) + 8, 0);
  CopyString(record.data(), 2 * kLoginNameChars + 2, user.c_str());
  const size_t cchName = std::strlen(record.data());
  CopyString(record.data() + cchName + 2, 2 * kLoginPasswordChars + 2, password.c_str());
  WipeText(password);
  WipeText(user);
  const bool bOk = dc.SetUserLogin(1, record.data()) != FALSE;
  WipeSecret(record.data(), record.size());
  return bOk || Refused(dc);
}

bool CControlSetJob2::WriteAccount(CDriverControl& dc) {
  HWND hWnd = GetPageWindow();
  const INT nMode = SelectedData(hWnd, kJobAccountMode, 0);
  if (nMode != 1) return dc.SetJobAccounting(nMode, nullptr) || Refused(dc);
  std::u16string code = ControlText(hWnd, kJobAccountCode, kAccountCodeChars);
  char szCode[kAccountCodeChars + 2] = {};
  CopyString(szCode, sizeof(szCode), code.c_str());
  WipeText(code);
  const bool bOk = dc.SetJobAccounting(1, szCode) != FALSE;
  WipeSecret(szCode, sizeof(szCode));
  return bOk || Refused(dc);
}

void CControlSetJob2::WipeSecretFields() {
  HWND hWnd = GetPageWindow();
  if (!hWnd) return;
  m_bLoading = true;
  SetDlgItemTextW(hWnd, kJobLoginPassword, u"");
  m_bLoading = false;
}

bool CControlSetJob2::OnApply() {
  if (!m_dwChanged) return true;
  if (!GetPageWindow() || !FieldsAcceptable()) return false;
  std::unique_ptr<CDriverControl> dc = OpenSheetSettings(GetPrinterData());
  if (!dc) return false;
  if (m_bLocked) return false;
  if ((m_dwChanged & kStorage) && !WriteStorage(*dc)) return false;
  m_dwChanged &= ~kStorage;
  if ((m_dwChanged & kName) && !WriteName(*dc)) return false;
  m_dwChanged &= ~kName;
  const bool bSetup = (m_dwChanged & (kLogin | kAccount)) != 0;
  if ((m_dwChanged & kLogin) && !WriteLogin(*dc)) return false;
  if ((m_dwChanged & kAccount) && !WriteAccount(*dc)) return false;
  // User login and job accounting are fields of the printer's setup record,
  // and accessors queue printer-data values: both are stored now, or OK
  // fails and the page keeps its changes for the next try.
  if (bSetup && !dc->SavePrinterSetupToRegistry()) {
    DebugPrint("CControlSetJob2::OnApply() - the setup record was not saved (%u)\n", dc->GetLastErrorCode());
    return false;
  }
  if (!dc->CommitPendingRegData(GetPrinterData()->GetPrinterHandle())) {
    DebugPrint("CControlSetJob2::OnApply() - printer data was not saved (%u)\n", dc->GetLastErrorCode());
    return false;
  }
  m_dwChanged = 0;
  WipeSecretFields();
  return true;
}

INT_PTR CControlSetJob2::OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_COMMAND) {
    if (m_bLoading) return TRUE;
    const INT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == kJobPinButton) {
      if (code == BN_CLICKED) OnPinButton(hWnd);
      return TRUE;
    }
    if (id == kJobClientButton) {
      if (code == BN_CLICKED) OnClientButton(hWnd);
      return TRUE;
    }
    DWORD dwPart = 0;
    if ((id == kJobStorageMode && code == CBN_SELCHANGE) || (id == kJobStorageAsk && code == BN_CLICKED) ||
        (id == kJobStorageId && code == EN_CHANGE))
      dwPart = kStorage;
    else if ((id == kJobCustomName && code == BN_CLICKED) || (id == kJobNameText && code == EN_CHANGE))
      dwPart = kName;
    else if ((id == kJobLoginMode && code == CBN_SELCHANGE) ||
             ((id == kJobLoginUser || id == kJobLoginPassword) && code == EN_CHANGE))
      dwPart = kLogin;
    else if ((id == kJobAccountMode && code == CBN_SELCHANGE) || (id == kJobAccountCode && code == EN_CHANGE))
      dwPart = kAccount;
    if (dwPart) {
      m_dwChanged |= dwPart;
      UpdateEnabling();
      if (CApiUIManager* pManager = GetSheetManager()) pManager->PostRefresh();
    }
    return TRUE;
  }
  if (uMsg == WM_HELP) {
    OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kJobHelpContext);
    return TRUE;
  }
  return CAPIMainControlSet::OnPageMessage(hWnd, uMsg, wParam, lParam);
}

CApiControlSet* CreateJobTab(CMainControlSets*) { return new CControlSetJob2(); }
