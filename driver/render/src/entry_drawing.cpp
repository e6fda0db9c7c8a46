// The drawing hooks: every drawing call of the graphics engine becomes a
// capture record (with the object records it needs before it), or is refused
// so that the engine breaks it into simpler calls. Nothing is rendered here.
#define ZV_DEBUG_PREFIX "Jt UMCore: "
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "framework/debug.h"
#include "framework/modeldata/record.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "pdev_internal.h"
#include "platform/spooler.h"
#include "render/jpeg_check.h"
#include "render/jthd_record.h"
#include "render/printer.h"

namespace render_detail {

// These raster operations give the same result whatever the brush is: black, white, inverted or
// unchanged target. Zero stands for a mix byte that was not set.
bool MixIgnoresBrush(ULONG rop2) {
  return rop2 == 0 || rop2 == R2_BLACK || rop2 == R2_NOT || rop2 == R2_NOP || rop2 == R2_WHITE;
}
// The low byte of a mix is the foreground operation, the next byte the background one; the brush
// matters if either needs it. 0x0B0B (R2_NOP twice) gives false, 0x0D0B gives true because the
// background byte is R2_COPYPEN.
bool MixUsesBrush(MIX mix) { return !(MixIgnoresBrush(mix & 0xFF) && MixIgnoresBrush((mix >> 8) & 0xFF)); }

// Hooks answer TRUE when this holds: the engine then takes the call as done and does not retry it
// with simpler calls, and nothing is recorded.
bool Ignoring(const CPrinter& printer) {
  if (!(printer.m_dwFlags & kPrinterFlagIgnorePostScript)) return false;
  DebugPrint("Ignoring the GDI call\n");
  return true;
}

// A trivial clip needs no region, and a single rectangle is already carried by the record's
// rclBounds, so just the remaining cases go to ManageRegion. Call it before the record is written,
// since the record has to carry the id.
ULONG BitBlockClip(CPrinter& printer, CLIPOBJ* pco) {
  if (!pco || pco->iDComplexity == DC_TRIVIAL) return kRegionIdNone;
  if (pco->iDComplexity == DC_RECT && pco->iMode == TC_RECTANGLES) return kRegionIdBounds;
  return CNtKernel::ManageRegion(&printer, pco);
}

}  // namespace render_detail

