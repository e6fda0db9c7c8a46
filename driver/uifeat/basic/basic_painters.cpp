// The Basic page's picture painters: which picture each control shows, when
// it counts as disabled or selected, and its paired button and hover flag.
// Every paint reads pdMain and the members afresh; only the hover flags
// stay between paints.
#include "framework/printer_data_api.h"
#include "platform/winuser.h"
#include "basic/basic_tab.h"

using namespace basic;

namespace {

// Masks for several different words: kDoc bits are tested in pdMain's dwFlags, kPolicy bits in
// Vqpm.dwPolicyFlags, and kDuplex bits in Duplex.wFlags. The kAdmin, kSetup and kLockWord bits are
// tested in SetupAdminFlags, SetupOptionFlags and SetupLockWord. Equal values, such as
// kDocRotatedCollation and kPolicyForceDuplex, are therefore unrelated.
constexpr DWORD kDocReverse = 1u << 3;
constexpr DWORD kDocRotatedCollation = 1u << 6;
constexpr DWORD kDocOffsetSeparation = 1u << 10;
constexpr DWORD kDocDelivery = 1u << 12;
constexpr DWORD kDocPlainBin = 1u << 19;
constexpr DWORD kDocRotated = 1u << 2;
constexpr DWORD kPolicyForceMono = 1u << 1;
constexpr DWORD kPolicyForceLeanPrint = 1u << 5;
constexpr DWORD kPolicyForceDuplex = 1u << 6;
constexpr DWORD kAdminMonoLock = 1u << 7;
constexpr DWORD kAdminDuplexLock = 1u << 14;
constexpr DWORD kAdminLeanPrintLock = 1u << 19;
constexpr DWORD kSetupDuplexInstalled = 1u << 0;
constexpr DWORD kSetupUncollatedDelivery = 1u << 9;
constexpr DWORD kLockWordLeanPrintPictures = 1u << 6;
constexpr WORD kDuplexOn = 1u << 0;
constexpr WORD kDuplexManualOn = 1u << 1;
constexpr WORD kDuplexAvailable = 1u << 3;
constexpr UINT kPictureDuplexUnitMissing = 2661;
constexpr UINT kPictureLock = 2620;
constexpr INT kDuplexUnitOverlayTop = 26;

}  // namespace

// Takes the position that belongs to the last message retrieved, not the cursor's present one, and
// converts it to the page's client coordinates, in which rc is given. The right and bottom edges
// are outside, so adjoining rectangles never both match.
bool CControlSetBasic2::IsCursorIn(const RECT& rc) const {
  if (!m_hWnd) return false;
  const DWORD pos = GetMessagePos();
  // Screen coordinates are negative on a monitor left of or above the primary one. The signed cast
  // keeps them so: a low word of 0xFFF6 is -10, not 65526.
  POINT pt{static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos))};
  ScreenToClient(m_hWnd, &pt);
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

// Picks one of six pictures from disabled, hot and selected, and draws it into the paint's device
// context. Painting has side effects: it also enables or disables the paired button and sets the
// hover flag. pPaint must not be null; the painters test it before they call.
void CControlSetBasic2::DrawChoice(const PAINTSTRUCT* pPaint, INT nPicture, const RECT& rc, BYTE* pbHover, INT nButton,
                                   bool bDisabled, bool bSelected, const ChoicePictures& pics) {
  UINT uPicture = 0;
  if (bDisabled) {
    uPicture = bSelected ? pics.uDisabledSel : pics.uDisabledUns;
    // A button number of 0 means that the picture has no button to keep in step, as for the two
    // unrotated orientations.
    if (nButton) DisableDlgItem(m_hWnd, nButton);
    if (pbHover) *pbHover = 0;
  } else {
    const bool bHot = IsCursorIn(rc);
    uPicture = bHot ? (bSelected ? pics.uHotSel : pics.uHotUns) : (bSelected ? pics.uNormalSel : pics.uNormalUns);
    if (nButton) EnableDlgItem(m_hWnd, nButton);
    // The flag says that the picture can react to the cursor, not that the cursor is over it; a
    // disabled picture gets 0.
    if (pbHover) *pbHover = 1;
  }
  DrawPngInDlgItem(m_hWnd, pPaint->hdc, uPicture, nPicture);
}

