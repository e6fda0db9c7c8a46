// Pictures from modules and files (LoadImage, LoadIcon, CopyImage) and
// icons (CreateIconIndirect, GetIconInfo, DrawIcon, DrawIconEx, DestroyIcon).
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "gdi/gdi_blit.h"
#include "gdi/image_readers.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/resources.h"
#include "platform/strings.h"
#include "platform/winuser_images.h"
#include "platform/wingdi_print.h"
#include "platform/winuser_metrics.h"

namespace zv::gdi {
namespace {

// Counts live objects, not handles: an icon whose handle is closed still counts while some caller
// holds its shared_ptr.
std::atomic<size_t> g_iconCount{0};

// An icon: straight-alpha colours and a mask (1 = the destination shows).
class IconObject : public zv::handles::HandleObject {
 public:
  IconObject() { ++g_iconCount; }
  ~IconObject() override { --g_iconCount; }
  // Icons are closed through DestroyIcon, which checks the shared mark before it closes the
  // handle.
  bool ClosedByCloseHandle() const override { return false; }
  // Colours are 0xAARRGGBB and the mask holds one entry per pixel, both width x height with the
  // top row first. The top byte matters only when image.alpha is set.
  IconImage image;
  bool mono = false;  // made without colours: black and white only
  bool fIcon = true;
  // Kept as given, but GetIconInfo reports them only when fIcon is false; for an icon it reports
  // the centre.
  DWORD hotX = 0, hotY = 0;
  // Set by LoadImageW for LR_SHARED icons. DestroyIcon then reports success and leaves the handle
  // open, since other callers hold the same one.
  bool shared = false;
};

// The handle table takes over the object; on failure the caller has nothing left to free.
HICON PublishIcon(std::unique_ptr<IconObject> icon) {
  HANDLE h = zv::handles::Register(std::move(icon));
  if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return static_cast<HICON>(h);
}

// The returned pointer keeps the picture alive while a caller uses it, even if another thread
// destroys the handle meanwhile.
std::shared_ptr<IconObject> IconOf(HICON h) { return h ? zv::handles::LookupAs<IconObject>(h) : nullptr; }

// Sets the last error and returns the empty value of T (a null handle, FALSE or false), so that a
// failure is one return statement.
template <class T>
T Fail(DWORD error) {
  SetLastError(error);
  return T{};
}

// The picture's pixels nearest-scaled to w x h.
IconImage Scaled(const IconImage& in, int w, int h) {
  // The scaling below divides by w and h, and callers have passed both through SizeAllowed, so
  // neither is 0.
  if (w == in.width && h == in.height) return in;
  IconImage out;
  out.width = w, out.height = h, out.alpha = in.alpha;
  out.color.resize(static_cast<size_t>(w) * h);
  out.mask.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Truncating division keeps the index inside the source because x < w and y < h: going from
      // 32 to 16 wide, x = 5 reads column 10; going from 16 to 32, it reads column 2. The products
      // are 64-bit so that large sizes do not overflow.
      const size_t from = static_cast<size_t>(int64_t{y} * in.height / h) * in.width + static_cast<size_t>(int64_t{x} * in.width / w);
      out.color[static_cast<size_t>(y) * w + x] = in.color[from];
      out.mask[static_cast<size_t>(y) * w + x] = in.mask[from];
    }
  return out;
}

bool SizeAllowed(int64_t w, int64_t h) {
  // The limit on each side comes first so that the product below cannot overflow: 2^24 x 2^24 x 4
  // is 2^50. Pixels are counted at 4 bytes each, whatever the depth of the picture.
  return w > 0 && h > 0 && w <= (int64_t{1} << 24) && h <= (int64_t{1} << 24) &&
         static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4 <= static_cast<uint64_t>(GlobalBlockLimit());
}

// ---------------------------------------------------------------------------
// Bytes of a resource or a file.

struct Bytes {
  std::vector<BYTE> owned;  // a file's contents
  // Points into owned for a file, or at the module's own resource memory, which is not freed here.
  // A copy of this struct would still point into the first one's vector.
  const BYTE* data = nullptr;
  size_t size = 0;
};

bool ResourceBytes(HINSTANCE hInst, LPCWSTR name, LPCWSTR type, Bytes* out) {
  HRSRC info = FindResourceW(hInst, name, type);
  if (!info) return false;
  HGLOBAL data = LoadResource(hInst, info);
  if (!data) return false;
  out->data = static_cast<const BYTE*>(LockResource(data));
  out->size = SizeofResource(hInst, info);
  return out->data != nullptr;
}

bool FileBytes(LPCWSTR path, Bytes* out) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) != FALSE;
  // A picture file is its pixels and a little more.
  const int64_t limit = static_cast<int64_t>(GlobalBlockLimit()) + (int64_t{1} << 20);
  // The size is checked before the buffer is allocated, so a huge file costs no memory.
  if (ok && (size.QuadPart < 0 || size.QuadPart > limit)) {
    SetLastError(ERROR_INVALID_DATA);
    ok = false;
  }
  if (ok) {
    out->owned.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file passes with size 0 and is left for the format readers to judge. A read that
    // returns fewer bytes than the size counts as a failure.
    ok = out->owned.empty() ||
         (ReadFile(file, out->owned.data(), static_cast<DWORD>(out->owned.size()), &read, nullptr) &&
          read == out->owned.size());
  }
  CloseHandle(file);
  out->data = out->owned.data();
  out->size = out->owned.size();
  return ok;
}

