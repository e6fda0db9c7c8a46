// Image lists: each image is kept as 32-bit pixels with a mask of
// see-through pixels; drawing composes the pixels the style asks for and
// blits them with the mask (SRCAND) and the image (SRCPAINT), so any DC
// with a bitmap takes them. The drag image is one per process, shown in a
// popup of ours above the locked window.
#include "platform/commctrl_imagelist.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "platform/errors.h"
#include "platform/strings.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_images.h"
#include "platform/winuser_metrics.h"
#include "ui/controls/controls.h"
#include "ui/wm/wm_internal.h"

// What an HIMAGELIST points to. The pixels and masks vectors run in parallel, so an image must be
// added, replaced or removed in both. A list without ILC_MASK still has a mask for each image,
// filled with zeros.
struct ZvImageList {
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
  COLORREF bk = CLR_NONE;
  // Pixels as 0x00RRGGBB, cx * cy per image; mask 1 = see-through.
  std::vector<std::vector<uint32_t>> pixels;
  std::vector<std::vector<uint8_t>> masks;
  // Indexed by overlay number; slot 0 is not used, since 0 in a draw style means no overlay, and
  // -1 marks an empty slot. Removing images does not adjust the slots, so their users check the
  // index against the image count.
  int overlays[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

namespace {

// The lists alive: a destroyed or made-up handle is refused, not read.
std::mutex& LiveMutex() {
  // Built on first use, so a list can be made during static initialisation whatever the order of
  // the source files.
  static std::mutex m;
  return m;
}
std::set<const ZvImageList*>& Live() {
  static std::set<const ZvImageList*> live;
  return live;
}
// A new list must pass through here before it is handed out, or Valid refuses it.
HIMAGELIST Track(HIMAGELIST h) {
  std::lock_guard<std::mutex> lock(LiveMutex());
  Live().insert(h);
  return h;
}
bool Valid(HIMAGELIST h) {
  if (!h) return false;
  std::lock_guard<std::mutex> lock(LiveMutex());
  return Live().count(h) != 0;
}
bool Masked(HIMAGELIST h) { return (h->flags & ILC_MASK) != 0; }

// Swaps red and blue: RGB(0x12, 0x34, 0x56) is stored as 0x00563412 and comes out as 0x00123456.
// The top byte is dropped.
uint32_t FromColorRef(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

using zv::controls::Info32;

// The bitmap's pixels top-down as 0x00RRGGBB; false for no bitmap.
bool ReadBitmap(HBITMAP hbm, std::vector<uint32_t>* px, int* w, int* h) {
  BITMAP bm{};
  if (!hbm || !GetObjectW(hbm, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
  // At most 2^26 pixels, such as 8192 by 8192, which take 256 MB here. The product is formed in 64
  // bits because it could overflow an int.
  if (static_cast<int64_t>(bm.bmWidth) * bm.bmHeight > (int64_t{1} << 26)) return false;
  BITMAPINFO bi = Info32(bm.bmWidth, bm.bmHeight);
  px->assign(static_cast<size_t>(bm.bmWidth) * bm.bmHeight, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  // GetDIBits converts from whatever depth the bitmap has. A missing DC gives 0 lines, and
  // anything short of the full height counts as failure.
  const int lines = dc ? GetDIBits(dc, hbm, 0, static_cast<UINT>(bm.bmHeight), px->data(), &bi, DIB_RGB_COLORS) : 0;
  if (dc) DeleteDC(dc);
  if (lines != bm.bmHeight) return false;
  // Clears the unused top byte, so that a pixel can be compared directly with a colour key.
  for (uint32_t& p : *px) p &= 0x00FFFFFF;
  *w = bm.bmWidth;
  *h = bm.bmHeight;
  return true;
}

// The caller owns the bitmap and must delete it; null when it could not be made.
HBITMAP MakeBitmap(const std::vector<uint32_t>& px, int w, int h) {
  BITMAPINFO bi = Info32(w, h);
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bm && bits) std::memcpy(bits, px.data(), px.size() * 4);
  return bm;
}

// A monochrome bitmap whose 1 bits are the mask's see-through pixels.
HBITMAP MakeMask(const std::vector<uint8_t>& mask, int w, int h) {
  // CreateBitmap wants rows padded to 16 bits: a width of 16 gives 2 bytes, a width of 17 gives 4.
  const size_t stride = static_cast<size_t>((w + 15) / 16) * 2;
  std::vector<uint8_t> bits(stride * static_cast<size_t>(h), 0);
  // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x20 in byte 1 of the row.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (mask[static_cast<size_t>(y) * w + x]) bits[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return CreateBitmap(w, h, 1, 1, bits.data());
}

// Cuts w-wide strips of the pixels (and mask pixels, white = see-through)
// into images.
int AddStrips(HIMAGELIST h, const std::vector<uint32_t>& px, int w, int hgt, const std::vector<uint32_t>* mask,
              bool byColour, uint32_t key) {
  // Returns the index of the first image added, or -1 when the bitmap is narrower than one image.
  // Columns left over are ignored: 70 pixels at a width of 16 make 4 images. Rows the bitmap lacks
  // stay black and opaque.
  if (w < h->cx || hgt < 1) return -1;
  const int first = static_cast<int>(h->pixels.size());
  const int n = w / h->cx;
  for (int k = 0; k < n; ++k) {
    std::vector<uint32_t> img(static_cast<size_t>(h->cx) * h->cy, 0);
    std::vector<uint8_t> m(img.size(), 0);
    for (int y = 0; y < h->cy && y < hgt; ++y)
      for (int x = 0; x < h->cx; ++x) {
        // With a bitmap 64 wide and images 16 wide, strip 2, row 1, column 3 reads pixel 64 + 32 +
        // 3 = 99 and writes pixel 19.
        const size_t src = static_cast<size_t>(y) * w + static_cast<size_t>(k) * h->cx + x;
        const size_t dst = static_cast<size_t>(y) * h->cx + x;
        img[dst] = px[src];
        // A list without ILC_MASK ignores both the colour key and the mask bitmap.
        if (!Masked(h)) continue;
        if (byColour) {
          // The matching pixel is also made black, which shows when ILD_IMAGE draws the image
          // without its mask.
          if (px[src] == key) {
            m[dst] = 1;
            img[dst] = 0;
          }
        } else if (mask) {
          m[dst] = ((*mask)[src] & 0xFFFFFF) == 0xFFFFFF;
        }
      }
    h->pixels.push_back(std::move(img));
    h->masks.push_back(std::move(m));
  }
  return first;
}

struct Composed {
  std::vector<uint32_t> px;
  std::vector<uint8_t> mask;  // 1 = leave the destination
};

// Works on one colour channel at a time. From 0 towards 255, one part gives 63 and two give 127.
// The weights add up to 4, so a channel stays within 255 and cannot spill into the next.
uint32_t Blend(uint32_t a, uint32_t b, int partsOfB) {  // partsOfB quarters of b
  uint32_t out = 0;
  for (int s = 0; s < 24; s += 8) {
    const int ca = static_cast<int>((a >> s) & 0xFF), cb = static_cast<int>((b >> s) & 0xFF);
    out |= static_cast<uint32_t>((ca * (4 - partsOfB) + cb * partsOfB) / 4) << s;
  }
  return out;
}

void ComposeOver(Composed& c, HIMAGELIST h, int i, int w, int hgt, bool transparent) {
  for (int y = 0; y < hgt; ++y)
    for (int x = 0; x < w; ++x) {
      // The two indices differ because a drawing may be cropped: the list's rows are h->cx apart,
      // the composed rows w apart, and w must not exceed h->cx.
      const size_t s = static_cast<size_t>(y) * h->cx + x, d = static_cast<size_t>(y) * w + x;
      if (transparent && Masked(h) && h->masks[i][s]) continue;
      c.px[d] = h->pixels[i][s];
      // A copied pixel becomes visible even where the layer below was see-through, so an overlay
      // can reach beyond the image's own shape.
      c.mask[d] = 0;
    }
}

bool DrawImage(HIMAGELIST h, int i, HDC dst, int x, int y, int dx, int dy, COLORREF rgbBk, COLORREF rgbFg,
               UINT style) {
  if (!Valid(h) || !dst || i < 0 || i >= static_cast<int>(h->pixels.size())) return false;
  // Zero or a negative extent means full size, and a larger one is cut back to it. A smaller one
  // crops from the top left; nothing is stretched.
  const int w = dx > 0 ? std::min(dx, h->cx) : h->cx;
  const int hgt = dy > 0 ? std::min(dy, h->cy) : h->cy;
  const size_t n = static_cast<size_t>(w) * hgt;
  // Starts fully see-through; the steps below make visible what they write.
  Composed c{std::vector<uint32_t>(n, 0), std::vector<uint8_t>(n, 1)};
  // CLR_DEFAULT takes the list's own background colour. If that is CLR_NONE, as in a new list, the
  // image is drawn transparently even without ILD_TRANSPARENT.
  const COLORREF bk = rgbBk == CLR_DEFAULT ? h->bk : rgbBk;
  const bool transparent = (style & ILD_TRANSPARENT) || bk == CLR_NONE;
  if (style & ILD_MASK) {
    // The mask itself: black where the image shows, white where it does not.
    for (int yy = 0; yy < hgt; ++yy)
      for (int xx = 0; xx < w; ++xx) {
        const size_t s = static_cast<size_t>(yy) * h->cx + xx, d = static_cast<size_t>(yy) * w + xx;
        c.px[d] = Masked(h) && h->masks[i][s] ? 0xFFFFFF : 0;
        c.mask[d] = 0;
      }
  } else {
    // ILD_IMAGE shows the stored pixels and disregards the mask, so the result is opaque whatever
    // the background.
    const bool imageOnly = (style & ILD_IMAGE) != 0;
    if (!transparent || imageOnly)
      for (size_t k = 0; k < n; ++k) {
        c.px[k] = imageOnly ? 0 : FromColorRef(bk);
        c.mask[k] = 0;
      }
    ComposeOver(c, h, i, w, hgt, !imageOnly);
    if (style & (ILD_BLEND50 | ILD_BLEND25)) {
      const uint32_t fg = FromColorRef(rgbFg == CLR_DEFAULT || rgbFg == CLR_NONE ? GetSysColor(COLOR_HIGHLIGHT) : rgbFg);
      // ILD_BLEND50 wins when both bits are set. The blend comes before the overlay, so the
      // overlay keeps its own colours, while a filled background is blended along with the image.
      const int parts = (style & ILD_BLEND50) ? 2 : 1;
      for (size_t k = 0; k < n; ++k)
        if (!c.mask[k]) c.px[k] = Blend(c.px[k], fg, parts);
    }
    // The overlay number sits in bits 8 to 11, so 0x0300 gives 3. The result lies between 0 and 15
    // and fits the overlays array.
    const int overlay = static_cast<int>((style & ILD_OVERLAYMASK) >> 8);
    if (overlay > 0 && h->overlays[overlay] >= 0 && h->overlays[overlay] < static_cast<int>(h->pixels.size()))
      ComposeOver(c, h, h->overlays[overlay], w, hgt, true);
  }
  bool any = false;
  for (uint8_t m : c.mask) any = any || m;
  // See-through pixels must be black, because SRCPAINT ORs them onto the destination and any other
  // value would tint it.
  for (size_t k = 0; k < n; ++k)
    if (c.mask[k]) c.px[k] = 0;
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP colour = MakeBitmap(c.px, w, hgt);
  if (!mem || !colour) {
    if (mem) DeleteDC(mem);
    if (colour) DeleteObject(colour);
    return false;
  }
  bool ok = true;
  if (any) {
    HBITMAP mono = MakeMask(c.mask, w, hgt);
    // When a monochrome bitmap is copied to a colour DC, 0 bits take the text colour and 1 bits
    // the background colour. Black and white make SRCAND clear the pixels to be drawn and keep the
    // others. The caller's colours are put back afterwards.
    const COLORREF oldText = SetTextColor(dst, RGB(0, 0, 0));
    const COLORREF oldBk = SetBkColor(dst, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(mem, mono);
    ok = BitBlt(dst, x, y, w, hgt, mem, 0, 0, SRCAND) != FALSE;
    SelectObject(mem, colour);
    // Must follow the SRCAND step, which left black where the image goes. At a see-through pixel
    // the destination is ANDed with white and ORed with black, so it stays as it was.
    ok = BitBlt(dst, x, y, w, hgt, mem, 0, 0, SRCPAINT) != FALSE && ok;
    SelectObject(mem, old);
    SetTextColor(dst, oldText);
    SetBkColor(dst, oldBk);
    DeleteObject(mono);
  } else {
    // Nothing is see-through, so one plain copy is enough and the destination never shows a
    // half-drawn state.
    HGDIOBJ old = SelectObject(mem, colour);
    ok = BitBlt(dst, x, y, w, hgt, mem, 0, 0, SRCCOPY) != FALSE;
    SelectObject(mem, old);
  }
  DeleteDC(mem);
  DeleteObject(colour);
  return ok;
}

// The drag state of the process.
struct Drag {
  // Guards the fields below. It is not recursive, and DragProc takes it while painting, so calls
  // that can send messages to the popup, such as UpdateWindow, are made after it is released.
  std::mutex mu;
  // A one-image copy made by ImageList_BeginDrag and owned by the drag.
  HIMAGELIST image = nullptr;
  POINT hotspot{0, 0};
  // The position counts from the top left corner of this window. It is null until
  // ImageList_DragEnter and again after ImageList_DragLeave.
  HWND lock = nullptr;
  POINT pos{0, 0};
  bool shown = false;
  HWND popup = nullptr;
};
Drag& D() {
  static Drag d;
  return d;
}

// Fills the popup wherever the drag image is see-through. DragKeyColour gives out the same value,
// so the two cannot drift apart.
constexpr COLORREF kDragKey = RGB(255, 0, 255);

LRESULT DragProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    // Lets the mouse reach the window below the drag image.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return zv::controls::PaintMessage(h, msg, w, [&](HDC dc) {
        RECT rc{};
        GetClientRect(h, &rc);
        HBRUSH key = CreateSolidBrush(kDragKey);
        FillRect(dc, &rc, key);
        DeleteObject(key);
        HIMAGELIST image = nullptr;
        {
          // Only the handle is read under the lock; the drawing happens after it is released.
          // Index 0 is right because the drag copy holds a single image.
          std::lock_guard<std::mutex> lock(D().mu);
          image = D().image;
        }
        if (image) DrawImage(image, 0, dc, 0, 0, 0, 0, CLR_NONE, CLR_DEFAULT, ILD_TRANSPARENT);
      });
    default: return DefWindowProcW(h, msg, w, l);
  }
}

constexpr char16_t kDragClass[] = u"ZvDragImage";

// Shows, moves or hides the popup after the state changed (outside the lock).
void UpdatePopup() {
  Drag& d = D();
  HWND popup;
  bool show;
  POINT at{};
  SIZE size{};
  {
    std::lock_guard<std::mutex> lock(d.mu);
    // The popup shows only when a drag has an image, a window has been entered and showing is not
    // switched off.
    show = d.shown && d.lock && d.image;
    if (show) {
      RECT wr{};
      GetWindowRect(d.lock, &wr);
      // Puts the hotspot on the drag position: a window at left 200, a position of 50 and a
      // hotspot of 8 give 242.
      at = POINT{wr.left + d.pos.x - d.hotspot.x, wr.top + d.pos.y - d.hotspot.y};
      size = SIZE{d.image->cx, d.image->cy};
    }
    popup = d.popup;
  }
  // Created when first needed, and outside the lock because creating a window sends it messages.
  if (show && !popup) {
    popup = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                            kDragClass, u"", WS_POPUP, at.x, at.y, size.cx, size.cy, nullptr, nullptr, nullptr,
                            nullptr);
    std::lock_guard<std::mutex> lock(d.mu);
    d.popup = popup;
  }
  if (!popup) return;
  if (show) {
    // Sent on each update, so it also raises the popup again. The repaint below is forced at once,
    // because a new drag image of the same size would not cause one by itself.
    SetWindowPos(popup, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(popup, nullptr, FALSE);
    UpdateWindow(popup);
  } else {
    // Hidden, not destroyed, so the next show can use it again; ImageList_EndDrag destroys it.
    ShowWindow(popup, SW_HIDE);
  }
}

}  // namespace

namespace zv::controls {

BITMAPINFO Info32(int w, int h) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  // A negative height asks for rows from the top down, which matches the y * w + x indexing used
  // on the pixel vectors.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}

void RegisterImageLists() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DragProc;
  wc.lpszClassName = kDragClass;
  // Has to run before a drag is shown, since UpdatePopup creates its window from this class.
  zv::wm::RegisterSystemClass(wc);
}
}  // namespace zv::controls

namespace zv::imagelist {
HWND DragWindow() {
  std::lock_guard<std::mutex> lock(D().mu);
  return D().popup && D().shown && D().lock ? D().popup : nullptr;
}
COLORREF DragKeyColour() { return kDragKey; }
}  // namespace zv::imagelist

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  // At most 2^24 pixels per image, such as 4096 by 4096. The two unnamed arguments, the starting
  // and growing counts, have no effect because the vectors grow as needed.
  if (cx <= 0 || cy <= 0 || cx > 32767 || cy > 32767 || static_cast<int64_t>(cx) * cy > (int64_t{1} << 24)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* h = new ZvImageList;
  h->cx = cx;
  h->cy = cy;
  h->flags = flags;
  return Track(h);
}

BOOL ImageList_Destroy(HIMAGELIST himl) {
  if (!Valid(himl)) return FALSE;
  {
    std::lock_guard<std::mutex> lock(D().mu);
    // The drag state lets go of the list before it is deleted, since UpdatePopup reads the size
    // through this pointer. The two locks are taken one after the other, never together.
    if (D().image == himl) D().image = nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(LiveMutex());
    Live().erase(himl);
  }
  delete himl;
  return TRUE;
}

namespace {
// Does not check the list itself: ImageList_Add does so first, and ImageList_Replace passes a
// local list that is not tracked and would be refused.
int AddBitmaps(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
  std::vector<uint32_t> px, mask;
  int w = 0, h = 0, mw = 0, mh = 0;
  if (!ReadBitmap(hbmImage, &px, &w, &h)) return -1;
  // A mask of another width or with fewer rows is ignored and the images go in opaque. AddStrips
  // reads the mask with the image's own indices, so the sizes have to agree.
  const bool hasMask = hbmMask && ReadBitmap(hbmMask, &mask, &mw, &mh) && mw == w && mh >= h;
  return AddStrips(himl, px, w, h, hasMask ? &mask : nullptr, false, 0);
}
}  // namespace

int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
  return Valid(himl) ? AddBitmaps(himl, hbmImage, hbmMask) : -1;
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
  if (!Valid(himl)) return -1;
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  if (!ReadBitmap(hbmImage, &px, &w, &h)) return -1;
  // CLR_DEFAULT takes the top left pixel of the whole bitmap as the key for all the strips. There
  // is such a pixel, as ReadBitmap refuses an empty bitmap. With CLR_NONE the key is not used.
  const uint32_t key = crMask == CLR_DEFAULT ? px[0] : FromColorRef(crMask);
  const int first = AddStrips(himl, px, w, h, nullptr, crMask != CLR_NONE, key);
  // The image's own bitmap loses its masked pixels, as the caller sees.
  if (first >= 0 && crMask != CLR_NONE && Masked(himl)) {
    for (uint32_t& p : px)
      if (p == key) p = 0;
    BITMAPINFO bi = Info32(w, h);
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc) {
      SetDIBits(dc, hbmImage, 0, static_cast<UINT>(h), px.data(), &bi, DIB_RGB_COLORS);
      DeleteDC(dc);
    }
  }
  return first;
}

