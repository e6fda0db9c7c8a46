// Arbitrary bytes as a bitmap file cut into an image list: whatever loads
// has images of the size asked for, and drawing, merging and icons work.
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "platform/commctrl.h"
#include "platform/fs.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser_images.h"

// Turns the input into an image list by way of a file on disk: byte 0 gives the image width (0 to
// 39), byte 1 the mask colour, and the rest becomes the bitmap file that is loaded. A list that
// loads must report a positive size and at least one image before it is drawn, merged and made
// into an icon. The path is fixed, so each run overwrites the file of the last.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int cx = data[0] % 40;
  // Bit 0 wins over bit 1: 3 gives CLR_NONE, 2 gives CLR_DEFAULT and 4 gives RGB(4, 0, 255).
  const COLORREF mask = (data[1] & 1) ? CLR_NONE : (data[1] & 2) ? CLR_DEFAULT : RGB(data[1], 0, 255);
  static const std::u16string path = u"C:\\Temp\\FuzzImageList\\input.bmp";
  static bool ready = [] {
    std::error_code ec;
    std::filesystem::create_directories(zv::fs::ToHostPath(u"C:\\Temp\\FuzzImageList"), ec);
    return true;
  }();
  (void)ready;
  {
    std::ofstream out(zv::fs::ToHostPath(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
    if (!out) return 0;
  }
  HIMAGELIST il = ImageList_LoadImageW(nullptr, path.c_str(), cx, 1, mask, IMAGE_BITMAP, LR_LOADFROMFILE);
  if (!il) return 0;
  int w = 0, h = 0;
  if (!ImageList_GetIconSize(il, &w, &h) || w <= 0 || h <= 0 || ImageList_GetImageCount(il) < 1) abort();
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(32, 32, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  const int n = ImageList_GetImageCount(il);
  for (int i = 0; i < n && i < 8; ++i) {
    ImageList_Draw(il, i, dc, 0, 0, ILD_TRANSPARENT | (i & 1 ? ILD_SELECTED : 0u));
    ImageList_Draw(il, i, dc, 0, 0, ILD_MASK);
  }
  if (w <= 256 && h <= 256) {
    // n is at least 1 after the check above, so n - 1 is a valid index; a single image is merged
    // with itself.
    HIMAGELIST merged = ImageList_Merge(il, 0, il, n - 1, 3, -2);
    if (merged) ImageList_Destroy(merged);
    HICON icon = ImageList_GetIcon(il, 0, ILD_NORMAL);
    if (icon) DestroyIcon(icon);
  }
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  ImageList_Destroy(il);
  return 0;
}
