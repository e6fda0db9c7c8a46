// What the PDL setting dialog leaves behind when its window goes: the PDF
// fields put back after Cancel; after OK the choice and its options in the
// setup record, the TrueType option, pdMain's device-font flags, the poster
// and security blocks, the GDI byte of the selected security definition and
// the font-substitution table.
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/font_sub_list.h"
#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "framework/security_package_settings.h"
#include "platform/registry.h"
#include "uifeat/pdl_setting_dlg.h"

namespace {

// These bits live in dwOptionFlags and have to match the constants of the same names in
// pdl_setting_dlg.cpp, which reads at opening what SaveSettings writes here.
constexpr DWORD kSkip0Second = 1u << 18, kDuplex0 = 1u << 19, kDuplex3 = 1u << 20, kSkip3Second = 1u << 22,
                kSkip0First = 1u << 23, kSkip3First = 1u << 24;
constexpr DWORD kSkipModeMask = 3u << 25;
// These are bits of pdMain's dwFlags, a different word from the setup record's dwOptionFlags, so
// bit 18 here has nothing to do with kSkip0Second.
constexpr DWORD kMainDeviceFontsOff = 1u << 18, kMainTrueTypeRuleApplied = 1u << 31;
// The security definitions: the older watermark's and the package's lists.
constexpr DWORD kWmarkEntrySize = 532, kWmarkGdiByte = 524;
constexpr DWORD kPkgEntrySize = 1532, kPkgGdiByte = 0;
// The security-watermark block's selected definition (+192) and the
// temporary-twin flag of both blocks (+184).
constexpr DWORD kWmarkIndexOffset = 192, kTwinFlagOffset = 184;

// The casts bring the result back to T, because WORD operands are promoted to int. Callers name T
// explicitly so that field and mask agree on the type.
template <typename T>
void Put(T& field, T mask, bool on) {
  field = on ? static_cast<T>(field | mask) : static_cast<T>(field & ~mask);
}

// Reads one DWORD from a private block, giving 0 when the block is null or too short to hold it.
// Offset 192, for example, needs dwSize of at least 196. Callers therefore see a missing block as
// switched off, with index 0 and no temporary twin.
DWORD BlockWord(const PrivateBlockHeader* pBlock, DWORD offset) {
  DWORD v = 0;
  if (pBlock && pBlock->dwSize >= offset + 4) std::memcpy(&v, reinterpret_cast<const BYTE*>(pBlock) + offset, 4);
  return v;
}

}  // namespace

// Takes the snapshot that RestorePdfFields needs after Cancel. OnInitDialog calls it before the
// user can reach the PDF settings button. Only the masked bits are kept, so unrelated bits in the
// same words stay out of the snapshot.
void PDLSettingDlg::SavePdfFields() {
  if (!m_pSetup) return;
  const PRINTER_SETUP& s = *m_pSetup;
  m_pdf.wFlags = s.wPdfFlags & 7u;
  m_pdf.wMarker = s.wPdfMarker != 0;
  m_pdf.wSaveToFile = s.wPdfSaveToFile & 1u;
  m_pdf.wEncryption = s.wPdfEncryption;
  m_pdf.wPasswordFlags = s.wPdfPasswordFlags & 0x3Fu;
  std::memcpy(m_pdf.abPermissions, s.szPdfPermissionsPassword, 32);
  std::memcpy(m_pdf.abOpen, s.szPdfOpenPassword, 32);
  m_pdf.nPermissions = s.nPdfPermissions;
  m_pdf.dwSaveOptions = s.dwPdfSaveOptions & 0x1FFFFu;
  std::memset(m_pdf.wszFolder, 0, sizeof(m_pdf.wszFolder));
  // The search stops after 259 characters, so a folder without a terminator yields n = 259 instead
  // of a read beyond that range. The zeroed target leaves no remains of a longer, earlier folder.
  const size_t n = std::find(s.wszPdfFolder, s.wszPdfFolder + 259, u'\0') - s.wszPdfFolder;
  std::memcpy(m_pdf.wszFolder, s.wszPdfFolder, n * sizeof(WCHAR));
  m_bPdfSaved = true;
}

