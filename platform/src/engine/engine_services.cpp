// The services of the engine's drawing objects (clips, paths, colour
// translations, fonts and their transforms, brushes) and the constructors
// hosts and tests build those objects with.
//
// Every object made here is listed by the address of its public part, so a
// service given a pointer the engine never made finds nothing and fails
// instead of reading past the public part.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "engine/engine_internal.h"
#include "gdi/raster.h"
#include "platform/winddi.h"

namespace {

// The driver sees the address of `po`, and g_paths leads from that address back to this object.
// The runs are a copy, so enumeration can hand out pointers into them for as long as the path
// lives.
struct PathImpl {
  PATHOBJ po{};
  std::vector<zv::engine::PathRun> runs;
  size_t next = 0;  // run PATHOBJ_bEnum hands out next
  bool bFromClip = false;  // made by CLIPOBJ_ppoGetPath, freed by EngDeletePath
};

struct ClipImpl {
  CLIPOBJ co{};
  std::vector<RECTL> rects;
  // The path the clip was selected with, if there was one; when it is empty CLIPOBJ_ppoGetPath
  // builds an outline from the rectangles.
  std::vector<zv::engine::PathRun> path;
  size_t next = 0;  // rectangle CLIPOBJ_bEnum hands out next
};

struct XlateImpl {
  XLATEOBJ xlo{};
  zv::engine::XlateSpec spec;
};

struct XformImpl {
  XFORMOBJ xo{};
  ULONG iKind = GX_IDENTITY;
  XFORML xform{};
};

struct FontImpl {
  FONTOBJ fo{};
  std::vector<unsigned long long> ifiStorage;  // IFIMETRICS, list and names; 8-byte aligned
  // Embedded in the font but entered in g_xforms under its own address, so the pointer from
  // FONTOBJ_pxoGetXform works with the XFORMOBJ services. It dies with the font.
  XformImpl xform;
  std::vector<BYTE> file;
  // An installed font: its glyph service and a view of its file.
  std::shared_ptr<void> installed;
  // Points into memory that `installed` keeps alive and is not freed here. When it is set it takes
  // precedence over the copy in `file`.
  const BYTE* fileView = nullptr;
  size_t fileViewSize = 0;
};

struct BrushImpl {
  BRUSHOBJ bo{};
  zv::engine::BrushSpec spec;
  std::vector<unsigned long long> rbrush;  // the realisation, 8-byte aligned
};

// The objects alive, by the address of their public part.
std::mutex g_mutex;
std::map<const void*, PathImpl*> g_paths;
std::map<const void*, ClipImpl*> g_clips;
std::map<const void*, XlateImpl*> g_xlates;
std::map<const void*, XformImpl*> g_xforms;
std::map<const void*, FontImpl*> g_fonts;
std::map<const void*, BrushImpl*> g_brushes;
// Paths made by CLIPOBJ_ppoGetPath and not yet given to EngDeletePath; paths from MakePath are not
// counted.
std::atomic<size_t> g_clipPaths{0};

// The lock covers the lookup only, not the use of the result. The caller must keep the object
// alive while it works with the pointer, and g_mutex is free again when a service calls back into
// a driver.
template <class T>
T* Find(std::map<const void*, T*>& table, const void* p) {
  if (!p) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = table.find(p);
  return it == table.end() ? nullptr : it->second;
}

template <class T>
void Add(std::map<const void*, T*>& table, const void* key, T* impl) {
  std::lock_guard<std::mutex> lock(g_mutex);
  table[key] = impl;
}

template <class T>
void Remove(std::map<const void*, T*>& table, const void* key) {
  std::lock_guard<std::mutex> lock(g_mutex);
  table.erase(key);
}

// Adds up the segments between points: runs of 4 and 2 points give 3 + 1 = 4. An empty run adds
// nothing, which also keeps size() - 1 from wrapping round.
ULONG CurveCount(const std::vector<zv::engine::PathRun>& runs) {
  size_t n = 0;
  for (const auto& run : runs) n += run.points.empty() ? 0 : run.points.size() - 1;
  return static_cast<ULONG>(std::min<size_t>(n, 0xFFFFFFFFu));
}

PathImpl* NewPath(const std::vector<zv::engine::PathRun>& runs) {
  auto* impl = new PathImpl;
  impl->runs = runs;
  impl->po.cCurves = CurveCount(runs);
  Add(g_paths, &impl->po, impl);
  return impl;
}

void DeletePathImpl(PathImpl* impl) {
  Remove(g_paths, &impl->po);
  delete impl;
}

const std::vector<ULONG>* XlatePalette(const XlateImpl& x, ULONG iPal) {
  switch (iPal) {
    case XO_SRCPALETTE:
      return &x.spec.srcPalette;
    case XO_DESTPALETTE:
    case XO_DESTDCPALETTE:
      return &x.spec.dstPalette;
    case XO_SRCBITFIELDS:
      return &x.spec.srcBitfields;
    case XO_DESTBITFIELDS:
      return &x.spec.dstBitfields;
    default:
      return nullptr;
  }
}

}  // namespace

