// Pages per sheet (N-up) of the settings object. The setter asks the GUI-lock
// test (settings_locks.cpp) first.
#include <cstring>

#include "framework/settings/devmode_agreement.h"
#include "framework/settings/driver_control.h"

namespace {

constexpr DWORD kDocPoster = 1u << 28;   // pdMain document flags
constexpr DWORD kNupBorder = 1u << 0;    // pdMain N-up flags
constexpr DWORD kNupRotated = 1u << 3;
constexpr DWORD kGuiLockGroupNup = 0x10;

bool IsValidPagesPerSheet(INT nPages) {
  switch (nPages) {
    case 1: case 2: case 4: case 6: case 9: case 12: case 16: case 25:
      return true;
    default:
      return false;
  }
}

}  // namespace

BOOL CDriverControl::SetNUP(INT nPages, BOOL bBorder, WORD wOrder) {
  if (!m_pMainBlock) {
    SetLastError("SetNUP", DCERR_NOT_READY);
    return FALSE;
  }
  if (IsSettingGUILocked(kGuiLockGroupNup)) {
    SetLastError("SetNUP", DCERR_GUI_LOCKED);
    return FALSE;
  }
  if (!IsValidPagesPerSheet(nPages)) return FALSE;
  m_pMainBlock->dwFlags &= ~kDocPoster;
  std::memset(&m_pMainBlock->Nup, 0, sizeof(m_pMainBlock->Nup));
  std::memset(m_pMainBlock->bReserved510, 0, sizeof(m_pMainBlock->bReserved510));
  m_pMainBlock->Nup.wPagesPerSheet = static_cast<WORD>(nPages);
  m_pMainBlock->Nup.dwFlags = (bBorder ? kNupBorder : 0) | (IsRotatedNupCount(nPages) ? kNupRotated : 0);
  m_pMainBlock->Nup.wOrder = wOrder;
  zv::settings::AgreeNupCollate(m_pDevMode, m_pMainBlock);
  RecalcJobBuffered();
  SetLastError("SetNUP", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetNUP(INT* pnPages, BOOL* pbBorder, WORD* pwOrder) {
  if (!m_pMainBlock) {
    SetLastError("GetNUP", DCERR_NOT_READY);
    return FALSE;
  }
  if (pnPages) *pnPages = m_pMainBlock->Nup.wPagesPerSheet;
  if (pbBorder) *pbBorder = (m_pMainBlock->Nup.dwFlags & kNupBorder) ? TRUE : FALSE;
  if (pwOrder) *pwOrder = m_pMainBlock->Nup.wOrder;
  SetLastError("GetNUP", DCERR_OK);
  return TRUE;
}
