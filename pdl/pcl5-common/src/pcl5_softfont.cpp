// Soft fonts: the glyph bitmaps of a run as a bitmap soft font (header
// format 16, bitmap technology, characters of format 4), or its TrueType
// outlines as a TrueType soft font (the global tables in a GT segment,
// characters of format 15). Only characters the printer lacks are sent;
// every value is written big-endian, byte by byte.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/draw_events.h"
#include "framework/drawing/truetype_file.h"
#include "framework/drawing_objects_api.h"
#include "framework/font_manager_api.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/pcl5/pdl_pcl5.h"
#include "platform/devmode.h"

namespace {

constexpr DWORD kGlyphIndexes = 1u << 4;
constexpr size_t kFontHeaderSize = 72;
// The sum of what TextOutBitmapFont writes: 72 shared bytes, 10 for the "BR" segment, 6 for the
// null segment and 2 for the trailer. It is announced before the bytes are sent, so a change to
// either needs the other.
constexpr DWORD kBitmapHeaderSize = 90;
constexpr size_t kBlockLimit = 32767;
// Two less than the limit, because each following block gives up its first two bytes to a
// continuation header; see SendBitmapChar.
constexpr size_t kBlockStep = 32765;
constexpr WORD kComponentCode = 65535;
// Four leading bytes, two of size, two of glyph id, the reserved byte and the checksum.
constexpr size_t kTrueTypeCharOverhead = 10;
constexpr DWORD kGtDirectorySize = 12 + 8 * 16;
constexpr size_t kGtTables = 7;  // listed before the "gdir" entry
// Headers of format 15 and 16 end with a reserved byte and a checksum byte
// that make the 8-bit sum of the header's bytes from byte 64 on (the
// checksum included) zero; the bytes before 64 are not summed.
constexpr size_t kChecksumFrom = 64;
constexpr DWORD kHeaderTrailer = 2;
constexpr DWORD kTrueTypeHeaderRest = 118 + kHeaderTrailer;

// Byte buffer for the records. The writers keep only the low bits of what they are given, so
// callers clamp values that could be too large.
class Bytes {
 public:
  void U8(unsigned v) { b.push_back(static_cast<BYTE>(v)); }
  void U16(unsigned v) {
    U8(v >> 8);
    U8(v);
  }
  void U32(DWORD v) {
    U16(v >> 16);
    U16(v & 0xFFFF);
  }
  // The tag's lowest byte goes out first, unlike U32, which starts with the highest.
  void Tag(DWORD tag) {  // the four file bytes
    for (int i = 0; i < 4; ++i) U8((tag >> (8 * i)) & 0xFF);
  }
  void Put(const BYTE* p, size_t n) { b.insert(b.end(), p, p + n); }
  std::vector<BYTE> b;
};

const PDMAIN* MainOf(CApiPrinterData* pData) {
  const PrivateBlockHeader* p = pData ? pData->GetMainPrivateData() : nullptr;
  // The block's own size is checked before the cast, so a shorter private block yields null and
  // not a PDMAIN read past its end.
  if (!p || p->dwSize < sizeof(PDMAIN)) return nullptr;
  return reinterpret_cast<const PDMAIN*>(p);
}

// Counts codes up to the first zero or the stated length, whichever comes first.
DWORD CodeCount(const TextOutEvent* e) {
  if (!e->pText) return 0;
  DWORD n = 0;
  while (n < e->dwTextLength && e->pText[n]) ++n;
  return n;
}

// Out-of-range values stick at the nearest limit instead of wrapping: here -5 gives 0 and 70000
// gives 65535, while Signed16 turns -5 into 0xFFFB.
WORD Clamp16u(long long v) { return static_cast<WORD>(std::clamp<long long>(v, 0, 0xFFFF)); }
WORD Signed16(long long v) { return static_cast<WORD>(static_cast<SHORT>(std::clamp<long long>(v, -32768, 32767))); }

// The 72 bytes both kinds share; the caller fills its own fields.
Bytes FontHeader(const FontDescription* d, WORD wCellWidth, WORD wCellHeight, WORD wPitch, WORD wScale, BYTE bTech) {
  Bytes h;
  h.U16(kFontHeaderSize);
  h.U8(16);  // format
  h.U8(3);   // font type
  h.U8(3);   // style MSB
  h.U8(0);
  h.U16(0);  // baseline
  h.U16(wCellWidth);
  h.U16(wCellHeight);
  h.U8(0);  // orientation
  h.U8(1);  // proportional
  h.U16(d->bCharSet);
  h.U16(wPitch);
  h.U16(0);  // height
  h.U16(0);  // x-height
  h.U8(0);   // width type
  h.U8(0xE0);
  h.U8(0);  // stroke weight
  h.U8(0);  // typeface LSB
  h.U8(0xF0);
  h.U8(0);  // serif style
  h.U8(2);  // quality
  h.U8(0);
  h.U8(0);
  h.U8(0);
  h.U32(0);  // text height and width
  h.U16(0);  // first code
  h.U16(0xFFFF);
  h.U32(0);  // pitch and height extended, cap height
  h.U32(0);  // font number
  // The name takes bytes 48 to 63, the low byte of each character, cut at 16 or padded with zeros.
  // Reading stops at the terminator. The scale factor after it lands on byte 64, the first one the
  // checksum counts.
  for (size_t i = 0; i < 16; ++i) {
    const WCHAR c = d->pszFaceName ? d->pszFaceName[i] : 0;
    h.U8(c & 0xFF);
    if (!c) {
      for (size_t j = i + 1; j < 16; ++j) h.U8(0);
      break;
    }
  }
  h.U16(wScale);
  h.U32(0);  // master underline
  h.U8(bTech);
  h.U8(0);  // variety
  return h;
}

// The turn of the glyph images: none unless the page is turned.
INT GlyphTurn(CApiPrintJob* pJob) {
  const PageTransform* t = pJob->GetPageTransform();
  // Returns 0 without the transform's flag 4, otherwise -1 for portrait and 1 for anything else, a
  // missing DEVMODE included.
  if (!t || !(t->dwFlags & 4)) return 0;
  CApiPrinterData* pData = pJob->GetPrinterData();
  const DEVMODEW* pDm = pData ? pData->GetDevModeW() : nullptr;
  return pDm && pDm->dmOrientation == 1 ? -1 : 1;
}

// One format 15 character of the glyph bytes; empty when it would not fit
// its 16-bit size fields.
std::vector<BYTE> TrueTypeChar(WORD wGlyph, const BYTE* pData, DWORD cbData) {
  // The largest glyph that passes has 65525 bytes, which makes a record of exactly 65535.
  if (cbData + kTrueTypeCharOverhead > 0xFFFF) return {};
  Bytes c;
  c.U8(15);
  c.U8(0);
  c.U8(2);
  c.U8(15);
  // The size counts itself, the glyph id and the data, but not the reserved and checksum bytes.
  c.U16(cbData + 4);
  c.U16(wGlyph);
  if (pData && cbData) c.Put(pData, cbData);
  c.U8(0);
  unsigned sum = 0;
  // The sum runs from the size field to the end of the data. An empty glyph 5 has size 4, so the
  // sum is 9 and the checksum 247.
  for (size_t i = 4; i < c.b.size() - 1; ++i) sum += c.b[i];
  c.U8((256 - (sum & 0xFF)) & 0xFF);
  return c.b;
}

// The checksum byte of a header whose bytes before it are the pieces given,
// in order (the reserved byte among them).
BYTE HeaderChecksum(std::initializer_list<const std::vector<BYTE>*> pieces) {
  unsigned sum = 0;
  // The position runs on across the pieces, so the first 64 bytes are skipped once for the whole
  // header and not once per piece.
  size_t at = 0;
  for (const std::vector<BYTE>* piece : pieces)
    for (BYTE b : *piece) {
      if (at++ >= kChecksumFrom) sum += b;
    }
  return static_cast<BYTE>((256 - (sum & 0xFF)) & 0xFF);
}

// One flag per possible glyph id. It keeps a component from being sent twice in a walk and ends
// composites that refer to each other in a circle.
struct CompositeWalk {
  std::vector<bool> visited = std::vector<bool>(65536);
};

}  // namespace

