// GDI objects: the table entries, stock objects, DCs and selection,
// bitmaps, palettes, brushes, pens and fonts.
#include <algorithm>
#include <cstring>
#include <limits>

#include "gdi/gdi_internal.h"
#include "platform/errors.h"
#include "platform/strings.h"

namespace zv::gdi {
namespace {

// Keeps the GDI objects behind the Windows handle functions: each is built as a typed object,
// handed to Publish for a handle, and found again through Get. A DC holds shared pointers to what
// is selected in it, so a brush, pen, font or palette outlives its closed handle while a DC uses
// it. A bitmap other than the stock one also records the DC that claimed it, and that claim must
// be taken and released with each selection. DCs and pixel views can be kept and reused under the
// same handle, leaving and rejoining this counter as they go. Stock objects are never counted.
std::atomic<size_t> g_objectCount{0};

// The desktop's default palette: the twenty colours every display shows.
constexpr PALETTEENTRY kDefaultPalette[20] = {
    {0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0}, {0x80, 0x80, 0x00, 0},
    {0x00, 0x00, 0x80, 0}, {0x80, 0x00, 0x80, 0}, {0x00, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0},
    {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0}, {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0},
    {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0}, {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0},
    {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
};

// The largest bitmap or pattern the stand-in makes.
constexpr uint64_t kMaxBitmapBytes = uint64_t{1} << 31;

// The brush is returned unpublished, so it has no handle until the caller passes it to Publish.
std::unique_ptr<BrushObject> SolidBrush(COLORREF color) {
  auto brush = std::make_unique<BrushObject>();
  brush->desc.lb = LOGBRUSH{BS_SOLID, color, 0};
  return brush;
}

// The false argument makes the kind of pen CreatePen makes; ExtCreatePen passes true. The width is
// 1 even for PS_NULL.
std::unique_ptr<PenObject> SimplePen(DWORD style, COLORREF color) {
  auto pen = std::make_unique<PenObject>(false);
  pen->style = style;
  pen->width = 1;
  pen->brush.lb = LOGBRUSH{BS_SOLID, color, 0};
  return pen;
}

// The array is indexed by the stock object number. Numbers the constructor does not fill stay
// null, and GetStockObject then answers null for them.
struct StockTable {
  std::shared_ptr<GdiObject> objects[DEFAULT_PALETTE + 1];
  std::shared_ptr<GdiObject> defaultBitmap;

  StockTable() {
    // Publish gives back only a handle, so the object is looked up at once to get the shared
    // pointer the table holds. Passing true marks it as stock, which keeps it out of the object
    // count and makes DeleteObject leave it alone.
    const auto add = [](std::unique_ptr<GdiObject> object) {
      return zv::handles::Lookup(Publish(std::move(object), true));
    };
    const auto as = [](std::shared_ptr<zv::handles::HandleObject> p) { return std::dynamic_pointer_cast<GdiObject>(p); };
    objects[WHITE_BRUSH] = as(add(SolidBrush(RGB(255, 255, 255))));
    objects[LTGRAY_BRUSH] = as(add(SolidBrush(RGB(0xC0, 0xC0, 0xC0))));
    objects[GRAY_BRUSH] = as(add(SolidBrush(RGB(0x80, 0x80, 0x80))));
    objects[DKGRAY_BRUSH] = as(add(SolidBrush(RGB(0x40, 0x40, 0x40))));
    objects[BLACK_BRUSH] = as(add(SolidBrush(RGB(0, 0, 0))));
    auto hollow = std::make_unique<BrushObject>();
    hollow->desc.lb = LOGBRUSH{BS_NULL, 0, 0};
    objects[NULL_BRUSH] = as(add(std::move(hollow)));
    objects[WHITE_PEN] = as(add(SimplePen(PS_SOLID, RGB(255, 255, 255))));
    objects[BLACK_PEN] = as(add(SimplePen(PS_SOLID, RGB(0, 0, 0))));
    objects[NULL_PEN] = as(add(SimplePen(PS_NULL, RGB(0, 0, 0))));
    auto font = std::make_unique<FontObject>();
    font->lf.lfHeight = 16;
    font->lf.lfWeight = FW_BOLD;
    // sizeof counts the terminator of the literal, so the copied name ends in a zero.
    std::memcpy(font->lf.lfFaceName, u"System", sizeof(u"System"));
    objects[SYSTEM_FONT] = as(add(std::move(font)));
    auto palette = std::make_unique<PaletteObject>();
    palette->entries.assign(std::begin(kDefaultPalette), std::end(kDefaultPalette));
    objects[DEFAULT_PALETTE] = as(add(std::move(palette)));
    auto bitmap = std::make_unique<BitmapObject>();
    // One pixel at one bit per pixel. A row still takes 4 bytes, hence the stride, the size and
    // the 4 zeroed bytes allocated below; the zeroed pixel selects colour 0, black.
    bitmap->header = BITMAPINFOHEADER{40, 1, 1, 1, 1, BI_RGB, 4, 0, 0, 0, 0};
    bitmap->colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    bitmap->stride = 4;
    bitmap->size = 4;
    bitmap->bits.reset(static_cast<BYTE*>(std::calloc(1, 4)));
    defaultBitmap = as(add(std::move(bitmap)));
  }
};

StockTable& Stocks() {
  // The table is never deleted, so no destructor at exit releases stock objects that DCs may still
  // point to. The static is initialised once, even when several threads arrive together.
  static StockTable* table = new StockTable;  // lives as long as the handle table
  return *table;
}

// The stock objects are in the table before any caller counts handles.
[[maybe_unused]] const bool g_stockReady = (Stocks(), true);

// ---------------------------------------------------------------------------
// DIB descriptions.

bool ValidBitCount(WORD bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

}  // namespace

// Checks a DIB description and turns it into a layout with a plain 40-byte header, resolved
// colours or masks, a stride and an image size. CreateDIBSection and ReadBrush both rely on it for
// validation. On failure the last error is set and the layout may be partly filled, so callers
// must not use it.
bool ReadDib(const BITMAPINFO* pbmi, UINT usage, const PaletteObject* palette, DibLayout* out) {
  // The description may lie at any address (a bitmap file's header follows
  // its 14-byte file header): it is read by copy.
  BITMAPINFOHEADER h{};
  if (pbmi) std::memcpy(&h, pbmi, sizeof h);
  if (!pbmi || h.biSize < sizeof(BITMAPINFOHEADER) || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Masks are accepted only at 16 and 32 bits. BI_BITFIELDS with any other depth leaves this false
  // and is refused by the next check.
  const bool bitfields = h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32);
  // A negative height is valid and means the top row comes first. The smallest LONG is refused
  // because its positive counterpart does not fit in a LONG, and other code here negates the
  // height in that type.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == std::numeric_limits<LONG>::min() || h.biPlanes != 1 ||
      !ValidBitCount(h.biBitCount) || (h.biCompression != BI_RGB && !bitfields)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  out->header = h;
  // The stored header is always the short form, even when the caller gave a longer one. The table
  // position below must therefore use h.biSize, the caller's own size.
  out->header.biSize = sizeof(BITMAPINFOHEADER);
  const BYTE* table = reinterpret_cast<const BYTE*>(pbmi) + h.biSize;
  out->colors.clear();
  out->tableBytes = 0;
  if (h.biBitCount <= 8) {
    const DWORD full = DWORD{1} << h.biBitCount;
    // Zero or too many used colours means a full table. At 8 bits, biClrUsed of 0 or 300 gives 256
    // entries, while 16 gives 16.
    const DWORD n = (h.biClrUsed == 0 || h.biClrUsed > full) ? full : h.biClrUsed;
    out->colors.resize(n);
    if (usage == DIB_RGB_COLORS) {
      std::memcpy(out->colors.data(), table, n * sizeof(RGBQUAD));
      out->tableBytes = n * sizeof(RGBQUAD);
    } else {
      // DIB_PAL_COLORS entries are indexes and mean nothing without a palette, so a null palette
      // is an error only on this path.
      if (!palette) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
      }
      for (DWORD i = 0; i < n; ++i) {
        WORD index;
        // Copied bytewise because the table may start at an odd address, like the header.
        std::memcpy(&index, table + i * sizeof(WORD), sizeof(WORD));
        // An index past the palette takes its first entry.
        const PALETTEENTRY& pe = index < palette->entries.size() ? palette->entries[index] : palette->entries[0];
        // RGBQUAD stores blue first and PALETTEENTRY red first, so the channels are reordered
        // here.
        out->colors[i] = RGBQUAD{pe.peBlue, pe.peGreen, pe.peRed, 0};
      }
      // An index takes 2 bytes where an RGBQUAD takes 4. ReadBrush adds tableBytes to find the
      // length of a packed DIB, so it must describe the caller's table and not the resolved
      // colours: 256 indexes count 512 bytes.
      out->tableBytes = n * sizeof(WORD);
    }
    // Records the number of entries really present, so the header agrees with the colours vector
    // even if the caller gave 0 or too large a number.
    out->header.biClrUsed = n;
  } else if (bitfields) {
    std::memcpy(out->masks, table, sizeof(out->masks));
    out->tableBytes = sizeof(out->masks);
  } else if (h.biBitCount == 16) {
    // Uncompressed 16-bit pixels hold 5 bits each of red, green and blue, with the top bit unused.
    out->masks[0] = 0x7C00, out->masks[1] = 0x03E0, out->masks[2] = 0x001F;
  } else {
    // Covers both 24 and 32 bits: red is in the third byte, green in the second and blue in the
    // first.
    out->masks[0] = 0xFF0000, out->masks[1] = 0x00FF00, out->masks[2] = 0x0000FF;
  }
  out->stride = DibStride(h.biWidth, h.biBitCount);
  // The height is widened before it is negated, then made unsigned: -100 gives 100 rows.
  const uint64_t rows = static_cast<uint64_t>(h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight);
  // The product is taken in 64 bits so a huge image cannot wrap round to a small size and pass the
  // limit below. The limit also ensures that the result fits the DWORD biSizeImage.
  const uint64_t bytes = static_cast<uint64_t>(out->stride) * rows;
  if (bytes > kMaxBitmapBytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  out->imageSize = static_cast<size_t>(bytes);
  out->header.biSizeImage = static_cast<DWORD>(bytes);
  return true;
}

namespace {

// Parses a brush description; DIB patterns are copied.
bool ReadBrush(const LOGBRUSH& lb, BrushDesc* out) {
  // The caller's description is taken over first and then adjusted by style. A failed call leaves
  // it in the output, which is why callers drop the whole object when this returns false.
  out->lb = lb;
  out->pattern.clear();
  switch (lb.lbStyle) {
    case BS_SOLID:
    case BS_NULL:
      // The hatch field has no meaning for these styles; clearing it means GetObject does not
      // report a leftover value.
      out->lb.lbHatch = 0;
      return true;
    case BS_HATCHED:
      if (lb.lbHatch <= static_cast<ULONG_PTR>(HS_DIAGCROSS)) return true;
      break;
    case BS_PATTERN: {
      // The pattern is a snapshot, laid out as a packed DIB: header, colours, then pixels. Later
      // drawing into the bitmap, or deleting it, does not change the brush.
      auto bitmap = Get<BitmapObject>(reinterpret_cast<HANDLE>(lb.lbHatch));
      if (!bitmap || !bitmap->bits) break;
      BITMAPINFOHEADER h = bitmap->header;
      // The colour count is written out in full so that a reader of the packed pattern can tell
      // where the pixels start.
      h.biClrUsed = static_cast<DWORD>(bitmap->colors.size());
      out->pattern.resize(sizeof(h) + bitmap->colors.size() * sizeof(RGBQUAD) + bitmap->size);
      std::memcpy(out->pattern.data(), &h, sizeof(h));
      if (!bitmap->colors.empty())
        std::memcpy(out->pattern.data() + sizeof(h), bitmap->colors.data(), bitmap->colors.size() * sizeof(RGBQUAD));
      std::memcpy(out->pattern.data() + sizeof(h) + bitmap->colors.size() * sizeof(RGBQUAD), bitmap->bits.get(),
                  bitmap->size);
      // The copied table holds real colours, so the usage is recorded as RGB whatever the caller
      // put in lbColor.
      out->lb.lbColor = DIB_RGB_COLORS;
      return true;
    }
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT: {
      const void* packed = lb.lbStyle == BS_DIBPATTERN ? GlobalLock(reinterpret_cast<HGLOBAL>(lb.lbHatch))
                                                       : reinterpret_cast<const void*>(lb.lbHatch);
      // For DIB patterns the low word of lbColor carries the usage and not a colour.
      const UINT usage = lb.lbColor & 0xFFFF;
      DibLayout layout;
      // DIB_PAL_COLORS patterns keep their indexes (the DC they are drawn
      // on resolves them); the default palette only serves the check.
      const auto* check = static_cast<const PaletteObject*>(Stock(DEFAULT_PALETTE).get());
      if (!packed || !ReadDib(static_cast<const BITMAPINFO*>(packed), usage, check, &layout)) break;
      // Uses the caller's biSize and not the 40 stored in the layout, since the bytes are copied
      // as they lie. A 40-byte header, 256 RGB entries and 16 rows of 16 bytes make 40 + 1024 +
      // 256 = 1320 bytes.
      const size_t total = static_cast<const BITMAPINFO*>(packed)->bmiHeader.biSize + layout.tableBytes + layout.imageSize;
      const BYTE* p = static_cast<const BYTE*>(packed);
      out->pattern.assign(p, p + total);
      out->lb.lbColor = usage;
      // The hatch now points into the brush's own copy, so the caller may free its DIB. The
      // pointer holds only while this pattern vector is neither resized nor destroyed.
      out->lb.lbHatch = reinterpret_cast<ULONG_PTR>(out->pattern.data());
      return true;
    }
    default:
      break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

template <class T>
int CopyOut(const T& value, int c, LPVOID pv) {
  // A null buffer asks for the size needed. A buffer that is too small gets 0 and nothing written;
  // a larger one is filled only up to the size of the value.
  if (!pv) return static_cast<int>(sizeof(T));
  if (c < static_cast<int>(sizeof(T))) return 0;
  std::memcpy(pv, &value, sizeof(T));
  return static_cast<int>(sizeof(T));
}

// Serves both GetObjectW and GetObjectA; the two differ only for fonts, whose face name has
// another character type. A negative size is refused even when the buffer is null.
int GetObjectCommon(HANDLE h, int c, LPVOID pv, bool ansi) {
  auto object = Get<GdiObject>(h);
  if (!object || c < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (object->Type()) {
    case OBJ_PEN: {
      auto pen = std::static_pointer_cast<PenObject>(object);
      return CopyOut(LOGPEN{pen->style, POINT{static_cast<LONG>(pen->width), 0}, pen->brush.lb.lbColor}, c, pv);
    }
    case OBJ_EXTPEN: {
      auto pen = std::static_pointer_cast<PenObject>(object);
      // Counted from the offset of the style entries and not from sizeof(EXTLOGPEN), which already
      // includes one entry. A pen with no entries needs just the part before them, and each entry
      // adds 4 bytes.
      const size_t need = offsetof(EXTLOGPEN, elpStyleEntry) + pen->styleEntries.size() * sizeof(DWORD);
      if (!pv) return static_cast<int>(need);
      if (static_cast<size_t>(c) < need) return 0;
      EXTLOGPEN head{};
      head.elpPenStyle = pen->style;
      head.elpWidth = pen->width;
      head.elpBrushStyle = pen->brush.lb.lbStyle;
      head.elpColor = pen->brush.lb.lbColor;
      head.elpHatch = pen->brush.lb.lbHatch;
      head.elpNumEntries = static_cast<DWORD>(pen->styleEntries.size());
      // Only the fixed part is copied from the local, because its built-in entry would overrun the
      // buffer of a pen without style entries.
      std::memcpy(pv, &head, offsetof(EXTLOGPEN, elpStyleEntry));
      if (!pen->styleEntries.empty())
        std::memcpy(static_cast<BYTE*>(pv) + offsetof(EXTLOGPEN, elpStyleEntry), pen->styleEntries.data(),
                    pen->styleEntries.size() * sizeof(DWORD));
      return static_cast<int>(need);
    }
    case OBJ_BRUSH:
      return CopyOut(std::static_pointer_cast<BrushObject>(object)->desc.lb, c, pv);
    case OBJ_PAL: {
      const WORD n = static_cast<WORD>(std::static_pointer_cast<PaletteObject>(object)->entries.size());
      return CopyOut(n, c, pv);
    }
    case OBJ_FONT: {
      const LOGFONTW& lf = std::static_pointer_cast<FontObject>(object)->lf;
      if (!ansi) return CopyOut(lf, c, pv);
      LOGFONTA a{};
      // LOGFONTA and LOGFONTW have the same fields up to the face name, so that part is copied as
      // bytes and only the name is converted.
      std::memcpy(&a, &lf, offsetof(LOGFONTA, lfFaceName));
      WideCharToMultiByte(CP_ACP, 0, lf.lfFaceName, -1, a.lfFaceName, LF_FACESIZE, nullptr, nullptr);
      // Ends the name even when the conversion ran out of room and wrote no terminator.
      a.lfFaceName[LF_FACESIZE - 1] = 0;
      return CopyOut(a, c, pv);
    }
    case OBJ_BITMAP: {
      auto bitmap = std::static_pointer_cast<BitmapObject>(object);
      DIBSECTION ds{};
      const LONG h = bitmap->header.biHeight;
      // Device bitmaps report rows padded to 16 bits, as CreateBitmap takes them.
      const LONG widthBytes = bitmap->dibSection
                                  ? static_cast<LONG>(bitmap->stride)
                                  : static_cast<LONG>((static_cast<int64_t>(bitmap->header.biWidth) * bitmap->header.biBitCount + 15) / 16 * 2);
      // The height is reported as positive whichever way the rows run. The pixel pointer is given
      // only for DIB sections. A device bitmap 17 pixels wide at 1 bit reports (17 + 15) / 16 * 2
      // = 4 bytes a row; one 10 pixels wide reports 2.
      ds.dsBm = BITMAP{0, bitmap->header.biWidth, h < 0 ? -h : h, widthBytes,
                       bitmap->header.biPlanes, bitmap->header.biBitCount, bitmap->dibSection ? bitmap->bits.get() : nullptr};
      // A DIB section answers a size query with the DIBSECTION size, but a caller with a smaller
      // buffer gets just the BITMAP part. Device bitmaps always take the BITMAP path.
      if (bitmap->dibSection && (!pv || c >= static_cast<int>(sizeof(DIBSECTION)))) {
        ds.dsBmih = bitmap->header;
        std::memcpy(ds.dsBitfields, bitmap->masks, sizeof(ds.dsBitfields));
        return CopyOut(ds, c, pv);
      }
      return CopyOut(ds.dsBm, c, pv);
    }
    default:
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
  }
}

std::shared_ptr<DcObject> GetDc(HDC hdc) {
  auto dc = Get<DcObject>(hdc);
  if (!dc) SetLastError(ERROR_INVALID_HANDLE);
  return dc;
}

}  // namespace

GdiObject::~GdiObject() {
  // Stock, kept and never registered objects have the flag off, so destroying them must not lower
  // the count.
  if (counted_) --g_objectCount;
}

HANDLE Publish(std::unique_ptr<GdiObject> object, bool stock) {
  // The raw pointer is taken before ownership moves into the handle table, and is used afterwards
  // to finish the object's own fields.
  GdiObject* p = object.get();
  p->stock_ = stock;
  HANDLE h = zv::handles::Register(std::move(object));
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  p->handle_ = h;
  // Counted only once registration has succeeded, so a failed object does not lower the count when
  // it is destroyed.
  if (!stock) {
    p->counted_ = true;
    ++g_objectCount;
  }
  return h;
}

std::shared_ptr<GdiObject> Stock(int index) {
  // The default bitmap has no stock number of its own, so it is reached by a special index that is
  // tested before the range check.
  if (index == kDefaultBitmap) return Stocks().defaultBitmap;
  if (index < 0 || index > DEFAULT_PALETTE) return nullptr;
  return Stocks().objects[index];
}

DcObject::~DcObject() {
  // The claim is cleared only if it still names this DC, so a claim held by another DC is left
  // alone. The stock bitmap never records a claim, and the exchange then does nothing.
  if (bitmap) {
    HDC self = static_cast<HDC>(Handle());
    bitmap->selectedInto.compare_exchange_strong(self, nullptr);
  }
}

namespace {

// Selects the stock object into the slot (unless it holds it already, as
// most DCs given back do).
template <class T>
inline void SelectStock(std::shared_ptr<T>& slot, const std::shared_ptr<GdiObject>& stock) {
  // The cast is unchecked: the caller must pair each slot with a stock object of the slot's type.
  if (static_cast<GdiObject*>(slot.get()) != stock.get()) slot = std::static_pointer_cast<T>(stock);
}

// Puts every attribute of a DC as a new one has it: the stock objects (and
// for a memory DC the 1 x 1 bitmap) selected, no clip, no saved states, no
// path. A bitmap it held is free for another DC. (What DrawClip worked out
// last stays: it is kept with what it was worked out from.)
void ResetDcToNew(DcObject& dc) {
  // The claim has to go before the slot is overwritten below, since afterwards nothing here would
  // know which bitmap to release. A newly constructed DC has no bitmap yet and skips this.
  if (dc.bitmap && !dc.bitmap->IsStock()) {
    HDC self = static_cast<HDC>(dc.Handle());
    dc.bitmap->selectedInto.compare_exchange_strong(self, nullptr);
  }
  const StockTable& stocks = Stocks();
  // Only memory DCs start with a bitmap. Code that reaches dc.bitmap through a window DC must
  // expect null.
  if (dc.IsMemory())
    SelectStock(dc.bitmap, stocks.defaultBitmap);
  else
    dc.bitmap.reset();
  SelectStock(dc.brush, stocks.objects[WHITE_BRUSH]);
  SelectStock(dc.pen, stocks.objects[BLACK_PEN]);
  SelectStock(dc.font, stocks.objects[SYSTEM_FONT]);
  SelectStock(dc.palette, stocks.objects[DEFAULT_PALETTE]);
  // The region is replaced only when it holds something; hasClip is what says whether a clip
  // applies at all.
  if (!dc.clip.Empty()) dc.clip = raster::Region{};
  dc.hasClip = false;
  dc.position = POINT{0, 0};
  dc.fillMode = ALTERNATE;
  dc.textAlign = TA_LEFT | TA_TOP;
  dc.bkMode = OPAQUE;
  dc.textColor = 0;
  dc.bkColor = 0xFFFFFF;
  dc.stretchMode = 1;  // BLACKONWHITE
  dc.graphicsMode = GM_COMPATIBLE;
  dc.world = XFORM{1, 0, 0, 1, 0, 0};
  dc.layout = 0;
  dc.brushOrg = POINT{0, 0};
  dc.turnedOnRelease = false;
  dc.showsNothing = false;
  dc.pixelsPending.store(false, std::memory_order_release);
  dc.onSurface.store(false, std::memory_order_release);
  dc.saved.clear();
  dc.pathState = DcObject::PathState::kNone;
  dc.pathPoints.clear();
  dc.pathTypes.clear();
  dc.figureOpen = false;
  dc.pathFlat = true;
}

}  // namespace

void SetCounted(GdiObject& object, bool counted) {
  // Doing nothing when the state already matches makes repeated calls harmless, so keeping or
  // reusing an object twice cannot shift the count twice.
  if (object.stock_ || object.counted_ == counted) return;
  object.counted_ = counted;
  if (counted)
    ++g_objectCount;
  else
    --g_objectCount;
}

HDC NewDc(bool memory) {
  auto dc = std::make_unique<DcObject>(memory);
  // Attributes are set before publishing, so no other thread can find the DC by its handle while
  // its slots are still empty.
  ResetDcToNew(*dc);
  return static_cast<HDC>(Publish(std::move(dc)));
}

// Puts a memory DC back to its new state and takes it out of the count, but leaves its handle
// registered. ReuseDc can then bring it back without a new handle. DCs made for a printer or the
// screen are refused and left unchanged.
bool KeepDc(DcObject& dc) {
  if (!dc.IsMemory() || dc.printer || dc.createdScreen) return false;
  ResetDcToNew(dc);
  SetCounted(dc, false);
  return true;
}

bool ReuseDc(HDC hdc, const std::shared_ptr<DcObject>& kept) {
  // The handle must still lead to the very object that was kept. If it was closed meanwhile, or
  // now names something else, the caller has to make a new DC.
  if (!kept || Get<DcObject>(hdc) != kept) return false;
  SetCounted(*kept, true);
  return true;
}

// Puts a bitmap and its window flags into a memory DC that still holds the stock bitmap, as one
// from NewDc or KeepDc does. The flags are only ever switched on here, so their off state comes
// from that earlier reset.
bool StartWindowDc(DcObject& dc, std::shared_ptr<BitmapObject>&& bitmap, bool onSurface, bool turned,
                   bool notShown) {
  if (!dc.IsMemory() || !dc.bitmap || !dc.bitmap->IsStock() || !bitmap || bitmap->IsStock()) return false;
  HDC none = nullptr;
  // The claim succeeds only if no DC holds the bitmap. Nothing has been changed or moved by then,
  // so after a false result the caller still has its bitmap.
  if (!bitmap->selectedInto.compare_exchange_strong(none, static_cast<HDC>(dc.Handle()))) return false;
  dc.bitmap = std::move(bitmap);
  if (onSurface) dc.onSurface.store(true, std::memory_order_release);
  if (turned) {
    dc.turnedOnRelease = true;
    dc.layout = LAYOUT_RTL;
  }
  if (notShown) {
    dc.showsNothing = true;
    dc.pixelsPending.store(true, std::memory_order_release);
  }
  return true;
}

size_t ObjectCount() { return g_objectCount.load(); }

}  // namespace zv::gdi

using zv::gdi::BitmapObject;
using zv::gdi::BrushObject;
using zv::gdi::DcObject;
using zv::gdi::FontObject;
using zv::gdi::Get;
using zv::gdi::GdiObject;
using zv::gdi::PaletteObject;
using zv::gdi::PenObject;
using zv::gdi::Publish;
using zv::gdi::RegionObject;

// ---------------------------------------------------------------------------
// DCs and selection.

HDC CreateCompatibleDC(HDC hdc) {
  // The given DC is only checked for validity; none of its settings carry over to the new one. A
  // null handle is accepted.
  if (hdc && !zv::gdi::GetDc(hdc)) return nullptr;
  return zv::gdi::NewDc(true);
}

BOOL DeleteDC(HDC hdc) {
  auto dc = zv::gdi::GetDc(hdc);
  // A DC that is neither a memory, printer nor created screen DC is refused here with an invalid
  // handle error.
  if (!dc || (!dc->IsMemory() && !dc->printer && !dc->createdScreen)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Must run before the handle is closed, while the DC can still be reached through it.
  if (dc->printer) zv::engine::PrinterBeforeDelete(*dc, hdc);
  return zv::handles::Close(hdc) ? TRUE : FALSE;
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = zv::gdi::GetDc(hdc);
  if (!dc) return SetLastError(ERROR_INVALID_HANDLE), ERROR;
  // No clip means drawing is unlimited, and a rectangle cannot be cut from that, so an explicit
  // region is made first. With a 100 x 50 bitmap, excluding {0, 0, 10, 50} leaves {10, 0, 100,
  // 50}.
  if (!dc->hasClip) {
    // The whole surface: the selected bitmap, else as far as coordinates go.
    RECTL whole{std::numeric_limits<int32_t>::min() / 2, std::numeric_limits<int32_t>::min() / 2,
                std::numeric_limits<int32_t>::max() / 2, std::numeric_limits<int32_t>::max() / 2};
    if (dc->bitmap) {
      const LONG h = dc->bitmap->header.biHeight;
      whole = RECTL{0, 0, dc->bitmap->header.biWidth, h < 0 ? -h : h};
    }
    dc->clip = zv::raster::Region::FromRect(whole);
    dc->hasClip = true;
  }
  dc->clip = dc->clip.Without(RECTL{left, top, right, bottom});
  return dc->clip.Kind();
}

// Replaces the slot that matches the object's type and returns the handle that was there. Palettes
// are not taken here but go through SelectPalette. A region is the exception: its value is
// assigned to the clip and the region's kind is returned.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  auto dc = zv::gdi::GetDc(hdc);
  auto object = Get<GdiObject>(h);
  if (!dc || !object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  switch (object->Type()) {
    case OBJ_BITMAP: {
      auto bitmap = std::static_pointer_cast<BitmapObject>(object);
      if (!dc->IsMemory()) break;
      // Without this early return, selecting a bitmap again would fail: the claim below expects no
      // owner and would find this DC.
      if (bitmap == dc->bitmap) return h;
      // The 1 x 1 default bitmap may be in any number of DCs; others in one.
      if (!bitmap->IsStock()) {
        HDC none = nullptr;
        // The new bitmap is claimed before the old one is released. If another DC holds it, the
        // call fails and the old bitmap stays selected.
        if (!bitmap->selectedInto.compare_exchange_strong(none, hdc)) break;
      }
      // The bitmap handed back is the caller's.
      zv::gdi::BeforeBitmapHandedOut(*dc);
      std::shared_ptr<BitmapObject> old = std::move(dc->bitmap);
      // Releasing the claim lets another DC select the old bitmap, or DeleteObject delete it.
      if (old && !old->IsStock()) old->selectedInto = nullptr;
      dc->bitmap = std::move(bitmap);
      return old->Handle();
    }
    case OBJ_BRUSH: {
      // The handle is read before the slot changes, because the assignment may drop the last
      // reference to a brush whose own handle is already closed.
      HGDIOBJ old = dc->brush->Handle();
      dc->brush = std::static_pointer_cast<BrushObject>(object);
      return old;
    }
    case OBJ_PEN:
    case OBJ_EXTPEN: {
      HGDIOBJ old = dc->pen->Handle();
      dc->pen = std::static_pointer_cast<PenObject>(object);
      return old;
    }
    case OBJ_FONT: {
      HGDIOBJ old = dc->font->Handle();
      dc->font = std::static_pointer_cast<FontObject>(object);
      return old;
    }
    case OBJ_REGION: {
      // The DC does not hold on to the region object, so nothing here stops the caller from
      // deleting it afterwards.
      dc->clip = std::static_pointer_cast<RegionObject>(object)->region;
      dc->hasClip = true;
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(dc->clip.Kind()));
    }
    default:
      break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return object->Type() == OBJ_REGION ? HGDI_ERROR : nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  auto dc = zv::gdi::GetDc(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_BITMAP:
      // The bitmap handed out is the caller's.
      zv::gdi::BeforeBitmapHandedOut(*dc);
      // Null for a DC without a bitmap, and no error is set in that case.
      return dc->bitmap ? dc->bitmap->Handle() : nullptr;
    case OBJ_BRUSH: return dc->brush->Handle();
    case OBJ_PEN:
    case OBJ_EXTPEN: return dc->pen->Handle();
    case OBJ_FONT: return dc->font->Handle();
    case OBJ_PAL: return dc->palette->Handle();
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

// DCs are refused here and have to go through DeleteDC. Closing the handle drops only the table's
// reference; the object itself goes when its last holder lets go.
BOOL DeleteObject(HGDIOBJ ho) {
  auto object = Get<GdiObject>(ho);
  if (!object || object->Type() == OBJ_DC || object->Type() == OBJ_MEMDC) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Reports success but deletes nothing, so programs may pass stock handles freely.
  if (object->IsStock()) return TRUE;
  // A bitmap claimed by a DC cannot be deleted until another one is selected in its place or the
  // DC goes away.
  if (object->Type() == OBJ_BITMAP && std::static_pointer_cast<BitmapObject>(object)->selectedInto.load()) {
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  // DCs that still have a pen, brush or font selected keep it alive.
  return zv::handles::Close(ho) ? TRUE : FALSE;
}

int GetObjectW(HANDLE h, int c, LPVOID pv) { return zv::gdi::GetObjectCommon(h, c, pv, false); }
int GetObjectA(HANDLE h, int c, LPVOID pv) { return zv::gdi::GetObjectCommon(h, c, pv, true); }

DWORD GetObjectType(HGDIOBJ h) {
  auto object = Get<GdiObject>(h);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return object->Type();
}

HGDIOBJ GetStockObject(int i) {
  // This number lies beyond DEFAULT_PALETTE, the last slot of the stock table, so it is answered
  // before the range check would turn it down.
  if (i == DEFAULT_GUI_FONT) return zv::gdi::GuiFont();
  auto object = zv::gdi::Stock(i);
  return object ? object->Handle() : nullptr;
}

// ---------------------------------------------------------------------------
// Bitmaps and palettes.

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection, DWORD) {
  // Cleared first so that every failure below leaves the caller with a null pointer.
  if (ppvBits) *ppvBits = nullptr;
  // Pixels are always allocated here; placing them in a caller's file mapping is refused.
  if (hSection) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<DcObject> dc;
  // A DC is needed only to resolve palette indexes. With DIB_RGB_COLORS the handle is not looked
  // at, so it may be null or invalid.
  if (usage == DIB_PAL_COLORS && !(dc = zv::gdi::GetDc(hdc))) return nullptr;
  zv::gdi::DibLayout layout;
  if (!zv::gdi::ReadDib(pbmi, usage, dc ? dc->palette.get() : nullptr, &layout)) return nullptr;
  auto bitmap = std::make_unique<BitmapObject>();
  bitmap->bits = zv::gdi::OwnedPixels(std::max<size_t>(layout.imageSize, 1));
  if (!bitmap->bits) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  bitmap->header = layout.header;
  std::memcpy(bitmap->masks, layout.masks, sizeof(bitmap->masks));
  bitmap->colors = std::move(layout.colors);
  bitmap->stride = layout.stride;
  bitmap->size = layout.imageSize;
  bitmap->dibSection = true;
  // Taken before the bitmap is moved into Publish. The memory belongs to the bitmap, so the caller
  // may use the pointer only while the bitmap lives.
  void* bits = bitmap->bits.get();
  HBITMAP h = static_cast<HBITMAP>(Publish(std::move(bitmap)));
  if (h && ppvBits) *ppvBits = bits;
  return h;
}

UINT GetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, RGBQUAD* prgbq) {
  auto dc = zv::gdi::GetDc(hdc);
  if (!dc || !dc->bitmap || !prgbq) return 0;
  const std::vector<RGBQUAD>& colors = dc->bitmap->colors;
  // Also the way out for bitmaps above 8 bits, whose table is empty, and it keeps the subtraction
  // below from wrapping.
  if (iStart >= colors.size()) return 0;
  // A request past the end is cut short: from entry 250 of 256, asking for 10 gives 6.
  const UINT n = std::min<UINT>(cEntries, static_cast<UINT>(colors.size() - iStart));
  std::memcpy(prgbq, colors.data() + iStart, n * sizeof(RGBQUAD));
  return n;
}

UINT SetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, const RGBQUAD* prgbq) {
  auto dc = zv::gdi::GetDc(hdc);
  if (!dc || !dc->bitmap || !prgbq) return 0;
  std::vector<RGBQUAD>& colors = dc->bitmap->colors;
  if (iStart >= colors.size()) return 0;
  const UINT n = std::min<UINT>(cEntries, static_cast<UINT>(colors.size() - iStart));
  // Overwrites entries in place and never enlarges the table. The pixels are indexes, so they take
  // on the new colours without being touched.
  std::memcpy(colors.data() + iStart, prgbq, n * sizeof(RGBQUAD));
  return n;
}

HPALETTE CreatePalette(const LOGPALETTE* plpal) {
  // An empty palette must be refused because ReadDib falls back to entry 0 for indexes out of
  // range and would read past an empty vector.
  if (!plpal || plpal->palVersion != 0x300 || plpal->palNumEntries == 0 || plpal->palNumEntries > 1024) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto palette = std::make_unique<PaletteObject>();
  palette->entries.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
  return static_cast<HPALETTE>(Publish(std::move(palette)));
}

// The last argument is ignored. The replaced palette's handle is returned so that the caller can
// put it back later.
HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL) {
  auto dc = zv::gdi::GetDc(hdc);
  auto palette = Get<PaletteObject>(hPal);
  if (!dc || !palette) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HPALETTE old = static_cast<HPALETTE>(dc->palette->Handle());
  dc->palette = std::move(palette);
  return old;
}

UINT RealizePalette(HDC hdc) {
  auto dc = zv::gdi::GetDc(hdc);
  if (!dc) return GDI_ERROR;
  // No colours are mapped here; the answer is just the number of entries in the selected palette.
  return static_cast<UINT>(dc->palette->entries.size());
}

UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, PALETTEENTRY* pPalEntries) {
  auto palette = Get<PaletteObject>(hpal);
  if (!palette) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const UINT size = static_cast<UINT>(palette->entries.size());
  // A null buffer asks for the total, whatever iStart is.
  if (!pPalEntries) return size;
  if (iStart >= size) return 0;
  const UINT n = std::min(cEntries, size - iStart);
  std::memcpy(pPalEntries, palette->entries.data() + iStart, n * sizeof(PALETTEENTRY));
  return n;
}

// ---------------------------------------------------------------------------
// Brushes and pens.

HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush) {
  if (!plbrush) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto brush = std::make_unique<BrushObject>();
  // The description is read straight into the heap object, so a hatch pointer into the pattern
  // stays right when the object's ownership moves to Publish.
  if (!zv::gdi::ReadBrush(*plbrush, &brush->desc)) return nullptr;
  return static_cast<HBRUSH>(Publish(std::move(brush)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  const LOGBRUSH lb{BS_SOLID, color, 0};
  return CreateBrushIndirect(&lb);
}

HBRUSH CreateDIBPatternBrushPt(const void* lpPackedDIB, UINT iUsage) {
  // Usage and address travel in the colour and hatch fields, where ReadBrush expects them for this
  // style.
  const LOGBRUSH lb{BS_DIBPATTERNPT, iUsage, reinterpret_cast<ULONG_PTR>(lpPackedDIB)};
  return CreateBrushIndirect(&lb);
}

BOOL UnrealizeObject(HGDIOBJ h) {
  auto object = Get<GdiObject>(h);
  if (object && object->Type() == OBJ_BRUSH) {
    // Only a counter is raised; the brush's description and pattern stay as they are. Palettes
    // below are accepted with nothing to do.
    ++std::static_pointer_cast<BrushObject>(object)->unrealized;
    return TRUE;
  }
  if (object && object->Type() == OBJ_PAL) return TRUE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
  // The range ends at PS_INSIDEFRAME, so user-defined and alternate styles have to come through
  // ExtCreatePen. A width of 0 is allowed.
  if (iStyle < static_cast<int>(PS_SOLID) || iStyle > static_cast<int>(PS_INSIDEFRAME) || cWidth < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pen = std::make_unique<PenObject>(false);
  pen->style = static_cast<DWORD>(iStyle);
  pen->width = static_cast<DWORD>(cWidth);
  pen->brush.lb = LOGBRUSH{BS_SOLID, color, 0};
  return static_cast<HPEN>(Publish(std::move(pen)));
}

// Splits the style word into its parts and checks them together before anything is allocated. Each
// later check runs only while the earlier ones hold, so plbrush is known not to be null when it is
// read.
HPEN ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle, const DWORD* pstyle) {
  const DWORD style = iPenStyle & PS_STYLE_MASK;
  const DWORD cap = iPenStyle & PS_ENDCAP_MASK;
  const DWORD join = iPenStyle & PS_JOIN_MASK;
  const DWORD type = iPenStyle & PS_TYPE_MASK;
  const bool geometric = type == PS_GEOMETRIC;
  // Bits outside the four masks are refused, and PS_ALTERNATE is accepted for cosmetic pens only.
  bool ok = plbrush && (iPenStyle & ~(PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK | PS_TYPE_MASK)) == 0 &&
            (type == PS_COSMETIC || geometric) && style <= PS_ALTERNATE && !(geometric && style == PS_ALTERNATE) &&
            cap <= PS_ENDCAP_FLAT && join <= PS_JOIN_MITER;
  // Cosmetic pens must be exactly 1 wide and solid; only geometric pens may have a pattern, a
  // hatch or another width.
  if (ok && !geometric) ok = cWidth == 1 && plbrush->lbStyle == BS_SOLID;
  if (ok && style == PS_USERSTYLE) {
    // One to 16 lengths, not all zero, since a pattern with no length at all would never advance
    // along a line: {0, 0} is refused and {4, 2} accepted.
    ok = cStyle >= 1 && cStyle <= 16 && pstyle && std::any_of(pstyle, pstyle + cStyle, [](DWORD d) { return d != 0; });
  } else if (ok) {
    // For other styles a count or an array is an error and is not ignored.
    ok = cStyle == 0 && !pstyle;
  }
  if (!ok) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pen = std::make_unique<PenObject>(true);
  if (!zv::gdi::ReadBrush(*plbrush, &pen->brush)) return nullptr;
  // The whole word is stored, type, cap and join bits included, so GetObject reports it as given.
  pen->style = iPenStyle;
  pen->width = cWidth;
  if (style == PS_USERSTYLE) pen->styleEntries.assign(pstyle, pstyle + cStyle);
  return static_cast<HPEN>(Publish(std::move(pen)));
}

// ---------------------------------------------------------------------------
// Fonts.

HFONT CreateFontIndirectW(const LOGFONTW* lplf) {
  if (!lplf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto font = std::make_unique<FontObject>();
  font->lf = *lplf;
  // A caller may fill all the characters of the name without a terminator; the last one is forced
  // to zero so later reads stop there.
  font->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(Publish(std::move(font)));
}

namespace {

LOGFONTW FontArguments(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                       DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                       DWORD iQuality, DWORD iPitchAndFamily) {
  // Zeroing the structure leaves the face name empty and terminated; both callers rely on that
  // when they copy a name without its ending.
  LOGFONTW lf{};
  lf.lfHeight = cHeight;
  lf.lfWidth = cWidth;
  lf.lfEscapement = cEscapement;
  lf.lfOrientation = cOrientation;
  lf.lfWeight = cWeight;
  lf.lfItalic = static_cast<BYTE>(bItalic);
  lf.lfUnderline = static_cast<BYTE>(bUnderline);
  lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut);
  lf.lfCharSet = static_cast<BYTE>(iCharSet);
  lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
  lf.lfQuality = static_cast<BYTE>(iQuality);
  lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
  return lf;
}

}  // namespace

HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName) {
  LOGFONTW lf = FontArguments(cHeight, cWidth, cEscapement, cOrientation, cWeight, bItalic, bUnderline, bStrikeOut,
                              iCharSet, iOutPrecision, iClipPrecision, iQuality, iPitchAndFamily);
  // Copies at most LF_FACESIZE - 1 characters, so the last stays zero. A null name leaves the face
  // empty.
  for (int i = 0; pszFaceName && i < LF_FACESIZE - 1 && pszFaceName[i]; ++i) lf.lfFaceName[i] = pszFaceName[i];
  return CreateFontIndirectW(&lf);
}

HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName) {
  LOGFONTW lf = FontArguments(cHeight, cWidth, cEscapement, cOrientation, cWeight, bItalic, bUnderline, bStrikeOut,
                              iCharSet, iOutPrecision, iClipPrecision, iQuality, iPitchAndFamily);
  if (pszFaceName) {
    // The length is bounded, so a long or unterminated name is not read past the limit. Given an
    // explicit length, the conversion writes no terminator and the zeroed structure supplies it.
    const int len = static_cast<int>(strnlen(pszFaceName, LF_FACESIZE - 1));
    MultiByteToWideChar(CP_ACP, 0, pszFaceName, len, lf.lfFaceName, LF_FACESIZE - 1);
  }
  return CreateFontIndirectW(&lf);
}

DWORD SetLayout(HDC hdc, DWORD l) {
  auto dc = zv::gdi::Get<zv::gdi::DcObject>(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return GDI_ERROR;
  }
  const DWORD old = dc->layout;
  // Other bits are dropped without an error, so the value read back may differ from the one passed
  // in.
  dc->layout = l & (LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
  return old;
}

DWORD GetLayout(HDC hdc) {
  auto dc = zv::gdi::Get<zv::gdi::DcObject>(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return GDI_ERROR;
  }
  return dc->layout;
}

namespace zv::gdi {

// Like the two setters after it, this reports a bad handle only through its result and leaves the
// last error alone.
bool ShowNothing(HDC hdc, bool nothing) {
  auto dc = Get<DcObject>(hdc);
  if (!dc) return false;
  dc->showsNothing = nothing;
  return true;
}

bool SetPixelsPending(HDC hdc, bool pending) {
  auto dc = Get<DcObject>(hdc);
  if (!dc) return false;
  // The release order makes writes done before this call visible to a thread that reads the flag
  // with acquire order.
  dc->pixelsPending.store(pending, std::memory_order_release);
  return true;
}

bool SetOnSurface(HDC hdc, bool on) {
  auto dc = Get<DcObject>(hdc);
  if (!dc) return false;
  dc->onSurface.store(on, std::memory_order_release);
  return true;
}

// Gives the region drawing must stay within, or null when there is no limit. The result points
// into the DC or its bitmap, so it must not be kept after the clip, the bitmap or its writable
// region changes.
const raster::Region* DrawClip(const DcObject& dc) {
  const BitmapObject* b = dc.bitmap.get();
  if (!b || !b->limited) return dc.hasClip ? &dc.clip : nullptr;
  if (!dc.hasClip) return &b->writable;
  // The cached intersection is checked against the values it was made from, so code that changes a
  // clip or a writable region need not reset it.
  if (!dc.drawClipKnown || !(dc.drawClipOf == dc.clip) || !(dc.drawClipWritable == b->writable)) {
    // Both regions' rectangles do not overlap, nor do their overlaps.
    std::vector<RECTL> cut;
    for (const RECTL& c : dc.clip.Rects())
      for (const RECTL& w : b->writable.Rects()) {
        // The overlap of two rectangles: {0, 0, 50, 50} and {30, 20, 100, 40} give {30, 20, 50,
        // 40}. Rectangles that merely touch come out with no width or height and are dropped
        // below.
        const RECTL i{std::max(c.left, w.left), std::max(c.top, w.top), std::min(c.right, w.right),
                      std::min(c.bottom, w.bottom)};
        if (i.left < i.right && i.top < i.bottom) cut.push_back(i);
      }
    dc.drawClip = raster::Region::FromRects(cut.data(), cut.size());
    dc.drawClipOf = dc.clip;
    dc.drawClipWritable = b->writable;
    dc.drawClipKnown = true;
  }
  return &dc.drawClip;
}

namespace {

bool ValidView(const BYTE* bits, int width, int height, size_t stride) {
  // Pixels are 4 bytes, so a row of 10 needs a stride of at least 40. The sign tests come first,
  // so a negative width is never converted to a huge unsigned one.
  return bits && width >= 1 && height >= 1 && stride >= static_cast<size_t>(width) * 4;
}

// Makes `bitmap` a view of the pixels (checked by ValidView) that lets
// drawing change those of `writable` (taken), or of the region it has when
// null.
void PointView(BitmapObject& bitmap, BYTE* bits, int width, int height, size_t stride, raster::Region* writable) {
  // The view borrows the pixels and does not free them; their owner must keep them alive for as
  // long as the bitmap points at them.
  bitmap.bits = std::unique_ptr<BYTE[], FreeDeleter>(bits, FreeDeleter{false});
  bitmap.header = BITMAPINFOHEADER{};
  bitmap.header.biSize = sizeof(BITMAPINFOHEADER);
  bitmap.header.biWidth = width;
  // A negative height marks the first row in memory as the top one. OwnViewPixels depends on this
  // sign when it works out the number of rows.
  bitmap.header.biHeight = -height;
  bitmap.header.biPlanes = 1;
  bitmap.header.biBitCount = 32;
  bitmap.header.biCompression = BI_RGB;
  // The stride may be wider than the pixels in a row, and the last row counts only up to its
  // width: 10 x 3 pixels with a stride of 64 span 64 * 2 + 40 = 168 bytes.
  bitmap.stride = static_cast<DWORD>(stride);
  // The bytes from the first pixel to the last.
  bitmap.size = stride * static_cast<size_t>(height - 1) + static_cast<size_t>(width) * 4;
  bitmap.header.biSizeImage = 0;
  bitmap.dibSection = true;
  bitmap.limited = true;
  if (writable) bitmap.writable = std::move(*writable);
}

// The pixel a kept view shows.
uint32_t g_keptViewPixel = 0;

}  // namespace

bool KeepView(HBITMAP view, std::shared_ptr<BitmapObject>* kept, raster::Region* writable) {
  auto b = Get<BitmapObject>(view);
  // A view still selected into a DC is refused, since its pixels are about to be switched under
  // it. Bitmaps turned into owners by OwnViewPixels are no longer limited and are refused too.
  if (!b || !b->limited || b->IsStock() || b->selectedInto.load()) return false;
  // Its region goes to the caller whole (its room with it).
  *writable = std::move(b->writable);
  // A region that was moved from need not be empty, and one left over would let drawing through on
  // the kept view.
  if (!b->writable.Empty()) b->writable = raster::Region{};
  // The view now points at one static pixel, so the caller's memory can go away while the handle
  // stays valid. Null keeps the region emptied above, so DrawClip allows no pixel to be changed.
  PointView(*b, reinterpret_cast<BYTE*>(&g_keptViewPixel), 1, 1, 4, nullptr);
  SetCounted(*b, false);
  *kept = std::move(b);
  return true;
}

bool ReuseView(HBITMAP view, const std::shared_ptr<BitmapObject>& kept, BYTE* bits, int width, int height,
               size_t stride, raster::Region&& writable) {
  // Also fails when the handle was closed or now names another object. Nothing is changed then,
  // and the caller can make a new view.
  if (!kept || Get<BitmapObject>(view) != kept || !kept->limited) return false;
  if (!ValidView(bits, width, height, stride)) {
    // Not kept any longer.
    zv::handles::Close(view);
    return false;
  }
  PointView(*kept, bits, width, height, stride, &writable);
  // Balances the SetCounted in KeepView, so a view in use counts again as one object.
  SetCounted(*kept, true);
  return true;
}

HBITMAP NewPixelView(BYTE* bits, int width, int height, size_t stride, raster::Region writable) {
  // A view that fails the check gives null without setting the last error.
  if (!ValidView(bits, width, height, stride)) return nullptr;
  auto bitmap = std::make_unique<BitmapObject>();
  PointView(*bitmap, bits, width, height, stride, &writable);
  return static_cast<HBITMAP>(Publish(std::move(bitmap)));
}

// Copies a view's pixels into memory the bitmap owns and lifts the limit on drawing. The result
// stays the bitmap's property and must not be freed by the caller. A second call returns null,
// because the bitmap is no longer limited.
uint32_t* OwnViewPixels(HBITMAP view) {
  auto b = Get<BitmapObject>(view);
  if (!b || !b->limited) return nullptr;
  const int width = b->header.biWidth, height = -b->header.biHeight;
  // The copy has no gaps between rows, so the new stride is exactly the width times 4, whatever
  // the view had.
  const size_t row = static_cast<size_t>(width) * 4;
  std::unique_ptr<BYTE[], FreeDeleter> own(static_cast<BYTE*>(std::malloc(row * static_cast<size_t>(height))));
  if (!own) return nullptr;
  for (int y = 0; y < height; ++y)
    std::memcpy(own.get() + static_cast<size_t>(y) * row, b->bits.get() + static_cast<size_t>(y) * b->stride, row);
  // Replaces the borrowed pointer only after the rows are copied; if the allocation failed, the
  // view is still as it was.
  b->bits = std::move(own);
  b->stride = static_cast<DWORD>(row);
  b->size = row * static_cast<size_t>(height);
  // With this off, DrawClip no longer looks at the writable region and only the DC's own clip
  // applies.
  b->limited = false;
  b->writable = raster::Region{};
  return reinterpret_cast<uint32_t*>(b->bits.get());
}

}  // namespace zv::gdi
