// The design catalogue, its drawing and the design tile raster, with a
// snapshot of every tile.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "builder/designs.h"
#include "builder_test_support.h"

namespace {

using namespace builder;

struct Kinds {
  int k0 = 0, k1 = 0, k2 = 0, k3 = 0;
};

Kinds Count(const COutlinePath& p) {
  Kinds k;
  for (size_t i = 0; i < p.GetCount(); ++i) {
    switch (p.PointAt(i)->kind) {
      case 0: ++k.k0; break;
      case 1: ++k.k1; break;
      case 2: ++k.k2; break;
      default: ++k.k3; break;
    }
  }
  return k;
}

TEST(DesignCatalogue, FiguresPointCountsAndInvariants) {
  // id: kinds 0/1/2/3 as the catalogue lists them (Gear is drawn whole, see below).
  const std::array<std::array<int, 4>, 21> table = {{{0, 0, 0, 0},     {1, 0, 12, 0},   {2, 4, 0, 0},
                                                     {4, 8, 0, 0},     {5, 8, 0, 0},    {4, 8, 0, 0},
                                                     {3, 12, 0, 0},    {6, 2, 48, 4},   {17, 32, 0, 0},
                                                     {16, 16, 0, 0},   {4, 0, 12, 0},   {3, 7, 42, 0},
                                                     {16, 16, 48, 0},  {4, 6, 12, 2},   {25, 19, 72, 6},
                                                     {-1, -1, -1, -1}, {14, 20, 0, 3},  {2, 5, 0, 1},
                                                     {4, 8, 72, 0},    {15, 17, 48, 0}, {6, 6, 12, 1}}};
  for (int id = 0; id <= 20; ++id) {
    std::unique_ptr<COutlinePath> p(BuildDesignPath(id, 8));
    ASSERT_TRUE(p);
    const Kinds k = Count(*p);
    if (table[id][0] >= 0) {
      EXPECT_EQ(k.k0, table[id][0]) << id;
      EXPECT_EQ(k.k1, table[id][1]) << id;
      EXPECT_EQ(k.k2, table[id][2]) << id;
      EXPECT_EQ(k.k3, table[id][3]) << id;
    }
    // Every run of curve points is a multiple of three; every kind-3 point
    // repeats its figure's start.
    double sx = 0, sy = 0;
    int run = 0;
    for (size_t i = 0; i < p->GetCount(); ++i) {
      const COutlinePoint* q = p->PointAt(i);
      if (q->kind == 2) {
        ++run;
        continue;
      }
      EXPECT_EQ(run % 3, 0) << id << " at " << i;
      run = 0;
      if (q->kind == 0) {
        sx = q->x;
        sy = q->y;
      }
      if (q->kind == 3) {
        EXPECT_NEAR(q->x, sx, 1e-9) << id;
        EXPECT_NEAR(q->y, sy, 1e-9) << id;
      }
    }
    EXPECT_EQ(run % 3, 0) << id;
    if (id > 0) {
      EXPECT_EQ(p->PointAt(0)->kind, 0) << id;
    }
  }
  EXPECT_EQ(std::unique_ptr<COutlinePath>(BuildDesignPath(0, 8))->GetCount(), 0u);
  const size_t wave = std::unique_ptr<COutlinePath>(BuildDesignPath(1, 8))->GetCount();
  for (int id : {21, 22, 23, 999, -1, 1000}) {
    EXPECT_EQ(std::unique_ptr<COutlinePath>(BuildDesignPath(id, 8))->GetCount(), wave) << id;
  }
}

TEST(DesignCatalogue, PenShiftAndBounds) {
  // Lock's closed body with P = 8 spans x 4.0003 to 10.3589 and y 17.9865 to 22.6864.
  std::unique_ptr<COutlinePath> lock(BuildDesignPath(13, 8));
  EXPECT_NEAR(lock->PointAt(0)->x, 4.0003, 1e-9);
  EXPECT_NEAR(lock->PointAt(0)->y, 17.9865, 1e-9);
  EXPECT_NEAR(lock->PointAt(2)->x, 10.3589, 1e-9);
  EXPECT_NEAR(lock->PointAt(2)->y, 22.6864, 1e-9);
  std::unique_ptr<COutlinePath> pen0(BuildDesignPath(11, 0)), pen8(BuildDesignPath(11, 8));
  EXPECT_NEAR(pen8->PointAt(0)->x - pen0->PointAt(0)->x, 4, 1e-9);
  EXPECT_NEAR(pen8->PointAt(0)->y - pen0->PointAt(0)->y, 0, 1e-9);
  for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 15, 18, 19}) {
    std::unique_ptr<COutlinePath> a(BuildDesignPath(id, 0)), b(BuildDesignPath(id, 8));
    ASSERT_EQ(a->GetCount(), b->GetCount());
    for (size_t i = 0; i < a->GetCount(); ++i) EXPECT_EQ(a->PointAt(i)->x, b->PointAt(i)->x) << id;
  }
  // Bounding boxes of a few designs (design units).
  struct Box {
    int id;
    double l, t, r, b;
  } boxes[] = {{1, -0.0004, 2.0042, 30.2396, 27.2346},
               {5, -0.4132, -0.0004, 30.6536, 30.2396},
               {8, 0.0001, 2.0036, 31.0363, 28.2360},
               {16, 3.9998, 4.0001, 23.2481, 23.2483}};
  for (const Box& x : boxes) {
    const CRect2D r = std::unique_ptr<COutlinePath>(BuildDesignPath(x.id, 8))->GetBounds();
    EXPECT_NEAR(r.left, x.l, 1e-4) << x.id;
    EXPECT_NEAR(r.top, x.t, 1e-4) << x.id;
    EXPECT_NEAR(r.right, x.r, 1e-4) << x.id;
    EXPECT_NEAR(r.bottom, x.b, 1e-4) << x.id;
  }
  // Ring's mirrored leaves reproduce their listed tips.
  std::unique_ptr<COutlinePath> ring(BuildDesignPath(12, 8));
  bool found = false;
  for (size_t i = 0; i < ring->GetCount(); ++i) {
    const COutlinePoint* q = ring->PointAt(i);
    if (std::fabs(q->x - 1.8869) < 3e-4 && std::fabs(q->y - 1.8367) < 3e-4) found = true;
  }
  EXPECT_TRUE(found);
}

