// Print quality, greyscale, TrueType handling, image options, halftone
// screens and thin lines of the settings object (features 40 to 49), and the
// print-quality presets the quality setter applies.
//
// A quality mode is one of three presets (0 to 2) or the custom quality (3).
// Which modes a printer offers and what each preset means come from the
// model's per-PDL quality record (section 19) and the resolution indexes of
// the model header.
#include <cmath>
#include <cstring>

#include "framework/byte_fields.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/settings/driver_control.h"

using zv::ReadAt;
using zv::WriteAt;

namespace {

namespace mh = model_header;

// Model-header fields (offsets from the start of the header record).
constexpr size_t kHdrQualityClassIdx = 32;  // W32..W38: high, medium, low, draft
constexpr size_t kHdrTypeQualityIdx = 40;   // W40..W46: quality types 0..3
constexpr size_t kHdrEconomyLevelField = 296;
constexpr size_t kHdrCustomPresetRule = 308;
constexpr size_t kHdrFieldsEnd = 312;

// A flag of the header's flag words (the header is known to reach
// kHdrFieldsEnd).
bool HeaderHas(const BYTE* h, ModelHeaderFlag flag) { return (ReadAt<DWORD>(h, flag.offset) >> flag.bit) & 1u; }

// Section-19 fields.
constexpr size_t kQualMarker = 14;
constexpr size_t kQualModes = 32;
constexpr size_t kQualTypes = 38;  // 38, 40, 42, 44: presets 0..3

// pdMain bits.
constexpr DWORD kDocSmoothing = 1u << 4;
constexpr WORD kColorFlagCustomLevel = 1u << 5;
constexpr WORD kImgTextBlack = 1u << 0;
constexpr WORD kImgNegative = 1u << 1;
constexpr WORD kImgMirror = 1u << 2;
constexpr WORD kImgOptShift = 6;
constexpr WORD kImgOptMask = 0xFu << kImgOptShift;
constexpr WORD kImgMonoBlack = 1u << 10;
constexpr DWORD kHtDefault = 1u << 0;
constexpr DWORD kHtAccurate = 1u << 1;
constexpr DWORD kHtSameShape = 1u << 2;
constexpr DWORD kHtPerInch = 1u << 3;
constexpr DWORD kHtKindShift = 4;
constexpr DWORD kHtKindMask = 0xFu << kHtKindShift;

constexpr DWORD kGuiLockGroupEconomy = 0x04;
constexpr WORD kPdlPostScript = 3;
constexpr BYTE kPdlXps = 11;

// Private blocks that count as active when their u32 at 20 is non-zero.
constexpr size_t kSecurityActiveAt = 20;

// A resolution with its fine flag. The position in the table below is both the quality type found
// in the model records and the resolution code callers use in feature 40.
struct QualityType {
  DWORD dwResolution;
  BYTE bFine;
};
// The order is fixed: ResolutionCode and QualityTypeOf return these positions, and
// SetCustomQuality uses the caller's code as the index. Position 1 is 600 fine and position 2
// plain 600.
constexpr QualityType kQualityTypes[] = {{1200, 0}, {600, 1}, {600, 0}, {300, 0}};

// The model header when it holds every field read here.
const BYTE* HeaderOf(const CMDXData* pModel) {
  // Null stands for a missing and for a short record alike, so later reads at fixed offsets below
  // 312 stay inside the header.
  const ModelDataRecord* p = pModel ? pModel->GetMDBase() : nullptr;
  return p && p->dwLength >= kHdrFieldsEnd ? reinterpret_cast<const BYTE*>(p) : nullptr;
}

const BYTE* QualityRecordOf(const CMDXData* pModel, WORD wPdl) {
  // The length is tested once here, so callers can read the mode mask and the type words at fixed
  // offsets without further bounds tests.
  const ModelDataRecord* p = pModel ? pModel->GetPdlQualityEntry(wPdl) : nullptr;
  return p && p->dwLength >= MD_PDL_QUALITY_SIZE ? reinterpret_cast<const BYTE*>(p) : nullptr;
}

// A resolution code of feature 40: 0 1200, 1 600 fine, 2 600, 3 300.
INT ResolutionCode(DWORD dwDpi, bool bFine) {
  // The fine flag matters at 600 alone. A fine 1200 still gives code 0 here, whereas QualityTypeOf
  // answers -1 for it.
  switch (dwDpi) {
    case 300: return 3;
    case 600: return bFine ? 1 : 2;
    case 1200: return 0;
    default: return -1;
  }
}

// The quality type of a (resolution, fine) pair of a preset entry, -1 for a
// pair no type has.
INT QualityTypeOf(DWORD dwDpi, BYTE bFine) {
  // 600 is settled first because it is the one resolution with both forms; after that a fine flag
  // rules out a match. So (1200, 1) gives -1 and (300, 0) gives 3.
  if (dwDpi == 600) return bFine ? 1 : 2;
  if (bFine) return -1;
  return dwDpi == 1200 ? 0 : dwDpi == 300 ? 3 : -1;
}

bool IsColorModel(const BYTE* pHeader) { return HeaderHas(pHeader, mh::kColorDevice); }

}  // namespace

