// What the emitter's document and page operations read of the job: the
// printer data, its DEVMODE, pdMain, the setup record and the model header,
// each read by byte offset and bounded by its record. Private to pdl_ps.
#pragma once

#include <cstddef>
#include <cstring>

#include "pdl/job_settings.h"
#include "platform/types.h"

namespace ps_detail {

using pdl::ReadAt;
using pdl::RecordField;

// Model-header words are read through `header` only.
using PsSettings = pdl::JobSettings;

// Whether text [p, p + cb) contains pszNeedle, looking only inside the block.
inline bool BlockContains(const BYTE* p, size_t cb, const char* pszNeedle) {
  const size_t n = std::strlen(pszNeedle);
  if (!p || n == 0 || n > cb) return false;
  for (size_t i = 0; i + n <= cb; ++i)
    if (std::memcmp(p + i, pszNeedle, n) == 0) return true;
  return false;
}
inline bool BlockStartsWith(const BYTE* p, size_t cb, const char* pszPrefix) {
  const size_t n = std::strlen(pszPrefix);
  return p && n <= cb && std::memcmp(p, pszPrefix, n) == 0;
}

// An outside text goes into a comment line up to its first control byte, so
// that it never opens a line of its own.
inline void CutAtControl(char* psz) {
  for (char* p = psz; *p; ++p) {
    if (static_cast<unsigned char>(*p) < 0x20) {
      *p = '\0';
      return;
    }
  }
}

// The name of a model-data setting (the string id at +12 of its record),
// each UTF-16 unit narrowed to its low byte, at most 79 bytes, cut at its
// first control byte; empty when the record or its string is missing.
inline void LoadSettingName(CApiPrinterData* pData, const ModelDataRecord* pRecord, bool bEnglish, char* pszOut,
                            size_t cbOut) {
  if (!pszOut || cbOut == 0) return;
  pszOut[0] = '\0';
  if (!pData || !pRecord) return;
  WCHAR szWide[80] = {};
  if (pData->GetString(ReadMDField<WORD>(pRecord, 12), szWide, 80, nullptr, bEnglish ? 1 : 0) <= 0) return;
  szWide[79] = 0;
  size_t i = 0;
  for (; i + 1 < cbOut && i < 79 && szWide[i]; ++i) pszOut[i] = static_cast<char>(szWide[i] & 0xFF);
  pszOut[i] = '\0';
  CutAtControl(pszOut);
}

}  // namespace ps_detail
