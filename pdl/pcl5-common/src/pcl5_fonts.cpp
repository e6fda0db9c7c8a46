// Soft-font download and font selection: the escapes around the header and
// character bytes the converters build, the bookkeeping of the characters a
// soft font holds, and the selection of a soft font by id or of a resident
// font by its characteristics (with the HP-GL/2 font definition of rotated
// labels).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "framework/device_fonts.h"
#include "framework/drawing_objects_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/pcl5/pcl5_writer.h"
#include "platform/devmode.h"

using namespace pcl5;

namespace {

// Flag bits of a font description.
constexpr DWORD kDescResident = 1u << 0;
// Two italic and two bold sources exist: SelectTextFont honours kDescItalic and kDescBold in each
// case, but this flag and the numeric weight only when the font rules ask for it.
constexpr DWORD kDescItalicFlag = 1u << 6;
constexpr DWORD kDescBold = 1u << 9;
constexpr DWORD kDescItalic = 1u << 10;
constexpr DWORD kDescBitmapDownload = 1u << 17;

constexpr BYTE kShiftJis = 0x80;
constexpr BYTE kArabic = 0xB2;
// Fixed pitch combined with the modern family; it is compared with the whole byte, so a fixed font
// of another family does not count as fixed.
constexpr BYTE kFixedModern = 0x31;
// DownloadChar sends this glyph value as the character code as it is, without recording it in the
// font.
constexpr WORD kGlyphByIndex = 65535;

FontDescription* Describe(CApiObjFont* pFont) { return pFont ? pFont->GetFontInfo() : nullptr; }

// The pitch of a fixed font of the height: 140 / height, 140 for heights 0
// and 1, at least 1 unless bFloor is off.
FLOAT PitchOf(WORD wHeight, bool bFloor = true) {
  if (wHeight <= 1) return 140.0f;
  // Height 100 gives 1.4; height 200 gives 0.7, which is raised to 1 unless the floor is off.
  const FLOAT f = 140.0f / static_cast<FLOAT>(wHeight);
  return bFloor ? std::max(1.0f, f) : f;
}

}  // namespace

CApiDeviceFonts* CPcl5Writer::DeviceFonts() {
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  return pData ? pData->GetDeviceFonts() : nullptr;
}

// Yields 0 when there is no job, printer data or device mode, so callers need no check of their
// own.
SHORT CPcl5Writer::TrueTypeOption() {
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  const DEVMODEW* pDevMode = pData ? pData->GetDevModeW() : nullptr;
  return pDevMode ? pDevMode->dmTTOption : 0;
}

INT CPcl5Writer::SetFontDownloadFormat(CApiObjFont* pFont, bool bBitmap) {
  CBasePrinter::SetFontDownloadFormat(pFont, bBitmap);
  return 1;
}

INT CPcl5Writer::ReserveDownloadMemory(DWORD cbBytes) { return ReserveFontMemory(cbBytes); }

// Opens a soft-font download. Returns 0 when there is no entry or id, 2 when the font needs no
// header because it is a device font or already has a download state, and 1 when header bytes must
// follow through SendFontData and then EndFontHeader.
INT CPcl5Writer::BeginFontHeader(CApiObjFont* pFont, DWORD cbHeader) {
  CDownloadFont* pEntry = FindOrAddFont(pFont, false);
  if (!pEntry) return 0;
  if (pEntry->dwDownloadState != 0 || pEntry->IsDeviceFont()) return 2;
  const WORD wId = GetSoftFontId(pEntry);
  if (!wId) return 0;
  // Remembered so that EndFontHeader knows which entry to mark.
  m_pDownloadFont = pEntry;
  // The id goes first, because PCL attaches the header that follows to the current font id.
  Escape(kGroupStarC, wId, 'D');
  // The byte count is capped so that it does not turn negative as an INT.
  Escape(kGroupCloseS, static_cast<INT>(std::min<DWORD>(cbHeader, 0x7FFFFFFF)), 'W');
  // The finished escape has to leave the buffer now; SendFontData writes directly, and its bytes
  // must come right after the escape.
  FlushTerminator();
  FlushBuffer();
  return 1;
}

// Empty input counts as success and leaves the memory total alone.
INT CPcl5Writer::SendFontData(DWORD cbBytes, const BYTE* pBytes) {
  if (!pBytes || !cbBytes) return 1;
  AddFontMemory(cbBytes);
  WriteDirect(pBytes, cbBytes);
  return 1;
}

// Marks the open entry as downloaded, which makes a later BeginFontHeader for it return 2, and
// closes it. DownloadChar and IsCharDownloaded return 0 until a new download is begun.
INT CPcl5Writer::EndFontHeader() {
  if (m_pDownloadFont) m_pDownloadFont->dwDownloadState = 2;
  m_pDownloadFont = nullptr;
  return 1;
}

INT CPcl5Writer::EndCharDownload() { return EndFontHeader(); }

INT CPcl5Writer::EndFontText(CApiObjFont*) { return 1; }

