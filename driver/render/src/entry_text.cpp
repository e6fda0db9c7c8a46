// The text hooks: a text call becomes the object records it needs (glyph
// bitmaps, a downloaded TrueType font with its glyphs, the font, the clip
// region) and one text record referring to them; when the job cannot draw
// the text as text, every glyph becomes a small 1-bpp bitmap drawn through a
// bit-block record instead.
//
// The TrueType font file is outside input: every table, glyph and component
// read stays inside the image the engine gives.
#define ZV_DEBUG_PREFIX "Jt UMCore: "
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/drawing/truetype_file.h"
#include "framework/model_header_words.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "pdev_internal.h"
#include "platform/devmode.h"
#include "render/cache.h"
#include "render/jthd_record.h"
#include "render/printer.h"

namespace {

constexpr char16_t kCommandFontFace[] = u"QUILLCODE";
constexpr BYTE kShiftJisCharSet = 128;
constexpr ROP4 kRopPatternCopy = 0xF0F0;
constexpr ROP4 kRopBrushThroughGlyph = 0xE2E2;
constexpr ULONG kWhite = 0x00FFFFFF;
constexpr size_t kMainOptions = offsetof(PDMAIN, Graphics.wFlags);
constexpr WORD kMainTextAsBlack = 1u << 0;
constexpr WORD kMainSecondImageOption = 1u << 10;
// Components of composite glyphs are followed this deep; fonts nest a few
// levels at most.
constexpr int kMaxComponentDepth = 16;
// Fonts whose character answers the PDEV keeps.
constexpr size_t kMaxCharTables = 16;


// The tables a downloaded font carries, by PDL class; 'glyf' never: each
// glyph goes in its own record.
constexpr DWORD kTablesTpdl[] = {TtfTag("cvt "), TtfTag("fpgm"), TtfTag("head"),
                                 TtfTag("maxp"), TtfTag("prep"), TtfTag("vhea"),
                                 TtfTag("vmtx"), TtfTag("hhea"), TtfTag("hmtx"),
                                 TtfTag("OS/2"), TtfTag("loca")};
constexpr DWORD kTablesPdf[] = {TtfTag("cvt "), TtfTag("fpgm"), TtfTag("head"),
                                TtfTag("maxp"), TtfTag("prep"), TtfTag("hhea"),
                                TtfTag("hmtx"), TtfTag("OS/2"), TtfTag("name"),
                                TtfTag("post"), TtfTag("cmap"), TtfTag("loca"),
                                TtfTag("CFF ")};
constexpr DWORD kTablesOther[] = {TtfTag("cvt "), TtfTag("fpgm"), TtfTag("head"),
                                  TtfTag("maxp"), TtfTag("prep"), TtfTag("vhea"),
                                  TtfTag("vmtx"), TtfTag("hhea"), TtfTag("hmtx"),
                                  TtfTag("OS/2"), TtfTag("name")};

struct TableList {
  const DWORD* pTags;
  size_t count;
};
TableList TablesFor(BYTE pdl) {
  if (pdl == 3) return {kTablesTpdl, std::size(kTablesTpdl)};
  if (pdl == 7) return {kTablesPdf, std::size(kTablesPdf)};
  return {kTablesOther, std::size(kTablesOther)};
}

// The font's face name from its metrics, read inside cjThis; empty when
// absent.
std::u16string FaceName(FONTOBJ* pfo) {
  const IFIMETRICS* pifi = FONTOBJ_pifi(pfo);
  std::u16string name;
  if (!pifi || pifi->dpwszFaceName <= 0) return name;
  const BYTE* p = reinterpret_cast<const BYTE*>(pifi);
  for (ULONG at = static_cast<ULONG>(pifi->dpwszFaceName); at + sizeof(WCHAR) <= pifi->cjThis; at += sizeof(WCHAR)) {
    WCHAR c;
    std::memcpy(&c, p + at, sizeof(c));
    if (!c) break;
    name.push_back(c);
  }
  return name;
}

// The glyphs of a string in order: its own array, or the engine's
// enumeration.
class GlyphWalk {
 public:
  explicit GlyphWalk(STROBJ* pstro) : pstro_(pstro) {
    if (!pstro_->pgp) STROBJ_vEnumStart(pstro_);
  }
  // The next glyph position; null after the last.
  GLYPHPOS* Next() {
    if (index_ >= pstro_->cGlyphs) return nullptr;
    if (pstro_->pgp) return &pstro_->pgp[index_++];
    while (runAt_ >= runCount_) {
      if (!bMore_) return nullptr;
      runCount_ = 0;
      runAt_ = 0;
      pRun_ = nullptr;
      bMore_ = STROBJ_bEnum(pstro_, &runCount_, &pRun_) != FALSE;
      if (!pRun_) runCount_ = 0;
      if (!runCount_ && !bMore_) return nullptr;
    }
    ++index_;
    return &pRun_[runAt_++];
  }
  ULONG Index() const { return index_; }  // glyphs handed out so far

