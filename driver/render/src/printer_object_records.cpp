// The object records the drawing and text hooks need before their own
// records: bitmaps (header and bits), fonts, font downloads and clip
// regions, each written once per page through the drawing-object cache;
// brush ids and colour adjustment.
//
// Engine objects are read only as far as the sizes they give: bitmap rows
// inside cjBits, names and character-set lists inside the metrics' cjThis,
// colour tables as long as the translation says.
#define ZV_DEBUG_PREFIX "Jt UMCore: "
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "framework/debug.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "pdev_internal.h"
#include "render/cache.h"
#include "render/jthd_record.h"
#include "render/printer.h"

namespace {

constexpr FLONG kXlateKnownKinds = XO_TRIVIAL | XO_TABLE | XO_TO_MONO | XO_FROM_CMYK;
// The translation id of a bitmap without translation, and the uniqueness
// number of a translation copy standing for bits already sent unchanged.
constexpr ULONG kXlateIdNone = 0xFFFFFFFFu;
constexpr DWORD kMainNoPathClip = 0x10000000;  // pdMain +16: clips always as rectangles
// Size in bytes, not in rectangles: after the 4-byte count, (64 - 4) / 16 leaves room for 3
// rectangles per enumeration call.
constexpr ULONG kClipEnumBuffer = 64;
constexpr FLONG kFontTypeGlyphIndex = 0x20;

// Character sets a font record may carry from the metrics' list.
constexpr BYTE kKnownCharSets[] = {0, 1, 2, 128, 129, 130, 134, 136, 161, 162, 163, 177, 178, 186, 204, 222, 238, 255};

// Adds one colour through the user driver's adjustment: red, green and blue
// at the given byte positions of the pixel.
void AdjustPixel(CPrinter& printer, BYTE* pPixel, size_t iRed, size_t iGreen, size_t iBlue) {
  // The colour is copied out so that the user driver gets red, green, blue whatever the order in
  // the pixel. If it reports no adjustment, the pixel is left untouched.
  BYTE rgb[3] = {pPixel[iRed], pPixel[iGreen], pPixel[iBlue]};
  if (!render_detail::UserDriverAdjustColor(printer.m_pUserDriver, rgb)) return;
  pPixel[iRed] = rgb[0];
  pPixel[iGreen] = rgb[1];
  pPixel[iBlue] = rgb[2];
}

// Writes exactly cbTotal bytes of trailing data: the pieces given (anything
// beyond cbTotal is dropped), then zeros up to cbTotal.
class BoundedWriter {
 public:
  // cbTotal must be the data length already announced in the record's header, since the writer
  // exists to make the two agree.
  BoundedWriter(CPrinter& printer, ULONG cbTotal) : printer_(printer), cbLeft_(cbTotal) {}
  void Write(const BYTE* p, ULONG cb) {
    cb = std::min(cb, cbLeft_);
    if (cb) printer_.WriteRecord(p, cb, FALSE, FALSE, 0);
    cbLeft_ -= cb;
  }
  void Finish() {
    // The rest is filled in pieces of up to 256 bytes: 600 missing bytes go out as 256, 256 and
    // 88.
    static const BYTE kZeros[256] = {};
    while (cbLeft_) Write(kZeros, std::min<ULONG>(cbLeft_, sizeof(kZeros)));
  }

 private:
  CPrinter& printer_;
  ULONG cbLeft_;
};

// A NUL-terminated name inside the metrics (dp from the structure's start,
// everything inside cjThis); its size with the NUL, 0 when absent or not
// terminated inside the structure.
ULONG IfiNameBytes(const IFIMETRICS* pifi, LONG dp) {
  if (!pifi || dp <= 0) return 0;
  const ULONG cj = pifi->cjThis;
  const ULONG at = static_cast<ULONG>(dp);
  if (at >= cj) return 0;
  const BYTE* p = reinterpret_cast<const BYTE*>(pifi) + at;
  // Both bytes of a character must lie inside the structure before they are read. The bytes are
  // compared singly, so the offset need not be aligned. A two-letter name at offset 100 in a
  // 110-byte structure returns 6, its NUL included.
  for (ULONG n = 0; at + n + sizeof(WCHAR) <= cj; n += sizeof(WCHAR)) {
    if (p[n] == 0 && p[n + 1] == 0) return n + sizeof(WCHAR);
  }
  return 0;
}

// Prefers the second entry of the metrics' character-set list over jWinCharSet when it is non-zero
// and known. With base 0 and a list starting 0, 128 the result is 128; a second entry of 77 is not
// in the table, so the base stays. Symbol fonts keep their own set whatever the list says.
BYTE FontCharSet(const IFIMETRICS* pifi) {
  if (!pifi) return 0;
  const BYTE base = pifi->jWinCharSet;
  if (pifi->dpCharSets == 0 || base == SYMBOL_CHARSET) return base;
  const ULONG at = static_cast<ULONG>(pifi->dpCharSets) + 1;
  // The index was formed from an unsigned cast, so a negative offset has to be refused here before
  // it is used.
  if (pifi->dpCharSets < 0 || at >= pifi->cjThis) return base;
  const BYTE second = reinterpret_cast<const BYTE*>(pifi)[at];
  if (second == 0) return base;
  return std::find(std::begin(kKnownCharSets), std::end(kKnownCharSets), second) != std::end(kKnownCharSets)
             ? second
             : base;
}

}  // namespace

