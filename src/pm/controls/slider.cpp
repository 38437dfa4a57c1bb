// WC_SLIDER, horizontal: a sunken shaft, an arm that stops at the primary scale's increments,
// ticks and their texts above the shaft, and optionally a ribbon strip that fills the shaft from
// its home end to the arm (SLS_RIBBONSTRIP). With SLS_OWNERDRAW the owner is asked to draw each
// part first (WM_DRAWITEM, mp1 the slider's id, mp2 an OWNERITEM with idItem SDA_* and rclItem
// the part's rectangle, hps in the palette's index colours); TRUE means it drew the part.
//
// SLS_READONLY shows a narrow arm and takes no input: the progress dialog uses such a slider,
// owner-drawn, as its percentage bar. Otherwise the arm follows the pointer (SLN_SLIDERTRACK
// while dragging, SLN_CHANGE when it comes to rest) and the arrow, Home and End keys.
//
// Positions: increment i of n sits at first + (last - first) * i / (n - 1) pixels along the
// shaft, or every `spacing` pixels when the control data gives a spacing.
#include <algorithm>

#include "pm/automation.h"
#include "pm/controls/ctlcommon.h"
#include "pm/core/internal.h"

namespace korvane::pm {
namespace {

using namespace ctl;

constexpr LONG kDefaultBreadth = 14;
constexpr USHORT kDefaultIncrements = 10;
constexpr LONG kMargin = 2;

struct Slider {
  HWND hwnd = NULLHANDLE;
  ULONG style = 0;
  USHORT increments = kDefaultIncrements;
  USHORT spacing = 0;
  LONG arm = 0;          // the arm's increment
  LONG shaftLength = 0;  // 0: as long as the window allows
  LONG breadth = kDefaultBreadth;
  std::vector<USHORT> ticks;  // length of each increment's tick
  std::vector<std::string> texts;
  bool dragging = false;
  bool focused = false;
};

struct Geometry {
  RECTL shaft{0, 0, 0, 0};
  LONG armWidth = 0, armHeight = 0;
  LONG armBottom = 0;
  LONG first = 0, last = 0;  // centres of the first and the last increment
  LONG tickBase = 0;         // ticks rise from here
  LONG textBase = 0;         // the scale texts' lower edge
};

Slider* SliderOf(HWND hwnd) { return WindowDataOfClass<Slider>(hwnd, WC_SLIDER); }

bool ReadOnly(const Slider* s) { return (s->style & SLS_READONLY) != 0; }

LONG MaxTick(const Slider* s) {
  LONG m = 0;
  for (USHORT t : s->ticks) m = std::max<LONG>(m, t);
  return m;
}

bool HasTexts(const Slider* s) {
  return std::any_of(s->texts.begin(), s->texts.end(),
                     [](const std::string& t) { return !t.empty(); });
}

Geometry Measure(const Slider* s) {
  Geometry g;
  RECTL r = ClientRect(s->hwnd);
  LONG cx = r.xRight, cy = r.yTop;
  const gfx::Font* font = PresFont(s->hwnd);
  g.armWidth = ReadOnly(s) ? 5 : 11;
  g.armHeight = s->breadth + (ReadOnly(s) ? 4 : 8);
  LONG overhang = (g.armHeight - s->breadth) / 2;
  LONG maxTick = MaxTick(s);
  LONG scale = (maxTick ? maxTick + 1 : 0) + (HasTexts(s) ? font->lineHeight : 0);
  LONG needed = g.armHeight + (scale ? scale + 1 : 0);
  if (s->style & SLS_TOP)
    g.armBottom = cy - needed;
  else if (s->style & SLS_BOTTOM)
    g.armBottom = 0;
  else
    g.armBottom = (cy - needed) / 2;
  g.armBottom = std::max<LONG>(0, g.armBottom);
  LONG length = s->shaftLength > 0 ? std::min(s->shaftLength, cx - 2 * kMargin) : cx - 2 * kMargin;
  LONG left = (cx - length) / 2;
  g.shaft = RECTL{left, g.armBottom + overhang, left + length, g.armBottom + overhang + s->breadth};
  g.first = g.shaft.xLeft + 2 + g.armWidth / 2;
  g.last = std::max(g.first, g.shaft.xRight - 3 - g.armWidth / 2);
  g.tickBase = g.armBottom + g.armHeight + 1;
  g.textBase = g.tickBase + maxTick + 1;
  return g;
}

LONG PositionOf(const Slider* s, const Geometry& g, LONG increment) {
  LONG n = s->increments;
  LONG offset;
  if (n <= 1)
    offset = 0;
  else if (s->spacing)
    offset = std::min<LONG>(increment * s->spacing, g.last - g.first);
  else
    offset = (LONG)((long long)(g.last - g.first) * increment / (n - 1));
  return (s->style & SLS_HOMERIGHT) ? g.last - offset : g.first + offset;
}

LONG IncrementAt(const Slider* s, const Geometry& g, LONG x) {
  LONG best = 0, bestDistance = -1;
  for (LONG i = 0; i < s->increments; ++i) {
    LONG d = std::abs(PositionOf(s, g, i) - x);
    if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

RECTL ArmRect(const Slider* s, const Geometry& g) {
  LONG x = PositionOf(s, g, s->arm);
  return RECTL{x - g.armWidth / 2, g.armBottom, x - g.armWidth / 2 + g.armWidth,
               g.armBottom + g.armHeight};
}

RECTL RibbonRect(const Slider* s, const Geometry& g) {
  RECTL inner = Inset(g.shaft, 2);
  LONG x = PositionOf(s, g, s->arm);
  if (s->style & SLS_HOMERIGHT)
    return RECTL{std::min(x, inner.xRight), inner.yBottom, inner.xRight, inner.yTop};
  return RECTL{inner.xLeft, inner.yBottom, std::max(x, inner.xLeft), inner.yTop};
}

// Asks the owner to draw a part; true when it did. The owner gets the space in index colours.
bool OwnerDraws(Slider* s, HPS hps, LONG part, const RECTL& rect) {
  if (!(s->style & SLS_OWNERDRAW)) return false;
  HWND owner = Owner(s->hwnd);
  if (!owner) return false;
  OWNERITEM item{};
  item.hwnd = s->hwnd;
  item.hps = hps;
  item.rclItem = rect;
  item.idItem = part;
  GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_CONSECRGB, 0, 0, nullptr);
  MRESULT drawn = WinSendMsg(owner, WM_DRAWITEM, MPFROMSHORT(WindowId(s->hwnd)), MPFROMP(&item));
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  return LONGFROMMR(drawn) != 0;
}

void PaintScale(Slider* s, HPS hps, const Geometry& g, LONG cx) {
  const gfx::Font* font = PresFont(s->hwnd);
  LONG fg = Foreground(s->hwnd, kBlack);
  for (LONG i = 0; i < s->increments; ++i) {
    LONG x = PositionOf(s, g, i);
    USHORT len = i < (LONG)s->ticks.size() ? s->ticks[i] : 0;
    if (len) Fill(hps, RECTL{x, g.tickBase, x + 1, g.tickBase + len}, fg);
    if (i >= (LONG)s->texts.size() || s->texts[i].empty()) continue;
    const std::string& text = s->texts[i];
    LONG w = gfx::TextWidth(font, text);
    LONG left = std::clamp<LONG>(x - w / 2, 0, std::max<LONG>(0, cx - w));
    RECTL tr{left, g.textBase, left + w + 1, g.textBase + font->lineHeight};
    WinDrawText(hps, -1, text.c_str(), &tr, fg, 0, DT_LEFT | DT_BOTTOM);
  }
}

void Paint(Slider* s) {
  HPS hps = BeginPaint(s->hwnd, nullptr);
  if (!hps) return;
  HWND self = s->hwnd;
  RECTL r = ClientRect(self);
  Geometry g = Measure(s);
  if (!OwnerDraws(s, hps, SDA_BACKGROUND, r)) Fill(hps, r, Background(self, kPaleGray));
  if (!Alive(self)) return;
  PaintScale(s, hps, g, r.xRight);
  if (!OwnerDraws(s, hps, SDA_SLIDERSHAFT, g.shaft)) {
    Fill(hps, g.shaft, kWhite);
    Frame(hps, g.shaft, kDarkGray, kWhite);
    Frame(hps, Inset(g.shaft, 1), kBlack, kPaleGray);
  }
  if (!Alive(self)) return;
  if (s->style & SLS_RIBBONSTRIP) {
    RECTL ribbon = RibbonRect(s, g);
    if (ribbon.xRight > ribbon.xLeft && !OwnerDraws(s, hps, SDA_RIBBONSTRIP, ribbon))
      Fill(hps, ribbon, kDarkGray);
    if (!Alive(self)) return;
  }
  RECTL arm = ArmRect(s, g);
  if (!OwnerDraws(s, hps, SDA_SLIDERARM, arm)) {
    Fill(hps, arm, kPaleGray);
    Frame(hps, arm, kWhite, kBlack);
    if (arm.xRight - arm.xLeft > 4) Frame(hps, Inset(arm, 1), kPaleGray, kDarkGray);
    if (s->focused && !ReadOnly(s)) {
      const RECTL mark = Inset(arm, 2);
      WinDrawDottedFrame(hps, &mark, kBlack);
    }
  }
  if (!Alive(self)) return;
  WinEndPaint(hps);
}

void Redraw(Slider* s) { WinInvalidateRect(s->hwnd, nullptr, FALSE); }

// Moves the arm; notifies the owner when asked. False when the slider is gone afterwards.
bool SetArm(Slider* s, LONG increment, USHORT notify) {
  increment = std::clamp<LONG>(increment, 0, std::max<LONG>(0, s->increments - 1));
  bool changed = increment != s->arm;
  s->arm = increment;
  if (changed) Redraw(s);
  if (!notify || (!changed && notify == SLN_CHANGE && !s->dragging)) return true;
  return Notify(s->hwnd, notify, MPFROMLONG(increment));
}

void ReadControlData(Slider* s, const SLDCDATA* data) {
  if (!data || data->cbSize < sizeof(SLDCDATA)) return;
  bool second = (s->style & SLS_PRIMARYSCALE2) != 0;
  USHORT incs = second ? data->usScale2Increments : data->usScale1Increments;
  USHORT spacing = second ? data->usScale2Spacing : data->usScale1Spacing;
  if (incs == 0) {  // a template that filled the other scale only
    incs = second ? data->usScale1Increments : data->usScale2Increments;
    spacing = second ? data->usScale1Spacing : data->usScale2Spacing;
  }
  if (incs) s->increments = incs;
  s->spacing = spacing;
}

void Resize(Slider* s) {
  s->ticks.assign(s->increments, 0);
  s->texts.assign(s->increments, std::string());
}

// SLM_SETSLIDERINFO: mp1 MPFROM2SHORT(item, form), mp2 the value. Answers TRUE when understood.
MRESULT SetInfo(Slider* s, USHORT item, USHORT form, MPARAM mp2) {
  switch (item) {
    case SMA_SLIDERARMPOSITION: {
      LONG value = (LONG)LONGFROMMP(mp2);
      if (form == SMA_RANGEVALUE)
        value = IncrementAt(s, Measure(s), Measure(s).first + (SHORT)SHORT1FROMMP(mp2));
      SetArm(s, value, 0);
      return MRFROMLONG(TRUE);
    }
    case SMA_SHAFTDIMENSIONS: {
      // MPFROM2SHORT(length, breadth); a single value (high short 0) is the breadth alone, the
      // length then keeps following the window.
      USHORT lo = SHORT1FROMMP(mp2), hi = SHORT2FROMMP(mp2);
      if (hi == 0) {
        if (lo == 0) return MRFROMLONG(FALSE);
        s->breadth = lo;
      } else {
        s->shaftLength = lo;
        s->breadth = hi;
      }
      Redraw(s);
      return MRFROMLONG(TRUE);
    }
    default: return MRFROMLONG(FALSE);  // the shaft's position and the arm's size follow the window
  }
}

// SLM_QUERYSLIDERINFO: mp1 MPFROM2SHORT(item, form).
MRESULT QueryInfo(Slider* s, USHORT item, USHORT form) {
  Geometry g = Measure(s);
  switch (item) {
    case SMA_SLIDERARMPOSITION:
      if (form == SMA_INCREMENTVALUE) return MRFROMLONG(s->arm);
      return MRFROM2SHORT(PositionOf(s, g, s->arm) - g.first, g.last - g.first);
    case SMA_SHAFTDIMENSIONS: return MRFROM2SHORT(g.shaft.xRight - g.shaft.xLeft, s->breadth);
    case SMA_SHAFTPOSITION: return MRFROM2SHORT(g.shaft.xLeft, g.shaft.yBottom);
    case SMA_SLIDERARMDIMENSIONS: return MRFROM2SHORT(g.armWidth, g.armHeight);
    default: return 0;
  }
}

void ButtonDown(Slider* s, MPARAM mp1) {
  HWND self = s->hwnd;
  WinSetFocus(HWND_DESKTOP, self);
  if (!Alive(self) || ReadOnly(s)) return;
  Geometry g = Measure(s);
  LONG x = MouseX(mp1), y = MouseY(mp1);
  RECTL arm = ArmRect(s, g);
  if (Inside(arm, x, y)) {
    s->dragging = true;
    WinSetCapture(HWND_DESKTOP, self);
    return;
  }
  // A click beside the arm moves it one increment towards the click.
  LONG at = PositionOf(s, g, s->arm);
  bool towardsHigh = (x > at) != ((s->style & SLS_HOMERIGHT) != 0);
  SetArm(s, s->arm + (towardsHigh ? 1 : -1), SLN_CHANGE);
}

void Drag(Slider* s, MPARAM mp1) {
  Geometry g = Measure(s);
  LONG increment = IncrementAt(s, g, MouseX(mp1));
  if (increment != s->arm) SetArm(s, increment, SLN_SLIDERTRACK);
}

void ButtonUp(Slider* s) {
  if (!s->dragging) return;
  s->dragging = false;
  if (WinQueryCapture(HWND_DESKTOP) == s->hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  Notify(s->hwnd, SLN_CHANGE, MPFROMLONG(s->arm));
}

// Keys move the arm when the slider takes input; the rest go to the owner.
MRESULT Char(Slider* s, MPARAM mp1, MPARAM mp2) {
  USHORT fs = CHARMSG_FS(mp1);
  if (!ReadOnly(s) && (fs & KC_VIRTUALKEY) && !(fs & KC_KEYUP) && !(fs & (KC_ALT | KC_CTRL))) {
    LONG step = (s->style & SLS_HOMERIGHT) ? -1 : 1;
    switch (CHARMSG_VKEY(mp2)) {
      case VK_LEFT: SetArm(s, s->arm - step, SLN_CHANGE); return MRFROMLONG(TRUE);
      case VK_RIGHT: SetArm(s, s->arm + step, SLN_CHANGE); return MRFROMLONG(TRUE);
      case VK_HOME: SetArm(s, 0, SLN_CHANGE); return MRFROMLONG(TRUE);
      case VK_END: SetArm(s, s->increments - 1, SLN_CHANGE); return MRFROMLONG(TRUE);
      default: break;
    }
  }
  return WinDefWindowProc(s->hwnd, WM_CHAR, mp1, mp2);
}

// mp1 SLDCDATA (may be NULL); answers FALSE: go on creating.
MRESULT Create(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  auto* s = new Slider;
  s->hwnd = hwnd;
  auto* cs = static_cast<CREATESTRUCT*>(PVOIDFROMMP(mp2));
  s->style = cs ? cs->flStyle : 0;
  ReadControlData(s, static_cast<const SLDCDATA*>(PVOIDFROMMP(mp1)));
  Resize(s);
  AttachWindowData(hwnd, s);
  return MRFROMLONG(FALSE);
}

// mp1 MPFROM2SHORT(tick or SMA_SETALLTICKS, length); TRUE if done.
MRESULT SetTickSize(Slider* s, USHORT tick, USHORT length) {
  if (tick == SMA_SETALLTICKS)
    std::fill(s->ticks.begin(), s->ticks.end(), length);
  else if (tick < s->ticks.size())
    s->ticks[tick] = length;
  else
    return MRFROMLONG(FALSE);
  Redraw(s);
  return MRFROMLONG(TRUE);
}

// mp1 tick; answers MRFROM2SHORT(x, y) of its foot.
MRESULT QueryTickPos(Slider* s, USHORT tick) {
  if (tick >= s->increments) return MRFROMLONG(0);
  Geometry g = Measure(s);
  return MRFROM2SHORT(PositionOf(s, g, tick), g.tickBase);
}

// mp1 tick, mp2 text (NULL clears); TRUE if done.
MRESULT SetScaleText(Slider* s, USHORT tick, PCSZ text) {
  if (tick >= s->texts.size()) return MRFROMLONG(FALSE);
  s->texts[tick] = text ? text : "";
  Redraw(s);
  return MRFROMLONG(TRUE);
}

// mp1 MPFROM2SHORT(tick, buffer size), mp2 buffer; answers the length copied (the whole
// length without a buffer).
MRESULT QueryScaleText(Slider* s, USHORT tick, USHORT size, PCH buffer) {
  if (tick >= s->texts.size()) return MRFROMLONG(0);
  const std::string& text = s->texts[tick];
  if (!buffer || size == 0) return MRFROMSHORT((USHORT)text.size());
  size_t n = std::min<size_t>(text.size(), (size_t)size - 1);
  std::copy_n(text.data(), n, buffer);
  buffer[n] = 0;
  return MRFROMSHORT((USHORT)n);
}

MRESULT MouseMove(Slider* s, MPARAM mp1, MPARAM mp2) {
  if (s->dragging) Drag(s, mp1);
  return WinDefWindowProc(s->hwnd, WM_MOUSEMOVE, mp1, mp2);
}

MRESULT SetFocus(Slider* s, bool gaining) {
  s->focused = gaining;
  Redraw(s);
  Notify(s->hwnd, gaining ? SLN_SETFOCUS : SLN_KILLFOCUS, MPFROMHWND(s->hwnd));
  return 0;
}

MRESULT SliderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return Create(hwnd, mp1, mp2);
  Slider* s = WindowData<Slider>(hwnd);
  if (!s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY: FreeWindowData<Slider>(hwnd); return 0;
    case WM_PAINT: Paint(s); return 0;
    case WM_SIZE:
    case WM_PRESPARAMCHANGED: Redraw(s); return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case SLM_SETSLIDERINFO: return SetInfo(s, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), mp2);
    case SLM_QUERYSLIDERINFO: return QueryInfo(s, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
    case SLM_SETTICKSIZE: return SetTickSize(s, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
    case SLM_QUERYTICKSIZE:  // mp1 tick; answers its length
      return MRFROMSHORT(SHORT1FROMMP(mp1) < s->ticks.size() ? s->ticks[SHORT1FROMMP(mp1)] : 0);
    case SLM_QUERYTICKPOS: return QueryTickPos(s, SHORT1FROMMP(mp1));
    case SLM_SETSCALETEXT:
      return SetScaleText(s, SHORT1FROMMP(mp1), static_cast<PCSZ>(PVOIDFROMMP(mp2)));
    case SLM_QUERYSCALETEXT:
      return QueryScaleText(s, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1),
                            static_cast<PCH>(PVOIDFROMMP(mp2)));
    case SLM_ADDDETENT:
    case SLM_QUERYDETENTPOS:
    case SLM_REMOVEDETENT: return 0;  // no detents on this slider
    case WM_BUTTON1DOWN: ButtonDown(s, mp1); return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE: return MouseMove(s, mp1, mp2);
    case WM_BUTTON1UP: ButtonUp(s); return MRFROMLONG(TRUE);
    case WM_CHAR: return Char(s, mp1, mp2);
    case WM_SETFOCUS: return SetFocus(s, SHORT1FROMMP(mp2) != 0);
    case WM_QUERYDLGCODE: return MRFROMLONG(0);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

std::string SliderItems(HWND hwnd) {
  Slider* s = SliderOf(hwnd);
  if (!s) return "{\"arm\":0}";
  std::string out = "{\"arm\":" + std::to_string(s->arm) +
                    ",\"increments\":" + std::to_string(s->increments) + ",\"texts\":[";
  bool firstText = true;
  for (size_t i = 0; i < s->texts.size(); ++i) {
    if (s->texts[i].empty()) continue;
    if (!firstText) out += ",";
    firstText = false;
    out += "{\"tick\":" + std::to_string(i) + ",\"text\":" + JsonString(s->texts[i]) + "}";
  }
  return out + "]}";
}

}  // namespace

KORVANE_CLASS_INSTALLER(InstallSliderClass) {
  RegisterStandardClass(WC_SLIDER, SliderProc, CS_SIZEREDRAW, sizeof(void*));
  RegisterAutomationItems(WC_SLIDER, SliderItems);
}

}  // namespace korvane::pm