namespace {

using render_detail::BitBlockClip;
using render_detail::Ignoring;
using render_detail::MixIgnoresBrush;
using render_detail::MixUsesBrush;

// Realised brushes are numbered from here, one counter for the process, so
// that their ids never meet the solid colours 0 to 0xFFFFFF.
ULONG g_ulNextBrushId = kBrushIdFirstRealized;

constexpr ULONG kBrushRealizationSize = 24;
constexpr ULONG kWhite = 0x00FFFFFF;
// Both bytes have equal nibbles (A and A, C and C), so by the test in RopUsesBrush this operation
// needs no pattern. That is why DrvCopyBits can record it with kBrushIdNone.
constexpr ROP4 kRopCopyBits = 0xAACC;
constexpr size_t kPdMainColorMode = 408;
constexpr size_t kPdMainPreview = 997;
constexpr DWORD kColorModeMono = 2;
constexpr size_t kModelJpegFlags = 190;
constexpr size_t kSetupPermissions = offsetof(PRINTER_SETUP, dwPdlOptionFlags);
constexpr size_t kSetupJpegFlags = offsetof(PRINTER_SETUP, sAdminFlags.dwFlags);
constexpr DWORD kSetupJpegOff = 1u << 5;
constexpr DWORD kSetupReadSize = 6936;

// A ROP4 uses the pattern when a ROP3 of it depends on the pattern.
bool RopUsesBrush(ROP4 rop4) {
  // In a ROP3 byte the high nibble holds the results for pattern bit 1 and the low nibble those
  // for pattern bit 0, so equal nibbles mean the pattern has no effect. 0xCCCC gives false; 0xF0F0
  // gives true because 0 differs from F. Either byte is enough.
  return (rop4 & 0x0F) != ((rop4 >> 4) & 0x0F) || ((rop4 >> 8) & 0x0F) != ((rop4 >> 12) & 0x0F);
}


// Reads a field by offset, with the block's own dwSize as the limit. A width of 1 reads a byte,
// any other width a WORD. Without a main block the value is 0, so callers have to treat 0 as the
// default.
DWORD MainValue(const CPrinter& printer, size_t offset, size_t width) {
  const BYTE* pMain = printer.GetMainBlock();
  if (!pMain) return 0;
  const DWORD cb = reinterpret_cast<const PrivateBlockHeader*>(pMain)->dwSize;
  return width == 1 ? render_detail::BlockValue<BYTE>(pMain, cb, offset)
                    : render_detail::BlockValue<WORD>(pMain, cb, offset);
}

// Refused only when the clip is complex, the printer is not in GDI mode and bit 0 of the setup's
// option flags is clear. A null clip is never refused.
bool ComplexClipRefused(const CPrinter& printer, const CLIPOBJ* pco) {
  return pco && pco->iDComplexity == DC_COMPLEX && !printer.IsGdiMode() &&
         !(render_detail::SetupDword(printer.m_setup, kSetupPermissions) & 1u);
}

// Whether the job can take JPEG data as it is.
bool CanTakeJpeg(const CPrinter& printer) {
  // Class 3 takes JPEG data unconditionally. Classes 0 and 13 need the model's flag and a colour
  // mode other than mono, and every other class is turned down. A missing model header counts as
  // flag not set.
  if (printer.IsGdiMode()) return false;
  const BYTE pdl = printer.GetPdlClass();
  if (pdl == 3) return true;
  if (pdl != 0 && pdl != 13) return false;
  const ModelDataRecord* pHeader = printer.m_pModelHeader;
  const DWORD flags = pHeader ? render_detail::BlockValue<DWORD>(pHeader, pHeader->dwLength, kModelJpegFlags) : 0;
  return (flags & 1u) && (MainValue(printer, kPdMainColorMode, 2) & 7u) != kColorModeMono;
}

// The brush id of a call: -2 when the call uses no brush; a solid colour
// passes the colour adjustment first. False when a brush is needed and none
// can be had.
bool BrushId(CPrinter& printer, BRUSHOBJ* pbo, SURFOBJ* pso, bool bUsed, ULONG* pId) {
  *pId = kBrushIdNone;
  // No brush needed is a success with kBrushIdNone. Callers must therefore test the return value
  // and not the id to notice a failure.
  if (!bUsed) return true;
  // Only solid colours are adjusted; iSolidColor of a pattern brush lies above the limit and must
  // not be changed. The new colour is stored in the BRUSHOBJ itself, because GetBrushId is given
  // that object and not a colour.
  if (pbo && g_DocState.bColorAdjust && pbo->iSolidColor <= kBrushIdMaxSolid)
    pbo->iSolidColor = printer.AdjustColor(pbo->iSolidColor);
  *pId = printer.GetBrushId(pbo, pso);
  return *pId != kBrushIdNone;
}


// The clip's bounds win over the target rectangle. With neither, the bounds are an empty rectangle
// at the origin.
RECTL BoundsOf(const CLIPOBJ* pco, const RECTL* prclTarget) {
  if (pco) return pco->rclBounds;
  return prclTarget ? *prclTarget : RECTL{};
}

POINTL PointOr0(const POINTL* p) { return p ? *p : POINTL{}; }

// A path as records carry it: subpaths of {flags, count, points}, built in
// the PDEV's scratch buffer.
struct PathBytes {
  const BYTE* pData = nullptr;
  ULONG cb = 0;
};

// Walks the path twice, first to measure it and then to copy it, because the buffer must be large
// enough before the first byte is written. Returns false for a null path, one that is too large,
// or when there is no buffer.
bool EnumeratePath(CPrinter& printer, PATHOBJ* ppo, PathBytes* pOut) {
  if (!ppo) return false;
  // First pass: the size; second: the bytes.
  unsigned long long cbTotal = 0;
  PATHOBJ_vEnumStart(ppo);
  BOOL bMore;
  do {
    PATHDATA pd{};
    bMore = PATHOBJ_bEnum(ppo, &pd);
    // Summed in 64 bits so that large point counts cannot wrap. A subpath of 3 points adds its
    // header and 3 * 8 = 24 bytes.
    cbTotal += sizeof(JtHdSubpath) + (pd.pptfx ? static_cast<unsigned long long>(pd.count) * sizeof(POINTFIX) : 0);
  } while (bMore);
  // The limit is tested before the total is narrowed to a DWORD on the next line.
  if (cbTotal > kJtHdBlockSize * 512ull) return false;
  // Asks for at least 32 bytes per curve, so 100 curves request 3200 bytes even if the measured
  // size is smaller. The test on the curve count keeps the product at or below 0x20000000, well
  // inside a DWORD.
  const DWORD cbWanted = std::max<DWORD>(static_cast<DWORD>(cbTotal), ppo->cCurves > 0x1000000 ? 0 : ppo->cCurves * 32);
  BYTE* pBuf = printer.GetScratchBuffer(cbWanted);
  if (!pBuf) return false;
  size_t at = 0;
  // The enumeration has to be restarted; the first pass left it at its end.
  PATHOBJ_vEnumStart(ppo);
  do {
    PATHDATA pd{};
    bMore = PATHOBJ_bEnum(ppo, &pd);
    // When the engine reports no more data this is the last subpath, which SubpathFlags is told
    // through its second argument. A null point array is written as a count of 0, in step with the
    // measuring pass.
    JtHdSubpath sub{render_detail::SubpathFlags(pd.flags, !bMore), pd.pptfx ? pd.count : 0};
    const size_t cbPoints = static_cast<size_t>(sub.cPoints) * sizeof(POINTFIX);
    if (at + sizeof(sub) + cbPoints > cbTotal) return false;  // the path changed under us
    std::memcpy(pBuf + at, &sub, sizeof(sub));
    at += sizeof(sub);
    if (cbPoints) std::memcpy(pBuf + at, pd.pptfx, cbPoints);
    at += cbPoints;
  } while (bMore);
  // The bytes stay in the printer's scratch buffer and are not owned by the caller. They have to
  // be written before anything asks for that buffer again.
  pOut->pData = pBuf;
  pOut->cb = static_cast<ULONG>(at);
  return true;
}

// Line attributes of the stroke records.
DWORD LineFlags(const LINEATTRS* pla) {
  if (!pla) return 0;
  DWORD fl = 0;
  if (pla->fl & LA_GEOMETRIC) fl |= kLineGeometric;
  if (pla->fl & LA_ALTERNATE) fl |= kLineAlternate;
  if (pla->fl & LA_STARTGAP) fl |= kLineStartGap;
  // Round joins and round end caps have no flag of their own: when neither the bevel nor the miter
  // bit is set the join is round, and likewise for the caps.
  if (pla->iJoin == JOIN_BEVEL) fl |= kLineJoinBevel;
  if (pla->iJoin == JOIN_MITER) fl |= kLineJoinMiter;
  if (pla->iEndCap == ENDCAP_SQUARE) fl |= kLineEndSquare;
  if (pla->iEndCap == ENDCAP_BUTT) fl |= kLineEndButt;
  return fl;
}

FLOAT LineWidth(const LINEATTRS* pla) {
  if (!pla) return 0;
  // elWidth is a union: a geometric line keeps its width as a float, a cosmetic one as an integer.
  // Reading the wrong member would give a meaningless width.
  return (pla->fl & LA_GEOMETRIC) ? pla->elWidth.e : static_cast<FLOAT>(pla->elWidth.l);
}

ULONG StyleBytes(const LINEATTRS* pla) {
  // A style of 3 entries gives 12 bytes. Counts of 0x10000 and above are treated as no style,
  // which holds the product to 0x3FFFC bytes at most, and 0 tells the stroke hooks to write no
  // style block.
  return pla && pla->pstyle && pla->cstyle && pla->cstyle < 0x10000 ? pla->cstyle * sizeof(FLOAT_LONG) : 0;
}

// The style scale of a geometric line; false when the transform scales x
// and y differently or turns (the stroke hook then refuses).
bool StyleScale(const LINEATTRS* pla, XFORMOBJ* pxo, bool bUniformOnly, FLOAT* pScale) {
  *pScale = 1.0f;
  // Cosmetic lines are not scaled by the transform, so they keep the factor 1.
  if (!pla || !(pla->fl & LA_GEOMETRIC) || !pxo) return true;
  XFORML xf{};
  const ULONG kind = XFORMOBJ_iGetXform(pxo, &xf);
  // The other kinds, identity and pure translation among them, do not change lengths, so 1 stays
  // correct.
  if (kind != GX_SCALE && kind != GX_GENERAL) return true;
  // In this mode the function cannot fail, which is why DrvStrokeAndFillPath ignores its result.
  // The factor keeps the sign of eM11.
  if (!bUniformOnly) {
    *pScale = xf.eM11;
    return true;
  }
  // One factor can describe the style only if both axes scale alike and nothing is rotated or
  // sheared. Scales of 2 and -2 give 2, since a mirror image does not change dash lengths; 2 and 3
  // are refused.
  if (std::fabs(xf.eM11) != std::fabs(xf.eM22) || xf.eM12 != 0 || xf.eM21 != 0) return false;
  *pScale = std::fabs(xf.eM11);
  return true;
}

DWORD FillOptions(FLONG flOptions) {
  DWORD options = kPathOptionsBase;
  if (flOptions & FP_ALTERNATEMODE) options |= kPathOptionAlternate;
  if (flOptions & FP_WINDINGMODE) options |= kPathOptionWinding;
  return options;
}

// Writes a record's fixed part and its trailing blocks.
template <class T>
void WriteWithTrailing(CPrinter& printer, T& rec, BYTE type, WORD flags, const PathBytes& path, const void* pTail,
                       ULONG cbTail, BOOL bFlushAfter = FALSE) {
  // The header's length covers the fixed part, the path and the tail, although they go out in up
  // to three writes. The pieces must follow each other directly and in this order, because offsets
  // such as dpStyle are computed from it.
  const JtHdRecord hdr = MakeJtHdRecord(type, static_cast<DWORD>(sizeof(T)) + path.cb + cbTail, flags);
  std::memcpy(&rec, &hdr, sizeof(hdr));  // every record starts with its header
  const bool bTrailing = path.cb || cbTail;
  // The caller's flush request is passed on with the last piece only, so a record is not flushed
  // halfway through.
  printer.WriteRecord(&rec, sizeof(T), TRUE, bTrailing ? FALSE : bFlushAfter, sizeof(JtHdRecord));
  if (path.cb) printer.WriteRecord(path.pData, path.cb, FALSE, cbTail ? FALSE : bFlushAfter, 0);
  if (cbTail) printer.WriteRecord(pTail, cbTail, FALSE, bFlushAfter, 0);
}

// Ids of the surfaces of a bit-block call; the flags tell which of source
// and mask were not among the last four seen.
struct BlockSurfaces {
  ULONG idTarget = kBitmapIdNone;
  ULONG idSource = kBitmapIdNone;
  ULONG idMask = kBitmapIdNone;
  WORD wFlags = 0;
};

BlockSurfaces SurfaceIds(CPrinter& printer, SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, XLATEOBJ* pxlo,
                         bool bMaskFlag) {
  BlockSurfaces ids;
  // The target comes first because its id is an argument of the source lookup below.
  ids.idTarget = printer.GetSurfaceId(psoTrg, pxlo, XO_DESTPALETTE, 0, nullptr);
  if (psoSrc) {
    BOOL bSeen = FALSE;
    ids.idSource = printer.GetSurfaceId(psoSrc, pxlo, XO_SRCPALETTE, ids.idTarget, &bSeen);
    if (!bSeen) ids.wFlags |= kJtHdTempSource;
  }
  if (psoMask) {
    BOOL bSeen = FALSE;
    ids.idMask = printer.GetSurfaceId(psoMask, nullptr, XO_SRCPALETTE, 0, &bSeen);
    // DrvCopyBits passes false for bMaskFlag, as it has no mask at all.
    if (!bSeen && bMaskFlag) ids.wFlags |= kJtHdTempMask;
  }
  return ids;
}

// A read of the device surface: the target becomes white, nothing is
// recorded.
BOOL EraseForDeviceRead(SURFOBJ* psoTrg, RECTL* prclTrg) {
  return EngEraseSurface(psoTrg, prclTrg, kWhite);
}

// Any source that is not an engine bitmap counts as the device surface. A null source does not:
// such a call is a plain fill.
bool ReadsDevice(const SURFOBJ* psoSrc) { return psoSrc && psoSrc->iType != STYPE_BITMAP; }

// The StretchBlt record with or without raster operation.
template <class T>
void FillStretch(T& blt, const BlockSurfaces& ids, ULONG idClip, CLIPOBJ* pco, RECTL* prclDest, RECTL* prclSrc,
                 POINTL* pptlHTOrg, POINTL* pptlMask, ULONG iMode, bool bColorAdjust, DWORD dpColorAdjust) {
  blt.rclBounds = BoundsOf(pco, prclDest);
  blt.dwTarget = ids.idTarget;
  blt.dwSource = ids.idSource;
  blt.dwMask = ids.idMask;
  blt.dwRegionId = idClip;
  // Without a source rectangle the field keeps the zeros the caller's record was initialised with.
  if (prclSrc) blt.rclSource = *prclSrc;
  if (prclDest) blt.rclDest = *prclDest;
  blt.ptlHalftoneOrg = PointOr0(pptlHTOrg);
  blt.ptlMask = ids.idMask ? PointOr0(pptlMask) : POINTL{};
  blt.iMode = iMode;
  // Offset of the colour adjustment from the start of the record. The callers pass the size of the
  // whole record, since the adjustment follows it directly with no path between; 0 means there is
  // none.
  blt.dpColorAdjust = bColorAdjust ? dpColorAdjust : 0;
}

// The start of the line and path hooks: the PDEV, the blank page, the
// ignore flag, the refusals (complex clips; bRefused for the hook's own),
// then the target's id and the brush id. bAnswer tells that the hook answers
// `answer` at once.
struct LineHookStart {
  CPrinter* pPrinter = nullptr;
  ULONG idTarget = kBitmapIdNone;
  ULONG idBrush = kBrushIdNone;
  bool bAnswer = false;
  BOOL answer = FALSE;
};

LineHookStart StartLineHook(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, bool bBrushUsed, bool bRefused,
                            const char* pszHook) {
  LineHookStart start;
  // Assumed to be a refusal until everything has succeeded: each early return below then answers
  // FALSE, except the ignore case, which sets TRUE. Only the last step lets the hook go on.
  start.bAnswer = true;
  start.pPrinter = CNtKernel::PrinterFromSurface(pso);
  if (!start.pPrinter) return start;
  CPrinter& printer = *start.pPrinter;
  // Cleared before any refusal, so a page on which a call was ignored or turned down no longer
  // counts as blank.
  g_DocState.bBlankPage = FALSE;
  if (Ignoring(printer)) {
    start.answer = TRUE;
    return start;
  }
  // Refusals come before the surface and brush lookups, so no ids are requested for a call that
  // will not be recorded.
  if (ComplexClipRefused(printer, pco) || bRefused) return start;
  start.idTarget = printer.GetSurfaceId(pso, nullptr, XO_DESTPALETTE, 0, nullptr);
  if (!BrushId(printer, pbo, pso, bBrushUsed, &start.idBrush)) {
    DebugPrint("CNtKernel::%s(): Error - Could not get a valid brush!\n", pszHook);
    return start;
  }
  start.bAnswer = false;
  return start;
}

// The start of the bit-block hooks: the PDEV, the blank page, a read of the
// device surface (the target turns white, nothing is recorded), a JPEG
// source the job cannot take (bJpegTest) and the ignore flag. bAnswer tells
// that the hook answers `answer` at once.
struct BlockHookStart {
  CPrinter* pPrinter = nullptr;
  bool bAnswer = true;
  BOOL answer = FALSE;
};

BlockHookStart StartBlockHook(SURFOBJ* psoTrg, SURFOBJ* psoSrc, RECTL* prclTrg, bool bJpegTest) {
  BlockHookStart start;
  start.pPrinter = CNtKernel::PrinterFromSurface(psoTrg);
  // A call without a printer or target rectangle is answered FALSE through the struct's defaults.
  // The block hooks rely on this and use *prclTrg without a test of their own.
  if (!start.pPrinter || !prclTrg) return start;
  g_DocState.bBlankPage = FALSE;
  // The order decides the answer. A device read is served even while calls are being ignored, and
  // an unusable JPEG source is refused even then, so the engine gets the chance to decompose it.
  if (ReadsDevice(psoSrc)) {
    start.answer = EraseForDeviceRead(psoTrg, prclTrg);
  } else if (bJpegTest && psoSrc && psoSrc->iBitmapFormat == BMF_JPEG && !CanTakeJpeg(*start.pPrinter)) {
    start.answer = FALSE;
  } else if (Ignoring(*start.pPrinter)) {
    start.answer = TRUE;
  } else {
    start.bAnswer = false;
  }
  return start;
}

// The fields every path record has: the clip's region, the path, the
// bounds, the brush origin, the curve count and the mix. False when the path
// cannot be had.
template <class T>
bool FillPathFields(CPrinter& printer, T& rec, PATHOBJ* ppo, CLIPOBJ* pco, POINTL* pptlBrushOrg, MIX mix,
                    PathBytes* pPath) {
  // The region id is obtained before the path is enumerated, so nothing else comes between filling
  // the scratch buffer and writing the record but plain field assignments.
  rec.dwRegionId = CNtKernel::ManageRegion(&printer, pco);
  if (!EnumeratePath(printer, ppo, pPath)) return false;
  // There is no target rectangle to fall back on, so a path without a clip gets empty bounds.
  rec.rclBounds = BoundsOf(pco, nullptr);
  rec.ptlBrushOrg = PointOr0(pptlBrushOrg);
  rec.cCurves = ppo->cCurves;
  rec.dwMix = mix;
  return true;
}

}  // namespace