// Does nothing unless a snapshot was taken. Masked words are merged: wPdfFlags 0x1D with a saved 2
// becomes 0x18 | 2 = 0x1A, so only the low three bits go back.
void PDLSettingDlg::RestorePdfFields() {
  if (!m_pSetup || !m_bPdfSaved) return;
  PRINTER_SETUP& s = *m_pSetup;
  s.wPdfFlags = static_cast<WORD>((s.wPdfFlags & ~7u) | m_pdf.wFlags);
  s.wPdfMarker = m_pdf.wMarker;
  s.wPdfSaveToFile = static_cast<WORD>((s.wPdfSaveToFile & ~1u) | m_pdf.wSaveToFile);
  s.wPdfEncryption = m_pdf.wEncryption;
  s.wPdfPasswordFlags = static_cast<WORD>((s.wPdfPasswordFlags & ~0x3Fu) | m_pdf.wPasswordFlags);
  std::memcpy(s.szPdfPermissionsPassword, m_pdf.abPermissions, 32);
  std::memcpy(s.szPdfOpenPassword, m_pdf.abOpen, 32);
  s.nPdfPermissions = m_pdf.nPermissions;
  s.dwPdfSaveOptions = (s.dwPdfSaveOptions & ~0x1FFFFu) | m_pdf.dwSaveOptions;
  std::memcpy(s.wszPdfFolder, m_pdf.wszFolder, sizeof(s.wszPdfFolder));
}

bool PDLSettingDlg::RebuildFontSubstitution() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  CFontSubList list(pd);
  return list.InitFontSubData(1) >= 0;
}

// Switches a qualifying colour model to device fonts when it is saved with the TPDL class and
// without GDI mode. The thresholds go with the device class: series 28 qualifies for class 2, but
// class 1 starts at 33.
void PDLSettingDlg::ApplyDeviceFontRule() {
  const ModelHeader header(m_pModelHeader);
  if (!header.Present() || header.JobControlVariant() == 16 || !header.IsColorDevice()) return;
  const DWORD s = header.DeviceClassNibble(), n = header.SeriesCodeB();
  if (!((s == 1 && n >= 33) || (s == 2 && n >= 28) || (s == 3 && n >= 30))) return;
  CApiPrinterData* pd = GetPrinterData();
  if (!m_pDevMode || !pd) return;
  auto* pMain = reinterpret_cast<PDMAIN*>(pd->FindMainPrivateData(m_pDevMode));
  if (!pMain) return;
  // Dropping the mark lets the rule act again the next time TPDL is saved without GDI mode. While
  // the mark is set the branch below is skipped, so a TrueType option changed later is not
  // overwritten at each OK.
  if (m_wPdlClass != kClassTpdl || m_bGdiMode) {
    pMain->dwFlags &= ~kMainTrueTypeRuleApplied;
  } else if (!(pMain->dwFlags & kMainTrueTypeRuleApplied)) {
    m_pDevMode->dmTTOption = 3;
    pMain->dwFlags &= ~kMainDeviceFontsOff;
    pMain->dwFlags |= kMainTrueTypeRuleApplied;
  }
}

