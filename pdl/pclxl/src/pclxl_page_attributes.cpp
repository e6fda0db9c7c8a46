// What goes into every BeginPage and the page set-up after it: orientation,
// duplex, custom and index-tab sizes, the MediaType names, the page origin,
// and the media of cover, insert and backing sheets.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "framework/pdmain.h"
#include "pclxl_settings.h"
#include "pdl/pclxl/pdl_pclxl.h"

using xl_detail::XlSettings;
namespace field = xl_detail::field;
namespace bits = xl_detail::bits;

namespace {

// Page information flags (high half of the page word).
constexpr unsigned kPageIndexTabBit = 13;

// pdMain words of the special sheets.
constexpr size_t kCoverWord = offsetof(PDMAIN, Cover.dwFlags);            // bit 0 on, bit 2 front and back apart
constexpr size_t kCoverSidesWord = offsetof(PDMAIN, Cover.dwPrintSides);  // bit 6 both sides of a cover
constexpr size_t kFrontMediaWord = offsetof(PDMAIN, Cover.wMediaType);    // bit 0 given, value = word >> 1
constexpr size_t kFrontSourceWord = offsetof(PDMAIN, Cover.wSource);
constexpr size_t kInsertWord = offsetof(PDMAIN, Insert.wMediaType);  // bit 0 both sides, bit 1 media given, >> 2
constexpr size_t kBackingMediaWord = offsetof(PDMAIN, Interleave.wMediaType);
constexpr size_t kBackMediaWord = offsetof(PDMAIN, BackCover.wMediaType);
constexpr size_t kBackSourceWord = offsetof(PDMAIN, BackCover.wSource);
// The index-tab settings: tab base (1 letter, 2 A4), extension in
// millimetres, tab paper kind.
constexpr size_t kTabBase = offsetof(PDMAIN, TabPrintSettings.sBase);
constexpr size_t kTabExtension = offsetof(PDMAIN, TabPrintSettings.fExtension);
constexpr size_t kTabPaperKind = offsetof(PDMAIN, TabPrintSettings.nPaperKind);

// The same three codes for which ComputeCustomSize adds 60 mm to the length.
bool IsFlapPaper(SHORT nPaper) { return nPaper == 71 || nPaper == 73 || nPaper == 74; }

struct NameRow {
  WORD wValue;
  const char* pszName;
};
// Searched from the top, so the order is free. Code 264 is absent because its name depends on the
// model.
constexpr NameRow kMediaTypeNames[] = {
    {1, "Plain"},         {2, "Transparency"}, {257, "Bond"},      {258, "Recycled"},   {259, "Vellum"},
    {260, "Rough"},       {261, "LetterHead"}, {262, "Color"},     {263, "Prepunched"}, {265, "Card Stock"},
    {266, "Custom1"},     {267, "Custom2"},    {268, "Custom3"},   {269, "Custom4"},    {270, "Custom5"},
    {271, "Custom6"},     {272, "Custom7"},    {273, "Custom8"},   {274, "IndexTabs"},  {276, "Labels"},
    {277, "Preprinted"},  {284, "Auto"},       {285, "Auto"},      {286, "Coated"},     {287, "2nd Side"},
    {288, "Thick"},       {289, "Fine"},       {290, "None"},
};

}  // namespace

// The result is never null and points to static text, so it can be kept in a member until the page
// begins.
LPCSTR CPdlPclXL::MediaTypeName(UINT uValue) {
  const XlSettings s(m_pJob);
  if (uValue == 264)
    return s.ModelBit(bits::kModelEnvelopeNameWord, bits::kModelEnvelopeNameBit) ? "Envelope" : "Emvelope";
  for (const NameRow& row : kMediaTypeNames)
    if (row.wValue == uValue) return row.pszName;
  // Codes without a row end here, among them the 0 that callers pass when no type is known.
  return s.NoAutoModel() ? "None" : "Auto";
}

// Null means that no MediaType is to be sent. The comparison is by text, so it catches "Auto" from
// the table as well as from the fallback, while "None" passes through.
LPCSTR CPdlPclXL::FilterAuto(LPCSTR pszName) {
  if (pszName && m_choices.bOmitAutoMediaType && std::strcmp(pszName, "Auto") == 0) return nullptr;
  return pszName;
}

