// The output-device 3-D picture's camera and highlight tables.
#include "uifeat/output_3d.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

namespace zv::uifeat {

namespace {

// The kind tells FindCamera which fields to fill: kDistance and kLeftDistance pass f1 on as
// fDistance, kLeftDistance and kLeftOnly set bLeft, and kCamera sets bCamera together with all
// three floats.
enum class CameraKind : BYTE { kDistance, kLeftDistance, kLeftOnly, kCamera };
// One row covers the model families bFrom to bTo, both ends included. The meaning of f1 depends on
// kind: a distance for the two distance kinds, the first of three camera values for kCamera. f2
// and f3 are read for kCamera alone and are 0 in the other rows.
struct OutputCameraRow {
  BYTE bFrom, bTo;
  CameraKind kind;
  float f1, f2, f3;
};
// The output picture's cameras by model family, one table a device class.
constexpr OutputCameraRow kOutputClass1[] = {
    {1, 1, CameraKind::kDistance, 1.6f, 0.0f, 0.0f}, {2, 2, CameraKind::kDistance, 1.4f, 0.0f, 0.0f},
    {3, 3, CameraKind::kDistance, 1.6f, 0.0f, 0.0f}, {4, 4, CameraKind::kDistance, 1.6f, 0.0f, 0.0f},
    {5, 5, CameraKind::kLeftDistance, 2.6f, 0.0f, 0.0f}, {6, 6, CameraKind::kDistance, 1.25f, 0.0f, 0.0f},
    {7, 7, CameraKind::kDistance, 1.25f, 0.0f, 0.0f}, {9, 9, CameraKind::kDistance, 1.4f, 0.0f, 0.0f},
    {10, 12, CameraKind::kDistance, 1.5f, 0.0f, 0.0f}, {13, 13, CameraKind::kLeftDistance, 2.6f, 0.0f, 0.0f},
    {14, 14, CameraKind::kDistance, 1.5f, 0.0f, 0.0f}, {15, 15, CameraKind::kDistance, 2.6f, 0.0f, 0.0f},
    {16, 16, CameraKind::kLeftDistance, 1.5f, 0.0f, 0.0f}, {17, 17, CameraKind::kDistance, 1.5f, 0.0f, 0.0f},
    {18, 18, CameraKind::kLeftDistance, 2.8f, 0.0f, 0.0f}, {19, 19, CameraKind::kDistance, 1.5f, 0.0f, 0.0f},
    {20, 20, CameraKind::kLeftDistance, 2.6f, 0.0f, 0.0f}, {21, 21, CameraKind::kDistance, 2.0f, 0.0f, 0.0f},
    {22, 22, CameraKind::kDistance, 2.0f, 0.0f, 0.0f}, {23, 23, CameraKind::kDistance, 1.2f, 0.0f, 0.0f},
    {24, 24, CameraKind::kDistance, 1.5f, 0.0f, 0.0f}, {25, 25, CameraKind::kDistance, 1.2f, 0.0f, 0.0f},
    {26, 26, CameraKind::kDistance, 1.5f, 0.0f, 0.0f}, {27, 27, CameraKind::kDistance, 1.2f, 0.0f, 0.0f},
    {28, 28, CameraKind::kLeftDistance, 2.6f, 0.0f, 0.0f}, {29, 29, CameraKind::kLeftDistance, 2.5f, 0.0f, 0.0f},
    {30, 30, CameraKind::kDistance, 1.5f, 0.0f, 0.0f}, {31, 31, CameraKind::kDistance, 1.2f, 0.0f, 0.0f},
    {32, 32, CameraKind::kDistance, 1.2f, 0.0f, 0.0f}, {33, 35, CameraKind::kDistance, 1.6f, 0.0f, 0.0f},
    {36, 36, CameraKind::kDistance, 1.2f, 0.0f, 0.0f}, {37, 37, CameraKind::kDistance, 1.2f, 0.0f, 0.0f},
    {38, 38, CameraKind::kDistance, 1.5f, 0.0f, 0.0f}, {39, 39, CameraKind::kDistance, 1.5f, 0.0f, 0.0f},
    {40, 40, CameraKind::kDistance, 1.2f, 0.0f, 0.0f}, {41, 41, CameraKind::kLeftDistance, 2.5f, 0.0f, 0.0f},
    {42, 45, CameraKind::kDistance, 1.5f, 0.0f, 0.0f}, {46, 46, CameraKind::kLeftDistance, 2.6f, 0.0f, 0.0f},
    {47, 100, CameraKind::kDistance, 2.0f, 0.0f, 0.0f},
};
// Families 1, 5, 11 and 12 have no row here, so a lookup for them fails. Family 2 turns the left
// side on without a distance, and families 13, 14, 20 and 32 carry a full camera; the other two
// tables use the distance kinds alone.
constexpr OutputCameraRow kOutputClass2[] = {
    {2, 2, CameraKind::kLeftOnly, 0.0f, 0.0f, 0.0f}, {3, 3, CameraKind::kLeftDistance, 2.4f, 0.0f, 0.0f},
    {4, 4, CameraKind::kLeftDistance, 2.5f, 0.0f, 0.0f}, {6, 6, CameraKind::kDistance, 2.0f, 0.0f, 0.0f},
    {7, 7, CameraKind::kLeftDistance, 2.0f, 0.0f, 0.0f}, {8, 8, CameraKind::kDistance, 1.75f, 0.0f, 0.0f},
    {9, 9, CameraKind::kLeftDistance, 2.3f, 0.0f, 0.0f}, {10, 10, CameraKind::kLeftDistance, 2.6f, 0.0f, 0.0f},
    {13, 13, CameraKind::kCamera, 3.15f, 30.0f, 53.0f}, {14, 14, CameraKind::kCamera, 3.15f, 30.0f, 53.0f},
    {15, 15, CameraKind::kLeftDistance, 2.3f, 0.0f, 0.0f}, {16, 16, CameraKind::kLeftDistance, 2.8f, 0.0f, 0.0f},
    {17, 17, CameraKind::kLeftDistance, 2.6f, 0.0f, 0.0f}, {18, 18, CameraKind::kDistance, 1.5f, 0.0f, 0.0f},
    {19, 19, CameraKind::kLeftDistance, 2.0f, 0.0f, 0.0f}, {20, 20, CameraKind::kCamera, 3.7f, 25.0f, 53.0f},
    {21, 21, CameraKind::kDistance, 1.5f, 0.0f, 0.0f}, {22, 22, CameraKind::kLeftDistance, 2.5f, 0.0f, 0.0f},
    {23, 23, CameraKind::kDistance, 2.0f, 0.0f, 0.0f}, {24, 24, CameraKind::kDistance, 2.0f, 0.0f, 0.0f},
    {25, 28, CameraKind::kLeftDistance, 2.5f, 0.0f, 0.0f}, {29, 29, CameraKind::kDistance, 1.5f, 0.0f, 0.0f},
    {30, 30, CameraKind::kLeftDistance, 2.0f, 0.0f, 0.0f}, {31, 31, CameraKind::kLeftDistance, 2.0f, 0.0f, 0.0f},
    {32, 32, CameraKind::kCamera, 3.7f, 25.0f, 53.0f}, {33, 33, CameraKind::kDistance, 2.0f, 0.0f, 0.0f},
    {34, 38, CameraKind::kLeftDistance, 2.5f, 0.0f, 0.0f}, {39, 39, CameraKind::kLeftDistance, 2.8f, 0.0f, 0.0f},
    {40, 40, CameraKind::kDistance, 1.5f, 0.0f, 0.0f}, {41, 41, CameraKind::kDistance, 1.5f, 0.0f, 0.0f},
    {42, 44, CameraKind::kLeftDistance, 2.8f, 0.0f, 0.0f}, {45, 50, CameraKind::kDistance, 1.5f, 0.0f, 0.0f},
    {51, 51, CameraKind::kLeftDistance, 2.5f, 0.0f, 0.0f}, {52, 52, CameraKind::kDistance, 2.0f, 0.0f, 0.0f},
    {53, 56, CameraKind::kLeftDistance, 2.8f, 0.0f, 0.0f}, {57, 57, CameraKind::kLeftDistance, 2.0f, 0.0f, 0.0f},
    {58, 58, CameraKind::kLeftDistance, 2.0f, 0.0f, 0.0f}, {59, 59, CameraKind::kLeftDistance, 2.5f, 0.0f, 0.0f},
    {60, 60, CameraKind::kLeftDistance, 2.5f, 0.0f, 0.0f}, {61, 63, CameraKind::kDistance, 1.5f, 0.0f, 0.0f},
    {64, 64, CameraKind::kLeftDistance, 2.5f, 0.0f, 0.0f}, {65, 65, CameraKind::kLeftDistance, 2.5f, 0.0f, 0.0f},
    {66, 66, CameraKind::kDistance, 1.6f, 0.0f, 0.0f}, {67, 67, CameraKind::kDistance, 1.6f, 0.0f, 0.0f},
    {68, 70, CameraKind::kDistance, 1.2f, 0.0f, 0.0f}, {71, 74, CameraKind::kDistance, 1.5f, 0.0f, 0.0f},
    {75, 75, CameraKind::kDistance, 1.35f, 0.0f, 0.0f}, {76, 76, CameraKind::kDistance, 1.35f, 0.0f, 0.0f},
    {77, 77, CameraKind::kDistance, 1.6f, 0.0f, 0.0f}, {78, 78, CameraKind::kDistance, 1.6f, 0.0f, 0.0f},
    {79, 79, CameraKind::kLeftDistance, 2.8f, 0.0f, 0.0f}, {80, 80, CameraKind::kLeftDistance, 2.8f, 0.0f, 0.0f},
    {81, 81, CameraKind::kDistance, 1.6f, 0.0f, 0.0f}, {82, 82, CameraKind::kDistance, 1.6f, 0.0f, 0.0f},
    {83, 83, CameraKind::kDistance, 1.35f, 0.0f, 0.0f}, {84, 84, CameraKind::kDistance, 1.6f, 0.0f, 0.0f},
    {85, 85, CameraKind::kDistance, 1.6f, 0.0f, 0.0f}, {86, 86, CameraKind::kDistance, 1.35f, 0.0f, 0.0f},
    {87, 87, CameraKind::kDistance, 1.35f, 0.0f, 0.0f}, {88, 90, CameraKind::kDistance, 2.0f, 0.0f, 0.0f},
    {91, 91, CameraKind::kLeftDistance, 2.5f, 0.0f, 0.0f}, {92, 95, CameraKind::kLeftDistance, 2.8f, 0.0f, 0.0f},
    {96, 96, CameraKind::kDistance, 2.5f, 0.0f, 0.0f}, {97, 97, CameraKind::kDistance, 2.5f, 0.0f, 0.0f},
    {98, 100, CameraKind::kDistance, 2.0f, 0.0f, 0.0f},
};
// This table is sparse: it starts at family 30 and leaves gaps, such as 37 to 41 and 66 to 78, for
// which no camera is found.
constexpr OutputCameraRow kOutputClass3[] = {
    {30, 30, CameraKind::kDistance, 1.5f, 0.0f, 0.0f}, {31, 31, CameraKind::kDistance, 1.5f, 0.0f, 0.0f},
    {32, 32, CameraKind::kDistance, 2.5f, 0.0f, 0.0f}, {33, 33, CameraKind::kDistance, 2.5f, 0.0f, 0.0f},
    {34, 36, CameraKind::kLeftDistance, 2.8f, 0.0f, 0.0f}, {42, 42, CameraKind::kDistance, 1.5f, 0.0f, 0.0f},
    {43, 43, CameraKind::kDistance, 1.5f, 0.0f, 0.0f}, {47, 47, CameraKind::kDistance, 2.5f, 0.0f, 0.0f},
    {51, 51, CameraKind::kLeftDistance, 2.8f, 0.0f, 0.0f}, {52, 52, CameraKind::kLeftDistance, 2.8f, 0.0f, 0.0f},
    {54, 54, CameraKind::kLeftDistance, 2.8f, 0.0f, 0.0f}, {55, 55, CameraKind::kDistance, 1.5f, 0.0f, 0.0f},
    {58, 58, CameraKind::kLeftDistance, 2.8f, 0.0f, 0.0f}, {59, 59, CameraKind::kLeftDistance, 2.8f, 0.0f, 0.0f},
    {61, 65, CameraKind::kLeftDistance, 2.8f, 0.0f, 0.0f}, {79, 79, CameraKind::kLeftDistance, 2.5f, 0.0f, 0.0f},
    {81, 83, CameraKind::kDistance, 1.5f, 0.0f, 0.0f},
};

// Takes the first row whose range holds the family. The ranges within a table do not overlap, so
// row order does not matter now; with an overlapping new row the earlier one would win. On a miss
// *p stays as it was. p must not be null, which OutputCameraFor checks beforehand.
template <size_t N>
bool FindCamera(const OutputCameraRow (&rows)[N], DWORD dwFamily, OutputCamera* p) {
  for (const OutputCameraRow& r : rows) {
    if (dwFamily < r.bFrom || dwFamily > r.bTo) continue;
    *p = OutputCamera{};
    // The reset above drops values from an earlier call, because f1 to f3 are filled for kCamera
    // alone. Family 2 of class 2 ends with bLeft true, bDistance false and fDistance 0; family 20
    // of that class gets neither flag, but bCamera with 3.7, 25 and 53.
    p->bLeft = r.kind == CameraKind::kLeftDistance || r.kind == CameraKind::kLeftOnly;
    p->bDistance = r.kind == CameraKind::kDistance || r.kind == CameraKind::kLeftDistance;
    p->fDistance = p->bDistance ? r.f1 : 0.0f;
    if (r.kind == CameraKind::kCamera) {
      p->bCamera = true;
      p->f1 = r.f1, p->f2 = r.f2, p->f3 = r.f3;
    }
    return true;
  }
  return false;
}

bool In(DWORD v, std::initializer_list<DWORD> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

}  // namespace

// Picks the table by device class c and looks up family f in it. False stands for a null p, a
// class other than 1 to 3, or a family without a row; in these cases *p is not written.
bool OutputCameraFor(DWORD c, DWORD f, OutputCamera* p) {
  if (!p) return false;
  switch (c) {
    case 1: return FindCamera(kOutputClass1, f, p);
    case 2: return FindCamera(kOutputClass2, f, p);
    case 3: return FindCamera(kOutputClass3, f, p);
    default: return false;
  }
}

bool IsMailboxBin(WORD id) { return In(id, {18, 26, 27, 61, 62}); }

// Mailbox bins and the ids 19, 23 and 47 return before *pdwMask is written, so the mask counts
// only when the result is kMask. An id that no branch knows still returns kMask, with a mask of 0.
// pdwMask may be null when just the result kind is wanted.
BinHighlight OutputBinMaskFor(WORD id, DWORD c, DWORD f, WORD wStaple, DWORD* pdwMask) {
  DWORD m = 0;
  auto bit = [](unsigned k) { return 1u << k; };
  if (IsMailboxBin(id)) return BinHighlight::kMailbox;
  if (In(id, {19, 23, 47})) return BinHighlight::kDefaultTray;
  if (id == 1) {
    // The whole || expression is the condition of the ?:, as && and || bind tighter. Id 1 in class
    // 2, family 39 gives OutputT(12); in class 1 the same family gives bit 18, the mask that id 20
    // always has.
    m = (c == 2 && In(f, {39, 44, 53, 55, 92, 93})) || (c == 3 && In(f, {58, 59})) ? OutputT(12) : bit(18);
  } else if (In(id, {2, 3, 22, 45, 46})) {
    m = bit(19);
  } else if (id == 4) {
    m = c == 2 && In(f, {10, 17, 22, 26, 27, 34, 35, 36}) ? OutputT(1) : bit(20);
  } else if (id == 11) {
    m = bit(21);
  } else if (id == 16 || id == 24) {
    m = c == 3 && f == 56 ? bit(24) : OutputT(0);
  } else if (In(id, {17, 30, 31, 48, 72})) {
    m = OutputT(1);
  } else if (id == 20) {
    m = bit(18);
  } else if (id == 21) {
    m = bit(22);
  } else if (id == 25 || id == 63) {
    // OutputT(1) needs a low byte of exactly 1 and both bits 8 and 9 of wStaple; the higher bits
    // are ignored. So 0x0301 gives OutputT(1), while 0x0101 and 0x0302 give OutputT(0).
    m = (wStaple & 0xFF) == 1 && (wStaple & 0x300) == 0x300 ? OutputT(1) : OutputT(0);
  } else if (In(id, {28, 29, 32, 33, 59, 60})) {
    m = OutputT(0);
  } else if (In(id, {34, 70, 71, 74})) {
    m = OutputT(2);
  } else if (In(id, {35, 40, 49, 54, 64, 69})) {
    // The ids of this and the next four branches run in parallel: 35 to 39 map to OutputT(3) to
    // OutputT(7), and so do 40 to 44, 49 to 53, 54 to 58 and 64 to 68. Id 69 stands alone.
    m = OutputT(3);
  } else if (In(id, {36, 41, 50, 55, 65})) {
    m = OutputT(4);
  } else if (In(id, {37, 42, 51, 56, 66})) {
    m = OutputT(5);
  } else if (In(id, {38, 43, 52, 57, 67})) {
    m = OutputT(6);
  } else if (In(id, {39, 44, 53, 58, 68})) {
    m = OutputT(7);
  } else if (id == 73) {
    m = bit(16);
  } else if (id == 75) {
    m = OutputT(13);
  }
  if (pdwMask) *pdwMask = m;
  return BinHighlight::kMask;
}

// Works out the flags by which MailboxMaskFor chooses a column. A depends on the option kinds in
// kinds, the families of B, C and E are fixed, and D refines C for family 46 of class 1.
MailboxFlags MailboxFlagsFor(DWORD c, DWORD f, const std::vector<WORD>& kinds) {
  MailboxFlags fl;
  bool bOption = false;  // a model of the option walks (A)
  if (c == 1 && f == 3) {
    bOption = true;
    // The last matching kind decides, so the order of kinds matters: 11 then 12 leaves A false, 12
    // then 11 leaves it true. In families 5 and 13 below, kind 12 has the opposite effect and sets
    // A.
    for (WORD k : kinds) {
      if (k == 11) fl.A = true;
      if (k == 12) fl.A = false;
    }
  } else if (c == 1 && f == 4) {
    bOption = true;
    fl.A = true;
  } else if (c == 1 && (f == 5 || f == 13)) {
    bOption = true;
    for (WORD k : kinds) {
      if (k == 10) fl.A = false;
      if (k == 12) fl.A = true;
    }
  }
  fl.E = c == 1 && f == 12;
  // bOption is set by the family, not by A, so such a family keeps out of B and C even when its
  // kinds leave A false.
  const bool bEarlier = bOption || fl.E;
  if (!bEarlier) fl.B = (c == 2 && In(f, {4, 10, 17})) || (c == 1 && f == 20);
  // The family lists of A, E, B and C have no member in common. The guards matter once a list
  // grows: they keep the precedence of the option families and E first, then B, then C.
  if (!bEarlier && !fl.B) {
    fl.C = (c == 1 && In(f, {28, 29, 41, 46})) ||
           (c == 2 && In(f, {22, 25, 28, 34, 39, 42, 43, 44, 53, 54, 55, 56, 59, 60, 79, 80, 91, 92, 93, 94, 95})) ||
           (c == 3 && In(f, {34, 35, 36, 51, 52, 54, 58, 59, 61, 62, 63, 64, 65, 79}));
  }
  if (c == 1 && f == 46) {
    for (WORD k : kinds) {
      if (k == 8) fl.D = true;
      if (k == 44) fl.D = false;
    }
  }
  return fl;
}

// Maps mailbox bin number n, 0 to 15, to its mask. A larger n returns false and leaves *pdwMask
// alone. Bins 0 to 6 use the table, 7 to 9 look at A alone, and from 10 on the flags no longer
// count.
bool MailboxMaskFor(WORD n, bool bMailboxBit, const MailboxFlags& fl, DWORD* pdwMask) {
  if (n >= 16) return false;
  // Rows 0 to 6: A, B, C (with D / without), E, else; -1: no such branch.
  struct Row {
    int a, b, cd, c, e, other;
  };
  // Except for e, the columns follow n: a is n + 1, b is n + 2, cd is n + 11, c is n + 4 and other
  // is n. For n = 3, A gives OutputT(4), C with D gives OutputT(14), and E gives OutputT(1).
  static const Row kRows[7] = {{1, 2, 11, 4, 4, 0},   {2, 3, 12, 5, 3, 1},   {3, 4, 13, 6, -1, 2},
                               {4, 5, 14, 7, 1, 3},   {5, 6, 15, 8, 0, 4},   {6, 7, 16, 9, -1, 5},
                               {7, 8, 17, 10, -1, 6}};
  DWORD m;
  if (n == 0 && !bMailboxBit) {
    m = kOutputHighlightT;
  } else if (n <= 6) {
    const Row& r = kRows[n];
    // The order of the tests is the precedence when several flags are set. With E set and -1 in
    // the row, the r.e >= 0 test sends the bin to other, so -1 never reaches the cast to unsigned:
    // n = 2 gives OutputT(2).
    if (fl.A)
      m = OutputT(static_cast<unsigned>(r.a));
    else if (fl.B)
      m = OutputT(static_cast<unsigned>(r.b));
    else if (fl.C)
      m = OutputT(static_cast<unsigned>(fl.D ? r.cd : r.c));
    else if (fl.E && r.e >= 0)
      m = OutputT(static_cast<unsigned>(r.e));
    else
      m = OutputT(static_cast<unsigned>(r.other));
  } else if (n <= 9) {
    m = OutputT(fl.A ? n + 1u : n + 0u);
  } else {
    // Bins 10 to 14 move up by one, and the cap makes bin 15 share OutputT(15) with bin 14.
    m = OutputT(n >= 14 ? 15u : n + 1u);
  }
  if (pdwMask) *pdwMask = m;
  return true;
}

// Families 5 and 13 of class 1 get one mask for each matching kind, in the order of kinds and with
// duplicates kept: 10, 11, 12 yields OutputT(2), OutputT(0), OutputT(0). Without a matching kind
// the list is empty, so callers can't count on a first element. Any other model gets exactly one
// mask.
std::vector<DWORD> DefaultTrayMasks(DWORD c, DWORD f, const std::vector<WORD>& kinds) {
  if (c == 1 && (f == 5 || f == 13)) {
    std::vector<DWORD> masks;
    for (WORD k : kinds) {
      if (k == 10) masks.push_back(OutputT(2));
      if (k == 11 || k == 12) masks.push_back(OutputT(0));
    }
    return masks;
  }
  return {OutputT(0)};
}

}  // namespace zv::uifeat
