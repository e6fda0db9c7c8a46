// Glyphs of real fonts for the font-download tests: a face of the platform's
// font service (Liberation, DejaVu) is drawn through GDI into the glyph
// objects the rendering core records (1-bit images, outline records in
// sixteenths of a pixel with y down, 20-byte metrics), its TrueType tables
// read into a table font manager, and a text run made of them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "ps_test_doubles.h"
#include "test_print_job.h"

namespace pstesting {

// A recorded glyph: image, outline and their headers as the test sets them.
class CTestGlyph : public CApiObjGlyph {
 public:
  GlyphHeader header{};
  Bytes bits;
  Bytes outline;
  // Answering 0xFFFFFFFF becomes -1 once the size is read as a signed INT, which separates a glyph
  // without an outline from one whose outline is empty (size 0).
  bool bNoOutline = false;  // GetOutlineSize answers -1
  GlyphHeader* GetGlyphHeader(INT) override { return &header; }
  // An empty vector is answered with null rather than the address of an empty buffer, so a null
  // pointer and a size of 0 go together.
  BYTE* GetGlyphBits(INT) override { return bits.empty() ? nullptr : bits.data(); }
  DWORD GetBitsSize(bool) override { return static_cast<DWORD>(bits.size()); }
  BYTE* GetOutlineData() override { return outline.empty() ? nullptr : outline.data(); }
  DWORD GetOutlineSize() override { return bNoOutline ? 0xFFFFFFFF : static_cast<DWORD>(outline.size()); }
};

// Appends one outline record.
inline void AddRecord(Bytes* p, DWORD flags, const std::vector<POINT>& pts) {
  // The old end is kept before the resize because the offsets below count from it. A record is
  // flags, point count, then x and y in four bytes apiece: three points take 8 + 24 = 32 bytes.
  const size_t at = p->size();
  const DWORD n = static_cast<DWORD>(pts.size());
  p->resize(at + 8 + 8 * pts.size());
  std::memcpy(&(*p)[at], &flags, 4);
  std::memcpy(&(*p)[at + 4], &n, 4);
  for (size_t i = 0; i < pts.size(); ++i) {
    std::memcpy(&(*p)[at + 8 + 8 * i], &pts[i].x, 4);
    std::memcpy(&(*p)[at + 12 + 8 * i], &pts[i].y, 4);
  }
}

// One face at one em height in device pixels, its glyphs made on request.
class CGdiFace {
 public:
  CGdiFace(const std::u16string& face, INT nEm, DWORD dwFontId)
      : m_font(face, u"Regular", &m_mgr) {
    m_hdc = CreateCompatibleDC(nullptr);
    // A negative height asks GDI for the em height; a positive one would mean the cell height and
    // give smaller glyphs.
    m_hFont = CreateFontW(-nEm, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, face.c_str());
    if (m_hdc && m_hFont) SelectObject(m_hdc, m_hFont);
    FontDescription& d = m_font.desc;
    d.dwFontId = dwFontId;
    d.lHeight = nEm;
    d.fPointSize = static_cast<FLOAT>(nEm);
    d.xform.eM11 = d.xform.eM22 = 1.0f;
    d.dwFlags = 0x8;  // TrueType
    d.lWeight = 400;
    d.dwTtfId = dwFontId;
    // The font's tables, as the rendering core records them.
    for (const char* tag : {"head", "hhea", "hmtx", "loca", "maxp", "glyf", "cvt ", "fpgm", "prep", "OS/2"}) {
      // The tag is packed with its first character in the low byte, as GetFontData wants it. The
      // same value is the key in the manager's tables.
      const DWORD t = static_cast<DWORD>(static_cast<BYTE>(tag[0])) | static_cast<DWORD>(static_cast<BYTE>(tag[1])) << 8 |
                      static_cast<DWORD>(static_cast<BYTE>(tag[2])) << 16 |
                      static_cast<DWORD>(static_cast<BYTE>(tag[3])) << 24;
      // The first call only asks for the size. A table the font lacks, such as a missing 'cvt ',
      // is passed over and leaves no entry in the map.
      const DWORD cb = GetFontData(m_hdc, t, 0, nullptr, 0);
      if (cb == 0 || cb == GDI_ERROR) continue;
      Bytes data(cb);
      if (GetFontData(m_hdc, t, 0, data.data(), cb) == cb) m_mgr.tables[t] = std::move(data);
    }
  }
  ~CGdiFace() {
    // The DC goes first, since the font is still selected into it and GDI does not delete a
    // selected font.
    if (m_hdc) DeleteDC(m_hdc);
    if (m_hFont) DeleteObject(m_hFont);
  }
  bool Ok() const { return m_hdc && m_hFont && m_mgr.tables.count(Tag("glyf")) != 0; }
  CTestFont& Font() { return m_font; }
  CTableFontManager& Manager() { return m_mgr; }