int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon) {
  // An index of -1 appends; any other must name an existing image.
  if (!Valid(himl) || !hicon || i < -1 || i >= static_cast<int>(himl->pixels.size())) return -1;
  ICONINFO ii{};
  // GetIconInfo hands over two bitmaps that the caller must delete, which happens below whether or
  // not the drawing worked.
  if (!GetIconInfo(hicon, &ii)) return -1;
  // The icon drawn at the list's size, and its mask.
  std::vector<uint32_t> img(static_cast<size_t>(himl->cx) * himl->cy, 0);
  std::vector<uint8_t> m(img.size(), 0);
  HDC mem = CreateCompatibleDC(nullptr);
  BITMAPINFO bi = Info32(himl->cx, himl->cy);
  void* bits = nullptr;
  HBITMAP target = mem ? CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  bool ok = target && bits;
  if (ok) {
    HGDIOBJ old = SelectObject(mem, target);
    // One bitmap serves two passes: the colours are drawn on black and copied out, then it is
    // cleared and the mask is drawn into it. Without the clearing, old colours could mix with the
    // mask.
    ok = DrawIconEx(mem, 0, 0, hicon, himl->cx, himl->cy, 0, nullptr, DI_IMAGE) != FALSE;
    std::memcpy(img.data(), bits, img.size() * 4);
    std::memset(bits, 0, img.size() * 4);
    ok = ok && DrawIconEx(mem, 0, 0, hicon, himl->cx, himl->cy, 0, nullptr, DI_MASK) != FALSE;
    const auto* mp = static_cast<const uint32_t*>(bits);
    for (size_t k = 0; k < img.size(); ++k) {
      // White in the mask pass means see-through. In a list without ILC_MASK the pixel stays
      // opaque.
      m[k] = Masked(himl) && (mp[k] & 0xFFFFFF) == 0xFFFFFF;
      img[k] &= 0xFFFFFF;
      if (m[k]) img[k] = 0;
    }
    SelectObject(mem, old);
  }
  if (target) DeleteObject(target);
  if (mem) DeleteDC(mem);
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  if (ii.hbmMask) DeleteObject(ii.hbmMask);
  if (!ok) return -1;
  if (i == -1) {
    himl->pixels.push_back(std::move(img));
    himl->masks.push_back(std::move(m));
    return static_cast<int>(himl->pixels.size()) - 1;
  }
  himl->pixels[i] = std::move(img);
  himl->masks[i] = std::move(m);
  return i;
}

BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask) {
  if (!Valid(himl) || i < 0 || i >= static_cast<int>(himl->pixels.size())) return FALSE;
  // The new image is built in a scratch list of the same size and flags, so a failure leaves the
  // old one untouched.
  ZvImageList tmp;
  tmp.cx = himl->cx;
  tmp.cy = himl->cy;
  tmp.flags = himl->flags;
  // In an empty list the first index is 0, so anything else is a failure. Further strips of a
  // wider bitmap are dropped.
  if (AddBitmaps(&tmp, hbmImage, hbmMask) != 0) return FALSE;
  himl->pixels[i] = std::move(tmp.pixels[0]);
  himl->masks[i] = std::move(tmp.masks[0]);
  return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST himl, int i) {
  if (!Valid(himl)) return FALSE;
  if (i == -1) {
    himl->pixels.clear();
    himl->masks.clear();
    return TRUE;
  }
  if (i < 0 || i >= static_cast<int>(himl->pixels.size())) return FALSE;
  // The images after this one move down by one index.
  himl->pixels.erase(himl->pixels.begin() + i);
  himl->masks.erase(himl->masks.begin() + i);
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl) { return Valid(himl) ? static_cast<int>(himl->pixels.size()) : 0; }

BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount) {
  if (!Valid(himl) || uNewCount > 65536) return FALSE;
  const size_t n = static_cast<size_t>(himl->cx) * himl->cy;
  // New images are black and opaque until they are replaced; shrinking drops images from the end.
  himl->pixels.resize(uNewCount, std::vector<uint32_t>(n, 0));
  himl->masks.resize(uNewCount, std::vector<uint8_t>(n, 0));
  return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
  if (!Valid(himl) || !cx || !cy) return FALSE;
  *cx = himl->cx;
  *cy = himl->cy;
  return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy) {
  if (!Valid(himl) || cx <= 0 || cy <= 0 || cx > 32767 || cy > 32767 ||
      static_cast<int64_t>(cx) * cy > (int64_t{1} << 24))
    return FALSE;
  himl->cx = cx;
  himl->cy = cy;
  // Stored images have the old dimensions and would be read with wrong offsets, so a size change
  // empties the list, even when the size is the same.
  himl->pixels.clear();
  himl->masks.clear();
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) {
  if (!Valid(himl)) return CLR_NONE;
  const COLORREF old = himl->bk;
  // Only stored; it takes effect when an image is next drawn with CLR_DEFAULT as its background.
  himl->bk = clrBk;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST himl) { return Valid(himl) ? himl->bk : CLR_NONE; }

BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* info) {
  if (!Valid(himl) || !info || i < 0 || i >= static_cast<int>(himl->pixels.size())) return FALSE;
  *info = IMAGEINFO{};
  // The images do not share one big bitmap, so the rectangle is the same for any index and the
  // bitmap handles stay null.
  info->rcImage = RECT{0, 0, himl->cx, himl->cy};
  return TRUE;
}

BOOL ImageList_SetOverlayImage(HIMAGELIST himl, int iImage, int iOverlay) {
  // An image of -1 empties the slot.
  if (!Valid(himl) || iOverlay < 1 || iOverlay > 15 || iImage < -1 ||
      iImage >= static_cast<int>(himl->pixels.size()))
    return FALSE;
  himl->overlays[iOverlay] = iImage;
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) {
  return DrawImage(himl, i, hdcDst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, fStyle) ? TRUE : FALSE;
}

BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy, COLORREF rgbBk,
                      COLORREF rgbFg, UINT fStyle) {
  return DrawImage(himl, i, hdcDst, x, y, dx, dy, rgbBk, rgbFg, fStyle) ? TRUE : FALSE;
}

HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags) {
  if (!Valid(himl) || i < 0 || i >= static_cast<int>(himl->pixels.size())) return nullptr;
  // Works on copies, so laying the overlay on top does not change the list. Of the flags only the
  // overlay number is used.
  std::vector<uint32_t> px = himl->pixels[i];
  std::vector<uint8_t> m = himl->masks[i];
  const int overlay = static_cast<int>((flags & ILD_OVERLAYMASK) >> 8);
  if (overlay > 0 && himl->overlays[overlay] >= 0 && himl->overlays[overlay] < static_cast<int>(himl->pixels.size())) {
    const int o = himl->overlays[overlay];
    for (size_t k = 0; k < px.size(); ++k)
      if (!himl->masks[o][k]) {
        px[k] = himl->pixels[o][k];
        m[k] = 0;
      }
  }
  ICONINFO ii{};
  ii.fIcon = TRUE;
  ii.hbmColor = MakeBitmap(px, himl->cx, himl->cy);
  ii.hbmMask = MakeMask(m, himl->cx, himl->cy);
  HICON icon = ii.hbmColor && ii.hbmMask ? CreateIconIndirect(&ii) : nullptr;
  // CreateIconIndirect copies both bitmaps, so they are deleted even on success. The caller owns
  // the icon.
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  if (ii.hbmMask) DeleteObject(ii.hbmMask);
  return icon;
}