// ---- Presets --------------------------------------------------------------------

bool CDriverControl::IsBlock60000Active() {
  const PrivateBlockHeader* p = m_pDevMode ? FindDevModeBlock(m_pDevMode, kBlockIdSecurityWatermark, 0) : nullptr;
  return zv::BlockField<DWORD>(p, kSecurityActiveAt) != 0;
}

bool CDriverControl::IsBlock60003Active() {
  const PrivateBlockHeader* p = m_pDevMode ? FindDevModeBlock(m_pDevMode, kBlockIdSecurityPackage, 0) : nullptr;
  return zv::BlockField<DWORD>(p, kSecurityActiveAt) != 0;
}

// The answer depends on the PDL of the main block. A mode is offered when its bit is set in the
// mask word, so a mask of 9 offers modes 0 and 3. Without a main block or a quality record no mode
// is offered.
bool CDriverControl::IsQualityModeAvailable(INT nMode) {
  if (!m_pMainBlock || nMode < 0 || nMode > 3) return false;
  const BYTE* r = QualityRecordOf(m_pModelData, m_pMainBlock->wPdlId);
  return r && (ReadAt<WORD>(r, kQualModes) & (1u << nMode));
}

// A missing record counts as unrestricted. A restriction needs three things at once: the header
// flag or XPS, the lean-print flag, and a marker of 1. SetPrintQuality3 combines the answer with
// the active security blocks.
bool CDriverControl::IsQualityUnrestricted(const ModelDataRecord* pQuality) {
  const BYTE* h = HeaderOf(m_pModelData);
  if (!h || !pQuality || pQuality->dwLength < MD_PDL_QUALITY_SIZE) return true;
  const bool bRestrictedClass =
      HeaderHas(h, mh::kQualityRecordResolution) || (m_pMainBlock && m_pMainBlock->wPdlId == kPdlXps);
  const bool bSingleLevel = HeaderHas(h, mh::kLeanPrintUnavailable);
  return !(bRestrictedClass && bSingleLevel && ReadAt<WORD>(pQuality, kQualMarker) == 1);
}

// Fills one entry from its quality type: type 1 gives 600, fine, and the index at header offset
// 42. An entry or type out of range changes nothing, and without a header just the index is left
// alone.
void CDriverControl::SetQualityPresetEntry(QualityPreset* pTable, INT nEntry, INT nType) {
  const BYTE* h = HeaderOf(m_pModelData);
  if (!pTable || nEntry < 0 || nEntry >= kQualityPresetCount || nType < 0 || nType > 3) return;
  QualityPreset& e = pTable[nEntry];
  e.dwResolution = kQualityTypes[nType].dwResolution;
  e.bFine = kQualityTypes[nType].bFine;
  if (h) e.wQualityIdx = ReadAt<WORD>(h, kHdrTypeQualityIdx + 2 * nType);
}

// Looks up the index of the custom entry from its resolution pair, so it must run after the pair
// is set. A pair that no type has keeps the previous index.
void CDriverControl::SetPresetResolutionId(QualityPreset* pTable) {
  const BYTE* h = HeaderOf(m_pModelData);
  if (!pTable || !h) return;
  QualityPreset& e = pTable[3];
  const INT nType = QualityTypeOf(e.dwResolution, e.bFine);
  if (nType >= 0) e.wQualityIdx = ReadAt<WORD>(h, kHdrTypeQualityIdx + 2 * nType);
}

