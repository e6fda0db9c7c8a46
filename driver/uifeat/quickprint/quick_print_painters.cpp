// The Quick Print page's tile painters, dots, cursor tests, titles and lock
// picture.
//
// Each tile shows a caption, the picture of its current value (normal, hot
// or disabled) and a dots picture that marks the position of that value in
// the tile's click cycle. What a tile looks like is worked out once per
// tile (TileLookOf) from pdMain, the DEVMODE, the setup record and the model
// header; the painter draws that look and the dots controls ask it for
// their picture. Nothing here writes a setting: only the tile's enabled
// flag and its label's enabled state change.
#include <algorithm>
#include <cstring>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/ui/picture_draw_log.h"
#include "platform/resources.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/ximage.h"
#include "platform/winuser_metrics.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"
#include "quickprint/quick_print_tab.h"

namespace {

// The shift is unsigned and gives a DWORD, so n may run from 0 to 31, and a WORD field is widened
// before it is masked.
constexpr DWORD Bit(int n) { return 1u << n; }

// Title pictures and caption strings in tile order.
constexpr UINT kTitlePictures[8] = {2668, 2669, 2670, 2671, 2672, 2673, 2674, 2675};
// PaintTileLook uses the raw tile number as the index here, and PaintTileTitle does the same with
// the title pictures. Their check against kTiles is the sole bound, so a larger kTiles needs a new
// entry in both arrays.
constexpr UINT kCaptions[8] = {5920, 8426, 5922, 8482, 6211, 5925, 455, 456};
constexpr UINT kNupCaptionJapanese = 5924;
constexpr UINT kOverlayPicture = 2686;
// Pixels below the top edge of the tile. PlaceTilePicture enlarges pictures on dense screens, but
// this offset stays as it is.
constexpr INT kOverlayTop = 51;
constexpr UINT kLockPicture = 2620;
constexpr COLORREF kCaptionColour = 0x515151;
// The longest caption without its terminator; TileCaptionText makes its buffer one element longer.
constexpr int kCaptionChars = 260;

// The disabled dots picture of an enabled one.
constexpr INT kDotsDisabled = 49;
// This and the next two constants match what DotsOf works out: 2627 + 49 = 2676, 2628 + 49 = 2677
// and 2629 + 49 = 2678. A change to the offset or to the picture tables has to be carried over
// here.
constexpr INT kDotsOffDisabled = 2676;   // first of two, disabled
constexpr INT kDotsOnDisabled = 2677;    // second of two, disabled
constexpr INT kDotsFirstOfThreeDisabled = 2678;

// Dots picture of position k (1-based) of an n-position cycle.
INT DotsOf(int n, int k, bool bDisabled) {
  // An n outside 2 to 4, or a k outside 1 to n, gives -1, which DrawTileItems takes as the end of
  // its list, so the tile has no dots. DotsOf(3, 2, true) reads 2630 and returns 2679.
  static const INT k2[] = {2627, 2628};
  static const INT k3[] = {2629, 2630, 2631};
  // These ids do not rise with the position, so the picture has to be looked up and cannot be
  // computed from k.
  static const INT k4[] = {2635, 2636, 2632, 2634};
  INT id = -1;
  if (n == 2 && k >= 1 && k <= 2) id = k2[k - 1];
  if (n == 3 && k >= 1 && k <= 3) id = k3[k - 1];
  if (n == 4 && k >= 1 && k <= 4) id = k4[k - 1];
  // The sign test keeps -1 as it is; without it a disabled tile with no valid position would ask
  // for picture 48.
  return (id >= 0 && bDisabled) ? id + kDotsDisabled : id;
}

// Picture ids of one value of a tile: n when enabled, h when enabled and hot, d when disabled.
struct Variants {
  INT n, h, d;
};
// Disabled is tested first, so a tile that cannot be used does not light up under the mouse.
INT Pick(const Variants& v, bool bEnabled, bool bHot) { return !bEnabled ? v.d : bHot ? v.h : v.n; }

}  // namespace

// ---- Shared tests ---------------------------------------------------------------

bool CControlSetQuickPrint::ModelKnowsDuplex() {
  CApiPrinterData* pd = GetPrinterData();
  const ModelDataRecord* h = pd ? pd->GetModelHeader() : nullptr;
  if (!h) return true;  // without a header the tile is not left out
  const ModelHeader header(h);
  // Either flag is enough. When both are missing, TileLookOf returns its initial look for the
  // duplex tile, PaintTileTitle draws no title and IsDuplexTileClickable refuses the hand cursor.
  return header.IsDuplexCapable() || header.Has(model_header::kManualDuplexModel);
}

// True when the booklet and the staple are both on, the staple's low byte is 1 and the two-bit
// booklet mode is 0. TileLookOf then shows the staple as on but disabled, and
// IsStapleTileClickable refuses the click, so both must keep asking this one test.
bool CControlSetQuickPrint::StapleBookletFixed() {
  const PDMAIN* m = GetMainBlock();
  if (!m) return false;
  const bool bOn = (m->Staple.wStaple & Bit(9)) != 0;
  // Bits 12 and 13 hold a mode from 0 to 3. Flags of 0x0001 give booklet on with mode 0, which can
  // be fixed; 0x1001 gives mode 1, which cannot.
  const WORD wMode = (m->Booklet.wFlags >> 12) & 3;
  return (m->Staple.wStaple & 0xFF) == 1 && (m->Booklet.wFlags & Bit(0)) && bOn && wMode == 0;
}

