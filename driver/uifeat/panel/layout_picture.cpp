// The layout picture's geometry (see uifeat/layout_picture.h).
#include "uifeat/layout_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/debug.h"
#include "uifeat/gutter_shift.h"
#include "uifeat/sheet_placement.h"

namespace panel {

namespace {

constexpr double kPi = 3.14159265358979323846;
// No coordinate of the picture lies beyond ten million pixels, so that the
// sums and differences of a few of them stay well inside 32 bits.
constexpr double kIntLimit = 1.0e7;

// Truncation towards zero of a computed coordinate; values that are not
// finite or lie beyond the limit are held at it (0 for NaN).
INT Trunc(double v) {
  if (!(v == v)) return 0;
  if (v > kIntLimit) return static_cast<INT>(kIntLimit);
  if (v < -kIntLimit) return -static_cast<INT>(kIntLimit);
  return static_cast<INT>(v);
}

WORD RecordWord(const BYTE* pRecord, size_t offset) {
  WORD w;
  std::memcpy(&w, pRecord + offset, sizeof(w));
  return w;
}

WORD HeaderWord(const ModelDataRecord* p, DWORD offset) { return p ? ReadMDField<WORD>(p, offset) : 0; }
DWORD HeaderDword(const ModelDataRecord* p, DWORD offset) { return p ? ReadMDField<DWORD>(p, offset) : 0; }

bool IsTurningCount(WORD n) { return n == 2 || n == 6 || n == 8 || n == 12; }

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
  if (static_cast<INT>(idx) >= p.nRecordCount && cw != 0 && ch != 0) {
    w = cw;
    h = ch;
  }
  if (w <= 0 || h <= 0 || !std::isfinite(w) || !std::isfinite(h)) return 0;
  return w / h;
}

bool ZoomRuleApplies(const Ctx& c) {
  return (c.m.wFullBleed & 1) && c.m.Paper.wPaperSizeIdx != c.m.Paper.wDestPaperSizeIdx;
}

// The zoom percentage the picture uses: capped at 185 (the stored value is
// left alone; it is the fit scale the job's placement uses).
double PictureZoom(const Ctx& c) { return c.m.wFitScale > 185 ? 185.0 : c.m.wFitScale; }

void FitPageSize(const Ctx& c, double a, double b, WORD orientation, int selector, double* pw, double* ph) {
  if (selector == 0 && ZoomRuleApplies(c)) {
    const double z = PictureZoom(c);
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

RECT GetPageRect(const Ctx& c, INT w, INT h, INT left, INT top, SHORT orientation) {
  double pw, ph;
  FitPageSize(c, w, h, orientation == 1 ? 1 : 2, 0, &pw, &ph);
  const double x = left + (w - pw) / 2, y = top + (h - ph) / 2;
  RECT r{Trunc(x + 0.5), Trunc(y + 0.5), Trunc(x + pw + 0.5), Trunc(y + ph + 0.5)};
  if (r.right == r.left) r.right = r.left + 1;
  if (r.bottom == r.top) r.bottom = r.top + 1;
  return r;
}

double ShiftRatio(const Ctx& c, double shift, bool horizontal, WORD o) {
  if (shift == 0 || !std::isfinite(shift)) return 0;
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

bool HasEdgeOption(const Ctx& c) { return (HeaderDword(c.in.device.pModelHeader, 210) & (1u << 17)) != 0; }

const BYTE* SelectedRecord(const Ctx& c) {
  const WORD idx = c.m.Paper.wDestPaperSizeIdx;
  if (!c.in.pRecords || static_cast<INT>(idx) >= c.in.nRecordCount) return nullptr;
  return c.in.pRecords + static_cast<size_t>(idx) * kPaperRecordSize;
}

bool IsRotatable(const Ctx& c) {
  const ModelDataRecord* h = c.in.device.pModelHeader;
  if (!h || !c.in.device.bHaveSetup) return false;
  const BYTE* rec = SelectedRecord(c);
  const WORD n = c.m.Paper.wDestPaperSizeIdx;
  const bool below = static_cast<INT>(n) < c.in.nRecordCount;
  const WORD id = rec ? RecordWord(rec, 12) : 0;
  if (HeaderDword(h, 202) & (1u << 3)) return below && rec && (id == 380 || id == 385);
  const WORD m0 = HeaderWord(h, 270), m1 = HeaderWord(h, 272);
  if (m0 || m1) {
    if (!below || n >= 32) return false;
    return n < 16 ? ((m0 >> n) & 1) != 0 : ((m1 >> (n - 16)) & 1) != 0;
  }
  return below && rec && (id == 379 || id == 380 || id == 385 || id == 389);
}

enum Side { kLeft, kRight, kTop, kBottom };

// Effective edge 0..3, or -1 for none.
int EffectiveEdge(const Ctx& c, WORD o) {
  const int e = c.m.wFeedingEdge & 0xFF;
  if (e <= 3) return e;
  if (e != 4) return -1;
  if (IsRotatable(c)) return o == 1 ? (c.m.wFeedingEdge >> 12) & 3 : (c.m.wFeedingEdge >> 14) & 3;
  return o == 1 ? c.m.wFeedingEdge2 & 3 : (c.m.wFeedingEdge2 >> 2) & 3;
}

Side SideOf(int edge, WORD o) {
  static const Side portrait[4] = {kLeft, kRight, kTop, kBottom};
  static const Side landscape[4] = {kTop, kBottom, kLeft, kRight};
  if (edge < 0) return o == 1 ? kLeft : kTop;
  return o == 1 ? portrait[edge] : landscape[edge];
}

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

enum Shape { kTL, kTR, kBL, kBR, kPairLeft, kPairRight, kPairTop, kPairBottom };

void AddStroke(Ctx& c, INT x1, INT y1, INT x2, INT y2) { c.out.staples.push_back({{x1, y1}, {x2, y2}}); }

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
  if (dev356) c.m.Staple.wStaple = static_cast<WORD>((c.m.Staple.wStaple & 0xFF00) | 2);
  const int s8 = c.m.Staple.wStaple & 0xFF;
  switch (s8) {
    case 1:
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

bool IsA5RuleDevice(INT cls, INT fam) {
  if (cls == 2) return fam == 94 || fam == 95;
  if (cls == 3) return fam == 34 || fam == 51 || fam == 52 || (fam >= 61 && fam <= 65);
  return false;
}

void PunchHoles(Ctx& c, const RECT& s, WORD o) {
  if (c.m.bNo1200Dpi) return;  // long paper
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
  const gutter::Inputs gin =
      gutter::ReadInputs(c.m, HeaderDword(c.in.device.pModelHeader, 210), c.in.device.bLongEdgeFeed, c.in.dmOrientation);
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
  const double dAlongX = bCrossed ? c.m.Binding.dGutterY : c.m.Binding.dGutter;
  const double dAlongY = bCrossed ? c.m.Binding.dGutter : c.m.Binding.dGutterY;
  c.out.dShiftX = ShiftRatio(c, dAlongX, true, o);
  c.out.dShiftY = ShiftRatio(c, dAlongY, false, o);
}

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
        a.right = R;
        a.bottom = B;
      }
    }
    if (arrows) {
      c.out.shiftBands.push_back({ArrowDirection::kRight, L + 1, T + 1, a.left > L + 3 ? a.left : L + 3, B});
      c.out.shiftBands.push_back({ArrowDirection::kDown, L + 1, T + 1, R, a.top > T + 3 ? a.top : T + 3});
    }
  } else {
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

void SinglePage(Ctx& c, const RECT& s) {
  RECT a = PrintableArea(c, s);
  a = {a.left + 1, a.top + 1, a.right - 1, a.bottom - 1};
  const RECT p = GetPageRect(c, a.right - a.left, a.bottom - a.top, a.left, a.top, c.in.dmOrientation);
  c.out.rcPage = p;
  c.out.nLineLimitX = s.right - 1;
  c.out.nLineLimitY = s.bottom - 1;
  const WORD scale = c.m.Scale.wScalePercent;
  const double sc = scale / 100.0;
  const INT r2 = Trunc(p.left + (p.right - p.left) * sc + 0.5), b2 = Trunc(p.top + (p.bottom - p.top) * sc + 0.5);
  c.out.rcScaledPage = {p.left, p.top, r2, b2};
  if (scale < 100) {
    const double dxr = static_cast<double>(p.right) - r2, dyr = static_cast<double>(p.bottom) - b2;
    const double dist = std::sqrt(dxr * dxr + dyr * dyr);
    if (dist > 0) {
      c.out.bReductionArrow = true;
      const double a0 = std::acos(dxr / dist);
      const double f = kPi / 15, k = scale > 84 ? 100 - scale : 15;
      const double tx = r2 + 5 * std::cos(a0), ty = b2 + 5 * std::sin(a0);
      c.out.reductionHead[0] = {Trunc(tx), Trunc(ty)};
      c.out.reductionHead[1] = {Trunc(tx + k * std::cos(a0 - f)), Trunc(ty + k * std::sin(a0 - f))};
      c.out.reductionHead[2] = {Trunc(tx + k * std::cos(a0 + f)), Trunc(ty + k * std::sin(a0 + f))};
    }
  }
  c.out.bScaledOutline = scale != 100 || c.m.Paper.wPaperSizeIdx != c.m.Paper.wDestPaperSizeIdx;
  c.out.nLineThickness = LineThickness(scale);
  RuledLines(p, scale, c.out.nLineLimitX, c.out.nLineLimitY, c.in.dmOrientation, ZoomRuleApplies(c), PictureZoom(c),
             &c.out.pageLines);
}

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
  const double d = (static_cast<double>(a.right) - a.left - 4) / cols;
  const double e = (static_cast<double>(a.bottom) - a.top - 4) / rows;
  double pw, ph;
  FitPageSize(c, Trunc(d) - 12, Trunc(e) - 16, c.in.dmOrientation == 1 ? 1 : 2, 0, &pw, &ph);
  const WORD order = c.m.Nup.wOrder > 12 ? 0 : c.m.Nup.wOrder;
  LayoutNupCells(a, cols, rows, count, order, c.in.dmOrientation, pw, ph, &c.out.cells);
  c.out.nPages = count;
  c.out.bBorders = (c.m.Nup.dwFlags & 1) != 0;
  for (NupCell& cell : c.out.cells) {
    if (s.right < cell.nPageLeft + cell.nPageWidth) cell.nPageWidth = s.right - cell.nPageLeft - 2;
    if (s.bottom <= cell.nPageTop + cell.nPageHeight) cell.nPageHeight = s.bottom - cell.nPageTop - 2;
  }
  const INT dd = count < 12 ? 14 : 12;
  c.out.arrowPoints.assign(count, POINT{0, 0});
  for (NupCell& cell : c.out.cells) {
    if (s.right < cell.nNumberX + dd) cell.nNumberX = s.right - dd - 1;
    if (s.bottom < cell.nNumberY + dd) cell.nNumberY = s.bottom - dd - 1;
    if (cell.nPageNumber >= 0 && cell.nPageNumber < count)
      c.out.arrowPoints[cell.nPageNumber] = {cell.nNumberX + 2, cell.nNumberY + (count < 12 ? 7 : 3)};
  }
  for (INT i = 0; i + 1 < count; ++i)
    c.out.arrows.push_back(MakeOrderArrow(c.out.arrowPoints[i], c.out.arrowPoints[i + 1], count));
  for (const NupCell& cell : c.out.cells) c.out.badges.push_back(MakeBadge(cell, count));
  c.out.nBadgeFontPercent = count >= 12 ? 66 : 100;
}

bool HasGrid(WORD n) {
  return n == 2 || n == 4 || n == 6 || n == 8 || n == 9 || n == 12 || n == 16 || n == 25;
}

}  // namespace

void LoadPaperRecords(const BYTE* pRecords, INT nCount, SHORT dmPaperSize, const PDMAIN& main,
                      const CustomPaperList* pCustom, PaperRecords* pOut) {
  if (!pOut) return;
  if (!pRecords || nCount < 0) nCount = 0;
  pOut->nRecordCount = nCount;
  INT def = 0;
  for (INT i = 0; i < nCount; ++i)
    if (static_cast<SHORT>(RecordWord(pRecords + static_cast<size_t>(i) * kPaperRecordSize, 16)) == dmPaperSize) def = i;
  auto take = [&](WORD idx, BYTE* rec, double* cw, double* ch) {
    if (static_cast<INT>(idx) < nCount) {
      std::memcpy(rec, pRecords + static_cast<size_t>(idx) * kPaperRecordSize, kPaperRecordSize);
      return;
    }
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

WORD SheetOrientation(WORD n, SHORT dmOrientation) {
  const bool turn = IsTurningCount(n);
  return dmOrientation == 1 ? (turn ? 2 : 1) : (turn ? 1 : 2);
}

void LayoutGrid(WORD n, SHORT dmOrientation, INT* pColumns, INT* pRows) {
  // The pages of a portrait document stand upright on the sheet.
  CSheetPlacement::NupGrid(n, dmOrientation == 1, pColumns, pRows);
}

void LayoutNupCells(const RECT& area, INT c, INT w, INT nPages, WORD wOrder, SHORT dmOrientation, double dFitWidth,
                    double dFitHeight, std::vector<NupCell>* pCells) {
  pCells->clear();
  if (c < 1 || w < 1 || nPages < 1) return;
  const INT d = Trunc((static_cast<double>(area.right) - area.left - 4) / c);
  const INT e = Trunc((static_cast<double>(area.bottom) - area.top - 4) / w);
  const INT pw = Trunc(dFitWidth), ph = Trunc(dFitHeight);
  INT step = Trunc(ph / (dmOrientation == 1 ? 28.0 : 20.0) + 0.5);
  if (step < 2) step = 2;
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
    if (cell.nPageNumber < 0) cell.nPageNumber = k;
  }
}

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
  if (bZoomRule) {
    if (dZoom > 100) {
      const double z = dZoom > 185 ? 185 : dZoom;
      dm -= dm * (z - 100) / 100;
      em -= em * (z - 100) / 100;
    }
    pitch = 4.785;
  } else {
    pitch = (b2 - t - 2 * em) / n;
  }
  const INT xl = Trunc(l + dm + 0.5);
  const INT xr = Trunc(std::min(r2 - dm, static_cast<double>(X)));
  auto add = [&](double y) {
    const INT top = Trunc(y);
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
    if (!(y < Y) || !(y < b2 - em)) break;
    add(y);
    if (!(pitch > 0)) break;
  }
}

namespace {

POINT Pt(double x, double y) { return POINT{Trunc(x), Trunc(y)}; }

// The page's lines seen from the back on the flap.
void CornerBackLines(TurnedCorner& tc, const RECT& S, const RECT& P, double s, double n, INT thick, INT nMax) {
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
      q.pt[0] = Pt(xa, std::max<double>(y0, xa - u));
      q.pt[1] = Pt(xb, std::max<double>(y0, xb - u));
      q.pt[2] = Pt(xb, y1);
      q.pt[3] = Pt(xa, y1);
      tc.backLines.push_back(q);
      if (!(p > 0)) break;
    }
  } else {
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
      const INT M = S.right - S.top - 44;
      if (xr <= y + M) break;
      q.pt[0] = POINT{y + M, y};
      q.pt[1] = POINT{xr, y};
      q.pt[2] = POINT{xr, y2};
      q.pt[3] = POINT{y2 + M, y2};
    } else {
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

}  // namespace

TurnedCorner MakeScaledTurnedCorner(const RECT& S, const RECT& P, TurnedCornerAt at, WORD wScale, SHORT dmOrientation,
                                    INT nMaxLines) {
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
  const double s = wScale / 100.0, n = dmOrientation == 1 ? 28 : 20;
  const INT thick = LineThickness(wScale);
  CornerBackLines(tc, S, P, s, n, thick, nMaxLines);
  tc.rcMovedSheet = RECT{L + 2, T - 2, R + 2, B - 2};
  tc.rcMovedPage = RECT{P.left + 2, P.top - 2, P.right + 2, P.bottom - 2};
  CornerUnderLines(tc, tc.rcMovedSheet, tc.rcMovedPage, s, n, thick, nMaxLines);
  if (at == TurnedCornerAt::kTopRight) {
    tc.whiteFills.push_back(RECT{R - 39, T + 41, R, T + 42});
  } else {
    tc.bBottomLeftEdges = true;
    tc.whiteFills.push_back(RECT{L + 41, B - 39, L + 44, B});
  }
  return tc;
}

bool ComputeLayoutPicture(const LayoutInput& in, LayoutPicture* pOut) {
  if (!pOut) return false;
  *pOut = LayoutPicture{};
  if (!in.pMain || !in.pPaper) return false;
  Ctx c{in, *in.pMain, *in.pPaper, *pOut};
  LayoutPicture& out = *pOut;
  if (c.m.bNo1200Dpi) {
    c.m.Binding.dGutter = 0;
    c.m.Binding.dGutterY = 0;
    out.bGuttersCleared = true;
  }
  // Mode: booklet, then duplex, then the plain sheet; the special modes
  // draw the plain picture.
  if (c.m.Booklet.wFlags & 1)
    out.mode = LayoutMode::kBooklet;
  else if (c.m.Duplex.wFlags & 3)
    out.mode = LayoutMode::kDuplex;
  if (out.mode == LayoutMode::kDuplex) DebugPrint("CPanelDlg::ShowLayoutBmp: draw Duplex bmp\n");

  const WORD n = c.m.Nup.wPagesPerSheet;
  const WORD o = SheetOrientation(n, in.dmOrientation);
  out.wSheetOrientation = o;
  if (IsTurningCount(n))
    c.m.Nup.dwFlags |= 1u << 3;
  else
    c.m.Nup.dwFlags &= ~(1u << 3);

  // Frame and sheet rectangle.
  const INT W = in.nWidth - 40, H = in.nHeight - in.nPdlPictureHeight - 20;
  out.nAreaWidth = W;
  out.nAreaHeight = H;
  double sw, sh;
  FitPageSize(c, W, H, o, 1, &sw, &sh);
  const INT left = Trunc((W - sw) / 2 + 20), top = Trunc((H - sh) / 2 + 10);
  out.rcSheet = {left, top + 5, Trunc(left + sw), Trunc(top + sh) + 5};
  const RECT s = out.rcSheet;

  if (c.m.wFeedingEdge & (1u << 9)) {
    EdgeBand(c, s, o);
    c.m.wFeedingEdge = static_cast<WORD>((c.m.wFeedingEdge & ~0x0C00u) | ((o & 3u) << 10));
  }
  if (c.m.Staple.wStaple & (1u << 9)) Staples(c, s, o);
  if (c.m.Punch.wPunch & (1u << 15)) PunchHoles(c, s, o);

  if (c.m.Nup.wPagesPerSheet == 0) c.m.Nup.wPagesPerSheet = 1;
  const WORD count = c.m.Nup.wPagesPerSheet;
  GutterShift(c, o, count == 1 || !HasGrid(count));
  if (count == 1 || !HasGrid(count)) {
    out.bSinglePage = true;
    out.nPages = 1;
    SinglePage(c, s);
  } else {
    out.bSinglePage = false;
    NupPages(c, s, count);
  }
  out.wPagesPerSheet = c.m.Nup.wPagesPerSheet;
  out.dwNupFlags = c.m.Nup.dwFlags;
  out.wFeedingEdge = c.m.wFeedingEdge;
  out.wStaple = c.m.Staple.wStaple;
  out.wPunch = c.m.Punch.wPunch;
  return true;
}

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
