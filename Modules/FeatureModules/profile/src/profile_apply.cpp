// What survives applying a profile (profile_apply.h).
#include "profile/profile_apply.h"

#include <cstddef>
#include <cstring>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "profile/profile_devmode.h"

namespace {

// Carries settings of the DEVMODE in use across the apply of a profile. Save must run first, while
// the old values are still there; it fills the main, security and watermark copies that WriteBack
// later merges into the applied DEVMODE. WriteBack restores the whole blocks first, then groups of
// main fields chosen by the administrator's locks, and corrects storage mode and duplex last,
// because those rules judge the merged result. MayRestorePrinterValues answers from the same locks
// and the saved main block.
constexpr DWORD kStorageModeMask = 0xFFFFFu;  // +240 bits 0-19
constexpr DWORD kStorageModeStore = 5;
constexpr DWORD kStorageModeNone = 1;
constexpr DWORD kStorageModeLocked = 10;
constexpr WORD kDuplexModeMask = 0x3FFF;
constexpr WORD kDuplexNone = 1;
constexpr WORD kDuplexLongEdge = 2;
constexpr size_t kJobNameChars = sizeof(PDMAIN::JobName.szCustomJobName);
// pdMain +1816 bit 6: the policy keeps duplex.
constexpr DWORD kPolicyKeepsDuplex = 1u << 6;

template <typename T>
T Bits(T value, T mask, T from) {
  // Bits set in mask come from the third argument, the others stay: Bits(0x12, 0xF, 0x35) gives
  // 0x10 | 0x05 = 0x15.
  return static_cast<T>((value & ~mask) | (from & mask));
}

// A block shorter than WatermarkBlock counts as absent, because the callers copy the whole
// structure from and to the returned address.
PrivateBlockHeader* WatermarkOf(DEVMODEW* p, DWORD cb) {
  PrivateBlockHeader* pBlock = GetPlugInAddr(p, cb, kBlockIdWatermark);
  if (!pBlock) return nullptr;
  PrivateBlockHeader h;
  std::memcpy(&h, pBlock, sizeof(h));
  return h.dwSize >= sizeof(WatermarkBlock) ? pBlock : nullptr;
}

PrivateBlockHeader* SecurityOf(DEVMODEW* p, DWORD cb) {
  PrivateBlockHeader* pBlock = GetPlugInAddr(p, cb, kBlockIdSecurityPackage);
  if (!pBlock) return nullptr;
  PrivateBlockHeader h;
  std::memcpy(&h, pBlock, sizeof(h));
  return h.dwSize >= sizeof(SecurityPackageBlock) ? pBlock : nullptr;
}

}  // namespace

// The main block is the one thing required: without it the result is false and WriteBack does
// nothing, whatever the other two flags hold.
bool CProfileApplyKeeper::Save(DEVMODEW* pCurrent, DWORD cbCurrent, const PRINTER_SETUP* pSetup) {
  m_bMain = false;
  m_bWatermark = false;
  const PDMAIN* pMain = ProfileMain(pCurrent, cbCurrent);
  if (!pMain) return false;
  std::memcpy(&m_main, pMain, sizeof(m_main));
  m_bMain = true;
  m_bSecurity = false;
  // Saved whenever the block is present, with no lock needed, unlike the watermark below.
  if (const PrivateBlockHeader* pSecurity = SecurityOf(pCurrent, cbCurrent)) {
    std::memcpy(&m_security, pSecurity, sizeof(m_security));
    m_bSecurity = true;
  }
  if (pSetup && (pSetup->sAdminFlags.dwFlags & kProfileLockWatermark)) {
    if (const PrivateBlockHeader* p = WatermarkOf(pCurrent, cbCurrent)) {
      std::memcpy(&m_watermark, p, sizeof(m_watermark));
      m_bWatermark = true;
    }
  }
  return true;
}

// Without a setup there are no locks and the answer is yes. The security lock alone refuses; the
// job lock refuses when the saved storage mode is 10. m_bMain is tested before m_main is read,
// since m_main has content after a successful Save.
bool CProfileApplyKeeper::MayRestorePrinterValues(const PRINTER_SETUP* pSetup) const {
  if (!pSetup) return true;
  const DWORD dwLocks = pSetup->sAdminFlags.dwFlags;
  if (dwLocks & kProfileLockSecurity) return false;
  return !((dwLocks & kProfileLockJob) && m_bMain && (m_main.dwJobRetention & kStorageModeMask) == kStorageModeLocked);
}

