// Pictures from modules and files: LoadImage of bitmaps and icons, their
// flags, bad bytes, shared pictures, icons drawn and taken apart, and
// CopyImage. The pictures are the test module's (tests/resmodule).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "gdi_canvas.h"

namespace {

namespace stdfs = std::filesystem;

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr char kFolder[] = "C:\\Temp\\ImageTests";

// A canvas whose pixels are read back through GetPixel.
class Canvas : public gditest::Canvas {
 public:
  using gditest::Canvas::Canvas;
  COLORREF At(int x, int y) const { return GetPixel(dc(), x, y); }
};

// The pixels of a bitmap, read through a memory DC.
struct Pixels {
  explicit Pixels(HANDLE b) : dc(CreateCompatibleDC(nullptr)), old(SelectObject(dc, b)) {}
  ~Pixels() {
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  HDC dc;
  HGDIOBJ old;
};

class ImagesTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::u16string folder = zv::Utf8ToUtf16(kFolder);
    const stdfs::path host = zv::fs::ToHostPath(folder);
    stdfs::create_directories(host);
    stdfs::copy_file(ZV_RESMODULE_PATH, host / "ZvResTest.DLL", stdfs::copy_options::overwrite_existing);
    module_ = LoadLibraryW((folder + u"\\ZvResTest.DLL").c_str());
  }
  static void TearDownTestSuite() { FreeLibrary(module_); }
  void SetUp() override { ASSERT_NE(module_, nullptr) << zv::loader::LastLoadError(); }