  // Makes the glyphs of the text known to the job.
  void Register(CTestPrintJob* pJob, const std::u16string& text) {
    // A glyph is built on its first use and reused afterwards. The job receives a plain pointer
    // while m_glyphs keeps ownership, so the face has to outlive the job's use of the text.
    for (char16_t c : text) {
      if (!m_glyphs.count(c)) m_glyphs[c] = MakeGlyph(c);
      pJob->glyphs[{m_font.desc.dwFontId, c}] = m_glyphs[c].get();
    }
  }
  WORD GlyphIndex(char16_t c) {
    WORD g = 0;
    const WCHAR s[1] = {c};
    GetGlyphIndicesW(m_hdc, s, 1, &g, 0);
    return g;
  }
  GLYPHMETRICS Metrics(char16_t c) {
    GLYPHMETRICS gm{};
    // FIXED holds the fraction before the whole part, so {0, 1} is 1.0 and this is the identity
    // matrix.
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GetGlyphOutlineW(m_hdc, c, GGO_METRICS, &gm, 0, nullptr, &identity);
    return gm;
  }

 private:
  std::unique_ptr<CTestGlyph> MakeGlyph(char16_t c) {
    auto g = std::make_unique<CTestGlyph>();
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS gm{};
    // A blank glyph such as the space gives size 0; its bits stay empty and the header keeps zero
    // width and height.
    const DWORD cbBitmap = GetGlyphOutlineW(m_hdc, c, GGO_BITMAP, &gm, 0, nullptr, &identity);
    g->header.dwFontId = m_font.desc.dwFontId;
    g->header.hGlyph = c;
    if (cbBitmap != GDI_ERROR && cbBitmap > 0) {
      Bytes raw(cbBitmap);
      GetGlyphOutlineW(m_hdc, c, GGO_BITMAP, &gm, cbBitmap, raw.data(), &identity);
      const DWORD w = gm.gmBlackBoxX, h = gm.gmBlackBoxY;
      // GDI pads rows to four bytes while the recorded image packs them to whole bytes. A glyph 33
      // pixels wide has a stride of 8 and a row of 5, hence the copy row by row.
      const DWORD stride = (w + 31) / 32 * 4, row = (w + 7) / 8;
      g->bits.assign(static_cast<size_t>(row) * h, 0);
      for (DWORD y = 0; y < h && (y + 1) * stride <= raw.size(); ++y)
        std::memcpy(&g->bits[y * row], &raw[y * stride], row);
      g->header.lOriginX = gm.gmptGlyphOrigin.x;
      // GDI measures the origin upwards from the baseline and the record downwards: a top 30
      // pixels above the baseline is stored as -30.
      g->header.lOriginY = -gm.gmptGlyphOrigin.y;
      g->header.dwWidth = w;
      g->header.dwHeight = h;
      g->header.dwBitsSize = static_cast<DWORD>(g->bits.size());
    }
    const DWORD cbOutline = GetGlyphOutlineW(m_hdc, c, GGO_BEZIER, &gm, 0, nullptr, &identity);
    if (cbOutline != GDI_ERROR && cbOutline > 0) {
      Bytes raw(cbOutline);
      GetGlyphOutlineW(m_hdc, c, GGO_BEZIER, &gm, cbOutline, raw.data(), &identity);
      g->outline = ToRecords(raw);
    }
    return g;
  }

