// The GDI objects behind the handles of platform/wingdi.h.
#pragma once

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "gdi/raster.h"
#include "no_coverage.h"
#include "platform/handles.h"
#include "platform/wingdi.h"

// A function that runs once a pixel (or once a window looked up), whose
// branches depend on the bitmap's format alone.
#define ZV_PER_PIXEL ZV_NO_COVERAGE

namespace zv::fonts {
class RealFont;  // fonts/font_service.h
}  // namespace zv::fonts

namespace zv::engine {
struct PrinterDevice;  // printer_dc.cpp
}  // namespace zv::engine

namespace zv::gdi {

class GdiObject : public zv::handles::HandleObject {
 public:
  explicit GdiObject(DWORD type) : type_(type) {}
  ~GdiObject() override;
  bool ClosedByCloseHandle() const override { return false; }

  DWORD Type() const { return type_; }
  HANDLE Handle() const { return handle_; }
  bool IsStock() const { return stock_; }

 private:
  friend HANDLE Publish(std::unique_ptr<GdiObject> object, bool stock);
  friend void SetCounted(GdiObject& object, bool counted);
  DWORD type_;
  HANDLE handle_ = nullptr;
  bool stock_ = false;
  bool counted_ = false;
};

// Puts an object in the handle table (stock objects are not counted by
// ObjectCount and never deleted). Null when that fails.
HANDLE Publish(std::unique_ptr<GdiObject> object, bool stock = false);

template <class T>
std::shared_ptr<T> Get(HANDLE h) {
  return h ? zv::handles::LookupAs<T>(h) : nullptr;
}

// Zeroed pixel memory of `bytes` bytes (null when there is none), and its
// release (pixel_pool.cpp): blocks of the sizes bitmaps keep coming in are
// reused.
BYTE* NewPixels(size_t bytes);
void FreePixels(BYTE* p, size_t bytes);

struct FreeDeleter {
  bool owned = true;  // false for pixels held by someone else
  size_t pixels = 0;  // the size of a block from NewPixels; 0: from malloc
  void operator()(void* p) const {
    if (!owned) return;
    if (pixels) FreePixels(static_cast<BYTE*>(p), pixels);
    else std::free(p);
  }
};

// Owned pixels from NewPixels.
inline std::unique_ptr<BYTE[], FreeDeleter> OwnedPixels(size_t bytes) {
  return std::unique_ptr<BYTE[], FreeDeleter>(NewPixels(bytes), FreeDeleter{true, bytes});
}

class BitmapObject : public GdiObject {
 public:
  BitmapObject() : GdiObject(OBJ_BITMAP) {}
  BITMAPINFOHEADER header{};  // biHeight as made (negative: top-down)
  DWORD masks[3] = {};
  std::vector<RGBQUAD> colors;
  std::unique_ptr<BYTE[], FreeDeleter> bits;
  DWORD stride = 0;
  size_t size = 0;
  bool dibSection = false;
  std::atomic<HDC> selectedInto{nullptr};
  // A view of pixels someone else holds (a window's surface): drawing
  // changes only the pixels of `writable`, whatever the DC's clip region.
  bool limited = false;
  raster::Region writable;
};

class PaletteObject : public GdiObject {
 public:
  PaletteObject() : GdiObject(OBJ_PAL) {}
  std::vector<PALETTEENTRY> entries;
};

// The description a brush or a geometric pen paints with; DIB patterns are
// kept as a packed DIB copy.
struct BrushDesc {
  LOGBRUSH lb{};
  std::vector<BYTE> pattern;
};

class BrushObject : public GdiObject {
 public:
  BrushObject() : GdiObject(OBJ_BRUSH) {}
  BrushDesc desc;
  std::atomic<int> unrealized{0};
};

class PenObject : public GdiObject {
 public:
  explicit PenObject(bool ext) : GdiObject(ext ? OBJ_EXTPEN : OBJ_PEN) {}
  DWORD style = 0;
  DWORD width = 0;
  BrushDesc brush;  // the colour of a pen made by CreatePen in lb.lbColor
  std::vector<DWORD> styleEntries;
};

class FontObject : public GdiObject {
 public:
  FontObject() : GdiObject(OBJ_FONT) {}
  LOGFONTW lf{};
  // The font matched to the installed set, made on first use (gdi_text.cpp).
  std::shared_ptr<zv::fonts::RealFont> Realized();

