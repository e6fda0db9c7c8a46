// Image objects: the bytes of an image file (BMP, JPEG or GIF) and the
// device bitmap made from them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "imageedit/objects.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser_metrics.h"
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
  if (sized && CanRotate() && Props.Frame.Angle % 360 != 0) {
    HBITMAP turned = nullptr;
    Turn(screen, sized, &turned, &bitmap2_);
    DeleteObject(sized);
    sized = turned;
  }
  if (sized) {
    // Black and white for the target (the screen when there is none).
    bitmap_ = DitherToMono(target ? target : screen, sized, PreparedScale);
    DeleteObject(sized);
  }
  ReleaseDC(nullptr, screen);
  return bitmap_ != nullptr;
}

namespace {

// The picture in 2 x 2, then 4 x 4 ... up to 32 x 32 tiles over the box
// (device pixels), each through the mask by a parallelogram transfer: for
// devices that refuse the transfer whole. False when no pass copied every
// tile.
bool TiledMaskedTransfer(HDC dc, double left, double top, double right, double bottom, HDC source, int bw, int bh,
                         HBITMAP mask) {
  const int l = static_cast<int>(left), t = static_cast<int>(top), r = static_cast<int>(right),
            b = static_cast<int>(bottom);
  const int vw = static_cast<int>((right - left) - static_cast<int>(std::max(0.0, -left)));
  const int vh = static_cast<int>((bottom - top) - static_cast<int>(std::max(0.0, -top)));
  if (t >= b || l >= r) return false;
  // As the whole transfer maps the picture: onto the integer box.
  const double rx = static_cast<double>(r - l) / bw, ry = static_cast<double>(b - t) / bh;
  for (int n = 2; n <= 32; n *= 2) {
    const int tw = vw / n, th = vh / n;
    if (th <= 0 || tw <= 0) return false;
    bool all = true;
    for (int y = t; all && y < b; y += th) {
      for (int x = l; all && x < r; x += tw) {
        const int w1 = std::min(tw, r - x), h1 = std::min(th, b - y);
        // The source pixels the tile covers, from its own offset (summed
        // steps would drift, and truncated widths leave the last source
        // pixels of every tile out).
        const int sx = static_cast<int>((x - l) / rx), sy = static_cast<int>((y - t) / ry);
        const int ex = std::min(bw, static_cast<int>(std::lround((x + w1 - l) / rx)));
        const int ey = std::min(bh, static_cast<int>(std::lround((y + h1 - t) / ry)));
        if (ex <= sx || ey <= sy) continue;
        // The tile's destination is the one those pixels have in the whole
        // transfer.
        const POINT corners[3] = {{l + static_cast<LONG>(std::lround(sx * rx)), t + static_cast<LONG>(std::lround(sy * ry))},
                                  {l + static_cast<LONG>(std::lround(ex * rx)), t + static_cast<LONG>(std::lround(sy * ry))},
                                  {l + static_cast<LONG>(std::lround(sx * rx)), t + static_cast<LONG>(std::lround(ey * ry))}};
        all = PlgBlt(dc, corners, source, sx, sy, ex - sx, ey - sy, mask, sx, sy) != FALSE;
      }
    }
    if (all) return true;
  }
  return false;
}

// The unturned picture's stretch in tiles (n = 2 to 32 per side) onto the
// destination (x, y, vw, vh), the source from (ox / rx, oy / ry).
bool TiledStretch(HDC dc, int x0, int y0, int vw, int vh, HDC source, int ox, int oy, double rx, double ry) {
  for (int n = 2; n <= 32; n *= 2) {
    const int tw = vw / n, th = vh / n;
    if (tw <= 0 || th <= 0) return false;
    const int sw = static_cast<int>(tw / rx), sh = static_cast<int>(th / ry);
    bool all = true;
    int b = 0;
    for (int y = y0; all && y < y0 + vh; y += th, b += sh) {
      int a = 0;
      for (int x = x0; all && x < x0 + vw; x += tw, a += sw) {
        const int w1 = std::min(tw, x0 + vw - x), h1 = std::min(th, y0 + vh - y);
        const int sw1 = w1 < tw ? static_cast<int>(w1 / rx) : sw, sh1 = h1 < th ? static_cast<int>(h1 / ry) : sh;
        all = StretchBlt(dc, x, y, w1, h1, source, static_cast<int>(ox / rx) + a, static_cast<int>(oy / ry) + b,
                         std::max(1, sw1), std::max(1, sh1), SRCCOPY) != FALSE;
      }
    }
    if (all) return true;
  }
  return false;
}

}  // namespace