// Settles the custom entry from the PDL and the quality type. It can also change the main block,
// since one branch clears bCustomFast1200.
void CDriverControl::SetCustomQualityPreset(QualityPreset* pTable, INT nType) {
  const BYTE* h = HeaderOf(m_pModelData);
  if (!pTable || !m_pMainBlock || !h) return;
  QualityPreset& e = pTable[3];
  PDMAIN& pd = *m_pMainBlock;
  const WORD wPdl = pd.wPdlId;
  // These PDLs get plain 600 whatever custom resolution is saved. The saved value is not touched
  // here, but SetPrintQuality4 later writes the entry back over it.
  if (wPdl == 1 || wPdl == 2 || wPdl == 7) {
    e.dwResolution = 600;
    e.bFine = 0;
  } else if (nType == 0 || nType == 1 || (nType == 2 && ReadAt<WORD>(h, kHdrCustomPresetRule) == 3)) {
    // Types 0 and 1 may keep the fine form, and type 2 joins them when the header's rule word is
    // 3.
    e.dwResolution = pd.dwCustomResolution;
    e.bFine = pd.bCustomFast1200;
  } else if (nType == 2 || nType == 3) {
    e.dwResolution = pd.dwCustomResolution;
    // Cleared in the main block as well as in the entry, so that both describe the plain
    // resolution.
    pd.bCustomFast1200 = 0;
    e.bFine = 0;
  } else {
    return;
  }
  SetPresetResolutionId(pTable);
}

// Builds the table without applying it: entries 0 to 2 from the quality record, entry 3 from the
// custom settings. Later steps overwrite earlier ones, so their order decides the outcome.
// SetPrintQuality4 passes a zeroed table and copies the result into the job.
BOOL CDriverControl::SetPrintQuality3(QualityPreset* pTable) {
  if (!pTable || !m_pMainBlock || !m_pSetup) {
    SetLastError("SetPrintQuality", DCERR_NOT_READY);
    return FALSE;
  }
  PDMAIN& pd = *m_pMainBlock;
  const WORD wPdl = pd.wPdlId;
  const ModelDataRecord* pRecord = m_pModelData ? m_pModelData->GetPdlQualityEntry(wPdl) : nullptr;
  const BYTE* r = QualityRecordOf(m_pModelData, wPdl);
  if (!r) return FALSE;
  const bool bWatermark = IsBlock60000Active();
  const bool bPackage = IsBlock60003Active();
  const bool bUnrestricted = IsQualityUnrestricted(pRecord);
  // Either active block is enough. The presets then lose smoothing, and entry 2 also its
  // lean-print level.
  const bool bRestricted = (bWatermark || bPackage) && !bUnrestricted;
  for (INT i = 0; i < 3; ++i) {
    QualityPreset& e = pTable[i];
    e.dwIndex = static_cast<DWORD>(i);
    e.dwPdlId = wPdl;
    e.bQualityFlag = bRestricted ? 0 : 1;
    // Entries 0 and 1 carry no lean-print level; entry 2 gets level 1, or 0 when restricted.
    e.bLevel = i < 2 ? 0 : e.bQualityFlag;
    SetQualityPresetEntry(pTable, i, ReadAt<WORD>(r, kQualTypes + 2 * i));
  }
  QualityPreset& c = pTable[3];
  c.dwIndex = 3;
  // The custom entry's type word sits at 38 + 6 = 44.
  SetCustomQualityPreset(pTable, ReadAt<WORD>(r, kQualTypes + 6));
  // This administrator flag fixes the custom entry to plain 600 without smoothing or lean print,
  // replacing what the call above took from the saved settings.
  if (m_pSetup->sAdminFlags.dwFlags & (1u << 18)) {
    c.bQualityFlag = 0;
    c.bLevel = 0;
    c.dwResolution = 600;
    c.bFine = 0;
  } else {
    c.bQualityFlag = pd.bCustomSmoothing;
    c.bLevel = pd.LeanPrint.bLevel;
    if (bWatermark && bUnrestricted) {
      c.dwResolution = 600;
      c.bFine = 0;
    }
  }
  c.dwPdlId = wPdl;
  // A resolution of 1 matches no quality type, so plain 600 takes its place.
  if (c.dwResolution == 1) {
    c.dwResolution = 600;
    c.bFine = 0;
  }
  // Runs last, so the job's current resolution wins over the custom, administrator and watermark
  // choices above.
  if (pd.bNo1200Dpi && bUnrestricted) {
    c.dwResolution = pd.dwResolution;
    c.bFine = (pd.dwResolutionFlags & 1u) ? 1 : 0;
  }
  return TRUE;
}