// Follows a chain of records: the current tray names a finisher, the finisher's record gives its
// kind, and the kind decides which paper feeds and edges rule punching out. The punch painter and
// the punch cursor test both call it, so picture and cursor agree.
bool CControlSetQuickPrint::PunchConflict() {
  CApiPrinterData* pd = GetPrinterData();
  const PDMAIN* m = GetMainBlock();
  if (!pd || !m) return false;
  // The unit behind the current tray (none: no conflict of the unit).
  const ModelDataRecord* pTray = m->wOutputBin ? pd->GetCurrentOutputBinRecord() : nullptr;
  // The word at 16 of the tray's record is the finisher's number; with 0 no finisher record is
  // looked up and pUnit stays null.
  const WORD wFinisher = ReadMDField<WORD>(pTray, 16);
  const ModelDataRecord* pUnit = wFinisher ? pd->GetMDRecord(16, wFinisher) : nullptr;
  const bool bUnit = pUnit != nullptr;
  const WORD wUnitKind = ReadMDField<WORD>(pUnit, 16);
  // Kind 0 conflicts whatever the paper or edge. The bUnit test is needed because a missing unit
  // must not be taken for one of kind 0.
  if (bUnit && wUnitKind == 0) return true;
  // Stands before the return for a missing unit, so on these models the staple conflict counts
  // even with no finisher behind the tray. A staple word of 0x0201 meets both staple tests: bit 9
  // is set and the low byte is 1.
  if (m_bModelFamily3to5 && (m->Staple.wStaple & Bit(9)) && (m->Staple.wStaple & 0xFF) == 1) return true;
  if (!bUnit) return false;
  const bool bEdgeOn = (m->wFeedingEdge & Bit(9)) != 0;
  const WORD wEdge = m->wFeedingEdge & 0xFF;
  const ModelDataRecord* pPaper = pd->GetDestMediaSize();
  const WORD wFeed = ReadMDField<WORD>(pPaper, 46);
  const WORD wAlt = ReadMDField<WORD>(pPaper, 54);
  const bool bAlt = (m->dwFold2 & Bit(2)) != 0;
  // Feed 4 conflicts with every edge that is switched on, feed 3 just with edges 0 and 1. With
  // feed 3, an edge word of 0x0201 (bit 9, edge 1) conflicts and 0x0202 does not.
  if (wUnitKind == 1 && bEdgeOn && (wFeed == 4 || (wFeed == 3 && (wEdge == 0 || wEdge == 1)))) return true;
  if (wUnitKind == 4 && bEdgeOn) {
    // The second feed word, at 54, has a say only while bit 2 of dwFold2 is set. A feed of 2
    // conflicts here without a look at which edge is chosen.
    if (wFeed == 2 || (bAlt && wAlt == 2)) return true;
    if ((wFeed == 1 || wFeed == 3 || (bAlt && wAlt == 1)) && IsRotatablePaperSize() && (wEdge == 2 || wEdge == 3))
      return true;
  }
  // Reached by units of any other kind and by kinds 1 and 4 when no rule matched; with bit 9 of
  // the edge word clear, neither of those two kinds conflicts.
  return false;
}

// ---- What each tile shows ----------------------------------------------------------