bool CCPEImageObj::Turn(HDC screen, HBITMAP unturned, HBITMAP* turned, HBITMAP* mask) {
  BITMAP info{};
  if (GetObjectW(unturned, sizeof(info), &info) != static_cast<int>(sizeof(info))) return false;
  HDC from = CreateCompatibleDC(screen);
  HDC to = CreateCompatibleDC(screen);
  HGDIOBJ oldFrom = SelectObject(from, unturned);
  double scale = PreparedScale;
  bool turnedOk = false;
  for (int attempt = 0; attempt < 10 && !turnedOk; ++attempt) {
    if (attempt > 0) scale /= 2;
    if (*turned) DeleteObject(*turned);
    if (*mask) DeleteObject(*mask);
    *turned = *mask = nullptr;
    CPEFrame g = Props.Frame;
    g.Normalize();
    g.SetAngle(Props.Frame.Angle);
    g.Scale(scale);
    g.Offset(-g.BoundsLeft, -g.BoundsTop);
    g.Recenter();
    const int w = static_cast<int>(g.BoundsRight - g.BoundsLeft), h = static_cast<int>(g.BoundsBottom - g.BoundsTop);
    *turned = w > 0 && h > 0 ? CreateCompatibleBitmap(screen, w, h) : nullptr;
    if (!*turned) continue;
    // The unturned picture stretched onto the frame's rectangle through the
    // transform that turns it about its pivot (the bounding box's centre).
    const int x = static_cast<int>(g.Left), y = static_cast<int>(g.Top);
    const int width = static_cast<int>(g.Right - g.Left), height = static_cast<int>(g.Bottom - g.Top);
    const auto stretch = [&](DWORD rop) {
      const bool transformed = BeginRotation(to, g, 1.0);
      const bool done = StretchBlt(to, x, y, width, height, from, 0, 0, info.bmWidth, info.bmHeight, rop) != FALSE;
      if (transformed) EndRotation(to);
      return done;
    };
    HGDIOBJ oldTo = SelectObject(to, *turned);
    const RECT bounds = g.GetBoundsRect();
    FillRect(to, &bounds, GetSysColorBrush(COLOR_WINDOW));
    const bool picture = stretch(SRCCOPY);
    SelectObject(to, oldTo);
    // The mask: black, and white exactly where the same transfer put the
    // picture.
    *mask = CreateBitmap(w, h, 1, 1, nullptr);
    bool covered = false;
    if (*mask) {
      oldTo = SelectObject(to, *mask);
      PatBlt(to, 0, 0, w, h, BLACKNESS);
      covered = picture && stretch(WHITENESS);
      SelectObject(to, oldTo);
    }
    turnedOk = picture && covered;
    if (turnedOk) PreparedScale = scale;
  }
  SelectObject(from, oldFrom);
  DeleteDC(from);
  DeleteDC(to);
  return turnedOk;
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
    const bool whole = !zv::testpoint::Fails(kWholeTransferPoint);
    const double rx = static_cast<double>(w) / info.bmWidth, ry = static_cast<double>(h) / info.bmHeight;
    if (w == info.bmWidth && h == info.bmHeight) {
      ok = whole && BitBlt(dc, x, y, vw, vh, source, ox, oy, SRCCOPY);
    } else {
      ok = whole && StretchBlt(dc, x, y, vw, vh, source, static_cast<int>(ox / rx), static_cast<int>(oy / ry),
                               static_cast<int>(vw / rx), static_cast<int>(vh / ry), SRCCOPY);
    }
    if (!ok) ok = TiledStretch(dc, x, y, vw, vh, source, ox, oy, rx, ry);
  }
  SelectObject(source, old);
  DeleteDC(source);
  if (Props.BorderOn) {
    Props.FillOn = 0;
    DrawBorder(dc, scale, BoxBorderShape());
  }
  return ok != FALSE;
}

bool CCPEImageObj::Draw(HDC dc, int flag, double scale) {
  // An unturned picture (no mask) is copied as a rectangle.
  if (!bitmap_) Prepare(dc, scale);
  if (!dc || !bitmap_ || !bitmap2_ || !CanRotate()) return DrawWithoutTransform(dc, flag, scale);
  CPEFrame f = Props.Frame;
  f.Normalize();
  f.Scale(scale);
  f.Update();
  BITMAP info{};
  if (GetObjectW(bitmap_, sizeof(info), &info) != sizeof(info) || info.bmWidth <= 0 || info.bmHeight <= 0) return false;
  HDC source = CreateCompatibleDC(dc);
  if (!source) return false;
  HGDIOBJ old = SelectObject(source, bitmap_);
  SetBkColor(dc, RGB(255, 255, 255));
  SetTextColor(dc, RGB(0, 0, 0));
  // The turned picture's bounding box receives the bitmap through the mask:
  // the page around the picture stays as it was.
  const POINT corners[3] = {{static_cast<LONG>(f.BoundsLeft), static_cast<LONG>(f.BoundsTop)},
                            {static_cast<LONG>(f.BoundsRight), static_cast<LONG>(f.BoundsTop)},
                            {static_cast<LONG>(f.BoundsLeft), static_cast<LONG>(f.BoundsBottom)}};
  bool ok = !zv::testpoint::Fails(kWholeTransferPoint) &&
            PlgBlt(dc, corners, source, 0, 0, info.bmWidth, info.bmHeight, bitmap2_, 0, 0) != FALSE;
  if (!ok) {
    ok = TiledMaskedTransfer(dc, f.BoundsLeft, f.BoundsTop, f.BoundsRight, f.BoundsBottom, source, info.bmWidth,
                             info.bmHeight, bitmap2_);
  }
  SelectObject(source, old);
  DeleteDC(source);
  if (Props.BorderOn) {
    // The border turns with the picture; fill off, so that it never paints
    // over it.
    const bool turned = BeginRotation(dc, f, 1.0);
    Props.FillOn = 0;
    DrawBorder(dc, scale, BoxBorderShape());
    if (turned) EndRotation(dc);
  }
  return ok;
}
