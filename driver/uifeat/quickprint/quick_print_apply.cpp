// Applying a profile of the Quick Print page's list: the profile module
// restores the profile's printer values and DEVMODE, and the page keeps
// around that restore what the administrator locked, resets what depends
// on the kind of profile and writes the fixed login and accounting values
// again; the profile's stored DEVMODE read back and its blocks found.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/client_login_values.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/private_block.h"
#include "framework/ui_manager_api.h"
#include "platform/commctrl_listview.h"
#include "platform/prsht.h"
#include "platform/registry.h"
#include "platform/winuser_dialog.h"
#include "profiles/jtprofzvp.h"
#include "quickprint/quick_print_tab.h"
#include "uifeat/main_control_sets.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

namespace {

// Applies the profile selected in the page's list to the live settings. OnApplyProfile first
// copies the main block and parts of the security, watermark and poster blocks, then calls the two
// exported restore functions, merges the copies back bit by bit and saves the result. The block
// pointers are members filled by FetchSettings, so the local pointers are taken again after each
// save or restore. The merge has to follow the restore, and the later steps read fields that the
// merge has already settled.
inline DWORD Bit(int n) { return 1u << n; }

constexpr char kColorDataValue[] = "ZVColorData2";
constexpr DWORD kColorDataMax = 1728;
constexpr char kDuplexDefaultValue[] = "ZVDuplexDefault";
constexpr char kQpDefaultValue[] = "ZvQPDefault";
constexpr char kStoredDevModeValue[] = "Default DevMode";
constexpr DWORD kStorageModeMask = 0xFFFFFu;  // dwJobRetention bits 0-19

// The content (after the header) of a block kept whole: the fields of the
// security package (+16..+203), the watermark (+16..+297) and the poster
// (+16..+303) that an apply keeps.
struct KeptBlock {
  // Empty means that nothing was kept; Put relies on this and then leaves its target alone.
  std::vector<BYTE> bytes;
  // cbEnd is an offset from the start of the block, header included, not a length. With content
  // starting at +16, an end of 204 keeps 188 bytes. A block that is missing or shorter than cbEnd
  // leaves the copy empty, which also drops an earlier copy.
  bool Take(const PrivateBlockHeader* pBlock, DWORD cbEnd) {
    bytes.clear();
    if (!pBlock || pBlock->dwSize < cbEnd) return false;
    const BYTE* p = reinterpret_cast<const BYTE*>(pBlock);
    bytes.assign(p + sizeof(PrivateBlockHeader), p + cbEnd);
    return true;
  }
  // Writes behind the header only, so the target keeps its own size and identity. A target too
  // short for the whole copy is refused rather than filled in part.
  bool Put(PrivateBlockHeader* pBlock) const {
    if (bytes.empty() || !pBlock || pBlock->dwSize < sizeof(PrivateBlockHeader) + bytes.size()) return false;
    std::memcpy(reinterpret_cast<BYTE*>(pBlock) + sizeof(PrivateBlockHeader), bytes.data(), bytes.size());
    return true;
  }
};
constexpr DWORD kSecurityKeptEnd = 204;
constexpr DWORD kWatermarkKeptEnd = 298;
constexpr DWORD kPosterKeptEnd = 304;

// Bits of v taken from kept.
template <typename T>
void KeepBits(T* v, T kept, DWORD mask) {
  *v = static_cast<T>((*v & ~static_cast<T>(mask)) | (kept & static_cast<T>(mask)));
}

// Returns cb when no terminator lies within cb bytes, so a name that fills its field to the end is
// not read past it.
size_t BoundedLength(const char* psz, size_t cb) {
  const void* end = std::memchr(psz, 0, cb);
  return end ? static_cast<size_t>(static_cast<const char*>(end) - psz) : cb;
}

}  // namespace

// ---- The stored DEVMODE of a profile --------------------------------------------------------