// One sixth of an inch in device pixels: 50 at 300 dpi, 100 at 600 and 200 at 1200. Other
// resolutions get the 600 dpi value.
SHORT CPdlPclXL::DefaultMargin(INT nResolution) {
  if (nResolution == 300) return 50;
  if (nResolution == 1200) return 200;
  return 100;
}

// 60 mm in whole pixels, cut and not rounded: 708.66 at 300 dpi becomes 708. The 600 dpi value
// serves other resolutions too.
INT CPdlPclXL::FlapOffset(INT nResolution) {
  if (nResolution == 300) return 708;
  if (nResolution == 1200) return 2834;
  return 1417;
}

// Adds the margin before the fraction is dropped: a margin of 100 at 600 dpi gives 1517.32, stored
// as 1517.
WORD CPdlPclXL::FlapShift(INT nResolution, INT nMargin) {
  // 60 millimetres in device pixels.
  double dFlap = 1417.3228346456692;
  if (nResolution == 300) dFlap = 708.6614173228346;
  if (nResolution == 1200) dFlap = 2834.6456692913384;
  return static_cast<WORD>(static_cast<INT>(nMargin + dFlap));
}

bool CPdlPclXL::IsNewerDeviceGeneration() {
  const XlSettings s(m_pJob);
  return s.header.DeviceClass() >= 3 && s.header.Family() >= 62;
}

// Tells which landscape orientation takes the flap shift along x: 3 on these models, 1 on the
// others.
bool CPdlPclXL::IsFlapRotatedModel() {
  const XlSettings s(m_pJob);
  const DWORD dwModel = s.header.Family();
  switch (s.header.DeviceClass()) {
    case 2:
      return dwModel == 89 || dwModel == 90 || dwModel == 92 || dwModel == 93 || dwModel == 96 || dwModel == 98;
    case 3:
      return dwModel == 58 || dwModel == 59;
    default:
      return false;
  }
}

BYTE CPdlPclXL::PageOrientation(ULONGLONG qwPage) {
  const XlSettings s(m_pJob);
  const bool bFinishing = ((s.Main<WORD>(field::kStaple) >> 9) & 1u) || (s.Main<WORD>(field::kPunch) & 0x8000u);
  BYTE b = (s.pData && s.pData->CheckModelCapability() && bFinishing) ? GetStapleRotationEx(m_pJob)
                                                                       : GetStapleRotation(m_pJob);
  // Stored before the half turn below, so the page-origin code works with the unturned orientation
  // while BeginPage gets the returned one.
  m_bOrientation = b;
  // The 180-degree turn of the document flags applies to pages other than
  // index tabs.
  const bool bIndexTab = ((qwPage >> 32) >> kPageIndexTabBit) & 1u;
  // The half turn swaps 0 and 2; orientations 1 and 3 stay as they are.
  if (((s.DocFlags() >> 2) & 1u) && !bIndexTab) {
    if (b == 0)
      b = 2;
    else if (b == 2)
      b = 0;
  }
  return b;
}

SHORT CPdlPclXL::PageDuplex(BYTE bOrientation) {
  const XlSettings s(m_pJob);
  SHORT n = GetXLDuplexBinding(m_pJob);
  // On models with this bit, landscape pages exchange bindings 0 and 1; other values pass through
  // unchanged.
  if (s.ModelBit(bits::kModelLandscapeSwapWord, bits::kModelLandscapeSwapBit) &&
      (bOrientation == 1 || bOrientation == 3)) {
    if (n == 0)
      n = 1;
    else if (n == 1)
      n = 0;
  }
  return n;
}