CControlSetQuickPrint::TileLook CControlSetQuickPrint::TileLookOf(int nTile) {
  // No result is kept: the painter and the dots getter each call this and agree as long as the
  // settings and the mouse state have not changed between the calls. Most cases settle bEnabled
  // first, since Pick and DotsOf both take it; a branch that disables the tile later has to
  // replace picture and dots as well.
  TileLook look;
  CApiPrinterData* pd = GetPrinterData();
  const PDMAIN* m = GetMainBlock();
  const PRINTER_SETUP* s = pd ? pd->GetPrinterSetup() : nullptr;
  const DEVMODEW* dm = pd ? pd->GetDevModeW() : nullptr;
  const ModelDataRecord* h = pd ? pd->GetModelHeader() : nullptr;
  // A non-null DEVMODE also proves that pd is set, which the duplex case relies on when it calls
  // pd->IsThisClient(). The model header is not required here.
  if (!m || !s || !dm) return look;
  const bool wp = HasWritePermission();
  const bool bHot = IsTileHot(nTile);
  const ModelHeader header(h);
  const DWORD locks = s->sAdminFlags.dwFlags;
  const DWORD policy = m->Vqpm.dwPolicyFlags;
  const BYTE pdl = s->bPdlId;
  const bool bBooklet = (m->Booklet.wFlags & Bit(0)) != 0;
  const bool bIndexTabs = m->TabPrintSettings.bTabInsert != 0;

  switch (nTile) {
    case kQpOrientation: {
      look.bEnabled = wp;
      const bool bRotated = (m->dwFlags & Bit(2)) != 0;
      static const Variants kPics[4] = {
          {50647, 50652, 50649}, {50635, 50640, 50637}, {50641, 50646, 50642}, {50629, 50634, 50630}};
      // k serves as picture index and, plus one, as place in the cycle: portrait 0, landscape 1,
      // and 2 more when rotated. Rotated landscape gives k = 3, so the enabled picture is 50629
      // and the dots are DotsOf(4, 4), which is 2634.
      int k = -1;
      if (dm->dmOrientation == DMORIENT_PORTRAIT) k = bRotated ? 2 : 0;
      if (dm->dmOrientation == DMORIENT_LANDSCAPE) k = bRotated ? 3 : 1;
      // A DEVMODE with some other orientation value gets neither picture nor dots, and kPics is
      // not read with -1.
      if (k < 0) return look;
      look.nPicture = Pick(kPics[k], look.bEnabled, bHot);
      look.nDots = DotsOf(4, k + 1, !look.bEnabled);
      return look;
    }

    case kQpQuality: {
      look.bEnabled = wp;
      const WORD mode = m->Color.wColorMode & 7;
      const bool bColorLock = (locks & Bit(7)) != 0;
      // Three separate grounds force monochrome: the model's colour-lock option with option bit
      // 10, policy bit 1, or the administrator's colour lock while bColorLockReleased is 0. A
      // value of 1 leads to bFixedMono instead, and further values leave this lock without effect
      // on the tile.
      const bool bForcedMono = (header.Has(model_header::kColourLockOption) && (s->dwOptionFlags & Bit(10))) || (policy & Bit(1)) ||
                               (bColorLock && m->bColorLockReleased == 0);
      const bool bFixedMono = bColorLock && m->bColorLockReleased == 1;
      const bool bLocked = !m_bSheetState && (s->sAdminFlags3.dwFlags & Bit(0));
      const bool bGrey = header.Has(model_header::kAutoColorAndGrays), bCombination = header.Has(model_header::kDualColor);
      // The cycle has two positions without grey, three with grey, and four when the model also
      // has the combination mode and bPdlId is 0 or 1. A model with both abilities and a bPdlId of
      // 4 therefore has three.
      const int n = !bGrey ? 2 : (!bCombination || pdl > 1) ? 3 : 4;
      // Positions in the cycle: colour, grey, monochrome, combination.
      auto position = [&](WORD wMode, bool bUndefinedIsMono) {
        // In the short cycle grey and combination share the first place with colour. The undefined
        // modes 1, 3, 6 and 7 go to the monochrome place just when the caller asks for it.
        if (n == 2) return (wMode == 2 || (bUndefinedIsMono && wMode != 0 && wMode != 4 && wMode != 5)) ? 2 : 1;
        switch (wMode) {
          case 0: return 1;
          case 4: return 2;
          case 2: return 3;
          // In a three-position cycle the combination mode has no place; -1 makes DotsOf return -1
          // and no dots are drawn.
          case 5: return n == 4 ? 4 : -1;
          default: return bUndefinedIsMono ? 3 : 1;
        }
      };
      const int nMonoPosition = n == 2 ? 2 : 3;
      // Has to come before the bLocked test, which shows the stored mode: a forced tile must show
      // monochrome even while the stored mode is still colour.
      if (bForcedMono) {
        look.bEnabled = false;
        look.nPicture = 50725;
        look.nDots = DotsOf(n, nMonoPosition, true);
        return look;
      }
      if (bLocked) {
        look.bEnabled = false;
        // Undefined modes end at the monochrome picture 50725, in step with position(mode, true),
        // which puts them at the monochrome dot.
        look.nPicture = mode == 0 ? 50427 : mode == 4 ? 60061 : mode == 5 ? 61418 : 50725;
        look.nDots = n == 2 ? kDotsOnDisabled : DotsOf(n, position(mode, true), true);
        return look;
      }
      static const Variants kColour{50730, 50733, 50426}, kMono{50724, 50729, 50726}, kGreyPics{60062, 60066, 60065};
      // Without the model's combination ability the three states share 61417, so a stored mode 5
      // looks disabled whatever the mouse does.
      const Variants kComb = bCombination ? Variants{61416, 61413, 61417} : Variants{61417, 61417, 61417};
      if (bFixedMono) look.bEnabled = false;
      // Here undefined modes fall through to the colour pictures, in step with position(mode,
      // false) below, which gives them place 1.
      const Variants& v = mode == 2 ? kMono : mode == 4 ? kGreyPics : mode == 5 ? kComb : kColour;
      look.nPicture = Pick(v, look.bEnabled, bHot);
      // Asks PaintTileLook to refresh the colour row of the settings list. The forced and the
      // locked branch have returned by now, so they do not trigger it.
      if (mode == 2) look.bMonoShown = true;
      look.nDots = bFixedMono ? DotsOf(n, nMonoPosition, true) : DotsOf(n, position(mode, false), !wp);
      return look;
    }

    case kQpCollate: {
      // Used as a code, not as a yes or no: 1 selects the three-position dots below, 0 and 2 share
      // the other branch, and 0 together with dwFlags bit 15 disables the tile.
      const INT nReverse = IsReverseOrderAvailable();
      const bool bImplied = (m->dwFlags & Bit(15)) != 0;
      look.bEnabled = wp && m_bEditable && !(bImplied && nReverse == 0) && pdl != 4;
      const bool bCollate = (m->dwFlags & Bit(7)) != 0;
      const bool bClass2 = (m->dwFlags & Bit(12)) != 0;
      bool e = (m->dwFlags & Bit(3)) != 0;
      // Comparing two bools with != is an exclusive or: option bit 9 turns the shown page order
      // over when all four conditions hold. With e true and option bit 9 set, e becomes false;
      // with that bit clear, e stays as it was.
      if (!(m->dwFlags & Bit(19)) && !header.Has(model_header::kReverseOrderWithheld) && bClass2 && !header.Has(model_header::kReversesNupDuplex))
        e = e != ((s->dwOptionFlags & Bit(9)) != 0);
      static const Variants kPics[4] = {
          {50569, 50574, 50570}, {50465, 50464, 50419}, {50461, 50452, 50462}, {50458, 50455, 50459}};
      // Collation adds 2 to the index and the order adds 1, so a collated tile with e set uses row
      // 3 and shows 50458 when enabled.
      look.nPicture = Pick(kPics[(bCollate ? 2 : 0) + (e ? 1 : 0)], look.bEnabled, bHot);
      const bool d = !look.bEnabled;
      if (nReverse == 1) {
        // Bit 12 changes what the three places mean. With it, uncollated stands at 1 or 3 and
        // collated at 1 or 2; without it, uncollated stays at 1 and collated stands at 2 or 3.
        if (!bCollate) look.nDots = DotsOf(3, (bClass2 && e) ? 3 : 1, d);
        else if (bClass2) look.nDots = DotsOf(3, e ? 2 : 1, d);
        else look.nDots = DotsOf(3, e ? 3 : 2, d);
      } else if (nReverse == 0 || nReverse == 2) {
        if (!bCollate) look.nDots = DotsOf(2, 1, d);
        else if ((m->dwFlags & Bit(19)) || !m_bCollateByDriver) look.nDots = DotsOf(2, 2, d);
        else look.nDots = DotsOf(3, 2, d);
      }
      return look;
    }

    case kQpDuplex: {
      if (!ModelKnowsDuplex()) return look;
      const bool bManualModel = header.Has(model_header::kManualDuplexModel);
      const bool bStandard = header.Has(model_header::kDuplexStandard), bOptional = header.Has(model_header::kDuplexUnit);
      const bool bInstalled = (s->dwOptionFlags & Bit(0)) != 0;
      const bool bAvailable = (m->Duplex.wFlags & Bit(3)) != 0;
      const bool bOn = (m->Duplex.wFlags & Bit(0)) != 0, bManual = (m->Duplex.wFlags & Bit(1)) != 0;
      const WORD wMode = m->Duplex.wDuplex & 0x3FFF;
      // Set before the branches, so the overlay goes on top of whichever picture they choose.
      // Without a model header the abilities are unknown and the h test leaves the overlay off.
      look.bOverlay = h && !bManualModel && !bStandard && !bInstalled;
      if ((bOptional && !bStandard && !bInstalled) || !bAvailable) {
        look.nPicture = 50588;
        look.nDots = kDotsFirstOfThreeDisabled;
      } else if (bManualModel && pd->IsThisClient()) {
        look.nPicture = bHot ? 50592 : 50587;
        look.nDots = kDotsFirstOfThreeDisabled;
      } else {
        look.bEnabled = wp && !bBooklet && m_bEditable;
        const bool d = !look.bEnabled;
        static const Variants kOff{50587, 50592, 50588}, kLong{50575, 50580, 50577}, kShort{50581, 50586, 50583};
        // The manual flag counts as two-sided just on a manual-duplex model; elsewhere it leads to
        // the last branch below.
        const bool bSideOn = bOn || (bManual && bManualModel);
        if (!bOn && !bManual) {
          look.nPicture = Pick(kOff, look.bEnabled, bHot);
          look.nDots = DotsOf(3, 1, d);
        } else if (bSideOn && wMode == 2) {
          look.nPicture = Pick(kLong, look.bEnabled, bHot);
          look.nDots = DotsOf(3, 2, d);
        } else if (bSideOn && wMode == 3) {
          look.nPicture = Pick(kShort, look.bEnabled, bHot);
          look.nDots = DotsOf(3, 3, d);
        } else {
          // Reached by settings that do not fit together. On a model without manual duplex, flags
          // of 0x000A (bits 3 and 1) are neither off nor validly on, and so is a mode other than 2
          // or 3 with duplex on. PaintTileLook then disables the tile and draws nothing.
          look.bEnabled = false;
          look.nPicture = -1;
          look.nDots = -1;
        }
        // Comes after the normal look because it replaces it. Lock bit 14 bites while both duplex
        // flags are clear; a tile already showing a two-sided mode keeps its look.
        if (bAvailable && (locks & Bit(14)) && !bOn && !bManual) {
          look.nPicture = 50588;
          look.bEnabled = false;
          look.nDots = kDotsFirstOfThreeDisabled;
        }
      }
      return look;
    }

    case kQpNup: {
      look.bEnabled = wp;
      const WORD wPages = m->Nup.wPagesPerSheet;
      // Page counts other than 2 and 4 take place 1, which also keeps k - 1 inside kPics.
      const int k = wPages == 2 ? 2 : wPages == 4 ? 3 : 1;
      // Returns before the lock is looked at, with the dots of the nearest place: 16 pages give k
      // = 1 and DotsOf(3, 1, true), which is 2678.
      if (wPages > 4 || IsLongPaper()) {
        look.bEnabled = false;
        look.nPicture = 50438;
        look.nDots = DotsOf(3, k, true);
        return look;
      }
      look.bEnabled = wp && !bBooklet && m_bEditable && !(header.Has(model_header::kFullBleedRestriction) && (m->wFullBleed & Bit(0)));
      static const Variants kPics[3] = {{50437, 50434, 50438}, {50653, 50658, 50655}, {50659, 50664, 50661}};
      look.nPicture = Pick(kPics[k - 1], look.bEnabled, bHot);
      look.nDots = DotsOf(3, k, !look.bEnabled);
      // Lock bit 15 concerns one page per sheet and no other count, and policy bit 3 lifts it. It
      // also needs one of three states: bColorLockReleased at 0, bIdTrackingUnlocked at 1 or
      // m_bUnlockedHere at 1.
      if (wPages == 1 && !(policy & Bit(3)) && (locks & Bit(15)) &&
          (m->bColorLockReleased == 0 || m->bIdTrackingUnlocked == 1 || m_bUnlockedHere == 1)) {
        look.nPicture = 50439;
        look.bEnabled = false;
        look.nDots = kDotsFirstOfThreeDisabled;
      }
      return look;
    }

    case kQpLeanPrint: {
      look.bEnabled = wp;
      // Four bits hold the level, and any value but 0 counts as on. Flags of 0x00300000 give level
      // 3, hence the on pictures and the second dot.
      const DWORD level = (m->dwFlags >> 20) & 0xF;
      const bool bLock = (locks & Bit(19)) || (policy & Bit(5));
      if (!IsColorModeOptionAvailable() || bLock) {
        look.bEnabled = false;
        look.nPicture = level ? 50600 : 50594;
        look.nDots = (bLock && level) ? kDotsOnDisabled : kDotsOffDisabled;
        return look;
      }
      static const Variants kOn{50599, 50604, 50594}, kOff{50593, 50598, 50594};
      look.nPicture = Pick(level ? kOn : kOff, look.bEnabled, bHot);
      look.nDots = DotsOf(2, level ? 2 : 1, !look.bEnabled);
      return look;
    }

    case kQpStaple: {
      if (!AnyTrayStaples()) return look;
      look.bEnabled = wp;
      const bool bOn = (m->Staple.wStaple & Bit(9)) != 0;
      const WORD wMode = (m->Booklet.wFlags >> 12) & 3;
      // All of these must hold for the folding branch: booklet on in mode 1, staple low byte 1 and
      // a tray that folds. StapleBookletFixed wants mode 0, so the two cannot both be true.
      const bool bFold = bBooklet && wMode == 1 && (m->Staple.wStaple & 0xFF) == 1 && HasFoldingOutputTray();
      // Sets flag, picture and dots together, so a branch that turns the tile off cannot leave the
      // dots of an enabled one behind. It works on look by reference.
      auto disabled = [&](INT nPicture, INT nDots) {
        look.bEnabled = false;
        look.nPicture = nPicture;
        look.nDots = nDots;
      };
      // The tests run from the most general obstacle to the most special, and the first hit
      // decides. A missing stapler thus hides the booklet and tray rules, which would otherwise
      // offer an enabled picture.
      if (!m_bStapleAvailable || pdl == 7) {
        disabled(50368, kDotsOffDisabled);
        // The overlay marks a stapler that is not available; a tile blocked because bPdlId is 7,
        // or shown without write permission, goes without it.
        look.bOverlay = pdl != 7 && wp;
      } else if (bFold) {
        if (bOn) disabled(50719, kDotsOnDisabled);
        else look.nPicture = Pick({50385, 50717, 50368}, look.bEnabled, bHot);
        if (!bOn) look.nDots = DotsOf(2, 1, !look.bEnabled);
      } else if (StapleBookletFixed()) {
        // Shown as on, because the booklet brings its staple along, yet disabled, so the user
        // cannot take it away here.
        disabled(50719, kDotsOnDisabled);
      } else if (!IsStapleAllowedOnCurrentTray()) {
        disabled(50368, kDotsOffDisabled);
      } else if (!bBooklet || m_nSaddleTray) {
        // Needs either no booklet or a saddle tray; a booklet without a saddle tray falls to the
        // last branch and is shown as off.
        static const Variants kOff{50385, 50717, 50368}, kOnPics{50718, 50723, 50719};
        look.nPicture = Pick(bOn ? kOnPics : kOff, look.bEnabled, bHot);
        look.nDots = DotsOf(2, bOn ? 2 : 1, !wp);
      } else {
        disabled(50368, kDotsOffDisabled);
      }
      // Must stay last: inserted index tabs overrule every branch above. bOverlay is not reset by
      // it.
      if (bIndexTabs) disabled(50368, kDotsOffDisabled);
      return look;
    }

    case kQpPunch: {
      if (!IsPunchModel()) return look;
      look.bEnabled = wp;
      auto disabled = [&]() {
        look.bEnabled = false;
        look.nPicture = 50684;
        look.nDots = kDotsOffDisabled;
      };
      if (pdl == 7) {
        disabled();
        return look;
      }
      const bool bOn = (m->Punch.wPunch & Bit(15)) != 0;
      const bool bAvailable = IsPunchAvailable();
      // The cheap flag tests come first, so PunchConflict and its record lookups run only when
      // nothing else has blocked the tile.
      if ((m->dwFlags & Bit(6)) || !m_bPunchAvailable || !bAvailable || PunchConflict()) {
        disabled();
        // Tells the two kinds of obstacle apart: the overlay appears when m_bPunchAvailable is
        // off, not for a clash with paper, edge or staple.
        look.bOverlay = !m_bPunchAvailable;
      } else {
        const WORD wKind = s->wFinisherType;
        static const Variants kOff{50683, 50688, 50684}, kFour{50677, 50682, 50678}, kNone{50684, 50684, 50684},
            kOther{50665, 50670, 50666};
        // With punching on, the finisher type picks the set: 4 has its own pictures, 0 shows the
        // disabled one in all three states, and other types share kOther.
        const Variants& v = !bOn ? kOff : wKind == 4 ? kFour : wKind == 0 ? kNone : kOther;
        look.nPicture = Pick(v, look.bEnabled, bHot);
        look.nDots = DotsOf(2, bOn ? 2 : 1, !(wp && bAvailable));
      }
      // As with staples, index tabs have the last word over whatever was chosen above.
      if (bIndexTabs) disabled();
      return look;
    }

    default: return look;
  }
}

