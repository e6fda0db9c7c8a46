// Small operations of the administrator dialog's pages: the stored
// passwords, the lock options the device can have, the colour bits of the
// main block, the lock page's texts and layout, and the character tests of
// the login checks.
#include <cctype>
#include <cstring>
#include <string>

#include "framework/model_header.h"
#include "framework/module_record.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_text.h"
#include "framework/ui/password_dlg.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "uifeat/admin_dlg2.h"
#include "uifeat/admin_password_dlg.h"
#include "uifeat/tab_rules.h"

namespace {

// Both names are lookup keys of the printer data, and a read under a changed name would find
// nothing and report that no password is set.
constexpr char kAdminPasswordValue[] = "Password";
constexpr char kIdtPasswordValue[] = "IDTPassword";
constexpr INT kPasswordBox = 5136;

using zv::ui::DlgControlString;
// Each pair is a control ID followed by the ID of its text. 5136 in the first place is
// kPasswordBox, and 5134 is the box ConfirmIdTrackingUnlock clears.
constexpr DlgControlString kLockTexts[] = {
    {5129, 6428}, {5130, 8951}, {5131, 8952}, {5132, 8953}, {5133, 8954}, {5134, 8955},
    {5135, 8391}, {5136, 8956}, {5150, 5804}, {5152, 8960}, {6265, 8976},
};

// Adds dx to the present width, so a second call widens again: 100 with dx 15 becomes 115, then
// 130. SWP_NOMOVE makes the zero position ignored, and a control the page lacks is skipped.
void WidenBy(HWND hPage, INT nCtrlId, INT dx) {
  HWND h = GetDlgItem(hPage, nCtrlId);
  RECT rc{};
  if (!h || !GetWindowRect(h, &rc)) return;
  SetWindowPos(h, nullptr, 0, 0, rc.right - rc.left + dx, rc.bottom - rc.top, SWP_NOMOVE | SWP_NOZORDER);
}

}  // namespace

// Asks for the size first, then reads. A value that holds zero bytes alone counts as no password.
bool CAdminDlg2::HasAdminPassword() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  DWORD cb = 0;
  // cb starts at 0, so a query that leaves it alone ends as "no password".
  pd->GetPrinterRegData(kAdminPasswordValue, nullptr, &cb);
  if (cb == 0) return false;
  std::string value(cb, '\0');
  const bool bRead = pd->GetPrinterRegData(kAdminPasswordValue, value.data(), &cb);
  // The second call may change cb, so the count is held to the buffer's size.
  const bool bAny = bRead && HasNonZeroByte(value.data(), static_cast<int>(std::min<size_t>(cb, value.size())));
  // The answer is already in bAny, so the clear bytes can be wiped before the string gives its
  // memory back.
  WipeSecret(value.data(), value.size());
  return bAny;
}

bool CAdminDlg2::HasStoredPassword(LPCSTR pszValueName) {
  return tabrules::HasStoredPassword(GetPrinterData(), pszValueName);
}

// Zero and negative results of the dialog both count as "not set".
bool CAdminDlg2::RunSetAdminPasswordDialog() {
  CPsdSetDlg dlg;
  return dlg.DoModal(m_hDlg, static_cast<PDMAIN*>(m_pData), m_pCtrlCollection) > 0;
}

bool CAdminDlg2::IsSecurityModuleInstalled() { return IsSecurityModuleRegistered(GetPrinterData()); }

// Walks FeatureSet1, FeatureSet2 and so on up to the first name without an entry, so entries after
// a gap are not seen. The first four letters decide, in either case: "vqsp1.dll" matches, "VQS"
// does not.
bool CAdminDlg2::IsSecurityModuleRegistered(CApiPrinterData* pd) {
  if (!pd || !pd->GetModuleMgr()) return false;
  // Every record is read, also after a match.
  bool bFound = false;
  for (int i = 1;; ++i) {
    const std::string name = "FeatureSet" + std::to_string(i);
    ModuleRecord record{};
    if (!pd->GetModuleRegistryEntry(name.c_str(), &record)) return bFound;
    // One byte more than the field, zeroed, ends the text even when the name fills its field.
    char szFile[sizeof(record.szModuleFile) + 1] = {};
    std::memcpy(szFile, record.szModuleFile, sizeof(record.szModuleFile));
    bool bSame = std::strlen(szFile) >= 4;
    for (int k = 0; k < 4 && bSame; ++k)
      bSame = std::toupper(static_cast<unsigned char>(szFile[k])) == "VQSP"[k];
    bFound = bFound || bSame;
  }
}

