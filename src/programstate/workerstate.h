// What the main thread and the worker share: the messages between the main client and the
// worker's object window, the operation flags both threads read and write, and the buffers
// through which the worker's dialogs hand texts back and forth.
#pragma once

#include <atomic>

#include "pm/pm.h"

// Messages of the object window.
constexpr ULONG WM_OPERATIONREQUEST = 2000;  // mp1 low 16 bits: the function code
constexpr ULONG WM_ENDWAIT = 3001;    // mp1 the program that ended, or 0 and mp2 the wait cancelled
constexpr ULONG WM_OPENENTRY = 3002;  // open openIndex of list openListId
constexpr ULONG WM_APPLYPRESENTATION = 1011;  // apply the selected fonts and colours
// Messages the worker sends or posts to the main client.
constexpr ULONG WM_OPENPROGRESS = 1000;  // sent: create the progress dialog
constexpr ULONG WM_SELECTALL = 1001;     // posted: mp1 source list, mp2 panel index
constexpr ULONG WM_SELECTWILDCARD =
    1002;  // posted: mp1 list, mp2 low 1 select / 0 deselect, high panel
constexpr ULONG WM_FIRSTREADING = 1234;  // posted by the client to itself at creation
constexpr ULONG WM_WORKERFAILED = 4396;  // posted: the worker could not set itself up

constexpr ULONG kObjectWindowId = 1002;

extern HWND objectWindow;

// Shared operation state: both threads read and write these flags; see the dispatcher for who
// sets what.
extern std::atomic<LONG> cancelAll;
extern std::atomic<LONG> skipEntry;
extern std::atomic<LONG> overwriteAll;
extern std::atomic<LONG> busy;
extern SHORT dialogMode;
extern CHAR dialogText[312];
extern CHAR dialogName[256];

// Selectors of ApplyPresentation: which groups of the main window message 1011 applies.
extern std::atomic<LONG> applyDriveButtons;
extern std::atomic<LONG> applyFunctionButtons;
extern std::atomic<LONG> applyPathBoxes;
extern std::atomic<LONG> applyLists;

// Set while the worker waits for a started program to end: the number of that wait (never 0),
// which a Cancel of the progress dialog hands back with its message 3001; 0 otherwise.
extern std::atomic<LONG> awaitingProgram;

// Stores the flag and disables the main client while it is 1.
void SetBusy(LONG flag);