HIMAGELIST ImageList_Merge(HIMAGELIST himl1, int i1, HIMAGELIST himl2, int i2, int dx, int dy) {
  if (!Valid(himl1) || !Valid(himl2) || i1 < 0 || i1 >= static_cast<int>(himl1->pixels.size()) || i2 < 0 ||
      i2 >= static_cast<int>(himl2->pixels.size()) || dx < -32767 || dx > 32767 || dy < -32767 || dy > 32767)
    return nullptr;
  // The first image at (x1, y1), the second at (x2, y2) of a box holding both.
  const int x1 = dx < 0 ? -dx : 0, y1 = dy < 0 ? -dy : 0;
  const int x2 = dx < 0 ? 0 : dx, y2 = dy < 0 ? 0 : dy;
  // The box reaches to the farther edge of the two. With images 16 wide, dx = 10 puts the second
  // at 10 and gives a width of 26; dx = -4 puts the first at 4 and the second at 0 and gives 20.
  const int w = std::max(x1 + himl1->cx, x2 + himl2->cx), h = std::max(y1 + himl1->cy, y2 + himl2->cy);
  // ILC_MASK is forced because parts of the box may be covered by neither image. A box beyond the
  // limits of ImageList_Create gives null.
  HIMAGELIST out = ImageList_Create(w, h, ILC_MASK | (himl1->flags & ~ILC_MASK), 1, 1);
  if (!out) return nullptr;
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
  std::vector<uint8_t> m(px.size(), 1);
  auto put = [&](HIMAGELIST src, int i, int ox, int oy) {
    for (int y = 0; y < src->cy; ++y)
      for (int x = 0; x < src->cx; ++x) {
        const size_t s = static_cast<size_t>(y) * src->cx + x;
        if (Masked(src) && src->masks[i][s]) continue;
        const size_t d = static_cast<size_t>(y + oy) * w + (x + ox);
        px[d] = src->pixels[i][s];
        m[d] = 0;
      }
  };
  // The order matters: the second image covers the first where they overlap, except at its
  // see-through pixels.
  put(himl1, i1, x1, y1);
  put(himl2, i2, x2, y2);
  out->pixels.push_back(std::move(px));
  out->masks.push_back(std::move(m));
  return out;
}

