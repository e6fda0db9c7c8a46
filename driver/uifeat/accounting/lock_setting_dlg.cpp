// The lock settings dialog (uifeat/lock_setting_dlg.h).
#include "uifeat/lock_setting_dlg.h"

#include <algorithm>
#include <cstring>

#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/password_dlg.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "uifeat/admin_dlg2.h"
#include "uifeat/tab_rules.h"

namespace {

constexpr char kIdtPasswordValue[] = "IDTPassword";
constexpr INT kPasswordBox = 5136, kFrame = 1986;
constexpr UINT kCaption = 8950;
constexpr DWORD kSetupOptionColourLock = 1u << 10;  // +8, with the model's colour-lock option
constexpr DWORD kLockWordCarried = 1u << 7;

// The locks in row order: check box, text, bit of the administrator flag
// word (+16) and of the lock word (+1920).
struct LockRow {
  INT nBox;
  UINT uText;
  DWORD dwFlag;
  DWORD dwWord;
};
constexpr LockRow kRows[LockSettingDlg::kLocks] = {
    {5129, 6428, 1u << 7, 1u << 0},  // black and white
    {5130, 8951, 1u << 19, 1u << 1},  // LeanPrint
    {5131, 8952, kAdminFlagDuplexLock, kLockWordDuplexLock},
    {5132, 8953, kAdminFlagNupLock, kLockWordNupLock},
    {5133, 8954, 1u << 17, 1u << 4},  // profile association
    {5134, 8955, 1u << 16, 1u << 5},  // Job tab
    {5135, 8391, kAdminFlagSecurityLock, kLockWordSecurityLock},
};
enum Row { kBlackNWhite, kLeanPrint, kDuplex, kNup, kAssociateProfile, kJobTab, kSecurity };

constexpr zv::ui::DlgControlString kTexts[] = {
    {5129, 6428}, {5130, 8951}, {5131, 8952}, {5132, 8953}, {5133, 8954},
    {5134, 8955}, {5135, 8391}, {5136, 8956}, {1, 915},     {2, 916},
};

INT TopOf(HWND hDlg, INT nId) {
  RECT rc{};
  return BaseDlg::GetDlgItemClientRect(hDlg, nId, &rc) ? rc.top : 0;
}

}  // namespace

LockSettingDlg::LockSettingDlg() = default;
LockSettingDlg::~LockSettingDlg() = default;

WORD LockSettingDlg::GetTemplateId() {
  CApiPrinterData* pd = GetPrinterData();
  m_pPrinterSetup = pd ? pd->GetPrinterSetup() : nullptr;
  WORD wLanguage = pd ? pd->GetLanguageId() : 9;
  if (m_pPrinterSetup && m_pPrinterSetup->bUserSetChange)
    wLanguage = static_cast<WORD>(m_pPrinterSetup->dwUserLangID & 0xFFFF);
  const WORD wPrimary = wLanguage & 0xFF;
  return wPrimary == 1 || wPrimary == 13 || wPrimary == 41 ? kTemplateRtl : kTemplate;
}

INT_PTR LockSettingDlg::DoModal(HWND hParent, void* pMain, CApiCtrlSetCollection* pCollection) {
  Init(hParent, pMain, pCollection);
  const WORD wTemplate = GetTemplateId();
  HINSTANCE hInstance = m_hInstance ? m_hInstance : InitResourceInstance();
  if (!hInstance) return -1;
  return DialogBoxParamW(hInstance, MAKEINTRESOURCEW(wTemplate), hParent, &DlgProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR LockSettingDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
  auto* self = reinterpret_cast<LockSettingDlg*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnInitDialog(hDlg);
      return FALSE;
    case WM_COMMAND:
      self->OnCommand(hDlg, LOWORD(wParam));
      return TRUE;
    case WM_DESTROY:
      self->OnDestroy();
      return TRUE;
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kTemplate);
      return TRUE;
    default:
      return FALSE;
  }
}

bool LockSettingDlg::IsLeanPrintAvailable() {
  if (!m_pPrinterSetup || !m_pMain || !m_pModelHeader || m_pPrinterSetup->bPdlId == 7) return false;
  return CAdminDlg2::IsLeanPrintLockAvailable(m_pPrinterSetup, m_pMain, m_pModelHeader);
}

bool LockSettingDlg::IsJobLockAvailable() { return CAdminDlg2::IsJobLockAvailable(m_pModelHeader); }

bool LockSettingDlg::HasStoredPassword() { return tabrules::HasStoredPassword(GetPrinterData(), kIdtPasswordValue); }

bool LockSettingDlg::AnyFlag() const {
  return std::any_of(std::begin(m_bFlags), std::end(m_bFlags), [](BYTE b) { return b != 0; });
}