// Sets the custom size in tenths of a millimetre, the unit BeginPageWith names with its 2. For
// certain size codes the media-size record supplies it, otherwise the job settings do.
void CPdlPclXL::ComputeCustomSize() {
  const XlSettings s(m_pJob);
  const WORD wIndex = s.Main<WORD>(field::kPaperSizeIndex);
  const ModelDataRecord* pSize = nullptr;
  // The index comes from the job settings, so it is checked against the record count before use.
  if (s.pData && wIndex < s.pData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE))
    pSize = s.pData->GetMDRecord(MD_SECTION_MEDIA_SIZE, wIndex);
  const WORD wCode = xl_detail::RecordField<WORD>(pSize, 16);
  if (pSize && (wCode == 288 || wCode == 289 || wCode == 290 || wCode == 291 || wCode == 540 || wCode == 71 ||
                wCode == 73 || wCode == 74)) {
    m_dwCustomWidth = static_cast<DWORD>(xl_detail::RecordField<SHORT>(pSize, 24));
    m_dwCustomLength = static_cast<DWORD>(xl_detail::RecordField<SHORT>(pSize, 26));
    // The flap adds 600 tenths, or 60 mm, to the length in the record.
    if (wCode == 71 || wCode == 73 || wCode == 74) m_dwCustomLength += 600;
    return;
  }
  // The paper-size set without print-size scaling, else the print-size set.
  const LONG lScaling = s.Main<LONG>(field::kPrintSize);
  // The scaling word packs two percentages of 12 bits each, from bits 7 and 19. Bit 31 is the
  // sign, so a negative value is one with that bit set.
  const DWORD dwX = (static_cast<DWORD>(lScaling) >> 7) & 0xFFFu;
  const DWORD dwY = (static_cast<DWORD>(lScaling) >> 19) & 0xFFFu;
  // 100 percent both ways, as in 52441600 (100 << 19 plus 100 << 7), counts as no scaling.
  const bool bNoScaling = lScaling < 0 || (dwX == 100 && dwY == 100);
  const size_t base = bNoScaling ? 272 : 320;
  DWORD dwWidth = s.Main<DWORD>(base);
  DWORD dwLength = s.Main<DWORD>(base + 4);
  // A unit of 0 in the low four bits means thousandths of an inch: 8500 * 0.254 gives 2159 tenths
  // of a millimetre. Other units are taken as they are.
  if ((s.Main<DWORD>(base + 12) & 0xFu) == 0) {
    dwWidth = static_cast<DWORD>(std::lround(dwWidth * 0.254));
    dwLength = static_cast<DWORD>(std::lround(dwLength * 0.254));
  }
  m_dwCustomWidth = dwWidth;
  m_dwCustomLength = dwLength;
}

// Results are in tenths of a millimetre. The listed paper kinds have fixed sizes; other kinds use
// the tab base and the extension, and with an unknown base the caller's values stay.
void CPdlPclXL::IndexTabSize(DWORD* pdwWidth, DWORD* pdwLength) {
  const XlSettings s(m_pJob);
  const SHORT nBase = s.Main<SHORT>(kTabBase);
  const FLOAT fExtension = s.Main<FLOAT>(kTabExtension);
  const LONG lKind = s.Main<LONG>(kTabPaperKind);
  switch (lKind) {
    case 2:
    case 3:
      *pdwLength = 2794, *pdwWidth = 2286;
      return;
    case 4:
    case 5:
      *pdwLength = 2970, *pdwWidth = 2220;
      return;
    case 6:
      *pdwLength = 2970, *pdwWidth = 2240;
      return;
    case 7:
    case 8:
    case 9:
    case 10:
      *pdwLength = 2970, *pdwWidth = 2400;
      return;
    case 11:
      *pdwLength = 2970, *pdwWidth = 2250;
      return;
    default:
      break;
  }
  // A non-finite, negative or absurd extension keeps the base width.
  const double dExtension = std::isfinite(fExtension) && fExtension >= 0.0f && fExtension < 10000.0f ? fExtension : 0.0;
  // The extension was bounded above so that the conversion to DWORD cannot overflow. The cast
  // drops fractions: an A4 base with 12.5 mm gives (12.5 + 210) * 10 = 2225.
  if (nBase == 1) {
    *pdwLength = 2794;
    *pdwWidth = static_cast<DWORD>((dExtension + 215.9) * 10);
  } else if (nBase == 2) {
    *pdwLength = 2970;
    *pdwWidth = static_cast<DWORD>((dExtension + 210.0) * 10);
  }
}

