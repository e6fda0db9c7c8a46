// PDL options and output switches of the settings object (feature ids 3302
// to 3304, 3400 to 3404 and 10020): the options of the PCL XL, TPDL and PDF
// outputs, the PCL XL print area, skipping of blank pages, reverse order,
// application collation, combined source media, the compatibility reset, the
// output-bin reassignment list and silent auto-configuration.
//
// Setup record fields: +8 flags word 1 (bit 8 reassignment in use, 9 face-up
// reverse disabled, 11 face-down reverse disabled, 12 application collation
// ignored, 13 compatibility switch, 15 source media combined, 17 silent
// auto-configuration, 18/19 PCL XL options 1 and 3, 20/22 TPDL options 2 and
// 3, 23/24 blank-page method 1, 25-26 blank-page mode); +48 bit 0 raster
// mode; +193 the PDL (+192 follows it); +208 bit 4 PCL XL print area; +212
// bit 2 PCL XL option 2; +232 bit 2 TPDL option 1; +412 to +1017 the PDF
// settings, its two passwords in stored-password form.
//
// "BinReassign" (printer data, {u16 paper-source index, u16 bin id} per entry)
// is outside input: only whole entries are used.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/password_cipher.h"
#include "framework/printer_setup.h"
#include "framework/bin_reassign.h"
#include "framework/settings/driver_control.h"
#include "settings_model_header.h"
#include "settings_record.h"

using zv::settings::HeaderWord;
using zv::settings::ModelHeader;
using zv::settings::PutRecordDword;
using zv::settings::RecordDword;
using zv::settings::ModelListsPdl;

namespace {

constexpr DWORD kReassignBit = 1u << 8;
constexpr DWORD kFaceUpReverseBit = 1u << 9;
constexpr DWORD kFaceDownReverseBit = 1u << 11;
constexpr DWORD kIgnoreCollateBit = 1u << 12;
constexpr DWORD kCompatibilityBit = 1u << 13;
constexpr DWORD kCombineMediaBit = 1u << 15;
constexpr DWORD kSilentAutoConfigBit = 1u << 17;
constexpr DWORD kPclXlOption1Bit = 1u << 18;
constexpr DWORD kPclXlOption3Bit = 1u << 19;
constexpr DWORD kTpdlOption2Bit = 1u << 20;
constexpr DWORD kTpdlOption3Bit = 1u << 22;
constexpr DWORD kBlankMethod1aBit = 1u << 23;
constexpr DWORD kBlankMethod1bBit = 1u << 24;
constexpr int kBlankModeShift = 25;
constexpr DWORD kBlankModeMask = 3u << kBlankModeShift;
constexpr DWORD kRasterBit = 1u;
constexpr WORD kPrintAreaBit = 1u << 4;
constexpr DWORD kPclXlOption2Bit = 1u << 2;
constexpr WORD kTpdlOption1Bit = 1u << 2;
constexpr WORD kPdfOption1Bit = 1u << 0;
constexpr WORD kPdfEncryptBit = 1u << 1;
constexpr WORD kPdfOption2Bit = 1u << 2;
constexpr WORD kOpenPasswordBit = 1u << 0;
constexpr WORD kPermissionsPasswordBit = 1u << 1;
constexpr DWORD kFolderGivenBit = 1u << 16;

constexpr DWORD kPdlPclXl = 0;
constexpr DWORD kPdlTpdl = 3;
constexpr DWORD kPdlPdf = 7;
constexpr DWORD kMaxPdl = 11;
constexpr DWORD kOptionsSize = 12;
constexpr DWORD kPdfOptionsSize = 604;
constexpr int kPdfPasswordWidth = kSetupPdfPasswordWidth;
constexpr size_t kFolderBytes = 520;
constexpr char kBinReassignValue[] = "BinReassign";
constexpr DWORD kHeaderHighLevels = 294;


template <typename T>
void SetBit(T& word, T bit, bool on) {
  word = on ? static_cast<T>(word | bit) : static_cast<T>(word & ~bit);
}

// A switch in flags word 1: setter and getter.
BOOL SetOptionBit(CDriverControl& dc, LPCSTR pszCall, DWORD dwBit, bool bCheckAccess, BOOL bFlag) {
  if (!dc.GetSetup()) return dc.SetLastError(pszCall, DCERR_NOT_READY), FALSE;
  if (bCheckAccess && dc.UseUserRegistry()) return dc.SetLastError(pszCall, DCERR_USER_ONLY), FALSE;
  SetBit(dc.GetSetup()->dwOptionFlags, dwBit, bFlag & 1);
  return dc.SetLastError(pszCall, DCERR_OK), TRUE;
}

BOOL GetOptionBit(CDriverControl& dc, LPCSTR pszCall, DWORD dwBit, BOOL* pbFlag) {
  if (!dc.GetSetup()) return dc.SetLastError(pszCall, DCERR_NOT_READY), FALSE;
  if (!pbFlag) return dc.SetLastError(pszCall, DCERR_ARGUMENT), FALSE;
  *pbFlag = (dc.GetSetup()->dwOptionFlags & dwBit) ? TRUE : FALSE;
  return dc.SetLastError(pszCall, DCERR_OK), TRUE;
}

// A PDF password of the caller's 32-byte field as text; false when it
// leaves no byte of the stored field free (no terminator within 31 bytes).
bool PdfPasswordText(const BYTE* pField, char (&text)[kPdfPasswordWidth]) {
  std::memset(text, 0, sizeof(text));
  const void* pEnd = std::memchr(pField, 0, kPdfPasswordWidth);
  if (!pEnd) return false;
  std::memcpy(text, pField, static_cast<const BYTE*>(pEnd) - pField);
  return true;
}

void ReadPdfPassword(const BYTE* pStored, BYTE* pOut) {
  char text[kPdfPasswordWidth + 1] = {};
  std::memset(pOut, 0, kPdfPasswordWidth);
  const int n = ReadStoredPassword(pStored, kPdfPasswordWidth, text, sizeof(text));
  if (n > 0) std::memcpy(pOut, text, static_cast<size_t>(n));
  WipeSecret(text, sizeof(text));
}

}  // namespace

