// Page size, print (output) size, copies, orientation, rotation, paper source
// and media type of the settings object, and the media lookups they use.
#include <cstring>

#include "framework/modeldata/record.h"
#include "framework/settings/devmode_agreement.h"
#include "framework/settings/driver_control.h"

namespace {

constexpr DWORD kDocRotated = 1u << 2;         // pdMain document flags
constexpr DWORD kDocCollate = 1u << 7;
constexpr DWORD kDocJobBuffered = 1u << 16;
constexpr DWORD kPrintSizeFollowsPage = 1u << 31;  // pdMain size flags
constexpr INT kMaxCopies = 999;

// Writes a 32-bit slot of a caller's record.
void PutSlot(void* pRecord, size_t nSlot, INT nValue) {
  std::memcpy(static_cast<BYTE*>(pRecord) + nSlot * 4, &nValue, sizeof(nValue));
}

}  // namespace

// ---- Media lookups -----------------------------------------------------------

BOOL CDriverControl::GetMediaIdxByDMPAPER(WORD wPaper, WORD* pwIndex) {
  if (!m_pModelData) {
    SetLastError("GetMediaIdxByDMPAPER", DCERR_NOT_READY);
    return FALSE;
  }
  if (wPaper < kCustomPaperCodeBase) {
    const ModelDataRecord* pRecord = m_pModelData->FindMediaSize(wPaper);
    if (!pRecord) return FALSE;
    if (pwIndex) *pwIndex = pRecord->wIndex;
    return TRUE;
  }
  const INT nCustom = static_cast<INT>(wPaper) - static_cast<INT>(kCustomPaperCodeBase);
  if (nCustom >= m_nCustomPaperCount) return FALSE;
  if (pwIndex) *pwIndex = static_cast<WORD>(nCustom + m_pModelData->GetMediaSizeCount());
  return TRUE;
}

BOOL CDriverControl::canFeedMedia(WORD wPaper) {
  if (wPaper >= kCustomPaperCodeBase) return TRUE;
  if (!m_pModelData) return FALSE;
  WORD wIndex = 0;
  if (!GetMediaIdxByDMPAPER(wPaper, &wIndex)) return FALSE;
  const ModelDataRecord* pRecord = m_pModelData->GetMediaSize(wIndex);
  if (!pRecord || pRecord->dwLength < sizeof(MDMediaSizeRecord)) return FALSE;
  const auto* pSize = reinterpret_cast<const MDMediaSizeRecord*>(pRecord);
  return pSize->sWidth <= static_cast<INT>(m_pModelData->GetMaxFeedWidth()) &&
         pSize->sLength <= static_cast<INT>(m_pModelData->GetMaxFeedLength());
}

BOOL CDriverControl::RecalcJobBuffered() {
  if (!m_pMainBlock) {
    SetLastError("RecalcJobBuffered", DCERR_NOT_READY);
    return FALSE;
  }
  if (m_pMainBlock->dwFlags & kDocCollate)
    m_pMainBlock->dwFlags |= kDocJobBuffered;
  else
    m_pMainBlock->dwFlags &= ~kDocJobBuffered;
  return TRUE;
}

// ---- Page size (1) -------------------------------------------------------------

