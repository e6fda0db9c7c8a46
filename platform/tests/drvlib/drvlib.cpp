// A graphics driver that draws nothing: each hook writes one line of what the
// engine handed it (read back with ZvTestDrvTakeLog), and the drawing hooks
// named in ZvTestDrvRefuse answer FALSE. It can be its own configuration
// library too (DrvDeviceCapabilities, DrvDocumentEvent, at the end).
#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <cstdint>
#include <cstring>

#include "platform/devmode.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/winddi.h"
#include "platform/winddiui.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"

namespace {

// Collects the text of every hook until ZvTestDrvTakeLog takes it away; nothing else removes
// lines.
std::string g_log;
// Hook names that answer FALSE. The names are plain strings compared exactly, so a name here must
// match the one passed to Refused.
std::set<std::string> g_refuse;
// Only one surface handle is kept: EnableSurface stores it and DisableSurface deletes it without
// looking at the DHPDEV it is given.
HSURF g_surface = nullptr;
// Device fonts offered by PDEVs enabled from now on (ZvTestDrvDeviceFonts).
bool g_deviceFonts = false;
// The technology and unprintable margin PDEVs enabled from now on report
// (ZvTestDrvTechnology): a plotter (0) without a margin unless set.
ULONG g_technology = 0;
POINTL g_physOffset{0, 0};

// What a DHPDEV of this driver points to. EnablePDEV allocates it, EnableSurface reads the
// engine's handle from it, and DisablePDEV deletes it.
struct Pdev {
  HDEV hdev = nullptr;
};

// The format attribute lets the compiler check the arguments against the format string, which is
// why the call sites cast their LONG, ULONG and enum values to int or unsigned.
void Line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Line(const char* fmt, ...) {
  char buf[512];
  va_list args;
  va_start(args, fmt);
  // Text beyond 511 characters is cut off here, but the newline is added afterwards, so even a cut
  // entry stays one line.
  vsnprintf(buf, sizeof(buf), fmt, args);
  va_end(args);
  g_log += buf;
  g_log += '\n';
}

bool Refused(const char* hook) { return g_refuse.count(hook) != 0; }

// Describes a clip as its kind and bounds, such as "rect[0,0,100,50]". A complex one also gets the
// count returned by the enumeration start and the word "path" if the engine yields one.
std::string Clip(CLIPOBJ* pco) {
  if (!pco) return "none";
  char buf[96];
  snprintf(buf, sizeof(buf), "%s[%d,%d,%d,%d]",
           pco->iDComplexity == DC_TRIVIAL ? "trivial" : pco->iDComplexity == DC_RECT ? "rect" : "complex",
           static_cast<int>(pco->rclBounds.left), static_cast<int>(pco->rclBounds.top),
           static_cast<int>(pco->rclBounds.right), static_cast<int>(pco->rclBounds.bottom));
  std::string s = buf;
  if (pco->iDComplexity == DC_COMPLEX) {
    const ULONG n = CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_ANY, 0);
    s += " rects=" + std::to_string(n);
    PATHOBJ* ppo = CLIPOBJ_ppoGetPath(pco);
    if (ppo) s += " path";
    // The path returned by CLIPOBJ_ppoGetPath belongs to the driver, so it has to be deleted here.
    EngDeletePath(ppo);
  }
  return s;
}

// Gives a solid brush as its six-digit colour value and a pattern brush as the number that
// RealizeBrush stored in it.
std::string Brush(BRUSHOBJ* pbo) {
  if (!pbo) return "none";
  if (pbo->iSolidColor != 0xFFFFFFFF) {
    char buf[16];
    snprintf(buf, sizeof(buf), "%06x", static_cast<unsigned>(pbo->iSolidColor));
    return buf;
  }
  // Asking for the realisation can make the engine call RealizeBrush. As callers evaluate this
  // while building their arguments, the RealizeBrush line lands in the log before the line of the
  // drawing hook.
  const ULONG* p = static_cast<const ULONG*>(BRUSHOBJ_pvGetRbrush(pbo));
  return p ? "realised " + std::to_string(*p) : "unrealised";
}

// Writes each enumerated record as its flags and raw 28.4 points: a record with flags 1 and the
// pixel point (1,2) reads "{1: 16,32}".
std::string Path(PATHOBJ* ppo) {
  std::string s;
  PATHOBJ_vEnumStart(ppo);
  BOOL more;
  do {
    PATHDATA pd{};
    // A FALSE answer means that this record is the last one, not that it is empty, so the record
    // is written before the loop condition is tested.
    more = PATHOBJ_bEnum(ppo, &pd);
    s += "{" + std::to_string(pd.flags) + ":";
    for (ULONG i = 0; i < pd.count; ++i)
      s += " " + std::to_string(pd.pptfx[i].x) + "," + std::to_string(pd.pptfx[i].y);
    s += "}";
  } while (more);
  return s;
}

