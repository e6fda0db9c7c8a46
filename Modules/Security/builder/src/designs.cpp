/*
 * Turns a design number into a one-bit tile bitmap and appends it to a glyph list. The design
 * functions write outline points in tile units, roughly 0 to 30.24 on each axis, through a small
 * builder, and BuildDesignPath picks which of them runs. RenderDesignTile first looks in a
 * process-wide cache; on a miss it has the outline replayed as a GDI path in white on black, reads
 * the pixels back, merges the guard dots if asked, and stores the result. Outlines are heap
 * objects with strict ownership: the drawing functions delete the one they are given, so the tile
 * code passes a copy and deletes its own. The cache is shared between threads under a mutex, and
 * the guard pattern is built once on first use.
 */
#include "builder/designs.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/screen.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser.h"

namespace builder {
namespace {

// Appends points to a path it does not own. A point's kind tells Draw what to do with it: 0 starts
// a figure, 1 and 3 draw a line to the point, and 2 is one of three successive points of a cubic
// curve.
struct Builder {
  COutlinePath* path;
  double sx = 0;  // added to x
  double sy = 0;  // added to y
  // The one place where points enter the path, so the shift reaches every figure. sx and sy must
  // be set before a design function runs, since points already appended are not moved.
  void Add(double x, double y, uint8_t kind) { path->Append(COutlinePoint(x + sx, y + sy, kind)); }
  void M(double x, double y) { Add(x, y, 0); }
  void L(double x, double y) { Add(x, y, 1); }
  void Z(double x, double y) { Add(x, y, 3); }
  // Appends exactly three kind-2 points, two controls and the end. Draw reads kind-2 points in
  // threes, so code that calls Add with kind 2 directly has to keep to groups of three as well.
  // The curve starts at whatever point came before.
  void C(double x1, double y1, double x2, double y2, double x3, double y3) {
    Add(x1, y1, 2);
    Add(x2, y2, 2);
    Add(x3, y3, 2);
  }
  void Line(double x0, double y0, double x1, double y1) {
    M(x0, y0);
    L(x1, y1);
  }
  // Takes a flat list of x, y pairs; a trailing odd number would be dropped by the division. The
  // figure is left open, so callers that want it closed repeat the first pair or follow with Z.
  void Poly(std::initializer_list<double> xy) {
    const double* p = xy.begin();
    const size_t n = xy.size() / 2;
    for (size_t i = 0; i < n; ++i) {
      if (i == 0) {
        M(p[0], p[1]);
      } else {
        L(p[2 * i], p[2 * i + 1]);
      }
    }
  }
  // A circle of four quarter arcs from the point at angle a0 (quarter
  // turns: 0 right, 1 down, 2 left, 3 up), closed by a kind-3 point.
  void Circle(double cx, double cy, double r, int a0) {
    // Control distance with which a cubic follows a quarter circle closely. For r = 1.1340 it is
    // about 0.6263.
    const double k = 0.55228 * r;
    static const int dx[4] = {1, 0, -1, 0};
    static const int dy[4] = {0, 1, 0, -1};
    const double x0 = cx + r * dx[a0 % 4];
    const double y0 = cy + r * dy[a0 % 4];
    M(x0, y0);
    // Each pass runs from axis point a to the next one, b, and the unit vector of one end serves
    // as the tangent at the other. With a0 = 0 the ends are right, down, left, up and right again,
    // so the fourth curve lands on the starting point.
    for (int q = 0; q < 4; ++q) {
      const int a = (a0 + q) % 4;
      const int b = (a0 + q + 1) % 4;
      const double ax = cx + r * dx[a], ay = cy + r * dy[a];
      const double bx = cx + r * dx[b], by = cy + r * dy[b];
      // Tangent at a points towards b's direction.
      const double c1x = ax + k * dx[b], c1y = ay + k * dy[b];
      const double c2x = bx + k * dx[a], c2y = by + k * dy[a];
      C(c1x, c1y, c2x, c2y, bx, by);
    }
    Z(x0, y0);
  }
  // A circular arc about (cx, cy) from angle a to angle b (radians, y down)
  // as one cubic curve from the current point.
  void Arc(double cx, double cy, double r, double a, double b) {
    // The general form of the circle constant: for a quarter turn 4/3 * tan(22.5 degrees) gives
    // about 0.5523. Nothing is moved to angle a here, so the current point must already be there
    // or the curve starts in the wrong place.
    const double k = 4.0 / 3.0 * std::tan((b - a) / 4);
    const double x0 = cx + r * std::cos(a), y0 = cy + r * std::sin(a);
    const double x3 = cx + r * std::cos(b), y3 = cy + r * std::sin(b);
    C(x0 - k * r * std::sin(a), y0 + k * r * std::cos(a), x3 + k * r * std::sin(b), y3 - k * r * std::cos(b), x3, y3);
  }
};

void Wave(Builder& b) {
  // The curve enters at y = 27.2346 on the left edge and leaves at the same height on the right,
  // so the line runs on when tiles stand side by side. Change both ends together.
  b.M(-0.0004, 27.2346);
  b.C(6.4666, 27.2346, 6.3680, 23.6005, 7.8759, 14.7080);
  b.C(9.3839, 5.8154, 8.5318, 2.0042, 15.1196, 2.0042);
  b.C(21.7074, 2.0042, 20.8554, 5.8154, 22.3633, 14.7080);
  b.C(23.8713, 23.6005, 23.7726, 27.2346, 30.2396, 27.2346);
}

void Tile(Builder& b) {
  b.Poly({15.1188, 30.2397, 15.1188, 15.1202, 30.2396, 15.1202});
  b.Poly({4.3305, 30.2397, 4.3305, 4.3329, 30.2396, 4.3329});
}

void Leaf(Builder& b) {
  b.Poly({13.3345, -0.0001, 13.3345, 13.3343, 0.0001, 13.3343});
  b.Poly({30.2401, 16.9055, 16.9056, 16.9055, 16.9056, 30.2399});
  b.Poly({0.0001, 19.8616, 10.3783, 19.8616, 10.3783, 30.2399});
  b.Poly({19.8618, -0.0001, 19.8618, 10.3782, 30.2401, 10.3782});
}

void Plaid(Builder& b) {
  // The fifth pair repeats the first to close the square. The four lines after it run from edge to
  // edge at the same offset on both sides, which lets them continue into the next tile.
  b.Poly({4.7235, 4.3207, 25.5173, 4.3207, 25.5173, 25.9189, 4.7235, 25.9189, 4.7235, 4.3207});
  b.Line(9.6638, 30.2398, 9.6638, -0.0002);
  b.Line(20.5770, 30.2398, 20.5770, -0.0002);
  b.Line(0.0004, 9.6632, 30.2404, 9.6632);
  b.Line(0.0004, 20.5764, 30.2404, 20.5764);
}

void Diamond(Builder& b) {
  b.Poly({-0.4132, 23.3924, 8.2760, 14.7062, -0.4132, 6.0200});
  b.Poly({30.6536, 23.3924, 21.9644, 14.7062, 30.6536, 6.0200});
  // These two open figures meet at (15.1259, 15.1196) and together form an X from corner to
  // corner.
  b.Poly({0.0002, 30.2396, 15.1259, 15.1196, 0.0002, -0.0004});
  b.Poly({30.2402, -0.0004, 15.1259, 15.1196, 30.2402, 30.2396});
}

void Square(Builder& b) {
  b.Poly({7.0069, 6.5929, 22.8204, 6.5929, 22.8204, 22.8197, 7.0069, 22.8197, 7.0069, 6.5929});
  b.Poly({0.3311, 0.4131, 7.0025, 0.4131, 7.0025, 6.5884, 0.3311, 6.5884, 0.3311, 0.4131});
  b.Poly({22.8249, 22.8242, 29.9096, 22.8242, 29.9096, 29.6609, 22.8249, 29.6609, 22.8249, 22.8242});
}

void Lattice(Builder& b) {
  // This design is drawn filled. A two-point figure encloses no area, so the diagonals stay plain
  // strokes while the four circles become solid discs.
  b.Line(0.0000, -0.0003, 30.2400, 30.2398);
  b.Line(30.2400, -0.0003, 0.0000, 30.2398);
  b.Circle(4.1079, 15.1197, 1.1340, 0);
  b.Circle(26.1321, 15.1197, 1.1340, 1);
  b.Circle(15.1200, 26.1318, 1.1340, 0);
  b.Circle(15.1200, 4.1077, 1.1340, 0);
}

void Crystal(Builder& b) {
  b.Line(0.0001, 22.6426, 0.0001, 26.3080);
  b.Line(31.0363, 22.6426, 31.0363, 26.3080);
  const double sides[12][4] = {
      {9.7937, 16.9934, 9.7937, 24.4884},   {9.7937, 24.4884, 15.9601, 28.2360},  {15.9601, 28.2360, 22.1264, 24.4884},
      {22.1264, 24.4884, 22.1264, 16.9934}, {15.9601, 5.7511, 9.7937, 2.0036},    {9.7937, 2.0036, 3.6273, 5.7511},
      {3.6273, 5.7511, 3.6273, 13.2462},    {3.6273, 13.2462, 9.7937, 16.9937},   {22.1264, 16.9937, 28.2928, 13.2462},
      {28.2928, 13.2462, 28.2928, 5.7511},  {28.2928, 5.7511, 22.1264, 2.0036},   {22.1264, 2.0036, 15.9601, 5.7511}};
  // Each side is drawn as two collinear lines through its midpoint; the first goes from y =
  // 16.9934 through 20.7409 to 24.4884. The shape is that of a single line, only with an extra
  // point.
  for (const auto& s : sides) {
    b.M(s[0], s[1]);
    b.L((s[0] + s[2]) / 2, (s[1] + s[3]) / 2);
    b.L(s[2], s[3]);
  }
  const double cx = 15.9601, cy = 13.2462;
  const double arms[3][2] = {{15.9601, 20.7412}, {9.7937, 9.4987}, {22.1264, 9.4987}};
  for (const auto& a : arms) {
    b.M(cx, cy);
    b.L((cx + a[0]) / 2, (cy + a[1]) / 2);
    b.L(a[0], a[1]);
  }
}

void Cross(Builder& b) {
  const double l[16][4] = {
      {0.0006, 23.1735, 0.0006, 17.6180},   {0.0006, 12.6271, 0.0006, 7.0716},    {30.2458, 23.1735, 30.2458, 17.6180},
      {30.2458, 12.6271, 30.2458, 7.0716},  {7.0708, 30.2465, 12.6263, 30.2465},  {17.6172, 30.2465, 23.1727, 30.2465},
      {7.0708, 0.0014, 12.6263, 0.0014},    {17.6172, 0.0014, 23.1727, 0.0014},   {5.4339, 30.2448, -0.0005, 24.8104},
      {-0.0005, 5.4347, 5.4339, 0.0003},    {24.8096, 0.0003, 30.2440, 5.4347},   {30.2440, 24.8104, 24.8096, 30.2448},
      {12.3921, 17.8522, 4.8956, 25.3486},  {17.8514, 17.8522, 25.3479, 25.3486}, {17.8514, 12.3929, 25.3479, 4.8964},
      {12.3921, 12.3929, 4.8956, 4.8964}};
  for (const auto& s : l) b.Line(s[0], s[1], s[2], s[3]);
}

void Punk(Builder& b) {
  b.M(16.8031, 30.2455);
  b.C(16.8031, 20.9656, 9.2804, 13.4428, 0.0006, 13.4428);
  b.M(13.4426, 0.0006);
  b.C(13.4426, 9.2805, 20.9654, 16.8033, 30.2451, 16.8033);
  b.M(-0.0011, 13.4414);
  b.C(7.4227, 13.4414, 13.4409, 7.4231, 13.4409, -0.0008);
  b.M(30.2434, 16.8019);
  b.C(22.8196, 16.8019, 16.8014, 22.8202, 16.8014, 30.2441);
}

void Pen(Builder& b) {
  b.M(5.6881, 10.7980);
  b.L(3.8767, 10.7980);
  b.C(3.8767, 12.7865, 3.0653, 16.3187, 0.9730, 16.3187);
  b.L(0.9730, 23.0005);
  b.C(2.6593, 23.5336, 3.0946, 26.0511, 3.0946, 26.9721);
  b.C(3.0946, 27.2791, 3.1301, 27.8022, 3.9113, 27.8022);
  b.C(4.6925, 27.8022, 4.7371, 27.2382, 4.7371, 26.9721);
  b.C(4.7371, 23.4679, 4.7371, 19.9638, 4.7371, 16.4596);
  b.C(4.7371, 15.6241, 5.2448, 15.4437, 5.6881, 15.4437);
  b.C(6.1315, 15.4437, 6.6391, 15.6241, 6.6391, 16.4596);
  b.C(6.6391, 19.9638, 6.6391, 23.4679, 6.6391, 26.9721);
  b.C(6.6391, 27.2382, 6.6838, 27.8022, 7.4649, 27.8022);
  b.C(8.2461, 27.8022, 8.2816, 27.2791, 8.2816, 26.9721);
  b.C(8.2816, 26.0511, 8.7170, 23.5336, 10.4033, 23.0005);
  b.L(10.4033, 16.3187);
  b.C(8.3109, 16.3187, 7.4995, 12.7865, 7.4995, 10.7980);
  b.M(0.0015, 8.8688);
  // The controls coincide with the end points, so this cubic is a straight line.
  b.C(0.0015, 8.8688, 5.6881, 8.8688, 5.6881, 8.8688);
  b.C(5.6881, 8.8688, 11.3747, 8.8688, 11.3747, 8.8688);
  b.Poly({0.0008, 0.0002, 0.0008, 10.7977, 5.6881, 10.7977, 11.3755, 10.7977, 11.3755, 0.0002});
}

void Ring(Builder& b) {
  // Draws half of a corner leaf, mirrored left-right by mx and top-bottom by my; X(28.3955)
  // becomes 1.8869 when mirrored. Side 0 runs from the outer corner to the inner one and side 1
  // runs back, so both calls are needed for a whole leaf.
  auto leaf = [&](bool mx, bool my, int side) {
    auto X = [&](double x) { return mx ? 30.2824 - x : x; };
    auto Y = [&](double y) { return my ? 30.1820 - y : y; };
    if (side == 0) {
      b.M(X(28.3955), Y(28.3453));
      b.L(X(28.3955), Y(25.9347));
      b.C(X(26.9077), Y(21.1791), X(22.9310), Y(17.5233), X(17.9908), Y(16.4929));
      b.L(X(16.5196), Y(16.4929));
    } else {
      b.M(X(16.5196), Y(16.4929));
      b.L(X(16.5196), Y(17.9406));
      b.C(X(17.5500), Y(22.8808), X(21.2057), Y(26.8575), X(25.9614), Y(28.3453));
      b.L(X(28.3955), Y(28.3453));
    }
  };
  leaf(false, false, 0);
  leaf(false, false, 1);
  leaf(true, false, 0);
  leaf(true, false, 1);
  leaf(true, true, 0);
  leaf(true, true, 1);
  const double band[8][8] = {
      {30.2451, 25.1248, 28.7090, 20.4449, 25.0585, 16.7237, 20.4233, 15.0910},
      {9.8592, 15.0910, 5.1849, 16.7375, 1.5119, 20.5079, -0.0011, 25.2434},
      {-0.0011, 4.9385, 1.5119, 9.6740, 5.1849, 13.4444, 9.8592, 15.0910},
      {20.4233, 15.0910, 25.0585, 13.4582, 28.7090, 9.7370, 30.2451, 5.0571},
      {4.9760, 30.2449, 9.7061, 28.7462, 13.4782, 25.0941, 15.1412, 20.4396},
      {15.1412, 9.7424, 13.5005, 5.1504, 9.8071, 1.5341, 5.1661, -0.0014},
      {25.1163, -0.0014, 20.4754, 1.5341, 16.7819, 5.1504, 15.1412, 9.7424},
      {15.1412, 20.4396, 16.8043, 25.0941, 20.5764, 28.7462, 25.3065, 30.2449}};
  for (const auto& c : band) {
    b.M(c[0], c[1]);
    b.C(c[2], c[3], c[4], c[5], c[6], c[7]);
  }
  leaf(false, true, 0);
  leaf(false, true, 1);
}

void Lock(Builder& b) {
  b.Poly({0.0003, 13.9865, 6.3589, 13.9865, 6.3589, 18.6864, 0.0003, 18.6864});
  b.Z(0.0003, 13.9865);
  b.M(1.1091, 18.6393);
  b.C(0.6885, 20.1275, 1.5943, 23.4274, 3.1796, 23.4274);
  b.C(4.7649, 23.4274, 5.6707, 20.1275, 5.2501, 18.6393);
  b.Poly({14.1807, 0.0008, 20.5661, 0.0008, 20.5661, 4.4490, 14.1807, 4.4490});
  b.Z(14.1807, 0.0008);
  b.M(15.7129, 4.2582);
  b.C(15.7129, 6.5625, 15.3063, 9.4769, 12.2564, 9.4769);
  b.C(9.2065, 9.4769, 8.9015, 6.6482, 8.9015, 4.0050);
}

void Circuit(Builder& b) {
  const double pads[6][2] = {{4.0657, 8.1815},   {14.1750, 21.0338}, {22.7383, 24.6001},
                             {19.7081, 13.6926}, {22.6019, 5.5344},  {7.8366, 24.7894}};
  for (const auto& p : pads) b.Circle(p[0], p[1], 1.6157, 0);
  // Traces are stored as separate two-point segments although they join up. This design is filled,
  // and filling closes open figures: the first three segments as one polyline would turn into a
  // solid rectangle between x = 7.8058 and 14.1741.
  const double t[19][4] = {
      {7.8058, -0.0003, 7.8058, 2.6635},    {7.8058, 2.6635, 14.1741, 2.6635},    {14.1741, 2.6635, 14.1741, -0.0003},
      {4.0653, 8.1825, 4.0653, 21.1485},    {4.0653, 21.1485, 0.0011, 21.1485},   {0.0011, 15.4687, 2.1147, 15.4687},
      {2.1147, 15.4687, 2.1147, 12.0838},   {2.1147, 12.0838, 0.0011, 12.0838},   {7.8058, 24.8203, 7.8058, 30.2460},
      {14.1741, 30.2460, 14.1741, 21.0338}, {30.2473, 21.1485, 18.8212, 21.1485}, {18.8212, 21.1485, 18.8212, 24.5908},
      {18.8212, 24.5908, 22.6651, 24.5908}, {19.7391, 13.6902, 24.2715, 13.6902}, {24.2715, 13.6902, 24.2715, 15.4687},
      {24.2715, 15.4687, 30.2473, 15.4687}, {30.2473, 12.0838, 27.1975, 12.0838}, {27.1975, 5.4860, 27.1975, 12.0838},
      {22.6077, 5.4860, 27.1975, 5.4860}};
  for (const auto& s : t) b.Line(s[0], s[1], s[2], s[3]);
}

// Gear: the octagonal hole, the small gear and the large gear, drawn whole
// about its centre in this tile and in the three neighbouring tiles whose
// parts reach into it (the surface clips them).
void Gear(Builder& b) {
  const double cx = 19.5845, cy = 11.0635;
  const double hole[8][2] = {{21.0355, 7.5605},  {18.1335, 7.5605},  {16.0815, 9.6125},  {16.0815, 12.5145},
                             {18.1335, 14.5666}, {21.0355, 14.5666}, {23.0876, 12.5145}, {23.0876, 9.6125}};
  // Starts at the first corner and passes through the midpoint of each side; the index wraps
  // modulo 8, so the last line returns to the start.
  b.M(hole[0][0], hole[0][1]);
  for (int i = 0; i < 8; ++i) {
    const auto& p = hole[i];
    const auto& q = hole[(i + 1) % 8];
    b.L((p[0] + q[0]) / 2, (p[1] + q[1]) / 2);
    b.L(q[0], q[1]);
  }
  // The small gear in local (u, v) about its centre, one side at a time
  // turned by quarter turns: side s maps (u, v) of the left side.
  const double root = 7.3221, tip = 9.9403, r = 0.9926, flat = 0.0810;
  const double t0 = 1.6618, t1 = 3.728;  // tooth span along the side
  const double chamferIn = 6.6271, chamferOut = 3.711, chamferOutV = 6.6441;
  // Turns side-local coordinates into tile coordinates, so one tooth description serves all four
  // sides. The point (-7.3221, 0) lies left of the centre for side 0 and, as (0, 7.3221), below it
  // for side 1.
  auto map = [&](int side, double u, double v, double& x, double& y) {
    // side 0 left (u negative), 1 bottom, 2 right, 3 top; travelling
    // counter-clockwise on screen: left downwards, bottom rightwards...
    switch (side) {
      case 0: x = u; y = v; break;
      case 1: x = v; y = -u; break;
      case 2: x = -u; y = -v; break;
      default: x = -v; y = u; break;
    }
    x += cx;
    y += cy;
  };
  auto P = [&](int side, double u, double v, uint8_t kind) {
    double x, y;
    map(side, u, v, x, y);
    b.Add(x, y, kind);
  };
  // Emits a line up to where the rounding begins, a rounded corner, the flat tip and the second
  // rounded corner. It stops at height tip - r, 8.9477 from the centre, so the caller adds the
  // line back down to the root or chamfer.
  auto tooth = [&](int side, double a, double bEnd) {
    // From the root (or the chamfer) at v = a out to the tip and back at bEnd.
    const double dir = bEnd > a ? 1 : -1;
    P(side, -(tip - r), a, 1);
    const double k = 0.55228 * r;
    P(side, -(tip - r) - k, a, 2);
    P(side, -tip, a + dir * (r - k), 2);
    P(side, -tip, a + dir * r, 2);
    P(side, -tip, a + dir * (r + flat), 1);
    P(side, -tip, a + dir * (r + flat + r - k), 2);
    P(side, -(tip - r) - k, bEnd, 2);
    P(side, -(tip - r), bEnd, 2);
  };
  // The outline starts in the middle of the left root. That is why side 0 skips its first tooth in
  // the loop and gets it after the loop, when the path comes round again.
  P(0, -root, 0, 0);
  for (int side = 0; side < 4; ++side) {
    if (side > 0) P(side, -chamferIn, -t1, 1);
    if (side > 0) {
      // first tooth of the side (v from -t1 to -t0), then the root
      tooth(side, -t1, -t0);
      P(side, -root, -t0, 1);
    }
    P(side, -root, t0, 1);
    tooth(side, t0, t1);
    P(side, -chamferIn, t1, 1);
    // Cuts the corner at 45 degrees: from (-6.6271, 3.728) to (-3.711, 6.6441) both coordinates
    // change by 2.9161. The next side begins almost exactly on this point.
    P(side, -chamferOut, chamferOutV, 1);
  }
  // Back on the left side: its first tooth and the root to the start.
  P(0, -chamferIn, -t1, 1);
  tooth(0, -t1, -t0);
  P(0, -root, -t0, 1);
  P(0, -root, 0, 1);

  // The large gear.
  const double gx = 4.8123, gy = 25.3665, body = 7.9395, half = 0.99395;
  const double pi = 3.14159265358979323846;
  // Half the angle a tooth takes up on the body circle, about 0.1255 radians. Body arcs stop this
  // far before a tooth's axis and resume this far after it.
  const double edge = std::asin(half / body);
  const double offsets[4][2] = {{0, 0}, {30.24, 0}, {0, -30.24}, {30.24, -30.24}};
  // The same gear is emitted once per neighbouring tile, one tile period of 30.24 apart, so the
  // parts cut off at one edge reappear at the opposite one.
  for (const auto& o : offsets) {
    const double ox = gx + o[0], oy = gy + o[1];
    auto at = [&](double radius, double a, double& x, double& y) {
      x = ox + radius * std::cos(a);
      y = oy + radius * std::sin(a);
    };
    double x, y;
    // Starts just past the right-hand tooth. The last quarter draws that tooth at a full turn and
    // ends at this same angle, which closes the outline.
    at(body, edge, x, y);
    b.M(x, y);
    for (int q = 0; q < 4; ++q) {
      const double axis = q * pi / 2;            // 0 right, 1 down, 2 left, 3 up
      const double diag = axis + pi / 4;
      // Body arc to the diagonal tooth, the tooth, the arc to the next axis tooth.
      b.Arc(ox, oy, body, axis + edge, diag - edge);
      double tx, ty;
      at(11.008, diag, tx, ty);
      double sx, sy, ex, ey;
      at(body, diag - edge, sx, sy);
      at(body, diag + edge, ex, ey);
      const double ux = std::cos(diag), uy = std::sin(diag);
      // Unit vector across the tooth, in the direction of growing angle. The controls on both
      // sides of the tip lie along it, so the two curves meet there without a kink.
      const double nx = -uy, ny = ux;
      b.C(sx + ux * 2.0, sy + uy * 2.0, tx - nx * 0.6, ty - ny * 0.6, tx, ty);
      b.C(tx + nx * 0.6, ty + ny * 0.6, ex + ux * 2.0, ey + uy * 2.0, ex, ey);
      const double next = axis + pi / 2;
      b.Arc(ox, oy, body, diag + edge, next - edge);
      // The square tooth on the next axis.
      const double reach = (q == 0 || q == 1) ? 11.0034 : 11.0096;  // down and left teeth are shorter
      const double ax = std::cos(next), ay = std::sin(next);
      // Perpendicular to the tooth axis; subtracting it gives the corner met first when going
      // round by growing angle. Swapping the two corners would make the tooth's sides cross.
      const double px = -ay, py = ax;
      double bx0, by0;
      at(body, next - edge, bx0, by0);
      b.L(ox + ax * reach - px * half, oy + ay * reach - py * half);
      b.L(ox + ax * reach + px * half, oy + ay * reach + py * half);
      double bx1, by1;
      at(body, next + edge, bx1, by1);
      b.L(bx1, by1);
    }
  }
}

void Graph(Builder& b) {
  b.Line(-0.0002, 0.0001, 19.2481, 0.0001);
  b.Line(-0.0002, 0.0001, -0.0002, 19.2483);
  // Each row holds a bar's left x, right x and far y; the bars stand on the line y = 0.0001. Rungs
  // are drawn across the second and third bars only.
  const double bars[3][3] = {{3.7960, 5.7208, 9.3034}, {8.5011, 10.4260, 12.1372}, {13.2597, 15.1846, 14.0085}};
  for (const auto& bar : bars) {
    b.Poly({bar[0], 0.0001, bar[0], bar[2], bar[1], bar[2], bar[1], 0.0001});
    b.Z(bar[0], 0.0001);
  }
  for (double y : {2.6934, 10.2810, 4.5903, 6.4872, 8.3841, 0.5473}) b.Line(bars[1][0], y, bars[1][1], y);
  for (double y : {3.1419, 6.9357, 10.7294}) b.Line(bars[2][0], y, bars[2][1], y);
}

void Mail(Builder& b) {
  b.Poly({-0.0004, 15.4957, 15.4942, 0.0011, 24.0559, 8.5628, 8.5613, 24.0574});
  b.Z(-0.0004, 15.4957);
  b.Poly({24.0559, 8.5628, 10.5451, 10.5466, 8.5613, 24.0574});
}

void Flower(Builder& b) {
  const double pts[20][2] = {{0.0104, 30.2462}, {0.0449, 28.0665}, {0.4188, 25.2969}, {1.7123, 21.0073},
                             {3.1915, 18.1120}, {4.7652, 15.0315}, {5.3435, 12.2666}, {9.5298, 12.3594},
                             {11.3416, 12.3995}, {12.9171, 14.1221}, {12.9171, 15.1231}, {12.9171, 16.1241},
                             {11.3416, 17.8467}, {9.5298, 17.8868}, {5.3435, 17.9796}, {4.7652, 15.2147},
                             {3.1915, 12.1342}, {1.7123, 9.2389},   {0.4188, 4.9493},   {0.0449, 2.1797}};
  const double endPt[2] = {0.0104, 0.0000};
  // Draws one petal pair outline four times: as given, mirrored left-right, reflected across one
  // diagonal and across the other. The point (0.0449, 28.0665) becomes x = 30.2016 in the mirrored
  // copy.
  for (int f = 0; f < 4; ++f) {
    auto T = [&](double x, double y, double& ox, double& oy) {
      switch (f) {
        case 0: ox = x; oy = y; break;
        case 1: ox = 30.2465 - x; oy = y; break;
        case 2: ox = 30.2463 - y; oy = 30.2463 - x; break;
        default: ox = y; oy = x; break;
      }
    };
    double x, y;
    T(pts[0][0], pts[0][1], x, y);
    b.M(x, y);
    T(pts[1][0], pts[1][1], x, y);
    b.L(x, y);
    // Points 2 to 19 are eighteen kind-2 points, six whole cubics. Adding or removing points must
    // keep the count a multiple of three, or Draw would take the following line point as part of a
    // curve.
    for (int i = 2; i < 20; ++i) {
      T(pts[i][0], pts[i][1], x, y);
      b.Add(x, y, 2);
    }
    T(endPt[0], endPt[1], x, y);
    b.L(x, y);
  }
}

// One cubic from p0 to p3 split into five segments at equal parameter steps.
void FiveSegments(Builder& b, const CPoint2D& p0, const CPoint2D& p1, const CPoint2D& p2, const CPoint2D& p3) {
  CCubicSegment s(p0, p1, p2, p3);
  auto at = [&](double t) { return CPoint2D(s.XAt(t), s.YAt(t)); };
  // First derivative of the cubic, taken from its polynomial coefficients.
  auto d = [&](double t) {
    return CPoint2D(3 * s.ax * t * t + 2 * s.bx * t + s.cx, 3 * s.ay * t * t + 2 * s.by * t + s.cy);
  };
  b.M(p0.x, p0.y);
  for (int i = 0; i < 5; ++i) {
    // A piece's controls lie a third of the parameter step along the tangent at each end, here
    // 1/15 of the derivative, which reproduces that stretch of the original cubic exactly. The
    // last piece uses p3 itself, so rounding cannot leave the end short.
    const double t0 = i / 5.0, t1 = (i + 1) / 5.0, h = (t1 - t0) / 3;
    const CPoint2D a = at(t0), e = i == 4 ? p3 : at(t1), da = d(t0), de = d(t1);
    b.C(a.x + da.x * h, a.y + da.y * h, e.x - de.x * h, e.y - de.y * h, e.x, e.y);
  }
}

void Stream(Builder& b) {
  const double cx = 15.1233, cy = 15.1243;
  b.Line(cx, cy, 30.2464, 0.0012);
  b.Line(cx, cy, 30.2464, 5.9355);
  b.Line(cx, cy, 24.3120, 0.0012);
  b.M(cx, cy);
  b.C(cx, cy, 25.8500, 6.7311, 30.2464, 3.2911);
  b.M(cx, cy);
  b.C(cx, cy, 23.5165, 4.3975, 26.9565, 0.0012);
  b.M(0.0001, 30.2475);
  b.L(0.0001, 30.2475);
  b.L(cx, cy);
  b.Line(5.9345, 30.2475, cx, cy);
  b.Line(0.0001, 24.3131, cx, cy);
  b.M(3.2900, 30.2475);
  b.C(6.7300, 25.8511, cx, cy, cx, cy);
  b.M(0.0001, 26.9575);
  b.C(4.3965, 23.5176, cx, cy, cx, cy);
  b.M(0.0001, 0.0012);
  b.L(0.0001, 0.0012);
  b.L(0.0001, 0.0012);
  // Corner strands: they leave along the neighbours' strands (directions of
  // the curves ending at (30.2464, 3.2911) and starting at (3.2900, 30.2475)).
  const CPoint2D d0(0.788, -0.616), d1(0.616, -0.788);
  // Length of the control handles. d0 and d1 are close to unit length, so the first curve's
  // controls fall near (1.7337, 1.9359) and (1.9348, 1.7348).
  const double alpha = 2.2;
  const CPoint2D a0(0.0001, 3.2911), a3(3.2900, 0.0012);
  FiveSegments(b, a0, a0 + d0 * alpha, a3 + d1 * -alpha, a3);
  b.M(0.0001, 5.9355);
  b.L(2.3716, 4.4947);
  b.L(2.8876, 4.1811);
  b.C(3.3923, 3.8318, 3.8307, 3.3934, 4.1800, 2.8887);
  b.L(4.4936, 2.3726);
  b.L(5.9345, 0.0012);
  const CPoint2D c0(26.9565, 30.2475), c3(30.2464, 26.9575);
  FiveSegments(b, c0, c0 + d1 * alpha, c3 + d0 * -alpha, c3);
  b.M(24.3120, 30.2475);
  b.L(25.7529, 27.8760);
  b.L(26.0665, 27.3600);
  b.C(26.4158, 26.8552, 26.8542, 26.4169, 27.3589, 26.0676);
  b.L(27.8750, 25.7540);
  b.L(30.2464, 24.3131);
}

void Paper(Builder& b) {
  b.Poly({0.0009, 15.7630, 4.7890, 15.7630, 4.7890, 20.5512});
  b.Z(0.0009, 15.7630);
  b.Poly({0.0009, 15.7630, 0.0009, -0.0004, 14.1502, -0.0004, 14.1502, 20.5512, 4.7890, 20.5512});
  for (double y : {2.7434, 11.1362, 5.5410, 8.3386}) {
    b.M(2.4488, y);
    b.C(2.4488, y, 11.7023, y, 11.7023, y);
  }
}

}  // namespace

// Returns a new outline that the caller must delete with DeleteOutlinePath, or null when it cannot
// be allocated. Design 0 gives an empty outline. Any number outside 0 to 20 is drawn as design 1,
// which is how design 1000 gets its picture.
COutlinePath* BuildDesignPath(int32_t id, double penWidth) {
  auto* path = new (std::nothrow) COutlinePath();
  if (path == nullptr) return nullptr;
  Builder b{path};
  if (id < 0 || id > 20) id = 1;
  // For the listed designs the outline moves by half a pen width, so a stroke centred on the
  // tile's edge is not cut in half. With a pen of 2, the axis of design 16 moves from x = -0.0002
  // to 0.9998. The shift is in tile units and is scaled later along with the points.
  const double shift = penWidth / 2;
  switch (id) {
    case 11: b.sx = shift; break;
    case 13: case 16: case 17: case 20: b.sx = shift; b.sy = shift; break;
    default: break;
  }
  switch (id) {
    case 1: Wave(b); break;
    case 2: Tile(b); break;
    case 3: Leaf(b); break;
    case 4: Plaid(b); break;
    case 5: Diamond(b); break;
    case 6: Square(b); break;
    case 7: Lattice(b); break;
    case 8: Crystal(b); break;
    case 9: Cross(b); break;
    case 10: Punk(b); break;
    case 11: Pen(b); break;
    case 12: Ring(b); break;
    case 13: Lock(b); break;
    case 14: Circuit(b); break;
    case 15: Gear(b); break;
    case 16: Graph(b); break;
    case 17: Mail(b); break;
    case 18: Flower(b); break;
    case 19: Stream(b); break;
    case 20: Paper(b); break;
    default: break;
  }
  return path;
}

// Describes an uncompressed one-bit image and returns a copy of what it wrote into header. A
// positive height, as results from bottom > top, means the rows are stored bottom-up.
BITMAPINFOHEADER InitTileBitmapInfo(BITMAPINFOHEADER& header, int left, int top, int right, int bottom) {
  std::memset(&header, 0, sizeof header);
  header.biSize = 40;
  header.biWidth = right - left;
  header.biHeight = bottom - top;
  header.biPlanes = 1;
  header.biBitCount = 1;
  header.biCompression = 0;
  return header;
}

namespace {

// Replays the outline as a GDI path and then strokes it, or strokes and fills it. Takes ownership
// of request.path and deletes it before returning, so callers must not use it afterwards; a null
// path draws nothing.
void Draw(DrawRequest request, bool filled) {
  HPEN pen = CreatePen(PS_SOLID, request.penWidth, 0xFFFFFF);
  HGDIOBJ oldPen = SelectObject(request.hdc, pen);
  // With alternate filling, areas enclosed twice stay empty. The fill uses whatever brush the
  // caller selected into the DC.
  if (filled) SetPolyFillMode(request.hdc, ALTERNATE);
  BeginPath(request.hdc);
  if (request.path != nullptr) {
    const size_t n = request.path->GetCount();
    auto conv = [&](const COutlinePoint* p) {
      // The cast drops the fraction towards zero instead of rounding: 9.6638 at scale 1 lands on
      // pixel 9, and -0.4132 on pixel 0.
      return POINT{static_cast<LONG>(p->x * request.scale), static_cast<LONG>(p->y * request.scale)};
    };
    size_t i = 0;
    while (i < n) {
      const COutlinePoint* p = request.path->PointAt(i);
      switch (p->kind) {
        case 0: {
          const POINT q = conv(p);
          MoveToEx(request.hdc, q.x, q.y, nullptr);
          ++i;
          break;
        }
        case 1:
        // Kind 3 is drawn as an ordinary line. It joins up the figure because the design functions
        // pass the figure's first point again.
        case 3: {
          const POINT q = conv(p);
          LineTo(request.hdc, q.x, q.y);
          ++i;
          break;
        }
        case 2: {
          // Fewer than three points are left, so no curve can be formed and the replay ends here
          // instead of reading past the outline.
          if (i + 2 >= n) {
            i = n;
            break;
          }
          const POINT q[3] = {conv(p), conv(request.path->PointAt(i + 1)), conv(request.path->PointAt(i + 2))};
          PolyBezierTo(request.hdc, q, 3);
          i += 3;
          break;
        }
        default:
          ++i;
          break;
      }
    }
  }
  EndPath(request.hdc);
  if (filled) {
    StrokeAndFillPath(request.hdc);
  } else {
    StrokePath(request.hdc);
  }
  // The old pen goes back first, because a pen still selected into a DC cannot be deleted.
  SelectObject(request.hdc, oldPen);
  DeleteObject(pen);
  DeleteOutlinePath(request.path);
}

struct GuardImage {
  uint8_t bits[kGuardImageBytes] = {};
  GuardImage() {
    // Round clusters of small dots, about 35 pixels across, in a staggered
    // grid of 56 pixels; every cluster lies wholly inside the tile so that
    // tiles join without cut clusters.
    for (int row = 0; row < kGuardTileHeight; ++row) {
      for (int x = 0; x < kGuardTileWidth; ++x) {
        const int y = row;
        const int gy = y / 56;
        const int cyc = gy * 56 + 28;
        const int shift = (gy % 2) ? 28 : 0;
        // Odd rows of clusters are moved by half a cell, so one cluster is centred on column 0 and
        // wraps round the side edges. With a 224-pixel width, x = 210 in such a row finds centre 0
        // and a dx of 210, which the correction below turns into -14.
        int gx = (x + kGuardTileWidth - shift) % kGuardTileWidth / 56;
        int cxc = (gx * 56 + 28 + shift) % kGuardTileWidth;
        int dx = x - cxc;
        if (dx > kGuardTileWidth / 2) dx -= kGuardTileWidth;
        if (dx < -kGuardTileWidth / 2) dx += kGuardTileWidth;
        const int dy = y - cyc;
        // Keeps pixels within 17 of the centre and leaves out every third column and row, which
        // breaks the disc into dots of 2 by 2 pixels.
        if (dx * dx + dy * dy <= 17 * 17 && ((x % 3) != 2) && ((y % 3) != 2)) {
          // The row length is fixed at 28 bytes, 224 pixels, and must match the stride
          // RenderDesignTile computes for guard tiles, since the two buffers are merged byte by
          // byte. The leftmost pixel is the highest bit.
          bits[static_cast<size_t>(row) * 28 + static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
      }
    }
  }
};

}  // namespace

void DrawDesignStroked(DrawRequest request) { Draw(request, false); }
void DrawDesignFilled(DrawRequest request) { Draw(request, true); }

const uint8_t* GuardPatternImage() {
  // Built on the first call, with initialisation that is thread-safe by the language, and then
  // shared. Callers get a pointer into it and must not free it.
  static const GuardImage image;
  return image.bits;
}

namespace {

// How a design's outline is put on its tile.
enum class TileDrawing { kNone, kStroked, kFilled };

// Designs 7 and 14 are filled because they contain solid discs. Design 0 counts as stroked
// although its outline is empty, and 1000 is accepted as a further number beyond the range.
TileDrawing DrawingOf(int32_t design) {
  if (design == 7 || design == 14) return TileDrawing::kFilled;
  if ((design >= 0 && design <= 20) || design == 1000) return TileDrawing::kStroked;
  return TileDrawing::kNone;
}

// Draws the tile on a bitmap of the screen's kind and reads it back, 1 bit a
// pixel, bottom-up, into bits (zeroed, stride * height bytes). False when no
// bitmap could be had (bits stay as they are).
bool DrawTileBits(int32_t design, int32_t penWidth, double scale, bool guard, uint8_t* bits) {
  // A guard tile gets the empty outline of design 0, so the bitmap stays black and the dots are
  // merged in by RenderDesignTile.
  COutlinePath* path = BuildDesignPath(guard ? 0 : design, penWidth);
  const int width = guard ? kGuardTileWidth : kDesignTileSide;
  const int height = guard ? kGuardTileHeight : kDesignTileSide;
  HDC screen = GetDC(GetDesktopWindow());
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ oldBitmap = dc != nullptr && bitmap != nullptr ? SelectObject(dc, bitmap) : nullptr;
  HBRUSH black = CreateSolidBrush(0x000000);
  HGDIOBJ oldBrush = SelectObject(dc, black);
  SetBkMode(dc, TRANSPARENT);
  SetBkColor(dc, 0x000000);
  RECT all{0, 0, width, height};
  // A new bitmap has undefined contents, so it is blackened before anything is drawn on it.
  FillRect(dc, &all, black);
  SelectObject(dc, oldBrush);
  DeleteObject(black);
  HBRUSH white = CreateSolidBrush(0xFFFFFF);
  HGDIOBJ previousBrush = SelectObject(dc, white);
  HPEN pen = CreatePen(PS_SOLID, 0, 0xFFFFFF);
  HGDIOBJ previousPen = SelectObject(dc, pen);
  // The drawing functions delete the outline they receive, so they get a copy and the original is
  // deleted at the end. If the copy cannot be allocated, the tile is left without the design.
  COutlinePath* copy = path != nullptr ? new (std::nothrow) COutlinePath(*path) : nullptr;
  switch (DrawingOf(design)) {
    case TileDrawing::kFilled: DrawDesignFilled(DrawRequest{dc, scale, copy, penWidth}); break;
    case TileDrawing::kStroked: DrawDesignStroked(DrawRequest{dc, scale, copy, penWidth}); break;
    case TileDrawing::kNone: DeleteOutlinePath(copy); break;
  }
  const bool read = bits != nullptr && dc != nullptr && bitmap != nullptr;
  if (read) {
    struct {
      BITMAPINFOHEADER header;
      // A one-bit image has two colour table entries, which GetDIBits writes right behind the
      // header; without this room it would write past the structure.
      RGBQUAD colours[2];
    } info{};
    InitTileBitmapInfo(info.header, 0, 0, width, height);
    // GetDIBits needs a bitmap that is not selected into a DC, so it is taken out for the call and
    // put back afterwards for the common clean-up.
    SelectObject(dc, oldBitmap);
    GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_PAL_COLORS);
    oldBitmap = SelectObject(dc, bitmap);
  }
  if (dc != nullptr) {
    // The original objects are restored before the deletes below, which would fail on objects
    // still selected.
    SelectObject(dc, oldBitmap);
    SelectObject(dc, previousBrush);
    SelectObject(dc, previousPen);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  DeleteObject(white);
  DeleteObject(pen);
  if (dc != nullptr) DeleteDC(dc);
  if (screen != nullptr) ReleaseDC(GetDesktopWindow(), screen);
  DeleteOutlinePath(path);
  return read;
}

// The tiles drawn so far in this process: a tile is the same picture every
// time its design, pen and scale come again, so each is drawn once. The
// designs that draw nothing share one entry; the count is bounded all the
// same (a caller with ever new pens or scales draws the rest each time).
class TileCache {
 public:
  // Copies the cached tile into bits; false when it has not been drawn.
  bool Find(int32_t design, int32_t penWidth, double scale, bool guard, uint8_t* bits, size_t bytes) {
    const Key key = KeyOf(design, penWidth, scale, guard);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Entry& e : m_entries)
      if (e.key == key && e.bits.size() == bytes) {
        std::memcpy(bits, e.bits.data(), bytes);
        return true;
      }
    return false;
  }
  void Add(int32_t design, int32_t penWidth, double scale, bool guard, const uint8_t* bits, size_t bytes) {
    const Key key = KeyOf(design, penWidth, scale, guard);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Nothing is ever evicted: once 128 entries are held, new tiles are simply not stored.
    if (m_entries.size() >= kMaxEntries) return;
    // Two threads may miss the same tile and both draw it; the second one to arrive finds the key
    // here and leaves the first copy in place.
    for (const Entry& e : m_entries)
      if (e.key == key) return;
    try {
      m_entries.push_back(Entry{key, std::vector<uint8_t>(bits, bits + bytes)});
    } catch (const std::bad_alloc&) {
      // Not kept: the next request draws it again.
    }
  }

