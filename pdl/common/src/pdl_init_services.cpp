// The small services of the CPDLInit base: pattern scale, the transparent
// hatch test, the text clip test, the device-generation flags and the
// print-management user-name line.
#include <cstdint>
#include <iterator>
#include <string>

#include "framework/draw_events.h"
#include "framework/drawing/bitmap_helpers.h"
#include "framework/pjl_text.h"
#include "job_settings.h"
#include "pdl/pdl_init.h"
#include "platform/strings.h"

using pdl_detail::JobSettings;

INT CPDLInit::GetPatternScale() {
  const PDMAIN* pMain = pdl_detail::MainOf(pdl_detail::PrinterDataOf(m_pPrintJob));
  switch (pMain ? (pMain->Graphics.wFlags >> 11) & 7u : 0u) {
    case 2: return 2;
    case 3: return 1;
    default: return 4;  // 1, and every other value
  }
}

bool CPDLInit::IsCopyMixFill(CApiObjBrush* pBrush, DWORD dwForeMix, DWORD dwBackMix) const {
  if (!pBrush || !(pBrush->IsHatched() || pBrush->IsHatchPattern())) return false;
  return dwForeMix == 13 && dwBackMix == 11;
}

namespace {

// v x scale truncated toward zero; products beyond any device coordinate
// (and a scale that is no number) are held at the limit.
int64_t TruncatedProduct(LONG v, FLOAT fScale) {
  constexpr double kLimit = 4.0e12;
  const double d = static_cast<double>(v) * static_cast<double>(fScale);
  if (!(d > -kLimit)) return d != d ? 0 : -static_cast<int64_t>(kLimit);
  if (d > kLimit) return static_cast<int64_t>(kLimit);
  return static_cast<int64_t>(d);
}

}  // namespace

INT CPDLInit::GetTextClipState(const TextOutEvent* pText) {
  if (!pText) return 0;
  const DWORD count = pText->pPositions ? pText->dwGlyphCount : 0;
  if (!pText->pClip) {
    for (DWORD i = 0; i < count; ++i)
      if (pText->pPositions[i].x < 0 || pText->pPositions[i].y < 0) return 2;
    return 0;
  }
  const FontDescription* pFont = pText->pFont ? pText->pFont->GetFontInfo() : nullptr;
  if (!pFont) return 0;
  if (pFont->dwDeviceFace != 0 && (!pFont->pszFaceName || pFont->pszFaceName[0] == u'\0')) return 0;

  const PageTransform* pTransform = m_pPrintJob ? m_pPrintJob->GetPageTransform() : nullptr;
  const FLOAT fScale = (pTransform && (pTransform->dwFlags & kPageTransformScale)) ? pTransform->fScale : 1.0f;
  const INT nVariant = (pTransform && (pTransform->dwFlags & kPageTransformCapture)) ? 1 : 0;
  // A clip made of several rectangles cannot be judged here: the run counts
  // as partly clipped, so the caller takes its general path.
  const RECT* pRect = pText->pClip->GetRectangle();
  if (!pRect) return 2;

  const bool bSkipIdeographicSpace = GetACP() == 932 && !(pFont->dwFlags & (1u << 4));
  DWORD inside = 0;
  DWORD outside = 0;
  for (DWORD i = 0; i < count; ++i) {
    const WCHAR code = (pText->pText && i < pText->dwTextLength) ? pText->pText[i] : u'\0';
    if (bSkipIdeographicSpace && code == u'\x3000') continue;
    CApiObjGlyph* pGlyph = m_pPrintJob ? m_pPrintJob->FindGlyphObject(pFont->dwFontId, code) : nullptr;
    const GlyphHeader* pHeader = pGlyph ? pGlyph->GetGlyphHeader(nVariant) : nullptr;
    if (!pHeader) return 0;
    const SIZEL size = ScaleSize(SIZEL{static_cast<LONG>(pHeader->dwWidth), static_cast<LONG>(pHeader->dwHeight)},
                                 fScale);
    const int64_t x = int64_t{pText->pPositions[i].x} + TruncatedProduct(pHeader->lOriginX, fScale);
    const int64_t y = int64_t{pText->pPositions[i].y} + TruncatedProduct(pHeader->lOriginY, fScale);
    const int64_t w = size.cx;
    const int64_t h = size.cy;
    if (x + w < pRect->left || pRect->right < x || y + h < pRect->top || pRect->bottom < y) {
      ++outside;
    } else if (pRect->left <= x && x + w <= pRect->right && pRect->top <= y && y + h <= pRect->bottom) {
      ++inside;
    }
  }
  if (outside == count) return 1;
  if (inside == count) return 0;
  return 2;
}

void CPDLInit::SetDeviceGenerationFlags(CApiPrintJob* pJob) {
  if (!pJob) return;
  const JobSettings s(pJob);
  m_nDeviceGeneration = static_cast<INT>(s.header.DeviceClass());
  m_nModelNumber = static_cast<INT>(s.header.Family());
  if (m_nDeviceGeneration >= 3 && m_nModelNumber >= 51 && m_nModelNumber != 53 && m_nModelNumber != 60)
    m_bNewPaperCodes = 1;
  if (m_nDeviceGeneration >= 3 && m_nModelNumber >= 62) m_bNewerDevice = 1;
}

bool CPDLInit::IsOlderDeviceGeneration(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  const DWORD model = s.header.Family();
  return s.header.DeviceClass() < 3 || model < 51 || model == 60;
}

namespace {

// The UTF-8 form of a wide text, cut at a character boundary to at most
// cbMax bytes.
std::string Utf8Within(std::u16string_view text, size_t cbMax) {
  std::string utf8 = zv::Utf16ToUtf8(text);
  if (utf8.size() > cbMax) {
    size_t n = cbMax;
    while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0u) == 0x80u) --n;
    utf8.resize(n);
  }
  return utf8;
}

}  // namespace

void CPDLInit::SendPJL_PrintManagementUserName(CApiPrintJob* pJob) {
  if (!pJob) return;
  const JobSettings s(pJob);
  std::string name;
  if (s.pSetup) {
    const WCHAR* p = s.pSetup->wszPrintOptionJobRelay;
    size_t cch = 0;  // within the field, which may lack its terminator
    while (cch < std::size(s.pSetup->wszPrintOptionJobRelay) && p[cch] != u'\0') ++cch;
    name = Utf8Within(std::u16string_view(p, cch), 511);
    // A quote or a control byte would end the value or start a new command.
    if (!CPTPCSupport::IsValidPJLString(name.c_str())) name.clear();
    pdl_detail::DropEscapingBackslash(name);
  }
  const std::string line = "@PJL SET USERNAME=\"" + name + "\"\r\n";
  pdl_detail::WriteBytes(pJob, line.data(), line.size());
}
