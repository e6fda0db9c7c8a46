// The gutter rules of the sheet placement: the decision tables of pages
// printed one per sheet (kept as data below) and the crossing and direction
// rules of N-up and booklet sheets.
#include "uifeat/gutter_shift.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace gutter {
namespace {

// pdMain bits read here.
constexpr DWORD kDocGutterOff = 1u << 17;   // +16: reduce-to-fit off
constexpr WORD kDuplexOn = 1u << 0;         // +64
constexpr WORD kManualDuplex = 1u << 1;     // +64
constexpr WORD kDuplexModeMask = 0x3FFF;    // +66
constexpr WORD kBookletOn = 1u << 0;        // +68
constexpr WORD kBookletModeOne = 1;         // +68 bits 14-15: printed one page per sheet
constexpr DWORD kNupSheetTurned = 1u << 3;  // +504
constexpr WORD kEdgeOn = 1u << 9;           // +902
constexpr DWORD kModelBindingEdge = 1u << 17;  // model header +210

constexpr WORD kLongEdgeDuplex = 2;
constexpr WORD kShortEdgeDuplex = 3;

// Table cells: 'S' straight plus, 's' straight minus, 'C' crossed plus,
// 'c' crossed minus.
Shift FromCell(char c) {
  switch (c) {
    case 'S': return Shift::kStraightPlus;
    case 's': return Shift::kStraightMinus;
    case 'C': return Shift::kCrossedPlus;
    case 'c': return Shift::kCrossedMinus;
    default: return Shift::kNone;
  }
}

// The page layouts and sides the tables have a row group for.
enum Layout {
  kNoDuplexPortrait,
  kNoDuplexLandscape,
  kPortraitLongFront,
  kPortraitLongBack,
  kPortraitOtherFront,
  kPortraitOtherBack,
  kLandscapeShortFront,
  kLandscapeShortBack,
  kLandscapeOtherFront,
  kLandscapeOtherBack,
  kLayoutCount
};

// Edge codes 0 to 3: per layout and edge, the four columns O=1 not long-edge
// feed, O=1 long-edge feed, O=2 not long-edge feed, O=2 long-edge feed.
constexpr const char* kTableA[kLayoutCount][4] = {
    {"CSSC", "CsSc", "SSCC", "ssCC"},  // no duplex, portrait
    {"SCCS", "cCcs", "CCSS", "ccss"},  // no duplex, landscape
    {"CSSC", "Cssc", "SSCC", "ssCC"},  // portrait, long-edge duplex, front
    {"cssc", "cSSC", "SSCC", "ssCC"},  // portrait, long-edge duplex, back
    {"CSSC", "Cssc", "SSCC", "ssCC"},  // portrait, other duplex, front
    {"CSSC", "Cssc", "sscc", "SScc"},  // portrait, other duplex, back
    {"SCCS", "sCcs", "CCSS", "ccss"},  // landscape, short-edge duplex, front
    {"SCCS", "sCcs", "ccss", "CCSS"},  // landscape, short-edge duplex, back
    {"SCCS", "sCcs", "CCSS", "ccss"},  // landscape, other duplex, front
    {"sccs", "ScCS", "CCSS", "ccss"},  // landscape, other duplex, back
};

// Edge code 4: per layout, the same four columns, each with four codes. In
// the columns without long-edge feed they are chosen by F (F0 portrait, F1
// landscape) and the sub-field (A for O=1, B for O=2): F=2 with sub-field 0-1,
// F=2 with 2-3, F!=2 with 0-1, F!=2 with 2-3. In the long-edge-feed columns
// they are for the sub-field (A portrait, B landscape) 0, 1, 2 and 3.
constexpr const char* kTableB[kLayoutCount][4] = {
    {"CScs", "SsSs", "SCsc", "CcCc"},  // no duplex, portrait
    {"SCsc", "CcCc", "CScs", "SsSs"},  // no duplex, landscape
    {"CScs", "SsSs", "SCsc", "CcCc"},  // portrait, long-edge duplex, front
    {"cSCs", "sSSs", "sCSc", "cCCc"},  // portrait, long-edge duplex, back
    {"CScs", "SsSs", "SCsc", "CcCc"},  // portrait, other duplex, front
    {"CscS", "SssS", "ScsC", "CccC"},  // portrait, other duplex, back
    {"SCsc", "CcCc", "CScs", "SsSs"},  // landscape, short-edge duplex, front
    {"ScsC", "CccC", "CscS", "SssS"},  // landscape, short-edge duplex, back
    {"SCsc", "CcCc", "CScs", "SsSs"},  // landscape, other duplex, front
    {"sCSc", "cCCc", "cSCs", "sSSs"},  // landscape, other duplex, back
};

Layout LayoutOf(const Inputs& in, bool bBackSide) {
  if (!in.bDuplex && !in.bManualDuplex) return in.bPortrait ? kNoDuplexPortrait : kNoDuplexLandscape;
  if (in.bPortrait) {
    if (in.wDuplexMode == kLongEdgeDuplex) return bBackSide ? kPortraitLongBack : kPortraitLongFront;
    return bBackSide ? kPortraitOtherBack : kPortraitOtherFront;
  }
  if (in.wDuplexMode == kShortEdgeDuplex) return bBackSide ? kLandscapeShortBack : kLandscapeShortFront;
  return bBackSide ? kLandscapeOtherBack : kLandscapeOtherFront;
}

// A float number of dots as a 32-bit value; 0 when it is not one.
LONG ToDots(double dValue) {
  constexpr double kMax = std::numeric_limits<LONG>::max();
  constexpr double kMin = std::numeric_limits<LONG>::min();
  if (!std::isfinite(dValue) || dValue >= kMax || dValue <= kMin) return 0;
  return static_cast<LONG>(dValue);
}

// A gutter width: a negative setting (the settings refuse one; a received
// DEVMODE may carry it) counts as no gutter.
LONG WidthDots(double dInches, SHORT dmPrintQuality) {
  const LONG l = ToDots(dInches * dmPrintQuality);
  return l > 0 ? l : 0;
}

}  // namespace

