// WC_SCROLLBAR.
#include "pm/controls/scrollbar.h"

#include <algorithm>

#include "pm/controls/ctlcommon.h"
#include "pm/core/internal.h"

namespace korvane::pm {

namespace {

using namespace ctl;

// One timer id serves both delays: ButtonDown starts it with kFirstDelayMs, and the first tick
// starts it again under the same id with kRepeatMs. A held arrow therefore sends at once, again
// after 350 ms, and then every 60 ms.
constexpr ULONG kRepeatTimer = 0x7E01;
constexpr ULONG kFirstDelayMs = 350;
constexpr ULONG kRepeatMs = 60;
// Lower bound for the slider's length, so that a tiny visible share still leaves something to
// grab. Measure gives it up when the shaft itself is shorter.
constexpr LONG kMinSlider = 8;

enum class Part { None, LineUp, LineDown, PageUp, PageDown, Slider };

// State kept between messages. While held is None, the fields below it carry nothing that is still
// needed. pos is what the owner last set, and trackPos runs apart from it during a drag, so the
// bar can show the drag before the owner answers.
struct ScrollData {
  SHORT pos = 0, first = 0, last = 0;
  USHORT visible = 0, total = 0;
  Part held = Part::None;  // what button 1 holds
  bool inside = false;     // the pointer is still over it
  LONG grab = 0;           // slider: where in the slider it was taken
  SHORT trackPos = 0;      // slider: the position it is dragged to
  // Kept from the last mouse message because Timer has to repeat the hit test while the pointer
  // rests and only the slider moves.
  LONG along = 0;          // the pointer's place along the bar
  bool repeating = false;
};

// Positions along the bar count from its start: the top of a vertical bar, the left of a
// horizontal one.
struct Geometry {
  bool vertical;
  LONG length, breadth;
  LONG arrow;  // length of each arrow button
  LONG shaftStart, shaftEnd;
  LONG sliderStart, sliderEnd;  // equal when there is no slider
};

ScrollData* DataOf(HWND hwnd) { return WindowData<ScrollData>(hwnd); }
ULONG StyleOf(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }
bool Empty(const ScrollData* d) { return d->last <= d->first; }
void Redraw(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, FALSE); }

// Computes the layout afresh from the client rectangle on each call, so nothing has to be updated
// after a resize. The caller passes pos because a dragged slider is laid out at trackPos. For
// example, length 200 and breadth 16 give arrows of 16 and a shaft from 16 to 184.
Geometry Measure(HWND hwnd, const ScrollData* d, SHORT pos) {
  RECTL r = ClientRect(hwnd);
  Geometry g{};
  g.vertical = StyleOf(hwnd) & SBS_VERT;
  g.length = g.vertical ? r.yTop : r.xRight;
  g.breadth = g.vertical ? r.xRight : r.yTop;
  // Square buttons, until the bar is too short for two of them: length 20 with breadth 16 gives
  // two arrows of 10 and no shaft.
  g.arrow = std::max<LONG>(0, std::min(g.breadth, g.length / 2));
  g.shaftStart = g.arrow;
  g.shaftEnd = g.length - g.arrow;
  LONG shaft = g.shaftEnd - g.shaftStart;
  g.sliderStart = g.sliderEnd = g.shaftStart;
  if (Empty(d) || shaft <= 0) return g;
  LONG size = std::min(g.breadth, shaft);
  // The slider's share of the shaft: 10 visible of 40 on a shaft of 168 gives 42. Capping visible
  // at total keeps the share within the shaft, and a zero in either value leaves the square
  // slider.
  if ((StyleOf(hwnd) & (SBS_THUMBSIZE | SBS_AUTOSIZE)) && d->total > 0 && d->visible > 0)
    size = (LONG)((long long)shaft * std::min(d->visible, d->total) / d->total);
  // The lower bound is itself limited to the shaft, since std::clamp needs its low bound not to
  // exceed the high one.
  size = std::clamp<LONG>(size, std::min(kMinSlider, shaft), shaft);
  LONG range = d->last - d->first;
  // Only the shaft left over by the slider is spread over the range, so pos == last ends exactly
  // at shaftEnd. With shaft 168, size 42 and range 0 to 30, position 10 gives 10 * 126 / 30 = 42,
  // a slider from 58 to 100. Empty has already ruled out a zero range.
  LONG offset = (LONG)((long long)(pos - d->first) * (shaft - size) / range);
  g.sliderStart = g.shaftStart + offset;
  g.sliderEnd = g.sliderStart + size;
  return g;
}

// Window y grows upwards while a vertical bar counts from its top, so the span is mirrored: 0 to
// 16 on a bar of 200 becomes y 184 to 200.
RECTL SpanRect(const Geometry& g, LONG from, LONG to) {
  if (g.vertical) return RECTL{0, g.length - to, g.breadth, g.length - from};
  return RECTL{from, 0, to, g.breadth};
}

// The inverse of SpanRect for a single pixel. The extra 1 makes the topmost row, y = length - 1,
// come out as 0.
LONG AlongOf(const Geometry& g, MPARAM mp1) {
  return g.vertical ? g.length - 1 - MouseY(mp1) : MouseX(mp1);
}

// Spans are half-open, so each place belongs to one part. The arrows are tested before Empty, so
// they are still hit on an empty range, and ButtonDown has to refuse that case itself.
Part HitPart(const Geometry& g, const ScrollData* d, LONG t) {
  if (t < 0 || t >= g.length) return Part::None;
  if (t < g.shaftStart) return Part::LineUp;
  if (t >= g.shaftEnd) return Part::LineDown;
  if (Empty(d)) return Part::None;
  if (t < g.sliderStart) return Part::PageUp;
  if (t < g.sliderEnd) return Part::Slider;
  return Part::PageDown;
}

USHORT CommandOf(Part part) {
  switch (part) {
    case Part::LineUp: return SB_LINEUP;
    case Part::LineDown: return SB_LINEDOWN;
    case Part::PageUp: return SB_PAGEUP;
    case Part::PageDown: return SB_PAGEDOWN;
    // The slider has no command here; ButtonDown and Timer both deal with it before they call this
    // function.
    default: return 0;
  }
}

// Tells the owner; false when the bar is gone afterwards.
bool Send(HWND hwnd, USHORT command, SHORT pos) {
  HWND owner = Owner(hwnd);
  ULONG msg = (StyleOf(hwnd) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  if (owner) WinSendMsg(owner, msg, MPFROMSHORT(WindowId(hwnd)), MPFROM2SHORT(pos, command));
  return Alive(hwnd);
}

// ---------------------------------------------------------------------------------------------
// Painting.

void PaintButton(HPS hps, const RECTL& r, bool pressed) {
  Fill(hps, r, kPaleGray);
  Frame(hps, r, kPaleGray, kBlack);
  Bevel(hps, RECTL{r.xLeft, r.yBottom + 1, r.xRight - 1, r.yTop}, 1, !pressed);
}

MRESULT Paint(HWND hwnd) {
  ScrollData* d = DataOf(hwnd);
  HPS hps = BeginPaint(hwnd, nullptr);
  if (!hps) return 0;
  bool tracking = d->held == Part::Slider;
  Geometry g = Measure(hwnd, d, tracking ? d->trackPos : d->pos);
  bool usable = !Empty(d) && WinIsWindowEnabled(hwnd);
  // The shaft, outlined, darker where a page area is held.
  RECTL shaft = SpanRect(g, g.shaftStart, g.shaftEnd);
  Fill(hps, shaft, kPaleGray);
  Frame(hps, shaft, kDarkGray, kDarkGray);
  if (d->held == Part::PageUp && d->inside)
    Fill(hps, SpanRect(g, g.shaftStart, g.sliderStart), kDarkGray);
  if (d->held == Part::PageDown && d->inside)
    Fill(hps, SpanRect(g, g.sliderEnd, g.shaftEnd), kDarkGray);
  LONG ink = usable ? kBlack : kDarkGray;
  RECTL up = SpanRect(g, 0, g.shaftStart), down = SpanRect(g, g.shaftEnd, g.length);
  PaintButton(hps, up, d->held == Part::LineUp && d->inside);
  PaintButton(hps, down, d->held == Part::LineDown && d->inside);
  DrawArrow(hps, up, g.vertical ? Arrow::Up : Arrow::Left, ink);
  DrawArrow(hps, down, g.vertical ? Arrow::Down : Arrow::Right, ink);
  // Drawn last, because the shaft and the shading of a held page area would cover it.
  if (usable && g.sliderEnd > g.sliderStart) {
    RECTL slider = SpanRect(g, g.sliderStart, g.sliderEnd);
    Fill(hps, slider, kPaleGray);
    Frame(hps, slider, kPaleGray, kBlack);
    Bevel(hps, RECTL{slider.xLeft, slider.yBottom + 1, slider.xRight - 1, slider.yTop}, 1, true);
  }
  WinEndPaint(hps);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Mouse.

SHORT PositionForSlider(const Geometry& g, const ScrollData* d, LONG sliderStart) {
  LONG size = g.sliderEnd - g.sliderStart;
  LONG room = g.shaftEnd - g.shaftStart - size;
  if (room <= 0) return d->first;
  LONG offset = std::clamp<LONG>(sliderStart - g.shaftStart, 0, room);
  LONG range = d->last - d->first;
  return (SHORT)(d->first + (offset * range + room / 2) / room);
}

// Whether the held part is still under the pointer (a page area ends where the slider now is).
bool StillInside(HWND hwnd, ScrollData* d) {
  Geometry g = Measure(hwnd, d, d->pos);
  return HitPart(g, d, d->along) == d->held;
}

MRESULT ButtonDown(HWND hwnd, ScrollData* d, MPARAM mp1, MPARAM mp2) {
  WinDefWindowProc(hwnd, WM_BUTTON1DOWN, mp1, mp2);
  // The default processing may have destroyed the window, so Alive must come before any use of d.
  // A press during a hold is swallowed.
  if (!Alive(hwnd) || Empty(d) || d->held != Part::None) return MRFROMLONG(TRUE);
  Geometry g = Measure(hwnd, d, d->pos);
  d->along = AlongOf(g, mp1);
  Part part = HitPart(g, d, d->along);
  if (part == Part::None) return MRFROMLONG(TRUE);
  // With the capture, moves and the release arrive here even when the pointer has left the bar.
  WinSetCapture(HWND_DESKTOP, hwnd);
  d->held = part;
  d->inside = true;
  Redraw(hwnd);
  if (part == Part::Slider) {
    // Remembering the distance into the slider keeps it from jumping to the pointer: taken at 70
    // with its start at 58, grab is 12, and moving to 85 puts the start at 73.
    d->grab = d->along - g.sliderStart;
    d->trackPos = d->pos;
    return MRFROMLONG(TRUE);
  }
  // The first command goes out before the timer starts. If the hold ends during this call, the
  // timer still starts, and Timer stops it at its first tick.
  if (!Send(hwnd, CommandOf(part), d->pos)) return MRFROMLONG(TRUE);
  d->repeating = false;
  WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer, kFirstDelayMs);
  return MRFROMLONG(TRUE);
}

MRESULT MouseMove(HWND hwnd, ScrollData* d, MPARAM mp1, MPARAM mp2) {
  if (d->held == Part::None) return WinDefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
  Geometry g = Measure(hwnd, d, d->held == Part::Slider ? d->trackPos : d->pos);
  d->along = AlongOf(g, mp1);
  if (d->held == Part::Slider) {
    SHORT pos = PositionForSlider(g, d, d->along - d->grab);
    if (pos != d->trackPos) {
      d->trackPos = pos;
      Redraw(hwnd);
      Send(hwnd, SB_SLIDERTRACK, pos);
    }
  } else {
    // Leaving the held part only pauses it: the hold and its timer go on, and coming back resumes
    // the commands.
    bool inside = StillInside(hwnd, d);
    if (inside != d->inside) {
      d->inside = inside;
      Redraw(hwnd);
    }
  }
  return WinDefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
}

void EndHold(HWND hwnd, ScrollData* d) {
  WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer);
  d->held = Part::None;
  d->inside = false;
  // Releases the capture only if the bar still has it, so another window's capture is left alone.
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  Redraw(hwnd);
}

MRESULT ButtonUp(HWND hwnd, ScrollData* d) {
  if (d->held == Part::None) return MRFROMLONG(TRUE);
  // Saved first, because EndHold resets held. The hold must be over before the owner hears of the
  // final position, or MoveSlider would skip the redraw for its SBM_SETPOS.
  Part held = d->held;
  SHORT track = d->trackPos;
  EndHold(hwnd, d);
  if (held == Part::Slider && !Send(hwnd, SB_SLIDERPOSITION, track)) return MRFROMLONG(TRUE);
  Send(hwnd, SB_ENDSCROLL, d->pos);
  return MRFROMLONG(TRUE);
}

MRESULT Timer(HWND hwnd, ScrollData* d, MPARAM mp1) {
  if (LONGFROMMP(mp1) != kRepeatTimer) return WinDefWindowProc(hwnd, WM_TIMER, mp1, MPVOID);
  if (d->held == Part::None || d->held == Part::Slider) {
    WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer);
    return 0;
  }
  if (!d->repeating) {
    d->repeating = true;
    WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer, kRepeatMs);
  }
  // Tested again on each tick, since the owner's answers move the slider. Once it reaches the
  // resting pointer the hit is Slider instead of the page area, and paging stops there.
  d->inside = StillInside(hwnd, d);
  if (d->inside) Send(hwnd, CommandOf(d->held), d->pos);
  return 0;
}

