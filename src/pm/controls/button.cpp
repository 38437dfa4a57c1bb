// WC_BUTTON.
#include "pm/controls/button.h"

#include <algorithm>
#include <string>
#include <vector>

#include "pm/automation.h"
#include "pm/controls/ctlcommon.h"
#include "pm/core/internal.h"

namespace korvane::pm {

namespace {

using namespace ctl;

// State of one button window, made in Create and freed in Destroy. The style isn't copied here but
// read from the window each time, so a changed style takes effect at the next use.
struct ButtonData {
  USHORT check = 0;       // 0, 1 or 2 (indeterminate, 3-state forms)
  bool hilite = false;    // BM_SETHILITE
  bool pressed = false;   // held down by button 1 (and over it) or by Space
  bool tracking = false;  // button 1 went down on it and is still down
  // Space went down here and its release is still awaited. It keeps repeated key-downs from
  // pressing again, and lets only a matching release click.
  bool spaceDown = false;
  bool focus = false;
};

constexpr LONG kBoxSize = 12;  // the square of a check box, the circle of a radio button
constexpr LONG kTextGap = 6;

// Null for a window without attached data, which is why code that can be reached for such a window
// tests the result.
ButtonData* DataOf(HWND hwnd) { return WindowData<ButtonData>(hwnd); }
ULONG StyleOf(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }
// The primary style is a number within the masked bits, not a set of flags, so kinds are compared
// with == and not tested with &.
ULONG KindOf(ULONG style) { return style & BS_PRIMARYSTYLES; }
bool IsRadio(ULONG kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool IsCheck(ULONG kind) {
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
         kind == BS_AUTO3STATE;
}
bool IsPush(ULONG kind) { return kind == BS_PUSHBUTTON || kind == BS_USERBUTTON; }
// Two independent causes give the pressed look: a program's BM_SETHILITE and the user's press.
// Neither clears the other.
bool ShownPressed(const ButtonData* d) { return d->hilite || d->pressed; }

void Redraw(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, FALSE); }

// ---------------------------------------------------------------------------------------------
// Radio groups.

bool IsButton(HWND hwnd) { return WindowClassId(hwnd) == std::string(WC_BUTTON); }

// Collects the radio buttons between two WS_GROUP marks in sibling order. With siblings A
// (WS_GROUP), B, C (WS_GROUP), D, the group of B runs from A up to but not including C. Other
// controls in that range are skipped but don't end it.
std::vector<HWND> GroupOf(HWND hwnd) {
  HWND parent = WinQueryWindow(hwnd, QW_PARENT);
  std::vector<HWND> siblings;
  for (HWND h = WinQueryWindow(parent, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
    siblings.push_back(h);
  size_t at = 0;
  while (at < siblings.size() && siblings[at] != hwnd) ++at;
  // A window missing from its parent's list forms a group of its own, so callers still get a
  // usable answer.
  if (at == siblings.size()) return {hwnd};
  // The walk back starts at the window itself, so a button that carries WS_GROUP is the first of
  // its group. Without any mark the group starts at the first sibling.
  size_t first = at;
  while (first > 0 && !(StyleOf(siblings[first]) & WS_GROUP)) --first;
  // Starts one past the window, so its own WS_GROUP doesn't close the group at once.
  size_t end = at + 1;
  while (end < siblings.size() && !(StyleOf(siblings[end]) & WS_GROUP)) ++end;
  std::vector<HWND> group;
  for (size_t i = first; i < end; ++i)
    if (IsButton(siblings[i]) && IsRadio(KindOf(StyleOf(siblings[i]))))
      group.push_back(siblings[i]);
  return group;
}

// Stores a check state and returns the one before it. Checking an automatic radio button also
// unchecks the others of its group.
USHORT SetCheck(HWND hwnd, USHORT state) {
  ButtonData* d = DataOf(hwnd);
  if (!d) return 0;
  USHORT old = d->check;
  ULONG kind = KindOf(StyleOf(hwnd));
  // Kinds with two states know only 0 and 1, so a 2 sent to a plain check box is stored as 1.
  if (kind != BS_3STATE && kind != BS_AUTO3STATE && state > 1) state = 1;
  d->check = state;
  if (old != state) Redraw(hwnd);
  // Only state 1 goes round the group, so the BM_SETCHECK 0 sent to the others doesn't set off a
  // further round. It also runs when the button was already checked.
  if (kind == BS_AUTORADIOBUTTON && state == 1) {
    for (HWND other : GroupOf(hwnd))
      if (other != hwnd && SHORT1FROMMR(WinSendMsg(other, BM_QUERYCHECK, MPVOID, MPVOID)) != 0)
        WinSendMsg(other, BM_SETCHECK, MPFROMSHORT(0), MPVOID);
  }
  return old;
}

// BM_QUERYCHECKINDEX: the position of the checked radio button in its group, or -1.
LONG CheckIndex(HWND hwnd) {
  // The position counts radio buttons only, as GroupOf leaves other controls out. If several are
  // checked, the first one wins.
  std::vector<HWND> group = GroupOf(hwnd);
  for (size_t i = 0; i < group.size(); ++i)
    if (SHORT1FROMMR(WinSendMsg(group[i], BM_QUERYCHECK, MPVOID, MPVOID)) != 0) return (LONG)i;
  return -1;
}

// ---------------------------------------------------------------------------------------------
// What a click does.

void Click(HWND hwnd, bool byPointer) {
  // The common end of mouse, keyboard and BM_CLICK. Push buttons post a command to their owner;
  // the other kinds update their own check if automatic, then notify with BN_CLICKED.
  ULONG style = StyleOf(hwnd);
  ULONG kind = KindOf(style);
  ButtonData* d = DataOf(hwnd);
  if (!d) return;
  HWND owner = Owner(hwnd);
  USHORT id = WindowId(hwnd);
  if (kind == BS_PUSHBUTTON) {
    // BS_HELP takes precedence when BS_SYSCOMMAND is set too.
    ULONG msg = (style & BS_HELP) ? WM_HELP : (style & BS_SYSCOMMAND) ? WM_SYSCOMMAND : WM_COMMAND;
    // Posted, not sent, so the owner handles the command after this click has returned. Without an
    // owner the click has no effect.
    if (owner)
      WinPostMsg(owner, msg, MPFROMSHORT(id),
                 MPFROM2SHORT(CMDSRC_PUSHBUTTON, byPointer ? TRUE : FALSE));
    return;
  }
  // The kinds that aren't automatic keep their check as it is; changing it is up to whoever
  // receives BN_CLICKED.
  switch (kind) {
    case BS_AUTOCHECKBOX: SetCheck(hwnd, d->check ? 0 : 1); break;
    // Cycles 0, 1, 2 and back to 0.
    case BS_AUTO3STATE: SetCheck(hwnd, (USHORT)((d->check + 1) % 3)); break;
    // A click on a checked radio button leaves it checked; it is cleared only by another one being
    // set or by BM_SETCHECK.
    case BS_AUTORADIOBUTTON: SetCheck(hwnd, 1); break;
    default: break;
  }
  // Comes after the state change, so an owner that asks with BM_QUERYCHECK while handling it gets
  // the new state.
  Notify(hwnd, BN_CLICKED, MPFROMHWND(hwnd));
}

// ---------------------------------------------------------------------------------------------
// Painting.

void DrawFocusAroundText(HPS hps, const std::string& text, RECTL box, ULONG flags, LONG fg) {
  RECTL extent = box;
  // DT_QUERYEXTENT only measures: it replaces extent with the rectangle the text takes up, and
  // draws nothing.
  WinDrawText(hps, (LONG)text.size(), text.c_str(), &extent, fg, 0, flags | DT_QUERYEXTENT);
  // The mark is 2 pixels wider and 1 higher than the text on each side, but held within box. Text
  // from 20 to 61 in a box from 0 to 62 gets a mark from 18 to 62.
  RECTL mark{std::max(extent.xLeft - 2, box.xLeft), std::max(extent.yBottom - 1, box.yBottom),
             std::min(extent.xRight + 2, box.xRight), std::min(extent.yTop + 1, box.yTop)};
  WinDrawDottedFrame(hps, &mark, fg);
}

// In a dialog the default button's frame goes with the focus: a push button with the focus is
// the one Enter presses, so it shows the frame, and the default button gives it up meanwhile.
bool InDialog(HWND hwnd) {
  HWND parent = WinQueryWindow(hwnd, QW_PARENT);
  return parent != NULLHANDLE && WindowClassId(parent) == WC_FRAME;
}

bool IsPushButton(HWND hwnd) { return IsButton(hwnd) && KindOf(StyleOf(hwnd)) == BS_PUSHBUTTON; }

// Outside a dialog the style alone decides. Inside one, the focused button shows the frame even
// without BS_DEFAULT, and the default button hides it only while a sibling push button has the
// focus; with the focus in an entry field, say, it keeps it.
bool ShowsDefaultFrame(HWND hwnd, const ButtonData* d, ULONG style) {
  if (!InDialog(hwnd)) return style & BS_DEFAULT;
  if (d->focus) return true;
  if (!(style & BS_DEFAULT)) return false;
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  return !(focus != NULLHANDLE && focus != hwnd &&
           WinQueryWindow(focus, QW_PARENT) == WinQueryWindow(hwnd, QW_PARENT) &&
           IsPushButton(focus));
}

// A push button of a dialog that gains or loses the focus repaints its default sibling too.
void RedrawDefaultSiblings(HWND hwnd) {
  // Needed because ShowsDefaultFrame depends on which other window has the focus, and a focus
  // change doesn't by itself repaint the default button.
  if (!IsPushButton(hwnd) || !InDialog(hwnd)) return;
  for (HWND sibling = WinQueryWindow(WinQueryWindow(hwnd, QW_PARENT), QW_TOP);
       sibling != NULLHANDLE; sibling = WinQueryWindow(sibling, QW_NEXT)) {
    if (sibling != hwnd && IsPushButton(sibling) && (StyleOf(sibling) & BS_DEFAULT))
      Redraw(sibling);
  }
}

// Paints from the outside in, shrinking box after each layer so that the next one stays inside.
// The border takes 3 pixels a side, or 4 with the default frame, so the face shrinks by a pixel
// when the button gains that frame.
void PaintPushButton(HWND hwnd, HPS hps, const ButtonData* d, ULONG style) {
  RECTL box = ClientRect(hwnd);
  LONG fg = Foreground(hwnd, kBlack), bg = Background(hwnd, kPaleGray);
  bool enabled = WinIsWindowEnabled(hwnd);
  bool down = ShownPressed(d);
  if (!(style & BS_NOBORDER)) {
    // A dark frame, twice as thick for the default button, around a 2-pixel bevel.
    Frame(hps, box, kBlack, kBlack);
    box = Inset(box, 1);
    if (ShowsDefaultFrame(hwnd, d, style)) {
      Frame(hps, box, kBlack, kBlack);
      box = Inset(box, 1);
    }
    Bevel(hps, box, 2, !down);
    box = Inset(box, 2);
  }
  Fill(hps, box, bg);
  std::string text = TextOf(hwnd);
  RECTL textBox = box;
  // y grows upwards here, so (1, -1) moves the text right and down. The focus mark uses the same
  // shifted box and moves along with it.
  if (down) WinOffsetRect(NULLHANDLE, &textBox, 1, -1);
  ULONG flags = DT_CENTER | DT_VCENTER | DT_MNEMONIC | (enabled ? 0 : DT_HALFTONE);
  WinDrawText(hps, (LONG)text.size(), text.c_str(), &textBox, fg, bg, flags);
  if (d->focus && !text.empty()) DrawFocusAroundText(hps, text, textBox, flags, fg);
}

// Two strokes made of columns 1 wide and 2 high. The short one falls from x + 1 to x + 3, the long
// one rises from x + 3 to x + 7; they meet in the column at x + 3.
void PaintCheckMark(HPS hps, LONG x, LONG y, LONG colour) {
  // x, y: lower-left of the 8 x 8 inside of the box.
  for (LONG t = 0; t < 3; ++t) {
    Fill(hps, RECTL{x + 1 + t, y + 4 - t, x + 2 + t, y + 6 - t}, colour);
  }
  for (LONG t = 0; t < 5; ++t) {
    Fill(hps, RECTL{x + 3 + t, y + 2 + t, x + 4 + t, y + 4 + t}, colour);
  }
}

// Two one-pixel rings make the sunken edge, so a 12-pixel mark leaves the 8 x 8 face that
// PaintCheckMark is drawn for.
void PaintCheckBox(HPS hps, const RECTL& mark, USHORT state, bool enabled, bool down) {
  Frame(hps, mark, kDarkGray, kWhite);
  RECTL inner = Inset(mark, 1);
  Frame(hps, inner, kBlack, kPaleGray);
  RECTL face = Inset(inner, 1);
  Fill(hps, face, (down || !enabled) ? kPaleGray : kWhite);
  LONG ink = enabled ? kBlack : kDarkGray;
  if (state == 1) {
    PaintCheckMark(hps, face.xLeft, face.yBottom, ink);
  } else if (state == 2) {
    // Indeterminate: a grey checkerboard.
    for (LONG y = face.yBottom; y < face.yTop; ++y)
      for (LONG x = face.xLeft + ((y - face.yBottom) & 1); x < face.xRight; x += 2)
        Fill(hps, RECTL{x, y, x + 1, y + 1}, kDarkGray);
  }
}

void PaintRadio(HPS hps, const RECTL& mark, bool checked, bool enabled, bool down) {
  // Rings of the sunken circle, pixel by pixel: dark grey / white outside, black / pale grey inside.
  LONG size = mark.xRight - mark.xLeft;
  // Half the size, 6 for the usual 12. The bands below are 1 pixel wide each, and the dot's radius
  // is r / 2.4, here 2.5.
  double r = size / 2.0;
  for (LONG j = 0; j < size; ++j) {
    for (LONG i = 0; i < size; ++i) {
      // Measured from the pixel's centre, hence the 0.5, which keeps the circle symmetric for even
      // sizes.
      double dx = i + 0.5 - r, dy = j + 0.5 - r;
      double dist2 = dx * dx + dy * dy;
      // With y upwards, this is the half above the diagonal from lower left to upper right, the
      // side that lies in shadow.
      bool upperLeft = dy - dx > 0;
      LONG colour;
      // Corner pixels stay as the background painted before. For size 12 the first pixel has dx =
      // dy = -5.5, so 60.5 > 36 and it is skipped.
      if (dist2 > r * r) continue;
      if (dist2 > (r - 1) * (r - 1))
        colour = upperLeft ? kDarkGray : kWhite;
      else if (dist2 > (r - 2) * (r - 2))
        colour = upperLeft ? kBlack : kPaleGray;
      else if (checked && dist2 <= (r / 2.4) * (r / 2.4))
        colour = enabled ? kBlack : kDarkGray;
      else
        colour = (down || !enabled) ? kPaleGray : kWhite;
      Fill(hps, RECTL{mark.xLeft + i, mark.yBottom + j, mark.xLeft + i + 1, mark.yBottom + j + 1},
           colour);
    }
  }
}

void PaintCheckOrRadio(HWND hwnd, HPS hps, const ButtonData* d, ULONG kind) {
  RECTL box = ClientRect(hwnd);
  LONG fg = Foreground(hwnd, kBlack), bg = Background(hwnd, kPaleGray);
  bool enabled = WinIsWindowEnabled(hwnd);
  Fill(hps, box, bg);
  // A control lower than 12 pixels gets a smaller mark. It is centred vertically: in a height of
  // 20 it starts (20 - 12) / 2 = 4 pixels above the bottom.
  LONG size = std::min<LONG>(kBoxSize, box.yTop - box.yBottom);
  LONG y = box.yBottom + (box.yTop - box.yBottom - size) / 2;
  RECTL mark{box.xLeft, y, box.xLeft + size, y + size};
  if (IsRadio(kind))
    PaintRadio(hps, mark, d->check != 0, enabled, ShownPressed(d));
  else
    PaintCheckBox(hps, mark, d->check, enabled, ShownPressed(d));
  std::string text = TextOf(hwnd);
  RECTL textBox{box.xLeft + size + kTextGap, box.yBottom, box.xRight, box.yTop};
  ULONG flags = DT_LEFT | DT_VCENTER | DT_MNEMONIC | (enabled ? 0 : DT_HALFTONE);
  WinDrawText(hps, (LONG)text.size(), text.c_str(), &textBox, fg, bg, flags);
  // The focus mark keeps a pixel clear of the first letter: it may reach into the gap after the box.
  RECTL focusBox = textBox;
  focusBox.xLeft -= 2;
  if (d->focus && !text.empty()) DrawFocusAroundText(hps, text, focusBox, flags, fg);
}

// Once BeginPaint has given a presentation space, the path always reaches WinEndPaint, even if
// there is no data to draw from.
MRESULT Paint(HWND hwnd) {
  HPS hps = BeginPaint(hwnd, nullptr);
  if (!hps) return 0;
  ButtonData* d = DataOf(hwnd);
  ULONG style = StyleOf(hwnd);
  if (d) {
    if (IsPush(KindOf(style)))
      PaintPushButton(hwnd, hps, d, style);
    else
      PaintCheckOrRadio(hwnd, hps, d, KindOf(style));
  }
  WinEndPaint(hps);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Input.

void EndTracking(HWND hwnd, ButtonData* d) {
  // Ends a press without clicking; ButtonUp decides about the click itself. The flags are cleared
  // before the capture goes, so mouse messages that follow no longer count as part of the press.
  d->tracking = false;
  d->pressed = false;
  // Gives the capture up only if this button still holds it, so as not to take it from another
  // window.
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  Redraw(hwnd);
}

MRESULT ButtonDown(HWND hwnd, ButtonData* d, ULONG msg, MPARAM mp1, MPARAM mp2) {
  WinDefWindowProc(hwnd, msg, mp1, mp2);  // activates the top-level window
  // Activation, like the focus change below, can run other windows' code, which may destroy this
  // button and free d. Hence the test after each of them, before d is touched.
  if (!Alive(hwnd)) return MRFROMLONG(TRUE);
  if (!(StyleOf(hwnd) & BS_NOPOINTERFOCUS)) WinSetFocus(HWND_DESKTOP, hwnd);
  if (!Alive(hwnd)) return MRFROMLONG(TRUE);
  // The capture brings moves and the release here even when the pointer has left the button;
  // without it the button could stay pressed.
  WinSetCapture(HWND_DESKTOP, hwnd);
  d->tracking = true;
  d->pressed = true;
  Redraw(hwnd);
  return MRFROMLONG(TRUE);
}

MRESULT MouseMove(HWND hwnd, ButtonData* d, MPARAM mp1, MPARAM mp2) {
  // While button 1 is held, the pressed look follows the pointer out of the button and back in. It
  // repaints only on a crossing, not on each move.
  if (d->tracking) {
    bool inside = Inside(ClientRect(hwnd), MouseX(mp1), MouseY(mp1));
    if (inside != d->pressed) {
      d->pressed = inside;
      Redraw(hwnd);
    }
  }
  return WinDefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
}

MRESULT ButtonUp(HWND hwnd, ButtonData* d, MPARAM mp1) {
  // A release whose press didn't start here, or was cancelled meanwhile, does nothing.
  if (!d->tracking) return MRFROMLONG(TRUE);
  // The place of the release decides: letting go outside the button cancels the click.
  bool inside = Inside(ClientRect(hwnd), MouseX(mp1), MouseY(mp1));
  // The press is finished before Click, whose notification can run the owner's code; d isn't used
  // after that.
  EndTracking(hwnd, d);
  if (inside) Click(hwnd, true);
  return MRFROMLONG(TRUE);
}

// Button 2 and 3 belong to the owner: pass them on in its coordinates.
MRESULT PassToOwner(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND owner = Owner(hwnd);
  if (!owner) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  POINTL p{MouseX(mp1), MouseY(mp1)};
  // The position arrives relative to this window, so it is mapped and packed anew into mp1; mp2
  // goes on unchanged.
  WinMapWindowPoints(hwnd, owner, &p, 1);
  return WinSendMsg(owner, msg, MPFROM2SHORT((SHORT)p.x, (SHORT)p.y), mp2);
}

// Accepts both forms of the key: the virtual key VK_SPACE, or a plain ' ' when the message carries
// no virtual key.
bool IsSpace(USHORT fs, MPARAM mp2) {
  return ((fs & KC_VIRTUALKEY) && CHARMSG_VKEY(mp2) == VK_SPACE) ||
         (!(fs & KC_VIRTUALKEY) && (fs & KC_CHAR) && CHARMSG_CHR(mp2) == ' ');
}

// Space presses the button until it is released; a space that comes as a character alone (typed
// text, no key release to follow) clicks at once. Enter clicks a focused push button. Every
// other key goes to the owner.
MRESULT Char(HWND hwnd, ButtonData* d, MPARAM mp1, MPARAM mp2) {
  USHORT fs = CHARMSG_FS(mp1);
  bool up = fs & KC_KEYUP;
  bool plain = !(fs & (KC_CTRL | KC_ALT));
  if (plain && IsSpace(fs, mp2)) {
    if (!(fs & KC_VIRTUALKEY)) {
      if (!up) Click(hwnd, false);
      return MRFROMLONG(TRUE);
    }
    if (!up) {
      // Auto-repeat sends more key-downs while Space is held; only the first changes anything.
      if (!d->spaceDown) {
        d->spaceDown = true;
        d->pressed = true;
        Redraw(hwnd);
      }
    } else if (d->spaceDown) {
      // Only a press seen here leads to a click. If Space went down in another window and the
      // focus then moved here, its release is swallowed without effect.
      d->spaceDown = false;
      d->pressed = false;
      Redraw(hwnd);
      Click(hwnd, false);
    }
    return MRFROMLONG(TRUE);
  }
  USHORT vk = (fs & KC_VIRTUALKEY) ? CHARMSG_VKEY(mp2) : 0;
  // Enter acts on key-down, and for BS_PUSHBUTTON only; on other kinds it goes on to the default
  // procedure.
  if (plain && !up && (vk == VK_NEWLINE || vk == VK_ENTER) &&
      KindOf(StyleOf(hwnd)) == BS_PUSHBUTTON) {
    Click(hwnd, false);
    return MRFROMLONG(TRUE);
  }
  return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

MRESULT SetFocus(HWND hwnd, ButtonData* d, MPARAM mp2) {
  d->focus = SHORT1FROMMP(mp2) != 0;
  // Losing the focus in mid-press cancels it without a click, be it by mouse or by Space.
  // EndTracking serves both, as it clears pressed and leaves a capture that isn't the button's
  // alone.
  if (!d->focus && (d->spaceDown || d->tracking)) {
    d->spaceDown = false;
    EndTracking(hwnd, d);
  }
  Redraw(hwnd);
  RedrawDefaultSiblings(hwnd);
  return 0;
}

// Tells the dialog code what kind of button this is. DLGC_DEFAULT is reported for push and user
// buttons only, from the style and not from the frame currently shown.
MRESULT QueryDlgCode(HWND hwnd) {
  ULONG style = StyleOf(hwnd);
  ULONG kind = KindOf(style);
  if (IsRadio(kind)) return MRFROMLONG(DLGC_BUTTON | DLGC_RADIOBUTTON);
  if (IsCheck(kind)) return MRFROMLONG(DLGC_BUTTON | DLGC_CHECKBOX);
  return MRFROMLONG(DLGC_BUTTON | DLGC_PUSHBUTTON | ((style & BS_DEFAULT) ? DLGC_DEFAULT : 0));
}

// BM_SETHILITE: mp1 TRUE shows the button pressed, whatever the mouse does. Answers the old look.
MRESULT SetHilite(HWND hwnd, ButtonData* d, MPARAM mp1) {
  bool old = ShownPressed(d);
  d->hilite = SHORT1FROMMP(mp1) != 0;
  // Compares looks, not flags: setting hilite on a button already held down by the mouse changes
  // nothing on screen and needs no repaint.
  if (old != ShownPressed(d)) Redraw(hwnd);
  return MRFROMLONG(old);
}

// BM_SETDEFAULT: mp1 TRUE gives the button the default button's frame. Answers TRUE.
MRESULT SetDefault(HWND hwnd, MPARAM mp1) {
  ULONG style = StyleOf(hwnd);
  // Changes this button's bit only. A caller moving the default to another button has to clear the
  // old one itself.
  ULONG wanted = SHORT1FROMMP(mp1) ? (style | BS_DEFAULT) : (style & ~(ULONG)BS_DEFAULT);
  if (wanted != style) {
    WinSetWindowULong(hwnd, QWL_STYLE, wanted);
    Redraw(hwnd);
  }
  return MRFROMLONG(TRUE);
}

// A new text is stored by the default procedure and shown at once.
MRESULT SetWindowParams(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  // Stored first, so that the repaint picks up the new text.
  MRESULT result = WinDefWindowProc(hwnd, WM_SETWINDOWPARAMS, mp1, mp2);
  Redraw(hwnd);
  return result;
}

MRESULT Create(HWND hwnd) {
  AttachWindowData(hwnd, new ButtonData);
  // FALSE lets the window's creation go on; TRUE would stop it.
  return MRFROMLONG(FALSE);
}

MRESULT Destroy(HWND hwnd) {
  // Counterpart of Create. Pointers to the data that callers still hold are invalid from here on.
  FreeWindowData<ButtonData>(hwnd);
  return 0;
}

// Describes the button as JSON, such as {"checked":1,"hilite":false}. "checked" is the number 0 to
// 2, not a boolean, and "hilite" covers a user's press as well as BM_SETHILITE.
std::string AutomationItems(HWND hwnd) {
  ButtonData* d = DataOf(hwnd);
  if (!d) return "{}";
  return std::string("{\"checked\":") + std::to_string(d->check) +
         ",\"hilite\":" + (ShownPressed(d) ? "true" : "false") + "}";
}

}  // namespace

MRESULT ButtonWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Handled before the lookup, since it is what creates the data. Any other message that finds no
  // data gets default handling.
  if (msg == WM_CREATE) return Create(hwnd);
  ButtonData* d = DataOf(hwnd);
  if (!d) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY: return Destroy(hwnd);
    case WM_PAINT: return Paint(hwnd);
    case WM_BUTTON1DOWN:
    // A double click counts as another press, so quick repeated clicks aren't lost.
    case WM_BUTTON1DBLCLK: return ButtonDown(hwnd, d, msg, mp1, mp2);
    case WM_BUTTON1UP: return ButtonUp(hwnd, d, mp1);
    case WM_MOUSEMOVE: return MouseMove(hwnd, d, mp1, mp2);
    case WM_BUTTON2DOWN:
    case WM_BUTTON2UP:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DOWN:
    case WM_BUTTON3UP:
    case WM_BUTTON3DBLCLK: return PassToOwner(hwnd, msg, mp1, mp2);
    case WM_CHAR: return Char(hwnd, d, mp1, mp2);
    case WM_SETFOCUS: return SetFocus(hwnd, d, mp2);
    case WM_ENABLE:
      // A button disabled while held drops the press and the capture, so the later release doesn't
      // click.
      if (!SHORT1FROMMP(mp1) && d->tracking) EndTracking(hwnd, d);
      Redraw(hwnd);
      return 0;
    case WM_SETWINDOWPARAMS: return SetWindowParams(hwnd, mp1, mp2);
    case WM_PRESPARAMCHANGED: Redraw(hwnd); return 0;
    case WM_QUERYDLGCODE: return QueryDlgCode(hwnd);
    case WM_MATCHMNEMONIC: return MRFROMLONG(MatchesMnemonic(TextOf(hwnd), SHORT1FROMMP(mp1)));
    case BM_CLICK:  // answers TRUE; mp1 TRUE shows the press first (no delay)
      Click(hwnd, false);
      return MRFROMLONG(TRUE);
    case BM_QUERYCHECK: return MRFROMSHORT(d->check);
    case BM_SETCHECK:
      return MRFROMSHORT(SetCheck(hwnd, SHORT1FROMMP(mp1)));               // answers the old state
    case BM_QUERYCHECKINDEX: return MRFROMSHORT((SHORT)CheckIndex(hwnd));  // -1: none checked
    case BM_QUERYHILITE: return MRFROMLONG(ShownPressed(d));
    case BM_SETHILITE: return SetHilite(hwnd, d, mp1);  // answers the old look
    case BM_SETDEFAULT: return SetDefault(hwnd, mp1);   // TRUE
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

KORVANE_CLASS_INSTALLER(InstallButtonClass) {
  // CS_SIZEREDRAW repaints the whole button when its size changes, which the centred text and mark
  // depend on.
  RegisterStandardClass(WC_BUTTON, ButtonWindowProc, CS_SIZEREDRAW, sizeof(void*));
  RegisterAutomationItems(WC_BUTTON, AutomationItems);
}

}  // namespace korvane::pm
