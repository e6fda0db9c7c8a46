// Whether a model paper size can be fed both ways (long or short edge
// first), as the rotated collation and the finishing edge need: one reading
// of the model for the settings object and the property-sheet tabs.
#pragma once

#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "platform/types.h"

// pSize is the size's section-3 record at index dwIndex (null for a custom
// size, which never rotates). Model word 202 bit 3 limits rotation to sizes
// 380 and 385; else the masks at 270 (indexes 0-15) and 272 (16-31) decide
// when either is set; else sizes 379, 380, 385 and 389 rotate.
inline bool IsRotatableMediaSize(const ModelDataRecord* pHeader, const ModelDataRecord* pSize, DWORD dwIndex) {
  if (!pHeader || !pSize) return false;
  const WORD wId = ReadMDField<WORD>(pSize, 12);
  const ModelHeader header(pHeader);
  if (header.Has(model_header::kLimitRc)) return wId == 380 || wId == 385;
  const WORD wLow = header.RcSizeLower();
  const WORD wHigh = header.RcSizeUpper();
  if (wLow || wHigh) {
    if (dwIndex < 16) return ((wLow >> dwIndex) & 1u) != 0;
    if (dwIndex < 32) return ((wHigh >> (dwIndex - 16)) & 1u) != 0;
    return false;
  }
  return wId == 379 || wId == 380 || wId == 385 || wId == 389;
}
