// Finishing of the settings object: collation and sorting (63), stapling (64),
// punching (65), job separation (66), bi-fold (67), tri-fold (68) and the
// binding edge (70). Stapling, punching and folding need a bin that can do
// them: switching one on at a bin that cannot moves the job to one that can.
#include "framework/byte_fields.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/paper_rotation.h"
#include "framework/settings/devmode_agreement.h"
#include "framework/settings/driver_control.h"

using zv::ReadAt;
using zv::WriteAt;

namespace {

// Document flags (pdMain +16).
constexpr DWORD kDocReverse = 1u << 3;
// Rotate sort and offset sort are alternatives, so SetFinish and SetSeparation clear both bits
// before setting one of them.
constexpr DWORD kDocRotateSort = 1u << 6;
constexpr DWORD kDocCollate = 1u << 7;
constexpr DWORD kDocOffsetSort = 1u << 10;

// Staple word (+430) and punch word (+432).
constexpr WORD kStaplePosition = 0x00FF;
// This bit lies above the position byte, so SetBinFinishing can replace both in one step and leave
// the remaining bits of the word as they were.
constexpr WORD kStapleOn = 1u << 9;
// A punch position has 14 bits. Bit 14 belongs to neither punch mask and so survives every
// SetPunch.
constexpr WORD kPunchPosition = 0x3FFF;
constexpr WORD kPunchOn = 1u << 15;

// Binding-edge word (+902).
constexpr WORD kEdgeCode = 0x00FF;
constexpr WORD kEdgeOn = 1u << 9;

// Fold word (+1032).
constexpr DWORD kBiFoldOn = 1u << 0;
constexpr DWORD kTriFoldOn = 1u << 1;
// Both folds share one word without overlapping: bi-fold has bit 0 and bits 2 to 7, tri-fold has
// bit 1 and bits 8 to 15. Each setter must clear only its own bits, or it would wipe the other
// fold.
constexpr unsigned kBiFoldShift = 2;
constexpr unsigned kTriFoldShift = 8;
constexpr DWORD kFoldValue = 0x3F;
constexpr DWORD kTriFoldSecond = 1u << 14;
constexpr DWORD kTriFoldFirst = 1u << 15;

// Output-bin capability flags.
constexpr DWORD kBinStaple = 1;
constexpr DWORD kBinPunch = 4;

// Model data.
constexpr DWORD kBinValue = 14;
constexpr DWORD kBinFinisher = 16;
constexpr DWORD kBinSubValue = 18;
constexpr DWORD kFinisherOffsetSort = 18;
constexpr DWORD kHeaderMinMemory = 52;

// Installed-option flags of the setup record.
constexpr DWORD kOptionMemoryEnough = 1u << 1;
constexpr DWORD kOptionMemoryCounted = 1u << 2;

// Bin value and sub-value pairs of bins that sort by rotation.
struct BinPair {
  WORD wValue;
  WORD wSubValue;
};
// A bin matches only if both numbers agree: 45 with 2 is accepted, 45 with 1 is not.
constexpr BinPair kRotateBins[] = {{0, 0}, {1, 1}, {20, 1}, {45, 2}, {46, 1}};

}  // namespace

// ---- Collation and sorting (63) -------------------------------------------------------

BOOL CDriverControl::SetFinish(BOOL bCollate, INT nType, BOOL bReverse) {
  // The device mode is required too, because the collate agreement at the end works on both
  // structures.
  if (!m_pDevMode || !m_pMainBlock) {
    SetLastError("SetFinish", DCERR_NOT_READY);
    return FALSE;
  }
  // All four bits start cleared, so nothing of an earlier choice remains. A type other than 1 or 2
  // is not refused; it means no sorting. The abilities of the bin and finisher are not checked
  // here, unlike in SetSeparation.
  DWORD f = m_pMainBlock->dwFlags & ~(kDocCollate | kDocRotateSort | kDocOffsetSort | kDocReverse);
  if (bCollate) f |= kDocCollate;
  if (nType == 1) f |= kDocRotateSort;
  if (nType == 2) f |= kDocOffsetSort;
  if (bReverse) f |= kDocReverse;
  m_pMainBlock->dwFlags = f;
  // The agreement step is handed the main block, so the new flags must already be stored in it.
  zv::settings::AgreeCollate(m_pDevMode, m_pMainBlock);
  SetLastError("SetFinish", DCERR_OK);
  return TRUE;
}