// Logs the geometry, the flags and the first byte at pvScan0, enough to recognise the bits a test
// supplied. The uniqueness number is reduced to yes or no, which keeps its value out of the
// expected text.
std::string Surface(SURFOBJ* pso) {
  if (!pso) return "none";
  char buf[160];
  const BYTE* p = static_cast<const BYTE*>(pso->pvScan0);
  snprintf(buf, sizeof(buf), "fmt=%u %dx%d delta=%d flags=%u uniq=%s first=%u", static_cast<unsigned>(pso->iBitmapFormat),
           static_cast<int>(pso->sizlBitmap.cx), static_cast<int>(pso->sizlBitmap.cy), static_cast<int>(pso->lDelta),
           static_cast<unsigned>(pso->fjBitmap), pso->iUniq ? "yes" : "no", p ? static_cast<unsigned>(p[0]) : 0u);
  return buf;
}

// Goes up by one with each realised brush and is not reset, so a repeated number in the log shows
// that a realisation was reused.
ULONG g_brushId = 100;

// Reserves the brush's storage through the engine and puts a running number in its first ULONG,
// which Brush reads back later. The foreground shown is entry 1 of the colour vector, or 0 if
// there are fewer than two entries.
BOOL RealizeBrush(BRUSHOBJ* pbo, SURFOBJ*, SURFOBJ* psoPattern, SURFOBJ*, XLATEOBJ* pxlo, ULONG iHatch) {
  auto* p = static_cast<ULONG*>(BRUSHOBJ_pvAllocRbrush(pbo, 24));
  // Without storage the realisation fails, and Brush then reports "unrealised" for a null pointer.
  if (!p) return FALSE;
  *p = g_brushId++;
  const ULONG* v = pxlo ? XLATEOBJ_piVector(pxlo) : nullptr;
  Line("RealizeBrush hatch=%u pattern=%s fore=%06x", static_cast<unsigned>(iHatch),
       psoPattern ? Surface(psoPattern).c_str() : "none",
       v && pxlo->cEntries > 1 ? static_cast<unsigned>(v[1]) : 0u);
  return TRUE;
}

DHPDEV EnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG, HSURF*, ULONG, ULONG* pdevcaps, ULONG, DEVINFO* pdi, HDEV hdev, LPWSTR,
                  HANDLE) {
  // The engine passes the GDIINFO as an array of ULONG, so it has to be cast back before its
  // fields can be filled.
  auto* gdi = reinterpret_cast<GDIINFO*>(pdevcaps);
  gdi->ulHorzRes = 1000;
  gdi->ulVertRes = 1400;
  gdi->ulLogPixelsX = gdi->ulLogPixelsY = 300;
  gdi->cBitsPixel = 24;
  gdi->ulTechnology = g_technology;
  gdi->ptlPhysOffset = g_physOffset;
  pdi->flGraphicsCaps = GCAPS_BEZIERS;
  // This count tells the engine to ask for the number of fonts itself, by calling QueryFont with
  // face 0.
  if (g_deviceFonts) pdi->cFonts = 0xFFFFFFFF;
  Line("EnablePDEV orientation=%d", pdm ? static_cast<int>(pdm->dmOrientation) : -1);
  // Handed to the engine as an opaque handle; it stays allocated until DisablePDEV gets the same
  // handle back.
  auto* pdev = new Pdev;
  pdev->hdev = hdev;
  return reinterpret_cast<DHPDEV>(pdev);
}
void CompletePDEV(DHPDEV, HDEV) {}
void DisablePDEV(DHPDEV dhpdev) { delete reinterpret_cast<Pdev*>(dhpdev); }
HSURF EnableSurface(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  // Size and colour depth repeat what EnablePDEV reported (1000 by 1400 at 24 bits), so the two
  // places have to change together.
  HSURF h = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(dhpdev), SIZEL{1000, 1400}, BMF_24BPP);
  // Ties the surface to the engine's device handle and names the drawing calls that the driver
  // wants to receive for it.
  EngAssociateSurface(h, pdev->hdev, HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_LINETO | HOOK_FILLPATH);
  g_surface = h;
  return h;
}
void DisableSurface(DHPDEV) {
  EngDeleteSurface(g_surface);
  g_surface = nullptr;
}
BOOL ResetPDEV(DHPDEV, DHPDEV) {
  Line("ResetPDEV");
  return TRUE;
}
BOOL StartDoc(SURFOBJ*, LPWSTR, DWORD dwJobId) {
  Line("StartDoc job=%u", static_cast<unsigned>(dwJobId));
  return TRUE;
}
BOOL StartPage(SURFOBJ*) {
  Line("StartPage");
  return TRUE;
}
BOOL SendPage(SURFOBJ*) {
  Line("SendPage");
  return TRUE;
}
BOOL EndDoc(SURFOBJ*, FLONG) {
  Line("EndDoc");
  return TRUE;
}

