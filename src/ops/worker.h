// The worker thread: it owns an invisible object window to which the main thread posts every
// request, runs the requests one at a time in the order posted, and reaches main-thread windows
// only through synchronous sends.
#pragma once

#include <atomic>

#include "pm/pm.h"

// Messages of the object window.
constexpr ULONG WM_OPERATIONREQUEST = 2000;   // mp1 low 16 bits: the function code
constexpr ULONG WM_ENDWAIT = 3001;            // ends a wait for a started program
constexpr ULONG WM_OPENENTRY = 3002;          // open openIndex of list openListId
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

// Starts the worker and waits at most 10 seconds for its object window; false when it is not
// there by then. StopWorker posts WM_CLOSE and waits until the thread has ended.
bool StartWorker();
void StopWorker();
// True while the worker is inside a request (the main window asks before it ends).
bool WorkerRunning();

// Stores the flag and disables the main client while it is 1.
void SetBusy(LONG flag);

// The dispatcher: runs one request on the worker. Returns 1 when the operation stopped because
// the target panel has no directory, else 0.
int RunOperation(HWND mainWindow, ULONG sourceId, LONG code);
// Opens the entry openIndex of the list openListId (double-click).
void OpenRequestedEntry();
