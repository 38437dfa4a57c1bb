// WC_NOTEBOOK: pages with major tabs on the right, back pages at the bottom right and the
// binding on the left, in the look of the original desktop. From left to right and from the
// bottom up:
//
//   outer | binding | edge | page area | edge | back pages | major tabs | outer
//   outer | back pages | edge | status line and page buttons | page area | edge | top margin
//
// The margins are chosen per layout so that the notebook of the settings dialog (406 x 195
// dialog units: 609 x 390 pixels normally, 812 x 487 in the large layout) with its 110-pixel
// tabs has a page area of exactly 450 x 320 or 630 x 400 pixels, the size its pages were drawn
// for:
//   normal: 4 + 23 + 2 + 450 + 2 + 14 + 110 + 4 = 609   4 + 14 + 2 + 30 + 320 + 2 + 18 = 390
//   large:  6 + 36 + 2 + 630 + 2 + 20 + 110 + 6 = 812   6 + 20 + 2 + 31 + 400 + 2 + 26 = 487
//
// A page's window (BKM_SETPAGEWINDOWHWND, typically a dialog) becomes a child of the notebook;
// with BKA_AUTOPAGESIZE it is sized to the page area. Only the top page's window is shown.
// Turning the page tells the owner BKN_PAGESELECTEDPENDING (it may veto by setting
// ulPageIdNew to 0) and then BKN_PAGESELECTED, both with a PAGESELECTNOTIFY.
#include <algorithm>

#include "pm/automation.h"
#include "pm/controls/ctlcommon.h"
#include "pm/core/internal.h"
#include "pm/pmdlg.h"

