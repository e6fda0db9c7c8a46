// Font downloads of the PostScript-compatible emitter: the format choice,
// bitmap glyphs as Type 3 characters, TrueType glyphs as Type 42 glyph data
// (components of composite glyphs followed once each, to a fixed depth),
// and Type 1 font files in segment form. The Type 1 charstring builder is in
// ps_type1.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/font_manager_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/ps/ps_font.h"
#include "pdl/ps/tpdl_printer.h"
#include "platform/devmode.h"

namespace {

// Packs four characters into a table tag with the first one in the lowest byte, as GetFontData
// wants it: "maxp" becomes 0x7078616D. The cast through BYTE keeps a character above 127 from
// spreading sign bits over the others.
constexpr DWORD kTag(const char (&t)[5]) {
  return static_cast<DWORD>(static_cast<BYTE>(t[0])) | (static_cast<DWORD>(static_cast<BYTE>(t[1])) << 8) |
         (static_cast<DWORD>(static_cast<BYTE>(t[2])) << 16) | (static_cast<DWORD>(static_cast<BYTE>(t[3])) << 24);
}

constexpr DWORD kFlagTrueType = 1u << 3;
constexpr DWORD kFlagBit4 = 1u << 4;
constexpr DWORD kMaxTableRead = 16u << 20;   // 'loca' larger than this is not read
constexpr DWORD kMaxGlyphBytes = 1u << 20;   // a glyph larger than this is not read

// TrueType tables are big-endian, so they are put together byte by byte: 01 02 gives 258, whatever
// the alignment of p.
DWORD Be16(const BYTE* p) { return static_cast<DWORD>(p[0] << 8 | p[1]); }
DWORD Be32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) << 24 | static_cast<DWORD>(p[1]) << 16 | static_cast<DWORD>(p[2]) << 8 | p[3];
}

DEVMODEW* DevModeOf(CApiPrintJob* pJob) {
  CApiPrinterData* pd = pJob ? pJob->GetPrinterData() : nullptr;
  return pd ? pd->GetDevModeW() : nullptr;
}

// Looks at no more than nMax characters, so a caller can ask "at least three?" without walking the
// whole name. Null counts as empty.
size_t WideLength(const WCHAR* p, size_t nMax) {
  size_t n = 0;
  if (p)
    while (n < nMax && p[n]) ++n;
  return n;
}

// The record's characters (at most its glyph count) into the caller's
// buffer, terminated; their number.
DWORD CopyChars(WCHAR* pBuffer, const TextOutEvent* pText) {
  // The buffer needs room for n + 1 units because of the terminator. A record without text yields
  // 0 and an empty string.
  const DWORD n = pText->pText ? std::min(pText->dwTextLength, pText->dwGlyphCount) : 0;
  for (DWORD i = 0; i < n; ++i) pBuffer[i] = pText->pText[i];
  pBuffer[n] = 0;
  return n;
}

// Codes back into the caller's character buffer (which holds at least as
// many units), up to and with their terminating zero.
void StoreCodes(WCHAR* pBuffer, const std::vector<WORD>& codes) {
  size_t i = 0;
  // A zero code ends the list: codes behind it stay out of the buffer.
  for (; i < codes.size() && codes[i]; ++i) pBuffer[i] = codes[i];
  pBuffer[i] = 0;
}

}  // namespace

void CPSFont::WriteOut(const void* p, size_t cb) {
  // Empty writes are dropped, so a caller may flush a buffer that holds nothing.
  if (m_pFontJob && cb) m_pFontJob->WritePrinterData(p, static_cast<DWORD>(cb));
}