// Arrow and page keys when the bar itself has the focus.
MRESULT Char(HWND hwnd, ScrollData* d, MPARAM mp1, MPARAM mp2) {
  USHORT fs = CHARMSG_FS(mp1);
  if (!(fs & KC_VIRTUALKEY) || (fs & (KC_KEYUP | KC_CTRL | KC_ALT)) || Empty(d))
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  bool vertical = StyleOf(hwnd) & SBS_VERT;
  USHORT command = 0;
  switch (CHARMSG_VKEY(mp2)) {
    case VK_UP: command = vertical ? SB_LINEUP : 0; break;
    case VK_DOWN: command = vertical ? SB_LINEDOWN : 0; break;
    case VK_LEFT: command = vertical ? 0 : SB_LINELEFT; break;
    case VK_RIGHT: command = vertical ? 0 : SB_LINERIGHT; break;
    case VK_PAGEUP: command = SB_PAGEUP; break;
    case VK_PAGEDOWN: command = SB_PAGEDOWN; break;
    default: break;
  }
  if (!command) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  // The second Send reads d->pos afresh, so SB_ENDSCROLL carries the position the owner has just
  // set.
  if (Send(hwnd, command, d->pos)) Send(hwnd, SB_ENDSCROLL, d->pos);
  return MRFROMLONG(TRUE);
}