// ---- Colour translations ----------------------------------------------------------

ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal) {
  XlateImpl* x = Find(g_xlates, pxlo);
  if (!x) return 0;
  const std::vector<ULONG>* pal = XlatePalette(*x, iPal);
  if (!pal) return 0;
  // A null buffer asks for the number of entries. With a buffer, at most cPal entries are copied
  // and the number copied is returned: 256 entries and cPal 16 give 16.
  if (!pPal) return static_cast<ULONG>(pal->size());
  const ULONG n = static_cast<ULONG>(std::min<size_t>(cPal, pal->size()));
  std::copy_n(pal->begin(), n, pPal);
  return n;
}

ULONG* XLATEOBJ_piVector(XLATEOBJ* pxlo) {
  XlateImpl* x = Find(g_xlates, pxlo);
  return x && !x->spec.vector.empty() ? x->spec.vector.data() : nullptr;
}

// ---- Fonts and transforms -------------------------------------------------------------

IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo) {
  FontImpl* f = Find(g_fonts, pfo);
  return f ? reinterpret_cast<IFIMETRICS*>(f->ifiStorage.data()) : nullptr;
}

XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo) {
  FontImpl* f = Find(g_fonts, pfo);
  return f ? &f->xform.xo : nullptr;
}

PVOID FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile) {
  // The length is zeroed first, so it is also defined when there is no file. A mapped view is
  // preferred; otherwise the font's own copy is handed out, and a font with neither gives null.
  if (pcjFile) *pcjFile = 0;
  FontImpl* f = Find(g_fonts, pfo);
  if (f && f->fileView) {
    if (pcjFile) *pcjFile = static_cast<ULONG>(std::min<size_t>(f->fileViewSize, 0xFFFFFFFFu));
    return const_cast<BYTE*>(f->fileView);
  }
  if (!f || f->file.empty()) return nullptr;
  if (pcjFile) *pcjFile = static_cast<ULONG>(f->file.size());
  return f->file.data();
}

namespace zv::engine {
void* InstalledFontOf(FONTOBJ* pfo) {
  FontImpl* f = Find(g_fonts, pfo);
  return f ? f->installed.get() : nullptr;
}
}  // namespace zv::engine

ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) {
  XformImpl* x = Find(g_xforms, pxo);
  if (!x) return DDI_ERROR;
  if (pxform) *pxform = x->xform;
  return x->iKind;
}

BOOL XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut) {
  XformImpl* x = Find(g_xforms, pxo);
  if (!x || (iMode != XF_LTOL && iMode != XF_LTOFX) || (cPoints && (!pvIn || !pvOut))) return FALSE;
  // XF_LTOFX wants 28.4 fixed point, hence the factor 16. It is applied before rounding: x = 10
  // with eM11 = 1.05 gives 168, not the 176 that a rounded 11 would give.
  const double scale = iMode == XF_LTOFX ? 16.0 : 1.0;
  const XFORML& m = x->xform;
  auto round = [](double v) {
    // Rounds halves away from zero and then limits the result to 32 bits, because converting a
    // double beyond the range of LONG is undefined.
    const double r = v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
    return static_cast<LONG>(std::clamp(r, -2147483648.0, 2147483647.0));
  };
  for (ULONG i = 0; i < cPoints; ++i) {
    // Each point is read whole before its result is written, so input and output may be the same
    // array; memcpy also puts no demand on the alignment of either buffer.
    POINTL in;
    std::memcpy(&in, static_cast<const BYTE*>(pvIn) + i * sizeof(POINTL), sizeof in);
    const double px = static_cast<double>(in.x), py = static_cast<double>(in.y);
    const POINTL out{round((px * m.eM11 + py * m.eM21) * scale), round((px * m.eM12 + py * m.eM22) * scale)};
    std::memcpy(static_cast<BYTE*>(pvOut) + i * sizeof(POINTL), &out, sizeof out);
  }
  return TRUE;
}

