// Image objects: the bytes of an image file (BMP, JPEG or GIF) and the
// device bitmap made from them.
#include <algorithm>
#include <cstring>

#include "imageedit/objects.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser_images.h"
#include "platform/ximage.h"

namespace {

#pragma pack(push, 1)
struct BmpFileHeader {
  char Type[2];
  uint32_t Size;
  uint16_t Reserved1;
  uint16_t Reserved2;
  uint32_t PixelOffset;
};
#pragma pack(pop)
static_assert(sizeof(BmpFileHeader) == 14);
static_assert(offsetof(BmpFileHeader, Size) == 2);
static_assert(offsetof(BmpFileHeader, PixelOffset) == 10);

int TableEntries(int bits) { return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0; }

bool Contains(const BYTE* bytes, size_t size, const char* word, size_t within) {
  const size_t n = std::strlen(word);
  const size_t end = std::min(size, within);
  for (size_t i = 0; i + n <= end; ++i) {
    if (std::memcmp(bytes + i, word, n) == 0) return true;
  }
  return false;
}

}  // namespace

RECT CCPEImageObj::FitFrame(int bw, int bh, int pageWidth, int pageHeight) {
  if (bw <= 0 || bh <= 0) return RECT{0, 0, 0, 0};
  if (bw > pageWidth || bh > pageHeight) {
    const double fx = static_cast<double>(pageWidth) / bw;
    const double fy = static_cast<double>(pageHeight) / bh;
    if (fy > fx) return RECT{0, 0, pageWidth, static_cast<LONG>(static_cast<double>(bh) * pageWidth / bw)};
    return RECT{0, 0, static_cast<LONG>(static_cast<double>(bw) * pageHeight / bh), pageHeight};
  }
  return RECT{0, 0, bw, bh};
}

HBITMAP CCPEImageObj::DecodeBitmapFile(const BYTE* bytes, size_t size) {
  if (!bytes || size < sizeof(BmpFileHeader) + sizeof(BITMAPINFOHEADER)) return nullptr;
  BmpFileHeader file;
  std::memcpy(&file, bytes, sizeof(file));
  if (file.Type[0] != 'B' || file.Type[1] != 'M') return nullptr;
  BITMAPINFOHEADER info;
  std::memcpy(&info, bytes + sizeof(file), sizeof(info));
  const int64_t width = info.biWidth;
  const int64_t height = info.biHeight < 0 ? -static_cast<int64_t>(info.biHeight) : info.biHeight;
  const int bits = info.biBitCount;
  if (info.biSize < sizeof(BITMAPINFOHEADER) || width <= 0 || height <= 0 || info.biPlanes != 1 ||
      info.biCompression != BI_RGB || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
    return nullptr;
  }
  const uint64_t tableOffset = sizeof(file) + static_cast<uint64_t>(info.biSize);
  const uint64_t tableBytes = 4ull * TableEntries(bits);
  const uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  const uint64_t pixelBytes = stride * static_cast<uint64_t>(height);
  if (tableOffset + tableBytes > size || file.PixelOffset > size || pixelBytes > size - file.PixelOffset ||
      width > 32768 || height > 32768) {
    return nullptr;
  }
  std::vector<BYTE> header(sizeof(BITMAPINFOHEADER) + tableBytes);
  std::memcpy(header.data(), &info, sizeof(info));
  reinterpret_cast<BITMAPINFOHEADER*>(header.data())->biSize = sizeof(BITMAPINFOHEADER);
  if (tableBytes) std::memcpy(header.data() + sizeof(info), bytes + tableOffset, tableBytes);
  const BITMAPINFO* bmi = reinterpret_cast<const BITMAPINFO*>(header.data());
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, static_cast<int>(width), static_cast<int>(height));
  if (bitmap && SetDIBits(screen, bitmap, 0, static_cast<UINT>(height), bytes + file.PixelOffset, bmi,
                          DIB_RGB_COLORS) == 0) {
    DeleteObject(bitmap);
    bitmap = nullptr;
  }
  ReleaseDC(nullptr, screen);
  return bitmap;
}

