// The text method of a run (resident font, TrueType download or glyph
// bitmaps), the resident-font path, the face name of the font-substitution
// lookup, and the same-width pieces of vertical runs that mix single- and
// double-byte characters.
#include <cstring>
#include <functional>
#include <string>

#include "framework/debug.h"
#include "framework/device_fonts.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/modeldata/record.h"
#include "framework/pdev_text.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/font_substitution.h"
#include "pdl/pclxl/pdl_pclxl.h"
#include "platform/devmode.h"
#include "platform/registry.h"
#include "platform/strings.h"

namespace {

constexpr DWORD kResidentFlag = 1u << 0;
constexpr DWORD kTrueTypeFlag = 1u << 3;
constexpr DWORD kGlyphIndexFlag = 1u << 4;
constexpr DWORD kItalicFlag = 1u << 6;
constexpr DWORD kSimulatedBoldFlag = 1u << 9;
constexpr BYTE kShiftJis = 128;
constexpr DWORD kTransparentTextRop = 0x00A803A9;
constexpr char kPolicyKey[] = "SOFTWARE\\Morvade Quel\\Shared Files";
constexpr char kDisableOutlineFont[] = "DisableOutlineFont";
constexpr char kDriverBitmapFontFile[] = "VqBitPCL.fdf";
constexpr WORD kDriverFontSection = 11;
constexpr size_t kDriverFontNameOffset = 20;

std::u16string Wide(LPCWSTR p) {
  std::u16string s;
  if (p)
    for (size_t i = 0; i < 256 && p[i]; ++i) s.push_back(p[i]);
  return s;
}

bool HasFaceName(const FontDescription* d) { return d->pszFaceName && d->pszFaceName[0]; }
bool IsResident(const FontDescription* d) { return (d->dwFlags & kResidentFlag) && d->dwDeviceFace != 0; }
void ClearResident(FontDescription* d) {
  d->dwFlags &= ~kResidentFlag;
  d->dwDeviceFace = 0;
}

DWORD CodeCount(const TextOutEvent* e) { return e->pText ? e->dwTextLength : 0; }

// Bytes of one character in the code page (0 to 2).
INT CharBytes(UINT uCodePage, WCHAR c, char (&mb)[2]) {
  const INT n = CBasePrinter::WideToMultiByteCP(uCodePage, &c, 1, mb, 2);
  return n < 0 ? 0 : (n > 2 ? 2 : n);
}

// The run's codes cut into maximal pieces whose codes each take as many
// bytes in the code page as the piece's first; each piece is drawn with
// its own codes, positions, advances and glyph data, and the record is left
// on the last piece.
void DrawSameWidthPieces(TextOutEvent* e, UINT uCodePage, const std::function<void(TextOutEvent*)>& draw) {
  const DWORD count = CodeCount(e);
  if (count == 0) return;
  const WCHAR* pCodes = e->pText;
  POINT* pPositions = e->pPositions;
  INT* pAdvances = static_cast<INT*>(e->pReserved[0]);
  WORD* pGlyphIds = e->pGlyphIndexes;
  BYTE* pMetrics = e->pGlyphMetrics;
  const bool bPerCharPositions = e->dwGlyphCount > 1;
  DWORD start = 0;
  while (start < count) {
    char mb[2];
    const INT width = CharBytes(uCodePage, pCodes[start], mb);
    DWORD end = start + 1;
    while (end < count && CharBytes(uCodePage, pCodes[end], mb) == width) ++end;
    e->pText = pCodes + start;
    e->dwTextLength = end - start;
    if (bPerCharPositions) e->dwGlyphCount = end - start;
    if (pPositions) e->pPositions = pPositions + start;
    if (pAdvances) e->pReserved[0] = pAdvances + start;
    if (pGlyphIds) e->pGlyphIndexes = pGlyphIds + start;
    if (pMetrics) e->pGlyphMetrics = pMetrics + static_cast<size_t>(start) * 20;
    draw(e);
    start = end;
  }
}

}  // namespace

std::u16string CPdlPclXL::GetSubstitutionFaceName(FontDescription* d) {
  if (!d) return {};
  CApiPrinterData* pData = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  std::u16string name, style = u"Regular";
  const bool bResident = IsResident(d);
  if (bResident) {
    CApiDeviceFonts* pFonts = pData ? pData->GetDeviceFonts() : nullptr;
    if (pFonts) {
      name = Wide(pFonts->GetFaceName(d->dwDeviceFace - 1));
      style = Wide(pFonts->GetStyleName(d->dwDeviceFace - 1));
    }
  } else {
    name = Wide(d->pszFaceName);
    style = Wide(d->pszStyleName);
    if (d->bCharSet == kShiftJis) {
      style = u"Regular";
      d->dwFlags &= ~kItalicFlag;
    }
  }
  const bool bPlatformRule = !pData || pData->GetPlatform() != 3 || bResident;
  // An empty style names nothing to cut.
  if (!style.empty() && style != u"Regular" && bPlatformRule && style.size() < name.size())
    name.resize(name.size() - (style.size() + 1));
  return name;
}