// ---- Clips and paths ----------------------------------------------------------------------

ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL /*bAll*/, ULONG /*iType*/, ULONG /*iDirection*/, ULONG cLimit) {
  ClipImpl* c = Find(g_clips, pco);
  if (!c) return 0;
  c->next = 0;
  const ULONG count = static_cast<ULONG>(c->rects.size());
  // Answers the rectangle count, or 0xFFFFFFFF when there are more than the caller's limit. Five
  // rectangles with limit 3 give 0xFFFFFFFF; with limit 0 or 5 they give 5.
  return cLimit == 0 || cLimit >= count ? count : 0xFFFFFFFFu;
}

BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pv) {
  if (!pv || cj < sizeof(ULONG)) return FALSE;
  auto* pOut = reinterpret_cast<BYTE*>(pv);
  // The count is written as zero before anything can fail, so a caller that ignores the result
  // reads an empty batch.
  const ULONG zero = 0;
  std::memcpy(pOut, &zero, sizeof(zero));
  ClipImpl* c = Find(g_clips, pco);
  if (!c || cj < offsetof(ENUMRECTS, arcl) + sizeof(RECTL)) return FALSE;
  // Whole rectangles that fit behind the count. With room for 2, a clip of 5 comes out as 2, 2 and
  // 1; the result is TRUE twice and FALSE with the last batch, which still holds a rectangle.
  const size_t room = (cj - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL);
  const size_t n = std::min(room, c->rects.size() - std::min(c->next, c->rects.size()));
  std::memcpy(pOut + offsetof(ENUMRECTS, arcl), c->rects.data() + c->next, n * sizeof(RECTL));
  const ULONG count = static_cast<ULONG>(n);
  std::memcpy(pOut, &count, sizeof(count));
  c->next += n;
  return c->next < c->rects.size() ? TRUE : FALSE;
}

namespace {

// A device coordinate as a 28.4 fixed-point value, held to the range one
// holds.
FIX ToFix(LONG v) {
  // The largest whole coordinate whose 16-fold fits a signed 32-bit value: 0x7FFFFFF * 16 =
  // 0x7FFFFFF0. One more would overflow.
  constexpr LONG kMost = 0x7FFFFFF;
  return static_cast<FIX>(std::clamp(v, -kMost, kMost) * 16);
}

// The outline of a clip made of rectangles: one closed figure a rectangle,
// all turning the same way. The rectangles are first made the region's own
// (none overlapping), so the figures fill the clip's area under either fill
// mode.
std::vector<zv::engine::PathRun> RectsOutline(const std::vector<RECTL>& rects) {
  const zv::raster::Region region = zv::raster::Region::FromRects(rects.data(), rects.size());
  std::vector<zv::engine::PathRun> runs;
  runs.reserve(region.Rects().size());
  for (const RECTL& r : region.Rects()) {
    const FIX l = ToFix(r.left), t = ToFix(r.top), rt = ToFix(r.right), b = ToFix(r.bottom);
    // Corners run left-top, right-top, right-bottom, left-bottom for every rectangle. With one
    // direction throughout, shared edges cannot cancel areas under the winding rule.
    runs.push_back({PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, {{l, t}, {rt, t}, {rt, b}, {l, b}}});
  }
  return runs;
}

}  // namespace

PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco) {
  ClipImpl* c = Find(g_clips, pco);
  if (!c) return nullptr;
  PathImpl* p = nullptr;
  try {
    // The clip's own path wins, because it keeps the shape that the rectangles only approximate. A
    // clip with neither path nor rectangles has no outline, and the result is null.
    const std::vector<zv::engine::PathRun> outline = c->path.empty() ? RectsOutline(c->rects) : c->path;
    if (outline.empty()) return nullptr;
    p = NewPath(outline);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Marks the path as one the driver must give back; EngDeletePath frees only paths with this
  // mark. Those from MakePath belong to their shared_ptr and would otherwise be deleted twice.
  p->bFromClip = true;
  ++g_clipPaths;
  return &p->po;
}

void EngDeletePath(PATHOBJ* ppo) {
  PathImpl* p = Find(g_paths, ppo);
  if (!p || !p->bFromClip) return;
  --g_clipPaths;
  DeletePathImpl(p);
}

void PATHOBJ_vEnumStart(PATHOBJ* ppo) {
  if (PathImpl* p = Find(g_paths, ppo)) p->next = 0;
}

BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
  if (!ppd) return FALSE;
  *ppd = PATHDATA{};
  PathImpl* p = Find(g_paths, ppo);
  if (!p || p->next >= p->runs.size()) return FALSE;
  // The points stay in the path's storage and are valid until it is deleted. The result only says
  // whether more runs follow, so the last run arrives together with FALSE and still has to be
  // used.
  zv::engine::PathRun& run = p->runs[p->next++];
  ppd->flags = run.flags;
  ppd->count = static_cast<ULONG>(run.points.size());
  ppd->pptfx = run.points.data();
  return p->next < p->runs.size() ? TRUE : FALSE;
}

// ---- Brushes -------------------------------------------------------------------------------

PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
  if (!pbo) return nullptr;
  // A brush is realised once. The first request runs the driver's callback, which stores its data
  // through BRUSHOBJ_pvAllocRbrush; later requests return the stored pointer without calling the
  // driver.
  if (pbo->pvRbrush) return pbo->pvRbrush;
  BrushImpl* b = Find(g_brushes, pbo);
  if (!b || !b->spec.pfnRealize) return nullptr;
  if (!b->spec.pfnRealize(pbo, b->spec.psoTarget, b->spec.psoPattern, b->spec.psoMask, b->spec.pxlo,
                          b->spec.iHatch))
    return nullptr;
  return pbo->pvRbrush;
}

PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
  BrushImpl* b = Find(g_brushes, pbo);
  if (!b) return nullptr;
  // Rounds up to 8-byte units and adds one, so that cj = 0 still gives a real address: 20 bytes
  // become 27 / 8 + 1 = 4 units. A second call for the same brush invalidates the first pointer.
  b->rbrush.assign((static_cast<size_t>(cj) + 7) / 8 + 1, 0);
  pbo->pvRbrush = b->rbrush.data();
  return pbo->pvRbrush;
}

// ---- Constructors -----------------------------------------------------------------------------

