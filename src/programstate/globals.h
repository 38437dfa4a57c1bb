// What the whole program shares about its main windows: process-wide values that start-up sets
// once, the handles of the main frame and client, the notification box through which every part
// reports a fatal or out-of-memory condition, and the information line.
#pragma once

#include "pm/pm.h"

extern CHAR programDir[CCHMAXPATH];  // ends in a backslash, or in a colon
extern CHAR titleText[80];           // name, a space, version
extern CHAR appName[40];             // name alone: the settings application name
extern CHAR authorLines[2][80];
extern HAB mainAnchor;
extern HMQ mainQueue;
extern HWND mainFrame;
extern HWND mainClient;
extern HPOINTER waitPointer;
extern int largeLayout;  // 1 when the maximised frame is wider than 850 pixels

// Rows the left list shows; the main window sets it at every layout.
extern LONG visibleLines;
// The entry a double-click asks the worker to open: its index and the id of its list.
extern LONG openIndex, openListId;

// A modal message box titled "Korvane notification!" with window id 99, an OK button and the
// warning icon. Returns when the user presses OK.
void ShowNotification(HWND owner, PCSZ text);

// Tests put their own function here to see what would have been shown instead of a modal box.
extern void (*notificationHook)(HWND owner, PCSZ text);

// The information line above the panels (a static text window), created by the main window.
extern HWND infoLine;
// Puts text into the main window's information line.
void SetInfoLine(PCSZ text);