namespace {

// The state the collation pictures share.
struct CollationState {
  // A snapshot for a single paint. Keeping the readings in one place lets the four collation
  // painters differ just in how they combine them.
  bool bDelivery, bInserts, bNup, bPreview, bPoster, bStapleBlocks, bSeparation, bRotatedCollation, bStorage,
      bNotEditable, bManualDuplex, bChapters, bBatch, bBooklet, bCollate, bReverse, bPlainBin, bPlainBinModel;
};

// The collation pictures' common reading of pdMain: a missing poster block
// counts as no poster.
CollationState ReadCollation(const PDMAIN& m, const PosterBlock* pPoster, const ModelHeader& header, bool bEditable) {
  CollationState s{};
  s.bDelivery = (m.dwFlags & kDocDelivery) != 0;
  // Covers, inserted sheets, tab inserts and interleaved sheets all count alike, so one of them is
  // enough.
  s.bInserts = (m.Cover.dwFlags & 1u) || (m.Insert.dwFlags & 1u) || m.TabPrintSettings.bTabInsert ||
               (m.Interleave.dwFlags & 1u);
  s.bNup = PagesPerSheet(m) > 1;
  s.bPreview = m.bPreview != 0;
  s.bPoster = pPoster && pPoster->dwTiling != kPosterNoTiling;
  // Bit 9 of the staple word blocks uncollated output unless the model is marked as keeping its
  // collation with staples.
  s.bStapleBlocks = (m.Staple.wStaple & (1u << 9)) && !header.Has(model_header::kStapleKeepsCollation);
  s.bSeparation = (m.dwFlags & kDocOffsetSeparation) != 0;
  s.bRotatedCollation = (m.dwFlags & kDocRotatedCollation) != 0;
  // The model decides which field holds the storage bit: bit 20 of dwJobRetention or bit 30 of
  // JobStorage.dwAltMode. The other field is ignored, even if its bit is set.
  s.bStorage = header.Has(model_header::kJobRetentionStorage) ? (m.dwJobRetention & (1u << 20)) != 0
                                                              : (m.JobStorage.dwAltMode & (1u << 30)) != 0;
  s.bNotEditable = !bEditable;
  // Looks at the manual "on" bit alone, without the model or the availability bit that
  // CurrentDuplexOn also checks.
  s.bManualDuplex = (m.Duplex.wFlags & kDuplexManualOn) != 0;
  s.bChapters = (m.ChapterInsert.dwFlags & 1u) != 0;
  s.bBatch = m.bBatchCopy == 1;
  s.bBooklet = (m.Booklet.wFlags & 1u) != 0;
  s.bCollate = (m.dwFlags & kPdMainFlagCollate) != 0;
  s.bReverse = (m.dwFlags & kDocReverse) != 0;
  s.bPlainBin = (m.dwFlags & kDocPlainBin) != 0;
  s.bPlainBinModel = header.Has(model_header::kMainTrayDelivery);
  return s;
}

}  // namespace

void CControlSetBasic2::DrawCopiesPicture(const PAINTSTRUCT* pPaint) {
  if (!pPaint || !m_hWnd || !m_pdMain) return;
  // Batch copying greys the copies picture unless carbon copies are enabled: on an editable page
  // with bBatchCopy 1 and carbon copies disabled, picture 50771 is drawn. This painter has no
  // hover flag or button to update.
  const bool bLive = m_bEditable && (m_bCarbonCopyEnabled || m_pdMain->bBatchCopy != 1);
  DrawPngInDlgItem(m_hWnd, pPaint->hdc, bLive ? 50382 : 50771, kPicCopies);
}

