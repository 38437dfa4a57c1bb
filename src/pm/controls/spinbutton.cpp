// WC_SPINBUTTON.
#include "pm/controls/spinbutton.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pm/automation.h"
#include "pm/controls/ctlcommon.h"
#include "pm/controls/entryfield.h"
#include "pm/core/internal.h"

namespace korvane::pm {

namespace {

using namespace ctl;

// Runs a field with two arrows whose single value is either an index into copied texts or a number
// between limits. SpinButtonWindowProc finds the SpinData record made at WM_CREATE and passes it
// to the handlers. Mouse, timer and key input meet in Spin, which notifies the owner before and
// after a Step; Step, like the setters, ends in ShowValue, which writes the field. Typing changes
// only the field until QueryValue lets TakeTypedText turn it into the value. The owner may destroy
// the window during a notification, so the record must not be used once Spin or Notify has
// answered false.
constexpr ULONG kFieldId = 0x7F10;
constexpr ULONG kRepeatTimer = 0x7E02;
constexpr ULONG kFirstDelayMs = 350;
constexpr ULONG kRepeatMs = 80;
constexpr USHORT kFieldLimit = 260;

enum class Arrow2 { None, Up, Down };

struct SpinData {
  std::vector<std::string> array;
  bool arrayMode = true;
  LONG value = 0;  // the index into the array, or the number
  LONG lower = 0, upper = 0;
  HWND field = NULLHANDLE;
  // Another window here takes this one's arrows away; null or the spin button itself keeps them.
  HWND master = NULLHANDLE;
  Arrow2 held = Arrow2::None;
  // Whether the pointer is still on the held arrow. Off it the arrow is drawn raised and timer
  // ticks step nothing, but the hold goes on.
  bool overHeld = false;
  // Set at the first timer tick of a hold, when the long first delay gives way to the short
  // interval.
  bool repeating = false;
  bool showing = false;  // the field's text is being set by the spin button itself
};

SpinData* DataOf(HWND hwnd) { return WindowData<SpinData>(hwnd); }
ULONG StyleOf(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }
bool HasArrows(HWND hwnd, const SpinData* d) { return !d->master || d->master == hwnd; }

// The arrows are as wide as the control is high, within 10 to 16: a height of 12 gives 12, a
// height of 24 gives 16. Without arrows the width is 0, so Layout gives the field the whole
// control.
LONG ArrowWidth(HWND hwnd, const SpinData* d) {
  if (!HasArrows(hwnd, d)) return 0;
  RECTL r = ClientRect(hwnd);
  return std::clamp<LONG>(r.yTop - r.yBottom, 10, 16);
}

// Both arrows split at the same middle line, rounded down: in a control 21 high the upper one gets
// 11 rows and the lower one 10.
RECTL UpRect(HWND hwnd, const SpinData* d) {
  RECTL r = ClientRect(hwnd);
  return RECTL{r.xRight - ArrowWidth(hwnd, d), (r.yTop + r.yBottom) / 2, r.xRight, r.yTop};
}
RECTL DownRect(HWND hwnd, const SpinData* d) {
  RECTL r = ClientRect(hwnd);
  return RECTL{r.xRight - ArrowWidth(hwnd, d), r.yBottom, r.xRight, (r.yTop + r.yBottom) / 2};
}

// An index outside the array, as with an empty one, gives an empty text.
std::string ValueText(const SpinData* d) {
  if (d->arrayMode)
    return d->value >= 0 && d->value < (LONG)d->array.size() ? d->array[(size_t)d->value] : "";
  return std::to_string(d->value);
}

// Setting the text makes the field report EN_CHANGE. The flag keeps Control from passing that on
// as SPBN_CHANGE, which the callers send themselves where it is due.
void ShowValue(SpinData* d) {
  d->showing = true;
  WinSetWindowText(d->field, ValueText(d).c_str());
  d->showing = false;
}

LONG Lowest(const SpinData* d) { return d->arrayMode ? 0 : d->lower; }
// An empty array gives -1, below Lowest. Step then does nothing and SetCurrentValue refuses every
// index.
LONG Highest(const SpinData* d) { return d->arrayMode ? (LONG)d->array.size() - 1 : d->upper; }

// Moves the value by `steps`, wrapping around at either end.
void Step(SpinData* d, LONG steps) {
  LONG lo = Lowest(d), hi = Highest(d);
  if (hi < lo) return;
  // Worked out in long long, so that the width of the range and the sum with the steps need not
  // fit in a LONG.
  long long span = (long long)hi - lo + 1;
  long long v = ((long long)d->value - lo + steps) % span;
  // The remainder of a negative number is negative in C++. With limits 1 to 5 and the value 1, one
  // step down gives -1, plus the span 5 is 4, and the value becomes 5.
  if (v < 0) v += span;
  d->value = (LONG)(lo + v);
  ShowValue(d);
}

// One press of an arrow; false when the spin button is gone afterwards.
bool Spin(HWND hwnd, SpinData* d, bool up) {
  // The owner hears of the arrow before the value moves, so new limits or a new value it sets in
  // answer are what Step works from.
  if (!Notify(hwnd, up ? SPBN_UPARROW : SPBN_DOWNARROW, MPFROMHWND(hwnd))) return false;
  Step(d, up ? 1 : -1);
  return Notify(hwnd, SPBN_CHANGE, MPFROMHWND(hwnd));
}

// Takes a typed text as the value when it is one.
bool TakeTypedText(HWND hwnd, SpinData* d) {
  char buffer[kFieldLimit + 1] = {};
  WinQueryWindowText(d->field, sizeof buffer, buffer);
  std::string text = buffer;
  // An unchanged text must not reach the search below, which takes the first match: with the texts
  // A, B, A and index 2 it would move the index to 0.
  if (text == ValueText(d)) return true;
  if (StyleOf(hwnd) & SPBS_READONLY) return true;
  if (d->arrayMode) {
    for (size_t i = 0; i < d->array.size(); ++i) {
      if (strcasecmp(d->array[i].c_str(), text.c_str()) == 0) {
        d->value = (LONG)i;
        return true;
      }
    }
    return false;
  }
  char* end = nullptr;
  long v = strtol(text.c_str(), &end, 10);
  // The whole text must be a number: "12a" stops at the "a", and a lone "-" is not converted at
  // all. An empty text needs its own test, since strtol reads it as 0 with nothing left over.
  if (text.empty() || *end || v < d->lower || v > d->upper) return false;
  d->value = (LONG)v;
  return true;
}

MRESULT QueryValue(HWND hwnd, SpinData* d, MPARAM mp1, MPARAM mp2) {
  USHORT size = SHORT1FROMMP(mp2), mode = SHORT2FROMMP(mp2);
  bool valid = mode == SPBQ_DONOTUPDATE ? true : TakeTypedText(hwnd, d);
  // With SPBQ_ALWAYSUPDATE a typed text that is no value is replaced in the field by the last good
  // value; the answer is still FALSE, and the storage gets that last good value.
  if (valid || mode == SPBQ_ALWAYSUPDATE) ShowValue(d);
  void* storage = PVOIDFROMMP(mp1);
  if (storage) {
    if (size == 0) {
      *static_cast<LONG*>(storage) = d->value;
    } else {
      std::string text = ValueText(d);
      // One byte is kept for the NUL: the text "1200" with size 3 is stored as "12". Size 0 went
      // the other way above, so the subtraction cannot wrap.
      size_t n = std::min<size_t>(text.size(), size - 1);
      memcpy(storage, text.data(), n);
      static_cast<char*>(storage)[n] = 0;
    }
  }
  return MRFROMLONG(valid);
}

MRESULT SetArray(SpinData* d, MPARAM mp1, MPARAM mp2) {
  auto** texts = static_cast<const char**>(PVOIDFROMMP(mp1));
  ULONG count = LONGFROMMP(mp2);
  if (count > 0 && !texts) return MRFROMLONG(FALSE);
  std::vector<std::string> copy;
  // A null entry becomes an empty text, so the indexes still match the caller's array.
  for (ULONG i = 0; i < count; ++i) copy.push_back(texts[i] ? texts[i] : "");
  d->array = std::move(copy);
  d->arrayMode = true;
  // The old value stays when it fits as an index, even if it was a number before: 3 remains index
  // 3 in an array of five texts, but becomes 0 in an array of two.
  if (d->value < 0 || d->value >= (LONG)d->array.size()) d->value = 0;
  ShowValue(d);
  return MRFROMLONG(TRUE);
}

// mp1 the upper limit, mp2 the lower; FALSE when lower > upper.
MRESULT SetLimits(SpinData* d, MPARAM mp1, MPARAM mp2, bool clamp) {
  LONG upper = (LONG)LONGFROMMP(mp1), lower = (LONG)LONGFROMMP(mp2);
  if (lower > upper) return MRFROMLONG(FALSE);
  // The spin button leaves array mode here and its texts are dropped. The old index carries on as
  // a number, brought within the limits: index 7 under limits 1 to 5 becomes 5.
  d->arrayMode = false;
  d->array.clear();
  d->lower = lower;
  d->upper = upper;
  if (clamp || d->value < lower || d->value > upper) d->value = std::clamp(d->value, lower, upper);
  ShowValue(d);
  return MRFROMLONG(TRUE);
}

MRESULT SetCurrentValue(SpinData* d, MPARAM mp1) {
  LONG v = (LONG)LONGFROMMP(mp1);
  if (v < Lowest(d) || v > Highest(d)) return MRFROMLONG(FALSE);
  d->value = v;
  ShowValue(d);
  return MRFROMLONG(TRUE);
}

// ---------------------------------------------------------------------------------------------
// Painting and input.

void PaintArrowButton(HPS hps, const RECTL& r, ctl::Arrow direction, bool pressed, bool enabled) {
  Fill(hps, r, kPaleGray);
  Frame(hps, r, kPaleGray, kBlack);
  Bevel(hps, RECTL{r.xLeft, r.yBottom + 1, r.xRight - 1, r.yTop}, 1, !pressed);
  DrawArrow(hps, r, direction, enabled ? kBlack : kDarkGray);
}

MRESULT Paint(HWND hwnd) {
  SpinData* d = DataOf(hwnd);
  HPS hps = BeginPaint(hwnd, nullptr);
  if (!hps) return 0;
  if (HasArrows(hwnd, d)) {
    bool enabled = WinIsWindowEnabled(hwnd);
    PaintArrowButton(hps, UpRect(hwnd, d), ctl::Arrow::Up, d->held == Arrow2::Up && d->overHeld,
                     enabled);
    PaintArrowButton(hps, DownRect(hwnd, d), ctl::Arrow::Down,
                     d->held == Arrow2::Down && d->overHeld, enabled);
  }
  WinEndPaint(hps);
  return 0;
}

void Redraw(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, FALSE); }

MRESULT ButtonDown(HWND hwnd, SpinData* d, MPARAM mp1, MPARAM mp2) {
  WinDefWindowProc(hwnd, WM_BUTTON1DOWN, mp1, mp2);
  // The default handling above may have ended the window, so this is asked before the record is
  // read. A second press during a hold is ignored.
  if (!Alive(hwnd) || !HasArrows(hwnd, d) || d->held != Arrow2::None) return MRFROMLONG(TRUE);
  LONG x = MouseX(mp1), y = MouseY(mp1);
  bool up = Inside(UpRect(hwnd, d), x, y);
  if (!up && !Inside(DownRect(hwnd, d), x, y)) return MRFROMLONG(TRUE);
  WinSetFocus(HWND_DESKTOP, d->field);
  if (!Alive(hwnd)) return MRFROMLONG(TRUE);
  // The hold is recorded before the owner is notified, so a release handled during that
  // notification finds it and ends it.
  d->held = up ? Arrow2::Up : Arrow2::Down;
  d->overHeld = true;
  d->repeating = false;
  WinSetCapture(HWND_DESKTOP, hwnd);
  Redraw(hwnd);
  if (!Spin(hwnd, d, up)) return MRFROMLONG(TRUE);
  // Started only after the first step. If the hold ended during Spin, the first tick finds no held
  // arrow and Timer stops itself.
  WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer, kFirstDelayMs);
  return MRFROMLONG(TRUE);
}

