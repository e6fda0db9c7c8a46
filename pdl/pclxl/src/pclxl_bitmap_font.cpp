// Text printed from the glyph bitmaps the job recorded: as a PCL XL bitmap
// soft font (header once per font, each character once), or, when a glyph
// is too large for a character, each glyph as a 1-bit image.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing/bitmap_helpers.h"
#include "framework/drawing_objects_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/pclxl/pdl_pclxl.h"
#include "platform/devmode.h"

namespace {

constexpr DWORD kGlyphIndexFlag = 1u << 4;
constexpr BYTE kRopBrushWhereSet = 0xE2;  // set bits paint with the brush, clear bits leave the page
constexpr DWORD kImageBandRows = 200;
constexpr BYTE kNullSegment[6] = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};

DWORD CodeCount(const TextOutEvent* e) { return e->pText ? e->dwTextLength : 0; }

// Bytes of a w x h 1-bit image whose rows are padded to whole bytes and then
// to the alignment (the shared helper); 0 for an empty image, and a size
// beyond 32 bits counts as larger than any limit.
unsigned long long GlyphImageBytes(unsigned long long w, unsigned long long h, DWORD dwAlign) {
  if (w == 0 || h == 0) return 0;
  if (w > 0xFFFFFFFFull || h > 0xFFFFFFFFull) return ~0ull;
  const DWORD cb = CalcAlignedImageSize(static_cast<DWORD>(w), static_cast<DWORD>(h), 1, dwAlign);
  return cb == 0 ? ~0ull : cb;
}

// Whether the glyph's bits hold its whole image (rows of whole bytes).
bool BitsHoldGlyph(const GlyphHeader& g, DWORD cbBits) { return GlyphImageBytes(g.dwWidth, g.dwHeight, 1) <= cbBits; }

// A size times the scale, truncated (no minimum); 0 for a result that is not
// a usable size.
unsigned long long Truncated(DWORD v, FLOAT fScale) {
  if (fScale == 1.0f) return v;
  const double r = static_cast<double>(v) * fScale;
  return (std::isfinite(r) && r > 0 && r < 4294967296.0) ? static_cast<unsigned long long>(r) : 0;
}

LONG TruncatedOffset(LONG v, FLOAT fScale) {
  const double r = static_cast<double>(v) * fScale;
  if (!std::isfinite(r)) return 0;
  return static_cast<LONG>(std::clamp(r, -2147483648.0, 2147483647.0));
}

void PutBE16(BYTE* p, UINT v) {
  p[0] = static_cast<BYTE>(v >> 8);
  p[1] = static_cast<BYTE>(v);
}

}  // namespace

INT CPdlPclXL::GlyphRotation() {
  const PageTransform* pt = m_pJob ? m_pJob->GetPageTransform() : nullptr;
  if (!pt || !(pt->dwFlags & kPageTransformCapture)) return 0;
  CApiPrinterData* pData = m_pJob->GetPrinterData();
  const DEVMODEW* pdm = pData ? pData->GetDevModeW() : nullptr;
  return (pdm && pdm->dmOrientation == 1) ? -1 : 1;
}

void CPdlPclXL::BuildBitmapFontHeader(WORD wSymbolSet, WORD wResolution, BYTE (&h)[kBitmapFontHeaderSize]) {
  std::memset(h, 0, sizeof(h));
  // Format 0, orientation 0, the symbol set, bitmap technology 254,
  // variety 0, the character count bytes FF 00, then the resolution
  // segment "BR" of 4 bytes.
  PutBE16(h + 2, wSymbolSet);
  h[4] = 254;
  h[6] = 0xFF;
  h[7] = 0x00;
  h[8] = 'B';
  h[9] = 'R';
  h[13] = 4;
  PutBE16(h + 14, wResolution);
  PutBE16(h + 16, wResolution);
}