// ---- Painting a tile ------------------------------------------------------------

void CControlSetQuickPrint::PaintTileLook(int nTile, PAINTSTRUCT* ps) {
  if (nTile < 0 || nTile >= kTiles) return;
  const TileLook look = TileLookOf(nTile);
  // Stored before the early return below, so the flag is up to date even for a tile that draws
  // nothing.
  m_bTileEnabled[nTile] = look.bEnabled ? 1 : 0;
  HWND hPage = GetPageWindow();
  if (nTile != kQpCollate && hPage) {
    // The orientation label follows the page's editable state rather than the tile's look; the
    // collate label is left alone by the test above.
    const bool bLabel = nTile == kQpOrientation ? m_bEditable != 0 : look.bEnabled;
    if (HWND hLabel = GetDlgItem(hPage, kQpLabelIds[nTile])) EnableWindow(hLabel, bLabel ? TRUE : FALSE);
  }
  if (nTile == kQpDuplex) DebugPrint("duplex bmp id =%d\n", look.nPicture);
  if (look.bMonoShown) {
    if (CPanelDlg* pPanel = LivePanel(); pPanel && pPanel->GetSettingsList())
      pPanel->GetSettingsList()->UpdateColor(2, nullptr);
  }
  // Placed after the label and settings-row updates on purpose: a tile without a picture still has
  // to have its label switched.
  if (look.nPicture < 0) return;
  UINT nCaption = kCaptions[nTile];
  // The low byte of a Windows language id is enough here: 0x0411 gives 0x11, which is 17.
  if (nTile == kQpNup && (m_wLanguage & 0xFF) == 17) nCaption = kNupCaptionJapanese;
  // The three arrays run in parallel: caption as text, then the value picture 14 pixels below it,
  // then the dots directly under that picture. A kind of 0 means a string id, 1 a picture id.
  const INT ids[3] = {static_cast<INT>(nCaption), look.nPicture, look.nDots};
  static const INT kGaps[3] = {0, 14, 0};
  static const BYTE kKinds[3] = {0, 1, 1};
  DrawTileItems(ps, kQpTileIds[nTile], ids, kGaps, 3, kKinds);
  // Drawn after the items so that it lies on top of the value picture, at the tile's right edge.
  if (look.bOverlay && (nTile == kQpDuplex || nTile == kQpStaple || nTile == kQpPunch))
    DrawTilePicture(hPage, kQpTileIds[nTile], ps, kOverlayPicture, kOverlayTop, FALSE, TRUE);
}