 private:
  struct Key {
    TileDrawing drawing;
    int32_t path;  // the outline drawn (none for kNone)
    int32_t penWidth;
    double scale;
    bool guard;
    bool operator==(const Key& o) const {
      return drawing == o.drawing && path == o.path && penWidth == o.penWidth && guard == o.guard &&
             std::memcmp(&scale, &o.scale, sizeof scale) == 0;
    }
  };
  struct Entry {
    Key key;
    std::vector<uint8_t> bits;
  };
  static constexpr size_t kMaxEntries = 128;
  static Key KeyOf(int32_t design, int32_t penWidth, double scale, bool guard) {
    const TileDrawing drawing = DrawingOf(design);
    // Maps requests with the same picture to one key. Designs 21 and 500 both become kNone with
    // path 0, so they share an entry when pen, scale and guard also agree.
    return Key{drawing, drawing == TileDrawing::kNone ? 0 : (guard ? 0 : design), penWidth, scale, guard};
  }
  std::mutex m_mutex;
  std::vector<Entry> m_entries;
};

TileCache& Tiles() {
  // Goes with the module: a pointer kept in a module that is unloaded would
  // leave its tiles unreachable.
  static TileCache cache;
  return cache;
}

}  // namespace

void RenderDesignTile(int32_t design, uint16_t code, const char* face, GlyphList& list, int32_t penWidth,
                      double scale, bool guard) {
  const int width = guard ? kGuardTileWidth : kDesignTileSide;
  const int height = guard ? kGuardTileHeight : kDesignTileSide;
  // Rows of a one-bit image are padded to whole 32-bit words: a width of 40 needs two words, so 8
  // bytes.
  const size_t stride = static_cast<size_t>((width + 31) / 32) * 4;
  const size_t bytes = stride * static_cast<size_t>(height);
  // Must start out zeroed, because a failed drawing leaves it untouched and the guard dots are
  // only OR-ed in.
  auto* bits = static_cast<uint8_t*>(std::calloc(1, bytes));
  if (bits != nullptr && !Tiles().Find(design, penWidth, scale, guard, bits, bytes)) {
    const bool drawn = DrawTileBits(design, penWidth, scale, guard, bits);
    // Merged before the tile is stored, so a cached guard tile already contains its dots. They are
    // added even when the drawing failed.
    if (guard) {
      const uint8_t* g = GuardPatternImage();
      for (size_t i = 0; i < kGuardImageBytes && i < bytes; ++i) bits[i] |= g[i];
    }
    // A tile that could not be drawn is kept out of the cache, so the next request tries again
    // instead of getting a blank one.
    if (drawn) Tiles().Add(design, penWidth, scale, guard, bits, bytes);
  }
  GlyphRecord record;
  record.code = code;
  SetFace(record.face, face, 32);
  record.type = kGlyphDesignTile;
  record.metrics.gmBlackBoxX = static_cast<UINT>(width);
  record.metrics.gmBlackBoxY = static_cast<UINT>(height);
  // The buffer is handed over with the record and is not freed here; it comes from calloc and so
  // has to be released with free. When the allocation failed, a record is still added, with a null
  // bitmap and size 0.
  record.bitmap = bits;
  record.bitmapSize = bits != nullptr ? static_cast<int32_t>(bytes) : 0;
  list.records.push_back(record);
}

}  // namespace builder
