// The stored management-code records.
#include "framework/manage_code_list.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The text of a wide field of cchField characters whose first cbThere bytes
// are there, into pDst (the same width, zeroed). Without bCut a text whose
// terminator is not among those bytes stays empty; with bCut it is taken as
// far as it is there, at most cchField - 1 characters.
void CopyField(WCHAR* pDst, size_t cchField, const BYTE* pSrc, size_t cbThere, bool bCut) {
  std::fill(pDst, pDst + cchField, WCHAR{0});
  const size_t cchThere = std::min(cchField, cbThere / sizeof(WCHAR));
  size_t n = 0;
  bool bEnds = false;
  for (; n < cchThere; ++n) {
    WCHAR c;
    std::memcpy(&c, pSrc + n * sizeof(WCHAR), sizeof(WCHAR));
    if (c == 0) {
      bEnds = true;
      break;
    }
  }
  if (!bEnds) {
    if (!bCut) return;
    n = std::min(n, cchField - 1);
  }
  std::memcpy(pDst, pSrc, n * sizeof(WCHAR));
}

// The same from a terminated or unterminated text in memory.
void CopyText(WCHAR* pDst, size_t cchField, const WCHAR* pSrc, bool bCut) {
  CopyField(pDst, cchField, reinterpret_cast<const BYTE*>(pSrc), cchField * sizeof(WCHAR), bCut);
}

size_t There(size_t cbRecord, size_t offset) { return cbRecord > offset ? cbRecord - offset : 0; }

}  // namespace

void ReadManageCodeRecord(const BYTE* pRecord, size_t cbRecord, ManageCodeEntry* pEntry) {
  if (!pEntry) return;
  std::memset(pEntry, 0, sizeof *pEntry);
  if (!pRecord) return;
  CopyField(pEntry->szCode, std::size(pEntry->szCode), pRecord, There(cbRecord, offsetof(ManageCodeEntry, szCode)),
            false);
  CopyField(pEntry->szDescription, std::size(pEntry->szDescription), pRecord + offsetof(ManageCodeEntry, szDescription),
            There(cbRecord, offsetof(ManageCodeEntry, szDescription)), false);
  for (size_t s = 0; s < static_cast<size_t>(kManageCodeUserSlots); ++s) {
    const size_t at = offsetof(ManageCodeEntry, szUserNames) + s * sizeof(pEntry->szUserNames[0]);
    CopyField(pEntry->szUserNames[s], std::size(pEntry->szUserNames[s]), pRecord + std::min(at, cbRecord),
              There(cbRecord, at), true);
    if (!pEntry->szUserNames[s][0]) break;
  }
}

void WriteManageCodeRecord(const ManageCodeEntry& entry, BYTE* pRecord) {
  if (!pRecord) return;
  ManageCodeEntry* pOut = reinterpret_cast<ManageCodeEntry*>(pRecord);
  std::memset(pRecord, 0, sizeof(ManageCodeEntry));
  CopyText(pOut->szCode, std::size(pOut->szCode), entry.szCode, false);
  CopyText(pOut->szDescription, std::size(pOut->szDescription), entry.szDescription, false);
  for (size_t s = 0; s < static_cast<size_t>(kManageCodeUserSlots) && entry.szUserNames[s][0]; ++s)
    CopyText(pOut->szUserNames[s], std::size(pOut->szUserNames[s]), entry.szUserNames[s], true);
}