// Treats the printer's entries and the user's entries as one run of indexes, shared ones first. It
// reads both parts into one buffer, changes a single byte and writes back only the part that holds
// the selected entry.
bool PDLSettingDlg::UpdateDefinitionGdiByte(const char* pszCount, const char* pszData, const char* pszTempCount,
                                            const char* pszTempData, DWORD cbEntry, DWORD dwIndex, DWORD dwGdiByte,
                                            bool bTemporary, BYTE bGdiMode) {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  auto readCount = [&](const char* name, bool bUser, DWORD* pCount) {
    DWORD v = 0, cb = sizeof(v);
    const bool ok = bUser ? pd->GetUserReg(name, &v, &cb) : pd->GetPrinterRegData(name, &v, &cb);
    *pCount = ok && cb == sizeof(v) ? v : 0;
    return ok && cb == sizeof(v);
  };
  auto sizeOf = [&](const char* name, bool bUser) {
    DWORD cb = 0;
    if (bUser)
      pd->GetUserReg(name, nullptr, &cb);
    else
      pd->GetPrinterRegData(name, nullptr, &cb);
    return cb;
  };
  DWORD count = 0;
  bool bTempRead = false;
  // The temporary twin counts only if its count can be read and is not zero; otherwise the
  // permanent count is used.
  if (bTemporary) bTempRead = readCount(pszTempCount, false, &count) && count != 0;
  if (!bTempRead && !readCount(pszCount, false, &count)) return false;
  if (count == 0) return false;
  const char* pszShared = bTempRead ? pszTempData : pszData;
  const DWORD cbShared = sizeOf(pszShared, false);
  // The stride is derived from the shared part, so without shared data the update fails even for
  // an index in the user's part.
  if (cbShared == 0) return false;
  const DWORD cbUser = sizeOf(pszData, true);
  DWORD userCount = 0;
  if (cbUser) readCount(pszCount, true, &userCount);
  // The shared part must hold whole entries of the stored stride; nothing
  // is read or written outside the entries.
  const DWORD stride = cbShared / count;
  // The change touches two neighbouring bytes, so an entry must reach at least dwGdiByte + 2. With
  // two watermark entries in 1064 bytes the stride is 532, which covers the 526 needed.
  if (stride < cbEntry || stride < dwGdiByte + 2) return false;
  std::vector<BYTE> buffer(static_cast<size_t>(cbShared) + cbUser);
  DWORD cb = cbShared;
  // The size was asked for in a separate call, so a value that has changed length since then ends
  // the update before anything is written.
  if (!pd->GetPrinterRegData(pszShared, buffer.data(), &cb) || cb != cbShared) return false;
  if (cbUser) {
    cb = cbUser;
    if (!pd->GetUserReg(pszData, buffer.data() + cbShared, &cb) || cb != cbUser) return false;
  }
  // The first test keeps dwIndex - count from wrapping below zero. A user entry must lie within
  // the user's count and also fit completely into the bytes that were read.
  if (dwIndex >= count && (dwIndex - count >= userCount || static_cast<ULONGLONG>(dwIndex - count + 1) * cbEntry > cbUser))
    return false;
  // With 3 shared entries of 532 bytes, index 4 is the user's second entry and starts at 1596 +
  // 532 = 2128.
  const ULONGLONG at = dwIndex < count ? static_cast<ULONGLONG>(stride) * dwIndex
                                       : cbShared + static_cast<ULONGLONG>(dwIndex - count) * cbEntry;
  if (at + dwGdiByte + 2 > buffer.size()) return false;
  BYTE* pEntry = buffer.data() + at;
  // The byte after the GDI byte holds the value used when GDI mode is off, so switching GDI on and
  // off again brings that value back.
  pEntry[dwGdiByte] = bGdiMode ? 1 : pEntry[dwGdiByte + 1];
  if (dwIndex < count) {
    const ULONGLONG cbWrite = static_cast<ULONGLONG>(count) * cbEntry;
    if (cbWrite > cbShared) return false;
    return pd->SetPrinterRegData(pszData, REG_BINARY, buffer.data(), static_cast<DWORD>(cbWrite));
  }
  const ULONGLONG cbWrite = static_cast<ULONGLONG>(userCount) * cbEntry;
  if (cbWrite > cbUser) return false;
  return pd->SetUserReg(pszData, buffer.data() + cbShared, REG_BINARY, static_cast<DWORD>(cbWrite));
}

bool PDLSettingDlg::UpdateSecurityWmarkDef(PrivateBlockHeader* pBlock, BYTE bGdiMode) {
  if (!pBlock) return false;
  return UpdateDefinitionGdiByte("JtSecurityWmarkCount", "JtSecurityWmarkData", "TempJtSecurityWmarkCount",
                                 "TempJtSecurityWmarkData", kWmarkEntrySize, BlockWord(pBlock, kWmarkIndexOffset),
                                 kWmarkGdiByte, BlockWord(pBlock, kTwinFlagOffset) != 0, bGdiMode);
}

bool PDLSettingDlg::UpdateSecurityPkgDef(PrivateBlockHeader* pBlock, BYTE bGdiMode) {
  if (!pBlock) return false;
  const DWORD index = BlockWord(pBlock, offsetof(SecurityPackageBlock, nSWMIndex));
  return UpdateDefinitionGdiByte(kSecurityPkgWatermarkCount, kSecurityPkgWatermarkValue, "TempJtSecurityPkgSWMCount",
                                 "TempJtSecurityPkgSWMData", kPkgEntrySize, index, kPkgGdiByte,
                                 BlockWord(pBlock, kTwinFlagOffset) != 0, bGdiMode);
}