HIMAGELIST ImageList_Duplicate(HIMAGELIST himl) {
  if (!Valid(himl)) return nullptr;
  // A full copy, with background colour and overlay slots, that shares nothing with the original
  // and is destroyed on its own.
  return Track(new ZvImageList(*himl));
}

HIMAGELIST ImageList_LoadImageW(HINSTANCE hi, LPCWSTR lpbmp, int cx, int cGrow, COLORREF crMask, UINT uType,
                                UINT uFlags) {
  if (uType != IMAGE_BITMAP) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* bm = static_cast<HBITMAP>(LoadImageW(hi, lpbmp, IMAGE_BITMAP, 0, 0, uFlags | LR_CREATEDIBSECTION));
  if (!bm) return nullptr;
  BITMAP info{};
  HIMAGELIST h = nullptr;
  if (GetObjectW(bm, sizeof(info), &info) && info.bmWidth > 0 && info.bmHeight > 0) {
    // Without a width the images are square: a bitmap of 64 by 16 gives four images of 16 by 16.
    if (cx <= 0) cx = info.bmHeight;
    h = cx <= info.bmWidth ? ImageList_Create(cx, info.bmHeight, crMask == CLR_NONE ? ILC_COLOR : ILC_MASK, 1, cGrow)
                           : nullptr;
    if (h && (crMask == CLR_NONE ? ImageList_Add(h, bm, nullptr) : ImageList_AddMasked(h, bm, crMask)) < 0) {
      ImageList_Destroy(h);
      h = nullptr;
    }
  }
  // The list holds its own pixels, so the bitmap is no longer needed, whether or not the list was
  // made.
  DeleteObject(bm);
  return h;
}

