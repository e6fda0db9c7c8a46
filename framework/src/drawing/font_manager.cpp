// CFontManager.
#include "framework/drawing/font_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/drawing/obj_font.h"
#include "framework/drawing/truetype_file.h"
#include "framework/printer_data.h"
#include "platform/errors.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "ttf_bytes.h"

namespace {

// GetPlatform() value that IsAnsi tests for; it sends most of the class through the A functions of
// GDI and through character codes converted to the font's code page.
constexpr INT kAnsiPlatform = 3;
constexpr UINT kGlyphIndexFormat = 0x80;  // GGO_GLYPH_INDEX
constexpr UINT kBitmapFormat = 1;         // GGO_BITMAP
constexpr UINT kMetricsFormat = 0;        // GGO_METRICS
constexpr UINT kRtlReading = 0x80;        // ETO_RTLREADING
constexpr UINT kGlyphIndexOption = 0x10;  // ETO_GLYPH_INDEX
constexpr int kTransparent = 1;           // TRANSPARENT
constexpr DWORD kLanguageError = 0x8000;  // GCP_ERROR
constexpr BYTE kSymbolCharset = 2;
constexpr BYTE kShiftJisCharset = 128;
constexpr BYTE kHangulCharset = 129;
// Pi / 1800, so 900 tenths become about 1.5708 radians.
constexpr float kTenthDegree = 0.0017453292519444446f;  // tenths of a degree to radians
// Ample for 'head', of which GetGlyphData needs only the 16-bit field at offset 50; GetFontData
// copies no more than the table holds.
constexpr DWORD kHeadScratch = 1280;

FIXED Fixed(short value) {
  FIXED f{};
  f.value = value;
  return f;
}

// GDI's outline calls take a transformation matrix. One on the diagonal and zero elsewhere leaves
// the glyph unscaled and unrotated.
MAT2 Identity() {
  MAT2 m{};
  m.eM11 = Fixed(1);
  m.eM22 = Fixed(1);
  return m;
}

// Whether the system reports a minor version below 2.
bool MinorVersionBelow2() {
  // The size member has to be set before the call, because GetVersionExW uses it to recognise the
  // structure. A failed query answers false.
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof(v);
  return GetVersionExW(&v) && v.dwMinorVersion < 2;
}

// The Shift-JIS user block code of a character 0x1A00 to 0x1CFF.
WORD MapCodeToSjisBlock(WORD wCode) {
  // 192 codes share one lead byte, and trail bytes start at 0x40: 0x1A00 gives 0xEC40, and 0x1AC0
  // (n = 192) gives 0xED40. A code below 0x1A00 would wrap n round, so callers test
  // InSjisBlockRange first.
  const unsigned n = static_cast<unsigned>(wCode) - 0x1A00;
  return static_cast<WORD>((0xEC + n / 192) << 8 | (0x40 + n % 192));
}

bool InSjisBlockRange(WORD wCode) {
  // The high byte alone decides, which covers 768 codes: four lead bytes of 192 each in
  // MapCodeToSjisBlock.
  const unsigned high = wCode >> 8;
  return high >= 0x1A && high <= 0x1C;
}

// The GDI DC shared by the job's fonts, made when missing (no selection).
HDC SharedDC(CApiPrinterData* pPrinterData) {
  // The cast also yields null for a null pointer or another implementation of the interface, so
  // both end as "no DC".
  auto* pd = dynamic_cast<CPrinterData*>(pPrinterData);
  if (!pd || !pd->CreateMemoryDC()) return nullptr;
  return pd->GetMemoryDC();
}

// Row bytes of a 1-bpp image of w pixels, a multiple of 4.
DWORD PaddedRow(LONG w) { return static_cast<DWORD>((static_cast<long long>(w) + 31) / 32 * 4); }

// A bitmap size that matches a black box one pixel narrower (rows padded
// from one pixel fewer) narrows the black box.
void CorrectBlackBox(DWORD dwSize, GLYPHMETRICS* pMetrics) {
  // The two row sizes differ only when the width is one more than a multiple of 32. For x = 33, y
  // = 10 the full size is 80 bytes and the narrower one 40; a result of 40 therefore turns the
  // width into 32. The 64-bit arithmetic keeps the products from wrapping.
  const unsigned long long x = pMetrics->gmBlackBoxX, y = pMetrics->gmBlackBoxY;
  if (x == 0 || dwSize == (x + 31) / 32 * 4 * y || dwSize != (x + 30) / 32 * 4 * y) return;
  pMetrics->gmBlackBoxX -= 1;
  DebugPrint("CFontManager::GetGlyphOutline Updated newX = 0x%X\n", pMetrics->gmBlackBoxX);
}

// A template because TEXTMETRICW and TEXTMETRICA are separate types that share these field names.
// The width is that of the widest character, not of the glyph in hand.
template <typename TM>
void TakeExtent(const TM* tm, LONG* w, LONG* h, LONG* ascent) {
  *w = tm->tmMaxCharWidth;
  *h = tm->tmAscent + tm->tmDescent;
  *ascent = tm->tmAscent;
}

// A 1-bpp top-down DIB section, white (index 1) everywhere, and a memory DC
// holding it and the font; everything put back and deleted with the object.
class GlyphCanvas {
 public:
  // The shared DC only serves as a model for the bitmap and the memory DC; nothing is selected
  // into it here. A step that fails leaves the later handles null, which Ready reports and the
  // destructor copes with.
  GlyphCanvas(HDC hShared, LONG lWidth, LONG lRows, HFONT hFont) {
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD colors[2];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = lWidth;
    // A negative height makes row 0 the top row, the order in which CropGlyphBitmap walks the
    // bytes.
    info.h.biHeight = -lRows;
    info.h.biPlanes = 1;
    info.h.biBitCount = 1;
    info.h.biCompression = BI_RGB;
    // Entry 0 stays black from the zero initialisation. With white at index 1, a byte of 0xFF is
    // eight blank pixels and ink shows as 0 bits.
    info.colors[1] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
    m_hBitmap = CreateDIBSection(hShared, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &m_pBits,
                                 nullptr, 0);
    if (!m_hBitmap || !m_pBits) return;
    std::memset(m_pBits, 0xFF, static_cast<size_t>(PaddedRow(lWidth)) * static_cast<size_t>(lRows));
    m_hdc = CreateCompatibleDC(hShared);
    if (!m_hdc) return;
    // The previous objects are kept because they must go back into the DC before it and the bitmap
    // are deleted.
    m_hOldBitmap = SelectObject(m_hdc, m_hBitmap);
    m_hOldFont = SelectObject(m_hdc, hFont);
  }
  // The order matters: GDI does not delete a bitmap that is still selected into a DC. The font is
  // only deselected, since it belongs to the caller.
  ~GlyphCanvas() {
    if (m_hdc) {
      if (m_hOldFont) SelectObject(m_hdc, m_hOldFont);
      if (m_hOldBitmap) SelectObject(m_hdc, m_hOldBitmap);
      DeleteDC(m_hdc);
    }
    if (m_hBitmap) DeleteObject(m_hBitmap);
  }
  GlyphCanvas(const GlyphCanvas&) = delete;
  GlyphCanvas& operator=(const GlyphCanvas&) = delete;