Inputs ReadInputs(const PDMAIN& main, DWORD dwModelCaps210, bool bLongEdgeFeed, SHORT dmOrientation) {
  Inputs in;
  const WORD wEdge = main.wFeedingEdge;
  const WORD wEdge2 = main.wFeedingEdge2;
  in.bBindingEdge = (dwModelCaps210 & kModelBindingEdge) && (wEdge & kEdgeOn);
  in.bEdge = static_cast<BYTE>(wEdge & 0xFF);
  in.bEdgeOrientation = static_cast<BYTE>((wEdge >> 10) & 3);
  in.bSubA = static_cast<BYTE>((wEdge >> 12) & 3);
  in.bSubB = static_cast<BYTE>((wEdge >> 14) & 3);
  in.bF0 = static_cast<BYTE>(wEdge2 & 3);
  in.bF1 = static_cast<BYTE>((wEdge2 >> 2) & 3);
  in.bLongEdgeFeed = bLongEdgeFeed;
  in.bPortrait = dmOrientation == 1;
  in.bDuplex = (main.Duplex.wFlags & kDuplexOn) != 0;
  in.bManualDuplex = (main.Duplex.wFlags & kManualDuplex) != 0;
  in.wDuplexMode = static_cast<WORD>(main.Duplex.wDuplex & kDuplexModeMask);
  in.bReduceToFit = (main.dwFlags & kDocGutterOff) == 0;
  in.bSheetTurned = (main.Nup.dwFlags & kNupSheetTurned) != 0;
  in.bBookletMode1 = (main.Booklet.wFlags & kBookletOn) && GetBookletLayout(main) == kBookletModeOne;
  return in;
}