bool CPSFont::HasCodeAbove255(const WCHAR* pszText) {
  if (!pszText) return false;
  for (; *pszText; ++pszText)
    if (*pszText > 255) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Format choice

INT CPSFont::DownloadFont(CTpdlPrinter* pPrinter, WCHAR* pBuffer, const TextOutEvent* pText, INT nOutline,
                          const WORD* pCodes) {
  // Three ways lead on from here: nOutline 0 sends bitmaps as Type 3, a TrueType request sends
  // Type 42, everything else goes out as Type 1. The result only tells Type 1 from the rest;
  // kDownloadedOther also comes back when an argument or the font description is missing.
  if (!pPrinter || !pBuffer || !pText || !pText->pFont) return kDownloadedOther;
  FontDescription* d = pText->pFont->GetFontInfo();
  if (!d) return kDownloadedOther;
  if (nOutline == 0) {
    DownloadType3Font(pPrinter, pBuffer, pText, pCodes);
    return kDownloadedOther;
  }
  const DEVMODEW* pDevMode = DevModeOf(m_pFontJob);
  // The cast to WORD keeps a negative dmTTOption from setting the upper half of t.
  const DWORD t = pDevMode ? static_cast<WORD>(pDevMode->dmTTOption) : 0;
  // Bit 0 or bit 8 asks for Type 42: option 3 gives request 1, while option 2 gives 0 and falls
  // through to Type 1 unless the next test raises it.
  DWORD request = t & 0x101;
  // Without a request, a rotated TrueType font whose face name starts with "z@" or "Z@" is still
  // sent as Type 42. The name needs a third character: "Z@" alone does not pass.
  if (request == 0 && d->lEscapement > 0 && (d->dwFlags & kFlagTrueType) && (d->dwFlags & kFlagBit4) &&
      WideLength(d->pszFaceName, 3) > 2) {
    const WCHAR c0 = d->pszFaceName[0];
    if ((c0 == u'z' || c0 == u'Z') && d->pszFaceName[1] == u'@') request = 1;
  }
  const bool bTrueType = (d->dwFlags & kFlagTrueType) != 0;
  CApiFontManager* pMgr = pText->pFont->GetFontManager();
  // Debug output only: the glyph count at byte 4 of 'maxp' has no influence on the format choice.
  if (((t & 0x2) || request) && bTrueType && pMgr && IsDebug()) {
    const DWORD cb = pMgr->GetFontData(kTag("maxp"), 0, nullptr, 0);
    BYTE maxp[6] = {};
    if (cb != 0 && cb != 0xFFFFFFFF && cb >= 6 && pMgr->GetFontData(kTag("maxp"), 0, maxp, 6) == 6)
      DebugPrint("CPSFont::DownloadFont(): wNumGlyphs = %d\n", static_cast<int>(Be16(maxp + 4)));
  }
  // The Shift-JIS, GB2312 and Big5 character sets (128, 134, 136) go on to Type 1 even when Type
  // 42 was requested.
  if (request && bTrueType && d->bCharSet != 128 && d->bCharSet != 134 && d->bCharSet != 136) {
    DownloadType42Font(pPrinter, pBuffer, pText, pCodes);
    return kDownloadedOther;
  }
  DownloadType1Font(pPrinter, pBuffer, pText, pCodes);
  return kDownloadedType1;
}

// ---------------------------------------------------------------------------
// Bitmap glyphs

INT CPSFont::DownloadType3Font(CTpdlPrinter* pPrinter, WCHAR* pBuffer, const TextOutEvent* pText, const WORD*) {
  CApiObjFont* pFont = pText->pFont;
  FontDescription* d = pFont->GetFontInfo();
  const PageTransform* pt = m_pFontJob ? m_pFontJob->GetPageTransform() : nullptr;
  FLOAT s = (pt && (pt->dwFlags & kPageTransformScale)) ? pt->fScale : 1.0f;
  // Written as a negated comparison so that NaN is caught as well as zero and negative scales; all
  // of them fall back to 1.
  if (!(s > 0.0f) || !std::isfinite(s)) s = 1.0f;
  const DWORD count = CopyChars(pBuffer, pText);
  pPrinter->SetDownloadKind(pFont, CTpdlPrinter::kKindType3);
  // Room for the writer's stand-in code when nothing is left.
  std::vector<WORD> codes(pBuffer, pBuffer + count + 1);
  // With count 0 the vector holds only the terminator; growing it to two entries leaves one usable
  // slot with a zero behind it.
  codes.resize(std::max<size_t>(codes.size(), 2), 0);
  const INT n = pPrinter->FilterGlyphsForDownload(pFont, codes.data(), false, 0);
  // From here on the caller's buffer holds the filtered codes instead of the record's characters.
  // This happens before the early return, so the caller sees an empty result too.
  StoreCodes(pBuffer, codes);
  if (n <= 0) return 1;
  pPrinter->BeginFontDownload(pFont, false);
  INT nTurn = 0;
  // nTurn is 0 without page capture, -1 for a portrait DEVMODE and 1 otherwise, also when there is
  // no DEVMODE. Header, bits and size below must be asked for with the same turn, or the size test
  // in DownloadType3Char compares values of different images.
  if (pt && (pt->dwFlags & kPageTransformCapture)) {
    const DEVMODEW* pDevMode = DevModeOf(m_pFontJob);
    nTurn = (pDevMode && pDevMode->dmOrientation == 1) ? -1 : 1;
  }
  INT nSent = 0;
  for (INT i = 0; i < n && codes[i]; ++i) {
    const WORD c = codes[i];
    CApiObjGlyph* pGlyph = m_pFontJob ? m_pFontJob->FindGlyphObject(d->dwFontId, c) : nullptr;
    // A code without a glyph object or header is skipped and not counted in nSent.
    if (!pGlyph) continue;
    const GlyphHeader* pHeader = pGlyph->GetGlyphHeader(nTurn);
    if (!pHeader) continue;
    DownloadType3Char(pPrinter, pHeader, pGlyph->GetGlyphBits(nTurn), pGlyph->GetBitsSize(nTurn != 0), c, s);
    ++nSent;
  }
  if (nSent) pPrinter->EndFontDownload();
  return 1;
}

void CPSFont::DownloadType3Char(CTpdlPrinter* pPrinter, const GlyphHeader* pHeader, const BYTE* pBits, DWORD cbBits,
                                WORD wCode, FLOAT fScale) {
  const DWORD w = pHeader->dwWidth, h = pHeader->dwHeight;
  // Computed in 64 bits so that neither the rounding up nor cbRow * h can wrap before the
  // comparison with cbBits.
  const uint64_t cbRow = (uint64_t{w} + 7) / 8;
  // No image, or an image that its bytes cannot hold: the character is
  // defined without one.
  if (cbBits == 0 || cbBits == 0xFFFFFFFF || !pBits || w == 0 || h == 0 || cbRow * h > cbBits ||
      w > 0x7FFF || h > 0x7FFF) {
    pPrinter->AddType3Glyph(wCode, 9, nullptr, 0, nullptr, 0);
    return;
  }
  const bool bScaled = fScale != 1.0f;
  // Sizes are truncated but stay at least 1: width 10 at scale 0.25 gives 2, and width 3 gives
  // 0.75, raised to 1.
  const DWORD w2 = bScaled ? std::max<DWORD>(1, static_cast<DWORD>(w * fScale)) : w;
  const DWORD h2 = bScaled ? std::max<DWORD>(1, static_cast<DWORD>(h * fScale)) : h;
  const DWORD b = (w2 + 7) / 8;
  std::vector<BYTE> scaled;
  const BYTE* pImage = pBits;
  if (bScaled) {
    scaled.assign(static_cast<size_t>(b) * h2, 0);
    for (DWORD y = 0; y < h2; ++y) {
      // Nearest-neighbour sampling: going from 100 rows to 50, row 1 reads source row 2. The
      // product is formed in 64 bits and the result is capped at the last row.
      const DWORD sy = std::min<DWORD>(h - 1, static_cast<DWORD>(static_cast<uint64_t>(y) * h / h2));
      for (DWORD x = 0; x < w2; ++x) {
        const DWORD sx = std::min<DWORD>(w - 1, static_cast<DWORD>(static_cast<uint64_t>(x) * w / w2));
        // One bit per pixel, leftmost pixel in the highest bit: x = 9 is mask 0x40 of byte 1.
        // Source rows are cbRow bytes apart, target rows b bytes. Only set bits are written, which
        // relies on the zero fill above.
        if (pBits[sy * cbRow + sx / 8] & (0x80 >> (sx % 8))) scaled[y * b + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      }
    }
    pImage = scaled.data();
  }
  // The clamp keeps the conversion to INT defined; the cast to SHORT then keeps the low 16 bits,
  // so 40000 becomes -25536 and is not limited to 32767.
  auto s16 = [](double v) { return static_cast<INT>(static_cast<SHORT>(static_cast<INT>(std::clamp(v, -1e9, 1e9)))); };
  const INT x = s16(pHeader->lOriginX * static_cast<double>(fScale));
  const INT y = s16(pHeader->lOriginY * static_cast<double>(fScale));
  const INT iw = static_cast<INT>(w2), ih = static_cast<INT>(h2);
  // Order: advance width, origin, far corner of the box, image size, negated origin. A 10 by 8
  // glyph with origin (1, 2) at scale 1 gives 10, 1, 2, 11, 10, 10, 8, -1, -2.
  const INT values[9] = {s16(w * static_cast<double>(fScale)), x, y, s16(x + iw), s16(y + ih), iw, ih, s16(-x), s16(-y)};
  pPrinter->AddType3Glyph(wCode, 9, values, b * h2, pImage, b);
}

// ---------------------------------------------------------------------------
// Type 42 glyphs

void CPSFont::LoadGlyphLocations(CApiFontManager* pMgr) {
  // Cleared first, so after any early return the table is empty and ReadGlyphData cannot use
  // offsets of the previous font.
  m_glyphStarts.clear();
  m_cbGlyf = 0;
  if (!pMgr) return;
  BYTE head[54] = {};
  const DWORD cbHead = pMgr->GetFontData(kTag("head"), 0, nullptr, 0);
  if (cbHead == 0xFFFFFFFF || cbHead < 54 || pMgr->GetFontData(kTag("head"), 0, head, 54) != 54) return;
  // Bytes 50 and 51 of 'head' tell the entry size of 'loca'. Short entries hold half the offset,
  // so a stored 0x0100 means byte 512 of 'glyf'.
  const bool bLong = Be16(head + 50) != 0;
  const DWORD cbLoca = pMgr->GetFontData(kTag("loca"), 0, nullptr, 0);
  const DWORD cbGlyf = pMgr->GetFontData(kTag("glyf"), 0, nullptr, 0);
  if (cbLoca == 0 || cbLoca == 0xFFFFFFFF || cbLoca > kMaxTableRead || cbGlyf == 0xFFFFFFFF) return;
  std::vector<BYTE> loca(cbLoca);
  const DWORD got = std::min(pMgr->GetFontData(kTag("loca"), 0, loca.data(), cbLoca), cbLoca);
  // Counts complete entries of what was really read, which may be less than the announced size.
  const size_t entries = bLong ? got / 4 : got / 2;
  m_glyphStarts.reserve(entries);
  for (size_t i = 0; i < entries; ++i)
    m_glyphStarts.push_back(bLong ? Be32(&loca[4 * i]) : Be16(&loca[2 * i]) * 2);
  m_cbGlyf = cbGlyf;
}

// Returns the number of bytes, 0 for a glyph without contours, or -1 when no data can be had.
// Glyph data stored with the job comes first; the font's own table is the fallback and needs
// LoadGlyphLocations to have run for the same font.
INT CPSFont::ReadGlyphData(CApiFontManager* pMgr, WORD wGlyph, std::vector<BYTE>* pOut) {
  pOut->clear();
  if (!pMgr) return -1;
  // The glyph as the rendering core recorded it for the job: the font's
  // record carries no 'glyf' table, each glyph comes in a record of its own.
  if (const DWORD cbStored = pMgr->GetStoredGlyphData(wGlyph, nullptr); cbStored != 0 && cbStored != 0xFFFFFFFF) {
    if (cbStored > kMaxGlyphBytes) return -1;
    pOut->resize(cbStored);
    const DWORD got = pMgr->GetStoredGlyphData(wGlyph, pOut->data());
    // A second call that disagrees with the announced size is not used; the buffer is emptied and
    // the font table is tried.
    if (got == cbStored) return static_cast<INT>(cbStored);
    pOut->clear();
  }
  // A glyph ends where the next one starts, so the entry after it must exist too.
  if (static_cast<size_t>(wGlyph) + 1 >= m_glyphStarts.size()) return -1;
  const uint32_t from = m_glyphStarts[wGlyph], to = m_glyphStarts[wGlyph + 1u];
  if (to <= from) return 0;  // a glyph without contours
  if (from >= m_cbGlyf) return -1;
  // The end is cut at the table's size: from 900 to 1100 in a table of 1000 bytes reads 100.
  const uint32_t cb = std::min(to, m_cbGlyf) - from;
  if (cb > kMaxGlyphBytes) return -1;
  pOut->resize(cb);
  const DWORD got = pMgr->GetFontData(kTag("glyf"), from, pOut->data(), cb);
  if (got == 0xFFFFFFFF || got == 0) {
    pOut->clear();
    return -1;
  }
  pOut->resize(std::min<DWORD>(got, cb));
  return static_cast<INT>(pOut->size());
}

INT CPSFont::DownloadType42Font(CTpdlPrinter* pPrinter, WCHAR* pBuffer, const TextOutEvent* pText,
                                const WORD* pCodes) {
  CApiObjFont* pFont = pText->pFont;
  const DWORD count = CopyChars(pBuffer, pText);
  pPrinter->SetDownloadKind(pFont, CTpdlPrinter::kKindType42);
  if (!pText->pGlyphIndexes) {
    DebugPrint("BOOL CPSFont::DownloadType42Font: Error! - Glyph IDs are not available.\n");
    return 1;
  }
  std::vector<WORD> ids(pText->pGlyphIndexes, pText->pGlyphIndexes + count);
  // The list is zero-terminated and has at least two entries, even when count is 0.
  ids.resize(std::max<size_t>(count + 1, 2), 0);
  // A record without positions stands for the whole font here: its ids are not filtered, and
  // DownloadType42Glyph does not follow components.
  const bool bWhole = !pText->pPositions;
  INT n = static_cast<INT>(count);
  if (!bWhole) n = pPrinter->FilterGlyphsForDownload(pFont, ids.data(), false, static_cast<INT>(count));
  // The caller's buffer changes meaning: it now holds glyph ids, not characters.
  StoreCodes(pBuffer, ids);
  if (n <= 0) return 1;
  CApiFontManager* pMgr = pFont->GetFontManager();
  // Has to come before the loop, since ReadGlyphData takes its offsets from the members filled
  // here.
  LoadGlyphLocations(pMgr);
  pPrinter->BeginFontDownload(pFont, bWhole || pCodes != nullptr);
  const INT nStrings = pPrinter->GetType42StringBase(pFont, nullptr);
  std::vector<BYTE> data;
  for (INT i = 0; i < n; ++i) {
    const INT cb = ReadGlyphData(pMgr, ids[i], &data);
    DownloadType42Glyph(pPrinter, data.data(), cb, ids[i], pFont, nStrings, bWhole);
  }
  pPrinter->EndFontDownload();
  return 1;
}

void CPSFont::DownloadType42Glyph(CTpdlPrinter* pPrinter, const BYTE* pData, INT cbData, WORD wGlyph,
                                  CApiObjFont* pFont, INT nStrings, bool bWholeFont) {
  WORD components[CTpdlPrinter::kMaxComponents + 1] = {};
  // Unreadable data still defines the glyph, with length 0, so that the id does not stay
  // undefined.
  if (cbData < 0) {
    pPrinter->AddType42Glyph(wGlyph, 0, nullptr, pFont, nStrings, components);
    return;
  }
  const INT k = pPrinter->AddType42Glyph(wGlyph, static_cast<DWORD>(cbData), pData, pFont, nStrings, components);
  if (bWholeFont || k <= 0) return;
  // Components of components follow breadth-first: each glyph once, no
  // deeper than kMaxComponentDepth, at most the list's 15 ids a glyph.
  CApiFontManager* pMgr = pFont->GetFontManager();
  // The glyph itself counts as visited, so a composite that names itself is not sent again.
  std::vector<WORD> visited{wGlyph};
  std::vector<WORD> level(components, components + std::min<INT>(k, CTpdlPrinter::kMaxComponents));
  std::vector<BYTE> data;
  // If glyph 50 uses 10 and 11, and 11 uses 10 and 12, the first round takes 10 and 11 and the
  // second only 12, provided the filter keeps them all.
  for (int depth = 0; depth < kMaxComponentDepth && !level.empty(); ++depth) {
    std::vector<WORD> todo;
    for (WORD g : level)
      if (std::find(visited.begin(), visited.end(), g) == visited.end() &&
          std::find(todo.begin(), todo.end(), g) == todo.end())
        todo.push_back(g);
    if (todo.empty()) break;
    // The zero ends the list for the filter; the count passed along leaves it out.
    todo.push_back(0);
    const INT m = pPrinter->FilterGlyphsForDownload(pFont, todo.data(), false, static_cast<INT>(todo.size() - 1));
    std::vector<WORD> next;
    for (INT i = 0; i < m; ++i) {
      const WORD g = todo[i];
      // Only ids that the filter kept are marked and searched for further components.
      visited.push_back(g);
      const INT cb = ReadGlyphData(pMgr, g, &data);
      WORD sub[CTpdlPrinter::kMaxComponents + 1] = {};
      const INT j = pPrinter->AddType42Glyph(g, cb < 0 ? 0 : static_cast<DWORD>(cb), cb > 0 ? data.data() : nullptr,
                                            pFont, nStrings, sub);
      for (INT t = 0; t < j && t < CTpdlPrinter::kMaxComponents; ++t) next.push_back(sub[t]);
    }
    level.swap(next);
  }
}

// ---------------------------------------------------------------------------
// Type 1 font files

INT CPSFont::DownloadType1FontFile(const BYTE* pData, DWORD cbData) {
  constexpr size_t kBufferSize = 2048;
  char out[kBufferSize];
  size_t used = 0;
  auto pass = [&]() {
    WriteOut(out, used);
    used = 0;
  };
  auto fail = [&](const char* pszWhy) {
    DebugPrint("BOOL CPSFont::DownloadType1FontFile: Error! - %s\n", pszWhy);
    return 0;
  };
  if (!pData) cbData = 0;
  size_t at = 0;
  for (;;) {
    if (at >= cbData) return fail("No End of file code");
    if (pData[at] != 0x80) return fail("Invalid start code");
    if (at + 1 >= cbData) return fail("Unexpected EOF");
    const BYTE type = pData[at + 1];
    if (type == 3) {
      pass();
      return 1;
    }
    if (type != 1 && type != 2) return fail("Unknown section code");
    if (cbData - at < 6) return fail("Unexpected EOF");
    const uint32_t len = static_cast<uint32_t>(pData[at + 2]) | static_cast<uint32_t>(pData[at + 3]) << 8 |
                         static_cast<uint32_t>(pData[at + 4]) << 16 | static_cast<uint32_t>(pData[at + 5]) << 24;
    at += 6;
    // Compared with what remains instead of adding len to at, which a huge length could wrap.
    if (len > cbData - at) return fail("Unexpected EOF");
    const BYTE* p = pData + at;
    if (type == 1) {
      // The flags make CR LF a single newline while CR alone still gives one: CR LF CR LF becomes
      // two newlines. An ordinary character clears both flags.
      bool bAfterLf = false, bAfterCr = false;
      for (uint32_t i = 0; i < len; ++i) {
        const BYTE c = p[i];
        if (used >= kBufferSize) pass();
        if (c == '\r') {
          if (bAfterLf) continue;
          out[used++] = '\n';
          bAfterCr = true;
        } else if (c == '\n') {
          if (bAfterCr) continue;
          out[used++] = '\n';
          bAfterLf = true;
        } else {
          out[used++] = static_cast<char>(c);
          bAfterLf = bAfterCr = false;
        }
      }
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      for (uint32_t i = 0; i < len; ++i) {
        // Three bytes are the most one round adds: two digits and the newline after every 32nd
        // byte.
        if (kBufferSize - used < 3) pass();
        out[used++] = kHex[p[i] >> 4];
        out[used++] = kHex[p[i] & 15];
        if ((i + 1) % 32 == 0) out[used++] = '\n';
      }
      if (used >= kBufferSize) pass();
      // Closes the last hex line, so that a text segment behind it starts on a line of its own.
      out[used++] = '\n';
    }
    at += len;
  }
}