namespace korvane::pm {
namespace {

using namespace ctl;

struct Metrics {
  LONG outer, binding, edge, backPages, strip, top;
};
Metrics LayoutMetrics() {
  return LargeDialogUnits() ? Metrics{6, 36, 2, 20, 31, 26} : Metrics{4, 23, 2, 14, 30, 18};
}

struct Colour {
  LONG value;
  bool rgb;
  LONG Rgb() const { return rgb ? (value & 0xFFFFFF) : gfx::ResolveColour(value, false); }
};

struct Page {
  ULONG id = 0;
  USHORT style = 0;  // BKA_MAJOR, BKA_MINOR, BKA_AUTOPAGESIZE, BKA_STATUSTEXTON
  std::string tab;
  std::string status;
  HWND window = NULLHANDLE;
};

struct Notebook {
  HWND hwnd = NULLHANDLE;
  ULONG style = 0;
  std::vector<Page> pages;
  ULONG top = 0;
  ULONG nextId = 1;
  LONG tabWidth = 100, tabHeight = 25;
  LONG buttonWidth = 21, buttonHeight = 21;
  Colour pageBack{CLR_PALEGRAY, false};
  Colour majorBack{CLR_PALEGRAY, false};
  Colour majorFore{CLR_BLACK, false};
  bool focused = false;
};

struct Geometry {
  RECTL page{0, 0, 0, 0};   // the page with its edge
  RECTL area{0, 0, 0, 0};   // where the page windows go
  RECTL strip{0, 0, 0, 0};  // status line and page buttons
  RECTL previous{0, 0, 0, 0}, next{0, 0, 0, 0};
  LONG tabsLeft = 0;
};

Notebook* NotebookOf(HWND hwnd) { return WindowDataOfClass<Notebook>(hwnd, WC_NOTEBOOK); }

Geometry Measure(const Notebook* nb) {
  Metrics m = LayoutMetrics();
  RECTL r = ClientRect(nb->hwnd);
  Geometry g;
  g.page = RECTL{m.outer + m.binding, m.outer + m.backPages,
                 r.xRight - m.outer - nb->tabWidth - m.backPages, r.yTop - m.top};
  g.area = RECTL{g.page.xLeft + m.edge, g.page.yBottom + m.edge + m.strip, g.page.xRight - m.edge,
                 g.page.yTop - m.edge};
  g.strip = RECTL{g.area.xLeft, g.page.yBottom + m.edge, g.area.xRight, g.area.yBottom};
  LONG bw = std::min(nb->buttonWidth, std::max<LONG>(0, m.strip - 4));
  LONG bh = std::min(nb->buttonHeight, std::max<LONG>(0, m.strip - 4));
  LONG by = g.strip.yBottom + (m.strip - bh) / 2;
  g.next = RECTL{g.strip.xRight - 3 - bw, by, g.strip.xRight - 3, by + bh};
  g.previous = RECTL{g.next.xLeft - bw, by, g.next.xLeft, by + bh};
  g.tabsLeft = g.page.xRight + m.backPages;
  return g;
}

int IndexOf(const Notebook* nb, ULONG id) {
  for (size_t i = 0; i < nb->pages.size(); ++i)
    if (nb->pages[i].id == id) return (int)i;
  return -1;
}

Page* PageOf(Notebook* nb, ULONG id) {
  int i = IndexOf(nb, id);
  return i < 0 ? nullptr : &nb->pages[i];
}

// The pages with a major tab, in order, and their tab rectangles.
std::vector<std::pair<int, RECTL>> Tabs(const Notebook* nb, const Geometry& g) {
  std::vector<std::pair<int, RECTL>> tabs;
  LONG y = g.page.yTop;
  for (size_t i = 0; i < nb->pages.size(); ++i) {
    if (!(nb->pages[i].style & BKA_MAJOR)) continue;
    if (y - nb->tabHeight < g.page.yBottom) break;  // no room for more tabs
    tabs.push_back({(int)i, RECTL{g.tabsLeft, y - nb->tabHeight, g.tabsLeft + nb->tabWidth, y}});
    y -= nb->tabHeight;
  }
  return tabs;
}

void PlacePageWindow(Notebook* nb, Page& page, const Geometry& g) {
  if (!page.window || !Alive(page.window)) return;
  bool shown = page.id == nb->top;
  ULONG fl = shown ? SWP_SHOW : SWP_HIDE;
  if (page.style & BKA_AUTOPAGESIZE) {
    WinSetWindowPos(page.window, HWND_TOP, g.area.xLeft, g.area.yBottom,
                    g.area.xRight - g.area.xLeft, g.area.yTop - g.area.yBottom,
                    SWP_MOVE | SWP_SIZE | SWP_ZORDER | fl);
  } else {
    SWP swp{};
    WinQueryWindowPos(page.window, &swp);
    WinSetWindowPos(page.window, HWND_TOP, g.area.xLeft, g.area.yTop - swp.cy, 0, 0,
                    SWP_MOVE | SWP_ZORDER | fl);
  }
}

void PlaceAll(Notebook* nb) {
  Geometry g = Measure(nb);
  for (Page& page : nb->pages) PlacePageWindow(nb, page, g);
}

void Redraw(Notebook* nb) { WinInvalidateRect(nb->hwnd, nullptr, FALSE); }

// Whether window is `outer` or lies inside it.
bool Contains(HWND outer, HWND window) {
  for (HWND w = window; w != NULLHANDLE && w != HWND_DESKTOP; w = WinQueryWindow(w, QW_PARENT)) {
    if (w == outer) return true;
  }
  return false;
}

// Turns to a page, with the owner's say. Answers TRUE when that page is on top afterwards.
BOOL TurnTo(Notebook* nb, ULONG id) {
  if (IndexOf(nb, id) < 0) return FALSE;
  if (id == nb->top) return TRUE;
  HWND self = nb->hwnd;
  PAGESELECTNOTIFY pending{self, nb->top, id};
  if (!Notify(self, BKN_PAGESELECTEDPENDING, MPFROMP(&pending))) return FALSE;
  if (pending.ulPageIdNew == 0 || IndexOf(nb, id) < 0) return FALSE;
  ULONG old = nb->top;
  nb->top = id;
  Geometry g = Measure(nb);
  // The focus does not stay behind in a page that goes out of sight: the tab takes it.
  if (Page* before = PageOf(nb, old);
      before && before->window && Contains(before->window, WinQueryFocus(HWND_DESKTOP))) {
    WinSetFocus(HWND_DESKTOP, self);
    if (!Alive(self)) return FALSE;
  }
  if (Page* before = PageOf(nb, old)) PlacePageWindow(nb, *before, g);
  if (Page* now = PageOf(nb, id)) PlacePageWindow(nb, *now, g);
  if (!Alive(self)) return FALSE;
  Redraw(nb);
  PAGESELECTNOTIFY selected{self, old, id};
  Notify(self, BKN_PAGESELECTED, MPFROMP(&selected));
  return TRUE;
}

ULONG Neighbour(const Notebook* nb, ULONG id, int direction) {
  int i = IndexOf(nb, id);
  if (i < 0) return 0;
  int j = i + direction;
  if (j < 0 || j >= (int)nb->pages.size()) return 0;
  return nb->pages[j].id;
}

// ---------------------------------------------------------------------------------------------
// Painting.

void PaintBinding(Notebook* nb, HPS hps, const Geometry& g) {
  Metrics m = LayoutMetrics();
  LONG left = m.outer, right = g.page.xLeft;
  if (nb->style & BKS_SPIRALBIND) {
    // Coils through holes in the page's left edge.
    for (LONG y = g.page.yTop - 10; y > g.page.yBottom + 6; y -= 12) {
      Fill(hps, RECTL{left + 2, y - 1, right + 6, y + 2}, kBlack);
      Fill(hps, RECTL{left + 3, y, right + 5, y + 1}, kDarkGray);
      Fill(hps, RECTL{right + 4, y - 2, right + 8, y + 3}, kDarkGray);
    }
  } else {
    RECTL bind{left, g.page.yBottom, right, g.page.yTop};
    Fill(hps, bind, kDarkGray);
    Frame(hps, bind, kWhite, kBlack);
  }
}

void PaintBackPages(HPS hps, const Geometry& g, LONG depth) {
  // Edges of the pages behind, every three pixels to the right and below the top page.
  for (LONG d = 3; d <= depth; d += 3) {
    Fill(hps, RECTL{g.page.xRight + d - 1, g.page.yBottom - d, g.page.xRight + d, g.page.yTop - d},
         kDarkGray);
    Fill(hps,
         RECTL{g.page.xLeft + d, g.page.yBottom - d, g.page.xRight + d, g.page.yBottom - d + 1},
         kDarkGray);
    Fill(hps,
         RECTL{g.page.xRight + d - 2, g.page.yBottom - d + 1, g.page.xRight + d - 1,
               g.page.yTop - d},
         kWhite);
  }
}

void PaintTabs(Notebook* nb, HPS hps, const Geometry& g) {
  Metrics m = LayoutMetrics();
  for (const auto& [index, rect] : Tabs(nb, g)) {
    const Page& page = nb->pages[index];
    bool top = page.id == nb->top;
    RECTL r = rect;
    LONG back = top ? nb->pageBack.Rgb() : nb->majorBack.Rgb();
    if (top) r.xLeft = g.page.xRight - m.edge;  // joined to the page, over the back pages
    Fill(hps, r, back);
    Fill(hps, RECTL{r.xLeft, r.yTop - 1, r.xRight - 1, r.yTop}, kWhite);
    Fill(hps, RECTL{r.xRight - 1, r.yBottom, r.xRight, r.yTop}, kBlack);
    Fill(hps, RECTL{r.xRight - 2, r.yBottom + 1, r.xRight - 1, r.yTop - 1}, kDarkGray);
    Fill(hps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, kDarkGray);
    if (!top) Fill(hps, RECTL{r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, kWhite);
    RECTL tr{rect.xLeft + 4, rect.yBottom + 1, rect.xRight - 4, rect.yTop - 1};
    ULONG align = (nb->style & BKS_TABTEXTCENTER) ? DT_CENTER : DT_LEFT;
    WinDrawText(hps, -1, page.tab.c_str(), &tr, nb->majorFore.Rgb(), back,
                align | DT_VCENTER | DT_MNEMONIC);
    if (top && nb->focused) {
      const RECTL mark =
          Inset(RECTL{rect.xLeft + 1, rect.yBottom + 1, rect.xRight - 2, rect.yTop - 1}, 1);
      WinDrawDottedFrame(hps, &mark, kBlack);
    }
  }
}

void PaintStrip(Notebook* nb, HPS hps, const Geometry& g) {
  const Page* page = nullptr;
  int i = IndexOf(nb, nb->top);
  if (i >= 0) page = &nb->pages[i];
  if (page && (page->style & BKA_STATUSTEXTON) && !page->status.empty()) {
    RECTL tr{g.strip.xLeft + 4, g.strip.yBottom, g.previous.xLeft - 4, g.strip.yTop};
    WinDrawText(hps, -1, page->status.c_str(), &tr, kBlack, nb->pageBack.Rgb(),
                DT_LEFT | DT_VCENTER);
  }
  for (int k = 0; k < 2; ++k) {
    RECTL b = k == 0 ? g.previous : g.next;
    if (b.xRight - b.xLeft < 4) continue;
    bool enabled = Neighbour(nb, nb->top, k == 0 ? -1 : +1) != 0;
    Fill(hps, b, kPaleGray);
    Frame(hps, b, kWhite, kBlack);
    Frame(hps, Inset(b, 1), kPaleGray, kDarkGray);
    DrawArrow(hps, Inset(b, 3), k == 0 ? Arrow::Left : Arrow::Right, enabled ? kBlack : kDarkGray);
  }
}

void Paint(Notebook* nb) {
  HPS hps = BeginPaint(nb->hwnd, nullptr);
  if (!hps) return;
  Metrics m = LayoutMetrics();
  RECTL r = ClientRect(nb->hwnd);
  Geometry g = Measure(nb);
  Fill(hps, r, Background(nb->hwnd, kPaleGray));
  PaintBackPages(hps, g, m.backPages);
  Fill(hps, g.page, nb->pageBack.Rgb());
  Frame(hps, g.page, kWhite, kBlack);
  Frame(hps, Inset(g.page, 1), kPaleGray, kDarkGray);
  PaintBinding(nb, hps, g);
  PaintTabs(nb, hps, g);
  PaintStrip(nb, hps, g);
  WinEndPaint(hps);
}

// ---------------------------------------------------------------------------------------------
// Pages.

// mp1 reference page, mp2 MPFROM2SHORT(style, order). Answers the new page's id, 0 for bad input.
ULONG InsertPage(Notebook* nb, ULONG reference, USHORT style, USHORT order) {
  size_t at;
  switch (order) {
    case BKA_FIRST: at = 0; break;
    case BKA_LAST: at = nb->pages.size(); break;
    case BKA_NEXT:
    case BKA_PREV: {
      int i = IndexOf(nb, reference);
      if (i < 0) return 0;
      at = order == BKA_NEXT ? (size_t)i + 1 : (size_t)i;
      break;
    }
    default: return 0;
  }
  Page page;
  page.id = nb->nextId++;
  page.style = style;
  nb->pages.insert(nb->pages.begin() + (long)at, page);
  if (nb->top == 0) nb->top = page.id;  // the first page is on top without being turned to
  Redraw(nb);
  return page.id;
}

BOOL DeletePage(Notebook* nb, ULONG id, USHORT what) {
  HWND self = nb->hwnd;
  std::vector<ULONG> doomed;
  if (what & BKA_ALL) {
    for (const Page& p : nb->pages) doomed.push_back(p.id);
  } else {
    if (IndexOf(nb, id) < 0) return FALSE;
    doomed.push_back(id);
  }
  for (ULONG d : doomed) {
    int i = IndexOf(nb, d);
    if (i < 0) continue;
    HWND window = nb->pages[i].window;
    ULONG replacement = 0;
    if (d == nb->top)
      replacement = Neighbour(nb, d, +1) ? Neighbour(nb, d, +1) : Neighbour(nb, d, -1);
    nb->pages.erase(nb->pages.begin() + i);
    if (window && Alive(window)) WinShowWindow(window, FALSE);
    if (d == nb->top) {
      nb->top = replacement;
      PlaceAll(nb);
    }
    if (!Notify(self, BKN_PAGEDELETED, MPFROMLONG(d))) return TRUE;
  }
  Redraw(nb);
  return TRUE;
}

BOOL SetPageWindow(Notebook* nb, ULONG id, HWND window) {
  Page* page = PageOf(nb, id);
  if (!page) return FALSE;
  if (window && !Alive(window)) return FALSE;
  // The notebook itself, or a window it lies in, cannot become one of its pages.
  if (window && (window == nb->hwnd || WinIsChild(nb->hwnd, window))) return FALSE;
  if (page->window && page->window != window && Alive(page->window))
    WinShowWindow(page->window, FALSE);
  page->window = window;
  if (!window) return TRUE;
  if (WinQueryWindow(window, QW_PARENT) != nb->hwnd) WinSetParent(window, nb->hwnd, FALSE);
  PlacePageWindow(nb, *page, Measure(nb));
  return TRUE;
}

MRESULT QueryText(const std::string& text, PBOOKTEXT out) {
  if (!out || !out->pString || out->textLen == 0) return MRFROMLONG((ULONG)text.size());
  size_t n = std::min<size_t>(text.size(), out->textLen - 1);
  std::copy_n(text.data(), n, out->pString);
  out->pString[n] = 0;
  return MRFROMLONG((ULONG)n);
}

// mp1 reference page, mp2 MPFROM2SHORT(BKA_FIRST/LAST/NEXT/PREV/TOP, kind). 0 when none.
ULONG QueryPageId(const Notebook* nb, ULONG reference, USHORT which) {
  if (nb->pages.empty()) return 0;
  switch (which) {
    case BKA_FIRST: return nb->pages.front().id;
    case BKA_LAST: return nb->pages.back().id;
    case BKA_NEXT: return Neighbour(nb, reference, +1);
    case BKA_PREV: return Neighbour(nb, reference, -1);
    case BKA_TOP: return nb->top;
    default: return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Input.

void ButtonDown(Notebook* nb, MPARAM mp1) {
  HWND self = nb->hwnd;
  LONG x = MouseX(mp1), y = MouseY(mp1);
  Geometry g = Measure(nb);
  for (const auto& [index, rect] : Tabs(nb, g)) {
    if (!Inside(rect, x, y)) continue;
    ULONG id = nb->pages[index].id;
    WinSetFocus(HWND_DESKTOP, self);
    if (Alive(self)) TurnTo(nb, id);
    return;
  }
  if (Inside(g.previous, x, y))
    TurnTo(nb, Neighbour(nb, nb->top, -1));
  else if (Inside(g.next, x, y))
    TurnTo(nb, Neighbour(nb, nb->top, +1));
}

// The major tab after or before the top page's.
ULONG NeighbourTab(const Notebook* nb, int direction) {
  int i = IndexOf(nb, nb->top);
  for (int j = i + direction; j >= 0 && j < (int)nb->pages.size(); j += direction)
    if (nb->pages[j].style & BKA_MAJOR) return nb->pages[j].id;
  return 0;
}

MRESULT Char(Notebook* nb, MPARAM mp1, MPARAM mp2) {
  USHORT fs = CHARMSG_FS(mp1);
  HWND self = nb->hwnd;
  if (!(fs & KC_KEYUP)) {
    if (fs & KC_VIRTUALKEY) {
      USHORT vk = CHARMSG_VKEY(mp2);
      if ((vk == VK_PAGEUP || vk == VK_PAGEDOWN) && (fs & (KC_ALT | KC_CTRL))) {
        TurnTo(nb, Neighbour(nb, nb->top, vk == VK_PAGEDOWN ? +1 : -1));
        return MRFROMLONG(TRUE);
      }
      if (nb->focused && !(fs & (KC_ALT | KC_CTRL | KC_SHIFT))) {
        switch (vk) {
          case VK_TAB:
            // From the tab into the top page, at its first tab stop.
            if (Page* top = PageOf(nb, nb->top);
                top && top->window && WinIsWindowVisible(top->window)) {
              HWND first = WinEnumDlgItem(top->window, NULLHANDLE, EDI_FIRSTTABITEM);
              if (first != NULLHANDLE) {
                WinSetFocus(HWND_DESKTOP, first);
                return MRFROMLONG(TRUE);
              }
            }
            break;
          case VK_UP:
          case VK_LEFT: TurnTo(nb, NeighbourTab(nb, -1)); return MRFROMLONG(TRUE);
          case VK_DOWN:
          case VK_RIGHT: TurnTo(nb, NeighbourTab(nb, +1)); return MRFROMLONG(TRUE);
          case VK_HOME:
            if (!nb->pages.empty()) TurnTo(nb, nb->pages.front().id);
            return MRFROMLONG(TRUE);
          case VK_END:
            if (!nb->pages.empty()) TurnTo(nb, nb->pages.back().id);
            return MRFROMLONG(TRUE);
          default: break;
        }
      }
    }
    // A tab's mnemonic: typed on the focused tab, or with Alt from anywhere in the notebook.
    if ((fs & KC_CHAR) && (nb->focused || (fs & KC_ALT)) && !(fs & KC_CTRL)) {
      char32_t c = CHARMSG_CHR(mp2);
      for (const Page& page : nb->pages) {
        if ((page.style & BKA_MAJOR) && MatchesMnemonic(page.tab, c)) {
          TurnTo(nb, page.id);
          return MRFROMLONG(TRUE);
        }
      }
    }
  }
  if (!Alive(self)) return MRFROMLONG(TRUE);
  return WinDefWindowProc(self, WM_CHAR, mp1, mp2);
}

// mp1 the colour (an index for the ...INDEX regions, else 0xRRGGBB), mp2 the region.
BOOL SetColours(Notebook* nb, LONG colour, USHORT region) {
  bool index = region == BKA_BACKGROUNDPAGECOLORINDEX || region == BKA_BACKGROUNDMAJORCOLORINDEX ||
               region == BKA_FOREGROUNDMAJORCOLORINDEX || region == BKA_BACKGROUNDMINORCOLORINDEX ||
               region == BKA_FOREGROUNDMINORCOLORINDEX;
  if (index && gfx::ResolveColour(colour, false) == CLR_ERROR) return FALSE;
  Colour c{colour, !index};
  switch (region) {
    case BKA_BACKGROUNDPAGECOLORINDEX:
    case BKA_BACKGROUNDPAGECOLOR: nb->pageBack = c; break;
    case BKA_BACKGROUNDMAJORCOLORINDEX:
    case BKA_BACKGROUNDMAJORCOLOR: nb->majorBack = c; break;
    case BKA_FOREGROUNDMAJORCOLORINDEX:
    case BKA_FOREGROUNDMAJORCOLOR: nb->majorFore = c; break;
    case BKA_BACKGROUNDMINORCOLORINDEX:
    case BKA_BACKGROUNDMINORCOLOR:
    case BKA_FOREGROUNDMINORCOLORINDEX:
    case BKA_FOREGROUNDMINORCOLOR: return TRUE;  // minor tabs are not shown
    default: return FALSE;
  }
  Redraw(nb);
  return TRUE;
}

// Answers FALSE: go on creating.
MRESULT Create(HWND hwnd, MPARAM mp2) {
  auto* nb = new Notebook;
  nb->hwnd = hwnd;
  auto* cs = static_cast<CREATESTRUCT*>(PVOIDFROMMP(mp2));
  nb->style = cs ? cs->flStyle : 0;
  AttachWindowData(hwnd, nb);
  return MRFROMLONG(FALSE);
}

// The pages take the new page area; the owner hears BKN_NEWPAGESIZE.
MRESULT Size(Notebook* nb) {
  HWND hwnd = nb->hwnd;
  PlaceAll(nb);
  if (!Alive(hwnd)) return 0;
  Redraw(nb);
  Notify(hwnd, BKN_NEWPAGESIZE, 0);
  return 0;
}

MRESULT QueryPageWindow(Notebook* nb, ULONG id) {
  Page* page = PageOf(nb, id);
  return MRFROMLONG(page ? page->window : NULLHANDLE);
}

// BKM_SETTABTEXT, BKM_SETSTATUSLINETEXT: mp1 page, mp2 text; TRUE when done.
MRESULT SetPageText(Notebook* nb, ULONG msg, ULONG id, PCSZ text) {
  Page* page = PageOf(nb, id);
  if (!page) return MRFROMLONG(FALSE);
  (msg == BKM_SETTABTEXT ? page->tab : page->status) = text ? text : "";
  Redraw(nb);
  return MRFROMLONG(TRUE);
}

// BKM_QUERYTABTEXT, BKM_QUERYSTATUSLINETEXT: mp1 page, mp2 PBOOKTEXT.
MRESULT QueryPageText(Notebook* nb, ULONG msg, ULONG id, PBOOKTEXT out) {
  Page* page = PageOf(nb, id);
  if (!page) return 0;
  return QueryText(msg == BKM_QUERYTABTEXT ? page->tab : page->status, out);
}

// mp1 MPFROM2SHORT(width, height), mp2 part; TRUE when done.
MRESULT SetDimensions(Notebook* nb, LONG w, LONG h, USHORT part) {
  if (w <= 0 || h <= 0) return MRFROMLONG(FALSE);
  switch (part) {
    case BKA_MAJORTAB:
      nb->tabWidth = w;
      nb->tabHeight = h;
      break;
    case BKA_PAGEBUTTON:
      nb->buttonWidth = w;
      nb->buttonHeight = h;
      break;
    case BKA_MINORTAB: return MRFROMLONG(TRUE);
    default: return MRFROMLONG(FALSE);
  }
  PlaceAll(nb);
  Redraw(nb);
  return MRFROMLONG(TRUE);
}

// mp1 PRECTL in window coordinates, mp2 TRUE: window to page, FALSE: page to window.
MRESULT CalcPageRect(Notebook* nb, PRECTL r, bool windowToPage) {
  if (!r) return MRFROMLONG(FALSE);
  Geometry g = Measure(nb);
  RECTL whole = ClientRect(nb->hwnd);
  if (windowToPage) {
    r->xLeft += g.area.xLeft;
    r->yBottom += g.area.yBottom;
    r->xRight -= whole.xRight - g.area.xRight;
    r->yTop -= whole.yTop - g.area.yTop;
  } else {
    r->xLeft -= g.area.xLeft;
    r->yBottom -= g.area.yBottom;
    r->xRight += whole.xRight - g.area.xRight;
    r->yTop += whole.yTop - g.area.yTop;
  }
  return MRFROMLONG(TRUE);
}

// Then the default: a click activates the frame.
MRESULT ButtonDownMessage(Notebook* nb, MPARAM mp1, MPARAM mp2) {
  HWND hwnd = nb->hwnd;
  ButtonDown(nb, mp1);
  if (!Alive(hwnd)) return MRFROMLONG(TRUE);
  return WinDefWindowProc(hwnd, WM_BUTTON1DOWN, mp1, mp2);
}

MRESULT SetFocus(Notebook* nb, bool gaining) {
  nb->focused = gaining;
  Redraw(nb);
  return 0;
}

MRESULT NotebookProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return Create(hwnd, mp2);
  Notebook* nb = WindowData<Notebook>(hwnd);
  if (!nb) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY: FreeWindowData<Notebook>(hwnd); return 0;
    case WM_PAINT: Paint(nb); return 0;
    case WM_SIZE: return Size(nb);
    case BKM_INSERTPAGE:
      return MRFROMLONG(InsertPage(nb, LONGFROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)));
    case BKM_DELETEPAGE:  // mp1 page, mp2 BKA_SINGLE or BKA_ALL; TRUE when done
      return MRFROMLONG(DeletePage(nb, LONGFROMMP(mp1), SHORT1FROMMP(mp2)));
    case BKM_TURNTOPAGE:  // mp1 page; TRUE when it is on top
      return MRFROMLONG(TurnTo(nb, LONGFROMMP(mp1)));
    case BKM_QUERYPAGECOUNT: return MRFROMLONG((ULONG)nb->pages.size());
    case BKM_QUERYPAGEID: return MRFROMLONG(QueryPageId(nb, LONGFROMMP(mp1), SHORT1FROMMP(mp2)));
    case BKM_QUERYTOPPAGEID: return MRFROMLONG(nb->top);
    case BKM_QUERYPAGEWINDOWHWND: return QueryPageWindow(nb, LONGFROMMP(mp1));
    case BKM_SETPAGEWINDOWHWND:  // mp1 page, mp2 window (0 detaches); TRUE when done
      return MRFROMLONG(SetPageWindow(nb, LONGFROMMP(mp1), HWNDFROMMP(mp2)));
    case BKM_SETTABTEXT:
    case BKM_SETSTATUSLINETEXT:
      return SetPageText(nb, msg, LONGFROMMP(mp1), static_cast<PCSZ>(PVOIDFROMMP(mp2)));
    case BKM_QUERYTABTEXT:
    case BKM_QUERYSTATUSLINETEXT:
      return QueryPageText(nb, msg, LONGFROMMP(mp1), static_cast<PBOOKTEXT>(PVOIDFROMMP(mp2)));
    case BKM_SETDIMENSIONS:
      return SetDimensions(nb, (SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1),
                           SHORT1FROMMP(mp2));
    case BKM_SETNOTEBOOKCOLORS:  // mp1 colour, mp2 region; TRUE when done
      return MRFROMLONG(SetColours(nb, (LONG)LONGFROMMP(mp1), SHORT1FROMMP(mp2)));
    case BKM_CALCPAGERECT:
      return CalcPageRect(nb, static_cast<PRECTL>(PVOIDFROMMP(mp1)), LONGFROMMP(mp2) != 0);
    case BKM_INVALIDATETABS: Redraw(nb); return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN: return ButtonDownMessage(nb, mp1, mp2);
    case WM_CHAR: return Char(nb, mp1, mp2);
    case WM_SETFOCUS: return SetFocus(nb, SHORT1FROMMP(mp2) != 0);
    case WM_QUERYDLGCODE: return MRFROMLONG(0);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

std::string NotebookItems(HWND hwnd) {
  Notebook* nb = NotebookOf(hwnd);
  if (!nb) return "{\"page\":0,\"tabs\":[]}";
  // "page": the top page's position, counted from 1 (0 without pages).
  int top = IndexOf(nb, nb->top);
  std::string out = "{\"page\":" + std::to_string(top + 1) +
                    ",\"pageId\":" + std::to_string(nb->top) + ",\"tabs\":[";
  for (size_t i = 0; i < nb->pages.size(); ++i) {
    if (i) out += ",";
    out += JsonString(nb->pages[i].tab);
  }
  // Where each shown tab is, in the notebook's coordinates, so that a test can click it.
  out += "],\"tabRects\":[";
  bool first = true;
  for (const auto& [index, r] : Tabs(nb, Measure(nb))) {
    if (!first) out += ",";
    first = false;
    out += "{\"page\":" + std::to_string(index + 1) + ",\"x\":" + std::to_string(r.xLeft) +
           ",\"y\":" + std::to_string(r.yBottom) + ",\"cx\":" + std::to_string(r.xRight - r.xLeft) +
           ",\"cy\":" + std::to_string(r.yTop - r.yBottom) + "}";
  }
  return out + "]}";
}

}  // namespace

KORVANE_CLASS_INSTALLER(InstallNotebookClass) {
  RegisterStandardClass(WC_NOTEBOOK, NotebookProc, CS_CLIPCHILDREN | CS_SIZEREDRAW, sizeof(void*));
  RegisterAutomationItems(WC_NOTEBOOK, NotebookItems);
}

RECTL NotebookPageArea(LONG cx, LONG cy, LONG tabWidth) {
  Metrics m = LayoutMetrics();
  LONG left = m.outer + m.binding + m.edge;
  LONG right = cx - m.outer - tabWidth - m.backPages - m.edge;
  LONG bottom = m.outer + m.backPages + m.edge + m.strip;
  LONG top = cy - m.top - m.edge;
  return RECTL{left, bottom, std::max(left, right), std::max(bottom, top)};
}

}  // namespace korvane::pm