Widths ComputeWidths(const PDMAIN& main, SHORT dmPrintQuality, bool bHalfSize) {
  Widths w;
  if (main.Booklet.wFlags & kBookletOn) return w;
  w.lLong = WidthDots(main.Binding.dGutter, dmPrintQuality);
  w.lShort = WidthDots(main.Binding.dGutterY, dmPrintQuality);
  if (bHalfSize) {
    w.lLong /= 2;
    w.lShort /= 2;
  }
  return w;
}

Widths ReduceForZoom(Widths widths, float fZoom, LONG lPaperWidth, LONG lPaperHeight, INT nSideCount,
                     bool bReduceToFit) {
  if (!(fZoom < 1.0f) || nSideCount % 2 != 0 || bReduceToFit) return widths;
  const LONG dx = ToDots((1.0 - static_cast<double>(fZoom)) * lPaperWidth);
  const LONG dy = ToDots((1.0 - static_cast<double>(fZoom)) * lPaperHeight);
  // What the zoom leaves free is never negative: a negative paper size (no
  // page has one) leaves the widths as they are.
  if (dx < 0 || dy < 0) return widths;
  widths.lLong = dx < widths.lLong ? widths.lLong - dx : 0;
  widths.lShort = dy < widths.lShort ? widths.lShort - dy : 0;
  return widths;
}

bool IsBackSide(INT nSideCount, INT nPageNumber, INT nJobPageCount, const Inputs& in) {
  return (nSideCount % 2 == 0 || !in.bDuplex) && (nPageNumber <= nJobPageCount || !in.bManualDuplex);
}

bool IsBackSheet(INT nPageNumber, INT nSizeChangePage, INT nPagesPerSheet, INT nJobPageCount, const Inputs& in) {
  const INT n = nPagesPerSheet > 0 ? nPagesPerSheet : 1;
  const LONGLONG k = (static_cast<LONGLONG>(nPageNumber) - nSizeChangePage - 1) / n + 1;
  return (k % 2 == 0 || !in.bDuplex) && (nPageNumber <= nJobPageCount || !in.bManualDuplex);
}

Shift OnePerSheetShift(const Inputs& in, bool bBackSide, bool* pbPositiveNeedsNoFit) {
  if (pbPositiveNeedsNoFit) *pbPositiveNeedsNoFit = false;
  const bool bTwoSided = in.bDuplex || in.bManualDuplex;
  if (!in.bBindingEdge) {
    if (!bTwoSided) return Shift::kStraightPlus;
    return bBackSide ? Shift::kStraightMinus : Shift::kStraightPlus;
  }
  if (in.bEdge > 4) return Shift::kNone;
  // An orientation other than 1 and 2 counts as 2 without duplex, as 1 with.
  BYTE o = in.bEdgeOrientation;
  if (o != 1 && o != 2) o = bTwoSided ? 1 : 2;
  const Layout layout = LayoutOf(in, bTwoSided && bBackSide);
  const int column = (o == 2 ? 2 : 0) + (in.bLongEdgeFeed ? 1 : 0);
  if (in.bEdge < 4) {
    if (pbPositiveNeedsNoFit)
      *pbPositiveNeedsNoFit = layout == kNoDuplexPortrait && in.bEdge == 1 && column == 2;
    return FromCell(kTableA[layout][in.bEdge][column]);
  }
  int index;
  if (!in.bLongEdgeFeed) {
    const BYTE f = in.bPortrait ? in.bF0 : in.bF1;
    const BYTE sub = o == 1 ? in.bSubA : in.bSubB;
    index = (f == 2 ? 0 : 2) + (sub >= 2 ? 1 : 0);
  } else {
    index = in.bPortrait ? in.bSubA : in.bSubB;
  }
  return FromCell(kTableB[layout][column][index]);
}