namespace zv::engine {

std::shared_ptr<PATHOBJ> MakePath(const std::vector<PathRun>& runs) {
  PathImpl* impl = NewPath(runs);
  return std::shared_ptr<PATHOBJ>(&impl->po, [impl](PATHOBJ*) { DeletePathImpl(impl); });
}

std::shared_ptr<CLIPOBJ> MakeClip(const std::vector<RECTL>& rects, ULONG iUniq, const std::vector<PathRun>& path) {
  auto* impl = new ClipImpl;
  impl->rects = rects;
  impl->path = path;
  CLIPOBJ& co = impl->co;
  co.iUniq = iUniq;
  co.iMode = TC_RECTANGLES;
  // An empty list means an unrestricted clip, not one that hides everything. Its bounds stay zero
  // here, and a caller that needs them sets them afterwards.
  if (rects.empty()) {
    co.iDComplexity = DC_TRIVIAL;
  } else {
    co.rclBounds = rects.front();
    for (const RECTL& r : rects) {
      co.rclBounds.left = std::min(co.rclBounds.left, r.left);
      co.rclBounds.top = std::min(co.rclBounds.top, r.top);
      co.rclBounds.right = std::max(co.rclBounds.right, r.right);
      co.rclBounds.bottom = std::max(co.rclBounds.bottom, r.bottom);
    }
    co.iDComplexity = rects.size() == 1 ? DC_RECT : DC_COMPLEX;
    co.iFComplexity = rects.size() == 1 ? FC_RECT : FC_COMPLEX;
  }
  Add(g_clips, &impl->co, impl);
  return std::shared_ptr<CLIPOBJ>(&impl->co, [impl](CLIPOBJ*) {
    Remove(g_clips, &impl->co);
    delete impl;
  });
}

std::shared_ptr<XLATEOBJ> MakeXlate(const XlateSpec& spec) {
  auto* impl = new XlateImpl;
  impl->spec = spec;
  impl->xlo.iUniq = spec.iUniq;
  impl->xlo.flXlate = spec.flXlate;
  impl->xlo.cEntries = static_cast<ULONG>(impl->spec.vector.size());
  // Points into the object's own copy of the table, not into the caller's spec, which may be gone
  // while the translation is still in use.
  impl->xlo.pulXlate = impl->spec.vector.empty() ? nullptr : impl->spec.vector.data();
  Add(g_xlates, &impl->xlo, impl);
  return std::shared_ptr<XLATEOBJ>(&impl->xlo, [impl](XLATEOBJ*) {
    Remove(g_xlates, &impl->xlo);
    delete impl;
  });
}

std::shared_ptr<FONTOBJ> MakeFont(const FontSpec& spec) { return MakeFontWith(spec, nullptr, nullptr, 0); }

std::shared_ptr<FONTOBJ> MakeFontWith(const FontSpec& spec, std::shared_ptr<void> installed, const BYTE* file,
                                      size_t size) {
  auto* impl = new FontImpl;
  impl->installed = std::move(installed);
  impl->fileView = file;
  impl->fileViewSize = size;
  impl->fo.iUniq = spec.iUniq;
  impl->fo.iFace = spec.iFace;
  impl->fo.flFontType = spec.flFontType;
  impl->xform.iKind = spec.iXform;
  impl->xform.xform = spec.xform;
  impl->file = spec.fontFile;

  // The metrics with the character-set list and the names behind them.
  std::vector<BYTE> ifi(sizeof(IFIMETRICS));
  IFIMETRICS head = spec.metrics;
  // Appends a block and returns its offset from the start of the metrics. Padding to an even size
  // keeps the UTF-16 names aligned: a 3-byte character-set list takes 4 bytes, and the family name
  // starts behind them.
  auto append = [&ifi](const void* p, size_t cb) {
    const LONG at = static_cast<LONG>(ifi.size());
    ifi.insert(ifi.end(), static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + cb);
    while (ifi.size() % 2) ifi.push_back(0);
    return at;
  };
  head.dpCharSets = spec.charSets.empty() ? 0 : append(spec.charSets.data(), spec.charSets.size());
  auto name = [&append](const std::u16string& s) {
    return s.empty() ? 0 : append(s.c_str(), (s.size() + 1) * sizeof(char16_t));
  };
  head.dpwszFamilyName = name(spec.familyName);
  head.dpwszStyleName = name(spec.styleName);
  head.dpwszFaceName = name(spec.faceName);
  head.dpwszUniqueName = name(spec.uniqueName);
  head.cjThis = static_cast<ULONG>(ifi.size());
  // The header goes in last, when the offsets and total size are known. Writing it through a
  // pointer taken earlier would fail, because each append may move the buffer.
  std::memcpy(ifi.data(), &head, sizeof(head));
  impl->ifiStorage.assign((ifi.size() + 7) / 8, 0);
  std::memcpy(impl->ifiStorage.data(), ifi.data(), ifi.size());

  Add(g_fonts, &impl->fo, impl);
  // The transform is registered separately under its own address, so the deleter has to take out
  // both entries before the memory goes.
  Add(g_xforms, &impl->xform.xo, &impl->xform);
  return std::shared_ptr<FONTOBJ>(&impl->fo, [impl](FONTOBJ*) {
    Remove(g_fonts, &impl->fo);
    Remove(g_xforms, &impl->xform.xo);
    delete impl;
  });
}

std::shared_ptr<BRUSHOBJ> MakeBrush(const BrushSpec& spec) {
  auto* impl = new BrushImpl;
  impl->spec = spec;
  impl->bo.iSolidColor = spec.iSolidColor;
  Add(g_brushes, &impl->bo, impl);
  return std::shared_ptr<BRUSHOBJ>(&impl->bo, [impl](BRUSHOBJ*) {
    Remove(g_brushes, &impl->bo);
    delete impl;
  });
}

std::shared_ptr<XFORMOBJ> MakeXform(ULONG iKind, const XFORML& xform) {
  auto* impl = new XformImpl;
  impl->iKind = iKind;
  impl->xform = xform;
  Add(g_xforms, &impl->xo, impl);
  return std::shared_ptr<XFORMOBJ>(&impl->xo, [impl](XFORMOBJ*) {
    Remove(g_xforms, &impl->xo);
    delete impl;
  });
}

size_t PathCount() { return g_clipPaths.load(); }

}  // namespace zv::engine