// Corrects the device's printable offset in place. False means there is no usable size record and
// the caller should use default margins, though the point may have been changed already.
bool CPdlPclXL::AdjustPageOrigin(POINTL* pPoint) {
  const XlSettings s(m_pJob);
  const INT r = s.Resolution();
  const LONG lLow = r == 300 ? 48 : r == 1200 ? 198 : 98;
  const LONG lTarget = r == 300 ? 50 : r == 1200 ? 200 : 100;
  // Lifts an offset up to two pixels short of the margin onto it: at 600 dpi 98 and 99 become 100,
  // while 97 stays.
  if (pPoint->x >= lLow && pPoint->x < lTarget) pPoint->x = lTarget;
  if (pPoint->y >= lLow && pPoint->y < lTarget) pPoint->y = lTarget;
  if (!s.pMain || !s.pData) return false;
  const WORD wIndex = s.Main<WORD>(field::kPaperSizeIndex);
  if (wIndex >= s.pData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE) ||
      !s.pData->GetMDRecord(MD_SECTION_MEDIA_SIZE, wIndex))
    return false;
  // Moves the origin past the flap, along y when upright and along x in the one landscape
  // orientation that fits the model. Other orientations need no shift here.
  if (IsOlderDeviceGeneration(m_pJob) && s.pDevMode && IsFlapPaper(s.pDevMode->dmPaperSize)) {
    const BYTE bFlapSide = IsFlapRotatedModel() ? 3 : 1;
    if (m_bOrientation == 0)
      pPoint->y += FlapOffset(r);
    else if (m_bOrientation == bFlapSide)
      pPoint->x += FlapOffset(r);
  }
  return true;
}

// Prefers the printable offset of the device and falls back to DefaultMargin if AdjustPageOrigin
// finds no size record. bFlapRotated matters only in that fallback; otherwise the model alone
// decides the flap side.
void CPdlPclXL::SendPageOrigin(bool bFlapRotated) {
  const XlSettings s(m_pJob);
  POINTL pt{0, 0};
  const DWORD* pState = m_pJob ? m_pJob->GetPageState() : nullptr;
  // Bits 4 to 7 of the page state select the offset; without a page state 0 is used.
  if (s.pData) s.pData->GetPrintableOffsetDevUnits(&pt, pState ? static_cast<INT>((pState[0] >> 4) & 0xFu) : 0);
  if (AdjustPageOrigin(&pt)) {
    m_pWriter->SetPageOrigin(static_cast<SHORT>(pt.x), static_cast<SHORT>(pt.y));
    return;
  }
  const INT r = s.Resolution();
  const SHORT m = DefaultMargin(r);
  if (IsOlderDeviceGeneration(m_pJob) && s.pDevMode && IsFlapPaper(s.pDevMode->dmPaperSize)) {
    m_wFlapShift = FlapShift(r, m);
    const SHORT sh = static_cast<SHORT>(m_wFlapShift);
    const BYTE bSide = (bFlapRotated && IsFlapRotatedModel()) ? 3 : 1;
    if (m_bOrientation == 0)
      m_pWriter->SetPageOrigin(m, sh);
    else if (m_bOrientation == bSide)
      m_pWriter->SetPageOrigin(sh, m);
    return;
  }
  m_pWriter->SetPageOrigin(m, m);
}

// May return null, when FilterAuto drops "Auto". Devices without media types get "Plain"
// unfiltered.
LPCSTR CPdlPclXL::BackingMediaTypeName() {
  const XlSettings s(m_pJob);
  if (s.NoMediaTypeDevice()) return "Plain";
  const WORD wBacking = s.Main<WORD>(kBackingMediaWord);
  // Bit 0 says that a type was given and the rest is its code: 3 means code 1, "Plain".
  const char* pszName = (wBacking & 1u) ? MediaTypeName(wBacking >> 1) : (s.NoAutoModel() ? "None" : "Auto");
  return FilterAuto(pszName);
}

