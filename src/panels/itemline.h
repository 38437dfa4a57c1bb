// The panel model as text: an entry's line in its list, the header's volume label and free
// space, and the information line's counters.
#pragma once

#include <string>

#include "programstate/panel.h"

// Builds entry index's line and inserts it as a new unselected row at index (replace 0) or
// replaces the text of row index, which keeps its selection (replace nonzero). Answers index,
// or -1 when the panel has no such entry.
LONG MakeItemLine(HWND list, LONG index, int replace);
// Puts the drive's volume label and free space into the list's header. 0 shown, 1 not.
int ShowFreeSpace(HWND list, int drive);
// Recounts the panel's selected directories, files and bytes from the list's selected rows.
void CountSelection(HWND list, int panelIndex);
// Shows the counters of the list's panel in the information line, when they changed.
void ShowInfoLine(HWND list);
// For the source panel: the information line when info is nonzero, the free space when free is
// nonzero and the panel is loaded.
void RefreshSourceInfo(HWND window, int info, int free);

// The pieces, without windows.
namespace korvane::panels {

// "hh:mm  dd-Mon-yy": the year always in two digits, "???" for a month outside 1 to 12.
std::string FormatDateTime(USHORT writeDate, USHORT writeTime);
// "RHSA" with "-" for each attribute that is clear.
std::string FormatAttributes(ULONG attributes);
// The whole line of an entry with the name column nameWidth cells wide. Cells of the list font
// are counted, not bytes, so a name in any script pads to the same column as an ASCII one.
std::string FormatItemLine(const PanelEntry& entry, LONG nameWidth);
// The free-space text for DENOM and UD: bytes, kilobytes or megabytes, with the unit or not.
std::string FormatFreeSpace(ULONGLONG freeBytes, int denomination, int useDenomination);
// "Dirs: 001/003    Files: ...".
std::string FormatInfoLine(const PanelStats& stats);
// The cells a name takes in the list font: two for a wide character, none for a combining mark.
LONG DisplayLength(PCSZ text);

}  // namespace korvane::panels