void CProfileApplyKeeper::WriteBack(DEVMODEW* pApplied, DWORD cbApplied, const ProfileApplyContext& context) const {
  PDMAIN* p = ProfileMain(pApplied, cbApplied);
  if (!p || !m_bMain) return;
  const PDMAIN& s = m_main;
  // No setup counts as no locks, so the lock-bound groups below are skipped while the
  // unconditional copies still happen.
  const DWORD dwLocks = context.pSetup ? context.pSetup->sAdminFlags.dwFlags : 0;

  // The watermark selection and texts under the watermark lock, the texts
  // cut to 39 characters and terminated.
  if (m_bWatermark) {
    if (PrivateBlockHeader* pBlock = WatermarkOf(pApplied, cbApplied)) {
      WatermarkBlock w;
      std::memcpy(&w, pBlock, sizeof(w));
      // The copied span runs from PageMode to the end of ExtraFlag, so the block header stays as
      // applied. It relies on the field order of WatermarkBlock: a field placed between these two
      // is kept as well.
      const size_t from = offsetof(WatermarkBlock, PageMode);
      const size_t to = offsetof(WatermarkBlock, ExtraFlag) + sizeof(w.ExtraFlag);
      std::memcpy(reinterpret_cast<BYTE*>(&w) + from, reinterpret_cast<const BYTE*>(&m_watermark) + from, to - from);
      w.Name[39] = 0;
      w.Text[39] = 0;
      w.PageList[39] = 0;
      w.FontName[39] = 0;
      std::memcpy(pBlock, &w, sizeof(w));
    }
  }
  if (m_bSecurity) {
    if (PrivateBlockHeader* pBlock = SecurityOf(pApplied, cbApplied)) {
      SecurityPackageBlock b = m_security;
      // The applied block keeps its own header. Its size is what leads GetPlugInAddr to the next
      // block, so a saved size that differs would break the search for the blocks behind it.
      std::memcpy(&b.header, pBlock, sizeof(b.header));
      b.wszDefinitionName[39] = 0;
      b.szPageList[79] = 0;
      std::memcpy(pBlock, &b, sizeof(b));
    }
  }
  // Always kept: the policy markers.
  std::memcpy(p->Vqpm.bPolicyMarkers, s.Vqpm.bPolicyMarkers, sizeof(p->Vqpm.bPolicyMarkers));
  p->Vqpm.wPolicyPrintSize = s.Vqpm.wPolicyPrintSize;
  p->Vqpm.bPolicyNup = s.Vqpm.bPolicyNup;
  p->Vqpm.wPolicyOutlookCount = s.Vqpm.wPolicyOutlookCount;

  // Colour mode.
  if (dwLocks & kProfileLockMonochrome)
    p->Color.wColorMode = Bits<WORD>(p->Color.wColorMode, 0x7, s.Color.wColorMode);
  const ModelHeader header(context.pModelHeader);
  // Read after the lock has put the saved mode back, so a restored mode must also be one that the
  // model supports. Mode 4 or 5 without its header flag becomes 0.
  const WORD wMode = p->Color.wColorMode & 0x7;
  if ((!header.Has(model_header::kAutoColorAndGrays) && wMode == 4) || (!header.Has(model_header::kDualColor) && wMode == 5))
    p->Color.wColorMode = static_cast<WORD>(p->Color.wColorMode & ~0x7u);

  p->bColorLockReleased = s.bColorLockReleased;
  p->bKeepDuplex = s.bColorLockReleased != 0 ? 1 : 0;

  // Duplex group.
  if ((dwLocks & kProfileLockDuplex) || (p->Vqpm.dwPolicyFlags & kPolicyKeepsDuplex)) {
    // The flags return in any case here, but the duplex mode just below returns if the applied one
    // is 1; a profile that sets another mode keeps it.
    p->Duplex.wFlags = Bits<WORD>(p->Duplex.wFlags, 0xF, s.Duplex.wFlags);
    if ((p->Duplex.wDuplex & kDuplexModeMask) == kDuplexNone)
      p->Duplex.wDuplex = Bits<WORD>(p->Duplex.wDuplex, kDuplexModeMask, s.Duplex.wDuplex);
    // Bit 0 is tested after its restore, so the saved duplex switch decides: off brings back the
    // booklet settings, on brings back three bits of dwFlags.
    if (!(p->Duplex.wFlags & 1)) {
      p->Booklet.wFlags = Bits<WORD>(p->Booklet.wFlags, 0x0FFF, s.Booklet.wFlags);
      p->dwBookletKeep = s.dwBookletKeep;
    } else {
      p->dwFlags = Bits<DWORD>(p->dwFlags, (1u << 7) | (1u << 15) | (1u << 28), s.dwFlags);
    }
  }
  // LeanPrint group.
  if (dwLocks & kProfileLockLeanPrint) {
    // The level is held twice, in bits 20-23 of dwFlags and in bLevel; both are restored so that
    // they agree.
    p->dwFlags = Bits<DWORD>(p->dwFlags, 0xFu << 20, s.dwFlags);
    p->LeanPrint.bLevel = s.LeanPrint.bLevel;
    p->dwQualityMode = s.dwQualityMode;
  }
  // Pages per sheet with one page per sheet saved.
  if ((dwLocks & kProfileLockPagesPerSheet) && s.Nup.wPagesPerSheet == 1) {
    p->Nup.dwFlags = Bits<DWORD>(p->Nup.dwFlags, 0xF, s.Nup.dwFlags);
    p->Nup.wSpacing = s.Nup.wSpacing;
    p->Nup.wOrder = s.Nup.wOrder;
    p->Nup.wPagesPerSheet = s.Nup.wPagesPerSheet;
    p->dwFlags = Bits<DWORD>(p->dwFlags, 1u << 7, s.dwFlags);
  }
  // Job group: the job name goes to the short field when it fits, else to
  // the long one.
  if (dwLocks & kProfileLockJob) {
    p->JobStorage.dwAltMode = Bits<DWORD>(p->JobStorage.dwAltMode, 0x7FFFFFFFu, s.JobStorage.dwAltMode);
    p->JobName.bCustomJobName = Bits<DWORD>(p->JobName.bCustomJobName, 1, s.JobName.bCustomJobName);
    char szName[sizeof(s.JobNameEx.szCustomJobNameEx)] = {};
    // The short field wins when it has text; the long one is the source otherwise.
    if (s.JobName.szCustomJobName[0]) {
      std::memcpy(szName, s.JobName.szCustomJobName, kJobNameChars);
    } else {
      std::memcpy(szName, s.JobNameEx.szCustomJobNameEx, sizeof(szName));
    }
    szName[sizeof(szName) - 1] = 0;
    const size_t cch = strnlen(szName, sizeof(szName));
    // Strictly less leaves room for the terminator, which the memset supplies: the longest name
    // for the short field has kJobNameChars - 1 characters.
    if (cch < kJobNameChars) {
      std::memset(p->JobName.szCustomJobName, 0, kJobNameChars);
      std::memcpy(p->JobName.szCustomJobName, szName, cch);
    } else {
      std::memset(p->JobNameEx.szCustomJobNameEx, 0, sizeof(p->JobNameEx.szCustomJobNameEx));
      std::memcpy(p->JobNameEx.szCustomJobNameEx, szName, cch);
    }
    p->bNoApplicationName = Bits<WORD>(p->bNoApplicationName, 1, s.bNoApplicationName);
    p->bJobNameOverwrite = s.bJobNameOverwrite;
    // Covers the storage mode in bits 0-19 and bits 20 and 22; bit 21 stays as the profile set it.
    p->dwJobRetention = Bits<DWORD>(p->dwJobRetention, kStorageModeMask | (1u << 20) | (1u << 22), s.dwJobRetention);
    p->dwTandemFlags = Bits<DWORD>(p->dwTandemFlags, 1, s.dwTandemFlags);
    p->wPdlOptions = Bits<WORD>(p->wPdlOptions, 2, s.wPdlOptions);
  }
  // Storage mode 5 only when it was 5 before; the factory default profile
  // stores nothing.
  const DWORD dwMode = p->dwJobRetention & kStorageModeMask;
  if ((dwMode == kStorageModeStore && (s.dwJobRetention & kStorageModeMask) != kStorageModeStore) ||
      context.bFactoryDefault)
    p->dwJobRetention = (p->dwJobRetention & ~kStorageModeMask) | kStorageModeNone;

  // Duplex of the factory default profile from "ZVDuplexDefault"; of any
  // other, off when its stored settings had it off.
  if (context.bFactoryDefault) {
    if (context.pSetup && !(dwLocks & kProfileLockDuplex)) {
      // Values other than 0 and 1 leave duplex as it stands. Bits 0 and 3 of the flags move
      // together: 0x2 becomes 0xB when switched on and 0x2 again when switched off.
      if (context.dwDuplexDefault == 1) {
        p->Duplex.wFlags = static_cast<WORD>(p->Duplex.wFlags | 0x9);
        p->Duplex.wDuplex = Bits<WORD>(p->Duplex.wDuplex, kDuplexModeMask, kDuplexLongEdge);
      } else if (context.dwDuplexDefault == 0) {
        p->Duplex.wFlags = static_cast<WORD>(p->Duplex.wFlags & ~0x9u);
        p->Duplex.wDuplex = Bits<WORD>(p->Duplex.wDuplex, kDuplexModeMask, kDuplexNone);
      }
    }
  } else if (context.bStoredDuplexOff && (p->Duplex.wDuplex & kDuplexModeMask) != kDuplexNone) {
    // Bit 3 is left alone here, whereas the factory default case clears it with bit 0.
    p->Duplex.wFlags = static_cast<WORD>(p->Duplex.wFlags & ~1u);
    p->Duplex.wDuplex = Bits<WORD>(p->Duplex.wDuplex, kDuplexModeMask, kDuplexNone);
  }
}
