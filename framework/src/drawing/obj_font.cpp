// CObjFont, CObjGlyph and the shared font DC.
#include "framework/drawing/obj_font.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/drawing/bitmap_helpers.h"
#include "framework/drawing/font_manager.h"
#include "framework/printer_data.h"

namespace {

constexpr DWORD kOutTtPrecis = 4;
constexpr DWORD kClipEmbedded = 0x80;
constexpr DWORD kProofQuality = 2;

LONG ClampLong(double v) {
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<LONG>::max())) return std::numeric_limits<LONG>::max();
  if (v <= static_cast<double>(std::numeric_limits<LONG>::min())) return std::numeric_limits<LONG>::min();
  return static_cast<LONG>(v);
}

LONG AddClamped(LONG a, long long b) { return ClampLong(static_cast<double>(static_cast<long long>(a) + b)); }

}  // namespace

HDC SelectFontIntoDC(CApiPrinterData* pPrinterData, HGDIOBJ hObject, bool bRelease) {
  auto* pd = dynamic_cast<CPrinterData*>(pPrinterData);
  return pd ? pd->SelectFontIntoDC(hObject, bRelease) : nullptr;
}

// ---------------------------------------------------------------------------
// CObjFont

CObjFont::CObjFont(CApiPrinterData* pPrinterData) : m_pPrinterData(pPrinterData) {}

CObjFont::~CObjFont() {
  m_pFontManager.reset();
  ReleaseFont();
  for (Name n : {Name::kFace, Name::kFamily, Name::kStyle, Name::kUnique}) SetName(n, nullptr);
}

CApiFontManager* CObjFont::GetFontManager() {
  if (!m_pFontManager) m_pFontManager.reset(new (std::nothrow) CFontManager(m_pPrinterData));
  return m_pFontManager ? m_pFontManager->SetFont(this) : nullptr;
}

void CObjFont::ReleaseFont() {
  if (!m_hFont) return;
  if (m_pFontManager) m_pFontManager->DropFontHandle();
  SelectFontIntoDC(m_pPrinterData, m_hFont, true);
  DeleteObject(m_hFont);
  m_hFont = nullptr;
}

LPWSTR* CObjFont::NameField(Name which) {
  switch (which) {
    case Name::kFace: return &m_desc.pszFaceName;
    case Name::kFamily: return &m_desc.pszFamilyName;
    case Name::kStyle: return &m_desc.pszStyleName;
    case Name::kUnique: return &m_desc.pszUniqueName;
  }
  return nullptr;
}

bool CObjFont::SetName(Name which, LPCWSTR pszText) {
  LPWSTR* field = NameField(which);
  if (!field) return false;
  delete[] *field;
  *field = nullptr;
  if (!pszText) return true;
  size_t n = 0;
  while (pszText[n]) ++n;
  *field = new (std::nothrow) WCHAR[n + 1];
  if (!*field) return false;
  std::memcpy(*field, pszText, (n + 1) * sizeof(WCHAR));
  return true;
}

HFONT CObjFont::Create() {
  if (m_desc.lHeight == 0 || (m_desc.dwFlags & kFontDevice)) return nullptr;
  ReleaseFont();
  if (m_desc.dwFlags & kFontSimulatedItalic) m_desc.dwFlags |= kFontItalic;
  const DWORD flags = m_desc.dwFlags;
  const int weight = (flags & kFontSimulatedBold) ? 600 : m_desc.lWeight;
  const LONG h = m_desc.lHeight;
  const int height = (flags & kFontCellHeight) ? h : (h == std::numeric_limits<LONG>::min() ? std::numeric_limits<LONG>::max() : -h);
  const DWORD italic = (flags & kFontItalic) ? 1 : 0, underline = (flags & kFontUnderline) ? 1 : 0,
              strikeOut = (flags & kFontStrikeOut) ? 1 : 0;
  if (flags & kFontWideName) {
    m_hFont = CreateFontW(height, m_desc.lWidth, m_desc.lEscapement, m_desc.lOrientation, weight, italic, underline,
                          strikeOut, m_desc.bCharSet, kOutTtPrecis, kClipEmbedded, kProofQuality,
                          m_desc.bPitchAndFamily, m_desc.pszFaceName);
  } else {
    if (m_desc.bCharSet == 204 || m_desc.bCharSet == 255) m_desc.bCharSet = 0;
    std::string narrow;
    for (const WCHAR* p = m_desc.pszFaceName; p && *p; ++p) narrow.push_back(static_cast<char>(*p & 0xFF));
    m_hFont = CreateFontA(height, m_desc.lWidth, m_desc.lEscapement, m_desc.lOrientation, weight, italic, underline,
                          strikeOut, m_desc.bCharSet, kOutTtPrecis, kClipEmbedded, kProofQuality,
                          m_desc.bPitchAndFamily, narrow.c_str());
  }
  if (!m_hFont) DebugPrint("CObjFont::Create(): Error creating a font\n");
  return m_hFont;
}

HFONT CObjFont::GetHandle() {
  if (!m_hFont && m_desc.lHeight != 0) Create();
  return m_hFont;
}

