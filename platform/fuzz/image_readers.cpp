// Arbitrary bytes as the pictures LoadImage reads: a packed DIB, a ".bmp"
// file, an icon image, an icon group and an ".ico" file with its images.
// What a reader accepts must lie inside the bytes, and the pixels it places
// are drawn to prove it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gdi/image_readers.h"
#include "platform/wingdi.h"

namespace {

// Draws an accepted DIB into a small bitmap: every row it claims is read.
void Draw(const zv::gdi::PackedDib& dib, const BYTE* begin, const BYTE* end) {
  const size_t bytes = dib.stride * static_cast<size_t>(dib.height);
  if (dib.bits < begin || dib.bits + bytes > end) std::abort();
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  BITMAPINFOHEADER h = dib.header;
  h.biClrUsed = static_cast<DWORD>(dib.colors.size());
  std::memcpy(info.data(), &h, sizeof(h));
  if (!dib.colors.empty()) std::memcpy(info.data() + sizeof(h), dib.colors.data(), dib.colors.size() * sizeof(RGBQUAD));
  else if (h.biCompression == BI_BITFIELDS) std::memcpy(info.data() + sizeof(h), dib.masks, sizeof(dib.masks));
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO target{};
  target.bmiHeader = {40, 8, -8, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  HBITMAP canvas = CreateDIBSection(dc, &target, DIB_RGB_COLORS, nullptr, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, canvas);
  SetDIBitsToDevice(dc, 0, 0, 8, 8, 0, 0, 0, static_cast<UINT>(dib.height), dib.bits,
                    reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
  SelectObject(dc, old);
  DeleteObject(canvas);
  DeleteDC(dc);
}

void CheckIcon(const zv::gdi::IconImage& icon) {
  const size_t n = static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height);
  if (icon.color.size() != n || icon.mask.size() != n) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const BYTE* end = data + size;
  zv::gdi::PackedDib dib;
  if (zv::gdi::ReadPackedDib(data, size, &dib)) Draw(dib, data, end);
  if (zv::gdi::ReadBmpFile(data, size, &dib)) Draw(dib, data, end);
  zv::gdi::IconImage icon;
  if (zv::gdi::ReadIconImage(data, size, &icon)) CheckIcon(icon);
  std::vector<zv::gdi::IconEntry> entries;
  if (zv::gdi::ReadIconDirectory(data, size, false, &entries)) zv::gdi::BestIconEntry(entries, 32, 32);
  if (zv::gdi::ReadIconDirectory(data, size, true, &entries)) {
    for (const zv::gdi::IconEntry& e : entries) {
      if (e.id > size || size - e.id < e.bytes) std::abort();
      if (zv::gdi::ReadIconImage(data + e.id, e.bytes, &icon)) CheckIcon(icon);
    }
    zv::gdi::BestIconEntry(entries, 16, 16);
  }
  return 0;
}