BOOL LineTo(SURFOBJ*, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL*, MIX mix) {
  // The refusal comes before the log call, so a refused drawing hook leaves no line of its own.
  // The other drawing hooks follow the same order.
  if (Refused("LineTo")) return FALSE;
  Line("LineTo %d,%d-%d,%d clip=%s brush=%s mix=%x", static_cast<int>(x1), static_cast<int>(y1),
       static_cast<int>(x2), static_cast<int>(y2), Clip(pco).c_str(), Brush(pbo).c_str(), static_cast<unsigned>(mix));
  return TRUE;
}
// Logs the destination, raster operation, clip, brush and source. The mask, the source point and
// the brush origin are not logged, so a test can't see them here.
BOOL BitBlt(SURFOBJ*, SURFOBJ* psoSrc, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prcl, POINTL*, POINTL*,
            BRUSHOBJ* pbo, POINTL*, ROP4 rop4) {
  if (Refused("BitBlt")) return FALSE;
  Line("BitBlt [%d,%d,%d,%d] rop=%x clip=%s brush=%s src=%s xlate=%u", static_cast<int>(prcl->left),
       static_cast<int>(prcl->top), static_cast<int>(prcl->right), static_cast<int>(prcl->bottom),
       static_cast<unsigned>(rop4), Clip(pco).c_str(), Brush(pbo).c_str(), Surface(psoSrc).c_str(),
       pxlo ? static_cast<unsigned>(pxlo->flXlate) : 0u);
  return TRUE;
}
BOOL StretchBlt(SURFOBJ*, SURFOBJ* psoSrc, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ*, COLORADJUSTMENT* pca, POINTL*,
                RECTL* prclDest, RECTL* prclSrc, POINTL*, ULONG iMode) {
  // "JPEG" is an extra name that is no hook: it refuses only sources in JPEG format, while
  // stretches of ordinary bitmaps still go through.
  if (Refused("StretchBlt") || (psoSrc && psoSrc->iBitmapFormat == BMF_JPEG && Refused("JPEG"))) return FALSE;
  Line("StretchBlt [%d,%d,%d,%d] from [%d,%d,%d,%d] mode=%u clip=%s src=%s contrast=%d",
       static_cast<int>(prclDest->left), static_cast<int>(prclDest->top), static_cast<int>(prclDest->right),
       static_cast<int>(prclDest->bottom), static_cast<int>(prclSrc->left), static_cast<int>(prclSrc->top),
       static_cast<int>(prclSrc->right), static_cast<int>(prclSrc->bottom), static_cast<unsigned>(iMode),
       Clip(pco).c_str(), Surface(psoSrc).c_str(), pca ? pca->caContrast : -1);
  return TRUE;
}
// Text: the font, the string and where its glyphs go, read the way a
// driver reads them (the positions enumerated when the string has no array).
BOOL TextOut(SURFOBJ*, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL*, RECTL* prclOpaque, BRUSHOBJ* pboFore,
             BRUSHOBJ* pboOpaque, POINTL*, MIX) {
  if (Refused("TextOut")) return FALSE;
  // Names inside the metrics are byte offsets from the start of the structure, not pointers, and
  // an offset of 0 means that there is no name. The log then keeps "?".
  const IFIMETRICS* pifi = FONTOBJ_pifi(pfo);
  std::string face = "?";
  if (pifi && pifi->dpwszFaceName) {
    face.clear();
    for (const char16_t* p = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(pifi) + pifi->dpwszFaceName); *p; ++p)
      face += *p < 128 ? static_cast<char>(*p) : '?';
  }
  std::string positions;
  const bool pgp = pstro->pgp != nullptr;
  // Stays 0 when the string brings its own position array, so "runs" above 0 shows that the
  // positions were enumerated.
  ULONG runs = 0;
  if (pgp) {
    for (ULONG i = 0; i < pstro->cGlyphs; ++i)
      positions += " " + std::to_string(pstro->pgp[i].ptl.x) + "," + std::to_string(pstro->pgp[i].ptl.y);
  } else {
    STROBJ_vEnumStart(pstro);
    BOOL more;
    do {
      ULONG c = 0;
      GLYPHPOS* gp = nullptr;
      // Each call replaces the run's count and pointer, so the positions are copied out before the
      // next one. The last run arrives together with FALSE.
      more = STROBJ_bEnum(pstro, &c, &gp);
      ++runs;
      for (ULONG i = 0; i < c; ++i) positions += " " + std::to_string(gp[i].ptl.x) + "," + std::to_string(gp[i].ptl.y);
    } while (more);
  }
  ULONG ink = 0;
  // Glyph images are fetched one at a time and only when there is an array to read the handles
  // from; a string without one logs ink=0. Glyphs whose image can't be had add nothing.
  for (ULONG i = 0; pgp && i < pstro->cGlyphs; ++i) {
    HGLYPH hg = pstro->pgp[i].hg;
    void* data = nullptr;
    if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, &data) == 1) {
      const GLYPHBITS* gb = static_cast<GLYPHDATA*>(data)->gdf.pgb;
      // Rows are padded to whole bytes: an image 10 pixels wide and 12 high takes 2 * 12 = 24
      // bytes.
      const size_t n = ((gb->sizlBitmap.cx + 7) / 8) * static_cast<size_t>(gb->sizlBitmap.cy);
      for (size_t b = 0; b < n; ++b) ink += static_cast<ULONG>(__builtin_popcount(gb->aj[b]));
    }
  }
  Line("TextOut n=%u face=%s type=%x accel=%x inc=%u pgp=%s runs=%u ink=%u clip=%s fore=%s opaque=%s%s at%s",
       static_cast<unsigned>(pstro->cGlyphs), face.c_str(), static_cast<unsigned>(pfo->flFontType),
       static_cast<unsigned>(pstro->flAccel), static_cast<unsigned>(pstro->ulCharInc), pgp ? "yes" : "no",
       static_cast<unsigned>(runs), static_cast<unsigned>(ink), Clip(pco).c_str(), Brush(pboFore).c_str(),
       Brush(pboOpaque).c_str(), prclOpaque ? "" : "(none)", positions.c_str());
  // Device fonts get a second line with their glyph handles and text, as the engine has to have
  // mapped characters through the glyph set from QueryFontTree. One character per glyph is assumed
  // when the text is read.
  if (pfo->flFontType & FO_TYPE_DEVICE) {
    std::string handles;
    for (ULONG i = 0; pgp && i < pstro->cGlyphs; ++i) handles += " " + std::to_string(pstro->pgp[i].hg);
    std::string text;
    for (ULONG i = 0; pstro->pwszOrg && i < pstro->cGlyphs; ++i) text += static_cast<char>(pstro->pwszOrg[i]);
    Line("  device face=%u hg%s text=%s", static_cast<unsigned>(pfo->iFace), handles.c_str(), text.c_str());
  }
  return TRUE;
}