void CControlSetQuickPrint::PaintOrientationTile(PAINTSTRUCT* ps) { PaintTileLook(kQpOrientation, ps); }
void CControlSetQuickPrint::PaintQualityTile(PAINTSTRUCT* ps) { PaintTileLook(kQpQuality, ps); }
void CControlSetQuickPrint::PaintCollateTile(PAINTSTRUCT* ps) { PaintTileLook(kQpCollate, ps); }
void CControlSetQuickPrint::PaintDuplexTile(PAINTSTRUCT* ps) { PaintTileLook(kQpDuplex, ps); }
void CControlSetQuickPrint::PaintNupTile(PAINTSTRUCT* ps) { PaintTileLook(kQpNup, ps); }
void CControlSetQuickPrint::PaintLeanPrintTile(PAINTSTRUCT* ps) { PaintTileLook(kQpLeanPrint, ps); }
void CControlSetQuickPrint::PaintStapleTile(PAINTSTRUCT* ps) { PaintTileLook(kQpStaple, ps); }
void CControlSetQuickPrint::PaintPunchTile(PAINTSTRUCT* ps) { PaintTileLook(kQpPunch, ps); }

// The getters draw nothing and do not use the paint structure. A result of -1 means that the tile
// has no dots at present.
INT CControlSetQuickPrint::GetOrientationDots(PAINTSTRUCT*) { return TileLookOf(kQpOrientation).nDots; }
INT CControlSetQuickPrint::GetQualityDots(PAINTSTRUCT*) { return TileLookOf(kQpQuality).nDots; }
INT CControlSetQuickPrint::GetCollateDots(PAINTSTRUCT*) { return TileLookOf(kQpCollate).nDots; }
INT CControlSetQuickPrint::GetDuplexDots(PAINTSTRUCT*) { return TileLookOf(kQpDuplex).nDots; }
INT CControlSetQuickPrint::GetNupDots(PAINTSTRUCT*) { return TileLookOf(kQpNup).nDots; }
INT CControlSetQuickPrint::GetLeanPrintDots(PAINTSTRUCT*) { return TileLookOf(kQpLeanPrint).nDots; }
INT CControlSetQuickPrint::GetStapleDots(PAINTSTRUCT*) { return TileLookOf(kQpStaple).nDots; }
INT CControlSetQuickPrint::GetPunchDots(PAINTSTRUCT*) { return TileLookOf(kQpPunch).nDots; }

