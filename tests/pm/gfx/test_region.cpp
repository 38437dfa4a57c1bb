// Regions: set operations checked against a pixel-by-pixel model of the same sets.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "canvas.h"

using gfxtest::Show;
using korvane::pm::gfx::Region;

namespace {

using Pixels = std::set<std::pair<LONG, LONG>>;

// Both loops stop short of xRight and yTop, so {0, 0, 4, 4} gives 16 pixels and {3, 3, 3, 9}, with
// no width, gives none.
Pixels Of(const RECTL& r) {
  Pixels p;
  for (LONG y = r.yBottom; y < r.yTop; ++y)
    for (LONG x = r.xLeft; x < r.xRight; ++x) p.insert({x, y});
  return p;
}

// Flattens a region into the same kind of set, so that regions compare by the pixels they cover,
// however they are divided into rectangles. A set would silently swallow a pixel given twice, so
// each insert is checked: a failure means two rectangles share that pixel.
Pixels Of(const Region& region) {
  Pixels p;
  for (const RECTL& r : region.Rects()) {
    Pixels q = Of(r);
    for (auto& xy : q)
      EXPECT_TRUE(p.insert(xy).second) << "rectangles overlap at " << xy.first << "," << xy.second;
  }
  return p;
}

enum class Op { Union, Intersect, Subtract };

struct Case {
  const char* name;
  RECTL a;
  RECTL b;
};

// Overlaps of every kind: apart, touching, crossing, nested, the same, one empty.
const Case kCases[] = {
    {"apart", {0, 0, 4, 4}, {10, 10, 12, 12}},
    {"touching edges", {0, 0, 4, 4}, {4, 0, 8, 4}},
    {"crossing corner", {0, 0, 6, 6}, {3, 3, 9, 9}},
    {"nested", {0, 0, 10, 10}, {3, 2, 5, 7}},
    {"cross shape", {0, 4, 12, 6}, {5, 0, 7, 12}},
    {"same", {1, 1, 5, 5}, {1, 1, 5, 5}},
    {"b empty", {1, 1, 5, 5}, {3, 3, 3, 9}},
    {"negative coordinates", {-5, -5, 2, 2}, {-2, -8, 0, 0}},
};

class RegionOps : public ::testing::TestWithParam<Case> {};

TEST_P(RegionOps, MatchThePixelModel) {
  const Case& c = GetParam();
  Pixels a = Of(c.a), b = Of(c.b);
  for (Op op : {Op::Union, Op::Intersect, Op::Subtract}) {
    // The operations change the region in place, so each one starts from a fresh copy of a.
    Region r(c.a);
    Pixels want;
    switch (op) {
      case Op::Union:
        r.Union(c.b);
        want = a;
        want.insert(b.begin(), b.end());
        break;
      case Op::Intersect:
        r.Intersect(c.b);
        for (auto& p : a)
          if (b.count(p)) want.insert(p);
        break;
      case Op::Subtract:
        r.Subtract(c.b);
        for (auto& p : a)
          if (!b.count(p)) want.insert(p);
        break;
    }
    EXPECT_EQ(Of(r), want) << c.name << " op " << (int)op;
    EXPECT_EQ(r.IsEmpty(), want.empty()) << c.name;
    // For "crossing corner", two 36-pixel squares sharing 9 pixels, the areas are 63 for the
    // union, 9 for the intersection and 27 for the difference.
    EXPECT_EQ(r.Area(), (long long)want.size()) << c.name;
    // An empty piece adds no pixels, so the set comparison above cannot notice one.
    for (const RECTL& piece : r.Rects()) EXPECT_FALSE(korvane::pm::gfx::RectIsEmpty(piece));
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RegionOps, ::testing::ValuesIn(kCases));

TEST(Region, ContainsIsLowerLeftInclusiveUpperRightExclusive) {
  Region r(RECTL{2, 3, 5, 7});
  EXPECT_TRUE(r.Contains(2, 3));
  EXPECT_TRUE(r.Contains(4, 6));
  EXPECT_FALSE(r.Contains(5, 6));
  EXPECT_FALSE(r.Contains(4, 7));
  EXPECT_FALSE(r.Contains(1, 3));
}

TEST(Region, BoundingBoxOffsetAndCovers) {
  Region r(RECTL{0, 0, 2, 2});
  r.Union(RECTL{8, 5, 10, 9});
  EXPECT_EQ(Show(r.BoundingBox()), Show(RECTL{0, 0, 10, 9}));
  r.Offset(3, -1);
  EXPECT_EQ(Show(r.BoundingBox()), Show(RECTL{3, -1, 13, 8}));
  EXPECT_TRUE(r.Covers(RECTL{11, 4, 13, 8}));
  // After the offset the pieces are {3, -1, 5, 1} and {11, 4, 13, 8}. This rectangle lies within
  // their bounding box but mostly in the gap between them, so testing the box alone would give the
  // wrong answer.
  EXPECT_FALSE(r.Covers(RECTL{4, 0, 12, 2}));
  EXPECT_TRUE(r.Covers(RECTL{5, 5, 5, 9})) << "an empty rectangle is covered by anything";
  EXPECT_EQ(Show(Region().BoundingBox()), Show(RECTL{0, 0, 0, 0}));
}

TEST(Region, RepeatedCutsMergeBackIntoFewRectangles) {
  // Invalidating a list row by row and then everything must not leave slivers behind.
  Region r;
  // Fifty bands of 12 rows, each touching the one before, end exactly at 600.
  for (LONG y = 0; y < 600; y += 12) r.Union(RECTL{0, y, 500, y + 12});
  EXPECT_EQ(r.Rects().size(), 1u);
  EXPECT_EQ(Show(r.Rects()[0]), Show(RECTL{0, 0, 500, 600}));
  Region hole(RECTL{0, 0, 100, 100});
  hole.Subtract(RECTL{40, 40, 60, 60});
  hole.Union(RECTL{40, 40, 60, 60});
  // SameAs has to hold even if the refilled square is still in two pieces, which the next check
  // allows.
  EXPECT_TRUE(hole.SameAs(Region(RECTL{0, 0, 100, 100})));
  EXPECT_LE(hole.Rects().size(), 2u);
}

TEST(Region, RegionOperandsAndSelf) {
  Region a(RECTL{0, 0, 10, 10}), b(RECTL{5, 5, 15, 15});
  Region u = a;
  u.Union(b);
  // 100 + 100 - 25 for the shared 5 x 5 corner.
  EXPECT_EQ(u.Area(), 175);
  Region i = a;
  i.Intersect(b);
  EXPECT_TRUE(i.SameAs(Region(RECTL{5, 5, 10, 10})));
  Region s = a;
  // Here the operand is the region being changed, so its rectangles must not be lost before they
  // have been used.
  s.Subtract(s);
  EXPECT_TRUE(s.IsEmpty());
  Region self = a;
  self.Union(self);
  self.Intersect(self);
  EXPECT_TRUE(self.SameAs(a));
}

}  // namespace
