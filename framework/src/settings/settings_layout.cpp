// Page layout of the settings object: scaling (21), duplex (22), booklet
// (23), gutter (24), poster (25) and full bleed (26). They keep pdMain's layout fields,
// the DEVMODE scale and the poster module's private block consistent: several
// of them switch other layout features off.
#include <cmath>
#include <cstring>

#include "framework/byte_fields.h"
#include "framework/settings/devmode_agreement.h"
#include "framework/settings/driver_control.h"

using zv::ReadAt;
using zv::WriteAt;

namespace {

// pdMain bits.
constexpr DWORD kDocGutterOff = 1u << 17;  // document flags
constexpr DWORD kDocPoster = 1u << 28;
constexpr WORD kBookletOn = 1u << 0;
constexpr WORD kBookletModeBits = 3u << 2;
constexpr WORD kBookletMode2 = 1u << 2;
constexpr WORD kDuplexOn = 1u << 0;
constexpr WORD kDuplexSwitchedOn = 1u << 3;  // set whenever the setter turns duplex on
constexpr WORD kDuplexModeBits = 0x3FFF;     // bits 14-15 of the mode word are kept
constexpr DWORD kGuiLockGroupDuplex = 0x08;
constexpr DWORD kNupRotated = 1u << 3;
constexpr WORD kFullBleedOn = 1u << 0;
constexpr WORD kFullBleedModeBits = 0xFu << 1;

// Device capability of a booklet (first word of the option-state record).
constexpr DWORD kCapsBooklet = 1u << 2;

// Largest gutter in inches.
constexpr float kMaxGutter = 0.80315f;

// Most tiles across or down.
constexpr DWORD kMaxPosterTiles = 5;

// Printer PDLs without full bleed.
constexpr BYTE kPdlPdf = 7;
constexpr BYTE kPdlXps = 11;

}  // namespace

PosterBlock* CDriverControl::FindPosterBlock() {
  if (!m_pDevMode) return nullptr;
  PrivateBlockHeader* pBlock = FindDevModeBlock(m_pDevMode, kBlockIdPoster, 0);
  if (!pBlock || pBlock->dwSize < kPosterBlockSize) return nullptr;
  return reinterpret_cast<PosterBlock*>(pBlock);
}

// ---- Scaling (21) -------------------------------------------------------------------