bool CAdminDlg2::IsLock5134Available() { return IsJobLockAvailable(m_pModelHeader); }

// Disk storage is enough alone. Memory storage counts only on a model that also has
// kJobTabLockWithMemory.
bool CAdminDlg2::IsJobLockAvailable(const ModelDataRecord* pHeader) {
  using namespace model_header;
  const ModelHeader h(pHeader);
  return h.Has(kDiskStorage) || (h.Has(kJobTabLockWithMemory) && h.Has(kMemoryStorage));
}

bool CAdminDlg2::IsColorLockAvailable() {
  // The dialog's main block, else the printer data's.
  CApiPrinterData* pd = GetPrinterData();
  const PDMAIN* pMain = static_cast<const PDMAIN*>(m_pData);
  if (!pMain && pd) pMain = reinterpret_cast<const PDMAIN*>(pd->GetMainPrivateData());
  return IsLeanPrintLockAvailable(m_pPrinterSetup, pMain, m_pModelHeader);
}

bool CAdminDlg2::IsLeanPrintLockAvailable(const PRINTER_SETUP* pSetup, const PDMAIN* pMain,
                                          const ModelDataRecord* pHeader) {
  if (!pSetup || !pMain || !pHeader) return false;
  using namespace model_header;
  const ModelHeader h(pHeader);
  // A model with several levels is decided by its bPdlId alone: 3, 7 or 11 passes here and the
  // next test then returns true, so the colour mode is not looked at.
  if (h.Has(kSeveralLeanPrintLevels)) {
    const BYTE bPdl = pSetup->bPdlId;
    if (bPdl != 3 && bPdl != 7 && bPdl != 11) return false;
  }
  if (!h.Has(kColorDevice) || h.Has(kSeveralLeanPrintLevels) || h.Has(kLeanPrintEveryColourMode)) return true;
  // Class 4 is refused before the mode is read, whatever the main block says.
  if (h.SecurityColorClass() == 4) return false;
  // The low three bits hold the mode: 0x0A gives 2, which passes. Mode 3 passes only with bit 6
  // (0x40) set in wFlags.
  const WORD wMode = pMain->Color.wColorMode & 7u;
  return wMode == 2 || (wMode == 3 && (pMain->Color.wFlags & (1u << 6)));
}

bool CAdminDlg2::HasNoIdTrackingLocks() const {
  return !m_bLockBlackNWhite && !m_bLockLeanPrint && !m_bLockDuplex && !m_bLockNUP && !m_bLockAssociateProfile &&
         !m_bLockJobTab && !m_bLockSecurity && !m_bLock23;
}

// Asks only when no lock is left and a password is stored. False means the password is still there
// and its box was checked again.
bool CAdminDlg2::ConfirmIdTrackingUnlock() {
  if (!HasNoIdTrackingLocks() || !HasStoredPassword(kIdtPasswordValue)) return true;
  HWND hPage = m_hPage1;
  CIDTrkPsdConfDlg dlg;
  dlg.DoModal(hPage, static_cast<PDMAIN*>(m_pData), m_pCtrlCollection);
  // The dialog's result is not used; the store is read again to see whether the password is gone.
  if (HasStoredPassword(kIdtPasswordValue)) {
    CheckDlgButton(hPage, kPasswordBox, BST_CHECKED);
    return false;
  }
  CheckDlgButton(hPage, kPasswordBox, BST_UNCHECKED);
  if (m_bLockJobTab) {
    m_bLockJobTab = 0;
    CheckDlgButton(hPage, 5134, BST_UNCHECKED);
    EnableWindow(GetDlgItem(hPage, kPasswordBox), FALSE);
  }
  return true;
}