// ---------------------------------------------------------------------------------------------
// Messages.

MRESULT SetScrollBar(HWND hwnd, ScrollData* d, MPARAM mp1, MPARAM mp2) {
  SHORT first = (SHORT)SHORT1FROMMP(mp2), last = (SHORT)SHORT2FROMMP(mp2);
  // A reversed range collapses to the single value first, which Empty reports as no room. It also
  // keeps the bounds valid for the clamp below.
  if (last < first) last = first;
  SHORT pos = std::clamp<SHORT>((SHORT)SHORT1FROMMP(mp1), first, last);
  if (pos != d->pos || first != d->first || last != d->last) {
    d->pos = pos;
    d->first = first;
    d->last = last;
    Redraw(hwnd);
  }
  return MRFROMLONG(TRUE);
}

// A new position redraws only the shaft, where the slider was and is; while the slider is
// dragged it stays where it is dragged.
void MoveSlider(HWND hwnd, ScrollData* d, SHORT pos) {
  if (pos == d->pos) return;
  d->pos = pos;
  if (d->held == Part::Slider) return;
  Geometry g = Measure(hwnd, d, pos);
  RECTL shaft = SpanRect(g, g.shaftStart, g.shaftEnd);
  WinInvalidateRect(hwnd, &shaft, FALSE);
}