 private:
  std::mutex realizeLock_;
  std::shared_ptr<zv::fonts::RealFont> realized_;
  bool realizeTried_ = false;
};

class RegionObject : public GdiObject {
 public:
  RegionObject() : GdiObject(OBJ_REGION) {}
  raster::Region region;
};

// Every field below that a DC's user can change is put back as new by
// ResetDcToNew (gdi_objects.cpp), which makes new DCs too: a field added here
// goes there as well.
class DcObject : public GdiObject {
 public:
  explicit DcObject(bool memory) : GdiObject(memory ? OBJ_MEMDC : OBJ_DC) {}
  ~DcObject() override;
  bool IsMemory() const { return Type() == OBJ_MEMDC; }

  std::shared_ptr<BitmapObject> bitmap;
  std::shared_ptr<BrushObject> brush;
  std::shared_ptr<PenObject> pen;
  std::shared_ptr<FontObject> font;
  std::shared_ptr<PaletteObject> palette;
  raster::Region clip;
  bool hasClip = false;
  POINT position{0, 0};
  int fillMode = ALTERNATE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int bkMode = OPAQUE;
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  int stretchMode = 1;  // BLACKONWHITE
  int graphicsMode = GM_COMPATIBLE;
  // Logical to device pixels (SetWorldTransform); the identity unless the
  // DC is in GM_ADVANCED.
  XFORM world{1, 0, 0, 1, 0, 0};
  // SetLayout's flags. A window DC of a right-to-left window holds its
  // pixels left to right in logical order and is turned round as it goes
  // back to the window (`turnedOnRelease`). Any other DC with LAYOUT_RTL
  // (and a turned one whose layout was taken off) has its pixels drawn at
  // x' = width - 1 - x of its bitmap (MirrorsPixels). Either way shapes and
  // bitmaps come out mirrored, and text is drawn turned so that it reads
  // left to right.
  DWORD layout = 0;
  // Where pattern brushes' cells start, in device pixels.
  POINT brushOrg{0, 0};
  bool turnedOnRelease = false;
  // A window DC of a window that is not shown (hidden itself or under a
  // hidden parent): its visible region is empty, so nothing drawn on it
  // changes a pixel, whatever the clip region.
  bool showsNothing = false;
  // A window DC whose pixels are still to be taken from its window's
  // surface (one made while its window was not shown): the window manager
  // takes them when they are first needed (TakePendingPixels).
  std::atomic<bool> pixelsPending{false};
  // A window DC whose bitmap is a view of its window's surface: the window
  // manager gives it pixels of its own before the bitmap is handed out
  // (BeforeBitmapHandedOut).
  std::atomic<bool> onSurface{false};
  // What DrawClip worked out last, and from what.
  mutable bool drawClipKnown = false;
  mutable raster::Region drawClip, drawClipOf, drawClipWritable;

  // The states SaveDC kept, oldest first.
  struct SavedState {
    std::shared_ptr<BitmapObject> bitmap;
    std::shared_ptr<BrushObject> brush;
    std::shared_ptr<PenObject> pen;
    std::shared_ptr<FontObject> font;
    std::shared_ptr<PaletteObject> palette;
    raster::Region clip;
    bool hasClip;
    POINT position;
    int fillMode;
    UINT textAlign;
    int bkMode;
    COLORREF textColor;
    COLORREF bkColor;
    int stretchMode;
    int graphicsMode;
    XFORM world;
    DWORD layout;
    POINT brushOrg;
  };
  std::vector<SavedState> saved;

