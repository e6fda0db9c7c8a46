// The administrator password and the GUI-lock password of the settings object
// (feature ids 3105 and 3114), the administrator-lock test, and the temporary
// unlocking of both locks (3131, 3132).
//
// Stored values (printer data, through the pending store, so a password set
// but not yet saved already counts):
//   "Password"     the administrator password in stored form, its field width
//                  the text's length + 1. A value that is not in stored form
//                  is a clear-text password of an earlier version, read up to
//                  its first zero byte. An empty value or none: no password.
//   "IDTPassword"  the GUI-lock password, a 32-byte stored-form field. Any
//                  other value (empty, another size, not stored form) holds no
//                  password.
// The setup record keeps a second copy of the GUI-lock password (stored form,
// width 32) and, in flags word 2, the mark that one was ever set.
//
// No password, stored or given, goes to debug output or into the last-error
// record.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/password_cipher.h"
#include "framework/printer_setup.h"
#include "framework/settings/driver_control.h"
#include "settings_cached_value.h"

namespace {

constexpr char kAdminPasswordValue[] = "Password";
constexpr char kGuiLockPasswordValue[] = "IDTPassword";
constexpr int kGuiLockPasswordWidth = 32;  // at most 31 characters
// Setup flags word 2: a GUI-lock password was set on this printer; the mark
// stays when the password is removed.
constexpr DWORD kGuiLockPasswordSetMark = 1u << 22;

void Wipe(void* p, size_t n) { WipeSecret(p, n); }

// A text that is cleared before its memory is released.
struct SecretText {
  std::string text;
  ~SecretText() { Wipe(text.data(), text.size()); }
};

using zv::settings::CachedValue;

// The administrator password as stored; empty when none is set.
void ReadAdminPassword(CDriverControl& dc, SecretText* pOut) {
  CachedValue value(dc, kAdminPasswordValue);
  if (!value.pData || value.cbData == 0 || value.cbData > INT_MAX) return;
  pOut->text = ReadStoredPassword(value.pData, static_cast<int>(value.cbData));
}

// The GUI-lock password as stored; empty when none is set. *pdwType gets the
// stored value's type (REG_SZ when there is no value).
void ReadGuiLockPassword(CDriverControl& dc, SecretText* pOut, DWORD* pdwType) {
  CachedValue value(dc, kGuiLockPasswordValue);
  *pdwType = value.pData ? value.dwType : static_cast<DWORD>(REG_SZ);
  if (!value.pData || value.cbData != static_cast<DWORD>(kGuiLockPasswordWidth)) return;
  if (!IsStoredForm(value.pData, kGuiLockPasswordWidth)) return;
  pOut->text = ReadStoredPassword(value.pData, kGuiLockPasswordWidth);
}

bool Equals(const std::string& stored, const void* pGiven) {
  return stored == static_cast<const char*>(pGiven);
}

}  // namespace

bool CDriverControl::IsAdminSettingsLocked() {
  if (!m_hPrinter) {
    SetLastError("IsAdminSettingsLocked", DCERR_NOT_READY);
    return false;
  }
  SecretText stored;
  ReadAdminPassword(*this, &stored);
  return !stored.text.empty() && !m_bAdminUnlocked;
}