std::vector<BYTE> CControlSetQuickPrint::GetProfileDevModeFromRegW(LPCSTR pszProfile, INT nIndex, LPCSTR pszValue) {
  // An empty vector is the one failure result: store not opened, value absent, read failed or
  // sizes that do not add up. Reading can also write, because a short stored DEVMODE may be
  // enlarged and stored again.
  DebugPrint("GetProfileDevModeFromRegW - %s, %s\n", pszProfile ? pszProfile : "", pszValue ? pszValue : "");
  std::vector<BYTE> devmode;
  std::unique_ptr<CApiJTPROFZVP> pValues(OpenProfileValues());
  if (!pValues) return devmode;
  const INT nCurrent = pValues->GetDefaultDevModeSize();
  // The call without a buffer yields the stored size, and 0 counts as no value.
  const DWORD cbStored = pValues->GetProfileValue(pszProfile, nIndex, pszValue, nullptr, nullptr, nullptr);
  if (cbStored == 0) return devmode;
  const DWORD cbCurrent = nCurrent > 0 ? static_cast<DWORD>(nCurrent) : 0;
  const bool bShort = cbStored < cbCurrent;
  // Sized to the larger of the stored and current sizes and filled with zeros, so a short stored
  // value ends in a zero tail.
  devmode.assign(std::max(cbStored, cbCurrent), 0);
  DWORD cb = cbStored, dwType = REG_BINARY;
  // With fewer bytes than a DEVMODEW the size fields tested next could not be relied on.
  if (pValues->GetProfileValue(pszProfile, nIndex, pszValue, devmode.data(), &cb, &dwType) == 0 ||
      cb < sizeof(DEVMODEW)) {
    devmode.clear();
    return devmode;
  }
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  // A stored DEVMODE of a whole size within what was read.
  if (static_cast<DWORD>(pDevMode->dmSize) + pDevMode->dmDriverExtra > cb || pDevMode->dmSize < sizeof(DEVMODEW)) {
    devmode.clear();
    return devmode;
  }
  if (bShort && m_pDevMode) {
    // Enlarged with zeros: only its private area grows, and it is written
    // back only when its public part has the current size (a DEVMODE of
    // another public size keeps its own layout).
    if (pDevMode->dmSize == m_pDevMode->dmSize &&
        static_cast<DWORD>(m_pDevMode->dmSize) + m_pDevMode->dmDriverExtra == devmode.size()) {
      // The header must describe the enlarged buffer. Stored 220 + 2800 = 3020 bytes against a
      // current 220 + 3200 = 3420 gives a buffer of 3420, and dmDriverExtra goes from 2800 to
      // 3200.
      pDevMode->dmDriverExtra = m_pDevMode->dmDriverExtra;
      pValues->SetProfileValue(pszProfile, nIndex, pszValue, devmode.data(), static_cast<DWORD>(devmode.size()),
                               dwType);
    }
  }
  DebugPrint("GetProfileDevModeFromRegW - END\n");
  return devmode;
}

// The address found belongs to the caller's buffer, so the vector must stay alive and unresized
// while the block is read.
BYTE* CControlSetQuickPrint::GetPlugInAddr(std::vector<BYTE>& devmode, WORD wBlockId, DWORD* pcbBlock) {
  DebugPrint("ApiControlSetProfil::GetPlugInAddr\n");
  if (devmode.size() < sizeof(DEVMODEW)) return nullptr;
  return zv::profiles::GetPlugInAddr(reinterpret_cast<DEVMODEW*>(devmode.data()), static_cast<DWORD>(devmode.size()),
                                     wBlockId, 0, pcbBlock);
}

// ---- Applying the selected profile -----------------------------------------------------------