MRESULT SetPos(HWND hwnd, ScrollData* d, MPARAM mp1) {
  MoveSlider(hwnd, d, std::clamp<SHORT>((SHORT)SHORT1FROMMP(mp1), d->first, d->last));
  return MRFROMLONG(TRUE);
}

MRESULT SetThumbSize(HWND hwnd, ScrollData* d, MPARAM mp1) {
  USHORT visible = SHORT1FROMMP(mp1), total = SHORT2FROMMP(mp1);
  if (visible != d->visible || total != d->total) {
    d->visible = visible;
    d->total = total;
    Redraw(hwnd);
  }
  return MRFROMLONG(TRUE);
}

MRESULT Create(HWND hwnd) {
  AttachWindowData(hwnd, new ScrollData);
  return MRFROMLONG(FALSE);
}

MRESULT Destroy(HWND hwnd) {
  // Stopped before the data is freed, so that no timer is left running for a bar without state.
  WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer);
  FreeWindowData<ScrollData>(hwnd);
  return 0;
}

}  // namespace

MRESULT ScrollBarWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return Create(hwnd);
  ScrollData* d = DataOf(hwnd);
  if (!d) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY: return Destroy(hwnd);
    case WM_PAINT: return Paint(hwnd);
    // The second press of a quick pair arrives as a double click and has to act like any other
    // press, or fast clicking would lose every other step.
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: return ButtonDown(hwnd, d, mp1, mp2);
    case WM_BUTTON1UP: return ButtonUp(hwnd, d);
    case WM_MOUSEMOVE: return MouseMove(hwnd, d, mp1, mp2);
    case WM_TIMER: return Timer(hwnd, d, mp1);
    case WM_CHAR: return Char(hwnd, d, mp1, mp2);
    case WM_ENABLE:
      // A disabled bar must not keep the capture or go on repeating, as Timer does not look at the
      // enabled state.
      if (!SHORT1FROMMP(mp1) && d->held != Part::None) EndHold(hwnd, d);
      Redraw(hwnd);
      return 0;
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_SCROLLBAR);
    case SBM_SETSCROLLBAR: return SetScrollBar(hwnd, d, mp1, mp2);  // TRUE
    case SBM_SETPOS: return SetPos(hwnd, d, mp1);                   // TRUE; clamped to the range
    case SBM_QUERYPOS: return MRFROMSHORT(d->pos);
    case SBM_QUERYRANGE: return MRFROM2SHORT(d->first, d->last);
    case SBM_SETTHUMBSIZE: return SetThumbSize(hwnd, d, mp1);  // TRUE
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

KORVANE_CLASS_INSTALLER(InstallScrollBarClass) {
  // CS_SIZEREDRAW repaints the whole bar on a size change, which it needs because every part's
  // place depends on the length. The extra window bytes have room for one pointer.
  RegisterStandardClass(WC_SCROLLBAR, ScrollBarWindowProc, CS_SIZEREDRAW, sizeof(void*));
}

}  // namespace korvane::pm