// ---- Device fonts: two faces, ZvMono (ANSI, fixed) and ZvSymbol (symbol),
// each with the glyphs A to Z on handles 1 to 26; a glyph's advance is
// 10 + its handle pixels.
struct FaceMetrics {
  // Has to stay the first member: QueryFont hands out its address, and the name offsets are
  // counted from there.
  IFIMETRICS ifi;
  char16_t name[16];
};

FaceMetrics MakeFace(const char16_t* name, BYTE charSet, BYTE pitch) {
  FaceMetrics f{};
  // The size covers the name behind the metrics as well, because the offsets below point past the
  // end of IFIMETRICS itself.
  f.ifi.cjThis = sizeof(FaceMetrics);
  f.ifi.dpwszFamilyName = f.ifi.dpwszFaceName = static_cast<LONG>(offsetof(FaceMetrics, name));
  // Copies at most 15 characters; the zeroed array keeps the 16th as the terminator.
  for (size_t i = 0; name[i] && i < 15; ++i) f.name[i] = name[i];
  f.ifi.jWinCharSet = charSet;
  f.ifi.jWinPitchAndFamily = pitch;
  f.ifi.usWinWeight = 400;
  f.ifi.fwdUnitsPerEm = 1000;
  f.ifi.fwdAveCharWidth = 600;
  f.ifi.fwdMaxCharInc = 600;
  f.ifi.wcFirstChar = u'A';
  f.ifi.wcLastChar = u'Z';
  f.ifi.wcDefaultChar = u'Z';
  // Font units with y pointing up: 800 above the baseline and 200 below it, together the 1000
  // units of the em.
  f.ifi.rclFontBox = RECTL{0, 800, 600, -200};
  return f;
}

// Face numbers start at 1, so face 1 is entry 0. The entries are static because the engine
// receives pointers into them.
FaceMetrics g_faces[2] = {MakeFace(u"ZvMono", 0, 0x31), MakeFace(u"ZvSymbol", 2, 0x02)};

// Keeps the handle array right behind the glyph set, so that a single size in cjThis covers both.
struct GlyphSetStorage {
  FD_GLYPHSET set;
  HGLYPH handles[26];
};
GlyphSetStorage g_glyphSet;

IFIMETRICS* QueryFont(DHPDEV, ULONG_PTR, ULONG iFace, ULONG_PTR*) {
  Line("QueryFont face=%u", static_cast<unsigned>(iFace));
  // Face 0 is the question of how many fonts there are; the answer 2 travels in the pointer value
  // and must not be dereferenced.
  if (iFace == 0) return reinterpret_cast<IFIMETRICS*>(ULONG_PTR{2});
  return iFace <= 2 ? &g_faces[iFace - 1].ifi : nullptr;
}

