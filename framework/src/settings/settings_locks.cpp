// GUI-lock groups of the settings object: the lock test that the locked
// document settings ask, and the accessors of the lock bits (feature ids 3107
// and 3121 to 3127).
//
// A group is locked when both of its bits are set: one in flags word 2 of the
// setup record (+16) and one in its lock word (+1920). Every setter sets or
// clears the two together. The changes stay in the object's setup record
// until the settings are saved.
#include "framework/printer_setup.h"
#include "framework/settings/driver_control.h"

namespace {

struct GuiLockGroup {
  DWORD dwMask;      // the group's bit in a mask (3107 and the lock test)
  DWORD dwSetupBit;  // in flags word 2
  DWORD dwLockBit;   // in the lock word
};
constexpr GuiLockGroup kGuiLockGroups[] = {
    {0x02, 1u << 7, 1u << 0},   // black and white (colour mode)
    {0x04, 1u << 19, 1u << 1},  // toner saving (print quality)
    {0x08, kAdminFlagDuplexLock, kLockWordDuplexLock},  // duplex
    {0x10, kAdminFlagNupLock, kLockWordNupLock},  // N-up
    {0x20, 1u << 17, 1u << 4},  // profile association
    {0x40, 1u << 16, 1u << 5},  // Job tab
    {0x80, kAdminFlagSecurityLock, kLockWordSecurityLock},  // security
};

const GuiLockGroup& GroupOf(DWORD dwMask) {
  for (const GuiLockGroup& group : kGuiLockGroups)
    if (group.dwMask == dwMask) return group;
  return kGuiLockGroups[0];  // not reached: callers pass a mask of the table
}

bool IsGroupLocked(const PRINTER_SETUP& setup, const GuiLockGroup& group) {
  return (setup.sAdminFlags.dwFlags & group.dwSetupBit) && (setup.sAdminFlags3.dwFlags & group.dwLockBit);
}

void SetGroupLocked(PRINTER_SETUP& setup, const GuiLockGroup& group, bool bLocked) {
  if (bLocked) {
    setup.sAdminFlags.dwFlags |= group.dwSetupBit;
    setup.sAdminFlags3.dwFlags |= group.dwLockBit;
  } else {
    setup.sAdminFlags.dwFlags &= ~group.dwSetupBit;
    setup.sAdminFlags3.dwFlags &= ~group.dwLockBit;
  }
}

// The refusals every lock setter shares, in their order: no setup record (5),
// a caller who may not change the printer's shared settings (17), locked
// administrator settings (101). Records the refusal under the setter's name.
bool MayChangeLocks(CDriverControl& dc, LPCSTR pszCall) {
  if (!dc.GetSetup()) {
    dc.SetLastError(pszCall, DCERR_NOT_READY);
    return false;
  }
  if (dc.UseUserRegistry()) {
    dc.SetLastError(pszCall, DCERR_USER_ONLY);
    return false;
  }
  if (dc.IsAdminSettingsLocked()) {
    dc.SetLastError(pszCall, DCERR_ADMIN_LOCKED);
    return false;
  }
  return true;
}

BOOL SetOneGroup(CDriverControl& dc, LPCSTR pszCall, DWORD dwMask, BOOL bLocked) {
  if (!MayChangeLocks(dc, pszCall)) return FALSE;
  SetGroupLocked(*dc.GetSetup(), GroupOf(dwMask), bLocked != FALSE);
  dc.SetLastError(pszCall, DCERR_OK);
  return TRUE;
}

BOOL GetOneGroup(CDriverControl& dc, LPCSTR pszCall, DWORD dwMask, BOOL* pbLocked) {
  if (!dc.GetSetup()) {
    dc.SetLastError(pszCall, DCERR_NOT_READY);
    return FALSE;
  }
  if (!pbLocked) {
    dc.SetLastError(pszCall, DCERR_ARGUMENT);
    return FALSE;
  }
  *pbLocked = IsGroupLocked(*dc.GetSetup(), GroupOf(dwMask)) ? TRUE : FALSE;
  dc.SetLastError(pszCall, DCERR_OK);
  return TRUE;
}

}  // namespace

bool CDriverControl::IsSettingGUILocked(DWORD dwGroupMask) {
  if (!m_pSetup) {
    SetLastError("IsSettingGUILocked", DCERR_NOT_READY);
    return false;
  }
  if (m_bGuiLockUnlocked) return false;
  // Locked when at least one group is asked for and every group asked for is
  // locked; bit 0x01 has no group.
  int nAsked = 0, nLocked = 0;
  for (const GuiLockGroup& group : kGuiLockGroups) {
    if (!(dwGroupMask & group.dwMask)) continue;
    ++nAsked;
    if (IsGroupLocked(*m_pSetup, group)) ++nLocked;
  }
  return nAsked > 0 && nLocked == nAsked;
}

BOOL CDriverControl::SetLockSecuritySettings(INT nMask) {
  if (!MayChangeLocks(*this, "SetLockSecuritySettings")) return FALSE;
  const DWORD dwMask = static_cast<DWORD>(nMask);
  for (const GuiLockGroup& group : kGuiLockGroups) SetGroupLocked(*m_pSetup, group, (dwMask & group.dwMask) != 0);
  SetLastError("SetLockSecuritySettings", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetLockSecuritySettings(void* pRecord) {
  if (!m_pSetup) {
    SetLastError("GetLockSecuritySettings", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetLockSecuritySettings", DCERR_ARGUMENT);
    return FALSE;
  }
  DWORD dwMask = 0;
  for (const GuiLockGroup& group : kGuiLockGroups)
    if (IsGroupLocked(*m_pSetup, group)) dwMask |= group.dwMask;
  *static_cast<DWORD*>(pRecord) = dwMask;
  SetLastError("GetLockSecuritySettings", DCERR_OK);
  return TRUE;
}

#define ZV_LOCK_GROUP_ACCESSORS(suffix, mask)                                          \
  BOOL CDriverControl::SetLockSecuritySettings_##suffix(BOOL bFlag) {                  \
    return SetOneGroup(*this, "SetLockSecuritySettings_" #suffix, mask, bFlag);        \
  }                                                                                     \
  BOOL CDriverControl::GetLockSecuritySettings_##suffix(BOOL* pbFlag) {                \
    return GetOneGroup(*this, "GetLockSecuritySettings_" #suffix, mask, pbFlag);       \
  }

ZV_LOCK_GROUP_ACCESSORS(BlackNWhite, 0x02)
ZV_LOCK_GROUP_ACCESSORS(LeanPrint, 0x04)
ZV_LOCK_GROUP_ACCESSORS(Duplex, 0x08)
ZV_LOCK_GROUP_ACCESSORS(NUP, 0x10)
ZV_LOCK_GROUP_ACCESSORS(AssociateProfile, 0x20)
ZV_LOCK_GROUP_ACCESSORS(JobTab, 0x40)
ZV_LOCK_GROUP_ACCESSORS(Security, 0x80)

#undef ZV_LOCK_GROUP_ACCESSORS
