// The administrator dialog's lock settings page: the eight locks of the
// printing preferences, the ID-tracking password that guards them, and what
// the page writes when it goes with the dialog.
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/password_cipher.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/password_dlg.h"
#include "platform/registry.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "uifeat/admin_dlg2.h"
#include "uifeat/tab_rules.h"

namespace {

constexpr char kIdtPasswordValue[] = "IDTPassword";
constexpr char kIdtPasswordCopyValue[] = "IDTPasswordCopy";
constexpr INT kPasswordBox = 5136;
constexpr INT kJobTabBox = 5134;
constexpr UINT kPageTitle = 8950;
constexpr DWORD kSetupOptionColourLock = 1u << 10;  // +8, with the model's colour-lock option

// One lock: its member, check box, setup flag bit (+16) and lock-word bit (+1920).
struct LockRow {
  BYTE CAdminDlg2::*member;
  INT nBox;
  unsigned flagBit;
  unsigned wordBit;
};
constexpr LockRow kLocks[] = {
    {&CAdminDlg2::m_bLockBlackNWhite, 5129, 7, 0},  {&CAdminDlg2::m_bLockLeanPrint, 5130, 19, 1},
    {&CAdminDlg2::m_bLockDuplex, 5131, 14, 2},      {&CAdminDlg2::m_bLockNUP, 5132, 15, 3},
    {&CAdminDlg2::m_bLockAssociateProfile, 5133, 17, 4}, {&CAdminDlg2::m_bLockJobTab, 5134, 16, 5},
    {&CAdminDlg2::m_bLockSecurity, 5135, 18, 6},    {&CAdminDlg2::m_bLock23, 6265, 23, 8},
};
constexpr DWORD kLockWordBits = 0x17Fu;  // bits 0 to 6 and 8
constexpr DWORD kLockWordJobTab = 1u << 5;

bool Bit(DWORD w, unsigned bit) { return (w & (1u << bit)) != 0; }

void Check(HWND hPage, INT nId, bool on) { CheckDlgButton(hPage, nId, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND hPage, INT nId, bool on) {
  if (HWND h = GetDlgItem(hPage, nId)) EnableWindow(h, on ? TRUE : FALSE);
}

INT TopOf(const RECT* tops, INT nId) { return tops[nId - 5130].top; }

// 32 zero bytes as "IDTPassword" (no password) and the record's field zeroed.
void RemoveIdtPassword(CApiPrinterData* pd, PRINTER_SETUP* s) {
  const BYTE zero[kSetupGuiLockPasswordWidth] = {};
  if (pd) pd->SetPrinterRegData(kIdtPasswordValue, REG_SZ, zero, sizeof(zero));
  if (s) std::memset(s->abGuiLockPassword, 0, sizeof(s->abGuiLockPassword));
}

}  // namespace

void CAdminDlg2::OnLockPageInit(HWND hPage) {
  m_hDlg = hPage;
  m_hPage1 = hPage;
  m_bLockPageMade = true;
  SetIdTrackingPageTexts();
  PRINTER_SETUP* s = m_pPrinterSetup;
  CApiPrinterData* pd = GetPrinterData();
  if (pd) m_pModelHeader = pd->GetModelHeader();
  using namespace model_header;
  const ModelHeader header(m_pModelHeader);
  const DWORD f = s ? s->sAdminFlags.dwFlags : 0;
  for (const LockRow& r : kLocks) this->*r.member = Bit(f, r.flagBit) ? 1 : 0;

  // Locks the device cannot have go, in the record as well.
  const auto drop = [&](BYTE CAdminDlg2::*member, bool bAvailable) {
    if (bAvailable) return;
    for (const LockRow& r : kLocks) {
      if (r.member != member) continue;
      this->*member = 0;
      if (s) s->sAdminFlags.dwFlags &= ~(1u << r.flagBit);
      Check(hPage, r.nBox, false);
    }
  };
  drop(&CAdminDlg2::m_bLockBlackNWhite, header.Has(kColorDevice));
  drop(&CAdminDlg2::m_bLockLeanPrint, IsColorLockAvailable());
  drop(&CAdminDlg2::m_bLockDuplex, header.Has(kDuplexUnit));
  drop(&CAdminDlg2::m_bLockJobTab, IsLock5134Available());

  // The ID-tracking password goes with the last lock.
  if (HasStoredPassword(kIdtPasswordValue) && !HasNoIdTrackingLocks()) {
    Check(hPage, kPasswordBox, true);
  } else {
    RemoveIdtPassword(pd, s);
    if (m_bLockJobTab) {
      m_bLockJobTab = 0;
      if (s) s->sAdminFlags.dwFlags &= ~kAdminFlagSecurityEditLock;
      Check(hPage, kJobTabBox, false);
    }
  }
  WCHAR wszTitle[kResStringChars] = {};
  if (LoadDialogString(kPageTitle, wszTitle, kResStringChars)) SetWindowTextW(hPage, wszTitle);
  AdjustIdTrackingPageLayout();

  // The locks not shown are hidden and the rows below them move up.
  RECT tops[6] = {};
  for (INT id = 5130; id <= 5135; ++id) {
    if (HWND h = GetDlgItem(hPage, id)) GetWindowRect(h, &tops[id - 5130]);
  }
  const bool bShowBw = header.Has(kColorDevice) && !(header.Has(kColourLockOption) && s && (s->dwOptionFlags & kSetupOptionColourLock));
  const bool bShowSecurity = IsSecurityModuleInstalled() && s && (s->bPdlId == 0 || s->bPdlId == 13);
  const bool bShowLean = IsColorLockAvailable();
  const bool bShowDuplex = header.Has(kDuplexUnit);
  const bool bShowJobTab = IsLock5134Available();
  const INT tail[] = {6265, 5153, 5152, kPasswordBox};
  // The frame around the locks shrinks with them.
  const auto hideAndMove = [&](INT nHidden, INT nFirstMoved, INT dy) {
    HideDlgItem(hPage, nHidden);
    DisableDlgItem(hPage, nHidden);
    for (INT id = nFirstMoved; id <= 5135; ++id) MoveDlgItemBy(hPage, id, 0, dy);
    for (INT id : tail) MoveDlgItemBy(hPage, id, 0, dy);
    ResizeDlgItemBy(hPage, 1986, 0, dy);
  };
  const INT row = TopOf(tops, 5130) - TopOf(tops, 5131);
  if (!bShowBw) hideAndMove(5129, 5130, row);
  if (!bShowSecurity) {
    HideDlgItem(hPage, 5135);
    DisableDlgItem(hPage, 5135);
    for (INT id : tail) MoveDlgItemBy(hPage, id, 0, row);
    ResizeDlgItemBy(hPage, 1986, 0, row);
  }
  if (!bShowLean) hideAndMove(5130, 5131, row);
  if (!bShowDuplex) hideAndMove(5131, 5132, TopOf(tops, 5131) - TopOf(tops, 5132));
  if (!bShowJobTab) hideAndMove(5134, 5135, TopOf(tops, 5134) - TopOf(tops, 5135));

  for (const LockRow& r : kLocks) Check(hPage, r.nBox, this->*r.member != 0);
  if (HasNoIdTrackingLocks()) Enable(hPage, kPasswordBox, false);
  ReLayOutControls(hPage, 312);
}

void CAdminDlg2::OnLockPageCommand(HWND hPage, INT nCtrlId) {
  if (nCtrlId == kPasswordBox) {
    if (HasStoredPassword(kIdtPasswordValue)) {
      CIDTrkPsdConfDlg dlg;
      dlg.DoModal(hPage, static_cast<PDMAIN*>(m_pData), m_pCtrlCollection);
    } else {
      CIDTrkPsdSetDlg dlg;
      dlg.DoModal(hPage, static_cast<PDMAIN*>(m_pData), m_pCtrlCollection);
    }
    if (HasStoredPassword(kIdtPasswordValue)) {
      Check(hPage, kPasswordBox, true);
    } else {
      Check(hPage, kPasswordBox, false);
      if (m_bLockJobTab) {
        m_bLockJobTab = 0;
        Check(hPage, kJobTabBox, false);
        if (HasNoIdTrackingLocks()) Enable(hPage, kPasswordBox, false);
      }
    }
    return;
  }
  const LockRow* pRow = nullptr;
  for (const LockRow& r : kLocks)
    if (r.nBox == nCtrlId) pRow = &r;
  if (!pRow) return;
  BYTE& member = this->*pRow->member;
  const bool bTurningOn = member == 0;
  member = bTurningOn ? 1 : 0;
  if (bTurningOn) {
    // The locks that exclude each other.
    const auto clear = [&](BYTE CAdminDlg2::*other, INT nBox) {
      this->*other = 0;
      Check(hPage, nBox, false);
    };
    if (nCtrlId == 5130 || nCtrlId == 6265) clear(&CAdminDlg2::m_bLockSecurity, 5135);
    if (nCtrlId == 5135) {
      clear(&CAdminDlg2::m_bLockLeanPrint, 5130);
      clear(&CAdminDlg2::m_bLock23, 6265);
    }
  }
  if (!ConfirmIdTrackingUnlock()) {
    member = bTurningOn ? 0 : 1;
    Check(hPage, nCtrlId, member != 0);
  }
  if (nCtrlId == kJobTabBox) {
    if (member) {
      Enable(hPage, kPasswordBox, true);
      Check(hPage, kPasswordBox, true);
      // The Job-tab lock needs its password now.
      if (!HasStoredPassword(kIdtPasswordValue)) OnLockPageCommand(hPage, kPasswordBox);
    } else if (HasNoIdTrackingLocks()) {
      Check(hPage, kPasswordBox, false);
      Enable(hPage, kPasswordBox, false);
    }
    return;
  }
  if (member)
    Enable(hPage, kPasswordBox, true);
  else if (HasNoIdTrackingLocks())
    Enable(hPage, kPasswordBox, false);
}

void CAdminDlg2::OnLockPageDestroy(HWND /*hPage*/) {
  PRINTER_SETUP* s = m_pPrinterSetup;
  CApiPrinterData* pd = GetPrinterData();
  if (!s || !pd) return;
  DWORD& word = s->sAdminFlags3.dwFlags;
  if (m_bOK == 1) {
    for (const LockRow& r : kLocks) {
      const bool on = this->*r.member != 0;
      s->sAdminFlags.dwFlags = on ? (s->sAdminFlags.dwFlags | (1u << r.flagBit)) : (s->sAdminFlags.dwFlags & ~(1u << r.flagBit));
      word = on ? (word | (1u << r.wordBit)) : (word & ~(1u << r.wordBit));
    }
    if ((word & kLockWordJobTab) || HasStoredPassword(kIdtPasswordValue)) return;
    pd->DeletePrinterRegData(kIdtPasswordCopyValue);
    return;
  }
  // Cancel: the password is brought back in line with the locks in force.
  const bool bStored = HasStoredPassword(kIdtPasswordValue);
  if (!(word & kLockWordBits) && bStored) {
    RemoveIdtPassword(pd, s);
  } else if (!(word & kLockWordJobTab) && bStored) {
    pd->DeletePrinterRegData(kIdtPasswordValue);
  }
  if ((word & kLockWordJobTab) && !HasStoredPassword(kIdtPasswordValue)) {
    std::string copy = tabrules::ReadStoredPasswordValue(pd, kIdtPasswordCopyValue, kSetupGuiLockPasswordWidth);
    if (!copy.empty()) {
      BYTE stored[kSetupGuiLockPasswordWidth] = {};
      const bool bMade = WriteStoredPassword(stored, sizeof(stored), copy.c_str());
      if (!bMade || !pd->SetPrinterRegData(kIdtPasswordValue, REG_SZ, stored, sizeof(stored)))
        DebugPrint("IDTPasswordCopy to IDTPassword FAILED!\n");
      WipeSecret(stored, sizeof(stored));
    }
    WipeSecret(copy.data(), copy.size());
  }
}