void LockSettingDlg::ClearPassword() {
  const BYTE zero[kSetupGuiLockPasswordWidth] = {};
  if (CApiPrinterData* pd = GetPrinterData()) pd->SetPrinterRegData(kIdtPasswordValue, REG_SZ, zero, sizeof(zero));
  // The working field's first byte (the stored form of +1324 ends there).
  if (m_pPrinterSetup) std::memset(m_pPrinterSetup->abGuiLockPassword, 0, sizeof(m_pPrinterSetup->abGuiLockPassword));
}

void LockSettingDlg::SetDlgTexts(HWND hDlg) {
  const zv::ui::DlgCaptionString caption{static_cast<WORD>(kCaption), m_wszCaption, kResStringChars};
  LoadDlgStrings(hDlg, kTexts, static_cast<INT>(std::size(kTexts)), &caption, 1);
}

void LockSettingDlg::HideRow(HWND hDlg, INT nBox, INT nPitch) {
  HideDlgItem(hDlg, nBox);
  DisableDlgItem(hDlg, nBox);
  for (INT id = nBox + 1; id <= kPasswordBox; ++id) MoveDlgItemBy(hDlg, id, 0, -nPitch);
}

void LockSettingDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  CApiPrinterData* pd = GetPrinterData();
  m_pPrinterSetup = pd ? pd->GetPrinterSetup() : nullptr;
  m_pMain = pd ? reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData()) : nullptr;
  if (pd) m_pModelHeader = pd->GetModelHeader();
  PRINTER_SETUP* s = m_pPrinterSetup;
  const DWORD dwFlags = s ? s->sAdminFlags.dwFlags : 0;
  for (INT i = 0; i < kLocks; ++i) m_bFlags[i] = (dwFlags & kRows[i].dwFlag) ? 1 : 0;
  m_bFlags[kLocks] = s && (s->sAdminFlags3.dwFlags & kLockWordCarried) ? 1 : 0;

  using namespace model_header;
  const ModelHeader header(m_pModelHeader);
  const bool bColour = header.Has(kColorDevice);
  const bool bMonochrome = header.HonoursColourLockOption() && s && (s->dwOptionFlags & kSetupOptionColourLock);
  const auto drop = [&](INT nRow, bool bAvailable) {
    if (bAvailable || !m_bFlags[nRow]) return;
    m_bFlags[nRow] = 0;
    if (s) s->sAdminFlags.dwFlags &= ~kRows[nRow].dwFlag;
    CheckDlgButton(hDlg, kRows[nRow].nBox, BST_UNCHECKED);
  };
  drop(kBlackNWhite, bColour);
  drop(kLeanPrint, IsLeanPrintAvailable());
  drop(kDuplex, header.Has(kDuplexUnit));
  drop(kJobTab, IsJobLockAvailable());

  bool bAnyLock = false;
  for (INT i = 0; i < kLocks; ++i) bAnyLock = bAnyLock || m_bFlags[i];
  if (HasStoredPassword() && bAnyLock)
    CheckDlgButton(hDlg, kPasswordBox, BST_CHECKED);
  else
    ClearPassword();

  SetDlgTexts(hDlg);
  SetWindowTextW(hDlg, m_wszCaption);
  ShowWindow(hDlg, SW_SHOW);
  if ((GetLanguage() & 0xFF) == 17) {
    ResizeDlgItemBy(hDlg, kFrame, 15, 0);
    for (INT id : {5129, 5130, 5132, 5133, 5134, 5135}) ResizeDlgItemBy(hDlg, id, 15, 0);
    ResizeDlgItemBy(hDlg, 5131, 20, 0);
  }

  // The row pitches as the template has them, before any row moves.
  const INT pitch30 = TopOf(hDlg, 5131) - TopOf(hDlg, 5130);
  const INT pitch31 = TopOf(hDlg, 5132) - TopOf(hDlg, 5131);
  const INT pitch33 = TopOf(hDlg, 5134) - TopOf(hDlg, 5133);
  const INT pitch34 = TopOf(hDlg, 5135) - TopOf(hDlg, 5134);
  const INT passwordTop = TopOf(hDlg, kPasswordBox);
  const BYTE bPdl = s ? s->bPdlId : 0;
  if (!bColour || bMonochrome) HideRow(hDlg, 5129, pitch30);
  if (!CAdminDlg2::IsSecurityModuleRegistered(pd) || bPdl != 0) {
    HideDlgItem(hDlg, 5135);
    DisableDlgItem(hDlg, 5135);
    MoveDlgItemBy(hDlg, kPasswordBox, 0, -pitch30);
  }
  if (!IsLeanPrintAvailable()) HideRow(hDlg, 5130, pitch30);
  if (!header.Has(kDuplexUnit)) HideRow(hDlg, 5131, pitch31);
  HideRow(hDlg, 5133, pitch33);
  if (!IsJobLockAvailable()) HideRow(hDlg, 5134, pitch34);
  if (bPdl == 7 && bColour && !bMonochrome) HideRow(hDlg, 5129, pitch30);
  // The frame, the buttons and the dialog close up behind the rows that went.
  const INT closed = passwordTop - TopOf(hDlg, kPasswordBox);
  if (closed > 0) {
    ResizeDlgItemBy(hDlg, kFrame, 0, -closed);
    MoveDlgItemBy(hDlg, IDOK, 0, -closed);
    MoveDlgItemBy(hDlg, IDCANCEL, 0, -closed);
    zv::ui::ResizeWindowBy(hDlg, 0, -closed);
  }

  for (INT i = 0; i < kLocks; ++i) CheckDlgButton(hDlg, kRows[i].nBox, m_bFlags[i] ? BST_CHECKED : BST_UNCHECKED);
  if (!AnyFlag()) DisableDlgItem(hDlg, kPasswordBox);
}

