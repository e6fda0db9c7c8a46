// Reading the model header of a settings object: fields by their byte offset
// (the 12-byte record header included).
#pragma once

#include "framework/model_header.h"
#include "framework/modeldata/mdx_data.h"
#include "framework/modeldata/record.h"
#include "framework/settings/driver_control.h"

namespace zv::settings {

namespace mh = model_header;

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
// The model header by name (model_header.h), and one of its flags.
inline ::ModelHeader HeaderView(const ModelDataRecord* pHeader) { return ::ModelHeader(pHeader); }
inline bool HeaderHas(const ModelDataRecord* pHeader, ModelHeaderFlag flag) { return HeaderView(pHeader).Has(flag); }

// Length of a text of at most `maximum` characters, or -1 when no terminator
// comes within maximum + 1 characters: a caller's record has no size, so a
// text is read no further than the longest one accepted and its terminator.
template <typename Ch>
int BoundedLength(const Ch* p, size_t maximum) {
  for (size_t i = 0; i <= maximum; ++i)
    if (!p[i]) return static_cast<int>(i);
  return -1;
}

// Whether the model lists a page-description language (the u16 count at
// +174 and the ids from +438, as far as the header holds them).
inline bool ModelListsPdl(const ModelDataRecord* pHeader, DWORD dwPdl) {
  constexpr DWORD kCount = 174, kList = 438;
  DWORD dwCount = HeaderWord(pHeader, kCount);
  const DWORD dwRoom = pHeader->dwLength > kList ? (pHeader->dwLength - kList) / 2 : 0;
  if (dwCount > dwRoom) dwCount = dwRoom;
  for (DWORD i = 0; i < dwCount; ++i)
    if (HeaderWord(pHeader, kList + 2 * i) == dwPdl) return true;
  return false;
}

}  // namespace zv::settings