bool CControlSetQuickPrint::OnApplyProfile() {
  // True also covers the cases where nothing was applied, such as no selection or settings that
  // cannot be fetched. False comes only from printer data that is gone near the end.
  ZV_TRACE_SCOPE("CControlSetQuickPrint::OnApply()");
  // 1, 2.
  const INT nItem = m_hProfileList ? static_cast<INT>(SendMessageW(m_hProfileList, LVM_GETNEXTITEM,
                                                                   static_cast<WPARAM>(-1),
                                                                   MAKELPARAM(LVNI_SELECTED | LVNI_FOCUSED, 0)))
                                   : -1;
  // Negative when there is no list window, or when no item is both selected and focused.
  if (nItem < 0) {
    DebugPrint("No profile is selected.\n");
    return true;
  }
  char szName[261] = {};
  {
    WCHAR text[261] = {};
    LVITEMW item{};
    item.pszText = text;
    item.cchTextMax = 260;
    SendMessageW(m_hProfileList, LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item));
    // The size passed leaves out the last byte, which stays zero, so szName is terminated even
    // when the conversion runs out of room.
    WideCharToMultiByte(CP_ACP, 0, text, -1, szName, sizeof(szName) - 1, nullptr, nullptr);
  }
  CApiPrinterData* pd = GetPrinterData();
  if (!FetchSettings(pd)) return true;
  PDMAIN* m = m_pdMain;
  PRINTER_SETUP* s = m_pPrinterSetup;
  // Copied by value before the restore, so the merge below tests the locks as they stood then.
  // Steps 15 and 17 read the live flags instead.
  const DWORD locks = s->sAdminFlags.dwFlags;
  CApiUIManager* pManager = GetSheetManager();
  CPanelDlg* pPanel = Panel();
  auto* pRows = (pPanel && pPanel->IsCreated()) ? pPanel->GetSettingsList() : nullptr;

  // 3. What the locks keep.
  auto kept = std::make_unique<PDMAIN>(*m);
  KeptBlock security, watermark, poster;
  // Taken whatever the locks say; step 7 decides whether it is used. The watermark is copied only
  // under lock bit 23.
  const bool bSecurity = security.Take(pd->FindPrivateBlock(kBlockIdSecurityPackage, 0), kSecurityKeptEnd);
  const bool bWatermark =
      (locks & Bit(23)) && watermark.Take(pd->FindPrivateBlock(kBlockIdWatermark, 0), kWatermarkKeptEnd);
  // The result can be ignored: if nothing was taken, the later Put does nothing.
  poster.Take(pd->FindPrivateBlock(kBlockIdPoster, 0), kPosterKeptEnd);
  KeptPolicyFields policy;
  policy.Take(m, s->bVqpm != 0);
  // The storage mode from before the restore; steps 7 and 14 compare against it.
  const DWORD dwKeptStorage = kept->dwJobRetention & kStorageModeMask;
  // The job name kept: the short field when it holds one, else the long.
  std::string keptJobName;
  if (kept->JobName.szCustomJobName[0])
    keptJobName.assign(kept->JobName.szCustomJobName,
                       BoundedLength(kept->JobName.szCustomJobName, sizeof(kept->JobName.szCustomJobName)));
  else
    keptJobName.assign(kept->JobNameEx.szCustomJobNameEx,
                       BoundedLength(kept->JobNameEx.szCustomJobNameEx, sizeof(kept->JobNameEx.szCustomJobNameEx)));

  // 4. The name goes into pdMain (every sheet's UI manager is of the kind
  // that copies it).
  {
    WCHAR wszName[261] = {};
    MultiByteToWideChar(CP_ACP, 0, szName, -1, wszName, 260);
    CopyString(m->szProfileName, static_cast<INT>(sizeof(m->szProfileName)), wszName);
    if (pRows) pRows->UpdateProfile(1, nullptr);
  }
  // 5.
  DWORD dwQpDefault = 0, cbQp = sizeof(dwQpDefault);
  // A value that is absent or other than 1 counts as not set.
  const bool bQpDefault = pd->GetPrinterRegData(kQpDefaultValue, &dwQpDefault, &cbQp) && dwQpDefault == 1;
  if (bQpDefault || (s->sAdminFlags.dwFlags & Bit(10))) {
    if (pManager) pManager->DevModeChanged();
    // Set before the save in step 6, so that the flag is part of what is saved.
    s->sAdminFlags.dwFlags |= Bit(10);
  }
  // 6.
  char szKeptProfileName[sizeof(m->szProfileName)];
  // The restore may overwrite the name in the main block; step 9 puts this copy back.
  std::memcpy(szKeptProfileName, m->szProfileName, sizeof(szKeptProfileName));
  pd->SavePrinterSetupPDLToPrivateData();
  if (!FetchSettings(pd)) return true;
  // The save and fetch may have moved the blocks, so the earlier pointers must not be used any
  // further.
  m = m_pdMain;
  s = m_pPrinterSetup;
  // 7.
  if (bSecurity && ((locks & Bit(18)) || ((locks & Bit(16)) && dwKeptStorage == 10))) {
    // In this case the registry restore is skipped altogether, while the DEVMODE restore below
    // still runs.
    security.Put(pd->FindPrivateBlock(kBlockIdSecurityPackage, 0));
  } else if (m_exports.pfnRestorePrinterReg) {
    m_exports.pfnRestorePrinterReg(GetUIManager(), HKEY_LOCAL_MACHINE, szName);
  }
  if (m_exports.pfnRestoreDevMode) m_exports.pfnRestoreDevMode(GetUIManager(), HKEY_LOCAL_MACHINE, szName);
  // The restore works in place; whatever it did, the blocks are taken again.
  if (!FetchSettings(pd)) return true;
  m = m_pdMain;
  s = m_pPrinterSetup;
  DEVMODEW* dm = m_pDevMode;
  // 8.
  if (m->header.wVersion < kPdMainVersionInsertList) UnpackOldInsertPages(m);
  // 9.
  std::memcpy(m->szProfileName, szKeptProfileName, sizeof(szKeptProfileName));
  // Shown again now that the name is back in the block.
  if (pRows) pRows->UpdateProfile(1, nullptr);
  // 10.
  const std::u16string factoryName = LoadPageString(1940);
  WCHAR wszName[261] = {};
  MultiByteToWideChar(CP_ACP, 0, szName, -1, wszName, 260);
  // The factory profile is recognised here by its text, string 1940. Step 13 decides the same
  // question by the record's number instead.
  if (factoryName == wszName) {
    m->bProfilesPerUser = 0;
    if (pRows) pRows->SetFactoryDefault(1);
    // A client keeps this value per user and other machines keep it in the printer data; the read
    // and the write must use the same place.
    const bool bClient = pd->IsThisClient();
    std::vector<BYTE> color(kColorDataMax, 0);
    DWORD cb = kColorDataMax;
    const bool bRead = bClient ? pd->GetUserReg(kColorDataValue, color.data(), &cb)
                               : pd->GetPrinterRegData(kColorDataValue, color.data(), &cb);
    // At least 8 bytes are needed for the clearing below, and the upper bound keeps cb within the
    // buffer.
    if (bRead && cb >= 8 && cb <= kColorDataMax) {
      // Clears the first 8 bytes and writes the rest back as read, with the same length: for cb =
      // 1728, 1720 bytes stay unchanged.
      std::memset(color.data(), 0, 8);
      const bool bWritten = bClient ? pd->SetUserReg(kColorDataValue, color.data(), REG_BINARY, cb)
                                    : pd->SetPrinterRegData(kColorDataValue, REG_BINARY, color.data(), cb);
      if (!bWritten) DebugPrint("CControlSetQuickPrint::OnApply(): %s was not written\n", kColorDataValue);
    }
  } else if (pRows) {
    pRows->SetFactoryDefault(0);
  }
  // 11.
  if (HWND hPage = GetPageWindow()) {
    DisableDlgItem(hPage, kQpApplyProfile);
    // Moves the focus off the button just disabled, which would otherwise hold the keyboard
    // without reacting to it.
    SetFocus(hPage);
  }
  // 12. The locked settings written back.
  const PDMAIN& k = *kept;
  if (bWatermark) watermark.Put(pd->FindPrivateBlock(kBlockIdWatermark, 0));  // a
  if (s->bVqpm) policy.PutManagement(m);                                        // b
  policy.PutPolicy(m);                                                          // c
  // Runs after the policy fields are back, so it works from the kept policy and not from the
  // profile's. The test of policy bit 6 below needs that order too.
  pd->BuildPolicyFlags(dm);
  // KeepBits replaces just the masked bits: restored 0x0A, kept 0x05 and mask 0x7 give 0x08 | 0x05
  // = 0x0D.
  if (locks & Bit(7)) KeepBits<WORD>(&m->Color.wColorMode, k.Color.wColorMode, 0x7);  // d
  {                                                                                    // e
    // Checked after the merge, so a kept mode is tested as well as a restored one. Mode 5 or 4 on
    // a model without it becomes 0, and for 4 bit 30 of dwFlags goes too.
    const WORD mode = m->Color.wColorMode & 7;
    if (mode == 5 && !HeaderHas(model_header::kDualColor)) m->Color.wColorMode &= static_cast<WORD>(~7u);
    if (mode == 4 && !HeaderHas(model_header::kAutoColorAndGrays)) {
      m->Color.wColorMode &= static_cast<WORD>(~7u);
      m->dwFlags &= ~Bit(30);
    }
  }
  // This field and bKeepDuplex come from before the restore whatever the locks are.
  m->bColorLockReleased = k.bColorLockReleased;  // f
  m->bKeepDuplex = k.bKeepDuplex ? 1 : 0;
  // Looks the block up at each call. Both g and j may call it, and writing the same copy twice
  // changes nothing.
  auto putPoster = [&] { poster.Put(pd->FindPrivateBlock(kBlockIdPoster, 0)); };
  if ((locks & Bit(14)) || (m->Vqpm.dwPolicyFlags & Bit(6))) {  // g
    KeepBits<WORD>(&m->Duplex.wFlags, k.Duplex.wFlags, 0xF);
    // The kept value replaces only a restored 1: kept 3 over restored 1 gives 3, but a restored 2
    // stays. Bits 14 and 15 remain the profile's.
    if ((m->Duplex.wDuplex & 0x3FFF) == 1) KeepBits<WORD>(&m->Duplex.wDuplex, k.Duplex.wDuplex, 0x3FFF);
    // Bit 0 was merged just above, so it is the state before the restore that chooses. Clear keeps
    // the booklet fields; set keeps the poster and its related flags.
    if (!(m->Duplex.wFlags & Bit(0))) {
      KeepBits<WORD>(&m->Booklet.wFlags, k.Booklet.wFlags, 0xFFF);
      m->dwBookletKeep = k.dwBookletKeep;
    } else {
      putPoster();
      KeepBits<DWORD>(&m->dwFlags, k.dwFlags, Bit(7) | Bit(15) | Bit(28));
    }
  }
  if (locks & Bit(19)) {  // h
    // The four bits 20-23 and the level belong together and are kept as a pair.
    KeepBits<DWORD>(&m->dwFlags, k.dwFlags, 0xFu << 20);
    m->LeanPrint.bLevel = k.LeanPrint.bLevel;
  }
  if (locks & Bit(15)) {  // i, j
    KeepBits<DWORD>(&m->Nup.dwFlags, k.Nup.dwFlags, 0xF);
    m->Nup.wSpacing = k.Nup.wSpacing;
    m->Nup.wOrder = k.Nup.wOrder;
    KeepBits<DWORD>(&m->dwFlags, k.dwFlags, Bit(7));
    // With one page per sheet kept, the count alone is forced back to 1; scale, offsets,
    // interleave and insert fields stay as the profile set them.
    if (k.Nup.wPagesPerSheet == 1) {
      m->Nup.wPagesPerSheet = k.Nup.wPagesPerSheet;
    } else {
      // A kept 4 replaces a restored 1, while a restored 2 stays 2.
      if (m->Nup.wPagesPerSheet == 1) m->Nup.wPagesPerSheet = k.Nup.wPagesPerSheet;
      m->fEffectiveScale = k.fEffectiveScale;
      m->fCenterOffsetX = k.fCenterOffsetX;
      m->fCenterOffsetY = k.fCenterOffsetY;
      m->Paper.wDestPaperSizeIdx = k.Paper.wDestPaperSizeIdx;
      m->dwPrintSize = k.dwPrintSize;
      m->wFitScale = k.wFitScale;
      m->Scale.wScalePercent = k.Scale.wScalePercent;
      putPoster();
      KeepBits<DWORD>(&m->Interleave.dwFlags, k.Interleave.dwFlags, 0x3);
      m->Interleave.wMediaType = k.Interleave.wMediaType;
      m->Interleave.wSource = k.Interleave.wSource;
      KeepBits<DWORD>(&m->Insert.dwFlags, k.Insert.dwFlags, 0x7);
      std::memcpy(m->wInsertPages, k.wInsertPages, sizeof(m->wInsertPages));
      m->Insert.wMediaType = k.Insert.wMediaType;
      m->Insert.wSource = k.Insert.wSource;
    }
  }
  if (locks & Bit(16)) {  // k
    // Bit 31 is left out of the mask and remains the profile's.
    KeepBits<DWORD>(&m->JobStorage.dwAltMode, k.JobStorage.dwAltMode, 0x7FFFFFFFu);
    KeepBits<DWORD>(&m->JobName.bCustomJobName, k.JobName.bCustomJobName, 0x1);
    // Strictly less, to leave room for the terminator. A name exactly as long as the short field
    // goes to the long one, where it is cut to the field size less one.
    if (keptJobName.size() < sizeof(m->JobName.szCustomJobName)) {
      std::memset(m->JobName.szCustomJobName, 0, sizeof(m->JobName.szCustomJobName));
      std::memcpy(m->JobName.szCustomJobName, keptJobName.data(), keptJobName.size());
    } else {
      const size_t n = std::min(keptJobName.size(), sizeof(m->JobNameEx.szCustomJobNameEx) - 1);
      std::memset(m->JobNameEx.szCustomJobNameEx, 0, sizeof(m->JobNameEx.szCustomJobNameEx));
      std::memcpy(m->JobNameEx.szCustomJobNameEx, keptJobName.data(), n);
    }
    KeepBits<WORD>(&m->bNoApplicationName, k.bNoApplicationName, 0x1);
    m->bJobNameOverwrite = k.bJobNameOverwrite;
    // Bits 0-20 and 22 are kept; bit 21 and those above 22 come from the profile.
    KeepBits<DWORD>(&m->dwJobRetention, k.dwJobRetention, Bit(20) | Bit(22) | kStorageModeMask);
    KeepBits<DWORD>(&m->dwTandemFlags, k.dwTandemFlags, 0x1);
    KeepBits<WORD>(&m->wPdlOptions, k.wPdlOptions, Bit(1));
  }
  // 13.
  const ProfileListNode* pRecord = m_pProfileLinks ? FindListProfile(nItem) : nullptr;
  // No profile chain, no record for the row and register number 0 all count as the factory
  // profile.
  const bool bFactory = !pRecord || pRecord->nProfRegNum == 0;
  // 14.
  const DWORD dwStorage = m->dwJobRetention & kStorageModeMask;
  // Storage mode 5 survives only if it was set before the restore and the profile is not the
  // factory one. Otherwise 0x00100005 becomes 0x00100001; the bits above the mode stay.
  if ((dwStorage == 5 && dwKeptStorage != 5) || bFactory) m->dwJobRetention = (m->dwJobRetention & ~kStorageModeMask) | 1;
  // 15.
  DWORD dwDuplexDefault = 0, cbDuplex = sizeof(dwDuplexDefault);
  const bool bDuplexDefault = pd->GetPrinterRegData(kDuplexDefaultValue, &dwDuplexDefault, &cbDuplex) &&
                              cbDuplex == sizeof(dwDuplexDefault);
  // Used for the factory profile alone, and only while lock bit 14 is clear. Stored values other
  // than 0 and 1 change nothing.
  if (bFactory && bDuplexDefault && !(m_pPrinterSetup->sAdminFlags.dwFlags & Bit(14))) {
    if (dwDuplexDefault == 1) {
      m->Duplex.wFlags |= Bit(3) | Bit(0);
      // Bits 14 and 15 stay: 0xC003 becomes 0xC002.
      m->Duplex.wDuplex = static_cast<WORD>((m->Duplex.wDuplex & 0xC000) | 2);
    } else if (dwDuplexDefault == 0) {
      m->Duplex.wFlags &= static_cast<WORD>(~(Bit(3) | Bit(0)));
      m->Duplex.wDuplex = static_cast<WORD>((m->Duplex.wDuplex & 0xC000) | 1);
    }
  }
  // 16.
  if (!bFactory && m_pProfileLinks) {
    // One byte longer than the field, so the lookup gets a terminated string even from a full
    // field.
    char szCurrent[sizeof(m->szProfileName) + 1] = {};
    std::memcpy(szCurrent, m->szProfileName, sizeof(m->szProfileName));
    if (const ProfileListNode* pNamed = m_pProfileLinks->FindProfile(szCurrent)) {
      char szRecord[sizeof(pNamed->strProfileName) + 1] = {};
      std::memcpy(szRecord, pNamed->strProfileName, sizeof(pNamed->strProfileName));
      std::vector<BYTE> stored = GetProfileDevModeFromRegW(szRecord, pNamed->nProfRegNum, kStoredDevModeValue);
      DWORD cbBlock = 0;
      const BYTE* pMain = GetPlugInAddr(stored, kPdMainId, &cbBlock);
      // A stored main block may be shorter than PDMAIN, so just the part up to the end of
      // Duplex.wFlags is required.
      if (pMain && cbBlock >= offsetof(PDMAIN, Duplex.wFlags) + sizeof(WORD)) {
        WORD wStoredDuplex = 0;
        std::memcpy(&wStoredDuplex, pMain + offsetof(PDMAIN, Duplex.wFlags), sizeof(wStoredDuplex));
        // The stored profile has neither duplex bit but the merged settings are not one-sided: bit
        // 0 is cleared and the low 14 bits become 1.
        if (!(wStoredDuplex & (Bit(0) | Bit(1))) && (m->Duplex.wDuplex & 0x3FFF) != 1) {
          m->Duplex.wFlags &= static_cast<WORD>(~Bit(0));
          m->Duplex.wDuplex = static_cast<WORD>((m->Duplex.wDuplex & 0xC000) | 1);
        }
      }
    }
  }
  // 17.
  if (m_pPrinterSetup->sAdminFlags.dwFlags & Bit(18)) ApplyImagingDefaults();
  // 18.
  {
    const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
    const BYTE pdl = pSetup ? pSetup->bPdlId : 0;
    const bool bOtherPdl = pdl > 3 && pdl != 9;
    // Bit 27 goes for an id above 3 other than 9, for id 3 with option bit 2, or without write
    // permission. Id 4 clears it, id 9 does not. Without a setup block the id is 0 and the
    // permission alone decides.
    if (bOtherPdl || (pdl == 3 && pSetup && (pSetup->wTpdlOptions & Bit(2))) || !pd->HasWritePermission())
      m->dwFlags &= ~Bit(27);
  }
  // 19.
  m_bSkipNextListRefill = 1;
  {
    // SendMessageW returns after the page has handled the notification, so the structure lives
    // long enough. The skip flag is set first because the page may react during this call.
    auto pNotify = std::make_unique<PSHNOTIFY>();
    pNotify->hdr.hwndFrom = nullptr;
    pNotify->hdr.idFrom = 0;
    pNotify->hdr.code = static_cast<UINT>(PSN_SETACTIVE);
    pNotify->lParam = static_cast<LPARAM>(0xFFFFFF38u);
    if (HWND hActive = pManager ? pManager->GetActivePageWindow() : nullptr)
      SendMessageW(hActive, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(pNotify.get()));
  }
  // 20.
  if (!GetPrinterData()) return false;
  // Placed after the merge and before the last save, so no later step of this method overwrites
  // the fixed values.
  RewriteFixedClientValues(pd);
  // 21.
  pd->SavePrinterSetupPDLToPrivateData();
  // The save may have replaced the blocks, so the settings are fetched again before the panel
  // reads them.
  if (pPanel && FetchSettings(pd)) pPanel->UpdatePreviewToggle(m_pdMain);
  Activate(0);
  return true;
}

void CControlSetQuickPrint::RewriteFixedClientValues(CApiPrinterData* pd) {
  WriteFixedClientValues(pd, "CControlSetQuickPrint::OnApply()");
}
