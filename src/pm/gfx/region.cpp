// Regions as lists of non-overlapping rectangles. Clip and invalid regions hold a handful of
// rectangles, so plain lists with a merge of neighbours after each change are quick enough and
// easy to trust.
#include <algorithm>

#include "pm/gfx/gfx.h"

namespace korvane::pm::gfx {

// Rectangles are half-open: xRight and yTop lie just outside. Equal edges therefore hold no pixel,
// and inverted edges count as empty too.
bool RectIsEmpty(const RECTL& r) { return r.xLeft >= r.xRight || r.yBottom >= r.yTop; }

// Every empty result comes back as all zeros. Spans 0 to 10 and 20 to 30 would give left 20 and
// right 10, which is turned into the zero rectangle.
RECTL IntersectRects(const RECTL& a, const RECTL& b) {
  RECTL r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
          std::min(a.yTop, b.yTop)};
  if (RectIsEmpty(r)) return RECTL{0, 0, 0, 0};
  return r;
}

namespace {

// The comparisons are strict, so rectangles that merely share an edge do not overlap.
bool Overlap(const RECTL& a, const RECTL& b) {
  return a.xLeft < b.xRight && b.xLeft < a.xRight && a.yBottom < b.yTop && b.yBottom < a.yTop;
}

// Appends the parts of `from` that lie outside `cut`: a band below, a band above, and the left
// and right pieces of the middle band.
void AppendDifference(const RECTL& from, const RECTL& cut, std::vector<RECTL>& out) {
  if (!Overlap(from, cut)) {
    out.push_back(from);
    return;
  }
  // Cutting {3,4,6,8} out of {0,0,10,10} gives a middle band from 4 to 8 and the pieces
  // {0,0,10,4}, {0,8,10,10}, {0,4,3,8} and {6,4,10,8}. Their area is 88, which is 100 less the 12
  // cut away. A cut that covers the whole rectangle appends nothing.
  LONG midBottom = std::max(from.yBottom, cut.yBottom), midTop = std::min(from.yTop, cut.yTop);
  if (from.yBottom < midBottom)
    out.push_back(RECTL{from.xLeft, from.yBottom, from.xRight, midBottom});
  if (midTop < from.yTop) out.push_back(RECTL{from.xLeft, midTop, from.xRight, from.yTop});
  if (from.xLeft < cut.xLeft) out.push_back(RECTL{from.xLeft, midBottom, cut.xLeft, midTop});
  if (cut.xRight < from.xRight) out.push_back(RECTL{cut.xRight, midBottom, from.xRight, midTop});
}

}  // namespace

RECTL Region::BoundingBox() const {
  if (rects_.empty()) return RECTL{0, 0, 0, 0};
  // Starting from a real rectangle rather than zeros keeps the box from stretching to the origin.
  RECTL box = rects_[0];
  for (const RECTL& r : rects_) {
    box.xLeft = std::min(box.xLeft, r.xLeft);
    box.yBottom = std::min(box.yBottom, r.yBottom);
    box.xRight = std::max(box.xRight, r.xRight);
    box.yTop = std::max(box.yTop, r.yTop);
  }
  return box;
}

bool Region::Contains(LONG x, LONG y) const {
  for (const RECTL& r : rects_)
    if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop) return true;
  return false;
}

// Cuts the region out of the rectangle and looks for a remainder, so several rectangles may cover
// it jointly. An empty rectangle is covered even by an empty region.
bool Region::Covers(const RECTL& rect) const {
  if (RectIsEmpty(rect)) return true;
  Region rest(rect);
  rest.Subtract(*this);
  return rest.IsEmpty();
}

// A plain sum is right only because the rectangles never overlap.
long long Region::Area() const {
  long long area = 0;
  for (const RECTL& r : rects_) area += (long long)(r.xRight - r.xLeft) * (r.yTop - r.yBottom);
  return area;
}

// The same pixels can be cut into different rectangles, so the lists are not compared. An empty
// remainder alone would only show that this region lies inside the other; equal areas rule out a
// larger one.
bool Region::SameAs(const Region& other) const {
  if (Area() != other.Area()) return false;
  Region rest = *this;
  rest.Subtract(other);
  return rest.IsEmpty();
}