PVOID QueryFontTree(DHPDEV, ULONG_PTR, ULONG iFace, ULONG iMode, ULONG_PTR* pid) {
  Line("QueryFontTree face=%u mode=%u", static_cast<unsigned>(iFace), static_cast<unsigned>(iMode));
  if (pid) *pid = 0;
  // Only the character-to-glyph mapping is offered. Other modes, such as kerning pairs, get null.
  if (iMode != QFT_GLYPHSET) return nullptr;
  g_glyphSet.set.cjThis = sizeof(g_glyphSet);
  g_glyphSet.set.cGlyphsSupported = 26;
  g_glyphSet.set.cRuns = 1;
  g_glyphSet.set.awcrun[0].wcLow = u'A';
  g_glyphSet.set.awcrun[0].cGlyphs = 26;
  // One run from A to Z: "A" gets handle 1 and "Z" handle 26, leaving 0 unused.
  for (HGLYPH h = 0; h < 26; ++h) g_glyphSet.handles[h] = h + 1;
  g_glyphSet.set.awcrun[0].phg = g_glyphSet.handles;
  return &g_glyphSet.set;
}

LONG QueryFontData(DHPDEV, FONTOBJ* pfo, ULONG iMode, HGLYPH, GLYPHDATA*, PVOID pv, ULONG cj) {
  XFORML xf{};
  XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(pfo), &xf);
  // The scale is the em height in pixels, rounded: eM22 of 0.05 pixels per unit gives 0.05 * 1000
  // = 50.
  Line("QueryFontData mode=%u face=%u type=%x scale=%d", static_cast<unsigned>(iMode),
       static_cast<unsigned>(pfo->iFace), static_cast<unsigned>(pfo->flFontType),
       static_cast<int>(xf.eM22 * 1000 + 0.5f));
  // Answers the maximum extents alone, and only into a buffer large enough; anything else gets -1.
  // The request has been logged by then.
  if (iMode != QFD_MAXEXTENTS || !pv || cj < sizeof(FD_DEVICEMETRICS)) return -1;
  auto* dm = static_cast<FD_DEVICEMETRICS*>(pv);
  POINTL v[2] = {{0, 800}, {0, 200}};
  // Takes the ascent and descent from font units to 28.4 device units in place. At eM22 = 0.05,
  // 800 units become 40 pixels, stored as 640, and 200 units become 160.
  XFORMOBJ_bApplyXform(FONTOBJ_pxoGetXform(pfo), XF_LTOFX, 2, v, v);
  dm->fxMaxAscender = v[0].y;
  dm->fxMaxDescender = v[1].y;
  dm->cxMax = 31;
  dm->lNonLinearExtLeading = 2 * 16;
  return sizeof(FD_DEVICEMETRICS);
}

// Unlike the drawing hooks, this one logs before it checks for a refusal, so a test sees the
// request even when it is turned down.
BOOL QueryAdvanceWidths(DHPDEV, FONTOBJ* pfo, ULONG iMode, HGLYPH* phg, PVOID pv, ULONG c) {
  Line("QueryAdvanceWidths mode=%u face=%u n=%u", static_cast<unsigned>(iMode), static_cast<unsigned>(pfo->iFace),
       static_cast<unsigned>(c));
  if (Refused("QueryAdvanceWidths")) return FALSE;
  // Widths are in sixteenths of a pixel: "A" with handle 1 gives (10 + 1) * 16 = 176, which is 11
  // pixels. They don't depend on the font's size.
  for (ULONG i = 0; i < c; ++i) static_cast<USHORT*>(pv)[i] = static_cast<USHORT>((10 + phg[i]) * 16);
  return TRUE;
}

