// Pages per sheet (N-up) of the settings object, and the GUI-lock test its
// setter and the other locked document settings ask.
#include <cstring>

#include "framework/settings/driver_control.h"

namespace {

constexpr DWORD kDocPoster = 1u << 28;   // pdMain document flags
constexpr DWORD kNupBorder = 1u << 0;    // pdMain N-up flags
constexpr DWORD kNupRotated = 1u << 3;
constexpr DWORD kGuiLockGroupNup = 0x10;

// A GUI-lock group is locked when both its bit in the setup flag word and its
// bit in the lock word are set.
struct GuiLockGroup {
  DWORD dwMask;
  int nSetupBit;
  int nLockBit;
};
constexpr GuiLockGroup kGuiLockGroups[] = {
    {0x02, 7, 0},   // black and white
    {0x04, 19, 1},  // toner saving
    {0x08, 14, 2},  // duplex
    {0x10, 15, 3},  // N-up
    {0x20, 17, 4},  // profile association
    {0x40, 16, 5},  // Job tab
    {0x80, 18, 6},  // security
};

bool IsValidPagesPerSheet(INT nPages) {
  switch (nPages) {
    case 1: case 2: case 4: case 6: case 9: case 12: case 16: case 25:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool CDriverControl::IsSettingGUILocked(DWORD dwGroupMask) {
  if (!m_pSetup) {
    SetLastError("IsSettingGUILocked", DCERR_NOT_READY);
    return false;
  }
  if (m_bGuiLockUnlocked) return false;
  const DWORD dwSetupFlags = m_pSetup->sAdminFlags.dwFlags;
  const DWORD dwLockWord = m_pSetup->sAdminFlags3.dwFlags;
  int nAsked = 0, nLocked = 0;
  for (const GuiLockGroup& group : kGuiLockGroups) {
    if (!(dwGroupMask & group.dwMask)) continue;
    ++nAsked;
    if ((dwSetupFlags >> group.nSetupBit & 1u) && (dwLockWord >> group.nLockBit & 1u)) ++nLocked;
  }
  return nAsked > 0 && nLocked == nAsked;
}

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
