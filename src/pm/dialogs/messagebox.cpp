// Message boxes: a small modal dialog built in pixels around its text, with a pictogram for the
// kind of message and a row of buttons whose ids are the MBID_* answers.
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "pm/dialogs/dialog.h"
#include "pm/gfx/gfx.h"
#include "pm/pmctl.h"
#include "pm/pmgpi.h"

namespace korvane::pm::dlg {
namespace {

// Builds and runs a modal message box, returning the id of the button that ends it. WinMessageBox
// wraps the text, derives all sizes in pixels from the wrapped lines and button labels, and
// creates the dialog with a BoxState that lives on its own stack. During WM_INITDLG that state is
// entered in a map keyed by window handle, where MessageBoxProc looks it up for later messages.
// The static holding the text is subclassed so that it wraps with the same function that measured
// it. Commands dismiss the dialog, which ends the modal loop; the window is then destroyed before
// its map entry is erased.
constexpr PCSZ kBoxFont = "10.Helv";
constexpr LONG kMargin = 12;
constexpr LONG kIconSize = 32;
constexpr LONG kIconGap = 12;
constexpr LONG kMaxTextWidth = 360;
constexpr LONG kButtonHeight = 26;
constexpr LONG kButtonMinWidth = 72;
constexpr LONG kButtonGap = 8;
constexpr ULONG kTextId = 100;  // the static that holds the message text
constexpr ULONG kIconMask = 0x00F0;

struct ButtonSpec {
  PCSZ text;
  ULONG id;
};

// The order here is the order on screen and also what the default button index counts. The list is
// never empty, which WinMessageBox relies on when it computes the gaps between buttons and falls
// back to index 0. An unlisted style value gets a single OK.
std::vector<ButtonSpec> PrimaryButtonsOf(ULONG style) {
  switch (style & 0x000F) {
    case MB_OKCANCEL: return {{"OK", MBID_OK}, {"Cancel", MBID_CANCEL}};
    case MB_RETRYCANCEL: return {{"~Retry", MBID_RETRY}, {"Cancel", MBID_CANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{"~Abort", MBID_ABORT}, {"~Retry", MBID_RETRY}, {"~Ignore", MBID_IGNORE}};
    case MB_YESNO: return {{"~Yes", MBID_YES}, {"~No", MBID_NO}};
    case MB_YESNOCANCEL: return {{"~Yes", MBID_YES}, {"~No", MBID_NO}, {"Cancel", MBID_CANCEL}};
    case MB_CANCEL: return {{"Cancel", MBID_CANCEL}};
    case MB_ENTER: return {{"~Enter", MBID_ENTER}};
    case MB_ENTERCANCEL: return {{"~Enter", MBID_ENTER}, {"Cancel", MBID_CANCEL}};
    default: return {{"OK", MBID_OK}};
  }
}

// MB_HELP adds a Help button at the end; it asks the owner for help and leaves the box open.
std::vector<ButtonSpec> ButtonsOf(ULONG style) {
  std::vector<ButtonSpec> buttons = PrimaryButtonsOf(style);
  if (style & MB_HELP) buttons.push_back({"Help", MBID_HELP});
  return buttons;
}

// What a running box needs at paint time and for its commands.
struct BoxState {
  // The icon bits of the style; 0 means that no pictogram is drawn and no room is kept for one.
  ULONG icon = 0;
  // Ids in display order, Help included; OnBoxCommand accepts only these as answers.
  std::vector<ULONG> buttons;
  HWND owner = NULLHANDLE;
  HWND defaultButton = NULLHANDLE;
};

// Guards the map only, not the BoxState objects it points to, which are read after the lock is
// released.
std::mutex boxesLock;
std::map<HWND, BoxState*>& Boxes() {
  static std::map<HWND, BoxState*> boxes;
  return boxes;
}

// The pointer stays valid after the lock is dropped because WinMessageBox keeps the state on its
// stack until the window has been destroyed. A null result means the box has not reached
// WM_INITDLG or its entry is already erased.
BoxState* StateOf(HWND box) {
  std::lock_guard<std::mutex> guard(boxesLock);
  auto found = Boxes().find(box);
  return found == Boxes().end() ? nullptr : found->second;
}

// Lines of a text as they fit into `width` pixels: "\n" starts a line, words wrap at blanks,
// and a word wider than the line is broken where it must be.
std::vector<std::string> WrapText(const gfx::Font* font, const std::string& text, LONG width) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The test is <= so that an empty text still gives one empty line, and "a\n" gives "a" and then
  // an empty line. At the end of the text, start becomes size + 1 and the loop stops.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string paragraph = text.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    if (paragraph.empty()) lines.push_back("");
    while (!paragraph.empty()) {
      if (gfx::TextWidth(font, paragraph) <= width) {
        lines.push_back(paragraph);
        break;
      }
      size_t fit = gfx::FitText(font, paragraph, width);
      // Searching from fit itself, not fit - 1, accepts a blank just behind the last character
      // that fits. With "hello world" and fit 5, the blank at 5 is found, so "hello" is the line
      // and "world" remains.
      size_t cut = paragraph.rfind(' ', fit);
      // No usable blank means a break inside the word. Taking at least one character guarantees
      // progress even when not one fits; a cut of 0 would loop forever.
      if (cut == std::string::npos || cut == 0) cut = std::max<size_t>(fit, 1);
      lines.push_back(paragraph.substr(0, cut));
      // The blanks at the break are dropped, so a continued line does not begin with them.
      size_t next = cut;
      while (next < paragraph.size() && paragraph[next] == ' ') ++next;
      paragraph.erase(0, next);
    }
    start = end + 1;
  }
  return lines;
}

LONG WidestLine(const gfx::Font* font, const std::vector<std::string>& lines) {
  LONG widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, gfx::TextWidth(font, line));
  return widest;
}

