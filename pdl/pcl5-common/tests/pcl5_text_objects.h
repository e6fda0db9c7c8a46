// What the PCL5 text tests of both modules share: a font object whose
// description the test writes, the device fonts of the model (the
// Helvetica family 1-4, Courier 5, Times 6, a Shift-JIS face 7 and the
// command-language font 8 last), substitution entries, glyph bitmap
// objects and text runs.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fdf/fdf_writer.h"
#include "framework/draw_events.h"
#include "framework/drawing/obj_bitmap.h"
#include "framework/drawing/obj_font.h"
#include "framework/font_sub_list.h"

namespace pcl5text {

constexpr DWORD kResident = 1u << 0;
constexpr DWORD kTrueType = 1u << 3;
constexpr DWORD kGlyphIndex = 1u << 4;
constexpr DWORD kItalic = 1u << 6;
constexpr DWORD kSimBold = 1u << 9;
constexpr DWORD kSimItalic = 1u << 10;
constexpr DWORD kBitmapSoftFont = 1u << 17;
constexpr DWORD kTrueTypeSoftFont = 1u << 18;
constexpr DWORD kOpaqueRop = 0x00A803A9;

// A font object whose description the test writes; its TrueType object
// and font manager are the test's.
class CTestFont : public CApiObjFont {
 public:
  FontDescription desc{};
  std::u16string face, family, style;
  CApiObjTtf* pTtf = nullptr;
  CApiFontManager* pManager = nullptr;
  CTestFont() { Reset(); }
  void Reset() {
    desc = FontDescription{};
    desc.dwFontId = 7;
    desc.xform.eM11 = desc.xform.eM22 = 1.0f;
    desc.lUnitsPerEm = 2048;
    desc.lHeight = 50;
    desc.lWidth = 20;
    desc.fPointSize = 10;
    desc.lWeight = 400;
    desc.dwFlags = kTrueType;
  }
  // A TrueType font that only scales, kept at its design size (the em of
  // 2048 units as its height, 245.76 points at 600 dpi); its transform puts
  // an em of emX by emY device units on the page.
  void DesignSize(FLOAT emX, FLOAT emY) {
    desc.lHeight = desc.lUnitsPerEm = 2048;
    desc.lWidth = 0;
    desc.fPointSize = 245.76f;
    desc.xform.eM11 = emX / 2048;
    desc.xform.eM22 = emY / 2048;
    desc.dwFlags |= kFontXformScales;
  }
  void Names(const std::u16string& f, const std::u16string& s = u"Regular") {
    face = f;
    family = f;
    style = s;
    desc.pszFaceName = face.empty() ? nullptr : face.data();
    desc.pszFamilyName = family.data();
    desc.pszStyleName = style.data();
  }
  HFONT GetHandle() override { return nullptr; }
  FontDescription* GetFontInfo() override { return &desc; }
  DWORD GetIndex() override { return 0; }
  void SetIndex(DWORD) override {}
  void CalculateXForm(LONG, FLOAT, bool, INT) override {}
  CApiFontManager* GetFontManager() override { return pManager; }
  CApiObjTtf* GetTtfObject() override { return pTtf; }
};

// nFonts > 8: Courier copies "Courier <n>" fill numbers 8 to nFonts - 1.
inline fdf::File ModelFonts(size_t nFonts = 8) {
  fdf::File file;
  file.glyphSets = {fdf::AsciiGlyphSet()};
  const struct {
    const char16_t* face;
    const char16_t* style;
    uint16_t symbolSet;
    uint16_t typeface;
  } rows[] = {
      {u"Helvetica", u"Regular", 277, 4148},       {u"Helvetica Bold", u"Bold", 277, 4148},
      {u"Helvetica Italic", u"Italic", 277, 4148}, {u"Helvetica Bold Italic", u"Bold Italic", 277, 4148},
      {u"Courier", u"Regular", 277, 4099},         {u"Times", u"Regular", 277, 4101},
      {u"@Gothic", u"Regular", 619, 4096},         {u"QUILLCODE", u"Regular", 277, 4099},
  };
  for (const auto& r : rows) {
    fdf::Font f = fdf::Courier();
    f.recordFace = r.face;
    f.recordStyle = r.style;
    f.symbolSet = r.symbolSet;
    f.typeface = r.typeface;
    file.fonts.push_back(f);
  }
  for (size_t n = 8; n < nFonts; ++n) {
    fdf::Font f = fdf::Courier();
    const std::string name = "Courier " + std::to_string(n);
    f.recordFace = std::u16string(name.begin(), name.end());
    f.recordStyle = u"Regular";
    f.symbolSet = 277;
    f.typeface = 4099;
    file.fonts.insert(file.fonts.end() - 1, f);
  }
  return file;
}

inline FontSubEntry SubEntry(const std::u16string& face, WORD number) {
  FontSubEntry e{};
  std::memcpy(e.szFaceName, face.data(), std::min<size_t>(face.size(), 31) * 2);
  e.wDeviceFont = number;
  return e;
}

// A glyph bitmap object: width x height pixels of rows (width + 7) / 8
// bytes, top row first, 1 black; bits may be given shorter than the size.
inline std::unique_ptr<CObjGlyph> MakeGlyph(LONG ox, LONG oy, DWORD w, DWORD h, const std::vector<BYTE>& bits) {
  auto g = std::make_unique<CObjGlyph>();
  GlyphHeader* hd = g->GetGlyphHeader(0);
  hd->lOriginX = ox;
  hd->lOriginY = oy;
  hd->dwWidth = w;
  hd->dwHeight = h;
  hd->dwBitsSize = static_cast<DWORD>(bits.size());
  g->SetGlyphBits(bits.data(), static_cast<DWORD>(bits.size()));
  return g;
}

// A run of codes at the positions, bounds around them.
struct TextRun {
  std::u16string codes;
  std::vector<POINT> positions;
  std::vector<WORD> glyphIds;
  TextOutEvent e{};
  CObjBitmap target;
  size_t fontCount = 8;
  TextRun(CApiObjFont* pFont, const std::u16string& text, std::vector<POINT> at = {}) : codes(text) {
    positions = at;
    for (size_t i = positions.size(); i < codes.size(); ++i)
      positions.push_back(POINT{static_cast<LONG>(100 + 100 * i), 500});
    glyphIds.assign(codes.size(), 3);
    e.pTarget = &target;
    e.pFont = pFont;
    e.pText = codes.data();
    e.dwTextLength = static_cast<DWORD>(codes.size());
    e.dwGlyphCount = static_cast<DWORD>(codes.size());
    e.pPositions = positions.data();
    e.rcBounds = RECT{100, 400, static_cast<LONG>(200 + 100 * codes.size()), 520};
    e.dwTextAlign = 24;
    e.dwForeMix = 13;
    e.pGlyphIndexes = glyphIds.data();
  }
  TextRun(const TextRun&) = delete;
};

}  // namespace pcl5text
