// The DirWindow control's record and the drawing and scrolling routines its message handlers
// share. Only dirwindow.cpp and dirwindow_mouse.cpp include this header.
#pragma once

#include <cstdint>
#include <string>

#include "panels/dirwindow_msgs.h"
#include "pm/pm.h"
#include "programstate/chunkedarray.h"

namespace korvane::panels::dirwindow {

// The layout assumes cells of this size; the control draws with a font that has them.
constexpr LONG kCellWidth = 8;
constexpr LONG kRowHeight = 12;
constexpr LONG kBarSize = 14;
constexpr ULONG kVScrollId = 222;
constexpr ULONG kHScrollId = 223;
// The scroll bars count in 16-bit positions; a longer list is mapped onto this range.
constexpr LONG kBarPositions = 32767;
// One row of automatic scrolling per tick, so that a fast machine does not race to the end.
constexpr ULONG kAutoScrollTimer = 0x4457;
constexpr ULONG kAutoScrollMs = 40;

// A row keeps its whole text (a line can be longer than the 259 characters that
// DWM_QUERYITEMTEXT hands back) in a string, so that a list of 100,000 rows stays small.
struct DirItem {
  std::string text;
  uint8_t directory = 0;
  uint8_t selected = 0;
};

struct DragState {
  int active = 0;
  int state = 0;       // the selected value being painted
  LONG last = 0;       // the row processed last
  LONG current = -1;   // the row under the pointer
  int autoScroll = 0;  // +1 towards the end, -1 towards the start, 0 not scrolling
  bool timer = false;
  bool openedByDoubleClick = false;  // the next release ends a double-click
};

// The keyboard cursor: the row it stands on, whether its frame shows (a key moved it since the
// last click; it shows only in the active list), and the state a run of selecting moves paints.
struct KeyCursor {
  LONG row = 0;
  bool shown = false;
  int paintState = -1;  // -1: no selecting run
};

// A drag of the selection with button 2: pending from the press on a row until the pointer has
// moved far enough, then dragging until the release (the drop) or a cancel.
struct SelectionDrag {
  enum Phase { kNone, kPending, kDragging } phase = kNone;
  LONG row = 0;                 // the row pressed on
  LONG startX = 0, startY = 0;  // where, in the list's coordinates
  bool selectedRow = false;     // the drag selected the row, and a cancel takes that back
};

// Colour kinds: selected + 2 * directory.
enum ColourKind { kFileRow, kSelectedFileRow, kDirRow, kSelectedDirRow };

struct DirWindowData {
  HWND self = NULLHANDLE;
  HWND hscroll = NULLHANDLE;
  HWND vscroll = NULLHANDLE;
  HWND owner = NULLHANDLE;
  USHORT id = 0;
  int active = 0;
  LONG width = 0, height = 0;  // the window's size
  LONG rowTop = 0;             // T: the rows hang from here
  LONG rows = 0;
  LONG top = 0;
  LONG maxLen = 0;
  LONG cols = 0;
  LONG offset = 0;
  ChunkedArray<DirItem, 512> items;
  DragState drag;
  KeyCursor cursor;
  mutable unsigned long rowsDrawn = 0;  // row bands drawn, for tests and benchmarks
  SelectionDrag selectionDrag;
  LONG colours[4][2] = {};  // [kind][0 foreground, 1 background]
  HPOINTER arrow = NULLHANDLE;
  std::string headerLeft, headerRight;

  LONG Count() const { return static_cast<LONG>(items.size()); }
  bool Exists(LONG row) const { return row >= 0 && row < Count(); }
  LONG MaxTop() const { return Count() > rows ? Count() - rows : 0; }
  bool Visible(LONG row) const { return row >= top && row < top + rows; }
};

DirWindowData* DataOf(HWND hwnd);

// Gives a space the font of 8 x 12 cells the geometry counts on.
void UseCellFont(HPS hps);

void DrawRow(HPS hps, const DirWindowData* d, LONG row);
void DrawHeader(HPS hps, const DirWindowData* d);
void Paint(HWND hwnd, DirWindowData* d);
// A changed row (or every visible row from one on) or header waits for the next paint: many
// changes between two paints draw each row once, and a row scrolled away is not drawn at all.
void InvalidateRow(DirWindowData* d, LONG row);
void InvalidateRowsFrom(DirWindowData* d, LONG from);
void InvalidateHeader(DirWindowData* d);

void ScrollUp(DirWindowData* d, LONG n);
void ScrollDown(DirWindowData* d, LONG n);
void SetVerticalBar(DirWindowData* d);
void SetHorizontalBar(DirWindowData* d);
LONG BarPosition(const DirWindowData* d, LONG top);
LONG TopFromBar(const DirWindowData* d, LONG position);

// The header line for the current width: the left text, spaces, the right text at the end.
std::string HeaderLine(const DirWindowData* d);
// The byte position where a line scrolled by `cells` cells starts; `skipped` gets the cells
// passed, one more than asked when a wide character stood across the left edge.
size_t SkipCells(const std::string& text, LONG cells, LONG* skipped);

// Tells the owner that a row's selected flag changed: posted, or sent when send is true.
void NotifySelect(HWND hwnd, DirWindowData* d, LONG row, bool send);

// The keyboard cursor (dirwindow_cursor.cpp). A click puts the cursor on the clicked row and
// hides it; the cursor follows its row when rows are inserted or deleted before it.
MRESULT QueryCursor(DirWindowData* d, MPARAM mp1);
MRESULT MoveCursor(HWND hwnd, DirWindowData* d, MPARAM mp1, MPARAM mp2);
MRESULT ToggleCursor(HWND hwnd, DirWindowData* d, MPARAM mp1);
void PlaceCursorByClick(DirWindowData* d, LONG row);
void CursorRowInserted(DirWindowData* d, LONG index);
void CursorRowDeleted(DirWindowData* d, LONG index);
bool IsCursorFrameShown(const DirWindowData* d, LONG row);

// Mouse handlers (dirwindow_mouse.cpp).
MRESULT Button1Down(HWND hwnd, DirWindowData* d, MPARAM mp1);
MRESULT Button1Up(HWND hwnd, DirWindowData* d);
MRESULT Button1DoubleClick(HWND hwnd, DirWindowData* d, MPARAM mp1);
MRESULT Button2Down(HWND hwnd, DirWindowData* d, MPARAM mp1);
MRESULT Button2Up(HWND hwnd, DirWindowData* d, MPARAM mp1, MPARAM mp2);
MRESULT Button2DoubleClick(HWND hwnd, DirWindowData* d);
MRESULT MouseMove(HWND hwnd, DirWindowData* d, MPARAM mp1, MPARAM mp2);
// Keys reaching the list: Shift and Ctrl during a drag of the selection show their effect.
MRESULT DragKey(HWND hwnd, DirWindowData* d, MPARAM mp1, MPARAM mp2);
// Ends a button-2 drag without a drop; TRUE when one was running.
MRESULT CancelSelectionDrag(HWND hwnd, DirWindowData* d);
MRESULT AutoScrollTick(HWND hwnd, DirWindowData* d);
void EndDrag(HWND hwnd, DirWindowData* d);

}  // namespace korvane::panels::dirwindow