// Turns the flags back into the arguments of SetFinish: 0x480, collate plus offset sort, gives
// TRUE, 2 and FALSE. If both sort bits were set, rotate sort would win here, whereas GetSeparation
// would report offset sort.
BOOL CDriverControl::GetFinish(BOOL* pbCollate, INT* pnType, BOOL* pbReverse) {
  if (!m_pMainBlock) {
    SetLastError("GetFinish", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pbCollate || !pnType || !pbReverse) {
    SetLastError("GetFinish", DCERR_ARGUMENT);
    return FALSE;
  }
  const DWORD f = m_pMainBlock->dwFlags;
  *pbCollate = (f & kDocCollate) ? TRUE : FALSE;
  *pnType = (f & kDocRotateSort) ? 1 : (f & kDocOffsetSort) ? 2 : 0;
  *pbReverse = (f & kDocReverse) ? TRUE : FALSE;
  SetLastError("GetFinish", DCERR_OK);
  return TRUE;
}

// ---- Stapling (64) and punching (65) ----------------------------------------------------

BOOL CDriverControl::SetBinFinishing(LPCSTR pszCall, DWORD dwCaps, WORD* pWord, WORD wOn, WORD wPosition, BOOL bOn,
                                     INT nPosition) {
  // This test also protects pWord, which SetStaple and SetPunch pass as null when there is no main
  // block.
  if (!m_pMainBlock) {
    SetLastError(pszCall, DCERR_NOT_READY);
    return FALSE;
  }
  const OutputBinEntry* pBin = CurrentBinEntry();
  if (!pBin) return FALSE;
  // The job moves only when the function is being switched on and the current bin lacks it.
  // Switching off leaves the bin alone. If no bin qualifies, the call fails before the word is
  // touched.
  if (bOn && !(pBin->dwFlags & dwCaps)) {
    const OutputBinEntry* pOther = FindOutputBinByCaps(dwCaps);
    if (!pOther) {
      SetLastError(pszCall, DCERR_NO_OPTION);
      return FALSE;
    }
    MoveToBinFor(pOther->dwIndex, dwCaps);
  }
  // The position is replaced even when switching off, and is cut to its mask rather than refused.
  // For stapling, on with position 0x104 stores on bit 0x200 plus position 4, that is 0x204 in
  // these fields.
  WORD w = static_cast<WORD>(*pWord & ~(wOn | wPosition));
  if (bOn) w |= wOn;
  *pWord = static_cast<WORD>(w | (static_cast<DWORD>(nPosition) & wPosition));
  SetLastError(pszCall, DCERR_OK);
  return TRUE;
}

// Shared reader for stapling and punching. The position is written only when the function is on,
// so a caller that gets FALSE in pbOn must not rely on pnPosition.
BOOL CDriverControl::GetBinFinishing(LPCSTR pszCall, WORD wOn, WORD wPosition, const WORD* pWord, BOOL* pbOn,
                                     INT* pnPosition) {
  if (!m_pMainBlock) {
    SetLastError(pszCall, DCERR_NOT_READY);
    return FALSE;
  }
  if (!pbOn || !pnPosition) {
    SetLastError(pszCall, DCERR_ARGUMENT);
    return FALSE;
  }
  *pbOn = (*pWord & wOn) ? TRUE : FALSE;
  if (*pbOn) *pnPosition = *pWord & wPosition;
  SetLastError(pszCall, DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::SetStaple(BOOL bOn, INT nPosition) {
  WORD* pWord = m_pMainBlock ? &m_pMainBlock->Staple.wStaple : nullptr;
  return SetBinFinishing("SetStaple", kBinStaple, pWord, kStapleOn, kStaplePosition, bOn, nPosition);
}

BOOL CDriverControl::GetStaple(BOOL* pbOn, INT* pnPosition) {
  const WORD* pWord = m_pMainBlock ? &m_pMainBlock->Staple.wStaple : nullptr;
  return GetBinFinishing("GetStaple", kStapleOn, kStaplePosition, pWord, pbOn, pnPosition);
}

BOOL CDriverControl::SetPunch(BOOL bOn, INT nPosition) {
  WORD* pWord = m_pMainBlock ? &m_pMainBlock->Punch.wPunch : nullptr;
  return SetBinFinishing("SetPunch", kBinPunch, pWord, kPunchOn, kPunchPosition, bOn, nPosition);
}

BOOL CDriverControl::GetPunch(BOOL* pbOn, INT* pnPosition) {
  const WORD* pWord = m_pMainBlock ? &m_pMainBlock->Punch.wPunch : nullptr;
  return GetBinFinishing("GetPunch", kPunchOn, kPunchPosition, pWord, pbOn, pnPosition);
}

// ---- Job separation (66) -----------------------------------------------------------------

BOOL CDriverControl::SetSeparation2() {
  // Follows the current output bin to its finisher. Any missing link, from the main block to the
  // finisher record, ends as a null finisher and one common error. Nothing is changed; the call
  // only answers whether offset sort can be used.
  const ModelDataRecord* pBin =
      m_pMainBlock && m_pModelData ? m_pModelData->GetOutputBin(m_pMainBlock->wOutputBin) : nullptr;
  const ModelDataRecord* pFinisher = pBin ? m_pModelData->GetFinisher(ReadMDField<WORD>(pBin, kBinFinisher)) : nullptr;
  if (!pFinisher) {
    SetLastError("SetSeparation", DCERR_NOT_READY);
    return FALSE;
  }
  // A finisher without offset sort yields FALSE with no error set here; SetSeparation reports it
  // as not applicable.
  return ReadMDField<BYTE>(pFinisher, kFinisherOffsetSort) != 0;
}

// Needs enough memory or device storage, and a current paper size that can be rotated. The output
// bin is not considered; IsSeparationRotateAvailable adds that test.
BOOL CDriverControl::IsRotatePossible() {
  if (!m_pMainBlock || !m_pModelData || !m_pSetup) {
    SetLastError("IsRotatePossible", DCERR_NOT_READY);
    return FALSE;
  }
  const ModelDataRecord* pHeader = m_pModelData->GetMDBase();
  if (!pHeader) {
    SetLastError("IsRotatePossible", DCERR_NO_HEADER);
    return FALSE;
  }
  const DWORD dwOptions = m_pSetup->dwOptionFlags;
  // One of four grounds is enough. The installed amount counts only when its option flag is set:
  // with a model minimum of 48, an amount of 64 passes with the flag and is ignored without it.
  const bool bMemory = (dwOptions & kOptionMemoryEnough) ||
                       ((dwOptions & kOptionMemoryCounted) &&
                        m_pSetup->dwInstalledMemory >= ReadMDField<WORD>(pHeader, kHeaderMinMemory)) ||
                       ModelHeader(pHeader).Has(model_header::kDeviceStorage) ||
                       ModelHeader(pHeader).Has(model_header::kDeviceStorage2);
  if (!bMemory) return FALSE;

  const WORD wSize = m_pMainBlock->Paper.wDestPaperSizeIdx;
  // The index must be checked before the size record is fetched: with 10 sizes, 9 is the last one
  // accepted.
  if (static_cast<INT>(wSize) >= m_pModelData->GetMediaSizeCount()) return FALSE;
  return IsRotatableMediaSize(pHeader, m_pModelData->GetMediaSize(wSize), wSize) ? TRUE : FALSE;
}

BOOL CDriverControl::IsSeparationRotateAvailable() {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("IsSeparationRotateAvailable", DCERR_NOT_READY);
    return FALSE;
  }
  const ModelDataRecord* pHeader = m_pModelData->GetMDBase();
  if (!pHeader) {
    SetLastError("IsSeparationRotateAvailable", DCERR_NO_HEADER);
    return FALSE;
  }
  const ModelDataRecord* pBin = m_pModelData->GetOutputBin(m_pMainBlock->wOutputBin);
  if (!pBin) {
    SetLastError("IsSeparationRotateAvailable", DCERR_NOT_READY);
    return FALSE;
  }
  if (!ModelHeader(pHeader).Has(model_header::kRotateSeparation)) return FALSE;
  if (!IsRotatePossible()) return FALSE;
  // The model and paper allow rotation at this point; the bin itself must still be one of the
  // listed pairs.
  const WORD wValue = ReadMDField<WORD>(pBin, kBinValue);
  const WORD wSubValue = ReadMDField<WORD>(pBin, kBinSubValue);
  for (const BinPair& pair : kRotateBins)
    if (pair.wValue == wValue && pair.wSubValue == wSubValue) return TRUE;
  return FALSE;
}

BOOL CDriverControl::SetSeparation(INT nType) {
  if (!m_pMainBlock) {
    SetLastError("SetSeparation", DCERR_NOT_READY);
    return FALSE;
  }
  // Works on a copy, so a refused type leaves the stored flags unchanged. Collate and reverse
  // order are carried over.
  DWORD f = m_pMainBlock->dwFlags & ~(kDocOffsetSort | kDocRotateSort);
  // The numbering is the reverse of SetFinish: here 1 is offset sort and 2 is rotate sort.
  switch (nType) {
    case 0:
      break;
    case 1:
      if (!SetSeparation2()) {
        // Replaces whatever error the availability check left, so the caller sees one code for
        // every reason.
        SetLastError("SetSeparation", DCERR_NOT_APPLICABLE);
        return FALSE;
      }
      f |= kDocOffsetSort;
      break;
    case 2:
      if (!IsSeparationRotateAvailable()) {
        SetLastError("SetSeparation", DCERR_NOT_APPLICABLE);
        return FALSE;
      }
      f |= kDocRotateSort;
      break;
    default:
      SetLastError("SetSeparation", DCERR_RANGE);
      return FALSE;
  }
  m_pMainBlock->dwFlags = f;
  SetLastError("SetSeparation", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetSeparation(void* pRecord) {
  if (!m_pMainBlock) {
    SetLastError("GetSeparation", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetSeparation", DCERR_ARGUMENT);
    return FALSE;
  }
  const DWORD f = m_pMainBlock->dwFlags;
  // A job set through SetFinish with type 2 reads back here as 1, since both calls share the same
  // flag.
  WriteAt<INT>(pRecord, 0, (f & kDocOffsetSort) ? 1 : (f & kDocRotateSort) ? 2 : 0);
  SetLastError("GetSeparation", DCERR_OK);
  return TRUE;
}

// ---- Folding (67, 68) -----------------------------------------------------------------------

BOOL CDriverControl::MoveToFoldBin(LPCSTR pszCall) {
  // Unlike stapling, the current bin is not tested first: every switch-on goes through this search
  // and move.
  const OutputBinEntryEx* pBin = FindOutputBinByCaps2();
  if (!pBin) {
    SetLastError(pszCall, DCERR_NO_OPTION);
    return FALSE;
  }
  MoveToBinFor(pBin->dwIndex, 0);
  return TRUE;
}

BOOL CDriverControl::SetBiFold(INT nOn, INT nValue) {
  if (!m_pMainBlock) {
    SetLastError("SetBiFold", DCERR_NOT_READY);
    return FALSE;
  }
  // A failed search returns before the fold word is altered. Switching off needs no bin.
  if (nOn && !MoveToFoldBin("SetBiFold")) return FALSE;
  DWORD& w = m_pMainBlock->Fold.dwFold;
  w &= ~(kBiFoldOn | (kFoldValue << kBiFoldShift));
  if (nOn) w |= kBiFoldOn;
  // The value is stored even when the fold is off, and only its low six bits are kept: 70 becomes
  // 6. On with value 5 gives 1 + 20 = 21 in the bi-fold bits.
  w |= (static_cast<DWORD>(nValue) & kFoldValue) << kBiFoldShift;
  return TRUE;
}

BOOL CDriverControl::GetBiFold(INT* pnOn, INT* pnValue) {
  if (!m_pMainBlock) {
    SetLastError("GetBiFold", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pnOn || !pnValue) {
    SetLastError("GetBiFold", DCERR_ARGUMENT);
    return FALSE;
  }
  // The value is returned whether or not the fold is on, unlike the position in GetBinFinishing.
  const DWORD w = m_pMainBlock->Fold.dwFold;
  *pnOn = (w & kBiFoldOn) ? 1 : 0;
  *pnValue = static_cast<INT>((w >> kBiFoldShift) & kFoldValue);
  return TRUE;
}

BOOL CDriverControl::SetTriFold(INT nOn, INT nValue, INT nFirst, INT nSecond) {
  if (!m_pMainBlock) {
    SetLastError("SetTriFold", DCERR_NOT_READY);
    return FALSE;
  }
  if (nOn && !MoveToFoldBin("SetTriFold")) return FALSE;
  DWORD& w = m_pMainBlock->Fold.dwFold;
  // Bits 0 and 2 to 7 are left out of this mask so that the bi-fold settings survive.
  w &= ~(kTriFoldOn | (kFoldValue << kTriFoldShift) | kTriFoldFirst | kTriFoldSecond);
  if (nOn) w |= kTriFoldOn;
  // On with value 5, first set and second clear gives 0x0002 + 0x0500 + 0x8000 = 0x8502 in the
  // tri-fold bits.
  w |= (static_cast<DWORD>(nValue) & kFoldValue) << kTriFoldShift;
  if (nFirst) w |= kTriFoldFirst;
  if (nSecond) w |= kTriFoldSecond;
  return TRUE;
}

BOOL CDriverControl::GetTriFold(INT* pnOn, INT* pnValue, INT* pnFirst, INT* pnSecond) {
  if (!m_pMainBlock) {
    SetLastError("GetTriFold", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pnOn || !pnValue || !pnFirst || !pnSecond) {
    SetLastError("GetTriFold", DCERR_ARGUMENT);
    return FALSE;
  }
  const DWORD w = m_pMainBlock->Fold.dwFold;
  *pnOn = (w & kTriFoldOn) ? 1 : 0;
  *pnValue = static_cast<INT>((w >> kTriFoldShift) & kFoldValue);
  *pnFirst = (w & kTriFoldFirst) ? 1 : 0;
  *pnSecond = (w & kTriFoldSecond) ? 1 : 0;
  return TRUE;
}

// ---- Binding edge (70) -------------------------------------------------------------------

BOOL CDriverControl::SetBindingEdge(void* pRecord) {
  if (!m_pMainBlock) {
    SetLastError("SetBindingEdge", DCERR_NOT_READY);
    return FALSE;
  }
  // A null record becomes -1, so the range test below refuses it along with bad edge numbers.
  const INT nEdge = pRecord ? ReadAt<INT>(pRecord, 0) : -1;
  if (nEdge < 0 || nEdge > 4) {
    SetLastError("SetBindingEdge", DCERR_ARGUMENT);
    return FALSE;
  }
  WORD& w = m_pMainBlock->wFeedingEdge;
  // Switching off clears only the on bit and keeps the code. Edge 3 stores 0x202 in these fields,
  // and a following 0 leaves 0x002.
  if (nEdge == 0) {
    w = static_cast<WORD>(w & ~kEdgeOn);
  } else {
    // Edge 1 is the plain "on" form; 2 to 4 carry the edge codes 1 to 3.
    w = static_cast<WORD>((w & ~kEdgeCode) | kEdgeOn | (nEdge == 1 ? 0 : nEdge - 1));
  }
  return TRUE;
}

BOOL CDriverControl::GetBindingEdge(void* pRecord) {
  if (!m_pMainBlock) {
    SetLastError("GetBindingEdge", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetBindingEdge", DCERR_ARGUMENT);
    return FALSE;
  }
  const WORD w = m_pMainBlock->wFeedingEdge;
  const WORD wCode = w & kEdgeCode;
  // The on bit decides first, so a code left behind after switching off reads as 0. While on,
  // 0x202 gives edge 3, and a code outside 1 to 3 reads as the plain form, 1.
  WriteAt<INT>(pRecord, 0, !(w & kEdgeOn) ? 0 : (wCode >= 1 && wCode <= 3) ? wCode + 1 : 1);
  return TRUE;
}