std::vector<BYTE> CCPEImageObj::BitmapFile(HBITMAP bitmap) {
  BITMAP bm{};
  if (!bitmap || GetObjectW(bitmap, sizeof(bm), &bm) != sizeof(bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) {
    return {};
  }
  const int bits = bm.bmPlanes * bm.bmBitsPixel;
  const int colours = TableEntries(bits);
  const uint64_t w32 = (static_cast<uint64_t>(bm.bmWidth) + 31) / 32 * 32;
  const uint64_t h32 = (static_cast<uint64_t>(bm.bmHeight) + 31) / 32 * 32;
  const uint64_t total = static_cast<uint64_t>(bits) * w32 * h32 / 8 + 4ull * colours + 54;
  if (total > 0x7fffffff) return {};
  std::vector<BYTE> out(total, 0);
  BmpFileHeader file{{'B', 'M'}, static_cast<uint32_t>(total), 0, 0, static_cast<uint32_t>(54 + 4 * colours)};
  std::memcpy(out.data(), &file, sizeof(file));
  // The header and colour table are built in an aligned block and copied in.
  std::vector<uint32_t> info((sizeof(BITMAPINFOHEADER) + 4 * colours + 3) / 4, 0);
  BITMAPINFOHEADER* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = bm.bmWidth;
  header->biHeight = bm.bmHeight;
  header->biPlanes = 1;
  header->biBitCount = static_cast<WORD>(bits);
  header->biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  const int lines = GetDIBits(screen, bitmap, 0, static_cast<UINT>(bm.bmHeight), out.data() + file.PixelOffset,
                              reinterpret_cast<BITMAPINFO*>(header), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (lines == 0) return {};
  // The system may fill in the image size; the file keeps the plain header.
  header->biSizeImage = 0;
  header->biXPelsPerMeter = header->biYPelsPerMeter = 0;
  header->biClrUsed = header->biClrImportant = 0;
  std::memcpy(out.data() + sizeof(file), info.data(), sizeof(BITMAPINFOHEADER) + 4 * colours);
  return out;
}

bool CCPEImageObj::Init(int kind, const void* parameter, double scale) {
  Props.Kind = kind;
  Props.FillOn = 0;
  Props.FillPattern = kFillNone;
  const char* path = static_cast<const char*>(parameter);
  HBITMAP loaded = path ? static_cast<HBITMAP>(LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)) : nullptr;
  if (!loaded) {
    if (Document && Document->Interactive) {
      char text[512] = {};
      char caption[260] = {};
      LoadString(178, text, sizeof(text));
      LoadString(101, caption, sizeof(caption));
      MessageBoxA(Document->Owner, text, caption, MB_OK | MB_ICONEXCLAMATION);
    }
    return false;
  }
  BITMAP info{};
  GetObjectW(loaded, sizeof(info), &info);
  DeleteObject(loaded);
  const int pageW = Document ? Document->PageWidth : info.bmWidth;
  const int pageH = Document ? Document->PageHeight : info.bmHeight;
  Props.Frame.SetRect(FitFrame(info.bmWidth, info.bmHeight, pageW, pageH));
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::vector<BYTE> bytes;
  BYTE chunk[65536];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(file, chunk, sizeof(chunk), &got, nullptr) != FALSE) && got > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  CloseHandle(file);
  if (!ok || bytes.empty()) return false;
  SetData(std::move(bytes));
  HDC screen = GetDC(nullptr);
  const bool prepared = Prepare(screen, scale);
  ReleaseDC(nullptr, screen);
  return prepared;
}

