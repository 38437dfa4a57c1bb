// Presentation spaces and drawing. A presentation space draws into its window's top-level
// surface, in the window's coordinates, clipped to the window (and to its children and
// siblings as the class and window styles say); one from WinBeginPaint is also clipped to the
// invalid region. Colours are CLR_* indices unless the space was switched to RGB with
// GpiCreateLogColorTable(LCOLF_RGB).
#pragma once

#include "pm/pmdef.h"

HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL invalid);  // hps: NULLHANDLE; invalid: may be NULL
BOOL WinEndPaint(HPS hps);
HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS hps);
HWND WinWindowFromPS(HPS hps);

BOOL WinFillRect(HPS hps, const RECTL* rect, LONG colour);
// A border cx pixels wide at the left and right and cy high at the bottom and top, in fg; with
// DB_INTERIOR the inside is filled with bg. DB_RAISED and DB_DEPRESSED draw the 3-D edge of the
// desktop's look instead (white and dark grey; fg is not used). DB_AREAATTRS takes fg and bg from
// the space's colour and back colour.
BOOL WinDrawBorder(HPS hps, const RECTL* rect, LONG cx, LONG cy, LONG fg, LONG bg, ULONG flags);
#define DB_PATCOPY 0x0000
#define DB_INTERIOR 0x0008
#define DB_AREAATTRS 0x0010
#define DB_RAISED 0x0040
#define DB_DEPRESSED 0x0080
#define DB_STANDARD 0x0100  // cx and cy count system border widths (one pixel each)
// The focus mark of the look: every other pixel of a one-pixel frame just inside the rectangle,
// in colour (as the space understands colours; it becomes the space's colour). A rectangle less
// than two pixels wide or high gets no mark.
BOOL WinDrawDottedFrame(HPS hps, const RECTL* rect, LONG colour);
// Draws one line of text (or, with DT_WORDBREAK, as many words as fit on the first line),
// clipped to the rectangle, and answers how much of the text it used up, in bytes (characters,
// for ASCII): the words drawn, the blanks after them and a line end ("\n" or "\r\n"), so that a
// caller can loop with text += used until it answers 0. cch -1: up to the NUL. With
// DT_QUERYEXTENT the rectangle is set to the text's extent and nothing is drawn. fg and bg are
// colours as the space understands them (CLR_* indices unless it is in RGB mode).
LONG WinDrawText(HPS hps, LONG cch, PCCH text, PRECTL rect, LONG fg, LONG bg, ULONG flags);

#define DT_LEFT 0x0000
#define DT_QUERYEXTENT 0x0002
#define DT_UNDERSCORE 0x0010
#define DT_STRIKEOUT 0x0020
#define DT_TEXTATTRS 0x0040  // use the space's colours, ignore fg/bg
#define DT_EXTERNALLEADING 0x0080
#define DT_CENTER 0x0100
#define DT_RIGHT 0x0200
#define DT_TOP 0x0000
#define DT_VCENTER 0x0400
#define DT_BOTTOM 0x0800
#define DT_HALFTONE 0x1000  // the disabled look: text at half strength over its background
#define DT_MNEMONIC 0x2000  // "~x" underlines x
#define DT_WORDBREAK 0x4000
#define DT_ERASERECT 0x8000  // fill the rectangle with bg first

// Colours and mixes.
BOOL GpiSetColor(HPS hps, LONG colour);
LONG GpiQueryColor(HPS hps);
BOOL GpiSetBackColor(HPS hps, LONG colour);
LONG GpiQueryBackColor(HPS hps);
BOOL GpiSetBackMix(HPS hps, LONG mix);
BOOL GpiSetMix(HPS hps, LONG mix);
BOOL GpiCreateLogColorTable(HPS hps, ULONG options, LONG format, LONG start, LONG count,
                            PLONG table);
LONG GpiQueryRGBColor(HPS hps, ULONG options, LONG colour);  // any colour as 0xRRGGBB

