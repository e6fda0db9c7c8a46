// Text output decisions of the PostScript-compatible emitter: how a run's
// glyphs reach the device (device font, downloaded outlines or bitmap
// glyphs), the substitution of TrueType faces by device fonts, the check
// and piece writer for Shift-JIS vertical device fonts, and the font step
// of every text run.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/device_fonts.h"
#include "framework/draw_events.h"
#include "framework/font_sub_list.h"
#include "framework/drawing_objects_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/ps/pdl_tpdl.h"

#include "platform/devmode.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "ps_internal.h"

namespace {

// The printer's font substitution table as 66-byte entries; empty without
// printer data or a stored table.
std::vector<BYTE> StoredFontSubTable(CApiPrintJob* pJob) {
  CApiPrinterData* pData = pJob ? pJob->GetPrinterData() : nullptr;
  if (!pData) return {};
  CFontSubList list(pData);
  DWORD cEntries = 0;
  const FontSubEntry* pEntries = list.GetFontSubData(&cEntries, 0);
  if (!pEntries || cEntries == 0) return {};
  const BYTE* pBytes = reinterpret_cast<const BYTE*>(pEntries);
  return std::vector<BYTE>(pBytes, pBytes + static_cast<size_t>(cEntries) * sizeof(FontSubEntry));
}
static_assert(sizeof(FontSubEntry) == CPdlTpdl::kFontSubEntrySize);

}  // namespace

namespace {

constexpr DWORD kFlagDevice = 1u << 0;
constexpr DWORD kFlagTrueType = 1u << 3;
constexpr DWORD kFlagDecided = 1u << 4;
constexpr DWORD kFlagItalic = 1u << 6;
constexpr DWORD kFlagSimBold = 1u << 9;
constexpr DWORD kFlagSimItalic = 1u << 10;
constexpr BYTE kShiftJis = 128;
constexpr DWORD kDpsoa = 0x00A803A9;
constexpr size_t kFaceUnits = 32;

std::u16string Wide(const WCHAR* p, size_t nMax = 256) {
  std::u16string s;
  if (p)
    for (size_t i = 0; i < nMax && p[i]; ++i) s.push_back(p[i]);
  return s;
}

bool HasFaceName(const FontDescription* d) { return d->pszFaceName && d->pszFaceName[0]; }

bool HasDeviceFont(const FontDescription* d) { return (d->dwFlags & kFlagDevice) && d->dwDeviceFace != 0; }

DWORD CountOf(const TextOutEvent* p) { return p->pText ? std::min(p->dwTextLength, p->dwGlyphCount) : 0; }

CApiDeviceFonts* DeviceFontsOf(CApiPrintJob* pJob) {
  CApiPrinterData* pd = pJob ? pJob->GetPrinterData() : nullptr;
  return pd ? pd->GetDeviceFonts() : nullptr;
}

// Bytes of one character in the code page (at most 2), or 0.
INT CharBytes(UINT cp, WCHAR c, char* pOut) {
  const INT n = CBasePrinter::WideToMultiByteCP(cp, &c, 1, pOut, 2);
  return std::clamp(n, 0, 2);
}

}  // namespace

bool CPdlTpdl::IsSameWideString(const WCHAR* a, const WCHAR* b) {
  if (!a || !b) return a == b;
  size_t i = 0;
  for (; a[i] && b[i]; ++i)
    if (a[i] != b[i]) return false;
  return a[i] == b[i];
}

bool CPdlTpdl::IsSimulatedBold(const FontDescription* d) { return d && (d->dwFlags & kFlagSimBold); }

bool CPdlTpdl::IsEqual(CApiObjRegion* pRegion, const RECT& rc) {
  if (!pRegion || !pRegion->IsRectangle()) return false;
  const RECT* r = pRegion->GetRectangle();
  return r && r->left == rc.left && r->top == rc.top && r->right == rc.right && r->bottom == rc.bottom;
}

std::u16string CPdlTpdl::BuildFaceAndStyle(const FontDescription* d) {
  std::u16string face, style;
  const bool bDevice = HasDeviceFont(d);
  if (bDevice) {
    CApiDeviceFonts* pFonts = DeviceFontsOf(m_pJob);
    if (pFonts) {
      face = Wide(pFonts->GetFaceName(d->dwDeviceFace - 1));
      style = Wide(pFonts->GetStyleName(d->dwDeviceFace - 1));
    }
  } else {
    face = Wide(d->pszFaceName);
    style = d->bCharSet == kShiftJis ? std::u16string(u"Regular") : Wide(d->pszStyleName);
  }
  CApiPrinterData* pd = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  const bool bPlatformRule = !pd || pd->GetPlatform() != 3 || bDevice;
  // An empty style names nothing to cut.
  if (!style.empty() && style != u"Regular" && bPlatformRule && face.size() > style.size())
    face.resize(face.size() - (style.size() + 1));
  return face;
}