  static std::string Resource(LPCWSTR type, int id) {
    HRSRC r = FindResourceW(module_, MAKEINTRESOURCEW(id), type);
    const char* p = static_cast<const char*>(LockResource(LoadResource(module_, r)));
    return p ? std::string(p, SizeofResource(module_, r)) : std::string();
  }
  // Writes a file under the test folder; its Windows path.
  static std::u16string WriteFile(const std::string& name, const std::string& bytes) {
    const std::u16string path = zv::Utf8ToUtf16(std::string(kFolder) + "\\" + name);
    std::ofstream out(zv::fs::ToHostPath(path), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  static BITMAP Info(HANDLE b) {
    BITMAP bm{};
    EXPECT_NE(GetObject(b, sizeof(bm), &bm), 0);
    return bm;
  }

  static inline HMODULE module_ = nullptr;
};

// The 2 x 2 picture: top row light grey and red, bottom row grey and silver.
TEST_F(ImagesTest, BitmapsKeepTheirPixelsAndTakeTheFlags) {
  struct Case {
    UINT flags;
    int cx;
    WORD bpp;
    bool dib;
    COLORREF topLeft, bottomLeft, bottomRight;
  };
  const COLORREF light = RGB(223, 223, 223), grey = RGB(128, 128, 128), silver = RGB(192, 192, 192);
  const Case cases[] = {
      {LR_CREATEDIBSECTION, 0, 4, true, light, grey, silver},
      {0, 0, 32, false, light, grey, silver},
      // The 3-D colours of the table become the system's.
      {LR_CREATEDIBSECTION | LR_LOADMAP3DCOLORS, 0, 4, true, RGB(227, 227, 227), RGB(160, 160, 160),
       RGB(240, 240, 240)},
      {LR_CREATEDIBSECTION, 4, 4, true, light, grey, silver},
      // Monochrome: the nearer of black and white.
      {LR_MONOCHROME, 0, 1, false, kWhite, kWhite, kWhite},
  };
  for (const Case& c : cases) {
    HANDLE b = LoadImageW(module_, MAKEINTRESOURCEW(100), IMAGE_BITMAP, c.cx, c.cx, c.flags);
    ASSERT_NE(b, nullptr) << c.flags;
    const BITMAP bm = Info(b);
    const int size = c.cx ? c.cx : 2;
    EXPECT_EQ(bm.bmWidth, size);
    EXPECT_EQ(bm.bmHeight, size);
    EXPECT_EQ(bm.bmBitsPixel, c.bpp) << c.flags;
    EXPECT_EQ(bm.bmBits != nullptr, c.dib) << c.flags;
    {
      Pixels p(b);
      EXPECT_EQ(p.At(0, 0), c.topLeft) << c.flags;
      EXPECT_EQ(p.At(size - 1, 0), c.flags & LR_MONOCHROME ? RGB(0, 0, 0) : kRed) << c.flags;
      EXPECT_EQ(p.At(0, size - 1), c.bottomLeft) << c.flags;
      EXPECT_EQ(p.At(size - 1, size - 1), c.bottomRight) << c.flags;
    }
    DeleteObject(b);
  }
}

// A picture control named by its template loads the bitmap itself and
// deletes it when it goes; one replaced belongs to whoever replaced it.
TEST_F(ImagesTest, APictureControlDeletesTheBitmapItLoaded) {
  const char16_t name[] = {0xFFFF, 100, 0};
  for (const bool replaced : {false, true}) {
    HWND s = CreateWindowExW(0, u"Static", name, WS_POPUP | SS_BITMAP, 0, 0, 40, 40, nullptr, nullptr, module_, nullptr);
    ASSERT_NE(s, nullptr);
    HGDIOBJ loaded = reinterpret_cast<HGDIOBJ>(SendMessageW(s, STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(GetObjectType(loaded), static_cast<DWORD>(OBJ_BITMAP));
    HBITMAP other = CreateBitmap(4, 4, 1, 32, nullptr);
    ASSERT_NE(other, nullptr);
    if (replaced) {
      EXPECT_EQ(SendMessageW(s, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(other)),
                reinterpret_cast<LRESULT>(loaded));
    }
    EXPECT_TRUE(DestroyWindow(s));
    // The control's own bitmap is gone with it; the caller's are not.
    EXPECT_EQ(GetObjectType(loaded), replaced ? static_cast<DWORD>(OBJ_BITMAP) : 0u) << replaced;
    EXPECT_EQ(GetObjectType(other), static_cast<DWORD>(OBJ_BITMAP)) << replaced;
    if (replaced) {
      EXPECT_TRUE(DeleteObject(loaded));
    }
    EXPECT_TRUE(DeleteObject(other));
  }
}

TEST_F(ImagesTest, BadPicturesFailTheCall) {
  struct Case {
    UINT type;
    int id;
    DWORD error;
  };
  const Case cases[] = {
      {IMAGE_BITMAP, 101, ERROR_INVALID_DATA},    // the rows lie beyond the bytes
      {IMAGE_BITMAP, 102, ERROR_INVALID_DATA},    // more pixels than a global block holds
      {IMAGE_BITMAP, 999, ERROR_RESOURCE_NAME_NOT_FOUND},
      {IMAGE_ICON, 203, ERROR_RESOURCE_NAME_NOT_FOUND},  // its image is missing
      {IMAGE_ICON, 204, ERROR_INVALID_DATA},      // more entries than bytes
      {IMAGE_ICON, 206, ERROR_INVALID_DATA},      // an image of odd height
      {IMAGE_ICON, 100, ERROR_RESOURCE_NAME_NOT_FOUND},
      {7, 100, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(LoadImageW(module_, MAKEINTRESOURCEW(c.id), c.type, 0, 0, 0), nullptr) << c.id;
    EXPECT_EQ(GetLastError(), c.error) << c.id;
  }
  // A smaller largest block refuses even the small picture.
  zv::settings::Set(zv::gdi::kGlobalBlockLimitSetting, "8");
  SetLastError(0);
  EXPECT_EQ(LoadImageW(module_, MAKEINTRESOURCEW(100), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  zv::settings::Clear(zv::gdi::kGlobalBlockLimitSetting);
}

TEST_F(ImagesTest, IconsTakeTheNearestImageAndDrawThroughMaskOrAlpha) {
  const size_t icons = zv::gdi::IconCount();
  // The default size (32) takes the 4 x 4 image: red, its right half
  // transparent.
  HICON big = static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(200), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  ASSERT_NE(big, nullptr);
  ICONINFO ii{};
  ASSERT_TRUE(GetIconInfo(big, &ii));
  EXPECT_TRUE(ii.fIcon);
  EXPECT_EQ(Info(ii.hbmColor).bmWidth, 32);
  EXPECT_EQ(Info(ii.hbmColor).bmBitsPixel, 32);
  EXPECT_EQ(Info(ii.hbmMask).bmHeight, 32);
  EXPECT_EQ(Info(ii.hbmMask).bmBitsPixel, 1);
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  {
    Canvas c(6, 6);
    ASSERT_TRUE(DrawIconEx(c.dc(), 1, 1, big, 4, 4, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(c.At(1, 1), kRed);
    EXPECT_EQ(c.At(2, 4), kRed);
    EXPECT_EQ(c.At(3, 1), kWhite);
    EXPECT_EQ(c.At(4, 4), kWhite);
    EXPECT_EQ(c.At(0, 0), kWhite);
    // The mask alone: black where the icon is opaque.
    ASSERT_TRUE(DrawIconEx(c.dc(), 1, 1, big, 4, 4, 0, nullptr, DI_MASK));
    EXPECT_EQ(c.At(1, 1), RGB(0, 0, 0));
    EXPECT_EQ(c.At(4, 1), kWhite);
  }
  // Asked at 2 x 2: the image with alpha, blended.
  HICON small = static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(200), IMAGE_ICON, 2, 2, 0));
  ASSERT_NE(small, nullptr);
  {
    Canvas c(2, 2);
    ASSERT_TRUE(DrawIconEx(c.dc(), 0, 0, small, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(c.At(0, 0), kBlue);
    EXPECT_EQ(c.At(1, 0), kWhite);
    EXPECT_EQ(c.At(0, 1), RGB(255, 127, 127));  // half red on white
    EXPECT_EQ(c.At(1, 1), kGreen);
  }
  {
    // DrawIcon draws at the system's icon size.
    Canvas c(40, 40);
    ASSERT_TRUE(DrawIcon(c.dc(), 0, 0, small));
    EXPECT_EQ(c.At(31, 31), kGreen);
    EXPECT_EQ(c.At(32, 32), kWhite);
    EXPECT_EQ(c.At(20, 5), kWhite);
  }
  EXPECT_TRUE(DestroyIcon(big));
  EXPECT_TRUE(DestroyIcon(small));
  SetLastError(0);
  EXPECT_FALSE(DestroyIcon(small));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE));
  EXPECT_EQ(zv::gdi::IconCount(), icons);
}

TEST_F(ImagesTest, SharedIconsAndSystemIcons) {
  HICON a = LoadIconW(module_, MAKEINTRESOURCEW(200));
  HICON b = LoadIconW(module_, MAKEINTRESOURCEW(200));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(DestroyIcon(a));  // shared: it stays
  ICONINFO ii{};
  ASSERT_TRUE(GetIconInfo(a, &ii));
  EXPECT_EQ(Info(ii.hbmColor).bmWidth, 32);
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  for (LPCWSTR id : {IDI_APPLICATION, IDI_ERROR, IDI_QUESTION, IDI_WARNING, IDI_INFORMATION, IDI_SHIELD}) {
    HICON icon = LoadIconW(nullptr, id);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconW(nullptr, id), icon);
    Canvas c(32, 32);
    ASSERT_TRUE(DrawIcon(c.dc(), 0, 0, icon));
    int inked = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) inked += c.At(x, y) != kWhite;
    EXPECT_GT(inked, 200);
    EXPECT_LT(inked, 32 * 32);
  }
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
}

TEST_F(ImagesTest, IconsFromBitmapsAndBack) {
  // A 2 x 1 colour icon: left opaque red, right transparent.
  const BYTE maskRows[4] = {0x40, 0, 0, 0};
  HBITMAP mask = CreateBitmap(2, 1, 1, 1, maskRows);
  const uint32_t colours[2] = {0x00FF0000, 0};
  HBITMAP colour = CreateBitmap(2, 1, 1, 32, colours);
  ICONINFO in{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&in);
  ASSERT_NE(icon, nullptr);
  DeleteObject(mask);
  DeleteObject(colour);
  Canvas c(2, 1);
  ASSERT_TRUE(DrawIconEx(c.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(c.At(0, 0), kRed);
  EXPECT_EQ(c.At(1, 0), kWhite);
  ICONINFO out{};
  ASSERT_TRUE(GetIconInfo(icon, &out));
  {
    Pixels m(out.hbmMask), p(out.hbmColor);
    EXPECT_EQ(m.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(m.At(1, 0), kWhite);
    EXPECT_EQ(p.At(0, 0), kRed);
  }
  DeleteObject(out.hbmMask);
  DeleteObject(out.hbmColor);
  // A monochrome icon: the AND mask above the XOR picture.
  const BYTE monoRows[4] = {0x40, 0, 0x80, 0};  // row 0 AND: right transparent; row 1 XOR: left white
  HBITMAP both = CreateBitmap(2, 2, 1, 1, monoRows);
  ICONINFO monoIn{TRUE, 0, 0, both, nullptr};
  HICON mono = CreateIconIndirect(&monoIn);
  ASSERT_NE(mono, nullptr);
  DeleteObject(both);
  ICONINFO monoOut{};
  ASSERT_TRUE(GetIconInfo(mono, &monoOut));
  EXPECT_EQ(monoOut.hbmColor, nullptr);
  EXPECT_EQ(Info(monoOut.hbmMask).bmHeight, 2);
  Canvas d(2, 1);
  ASSERT_TRUE(DrawIconEx(d.dc(), 0, 0, mono, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(d.At(0, 0), kWhite);
  DeleteObject(monoOut.hbmMask);
  // CopyImage resizes icons and bitmaps.
  HICON bigger = static_cast<HICON>(CopyImage(icon, IMAGE_ICON, 4, 2, 0));
  ASSERT_NE(bigger, nullptr);
  Canvas e(4, 2);
  ASSERT_TRUE(DrawIconEx(e.dc(), 0, 0, bigger, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(e.At(1, 1), kRed);
  EXPECT_EQ(e.At(2, 0), kWhite);
  DestroyIcon(bigger);
  DestroyIcon(icon);
  DestroyIcon(mono);
  HANDLE device = LoadImageW(module_, MAKEINTRESOURCEW(100), IMAGE_BITMAP, 0, 0, 0);
  HANDLE dib = CopyImage(device, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  ASSERT_NE(dib, nullptr);
  EXPECT_NE(Info(dib).bmBits, nullptr);
  HANDLE wide = CopyImage(device, IMAGE_BITMAP, 6, 2, LR_COPYDELETEORG);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(Info(wide).bmWidth, 6);
  EXPECT_EQ(GetObjectType(device), 0u);  // deleted
  {
    Pixels p(wide);
    EXPECT_EQ(p.At(5, 0), kRed);
    EXPECT_EQ(p.At(0, 1), RGB(128, 128, 128));
  }
  DeleteObject(dib);
  DeleteObject(wide);
}

TEST_F(ImagesTest, PicturesFromFiles) {
  const std::string dib = Resource(RT_BITMAP, 100);
  ASSERT_EQ(dib.size(), 68u);
  // A ".bmp" file: the file header, then the packed DIB; bits at 14 + 40 + 20.
  std::string file = "BM";
  const auto put32 = [](std::string* s, uint32_t v) {
    for (int i = 0; i < 4; ++i) *s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put32(&file, static_cast<uint32_t>(14 + dib.size()));
  put32(&file, 0);
  put32(&file, 14 + 40 + 20);
  file += dib;
  HANDLE b = LoadImageW(nullptr, WriteFile("pic.bmp", file).c_str(), IMAGE_BITMAP, 0, 0,
                        LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  ASSERT_NE(b, nullptr);
  {
    Pixels p(b);
    EXPECT_EQ(p.At(1, 0), kRed);
    EXPECT_EQ(p.At(0, 1), RGB(128, 128, 128));
  }
  DeleteObject(b);
  // Cut short, or with its bits said to start inside the header: refused.
  struct Bad {
    std::string name, bytes;
  };
  std::string early = file;
  early[10] = 20;
  const Bad bad[] = {{"short.bmp", file.substr(0, file.size() - 1)}, {"early.bmp", early}, {"empty.bmp", ""}};
  for (const Bad& x : bad) {
    SetLastError(0);
    EXPECT_EQ(LoadImageW(nullptr, WriteFile(x.name, x.bytes).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr)
        << x.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << x.name;
  }
  SetLastError(0);
  EXPECT_EQ(LoadImageW(nullptr, u"C:\\Temp\\ImageTests\\missing.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // An ".ico" file of the 4 x 4 image.
  const std::string image = Resource(RT_ICON, 202);
  std::string ico("\0\0\1\0\1\0", 6);
  ico += std::string("\4\4\0\0\1\0\x18\0", 8);
  put32(&ico, static_cast<uint32_t>(image.size()));
  put32(&ico, 22);
  ico += image;
  HICON icon = static_cast<HICON>(LoadImageW(nullptr, WriteFile("pic.ico", ico).c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(icon, nullptr);
  Canvas c(4, 4);
  ASSERT_TRUE(DrawIconEx(c.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(c.At(0, 0), kRed);
  EXPECT_EQ(c.At(3, 3), kWhite);
  DestroyIcon(icon);
  ico[18] = 0x7F;  // the image said to lie beyond the file
  SetLastError(0);
  EXPECT_EQ(LoadImageW(nullptr, WriteFile("bad.ico", ico).c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

}  // namespace