std::vector<BYTE> CPdlPclXL::BuildBitmapChar(const GlyphHeader& g, const BYTE* pBits, DWORD cbBits, FLOAT fScale) {
  if (!pBits || g.dwWidth == 0 || g.dwHeight == 0 || !BitsHoldGlyph(g, cbBits)) return {};
  SIZEL size{static_cast<LONG>(std::min<DWORD>(g.dwWidth, 0x7FFFFFFF)),
             static_cast<LONG>(std::min<DWORD>(g.dwHeight, 0x7FFFFFFF))};
  size = ScaleSize(size, fScale);
  if (size.cx <= 0 || size.cy <= 0 || size.cx > 0xFFFF || size.cy > 0xFFFF) return {};
  const unsigned long long bytes =
      GlyphImageBytes(static_cast<unsigned long long>(size.cx), static_cast<unsigned long long>(size.cy), 1);
  if (bytes > kMaxBitmapCharBytes) return {};
  std::vector<BYTE> rec(10 + bytes, 0);
  PutBE16(rec.data() + 2, static_cast<UINT>(TruncatedOffset(g.lOriginX, fScale)));
  PutBE16(rec.data() + 4, static_cast<UINT>(-TruncatedOffset(g.lOriginY, fScale)));
  PutBE16(rec.data() + 6, static_cast<UINT>(size.cx));
  PutBE16(rec.data() + 8, static_cast<UINT>(size.cy));
  if (fScale == 1.0f)
    std::memcpy(rec.data() + 10, pBits, bytes);
  else
    Scale1bppBitmap(pBits, 1, g.dwWidth, g.dwHeight, rec.data() + 10, 1, static_cast<DWORD>(size.cx),
                    static_cast<DWORD>(size.cy));
  return rec;
}

INT CPdlPclXL::SendBitmapFontText(TextOutEvent* e) {
  ZV_TRACE_SCOPE("CPdlPclXL::SendBitmapFontText()");
  if (!e) return 0;
  SendClipRegion(e->pClip, 0);
  SendTextRectFill(e);
  const FontDescription* d = e->pFont ? e->pFont->GetFontInfo() : nullptr;
  const DWORD count = CodeCount(e);
  if (!d || count == 0) return 0;
  if (e->pText[0] == 0 && !(d->dwFlags & kGlyphIndexFlag)) return 0;

  const PageTransform* pt = m_pJob ? m_pJob->GetPageTransform() : nullptr;
  const FLOAT fScale = (pt && (pt->dwFlags & kPageTransformScale)) ? pt->fScale : 1.0f;
  const INT nTurn = GlyphRotation();

  // Size the run: every glyph must be known; one above the character limit
  // sends the whole run as images.
  unsigned long long total = 0;
  bool bTooLarge = false;
  for (DWORD i = 0; i < count; ++i) {
    CApiObjGlyph* pGlyph = m_pJob->FindGlyphObject(d->dwFontId, e->pText[i]);
    const GlyphHeader* g = pGlyph ? pGlyph->GetGlyphHeader(nTurn) : nullptr;
    if (!g) return 0;
    const SIZEL size = ScaleSize(SIZEL{static_cast<LONG>(std::min<DWORD>(g->dwWidth, 0x7FFFFFFF)),
                                       static_cast<LONG>(std::min<DWORD>(g->dwHeight, 0x7FFFFFFF))},
                                 fScale);
    const unsigned long long bytes = GlyphImageBytes(static_cast<unsigned long long>(std::max<LONG>(size.cx, 0)),
                                                     static_cast<unsigned long long>(std::max<LONG>(size.cy, 0)), 1);
    total += bytes;
    if (bytes > kMaxBitmapCharBytes) bTooLarge = true;
  }
  if (bTooLarge) return SendGlyphImages(fScale, e);

  CPclXLPrinter* w = m_pWriter.get();
  if (w->CountGlyphsToDownload(e->pFont, count, reinterpret_cast<const WORD*>(e->pText)) > 0) {
    if (w->GetFontDownloadState(e->pFont) != 2) total += kBitmapFontHeaderSize;
    // The reservation makes room; its answer does not stop the run.
    w->ReserveFontMemory(static_cast<DWORD>(std::min<unsigned long long>(total, 0xFFFFFFFFu)));
  }
  return SendBitmapFont(fScale, e);
}