HIMAGELIST ImageList_LoadImageA(HINSTANCE hi, LPCSTR lpbmp, int cx, int cGrow, COLORREF crMask, UINT uType,
                                UINT uFlags) {
  // A resource number travels in the pointer itself and must not be read as a string, so it is
  // passed on unchanged.
  if (IS_INTRESOURCE(lpbmp))
    return ImageList_LoadImageW(hi, reinterpret_cast<LPCWSTR>(lpbmp), cx, cGrow, crMask, uType, uFlags);
  const std::u16string name = zv::MultiByteToU16(CP_ACP, lpbmp);
  return ImageList_LoadImageW(hi, name.c_str(), cx, cGrow, crMask, uType, uFlags);
}

BOOL ImageList_BeginDrag(HIMAGELIST himlTrack, int iTrack, int dxHotspot, int dyHotspot) {
  if (!Valid(himlTrack) || iTrack < 0 || iTrack >= static_cast<int>(himlTrack->pixels.size())) return FALSE;
  // The drag gets its own copy, so the caller may change or destroy the original list while
  // dragging.
  HIMAGELIST copy = ImageList_Create(himlTrack->cx, himlTrack->cy, himlTrack->flags | ILC_MASK, 1, 1);
  if (!copy) return FALSE;
  copy->pixels.push_back(himlTrack->pixels[iTrack]);
  copy->masks.push_back(Masked(himlTrack) ? himlTrack->masks[iTrack]
                                          : std::vector<uint8_t>(himlTrack->masks[iTrack].size(), 0));
  HIMAGELIST old;
  {
    std::lock_guard<std::mutex> lock(D().mu);
    old = D().image;
    D().image = copy;
    D().hotspot = POINT{dxHotspot, dyHotspot};
    // A new drag starts hidden, with no window entered; ImageList_DragEnter makes it visible.
    D().shown = false;
    D().lock = nullptr;
  }
  // Done after the lock is released, because ImageList_Destroy takes the same lock.
  if (old) ImageList_Destroy(old);
  UpdatePopup();
  return TRUE;
}