// ---- Output switches ----------------------------------------------------------------------

BOOL CDriverControl::SetDisableFaceUpReverse(BOOL bFlag) {
  return SetOptionBit(*this, "SetDisableFaceUpReverse", kFaceUpReverseBit, true, bFlag);
}
BOOL CDriverControl::GetDisableFaceUpReverse(BOOL* pbFlag) {
  return GetOptionBit(*this, "GetDisableFaceUpReverse", kFaceUpReverseBit, pbFlag);
}
BOOL CDriverControl::SetIgnoreAppCollate(BOOL bFlag) {
  return SetOptionBit(*this, "SetIgnoreAppCollate", kIgnoreCollateBit, true, bFlag);
}
BOOL CDriverControl::GetIgnoreAppCollate(BOOL* pbFlag) {
  return GetOptionBit(*this, "GetIgnoreAppCollate", kIgnoreCollateBit, pbFlag);
}
BOOL CDriverControl::SetCombineSourceMedia(BOOL bFlag) {
  return SetOptionBit(*this, "SetCombineSourceMedia", kCombineMediaBit, true, bFlag);
}
BOOL CDriverControl::GetCombineSourceMedia(BOOL* pbFlag) {
  return GetOptionBit(*this, "GetCombineSourceMedia", kCombineMediaBit, pbFlag);
}
BOOL CDriverControl::SetSilentAutoConfig(BOOL bFlag) {
  return SetOptionBit(*this, "SetSilentAutoConfig", kSilentAutoConfigBit, false, bFlag);
}
BOOL CDriverControl::GetSilentAutoConfig(BOOL* pbFlag) {
  return GetOptionBit(*this, "GetSilentAutoConfig", kSilentAutoConfigBit, pbFlag);
}

