// Type 42 downloads of the operator writer: the font header and tables in
// sfnts strings, the glyph table as empty strings of their final lengths
// (or a glyph directory on newer interpreters), and glyphs added one by one.
//
// Font data comes from the application's font: every read stays inside its
// table, a short 'head' or 'maxp' counts as missing, 'loca' offsets are held
// inside 'glyf', composite walks stay inside the glyph and stop at the
// caller's list size, and a glyph table needing more strings than the 8-bit
// string number can address is refused.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/drawing_objects_api.h"
#include "framework/font_manager_api.h"
#include "pdl/ps/tpdl_printer.h"

namespace {

constexpr DWORD kMaxTableBytes = 64u << 20;  // larger tables are not read
constexpr DWORD kStringBytes = 60000;
constexpr DWORD kOneStringLimit = 65535;
constexpr INT kMaxStrings = 255;

constexpr DWORD Tag(const char (&t)[5]) {
  return static_cast<DWORD>(static_cast<BYTE>(t[0])) | (static_cast<DWORD>(static_cast<BYTE>(t[1])) << 8) |
         (static_cast<DWORD>(static_cast<BYTE>(t[2])) << 16) | (static_cast<DWORD>(static_cast<BYTE>(t[3])) << 24);
}

enum TableIndex { kCvt, kFpgm, kGlyf, kHead, kHhea, kHmtx, kLoca, kMaxp, kPrep, kGdir, kTableCount };
constexpr char kTableNames[kTableCount][5] = {"cvt ", "fpgm", "glyf", "head", "hhea",
                                              "hmtx", "loca", "maxp", "prep", "gdir"};

DWORD Be16(const BYTE* p) { return static_cast<DWORD>(p[0] << 8 | p[1]); }
DWORD Be32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) << 24 | static_cast<DWORD>(p[1]) << 16 | static_cast<DWORD>(p[2]) << 8 | p[3];
}
void PutBe16(BYTE* p, DWORD v) {
  p[0] = static_cast<BYTE>(v >> 8);
  p[1] = static_cast<BYTE>(v);
}
void PutBe32(BYTE* p, DWORD v) {
  p[0] = static_cast<BYTE>(v >> 24);
  p[1] = static_cast<BYTE>(v >> 16);
  p[2] = static_cast<BYTE>(v >> 8);
  p[3] = static_cast<BYTE>(v);
}
DWORD Round4(DWORD n) { return (n + 3) & ~3u; }

CApiFontManager* ManagerOf(CApiObjFont* pFont) { return pFont ? pFont->GetFontManager() : nullptr; }

// The table's size as the font reports it; 0 when absent.
DWORD TableSize(CApiFontManager* pMgr, int i) {
  if (!pMgr) return 0;
  const DWORD n = pMgr->GetFontData(Tag(kTableNames[i]), 0, nullptr, 0);
  if (n == 0xFFFFFFFF || n > kMaxTableBytes) return 0;
  if (i == kHead && n < 54) return 0;
  if (i == kMaxp && n < 6) return 0;
  return n;
}

// The whole table; empty when absent or short.
std::vector<BYTE> ReadTable(CApiFontManager* pMgr, int i) {
  std::vector<BYTE> data;
  const DWORD n = TableSize(pMgr, i);
  if (n == 0) return data;
  data.resize(n);
  const DWORD got = pMgr->GetFontData(Tag(kTableNames[i]), 0, data.data(), n);
  if (got == 0xFFFFFFFF || got == 0) {
    data.clear();
    return data;
  }
  data.resize(std::min(got, n));
  if ((i == kHead && data.size() < 54) || (i == kMaxp && data.size() < 6)) data.clear();
  return data;
}

