// Bitmap headers, rectangles and bits of any value through the bit-block
// entries of either PCL5 emitter, with the real renderer, without a clip,
// under one rectangle and under several. The bits sit in a buffer of exactly
// the bytes the object says it holds (a read past them is a fault under the
// sanitizers); every stream passes the decoder's strict checks, and an
// unclipped 1:1 image of a checked form rebuilds to its source window.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/draw_events.h"
#include "framework/drawing/memory_bitmap_base.h"
#include "framework/drawing/obj_region.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "pcl5c_fuzz_support.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"
#include "pdl/pcl5/pdl_pcl5.h"
#include "rndrf/rndr.h"

namespace pcl5imagefuzz {

class CFuzzBitmap : public CMemoryBitmapBase {
 public:
  BITMAPINFOHEADER header{};
  RGBQUAD colors[256] = {};
  std::vector<BYTE> data;
  DWORD GetStride() override {
    const long long s = (static_cast<long long>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    return s < 0 || s > 0xFFFFFFFF ? 0 : static_cast<DWORD>(s);
  }
  BITMAPINFOHEADER* GetBitmapInfo() override { return &header; }
  RGBQUAD* GetColorTable() override { return colors; }
  void* GetBits() override { return data.empty() ? nullptr : data.data(); }
  HANDLE CreateDIB(HDC) override { return nullptr; }
  bool IsValid() override { return true; }
  CApiObjBitmap* CopyFormat(CApiObjBitmap*) override { return this; }
};

constexpr WORD kDepths[] = {1, 4, 8, 16, 24, 32, 0, 7};
constexpr size_t kMaxBits = 1u << 20;



// The checks of a module's stream beyond the strict ones: true when the
// stream is as the module may write it.
using StreamCheck = bool (*)(const pcl5dec::Result& r);

// bMonoOnly: a module without colour images (every job's images are 1-bit).
template <typename Emitter>
int RunImageEntries(const uint8_t* bytes, size_t size, bool bMonoOnly, StreamCheck check) {
  pcl5fuzz::Input in(bytes, size);
  pcl5fuzz::CSettingsJob job;
  std::vector<BYTE> devmode(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  pDevMode->dmPrintQuality = (in.Byte() & 1) ? 600 : 300;
  const PrivateBlockHeader mainHead{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  BYTE* pMain = devmode.data() + kDevModeWPublicSize;
  std::memcpy(pMain, &mainHead, sizeof mainHead);
  const bool bMono = in.Byte() & 1;
  reinterpret_cast<PDMAIN*>(pMain)->Color.wColorMode = bMono ? 2 : 1;
  job.data.SetCurrentDevModeWForTest(devmode.data(), devmode.size());
  CRndrF render;
  render.SetPrintJob(&job);
  job.pRender = &render;

  Emitter pdl;
  pdl.SetPrintJob(&job);
  if (!bMonoOnly) pdl.m_nColorClass = bMono ? 1 : 2;

  CFuzzBitmap src;
  src.header.biSize = sizeof(BITMAPINFOHEADER);
  src.header.biWidth = static_cast<LONG>(in.Word() % 400) - 8;
  src.header.biHeight = static_cast<LONG>(in.Word() % 400) - 200;
  src.header.biPlanes = 1;
  src.header.biBitCount = kDepths[in.Byte() % 8];
  src.header.biCompression = (in.Byte() & 1) ? 3 : 0;
  src.header.biClrUsed = in.Byte();
  const size_t cbHeld = std::min<size_t>(static_cast<size_t>(in.Word()) * 8, kMaxBits);
  src.header.biSizeImage = static_cast<DWORD>(cbHeld);
  src.data.resize(cbHeld);
  for (int i = 0; i < 256; ++i) src.colors[i] = RGBQUAD{in.Byte(), in.Byte(), in.Byte(), 0};
  const bool bStretch = in.Byte() & 1;
  const BYTE bClip = in.Byte() % 3;
  const INT sx = static_cast<SHORT>(in.Word()) % 300, sy = static_cast<SHORT>(in.Word()) % 300;
  const INT sw = static_cast<SHORT>(in.Word()) % 300, sh = static_cast<SHORT>(in.Word()) % 300;
  const INT dx = static_cast<SHORT>(in.Word()) % 2000, dy = static_cast<SHORT>(in.Word()) % 2000;
  const INT dw = static_cast<SHORT>(in.Word()) % 600, dh = static_cast<SHORT>(in.Word()) % 600;
  CObjRegion clip;
  RECT parts[3];
  for (RECT& r : parts) {
    r.left = static_cast<SHORT>(in.Word()) % 1000;
    r.top = static_cast<SHORT>(in.Word()) % 1000;
    r.right = r.left + in.Word() % 500;
    r.bottom = r.top + in.Word() % 500;
  }
  const RECT bounds{-1000, -1000, 2000, 2000};
  if (bClip == 1) clip.SetRects(&parts[0], 0, nullptr);
  if (bClip == 2) clip.SetRects(&bounds, 3, parts);
  // The rest of the input is the bits.
  for (size_t i = 0; i < cbHeld && !in.Empty(); ++i) src.data[i] = in.Byte();

  pdl.EmitStartDoc(1);
  pdl.EmitStartPage(1, 1);
  CApiPDL* api = &pdl;
  CFuzzBitmap target;
  if (bStretch) {
    StretchBltEvent e{};
    e.pSource = &src;
    e.pTarget = &target;
    e.pClip = bClip ? &clip : nullptr;
    e.lSrcLeft = sx, e.lSrcTop = sy, e.lSrcWidth = sw, e.lSrcHeight = sh;
    e.lDstLeft = dx, e.lDstTop = dy, e.lDstWidth = dw, e.lDstHeight = dh;
    e.dwForeRop = e.dwBackRop = 0x00CC0020;
    api->EmitStretchBlt(1, &e, 0);
  } else {
    BitBltEvent e{};
    e.pSource = &src;
    e.pTarget = &target;
    e.pClip = bClip ? &clip : nullptr;
    e.ptSource = {sx, sy};
    e.lDstLeft = dx, e.lDstTop = dy, e.lDstWidth = sw, e.lDstHeight = sh;
    e.dwForeRop = e.dwBackRop = 0x00CC0020;
    api->EmitBitBlt(1, &e);
  }
  pdl.EmitEndPage(1, 0);
  pdl.EmitEndDoc(1);

  const pcl5dec::Result r = pcl5dec::Decode(job.output);
  if (!r.ok) {
    if (std::getenv("ZV_FUZZ_SHOW")) std::fprintf(stderr, "%zu: %s\n", r.error.offset, r.error.rule.c_str());
    std::abort();
  }
  if (check && !check(r)) std::abort();
  // An unclipped 1:1 window inside a bottom-up bitmap rebuilds: 24 bits
  // as RGB, 8 bits as its indices; in a monochrome job a 1-bit source of
  // black then white as its ink.
  const BITMAPINFOHEADER& h = src.header;
  const INT bc = h.biBitCount;
  const long long stride = (static_cast<long long>(h.biWidth) * bc + 31) / 32 * 4;
  const bool bBlackWhite = src.colors[0].rgbRed == 0 && src.colors[0].rgbGreen == 0 && src.colors[0].rgbBlue == 0 &&
                           src.colors[1].rgbRed == 255 && src.colors[1].rgbGreen == 255 &&
                           src.colors[1].rgbBlue == 255 && (h.biClrUsed & 0xFF) != 1;
  const bool bChecked = (bMono || bMonoOnly) ? (bc == 1 && bBlackWhite) : (bc == 24 || bc == 8);
  if (bChecked && !bStretch && !bClip && h.biWidth > 0 && h.biHeight > 0 && sx >= 0 && sy >= 0 && sw > 0 && sh > 0 &&
      sx + sw <= h.biWidth && sy + sh <= h.biHeight && dx >= 0 && dy >= 0 &&
      stride * h.biHeight <= static_cast<long long>(cbHeld)) {
    if (r.rasters.size() != 1) std::abort();
    const pcl5dec::Raster& ras = r.rasters[0];
    if (ras.width != sw || ras.height != sh) std::abort();
    for (INT y = 0; y < sh; ++y)
      for (INT x = 0; x < sw; ++x) {
        const BYTE* row = src.data.data() + static_cast<size_t>((h.biHeight - 1 - sy - y) * stride);
        const uint8_t* out = &ras.rows[static_cast<size_t>(y) * ras.rowBytes];
        if (bc == 24) {
          const BYTE* p = row + (sx + x) * 3;
          const uint8_t* q = out + static_cast<size_t>(x) * 3;
          if (q[0] != p[2] || q[1] != p[1] || q[2] != p[0]) std::abort();
        } else if (bc == 8) {
          if (out[x] != row[sx + x]) std::abort();
        } else {
          const bool white = (row[(sx + x) / 8] >> (7 - (sx + x) % 8)) & 1;
          const bool ink = (out[x / 8] >> (7 - x % 8)) & 1;
          if (ink == white) std::abort();
        }
      }
  }
  return 0;
}

}  // namespace pcl5imagefuzz
