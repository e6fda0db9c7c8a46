// A bitmap object over memory for the PCL5 emitters' image tests: a
// header, a colour table of up to 256 entries and bits in a vector of
// exactly their size (a read past them is a fault under the sanitizers).
#pragma once

#include <vector>

#include "framework/drawing/memory_bitmap_base.h"
#include "framework/drawing_objects_api.h"

namespace pcl5test {

class MemoryBitmap : public CMemoryBitmapBase {
 public:
  // w x h pixels of the depth, rows padded to 4 bytes, every byte bFill.
  MemoryBitmap(LONG w, LONG h, WORD bits, BYTE bFill = 0) {
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biSizeImage = GetStride() * static_cast<DWORD>(h < 0 ? -h : h);
    data.assign(header.biSizeImage, bFill);
  }
  // Image row r counted from the top (bottom-up storage).
  BYTE* Row(LONG r) {
    return data.data() + static_cast<size_t>(GetStride()) * static_cast<size_t>(header.biHeight - 1 - r);
  }
  DWORD GetStride() override {
    const long long s = (static_cast<long long>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    return s < 0 || s > 0xFFFFFFFF ? 0 : static_cast<DWORD>(s);
  }
  BITMAPINFOHEADER* GetBitmapInfo() override { return &header; }
  RGBQUAD* GetColorTable() override { return colors; }
  void* GetBits() override { return bNoBits || data.empty() ? nullptr : data.data(); }
  HANDLE CreateDIB(HDC) override { return nullptr; }
  bool IsValid() override { return true; }
  CApiObjBitmap* CopyFormat(CApiObjBitmap*) override { return this; }

  BITMAPINFOHEADER header{};
  RGBQUAD colors[256] = {};
  std::vector<BYTE> data;
  bool bNoBits = false;
};

}  // namespace pcl5test