// Translates the engine's path bits one by one into the record's own bits. The engine has no bit
// for the last piece, so the caller says so: PD_BEGINSUBPATH with PD_CLOSEFIGURE and bLast set
// gives begin, close figure and last together.
DWORD render_detail::SubpathFlags(ULONG flPathData, bool bLast) {
  static constexpr struct {
    FLONG pd;
    DWORD flag;
  } kFlags[] = {{PD_BEGINSUBPATH, kSubpathBegin},
                {PD_ENDSUBPATH, kSubpathEnd},
                {PD_RESETSTYLE, kSubpathResetStyle},
                {PD_CLOSEFIGURE, kSubpathCloseFigure},
                {PD_BEZIERS, kSubpathBezier}};
  DWORD flags = bLast ? kSubpathLast : 0;
  for (const auto& f : kFlags) {
    if (flPathData & f.pd) flags |= f.flag;
  }
  return flags;
}

// ---- Bitmaps ---------------------------------------------------------------------

ULONG CPrinter::GetSurfaceId(SURFOBJ* pso, XLATEOBJ* pxlo, ULONG iPaletteKind, ULONG idSharedTable,
                             BOOL* pbSeenLately) {
  if (!pso) return kBitmapIdNone;
  // The device surface is the page itself, which has a fixed id and needs no bitmap record.
  if (pso->iType == STYPE_DEVICE) return BITMAP_MAIN;

  XLATEOBJ xloCopy;
  // The content is already known and the translation is of no known kind, so it is marked as
  // having none. This is done on a local copy because the translation object belongs to the
  // caller; the cache lookup and SendSurface below both see the changed number.
  if (pxlo && !(pxlo->flXlate & kXlateKnownKinds) && IsSameBitmapContent(pso)) {
    xloCopy = *pxlo;
    xloCopy.iUniq = kXlateIdNone;
    pxlo = &xloCopy;
  }
  const ULONG idXlate = pxlo ? pxlo->iUniq : kXlateIdNone;
  // A TRUE from the caller is kept and the lookup skipped; otherwise the answer depends on the
  // surface and translation numbers together.
  if (pbSeenLately && !*pbSeenLately) *pbSeenLately = CheckRecentSurface(pso->iUniq, idXlate) ? TRUE : FALSE;

  // Ids are assigned by the cache, so without one nothing is sent and no id is returned.
  if (!m_pCache) return kBitmapIdNone;
  LONG lId = 0;
  // True means the surface is already known and lId names it. Otherwise lId is a new id, and the
  // bitmap must be sent now, before a drawing record refers to it.
  if (m_pCache->FindOrAddSurface(pso, pxlo, &lId, pbSeenLately)) return static_cast<ULONG>(lId);
  CNtKernel::SendSurface(this, pso, static_cast<ULONG>(lId), pxlo, iPaletteKind, idSharedTable);
  return static_cast<ULONG>(lId);
}

