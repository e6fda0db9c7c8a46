// Drawing objects over blocks of exactly the bytes they are given, for the
// PCL XL module's tests and fuzz targets: a pattern brush whose header,
// colour table (or colour masks) and bits are separate blocks, and a
// rectangle-list region whose list is the given bytes, header and all, so
// that a read past any of them is a fault under the sanitizers. Operations
// the emitter does not use answer "nothing".
#pragma once

#include <memory>
#include <vector>

#include "framework/drawing_objects_api.h"

namespace xltest {

class CBlockBrush final : public CApiObjBrush {
 public:
  HBRUSH GetHandle() override { return nullptr; }
  LOGBRUSH* GetLogBrush() override { return &log; }
  void SetForeColor(COLORREF) override {}
  void SetBackColor(COLORREF) override {}
  COLORREF GetForeColor() override { return 0; }
  COLORREF GetBackColor() override { return 0; }
  bool IsRealized() override { return false; }
  bool HasExactColor() override { return false; }
  bool IsHatched() override { return false; }
  bool IsSolid() override { return false; }
  bool HasPatternKey() override { return false; }
  bool IsScaledPattern() override { return false; }
  void SetPatternSize(LONG, LONG) override {}
  void SetTarget(CApiObjBitmap*) override {}
  CApiObjBitmap* GetTarget() override { return nullptr; }
  void* GetPatternColorTable() override { return table.empty() ? nullptr : table.data(); }
  void* GetPatternBits() override { return bits.empty() ? nullptr : bits.data(); }
  void SetOrigin(LONG, LONG) override {}
  void GetOrigin(POINT* p) override {
    if (p) *p = origin;
  }
  void SetBandOffset(LONG) override {}
  CApiObjBrush* CopyFrom(CApiObjBrush*) override { return this; }
  BITMAPINFOHEADER* GetPatternDIB() override { return header.get(); }
  BITMAPINFOHEADER* CreatePatternDIB(LONG, LONG, WORD, WORD, DWORD) override { return header.get(); }
  bool CreateDIBHatchBrush(LONG, LONG, bool, LONG, LONG) override { return false; }
  bool CreateSolidPattern(LONG, LONG, WORD, WORD, DWORD) override { return false; }
  void ScaleAndHalftonePatt(FLOAT, FLOAT, LONG, LONG) override {}
  void SetRgbColors(bool) override {}
  bool IsHatchPattern() override { return hatch; }
  void SetExactColor(bool) override {}
  COLORREF* GetPatternColorRefs() override { return masks.empty() ? nullptr : masks.data(); }

  LOGBRUSH log{BS_DIBPATTERNPT, 0, 0};
  std::unique_ptr<BITMAPINFOHEADER> header =
      std::make_unique<BITMAPINFOHEADER>(BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
  std::vector<BYTE> table;
  std::vector<BYTE> bits;
  std::vector<COLORREF> masks;
  POINT origin{0, 0};
  bool hatch = false;  // what IsHatchPattern answers
};

class CRawListRegion final : public CApiObjRegion {
 public:
  CRawListRegion(std::vector<BYTE> bytes, INT nId) : m_bytes(std::move(bytes)), m_nId(nId) {}
  HRGN GetHandle() override { return nullptr; }
  INT GetBounds(RECT*) override { return 0; }
  void Scale(FLOAT) override {}
  void Offset(LONG, LONG) override {}
  CApiObjRegion* SetBandOffset(LONG) override { return this; }
  bool IsRectangle() override { return false; }
  bool IsPath() override { return false; }
  RECT* GetRectangle() override { return nullptr; }
  RGNDATA* GetRegionData() override { return m_bytes.empty() ? nullptr : reinterpret_cast<RGNDATA*>(m_bytes.data()); }
  BYTE* GetPathRegionData() override { return nullptr; }
  DWORD GetRectCount() override { return 0; }
  void PathDataToNonFixed() override {}
  bool BuildGdiPath(HDC) override { return false; }
  CApiObjPath* GetPath() override { return nullptr; }
  bool SetRects(const RECT*, DWORD, const RECT*) override { return false; }
  bool SetPath(DWORD, DWORD, DWORD, const void*) override { return false; }
  void ApplyTransform(const RegionTransform*) override {}
  CApiObjRegion* DropHandle() override { return this; }
  void Turn(INT) override {}
  SpanEntry* GetSpans(LONG) override { return nullptr; }
  bool IsPointIn(LONG, LONG) override { return false; }
  INT GetRegionId() override { return m_nId; }
  DWORD GetRegionDataSize() override { return static_cast<DWORD>(m_bytes.size()); }

  const std::vector<BYTE>& Bytes() const { return m_bytes; }

 private:
  std::vector<BYTE> m_bytes;
  INT m_nId;
};

}  // namespace xltest