void CObjFont::CalculateXForm(LONG lDpi, FLOAT fScale, bool bTurn, INT nTurnKind) {
  XFORM& x = m_desc.xform;
  DWORD& flags = m_desc.dwFlags;
  if (fScale != 1.0f || bTurn) {
    for (FLOAT* e : {&x.eM11, &x.eM12, &x.eM21, &x.eM22, &x.eDx, &x.eDy}) *e *= fScale;
    if (bTurn && nTurnKind == 2) {
      const XFORM o = x;
      x.eM11 = o.eM12, x.eM12 = -o.eM11, x.eM21 = o.eM22, x.eM22 = -o.eM21;
    } else if (bTurn && nTurnKind == 1) {
      const XFORM o = x;
      x.eM11 = -o.eM12, x.eM12 = o.eM11, x.eM21 = -o.eM22, x.eM22 = o.eM21;
    }
    if (flags & kFontXformUnknown) flags &= ~kFontXformUnknown;
    else if (flags & (kFontXformOffset | kFontXformOther)) flags |= kFontXformGeneral;
    flags |= kFontXformScales;
  }
  if (flags & (kFontXformGeneral | kFontXformOther)) {
    const double sx = std::sqrt(static_cast<double>(x.eM11) * x.eM11 + static_cast<double>(x.eM12) * x.eM12);
    const double sy = std::sqrt(static_cast<double>(x.eM21) * x.eM21 + static_cast<double>(x.eM22) * x.eM22);
    double angle = 0;
    if (sx == 0 || sy == 0) {
      DebugPrint("CObjFont::CalculateXForm(): Error - Illegal XForm\n");
    } else {
      angle = std::atan2(x.eM21 / sy, x.eM22 / sy) * 57.29577951;
    }
    const double tenths = std::isfinite(angle) ? angle * 10 : 0;  // a transform of NaNs turns nothing
    const long long t = static_cast<long long>(tenths > 0 ? tenths + 0.5 : tenths - 0.5);
    m_desc.lEscapement = AddClamped(m_desc.lEscapement, t);
    m_desc.lOrientation = AddClamped(m_desc.lOrientation, t);
    const double em = sy * m_desc.lUnitsPerEm;
    m_desc.lHeight = ClampLong(em + 0.5);
    // A resolution of 0 gives no point size rather than an infinite one.
    m_desc.fPointSize = lDpi > 0 ? static_cast<FLOAT>(em * 72.0 / lDpi) : 0.0f;
    m_desc.lWidth = ClampLong(sx * m_desc.lWidth + 0.5);
    return;
  }
  if (m_desc.lHeight == 0) {
    m_desc.lHeight = m_desc.lUnitsPerEm;
    m_desc.lWidth = m_desc.lEscapement = m_desc.lOrientation = 0;
  }
  m_desc.fPointSize = lDpi > 0 ? static_cast<FLOAT>(m_desc.lHeight) / static_cast<FLOAT>(lDpi) * 72.0f : 0.0f;
}

// ---------------------------------------------------------------------------
// CObjGlyph

namespace {

bool CopyBytes(std::unique_ptr<BYTE[]>& dst, DWORD& cbDst, const BYTE* pData, DWORD cbSize) {
  dst.reset();
  cbDst = 0;
  if (!cbSize) return true;
  if (!pData) return false;
  dst.reset(new (std::nothrow) BYTE[cbSize]);
  if (!dst) return false;
  std::memcpy(dst.get(), pData, cbSize);
  cbDst = cbSize;
  return true;
}

}  // namespace

bool CObjGlyph::SetGlyphBits(const BYTE* pData, DWORD cbSize) {
  for (Turned& t : m_turned) t = Turned{};
  return CopyBytes(m_pBits, m_cbBits, pData, cbSize);
}

bool CObjGlyph::SetOutlineData(const BYTE* pData, DWORD cbSize) {
  return CopyBytes(m_pOutline, m_cbOutline, pData, cbSize);
}

GlyphHeader* CObjGlyph::GetGlyphHeader(INT nTurn) {
  if (nTurn == 0) return &m_header;
  return GetGlyphBits(nTurn) ? &m_turned[nTurn > 0 ? 1 : 0].header : nullptr;
}

DWORD CObjGlyph::GetBitsSize(bool bTurned) {
  if (!bTurned) return m_cbBits;
  const unsigned long long size = (static_cast<unsigned long long>(m_header.dwHeight) + 7) / 8 * m_header.dwWidth;
  return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(size);
}

BYTE* CObjGlyph::GetGlyphBits(INT nTurn) {
  if (nTurn == 0) return m_pBits.get();
  if (nTurn != 1 && nTurn != -1) return nullptr;
  Turned& turned = m_turned[nTurn > 0 ? 1 : 0];
  if (turned.pBits) return turned.pBits.get();

  const GlyphHeader& h = m_header;
  // Only bits that hold the whole image are turned.
  const unsigned long long need = (static_cast<unsigned long long>(h.dwWidth) + 7) / 8 * h.dwHeight;
  const unsigned long long size = (static_cast<unsigned long long>(h.dwHeight) + 7) / 8 * h.dwWidth;
  if (!m_pBits || h.dwWidth == 0 || h.dwHeight == 0 || need > m_cbBits || size > 0xFFFFFFFFu) return nullptr;

  GlyphHeader t = h;
  const long long ox = h.lOriginX, oy = h.lOriginY;
  if (nTurn > 0) {
    t.lOriginX = ClampLong(static_cast<double>(oy));
    t.lOriginY = ClampLong(static_cast<double>(-ox - static_cast<long long>(h.dwWidth)));
  } else {
    t.lOriginX = ClampLong(static_cast<double>(-oy - static_cast<long long>(h.dwHeight)));
    t.lOriginY = ClampLong(static_cast<double>(ox));
  }
  t.dwWidth = h.dwHeight;
  t.dwHeight = h.dwWidth;
  t.dwBitsSize = static_cast<DWORD>(size);
  std::unique_ptr<BYTE[]> bits(new (std::nothrow) BYTE[size]());
  if (!bits) return nullptr;
  Rotate1bppBitmap(m_pBits.get(), h.dwWidth, h.dwHeight, bits.get(), nTurn);
  turned.header = t;
  turned.pBits = std::move(bits);
  return turned.pBits.get();
}
