// Small bitmap and region objects for the image services' tests: plain
// memory, bottom-up rows, no GDI handles.
#pragma once

#include <cstring>
#include <vector>

#include "framework/drawing/memory_bitmap_base.h"
#include "framework/drawing_objects_api.h"
#include "platform/types.h"
#include "platform/wingdi.h"

namespace rndrtest {

class TestBitmap : public CMemoryBitmapBase {
 public:
  // The height must not be negative: it is cast to size_t for the allocation. A positive biHeight
  // also marks the rows as bottom-up.
  TestBitmap(LONG width, LONG height, WORD bitCount) {
    m_block.header.biSize = sizeof(BITMAPINFOHEADER);
    m_block.header.biWidth = width;
    m_block.header.biHeight = height;
    m_block.header.biPlanes = 1;
    m_block.header.biBitCount = bitCount;
    // Rounds the row's bits up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) /
    // 32 = 3 words, so 12 bytes. The product is taken in 64 bits so a wide row cannot overflow
    // LONG.
    m_stride = static_cast<DWORD>((static_cast<long long>(width) * bitCount + 31) / 32 * 4);
    m_bits.assign(static_cast<size_t>(m_stride) * static_cast<size_t>(height), 0);
  }
  // Counts rows as they lie in memory, so 0 is the bottom row of the picture. The index is not
  // checked.
  BYTE* Row(LONG stored) { return m_bits.data() + static_cast<size_t>(stored) * m_stride; }
  std::vector<BYTE>& Bits() { return m_bits; }
  void SetColor(int i, BYTE r, BYTE g, BYTE b) { m_block.colors[i] = RGBQUAD{b, g, r, 0}; }
  // Changes the header only; stride and pixels stay as the constructor made them.
  void SetCompression(DWORD c) { m_block.header.biCompression = c; }

  bool IsValid() override { return true; }
  DWORD GetStride() override { return m_stride; }
  HANDLE CreateDIB(HDC) override { return nullptr; }
  BITMAPINFOHEADER* GetBitmapInfo() override { return &m_block.header; }
  RGBQUAD* GetColorTable() override { return m_block.colors; }
  void* GetBits() override { return m_bits.data(); }
  CApiObjBitmap* CopyFormat(CApiObjBitmap*) override { return nullptr; }

 private:
  struct Block {
    BITMAPINFOHEADER header{};
    RGBQUAD colors[256]{};
  } m_block;
  DWORD m_stride = 0;
  std::vector<BYTE> m_bits;
};

// A clip: one rectangle, a list of rectangles (region data) or a path.
class TestRegion : public CApiObjRegion {
 public:
  static TestRegion Rectangle(RECT r) {
    TestRegion t;
    t.m_single = true;
    t.m_rect = r;
    return t;
  }
  // Lays out a header followed directly by the rectangles: two of them give 32 + 2 * 16 = 64
  // bytes. An empty list still has its header, so GetRegionData answers non-null with a count of
  // 0.
  static TestRegion List(const std::vector<RECT>& rects) {
    TestRegion t;
    t.m_data.resize(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    RGNDATAHEADER h{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(rects.size()),
                    static_cast<DWORD>(rects.size() * sizeof(RECT)), RECT{}};
    std::memcpy(t.m_data.data(), &h, sizeof(h));
    // An empty vector may have a null data pointer, which memcpy must not get even for zero bytes.
    if (!rects.empty()) std::memcpy(t.m_data.data() + sizeof(h), rects.data(), rects.size() * sizeof(RECT));
    return t;
  }
  // Answers true to both IsPath and IsRectangle, so the order in which a caller asks matters. The
  // 64 bytes are only filler.
  static TestRegion Path(RECT r) {
    TestRegion t;
    t.m_path = true;
    t.m_single = true;
    t.m_rect = r;
    t.m_data.assign(64, 1);
    return t;
  }
  // Lets the factories return by value; declaring it also removes the implicit copy operations.
  TestRegion(TestRegion&& o) noexcept
      : m_single(o.m_single), m_path(o.m_path), m_rect(o.m_rect), m_data(std::move(o.m_data)) {}

  HRGN GetHandle() override { return nullptr; }
  INT GetBounds(RECT*) override { return 0; }
  void Scale(FLOAT) override {}
  void Offset(LONG, LONG) override {}
  CApiObjRegion* SetBandOffset(LONG) override { return this; }
  bool IsRectangle() override { return m_single; }
  bool IsPath() override { return m_path; }
  RECT* GetRectangle() override { return m_single ? &m_rect : nullptr; }
  RGNDATA* GetRegionData() override {
    return (m_path || m_data.empty()) ? nullptr : reinterpret_cast<RGNDATA*>(m_data.data());
  }
  BYTE* GetPathRegionData() override { return m_path ? m_data.data() : nullptr; }
  DWORD GetRectCount() override { return 0; }
  void PathDataToNonFixed() override {}
  bool BuildGdiPath(HDC) override { return false; }
  CApiObjPath* GetPath() override { return nullptr; }
  bool SetRects(const RECT*, DWORD, const RECT*) override { return false; }
  bool SetPath(DWORD, DWORD, DWORD, const void*) override { return false; }
  void ApplyTransform(const RegionTransform*) override {}
  CApiObjRegion* DropHandle() override { return this; }
  void Turn(INT) override {}
  // No spans means that a List clip, which the bit-block transfer keeps for row spans, lets no
  // pixel through.
  SpanEntry* GetSpans(LONG) override { return nullptr; }
  bool IsPointIn(LONG, LONG) override { return false; }

 private:
  TestRegion() = default;
  bool m_single = false;
  bool m_path = false;
  RECT m_rect{};
  std::vector<BYTE> m_data;
};

}  // namespace rndrtest