INT CPdlPclXL::SendBitmapFont(FLOAT fScale, TextOutEvent* e) {
  ZV_TRACE_SCOPE("CPdlPclXL::SendBitmapFont()");
  const FontDescription* d = e && e->pFont ? e->pFont->GetFontInfo() : nullptr;
  const DWORD count = e ? CodeCount(e) : 0;
  if (!d || count == 0) return 0;
  CPclXLPrinter* w = m_pWriter.get();
  CBasePrinter::SetFontDownloadFormat(e->pFont, true);

  std::vector<WORD> newCodes(count + 1, 0);
  std::vector<INT> positions(count + 1, 0);
  const INT nNew = w->CollectGlyphsToDownloadEx(e->pFont, reinterpret_cast<const WORD*>(e->pText), static_cast<INT>(count), newCodes.data(),
                                                positions.data());
  CApiPrinterData* pData = m_pJob->GetPrinterData();
  const DEVMODEW* pdm = pData ? pData->GetDevModeW() : nullptr;
  const WORD wSymbolSet = CPclXLPrinter::GetSymbolSet(d->bCharSet);
  if (nNew > 0) {
    if (w->GetFontDownloadState(e->pFont) != 2) {
      BYTE header[kBitmapFontHeaderSize];
      BuildBitmapFontHeader(wSymbolSet, pdm ? static_cast<WORD>(pdm->dmYResolution) : 0, header);
      w->BeginFontHeader(e->pFont);
      w->ReadFontHeader(sizeof(header), header);
      w->ReadFontHeader(sizeof(kNullSegment), kNullSegment);
      w->EndFontHeader();
    }
    const INT nTurn = GlyphRotation();
    w->BeginChar(e->pFont);
    for (INT i = 0; i < std::min<INT>(nNew, static_cast<INT>(count)); ++i) {
      CApiObjGlyph* pGlyph = m_pJob->FindGlyphObject(d->dwFontId, newCodes[i]);
      const GlyphHeader* g = pGlyph ? pGlyph->GetGlyphHeader(nTurn) : nullptr;
      const BYTE* pBits = pGlyph ? pGlyph->GetGlyphBits(nTurn) : nullptr;
      if (!g || !pBits) continue;
      // The bits of a turned glyph are exactly its size; unturned ones as
      // the object holds them.
      const DWORD cbBits = pGlyph->GetBitsSize(nTurn != 0);
      const std::vector<BYTE> rec = BuildBitmapChar(*g, pBits, cbBits, fScale);
      if (rec.empty()) continue;
      w->ReadChar(newCodes[i], static_cast<WORD>(rec.size()), rec.data());
    }
    w->EndChar();
  }
  SendTextSequence(e, XlTextPath::kBitmap, false, wSymbolSet);
  return 0;
}