 private:
  STROBJ* pstro_;
  ULONG index_ = 0;
  GLYPHPOS* pRun_ = nullptr;
  ULONG runCount_ = 0;
  ULONG runAt_ = 0;
  bool bMore_ = true;
};

// The bits of a glyph: those the position carries, else the engine's; null
// for a device font without them or when the engine has none.
GLYPHBITS* GlyphBits(FONTOBJ* pfo, GLYPHPOS* pgp) {
  if (pgp->pgdf && pgp->pgdf->pgb) return pgp->pgdf->pgb;
  if (pfo->flFontType & FO_TYPE_DEVICE) return nullptr;
  GLYPHDATA* pgd = nullptr;
  HGLYPH hg = pgp->hg;
  if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID*>(&pgd)) == 0 || !pgd) return nullptr;
  return pgd->gdf.pgb;
}

PATHOBJ* GlyphPath(FONTOBJ* pfo, HGLYPH hg) {
  GLYPHDATA* pgd = nullptr;
  if (FONTOBJ_cGetGlyphs(pfo, FO_PATHOBJ, 1, &hg, reinterpret_cast<PVOID*>(&pgd)) == 0 || !pgd) return nullptr;
  return pgd->gdf.ppo;
}

ULONG BitsRowBytes(const GLYPHBITS* pgb) {
  return pgb->sizlBitmap.cx > 0 ? (static_cast<ULONG>(pgb->sizlBitmap.cx) + 7) / 8 : 0;
}
uint64_t BitsBytes(const GLYPHBITS* pgb) {
  return pgb->sizlBitmap.cy > 0 ? uint64_t{BitsRowBytes(pgb)} * static_cast<ULONG>(pgb->sizlBitmap.cy) : 0;
}

// A glyph row of cbRow bytes (at least 1) into a row of cbPadded bytes, the
// next multiple of four, zeros after it. Glyph rows are a few bytes long:
// the short ones are moved in fixed-size pieces (which may overlap) rather
// than through a library call each.
inline void PadRow(BYTE* pOut, const BYTE* pRow, ULONG cbRow, ULONG cbPadded) {
  static constexpr BYTE kZeros[4] = {};
  std::memcpy(pOut + cbPadded - 4, kZeros, 4);  // the padding lies in the last four bytes
  if (cbRow >= 4 && cbRow <= 8) {
    std::memcpy(pOut, pRow, 4);
    std::memcpy(pOut + cbRow - 4, pRow + cbRow - 4, 4);
  } else if (cbRow > 8 && cbRow <= 16) {
    std::memcpy(pOut, pRow, 8);
    std::memcpy(pOut + cbRow - 8, pRow + cbRow - 8, 8);
  } else if (cbRow < 4) {
    pOut[0] = pRow[0];
    pOut[cbRow / 2] = pRow[cbRow / 2];
    pOut[cbRow - 1] = pRow[cbRow - 1];
  } else {
    std::memcpy(pOut, pRow, cbRow);
  }
}

// While the page is blank, a text keeps it blank only when it is character
// text starting with a space.
void MarkText(const STROBJ* pstro) {
  if (!g_DocState.bBlankPage) return;
  const bool bSpace = !(pstro->flAccel & SO_GLYPHINDEX_TEXTOUT) && pstro->cGlyphs && pstro->pwszOrg[0] == u' ';
  if (!bSpace) g_DocState.bBlankPage = FALSE;
}

BYTE DeviceCode(const CPrinter& printer) {
  return static_cast<BYTE>(ModelHeaderWords(printer.m_pModelHeader).DeviceCode());
}

WORD MainOptions(const CPrinter& printer) {
  const BYTE* pMain = printer.GetMainBlock();
  if (!pMain) return 0;
  return render_detail::BlockValue<WORD>(pMain, reinterpret_cast<const PrivateBlockHeader*>(pMain)->dwSize,
                                         kMainOptions);
}

// The colours of a glyph bitmap: index 0 black, index 1 white.
XLATEOBJ* GlyphTranslation() {
  static const std::shared_ptr<XLATEOBJ> xlo = [] {
    zv::engine::XlateSpec spec;
    spec.flXlate = XO_TABLE;
    spec.vector = {0x000000, kWhite};
    spec.srcPalette = spec.vector;
    return zv::engine::MakeXlate(spec);
  }();
  return xlo.get();
}

