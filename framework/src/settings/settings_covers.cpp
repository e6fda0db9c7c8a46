// Covers, page inserts, transparency interleaving, carbon copies and chapter
// page inserts of the settings object (features 8 to 11 and 15).
//
// The paper of a cover, insert or interleaving sheet is named by one of two
// selector words of pdMain (form 0 or form 1); the record's value goes into
// the chosen word and the other word loses its "selected" bit. A refused
// call changes nothing.
#include <algorithm>
#include <cstring>

#include "framework/byte_fields.h"
#include "framework/settings/driver_control.h"

using zv::ReadAt;
using zv::WriteAt;

namespace {

// Caller records.
constexpr size_t kCoverRecordSize = 12;     // flags, form, value
constexpr size_t kInsertPagesAt = 4;        // page inserts: 50 page numbers
constexpr size_t kInsertFormAt = 104;
constexpr size_t kInsertValueAt = 108;
constexpr size_t kInsertRecordSize = 112;
constexpr size_t kCarbonEntriesAt = 8;      // carbon copies: entries of 12 bytes
constexpr DWORD kMaxCarbonEntries = 16;
constexpr size_t kChapterPagesAt = 4;       // chapter inserts: 100 page numbers

// Record flags.
constexpr DWORD kOn = 1;
constexpr DWORD kCoverBoth = 2;
constexpr DWORD kCoverPrintMask = 4 | 8 | 16 | 32;
constexpr DWORD kCoverBackPrint = 16 | 32;

// pdMain bits.
constexpr DWORD kCoverFrontOnly = 1u << 1;
constexpr DWORD kCoverFrontBack = 1u << 2;
constexpr DWORD kCoverPrintBits = kCoverPrintMask;  // record flags 4..32 sit in bits 2..5
constexpr DWORD kCoverPrintDerived = 1u << 6;
constexpr WORD kSelected = 1;
constexpr WORD kInsertForm0Selected = 1u << 1;
constexpr WORD kMediaTransparency = 2;

// A selector word with the value in bits 1-15 and bit 0 set.
WORD SelectorWord(INT nValue) { return static_cast<WORD>(((static_cast<DWORD>(nValue) & 0x7FFF) << 1) | kSelected); }

}  // namespace

bool CDriverControl::IsBookletOn() const { return m_pMainBlock && (m_pMainBlock->Booklet.wFlags & 1); }

// ---- Covers (8) -----------------------------------------------------------------

