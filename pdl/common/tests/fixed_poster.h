// A poster feature set (kind 6) answering a fixed tiling: low 16 bits the
// tiles across, high 16 bits the tiles down; 1 x 1 is no poster.
#pragma once

#include "framework/poster_api.h"

class CFixedPoster : public CApiPoster {
 public:
  explicit CFixedPoster(DWORD dwTiling = 0x00010001) : dwTiling(dwTiling) {}
  void SetPrintJob(CApiPrintJob*) override {}
  void SetIndex(INT) override {}
  INT GetIndex() override { return 0; }
  const LONG* GetEventTable() override { return nullptr; }
  bool IsKind(DWORD dwKind) override { return dwKind == kPosterFeatureSetKind; }
  bool Init(CApiPrintJob*) override { return true; }
  bool Init2(CApiPrintJob*) override { return true; }
  bool IsPoster() override { return dwTiling != 0x00010001u; }
  bool IsModeOneOrTwo() override { return false; }
  bool IsModeZeroOrTwo() override { return true; }
  DWORD GetTiling() override { return dwTiling; }
  DWORD GetTileCount() override { return (dwTiling & 0xFFFF) * (dwTiling >> 16); }
  DWORD GetSelectedTileCount() override { return GetTileCount(); }
  bool GetCropOutline(RECT*) override { return false; }
  bool IsFlag20Set() override { return false; }
  bool IsFlag24Set() override { return false; }
  bool SetTileIndex(DWORD) override { return true; }
  bool SetProofSheet(DWORD) override { return true; }
  bool ComputeScale(BYTE, RECT*) override { return false; }
  bool ComputeTileShift(BYTE, RECT*) override { return false; }
  bool ComputePageRect(BYTE, RECT*) override { return false; }
  bool IntersectRect(RECT*, const RECT*, const RECT*) override { return false; }
  bool DrawMarks(const RECT*) override { return false; }
  bool DrawAssemblyMarks() override { return false; }

  DWORD dwTiling;
};
