// Real TrueType faces for the text tests: a face of the platform's font
// service (DejaVu, Liberation) read whole through GDI, its tables put into a
// TrueType object in the file's order (as the capture records them), the
// glyphs a run needs added with their components, and a font object and a
// text record over them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/draw_events.h"
#include "framework/drawing/obj_font.h"
#include "framework/drawing/obj_ttf.h"
#include "framework/drawing/truetype_file.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"

namespace xltest {

inline WORD BE16(const BYTE* p) { return static_cast<WORD>(p[0] << 8 | p[1]); }
inline DWORD BE32(const BYTE* p) { return static_cast<DWORD>(BE16(p)) << 16 | BE16(p + 2); }

class TtfFace {
 public:
  // Loads the face; tables whose tag is in skipTags stay out of the object.
  TtfFace(CApiPrinterData* pData, const std::u16string& face, const std::vector<DWORD>& skipTags = {})
      : m_face(face), m_font(pData) {
    HDC hdc = CreateCompatibleDC(nullptr);
    HFONT hFont = CreateFontW(-100, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, face.c_str());
    if (hdc && hFont) {
      SelectObject(hdc, hFont);
      const DWORD cb = GetFontData(hdc, 0, 0, nullptr, 0);
      if (cb != GDI_ERROR && cb > 12) {
        file.resize(cb);
        if (GetFontData(hdc, 0, 0, file.data(), cb) != cb) file.clear();
      }
    }
    if (hdc) DeleteDC(hdc);
    if (hFont) DeleteObject(hFont);
    if (file.empty() || !m_file.Open(file.data(), static_cast<DWORD>(file.size()), face.c_str())) return;
    const WORD n = BE16(&file[4]);
    for (WORD i = 0; i < n && 12 + 16u * i + 16 <= file.size(); ++i) {
      const BYTE* e = &file[12 + 16u * i];
      DWORD tag;
      std::memcpy(&tag, e, 4);
      const DWORD off = BE32(e + 8), len = BE32(e + 12);
      if (off + static_cast<size_t>(len) > file.size()) continue;
      bool bSkip = false;
      for (DWORD s : skipTags) bSkip = bSkip || s == tag;
      if (!bSkip) ttf.AddTable(tag, &file[off], len);
    }
    ttf.SetVersion(m_file.GetSfntVersion());
    FontDescription& d = *m_font.GetFontInfo();
    d.dwFontId = 1;
    d.dwFlags = kFontTrueType;
    d.fPointSize = 10;
    d.xform.eM11 = d.xform.eM22 = 1.0f;
    d.lUnitsPerEm = 2048;
    d.lWeight = 400;
    d.dwTtfId = 1;
    m_font.SetName(CObjFont::Name::kFace, face.c_str());
    m_font.SetName(CObjFont::Name::kFamily, face.c_str());
    m_font.SetName(CObjFont::Name::kStyle, u"Regular");
    m_font.SetTtfObject(&ttf);
    m_bOk = true;
  }

  bool Ok() const { return m_bOk; }
  CObjFont& Font() { return m_font; }
  WORD Glyph(char16_t c) const {
    const INT g = m_file.GetGlyphIndex(c, false);
    return g > 0 ? static_cast<WORD>(g) : 0;
  }
  std::string GlyphBytes(WORD g) const {
    DWORD cb = 0;
    const BYTE* p = m_file.GetGlyphData(g, &cb);
    return p ? std::string(reinterpret_cast<const char*>(p), cb) : std::string();
  }
  std::string Table(const char (&tag)[5]) const {
    DWORD cb = 0;
    const BYTE* p = m_file.FindTable(TtfTag(tag), &cb);
    return p ? std::string(reinterpret_cast<const char*>(p), cb) : std::string();
  }
  // The component glyph ids of a glyph (none for a simple glyph).
  std::vector<WORD> Components(WORD g) const {
    DWORD cb = 0;
    const BYTE* p = m_file.GetGlyphData(g, &cb);
    std::vector<WORD> ids(64);
    ids.resize(p ? TtfGetComponents(p, cb, ids.data(), 64) : 0);
    return ids;
  }
  // Adds a glyph and, for a composite, its components to the object.
  void AddGlyph(WORD g, int depth = 0) {
    for (WORD have : m_added)
      if (have == g) return;
    m_added.push_back(g);
    DWORD cb = 0;
    const BYTE* p = m_file.GetGlyphData(g, &cb);
    if (p) ttf.AddGlyph(g, p, cb);
    if (depth < 8)
      for (WORD c : Components(g)) AddGlyph(c, depth + 1);
  }

  std::vector<BYTE> file;
  CObjTtf ttf;

 private:
  std::u16string m_face;
  CTrueTypeFile m_file;
  CObjFont m_font;
  bool m_bOk = false;
  std::vector<WORD> m_added;
};

// A text run of a face: the codes at 50-pixel steps from (100, 500), each
// with its glyph id.
struct TextRun {
  std::u16string text;
  std::vector<POINT> positions;
  std::vector<WORD> glyphs;
  TextOutEvent ev{};

  TextRun(TtfFace& face, const std::u16string& s, bool bAddGlyphs = true) : text(s) {
    for (size_t i = 0; i < text.size(); ++i) {
      positions.push_back(POINT{static_cast<LONG>(100 + 50 * i), 500});
      glyphs.push_back(face.Glyph(text[i]));
      if (bAddGlyphs) face.AddGlyph(glyphs.back());
    }
    ev.pFont = &face.Font();
    ev.rcBounds = RECT{100, 400, static_cast<LONG>(150 + 50 * text.size()), 520};
    ev.pText = text.data();
    ev.dwTextLength = static_cast<DWORD>(text.size());
    ev.pPositions = positions.data();
    ev.dwGlyphCount = static_cast<DWORD>(text.size());
    ev.dwTextAlign = 24;
    ev.dwForeMix = 13;
    ev.pGlyphIndexes = glyphs.data();
  }
  TextRun(const TextRun&) = delete;
};

}  // namespace xltest