// Renders a tile and gives its record (the list keeps the bits).
const GlyphRecord& Tile(GlyphList& list, int design, bool guard) {
  RenderDesignTile(design, kDesignTileCode, "follower", list, 8, 600.0 / 72, guard);
  return list.records.back();
}

int SetBits(const GlyphRecord& r) {
  int n = 0;
  for (int i = 0; i < r.bitmapSize; ++i) n += __builtin_popcount(r.bitmap[i]);
  return n;
}

TEST(DesignTile, EveryDesignDrawsItsTileAndSnapshot) {
  GlyphList list;
  for (int id = 0; id <= 20; ++id) {
    const GlyphRecord& r = Tile(list, id, false);
    ASSERT_EQ(r.bitmapSize, 8064);
    EXPECT_EQ(r.metrics.gmBlackBoxX, 252u);
    EXPECT_EQ(r.type, kGlyphDesignTile);
    EXPECT_EQ(r.code, 0x1111);
    EXPECT_STREQ(r.face, "follower");
    const int n = SetBits(r);
    if (id == 0) {
      EXPECT_EQ(n, 0);
    } else {
      EXPECT_GT(n, 1500) << id;
      EXPECT_LT(n, 40000) << id;
    }
    EXPECT_FALSE(buildertest::WriteBits("design-" + std::to_string(id), r.bitmap, 252, 252, 32, true).empty());
  }
  // All tiles in one picture, 7 a row, drawn the right way up (the last
  // stored row at the top), with a grey gap between them.
  const int cols = 7, gap = 6, side = 252;
  const int mw = cols * (side + gap), mh = 3 * (side + gap);
  std::vector<uint8_t> all(buildertest::Stride(mw) * mh, 0);
  for (int id = 0; id <= 20; ++id) {
    const GlyphRecord& r = list.records[static_cast<size_t>(id)];
    const int ox = (id % cols) * (side + gap), oy = (id / cols) * (side + gap);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        if (buildertest::Bit(r.bitmap + (side - 1 - y) * 32, x))
          all[buildertest::Stride(mw) * (oy + y) + (ox + x) / 8] |= static_cast<uint8_t>(0x80 >> ((ox + x) % 8));
  }
  EXPECT_FALSE(buildertest::WriteBits("designs-all", all.data(), mw, mh, buildertest::Stride(mw), true).empty());
  for (int id : {21, 999, -1}) EXPECT_EQ(SetBits(Tile(list, id, false)), 0) << id;
  EXPECT_GT(SetBits(Tile(list, 1000, false)), 1500);
}

