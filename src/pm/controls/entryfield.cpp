// WC_ENTRYFIELD.
#include "pm/controls/entryfield.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pm/automation.h"
#include "pm/backend/backend.h"
#include "pm/controls/ctlcommon.h"
#include "pm/core/internal.h"

namespace korvane::pm {

namespace {

using namespace ctl;

constexpr size_t kDefaultLimit = 32;

struct EntryData {
  std::string text;
  size_t limit = kDefaultLimit;  // bytes
  size_t cursor = 0;             // character positions; the selection runs from anchor to cursor
  size_t anchor = 0;
  size_t first = 0;  // the first character shown
  // Stops of whole characters (ClusterStops); every position above is one of them.
  std::vector<size_t> stops{0};
  bool insert = true;
  bool readOnly = false;
  bool changed = false;  // since the last EM_QUERYCHANGED
  bool focus = false;
  bool selecting = false;  // button 1 is down and drags the selection
  TextInputSpot spot;      // where the display was last told the cursor is
  // What an input method is composing, shown at the cursor until it gives the text.
  std::string composition;
  size_t compositionCursor = 0;
};

EntryData* DataOf(HWND hwnd) { return WindowData<EntryData>(hwnd); }
ULONG StyleOf(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }
void Redraw(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, FALSE); }

size_t Count(const EntryData* d) { return d->stops.back(); }
size_t SelLow(const EntryData* d) { return std::min(d->cursor, d->anchor); }
size_t SelHigh(const EntryData* d) { return std::max(d->cursor, d->anchor); }

// The stop after a position (the end at the end), the one before it (0 at the start), and the
// nearest one at or before it.
size_t StopAfter(const EntryData* d, size_t index) {
  auto it = std::upper_bound(d->stops.begin(), d->stops.end(), index);
  return it == d->stops.end() ? d->stops.back() : *it;
}
size_t StopBefore(const EntryData* d, size_t index) {
  auto it = std::lower_bound(d->stops.begin(), d->stops.end(), index);
  return it == d->stops.begin() ? 0 : *(it - 1);
}
size_t StopAtOrBefore(const EntryData* d, size_t index) {
  auto it = std::upper_bound(d->stops.begin(), d->stops.end(), index);
  return it == d->stops.begin() ? 0 : *(it - 1);
}

// Every change of the text comes through here, so that the stops always fit it.
void Store(HWND hwnd, EntryData* d, std::string text) {
  d->text = std::move(text);
  d->stops = ClusterStops(d->text);
  StoreWindowText(hwnd, d->text);
}

// The text as it is drawn: ES_UNREADABLE shows a star for each character.
std::string Shown(HWND hwnd, const EntryData* d) {
  if (StyleOf(hwnd) & ES_UNREADABLE) return std::string(Count(d), '*');
  return d->text;
}

std::string Slice(const std::string& text, size_t from, size_t to) {
  size_t a = ByteOfChar(text, from), b = ByteOfChar(text, to);
  return text.substr(a, b > a ? b - a : 0);
}

// Where the text goes: inside the edge and margin of ES_MARGIN.
RECTL TextArea(HWND hwnd) {
  RECTL r = ClientRect(hwnd);
  if (StyleOf(hwnd) & ES_MARGIN) {
    r.xLeft += 2;
    r.xRight -= 2;
    r.yBottom += 1;
    r.yTop -= 1;
  }
  return r;
}

// x of the boundary before character `index` (index >= first).
LONG XOf(HWND hwnd, const EntryData* d, const gfx::Font* font, size_t index) {
  RECTL area = TextArea(hwnd);
  std::string shown = Shown(hwnd, d);
  LONG x = area.xLeft;
  ULONG style = StyleOf(hwnd);
  if (style & (ES_CENTER | ES_RIGHT)) {
    LONG whole = gfx::TextWidth(font, Slice(shown, d->first, Count(d)));
    LONG room = area.xRight - area.xLeft - 1;
    if (whole < room) x += (style & ES_RIGHT) ? room - whole : (room - whole) / 2;
  }
  return x + gfx::TextWidth(font, Slice(shown, d->first, std::max(index, d->first)));
}

// The character boundary nearest to x.
size_t CharAt(HWND hwnd, const EntryData* d, LONG x) {
  const gfx::Font* font = PresFont(hwnd);
  size_t count = Count(d);
  if (x <= XOf(hwnd, d, font, d->first)) {
    // Left of the shown text: one character further left, so that dragging scrolls.
    return d->first > 0 && x < TextArea(hwnd).xLeft ? StopBefore(d, d->first) : d->first;
  }
  size_t before = d->first;
  LONG previous = XOf(hwnd, d, font, before);
  for (size_t i = StopAfter(d, before); i > before && i <= count; before = i, i = StopAfter(d, i)) {
    LONG here = XOf(hwnd, d, font, i);
    if (x < here) return (x - previous) * 2 < (here - previous) ? before : i;
    previous = here;
  }
  return count;
}

// Moves `first` so that the cursor can be seen, and no room is wasted on the right.
void ScrollToCursor(HWND hwnd, EntryData* d) {
  const gfx::Font* font = PresFont(hwnd);
  RECTL area = TextArea(hwnd);
  LONG room = std::max<LONG>(1, area.xRight - area.xLeft - 1);
  std::string shown = Shown(hwnd, d);
  size_t count = Count(d);
  d->first = StopAtOrBefore(d, std::min(d->first, count));
  if (d->cursor < d->first) d->first = d->cursor;
  while (d->first < d->cursor && gfx::TextWidth(font, Slice(shown, d->first, d->cursor)) > room)
    d->first = StopAfter(d, d->first);
  while (d->first > 0 && gfx::TextWidth(font, Slice(shown, StopBefore(d, d->first), count)) <= room)
    d->first = StopBefore(d, d->first);
}

bool NotifyChange(HWND hwnd) { return Notify(hwnd, EN_CHANGE, MPFROMHWND(hwnd)); }

// Puts a whole new text in (cut to the limit); the cursor goes to the start.
bool SetText(HWND hwnd, EntryData* d, const std::string& text) {
  std::string fitted = FirstBytes(text, d->limit);
  bool differs = fitted != d->text;
  Store(hwnd, d, std::move(fitted));
  d->cursor = d->anchor = d->first = 0;
  Redraw(hwnd);
  if (!differs) return true;
  d->changed = true;
  return NotifyChange(hwnd);
}

// Replaces the selection with `insert`: as many of its whole characters as the limit lets in.
bool ReplaceSelection(HWND hwnd, EntryData* d, const std::string& insert, bool overwrite = false) {
  size_t lo = SelLow(d), hi = SelHigh(d);
  if (overwrite && lo == hi && lo < Count(d)) hi = StopAfter(d, lo);
  size_t a = ByteOfChar(d->text, lo), b = ByteOfChar(d->text, hi);
  size_t kept = d->text.size() - (b - a);
  std::string fitted = FirstBytes(insert, d->limit > kept ? d->limit - kept : 0);
  if (fitted.size() < insert.size()) {
    if (!Notify(hwnd, EN_OVERFLOW, MPFROMHWND(hwnd))) return false;
    WinAlarm(HWND_DESKTOP, 0);
  }
  if (fitted.empty() && lo == hi) return true;
  std::string text = d->text;
  text.replace(a, b - a, fitted);
  Store(hwnd, d, std::move(text));
  // Where the insert joins the character after it, the cursor goes past what they make.
  size_t end = lo + CharCount(fitted);
  d->cursor = d->anchor = StopAtOrBefore(d, end) == end ? end : StopAfter(d, end);
  d->changed = true;
  ScrollToCursor(hwnd, d);
  Redraw(hwnd);
  return NotifyChange(hwnd);
}

// ---------------------------------------------------------------------------------------------
// Clipboard.

bool Copy(HWND hwnd, EntryData* d) {
  if (SelLow(d) == SelHigh(d) || (StyleOf(hwnd) & ES_UNREADABLE)) return false;
  Backend* backend = GetBackend();
  if (!backend) return false;
  backend->SetClipboardText(Slice(d->text, SelLow(d), SelHigh(d)));
  return true;
}

bool Clear(HWND hwnd, EntryData* d) {
  if (d->readOnly || SelLow(d) == SelHigh(d)) return false;
  ReplaceSelection(hwnd, d, std::string());
  return true;
}

bool Cut(HWND hwnd, EntryData* d) {
  if (d->readOnly || !Copy(hwnd, d)) return false;
  ReplaceSelection(hwnd, d, std::string());
  return true;
}

// Pastes the clipboard's first line.
bool Paste(HWND hwnd, EntryData* d) {
  if (d->readOnly) return false;
  Backend* backend = GetBackend();
  if (!backend) return false;
  std::string text = backend->ClipboardText();
  text = text.substr(0, text.find_first_of("\r\n"));
  for (char& c : text)
    if ((unsigned char)c < 0x20 || c == 0x7F) c = ' ';
  if (text.empty()) return false;
  ReplaceSelection(hwnd, d, text);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Typing through the display: the display learns where the cursor is while the field has the
// focus and takes typed text, so that an input method shows its candidates there.

void ShowTextInputSpot(HWND hwnd, EntryData* d, const RECTL& caret) {
  Backend* backend = GetBackend();
  HWND topLevel = TopLevelOf(hwnd);
  if (!backend || !topLevel) return;
  POINTL corners[2] = {{caret.xLeft, caret.yBottom}, {caret.xRight, caret.yTop}};
  WinMapWindowPoints(hwnd, topLevel, corners, 2);
  TextInputSpot spot{hwnd,
                     topLevel,
                     corners[0].x,
                     corners[0].y,
                     corners[1].x - corners[0].x,
                     corners[1].y - corners[0].y};
  if (spot == d->spot) return;
  d->spot = spot;
  backend->SetTextInput(spot);
}

void EndTextInput(HWND hwnd, EntryData* d) {
  if (d->spot.window == 0) return;
  d->spot = TextInputSpot{};
  if (Backend* backend = GetBackend()) backend->EndTextInput(hwnd);
}

// ---------------------------------------------------------------------------------------------
// Painting.

// The composition stands over the text after the cursor, underlined, with a caret of its own.
void PaintComposition(HPS hps, const EntryData* d, const gfx::Font* font, const RECTL& caret,
                      LONG baseline, LONG bg, LONG fg) {
  LONG width = gfx::TextWidth(font, d->composition);
  Fill(hps, RECTL{caret.xLeft, caret.yBottom, caret.xLeft + width + 1, caret.yTop}, bg);
  gfx::DrawText(hps, font, caret.xLeft, baseline, d->composition, (gfx::Rgb)fg);
  Fill(hps, RECTL{caret.xLeft, caret.yBottom, caret.xLeft + width, caret.yBottom + 1}, fg);
  LONG xc = caret.xLeft + gfx::TextWidth(font, Slice(d->composition, 0, d->compositionCursor));
  Fill(hps, RECTL{xc, caret.yBottom, xc + 1, caret.yTop}, fg);
}

MRESULT Paint(HWND hwnd) {
  EntryData* d = DataOf(hwnd);
  HPS hps = BeginPaint(hwnd, nullptr);
  if (!hps) return 0;
  RECTL box = ClientRect(hwnd);
  RECTL area = TextArea(hwnd);
  const gfx::Font* font = PresFont(hwnd);
  bool enabled = WinIsWindowEnabled(hwnd);
  LONG bg = Background(hwnd, kWhite);
  LONG fg = enabled ? Foreground(hwnd, kBlack) : kDarkGray;
  LONG hiBg = PresColour(hwnd, PP_HILITEBACKGROUNDCOLOR, PP_HILITEBACKGROUNDCOLORINDEX, kDarkGray);
  LONG hiFg = PresColour(hwnd, PP_HILITEFOREGROUNDCOLOR, PP_HILITEFOREGROUNDCOLORINDEX, kWhite);
  Fill(hps, box, bg);
  bool margin = (StyleOf(hwnd) & ES_MARGIN) != 0;
  // The sunken edge's lower line goes first: a line of text taller than the field (the path
  // boxes give a 12-pixel font 11 rows) keeps its top row, accents and the dots of i and j,
  // and lets its lowest row, where only the underscore lives, lie over that line.
  if (margin) Fill(hps, RECTL{box.xLeft, box.yBottom, box.xRight, box.yBottom + 1}, kWhite);
  std::string shown = Shown(hwnd, d);
  size_t count = Count(d);
  LONG room = area.yTop - area.yBottom;
  LONG baseline = font->lineHeight > room
                      ? area.yTop - font->ascender
                      : area.yBottom + (room - font->lineHeight) / 2 + font->descender;
  LONG low = std::max(area.yBottom, baseline - font->descender);
  LONG high = std::min(area.yTop, baseline + font->ascender);
  LONG x0 = XOf(hwnd, d, font, d->first);
  gfx::DrawText(hps, font, x0, baseline, Slice(shown, d->first, count), (gfx::Rgb)fg);
  size_t lo = std::max(SelLow(d), d->first), hi = SelHigh(d);
  if (hi > lo && d->focus) {
    LONG xa = XOf(hwnd, d, font, lo), xb = XOf(hwnd, d, font, hi);
    Fill(hps, RECTL{xa, low, xb, high}, hiBg);
    gfx::DrawText(hps, font, xa, baseline, Slice(shown, lo, hi), (gfx::Rgb)hiFg);
  }
  // A read-only field with its text selected shows the selection alone, as a drop-down list does.
  if (d->focus && enabled && !(d->readOnly && hi > lo)) {
    LONG xc = XOf(hwnd, d, font, d->cursor);
    LONG width = d->insert ? 1 : 2;
    RECTL caret{xc, low, xc + width, high};
    if (!d->composition.empty() && !d->readOnly)
      PaintComposition(hps, d, font, caret, baseline, bg, fg);
    else
      Fill(hps, caret, fg);
    if (!d->readOnly) ShowTextInputSpot(hwnd, d, caret);
  }
  if (margin) {
    // The rest of the edge, drawn last so that text scrolled past the ends never covers it.
    Fill(hps, RECTL{box.xRight - 1, box.yBottom, box.xRight, box.yTop}, kWhite);
    Fill(hps, RECTL{box.xLeft, box.yTop - 1, box.xRight - 1, box.yTop}, kDarkGray);
    Fill(hps, RECTL{box.xLeft, box.yBottom + 1, box.xLeft + 1, box.yTop}, kDarkGray);
    Fill(hps, RECTL{box.xLeft + 1, box.yBottom + 1, box.xLeft + 2, box.yTop - 1}, bg);
    Fill(hps, RECTL{box.xRight - 2, box.yBottom + 1, box.xRight - 1, box.yTop - 1}, bg);
  }
  WinEndPaint(hps);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Keys.

bool IsWordChar(char32_t c) { return c > ' ' && c != '\\' && c != '/' && c != '.' && c != ','; }

// Whether the whole character that begins at stop `k` belongs to a word: its base decides.
bool IsWordAt(const EntryData* d, size_t k) {
  size_t pos = ByteOfChar(d->text, d->stops[k]);
  return IsWordChar(gfx::Utf8Next(d->text, pos));
}

// The stop number of a position that is a stop.
size_t StopNumber(const EntryData* d, size_t index) {
  return (size_t)(std::lower_bound(d->stops.begin(), d->stops.end(), index) - d->stops.begin());
}

size_t WordLeft(const EntryData* d, size_t from) {
  size_t k = StopNumber(d, StopAtOrBefore(d, from));
  while (k > 0 && !IsWordAt(d, k - 1)) --k;
  while (k > 0 && IsWordAt(d, k - 1)) --k;
  return d->stops[k];
}

size_t WordRight(const EntryData* d, size_t from) {
  size_t k = StopNumber(d, StopAtOrBefore(d, from)), last = d->stops.size() - 1;
  while (k < last && IsWordAt(d, k)) ++k;
  while (k < last && !IsWordAt(d, k)) ++k;
  return d->stops[k];
}

void MoveCursor(HWND hwnd, EntryData* d, size_t to, bool extend) {
  d->cursor = StopAtOrBefore(d, to);
  if (!extend) d->anchor = d->cursor;
  ScrollToCursor(hwnd, d);
  Redraw(hwnd);
}

void DeleteOne(HWND hwnd, EntryData* d, bool before) {
  if (d->readOnly) return;
  if (SelLow(d) == SelHigh(d)) {
    if (before) {
      if (d->cursor == 0) return;
      d->anchor = StopBefore(d, d->cursor);
    } else {
      if (d->cursor >= Count(d)) return;
      d->anchor = StopAfter(d, d->cursor);
    }
  }
  ReplaceSelection(hwnd, d, std::string());
}

// Virtual keys the field uses; false for those it leaves to the owner.
bool VirtualKey(HWND hwnd, EntryData* d, USHORT vk, USHORT fs) {
  bool shift = fs & KC_SHIFT, ctrl = fs & KC_CTRL;
  bool hasSel = SelLow(d) != SelHigh(d);
  switch (vk) {
    case VK_LEFT:
      if (!shift && hasSel && !ctrl)
        MoveCursor(hwnd, d, SelLow(d), false);
      else
        MoveCursor(hwnd, d, ctrl ? WordLeft(d, d->cursor) : StopBefore(d, d->cursor), shift);
      return true;
    case VK_RIGHT:
      if (!shift && hasSel && !ctrl)
        MoveCursor(hwnd, d, SelHigh(d), false);
      else
        MoveCursor(hwnd, d, ctrl ? WordRight(d, d->cursor) : StopAfter(d, d->cursor), shift);
      return true;
    case VK_HOME: MoveCursor(hwnd, d, 0, shift); return true;
    case VK_END: MoveCursor(hwnd, d, Count(d), shift); return true;
    case VK_BACKSPACE: DeleteOne(hwnd, d, true); return true;
    case VK_DELETE:
      if (shift)
        Cut(hwnd, d);
      else
        DeleteOne(hwnd, d, false);
      return true;
    case VK_INSERT:
      if (ctrl)
        Copy(hwnd, d);
      else if (shift)
        Paste(hwnd, d);
      else {
        d->insert = !d->insert;
        Redraw(hwnd);
        Notify(hwnd, EN_INSERTMODETOGGLE, MPFROMHWND(hwnd));
      }
      return true;
    default: return false;
  }
}

MRESULT Char(HWND hwnd, EntryData* d, MPARAM mp1, MPARAM mp2) {
  USHORT fs = CHARMSG_FS(mp1);
  if (fs & KC_KEYUP) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  if ((fs & KC_VIRTUALKEY) && !(fs & KC_ALT) && VirtualKey(hwnd, d, CHARMSG_VKEY(mp2), fs))
    return MRFROMLONG(TRUE);
  if ((fs & KC_CHAR) && !(fs & KC_ALT)) {
    char32_t c = CHARMSG_CHAR32(mp2);
    if (fs & KC_CTRL) {
      switch (c) {
        case 'x':
        case 'X':
        case 0x18: Cut(hwnd, d); return MRFROMLONG(TRUE);
        case 'c':
        case 'C':
        case 0x03: Copy(hwnd, d); return MRFROMLONG(TRUE);
        case 'v':
        case 'V':
        case 0x16: Paste(hwnd, d); return MRFROMLONG(TRUE);
        default: return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
      }
    }
    if (c >= 0x20 && c != 0x7F) {
      if (d->readOnly) {
        WinAlarm(HWND_DESKTOP, 0);
        return MRFROMLONG(TRUE);
      }
      ReplaceSelection(hwnd, d, Utf8Of(c), !d->insert);
      return MRFROMLONG(TRUE);
    }
  }
  return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

// ---------------------------------------------------------------------------------------------
// Mouse and focus.

void ShowTextPointer(HWND hwnd) {
  HPOINTER pointer = WinQuerySysPointer(HWND_DESKTOP, SPTR_TEXT, FALSE);
  HWND owner = Owner(hwnd);
  if (owner)
    pointer = (HPOINTER)(uintptr_t)WinSendMsg(owner, WM_CONTROLPOINTER, MPFROMSHORT(WindowId(hwnd)),
                                              (MPARAM)(uintptr_t)pointer);
  if (Alive(hwnd)) WinSetPointer(HWND_DESKTOP, pointer);
}

MRESULT ButtonDown(HWND hwnd, EntryData* d, MPARAM mp1, MPARAM mp2) {
  WinDefWindowProc(hwnd, WM_BUTTON1DOWN, mp1, mp2);  // activates the top-level window
  if (!Alive(hwnd)) return MRFROMLONG(TRUE);
  if (!d->focus) {
    WinSetFocus(HWND_DESKTOP, hwnd);
    if (!Alive(hwnd)) return MRFROMLONG(TRUE);
  }
  bool extend = SHORT2FROMMP(mp2) & KC_SHIFT;
  MoveCursor(hwnd, d, CharAt(hwnd, d, MouseX(mp1)), extend);
  d->selecting = true;
  WinSetCapture(HWND_DESKTOP, hwnd);
  return MRFROMLONG(TRUE);
}

MRESULT DoubleClick(HWND hwnd, EntryData* d, MPARAM mp1) {
  size_t at = CharAt(hwnd, d, MouseX(mp1));
  size_t right = WordRight(d, at);
  size_t left = WordLeft(d, StopAfter(d, at));
  d->anchor = std::min(left, at);
  MoveCursor(hwnd, d, right, true);
  return MRFROMLONG(TRUE);
}

MRESULT MouseMove(HWND hwnd, EntryData* d, MPARAM mp1) {
  if (d->selecting) {
    size_t at = CharAt(hwnd, d, MouseX(mp1));
    if (at != d->cursor) MoveCursor(hwnd, d, at, true);
  }
  ShowTextPointer(hwnd);
  return MRFROMLONG(TRUE);
}

MRESULT ButtonUp(HWND hwnd, EntryData* d) {
  if (d->selecting) {
    d->selecting = false;
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  }
  return MRFROMLONG(TRUE);
}

MRESULT SetFocus(HWND hwnd, EntryData* d, MPARAM mp2) {
  d->focus = SHORT1FROMMP(mp2) != 0;
  if (!d->focus && d->selecting) ButtonUp(hwnd, d);
  if (!d->focus) {
    EndTextInput(hwnd, d);  // the next paint with the focus tells the display again
    d->composition.clear();
  }
  Redraw(hwnd);
  Notify(hwnd, d->focus ? EN_SETFOCUS : EN_KILLFOCUS, MPFROMHWND(hwnd));
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Window messages.

MRESULT Create(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  auto* d = new EntryData;
  AttachWindowData(hwnd, d);
  ULONG style = StyleOf(hwnd);
  d->readOnly = style & ES_READONLY;
  auto* data = static_cast<ENTRYFDATA*>(PVOIDFROMMP(mp1));
  if (data && data->cb >= sizeof(USHORT) * 2 && data->cchEditLimit) d->limit = data->cchEditLimit;
  auto* cs = static_cast<CREATESTRUCT*>(PVOIDFROMMP(mp2));
  std::string text = cs && cs->pszText ? std::string(cs->pszText) : StoredWindowText(hwnd);
  Store(hwnd, d, FirstBytes(text, d->limit));
  if (data && data->cb >= sizeof(ENTRYFDATA)) {
    d->anchor = StopAtOrBefore(d, data->ichMinSel);
    d->cursor = StopAtOrBefore(d, data->ichMaxSel);
  }
  return MRFROMLONG(FALSE);
}

MRESULT Destroy(HWND hwnd) {
  EndTextInput(hwnd, DataOf(hwnd));
  FreeWindowData<EntryData>(hwnd);
  return 0;
}

// The text part is ours (cut to the limit, EN_CHANGE); anything else the default procedure keeps.
MRESULT SetWindowParams(HWND hwnd, EntryData* d, MPARAM mp1, MPARAM mp2) {
  auto* params = static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1));
  if (!params) return MRFROMLONG(FALSE);
  WNDPARAMS rest = *params;
  rest.fsStatus &= ~(ULONG)WPM_TEXT;
  if (rest.fsStatus) WinDefWindowProc(hwnd, WM_SETWINDOWPARAMS, &rest, mp2);
  if (params->fsStatus & WPM_TEXT) {
    std::string text;
    if (params->pszText) text.assign(params->pszText, strnlen(params->pszText, params->cchText));
    SetText(hwnd, d, text);
  }
  return MRFROMLONG(TRUE);
}

MRESULT SetSel(HWND hwnd, EntryData* d, MPARAM mp1) {
  d->anchor = StopAtOrBefore(d, SHORT1FROMMP(mp1));
  d->cursor = StopAtOrBefore(d, SHORT2FROMMP(mp1));
  ScrollToCursor(hwnd, d);
  Redraw(hwnd);
  return MRFROMLONG(TRUE);
}

MRESULT Composition(HWND hwnd, EntryData* d, MPARAM mp1, MPARAM mp2) {
  const char* text = static_cast<const char*>(PVOIDFROMMP(mp1));
  d->composition = text ? text : "";
  d->compositionCursor = std::min<size_t>((size_t)LONGFROMMP(mp2), CharCount(d->composition));
  Redraw(hwnd);
  return 0;
}

MRESULT SetTextLimit(HWND hwnd, EntryData* d, MPARAM mp1) {
  d->limit = SHORT1FROMMP(mp1);
  if (d->text.size() > d->limit) {
    Store(hwnd, d, FirstBytes(d->text, d->limit));
    d->cursor = StopAtOrBefore(d, d->cursor);
    d->anchor = StopAtOrBefore(d, d->anchor);
    d->changed = true;
    ScrollToCursor(hwnd, d);
    Redraw(hwnd);
    NotifyChange(hwnd);
  }
  return MRFROMLONG(TRUE);
}

MRESULT QueryChanged(EntryData* d) {
  bool changed = d->changed;
  d->changed = false;
  return MRFROMLONG(changed);
}

MRESULT SetFirstChar(HWND hwnd, EntryData* d, MPARAM mp1) {
  if (SHORT1FROMMP(mp1) > Count(d)) return MRFROMLONG(FALSE);
  d->first = StopAtOrBefore(d, SHORT1FROMMP(mp1));
  Redraw(hwnd);
  return MRFROMLONG(TRUE);
}

MRESULT SetReadOnly(HWND hwnd, EntryData* d, MPARAM mp1) {
  bool old = d->readOnly;
  d->readOnly = SHORT1FROMMP(mp1) != 0;
  if (d->readOnly) EndTextInput(hwnd, d);
  Redraw(hwnd);
  return MRFROMLONG(old);
}

// mp1 TRUE insert, FALSE overwrite.
MRESULT SetInsertMode(HWND hwnd, EntryData* d, MPARAM mp1) {
  bool old = d->insert;
  d->insert = SHORT1FROMMP(mp1) != 0;
  Redraw(hwnd);
  return MRFROMLONG(old);
}

std::string AutomationItems(HWND hwnd) {
  EntryData* d = DataOf(hwnd);
  return std::string("{\"text\":") + JsonString(d ? d->text : StoredWindowText(hwnd)) + "}";
}

}  // namespace

MRESULT EntryFieldWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return Create(hwnd, mp1, mp2);
  EntryData* d = DataOf(hwnd);
  if (!d) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY: return Destroy(hwnd);
    case WM_PAINT: return Paint(hwnd);
    case WM_CHAR: return Char(hwnd, d, mp1, mp2);
    case WM_BUTTON1DOWN: return ButtonDown(hwnd, d, mp1, mp2);
    case WM_BUTTON1DBLCLK: return DoubleClick(hwnd, d, mp1);
    case WM_BUTTON1UP: return ButtonUp(hwnd, d);
    case WM_MOUSEMOVE: return MouseMove(hwnd, d, mp1);
    case WM_SETFOCUS: return SetFocus(hwnd, d, mp2);
    case WM_COMPOSITION: return Composition(hwnd, d, mp1, mp2);
    case WM_SETWINDOWPARAMS: return SetWindowParams(hwnd, d, mp1, mp2);
    case WM_SIZE:
      ScrollToCursor(hwnd, d);
      Redraw(hwnd);
      return 0;
    case WM_ENABLE:
    case WM_PRESPARAMCHANGED: Redraw(hwnd); return 0;
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_ENTRYFIELD);
    case EM_SETTEXTLIMIT: return SetTextLimit(hwnd, d, mp1);       // TRUE
    case EM_QUERYSEL: return MRFROM2SHORT(SelLow(d), SelHigh(d));  // first, end (exclusive)
    case EM_SETSEL: return SetSel(hwnd, d, mp1);   // TRUE; the cursor goes to `last`
    case EM_CUT: return MRFROMLONG(Cut(hwnd, d));  // TRUE when something was cut
    case EM_COPY: return MRFROMLONG(Copy(hwnd, d));
    case EM_CLEAR: return MRFROMLONG(Clear(hwnd, d));
    case EM_PASTE: return MRFROMLONG(Paste(hwnd, d));
    case EM_QUERYCHANGED: return QueryChanged(d);  // TRUE when changed since the last query
    case EM_QUERYFIRSTCHAR: return MRFROMSHORT(d->first);
    case EM_SETFIRSTCHAR: return SetFirstChar(hwnd, d, mp1);  // TRUE; FALSE past the end
    case EM_QUERYREADONLY: return MRFROMLONG(d->readOnly);
    case EM_SETREADONLY: return SetReadOnly(hwnd, d, mp1);      // answers the old state
    case EM_SETINSERTMODE: return SetInsertMode(hwnd, d, mp1);  // answers the old mode
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

KORVANE_CLASS_INSTALLER(InstallEntryFieldClass) {
  RegisterStandardClass(WC_ENTRYFIELD, EntryFieldWindowProc, CS_SIZEREDRAW, sizeof(void*));
  RegisterAutomationItems(WC_ENTRYFIELD, AutomationItems);
}

}  // namespace korvane::pm
