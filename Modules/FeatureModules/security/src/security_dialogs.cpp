// The security module's unlock prompt (security_dialogs.h).
#include "security/security_dialogs.h"

#include <cstring>

#include "framework/password_cipher.h"
#include "framework/ui/password_dlg.h"

namespace secdlg {
namespace {
CIDTrkPsdConfDlg::Script g_pfnScript = nullptr;
}

CIDTrkPsdConfDlg::CIDTrkPsdConfDlg() = default;

CIDTrkPsdConfDlg::~CIDTrkPsdConfDlg() { WipeSecret(m_szTyped, sizeof(m_szTyped)); }

void CIDTrkPsdConfDlg::SetScript(Script pfn) { g_pfnScript = pfn; }

static_assert(CIDTrkPsdConfDlg::kChars == IdtPasswordEntry::kChars);

INT CIDTrkPsdConfDlg::Run(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pHost) {
  WipeSecret(m_szTyped, sizeof(m_szTyped));
  INT nResult = 0;
  if (g_pfnScript) {
    nResult = g_pfnScript(m_szTyped, kChars);
  } else {
    // The framework's prompt hands the typed text over in memory; the
    // entry wipes its copy when it goes. The page only unlocks: on any page
    // id the prompt runs in page mode, where it never removes the stored
    // password.
    IdtPasswordEntry entry;
    nResult = ::CIDTrkPsdConfDlg::RunPageMode(hParent, pMain, pHost, &entry) == 1 ? 1 : 0;
    if (nResult == 1) {
      const size_t n = strnlen(entry.szTyped, IdtPasswordEntry::kChars - 1);
      std::memcpy(m_szTyped, entry.szTyped, n);
      m_szTyped[n] = 0;
    }
  }
  m_szTyped[kChars - 1] = 0;
  if (nResult != 1) {
    WipeSecret(m_szTyped, sizeof(m_szTyped));
    return 0;
  }
  return 1;
}
}  // namespace secdlg

