// Reading directories into the panels, their order, and the in-place edits that file
// operations make so that a panel stays right without being read again.
#pragma once

#include <atomic>
#include <string>

#include "platform/dos.h"
#include "programstate/panel.h"
#include "resources/windowids.h"

// The narrowest name column in characters; the main window sets it at every layout.
extern LONG minNameWidth;
// 1 at start-up. While 0, reading a directory does not refresh the information line.
extern std::atomic<int> updateInfoLine;

// The routine that opens an entry of a panel by name ("..": the parent directory), called with
// the list's id (203 left, 204 right). The entry opener installs itself here; until then a
// small opener that knows only ".." stands in.
extern int (*OpenEntryHook)(ULONG listId, PCSZ name);
int OpenParentOnly(ULONG listId, PCSZ name);

// The panel a list belongs to: 0 for the left panel's list, 1 for anything else.
int PanelIndexOf(HWND list);

// Handles now the DWN_SELECT notices that the lists have posted to their owner and the owner
// has not handled yet. The routines that recount a panel's selection or edit its rows or
// entries call it first (a re-reading drops the cleared list's own instead), so that no notice
// lands after the change it predates. On the main thread only; elsewhere it does nothing.
void HandlePostedSelections(HWND list);
// Makes path the current drive and directory and reads it into the list's panel.
// 0 read; otherwise nonzero (1 also after running out of memory while reading).
int ChangeDir(PCSZ path, HWND list);
// A path as a person typed it ("d:/sub1/", "D:\\a\\.\\b\\..") in the form a panel keeps:
// backslashes, no "." or ".." components (".." stops at the root), no repeated or trailing
// separators ("D:\\" stays the root). Anything that is not an absolute drive path is left as
// it stands.
std::string NormaliseTypedPath(const std::string& typed);
// Starts reading the directory of a drive path ahead, on a thread of its own, so that a
// ChangeDir to it that follows soon finds its listing read; DropReadAhead forgets one that
// was not used.
void ReadAhead(PCSZ path);
void DropReadAhead();
// Reads the directory of the search specification into the list's panel; 0, or 1 out of
// memory. Called by ChangeDir.
int displaydir(HWND list, PCSZ specification);
// Shows path in the source panel and marks its list active.
int ChangeSourceDir(PCSZ path);
// Opens ".." in a loaded panel through OpenEntryHook.
void GotoParent(int panelIndex);
// The row the keyboard cursor of the panel's list stands on while it is shown (a key moved it
// since the last click), else kNoRow; with evenHidden, the row it stands on in any case (kNoRow
// only for an empty list).
LONG CursorRow(int panelIndex, bool evenHidden = false);
// Whether the keyboard cursor of the panel's list is shown, in an empty list too.
bool CursorShown(int panelIndex);
// Sorts the panel's entries and shrinks its capacity to max(1, count).
void sort(HWND list);
// The first of the first count entries whose name equals name as CompareItems compares, the
// entry spelt exactly so preferred; -1 when there is none. The entries are kept sorted, so this
// is a binary search.
LONG FindItem(PCSZ name, const PanelEntryStore& entries, LONG count);
// Adds the named entry of the panel's directory, or refreshes it from the disk, and inserts or
// replaces its row. name (a buffer of CCHMAXNAME) comes back as the disk spells it, marked for a
// directory. Answers the row, or -1.
LONG AddItem(HWND list, PSZ name, int known);
// The same for an entry just made whose search result the caller has (a copy tells what it
// made), without looking it up again: found must be what a search of the panel's directory
// finds now.
LONG AddItemAsFound(HWND list, const FILEFINDBUF3& found);
// Renames entry index, moves it to its sorted place and gives it a new unselected row there.
// Answers the new index, or -1 for an index or name that cannot be used.
LONG RenameItem(HWND list, LONG index, PSZ newName);
// Removes entry index and its row.
void RemoveItem(HWND list, LONG index);

// The text of string 2, "<no directory read>".
void LoadNoDirectoryText(PSZ buffer, LONG size);