BOOL ImageList_DragEnter(HWND hwndLock, int x, int y) {
  {
    std::lock_guard<std::mutex> lock(D().mu);
    if (!D().image) return FALSE;
    // Without a window the position counts from the desktop's corner.
    D().lock = hwndLock ? hwndLock : GetDesktopWindow();
    D().pos = POINT{x, y};
    D().shown = true;
  }
  UpdatePopup();
  return TRUE;
}

BOOL ImageList_DragMove(int x, int y) {
  {
    std::lock_guard<std::mutex> lock(D().mu);
    if (!D().image) return FALSE;
    // Kept even while the image is hidden, so it reappears at the latest position.
    D().pos = POINT{x, y};
  }
  UpdatePopup();
  return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL fShow) {
  {
    std::lock_guard<std::mutex> lock(D().mu);
    if (!D().image) return FALSE;
    // Hiding this way keeps the entered window, so showing again needs no new ImageList_DragEnter;
    // after ImageList_DragLeave it does.
    D().shown = fShow != FALSE;
  }
  UpdatePopup();
  return TRUE;
}

BOOL ImageList_DragLeave(HWND) {
  {
    std::lock_guard<std::mutex> lock(D().mu);
    // The image stays, so the same drag can enter another window. Unlike the calls above, this
    // succeeds even when no drag is under way.
    D().shown = false;
    D().lock = nullptr;
  }
  UpdatePopup();
  return TRUE;
}

void ImageList_EndDrag() {
  HIMAGELIST old;
  HWND popup;
  {
    std::lock_guard<std::mutex> lock(D().mu);
    old = D().image;
    D().image = nullptr;
    D().shown = false;
    D().lock = nullptr;
    popup = D().popup;
    D().popup = nullptr;
  }
  // Both handles were taken out of the state under the lock, so the window and the list can be
  // destroyed outside it. Without a drag both are null and nothing happens.
  if (popup) DestroyWindow(popup);
  if (old) ImageList_Destroy(old);
}

HIMAGELIST ImageList_GetDragImage(POINT* ppt, POINT* pptHotspot) {
  std::lock_guard<std::mutex> lock(D().mu);
  if (!D().image) return nullptr;
  if (ppt) *ppt = D().pos;
  if (pptHotspot) *pptHotspot = D().hotspot;
  // This is the drag's own list, not a copy: it lasts until ImageList_EndDrag or the next
  // ImageList_BeginDrag, and the caller should not destroy it.
  return D().image;
}