// Builds the header and its colour table in one buffer. dwTable has several meanings: the table's
// offset when one follows, the shared table's id for a trivial translation, otherwise 0. *pbDirect
// tells SendSurface whether 24-bit pixels need their red and blue exchanged.
void CNtKernel::SurfaceHeaderRecord(const SURFOBJ* pso, ULONG id, XLATEOBJ* pxlo, ULONG iPaletteKind,
                                    ULONG idSharedTable, std::vector<BYTE>* pRecord, bool* pbDirect) {
  const ULONG iFormat = pso->iBitmapFormat;
  JtHdBitmapHeader head{};
  head.dwBitmapId = id;
  head.cx = pso->sizlBitmap.cx;
  head.cy = pso->sizlBitmap.cy;
  // Format, surface type and bitmap flags take one byte each from the lowest up: a top-down 24-bit
  // bitmap of type STYPE_BITMAP gives 0x00010005.
  head.dwFormat = (iFormat & 0xFF) | (static_cast<DWORD>(pso->iType & 0xFF) << 8) |
                  (static_cast<DWORD>(pso->fjBitmap & 0xFF) << 16);
  // The colour table is built in place behind the header.
  {
    pRecord->assign(sizeof(head), 0);
    bool bDirect = false;
    size_t cEntries = 0;
    // Sets the table to exactly n entries and returns its start. The resize may move the buffer,
    // so a pointer from an earlier call must not be used after a later one.
    auto room = [&](size_t n) {
      pRecord->resize(sizeof(head) + n * sizeof(ULONG));
      cEntries = n;
      return reinterpret_cast<ULONG*>(pRecord->data() + sizeof(head));
    };
    if (!pxlo) {
      bDirect = iFormat == BMF_24BPP;
    } else if (pxlo->flXlate & XO_TRIVIAL) {
      head.dwTable = idSharedTable;
      bDirect = true;
    } else if (pxlo->iUniq == kXlateIdNone) {
      // Content already sent under another translation: no table.
    } else if (iFormat == BMF_1BPP || iFormat == BMF_4BPP || iFormat == BMF_8BPP) {
      // The vector is asked for only if the translation has one; without it the palette calls
      // below supply the table.
      const ULONG* pVector = pxlo->pulXlate ? XLATEOBJ_piVector(pxlo) : nullptr;
      if (iPaletteKind == XO_SRCPALETTE && pVector) {
        if (pxlo->cEntries) std::memcpy(room(pxlo->cEntries), pVector, size_t{pxlo->cEntries} * sizeof(ULONG));
      } else {
        const ULONG iPal = iPaletteKind == XO_SRCPALETTE ? XO_SRCPALETTE : XO_DESTPALETTE;
        // The first call only counts and the second fills. It may deliver fewer entries than
        // counted, so the table is then cut to that number and cbTable matches what is really
        // there.
        const ULONG count = XLATEOBJ_cGetPalette(pxlo, iPal, 0, nullptr);
        if (count) {
          const ULONG got = XLATEOBJ_cGetPalette(pxlo, iPal, count, room(count));
          room(got);
        }
        head.dwFormat |= kBitmapTableFromSourcePalette;
      }
    } else if (iFormat == BMF_16BPP) {
      // The table of a 16-bit bitmap is three colour masks, 12 bytes, instead of palette entries.
      XLATEOBJ_cGetPalette(pxlo, XO_SRCBITFIELDS, 3, room(3));
      head.dwFormat |= kBitmapTableBitfields;
    }
    if (cEntries) {
      head.dwTable = sizeof(JtHdBitmapHeader);
      head.cbTable = static_cast<DWORD>(cEntries * sizeof(ULONG));
    }
    if (pbDirect) *pbDirect = bDirect;
  }
  // The record's length includes the table: 16 entries add 64 bytes to the fixed header.
  head.hdr = MakeJtHdRecord(kJtHdBitmapHeader, static_cast<DWORD>(sizeof(head)) + head.cbTable);
  // The header is copied in last because dwTable, cbTable and the format flags are settled only
  // once the table has been built.
  std::memcpy(pRecord->data(), &head, sizeof(head));
}