// The capture taken in ButtonDown keeps these messages coming while the pointer is outside. Only
// crossing the arrow's edge causes a redraw.
MRESULT MouseMove(HWND hwnd, SpinData* d, MPARAM mp1, MPARAM mp2) {
  if (d->held != Arrow2::None) {
    RECTL r = d->held == Arrow2::Up ? UpRect(hwnd, d) : DownRect(hwnd, d);
    bool over = Inside(r, MouseX(mp1), MouseY(mp1));
    if (over != d->overHeld) {
      d->overHeld = over;
      Redraw(hwnd);
    }
  }
  return WinDefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
}

MRESULT ButtonUp(HWND hwnd, SpinData* d) {
  if (d->held == Arrow2::None) return MRFROMLONG(TRUE);
  // Cleared first, so that a tick still on its way no longer steps. The notification comes last
  // because the window may not survive it.
  d->held = Arrow2::None;
  WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer);
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  Redraw(hwnd);
  Notify(hwnd, SPBN_ENDSPIN, MPFROMHWND(hwnd));
  return MRFROMLONG(TRUE);
}

MRESULT Timer(HWND hwnd, SpinData* d, MPARAM mp1) {
  if (LONGFROMMP(mp1) != kRepeatTimer) return WinDefWindowProc(hwnd, WM_TIMER, mp1, MPVOID);
  if (d->held == Arrow2::None) {
    WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer);
    return 0;
  }
  // The first tick restarts the same timer with the shorter interval. A held arrow thus steps at
  // once, after about 350 ms, and then about every 80 ms: 430, 510 and so on.
  if (!d->repeating) {
    d->repeating = true;
    WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer, kRepeatMs);
  }
  // Nothing may use the record after this call, as its result is not looked at.
  if (d->overHeld) Spin(hwnd, d, d->held == Arrow2::Up);
  return 0;
}