#define BM_DEFAULT 0
#define BM_OVERPAINT 2  // text and boxes fill their background with the back colour
#define BM_LEAVEALONE 5
#define FM_DEFAULT 0
#define FM_OVERPAINT 2
#define FM_INVERT 4
#define FM_XOR 6
#define LCOL_RESET 0x0001
#define LCOLF_CONSECRGB 2
#define LCOLF_RGB 3
#define LCOLF_INDRGB 1

// Lines and boxes in the current colour.
BOOL GpiMove(HPS hps, PPOINTL point);
BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL point);
LONG GpiLine(HPS hps, PPOINTL to);  // from the current position, both ends included
LONG GpiPolyLine(HPS hps, LONG count, PPOINTL points);
LONG GpiBox(HPS hps, LONG control, PPOINTL corner, LONG hRound,
            LONG vRound);  // from the current position
LONG GpiSetPel(HPS hps, PPOINTL point);
LONG GpiQueryPel(HPS hps, PPOINTL point);

#define DRO_FILL 1
#define DRO_OUTLINE 2
#define DRO_OUTLINEFILL 3

#define GPI_ERROR 0L
#define GPI_OK 1L
#define GPI_ALTERROR (-1L)

// Text at a baseline point, in the current colour and the space's font.
LONG GpiCharStringAt(HPS hps, PPOINTL point, LONG count, PCCH text);
LONG GpiCharString(HPS hps, LONG count, PCCH text);
BOOL GpiQueryTextBox(HPS hps, LONG count, PCCH text, LONG pointCount, PPOINTL points);
#define TXTBOX_TOPLEFT 0
#define TXTBOX_BOTTOMLEFT 1
#define TXTBOX_TOPRIGHT 2
#define TXTBOX_BOTTOMRIGHT 3
#define TXTBOX_CONCAT 4
#define TXTBOX_COUNT 5

// Fonts: a space starts with its window's PP_FONTNAMESIZE (inherited through its parents, else the
// system's default "8.Helv"); this changes it for the space alone.
BOOL GpiSetFontNameSize(HPS hps, PCSZ pointsDotFace);

struct FONTMETRICS {
  CHAR szFamilyname[32];
  CHAR szFacename[32];
  LONG lEmHeight;
  LONG lXHeight;
  LONG lMaxAscender;
  LONG lMaxDescender;
  LONG lLowerCaseAscent;
  LONG lLowerCaseDescent;
  LONG lInternalLeading;
  LONG lExternalLeading;
  LONG lAveCharWidth;
  LONG lMaxCharInc;
  LONG lMaxBaselineExt;     // line height in pixels
  SHORT sNominalPointSize;  // decipoints
  USHORT fsType;            // FM_TYPE_FIXED for fixed-pitch faces
};
typedef FONTMETRICS* PFONTMETRICS;
#define FM_TYPE_FIXED 0x0001
BOOL GpiQueryFontMetrics(HPS hps, LONG cb, PFONTMETRICS metrics);

// Block transfer within one window's surface (the program scrolls its lists this way).
// points: target lower-left, target upper-right (exclusive), source lower-left.
LONG GpiBitBlt(HPS target, HPS source, LONG count, PPOINTL points, LONG rop, ULONG options);
#define ROP_SRCCOPY 0x00CC
#define ROP_PATCOPY 0x00F0
#define ROP_DSTINVERT 0x0055
#define ROP_ZERO 0x0000
#define ROP_ONE 0x00FF
#define BBO_OR 0
#define BBO_AND 1
#define BBO_IGNORE 2

// Where a rectangle (window coordinates, right and top edges outside it) lies against the
// space's clip: nowhere inside it, partly inside, or wholly inside. A window's paint can draw
// only what lies in the region waiting to be painted, not merely in its bounding box.
LONG GpiRectVisible(HPS hps, const RECTL* rect);
#define RVIS_ERROR 0
#define RVIS_INVISIBLE 1
#define RVIS_PARTIAL 2
#define RVIS_VISIBLE 3
