// A poster feature set (kind 6) answering a fixed tiling: low 16 bits the
// tiles across, high 16 bits the tiles down; 1 x 1 is no poster.
#pragma once

#include "tiling_poster.h"

class CFixedPoster : public CTilingPoster {
 public:
  explicit CFixedPoster(DWORD dwTilingValue = 0x00010001) { dwTiling = dwTilingValue; }
  bool IsPoster() override { return dwTiling != 0x00010001u; }
  DWORD GetTileCount() override { return (dwTiling & 0xFFFF) * (dwTiling >> 16); }
  DWORD GetSelectedTileCount() override { return GetTileCount(); }
};