// ---------------------------------------------------------------------------
// Bitmaps.

// The DIB's header and table as a BITMAPINFO.
std::vector<BYTE> InfoOf(const PackedDib& dib, const std::vector<RGBQUAD>& colors) {
  // Room for a full 8-bit table of 256 colours, zero-filled; a longer colour list would run past
  // the end.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  BITMAPINFOHEADER h = dib.header;
  // The table goes right behind a plain BITMAPINFOHEADER, so biSize has to say that size whatever
  // the picture's own header said.
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biClrUsed = static_cast<DWORD>(colors.size());
  std::memcpy(info.data(), &h, sizeof(h));
  // The colour table and the channel masks share the place behind the header, so the masks go in
  // only when there is no table.
  if (!colors.empty()) std::memcpy(info.data() + sizeof(h), colors.data(), colors.size() * sizeof(RGBQUAD));
  else if (h.biCompression == BI_BITFIELDS) std::memcpy(info.data() + sizeof(h), dib.masks, sizeof(dib.masks));
  return info;
}

HBITMAP DibSectionOf(const PackedDib& dib, const std::vector<RGBQUAD>& colors) {
  std::vector<BYTE> info = InfoOf(dib, colors);
  void* bits = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
  // The rows can be copied as one block because the section is made from the same header: same
  // width, depth and row order, so the same stride.
  if (b) std::memcpy(bits, dib.bits, dib.stride * static_cast<size_t>(dib.height));
  return b;
}

// A bitmap of the picture: a DIB section of its format, or a device bitmap
// (32 bits, or monochrome), stretched to cx x cy when they are not 0.
HBITMAP MakeBitmap(const PackedDib& dib, int cx, int cy, UINT flags) {
  std::vector<RGBQUAD> colors = dib.colors;
  // Only entries of the colour table are replaced, so a picture without a table keeps its colours.
  if (flags & LR_LOADMAP3DCOLORS) {
    const auto map = [](RGBQUAD& q, BYTE v, int index) {
      if (q.rgbRed == v && q.rgbGreen == v && q.rgbBlue == v) {
        const COLORREF c = GetSysColor(index);
        // An RGBQUAD lists blue, green, red, while a COLORREF has red in its low byte, so the
        // channels are taken apart and put back in the other order.
        q = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
      }
    };
    for (RGBQUAD& q : colors) {
      // The else-if chain gives each entry at most one mapping. With separate tests, a 128 grey
      // mapped to a system colour that happens to be 192 grey would be mapped again.
      if (q.rgbRed == 128 && q.rgbGreen == 128 && q.rgbBlue == 128) map(q, 128, COLOR_3DSHADOW);
      else if (q.rgbRed == 192 && q.rgbGreen == 192 && q.rgbBlue == 192) map(q, 192, COLOR_3DFACE);
      else if (q.rgbRed == 223 && q.rgbGreen == 223 && q.rgbBlue == 223) map(q, 223, COLOR_3DLIGHT);
    }
  }
  // Each side falls back on its own: cx = 0 with cy = 50 keeps the width and changes only the
  // height.
  const int w = cx ? cx : dib.width, h = cy ? cy : dib.height;
  if (!SizeAllowed(w, h)) return Fail<HBITMAP>(ERROR_INVALID_DATA);
  const bool stretch = w != dib.width || h != dib.height;
  if ((flags & LR_CREATEDIBSECTION) && !stretch) return DibSectionOf(dib, colors);
  if (!stretch) {
    // A device bitmap takes the nearest colours it has.
    HBITMAP target = CreateBitmap(w, h, 1, (flags & LR_MONOCHROME) ? 1 : 32, nullptr);
    if (!target) return nullptr;
    std::vector<BYTE> info = InfoOf(dib, colors);
    HDC dc = CreateCompatibleDC(nullptr);
    // SetDIBits converts from the picture's format to the target's. The target must not be
    // selected into a DC during the call, so dc serves only as a reference.
    SetDIBits(dc, target, 0, static_cast<UINT>(h), dib.bits, reinterpret_cast<BITMAPINFO*>(info.data()),
              DIB_RGB_COLORS);
    DeleteDC(dc);
    return target;
  }
  // Stretching needs a bitmap that can be selected into a DC, so the picture first becomes a
  // temporary section, deleted at the end.
  HBITMAP source = DibSectionOf(dib, colors);
  if (!source) return nullptr;
  HBITMAP target = nullptr;
  if (flags & LR_CREATEDIBSECTION) {
    PackedDib sized = dib;
    sized.header.biWidth = w;
    // The sign of the height carries the row order, so a top-down picture stays top-down at the
    // new size.
    sized.header.biHeight = dib.topDown ? -h : h;
    std::vector<BYTE> info = InfoOf(sized, colors);
    target = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, nullptr, nullptr, 0);
  } else {
    target = CreateBitmap(w, h, 1, (flags & LR_MONOCHROME) ? 1 : 32, nullptr);
  }
  if (target) {
    HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFrom = SelectObject(from, source), oldTo = SelectObject(to, target);
    // This mode picks pixels instead of combining them, so no blended colours arise that the
    // target's colour table may lack.
    SetStretchBltMode(to, COLORONCOLOR);
    // A colour picture onto a monochrome bitmap: white stays white.
    SetBkColor(from, RGB(255, 255, 255));
    StretchBlt(to, 0, 0, w, h, from, 0, 0, dib.width, dib.height, SRCCOPY);
    // Both bitmaps leave their DCs before the DCs go: source is deleted below, and target must be
    // free for the caller to select.
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
  }
  DeleteObject(source);
  return target;
}