void CControlSetBasic2::DrawUncollatedPicture(const PAINTSTRUCT* pPaint) {
  // The flag is set before the guards, so it stays 1 when the painter returns early; DrawChoice
  // lowers it if the picture turns out disabled. The other painters with a hover flag follow the
  // same pattern.
  m_bUncollatedHover = 1;
  if (!pPaint || !m_hWnd || !m_pdMain || !GetPrinterData()) return;
  const CollationState s = ReadCollation(*m_pdMain, FindPosterBlock(), Header(), m_bEditable != 0);
  // Almost every finishing feature rules out uncollated output on its own. Delivery does so just
  // while setup bit 9 is clear.
  const bool bDisabled = (s.bDelivery && !(SetupOptionFlags() & kSetupUncollatedDelivery)) || s.bInserts || s.bNup ||
                         s.bPreview || s.bPoster || s.bStapleBlocks || s.bSeparation || s.bRotatedCollation ||
                         s.bStorage || s.bNotEditable || s.bManualDuplex || s.bChapters || s.bBatch || s.bBooklet;
  DrawChoice(pPaint, kPicUncollated, m_rcUncollatedPicture, &m_bUncollatedHover, kUncollatedRadio, bDisabled,
             !s.bCollate && !s.bReverse, {50570, 50570, 50573, 50569, 50574, 50572});
}

void CControlSetBasic2::DrawCollatedPicture(const PAINTSTRUCT* pPaint) {
  m_bCollatedHover = 1;
  if (!pPaint || !m_hWnd || !m_pdMain || !GetPrinterData()) return;
  const CollationState s = ReadCollation(*m_pdMain, FindPosterBlock(), Header(), m_bEditable != 0);
  // Collated output is blocked outright by inserts, chapters, manual duplex, a booklet or a page
  // that can't be edited. Storage, rotated collation, several pages per sheet, a poster and batch
  // copies block it only together with the plain-bin bit. Two pages per sheet alone thus leave it
  // enabled, while DrawUncollatedPicture would be greyed.
  const bool bDisabled = s.bInserts || s.bChapters || s.bNotEditable || s.bManualDuplex || s.bBooklet ||
                         (s.bPlainBin && (s.bStorage || s.bRotatedCollation || s.bNup || s.bPoster || s.bBatch)) ||
                         (s.bPreview && (s.bPlainBin || s.bPlainBinModel));
  DrawChoice(pPaint, kPicCollated, m_rcCollatedPicture, &m_bCollatedHover, kCollatedRadio, bDisabled,
             s.bCollate && !s.bReverse, {50462, 50463, 50453, 50461, 50452, 50454});
}

void CControlSetBasic2::DrawCollatedReversePicture(const PAINTSTRUCT* pPaint) {
  m_bCollatedReverseHover = 1;
  if (!pPaint || !m_hWnd || !m_pdMain) return;
  const CollationState s = ReadCollation(*m_pdMain, FindPosterBlock(), Header(), m_bEditable != 0);
  // Nothing is drawn and the button keeps its state, but the hover flag remains 1 from the first
  // line.
  if (s.bPlainBin || s.bPlainBinModel) return;
  const bool bSelected = s.bCollate && s.bReverse;
  const bool bReverseFree = IsReverseOrderAvailable() == 1;
  // This combination has a disabled picture of its own. Disabled is passed as true, so DrawChoice
  // doesn't use the hot and normal picture numbers.
  if (s.bDelivery && !bReverseFree && (SetupOptionFlags() & kSetupUncollatedDelivery)) {
    DrawChoice(pPaint, kPicCollatedReverse, m_rcCollatedReversePicture, &m_bCollatedReverseHover,
               kCollatedReverseRadio, true, bSelected, {50459, 50459, 0, 0, 0, 0});
    return;
  }
  const bool bDisabled = s.bBooklet || !bReverseFree || s.bNotEditable;
  DrawChoice(pPaint, kPicCollatedReverse, m_rcCollatedReversePicture, &m_bCollatedReverseHover, kCollatedReverseRadio,
             bDisabled, bSelected, {50460, 50460, 50456, 50458, 50455, 50457});
}

void CControlSetBasic2::DrawUncollatedReversePicture(const PAINTSTRUCT* pPaint) {
  m_bUncollatedReverseHover = 1;
  if (!pPaint || !m_hWnd || !m_pdMain || !GetPrinterData()) return;
  const CollationState s = ReadCollation(*m_pdMain, FindPosterBlock(), Header(), m_bEditable != 0);
  // Uncollated reverse output exists only with delivery, and not with the plain-bin bit or on a
  // main-tray model; otherwise the area is left unpainted.
  if (!s.bDelivery || s.bPlainBin || s.bPlainBinModel) return;
  // Setup bit 9 works here in the opposite way to DrawUncollatedPicture: with delivery on, a set
  // bit lifts that picture's delivery block and greys this one.
  const bool bDisabled = s.bPreview || s.bBooklet || s.bNup || s.bPoster || s.bStorage ||
                         (SetupOptionFlags() & kSetupUncollatedDelivery) || s.bNotEditable || s.bBatch ||
                         IsReverseOrderAvailable() == 0;
  DrawChoice(pPaint, kPicUncollatedReverse, m_rcUncollatedReversePicture, &m_bUncollatedReverseHover,
             kUncollatedReverseRadio, bDisabled, !s.bCollate && s.bReverse, {50419, 50419, 50465, 50467, 50464, 50466});
}