// One procedure for all boxes, since every text item is the same window class. It is set by
// StartBox; until then MessageTextProc falls back to WinDefWindowProc.
PFNWP originalStaticProc = nullptr;

// The message text: the static keeps the whole text (the automation tree reports it) and this
// draws it wrapped to the static's width.
MRESULT MessageTextProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_PAINT)
    return originalStaticProc ? originalStaticProc(hwnd, msg, mp1, mp2)
                              : WinDefWindowProc(hwnd, msg, mp1, mp2);
  RECTL invalid{};
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &invalid);
  if (hps == NULLHANDLE) return 0;
  RECTL all{};
  WinQueryWindowRect(hwnd, &all);
  WinFillRect(hps, &all, CLR_PALEGRAY);
  GpiSetFontNameSize(hps, kBoxFont);
  const gfx::Font* font = gfx::FindFont(kBoxFont);
  // The static is as wide as the widest line found when wrapping at kMaxTextWidth, so wrapping
  // again at this width gives the same breaks and the text fills the height reserved for it.
  std::vector<std::string> lines = WrapText(font, ItemText(hwnd), all.xRight);
  // Window coordinates grow upwards, so the first line hangs from yTop and each further one lies a
  // line height lower.
  LONG top = all.yTop;
  for (const std::string& line : lines) {
    RECTL row{0, top - font->lineHeight, all.xRight, top};
    WinDrawText(hps, static_cast<LONG>(line.size()), line.c_str(), &row, CLR_BLACK, CLR_PALEGRAY,
                DT_LEFT | DT_TOP);
    top -= font->lineHeight;
  }
  WinEndPaint(hps);
  return 0;
}

void HorizontalLine(HPS hps, LONG x1, LONG x2, LONG y) {
  POINTL p{x1, y};
  GpiMove(hps, &p);
  p = {x2, y};
  GpiLine(hps, &p);
}

void FilledCircle(HPS hps, LONG cx, LONG cy, LONG r, LONG colour) {
  GpiSetColor(hps, colour);
  for (LONG dy = -r; dy <= r; ++dy) {
    // Half the chord at this height, rounded to the nearest pixel: with r = 15 and dy = 9 it is
    // sqrt(144) = 12, so the line runs from cx - 12 to cx + 12.
    LONG w = static_cast<LONG>(std::sqrt(static_cast<double>(r * r - dy * dy)) + 0.5);
    HorizontalLine(hps, cx - w, cx + w, cy + dy);
  }
}