// Glyph offsets of 'loca', each held inside 'glyf' and never below the one
// before it.
std::vector<DWORD> GlyphOffsets(CApiFontManager* pMgr) {
  std::vector<DWORD> offsets;
  const std::vector<BYTE> loca = ReadTable(pMgr, kLoca);
  if (loca.empty()) return offsets;
  const std::vector<BYTE> head = ReadTable(pMgr, kHead);
  const bool bShort = !head.empty() && Be16(&head[50]) == 0;
  // The font the rendering core recorded carries no 'glyf' table (each
  // glyph comes in a record of its own): 'loca' alone then says where the
  // glyphs lie, its last entry being the table's length.
  DWORD glyfLen = TableSize(pMgr, kGlyf);
  if (glyfLen == 0) glyfLen = kMaxTableBytes;
  const size_t count = bShort ? loca.size() / 2 : loca.size() / 4;
  offsets.reserve(count);
  DWORD prev = 0;
  for (size_t i = 0; i < count; ++i) {
    DWORD v = bShort ? Be16(&loca[2 * i]) * 2 : Be32(&loca[4 * i]);
    v = std::clamp(v, prev, glyfLen);
    offsets.push_back(v);
    prev = v;
  }
  return offsets;
}

// Where the glyph-table strings start: pairs of (first glyph index, glyph
// offset). One entry when the table fits one string.
std::vector<std::pair<DWORD, DWORD>> GlyfBreaks(const std::vector<DWORD>& L) {
  std::vector<std::pair<DWORD, DWORD>> breaks{{0, 0}};
  if (L.empty()) return breaks;
  const DWORD n = static_cast<DWORD>(L.size() - 1);
  if (L[n] <= kStringBytes) return breaks;
  DWORD start = 0, lastI = 0;
  for (DWORD i = 0; i + 10 <= n; i += 10) {
    if (L[i + 10] - start > kStringBytes) {
      breaks.emplace_back(i, L[i]);
      start = L[i];
    }
    lastI = i;
  }
  if (L[n] - start > kStringBytes) breaks.emplace_back(lastI, L[lastI]);
  return breaks;
}

}  // namespace

INT CTpdlPrinter::SplitGlyfTable(CApiObjFont* pFont, bool bLocate, WORD wGlyph, DWORD* pdwOffset) {
  CApiFontManager* pMgr = ManagerOf(pFont);
  const std::vector<DWORD> L = GlyphOffsets(pMgr);
  if (L.empty()) {
    if (pdwOffset) *pdwOffset = 0;
    return 1;
  }
  const std::vector<std::pair<DWORD, DWORD>> breaks = GlyfBreaks(L);
  if (bLocate) {
    // The same breaks as the lengths written: a glyph lies in the last
    // string that starts at or before it.
    size_t s = 0;
    for (size_t k = 1; k < breaks.size(); ++k)
      if (breaks[k].first <= wGlyph) s = k;
    const DWORD g = std::min<DWORD>(wGlyph, static_cast<DWORD>(L.size() - 1));
    if (pdwOffset) *pdwOffset = L[g] - breaks[s].second;
    return static_cast<INT>(s + 1);
  }
  PutText("[");
  const bool bLong = true;
  {
    const std::vector<BYTE> head = ReadTable(pMgr, kHead);
    const bool bShort = !head.empty() && Be16(&head[50]) == 0;
    char sz[16];
    for (size_t k = 1; k < breaks.size(); ++k) {
      std::snprintf(sz, sizeof(sz), "%u ", static_cast<unsigned>(breaks[k].second - breaks[k - 1].second + 1));
      PutText(sz);
      if (bLong && !bShort && (k % 10) == 0) {
        PutText("\n");
        Flush();
      }
    }
    std::snprintf(sz, sizeof(sz), "%u ", static_cast<unsigned>(L.back() - breaks.back().second + 1));
    PutText(sz);
  }
  PutText("] GS42\n");
  Flush();
  return static_cast<INT>(breaks.size());
}

INT CTpdlPrinter::GetType42StringBase(CApiObjFont* pFont, DWORD* pcbHeader) {
  CApiFontManager* pMgr = ManagerOf(pFont);
  DWORD total = 172;
  for (int i = 0; i < kTableCount; ++i)
    if (i != kGlyf && i != kGdir) total += Round4(TableSize(pMgr, i));
  if (pcbHeader) *pcbHeader = pMgr ? total : 0;
  if (!pMgr || total <= kOneStringLimit) return 1;
  const DWORD hmtx = TableSize(pMgr, kHmtx), loca = TableSize(pMgr, kLoca);
  return static_cast<INT>(2 + (hmtx + kStringBytes - 1) / kStringBytes + (loca + kStringBytes - 1) / kStringBytes);
}