// Keys come from the field when it does not use them: Up and Down spin, the rest go on.
MRESULT Char(HWND hwnd, SpinData* d, MPARAM mp1, MPARAM mp2) {
  USHORT fs = CHARMSG_FS(mp1);
  USHORT vk = (fs & KC_VIRTUALKEY) ? CHARMSG_VKEY(mp2) : 0;
  if ((vk == VK_UP || vk == VK_DOWN) && !(fs & (KC_CTRL | KC_ALT))) {
    // The release of the key is swallowed without a step; each further key-down message of a held
    // key steps again.
    if (!(fs & KC_KEYUP)) Spin(hwnd, d, vk == VK_UP);
    return MRFROMLONG(TRUE);
  }
  return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

// What the field tells its owner, the spin button, becomes the spin button's news.
MRESULT Control(HWND hwnd, SpinData* d, MPARAM mp1) {
  if (SHORT1FROMMP(mp1) != kFieldId) return 0;
  switch (SHORT2FROMMP(mp1)) {
    case EN_SETFOCUS: Notify(hwnd, SPBN_SETFOCUS, MPFROMHWND(hwnd)); break;
    case EN_KILLFOCUS: Notify(hwnd, SPBN_KILLFOCUS, MPFROMHWND(hwnd)); break;
    case EN_CHANGE:
      // The spin button keeps the field's text as its own window text, whether it was typed or set
      // by ShowValue.
      StoreWindowText(hwnd, [&] {
        char buffer[kFieldLimit + 1] = {};
        WinQueryWindowText(d->field, sizeof buffer, buffer);
        return std::string(buffer);
      }());
      if (!d->showing) Notify(hwnd, SPBN_CHANGE, MPFROMHWND(hwnd));
      break;
    default: break;
  }
  return 0;
}

// The field of a SPBS_NUMERICONLY spin button takes digits and a minus sign only.
MRESULT NumericFieldProc(HWND field, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CHAR) {
    USHORT fs = CHARMSG_FS(mp1);
    USHORT c = CHARMSG_CHR(mp2);
    // Control codes such as backspace, and virtual keys such as the arrows, are not typed text and
    // pass through. Space is a virtual key that also types a character, so it is still caught and
    // refused.
    bool typed = (fs & KC_CHAR) && !(fs & (KC_CTRL | KC_ALT | KC_KEYUP)) && c >= ' ' &&
                 !((fs & KC_VIRTUALKEY) && CHARMSG_VKEY(mp2) != VK_SPACE);
    if (typed && !((c >= '0' && c <= '9') || c == '-')) {
      WinAlarm(HWND_DESKTOP, 0);
      return MRFROMLONG(TRUE);
    }
  }
  return EntryFieldWindowProc(field, msg, mp1, mp2);
}