INT CPdlPclXL::SelectTextMethod(TextOutEvent* e) {
  ZV_TRACE_SCOPE("CPdlPclXL::SelectTextMethod()");
  FontDescription* d = e && e->pFont ? e->pFont->GetFontInfo() : nullptr;
  CApiPrinterData* pData = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  const DEVMODEW* pdm = pData ? pData->GetDevModeW() : nullptr;
  if (!d || !pdm) return 1;
  INT m = pdm->dmTTOption;
  if (m != 2 && m != 3 && m != 4) return 1;

  // 1. Large fonts go as glyph images of their own method.
  const FLOAT fPoints = d->fPointSize;
  const bool bSimBold = (d->dwFlags & kSimulatedBoldFlag) != 0;
  bool bLarge = pdm->dmYResolution == 1200 ? fPoints >= (bSimBold ? 32.0f : 40.0f)
                                           : fPoints >= (bSimBold ? 40.0f : 72.0f);
  const FLOAT stretch = GetFontStretch(e);
  if (!bLarge && stretch != 1.0f && fPoints >= 36.0f) bLarge = true;
  const auto toBitmaps = [&]() {
    ClearResident(d);
    return bLarge ? 5 : 1;
  };
  const bool bFace = HasFaceName(d);
  const DWORD count = CodeCount(e);

  // 2. Downloads need glyph ids.
  if ((m == 2 || m == 4) && !e->pGlyphIndexes && (bFace || d->dwDeviceFace == 0)) return 1;

  // 3. The model rules, unless the machine-wide policy turns them off.
  DWORD dwDisable = 0, cb = sizeof(dwDisable);
  const bool bPolicy = m_pJob->GetRegistryData(HKEY_LOCAL_MACHINE, kPolicyKey, kDisableOutlineFont, &dwDisable, &cb) &&
                       cb == sizeof(dwDisable) && dwDisable != 0;
  if (!bPolicy && (m == 2 || m == 4)) {
    if (!bFace && d->dwDeviceFace != 0) return 3;
    if (d->dwFlags & kTrueTypeFlag) return m;
  }

  // 4. Shift-JIS substitution.
  if (d->bCharSet == kShiftJis && m == 3) {
    const UINT cp = CBasePrinter::GetFontCodePage(e->pFont);
    for (DWORD i = 0; i < count; ++i) {
      char mb[2] = {};
      if (CharBytes(cp, e->pText[i], mb) == 1 && mb[0] == '?' && e->pText[i] != u'?') return toBitmaps();
    }
    const bool bNotResident = !(d->dwFlags & kResidentFlag) && d->dwDeviceFace == 0;
    if (bNotResident && ((bFace && d->pszFaceName[0] == u'@') || d->lEscapement % 900 != 0 || stretch != 1.0f))
      return bLarge ? 5 : 1;
  }

  // 5. Transparent text of a character set other than Shift-JIS and ANSI.
  if (m == 3 && e->dwForeMix == kTransparentTextRop && d->bCharSet != kShiftJis && d->bCharSet != 0)
    return toBitmaps();

  // 6. The printer's substitution table.
  if (m == 3 && !(d->dwFlags & kGlyphIndexFlag)) {
    FindFontSubstitution(m_pJob, e, 3, [this](FontDescription* f) { return GetSubstitutionFaceName(f); });
    if (IsResident(d)) {
      if (d->bCharSet != kShiftJis && bFace) {
        for (DWORD i = 0; i < count; ++i) {
          if (e->pText[i] > 0xFF) {
            ClearResident(d);
            return 2;
          }
        }
      }
      return 3;
    }
  }

  // 7. Glyph-index text cannot be substituted.
  if (m == 3 && (d->dwFlags & kGlyphIndexFlag) && !IsResident(d)) m = 2;

  // 8. Models whose device fonts are the driver's bitmap font file.
  if (pData->GetPlatform() != 3) {
    const ModelDataRecord* pRecord = pData->GetMDRecord(kDriverFontSection, 0);
    if (pRecord && pRecord->dwLength > kDriverFontNameOffset) {
      // The name as the record holds it (not aligned, ending at the record's
      // end when it has no terminator), then narrowed.
      const BYTE* p = reinterpret_cast<const BYTE*>(pRecord);
      std::u16string wide;
      for (size_t at = kDriverFontNameOffset; at + 1 < pRecord->dwLength; at += 2) {
        const WCHAR c = static_cast<WCHAR>(p[at] | (p[at + 1] << 8));
        if (!c) break;
        wide.push_back(c);
      }
      std::string name(wide.size(), '\0');
      NarrowText(name.data(), wide.c_str());
      name.resize(wide.size());
      if (name == kDriverBitmapFontFile) m = bLarge ? 5 : 1;
    }
  }

  // 9-11.
  if (IsResident(d)) return 3;
  if (bLarge) return 5;
  if (!(d->dwFlags & kTrueTypeFlag)) return 1;

  // 12. Far-East character sets and systems print substituted runs as
  // bitmaps, others download outlines.
  if (m == 3) {
    const UINT acp = GetACP();
    const BYTE cs = d->bCharSet;
    m = (cs == 128 || cs == 134 || cs == 129 || cs == 136 || acp == 932 || acp == 936 || acp == 950 || acp == 949)
            ? 1
            : 4;
  }

  // 13. Downloads that cannot carry the run.
  if (m == 2 || m == 4) {
    if (HasEudcOrMissingGlyph(e) || d->bCharSet == 129) m = 1;
    const std::u16string face = Wide(d->pszFaceName);
    const size_t dot = face.rfind(u'.');
    if (dot != std::u16string::npos) {
      const std::u16string ext = face.substr(dot + 1);
      if (ext == u"tmp" || ext == u"TMP") return 1;
    }
  }
  return m;
}