BOOL CDriverControl::SetAdminPassword(void* pRecord) {
  if (!m_hPrinter) {
    SetLastError("SetAdminPassword", DCERR_NOT_READY);
    return FALSE;
  }
  if (UseUserRegistry()) {
    SetLastError("SetAdminPassword", DCERR_USER_ONLY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("SetAdminPassword", DCERR_ARGUMENT);
    return FALSE;
  }
  SecretText stored;
  ReadAdminPassword(*this, &stored);
  if (!stored.text.empty()) {
    // Giving the current password removes it; any other text changes nothing.
    if (!Equals(stored.text, pRecord)) {
      SetLastError("SetAdminPassword", DCERR_OK);
      return FALSE;
    }
    const BYTE empty = 0;
    QueueRegData(m_hPrinter, kAdminPasswordValue, REG_SZ, &empty, 1);
    SetLastError("SetAdminPassword", DCERR_OK);
    return TRUE;
  }

  const char* pszText = static_cast<const char*>(pRecord);
  const size_t cchText = std::strlen(pszText);
  if (cchText == 0) {  // no password before, none after
    SetLastError("SetAdminPassword", DCERR_OK);
    return TRUE;
  }
  if (cchText >= static_cast<size_t>(INT_MAX)) {
    SetLastError("SetAdminPassword", DCERR_BAD_TEXT);
    return FALSE;
  }
  const int cbField = static_cast<int>(cchText) + 1;
  BYTE* pField = static_cast<BYTE*>(std::malloc(static_cast<size_t>(cbField)));
  if (!pField) {
    SetLastError("SetAdminPassword", DCERR_MEMORY);
    return FALSE;
  }
  Rc4State state;
  const bool bEnciphered = EncryptStoredPassword(&state, pField, pszText, cbField) == cbField;
  if (bEnciphered) QueueRegData(m_hPrinter, kAdminPasswordValue, REG_SZ, pField, static_cast<DWORD>(cbField));
  std::free(pField);
  SetLastError("SetAdminPassword", bEnciphered ? DCERR_OK : DCERR_INCOMPLETE);
  return bEnciphered ? TRUE : FALSE;
}

BOOL CDriverControl::CheckAdminPassword(void* pRecord) {
  if (!m_hPrinter) {
    SetLastError("CheckAdminPassword", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("CheckAdminPassword", DCERR_ARGUMENT);
    return FALSE;
  }
  // No password stored matches the empty text only.
  SecretText stored;
  ReadAdminPassword(*this, &stored);
  SetLastError("CheckAdminPassword", DCERR_OK);
  return Equals(stored.text, pRecord) ? TRUE : FALSE;
}

BOOL CDriverControl::SetGuiLockPassword(void* pRecord) {
  if (!m_hPrinter) {
    SetLastError("SetGuiLockPassword", DCERR_NOT_READY);
    return FALSE;
  }
  if (UseUserRegistry()) {
    SetLastError("SetGuiLockPassword", DCERR_USER_ONLY);
    return FALSE;
  }
  if (IsAdminSettingsLocked()) {
    SetLastError("SetGuiLockPassword", DCERR_ADMIN_LOCKED);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("SetGuiLockPassword", DCERR_ARGUMENT);
    return FALSE;
  }
  // The password lives in the printer data and in the setup record: without
  // the record, setting or removing it would change only half of it.
  if (!m_pSetup) {
    SetLastError("SetGuiLockPassword", DCERR_NOT_READY);
    return FALSE;
  }

  SecretText stored;
  DWORD dwStoredType = REG_SZ;
  ReadGuiLockPassword(*this, &stored, &dwStoredType);
  if (!stored.text.empty()) {
    // Giving the current password removes it; any other text changes nothing.
    if (!Equals(stored.text, pRecord)) {
      SetLastError("SetGuiLockPassword", DCERR_OK);
      return FALSE;
    }
    const BYTE empty = 0;
    QueueRegData(m_hPrinter, kGuiLockPasswordValue, dwStoredType, &empty, 1);
    std::memset(m_pSetup->abGuiLockPassword, 0, sizeof(m_pSetup->abGuiLockPassword));
    SetLastError("SetGuiLockPassword", DCERR_OK);
    return TRUE;
  }

  // A longer text is refused rather than cut: a cut password would lock the
  // settings with a text the administrator never typed.
  const char* pszText = static_cast<const char*>(pRecord);
  if (strnlen(pszText, kGuiLockPasswordWidth) >= static_cast<size_t>(kGuiLockPasswordWidth)) {
    SetLastError("SetGuiLockPassword", DCERR_BAD_TEXT);
    return FALSE;
  }
  BYTE field[kGuiLockPasswordWidth];
  Rc4State state;
  if (EncryptStoredPassword(&state, field, pszText, kGuiLockPasswordWidth) != kGuiLockPasswordWidth ||
      !WriteStoredPassword(m_pSetup->abGuiLockPassword, kSetupGuiLockPasswordWidth, pszText)) {
    Wipe(field, sizeof(field));
    SetLastError("SetGuiLockPassword", DCERR_INCOMPLETE);
    return FALSE;
  }
  QueueRegData(m_hPrinter, kGuiLockPasswordValue, REG_SZ, field, sizeof(field));
  Wipe(field, sizeof(field));
  m_pSetup->sAdminFlags.dwFlags |= kGuiLockPasswordSetMark;
  SetLastError("SetGuiLockPassword", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::CheckGuiLockPassword(void* pRecord) {
  if (!m_hPrinter) {
    SetLastError("CheckGuiLockPassword", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("CheckGuiLockPassword", DCERR_ARGUMENT);
    return FALSE;
  }
  // No password stored matches the empty text only.
  SecretText stored;
  DWORD dwType = 0;
  ReadGuiLockPassword(*this, &stored, &dwType);
  SetLastError("CheckGuiLockPassword", DCERR_OK);
  return Equals(stored.text, pRecord) ? TRUE : FALSE;
}

BOOL CDriverControl::TempUnlockAdminSettings(void* pRecord) {
  if (!m_hPrinter || !pRecord) {
    SetLastError("TempUnlockAdminSettings", DCERR_NOT_READY);
    return FALSE;
  }
  SecretText stored;
  ReadAdminPassword(*this, &stored);
  if (stored.text.empty()) {  // nothing is locked
    SetLastError("TempUnlockAdminSettings", DCERR_OK);
    return TRUE;
  }
  // Once unlocked, the object stays unlocked: a wrong text later changes nothing.
  if (Equals(stored.text, pRecord)) m_bAdminUnlocked = true;
  SetLastError("TempUnlockAdminSettings", DCERR_OK);
  return m_bAdminUnlocked ? TRUE : FALSE;
}

BOOL CDriverControl::TempUnlockGUILock(void* pRecord) {
  if (!pRecord) {
    SetLastError("TempUnlockGUILock", DCERR_NOT_READY);
    return FALSE;
  }
  // Without a GUI-lock password anything unlocks; with one, each call decides
  // afresh, so a wrong text locks again.
  char empty[1] = {0};
  m_bGuiLockUnlocked = CheckGuiLockPassword(empty) != FALSE;
  if (!m_bGuiLockUnlocked) m_bGuiLockUnlocked = CheckGuiLockPassword(pRecord) != FALSE;
  SetLastError("TempUnlockGUILock", DCERR_OK);
  return m_bGuiLockUnlocked ? TRUE : FALSE;
}
