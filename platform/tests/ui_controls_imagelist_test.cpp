// Image lists on known pixels: masks by colour and by bitmap, each ILD_
// style, overlays, Merge, icons out and in, a bitmap file cut into images,
// and the drag image shown above a window.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/resources.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser_images.h"
#include "platform/winuser_metrics.h"

namespace {

// Checks image lists by drawing into small 32-bit bitmaps and reading single pixels back. Canvas
// is the drawing target, and Bitmap and Strip make source images; the fixture loads Strip's two
// images into a masked list before each test. Canvases start green, a colour no source image
// contains, so green after a draw means that nothing was painted there. Further tests cut images
// from a bitmap file and from a module's resource, and the last one takes a drag image through
// begin, enter, move, leave and end.
constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0),
                   kKey = RGB(255, 0, 255), kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// A 32-bit DIB section selected into a memory DC, filled with one colour.
struct Canvas {
  Canvas(int w, int h, COLORREF fill) : w(w), h(h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A negative height makes the rows run from the top down, so that bits[y * w + x] is the pixel
    // at (x, y). Rows of 32-bit pixels need no padding.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    dc = CreateCompatibleDC(nullptr);
    bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    old = SelectObject(dc, bm);
    for (int i = 0; i < w * h; ++i) bits[i] = ToPixel(fill);
  }
  ~Canvas() {
    // The original bitmap is selected back first, because a bitmap can't be deleted while a DC
    // holds it.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
  // A COLORREF keeps red in its low byte, a DIB pixel keeps blue there, so the two are swapped:
  // kRed, 0x0000FF, becomes 0xFF0000.
  static uint32_t ToPixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
  // Drops the top byte, so whatever drawing leaves there doesn't affect a comparison. The
  // coordinates aren't checked and must lie inside the canvas.
  COLORREF At(int x, int y) const {
    const uint32_t p = bits[y * w + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  int w, h;
  HDC dc = nullptr;
  HBITMAP bm = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
};

// A 32-bit bitmap from rows of colours.
HBITMAP Bitmap(int w, int h, const std::vector<COLORREF>& px) {
  // px must hold w * h colours, top row first. The bitmap comes back selected into no DC, ready
  // for the image list calls, and the caller deletes it.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  uint32_t* bits = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
  for (int i = 0; i < w * h; ++i) bits[i] = Canvas::ToPixel(px[static_cast<size_t>(i)]);
  return bm;
}

// Two 4 x 4 images side by side: image 0 red with its top-left pixel in the
// key colour, image 1 key colour but for a blue bottom-right pixel.
HBITMAP Strip() {
  std::vector<COLORREF> px(8 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) px[static_cast<size_t>(y * 8 + x)] = x < 4 ? kRed : kKey;
  px[0] = kKey;
  // Index 31, the last pixel of the 8 x 4 strip, which is (3, 3) within image 1.
  px[3 * 8 + 7] = kBlue;
  return Bitmap(8, 4, px);
}

class UiControlsImageList : public ::testing::Test {
 protected:
  void SetUp() override {
    il = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 2, 2);
    ASSERT_NE(il, nullptr);
    HBITMAP strip = Strip();
    // The result is the index of the first image added. The strip is 8 wide and the list's images
    // 4, so one call adds two.
    ASSERT_EQ(ImageList_AddMasked(il, strip, kKey), 0);
    DeleteObject(strip);
    ASSERT_EQ(ImageList_GetImageCount(il), 2);
  }
  void TearDown() override { ImageList_Destroy(il); }
  HIMAGELIST il = nullptr;
};

TEST_F(UiControlsImageList, DrawStylesOnKnownPixels) {
  const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
  // Mixes in the highlight colour by quarters with integer division: with 1 quarter, a channel of
  // 255 against 0 gives 255 * 3 / 4 = 191. Reading the system colour at run time keeps the
  // expected values right under any colour scheme.
  auto mix = [&](COLORREF a, int quarters) {
    auto ch = [&](int ca, int cb) { return static_cast<BYTE>((ca * (4 - quarters) + cb * quarters) / 4); };
    return RGB(ch(GetRValue(a), GetRValue(hl)), ch(GetGValue(a), GetGValue(hl)), ch(GetBValue(a), GetBValue(hl)));
  };
  struct Case {
    const char* name;
    COLORREF bk;  // the list's background colour
    UINT style;
    COLORREF masked, opaque;  // pixel (0,0) and (1,0) on a green canvas
  };
  // Pixel (0, 0) is image 0's key-coloured corner and (1, 0) is plain red. The corner is black
  // under ILD_IMAGE because AddMasked blackens key pixels, and white under ILD_MASK because white
  // marks see-through.
  const Case cases[] = {
      {"normal, no background", CLR_NONE, ILD_NORMAL, kGreen, kRed},
      {"normal, white background", kWhite, ILD_NORMAL, kWhite, kRed},
      {"transparent over background", kWhite, ILD_TRANSPARENT, kGreen, kRed},
      {"mask", CLR_NONE, ILD_MASK, kWhite, kBlack},
      {"image alone", CLR_NONE, ILD_IMAGE, kBlack, kRed},
      {"selected blends half", CLR_NONE, ILD_SELECTED, kGreen, mix(kRed, 2)},
      {"focus blends a quarter", CLR_NONE, ILD_FOCUS, kGreen, mix(kRed, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list keeps its background between draws, so each case sets its own. The last case leaves
    // CLR_NONE, which the check after the loop reads back.
    ImageList_SetBkColor(il, c.bk);
    Canvas canvas(4, 4, kGreen);
    ASSERT_TRUE(ImageList_Draw(il, 0, canvas.dc, 0, 0, c.style));
    EXPECT_EQ(canvas.At(0, 0), c.masked);
    EXPECT_EQ(canvas.At(1, 0), c.opaque);
  }
  EXPECT_EQ(ImageList_GetBkColor(il), static_cast<COLORREF>(CLR_NONE));
  // DrawEx: part of the image, at an offset.
  Canvas canvas(6, 6, kGreen);
  // Draws only the image's top-left 2 x 2 part at (2, 2). So (2, 2) shows the see-through corner,
  // (3, 3) the image's red (1, 1), and (4, 4) lies beyond the part.
  ASSERT_TRUE(ImageList_DrawEx(il, 0, canvas.dc, 2, 2, 2, 2, CLR_NONE, CLR_DEFAULT, ILD_NORMAL));
  EXPECT_EQ(canvas.At(2, 2), kGreen);
  EXPECT_EQ(canvas.At(3, 3), kRed);
  EXPECT_EQ(canvas.At(4, 4), kGreen);
  EXPECT_FALSE(ImageList_Draw(il, 2, canvas.dc, 0, 0, ILD_NORMAL));
}

TEST_F(UiControlsImageList, OverlaysAndMerge) {
  ASSERT_TRUE(ImageList_SetOverlayImage(il, 1, 1));
  // Overlay numbers end at 15, so 16 is refused.
  EXPECT_FALSE(ImageList_SetOverlayImage(il, 1, 16));
  Canvas canvas(4, 4, kGreen);
  // Image 1 is laid over image 0. It is see-through except at (3, 3), so red remains at (1, 0) and
  // blue covers the last pixel.
  ASSERT_TRUE(ImageList_Draw(il, 0, canvas.dc, 0, 0, ILD_TRANSPARENT | INDEXTOOVERLAYMASK(1)));
  EXPECT_EQ(canvas.At(0, 0), kGreen);
  EXPECT_EQ(canvas.At(1, 0), kRed);
  EXPECT_EQ(canvas.At(3, 3), kBlue);

  // Image 1 over image 0 two pixels to the right: a 6 x 4 image.
  HIMAGELIST merged = ImageList_Merge(il, 0, il, 1, 2, 0);
  ASSERT_NE(merged, nullptr);
  int cx = 0, cy = 0;
  // The width is the larger of 4 and 2 + 4, hence 6.
  ASSERT_TRUE(ImageList_GetIconSize(merged, &cx, &cy));
  EXPECT_EQ(cx, 6);
  EXPECT_EQ(cy, 4);
  Canvas m(6, 4, kGreen);
  ASSERT_TRUE(ImageList_Draw(merged, 0, m.dc, 0, 0, ILD_TRANSPARENT));
  EXPECT_EQ(m.At(0, 0), kGreen);  // image 0's own see-through pixel
  EXPECT_EQ(m.At(3, 3), kRed);    // image 1 is see-through there
  // Image 1's blue pixel (3, 3), moved right by the offset of 2.
  EXPECT_EQ(m.At(5, 3), kBlue);
  EXPECT_EQ(m.At(4, 0), kGreen);  // covered by neither
  ImageList_Destroy(merged);
  EXPECT_EQ(ImageList_Merge(il, 0, il, 5, 0, 0), nullptr);
}

TEST_F(UiControlsImageList, MasksFromBitmapsAndEditing) {
  // AddMasked turns the source's masked pixels black.
  HBITMAP strip = Strip();
  HIMAGELIST other = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 1, 1);
  ASSERT_EQ(ImageList_AddMasked(other, strip, kKey), 0);
  {
    Canvas c(8, 4, kGreen);
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(src, strip);
    // Copies the strip after AddMasked has run, to see what the call did to the caller's own
    // bitmap.
    BitBlt(c.dc, 0, 0, 8, 4, src, 0, 0, SRCCOPY);
    SelectObject(src, old);
    DeleteDC(src);
    EXPECT_EQ(c.At(0, 0), kBlack);
    EXPECT_EQ(c.At(1, 0), kRed);
  }
  // A separate mask: white marks see-through pixels.
  std::vector<COLORREF> maskPx(16, kBlack);
  maskPx[5] = kWhite;  // (1, 1)
  HBITMAP mask = Bitmap(4, 4, maskPx);
  HBITMAP blue = Bitmap(4, 4, std::vector<COLORREF>(16, kBlue));
  // The strip already gave images 0 and 1, so this one gets index 2.
  ASSERT_EQ(ImageList_Add(other, blue, mask), 2);
  // Without a mask the whole image becomes opaque.
  ASSERT_TRUE(ImageList_Replace(other, 0, blue, nullptr));
  Canvas c(4, 4, kGreen);
  ASSERT_TRUE(ImageList_Draw(other, 2, c.dc, 0, 0, ILD_TRANSPARENT));
  EXPECT_EQ(c.At(1, 1), kGreen);
  EXPECT_EQ(c.At(0, 0), kBlue);
  // Drawn on the same canvas without a refill: (1, 1) was still green after the previous draw, so
  // blue there proves that the replaced image has no hole.
  ASSERT_TRUE(ImageList_Draw(other, 0, c.dc, 0, 0, ILD_TRANSPARENT));
  EXPECT_EQ(c.At(1, 1), kBlue);

  // Counts, removal, duplicates and sizes.
  HIMAGELIST dup = ImageList_Duplicate(other);
  // The duplicate was made before this removal and keeps its three images, which shows that the
  // two lists share no contents.
  ASSERT_TRUE(ImageList_Remove(other, 1));
  EXPECT_EQ(ImageList_GetImageCount(other), 2);
  EXPECT_EQ(ImageList_GetImageCount(dup), 3);
  EXPECT_FALSE(ImageList_Remove(other, 7));
  ASSERT_TRUE(ImageList_SetImageCount(other, 5));
  EXPECT_EQ(ImageList_GetImageCount(other), 5);
  ASSERT_TRUE(ImageList_RemoveAll(other));
  EXPECT_EQ(ImageList_GetImageCount(other), 0);
  ASSERT_TRUE(ImageList_SetIconSize(dup, 8, 8));
  // Changing the image size empties the list.
  EXPECT_EQ(ImageList_GetImageCount(dup), 0);
  EXPECT_EQ(ImageList_Create(0, 4, ILC_COLOR32, 1, 1), nullptr);
  // A destroyed list is refused, not read.
  HIMAGELIST gone = ImageList_Duplicate(dup);
  ASSERT_TRUE(ImageList_Destroy(gone));
  EXPECT_FALSE(ImageList_Destroy(gone));
  EXPECT_EQ(ImageList_GetImageCount(gone), 0);
  EXPECT_EQ(ImageList_AddMasked(gone, strip, kKey), -1);
  ImageList_Destroy(dup);
  ImageList_Destroy(other);
  DeleteObject(strip);
  DeleteObject(mask);
  DeleteObject(blue);
}

TEST_F(UiControlsImageList, IconsOutAndBackIn) {
  HICON icon = ImageList_GetIcon(il, 0, ILD_NORMAL);
  ASSERT_NE(icon, nullptr);
  HIMAGELIST again = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 1, 1);
  // The list is empty, so the icon gets index 0. Replacing at index 0 returns that same index,
  // while index 3 doesn't exist and gives -1.
  ASSERT_EQ(ImageList_AddIcon(again, icon), 0);
  ASSERT_EQ(ImageList_ReplaceIcon(again, 0, icon), 0);
  EXPECT_EQ(ImageList_ReplaceIcon(again, 3, icon), -1);
  Canvas c(4, 4, kGreen);
  ASSERT_TRUE(ImageList_Draw(again, 0, c.dc, 0, 0, ILD_TRANSPARENT));
  // The see-through corner has survived the way through an icon and back.
  EXPECT_EQ(c.At(0, 0), kGreen);
  EXPECT_EQ(c.At(2, 2), kRed);
  DestroyIcon(icon);
  ImageList_Destroy(again);
}

// A 24-bit bottom-up bitmap file of the given rows (top row first).
std::string BmpFile(int w, int h, const std::vector<COLORREF>& px) {
  // Bitmap file rows are padded to a multiple of 4 bytes: 12 pixels take 36 bytes and need none, 5
  // pixels would take 15 and be padded to 16.
  const int stride = (w * 3 + 3) & ~3;
  std::string f;
  // Writes the low byte first, as the bitmap format requires. u32 builds on it and writes the low
  // half first.
  auto u16 = [&](uint32_t v) { f.push_back(static_cast<char>(v & 0xFF)), f.push_back(static_cast<char>((v >> 8) & 0xFF)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  f += "BM";
  // The pixels start after a 14-byte file header and a 40-byte info header, hence 54. A 12 x 4
  // file is 54 + 36 * 4 = 198 bytes long.
  u32(static_cast<uint32_t>(54 + stride * h)), u32(0), u32(54);
  u32(40), u32(static_cast<uint32_t>(w)), u32(static_cast<uint32_t>(h)), u16(1), u16(24), u32(0);
  u32(static_cast<uint32_t>(stride * h)), u32(3780), u32(3780), u32(0), u32(0);
  // A positive height in the header means that the bottom row is stored first, so the rows are
  // written in reverse.
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const COLORREF c = px[static_cast<size_t>(y * w + x)];
      f.push_back(static_cast<char>(GetBValue(c)));
      f.push_back(static_cast<char>(GetGValue(c)));
      f.push_back(static_cast<char>(GetRValue(c)));
    }
    f.append(static_cast<size_t>(stride - w * 3), '\0');
  }
  return f;
}

TEST_F(UiControlsImageList, LoadImageCutsABitmapFile) {
  std::vector<COLORREF> px(12 * 4, kBlue);
  for (int y = 0; y < 4; ++y) px[static_cast<size_t>(y * 12 + 4)] = kKey;  // image 1's first column
  const std::u16string path = u"C:\\Temp\\ImageListTests\\strip.bmp";
  std::filesystem::create_directories(zv::fs::ToHostPath(u"C:\\Temp\\ImageListTests"));
  {
    // The stream lives in its own block, so that the file is flushed and closed before the image
    // list loads it.
    std::ofstream out(zv::fs::ToHostPath(path), std::ios::binary);
    const std::string bytes = BmpFile(12, 4, px);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
  }
  // A bitmap 12 wide cut into images 4 wide gives three.
  HIMAGELIST loaded = ImageList_LoadImageW(nullptr, path.c_str(), 4, 1, kKey, IMAGE_BITMAP, LR_LOADFROMFILE);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(loaded), 3);
  Canvas c(4, 4, kGreen);
  ASSERT_TRUE(ImageList_Draw(loaded, 1, c.dc, 0, 0, ILD_TRANSPARENT));
  EXPECT_EQ(c.At(0, 2), kGreen);
  EXPECT_EQ(c.At(1, 2), kBlue);
  ImageList_Destroy(loaded);
  // CLR_DEFAULT takes the top-left pixel's colour; a width wider than the
  // bitmap or another type fails.
  loaded = ImageList_LoadImageA(nullptr, "C:\\Temp\\ImageListTests\\strip.bmp", 4, 1, CLR_DEFAULT, IMAGE_BITMAP,
                                LR_LOADFROMFILE);
  ASSERT_NE(loaded, nullptr);
  // The canvas still holds the previous draw, whose first column stayed green. Image 0 is entirely
  // blue, so if blue were not the key, (0, 0) would turn blue now.
  ASSERT_TRUE(ImageList_Draw(loaded, 0, c.dc, 0, 0, ILD_TRANSPARENT));
  EXPECT_EQ(c.At(0, 0), kGreen);  // blue was the key
  ImageList_Destroy(loaded);
  EXPECT_EQ(ImageList_LoadImageW(nullptr, path.c_str(), 20, 1, kKey, IMAGE_BITMAP, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(ImageList_LoadImageW(nullptr, path.c_str(), 4, 1, kKey, IMAGE_ICON, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(ImageList_LoadImageW(nullptr, u"C:\\Temp\\ImageListTests\\none.bmp", 4, 1, kKey, IMAGE_BITMAP,
                                 LR_LOADFROMFILE),
            nullptr);
}

TEST_F(UiControlsImageList, LoadImageFromAModulesBitmap) {
  // The test module's bitmap 100: 2 x 2, top row light grey and red, bottom
  // row grey and silver; cut into two 1-pixel-wide images, red see-through.
  const std::u16string folder = u"C:\\Temp\\ImageListModule";
  std::filesystem::create_directories(zv::fs::ToHostPath(folder));
  // Overwriting lets the test run again when an earlier run has left its copy behind.
  std::filesystem::copy_file(ZV_RESMODULE_PATH, zv::fs::ToHostPath(folder) / "ZvResTest.DLL",
                             std::filesystem::copy_options::overwrite_existing);
  HMODULE module = LoadLibraryW((folder + u"\\ZvResTest.DLL").c_str());
  ASSERT_NE(module, nullptr) << zv::loader::LastLoadError();
  HIMAGELIST loaded = ImageList_LoadImageW(reinterpret_cast<HINSTANCE>(module), MAKEINTRESOURCEW(100), 1, 0,
                                           RGB(255, 0, 0), IMAGE_BITMAP, 0);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(loaded), 2);
  Canvas c(2, 2, kGreen);
  ASSERT_TRUE(ImageList_Draw(loaded, 0, c.dc, 0, 0, ILD_TRANSPARENT));
  // The images are 1 wide and 2 high. Drawn side by side they rebuild the original picture, apart
  // from the red pixel, which leaves the canvas green.
  ASSERT_TRUE(ImageList_Draw(loaded, 1, c.dc, 1, 0, ILD_TRANSPARENT));
  EXPECT_EQ(c.At(0, 0), RGB(0xDF, 0xDF, 0xDF));
  EXPECT_EQ(c.At(1, 0), kGreen);  // the red pixel
  EXPECT_EQ(c.At(0, 1), RGB(0x80, 0x80, 0x80));
  EXPECT_EQ(c.At(1, 1), RGB(0xC0, 0xC0, 0xC0));
  ImageList_Destroy(loaded);
  // A resource number the module doesn't have gives no list.
  EXPECT_EQ(ImageList_LoadImageW(reinterpret_cast<HINSTANCE>(module), MAKEINTRESOURCEW(4242), 1, 0, CLR_NONE,
                                 IMAGE_BITMAP, 0),
            nullptr);
  FreeLibrary(module);
}

TEST_F(UiControlsImageList, DragImageFollowsAboveTheLockedWindow) {
  HWND w = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 100, 50, 60, 40, nullptr, nullptr, nullptr,
                           nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(ImageList_DragEnter(w, 0, 0));  // no drag begun
  // The last two arguments are the hot spot, the point of the image that stays on the drag
  // position. Nothing is shown until DragEnter names a window.
  ASSERT_TRUE(ImageList_BeginDrag(il, 0, 1, 1));
  EXPECT_EQ(zv::imagelist::DragWindow(), nullptr);
  ASSERT_TRUE(ImageList_DragEnter(w, 10, 10));
  HWND popup = zv::imagelist::DragWindow();
  ASSERT_NE(popup, nullptr);
  RECT r{};
  GetWindowRect(popup, &r);
  // The position is relative to the locked window at (100, 50), and the hot spot is taken off: 100
  // + 10 - 1 = 109 across, 50 + 10 - 1 = 59 down.
  EXPECT_EQ(r.left, 100 + 10 - 1);
  EXPECT_EQ(r.top, 50 + 10 - 1);
  EXPECT_EQ(r.right - r.left, 4);
  EXPECT_TRUE(IsWindowVisible(popup));
  ASSERT_TRUE(ImageList_DragMove(20, 5));
  GetWindowRect(popup, &r);
  // The same sum after the move: 100 + 20 - 1 = 119 and 50 + 5 - 1 = 54.
  EXPECT_EQ(r.left, 119);
  EXPECT_EQ(r.top, 54);
  POINT at{}, hot{};
  EXPECT_NE(ImageList_GetDragImage(&at, &hot), nullptr);
  // The reported position is the one last passed to DragMove, without the hot spot taken off.
  EXPECT_EQ(at.x, 20);
  EXPECT_EQ(hot.x, 1);
  ASSERT_TRUE(ImageList_DragShowNolock(FALSE));
  // Hiding leaves no drag window to report, but the drag itself goes on, so it can be shown again
  // without a new DragEnter.
  EXPECT_EQ(zv::imagelist::DragWindow(), nullptr);
  ASSERT_TRUE(ImageList_DragShowNolock(TRUE));
  ASSERT_TRUE(ImageList_DragLeave(w));
  EXPECT_EQ(zv::imagelist::DragWindow(), nullptr);
  ImageList_EndDrag();
  EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
  EXPECT_FALSE(IsWindow(popup));
  // The source list may go while the drag goes on: the drag has its copy.
  HIMAGELIST gone = ImageList_Duplicate(il);
  ASSERT_TRUE(ImageList_BeginDrag(gone, 0, 0, 0));
  ImageList_Destroy(gone);
  ASSERT_TRUE(ImageList_DragEnter(w, 0, 0));
  // Ends the drag without a DragLeave before it, while the locked window still exists.
  ImageList_EndDrag();
  DestroyWindow(w);
}

}  // namespace