BOOL CDriverControl::SetScaling(INT nPercent) {
  if (m_pMainBlock) {
    if (nPercent < 20 || nPercent > 500) return FALSE;
    m_pMainBlock->Scale.wScalePercent = static_cast<WORD>(nPercent);
    m_pMainBlock->fEffectiveScale = static_cast<FLOAT>(nPercent) / 100.0f;
    m_pMainBlock->dwFlags &= ~kDocPoster;
  } else if (m_pDevMode) {
    m_pDevMode->dmScale = static_cast<SHORT>(nPercent);
    m_pDevMode->dmFields |= DM_SCALE;
  } else {
    SetLastError("SetScaling", DCERR_NOT_READY);
    return FALSE;
  }
  SetLastError("SetScaling", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetScaling(void* pRecord) {
  if (!m_pMainBlock) {
    SetLastError("GetScaling", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetScaling", DCERR_ARGUMENT);
    return FALSE;
  }
  const double dScaled = static_cast<double>(m_pMainBlock->fEffectiveScale) * 100.0 + 0.5;
  // A factor no percentage gives (not finite, or far out of range) reads as 0.
  const INT nPercent = std::isfinite(dScaled) && std::fabs(dScaled) < 1e9 ? static_cast<INT>(dScaled) : 0;
  WriteAt<INT>(pRecord, 0, nPercent);
  SetLastError("GetScaling", DCERR_OK);
  return TRUE;
}

// ---- Duplex (22) --------------------------------------------------------------------

// The DEVMODE duplex code (1 simplex, 2 long edge, 3 short edge) into the
// DEVMODE and pdMain; covers, inserts and the gutter start again from off.
BOOL CDriverControl::SetDuplex(INT nValue) {
  if (!m_pDevMode || !m_pMainBlock) {
    SetLastError("SetDuplex", DCERR_NOT_READY);
    return FALSE;
  }
  if (IsSettingGUILocked(kGuiLockGroupDuplex)) {
    SetLastError("SetDuplex", DCERR_GUI_LOCKED);
    return FALSE;
  }
  if (nValue < DMDUP_SIMPLEX || nValue > DMDUP_HORIZONTAL) return FALSE;
  PDMAIN& pd = *m_pMainBlock;
  const bool bOn = nValue != DMDUP_SIMPLEX;
  pd.Duplex.wFlags = static_cast<WORD>(bOn ? (pd.Duplex.wFlags | kDuplexOn | kDuplexSwitchedOn)
                                           : (pd.Duplex.wFlags & ~kDuplexOn));
  const WORD wMode = static_cast<WORD>(bOn ? nValue : DMDUP_VERTICAL);
  pd.Duplex.wDuplex = static_cast<WORD>((pd.Duplex.wDuplex & ~kDuplexModeBits) | wMode);
  zv::settings::AgreeDuplex(m_pDevMode, &pd);
  ResetInsertsAndCovers();
  SetGutter(0.0f, 0.0f, TRUE);
  SetLastError("SetDuplex", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetDuplex(void* pRecord) {
  if (!m_pDevMode) {
    SetLastError("GetDuplex", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetDuplex", DCERR_ARGUMENT);
    return FALSE;
  }
  WriteAt<INT>(pRecord, 0, m_pDevMode->dmDuplex);
  SetLastError("GetDuplex", DCERR_OK);
  return TRUE;
}

// ---- Booklet (23) -------------------------------------------------------------------

BOOL CDriverControl::SetBooklet(INT nMode) {
  if (!m_pDevMode || !m_pMainBlock) {
    SetLastError("SetBooklet", DCERR_NOT_READY);
    return FALSE;
  }
  PDMAIN& pd = *m_pMainBlock;
  if (nMode == 0) {
    if (!(pd.Booklet.wFlags & kBookletOn)) return TRUE;
    ResetInsertsAndCovers();
    pd.Booklet.wFlags &= static_cast<WORD>(~(kBookletOn | kBookletModeBits));
    // The gutter is reset once the booklet is off: the gutter setter refuses
    // while a booklet is on.
    SetGutter(0.0f, 0.0f, TRUE);
    pd.Nup.wPagesPerSheet = 1;
    pd.Duplex.wFlags &= static_cast<WORD>(~kDuplexOn);
    pd.Nup.dwFlags &= ~kNupRotated;
    pd.dwFlags &= ~kDocPoster;
    SetLastError("SetBooklet", DCERR_OK);
    return TRUE;
  }
  if (nMode != 1 && nMode != 2) return FALSE;
  if (!m_pDeviceCaps || !(m_pDeviceCaps->dwFlags & kCapsBooklet)) return FALSE;
  ResetInsertsAndCovers();
  pd.Booklet.wFlags &= static_cast<WORD>(~kBookletOn);  // the gutter setter refuses while it is set
  SetGutter(0.0f, 0.0f, TRUE);
  pd.Booklet.wFlags = static_cast<WORD>((pd.Booklet.wFlags & ~kBookletModeBits) | kBookletOn |
                                        (nMode == 2 ? kBookletMode2 : 0));
  ApplyBookletSheetLayout(pd);
  pd.dwFlags &= ~kDocPoster;
  RecalcJobBuffered();
  SetLastError("SetBooklet", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetBooklet(void* pRecord) {
  if (!m_pDevMode || !m_pMainBlock) {
    SetLastError("GetBooklet", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetBooklet", DCERR_ARGUMENT);
    return FALSE;
  }
  const WORD w = m_pMainBlock->Booklet.wFlags;
  WriteAt<INT>(pRecord, 0, !(w & kBookletOn) ? 0 : (w & kBookletModeBits) ? 2 : 1);
  SetLastError("GetBooklet", DCERR_OK);
  return TRUE;
}

// ---- Gutter (24) --------------------------------------------------------------------

BOOL CDriverControl::SetGutter(float fLongEdge, float fShortEdge, BOOL bSwitch) {
  if (!m_pMainBlock) {
    SetLastError("SetGutter", DCERR_NOT_READY);
    return FALSE;
  }
  if (IsBookletOn()) return FALSE;
  // Written so that NaN fails too.
  if (!(fLongEdge >= 0.0f && fLongEdge <= kMaxGutter) || !(fShortEdge >= 0.0f && fShortEdge <= kMaxGutter))
    return FALSE;
  m_pMainBlock->Binding.dGutter = fLongEdge;
  m_pMainBlock->Binding.dGutterY = fShortEdge;
  if (bSwitch)
    m_pMainBlock->dwFlags &= ~kDocGutterOff;
  else
    m_pMainBlock->dwFlags |= kDocGutterOff;
  SetLastError("SetGutter", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetGutter(float* pfLongEdge, float* pfShortEdge, BOOL* pbSwitch) {
  if (!m_pMainBlock) {
    SetLastError("GetGutter", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pfLongEdge || !pfShortEdge || !pbSwitch) {
    SetLastError("GetGutter", DCERR_ARGUMENT);
    return FALSE;
  }
  *pfLongEdge = static_cast<float>(m_pMainBlock->Binding.dGutter);
  *pfShortEdge = static_cast<float>(m_pMainBlock->Binding.dGutterY);
  *pbSwitch = (m_pMainBlock->dwFlags & kDocGutterOff) ? FALSE : TRUE;
  SetLastError("GetGutter", DCERR_OK);
  return TRUE;
}

// ---- Poster (25) --------------------------------------------------------------------

BOOL CDriverControl::SetPoster(void* pRecord) {
  if (!m_pDevMode || !m_pMainBlock) {
    SetLastError("SetPoster", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("SetPoster", DCERR_ARGUMENT);
    return FALSE;
  }
  const DWORD dwColumns = ReadAt<WORD>(pRecord, 0);
  const DWORD dwRows = ReadAt<WORD>(pRecord, 2);
  if (dwColumns != dwRows || dwColumns < 1 || dwColumns > kMaxPosterTiles) return FALSE;
  PosterBlock* pBlock = FindPosterBlock();
  if (!pBlock) return FALSE;
  pBlock->dwTiling = dwRows * 65536 + dwColumns;
  pBlock->dwTileCount = dwColumns * dwRows;
  if (pBlock->dwTiling == kPosterNoTiling)
    m_pMainBlock->dwFlags &= ~kDocPoster;
  else
    m_pMainBlock->dwFlags |= kDocPoster;
  const DWORD dwOptions = ReadAt<DWORD>(pRecord, 4);
  pBlock->bCropMarks = dwOptions & 1u;
  pBlock->bAssemblyMarks = (dwOptions >> 1) & 1u;
  pBlock->wPrintFormat = ReadAt<WORD>(pRecord, 8);
  pBlock->dwOverlap = ReadAt<DWORD>(pRecord, 12);
  pBlock->bOverlap = pBlock->dwOverlap != 0 ? 1 : 0;
  // Every tile again, the tile list emptied.
  pBlock->wPrintRange = 0;
  pBlock->szPageRange[0] = 0;
  pBlock->szPageRange[1] = 0;
  SetLastError("SetPoster", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetPoster(void* pRecord) {
  if (!m_pDevMode) {
    SetLastError("GetPoster", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetPoster", DCERR_ARGUMENT);
    return FALSE;
  }
  const PosterBlock* pBlock = FindPosterBlock();
  if (!pBlock) return FALSE;
  WriteAt<WORD>(pRecord, 0, static_cast<WORD>(pBlock->dwTiling & 0xFFFF));
  WriteAt<WORD>(pRecord, 2, static_cast<WORD>(pBlock->dwTiling >> 16));
  WriteAt<DWORD>(pRecord, 4, (pBlock->bCropMarks ? 1u : 0u) | (pBlock->bAssemblyMarks ? 2u : 0u));
  WriteAt<DWORD>(pRecord, 8, pBlock->wPrintFormat);
  WriteAt<DWORD>(pRecord, 12, pBlock->dwOverlap);
  SetLastError("GetPoster", DCERR_OK);
  return TRUE;
}

// ---- Full bleed (26) ----------------------------------------------------------------

// A DEVMODE without the poster block has no poster: the block is removed
// wherever no poster module is installed, and full bleed stays available
// there.
DWORD CDriverControl::PosterTilingOrNone() {
  const PosterBlock* pPoster = FindPosterBlock();
  return pPoster ? DWORD{pPoster->dwTiling} : kPosterNoTiling;
}

BOOL CDriverControl::SetFullBleed(INT nMode) {
  if (!m_pDevMode || !m_pMainBlock || !m_pSetup) {
    SetLastError("SetFullBleed", DCERR_NOT_READY);
    return FALSE;
  }
  if (nMode < 0 || nMode > 3) {
    SetLastError("SetFullBleed", DCERR_ARGUMENT);
    return FALSE;
  }
  if (m_pSetup->bPdlId == kPdlPdf || m_pSetup->bPdlId == kPdlXps) {
    SetLastError("SetFullBleed", DCERR_NOT_FOR_PDL);
    return FALSE;
  }
  PDMAIN& pd = *m_pMainBlock;
  if (pd.Nup.wPagesPerSheet >= 2 || pd.Scale.wScalePercent != 100 || PosterTilingOrNone() != kPosterNoTiling) {
    SetLastError("SetFullBleed", DCERR_NOT_APPLICABLE);
    return FALSE;
  }
  pd.wFullBleed &= static_cast<WORD>(~(kFullBleedOn | kFullBleedModeBits));
  if (nMode > 0) pd.wFullBleed |= static_cast<WORD>(kFullBleedOn | ((nMode - 1) << 1));
  pd.dwDeviceCover &= ~1u;
  pd.dwDeviceInsert &= ~1u;
  pd.dwSeparator &= ~1u;
  pd.TabPrintSettings.bTabInsert = 0;
  pd.ChapterInsert.dwFlags &= ~1u;
  SetLastError("SetFullBleed", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetFullBleed(void* pRecord) {
  if (!m_pDevMode || !m_pMainBlock || !m_pSetup) {
    SetLastError("GetFullBleed", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetFullBleed", DCERR_ARGUMENT);
    return FALSE;
  }
  const PDMAIN& pd = *m_pMainBlock;
  const bool bOff = m_pSetup->bPdlId == kPdlPdf || m_pSetup->bPdlId == kPdlXps || pd.Nup.wPagesPerSheet >= 2 ||
                    pd.Scale.wScalePercent != 100 || PosterTilingOrNone() != kPosterNoTiling ||
                    !(pd.wFullBleed & kFullBleedOn);
  if (bOff) {
    WriteAt<INT>(pRecord, 0, 0);
  } else {
    const INT nStored = (pd.wFullBleed & kFullBleedModeBits) >> 1;
    if (nStored <= 2) WriteAt<INT>(pRecord, 0, nStored + 1);
  }
  SetLastError("GetFullBleed", DCERR_OK);
  return TRUE;
}