// The PDEV's kept character answers of a font (key: id and flags); null
// when memory runs out.
CPrinter::TrueTypeCharTable* CharTable(CPrinter& printer, uint64_t key) {
  for (auto& table : printer.m_trueTypeChars)
    if (table->key == key) return table.get();
  if (printer.m_trueTypeChars.size() >= kMaxCharTables) printer.m_trueTypeChars.clear();
  try {
    auto table = std::make_unique<CPrinter::TrueTypeCharTable>();
    table->key = key;
    return printer.m_trueTypeChars.emplace_back(std::move(table)).get();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

// ---- Glyph outlines -----------------------------------------------------------------

ULONG WriteGlyphOutline(PATHOBJ* ppo, BYTE* pDest, ULONG cbDest) {
  if (!ppo) return 0;
  uint64_t at = 0;
  PATHOBJ_vEnumStart(ppo);
  BOOL bMore;
  do {
    PATHDATA pd{};
    bMore = PATHOBJ_bEnum(ppo, &pd);
    const JtHdSubpath sub{render_detail::SubpathFlags(pd.flags, !bMore), pd.pptfx ? pd.count : 0};
    const uint64_t cbPoints = uint64_t{sub.cPoints} * sizeof(POINTFIX);
    if (pDest) {
      if (at + sizeof(sub) + cbPoints > cbDest) return 0;  // the path grew since it was measured
      std::memcpy(pDest + at, &sub, sizeof(sub));
      if (cbPoints) std::memcpy(pDest + at + sizeof(sub), pd.pptfx, static_cast<size_t>(cbPoints));
    }
    at += sizeof(sub) + cbPoints;
    if (at > 0x7FFFFFFF) return 0;
  } while (bMore);
  return static_cast<ULONG>(at);
}

// ---- Glyph bitmaps ---------------------------------------------------------------------

void CPrinter::SendGlyphs(STROBJ* pstro, FONTOBJ* pfo, bool bOutlines) {
  if (!pstro || !pfo || !pstro->pwszOrg) return;
  GlyphWalk walk(pstro);
  std::vector<BYTE> rec;
  while (GLYPHPOS* pgp = walk.Next()) {
    const ULONG i = walk.Index() - 1;
    const WCHAR ch = pstro->pwszOrg[i];
    // A glyph already sent had its bits then: they are not asked for again.
    if (m_pCache && m_pCache->HasGlyph(pfo, ch)) continue;
    GLYPHBITS* pgb = GlyphBits(pfo, pgp);
    if (!pgb) return;
    if (m_pCache && m_pCache->FindOrAddGlyph(pfo, ch)) continue;

    const uint64_t cbBits = BitsBytes(pgb);
    if (cbBits > kJtHdBlockSize * 256ull) return;
    JtHdGlyph head{};
    head.dwFontId = pfo->iUniq;
    head.hGlyph = ch;
    head.ptlOrigin = pgb->ptlOrigin;
    head.sizlBitmap = pgb->sizlBitmap;
    head.cbBits = static_cast<DWORD>(cbBits);
    try {
      rec.assign(sizeof(head) + head.cbBits, 0);
      if (head.cbBits) std::memcpy(rec.data() + sizeof(head), pgb->aj, head.cbBits);
      if (bOutlines) {
        if (PATHOBJ* ppo = GlyphPath(pfo, pgp->hg)) {
          const ULONG cbOutline = WriteGlyphOutline(ppo, nullptr, 0);
          if (cbOutline) {
            const size_t at = rec.size();
            rec.resize(at + cbOutline);
            if (WriteGlyphOutline(ppo, rec.data() + at, cbOutline) == cbOutline) {
              head.dpOutline = static_cast<DWORD>(at);
              head.cbOutline = cbOutline;
            } else {
              rec.resize(at);
            }
          }
        }
      }
    } catch (const std::bad_alloc&) {
      return;
    }
    head.hdr = MakeJtHdRecord(kJtHdGlyph, static_cast<DWORD>(rec.size()), kJtHdGlyphBits);
    std::memcpy(rec.data(), &head, sizeof(head));
    WriteRecord(rec.data(), static_cast<ULONG>(rec.size()), TRUE, FALSE, sizeof(JtHdRecord));
  }
}

// ---- TrueType download -----------------------------------------------------------------

void CPrinter::SendTrueTypeGlyph(const CTrueTypeFile& file, ULONG idTrueType, WORD wGlyph) {
  SendTrueTypeGlyphAt(file, idTrueType, wGlyph, 0);
}

void CPrinter::SendTrueTypeGlyphAt(const CTrueTypeFile& file, ULONG idTrueType, WORD wGlyph, int depth) {
  if (m_pCache && m_pCache->FindOrAddTrueTypeGlyph(idTrueType, wGlyph)) return;
  DWORD cb = 0;
  const BYTE* pGlyph = file.GetGlyphData(wGlyph, &cb);
  if (!pGlyph || cb == 0) return;
  JtHdTrueTypeChar rec{};
  rec.hdr = MakeJtHdRecord(kJtHdTrueTypeChar, static_cast<DWORD>(sizeof(rec)) + cb, kJtHdGlyphBits);
  rec.dwTrueTypeId = idTrueType;
  rec.dwGlyphIndex = wGlyph;
  WriteRecord(&rec, sizeof(rec), TRUE, FALSE, sizeof(JtHdRecord));
  WriteRecord(pGlyph, cb, FALSE, FALSE, 0);

  // A composite glyph brings its components, each checked against the
  // glyph's bytes; a glyph naming itself is already in the page's list.
  const DWORD cComponents = TtfGetComponents(pGlyph, cb, nullptr, 0);
  if (cComponents == 0) return;
  if (depth >= kMaxComponentDepth) {
    DebugPrint("CPrinter::SendTrueTypeGlyph(): components nested too deep in glyph %u\n", wGlyph);
    return;
  }
  std::vector<WORD> components;
  try {
    components.resize(cComponents);
  } catch (const std::bad_alloc&) {
    return;
  }
  TtfGetComponents(pGlyph, cb, components.data(), cComponents);
  for (WORD component : components) SendTrueTypeGlyphAt(file, idTrueType, component, depth + 1);
}

ULONG DownloadTrueTypeFont(FONTOBJ* pfo, STROBJ* pstro, CPrinter* pPrinter, WORD* pGlyphIndexes,
                           JtHdTrueTypeMetrics* pMetrics) {
  if (!pfo || !pstro || !pPrinter || !pstro->pwszOrg) return 0;
  CPrinter& printer = *pPrinter;
  ULONG cbFile = 0;
  const BYTE* pFile = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(pfo, &cbFile));
  if (!pFile || cbFile == 0) return 0;

  std::u16string face = FaceName(pfo);
  const bool bVertical = (pfo->flFontType & FO_VERT_FACE) || (!face.empty() && face[0] == u'@');
  if (!face.empty() && face[0] == u'@') face.erase(0, 1);

  CTrueTypeFile file;
  if (!file.Open(pFile, cbFile, face.c_str())) return 0;

  // The font's id: its face name and file size.
  char szSize[16];
  std::snprintf(szSize, sizeof(szSize), "@%x", static_cast<unsigned>(cbFile));
  std::u16string key = face;
  for (const char* p = szSize; *p; ++p) key.push_back(static_cast<char16_t>(*p));
  ULONG id = 0;
  printer.GetFaceNameIndex(key.c_str(), &id);
  if (id == 0) return 0;

  if (!printer.m_pCache || !printer.m_pCache->FindOrAddTrueTypeFont(id)) {
    const TableList tables = TablesFor(printer.GetPdlClass());
    const ULONG cbName = static_cast<ULONG>((face.size() + 1) * sizeof(WCHAR));
    uint64_t cbTotal = sizeof(JtHdTrueTypeFont) + cbName;
    for (size_t t = 0; t < tables.count; ++t) {
      DWORD cb = 0;
      if (file.FindTable(tables.pTags[t], &cb)) cbTotal += sizeof(JtHdTrueTypeTable) + cb;
    }
    if (cbTotal > 0xFFFFFFFFull) return 0;
    JtHdTrueTypeFont rec{};
    rec.hdr = MakeJtHdRecord(kJtHdTrueTypeFont, static_cast<DWORD>(cbTotal), kJtHdGlyphBits);
    rec.dwTrueTypeId = id;
    rec.dwSfntVersion = file.GetSfntVersion();
    rec.dpFaceName = sizeof(rec);
    rec.dpFirstTable = static_cast<DWORD>(sizeof(rec) + cbName);
    printer.WriteRecord(&rec, sizeof(rec), TRUE, FALSE, sizeof(JtHdRecord));
    printer.WriteRecord(face.c_str(), cbName, FALSE, FALSE, 0);
    for (size_t t = 0; t < tables.count; ++t) {
      DWORD cb = 0;
      const BYTE* pTable = file.FindTable(tables.pTags[t], &cb);
      if (!pTable) continue;
      const JtHdTrueTypeTable entry{tables.pTags[t], cb};
      printer.WriteRecord(&entry, sizeof(entry), FALSE, FALSE, 0);
      if (cb) printer.WriteRecord(pTable, cb, FALSE, FALSE, 0);
    }
  }

  if (printer.GetPdlClass() == 7) printer.SendTrueTypeGlyph(file, id, 0);

  const bool bIndexes = (pstro->flAccel & SO_GLYPHINDEX_TEXTOUT) != 0;
  CPrinter::TrueTypeCharTable* pChars = CharTable(printer, (uint64_t{id} << 2) | (bVertical ? 1 : 0) | (bIndexes ? 2 : 0));
  for (ULONG i = 0; i < pstro->cGlyphs; ++i) {
    const WCHAR ch = pstro->pwszOrg[i];
    CPrinter::TrueTypeCharInfo local{-2, {}};
    CPrinter::TrueTypeCharInfo* pInfo = &local;
    if (pChars) {
      auto& page = pChars->pages[ch >> 8];
      if (!page) {
        page.reset(new (std::nothrow) CPrinter::TrueTypeCharInfo[256]);
        if (page) std::fill(page.get(), page.get() + 256, CPrinter::TrueTypeCharInfo{-2, {}});
      }
      if (page) pInfo = &page[ch & 0xFF];
    }
    CPrinter::TrueTypeCharInfo& info = *pInfo;
    if (info.lGlyph == -2) {
      const INT glyph = bIndexes ? static_cast<INT>(ch) : file.GetGlyphIndex(ch, bVertical);
      info.lGlyph = glyph < 0 || glyph > 0xFFFF ? -1 : glyph;
      if (info.lGlyph >= 0) {
        TtfGlyphMetrics m{};
        file.GetGlyphMetrics(&m, static_cast<DWORD>(info.lGlyph));
        static_assert(sizeof(m) == sizeof(info.abMetrics) && sizeof(m) == sizeof(JtHdTrueTypeMetrics));
        std::memcpy(info.abMetrics, &m, sizeof(m));
      }
    }
    if (info.lGlyph < 0) return 0;
    const WORD wGlyph = static_cast<WORD>(info.lGlyph);
    pGlyphIndexes[i] = wGlyph;
    std::memcpy(&pMetrics[i], info.abMetrics, sizeof(info.abMetrics));
    printer.SendTrueTypeGlyph(file, id, wGlyph);
  }
  return id;
}

// ---- The text hook -----------------------------------------------------------------------

BOOL CNtKernel::DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                           RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  ZV_TRACE_SCOPE("CNtKernel::DrvTextOut()");
  CPrinter* pPrinter = PrinterFromSurface(pso);
  if (!pPrinter || !pstro || !pfo) return FALSE;
  CPrinter& printer = *pPrinter;
  if (!pstro->pwszOrg) return TRUE;
  if (render_detail::Ignoring(printer)) return TRUE;
  if (printer.IsGdiMode())
    return EUDCTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
  const BYTE pdl = printer.GetPdlClass();
  const bool bClipped = pco && pco->iDComplexity != DC_TRIVIAL;
  // Clipped text on the PCL5 printers goes out as glyph bitmaps, except the
  // command-language font and the printer's own fonts, which have no glyph
  // bitmaps: their runs are recorded and the PCL5 module leaves out the
  // glyphs outside the clip.
  if ((pdl == 1 || pdl == 2) && bClipped && FaceName(pfo) != kCommandFontFace && !(pfo->flFontType & FO_TYPE_DEVICE))
    return EUDCTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);

  printer.SendGlyphs(pstro, pfo, pdl == 3 || pdl == 7);

  const ULONG n = pstro->cGlyphs;
  std::vector<WORD> indexes;
  std::vector<JtHdTrueTypeMetrics> metrics;
  ULONG idTrueType = 0;
  const bool bBitmapTrueType = printer.m_pDevMode && printer.m_pDevMode->dmTTOption == DMTT_BITMAP;
  if ((pfo->flFontType & FO_TYPE_TRUETYPE) && (!bBitmapTrueType || pdl == 7)) {
    try {
      indexes.assign(n, 0);
      metrics.assign(n, JtHdTrueTypeMetrics{});
      idTrueType = DownloadTrueTypeFont(pfo, pstro, &printer, indexes.data(), metrics.data());
    } catch (const std::bad_alloc&) {
      idTrueType = 0;
    }
  }

  const ULONG idTarget = printer.GetSurfaceId(pso, nullptr, XO_DESTPALETTE, 0, nullptr);
  if (g_DocState.bColorAdjust) {
    for (BRUSHOBJ* pbo : {pboFore, pboOpaque}) {
      if (pbo && pbo->iSolidColor <= kBrushIdMaxSolid) pbo->iSolidColor = printer.AdjustColor(pbo->iSolidColor);
    }
  }
  // Without an opaque brush the record names none: id 0 would be solid black.
  const ULONG idFore = printer.GetBrushId(pboFore, pso);
  const ULONG idOpaque = pboOpaque ? printer.GetBrushId(pboOpaque, pso) : kBrushIdNone;

  if (!printer.m_pCache || !printer.m_pCache->FindOrAddFont(pfo) || (pfo->flFontType & FO_TYPE_DEVICE))
    printer.SendFont(pfo, pstro, idTrueType, idTarget);

  JtHdTextOut rec{};
  rec.dwRegionId = bClipped ? ManageRegion(&printer, pco) : kRegionIdNone;

  RECTL bounds = pstro->rclBkGround;
  if (pco) {
    bounds.left = std::max(bounds.left, pco->rclBounds.left);
    bounds.top = std::max(bounds.top, pco->rclBounds.top);
    bounds.right = std::min(bounds.right, pco->rclBounds.right);
    bounds.bottom = std::min(bounds.bottom, pco->rclBounds.bottom);
    const IFIMETRICS* pifi = FONTOBJ_pifi(pfo);
    if (pifi && pifi->jWinCharSet == kShiftJisCharSet && (pfo->flFontType & FO_TYPE_DEVICE) &&
        (pfo->flFontType & FO_SIM_ITALIC) && n) {
      const int64_t width = std::abs(int64_t{bounds.right} - bounds.left);
      bounds.right = static_cast<LONG>(bounds.right + width / n / 3);
    }
  }

  // Positions.
  if (n > kJtHdBlockSize * 64u) return FALSE;
  BYTE* pPositions = n ? printer.GetScratchBuffer(n * static_cast<DWORD>(sizeof(POINTL))) : nullptr;
  if (n && !pPositions) return FALSE;
  auto* ptl = reinterpret_cast<POINTL*>(pPositions);
  {
    GlyphWalk walk(pstro);
    ULONG got = 0;
    while (GLYPHPOS* pgp = walk.Next()) {
      std::memcpy(&ptl[got++], &pgp->ptl, sizeof(POINTL));
      if (pstro->ulCharInc) break;
    }
    POINTL first{};
    if (got) std::memcpy(&first, &ptl[0], sizeof(first));
    for (ULONG i = pstro->ulCharInc ? 0 : got; i < n; ++i) {
      const POINTL p{pstro->ulCharInc ? static_cast<LONG>(first.x + int64_t{i} * pstro->ulCharInc) : 0,
                     pstro->ulCharInc ? first.y : 0};
      std::memcpy(&ptl[i], &p, sizeof(p));
    }
  }

  ULONG cExtra = 0;
  if (prclExtra) {
    while (prclExtra[cExtra].left || prclExtra[cExtra].top || prclExtra[cExtra].right || prclExtra[cExtra].bottom)
      ++cExtra;
  }

  MarkText(pstro);

  const uint64_t cbText = uint64_t{n} * sizeof(WCHAR);
  const uint64_t cbPositions = uint64_t{n} * sizeof(POINTL);
  const uint64_t cbExtra = uint64_t{cExtra} * sizeof(RECTL);
  const uint64_t cbOpaque = prclOpaque ? sizeof(RECTL) : 0;
  const uint64_t cbTrueType = idTrueType ? uint64_t{n} * (sizeof(WORD) + sizeof(JtHdTrueTypeMetrics)) : 0;
  const uint64_t cbTotal = sizeof(rec) + cbText + cbPositions + cbExtra + cbOpaque + cbTrueType;
  if (cbTotal > 0xFFFFFFFFull) return FALSE;

  rec.hdr = MakeJtHdRecord(kJtHdTextOut, static_cast<DWORD>(cbTotal));
  rec.rclBounds = bounds;
  rec.dwFlags = pstro->pgp ? kTextOutPositionsFromGlyphs : 0;
  rec.dwTarget = idTarget;
  rec.dwFontId = pfo->iUniq;
  rec.cExtraRects = cExtra;
  rec.cGlyphs = n;
  rec.dwForeBrush = idFore;
  rec.dwBackBrush = idOpaque;
  rec.ptlBrushOrg = pptlOrg ? *pptlOrg : POINTL{};
  rec.dwMix = mix;
  rec.dpPositions = static_cast<DWORD>(sizeof(rec) + cbText);
  rec.dpExtraRects = cExtra ? static_cast<DWORD>(rec.dpPositions + cbPositions) : 0;
  rec.dpOpaqueRect = prclOpaque ? static_cast<DWORD>(rec.dpPositions + cbPositions + cbExtra) : 0;
  rec.dpTrueType = idTrueType ? static_cast<DWORD>(rec.dpPositions + cbPositions + cbExtra + cbOpaque) : 0;
  printer.WriteRecord(&rec, sizeof(rec), TRUE, FALSE, sizeof(JtHdRecord));
  if (cbText) printer.WriteRecord(pstro->pwszOrg, static_cast<ULONG>(cbText), FALSE, FALSE, 0);
  if (cbPositions) printer.WriteRecord(ptl, static_cast<ULONG>(cbPositions), FALSE, FALSE, 0);
  if (cbExtra) printer.WriteRecord(prclExtra, static_cast<ULONG>(cbExtra), FALSE, FALSE, 0);
  if (cbOpaque) printer.WriteRecord(prclOpaque, sizeof(RECTL), FALSE, FALSE, 0);
  if (cbTrueType) {
    printer.WriteRecord(indexes.data(), n * static_cast<ULONG>(sizeof(WORD)), FALSE, FALSE, 0);
    printer.WriteRecord(metrics.data(), n * static_cast<ULONG>(sizeof(JtHdTrueTypeMetrics)), FALSE, FALSE, 0);
  }
  return TRUE;
}