// --- bitmap soft fonts ---------------------------------------------------------

bool CPdlPcl5::EncodeBitmapRows(const BYTE* pRows, WORD wWidth, WORD wHeight, size_t cbLimit, std::vector<BYTE>* pOut) {
  // Each coded row is a repeat count followed by run lengths. A row of width 8 holding 0x3C
  // becomes 0, 2, 4, 2: no repeats, two white, four black, two white.
  const size_t row = (static_cast<size_t>(wWidth) + 7) / 8;
  pOut->clear();
  // An index and not a pointer, since pOut may move its storage as it grows.
  size_t lastRepeat = SIZE_MAX;
  for (WORD y = 0; y < wHeight; ++y) {
    const BYTE* r = pRows + y * row;
    // An equal row only raises the count of the row before it. At 255 the byte is full, and the
    // row is coded afresh with a count of its own.
    if (y > 0 && lastRepeat != SIZE_MAX && (*pOut)[lastRepeat] < 255 && std::memcmp(r, r - row, row) == 0) {
      ++(*pOut)[lastRepeat];
      continue;
    }
    lastRepeat = pOut->size();
    pOut->push_back(0);
    // Runs white, black, white ..., starting with white, adding up to the
    // row's width.
    WORD x = 0;
    bool black = false;
    while (x < wWidth) {
      WORD end = x;
      while (end < wWidth && ((r[end / 8] >> (7 - end % 8)) & 1) == (black ? 1 : 0)) ++end;
      size_t run = end - x;
      // A run length is one byte, so a longer run is split by an empty run of the other color: 300
      // becomes 255, 0, 45.
      while (run > 255) {
        pOut->push_back(255);
        pOut->push_back(0);
        run -= 255;
      }
      // A row that starts black gets a white run of 0 here, which keeps the colors alternating as
      // the reader expects.
      pOut->push_back(static_cast<BYTE>(run));
      x = end;
      black = !black;
    }
    // Gives up as soon as the code is no shorter than the limit; pOut then holds a partial result
    // that must not be used.
    if (pOut->size() >= cbLimit) return false;
  }
  return pOut->size() < cbLimit;
}