DWORD CTpdlPrinter::DefineType42Font(CApiObjFont* pFont, const char* pszSubFont, INT nSubFont) {
  CApiFontManager* pMgr = ManagerOf(pFont);
  char sz[256];
  if (nSubFont > 0) {
    char base[200];
    GetSubFontName(m_pDownloadFont, 0, base, sizeof(base));
    std::snprintf(sz, sizeof(sz), "/%s /%s NFD42\n", pszSubFont, base);
    PutText(sz);
    Flush();
    DWORD cbHeader = 0;
    GetType42StringBase(pFont, &cbHeader);
    return cbHeader ? cbHeader : 2000;
  }
  std::vector<BYTE> tables[kTableCount];
  bool included[kTableCount] = {};
  for (int i = 0; i < kTableCount; ++i) {
    if (i == kGlyf || i == kGdir) {
      included[i] = true;
      continue;
    }
    tables[i] = ReadTable(pMgr, i);
    included[i] = !tables[i].empty();
  }
  const std::vector<BYTE>& head = tables[kHead];
  if (!head.empty()) {
    const double upem = static_cast<double>(Be16(&head[18]));
    if (upem > 0) {
      auto v = [&](size_t at) { return static_cast<int16_t>(Be16(&head[at])) / upem; };
      std::snprintf(sz, sizeof(sz), "%.3f %.3f %.3f %.3f\n", v(36), v(38), v(40), v(42));
      PutText(sz);
      Flush();
    }
  }
  PutText("AR42 ");
  Flush();
  PutText("/");
  PutName(pszSubFont);
  Flush();

  // The header block: offset table and one entry per included table.
  BYTE block[172] = {};
  INT numTables = 0;
  for (bool b : included) numTables += b ? 1 : 0;
  PutBe32(block, pMgr ? pMgr->GetSfntVersion() : 0);
  PutBe16(block + 4, static_cast<DWORD>(numTables));
  PutBe16(block + 6, static_cast<DWORD>(numTables));
  PutBe16(block + 8, static_cast<DWORD>(numTables));
  PutBe16(block + 10, static_cast<DWORD>(numTables));
  DWORD offset = 172;
  INT entry = 0, locaEntry = -1, glyfEntry = -1, gdirEntry = -1;
  DWORD glyfLen = TableSize(pMgr, kGlyf);
  if (glyfLen == 0) {
    const std::vector<DWORD> L = GlyphOffsets(pMgr);
    if (!L.empty()) glyfLen = L.back();
  }
  for (int i = 0; i < kTableCount; ++i) {
    if (!included[i] || i == kGdir || i == kGlyf) continue;
    offset += Round4(static_cast<DWORD>(tables[i].size()));
  }
  const DWORD total = offset;
  offset = 172;
  for (int i = 0; i < kTableCount; ++i) {
    if (!included[i] || i == kGdir) continue;
    BYTE* e = block + 12 + 16 * entry;
    std::memcpy(e, kTableNames[i], 4);
    for (int k = 0; k < 4; ++k) e[4 + k] = static_cast<BYTE>(kTableNames[i][3 - k]);
    if (i == kGlyf) {
      PutBe32(e + 8, total);
      PutBe32(e + 12, glyfLen);
      glyfEntry = entry;
    } else {
      PutBe32(e + 8, offset);
      PutBe32(e + 12, static_cast<DWORD>(tables[i].size()));
      offset += Round4(static_cast<DWORD>(tables[i].size()));
      if (i == kLoca) locaEntry = entry;
    }
    ++entry;
  }
  std::memcpy(block + 12 + 16 * entry, "gdir", 4);
  gdirEntry = entry;

  PutText("FD42[\n");
  Flush();
  PutText("<");
  Flush();
  INT col = WriteHexLines(sizeof(block), block, 0);
  const bool bBig = total > kOneStringLimit;
  static const BYTE kZero[4] = {};
  bool bHasData = true;  // the open string holds bytes
  auto closeString = [&](bool bExtra) {
    if (bExtra) WriteHexLines(1, kZero, col);
    Write(">\n<", 3);
    col = 0;
    bHasData = false;
  };
  for (int i = 0; i < kTableCount; ++i) {
    if (!included[i] || i == kGlyf || i == kGdir) continue;
    std::vector<BYTE>& t = tables[i];
    t.resize(Round4(static_cast<DWORD>(t.size())), 0);
    if (bBig && (i == kHmtx || i == kLoca)) {
      if (bHasData) closeString(true);
      for (size_t at = 0; at < t.size(); at += kStringBytes) {
        if (at) closeString(true);
        const DWORD n = static_cast<DWORD>(std::min<size_t>(kStringBytes, t.size() - at));
        col = WriteHexLines(n, t.data() + at, col);
      }
      closeString(false);
    } else {
      col = WriteHexLines(static_cast<DWORD>(t.size()), t.data(), col);
      bHasData = true;
    }
  }
  WriteHexLines(1, kZero, col);
  Write(">\n", 2);
  SplitGlyfTable(pFont, false, 0, nullptr);
  PutText("] d\n");
  Flush();
  std::snprintf(sz, sizeof(sz), "%d %d GD42 ED42\n", 12 + 16 * (locaEntry >= 0 ? locaEntry : gdirEntry),
                12 + 16 * glyfEntry);
  PutText(sz);
  Flush();
  return total;
}