void CentredGlyph(HPS hps, LONG cx, LONG cy, PCSZ text, PCSZ fontName, LONG colour) {
  const gfx::Font* font = gfx::FindFont(fontName);
  GpiSetFontNameSize(hps, fontName);
  GpiSetColor(hps, colour);
  LONG width = gfx::TextWidth(font, text);
  // The baseline is placed below the centre by half of ascender minus descender, which centres the
  // font's full height, not the ink of the particular character.
  POINTL at{cx - width / 2, cy - (font->ascender - font->descender) / 2};
  GpiCharStringAt(hps, &at, static_cast<LONG>(std::char_traits<char>::length(text)), text);
}

// The pictograms: a yellow triangle for a warning, a red disc for an error, blue discs for a
// question and an information; x, y is the lower-left corner of the 32 x 32 square.
void DrawIcon(HPS hps, ULONG icon, LONG x, LONG y) {
  LONG cx = x + kIconSize / 2, cy = y + kIconSize / 2;
  switch (icon) {
    case MB_ICONEXCLAMATION: {
      for (LONG row = 0; row < kIconSize - 2; ++row) {
        // Shrinks from 15 at the tip to 0 at the base, so 15 - half is the half width of the row:
        // row 0 gives 0 at y + 30, row 15 gives 8 at y + 15, and row 29 gives 15 at y + 1.
        LONG half = (kIconSize - 2 - row) * 15 / (kIconSize - 2);
        GpiSetColor(hps, CLR_YELLOW);
        HorizontalLine(hps, cx - (15 - half), cx + (15 - half), y + kIconSize - 2 - row);
      }
      // The outline comes after the fill, which would otherwise paint over parts of it.
      GpiSetColor(hps, CLR_BLACK);
      POINTL p{cx, y + kIconSize - 1};
      GpiMove(hps, &p);
      p = {x, y + 1};
      GpiLine(hps, &p);
      p = {x + kIconSize - 1, y + 1};
      GpiLine(hps, &p);
      p = {cx, y + kIconSize - 1};
      GpiLine(hps, &p);
      CentredGlyph(hps, cx, cy - 3, "!", "16.Helv.Bold", CLR_BLACK);
      break;
    }
    case MB_ICONHAND:
      FilledCircle(hps, cx, cy, 15, CLR_RED);
      GpiSetColor(hps, CLR_WHITE);
      // Each diagonal is drawn three times, shifted by one pixel sideways, to make the white cross
      // thick enough.
      for (LONG t = -1; t <= 1; ++t) {
        POINTL p{cx - 7 + t, cy - 7};
        GpiMove(hps, &p);
        p = {cx + 7 + t, cy + 7};
        GpiLine(hps, &p);
        p = {cx - 7 + t, cy + 7};
        GpiMove(hps, &p);
        p = {cx + 7 + t, cy - 7};
        GpiLine(hps, &p);
      }
      break;
    case MB_ICONQUESTION:
      FilledCircle(hps, cx, cy, 15, CLR_DARKBLUE);
      CentredGlyph(hps, cx, cy, "?", "16.Helv.Bold", CLR_WHITE);
      break;
    case MB_ICONASTERISK:
      FilledCircle(hps, cx, cy, 15, CLR_BLUE);
      CentredGlyph(hps, cx, cy, "i", "16.Helv.Bold", CLR_WHITE);
      break;
    default: break;
  }
}

MRESULT OnInitBox(HWND box, BoxState* state) {
  CentreOverWindow(box, state->owner);
  if (state->defaultButton != NULLHANDLE) {
    WinSetFocus(HWND_DESKTOP, state->defaultButton);
    // TRUE tells the dialog code that the focus has been set here, so it does not move it to its
    // own choice.
    return MRFROMSHORT(TRUE);
  }
  return MRFROMSHORT(FALSE);
}