// ---- Orientation -------------------------------------------------------------------

void CControlSetBasic2::DrawPortraitPicture(const PAINTSTRUCT* pPaint) {
  m_bPortraitHover = 1;
  if (!pPaint || !m_hWnd || !m_pdMain || !m_pDevMode) return;
  // Selection needs both the orientation from the device mode and the rotation bit from pdMain.
  // The four orientation painters test the four combinations, so at most one picture is selected.
  const bool bSelected = m_pDevMode->dmOrientation == 1 && !(m_pdMain->dwFlags & kDocRotated);
  DrawChoice(pPaint, kPicPortrait, m_rcPortraitPicture, &m_bPortraitHover, 0, !m_bEditable, bSelected,
             {50649, 50648, 50651, 50647, 50652, 50650});
}

void CControlSetBasic2::DrawLandscapePicture(const PAINTSTRUCT* pPaint) {
  m_bLandscapeHover = 1;
  if (!pPaint || !m_hWnd || !m_pdMain || !m_pDevMode) return;
  const bool bSelected = m_pDevMode->dmOrientation == 2 && !(m_pdMain->dwFlags & kDocRotated);
  DrawChoice(pPaint, kPicLandscape, m_rcLandscapePicture, &m_bLandscapeHover, 0, !m_bEditable, bSelected,
             {50637, 50636, 50639, 50635, 50640, 50638});
}

namespace {

// Rotation is refused for PDL class 7, on a page that can't be edited, or when bNo1200Dpi is set.
// The feeding-edge bit counts just on models that have that feature, so a leftover value on
// another model has no effect. Both rotated painters share this test, while the unrotated ones
// depend on m_bEditable alone.
bool RotatedPictureDisabled(BYTE bPdl, const ModelHeader& h, const PDMAIN& m, bool bEditable) {
  return bPdl == 7 || (h.Has(model_header::kFeedingEdge) && (m.wFeedingEdge & (1u << 9))) || !bEditable ||
         m.bNo1200Dpi != 0;
}

}  // namespace

void CControlSetBasic2::DrawPortraitRotatedPicture(const PAINTSTRUCT* pPaint) {
  m_bPortraitRotatedHover = 1;
  if (!pPaint || !m_hWnd || !m_pdMain || !m_pDevMode) return;
  // Differs from DrawPortraitPicture in the rotation bit only: with portrait orientation and bit 2
  // set, this picture is selected and the plain one is not.
  const bool bSelected = m_pDevMode->dmOrientation == 1 && (m_pdMain->dwFlags & kDocRotated);
  DrawChoice(pPaint, kPicPortraitRotated, m_rcPortraitRotatedPicture, &m_bPortraitRotatedHover, kPortraitRotatedRadio,
             RotatedPictureDisabled(PdlClass(), Header(), *m_pdMain, m_bEditable != 0), bSelected,
             {50642, 50642, 50645, 50641, 50646, 50644});
}

void CControlSetBasic2::DrawLandscapeRotatedPicture(const PAINTSTRUCT* pPaint) {
  m_bLandscapeRotatedHover = 1;
  if (!pPaint || !m_hWnd || !m_pdMain || !m_pDevMode) return;
  const bool bSelected = m_pDevMode->dmOrientation == 2 && (m_pdMain->dwFlags & kDocRotated);
  DrawChoice(pPaint, kPicLandscapeRotated, m_rcLandscapeRotatedPicture, &m_bLandscapeRotatedHover,
             kLandscapeRotatedRadio, RotatedPictureDisabled(PdlClass(), Header(), *m_pdMain, m_bEditable != 0),
             bSelected, {50630, 50630, 50633, 50629, 50634, 50632});
}