void Layout(HWND hwnd, SpinData* d) {
  RECTL r = ClientRect(hwnd);
  // A control narrower than its arrows gives the field width 0, not a negative one. At 100 wide
  // and 20 high the field gets 84.
  WinSetWindowPos(d->field, NULLHANDLE, 0, 0, std::max<LONG>(0, r.xRight - ArrowWidth(hwnd, d)),
                  r.yTop, SWP_MOVE | SWP_SIZE);
}

MRESULT Create(HWND hwnd, MPARAM mp2) {
  auto* d = new SpinData;
  // Attached before the field exists, because the field's notifications to its owner need the
  // record.
  AttachWindowData(hwnd, d);
  ULONG style = StyleOf(hwnd);
  ULONG fieldStyle = WS_VISIBLE | ((style & SPBS_NOBORDER) ? 0 : ES_MARGIN) |
                     ((style & SPBS_READONLY) ? ES_READONLY : 0);
  // The full mask is compared, and before SPBS_JUSTRIGHT, so that a style with only some of its
  // bits is not taken as centred.
  if ((style & SPBS_JUSTCENTER) == SPBS_JUSTCENTER)
    fieldStyle |= ES_CENTER;
  else if (style & SPBS_JUSTRIGHT)
    fieldStyle |= ES_RIGHT;
  auto* cs = static_cast<CREATESTRUCT*>(PVOIDFROMMP(mp2));
  LONG cx = cs ? cs->cx : 0, cy = cs ? cs->cy : 0;
  // 16 is the widest the arrows can be; Layout sets the exact width at WM_SIZE. The spin button is
  // both parent and owner, which brings the field's WM_CONTROL to it.
  d->field = WinCreateWindow(hwnd, WC_ENTRYFIELD, "", fieldStyle, 0, 0, std::max<LONG>(0, cx - 16),
                             cy, hwnd, HWND_TOP, kFieldId, nullptr, nullptr);
  WinSendMsg(d->field, EM_SETTEXTLIMIT, MPFROMSHORT(kFieldLimit), MPVOID);
  if (style & SPBS_NUMERICONLY) WinSubclassWindow(d->field, NumericFieldProc);
  return MRFROMLONG(FALSE);
}