  // The path: points with the types of GetPath.
  enum class PathState { kNone, kOpen, kClosed };
  PathState pathState = PathState::kNone;
  std::vector<raster::PointD> pathPoints;
  std::vector<BYTE> pathTypes;
  bool figureOpen = false;  // a move-to starts the current figure
  // The path holds lines only, on whole units (as flattening leaves it):
  // whatever adds a curve or a point off the whole units clears it.
  bool pathFlat = true;

  // A printer DC's driver, PDEV and document (CreateDCW); null otherwise.
  std::shared_ptr<zv::engine::PrinterDevice> printer;
  // A screen DC of CreateDCW("DISPLAY"): DeleteDC ends it, ReleaseDC does not.
  bool createdScreen = false;
};

// The region drawing on the DC may change (in device pixels): its clip
// region, cut to what its bitmap lets change; null when only the bitmap's
// bounds limit it.
const raster::Region* DrawClip(const DcObject& dc);

// The region the pixels of a box are to be checked against: null when
// there is none or the box lies wholly in one of its rectangles (as most
// boxes drawn on a window lie in its one visible rectangle).
inline const raster::Region* ClipWithin(const raster::Region* clip, const RECTL& box) {
  if (!clip) return nullptr;
  for (const RECTL& r : clip->Rects())
    if (r.left <= box.left && r.top <= box.top && box.right <= r.right && box.bottom <= r.bottom) return nullptr;
  return clip;
}

// Whether drawing on the DC puts logical x at width - 1 - x of its bitmap.
inline bool MirrorsPixels(const DcObject& dc) { return ((dc.layout & LAYOUT_RTL) != 0) != dc.turnedOnRelease; }

}  // namespace zv::gdi

namespace zv::engine {
// A line from the current position on a printer DC (outside a path).
BOOL PrinterLineTo(zv::gdi::DcObject& dc, int x, int y);
// GetDeviceCaps of a printer DC: its PDEV's device description.
int PrinterDeviceCaps(zv::gdi::DcObject& dc, int index);
// The last call on a printer DC before DeleteDC closes it: the
// configuration library's DELETEDC event.
void PrinterBeforeDelete(zv::gdi::DcObject& dc, HDC hdc);
}  // namespace zv::engine