// ---- Bit-block transfers ------------------------------------------------------

BOOL CNtKernel::DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                          RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                          ROP4 rop4) {
  ZV_TRACE_SCOPE("CNtKernel::DrvBitBlt()");
  const BlockHookStart start = StartBlockHook(psoTrg, psoSrc, prclTrg, false);
  if (start.bAnswer) return start.answer;
  CPrinter* pPrinter = start.pPrinter;

  // The surface, brush and region ids are all collected before the BitBlt record is written, so
  // that the object records they refer to stand ahead of it in the stream.
  const BlockSurfaces ids = SurfaceIds(*pPrinter, psoTrg, psoSrc, psoMask, pxlo, true);
  ULONG idBrush;
  if (!BrushId(*pPrinter, pbo, psoTrg, RopUsesBrush(rop4), &idBrush) && psoSrc) {
    DebugPrint("CNtKernel::DrvBitBlt(): Error - Could not get a valid brush!\n");
    return FALSE;
  }
  JtHdBitBlt rec{};
  rec.dwRegionId = BitBlockClip(*pPrinter, pco);
  rec.rclBounds = BoundsOf(pco, prclTrg);
  rec.dwTarget = ids.idTarget;
  rec.dwSource = ids.idSource;
  rec.dwMask = ids.idMask;
  rec.dwBrushId = idBrush;
  rec.rclDest = *prclTrg;
  rec.ptlSource = psoSrc ? PointOr0(pptlSrc) : POINTL{};
  rec.ptlMask = psoMask ? PointOr0(pptlMask) : POINTL{};
  // Origins are recorded only for surfaces and brushes the call really uses; the others stay zero
  // whatever pointers the engine passed.
  rec.ptlBrushOrg = idBrush != kBrushIdNone ? PointOr0(pptlBrush) : POINTL{};
  rec.dwRop = rop4;
  WriteWithTrailing(*pPrinter, rec, kJtHdBitBlt, ids.wFlags, {}, nullptr, 0);
  return TRUE;
}