INT CPdlPcl5::SendBitmapChar(WORD wCode, LONG lLeft, LONG lTop, WORD wWidth, WORD wHeight, const BYTE* pRows) {
  const size_t plain = (static_cast<size_t>(wWidth) + 7) / 8 * wHeight;
  std::vector<BYTE> packed;
  // The plain size is the limit, so the run-length form is chosen only when it is really shorter.
  const bool bPacked = EncodeBitmapRows(pRows, wWidth, wHeight, plain, &packed);
  Bytes c;
  c.U8(4);
  c.U8(0);
  c.U8(14);
  c.U8(bPacked ? 2 : 1);
  c.U8(0);
  c.U8(0);
  c.U16(Signed16(lLeft));
  c.U16(Signed16(lTop));
  c.U16(wWidth);
  c.U16(wHeight);
  c.U16(0);
  if (bPacked) c.Put(packed.data(), packed.size());
  else c.Put(pRows, plain);
  const std::vector<BYTE>& rec = c.b;
  CPcl5Writer& w = Writer();
  if (rec.size() <= kBlockLimit) return w.DownloadChar(wCode, static_cast<WORD>(rec.size()), rec.data(), false);
  std::vector<BYTE> block;
  BYTE bContinuation = 0;
  // Each later block starts two bytes early and overwrites that overlap with its header. For 40000
  // bytes the first block carries 0 to 32766; the second starts at 32765, is 7235 bytes long and
  // brings 7233 new ones.
  for (size_t start = 0; start < rec.size(); start += kBlockStep) {
    const size_t n = std::min(kBlockLimit, rec.size() - start);
    block.assign(rec.begin() + static_cast<std::ptrdiff_t>(start), rec.begin() + static_cast<std::ptrdiff_t>(start + n));
    if (bContinuation) {
      block[0] = 4;
      block[1] = bContinuation;
    }
    w.DownloadChar(wCode, static_cast<WORD>(n), block.data(), bContinuation != 0);
    // A last block may reach up to two bytes beyond the next start. At 65532 bytes the loop would
    // otherwise send a third block made of nothing but its header.
    if (start + n >= rec.size()) break;
    ++bContinuation;
  }
  return 1;
}