// ---- Colour mode and LeanPrint -------------------------------------------------------

void CControlSetBasic2::DrawColorPicture(const PAINTSTRUCT* pPaint) {
  m_bColorHover = 1;
  // Without colour the picture is not drawn at all, rather than drawn disabled.
  if (!pPaint || !m_hWnd || !m_pdMain || !m_bColorAvailable) return;
  // The monochrome lock and policy grey the colour choices together, the monochrome one included,
  // because the user may not change the mode. Selection still follows the stored mode, so the mode
  // in force stays visible as a disabled, selected picture.
  const bool bDisabled =
      (SetupAdminFlags() & kAdminMonoLock) || (m_pdMain->Vqpm.dwPolicyFlags & kPolicyForceMono) || !m_bEditable;
  DrawChoice(pPaint, kPicColor, m_rcColorPicture, &m_bColorHover, kColorPicRadio, bDisabled,
             GetColorMode(*m_pdMain) == 0, {50426, 50427, 50732, 50730, 50733, 50731});
}

void CControlSetBasic2::DrawMonochromePicture(const PAINTSTRUCT* pPaint) {
  m_bMonochromeHover = 1;
  if (!pPaint || !m_hWnd || !m_pdMain || !m_bColorAvailable) return;
  const bool bDisabled =
      (SetupAdminFlags() & kAdminMonoLock) || (m_pdMain->Vqpm.dwPolicyFlags & kPolicyForceMono) || !m_bEditable;
  DrawChoice(pPaint, kPicMono, m_rcMonochromePicture, &m_bMonochromeHover, kMonoPicRadio, bDisabled,
             GetColorMode(*m_pdMain) == 2, {50726, 50725, 50728, 50724, 50729, 50727});
}

void CControlSetBasic2::DrawColorMode4Picture(const PAINTSTRUCT* pPaint) {
  m_bColorMode4Hover = 1;
  if (!pPaint || !m_hWnd || !m_pdMain || !m_bColorAvailable) return;
  const bool bDisabled =
      (SetupAdminFlags() & kAdminMonoLock) || (m_pdMain->Vqpm.dwPolicyFlags & kPolicyForceMono) || !m_bEditable;
  DrawChoice(pPaint, kPicColorMode4, m_rcColorMode4Picture, &m_bColorMode4Hover, kColorMode4Radio, bDisabled,
             GetColorMode(*m_pdMain) == 4, {60065, 60061, 60064, 60062, 60066, 60063});
}

void CControlSetBasic2::DrawColorCombinationPicture(const PAINTSTRUCT* pPaint) {
  m_bColorCombinationHover = 1;
  if (!pPaint || !m_hWnd || !m_pdMain) return;
  const BYTE bPdl = PdlClass();
  // A model without dual colour, or PDL class 11, gets no picture at all.
  if (!Header().Has(model_header::kDualColor) || bPdl == 11 || !m_bColorAvailable) return;
  // Beyond the usual colour locks, PDL classes other than 0 and 1 grey the choice. On a
  // dual-colour model, class 1 can be used, class 7 is greyed and class 11 never reaches this
  // line.
  const bool bDisabled = !m_bEditable || (SetupAdminFlags() & kAdminMonoLock) ||
                         (m_pdMain->Vqpm.dwPolicyFlags & kPolicyForceMono) || (bPdl != 0 && bPdl != 1);
  DrawChoice(pPaint, kPicColorCombination, m_rcColorCombinationPicture, &m_bColorCombinationHover,
             kColorCombinationRadio, bDisabled, GetColorMode(*m_pdMain) == 5,
             {61417, 61418, 61414, 61416, 61413, 61415});
}

namespace {

// The two sets have the same layout and differ in picture numbers; the "off" painter uses the
// first and the "on" painter the second.
constexpr CControlSetBasic2::ChoicePictures kLeanPrintOff{50595, 50594, 50597, 50593, 50598, 50596};
constexpr CControlSetBasic2::ChoicePictures kLeanPrintOn{50601, 50600, 50603, 50599, 50604, 50602};

}  // namespace