// Asks the engine to work with glyph handles only, without bitmaps or outlines, which suits fonts
// that live in the device.
ULONG GetGlyphMode(DHPDEV, FONTOBJ* pfo) {
  Line("GetGlyphMode face=%u type=%x", static_cast<unsigned>(pfo->iFace), static_cast<unsigned>(pfo->flFontType));
  return FO_HGLYPHS;
}
BOOL FillPath(SURFOBJ*, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL*, MIX, FLONG fl) {
  if (Refused("FillPath")) return FALSE;
  Line("FillPath %s clip=%s brush=%s fill=%u", Path(ppo).c_str(), Clip(pco).c_str(), Brush(pbo).c_str(),
       static_cast<unsigned>(fl));
  return TRUE;
}
BOOL StrokePath(SURFOBJ*, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL*, LINEATTRS* pla, MIX) {
  if (Refused("StrokePath")) return FALSE;
  std::string style;
  // Style entries are a union: geometric lines hold floats and cosmetic ones integers, so
  // LA_GEOMETRIC decides which member is read. Floats are cut to whole numbers, so 2.5 is logged
  // as 2.
  for (ULONG i = 0; pla && i < pla->cstyle; ++i)
    style += " " + std::to_string(static_cast<int>(pla->fl & LA_GEOMETRIC ? pla->pstyle[i].e : pla->pstyle[i].l));
  // The width follows the same union rule as the style entries. The last value is only the kind of
  // transform, as a null matrix pointer asks for nothing more.
  Line("StrokePath %s brush=%s fl=%u width=%g join=%u cap=%u style=%s xform=%u", Path(ppo).c_str(),
       Brush(pbo).c_str(), static_cast<unsigned>(pla->fl),
       pla->fl & LA_GEOMETRIC ? static_cast<double>(pla->elWidth.e) : static_cast<double>(pla->elWidth.l),
       static_cast<unsigned>(pla->iJoin), static_cast<unsigned>(pla->iEndCap), style.c_str(),
       static_cast<unsigned>(XFORMOBJ_iGetXform(pxo, nullptr)));
  (void)pco;
  return TRUE;
}
BOOL StrokeAndFillPath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*, POINTL*, MIX,
                       FLONG) {
  if (Refused("StrokeAndFillPath")) return FALSE;
  Line("StrokeAndFillPath");
  return TRUE;
}

// Casts a hook to the table's generic function type by way of void (*)(). The cast drops the
// signature, so the compiler won't notice a hook whose parameters differ from what the engine
// passes.
template <class F>
DRVFN Fn(ULONG index, F f) {
  return DRVFN{index, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f))};
}

// The engine finds hooks by index, so their order is free. A hook that isn't listed here is never
// called, however complete its function is.
const DRVFN g_table[] = {
    Fn(INDEX_DrvEnablePDEV, &EnablePDEV),     Fn(INDEX_DrvCompletePDEV, &CompletePDEV),
    Fn(INDEX_DrvDisablePDEV, &DisablePDEV),   Fn(INDEX_DrvEnableSurface, &EnableSurface),
    Fn(INDEX_DrvDisableSurface, &DisableSurface), Fn(INDEX_DrvResetPDEV, &ResetPDEV),
    Fn(INDEX_DrvStartDoc, &StartDoc),         Fn(INDEX_DrvStartPage, &StartPage),
    Fn(INDEX_DrvSendPage, &SendPage),         Fn(INDEX_DrvEndDoc, &EndDoc),
    Fn(INDEX_DrvLineTo, &LineTo),             Fn(INDEX_DrvBitBlt, &BitBlt),
    Fn(INDEX_DrvStretchBlt, &StretchBlt),     Fn(INDEX_DrvFillPath, &FillPath),
    Fn(INDEX_DrvStrokePath, &StrokePath),     Fn(INDEX_DrvStrokeAndFillPath, &StrokeAndFillPath),
    Fn(INDEX_DrvRealizeBrush, &RealizeBrush),   Fn(INDEX_DrvTextOut, &TextOut),
    Fn(INDEX_DrvQueryFont, &QueryFont),         Fn(INDEX_DrvQueryFontTree, &QueryFontTree),
    Fn(INDEX_DrvQueryFontData, &QueryFontData), Fn(INDEX_DrvQueryAdvanceWidths, &QueryAdvanceWidths),
    Fn(INDEX_DrvGetGlyphMode, &GetGlyphMode),
};

}  // namespace

ZV_EXPORT BOOL DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
  // Only the user-mode question is answered, with 1. A buffer smaller than a DWORD fails without
  // reporting the needed size.
  if (dwMode != DRVQUERY_USERMODE || cbBuf < sizeof(DWORD)) return FALSE;
  *static_cast<DWORD*>(pBuffer) = 1;
  *pcbNeeded = sizeof(DWORD);
  return TRUE;
}
ZV_EXPORT BOOL DrvEnableDriver(ULONG, ULONG, DRVENABLEDATA* pded) {
  pded->iDriverVersion = DDI_DRIVER_VERSION_NT5_01;
  pded->c = sizeof(g_table) / sizeof(g_table[0]);
  // The field isn't const, hence the cast. The engine gets a pointer and not a copy, which works
  // because the table lives as long as the library is loaded.
  pded->pdrvfn = const_cast<DRVFN*>(g_table);
  return TRUE;
}
ZV_EXPORT void DrvDisableDriver() {}