// Makes the font the target for DownloadChar. Unlike BeginFontHeader it does not look at the
// download state, so characters can be added to a font whose header was sent earlier.
INT CPcl5Writer::BeginCharDownload(CApiObjFont* pFont) {
  CDownloadFont* pEntry = FindOrAddFont(pFont, false);
  if (!pEntry) return 0;
  const WORD wId = GetSoftFontId(pEntry);
  if (!wId) return 0;
  m_pDownloadFont = pEntry;
  Escape(kGroupStarC, wId, 'D');
  Escape(kGroupParen, wId, 'X');
  return 1;
}

INT CPcl5Writer::DownloadChar(WORD wGlyph, WORD cbBytes, const BYTE* pBytes, bool bContinuation) {
  CDownloadFont* pEntry = m_pDownloadFont;
  // Without a download target there is no font to address the character in.
  if (!pEntry) return 0;
  INT nCode = kGlyphByIndex;
  if (wGlyph != kGlyphByIndex) {
    BYTE bBlock = 0, bIndex = 0;
    // Records the glyph in the entry before its code is asked for below. A continuation block goes
    // through the call for the current glyph code.
    const INT nStored = bContinuation ? pEntry->AssignCurrentGlyphCode(wGlyph, cbBytes, &bBlock, &bIndex)
                                      : pEntry->AssignGlyphCode(wGlyph, cbBytes, &bBlock, &bIndex);
    // Memory is charged only when the entry reports the glyph as stored.
    if (nStored) m_dwMemoryUsed += cbBytes;
    BYTE abCode[4] = {};
    // One byte is the code itself, two bytes combine with the high byte first: 0x81, 0x40 gives
    // 129 * 256 + 64 = 33088. With no code the glyph value is used.
    const INT n = GetDownloadCharCode(pEntry, wGlyph, abCode);
    if (n == 1) nCode = abCode[0];
    else if (n >= 2) nCode = abCode[0] * 256 + abCode[1];
    else nCode = wGlyph;
  }
  Escape(kGroupStarC, nCode, 'E');
  Escape(kGroupParenS, cbBytes, 'W');
  // As with the font header, the escape must be complete in the output before the raw character
  // bytes.
  FlushTerminator();
  FlushBuffer();
  if (pBytes && cbBytes) WriteToJob(pBytes, cbBytes);
  return 1;
}

INT CPcl5Writer::FilterNewChars(CApiObjFont* pFont, WORD* pCodes) {
  // A count of 0 makes CollectNewChars measure the list up to its terminating zero; input and
  // output are the same array.
  return CollectNewChars(pFont, pCodes, 0, pCodes, nullptr);
}

// Keeps the first occurrence of each code the font does not hold yet. With 7 already held, {5, 7,
// 5, 9} becomes {5, 9} with positions {0, 3} and the result 2. A terminating zero is added, so
// pOut needs room for one more than the codes kept.
INT CPcl5Writer::CollectNewChars(CApiObjFont* pFont, const WORD* pCodes, INT nCount, WORD* pOut, INT* pPositions) {
  if (!pOut) return 0;
  CDownloadFont* pEntry = FindOrAddFont(pFont, false);
  if (!pEntry || !pCodes || pEntry->IsDeviceFont()) {
    pOut[0] = 0;
    return 0;
  }
  INT n = nCount;
  if (n <= 0) {
    n = 0;
    while (pCodes[n]) ++n;
  }
  // For a double-byte font a list that is empty by count is read as holding one code, its first
  // element.
  if (n == 0 && pEntry->IsDoubleByte()) n = 1;
  // One bit per code met; the output never runs ahead of the input, so the
  // list may be filtered in place.
  std::vector<bool> seen(65536);
  INT nOut = 0;
  for (INT i = 0; i < n; ++i) {
    const WORD w = pCodes[i];
    if (seen[w]) continue;
    if (pEntry->GetGlyphCode(w, nullptr, nullptr)) continue;
    seen[w] = true;
    if (pPositions) pPositions[nOut] = i;
    pOut[nOut++] = w;
  }
  pOut[nOut] = 0;
  return nOut;
}

// Answers for the font opened by a Begin call only; with none open it is 0.
INT CPcl5Writer::IsCharDownloaded(WORD wGlyph) {
  if (!m_pDownloadFont) return 0;
  return m_pDownloadFont->GetGlyphCode(wGlyph, nullptr, nullptr);
}

INT CPcl5Writer::FormatFontNumber(char* pszOut, size_t cbOut, const CDownloadFont* pEntry) {
  if (!pszOut || !cbOut) return 0;
  pszOut[0] = 0;
  if (!pEntry) return 0;
  const int n = std::snprintf(pszOut, cbOut, "%lu", static_cast<unsigned long>(pEntry->dwId));
  // snprintf returns the length it would have needed. For id 12345 in a 4-byte buffer the text is
  // "123" and the result is 3, not 5.
  return n < 0 ? 0 : static_cast<INT>(std::min<size_t>(static_cast<size_t>(n), cbOut - 1));
}

