// A poster feature set for the tests: a tiling and a poster switch the test
// sets, and the poster's own clip rule; every other operation succeeds
// without effect.
#pragma once

#include "framework/poster_api.h"
#include "framework/poster_rect.h"

// Operations that take a rectangle to fill in answer true and leave it as it was, so a test must
// set its rectangles beforehand. IntersectRect is the exception.
class CTilingPoster : public CApiPoster {
 public:
  // GetTiling hands this back unchanged. The tile counts do not follow it: they stay 1 whatever
  // tiling a test sets.
  DWORD dwTiling = 0x00010001;
  bool bPoster = true;
  void SetPrintJob(CApiPrintJob*) override {}
  void SetIndex(INT) override {}
  INT GetIndex() override { return 0; }
  // No event table is offered, although Init and Init2 succeed.
  const LONG* GetEventTable() override { return nullptr; }
  // True for the poster kind and no other, so a search by kind can find this object.
  bool IsKind(DWORD dwKind) override { return dwKind == kPosterFeatureSetKind; }
  bool Init(CApiPrintJob*) override { return true; }
  bool Init2(CApiPrintJob*) override { return true; }
  bool IsPoster() override { return bPoster; }
  bool IsModeOneOrTwo() override { return false; }
  bool IsModeZeroOrTwo() override { return true; }
  DWORD GetTiling() override { return dwTiling; }
  DWORD GetTileCount() override { return 1; }
  DWORD GetSelectedTileCount() override { return 1; }
  bool GetCropOutline(RECT*) override { return true; }
  bool IsFlag20Set() override { return false; }
  bool IsFlag24Set() override { return false; }
  bool SetTileIndex(DWORD) override { return true; }
  bool SetProofSheet(DWORD) override { return true; }
  bool ComputeScale(BYTE, RECT*) override { return true; }
  bool ComputeTileShift(BYTE, RECT*) override { return true; }
  bool ComputePageRect(BYTE, RECT*) override { return true; }
  // Uses the framework's own rule, so clipping results in the tests are real ones.
  bool IntersectRect(RECT* pOut, const RECT* pFirst, const RECT* pSecond) override {
    return PosterIntersectRect(pOut, pFirst, pSecond);
  }
  bool DrawMarks(const RECT*) override { return true; }
  bool DrawAssemblyMarks() override { return true; }
};