// Runs on WM_DESTROY, and m_nResult tells OK from every other way of closing. It works from
// members only, because the controls may no longer be usable by then.
INT PDLSettingDlg::SaveSettings() {
  if (!m_pSetup) return 0;
  if (m_nResult != 1) {
    RestorePdfFields();
    return 0;
  }
  PRINTER_SETUP& s = *m_pSetup;
  CApiPrinterData* pd = GetPrinterData();
  s.bPdlModuleNo = static_cast<BYTE>(m_nModuleNumber);
  Put<DWORD>(s.dwRasterFlags, 1u, m_bGdiMode != 0);
  // Option 3 substitutes device fonts, which is not kept together with GDI mode; it becomes 2,
  // download. In GDI mode ApplyDeviceFontRule below only clears its mark, so the 2 stays.
  if (m_bGdiMode && m_pDevMode && m_pDevMode->dmTTOption == 3) m_pDevMode->dmTTOption = 2;
  s.bPdlId = static_cast<BYTE>(m_wPdlClass);
  if (m_wPdlClass != m_wLoadedClass) RebuildFontSubstitution();
  ApplyDeviceFontRule();

  if (pd && m_pDevMode) {
    auto* pPoster = reinterpret_cast<PosterBlock*>(pd->FindPrivateBlockIn(m_pDevMode, kBlockIdPoster, 0));
    // The poster is on while the block names a tiling.
    if (pPoster && pPoster->header.dwSize >= sizeof(PosterBlock) && pPoster->dwTiling != kPosterNoTiling &&
        pPoster->dwTiling != 0 && m_bGdiMode)
      pPoster->dwTiling = kPosterNoTiling;
    PrivateBlockHeader* pPkg = pd->FindPrivateBlockIn(m_pDevMode, kBlockIdSecurityPackage, 0);
    // A null block reads as 0 here, so the cast in the following branch is reached only with a
    // block that exists.
    const bool bPkgOn = BlockWord(pPkg, offsetof(SecurityPackageBlock, bSecurityOn)) != 0;
    if (bPkgOn && m_wPdlClass != kClassPclXl)
      reinterpret_cast<SecurityPackageBlock*>(pPkg)->bSecurityOn = 0;
    PrivateBlockHeader* pWmark = pd->FindPrivateBlockIn(m_pDevMode, kBlockIdSecurityWatermark, 0);
    // Security stays on only with PCL XL. When both blocks are on, the package's definition
    // receives the GDI byte and the older watermark's is left alone.
    if (BlockWord(pWmark, offsetof(SecurityWatermarkBlock, dwOn)) != 0) {
      if (m_wPdlClass != kClassPclXl)
        reinterpret_cast<SecurityWatermarkBlock*>(pWmark)->dwOn = 0;
      else if (bPkgOn)
        UpdateSecurityPkgDef(pPkg, m_bGdiMode);
      else
        UpdateSecurityWmarkDef(pWmark, m_bGdiMode);
    }
  }

  // Both classes must store the same skip choice. If they differ, "on" wins: 0 and 1 are saved as
  // 1 and 1. This has to come before the flags are written below.
  if (m_bSkip0Second != m_bSkip3Second) m_bSkip0Second = m_bSkip3Second = 1;
  if (m_bSkip0First != m_bSkip3First) m_bSkip0First = m_bSkip3First = 1;
  Put<DWORD>(s.dwOptionFlags, kSkip0Second, m_bSkip0Second != 0);
  Put<DWORD>(s.dwOptionFlags, kDuplex0, m_bDuplex0 != 0);
  Put<WORD>(s.wPclXlOptions, 1u << 4, m_bPrintArea != 0);
  Put<DWORD>(s.dwPclXlOptionsEx, 1u << 2, m_bMediaSwitchOff != 0);
  // Outside the printer folder the user cannot change pass-through, so the stored bit is left as
  // it was.
  if (m_bPrinterFolder) Put<WORD>(s.wTpdlOptions, 1u << 2, m_bPassThrough != 0);
  Put<DWORD>(s.dwOptionFlags, kDuplex3, m_bDuplex3 != 0);
  Put<DWORD>(s.dwOptionFlags, kSkip3Second, m_bSkip3Second != 0);
  Put<DWORD>(s.dwOptionFlags, kSkip3First, m_bSkip3First != 0);
  Put<DWORD>(s.dwOptionFlags, kSkip0First, m_bSkip0First != 0);
  // The two-bit field is cleared first because modes replace one another: going from 1 to 2
  // without clearing would store 3. Mode 2 ends up as 0x04000000.
  s.dwOptionFlags = (s.dwOptionFlags & ~kSkipModeMask) | (static_cast<DWORD>(m_bSkipMode & 3u) << 25);
  return 0;
}
