// Values of the panel's rows that follow a rule of their own.
#include "uifeat/panel_rows.h"

#include <cstdio>

namespace zv::uifeat::rows {

// Turns raw driver settings into the text ids, and for posters and storage tags the strings, that
// rows of the panel show. The functions keep no state, so a result depends on the arguments alone,
// and kOffText is the usual answer for a setting that is off, not possible or out of range.
// PosterFor settles the grid and PosterText formats its result, while both punch rows go through
// PunchTable with a different form.
UINT FeedEdgeText(DWORD dwEdge, DWORD dwOrientation) {
  static constexpr UINT kSetA[] = {6343, 6344, 6345, 6346, 398};
  static constexpr UINT kSetB[] = {6347, 6348, 6349, 6350, 398};
  // Both tables have five entries, so this check keeps the index in range.
  if (dwEdge > 4) return kOffText;
  return dwOrientation == 1 ? kSetA[dwEdge] : kSetB[dwEdge];
}

UINT FeedEdgeRow(DWORD dwEdge, WORD wFeedingEdge, bool bEdgeCapable) {
  // Without bit 9 the row is off. Bits 10 and 11 hold the orientation: 0x0600 gives orientation 1,
  // so dwEdge 2 reads 6345.
  if (!(wFeedingEdge & (1u << 9)) || !bEdgeCapable) return kOffText;
  return FeedEdgeText(dwEdge, (wFeedingEdge >> 10) & 3u);
}

UINT StapleText(const StapleInputs& in) {
  UINT u = kOffText;
  switch (in.dwCode) {
    case 1: u = 459; break;
    case 2: u = (!in.bFromDevmode && in.dwDeviceClass == 3 && in.dwModelFamily == 56) ? 4125 : 6306; break;
    case 3: u = 6308; break;
    case 4: u = 6307; break;
    case 5: u = 6309; break;
    case 6: u = 6310; break;
    case 7: u = 6311; break;
    default: break;
  }
  if (in.bEdgeCapable && (in.wFeedingEdge & (1u << 9))) {
    // The low byte is the edge. For edge 4 the groups look at bits 12 and 13 under orientation 1,
    // and at bits 14 and 15 under orientation 2.
    const DWORD e = in.wFeedingEdge & 0xFFu, o = (in.wFeedingEdge >> 10) & 3u;
    const DWORD s12 = (in.wFeedingEdge >> 12) & 3u, s14 = (in.wFeedingEdge >> 14) & 3u;
    const DWORD f = in.dwFinisherClass;
    auto is = [&](DWORD a, DWORD b, DWORD c, DWORD d) {
      return (e == a && o == 1) || (e == b && o == 2) || (e == 4 && s12 == c && o == 1) || (e == 4 && s14 == d && o == 2);
    };
    // Groups A to D: the first that matches applies; each change is one
    // replacement of the text.
    if (is(0, 2, 0, 2)) {
      // For example 0x0600 is edge 0 with orientation 1, so group A applies, and finisher class 3
      // with code 4 turns 6307 into 442.
      if (f == 3 && u == 6307) u = 442;
    } else if (is(1, 3, 1, 3)) {
      // The else chain matters: for class 3, 6306 becomes 6307 and must not go on to 443 in the
      // next test.
      if ((f == 1 || f == 2) && u == 6306) u = 443;
      else if (f == 3 && u == 6306) u = 6307;
      else if (f == 3 && u == 6307) u = 443;
    } else if ((e == 0 && o == 2) || (e == 2 && o == 1) || (e == 4 && s14 == 0 && o == 2) ||
               (e == 4 && s12 == 2 && o == 1)) {
      // Groups C and D take the edges of A and B with the orientation swapped; orientations 0 and
      // 3 match no group.
      if ((f == 1 || f == 2) && u == 6306) u = 6307;
    } else if ((e == 1 && o == 2) || (e == 3 && o == 1) || (e == 4 && s14 == 1 && o == 2) ||
               (e == 4 && s12 == 3 && o == 1)) {
      if (f != 0 && u == 6306) u = 442;
      else if (f != 0 && u == 6307) u = 443;
    }
  }
  // Code and edge only choose the text; without bit 9 of the staple word, or without the
  // capability, it is dropped here.
  if (!(in.wStaple & (1u << 9)) || !in.bStapleCapable) return kOffText;
  return u;
}

UINT PunchTable(DWORD k, DWORD c, PunchForm form) {
  if (form == PunchForm::kCodeOnly && c == 0xFFFFFFFFu) return kOffText;
  switch (k) {
    case 0: return kOffText;
    case 1: return 460;
    case 2:
      if (c == 3 || c == 8 || c == 9 || c == 10) return 461;
      // Code 0 has its own text, except when it comes from the DEVMODE, where it falls through to
      // 460.
      if (c == 0 && form != PunchForm::kFromDevmode) return 600;
      return 460;
    case 3: return (c == 4 || c == 11 || c == 12 || c == 13) ? 462 : 460;
    case 4: return 462;
    default: return kOffText;
  }
}

UINT PunchRow(DWORD dwUnitKind, DWORD dwCode, WORD wPunch, bool bPunchCapable) {
  const UINT u = PunchTable(dwUnitKind, dwCode, PunchForm::kByCode);
  return (wPunch & 0x8000u) && bPunchCapable ? u : kOffText;
}

UINT PunchRowFromDevmode(DWORD dwUnitKind, WORD wPunch, bool bPunchCapable, bool* pbShown) {
  // Reports the capability alone, so a shown row can still carry kOffText when bit 15 is clear.
  if (pbShown) *pbShown = bPunchCapable;
  if (!bPunchCapable) return kOffText;
  if (!(wPunch & 0x8000u)) return kOffText;
  // Masks off bits 14 and 15 to leave the code: 0x8003 is code 3, which for unit kind 2 gives 461.
  return PunchTable(dwUnitKind, wPunch & 0x3FFFu, PunchForm::kFromDevmode);
}

bool IsUnevenTiling(DWORD t) {
  return t == Tiling(2, 1) || t == Tiling(1, 2) || t == Tiling(4, 2) || t == Tiling(2, 4);
}

PosterShown PosterFor(DWORD dwTiling, bool bUnevenCapable, bool bPdl11, bool bCanTileUnevenly) {
  PosterShown s;
  s.dwStoredTiling = dwTiling;
  DWORD t = dwTiling;
  // Only the local copy falls back to 1 by 1; dwStoredTiling keeps the caller's value and
  // bClearPosterBit tells of the change.
  if ((!bUnevenCapable || bPdl11) && IsUnevenTiling(t)) {
    t = Tiling(1, 1);
    s.bClearPosterBit = true;
  }
  static constexpr DWORD kGrids[] = {Tiling(2, 1), Tiling(1, 2), Tiling(2, 2), Tiling(4, 2),
                                     Tiling(3, 3), Tiling(2, 4), Tiling(4, 4), Tiling(5, 5)};
  for (DWORD g : kGrids)
    if (t == g) {
      s.dwColumns = g & 0xFFFFu;
      s.dwRows = g >> 16;
    }
  // Tests t, not the argument, so a tiling already set back to 1 by 1 does not become 2 by 2.
  if (IsUnevenTiling(t) && !bCanTileUnevenly) {
    s.dwColumns = s.dwRows = 2;
    s.dwStoredTiling = Tiling(2, 2);
  }
  s.bOff = t == Tiling(1, 1);
  return s;
}

std::string PosterText(const PosterShown& s, double dColumnWidth, double dRowHeight, const char* pszUnit) {
  double w = dColumnWidth, h = dRowHeight;
  // One column by two rows at 8.5 x 11 gives "2 - 17 x 11" and the unit; a square grid leaves both
  // sizes alone.
  if (s.dwColumns < s.dwRows) w *= 2;
  if (s.dwRows < s.dwColumns) h *= 2;
  // Cut to whole numbers; values beyond the integer range are shown as 0.
  auto cut = [](double v) { return (v > -2147483648.0 && v < 2147483648.0) ? static_cast<long>(v) : 0L; };
  char sz[128];
  std::snprintf(sz, sizeof sz, "%lu - %ld x %ld %s", static_cast<unsigned long>(s.dwColumns * s.dwRows), cut(w),
                cut(h), pszUnit ? pszUnit : "");
  return sz;
}

bool CanStoreJobs(const StorageInputs& in) {
  if (in.dwPdlClass == 7) return false;
  const bool b1 = in.dwSetupFlags & (1u << 1), b2 = in.dwSetupFlags & (1u << 2), b21 = in.dwSetupFlags & (1u << 21);
  // With the flag, one of four sources is enough; without it, only optional storage together with
  // bit 2 counts.
  if (in.bJobStorageFlag) return in.bBuiltIn || b1 || (in.bOptional && b2) || b21;
  return in.bOptional && b2;
}

DWORD ShownStorageMode(DWORD dwMode, DWORD dwStoredMode, DWORD dwSetupFlags) {
  if (!(dwSetupFlags & (1u << 1)) && dwStoredMode == 10) return 1;
  return dwMode;
}

UINT JobStorageText(bool bCanStore, DWORD dwMode) {
  if (!bCanStore) return kOffText;
  // Indexed by the mode, so the order must stay: mode 2 is 467 and mode 3 is 466.
  static constexpr UINT kTexts[] = {464, 465, 467, 466, 562, 470, 471, 1104, 499, 477, 7023};
  return dwMode < 11 ? kTexts[dwMode] : kOffText;
}

std::u16string MoveStorageTag(const std::u16string& text, DWORD dwMode) {
  if (dwMode != 7 && dwMode != 8) return text;
  const std::u16string tag = dwMode == 7 ? u"(VMB)" : u"(SPB)";
  std::u16string rest = text;
  // Takes out the first tag only, and the tag goes in front even when the text had none: "Store
  // (VMB)" becomes "(VMB)Store " with its blank kept.
  const size_t at = rest.find(tag);
  if (at != std::u16string::npos) rest.erase(at, tag.size());
  return tag + rest;
}

UINT ColorAdjustmentText(bool bOn, DWORD a, const ColorAdjInputs& in) {
  if (!bOn) return 6470;
  const bool c = in.bCapable;
  switch (a) {
    case 1: return c ? 1181 : 1161;
    case 2: return c ? 1182 : 1162;
    case 3: return c ? 1183 : 1163;
    case 10: return c ? 1184 : 1164;
    case 11: return c ? 1185 : 1165;
    case 12: return c ? 1180 : 1166;
    case 13: return c && in.wAdjust13Count ? 6471 : 1160;
    case 14:
      if (in.dwPdlClass == 3 && in.dwPantoneSupport && c) return 6472;
      return c ? 1180 : 1160;
    case 15: return c && in.bColorAdjFlag ? 1192 : 1180;
    default: return c ? 1180 : 1160;
  }
}

UINT LeanPrintText(LONG lLevel, WORD wLevelCount, WORD wLanguage) {
  if (lLevel <= 0) return kOffText;
  if (wLevelCount) {
    switch (lLevel) {
      case 1: return 6488;
      case 2: return 6489;
      case 3: return (wLanguage & 0xFFu) == 0x11 ? 6497 : 6457;
      case 4: return 6495;
      case 5: return 6496;
      // Levels above 5 end here with 0 and do not reach the texts below.
      default: return 0;
    }
  }
  // Without a level count, level 1 and levels above 3 share 561.
  if (lLevel == 2) return 1502;
  if (lLevel == 3) return 1503;
  return 561;
}

}  // namespace zv::uifeat::rows