BOOL CNtKernel::DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                            POINTL* pptlSrc) {
  ZV_TRACE_SCOPE("CNtKernel::DrvCopyBits()");
  CPrinter* pPrinter = PrinterFromSurface(psoDest);
  // When the device surface is being read the destination is an ordinary bitmap, and the printer
  // can then be found only through the source.
  if (!pPrinter) pPrinter = PrinterFromSurface(psoSrc);
  if (!pPrinter || !psoDest || !prclDest) return FALSE;
  g_DocState.bBlankPage = FALSE;
  if (ReadsDevice(psoSrc)) {
    // Remembers which bitmap was filled with white in place of real device content. A later copy
    // from that bitmap is recognised by its handle and marked below.
    pPrinter->m_hLastErasedSurface = psoDest->hsurf;
    return EraseForDeviceRead(psoDest, prclDest);
  }
  // This test must stay behind the device read above, whose destination is normally a bitmap. From
  // here on only copies to the device are recorded.
  if (psoDest->iType != STYPE_DEVICE) return FALSE;
  if (Ignoring(*pPrinter)) return TRUE;

  const BlockSurfaces ids = SurfaceIds(*pPrinter, psoDest, psoSrc, nullptr, pxlo, false);
  JtHdBitBlt rec{};
  rec.dwRegionId = BitBlockClip(*pPrinter, pco);
  rec.rclBounds = BoundsOf(pco, prclDest);
  rec.dwTarget = ids.idTarget;
  rec.dwSource = ids.idSource;
  rec.dwBrushId = kBrushIdNone;
  rec.rclDest = *prclDest;
  rec.ptlSource = PointOr0(pptlSrc);
  rec.dwRop = kRopCopyBits;
  // Tells the reader of the record that the source holds an erased read-back and not real image
  // data. A zero handle is excluded, since it would match a stored null handle and mark an
  // unrelated surface.
  if (psoSrc && psoSrc->hsurf && psoSrc->hsurf == pPrinter->m_hLastErasedSurface) rec.dwFlags = kBitBltSourceReadBack;
  WriteWithTrailing(*pPrinter, rec, kJtHdBitBlt, ids.wFlags, {}, nullptr, 0);
  return TRUE;
}