  // SelectObject returns null on failure, so this is true only when the DC exists and holds both
  // the bitmap and the font.
  bool Ready() const { return m_hdc && m_hOldBitmap && m_hOldFont; }
  HDC Dc() const { return m_hdc; }
  // Rows are padded to 4 bytes, as PaddedRow computes. The memory belongs to the DIB section and
  // goes with this object.
  const BYTE* Bits() const { return static_cast<const BYTE*>(m_pBits); }

 private:
  HBITMAP m_hBitmap = nullptr;
  void* m_pBits = nullptr;
  HDC m_hdc = nullptr;
  HGDIOBJ m_hOldBitmap = nullptr;
  HGDIOBJ m_hOldFont = nullptr;
};

}  // namespace

// ---------------------------------------------------------------------------
// Binding, characters seen

CApiFontManager* CFontManager::SetFont(CApiObjFont* pFont) {
  // Only the pointer is stored here; the GDI handle is fetched by RealizeCurrentFont when a method
  // first needs it.
  m_pFont = pFont;
  return this;
}

CApiFontManager* CFontManager::ResetUsedChars() {
  // An empty list makes the next FilterNewChars start a first block, so every character counts as
  // new again.
  m_usedChars.clear();
  m_nLastBlockCount = 0;
  return this;
}