// Writes the header record and then, if the surface has bits in memory, a second record with the
// pixel rows. Both carry the same id.
void CNtKernel::SendSurface(CPrinter* pPrinter, SURFOBJ* pso, ULONG id, XLATEOBJ* pxlo, ULONG iPaletteKind,
                            ULONG idSharedTable) {
  if (!pPrinter || !pso) return;
  CPrinter& printer = *pPrinter;
  const ULONG iFormat = pso->iBitmapFormat;

  // Header and colour table.
  std::vector<BYTE> header;
  bool bDirect = false;
  SurfaceHeaderRecord(pso, id, pxlo, iPaletteKind, idSharedTable, &header, &bDirect);
  printer.WriteRecord(header.data(), static_cast<ULONG>(header.size()), TRUE, FALSE, sizeof(JtHdRecord));

  // A surface without bits in memory is described by its header alone.
  if (!pso->pvBits) return;

  // Bits: rows bottom first.
  const BYTE* pBits = static_cast<const BYTE*>(pso->pvBits);
  const ULONG cjBits = pso->cjBits;
  const LONG cx = pso->sizlBitmap.cx;
  const LONG cy = pso->sizlBitmap.cy;
  // The stride's size is taken in unsigned arithmetic, because negating the smallest LONG would
  // overflow.
  const ULONG cbDelta = pso->lDelta < 0 ? 0u - static_cast<ULONG>(pso->lDelta) : static_cast<ULONG>(pso->lDelta);
  const bool bTopDown = (pso->fjBitmap & BMF_TOPDOWN) != 0;
  const bool bAdjust = g_DocState.bColorAdjust != FALSE;

  ULONG cbRow = cbDelta;
  ULONG cbCount = cjBits;
  // Unused bytes at the end of 32-bit rows are dropped from the count. With cx 100, a stride of
  // 512 and cy 50, a row shrinks to 400 bytes and the count to 20000. The row loop still steps
  // through memory by the full stride.
  if (iFormat == BMF_32BPP && cx > 0 && cy > 0 && static_cast<LONGLONG>(cx) * 4 < pso->lDelta) {
    cbRow = static_cast<ULONG>(cx) * 4;
    const unsigned long long cb = static_cast<unsigned long long>(cbRow) * static_cast<ULONG>(cy);
    if (cb > 0xFFFFFFFFull - sizeof(JtHdBitmapBits)) return;
    cbCount = static_cast<ULONG>(cb);
    DebugPrint("CNtKernel::SendSurface() 32-BPP bitmap adjusted!\n");
  }
  // The record's length is a 32-bit number, so the bits and their fixed part must fit in it
  // together.
  if (cbCount > 0xFFFFFFFFu - sizeof(JtHdBitmapBits)) return;

  // The order of the tests matters: a direct 24-bit bitmap is taken first even if it is top-down,
  // because its mode exchanges colours and the row loop reverses the rows anyway. JPEG data has no
  // rows to reverse, and it goes out as it lies, like an empty bitmap.
  enum class Rows { Direct24, TopDown, BottomUpAdjusted24, Raw } mode = Rows::Raw;
  if (cx > 0 && cy > 0 && cbDelta) {
    if (bDirect && iFormat == BMF_24BPP)
      mode = Rows::Direct24;
    else if (bTopDown && iFormat != BMF_JPEG)
      mode = Rows::TopDown;
    else if (!bTopDown && iFormat == BMF_24BPP && bAdjust)
      mode = Rows::BottomUpAdjusted24;
  }
  // Every row read must lie inside cjBits.
  if (mode != Rows::Raw) {
    const unsigned long long cbLastRow = mode == Rows::TopDown ? cbRow : cbDelta;
    // In top-down mode the last row needs only its output bytes, not a full stride: with the
    // 400-byte rows above, 49 * 512 + 400 = 25488 bytes must be present. The sum is formed in 64
    // bits so that it cannot wrap.
    if (static_cast<unsigned long long>(cy - 1) * cbDelta + cbLastRow > cjBits) {
      DebugPrint("CNtKernel::SendSurface(): rows exceed the bitmap's %u bytes\n", static_cast<unsigned>(cjBits));
      return;
    }
  }

  JtHdBitmapBits bits{};
  bits.hdr = MakeJtHdRecord(kJtHdBitmapBits, static_cast<DWORD>(sizeof(bits)) + cbCount);
  bits.dwBitmapId = id;
  bits.cbBits = cbCount;
  // From here on exactly cbCount bytes have to follow, because the record has announced them. Each
  // way out below therefore goes through Finish.
  printer.WriteRecord(&bits, sizeof(bits), TRUE, FALSE, sizeof(JtHdBitmapBits));

  BoundedWriter out(printer, cbCount);
  if (mode == Rows::Raw) {
    // The writer drops what exceeds cbCount, and Finish fills up with zeros if cjBits is smaller.
    out.Write(pBits, cjBits);
    out.Finish();
    return;
  }

  const ULONG cbOutRow = mode == Rows::TopDown ? cbRow : cbDelta;
  // A small image (a glyph, mostly) is put together whole and written at
  // once; a larger one a row at a time. The record's bytes are the same.
  constexpr size_t kWholeImageBytes = size_t{64} << 10;
  const size_t cbImage = size_t{cbOutRow} * static_cast<size_t>(cy);
  const bool bWhole = cbImage <= kWholeImageBytes;
  std::vector<BYTE> row;
  try {
    row.resize(bWhole ? cbImage : cbOutRow);
  } catch (const std::bad_alloc&) {
    // The length is already written, so when memory runs out the bits are sent as zeros to keep
    // the next record at its place.
    out.Finish();
    return;
  }
  for (LONG i = 0; i < cy; ++i) {
    // Output starts with the bottom row, so a top-down bitmap is read from its end: with cy 3 the
    // memory rows are taken as 2, 1, 0.
    const LONG r = bTopDown ? cy - 1 - i : i;  // memory row
    const BYTE* pRow = pBits + static_cast<size_t>(r) * cbDelta;
    // This is either the row's own slice of the whole image or the single buffer that every row
    // reuses.
    const std::span<BYTE> rowOut(row.data() + (bWhole ? size_t{cbOutRow} * static_cast<size_t>(i) : 0), cbOutRow);
    switch (mode) {
      case Rows::Direct24: {
        // Only pixels are copied below, so the padding must be cleared, or it would hold bytes of
        // the previous row. With cx 3 and a stride of 12, 9 bytes are pixels and 3 stay zero.
        std::fill(rowOut.begin(), rowOut.end(), 0);
        // The width is also limited by what fits in the stride, which keeps reads and writes
        // inside the row.
        const ULONG cPixels = std::min<ULONG>(static_cast<ULONG>(cx), cbDelta / 3);
        for (ULONG p = 0; p < cPixels; ++p) {
          BYTE px[3] = {pRow[3 * p], pRow[3 * p + 1], pRow[3 * p + 2]};  // red, green, blue
          if (bAdjust) AdjustPixel(printer, px, 0, 1, 2);
          // The source has red first and the output blue first. The adjustment is applied before
          // the exchange, hence the positions 0, 1, 2 here and 2, 1, 0 in the other modes.
          rowOut[3 * p] = px[2];
          rowOut[3 * p + 1] = px[1];
          rowOut[3 * p + 2] = px[0];
        }
        break;
      }
      case Rows::TopDown:
      case Rows::BottomUpAdjusted24: {
        std::memcpy(rowOut.data(), pRow, cbOutRow);
        // Other formats get 0 and are copied without adjustment, since their bytes are not one
        // colour channel each.
        const ULONG cbPixel = iFormat == BMF_32BPP ? 4 : iFormat == BMF_24BPP ? 3 : 0;
        if (bAdjust && cbPixel) {
          const ULONG cPixels = std::min<ULONG>(static_cast<ULONG>(cx), cbOutRow / cbPixel);
          for (ULONG p = 0; p < cPixels; ++p) AdjustPixel(printer, &rowOut[cbPixel * p], 2, 1, 0);  // blue, green, red
        }
        break;
      }
      case Rows::Raw:
        break;
    }
    if (!bWhole) out.Write(rowOut.data(), cbOutRow);
  }
  if (bWhole && cbImage) out.Write(row.data(), static_cast<ULONG>(cbImage));
  // cjBits may be larger than the rows put together; the difference is sent as zeros.
  out.Finish();
}