// ---------------------------------------------------------------------------
// Icons.

HICON MakeIcon(const IconImage& image, int cx, int cy, bool mono) {
  // cx and cy are final sizes. A 0 fails here, so callers replace it with the system's or the
  // picture's size first.
  if (!SizeAllowed(cx, cy)) return Fail<HICON>(ERROR_INVALID_DATA);
  auto icon = std::make_unique<IconObject>();
  icon->image = Scaled(image, cx, cy);
  icon->mono = mono;
  return PublishIcon(std::move(icon));
}

// The icon entry's image bytes of a group resource or an ".ico" file.
bool IconImageOf(HINSTANCE hInst, const Bytes& directory, bool file, int wantX, int wantY, IconImage* out,
                 int* bitCount) {
  std::vector<IconEntry> entries;
  // file selects between the two directory layouts: an entry's id is a byte offset in a file and
  // an RT_ICON resource id in a module.
  if (!ReadIconDirectory(directory.data, directory.size, file, &entries)) return Fail<bool>(ERROR_INVALID_DATA);
  // PNG images cannot be read; the nearest of the others is taken.
  while (!entries.empty()) {
    // Each pass either returns or removes the entry it picked, so the loop ends. With a 256-pixel
    // PNG and a 32-pixel plain image, a request for 256 picks the PNG, drops it and takes the 32.
    const size_t pick = BestIconEntry(entries, wantX, wantY);
    const IconEntry e = entries[pick];
    Bytes image;
    if (file) {
      // The image is a view into the directory's own bytes, so those must outlive its reading.
      image.data = directory.data + e.id;
      image.size = e.bytes;
    } else if (!ResourceBytes(hInst, MAKEINTRESOURCEW(e.id), RT_ICON, &image)) {
      return false;
    }
    if (image.size >= 4 && std::memcmp(image.data, "\x89PNG", 4) == 0) {
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(pick));
      continue;
    }
    // Only PNG images lead to another try; any other image that cannot be read ends the search
    // with an error.
    if (!ReadIconImage(image.data, image.size, out)) return Fail<bool>(ERROR_INVALID_DATA);
    *bitCount = image.size >= 16 ? static_cast<int>(image.data[14] | (image.data[15] << 8)) : 0;
    return true;
  }
  return Fail<bool>(ERROR_INVALID_DATA);
}