BOOL CNtKernel::DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                              COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                              POINTL* pptlMask, ULONG iMode) {
  ZV_TRACE_SCOPE("CNtKernel::DrvStretchBlt()");
  // The last argument turns on the JPEG test: a JPEG source the job cannot take is answered FALSE,
  // so the engine has to deliver the image in another form.
  const BlockHookStart start = StartBlockHook(psoDest, psoSrc, prclDest, true);
  if (start.bAnswer) return start.answer;
  CPrinter* pPrinter = start.pPrinter;

  const BlockSurfaces ids = SurfaceIds(*pPrinter, psoDest, psoSrc, psoMask, pxlo, true);
  JtHdStretchBlt rec{};
  const ULONG idClip = BitBlockClip(*pPrinter, pco);
  FillStretch(rec, ids, idClip, pco, prclDest, prclSrc, pptlHTOrg, pptlMask, iMode, pca != nullptr, sizeof(rec));
  // The colour adjustment, if there is one, trails the record. Unlike the other block hooks this
  // one asks for a flush after the last piece.
  WriteWithTrailing(*pPrinter, rec, kJtHdStretchBlt, ids.wFlags, {}, pca, pca ? kJtHdColorAdjustSize : 0, TRUE);
  return TRUE;
}

BOOL CNtKernel::DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                 COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                 POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4) {
  ZV_TRACE_SCOPE("CNtKernel::DrvStretchBltROP()");
  const BlockHookStart start = StartBlockHook(psoDest, psoSrc, prclDest, false);
  if (start.bAnswer) return start.answer;
  CPrinter* pPrinter = start.pPrinter;

  const BlockSurfaces ids = SurfaceIds(*pPrinter, psoDest, psoSrc, psoMask, pxlo, true);
  ULONG idBrush;
  if (!BrushId(*pPrinter, pbo, psoDest, RopUsesBrush(rop4), &idBrush)) {
    DebugPrint("CNtKernel::DrvStretchBltROP(): Error - Could not get a valid brush!\n");
    return FALSE;
  }
  JtHdStretchBltRop rec{};
  const ULONG idClip = BitBlockClip(*pPrinter, pco);
  // The common part is filled through rec.blt, but the offset passed is the size of the whole
  // record, because the adjustment follows the brush and raster operation fields too.
  FillStretch(rec.blt, ids, idClip, pco, prclDest, prclSrc, pptlHTOrg, pptlMask, iMode, pca != nullptr, sizeof(rec));
  rec.dwBrushId = idBrush;
  rec.dwRop = rop4;
  WriteWithTrailing(*pPrinter, rec, kJtHdStretchBltRop, ids.wFlags, {}, pca, pca ? kJtHdColorAdjustSize : 0);
  return TRUE;
}

// ---- Area fills and lines ------------------------------------------------------------

BOOL CNtKernel::DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  ZV_TRACE_SCOPE("CNtKernel::DrvPaint()");
  CPrinter* pPrinter = PrinterFromSurface(pso);
  // Unlike the other hooks this one needs a clip: it defines the area to paint, and its bounds are
  // read below without a test.
  if (!pso || !pco || !pPrinter) return FALSE;
  g_DocState.bBlankPage = FALSE;
  if (Ignoring(*pPrinter)) return TRUE;

  JtHdPaint rec{};
  rec.dwTarget = pPrinter->GetSurfaceId(pso, nullptr, XO_DESTPALETTE, 0, nullptr);
  ULONG idBrush;
  if (!BrushId(*pPrinter, pbo, pso, MixUsesBrush(mix), &idBrush)) {
    DebugPrint("CNtKernel::DrvPaint(): Error - Could not get a valid brush!\n");
    return FALSE;
  }
  // Goes to ManageRegion directly, without the shortcuts of BitBlockClip for trivial and
  // rectangular clips.
  rec.dwRegionId = ManageRegion(pPrinter, pco);
  rec.rclBounds = pco->rclBounds;
  rec.dwBrushId = idBrush;
  rec.ptlBrushOrg = PointOr0(pptlBrushOrg);
  rec.dwMix = mix;
  WriteWithTrailing(*pPrinter, rec, kJtHdPaint, 0, {}, nullptr, 0);
  return TRUE;
}