// The lines written since the last call; the hooks to refuse from now on.
ZV_EXPORT size_t ZvTestDrvTakeLog(char* pBuffer, size_t cb) {
  // Takes at most cb bytes and adds no terminator, so callers must use the returned length. What
  // doesn't fit stays for the next call: 300 bytes read through a 256-byte buffer come as 256 and
  // then 44.
  const size_t n = g_log.size() < cb ? g_log.size() : cb;
  g_log.copy(pBuffer, n);
  g_log.erase(0, n);
  return n;
}
// Whether PDEVs enabled from now on offer the two device fonts.
ZV_EXPORT void ZvTestDrvDeviceFonts(BOOL bOffer) { g_deviceFonts = bOffer != FALSE; }
// The technology and the unprintable margin of PDEVs enabled from now on.
ZV_EXPORT void ZvTestDrvTechnology(ULONG iTechnology, LONG xOffset, LONG yOffset) {
  g_technology = iTechnology;
  g_physOffset = POINTL{xOffset, yOffset};
}
// Replaces the whole set with the space-separated names given, so "LineTo BitBlt" refuses those
// two and null or an empty string refuses nothing.
ZV_EXPORT void ZvTestDrvRefuse(const char* pszHooks) {
  g_refuse.clear();
  std::string all = pszHooks ? pszHooks : "";
  size_t at = 0;
  while (at < all.size()) {
    const size_t end = all.find(' ', at);
    g_refuse.insert(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
}

// As a driver's configuration file: DrvDeviceCapabilities answers the index
// plus 100 (plus 1000 when handed a printer handle), writes
// "<device name>;<dmOrientation or ->" into the buffer and then changes the
// DEVMODE it was handed.
ZV_EXPORT DWORD DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap, void* pvOutput,
                                      DEVMODEW* pDevMode) {
  if (pvOutput) {
    std::u16string text = pDeviceName ? pDeviceName : u"";
    text += u';';
    if (pDevMode) {
      for (char c : std::to_string(pDevMode->dmOrientation)) text += static_cast<char16_t>(c);
    } else {
      text += u'-';
    }
    // Copies the terminator too. The function isn't told the buffer's size, so the caller has to
    // provide enough room for the name, the semicolon, the number and the terminator.
    std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<char16_t*>(pvOutput));
  }
  // Done after the text is written, so the text shows the orientation as it was handed in while
  // the caller can see whether its own DEVMODE was touched.
  if (pDevMode) pDevMode->dmOrientation = 99;
  return iDevCap + 100u + (hPrinter ? 1000u : 0u);
}

// ---- The driver as its own configuration library ---------------------------------
// When the driver entry names this file as its configuration file too, the
// engine calls its DrvDocumentEvent: each event writes a line. CREATEDCPRE
// and RESETDCPRE hand back a movable global block with the DEVMODE given,
// its orientation set to 7 (8 at a reset), which their POST events free.

namespace {

// The filter's answer: the events listed (answer 1), or none (answer 0).
std::vector<DWORD> g_filter;
// Kept apart from the list, because an empty list that is answered differs from no answer at all.
bool g_filterAnswers = false;
int g_failEvent = 0;
DWORD g_failError = 0;

// Tells apart a null handle, the all-ones handle and any other one, so the log doesn't depend on
// real handle values.
const char* Who(HDC hdc) {
  if (!hdc) return "null";
  return hdc == reinterpret_cast<HDC>(~uintptr_t{0}) ? "all-ones" : "dc";
}

DEVMODEW* HandOut(const DEVMODEW* pdm, short orientation) {
  if (!pdm) return nullptr;
  // Private driver data follows the public part directly, so both sizes are needed to copy the
  // DEVMODE whole.
  const size_t cb = size_t{pdm->dmSize} + pdm->dmDriverExtra;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, cb);
  // The block stays locked while the engine uses it, which keeps the pointer valid; Release undoes
  // the lock before it frees the block.
  auto* p = h ? static_cast<DEVMODEW*>(GlobalLock(h)) : nullptr;
  if (!p) return nullptr;
  std::memcpy(p, pdm, cb);
  p->dmOrientation = orientation;
  return p;
}

// Finds the block from the pointer alone and reports whether it was really freed. Null, which
// HandOut returns when it is given no DEVMODE, gives false.
bool Release(const DEVMODEW* pdm) {
  HGLOBAL h = pdm ? GlobalHandle(pdm) : nullptr;
  if (!h) return false;
  GlobalUnlock(h);
  return GlobalFree(h) == nullptr;
}

}  // namespace

