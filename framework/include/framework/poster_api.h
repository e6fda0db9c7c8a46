// The poster feature set of a job (kind 6): the tiling the document replay
// and the main feature set ask for. It takes no job events.
#pragma once

#include "framework/feature_set_api.h"
#include "platform/types.h"

inline constexpr DWORD kPosterFeatureSetKind = 6;

class CApiPoster : public CApiCommonFeatureSet {
 public:
  // Binds the job, its printer data, pdMain and the poster block; true.
  virtual bool Init(CApiPrintJob* pJob) = 0;
  // Init plus the PDL object and fresh tile orders; true.
  virtual bool Init2(CApiPrintJob* pJob) = 0;
  virtual bool IsPoster() = 0;
  // A proof sheet is printed (print format 1 or 2).
  virtual bool IsModeOneOrTwo() = 0;
  // Poster pages are printed (print format 0 or 2).
  virtual bool IsModeZeroOrTwo() = 0;
  // Low 16 bits the tiles across, high 16 bits the tiles down.
  virtual DWORD GetTiling() = 0;
  virtual DWORD GetTileCount() = 0;
  // The number of tiles printed of a page.
  virtual DWORD GetSelectedTileCount() = 0;
  virtual bool GetCropOutline(RECT* pOut) = 0;
  virtual bool IsFlag20Set() = 0;
  virtual bool IsFlag24Set() = 0;
  // The tile the next replay of the page draws.
  virtual bool SetTileIndex(DWORD dwIndex) = 0;
  virtual bool SetProofSheet(DWORD dwOn) = 0;
  virtual bool ComputeScale(BYTE bCell, RECT* pSheet) = 0;
  virtual bool ComputeTileShift(BYTE bCell, RECT* pSheet) = 0;
  virtual bool ComputePageRect(BYTE bCell, RECT* pSheet) = 0;
  virtual bool IntersectRect(RECT* pOut, const RECT* pFirst, const RECT* pSecond) = 0;
  virtual bool DrawMarks(const RECT* pRect) = 0;
  virtual bool DrawAssemblyMarks() = 0;

 protected:
  CApiPoster() = default;
};