// Only the parts of the rectangle outside every existing one are added, which keeps the list free
// of overlaps. Each existing rectangle cuts what the ones before it left over.
void Region::Union(const RECTL& rect) {
  if (RectIsEmpty(rect)) return;
  std::vector<RECTL> pieces{rect}, next;
  for (const RECTL& have : rects_) {
    next.clear();
    for (const RECTL& p : pieces) AppendDifference(p, have, next);
    pieces.swap(next);
    if (pieces.empty()) return;  // already inside the region
  }
  rects_.insert(rects_.end(), pieces.begin(), pieces.end());
  Coalesce();
}

void Region::Union(const Region& other) {
  if (&other == this) return;
  for (const RECTL& r : other.rects_) Union(r);
}

void Region::Intersect(const RECTL& rect) {
  std::vector<RECTL> kept;
  for (const RECTL& r : rects_) {
    RECTL i = IntersectRects(r, rect);
    if (!RectIsEmpty(i)) kept.push_back(i);
  }
  rects_.swap(kept);
  Coalesce();
}

// Neither list overlaps itself, so the pairwise intersections cannot overlap either and need no
// further cutting.
void Region::Intersect(const Region& other) {
  if (&other == this) return;
  std::vector<RECTL> kept;
  for (const RECTL& a : rects_)
    for (const RECTL& b : other.rects_) {
      RECTL i = IntersectRects(a, b);
      if (!RectIsEmpty(i)) kept.push_back(i);
    }
  rects_.swap(kept);
  Coalesce();
}

void Region::Subtract(const RECTL& rect) {
  // An empty rectangle strictly inside another would pass the Overlap test and split it for
  // nothing.
  if (RectIsEmpty(rect)) return;
  std::vector<RECTL> kept;
  for (const RECTL& r : rects_) AppendDifference(r, rect, kept);
  rects_.swap(kept);
  Coalesce();
}

void Region::Subtract(const Region& other) {
  // The loop below would otherwise walk the very list that Subtract replaces.
  if (&other == this) {
    rects_.clear();
    return;
  }
  for (const RECTL& r : other.rects_) Subtract(r);
}

void Region::Offset(LONG dx, LONG dy) {
  for (RECTL& r : rects_) {
    r.xLeft += dx;
    r.xRight += dx;
    r.yBottom += dy;
    r.yTop += dy;
  }
}

// Merges rectangles that share a whole edge, so that repeated cutting does not leave a region
// in many slivers.
void Region::Coalesce() {
  bool merged = true;
  // A merge can create a new pair of neighbours, so the scan restarts after each one. Every merge
  // removes a rectangle, so the loop ends.
  while (merged && rects_.size() > 1) {
    merged = false;
    for (size_t i = 0; i < rects_.size() && !merged; ++i)
      for (size_t j = i + 1; j < rects_.size(); ++j) {
        RECTL& a = rects_[i];
        const RECTL& b = rects_[j];
        bool sameColumn = a.xLeft == b.xLeft && a.xRight == b.xRight;
        bool sameBand = a.yBottom == b.yBottom && a.yTop == b.yTop;
        // {0,0,10,4} and {0,4,10,8} become {0,0,10,8}. Requiring equal sides as well as a shared
        // edge means the merged rectangle covers no pixel that neither had.
        if (sameColumn && (a.yTop == b.yBottom || b.yTop == a.yBottom)) {
          a.yBottom = std::min(a.yBottom, b.yBottom);
          a.yTop = std::max(a.yTop, b.yTop);
        } else if (sameBand && (a.xRight == b.xLeft || b.xRight == a.xLeft)) {
          a.xLeft = std::min(a.xLeft, b.xLeft);
          a.xRight = std::max(a.xRight, b.xRight);
        } else {
          continue;
        }
        // Erasing shifts the later entries and leaves b stale, so both loops are left at once.
        rects_.erase(rects_.begin() + (long)j);
        merged = true;
        break;
      }
  }
}

}  // namespace korvane::pm::gfx