// ---- Text as glyph bitmaps ---------------------------------------------------------------

BOOL CNtKernel::EUDCTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* /*prclExtra*/,
                            RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  ZV_TRACE_SCOPE("CNtKernel::EUDCTextOut()");
  CPrinter* pPrinter = PrinterFromSurface(pso);
  if (!pPrinter || !pstro || !pfo) return FALSE;
  CPrinter& printer = *pPrinter;

  // One glyph at a time: a top-down 1-bpp bitmap, black for 0, white for 1.
  XLATEOBJ* pxlo = GlyphTranslation();
  SURFOBJ glyph{};
  glyph.iType = STYPE_BITMAP;
  glyph.iBitmapFormat = BMF_1BPP;
  glyph.fjBitmap = BMF_TOPDOWN;
  glyph.iUniq = 0xFFFFFFFFu;

  const ULONG idTarget = printer.GetSurfaceId(pso, nullptr, XO_DESTPALETTE, 0, nullptr);
  if (prclOpaque)
    DrvBitBlt(pso, nullptr, nullptr, pco, pxlo, prclOpaque, nullptr, nullptr, pboOpaque, pptlOrg, kRopPatternCopy);

  auto paddedRow = [](const GLYPHBITS* pgb) { return (BitsRowBytes(pgb) + 3) & ~3u; };
  uint64_t cbLargest = 0;
  // The glyphs' bits as the first walk found them, for the second (the
  // engine keeps them while the string lives); looked up again when there
  // was no room to keep them.
  std::vector<GLYPHBITS*> found;
  bool bFoundKept = true;
  try {
    found.reserve(pstro->cGlyphs);
  } catch (const std::bad_alloc&) {
    bFoundKept = false;
  }
  {
    GlyphWalk walk(pstro);
    while (GLYPHPOS* pgp = walk.Next()) {
      GLYPHBITS* pgb = GlyphBits(pfo, pgp);
      if (!pgb) return FALSE;
      if (bFoundKept && found.size() < found.capacity()) found.push_back(pgb);
      const uint64_t cb = pgb->sizlBitmap.cy > 0 ? uint64_t{paddedRow(pgb)} * static_cast<ULONG>(pgb->sizlBitmap.cy) : 0;
      cbLargest = std::max(cbLargest, cb);
    }
  }
  if (cbLargest > kJtHdBlockSize * 256ull) return FALSE;
  // Every glyph becomes the records the surface sender makes of a 1-bpp
  // top-down bitmap (its header with the colour table, its bits) and a
  // bit-block record. They are put together here, in two buffers the glyphs
  // share: the header differs from glyph to glyph only in id and size, and
  // the bits record's rows are the glyph's rows, bottom first, each padded
  // with zeros to its four-byte boundary.
  std::vector<BYTE> header;
  std::vector<BYTE> bitsRecord;
  try {
    bitsRecord.resize(sizeof(JtHdBitmapBits) + static_cast<size_t>(cbLargest));
    SurfaceHeaderRecord(&glyph, 0, pxlo, XO_SRCPALETTE, 0, &header, nullptr);
  } catch (const std::bad_alloc&) {
    return FALSE;
  }

  ULONG idBrush = kBrushIdNone;
  if (pboFore && render_detail::MixUsesBrush(mix)) {
    idBrush = printer.GetBrushId(pboFore, pso);
    if (idBrush == kBrushIdNone) {
      DebugPrint("CNtKernel::EUDCTextOut(): Error - Could not get a valid brush!\n");
      return FALSE;
    }
    if (idBrush <= kBrushIdMaxSolid) {
      const WORD options = MainOptions(printer);
      const bool bTextBlack = (options & kMainTextAsBlack) != 0;
      bool bBlack;
      switch (DeviceCode(printer)) {
        case 10: bBlack = (options & kMainSecondImageOption) != 0; break;
        case 20: bBlack = bTextBlack && idBrush != kWhite; break;
        default: bBlack = bTextBlack; break;
      }
      if (bBlack) idBrush = 0;
    }
  }

  JtHdBitBlt rec{};
  rec.dwRegionId = render_detail::BitBlockClip(printer, pco);
  rec.rclBounds = pco ? pco->rclBounds : prclOpaque ? *prclOpaque : RECTL{};
  MarkText(pstro);

  GlyphWalk walk(pstro);
  POINTL first{};
  while (GLYPHPOS* pgp = walk.Next()) {
    const ULONG i = walk.Index() - 1;
    GLYPHBITS* pgb = i < found.size() ? found[i] : GlyphBits(pfo, pgp);
    if (!pgb) return FALSE;
    POINTL pos = pgp->ptl;
    if (i == 0) first = pos;
    if (pstro->ulCharInc) pos = POINTL{static_cast<LONG>(first.x + int64_t{i} * pstro->ulCharInc), first.y};

    const ULONG cbRow = BitsRowBytes(pgb);
    const ULONG cbPadded = paddedRow(pgb);
    const ULONG cy = pgb->sizlBitmap.cy > 0 ? static_cast<ULONG>(pgb->sizlBitmap.cy) : 0;
    // A glyph without a width or a height has no rows to send.
    const ULONG cbBits = pgb->sizlBitmap.cx > 0 ? cbPadded * cy : 0;
    // Bits looked up again are those measured, or the text is refused.
    if (cbBits > bitsRecord.size() - sizeof(JtHdBitmapBits)) return FALSE;

    LONG idGlyph = 0;
    if (printer.m_pCache) printer.m_pCache->FindOrAddSurface(&glyph, pxlo, &idGlyph, nullptr);
    const DWORD dwId = static_cast<DWORD>(idGlyph);
    std::memcpy(header.data() + offsetof(JtHdBitmapHeader, dwBitmapId), &dwId, sizeof(dwId));
    std::memcpy(header.data() + offsetof(JtHdBitmapHeader, cx), &pgb->sizlBitmap.cx, sizeof(LONG));
    std::memcpy(header.data() + offsetof(JtHdBitmapHeader, cy), &pgb->sizlBitmap.cy, sizeof(LONG));
    printer.WriteRecord(header.data(), static_cast<ULONG>(header.size()), TRUE, FALSE, sizeof(JtHdRecord));

    JtHdBitmapBits bits{};
    bits.hdr = MakeJtHdRecord(kJtHdBitmapBits, static_cast<DWORD>(sizeof(bits)) + cbBits);
    bits.dwBitmapId = dwId;
    bits.cbBits = cbBits;
    std::memcpy(bitsRecord.data(), &bits, sizeof(bits));
    BYTE* pOut = bitsRecord.data() + sizeof(bits);
    for (ULONG i = 0; cbBits && i < cy; ++i, pOut += cbPadded)
      PadRow(pOut, pgb->aj + size_t{cy - 1 - i} * cbRow, cbRow, cbPadded);
    printer.WriteRecord(bitsRecord.data(), static_cast<ULONG>(sizeof(bits) + cbBits), TRUE, FALSE,
                        sizeof(JtHdBitmapBits));

    rec.dwTarget = idTarget;
    rec.dwSource = static_cast<DWORD>(idGlyph);
    rec.dwMask = kBitmapIdNone;
    rec.dwBrushId = idBrush;
    rec.rclDest.left = pos.x + pgb->ptlOrigin.x;
    rec.rclDest.top = pos.y + pgb->ptlOrigin.y;
    rec.rclDest.right = rec.rclDest.left + pgb->sizlBitmap.cx;
    rec.rclDest.bottom = rec.rclDest.top + pgb->sizlBitmap.cy;
    rec.ptlSource = POINTL{};
    rec.ptlMask = POINTL{};
    rec.ptlBrushOrg = pptlOrg ? *pptlOrg : POINTL{};
    rec.dwRop = kRopBrushThroughGlyph;
    rec.dwFlags = 0;
    rec.hdr = MakeJtHdRecord(kJtHdBitBlt, sizeof(rec), kJtHdGlyphBits);
    printer.WriteRecord(&rec, sizeof(rec), TRUE, FALSE, sizeof(JtHdRecord));
  }
  return TRUE;
}