// A button ends the box with its id. Esc (DID_CANCEL) is the Cancel button where there is one,
// the only button of a one-button box, and nothing otherwise: a Yes/No question needs an answer.
MRESULT OnBoxCommand(HWND box, BoxState* state, ULONG command) {
  const std::vector<ULONG>& buttons = state->buttons;
  if (command == MBID_HELP) {
    if (state->owner != NULLHANDLE && state->owner != HWND_DESKTOP) {
      WinSendMsg(state->owner, WM_HELP, MPFROMSHORT(MBID_HELP),
                 MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    }
    return 0;
  }
  // This also covers Esc in a box with a Cancel button, because DID_CANCEL and MBID_CANCEL are the
  // same number.
  if (std::find(buttons.begin(), buttons.end(), command) != buttons.end()) {
    WinDismissDlg(box, command);
  } else if (command == DID_CANCEL) {
    // Help is not an answer, so a box with OK and Help still counts as a one-button box and Esc
    // ends it with MBID_OK.
    std::vector<ULONG> answers;
    for (ULONG id : buttons) {
      if (id != MBID_HELP) answers.push_back(id);
    }
    if (answers.size() == 1) WinDismissDlg(box, answers.front());
  }
  return 0;
}

// WM_INITDLG's mp2: the state of the box, which the procedure finds by handle from then on.
struct BoxStart {
  BoxState* state;
  ULONG defaultId;
};

void StartBox(HWND box, BoxStart* start) {
  start->state->defaultButton = WinWindowFromID(box, start->defaultId);
  {
    std::lock_guard<std::mutex> guard(boxesLock);
    // Must happen before MessageBoxProc calls StateOf for this same WM_INITDLG, or the message
    // would go to the default procedure and OnInitBox would not run.
    Boxes()[box] = start->state;
  }
  HWND text = WinWindowFromID(box, kTextId);
  PFNWP original = WinSubclassWindow(text, MessageTextProc);
  // Storing MessageTextProc as its own original would make it call itself without end.
  if (original != nullptr && original != MessageTextProc) originalStaticProc = original;
}

MRESULT MessageBoxProc(HWND box, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) StartBox(box, static_cast<BoxStart*>(PVOIDFROMMP(mp2)));
  BoxState* state = StateOf(box);
  if (state == nullptr) return WinDefDlgProc(box, msg, mp1, mp2);
  switch (msg) {
    case WM_INITDLG: return OnInitBox(box, state);
    case WM_COMMAND: return OnBoxCommand(box, state, SHORT1FROMMP(mp1));
    case WM_PAINT: {
      // The default painting goes first because the pictogram is drawn on top of it, through a
      // separate presentation space.
      WinDefDlgProc(box, msg, mp1, mp2);
      HPS hps = WinGetPS(box);
      SWP swp{};
      if (hps != NULLHANDLE && WinQueryWindowPos(box, &swp)) {
        // The y is measured down from the window's top edge, past the title bar and margin, to the
        // icon's lower edge.
        DrawIcon(hps, state->icon, kMargin, swp.cy - DialogTitleBarHeight() - kMargin - kIconSize);
      }
      if (hps != NULLHANDLE) WinReleasePS(hps);
      return 0;
    }
    default: return WinDefDlgProc(box, msg, mp1, mp2);
  }
}

}  // namespace
}  // namespace korvane::pm::dlg

using namespace korvane::pm;

