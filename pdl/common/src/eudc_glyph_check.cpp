// The text test that tells the emitters' text output a run cannot go with
// the device's font handling: glyph ids beyond the font's glyph count, or
// characters in the end-user-defined range of its character set.
#include <algorithm>

#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/font_manager_api.h"
#include "pdl/pdl_init.h"

namespace {

constexpr DWORD kMaxpTag = 'm' | ('a' << 8) | ('x' << 16) | (static_cast<DWORD>('p') << 24);

struct EudcRange {
  BYTE bCharSet;
  WCHAR first, last;
};
constexpr EudcRange kRanges[] = {
    {128, 0xE000, 0xE757}, {129, 0xE000, 0xE0BB}, {134, 0xE000, 0xEDE7}, {136, 0xE000, 0xF848}};

}  // namespace

bool CPDLInit::HasEudcOrMissingGlyph(const TextOutEvent* pText) {
  if (!pText || !pText->pFont || !pText->pText) return false;
  const FontDescription* d = pText->pFont->GetFontInfo();
  if (!d || (d->dwFlags & 0x1)) return false;
  const DWORD count = std::min(pText->dwTextLength, pText->dwGlyphCount);
  if ((d->dwFlags & (1u << 4)) && !(d->dwFlags & (1u << 10))) {
    CApiFontManager* pMgr = pText->pFont->GetFontManager();
    if (!pMgr) return false;
    const DWORD cb = pMgr->GetFontData(kMaxpTag, 0, nullptr, 0);
    BYTE maxp[6] = {};
    if (cb == 0 || cb == 0xFFFFFFFF || cb < 6 || pMgr->GetFontData(kMaxpTag, 0, maxp, 6) != 6) return false;
    const DWORD glyphs = static_cast<DWORD>(maxp[4] << 8 | maxp[5]);
    for (DWORD i = 0; i < count; ++i)
      if (pText->pText[i] >= glyphs) return true;
    return false;
  }
  for (const EudcRange& r : kRanges) {
    if (r.bCharSet != d->bCharSet) continue;
    for (DWORD i = 0; i < count; ++i)
      if (pText->pText[i] >= r.first && pText->pText[i] <= r.last) return true;
  }
  return false;
}