BOOL CNtKernel::DrvLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                          RECTL* /*prclBounds*/, MIX mix) {
  ZV_TRACE_SCOPE("CNtKernel::DrvLineTo()");
  // Only the foreground byte of the mix decides whether a line needs its brush. For 0x0D0B (R2_NOP
  // in the foreground) no brush is looked up, although MixUsesBrush would ask for one.
  const LineHookStart start = StartLineHook(pso, pco, pbo, !MixIgnoresBrush(mix & 0xFF), false, "DrvLineTo");
  if (start.bAnswer) return start.answer;
  CPrinter* pPrinter = start.pPrinter;
  JtHdLineTo rec{};
  rec.dwTarget = start.idTarget;
  const ULONG idBrush = start.idBrush;
  rec.dwRegionId = ManageRegion(pPrinter, pco);
  // Lines may run in any direction, so the box is sorted: from (10, 50) to (40, 20) it becomes 10,
  // 20, 40, 50. It serves as the bounds only when there is no clip.
  const RECTL box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  rec.rclBounds = BoundsOf(pco, &box);
  rec.dwBrushId = idBrush;
  rec.ptlStart = {x1, y1};
  rec.ptlEnd = {x2, y2};
  rec.dwMix = mix;
  WriteWithTrailing(*pPrinter, rec, kJtHdLineTo, 0, {}, nullptr, 0);
  return TRUE;
}

// ---- Paths ------------------------------------------------------------------------------

BOOL CNtKernel::DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                            FLONG flOptions) {
  ZV_TRACE_SCOPE("CNtKernel::DrvFillPath()");
  const LineHookStart start = StartLineHook(pso, pco, pbo, MixUsesBrush(mix), false, "DrvFillPath");
  if (start.bAnswer) return start.answer;
  CPrinter* pPrinter = start.pPrinter;
  JtHdFillPath rec{};
  rec.dwTarget = start.idTarget;
  rec.dwBrushId = start.idBrush;
  PathBytes path;
  // Fails for a null path, an oversized one or a lack of memory; the record itself has not been
  // written at that point.
  if (!FillPathFields(*pPrinter, rec, ppo, pco, pptlBrushOrg, mix, &path)) return FALSE;
  rec.dwOptions = FillOptions(flOptions);
  WriteWithTrailing(*pPrinter, rec, kJtHdFillPath, 0, path, nullptr, 0);
  return TRUE;
}

BOOL CNtKernel::DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                              POINTL* pptlBrushOrg, LINEATTRS* pla, MIX mix) {
  ZV_TRACE_SCOPE("CNtKernel::DrvStrokePath()");
  FLOAT scale;
  // Worked out before StartLineHook so that it can be handed in as the hook's own refusal. The
  // page is then still marked as not blank, and the ignore flag still takes precedence.
  const bool bScaleRefused = !StyleScale(pla, pxo, true, &scale);
  const LineHookStart start = StartLineHook(pso, pco, pbo, MixUsesBrush(mix), bScaleRefused, "DrvStrokePath");
  if (start.bAnswer) return start.answer;
  CPrinter* pPrinter = start.pPrinter;
  JtHdStrokePath rec{};
  rec.dwTarget = start.idTarget;
  rec.dwPenBrush = start.idBrush;
  PathBytes path;
  if (!FillPathFields(*pPrinter, rec, ppo, pco, pptlBrushOrg, mix, &path)) return FALSE;
  // Null line attributes are allowed: the style is then empty, and flags, width and miter limit
  // are recorded as 0.
  const ULONG cbStyle = StyleBytes(pla);
  rec.flLineAttrs = LineFlags(pla);
  rec.eWidth = LineWidth(pla);
  rec.eStyleScale = scale;
  rec.eMiterLimit = pla ? pla->eMiterLimit : 0;
  rec.dwOptions = kStrokePathOptions;
  // Offset of the style array from the start of the record. It comes after the fixed part and the
  // path, so a path of 100 bytes puts it at sizeof(rec) + 100; 0 means a solid line.
  rec.dpStyle = cbStyle ? static_cast<DWORD>(sizeof(rec)) + path.cb : 0;
  WriteWithTrailing(*pPrinter, rec, kJtHdStrokePath, 0, path, cbStyle ? pla->pstyle : nullptr, cbStyle);
  return TRUE;
}

BOOL CNtKernel::DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                     LINEATTRS* pla, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                     FLONG flOptions) {
  ZV_TRACE_SCOPE("CNtKernel::DrvStrokeAndFillPath()");
  CPrinter* pPrinter = PrinterFromSurface(pso);
  if (!pPrinter) return FALSE;
  g_DocState.bBlankPage = FALSE;
  // The combined call is refused in GDI mode, for refused clips and when the preview value is set.
  // The engine then falls back to simpler calls.
  if (pPrinter->IsGdiMode() || ComplexClipRefused(*pPrinter, pco) || MainValue(*pPrinter, kPdMainPreview, 1) != 0)
    return FALSE;
  if (Ignoring(*pPrinter)) return TRUE;

  JtHdStrokeAndFillPath rec{};
  rec.dwTarget = pPrinter->GetSurfaceId(pso, nullptr, XO_DESTPALETTE, 0, nullptr);
  // The single mix of the call decides for both brushes, so the pen and fill brushes are looked up
  // together or not at all.
  const bool bUsed = MixUsesBrush(mixFill);
  ULONG idStroke, idFill;
  if (!BrushId(*pPrinter, pboStroke, pso, bUsed, &idStroke) || !BrushId(*pPrinter, pboFill, pso, bUsed, &idFill)) {
    DebugPrint("CNtKernel::DrvStrokeAndFillPath(): Error - Could not get a valid brush!\n");
    return FALSE;
  }
  PathBytes path;
  // Comes after both brush lookups; the path bytes then stay untouched in the scratch buffer until
  // the record is written.
  if (!FillPathFields(*pPrinter, rec, ppo, pco, pptlBrushOrg, mixFill, &path)) return FALSE;
  FLOAT scale;
  // With false for bUniformOnly the call always succeeds and sets the scale, so there is no result
  // to test.
  StyleScale(pla, pxo, false, &scale);
  const ULONG cbStyle = StyleBytes(pla);
  rec.dwPenBrush = idStroke;
  rec.dwFillBrush = idFill;
  rec.flLineAttrs = LineFlags(pla);
  rec.eWidth = LineWidth(pla);
  rec.eStyleScale = scale;
  rec.eMiterLimit = pla ? pla->eMiterLimit : 0;
  rec.dwOptions = FillOptions(flOptions);
  rec.dpStyle = cbStyle ? static_cast<DWORD>(sizeof(rec)) + path.cb : 0;
  WriteWithTrailing(*pPrinter, rec, kJtHdStrokeAndFillPath, 0, path, cbStyle ? pla->pstyle : nullptr, cbStyle);

  // Languages that cannot clip a stroke to a rectangle list get the fill and
  // the stroke once more from the engine.
  const BYTE pdl = pPrinter->GetPdlClass();
  if ((pdl == 1 || pdl == 2 || pdl == 4) && pco && pco->iDComplexity == DC_COMPLEX && pco->iMode == TC_RECTANGLES)
    return FALSE;
  return TRUE;
}

