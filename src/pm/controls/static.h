// WC_STATIC: texts, group boxes, filled rectangles and frames.
//
// SS_TEXT places its window text with the DT_* bits of its style (DT_CENTER, DT_RIGHT,
// DT_VCENTER, DT_BOTTOM, DT_WORDBREAK, DT_MNEMONIC, DT_HALFTONE), line by line where the text has
// line ends or DT_WORDBREAK is set. SS_GROUPBOX draws an etched frame with its text as caption
// and leaves its inside alone. The rectangles and frames use the foreground colour (FGND), dark
// grey (HALFTONE) or the background colour (BKGND). A static never takes input: it answers
// WM_HITTEST with HT_TRANSPARENT, so clicks reach whatever lies under it.
#pragma once

#include "pm/pmdef.h"

namespace korvane::pm {

MRESULT StaticWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace korvane::pm