// ---- Fonts ---------------------------------------------------------------------------

void CPrinter::SendFont(FONTOBJ* pfo, STROBJ* pstro, ULONG idTrueType, ULONG idTarget) {
  // The font record is written straight away, without asking the cache; callers such as
  // SendTpdlFont check that first. The string is optional, and without one the text flags get a
  // marker value.
  if (!pfo) return;
  const IFIMETRICS* pifi = FONTOBJ_pifi(pfo);
  const bool bDevice = (pfo->flFontType & FO_TYPE_DEVICE) != 0;

  JtHdFont rec{};
  rec.flTextAccel = pstro ? pstro->flAccel : kFontTextFlagsNoText;
  rec.dwFontId = pfo->iUniq;
  if (pifi) {
    rec.lUnitsPerEm = pifi->fwdUnitsPerEm;
    rec.lAveCharWidth = pifi->fwdAveCharWidth;
    rec.dwPitchAndFamily = pifi->jWinPitchAndFamily;
    rec.dwWeight = pifi->usWinWeight;
  }
  rec.dwCharSet = FontCharSet(pifi);
  rec.dwTrueTypeId = idTrueType;

  DWORD fl = 0;
  if (pfo->flFontType & FO_TYPE_DEVICE) fl |= kFontFlagDevice;
  if (pfo->flFontType & FO_TYPE_RASTER) fl |= kFontFlagRaster;
  if (pfo->flFontType & FO_TYPE_TRUETYPE) fl |= kFontFlagTrueType;
  if (pifi && (pifi->fsSelection & FM_SEL_ITALIC)) fl |= kFontFlagItalic;
  if (pifi && (pifi->fsSelection & FM_SEL_UNDERSCORE)) fl |= kFontFlagUnderscore;
  if (pifi && (pifi->fsSelection & FM_SEL_STRIKEOUT)) fl |= kFontFlagStrikeOut;
  if (pfo->flFontType & FO_SIM_BOLD) fl |= kFontFlagSimBold;
  if (pfo->flFontType & FO_SIM_ITALIC) fl |= kFontFlagSimItalic;
  if (idTarget == BITMAP_MAIN) fl |= kFontFlagPageSurface;
  // With a string, its own flags say whether it holds glyph indices; the font's type bits are
  // consulted only when there is none.
  if (pstro ? (pstro->flAccel & SO_GLYPHINDEX_TEXTOUT) : (pfo->flFontType & kFontTypeGlyphIndex))
    fl |= kFontFlagGlyphIndex;

  XFORML xf{};
  switch (XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(pfo), &xf)) {
    case GX_IDENTITY:
      break;
    case GX_OFFSET:
      fl |= kFontFlagXformOffset;
      break;
    case GX_SCALE:
      fl |= kFontFlagXformScale;
      break;
    case GX_GENERAL:
      fl |= kFontFlagXformGeneral;
      break;
    default:
      fl |= kFontFlagXformUnknown;
      // For an unknown result the matrix is cleared, so that the record does not carry values the
      // engine gave no meaning for.
      xf = XFORML{};
      break;
  }
  rec.eM11 = xf.eM11;
  rec.eM12 = xf.eM12;
  rec.eM21 = xf.eM21;
  rec.eM22 = xf.eM22;
  rec.eDx = xf.eDx;
  rec.eDy = xf.eDy;
  rec.dwFlags = fl;
  if (bDevice) rec.iFace = pfo->iFace;

  // The names follow the fixed part, in this order.
  struct Name {
    LONG dp;
    DWORD* pdpOut;
  };
  // Each offset in the metrics is paired with the record field that receives the name's new
  // offset. Without metrics the offsets are 0, which IfiNameBytes treats as absent.
  const Name names[] = {{pifi ? pifi->dpwszFamilyName : 0, &rec.dpFamilyName},
                        {pifi ? pifi->dpwszStyleName : 0, &rec.dpStyleName},
                        {pifi ? pifi->dpwszFaceName : 0, &rec.dpFaceName},
                        {pifi ? pifi->dpwszUniqueName : 0, &rec.dpUniqueName}};
  ULONG cbNames = 0;
  ULONG cbName[4] = {};
  // Device fonts are sent without names; their face number was stored above instead.
  if (!bDevice) {
    for (size_t i = 0; i < 4; ++i) {
      cbName[i] = IfiNameBytes(pifi, names[i].dp);
      // Offsets count from the start of the record. An absent name keeps offset 0 and takes no
      // room: with a 12-byte family name and no style name, the face name starts at sizeof(rec) +
      // 12.
      if (cbName[i]) *names[i].pdpOut = static_cast<DWORD>(sizeof(rec)) + cbNames;
      cbNames += cbName[i];
    }
  }
  rec.hdr = MakeJtHdRecord(kJtHdFont, static_cast<DWORD>(sizeof(rec)) + cbNames);
  WriteRecord(&rec, sizeof(rec), TRUE, FALSE, sizeof(JtHdRecord));
  // The names must go out in the order and with the sizes used for the offsets above, or the
  // record would point at the wrong text.
  for (size_t i = 0; i < 4; ++i) {
    if (cbName[i])
      WriteRecord(reinterpret_cast<const BYTE*>(pifi) + names[i].dp, cbName[i], FALSE, FALSE, 0);
  }
}