// ---- Hand-cursor tests ------------------------------------------------------------

bool CControlSetQuickPrint::HandIf(bool bClickable, HWND hTile, HWND hCursor) {
  // The hTile test matters when a tile is missing: two null handles would compare equal and the
  // hand would show over nothing. Write permission and the editable state are checked here for all
  // five tests below.
  if (!bClickable || !HasWritePermission() || !m_bEditable || !hTile || hTile != hCursor) return false;
  // A predefined system cursor is shared, so it must not be destroyed afterwards.
  SetCursor(LoadCursorW(nullptr, IDC_HAND));
  return true;
}

bool CControlSetQuickPrint::IsLeanPrintTileClickable(HWND hTile, HWND hCursor) {
  CApiPrinterData* pd = GetPrinterData();
  const PDMAIN* m = GetMainBlock();
  const PRINTER_SETUP* s = pd ? pd->GetPrinterSetup() : nullptr;
  // The same two lock bits and option test that disable the tile in TileLookOf; a change to one
  // place has to be made in the other. The current level does not matter.
  const bool ok = m && s && IsColorModeOptionAvailable() && !(s->sAdminFlags.dwFlags & Bit(19)) &&
                  !(m->Vqpm.dwPolicyFlags & Bit(5));
  return HandIf(ok, hTile, hCursor);
}

bool CControlSetQuickPrint::IsNupTileClickable(HWND hTile, HWND hCursor) {
  CApiPrinterData* pd = GetPrinterData();
  const PDMAIN* m = GetMainBlock();
  const PRINTER_SETUP* s = pd ? pd->GetPrinterSetup() : nullptr;
  if (!m || !s) return false;
  const DWORD locks = s->sAdminFlags.dwFlags;
  // Here lock bit 15 counts together with bit 20. Locks of 0x00108000 have both bits and refuse
  // the hand at one page per sheet; at 2 or 4 pages they do not.
  const bool bLockInForce = (locks & Bit(15)) && (locks & Bit(20));
  const bool bBlocked = ModelHeader(pd->GetModelHeader()).Has(model_header::kFullBleedRestriction) && (m->wFullBleed & Bit(0));
  const bool ok = !(bLockInForce && m->Nup.wPagesPerSheet == 1) && !IsLongPaper() && !bBlocked &&
                  m->Nup.wPagesPerSheet <= 4 && !(m->Booklet.wFlags & Bit(0));
  return HandIf(ok, hTile, hCursor);
}

bool CControlSetQuickPrint::IsDuplexTileClickable(HWND hTile, HWND hCursor) {
  CApiPrinterData* pd = GetPrinterData();
  const PDMAIN* m = GetMainBlock();
  const PRINTER_SETUP* s = pd ? pd->GetPrinterSetup() : nullptr;
  if (!m || !s) return false;
  const DWORD locks = s->sAdminFlags.dwFlags;
  // Off means that neither the automatic nor the manual flag is set. Lock bit 14 refuses the click
  // in that state alone, so duplex that is already on can still be clicked.
  const bool bOff = !(m->Duplex.wFlags & (Bit(0) | Bit(1)));
  const bool bManualModel = ModelHeader(pd->GetModelHeader()).Has(model_header::kManualDuplexModel);
  const bool ok = !(m->Vqpm.dwPolicyFlags & Bit(6)) && !((locks & Bit(14)) && (locks & Bit(20)) && bOff) &&
                  ModelKnowsDuplex() && !(m->Booklet.wFlags & Bit(0)) && (m->Duplex.wFlags & Bit(3)) &&
                  !(bManualModel && pd->IsThisClient());
  return HandIf(ok, hTile, hCursor);
}