// Settles type name and source for the front of a special sheet; for other pages it only resets
// the members. Two-part covers keep their progress in members between calls, so it must run once
// for each page begun.
void CPdlPclXL::ChooseSpecialSheetMedia(bool bSpecial, ULONGLONG qwPage) {
  const XlSettings s(m_pJob);
  // The defaults suit a device without media types, which leaves at the next test with the type
  // omitted.
  m_bOmitMediaType = 1;
  m_bMediaTypeUnchosen = 1;
  m_pszPageMediaTypeName = nullptr;
  if (s.NoMediaTypeDevice()) return;
  m_bOmitMediaType = 0;
  if (!bSpecial) return;

  const DWORD dwFlags = static_cast<DWORD>(qwPage >> 32);
  const bool bCover = (dwFlags >> 2) & 1u;
  // The cover flag wins if a page carries both.
  const bool bInsert = !bCover && (dwFlags & 1u);
  const DWORD dwCover = s.Main<DWORD>(kCoverWord);
  const WORD wFrontMedia = s.Main<WORD>(kFrontMediaWord);
  const WORD wFrontSource = s.Main<WORD>(kFrontSourceWord);
  const WORD wBackMedia = s.Main<WORD>(kBackMediaWord);
  const WORD wBackSource = s.Main<WORD>(kBackSourceWord);
  const WORD wInsert = s.Main<WORD>(kInsertWord);
  const bool bApart = (dwCover >> 2) & 1u;
  const bool bBothSides = bInsert ? (wInsert & 1u) : s.MainBit(kCoverSidesWord, 6);
  const BYTE bSourceByType = m_choices.bMediaSourceByType ? 1 : 0;
  const char* pszAutoNone = s.NoAutoModel() ? "None" : "Auto";
  // Clearing m_bMediaTypeUnchosen keeps the fallback at the end from replacing this choice.
  auto takeType = [&](UINT uValue) {
    m_pszPageMediaTypeName = MediaTypeName(uValue);
    m_bMediaTypeUnchosen = 0;
    m_bSpecialSheetSource = bSourceByType;
  };
  // The first-page source is marked used when the sheet is one-sided or its
  // back side is printed.
  auto markFirstSourceUsed = [&] {
    if (!IsNewerDeviceGeneration() || !bBothSides || (m_dwStateFlags & kSpecialSheetBackSide))
      SetFirstPageSourceUsed(true);
  };

  // The two covers arrive in separate calls. m_bBackCoverDone is set by the front and cleared by
  // the back, ready for the next pair.
  if (IsNewerDeviceGeneration() && bCover && bApart && (wFrontMedia & 1u) && (wBackSource & 1u)) {
    // Front cover by media type, back cover by source.
    if (!m_bBackCoverDone) {
      // The code sits above the flag bit: 515 has bit 0 set and 515 >> 1 is 257, "Bond".
      takeType(wFrontMedia >> 1);
      m_bBackCoverDone = 1;
    } else {
      if (!IsFirstPageSourceUsed()) markFirstSourceUsed();
      m_bSpecialSheetSource = static_cast<BYTE>(GetSpecialSheetSource(m_pJob, false));
      m_pszPageMediaTypeName = pszAutoNone;
      // Remembered for ChooseBackSideMedia, which clears it after use.
      m_bBackCoverBySource = 1;
      m_bBackCoverDone = 0;
    }
    // Must not reach the fallback below: a cover chosen by source leaves m_bMediaTypeUnchosen set,
    // and the source would be looked up again.
    return;
  }
  if (IsNewerDeviceGeneration() && bCover && bApart && (wFrontSource & 1u) && (wBackMedia & 1u)) {
    // Front cover by source, back cover by media type.
    if (!m_bBackCoverDone) {
      m_bSpecialSheetSource = static_cast<BYTE>(GetSpecialSheetSource(m_pJob, false));
      m_pszPageMediaTypeName = pszAutoNone;
      m_bBackCoverDone = 1;
    } else {
      takeType(wBackMedia >> 1);
      m_bBackCoverDone = 0;
      m_bBackCoverByType = 1;
    }
    return;
  }
  // Here the mark on the first-page source tells the covers apart: unmarked is the front, marked
  // is the back.
  if (bCover && bApart && (wBackMedia & 1u)) {
    if (!IsFirstPageSourceUsed()) {
      takeType(wFrontMedia >> 1);
      markFirstSourceUsed();
    } else {
      takeType(wBackMedia >> 1);
    }
  } else if (bCover && (wFrontMedia & 1u)) {
    takeType(wFrontMedia >> 1);
  } else if (bInsert && ((wInsert >> 1) & 1u)) {
    takeType(wInsert >> 2);
  }
  // No type was chosen, so the sheet is picked by source and the name is just "Auto" or "None".
  if (m_bMediaTypeUnchosen) {
    m_bSpecialSheetSource = static_cast<BYTE>(GetSpecialSheetSource(m_pJob, bInsert));
    m_pszPageMediaTypeName = pszAutoNone;
  }
}