// A tile is the same picture whatever was drawn before it and however often:
// each design stroked, filled, as a guard or not drawn, in two orders, with
// two pens; every record owns bits of its own.
TEST(DesignTile, SamePictureWhateverCameBefore) {
  struct Case {
    int design;
    bool guard;
    int pen;
  };
  std::vector<Case> cases;
  for (int pen : {8, 3})
    for (bool guard : {false, true})
      for (int id : {0, 1, 5, 7, 12, 14, 20, 21, 1000, -1}) cases.push_back({id, guard, pen});
  GlyphList first, second;
  for (const Case& c : cases)
    RenderDesignTile(c.design, kDesignTileCode, "follower", first, c.pen, 600.0 / 72, c.guard);
  for (size_t i = cases.size(); i-- > 0;)
    RenderDesignTile(cases[i].design, kDesignTileCode, "follower", second, cases[i].pen, 600.0 / 72, cases[i].guard);
  ASSERT_EQ(first.records.size(), cases.size());
  ASSERT_EQ(second.records.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const GlyphRecord& a = first.records[i];
    const GlyphRecord& b = second.records[cases.size() - 1 - i];
    const std::string what = "design " + std::to_string(cases[i].design) + (cases[i].guard ? " guard" : "") +
                             " pen " + std::to_string(cases[i].pen);
    ASSERT_EQ(a.bitmapSize, b.bitmapSize) << what;
    EXPECT_EQ(std::memcmp(a.bitmap, b.bitmap, static_cast<size_t>(a.bitmapSize)), 0) << what;
    EXPECT_NE(a.bitmap, b.bitmap) << what;
  }
  // The pen shows: design 5 drawn with the thinner pen sets fewer bits.
  auto at = [&](int design, bool guard, int pen) -> const GlyphRecord& {
    for (size_t i = 0; i < cases.size(); ++i)
      if (cases[i].design == design && cases[i].guard == guard && cases[i].pen == pen) return first.records[i];
    return first.records.front();
  };
  EXPECT_LT(SetBits(at(5, false, 3)), SetBits(at(5, false, 8)));
  // A design that draws nothing is empty.
  EXPECT_EQ(SetBits(at(21, false, 8)), 0);
  EXPECT_EQ(SetBits(at(-1, false, 3)), 0);
  // Freeing one list leaves the other's tiles whole.
  const std::vector<uint8_t> kept(second.records[0].bitmap, second.records[0].bitmap + second.records[0].bitmapSize);
  first.Release();
  EXPECT_EQ(std::memcmp(second.records[0].bitmap, kept.data(), kept.size()), 0);
}

TEST(DesignTile, ReadBackIsBottomUp) {
  // Wave: its crest lies at design y 2.0 (near the drawing's top), its ends at y 27.2
  // (near the bottom). Read back bottom-up, the ends' rows come first.
  GlyphList list;
  const GlyphRecord& r = Tile(list, 1, false);
  auto rowSet = [&](int memoryRow) {
    int n = 0;
    for (int b = 0; b < 32; ++b) n += __builtin_popcount(r.bitmap[memoryRow * 32 + b]);
    return n;
  };
  const int endsRow = 251 - static_cast<int>(27.2346 * 600 / 72);   // memory row of drawing y 226
  const int crestRow = 251 - static_cast<int>(2.0042 * 600 / 72);   // memory row of drawing y 16
  EXPECT_GT(rowSet(endsRow), 0);
  EXPECT_GT(rowSet(crestRow), 0);
  EXPECT_TRUE(buildertest::Bit(r.bitmap + endsRow * 32, 0));     // the left end at column 0
  EXPECT_TRUE(buildertest::Bit(r.bitmap + endsRow * 32, 251));   // and the right one at 251
  EXPECT_FALSE(buildertest::Bit(r.bitmap + crestRow * 32, 0));
  // Filled: Lattice's dots come out as solid discs.
  const GlyphRecord& lattice = Tile(list, 7, false);
  const int cx = static_cast<int>(4.1079 * 600 / 72), cy = 251 - static_cast<int>(15.1197 * 600 / 72);
  EXPECT_TRUE(buildertest::Bit(lattice.bitmap + cy * 32, cx));
}

TEST(DesignTile, GuardPatternTile) {
  GlyphList list;
  for (int id : {7, 14, 3}) {
    const GlyphRecord& r = Tile(list, id, true);
    ASSERT_EQ(r.bitmapSize, 7840);
    EXPECT_EQ(r.metrics.gmBlackBoxX, 224u);
    EXPECT_EQ(r.metrics.gmBlackBoxY, 280u);
    EXPECT_EQ(std::memcmp(r.bitmap, GuardPatternImage(), 7840), 0) << id;
  }
  EXPECT_FALSE(buildertest::WriteBits("guard", list.records.back().bitmap, 224, 280, 28, true).empty());
  BITMAPINFOHEADER h;
  InitTileBitmapInfo(h, 0, 0, 252, 252);
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 252);
  EXPECT_EQ(h.biHeight, 252);
  EXPECT_EQ(h.biBitCount, 1);
  EXPECT_EQ(h.biCompression, 0u);
}

}  // namespace