  // GDI outline data (16.16 pixels, y up) as outline records (sixteenths
  // of a pixel, y down).
  static POINT Sixteenths(const POINTFX& p) {
    // The whole part is signed and the fraction is added to it: value -2 with fract 49152 is
    // -1.25, which as a y becomes 20 sixteenths after the flip.
    auto v = [](const FIXED& f) { return static_cast<double>(f.value) + f.fract / 65536.0; };
    return POINT{static_cast<LONG>(std::lround(v(p.x) * 16)), static_cast<LONG>(std::lround(-v(p.y) * 16))};
  }
  static Bytes ToRecords(const Bytes& raw) {
    Bytes out;
    size_t at = 0;
    while (at + sizeof(TTPOLYGONHEADER) <= raw.size()) {
      TTPOLYGONHEADER h;
      std::memcpy(&h, &raw[at], sizeof h);
      const size_t end = std::min(raw.size(), at + h.cb);
      size_t p = at + sizeof h;
      // The contour's start point waits here and is put in front of the first curve's points, so
      // that one record carries both the move and the first segment.
      std::vector<POINT> pending{Sixteenths(h.pfxStart)};
      DWORD startFlags = 0x10;
      std::vector<std::pair<DWORD, std::vector<POINT>>> recs;
      while (p + 4 <= end) {
        WORD type, n;
        std::memcpy(&type, &raw[p], 2);
        std::memcpy(&n, &raw[p + 2], 2);
        std::vector<POINT> pts;
        // The byte check inside the loop stops at the contour's end even when the stated point
        // count runs past it.
        for (WORD i = 0; i < n && p + 4 + 8 * (i + 1) <= end; ++i) {
          POINTFX f;
          std::memcpy(&f, &raw[p + 4 + 8 * i], 8);
          pts.push_back(Sixteenths(f));
        }
        const DWORD kind = type == TT_PRIM_CSPLINE ? 0x4 : 0x0;
        if (!pending.empty()) {
          pending.insert(pending.end(), pts.begin(), pts.end());
          // A start point followed by a polyline of three points becomes one record with flags
          // 0x10 and four points; later curves of the contour carry just their own points.
          recs.emplace_back(startFlags | kind, pending);
          pending.clear();
        } else {
          recs.emplace_back(kind, pts);
        }
        p += 4 + 8 * static_cast<size_t>(n);
      }
      // The closing flag belongs on the contour's last record, which is known only after its
      // curves have been read.
      if (!recs.empty()) recs.back().first |= 0x80;
      for (auto& r : recs) AddRecord(&out, r.first, r.second);
      // A stated size smaller than the header still moves on by the header's size, so the loop
      // ends even for cb = 0.
      at += std::max<size_t>(h.cb, sizeof h);
    }
    // Mark the last record.
    if (out.size() >= 8) {
      // Records differ in length, so the last one is found by walking from the front through the
      // point counts.
      size_t at2 = 0, last = 0;
      while (at2 + 8 <= out.size()) {
        DWORD n;
        std::memcpy(&n, &out[at2 + 4], 4);
        last = at2;
        at2 += 8 + 8 * static_cast<size_t>(n);
      }
      DWORD f;
      std::memcpy(&f, &out[last], 4);
      // The flag is added to those already there: a closing record 0x80 becomes 0x180.
      f |= 0x100;
      std::memcpy(&out[last], &f, 4);
    }
    return out;
  }

  HDC m_hdc = nullptr;
  HFONT m_hFont = nullptr;
  // Declared before m_font, whose constructor is handed its address, so it is built first and
  // destroyed last.
  CTableFontManager m_mgr;
  CTestFont m_font;
  std::map<char16_t, std::unique_ptr<CTestGlyph>> m_glyphs;
};

// A text run of one face: positions from the glyph advances, glyph ids and
// 20-byte metrics (left offset in sixteenths, advances in charstring units).
struct TextRun {
  std::u16string text;
  std::vector<POINT> positions;
  std::vector<WORD> glyphIds;
  Bytes metrics;
  TextOutEvent event{};

  // The text must not be empty, because the bounds read the first position. The event points into
  // this object's own string and vectors and at the face's font, so a copied run would still refer
  // to the original, and the face must outlive the run.
  TextRun(CGdiFace& face, const std::u16string& s, LONG x, LONG y) : text(s) {
    for (char16_t c : text) {
      positions.push_back(POINT{x, y});
      const GLYPHMETRICS gm = face.Metrics(c);
      x += gm.gmCellIncX;
      glyphIds.push_back(face.GlyphIndex(c));
      BYTE rec[20] = {};
      const INT left = 0;
      // The advance is rescaled from pixels: 50 pixels give 50 / 0.625 = 80. It is stored at byte
      // 16 of the record, the left offset at byte 8.
      const SHORT ax = static_cast<SHORT>(std::lround(gm.gmCellIncX / 0.625));
      std::memcpy(rec + 8, &left, 4);
      std::memcpy(rec + 16, &ax, 2);
      metrics.insert(metrics.end(), rec, rec + 20);
    }
    event.pFont = &face.Font();
    // These pointers are taken after the loop because growing the vectors moves their storage. By
    // now x is the pen position behind the last glyph and serves as the right edge of the bounds.
    event.pText = text.c_str();
    event.dwTextLength = event.dwGlyphCount = static_cast<DWORD>(text.size());
    event.pPositions = positions.data();
    event.pGlyphIndexes = glyphIds.data();
    event.pGlyphMetrics = metrics.data();
    event.dwTextAlign = 24;
    event.dwForeMix = event.dwBackMix = 0xCC0020;
    event.rcBounds = RECT{positions.front().x, y - 100, x, y + 30};
  }
};

}  // namespace pstesting
