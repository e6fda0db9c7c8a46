// Readers of bitmap and icon bytes; see image_readers.h.
#include "gdi/image_readers.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "gdi/dib_view.h"

namespace zv::gdi {
namespace {

// Turns untrusted picture bytes into described or decoded pictures, checking each length before
// the bytes behind it are read. ReadHeader does the shared work: it validates the header, copies
// the colour table or masks and reports where they end. ReadPackedDib and ReadBmpFile then only
// place a pointer into the caller's bytes, which must outlive the PackedDib, while ReadIconImage
// decodes colours and mask into vectors of its own. Icon directories are parsed separately, and
// BestIconEntry picks from their entries.
template <class T>
T Read(const BYTE* p) {
  T v;
  // Copied rather than cast, since fields such as the one at offset 10 of a bitmap file need not
  // be aligned for T.
  std::memcpy(&v, p, sizeof(T));
  return v;
}

bool ValidDepth(WORD bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

// Whether a picture of w x h fits the largest block at 32 bits a pixel.
bool WithinLimit(int64_t w, int64_t h) {
  // Capping each side at 2^24 keeps the product below within 2^50 bytes, so it cannot wrap in 64
  // bits.
  if (w <= 0 || h <= 0 || w > (int64_t{1} << 24) || h > (int64_t{1} << 24)) return false;
  const uint64_t bytes = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4;
  return bytes <= static_cast<uint64_t>(GlobalBlockLimit());
}

// Header and table of a packed DIB; where the table ends.
bool ReadHeader(const BYTE* data, size_t size, bool icon, PackedDib* out, size_t* tableEnd) {
  if (!data || size < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER h;
  std::memcpy(&h, data, sizeof(h));
  // With biSize no larger than size, the later size - at starts from a value that cannot wrap.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size) return false;
  if (h.biPlanes != 1 || !ValidDepth(h.biBitCount)) return false;
  const bool fields = h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32);
  if (h.biCompression != BI_RGB && !fields) return false;
  if (icon && h.biCompression != BI_RGB) return false;
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == std::numeric_limits<LONG>::min()) return false;
  int64_t rows = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  if (icon) {
    // Icons count the mask's rows too, and are stored bottom-up.
    if (h.biHeight < 0 || rows % 2 != 0) return false;
    // A 32 x 32 icon stores a height of 64: 32 colour rows and 32 mask rows.
    rows /= 2;
  }
  if (!WithinLimit(h.biWidth, rows)) return false;
  size_t at = h.biSize;
  // Cleared so that a reused PackedDib keeps no old table. A failure after this point leaves out
  // partly changed.
  out->colors.clear();
  if (h.biBitCount <= 8) {
    const DWORD full = DWORD{1} << h.biBitCount;
    if (h.biClrUsed > full) return false;
    // At 4 bits with biClrUsed 0, n is 16: the table takes 64 bytes and the rows after a 40-byte
    // header start at 104.
    const DWORD n = h.biClrUsed ? h.biClrUsed : full;
    if (size - at < size_t{n} * sizeof(RGBQUAD)) return false;
    out->colors.resize(n);
    std::memcpy(out->colors.data(), data + at, size_t{n} * sizeof(RGBQUAD));
    at += size_t{n} * sizeof(RGBQUAD);
  } else if (fields) {
    // A header of 52 bytes or more holds the masks itself; a plain one is
    // followed by them.
    if (h.biSize >= 52) {
      // These masks lie inside biSize, which at already counts, so at does not move; in the other
      // branch the 12 bytes come on top.
      std::memcpy(out->masks, data + 40, sizeof(out->masks));
    } else {
      if (size - at < sizeof(out->masks)) return false;
      std::memcpy(out->masks, data + at, sizeof(out->masks));
      at += sizeof(out->masks);
    }
    if (!out->masks[0] && !out->masks[1] && !out->masks[2]) return false;
  } else if (h.biBitCount == 16) {
    out->masks[0] = 0x7C00, out->masks[1] = 0x03E0, out->masks[2] = 0x001F;
  } else {
    out->masks[0] = 0xFF0000, out->masks[1] = 0x00FF00, out->masks[2] = 0x0000FF;
  }
  out->header = h;
  // The copy describes a plain 40-byte header whatever the source had, since the table and masks
  // are now held apart from it.
  out->header.biSize = sizeof(BITMAPINFOHEADER);
  out->width = h.biWidth;
  out->height = static_cast<int>(rows);
  out->topDown = h.biHeight < 0;
  out->stride = DibStride(h.biWidth, h.biBitCount);
  *tableEnd = at;
  return true;
}

bool PlaceBits(const BYTE* data, size_t size, size_t at, PackedDib* out) {
  const uint64_t need = static_cast<uint64_t>(out->stride) * static_cast<uint64_t>(out->height);
  // The first test keeps size - at from wrapping when at comes from a file's own offset.
  if (at > size || size - at < need) return false;
  out->bits = data + at;
  return true;
}

}  // namespace

bool ReadPackedDib(const BYTE* data, size_t size, PackedDib* out, bool icon) {
  size_t at = 0;
  if (!ReadHeader(data, size, icon, out, &at)) return false;
  return PlaceBits(data, size, at, out);
}

bool ReadBmpFile(const BYTE* data, size_t size, PackedDib* out) {
  if (!data || size < 14 || data[0] != 'B' || data[1] != 'M') return false;
  const DWORD offBits = Read<DWORD>(data + 10);
  size_t tableEnd = 0;
  if (!ReadHeader(data + 14, size - 14, false, out, &tableEnd)) return false;
  // tableEnd counts from the info header, 14 bytes into the file. A 24-bit picture with a 40-byte
  // header therefore needs an offset of at least 54; a gap before the rows is accepted.
  if (offBits < 14 + tableEnd) return false;
  return PlaceBits(data, size, offBits, out);
}

bool ReadIconImage(const BYTE* data, size_t size, IconImage* out) {
  if (!data || size < 8) return false;
  if (std::memcmp(data, "\x89PNG", 4) == 0) return false;
  PackedDib dib;
  size_t at = 0;
  if (!ReadHeader(data, size, true, &dib, &at)) return false;
  const int w = dib.width, h = dib.height;
  const size_t maskStride = DibStride(w, 1);
  // Colours and mask are checked together before either is read: 32 x 32 at 32 bits needs 128 * 32
  // + 4 * 32 = 4224 bytes.
  const uint64_t need = static_cast<uint64_t>(dib.stride) * h + static_cast<uint64_t>(maskStride) * h;
  if (at > size || size - at < need) return false;
  DibView colours;
  colours.bits = const_cast<BYTE*>(data + at);
  colours.width = w;
  colours.height = h;
  colours.stride = dib.stride;
  colours.bpp = dib.header.biBitCount;
  colours.topDown = false;
  colours.SetMasks(nullptr);
  colours.colors = dib.colors.empty() ? nullptr : dib.colors.data();
  colours.colorCount = dib.colors.size();
  // Copied once colours is filled in, so the mask shares its size and row order; the fields that
  // differ are replaced below.
  DibView mask = colours;
  mask.bits = const_cast<BYTE*>(data + at + dib.stride * static_cast<size_t>(h));
  mask.stride = maskStride;
  mask.bpp = 1;
  mask.colors = nullptr;
  mask.colorCount = 0;
  out->width = w;
  out->height = h;
  out->color.assign(static_cast<size_t>(w) * h, 0);
  out->mask.assign(static_cast<size_t>(w) * h, 0);
  out->alpha = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const uint32_t raw = colours.Get(x, y);
      if (colours.bpp == 32) {
        out->color[i] = raw;
        // One nonzero top byte marks the whole picture as carrying alpha; if all are 0 the flag
        // stays false.
        if (raw >> 24) out->alpha = true;
      } else {
        const COLORREF c = colours.ColorOf(raw);
        // A COLORREF has red in its low byte and the output has blue there, so red 0x0000FF
        // becomes 0xFF0000. The top byte stays 0.
        out->color[i] = (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c);
      }
      out->mask[i] = static_cast<uint8_t>(mask.Get(x, y));
    }
  return true;
}

