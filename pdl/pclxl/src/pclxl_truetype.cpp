// TrueType soft-font download: the font header (descriptor, "GT" segment
// with a table directory and the header tables, "GC" galley segment, null
// segment) once per font and job, then the run's new characters (class 0
// or, when the printer wants metrics in every character, class 1) with the
// components of composite glyphs, and the run's text.
//
// Every number inside the header and the characters is big-endian and is
// written byte by byte. All glyph and table data come from the application
// and are read within their bounds.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing/truetype_file.h"
#include "framework/drawing_objects_api.h"
#include "framework/font_manager_api.h"
#include "pclxl_settings.h"
#include "pdl/pclxl/pdl_pclxl.h"

namespace {

constexpr DWORD kGlyphIndexText = 1u << 4;
// The model's font download class (model_header::kXlFontDownloadClass):
// the printer takes the horizontal metrics from every character (class 1)
// rather than from the header.

constexpr WORD kComponentCode = 0xFFFF;
constexpr DWORD kMaxRecord = 65535;
// How deep composite glyphs may nest before the walk stops.
constexpr int kMaxComponentDepth = 16;

// Composite glyph record flags.
constexpr WORD kArgsAreWords = 0x0001;
constexpr WORD kHaveScale = 0x0008;
constexpr WORD kMoreComponents = 0x0020;
constexpr WORD kHaveXYScale = 0x0040;
constexpr WORD kHaveTwoByTwo = 0x0080;

constexpr BYTE kGalleySegment[18] = {0x47, 0x43, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0xFF,
                                     0xFF, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x20};
constexpr BYTE kNullSegment[6] = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};

constexpr DWORD kHeaderTags0[8] = {TtfTag("cvt "), TtfTag("fpgm"), TtfTag("head"), TtfTag("maxp"),
                                   TtfTag("prep"), TtfTag("gdir"), TtfTag("hhea"), TtfTag("hmtx")};
constexpr DWORD kHeaderTags1[6] = {TtfTag("cvt "), TtfTag("fpgm"), TtfTag("head"),
                                   TtfTag("maxp"), TtfTag("prep"), TtfTag("gdir")};
constexpr DWORD kGdirTag = TtfTag("gdir");

DWORD ListCount(INT nMode) { return nMode == 1 ? 6 : 8; }

void PutBE16(BYTE* p, DWORD v) {
  p[0] = static_cast<BYTE>(v >> 8);
  p[1] = static_cast<BYTE>(v);
}
void PutBE32(BYTE* p, DWORD v) {
  PutBE16(p, v >> 16);
  PutBE16(p + 2, v & 0xFFFF);
}
WORD BE16(const BYTE* p) { return static_cast<WORD>(p[0] << 8 | p[1]); }

// The tables that go into the header, in the order the font holds them.
struct HeaderTable {
  DWORD dwTag;
  const BYTE* pData;
  DWORD cbData;
};
struct HeaderTables {
  HeaderTable a[8];
  DWORD n = 0;
  ULONGLONG cbTables = 0;
};

HeaderTables FindHeaderTables(CApiObjTtf* pTtf, INT nMode) {
  HeaderTables t;
  if (!pTtf) return t;
  const DWORD dwMax = ListCount(nMode) - 1;
  for (DWORD i = 0; t.n < dwMax; ++i) {
    DWORD dwTag = 0, cb = 0;
    const BYTE* p = pTtf->GetTableAt(i, &dwTag, &cb, nullptr);
    if (!p && dwTag == 0 && cb == 0) break;
    if (dwTag == kGdirTag || !CPdlPclXL::IsHeaderTable(dwTag, nMode)) continue;
    // A tag the font holds twice counts once.
    bool bSeen = false;
    for (DWORD k = 0; k < t.n; ++k) bSeen = bSeen || t.a[k].dwTag == dwTag;
    if (bSeen) continue;
    if (!p) cb = 0;
    t.a[t.n++] = HeaderTable{dwTag, p, cb};
    t.cbTables += cb;
  }
  return t;
}

// The horizontal metrics of a glyph from whole "hhea" and "hmtx" tables,
// each read only within the table (0 for what lies outside).
struct HMetrics {
  const BYTE* pHmtx = nullptr;
  DWORD cbHmtx = 0;
  WORD wLongMetrics = 0;