// Applies one preset to the main block and the DEVMODE. The table is complete before any field is
// assigned here, and its custom entry is saved back whichever preset was chosen.
BOOL CDriverControl::SetPrintQuality4(INT nPreset) {
  QualityPreset table[kQualityPresetCount] = {};
  const BYTE* h = HeaderOf(m_pModelData);
  if (!h || !m_pMainBlock || nPreset < 0 || nPreset > 3 || !SetPrintQuality3(table)) {
    SetLastError("SetPrintQuality", DCERR_NOT_READY);
    return FALSE;
  }
  PDMAIN& pd = *m_pMainBlock;
  const QualityPreset& e = table[nPreset];
  pd.dwQualityMode = static_cast<LONG>(e.dwIndex);
  pd.dwResolution = e.dwResolution;
  pd.dwResolutionFlags = (pd.dwResolutionFlags & ~1u) | (e.bFine ? 1u : 0u);
  pd.dwFlags = (pd.dwFlags & ~kDocSmoothing) | (e.bQualityFlag ? kDocSmoothing : 0);
  SetLeanPrintLevel(pd, e.bLevel & 0xF);
  // The index is looked up again from the final pair, because SetPrintQuality3 can change the
  // custom entry's resolution after its index was set. A custom 1200 forced to plain 600 thus gets
  // type 2 here.
  const INT nType = QualityTypeOf(e.dwResolution, e.bFine);
  if (nType >= 0) {
    pd.wQualityIdx = ReadAt<WORD>(h, kHdrTypeQualityIdx + 2 * nType);
    pd.dwResolutionIdx = static_cast<DWORD>(nType);
  }
  const QualityPreset& c = table[3];
  pd.dwCustomResolution = c.dwResolution;
  pd.bCustomFast1200 = c.bFine;
  pd.bCustomSmoothing = c.bQualityFlag;
  pd.LeanPrint.bLevel = c.bLevel;
  if (m_pDevMode) {
    // These models take a quality class in dmPrintQuality, which a DEVMODE encodes as a negative
    // DMRES value. If no class has the chosen index, the member keeps its value. Other models get
    // the resolution itself in both members.
    if (HeaderHas(h, mh::kQualityCodes)) {
      // Draft is tested last, so it wins when several classes share an index.
      const SHORT classes[] = {DMRES_HIGH, DMRES_MEDIUM, DMRES_LOW, DMRES_DRAFT};
      for (int k = 0; k < 4; ++k)
        if (pd.wQualityIdx == ReadAt<WORD>(h, kHdrQualityClassIdx + 2 * k)) m_pDevMode->dmPrintQuality = classes[k];
    } else {
      m_pDevMode->dmPrintQuality = static_cast<SHORT>(e.dwResolution);
      m_pDevMode->dmYResolution = static_cast<SHORT>(e.dwResolution);
    }
  }
  return TRUE;
}

// ---- Print quality (40) -------------------------------------------------------------

BOOL CDriverControl::SetPrintQuality(void* pRecord) {
  if (!m_pDevMode || !m_pModelData || !m_pMainBlock || !pRecord) {
    SetLastError("SetPrintQuality", DCERR_NOT_READY);
    return FALSE;
  }
  if (IsSettingGUILocked(kGuiLockGroupEconomy)) {
    SetLastError("SetPrintQuality", DCERR_GUI_LOCKED);
    return FALSE;
  }
  if (!HeaderOf(m_pModelData)) return FALSE;
  // The record holds an INT mode at 0, an INT resolution code at 4, a BYTE for smoothing at 8 and
  // an INT lean-print level at 12; GetPrintQuality writes the same layout. The last three are read
  // for mode 3 alone.
  const INT nMode = ReadAt<INT>(pRecord, 0);
  if (!IsQualityModeAvailable(nMode)) {
    SetLastError("SetPrintQuality", DCERR_NOT_FOR_PDL);
    return FALSE;
  }
  if (nMode == 3)
    return SetCustomQuality(ReadAt<INT>(pRecord, 4), ReadAt<BYTE>(pRecord, 8) != 0, ReadAt<INT>(pRecord, 12));
  if (!SetPrintQuality4(nMode)) return FALSE;
  SetLastError("SetPrintQuality", DCERR_OK);
  return TRUE;
}