// Makes sure the font record comes before the download record that refers to its id. TRUE means
// the download record was written, even if it carries no file.
BOOL CNtKernel::SendTpdlFont(CPrinter* pPrinter, FONTOBJ* pfo) {
  ZV_TRACE_SCOPE("CNtKernel::SendTpdlFont()");
  if (!pPrinter || !pfo) {
    DebugPrint("CNtKernel::SendTpdlFont(): Error - Invalid parameters!\n");
    return FALSE;
  }
  // Without a cache there is no telling whether the font was sent, so its record is written again
  // on each call.
  if (!pPrinter->m_pCache || !pPrinter->m_pCache->FindOrAddFont(pfo))
    pPrinter->SendFont(pfo, nullptr, 0, BITMAP_MAIN);

  JtHdFontDownload rec{};
  rec.dwFontId = pfo->iUniq;
  const void* pFile = nullptr;
  // File data is attached only for PostScript fonts that are not OpenType. Other fonts get a
  // download record with cbFile 0.
  if ((pfo->flFontType & FO_POSTSCRIPT) && !(pfo->flFontType & FO_TYPE_OPENTYPE)) {
    ULONG cbFile = 0;
    pFile = FONTOBJ_pvTrueTypeFontFile(pfo, &cbFile);
    // On failure no download record is written, but the font record may already have gone out.
    if (!pFile || cbFile == 0 || cbFile > 0xFFFFFFFFu - sizeof(rec)) {
      DebugPrint("CNtKernel::SendTpdlFont(): Error - failed to get Type 1 font file data!\n");
      return FALSE;
    }
    rec.cbFile = cbFile;
  }
  rec.hdr = MakeJtHdRecord(kJtHdFontDownload, static_cast<DWORD>(sizeof(rec)) + rec.cbFile);
  pPrinter->WriteRecord(&rec, sizeof(rec), TRUE, FALSE, sizeof(JtHdRecord));
  if (rec.cbFile) pPrinter->WriteRecord(pFile, rec.cbFile, FALSE, FALSE, 0);
  return TRUE;
}

