// Reading the model header of a settings object: fields by their byte offset
// (the 12-byte record header included).
#pragma once

#include "framework/modeldata/mdx_data.h"
#include "framework/modeldata/record.h"
#include "framework/settings/driver_control.h"

namespace zv::settings {

// The model header, or null without model data or header.
inline const ModelDataRecord* ModelHeader(const CDriverControl& dc) {
  return dc.GetModelData() ? dc.GetModelData()->GetMDBase() : nullptr;
}

inline DWORD HeaderDword(const ModelDataRecord* pHeader, DWORD offset) {
  return ReadMDField<DWORD>(pHeader, offset);
}
inline WORD HeaderWord(const ModelDataRecord* pHeader, DWORD offset) { return ReadMDField<WORD>(pHeader, offset); }
inline bool HeaderBit(const ModelDataRecord* pHeader, DWORD offset, int bit) {
  return (HeaderDword(pHeader, offset) >> bit) & 1u;
}

// Length of a text of at most `maximum` characters, or -1 when no terminator
// comes within maximum + 1 characters: a caller's record has no size, so a
// text is read no further than the longest one accepted and its terminator.
template <typename Ch>
int BoundedLength(const Ch* p, size_t maximum) {
  for (size_t i = 0; i <= maximum; ++i)
    if (!p[i]) return static_cast<int>(i);
  return -1;
}

}  // namespace zv::settings