INT CPdlTpdl::FindDeviceSubstitute(TextOutEvent* pText, INT nMode) {
  FontDescription* d = pText && pText->pFont ? pText->pFont->GetFontInfo() : nullptr;
  if (!d || (d->dwFlags & kFlagDecided) || nMode != 3) return nMode;
  const std::vector<BYTE> table = m_fnFontSubTable ? m_fnFontSubTable(m_pJob) : StoredFontSubTable(m_pJob);
  const size_t entries = table.size() / kFontSubEntrySize;
  if (entries == 0) return nMode;
  CApiDeviceFonts* pFonts = DeviceFontsOf(m_pJob);
  const INT nFonts = pFonts ? static_cast<INT>(pFonts->GetFontCount()) : 0;
  const std::u16string name = BuildFaceAndStyle(d);
  for (size_t e = 0; e < entries; ++e) {
    const BYTE* p = table.data() + e * kFontSubEntrySize;
    std::u16string face;
    for (size_t i = 0; i < kFaceUnits; ++i) {
      const WCHAR c = static_cast<WCHAR>(p[2 * i] | p[2 * i + 1] << 8);
      if (!c) break;
      face.push_back(c);
    }
    const WORD wIndex = static_cast<WORD>(p[64] | p[65] << 8);
    // A number past the printer's device fonts names none.
    if (wIndex == 0 || wIndex > nFonts || face != name) continue;
    d->dwFlags |= kFlagDevice;
    d->dwDeviceFace = wIndex;
    const std::u16string name1 = BuildFaceAndStyle(d);
    if (d->bCharSet != kShiftJis) {
      const INT max = nFonts - 1;
      INT index = wIndex;
      if (d->lWeight > 400 || (d->dwFlags & kFlagSimBold)) {
        ++index;
        if (index > max) --index;
      }
      if (d->dwFlags & (kFlagItalic | kFlagSimItalic)) {
        d->dwFlags |= kFlagItalic;
        index += 2;
        if (index > max) index -= 2;
      }
      d->dwDeviceFace = static_cast<DWORD>(std::max(index, 1));
    }
    const std::u16string name2 = BuildFaceAndStyle(d);
    if (d->dwDeviceFace != wIndex && name2 != name1) {
      d->dwDeviceFace = wIndex;
      if (d->lWeight > 400) d->dwFlags |= kFlagSimBold;
      if (d->dwFlags & kFlagItalic) {
        d->dwFlags |= kFlagSimItalic;
        d->dwFlags &= ~kFlagItalic;
      }
    }
    nMode = 3;
    break;
  }
  return nMode;
}