// Applies a custom quality directly, without the preset table, and makes the readiness and lock
// tests itself rather than relying on SetPrintQuality.
BOOL CDriverControl::SetCustomQuality(INT nResolution, BOOL bSmoothing, INT nLevel) {
  if (!m_pDevMode || !m_pModelData || !m_pMainBlock) {
    SetLastError("SetPrintQuality", DCERR_NOT_READY);
    return FALSE;
  }
  if (IsSettingGUILocked(kGuiLockGroupEconomy)) {
    SetLastError("SetPrintQuality", DCERR_GUI_LOCKED);
    return FALSE;
  }
  const BYTE* h = HeaderOf(m_pModelData);
  if (nResolution < 0 || nResolution > 3 || nLevel < 0 || nLevel > 5 || !h) return FALSE;
  PDMAIN& pd = *m_pMainBlock;
  if (nLevel != 0) {
    BYTE bLevel = static_cast<BYTE>(nLevel);
    if (ReadAt<WORD>(h, kHdrEconomyLevelField) == 0) {
      // When the header's level field is 0, a printer without several levels gets level 1 whatever
      // was asked, so 4 becomes 1.
      if (HeaderHas(h, mh::kLeanPrintUnavailable) || !HeaderHas(h, mh::kSeveralLeanPrintLevels)) bLevel = 1;
    }
    // The restore level, the level set by SetLeanPrintLevel and LeanPrint.bLevel have to change
    // together; SetPrintQuality3 reads the last of them for the custom entry.
    pd.wLeanPrintRestoreLevel = bLevel;
    SetLeanPrintLevel(pd, bLevel);
    pd.LeanPrint.bLevel = bLevel;
    pd.dwQualityMode = 3;
    pd.Color.wFlags &= static_cast<WORD>(~kColorFlagCustomLevel);
  } else {
    pd.wLeanPrintRestoreLevel = 0;
    SetLeanPrintLevel(pd, 0);
    pd.LeanPrint.bLevel = 0;
  }
  // The setup record's PDL is preferred, and the main block's serves when there is no setup.
  const WORD wPdl = m_pSetup ? m_pSetup->bPdlId : pd.wPdlId;
  if (!m_pModelData->FindPdlQuality(wPdl, static_cast<DWORD>(nResolution))) {
    SetLastError("SetPrintQuality", DCERR_NOT_FOR_PDL);
    return FALSE;
  }
  // The code is the table index: 1 stores 600 with the fine flag, which GetPrintQuality turns back
  // into 1.
  const QualityType& t = kQualityTypes[nResolution];
  m_pDevMode->dmPrintQuality = static_cast<SHORT>(t.dwResolution);
  m_pDevMode->dmYResolution = static_cast<SHORT>(t.dwResolution);
  pd.dwQualityMode = 3;
  pd.dwCustomResolution = t.dwResolution;
  pd.bCustomFast1200 = t.bFine;
  pd.dwFlags = (pd.dwFlags & ~kDocSmoothing) | (bSmoothing ? kDocSmoothing : 0);
  SetLastError("SetPrintQuality", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetPrintQuality(void* pRecord) {
  if (!m_pDevMode || !m_pMainBlock || !pRecord) {
    SetLastError("GetPrintQuality", DCERR_NOT_READY);
    return FALSE;
  }
  const BYTE* h = HeaderOf(m_pModelData);
  if (!h) {
    SetLastError("GetPrintQuality", DCERR_NO_HEADER);
    return FALSE;
  }
  const PDMAIN& pd = *m_pMainBlock;
  const LONG nMode = pd.dwQualityMode;
  // A stored mode outside 0 to 3 leaves the caller's first field as it was, and the call goes on.
  if (nMode >= 0 && nMode <= 3) WriteAt<INT>(pRecord, 0, nMode);
  // The fine flag has two homes: custom mode keeps it in bCustomFast1200, the presets in bit 0 of
  // the resolution flags.
  const bool bFine = nMode == 3 ? pd.bCustomFast1200 != 0 : (pd.dwResolutionFlags & 1u) != 0;
  // The sign is kept on purpose of the tests below: a class such as DMRES_HIGH (-4) becomes a huge
  // value that ResolutionCode rejects unless pdMain's resolution replaces it.
  DWORD dwDpi = static_cast<DWORD>(static_cast<INT>(m_pDevMode->dmPrintQuality));
  // With DEVMODE quality classes the DEVMODE names a class, not a
  // resolution: the applied resolution is in pdMain.
  if (m_pDevMode->dmPrintQuality < 0 && HeaderHas(h, mh::kQualityCodes))
    dwDpi = nMode == 3 ? pd.dwCustomResolution : pd.dwResolution;
  const INT nCode = ResolutionCode(dwDpi, bFine);
  if (nCode < 0) {
    // A resolution without a code is reported as zeros in these three fields, and the call still
    // succeeds.
    WriteAt<INT>(pRecord, 4, 0);
    WriteAt<BYTE>(pRecord, 8, 0);
    WriteAt<INT>(pRecord, 12, 0);
  } else {
    WriteAt<INT>(pRecord, 4, nCode);
    WriteAt<BYTE>(pRecord, 8, (pd.dwFlags & kDocSmoothing) ? 1 : 0);
    INT nLevel = GetLeanPrintLevel(pd);
    // A printer without several levels reports any non-zero level as 3.
    if (nLevel != 0 && !HeaderHas(h, mh::kSeveralLeanPrintLevels)) nLevel = 3;
    WriteAt<INT>(pRecord, 12, nLevel);
  }
  SetLastError("GetPrintQuality", DCERR_OK);
  return TRUE;
}

// ---- Greyscale (41) -----------------------------------------------------------------

BOOL CDriverControl::SetGrayscale(INT nBrightness, INT nContrast) {
  if (!m_pMainBlock) {
    SetLastError("SetGrayscale", DCERR_NOT_READY);
    return FALSE;
  }
  // Both values are tested before either is stored, so the pair changes together or not at all.
  if (nBrightness < -100 || nBrightness > 100 || nContrast < -100 || nContrast > 100) return FALSE;
  m_pMainBlock->sMonoBrightness = static_cast<SHORT>(nBrightness);
  m_pMainBlock->sMonoContrast = static_cast<SHORT>(nContrast);
  SetLastError("SetGrayscale", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetGrayscale(INT* pnBrightness, INT* pnContrast) {
  if (!m_pMainBlock) {
    SetLastError("GetGrayscale", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pnBrightness || !pnContrast) {
    SetLastError("GetGrayscale", DCERR_ARGUMENT);
    return FALSE;
  }
  *pnBrightness = m_pMainBlock->sMonoBrightness;
  *pnContrast = m_pMainBlock->sMonoContrast;
  SetLastError("GetGrayscale", DCERR_OK);
  return TRUE;
}

// ---- TrueType handling (42) ---------------------------------------------------------

BOOL CDriverControl::SetImageFont(INT nOption) {
  if (!m_pDevMode) {
    SetLastError("SetImageFont", DCERR_NOT_READY);
    return FALSE;
  }
  if (m_pMainBlock) {
    if (nOption != 1 && nOption != 2 && nOption != 3 && nOption != 257) return FALSE;
    // The PostScript-compatible option means nothing to the other PDLs.
    if (nOption == 257 && m_pMainBlock->wPdlId != kPdlPostScript) return TRUE;
  }
  // dmTTOption holds the DEVMODE's own option codes, so the value is stored without conversion.
  m_pDevMode->dmTTOption = static_cast<SHORT>(nOption);
  SetLastError("SetImageFont", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetImageFont(void* pRecord) {
  if (!m_pDevMode) {
    SetLastError("GetImageFont", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetImageFont", DCERR_ARGUMENT);
    return FALSE;
  }
  WriteAt<INT>(pRecord, 0, m_pDevMode->dmTTOption);
  SetLastError("GetImageFont", DCERR_OK);
  return TRUE;
}

// ---- Image optimisation and image options (43, 44) -----------------------------------

BOOL CDriverControl::SetImageOptimization(INT nValue) {
  if (!m_pMainBlock) {
    SetLastError("SetImageOptimization", DCERR_NOT_READY);
    return FALSE;
  }
  if (nValue != 0 && nValue != 1) return FALSE;
  // The value sits in bits 6 to 9, so 1 becomes 0x40. Other PDLs keep their bits unchanged, yet
  // success is recorded.
  WORD& w = m_pMainBlock->Graphics.wFlags;
  if (m_pMainBlock->wPdlId == kPdlPostScript)
    w = static_cast<WORD>((w & ~kImgOptMask) | (static_cast<WORD>(nValue) << kImgOptShift));
  SetLastError("SetImageOptimization", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetImageOptimization(void* pRecord) {
  if (!m_pMainBlock) {
    SetLastError("GetImageOptimization", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetImageOptimization", DCERR_ARGUMENT);
    return FALSE;
  }
  WriteAt<INT>(pRecord, 0, (m_pMainBlock->Graphics.wFlags & kImgOptMask) >> kImgOptShift);
  SetLastError("GetImageOptimization", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::SetImageOption(INT nOptions) {
  if (!m_pMainBlock) {
    SetLastError("SetImageOption", DCERR_NOT_READY);
    return FALSE;
  }
  if (nOptions < 0 || nOptions > 16) return FALSE;
  // Works on a local copy so that unrelated bits survive. Option bits differ from flag bits:
  // option 2 is kept at bit 10, and 4 and 8 at bits 1 and 2. With both flags clear before, options
  // 7 in a PostScript job set 0x403.
  WORD w = m_pMainBlock->Graphics.wFlags & static_cast<WORD>(~(kImgTextBlack | kImgMonoBlack));
  if (nOptions & 1) w |= kImgTextBlack;
  if (nOptions & 2) w |= kImgMonoBlack;
  if (m_pMainBlock->wPdlId == kPdlPostScript) {
    // Cleared for PostScript alone, so under another PDL earlier negative and mirror flags
    // survive, and GetImageOption still reports them.
    w &= static_cast<WORD>(~(kImgNegative | kImgMirror));
    if (nOptions & 4) w |= kImgNegative;
    if (nOptions & 8) w |= kImgMirror;
  }
  m_pMainBlock->Graphics.wFlags = w;
  SetLastError("SetImageOption", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetImageOption(void* pRecord) {
  if (!m_pMainBlock) {
    SetLastError("GetImageOption", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetImageOption", DCERR_ARGUMENT);
    return FALSE;
  }
  const WORD w = m_pMainBlock->Graphics.wFlags;
  // Maps the flag bits back to option bits: 0x403 gives 1 + 2 + 4 = 7.
  const INT n = ((w & kImgTextBlack) ? 1 : 0) | ((w & kImgMonoBlack) ? 2 : 0) | ((w & kImgNegative) ? 4 : 0) |
                ((w & kImgMirror) ? 8 : 0);
  WriteAt<INT>(pRecord, 0, n);
  SetLastError("GetImageOption", DCERR_OK);
  return TRUE;
}

// ---- Halftone screens of monochrome models (45-48) ------------------------------------
//
// Each refuses, unrecorded, without a model header or on a colour model.
// The setters change the screens only for PostScript-compatible jobs that do
// not use the device's default screen, and record success in every case.

namespace {
// The monochrome model header, or null.
const BYTE* MonoHeader(const CMDXData* pModel) {
  const BYTE* h = HeaderOf(pModel);
  return h && !IsColorModel(h) ? h : nullptr;
}
}  // namespace

BOOL CDriverControl::SetHalftoneUseDefault(BOOL bFlag) {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("SetHalftoneUseDefault", DCERR_NOT_READY);
    return FALSE;
  }
  if (!MonoHeader(m_pModelData)) return FALSE;
  // While this bit is set, SetScreenSettings and the accurate and same-shape setters store
  // nothing, so a caller has to clear it before defining a screen.
  if (m_pMainBlock->wPdlId == kPdlPostScript)
    m_pMainBlock->dwHalftoneFlags = (m_pMainBlock->dwHalftoneFlags & ~kHtDefault) | (bFlag ? kHtDefault : 0);
  SetLastError("SetHalftoneUseDefault", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetHalftoneUseDefault(BOOL* pbFlag) {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("GetHalftoneUseDefault", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pbFlag) {
    SetLastError("GetHalftoneUseDefault", DCERR_ARGUMENT);
    return FALSE;
  }
  if (!MonoHeader(m_pModelData)) return FALSE;
  *pbFlag = (m_pMainBlock->dwHalftoneFlags & kHtDefault) ? TRUE : FALSE;
  SetLastError("GetHalftoneUseDefault", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::SetScreenSettings(float fFrequency, INT nUnit, float fAngle, INT nKind) {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("SetScreenSettings", DCERR_NOT_READY);
    return FALSE;
  }
  if (!MonoHeader(m_pModelData)) return FALSE;
  // Written so that NaN and the infinities fail as out of range.
  if (!(fFrequency >= 2.0f && fFrequency <= 999.9f) || (nUnit != 0 && nUnit != 1) ||
      !(fAngle >= 0.0f && fAngle <= 1800.0f) || nKind < 0 || nKind > 2)
    return FALSE;
  PDMAIN& pd = *m_pMainBlock;
  if (pd.wPdlId == kPdlPostScript && !(pd.dwHalftoneFlags & kHtDefault)) {
    // Frequency and angle are kept in tenths, so 60.5 is stored as 605. The upper limits give 9999
    // and 18000, which fit a WORD.
    pd.HalftoneScreens[0].wFrequency = static_cast<WORD>(fFrequency * 10.0f);
    pd.HalftoneScreens[0].wAngle = static_cast<WORD>(fAngle * 10.0f);
    // Replaces the unit bit and the four-bit kind in one step and leaves the default, accurate and
    // same-shape bits alone. Unit 1 with kind 2 sets 0x28.
    pd.dwHalftoneFlags = (pd.dwHalftoneFlags & ~(kHtPerInch | kHtKindMask)) | (nUnit ? kHtPerInch : 0) |
                         (static_cast<DWORD>(nKind) << kHtKindShift);
  }
  SetLastError("SetScreenSettings", DCERR_OK);
  return TRUE;
}

// Reads the stored screen whatever the PDL and the default flag, so the values may be ones the job
// does not use.
BOOL CDriverControl::GetScreenSettings(float* pfFrequency, INT* pnUnit, float* pfAngle, INT* pnKind) {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("GetScreenSettings", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pfFrequency || !pnUnit || !pfAngle || !pnKind) {
    SetLastError("GetScreenSettings", DCERR_ARGUMENT);
    return FALSE;
  }
  if (!MonoHeader(m_pModelData)) return FALSE;
  const PDMAIN& pd = *m_pMainBlock;
  *pfFrequency = pd.HalftoneScreens[0].wFrequency / 10.0f;
  *pnUnit = (pd.dwHalftoneFlags & kHtPerInch) ? 1 : 0;
  *pfAngle = pd.HalftoneScreens[0].wAngle / 10.0f;
  *pnKind = static_cast<INT>((pd.dwHalftoneFlags & kHtKindMask) >> kHtKindShift);
  SetLastError("GetScreenSettings", DCERR_OK);
  return TRUE;
}

namespace {
// A halftone bit set or cleared for a PostScript-compatible job that does not
// use the device's default screen.
void SetScreenBit(PDMAIN& pd, DWORD dwBit, BOOL bFlag) {
  if (pd.wPdlId == kPdlPostScript && !(pd.dwHalftoneFlags & kHtDefault))
    pd.dwHalftoneFlags = (pd.dwHalftoneFlags & ~dwBit) | (bFlag ? dwBit : 0);
}
}  // namespace

BOOL CDriverControl::SetAccurateScreen(BOOL bFlag) {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("SetAccurateScreen", DCERR_NOT_READY);
    return FALSE;
  }
  if (!MonoHeader(m_pModelData)) return FALSE;
  SetScreenBit(*m_pMainBlock, kHtAccurate, bFlag);
  SetLastError("SetAccurateScreen", DCERR_OK);
  return TRUE;
}

// Reports the stored bit for every PDL, also while the default screen is on and the setter would
// change nothing.
BOOL CDriverControl::GetAccurateScreen(BOOL* pbFlag) {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("GetAccurateScreen", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pbFlag) {
    SetLastError("GetAccurateScreen", DCERR_ARGUMENT);
    return FALSE;
  }
  if (!MonoHeader(m_pModelData)) return FALSE;
  *pbFlag = (m_pMainBlock->dwHalftoneFlags & kHtAccurate) ? TRUE : FALSE;
  SetLastError("GetAccurateScreen", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::SetSameShape(BOOL bFlag) {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("SetSameShape", DCERR_NOT_READY);
    return FALSE;
  }
  if (!MonoHeader(m_pModelData)) return FALSE;
  SetScreenBit(*m_pMainBlock, kHtSameShape, bFlag);
  SetLastError("SetSameShape", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetSameShape(BOOL* pbFlag) {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("GetSameShape", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pbFlag) {
    SetLastError("GetSameShape", DCERR_ARGUMENT);
    return FALSE;
  }
  if (!MonoHeader(m_pModelData)) return FALSE;
  *pbFlag = (m_pMainBlock->dwHalftoneFlags & kHtSameShape) ? TRUE : FALSE;
  SetLastError("GetSameShape", DCERR_OK);
  return TRUE;
}

// ---- Thin lines (49) ----------------------------------------------------------------

BOOL CDriverControl::SetThinLine(INT nMode) {
  if (!m_pMainBlock || !m_pModelData || !m_pSetup) {
    SetLastError("SetThinLine", DCERR_NOT_READY);
    return FALSE;
  }
  if (nMode < 0 || nMode > 3) {
    SetLastError("SetThinLine", DCERR_ARGUMENT);
    return FALSE;
  }
  if (!HeaderOf(m_pModelData)) return FALSE;
  // XPS is judged by the setup record's PDL here, not by the main block's, which the halftone
  // methods use.
  if (m_pSetup->bPdlId == kPdlXps) {
    SetLastError("SetThinLine", DCERR_NOT_FOR_PDL);
    return FALSE;
  }
  // The mode takes the low four bits and the rest of the word is kept: 0x21 with mode 3 becomes
  // 0x23.
  m_pMainBlock->wThinLine = static_cast<WORD>((m_pMainBlock->wThinLine & ~0xFu) | static_cast<WORD>(nMode));
  SetLastError("SetThinLine", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetThinLine(void* pRecord) {
  if (!m_pMainBlock || !m_pModelData || !m_pSetup) {
    SetLastError("GetThinLine", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetThinLine", DCERR_ARGUMENT);
    return FALSE;
  }
  if (!HeaderOf(m_pModelData)) return FALSE;
  if (m_pSetup->bPdlId == kPdlXps) {
    SetLastError("GetThinLine", DCERR_NOT_FOR_PDL);
    return FALSE;
  }
  // Masks off the upper bits that the setter preserves, so 0x23 reads back as 3.
  WriteAt<INT>(pRecord, 0, m_pMainBlock->wThinLine & 0xF);
  SetLastError("GetThinLine", DCERR_OK);
  return TRUE;
}