// Rewrites bits of wFlags by the model's colour class and the mode. Modes that no branch names
// leave the flags as they were.
void CAdminDlg2::AdjustColorBitsForMode(PDMAIN* pMain) {
  if (!pMain) return;
  const DWORD dwClass = ModelHeader(m_pModelHeader).SecurityColorClass();
  const WORD wMode = pMain->Color.wColorMode & 7u;
  WORD& w = pMain->Color.wFlags;
  const auto clear = [&w](std::initializer_list<unsigned> bits) {
    for (unsigned b : bits) w = static_cast<WORD>(w & ~(1u << b));
  };
  const auto set = [&w](unsigned b, bool on) { w = static_cast<WORD>(on ? (w | (1u << b)) : (w & ~(1u << b))); };
  // Example: class 2, mode 2 and flags 0x38 lose bits 3, 4 and 5 and gain bit 6, which gives 0x40.
  // In modes 0 and 4 bit 4 follows the model.
  if (dwClass == 2 || dwClass == 4 || dwClass == 6) {
    if (wMode == 0 || wMode == 4) {
      clear({3, 5, 6});
      set(4, ModelHeader(m_pModelHeader).Has(model_header::kColourDetailBit4));
    } else if (wMode == 2) {
      clear({3, 4, 5});
      set(6, true);
    }
  } else if (dwClass == 5) {
    // In class 5 bit 4 is set without asking the model.
    if (wMode == 0 || wMode == 4) {
      clear({3, 5, 6});
      set(4, true);
    } else if (wMode == 2) {
      clear({3, 5});
      set(4, true);
      set(6, true);
    }
  } else if (wMode == 0 || wMode == 1 || wMode == 4) {
    clear({6, 7});
  } else if (wMode == 2) {
    clear({7});
    set(6, true);
  }
}

void CAdminDlg2::SetIdTrackingPageTexts() {
  if (m_hPage1) LoadDlgStrings(m_hPage1, kLockTexts, static_cast<INT>(std::size(kLockTexts)), nullptr, 0);
}

// Applies when the language ID's low byte is 17: 0x0411 qualifies, 0x0409 gives 9 and does not.
// Each call widens anew, so it belongs once after the page is created.
void CAdminDlg2::AdjustIdTrackingPageLayout() {
  if ((m_nLangID & 0xFFu) != 17 || !m_hPage1) return;
  for (INT id : {1986, 5129, 5130, 5132, 5133, 5134, 5135}) WidenBy(m_hPage1, id, 15);
  WidenBy(m_hPage1, 5131, 20);
}

// Sorts by lead byte: C3 A9 is a two-byte character and passes, E2 82 AC starts a three-byte one
// and is refused. The flag is set there and not cleared here, so the caller resets it.
bool CAdminDlg2::IsUtf8UpToTwoBytes(const char* pszText, BYTE* pbWideCharSeen) {
  if (!pszText) return true;
  const auto* p = reinterpret_cast<const unsigned char*>(pszText);
  size_t i = 0;
  while (p[i]) {
    const unsigned char c = p[i];
    size_t n = 0;
    if (c < 0x80) n = 1;
    else if (c >= 0xC0 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3;
    else if (c >= 0xF0 && c <= 0xF7) n = 4;
    else if (c >= 0xF8 && c <= 0xFB) n = 5;
    else if (c >= 0xFC && c <= 0xFD) n = 6;
    else break;
    if (n >= 3) {
      if (pbWideCharSeen) *pbWideCharSeen = 1;
      return false;
    }
    // Never past the terminating zero.
    for (size_t k = 0; k < n && p[i]; ++k) ++i;
  }
  return true;
}

bool CAdminDlg2::IsJapaneseOrAsciiText(const char* pszText) {
  return IsJapaneseOrAsciiText(pszText, ModelHeader(m_pModelHeader).LoginIdMaxLength(), &m_bJapaneseSeen);
}

// Empty text and a limit of 0 are refused. The flag is written after the last character has
// passed, so a refused text leaves it unchanged.
bool CAdminDlg2::IsJapaneseOrAsciiText(const char* pszText, WORD wCjkMax, BYTE* pbJapaneseSeen) {
  if (!pszText || !*pszText || wCjkMax == 0) return false;
  // UTF-16 needs no more units than UTF-8 has bytes, so the byte count plus one for the zero is
  // enough.
  std::u16string wide(std::strlen(pszText) + 1, u'\0');
  if (!zv::ui::WidenText(wide.data(), wide.size(), pszText, CP_UTF8, true)) return false;
  for (const char16_t c : wide) {
    if (!c) break;
    // Surrogates lie in none of these ranges, so characters beyond U+FFFF are refused. U+3100 to
    // U+31EF is cut out, while U+31F0 passes again.
    const bool bOk = c <= 0x7E || (c >= 0x3000 && c <= 0x33FF && !(c >= 0x3100 && c < 0x31F0)) ||
                     (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF);
    if (!bOk) return false;
  }
  if (pbJapaneseSeen) *pbJapaneseSeen = 1;
  return true;
}