// The system's icons in the classic look, drawn at the icon size.
HICON SystemIcon(LPCWSTR name) {
  if (!IS_INTRESOURCE(name)) return Fail<HICON>(ERROR_RESOURCE_NAME_NOT_FOUND);
  const WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
  // The ids without a case of their own, 32512 and 32517, are drawn as the application window.
  if (id < 32512 || id > 32518) return Fail<HICON>(ERROR_RESOURCE_NAME_NOT_FOUND);
  const int size = GetSystemMetrics(SM_CXICON);
  BITMAPINFO bi{};
  // The negative height puts the top row first, so px runs in the same order as the IconImage
  // filled at the end.
  bi.bmiHeader = {40, size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP canvas = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!canvas) return nullptr;
  constexpr uint32_t kKey = 0x00FF00FF;  // not a colour the pictures use
  auto* px = static_cast<uint32_t*>(bits);
  // Whatever still holds the key after the drawing is background and becomes transparent.
  std::fill(px, px + static_cast<size_t>(size) * size, kKey);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, canvas);
  // Returns the brush that was selected before, which the caller hands to done.
  const auto brush = [&](COLORREF c) { return SelectObject(dc, CreateSolidBrush(c)); };
  // Puts the earlier brush back and deletes the one that brush created; SelectObject returns that
  // one, so it needs no variable.
  const auto done = [&](HGDIOBJ previous) { DeleteObject(SelectObject(dc, previous)); };
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  // u is the stroke unit, a sixteenth of the side but at least 1 pixel: 2 at size 32, 3 at size
  // 48.
  const int s = size, u = std::max(1, size / 16);
  const auto bar = [&](int l, int t, int r, int b, COLORREF c) {
    HBRUSH fill = CreateSolidBrush(c);
    const RECT rc{l, t, r, b};
    FillRect(dc, &rc, fill);
    DeleteObject(fill);
  };
  switch (id) {
    case 32513: {  // error: a red disc with a white cross
      HGDIOBJ b = brush(RGB(220, 0, 0));
      Ellipse(dc, 0, 0, s, s);
      done(b);
      HPEN white = CreatePen(PS_SOLID, 3 * u, RGB(255, 255, 255));
      SelectObject(dc, white);
      const POINT a[2] = {{s * 5 / 16, s * 5 / 16}, {s * 11 / 16, s * 11 / 16}};
      const POINT c[2] = {{s * 11 / 16, s * 5 / 16}, {s * 5 / 16, s * 11 / 16}};
      Polyline(dc, a, 2);
      Polyline(dc, c, 2);
      // The white pen has to be deselected before DeleteObject can free it.
      SelectObject(dc, GetStockObject(BLACK_PEN));
      DeleteObject(white);
      break;
    }
    case 32515: {  // warning: a yellow triangle with a black mark
      HGDIOBJ b = brush(RGB(255, 210, 0));
      const POINT tri[3] = {{s / 2, 0}, {s - 1, s - 1}, {0, s - 1}};
      Polygon(dc, tri, 3);
      done(b);
      bar(s / 2 - u, s * 5 / 16, s / 2 + u, s * 11 / 16, RGB(0, 0, 0));
      bar(s / 2 - u, s * 12 / 16, s / 2 + u, s * 12 / 16 + 2 * u, RGB(0, 0, 0));
      break;
    }
    case 32514:    // question
    case 32516: {  // information: a blue disc with a white mark
      HGDIOBJ b = brush(RGB(0, 90, 200));
      Ellipse(dc, 0, 0, s, s);
      done(b);
      if (id == 32516) {
        bar(s / 2 - u, s * 3 / 16, s / 2 + u, s * 3 / 16 + 2 * u, RGB(255, 255, 255));
        bar(s / 2 - u, s * 6 / 16, s / 2 + u, s * 13 / 16, RGB(255, 255, 255));
      } else {
        // Five bars make the question mark. At size 32 (u = 2) they are the top at x 12 to 20, the
        // right side down to y 16, the turn inwards at y 14 to 18, the stem down to y 20, and the
        // dot at y 22 to 26.
        bar(s * 6 / 16, s * 3 / 16, s * 10 / 16, s * 3 / 16 + 2 * u, RGB(255, 255, 255));
        bar(s * 10 / 16 - 2 * u, s * 3 / 16, s * 10 / 16, s * 8 / 16, RGB(255, 255, 255));
        bar(s / 2 - u, s * 7 / 16, s * 10 / 16, s * 7 / 16 + 2 * u, RGB(255, 255, 255));
        bar(s / 2 - u, s * 7 / 16, s / 2 + u, s * 10 / 16, RGB(255, 255, 255));
        bar(s / 2 - u, s * 11 / 16, s / 2 + u, s * 13 / 16, RGB(255, 255, 255));
      }
      break;
    }
    case 32518: {  // shield: blue and yellow quarters
      HGDIOBJ b = brush(RGB(0, 90, 200));
      RoundRect(dc, s / 8, 0, s - s / 8, s, s / 2, s / 2);
      done(b);
      // The yellow bars cover the upper right and lower left; the blue shape shows as the other
      // two quarters. At size 32 they are x 16 to 24, y 4 to 16 and x 8 to 16, y 16 to 28.
      bar(s / 2, s / 8, s - s / 4, s / 2, RGB(255, 210, 0));
      bar(s / 4, s / 2, s / 2, s - s / 8, RGB(255, 210, 0));
      break;
    }
    default: {  // application: a window with a blue title
      HGDIOBJ b = brush(RGB(255, 255, 255));
      Rectangle(dc, 0, s / 8, s, s - s / 8);
      done(b);
      bar(1, s / 8 + 1, s - 1, s / 8 + 1 + 3 * u, RGB(0, 90, 200));
      break;
    }
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, old);
  DeleteDC(dc);
  IconImage image;
  image.width = image.height = size;
  image.color.resize(static_cast<size_t>(size) * size);
  image.mask.resize(image.color.size());
  for (size_t i = 0; i < image.color.size(); ++i) {
    // A background pixel gets mask 1 and colour 0, the pair that leaves the destination as it was
    // when DrawIconEx combines them.
    image.mask[i] = px[i] == kKey;
    image.color[i] = px[i] == kKey ? 0 : (px[i] & 0xFFFFFF);
  }
  // px points into the section's memory, so the canvas may go only after the pixels have been
  // read.
  DeleteObject(canvas);
  return MakeIcon(image, size, size, false);
}