// ---- Regions ---------------------------------------------------------------------------

ULONG CNtKernel::ManageRegion(CPrinter* pPrinter, CLIPOBJ* pco) {
  // A trivial clip restricts nothing, so it needs no region record.
  if (!pPrinter || !pco || pco->iDComplexity == DC_TRIVIAL) return kRegionIdNone;
  CPrinter& printer = *pPrinter;

  // A cached region was sent in this page. A region is cached only once its
  // record is written, so that a failure below never leaves an id behind
  // that names nothing.
  if (pco->iUniq != 0 && printer.m_pCache) {
    for (const CCache::RegionEntry& e : printer.m_pCache->Regions()) {
      if (e.iUniq == pco->iUniq) return pco->iUniq;
    }
  }
  const BYTE* pMain = printer.GetMainBlock();
  if (!pMain) {
    DebugPrint("CNtKernel::ManageRegion(): Error! - Could not get the Main Private Data!\n");
    return kRegionIdNone;
  }
  const DWORD cbMain = reinterpret_cast<const PrivateBlockHeader*>(pMain)->dwSize;
  const DWORD dwMain16 = render_detail::BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, dwFlags));
  // The path form needs a complex clip, no flag forbidding it, and either GDI mode or bit 0 of the
  // setup value at offset 92. Other clips are sent as rectangles, complex ones included.
  const bool bPathForm = pco->iFComplexity == FC_COMPLEX && !(dwMain16 & kMainNoPathClip) &&
                         (printer.IsGdiMode() || (render_detail::SetupDword(printer.m_setup, 92) & 1u));

  JtHdRegion rec{};
  rec.rclBounds = pco->rclBounds;
  rec.dwOptions = kPathOptionsBase;
  std::vector<BYTE> data;
  if (bPathForm) {
    PATHOBJ* ppo = CLIPOBJ_ppoGetPath(pco);
    if (!ppo) {
      DebugPrint("CNtKernel::ManageRegion(): Could not get the path!\n");
      return kRegionIdNone;
    }
    rec.cCurves = ppo->cCurves;
    rec.dwForm = kRegionFormPath;
    bool bOk = true;
    try {
      // A size estimate only, capped so that a huge curve count does not reserve huge memory up
      // front; the vector still grows as needed.
      data.reserve(std::min<size_t>(static_cast<size_t>(ppo->cCurves) * 32, kJtHdBlockSize));
      PATHOBJ_vEnumStart(ppo);
      BOOL bMore;
      do {
        PATHDATA pd{};
        bMore = PATHOBJ_bEnum(ppo, &pd);
        JtHdSubpath sub{};
        // The enumeration reports whether more pieces follow, so the last piece is known at once
        // and can be marked while it is written.
        sub.dwFlags = render_detail::SubpathFlags(pd.flags, !bMore);
        // The count is set to 0 when there are no points, so that it matches the points that
        // follow this header in the data.
        sub.cPoints = pd.pptfx ? pd.count : 0;
        const BYTE* pSub = reinterpret_cast<const BYTE*>(&sub);
        data.insert(data.end(), pSub, pSub + sizeof(sub));
        const BYTE* pPoints = reinterpret_cast<const BYTE*>(pd.pptfx);
        if (sub.cPoints) data.insert(data.end(), pPoints, pPoints + static_cast<size_t>(sub.cPoints) * sizeof(POINTFIX));
      } while (bMore);
    } catch (const std::bad_alloc&) {
      bOk = false;
    }
    // The path from CLIPOBJ_ppoGetPath belongs to the caller and must be deleted. Running out of
    // memory is caught above rather than returned from, so that this line is reached in that case
    // too.
    EngDeletePath(ppo);
    if (!bOk || data.size() > 0xFFFFFFFFu - sizeof(rec)) return kRegionIdNone;
  } else {
    if (pco->iFComplexity == FC_COMPLEX)
      DebugPrint("CNtKernel::ManageRegion(): Enumerating complex region as rectangled due to PDL request!\n");
    rec.dwForm = kRegionFormRects;
    // An array of ULONG gives the buffer the alignment the engine's structure needs; its first
    // element is the rectangle count.
    ULONG buffer[kClipEnumBuffer / sizeof(ULONG)] = {};
    constexpr size_t kMaxRects = (kClipEnumBuffer - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL);
    size_t cRects = 0;
    try {
      CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_ANY, 0);
      BOOL bMore;
      do {
        bMore = CLIPOBJ_bEnum(pco, sizeof(buffer), buffer);
        // The count is limited to what the buffer can hold before it is used as a copy length. The
        // copy comes before bMore is tested, since the last call may deliver rectangles as well.
        const size_t c = std::min<size_t>(buffer[0], kMaxRects);
        const BYTE* pRects = reinterpret_cast<const BYTE*>(buffer) + offsetof(ENUMRECTS, arcl);
        data.insert(data.end(), pRects, pRects + c * sizeof(RECTL));
        cRects += c;
        if (data.size() > 0xFFFFFFFFu - sizeof(rec)) return kRegionIdNone;
      } while (bMore);
    } catch (const std::bad_alloc&) {
      return kRegionIdNone;
    }
    // A single rectangle is carried in the bounds and the record has no trailing data. Two
    // rectangles are sent as 32 bytes behind the record.
    if (cRects == 1) {
      std::memcpy(&rec.rclBounds, data.data(), sizeof(RECTL));
      data.clear();
    }
  }

  ULONG id = pco->iUniq;
  // A clip without a number of its own takes one from a counter that runs downwards. Such a region
  // is not cached, so the same clip is sent again under a new id next time.
  if (id == 0) id = static_cast<ULONG>(--g_DocState.lRegionCounter);
  rec.dwRegionId = id;
  rec.cbData = static_cast<DWORD>(data.size());
  rec.hdr = MakeJtHdRecord(kJtHdRegion, static_cast<DWORD>(sizeof(rec) + data.size()));
  printer.WriteRecord(&rec, sizeof(rec), TRUE, FALSE, sizeof(JtHdRecord));
  if (!data.empty()) printer.WriteRecord(data.data(), rec.cbData, FALSE, FALSE, 0);
  if (pco->iUniq != 0 && printer.m_pCache) printer.m_pCache->FindOrAddRegion(pco);
  return id;
}