bool CPdlPclXL::IsMixedWidthVerticalText(TextOutEvent* e) {
  FontDescription* d = e && e->pFont ? e->pFont->GetFontInfo() : nullptr;
  if (!d) return false;
  if (IsResident(d)) {
    if (d->bCharSet == kShiftJis) {
      std::u16string name = Wide(d->pszFaceName);
      if (name.empty()) {
        CApiPrinterData* pData = m_pJob ? m_pJob->GetPrinterData() : nullptr;
        CApiDeviceFonts* pFonts = pData ? pData->GetDeviceFonts() : nullptr;
        if (pFonts) name = Wide(pFonts->GetFaceName(d->dwDeviceFace - 1));
      }
      if (name.empty() || name[0] != u'@') return false;
    }
  } else if (!HasFaceName(d) || d->pszFaceName[0] != u'@') {
    return false;
  }
  const UINT cp = CBasePrinter::GetFontCodePage(e->pFont);
  const DWORD count = CodeCount(e);
  unsigned long long bytes = 0;
  for (DWORD i = 0; i < count; ++i) {
    char mb[2];
    bytes += static_cast<unsigned long long>(CharBytes(cp, e->pText[i], mb));
  }
  return bytes != 0 && bytes != count && bytes != 2ull * count;
}

INT CPdlPclXL::SendTrueTypeTextByWidth(TextOutEvent* e) {
  ZV_TRACE_SCOPE("CPdlPclXL::SendTrueTypeTextByWidth()");
  if (!e || !e->pFont) return 0;
  DrawSameWidthPieces(e, CBasePrinter::GetFontCodePage(e->pFont), [this](TextOutEvent* p) { SendTrueTypeText(p); });
  return 0;
}

INT CPdlPclXL::SendDeviceFontTextByWidth(TextOutEvent* e) {
  ZV_TRACE_SCOPE("CPdlPclXL::SendDeviceFontTextByWidth()");
  if (!e || !e->pFont) return 0;
  // Each piece is converted on its own; the record keeps the source codes
  // of its piece so that the next piece starts from them.
  DrawSameWidthPieces(e, CBasePrinter::GetFontCodePage(e->pFont), [this](TextOutEvent* p) {
    const WCHAR* pSource = p->pText;
    SendDeviceFontText(p);
    p->pText = pSource;
  });
  return 0;
}

INT CPdlPclXL::SendDeviceFontText(TextOutEvent* e) {
  ZV_TRACE_SCOPE("CPdlPclXL::SendDeviceFontText()");
  if (!e) return 0;
  SendClipRegion(e->pClip, 0);
  SendTextRectFill(e);
  FontDescription* d = e->pFont ? e->pFont->GetFontInfo() : nullptr;
  const DWORD count = CodeCount(e);
  if (!d || count == 0 || e->pText[0] == 0) return 0;

  CApiPrinterData* pData = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  CApiDeviceFonts* pFonts = pData ? pData->GetDeviceFonts() : nullptr;
  bool bVertical = false;
  if (d->bCharSet == kShiftJis) {
    std::u16string name = Wide(d->pszFaceName);
    if (name.empty() && d->dwDeviceFace != 0 && pFonts) name = Wide(pFonts->GetFaceName(d->dwDeviceFace - 1));
    bVertical = !name.empty() && name[0] == u'@';
  }
  WORD wSymbolSet = 0;
  if (pFonts && d->dwDeviceFace != 0) {
    const WORD* pSet = pFonts->GetSymbolSet(d->dwDeviceFace - 1);
    if (pSet) wSymbolSet = pSet[0];
  }

  // The codes as the font's code page has them: a double-byte character as
  // lead byte x 256 + trail byte.
  const UINT cp = CBasePrinter::GetFontCodePage(e->pFont);
  m_awDeviceCodes.assign(count + 1, 0);
  for (DWORD i = 0; i < count; ++i) {
    char mb[2] = {};
    const INT n = CharBytes(cp, e->pText[i], mb);
    const BYTE b0 = static_cast<BYTE>(mb[0]), b1 = static_cast<BYTE>(mb[1]);
    m_awDeviceCodes[i] = n == 2 ? static_cast<WCHAR>(b0 << 8 | b1) : n == 1 ? static_cast<WCHAR>(b0) : u'?';
  }
  e->pText = m_awDeviceCodes.data();
  SendTextSequence(e, XlTextPath::kResident, bVertical, wSymbolSet);
  return 0;
}