// Returns 0 without a font entry or description, 2 when the selection already in force still
// holds, and 1 after writing the escapes.
INT CPcl5Writer::SelectTextFont(CApiObjFont* pFont, WORD wHeight, INT nSymbolSet, WORD wStyle, WORD wStrokeWeight) {
  CDownloadFont* pEntry = FindOrAddFont(pFont, false);
  const FontDescription* pDesc = Describe(pFont);
  if (!pEntry || !pDesc) return 0;
  const SHORT nTrueType = TrueTypeOption();

  bool bChanged = UpdateReal(m_fHeight, static_cast<FLOAT>(wHeight));
  // The update stands left of the || on purpose: the other way round, an earlier change would skip
  // it and leave the stored state stale.
  bChanged = Update(m_nEscapement, pDesc->lEscapement) || bChanged;
  bChanged = Update(m_nStyle, wStyle) || bChanged;
  bChanged = Update(m_nStrokeWeight, wStrokeWeight) || bChanged;
  if (SelectFont(pEntry) == 2 && !bChanged) return 2;

  const DWORD dwFlags = pDesc->dwFlags;
  const FontRules rules = TextFontRules();
  const bool bResident = (dwFlags & kDescResident) != 0;
  const bool bShiftJis = pDesc->bCharSet == kShiftJis;
  const bool bFixed = pDesc->bPitchAndFamily == kFixedModern;
  // A font downloaded as bitmaps is selected by id and needs no characteristics, except for
  // Shift-JIS with the TrueType option 3 (DMTT_SUBDEV).
  if (!(dwFlags & kDescBitmapDownload) || (nTrueType == 3 && bShiftJis)) {
    if ((bResident && bShiftJis) || (bShiftJis && nTrueType == 3)) {
      Escape(kGroupParenS, 0, 'P');
      m_nSpacing = 0;
      Escape(kGroupParenS, wHeight, 'V');
    } else {
      m_nSpacing = bFixed ? 0 : 1;
      Escape(kGroupParenS, m_nSpacing, 'P');
      // A resident fixed font is sized by pitch instead of height.
      if (bResident && bFixed) {
        m_fPitch = PitchOf(wHeight, rules.bPitchFloor);
        EscapeReal(kGroupParenS, m_fPitch, 'H');
      } else {
        Escape(kGroupParenS, wHeight, 'V');
      }
    }
    Escape(kGroupParenS, wStyle, 'S');
    // Stroke weights run from -7 to 7: the 16 bits are signed.
    Escape(kGroupParenS, static_cast<SHORT>(wStrokeWeight), 'B');
  }
  SetTextParsingMethod(pDesc);
  const INT nSet = pDesc->bCharSet == kArabic ? 2 : nSymbolSet;
  SelectSymbolSet(static_cast<WORD>(nSet));

  if (!bResident || pDesc->dwDeviceFace == 0) {
    const WORD wId = GetSoftFontId(pEntry);
    // Soft fonts end here, chosen by id; the typeface and label steps below are for resident
    // fonts.
    if (wId) Escape(kGroupParen, wId, 'X');
    return 1;
  }

  CApiDeviceFonts* pFonts = DeviceFonts();
  // The device face is stored counting from 1, and 0 was handled above as no face.
  const ULONG iFont = pDesc->dwDeviceFace - 1;
  const WORD wTypeface = pFonts ? pFonts->GetTypefaceNumber(iFont) : 0;
  Escape(kGroupParenS, wTypeface, 'T');
  m_nTypeface = wTypeface;

  const LONG lEsc = pDesc->lEscapement;
  // The escapement is in tenths of a degree. Rotated text needs the HP-GL/2 definition as well,
  // apart from Shift-JIS turned by exactly 90 degrees either way.
  if (lEsc != 0 && !(bShiftJis && std::labs(lEsc) == 900)) {
    // Pairs of kind and value for SD: 1 symbol set, 2 spacing, 3 pitch, 4 height, 5 posture, 6
    // stroke weight, 7 typeface. Pitch takes the place of height for fixed fonts if the rules ask
    // for it.
    std::vector<INT> pairs = {1, nSet};
    if (bFixed && rules.bFixedLabelPitch) pairs.insert(pairs.end(), {2, 0, 3, static_cast<INT>(PitchOf(wHeight))});
    else pairs.insert(pairs.end(), {2, 1, 4, wHeight});
    const bool bItalic = (dwFlags & kDescItalic) || (rules.bItalicPosture && (dwFlags & kDescItalicFlag));
    const bool bBold = (dwFlags & kDescBold) || (rules.bWeightBold && pDesc->lWeight > 400);
    pairs.insert(pairs.end(), {5, bItalic ? 1 : 0, 6, bBold ? 3 : 0, 7, wTypeface});
    BeginHpglCommand(Mnemonic('S', 'D'));
    WriteHpglIntList(static_cast<WORD>(pairs.size()), pairs.data());
    BeginHpglCommand(Mnemonic('D', 'I'));
    ArgSeparator();
    WriteHpglReal(pDesc->xform.eM11);
    ArgSeparator();
    // DI takes run and rise. The rise is negated because the page's y axis points down and that of
    // HP-GL/2 up.
    WriteHpglReal(-pDesc->xform.eM12);
  }
  return 1;
}
