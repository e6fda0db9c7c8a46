// CObjRegion: a clip region of a print job in the form its record gave it:
// one rectangle, a list of rectangles (an RGNDATA block) or a path.
#pragma once

#include "framework/drawing/obj_path.h"
#include "framework/drawing_objects_api.h"
#include "platform/types.h"
#include "platform/wingdi.h"

inline constexpr DWORD kRegionRectangle = 0x1;
inline constexpr DWORD kRegionPath = 0x2;
inline constexpr DWORD kRegionTransformed = 0x4;
inline constexpr DWORD kRegionTurned = 0x8;

class CObjRegion : public CApiObjRegion {
 public:
  CObjRegion() = default;
  ~CObjRegion() override { Clear(); }

  void Clear();
  HRGN Create();
  DWORD GetId() const { return m_dwId; }
  void SetId(DWORD dwId) { m_dwId = dwId; }
  LONG GetBandOffset() const { return m_lBandOffset; }

  HRGN GetHandle() override;
  INT GetBounds(RECT* pBounds) override;
  void Scale(FLOAT fFactor) override;
  void Offset(LONG dx, LONG dy) override;
  CApiObjRegion* SetBandOffset(LONG lOffset) override;
  bool IsRectangle() override { return (m_dwFlags & kRegionRectangle) != 0; }
  bool IsPath() override { return (m_dwFlags & kRegionPath) != 0; }
  RECT* GetRectangle() override;
  RGNDATA* GetRegionData() override;
  BYTE* GetPathRegionData() override;
  DWORD GetRectCount() override;
  void PathDataToNonFixed() override;
  bool BuildGdiPath(HDC hdc) override;
  CApiObjPath* GetPath() override;
  bool SetRects(const RECT* pBounds, DWORD dwCount, const RECT* pRects) override;
  bool SetPath(DWORD cbSize, DWORD dwCurves, DWORD dwOptions, const void* pData) override;
  void ApplyTransform(const RegionTransform* pTransform) override;
  CApiObjRegion* DropHandle() override;
  void Turn(INT nKind) override;
  SpanEntry* GetSpans(LONG y) override;
  bool IsPointIn(LONG x, LONG y) override;
  INT GetRegionId() override { return static_cast<INT>(m_dwId); }
  DWORD GetRegionDataSize() override { return GetRegionData() ? m_cbRegionData : 0; }

 private:
  // The rectangles of the data (the bounds first for a list), and their count.
  RECT* Rects(DWORD* pCount);
  void ForEachRect(void (*fn)(RECT&, const void*), const void* pArg);
  void BuildSpanTable();

  HRGN m_hRegion = nullptr;
  DWORD m_dwId = 0;
  void* m_pData = nullptr;  // RECT, RGNDATA block or CObjPath
  DWORD m_cbRegionData = 0;  // bytes of an RGNDATA block
  LONG m_lBandOffset = 0;
  DWORD m_dwFlags = kRegionRectangle;
  SpanEntry m_inlineSpans[4] = {};
  CSpanTable* m_pSpans = nullptr;
};