INT CPdlPclXL::SendGlyphImages(FLOAT fScale, TextOutEvent* e) {
  ZV_TRACE_SCOPE("CPdlPclXL::SendGlyphImages()");
  const FontDescription* d = e && e->pFont ? e->pFont->GetFontInfo() : nullptr;
  const DWORD count = e ? CodeCount(e) : 0;
  if (!d || count == 0) return 0;
  CPclXLPrinter* w = m_pWriter.get();
  SendBrushFill(e->pForeBrush);
  SendTextRctBoundClip(e, 0, false);
  w->SetROP(kRopBrushWhereSet);
  w->SetColorSpace(1);

  CApiPrinterData* pData = m_pJob->GetPrinterData();
  const DEVMODEW* pdm = pData ? pData->GetDevModeW() : nullptr;
  const bool bLongCursor = pdm && pdm->dmPrintQuality == 1200;
  const INT nTurn = GlyphRotation();
  const INT* pAdvances = static_cast<const INT*>(e->pReserved[0]);
  const bool bPerCharPositions = e->dwGlyphCount > 1;
  long long advance = 0;  // along x from the first position, runs placed by advances
  std::vector<BYTE> image, packed;
  for (DWORD i = 0; i < count; ++i) {
    if (i > 0 && pAdvances) advance += pAdvances[i - 1];
    CApiObjGlyph* pGlyph = m_pJob->FindGlyphObject(d->dwFontId, e->pText[i]);
    const GlyphHeader* g = pGlyph ? pGlyph->GetGlyphHeader(nTurn) : nullptr;
    const BYTE* pBits = pGlyph ? pGlyph->GetGlyphBits(nTurn) : nullptr;
    if (!g || !pBits || !e->pPositions) continue;
    if (!BitsHoldGlyph(*g, pGlyph->GetBitsSize(nTurn != 0))) continue;
    const unsigned long long cx = Truncated(g->dwWidth, fScale);
    const unsigned long long cy = Truncated(g->dwHeight, fScale);
    // Nothing to draw, or more than an image can say.
    if (cx == 0 || cy == 0 || cx > 0xFFFF || cy > 0xFFFF) continue;
    const unsigned long long row = CalcAlignedRowBytes(static_cast<DWORD>(cx), 1, 4);
    const unsigned long long cbImage = GlyphImageBytes(cx, cy, 4);
    // Whole 200-row bands, with room for the worst PackBits case of a band.
    const unsigned long long cbPacked = row * kImageBandRows * 2;
    try {
      image.assign(static_cast<size_t>(cbImage), 0);
      packed.assign(static_cast<size_t>(cbPacked), 0);
    } catch (const std::bad_alloc&) {
      return 0;  // the run ends here
    }
    Scale1bppBitmap(pBits, 1, g->dwWidth, g->dwHeight, image.data(), 4, static_cast<DWORD>(cx),
                    static_cast<DWORD>(cy));

    // Each glyph at its own position; a run placed by its first position
    // and advances moves along x by them.
    long long x = e->pPositions[i].x, y = e->pPositions[i].y;
    if (!bPerCharPositions && pAdvances) {
      x = e->pPositions[0].x + advance;
      y = e->pPositions[0].y;
    }
    x += TruncatedOffset(g->lOriginX, fScale);
    y += TruncatedOffset(g->lOriginY, fScale);
    if (bLongCursor)
      w->SetCursor32(static_cast<INT>(x), static_cast<INT>(y));
    else
      w->SetCursor(static_cast<SHORT>(x), static_cast<SHORT>(y));

    w->BeginImage(0, 0, static_cast<WORD>(cx), static_cast<WORD>(cy), static_cast<WORD>(cx), static_cast<WORD>(cy));
    for (unsigned long long start = 0; start < cy; start += kImageBandRows) {
      const unsigned long long rows = std::min<unsigned long long>(kImageBandRows, cy - start);
      const BYTE* pBand = image.data() + start * row;
      const INT cbBand = static_cast<INT>(rows * row);
      const INT cbOut = m_pRender ? m_pRender->CompressPackBits(pBand, cbBand, packed.data()) : 0;
      if (cbOut > 0 && static_cast<unsigned long long>(cbOut) <= cbPacked)
        w->ReadImage(1, static_cast<WORD>(start), static_cast<WORD>(rows), static_cast<DWORD>(cbOut), packed.data());
      else  // not compressed: the raw rows
        w->ReadImage(0, static_cast<WORD>(start), static_cast<WORD>(rows), static_cast<DWORD>(cbBand), pBand);
    }
    w->EndImage();
  }
  return 0;
}
