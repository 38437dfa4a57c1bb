// The DirWindow control: rows, header, scroll bars, painting and the list messages. The mouse
// (selection by click and drag, automatic scrolling, double-clicks) is in dirwindow_mouse.cpp.
#include "panels/dirwindow.h"

#include <algorithm>
#include <cstring>

#include "panels/dirwindow_data.h"
#include "pm/automation.h"
#include "pm/pmtext.h"

namespace korvane::panels::dirwindow {

namespace {

constexpr PCSZ kClassName = "DirWindow";
constexpr PCSZ kCellFont = "10.System VIO";

LONG SignedShort(USHORT value) { return static_cast<SHORT>(value); }

// Cuts a text to at most `bytes` bytes without splitting a character or its marks.
std::string CutUtf8(PCSZ text, size_t bytes) {
  std::string value = text != nullptr ? text : "";
  value.resize(korvane::pm::CutWhole(value, bytes));
  return value;
}

void CopyOut(const std::string& text, PSZ buffer, size_t size) {
  std::string cut = CutUtf8(text.c_str(), size - 1);
  std::memcpy(buffer, cut.data(), cut.size());
  buffer[cut.size()] = '\0';
}

LONG Cells(const std::string& text) { return static_cast<LONG>(korvane::pm::TextCells(text)); }

// ---------------------------------------------------------------------------------------------
// Geometry.

void Measure(DirWindowData* d) {
  RECTL r;
  WinQueryWindowRect(d->self, &r);
  d->width = r.xRight;
  d->height = r.yTop;
  const LONG spare = d->height - 35;
  // A window lower than a header and a bar shows no rows; its header takes what there is.
  d->rows = spare > 0 ? spare / kRowHeight : 0;
  const LONG leftover = spare > 0 ? spare % kRowHeight : 0;
  d->rowTop = d->height - leftover;
  d->cols = d->width > 3 ? (d->width - 3) / kCellWidth : 0;
}

void PlaceBars(DirWindowData* d) {
  const ULONG fl = SWP_MOVE | SWP_SIZE | SWP_SHOW;
  WinSetWindowPos(d->hscroll, NULLHANDLE, 0, 0, std::max<LONG>(0, d->width - kBarSize), kBarSize,
                  fl);
  WinSetWindowPos(d->vscroll, NULLHANDLE, d->width - kBarSize, kBarSize, kBarSize,
                  std::max<LONG>(0, d->rowTop - 32), fl);
}

// ---------------------------------------------------------------------------------------------
// Creation, destruction, resizing.

MRESULT Create(HWND hwnd, MPARAM mp2) {
  auto* d = new DirWindowData;
  d->self = hwnd;
  WinSetWindowPtr(hwnd, QWL_USER, d);
  auto* create = static_cast<PCREATESTRUCT>(PVOIDFROMMP(mp2));
  if (create != nullptr) {
    d->id = static_cast<USHORT>(create->id);
    d->owner = create->hwndOwner;
  }
  d->arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
  d->colours[kFileRow][0] = CLR_BLACK;
  d->colours[kFileRow][1] = CLR_PALEGRAY;
  d->colours[kSelectedFileRow][0] = CLR_WHITE;
  d->colours[kSelectedFileRow][1] = CLR_DARKGRAY;
  d->colours[kDirRow][0] = CLR_DARKPINK;
  d->colours[kDirRow][1] = CLR_PALEGRAY;
  d->colours[kSelectedDirRow][0] = CLR_WHITE;
  d->colours[kSelectedDirRow][1] = CLR_DARKPINK;
  d->vscroll =
      WinCreateWindow(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT | SBS_THUMBSIZE | SBS_AUTOSIZE,
                      0, 0, 0, 0, hwnd, HWND_TOP, kVScrollId, nullptr, nullptr);
  d->hscroll =
      WinCreateWindow(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_HORZ | SBS_THUMBSIZE | SBS_AUTOSIZE,
                      0, 0, 0, 0, hwnd, HWND_TOP, kHScrollId, nullptr, nullptr);
  Measure(d);
  PlaceBars(d);
  SetVerticalBar(d);
  SetHorizontalBar(d);
  return MRFROMLONG(FALSE);
}

MRESULT Destroy(HWND hwnd, DirWindowData* d) {
  EndDrag(hwnd, d);
  WinDestroyWindow(d->vscroll);
  WinDestroyWindow(d->hscroll);
  WinSetWindowPtr(hwnd, QWL_USER, nullptr);
  delete d;
  return 0;
}

// A resize keeps the view and the bars in step: the rows that fit now are recounted, `top` is
// pulled back so that a taller window never shows empty bands past the last row while earlier
// rows are hidden, and both bars get the true range and position.
MRESULT Size(DirWindowData* d) {
  Measure(d);
  PlaceBars(d);
  d->top = std::min(d->top, d->MaxTop());
  const LONG widest = std::max<LONG>(0, d->maxLen + 2 - d->cols);
  d->offset = std::clamp<LONG>(d->offset, 0, widest);
  SetVerticalBar(d);
  SetHorizontalBar(d);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Scroll bar commands.

MRESULT VerticalScroll(DirWindowData* d, MPARAM mp1, MPARAM mp2) {
  if (SHORT1FROMMP(mp1) != kVScrollId) return MRFROMLONG(TRUE);
  const LONG count = d->Count();
  switch (SHORT2FROMMP(mp2)) {
    case SB_LINEUP:
      if (d->top > 0) ScrollUp(d, 1);
      break;
    case SB_LINEDOWN:
      if (d->top + d->rows < count) ScrollDown(d, 1);
      break;
    case SB_PAGEUP:
      if (std::min(d->rows, d->top) > 0) ScrollUp(d, std::min(d->rows, d->top));
      break;
    case SB_PAGEDOWN: {
      const LONG n = std::min(d->rows, count - d->top - d->rows);
      if (n > 0) ScrollDown(d, n);
      break;
    }
    case SB_SLIDERTRACK: {
      const LONG target = TopFromBar(d, SignedShort(SHORT1FROMMP(mp2)));
      if (target < d->top)
        ScrollUp(d, d->top - target);
      else if (target > d->top)
        ScrollDown(d, target - d->top);
      break;
    }
    default: break;
  }
  return MRFROMLONG(TRUE);
}

// The mouse wheel: three rows a notch, as the scroll bar's arrows move them; the selection,
// the cursor row and the source panel stay as they are.
MRESULT Wheel(DirWindowData* d, MPARAM mp2) {
  constexpr LONG kWheelRows = 3;
  const SHORT notches = (SHORT)SHORT2FROMMP(mp2);
  if (notches > 0)
    ScrollUp(d, kWheelRows * notches);
  else if (notches < 0)
    ScrollDown(d, -kWheelRows * notches);
  return MRFROMLONG(TRUE);
}

MRESULT HorizontalScroll(DirWindowData* d, MPARAM mp1, MPARAM mp2) {
  if (SHORT1FROMMP(mp1) != kHScrollId) return MRFROMLONG(TRUE);
  // The offset never goes past the point where the longest line's end shows, whatever the
  // widths: a list wider than its longest line does not scroll at all.
  const LONG widest = std::max<LONG>(0, d->maxLen + 2 - d->cols);
  LONG offset = d->offset;
  switch (SHORT2FROMMP(mp2)) {
    case SB_LINELEFT:
      if (offset > 0) --offset;
      break;
    case SB_LINERIGHT:
      if (offset < widest) ++offset;
      break;
    case SB_PAGELEFT: offset = std::max<LONG>(0, offset - d->cols); break;
    case SB_PAGERIGHT: offset = std::min(widest, offset + std::max<LONG>(1, d->cols)); break;
    case SB_SLIDERTRACK:
      offset = std::clamp<LONG>(SignedShort(SHORT1FROMMP(mp2)), 0, widest);
      break;
    default: break;
  }
  if (offset != d->offset) {
    d->offset = offset;
    InvalidateRowsFrom(d, d->top);
    WinSendMsg(d->hscroll, SBM_SETPOS, MPFROMSHORT(d->offset), MPVOID);
  }
  return MRFROMLONG(TRUE);
}

// ---------------------------------------------------------------------------------------------
// The list messages.

MRESULT InsertItem(HWND hwnd, DirWindowData* d, MPARAM mp1, MPARAM mp2) {
  const LONG index = ROWFROMMP(mp1);
  if (index < 0 || index > d->Count()) return 0;
  const bool first = d->Count() == 0;
  if (first) {
    // The owner knows the length of its longest line; the horizontal range follows it.
    MRESULT answer = WinSendMsg(d->owner, WM_MEASUREITEM, MPFROMHWND(hwnd), MPVOID);
    if (!WinIsWindow(NULLHANDLE, hwnd)) return 0;
    d->maxLen = SHORT2FROMMR(answer);
  }
  DirItem item;
  const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
  if (text != nullptr) item.text = text;
  item.directory = SHORT2FROMMP(mp1) ? 1 : 0;
  if (!d->items.insert(static_cast<size_t>(index), std::move(item))) return 0;
  CursorRowInserted(d, index);
  InvalidateRowsFrom(d, index);
  SetVerticalBar(d);
  if (first) {
    d->offset = 0;
    SetHorizontalBar(d);
  }
  return 0;
}

MRESULT AppendItems(HWND hwnd, DirWindowData* d, MPARAM mp1) {
  DirRows* rows = static_cast<DirRows*>(PVOIDFROMMP(mp1));
  if (rows == nullptr || rows->empty()) return MRFROMLONG(TRUE);
  const bool first = d->Count() == 0;
  if (first) {
    MRESULT answer = WinSendMsg(d->owner, WM_MEASUREITEM, MPFROMHWND(hwnd), MPVOID);
    if (!WinIsWindow(NULLHANDLE, hwnd)) return MRFROMLONG(TRUE);
    d->maxLen = SHORT2FROMMR(answer);
  }
  const LONG from = d->Count();
  for (DirRow& row : *rows) {
    DirItem item;
    item.text = std::move(row.text);
    item.directory = row.directory ? 1 : 0;
    if (!d->items.push_back(std::move(item))) break;  // out of memory: the rows so far stay
  }
  InvalidateRowsFrom(d, from);
  SetVerticalBar(d);
  if (first) {
    d->offset = 0;
    SetHorizontalBar(d);
  }
  return MRFROMLONG(TRUE);
}

MRESULT DeleteItem(DirWindowData* d, MPARAM mp1) {
  const LONG index = ROWFROMMP(mp1);
  if (!d->Exists(index)) return 0;
  d->items.erase(static_cast<size_t>(index));
  CursorRowDeleted(d, index);
  if (d->Count() > 0 && d->top >= d->Count()) {
    // Every row the view showed is gone; show the last page instead of an empty-looking list.
    d->top = d->MaxTop();
    InvalidateRowsFrom(d, d->top);
  } else {
    // Rows from the deleted one on moved up; the band of the former last row goes blank.
    InvalidateRowsFrom(d, index);
  }
  SetVerticalBar(d);
  if (d->Count() == 0) {
    d->offset = 0;
    SetHorizontalBar(d);
  }
  return 0;
}

MRESULT Clear(HWND hwnd, DirWindowData* d) {
  EndDrag(hwnd, d);
  d->items.clear();
  d->cursor.row = 0;
  d->cursor.paintState = -1;
  d->top = 0;
  d->offset = 0;
  SetVerticalBar(d);
  SetHorizontalBar(d);
  InvalidateRowsFrom(d, 0);
  return 0;
}

MRESULT SetHeader(DirWindowData* d, MPARAM mp1, MPARAM mp2) {
  d->headerLeft = CutUtf8(static_cast<PCSZ>(PVOIDFROMMP(mp1)), kHeaderTextMax);
  d->headerRight = CutUtf8(static_cast<PCSZ>(PVOIDFROMMP(mp2)), kHeaderTextMax);
  InvalidateHeader(d);
  return 0;
}

MRESULT QueryItemText(DirWindowData* d, MPARAM mp1, MPARAM mp2) {
  PSZ buffer = static_cast<PSZ>(PVOIDFROMMP(mp2));
  if (buffer == nullptr) return 0;
  const LONG index = ROWFROMMP(mp1);
  CopyOut(d->Exists(index) ? d->items[static_cast<size_t>(index)].text : std::string(), buffer,
          kRowTextMax + 1);
  return 0;
}

MRESULT SetItemText(DirWindowData* d, MPARAM mp1, MPARAM mp2) {
  const LONG index = ROWFROMMP(mp1);
  if (!d->Exists(index)) return 0;
  const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
  d->items[static_cast<size_t>(index)].text = text != nullptr ? text : "";
  InvalidateRow(d, index);
  return 0;
}

MRESULT QueryNextSelected(DirWindowData* d, MPARAM mp1) {
  const LONG after = ROWFROMMP(mp1);
  for (LONG row = after < 0 ? 0 : after + 1; row < d->Count(); ++row)
    if (d->items[static_cast<size_t>(row)].selected) return MRFROMROW(row);
  return MRFROMROW(kNoRow);
}

MRESULT SetSelection(DirWindowData* d, MPARAM mp1, MPARAM mp2) {
  const LONG index = ROWFROMMP(mp1);
  if (!d->Exists(index)) return MRFROMLONG(FALSE);
  DirItem& item = d->items[static_cast<size_t>(index)];
  const uint8_t value = SHORT1FROMMP(mp2) ? 1 : 0;
  if (item.selected != value) {
    item.selected = value;
    InvalidateRow(d, index);
  }
  return MRFROMLONG(TRUE);
}

// A visible row's band in the list's coordinates; for "no row" the first visible row's place,
// which exists even in an empty list.
MRESULT QueryRowRect(const DirWindowData* d, MPARAM mp1, MPARAM mp2) {
  auto* rect = static_cast<PRECTL>(PVOIDFROMMP(mp2));
  LONG row = ROWFROMMP(mp1);
  if (row == kNoRow) row = d->top;
  if (rect == nullptr || !d->Visible(row)) return MRFROMLONG(FALSE);
  const LONG top = d->rowTop - 20 - kRowHeight * (row - d->top);
  *rect = RECTL{2, top - kRowHeight, d->width - kBarSize, top};
  return MRFROMLONG(TRUE);
}

MRESULT SetTopIndex(DirWindowData* d, MPARAM mp1) {
  const LONG index = ROWFROMMP(mp1);
  d->top = std::clamp<LONG>(index < 0 ? 0 : index, 0, d->MaxTop());
  InvalidateRowsFrom(d, d->top);
  SetVerticalBar(d);
  return 0;
}

MRESULT QueryHeader(DirWindowData* d, MPARAM mp2) {
  PSZ buffer = static_cast<PSZ>(PVOIDFROMMP(mp2));
  if (buffer != nullptr) CopyOut(d->headerLeft, buffer, kHeaderTextMax + 1);
  return 0;
}

void SetColours(DirWindowData* d, int kind, MPARAM mp1, MPARAM mp2) {
  d->colours[kind][0] = SignedShort(SHORT1FROMMP(mp1));
  d->colours[kind][1] = SignedShort(SHORT2FROMMP(mp1));
  d->colours[kind + 1][0] = SignedShort(SHORT1FROMMP(mp2));
  d->colours[kind + 1][1] = SignedShort(SHORT2FROMMP(mp2));
}

// The cursor's frame shows only in the active list, so it comes and goes with the header.
MRESULT SetActive(DirWindowData* d, MPARAM mp1) {
  d->active = SHORT1FROMMP(mp1) ? 1 : 0;
  InvalidateHeader(d);
  if (d->cursor.shown) InvalidateRow(d, d->cursor.row);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The automation channel's view of a list.

// The rows, the view and the header for the automation channel, written as the channel
// writes JSON (keys in order, no blanks), since a long answer is handed on as it stands.
std::string ItemsAnswer(HWND hwnd) {
  DirWindowData* d = DataOf(hwnd);
  if (d == nullptr) return "{\"rows\":[]}";
  // Room for the whole answer first, so that a list of 100,000 rows is not copied over and
  // over while it grows.
  size_t size = 128 + d->headerLeft.size() + d->headerRight.size();
  for (LONG i = 0; i < d->Count(); ++i) size += d->items[static_cast<size_t>(i)].text.size() + 40;
  std::string out;
  out.reserve(size);
  out += "{\"active\":";
  out += d->active ? "1" : "0";
  out += ",\"cursor\":" + std::to_string(d->Count() > 0 ? d->cursor.row : -1);
  out += d->cursor.shown ? ",\"cursor_shown\":1" : ",\"cursor_shown\":0";
  out += ",\"header\":[" + korvane::pm::JsonString(d->headerLeft) + "," +
         korvane::pm::JsonString(d->headerRight) + "],\"rows\":[";
  for (LONG i = 0; i < d->Count(); ++i) {
    const DirItem& item = d->items[static_cast<size_t>(i)];
    if (i > 0) out += ',';
    out += item.directory ? "{\"dir\":1" : "{\"dir\":0";
    out += item.selected ? ",\"selected\":1,\"text\":" : ",\"selected\":0,\"text\":";
    out += korvane::pm::JsonString(item.text);
    out += '}';
  }
  out +=
      "],\"rows_visible\":" + std::to_string(d->rows) + ",\"top\":" + std::to_string(d->top) + "}";
  return out;
}

MRESULT DirWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return Create(hwnd, mp2);
  DirWindowData* d = DataOf(hwnd);
  if (d == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY: return Destroy(hwnd, d);
    case WM_SIZE: return Size(d);
    case WM_PAINT: Paint(hwnd, d); return 0;
    case WM_ERASEBACKGROUND: return MRFROMLONG(TRUE);
    case WM_PRESPARAMCHANGED: WinInvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_MOUSEWHEEL: return Wheel(d, mp2);             // TRUE
    case WM_VSCROLL: return VerticalScroll(d, mp1, mp2);  // TRUE
    case WM_HSCROLL:
      return HorizontalScroll(d, mp1, mp2);  // TRUE
    // The bars ask for their pointer here; the owner decides, as it does over the rows.
    case WM_CONTROLPOINTER: return WinSendMsg(d->owner, WM_CONTROLPOINTER, mp1, mp2);
    case WM_MOUSEMOVE: return MouseMove(hwnd, d, mp1, mp2);
    case WM_BUTTON1DOWN: return Button1Down(hwnd, d, mp1);
    case WM_BUTTON1UP: return Button1Up(hwnd, d);
    case WM_BUTTON1DBLCLK: return Button1DoubleClick(hwnd, d, mp1);
    case WM_CHAR: return DragKey(hwnd, d, mp1, mp2);
    case WM_BUTTON2DOWN: return Button2Down(hwnd, d, mp1);
    case WM_BUTTON2UP: return Button2Up(hwnd, d, mp1, mp2);
    case WM_BUTTON2DBLCLK: return Button2DoubleClick(hwnd, d);
    case WM_TIMER:
      if (LONGFROMMP(mp1) == kAutoScrollTimer) return AutoScrollTick(hwnd, d);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case DWM_INSERTITEM: return InsertItem(hwnd, d, mp1, mp2);
    case DWM_APPENDITEMS: return AppendItems(hwnd, d, mp1);  // TRUE
    case DWM_DELETEITEM: return DeleteItem(d, mp1);
    case DWM_CLEAR: return Clear(hwnd, d);
    case DWM_SETACTIVE: return SetActive(d, mp1);
    case DWM_SETHEADER: return SetHeader(d, mp1, mp2);
    case DWM_QUERYITEMTEXT: return QueryItemText(d, mp1, mp2);
    case DWM_SETITEMTEXT: return SetItemText(d, mp1, mp2);
    case DWM_QUERYNEXTSELECTED: return QueryNextSelected(d, mp1);  // row or "no row"
    case DWM_SETSELECTION: return SetSelection(d, mp1, mp2);       // TRUE; FALSE for no such row
    case DWM_QUERYTOPINDEX: return MRFROMROW(d->top);
    case DWM_SETTOPINDEX: return SetTopIndex(d, mp1);
    case DWM_QUERYROWS: return MRFROMSHORT(static_cast<USHORT>(d->rows));
    case DWM_QUERYHEADER: return QueryHeader(d, mp2);
    case DWM_SETFILECOLORS:
      SetColours(d, kFileRow, mp1, mp2);
      InvalidateRowsFrom(d, d->top);
      return 0;
    case DWM_SETDIRCOLORS: SetColours(d, kDirRow, mp1, mp2); return 0;
    case DWM_QUERYCURSOR: return QueryCursor(d, mp1);           // row or "no row"
    case DWM_MOVECURSOR: return MoveCursor(hwnd, d, mp1, mp2);  // the cursor's row
    case DWM_TOGGLECURSOR: return ToggleCursor(hwnd, d, mp1);   // the cursor's row
    case DWM_QUERYCURSORSHOWN: return MRFROMLONG(d->cursor.shown ? TRUE : FALSE);
    case DWM_CANCELDRAG: return CancelSelectionDrag(hwnd, d);  // TRUE when a drag ended
    case DWM_QUERYROWRECT: return QueryRowRect(d, mp1, mp2);   // TRUE for a visible row
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

DirWindowData* DataOf(HWND hwnd) {
  return static_cast<DirWindowData*>(WinQueryWindowPtr(hwnd, QWL_USER));
}

size_t SkipCells(const std::string& text, LONG cells, LONG* skipped) {
  size_t passed = 0;
  const size_t at =
      korvane::pm::SkipCells(text, static_cast<size_t>(std::max<LONG>(cells, 0)), &passed);
  *skipped = static_cast<LONG>(passed);
  return at;
}

// ---------------------------------------------------------------------------------------------
// Drawing.

// The geometry counts on 8 x 12 cells. The main window gives the lists "10.System VIO"; any
// other font the lists may be given is replaced by it, so that rows, columns and hit-testing
// stay where the geometry puts them.
void UseCellFont(HPS hps) {
  FONTMETRICS metrics{};
  if (GpiQueryFontMetrics(hps, sizeof metrics, &metrics) && (metrics.fsType & FM_TYPE_FIXED) &&
      metrics.lMaxCharInc == kCellWidth && metrics.lMaxBaselineExt <= kRowHeight)
    return;
  GpiSetFontNameSize(hps, kCellFont);
}

RECTL RowBand(const DirWindowData* d, LONG row) {
  const LONG yTop = d->rowTop - 20 - kRowHeight * (row - d->top);
  return RECTL{2, yTop - kRowHeight, d->width - kBarSize, yTop};
}

RECTL RowArea(const DirWindowData* d) {
  const LONG yTop = d->rowTop - 20;
  return RECTL{2, yTop - kRowHeight * d->rows, d->width - kBarSize, yTop};
}

void DrawRow(HPS hps, const DirWindowData* d, LONG row) {
  if (!d->Visible(row)) return;
  ++d->rowsDrawn;
  const RECTL band = RowBand(d, row);
  if (!d->Exists(row)) {
    WinFillRect(hps, &band, CLR_PALEGRAY);
    return;
  }
  const DirItem& item = d->items[static_cast<size_t>(row)];
  const int kind = item.selected + 2 * item.directory;
  WinFillRect(hps, &band, d->colours[kind][1]);
  // Scrolled by cells: a wide character cut by the left edge leaves its second cell blank.
  LONG skipped = 0;
  const size_t from = SkipCells(item.text, d->offset, &skipped);
  if (from >= item.text.size()) return;
  RECTL text{4 + (skipped - d->offset) * kCellWidth, band.yBottom, band.xRight, band.yTop};
  WinDrawText(hps, static_cast<LONG>(item.text.size() - from), item.text.data() + from, &text,
              d->colours[kind][0], d->colours[kind][1], DT_LEFT | DT_TOP);
  if (IsCursorFrameShown(d, row)) WinDrawDottedFrame(hps, &band, d->colours[kind][0]);
}

std::string HeaderLine(const DirWindowData* d) {
  const LONG hc = (d->width - 6) / kCellWidth;
  std::string line = d->headerLeft;
  const LONG pad = hc - Cells(d->headerRight) - Cells(d->headerLeft);
  if (pad > 0) line.append(static_cast<size_t>(pad), ' ');
  line += d->headerRight;
  return line;
}

RECTL HeaderArea(const DirWindowData* d) {
  return RECTL{1, d->rowTop - 15, d->width - 1, d->height};
}

void DrawHeader(HPS hps, const DirWindowData* d) {
  const LONG fg = d->active ? CLR_WHITE : CLR_BLACK;
  const LONG bg = d->active ? CLR_DARKPINK : CLR_PALEGRAY;
  const RECTL area = HeaderArea(d);
  WinFillRect(hps, &area, bg);
  const LONG bandBottom = area.yBottom + (area.yTop - area.yBottom - kRowHeight) / 2;
  RECTL band{3, bandBottom, area.xRight, bandBottom + kRowHeight};
  const std::string line = HeaderLine(d);
  WinDrawText(hps, static_cast<LONG>(line.size()), line.data(), &band, fg, bg, DT_LEFT | DT_TOP);
}

void Line(HPS hps, LONG colour, std::initializer_list<POINTL> points) {
  GpiSetColor(hps, colour);
  auto it = points.begin();
  POINTL start = *it;
  GpiMove(hps, &start);
  for (++it; it != points.end(); ++it) {
    POINTL to = *it;
    GpiLine(hps, &to);
  }
}

// Draws what waits to be painted: the header and the rows only where their bands meet the
// invalid region, so that two changed rows far apart draw two rows, not those between them.
void Paint(HWND hwnd, DirWindowData* d) {
  RECTL invalid;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &invalid);
  if (hps == NULLHANDLE) return;
  UseCellFont(hps);
  // Everything the borders, header and rows leave (the gap under the header, the line under
  // the last row) is the list's pale grey.
  WinFillRect(hps, &invalid, CLR_PALEGRAY);
  const LONG W = d->width, H = d->height, T = d->rowTop;
  Line(hps, CLR_DARKGRAY, {{0, kBarSize}, {0, T - 19}, {W - kBarSize, T - 19}});
  Line(hps, CLR_WHITE, {{W - kBarSize, T - 20}, {1, T - 20}, {1, kBarSize}});
  Line(hps, CLR_DARKGRAY, {{0, T - 16}, {W - 1, T - 16}, {W - 1, H}});
  Line(hps, CLR_WHITE, {{W - 1, H}, {0, H}, {0, T - 15}});
  const RECTL header = HeaderArea(d);
  if (GpiRectVisible(hps, &header) != RVIS_INVISIBLE) DrawHeader(hps, d);
  for (LONG row = d->top; row < d->top + d->rows; ++row) {
    const RECTL band = RowBand(d, row);
    if (GpiRectVisible(hps, &band) != RVIS_INVISIBLE) DrawRow(hps, d, row);
  }
  WinEndPaint(hps);
}

void InvalidateRow(DirWindowData* d, LONG row) {
  if (!d->Visible(row)) return;
  RECTL band = RowBand(d, row);
  WinInvalidateRect(d->self, &band, FALSE);
}

// The line below the last band belongs to the row area too, and goes with the rows down to it.
void InvalidateRowsFrom(DirWindowData* d, LONG from) {
  if (from >= d->top + d->rows) return;
  RECTL rest = RowBand(d, std::max(from, d->top));
  rest.yBottom = kBarSize;
  if (rest.yTop > rest.yBottom) WinInvalidateRect(d->self, &rest, FALSE);
}

void InvalidateHeader(DirWindowData* d) {
  RECTL area = HeaderArea(d);
  WinInvalidateRect(d->self, &area, FALSE);
}

// ---------------------------------------------------------------------------------------------
// Scrolling: the pixels already shown move, together with whatever of them still waits to be
// painted, and the rows that come in wait for the next paint.

void ScrollTo(DirWindowData* d, LONG top) {
  RECTL area = RowArea(d);
  if (area.yTop > area.yBottom)
    WinScrollWindow(d->self, 0, kRowHeight * (top - d->top), &area, nullptr, nullptr);
  d->top = top;
  WinSendMsg(d->vscroll, SBM_SETPOS, MPFROMSHORT(BarPosition(d, d->top)), MPVOID);
}

void ScrollUp(DirWindowData* d, LONG n) {
  n = std::min(n, d->top);
  if (n > 0) ScrollTo(d, d->top - n);
}

void ScrollDown(DirWindowData* d, LONG n) {
  n = std::min(n, d->Count() - d->rows - d->top);
  if (n > 0) ScrollTo(d, d->top + n);
}

// A list of more rows than a 16-bit position counts maps its tops onto the bar's range.
LONG BarPosition(const DirWindowData* d, LONG top) {
  const LONG maxTop = d->MaxTop();
  if (maxTop <= kBarPositions) return top;
  return static_cast<LONG>((static_cast<long long>(top) * kBarPositions + maxTop / 2) / maxTop);
}

LONG TopFromBar(const DirWindowData* d, LONG position) {
  const LONG maxTop = d->MaxTop();
  position = std::clamp<LONG>(position, 0, std::min(maxTop, kBarPositions));
  if (maxTop <= kBarPositions) return position;
  return static_cast<LONG>((static_cast<long long>(position) * maxTop + kBarPositions / 2) /
                           kBarPositions);
}

void SetVerticalBar(DirWindowData* d) {
  const LONG count = d->Count();
  LONG visible = d->rows, total = count;
  if (total > 0xFFFF) {
    visible =
        std::max<LONG>(1, static_cast<LONG>(static_cast<long long>(visible) * 0xFFFF / total));
    total = 0xFFFF;
  }
  WinSendMsg(d->vscroll, SBM_SETTHUMBSIZE, MPFROM2SHORT(std::min<LONG>(visible, 0xFFFF), total),
             MPVOID);
  WinSendMsg(d->vscroll, SBM_SETSCROLLBAR, MPFROMSHORT(BarPosition(d, d->top)),
             MPFROM2SHORT(0, BarPosition(d, d->MaxTop())));
}

void SetHorizontalBar(DirWindowData* d) {
  if (d->Count() == 0) {
    WinSendMsg(d->hscroll, SBM_SETTHUMBSIZE, MPFROM2SHORT(d->cols, 0), MPVOID);
    WinSendMsg(d->hscroll, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 0));
    return;
  }
  const LONG total = std::min<LONG>(d->maxLen + 2, kBarPositions);
  const LONG widest = std::clamp<LONG>(d->maxLen + 2 - d->cols, 0, kBarPositions);
  WinSendMsg(d->hscroll, SBM_SETTHUMBSIZE, MPFROM2SHORT(d->cols, total), MPVOID);
  WinSendMsg(d->hscroll, SBM_SETSCROLLBAR, MPFROMSHORT(std::min(d->offset, widest)),
             MPFROM2SHORT(0, widest));
}

}  // namespace korvane::panels::dirwindow

unsigned long DirWindowRowsDrawn(HWND list) {
  const auto* d = korvane::panels::dirwindow::DataOf(list);
  return d != nullptr ? d->rowsDrawn : 0;
}

BOOL RegisterDirWindowClass(HAB hab) {
  using namespace korvane::panels::dirwindow;
  if (!WinRegisterClass(hab, kClassName, DirWindowProc, CS_SIZEREDRAW | CS_PARENTCLIP, 8)) return 0;
  korvane::pm::RegisterAutomationItems(kClassName, ItemsAnswer);
  return 1;
}
