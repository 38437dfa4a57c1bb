// Helpers shared by the standard controls of this folder: colours and fonts from presentation
// parameters, the 3-D edges of the desktop's look, notifications to the owner, and UTF-8
// character positions. Nothing outside src/pm/controls/ includes this header.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pm/gfx/gfx.h"
#include "pm/pmctl.h"
#include "pm/pmgpi.h"
#include "pm/pmwin.h"

namespace korvane::pm::ctl {

// The colours of the look, as RGB.
constexpr LONG kWhite = 0xFFFFFF;
constexpr LONG kBlack = 0x000000;
constexpr LONG kPaleGray = 0xCCCCCC;
constexpr LONG kDarkGray = 0x808080;

// A colour from the window's presentation parameters (inherited as WinQueryPresParam inherits),
// the RGB form `rgbId` or its index form `indexId`, answered as RGB; `fallback` when neither is set.
LONG PresColour(HWND hwnd, ULONG rgbId, ULONG indexId, LONG fallback);
inline LONG Foreground(HWND hwnd, LONG fallback) {
  return PresColour(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, fallback);
}
inline LONG Background(HWND hwnd, LONG fallback) {
  return PresColour(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, fallback);
}
// PP_FONTNAMESIZE of the window (inherited), empty when none is set.
std::string PresFontName(HWND hwnd);
// The font the window draws with: its PP_FONTNAMESIZE, else the system's default.
const gfx::Font* PresFont(HWND hwnd);

// The distance from one line of a text of several lines to the next, and the height of a list's
// rows. Dialog units come from the dialog font's character cell: one line of "10.Helv" is 8
// vertical dialog units, 16 pixels in the normal layout and 20 in the large one, and the other
// sizes of the proportional faces are in proportion, so multi-line texts and lists keep step
// with the controls placed beside them. Fixed-pitch faces keep their own line height: the
// main window's lists are built on the 12-pixel cells of "System VIO".
LONG LinePitch(const gfx::Font* font);

// A presentation space that speaks RGB and draws with the window's font. From WinBeginPaint
// (invalid may be NULL) or, for drawing outside WM_PAINT, from WinGetPS.
HPS BeginPaint(HWND hwnd, PRECTL invalid);
HPS GetPS(HWND hwnd);

void Fill(HPS hps, const RECTL& rect, LONG rgb);
// A one-pixel frame just inside rect: topLeft on the top and left edges, bottomRight on the others.
void Frame(HPS hps, const RECTL& rect, LONG topLeft, LONG bottomRight);
// The raised (white over dark grey) or sunken edge of the look, `width` pixels deep.
void Bevel(HPS hps, const RECTL& rect, LONG width, bool raised);
// A solid triangle pointing up, down, left or right, centred in rect.
enum class Arrow { Up, Down, Left, Right };
void DrawArrow(HPS hps, const RECTL& rect, Arrow direction, LONG rgb);

inline RECTL Inset(RECTL r, LONG d) {
  return RECTL{r.xLeft + d, r.yBottom + d, r.xRight - d, r.yTop - d};
}
inline bool Inside(const RECTL& r, LONG x, LONG y) {
  return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}
RECTL ClientRect(HWND hwnd);

// Whether the window is of the class.
bool ClassIs(HWND hwnd, PCSZ windowClass);

// Each control keeps its data behind one pointer in its window words: at QWL_USER, or, for a
// class whose QWL_USER is left to the program (the frame), at the word given. WindowData answers
// nullptr before WM_CREATE attached the data and after WM_DESTROY freed it; WindowDataOfClass
// also when the window is of another class, for handles that may be anything (a menu's owner).
// Answers are written with MRFROMLONG, MRFROMSHORT, MRFROM2SHORT and MRFROMP; a message with
// nothing to answer returns 0.
template <class Data>
Data* WindowData(HWND hwnd, LONG word = QWL_USER) {
  return static_cast<Data*>(WinQueryWindowPtr(hwnd, word));
}
template <class Data>
Data* WindowDataOfClass(HWND hwnd, PCSZ windowClass, LONG word = QWL_USER) {
  return ClassIs(hwnd, windowClass) ? WindowData<Data>(hwnd, word) : nullptr;
}
template <class Data>
Data* AttachWindowData(HWND hwnd, Data* data, LONG word = QWL_USER) {
  WinSetWindowPtr(hwnd, word, data);
  return data;
}
inline void DetachWindowData(HWND hwnd, LONG word = QWL_USER) {
  WinSetWindowPtr(hwnd, word, nullptr);
}
template <class Data>
void FreeWindowData(HWND hwnd, LONG word = QWL_USER) {
  delete WindowData<Data>(hwnd, word);
  DetachWindowData(hwnd, word);
}
// The window still exists (a control may be destroyed by its owner while it notifies).
bool Alive(HWND hwnd);
// Sends WM_CONTROL (id, code) with mp2 to the owner; false when the control is gone afterwards.
bool Notify(HWND hwnd, USHORT code, MPARAM mp2);
// WM_CONTROLPOINTER from a part of a control (its scroll bar, its field) asks the control's
// own owner, under the control's id, so that the program's pointer shows over the parts too.
MRESULT AskOwnerForPointer(HWND hwnd, MPARAM proposed);
// The window's id and owner.
USHORT WindowId(HWND hwnd);
HWND Owner(HWND hwnd);

// Mouse positions of WM_BUTTON*/WM_MOUSEMOVE: signed shorts in mp1.
inline LONG MouseX(MPARAM mp1) { return (SHORT)SHORT1FROMMP(mp1); }
inline LONG MouseY(MPARAM mp1) { return (SHORT)SHORT2FROMMP(mp1); }

// Mnemonics: the character after the first single "~" of a text, lower-cased (0 when none);
// whether a typed character selects it.
char32_t MnemonicOf(std::string_view text);
bool MatchesMnemonic(std::string_view text, char32_t typed);
char32_t FoldCase(char32_t c);

// UTF-8: the byte offset of character `index` (the text's size when past the end), the number
// of characters, and the text as UTF-8 of one character.
size_t ByteOfChar(std::string_view text, size_t index);
inline size_t CharCount(std::string_view text) { return gfx::Utf8Length(text); }
std::string Utf8Of(char32_t c);

// Whole characters as a reader sees them: a base character with the marks that combine with it,
// an emoji with its modifiers and joined parts, a pair of flag letters (Unicode's extended
// grapheme clusters). The stops are the character positions where one begins, followed by the
// number of characters; a byte that starts no valid sequence stands alone. Text is edited only
// between stops.
std::vector<size_t> ClusterStops(std::string_view text);
// The longest start of a text that takes at most `bytes` bytes and ends on a stop.
std::string FirstBytes(std::string_view text, size_t bytes);

// The stored window text without a message.
std::string TextOf(HWND hwnd);

}  // namespace korvane::pm::ctl