// ---- Brushes and colours ---------------------------------------------------------------

ULONG CPrinter::GetBrushId(BRUSHOBJ* pbo, SURFOBJ* /*pso*/) {
  if (!pbo) return 0;
  // A solid colour serves as its own id; only values above the limit stand for a pattern and need
  // a realized brush.
  if (pbo->iSolidColor <= kBrushIdMaxSolid) return pbo->iSolidColor;
  // The engine realizes the brush on request and stores the result in pvRbrush. If it is still
  // null afterwards, there is no brush to name.
  if (!pbo->pvRbrush) BRUSHOBJ_pvGetRbrush(pbo);
  if (!pbo->pvRbrush) return kBrushIdNone;
  ULONG id = 0;
  // The realized brush starts with its id, so a realization must be at least one ULONG long.
  std::memcpy(&id, pbo->pvRbrush, sizeof(id));
  return id;
}

ULONG CPrinter::AdjustColor(ULONG ulColor) {
  if (!m_pUserDriver) return ulColor;
  // Red is in the lowest byte: 0x00102030 is red 0x30, green 0x20 and blue 0x10. The top byte
  // survives only if nothing is adjusted; a colour put together again below has 0 there.
  BYTE rgb[3] = {static_cast<BYTE>(ulColor), static_cast<BYTE>(ulColor >> 8), static_cast<BYTE>(ulColor >> 16)};
  if (!render_detail::UserDriverAdjustColor(m_pUserDriver, rgb)) return ulColor;
  return rgb[0] | (static_cast<ULONG>(rgb[1]) << 8) | (static_cast<ULONG>(rgb[2]) << 16);
}