// ---- Brushes ---------------------------------------------------------------------------

BOOL CNtKernel::DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* /*psoMask*/,
                                XLATEOBJ* pxlo, ULONG iHatch) {
  ZV_TRACE_SCOPE("CNtKernel::DrvRealizeBrush()");
  g_DocState.bBlankPage = FALSE;
  CPrinter* pPrinter = PrinterFromSurface(psoTarget);
  if (!pPrinter) return FALSE;
  CPrinter& printer = *pPrinter;
  // The engine owns this memory and keeps it with the brush. Only the first ULONG is filled here,
  // with the id under which the brush is recorded.
  auto* pRealization = static_cast<ULONG*>(BRUSHOBJ_pvAllocRbrush(pbo, kBrushRealizationSize));
  if (!pRealization) {
    DebugPrint("CNtKernel::DrvRealizeBrush(): Error allocating brush ref memory!\n");
    return FALSE;
  }
  // Taken only after the allocation succeeded; each realisation gets a new number, even if the
  // same pattern is realised again.
  const ULONG id = g_ulNextBrushId++;
  *pRealization = id;

  // Standard hatches are recorded by style number alone, and a pattern surface passed along with
  // them is not read.
  if (iHatch < HS_DDI_MAX) {
    JtHdHatchBrush rec{};
    rec.brush.dwBrushId = id;
    rec.brush.dwBitmapId = printer.GetSurfaceId(psoTarget, nullptr, XO_DESTPALETTE, 0, nullptr);
    rec.brush.dwStyle = iHatch;
    rec.crFore = 0;
    rec.crBack = kWhite;
    // The defaults of black on white are replaced only if the translation is a table with at least
    // two entries: entry 1 is the foreground, entry 0 the background. Checking cEntries keeps the
    // reads inside the table.
    if (pxlo && (pxlo->flXlate & XO_TABLE) && pxlo->pulXlate && pxlo->cEntries >= 2) {
      rec.crFore = pxlo->pulXlate[1];
      rec.crBack = pxlo->pulXlate[0];
    }
    rec.brush.hdr = MakeJtHdRecord(kJtHdBrush, sizeof(rec));
    printer.WriteRecord(&rec, sizeof(rec), TRUE, FALSE, sizeof(JtHdRecord));
    return TRUE;
  }
  // Neither hatch nor pattern: the realisation succeeds without a record and holds the id that
  // means no brush.
  if (!psoPattern) {
    *pRealization = kBrushIdNone;
    return TRUE;
  }
  if (!psoPattern->pvBits) return TRUE;

  JtHdPatternBrush rec{};
  rec.brush.dwBrushId = id;
  rec.brush.dwBitmapId = printer.GetSurfaceId(psoTarget, nullptr, XO_DESTPALETTE, 0, nullptr);
  rec.brush.dwStyle = kBrushStylePattern;
  switch (psoPattern->iBitmapFormat) {
    case BMF_4BPP: case BMF_4RLE: rec.cBitsPerPel = 4; break;
    case BMF_8BPP: case BMF_8RLE: rec.cBitsPerPel = 8; break;
    case BMF_16BPP: rec.cBitsPerPel = 16; break;
    case BMF_24BPP: rec.cBitsPerPel = 24; break;
    case BMF_32BPP: rec.cBitsPerPel = 32; break;
    default: rec.cBitsPerPel = 1; break;
  }
  rec.cPlanes = 1;
  rec.cx = psoPattern->sizlBitmap.cx;
  rec.cy = psoPattern->sizlBitmap.cy;

  // The palette.
  std::vector<ULONG> palette;
  const bool bTrivial = pxlo && (pxlo->flXlate & XO_TRIVIAL);
  // No palette is stored without a translation, with a trivial one or above 8 bits per pixel. A
  // trivial translation at 8 bits or less still marks the pattern as indexed.
  if (!pxlo || bTrivial || rec.cBitsPerPel > 8) {
    if (bTrivial && rec.cBitsPerPel <= 8) rec.fIndexed = 1;
  } else if (const ULONG* pVector = XLATEOBJ_piVector(pxlo)) {
    // The vector already maps each index to its target colour. At most 256 entries are copied, as
    // many as 8 bits can address.
    palette.assign(pVector, pVector + std::min<ULONG>(pxlo->cEntries, 256));
  } else {
    // The first call, with no buffer, only asks for the number of entries. The second fetches
    // them, and the vector is cut to the count really delivered so that cbPalette matches the
    // data.
    const ULONG count = std::min<ULONG>(XLATEOBJ_cGetPalette(pxlo, XO_SRCPALETTE, 0, nullptr), 256);
    palette.resize(count);
    if (count) palette.resize(XLATEOBJ_cGetPalette(pxlo, XO_SRCPALETTE, count, palette.data()));
    rec.fIndexed = 1;
  }
  rec.cbPalette = static_cast<DWORD>(palette.size() * sizeof(ULONG));

  // The bits, bottom row first; every row read lies inside cjBits.
  const bool bTopDown = (psoPattern->fjBitmap & BMF_TOPDOWN) != 0;
  // The stride's size without its sign: -64 gives 64. Negating in unsigned arithmetic is defined
  // even for the smallest LONG, where a signed negation would overflow.
  const ULONG cbRow = psoPattern->lDelta < 0 ? 0u - static_cast<ULONG>(psoPattern->lDelta)
                                             : static_cast<ULONG>(psoPattern->lDelta);
  const LONG cy = std::max<LONG>(rec.cy, 0);
  // Untranslated 24-bit pixels need their first and third bytes exchanged, which forces the row by
  // row path below.
  const bool bSwap = bTrivial && rec.cBitsPerPel == 24;
  const BYTE* pBits = static_cast<const BYTE*>(psoPattern->pvBits);
  // Rewriting rows reads exactly cy rows of cbRow bytes, so that product, formed in 64 bits, must
  // fit in cjBits. Otherwise the bits are sent in one piece with the length the surface states.
  if (bTopDown || bSwap) {
    const unsigned long long cb = static_cast<unsigned long long>(cbRow) * static_cast<ULONG>(cy);
    if (cb > psoPattern->cjBits) {
      DebugPrint("CNtKernel::DrvRealizeBrush(): pattern rows exceed its bits!\n");
      return TRUE;
    }
    rec.cbBits = static_cast<DWORD>(cb);
  } else {
    rec.cbBits = psoPattern->cjBits;
  }
  if (rec.cbBits > kJtHdBlockSize * 512u) return TRUE;
  // The header can be built only now, because its length includes the palette and the bits. The
  // writes that follow must add up to exactly this length.
  rec.brush.hdr = MakeJtHdRecord(kJtHdBrush, static_cast<DWORD>(sizeof(rec)) + rec.cbPalette + rec.cbBits);
  printer.WriteRecord(&rec, sizeof(rec), TRUE, FALSE, sizeof(JtHdRecord));
  if (rec.cbPalette) printer.WriteRecord(palette.data(), rec.cbPalette, FALSE, FALSE, 0);
  if (!bTopDown && !bSwap) {
    if (rec.cbBits) printer.WriteRecord(pBits, rec.cbBits, FALSE, FALSE, 0);
    return TRUE;
  }
  // Each row is changed in a copy, since the pattern's bits belong to the engine.
  std::vector<BYTE> row(cbRow);
  for (LONG i = 0; i < cy; ++i) {
    // Top-down patterns are sent from their last row upwards: with 4 rows, i = 0 reads row 3 and i
    // = 3 reads row 0.
    const LONG r = bTopDown ? cy - 1 - i : i;
    std::memcpy(row.data(), pBits + static_cast<size_t>(r) * cbRow, cbRow);
    if (bSwap) {
      // Stops at the last whole pixel of the row and after cx pixels, so padding is left alone.
      // With cx = 3 and a stride of 12 it swaps at offsets 0, 3 and 6; offset 9 is padding.
      for (size_t p = 0; p + 3 <= row.size() && p / 3 < static_cast<size_t>(std::max<LONG>(rec.cx, 0)); p += 3)
        std::swap(row[p], row[p + 2]);
    }
    printer.WriteRecord(row.data(), cbRow, FALSE, FALSE, 0);
  }
  return TRUE;
}