bool CControlSetQuickPrint::IsStapleTileClickable(HWND hTile, HWND hCursor) {
  CApiPrinterData* pd = GetPrinterData();
  const PDMAIN* m = GetMainBlock();
  const PRINTER_SETUP* s = pd ? pd->GetPrinterSetup() : nullptr;
  if (!m || !s) return false;
  // Leaves out the index-tab and folding rules of the painter, but shares StapleBookletFixed and
  // the tray test with it. A booklet passes only with a saddle tray.
  const bool ok = AnyTrayStaples() && s->bPdlId != 7 && m_bStapleAvailable && !StapleBookletFixed() &&
                  IsStapleAllowedOnCurrentTray() && (!(m->Booklet.wFlags & Bit(0)) || m_nSaddleTray);
  return HandIf(ok, hTile, hCursor);
}

bool CControlSetQuickPrint::IsPunchTileClickable(HWND hTile, HWND hCursor) {
  CApiPrinterData* pd = GetPrinterData();
  const PDMAIN* m = GetMainBlock();
  const PRINTER_SETUP* s = pd ? pd->GetPrinterSetup() : nullptr;
  if (!m || !s) return false;
  // PunchConflict stands last because && stops at the first false, which spares its record lookups
  // for a tile that is blocked anyway.
  const bool ok = IsPunchModel() && s->bPdlId != 7 && !(m->dwFlags & Bit(6)) && m_bPunchAvailable &&
                  IsPunchAvailable() && !PunchConflict();
  return HandIf(ok, hTile, hCursor);
}

// ---- Titles and the lock picture ---------------------------------------------------

void CControlSetQuickPrint::PaintTileTitle(INT nTile, HWND hTitle, PAINTSTRUCT* ps) {
  if (nTile < 0 || nTile >= kTiles || !hTitle || !ps) return;
  // This and the next two tests match the early returns of TileLookOf, so a tile the model does
  // not have shows no title either.
  if (nTile == kQpDuplex && !ModelKnowsDuplex()) return;
  if (nTile == kQpStaple && !AnyTrayStaples()) return;
  if (nTile == kQpPunch && !IsPunchModel()) return;
  HWND hParent = GetParent(hTitle);
  // The title is a control of its own, so it is addressed through its own parent and id instead of
  // the tile's.
  DrawTilePicture(hParent, GetDlgCtrlID(hTitle), ps, kTitlePictures[nTile], 0, FALSE, FALSE);
}

void CControlSetQuickPrint::PaintLockButtonPicture(PAINTSTRUCT* ps) {
  HWND hPage = GetPageWindow();
  if (!m_bLockShown || !ps || !hPage) return;
  DrawPngInDlgItem(hPage, ps->hdc, kLockPicture, kQpLockButton);
}

// ---- Drawing primitives ------------------------------------------------------------------

bool CControlSetQuickPrint::DrawTileItems(PAINTSTRUCT* ps, INT nCtrlId, const INT* pItemIds, const INT* pGaps,
                                          INT nCount, const BYTE* pKinds) {
  if (!ps || !pItemIds || !pGaps || !pKinds || nCount < 1) return false;
  HWND hPage = GetPageWindow();
  // Running top edge of the next item. With a caption 16 high, the 14-pixel gap puts the picture
  // at 30, and a picture 40 high puts the dots at 70.
  INT nTop = 0;
  // An id of -1 ends the list, so nothing after it is drawn. An item that fails returns 0 and
  // takes no room, and the next one moves up.
  for (INT i = 0; i < nCount && pItemIds[i] != -1 && nTop >= 0; ++i) {
    nTop += pGaps[i];
    const UINT id = static_cast<UINT>(pItemIds[i]);
    nTop += pKinds[i] == 0 ? DrawTileText(hPage, nCtrlId, ps, id, nTop)
                           : DrawTilePicture(hPage, nCtrlId, ps, id, nTop, FALSE, FALSE);
  }
  // Says that the arguments were usable, not that each item was drawn.
  return true;
}

INT CControlSetQuickPrint::DrawTileText(HWND hPage, INT nCtrlId, PAINTSTRUCT* ps, UINT nStringId, INT nTopOffset) {
  CApiPrinterData* pd = GetPrinterData();
  HWND hTile = hPage ? GetDlgItem(hPage, nCtrlId) : nullptr;
  if (!pd || !hTile || !ps || !ps->hdc) return 0;
  HFONT hFont = CreateTabFont(hTile);
  if (!hFont) return 0;
  const std::u16string text = TileCaptionText(nStringId);
  RECT rc{};
  GetClientRect(hTile, &rc);
  rc.top += nTopOffset;
  HDC hdc = ps->hdc;
  // RestoreDC brings back the caller's font and both colours in one go, so the shared paint DC
  // leaves here as it came.
  const int nSaved = SaveDC(hdc);
  SelectObject(hdc, hFont);
  // The background is sampled once and then kept for all captions, which is why it must happen
  // before any text covers the pixel. GetPixel gives CLR_INVALID for a point outside the clipping
  // region, hence the second corner and then the system colour.
  if (m_crTextBack == CLR_INVALID) {
    COLORREF c = GetPixel(hdc, rc.left, rc.top);
    if (c == CLR_INVALID) c = GetPixel(hdc, rc.right - 1, rc.bottom - 1);
    if (c == CLR_INVALID) c = GetSysColor(COLOR_WINDOW);
    m_crTextBack = c;
  }
  SetTextColor(hdc, kCaptionColour);
  SetBkColor(hdc, m_crTextBack);
  // The height it returns is what DrawTileItems adds to place the picture below; -1 makes it read
  // up to the terminator.
  const int nHeight = DrawTextW(hdc, text.c_str(), -1, &rc, TileCaptionFormat());
  RestoreDC(hdc, nSaved);
  return nHeight;
}