// Logs the event first, then answers. Events that hand something back return on their own when
// they succeed; those that break out of the switch reach the failure check at the end, where the
// chosen event turns into -1.
ZV_EXPORT INT DrvDocumentEvent(HANDLE, HDC hdc, INT iEsc, ULONG, PVOID pvIn, ULONG cbOut, PVOID pvOut) {
  switch (iEsc) {
    case DOCUMENTEVENT_QUERYFILTER: {
      Line("Event QUERYFILTER hdc=%s", Who(hdc));
      if (!g_filterAnswers) return 0;
      auto* f = static_cast<DOCEVENT_FILTER*>(pvOut);
      // A buffer too small for the whole list counts as no answer, so the list is never handed
      // over in part.
      if (!f || cbOut < DocEventFilterSize(g_filter.size()) || f->cElementsAllocated < g_filter.size()) return 0;
      for (size_t i = 0; i < g_filter.size(); ++i) f->aDocEventCall[i] = g_filter[i];
      f->cElementsReturned = static_cast<UINT>(g_filter.size());
      return 1;
    }
    case DOCUMENTEVENT_CREATEDCPRE: {
      const auto* pre = static_cast<const DOCEVENT_CREATEDCPRE*>(pvIn);
      Line("Event CREATEDCPRE hdc=%s orientation=%d", Who(hdc), pre->pdm ? static_cast<int>(pre->pdm->dmOrientation) : -1);
      // Leaves before the output is written, so a failing event hands out no block that somebody
      // would have to free.
      if (g_failEvent == iEsc) break;
      *static_cast<DEVMODEW**>(pvOut) = HandOut(pre->pdm, 7);
      return 1;
    }
    case DOCUMENTEVENT_RESETDCPRE: {
      // Here the input is a pointer to the DEVMODE pointer, whereas CREATEDCPRE gets a structure
      // that contains one.
      const DEVMODEW* pdm = *static_cast<DEVMODEW* const*>(pvIn);
      Line("Event RESETDCPRE hdc=%s orientation=%d", Who(hdc), pdm ? static_cast<int>(pdm->dmOrientation) : -1);
      if (g_failEvent == iEsc) break;
      *static_cast<DEVMODEW**>(pvOut) = HandOut(pdm, 8);
      return 1;
    }
    // The input points to the pointer that the PRE event handed out. "freed=1" in the log
    // therefore proves that the engine gave the same block back.
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_RESETDCPOST:
      Line("Event %s hdc=%s freed=%d", iEsc == DOCUMENTEVENT_CREATEDCPOST ? "CREATEDCPOST" : "RESETDCPOST", Who(hdc),
           Release(*static_cast<DEVMODEW* const*>(pvIn)) ? 1 : 0);
      break;
    case DOCUMENTEVENT_STARTDOC: {
      const DOCINFOW* pdi = *static_cast<const DOCINFOW* const*>(pvIn);
      char name[64] = {};
      // Stops one short of the array's end, so the zeroed last element terminates names of 63
      // characters or more.
      for (size_t i = 0; pdi && pdi->lpszDocName && pdi->lpszDocName[i] && i + 1 < sizeof(name); ++i)
        name[i] = static_cast<char>(pdi->lpszDocName[i]);
      Line("Event STARTDOC hdc=%s doc=%s", Who(hdc), name);
      break;
    }
    case DOCUMENTEVENT_STARTDOCPOST:
      Line("Event STARTDOCPOST hdc=%s job=%d", Who(hdc), static_cast<int>(*static_cast<const LONG*>(pvIn)));
      break;
    case DOCUMENTEVENT_ESCAPE:
      Line("Event ESCAPE hdc=%s esc=%d", Who(hdc), static_cast<const DOCEVENT_ESCAPE*>(pvIn)->iEscape);
      break;
    case DOCUMENTEVENT_STARTPAGE: Line("Event STARTPAGE hdc=%s", Who(hdc)); break;
    case DOCUMENTEVENT_ENDPAGE: Line("Event ENDPAGE hdc=%s", Who(hdc)); break;
    case DOCUMENTEVENT_ENDDOC: Line("Event ENDDOC hdc=%s", Who(hdc)); break;
    case DOCUMENTEVENT_ENDDOCPOST: Line("Event ENDDOCPOST hdc=%s", Who(hdc)); break;
    case DOCUMENTEVENT_ABORTDOC: Line("Event ABORTDOC hdc=%s", Who(hdc)); break;
    case DOCUMENTEVENT_DELETEDC: Line("Event DELETEDC hdc=%s", Who(hdc)); break;
    default: Line("Event %d hdc=%s", iEsc, Who(hdc)); break;
  }
  // The error is set right before returning, after the log call, so nothing in between can
  // overwrite it.
  if (g_failEvent == iEsc) {
    SetLastError(g_failError);
    return -1;
  }
  return 1;
}

// The filter from now on: the events listed (null: the filter answers 0);
// the event that fails (-1 with the error), or 0.
ZV_EXPORT void ZvTestDrvEvents(const DWORD* pEvents, size_t cEvents, BOOL bAnswer, int iFailEvent, DWORD dwError) {
  // The flag bAnswer, not the pointer, decides whether the filter answers: a count of 0 with
  // bAnswer set gives an empty list and the answer 1. A null pointer is fine only with a count of
  // 0.
  g_filter.assign(pEvents, pEvents + cEvents);
  g_filterAnswers = bAnswer != FALSE;
  g_failEvent = iFailEvent;
  g_failError = dwError;
}
