// Device-font substitution of TrueType faces (see font_substitution.h).
#include "pdl/font_substitution.h"

#include <cstring>

#include "framework/device_fonts.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/font_sub_list.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"

namespace {

constexpr DWORD kDeviceFont = 1u << 0;
constexpr DWORD kGlyphIndexText = 1u << 4;
constexpr DWORD kItalic = 1u << 6;
constexpr DWORD kSimulatedBold = 1u << 9;
constexpr DWORD kSimulatedItalic = 1u << 10;
constexpr BYTE kShiftJis = 128;

// An entry's face: its field up to the first NUL, never past the field.
std::u16string EntryFace(const FontSubEntry& entry) {
  std::u16string face;
  for (size_t i = 0; i < kFontSubNameChars && entry.szFaceName[i]; ++i) face.push_back(entry.szFaceName[i]);
  return face;
}

}  // namespace

INT FindFontSubstitution(CApiPrintJob* pJob, TextOutEvent* pText, INT nMode, const FaceKeyRule& faceKey) {
  FontDescription* d = pText && pText->pFont ? pText->pFont->GetFontInfo() : nullptr;
  if (!d || (d->dwFlags & kGlyphIndexText) || nMode != 3 || !faceKey) return nMode;
  CApiPrinterData* pData = pJob ? pJob->GetPrinterData() : nullptr;
  if (!pData) return nMode;
  CFontSubList list(pData);
  DWORD cEntries = 0;
  const FontSubEntry* pEntries = list.GetFontSubData(&cEntries, 0);
  if (!pEntries || cEntries == 0) return nMode;

  CApiDeviceFonts* pFonts = pData->GetDeviceFonts();
  const LONG nFonts = pFonts ? static_cast<LONG>(pFonts->GetFontCount()) : 0;
  std::u16string key = faceKey(d);
  for (DWORD e = 0; e < cEntries; ++e) {
    const WORD wNumber = pEntries[e].wDeviceFont;
    // A number past the printer's device fonts names no font.
    if (wNumber == 0 || wNumber > nFonts || EntryFace(pEntries[e]) != key) continue;
    d->dwFlags |= kDeviceFont;
    d->dwDeviceFace = wNumber;
    key = faceKey(d);
    if (d->bCharSet != kShiftJis) {
      // The family's members follow each other: regular, bold, italic,
      // bold italic. The last device font is never moved onto.
      const LONG last = nFonts - 1;
      LONG number = wNumber;
      if (d->lWeight > 400 || (d->dwFlags & kSimulatedBold)) {
        if (++number > last) --number;
      }
      if (d->dwFlags & (kItalic | kSimulatedItalic)) {
        d->dwFlags |= kItalic;
        number += 2;
        if (number > last) number -= 2;
      }
      d->dwDeviceFace = static_cast<DWORD>(number);
    }
    const std::u16string member = faceKey(d);
    if (d->dwDeviceFace != wNumber && member != key) {
      // The member belongs to another family: simulate on the entry's font.
      d->dwDeviceFace = wNumber;
      if (d->lWeight > 400) d->dwFlags |= kSimulatedBold;
      if (d->dwFlags & kItalic) {
        d->dwFlags |= kSimulatedItalic;
        d->dwFlags &= ~kItalic;
      }
    }
    return 3;
  }
  return nMode;
}
