// The worker thread: it owns an invisible object window to which the main thread posts every
// request, runs the requests one at a time in the order posted, and reaches main-thread windows
// only through synchronous sends.
#pragma once

#include "pm/pm.h"
#include "programstate/workerstate.h"

// Starts the worker and waits at most 10 seconds for its object window; false when it is not
// there by then. StopWorker posts WM_CLOSE and waits until the thread has ended.
bool StartWorker();
void StopWorker();
// True while the worker is inside a request (the main window asks before it ends).
bool WorkerRunning();

// The dispatcher: runs one request on the worker. Returns 1 when the operation stopped because
// the target panel has no directory, else 0.
int RunOperation(HWND mainWindow, ULONG sourceId, LONG code);
// Opens the entry openIndex of the list openListId (double-click).
void OpenRequestedEntry();