// Runs when the front side ends and leaves its choice in m_wMediaTypeIndex and the source bits of
// m_dwStateFlags, where the next EmitStartPage finds it.
void CPdlPclXL::ChooseBackSideMedia() {
  const XlSettings s(m_pJob);
  const bool bInsert = (m_dwStateFlags & kInsertSheet) != 0;
  const BYTE bSourceByType = m_choices.bMediaSourceByType ? 1 : 0;
  auto setSource = [this](DWORD dwSource) {
    // Replaces only the source byte; the other state flags share this word and must survive.
    m_dwStateFlags = (m_dwStateFlags & ~kMediaSourceMask) | ((dwSource & 0xFFu) << kMediaSourceShift);
  };
  // The type index can stay as it is, because the type is omitted on these devices.
  if (s.NoMediaTypeDevice()) {
    setSource(GetSpecialSheetSource(m_pJob, true));
    return;
  }
  const bool bNewerUsed = IsNewerDeviceGeneration() && IsFirstPageSourceUsed();
  const WORD wFrontMedia = s.Main<WORD>(kFrontMediaWord);
  const WORD wBackMedia = s.Main<WORD>(kBackMediaWord);
  const WORD wInsert = s.Main<WORD>(kInsertWord);
  // The two one-shot flags from ChooseSpecialSheetMedia come before the general rules and are
  // cleared here, so they affect a single sheet.
  if (m_bBackCoverBySource) {
    m_wMediaTypeIndex = 0;
    setSource(GetSpecialSheetSource(m_pJob, true));
    m_bBackCoverBySource = 0;
  } else if (m_bBackCoverByType) {
    if (bNewerUsed) m_wMediaTypeIndex = static_cast<WORD>(wBackMedia >> 1);
    setSource(bSourceByType);
    m_bBackCoverByType = 0;
  } else if (!bInsert && (wFrontMedia & 1u)) {
    // The back cover's type applies only on newer devices once the first-page source is marked
    // used; otherwise the back side repeats the front's type.
    m_wMediaTypeIndex = static_cast<WORD>((bNewerUsed ? wBackMedia : wFrontMedia) >> 1);
    setSource(bSourceByType);
  } else if (bInsert && ((wInsert >> 1) & 1u)) {
    // Two flag bits sit below the code here: 1031 has both set and 1031 >> 2 is 257.
    m_wMediaTypeIndex = static_cast<WORD>(wInsert >> 2);
    setSource(bSourceByType);
  } else {
    // Index 0 has no row in the name table, so MediaTypeName turns it into "Auto" or "None".
    m_wMediaTypeIndex = 0;
    setSource(GetSpecialSheetSource(m_pJob, true));
  }
}

// Size and custom flag come from members, so EmitStartPage must have set them for this page before
// the first call. A null media type is passed on as it is.
void CPdlPclXL::BeginPageWith(BYTE bOrientation, BYTE bSource, LPCSTR pszMediaType, SHORT nDuplex, bool bFront,
                              bool bOmitTest) {
  if (m_bCustomPage)
    m_pWriter->BeginPageCustom(bOrientation, bSource, static_cast<WORD>(m_dwCustomWidth),
                               static_cast<WORD>(m_dwCustomLength), 2, pszMediaType, nDuplex, bFront, bOmitTest);
  else
    m_pWriter->BeginPage(bOrientation, bSource, static_cast<BYTE>(m_wPageSizeCode), pszMediaType, nDuplex, bFront,
                         bOmitTest);
}