void CControlSetBasic2::DrawLeanPrintOffPicture(const PAINTSTRUCT* pPaint) {
  m_bLeanPrintOffHover = 1;
  if (!pPaint || !m_hWnd || !m_pdMain) return;
  // The same condition stands in DrawLeanPrintOnPicture. A change must be made in both, or one
  // half of the pair could be used while the other is greyed. On a generic model that is a colour
  // device, colour mode 0 disables the pair.
  const bool bDisabled = (SetupAdminFlags() & kAdminLeanPrintLock) ||
                         (m_pdMain->Vqpm.dwPolicyFlags & kPolicyForceLeanPrint) ||
                         (SetupLockWord() & kLockWordLeanPrintPictures) || !m_bEditable ||
                         (IsGenericModel() && Header().Has(model_header::kColorDevice) && GetColorMode(*m_pdMain) == 0) ||
                         !IsColorModeOptionAvailable();
  DrawChoice(pPaint, kPicLeanPrintOff, m_rcLeanPrintOffPicture, &m_bLeanPrintOffHover, kLeanPrintOffRadio, bDisabled,
             !m_bLeanPrint, kLeanPrintOff);
}

void CControlSetBasic2::DrawLeanPrintOnPicture(const PAINTSTRUCT* pPaint) {
  m_bLeanPrintOnHover = 1;
  if (!pPaint || !m_hWnd || !m_pdMain) return;
  const bool bDisabled = (SetupAdminFlags() & kAdminLeanPrintLock) ||
                         (m_pdMain->Vqpm.dwPolicyFlags & kPolicyForceLeanPrint) ||
                         (SetupLockWord() & kLockWordLeanPrintPictures) || !m_bEditable ||
                         (IsGenericModel() && Header().Has(model_header::kColorDevice) && GetColorMode(*m_pdMain) == 0) ||
                         !IsColorModeOptionAvailable();
  // Selection comes from the page's own m_bLeanPrint, not from pdMain, so that member has to be
  // current before a repaint.
  DrawChoice(pPaint, kPicLeanPrintOn, m_rcLeanPrintOnPicture, &m_bLeanPrintOnHover, kLeanPrintOnRadio, bDisabled,
             m_bLeanPrint != 0, kLeanPrintOn);
}

// ---- Duplex --------------------------------------------------------------------------

WORD CControlSetBasic2::CurrentDuplexOn() const {
  // Returns 1 when duplex is available and the model's own "on" bit is set, the rule that
  // UpdateDuplexPictures also uses. Flags 0x0A give 1 on a manual model and 0 on an automatic one;
  // 0x01 gives 0 on either, because bit 3 is missing.
  if (!m_pdMain) return 0;
  const WORD w = m_pdMain->Duplex.wFlags;
  if (!(w & kDuplexAvailable)) return 0;
  const bool bManual = Header().Has(model_header::kManualDuplexModel);
  return (w & (bManual ? kDuplexManualOn : kDuplexOn)) ? 1 : 0;
}

void CControlSetBasic2::DrawDuplexOffPicture(const PAINTSTRUCT* pPaint) {
  m_bDuplexOffHover = 1;
  if (!pPaint || !m_hWnd || !m_pdMain) return;
  const bool bManualModel = Header().Has(model_header::kManualDuplexModel);
  // A model with neither automatic nor manual duplex gets no picture, and its button is left
  // alone.
  if (!Header().IsDuplexCapable() && !bManualModel) return;
  const PDMAIN& m = *m_pdMain;
  CApiPrinterData* pd = GetPrinterData();
  // A booklet needs duplex, so "off" can't be chosen while one is on. The duplex lock and the
  // policy block it as well.
  bool bDisabled = !(m.Duplex.wFlags & kDuplexAvailable) || (SetupAdminFlags() & kAdminDuplexLock) ||
                   (m.Vqpm.dwPolicyFlags & kPolicyForceDuplex) || (m.Booklet.wFlags & 1u) || !m_bEditable;
  if (bManualModel)
    bDisabled = bDisabled || m.bCarbonCopy || (pd && pd->IsThisClient()) || PdlClass() == 11;
  DrawChoice(pPaint, kPicDuplexOff, m_rcDuplexOffPicture, &m_bDuplexOffHover, kDuplexOffRadio, bDisabled,
             !CurrentDuplexOn(), {50589, 50588, 50591, 50587, 50592, 50590});
}