Offset ApplyShift(Shift shift, const Widths& widths, bool bReduceToFit, bool bPositiveNeedsNoFit) {
  Offset off;
  switch (shift) {
    case Shift::kStraightPlus:
      if (bPositiveNeedsNoFit && bReduceToFit) break;
      off.dx = widths.lLong;
      off.dy = widths.lShort;
      break;
    case Shift::kStraightMinus:
      if (bReduceToFit) break;
      off.dx = -widths.lLong;
      off.dy = -widths.lShort;
      break;
    case Shift::kCrossedPlus:
      off.bCrossed = true;
      off.dx = widths.lShort;
      off.dy = widths.lLong;
      break;
    case Shift::kCrossedMinus:
      off.bCrossed = true;
      if (bReduceToFit) break;
      off.dx = -widths.lShort;
      off.dy = -widths.lLong;
      break;
    case Shift::kNone:
      break;
  }
  return off;
}

bool NupCrossed(const Inputs& in, bool bCurrent) {
  if (!in.bBindingEdge) return false;
  if (in.bEdge > 4) return bCurrent;
  const bool x1 = in.bEdgeOrientation != 2;
  const bool x2 = in.bSheetTurned;
  const bool x3 = (in.bEdge == 2 || in.bEdge == 3) ? true : in.bLongEdgeFeed;
  const bool x4 = !in.bPortrait;
  const BYTE sub = in.bEdgeOrientation == 2 ? in.bSubB : in.bSubA;
  const bool x5 = in.bEdge == 4 && !in.bLongEdgeFeed && sub >= 2;
  return x1 ^ x2 ^ x3 ^ x4 ^ x5;
}

INT NupDirection(const Inputs& in, bool bBackSheet, bool bCrossed) {
  const bool bTwoSided = in.bDuplex || in.bManualDuplex;
  const bool bBack = bTwoSided && bBackSheet;
  if (!in.bBindingEdge) return bBack ? -1 : +1;
  const bool bModeLong = in.wDuplexMode == kLongEdgeDuplex;
  if (in.bEdge == 4) {
    const bool p = (in.bEdgeOrientation != 2) ^ bCrossed;
    const BYTE f = p ? in.bF0 : in.bF1;
    const BYTE sub = p ? in.bSubA : in.bSubB;
    if (!in.bLongEdgeFeed) {
      if (!bBack) return f == 2 ? +1 : -1;
      if (bModeLong) return f == 2 ? +1 : -1;
      return f != 2 ? +1 : -1;
    }
    if (!bBack) return (sub == 0 || sub == 2) ? +1 : -1;
    if (bModeLong) return (sub == 1 || sub == 2) ? +1 : -1;
    return (sub == 0 || sub == 3) ? +1 : -1;
  }
  if (in.bEdge > 4) {
    if (!bTwoSided || !bBack) return +1;
    return -1;
  }
  const bool r = in.bSheetTurned && !in.bBookletMode1;
  const bool q = !in.bLongEdgeFeed && !r;
  if (!bTwoSided) return (in.bEdge == 1 || in.bEdge == 3) ? -1 : +1;
  if (!bBack) {
    switch (in.bEdge) {
      case 0: return q ? -1 : +1;
      case 1: return q ? +1 : -1;
      case 2: return +1;
      default: return -1;
    }
  }
  if (bModeLong) {
    switch (in.bEdge) {
      case 0: return q ? +1 : -1;
      case 1: return q ? -1 : +1;
      case 2: return +1;
      default: return -1;
    }
  }
  switch (in.bEdge) {
    case 0: return q ? -1 : +1;
    case 1: return q ? +1 : -1;
    case 2: return -1;
    default: return +1;
  }
}

Offset NupOffset(const Inputs& in, bool bBackSheet, bool bCrossed, const Widths& widths) {
  Offset off;
  off.bCrossed = bCrossed;
  if (widths.lLong == 0 && widths.lShort == 0) return off;
  if (NupDirection(in, bBackSheet, bCrossed) > 0) {
    off.dx = widths.lLong;
    off.dy = widths.lShort;
  } else if (!in.bReduceToFit) {
    // The most negative width has no opposite: it shifts as far as a LONG goes.
    off.dx = widths.lLong == INT32_MIN ? INT32_MAX : -widths.lLong;
    off.dy = widths.lShort == INT32_MIN ? INT32_MAX : -widths.lShort;
  }
  return off;
}

}  // namespace gutter
