// A white 24-bit top-down canvas: a DIB section selected into a memory DC,
// with its pixels read straight from the bits.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/wingdi.h"
#include "platform/wingdi_print.h"

namespace gditest {

class Canvas {
 public:
  static constexpr COLORREF kWhite = 0xFFFFFF;

  Canvas(int w, int h) : w_(w), h_(h) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader = {40, w, -h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<BYTE*>(bits);
    stride_ = DibStride(w, 24);
    std::memset(bits_, 0xFF, stride_ * static_cast<size_t>(h));
    old_ = SelectObject(dc_, bitmap_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  int width() const { return w_; }
  int height() const { return h_; }
  COLORREF At(int x, int y) const {
    const BYTE* p = bits_ + static_cast<size_t>(y) * stride_ + 3 * static_cast<size_t>(x);
    return RGB(p[2], p[1], p[0]);
  }
  // The box of pixels that are not white; empty (right < left) when none.
  RECT Ink() const {
    RECT r{w_, h_, -1, -1};
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (At(x, y) != kWhite) r = {std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x),
                                     std::max<LONG>(r.bottom, y)};
    return r;
  }
  int Count(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) n += At(x, y) == c;
    return n;
  }
  // The picture as rows of characters, one per pixel, by a colour key.
  std::vector<std::string> Picture(const std::vector<std::pair<COLORREF, char>>& key) const {
    std::vector<std::string> rows;
    for (int y = 0; y < h_; ++y) {
      std::string row;
      for (int x = 0; x < w_; ++x) {
        char c = '?';
        for (const auto& [colour, ch] : key)
          if (At(x, y) == colour) c = ch;
        row += c;
      }
      rows.push_back(row);
    }
    return rows;
  }
  bool SameAs(const Canvas& o) const {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (At(x, y) != o.At(x, y)) return false;
    return true;
  }

 private:
  int w_, h_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  BYTE* bits_;
  size_t stride_;
};

}  // namespace gditest