bool CCPEImageObj::Prepare(HDC target, double scale) {
  ReleaseBitmaps();
  PreparedScale = 0;
  if (data_.empty() || !(scale > 0)) return false;
  const BYTE* bytes = data_.data();
  const size_t size = data_.size();
  HDC screen = GetDC(nullptr);
  HBITMAP decoded = nullptr;
  if (Contains(bytes, size, "JFIF", 256) || (size >= 3 && std::memcmp(bytes, "GIF", 3) == 0)) {
    // Decoded in memory (no temporary file).
    CxImage image;
    const DWORD type = Contains(bytes, size, "JFIF", 256) ? CXIMAGE_FORMAT_JPG : CXIMAGE_FORMAT_GIF;
    if (image.Decode(bytes, static_cast<DWORD>(size), type)) decoded = image.MakeBitmap(screen);
  } else {
    decoded = DecodeBitmapFile(bytes, size);
  }
  if (!decoded) {
    ReleaseDC(nullptr, screen);
    return false;
  }
  BITMAP info{};
  GetObjectW(decoded, sizeof(info), &info);
  const CPEFrame& f = Props.Frame;
  const int wi = static_cast<int>(std::max(f.Left, f.Right)) - static_cast<int>(std::min(f.Left, f.Right));
  const int hi = static_cast<int>(std::max(f.Top, f.Bottom)) - static_cast<int>(std::min(f.Top, f.Bottom));
  HBITMAP sized = nullptr;
  if (info.bmWidth == wi * scale && info.bmHeight == hi * scale) {
    sized = decoded;
    decoded = nullptr;
    PreparedScale = scale;
  } else {
    // The first of the scales s, s / 2 ... s / 512 whose bitmap can be made.
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    HGDIOBJ oldFrom = SelectObject(from, decoded);
    for (int k = 0; k <= 9 && !sized; ++k) {
      const double sk = scale / (1 << k);
      const int w = static_cast<int>(wi * sk), h = static_cast<int>(hi * sk);
      HBITMAP attempt = w > 0 && h > 0 ? CreateCompatibleBitmap(screen, w, h) : nullptr;
      if (!attempt) continue;
      HGDIOBJ oldTo = SelectObject(to, attempt);
      SetBkColor(to, RGB(255, 255, 255));
      SetTextColor(to, RGB(0, 0, 0));
      const BOOL ok = StretchBlt(to, 0, 0, w, h, from, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
      SelectObject(to, oldTo);
      if (ok) {
        sized = attempt;
        PreparedScale = sk;
      } else {
        DeleteObject(attempt);
      }
    }
    SelectObject(from, oldFrom);
    DeleteDC(from);
    DeleteDC(to);
    DeleteObject(decoded);
  }
  if (sized) {
    // Black and white for the target (the screen when there is none).
    bitmap_ = DitherToMono(target ? target : screen, sized, PreparedScale);
    DeleteObject(sized);
  }
  ReleaseDC(nullptr, screen);
  return bitmap_ != nullptr;
}

bool CCPEImageObj::SetFromBitmap(HBITMAP bitmap, double scale) {
  Props.Kind = kObjImage;
  std::vector<BYTE> file = BitmapFile(bitmap);
  if (file.empty()) {
    SetData({});
    return false;
  }
  BITMAP info{};
  GetObjectW(bitmap, sizeof(info), &info);
  SetData(std::move(file));
  const int pageW = Document ? Document->PageWidth : info.bmWidth;
  const int pageH = Document ? Document->PageHeight : info.bmHeight;
  Props.Frame.SetRect(FitFrame(info.bmWidth, info.bmHeight, pageW, pageH));
  Props.FillOn = 0;
  Props.FillPattern = kFillNone;
  HDC screen = GetDC(nullptr);
  Prepare(screen, scale);
  ReleaseDC(nullptr, screen);
  return bitmap_ != nullptr;
}

bool CCPEImageObj::DrawWithoutTransform(HDC dc, int, double scale) {
  if (!dc) return false;
  if (!bitmap_) Prepare(dc, scale);
  if (!bitmap_) return false;
  BITMAP info{};
  if (GetObjectW(bitmap_, sizeof(info), &info) != sizeof(info) || info.bmWidth <= 0 || info.bmHeight <= 0) return false;
  const RECT r = DeviceFrame(scale);
  HDC source = CreateCompatibleDC(dc);
  if (!source) return false;
  HGDIOBJ old = SelectObject(source, bitmap_);
  SetBkColor(dc, RGB(255, 255, 255));
  SetTextColor(dc, RGB(0, 0, 0));
  // The part outside the device's top-left is skipped.
  const int ox = std::max<LONG>(0, -r.left), oy = std::max<LONG>(0, -r.top);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int vw = w - ox, vh = h - oy;
  const int x = std::max<LONG>(0, r.left), y = std::max<LONG>(0, r.top);
  BOOL ok = FALSE;
  if (vw > 0 && vh > 0) {
    if (w == info.bmWidth && h == info.bmHeight) {
      ok = BitBlt(dc, x, y, vw, vh, source, ox, oy, SRCCOPY);
    } else {
      const double rx = static_cast<double>(w) / info.bmWidth, ry = static_cast<double>(h) / info.bmHeight;
      ok = StretchBlt(dc, x, y, vw, vh, source, static_cast<int>(ox / rx), static_cast<int>(oy / ry),
                      static_cast<int>(vw / rx), static_cast<int>(vh / ry), SRCCOPY);
    }
  }
  SelectObject(source, old);
  DeleteDC(source);
  if (Props.BorderOn) {
    Props.FillOn = 0;
    DrawBorder(dc, scale, 0);
  }
  return ok != FALSE;
}

bool CCPEImageObj::Draw(HDC dc, int flag, double scale) {
  // Turned pictures need world transforms, which the platform's device
  // contexts lack: the picture is drawn unturned.
  return DrawWithoutTransform(dc, flag, scale);
}