// Shared pictures by module, name, type and size.
struct SharedKey {
  HINSTANCE module;
  std::u16string name;  // "#id" for an id
  UINT type;
  int cx, cy;
  // Part of the key, so the same picture asked for with other flags is a separate entry with its
  // own handle.
  UINT flags;
  bool operator<(const SharedKey& o) const {
    // Every field has to take part: the map treats two keys as the same when neither is less, and
    // a field left out would hand one caller another's picture.
    return std::tie(module, name, type, cx, cy, flags) < std::tie(o.module, o.name, o.type, o.cx, o.cy, o.flags);
  }
};
// Guards the map in Shared(); LoadImageW holds it from the lookup until the new handle is stored.
std::mutex g_sharedLock;
std::map<SharedKey, HANDLE>& Shared() {
  static auto* shared = new std::map<SharedKey, HANDLE>;  // lives as long as the handle table
  return *shared;
}

// Names match without regard to the case of a to z; other letters are compared as they are. The id
// 32512 becomes "#32512", and "app" becomes "APP".
std::u16string NameKey(LPCWSTR name) {
  if (IS_INTRESOURCE(name)) {
    const std::string digits = std::to_string(reinterpret_cast<ULONG_PTR>(name));
    return u"#" + std::u16string(digits.begin(), digits.end());
  }
  std::u16string s;
  for (const char16_t* p = name; *p; ++p) s += (*p >= u'a' && *p <= u'z') ? static_cast<char16_t>(*p - 32) : *p;
  return s;
}

HANDLE LoadUnshared(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  Bytes bytes;
  const bool file = (fuLoad & LR_LOADFROMFILE) != 0;
  if (type == IMAGE_BITMAP) {
    if (file ? !FileBytes(name, &bytes) : !ResourceBytes(hInst, name, RT_BITMAP, &bytes)) return nullptr;
    PackedDib dib;
    // A bitmap file starts with a file header that a bitmap resource lacks, hence the two readers.
    if (!(file ? ReadBmpFile(bytes.data, bytes.size, &dib) : ReadPackedDib(bytes.data, bytes.size, &dib)))
      return Fail<HANDLE>(ERROR_INVALID_DATA);
    return MakeBitmap(dib, cx, cy, fuLoad);
  }
  // Without a module or a file the name means one of the system's icons. These are drawn at the
  // system size, so cx and cy play no part.
  if (!file && !hInst) return SystemIcon(name);
  if (file ? !FileBytes(name, &bytes) : !ResourceBytes(hInst, name, RT_GROUP_ICON, &bytes)) return nullptr;
  const int system = GetSystemMetrics(SM_CXICON), systemY = GetSystemMetrics(SM_CYICON);
  IconImage image;
  // Taken from bytes 14 and 15 of the chosen image, the header's biBitCount with the low byte
  // first; it stays 0 for an image shorter than 16 bytes.
  int bitCount = 0;
  // The choice of image uses the system size for a side given as 0, even without LR_DEFAULTSIZE;
  // that flag matters only for the final size below.
  if (!IconImageOf(hInst, bytes, file, cx ? cx : system, cy ? cy : systemY, &image, &bitCount)) return nullptr;
  const bool defaults = (fuLoad & LR_DEFAULTSIZE) != 0;
  // Without LR_DEFAULTSIZE, a side given as 0 keeps the size of the image chosen: if a 48-pixel
  // image was the nearest to 32, the icon stays 48.
  const int w = cx ? cx : (defaults ? system : image.width), h = cy ? cy : (defaults ? systemY : image.height);
  return MakeIcon(image, w, h, bitCount == 1);
}

// The bitmap's pixels as a packed DIB view (no copy).
bool DibOfBitmap(BitmapObject& b, PackedDib* out) {
  if (!b.bits) return false;
  out->header = b.header;
  out->colors = b.colors;
  std::memcpy(out->masks, b.masks, sizeof(out->masks));
  // Borrowed from the bitmap, so the caller must hold its BitmapObject for as long as the view is
  // used.
  out->bits = b.bits.get();
  out->stride = b.stride;
  out->width = b.header.biWidth;
  // The height is kept positive, with the row order told apart by topDown.
  out->height = std::abs(b.header.biHeight);
  out->topDown = b.header.biHeight < 0;
  return true;
}

// A bitmap's pixels as 32-bit values (rows top to bottom) and as mask bits.
bool Pixels32(HBITMAP bitmap, int* w, int* h, std::vector<uint32_t>* out) {
  auto b = Get<BitmapObject>(bitmap);
  if (!b || !b->bits) return false;
  *w = b->header.biWidth;
  *h = std::abs(b->header.biHeight);
  // Checked before the buffer is sized, since it takes 4 bytes a pixel even for a monochrome
  // bitmap.
  if (!SizeAllowed(*w, *h)) return false;
  out->assign(static_cast<size_t>(*w) * *h, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO bi{};
  // The negative height asks for the top row first, whatever order the bitmap itself uses, and
  // GetDIBits converts any depth to 32 bits.
  bi.bmiHeader = {40, *w, -*h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  const int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(*h), out->data(), &bi, DIB_RGB_COLORS);
  DeleteDC(dc);
  return lines == *h;
}

}  // namespace