namespace zv::gdi {

// The stock object of GetStockObject's index, or the 1 x 1 monochrome bitmap
// of a new memory DC for kDefaultBitmap.
inline constexpr int kDefaultBitmap = -1;
std::shared_ptr<GdiObject> Stock(int index);

// The stock GUI font for the screen's dpi now (system_look.cpp).
HGDIOBJ GuiFont();

// Marks a window DC of a window that is not shown (or, with false, shown
// again): drawing on it paints nothing while it is marked.
bool ShowNothing(HDC hdc, bool nothing);

// Marks a window DC whose pixels are still to be taken from its window's
// surface (or, with false, one whose pixels are its own).
bool SetPixelsPending(HDC hdc, bool pending);
// Takes a window DC's pending pixels from its window's surface (the window
// manager's, ui/wm/wm_paint.cpp; it takes the window manager's lock).
void FillPendingPixels(HDC hdc);
// Before a DC's pixels are read (as a source, or through its bitmap handed
// out): a window DC whose pixels are still pending takes them first. Drawing
// needs no such step: a DC is pending only while its window is not shown,
// and then nothing drawn on it reaches its pixels.
inline void TakePendingPixels(const DcObject& dc) {
  if (dc.pixelsPending.load(std::memory_order_acquire)) FillPendingPixels(static_cast<HDC>(dc.Handle()));
}

// A 32-bpp top-down bitmap, width x height, on pixels someone else holds
// (rows `stride` bytes apart from `bits`, which stay valid while it does):
// drawing changes only those of `writable`. Null when it cannot be made.
HBITMAP NewPixelView(BYTE* bits, int width, int height, size_t stride, raster::Region writable);
// Gives such a view pixels of its own, a copy of those it shows (drawing
// then changes any of them). Their address, or null (left as it was).
uint32_t* OwnViewPixels(HBITMAP view);
// Such views given back with their window DC are kept for the next DC
// drawing on a surface rather than deleted. KeepView leaves the view
// showing one pixel of its own that nothing drawn changes, out of
// ObjectCount while kept; false for one that cannot be kept (no such view,
// or one a DC holds); the region it let drawing change goes to `writable`
// (so that its room serves the next). ReuseView makes a kept view (the
// object `kept` held while keeping it) as NewPixelView makes one; false when
// its handle was deleted meanwhile, or (deleting it) when NewPixelView would
// fail; `writable` is taken only when it is true.
bool KeepView(HBITMAP view, std::shared_ptr<BitmapObject>* kept, raster::Region* writable);
bool ReuseView(HBITMAP view, const std::shared_ptr<BitmapObject>& kept, BYTE* bits, int width, int height,
               size_t stride, raster::Region&& writable);

// Marks a window DC whose bitmap is a view of its window's surface (or,
// with false, one whose pixels are its own).
bool SetOnSurface(HDC hdc, bool on);
// Gives such a DC pixels of its own (the window manager's, ui/wm/wm_paint.cpp;
// it takes the window manager's lock).
void OwnSurfacePixels(HDC hdc);
// Before the DC's bitmap is handed to the caller (who may read it, or keep
// its pixels' address and write there): its pixels are its own, taken.
inline void BeforeBitmapHandedOut(const DcObject& dc) {
  TakePendingPixels(dc);
  if (dc.onSurface.load(std::memory_order_acquire)) OwnSurfacePixels(static_cast<HDC>(dc.Handle()));
}

// Makes a DC with the stock objects selected (screen DCs for GetDC).
HDC NewDc(bool memory);

// Window DCs given back are kept for the next window DC (ui/wm/wm_paint.cpp)
// rather than deleted. KeepDc puts a memory DC back as NewDc(true) makes it
// (the stock objects and the 1 x 1 bitmap selected, every attribute, clip,
// saved state and path as new) and leaves it out of ObjectCount while kept;
// false, leaving it as it was, for one that cannot be kept (a printer or
// screen DC, or none). ReuseDc counts a kept DC again as it is handed out:
// the DC object `kept` held while keeping it, still behind its handle
// (false when the handle was deleted meanwhile: one deleted while kept, or
// before, is kept no longer).
bool KeepDc(DcObject& dc);
bool ReuseDc(HDC hdc, const std::shared_ptr<DcObject>& kept);
// Starts a window DC on a memory DC as NewDc(true) makes it (or KeepDc
// leaves it): selects its bitmap, which no DC holds, and marks it as
// SetOnSurface does, as turned (a DC of a right-to-left window: LAYOUT_RTL,
// its pixels turned round by the window manager as they go back to the
// window) and, for a window not shown, as ShowNothing and SetPixelsPending
// do. False, changing nothing (`bitmap` left as it was), for a DC or bitmap
// not as said; else `bitmap` is taken.
bool StartWindowDc(DcObject& dc, std::shared_ptr<BitmapObject>&& bitmap, bool onSurface, bool turned,
                   bool notShown);

// What a DIB header with its colour table says, checked.
struct DibLayout {
  BITMAPINFOHEADER header;
  DWORD masks[3] = {};
  std::vector<RGBQUAD> colors;
  DWORD stride = 0;
  size_t imageSize = 0;
  size_t tableBytes = 0;  // colour table (or masks) behind the header
};

// Reads a DIB description (1 to 32 bits, BI_RGB or BI_BITFIELDS); the colour
// table is resolved through the palette for DIB_PAL_COLORS. False with the
// last error set when it is not one the stand-in makes.
bool ReadDib(const BITMAPINFO* pbmi, UINT usage, const PaletteObject* palette, DibLayout* out);

// Turns the curves of path points (with GetPath's types) into lines and
// makes every point whole.
void FlattenFigures(std::vector<raster::PointD>* points, std::vector<BYTE>* types);

}  // namespace zv::gdi