BOOL CDriverControl::SetCoverMode(void* pRecord) {
  if (!m_pMainBlock) {
    SetLastError("SetCoverMode", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("SetCoverMode", DCERR_ARGUMENT);
    return FALSE;
  }
  const DWORD dwFlags = ReadAt<DWORD>(pRecord, 0);
  auto& cover = m_pMainBlock->Cover;
  if (!(dwFlags & kOn)) {
    cover.dwFlags &= ~1u;
    SetLastError("SetCoverMode", DCERR_OK);
    return TRUE;
  }
  const bool bBoth = (dwFlags & kCoverBoth) || IsBookletOn();
  if (!bBoth && (dwFlags & kCoverBackPrint)) return FALSE;
  const DWORD dwForm = ReadAt<DWORD>(pRecord, 4);
  const INT nValue = ReadAt<INT>(pRecord, 8);
  if (dwForm == 0) {
    cover.wMediaType = SelectorWord(nValue);
    cover.wSource &= ~kSelected;
  } else if (dwForm == 1) {
    cover.wSource = SelectorWord(nValue);
    cover.wMediaType &= ~kSelected;
  } else {
    return FALSE;
  }
  cover.dwFlags = (cover.dwFlags & ~(kCoverFrontOnly | kCoverFrontBack)) | (bBoth ? kCoverFrontBack : kCoverFrontOnly) |
                  1u;
  DWORD dwPrint = (cover.dwPrintSides & ~(kCoverPrintBits | kCoverPrintDerived)) | (dwFlags & kCoverPrintMask);
  const bool bDerived = (dwPrint & (1u << 3)) || (IsBookletOn() ? (dwPrint & (1u << 5)) : (dwPrint & (1u << 4)));
  if (bDerived) dwPrint |= kCoverPrintDerived;
  cover.dwPrintSides = dwPrint;
  if (m_pDevMode) m_pDevMode->dmDuplex = DMDUP_SIMPLEX;
  RecalcJobBuffered();
  SetLastError("SetCoverMode", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetCoverMode(void* pRecord) {
  if (!m_pMainBlock) {
    SetLastError("GetCoverMode", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetCoverMode", DCERR_ARGUMENT);
    return FALSE;
  }
  std::memset(pRecord, 0, kCoverRecordSize);
  const auto& cover = m_pMainBlock->Cover;
  DWORD dwFlags = (cover.dwFlags & 1u) ? kOn : 0;
  if (cover.dwFlags & kCoverFrontBack) dwFlags |= kCoverBoth;
  dwFlags |= cover.dwPrintSides & kCoverPrintBits;
  WriteAt<DWORD>(pRecord, 0, dwFlags);
  if (cover.dwFlags & 1u) {
    const bool bForm0 = cover.wMediaType & kSelected;
    WriteAt<DWORD>(pRecord, 4, bForm0 ? 0 : 1);
    WriteAt<INT>(pRecord, 8, (bForm0 ? cover.wMediaType : cover.wSource) >> 1);
  }
  SetLastError("GetCoverMode", DCERR_OK);
  return TRUE;
}

// ---- Page inserts (9) ----------------------------------------------------------------

BOOL CDriverControl::SetPageInsert(void* pRecord) {
  if (!m_pMainBlock) {
    SetLastError("SetPageInsert", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("SetPageInsert", DCERR_ARGUMENT);
    return FALSE;
  }
  const DWORD dwFlags = ReadAt<DWORD>(pRecord, 0);
  auto& insert = m_pMainBlock->Insert;
  if (!(dwFlags & kOn)) {
    insert.dwFlags &= ~1u;
    SetLastError("SetPageInsert", DCERR_OK);
    return TRUE;
  }
  WORD awPages[50];
  std::memcpy(awPages, static_cast<const BYTE*>(pRecord) + kInsertPagesAt, sizeof(awPages));
  if (!IsValidInsertPageList(awPages)) return FALSE;
  const DWORD dwForm = ReadAt<DWORD>(pRecord, kInsertFormAt);
  const DWORD dwValue = static_cast<DWORD>(ReadAt<INT>(pRecord, kInsertValueAt));
  if (dwForm == 0) {
    insert.wMediaType =
        static_cast<WORD>((insert.wMediaType & 1u) | kInsertForm0Selected | ((dwValue & 0x3FFF) << 2));
    insert.wSource &= ~kSelected;
  } else if (dwForm == 1) {
    insert.wSource = SelectorWord(static_cast<INT>(dwValue));
    insert.wMediaType &= ~kInsertForm0Selected;
  } else {
    return FALSE;
  }
  insert.dwFlags = (insert.dwFlags & ~6u) | (dwFlags & 6u) | 1u;
  insert.wMediaType = static_cast<WORD>((insert.wMediaType & ~1u) | ((dwFlags & 4u) ? 1u : 0u));
  std::memcpy(m_pMainBlock->wInsertPages, awPages, sizeof(awPages));
  if (m_pDevMode) m_pDevMode->dmDuplex = DMDUP_SIMPLEX;
  RecalcJobBuffered();
  SetLastError("SetPageInsert", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetPageInsert(void* pRecord) {
  if (!m_pMainBlock) {
    SetLastError("GetPageInsert", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetPageInsert", DCERR_ARGUMENT);
    return FALSE;
  }
  std::memset(pRecord, 0, kInsertRecordSize);
  const auto& insert = m_pMainBlock->Insert;
  WriteAt<DWORD>(pRecord, 0, insert.dwFlags & 7u);
  if (insert.dwFlags & 1u) {
    const bool bForm0 = insert.wMediaType & kInsertForm0Selected;
    WriteAt<DWORD>(pRecord, kInsertFormAt, bForm0 ? 0 : 1);
    WriteAt<INT>(pRecord, kInsertValueAt, bForm0 ? insert.wMediaType >> 2 : insert.wSource >> 1);
  }
  std::memcpy(static_cast<BYTE*>(pRecord) + kInsertPagesAt, m_pMainBlock->wInsertPages,
              sizeof(m_pMainBlock->wInsertPages));
  SetLastError("GetPageInsert", DCERR_OK);
  return TRUE;
}

// ---- Transparency interleaving (10) -------------------------------------------------

BOOL CDriverControl::SetOhpInsert(void* pRecord) {
  if (!m_pMainBlock || !m_pDevMode) {
    SetLastError("SetOhpInsert", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("SetOhpInsert", DCERR_ARGUMENT);
    return FALSE;
  }
  const DWORD dwFlags = ReadAt<DWORD>(pRecord, 0);
  auto& sheet = m_pMainBlock->Interleave;
  if (!(dwFlags & kOn)) {
    sheet.dwFlags &= ~1u;
    SetLastError("SetOhpInsert", DCERR_OK);
    return TRUE;
  }
  if (m_pDevMode->dmMediaType != kMediaTransparency) return FALSE;
  const DWORD dwForm = ReadAt<DWORD>(pRecord, 4);
  const INT nValue = ReadAt<INT>(pRecord, 8);
  if (dwForm == 1) {
    sheet.wSource = SelectorWord(nValue);
    sheet.wMediaType &= ~kSelected;
  } else if (dwForm == 0 && nValue != 2) {
    sheet.wMediaType = SelectorWord(nValue);
    sheet.wSource &= ~kSelected;
  } else {
    return FALSE;
  }
  sheet.dwFlags = (sheet.dwFlags & ~2u) | (dwFlags & 2u) | 1u;
  BYTE abInsertOff[kInsertRecordSize] = {};
  BYTE abCoverOff[kCoverRecordSize] = {};
  SetPageInsert(abInsertOff);
  SetCoverMode(abCoverOff);
  m_pDevMode->dmDuplex = DMDUP_SIMPLEX;
  RecalcJobBuffered();
  SetLastError("SetOhpInsert", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetOhpInsert(void* pRecord) {
  if (!m_pMainBlock) {
    SetLastError("GetOhpInsert", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetOhpInsert", DCERR_ARGUMENT);
    return FALSE;
  }
  std::memset(pRecord, 0, kCoverRecordSize);
  const auto& sheet = m_pMainBlock->Interleave;
  WriteAt<DWORD>(pRecord, 0, sheet.dwFlags & 3u);
  const bool bForm0 = sheet.wMediaType & kSelected;
  WriteAt<DWORD>(pRecord, 4, bForm0 ? 0 : 1);
  WriteAt<INT>(pRecord, 8, (bForm0 ? sheet.wMediaType : sheet.wSource) >> 1);
  SetLastError("GetOhpInsert", DCERR_OK);
  return TRUE;
}

// ---- Carbon copies (11) ---------------------------------------------------------------

BOOL CDriverControl::SetCarbonCopies(void* pRecord) {
  if (!m_pMainBlock) {
    SetLastError("SetCarbonCopies", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("SetCarbonCopies", DCERR_ARGUMENT);
    return FALSE;
  }
  const bool bOn = ReadAt<DWORD>(pRecord, 0) & 1u;
  const DWORD dwCount = std::min(ReadAt<DWORD>(pRecord, 4), kMaxCarbonEntries);
  m_pMainBlock->bCarbonCopy = bOn ? 1 : 0;
  if (dwCount > 0) {
    std::memcpy(m_pMainBlock->CarbonCopies, static_cast<const BYTE*>(pRecord) + kCarbonEntriesAt,
                dwCount * sizeof(PDMAIN_CARBON_COPY));
  } else if (bOn) {
    const INT nSources = std::clamp<INT>(m_nInputBinCount, 0, static_cast<INT>(kMaxCarbonEntries));
    bool bAny = false;
    for (INT i = 0; i < nSources; ++i) bAny = bAny || m_pMainBlock->CarbonCopies[i].dwCopies > 0;
    if (!bAny) m_pMainBlock->CarbonCopies[0].dwCopies = 1;
  }
  SetLastError("SetCarbonCopies", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetCarbonCopies(void* pRecord) {
  if (!m_pMainBlock) {
    SetLastError("GetCarbonCopies", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetCarbonCopies", DCERR_ARGUMENT);
    return FALSE;
  }
  WriteAt<DWORD>(pRecord, 0, m_pMainBlock->bCarbonCopy ? 1 : 0);
  const DWORD dwCount = std::min(ReadAt<DWORD>(pRecord, 4), kMaxCarbonEntries);
  if (dwCount > 0)
    std::memcpy(static_cast<BYTE*>(pRecord) + kCarbonEntriesAt, m_pMainBlock->CarbonCopies,
                dwCount * sizeof(PDMAIN_CARBON_COPY));
  else
    WriteAt<INT>(pRecord, 4, m_nInputBinCount);
  SetLastError("GetCarbonCopies", DCERR_OK);
  return TRUE;
}

// ---- Chapter page inserts (15): success is not recorded ------------------------------

BOOL CDriverControl::SetChapterPageInsert(void* pRecord) {
  if (!m_pMainBlock) {
    SetLastError("SetChapterPageInsert", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("SetChapterPageInsert", DCERR_ARGUMENT);
    return FALSE;
  }
  auto& chapter = m_pMainBlock->ChapterInsert;
  const DWORD dwOn = ReadAt<DWORD>(pRecord, 0);
  if (dwOn == 1) {
    WORD awPages[100];
    std::memcpy(awPages, static_cast<const BYTE*>(pRecord) + kChapterPagesAt, sizeof(awPages));
    if (!IsValidChapterPageList(awPages)) {
      SetLastError("SetChapterPageInsert", DCERR_ARGUMENT);
      return FALSE;
    }
    chapter.dwFlags |= 1u;
    std::memcpy(chapter.wPages, awPages, sizeof(awPages));
  } else if (dwOn == 0) {
    chapter.dwFlags &= ~1u;
  }
  return TRUE;
}

BOOL CDriverControl::GetChapterPageInsert(void* pRecord) {
  if (!m_pMainBlock) {
    SetLastError("GetChapterPageInsert", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetChapterPageInsert", DCERR_ARGUMENT);
    return FALSE;
  }
  const auto& chapter = m_pMainBlock->ChapterInsert;
  if (chapter.dwFlags & 1u) {
    WriteAt<DWORD>(pRecord, 0, 1);
    std::memcpy(static_cast<BYTE*>(pRecord) + kChapterPagesAt, chapter.wPages, sizeof(chapter.wPages));
  } else {
    WriteAt<DWORD>(pRecord, 0, 0);
  }
  return TRUE;
}
