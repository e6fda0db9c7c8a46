// What the image tests share: a bitmap over memory the test fills, an
// emitter on a job with the real render module (or none), and the images of
// a stream rebuilt from their blocks (uncompressed, run-length and delta
// row decoded with the PCL decoders of the test support; JPEG blocks kept
// as their bytes).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "pdl/pclxl_decode/raster_decoders.h"
#include "pclxl_emitter_rig.h"
#include "rndrf/rndr.h"
#include "xl_bitmap_object.h"

namespace xltest {

class CMemBitmap : public MemoryBitmap {
 public:
  CMemBitmap(LONG w, LONG h, WORD bits) : MemoryBitmap(w, h, bits) {}
  size_t Stride() const { return static_cast<size_t>((header.biWidth * header.biBitCount + 31) / 32 * 4); }
  // The row y counted from the top of the picture.
  BYTE* TopRow(LONG y) { return header.biHeight > 0 ? Row(header.biHeight - 1 - y) : Row(y); }
  void Fill(unsigned seed) {
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>((i * 131u + seed * 17u + (i >> 7)) & 0xFF);
  }
};

// An emitter on a page, with the real render module unless asked not to.
struct ImageRig : EmitterRig {
  CRndrF render;
  explicit ImageRig(bool bRender = true, BYTE bColorMode = 2) {
    render.SetPrintJob(&job);
    if (bRender) {
      job.pRender = &render;
      pdl.SetPrintJob(&job);
    }
    pdl.m_nColorMode = bColorMode;
    OpenPage();
  }
  // The JPEG flag of the model header.
  void AllowJpeg() {
    mdtest::ModelImage img;
    const size_t header = img.AddHeader();
    img.Put<DWORD>(header + 206, 1u << 26);
    image = img;
    job.data.UseImage(image);
  }
};

// One image of a stream, its blocks rebuilt.
struct XlImage {
  int depth = -1, mapping = -1, srcW = 0, srcH = 0, dstW = 0, dstH = 0;
  int cursorX = 0, cursorY = 0;
  std::vector<int> modes, startLines, heights;
  std::vector<std::string> blocks;   // the data as sent
  std::vector<std::vector<uint8_t>> rows;  // decoded rows (modes 0, 1, 3)
  bool decoded = true;
  size_t RowBytes() const {
    const int bits = depth == 0 ? 1 : depth == 1 ? 4 : 8;
    const int comps = mapping == 0 && colorSpace == 2 ? 3 : 1;
    return ((static_cast<size_t>(srcW) * bits * comps + 7) / 8 + 3) & ~size_t{3};
  }
  int colorSpace = 0;
};

inline std::vector<XlImage> Images(const std::string& stream, const pxldec::Result& r) {
  std::vector<XlImage> out;
  int space = 0, cx = 0, cy = 0;
  std::vector<uint8_t> seed;
  for (const pxldec::Item& it : r.items) {
    if (it.kind != pxldec::Item::Kind::kOperator) continue;
    if (it.op == pclxl::kSetColorSpace) space = static_cast<int>(it.Value(pclxl::kAttrColorSpace, space));
    if (it.op == pclxl::kSetCursor) {
      const pxldec::Attribute* p = it.Find(pclxl::kAttrPoint);
      if (p && p->values.size() >= 2) {
        cx = static_cast<int>(p->values[0]);
        cy = static_cast<int>(p->values[1]);
      }
    }
    if (it.op == pclxl::kBeginImage) {
      XlImage img;
      img.depth = static_cast<int>(it.Value(pclxl::kAttrColorDepth));
      img.mapping = static_cast<int>(it.Value(pclxl::kAttrColorMapping));
      img.srcW = static_cast<int>(it.Value(pclxl::kAttrSourceWidth));
      img.srcH = static_cast<int>(it.Value(pclxl::kAttrSourceHeight));
      const pxldec::Attribute* d = it.Find(pclxl::kAttrDestinationSize);
      if (d && d->values.size() >= 2) {
        img.dstW = static_cast<int>(d->values[0]);
        img.dstH = static_cast<int>(d->values[1]);
      }
      img.colorSpace = space;
      img.cursorX = cx;
      img.cursorY = cy;
      out.push_back(img);
      seed.assign(out.back().RowBytes(), 0);
    }
    if (it.op == pclxl::kReadImage && !out.empty()) {
      XlImage& img = out.back();
      const int mode = static_cast<int>(it.Value(pclxl::kAttrCompressMode));
      const int height = static_cast<int>(it.Value(pclxl::kAttrBlockHeight));
      img.modes.push_back(mode);
      img.startLines.push_back(static_cast<int>(it.Value(pclxl::kAttrStartLine)));
      img.heights.push_back(height);
      const std::string data = stream.substr(it.dataOffset, it.dataLength);
      img.blocks.push_back(data);
      const auto* p = reinterpret_cast<const uint8_t*>(data.data());
      const size_t rowBytes = img.RowBytes();
      if (mode == 0 || mode == 1) {
        std::vector<uint8_t> all;
        if (mode == 0) {
          all.assign(p, p + data.size());
        } else if (auto d = pxldec::DecodePackBits(p, data.size())) {
          all = *d;
        } else {
          img.decoded = false;
        }
        if (all.size() != rowBytes * static_cast<size_t>(height)) img.decoded = false;
        for (int i = 0; i < height && (i + 1) * rowBytes <= all.size(); ++i)
          img.rows.emplace_back(all.begin() + static_cast<ptrdiff_t>(i * rowBytes),
                                all.begin() + static_cast<ptrdiff_t>((i + 1) * rowBytes));
      } else if (mode == 3) {
        size_t pos = 0;
        for (int i = 0; i < height; ++i) {
          if (pos + 2 > data.size()) {
            img.decoded = false;
            break;
          }
          const size_t n = p[pos] | (static_cast<size_t>(p[pos + 1]) << 8);
          pos += 2;
          if (pos + n > data.size()) {
            img.decoded = false;
            break;
          }
          auto row = pxldec::DecodeDeltaRow(p + pos, n, seed);
          pos += n;
          if (!row) {
            img.decoded = false;
            break;
          }
          seed = *row;
          img.rows.push_back(*row);
        }
        if (pos != data.size()) img.decoded = false;
      }
    }
  }
  return out;
}

// Expected converted rows, built from the definitions of the conversion.
inline uint8_t Grey(int r, int g, int b) { return static_cast<uint8_t>((5 * r + 9 * g + 2 * b) >> 4); }

// The pixel (x, y from the top) of a bitmap as red, green, blue.
inline void PixelRgb(CMemBitmap& bm, int x, int y, int* r, int* g, int* b, int layout = 0) {
  const BYTE* row = bm.TopRow(y);
  const int bits = bm.header.biBitCount;
  auto fromTable = [&](unsigned i) {
    *r = bm.colors[i].rgbRed;
    *g = bm.colors[i].rgbGreen;
    *b = bm.colors[i].rgbBlue;
  };
  switch (bits) {
    case 1: fromTable((row[x / 8] >> (7 - x % 8)) & 1); break;
    case 4: fromTable(x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4); break;
    case 8: fromTable(row[x]); break;
    case 16: {
      const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
      if (layout == 2) {
        *r = ((v >> 11) & 31) * 255 / 31;
        *g = ((v >> 5) & 63) * 255 / 63;
      } else {
        *r = ((v >> 10) & 31) * 255 / 31;
        *g = ((v >> 5) & 31) * 255 / 31;
      }
      *b = (v & 31) * 255 / 31;
      break;
    }
    case 24: *r = row[3 * x + 2]; *g = row[3 * x + 1]; *b = row[3 * x]; break;
    case 32:
      if (layout == 4) {
        *r = row[4 * x]; *g = row[4 * x + 1]; *b = row[4 * x + 2];
      } else {
        *r = row[4 * x + 2]; *g = row[4 * x + 1]; *b = row[4 * x];
      }
      break;
  }
}

}  // namespace xltest
