// A bitmap object over memory, for the PCL XL module's tests, fuzz targets
// and benchmarks: a header, a colour table of up to 256 entries and the bits
// in a vector of exactly their size (a read past them is a fault under the
// sanitizers). Operations the emitter does not use answer "nothing".
#pragma once

#include <vector>

#include "framework/drawing/memory_bitmap_base.h"
#include "framework/drawing_objects_api.h"

namespace xltest {

class MemoryBitmap : public CMemoryBitmapBase {
 public:
  MemoryBitmap() = default;
  // w x h pixels of the given depth, rows padded to 4 bytes, every byte
  // bFill; a negative height is a top-down bitmap.
  MemoryBitmap(LONG w, LONG h, WORD bits, BYTE bFill = 0) {
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biSizeImage = GetStride() * static_cast<DWORD>(h < 0 ? -h : h);
    data.assign(header.biSizeImage, bFill);
  }
  // Stored row r (counted from the start of the bits).
  BYTE* Row(LONG r) { return data.data() + static_cast<size_t>(GetStride()) * static_cast<size_t>(r); }

  // The header's rows padded to 4 bytes; 0 when that is no 32-bit size.
  DWORD GetStride() override {
    const long long s = (static_cast<long long>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    return s < 0 || s > 0xFFFFFFFF ? 0 : static_cast<DWORD>(s);
  }
  BITMAPINFOHEADER* GetBitmapInfo() override { return &header; }
  RGBQUAD* GetColorTable() override { return bNoColorTable ? nullptr : colors; }
  void* GetBits() override { return bNoBits || data.empty() ? nullptr : data.data(); }
  HANDLE CreateDIB(HDC) override { return hDib; }
  bool IsValid() override { return true; }
  CApiObjBitmap* CopyFormat(CApiObjBitmap*) override { return this; }

  BITMAPINFOHEADER header{};
  RGBQUAD colors[256] = {};
  std::vector<BYTE> data;
  bool bNoBits = false;        // GetBits answers null (no DIB section)
  bool bNoColorTable = false;  // GetColorTable answers null
  HANDLE hDib = nullptr;       // what CreateDIB answers
};

}  // namespace xltest