// Compacts the text in place to the characters not met since the last reset and returns how many
// remain. "ABBA" becomes "AB" (2); a following "BCA" becomes "C" (1). The write position never
// passes the read position, so no unread character is overwritten.
INT CFontManager::FilterNewChars(LPWSTR pszText, INT /*nUnused*/) {
  if (!pszText) return 0;
  try {
    if (m_usedChars.empty()) {
      m_usedChars.emplace_back();
      m_nLastBlockCount = 0;
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  INT kept = 0;
  for (const WCHAR* p = pszText; *p; ++p) {
    const WCHAR ch = *p;
    bool seen = false;
    for (size_t b = 0; b < m_usedChars.size() && !seen; ++b) {
      // Every block but the last is full at 64 entries; only the last needs m_nLastBlockCount, and
      // its entries beyond that count hold no recorded character.
      const size_t n = b + 1 < m_usedChars.size() ? 64 : static_cast<size_t>(m_nLastBlockCount);
      seen = std::find(m_usedChars[b].begin(), m_usedChars[b].begin() + n, ch) != m_usedChars[b].begin() + n;
    }
    if (seen) continue;
    // A new block is added only when another character needs storing. The count returns to 0 only
    // after the allocation succeeded, so a failure leaves the full block correctly described.
    if (m_nLastBlockCount == 64) {
      try {
        m_usedChars.emplace_back();
      } catch (const std::bad_alloc&) {
        // Running out of memory ends the filter: the characters kept so far are returned, and the
        // rest are dropped from the text without being recorded as seen.
        break;
      }
      m_nLastBlockCount = 0;
    }
    m_usedChars.back()[m_nLastBlockCount++] = ch;
    pszText[kept++] = ch;
  }
  pszText[kept] = 0;
  return kept;
}

// ---------------------------------------------------------------------------
// Font, DC and codes

FontDescription* CFontManager::Desc() const { return m_pFont ? m_pFont->GetFontInfo() : nullptr; }

DWORD CFontManager::Flags() const {
  const FontDescription* d = Desc();
  // Without a font every flag reads as clear, so callers can test flags with no null check of
  // their own.
  return d ? d->dwFlags : 0;
}

bool CFontManager::IsAnsi() const { return m_pPrinterData && m_pPrinterData->GetPlatform() == kAnsiPlatform; }

void CFontManager::RealizeCurrentFont() {
  // Does nothing once a handle is held. A device font gets no handle here, so methods that depend
  // on m_hFont give their failure result unless it was set elsewhere.
  if (m_hFont || !m_pFont || (Flags() & kFontDevice)) return;
  m_hFont = m_pFont->GetHandle();
}

// The common entry for GDI work: it realises the font on first use and selects it into a DC. Null
// means no font handle, no printer data or a failed selection, and callers turn that into their
// own failure value.
HDC CFontManager::FontDC() {
  RealizeCurrentFont();
  if (!m_hFont || !m_pPrinterData) return nullptr;
  return SelectFontIntoDC(m_pPrinterData, m_hFont, false);
}

// Turns a character into the code the A outline functions expect, with a lead byte in the high
// half. For example, 0x3042 under code page 932 converts to the bytes 82 A0 and gives 0x82A0.
WORD CFontManager::AnsiCode(WORD wCode, UINT* pFormat, bool bMapSjisBlock, bool bKeepCodeOne) {
  if (Flags() & kFontGlyphIndexText) {
    *pFormat |= kGlyphIndexFormat;
    // The format flag was set just above because the value is a glyph index and must not be
    // converted. Index 1 is replaced by 0 unless the caller asks to keep it.
    return wCode == 1 && !bKeepCodeOne ? 0 : wCode;
  }
  const UINT cp = GetCharsetCodePage(wCode);
  // Code page 42 is the symbol page, whose characters lie at 0xF000 plus the byte: 0xF041 gives
  // 0x41.
  if (cp == 42) return wCode & 0xFF;
  if (bMapSjisBlock && cp == 932 && InSjisBlockRange(wCode) && MinorVersionBelow2()) return MapCodeToSjisBlock(wCode);
  const WCHAR ch = wCode;
  char bytes[2] = {};
  const int n = WideCharToMultiByte(cp, 0, &ch, 1, bytes, 2, nullptr, nullptr);
  if (n == 1) return static_cast<BYTE>(bytes[0]);
  if (n == 2) return static_cast<WORD>(static_cast<BYTE>(bytes[0]) << 8 | static_cast<BYTE>(bytes[1]));
  // Reached when the conversion fails; the low byte is still a code GDI can be asked for.
  return wCode & 0xFF;
}

// ---------------------------------------------------------------------------
// Glyph outlines

DWORD CFontManager::GetGlyphOutline(WORD wCode, void* pBuffer, DWORD cbBuffer, GLYPHMETRICS* pMetrics,
                                    UINT uFormat) {
  // Asks GDI for the glyph first and falls back to the overload without a format, which draws the
  // glyph into a bitmap. With that fallback the data is a 1-bpp bitmap whatever uFormat asked for.
  HDC hdc = FontDC();
  if (!hdc || !pMetrics) return 0;
  const MAT2 identity = Identity();
  const FontDescription* d = Desc();
  const DWORD flags = d->dwFlags;
  if (!(flags & kFontTrueType)) {
    // Of the fonts that are not TrueType, only a Shift-JIS device font whose face name equals its
    // unique name goes on to GDI; the others are drawn at once.
    const bool sjisDevice = (flags & kFontDevice) && d->bCharSet == kShiftJisCharset && d->pszFaceName &&
                            d->pszUniqueName && std::u16string_view(d->pszFaceName) == d->pszUniqueName;
    if (!sjisDevice) return GetGlyphOutline(wCode, pBuffer, cbBuffer, pMetrics);
  }
  DWORD result = 0;
  if (IsAnsi()) {
    UINT format = uFormat;
    const WORD code = AnsiCode(wCode, &format, true, d->bCharSet == kHangulCharset);
    result = GetGlyphOutlineA(hdc, code, format, pMetrics, cbBuffer, pBuffer, &identity);
    // Code 0 can stand for index 1 after AnsiCode's replacement, so an empty answer for 0 is tried
    // once more with 1.
    if (result == 0 && code == 0) result = GetGlyphOutlineA(hdc, 1, format, pMetrics, cbBuffer, pBuffer, &identity);
  } else {
    const UINT format = uFormat | ((flags & kFontGlyphIndexText) ? kGlyphIndexFormat : 0);
    result = GetGlyphOutlineW(hdc, wCode, format, pMetrics, cbBuffer, pBuffer, &identity);
    // A failure of the W call goes straight to the caller. The GDI_ERROR assigned on the next line
    // does not, and so reaches the drawn fallback below.
    if (result == GDI_ERROR) return result;
    // 0xE000 to 0xF8FF is the Private Use Area. With 950 as the system code page, GDI's answer for
    // these characters is discarded and they are drawn instead, except in symbol fonts.
    if (GetACP() == 950 && d->bCharSet != kSymbolCharset && wCode >= 0xE000 && wCode <= 0xF8FF) result = GDI_ERROR;
  }
  if (result != 0 && result != GDI_ERROR) CorrectBlackBox(result, pMetrics);
  // A size of 0 is normal for a glyph without ink, such as the space (32), so that result stands;
  // code 3 is left alone in the same way.
  if ((result == 0 || result == GDI_ERROR) && wCode != 32 && wCode != 3)
    return GetGlyphOutline(wCode, pBuffer, cbBuffer, pMetrics);
  return result;
}

DWORD CFontManager::GetGlyphOutline(WORD wCode, void* pBuffer, DWORD cbBuffer, GLYPHMETRICS* pMetrics,
                                    const MAT2* pMatrix, UINT uFormat) {
  HDC hdc = FontDC();
  if (!hdc || !pMetrics || !pMatrix) return 0;
  const FontDescription* d = Desc();
  // The drawn bitmap takes no matrix, so for these fonts both pMatrix and uFormat are without
  // effect.
  if (!(d->dwFlags & kFontTrueType)) return GetGlyphOutline(wCode, pBuffer, cbBuffer, pMetrics);
  DWORD result = 0;
  if (IsAnsi()) {
    UINT format = uFormat;
    const WORD code = AnsiCode(wCode, &format, false, d->bCharSet == kHangulCharset);
    result = GetGlyphOutlineA(hdc, code, format, pMetrics, cbBuffer, pBuffer, pMatrix);
  } else {
    const UINT format = uFormat | ((d->dwFlags & kFontGlyphIndexText) ? kGlyphIndexFormat : 0);
    result = GetGlyphOutlineW(hdc, wCode, format, pMetrics, cbBuffer, pBuffer, pMatrix);
  }
  // Unlike the overload without a matrix, a TrueType failure is returned as it is, with no drawn
  // replacement.
  if (result != GDI_ERROR) CorrectBlackBox(result, pMetrics);
  return result;
}

// A null buffer of size 0 makes GDI return the number of bytes needed; the metrics it fills in are
// thrown away. The result can be GDI_ERROR, which callers must filter out.
DWORD CFontManager::MeasureOutline(HDC hdc, WORD wCode, const MAT2* pMatrix, UINT uFormat, bool bMapSjisBlock) {
  GLYPHMETRICS gm{};
  if (IsAnsi()) {
    UINT format = uFormat;
    const WORD code = AnsiCode(wCode, &format, bMapSjisBlock, false);
    return GetGlyphOutlineA(hdc, code, format, &gm, 0, nullptr, pMatrix);
  }
  const UINT format = uFormat | ((Flags() & kFontGlyphIndexText) ? kGlyphIndexFormat : 0);
  return GetGlyphOutlineW(hdc, wCode, format, &gm, 0, nullptr, pMatrix);
}

// Estimates a 1-bpp bitmap from the widest of the given characters and the font height. A box of
// 50 x 40 device units takes 8 bytes a row, 320 in all; with bFactors that becomes 640, or 1920
// for simulated bold.
DWORD CFontManager::BitmapEstimate(HDC hdc, const WORD* pCodes, DWORD dwCount, bool bFactors) {
  LONG widest = 0;
  for (DWORD i = 0; i < dwCount; ++i) {
    INT w = 0;
    if (GetCharWidth(pCodes[i], pCodes[i], &w) && w > widest) widest = w;
  }
  LONG w = 0, h = 0, ascent = 0;
  if (const TEXTMETRICW* tm = GetTextMetricW()) TakeExtent(tm, &w, &h, &ascent);
  else if (const TEXTMETRICA* tma = GetTextMetricA()) TakeExtent(tma, &w, &h, &ascent);
  else return 0;
  // Converting two points and taking their distance removes the DC's origin from the result, and
  // the absolute value allows for an axis that runs the other way.
  POINT pts[2] = {{0, 0}, {widest, h}};
  LPtoDP(hdc, pts, 2);
  const long long dx = std::llabs(static_cast<long long>(pts[1].x) - pts[0].x);
  const long long dy = std::llabs(static_cast<long long>(pts[1].y) - pts[0].y);
  unsigned long long size = static_cast<unsigned long long>((dx + 31) / 32 * 4 * dy);
  if (bFactors) size *= (Flags() & kFontSimulatedBold) ? 6 : 2;
  // A size that does not fit, or that would read as GDI_ERROR, is reported as 0.
  return size >= GDI_ERROR ? 0 : static_cast<DWORD>(size);
}

DWORD CFontManager::GetMaxGlyphBufferSize(const WORD* pCodes, DWORD dwCount, UINT uFormat) {
  if (dwCount == 0 || !pCodes) return 0;
  HDC hdc = FontDC();
  if (!hdc) return 0;
  const DWORD flags = Flags();
  DWORD largest = 0;
  // Bitmaps of simulated bold are estimated even for TrueType fonts, not measured glyph by glyph.
  if (!(flags & kFontTrueType) || (uFormat == kBitmapFormat && (flags & kFontSimulatedBold))) {
    largest = BitmapEstimate(hdc, pCodes, dwCount, true);
  } else {
    const MAT2 identity = Identity();
    for (DWORD i = 0; i < dwCount; ++i) {
      const DWORD size = MeasureOutline(hdc, pCodes[i], &identity, uFormat, true);
      // GDI_ERROR is the highest DWORD, so without this test one failing glyph would win the
      // maximum.
      if (size != GDI_ERROR && size > largest) largest = size;
    }
  }
  // The upper limit keeps the addition below from wrapping or landing on GDI_ERROR: the largest
  // size let through is 0xFFFFFF9A, which becomes 0xFFFFFFFE.
  if (largest == 0 || largest == GDI_ERROR || largest > GDI_ERROR - 101) return 0;
  return largest + 100;
}

// The list ends at a zero, so it can't contain glyph index 0 itself. Unlike GetMaxGlyphBufferSize,
// no reserve of 100 bytes and no factor is added.
DWORD CFontManager::GetMaxGlyphOutlineSize(const WORD* pszCodes, const MAT2* pMatrix, UINT uFormat) {
  HDC hdc = FontDC();
  if (!hdc || !pMatrix) return 0;
  static const WORD kGlyphZero[1] = {0};
  DWORD count = 0;
  while (pszCodes && pszCodes[count]) ++count;
  const WORD* codes = pszCodes;
  // An empty or null list for a font addressed by glyph index stands for glyph 0 alone; for other
  // fonts it measures nothing and gives 0.
  if (count == 0 && (Flags() & kFontGlyphIndexText)) codes = kGlyphZero, count = 1;
  if (!(Flags() & kFontTrueType)) return BitmapEstimate(hdc, codes, count, false);
  DWORD largest = 0;
  for (DWORD i = 0; i < count; ++i) {
    const DWORD size = MeasureOutline(hdc, codes[i], pMatrix, uFormat, false);
    if (size != GDI_ERROR && size > largest) largest = size;
  }
  return largest == GDI_ERROR ? 0 : largest;
}

// Sizes come from the stored font file through GetStoredGlyphData, so the values are glyph ids and
// are not mapped from characters. A zero ends the list.
DWORD CFontManager::GetMaxStoredGlyphSize(const WORD* pszGlyphIds, INT /*nUnused*/) {
  RealizeCurrentFont();
  if (!m_hFont || !(Flags() & kFontTrueType) || !pszGlyphIds) return 0;
  DWORD largest = 0;
  for (const WORD* p = pszGlyphIds; *p; ++p) largest = std::max(largest, GetStoredGlyphData(*p, nullptr));
  return largest == GDI_ERROR ? 0 : largest;
}

// The counterpart for character codes: GetGlyphData maps each code to its glyph, and to the
// vertical form when nVertical is 1, before measuring.
DWORD CFontManager::GetMaxGlyphDataSize(const WORD* pCodes, DWORD dwCount, INT nVertical) {
  RealizeCurrentFont();
  if (!m_hFont || !(Flags() & kFontTrueType) || !pCodes) return 0;
  DWORD largest = 0;
  for (DWORD i = 0; i < dwCount; ++i) largest = std::max(largest, GetGlyphData(pCodes[i], nVertical, nullptr));
  return largest == GDI_ERROR ? 0 : largest;
}

// ---------------------------------------------------------------------------
// Rendered glyph bitmaps

DWORD CFontManager::CropGlyphBitmap(BYTE* pBits, DWORD cbRow, DWORD dwRows, GLYPHMETRICS* pMetrics) {
  // A byte other than 0xFF holds at least one ink pixel. Cropping works on whole rows and whole
  // bytes, so up to seven blank pixels can remain at either side.
  const auto inked = [&](DWORD row) {
    const BYTE* p = pBits + static_cast<size_t>(row) * cbRow;
    return std::any_of(p, p + cbRow, [](BYTE v) { return v != 0xFF; });
  };
  DWORD top = 0;
  while (top < dwRows && !inked(top)) ++top;
  // A bitmap without ink shrinks to one blank row of 32 pixels, so the caller gets 4 bytes and not
  // 0, which means failure. The glyph origin is left as it was.
  if (top == dwRows) {
    std::memset(pBits, 0xFF, 4);
    pMetrics->gmBlackBoxX = 32;
    pMetrics->gmBlackBoxY = 1;
    return 4;
  }
  DWORD bottom = dwRows - 1;
  while (bottom > top && !inked(bottom)) --bottom;
  // The bounds start at opposite ends; since rows top and bottom contain ink, both are sure to be
  // replaced.
  DWORD left = cbRow - 1, right = 0;
  for (DWORD r = top; r <= bottom; ++r) {
    const BYTE* p = pBits + static_cast<size_t>(r) * cbRow;
    for (DWORD i = 0; i < cbRow; ++i) {
      if (p[i] == 0xFF) continue;
      left = std::min(left, i);
      right = std::max(right, i);
    }
  }
  const DWORD kept = bottom - top + 1;
  const DWORD inkBytes = right - left + 1;
  // Rows are padded to 4 bytes again. With cbRow = 12 and ink in bytes 5 to 9, inkBytes is 5 and q
  // is 8, but only 7 bytes remain from byte 5 to the row's end; the eighth is filled with 0xFF.
  const DWORD q = (inkBytes + 3) / 4 * 4;
  const DWORD copy = std::min(q, cbRow - left);
  // Works in place from the top down. As q never exceeds cbRow, a packed row ends before the next
  // source row begins; within a row source and target may overlap, hence memmove.
  for (DWORD i = 0; i < kept; ++i) {
    BYTE* dst = pBits + static_cast<size_t>(i) * q;
    std::memmove(dst, pBits + static_cast<size_t>(top + i) * cbRow + left, copy);
    std::memset(dst + copy, 0xFF, q - copy);
  }
  // The box covers the ink bytes and leaves out the padding. The origin moves right by 8 pixels
  // per dropped byte, and down by the dropped rows, as its y grows upwards.
  pMetrics->gmBlackBoxX = inkBytes * 8;
  pMetrics->gmBlackBoxY = kept;
  pMetrics->gmptGlyphOrigin.x += static_cast<LONG>(8 * left);
  pMetrics->gmptGlyphOrigin.y -= static_cast<LONG>(top);
  return kept * q;
}

// Exactly one of the two metric calls applies to a platform, so trying W and then A serves both.
bool CFontManager::TextExtent(LONG* plWidth, LONG* plHeight, LONG* plAscent) {
  if (const TEXTMETRICW* tm = GetTextMetricW()) {
    TakeExtent(tm, plWidth, plHeight, plAscent);
    return true;
  }
  if (const TEXTMETRICA* tm = GetTextMetricA()) {
    TakeExtent(tm, plWidth, plHeight, plAscent);
    return true;
  }
  return false;
}

void CFontManager::DrawGlyph(HDC hdc, LONG x, LONG y, WORD wCode, UINT uOptions) {
  const FontDescription* d = Desc();
  const bool glyphIndex = d->dwFlags & kFontGlyphIndexText;
  const bool oldSystem = MinorVersionBelow2();
  // On the ANSI platform, systems below minor version 2 use the A call for everything; others use
  // it for glyph indexes outside Shift-JIS and for characters of symbol fonts.
  const bool ansiDrawing =
      IsAnsi() && (oldSystem || (glyphIndex && d->bCharSet != kShiftJisCharset) ||
                   (!glyphIndex && d->bCharSet == kSymbolCharset));
  if (!ansiDrawing) {
    const WCHAR ch = wCode;
    ExtTextOutW(hdc, x, y, uOptions, nullptr, &ch, 1, nullptr);
    return;
  }
  char bytes[4] = {};
  int count = 1;
  if (!oldSystem) {
    // The count stays 1: for glyph index text that is one 16-bit index, for a symbol font just the
    // low byte, which comes first in memory on Windows.
    std::memcpy(bytes, &wCode, sizeof(wCode));  // the code as it lies in memory
  } else if (glyphIndex) {
    // One 16-bit glyph index, low byte first: GDI counts glyph indexes, not
    // bytes, so a count of 2 would draw glyph 0 beside it.
    bytes[0] = static_cast<char>(wCode & 0xFF);
    bytes[1] = static_cast<char>(wCode >> 8);
  } else {
    const UINT cp = GetCharsetCodePage(wCode);
    // The user block is mapped by hand, as in AnsiCode, and passed as two bytes with the lead byte
    // first.
    if (cp == 932 && InSjisBlockRange(wCode)) {
      const WORD sjis = MapCodeToSjisBlock(wCode);
      bytes[0] = static_cast<char>(sjis >> 8);
      bytes[1] = static_cast<char>(sjis & 0xFF);
      count = 2;
    } else {
      const WCHAR ch = wCode;
      count = WideCharToMultiByte(cp, 0, &ch, 1, bytes, sizeof(bytes), nullptr, nullptr);
      if (count <= 0) return;
    }
  }
  ExtTextOutA(hdc, x, y, uOptions, nullptr, bytes, static_cast<UINT>(count), nullptr);
}

// Draws one character, or a whole run when pszText is given, as a 1-bpp bitmap. It sizes a canvas
// with room around the cell, draws black on white, copies the rows, crops them and inverts them so
// that ink ends as 1 bits. Returns the bytes used, or 0 on failure.
DWORD CFontManager::RenderGlyph(WORD wCode, LPCWSTR pszText, WORD wCount, void* pBuffer, DWORD cbBuffer,
                                GLYPHMETRICS* pMetrics) {
  HDC hdc = FontDC();
  if (!hdc || !pMetrics) return 0;
  const FontDescription* d = Desc();
  const bool forText = pszText != nullptr;
  LONG W = 0, H = 0, ascent = 0, advance = 0;
  if (forText) {
    SIZE extent{};
    // A failed measurement leaves a height of 0, which ends in the refusal of empty canvases
    // further down.
    if (!GetTextExtentPointW(hdc, pszText, wCount, &extent)) extent = SIZE{};
    W = extent.cx;
    H = extent.cy;
    advance = W;
    LONG unusedW = 0, unusedH = 0;
    // Only the ascent is wanted here; the width and height of a run come from its own extent.
    if (!TextExtent(&unusedW, &unusedH, &ascent)) return 0;
  } else {
    if (!TextExtent(&W, &H, &ascent)) {
      DebugPrint("CFontManager::GetGlyphOutline(): Error - Could not get TEXTMETRIC!\n");
      return 0;
    }
    INT a = 0;
    if (GetCharWidth(wCode, wCode, &a)) advance = a;
  }
  // Extents beyond any bitmap GDI could make are refused.
  if (W < 0 || H < 0 || W > 0x4000 || H > 0x4000) return 0;

  LONG w = 0, h = 0, x0 = 0, y0 = 0;
  POINT origin{};
  // Testing H here also keeps the division by the height out of the rotated branch.
  if (d->lOrientation == 0 || H == 0) {
    // A quarter of the width plus one is added on each side for ink that overhangs the cell. W =
    // 20 gives m = 6, a canvas 32 wide and an origin of -6, so the margin cancels out in the
    // metrics.
    const LONG m = (W >> 2) + 1;
    w = W + 2 * m;
    h = H;
    x0 = m;
    origin = POINT{-m, ascent};
  } else {
    // The cell is centred in a square large enough for any angle. The half diagonal r, enlarged by
    // 5 or 20 percent plus 10, is the radius s, and theta points from the centre to the cell's
    // starting corner. For W = 30, H = 40 at 900 tenths, s is about 40, the square 81 wide and the
    // start about (8, 64).
    const float phi = static_cast<float>(d->lOrientation + 900) * kTenthDegree;
    const float fw = static_cast<float>(W), fh = static_cast<float>(H);
    const float theta = std::atan(fw / fh) + phi;
    const float r = std::sqrt(fw * fw + fh * fh) / 2;
    const float s = r * (forText ? 1.05f : 1.2f) + 10;
    w = h = static_cast<LONG>(2 * s + 1);
    x0 = static_cast<LONG>(s * (std::cos(theta) + 1));
    y0 = static_cast<LONG>(s * (1 - std::sin(theta)));
    // Text is placed by the top of its cell, so the baseline origin lies one ascent away from (x0,
    // y0), in the direction turned by the orientation.
    origin.x = static_cast<LONG>(-(static_cast<float>(x0) - static_cast<float>(ascent) * std::cos(phi)));
    origin.y = static_cast<LONG>(static_cast<float>(y0) + static_cast<float>(ascent) * std::sin(phi));
  }
  if (h <= 0 || w <= 0) return 0;
  DWORD b = PaddedRow(w);
  // The limit of 0x4000 on the extents keeps this product well inside 32 bits: the largest upright
  // canvas takes 3076 x 16384 bytes.
  DWORD n = b * static_cast<DWORD>(h);
  // Without a buffer the answer is what the uncropped bitmap needs.
  if (!pBuffer) return n;
  if (cbBuffer < n) {
    DebugPrint("CFontManager::GetGlyphBitmapSub(): Glyph Size over (%d < %d). Adjusted.\n", static_cast<int>(cbBuffer),
               static_cast<int>(n));
    // A short buffer narrows the rows and keeps the height, so the right side is cut off. With
    // 1000 bytes for 40 rows, 25 bytes a row round down to 24: 192 pixels wide, 960 bytes in
    // total.
    b = cbBuffer / static_cast<DWORD>(h) / 4 * 4;
    if (b == 0) return 0;  // not even 4 bytes a row
    w = static_cast<LONG>(8 * b);
    n = b * static_cast<DWORD>(h);
  }

  // These describe the uncropped canvas; CropGlyphBitmap later adjusts the box and the origin
  // relative to them, so they must be set first.
  pMetrics->gmBlackBoxX = static_cast<UINT>(w);
  pMetrics->gmBlackBoxY = static_cast<UINT>(h);
  pMetrics->gmptGlyphOrigin = origin;
  // The advance follows the escapement: 900 tenths turn an advance of 20 into about 0 across and
  // 20 up.
  if (d->lEscapement != 0) {
    const float alpha = static_cast<float>(d->lEscapement) * kTenthDegree;
    pMetrics->gmCellIncX = static_cast<short>(static_cast<int>(static_cast<float>(advance) * std::cos(alpha)));
    pMetrics->gmCellIncY = static_cast<short>(static_cast<int>(static_cast<float>(advance) * std::sin(alpha)));
  } else {
    pMetrics->gmCellIncX = static_cast<short>(advance);
    pMetrics->gmCellIncY = 0;
  }

  BYTE* out = static_cast<BYTE*>(pBuffer);
  std::memset(out, 0xFF, n);
  // A width of 8 * b pixels gives the canvas rows of exactly b bytes, which lets the n bytes be
  // copied in one block afterwards.
  GlyphCanvas canvas(hdc, static_cast<LONG>(8 * b), h, m_hFont);
  if (!canvas.Ready()) return 0;
  HDC mdc = canvas.Dc();
  if (forText) {
    ExtTextOutW(mdc, x0, y0, kRtlReading, nullptr, pszText, wCount, nullptr);
  } else {
    const UINT options = (d->dwFlags & kFontGlyphIndexText) ? kGlyphIndexOption : 0;
    HFONT hTemporary = nullptr;
    HGDIOBJ hReplaced = nullptr;
    // An underlined font is replaced by a temporary one created with underline and strikeout off,
    // so the line does not become part of the glyph image. If the creation fails, the canvas keeps
    // the current font.
    if (IsAnsi() && (d->dwFlags & kFontUnderline)) {
      std::string face;
      for (const WCHAR* p = d->pszFaceName; p && *p; ++p) face.push_back(static_cast<char>(*p & 0xFF));
      // The sign tells CreateFontA how to read the height: positive is the cell height, negative
      // the character height without internal leading.
      const int height = (d->dwFlags & kFontCellHeight) ? d->lHeight : -d->lHeight;
      hTemporary = CreateFontA(height, d->lWidth, d->lEscapement, d->lOrientation, d->lWeight,
                               (d->dwFlags & kFontItalic) ? 1 : 0, 0, 0, d->bCharSet, 4 /* OUT_TT_PRECIS */,
                               0x80 /* CLIP_EMBEDDED */, 2 /* PROOF_QUALITY */, d->bPitchAndFamily, face.c_str());
      if (hTemporary) hReplaced = SelectObject(mdc, hTemporary);
    }
    DrawGlyph(mdc, x0, y0, wCode, options);
    const DEVMODEW* dm = m_pPrinterData ? m_pPrinterData->GetDevModeW() : nullptr;
    // Above 1000 dpi the glyph is thickened by drawing it again one pixel down, right, and both.
    // Simulated bold is left out.
    if (dm && dm->dmYResolution > 1000 && !(d->dwFlags & kFontSimulatedBold)) {
      // Without a transparent background each repeat could paint its white cell over ink already
      // drawn.
      SetBkMode(mdc, kTransparent);
      const WCHAR ch = wCode;
      ExtTextOutW(mdc, x0, y0 + 1, options, nullptr, &ch, 1, nullptr);
      ExtTextOutW(mdc, x0 + 1, y0, options, nullptr, &ch, 1, nullptr);
      ExtTextOutW(mdc, x0 + 1, y0 + 1, options, nullptr, &ch, 1, nullptr);
    }
    if (hTemporary) {
      // The temporary font must leave the DC before it is deleted.
      if (hReplaced) SelectObject(mdc, hReplaced);
      DeleteObject(hTemporary);
    }
  }
  std::memcpy(out, canvas.Bits(), n);
  const DWORD cropped = CropGlyphBitmap(out, b, static_cast<DWORD>(h), pMetrics);
  // Only the cropped bytes are inverted, after the crop, because CropGlyphBitmap recognises blank
  // pixels by their 1 bits. A blank glyph comes back as 4 zero bytes.
  for (DWORD i = 0; i < cropped; ++i) out[i] = static_cast<BYTE>(~out[i]);
  return cropped;
}

DWORD CFontManager::GetGlyphOutline(WORD wCode, void* pBuffer, DWORD cbBuffer, GLYPHMETRICS* pMetrics) {
  return RenderGlyph(wCode, nullptr, 0, pBuffer, cbBuffer, pMetrics);
}

DWORD CFontManager::GetGlyphBitmapSub(LPCWSTR pszText, WORD wCount, void* pBuffer, DWORD cbBuffer,
                                      GLYPHMETRICS* pMetrics) {
  if (!pszText) return 0;
  // The character code is ignored when a text is given, so 0 serves as a filler.
  return RenderGlyph(0, pszText, wCount, pBuffer, cbBuffer, pMetrics);
}

// ---------------------------------------------------------------------------
// TrueType tables and glyphs

DWORD CFontManager::GetFontData(DWORD dwTag, DWORD dwOffset, void* pBuffer, DWORD cbLength) {
  CApiObjTtf* ttf = m_pFont ? m_pFont->GetTtfObject() : nullptr;
  if (dwTag == 0 || !ttf) return 0;
  DWORD size = 0;
  const BYTE* table = ttf->FindTable(dwTag, &size);
  if (!table) return 0;
  // A length of 0 asks for the size of the whole table, whatever the offset; ReadTable and
  // GetGlyphData rely on it.
  if (cbLength == 0) return size;
  if (dwOffset >= size) return 0;
  // The offset was checked to lie inside the table, so the subtraction can't wrap. A request past
  // the end is shortened: 8 bytes at offset 96 of a 100-byte table return 4.
  const DWORD length = std::min(cbLength, size - dwOffset);
  if (pBuffer) std::memcpy(pBuffer, table + dwOffset, length);
  return length;
}

bool CFontManager::ReadTable(DWORD dwTag, std::vector<BYTE>* pTable) {
  const DWORD size = GetFontData(dwTag, 0, nullptr, 0);
  if (size == 0) return false;
  try {
    pTable->assign(size, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Shrinks the vector to what was copied, so its size matches valid data.
  pTable->resize(GetFontData(dwTag, 0, pTable->data(), size));
  return true;
}

// Finds the glyph's bytes as TrueType lays them out: 'head' gives the offset format, 'loca' the
// start and end, 'glyf' the data. A null buffer returns just the length; otherwise the buffer must
// hold that many bytes, as no size is passed in.
DWORD CFontManager::GetGlyphData(WORD wCode, INT nVertical, void* pBuffer) {
  RealizeCurrentFont();
  if (!m_hFont || !(Flags() & kFontTrueType) || !FontDC()) return 0;
  WORD glyph = GetGlyphIndex(wCode);
  if (nVertical == 1) glyph = GetVerticalGlyph(glyph);
  if (IsAnsi() && (Flags() & kFontGlyphIndexText) && glyph == 1) glyph = 0;
  BYTE head[kHeadScratch] = {};
  const zv::ttf::Bytes headBytes{head, GetFontData(TtfTag("head"), 0, head, sizeof(head))};
  WORD format = 0;
  if (!headBytes.U16(50, &format)) return 0;
  BYTE entry[8] = {};
  DWORD start = 0, end = 0;
  const zv::ttf::Bytes e{entry, sizeof(entry)};
  // Long offsets are stored as they are, short ones halved. Glyph 5 in the short format is read at
  // offset 10; entries of 100 and 160 mean bytes 200 to 320. The end is the next glyph's start,
  // and 'loca' has one extra entry for the last glyph.
  if (format & 1) {
    if (GetFontData(TtfTag("loca"), 4u * glyph, entry, 8) != 8) return 0;
    e.U32(0, &start);
    e.U32(4, &end);
  } else {
    if (GetFontData(TtfTag("loca"), 2u * glyph, entry, 4) != 4) return 0;
    WORD s = 0, t = 0;
    e.U16(0, &s);
    e.U16(2, &t);
    start = 2u * s;
    end = 2u * t;
  }
  // Equal offsets are how the format marks a glyph without an outline, such as a space.
  if (end <= start) return 0;
  // What lies past 'glyf' is not the glyph's: the length stops at its end.
  const DWORD glyf = GetFontData(TtfTag("glyf"), 0, nullptr, 0);
  if (start >= glyf) return 0;
  const DWORD length = std::min(end - start, glyf - start);
  if (!pBuffer) return length;
  return GetFontData(TtfTag("glyf"), start, pBuffer, length);
}

// Takes a glyph id directly and reads the font object alone, so it needs neither a DC nor a
// realised font.
DWORD CFontManager::GetStoredGlyphData(WORD wGlyphId, void* pBuffer) {
  CApiObjTtf* ttf = m_pFont ? m_pFont->GetTtfObject() : nullptr;
  if (!ttf) return 0;
  DWORD size = 0;
  const BYTE* glyph = ttf->FindGlyph(wGlyphId, &size);
  if (!glyph) return 0;
  if (pBuffer && size) std::memcpy(pBuffer, glyph, size);
  return size;
}

WORD CFontManager::GetGlyphIndex(WORD wCode) {
  if (Flags() & kFontGlyphIndexText) return wCode;
  HDC hdc = FontDC();
  if (!hdc) return 0;
  const WCHAR ch = wCode;
  WORD index = 0;
  // The flag makes GDI mark a character the font lacks with 0xFFFF; that becomes 0, the glyph for
  // missing characters.
  if (GetGlyphIndicesW(hdc, &ch, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR || index == 0xFFFF) return 0;
  return index;
}

WORD CFontManager::GetVerticalGlyph(WORD wGlyph) {
  if (!(Flags() & kFontTrueType)) return wGlyph;
  std::vector<BYTE> mort, gsub;
  // 'mort' takes precedence: 'GSUB' is consulted only if 'mort' can't be read, and a font with
  // neither keeps its upright glyph.
  if (ReadTable(TtfTag("mort"), &mort))
    return TtfVerticalGlyph(mort.data(), static_cast<DWORD>(mort.size()), nullptr, 0, wGlyph);
  if (ReadTable(TtfTag("GSUB"), &gsub))
    return TtfVerticalGlyph(nullptr, 0, gsub.data(), static_cast<DWORD>(gsub.size()), wGlyph);
  return wGlyph;
}

DWORD CFontManager::GetSfntVersion() {
  CApiObjTtf* ttf = m_pFont ? m_pFont->GetTtfObject() : nullptr;
  return ttf ? ttf->GetVersion() : 0;
}

// ---------------------------------------------------------------------------
// Metrics and widths

TEXTMETRICW* CFontManager::GetTextMetricW() {
  // The metrics are read once and then reused; the manager owns them, so callers must not free the
  // pointer. A null result on the ANSI platform is normal, and GetTextMetricA answers there.
  if (m_pTextMetricW) return m_pTextMetricW.get();
  if (IsAnsi()) return nullptr;
  HDC hdc = FontDC();
  if (!hdc) return nullptr;
  m_pTextMetricW.reset(new (std::nothrow) TEXTMETRICW{});
  if (m_pTextMetricW && GetTextMetricsW(hdc, m_pTextMetricW.get())) return m_pTextMetricW.get();
  DebugPrint("CFontManager::GetTextMetricW(): Error - Could not get the TEXTMETRICW!\n");
  // Dropping the failed entry keeps unfilled metrics out of the cache and lets the next call try
  // again.
  m_pTextMetricW.reset();
  return nullptr;
}

TEXTMETRICA* CFontManager::GetTextMetricA() {
  if (m_pTextMetricA) return m_pTextMetricA.get();
  if (!IsAnsi()) return nullptr;
  HDC hdc = FontDC();
  if (!hdc) return nullptr;
  m_pTextMetricA.reset(new (std::nothrow) TEXTMETRICA{});
  if (m_pTextMetricA && GetTextMetricsA(hdc, m_pTextMetricA.get())) return m_pTextMetricA.get();
  DebugPrint("CFontManager::GetTextMetricA(): Error - Could not get the TEXTMETRICA!\n");
  m_pTextMetricA.reset();
  return nullptr;
}

UINT CFontManager::GetTextAlign() {
  RealizeCurrentFont();
  // A font without a handle, such as a device font, is answered from the job's shared DC.
  HDC hdc = m_hFont ? FontDC() : SharedDC(m_pPrinterData);
  return hdc ? ::GetTextAlign(hdc) : 0;
}

DWORD CFontManager::GetCharWidth(WORD wFirst, WORD wLast, INT* pWidths) {
  HDC hdc = FontDC();
  // A reversed range has no widths (its count would wrap around).
  if (!hdc || !pWidths || wLast < wFirst) return 0;
  const bool glyphIndex = Flags() & kFontGlyphIndexText;
  if (IsAnsi() && glyphIndex) {
    GLYPHMETRICS gm{};
    const DWORD r = GetGlyphOutlineW(hdc, wFirst, kMetricsFormat | kGlyphIndexFormat, &gm, 0, nullptr, nullptr);
    if (r == GDI_ERROR) return GetCharWidthW(hdc, wFirst, wLast, pWidths);
    pWidths[0] = static_cast<INT>(gm.gmBlackBoxX);
    return r;
  }
  // GetCharWidthI wants a count where the other calls want the last code, so the range 5 to 9 is
  // passed as 5 glyphs.
  BOOL ok = FALSE;
  if (IsAnsi()) ok = GetCharWidthW(hdc, wFirst, wLast, pWidths);
  else if (glyphIndex) ok = GetCharWidthI(hdc, wFirst, static_cast<UINT>(wLast) - wFirst + 1, nullptr, pWidths);
  else ok = GetCharWidth32W(hdc, wFirst, wLast, pWidths);
  if (!ok)
    DebugPrint("CFontManager::GetCharWidth(): Error #%d - Could not get the charater widths!\n",
               static_cast<int>(GetLastError()));
  return ok ? 1 : 0;
}

BOOL CFontManager::GetCharWidthFloat(WORD wFirst, WORD wLast, FLOAT* pWidths) {
  HDC hdc = FontDC();
  if (!hdc || !pWidths) return FALSE;
  const BOOL ok = GetCharWidthFloatW(hdc, wFirst, wLast, pWidths);
  if (!ok)
    DebugPrint("CFontManager::GetCharWidthFloat(): Error #%d - Could not get the charater widths!\n",
               static_cast<int>(GetLastError()));
  return ok;
}

BOOL CFontManager::GetCharABCWidths(WORD wFirst, WORD wLast, ABC* pWidths) {
  HDC hdc = FontDC();
  if (!hdc || !pWidths) return FALSE;
  // GDI supplies ABC widths only for TrueType fonts. For others the whole advance goes into the B
  // part below, with A and C at 0.
  if (Flags() & kFontTrueType)
    return IsAnsi() ? GetCharABCWidthsA(hdc, wFirst, wLast, pWidths) : GetCharABCWidthsW(hdc, wFirst, wLast, pWidths);
  if (wLast < wFirst) return FALSE;
  const WORD count = static_cast<WORD>(wLast - wFirst + 1);
  std::vector<INT> widths;
  try {
    widths.assign(count ? count : 0x10000, 0);
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
  const DWORD r = GetCharWidth(wFirst, wLast, widths.data());
  if (r)
    for (WORD i = 0; i < count; ++i) pWidths[i] = ABC{0, static_cast<UINT>(widths[i]), 0};
  return r ? TRUE : FALSE;
}

DWORD CFontManager::GetKerningPairs(DWORD dwPairs, KERNINGPAIR* pPairs) {
  HDC hdc = FontDC();
  return hdc ? GetKerningPairsW(hdc, dwPairs, pPairs) : 0;
}

UINT CFontManager::GetOutlineTextMetricsW(UINT cbSize, OUTLINETEXTMETRICW* pMetrics) {
  HDC hdc = FontDC();
  if (!hdc || !(Flags() & kFontTrueType)) return 0;
  // The :: reaches the GDI function; the plain name would find the class's own member.
  return ::GetOutlineTextMetricsW(hdc, cbSize, pMetrics);
}

UINT CFontManager::GetOutlineTextMetricsA(UINT cbSize, OUTLINETEXTMETRICA* pMetrics) {
  HDC hdc = FontDC();
  if (!hdc || !(Flags() & kFontTrueType)) return 0;
  return ::GetOutlineTextMetricsA(hdc, cbSize, pMetrics);
}

DWORD CFontManager::GetFontLanguageInfo() {
  HDC hdc = FontDC();
  // Without a DC the answer is the same error value GDI itself uses, so callers have one test.
  return hdc ? ::GetFontLanguageInfo(hdc) : kLanguageError;
}

INT CFontManager::GetTextFaceW(INT nCount, LPWSTR pszFace) {
  // Ends the buffer first, so it reads as an empty string when there is no DC.
  if (pszFace && nCount > 0) pszFace[0] = 0;
  HDC hdc = FontDC();
  return hdc ? ::GetTextFaceW(hdc, nCount, pszFace) : 0;
}

INT CFontManager::GetTextFaceA(INT nCount, LPSTR pszFace) {
  if (pszFace && nCount > 0) pszFace[0] = 0;
  HDC hdc = FontDC();
  return hdc ? ::GetTextFaceA(hdc, nCount, pszFace) : 0;
}

// ---------------------------------------------------------------------------
// Code pages and character sets

UINT CFontManager::GetFontCodePage() {
  if (!m_pFont || !(Flags() & kFontTrueType)) return 0;
  BYTE field[4] = {};
  DWORD ranges = 0;
  // Offset 78 holds the first 32 code page bits of 'OS/2'. Older tables end before it; the read
  // then falls short, ranges stays 0 and the result is 1252.
  if (GetFontData(TtfTag("OS/2"), 78, field, 4) == 4) zv::ttf::Bytes{field, 4}.U32(0, &ranges);
  // The first match wins, so a font with both bit 17 and bit 20 set counts as 932.
  if (ranges & (1u << 17)) return 932;
  if (ranges & (1u << 18)) return 936;
  if (ranges & (1u << 19)) return 949;
  if (ranges & (1u << 20)) return 950;
  if (ranges & (1u << 21)) return 1361;
  return 1252;
}

// Works from the charset in the font description, not from the font file as GetFontCodePage does,
// so it also answers for fonts that are not TrueType.
UINT CFontManager::GetCharsetCodePage(WORD /*wUnused*/) {
  const FontDescription* d = Desc();
  if (!d) return 1252;
  switch (d->bCharSet) {
    case 2: return 42;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 866;
    case 222: return 874;
    case 238: return 1250;
    // Charset 255 is the OEM one, and 1 is CP_OEMCP, which Windows resolves to the system's OEM
    // code page.
    case 255: return 1;
    default: return 1252;
  }
}

UINT CFontManager::GetFontCharset() {
  switch (GetFontCodePage()) {
    case 932: return 128;
    case 936: return 134;
    case 949: return 129;
    case 950: return 136;
    case 1252: return 0;
    case 1256: return 178;
    case 1361: return 130;
    // 1 is DEFAULT_CHARSET; it also covers the 0 that GetFontCodePage returns without a TrueType
    // font.
    default: return 1;
  }
}

bool CFontManager::IsRotatedOverstrikeBold() {
  const FontDescription* d = Desc();
  return IsOverstrikeBold() && d && d->lOrientation != 0;
}