INT CPdlTpdl::ChooseFontMode(TextOutEvent* pText) {
  FontDescription* d = pText && pText->pFont ? pText->pFont->GetFontInfo() : nullptr;
  if (!d) return 1;
  CApiPrinterData* pd = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  const DEVMODEW* pDevMode = pd ? pd->GetDevModeW() : nullptr;
  INT mode = pDevMode ? static_cast<WORD>(pDevMode->dmTTOption) : 1;

  DWORD dwDisable = 0, cb = sizeof(dwDisable);
  if (!m_pJob || !m_pJob->GetRegistryData(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvade Quel\\Shared Files",
                                          "DisableOutlineFont", &dwDisable, &cb) ||
      cb != sizeof(dwDisable))
    dwDisable = 0;
  if (dwDisable == 0 && (mode == 2 || mode == 4 || mode == 257)) {
    if (!HasFaceName(d) && d->dwDeviceFace != 0) return 3;
    mode = 1;
    const PageTransform* pt = m_pJob ? m_pJob->GetPageTransform() : nullptr;
    if ((d->dwFlags & kFlagTrueType) && pt && (pt->dwFlags & kPageTransformScale) && pt->fScale < 0.18f) return 1;
  }

  const DWORD count = CountOf(pText);
  if (mode == 3 && d->bCharSet == kShiftJis) {
    const UINT cp = CBasePrinter::GetCharsetCodePage(kShiftJis);
    for (DWORD i = 0; i < count; ++i) {
      char mb[2] = {};
      const INT n = CharBytes(cp, pText->pText[i], mb);
      if (n == 1 && mb[0] == '?' && pText->pText[i] != u'?') {
        d->dwFlags &= ~kFlagDevice;
        d->dwDeviceFace = 0;
        return 1;
      }
    }
  }
  if (mode == 3 && !(d->dwFlags & kFlagDecided)) mode = FindDeviceSubstitute(pText, 3);
  if (mode == 3 && (d->dwFlags & kFlagDecided) && !(d->dwFlags & kFlagDevice) && d->dwDeviceFace == 0) mode = 2;
  if (HasDeviceFont(d)) {
    mode = 3;
    if (d->bCharSet != kShiftJis && HasFaceName(d)) {
      for (DWORD i = 0; i < count; ++i) {
        if (pText->pText[i] > 0xFF) {
          d->dwFlags &= ~kFlagDevice;
          d->dwDeviceFace = 0;
          mode = 1;
          break;
        }
      }
    }
    return mode;
  }
  if (IsSimulatedBold(d) && !(d->dwFlags & kFlagItalic)) {
    // The font's TrueType object is usable when it holds tables.
    CApiObjTtf* pTtf = pText->pFont->GetTtfObject();
    if (!pTtf || !pTtf->GetTableAt(0, nullptr, nullptr, nullptr)) d->dwFlags &= ~kFlagTrueType;
    mode = 1;
  }
  if (d->dwFlags & kFlagSimItalic) {
    static const char16_t* const kItalicStyles[] = {u"Italic",      u"Bold Italic", u"Light Italic", u"Demi Italic",
                                                    u"Kursiv",      u"Fett Kursiv", u"Kursiv Halbfett"};
    const std::u16string style = Wide(d->pszStyleName);
    if (std::none_of(std::begin(kItalicStyles), std::end(kItalicStyles),
                     [&](const char16_t* s) { return style == s; })) {
      d->dwFlags &= ~kFlagTrueType;
      mode = 1;
    }
  }
  if ((mode == 2 || mode == 4) && (HasEudcOrMissingGlyph(pText) || !(d->dwFlags & kFlagTrueType))) mode = 1;
  if (mode == 2) {
    const LONG e = d->lEscapement < 0 ? -d->lEscapement : d->lEscapement;
    if (e != 0 && e != 900 && e != 1800) mode = 1;
  }
  if (d->dwFlags & kFlagDecided) return mode;
  if (!(d->dwFlags & kFlagTrueType)) return 1;
  if (mode == 3) mode = pText->dwForeMix == kDpsoa ? 1 : 2;
  if ((mode == 2 || mode == 257) && !pText->pGlyphIndexes) mode = 1;
  return mode;
}

bool CPdlTpdl::IsMixedWidthVerticalText(const TextOutEvent* pText) {
  const FontDescription* d = pText && pText->pFont ? pText->pFont->GetFontInfo() : nullptr;
  if (!d || !(d->dwFlags & kFlagDevice) || d->bCharSet != kShiftJis) return false;
  std::u16string name = Wide(d->pszFaceName);
  if (name.empty() && d->dwDeviceFace) {
    CApiDeviceFonts* pFonts = DeviceFontsOf(m_pJob);
    if (pFonts) name = Wide(pFonts->GetFaceName(d->dwDeviceFace - 1));
  }
  if (name.empty() || name[0] != u'@') return false;
  // The whole run, a character at a time: any length stays in bounds.
  const UINT cp = CBasePrinter::GetCharsetCodePage(kShiftJis);
  const DWORD count = CountOf(pText);
  uint64_t bytes = 0;
  for (DWORD i = 0; i < count; ++i) {
    char mb[2];
    bytes += static_cast<uint64_t>(CharBytes(cp, pText->pText[i], mb));
  }
  return bytes != count && bytes != 2ull * count;
}

