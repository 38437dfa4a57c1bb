// WC_LISTBOX.
#include "pm/controls/listbox.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pm/automation.h"
#include "pm/controls/ctlcommon.h"
#include "pm/core/internal.h"

namespace korvane::pm {

namespace {

using namespace ctl;
using gfx::IntersectRects;

// Matches the two one-pixel frames that Paint draws around the list; ItemArea and Layout keep rows
// and bars inside them.
constexpr LONG kBorder = 2;
constexpr LONG kTextIndent = 2;
constexpr LONG kWheelLines = 3;
constexpr LONG kHorzStep = 8;

// The selection flag and handle live with the text, so they move along when items are inserted or
// deleted before them.
struct Item {
  std::string text;
  ULONG handle = 0;
  bool selected = false;
};

// One per window, allocated in Create and freed in Destroy. The cursor is a valid index while
// there are items and 0 when there are none, and the methods that change the items keep it so.
struct ListData {
  std::vector<Item> items;
  LONG top = 0;         // the first item shown
  LONG cursor = 0;      // the item with the cursor (focus mark)
  LONG itemHeight = 0;  // LM_SETITEMHEIGHT; 0 = the font's line height
  LONG hOffset = 0;     // pixels scrolled to the left (LS_HORZSCROLL)
  LONG widest = 0;      // widest text in pixels (LS_HORZSCROLL only)
  bool focus = false;
  // Set by ButtonDown together with the mouse capture and cleared by ButtonUp, which also runs
  // when the focus is lost.
  bool tracking = false;  // button 1 drags the selection (single selection)
  HWND vscroll = NULLHANDLE;
  // Stays null without LS_HORZSCROLL; the code tests this handle, not the style, to decide whether
  // widths matter.
  HWND hscroll = NULLHANDLE;
};

ListData* DataOf(HWND hwnd) { return WindowData<ListData>(hwnd); }
ULONG StyleOf(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }
// Both styles are handled alike: a click or Space toggles one item and leaves the others as they
// are.
bool Multiple(HWND hwnd) { return StyleOf(hwnd) & (LS_MULTIPLESEL | LS_EXTENDEDSEL); }
LONG Count(const ListData* d) { return (LONG)d->items.size(); }
bool Valid(const ListData* d, LONG i) { return i >= 0 && i < Count(d); }

LONG BarWidth() {
  LONG w = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
  return w > 0 ? w : 14;
}

LONG ItemHeight(HWND hwnd, const ListData* d) {
  // A height of zero or less falls back to the font. The result is at least 1 because Rows, Paint
  // and ItemAtY divide by it.
  return d->itemHeight > 0 ? d->itemHeight : std::max<LONG>(1, LinePitch(PresFont(hwnd)));
}

// The rows' area: inside the border, beside the vertical and above the horizontal bar.
RECTL ItemArea(HWND hwnd, const ListData* d) {
  // The origin is at the bottom left, so the horizontal bar raises yBottom. In a window too small
  // for border and bars the edges would cross; the checks below turn that into an empty rectangle.
  RECTL r = Inset(ClientRect(hwnd), kBorder);
  if (d->vscroll) r.xRight -= BarWidth();
  if (d->hscroll) r.yBottom += BarWidth();
  if (r.xRight < r.xLeft) r.xRight = r.xLeft;
  if (r.yTop < r.yBottom) r.yTop = r.yBottom;
  return r;
}

// Whole rows that fit (at least one).
LONG Rows(HWND hwnd, const ListData* d) {
  RECTL a = ItemArea(hwnd, d);
  // An area 100 high with rows of 16 gives 6. The 4 pixels left over still show part of a seventh
  // row, which Paint draws but paging does not count.
  return std::max<LONG>(1, (a.yTop - a.yBottom) / ItemHeight(hwnd, d));
}

// The largest top that leaves no blank rows at the end: 20 items with 6 rows give 14.
LONG MaxTop(HWND hwnd, const ListData* d) { return std::max<LONG>(0, Count(d) - Rows(hwnd, d)); }

RECTL RowRect(HWND hwnd, const ListData* d, LONG index) {
  RECTL a = ItemArea(hwnd, d);
  LONG h = ItemHeight(hwnd, d);
  // Rows run downwards from yTop: with top 3, item 5 starts two row heights below it. The
  // rectangle is not cut to the area and the index is not checked; callers do what they need of
  // both.
  LONG top = a.yTop - (index - d->top) * h;
  return RECTL{a.xLeft, top - h, a.xRight, top};
}

void RedrawItem(HWND hwnd, const ListData* d, LONG index) {
  if (index < d->top || !Valid(d, index)) return;
  RECTL r = RowRect(hwnd, d, index);
  RECTL a = ItemArea(hwnd, d);
  // The row lies wholly below the area. A row that is partly visible is cut at the area's bottom
  // instead, so the border and horizontal bar are not invalidated.
  if (r.yTop <= a.yBottom) return;
  r.yBottom = std::max(r.yBottom, a.yBottom);
  WinInvalidateRect(hwnd, &r, FALSE);
}

// Every row from `index` to the bottom of the area.
void RedrawFrom(HWND hwnd, const ListData* d, LONG index) {
  RECTL a = ItemArea(hwnd, d);
  RECTL r = a;
  // An index at or above the top row redraws the whole area. An index equal to the item count is
  // fine too, as after deleting the last item, where the blank space must be repainted.
  if (index > d->top) r.yTop = RowRect(hwnd, d, index).yTop;
  if (r.yTop <= r.yBottom) return;
  WinInvalidateRect(hwnd, &r, FALSE);
}

void UpdateScrollBars(HWND hwnd, ListData* d) {
  if (d->vscroll) {
    WinSendMsg(d->vscroll, SBM_SETSCROLLBAR, MPFROMSHORT(d->top), MPFROM2SHORT(0, MaxTop(hwnd, d)));
    WinSendMsg(d->vscroll, SBM_SETTHUMBSIZE, MPFROM2SHORT(Rows(hwnd, d), Count(d)), MPVOID);
  }
  if (d->hscroll) {
    RECTL a = ItemArea(hwnd, d);
    LONG room = a.xRight - a.xLeft;
    // The text is indented on both sides. A widest text of 200 in a room of 150 gives 200 + 4 -
    // 150 = 54 pixels to scroll.
    LONG range = std::max<LONG>(0, d->widest + 2 * kTextIndent - room);
    // The range shrinks when the list gets wider or the widest text goes away, so the offset is
    // pulled back before the bar is told.
    d->hOffset = std::min(d->hOffset, range);
    WinSendMsg(d->hscroll, SBM_SETSCROLLBAR, MPFROMSHORT(d->hOffset), MPFROM2SHORT(0, range));
    WinSendMsg(d->hscroll, SBM_SETTHUMBSIZE, MPFROM2SHORT(room, d->widest + 2 * kTextIndent),
               MPVOID);
  }
}

void SetTop(HWND hwnd, ListData* d, LONG top) {
  // Callers may pass any value, such as top - rows near the start; it is limited here. The cursor
  // and selection stay where they are.
  top = std::clamp<LONG>(top, 0, MaxTop(hwnd, d));
  if (top == d->top) return;
  d->top = top;
  RECTL a = ItemArea(hwnd, d);
  WinInvalidateRect(hwnd, &a, FALSE);
  if (d->vscroll) WinSendMsg(d->vscroll, SBM_SETPOS, MPFROMSHORT(top), MPVOID);
}

void EnsureVisible(HWND hwnd, ListData* d, LONG index) {
  if (!Valid(d, index)) return;
  // Scrolls as little as possible. With top 3 and 6 rows, item 10 sets top to 10 - 6 + 1 = 5, so
  // it becomes the last whole row; an item above the top becomes the first.
  LONG rows = Rows(hwnd, d);
  if (index < d->top)
    SetTop(hwnd, d, index);
  else if (index >= d->top + rows)
    SetTop(hwnd, d, index - rows + 1);
}

void MeasureWidest(HWND hwnd, ListData* d) {
  if (!d->hscroll) return;
  const gfx::Font* font = PresFont(hwnd);
  // All texts are measured again, because the one that was changed or deleted may have been the
  // widest.
  d->widest = 0;
  for (const Item& item : d->items)
    d->widest = std::max(d->widest, gfx::TextWidth(font, item.text));
}

// ---------------------------------------------------------------------------------------------
// Selection. Each change tells the owner (LN_SELECT); false when the list is gone afterwards.

bool NotifySelect(HWND hwnd) { return Notify(hwnd, LN_SELECT, MPFROMHWND(hwnd)); }

// Clears the flags without telling the owner and reports whether anything changed, so a caller can
// send a single LN_SELECT for the whole change.
bool DeselectAll(HWND hwnd, ListData* d, LONG except = LIT_NONE) {
  bool changed = false;
  for (LONG i = 0; i < Count(d); ++i) {
    if (i != except && d->items[(size_t)i].selected) {
      d->items[(size_t)i].selected = false;
      RedrawItem(hwnd, d, i);
      changed = true;
    }
  }
  return changed;
}

bool Select(HWND hwnd, ListData* d, LONG index, bool select) {
  // A bad index changes nothing, and true here means just that the list still exists.
  if (!Valid(d, index)) return true;
  bool changed = false;
  if (select && !Multiple(hwnd)) changed = DeselectAll(hwnd, d, index);
  Item& item = d->items[(size_t)index];
  if (item.selected != select) {
    item.selected = select;
    changed = true;
  }
  if (select) {
    // The old cursor row must be invalidated before the cursor moves, or its focus mark would stay
    // on the screen.
    RedrawItem(hwnd, d, d->cursor);
    d->cursor = index;
  }
  RedrawItem(hwnd, d, index);
  // The notification comes last because the owner may destroy the list while handling it, which
  // frees `d`. Selecting an item that is already selected, with no other one to clear, sends
  // nothing.
  return changed ? NotifySelect(hwnd) : true;
}

LONG FirstSelectedAfter(const ListData* d, LONG start) {
  // A negative start begins at item 0. Passing each result back in as the next start walks through
  // all selected items.
  for (LONG i = std::max<LONG>(0, start + 1); i < Count(d); ++i)
    if (d->items[(size_t)i].selected) return i;
  return LIT_NONE;
}

// ---------------------------------------------------------------------------------------------
// Painting.

MRESULT Paint(HWND hwnd) {
  ListData* d = DataOf(hwnd);
  RECTL invalid{0, 0, 0, 0};
  HPS hps = BeginPaint(hwnd, &invalid);
  if (!hps) return 0;
  RECTL box = ClientRect(hwnd);
  if (gfx::RectIsEmpty(invalid)) invalid = box;
  RECTL area = ItemArea(hwnd, d);
  const gfx::Font* font = PresFont(hwnd);
  bool enabled = WinIsWindowEnabled(hwnd);
  LONG bg = Background(hwnd, kWhite);
  LONG fg = enabled ? Foreground(hwnd, kBlack) : kDarkGray;
  LONG hiBg = PresColour(hwnd, PP_HILITEBACKGROUNDCOLOR, PP_HILITEBACKGROUNDCOLORINDEX, kDarkGray);
  LONG hiFg = PresColour(hwnd, PP_HILITEFOREGROUNDCOLOR, PP_HILITEFOREGROUNDCOLORINDEX, kWhite);
  LONG h = ItemHeight(hwnd, d);
  // Only the rows that meet the invalid rectangle.
  LONG firstRow = std::max<LONG>(0, (area.yTop - invalid.yTop) / h);
  // Rows are counted down from the area's top. With yTop 98, height 16 and an invalid part from 66
  // down to 50, the first row is 32 / 16 = 2 and the last 48 / 16 = 3. Row 3 merely touches the
  // edge; drawing it costs little and changes nothing.
  LONG lastRow = (area.yTop - std::max(invalid.yBottom, area.yBottom)) / h;
  // The background goes in before the rows and also covers the space below the last item.
  Fill(hps, IntersectRects(invalid, area), bg);
  for (LONG row = firstRow; row <= lastRow; ++row) {
    LONG index = d->top + row;
    if (!Valid(d, index)) break;
    const Item& item = d->items[(size_t)index];
    RECTL r = RowRect(hwnd, d, index);
    LONG ink = fg;
    if (item.selected) {
      // The last row may reach below the area, so its fill is cut to it.
      Fill(hps, IntersectRects(r, area), hiBg);
      ink = hiFg;
    }
    // Centres the font's line in the row: a row of 20 with a line height of 16 and a descender of
    // 4 puts the baseline 2 + 4 = 6 pixels above the row's bottom.
    LONG baseline = r.yBottom + (h - font->lineHeight) / 2 + font->descender;
    gfx::DrawText(hps, font, r.xLeft + kTextIndent - d->hOffset, baseline, item.text,
                  (gfx::Rgb)ink);
    if (d->focus && index == d->cursor) {
      const RECTL mark = IntersectRects(r, area);
      WinDrawDottedFrame(hps, &mark, item.selected ? hiFg : fg);
    }
  }
  // The sunken edge around everything.
  Frame(hps, box, kDarkGray, kWhite);
  Frame(hps, Inset(box, 1), kBlack, kPaleGray);
  // Neither scroll bar covers the corner between them, so it is filled here.
  if (d->vscroll && d->hscroll)
    Fill(hps, RECTL{area.xRight, box.yBottom + kBorder, box.xRight - kBorder, area.yBottom},
         kPaleGray);
  WinEndPaint(hps);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Messages that change the items.

int CompareTexts(const std::string& a, const std::string& b) {
  // Compares byte by byte with case folded, then puts the shorter text first, so "Ab" comes before
  // "abc". Texts that differ just in case are ordered by their raw bytes, so 0 means identical and
  // the sort order is stable from call to call.
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = (int)FoldCase((unsigned char)a[i]), cb = (int)FoldCase((unsigned char)b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

MRESULT InsertItem(HWND hwnd, ListData* d, MPARAM mp1, MPARAM mp2) {
  const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
  // The cast back to SHORT keeps the sign: the special LIT_* positions are negative and would
  // otherwise look like large indexes.
  LONG index = (SHORT)SHORT1FROMMP(mp1);
  if (!text) return MRFROMLONG(LIT_ERROR);
  Item item;
  item.text = text;
  auto& items = d->items;
  if (index == LIT_END) {
    index = Count(d);
  } else if (index == LIT_SORTASCENDING) {
    // The binary search relies on the items already being in this order. A new item goes after
    // equal ones: "b" put into a, b, c lands at 2.
    index = (LONG)(std::upper_bound(items.begin(), items.end(), item,
                                    [](const Item& a, const Item& b) {
                                      return CompareTexts(a.text, b.text) < 0;
                                    }) -
                   items.begin());
  } else if (index == LIT_SORTDESCENDING) {
    // The same search with the comparison reversed, for a list kept in descending order: "b" put
    // into c, b, a also lands at 2.
    index = (LONG)(std::upper_bound(items.begin(), items.end(), item,
                                    [](const Item& a, const Item& b) {
                                      return CompareTexts(a.text, b.text) > 0;
                                    }) -
                   items.begin());
  } else if (index < 0 || index > Count(d)) {
    return MRFROMLONG(LIT_ERROR);
  }
  // Indexes travel in messages as signed 16-bit values, so the list stops at 32767 items, the last
  // one having index 32766.
  if (Count(d) >= 0x7FFF) return MRFROMLONG(LIT_MEMERROR);
  items.insert(items.begin() + index, std::move(item));
  // Keeps the cursor on the item it was on: a cursor at 2 becomes 3 when something is inserted at
  // 1. The first item of an empty list is the exception, as the cursor must stay at 0 there.
  if (Count(d) > 1 && d->cursor >= index) ++d->cursor;
  // An insertion can make the widest text wider but not narrower, so measuring the new one is
  // enough. It is read from the vector because `item` has been moved from.
  if (d->hscroll)
    d->widest = std::max(d->widest, gfx::TextWidth(PresFont(hwnd), items[(size_t)index].text));
  RedrawFrom(hwnd, d, index);
  UpdateScrollBars(hwnd, d);
  return MRFROMLONG(index);
}

MRESULT DeleteItem(HWND hwnd, ListData* d, MPARAM mp1) {
  LONG index = (SHORT)SHORT1FROMMP(mp1);
  if (!Valid(d, index)) return MRFROMLONG(LIT_ERROR);
  d->items.erase(d->items.begin() + index);
  // A cursor behind the deleted item moves up with its own item. If the last of five items is
  // deleted with the cursor on it, 4 is no longer valid and becomes 3; in an emptied list the
  // cursor stays at 0.
  if (d->cursor > index || d->cursor >= Count(d)) d->cursor = std::max<LONG>(0, d->cursor - 1);
  RedrawFrom(hwnd, d, index);
  // After a deletion near the end the old top could leave blank rows at the bottom, so the list
  // scrolls back to fill them. The owner gets no LN_SELECT, even if the deleted item was selected.
  if (d->top > MaxTop(hwnd, d)) SetTop(hwnd, d, MaxTop(hwnd, d));
  MeasureWidest(hwnd, d);
  UpdateScrollBars(hwnd, d);
  return MRFROMLONG(Count(d));
}

MRESULT DeleteAll(HWND hwnd, ListData* d) {
  // As with a single deletion, the owner is not told that a selection went away.
  d->items.clear();
  d->top = d->cursor = 0;
  d->hOffset = d->widest = 0;
  RECTL a = ItemArea(hwnd, d);
  WinInvalidateRect(hwnd, &a, FALSE);
  UpdateScrollBars(hwnd, d);
  return MRFROMLONG(TRUE);
}

MRESULT SelectItem(HWND hwnd, ListData* d, MPARAM mp1, MPARAM mp2) {
  LONG index = (SHORT)SHORT1FROMMP(mp1);
  bool select = SHORT1FROMMP(mp2) != 0;
  // LIT_NONE clears the whole selection, whatever mp2 says, and sends at most one LN_SELECT.
  if (index == LIT_NONE) {
    if (DeselectAll(hwnd, d)) NotifySelect(hwnd);
    return MRFROMLONG(TRUE);
  }
  if (!Valid(d, index)) return MRFROMLONG(FALSE);
  // Scrolling comes before Select, because the list may be gone once the owner has been notified.
  // With multiple selection the view stays put.
  if (select && !Multiple(hwnd)) EnsureVisible(hwnd, d, index);
  Select(hwnd, d, index, select);
  return MRFROMLONG(TRUE);
}

MRESULT QueryItemText(ListData* d, MPARAM mp1, MPARAM mp2) {
  LONG index = (SHORT)SHORT1FROMMP(mp1);
  // The buffer size includes the terminating zero. With no buffer or a size of 0 nothing is
  // written; a bad index leaves an empty string.
  size_t size = SHORT2FROMMP(mp1);
  char* buffer = static_cast<char*>(PVOIDFROMMP(mp2));
  if (!buffer || size == 0) return 0;
  if (!Valid(d, index)) {
    buffer[0] = 0;
    return 0;
  }
  const std::string& text = d->items[(size_t)index].text;
  // At most size - 1 bytes, never half a character.
  size_t n = std::min(text.size(), size - 1);
  while (n > 0 && n < text.size() && ((unsigned char)text[n] & 0xC0) == 0x80) --n;
  // A cut that falls inside a UTF-8 character was moved back to its first byte. For bytes 61 C3 A9
  // 62 and a size of 3, n starts at 2, finds the continuation byte A9 and drops to 1, so just "a"
  // is copied.
  memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return MRFROMLONG(n);
}

MRESULT SetItemText(HWND hwnd, ListData* d, MPARAM mp1, MPARAM mp2) {
  LONG index = (SHORT)SHORT1FROMMP(mp1);
  const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
  if (!Valid(d, index) || !text) return MRFROMLONG(FALSE);
  // The item keeps its place, so changing a text in a sorted list can break the order that the
  // sorted insertions rely on.
  d->items[(size_t)index].text = text;
  MeasureWidest(hwnd, d);
  if (d->hscroll) UpdateScrollBars(hwnd, d);
  RedrawItem(hwnd, d, index);
  return MRFROMLONG(TRUE);
}

// mp1 MPFROM2SHORT(LSS_* flags, index to start after or LIT_FIRST), mp2 the text. The search
// wraps around; without LSS_PREFIX or LSS_SUBSTRING the whole text must match.
MRESULT SearchString(ListData* d, MPARAM mp1, MPARAM mp2) {
  const char* wanted = static_cast<const char*>(PVOIDFROMMP(mp2));
  if (!wanted) return MRFROMLONG(LIT_ERROR);
  USHORT flags = SHORT1FROMMP(mp1);
  LONG start = (SHORT)SHORT2FROMMP(mp1);
  LONG count = Count(d);
  if (count == 0) return MRFROMLONG(LIT_NONE);
  if (start != LIT_FIRST && !Valid(d, start)) return MRFROMLONG(LIT_ERROR);
  bool caseSensitive = flags & LSS_CASESENSITIVE;
  // Takes its argument by value, so the stored text is left alone while the copy is folded. The
  // key and each item go through the same folding.
  auto fold = [&](std::string s) {
    if (!caseSensitive)
      for (char& c : s) c = (char)FoldCase((unsigned char)c);
    return s;
  };
  std::string key = fold(wanted);
  for (LONG step = 1; step <= count; ++step) {
    // The search begins after the start item and tests that item last: with 5 items and start 3
    // the order is 4, 0, 1, 2, 3. LIT_FIRST counts as -1, so the first step gives 0.
    LONG i = ((start == LIT_FIRST ? -1 : start) + step) % count;
    std::string text = fold(d->items[(size_t)i].text);
    // LSS_SUBSTRING wins if both flags are set. A text shorter than the key fails the prefix test,
    // as the comparison also looks at the length.
    bool match = (flags & LSS_SUBSTRING) ? text.find(key) != std::string::npos
                 : (flags & LSS_PREFIX)  ? text.compare(0, key.size(), key) == 0
                                         : text == key;
    if (match) return MRFROMLONG(i);
  }
  return MRFROMLONG(LIT_NONE);
}

// ---------------------------------------------------------------------------------------------
// Input.

LONG ItemAtY(HWND hwnd, const ListData* d, LONG y) {
  RECTL a = ItemArea(hwnd, d);
  // A point above the area yields the row before the top one, and a point below yields the row
  // after the last whole one. MoveTo then scrolls by one row for each mouse move of a drag outside
  // the list. The result can be out of range, so callers check or limit it.
  if (y >= a.yTop) return d->top - 1;
  if (y < a.yBottom) return d->top + Rows(hwnd, d);
  // yTop itself is outside the area, hence the - 1: with rows of 16, y = yTop - 16 is still row 0
  // and yTop - 17 is row 1.
  return d->top + (a.yTop - 1 - y) / ItemHeight(hwnd, d);
}

// Moves the cursor (and in a single-selection list the selection) to `index`.
void MoveTo(HWND hwnd, ListData* d, LONG index) {
  if (Count(d) == 0) return;
  index = std::clamp<LONG>(index, 0, Count(d) - 1);
  // Comes before Select, whose notification may end the list's life.
  EnsureVisible(hwnd, d, index);
  if (Multiple(hwnd)) {
    // With multiple selection just the focus mark moves. The selection is unchanged, so the owner
    // is not notified.
    RedrawItem(hwnd, d, d->cursor);
    d->cursor = index;
    RedrawItem(hwnd, d, index);
  } else {
    Select(hwnd, d, index, true);
  }
}

MRESULT ButtonDown(HWND hwnd, ListData* d, MPARAM mp1, MPARAM mp2) {
  // The default handling and the focus change below can both run other code that destroys the
  // window, so `d` must not be used again until Alive has confirmed it.
  WinDefWindowProc(hwnd, WM_BUTTON1DOWN, mp1, mp2);
  if (!Alive(hwnd)) return MRFROMLONG(TRUE);
  if (!d->focus) {
    WinSetFocus(HWND_DESKTOP, hwnd);
    if (!Alive(hwnd)) return MRFROMLONG(TRUE);
  }
  RECTL a = ItemArea(hwnd, d);
  // A press on the border is ignored; one below the last item is dropped by the Valid check.
  if (!Inside(a, MouseX(mp1), MouseY(mp1))) return MRFROMLONG(TRUE);
  LONG index = ItemAtY(hwnd, d, MouseY(mp1));
  if (!Valid(d, index)) return MRFROMLONG(TRUE);
  if (Multiple(hwnd)) {
    RedrawItem(hwnd, d, d->cursor);
    // Set here because Select moves the cursor just when it selects, and this click may be
    // clearing the item.
    d->cursor = index;
    Select(hwnd, d, index, !d->items[(size_t)index].selected);
    return MRFROMLONG(TRUE);
  }
  // The capture and the flag are set before Select, after which `d` may no longer exist. While
  // captured, moves outside the window still arrive and keep the drag going.
  WinSetCapture(HWND_DESKTOP, hwnd);
  d->tracking = true;
  Select(hwnd, d, index, true);
  return MRFROMLONG(TRUE);
}

MRESULT MouseMove(HWND hwnd, ListData* d, MPARAM mp1, MPARAM mp2) {
  if (d->tracking) MoveTo(hwnd, d, ItemAtY(hwnd, d, MouseY(mp1)));
  // MoveTo may have notified the owner, so the window is checked before it is used again.
  if (!Alive(hwnd)) return MRFROMLONG(TRUE);
  return WinDefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
}

MRESULT ButtonUp(HWND hwnd, ListData* d) {
  if (d->tracking) {
    d->tracking = false;
    // The capture is released just if this list still holds it, so another window's capture is
    // left alone.
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  }
  return MRFROMLONG(TRUE);
}

MRESULT DoubleClick(HWND hwnd, ListData* d, MPARAM mp1) {
  RECTL a = ItemArea(hwnd, d);
  // Blank space and the border do not count as a choice; LN_ENTER is sent for a real item.
  if (Inside(a, MouseX(mp1), MouseY(mp1)) && Valid(d, ItemAtY(hwnd, d, MouseY(mp1))))
    Notify(hwnd, LN_ENTER, MPFROMHWND(hwnd));
  return MRFROMLONG(TRUE);
}

// Type-ahead: the next item after the cursor whose text starts with the character.
void TypeAhead(HWND hwnd, ListData* d, char32_t c) {
  LONG count = Count(d);
  char32_t key = FoldCase(c);
  for (LONG step = 1; step <= count; ++step) {
    // Starts after the cursor and reaches the cursor's own item last, so pressing the same letter
    // again steps through all items that begin with it and wraps around at the end.
    LONG i = (d->cursor + step) % count;
    const std::string& text = d->items[(size_t)i].text;
    size_t pos = 0;
    // The first character is decoded from UTF-8, so letters beyond ASCII can match as well; empty
    // texts are skipped.
    if (!text.empty() && FoldCase(gfx::Utf8Next(text, pos)) == key) {
      MoveTo(hwnd, d, i);
      return;
    }
  }
}

MRESULT Char(HWND hwnd, ListData* d, MPARAM mp1, MPARAM mp2) {
  USHORT fs = CHARMSG_FS(mp1);
  // Key releases and Alt combinations are left to the default procedure.
  if ((fs & KC_KEYUP) || (fs & KC_ALT)) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  if (fs & KC_VIRTUALKEY) {
    LONG rows = Rows(hwnd, d);
    switch (CHARMSG_VKEY(mp2)) {
      case VK_UP: MoveTo(hwnd, d, d->cursor - 1); return MRFROMLONG(TRUE);
      case VK_DOWN: MoveTo(hwnd, d, d->cursor + 1); return MRFROMLONG(TRUE);
      case VK_PAGEUP:
        // A page keeps one row in common with the last view: with 6 rows the cursor moves 5. With
        // a single row it still moves 1.
        MoveTo(hwnd, d, d->cursor - (rows > 1 ? rows - 1 : 1));
        return MRFROMLONG(TRUE);
      case VK_PAGEDOWN:
        MoveTo(hwnd, d, d->cursor + (rows > 1 ? rows - 1 : 1));
        return MRFROMLONG(TRUE);
      case VK_HOME: MoveTo(hwnd, d, 0); return MRFROMLONG(TRUE);
      case VK_END: MoveTo(hwnd, d, Count(d) - 1); return MRFROMLONG(TRUE);
      case VK_NEWLINE:
      case VK_ENTER: Notify(hwnd, LN_ENTER, MPFROMHWND(hwnd)); return MRFROMLONG(TRUE);
      case VK_SPACE:
        // Space toggles the cursor's item in a multiple-selection list. Otherwise it falls through
        // to the character test, which needs something above ' ', and ends in the default
        // procedure.
        if (Multiple(hwnd) && Valid(d, d->cursor)) {
          Select(hwnd, d, d->cursor, !d->items[(size_t)d->cursor].selected);
          return MRFROMLONG(TRUE);
        }
        break;
      default: break;
    }
  }
  if ((fs & KC_CHAR) && !(fs & KC_CTRL) && CHARMSG_CHR(mp2) > ' ' && Count(d) > 0) {
    TypeAhead(hwnd, d, CHARMSG_CHR(mp2));
    return MRFROMLONG(TRUE);
  }
  return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

// The list's own scroll bars.
MRESULT VScroll(HWND hwnd, ListData* d, MPARAM mp2) {
  LONG rows = Rows(hwnd, d);
  // SetTop limits the target and tells the bar its new position, so the arithmetic here may run
  // past either end.
  switch (SHORT2FROMMP(mp2)) {
    case SB_LINEUP: SetTop(hwnd, d, d->top - 1); break;
    case SB_LINEDOWN: SetTop(hwnd, d, d->top + 1); break;
    case SB_PAGEUP: SetTop(hwnd, d, d->top - rows); break;
    case SB_PAGEDOWN: SetTop(hwnd, d, d->top + rows); break;
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION: SetTop(hwnd, d, (SHORT)SHORT1FROMMP(mp2)); break;
    default: break;
  }
  return 0;
}

MRESULT HScroll(HWND hwnd, ListData* d, MPARAM mp2) {
  RECTL a = ItemArea(hwnd, d);
  LONG room = a.xRight - a.xLeft;
  // The same range as in UpdateScrollBars; the two must agree, or the bar's end would not match
  // the text's end.
  LONG range = std::max<LONG>(0, d->widest + 2 * kTextIndent - room);
  LONG offset = d->hOffset;
  switch (SHORT2FROMMP(mp2)) {
    case SB_LINELEFT: offset -= kHorzStep; break;
    case SB_LINERIGHT: offset += kHorzStep; break;
    case SB_PAGELEFT: offset -= room; break;
    case SB_PAGERIGHT: offset += room; break;
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION: offset = (SHORT)SHORT1FROMMP(mp2); break;
    default: break;
  }
  offset = std::clamp<LONG>(offset, 0, range);
  if (offset != d->hOffset) {
    d->hOffset = offset;
    WinInvalidateRect(hwnd, &a, FALSE);
    WinSendMsg(d->hscroll, SBM_SETPOS, MPFROMSHORT(offset), MPVOID);
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Life.

void Layout(HWND hwnd, ListData* d) {
  RECTL box = ClientRect(hwnd);
  LONG bar = BarWidth();
  // The vertical bar starts above the horizontal one, and the horizontal one stops short of the
  // vertical one, which leaves the corner that Paint fills.
  LONG bottom = box.yBottom + kBorder + (d->hscroll ? bar : 0);
  if (d->vscroll)
    WinSetWindowPos(d->vscroll, NULLHANDLE, box.xRight - kBorder - bar, bottom, bar,
                    std::max<LONG>(0, box.yTop - kBorder - bottom), SWP_MOVE | SWP_SIZE);
  if (d->hscroll)
    WinSetWindowPos(d->hscroll, NULLHANDLE, box.xLeft + kBorder, box.yBottom + kBorder,
                    std::max<LONG>(0, box.xRight - 2 * kBorder - (d->vscroll ? bar : 0)), bar,
                    SWP_MOVE | SWP_SIZE);
  // The top is set directly, without invalidating as SetTop does, because a resize or a change of
  // font or row height repaints the whole list anyway. The bars get the new position in the next
  // call.
  if (d->top > MaxTop(hwnd, d)) d->top = MaxTop(hwnd, d);
  UpdateScrollBars(hwnd, d);
}

MRESULT Create(HWND hwnd) {
  auto* d = new ListData;
  // Attached before the scroll bars are created, so a message that reaches the list meanwhile
  // finds its data.
  AttachWindowData(hwnd, d);
  d->vscroll =
      WinCreateWindow(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT | SBS_THUMBSIZE | SBS_AUTOSIZE,
                      0, 0, 0, 0, hwnd, HWND_TOP, FID_VERTSCROLL, nullptr, nullptr);
  if (StyleOf(hwnd) & LS_HORZSCROLL)
    d->hscroll = WinCreateWindow(hwnd, WC_SCROLLBAR, "",
                                 WS_VISIBLE | SBS_HORZ | SBS_THUMBSIZE | SBS_AUTOSIZE, 0, 0, 0, 0,
                                 hwnd, HWND_TOP, FID_HORZSCROLL, nullptr, nullptr);
  // Needs both bar handles, because each bar's size depends on whether the other exists.
  Layout(hwnd, d);
  return MRFROMLONG(FALSE);
}

MRESULT Destroy(HWND hwnd) {
  FreeWindowData<ListData>(hwnd);
  return 0;
}

MRESULT SetFocus(HWND hwnd, ListData* d, MPARAM mp2) {
  d->focus = SHORT1FROMMP(mp2) != 0;
  // Losing the focus in the middle of a drag ends it and gives up the capture; otherwise the
  // selection would go on following the pointer.
  if (!d->focus) ButtonUp(hwnd, d);
  RedrawItem(hwnd, d, d->cursor);
  // Sent last, since the owner may destroy the list in reply.
  Notify(hwnd, d->focus ? LN_SETFOCUS : LN_KILLFOCUS, MPFROMHWND(hwnd));
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Queries and small settings.

MRESULT QuerySelection(ListData* d, MPARAM mp1) {
  LONG start = (SHORT)SHORT1FROMMP(mp1);
  // LIT_CURSOR asks for the cursor's item whether or not it is selected. Any other value is the
  // index to search after.
  if (start == LIT_CURSOR) return MRFROMLONG(Count(d) ? d->cursor : LIT_NONE);
  return MRFROMLONG(FirstSelectedAfter(d, start));
}

MRESULT QueryItemTextLength(ListData* d, MPARAM mp1) {
  LONG index = (SHORT)SHORT1FROMMP(mp1);
  // Counts bytes without the terminating zero, so a caller needs a buffer one byte larger to get
  // the whole text.
  return MRFROMLONG(Valid(d, index) ? (LONG)d->items[(size_t)index].text.size() : LIT_ERROR);
}

MRESULT SetItemHandle(ListData* d, MPARAM mp1, MPARAM mp2) {
  LONG index = (SHORT)SHORT1FROMMP(mp1);
  if (!Valid(d, index)) return MRFROMLONG(FALSE);
  // The list just stores this value and hands it back; it neither reads nor frees anything through
  // it.
  d->items[(size_t)index].handle = LONGFROMMP(mp2);
  return MRFROMLONG(TRUE);
}

MRESULT QueryItemHandle(ListData* d, MPARAM mp1) {
  LONG index = (SHORT)SHORT1FROMMP(mp1);
  return MRFROMLONG(Valid(d, index) ? d->items[(size_t)index].handle : 0);
}

MRESULT SetTopIndex(HWND hwnd, ListData* d, MPARAM mp1) {
  LONG index = (SHORT)SHORT1FROMMP(mp1);
  if (!Valid(d, index)) return MRFROMLONG(FALSE);
  // A valid index near the end is limited by SetTop: with 20 items and 6 rows, asking for 18 shows
  // 14 at the top and still answers TRUE.
  SetTop(hwnd, d, index);
  return MRFROMLONG(TRUE);
}

MRESULT SetItemHeight(HWND hwnd, ListData* d, MPARAM mp1) {
  // Zero or a negative height makes the rows follow the font again. Layout then recomputes the top
  // and the bars, which depend on how many rows fit.
  d->itemHeight = (SHORT)SHORT1FROMMP(mp1);
  Layout(hwnd, d);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return MRFROMLONG(TRUE);
}

MRESULT ItemFromPoint(HWND hwnd, ListData* d, MPARAM mp1) {
  LONG x = MouseX(mp1), y = MouseY(mp1);
  LONG index = ItemAtY(hwnd, d, y);
  // A point on the border, on a scroll bar or below the last item gives LIT_NONE.
  return MRFROMLONG(Inside(ItemArea(hwnd, d), x, y) && Valid(d, index) ? index : LIT_NONE);
}

std::string AutomationItems(HWND hwnd) { return ListBoxItemsJson(hwnd); }

}  // namespace

// With `open` the final brace is left off so that the caller can add further members to the
// object. A window without list data yields an empty array. One selected item "a" gives
// {"items":[{"text":"a","selected":true}]}.
std::string ListBoxItemsJson(HWND hwnd, bool open) {
  ListData* d = DataOf(hwnd);
  std::string out = "{\"items\":[";
  if (d) {
    for (size_t i = 0; i < d->items.size(); ++i) {
      if (i) out += ',';
      out += "{\"text\":" + JsonString(d->items[i].text) +
             ",\"selected\":" + (d->items[i].selected ? "true" : "false") + "}";
    }
  }
  out += "]";
  if (!open) out += "}";
  return out;
}

MRESULT ListBoxWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Handled before the data is looked up, because Create is what allocates it. Messages that find
  // no data go to the default procedure.
  if (msg == WM_CREATE) return Create(hwnd);
  ListData* d = DataOf(hwnd);
  if (!d) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY: return Destroy(hwnd);
    case WM_PAINT: return Paint(hwnd);
    case WM_SIZE: Layout(hwnd, d); return 0;
    case WM_BUTTON1DOWN: return ButtonDown(hwnd, d, mp1, mp2);
    case WM_BUTTON1DBLCLK: return DoubleClick(hwnd, d, mp1);
    case WM_BUTTON1UP: return ButtonUp(hwnd, d);
    case WM_MOUSEMOVE: return MouseMove(hwnd, d, mp1, mp2);
    case WM_MOUSEWHEEL:
      // A positive wheel count scrolls towards the start: 1 takes 3 rows off the top index and -1
      // adds 3. SetTop stops at either end.
      SetTop(hwnd, d, d->top - kWheelLines * (SHORT)SHORT2FROMMP(mp2));
      return MRFROMLONG(TRUE);
    case WM_CHAR: return Char(hwnd, d, mp1, mp2);
    case WM_SETFOCUS: return SetFocus(hwnd, d, mp2);
    case WM_VSCROLL: return VScroll(hwnd, d, mp2);
    case WM_CONTROLPOINTER: return AskOwnerForPointer(hwnd, mp2);
    case WM_HSCROLL: return HScroll(hwnd, d, mp2);
    case WM_PRESPARAMCHANGED:
      // A new font changes the text widths and perhaps the row height. The widths come first
      // because Layout passes them on to the horizontal bar.
      MeasureWidest(hwnd, d);
      Layout(hwnd, d);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ENABLE: WinInvalidateRect(hwnd, nullptr, FALSE); return 0;
    case LM_QUERYITEMCOUNT: return MRFROMLONG(Count(d));
    case LM_INSERTITEM: return InsertItem(hwnd, d, mp1, mp2);    // the index, or LIT_ERROR
    case LM_DELETEITEM: return DeleteItem(hwnd, d, mp1);         // items left, or LIT_ERROR
    case LM_DELETEALL: return DeleteAll(hwnd, d);                // TRUE
    case LM_SELECTITEM: return SelectItem(hwnd, d, mp1, mp2);    // TRUE; FALSE for a bad index
    case LM_QUERYSELECTION: return QuerySelection(d, mp1);       // the next selected, or LIT_NONE
    case LM_SETITEMTEXT: return SetItemText(hwnd, d, mp1, mp2);  // TRUE / FALSE
    case LM_QUERYITEMTEXTLENGTH: return QueryItemTextLength(d, mp1);  // bytes, or LIT_ERROR
    case LM_QUERYITEMTEXT: return QueryItemText(d, mp1, mp2);         // bytes copied
    case LM_SETITEMHANDLE: return SetItemHandle(d, mp1, mp2);         // TRUE / FALSE
    case LM_QUERYITEMHANDLE: return QueryItemHandle(d, mp1);  // the handle; 0 for a bad index
    case LM_SEARCHSTRING: return SearchString(d, mp1, mp2);   // the index, LIT_NONE or LIT_ERROR
    case LM_SETTOPINDEX: return SetTopIndex(hwnd, d, mp1);    // TRUE; FALSE for a bad index
    // An empty list has no top item, so LIT_NONE is returned instead of the stored 0.
    case LM_QUERYTOPINDEX: return MRFROMLONG(Count(d) ? d->top : LIT_NONE);
    case LM_SETITEMHEIGHT: return SetItemHeight(hwnd, d, mp1);  // TRUE
    case LMX_ITEMFROMPOINT: return ItemFromPoint(hwnd, d, mp1);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

KORVANE_CLASS_INSTALLER(InstallListBoxClass) {
  // CS_SIZEREDRAW repaints everything after a resize, which Layout counts on, and CS_CLIPCHILDREN
  // keeps Paint from drawing over the scroll bars. The extra window bytes have room for the
  // ListData pointer.
  RegisterStandardClass(WC_LISTBOX, ListBoxWindowProc, CS_SIZEREDRAW | CS_CLIPCHILDREN,
                        sizeof(void*));
  RegisterAutomationItems(WC_LISTBOX, AutomationItems);
}

}  // namespace korvane::pm