  WORD At(ULONGLONG offset) const { return offset + 2 <= cbHmtx ? BE16(pHmtx + offset) : 0; }
  void Of(WORD g, WORD* pAdvance, WORD* pBearing) const {
    if (wLongMetrics == 0) {
      *pAdvance = *pBearing = 0;
      return;
    }
    if (g < wLongMetrics) {
      *pAdvance = At(4ull * g);
      *pBearing = At(4ull * g + 2);
    } else {
      *pAdvance = At(4ull * (wLongMetrics - 1));
      *pBearing = At(4ull * wLongMetrics + 2ull * (g - wLongMetrics));
    }
  }
};

// A glyph's data, read from the font manager (size, then the bytes).
bool ReadManagerGlyph(CApiFontManager* pManager, WORD wGlyph, std::vector<BYTE>* pOut) {
  pOut->clear();
  if (!pManager) return false;
  const DWORD cb = pManager->GetStoredGlyphData(wGlyph, nullptr);
  if (cb == 0) return true;
  try {
    pOut->assign(cb, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const DWORD cbRead = pManager->GetStoredGlyphData(wGlyph, pOut->data());
  pOut->resize(std::min(cb, cbRead));
  return true;
}

bool IsComposite(const BYTE* pGlyph, DWORD cbGlyph) {
  return cbGlyph >= 10 && static_cast<SHORT>(BE16(pGlyph)) < 0;
}

// The components of a composite glyph: their glyph ids and the flags of the
// record naming each, read within the glyph's data.
struct Component {
  WORD wGlyph;
  WORD wFlags;
};
std::vector<Component> ComponentsOf(const BYTE* pGlyph, DWORD cbGlyph) {
  std::vector<Component> out;
  if (!IsComposite(pGlyph, cbGlyph)) return out;
  size_t at = 10;
  for (;;) {
    if (at + 4 > cbGlyph) break;
    const WORD wFlags = BE16(pGlyph + at);
    const WORD wGlyph = BE16(pGlyph + at + 2);
    size_t cbRecord = 4 + ((wFlags & kArgsAreWords) ? 4 : 2);
    if (wFlags & kHaveScale) cbRecord += 2;
    else if (wFlags & kHaveXYScale) cbRecord += 4;
    else if (wFlags & kHaveTwoByTwo) cbRecord += 8;
    // A record that does not fit in the glyph's bytes ends the walk.
    if (at + cbRecord > cbGlyph) break;
    at += cbRecord;
    try {
      out.push_back(Component{wGlyph, wFlags});
    } catch (const std::bad_alloc&) {
      break;
    }
    if (!(wFlags & kMoreComponents)) break;
  }
  return out;
}

// "hmtx" and "hhea" whole through the font manager; false when either is
// missing or "hhea" is too short to hold numberOfHMetrics.
bool ReadMetricsTables(CApiFontManager* pManager, std::vector<BYTE>* pHmtx, std::vector<BYTE>* pHhea) {
  if (!pManager) return false;
  const DWORD cbHmtx = pManager->GetFontData(TtfTag("hmtx"), 0, nullptr, 0);
  const DWORD cbHhea = pManager->GetFontData(TtfTag("hhea"), 0, nullptr, 0);
  if (cbHmtx == 0 || cbHmtx == 0xFFFFFFFF || cbHhea < 36 || cbHhea == 0xFFFFFFFF) return false;
  try {
    pHmtx->assign(cbHmtx, 0);
    pHhea->assign(cbHhea, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  pHmtx->resize(std::min(cbHmtx, pManager->GetFontData(TtfTag("hmtx"), 0, pHmtx->data(), cbHmtx)));
  pHhea->resize(std::min(cbHhea, pManager->GetFontData(TtfTag("hhea"), 0, pHhea->data(), cbHhea)));
  return pHhea->size() >= 36 && !pHmtx->empty();
}

}  // namespace

// What one composite walk carries: the glyphs already sent under the top
// glyph (so that a glyph naming itself, directly or not, ends the walk) and
// the metrics of class-1 characters.
struct CPdlPclXL::ComponentWalk {
  CApiFontManager* pManager = nullptr;
  INT nMode = 0;
  HMetrics metrics;
  std::vector<WORD> visited;

  bool Visit(WORD wGlyph) {
    if (std::find(visited.begin(), visited.end(), wGlyph) != visited.end()) return false;
    try {
      visited.push_back(wGlyph);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
};

const BYTE* CPdlPclXL::GetGalleyCharSegment() { return kGalleySegment; }

bool CPdlPclXL::IsHeaderTable(DWORD dwTag, INT nMode) {
  const DWORD* pTags = nMode == 1 ? kHeaderTags1 : kHeaderTags0;
  for (DWORD i = 0; i < ListCount(nMode); ++i)
    if (pTags[i] == dwTag) return true;
  return false;
}

DWORD CPdlPclXL::GetTableDataSize(CApiObjFont* pFont, INT nMode) {
  const HeaderTables t = FindHeaderTables(pFont ? pFont->GetTtfObject() : nullptr, nMode);
  return static_cast<DWORD>(12 + 16 * ListCount(nMode) + t.cbTables);
}

DWORD CPdlPclXL::GetFontHeaderSize(CApiObjFont* pFont, INT nMode) { return GetTableDataSize(pFont, nMode) + 38; }

INT CPdlPclXL::SendTrueTypeTables(CApiObjFont* pFont, INT nMode) {
  CApiObjTtf* pTtf = pFont ? pFont->GetTtfObject() : nullptr;
  if (!pTtf || !m_pWriter) return 0;
  CPclXLPrinter& w = *m_pWriter;
  const HeaderTables t = FindHeaderTables(pTtf, nMode);
  const DWORD dwCount = ListCount(nMode);

  BYTE abDir[12];
  // The sfnt version as the font file has it (the object holds it in host
  // order).
  PutBE32(abDir, pTtf->GetVersion());
  PutBE16(abDir + 4, dwCount);
  PutBE16(abDir + 6, 64);
  PutBE16(abDir + 8, 2);
  PutBE16(abDir + 10, 32);
  w.ReadFontHeader(sizeof(abDir), abDir);

  BYTE abEntries[16 * 8] = {};
  DWORD dwOffset = 12 + 16 * dwCount;
  DWORD e = 0;
  for (; e < t.n; ++e) {
    BYTE* p = abEntries + 16 * e;
    std::memcpy(p, &t.a[e].dwTag, 4);
    PutBE32(p + 8, dwOffset);
    PutBE32(p + 12, t.a[e].cbData);
    dwOffset += t.a[e].cbData;
  }
  // Placeholders for the tables the font lacks, then "gdir".
  for (; e < dwCount - 1; ++e) PutBE32(abEntries + 16 * e + 8, dwOffset);
  std::memcpy(abEntries + 16 * e, &kGdirTag, 4);
  w.ReadFontHeader(16 * dwCount, abEntries);

  for (DWORD i = 0; i < t.n; ++i) w.ReadFontHeader(t.a[i].cbData, t.a[i].pData);
  return 1;
}

INT CPdlPclXL::SendComponentGlyph(CApiFontManager* pManager, WORD wGlyph) {
  std::vector<BYTE> data;
  if (!ReadManagerGlyph(pManager, wGlyph, &data)) return 0;
  DWORD cb = static_cast<DWORD>(data.size());
  if (cb + 6 > kMaxRecord) cb = 0;
  std::vector<BYTE> record;
  try {
    record.assign(cb + 6, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  record[0] = 1;
  record[1] = 0;
  PutBE16(&record[2], cb + 4);
  PutBE16(&record[4], wGlyph);
  if (cb) std::memcpy(&record[6], data.data(), cb);
  m_pWriter->ReadChar(kComponentCode, static_cast<WORD>(cb + 6), record.data());
  return 1;
}

INT CPdlPclXL::SendComponentGlyphWithMetrics(CApiFontManager* pManager, WORD wGlyph, WORD wAdvance, WORD wBearing) {
  std::vector<BYTE> data;
  if (!ReadManagerGlyph(pManager, wGlyph, &data)) return 0;
  DWORD cb = static_cast<DWORD>(data.size());
  if (cb + 10 > kMaxRecord) cb = 0;
  std::vector<BYTE> record;
  try {
    record.assign(cb + 10, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  record[0] = 1;
  record[1] = 1;
  PutBE16(&record[2], cb + 8);
  PutBE16(&record[4], wBearing);
  PutBE16(&record[6], wAdvance);
  PutBE16(&record[8], wGlyph);
  if (cb) std::memcpy(&record[10], data.data(), cb);
  m_pWriter->ReadChar(kComponentCode, static_cast<WORD>(cb + 10), record.data());
  return 1;
}

INT CPdlPclXL::SendCompositeComponents(ComponentWalk* pWalk, const BYTE* pGlyph, DWORD cbGlyph, INT nDepth) {
  if (!pWalk || nDepth >= kMaxComponentDepth) return 0;
  for (const Component& c : ComponentsOf(pGlyph, cbGlyph)) {
    if (c.wGlyph == kComponentCode || !pWalk->Visit(c.wGlyph)) continue;
    std::vector<BYTE> data;
    if (!ReadManagerGlyph(pWalk->pManager, c.wGlyph, &data)) return 0;
    if (data.empty()) continue;
    if (pWalk->nMode == 1) {
      WORD wAdvance = 0, wBearing = 0;
      pWalk->metrics.Of(c.wGlyph, &wAdvance, &wBearing);
      SendComponentGlyphWithMetrics(pWalk->pManager, c.wGlyph, wAdvance, wBearing);
    } else {
      SendComponentGlyph(pWalk->pManager, c.wGlyph);
    }
    if (IsComposite(data.data(), static_cast<DWORD>(data.size())))
      SendCompositeComponents(pWalk, data.data(), static_cast<DWORD>(data.size()), nDepth + 1);
  }
  return 1;
}

INT CPdlPclXL::SendTrueTypeText(TextOutEvent* pEvent) {
  CApiObjFont* pFont = pEvent ? pEvent->pFont : nullptr;
  FontDescription* pDesc = pFont ? pFont->GetFontInfo() : nullptr;
  CApiObjTtf* pTtf = pFont ? pFont->GetTtfObject() : nullptr;
  if (!pDesc || !pTtf || !m_pWriter) return 0;
  CTraceScope scope("CPdlPclXL::SendTrueTypeText");
  CPclXLPrinter& w = *m_pWriter;

  SendClipRegion(pEvent->pClip, 0);
  SendTextRectFill(pEvent);

  const xl_detail::XlSettings s(m_pJob);
  const INT nMode = s.header.Has(model_header::kXlFontDownloadClass) ? 1 : 0;

  const DWORD count = pEvent->pText ? pEvent->dwTextLength : 0;
  const bool bGlyphIndex = (pDesc->dwFlags & kGlyphIndexText) != 0;
  std::vector<WORD>& codes = m_textCodes;
  std::vector<WORD>& glyphs = m_textGlyphs;
  std::vector<WORD>& newCodes = m_textNewCodes;
  std::vector<INT>& positions = m_textNewPositions;
  try {
    codes.assign(count + 1, 0);
    glyphs.assign(count + 1, 0);
    newCodes.assign(count + 2, 0);
    positions.assign(count + 2, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (DWORD i = 0; i < count; ++i) codes[i] = pEvent->pText[i];
  if (count == 0 || (codes[0] == 0 && !bGlyphIndex)) return 0;

  // The glyph of each position: the record's glyph id where it holds one,
  // else the code of glyph-index text or the font's own mapping.
  CApiFontManager* pManager = pFont->GetFontManager();
  for (DWORD i = 0; i < count; ++i) {
    if (pEvent->pGlyphIndexes && i < pEvent->dwGlyphCount) glyphs[i] = pEvent->pGlyphIndexes[i];
    else if (bGlyphIndex) glyphs[i] = codes[i];
    else if (pManager) glyphs[i] = pManager->GetGlyphIndex(codes[i]);
  }

  const bool bVertical = pDesc->pszFaceName && pDesc->pszFaceName[0] == u'@';
  CBasePrinter::SetFontDownloadFormat(pFont, false);

  const INT nNew = w.CountGlyphsToDownload(pFont, count, codes.data());
  DWORD cbMaxGlyph = 0;
  if (nNew > 0) {
    ULONGLONG cbReserve = 0;
    if (w.GetFontDownloadState(pFont) != 2) cbReserve = GetFontHeaderSize(pFont, nMode);
    cbMaxGlyph = pTtf->GetMaxGlyphSize(glyphs.data(), count);
    if (cbMaxGlyph > 0) cbReserve += static_cast<ULONGLONG>(nNew) * cbMaxGlyph;
    else if (!bGlyphIndex) return 0;
    w.ReserveFontMemory(static_cast<DWORD>(std::min<ULONGLONG>(cbReserve, 0xFFFFFFFFu)));
  }

  // With nothing to send the list has nothing to keep, unless a code 0
  // (which the count leaves out) may still be missing.
  bool bZero = false;
  for (DWORD i = 0; i < count && !bZero; ++i) bZero = codes[i] == 0;
  const INT nCollect = (nNew > 0 || bZero) ? w.CollectGlyphsToDownloadEx(pFont, codes.data(), static_cast<INT>(count),
                                                                          newCodes.data(), positions.data())
                                           : 0;
  if (nCollect > 0) {
    if (w.GetFontDownloadState(pFont) != 2 && w.BeginFontHeader(pFont) == 1) {
      BYTE abDescriptor[8] = {0, 0, 0, 0, 1, 0, 0x04, 0x00};
      PutBE16(abDescriptor + 2, CPclXLPrinter::GetSymbolSet(pDesc->bCharSet));
      w.ReadFontHeader(sizeof(abDescriptor), abDescriptor);
      BYTE abGT[6] = {'G', 'T'};
      PutBE32(abGT + 2, GetTableDataSize(pFont, nMode));
      w.ReadFontHeader(sizeof(abGT), abGT);
      SendTrueTypeTables(pFont, nMode);
      w.ReadFontHeader(sizeof(kGalleySegment), kGalleySegment);
      w.ReadFontHeader(sizeof(kNullSegment), kNullSegment);
      w.EndFontHeader();
    }
    SendNewCharacters(pEvent, nMode, newCodes.data(), positions.data(), nCollect, glyphs.data());
  }

  SendTextSequence(pEvent, XlTextPath::kTrueType, bVertical, CPclXLPrinter::GetSymbolSet(pDesc->bCharSet));
  return 1;
}

void CPdlPclXL::SendNewCharacters(TextOutEvent* pEvent, INT nMode, const WORD* pCodes, const INT* pPositions,
                                  INT nCount, const WORD* pGlyphs) {
  CApiObjFont* pFont = pEvent->pFont;
  CApiObjTtf* pTtf = pFont->GetTtfObject();
  CPclXLPrinter& w = *m_pWriter;
  ComponentWalk walk;
  walk.pManager = pFont->GetFontManager();
  walk.nMode = nMode;
  std::vector<BYTE> hmtx, hhea, record;
  w.BeginChar(pFont);
  if (nMode == 1 && !ReadMetricsTables(walk.pManager, &hmtx, &hhea)) {
    w.EndChar();
    return;
  }
  if (nMode == 1) {
    walk.metrics.pHmtx = hmtx.data();
    walk.metrics.cbHmtx = static_cast<DWORD>(hmtx.size());
    walk.metrics.wLongMetrics = BE16(&hhea[34]);
  }
  const DWORD cbPrefix = nMode == 1 ? 10 : 6;

  for (INT i = 0; i < nCount; ++i) {
    const WORD wGlyph = pGlyphs[pPositions[i]];
    DWORD cbGlyph = 0;
    const BYTE* pGlyph = pTtf->FindGlyph(wGlyph, &cbGlyph);
    if (!pGlyph) cbGlyph = 0;
    // A character above the record's 16-bit size goes without its glyph.
    const DWORD cbData = cbGlyph + cbPrefix > kMaxRecord ? 0 : cbGlyph;
    try {
      record.assign(cbData + cbPrefix, 0);
    } catch (const std::bad_alloc&) {
      break;
    }
    record[0] = 1;
    if (nMode == 1) {
      WORD wAdvance = 0, wBearing = 0;
      walk.metrics.Of(wGlyph, &wAdvance, &wBearing);
      record[1] = 1;
      PutBE16(&record[2], cbData + 8);
      PutBE16(&record[4], wBearing);
      PutBE16(&record[6], wAdvance);
      PutBE16(&record[8], wGlyph);
    } else {
      record[1] = 0;
      PutBE16(&record[2], cbData + 4);
      PutBE16(&record[4], wGlyph);
    }
    if (cbData) std::memcpy(&record[cbPrefix], pGlyph, cbData);
    w.ReadChar(pCodes[i], static_cast<WORD>(record.size()), record.data());
    if (cbData && IsComposite(pGlyph, cbGlyph)) {
      walk.visited.clear();
      walk.Visit(wGlyph);
      SendCompositeComponents(&walk, pGlyph, cbGlyph, 0);
    }
  }
  w.EndChar();
}