ULONG WinMessageBox(HWND parent, HWND owner, PCSZ text, PCSZ caption, ULONG windowId, ULONG style) {
  const gfx::Font* font = gfx::FindFont(dlg::kBoxFont);
  if (font == nullptr) return MBID_ERROR;
  std::string message = text ? text : "";
  ULONG icon = style & dlg::kIconMask;
  std::vector<dlg::ButtonSpec> buttons = dlg::ButtonsOf(style);

  std::vector<std::string> lines = dlg::WrapText(font, message, dlg::kMaxTextWidth);
  LONG textWidth = std::max<LONG>(dlg::WidestLine(font, lines), 1);
  LONG textHeight = static_cast<LONG>(lines.size()) * font->lineHeight;
  LONG iconWidth = icon ? dlg::kIconSize + dlg::kIconGap : 0;

  std::vector<LONG> buttonWidths;
  LONG rowWidth = 0;
  for (const dlg::ButtonSpec& button : buttons) {
    std::string label = button.text;
    // The tilde only marks the mnemonic and is not shown, so "~Retry" is measured as "Retry".
    label.erase(std::remove(label.begin(), label.end(), '~'), label.end());
    LONG width = std::max<LONG>(dlg::kButtonMinWidth, gfx::TextWidth(font, label) + 24);
    buttonWidths.push_back(width);
    rowWidth += width;
  }
  // Gaps lie only between buttons: three of the minimum width take 3 * 72 + 2 * 8 = 232.
  rowWidth += dlg::kButtonGap * static_cast<LONG>(buttons.size() - 1);

  dlg::PixelDialog box;
  box.id = windowId;
  box.hasTitle = true;
  box.title = caption ? caption : "";
  box.frameFlags = FCF_TITLEBAR | FCF_DLGBORDER | ((style & MB_MOVEABLE) ? FCF_SYSMENU : 0);
  box.font = dlg::kBoxFont;
  LONG contentHeight = std::max(textHeight, icon ? dlg::kIconSize : 0);
  box.cx = std::max<LONG>({iconWidth + textWidth, rowWidth, 160}) + 2 * dlg::kMargin;
  // From the top: margin, content, a gap of 14, the buttons and 10 below them. With only a 32
  // pixel icon as content this is 12 + 32 + 14 + 26 + 10 = 94.
  box.cy = dlg::kMargin + contentHeight + 14 + dlg::kButtonHeight + 10;

  dlg::PixelItem message_item;
  message_item.className = WC_STATIC;
  message_item.text = message;
  message_item.id = dlg::kTextId;
  message_item.style = WS_VISIBLE | SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK;
  message_item.x = dlg::kMargin + iconWidth;
  message_item.cx = textWidth;
  message_item.cy = textHeight;
  // Text lower than the icon is centred beside it: for a height of 16 in a box of 94, y is 94 - 12
  // - 16 - 8 = 58, so its middle, 66, is also the icon's.
  message_item.y =
      box.cy - dlg::kMargin - textHeight - std::max<LONG>(0, (contentHeight - textHeight) / 2);
  box.items.push_back(message_item);

  ULONG defaultIndex = (style & MB_DEFBUTTON3) ? 2 : (style & MB_DEFBUTTON2) ? 1 : 0;
  // A default the box does not have falls back to the first button, as with MB_DEFBUTTON3 on a
  // Yes/No box. Help counts as a button here.
  if (defaultIndex >= buttons.size()) defaultIndex = 0;
  LONG x = (box.cx - rowWidth) / 2;
  for (size_t i = 0; i < buttons.size(); ++i) {
    dlg::PixelItem button;
    button.className = WC_BUTTON;
    button.text = buttons[i].text;
    button.id = buttons[i].id;
    button.style = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (i == 0 ? WS_GROUP : 0) |
                   (i == defaultIndex ? BS_DEFAULT : 0);
    button.x = x;
    button.y = 10;
    button.cx = buttonWidths[i];
    button.cy = dlg::kButtonHeight;
    x += buttonWidths[i] + dlg::kButtonGap;
    box.items.push_back(button);
  }

  dlg::BoxState state;
  state.icon = icon;
  state.owner = owner;
  for (const dlg::ButtonSpec& button : buttons) state.buttons.push_back(button.id);

  // Both objects are passed by address and used during creation; state must also outlive the
  // window.
  dlg::BoxStart start{&state, buttons[defaultIndex].id};
  HWND hwnd = dlg::CreateDialogWindow(parent ? parent : HWND_DESKTOP, owner, dlg::MessageBoxProc,
                                      box, &start);
  if (hwnd == NULLHANDLE) return MBID_ERROR;
  ULONG result = WinProcessDlg(hwnd);
  // Destroying comes before erasing, so messages sent during destruction still find the state. The
  // entry must go before this function returns, as it points into this stack frame.
  WinDestroyWindow(hwnd);
  {
    std::lock_guard<std::mutex> guard(dlg::boxesLock);
    dlg::Boxes().erase(hwnd);
  }
  return result;
}
