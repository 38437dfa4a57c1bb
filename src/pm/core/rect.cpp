// Rectangle helpers. A rectangle includes its lower-left and excludes its upper-right edge;
// one whose right is not beyond its left (or top beyond bottom) is empty.
#include <algorithm>

#include "pm/pmwin.h"

BOOL WinSetRect(HAB hab, PRECTL rect, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop) {
  if (!rect) return FALSE;
  *rect = RECTL{xLeft, yBottom, xRight, yTop};
  return TRUE;
}

BOOL WinSetRectEmpty(HAB hab, PRECTL rect) {
  if (!rect) return FALSE;
  *rect = RECTL{0, 0, 0, 0};
  return TRUE;
}

BOOL WinIsRectEmpty(HAB hab, const RECTL* rect) {
  return !rect || rect->xRight <= rect->xLeft || rect->yTop <= rect->yBottom;
}

BOOL WinPtInRect(HAB hab, const RECTL* rect, const POINTL* point) {
  if (!rect || !point) return FALSE;
  return point->x >= rect->xLeft && point->x < rect->xRight && point->y >= rect->yBottom &&
         point->y < rect->yTop;
}

BOOL WinInflateRect(HAB hab, PRECTL rect, LONG cx, LONG cy) {
  if (!rect) return FALSE;
  rect->xLeft -= cx;
  rect->xRight += cx;
  rect->yBottom -= cy;
  rect->yTop += cy;
  return TRUE;
}

BOOL WinOffsetRect(HAB hab, PRECTL rect, LONG cx, LONG cy) {
  if (!rect) return FALSE;
  rect->xLeft += cx;
  rect->xRight += cx;
  rect->yBottom += cy;
  rect->yTop += cy;
  return TRUE;
}

// FALSE and an empty result when the two do not overlap.
BOOL WinIntersectRect(HAB hab, PRECTL dst, const RECTL* a, const RECTL* b) {
  if (!dst || !a || !b) return FALSE;
  RECTL r{std::max(a->xLeft, b->xLeft), std::max(a->yBottom, b->yBottom),
          std::min(a->xRight, b->xRight), std::min(a->yTop, b->yTop)};
  if (WinIsRectEmpty(hab, &r)) {
    *dst = RECTL{0, 0, 0, 0};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

// The smallest rectangle holding both; an empty one does not count.
BOOL WinUnionRect(HAB hab, PRECTL dst, const RECTL* a, const RECTL* b) {
  if (!dst || !a || !b) return FALSE;
  bool ea = WinIsRectEmpty(hab, a), eb = WinIsRectEmpty(hab, b);
  if (ea && eb) {
    *dst = RECTL{0, 0, 0, 0};
    return FALSE;
  }
  if (ea) {
    *dst = *b;
    return TRUE;
  }
  if (eb) {
    *dst = *a;
    return TRUE;
  }
  *dst = RECTL{std::min(a->xLeft, b->xLeft), std::min(a->yBottom, b->yBottom),
               std::max(a->xRight, b->xRight), std::max(a->yTop, b->yTop)};
  return TRUE;
}

BOOL WinCopyRect(HAB hab, PRECTL dst, const RECTL* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}