// Draws either edge by one set of rules, so the two can't drift apart. Two special cases show a
// binding that is in force but can't be changed; the general case follows them.
void CControlSetBasic2::DrawEdgePicture(const PAINTSTRUCT* pPaint, bool bShortEdge) {
  BYTE* pbHover = bShortEdge ? &m_bShortEdgeHover : &m_bLongEdgeHover;
  *pbHover = 1;
  if (!pPaint || !m_hWnd || !m_pdMain) return;
  const bool bManualModel = Header().Has(model_header::kManualDuplexModel);
  if (!Header().IsDuplexCapable() && !bManualModel) return;
  const PDMAIN& m = *m_pdMain;
  const INT nPicture = bShortEdge ? kPicShortEdge : kPicLongEdge;
  const INT nButton = bShortEdge ? kShortEdgeRadio : kLongEdgeRadio;
  const RECT& rc = bShortEdge ? m_rcShortEdgePicture : m_rcLongEdgePicture;
  // These are the values of GetDuplexMode: 2 for the long edge, 3 for the short edge.
  const WORD wBinding = bShortEdge ? 3 : 2;
  const ChoicePictures pics = bShortEdge ? ChoicePictures{50583, 50582, 50585, 50581, 50586, 50584}
                                         : ChoicePictures{50577, 50576, 50579, 50575, 50580, 50578};
  const bool bOn = CurrentDuplexOn() != 0;
  const bool bBooklet = (m.Booklet.wFlags & 1u) != 0;
  const bool bThisBinding = GetDuplexMode(m) == wBinding;
  CApiPrinterData* pd = GetPrinterData();
  // Applies to the short edge alone, which is the binding a booklet uses. The long edge falls
  // through and is greyed as unselected, because a booklet makes bLive false.
  if (bShortEdge && bOn && bThisBinding && bBooklet) {
    // The booklet holds the binding.
    DrawChoice(pPaint, nPicture, rc, pbHover, nButton, true, true, pics);
  } else if (!m_bEditable && bThisBinding && (m.Duplex.wFlags & kDuplexOn)) {
    // A page that can't be edited still has to show which edge is in force. The general case below
    // would draw it unselected.
    DrawChoice(pPaint, nPicture, rc, pbHover, nButton, true, true, pics);
  } else {
    const bool bLocked = (SetupAdminFlags() & kAdminDuplexLock) || (m.Vqpm.dwPolicyFlags & kPolicyForceDuplex);
    // A lock fixes whether duplex is used, not which edge: flags 0x09 under a lock leave both
    // edges open to choice, while 0x08 under a lock greys them.
    bool bLive = (m.Duplex.wFlags & kDuplexAvailable) && (!bLocked || (m.Duplex.wFlags & kDuplexOn)) && !bBooklet &&
                 m_bEditable;
    if (bManualModel) bLive = bLive && !m.bCarbonCopy && !(pd && pd->IsThisClient()) && PdlClass() != 11;
    // Here a picture is selected only while it is live, which is why the two fixed bindings above
    // have to be handled first.
    DrawChoice(pPaint, nPicture, rc, pbHover, nButton, !bLive, bLive && bOn && bThisBinding, pics);
  }
  // An optional duplex unit that is not installed.
  if (!bManualModel && !Header().Has(model_header::kDuplexStandard) && !(SetupOptionFlags() & kSetupDuplexInstalled))
    DrawPngInDlgItem(m_hWnd, pPaint->hdc, kPictureDuplexUnitMissing, nPicture, PngAlign::kRight,
                     kDuplexUnitOverlayTop);
}

void CControlSetBasic2::DrawLongEdgePicture(const PAINTSTRUCT* pPaint) { DrawEdgePicture(pPaint, false); }

void CControlSetBasic2::DrawShortEdgePicture(const PAINTSTRUCT* pPaint) { DrawEdgePicture(pPaint, true); }

void CControlSetBasic2::DrawLockPicture(const PAINTSTRUCT* pPaint) {
  // The picture depends on the lock button being present; it has a single state and no hover flag.
  if (!pPaint || !m_hWnd || !m_hLockButton) return;
  DrawPngInDlgItem(m_hWnd, pPaint->hdc, kPictureLock, kLockPicture);
}