// Sends the header if the printer still needs it, then the characters it lacks, and finally prints
// the run. The printing takes place even when nothing new had to be sent.
INT CPdlPcl5::TextOutBitmapFont(FLOAT fScale, TextOutEvent* e) {
  FontDescription* d = e->pFont->GetFontInfo();
  const DWORD count = CodeCount(e);
  if (!(d->dwFlags & kGlyphIndexes) && count == 0) return 0;
  ApplyBrushPattern(e);
  CPcl5Writer& w = Writer();
  w.SetFontDownloadFormat(e->pFont, true);

  std::vector<WORD> codes(e->pText, e->pText + count);
  // The extra element keeps the buffer from being empty when the run has no codes.
  std::vector<WORD> fresh(count + 1);
  const INT n = count ? w.CollectNewChars(e->pFont, codes.data(), static_cast<INT>(count), fresh.data(), nullptr) : 0;
  if (n > 0) {
    if (Writer().GetFontDownloadState(e->pFont) != 2 && w.BeginFontHeader(e->pFont, kBitmapHeaderSize) == 1) {
      CApiPrinterData* pData = m_pPrintJob->GetPrinterData();
      const DEVMODEW* pDm = pData ? pData->GetDevModeW() : nullptr;
      const WORD wRes = pDm ? static_cast<WORD>(pDm->dmYResolution) : 0;
      Bytes h = FontHeader(d, Clamp16u(d->lWidth), Clamp16u(d->lHeight), Clamp16u(d->lWidth), 0, 254);
      h.U8('B');
      h.U8('R');
      h.U32(4);
      h.U16(wRes);
      h.U16(wRes);
      h.U16(0xFFFF);
      h.U32(0);
      h.U8(0);  // reserved
      // The checksum is computed before its own byte is appended, with the reserved byte already
      // in the sum.
      h.U8(HeaderChecksum({&h.b}));
      w.SendFontData(static_cast<DWORD>(h.b.size()), h.b.data());
      w.EndFontHeader();
    }
    w.BeginCharDownload(e->pFont);
    const INT nTurn = GlyphTurn(m_pPrintJob);
    std::vector<BYTE> scaled;
    for (INT i = 0; i < n; ++i) {
      CApiObjGlyph* pGlyph = m_pPrintJob->FindGlyphObject(d->dwFontId, fresh[i]);
      GlyphHeader* gh = pGlyph ? pGlyph->GetGlyphHeader(nTurn) : nullptr;
      const BYTE* pBits = gh ? pGlyph->GetGlyphBits(nTurn) : nullptr;
      if (!gh) continue;
      const unsigned long long need = (static_cast<unsigned long long>(gh->dwWidth) + 7) / 8 * gh->dwHeight;
      // A glyph whose bits are fewer than its size needs is skipped.
      if (!pBits || need > pGlyph->GetBitsSize(nTurn != 0) || gh->dwWidth > 0xFFFF || gh->dwHeight > 0xFFFF) continue;
      long long wd = gh->dwWidth, ht = gh->dwHeight;
      const BYTE* pRows = pBits;
      if (fScale != 1.0f) {
        // Sizes are cut to whole pixels but never below 1, so a thin stroke does not vanish: 1
        // pixel at scale 0.5 stays 1.
        wd = std::max<long long>(1, static_cast<long long>(wd * static_cast<double>(fScale)));
        ht = std::max<long long>(1, static_cast<long long>(ht * static_cast<double>(fScale)));
        // Empty glyphs must leave here, since the size minus one used below would wrap around for
        // them.
        if (wd > 0xFFFF || ht > 0xFFFF || (wd + 7) / 8 * ht > 65544 || gh->dwWidth == 0 || gh->dwHeight == 0) continue;
        const size_t srcRow = (gh->dwWidth + 7) / 8, dstRow = static_cast<size_t>((wd + 7) / 8);
        scaled.assign(dstRow * static_cast<size_t>(ht), 0);
        for (long long y = 0; y < ht; ++y) {
          // Takes the source row at the same relative height: 10 rows scaled to 5 read rows 0, 2,
          // 4, 6 and 8. The minimum guards against rounding past the last row.
          const size_t sy = std::min<size_t>(gh->dwHeight - 1, static_cast<size_t>(y * static_cast<double>(gh->dwHeight) / ht));
          for (long long x = 0; x < wd; ++x) {
            const size_t sx = std::min<size_t>(gh->dwWidth - 1, static_cast<size_t>(x * static_cast<double>(gh->dwWidth) / wd));
            if (pBits[sy * srcRow + sx / 8] & (0x80 >> (sx % 8)))
              scaled[static_cast<size_t>(y) * dstRow + static_cast<size_t>(x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
          }
        }
        pRows = scaled.data();
      }
      const LONG left = static_cast<LONG>(gh->lOriginX * static_cast<double>(fScale));
      // The vertical origin changes sign for the character record, and both offsets are scaled
      // like the image and cut toward zero.
      const LONG top = -static_cast<LONG>(gh->lOriginY * static_cast<double>(fScale));
      SendBitmapChar(fresh[i], left, top, static_cast<WORD>(wd), static_cast<WORD>(ht), pRows);
    }
    w.EndCharDownload();
  }
  PrintSoftFontRun(e);
  return 0;
}

void CPdlPcl5::PrintSoftFontRun(TextOutEvent* e) {
  FontDescription* d = e->pFont->GetFontInfo();
  CPcl5Writer& w = Writer();
  SelectTextForeground(e);
  // The printer scales a TrueType soft font itself: it is selected at the
  // text's size on the page.
  w.SelectTextFont(e->pFont, SelectedPointSize(d), d->bCharSet, GetDeviceFontStyle(d),
                   static_cast<WORD>(GetDeviceFontStrokeWeight(d)));
  // Codes and positions are read only up to the run's counts.
  const DWORD count = std::min<DWORD>({e->pText ? e->dwTextLength : 0, e->pPositions ? e->dwGlyphCount : 0, 0xFFFF});
  // The cap of 0xFFFF in count keeps the cast to WORD below exact. With no count the font is still
  // selected and the transparency restored, but no text goes out.
  if (count) {
    std::vector<pcl5::Point> points(count);
    for (DWORD i = 0; i < count; ++i) points[i] = {e->pPositions[i].x, e->pPositions[i].y};
    const PDMAIN* pMain = MainOf(m_pPrintJob->GetPrinterData());
    INT x = points[0].x;
    // With a gutter set, a run that starts left of the origin has its cursor moved to 0. The
    // points handed to SendTextChars keep their original values.
    if (x < 0 && pMain && pMain->Binding.dGutter != 0.0) x = 0;
    w.SetCursorPosition(x, points[0].y);
    std::vector<WORD> codes(e->pText, e->pText + count);
    w.SendTextChars(static_cast<WORD>(count), codes.data(), points.data());
  }
  w.EndFontText(e->pFont);
  RestoreTextTransparency(e);
}

// --- TrueType soft fonts ----------------------------------------------------------

bool CPdlPcl5::IsDownloadTable(DWORD dwTag) {
  static constexpr DWORD kTags[] = {TtfTag("cvt "), TtfTag("fpgm"), TtfTag("head"), TtfTag("hhea"),
                                    TtfTag("maxp"), TtfTag("prep"), TtfTag("hmtx"), TtfTag("gdir")};
  return std::find(std::begin(kTags), std::end(kTags), dwTag) != std::end(kTags);
}

namespace {

// The data pointer is the one GetTableAt returned, not a copy, so an entry must not outlive the
// font object's tables.
struct GtTable {
  DWORD tag, checksum, length;
  const BYTE* data;
};

// The tables of the GT segment in the object's order: the listed tags
// once each, at most seven (the eighth entry is "gdir").
std::vector<GtTable> GtTables(CApiObjTtf* pTtf) {
  // GetGtSegmentSize and GtSegment both build on this list, so the announced size and the bytes
  // written follow the same choice of tables. If a tag occurs twice, the first one counts.
  std::vector<GtTable> out;
  if (!pTtf) return out;
  for (DWORD i = 0; out.size() < kGtTables; ++i) {
    DWORD tag = 0, length = 0, sum = 0;
    const BYTE* p = pTtf->GetTableAt(i, &tag, &length, &sum);
    if (!p) break;
    // "gdir" is on the download list but is left out here, because GtSegment writes its entry
    // itself.
    if (tag == TtfTag("gdir") || !CPdlPcl5::IsDownloadTable(tag)) continue;
    bool bHave = false;
    for (const GtTable& t : out) bHave = bHave || t.tag == tag;
    if (!bHave) out.push_back({tag, sum, length, p});
  }
  return out;
}

// Rounds up to a multiple of four: 54 becomes 56, and 56 stays.
DWORD Padded(DWORD n) { return (n + 3) & ~3u; }

}  // namespace

DWORD CPdlPcl5::GetGtSegmentSize(CApiObjFont* pFont) {
  // Summed in 64 bits and capped low enough that GetTrueTypeHeaderSize can add the rest of the
  // header without wrapping.
  unsigned long long size = kGtDirectorySize;
  for (const GtTable& t : GtTables(pFont ? pFont->GetTtfObject() : nullptr)) size += Padded(t.length);
  return static_cast<DWORD>(std::min<unsigned long long>(size, 0xFFFFFFFFu - kTrueTypeHeaderRest));
}

// The 72 bytes, "GC" (18), "PA" (16), the "GT" segment's 6 bytes before its
// data, the null segment (6), the reserved and the checksum byte.
DWORD CPdlPcl5::GetTrueTypeHeaderSize(CApiObjFont* pFont) { return GetGtSegmentSize(pFont) + kTrueTypeHeaderRest; }

void CPdlPcl5::GetFontBoxSize(CApiFontManager* pManager, WORD* pwWidth, WORD* pwHeight) {
  *pwWidth = *pwHeight = 0;
  BYTE head[54] = {};
  if (!pManager || pManager->GetFontData(TtfTag("head"), 0, nullptr, 0) < 44) return;
  if (pManager->GetFontData(TtfTag("head"), 0, head, 44) < 44) return;
  // The corners are signed, the lower one often being negative: xMin -200 and xMax 1800 give a
  // width of 2000. Both sizes stay 0 when the "head" table is too short.
  auto s16 = [&](size_t at) { return static_cast<SHORT>(head[at] << 8 | head[at + 1]); };
  *pwWidth = static_cast<WORD>(s16(40) - s16(36));
  *pwHeight = static_cast<WORD>(s16(42) - s16(38));
}

namespace {

std::vector<BYTE> GcSegment() {
  Bytes s;
  s.U8('G');
  s.U8('C');
  // Counts the six 16-bit values that follow; with the two letters and these four bytes the
  // segment has 18.
  s.U32(12);
  for (unsigned v : {0u, 0xFFFFu, 1u, 0u, 0xFFu, 0x20u}) s.U16(v);
  return s.b;
}

std::vector<BYTE> PaSegment(CApiFontManager* pManager) {
  // The ten bytes sit at offset 32 of the "OS/2" table, which must therefore have at least 42.
  // Otherwise they stay zero, and the segment keeps the 16 bytes that the header size counts on.
  BYTE panose[10] = {};
  if (pManager && pManager->GetFontData(TtfTag("OS/2"), 0, nullptr, 0) >= 42)
    if (pManager->GetFontData(TtfTag("OS/2"), 32, panose, 10) != 10) std::memset(panose, 0, sizeof(panose));
  Bytes s;
  s.U8('P');
  s.U8('A');
  s.U32(10);
  s.Put(panose, 10);
  return s.b;
}

// Empty when the font has no TrueType object.
std::vector<BYTE> GtSegment(CApiObjTtf* pTtf, DWORD dwSize) {
  if (!pTtf) return {};
  const std::vector<GtTable> tables = GtTables(pTtf);
  Bytes s;
  s.U8('G');
  s.U8('T');
  s.U32(dwSize);
  // The offset table of 8 entries: searchRange 128, entrySelector 3,
  // rangeShift 0.
  s.U32(pTtf->GetVersion());
  s.U16(8);
  s.U16(128);
  s.U16(3);
  s.U16(0);
  // Offsets count from the start of the segment's data, so the first table lies right after the
  // 140-byte directory. A 54-byte table there occupies 56 bytes and puts the next one at 196.
  DWORD offset = kGtDirectorySize;
  for (size_t i = 0; i < kGtTables; ++i) {
    if (i < tables.size()) {
      s.Tag(tables[i].tag);
      s.U32(tables[i].checksum);
      s.U32(offset);
      s.U32(tables[i].length);
      offset += Padded(tables[i].length);
    } else {
      // Entries are filled up to seven even when the font has fewer tables, because the count of 8
      // and the directory size are fixed.
      s.U32(0);
      s.U32(0);
      s.U32(offset);
      s.U32(0);
    }
  }
  s.Tag(TtfTag("gdir"));
  s.U32(0);
  s.U32(0);
  s.U32(0);
  // The data must follow the order and padding used for the offsets above, or the directory would
  // point at the wrong bytes.
  for (const GtTable& t : tables) {
    s.Put(t.data, t.length);
    for (DWORD k = t.length; k < Padded(t.length); ++k) s.U8(0);
  }
  return s.b;
}

// Used for both the checksum and the output of a TrueType header, so the two cannot drift apart.
const std::vector<BYTE> kNullSegment = {0xFF, 0xFF, 0, 0, 0, 0};

}  // namespace

// Sends this segment alone, as the next three methods do for theirs. TextOutTrueTypeFont builds
// the pieces itself, since it needs them all at hand for the checksum.
INT CPdlPcl5::SendGcSegment() {
  const std::vector<BYTE> s = GcSegment();
  return Writer().SendFontData(static_cast<DWORD>(s.size()), s.data());
}

INT CPdlPcl5::SendPaSegment(CApiFontManager* pManager) {
  const std::vector<BYTE> s = PaSegment(pManager);
  return Writer().SendFontData(static_cast<DWORD>(s.size()), s.data());
}

INT CPdlPcl5::SendGtSegment(CApiObjFont* pFont) {
  CApiObjTtf* pTtf = pFont ? pFont->GetTtfObject() : nullptr;
  if (!pTtf) return 0;
  const std::vector<BYTE> s = GtSegment(pTtf, GetGtSegmentSize(pFont));
  return Writer().SendFontData(static_cast<DWORD>(s.size()), s.data());
}

INT CPdlPcl5::SendNullSegment() {
  return Writer().SendFontData(static_cast<DWORD>(kNullSegment.size()), kNullSegment.data());
}

INT CPdlPcl5::SendGlyphById(CApiFontManager* pManager, WORD wGlyph) {
  // The first call asks for the size, the second fetches the bytes and must return the same count.
  // A size of 0 still sends a record, with no outline in it.
  const DWORD cb = pManager ? pManager->GetStoredGlyphData(wGlyph, nullptr) : 0;
  if (cb + kTrueTypeCharOverhead > 0xFFFF) return 0;
  std::vector<BYTE> data(cb);
  if (cb && pManager->GetStoredGlyphData(wGlyph, data.data()) != cb) return 0;
  const std::vector<BYTE> c = TrueTypeChar(wGlyph, data.data(), cb);
  if (c.empty()) return 0;
  // Components go out under the code 65535, as no text code prints them; the glyph id inside the
  // record identifies them.
  return Writer().DownloadChar(kComponentCode, static_cast<WORD>(c.size()), c.data(), false);
}

namespace {

// The component records of a composite glyph, read within its bytes.
void WalkComponents(CPdlPcl5& pdl, CApiFontManager* pManager, const BYTE* p, DWORD cb, int depth,
                    CompositeWalk& walk) {
  // Ten bytes of glyph header come before the records, and a contour count of -1 marks a
  // composite.
  if (!p || cb < 10 || static_cast<SHORT>(p[0] << 8 | p[1]) != -1) return;
  size_t at = 10;
  for (;;) {
    if (at + 4 > cb) return;
    const WORD flags = static_cast<WORD>(p[at] << 8 | p[at + 1]);
    const WORD glyph = static_cast<WORD>(p[at + 2] << 8 | p[at + 3]);
    // A record's length depends on its flags: 0x0001 selects word arguments, and the next three
    // tests add a single scale, separate x and y scales or a 2 by 2 matrix. Flags 0x0029 give 4 +
    // 4 + 2 = 10 bytes, with another record to follow because of 0x0020.
    at += 4 + ((flags & 0x0001) ? 4 : 2);
    if (flags & 0x0008) at += 2;
    else if (flags & 0x0040) at += 4;
    else if (flags & 0x0080) at += 8;
    if (!walk.visited[glyph]) {
      walk.visited[glyph] = true;
      const DWORD len = pManager->GetStoredGlyphData(glyph, nullptr);
      if (len) {
        pdl.SendGlyphById(pManager, glyph);
        // At the depth limit a component is still sent, but its own components are not looked up.
        if (depth + 1 < CPdlPcl5::kMaxCompositeDepth) {
          std::vector<BYTE> data(len);
          if (pManager->GetStoredGlyphData(glyph, data.data()) == len)
            WalkComponents(pdl, pManager, data.data(), len, depth + 1, walk);
        }
      }
    }
    if (!(flags & 0x0020) || at > cb) return;
  }
}

}  // namespace

INT CPdlPcl5::SendCompositeComponents(CApiFontManager* pManager, const BYTE* pData, DWORD cbData, WORD wGlyph,
                                       bool bSkipSelf) {
  if (!pManager) return 0;
  CompositeWalk walk;
  // Marked up front so that a composite naming itself is not sent again. The flags last for this
  // call only, so a part shared by two characters is sent for each of them.
  walk.visited[wGlyph] = true;
  if (!bSkipSelf) SendGlyphById(pManager, wGlyph);
  WalkComponents(*this, pManager, pData, cbData, 0, walk);
  return 0;
}

INT CPdlPcl5::TextOutTrueTypeFont(TextOutEvent* e) {
  CApiObjTtf* pTtf = e->pFont->GetTtfObject();
  if (!pTtf) return 0;
  FontDescription* d = e->pFont->GetFontInfo();
  const DWORD count = std::min<DWORD>(e->pText ? e->dwTextLength : 0, 0xFFFF);
  std::vector<WORD> codes(e->pText, e->pText + count);
  codes.push_back(0);
  const WORD* pIds = e->pGlyphIndexes;
  // Takes a position in the run, not a code. Explicit glyph indexes win; without them a code
  // serves as the index only if the font says so, and otherwise glyph 0 is used.
  auto glyphOf = [&](DWORD at) -> WORD {
    if (pIds) return pIds[at];
    return (d->dwFlags & kGlyphIndexes) ? codes[at] : 0;
  };
  // A glyph too big for the 16-bit size of its character: the run goes as
  // graphics.
  for (DWORD i = 0; i < count; ++i) {
    DWORD cb = 0;
    // Checked before anything is written for the run, so falling back to graphics leaves no
    // half-sent font behind. A glyph of 65526 bytes is the first that is too big.
    if (pTtf->FindGlyph(glyphOf(i), &cb) && cb + kTrueTypeCharOverhead > 0xFFFF) return TextOutAsGraphics(e);
  }
  ApplyBrushPattern(e);
  if (!(d->dwFlags & kGlyphIndexes) && CodeCount(e) == 0) return 0;
  CPcl5Writer& w = Writer();
  w.SetFontDownloadFormat(e->pFont, false);

  if (const INT nNew = Writer().CountGlyphsToDownload(e->pFont, count, codes.data()); nNew > 0) {
    // An upper estimate: the header if it is still to be sent, plus the size of the run's largest
    // glyph for each new character. Three new characters of at most 400 bytes ask for 1200 beyond
    // the header.
    unsigned long long need = Writer().GetFontDownloadState(e->pFont) != 2 ? GetTrueTypeHeaderSize(e->pFont) : 0;
    std::vector<WORD> ids(count);
    for (DWORD i = 0; i < count; ++i) ids[i] = glyphOf(i);
    need += static_cast<unsigned long long>(nNew) * pTtf->GetMaxGlyphSize(ids.data(), count);
    w.ReserveDownloadMemory(static_cast<DWORD>(std::min<unsigned long long>(need, 0xFFFFFFFFu)));
  }
  std::vector<WORD> fresh(count + 1);
  std::vector<INT> at(count + 1);
  // fresh receives the new codes and at their positions in the run, which glyphOf needs to find
  // the right glyph.
  const INT m = count ? w.CollectNewChars(e->pFont, codes.data(), static_cast<INT>(count), fresh.data(), at.data()) : 0;
  CApiFontManager* pManager = e->pFont->GetFontManager();
  // The total length is announced before any byte is sent, so the pieces below must add up to
  // GetTrueTypeHeaderSize.
  if (Writer().GetFontDownloadState(e->pFont) != 2 && w.BeginFontHeader(e->pFont, GetTrueTypeHeaderSize(e->pFont)) == 1) {
    WORD wBoxW = 0, wBoxH = 0;
    GetFontBoxSize(pManager, &wBoxW, &wBoxH);
    const Bytes h = FontHeader(d, wBoxW, wBoxH, Clamp16u(d->lWeight), Clamp16u(d->lUnitsPerEm), 1);
    const std::vector<BYTE> gc = GcSegment(), pa = PaSegment(pManager);
    const std::vector<BYTE> gt = GtSegment(pTtf, GetGtSegmentSize(e->pFont));
    std::vector<BYTE> trailer = {0};  // reserved
    // The pieces are listed here in the order they are sent, since the checksum skips the first 64
    // bytes by position. The trailer holds only its reserved byte at this point.
    trailer.push_back(HeaderChecksum({&h.b, &gc, &pa, &gt, &kNullSegment, &trailer}));
    for (const std::vector<BYTE>* piece : std::initializer_list<const std::vector<BYTE>*>{&h.b, &gc, &pa, &gt, &kNullSegment, &trailer})
      w.SendFontData(static_cast<DWORD>(piece->size()), piece->data());
  }
  if (m > 0) {
    w.BeginCharDownload(e->pFont);
    for (INT i = 0; i < m; ++i) {
      const WORD g = glyphOf(static_cast<DWORD>(at[i]));
      DWORD cb = 0;
      const BYTE* p = pTtf->FindGlyph(g, &cb);
      // A glyph the font lacks goes out as an empty character, so its code is still defined.
      if (!p) cb = 0;
      const std::vector<BYTE> c = TrueTypeChar(g, p, cb);
      if (c.empty()) continue;
      w.DownloadChar(fresh[i], static_cast<WORD>(c.size()), c.data(), false);
      // A negative contour count marks a composite, whose parts must follow. The glyph itself has
      // just been sent under its text code, hence the true for bSkipSelf.
      if (p && cb >= 2 && static_cast<SHORT>(p[0] << 8 | p[1]) < 0) SendCompositeComponents(pManager, p, cb, g, true);
    }
    w.EndCharDownload();
  }
  PrintSoftFontRun(e);
  return 0;
}