INT CTpdlPrinter::AddType42Glyph(WORD wGlyph, DWORD cbGlyph, const BYTE* pGlyph, CApiObjFont* pFont, INT nBase,
                                 WORD* pComponents) {
  CDownloadFont* pEntry = m_pDownloadFont;
  if (!pEntry || !pFont) return 0;
  if (cbGlyph && !pGlyph) cbGlyph = 0;
  CApiFontManager* pMgr = ManagerOf(pFont);
  const std::vector<DWORD> L = GlyphOffsets(pMgr);
  // A glyph table the 8-bit string number cannot address is not sent.
  if (!L.empty() && GlyfBreaks(L).size() > static_cast<size_t>(kMaxStrings)) return 0;
  // Only glyphs that 'loca' places can be stored into the glyph table.
  if (!L.empty() && static_cast<size_t>(wGlyph) + 1 >= L.size()) return 0;
  if (!L.empty()) cbGlyph = std::min(cbGlyph, L[wGlyph + 1] - L[wGlyph]);

  const bool bSend = !(wGlyph == 0 && pEntry->GetGlyphCode(0, nullptr, nullptr));
  BYTE bSub = 0, bCode = 0;
  if (!AssignCode(wGlyph, cbGlyph, &bSub, &bCode)) return 0;
  char szName[200];
  GetSubFontName(pEntry, bSub, szName, sizeof(szName));
  if (bCode == 1) AddFontMemory(DefineType42Font(pFont, szName, bSub));
  char sz[320];
  if (bSend) {
    DWORD dwOffset = 0;
    const INT s = SplitGlyfTable(pFont, true, wGlyph, &dwOffset);
    PutNumber(s - 1 + nBase);
    PutNumber(static_cast<INT>(dwOffset));
    PutNumber(wGlyph);
    PutText("<");
    Flush();
    WriteHexLines(cbGlyph, pGlyph, 0);
    std::snprintf(sz, sizeof(sz), ">/%s AC42\n", szName);
    Write(sz, std::strlen(sz));
  }
  std::snprintf(sz, sizeof(sz), "%d %d %d /%s RC42\n", bSub * 255 + bCode, wGlyph, bCode, szName);
  PutText(sz);
  Flush();

  // Components of a composite glyph, inside the glyph and at most the list.
  INT nComponents = 0;
  if (cbGlyph >= 10 && static_cast<int16_t>(Be16(pGlyph)) < 0 && pComponents) {
    DWORD at = 10;
    for (;;) {
      if (at + 4 > cbGlyph || nComponents >= kMaxComponents) break;
      const DWORD flags = Be16(pGlyph + at);
      pComponents[nComponents++] = static_cast<WORD>(Be16(pGlyph + at + 2));
      DWORD len = (flags & 0x1) ? 8 : 6;
      if (flags & 0x8) len += 2;
      else if (flags & 0x40) len += 4;
      else if (flags & 0x80) len += 8;
      at += len;
      if (!(flags & 0x20)) break;
    }
  }
  return nComponents;
}
