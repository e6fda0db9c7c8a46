// The render object of a print job: draws the job's drawing events into
// 8-bit grey or 24-bit colour bitmaps (band by band in raster mode) and
// keeps the clip-rectangle list and the work bitmap the PDL modules ask for.
#pragma once

#include <memory>

#include "framework/pdl_module_api.h"
#include "framework/render_records.h"
#include "platform/types.h"

inline constexpr char kRenderClassName[] = "CRndrF";
inline constexpr WORD kDefaultPatternScale = 4;

// Whether drawing takes the short paths for common raster operations (the
// default) or evaluates every pixel by the general ROP4 rule. Both give the
// same pixels; the plain path exists to show that. Process-wide.
void SetRenderShortPaths(bool bOn);
bool RenderShortPathsOn();

// The operations every render object shares: record number, job, the
// clip-rectangle list, the work bitmap and the reserved operations' fixed
// answers.
class CRndrCommon : public CApiRender {
 public:
  ~CRndrCommon() override;

  CApiRender* SetPrintJob(CApiPrintJob* pJob) override;
  CApiRender* SetRenderIndex(INT nIndex) override;
  INT GetRenderIndex() override { return m_nRenderIndex; }

  void Reserved16(void*, INT, INT) override {}
  INT_PTR Reserved17(void*, void*) override { return 0; }
  INT_PTR Reserved18(void*, void*) override { return 0; }
  void Reserved19(void*) override {}
  BYTE* GetColorTable() override { return nullptr; }
  void Reserved21(INT) override {}
  INT_PTR Reserved22() override { return 0; }
  bool NeedsRenderFallback(CApiObjRegion*, CApiObjPath*) override { return false; }
  bool BuildClipRects(CApiObjRegion* pClip, void* pIgnored) override;
  INT_PTR Reserved25() override { return 0; }
  bool FreeClipRects() override;
  INT_PTR Reserved27() override { return 0; }
  DWORD GetClipRects(CApiObjRegion* pClip, ClipRect** ppRects) override;
  INT ClassifyClip(CApiObjRegion*, RECT*) override { return 0; }
  INT_PTR Reserved32(void*, void*, void*) override { return 0; }
  CApiObjBitmap* GetRenderBitmap(CApiObjBitmap* pBitmap, INT nWidth, INT nHeight) override;
  CApiObjBitmap* ReleaseRenderBitmap(CApiObjBitmap* pBitmap) override;
  INT ClearRenderBitmap(CApiObjBitmap*, BYTE, INT, INT) override { return 0; }
  void OffsetPathPoints(BYTE*, INT, INT) override {}
  INT MixToRop(INT) override { return 0; }

  CApiPrintJob* Job() const { return m_pJob; }
  DWORD ClipRectCount() const { return m_dwClipCount; }

 protected:
  CRndrCommon() = default;

  INT m_nRenderIndex = 0;
  CApiPrintJob* m_pJob = nullptr;
  bool m_bRenderBitmap = false;
  CApiObjBitmap* m_pReplacedBitmap = nullptr;
  std::unique_ptr<ClipRect[]> m_clipRects;
  DWORD m_dwClipCount = 0;
};

// The renderer proper: pattern scale, dirty flag and band drawing.
class CRndrF : public CRndrCommon {
 public:
  CRndrF() = default;
  ~CRndrF() override = default;

  void DevModeChanged() override;

  bool RenderBitBlt(BitBltEvent* pEvent, INT nIgnored) override;
  bool RenderPatBlt(PatBltEvent* pEvent) override;
  bool RenderStretchBlt(StretchBltEvent* pEvent, INT nIgnored) override;
  bool RenderFillRect(FillRectEvent* pEvent) override;
  bool RenderFillPath(FillPathEvent* pEvent) override;
  bool RenderStrokeAndFillPath(StrokeAndFillPathEvent* pEvent) override;
  bool RenderScanLines(ScanLinesEvent* pEvent) override;

  CApiRender* SetDirty() override {
    m_bDirty = true;
    return this;
  }
  bool TestAndClearDirty() override {
    const bool b = m_bDirty;
    m_bDirty = false;
    return b;
  }

  WORD PatternScale() const { return m_wPatternScale; }
  void SetPatternScale(WORD w) { m_wPatternScale = w; }

  // A bit-block transfer limited to the interior spans of a path (null: the
  // whole rectangle).
  bool BitBltWithPath(BitBltEvent* pEvent, CApiObjPath* pPath);

 private:
  WORD m_wPatternScale = kDefaultPatternScale;
  bool m_bDirty = false;
};

// The pattern scale a pattern-scaling setting (bits 11 to 13 of the graphics
// word of the main settings) gives: 2 for 2, 1 for 3, 4 for every other.
WORD PatternScaleOfSetting(WORD wGraphicsFlags);
// A ROP2 mix (1 to 16) as a raster-operation word (ROP3 in bits 16 to 23)
// over pattern and destination (mix 1 gives 0, BLACKNESS); 0 for a mix
// outside 1 to 16 as well.
DWORD MixToRopWord(DWORD dwMix);