BOOL CDriverControl::SetPdlOption_PCLXL_PrintAreaJ(BOOL bFlag) {
  static constexpr char kCall[] = "SetPdlOption_PCLXL_PrintAreaJ";
  if (!m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  SetBit(m_pSetup->wPclXlOptions, kPrintAreaBit, bFlag & 1);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetPdlOption_PCLXL_PrintAreaJ(BOOL* pbFlag) {
  static constexpr char kCall[] = "GetPdlOption_PCLXL_PrintAreaJ";
  if (!m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pbFlag) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  *pbFlag = (m_pSetup->wPclXlOptions & kPrintAreaBit) ? TRUE : FALSE;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::SetResetCompatibility() {
  static constexpr char kCall[] = "SetResetCompatibility";
  if (!m_pModelData || !m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (UseUserRegistry()) return SetLastError(kCall, DCERR_USER_ONLY), FALSE;
  DWORD& w = m_pSetup->dwOptionFlags;
  w &= ~(kReassignBit | kFaceUpReverseBit | kCompatibilityBit | kCombineMediaBit);
  w |= kFaceDownReverseBit | kIgnoreCollateBit;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetResetCompatibility() {
  SetLastError("GetResetCompatibility", DCERR_NO_FEATURE);
  return FALSE;
}

// ---- PDL and its options --------------------------------------------------------------------

BOOL CDriverControl::SetPdlOptions(void* pRecord) {
  static constexpr char kCall[] = "SetPdlOptions";
  if (!m_pModelData || !m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  if (UseUserRegistry()) return SetLastError(kCall, DCERR_USER_ONLY), FALSE;
  const BYTE* r = static_cast<const BYTE*>(pRecord);
  const DWORD dwPdl = RecordDword(r, 0);
  const DWORD cbOptions = RecordDword(r, 4);
  if (dwPdl > kMaxPdl) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  const ModelDataRecord* pHeader = ModelHeader(*this);
  if (!pHeader) return SetLastError(kCall, DCERR_INCOMPLETE), FALSE;
  if (!ModelListsPdl(pHeader, dwPdl)) return SetLastError(kCall, DCERR_NOT_FOR_MODEL_PDL), FALSE;
  PRINTER_SETUP& s = *m_pSetup;

  if (dwPdl == kPdlPclXl) {
    if (cbOptions != kOptionsSize) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
    SetBit(s.dwOptionFlags, kPclXlOption1Bit, RecordDword(r, 8) & 1);
    SetBit(s.dwPclXlOptionsEx, kPclXlOption2Bit, RecordDword(r, 12) & 1);
    SetBit(s.dwOptionFlags, kPclXlOption3Bit, RecordDword(r, 16) & 1);
    if (s.dwOptionFlags & kPclXlOption1Bit) s.dwRasterFlags &= ~kRasterBit;
  } else if (dwPdl == kPdlTpdl) {
    if (cbOptions != kOptionsSize) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
    SetBit(s.wTpdlOptions, kTpdlOption1Bit, RecordDword(r, 8) & 1);
    SetBit(s.dwOptionFlags, kTpdlOption2Bit, RecordDword(r, 12) & 1);
    SetBit(s.dwOptionFlags, kTpdlOption3Bit, RecordDword(r, 16) & 1);
    if (s.dwOptionFlags & kTpdlOption3Bit) {
      s.wTpdlOptions &= static_cast<WORD>(~kTpdlOption1Bit);
      s.dwRasterFlags &= ~kRasterBit;
    }
  } else if (dwPdl == kPdlPdf) {
    if (cbOptions != kPdfOptionsSize) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
    const bool bOption2 = RecordDword(r, 12) & 1;
    SetBit(s.wPdfFlags, kPdfOption1Bit, RecordDword(r, 8) & 1);
    SetBit(s.wPdfFlags, kPdfOption2Bit, bOption2);
    s.wPdfMarker = bOption2 ? 2 : 1;

    const DWORD dwLevel = RecordDword(r, 16);
    if (dwLevel == 0) {
      s.wPdfFlags &= static_cast<WORD>(~kPdfEncryptBit);
    } else {
      if (dwLevel != 1 && dwLevel != 2 && dwLevel != 3 && dwLevel != 5)
        return SetLastError(kCall, DCERR_RANGE), FALSE;
      if ((dwLevel == 3 || dwLevel == 5) && HeaderWord(pHeader, kHeaderHighLevels) == 0)
        return SetLastError(kCall, DCERR_UNSUPPORTED), FALSE;
      // Both passwords are checked before the encryption settings change:
      // one that would fill its stored field is refused, never cut.
      char permissions[kPdfPasswordWidth], open[kPdfPasswordWidth];
      const bool bTexts = PdfPasswordText(r + 20, permissions) && PdfPasswordText(r + 52, open);
      BYTE storedPermissions[kPdfPasswordWidth] = {}, storedOpen[kPdfPasswordWidth] = {};
      const bool bOk = bTexts && WriteStoredPassword(storedPermissions, kPdfPasswordWidth, permissions) &&
                       WriteStoredPassword(storedOpen, kPdfPasswordWidth, open);
      WipeSecret(permissions, sizeof(permissions));
      WipeSecret(open, sizeof(open));
      if (!bOk) {
        WipeSecret(storedPermissions, sizeof(storedPermissions));
        WipeSecret(storedOpen, sizeof(storedOpen));
        return SetLastError(kCall, DCERR_BAD_TEXT), FALSE;
      }
      s.wPdfFlags |= kPdfEncryptBit;
      s.wPdfEncryption = static_cast<WORD>(dwLevel);
      SetBit(s.wPdfPasswordFlags, kPermissionsPasswordBit, r[20] != 0);
      SetBit(s.wPdfPasswordFlags, kOpenPasswordBit, r[52] != 0);
      std::memcpy(s.szPdfPermissionsPassword, storedPermissions, kPdfPasswordWidth);
      std::memcpy(s.szPdfOpenPassword, storedOpen, kPdfPasswordWidth);
      WipeSecret(storedPermissions, sizeof(storedPermissions));
      WipeSecret(storedOpen, sizeof(storedOpen));
    }

    const DWORD dwSave = RecordDword(r, 84);
    if (dwSave == 0) {
      s.wPdfSaveToFile &= static_cast<WORD>(~1u);
    } else {
      s.wPdfSaveToFile |= 1;
      s.dwPdfSaveOptions = (s.dwPdfSaveOptions & ~0xFFu) | (dwSave == 1 ? 0u : 2u);
      const DWORD dwFolder = RecordDword(r, 88);
      if (dwFolder == 0) {
        s.dwPdfSaveOptions &= ~kFolderGivenBit;
      } else {
        s.dwPdfSaveOptions |= kFolderGivenBit;
        s.dwPdfSaveOptions = (s.dwPdfSaveOptions & ~0xFF00u) | ((dwFolder == 1 ? 0u : 1u) << 8);
        std::memcpy(s.wszPdfFolder, r + 92, kFolderBytes);
      }
    }
  }
  StorePdl(dwPdl);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetPdlOptions(void* pRecord) {
  static constexpr char kCall[] = "GetPdlOptions";
  if (!m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  BYTE* r = static_cast<BYTE*>(pRecord);
  const DWORD dwPdl = RecordDword(r, 0);
  const DWORD cbOptions = RecordDword(r, 4);
  if (dwPdl > kMaxPdl) return SetLastError(kCall, DCERR_RANGE), FALSE;
  const PRINTER_SETUP& s = *m_pSetup;
  if (dwPdl == kPdlPclXl || dwPdl == kPdlTpdl) {
    if (cbOptions < kOptionsSize) return SetLastError(kCall, DCERR_RECORD_SMALL), FALSE;
  } else if (dwPdl == kPdlPdf) {
    if (cbOptions < kPdfOptionsSize) return SetLastError(kCall, DCERR_RECORD_SMALL), FALSE;
  } else {
    return SetLastError(kCall, DCERR_PDL_NO_OPTIONS), FALSE;
  }

  if (dwPdl == kPdlPclXl) {
    PutRecordDword(r, 8, (s.dwOptionFlags & kPclXlOption1Bit) ? 1 : 0);
    PutRecordDword(r, 12, (s.dwPclXlOptionsEx & kPclXlOption2Bit) ? 1 : 0);
    PutRecordDword(r, 16, (s.dwOptionFlags & kPclXlOption3Bit) ? 1 : 0);
  } else if (dwPdl == kPdlTpdl) {
    PutRecordDword(r, 8, (s.wTpdlOptions & kTpdlOption1Bit) ? 1 : 0);
    PutRecordDword(r, 12, (s.dwOptionFlags & kTpdlOption2Bit) ? 1 : 0);
    PutRecordDword(r, 16, (s.dwOptionFlags & kTpdlOption3Bit) ? 1 : 0);
  } else {
    const bool bEncrypted = s.wPdfFlags & kPdfEncryptBit;
    PutRecordDword(r, 8, (s.wPdfFlags & kPdfOption1Bit) ? 1 : 0);
    PutRecordDword(r, 12, (s.wPdfFlags & kPdfOption2Bit) ? 1 : 0);
    PutRecordDword(r, 16, bEncrypted ? s.wPdfEncryption : 0);
    std::memset(r + 20, 0, 2 * kPdfPasswordWidth);
    if (bEncrypted && (s.wPdfPasswordFlags & kPermissionsPasswordBit))
      ReadPdfPassword(s.szPdfPermissionsPassword, r + 20);
    if (bEncrypted && (s.wPdfPasswordFlags & kOpenPasswordBit)) ReadPdfPassword(s.szPdfOpenPassword, r + 52);
    const bool bSave = s.wPdfSaveToFile & 1;
    PutRecordDword(r, 84, !bSave ? 0 : ((s.dwPdfSaveOptions & 0xFF) ? 2 : 1));
    const DWORD dwFolder = bSave && (s.dwPdfSaveOptions & kFolderGivenBit) ? ((s.dwPdfSaveOptions & 0xFF00) ? 2 : 1) : 0;
    PutRecordDword(r, 88, dwFolder);
    if (dwFolder)
      std::memcpy(r + 92, s.wszPdfFolder, kFolderBytes);
    else
      std::memset(r + 92, 0, kFolderBytes);
  }
  return SetLastError(kCall, DCERR_OK), TRUE;
}

// ---- Skipping blank pages ---------------------------------------------------------------

BOOL CDriverControl::SetPdlOption_SkipBlankPage(INT nValue, DWORD* pSlot1, DWORD* pSlot2, DWORD* pSlot3) {
  static constexpr char kCall[] = "SetPdlOption_SkipBlankPage";
  if (!m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  // The save fields are the first byte of their slots.
  auto* pPclXlRaster = reinterpret_cast<BYTE*>(pSlot1);
  auto* pTpdlRaster = reinterpret_cast<BYTE*>(pSlot2);
  auto* pTpdlOption1 = reinterpret_cast<BYTE*>(pSlot3);
  const BYTE bPdl = m_pSetup->bPdlId;
  DWORD& w = m_pSetup->dwOptionFlags;
  if (nValue == 1 || nValue == 2) {
    if (bPdl != kPdlPclXl && bPdl != kPdlTpdl) return FALSE;
    w = (w & ~kBlankModeMask) | (static_cast<DWORD>(nValue) << kBlankModeShift);
    if (pTpdlOption1) *pTpdlOption1 = (m_pSetup->wTpdlOptions & kTpdlOption1Bit) ? 1 : 0;
    m_pSetup->wTpdlOptions &= static_cast<WORD>(~kTpdlOption1Bit);
    if (nValue == 1) {
      w &= ~(kTpdlOption3Bit | kPclXlOption1Bit);
      w |= kBlankMethod1aBit | kBlankMethod1bBit;
    } else {
      w |= kTpdlOption3Bit | kPclXlOption1Bit;
      w &= ~(kBlankMethod1aBit | kBlankMethod1bBit);
    }
    BOOL bRaster = FALSE;
    GetGDIMode(&bRaster);
    BYTE* pSave = bPdl == kPdlTpdl ? pTpdlRaster : pPclXlRaster;
    if (pSave) *pSave = bRaster ? 1 : 0;
    SetGDIMode(FALSE);
  } else {
    w &= ~kBlankModeMask;
    SetBit(m_pSetup->wTpdlOptions, kTpdlOption1Bit, pTpdlOption1 && (*pTpdlOption1 & 1));
    w &= ~(kTpdlOption3Bit | kBlankMethod1aBit | kBlankMethod1bBit | kPclXlOption1Bit);
    if (bPdl == kPdlTpdl) SetGDIMode(pTpdlRaster && *pTpdlRaster ? TRUE : FALSE);
    if (bPdl == kPdlPclXl) SetGDIMode(pPclXlRaster && *pPclXlRaster ? TRUE : FALSE);
  }
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetPdlOption_SkipBlankPage(void* pRecord) {
  static constexpr char kCall[] = "GetPdlOption_SkipBlankPage";
  if (!m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  PutRecordDword(pRecord, 0, (m_pSetup->dwOptionFlags & kBlankModeMask) >> kBlankModeShift);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

// ---- Output-bin reassignment ------------------------------------------------------------------

BOOL CDriverControl::CheckBinReassignList(const void* pRecord) {
  if (!pRecord) return SetLastError("CheckBinReassignList", DCERR_ARGUMENT), FALSE;
  const BYTE* r = static_cast<const BYTE*>(pRecord);
  return BinReassignIdsUnique(r + 4, static_cast<INT>(RecordDword(r, 0))) ? TRUE : FALSE;
}

BOOL CDriverControl::SetBinReassignList(void* pRecord) {
  static constexpr char kCall[] = "SetBinReassignList";
  if (!m_hPrinter || !m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  if (UseUserRegistry()) return SetLastError(kCall, DCERR_USER_ONLY), FALSE;
  const INT nCount = static_cast<INT>(RecordDword(pRecord, 0));
  // At most 10000 entries, as the record size of a save says.
  if (nCount < 0 || nCount > 10000) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  if (nCount == 0) {
    if (!QueueRemoveRegData(m_hPrinter, kBinReassignValue)) return SetLastError(kCall, DCERR_MEMORY), FALSE;
    m_pSetup->dwOptionFlags &= ~kReassignBit;
    return SetLastError(kCall, DCERR_OK), TRUE;
  }
  if (!CheckBinReassignList(pRecord)) return SetLastError(kCall, DCERR_BAD_LIST), FALSE;
  if (!QueueRegData(m_hPrinter, kBinReassignValue, REG_BINARY, static_cast<const BYTE*>(pRecord) + 4,
                    static_cast<DWORD>(nCount) * 4))
    return SetLastError(kCall, DCERR_MEMORY), FALSE;
  m_pSetup->dwOptionFlags |= kReassignBit;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetBinReassignList(void* pRecord) {
  static constexpr char kCall[] = "GetBinReassignList";
  if (!m_hPrinter || !m_pSetup || !m_pModelData) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  BYTE* r = static_cast<BYTE*>(pRecord);
  const INT nCapacity = static_cast<INT>(RecordDword(r, 0));
  std::vector<BYTE> entries;
  if (m_pSetup->dwOptionFlags & kReassignBit) {
    DWORD dwType = 0, cb = 0;
    BYTE* p = LoadRegDataMemCached(m_hPrinter, kBinReassignValue, &dwType, &cb);
    if (p) entries.assign(p, p + (cb / 4) * 4);  // whole entries only
    std::free(p);
    if (entries.empty()) {
      SetLastError(kCall, DCERR_NO_STORED_VALUE);
      PutRecordDword(r, 0, 0);
      return SetLastError(kCall, DCERR_OK), TRUE;
    }
  } else {
    const INT nSources = m_pModelData->CopyPaperSources(nullptr);
    std::vector<BYTE> sources(static_cast<size_t>(nSources > 0 ? nSources : 0) * MD_PAPER_SOURCE_SIZE);
    if (nSources > 0) m_pModelData->CopyPaperSources(sources.data());
    for (INT i = 0; i < nSources; ++i) {
      WORD wBin;
      std::memcpy(&wBin, sources.data() + static_cast<size_t>(i) * MD_PAPER_SOURCE_SIZE + 14, sizeof(wBin));
      const WORD wIndex = static_cast<WORD>(i);
      entries.insert(entries.end(), reinterpret_cast<const BYTE*>(&wIndex), reinterpret_cast<const BYTE*>(&wIndex) + 2);
      entries.insert(entries.end(), reinterpret_cast<const BYTE*>(&wBin), reinterpret_cast<const BYTE*>(&wBin) + 2);
    }
  }
  const INT nCount = static_cast<INT>(entries.size() / 4);
  PutRecordDword(r, 0, static_cast<DWORD>(nCount));
  if (nCapacity < nCount) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  if (!entries.empty()) std::memcpy(r + 4, entries.data(), entries.size());
  return SetLastError(kCall, DCERR_OK), TRUE;
}