// ---- Queries and escapes -----------------------------------------------------------

BOOL CNtKernel::DrvQueryDeviceSupport(SURFOBJ* pso, XLATEOBJ*, XFORMOBJ*, ULONG iType, ULONG cjIn, PVOID pvIn,
                                      ULONG, PVOID) {
  ZV_TRACE_SCOPE("CNtKernel::DrvQueryDeviceSupport()");
  CPrinter* pPrinter = PrinterFromSurface(pso);
  if (!pPrinter) return FALSE;
  CPrinter& printer = *pPrinter;

  // The printer's switch is read afresh: it may change while documents print.
  std::vector<BYTE> setup(kSetupReadSize);
  DWORD dwType = 0, cbNeeded = 0;
  // If the data cannot be read, the setup copy keeps its old bit and the query goes on with that.
  if (printer.m_hPrinter &&
      GetPrinterDataW(printer.m_hPrinter, kPrinterSetupValueNameW, &dwType, setup.data(), kSetupReadSize,
                      &cbNeeded) == ERROR_SUCCESS) {
    const DWORD fresh = render_detail::BlockValue<DWORD>(setup.data(), cbNeeded, kSetupJpegFlags);
    DWORD copy = render_detail::SetupDword(printer.m_setup, kSetupJpegFlags);
    // Only the JPEG bit is taken over. The remaining flags keep the values the printer object
    // already holds, so the fresh read cannot alter anything else in a running document.
    copy = (copy & ~kSetupJpegOff) | (fresh & kSetupJpegOff);
    std::memcpy(reinterpret_cast<BYTE*>(&printer.m_setup) + kSetupJpegFlags, &copy, sizeof(copy));
  }
  if (render_detail::SetupDword(printer.m_setup, kSetupJpegFlags) & kSetupJpegOff) return FALSE;
  // The same test guards StartBlockHook, so a format accepted here is not refused later by
  // DrvStretchBlt as long as the printer's state stays the same.
  if (!CanTakeJpeg(printer)) return FALSE;
  if (iType != QDS_CHECKJPEGFORMAT) {
    DebugPrint("CNtKernel::DrvQueryDeviceSupport() Only JPEG is currently supported!\n");
    return FALSE;
  }
  // The data must reach the checker's minimum length before it is handed over.
  if (!pvIn || cjIn < kJpegCheckMinBytes) return FALSE;

  BYTE marker = 0;
  // Only kSupported answers TRUE; the other verdicts differ just in what they trace. The marker is
  // used for the message on unsupported compression.
  switch (CheckJpegData(static_cast<const BYTE*>(pvIn), cjIn, &marker)) {
    case JpegVerdict::kSupported:
      return TRUE;
    case JpegVerdict::kInvalidStart:
      DebugPrint("CNtKernel::DrvQueryDeviceSupport() Invalid SOI\n");
      return FALSE;
    case JpegVerdict::kMarkerExpected:
      DebugPrint("CNtKernel::DrvQueryDeviceSupport() JPEG MARKER expected!\n");
      return FALSE;
    case JpegVerdict::kUnsupported:
      DebugPrint("CNtKernel::DrvQueryDeviceSupport() %d Unsupported JPEG compression!\n", marker);
      return FALSE;
    case JpegVerdict::kEnded:
      DebugPrint("CNtKernel::DrvQueryDeviceSupport() Unexpected End of JPEG data encountered!\n");
      return FALSE;
    case JpegVerdict::kBadFirstSegment:
    case JpegVerdict::kBadLength:
    case JpegVerdict::kNoEnd:
      return FALSE;
  }
  return FALSE;
}

ULONG CNtKernel::DrvDrawEscape(SURFOBJ*, ULONG iEsc, CLIPOBJ*, RECTL*, ULONG, PVOID) {
  ZV_TRACE_SCOPE("CNtKernel::DrvDrawEscape()");
  DebugPrint("CNtKernel::DrvDrawEscape() escape %lu\n", static_cast<unsigned long>(iEsc));
  // Zero tells the caller that the escape is not supported, and it is the answer for every escape
  // number.
  return 0;
}
