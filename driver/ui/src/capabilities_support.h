// What the capability answers share: writing entries into the caller's
// buffer (byte copies: the buffer need not be aligned), pdMain bytes and
// printer values read whole.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "platform/types.h"

namespace zv::ui::caps::detail {

inline void PutWord(void* pOutput, size_t i, WORD value) {
  std::memcpy(static_cast<BYTE*>(pOutput) + i * sizeof(WORD), &value, sizeof(value));
}
inline void PutDword(void* pOutput, size_t i, DWORD value) {
  std::memcpy(static_cast<BYTE*>(pOutput) + i * sizeof(DWORD), &value, sizeof(value));
}
inline void PutPoint(void* pOutput, size_t i, LONG x, LONG y) {
  const LONG pair[2] = {x, y};
  std::memcpy(static_cast<BYTE*>(pOutput) + i * sizeof(pair), pair, sizeof(pair));
}
// Clears entries [first, first + count) of cchEntry characters.
inline void ClearNames(void* pOutput, size_t first, size_t count, size_t cchEntry) {
  std::memset(static_cast<BYTE*>(pOutput) + first * cchEntry * sizeof(WCHAR), 0, count * cchEntry * sizeof(WCHAR));
}
// Entry i cleared and given the text, cut to cchEntry - 1 characters.
inline void PutName(void* pOutput, size_t i, size_t cchEntry, std::u16string_view text) {
  BYTE* pEntry = static_cast<BYTE*>(pOutput) + i * cchEntry * sizeof(WCHAR);
  std::memset(pEntry, 0, cchEntry * sizeof(WCHAR));
  const size_t cch = std::min(text.size(), cchEntry - 1);
  std::memcpy(pEntry, text.data(), cch * sizeof(WCHAR));
}

// A text of a fixed-size buffer up to its first NUL.
inline std::u16string_view TextOf(const WCHAR* pszBuffer, size_t cchBuffer) {
  size_t n = 0;
  while (n < cchBuffer && pszBuffer[n]) ++n;
  return std::u16string_view(pszBuffer, n);
}

// A UI string (UI language, 400-character work buffer); empty when missing.
std::u16string UiString(CPrinterData* pData, UINT uStringId);
// The option text of a media type (400-character work buffer).
std::u16string OptionText(CPrinterData* pData, UINT uStringId);

// A pdMain byte; 0 without pdMain or beyond its size.
BYTE MainByte(CPrinterData* pData, DWORD dwOffset);

// A printer value read whole (per user or from printer data); false when it
// is missing or larger than cbLimit.
bool ReadValue(CPrinterData* pData, bool bPerUser, const char* pszName, DWORD cbLimit, std::vector<BYTE>* pBytes);

// The number of records of a model section (0 for none or a failure).
inline WORD RecordCount(CPrinterData* pData, WORD wSection) {
  const INT n = pData->GetMDRecordCount(wSection);
  return n > 0 ? static_cast<WORD>(std::min(n, 0xFFFF)) : 0;
}

}  // namespace zv::ui::caps::detail
