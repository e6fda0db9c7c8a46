// Readers of the bitmap and icon bytes that modules and files carry: packed
// DIBs (RT_BITMAP), ".bmp" files, icon directories (RT_GROUP_ICON and ".ico"
// files) and icon images (RT_ICON). Every size and count is checked against
// the bytes; a picture whose pixels would need more than the largest global
// block (zv::gdi::GlobalBlockLimit) is refused. Nothing is read outside the
// bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/wingdi.h"

namespace zv::gdi {

// A packed DIB read in place: the header (biHeight as stored), its colour
// table or masks, and where its rows are.
struct PackedDib {
  BITMAPINFOHEADER header{};
  std::vector<RGBQUAD> colors;  // 1 to 8 bits
  DWORD masks[3] = {};          // 16 and 32 bits (the defaults of BI_RGB)
  const BYTE* bits = nullptr;
  size_t stride = 0;
  int width = 0;
  int height = 0;  // rows, positive
  bool topDown = false;
};

// A packed DIB (header, table, bits): 40-byte or longer headers, 1, 4, 8,
// 16, 24 or 32 bits, BI_RGB or BI_BITFIELDS (16 and 32 bits); the colour
// table holds biClrUsed entries, or all the depth has when that is 0. With
// `icon` the header's height counts the mask's rows too (bottom-up, BI_RGB
// only) and `height` is half of it. False for anything malformed.
bool ReadPackedDib(const BYTE* data, size_t size, PackedDib* out, bool icon = false);
// A ".bmp" file: the 14-byte file header, then a packed DIB whose bits start
// at bfOffBits.
bool ReadBmpFile(const BYTE* data, size_t size, PackedDib* out);

// One picture of an icon: its straight-alpha colours (0xAARRGGBB, rows top
// to bottom), its mask (1 = the destination shows through) and whether the
// colours carry alpha.
struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> color;
  std::vector<uint8_t> mask;
  bool alpha = false;
};
// An icon image: a packed DIB of twice its height (the colours, then the
// 1-bit AND mask). PNG images are refused.
bool ReadIconImage(const BYTE* data, size_t size, IconImage* out);

struct IconEntry {
  int width = 0;   // 256 for a stored 0
  int height = 0;
  int bitCount = 0;
  DWORD bytes = 0;
  DWORD id = 0;  // the RT_ICON id of a group, the file offset of an ".ico"
};
// RT_GROUP_ICON data (14-byte entries ending with the icon id) or the
// directory of an ".ico" file (16-byte entries ending with size and offset).
bool ReadIconDirectory(const BYTE* data, size_t size, bool file, std::vector<IconEntry>* out);
// The entry to use for a size (the nearest in width and height, then the
// most colours).
size_t BestIconEntry(const std::vector<IconEntry>& entries, int cx, int cy);

}  // namespace zv::gdi