BOOL CDriverControl::SetPageSize(WORD wPaper, WORD wLength, WORD wWidth) {
  if (!m_pDevMode || !m_pMainBlock) return FALSE;
  if (wPaper == DMPAPER_USER) {
    if (wLength < 1 || wWidth < 1) return FALSE;
    m_pDevMode->dmPaperLength = static_cast<SHORT>(wLength);
    m_pDevMode->dmPaperWidth = static_cast<SHORT>(wWidth);
    m_pDevMode->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
  } else {
    m_pDevMode->dmFields &= ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
  }
  // The length and width bits are already settled when a custom code is
  // refused here; callers rely on that order.
  if (wPaper >= kCustomPaperCodeBase &&
      static_cast<INT>(wPaper) >= static_cast<INT>(kCustomPaperCodeBase) + m_nCustomPaperCount)
    return FALSE;
  m_pDevMode->dmPaperSize = static_cast<SHORT>(wPaper);
  // The driver's own page-size index names the same paper. A print size
  // that follows the page size keeps following it, so the output paper is
  // the new page size; one chosen apart stays, and follows again once the
  // page size is that paper (the rule the Basic page keeps as well).
  WORD wIndex = 0;
  if (GetMediaIdxByDMPAPER(wPaper, &wIndex)) {
    m_pMainBlock->Paper.wPaperSizeIdx = wIndex;
    if (m_pMainBlock->dwPrintSize & kPrintSizeFollowsPage)
      m_pMainBlock->Paper.wDestPaperSizeIdx = wIndex;
    else if (m_pMainBlock->Paper.wDestPaperSizeIdx == wIndex)
      m_pMainBlock->dwPrintSize |= kPrintSizeFollowsPage;
  }
  SetLastError("SetPageSize", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetPageSize(WORD* pwPaper, WORD* pwLength, WORD* pwWidth) {
  if (!m_pDevMode) {
    SetLastError("GetPageSize", DCERR_NOT_READY);
    return FALSE;
  }
  const WORD wPaper = static_cast<WORD>(m_pDevMode->dmPaperSize);
  if (pwPaper) *pwPaper = wPaper;
  if (wPaper == DMPAPER_USER) {
    if (pwLength) *pwLength = static_cast<WORD>(m_pDevMode->dmPaperLength);
    if (pwWidth) *pwWidth = static_cast<WORD>(m_pDevMode->dmPaperWidth);
  }
  SetLastError("GetPageSize", DCERR_OK);
  return TRUE;
}

// ---- Print size (2) ------------------------------------------------------------

BOOL CDriverControl::SetPrintSize(INT nPaper) {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("SetPrintSize", DCERR_NOT_READY);
    return FALSE;
  }
  if (nPaper == 0) {
    m_pMainBlock->dwPrintSize |= kPrintSizeFollowsPage;
    SetLastError("SetPrintSize", DCERR_OK);
    return TRUE;
  }
  // Codes outside the 16-bit range name no paper at all.
  if (nPaper < 0 || nPaper > 0xFFFF) return FALSE;
  const WORD wPaper = static_cast<WORD>(nPaper);
  WORD wIndex = 0;
  if (!canFeedMedia(wPaper) || !GetMediaIdxByDMPAPER(wPaper, &wIndex)) return FALSE;
  m_pMainBlock->dwPrintSize &= ~kPrintSizeFollowsPage;
  m_pMainBlock->Paper.wDestPaperSizeIdx = wIndex;
  SetLastError("SetPrintSize", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetPrintSize(void* pRecord) {
  if (!m_pMainBlock || !m_pModelData) {
    SetLastError("GetPrintSize", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetPrintSize", DCERR_ARGUMENT);
    return FALSE;
  }
  if (m_pMainBlock->dwPrintSize & kPrintSizeFollowsPage) {
    PutSlot(pRecord, 0, 0);
    SetLastError("GetPrintSize", DCERR_OK);
    return TRUE;
  }
  const WORD wIndex = m_pMainBlock->Paper.wDestPaperSizeIdx;
  const INT nMediaCount = m_pModelData->GetMediaSizeCount();
  if (wIndex >= nMediaCount) {
    PutSlot(pRecord, 0, wIndex - nMediaCount + static_cast<INT>(kCustomPaperCodeBase));
    SetLastError("GetPrintSize", DCERR_OK);
    return TRUE;
  }
  const ModelDataRecord* pSize = m_pModelData->GetMediaSize(wIndex);
  if (!pSize || pSize->dwLength < sizeof(MDMediaSizeRecord)) {
    SetLastError("GetPrintSize", DCERR_NO_HEADER);
    return FALSE;
  }
  PutSlot(pRecord, 0, reinterpret_cast<const MDMediaSizeRecord*>(pSize)->wValueId);
  SetLastError("GetPrintSize", DCERR_OK);
  return TRUE;
}

// ---- Copies (3) ----------------------------------------------------------------

BOOL CDriverControl::SetCopies(INT nCopies) {
  if (!m_pDevMode) {
    SetLastError("SetCopies", DCERR_NOT_READY);
    return FALSE;
  }
  if (nCopies < 1 || nCopies > kMaxCopies) {
    SetLastError("SetCopies", DCERR_RANGE);
    return FALSE;
  }
  m_pDevMode->dmFields |= DM_COPIES;
  m_pDevMode->dmCopies = static_cast<SHORT>(nCopies);
  zv::settings::TakeDevModeCopies(m_pDevMode, m_pMainBlock);
  SetLastError("SetCopies", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetCopies(void* pRecord) {
  if (!m_pDevMode) {
    SetLastError("GetCopies", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetCopies", DCERR_ARGUMENT);
    return FALSE;
  }
  PutSlot(pRecord, 0, (m_pDevMode->dmFields & DM_COPIES) ? m_pDevMode->dmCopies : 1);
  SetLastError("GetCopies", DCERR_OK);
  return TRUE;
}

// ---- Orientation (4) and rotation (5) -----------------------------------------------

BOOL CDriverControl::SetOrientation(INT nOrientation) {
  if (!m_pDevMode) {
    SetLastError("SetOrientation", DCERR_NOT_READY);
    return FALSE;
  }
  if (nOrientation != DMORIENT_PORTRAIT && nOrientation != DMORIENT_LANDSCAPE) return FALSE;
  m_pDevMode->dmFields |= DM_ORIENTATION;
  m_pDevMode->dmOrientation = static_cast<SHORT>(nOrientation);
  SetLastError("SetOrientation", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetOrientation(void* pRecord) {
  if (!m_pDevMode) {
    SetLastError("GetOrientation", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetOrientation", DCERR_ARGUMENT);
    return FALSE;
  }
  PutSlot(pRecord, 0, m_pDevMode->dmOrientation);
  SetLastError("GetOrientation", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::SetRotated(INT nRotated) {
  if (!m_pMainBlock) {
    SetLastError("SetRotated", DCERR_NOT_READY);
    return FALSE;
  }
  if (nRotated != 0)
    m_pMainBlock->dwFlags |= kDocRotated;
  else
    m_pMainBlock->dwFlags &= ~kDocRotated;
  SetLastError("SetRotated", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetRotated(void* pRecord) {
  if (!m_pMainBlock) {
    SetLastError("GetRotated", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetRotated", DCERR_ARGUMENT);
    return FALSE;
  }
  PutSlot(pRecord, 0, (m_pMainBlock->dwFlags & kDocRotated) ? 1 : 0);
  SetLastError("GetRotated", DCERR_OK);
  return TRUE;
}

// ---- Paper source (6) and media type (7) ---------------------------------------------

BOOL CDriverControl::SetInputBin(INT nSource) {
  if (!m_pDevMode) {
    SetLastError("SetInputBin", DCERR_NOT_READY);
    return FALSE;
  }
  m_pDevMode->dmDefaultSource = static_cast<SHORT>(nSource);
  SetLastError("SetInputBin", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetInputBin(void* pRecord) {
  if (!m_pDevMode) {
    SetLastError("GetInputBin", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetInputBin", DCERR_ARGUMENT);
    return FALSE;
  }
  PutSlot(pRecord, 0, m_pDevMode->dmDefaultSource);
  SetLastError("GetInputBin", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::SetMediaType(INT nType) {
  if (!m_pDevMode || !m_pModelData) {
    SetLastError("SetMediaType", DCERR_NOT_READY);
    return FALSE;
  }
  const ModelDataRecord* pType = m_pModelData->FindMediaType(static_cast<DWORD>(nType));
  if (!pType) return FALSE;
  if (m_pMainBlock) m_pMainBlock->Paper.wMediaTypeIdx = pType->wIndex;
  m_pDevMode->dmFields |= DM_MEDIATYPE;
  m_pDevMode->dmMediaType = static_cast<DWORD>(nType);
  SetLastError("SetMediaType", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetMediaType(void* pRecord) {
  if (!m_pDevMode) {
    SetLastError("GetMediaType", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetMediaType", DCERR_ARGUMENT);
    return FALSE;
  }
  PutSlot(pRecord, 0, static_cast<INT>(m_pDevMode->dmMediaType));
  SetLastError("GetMediaType", DCERR_OK);
  return TRUE;
}