std::u16string CControlSetQuickPrint::TileCaptionText(UINT nStringId) {
  WCHAR text[kCaptionChars + 1] = {};
  if (CApiPrinterData* pd = GetPrinterData()) pd->GetString(nStringId, text, kCaptionChars, nullptr, 0);
  // Index 260 is the spare last element, so the text ends inside the buffer even if GetString
  // filled all 260 places. Without printer data the buffer stays zeroed and the caption is empty.
  text[kCaptionChars] = u'\0';
  // Only the colon that ends the caption goes, in every language (a
  // Vietnamese caption keeps what follows a colon inside it).
  if (CPanelDlg* pPanel = LivePanel(); pPanel && pPanel->GetSettingsList())
    pPanel->GetSettingsList()->StripTrailingColon(text);
  StripMnemonic(text);
  return text;
}

UINT CControlSetQuickPrint::TileCaptionFormat() const {
  // One centred line; a caption wider than its tile ends in "..." after its
  // last whole word that fits.
  UINT format = DT_CENTER | DT_SINGLELINE | DT_WORD_ELLIPSIS;
  const BYTE lang = m_wLanguage & 0xFF;
  // These low bytes of the language id get right-to-left reading order; 0x0401, for one, gives 1.
  if (lang == 1 || lang == 13 || lang == 41) format |= DT_RTLREADING;
  return format;
}

RECT CControlSetQuickPrint::PlaceTilePicture(INT nAreaWidth, INT nAreaHeight, INT nPictureWidth, INT nPictureHeight,
                                            bool bHighDpi, bool bMediumDpi, bool bRightAligned) {
  INT cx = nPictureWidth, cy = nPictureHeight;
  if (bHighDpi || bMediumDpi) {
    // Enlarges by 3/2 or by 5/4, and the high setting wins if both are given. Multiplying before
    // dividing keeps the fraction until the end: 50 * 5 / 4 is 62.
    const INT num = bHighDpi ? 3 : 5, den = bHighDpi ? 2 : 4;
    // Just the enlarged size is capped to the area, and each side by itself, so a picture that
    // hits one limit changes its proportions. An unscaled picture keeps its full size.
    cx = std::min(nAreaWidth, nPictureWidth * num / den);
    cy = std::min(nAreaHeight, nPictureHeight * num / den);
  }
  // A centred picture starts at least 1 pixel from the left, even when it is wider than the area.
  // A 48 by 40 picture at high DPI in an area of 100 by 80 becomes 72 by 60 and starts at (100 -
  // 72) / 2 = 14.
  const INT x = bRightAligned ? nAreaWidth - cx : std::max(1, (nAreaWidth - cx) / 2);
  return RECT{x, 0, x + cx, cy};
}

// Loads and decodes the PNG just to read its dimensions; the drawing itself is left to
// DrawPngResource. On false the caller must not use the size.
bool CControlSetQuickPrint::PictureSize(UINT nPictureId, SIZE* pSize) {
  if (!GetResourceInstance()) InitResourceInstance();
  HINSTANCE hModule = GetResourceInstance();
  // Falls back to the module that created the page window when no resource module is set even
  // after the initialisation.
  if (!hModule && GetPageWindow())
    hModule = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(GetPageWindow(), GWLP_HINSTANCE));
  HRSRC hRes = hModule ? FindResourceW(hModule, MAKEINTRESOURCEW(nPictureId), u"PNGS") : nullptr;
  CxImage image;
  if (!hRes || !image.LoadResource(hRes, CXIMAGE_FORMAT_PNG, hModule) || !image.IsValid()) return false;
  pSize->cx = static_cast<LONG>(image.GetWidth());
  pSize->cy = static_cast<LONG>(image.GetHeight());
  return pSize->cx > 0 && pSize->cy > 0;
}

// Returns the height it used, which DrawTileItems adds to its running top; 0 means that nothing
// was drawn.
INT CControlSetQuickPrint::DrawTilePicture(HWND hPage, INT nCtrlId, PAINTSTRUCT* ps, UINT nPictureId, INT nTopOffset,
                                           BOOL, BOOL bRightAligned) {
  CApiPrinterData* pd = GetPrinterData();
  HWND hControl = hPage ? GetDlgItem(hPage, nCtrlId) : nullptr;
  if (!hControl || !ps || !ps->hdc) return 0;
  RECT rc{};
  GetClientRect(hControl, &rc);
  // The room left below the offset, not the whole tile; at 0 or less the picture is not even
  // loaded.
  const INT nWidth = rc.right - rc.left, nHeight = rc.bottom - rc.top - nTopOffset;
  SIZE picture{};
  if (nHeight <= 0 || !PictureSize(nPictureId, &picture)) {
    zv::ui::NotePictureDraw(hControl, 0, nPictureId, false);
    return 0;
  }
  const RECT place = PlaceTilePicture(nWidth, nHeight, picture.cx, picture.cy, pd && pd->IsHighDpiScreen(),
                                      pd && pd->IsMediumDpiScreen(), bRightAligned != FALSE);
  PngPlacement placement{};
  placement.nPictureId = nPictureId;
  placement.bTransparent = true;
  // PlaceTilePicture works from a top of 0, so the offset is added to both edges here.
  // placement.nTopOffset is set to 0 because the rectangle already contains it.
  placement.rect = RECT{place.left, nTopOffset, place.right, nTopOffset + place.bottom};
  placement.nTopOffset = 0;
  placement.size = SIZE{place.right - place.left, place.bottom};
  DrawPngResource(hControl, ps->hdc, placement);
  return place.bottom;
}
