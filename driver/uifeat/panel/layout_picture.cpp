// The layout picture's geometry (see uifeat/layout_picture.h).
#include "uifeat/layout_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "uifeat/gutter_shift.h"
#include "uifeat/sheet_placement.h"

namespace panel {

namespace mh = model_header;

namespace {

constexpr double kPi = 3.14159265358979323846;
// No coordinate of the picture lies beyond ten million pixels, so that the
// sums and differences of a few of them stay well inside 32 bits.
constexpr double kIntLimit = 1.0e7;

// Truncation towards zero of a computed coordinate; values that are not
// finite or lie beyond the limit are held at it (0 for NaN).
INT Trunc(double v) {
  // NaN is the one value that differs from itself. The limits are tested before the cast because
  // converting a double that does not fit an INT is undefined. Truncation takes 2.9 to 2 and -2.9
  // to -2, so callers that want rounding add 0.5 first.
  if (!(v == v)) return 0;
  if (v > kIntLimit) return static_cast<INT>(kIntLimit);
  if (v < -kIntLimit) return -static_cast<INT>(kIntLimit);
  return static_cast<INT>(v);
}

// memcpy reads the word whatever the record's alignment. The caller must keep offset + 2 within
// the record.
WORD RecordWord(const BYTE* pRecord, size_t offset) {
  WORD w;
  std::memcpy(&w, pRecord + offset, sizeof(w));
  return w;
}


// The page counts for which SheetOrientation turns the sheet against the document; the same test
// sets or clears bit 3 of Nup.dwFlags.
bool IsTurningCount(WORD n) { return n == 2 || n == 6 || n == 8 || n == 12; }

// Carried through the geometry of one picture: in and paper are read, m and out are written.
// Because m is a copy, later steps see the corrections of earlier ones, while the caller's PDMAIN
// stays as it was until ApplyLayoutWrites.
struct Ctx {
  const LayoutInput& in;
  PDMAIN m;  // the picture's own copy of pdMain, with the paint's writes
  const PaperRecords& paper;
  LayoutPicture& out;
};

// Aspect ratio (width over height) of the output sheet (selector 1) or the
// document page (selector 0); 0 when the sizes give none.
double PaperRatio(const Ctx& c, int selector) {
  const PaperRecords& p = c.paper;
  const WORD idx = selector ? c.m.Paper.wDestPaperSizeIdx : c.m.Paper.wPaperSizeIdx;
  const BYTE* rec = selector ? p.output : p.document;
  const double cw = selector ? p.dCustomSheetWidth : p.dCustomDocWidth;
  const double ch = selector ? p.dCustomSheetHeight : p.dCustomDocHeight;
  double w = RecordWord(rec, 24), h = RecordWord(rec, 26);
  // Custom sizes count when the index lies past the record table and both are non-zero; otherwise
  // the words at 24 and 26 of the record stand. The result 0 for unusable sizes makes FitPageSize
  // return an empty page.
  if (static_cast<INT>(idx) >= p.nRecordCount && cw != 0 && ch != 0) {
    w = cw;
    h = ch;
  }
  if (w <= 0 || h <= 0 || !std::isfinite(w) || !std::isfinite(h)) return 0;
  return w / h;
}

// When this holds for the document page, FitPageSize ignores the paper's ratio and RuledLines uses
// a fixed pitch.
bool ZoomRuleApplies(const Ctx& c) {
  return (c.m.wFullBleed & 1) && c.m.Paper.wPaperSizeIdx != c.m.Paper.wDestPaperSizeIdx;
}

// The zoom percentage the picture uses: capped at 185 (the stored value is
// left alone; it is the fit scale the job's placement uses).
double PictureZoom(const Ctx& c) { return c.m.wFitScale > 185 ? 185.0 : c.m.wFitScale; }

// Finds the largest page of the paper's ratio that fits an area a by b; an orientation other than
// 1 inverts the ratio. With a ratio of 0.8, an area of 100 by 200 gives 100 by 125 and one of 200
// by 100 gives 80 by 100. A missing ratio or an empty area gives 0 by 0.
void FitPageSize(const Ctx& c, double a, double b, WORD orientation, int selector, double* pw, double* ph) {
  if (selector == 0 && ZoomRuleApplies(c)) {
    const double z = PictureZoom(c);
    // Here the page takes the area's own proportions and shrinks by the part of the zoom above
    // 100: 120 leaves 80 percent of both sides. The cap of 185 keeps at least 15 percent, so the
    // factor does not reach zero or turn negative.
    if (z <= 100) {
      *pw = a;
      *ph = b;
    } else {
      *pw = a - (z - 100) / 100 * a;
      *ph = b - (z - 100) / 100 * b;
    }
    return;
  }
  double r = PaperRatio(c, selector);
  if (r > 0 && orientation != 1) r = 1 / r;
  *pw = 0;
  *ph = 0;
  if (!(r > 0) || !std::isfinite(r) || a <= 0 || b <= 0) return;
  if (r == a / b) {
    *pw = a;
    *ph = b;
  } else if (a / b <= r) {
    *pw = a;
    *ph = a / r;
  } else {
    *ph = b;
    *pw = b * r;
  }
}

// Centres the fitted page in an area of w by h at left, top: in an area 100 wide starting at 10, a
// page 80 wide runs from 20 to 100. A page that rounds to nothing is given one pixel, so later
// steps have a rectangle with an inside.
RECT GetPageRect(const Ctx& c, INT w, INT h, INT left, INT top, SHORT orientation) {
  double pw, ph;
  FitPageSize(c, w, h, orientation == 1 ? 1 : 2, 0, &pw, &ph);
  const double x = left + (w - pw) / 2, y = top + (h - ph) / 2;
  RECT r{Trunc(x + 0.5), Trunc(y + 0.5), Trunc(x + pw + 0.5), Trunc(y + ph + 0.5)};
  if (r.right == r.left) r.right = r.left + 1;
  if (r.bottom == r.top) r.bottom = r.top + 1;
  return r;
}

// Turns a gutter into a fraction of the sheet's side, which PrintableArea multiplies by the
// sheet's size in pixels. A zero or non-finite shift or side gives 0, meaning no shift.
double ShiftRatio(const Ctx& c, double shift, bool horizontal, WORD o) {
  if (shift == 0 || !std::isfinite(shift)) return 0;
  // The horizontal side of an upright sheet is the paper's width, and so is the vertical side of a
  // turned one; the other two cases take the height.
  const bool useWidth = (o == 1) == horizontal;
  double d;
  if (static_cast<INT>(c.m.Paper.wDestPaperSizeIdx) < c.paper.nRecordCount) {
    d = RecordWord(c.paper.output, useWidth ? 24 : 26);
  } else {
    double cw = c.paper.dCustomSheetWidth, ch = c.paper.dCustomSheetHeight;
    if ((c.m.CustomPaper.dwUnit & 0xF) == 0) {
      cw *= 25.4 * 0.01;
      ch *= 25.4 * 0.01;
    }
    d = useWidth ? cw : ch;
  }
  if (d == 0 || !std::isfinite(d)) return 0;
  const double r = shift * 254 / d;
  return std::isfinite(r) ? r : 0;
}

// --- finishing marks ---

bool HasEdgeOption(const Ctx& c) { return ModelHeader(c.in.device.pModelHeader).Has(mh::kFeedingEdge); }

// Null for an index past the table, as a custom size has, and when there is no table. Callers test
// for it before reading.
const BYTE* SelectedRecord(const Ctx& c) {
  const WORD idx = c.m.Paper.wDestPaperSizeIdx;
  if (!c.in.pRecords || static_cast<INT>(idx) >= c.in.nRecordCount) return nullptr;
  return c.in.pRecords + static_cast<size_t>(idx) * kPaperRecordSize;
}

// Decides in order of precedence: no header or setup data means not rotatable, kLimitRc accepts
// two ids, a size mask is judged alone where there is one, and otherwise a list of four ids
// decides. A size past the record table is never rotatable.
bool IsRotatable(const Ctx& c) {
  const ModelDataRecord* h = c.in.device.pModelHeader;
  if (!h || !c.in.device.bHaveSetup) return false;
  const BYTE* rec = SelectedRecord(c);
  const WORD n = c.m.Paper.wDestPaperSizeIdx;
  const bool below = static_cast<INT>(n) < c.in.nRecordCount;
  const WORD id = rec ? RecordWord(rec, 12) : 0;
  if (ModelHeader(h).Has(mh::kLimitRc)) return below && rec && (id == 380 || id == 385);
  const WORD m0 = ModelHeader(h).RcSizeLower(), m1 = ModelHeader(h).RcSizeUpper();
  if (m0 || m1) {
    if (!below || n >= 32) return false;
    // The mask is split over two words: index 18 is bit 2 of m1. Indices from 32 on have no bit.
    return n < 16 ? ((m0 >> n) & 1) != 0 : ((m1 >> (n - 16)) & 1) != 0;
  }
  return below && rec && (id == 379 || id == 380 || id == 385 || id == 389);
}

enum Side { kLeft, kRight, kTop, kBottom };

// Effective edge 0..3, or -1 for none.
int EffectiveEdge(const Ctx& c, WORD o) {
  // Codes 0 to 3 are the edge itself. Code 4 refers to a two-bit sub-edge picked by sheet
  // orientation, from the high bits of wFeedingEdge for a rotatable size and from wFeedingEdge2
  // otherwise: 0x3004 on a rotatable upright sheet gives 3.
  const int e = c.m.wFeedingEdge & 0xFF;
  if (e <= 3) return e;
  if (e != 4) return -1;
  if (IsRotatable(c)) return o == 1 ? (c.m.wFeedingEdge >> 12) & 3 : (c.m.wFeedingEdge >> 14) & 3;
  return o == 1 ? c.m.wFeedingEdge2 & 3 : (c.m.wFeedingEdge2 >> 2) & 3;
}

// Edges 0 to 3 are left, right, top and bottom on an upright sheet and top, bottom, left and right
// on a turned one. An edge of -1 goes where 0 would.
Side SideOf(int edge, WORD o) {
  static const Side portrait[4] = {kLeft, kRight, kTop, kBottom};
  static const Side landscape[4] = {kTop, kBottom, kLeft, kRight};
  if (edge < 0) return o == 1 ? kLeft : kTop;
  return o == 1 ? portrait[edge] : landscape[edge];
}

// Marks a strip nine pixels deep just inside the outline of the chosen side. Without the option in
// the model header bEdgeBand is not set and no strip is painted.
void EdgeBand(Ctx& c, const RECT& s, WORD o) {
  if (!HasEdgeOption(c)) return;
  const INT L = s.left, T = s.top, R = s.right, B = s.bottom;
  c.out.bEdgeBand = true;
  switch (SideOf(EffectiveEdge(c, o), o)) {
    case kLeft: c.out.rcEdgeBand = {L + 1, T + 1, L + 10, B}; break;
    case kRight: c.out.rcEdgeBand = {R, T + 1, R - 9, B}; break;
    case kTop: c.out.rcEdgeBand = {L + 1, T + 1, R, T + 10}; break;
    case kBottom: c.out.rcEdgeBand = {L + 1, B, R, B - 9}; break;
  }
}

// The staple tables keep one of these as an int in their extra column, where -1 means none, so the
// values have to stay non-negative.
enum Shape { kTL, kTR, kBL, kBR, kPairLeft, kPairRight, kPairTop, kPairBottom };

void AddStroke(Ctx& c, INT x1, INT y1, INT x2, INT y2) { c.out.staples.push_back({{x1, y1}, {x2, y2}}); }

// Offsets are pixels from the sheet's corners and differ between upright and turned sheets. On an
// upright sheet at (10, 10) the top left staple runs from (15, 23) to (23, 15). The pairs are two
// short strokes mirrored about the middle of the side.
void AddShape(Ctx& c, Shape sh, const RECT& s, WORD o) {
  const INT L = s.left, T = s.top, R = s.right, B = s.bottom;
  const bool p = o == 1;
  const INT a = p ? 5 : 4, b = p ? 13 : 10;
  switch (sh) {
    case kTL: AddStroke(c, L + a, T + b, L + b, T + a); break;
    case kTR: AddStroke(c, R - a, T + b, R - b, T + a); break;
    case kBL: AddStroke(c, L + a, B - b, L + b, B - a); break;
    case kBR: AddStroke(c, R - a, B - b, R - b, B - a); break;
    case kPairLeft:
    case kPairRight: {
      const INT x = sh == kPairLeft ? L + 6 : R - 6;
      const INT n = p ? 40 : 14, f = p ? 50 : 21;
      AddStroke(c, x, T + n, x, T + f);
      AddStroke(c, x, B - n, x, B - f);
      break;
    }
    case kPairTop:
    case kPairBottom: {
      const INT y = sh == kPairTop ? T + 6 : B - 6;
      const INT n = p ? 20 : 22, f = p ? 30 : 29;
      AddStroke(c, L + n, y, L + f, y);
      AddStroke(c, R - n, y, R - f, y);
      break;
    }
  }
}

void Staples(Ctx& c, const RECT& s, WORD o) {
  if (!(c.m.Staple.wStaple & (1u << 9))) return;
  const bool rot = IsRotatable(c);
  const bool p = o == 1;
  const INT L = s.left, T = s.top, R = s.right, B = s.bottom;
  const INT cx = (L + R) / 2, cy = (T + B) / 2;
  const bool fin12 = c.in.device.nFinisherClass == 1 || c.in.device.nFinisherClass == 2;
  // With this bit set the staples follow the effective edge through the tables below, and codes
  // outside 2 to 4 draw none. Without it the code itself names the place.
  if (c.m.wFeedingEdge & (1u << 9)) {
    const int s8 = c.m.Staple.wStaple & 0xFF;
    if (s8 < 2 || s8 > 4) return;
    const int e = EffectiveEdge(c, o);
    // Rows: the edge (0..3, 4 for none); columns s = 2, 3, 4; the finisher
    // variant adds a second corner to s = 2.
    struct Row {
      Shape s2;
      int extra;  // -1 none, else the added shape
      Shape s3, s4;
    };
    static const Row portrait[5] = {{kTL, -1, kPairLeft, kBL},
                                    {kTR, kBR, kPairRight, kBR},
                                    {kTL, kTR, kPairTop, kTR},
                                    {kBL, -1, kPairBottom, kBR},
                                    {kTL, -1, kPairLeft, kBL}};
    static const Row landscape[5] = {{kTL, kTR, kPairTop, kTR},
                                     {kBL, -1, kPairBottom, kBR},
                                     {kTL, -1, kPairLeft, kBL},
                                     {kTR, kBR, kPairRight, kBR},
                                     {kTL, -1, kPairTop, kTR}};
    // An upright sheet with edge 1 and code 4 gets one staple at the bottom right. With code 2 it
    // gets the top right, and the bottom right as well when the finisher class is 1 or 2.
    const Row& row = (p ? portrait : landscape)[e < 0 ? 4 : e];
    if (s8 == 2) {
      AddShape(c, row.s2, s, o);
      if (row.extra >= 0 && fin12) AddShape(c, static_cast<Shape>(row.extra), s, o);
    } else {
      AddShape(c, s8 == 3 ? row.s3 : row.s4, s, o);
    }
    return;
  }
  const bool dev356 = c.in.device.nDeviceClass == 3 && c.in.device.nModelFamily == 56;
  // The code is forced in the working copy with the high byte kept, so the change also reaches the
  // picture's wStaple and, through ApplyLayoutWrites, the settings.
  if (dev356) c.m.Staple.wStaple = static_cast<WORD>((c.m.Staple.wStaple & 0xFF00) | 2);
  const int s8 = c.m.Staple.wStaple & 0xFF;
  switch (s8) {
    case 1:
      // Code 1 puts two strokes on the sheet's middle line, and needs the saddle-stitch tray as
      // well as both low booklet flags.
      if (c.in.device.bSaddleStitchTray && (c.m.Booklet.wFlags & 3) == 3) {
        if (p) {
          AddStroke(c, L + 23, cy + 1, L + 33, cy + 1);
          AddStroke(c, R - 23, cy + 1, R - 33, cy + 1);
        } else {
          AddStroke(c, cx + 1, T + 16, cx + 1, T + 23);
          AddStroke(c, cx + 1, B - 16, cx + 1, B - 23);
        }
      }
      break;
    case 2:
      AddShape(c, kTL, s, o);
      if (!p && dev356) AddShape(c, kTR, s, o);
      break;
    // For a sheet longer than it is wide, this is the long side for a rotatable size and the short
    // side otherwise, in both orientations. PunchHoles picks its side by the same rule.
    case 3: AddShape(c, p ? (rot ? kPairLeft : kPairTop) : (rot ? kPairTop : kPairLeft), s, o); break;
    case 4: AddShape(c, kTR, s, o); break;
    case 5:
      if (p) {
        AddShape(c, kPairLeft, s, o);
      } else {
        AddStroke(c, L + 6, T + 35, L + 6, T + 45);
        AddStroke(c, L + 6, B - 35, L + 6, B - 45);
      }
      break;
    case 6:
      if (p) {
        AddStroke(c, R - 5, T + 40, R - 5, T + 50);
        AddStroke(c, R - 5, B - 40, R - 5, B - 50);
      } else {
        AddStroke(c, R - 6, T + 35, R - 6, T + 45);
        AddStroke(c, R - 6, B - 35, R - 6, B - 45);
      }
      break;
    case 7:
      if (p) {
        AddStroke(c, L + 25, T + 8, L + 35, T + 8);
        AddStroke(c, R - 25, T + 8, R - 35, T + 8);
      } else {
        AddStroke(c, L + 22, T + 7, L + 29, T + 7);
        AddStroke(c, R - 22, T + 7, R - 29, T + 7);
      }
      break;
    default: break;
  }
}

void AddHole(Ctx& c, INT x, INT y) { c.out.holes.push_back({x, y, x + 5, y + 5}); }

// Holes along a vertical side at x, with the box tops ys; along a horizontal
// side at y with the box lefts xs.
void HolesV(Ctx& c, INT x, INT cy, std::initializer_list<INT> ys) {
  for (INT dy : ys) AddHole(c, x, cy + dy);
}
void HolesH(Ctx& c, INT y, INT cx, std::initializer_list<INT> xs) {
  for (INT dx : xs) AddHole(c, cx + dx, y);
}

// Places 2, 3 or 4 holes about the middle of one side; another count places none. The offsets are
// where the 5-pixel boxes start, so -25 and 21 lie almost evenly about the middle. The boxes sit 4
// pixels in: L + 4 to L + 9, and R - 9 to R - 4 opposite.
void StandardHoles(Ctx& c, const RECT& s, WORD o, Side side, int n) {
  const INT L = s.left, T = s.top, R = s.right, B = s.bottom;
  const INT cx = (L + R) / 2, cy = (T + B) / 2;
  const bool p = o == 1;
  if (side == kLeft || side == kRight) {
    const INT x = side == kLeft ? L + 4 : R - 9;
    if (p) {
      if (n == 2) HolesV(c, x, cy, {-25, 21});
      if (n == 3) HolesV(c, x, cy, {-48, -3, 44});
      if (n == 4) HolesV(c, x, cy, {-54, -20, 16, 50});
    } else {
      if (n == 2) HolesV(c, x, cy, {-15, 11});
      if (n == 3) HolesV(c, x, cy, {-34, -3, 30});
      if (n == 4) HolesV(c, x, cy, {-34, -12, 8, 30});
    }
  } else {
    const INT y = side == kTop ? T + 4 : B - 9;
    if (n == 2) HolesH(c, y, cx, {-20, 16});
    if (n == 3) HolesH(c, y, cx, {-42, -3, 38});
    if (n == 4) HolesH(c, y, cx, {-45, -17, 13, 41});
  }
}

// For these devices PunchHoles treats a sheet whose record holds 11 at offset 16 as not rotatable,
// which moves the holes to the other side.
bool IsA5RuleDevice(INT cls, INT fam) {
  if (cls == 2) return fam == 94 || fam == 95;
  if (cls == 3) return fam == 34 || fam == 51 || fam == 52 || (fam >= 61 && fam <= 65);
  return false;
}

void PunchHoles(Ctx& c, const RECT& s, WORD o) {
  if (c.m.bNo1200Dpi) return;  // long paper
  // The low 14 bits are the punch code; the top two are kept when the code is written back. Codes
  // 3 and 4 may drop to 2 by the unit's kind before anything is drawn, so the picture and the
  // stored value agree: kind 2 with code 4 gives 2.
  WORD p = c.m.Punch.wPunch & 0x3FFF;
  const WORD kind = c.in.device.wPunchUnitKind;
  if (kind == 1 && (p == 3 || p == 4)) p = 2;
  if (kind == 2 && p == 4) p = 2;
  if (kind == 3 && p == 3) p = 2;
  c.m.Punch.wPunch = static_cast<WORD>((c.m.Punch.wPunch & 0xC000) | p);
  bool r = IsRotatable(c);
  if (IsA5RuleDevice(c.in.device.nDeviceClass, c.in.device.nModelFamily)) {
    const BYTE* rec = SelectedRecord(c);
    if (rec && RecordWord(rec, 16) == 11) r = false;
  }
  const bool portrait = o == 1;
  // With this bit the holes follow the effective edge, and codes other than 2 to 4 draw nothing.
  if (c.m.wFeedingEdge & (1u << 9)) {
    if (p >= 2 && p <= 4) StandardHoles(c, s, o, SideOf(EffectiveEdge(c, o), o), p);
    return;
  }
  if (p >= 2 && p <= 4) {
    // Without the option the holes of 2 to 4 go where code 0 puts them.
    const Side side = portrait ? (r ? kLeft : kTop) : (r ? kTop : kLeft);
    StandardHoles(c, s, o, side, p);
    return;
  }
  if (p == 0) {
    StandardHoles(c, s, o, portrait ? (r ? kLeft : kTop) : (r ? kTop : kLeft), 3);
    return;
  }
  const INT L = s.left, T = s.top, R = s.right, B = s.bottom;
  const INT cx = (L + R) / 2, cy = (T + B) / 2;
  // Codes 5 to 13 come in threes: two holes for 5 to 7, three for 8 to 10 and four for 11 to 13,
  // each group in the order left, right, top. Code 9 is thus three holes on the right.
  if (portrait) {
    switch (p) {
      case 5: HolesV(c, L + 4, cy, {-25, 21}); break;
      case 6: HolesV(c, R - 7, cy, {-25, 21}); break;
      case 7: HolesH(c, T + 5, cx, {-25, 21}); break;
      case 8: HolesV(c, L + 4, cy, {-48, -3, 44}); break;
      case 9: HolesV(c, R - 7, cy, {-48, -3, 44}); break;
      case 10: HolesH(c, T + 5, cx, {-48, -3, 44}); break;
      case 11: HolesV(c, L + 4, cy, {-54, -20, 16, 50}); break;
      case 12: HolesV(c, R - 7, cy, {-54, -20, 16, 50}); break;
      case 13: HolesH(c, T + 5, cx, {-54, -20, 16, 50}); break;
      default: break;
    }
  } else {
    switch (p) {
      case 5: HolesV(c, L + 4, cy, {-20, 16}); break;
      case 6: HolesV(c, R - 9, cy, {-20, 16}); break;
      case 7: HolesH(c, T + 4, cx, {-20, 16}); break;
      case 8: HolesV(c, L + 4, cy, {-42, -3, 38}); break;
      case 9: HolesV(c, R - 9, cy, {-42, -3, 38}); break;
      case 10: HolesH(c, T + 4, cx, {-42, -3, 38}); break;
      case 11: HolesV(c, L + 4, cy, {-45, -17, 13, 41}); break;
      case 12: HolesV(c, R - 9, cy, {-54, -20, 16, 50}); break;
      case 13: HolesH(c, T + 4, cx, {-45, -17, 13, 41}); break;
      default: break;
    }
  }
}

// --- printable area and the page ---

// The margin shift of the front of a sheet as the printer makes it: the
// placement's gutter rules decide which gutter goes to which axis and the
// direction (towards the bottom right or the top left); an edge code the
// rules do not shift by leaves the area where it is. Reads pdMain as the
// paint leaves it (the turned-sheet bit and the edge band's orientation).
void GutterShift(Ctx& c, WORD o, bool bOnePerSheet) {
  // Has to run before PrintableArea, which reads the shifts and the direction set here. The
  // booklet path does not call it, so its shifts keep their initial values.
  const gutter::Inputs gin =
      gutter::ReadInputs(c.m, ModelHeader(c.in.device.pModelHeader).FlagWord(mh::kFeedingEdge), c.in.device.bLongEdgeFeed, c.in.dmOrientation);
  bool bCrossed = false;
  INT nDirection = +1;
  if (bOnePerSheet) {
    switch (gutter::OnePerSheetShift(gin, false)) {
      case gutter::Shift::kStraightPlus: break;
      case gutter::Shift::kStraightMinus: nDirection = -1; break;
      case gutter::Shift::kCrossedPlus: bCrossed = true; break;
      case gutter::Shift::kCrossedMinus: bCrossed = true; nDirection = -1; break;
      case gutter::Shift::kNone: nDirection = 0; break;
    }
  } else {
    bCrossed = gutter::NupCrossed(gin, false);
    nDirection = gutter::NupDirection(gin, false, bCrossed);
  }
  c.out.bShiftCrossed = bCrossed;
  c.out.nShiftDirection = nDirection;
  if (nDirection == 0) return;
  // Crossing swaps which gutter acts along which axis. The ratios are then taken of the sheet side
  // on that axis.
  const double dAlongX = bCrossed ? c.m.Binding.dGutterY : c.m.Binding.dGutter;
  const double dAlongY = bCrossed ? c.m.Binding.dGutter : c.m.Binding.dGutterY;
  c.out.dShiftX = ShiftRatio(c, dAlongX, true, o);
  c.out.dShiftY = ShiftRatio(c, dAlongY, false, o);
}

// Moves the sheet's rectangle by the shift, cuts it back to the sheet unless bit 17 of dwFlags
// lets it run over, and records the bands that mark the margin. Bands are appended, so a second
// call with a shift would add them twice.
RECT PrintableArea(Ctx& c, const RECT& s) {
  c.out.rcPrintable = s;
  if (c.out.dShiftX == 0 && c.out.dShiftY == 0) return s;
  const INT L = s.left, T = s.top, R = s.right, B = s.bottom;
  const bool topLeft = c.out.nShiftDirection < 0;
  const double dx = c.out.dShiftX * (R - L), dy = c.out.dShiftY * (B - T);
  const bool unclipped = (c.m.dwFlags & (1u << 17)) != 0;
  const bool one = PagesPerSheetCount(c.m.Nup.wPagesPerSheet) == 1;
  const bool arrows = !c.m.bNo1200Dpi;
  RECT a;
  if (!topLeft) {
    a = {Trunc(L + dx + 0.5), Trunc(T + dy + 0.5), Trunc(R + dx + 0.5), Trunc(B + dy + 0.5)};
    if (!unclipped) {
      if (one) {
        const double hgt = static_cast<double>(a.bottom) - a.top, wid = static_cast<double>(a.right) - a.left;
        if (hgt > 0 && wid > 0) {
          // One page keeps its proportions when cut: g and h are the shares of height and width
          // still on the sheet, and the smaller one scales both. A sheet of 100 by 200 at the
          // origin moved by 20 and 20 has g = 0.9 and h = 0.8, so the area runs from (20, 20) to
          // (100, 180).
          const double g = (B - a.top) / hgt, h = (R - a.left) / wid;
          if (g > h) {
            a.right = R;
            a.bottom = Trunc(a.top + hgt * h);
          } else {
            a.bottom = B;
            a.right = Trunc(a.left + wid * g);
          }
        }
      } else {
        // An N-up grid is fitted to the area afterwards, so the area is simply cut at the sheet's
        // edges.
        a.right = R;
        a.bottom = B;
      }
    }
    if (arrows) {
      // The bands are at least two pixels deep, so an axis with little or no shift still shows its
      // arrows.
      c.out.shiftBands.push_back({ArrowDirection::kRight, L + 1, T + 1, a.left > L + 3 ? a.left : L + 3, B});
      c.out.shiftBands.push_back({ArrowDirection::kDown, L + 1, T + 1, R, a.top > T + 3 ? a.top : T + 3});
    }
  } else {
    // The mirror image for a shift towards the top left: the area is cut at the left and top while
    // its bottom right corner stays, and the bands lie along the right and bottom.
    a = {Trunc(L - dx + 0.5), Trunc(T - dy + 0.5), Trunc(R - dx + 0.5), Trunc(B - dy + 0.5)};
    if (!unclipped) {
      if (one) {
        const double hgt = static_cast<double>(a.bottom) - a.top, wid = static_cast<double>(a.right) - a.left;
        if (hgt > 0 && wid > 0) {
          const double g = (a.bottom - T) / hgt, h = (a.right - L) / wid;
          if (g > h) {
            a.left = L;
            a.top = Trunc(a.bottom - hgt * h);
          } else {
            a.top = T;
            a.left = Trunc(a.right - wid * g);
          }
        }
      } else {
        a.left = L;
        a.top = T;
      }
    }
    if (arrows) {
      c.out.shiftBands.push_back({ArrowDirection::kLeft, a.right < R - 3 ? a.right : R - 3, T + 1, R, B});
      c.out.shiftBands.push_back({ArrowDirection::kUp, L + 1, a.bottom < B - 3 ? a.bottom : B - 3, R, B});
    }
  }
  c.out.rcPrintable = a;
  return a;
}

// The page of a sheet (or of a booklet's half-sheet) at the scale
// percentage, with its reduction arrow and ruled lines.
void SinglePageInto(Ctx& c, const RECT& s, PageShape* pShape) {
  PageShape& o = *pShape;
  RECT a = PrintableArea(c, s);
  // One pixel in from the sheet, so that the page's frame does not fall on the sheet's outline.
  a = {a.left + 1, a.top + 1, a.right - 1, a.bottom - 1};
  const RECT p = GetPageRect(c, a.right - a.left, a.bottom - a.top, a.left, a.top, c.in.dmOrientation);
  o.rcPage = p;
  o.nLineLimitX = s.right - 1;
  o.nLineLimitY = s.bottom - 1;
  const WORD scale = c.m.Scale.wScalePercent;
  const double sc = scale / 100.0;
  // The page scales from its top left corner, which stays put: a page from 10 to 110 at 70 percent
  // ends at 80. Above 100 the scaled edge can pass the sheet, and the line limits cut it when
  // painted.
  const INT r2 = Trunc(p.left + (p.right - p.left) * sc + 0.5), b2 = Trunc(p.top + (p.bottom - p.top) * sc + 0.5);
  o.rcScaledPage = {p.left, p.top, r2, b2};
  if (scale < 100) {
    const double dxr = static_cast<double>(p.right) - r2, dyr = static_cast<double>(p.bottom) - b2;
    const double dist = std::sqrt(dxr * dxr + dyr * dyr);
    // Just under 100 percent both corners can round to the same pixel. The test avoids a division
    // by zero and leaves the arrow out.
    if (dist > 0) {
      o.bReductionArrow = true;
      const double a0 = std::acos(dxr / dist);
      // The head is 15 long with its sides 12 degrees off the shaft. Above 84 percent it shrinks
      // with the gap between the corners, to 5 at 95 percent. Its tip stands 5 pixels from the
      // scaled corner and points at it.
      const double f = kPi / 15, k = scale > 84 ? 100 - scale : 15;
      const double tx = r2 + 5 * std::cos(a0), ty = b2 + 5 * std::sin(a0);
      o.reductionHead[0] = {Trunc(tx), Trunc(ty)};
      o.reductionHead[1] = {Trunc(tx + k * std::cos(a0 - f)), Trunc(ty + k * std::sin(a0 - f))};
      o.reductionHead[2] = {Trunc(tx + k * std::cos(a0 + f)), Trunc(ty + k * std::sin(a0 + f))};
    }
  }
  o.bScaledOutline = scale != 100 || c.m.Paper.wPaperSizeIdx != c.m.Paper.wDestPaperSizeIdx;
  c.out.nLineThickness = LineThickness(scale);
  RuledLines(p, scale, o.nLineLimitX, o.nLineLimitY, c.in.dmOrientation, ZoomRuleApplies(c), PictureZoom(c),
             &o.pageLines);
}

// The plain and duplex sheets keep their one page in the picture's own fields, while a booklet
// keeps two PageShapes. This moves the result across, field by field.
void SinglePage(Ctx& c, const RECT& s) {
  PageShape shape;
  SinglePageInto(c, s, &shape);
  LayoutPicture& o = c.out;
  o.rcPage = shape.rcPage;
  o.rcScaledPage = shape.rcScaledPage;
  o.bScaledOutline = shape.bScaledOutline;
  o.bReductionArrow = shape.bReductionArrow;
  std::copy(std::begin(shape.reductionHead), std::end(shape.reductionHead), std::begin(o.reductionHead));
  o.nLineLimitX = shape.nLineLimitX;
  o.nLineLimitY = shape.nLineLimitY;
  o.pageLines = std::move(shape.pageLines);
}

// The cells of nPages pages of the grid over the area, their pages fitted
// to the cell pitch, held inside the sheet s.
void CellsOver(Ctx& c, const RECT& a, const RECT& s, INT cols, INT rows, WORD count, std::vector<NupCell>* pCells) {
  // Four pixels of the area are set aside before the pitch is taken. An area 204 wide with two
  // columns gives a pitch of 100, and the page is then fitted into a width of 100 - 12 = 88.
  const double d = (static_cast<double>(a.right) - a.left - 4) / cols;
  const double e = (static_cast<double>(a.bottom) - a.top - 4) / rows;
  double pw, ph;
  FitPageSize(c, Trunc(d) - 12, Trunc(e) - 16, c.in.dmOrientation == 1 ? 1 : 2, 0, &pw, &ph);
  const WORD order = c.m.Nup.wOrder > 12 ? 0 : c.m.Nup.wOrder;
  LayoutNupCells(a, cols, rows, count, order, c.in.dmOrientation, pw, ph, pCells);
  for (NupCell& cell : *pCells) {
    // A shifted area can push pages past the sheet, so they are shortened to end 2 pixels inside
    // it: with s.right = 200, a page at 150 and 60 wide becomes 48 wide.
    if (s.right < cell.nPageLeft + cell.nPageWidth) cell.nPageWidth = s.right - cell.nPageLeft - 2;
    if (s.bottom <= cell.nPageTop + cell.nPageHeight) cell.nPageHeight = s.bottom - cell.nPageTop - 2;
  }
}

// The order arrows and badges of the pages in c.out.cells, their points
// held inside s.
void ArrowsAndBadges(Ctx& c, const RECT& s, WORD count) {
  const INT dd = count < 12 ? 14 : 12;
  c.out.arrowPoints.assign(count, POINT{0, 0});
  for (NupCell& cell : c.out.cells) {
    // The number's anchor is held far enough inside to leave room for its badge. It moves before
    // the arrow point and the badge are derived from it, so the two stay together.
    if (s.right < cell.nNumberX + dd) cell.nNumberX = s.right - dd - 1;
    if (s.bottom < cell.nNumberY + dd) cell.nNumberY = s.bottom - dd - 1;
    // Points are filed under the page number, not the cell's position, so the loop below links
    // consecutive pages wherever the page order put them. Cells without a page are passed over.
    if (cell.nPageNumber >= 0 && cell.nPageNumber < count)
      c.out.arrowPoints[cell.nPageNumber] = {cell.nNumberX + 2, cell.nNumberY + (count < 12 ? 7 : 3)};
  }
  for (INT i = 0; i + 1 < count; ++i)
    c.out.arrows.push_back(MakeOrderArrow(c.out.arrowPoints[i], c.out.arrowPoints[i + 1], count));
  // Empty cells get a badge too, but its number is 0 or less and the painter skips it.
  for (const NupCell& cell : c.out.cells) c.out.badges.push_back(MakeBadge(cell, count));
  c.out.nBadgeFontPercent = count >= 12 ? 66 : 100;
}

// Needs the shifts already in the picture, so GutterShift comes first. Inside, the printable area
// places the grid, the grid places the pages, and the arrows and badges read the finished cells.
void NupPages(Ctx& c, const RECT& s, WORD count) {
  INT cols, rows;
  LayoutGrid(count, c.in.dmOrientation, &cols, &rows);
  c.out.nColumns = cols;
  c.out.nRows = rows;
  RECT a = PrintableArea(c, s);
  if (c.out.dShiftX != 0 || c.out.dShiftY != 0) {
    a = {a.left + 1, a.top + 1, a.right - 1, a.bottom - 1};
    c.out.bShiftOutline = true;
    c.out.rcShiftOutline = a;
  }
  CellsOver(c, a, s, cols, rows, count, &c.out.cells);
  c.out.nPages = count;
  c.out.bBorders = (c.m.Nup.dwFlags & 1) != 0;
  ArrowsAndBadges(c, s, count);
}

// Page counts that are laid out as a grid. Callers draw a count outside this list as a single
// page.
bool HasGrid(WORD n) {
  return n == 2 || n == 4 || n == 6 || n == 8 || n == 9 || n == 12 || n == 16 || n == 25;
}

}  // namespace

void LoadPaperRecords(const BYTE* pRecords, INT nCount, SHORT dmPaperSize, const PDMAIN& main,
                      const CustomPaperList* pCustom, PaperRecords* pOut) {
  if (!pOut) return;
  if (!pRecords || nCount < 0) nCount = 0;
  pOut->nRecordCount = nCount;
  // The last record whose word at offset 16 equals dmPaperSize becomes the fallback, or the first
  // record when none matches.
  INT def = 0;
  for (INT i = 0; i < nCount; ++i)
    if (static_cast<SHORT>(RecordWord(pRecords + static_cast<size_t>(i) * kPaperRecordSize, 16)) == dmPaperSize) def = i;
  auto take = [&](WORD idx, BYTE* rec, double* cw, double* ch) {
    if (static_cast<INT>(idx) < nCount) {
      std::memcpy(rec, pRecords + static_cast<size_t>(idx) * kPaperRecordSize, kPaperRecordSize);
      return;
    }
    // Indices past the table number the custom sizes: with 40 records, index 42 is custom entry 2.
    // That fills the sizes and leaves rec alone. An index past the custom list takes the fallback
    // record, or zeros without a table, which give no ratio.
    const DWORD ci = static_cast<DWORD>(idx - nCount);
    if (pCustom && pCustom->dwCount && ci < pCustom->dwCount) {
      *cw = pCustom->entries[ci].nWidth;
      *ch = pCustom->entries[ci].nLength;
      return;
    }
    if (nCount)
      std::memcpy(rec, pRecords + static_cast<size_t>(def) * kPaperRecordSize, kPaperRecordSize);
    else
      std::memset(rec, 0, kPaperRecordSize);
  };
  take(main.Paper.wPaperSizeIdx, pOut->document, &pOut->dCustomDocWidth, &pOut->dCustomDocHeight);
  take(main.Paper.wDestPaperSizeIdx, pOut->output, &pOut->dCustomSheetWidth, &pOut->dCustomSheetHeight);
}

// 1 is upright and 2 is turned. A portrait document with 2 pages per sheet goes on a turned sheet
// and with 4 on an upright one; for a landscape document it is the reverse.
WORD SheetOrientation(WORD n, SHORT dmOrientation) {
  const bool turn = IsTurningCount(n);
  return dmOrientation == 1 ? (turn ? 2 : 1) : (turn ? 1 : 2);
}

void LayoutGrid(WORD n, SHORT dmOrientation, INT* pColumns, INT* pRows) {
  // The pages of a portrait document stand upright on the sheet.
  CSheetPlacement::NupGrid(n, dmOrientation == 1, pColumns, pRows);
}

// Lays out c columns by w rows: first the geometry, row by row, then the page numbers in the given
// order. The result replaces what pCells held, and a grid without columns, rows or pages leaves it
// empty.
void LayoutNupCells(const RECT& area, INT c, INT w, INT nPages, WORD wOrder, SHORT dmOrientation, double dFitWidth,
                    double dFitHeight, std::vector<NupCell>* pCells) {
  pCells->clear();
  if (c < 1 || w < 1 || nPages < 1) return;
  const INT d = Trunc((static_cast<double>(area.right) - area.left - 4) / c);
  const INT e = Trunc((static_cast<double>(area.bottom) - area.top - 4) / w);
  const INT pw = Trunc(dFitWidth), ph = Trunc(dFitHeight);
  // The step spreads 28 lines over a portrait page or 20 over a landscape one, at least 2 pixels
  // apart so that they do not merge: a portrait page 140 high gives 5.
  INT step = Trunc(ph / (dmOrientation == 1 ? 28.0 : 20.0) + 0.5);
  if (step < 2) step = 2;
  // Centres the page in its cell, less the gap of 4 pixels: a pitch of 100 with a page 80 wide
  // gives an offset of 8.
  const INT ox = Trunc((static_cast<double>(d) - pw - 4) / 2), oy = Trunc((static_cast<double>(e) - ph - 4) / 2);
  const INT nCells = c * w;
  pCells->assign(static_cast<size_t>(nCells), NupCell{});
  for (INT j = 0; j < w; ++j)
    for (INT i = 0; i < c; ++i) {
      NupCell& cell = (*pCells)[static_cast<size_t>(i + c * j)];
      cell.nColumn = i;
      cell.nRow = j;
      cell.nCellLeft = Trunc(area.left + static_cast<double>(d) * i + 4);
      cell.nCellTop = Trunc(area.top + static_cast<double>(e) * j + 4);
      cell.nPageLeft = cell.nCellLeft + ox;
      cell.nPageTop = cell.nCellTop + oy;
      cell.nLineStep = step;
      cell.nPageWidth = pw;
      cell.nPageHeight = ph;
      cell.nCellWidth = d - 4;
      cell.nCellHeight = e - 4;
      cell.nNumberX = Trunc(static_cast<double>(pw) * 7 / 16) + cell.nPageLeft;
      cell.nNumberY = Trunc(static_cast<double>(ph) * 7 / 16) + cell.nPageTop;
    }
  const INT n = nPages < nCells ? nPages : nCells;
  for (INT k = 0; k < n; ++k) {
    INT i = 0, j = 0;
    CSheetPlacement::CellOfPage(wOrder, k, c, w, &i, &j);
    NupCell& cell = (*pCells)[static_cast<size_t>(i + c * j)];
    // If two pages map to one cell, the first keeps it. Cells that no page reaches keep their
    // initial number.
    if (cell.nPageNumber < 0) cell.nPageNumber = k;
  }
}

// The line runs the whole way, while the filled head stops short of the target by o, which leaves
// room for the badge there. For n = 2, o is 5.6: from (10, 50) to (60, 50) the tip lands at x = 54
// and the other two corners at (39, 46) and (39, 53).
OrderArrow MakeOrderArrow(POINT p1, POINT p2, INT n) {
  OrderArrow a;
  a.from = p1;
  a.to = p2;
  a.nPenWidth = n == 2 ? 2 : 1;
  const double k = n == 2 ? 15 : n == 4 ? 13 : (n == 12 || n == 16 || n == 25) ? 10 : 12;
  const double f = n == 25 ? kPi / 18 : kPi / 15;
  const double m = n < 12 ? 7 : 6;
  const double o = n == 25 ? m * 3 / 5 : m * 4 / 5;
  const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
  if (p1.x == p2.x && p1.y == p2.y) return a;
  a.bHead = true;
  double tx, ty, ax, ay, bx, by;
  const double kc = k * std::cos(f), ks = k * std::sin(f);
  // Level and upright arrows are worked out directly, without acos, whose rounding could cost a
  // pixel when the result is truncated.
  if (y1 == y2 && x1 < x2) {
    tx = x2 - o, ty = y2, ax = tx - kc, ay = y2 - ks, bx = tx - kc, by = y2 + ks;
  } else if (y1 == y2) {
    tx = x2 + o, ty = y2, ax = tx + kc, ay = y2 + ks, bx = tx + kc, by = y2 - ks;
  } else if (x1 == x2 && y1 < y2) {
    tx = x2, ty = y2 - o, ax = x2 - ks, ay = ty - kc, bx = x2 + ks, by = ty - kc;
  } else if (x1 == x2) {
    tx = x2, ty = y2 + o, ax = x2 - ks, ay = ty + kc, bx = x2 + ks, by = ty + kc;
  } else {
    const double dist = std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
    // acos gives the direction from the target back to the source as 0 to 180 degrees, which does
    // not tell up from down. sg restores that: 1 when the source is lower on the screen. dist is
    // not zero, as equal points returned earlier.
    const double ang = std::acos((x1 - x2) / dist);
    const double sg = y1 > y2 ? 1 : -1;
    tx = x2 + o * std::cos(ang);
    ty = y2 + sg * o * std::sin(ang);
    ax = tx + k * std::cos(ang - f);
    ay = ty + k * sg * std::sin(ang - f);
    bx = tx + k * std::cos(ang + f);
    by = ty + k * sg * std::sin(ang + f);
  }
  a.head[0] = {Trunc(tx), Trunc(ty)};
  a.head[1] = {Trunc(ax), Trunc(ay)};
  a.head[2] = {Trunc(bx), Trunc(by)};
  return a;
}

// The box and text origin depend on the page count, as the font shrinks from 12 pages on, and on
// the digits: p counts from 0, so p > 8 means two digits, with a wider box and the text further
// left.
Badge MakeBadge(const NupCell& cell, INT n) {
  Badge b;
  const INT x = cell.nNumberX, y = cell.nNumberY, p = cell.nPageNumber;
  b.nNumber = p + 1;
  if (n < 12) {
    b.rcEllipse = {x - 7, y - 1, x + 11, y + 15};
    b.ptText = {x - 1, y};
  } else if (n < 25) {
    if (p > 8) {
      b.rcEllipse = {x - 4, y - 2, x + 11, y + 12};
      b.ptText = {x - 1, y};
    } else {
      b.rcEllipse = {x - 4, y - 2, x + 10, y + 11};
      b.ptText = {x + 1, y};
    }
  } else {
    if (p > 8) {
      b.rcEllipse = {x - 5, y - 2, x + 10, y + 12};
      b.ptText = {x - 2, y};
    } else {
      b.rcEllipse = {x - 4, y - 2, x + 10, y + 11};
      b.ptText = {x, y};
    }
  }
  return b;
}

INT LineThickness(WORD wScale) {
  if (wScale <= 150) return 1;
  if (wScale <= 250) return 2;
  if (wScale <= 350) return 3;
  if (wScale <= 450) return 4;
  return 5;
}

// Lays ruled lines over the scaled page, inset by dm at the sides and em at top and bottom, and
// cut at X and Y. The lines are rectangles to be filled, since their thickness grows with the
// scale.
void RuledLines(const RECT& page, WORD wScale, INT X, INT Y, SHORT dmOrientation, bool bZoomRule, double dZoom,
                std::vector<RECT>* pLines, INT nMaxLines) {
  pLines->clear();
  const double s = wScale / 100.0;
  const INT l = page.left, t = page.top;
  const INT r2 = Trunc(l + (static_cast<double>(page.right) - l) * s + 0.5);
  const INT b2 = Trunc(t + (static_cast<double>(page.bottom) - t) * s + 0.5);
  const INT thick = LineThickness(wScale);
  double dm = 8 * s, em = 10 * s;
  if (dm < 1) dm = 1;
  if (em < 2) em = 2;
  const double n = dmOrientation == 1 ? 28 : 20;
  double pitch;
  // The insets shrink as FitPageSize shrank the page. The pitch is fixed whatever the page's
  // height, so here the number of lines varies.
  if (bZoomRule) {
    if (dZoom > 100) {
      const double z = dZoom > 185 ? 185 : dZoom;
      dm -= dm * (z - 100) / 100;
      em -= em * (z - 100) / 100;
    }
    pitch = 4.785;
  } else {
    // A page from 0 to 160 at 100 percent has 140 between its insets. In portrait that gives a
    // pitch of 5 and 28 lines, from 10 to 145.
    pitch = (b2 - t - 2 * em) / n;
  }
  const INT xl = Trunc(l + dm + 0.5);
  const INT xr = Trunc(std::min(r2 - dm, static_cast<double>(X)));
  auto add = [&](double y) {
    const INT top = Trunc(y);
    // A line cut by Y still gets one row. A page too narrow for its side insets gets no lines.
    INT bottom = Trunc(std::min(static_cast<double>(Y), y + thick));
    if (bottom <= top) bottom = top + 1;
    if (xr > xl) pLines->push_back(RECT{xl, top, xr, bottom});
  };
  const double first = t + em;
  if (first >= b2 - em) {
    // A page too short for its insets still shows one line.
    if (b2 - em < Y) add(b2 - em);
    return;
  }
  for (INT i = 0; i < nMaxLines; ++i) {
    const double y = first + i * pitch;
    // The tests are written in the negative so that a NaN also ends the loop.
    if (!(y < Y) || !(y < b2 - em)) break;
    add(y);
    if (!(pitch > 0)) break;
  }
}

namespace {

POINT Pt(double x, double y) { return POINT{Trunc(x), Trunc(y)}; }

// The page's lines seen from the back on the flap.
void CornerBackLines(TurnedCorner& tc, const RECT& S, const RECT& P, double s, double n, INT thick, INT nMax) {
  // The flap shows the back turned by a quarter, so the page's horizontal lines become vertical
  // strips, and a line's distance from the top becomes its distance from the flap's inner side.
  const INT L = S.left, T = S.top, R = S.right, B = S.bottom;
  const double W = (static_cast<double>(P.right) - P.left) * s, H = (static_cast<double>(P.bottom) - P.top) * s;
  const INT D = Trunc(H - 16), len = Trunc(W - 16);
  const double p = D / n;
  const INT off = P.top + 8 - T;
  if (tc.at == TurnedCornerAt::kTopRight) {
    const INT u = R - 40 - T;
    const INT y1 = T + 40 - (P.left + 8 - L), y0 = y1 - len;
    for (INT k = 0; k < nMax; ++k) {
      const double x = R - 40 + off + k * p;
      if (x >= R) break;
      if (x >= R - 40 + off + D && k > 0) break;
      if (y1 <= x - u) break;
      Quad q;
      const double xa = x, xb = x + thick;
      // The slanted end follows the fold, worked out for both sides of the strip, unless the line
      // ends sooner at y0. For a sheet of 100 by 140 at the origin and a page from (10, 12) to
      // (90, 130) at full size, the first strip stands at x = 80, from y = 20 on the fold to 22.
      q.pt[0] = Pt(xa, std::max<double>(y0, xa - u));
      q.pt[1] = Pt(xb, std::max<double>(y0, xb - u));
      q.pt[2] = Pt(xb, y1);
      q.pt[3] = Pt(xa, y1);
      tc.backLines.push_back(q);
      if (!(p > 0)) break;
    }
  } else {
    // The mirrored case: strips go leftwards from the flap's inner side at L + 40, and the end cut
    // by the fold is the lower one.
    const INT u = L - B + 40;
    const INT y0 = B - 40 + (P.left + 8 - L), y1 = y0 + len;
    for (INT k = 0; k < nMax; ++k) {
      const double x = L + 40 - off - k * p;
      if (x <= L) break;
      if (x <= L + 40 - off - D && k > 0) break;
      if (y0 >= x - u) break;
      Quad q;
      const double xa = x - thick, xb = x;
      q.pt[0] = Pt(xa, y0);
      q.pt[1] = Pt(xb, y0);
      q.pt[2] = Pt(xb, std::min<double>(y1, xb - u));
      q.pt[3] = Pt(xa, std::min<double>(y1, xa - u));
      tc.backLines.push_back(q);
      if (!(p > 0)) break;
    }
  }
}

// The lines of the sheet below, where the turned corner uncovers it.
void CornerUnderLines(TurnedCorner& tc, const RECT& S, const RECT& P, double s, double n, INT thick, INT nMax) {
  const INT r2 = Trunc(P.left + (static_cast<double>(P.right) - P.left) * s + 0.5);
  const INT b2 = Trunc(P.top + (static_cast<double>(P.bottom) - P.top) * s + 0.5);
  const INT xl = Trunc(P.left + 8 + 0.5);
  const INT xr = std::min(r2 - 8, static_cast<INT>(S.right));
  const double w = (b2 - P.top - 16) / n;
  if (!(w > 0)) return;
  for (INT k = 0; k < nMax; ++k) {
    const double yd = P.top + 8 + k * w;
    if (yd >= S.bottom) break;
    if (yd >= b2 - 8 && k > 0) break;
    const INT y = Trunc(yd);
    INT y2 = std::min<INT>(Trunc(yd + thick), S.bottom);
    if (y2 <= y) y2 = y + 1;
    Quad q;
    if (tc.at == TurnedCornerAt::kTopRight) {
      if (y >= S.top + 40) break;
      // S is the moved sheet here, 2 right and 2 up. That makes S.right - S.top - 44 equal to R -
      // T - 40 of the sheet itself, so the lines start on the fold. The 36 in the other branch
      // works the same way.
      const INT M = S.right - S.top - 44;
      if (xr <= y + M) break;
      q.pt[0] = POINT{y + M, y};
      q.pt[1] = POINT{xr, y};
      q.pt[2] = POINT{xr, y2};
      q.pt[3] = POINT{y2 + M, y2};
    } else {
      // Lines run downwards, so those above the bottom left corner are skipped and the loop goes
      // on, whereas at the top right the first line below the corner ends it.
      if (y <= S.bottom - 40) continue;
      const INT M = S.left - S.bottom + 36;
      if (xl >= y + M) continue;
      q.pt[0] = POINT{xl, y};
      q.pt[1] = POINT{y + M, y};
      q.pt[2] = POINT{y2 + M, y2};
      q.pt[3] = POINT{xl, y2};
    }
    tc.underLines.push_back(q);
  }
}

// The flap and the revealed corner of a turned corner at `at`.
TurnedCorner CornerFrame(const RECT& S, TurnedCornerAt at) {
  // The order of the points matters: the flap's points 0 and 2 lie on the fold, which
  // MakeTurnedCorner relies on, and the painter follows revealed from 0 over 2 to 1 along its
  // outer sides.
  TurnedCorner tc;
  tc.at = at;
  const INT L = S.left, T = S.top, R = S.right, B = S.bottom;
  if (at == TurnedCornerAt::kTopRight) {
    tc.flap[0] = {R - 40, T}, tc.flap[1] = {R - 40, T + 40}, tc.flap[2] = {R, T + 40};
    tc.revealed[0] = {R - 40, T}, tc.revealed[1] = {R, T}, tc.revealed[2] = {R, T + 40};
  } else {
    tc.flap[0] = {L, B - 40}, tc.flap[1] = {L + 40, B - 40}, tc.flap[2] = {L + 40, B};
    tc.revealed[0] = {L + 2, B - 38}, tc.revealed[1] = {L + 38, B - 2}, tc.revealed[2] = {L + 2, B - 2};
  }
  return tc;
}

// The background strip under the flap (top right), or the revealed
// corner's edges and the strip beside it (bottom left).
void CornerFinish(const RECT& S, TurnedCorner* pTc) {
  const INT L = S.left, T = S.top, R = S.right, B = S.bottom;
  if (pTc->at == TurnedCornerAt::kTopRight) {
    pTc->whiteFills.push_back(RECT{R - 39, T + 41, R, T + 42});
  } else {
    pTc->bBottomLeftEdges = true;
    pTc->whiteFills.push_back(RECT{L + 41, B - 39, L + 44, B});
  }
}

}  // namespace

// For scales other than 100 percent, with the lines as strips that have a thickness. The back is
// computed on the sheet itself, and the uncovered lines on the sheet and page moved by 2, where
// the painter puts the first sheet below.
TurnedCorner MakeScaledTurnedCorner(const RECT& S, const RECT& P, TurnedCornerAt at, WORD wScale, SHORT dmOrientation,
                                    INT nMaxLines) {
  TurnedCorner tc = CornerFrame(S, at);
  const INT L = S.left, T = S.top, R = S.right, B = S.bottom;
  const double s = wScale / 100.0, n = dmOrientation == 1 ? 28 : 20;
  const INT thick = LineThickness(wScale);
  CornerBackLines(tc, S, P, s, n, thick, nMaxLines);
  tc.rcMovedSheet = RECT{L + 2, T - 2, R + 2, B - 2};
  tc.rcMovedPage = RECT{P.left + 2, P.top - 2, P.right + 2, P.bottom - 2};
  CornerUnderLines(tc, tc.rcMovedSheet, tc.rcMovedPage, s, n, thick, nMaxLines);
  CornerFinish(S, &tc);
  return tc;
}

// ---- The duplex sheet ----------------------------------------------------------

BindingSide DuplexBindingSide(const PDMAIN& m, const ModelDataRecord* pHeader, WORD o) {
  const bool bOption = ModelHeader(pHeader).Has(mh::kFeedingEdge) && (m.wFeedingEdge & (1u << 9));
  const WORD wMode = m.Duplex.wDuplex & 0x3FFF;
  // Vertical means bound at the left or right: an upright sheet in mode 2, or a turned one in
  // another mode. The feeding edge and the staple code then settle which of the two sides it is:
  // edge 2 with code 4 on an upright sheet in mode 2 gives the right.
  const bool bVertical = (o == 1 && wMode == 2) || (o == 2 && wMode != 2);
  const int st = m.Staple.wStaple & 0xFF;
  const bool s2 = st == 2, s34 = st == 3 || st == 4, s23 = st == 2 || st == 3;
  const bool tall = o == 1, wide = o == 2;
  using B = BindingSide;
  if (!bOption) return bVertical ? (st == 4 ? B::kRight : B::kLeft) : B::kTop;
  int e = m.wFeedingEdge & 0xFF;
  // Edge code 4 reads its sub-edge of the sheet's orientation.
  if (e == 4) e = tall ? (m.wFeedingEdge >> 12) & 3 : (m.wFeedingEdge >> 14) & 3;
  switch (e) {
    case 0: return bVertical ? (s34 && wide ? B::kRight : B::kLeft) : (st == 4 && tall ? B::kBottom : B::kTop);
    case 1: return bVertical ? (s23 && wide ? B::kLeft : B::kRight) : (s2 && tall ? B::kTop : B::kBottom);
    case 2: return bVertical ? (s34 && tall ? B::kRight : B::kLeft) : (s34 && wide ? B::kBottom : B::kTop);
    case 3: return bVertical ? (s23 && tall ? B::kLeft : B::kRight) : (s23 && wide ? B::kTop : B::kBottom);
    default: return bVertical ? B::kLeft : B::kTop;
  }
}

// Picks the corner that the binding side does not touch: the top right for left and bottom, the
// bottom left for right and top.
TurnedCornerAt CornerAwayFrom(BindingSide side) {
  return side == BindingSide::kLeft || side == BindingSide::kBottom ? TurnedCornerAt::kTopRight
                                                                    : TurnedCornerAt::kBottomLeft;
}

RECT BindingStrip(const RECT& s, BindingSide side) {
  const INT L = s.left, T = s.top, R = s.right, B = s.bottom;
  switch (side) {
    case BindingSide::kLeft: return RECT{L + 1, T + 1, L + 5, B};
    case BindingSide::kRight: return RECT{R - 4, T + 1, R, B};
    case BindingSide::kTop: return RECT{L + 1, T + 1, R, T + 5};
    case BindingSide::kBottom: return RECT{L + 1, B - 4, R, B};
  }
  return RECT{L, T, L, T};
}

namespace {

// The fold of the turned corner: the line x - y = u through the flap's
// first and third points. Side() is negative on the flap's side, 0 on the
// fold and positive on the gap's side.
struct Fold {
  static constexpr long long kLimit = static_cast<long long>(kIntLimit);
  TurnedCornerAt at;
  INT u;
  int Side(INT x, INT y) const {
    // 64 bits keep the difference from overflowing. The sign is flipped at the bottom left, where
    // the flap lies on the other side of the fold, so callers can treat both corners alike.
    const long long d = static_cast<long long>(x) - y - u;
    const int sg = d < 0 ? -1 : d > 0 ? 1 : 0;
    return at == TurnedCornerAt::kTopRight ? sg : -sg;
  }
  bool Flap(INT x, INT y) const { return Side(x, y) <= 0; }  // on the flap's side or on the fold
  bool Gap(INT x, INT y) const { return Side(x, y) >= 0; }
  // A horizontal or vertical line from a (on the kept side) to b: an end on
  // the other side is moved onto the fold along the line.
  Stroke Cut(POINT a, POINT b, int keep) const {
    const int sb = Side(b.x, b.y);
    // At the top right with u = 60, a line kept on the flap from (80, 30) to (80, 10) ends at y =
    // 80 - 60 = 20. The start is taken as given, which is why callers test it first.
    if (sb != 0 && sb != keep) {
      if (a.x == b.x)
        b.y = static_cast<INT>(std::clamp<long long>(static_cast<long long>(b.x) - u, -kLimit, kLimit));
      else
        b.x = static_cast<INT>(std::clamp<long long>(static_cast<long long>(b.y) + u, -kLimit, kLimit));
    }
    return Stroke{a, b};
  }
};

// The sum goes through double and Trunc, so it stops at the picture's limit instead of
// overflowing.
INT Add(INT a, INT b) { return Trunc(static_cast<double>(a) + b); }
INT Sub(INT a, INT b) { return Trunc(static_cast<double>(a) - b); }

// The back of the page on the flap: every cell turned about the corner.
void TurnedBackStrokes(const RECT& S, const Fold& f, const std::vector<NupCell>& cells, bool bFrames, INT nMax,
                       std::vector<Stroke>* pOut) {
  const INT L = S.left, T = S.top, R = S.right, B = S.bottom;
  const bool tr = f.at == TurnedCornerAt::kTopRight;
  // A quarter turn that puts the sheet's top left corner on the flap's inner corner. At the top
  // right of a sheet of 100 by 140 at the origin, (10, 12) goes to (72, 30): down the page becomes
  // right, and right becomes up.
  auto turn = [&](INT x, INT y) {
    return tr ? POINT{Add(R - 40, Sub(y, T)), Sub(T + 40, Sub(x, L))} : POINT{Sub(L + 40, Sub(y, T)), Add(B - 40, Sub(x, L))};
  };
  for (const NupCell& cell : cells) {
    if (static_cast<INT>(pOut->size()) >= nMax) return;
    const POINT p0 = turn(cell.nPageLeft, cell.nPageTop);
    const INT step = cell.nLineStep;
    if (f.Flap(p0.x, p0.y)) {
      for (INT k = 0; static_cast<INT>(pOut->size()) < nMax; ++k) {
        const INT x = tr ? Add(p0.x, Trunc(static_cast<double>(step) * k)) : Sub(p0.x, Trunc(static_cast<double>(step) * k));
        if (k > 0) {
          // Lines after the first stop at the page's turned bottom, at the sheet's edge or, below,
          // at the fold.
          if (tr ? (x > Add(p0.x, cell.nPageHeight) || x > R) : (x < Sub(p0.x, cell.nPageHeight) || x < L)) break;
          if (!f.Flap(x, p0.y)) break;
        }
        const POINT a{x, p0.y};
        const POINT b{x, tr ? Sub(p0.y, cell.nPageWidth) : Add(p0.y, cell.nPageWidth)};
        pOut->push_back(f.Cut(a, b, -1));
        if (step <= 0) break;
      }
    }
    if (!bFrames) continue;
    const POINT P = turn(cell.nCellLeft, cell.nCellTop);
    if (!f.Flap(P.x, P.y)) continue;
    const INT ch = cell.nCellHeight, cw = cell.nCellWidth;
    // Corners of the turned frame; the side through P away from the sheet
    // edge first, then the others from their end nearer the flap's inner
    // corner.
    if (tr) {
      const INT x1 = Add(P.x, ch), y0 = Sub(P.y, cw);
      pOut->push_back(f.Cut(P, POINT{P.x, y0}, -1));
      const POINT starts[3][2] = {{{P.x, P.y}, {x1, P.y}}, {{P.x, y0}, {x1, y0}}, {{x1, P.y}, {x1, y0}}};
      for (const auto& sd : starts)
        if (f.Side(sd[0].x, sd[0].y) < 0) pOut->push_back(f.Cut(sd[0], sd[1], -1));
    } else {
      const INT x0 = Sub(P.x, ch), y1 = Add(P.y, cw);
      pOut->push_back(f.Cut(P, POINT{P.x, y1}, -1));
      const POINT starts[3][2] = {{{P.x, P.y}, {x0, P.y}}, {{x0, P.y}, {x0, y1}}, {{P.x, y1}, {x0, y1}}};
      for (const auto& sd : starts)
        if (f.Side(sd[0].x, sd[0].y) < 0) pOut->push_back(f.Cut(sd[0], sd[1], -1));
    }
  }
}

// The sheet below, seen in the gap: the cells 2 right and 2 up.
void TurnedUnderStrokes(const Fold& f, const std::vector<NupCell>& cells, bool bFrames, INT nMax,
                        std::vector<Stroke>* pOut) {
  const bool tr = f.at == TurnedCornerAt::kTopRight;
  for (const NupCell& cell : cells) {
    const INT left = Add(cell.nPageLeft, 2), top = Sub(cell.nPageTop, 2);
    const INT right = Add(left, cell.nPageWidth), last = Add(top, cell.nPageHeight);
    const INT step = cell.nLineStep;
    for (INT k = 0; static_cast<INT>(pOut->size()) < nMax; ++k) {
      const INT y = Add(top, Trunc(static_cast<double>(step) * k));
      if (y > last) break;
      if (tr) {
        // At the top right the gap narrows going down, so the first line whose right end is past
        // the fold ends the loop. At the bottom left it widens going down, so lines above it are
        // passed over and the loop goes on.
        if (!f.Gap(right, y)) break;
        pOut->push_back(f.Cut(POINT{right, y}, POINT{left, y}, +1));
      } else {
        const int sl = f.Side(left, y);
        if (sl > 0 || (k > 0 && sl == 0)) pOut->push_back(f.Cut(POINT{left, y}, POINT{right, y}, +1));
      }
      if (step <= 0) break;
    }
    if (!bFrames || static_cast<INT>(pOut->size()) >= nMax) continue;
    const INT l = Add(cell.nCellLeft, 2), t = Sub(cell.nCellTop, 2);
    const INT r = Add(l, cell.nCellWidth), b = Add(t, cell.nCellHeight);
    if (tr) {
      if (!f.Gap(r, t)) continue;
      pOut->push_back(f.Cut(POINT{r, t}, POINT{l, t}, +1));
      pOut->push_back(f.Cut(POINT{r, t}, POINT{r, b}, +1));
      if (f.Gap(r, b)) pOut->push_back(f.Cut(POINT{r, b}, POINT{l, b}, +1));
      if (f.Gap(l, t)) pOut->push_back(f.Cut(POINT{l, t}, POINT{l, b}, +1));
    } else {
      if (!f.Gap(l, b)) continue;
      pOut->push_back(f.Cut(POINT{l, b}, POINT{l, t}, +1));
      pOut->push_back(f.Cut(POINT{l, b}, POINT{r, b}, +1));
      if (f.Gap(l, t)) pOut->push_back(f.Cut(POINT{l, t}, POINT{r, t}, +1));
      if (f.Gap(r, b)) pOut->push_back(f.Cut(POINT{r, b}, POINT{r, t}, +1));
    }
  }
}

}  // namespace

// For a duplex sheet at 100 percent: it works from the laid-out cells instead of a single page and
// yields plain strokes. nMaxLines bounds the ruled lines in both lists.
TurnedCorner MakeTurnedCorner(const RECT& S, TurnedCornerAt at, const std::vector<NupCell>& cells, bool bFrames,
                              INT nMaxLines) {
  TurnedCorner tc = CornerFrame(S, at);
  // The fold through the flap's first and third points.
  const Fold f{at, at == TurnedCornerAt::kTopRight ? S.right - 40 - S.top : S.left + 40 - S.bottom};
  TurnedBackStrokes(S, f, cells, bFrames, nMaxLines, &tc.backStrokes);
  TurnedUnderStrokes(f, cells, bFrames, nMaxLines, &tc.underStrokes);
  CornerFinish(S, &tc);
  return tc;
}

namespace {

void DuplexPicture(Ctx& c, const RECT& s, WORD o) {
  LayoutPicture& out = c.out;
  const INT L = s.left, T = s.top, R = s.right, B = s.bottom;
  out.binding = DuplexBindingSide(c.m, c.in.device.pModelHeader, o);
  const TurnedCornerAt at = CornerAwayFrom(out.binding);
  if (at == TurnedCornerAt::kTopRight) {
    // The cut of 40 pixels has to match CornerFrame, or the flap would not meet the sheet's
    // slanted edge.
    const POINT pts[5] = {{L, T}, {R - 40, T}, {R, T + 40}, {R, B}, {L, B}};
    std::copy(std::begin(pts), std::end(pts), std::begin(out.duplexSheet));
  } else {
    const POINT pts[5] = {{L, T}, {R, T}, {R, B}, {L + 40, B}, {L, B - 40}};
    std::copy(std::begin(pts), std::end(pts), std::begin(out.duplexSheet));
  }
  out.rcBindingStrip = BindingStrip(s, out.binding);
  // A count of 0 is corrected in the working copy, so the caller gets 1 back. A count without a
  // grid is drawn as 1 but left as stored.
  if (c.m.Nup.wPagesPerSheet == 0) c.m.Nup.wPagesPerSheet = 1;
  WORD count = c.m.Nup.wPagesPerSheet;
  if (!HasGrid(count)) count = 1;
  out.bTurnedCorner = true;
  if (c.m.Scale.wScalePercent == 100) {
    GutterShift(c, o, count == 1);
    out.bSinglePage = false;
    NupPages(c, s, count);
    INT cols, rows;
    LayoutGrid(count, c.in.dmOrientation, &cols, &rows);
    std::vector<NupCell> cells;
    // The corner's cells are laid out afresh on the sheet without the shift, whereas NupPages used
    // the shifted area.
    CellsOver(c, s, s, cols, rows, count, &cells);
    out.corner = MakeTurnedCorner(s, at, cells, (c.m.Nup.dwFlags & 1) && count != 1);
  } else {
    GutterShift(c, o, true);
    out.bSinglePage = true;
    out.nPages = 1;
    SinglePage(c, s);
    // Reads out.rcPage, so it has to follow SinglePage.
    out.corner = MakeScaledTurnedCorner(s, out.rcPage, at, c.m.Scale.wScalePercent, c.in.dmOrientation);
  }
}

// ---- The booklet sheet ----------------------------------------------------------

bool BookletFlag(const Ctx& c) { return ModelHeader(c.in.device.pModelHeader).Has(mh::kBookletLinkedDuplex); }

WORD BookletOrientation(const Ctx& c, WORD n) {
  // A booklet sheet holds two pages side by side: it lies against the page
  // where the plain sheet stands with it.
  if (BookletFlag(c)) return c.in.dmOrientation == 1 ? 2 : 1;
  // For a portrait document with a count of 1 the plain sheet is upright, so the booklet sheet is
  // turned; with a count of 2 it is the reverse.
  return SheetOrientation(n, c.in.dmOrientation) == 1 ? 2 : 1;
}

void RuledPage(Ctx& c, const RECT& H, std::vector<Stroke>* pOut) {
  RECT P = GetPageRect(c, H.right - H.left, H.bottom - H.top, H.left, H.top, c.in.dmOrientation);
  P = {P.left + 1, P.top + 1, P.right - 1, P.bottom - 1};
  // The height less 8 pixels at top and bottom is shared among 28 or 20 lines. A page 16 pixels
  // high or less gets no line, as the first y already fails the test.
  const double sp = (static_cast<double>(P.bottom) - P.top - 16) / (c.in.dmOrientation == 1 ? 28 : 20);
  for (INT i = 0; i < 400; ++i) {
    const double y = P.top + 8 + i * sp;
    if (!(y < P.bottom - 8)) break;
    pOut->push_back(Stroke{{P.left + 8, Trunc(y)}, {P.right - 8, Trunc(y)}});
    if (!(sp > 0)) break;
  }
}

void BookletNumbers(Ctx& c, const RECT& s, INT layout, WORD n) {
  const INT L = s.left, T = s.top, R = s.right, B = s.bottom;
  // The four places run from one outer edge across the fold to the other: near the bottom of
  // halves that lie side by side (layout 2), or down the right edge of stacked ones.
  POINT p[4];
  if (layout == 2) {
    const INT xc = static_cast<INT>((static_cast<long long>(L) + R) / 2);
    INT y1 = B - 16, y2 = n < 10 ? B - 16 : B - 10;
    if (BookletFlag(c)) y1 = y2 = B - 18;
    p[0] = {L - 13, y1}, p[1] = {xc - 13, y2}, p[2] = {xc + 4, y2}, p[3] = {R + 10, y1};
  } else {
    const INT yc = static_cast<INT>((static_cast<long long>(T) + B) / 2);
    p[0] = {R + 10, T}, p[1] = {R - 10, yc - 20}, p[2] = {R - 10, yc + 4}, p[3] = {R + 10, B - 20};
  }
  // With either of bits 2 and 3 set the places are numbered backwards, 4 to 1.
  const bool reverse = ((c.m.Booklet.wFlags >> 2) & 3) != 0;
  for (INT i = 0; i < 4; ++i) c.out.bookletNumbers[i] = BookletNumber{p[i], reverse ? 4 - i : i + 1};
  c.out.bBookletNumbers = true;
}

void BookletPages(Ctx& c, const RECT& s) {
  LayoutPicture& out = c.out;
  const INT L = s.left, T = s.top, R = s.right, B = s.bottom;
  const INT xm = Trunc(L + (static_cast<double>(R) - L) / 2), ym = Trunc(T + (static_cast<double>(B) - T) / 2);
  WORD n = c.m.Nup.wPagesPerSheet;
  if (n == 0 || !HasGrid(n)) n = 1;
  const WORD po = SheetOrientation(c.m.Nup.wPagesPerSheet, c.in.dmOrientation);
  INT cols, rows;
  LayoutGrid(n, c.in.dmOrientation, &cols, &rows);
  const bool flag = BookletFlag(c);
  // Without the flag the booklet sheet is turned against the plain one, so an upright plain sheet
  // means halves side by side.
  const bool sideBySide = flag ? po == 2 : po == 1;
  if (sideBySide) {
    out.halves[0] = {L, T, xm, B};
    out.halves[1] = {xm, T, R, B};
  } else {
    out.halves[0] = {L, T, R, ym};
    out.halves[1] = {L, ym, R, B};
  }
  // Full size with the flag gives ruled halves, full size without it gives N-up cells in both
  // halves, and another scale gives one page per half. The painter tells them apart by
  // bRuledHalves and halfPages.
  const bool full = c.m.Scale.wScalePercent == 100;
  if (full && flag) {
    out.bRuledHalves = true;
    for (const RECT& h : out.halves) RuledPage(c, h, &out.ruledLines);
  } else if (full) {
    out.bSinglePage = false;
    out.nColumns = cols;
    out.nRows = rows;
    out.nPages = n;
    out.bBorders = (c.m.Nup.dwFlags & 1) != 0;
    CellsOver(c, out.halves[0], out.halves[0], cols, rows, n, &out.cells);
    CellsOver(c, out.halves[1], out.halves[1], cols, rows, n, &out.secondCells);
    if (n != 1) ArrowsAndBadges(c, out.halves[0], n);
  } else {
    out.halfPages.resize(2);
    for (int i = 0; i < 2; ++i) SinglePageInto(c, out.halves[i], &out.halfPages[static_cast<size_t>(i)]);
  }
  out.bFoldLine = true;
  out.foldLine = sideBySide ? Stroke{{xm, T - 5}, {xm, B + 5}} : Stroke{{L - 5, ym}, {R + 5, ym}};
  BookletNumbers(c, s, sideBySide ? 2 : 1, c.m.Nup.wPagesPerSheet);
}

}  // namespace

// Cuts a picture of bw by bh into tiles with gaps, for a poster of pw by ph centred in w by h less
// k pixels of height. Unusable sizes or a tiling outside 1 to 5 leave no tiles, though the columns
// and rows are still recorded.
void PosterTiles(DWORD dwTiling, INT bw, INT bh, INT w, INT h, INT k, double pw, double ph, LayoutPicture* pOut) {
  const INT cols = LOWORD(dwTiling), rows = HIWORD(dwTiling);
  pOut->posterTiles.clear();
  pOut->nPosterColumns = cols;
  pOut->nPosterRows = rows;
  if (cols < 1 || cols > 5 || rows < 1 || rows > 5) return;
  pOut->bPosterStretchMode = rows != 5;
  pOut->bPosterFontEnlarged = cols < 4 && rows < 4;
  if (bw <= 0 || bh <= 0 || !(pw > 0) || !(ph > 0)) return;
  INT x = Trunc((w - pw) / 2), y = Trunc((static_cast<double>(h) - k - ph) / 2);
  INT sx = 0, sy = 0;
  // A poster larger than its area would start at a negative place. It starts at 0 instead, and the
  // overhang becomes an offset into the source.
  if (x < 0) sx = -x, x = 0;
  if (y < 0) sy = -y, y = 0;
  // Tiles are spread 4 pixels apart, so three columns widen the poster by 8. Moving it left by
  // half of that keeps it centred.
  x -= 2 * cols - 2;
  y -= 2 * rows - 2;
  INT i = 1;
  for (INT j = 0; j < rows; ++j) {
    INT a = 0;
    for (INT kc = 0; kc < cols; ++kc, ++i) {
      PosterTile t;
      // The last column and row take the remainder: 100 pixels in three columns are 33, 33 and 34.
      const INT srcW = bw / cols + (kc == cols - 1 ? bw % cols : 0);
      const INT srcH = bh / rows + (j == rows - 1 ? bh % rows : 0);
      t.rcSource = {Trunc(sx + static_cast<double>(bw) * kc / cols), Trunc(sy + static_cast<double>(bh) * j / rows),
                    srcW, srcH};
      // Right and bottom hold sizes, as in rcSource. The offset a is truncated column by column: a
      // width of 100 in three columns gives 0, 33 and 66.
      t.rcDest = {x + 4 * kc + a, Trunc(y + 4.0 * j + ph * j / rows), Trunc(pw / cols + 2), Trunc(ph / rows + 2)};
      t.nNumber = i;
      t.bNumber = !(cols == 1 && rows == 1);
      // f is how far into its tile the number starts. Two-digit numbers and those in the last
      // column start further left, which leaves room for the digits: tile 4 of a 2 by 2 poster
      // takes 0.35.
      const bool lastCol = kc == cols - 1, small = i < 10;
      double f;
      if (rows == 5)
        f = lastCol ? (small ? 0.3 : 0.1) : (small ? 0.4 : 0.3);
      else if (cols == 1 || rows == 1)
        f = lastCol ? (small ? 0.45 : 0.35) : (small ? 0.55 : 0.45);
      else
        f = lastCol ? (small ? 0.35 : 0.2) : (small ? 0.4 : 0.3);
      const double X = x + 4.0 * kc, Y = y + 4.0 * j;
      if (rows == 5)
        t.ptNumber = {Trunc(X + pw * (kc + f) / cols) - (small ? 0 : 2), Trunc(Y + ph * (j + 0.4) / 5 - 2)};
      else
        t.ptNumber = {Trunc(X + pw * (kc + f) / cols), Trunc(Y + ph * (j + 0.4) / rows)};
      pOut->posterTiles.push_back(t);
      a = Trunc(a + pw / cols);
    }
  }
}

// Settles the mode, then the sheet, the finishing marks and the pages. Corrections to the settings
// are made in a copy and handed back in the picture. Without main or paper it returns false and
// leaves a reset picture.
bool ComputeLayoutPicture(const LayoutInput& in, LayoutPicture* pOut) {
  if (!pOut) return false;
  *pOut = LayoutPicture{};
  if (!in.pMain || !in.pPaper) return false;
  Ctx c{in, *in.pMain, *in.pPaper, *pOut};
  LayoutPicture& out = *pOut;
  // Zero gutters give no shift later. The picture does not carry the gutters themselves, so this
  // flag tells ApplyLayoutWrites to clear them.
  if (c.m.bNo1200Dpi) {
    c.m.Binding.dGutter = 0;
    c.m.Binding.dGutterY = 0;
    out.bGuttersCleared = true;
  }
  // Mode: booklet, then duplex, then the poster (a tiling the grid holds),
  // then the plain sheet.
  const INT nPosterCols = LOWORD(in.dwPosterTiling), nPosterRows = HIWORD(in.dwPosterTiling);
  if (c.m.Booklet.wFlags & 1)
    out.mode = LayoutMode::kBooklet;
  else if (c.m.Duplex.wFlags & 3)
    out.mode = LayoutMode::kDuplex;
  else if (in.bPosterMode && nPosterCols >= 1 && nPosterCols <= 5 && nPosterRows >= 1 && nPosterRows <= 5)
    out.mode = LayoutMode::kPoster;
  if (out.mode == LayoutMode::kDuplex) DebugPrint("CPanelDlg::ShowLayoutBmp: draw Duplex bmp\n");

  if (out.mode == LayoutMode::kPoster) {
    DebugPrint("CPanelDlg::ShowLayoutBmp: draw poster bmp\n");
    const INT W = in.nWidth - 40, H = in.nHeight - in.nPdlPictureHeight - 40;
    out.nAreaWidth = W;
    out.nAreaHeight = H;
    double pw, ph;
    FitPageSize(c, W, H, in.dmOrientation == 1 ? 1 : 2, 0, &pw, &ph);
    PosterTiles(in.dwPosterTiling, in.nPosterBitmapWidth, in.nPosterBitmapHeight, in.nWidth, in.nHeight,
                in.nPdlPictureHeight, pw, ph, &out);
  } else {
    const WORD n = c.m.Nup.wPagesPerSheet;
    const WORD o = out.mode == LayoutMode::kBooklet ? BookletOrientation(c, n) : SheetOrientation(n, in.dmOrientation);
    out.wSheetOrientation = o;
    // The plain and duplex sheets mark a sheet turned against its pages.
    if (out.mode != LayoutMode::kBooklet) {
      // Has to precede GutterShift, which reads the working copy. A count that does not turn the
      // sheet also clears a bit left from an earlier one.
      if (IsTurningCount(n))
        c.m.Nup.dwFlags |= 1u << 3;
      else
        c.m.Nup.dwFlags &= ~(1u << 3);
    }

    // Frame and sheet rectangle.
    const INT W = in.nWidth - 40, H = in.nHeight - in.nPdlPictureHeight - 20;
    out.nAreaWidth = W;
    out.nAreaHeight = H;
    double sw, sh;
    // Selector 1 fits the output sheet, where the poster fits the document page. The 20 and 10
    // added below centre the sheet between the margins taken off here.
    FitPageSize(c, W, H, o, 1, &sw, &sh);
    const INT left = Trunc((W - sw) / 2 + 20), top = Trunc((H - sh) / 2 + 10);
    out.rcSheet = {left, top + 5, Trunc(left + sw), Trunc(top + sh) + 5};
    const RECT s = out.rcSheet;

    if (c.m.wFeedingEdge & (1u << 9)) {
      EdgeBand(c, s, o);
      // Bits 10 and 11 take the sheet's orientation, so 2 sets 0x0800; the edge code and the other
      // bits are kept.
      c.m.wFeedingEdge = static_cast<WORD>((c.m.wFeedingEdge & ~0x0C00u) | ((o & 3u) << 10));
    }
    if (c.m.Staple.wStaple & (1u << 9)) Staples(c, s, o);
    if (out.mode != LayoutMode::kBooklet && (c.m.Punch.wPunch & (1u << 15))) PunchHoles(c, s, o);

    if (out.mode == LayoutMode::kDuplex) {
      DuplexPicture(c, s, o);
    } else if (out.mode == LayoutMode::kBooklet) {
      BookletPages(c, s);
    } else {
      if (c.m.Nup.wPagesPerSheet == 0) c.m.Nup.wPagesPerSheet = 1;
      const WORD count = c.m.Nup.wPagesPerSheet;
      // A count without a grid is shifted and drawn like a single page, but handed back unchanged.
      GutterShift(c, o, count == 1 || !HasGrid(count));
      if (count == 1 || !HasGrid(count)) {
        out.bSinglePage = true;
        out.nPages = 1;
        SinglePage(c, s);
      } else {
        out.bSinglePage = false;
        NupPages(c, s, count);
      }
    }
  }
  out.wPagesPerSheet = c.m.Nup.wPagesPerSheet;
  out.dwNupFlags = c.m.Nup.dwFlags;
  out.wFeedingEdge = c.m.wFeedingEdge;
  out.wStaple = c.m.Staple.wStaple;
  out.wPunch = c.m.Punch.wPunch;
  return true;
}

// Copies the corrected settings back and reports whether pMain changed, by comparing it with a
// copy taken before. pic must come from a ComputeLayoutPicture that returned true, since a failed
// one holds initial values that would overwrite the settings.
bool ApplyLayoutWrites(const LayoutPicture& pic, PDMAIN* pMain) {
  if (!pMain) return false;
  const PDMAIN before = *pMain;
  if (pic.bGuttersCleared) {
    pMain->Binding.dGutter = 0;
    pMain->Binding.dGutterY = 0;
  }
  pMain->Nup.wPagesPerSheet = pic.wPagesPerSheet;
  pMain->Nup.dwFlags = pic.dwNupFlags;
  pMain->wFeedingEdge = pic.wFeedingEdge;
  pMain->Staple.wStaple = pic.wStaple;
  pMain->Punch.wPunch = pic.wPunch;
  return std::memcmp(&before, pMain, sizeof(PDMAIN)) != 0;
}

}  // namespace panel