bool ReadIconDirectory(const BYTE* data, size_t size, bool file, std::vector<IconEntry>* out) {
  out->clear();
  if (!data || size < 6) return false;
  const WORD reserved = Read<WORD>(data), type = Read<WORD>(data + 2), count = Read<WORD>(data + 4);
  if (reserved != 0 || type != 1 || count == 0) return false;
  const size_t entrySize = file ? 16 : 14;
  // Dividing avoids a product of counts: 48 bytes of group data leave 42 / 14 = 3 entries, so a
  // count of 4 is refused.
  if ((size - 6) / entrySize < count) return false;
  for (size_t i = 0; i < count; ++i) {
    const BYTE* e = data + 6 + i * entrySize;
    IconEntry entry;
    entry.width = e[0] ? e[0] : 256;
    entry.height = e[1] ? e[1] : 256;
    entry.bitCount = Read<WORD>(e + 6);
    entry.bytes = Read<DWORD>(e + 8);
    entry.id = file ? Read<DWORD>(e + 12) : Read<WORD>(e + 12);
    // The offset is tested first so that the subtraction cannot wrap. On false, the entries before
    // this one remain in out.
    if (file && (entry.id > size || size - entry.id < entry.bytes)) return false;
    out->push_back(entry);
  }
  return true;
}

size_t BestIconEntry(const std::vector<IconEntry>& entries, int cx, int cy) {
  // Also the result for an empty list, so a caller must check for entries before using it as an
  // index.
  size_t best = 0;
  int64_t bestScore = -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    const IconEntry& e = entries[i];
    // One pixel of distance weighs 256, more than the capped depth can add. For 32 x 32, an entry
    // of that size at 8 bits beats a 48 x 48 one at 32 bits, which loses 32 * 256 = 8192.
    const int64_t distance = std::llabs(int64_t{e.width} - cx) + std::llabs(int64_t{e.height} - cy);
    // Nearer sizes first, then more colours.
    const int64_t score = (int64_t{1} << 40) - distance * 256 + std::min(e.bitCount, 255);
    // Strictly greater, so the earlier of two equal entries wins.
    if (score > bestScore) best = i, bestScore = score;
  }
  return best;
}

}  // namespace zv::gdi