void CPdlTpdl::EmitTextByByteWidthRuns(const TextOutEvent* pText, INT nMatrix, FLOAT* pMatrix, bool bVertical) {
  const FontDescription* d = pText && pText->pFont ? pText->pFont->GetFontInfo() : nullptr;
  if (!d || !pText->pPositions) return;
  if (HasDeviceFont(d)) {
    CApiDeviceFonts* pFonts = DeviceFontsOf(m_pJob);
    const BYTE* pRecord = pFonts ? pFonts->GetFontRecord(d->dwDeviceFace - 1) : nullptr;
    if (pRecord) bVertical = (pRecord[0] & 1) != 0;
  }
  const UINT cp = CBasePrinter::GetCharsetCodePage(d->bCharSet);
  const DWORD count = CountOf(pText);
  CTpdlPrinter* pr = m_pPrinter.get();
  DWORD start = 0;
  while (start < count) {
    char mb[2];
    const INT width = CharBytes(cp, pText->pText[start], mb);
    DWORD end = start + 1;
    while (end < count && CharBytes(cp, pText->pText[end], mb) == width) ++end;
    TextOutParams t;
    t.pFont = pText->pFont;
    t.dwCount = end - start;
    t.pChars = pText->pText + start;
    t.pPositions = pText->pPositions + start;
    t.pGlyphIndexes = pText->pGlyphIndexes ? pText->pGlyphIndexes + start : nullptr;
    t.dwForeMix = pText->dwForeMix;
    pr->ForgetFonts();  // the font is selected again for every piece
    pr->ForgetPoint();
    pr->MoveTo(t.pPositions[0].x, t.pPositions[0].y);
    pr->ShowText(&t, nMatrix, pMatrix, bVertical);
    start = end;
  }
}

INT CPdlTpdl::PrepareTextFont(WCHAR* pScratch, TextOutEvent* pText) {
  INT mode = ChooseFontMode(pText);
  // Glyph bitmaps whatever the font: the universal driver on a device that
  // is not the maker's own, and a printer data that cannot make its memory
  // device context for a font that is not a device font.
  if (CApiPrinterData* pd = m_pJob ? m_pJob->GetPrinterData() : nullptr) {
    FontDescription* d = pText && pText->pFont ? pText->pFont->GetFontInfo() : nullptr;
    if (pd->GetUniversalDriverFlag() && !pd->GetUniversalOwnDevice()) {
      // Another maker's device has none of the fonts of ours: a device font
      // chosen for the run is drawn from its glyphs like any other.
      if (d && HasDeviceFont(d)) {
        d->dwFlags &= ~kFlagDevice;
        d->dwDeviceFace = 0;
      }
      mode = 1;
    } else if (mode != 3 && d && (HasFaceName(d) || d->dwDeviceFace == 0) && !pd->CreateMemoryDC()) {
      mode = 1;
    }
  }
  CTpdlPrinter* pr = m_pPrinter.get();
  if (mode == 1) {
    DownloadFont(pr, pScratch, pText, 0, nullptr);
    return 1;
  }
  if (mode == 3) {
    pr->ReencodeDeviceFont(pText->pFont);
    return 0;
  }
  return DownloadFont(pr, pScratch, pText, 1, nullptr);
}

INT CPdlTpdl::EmitDownloadTpdlFont(INT, LPVOID pRecord) {
  TRACE_SCOPE_PS("CPdlTpdl::EmitDownloadTpdlFont()");
  m_bPageBlank = 0;
  EndPendingTransform();
  if (!pRecord) return 0;
  const auto* r = static_cast<const FontDownloadEvent*>(pRecord);
  CTpdlPrinter* pr = m_pPrinter.get();
  if (r->pFile && r->cbFile) {
    pr->Flush();
    DownloadType1FontFile(r->pFile, r->cbFile);
    return 0;
  }
  FontDescription* d = r->pFont ? r->pFont->GetFontInfo() : nullptr;
  if (!d) return 0;
  // The codes 1 to 255 as the font's code page reads them.
  const UINT cp = CBasePrinter::GetCharsetCodePage(d->bCharSet);
  WCHAR chars[256] = {};
  WORD codes[256] = {};
  for (int i = 1; i <= 255; ++i) {
    const char b = static_cast<char>(i);
    WCHAR w = 0;
    if (MultiByteToWideChar(cp, 0, &b, 1, &w, 1) != 1 || w == 0) w = static_cast<WCHAR>(i);
    chars[i - 1] = w;
    codes[i - 1] = static_cast<WORD>(i);
  }
  TextOutEvent t{};
  t.pFont = r->pFont;
  t.pText = chars;
  t.dwTextLength = t.dwGlyphCount = 255;
  t.dwTextAlign = 24;
  t.dwForeMix = t.dwBackMix = 0xCC0020;
  pr->ClearFontCache(false);
  const DWORD dwFlags = d->dwFlags;
  d->dwFlags |= kFlagTrueType;
  std::vector<WCHAR> scratch(257, 0);
  DownloadFont(pr, scratch.data(), &t, 1, codes);
  d->dwFlags = dwFlags;
  return 0;
}