bool LockSettingDlg::ConfirmLockRemoval(HWND hDlg) {
  if (AnyFlag() || !HasStoredPassword()) return true;
  CIDTrkPsdConfDlg dlg;
  dlg.DoModal(hDlg, m_pMain, m_pCtrlCollection);
  if (HasStoredPassword()) {
    CheckDlgButton(hDlg, kPasswordBox, BST_CHECKED);
    return false;
  }
  CheckDlgButton(hDlg, kPasswordBox, BST_UNCHECKED);
  return true;
}

void LockSettingDlg::OnCommand(HWND hDlg, INT nId) {
  if (nId == IDOK || nId == IDCANCEL) {
    m_bOK = nId == IDOK;
    EndDialog(hDlg, nId == IDOK ? 1 : 0);
    return;
  }
  if (nId == kPasswordBox) {
    if (HasStoredPassword()) {
      CIDTrkPsdConfDlg dlg;
      dlg.DoModal(hDlg, m_pMain, m_pCtrlCollection);
    } else {
      CIDTrkPsdSetDlg dlg;
      dlg.DoModal(hDlg, m_pMain, m_pCtrlCollection);
    }
    CheckDlgButton(hDlg, kPasswordBox, HasStoredPassword() ? BST_CHECKED : BST_UNCHECKED);
    return;
  }
  INT nRow = -1;
  for (INT i = 0; i < kLocks; ++i)
    if (kRows[i].nBox == nId) nRow = i;
  if (nRow < 0) return;
  m_bFlags[nRow] = m_bFlags[nRow] ? 0 : 1;
  // LeanPrint and Security exclude each other.
  if (m_bFlags[nRow] && (nRow == kLeanPrint || nRow == kSecurity)) {
    const INT nOther = nRow == kLeanPrint ? kSecurity : kLeanPrint;
    if (m_bFlags[nOther]) {
      m_bFlags[nOther] = 0;
      CheckDlgButton(hDlg, kRows[nOther].nBox, BST_UNCHECKED);
    }
  }
  if (!ConfirmLockRemoval(hDlg)) {
    m_bFlags[nRow] = m_bFlags[nRow] ? 0 : 1;
    CheckDlgButton(hDlg, nId, m_bFlags[nRow] ? BST_CHECKED : BST_UNCHECKED);
  }
  CheckDlgButton(hDlg, nId, m_bFlags[nRow] ? BST_CHECKED : BST_UNCHECKED);
  if (m_bFlags[nRow])
    EnableDlgItem(hDlg, kPasswordBox);
  else if (!AnyFlag())
    DisableDlgItem(hDlg, kPasswordBox);
}

void LockSettingDlg::OnDestroy() {
  PRINTER_SETUP* s = m_pPrinterSetup;
  if (!s) return;
  DWORD& dwFlags = s->sAdminFlags.dwFlags;
  DWORD& dwWord = s->sAdminFlags3.dwFlags;
  if (m_bOK) {
    for (INT i = 0; i < kLocks; ++i) {
      dwFlags = m_bFlags[i] ? (dwFlags | kRows[i].dwFlag) : (dwFlags & ~kRows[i].dwFlag);
      dwWord = m_bFlags[i] ? (dwWord | kRows[i].dwWord) : (dwWord & ~kRows[i].dwWord);
    }
    dwWord = m_bFlags[kLocks] ? (dwWord | kLockWordCarried) : (dwWord & ~kLockWordCarried);
    return;
  }
  // Cancel: a password without any lock stored goes (also one set while the
  // dialog was open).
  if ((dwWord & 0x7Fu) == 0 && HasStoredPassword()) ClearPassword();
}