MRESULT Destroy(HWND hwnd) {
  // A spin button destroyed during a hold still has its timer running.
  WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer);
  FreeWindowData<SpinData>(hwnd);
  return 0;
}

// In array mode this gives, for example, {"value":"Tue","index":1}; for a range the index is the
// number itself.
std::string AutomationItems(HWND hwnd) {
  SpinData* d = DataOf(hwnd);
  if (!d) return "{}";
  return "{\"value\":" + JsonString(ValueText(d)) + ",\"index\":" + std::to_string(d->value) + "}";
}

}  // namespace

MRESULT SpinButtonWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Handled before the record is looked up, since Create makes it. Other messages that find no
  // record get the default handling.
  if (msg == WM_CREATE) return Create(hwnd, mp2);
  SpinData* d = DataOf(hwnd);
  if (!d) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY: return Destroy(hwnd);
    case WM_PAINT: return Paint(hwnd);
    case WM_SIZE: Layout(hwnd, d); return 0;
    case WM_BUTTON1DOWN:
    // The second press of a quick pair arrives as a double click; treated as a press, it steps
    // too.
    case WM_BUTTON1DBLCLK: return ButtonDown(hwnd, d, mp1, mp2);
    case WM_BUTTON1UP: return ButtonUp(hwnd, d);
    case WM_MOUSEMOVE: return MouseMove(hwnd, d, mp1, mp2);
    case WM_TIMER: return Timer(hwnd, d, mp1);
    case WM_CHAR: return Char(hwnd, d, mp1, mp2);
    case WM_CONTROL: return Control(hwnd, d, mp1);
    case WM_CONTROLPOINTER: return AskOwnerForPointer(hwnd, mp2);
    case WM_SETFOCUS:
      // The field takes the keys.
      if (SHORT1FROMMP(mp2)) WinSetFocus(HWND_DESKTOP, d->field);
      return 0;
    case WM_ENABLE:
    case WM_PRESPARAMCHANGED:
      Redraw(hwnd);
      WinInvalidateRect(d->field, nullptr, FALSE);
      return 0;
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_ENTRYFIELD);
    case SPBM_SETARRAY: return SetArray(d, mp1, mp2);          // TRUE; FALSE without texts
    case SPBM_SETLIMITS: return SetLimits(d, mp1, mp2, true);  // TRUE; FALSE if lower > upper
    case SPBM_OVERRIDESETLIMITS: return SetLimits(d, mp1, mp2, false);
    case SPBM_QUERYLIMITS:  // mp1 PLONG upper, mp2 PLONG lower; TRUE
      if (PVOIDFROMMP(mp1)) *static_cast<LONG*>(PVOIDFROMMP(mp1)) = Highest(d);
      if (PVOIDFROMMP(mp2)) *static_cast<LONG*>(PVOIDFROMMP(mp2)) = Lowest(d);
      return MRFROMLONG(TRUE);
    case SPBM_SETCURRENTVALUE: return SetCurrentValue(d, mp1);  // TRUE; FALSE out of range
    case SPBM_QUERYVALUE: return QueryValue(hwnd, d, mp1, mp2);
    case SPBM_SPINUP:  // mp1 steps; TRUE
    case SPBM_SPINDOWN: {
      // Zero or a negative count moves one step, so the message always goes in its own direction.
      LONG steps = std::max<LONG>(1, (LONG)LONGFROMMP(mp1));
      Step(d, msg == SPBM_SPINUP ? steps : -steps);
      Notify(hwnd, SPBN_CHANGE, MPFROMHWND(hwnd));
      return MRFROMLONG(TRUE);
    }
    case SPBM_SETTEXTLIMIT: return WinSendMsg(d->field, EM_SETTEXTLIMIT, mp1, MPVOID);
    case SPBM_SETMASTER:  // mp1 the master (0: none); TRUE
      d->master = HWNDFROMMP(mp1);
      // Gaining or losing the arrows changes the room left for the field.
      Layout(hwnd, d);
      Redraw(hwnd);
      return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

KORVANE_CLASS_INSTALLER(InstallSpinButtonClass) {
  // The arrows sit at the right edge and share the height, so a new size needs a full repaint.
  RegisterStandardClass(WC_SPINBUTTON, SpinButtonWindowProc, CS_SIZEREDRAW | CS_CLIPCHILDREN,
                        sizeof(void*));
  RegisterAutomationItems(WC_SPINBUTTON, AutomationItems);
}

}  // namespace korvane::pm