size_t IconCount() { return g_iconCount.load(); }

}  // namespace zv::gdi

using zv::gdi::IconImage;
using zv::gdi::IconObject;

HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  if (!name || (type != IMAGE_BITMAP && type != IMAGE_ICON) || cx < 0 || cy < 0)
    return zv::gdi::Fail<HANDLE>(ERROR_INVALID_PARAMETER);
  // A file name is read as text, and a small integer id is no pointer to any.
  if ((fuLoad & LR_LOADFROMFILE) && IS_INTRESOURCE(name)) return zv::gdi::Fail<HANDLE>(ERROR_INVALID_PARAMETER);
  if (!(fuLoad & LR_SHARED)) return zv::gdi::LoadUnshared(hInst, name, type, cx, cy, fuLoad);
  const zv::gdi::SharedKey key{hInst, zv::gdi::NameKey(name), type, cx, cy, fuLoad};
  // Held while loading too, so that two threads asking for the same picture get one handle instead
  // of two.
  std::lock_guard<std::mutex> hold(zv::gdi::g_sharedLock);
  auto& shared = zv::gdi::Shared();
  auto it = shared.find(key);
  // A shared bitmap a caller deleted is loaded again.
  if (it != shared.end() && zv::handles::Lookup(it->second)) return it->second;
  HANDLE h = zv::gdi::LoadUnshared(hInst, name, type, cx, cy, fuLoad);
  // A failed load leaves no entry, so the next call tries again.
  if (!h) return nullptr;
  // Only icons carry the mark. A shared bitmap can still be deleted by its holder, which is why
  // the lookup above checks that the stored handle is alive.
  if (type == IMAGE_ICON)
    if (auto icon = zv::gdi::IconOf(static_cast<HICON>(h))) icon->shared = true;
  // Assignment rather than insert, so that a dead handle under this key is replaced.
  shared[key] = h;
  return h;
}

HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  // An id is a number in pointer form and must pass through unconverted. A null name goes along
  // and gets its error in LoadImageW.
  if (!name || IS_INTRESOURCE(name))
    return LoadImageW(hInst, reinterpret_cast<LPCWSTR>(name), type, cx, cy, fuLoad);
  // With a length of -1 the count includes the closing zero: "abc" gives 4.
  const int n = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
  if (n <= 0) return zv::gdi::Fail<HANDLE>(ERROR_INVALID_PARAMETER);
  std::u16string wide(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), n);
  return LoadImageW(hInst, wide.c_str(), type, cx, cy, fuLoad);
}

HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
  // Shared, so repeated calls return the same handle and DestroyIcon leaves it alone. The zero
  // sizes with LR_DEFAULTSIZE give the system icon size.
  return static_cast<HICON>(LoadImageW(hInstance, lpIconName, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
  return static_cast<HICON>(LoadImageA(hInstance, lpIconName, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HANDLE CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags) {
  if (cx < 0 || cy < 0) return zv::gdi::Fail<HANDLE>(ERROR_INVALID_PARAMETER);
  HANDLE copy = nullptr;
  if (type == IMAGE_BITMAP) {
    auto bitmap = zv::gdi::Get<zv::gdi::BitmapObject>(h);
    zv::gdi::PackedDib dib;
    if (!bitmap || !zv::gdi::DibOfBitmap(*bitmap, &dib)) return zv::gdi::Fail<HANDLE>(ERROR_INVALID_HANDLE);
    // Only the flags that shape the new bitmap go on to MakeBitmap, so the other load flags have
    // no effect on a copy.
    UINT make = flags & (LR_CREATEDIBSECTION | LR_MONOCHROME);
    // A device bitmap stays one of its own format.
    if (!bitmap->dibSection && !(flags & LR_CREATEDIBSECTION) && (cx == 0 || cx == dib.width) &&
        (cy == 0 || cy == dib.height) && !(flags & LR_MONOCHROME)) {
      const WORD bpp = dib.header.biBitCount;
      // A depth outside this list, such as 4 or 8 bits, leaves copy null, and MakeBitmap below
      // makes a 32-bit bitmap instead.
      HBITMAP out = (bpp == 1 || bpp == 16 || bpp == 24 || bpp == 32)
                        ? CreateBitmap(dib.width, dib.height, 1, bpp, nullptr)
                        : nullptr;
      auto target = zv::gdi::Get<zv::gdi::BitmapObject>(out);
      // The bytes are copied without conversion, which is right only between bitmaps of the same
      // layout; the size comparison guards the copy's bounds.
      if (target && target->size == bitmap->size) std::memcpy(target->bits.get(), bitmap->bits.get(), bitmap->size);
      copy = out;
    }
    if (!copy) copy = zv::gdi::MakeBitmap(dib, cx, cy, make);
  } else if (type == IMAGE_ICON) {
    auto icon = zv::gdi::IconOf(static_cast<HICON>(h));
    if (!icon) return zv::gdi::Fail<HANDLE>(ERROR_INVALID_CURSOR_HANDLE);
    const int w = cx ? cx : ((flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : icon->image.width);
    const int hh = cy ? cy : ((flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : icon->image.height);
    copy = zv::gdi::MakeIcon(icon->image, w, hh, icon->mono);
  } else {
    return zv::gdi::Fail<HANDLE>(ERROR_INVALID_PARAMETER);
  }
  // The original goes only once the copy exists, so a failed call leaves the caller's handle
  // usable. A shared icon survives this too, since DestroyIcon skips it.
  if (copy && (flags & LR_COPYDELETEORG)) {
    if (type == IMAGE_BITMAP) DeleteObject(h);
    else DestroyIcon(static_cast<HICON>(h));
  }
  return copy;
}

HICON CreateIconIndirect(const ICONINFO* piconinfo) {
  if (!piconinfo || !piconinfo->hbmMask) return zv::gdi::Fail<HICON>(ERROR_INVALID_PARAMETER);
  int mw = 0, mh = 0;
  std::vector<uint32_t> mask;
  if (!zv::gdi::Pixels32(piconinfo->hbmMask, &mw, &mh, &mask)) return zv::gdi::Fail<HICON>(ERROR_INVALID_PARAMETER);
  IconImage image;
  const bool mono = piconinfo->hbmColor == nullptr;
  const auto white = [](uint32_t v) { return (v & 0xFFFFFF) == 0xFFFFFF; };
  if (mono) {
    // Without a colour bitmap the mask bitmap holds two pictures, the mask above the black and
    // white image, so its height must be even: 32 x 64 makes a 32 x 32 icon.
    if (mh < 2 || mh % 2) return zv::gdi::Fail<HICON>(ERROR_INVALID_PARAMETER);
    image.width = mw, image.height = mh / 2;
    for (int i = 0; i < mw * (mh / 2); ++i) {
      image.mask.push_back(white(mask[static_cast<size_t>(i)]) ? 1 : 0);
      // The matching image pixel lies half the bitmap further on: for 32 x 64, mask pixel 5 pairs
      // with pixel 5 + 1024 = 1029.
      image.color.push_back(white(mask[static_cast<size_t>(i + mw * (mh / 2))]) ? 0xFFFFFF : 0);
    }
  } else {
    int cw = 0, ch = 0;
    if (!zv::gdi::Pixels32(piconinfo->hbmColor, &cw, &ch, &image.color))
      return zv::gdi::Fail<HICON>(ERROR_INVALID_PARAMETER);
    // The colour bitmap decides the icon's size; where the mask is smaller, the pixels beyond it
    // count as opaque.
    image.width = cw, image.height = ch;
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x)
        image.mask.push_back(x < mw && y < mh ? (white(mask[static_cast<size_t>(y) * mw + x]) ? 1 : 0) : 0);
    // One nonzero top byte makes the whole icon use alpha. If they are all 0, the picture has no
    // alpha and is drawn through its mask.
    for (uint32_t v : image.color)
      if (v >> 24) image.alpha = true;
  }
  auto icon = std::make_unique<IconObject>();
  icon->image = std::move(image);
  icon->mono = mono;
  icon->fIcon = piconinfo->fIcon;
  icon->hotX = piconinfo->xHotspot;
  icon->hotY = piconinfo->yHotspot;
  return zv::gdi::PublishIcon(std::move(icon));
}

BOOL GetIconInfo(HICON hIcon, ICONINFO* piconinfo) {
  auto icon = zv::gdi::IconOf(hIcon);
  if (!icon) return zv::gdi::Fail<BOOL>(ERROR_INVALID_CURSOR_HANDLE);
  if (!piconinfo) return zv::gdi::Fail<BOOL>(ERROR_INVALID_PARAMETER);
  const IconImage& im = icon->image;
  const int w = im.width, h = im.height;
  // A mono icon is handed back in the double-height form that CreateIconIndirect accepts.
  const int rows = icon->mono ? 2 * h : h;
  // CreateBitmap expects rows padded to 16 bits: a width of 16 takes 2 bytes, 17 takes 4.
  const size_t rowBytes = static_cast<size_t>((w + 15) / 16 * 2);
  std::vector<BYTE> maskBits(rowBytes * rows);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < w; ++x) {
      // The remainder maps the lower half of a mono mask onto the same icon pixels as the upper
      // half, which then supplies the image instead of the mask.
      const size_t i = static_cast<size_t>(y % h) * w + x;
      const bool set = y < h ? im.mask[i] != 0 : (im.color[i] & 0xFFFFFF) == 0xFFFFFF;
      // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
      if (set) maskBits[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  HBITMAP mask = CreateBitmap(w, rows, 1, 1, maskBits.data());
  HBITMAP color = icon->mono ? nullptr : CreateBitmap(w, h, 1, 32, im.color.data());
  // The caller gets both bitmaps or neither, and piconinfo is written only after this check.
  if (!mask || (!icon->mono && !color)) {
    if (mask) DeleteObject(mask);
    if (color) DeleteObject(color);
    return FALSE;
  }
  piconinfo->fIcon = icon->fIcon;
  piconinfo->xHotspot = icon->fIcon ? static_cast<DWORD>(w / 2) : icon->hotX;
  piconinfo->yHotspot = icon->fIcon ? static_cast<DWORD>(h / 2) : icon->hotY;
  // Both bitmaps are new copies that belong to the caller, who must delete them; the icon does not
  // refer to them.
  piconinfo->hbmMask = mask;
  piconinfo->hbmColor = color;
  return TRUE;
}

BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT, HBRUSH, UINT diFlags) {
  auto icon = zv::gdi::IconOf(hIcon);
  if (!icon) return zv::gdi::Fail<BOOL>(ERROR_INVALID_CURSOR_HANDLE);
  auto dc = zv::gdi::PixelDc(hdc);
  if (!dc) return FALSE;
  if (cxWidth < 0 || cyWidth < 0) return zv::gdi::Fail<BOOL>(ERROR_INVALID_PARAMETER);
  const IconImage& im = icon->image;
  const bool defaults = (diFlags & DI_DEFAULTSIZE) != 0;
  const int w = cxWidth ? cxWidth : (defaults ? GetSystemMetrics(SM_CXICON) : im.width);
  const int h = cyWidth ? cyWidth : (defaults ? GetSystemMetrics(SM_CYICON) : im.height);
  const bool useMask = (diFlags & DI_MASK) != 0, useImage = (diFlags & DI_IMAGE) != 0;
  if (!useMask && !useImage) return zv::gdi::Fail<BOOL>(ERROR_INVALID_PARAMETER);
  const zv::gdi::DibView view = zv::gdi::DibView::OfDc(*dc);
  // The far edges are added in 64 bits and capped, so an icon placed near the largest coordinate
  // does not wrap round to a reversed box.
  const RECTL box{xLeft, yTop, static_cast<LONG>(std::min<int64_t>(int64_t{xLeft} + w, INT32_MAX)),
                  static_cast<LONG>(std::min<int64_t>(int64_t{yTop} + h, INT32_MAX))};
  for (const RECTL& r : zv::gdi::DrawableRects(*dc, box))
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) {
        // The source pixel is counted from the corner of the whole box, not of the clipped
        // rectangle, so clipping cuts the picture without shifting it.
        const size_t i = static_cast<size_t>(int64_t{y - yTop} * im.height / h) * im.width +
                         static_cast<size_t>(int64_t{x - xLeft} * im.width / w);
        const uint32_t c = im.color[i];
        const COLORREF d = view.ColorOf(view.Get(x, y));
        // A COLORREF has red in its low byte; this rebuilds the destination as 0xRRGGBB to match
        // the icon's colours.
        const uint32_t dRgb = (uint32_t{GetRValue(d)} << 16) | (uint32_t{GetGValue(d)} << 8) | GetBValue(d);
        uint32_t out;
        // Alpha replaces the mask, and only when both parts are asked for; DI_IMAGE alone writes
        // the plain colours.
        if (useMask && useImage && im.alpha) {
          const uint32_t a = c >> 24;
          out = 0;
          for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t s = (c >> shift) & 0xFF, t = (dRgb >> shift) & 0xFF;
            // Adding 127 rounds to the nearest value: colour 200 at alpha 128 over 100 is (25600 +
            // 12700 + 127) / 255 = 150.
            out |= ((s * a + t * (255 - a) + 127) / 255) << shift;
          }
        } else if (useMask && useImage) {
          // Mask 0 writes the icon's colour. Mask 1 combines it with the destination by XOR, so
          // black leaves the pixel as it was and white inverts it.
          out = ((im.mask[i] ? dRgb : 0) ^ c) & 0xFFFFFF;
        } else if (useMask) {
          out = im.mask[i] ? 0xFFFFFF : 0;
        } else {
          out = c & 0xFFFFFF;
        }
        view.Put(x, y, view.ValueOf(RGB((out >> 16) & 0xFF, (out >> 8) & 0xFF, out & 0xFF)));
      }
  return TRUE;
}

BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
  return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL | DI_COMPAT | DI_DEFAULTSIZE);
}

BOOL DestroyIcon(HICON hIcon) {
  auto icon = zv::gdi::IconOf(hIcon);
  if (!icon) return zv::gdi::Fail<BOOL>(ERROR_INVALID_CURSOR_HANDLE);
  // Reports success although nothing is closed, so callers need not know whether their icon was
  // shared.
  if (icon->shared) return TRUE;
  return zv::handles::Close(hIcon) ? TRUE : FALSE;
}
