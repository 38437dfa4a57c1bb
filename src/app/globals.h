// Process-wide values that start-up sets once and every part of the program reads, and the
// notification box through which every part reports a fatal or out-of-memory condition.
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

// A modal message box titled "Korvane notification!" with window id 99, an OK button and the
// warning icon. Returns when the user presses OK.
void ShowNotification(HWND owner, PCSZ text);

// Tests put their own function here to see what would have been shown instead of a modal box.
extern void (*notificationHook)(HWND owner, PCSZ text);
